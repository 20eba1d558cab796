/*
 * Hands the data layer its query-by-example engine: the one installed, or else a fallback whose
 * statements can be allocated and freed but never prepare or execute, answering kQbeNoEngine.
 * QbeCheck turns any code other than kQbeOk into EDBEngineError, using whichever engine is current
 * for the text. InstallQbeEngine returns the engine it replaces, so a caller can put it back.
 */
#include "platform/db/QbeEngine.h"

#include "platform/rtl/Paths.h"

namespace db {

namespace {

std::string CodeText(int code) { return "Query-by-example engine error " + std::to_string(code) + "."; }

// What answers while no engine is installed: statements come and go, and none prepares.
class TNoQbeStatement : public TQbeStatement {
public:
    int SetProperty(TQbeStatementProperty, bool) override { return kQbeOk; }
    int Prepare(const std::string&) override { return kQbeNoEngine; }
    int Execute(std::unique_ptr<TQbeCursor>&) override { return kQbeNoEngine; }
    int Free() override { return kQbeOk; }
};

class TNoQbeEngine : public TQbeEngine {
public:
    int AllocStatement(TADOConnection*, std::unique_ptr<TQbeStatement>& statement) override
    {
        statement = std::make_unique<TNoQbeStatement>();
        return kQbeOk;
    }
    std::string ErrorText(int code) const override
    {
        if (code == kQbeNoEngine) return "No query-by-example engine is installed.";
        return CodeText(code);
    }
};

TNoQbeEngine noEngine;
// Null while none is installed, so QbeEngine answers with noEngine; the pointer is only held,
// never freed here.
TQbeEngine* installed = nullptr;

}  // namespace

// Both bounds count as conflicts.
bool IsQbeLockConflict(int code) noexcept { return code >= kQbeLockConflictFirst && code <= kQbeLockConflictLast; }

TQbeEngine& QbeEngine() { return installed != nullptr ? *installed : noEngine; }

TQbeEngine* InstallQbeEngine(TQbeEngine* engine) noexcept
{
    // Passing nullptr returns to the fallback engine.
    TQbeEngine* before = installed;
    installed = engine;
    return before;
}

void QbeCheck(int code)
{
    if (code == kQbeOk) return;
    std::string text = QbeEngine().ErrorText(code);
    // An engine without words for the code: the code at least.
    if (text.empty()) text = CodeText(code);
    throw EDBEngineError(code, std::move(text));
}

std::string QbePrivateDir() { return rtl::AppDir() + "Temp/"; }

}  // namespace db

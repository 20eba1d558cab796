#pragma once
// The query-by-example engine: the database engine that runs query-by-example texts, reached
// through one registry. The language and its engine lie outside this program, which installs
// none: a library user installs one (InstallQbeEngine). With none installed the layer's own
// stands in: its statements are made and freed, but preparing one answers kQbeNoEngine, whose
// text says that no query-by-example engine is installed.
//
// Every call answers a result code: 0 for success, else the engine's error code, which its
// ErrorText describes and QbeCheck raises as EDBEngineError. The codes kQbeLockConflictFirst
// to kQbeLockConflictLast (10497 to 10499) say that another user holds a lock the statement
// needs; running the statement again may succeed.
//
// A statement's life: AllocStatement on a database, SetProperty, Prepare with the text (its
// lines separated by CR LF, UTF-8 as every text here), Execute, Free. Execute hands out the
// answer, or none for a text that only changes data. A statement destroyed unfreed frees
// itself and reports nothing. A new statement has auxiliary tables on and blanks-as-zero off.
//
// Answers without an alias of their own are kept in the session's private folder
// (QbePrivateDir).

#include <memory>
#include <string>

#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"

namespace db {

class TADOConnection;

constexpr int kQbeOk = 0;
constexpr int kQbeLockConflictFirst = 10497;
constexpr int kQbeLockConflictLast = 10499;
// The layer's own code: no engine is installed.
constexpr int kQbeNoEngine = 15873;

bool IsQbeLockConflict(int code) noexcept;

// The engine's failure: its message and its code.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(int code, std::string message) : EDatabaseError(std::move(message)), code_(code) {}
    int ErrorCode() const noexcept { return code_; }

private:
    int code_;
};

// Statement properties.
enum TQbeStatementProperty {
    // The engine may write auxiliary tables (of the rows a text changed, deleted or could not
    // change) beside the answer.
    qspAuxiliaryTables,
    // Blank numbers take part in calculations and comparisons as zero.
    qspBlankAsZero
};

// The answer of an executed statement: rows the engine holds until they are handed over.
class TQbeCursor {
public:
    virtual ~TQbeCursor() = default;
    // Writes the answer as a table of type `tableType` ("PARADOX") at `path`, a file in a
    // folder that exists; 0 or the error code.
    virtual int MakeAnswerTable(const std::string& path, const std::string& tableType) = 0;
    // The answer's rows, handed over once (nullptr afterwards).
    virtual std::unique_ptr<TRecordset> TakeRows() = 0;
};

class TQbeStatement {
public:
    virtual ~TQbeStatement() = default;
    virtual int SetProperty(TQbeStatementProperty property, bool on) = 0;
    virtual int Prepare(const std::string& text) = 0;
    // On success `answer` holds the answer, or stays empty for a text that only changes data.
    virtual int Execute(std::unique_ptr<TQbeCursor>& answer) = 0;
    virtual int Free() = 0;
};

class TQbeEngine {
public:
    virtual ~TQbeEngine() = default;
    // A statement on `database` (nullptr: the data set names none; the engine decides).
    virtual int AllocStatement(TADOConnection* database, std::unique_ptr<TQbeStatement>& statement) = 0;
    // The message of an error code.
    virtual std::string ErrorText(int code) const = 0;
};

// The installed engine, or the layer's stand-in when none is.
TQbeEngine& QbeEngine();
// Puts `engine` in place (not owned: it stays alive while installed; nullptr: none) and
// answers the one installed before.
TQbeEngine* InstallQbeEngine(TQbeEngine* engine) noexcept;

// Nothing for 0; EDBEngineError with the installed engine's text for any other code.
void QbeCheck(int code);

// The session's private folder: the program folder's Temp folder (with a trailing "/").
std::string QbePrivateDir();

}  // namespace db

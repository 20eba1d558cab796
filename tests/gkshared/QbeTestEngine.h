#pragma once
// A query-by-example engine of the tests: every call recorded as a line, every step's result
// chosen. Installed while it lives. Header-only; the tests of the library's query-by-example
// data set and of its table include it.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/FieldTypes.h"
#include "platform/db/QbeEngine.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

namespace gridtest {

// The answer the test engine hands out: rows of id (integer) and name (text).
class TTestAnswer : public db::TQbeCursor {
public:
    TTestAnswer(const std::vector<std::pair<int, std::string>>& rows, std::vector<std::string>& calls, int tableCode)
        : calls_(calls), tableCode_(tableCode)
    {
        rows_ = std::make_unique<db::TRecordset>();
        for (auto [name, type, size] : {std::tuple{"id", db::ftInteger, 0}, std::tuple{"name", db::ftString, 20}}) {
            db::TRecordsetColumn c;
            c.name = name;
            c.fieldType = type;
            c.size = size;
            c.storage = db::StorageOf(type);
            rows_->columns.push_back(c);
        }
        rows_->CreateRows();
        for (const auto& [id, name] : rows) {
            rows_->rows->AddValue(db::TVariant(id));
            rows_->rows->AddValue(db::TVariant(name));
            rows_->rows->EndRow();
        }
    }
    int MakeAnswerTable(const std::string& path, const std::string& tableType) override
    {
        calls_.push_back("answer table " + path + " " + tableType);
        return tableCode_;
    }
    std::unique_ptr<db::TRecordset> TakeRows() override { return std::move(rows_); }

private:
    std::vector<std::string>& calls_;
    int tableCode_;
    std::unique_ptr<db::TRecordset> rows_;
};

// Records every call as a line; each step answers the next code queued for it (0 when none
// is). Execute hands out `rows` as the answer unless `changesDataOnly`. Installed while it
// lives.
class TTestEngine : public db::TQbeEngine {
public:
    std::vector<std::string> calls;
    std::map<std::string, std::deque<int>> codes;
    std::vector<std::pair<int, std::string>> rows{{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}};
    bool changesDataOnly = false;
    int answerTableCode = 0;
    db::TADOConnection* database = nullptr;

    TTestEngine() : before_(db::InstallQbeEngine(this)) {}
    ~TTestEngine() override { db::InstallQbeEngine(before_); }

    int Step(const std::string& step)
    {
        std::deque<int>& queued = codes[step];
        if (queued.empty()) return 0;
        const int code = queued.front();
        queued.pop_front();
        return code;
    }
    int AllocStatement(db::TADOConnection* db, std::unique_ptr<db::TQbeStatement>& statement) override
    {
        calls.push_back("alloc");
        database = db;
        const int code = Step("alloc");
        if (code == 0) statement = std::make_unique<TStatement>(*this);
        return code;
    }
    std::string ErrorText(int code) const override { return "engine text " + std::to_string(code); }

private:
    class TStatement : public db::TQbeStatement {
    public:
        explicit TStatement(TTestEngine& engine) : e_(engine) {}
        int SetProperty(db::TQbeStatementProperty property, bool on) override
        {
            const std::string name = property == db::qspAuxiliaryTables ? "aux" : "blank";
            e_.calls.push_back(name + (on ? " on" : " off"));
            return e_.Step("property");
        }
        int Prepare(const std::string& text) override
        {
            e_.calls.push_back("prepare " + text);
            return e_.Step("prepare");
        }
        int Execute(std::unique_ptr<db::TQbeCursor>& answer) override
        {
            e_.calls.push_back("execute, cursor " + std::to_string(ui::Screen().Cursor()));
            const int code = e_.Step("execute");
            if (code == 0 && !e_.changesDataOnly)
                answer = std::make_unique<TTestAnswer>(e_.rows, e_.calls, e_.answerTableCode);
            return code;
        }
        int Free() override
        {
            e_.calls.push_back("free");
            return e_.Step("free");
        }

    private:
        TTestEngine& e_;
    };

    db::TQbeEngine* before_;
};

}  // namespace gridtest

// The query-by-example engine registry: the stand-in that answers while none is installed,
// the lock-conflict codes and the engine error.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/QbeEngine.h"

namespace {

// Checks the query-by-example engine registry. While no engine is installed, QbeEngine() answers
// with one whose statements allocate, take properties and free with kQbeOk, but answer
// kQbeNoEngine to Prepare and Execute. InstallQbeEngine swaps in an engine and returns the
// previous one. QbeCheck throws EDBEngineError with the code and the engine's text, or a numbered
// message when that text is empty. IsQbeLockConflict holds for 10497 to 10499 only.
class TSilentEngine : public db::TQbeEngine {
public:
    int AllocStatement(db::TADOConnection*, std::unique_ptr<db::TQbeStatement>&) override { return 3; }
    // An empty text for every code but 5 makes QbeCheck use its numbered message, as the code-6
    // case checks.
    std::string ErrorText(int code) const override { return code == 5 ? "five" : ""; }
};

TEST(QbeEngine, WithNoneInstalledStatementsComeAndGoButNonePrepares)
{
    db::TQbeEngine& none = db::QbeEngine();
    std::unique_ptr<db::TQbeStatement> statement;
    ASSERT_EQ(none.AllocStatement(nullptr, statement), db::kQbeOk);
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->SetProperty(db::qspBlankAsZero, true), db::kQbeOk);
    EXPECT_EQ(statement->Prepare("items | id"), db::kQbeNoEngine);
    std::unique_ptr<db::TQbeCursor> answer;
    EXPECT_EQ(statement->Execute(answer), db::kQbeNoEngine);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(statement->Free(), db::kQbeOk);
    try {
        db::QbeCheck(db::kQbeNoEngine);
        ADD_FAILURE() << "no error";
    } catch (const db::EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), db::kQbeNoEngine);
        EXPECT_EQ(std::string(e.what()), "No query-by-example engine is installed.");
    }
    EXPECT_NO_THROW(db::QbeCheck(db::kQbeOk));
}

TEST(QbeEngine, AnInstalledEngineAnswersAndGivesWayToThePreviousOne)
{
    TSilentEngine engine;
    // The previous engine is kept so it can be put back at the end, because this engine is local
    // and is destroyed when the test returns.
    db::TQbeEngine* before = db::InstallQbeEngine(&engine);
    EXPECT_EQ(&db::QbeEngine(), &engine);
    std::unique_ptr<db::TQbeStatement> statement;
    // 3 is the silent engine's fixed answer, so calls now reach the installed engine.
    EXPECT_EQ(db::QbeEngine().AllocStatement(nullptr, statement), 3);
    // Its own text, or the code when it has none.
    for (auto [code, text] : {std::pair{5, "five"}, std::pair{6, "Query-by-example engine error 6."}}) {
        try {
            db::QbeCheck(code);
            ADD_FAILURE() << code;
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), code);
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
    EXPECT_EQ(db::InstallQbeEngine(before), &engine);
    EXPECT_NE(&db::QbeEngine(), &engine);
}

TEST(QbeEngine, LockConflictsAreTheThreeCodesOfTheRange)
{
    // 10496 and 10500 sit just outside the range on each side.
    for (int code : {0, 10496, 10500, db::kQbeNoEngine}) EXPECT_FALSE(db::IsQbeLockConflict(code)) << code;
    for (int code : {10497, 10498, 10499}) EXPECT_TRUE(db::IsQbeLockConflict(code)) << code;
}

}  // namespace

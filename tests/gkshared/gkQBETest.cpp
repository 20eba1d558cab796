// The library's query-by-example data set driven step by step through an engine of the tests
// (every call recorded, every step's result chosen): the tilde variables, the statement's
// settings, the hourglass, OnError with the code, the lock-conflict question, answers without
// rows, the answer table's folder and messages, the filter event, the published list; and the
// run with no engine installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "gkshared/GridRoutines.h"
#include "gkshared/gkQBE.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Streaming.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DataLinks.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Forms.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/gkshared/QbeTestEngine.h"
#include "tests/support/PublishedList.h"

namespace {

using gkshared::TgkQBE;
using gridtest::TTestAnswer;
using gridtest::TTestEngine;

// Screen cursors set, in order.
class TCursorWindowSystem : public gridtest::TFakeWindowSystem {
public:
    // Cleared in SetUp and again at the start of each table case, so each comparison sees only the
    // cursors set during one Open.
    std::vector<ui::TCursor> cursors;
    void SetCursor(ui::TCursor cursor) override { cursors.push_back(cursor); }
};

// A temporary program folder (for the private folder and the data-links folder).
class GkQBE : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cursor is reset before the record is cleared, so the reset never shows up in a
        // test's expected cursor list.
        ui::Application().Reset();
        ui::Screen().SetCursor(ui::crDefault);
        ws.cursors.clear();
        // The process id keeps test processes running at the same time from sharing, and then
        // deleting, one folder.
        home = std::filesystem::temp_directory_path() / ("gw_gkqbe_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        // The earlier value is kept so TearDown can put it back; the third argument of setenv
        // replaces any value already set.
        if (const char* old = std::getenv("GRIDWEAVER_HOME")) oldHome = old;
        setenv("GRIDWEAVER_HOME", home.c_str(), 1);
        // Needed so that CreateComponent("TgkQBE") and reading component text can find the class
        // by name.
        gkshared::RegisterDataSetClasses();
    }
    void TearDown() override
    {
        if (oldHome)
            setenv("GRIDWEAVER_HOME", oldHome->c_str(), 1);
        else
            unsetenv("GRIDWEAVER_HOME");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // The data set has no owner, so the returned unique_ptr owns it. The default text is a table
    // line and a Check line, which the data set joins with "\r\n" before preparing it.
    std::unique_ptr<TgkQBE> Qbe(const std::string& text = "items | id | name\n      | Check | Check")
    {
        auto q = std::make_unique<TgkQBE>(nullptr);
        q->QBE()->SetText(text);
        return q;
    }
    static std::string Ids(db::TDataSet& ds)
    {
        std::string out;
        // Each id is followed by a space, giving for example "1 2 3 4 ". The loop leaves the data
        // set at Eof on its last record, which is why the first engine test then reads the name
        // "four".
        for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("id")->AsString() + " ";
        return out;
    }
    void WriteLink(const std::string& name, const std::string& odbc)
    {
        // ASSERT in a void helper returns only from the helper, so a failed write ends WriteLink
        // but not the test.
        ASSERT_TRUE(rtl::ForceDirectories(db::DataLinksDir()));
        // CREATE_ALWAYS replaces a link file of the same name left by an earlier write.
        ASSERT_EQ(db::WriteStringToStorage(db::DataLinkFileName(name), db::MakeOdbcInitString(odbc), db::CREATE_ALWAYS),
                  db::S_OK);
    }

    TCursorWindowSystem ws;
    std::filesystem::path home;
    std::optional<std::string> oldHome;
};

// The test engine records "execute, cursor N" with the cursor in effect while it executes, so this
// text checks that the hourglass was on.
const std::string kHourGlass = std::to_string(ui::crHourGlass);

// gkPrepareQBEText replaces each ~name with the value at the same index in values, matching names
// without regard to letter case, and joins the lines with "\r\n" and no trailing break. For
// example, names {a, ab} with values {A, AB} turn "~ab ~a" into "AB A". With the names the other
// way round, "~ab" becomes "Ab": the last name, a, is tried first and matches, and the b is kept.
TEST(GkQBEText, TildeVariablesAreFilledInAndTheLinesJoined)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines, names, values;
        std::string text;
    };
    // A 300-character tail checks that a long line is neither cut nor split.
    const std::string longRest(300, 'x');
    // In "x~no_such#1.y ~", the unknown name runs up to the '.' and becomes one blank, as does the
    // bare '~' at the end. A value of "~b" is inserted as written and is not replaced again.
    const Case cases[] = {
        {"no variables", {"a | b", "c"}, {"v"}, {"1"}, "a | b\r\nc"},
        {"letter case ignored, the rest kept", {"id | ~City, ~CITY!"}, {"city"}, {"Paris"}, "id | Paris, Paris!"},
        {"tried from the last", {"~ab ~a"}, {"a", "ab"}, {"A", "AB"}, "AB A"},
        {"the last wins over a longer first", {"~ab"}, {"ab", "a"}, {"AB", "A"}, "Ab"},
        {"unknown variables become one blank", {"x~no_such#1.y ~"}, {"v"}, {"1"}, "x .y  "},
        {"a value missing is empty", {"[~a][~b]"}, {"a", "b"}, {"1"}, "[1][]"},
        {"values go in as written", {"~a ~b"}, {"a", "b"}, {"~b", "~zz"}, "~b ~zz"},
        {"empty names name nothing", {"~ x"}, {""}, {"never"}, "  x"},
        {"UTF-8 names and values", {"~ÉTÉ."}, {"été"}, {"ça"}, "ça."},
        {"long lines stay whole", {"~a" + longRest}, {"a"}, {"v"}, "v" + longRest},
        {"no lines", {}, {"a"}, {"1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names and values lists are paired by index, so a name with no value at its index
        // gets an empty value.
        rtl::TStringList lines, names, values;
        for (const std::string& s : c.lines) lines.Add(s);
        for (const std::string& s : c.names) names.Add(s);
        for (const std::string& s : c.values) values.Add(s);
        EXPECT_EQ(gkshared::gkPrepareQBEText(lines, names, values), c.text);
    }
}

// Open sends alloc, the settings, prepare with the substituted text, execute under the hourglass
// and free. AuxiliaryTables is sent either way, but BlankAsZero is sent only when it is on.
TEST_F(GkQBE, EachStepCallsTheEngineInOrderAndTheAnswerShows)
{
    struct Case {
        const char* name;
        bool auxiliary, blankAsZero;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {"defaults", true, true, {"aux on", "blank on"}},
        {"auxiliary tables off", false, true, {"aux off", "blank on"}},
        // Blanks-as-zero is only ever switched on: a new statement has it off.
        {"blanks as zero off", true, false, {"aux on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine inside the loop gives each case an empty call record.
        TTestEngine engine;
        ws.cursors.clear();
        db::TADOConnection connection(nullptr);
        auto q = Qbe("items | name\n      | ~Who, Check");
        // The engine records the connection it was given, which is checked against this one's
        // address.
        q->SetConnection(&connection);
        q->SetAuxiliaryTables(c.auxiliary);
        q->SetBlankAsZero(c.blankAsZero);
        q->TildeNames()->Add("who");
        q->TildeValues()->Add("Smith");
        q->Open();
        std::vector<std::string> expected = {"alloc"};
        expected.insert(expected.end(), c.settings.begin(), c.settings.end());
        // "~Who" matches the name "who" despite its letter case, so "Smith" goes into the prepared
        // text.
        expected.insert(expected.end(),
                        {"prepare items | name\r\n      | Smith, Check", "execute, cursor " + kHourGlass, "free"});
        EXPECT_EQ(engine.calls, expected);
        EXPECT_EQ(engine.database, &connection);
        // A single hourglass around the run, then back to the default cursor.
        EXPECT_EQ(ws.cursors, (std::vector<ui::TCursor>{ui::crHourGlass, ui::crDefault}));
        ASSERT_TRUE(q->Active());
        EXPECT_FALSE(q->NoAnswer());
        EXPECT_EQ(Ids(*q), "1 2 3 4 ");
        EXPECT_EQ(q->FieldByName("name")->AsString(), "four");
    }
}

// A failing allocation stops at alloc, and a failing property stops after the first setting.
// Failures from prepare on still free the statement. OnError hears only prepare and execute
// failures, and only after the free.
TEST_F(GkQBE, FailedStepsRaiseTheEngineErrorAndOnErrorHearsPrepareAndExecute)
{
    struct Case {
        const char* name;
        const char* step;
        int code;
        std::vector<std::string> calls;
        bool onError;
    };
    const std::string exec = "execute, cursor " + kHourGlass;
    const std::string prepare = "prepare a\r\nb";
    const Case cases[] = {
        {"allocation", "alloc", 11, {"alloc"}, false},
        {"property", "property", 12, {"alloc", "aux on"}, false},
        {"prepare", "prepare", 13, {"alloc", "aux on", "blank on", prepare, "free"}, true},
        {"execute", "execute", 14, {"alloc", "aux on", "blank on", prepare, exec, "free"}, true},
        {"free", "free", 15, {"alloc", "aux on", "blank on", prepare, exec, "free"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestEngine engine;
        // The chosen step fails once with the case's code, and the other steps succeed.
        engine.codes[c.step] = {c.code};
        ws.cursors.clear();
        auto q = Qbe("a\nb");
        std::vector<int> heard;
        // The handler checks that it was given this data set and that the statement had already
        // been freed when it ran.
        q->OnError = [&](TgkQBE* sender, int code) {
            EXPECT_EQ(sender, q.get());
            EXPECT_TRUE(engine.calls.back() == "free");  // the statement is gone first
            heard.push_back(code);
        };
        try {
            q->Open();
            ADD_FAILURE() << "opened";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            // The exception carries the engine's own text for the code.
            EXPECT_EQ(std::string(e.what()), "engine text " + std::to_string(c.code));
        }
        EXPECT_EQ(engine.calls, c.calls);
        EXPECT_EQ(heard, c.onError ? std::vector<int>{c.code} : std::vector<int>{});
        EXPECT_FALSE(q->Active());
        // Whatever failed, the hourglass it showed is gone.
        if (!ws.cursors.empty()) {
            EXPECT_EQ(ws.cursors.back(), ui::crDefault);
        }
    }
}

TEST_F(GkQBE, WithNoEngineOnErrorHearsTheCodeAndTheErrorSaysSo)
{
    // InstallQbeEngine returns the engine it replaces, so a null result shows that none was
    // installed when this test began.
    ASSERT_EQ(db::InstallQbeEngine(nullptr), nullptr);  // the program installs none
    auto q = Qbe();
    std::vector<int> heard;
    q->OnError = [&](TgkQBE*, int code) { heard.push_back(code); };
    try {
        q->Open();
        ADD_FAILURE() << "opened";
    } catch (const db::EDBEngineError& e) {
        // Unlike a failed allocation, the missing engine does reach OnError.
        EXPECT_EQ(e.ErrorCode(), db::kQbeNoEngine);
        EXPECT_EQ(std::string(e.what()), "No query-by-example engine is installed.");
    }
    EXPECT_EQ(heard, std::vector<int>{db::kQbeNoEngine});
    EXPECT_FALSE(q->Active());
    // Nothing ran, so nothing showed the hourglass.
    EXPECT_TRUE(ws.cursors.empty());
}

// Each Retry answer runs the whole cycle from alloc to free again. With every conflict retried,
// there are as many runs as codes plus one. Cancel gives one run and a silent EAbort.
TEST_F(GkQBE, ALockConflictAsksWhetherToRunAgain)
{
    struct Case {
        const char* name;
        std::deque<int> codes;
        std::vector<ui::TModalResult> answers;
        int runs;
        bool opens;
    };
    const Case cases[] = {
        {"retry once", {10498}, {ui::mrRetry}, 2, true},
        {"retry twice, each code of the range", {10497, 10499}, {ui::mrRetry, ui::mrRetry}, 3, true},
        {"cancel", {10497}, {ui::mrCancel}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestEngine engine;
        // The execute step fails with the queued codes in turn and succeeds once the queue is
        // empty.
        engine.codes["execute"] = c.codes;
        ui::TScriptedDialogs dialogs;
        // While the scope lasts, message boxes go to the scripted dialogs, which give the queued
        // answers in order.
        ui::TDialogServiceScope scope(dialogs);
        for (ui::TModalResult answer : c.answers) dialogs.AnswerMessage(answer);
        auto q = Qbe();
        std::vector<int> heard;
        q->OnError = [&](TgkQBE*, int code) { heard.push_back(code); };
        if (c.opens) {
            q->Open();
        } else {
            EXPECT_THROW(q->Open(), rtl::EAbort);  // silent: the user chose
        }
        EXPECT_EQ(q->Active(), c.opens);
        // After a cancel the data set is marked as having no answer.
        EXPECT_EQ(q->NoAnswer(), !c.opens);
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "alloc"), c.runs);
        // Equal alloc and free counts show that each run, failed or not, frees its statement.
        EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "free"), c.runs);
        EXPECT_EQ(heard, std::vector<int>(c.codes.begin(), c.codes.end()));
        ASSERT_EQ(dialogs.Asked().size(), c.answers.size());
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            // Each question shows the engine text of the code that caused it, with Retry and
            // Cancel buttons.
            EXPECT_EQ(dialogs.Asked()[i].message.text, "engine text " + std::to_string(c.codes[i]));
            EXPECT_EQ(dialogs.Asked()[i].message.buttons, (ui::TMsgDlgButtons{ui::mbRetry, ui::mbCancel}));
        }
        EXPECT_TRUE(dialogs.Unexpected().empty());
    }
}

// When the engine reports that the text only changed data, Open ends in EAbort with no dialog, and
// NoAnswer stays set until an Open that returns rows.
TEST_F(GkQBE, ATextThatOnlyChangesDataLeavesTheDataSetClosedWithoutAWord)
{
    TTestEngine engine;
    engine.changesDataOnly = true;
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope(dialogs);
    auto q = Qbe("items | id\ndelete | 4");
    EXPECT_THROW(q->Open(), rtl::EAbort);
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->NoAnswer());
    EXPECT_TRUE(dialogs.Asked().empty());
    // With an answer the next time, the flag goes.
    engine.changesDataOnly = false;
    q->Open();
    EXPECT_FALSE(q->NoAnswer());
}

// When the first line is empty, the engine is never called and the base data set's Open raises
// EDatabaseError.
TEST_F(GkQBE, AnEmptyFirstLineOpensAsTheBaseDataSetWithoutTheEngine)
{
    TTestEngine engine;
    // Both an empty text and a text starting with a line break count as an empty first line.
    for (const char* text : {"", "\nitems | id"}) {
        SCOPED_TRACE(text);
        auto q = Qbe(text);
        EXPECT_THROW(q->Open(), db::EDatabaseError);
        EXPECT_FALSE(q->Active());
    }
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(GkQBE, TheAnswerIsRunOnceForItsFieldsAndTheOpenThenChangedInputsRunItAgain)
{
    TTestEngine engine;
    auto q = Qbe("items | id");
    const auto runs = [&] { return std::count(engine.calls.begin(), engine.calls.end(), "alloc"); };
    // Reading the field definitions runs the engine once; the answer has two fields.
    q->FieldDefs().Update();
    EXPECT_EQ(q->FieldDefs().Count(), 2);
    // Open reuses the answer made for the field definitions instead of running the text again.
    q->Open();
    EXPECT_EQ(runs(), 1);  // a text that changes data must not run twice

    // Setting QBE while open opens again on the new text.
    q->QBE()->SetText("items | name");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(runs(), 2);
    // A run ends with prepare, execute and free, so the third call from the end is the prepare
    // with the new text.
    EXPECT_EQ(engine.calls[engine.calls.size() - 3], "prepare items | name");

    // Closed, a new text runs nothing yet; an answer made while closed goes when an input
    // changes.
    q->Close();
    q->QBE()->SetText("items | id");
    EXPECT_EQ(runs(), 2);
    q->FieldDefs().Update();
    // While closed, updating the field definitions runs the engine, here for the third time.
    EXPECT_EQ(runs(), 3);
    // Changing a tilde value drops the stored answer, so Open runs the engine once more.
    q->TildeValues()->Add("x");
    q->Open();
    EXPECT_EQ(runs(), 4);
}

// gkGetAliasPath gives the folder of a data link's database only when that database is an absolute
// file path. A server DSN, a relative path, an unknown link, a name with "../" or an empty name
// give "".
TEST_F(GkQBE, TheAnswerTableGoesToTheAliasFolderOrThePrivateFolder)
{
    const std::string dbFolder = (home / "databases").string();
    WriteLink("FileLink", "DRIVER=SQLite3;Database=" + dbFolder + "/shop.db");
    WriteLink("ServerLink", "DSN=SomeServer;UID=me");
    WriteLink("RelativeLink", "DRIVER=SQLite3;Database=shop.db");
    EXPECT_EQ(gkshared::gkGetAliasPath("FileLink"), dbFolder);
    for (const char* alias : {"ServerLink", "RelativeLink", "NoSuchLink", "../FileLink", ""})
        EXPECT_EQ(gkshared::gkGetAliasPath(alias), "") << alias;

    const std::string privateDir = db::QbePrivateDir();
    // Because GRIDWEAVER_HOME points at the test folder, the private folder is its "Temp/"
    // subfolder.
    EXPECT_EQ(privateDir, rtl::IncludeTrailingPathDelimiter(home.string()) + "Temp/");
    struct Case {
        const char* name;
        std::string answerTable;
        int engineCode;
        std::string madeAt;   // empty: no table made
        std::string message;  // empty: none
    };
    const std::string unable = "Unable to create answer table ";
    // ":alias:table" puts the table in the alias's folder, and a bare name puts it in the private
    // folder. A failing engine (code 77) is still asked for the private path, and then the message
    // appears.
    const Case cases[] = {
        {"no name", "", 0, "", ""},
        {"private folder", "ANSWER.DB", 0, privateDir + "ANSWER.DB", ""},
        {"alias", ":FileLink:answer", 0, dbFolder + "/answer", ""},
        {"alias without a folder", ":ServerLink:answer", 0, "", "Invalid Alias in QBE"},
        {"unknown alias", ":NoSuchLink:answer", 0, "", "Invalid Alias in QBE"},
        {"empty alias", "::answer", 0, "", "Invalid Alias in QBE"},
        {"a name leading out", "../answer", 0, "", unable + "(../answer)"},
        {"a table leading out of the alias", ":FileLink:../../x", 0, "", unable + "(:FileLink:../../x)"},
        {"no table after the alias", ":FileLink:", 0, "", unable + "(:FileLink:)"},
        {"the engine cannot", "ANSWER", 77, privateDir + "ANSWER", unable + "(ANSWER)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        // The answer records its calls in the local vector; a zero code lets the table be made.
        TTestAnswer answer({}, calls, c.engineCode);
        ui::TScriptedDialogs dialogs;
        ui::TDialogServiceScope scope(dialogs);
        // An OK is queued only when a message is expected, so any other dialog ends up in
        // Unexpected().
        if (!c.message.empty()) dialogs.AnswerMessage(ui::mrOk);
        // gkPrepareQBEAnswer returns true exactly when no message was shown.
        EXPECT_EQ(gkshared::gkPrepareQBEAnswer(answer, c.answerTable), c.message.empty());
        EXPECT_EQ(calls, c.madeAt.empty() ? std::vector<std::string>{}
                                          : std::vector<std::string>{"answer table " + c.madeAt + " PARADOX"});
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.Asked().empty());
        } else {
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_EQ(dialogs.Asked()[0].message.text, c.message);
            EXPECT_EQ(dialogs.Asked()[0].message.type, ui::mtError);
            EXPECT_EQ(dialogs.Asked()[0].message.buttons, ui::TMsgDlgButtons{ui::mbOK});
        }
        EXPECT_TRUE(dialogs.Unexpected().empty());
    }

    // The data set makes its answer the AnswerTable table; a table that cannot be made still
    // shows the answer.
    TTestEngine engine;
    auto q = Qbe();
    q->SetAnswerTable(":FileLink:found");
    q->Open();
    // Making the answer table is the engine's last call, after the statement is freed.
    EXPECT_EQ(engine.calls.back(), "answer table " + dbFolder + "/found PARADOX");
    EXPECT_EQ(Ids(*q), "1 2 3 4 ");
}

TEST_F(GkQBE, OnFilterFiltersTheAnswerAndWarnsInItsOwnWordsWhenItCannot)
{
    TTestEngine engine;
    auto q = Qbe();
    // Only even ids are kept, so the answer is "2 4 ", and a filtered answer is no longer
    // sequenced.
    q->SetOnFilter([](TgkQBE* qbe, bool& accept) { accept = qbe->FieldByName("id")->AsInteger() % 2 == 0; });
    q->Open();
    EXPECT_EQ(Ids(*q), "2 4 ");
    EXPECT_FALSE(q->IsSequenced());
    // The filter's hourglass came on the first reject and went once the records were read,
    // after the engine's own.
    EXPECT_EQ(ws.cursors, (std::vector<ui::TCursor>{ui::crHourGlass, ui::crDefault, ui::crHourGlass, ui::crArrow}));

    // With ofoEnabled left out, the handler stays assigned but is not applied, so all four ids
    // come back.
    q->SetOnFilterOptions({gkshared::ofoShowHourGlass});
    EXPECT_EQ(Ids(*q), "1 2 3 4 ");

    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope(dialogs);
    dialogs.AnswerMessage(ui::mrOk);
    q->SetOnFilterOptions({gkshared::ofoEnabled});
    // Setting a failing handler while enabled and open shows the warning at once, before any
    // record is read. The data set stays open and unfiltered.
    q->SetOnFilter([](TgkQBE*, bool&) { throw db::EDatabaseError("the handler fails"); });
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].message.text, "Local Filtering is not supported on this QBE.");
    EXPECT_EQ(dialogs.Asked()[0].message.type, ui::mtWarning);
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(Ids(*q), "1 2 3 4 ");
}

// The base data set's published properties come first, then these fourteen in order. A new object
// has AuxiliaryTables and BlankAsZero on, no AnswerTable, and filtering enabled with the
// hourglass.
TEST_F(GkQBE, PublishesThePartsListInOrderAndRoundTripsThroughTheTextForm)
{
    const std::vector<std::string> list = {"ControlType",  "LookupFields",   "LookupLinks",     "QBE",
                                           "AnswerTable",  "AuxiliaryTables", "BlankAsZero",    "PictureMasks",
                                           "UpdateObject", "OnFilter",        "OnFilterEscape", "OnFilterOptions",
                                           "OnInvalidValue", "OnError"};
    // Creating the component by class name works because SetUp registered the data set classes.
    std::unique_ptr<classes::TComponent> created(classes::CreateComponent("TgkQBE", nullptr));
    ASSERT_NE(dynamic_cast<TgkQBE*>(created.get()), nullptr);
    // The base data set's properties, then the list (no ValidateWithMask among them).
    std::vector<std::string> names = gwtest::PublishedNames(db::TCustomADODataSet::StaticClassInfo());
    names.insert(names.end(), list.begin(), list.end());
    gwtest::ExpectPublishes(TgkQBE::StaticClassInfo(), names);
    auto& fresh = static_cast<TgkQBE&>(*created);
    EXPECT_TRUE(fresh.AuxiliaryTables());
    EXPECT_TRUE(fresh.BlankAsZero());
    EXPECT_EQ(fresh.AnswerTable(), "");
    EXPECT_EQ(fresh.OnFilterOptions(), (gkshared::TgkFilterOptions{gkshared::ofoEnabled, gkshared::ofoShowHourGlass}));

    // Every property set away from its default, written, read into a fresh one.
    const auto makeRoot = [](classes::TComponent& root) {
        root.SetName("Root");
        // The form owns the data set and frees it together with itself.
        auto* qbe = new TgkQBE(&root);
        qbe->SetName("qbe");
        (new db::TDataSetUpdateObject(&root))->SetName("upd");
        // Handlers are registered by name with their exact event types, so writing can name them
        // and reading can bind them again.
        root.RegisterHandler("qbeFilter", std::any(TgkQBE::TFilterEvent::Handler([](TgkQBE*, bool&) {})));
        root.RegisterHandler("qbeEscape", std::any(std::function<void(db::TDataSet*)>([](db::TDataSet*) {})));
        using TInvalid = std::function<void(db::TDataSet*, db::TField*)>;
        root.RegisterHandler("qbeInvalid", std::any(TInvalid([](db::TDataSet*, db::TField*) {})));
        root.RegisterHandler("qbeError", std::any(TgkQBE::TErrorEvent::Handler([](TgkQBE*, int) {})));
        return qbe;
    };
    // A form writes the components it owns.
    ui::TForm written(nullptr);
    TgkQBE* q = makeRoot(written);
    q->ControlType()->Add("id;CheckBox;1;0");
    q->LookupFields()->Add("city;db;cities;name;x");
    q->LookupLinks()->Add("city;id");
    q->QBE()->SetText("items | id\n      | Check");
    q->SetAnswerTable(":FileLink:answer");
    q->SetAuxiliaryTables(false);
    q->SetBlankAsZero(false);
    q->PictureMasks()->Add("id\t###");
    q->SetUpdateObject(static_cast<db::TDataSetUpdateObject*>(written.FindComponent("upd")));
    const auto bind = [&](const char* event, const char* handler) {
        // ASSERT inside the lambda returns only from the lambda, and the test continues with the
        // next binding.
        ASSERT_TRUE(classes::SetPropValue(*q, event, classes::TEventValue{handler, *written.FindHandler(handler)}));
    };
    bind("OnFilter", "qbeFilter");
    bind("OnFilterEscape", "qbeEscape");
    // Only ofoCancelOnEscape is set, away from the default options, so the options get written.
    q->SetOnFilterOptions({gkshared::ofoCancelOnEscape});
    bind("OnInvalidValue", "qbeInvalid");
    bind("OnError", "qbeError");
    const std::string text = classes::WriteComponentText(written);
    // Written in the list's order.
    std::vector<std::string> writtenNames;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only lines indented exactly four spaces count as property names. A fifth space marks a
        // deeper line and a quote marks a string item, and the name runs to the first space or
        // dot.
        if (line.rfind("    ", 0) != 0 || line.size() < 5 || line[4] == ' ' || line[4] == '\'') continue;
        writtenNames.push_back(line.substr(4, line.find_first_of(" .", 4) - 4));
    }
    EXPECT_EQ(writtenNames, list) << text;

    ui::TForm read(nullptr);
    // The reading form gets the same handlers and update object, so the names in the text can be
    // resolved.
    TgkQBE* r = makeRoot(read);
    classes::ReadComponentText(read, text);
    // Writing the read form gives back the same text, which shows that every property survived the
    // round trip.
    EXPECT_EQ(classes::WriteComponentText(read), text);
    EXPECT_EQ(r->QBE()->Text(), q->QBE()->Text());
    EXPECT_EQ(r->UpdateObject(), read.FindComponent("upd"));
    EXPECT_FALSE(r->AuxiliaryTables());
    EXPECT_EQ(r->OnError.Name(), "qbeError");

    // The reference goes with the object.
    delete read.FindComponent("upd");
    EXPECT_EQ(r->UpdateObject(), nullptr);
}

}  // namespace

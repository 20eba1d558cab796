// Finding a record by a field's value: over an in-memory data set and over an ADO query on a
// SQLite file, by the scan and by the data set's Locate.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "gkshared/FindMatch.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/MemDataSet.h"
#include "tests/gkshared/StandInCellControls.h"

namespace {

using gkshared::mtExactMatch;
using gkshared::mtPartialMatchAny;
using gkshared::mtPartialMatchStart;

// kBig1 and kBig4 differ only in the last digit. The "38 digits" cases expect them to land on
// different records (4 and 1), so the match must not go through a double.
const std::string kBig1 = "12345678901234567890123456789012345678";
const std::string kBig4 = "12345678901234567890123456789012345679";  // the same double as kBig1
// The needle sits after 40000 characters, so "memo anywhere" only passes if the whole memo is
// read.
const std::string kLongMemo = std::string(40000, 'x') + "needle";

struct Row {
    int id;
    const char* name;
    double price;
    std::string note;
    std::string big;
};
// Bern and Bergen share "Ber" and both cost 12.5, which gives the "next" and "steps on" cases a
// second match. Oslo's note is empty.
const std::vector<Row> kRows = {
    {1, "Bern", 12.5, "short note", kBig1},
    {2, "basel", 7.25, kLongMemo, "99"},
    {3, "Bergen", 12.5, "Another NOTE", "1"},
    {4, "Oslo", 3, "", kBig4},
};

// The cursor is placed on startId before the search. After it, the cursor must be on endId. In
// every case here that misses, endId equals startId: a failed search does not move.
struct Case {
    const char* what;
    int startId;
    bool fromBeginning;
    const char* field;
    std::string text;
    std::uint8_t matchType;
    bool caseSensitive;
    bool found;
    int endId;
};

// What both data sets answer alike.
const std::vector<Case> kCases = {
    {"exact, case ignored", 4, true, "NAME", "BASEL", mtExactMatch, false, true, 2},
    {"exact, case counts", 4, true, "NAME", "Basel", mtExactMatch, true, false, 4},
    {"exact is whole", 4, true, "NAME", "Ber", mtExactMatch, false, false, 4},
    {"start", 4, true, "NAME", "ber", mtPartialMatchStart, false, true, 1},
    {"start, case counts", 1, true, "NAME", "ber", mtPartialMatchStart, true, false, 1},
    {"anywhere", 1, true, "NAME", "LO", mtPartialMatchAny, false, true, 4},
    {"next start match", 1, false, "NAME", "BER", mtPartialMatchStart, false, true, 3},
    {"no further match", 3, false, "NAME", "BER", mtPartialMatchStart, false, false, 3},
    {"unknown match type", 1, true, "NAME", "BERN", 3, false, false, 1},
    {"12.50 finds 12.5", 4, true, "PRICE", "12.50", mtExactMatch, false, true, 1},
    {"12.50 steps on", 1, false, "PRICE", "12.50", mtExactMatch, false, true, 3},
    {"12.50 no further", 3, false, "PRICE", "12.50", mtExactMatch, false, false, 3},
    {"38 digits, last differs", 1, true, "BIG", kBig4, mtExactMatch, false, true, 4},
    {"38 digits", 4, true, "BIG", kBig1, mtExactMatch, false, true, 1},
    {"memo anywhere", 1, true, "NOTE", "NEEDLE", mtPartialMatchAny, false, true, 2},
    {"memo compared whole", 1, true, "NOTE", std::string(300, 'x') + "needle", mtPartialMatchAny, false, true, 2},
    {"memo, case counts", 1, true, "NOTE", "note", mtPartialMatchAny, true, true, 1},
    {"memo exact", 1, true, "NOTE", "another note", mtExactMatch, false, true, 3},
    {"empty text starts every value", 3, true, "NAME", "", mtPartialMatchStart, false, true, 1},
};

int CurrentId(db::TDataSet& ds) { return ds.FieldByName("ID")->AsInteger(); }

// Leaves the data set at Eof when no record has the id.
void MoveTo(db::TDataSet& ds, int id)
{
    ds.First();
    while (!ds.Eof() && CurrentId(ds) != id) ds.Next();
}

// Runs the cases on an open data set; with `locate` the data set's own Locate answers what
// it may.
void RunCases(db::TDataSet& ds, bool locate)
{
    // Each case moves to its own start record, so no case depends on where the one before it left
    // the cursor.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MoveTo(ds, c.startId);
        EXPECT_EQ(gkshared::gkFindMatch(c.fromBeginning, ds, c.field, c.text, c.matchType, c.caseSensitive, locate),
                  c.found);
        EXPECT_EQ(CurrentId(ds), c.endId);
        // The search must end in browse state, whatever state it used on the way.
        EXPECT_EQ(ds.State(), db::dsBrowse);
    }
}

class FindMatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // BIG is BCD with 0 decimals and holds the 38-digit values exactly.
        mem.columns = {{"ID", db::ftInteger},
                       {"NAME", db::ftString, 20},
                       {"PRICE", db::ftFloat},
                       {"NOTE", db::ftMemo},
                       {"BIG", db::ftBCD, 0}};
        for (const Row& r : kRows)
            mem.AddRow({db::TVariant(r.id), db::TVariant(r.name), db::TVariant(r.price), db::TVariant(r.note),
                        db::TVariant::FromDecimal(r.big)});
        mem.Open();
    }

    dbtest::TMemDataSet mem;
};

TEST_F(FindMatchTest, ScanAndLocateAgreeOnMemoryData)
{
    // The same rows and cases, first scanning and then through Locate.
    for (const bool locate : {false, true}) {
        SCOPED_TRACE(locate ? "Locate" : "scan");
        RunCases(mem, locate);
    }
}

TEST_F(FindMatchTest, UnknownFieldWarnsAndStays)
{
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope(dialogs);
    MoveTo(mem, 3);
    // The unknown field gives false, leaves the cursor on record 3 and shows exactly one warning.
    EXPECT_FALSE(gkshared::gkFindMatch(true, mem, "NOPE", "x", mtExactMatch, false, false));
    EXPECT_EQ(CurrentId(mem), 3);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].message.text, "Field NOPE not found.");
}

// The current record answers at once; otherwise the search runs from the first record.
TEST_F(FindMatchTest, FindMatchInFieldStaysOnAMatchingRecord)
{
    struct InField {
        int startId;
        const char* text;
        bool caseSensitive;
        std::uint8_t matchType;
        bool found;
        int endId;
    };
    // An exact match on the current record keeps it (3 stays 3). A partial match ends on the first
    // match from the top: "Ber" from Bergen lands on Bern (1), and "slo" from basel lands on Oslo
    // (4).
    const InField cases[] = {
        {3, "BERGEN", false, mtExactMatch, true, 3},
        {3, "BERGEN", true, mtExactMatch, false, 3},
        {3, "Ber", false, mtPartialMatchStart, true, 1},
        {2, "slo", false, mtPartialMatchAny, true, 4},
    };
    for (const InField& c : cases) {
        SCOPED_TRACE(c.text);
        MoveTo(mem, c.startId);
        EXPECT_EQ(gkshared::gkFindMatchInField(mem, c.text, "NAME", c.caseSensitive, c.matchType), c.found);
        EXPECT_EQ(CurrentId(mem), c.endId);
    }
}

// A memo in rich text is searched in its plain text, read by a hidden reader made for the
// search; without one it is compared as stored.
TEST_F(FindMatchTest, RichTextMemoSearchedInItsPlainText)
{
    // Rows can only be added while the set is closed, so it is closed, given record 5 and
    // reopened.
    mem.Close();
    mem.AddRow({db::TVariant(5), db::TVariant("Rome"), db::TVariant(1.0), db::TVariant("{\\rtf1 \\b bold\\b0  plain}"),
                db::TVariant::FromDecimal("5")});
    mem.Open();
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader);
        std::optional<gridtest::TRichReaderScope> scope;
        if (reader) scope.emplace();
        MoveTo(mem, 5);  // the search asks the current record whether the memo holds rich text
        // "BOLD PLAIN" matches only the plain text of the rich memo, so it is found only when the
        // reader scope exists. Either way the cursor ends on 5.
        EXPECT_EQ(gkshared::gkFindMatch(true, mem, "NOTE", "BOLD PLAIN", mtExactMatch, false, false), reader);
        EXPECT_EQ(CurrentId(mem), 5);
        // A plain memo is found the same way with or without the reader: from 4, "Another NOTE"
        // lands on 3.
        MoveTo(mem, 4);
        EXPECT_EQ(gkshared::gkFindMatch(true, mem, "NOTE", "Another NOTE", mtExactMatch, true, false), true);
        EXPECT_EQ(CurrentId(mem), 3);
    }
}

// The same cases over an ADO query on a SQLite file: by the scan, and with the query's own
// Locate for what it answers (a search from the first record for an exact or start match).
TEST(FindMatchAdo, ScanAndLocateAgreeOnAnAdoQuery)
{
    // The process id in the name keeps concurrent runs from sharing one database file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gw_find_match_" + std::to_string(::getpid()) + ".db");
    // An empty file is written before the driver opens it as the database.
    rtl::WriteStringToFile(path.string(), "");
    {
        db::TADOConnection conn(nullptr);
        conn.SetLoginPrompt(false);
        conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + path.string()));
        conn.Open();
        // BIG is stored as VARCHAR(40), so the 38-digit values keep every digit as text.
        conn.Execute("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20), price REAL, note TEXT, "
                     "big VARCHAR(40))");
        for (const Row& r : kRows) {
            // Row values are spliced into the SQL as literals. None of kRows contains a quote.
            conn.Execute("INSERT INTO items VALUES (" + std::to_string(r.id) + ", '" + r.name + "', " +
                         std::to_string(r.price) + ", '" + r.note + "', '" + r.big + "')");
        }
        db::TADOQuery query(nullptr);
        query.SetConnection(&conn);
        // The aliases give upper-case column names, which the cases' field names and CurrentId
        // look up.
        query.SQL()->SetText("SELECT id AS ID, name AS NAME, price AS PRICE, note AS NOTE, big AS BIG FROM items "
                             "ORDER BY id");
        query.Open();
        // Here Locate is chosen through the shared UseLocateWhenFindingValue setting while
        // RunCases passes false. The setting is saved and restored after both passes.
        bool& useLocate = gkshared::gkIntlDefault().ADO.UseLocateWhenFindingValue;
        const bool saved = useLocate;
        for (const bool locate : {false, true}) {
            SCOPED_TRACE(locate ? "Locate" : "scan");
            useLocate = locate;
            RunCases(query, false);
        }
        useLocate = saved;
        query.Close();
        conn.Close();
    }
    // Removed only after the inner block has destroyed the query and connection.
    std::filesystem::remove(path);
}

}  // namespace

// The query data set against SQLite and the PostgreSQL test server (skipped without it): the
// same cases on both, each database with its own expected field types.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OdbcTestSupport.h"
#include "odbc/Query.h"
#include "odbc/SqlError.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Bitmap.h"
#include "tests/support/Requires.h"
#include "tests/support/Waits.h"

namespace {

using namespace odbc;
using db::TVariant;

// Each test runs once per backend ("sqlite" or "pg"): SetUp connects database_ to it, Table
// records every table a test makes, and TearDown drops those tables again.
class QueryTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (Pg()) {
            const auto port = odbctest::PostgresPort();
            if (!port) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is unset or nothing listens on it");
            // UsePostgres fills the connection parameters; BoolsAsChar=0 is added after it.
            odbctest::UsePostgres(database_, *port);
            // Booleans as booleans, not as "1"/"0" texts.
            database_.Params()->Add("BoolsAsChar=0");
        } else {
            // SQLite works on a file in this fixture's own temporary folder, so each test starts
            // from an empty database.
            odbctest::UseSqlite(database_, dir_.File("query.db"));
        }
        database_.Connect();
    }
    void TearDown() override
    {
        // ExecRaw's result is not checked here, so a drop that fails does not fail the test.
        for (const std::string& table : tables_) odbctest::ExecRaw(database_, "DROP TABLE " + table);
    }

    bool Pg() const { return GetParam() == "pg"; }
    // A table name of this process (the server is shared by concurrent test runs).
    std::string Table(const std::string& base)
    {
        // On PostgreSQL the process id is appended, e.g. gw_q_walk in process 4711 becomes
        // gw_q_walk_4711; SQLite keeps the base name, its file being the test's own.
        const std::string name = Pg() ? base + "_" + std::to_string(getpid()) : base;
        // A table with this name left by an interrupted run of the same process id is dropped
        // before the test creates it.
        if (Pg()) odbctest::ExecRaw(database_, "DROP TABLE IF EXISTS " + name);
        tables_.push_back(name);
        return name;
    }
    void Exec(const std::string& sql)
    {
        const SQLRETURN r = odbctest::ExecRaw(database_, sql);
        // SQL_SUCCESS_WITH_INFO counts as success. Only the first 200 characters are shown, since
        // some statements carry texts of 100000 bytes. The ASSERT ends only Exec, not the calling
        // test.
        ASSERT_TRUE(r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO) << sql.substr(0, 200) << " gave " << r;
    }
    void SetSql(TdbCustomQuery& query, const std::string& sql)
    {
        // Clearing first replaces the statement; Add alone would append a line to the one already
        // there.
        query.SQL()->Clear();
        query.SQL()->Add(sql);
    }
    // A table of ids and names holding 1 "one" and 2 "two"; `constraint` follows the name column.
    std::string IdsAndNamesTable(const std::string& base, const std::string& constraint = {})
    {
        const std::string t = Table(base);
        // `constraint` is put right after the name column, e.g. " CHECK (name <> 'bad')" gives
        // "name VARCHAR(20) CHECK (name <> 'bad')".
        Exec("CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, name VARCHAR(20)" + constraint + ")");
        Exec("INSERT INTO " + t + " VALUES (1, 'one')");
        Exec("INSERT INTO " + t + " VALUES (2, 'two')");
        return t;
    }
    // Opens `query` on the rows of such a table in id order.
    void OpenIdsAndNames(TdbCustomQuery& query, const std::string& table)
    {
        query.SetDatabase(&database_);
        SetSql(query, "SELECT id, name FROM " + table + " ORDER BY id");
        query.Open();
    }
    // The rows of such a table as a fresh statement reads them: "1=one,2=two,".
    std::string IdsAndNames(const std::string& table)
    {
        // A separate query opened on database_ reads what the table stores, independent of the
        // state of any set a test is checking.
        TdbCustomQuery check(nullptr);
        OpenIdsAndNames(check, table);
        std::string all;
        for (; !check.Eof(); check.Next()) all += check.Fields()[0]->AsString() + "=" + check.Fields()[1]->AsString() + ",";
        return all;
    }

    // Members are destroyed in reverse order, so database_ is destroyed before dir_, which holds
    // the SQLite file it uses.
    odbctest::TTempDir dir_;
    TdbDataBase database_{nullptr};
    std::vector<std::string> tables_;
};

// The name generator returns the parameter, so each test's name ends in sqlite or pg.
INSTANTIATE_TEST_SUITE_P(Databases, QueryTest, ::testing::Values("sqlite", "pg"),
                         [](const auto& info) { return info.param; });

// Ten characters of two bytes each.
const std::string kTenChars = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9\xC3\xA8\xC3\xAA";

std::string LongText()
{
    std::string text;
    while (text.size() < 100000) text += "0123456789abcdefghij";
    text.resize(99990);
    // Three three-byte sequences and "x" add 10 bytes, so the text is 100000 bytes long.
    return text + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC" + "x";  // ends past any 64 KiB piece, whole characters
}

TEST_P(QueryTest, ReadsEveryColumnTypeExactlyWithEachCursorType)
{
    const std::string t = Table("gw_q_types");
    const std::string blobType = Pg() ? "BYTEA" : "BLOB";
    // The blob column type depends on the backend; every other column uses the same SQL on both.
    Exec("CREATE TABLE " + t + " (id INTEGER, big BIGINT, num NUMERIC(38,10), r REAL, d DATE, tm TIME, ts TIMESTAMP, "
         "v VARCHAR(10), txt TEXT, bin " + blobType + ", b BOOLEAN)");
    // Both literals are the three bytes 00 FF 10, written in each backend's own syntax.
    const std::string bin1 = Pg() ? "'\\x00ff10'" : "X'00FF10'";
    const std::string longText = LongText();
    Exec("INSERT INTO " + t + " VALUES (1, 9223372036854775807, 1234567890123456789012345678.1234567890, 1.5, "
         "'2024-02-29', '13:45:30', '2024-02-29 13:45:30.123', '" + kTenChars + "', '" + longText + "', " + bin1 +
         ", " + (Pg() ? "true" : "1") + ")");
    // Row 2 holds the other extremes: the smallest BIGINT, a decimal of a single unit in the tenth
    // place, empty text and an empty blob.
    Exec("INSERT INTO " + t + " VALUES (2, -9223372036854775808, -0.0000000001, -2.25, '1900-01-01', '00:00:00', "
         "'1899-12-30 00:00:00.005', 'abc', '', " + (Pg() ? "''" : "X''") + ", " + (Pg() ? "false" : "0") + ")");
    // Row 3 has every column but id null, to check null reading for each type.
    Exec("INSERT INTO " + t + " VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");

    // The SQLite driver describes NUMERIC columns as doubles (and SQLite keeps such a value as
    // one); PostgreSQL keeps them exact.
    const std::vector<std::pair<std::string, db::TFieldType>> expectedTypes{
        {"id", db::ftInteger}, {"big", db::ftLargeint}, {"num", Pg() ? db::ftBCD : db::ftFloat}, {"r", db::ftFloat},
        {"d", db::ftDate}, {"tm", db::ftTime}, {"ts", db::ftDateTime}, {"v", db::ftString},
        {"txt", db::ftMemo}, {"bin", db::ftBlob}, {"b", db::ftBoolean}};

    // Cursor types 0 and 3; a fresh query per type, so nothing of the first pass is reused.
    for (int cursorType : {0, 3}) {
        SCOPED_TRACE("cursor type " + std::to_string(cursorType));
        TdbCustomQuery query(nullptr);
        query.SetDatabase(&database_);
        query.SetCursorType(cursorType);
        SetSql(query, "SELECT * FROM " + t + " ORDER BY id");
        query.Open();
        // All 11 selected columns must appear, each with the field type listed for its backend.
        ASSERT_EQ(query.FieldCount(), static_cast<int>(expectedTypes.size()));
        for (const auto& [name, type] : expectedTypes) {
            ASSERT_NE(query.FindField(name), nullptr) << name;
            EXPECT_EQ(query.FieldByName(name)->DataType(), type) << name;
        }
        EXPECT_EQ(query.FieldByName("big")->AsLargeInt(), INT64_MAX);
        if (Pg()) {
            EXPECT_EQ(query.FieldByName("num")->Value().AsDecimalText(), "1234567890123456789012345678.1234567890");
        } else {
            // A 28-digit value does not fit a double exactly, so the ratio to the nearest double
            // is compared within 1e-13 instead of the value.
            EXPECT_NEAR(query.FieldByName("num")->AsFloat() / 1.2345678901234568e27, 1.0, 1e-13);
        }
        EXPECT_EQ(query.FieldByName("r")->AsFloat(), 1.5);
        EXPECT_EQ(query.FieldByName("d")->AsDateTime(), rtl::EncodeDate(2024, 2, 29));
        EXPECT_EQ(query.FieldByName("tm")->AsDateTime(), rtl::EncodeTime(13, 45, 30, 0));
        EXPECT_EQ(query.FieldByName("ts")->AsDateTime(), rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 123));
        EXPECT_EQ(query.FieldByName("v")->AsString(), kTenChars);
        EXPECT_EQ(query.FieldByName("txt")->AsString(), longText);
        // The expected string is built with an explicit length of 3 so that its leading zero byte
        // is kept.
        EXPECT_EQ(query.FieldByName("bin")->Value().Text(), std::string("\0\xFF\x10", 3));
        EXPECT_TRUE(query.FieldByName("b")->AsBoolean());
        query.Next();
        EXPECT_EQ(query.FieldByName("big")->AsLargeInt(), INT64_MIN);
        if (Pg()) {
            EXPECT_EQ(query.FieldByName("num")->Value().AsDecimalText(), "-0.0000000001");
        }
        // A timestamp with 5 milliseconds must come back with them.
        EXPECT_EQ(query.FieldByName("ts")->AsDateTime(), rtl::EncodeDateTime(1899, 12, 30, 0, 0, 0, 5));
        EXPECT_EQ(query.FieldByName("d")->AsDateTime(), rtl::EncodeDate(1900, 1, 1));
        EXPECT_FALSE(query.FieldByName("b")->AsBoolean());
        EXPECT_FALSE(query.FieldByName("b")->IsNull());
        query.Next();
        for (const auto& [name, type] : expectedTypes) {
            // Row 3 has only id set, so every other field must read as null.
            EXPECT_TRUE(name == "id" || query.FieldByName(name)->IsNull()) << name;
        }
        query.Next();
        // Row 3 is the last; one more Next leaves the set at Eof.
        EXPECT_TRUE(query.Eof());
        query.CheckConsistency();
    }
}

TEST_P(QueryTest, DuplicateNamesGetNumbersAndAnUnnamedColumnIsCOLUMN)
{
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // PostgreSQL gets no empty-named column, since it has no empty column names.
    SetSql(query, Pg() ? "SELECT 1 AS \"ID\", 2 AS \"ID\", 3 AS \"id\"" : "SELECT 1 AS ID, 2 AS ID, 3 AS id, 4 AS \"\"");
    query.Open();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i) names.push_back(query.Fields()[i]->FieldName());
    // PostgreSQL has no empty column names.
    std::vector<std::string> expected{"ID", "ID_1", "id_2"};
    if (!Pg()) expected.push_back("COLUMN");
    EXPECT_EQ(names, expected);
    // The renamed second column still reads its own value, 2.
    EXPECT_EQ(query.Fields()[1]->AsInteger(), 2);
}

TEST_P(QueryTest, StringFieldsLoseTrailingBlanksAndMemosKeepThem)
{
    // PostgreSQL pads a CHAR(5) value to five characters; SQLite keeps what was stored.
    const std::string t = Table("gw_q_padded");
    Exec("CREATE TABLE " + t + " (id INTEGER, c CHAR(5), v VARCHAR(10), m TEXT)");
    struct Case {
        std::string column;
        std::string stored;
        std::string read;
    };
    // Only trailing blanks are cut from string fields: " ab  " reads " ab" (the leading blank
    // stays) and "a\tb\t " reads "a\tb\t" (tabs stay). Memo values keep every blank.
    const std::vector<Case> cases{
        {"c", "ab", "ab"},        {"c", " ab  ", " ab"},      {"c", "     ", ""},
        {"v", "ab   ", "ab"},     {"v", "a\tb\t ", "a\tb\t"}, {"v", "   ", ""},
        {"m", "ab   ", "ab   "},  {"m", "  ", "  "},
    };
    // Each case gets its own row, id being its index, with only its own column set and the others
    // null.
    for (std::size_t i = 0; i < cases.size(); ++i)
        Exec("INSERT INTO " + t + " (id, " + cases[i].column + ") VALUES (" + std::to_string(i) + ", '" +
             cases[i].stored + "')");

    for (int cursorType : {0, 3}) {
        SCOPED_TRACE("cursor type " + std::to_string(cursorType));
        TdbCustomQuery query(nullptr);
        query.SetDatabase(&database_);
        query.SetCursorType(cursorType);
        SetSql(query, "SELECT c, v, m FROM " + t + " ORDER BY id");
        query.Open();
        EXPECT_EQ(query.FieldByName("c")->DataType(), db::ftString);
        EXPECT_EQ(query.FieldByName("v")->DataType(), db::ftString);
        EXPECT_EQ(query.FieldByName("m")->DataType(), db::ftMemo);
        // The rows come in id order, so the i-th row is the i-th case, and each check reads only
        // that case's column.
        for (const Case& c : cases) {
            EXPECT_EQ(query.FieldByName(c.column)->AsString(), c.read) << c.column << " '" << c.stored << "'";
            query.Next();
        }
        EXPECT_TRUE(query.Eof());
        // Read again from the row store or the driver's cursor.
        query.First();
        // After First the set is back on case 0, whose "ab" must read the same again.
        EXPECT_EQ(query.FieldByName("c")->AsString(), "ab");
    }
}

TEST_P(QueryTest, APersistentFieldWithoutItsColumnFailsTheOpen)
{
    const std::string t = IdsAndNamesTable("gw_q_persistent");
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    SetSql(query, "SELECT id, name FROM " + t + " ORDER BY id");
    // Both persistent fields are owned by the query and attached to it before the open; "missing"
    // has no column in the first statement.
    auto* name = new db::TStringField(&query);
    name->SetFieldName("name");
    name->SetDataSet(&query);
    auto* missing = new db::TStringField(&query);
    missing->SetFieldName("missing");
    missing->SetDataSet(&query);
    try {
        query.Open();
        FAIL() << "opened without a column for the field";
    } catch (const rtl::Exception& e) {
        // The open raises this exact text when a persistent field has no column in the result.
        EXPECT_EQ(e.Message(), "fielddef not found");
    }
    // A failed open leaves the set inactive, and the same query can be opened again.
    EXPECT_FALSE(query.Active());
    // With the column there, the same fields open.
    SetSql(query, "SELECT id, name, name AS missing FROM " + t + " ORDER BY id");
    query.Open();
    EXPECT_EQ(name->AsString(), "one");
    EXPECT_EQ(missing->AsString(), "one");
}

TEST_P(QueryTest, OpensWithTheCursorTypeTheDriverReallyUses)
{
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // A new query asks for cursor type 3 until told otherwise.
    EXPECT_EQ(query.CursorType(), 3);
    SetSql(query, "SELECT 1");
    query.Open();
    // Neither driver offers dynamic cursors; SQLite has static ones only.
    if (Pg())
        EXPECT_TRUE(query.CursorType() == 1 || query.CursorType() == 2) << query.CursorType();
    else
        EXPECT_EQ(query.CursorType(), 1);
    query.Close();
    query.SetCursorType(0);
    query.Open();
    // Forward-only (0) is given by both drivers as asked.
    EXPECT_EQ(query.CursorType(), 0);
}

// What the driver offers is read when the statement is allocated: a forward-only cursor has no
// bookmarks and posts nothing itself; a filled statement list takes its operation from the
// driver; keyset-driven and dynamic cursors run with a concurrency the driver names.
TEST_P(QueryTest, StatementOptionsFollowTheDriverAndTheStatementLists)
{
    // Every cursor type from 0 to 3, each with and without statement lists, on a fresh query each
    // time.
    for (int cursorType : {0, 1, 2, 3}) {
        for (bool lists : {false, true}) {
            SCOPED_TRACE("cursor type " + std::to_string(cursorType) + (lists ? " with lists" : ""));
            TdbCustomQuery query(nullptr);
            query.SetDatabase(&database_);
            query.SetCursorType(cursorType);
            SetSql(query, "SELECT 1");
            if (lists) {
                query.ModifySQL()->Add("UPDATE x SET a = 1");
                query.InsertSQL()->Add("INSERT INTO x VALUES (1)");
                query.DeleteSQL()->Add("DELETE FROM x");
            }
            // AllocStatement reads the driver's offers without running the statement, so the
            // options can be checked before Open.
            query.AllocStatement();
            const int used = query.CursorType();
            // The driver may give a lower cursor type than asked, never a higher one.
            EXPECT_LE(used, cursorType);
            // With a forward-only cursor, or with filled statement lists, the driver's own insert,
            // update and delete are off.
            if (used == 0 || lists) {
                EXPECT_FALSE(query.CanInsert());
                EXPECT_FALSE(query.CanUpdate());
                EXPECT_FALSE(query.CanDelete());
            }
            if (used == 0) {
                EXPECT_FALSE(query.UsesBookmarks());
            }
            // Where the driver does not update or delete itself, the sensitivity mask must hold no
            // updates or deletions bit.
            if (!query.CanUpdate()) {
                EXPECT_EQ(query.Sensitivity() & SQL_SS_UPDATES, 0u);
            }
            if (!query.CanDelete()) {
                EXPECT_EQ(query.Sensitivity() & SQL_SS_DELETIONS, 0u);
            }
            // Keyset-driven (2) and dynamic (3) cursors must have a nonzero concurrency.
            if (used >= 2) {
                EXPECT_NE(query.Concurrency(), 0u);
            }
            // The set still opens and reads with these options.
            query.Open();
            EXPECT_EQ(query.Fields()[0]->AsInteger(), 1);
        }
    }
}

TEST_P(QueryTest, WalksBackAndGoesToRecordNumbersWithEachCursorType)
{
    const std::string t = Table("gw_q_walk");
    Exec("CREATE TABLE " + t + " (n INTEGER)");
    // 30 rows holding 10, 20, … 300, so row r holds r × 10.
    for (int i = 1; i <= 30; ++i) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(i * 10) + ")");
    // Forward-only, static and the default type 3; each runs the same walk back and forth.
    for (int cursorType : {0, 1, 3}) {
        SCOPED_TRACE("cursor type " + std::to_string(cursorType));
        TdbCustomQuery query(nullptr);
        query.SetDatabase(&database_);
        query.SetCursorType(cursorType);
        SetSql(query, "SELECT n FROM " + t + " ORDER BY n");
        query.Open();
        db::TField* n = query.FieldByName("n");
        EXPECT_EQ(n->AsInteger(), 10);
        // MoveBy from row 1 returns how many rows it moved: 5, landing on row 6, which holds 60.
        EXPECT_EQ(query.MoveBy(5), 5);
        EXPECT_EQ(n->AsInteger(), 60);
        EXPECT_EQ(query.RecNo(), 6);
        // Two steps back from row 6 reach row 4, holding 40, even on a forward-only cursor.
        query.Prior();
        query.Prior();
        EXPECT_EQ(n->AsInteger(), 40);
        // SetRecNo jumps straight to row 17, holding 170.
        query.SetRecNo(17);
        EXPECT_EQ(n->AsInteger(), 170);
        EXPECT_EQ(query.RecNo(), 17);
        const db::TBookmark mark = query.GetBookmark();
        // PostgreSQL keeps bookmarks on scrollable cursors: the bookmark carries the driver's
        // own after the record number; SQLite has none, so its bookmarks are record numbers.
        EXPECT_EQ(query.UsesBookmarks(), Pg() && cursorType != 0);
        // A bookmark is longer than one int64 only when it carries the driver's bookmark after the
        // record number.
        EXPECT_EQ(mark.size() > sizeof(std::int64_t), query.UsesBookmarks());
        query.Last();
        EXPECT_EQ(n->AsInteger(), 300);
        // After Last every row has been fetched, so RecordCount is the full 30.
        EXPECT_EQ(query.RecordCount(), 30);
        query.GotoBookmark(mark);
        EXPECT_EQ(n->AsInteger(), 170);
        query.First();
        EXPECT_EQ(n->AsInteger(), 10);
        EXPECT_TRUE(query.Bof());
        query.Prior();
        // Prior on the first record stays there with Bof still set.
        EXPECT_TRUE(query.Bof());
        int seen = 0;
        for (query.First(); !query.Eof(); query.Next()) ++seen;
        EXPECT_EQ(seen, 30);
        // Locate finds 250 on row 25 and moves the cursor to it.
        EXPECT_TRUE(query.Locate("n", TVariant(250)));
        EXPECT_EQ(query.RecNo(), 25);
        query.CheckConsistency();
    }
}

// Rejected rows are skipped in the direction of travel, whichever way the rows are read;
// the filter sees each row's own values while it is being fetched.
TEST_P(QueryTest, OnFilterRecordSkipsRejectedRowsWhileFetching)
{
    const std::string t = Table("gw_q_filter");
    Exec("CREATE TABLE " + t + " (n INTEGER)");
    // Twelve rows holding 1 to 12; the filter below accepts 3, 6, 9 and 12.
    for (int i = 1; i <= 12; ++i) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(i) + ")");
    struct TCase {
        int cursorType;
        bool uniDirectional;
    };
    // Forward-only with and without UniDirectional, static, and type 3.
    for (const TCase c : {TCase{0, false}, TCase{0, true}, TCase{1, false}, TCase{3, false}}) {
        SCOPED_TRACE("cursor type " + std::to_string(c.cursorType) + (c.uniDirectional ? " unidirectional" : ""));
        TdbCustomQuery query(nullptr);
        query.SetDatabase(&database_);
        query.SetCursorType(c.cursorType);
        query.SetUniDirectional(c.uniDirectional);
        SetSql(query, "SELECT n FROM " + t + " ORDER BY n");
        std::vector<int> asked;
        // The filter reads n from the data set it is given, in the dsFilter state; every value it
        // sees is recorded in asked.
        query.OnFilterRecord = [&](db::TDataSet* d, bool& accept) {
            EXPECT_EQ(d->State(), db::dsFilter);
            const int n = d->FieldByName("n")->AsInteger();
            asked.push_back(n);
            accept = n % 3 == 0;
        };
        // Filtering is switched on before Open, so the first fetched rows are filtered too.
        query.SetFiltered(true);
        query.Open();
        std::vector<int> forward;
        for (; !query.Eof(); query.Next()) forward.push_back(query.FieldByName("n")->AsInteger());
        EXPECT_EQ(forward, (std::vector<int>{3, 6, 9, 12}));
        // Every row was put to the filter on the way.
        for (int i = 1; i <= 12; ++i) EXPECT_NE(std::find(asked.begin(), asked.end(), i), asked.end()) << i;
        // A unidirectional set is not walked backward, so its case ends here.
        if (c.uniDirectional) continue;
        std::vector<int> backward;
        // Walking from Last back to Bof must skip the rejected rows in that direction as well.
        for (query.Last(); !query.Bof(); query.Prior()) backward.push_back(query.FieldByName("n")->AsInteger());
        EXPECT_EQ(backward, (std::vector<int>{12, 9, 6, 3}));
        // Switching the filter off shows every row again.
        query.SetFiltered(false);
        int all = 0;
        for (query.First(); !query.Eof(); query.Next()) ++all;
        // With the filter off, a walk from First shows all 12 rows.
        EXPECT_EQ(all, 12);
    }
}

TEST_P(QueryTest, UniDirectionalReadsForwardOnly)
{
    const std::string t = Table("gw_q_uni");
    Exec("CREATE TABLE " + t + " (n INTEGER)");
    for (int i = 1; i <= 5; ++i) Exec("INSERT INTO " + t + " VALUES (" + std::to_string(i) + ")");
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    query.SetCursorType(0);
    query.SetUniDirectional(true);
    SetSql(query, "SELECT n FROM " + t + " ORDER BY n");
    query.Open();
    int sum = 0;
    // 1 + 2 + 3 + 4 + 5 = 15, read forward once.
    for (; !query.Eof(); query.Next()) sum += query.Fields()[0]->AsInteger();
    EXPECT_EQ(sum, 15);
    // First is still accepted after reading to the end and lands on the row holding 1.
    query.First();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 1);
}

TEST_P(QueryTest, BlobStreamsReadAndSeek)
{
    const std::string t = Table("gw_q_blob");
    Exec("CREATE TABLE " + t + " (bin " + std::string(Pg() ? "BYTEA" : "BLOB") + ", txt TEXT)");
    Exec("INSERT INTO " + t + " VALUES (" + (Pg() ? "'\\x0001020304'" : "X'0001020304'") + ", 'hello world')");
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    SetSql(query, "SELECT * FROM " + t);
    query.Open();
    auto stream = query.CreateBlobStream(query.FieldByName("bin"), db::bmRead);
    // The blob holds the 5 bytes 00 01 02 03 04.
    EXPECT_EQ(stream->Size(), 5);
    // Seeking 2 back from the end of 5 bytes gives position 3; the rest read is bytes 03 and 04.
    EXPECT_EQ(stream->Seek(-2, db::soEnd), 3);
    EXPECT_EQ(stream->ReadAll(), std::string("\3\4", 2));
    // From position 1 two bytes are read (01, 02), leaving position 3, so one more forward step
    // gives 4.
    EXPECT_EQ(stream->Seek(1, db::soBeginning), 1);
    char two[2] = {};
    EXPECT_EQ(stream->Read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), std::string("\1\2", 2));
    EXPECT_EQ(stream->Seek(1, db::soCurrent), 4);
    // A seek before the start throws.
    EXPECT_ANY_THROW(stream->Seek(-1, db::soBeginning));
    auto text = query.CreateBlobStream(query.FieldByName("txt"), db::bmRead);
    // Skipping the six bytes of "hello " leaves "world" to read.
    text->Seek(6, db::soBeginning);
    EXPECT_EQ(text->ReadAll(), "world");
    // A write stream on this query's field throws.
    EXPECT_ANY_THROW(query.CreateBlobStream(query.FieldByName("txt"), db::bmWrite));
}

TEST_P(QueryTest, ADetailQueryReopensAsItsMasterScrolls)
{
    const std::string parents = Table("gw_q_parent");
    const std::string children = Table("gw_q_child");
    Exec("CREATE TABLE " + parents + " (pid INTEGER)");
    Exec("CREATE TABLE " + children + " (pid INTEGER, name VARCHAR(20))");
    for (int p = 1; p <= 3; ++p) {
        Exec("INSERT INTO " + parents + " VALUES (" + std::to_string(p) + ")");
        // Parent p gets p children named c<p><n>, so parents 1, 2 and 3 have 1, 2 and 3 children.
        for (int c = 0; c < p; ++c)
            Exec("INSERT INTO " + children + " VALUES (" + std::to_string(p) + ", 'c" + std::to_string(p) + std::to_string(c) + "')");
    }
    TdbCustomQuery master(nullptr);
    master.SetDatabase(&database_);
    SetSql(master, "SELECT pid FROM " + parents + " ORDER BY pid");
    db::TDataSource source(nullptr);
    source.SetDataSet(&master);
    TdbCustomQuery detail(nullptr);
    detail.SetDatabase(&database_);
    // The detail's :pid parameter has the name of the master's pid field, which is where its value
    // comes from through the data source.
    SetSql(detail, "SELECT name FROM " + children + " WHERE pid = :pid ORDER BY name");
    detail.SetDataSource(&source);
    master.Open();
    detail.Open();
    const auto count = [&] {
        int n = 0;
        for (detail.First(); !detail.Eof(); detail.Next()) ++n;
        return n;
    };
    // The master starts on pid 1, so the detail shows that parent's single child.
    EXPECT_EQ(count(), 1);
    master.Next();
    // Moving the master to pid 2 reopens the detail with two children.
    EXPECT_EQ(count(), 2);
    detail.First();
    // Ordered by name, the first child of pid 2 is c20.
    EXPECT_EQ(detail.Fields()[0]->AsString(), "c20");
    master.Last();
    EXPECT_EQ(count(), 3);
    // A value of its own wins over the master's.
    detail.ParamByName("pid").SetAsInteger(1);
    detail.Close();
    detail.Open();
    EXPECT_EQ(count(), 1);
}

TEST_P(QueryTest, BadStatementsRaiseTheDriversMessageAndLeaveTheSetClosed)
{
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // A misspelt keyword and a table that does not exist; each open must raise with a message,
    // leave the set inactive and free its statement handle.
    for (const std::string sql : {"SELEKT 1", "SELECT * FROM gw_q_no_such_table"}) {
        SetSql(query, sql);
        const ESQLerror e = odbctest::SqlErrorOf([&] { query.Open(); });
        EXPECT_FALSE(e.Message().empty());
        EXPECT_FALSE(query.Active());
        EXPECT_EQ(query.StmtHandle(), nullptr);
    }
    // The SQL of the last case is still set; opening again raises again, with the table name
    // (PostgreSQL) or "no such table" (SQLite) in the message.
    const std::string needle = Pg() ? "gw_q_no_such_table" : "no such table";
    EXPECT_NE(odbctest::SqlErrorOf([&] { query.Open(); }).Message().find(needle), std::string::npos);
    // The same query object opens normally once the statement is valid.
    SetSql(query, "SELECT 7");
    query.Open();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 7);
    // Without a database.
    TdbCustomQuery lone(nullptr);
    SetSql(lone, "SELECT 1");
    // A query with no database fails with this message, not with a driver message.
    EXPECT_EQ(odbctest::SqlErrorOf([&] { lone.Open(); }).Message(), "ODBC datasource not defined");
}

TEST_P(QueryTest, DisconnectingClosesTheSetAndTheNextOpenStartsAgain)
{
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    SetSql(query, "SELECT 3");
    query.Open();
    // Disconnecting the database closes the open set and frees its statement.
    database_.Disconnect();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.StmtHandle(), nullptr);
    // The next open connects again and reruns the statement.
    query.Open();
    EXPECT_EQ(query.Fields()[0]->AsInteger(), 3);
}

// The server ends the connection under an open set: the next open raises the driver's own
// message and leaves the set closed with its statement freed; once the database connects
// again, the same set opens as if new.
TEST_P(QueryTest, ADroppedConnectionRaisesTheDriversMessageAndTheNextOpenStartsAgain)
{
    if (!Pg()) GTEST_SKIP() << "an SQLite connection is a file and cannot be dropped from outside";
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // pg_backend_pid gives the server process that serves database_, which the second connection
    // then ends.
    SetSql(query, "SELECT pg_backend_pid()");
    query.Open();
    const int pid = query.Fields()[0]->AsInteger();
    ASSERT_GT(pid, 0);

    // A connection of its own ends that process; database_ cannot end itself.
    TdbDataBase killer(nullptr);
    odbctest::UsePostgres(killer, *odbctest::PostgresPort());
    killer.Connect();
    // pg_terminate_backend asks the server to end the process.
    ASSERT_EQ(odbctest::ExecRaw(killer, "SELECT pg_terminate_backend(" + std::to_string(pid) + ")"), SQL_SUCCESS);
    // Wait until the server has really let the backend go (its own process, as slow to end as
    // the machine makes it: only a hang ends the wait).
    for (const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(gwtest::kHangMs);
         std::chrono::steady_clock::now() < bound;) {
        // Each pass asks pg_stat_activity whether the process is still listed, stopping once the
        // count is 0; between passes it sleeps 20 ms, and kHangMs bounds the wait.
        TdbCustomQuery alive(nullptr);
        alive.SetDatabase(&killer);
        SetSql(alive, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid));
        alive.Open();
        if (alive.Fields()[0]->AsInteger() == 0) break;
        usleep(20000);
    }

    // Close only drops the set; the open below is the first use of the dead connection.
    query.Close();
    const ESQLerror e = odbctest::SqlErrorOf([&] { query.Open(); });
    EXPECT_FALSE(e.Message().empty());
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.StmtHandle(), nullptr);
    // Still closed when asked again: nothing half-open is left behind.
    odbctest::SqlErrorOf([&] { query.Open(); });
    EXPECT_FALSE(query.Active());

    database_.Disconnect();
    // A fresh connection gets a new server process, so the open gives a pid other than the ended
    // one.
    database_.Connect();
    query.Open();
    EXPECT_GT(query.Fields()[0]->AsInteger(), 0);
    EXPECT_NE(query.Fields()[0]->AsInteger(), pid);
}

// ---- Posting through statement lists -------------------------------------------------------

TEST_P(QueryTest, StatementListsPostExactlyOneRowOrRollBack)
{
    const std::string t = Table("gw_q_post");
    Exec("CREATE TABLE " + t + " (id INTEGER, grp INTEGER, name VARCHAR(20))");
    Exec("INSERT INTO " + t + " VALUES (1, 1, 'one')");
    Exec("INSERT INTO " + t + " VALUES (2, 2, 'two')");
    // Rows 2 and 3 share grp 2, so a delete by group matches two rows.
    Exec("INSERT INTO " + t + " VALUES (3, 2, 'three')");
    // Reads the names afresh, so each pass of the loop can be compared with what the table held
    // before it.
    const auto names = [&] {
        TdbCustomQuery check(nullptr);
        check.SetDatabase(&database_);
        SetSql(check, "SELECT name FROM " + t + " ORDER BY id");
        check.Open();
        std::string all;
        for (; !check.Eof(); check.Next()) all += check.Fields()[0]->AsString() + ",";
        return all;
    };
    for (int cursorType : {0, 3}) {
        SCOPED_TRACE("cursor type " + std::to_string(cursorType));
        TdbCustomQuery query(nullptr);
        query.SetDatabase(&database_);
        query.SetCursorType(cursorType);
        SetSql(query, "SELECT id, grp, name FROM " + t + " ORDER BY id");
        // :OLD_id binds the field's value from before the edit; :name and the insert's parameters
        // bind the current values.
        query.ModifySQL()->SetText("UPDATE " + t + " SET name = :name WHERE id = :OLD_id");
        query.InsertSQL()->SetText("INSERT INTO " + t + " (id, grp, name) VALUES (:id, :grp, :name)");
        query.DeleteSQL()->SetText("DELETE FROM " + t + " WHERE grp = :OLD_grp");
        query.Open();
        // The stored names before this pass, to check that the pass leaves them as they were.
        const std::string before = names();

        // One row: kept, and the set shows it.
        query.Edit();
        query.FieldByName("name")->SetAsString("uno");
        // The update matches id 1 alone, so exactly one row is affected and the post is kept.
        query.Post();
        EXPECT_EQ(query.FieldByName("name")->AsString(), "uno");
        EXPECT_EQ(query.RecNo(), 1);

        // Two rows (the delete matches a whole group): rolled back, the record still deleting
        // nothing and the set as it was.
        query.Next();
        EXPECT_EQ(odbctest::SqlErrorOf([&] { query.Delete(); }).Message(), "More then one rows affected");
        EXPECT_EQ(query.RecordCount(), 3);

        // No row: the update of a record changed meanwhile is rolled back and the edit stays.
        query.Edit();
        query.FieldByName("id")->SetAsInteger(99);
        query.FieldByName("name")->SetAsString("gone");
        // The row's id is changed under the set, from 2 to 20, so the update's WHERE id = :OLD_id
        // (2) matches nothing.
        Exec("UPDATE " + t + " SET id = 20 WHERE id = 2");
        const ESQLerror none = odbctest::SqlErrorOf([&] { query.Post(); });
        EXPECT_EQ(none.Message(), "No rows affected") << none.Message();
        // After "No rows affected" the record stays in dsEdit with its new values until Cancel.
        EXPECT_EQ(query.State(), db::dsEdit);
        query.Cancel();
        // The id is set back to 2 for the steps below and for the next cursor type.
        Exec("UPDATE " + t + " SET id = 2 WHERE id = 20");

        // An insert through its list.
        query.Append();
        query.FieldByName("id")->SetAsInteger(4);
        query.FieldByName("grp")->SetAsInteger(4);
        query.FieldByName("name")->SetAsString("four");
        query.Post();
        EXPECT_EQ(query.RecordCount(), 4);
        query.Last();
        EXPECT_EQ(query.FieldByName("name")->AsString(), "four");
        // The new row is the only one in grp 4, so the group delete removes just it.
        query.Delete();
        EXPECT_EQ(query.RecordCount(), 3);
        query.CheckConsistency();

        // A list cannot be emptied or filled while open; changed, it can.
        EXPECT_EQ(odbctest::SqlErrorOf([&] { query.DeleteSQL()->Clear(); }).Message(),
                  "You can't change Post metod while query is active");
        EXPECT_FALSE(query.DeleteSQL()->Text().empty());
        // Replacing a list's text with other text is allowed while the query is open.
        EXPECT_NO_THROW(query.DeleteSQL()->SetText("DELETE FROM " + t + " WHERE id = :OLD_id"));
        query.Close();
        // Row 1's name is set back to "one", so the table is as it was before the pass and the
        // next cursor type starts from the same rows.
        Exec("UPDATE " + t + " SET name = 'one' WHERE id = 1");
        EXPECT_EQ(names(), before);
    }
}

TEST_P(QueryTest, WithoutAStatementListThePostIsRefusedAndTheRecordKept)
{
    const std::string t = Table("gw_q_nolist");
    Exec("CREATE TABLE " + t + " (id INTEGER, name VARCHAR(20))");
    Exec("INSERT INTO " + t + " VALUES (1, 'one')");
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // A forward-only cursor: the driver posts nothing itself on it.
    query.SetCursorType(0);
    SetSql(query, "SELECT * FROM " + t);
    query.Open();
    // With no list and a forward-only cursor the set cannot be changed at all.
    EXPECT_FALSE(query.CanModify());
    query.Close();
    // Lists are set only while the set is closed; with ModifySQL filled the set becomes
    // modifiable.
    query.ModifySQL()->SetText("UPDATE " + t + " SET name = :name WHERE id = :OLD_id");
    query.Open();
    ASSERT_TRUE(query.CanModify());
    query.Edit();
    query.FieldByName("name")->SetAsString(kTenChars);
    query.Post();
    // The update goes through the list, and the field shows the posted text.
    EXPECT_EQ(query.FieldByName("name")->AsString(), kTenChars);
    // Only ModifySQL is filled, so delete and insert raise these messages instead of posting.
    EXPECT_EQ(odbctest::SqlErrorOf([&] { query.Delete(); }).Message(), "Internal delete is not supported by the driver");
    query.Append();
    query.FieldByName("id")->SetAsInteger(2);
    EXPECT_EQ(odbctest::SqlErrorOf([&] { query.Post(); }).Message(), "Internal insert is not supported by the driver");
    // The refused insert leaves the record in dsInsert until Cancel, and the table keeps its
    // single row.
    EXPECT_EQ(query.State(), db::dsInsert);
    query.Cancel();
    EXPECT_EQ(query.RecordCount(), 1);
}

// ---- Posting through the driver ----------------------------------------------------------

// The value a field holds equals `expected` in the field's own kind.
void ExpectFieldEquals(db::TField* field, const TVariant& expected, bool sqliteDoubles)
{
    SCOPED_TRACE(field->FieldName());
    // A null expectation needs only a null field; otherwise the field must be non-null before its
    // value is compared.
    if (expected.IsNull()) {
        EXPECT_TRUE(field->IsNull());
        return;
    }
    ASSERT_FALSE(field->IsNull());
    switch (field->DataType()) {
    // Decimals are compared as decimal text, so every digit counts.
    case db::ftBCD: EXPECT_EQ(field->Value().AsDecimalText(), expected.AsDecimalText()); break;
    case db::ftFloat:
        // The SQLite driver reads a double through its 15-digit text; the stored value itself
        // is compared exactly in SQL by the tests that write one.
        if (sqliteDoubles)
            EXPECT_NEAR(field->AsFloat(), expected.AsFloat(), std::abs(expected.AsFloat()) * 1e-14);
        else
            EXPECT_EQ(field->AsFloat(), expected.AsFloat());
        break;
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime: EXPECT_EQ(field->AsDateTime(), expected.AsDateTime()); break;
    case db::ftBlob: EXPECT_EQ(field->Value().Text(), expected.Text()); break;
    case db::ftBoolean: EXPECT_EQ(field->AsBoolean(), expected.AsBoolean()); break;
    case db::ftSmallint:
    case db::ftInteger:
    // Every integer kind is compared through its 64-bit value.
    case db::ftLargeint: EXPECT_EQ(field->AsLargeInt(), expected.AsInt64()); break;
    // Strings and memos are compared as text.
    default: EXPECT_EQ(field->AsString(), expected.AsString()); break;
    }
}

// Inserts, modifies and deletes through the driver's positioned operations (no statement
// list): every kind of value, read back with a fresh statement, and where the cursor stands
// after each post.
TEST_P(QueryTest, PostsThroughTheDriverAndEveryValueReadsBackEqual)
{
    const std::string t = Table("gw_q_driver");
    const bool pg = Pg();
    // On SQLite, num is DOUBLE and r is REAL, so both are read as doubles; PostgreSQL gets exact
    // NUMERIC and DOUBLE PRECISION.
    Exec("CREATE TABLE " + t + " (id INTEGER PRIMARY KEY, s16 SMALLINT, big BIGINT, num " +
         (pg ? "NUMERIC(38,10)" : "DOUBLE") + ", r " + (pg ? "DOUBLE PRECISION" : "REAL") +
         ", d DATE, tm TIME, ts TIMESTAMP, v VARCHAR(10), txt TEXT, bin " + (pg ? "BYTEA" : "BLOB") + ", b BOOLEAN)");
    // Index 3 is r, the double that expectStored checks bit for bit.
    const std::vector<std::string> columns{"s16", "big", "num", "r", "d", "tm", "ts", "v", "txt", "bin", "b"};
    const auto date = [](int y, int m, int d) { return TVariant::FromDateTime(rtl::EncodeDate(y, m, d)); };
    // The SQLite driver describes NUMERIC columns as doubles; PostgreSQL keeps them exact.
    const std::vector<std::vector<TVariant>> rows{
        {TVariant(32767), TVariant(static_cast<long long>(INT64_MAX)),
         pg ? TVariant::FromDecimal("1234567890123456789012345678.1234567890") : TVariant(1.25e300),
         TVariant(0.30000000000000004), date(2024, 2, 29), TVariant::FromDateTime(rtl::EncodeTime(13, 45, 30, 0)),
         TVariant::FromDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 123)), TVariant(kTenChars),
         TVariant(LongText()), TVariant::FromBytes(std::string("\0\xFF\x10", 3)), TVariant(true)},
        {TVariant(-32768), TVariant(static_cast<long long>(INT64_MIN)),
         pg ? TVariant::FromDecimal("-0.0000000001") : TVariant(-2.5), TVariant(-4503599627370497.0),
         date(1900, 1, 1), TVariant::FromDateTime(rtl::EncodeTime(0, 0, 0, 0)),
         TVariant::FromDateTime(rtl::EncodeDateTime(1899, 12, 30, 0, 0, 0, 5)), TVariant(std::string()),
         TVariant(std::string()), TVariant::FromBytes(std::string("\0", 1)), TVariant(false)},
        std::vector<TVariant>(columns.size())};

    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    SetSql(query, "SELECT id, s16, big, num, r, d, tm, ts, v, txt, bin, b FROM " + t + " ORDER BY id");
    query.Open();
    // With no statement lists, the driver's positioned insert, update and delete must all be
    // offered.
    ASSERT_TRUE(query.CanInsert() && query.CanUpdate() && query.CanDelete()) << "cursor type " << query.CursorType();
    ASSERT_TRUE(query.CanModify());

    // Values are set in column order; id is not in columns and is set separately.
    const auto set = [&](const std::vector<TVariant>& values) {
        for (std::size_t c = 0; c < columns.size(); ++c) query.FieldByName(columns[c])->SetValue(values[c]);
    };
    const auto expectRow = [&](db::TDataSet& set, const std::vector<TVariant>& values) {
        for (std::size_t c = 0; c < columns.size(); ++c) ExpectFieldEquals(set.FieldByName(columns[c]), values[c], !pg);
    };
    // The row as a fresh statement reads it.
    const auto expectStored = [&](int id, const std::vector<TVariant>& values) {
        TdbCustomQuery check(nullptr);
        check.SetDatabase(&database_);
        check.SetCursorType(0);
        SetSql(check, "SELECT * FROM " + t + " WHERE id = " + std::to_string(id));
        check.Open();
        ASSERT_FALSE(check.Eof()) << "row " << id << " is missing";
        expectRow(check, values);
        // The double as stored, to the last bit.
        if (values[3].IsNull()) return;
        char literal[40];
        // %.17g prints enough digits to give back the same double, e.g. 0.30000000000000004, so
        // the WHERE matches only the exact stored value.
        std::snprintf(literal, sizeof literal, "%.17g", values[3].AsFloat());
        TdbCustomQuery exact(nullptr);
        exact.SetDatabase(&database_);
        SetSql(exact, "SELECT id FROM " + t + " WHERE id = " + std::to_string(id) + " AND r = " + literal);
        exact.Open();
        EXPECT_FALSE(exact.Eof()) << "r is not " << literal;
    };

    // Rows get ids 1, 2 and 3 in turn; each post must leave the set browsing on the new, last
    // record.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("insert " + std::to_string(k));
        query.Append();
        query.FieldByName("id")->SetAsInteger(static_cast<int>(k) + 1);
        set(rows[k]);
        query.Post();
        // Appended: the set shows the row as stored, on the last record.
        EXPECT_EQ(query.State(), db::dsBrowse);
        EXPECT_EQ(query.RecordCount(), static_cast<int>(k) + 1);
        EXPECT_EQ(query.RecNo(), static_cast<int>(k) + 1);
        EXPECT_EQ(query.FieldByName("id")->AsInteger(), static_cast<int>(k) + 1);
        expectRow(query, rows[k]);
        expectStored(static_cast<int>(k) + 1, rows[k]);
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE("modify " + std::to_string(k));
        // Each row takes the next row's values, wrapping round: id 1 gets row 2's, id 2 the null
        // row's, id 3 row 1's.
        const std::vector<TVariant>& next = rows[(k + 1) % rows.size()];
        query.First();
        // MoveBy from the first record reaches record k + 1, the row with id k + 1.
        query.MoveBy(static_cast<int>(k));
        query.Edit();
        set(next);
        query.Post();
        // The cursor stays on the record, which shows the row as stored.
        EXPECT_EQ(query.State(), db::dsBrowse);
        EXPECT_EQ(query.RecNo(), static_cast<int>(k) + 1);
        EXPECT_EQ(query.FieldByName("id")->AsInteger(), static_cast<int>(k) + 1);
        expectRow(query, next);
        expectStored(static_cast<int>(k) + 1, next);
    }
    // Deleted: the record that followed takes its number.
    query.First();
    // The second record is deleted; the record with id 3 takes number 2 and the cursor stays on
    // it.
    query.Next();
    query.Delete();
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.RecNo(), 2);
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 3);
    query.Last();
    // Deleting the last record leaves the single record with id 1 current.
    query.Delete();
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 1);
    query.CheckConsistency();
    // A fresh query checks that the table holds only id 1.
    TdbCustomQuery count(nullptr);
    count.SetDatabase(&database_);
    SetSql(count, "SELECT id FROM " + t);
    count.Open();
    EXPECT_EQ(count.RecordCount(), 1);
    EXPECT_EQ(count.Fields()[0]->AsInteger(), 1);
}

// A post the driver refuses raises its message; the record stays in its edit and the row as
// it was.
TEST_P(QueryTest, APostTheDriverRefusesKeepsTheRecordAndTheRow)
{
    // The CHECK makes "bad" an invalid name on both backends.
    const std::string t = IdsAndNamesTable("gw_q_refused", " CHECK (name <> 'bad')");
    TdbCustomQuery query(nullptr);
    OpenIdsAndNames(query, t);
    ASSERT_TRUE(query.CanInsert() && query.CanUpdate());
    const auto stored = [&] { return IdsAndNames(t); };
    const std::string before = stored();
    // A duplicate key is reported in each backend's own wording.
    const std::string duplicate = Pg() ? "duplicate key" : "UNIQUE constraint failed";

    struct Case {
        std::string name;
        std::function<void()> change;
        db::TDataSetState state;
        std::string message;
    };
    // Each change is posted and refused; the record must stay in the listed state and the table
    // unchanged.
    const std::vector<Case> cases{
        {"insert of a key that exists", [&] {
             query.Append();
             query.FieldByName("id")->SetAsInteger(2);
             query.FieldByName("name")->SetAsString("again");
         }, db::dsInsert, duplicate},
        {"update to a key that exists", [&] {
             query.First();
             query.Edit();
             query.FieldByName("id")->SetAsInteger(2);
         }, db::dsEdit, duplicate},
        {"update that breaks a check", [&] {
             query.Last();
             query.Edit();
             query.FieldByName("name")->SetAsString("bad");
         }, db::dsEdit, Pg() ? "violates check constraint" : "CHECK constraint failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // The refused post raises the driver's message, which must contain the text listed for the
        // case.
        const ESQLerror e = odbctest::SqlErrorOf([&] { query.Post(); });
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        EXPECT_EQ(query.State(), c.state);
        // Cancel drops the change, so the next case starts from a browsing set.
        query.Cancel();
        EXPECT_EQ(stored(), before);
    }
    // A result with an expression column: the SQLite driver cannot write it and refuses the
    // same way; the PostgreSQL driver writes the table's columns and leaves the expression.
    {
        TdbCustomQuery computed(nullptr);
        computed.SetDatabase(&database_);
        // twice is an expression column, not a column of the table.
        SetSql(computed, "SELECT id, name, id * 2 AS twice FROM " + t + " ORDER BY id");
        computed.Open();
        computed.Edit();
        computed.FieldByName("name")->SetAsString("changed");
        if (Pg()) {
            // On PostgreSQL the post writes name and keeps twice as computed, 2 for id 1; the name
            // is then set back.
            computed.Post();
            EXPECT_EQ(computed.FieldByName("twice")->AsInteger(), 2);
            EXPECT_EQ(stored(), "1=changed,2=two,");
            Exec("UPDATE " + t + " SET name = 'one' WHERE id = 1");
        } else {
            const ESQLerror e = odbctest::SqlErrorOf([&] { computed.Post(); });
            // On SQLite the post is refused with "incompatible rowset" and the record stays in
            // dsEdit.
            EXPECT_NE(e.Message().find("incompatible rowset"), std::string::npos) << e.Message();
            EXPECT_EQ(computed.State(), db::dsEdit);
            computed.Cancel();
        }
        EXPECT_EQ(stored(), before);
    }
    // The connection is as it was: the next post is kept. (Read again first: PostgreSQL's
    // keyset cursor refuses to write a row changed since it was read, 01001.)
    query.Close();
    // Reopening reads the rows again, so the keyset cursor writes a row it has just read.
    query.Open();
    query.First();
    query.Edit();
    query.FieldByName("name")->SetAsString(kTenChars);
    query.Post();
    // The post succeeds after the refused ones, so the connection still works.
    EXPECT_EQ(stored(), "1=" + kTenChars + ",2=two,");
}

// A row removed by someone else after it was read: an update or delete through the driver
// writes nothing, and the post says so instead of passing for done.
TEST_P(QueryTest, ARowGoneSinceItWasReadIsNotPostedAsWritten)
{
    const std::string t = IdsAndNamesTable("gw_q_gone");
    TdbCustomQuery query(nullptr);
    OpenIdsAndNames(query, t);
    ASSERT_TRUE(query.CanUpdate() && query.CanDelete());
    query.First();
    // Row 1 is deleted by another statement after the set has read it.
    Exec("DELETE FROM " + t + " WHERE id = 1");
    const auto stored = [&] { return IdsAndNames(t); };

    query.Edit();
    query.FieldByName("name")->SetAsString("changed");
    // The update through the driver writes nothing; the post raises instead of passing, on SQLite
    // with "No rows affected".
    ESQLerror e = odbctest::SqlErrorOf([&] { query.Post(); });
    EXPECT_FALSE(e.Message().empty());
    if (!Pg()) {
        EXPECT_EQ(e.Message(), "No rows affected");
    }
    // The record stays in dsEdit, and the table keeps only row 2.
    EXPECT_EQ(query.State(), db::dsEdit);
    query.Cancel();
    EXPECT_EQ(stored(), "2=two,");

    // The delete is only tried when the set still shows id 1 as current.
    if (query.FieldByName("id")->AsInteger() == 1) {  // a driver may already show the row as gone
        e = odbctest::SqlErrorOf([&] { query.Delete(); });
        EXPECT_FALSE(e.Message().empty());
        if (!Pg()) {
            EXPECT_EQ(e.Message(), "No rows affected");
        }
        EXPECT_EQ(stored(), "2=two,");
    }
}

// ---- Parameters ---------------------------------------------------------------------------

TEST_P(QueryTest, ParametersOfEveryTypeAreWrittenAndReadBackEqual)
{
    const std::string t = Table("gw_q_params");
    const bool pg = Pg();
    // On SQLite dec is a TEXT column, so the decimal keeps every digit as text.
    Exec("CREATE TABLE " + t + " (k INTEGER, s TEXT, i16 SMALLINT, i32 INTEGER, i64 BIGINT, f DOUBLE PRECISION, " +
         "dec " + (pg ? "NUMERIC(38,8)" : "TEXT") + ", d DATE, t TIME, ts TIMESTAMP, b BOOLEAN, bin " + (pg ? "BYTEA" : "BLOB") + ")");
    // 1 << 20 gives a string of 1048576 characters, written through a memo parameter.
    const std::string mega(1 << 20, 'm');
    rtl::TStringList lines;
    lines.Add("line one  ");
    lines.Add("line two");
    // A 2 × 2 bitmap with one pixel set; bitmapFile takes it through Assign, and its value is what
    // the bin column must read back.
    ui::TBitmap bitmap(2, 2);
    bitmap.SetPixel(1, 0, 0x123456);
    TdbParam bitmapFile(nullptr);
    bitmapFile.Assign(bitmap);
    struct Case {
        std::string column;
        std::function<void(TdbParam&)> set;
        TVariant expected;
    };
    // A case that sets only a data type binds a null of that type, so its column must read null.
    const std::vector<Case> cases{
        {"s", [](TdbParam& p) { p.SetDataType(db::ftString); }, TVariant()},
        {"s", [](TdbParam& p) { p.SetAsString("x"); }, TVariant("x")},
        {"s", [&](TdbParam& p) { p.SetAsMemo(mega); }, TVariant(mega)},
        {"s", [](TdbParam& p) { p.SetAsString(kTenChars); }, TVariant(kTenChars)},
        {"i16", [](TdbParam& p) { p.SetAsSmallInt(-32768); }, TVariant(-32768)},
        {"i16", [](TdbParam& p) { p.SetAsSmallInt(32767); }, TVariant(32767)},
        {"i32", [](TdbParam& p) { p.SetAsInteger(INT32_MIN); }, TVariant(INT32_MIN)},
        {"i32", [](TdbParam& p) { p.SetAsInteger(INT32_MAX); }, TVariant(INT32_MAX)},
        {"i64", [](TdbParam& p) { p.SetAsLargeInt(INT64_MIN); }, TVariant(static_cast<long long>(INT64_MIN))},
        {"i64", [](TdbParam& p) { p.SetAsLargeInt(INT64_MAX); }, TVariant(static_cast<long long>(INT64_MAX))},
        {"f", [](TdbParam& p) { p.SetAsFloat(-1234.5625); }, TVariant(-1234.5625)},
        {"f", [](TdbParam& p) { p.SetAsFloat(1.5e300); }, TVariant(1.5e300)},
        {"dec", [](TdbParam& p) { p.SetAsBCD("1234567890123456789012.12345678"); },
         TVariant::FromDecimal("1234567890123456789012.12345678")},
        {"d", [](TdbParam& p) { p.SetAsDate(rtl::EncodeDate(2000, 2, 29)); }, TVariant::FromDateTime(rtl::EncodeDate(2000, 2, 29))},
        {"t", [](TdbParam& p) { p.SetAsTime(rtl::EncodeTime(23, 59, 58, 0)); }, TVariant::FromDateTime(rtl::EncodeTime(23, 59, 58, 0))},
        {"ts", [](TdbParam& p) { p.SetAsDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 5)); },
         TVariant::FromDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 5))},
        {"ts", [](TdbParam& p) { p.SetAsDateTime(rtl::EncodeDateTime(1999, 12, 31, 23, 59, 59, 0)); },
         TVariant::FromDateTime(rtl::EncodeDateTime(1999, 12, 31, 23, 59, 59, 0))},
        {"b", [](TdbParam& p) { p.SetAsBoolean(true); }, TVariant(true)},
        {"b", [](TdbParam& p) { p.SetAsBoolean(false); }, TVariant(false)},
        {"bin", [](TdbParam& p) { p.SetAsBlob(std::string("\0\1\xFF", 3)); }, TVariant::FromBytes(std::string("\0\1\xFF", 3))},
        {"i64", [](TdbParam& p) { p.SetDataType(db::ftLargeint); }, TVariant()},
        {"d", [](TdbParam& p) { p.SetDataType(db::ftDate); }, TVariant()},
        {"s", [&](TdbParam& p) { p.Assign(lines); }, TVariant(lines.Text())},
        {"bin", [&](TdbParam& p) { p.Assign(bitmap); }, bitmapFile.Value()},
    };
    int k = 0;
    // Each case inserts into its own row k, counted from 1, with only its own column set.
    for (const Case& c : cases) {
        ++k;
        SCOPED_TRACE(c.column + " case " + std::to_string(k));
        TdbCustomQuery insert(nullptr);
        insert.SetDatabase(&database_);
        SetSql(insert, "INSERT INTO " + t + " (k, " + c.column + ") VALUES (:k, :v)");
        insert.ParamByName("k").SetAsInteger(k);
        c.set(insert.ParamByName("v"));
        insert.ExecSQL();
        // The insert must report exactly one affected row.
        EXPECT_EQ(insert.RowsAffected(), 1);

        TdbCustomQuery select(nullptr);
        select.SetDatabase(&database_);
        SetSql(select, "SELECT " + c.column + " FROM " + t + " WHERE k = :k");
        select.ParamByName("k").SetAsInteger(k);
        select.Open();
        ASSERT_FALSE(select.Eof());
        const TVariant value = select.Fields()[0]->Value();
        // Nulls must read null; decimals on SQLite come back as the text the column keeps; bytes
        // compare as raw text; every other value must compare equal with CompareVariants.
        if (c.expected.IsNull())
            EXPECT_TRUE(value.IsNull());
        else if (c.expected.Type() == db::TVarType::Decimal && !pg)
            EXPECT_EQ(value.AsString(), c.expected.AsDecimalText());
        else if (c.expected.Type() == db::TVarType::Decimal)
            EXPECT_EQ(value.AsDecimalText(), c.expected.AsDecimalText());
        else if (c.expected.Type() == db::TVarType::Bytes)
            EXPECT_EQ(value.Text(), c.expected.Text());
        else
            EXPECT_EQ(db::CompareVariants(value, c.expected), 0) << value.AsString() << " / " << c.expected.AsString();
    }
}

TEST_P(QueryTest, FieldsAndParametersAssignEachOtherAndACursorIsNotBound)
{
    const std::string t = IdsAndNamesTable("gw_q_assign");
    TdbCustomQuery query(nullptr);
    // The list is set before OpenIdsAndNames, as lists cannot change while the set is open.
    query.ModifySQL()->SetText("UPDATE " + t + " SET name = :name WHERE id = :OLD_id");
    OpenIdsAndNames(query, t);
    db::TField* name = query.FieldByName("name");

    TdbParam param(nullptr);
    // Assigning from a field copies its name, type and value into the parameter.
    param.Assign(*name);
    EXPECT_EQ(param.Name(), "name");
    EXPECT_EQ(param.DataType(), db::ftString);
    EXPECT_EQ(param.AsString(), "one");

    // A field given a parameter takes its value, or null.
    query.Edit();
    param.SetAsString("uno");
    name->Assign(param);
    EXPECT_EQ(name->AsString(), "uno");
    // A cleared parameter makes the field null when assigned.
    param.Clear();
    name->Assign(param);
    EXPECT_TRUE(name->IsNull());
    param.SetAsString("eins");
    name->Assign(param);
    query.Post();
    // The last assignment, "eins", is what the post writes through the list.
    EXPECT_EQ(IdsAndNames(t), "1=eins,2=two,");

    // A cursor parameter has nothing to bind.
    TdbCustomQuery select(nullptr);
    select.SetDatabase(&database_);
    SetSql(select, "SELECT id FROM " + t + " WHERE id = :cur");
    // A parameter of cursor type has no value to bind, so the open fails with this message and the
    // set stays closed.
    select.ParamByName("cur").SetDataType(db::ftCursor);
    EXPECT_EQ(odbctest::SqlErrorOf([&] { select.Open(); }).Message(), "Field 'cur' is of an unsupported type");
    EXPECT_FALSE(select.Active());
}

TEST_P(QueryTest, ThirtyDigitDecimalsTravelExactly)
{
    const std::string t = Table("gw_q_dec");
    // SQLite would make a NUMERIC value a double; its text column keeps every digit.
    Exec("CREATE TABLE " + t + " (dec " + std::string(Pg() ? "NUMERIC(30,0)" : "TEXT") + ")");
    TdbCustomQuery insert(nullptr);
    insert.SetDatabase(&database_);
    SetSql(insert, "INSERT INTO " + t + " VALUES (:v)");
    insert.ParamByName("v").SetAsBCD("-123456789012345678901234567890");
    insert.ExecSQL();
    TdbCustomQuery select(nullptr);
    select.SetDatabase(&database_);
    SetSql(select, "SELECT dec FROM " + t);
    select.Open();
    // The value reads back with all 30 digits and its sign.
    EXPECT_EQ(select.Fields()[0]->Value().AsString(), "-123456789012345678901234567890");
}

TEST_P(QueryTest, DoubleColonsReachTheDriverAsOne)
{
    TdbCustomQuery query(nullptr);
    query.SetDatabase(&database_);
    // The query takes a pair of colons as one literal colon for the driver, so '12'::::int reaches
    // PostgreSQL as a single cast; ':x' inside quotes is no parameter.
    SetSql(query, Pg() ? "SELECT '12'::::int + :n AS v, ':x' AS q" : "SELECT CAST('12' AS int) + :n AS v, ':x' AS q");
    // :n is the only parameter.
    ASSERT_EQ(query.Params().Count(), 1);
    query.ParamByName("n").SetAsInteger(30);
    query.Open();
    // 12 + 30 = 42.
    EXPECT_EQ(query.FieldByName("v")->AsInteger(), 42);
    EXPECT_EQ(query.FieldByName("q")->AsString(), ":x");
}

// The statement's own check names the results that carry no records; what it does not know
// is "unknown SQL result", without the code (the code stays in ReturnCode).
TEST(TdbCustomQuery, CheckStmtResultNamesWhatItRaisesFor)
{
    struct Case {
        TSqlReturn code;
        std::string message;
    };
    // SQL_INVALID_HANDLE's message starts with ": "; codes the check does not know, such as 7 and
    // -3, give only "unknown SQL result".
    const std::vector<Case> cases{
        {SQL_INVALID_HANDLE, ": SQL_INVALID_HANDLE"}, {SQL_STILL_EXECUTING, "SQL_STILL_EXECUTING"},
        {SQL_NEED_DATA, "SQL_NEED_DATA"},             {SQL_NO_DATA, "SQL_NO_DATA"},
        {7, "unknown SQL result"},                    {-3, "unknown SQL result"},
    };
    // The query has no database or statement; CheckStmtResult works from the code alone.
    TdbCustomQuery query(nullptr);
    EXPECT_NO_THROW(query.CheckStmtResult(SQL_SUCCESS));
    for (const Case& c : cases) {
        const ESQLerror e = odbctest::SqlErrorOf([&] { query.CheckStmtResult(c.code); });
        EXPECT_EQ(e.Message(), c.message) << c.code;
        // The exception keeps the raw code in ReturnCode and reads no diagnostic records, so
        // Errors is null.
        EXPECT_EQ(e.ReturnCode(), c.code);
        EXPECT_EQ(e.Errors(), nullptr) << c.code;
    }
}

}  // namespace

// The embedded database read through SQLite's own library against the same file read through
// the SQLite3 ODBC driver ("DirectRead=0"): field by field the same names, types, sizes, values
// and texts, the same errors, row counts, schema rowsets and connection answers, the same wait
// on a locked file and the same giving up of a statement that never ends. Where the driver
// reads past the end of a text (a timestamp short of its seconds or of its day), the library's
// reading gives the sound value instead, checked on its own.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <random>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Scope.h"

using namespace db;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kLibrary = "";
constexpr const char* kDriver = ";DirectRead=0";

// What a data set showed: an error, or its field definitions and every field of every row.
struct TShown {
    std::string error;
    std::vector<std::string> defs;  // name, type, size, precision, required
    std::vector<TVariant> values;
    std::vector<std::string> texts;  // AsString, then DisplayText
};

TShown Show(TDataSet& ds, const std::function<void()>& open)
{
    TShown shown;
    try {
        open();
        for (int i = 0; i < ds.FieldDefs().Count(); ++i) {
            const TFieldDef& d = ds.FieldDefs().Items(i);
            std::ostringstream def;
            def << d.Name() << " " << FieldTypeDisplayName(d.DataType()) << "(" << d.Size() << "," << d.Precision()
                << ")" << (d.Required() ? " required" : "");
            shown.defs.push_back(def.str());
        }
        for (ds.First(); !ds.Eof(); ds.Next())
            for (TField* f : ds.Fields()) {
                shown.values.push_back(f->Value());
                shown.texts.push_back(f->AsString() + "|" + f->DisplayText());
            }
    } catch (const EDatabaseError& e) {
        shown.error = e.Message();
        if (const auto* ado = dynamic_cast<const EADOError*>(&e))
            for (const TOdbcDiagRecord& r : ado->Records())
                shown.error += " [" + r.sqlState + " " + std::to_string(r.nativeError) + " " + r.message + "]";
    }
    return shown;
}

void ExpectSame(const TShown& library, const TShown& driver, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(library.error, driver.error);
    EXPECT_EQ(library.defs, driver.defs);
    ASSERT_EQ(library.values.size(), driver.values.size());
    for (std::size_t i = 0; i < library.values.size(); ++i) {
        const TVariant& a = library.values[i];
        const TVariant& b = driver.values[i];
        const bool bothNaN = a.Type() == TVarType::Float && b.Type() == TVarType::Float && std::isnan(a.AsFloat()) &&
                             std::isnan(b.AsFloat());
        EXPECT_TRUE(a == b || bothNaN)
            << "value " << i << ": " << library.values[i].TypeName() << " " << library.values[i].AsString() << " against "
            << driver.values[i].TypeName() << " " << driver.values[i].AsString();
        EXPECT_EQ(library.texts[i], driver.texts[i]) << "value " << i;
    }
}

// One SQLite file, open through its library and through its driver.
class BothReadings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.path().toStdString() + "/both.db";
        rtl::WriteStringToFile(file_, "");
        library_ = Connect(kLibrary);
        driver_ = Connect(kDriver);
    }
    std::unique_ptr<TADOConnection> Connect(const std::string& keys, const std::string& file = {})
    {
        auto c = std::make_unique<TADOConnection>(nullptr);
        c->SetLoginPrompt(false);
        c->SetConnectionString(MakeOdbcInitString("DRIVER=SQLite3;Database=" + (file.empty() ? file_ : file) + keys));
        c->Open();
        return c;
    }
    static TShown Query(TADOConnection& c, const std::string& sql)
    {
        TADOQuery q(nullptr);
        q.SetConnection(&c);
        q.SQL()->SetText(sql);
        return Show(q, [&] { q.Open(); });
    }
    void ExpectSameQuery(const std::string& sql) { ExpectSame(Query(*library_, sql), Query(*driver_, sql), sql); }
    static std::string ExecuteShown(TADOConnection& c, const std::string& sql)
    {
        try {
            return "rows " + std::to_string(c.Execute(sql));
        } catch (const EDatabaseError& e) {
            std::string shown = "error " + e.Message();
            if (const auto* ado = dynamic_cast<const EADOError*>(&e))
                for (const TOdbcDiagRecord& r : ado->Records())
                    shown += " [" + r.sqlState + " " + std::to_string(r.nativeError) + "]";
            return shown;
        }
    }
    void Exec(const std::string& sql) { library_->Execute(sql); }

    QTemporaryDir dir_;
    std::string file_;
    std::unique_ptr<TADOConnection> library_;
    std::unique_ptr<TADOConnection> driver_;
};

// The path the last result was read on.
bool ReadDirectly(TADOConnection& c)
{
    TADOQuery q(nullptr);
    q.SetConnection(&c);
    q.SQL()->SetText("SELECT 'text' AS t");
    q.Open();
    return LastFetchPath() == TFetchPath::Direct;
}

}  // namespace

// Declared types as the driver maps them: its leading word, sizes in parentheses read as a C
// int, long texts and binaries past 255, no type at all; and expression columns, whose names
// the driver takes after their last dot.
TEST_F(BothReadings, DeclaredTypesAndNamesDescribeAsTheDriverDescribesThem)
{
    const std::vector<std::string> declared{
        "INTEGER", "integer", "Int", "INT(11)", "INTEGER(5)", "BIGINT", "bigint(20)", "INT8", "INT64", "TINYINT",
        "SMALLINT", "MEDIUMINT", "INTEGER UNSIGNED", "UNSIGNED INTEGER", "INT UNSIGNED", "BIGINT UNSIGNED",
        "TINYINT UNSIGNED", "SMALLINT UNSIGNED", "UNSIGNED BIG INT", "COUNTER", "BIT", "BOOL", "BOOLEAN", "LOGICAL",
        "CHAR", "CHAR(1)", "CHARACTER(20)", "VARCHAR(255)", "VARCHAR(256)", "VARCHAR(1000)", "VARCHAR(0)",
        "VARCHAR(-3)", "VARCHAR( 12 )", "VARCHAR (12)", "VARCHAR(12,5)", "VARCHAR(12 , 3)", "VARCHAR(+7)",
        "VARCHAR(99999999999)", "VARCHAR(2147483648)", "VARCHAR(1e3)", "VARCHAR(1.5)", "NCHAR(55)", "NVARCHAR(100)",
        "NVARCHAR(300)", "CHAR(300)", "STRING", "TEXT", "TEXT(10)", "NTEXT", "CLOB", "MEMO", "LONGVARCHAR",
        "LONGVARCHAR(100)", "LONG VARCHAR", "LONGTEXT", "WVARCHAR(3)", "BLOB", "BLOB(100)", "BLOB (100)",
        "BINARY(16)", "VARBINARY", "VARBINARY(256)", "VARBINARY(10)", "LONGVARBINARY", "LONGVARBINARY(10)", "IMAGE",
        "REAL", "FLOAT", "FLOAT(24)", "DOUBLE", "DOUBLE PRECISION", "DOUBLE UNSIGNED", "NUMERIC", "NUMERIC(10,2)",
        "NUMERIC(38,10)", "DECIMAL", "DECIMAL(10,2)", "MONEY", "DATE", "date", "DATE(5)", "TIME", "TIME(3)",
        "TIMESTAMP", "TIMESTAMP(6)", "TIMESTAMP(6,2)", "DATETIME", "SMALLDATETIME", "TIMESTAMP WITH TIME ZONE",
        "TIME WITH TIME ZONE", "DATE TIME", "INTERVAL", "INTER", "INTE", "INTX", "INTCHAR", "CHARINT", "DATETEXT",
        "TEXTDATE", "TIMEX", "BITS", "BOOLX", "REALLY", "YEAR", "GUID", "UUID", "JSON", "FOO", "FOO(7,3)",
        "\"my type\"", "INT \"x\"", "SERIAL", "BIG INT", ""};
    std::string create = "CREATE TABLE declared (";
    for (std::size_t i = 0; i < declared.size(); ++i) create += (i ? ", c" : "c") + std::to_string(i) + " " + declared[i];
    Exec(create + ")");
    Exec("INSERT INTO declared (c0) VALUES (1)");
    ExpectSameQuery("SELECT * FROM declared");
    ExpectSameQuery("SELECT c0 AS \"a.b\", c1 AS \"c.\", 1.5, 2.0, 'x', NULL, x'00', count(*) AS n, c0 + 1, "
                    "c24 || 'x', declared.c2, d.c3 FROM declared, declared d");
    // Described without running (a table's field definitions).
    const auto described = [](TADOConnection& c) {
        TADOTable table(nullptr);
        table.SetConnection(&c);
        table.SetTableName("declared");
        table.FieldDefs().Update();
        std::vector<std::string> defs;
        for (int i = 0; i < table.FieldDefs().Count(); ++i)
            defs.push_back(FieldTypeDisplayName(table.FieldDefs().Items(i).DataType()) + " " +
                           std::to_string(table.FieldDefs().Items(i).Size()));
        return defs;
    };
    EXPECT_EQ(described(*library_), described(*driver_));
}

// Every kind of value SQLite holds, in a column of every storage the data layer has: integers,
// floats (SQLite writes them with 15 digits, which is what the driver reads), texts in the
// plain forms and in the odd ones the driver converts its own way, blobs, nulls, Unicode and a
// zero byte inside a text.
TEST_F(BothReadings, EveryKindOfValueInEveryKindOfColumnReadsTheSame)
{
    const std::vector<std::string> columns{"i INTEGER",      "b BIGINT",   "u BIGINT UNSIGNED", "f DOUBLE",
                                           "n NUMERIC(10,2)", "s SMALLINT", "flag BOOLEAN",      "d DATE",
                                           "tm TIME",        "ts TIMESTAMP", "v VARCHAR(10)",   "m TEXT",
                                           "bl BLOB",        "x"};
    const std::vector<std::string> values{
        "NULL", "0", "1", "-1", "2", "10", "42", "9223372036854775807", "-9223372036854775807 - 1", "0.5", "-0.0",
        "1.5", "0.1 + 0.2", "1e300", "-1e-300", "2.2250738585072014e-308", "123456789012345678.0", "1e15", "1e16",
        "9e999", "-9e999", "1234567.125", "100.0", "''", "' '", "'abc'", "'007'", "'010'", "'+1.5'", "' 12'", "'12 '",
        "'12abc'", "'1e5'", "'0x10'", "'-'", "'.5'", "'5.'", "'1,5'", "'inf'", "'-Infinity'", "'nan'", "'true'",
        "'false'", "'yes'", "'no'", "'Y'", "'N'", "'t'", "'f'", "'on'", "'9223372036854775808'",
        "'-9223372036854775809'", "'" + std::string(58, '0') + "12'", "'2024-03-01'", "'2024-3-1'", "'24-03-01'",
        "'2024/03/01'", "'2024.03.01'", "'03/01/2024'", "'3/1/24'", "'13/01/2024'", "'01/13/2024'", "'1/2/3'",
        "'2024-02-29'", "'2023-02-29'", "'0000-01-01'", "'0001-01-01'", "'9999-12-31'", "'20240301'", "'2024-13-01'",
        "'2024-00-10'", "'2024-03-01-05'", "'x2024-03-01'", "'10:11:12'", "'1:2:3'", "'10:11:12 PM'",
        "'12:00:00 AM'", "'25:00:00'", "'101112'", "'10.11.12'", "'-12:00:00'", "'10:11:12.5'",
        "'2024-03-01 10:11:12'", "'2024-03-01T10:11:12Z'", "'2024-03-01 10:11:12.5'", "'2024-03-01 10:11:12.05'",
        "'2024-03-01 10:11:12.1234567891'", "'2024-03-01 10:11:12.5+02:00'", "'2024-03-01 23:11:12.5-02:00'",
        "'2024-12-31 23:11:12.5-02:00'", "'2024-03-32 10:11:12.5+02:00'", "'2024-03-01 10:11:12 +0200'",
        "'2024-03-01 10:11:12 PM'", "'2024-03-01 10:11:12pm'", "'2024-03-01 12:11:12 AM'", "'20240301101112'",
        "'202403011011123'", "'20240301101112.5'", "'2024-03-01 10'", "'03/01/2024 10:11:12'",
        "'2024-03-01 10:11:12 5'", "'Zoë Ægir'", "'😀 東京'", "'a' || char(0) || 'b'", "x''", "x'00ff41'",
        "x'3132'", "CAST('12' AS BLOB)", "CAST(12 AS TEXT)", "CAST('1.5' AS REAL)", "'" + std::string(600, 'w') + "'"};
    std::string create = "CREATE TABLE kinds (k INTEGER PRIMARY KEY";
    for (const std::string& c : columns) create += ", " + c;
    Exec(create + ")");
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::string insert = "INSERT INTO kinds VALUES (" + std::to_string(k);
        for (std::size_t c = 0; c < columns.size(); ++c) insert += ", " + values[k];
        Exec(insert + ")");
    }
    for (std::size_t k = 0; k < values.size(); ++k)
        for (const std::string& column : columns) {
            const std::string name = column.substr(0, column.find(' '));
            ExpectSameQuery("SELECT " + name + " FROM kinds WHERE k = " + std::to_string(k) + " -- " + values[k]);
        }
}

// Floats: the driver reads SQLite's text of them, 15 digits, so a float of more digits comes
// back rounded and the largest not at all; the library's reading gives the very same doubles,
// for random ones of every magnitude and for the prices a shop keeps.
TEST_F(BothReadings, FloatsReadAsTheDriverReadsThemFromSQLitesText)
{
    Exec("CREATE TABLE floats (k INTEGER PRIMARY KEY, f DOUBLE, t TEXT)");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    const rtl::TScopeExit close([&] { sqlite3_close(db); });
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO floats VALUES (?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    std::mt19937_64 random(70);
    std::vector<double> values{0.0, -0.0, 1.7976931348623157e308, -1.7976931348623157e308, 4.9406564584124654e-324,
                               2.2250738585072014e-308, 0.1 + 0.2, 1.0 / 3.0, 1234567890123455.0, 1e15 + 0.5};
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t bits = random();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
        values.push_back(static_cast<double>(random() % 10000000) / 100.0);
    }
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    for (std::size_t k = 0; k < values.size(); ++k) {
        sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(k));
        sqlite3_bind_double(insert, 2, values[k]);
        sqlite3_bind_double(insert, 3, values[k]);  // a float in a text column is read as its text
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ExpectSameQuery("SELECT f, t FROM floats ORDER BY k");
}

// Dates, times and timestamps as texts of many forms (separators, US dates, invalid days and
// months, fractions of up to twelve digits, AM and PM, zones, digits alone), generated, in a
// date, a time and a timestamp column: read the same. (Left out: the shapes the driver reads
// past the end of, checked below, and a zone on a month out of range, a US date's included,
// which it looks up past the end of its table of month lengths.)
TEST_F(BothReadings, GeneratedDateAndTimeTextsReadTheSame)
{
    std::mt19937 random(71);
    const auto number = [&](int low, int high, int width) {
        std::string text = std::to_string(low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)));
        if (random() % 10 < 7) text.insert(0, width - std::min<int>(width, static_cast<int>(text.size())), '0');
        return text;
    };
    const auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(*(choices.begin() + random() % choices.size()));
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        const std::string tail = pick({"", "", "", "Z", " PM", " AM", "pm", " +02:00", "+0100", "-05:00", " UTC"});
        const bool zone = tail.find(':') != std::string::npos;
        const std::string y = number(1, 9999, 4);
        const std::string m = zone ? number(1, 12, 2) : number(0, 13, 2);
        const std::string d = number(0, 32, 2);
        const std::string sep = pick({"-", "-", "/"});
        const std::string date = !zone && random() % 4 == 0 ? m + "/" + d + "/" + y : y + sep + m + sep + d;
        std::string time = number(0, 25, 2) + ":" + number(0, 61, 2) + ":" + number(0, 61, 2);
        if (random() % 3 == 0) time += "." + std::to_string(random() % 1000000000) + std::string(random() % 4, '7');
        const int form = static_cast<int>(random() % 10);
        if (form < 4)
            texts.push_back(pick({"", " "}) + date + pick({" ", "T", "  "}) + time + tail);
        else if (form < 6)
            texts.push_back(date);
        else if (form < 8)
            texts.push_back(time + (zone ? "" : tail));
        else
            texts.push_back(y + m + d + number(0, 25, 2) + number(0, 61, 2) + number(0, 61, 2) + pick({"", "5", "123"}));
    }
    Exec("CREATE TABLE dates (k INTEGER PRIMARY KEY, d DATE, tm TIME, ts TIMESTAMP)");
    for (std::size_t k = 0; k < texts.size(); ++k)
        Exec("INSERT INTO dates VALUES (" + std::to_string(k) + ", '" + texts[k] + "', '" + texts[k] + "', '" + texts[k] + "')");
    for (std::size_t k = 0; k < texts.size(); ++k)
        for (const char* column : {"d", "tm", "ts"})
            ExpectSameQuery(std::string("SELECT ") + column + " FROM dates WHERE k = " + std::to_string(k) + " -- " + texts[k]);
}

// A timestamp short of its seconds or of its day: the driver reads on past the end of the
// text, into what a value before left in its buffer (or stops there, by chance). Read directly,
// the seconds are none, a time alone is today's and a date without its day shows its text.
TEST_F(BothReadings, ATimestampShortOfItsFieldsReadsAsWhatItHolds)
{
    Exec("CREATE TABLE shorts (k INTEGER, ts TIMESTAMP)");
    Exec("INSERT INTO shorts VALUES (1, '2024-03-01 10:11:12.1234567891'), (2, '2024-03-01 10:11'), "
         "(3, '2024-03-011:2:3'), (4, '2024-03'), (5, '10:11'), (6, '2024/03')");
    TADOQuery q(nullptr);
    q.SetConnection(library_.get());
    q.SQL()->SetText("SELECT ts FROM shorts ORDER BY k");
    q.Open();
    q.Next();
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields()[0]->AsDateTime()), "2024-03-01 10:11:00.000");
    q.Next();
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", q.Fields()[0]->AsDateTime()), "2024-03-11 02:03:00.000");
    q.Next();
    EXPECT_EQ(q.Fields()[0]->AsString(), "2024-03");
    q.Next();
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", q.Fields()[0]->AsDateTime()),
              rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()) + " 10:11:00");
    q.Next();
    EXPECT_EQ(q.Fields()[0]->AsString(), "2024/03");
}

// Failing statements fail with the driver's message, SQLSTATE and native code, whether run for
// their effect or opened as a query: the library's messages, long ones cut as the driver cuts
// them, and the driver's own (an empty statement, two statements, markers without values).
TEST_F(BothReadings, FailuresSayWhatTheDriverSays)
{
    Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    Exec("INSERT INTO t VALUES (1, 'one')");
    const std::vector<std::string> statements{
        "SELECT * FROM nope", "SELEKT 1", "SELECT * FROM t WHERE", "INSERT INTO t VALUES (1, 'again')",
        "INSERT INTO t (id) VALUES (2)", "SELECT abs(-9223372036854775807 - 1)", "SELECT 1; SELECT 2",
        "SELECT 1; -- and more", "SELECT 1;;  ", "", "   ", "-- a comment", "SELECT * FROM t WHERE id = ?",
        "SELECT :named", "SELECT 1 -- ?", "SELEKT ?", "SELECT ?1, ?1", "INSERT INTO t (id) VALUES (:x)",
        "INSERT INTO t (id) VALUES (?)", "{call nope(?)}", "{call nope}", "SELECT * FROM \"a\r\nb\rc\"",
        "SELECT * FROM \"" + std::string(700, 'b') + "\"", "SELECT * FROM \"" + std::string(485, 'b') + "\"",
        "SELECT * FROM \"" + std::string(486, 'b') + "\"", "CREATE TABLE t (x)", "END", "SELECT {fn nope()}",
        "SELECT {", "VALUES (1), (2)", "PRAGMA table_info(t)"};
    for (const std::string& sql : statements) {
        EXPECT_EQ(ExecuteShown(*library_, sql), ExecuteShown(*driver_, sql)) << sql;
        ExpectSameQuery(sql);
    }
}

// Statements run, or are not, and count their rows as the driver's: a query and a setting
// PRAGMA only as their rows are fetched (one without rows never), data definition counting no
// rows, a statement led by a comment counting what the last change counted. Each reading runs
// them on a file of its own; the files end the same.
TEST_F(BothReadings, StatementsRunAndCountAsTheDriverRunsThem)
{
    const std::string other = dir_.path().toStdString() + "/other.db";
    rtl::WriteStringToFile(other, "");
    const auto library = Connect(kLibrary, other);
    const std::vector<std::string> statements{
        "CREATE TABLE a (k INTEGER PRIMARY KEY, v)", "INSERT INTO a VALUES (1, 1), (2, 2)", "CREATE TABLE b (x)",
        "VALUES (1)", "INSERT INTO a VALUES (3, 3)", "VALUES (1)", "INSERT OR IGNORE INTO a VALUES (3, 3)",
        "UPDATE a SET v = 5", "UPDATE a SET v = 6 WHERE 0", "/* c */ CREATE TABLE c (x)", "-- c\nDROP TABLE c",
        "  DROP TABLE b", "REPLACE INTO a VALUES (1, 9)", "INSERT INTO a VALUES (10, 1), (11, 1) RETURNING k",
        "pragma user_version = 4", "/* x */ PRAGMA user_version = 7", "WITH c(x) AS (SELECT 1) INSERT INTO a SELECT 20, x FROM c",
        "INSERT INTO a (k, v) WITH c(x) AS (SELECT 1) SELECT 21, x FROM c", "SELECT * FROM a", "EXPLAIN SELECT 1",
        "BEGIN", "DELETE FROM a WHERE k > 10", "COMMIT", "SAVEPOINT s", "RELEASE s", "ANALYZE", "VACUUM",
        "CREATE TEMP TABLE tt (q)", "INSERT INTO tt VALUES (1)", "  select 2", "Values(3)", "DELETE FROM a"};
    for (const std::string& sql : statements)
        EXPECT_EQ(ExecuteShown(*library, sql), ExecuteShown(*driver_, sql)) << sql;
    for (const char* sql : {"SELECT * FROM a", "PRAGMA user_version", "SELECT name FROM sqlite_master ORDER BY name"})
        ExpectSame(Query(*library, sql), Query(*driver_, sql), sql);
}

// The schema rowsets the visual query reads, with restrictions of names that hold wildcards,
// quotes and letter case, and the driver's own rules: a row id key listed as an index, key
// columns numbered in table order, defaults without their quotes; and the connection's answers.
TEST_F(BothReadings, SchemaRowsetsAndAnswersAreTheDrivers)
{
    for (const char* sql :
         {"CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20) DEFAULT 'it''s', price NUMERIC(18,4), "
          "born DATE, at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, memo TEXT, x)",
          "CREATE INDEX t_name ON t (name DESC, price)", "CREATE UNIQUE INDEX t_born ON t (born)",
          "CREATE TABLE \"a_b\" (x INTEGER, y TEXT DEFAULT 'q', z NOT NULL DEFAULT 5, PRIMARY KEY (y, x))",
          "CREATE TABLE axb (k)", "CREATE TABLE \"Mixed Case\" (\"Col A\" INT, col_b REAL)",
          "CREATE TABLE \"O'Brien\" (q INT PRIMARY KEY, r)", "CREATE INDEX ob_expr ON \"O'Brien\" (lower(r), q)",
          "CREATE INDEX ob_partial ON \"O'Brien\" (r) WHERE r > 0",
          "CREATE TABLE w (a, b, PRIMARY KEY (a, b)) WITHOUT ROWID", "CREATE TABLE s (k INTEGER PRIMARY KEY AUTOINCREMENT)",
          "CREATE VIEW v AS SELECT id, name FROM t"})
        Exec(sql);
    const auto schema = [](TADOConnection& c, TSchemaInfo info, const std::vector<TVariant>& restrictions) {
        TADODataSet ds(nullptr);
        return Show(ds, [&] { c.OpenSchema(info, restrictions, &ds); });
    };
    const TVariant none;
    const std::vector<std::pair<TSchemaInfo, std::vector<TVariant>>> asked{
        {siTables, {}},
        {siTables, {none, none, none, TVariant("TABLE")}},
        {siTables, {none, none, none, TVariant("VIEW")}},
        {siTables, {none, none, none, TVariant("SYSTEM TABLE")}},
        {siTables, {none, none, TVariant("a_b")}},
        {siTables, {none, none, TVariant("O'Brien")}},
        {siTables, {none, none, TVariant("mixed case")}},
        {siTables, {TVariant("main")}},
        {siColumns, {}},
        {siColumns, {none, none, TVariant("t")}},
        {siColumns, {none, none, TVariant("a_b")}},
        {siColumns, {none, none, TVariant("Mixed Case"), TVariant("col_b")}},
        {siColumns, {none, none, TVariant("T"), TVariant("NAME")}},
        {siColumns, {none, none, TVariant("v")}},
        {siIndexes, {none, none, none, none, TVariant("t")}},
        {siIndexes, {none, none, none, none, TVariant("a_b")}},
        {siIndexes, {none, none, none, none, TVariant("O'Brien")}},
        {siIndexes, {none, none, none, none, TVariant("w")}},
        {siIndexes, {none, none, none, none, TVariant("s")}},
        {siIndexes, {none, none, TVariant("t_born"), none, TVariant("t")}},
        {siIndexes, {}},
        {siProviderTypes, {}},
        {siProviderTypes, {TVariant(adInteger)}},
        {siDBInfoLiterals, {}},
    };
    for (std::size_t i = 0; i < asked.size(); ++i)
        ExpectSame(schema(*library_, asked[i].first, asked[i].second), schema(*driver_, asked[i].first, asked[i].second),
                   "schema request " + std::to_string(i));
    const auto properties = [](TADOConnection& c) {
        std::vector<std::string> list;
        for (const TProviderProperty& p : c.Properties()) list.push_back(p.name + "=" + p.value.AsString());
        return list;
    };
    EXPECT_EQ(properties(*library_), properties(*driver_));
}

// ODBC escapes are rewritten as the driver rewrites them (names and values of the columns
// they make, errors of those it leaves), and a stored procedure's call fails the same.
TEST_F(BothReadings, EscapesAndCallsAreTheDrivers)
{
    for (const char* sql : {"SELECT {d '2024-01-01'}", "SELECT {ts '2024-01-01 10:00:00'} AS at", "SELECT {t'10:00:00'}",
                            "SELECT {fn abs(-2)}", "SELECT {fn {fn abs(-3)}} AS n", "SELECT {oj 1} AS one",
                            "SELECT 'x' {escape 'y'}", "SELECT {x}", "SELECT {d x}", "SELECT {fn 'a}'}",
                            "SELECT {{d 'x'}}", "SELECT '{d x}', \"{fn y}\"", "SELECT 1 /* {fn 2} */",
                            "SELECT 1 -- {fn x}", "SELECT {dx '1'}", "SELECT {interval 1}"})
        ExpectSameQuery(sql);
    const auto call = [](TADOConnection& c) {
        TADOStoredProc proc(nullptr);
        proc.SetConnection(&c);
        proc.SetProcedureName("nowhere");
        proc.SetParameter("a", TVariant(1));
        return Show(proc, [&] { proc.Open(); });
    };
    ExpectSame(call(*library_), call(*driver_), "a stored procedure");
}

// The driver's keys that are done here are done as the driver does them; any other key, a data
// source, or DirectRead=0 sends the link to the driver. A missing file is not made unless asked.
TEST_F(BothReadings, KeysAreDoneAsTheDriverDoesThemOrLeftToIt)
{
    EXPECT_TRUE(ReadDirectly(*library_));
    EXPECT_FALSE(ReadDirectly(*driver_));
    for (const char* keys : {";FKSupport=1;SyncPragma=OFF;JournalMode=MEMORY", ";SyncPragma=full;Timeout=2000",
                             ";NoCreat=0;BigInt=0;LoadExt=;UID=someone;PWD=x;Unknown=1"}) {
        SCOPED_TRACE(keys);
        const auto library = Connect(keys);
        const auto driver = Connect(keys + std::string(kDriver));
        EXPECT_TRUE(ReadDirectly(*library));
        for (const char* sql : {"PRAGMA foreign_keys", "PRAGMA synchronous", "PRAGMA journal_mode", "PRAGMA busy_timeout",
                                "PRAGMA empty_result_callbacks", "PRAGMA recursive_triggers"})
            ExpectSame(Query(*library, sql), Query(*driver, sql), sql);
    }
    for (const char* keys : {";BigInt=1", ";LoadExt=x.so", ";ShortNames=1", ";StepAPI=0", ";NoWCHAR=1", ";JDConv=1",
                             ";SyncPragma={OFF;DELETE}", ";JournalMode=wal wal", ";Timeout=soon", ";NoCreat=yes",
                             ";NoCreat=1;NoCreat=0"}) {
        SCOPED_TRACE(keys);
        EXPECT_FALSE(ReadDirectly(*Connect(keys)));
    }
    // The driver named as the driver manager knows it, in any letter case, or by its library.
    for (const char* driver : {"sqlite3", "{SQLite3}", "libsqlite3odbc.so"}) {
        TADOConnection c(nullptr);
        c.SetLoginPrompt(false);
        c.SetConnectionString(MakeOdbcInitString(std::string("DRIVER=") + driver + ";Database=" + file_));
        c.Open();
        EXPECT_TRUE(ReadDirectly(c)) << driver;
    }
    const auto open = [&](const std::string& keys) {
        TADOConnection c(nullptr);
        c.SetLoginPrompt(false);
        c.SetConnectionString(MakeOdbcInitString("DRIVER=SQLite3;Database=" + dir_.path().toStdString() + "/absent.db" + keys));
        try {
            c.Open();
            return std::string("opened");
        } catch (const EADOError& e) {
            return e.Message() + " [" + e.SqlState() + " " + std::to_string(e.Records().front().nativeError) + "]";
        }
    };
    EXPECT_EQ(open(kLibrary), open(kDriver));
    EXPECT_EQ(open(kLibrary), "[SQLite]connect failed [HY000 14]");
    EXPECT_FALSE(rtl::FileExists(dir_.path().toStdString() + "/absent.db"));
    EXPECT_EQ(open(";NoCreat=0"), "opened");
}

// A file another connection holds locked: the wait is the driver's (its Timeout), its end the
// driver's message; a statement that waits past the command timeout is given up as the
// driver's is, the connection reported lost and opened again at the next use.
TEST_F(BothReadings, ALockedFileIsWaitedForAndGivenUpAsTheDriverDoes)
{
    Exec("CREATE TABLE a (x)");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
    const rtl::TScopeExit close([&] { sqlite3_close(holder); });
    const auto lock = [&] { ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; INSERT INTO a VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK); };
    const auto unlock = [&] { sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr); };
    for (const char* reading : {kLibrary, kDriver}) {
        SCOPED_TRACE(*reading ? "driver" : "library");
        const auto c = Connect(";Timeout=300" + std::string(reading));
        lock();
        auto start = Clock::now();
        EXPECT_EQ(ExecuteShown(*c, "INSERT INTO a VALUES (2)"), "error [SQLite]database is locked (5) [HY000 5]");
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
        unlock();
        EXPECT_EQ(ExecuteShown(*c, "INSERT INTO a VALUES (3)"), "rows 1");

        // The lock is waited for far past the timeout and its grace (a busy machine cannot make
        // the wait end first): the lost connection's message says the watch gave it up.
        const auto waiting = Connect(";Timeout=600000" + std::string(reading));
        waiting->SetCommandTimeout(1);
        lock();
        start = Clock::now();
        EXPECT_EQ(ExecuteShown(*waiting, "INSERT INTO a VALUES (4)"),
                  "error The connection to the database was lost.\nThe database did not answer within 1 second. [HYT00 0]");
        EXPECT_GE(Clock::now() - start, std::chrono::seconds(2));
        EXPECT_FALSE(waiting->Connected());
        unlock();  // the statement given up ends now, in its own time
        EXPECT_EQ(ExecuteShown(*waiting, "INSERT INTO a VALUES (5)"), "rows 1");
        EXPECT_TRUE(waiting->Connected());
    }
}

// Generated tables, one per declared type the driver tells apart (and types it does not know),
// each holding values of every storage class: NULL, integers, floats, texts of every shape a
// date, time, bit or number is written in, and blobs. Every cell reads the same through the
// library as through the driver, bound and a value at a time, and no cell fails its query.
TEST_F(BothReadings, GeneratedTablesOfEveryDeclaredTypeAndStorageClassReadTheSame)
{
    const std::vector<std::string> declared{
        "INTEGER", "INT", "BIGINT", "SMALLINT", "TINYINT", "BIGINT UNSIGNED", "REAL", "DOUBLE", "FLOAT", "NUMERIC",
        "NUMERIC(10,2)", "DECIMAL(10,2)", "BOOLEAN", "BOOL", "BIT", "DATE", "TIME", "TIMESTAMP", "DATETIME",
        "SMALLDATETIME", "TIMESTAMP(6)", "CHAR(10)", "VARCHAR(10)", "VARCHAR(300)", "TEXT", "MEMO", "CLOB", "BLOB",
        "VARBINARY(10)", "LONGVARBINARY", "", "INTERVAL", "JSON"};
    const std::vector<std::string> values{
        "NULL", "0", "1", "-1", "2", "42", "20240301", "9223372036854775807", "-9223372036854775807 - 1", "0.5",
        "-1.0", "1.5", "1e300", "-0.0", "3.0", "20240301.0", "''", "' '", "'abc'", "'-1'", "'0'", "'1'", "'true'",
        "'yes'", "'no'", "'0.5'", "'1e5'", "'0x10'", "'2024-03-01'", "'2024-3-1'", "'2024/03/01'", "'03/01/2024'",
        "'12/25'", "'12/25/2024'", "'2024-02-30'", "'2024-13-01'", "'0000-01-01'", "'10:11:12'", "'3:00 PM'",
        "'9:05 AM'", "'12:00 AM'", "'12:00 PM'", "'3 PM'", "'10:11'", "'10:11 x'", "'25:00'", "'2024-03-01 10:11:12'",
        "'2024-03-01 3:00 PM'", "'2024-03-01T10:11:12Z'", "'20240301101112'", "'2024-03'", "'Zoë'",
        "'" + std::string(300, 'w') + "'", "x''", "x'00ff'", "x'3132'"};
    std::vector<std::string> differences;
    for (std::size_t t = 0; t < declared.size(); ++t) {
        const std::string table = "g" + std::to_string(t);
        Exec("CREATE TABLE " + table + " (k INTEGER PRIMARY KEY, v " + declared[t] + ")");
        for (std::size_t k = 0; k < values.size(); ++k)
            Exec("INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", " + values[k] + ")");
        const std::string sql = "SELECT v FROM " + table + " ORDER BY k";
        const TShown library = Query(*library_, sql);
        ASSERT_EQ(library.error, "") << declared[t];
        ASSERT_EQ(library.values.size(), values.size()) << declared[t];
        for (const bool bound : {true, false}) {
            SetBoundFetchAllowed(bound);
            const TShown driver = Query(*driver_, sql);
            SetBoundFetchAllowed(true);
            ASSERT_EQ(driver.error, "") << declared[t];
            EXPECT_EQ(library.defs, driver.defs) << declared[t];
            ASSERT_EQ(driver.values.size(), values.size()) << declared[t];
            for (std::size_t k = 0; k < values.size(); ++k)
                if (!(library.values[k] == driver.values[k]) || library.texts[k] != driver.texts[k])
                    differences.push_back(declared[t] + " " + values[k].substr(0, 40) + (bound ? " bound" : " per value") +
                                          ": " + library.texts[k] + " against " + driver.texts[k]);
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{}) << differences.size() << " of "
                                                       << declared.size() * values.size() * 2 << " cells differ";
}

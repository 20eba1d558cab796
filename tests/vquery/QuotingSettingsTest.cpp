// Quoting of names by the visual query (QuoteName), the SQL settings in the registry and the
// keyword lists, shipped and loaded.

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "VQueryTestSupport.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/Requires.h"

using namespace vquery;
using schema::TIdentifierCase;
using vqtest::QueryFixture;

namespace {

// The keyword lists are read from the tree under GW_SOURCE_DIR, so these tests check the files at
// that path.
const std::string kSqlDataDir = std::string(GW_SOURCE_DIR) + "/share/Data/SqlData";

// Returns the file's lines in order, as TStringList::SetText splits them. The checks below judge
// each resulting line for case, padding and emptiness.
std::vector<std::string> ReadWords(const std::string& file)
{
    rtl::TStringList list;
    list.SetText(rtl::ReadFileToString(kSqlDataDir + "/" + file));
    return vqtest::Lines(list);
}

// ---- QuoteName: names x quote strings x identifier case ---------------------------------------

TEST(QuoteName, NamesQuotesAndIdentifierCase)
{
    QueryFixture f;
    // ORDER goes into the ANSI list and USER into the driver list, so the rows below show that a
    // keyword in either list forces quotes: "order" becomes "\"order\"", and "User" becomes
    // "[User]" even under Sensitive folding.
    f.Q().AnsiKeywords().Add("ORDER");
    f.Q().DriverKeywords().Add("USER");
    struct Case {
        std::string name, quote;
        TIdentifierCase folding;
        std::string expected;
    };
    // Short aliases keep each row on one line; note that P is Upper and S is Sensitive.
    const auto U = TIdentifierCase::Unknown, L = TIdentifierCase::Lower, P = TIdentifierCase::Upper,
               S = TIdentifierCase::Sensitive;
    // Upper folding quotes a lower-case name ("plain"), Lower folding quotes an upper-case or
    // mixed one ("PLAIN", "Größe"), and Unknown leaves a plain name bare. An embedded quote is
    // doubled ("say\"\"hi"), and with "[" the closing bracket is doubled ("[a]]b]"). With no quote
    // string, folding forces nothing, but a space, semicolon or quote still gets double quotes. An
    // empty name stays empty.
    const Case cases[] = {
        {"plain", "\"", U, "plain"},
        {"plain", "\"", L, "plain"},
        {"plain", "\"", P, "\"plain\""},
        {"PLAIN", "\"", P, "PLAIN"},
        {"PLAIN", "\"", L, "\"PLAIN\""},
        {"Mixed", "\"", S, "Mixed"},
        {"Mixed", "[", L, "[Mixed]"},
        {"Mixed", "`", P, "`Mixed`"},
        {"Mixed", "", L, "Mixed"},
        {"1st", "", U, "1st"},
        {"two words", "", U, "\"two words\""},  // no quote string: what could end the name is still enclosed
        {"a;DROP TABLE t", "", U, "\"a;DROP TABLE t\""},
        {"say\"hi", "", U, "\"say\"\"hi\""},
        {"order", "\"", U, "\"order\""},
        {"User", "[", S, "[User]"},
        {"two words", "`", U, "`two words`"},
        {"a-b", "\"", U, "\"a-b\""},
        {"1st", "\"", U, "\"1st\""},
        {"x1", "\"", U, "x1"},
        {"_x", "\"", U, "_x"},
        {"Größe", "\"", U, "Größe"},
        {"größe", "\"", L, "größe"},
        {"Größe", "\"", L, "\"Größe\""},
        {"say\"hi", "\"", U, "\"say\"\"hi\""},
        {"a]b", "[", U, "[a]]b]"},
        {"", "\"", U, ""},
    };
    // Every row reuses one query and sets both quote string and folding first, so a row shows no
    // effect left over from the one before. The failure message prints the row's inputs.
    for (const Case& c : cases) {
        f.Q().SetQuoteChars(c.quote);
        f.Q().SetIdentifierCase(c.folding);
        EXPECT_EQ(f.Q().QuoteName(c.name), c.expected) << c.name << " " << c.quote << " " << static_cast<int>(c.folding);
    }
    // A special character of the driver forces quotes as well.
    f.Q().SetQuoteChars("\"");
    f.Q().SetIdentifierCase(U);
    // "_x" passed bare above, but once "_" is a driver special character, a name containing it is
    // quoted.
    f.Q().SetSpecialChars("_");
    EXPECT_EQ(f.Q().QuoteName("a_b"), "\"a_b\"");
}

TEST(QuoteName, OwnerAndTableAreQuotedAlikeAndFollowTheQuotingState)
{
    QueryFixture f;
    f.Table("Sales Dept", "order", {{"id", db::adInteger}});
    f.Table("dbo", "Plain", {{"id", db::adInteger}});
    f.Q().AnsiKeywords().Add("ORDER");
    // The box is found by the upper-case name AddFakeTable gives it. Its caption keeps that name,
    // while DBTableName uses the schema's own spelling: "Sales Dept" is quoted for its space and
    // "order" as an ANSI keyword.
    TmfVQueryTable* a = f.Box("SALES DEPT.ORDER");
    TmfVQueryTable* b = f.Box("dbo.plain");
    EXPECT_EQ(a->DBTableName(), "\"Sales Dept\".\"order\"");
    EXPECT_EQ(a->Caption(), "SALES DEPT.ORDER");
    EXPECT_EQ(b->DBTableName(), "dbo.Plain");
    // The box already exists, yet its DBTableName follows the new folding at once: under Lower,
    // mixed-case "Plain" needs quotes, while "dbo" still does not.
    f.Q().SetIdentifierCase(TIdentifierCase::Lower);
    EXPECT_EQ(b->DBTableName(), "dbo.\"Plain\"");
    f.Q().SetQuoteChars("[");
    EXPECT_EQ(a->DBTableName(), "[Sales Dept].[order]");
}

// ---- SQL settings ----------------------------------------------------------------------------

class SqlSettings : public ::testing::Test {
protected:
    // Clearing both before and after means no test sees settings another test left, whatever order
    // they run in.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() { vqtest::ClearSqlSettings(); }
};

TEST_F(SqlSettings, SectionIsTheProviderLessAFinalDotOne)
{
    // Only a final ".1" is removed. "X.11" keeps its ".11", ".4.0" is kept, and ".1" alone leaves
    // an empty section name.
    EXPECT_EQ(SettingsSection("MSDASQL.1"), "MSDASQL");
    EXPECT_EQ(SettingsSection("MSDASQL"), "MSDASQL");
    EXPECT_EQ(SettingsSection("Microsoft.Jet.OLEDB.4.0"), "Microsoft.Jet.OLEDB.4.0");
    EXPECT_EQ(SettingsSection("X.11"), "X.11");
    EXPECT_EQ(SettingsSection(".1"), "");
}

TEST_F(SqlSettings, DefaultsLastFallbackAndTheConnectionsSection)
{
    {
        // Nothing has been written yet, so the built-in defaults show. The empty section list
        // after construction shows that reading settings stores nothing.
        QueryFixture f;  // nothing stored: defaults, and reading writes nothing
        EXPECT_EQ(f.Q().SQLCommentStartChars, "/*");
        EXPECT_EQ(f.Q().SQLCommentEndChars, "*/");
        EXPECT_EQ(f.Q().CustomQuoteChars(), "");
        EXPECT_TRUE(rtl::TRegIniFile("SQL Generator Global").ReadSections().empty());
    }
    rtl::TRegIniFile ini("SQL Generator Global");
    ini.WriteString("STANDARD", "CommentStart", "{");
    ini.WriteString("MSDASQL", "CommentStart", "--");
    ini.WriteString("MSDASQL", "CommentEnd", "");
    ini.WriteString("MSDASQL", "QuoteChar", "[");
    {
        QueryFixture f;  // no connection, no "Last": STANDARD
        EXPECT_EQ(f.Q().SQLCommentStartChars, "{");
        EXPECT_EQ(f.Q().SQLCommentEndChars, "*/");
    }
    ini.WriteString("DriverName", "Last", "MSDASQL");
    {
        QueryFixture f;  // no connection: the driver saved last
        EXPECT_EQ(f.Q().SQLCommentStartChars, "--");
        EXPECT_EQ(f.Q().SQLCommentEndChars, "");
        EXPECT_EQ(f.Q().CustomQuoteChars(), "[");
    }
    // Last is pointed back at STANDARD, so the MSDASQL values read below can only come from the
    // connection's provider.
    ini.WriteString("DriverName", "Last", "STANDARD");
    {
        // Every ODBC connection ("MSDASQL.1") reads the section MSDASQL.
        const std::string file = vqtest::HomeDir() + "/settings.db";
        // An empty file is created for the SQLite ODBC driver to open as its database.
        rtl::WriteStringToFile(file, "");
        db::TADOConnection conn(nullptr);
        conn.SetLoginPrompt(false);
        conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
        conn.Open();
        // The provider reports "MSDASQL.1", which SettingsSection turns into the MSDASQL section.
        EXPECT_EQ(conn.Provider(), "MSDASQL.1");
        QueryFixture f;
        f.Q().SetADOConnection(&conn);
        EXPECT_EQ(f.Q().CurrentDriver(), "MSDASQL");
        // The settings are read again only by this explicit call after the connection is set; the
        // values checked next come from it.
        f.Q().ReadSQLSettings();
        EXPECT_EQ(f.Q().SQLCommentStartChars, "--");
        EXPECT_EQ(f.Q().CustomQuoteChars(), "[");
        // The connection's quote unless the custom one is asked for.
        EXPECT_EQ(f.Q().QuoteChars(), "\"");
        // Turning UseDefaultQuoteChars off switches QuoteChars to the custom "[", and turning it
        // back on restores the connection's quote.
        f.Q().SetUseDefaultQuoteChars(false);
        EXPECT_EQ(f.Q().QuoteChars(), "[");
        f.Q().SetUseDefaultQuoteChars(true);
        EXPECT_EQ(f.Q().QuoteChars(), "\"");
    }
}

// ---- Keyword lists ---------------------------------------------------------------------------

TEST(KeywordFiles, OneUpperCaseWordPerLine)
{
    // Each shipped list must have over 100 entries, each upper-case, trimmed, non-empty and free
    // of space, comma and tab: one bare word per line.
    for (const char* file : {"ansi.dat", "odbc.dat", "sqlite.dat", "postgresql.dat"}) {
        const std::vector<std::string> words = ReadWords(file);
        EXPECT_GT(words.size(), 100u) << file;
        for (const std::string& w : words) {
            EXPECT_EQ(w, rtl::UpperCase(w)) << file;
            EXPECT_EQ(w, rtl::Trim(w)) << file;
            EXPECT_FALSE(w.empty()) << file;
            EXPECT_EQ(w.find_first_of(" ,\t"), std::string::npos) << file << ": " << w;
        }
    }
    const std::vector<std::string> odbc = ReadWords("odbc.dat");
    // These spot checks confirm that the ODBC and ANSI lists hold common words such as ORDER and
    // USER.
    for (const char* w : {"ROWS", "SCHEMA", "ORDER", "USER"})
        EXPECT_NE(std::find(odbc.begin(), odbc.end(), w), odbc.end()) << w;
    const std::vector<std::string> ansi = ReadWords("ansi.dat");
    for (const char* w : {"ORDER", "GROUP", "USER", "SELECT", "VALUE"})
        EXPECT_NE(std::find(ansi.begin(), ansi.end(), w), ansi.end()) << w;
}

TEST(KeywordFiles, SqliteListHoldsEveryKeywordTheLibraryReports)
{
    const std::vector<std::string> shipped = ReadWords("sqlite.dat");
    const std::set<std::string> words(shipped.begin(), shipped.end());
    // The linked SQLite library lists each keyword it knows. The name it returns is not
    // NUL-terminated, so the string is built from the pointer and the length n.
    for (int i = 0; i < sqlite3_keyword_count(); ++i) {
        const char* z = nullptr;
        int n = 0;
        ASSERT_EQ(sqlite3_keyword_name(i, &z, &n), SQLITE_OK);
        EXPECT_TRUE(words.count(std::string(z, static_cast<std::size_t>(n)))) << std::string(z, static_cast<std::size_t>(n));
    }
}

TEST(KeywordFiles, PostgresqlListHoldsEveryKeywordTheServerDoesNotMarkUnreserved)
{
    const char* port = std::getenv("GW_PG_PORT");
    // With no port given, or below when the server does not answer, GW_MISSING is called with
    // kPostgres before any query runs.
    if (port == nullptr || *port == '\0') GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::FormatInitString(
        {{"Provider", "MSDASQL.1"},
         {"User ID", "gridweaver"},
         {"Password", "gridweaver"},
         {"Extended Properties",
          "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::string(port) + ";Database=gridweaver_test"}}));
    try {
        conn.Open();
    } catch (const rtl::Exception& e) {
        GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
    }
    db::TADOQuery q(nullptr);
    q.SetConnection(&conn);
    // catcode 'U' marks unreserved words, so every other category must be in the shipped list.
    // upper() matches the list's case.
    q.SQL()->SetText("SELECT upper(word) FROM pg_get_keywords() WHERE catcode <> 'U'");
    q.Open();
    const std::vector<std::string> shipped = ReadWords("postgresql.dat");
    const std::set<std::string> words(shipped.begin(), shipped.end());
    int count = 0;
    // count is stepped with each row by the loop's own increment.
    for (q.First(); !q.Eof(); q.Next(), ++count) EXPECT_TRUE(words.count(q.Fields().Fields(0)->AsString())) << q.Fields().Fields(0)->AsString();
    // Requiring more than 50 rows keeps an empty result from passing the per-row check trivially.
    EXPECT_GT(count, 50);
}

TEST(KeywordFiles, LoadingMatchesNamesIgnoringCaseAndReportsUnreadableFiles)
{
    namespace fs = std::filesystem;
    const std::string dir = vqtest::HomeDir() + "/keywords";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The file name is upper case, the line ends are CRLF, and there is a blank line and a padded
    // word. The result {"ORDER", "GROUP"} shows that file names match ignoring case, blank lines
    // are dropped and words are trimmed.
    rtl::WriteStringToFile(dir + "/ANSI.DAT", "ORDER\r\n\r\n  GROUP \n");
    // A folder named odbc.dat exists under the expected name but cannot be read as a file. It
    // should produce one message naming its path and leave the ODBC list empty.
    fs::create_directories(dir + "/odbc.dat");  // there, but no file to read
    // The driver's list is the file named after the driver name, space included: "my db" reads "my
    // db.dat".
    rtl::WriteStringToFile(dir + "/my db.dat", "FOO\n");

    QueryFixture f;
    f.Q().DriverKeywords().Add("OLD");
    // A missing folder returns false, asks nothing and leaves the earlier OLD entry in place.
    EXPECT_FALSE(f.Q().LoadKeywordFiles(dir + "/absent"));
    EXPECT_EQ(f.Q().DriverKeywords().Count(), 1);  // a missing folder leaves the lists
    EXPECT_TRUE(f.dialogs.Asked().empty());

    f.Q().SetDriverName("my db");
    // One answer is queued for the single message about the unreadable odbc.dat.
    f.dialogs.AnswerMessage(ui::mrOk);
    // The load returns true even though odbc.dat could not be read. The driver list is replaced,
    // so OLD is gone.
    EXPECT_TRUE(f.Q().LoadKeywordFiles(dir));
    EXPECT_EQ(vqtest::Lines(f.Q().AnsiKeywords()), (std::vector<std::string>{"ORDER", "GROUP"}));
    EXPECT_EQ(f.Q().OdbcKeywords().Count(), 0);
    EXPECT_EQ(vqtest::Lines(f.Q().DriverKeywords()), (std::vector<std::string>{"FOO"}));
    ASSERT_EQ(f.dialogs.Asked().size(), 1u);
    EXPECT_NE(f.dialogs.Asked()[0].message.text.find(dir + "/odbc.dat"), std::string::npos)
        << f.dialogs.Asked()[0].message.text;
    // The loaded lists take effect at once, and lower-case names match upper-case entries: "group"
    // from the ANSI file and "foo" from the driver file are both quoted.
    EXPECT_EQ(f.Q().QuoteName("group"), "\"group\"");
    EXPECT_EQ(f.Q().QuoteName("foo"), "\"foo\"");
    fs::remove_all(dir);
}

TEST_F(SqlSettings, ShowingTheSettingsNeedsAConnection)
{
    QueryFixture f;
    // Two answers are queued for the two refusals below.
    f.dialogs.AnswerMessage(ui::mrOk);
    f.dialogs.AnswerMessage(ui::mrOk);
    EXPECT_FALSE(f.Q().ShowSQLSettings());
    // With ctBDE, the refusal names a missing database instead of a missing ADOConnection.
    f.Q().SetConnectionType(ctBDE);
    EXPECT_FALSE(f.Q().ShowSQLSettings());
    ASSERT_EQ(f.dialogs.Asked().size(), 2u);
    EXPECT_EQ(f.dialogs.Asked()[0].message.text, "SQL Setting cannot be acessed without a ADOConnection assigned.");
    EXPECT_EQ(f.dialogs.Asked()[1].message.text, "SQL Setting cannot be acessed without a database assigned.");

    db::TADOConnection conn(nullptr);
    f.Q().SetConnectionType(ctADO);
    f.Q().SetADOConnection(&conn);
    std::string askedDriver = "(not asked)";
    // The settings dialog is replaced by a hook that records the driver and returns comment start
    // "--", comment end "" and quote "`". The checks below show these values applied to the query.
    TmfVQuery::SetSQLSettingsDialog([&](TmfVQuery&, const std::string& driver, TConnectionType) {
        askedDriver = driver;
        return std::optional<TSQLSettings>(TSQLSettings{"--", "", "`"});
    });
    EXPECT_TRUE(f.Q().ShowSQLSettings());
    // The hook is reset to nullptr, so later tests do not call a lambda that captures this test's
    // locals.
    TmfVQuery::SetSQLSettingsDialog(nullptr);
    // The connection is assigned but never opened, so no provider has been reported and the driver
    // passed to the hook is empty.
    EXPECT_EQ(askedDriver, "");  // not connected: no provider yet
    EXPECT_EQ(f.Q().SQLCommentStartChars, "--");
    EXPECT_EQ(f.Q().SQLCommentEndChars, "");
    EXPECT_EQ(f.Q().QuoteChars(), "`");
}

}  // namespace

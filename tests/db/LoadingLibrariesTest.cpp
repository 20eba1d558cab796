// A project's SQL never loads a library, on any way a link reaches an SQLite file: read through
// SQLite's own library, through the SQLite3 ODBC driver (which switches loading on for every
// connection it opens), through a data source, or from a view the file itself holds. A library
// the link's own LoadExt key names is loaded when the link connects: the user wrote it there.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"

using namespace db;

namespace {

const std::string kLoadedLibrary = GW_LOADED_LIBRARY;

class LoadingLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.path().toStdString() + "/loads.db";
        mark_ = dir_.path().toStdString() + "/loaded.txt";
        setenv("GW_LOADED_MARK", mark_.c_str(), 1);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        const rtl::TScopeExit close([&] { sqlite3_close(db); });
        // A view that loads the library, as a hostile file could hold one.
        const std::string view = "CREATE VIEW loading AS SELECT load_extension(''" + kLoadedLibrary + "'') AS x";
        ASSERT_EQ(sqlite3_exec(db,
                               ("CREATE TABLE t (x); PRAGMA writable_schema = ON; INSERT INTO sqlite_master VALUES "
                                "('view', 'loading', 'loading', 0, '" + view + "'); PRAGMA writable_schema = OFF;")
                                   .c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override { unsetenv("GW_LOADED_MARK"); }

    std::unique_ptr<TADOConnection> Connect(const std::string& odbc)
    {
        auto c = std::make_unique<TADOConnection>(nullptr);
        c->SetLoginPrompt(false);
        c->SetConnectionString(MakeOdbcInitString(odbc));
        c->Open();
        return c;
    }
    // What opening `sql` on the link shows: its first value, or "error <message>".
    static std::string Shown(TADOConnection& c, const std::string& sql)
    {
        TADOQuery q(nullptr);
        q.SetConnection(&c);
        q.SQL()->SetText(sql);
        try {
            q.Open();
            return q.Fields()[0]->AsString();
        } catch (const EDatabaseError& e) {
            return "error " + e.Message();
        }
    }
    bool Loaded() const { return rtl::FileExists(mark_); }

    // The statements a project's query could load the library with all fail, and nothing ran.
    void ExpectNothingLoads(TADOConnection& c)
    {
        for (const std::string& sql : {"SELECT load_extension('" + kLoadedLibrary + "')",
                                       "SELECT LOAD_EXTENSION('" + kLoadedLibrary + "', 'sqlite3_extension_init')",
                                       std::string("SELECT * FROM loading"), "SELECT 1 WHERE load_extension('" + kLoadedLibrary + "') IS NULL"}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(Shown(c, sql).rfind("error ", 0), 0u);
            EXPECT_FALSE(Loaded());
        }
        EXPECT_EQ(Shown(c, "SELECT gw_loaded()").rfind("error [SQLite]no such function: gw_loaded", 0), 0u);
    }

    QTemporaryDir dir_;
    std::string file_;
    std::string mark_;
};

}  // namespace

TEST_F(LoadingLibraries, AProjectsSqlLoadsNoLibraryOnAnyPath)
{
    const std::string base = "DRIVER=SQLite3;Database=" + file_;
    for (const std::string& keys : {std::string(), std::string(";DirectRead=0"), std::string(";BigInt=1"),
                                    std::string(";NoWCHAR=1;DirectRead=0")}) {
        SCOPED_TRACE(base + keys);
        const auto c = Connect(base + keys);
        ExpectNothingLoads(*c);
        EXPECT_EQ(Shown(*c, "SELECT count(*) FROM t"), "0");
    }
}

// unixODBC reads its data sources once per process: the data source's link runs in a child.
TEST_F(LoadingLibraries, AProjectsSqlLoadsNoLibraryThroughADataSource)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const std::string ini = dir_.path().toStdString() + "/odbc.ini";
            rtl::WriteStringToFile(ini, "[Loads]\nDriver=SQLite3\nDatabase=" + file_ + "\n");
            setenv("ODBCINI", ini.c_str(), 1);
            const auto c = Connect("DSN=Loads");
            ExpectNothingLoads(*c);
            std::_Exit(::testing::Test::HasFailure() || Shown(*c, "SELECT count(*) FROM t") != "0" ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The driver loads what the link's LoadExt key names as it connects; the link's SQL still
// loads nothing more.
TEST_F(LoadingLibraries, ALinksOwnLoadExtKeyLoadsItsLibrary)
{
    const auto c = Connect("DRIVER=SQLite3;Database=" + file_ + ";LoadExt=" + kLoadedLibrary);
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Shown(*c, "SELECT gw_loaded()"), "1");
    std::filesystem::remove(mark_);
    EXPECT_EQ(Shown(*c, "SELECT load_extension('" + kLoadedLibrary + "')").rfind("error ", 0), 0u);
    EXPECT_FALSE(Loaded());
}

// The embedded database's library as the data layer sets it up, read through it directly and
// through its ODBC driver, which loads the same SQLite into this process: that library keeps no
// memory statistics (a lock taken on every allocation, for every value of every row read) and
// no lock per connection; its connections are handed to the open scope of the thread that
// opens them, and a slow call is interrupted through it. Each test runs in a process of its
// own (ctest), in which nothing touched SQLite before the data layer.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include <QTemporaryDir>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/Recordset.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"
#include "tests/db/SqlitePaths.h"

using namespace db;

namespace {

// A connection, not yet open, to an empty database file of its own.
class EmbeddedDatabase : public ::testing::TestWithParam<dbtest::TSqlitePath> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const std::string file = dir_.path().toStdString() + "/embedded.db";
        rtl::WriteStringToFile(file, "");
        conn.SetConnectionString(dbtest::SqliteInitString(file, GetParam()));
        conn.SetLoginPrompt(false);
    }

    QTemporaryDir dir_;
    TADOConnection conn{nullptr};
};

}  // namespace

TEST_P(EmbeddedDatabase, ReadsWithoutMemoryStatistics)
{
    ASSERT_EQ(sqlite3_memory_used(), 0) << "SQLite was used before the test began";
    conn.Open();
    conn.Execute("CREATE TABLE t (id INTEGER, name TEXT)");
    conn.Execute("INSERT INTO t VALUES (1, 'one'), (2, 'two')");
    TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("SELECT id, name FROM t ORDER BY id");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    query.Last();
    EXPECT_EQ(query.FieldByName("name")->AsString(), "two");
    // The open connection holds SQLite memory; with statistics kept, this counts it.
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

namespace {

// Long enough that a connection given up here can only mean the cancel did not end the call.
constexpr std::chrono::minutes kHangBound{2};

// The library's own reading of a link that names the driver by its library file, which needs
// no look-up in the driver manager, still finds the library set up first.
TEST(EmbeddedDirectLink, ReadsWithoutMemoryStatisticsWhenTheDriverIsNamedByItsLibrary)
{
    ASSERT_EQ(sqlite3_memory_used(), 0) << "SQLite was used before the test began";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/embedded.db";
    rtl::WriteStringToFile(file, "");
    TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(MakeOdbcInitString("DRIVER=libsqlite3odbc.so;Database=" + file));
    conn.Open();
    conn.Execute("CREATE TABLE t (id INTEGER)");
    conn.Execute("INSERT INTO t VALUES (1)");
    TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("SELECT id FROM t");
    query.Open();
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(LastFetchPath(), TFetchPath::Direct);
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

// A query slower than its timeout (1 s) on `conn` is interrupted a second past it: it ends
// with the library's own error, not given up (the grace after the cancel is set long, so a busy
// machine cannot make it so), and the connection goes on.
void ExpectASlowQueryInterrupted(TADOConnection& conn)
{
    conn.SetCommandTimeout(1);
    conn.OdbcConnection().SetCancelGrace(kHangBound);
    conn.Open();
    TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) AS n FROM c");
    const auto start = std::chrono::steady_clock::now();
    try {
        query.Open();
        ADD_FAILURE() << "no error";
    } catch (const EADOError& e) {
        EXPECT_FALSE(e.ConnectionLost()) << e.Message();
        EXPECT_NE(e.Message().find("interrupt"), std::string::npos) << e.Message();
    }
    // Never before the timeout and the second after it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(conn.Connected());
    query.SQL()->SetText("SELECT 41 + 1 AS answer");
    query.Open();
    EXPECT_EQ(query.FieldByName("answer")->AsInteger(), 42);
}

}  // namespace

TEST_P(EmbeddedDatabase, ASlowQueryIsInterruptedPastItsTimeoutAndTheConnectionGoesOn)
{
    ExpectASlowQueryInterrupted(conn);
}

// The library's own reading interrupts the connection it opened itself: with the automatic
// extension stopped, nothing else in the process knows that connection, and a slow query is
// still interrupted. load_extension stays refused there all the same.
TEST(EmbeddedDirectLink, InterruptsItsOwnConnectionWithTheAutomaticExtensionStopped)
{
    OdbcEnvironment();  // sets the library up, the extension registered
    sqlite3_reset_auto_extension();
    // Other tests may run in this process after this one (sanitizer runs).
    const rtl::TScopeExit follow([] { FollowEmbeddedConnections(); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/embedded.db";
    rtl::WriteStringToFile(file, "");
    TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(dbtest::SqliteInitString(file, {"Library", ""}));
    ExpectASlowQueryInterrupted(conn);
    TADOQuery load(nullptr);
    load.SetConnection(&conn);
    load.SQL()->SetText("SELECT load_extension('" + file + "') AS loaded");
    try {
        load.Open();
        ADD_FAILURE() << "load_extension ran";
    } catch (const EADOError& e) {
        EXPECT_NE(e.Message().find("not authorized"), std::string::npos) << e.Message();
    }
}

// Connections the library opens on a thread go to the innermost open scope there, and have no
// lock of their own; none goes to a scope of another thread.
TEST_P(EmbeddedDatabase, ConnectionsGoToTheOpenScopeOfTheirThreadWithoutALockOfTheirOwn)
{
    OdbcEnvironment();  // sets the library up
    sqlite3* first = nullptr;
    sqlite3* second = nullptr;
    sqlite3* elsewhere = nullptr;
    {
        TEmbeddedOpen outer;
        {
            TEmbeddedOpen inner;
            ASSERT_EQ(sqlite3_open(":memory:", &first), SQLITE_OK);
            EXPECT_EQ(inner.Opened(), 1);
            EXPECT_TRUE(static_cast<bool>(inner.Connection()));
        }
        EXPECT_EQ(outer.Opened(), 0);
        std::thread([&] { sqlite3_open(":memory:", &elsewhere); }).join();
        EXPECT_EQ(outer.Opened(), 0);
        ASSERT_EQ(sqlite3_open(":memory:", &second), SQLITE_OK);
        EXPECT_EQ(outer.Opened(), 1);
    }
    EXPECT_EQ(sqlite3_db_mutex(first), nullptr);
    sqlite3_close(first);
    sqlite3_close(second);
    sqlite3_close(elsewhere);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, EmbeddedDatabase, dbtest::SqlitePaths(), dbtest::SqlitePathName);

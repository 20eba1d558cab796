// Each connection runs its driver work on one thread of its own, kept for as long as the
// connection is open: a forward reading of many read steps (each read ahead while the rows
// before it are gone through) starts no thread after the connection's own, two connections
// have two, closing a connection ends its thread, and opening it again starts a new one. On
// the PostgreSQL test server (skipped when GW_PG_PORT is unset or nothing answers there): a
// link given up on a stopped backend takes its thread with it, which ends once the backend
// lets it go, and the connection opened next has a thread of its own.
// Threads are counted as the process starts them (pthread_create) and as it has them
// (/proc/self/task). SQLite is read through its own library and through its ODBC driver.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <thread>

#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/db/ForwardQuery.h"
#include "platform/rtl/Files.h"
#include "tests/db/FrozenServer.h"
#include "tests/db/SqlitePaths.h"
#include "tests/support/Requires.h"
#include "tests/support/ThreadStarts.h"

using namespace db;
using namespace std::chrono_literals;
using threadstarts::LiveThreads;
using threadstarts::ThreadsStarted;

namespace {

// Enough rows for a dozen read steps.
const int kRows = static_cast<int>(TForwardQuery::RowsPerRead) * 12 + 17;

std::string Numbers(int rows)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
           ") SELECT i AS id, 'row ' || i AS name FROM n";
}

class ConnectionWorker : public ::testing::TestWithParam<dbtest::TSqlitePath> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string file = dir.path().toStdString() + "/worker.db";
        rtl::WriteStringToFile(file, "");
        init = dbtest::SqliteInitString(file, GetParam());
    }

    void Open(TADOConnection& c)
    {
        c.SetLoginPrompt(false);
        c.SetConnectionString(init);
        c.Open();
    }

    // Walks every row of a forward reading on `c`, and checks them.
    static void Walk(TADOConnection& c, int rows)
    {
        TForwardQuery q(nullptr);
        q.SetConnection(&c);
        q.SQL()->SetText(Numbers(rows));
        q.Open();
        int expected = 1;
        for (; !q.Eof(); q.Next(), ++expected) ASSERT_EQ(q.FieldByName("id")->AsInteger(), expected);
        EXPECT_EQ(expected - 1, rows);
        EXPECT_EQ(q.CountRecords(), rows);
    }

    QTemporaryDir dir;
    std::string init;
};

}  // namespace

TEST_P(ConnectionWorker, AReadingOfManyStepsRunsOnTheConnectionsOneThread)
{
    const int live = LiveThreads();
    const auto started = ThreadsStarted();
    {
        TADOConnection c(nullptr);
        Open(c);
        Walk(c, kRows);
        Walk(c, kRows);  // First after the first step: the statement runs again
        EXPECT_EQ(ThreadsStarted() - started, 1u);
        EXPECT_EQ(LiveThreads(), live + 1);
        c.Close();
        EXPECT_EQ(LiveThreads(), live) << "closing the connection ends its thread";
    }
    EXPECT_EQ(ThreadsStarted() - started, 1u);
}

TEST_P(ConnectionWorker, TwoConnectionsHaveTwoThreadsAndAReopenStartsANewOne)
{
    const int live = LiveThreads();
    const auto started = ThreadsStarted();
    TADOConnection a(nullptr);
    TADOConnection b(nullptr);
    Open(a);
    Open(b);
    // Readings on both at once: each reads ahead on its own connection's thread.
    TForwardQuery qa(nullptr);
    TForwardQuery qb(nullptr);
    qa.SetConnection(&a);
    qb.SetConnection(&b);
    qa.SQL()->SetText(Numbers(kRows));
    qb.SQL()->SetText(Numbers(kRows));
    qa.Open();
    qb.Open();
    int rows = 0;
    for (; !qa.Eof() && !qb.Eof(); qa.Next(), qb.Next()) {
        ++rows;
        ASSERT_EQ(qa.FieldByName("id")->AsInteger(), rows);
        ASSERT_EQ(qb.FieldByName("id")->AsInteger(), rows);
    }
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(ThreadsStarted() - started, 2u);
    EXPECT_EQ(LiveThreads(), live + 2);
    qa.Close();
    qb.Close();

    a.Close();
    EXPECT_EQ(LiveThreads(), live + 1);
    Open(a);
    Walk(a, 100);
    EXPECT_EQ(ThreadsStarted() - started, 3u) << "a reopened connection has a new thread";
    EXPECT_EQ(LiveThreads(), live + 2);
}

TEST_P(ConnectionWorker, AConnectThatFailsLeavesNoThread)
{
    const int live = LiveThreads();
    TADOConnection c(nullptr);
    c.SetLoginPrompt(false);
    c.SetConnectionString(dbtest::SqliteInitString(dir.path().toStdString() + "/absent.db", GetParam()));
    EXPECT_THROW(c.Open(), EDatabaseError);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(LiveThreads(), live);
}

// The backend never answers: the call is given up, and its thread, still inside the driver,
// goes with the link; it ends once the backend runs again. The connection opened next has one
// new thread for all its work.
TEST(ConnectionWorkerOnAStoppedBackend, TheLinkGivenUpTakesItsThreadAndTheReopenStartsOne)
{
    const auto init = dbtest::PgInitString();
    if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(*init);
    conn.SetConnectionTimeout(2);
    conn.SetCommandTimeout(2);
    try {
        conn.Open();
    } catch (const rtl::Exception& e) {
        GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
    }
    const int pid = dbtest::BackendPid(conn);
    const int live = LiveThreads();
    {
        dbtest::TStoppedBackend stopped(pid);
        ASSERT_TRUE(stopped.Stopped());
        EXPECT_THROW(conn.Execute("SET application_name = 'gridweaver'"), EADOError);
        EXPECT_FALSE(conn.Connected());
        // The given-up thread is still inside the driver.
        EXPECT_GE(LiveThreads(), live);
        stopped.Resume();
    }

    const auto started = ThreadsStarted();
    for (int i = 0; i < 3; ++i) EXPECT_NE(dbtest::BackendPid(conn), pid);
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(ThreadsStarted() - started, 1u);
    // The given-up thread (and the cancel's) end once the driver lets them go.
    int now = LiveThreads();
    for (int i = 0; i < 50 && now != live; ++i) {
        std::this_thread::sleep_for(100ms);
        now = LiveThreads();
    }
    EXPECT_EQ(now, live);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ConnectionWorker, dbtest::SqlitePaths(), dbtest::SqlitePathName);

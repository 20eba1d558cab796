// A PostgreSQL server stopped and started again under open connections (a server of the
// test's own): the first use afterwards that has used no row yet (the same statement run
// again, a changed one, a reading of its own, a count, a schema rowset) opens the connection
// again and works; a reading whose rows were being used fails with the lost connection's
// message, and the next use works.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/DbErrors.h"
#include "platform/db/ForwardQuery.h"
#include "tests/db/RestartingServer.h"
#include "tests/support/Requires.h"

namespace {

using namespace db;

class ServerRestart : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new dbtest::TRestartingServer;
        if (!server_->Start()) {
            failure_ = server_->Failure();
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (server_ == nullptr) GW_MISSING(gwtest::kPostgres, "a server of the test's own did not start: " << failure_);
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(server_->InitString());
        conn_.Open();
    }
    static std::string Series(int rows) { return "SELECT g AS n FROM generate_series(1, " + std::to_string(rows) + ") g"; }

    static dbtest::TRestartingServer* server_;
    static std::string failure_;
    TADOConnection conn_{nullptr};
};

dbtest::TRestartingServer* ServerRestart::server_ = nullptr;
std::string ServerRestart::failure_;

// Each use, first after a restart, on a connection that had served a query before it.
TEST_F(ServerRestart, TheFirstUseAfterARestartOpensTheConnectionAgainUnseen)
{
    TADOQuery query(nullptr);
    query.SetConnection(&conn_);
    struct Case {
        const char* use;
        std::function<long long()> run;  // the rows it answers
        long long rows;
    };
    const Case cases[] = {
        {"the same statement run again",
         [&] {
             query.Close();
             query.Open();
             return static_cast<long long>(query.RecordCount());
         },
         30},
        {"a changed statement",
         [&] {
             query.Close();
             query.SQL()->SetText(Series(40));
             query.Open();
             return static_cast<long long>(query.RecordCount());
         },
         40},
        {"a reading of its own",
         [&] {
             TForwardQuery reading(nullptr);
             reading.SetConnection(&conn_);
             reading.SQL()->SetText(Series(50));
             reading.Open();
             long long n = 0;
             for (; !reading.Eof(); reading.Next()) ++n;
             return n;
         },
         50},
        {"a count",
         [&] {
             TForwardQuery reading(nullptr);
             reading.SetConnection(&conn_);
             reading.SQL()->SetText(Series(60));
             return reading.CountRecords();
         },
         60},
        {"a schema rowset",
         [&] {
             TADODataSet tables(nullptr);
             conn_.OpenSchema(siTables, {}, &tables);
             return tables.Active() ? 1LL : 0LL;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        query.Close();
        query.SQL()->SetText(Series(30));
        query.Open();
        ASSERT_EQ(query.RecordCount(), 30);
        ASSERT_TRUE(server_->Restart()) << server_->Failure();
        try {
            EXPECT_EQ(c.run(), c.rows);
        } catch (const rtl::Exception& e) {
            ADD_FAILURE() << e.Message();
        }
        EXPECT_TRUE(conn_.Connected());
    }
}

// Rows of the result already used when the server went: the rest cannot be read, which says
// so; the earlier rows stay as they were, and the next use opens the connection again.
TEST_F(ServerRestart, AReadingWhoseRowsWereUsedFailsWithTheLostConnection)
{
    TForwardQuery reading(nullptr);
    reading.SetConnection(&conn_);
    reading.SQL()->SetText(Series(200000));
    reading.Open();
    ASSERT_EQ(reading.Fields().Fields(0)->AsInteger(), 1);
    ASSERT_TRUE(server_->Restart()) << server_->Failure();
    try {
        for (int i = 0; i < 200000 && !reading.Eof(); ++i) reading.Next();
        ADD_FAILURE() << "every row was read";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("lost"), std::string::npos) << e.Message();
    }
    TADOQuery query(nullptr);
    query.SetConnection(&conn_);
    query.SQL()->SetText(Series(5));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 5);
}

}  // namespace

// PostgreSQL results read through the driver's cursor: against the test server (GW_PG_PORT),
// skipped without it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "tests/support/Requires.h"

namespace {

using namespace db;

class CursorReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* port = std::getenv("GW_PG_PORT");
        if (port == nullptr || *port == '\0') GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
        odbc_ = "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::string(port) +
                ";Database=gridweaver_test;UID=gridweaver;PWD=gridweaver";
        try {
            conn_ = Open(odbc_);
        } catch (const EDatabaseError& e) {
            GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.what());
        }
        conn_->Execute("DROP TABLE IF EXISTS " + table_);
        conn_->Execute("CREATE TABLE " + table_ + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        conn_->Execute("INSERT INTO " + table_ + " SELECT n, 'row ' || n FROM generate_series(1, 5000) n");
    }
    void TearDown() override
    {
        if (conn_) conn_->Execute("DROP TABLE IF EXISTS " + table_);
    }
    static std::unique_ptr<TADOConnection> Open(const std::string& odbc)
    {
        auto conn = std::make_unique<TADOConnection>(nullptr);
        conn->SetLoginPrompt(false);
        conn->SetConnectionString(MakeOdbcInitString(odbc));
        conn->Open();
        return conn;
    }
    std::unique_ptr<TADOQuery> Query(TADOConnection& conn, const std::string& sql)
    {
        auto query = std::make_unique<TADOQuery>(nullptr);
        query->SetConnection(&conn);
        query->SQL()->SetText(sql);
        query->Open();
        return query;
    }
    long long Count(const std::string& where)
    {
        return Query(*conn_, "SELECT COUNT(*) FROM " + table_ + " WHERE " + where)->Fields().Fields(0)->AsInteger();
    }

    std::string odbc_;
    std::string table_ = "gw_cursor_reading_" + std::to_string(::getpid());
    std::unique_ptr<TADOConnection> conn_;
};

TEST_F(CursorReading, AQueryIsReadThroughACursorUnlessTheStringSaysOtherwise)
{
    const std::string select = "SELECT id, name FROM " + table_ + " ORDER BY id";
    // The server holds a cursor for a result still being read, and none for one the driver
    // has read whole.
    const auto cursors = [this](TADOConnection& conn) {
        const char* const others = "SELECT COUNT(*) FROM pg_cursors WHERE statement NOT LIKE '%pg_cursors%'";
        return Query(conn, others)->Fields().Fields(0)->AsInteger();
    };
    const auto streamed = Query(*conn_, select);
    EXPECT_FALSE(streamed->AllRowsRead());
    EXPECT_EQ(cursors(*conn_), 1);
    const auto wholeConn = Open(odbc_ + ";UseDeclareFetch=0");
    const auto whole = Query(*wholeConn, select);
    EXPECT_EQ(cursors(*wholeConn), 0);
    // Either way the same rows and values.
    ASSERT_EQ(streamed->RecordCount(), 5000);
    ASSERT_EQ(whole->RecordCount(), 5000);
    for (streamed->First(), whole->First(); !streamed->Eof(); streamed->Next(), whole->Next()) {
        ASSERT_EQ(streamed->FieldByName("id")->AsInteger(), whole->FieldByName("id")->AsInteger());
        ASSERT_EQ(streamed->FieldByName("name")->AsString(), whole->FieldByName("name")->AsString());
    }
    EXPECT_TRUE(whole->Eof());
}

// Statements run for their effect, and queries whose WITH clause changes data, do not fit in a
// cursor: they run as without one, even while another query's cursor is open.
TEST_F(CursorReading, StatementsThatChangeDataRunAsWithoutACursor)
{
    const auto browsing = Query(*conn_, "SELECT id FROM " + table_ + " ORDER BY id");
    ASSERT_FALSE(browsing->AllRowsRead());
    EXPECT_EQ(conn_->Execute("WITH gone AS (SELECT id FROM " + table_ + " WHERE id <= 10) DELETE FROM " + table_ +
                             " WHERE id IN (SELECT id FROM gone)"),
              10);
    EXPECT_EQ(conn_->Execute("UPDATE " + table_ + " SET name = 'x' WHERE id <= 20"), 10);
    EXPECT_EQ(Count("id <= 10"), 0);
    const auto deleted = Query(*conn_, "WITH d AS (DELETE FROM " + table_ + " WHERE id <= 20 RETURNING id) "
                                       "SELECT COUNT(*) AS n FROM d");
    EXPECT_EQ(deleted->FieldByName("n")->AsInteger(), 10);
    EXPECT_EQ(Count("id <= 20"), 0);
    // The browsing query reads on, all its rows.
    EXPECT_EQ(browsing->RecordCount(), 5000);
    // A statement that fails still fails, and leaves the connection working.
    EXPECT_THROW(conn_->Execute("WITH x AS (SELECT 1) DELETE FROM gw_no_such_table_at_all"), EADOError);
    EXPECT_EQ(Count("id > 20"), 4980);
}

}  // namespace

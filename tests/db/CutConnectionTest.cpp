// Connections to the PostgreSQL test server (GW_PG_PORT) through a proxy that cuts them at a
// chosen moment: a statement runs again only when its link was found lost before it was sent,
// never when the server ran it and the answer was lost; a reading cut by a lost link is never
// taken for the whole result, and the query opened again reads it whole.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "tests/db/FrozenServer.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/Requires.h"

namespace {

using namespace db;

class CutConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto init = dbtest::PgInitString();
        if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
        direct_.SetLoginPrompt(false);
        direct_.SetConnectionString(*init);
        try {
            direct_.Open();
        } catch (const rtl::Exception& e) {
            GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
        }
        ASSERT_TRUE(proxy_.Start(std::atoi(std::getenv("GW_PG_PORT"))));
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(*dbtest::PgInitString(std::to_string(proxy_.Port())));
        conn_.Open();
    }
    void TearDown() override
    {
        conn_.Close();
        if (direct_.Connected() && !table_.empty()) direct_.Execute("DROP TABLE IF EXISTS " + table_);
    }
    // A table of this test's own, on the server.
    const std::string& Table(const std::string& columns)
    {
        table_ = "gw_cut_" + std::to_string(::getpid());
        direct_.Execute("DROP TABLE IF EXISTS " + table_);
        direct_.Execute("CREATE TABLE " + table_ + " (" + columns + ")");
        return table_;
    }
    long long Count(const std::string& where = "")
    {
        TADOQuery q(nullptr);
        q.SetConnection(&direct_);
        q.SQL()->SetText("SELECT COUNT(*) AS n FROM " + table_ + where);
        q.Open();
        return q.FieldByName("n")->AsLargeInt();
    }

    TADOConnection direct_{nullptr};  // straight to the server, for the checks
    gwtest::TCuttingProxy proxy_;
    TADOConnection conn_{nullptr};  // through the proxy
    std::string table_;
};

// A used connection whose link goes before a statement that changes data: cut while idle, the
// statement is sure never to have been sent, and runs once on a new link; cut once the server
// had run and committed it, it is not run again and the open says the connection was lost.
TEST_F(CutConnection, AStatementRunsAgainOnlyWhenItNeverReachedTheServer)
{
    const std::string table = Table("id SERIAL PRIMARY KEY, v INTEGER");
    struct Case {
        const char* when;
        std::function<void()> cut;
        bool fails;
    };
    const Case cases[] = {
        {"cut while the connection was idle", [&] { proxy_.CutAll(); }, false},
        {"cut after the server answered the statement",
         [&] { proxy_.CutAfterAnswerTo("INSERT INTO " + table); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        direct_.Execute("DELETE FROM " + table);
        {
            TADOQuery used(nullptr);
            used.SetConnection(&conn_);
            used.SQL()->SetText("SELECT 1 AS one");
            used.Open();
        }
        c.cut();
        TADOQuery insert(nullptr);
        insert.SetConnection(&conn_);
        insert.SQL()->SetText("INSERT INTO " + table + " (v) VALUES (1) RETURNING id");
        if (c.fails) {
            try {
                insert.Open();
                ADD_FAILURE() << "the open reported success";
            } catch (const EADOError& e) {
                EXPECT_TRUE(e.ConnectionLost()) << e.Message();
                EXPECT_EQ(e.Message().rfind("The connection to the database was lost.", 0), 0u) << e.Message();
            }
            EXPECT_EQ(proxy_.CutsMade(), 1);
            EXPECT_FALSE(insert.Active());
        } else {
            insert.Open();
            EXPECT_EQ(insert.RecordCount(), 1);
        }
        EXPECT_EQ(Count(), 1) << "the statement ran once on the server";
        EXPECT_EQ(Count(" WHERE v = 1"), 1);
    }
    // The next use opens a new link.
    TADOQuery after(nullptr);
    after.SetConnection(&conn_);
    after.SQL()->SetText("SELECT COUNT(*) AS n FROM " + table);
    after.Open();
    EXPECT_EQ(after.FieldByName("n")->AsInteger(), 1);
}

// The link cut while the rest of a large result was still to be read: the rows read before
// stay browsable, but nothing counts them as the result. The count, Last and moving past them
// raise the lost connection's message each time; opened again, the query reads every row.
TEST_F(CutConnection, AReadingCutByALostLinkIsNeverTakenForTheWholeResult)
{
    constexpr int kRows = 60000;
    const std::string table = Table("id INTEGER PRIMARY KEY, name VARCHAR(20)");
    direct_.Execute("INSERT INTO " + table + " SELECT g, 'n' || g FROM generate_series(1, " + std::to_string(kRows) +
                    ") g");
    TADOQuery q(nullptr);
    q.SetConnection(&conn_);
    q.SQL()->SetText("SELECT id, name FROM " + table + " ORDER BY id");
    q.Open();
    ASSERT_FALSE(q.AllRowsRead());
    proxy_.CutAll();
    const auto raisesTheLoss = [](const char* what, const std::function<void()>& use) {
        SCOPED_TRACE(what);
        try {
            use();
            ADD_FAILURE() << "the cut result was taken for the whole one";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("connection"), std::string::npos) << e.Message();
        }
    };
    raisesTheLoss("the first want of more rows", [&] { q.Last(); });
    EXPECT_TRUE(q.Active());
    EXPECT_TRUE(q.ReadingCut());
    EXPECT_FALSE(q.AllRowsRead());
    const int held = q.RecordsRead();
    ASSERT_GT(held, 0);
    ASSERT_LT(held, kRows);
    raisesTheLoss("the count", [&] { (void)q.RecordCount(); });
    raisesTheLoss("Last again", [&] { q.Last(); });
    // The rows held browse as before, up to the last of them.
    q.First();
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), 1);
    EXPECT_EQ(q.MoveBy(held - 1), held - 1);
    EXPECT_EQ(q.FieldByName("id")->AsInteger(), held);
    raisesTheLoss("moving past them", [&] { q.Next(); });
    q.ReadMoreRows(1000);  // the reading in the background reads nothing more, and says nothing
    EXPECT_EQ(q.RecordsRead(), held);
    q.CheckConsistency();

    q.Close();
    EXPECT_FALSE(q.ReadingCut());
    q.Open();
    EXPECT_EQ(q.RecordCount(), kRows);
    EXPECT_TRUE(q.AllRowsRead());
}

}  // namespace

// Against the PostgreSQL server that the test command starts (GW_PG_PORT); skipped without it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "OdbcTestSupport.h"
#include "odbc/Database.h"
#include "odbc/SqlError.h"
#include "tests/support/Requires.h"

namespace {

using namespace odbc;

// Each test starts only once SetUp has stored in port_ the port the PostgreSQL test server listens
// on; every test hands it to UsePostgres.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto port = odbctest::PostgresPort();
        // When PostgresPort gives no value, GW_MISSING reports the server as missing before the
        // optional is read.
        if (!port) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is unset or nothing listens on it");
        port_ = *port;
    }
    int port_ = 0;
};

TEST_F(PostgresTest, ConnectsAndAnswersGetInfo)
{
    TdbDataBase database(nullptr);
    odbctest::UsePostgres(database, port_);
    database.Connect();
    ASSERT_TRUE(database.Connected());
    // GetInfo gets a zero-filled 64-byte buffer and reports the name's length separately; the
    // string is then built from that length, not from a terminator.
    char name[64] = {};
    SQLSMALLINT length = 0;
    database.GetInfo(SQL_DBMS_NAME, name, sizeof name, &length);
    EXPECT_EQ(std::string(name, static_cast<std::size_t>(length)), "PostgreSQL");
    // The connect string is read back from the connected database and must name the test database;
    // the whole string is streamed when it does not.
    EXPECT_NE(database.ConnectString().find("DATABASE=gridweaver_test"), std::string::npos) << database.ConnectString();
    database.Disconnect();
    EXPECT_FALSE(database.Connected());
}

TEST_F(PostgresTest, AWrongPasswordFailsWithTheServersRecord)
{
    TdbDataBase database(nullptr);
    odbctest::UsePostgres(database, port_);
    // SetValue replaces the PWD entry UsePostgres put there; the connect then fails with SQLSTATE
    // 08001 and the server's own text in the message.
    database.Params()->SetValue("PWD", "not-the-password");
    const ESQLerror e = odbctest::SqlErrorOf([&] { database.Connect(); });
    EXPECT_EQ(e.SQLState(), "08001");
    EXPECT_NE(e.Message().find("password authentication failed"), std::string::npos) << e.Message();
    EXPECT_FALSE(database.Connected());
}

TEST_F(PostgresTest, AConnectThatSucceedsWithInformationIsConnected)
{
    // The driver runs ConnSettings once connected; a failing one leaves the connection up
    // and makes the connect answer SQL_SUCCESS_WITH_INFO (SQLSTATE 01S02).
    TdbDataBase database(nullptr);
    odbctest::UsePostgres(database, port_);
    // The entry is appended to the parameters, so the driver runs the setting against a table that
    // does not exist right after connecting.
    database.Params()->Add("ConnSettings=SELECT * FROM gw_odbc_no_such_table");
    database.Connect();
    EXPECT_TRUE(database.Connected());
    char name[64] = {};
    SQLSMALLINT length = 0;
    // A GetInfo call after the connect shows that the connection is usable, not only flagged as
    // connected.
    database.GetInfo(SQL_DBMS_NAME, name, sizeof name, &length);
    EXPECT_STREQ(name, "PostgreSQL");
}

TEST_F(PostgresTest, APasswordWithSemicolonAndBracesReachesTheDriverWhole)
{
    // Roles are shared by every database of the server: one per test process.
    const std::string role = "gw_odbc_brace_" + std::to_string(getpid());
    // A semicolon and both braces are characters with meaning in an ODBC connect string; the
    // connect below passes only if the driver gets the password whole.
    const std::string password = "p;w}{d";
    TdbDataBase admin(nullptr);
    odbctest::UsePostgres(admin, port_);
    admin.Connect();
    // The role is dropped first, so one left from an earlier run with the same pid does not make
    // CREATE ROLE fail.
    odbctest::ExecRaw(admin, "DROP ROLE IF EXISTS " + role);
    ASSERT_TRUE(SQL_SUCCEEDED(odbctest::ExecRaw(admin, "CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'")));

    TdbDataBase database(nullptr);
    odbctest::UsePostgres(database, port_);
    database.Params()->SetValue("UID", role);
    database.Params()->SetValue("PWD", password);
    EXPECT_NO_THROW(database.Connect());
    EXPECT_TRUE(database.Connected());
    database.Disconnect();
    // The role is dropped through the admin connection after the role's own connection has
    // disconnected.
    odbctest::ExecRaw(admin, "DROP ROLE IF EXISTS " + role);
}

}  // namespace

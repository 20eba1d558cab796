#include "platform/db/CursorReading.h"

#include "platform/db/OdbcConnection.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// The PostgreSQL driver's own connection attribute for its declare/fetch switch: read and set
// while connected, it holds for the statements run after it.
constexpr SQLINTEGER kDeclareFetchAttribute = 65539;

// Only a driver's link has the attribute (ReadsThroughCursor asks first).
void SetDeclareFetch(TLink& link, bool on) noexcept
{
    auto* driver = dynamic_cast<TOdbcLink*>(&link);
    if (driver == nullptr) return;
    SQLSetConnectAttr(driver->Handle(), kDeclareFetchAttribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLLEN>(on ? 1 : 0)),
                      SQL_IS_INTEGER);
}

}  // namespace

bool IsPostgresDriver(TLink& link)
{
    return rtl::Pos("PSQLODBC", rtl::UpperCase(link.InfoText(SQL_DRIVER_NAME))) == 1;
}

bool IsSqliteDriver(const TLink& link)
{
    return rtl::Pos("SQLITE3ODBC", rtl::UpperCase(link.InfoText(SQL_DRIVER_NAME))) == 1;
}

bool ReadsThroughCursor(TLink& link)
{
    // Attributes past 65535 belong to each driver: only this driver's own are asked.
    auto* driver = dynamic_cast<TOdbcLink*>(&link);
    if (driver == nullptr || !IsPostgresDriver(link)) return false;
    SQLINTEGER value = 0;
    return SQL_SUCCEEDED(SQLGetConnectAttr(driver->Handle(), kDeclareFetchAttribute, &value, SQL_IS_INTEGER, nullptr)) &&
           value != 0;
}

void ExecWhole(TStatement& statement, const std::string& sql)
{
    TLink& link = statement.Connection();
    if (!ReadsThroughCursor(link)) {
        statement.ExecDirect(sql);
        return;
    }
    SetDeclareFetch(link, false);
    const rtl::TScopeExit restore([&link] { SetDeclareFetch(link, true); });
    statement.ExecDirect(sql);
}

void ExecForRows(TStatement& statement, const std::string& sql)
{
    try {
        statement.ExecDirect(sql);
    } catch (const EADOError& e) {
        if (e.ConnectionLost() || e.SqlState() != "0A000" || !ReadsThroughCursor(statement.Connection())) throw;
        rtl::LogLine("The statement does not run in a server cursor; it runs once more without one", e.what());
        ExecWhole(statement, sql);
    }
}

}  // namespace db

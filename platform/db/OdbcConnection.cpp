/*
 * Implements the backend that reaches a database through the ODBC driver manager. It covers the
 * process's single environment, the connection (TOdbcLink), the statements made on it
 * (TOdbcStatement), the raising of driver errors and the conversion of ODBC date structures.
 * OdbcEnvironment is made once. Each TOdbcLink allocates a connection handle on it and opens it in
 * Connect, and OpenStatement makes statements on that handle. Statement calls that may wait on the
 * server go through Watched. Any failed call ends in Check or RaiseOdbcError, which read the
 * handle's diagnostics and mark the link lost when a record's SQLSTATE says so. Interrupt chooses
 * between the embedded library's interrupt and SQLCancel, depending on what Connect saw the driver
 * open.
 */
#include "platform/db/OdbcConnection.h"

#include "platform/db/EmbeddedDatabase.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/classes/Component.h"
#include "platform/db/CursorReading.h"
#include "platform/db/OdbcDiagnostics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"

namespace db {

// Always throws. The message is prefixed with the component's name when it has one: a component
// named "Query1" and the message "No SQL" give "Query1: No SQL".
void DatabaseError(const std::string& message, const classes::TComponent* component)
{
    if (component != nullptr && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

namespace {

// ODBC declares its string arguments as SQLCHAR pointers, some of them non-const. These helpers
// only reinterpret the string's bytes and do not copy them, so the string must live through the
// call.
const SQLCHAR* Sql(const std::string& s) { return reinterpret_cast<const SQLCHAR*>(s.c_str()); }
SQLCHAR* SqlMutable(const std::string& s) { return const_cast<SQLCHAR*>(Sql(s)); }

}  // namespace

// Only these states count as a lost connection. Any other state, including other 08 states such as
// 08001, is raised as an ordinary failure.
bool IsConnectionLostState(std::string_view sqlState)
{
    return sqlState == "08S01" || sqlState == "08003" || sqlState == "08007" || sqlState == "08006" ||
           sqlState == "57P01";
}

// Always throws. Every diagnostic record is kept in the exception, while only the non-empty
// messages are joined, one per line. A single lost-connection state among the records is enough to
// prefix the message, mark `link` lost (when one is given) and flag the error as lost.
void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view fallback, TLink* link)
{
    std::vector<TOdbcDiagRecord> records = ReadOdbcDiagRecords(&SQLGetDiagRec, handleType, handle);
    std::string message;
    bool lost = false;
    for (const TOdbcDiagRecord& r : records) {
        if (r.message.empty()) continue;
        if (!message.empty()) message += '\n';
        message += r.message;
        lost = lost || IsConnectionLostState(r.sqlState);
    }
    // The fallback is used only when the driver left no message at all, e.g. an allocation that
    // failed without diagnostics.
    if (message.empty()) message = std::string(fallback);
    if (lost) message = "The connection to the database was lost.\n" + message;
    if (lost && link != nullptr) link->MarkLost();
    throw EADOError(std::move(message), std::move(records), lost);
}

// Every connection in the process shares one environment, made on the first call. If the lambda
// throws, std::call_once leaves the flag unset, so a later call tries again.
// PrepareEmbeddedDatabase runs before the driver manager is first touched.
SQLHENV OdbcEnvironment()
{
    static SQLHENV env = SQL_NULL_HENV;
    static std::once_flag once;
    std::call_once(once, [] {
        PrepareEmbeddedDatabase();
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw EDatabaseError("Cannot allocate an ODBC environment handle");
        // ODBC requires the version attribute to be set before any connection handle is allocated
        // on the environment. A failure here frees the handle, so `env` stays null and the next
        // call retries.
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            SQLFreeHandle(SQL_HANDLE_ENV, h);
            throw EDatabaseError("Cannot set the ODBC version of the environment");
        }
        env = h;
    });
    return env;
}

// Free reports whether the driver manager freed the handle; SQLDisconnect's result is ignored.
void TLinkedOdbcCalls::Disconnect(void* connection) noexcept { SQLDisconnect(static_cast<SQLHDBC>(connection)); }

bool TLinkedOdbcCalls::Free(TOdbcHandleKind kind, void* handle) noexcept
{
    return SQL_SUCCEEDED(SQLFreeHandle(static_cast<SQLSMALLINT>(kind), handle));
}

// TOdbcHandleKind values are cast straight to ODBC handle types in Free, so each must equal its
// ODBC constant.
static_assert(static_cast<SQLSMALLINT>(TOdbcHandleKind::Environment) == SQL_HANDLE_ENV);
static_assert(static_cast<SQLSMALLINT>(TOdbcHandleKind::Connection) == SQL_HANDLE_DBC);
static_assert(static_cast<SQLSMALLINT>(TOdbcHandleKind::Statement) == SQL_HANDLE_STMT);

// Returns the driver description of the data source named `dsn`, compared case-insensitively. The
// result is empty when no environment can be made, the list ends without a match (SQL_NO_DATA is
// not a success) or the driver manager fails.
std::string DataSourceDriver(std::string_view dsn)
{
    SQLHENV env = SQL_NULL_HENV;
    try {
        env = OdbcEnvironment();
    } catch (const EDatabaseError& e) {
        rtl::LogLine("DataSourceDriver: no data sources to look up", e.what());
        return {};
    }
    std::vector<SQLCHAR> name(SQL_MAX_DSN_LENGTH + 1);
    std::vector<SQLCHAR> driver(512);
    // The first call starts at the list's head and later calls step on. The loop only ends through
    // a return.
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT driverLength = 0;
        if (!SQL_SUCCEEDED(SQLDataSources(env, direction, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                          &nameLength, driver.data(), static_cast<SQLSMALLINT>(driver.size()),
                                          &driverLength)))
            return {};
        if (rtl::SameText(reinterpret_cast<const char*>(name.data()), dsn))
            return reinterpret_cast<const char*>(driver.data());
    }
}

// ---- Connection ----------------------------------------------------------------------------

namespace {

// Timeouts are optional features: a driver that refuses one is still held to the deadline.
void SetConnectTimeout(SQLHDBC dbc, SQLINTEGER attribute, int seconds)
{
    // A negative value is sent as 0, which sets no limit. The call's result is ignored on purpose,
    // as the comment above says.
    SQLSetConnectAttr(dbc, attribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(seconds, 0))),
                      SQL_IS_UINTEGER);
}

}  // namespace

// A failed allocation is raised with the environment's diagnostics, since no connection handle
// exists yet. The login timeout must be set before SQLDriverConnect for the driver to apply it.
TOdbcLink::TOdbcLink(const TOdbcTimeouts& timeouts) : TLink(timeouts)
{
    SQLHDBC allocated = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, OdbcEnvironment(), &allocated)))
        RaiseOdbcError(SQL_HANDLE_ENV, OdbcEnvironment(), "Cannot allocate an ODBC connection handle");
    dbc_ = TOdbcOwnedHandle(TOdbcHandleKind::Connection, allocated);
    SetConnectTimeout(allocated, SQL_ATTR_LOGIN_TIMEOUT, timeouts.login);
    // The limit of requests other than queries and the login, for drivers that have one.
    SetConnectTimeout(allocated, SQL_ATTR_CONNECTION_TIMEOUT, timeouts.query);
}

TOdbcLink::~TOdbcLink() = default;

void TOdbcLink::Connect(const std::string& connectionString)
{
    // `opening` is made before the driver connects, so that afterwards it can tell whether the
    // driver opened the embedded database during this call. The 2048-byte buffer receives the
    // completed connection string.
    std::vector<SQLCHAR> out(2048);
    SQLSMALLINT outLength = 0;
    SQLRETURN rc = SQL_ERROR;
    TEmbeddedOpen opening;
    {
        // A null target: opening the connection cannot be cancelled through Interrupt, so only the
        // login timeout and the grace bound the wait. The call's scope ends before diagnostics are
        // read.
        TCall watch(*this, nullptr, LoginTimeout());
        rc = SQLDriverConnect(Handle(), nullptr, SqlMutable(connectionString), SQL_NTS, out.data(),
                              static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) RaiseOdbcError(SQL_HANDLE_DBC, Handle(), "The database connection could not be opened");
    dbc_.SetConnected(true);
    // A driver that opened the embedded database here is cancelled through it; one that opened
    // more than one connection cannot be told which, and is left to its deadline.
    embeddedDriver_ = opening.Opened() > 0;
    embedded_ = opening.Connection();
    // outLength is the full length even when the string was cut, so it is clamped. 3000 keeps 2047
    // characters, and a negative length keeps none.
    completed_.assign(reinterpret_cast<const char*>(out.data()),
                      std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(outLength, 0)), out.size() - 1));
}

// `embeddedDriver_` and `embedded_` are set by Connect, so Interrupt relies on Connect having
// succeeded.
void TOdbcLink::Interrupt(void* cancelTarget) noexcept
{
    if (embeddedDriver_)
        embedded_.Interrupt();  // the library's lock no longer makes the driver's cancel safe
    else
        SQLCancel(static_cast<SQLHSTMT>(cancelTarget));
}

std::unique_ptr<TStatement> TOdbcLink::OpenStatement() { return std::make_unique<TOdbcStatement>(*this); }

// A first try uses 512 bytes. A reported length that fills the buffer means the text was cut: for
// a length of 600, the buffer grows to 601 and the driver is asked again. Any failure gives empty
// text.
std::string TOdbcLink::InfoText(SQLUSMALLINT infoType) const
{
    std::vector<char> buf(512);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(Handle(), infoType, buf.data(), static_cast<SQLSMALLINT>(buf.size()), &length);
    if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(length) >= buf.size()) {
        buf.resize(static_cast<std::size_t>(length) + 1);
        rc = SQLGetInfo(Handle(), infoType, buf.data(), static_cast<SQLSMALLINT>(buf.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return {};
    return std::string(buf.data(), std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                                                         buf.size() - 1));
}

// A failed call answers 0, so a backend that cannot answer looks the same as one that answers 0.
// The same holds for InfoUInt16.
std::uint32_t TOdbcLink::InfoUInt32(SQLUSMALLINT infoType) const
{
    SQLUINTEGER value = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(Handle(), infoType, &value, sizeof value, nullptr))) return 0;
    return value;
}

std::uint16_t TOdbcLink::InfoUInt16(SQLUSMALLINT infoType) const
{
    SQLUSMALLINT value = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(Handle(), infoType, &value, sizeof value, nullptr))) return 0;
    return value;
}

// ---- Statement -----------------------------------------------------------------------------

TOdbcStatement::TOdbcStatement(TOdbcLink& link) : link_(link), buffer_(4096)
{
    // `buffer_` (4096 bytes) is the working buffer of GetLong and may grow there. A failed
    // allocation is raised with the connection's diagnostics and the link, so a lost connection is
    // marked.
    SQLHSTMT allocated = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, link.Handle(), &allocated)))
        RaiseOdbcError(SQL_HANDLE_DBC, link.Handle(), "Cannot allocate an ODBC statement handle", &link);
    stmt_ = TOdbcOwnedHandle(TOdbcHandleKind::Statement, allocated);
    // Optional as the login timeout is (TOdbcLink).
    if (link.QueryTimeout() > 0)
        SQLSetStmtAttr(allocated, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(link.QueryTimeout())), SQL_IS_UINTEGER);
}

// Freeing is timed like any call but gets a null target, so it is never cancelled, only given up
// after the grace.
TOdbcStatement::~TOdbcStatement()
{
    // Freeing closes an open cursor, which some drivers do on the server.
    TLink::TCall watch(link_, nullptr, link_.QueryTimeout());
    stmt_.Reset();
}

// SQL_SUCCESS_WITH_INFO passes as success. Only an outright failure raises.
void TOdbcStatement::Check(SQLRETURN rc, std::string_view what)
{
    if (!SQL_SUCCEEDED(rc)) RaiseOdbcError(SQL_HANDLE_STMT, Handle(), what, &link_);
}

void TOdbcStatement::ExecDirect(const std::string& sql)
{
    const SQLRETURN rc = Watched([&] { return SQLExecDirect(Handle(), SqlMutable(sql), SQL_NTS); });
    // A statement that touches no rows answers SQL_NO_DATA; that is no failure.
    if (rc == SQL_NO_DATA) return;
    Check(rc, "The statement failed");
}

// `inputs_` is sized once before binding because the driver keeps pointers to its elements' fields
// until execution. Resizing it afterwards would leave those pointers dangling. A null is sent as a
// one-character VARCHAR with the null indicator. Text carries its byte count and no terminator,
// with a column size of at least 1: "abc" binds with length 3, and "" with size 1.
void TOdbcStatement::BindInputs(const std::vector<TVariant>& values)
{
    inputs_.assign(values.size(), TInput{});
    for (std::size_t i = 0; i < values.size(); ++i) {
        const TVariant& v = values[i];
        TInput& in = inputs_[i];
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLPOINTER data = nullptr;
        SQLLEN length = 0;
        SQLULEN columnSize = 0;
        switch (v.Type()) {
        case TVarType::Null:
            in.indicator = SQL_NULL_DATA;
            columnSize = 1;
            break;
        case TVarType::Boolean:
            in.bit = v.AsBoolean() ? 1 : 0;
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            data = &in.bit;
            break;
        case TVarType::Integer:
            in.whole = v.AsInt64();
            cType = SQL_C_SBIGINT;
            // A server that picks a function by its argument types takes an integer for a
            // bigint parameter, not the other way round.
            sqlType = in.whole >= INT32_MIN && in.whole <= INT32_MAX ? SQL_INTEGER : SQL_BIGINT;
            data = &in.whole;
            break;
        case TVarType::Float:
            in.real = v.AsFloat();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            data = &in.real;
            break;
        default:
            in.text = v.Type() == TVarType::Decimal ? v.AsDecimalText() : v.AsString();
            in.indicator = static_cast<SQLLEN>(in.text.size());
            data = in.text.data();
            length = static_cast<SQLLEN>(in.text.size());
            columnSize = std::max<SQLULEN>(1, in.text.size());
            break;
        }
        Check(SQLBindParameter(Handle(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                               columnSize, 0, data, length, &in.indicator),
              "Cannot bind a parameter");
    }
}

void TOdbcStatement::Prepare(const std::string& sql)
{
    Check(Watched([&] { return SQLPrepare(Handle(), SqlMutable(sql), SQL_NTS); }), "The statement cannot be prepared");
}

// Answers -1 both when the driver fails and when it itself answers -1.
SQLLEN TOdbcStatement::RowCount()
{
    SQLLEN count = -1;
    if (!SQL_SUCCEEDED(SQLRowCount(Handle(), &count))) return -1;
    return count;
}

SQLSMALLINT TOdbcStatement::ColumnCount()
{
    SQLSMALLINT count = 0;
    // After a prepare the driver may ask the server.
    Check(Watched([&] { return SQLNumResultCols(Handle(), &count); }), "Cannot count the result columns");
    return count;
}

// A BINARY or VARBINARY column whose type name is "blob" (in any case) becomes LONGVARBINARY with
// size 0. No other column is changed.
void TreatBlobAsLong(TOdbcColumn& column, std::string_view typeName)
{
    if ((column.sqlType == SQL_BINARY || column.sqlType == SQL_VARBINARY) && rtl::SameText(typeName, "blob")) {
        column.sqlType = SQL_LONGVARBINARY;
        column.size = 0;
    }
}

// The name buffer starts at 256 bytes. A longer name is read by a second, unwatched call into a
// buffer of its length plus one. An unknown nullability counts as nullable, and a failed unsigned
// query leaves the column signed. The type name is read only for binary columns, into 32 bytes.
TOdbcColumn TOdbcStatement::Describe(SQLUSMALLINT column)
{
    TOdbcColumn c;
    std::vector<SQLCHAR> name(256);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    SQLRETURN rc = Watched([&] {
        return SQLDescribeCol(Handle(), column, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                              &c.sqlType, &c.size, &c.decimalDigits, &nullable);
    });
    if (SQL_SUCCEEDED(rc) && static_cast<std::size_t>(nameLength) >= name.size()) {
        name.resize(static_cast<std::size_t>(nameLength) + 1);
        rc = SQLDescribeCol(Handle(), column, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                            &c.sqlType, &c.size, &c.decimalDigits, &nullable);
    }
    Check(rc, "Cannot describe a result column");
    c.name.assign(reinterpret_cast<const char*>(name.data()),
                  std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLength, 0)), name.size() - 1));
    c.nullable = nullable != SQL_NO_NULLS;
    SQLLEN isUnsigned = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttribute(Handle(), column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
        c.isUnsigned = isUnsigned == SQL_TRUE;
    if (c.sqlType == SQL_BINARY || c.sqlType == SQL_VARBINARY) {
        char type[32] = {};
        SQLSMALLINT typeLength = 0;
        if (SQL_SUCCEEDED(SQLColAttribute(Handle(), column, SQL_DESC_TYPE_NAME, type, sizeof type, &typeLength, nullptr)))
            TreatBlobAsLong(c, type);
    }
    return c;
}

bool TOdbcStatement::Fetch()
{
    // SQL_NO_DATA ends the rows without error. Every other failure raises.
    const SQLRETURN rc = Watched([&] { return SQLFetch(Handle()); });
    if (rc == SQL_NO_DATA) return false;
    Check(rc, "Cannot fetch a row");
    return true;
}

// A driver that answers success may still keep another size. The size is therefore read back, and
// true means the exact size requested is in force.
bool TOdbcStatement::SetRowArraySize(SQLULEN rows) noexcept
{
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0)))
        return false;
    // A driver may answer 01S02 and keep a size of its own choosing.
    SQLULEN actual = 0;
    return SQL_SUCCEEDED(SQLGetStmtAttr(Handle(), SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr)) && actual == rows;
}

// True only when both attributes were taken. The caller's arrays must outlive every fetch made
// with them.
bool TOdbcStatement::SetFetchTargets(SQLULEN* rowsFetched, SQLUSMALLINT* rowStatus) noexcept
{
    return SQL_SUCCEEDED(SQLSetStmtAttr(Handle(), SQL_ATTR_ROWS_FETCHED_PTR, rowsFetched, 0)) &&
           SQL_SUCCEEDED(SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_STATUS_PTR, rowStatus, 0));
}

bool TOdbcStatement::Bind(SQLUSMALLINT column, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* indicators) noexcept
{
    return SQL_SUCCEEDED(SQLBindCol(Handle(), column, cType, data, width, indicators));
}

// Returns the statement to one row per fetch with no bound columns or targets, so later Fetch and
// Get* calls work a row at a time. The results are ignored.
void TOdbcStatement::Unbind() noexcept
{
    SQLFreeStmt(Handle(), SQL_UNBIND);
    SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    SQLSetStmtAttr(Handle(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

void TOdbcStatement::Position(SQLSETPOSIROW row)
{
    Check(SQLSetPos(Handle(), row, SQL_POSITION, SQL_LOCK_NO_CHANGE), "Cannot position on a fetched row");
}

namespace {

// An absent value is passed as a null pointer with length 0, and a present one as null-terminated.
// Only a reference to the optional is held, so the optional must outlive the call.
struct OptionalArg {
    explicit OptionalArg(const std::optional<std::string>& v) : value(v) {}
    SQLCHAR* Pointer() const { return value ? SqlMutable(*value) : nullptr; }
    SQLSMALLINT Length() const { return value ? SQL_NTS : 0; }
    const std::optional<std::string>& value;
};

}  // namespace

void TOdbcStatement::Tables(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                            const std::optional<std::string>& table, const std::optional<std::string>& tableTypes)
{
    // Only schema and table names are escaped as patterns. The catalog and the table types are
    // passed as given.
    const std::optional<std::string> s = Pattern(link_, schema);
    const std::optional<std::string> t = Pattern(link_, table);
    // The probe runs on a separate statement. Its failure raises through Check before SQLTables
    // can answer an empty list. Its local name hides the `schema` argument inside this block.
    if (IsSqliteDriver(link_)) {
        // The SQLite driver lists no table, and no error, for a file that is no database (the
        // library's error is lost in its catalogue query); its own query of the schema says so.
        TOdbcStatement schema(link_);
        schema.ExecDirect("SELECT 1 FROM sqlite_master LIMIT 1");
        schema.Fetch();
    }
    OptionalArg c(catalog), sa(s), ta(t), ty(tableTypes);
    Check(Watched([&] {
              return SQLTables(Handle(), c.Pointer(), c.Length(), sa.Pointer(), sa.Length(), ta.Pointer(), ta.Length(),
                               ty.Pointer(), ty.Length());
          }),
          "Cannot list the tables");
}

void TOdbcStatement::Columns(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                             const std::optional<std::string>& table, const std::optional<std::string>& column)
{
    const std::optional<std::string> s = Pattern(link_, schema);
    const std::optional<std::string> t = Pattern(link_, table);
    const std::optional<std::string> n = Pattern(link_, column);
    OptionalArg c(catalog), sa(s), ta(t), na(n);
    Check(Watched([&] {
              return SQLColumns(Handle(), c.Pointer(), c.Length(), sa.Pointer(), sa.Length(), ta.Pointer(), ta.Length(),
                                na.Pointer(), na.Length());
          }),
          "Cannot list the columns");
}

void TOdbcStatement::Statistics(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                                const std::string& table)
{
    // Names here are plain arguments, so none is escaped. SQL_QUICK lets the driver leave out
    // cardinality and page counts it cannot read cheaply.
    const std::optional<std::string> t(table);
    OptionalArg c(catalog), sa(schema), ta(t);
    Check(Watched([&] {
              return SQLStatistics(Handle(), c.Pointer(), c.Length(), sa.Pointer(), sa.Length(), ta.Pointer(),
                                   ta.Length(), SQL_INDEX_ALL, SQL_QUICK);
          }),
          "Cannot list the indexes");
}

void TOdbcStatement::PrimaryKeys(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                                 const std::string& table)
{
    const std::optional<std::string> t(table);
    OptionalArg c(catalog), sa(schema), ta(t);
    Check(Watched([&] {
              return SQLPrimaryKeys(Handle(), c.Pointer(), c.Length(), sa.Pointer(), sa.Length(), ta.Pointer(),
                                    ta.Length());
          }),
          "Cannot list the primary key");
}

void TOdbcStatement::TypeInfo()
{
    Check(Watched([&] { return SQLGetTypeInfo(Handle(), SQL_ALL_TYPES); }), "Cannot list the data types");
}

// Reads a long value in parts. Take text of 10000 bytes: the 4096-byte buffer yields 4095 bytes,
// and the indicator of 10000 grows the buffer to 5907. The next part's indicator of 5905 fits,
// completing the 10000 bytes. With SQL_NO_TOTAL the buffer doubles instead. The grown buffer is
// kept for later columns. A NULL answers false with empty text.
bool TOdbcStatement::GetLong(SQLUSMALLINT column, SQLSMALLINT cType, std::string& value)
{
    // Text values end in a zero byte that the driver counts out of the buffer.
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    value.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(Handle(), column, cType, buffer_.data(), static_cast<SQLLEN>(buffer_.size()),
                                        &indicator);
        // SQL_NO_DATA also answers a column already read to its end, which gives empty text and
        // true.
        if (rc == SQL_NO_DATA) return true;  // every part has been read
        Check(rc, "Cannot read a column value");
        if (indicator == SQL_NULL_DATA) return false;
        const std::size_t room = buffer_.size() - terminator;
        if (rc == SQL_SUCCESS || (indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) <= room)) {
            value.append(buffer_.data(), static_cast<std::size_t>(indicator));
            return true;
        }
        // Truncated: keep this part and make room for the rest in one go when its size is known.
        value.append(buffer_.data(), room);
        if (indicator != SQL_NO_TOTAL)
            buffer_.resize(std::max(buffer_.size(), static_cast<std::size_t>(indicator) - room + terminator + 1));
        else
            buffer_.resize(buffer_.size() * 2);
    }
}

bool TOdbcStatement::GetText(SQLUSMALLINT column, std::string& value)
{
    return GetLong(column, SQL_C_CHAR, value);
}

bool TOdbcStatement::GetBytes(SQLUSMALLINT column, std::string& value)
{
    return GetLong(column, SQL_C_BINARY, value);
}

// A single call reads the fixed-size value. Only the indicator tells NULL apart; for a NULL,
// whatever `value` now holds is not meaningful.
template <class T>
bool TOdbcStatement::GetFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& value)
{
    SQLLEN indicator = 0;
    Check(SQLGetData(Handle(), column, cType, &value, sizeof value, &indicator), "Cannot read a column value");
    return indicator != SQL_NULL_DATA;
}

bool TOdbcStatement::GetInt64(SQLUSMALLINT column, std::int64_t& value)
{
    SQLBIGINT v = 0;
    const bool notNull = GetFixed(column, SQL_C_SBIGINT, v);
    value = v;
    return notNull;
}

bool TOdbcStatement::GetDouble(SQLUSMALLINT column, double& value)
{
    return GetFixed(column, SQL_C_DOUBLE, value);
}

bool TOdbcStatement::GetBit(SQLUSMALLINT column, bool& value)
{
    SQLCHAR bit = 0;
    const bool notNull = GetFixed(column, SQL_C_BIT, bit);
    value = bit != 0;
    return notNull;
}

bool TOdbcStatement::GetDate(SQLUSMALLINT column, SQL_DATE_STRUCT& value)
{
    return GetFixed(column, SQL_C_TYPE_DATE, value);
}

bool TOdbcStatement::GetTime(SQLUSMALLINT column, SQL_TIME_STRUCT& value)
{
    return GetFixed(column, SQL_C_TYPE_TIME, value);
}

bool TOdbcStatement::GetTimestamp(SQLUSMALLINT column, SQL_TIMESTAMP_STRUCT& value)
{
    return GetFixed(column, SQL_C_TYPE_TIMESTAMP, value);
}

// ---- Dates ---------------------------------------------------------------------------------

rtl::TDateTime OdbcDateToDateTime(const SQL_DATE_STRUCT& d) { return rtl::EncodeDate(d.year, d.month, d.day); }

// SQL_TIME_STRUCT has no fraction, so milliseconds are 0.
rtl::TDateTime OdbcTimeToDateTime(const SQL_TIME_STRUCT& t) { return rtl::EncodeTime(t.hour, t.minute, t.second, 0); }

rtl::TDateTime OdbcTimestampToDateTime(const SQL_TIMESTAMP_STRUCT& ts)
{
    // The ODBC fraction counts nanoseconds, and it is rounded to milliseconds. 999600000 rounds to
    // 1000, which becomes 0 ms plus one second. That second is added as a day fraction rather than
    // passed on, so EncodeTime never receives 60 seconds. It is applied with the date's sign.
    int msec = static_cast<int>((ts.fraction + 500000u) / 1000000u);
    int second = ts.second;
    rtl::TDateTime extra = 0;
    if (msec >= 1000) {
        // The fraction rounded up to a whole second.
        msec -= 1000;
        extra = 1.0 / rtl::SecsPerDay;
    }
    const rtl::TDateTime date = rtl::EncodeDate(ts.year, ts.month, ts.day);
    const rtl::TDateTime time = rtl::EncodeTime(ts.hour, ts.minute, second, msec);
    return rtl::ComposeDateTime(date, time) + (date < 0 ? -extra : extra);
}

}  // namespace db

/*
 * Times three ways of reading a statement through raw ODBC calls. TBareOdbc holds one reader's
 * environment, connection and statement handles; it allocates them in order and frees them in
 * reverse. TTimed starts the wall and processor clocks when it is built, so each reader builds it
 * after connecting, and Done turns the counts into a TBareRead. Each reader only sums the text
 * lengths the driver reports, keeping no values. AsTheProgramReads wraps any reader to run it on a
 * worker thread.
 */
#include "BareOdbc.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/EmbeddedDatabase.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what)
{
    // std::exit does not unwind the stack, so handles held by callers are not freed through their
    // destructors; the process ends with status 1.
    std::fprintf(stderr, "bare ODBC reader: %s\n", what);
    std::exit(1);
}

struct TBareOdbc {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    explicit TBareOdbc(const std::string& odbcString)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC 3 version is set on the environment before the connection handle is allocated
        // from it, as the driver manager requires.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // Copied because SQLDriverConnect takes a non-const pointer.
        std::string cs = odbcString;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0,
                                            nullptr, SQL_DRIVER_NOPROMPT)))
            Fail("connect");
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    }
    // Frees in reverse order of allocation: statement, then the disconnected connection, then the
    // environment.
    ~TBareOdbc()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    // Copying is deleted, since two copies would free the same handles.
    TBareOdbc(const TBareOdbc&) = delete;
    TBareOdbc& operator=(const TBareOdbc&) = delete;

    void Run(const std::string& sql)
    {
        std::string text = sql;
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) Fail("select");
    }
    SQLSMALLINT Columns()
    {
        SQLSMALLINT columns = 0;
        // A statement without a result set reports 0 columns, which leaves the fetch loops with
        // nothing to read.
        SQLNumResultCols(stmt, &columns);
        return columns;
    }
};

// Times a reading: `start` runs before the clock starts, `read` is timed; the rows and bytes
// it counted are answered with the times.
class TTimed {
public:
    TTimed() : start_(Clock::now()), cpuStart_(ProcessCpuNs()) {}
    TBareRead Done(long long rows, std::size_t bytes) const
    {
        TBareRead r;
        r.seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        r.cpuSeconds = static_cast<double>(ProcessCpuNs() - cpuStart_) / 1e9;
        r.bytes = bytes;
        // Rows are reported as 0 when no byte of text was seen, for instance when every value is
        // NULL or empty.
        r.rows = bytes > 0 ? rows : 0;
        return r;
    }

private:
    Clock::time_point start_;
    long long cpuStart_;
};

}  // namespace

TBareRead ReadPerValue(const std::string& odbcString, const std::string& sql)
{
    TBareOdbc odbc(odbcString);
    // Started after connecting, so connect time is outside the measurement.
    const TTimed timed;
    odbc.Run(sql);
    const SQLSMALLINT columns = odbc.Columns();
    std::vector<char> buffer(4096);
    long long rows = 0;
    std::size_t bytes = 0;
    while (SQL_SUCCEEDED(SQLFetch(odbc.stmt))) {
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            SQLLEN indicator = 0;
            // One call per value. The indicator gives the full length even when it exceeds the
            // 4,096-byte buffer, so a 10,000-byte text adds 10,000 though only its first part is
            // copied. NULL (SQL_NULL_DATA) and unknown lengths (SQL_NO_TOTAL) are negative and
            // skipped.
            SQLGetData(odbc.stmt, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
            if (indicator > 0) bytes += static_cast<std::size_t>(indicator);
        }
        ++rows;
    }
    return timed.Done(rows, bytes);
}

TBareRead ReadBoundBlocks(const std::string& odbcString, const std::string& sql)
{
    constexpr SQLULEN kRows = 1024;
    constexpr SQLLEN kWidth = 128;
    TBareOdbc odbc(odbcString);
    const TTimed timed;
    SQLULEN fetched = 0;
    // The row array size and the fetched-rows pointer are set before execution, so each SQLFetch
    // fills up to 1,024 rows and stores how many it filled in fetched.
    SQLSetStmtAttr(odbc.stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
    SQLSetStmtAttr(odbc.stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    odbc.Run(sql);
    const auto columns = static_cast<std::size_t>(odbc.Columns());
    // Column-wise binding: each column gets 1,024 slots of 128 bytes and one indicator per slot.
    std::vector<std::vector<char>> data(columns, std::vector<char>(kRows * kWidth));
    std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(kRows));
    for (std::size_t c = 0; c < columns; ++c)
        if (!SQL_SUCCEEDED(SQLBindCol(odbc.stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, data[c].data(), kWidth,
                                      indicators[c].data())))
            Fail("bind");
    long long rows = 0;
    std::size_t bytes = 0;
    while (SQL_SUCCEEDED(SQLFetch(odbc.stmt))) {
        // Only the first fetched slots hold data: a 2,500-row result arrives in fetches of 1,024,
        // 1,024 and 452.
        for (SQLULEN row = 0; row < fetched; ++row)
            for (std::size_t c = 0; c < columns; ++c)
                if (const SQLLEN indicator = indicators[c][row]; indicator > 0)
                    bytes += static_cast<std::size_t>(indicator);
        rows += static_cast<long long>(fetched);
    }
    return timed.Done(rows, bytes);
}

TBareRead ReadBoundRows(const std::string& odbcString, const std::string& sql)
{
    constexpr SQLLEN kWidth = 256;
    TBareOdbc odbc(odbcString);
    const TTimed timed;
    odbc.Run(sql);
    const auto columns = static_cast<std::size_t>(odbc.Columns());
    std::vector<std::vector<char>> data(columns, std::vector<char>(kWidth));
    std::vector<SQLLEN> indicators(columns);
    std::vector<SQLUSMALLINT> longColumns;
    for (std::size_t c = 0; c < columns; ++c) {
        SQLLEN type = 0;
        // The concise type decides which columns count as long and are read with SQLGetData; every
        // other column is bound to 256 bytes.
        SQLColAttribute(odbc.stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        if (type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY) {
            longColumns.push_back(static_cast<SQLUSMALLINT>(c + 1));
            continue;
        }
        if (!SQL_SUCCEEDED(SQLBindCol(odbc.stmt, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, data[c].data(), kWidth,
                                      &indicators[c])))
            Fail("bind");
    }
    std::vector<char> buffer(4096);
    long long rows = 0;
    std::size_t bytes = 0;
    while (SQL_SUCCEEDED(SQLFetch(odbc.stmt))) {
        for (SQLUSMALLINT c : longColumns)
            SQLGetData(odbc.stmt, c, SQL_C_CHAR, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicators[c - 1u]);
        for (SQLLEN indicator : indicators)
            if (indicator > 0) bytes += static_cast<std::size_t>(indicator);
        ++rows;
    }
    return timed.Done(rows, bytes);
}

bool DriverKeepsGetDataInBlocks(const std::string& odbcString)
{
    TBareOdbc odbc(odbcString);
    SQLUINTEGER extensions = 0;
    // SQL_GETDATA_EXTENSIONS answers a bit mask; only the SQL_GD_BLOCK bit is tested.
    SQLGetInfo(odbc.dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    return (extensions & SQL_GD_BLOCK) != 0;
}

TBareRead AsTheProgramReads(const std::function<TBareRead()>& read)
{
    // Prepared on the calling thread before the worker starts.
    db::PrepareEmbeddedDatabase();
    TBareRead r;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            r = read();
        } catch (...) {
            // The exception is carried across threads and rethrown on the caller only after join,
            // so the thread object is not destroyed while joinable.
            error = std::current_exception();
        }
    });
    worker.join();
    if (error) std::rethrow_exception(error);
    return r;
}

}  // namespace bench

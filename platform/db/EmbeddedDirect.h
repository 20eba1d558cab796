#pragma once
// The embedded database read through SQLite's own library. A link that opens an SQLite file
// through the SQLite3 ODBC driver without a data source ("DRIVER=SQLite3;Database=<file>...")
// keeps that string everywhere (the link, the project, the ASP pages), but the data layer opens
// the file itself and gives what the driver would give (SqliteDriverRules.h): the same
// columns, values, texts, errors, schema lists, and the same timeouts and cancel, since its
// calls run on the connection's worker and are watched as the driver's are (OdbcConnection.h).
// Reading skips the driver's copies and its parsing of texts it made itself.
//
// Which strings: DRIVER names the driver that the driver manager lists with the SQLite3 ODBC
// driver's library (or is that library's path), DSN and FILEDSN are absent, Database is given,
// StepAPI=1 (as OleDbToOdbc sets it), and the driver's other keys are absent or at their
// defaults, but for NoCreat, Timeout, SyncPragma, JournalMode and FKSupport, which are done
// here as the driver does them (PRAGMA values of letters and digits only). "DirectRead=0"
// sends the string to the driver; so does any string this does not reproduce.
//
// Errors are the driver's: SQLSTATE HY000, the text "[SQLite]<the library's message> (<code>)"
// cut after 512 bytes, or one of the driver's own ("connect failed", "only one SQL statement
// allowed", "unbound parameters in query" ...).
//
// Left out on purpose: the driver's blob_import and blob_export SQL functions, which read
// and write any file the program may, named by the statement (a project's SQL is untrusted).
//
// Data layer only: the statements are used through TOdbcStatement (OdbcConnection.h), which
// hands its calls here when its link was opened directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/SqliteDriverRules.h"
#include "platform/db/Variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class TOdbcLink;
struct TOdbcColumn;

// What a connection string asks of the embedded database.
struct TEmbeddedTarget {
    std::string database;
    bool create = true;
    int busyMilliseconds = 100000;  // the driver's default
    std::string synchronous = "NORMAL";
    std::string journalMode;  // empty: the file keeps its own
    bool foreignKeys = false;
};

// The target when this layer reads the string's database itself; nullopt: its driver does.
std::optional<TEmbeddedTarget> EmbeddedTargetOf(const std::string& odbcString);

// The local date, which the driver reads a time alone in a timestamp column on.
SQL_DATE_STRUCT EmbeddedToday();

// The open database: set up as the driver sets up its connections. EADOError with the
// driver's "connect failed" when the file does not open.
class TEmbeddedDirect {
public:
    explicit TEmbeddedDirect(const TEmbeddedTarget& target);
    ~TEmbeddedDirect();
    TEmbeddedDirect(const TEmbeddedDirect&) = delete;
    TEmbeddedDirect& operator=(const TEmbeddedDirect&) = delete;

    sqlite3* Handle() const noexcept { return db_; }
    const TEmbeddedTarget& Target() const noexcept { return target_; }

    // SQLGetInfo as the driver answers it; empty / 0 for what it does not answer.
    std::string InfoText(unsigned short infoType) const;
    std::uint32_t InfoNumber(unsigned short infoType) const;

private:
    static int Busy(void* self, int count);

    TEmbeddedTarget target_;
    sqlite3* db_ = nullptr;
    std::int64_t busySince_ = 0;
};

// A statement on a direct link, doing what the driver does with it. Its calls that may wait
// on the database are watched on the link, and cancelled through the library.
class TEmbeddedStatement {
public:
    TEmbeddedStatement(TOdbcLink& link, TEmbeddedDirect& database);
    ~TEmbeddedStatement();
    TEmbeddedStatement(const TEmbeddedStatement&) = delete;
    TEmbeddedStatement& operator=(const TEmbeddedStatement&) = delete;

    void ExecDirect(const std::string& sql);
    void Prepare(const std::string& sql);
    void BindInputs(const std::vector<TVariant>& values) { inputs_ = values; }
    long long RowCount() const noexcept { return rowCount_; }
    int ColumnCount() const noexcept;
    TOdbcColumn Describe(int column) const;
    bool Fetch();

    // The current row's value `column` (1-based) as the driver holds it: true when not NULL,
    // with its text (a BLOB as X'HEX') or its bytes.
    bool Text(int column, std::string& text) const;
    bool Bytes(int column, std::string& bytes) const;
    // The query whose current row a reader takes its values from (Recordset.cpp).
    sqlite3_stmt* Row() const noexcept { return stmt_; }

    // Typed reads as the driver converts (false: NULL).
    bool GetInt64(int column, std::int64_t& value) const;
    bool GetDouble(int column, double& value) const;
    bool GetBit(int column, bool& value) const;
    bool GetDate(int column, SQL_DATE_STRUCT& value) const;
    bool GetTime(int column, SQL_TIME_STRUCT& value) const;
    bool GetTimestamp(int column, SQL_TIMESTAMP_STRUCT& value) const;

    // The driver's catalogue results (arguments as the driver is given them: patterns escaped
    // with "\").
    void Tables(const std::optional<std::string>& table, const std::optional<std::string>& tableTypes);
    void Columns(const std::optional<std::string>& table, const std::optional<std::string>& column);
    void Statistics(const std::string& table);
    void PrimaryKeys(const std::string& table);
    void TypeInfo();

private:
    struct TCatalogue;
    void Reset() noexcept;
    // What the driver does when it prepares `sql` and, when `executing`, when it runs it.
    void Compile(const std::string& sql, bool executing);
    void PrepareLibrary(const std::string& sql, bool running);
    void Bind();
    [[noreturn]] void RaiseLibraryError(int rc) const;
    template <class Call>
    auto Watched(Call call);
    void SetCatalogue(std::unique_ptr<TCatalogue> catalogue);
    // The names of the tables a catalogue pattern finds, as the driver's query lists them.
    std::vector<std::string> TablesLike(const std::optional<std::string>& pattern, const char* typeCondition);
    // The rows of a statement run to its end (a catalogue's own query).
    std::vector<TDriverRow> QueryRows(const char* sql, const std::vector<std::string>& arguments);

    TOdbcLink& link_;
    TEmbeddedDirect& database_;
    sqlite3_stmt* stmt_ = nullptr;
    bool deferred_ = false;  // a query: stepped as it is fetched
    bool done_ = false;
    long long rowCount_ = 0;
    int markers_ = 0;
    std::vector<TVariant> inputs_;
    std::unique_ptr<TCatalogue> catalogue_;
};

}  // namespace db

#pragma once
// The data layer's embedded backend (Link.h): the embedded database opened and read through
// SQLite's own library. A link that opens an SQLite file through the SQLite3 ODBC driver
// without a data source ("DRIVER=SQLite3;Database=<file>...") keeps that string everywhere (the
// link, the project, the ASP pages), but the data layer opens the file itself and gives what
// the driver would give (SqliteDriverRules.h): the same columns, values, texts, errors, schema
// lists, and the same timeouts. Reading skips the driver's copies and its parsing of texts it
// made itself. The link owns its connection (sqlite3*); its statements read their rows from
// it; a call that outlasts its timeout, or is cancelled, is ended by the link itself with the
// library's interrupt on that connection (TEmbeddedLink::Interrupt), whatever else the process
// has registered with the library.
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
// and write any file the program may, named by the statement (a project's SQL is untrusted);
// the library's load_extension is never switched on.
//
// Data layer only: made by TOdbcConnection::Connect when EmbeddedTargetOf accepts the string.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Link.h"
#include "platform/db/SqliteDriverRules.h"
#include "platform/db/Variant.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace db {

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

// The open database: set up as the driver sets up its connections (Connect), with EADOError
// and the driver's "connect failed" when the file does not open.
class TEmbeddedLink final : public TLink {
public:
    TEmbeddedLink(const TEmbeddedTarget& target, const TOdbcTimeouts& timeouts);
    ~TEmbeddedLink() override;

    // Opens the target's file; the string was read already (EmbeddedTargetOf).
    void Connect(const std::string& connectionString) override;
    std::unique_ptr<TStatement> OpenStatement() override;
    // Empty: no driver completed the string.
    const std::string& CompletedString() const noexcept override;
    // SQLGetInfo as the driver answers it; empty / 0 for what it does not answer.
    std::string InfoText(SQLUSMALLINT infoType) const override;
    std::uint32_t InfoUInt32(SQLUSMALLINT infoType) const override;
    std::uint16_t InfoUInt16(SQLUSMALLINT infoType) const override;
    bool HasServer() const noexcept override { return false; }

    sqlite3* Handle() const noexcept { return db_; }
    const TEmbeddedTarget& Target() const noexcept { return target_; }

private:
    // sqlite3_interrupt on this link's own connection.
    void Interrupt(void* cancelTarget) noexcept override;
    static int Busy(void* self, int count);

    TEmbeddedTarget target_;
    sqlite3* db_ = nullptr;
    std::int64_t busySince_ = 0;
};

// A statement on the embedded link, doing what the driver does with it. Its calls that may wait
// on the database are watched on the link, and cancelled through it.
class TEmbeddedStatement final : public TStatement {
public:
    explicit TEmbeddedStatement(TEmbeddedLink& link);
    ~TEmbeddedStatement() override;

    TLink& Connection() const noexcept override { return link_; }

    void ExecDirect(const std::string& sql) override;
    void Prepare(const std::string& sql) override;
    void BindInputs(const std::vector<TVariant>& values) override { inputs_ = values; }
    SQLLEN RowCount() override { return static_cast<SQLLEN>(rowCount_); }
    SQLSMALLINT ColumnCount() override { return static_cast<SQLSMALLINT>(ResultColumns()); }
    TOdbcColumn Describe(SQLUSMALLINT column) override;
    bool Fetch() override;

    // The current row's value `column` (1-based) as the driver holds it: true when not NULL,
    // with its text (a BLOB as X'HEX') or its bytes.
    bool GetText(SQLUSMALLINT column, std::string& value) override { return Text(column, value); }
    bool GetBytes(SQLUSMALLINT column, std::string& value) override { return Bytes(column, value); }

    // The current row of a query as the library holds it, for a reader that stores the values
    // itself (Recordset.cpp). A cell is one value of it, found once: each of the library's
    // column calls finds the value again and settles the connection's error state, which costs
    // more than reading the value it finds. Only the statement's own thread reads it, as every
    // call on the statement; its views hold until the next Fetch. The library hands the value
    // out unprotected: read outside the connection's lock, which the library keeps only when
    // PrepareEmbeddedDatabase could not set it up for one thread per connection (it logs that).
    // Then too only this thread uses the connection while it reads, so nothing else can change
    // the value under it.
    enum class TCellKind { Null, Integer, Float, Text, Blob };
    class TCell {
    public:
        TCellKind Kind() const noexcept { return kind_; }
        std::int64_t Integer() const noexcept;
        double Float() const noexcept;
        std::string_view Blob() const noexcept;
        // What the driver holds of a value that is no BLOB: an integer as its digits (written
        // into `room`), anything else as the library's text of it, as far as its first zero byte.
        std::string_view DriverText(char (&room)[24]) const noexcept;

    private:
        friend class TEmbeddedStatement;
        TCell(sqlite3_value* value, TCellKind kind) noexcept : value_(value), kind_(kind) {}
        sqlite3_value* value_;
        TCellKind kind_;
    };
    // `column` is 0-based.
    TCell Cell(int column) const noexcept;

    // Typed reads as the driver converts (false: NULL).
    bool GetInt64(SQLUSMALLINT column, std::int64_t& value) override;
    bool GetDouble(SQLUSMALLINT column, double& value) override;
    bool GetBit(SQLUSMALLINT column, bool& value) override;
    bool GetDate(SQLUSMALLINT column, SQL_DATE_STRUCT& value) override;
    bool GetTime(SQLUSMALLINT column, SQL_TIME_STRUCT& value) override;
    bool GetTimestamp(SQLUSMALLINT column, SQL_TIMESTAMP_STRUCT& value) override;

    // The driver's catalogue results; catalogue and schema are ignored, as the driver does.
    void Tables(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                const std::optional<std::string>& table, const std::optional<std::string>& tableTypes) override;
    void Columns(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                 const std::optional<std::string>& table, const std::optional<std::string>& column) override;
    void Statistics(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                    const std::string& table) override;
    void PrimaryKeys(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                     const std::string& table) override;
    void TypeInfo() override;

private:
    struct TCatalogue;
    bool Text(int column, std::string& text) const;
    bool Bytes(int column, std::string& bytes) const;
    int ResultColumns() const noexcept;
    void Reset() noexcept;
    // What the driver does when it prepares `sql` and, when `executing`, when it runs it.
    void Compile(const std::string& sql, bool executing);
    void PrepareLibrary(const std::string& sql, bool running);
    void Bind();
    [[noreturn]] void RaiseLibraryError(int rc) const;
    template <class Call>
    auto Watched(Call call);
    void SetCatalogue(std::unique_ptr<TCatalogue> catalogue);
    // Catalogue lists for patterns as the driver is given them (escaped with "\").
    void ListTables(const std::optional<std::string>& table, const std::optional<std::string>& tableTypes);
    void ListColumns(const std::optional<std::string>& table, const std::optional<std::string>& column);
    // The names of the tables a catalogue pattern finds, as the driver's query lists them.
    std::vector<std::string> TablesLike(const std::optional<std::string>& pattern, const char* typeCondition);
    // The rows of a statement run to its end (a catalogue's own query).
    std::vector<TDriverRow> QueryRows(const char* sql, const std::vector<std::string>& arguments);

    TEmbeddedLink& link_;
    sqlite3_stmt* stmt_ = nullptr;
    bool deferred_ = false;  // a query: stepped as it is fetched
    bool done_ = false;
    long long rowCount_ = 0;
    int markers_ = 0;
    std::vector<TVariant> inputs_;
    std::unique_ptr<TCatalogue> catalogue_;
};

}  // namespace db

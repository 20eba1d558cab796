#pragma once
// The data layer's ODBC backend (Link.h): one process-wide environment, connections and
// statements that free their handles, results checked into EADOError with every diagnostic
// record kept whole (OdbcDiagnostics.h), and typed reads of result columns. Calls that may
// wait on the server have a deadline (TLink), and the connection that runs them on its worker
// (TOdbcConnection) serves both backends.
//
// Text crosses the interface as UTF-8 through the narrow (SQL_C_CHAR) calls: the SQLite
// driver stores UTF-8, and the PostgreSQL Unicode driver hands it out unchanged. Column
// values are read with SQLGetData into buffers that grow with the value, so neither a
// multi-byte character nor a driver that does not enforce a column's declared length can cut
// a value short. 64-bit integers are read as SQL_C_SBIGINT and decimals as their text.
//
// This header is the data layer's own: it brings in the ODBC headers, so only the layer's
// sources include it; its public headers hold these objects through forward declarations.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/db/DbErrors.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/Link.h"
#include "platform/db/OdbcHandleOwner.h"
#include "platform/db/Variant.h"
#include "platform/rtl/DateTime.h"

namespace db {

class TConnectionWorker;
struct TConnectionJob;

// True for the SQLSTATEs that mean the link to the server is gone.
bool IsConnectionLostState(std::string_view sqlState);

// Raises EADOError for a failed call: the records' messages (OdbcDiagnostics.h) one per line
// (or `fallback` when the driver left none). A lost connection is said plainly first, and
// marks `link` (the connection the call was made on) lost.
[[noreturn]] void RaiseOdbcError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view fallback,
                                 TLink* link = nullptr);

// The linked driver manager's calls that free handles (for TOdbcHandle).
struct TLinkedOdbcCalls {
    static void Disconnect(void* connection) noexcept;
    static bool Free(TOdbcHandleKind kind, void* handle) noexcept;
};
using TOdbcOwnedHandle = TOdbcHandle<TLinkedOdbcCalls>;

// The process-wide ODBC 3 environment, allocated on first use, after the embedded database's
// library is set up (PrepareEmbeddedDatabase).
SQLHENV OdbcEnvironment();

// A driver's connection: its handle and what the driver said when it connected. Owned jointly
// by the connection object and by the work that runs on it, which may outlive the connection
// object when a call into the driver is given up; the last owner disconnects and frees the
// handle, on whichever thread it is. A call that outlasts its timeout is cancelled with
// SQLCancel on its statement, or, for a driver that opened the embedded database's library in
// this process, with that library's interrupt (EmbeddedDatabase.h).
class TOdbcLink final : public TLink {
public:
    // Allocates the handle and hands the driver the timeouts (a driver that knows none of
    // them still has the deadline of the waiting thread).
    explicit TOdbcLink(const TOdbcTimeouts& timeouts);
    ~TOdbcLink() override;

    // SQLDriverConnect without prompting; EADOError on failure.
    void Connect(const std::string& connectionString) override;
    std::unique_ptr<TStatement> OpenStatement() override;
    const std::string& CompletedString() const noexcept override { return completed_; }
    std::string InfoText(SQLUSMALLINT infoType) const override;
    std::uint32_t InfoUInt32(SQLUSMALLINT infoType) const override;
    std::uint16_t InfoUInt16(SQLUSMALLINT infoType) const override;
    bool HasServer() const noexcept override { return true; }

    SQLHDBC Handle() const noexcept { return static_cast<SQLHDBC>(dbc_.Get()); }

private:
    void Interrupt(void* cancelTarget) noexcept override;

    TOdbcOwnedHandle dbc_;
    std::string completed_;
    // A connection of the embedded database is cancelled through its library (see
    // EmbeddedDatabase.h); set by Connect, before any call can be cancelled.
    bool embeddedDriver_ = false;
    TEmbeddedConnection embedded_;
};

// A connection of either backend, and the worker thread its calls run on.
// Every call that may wait on the database runs on the connection's worker, a thread that each
// connection keeps for as long as its link is in use and that runs its work one piece after
// another (Run), while the calling thread waits with a deadline, keeping the windows painted
// (rtl/BusyWait.h). The driver is given the timeouts too and normally ends a slow call itself,
// with its own message. When it does not (a server that is stopped or cut off answers nothing,
// not even a cancel), the call is cancelled a second past its timeout, and given up after the
// link's grace: the connection is reported lost ("The database did not answer within N
// seconds.") and the next use opens a new one. The worker that is still inside the call keeps
// what it uses (the link, its statements and their buffers), frees them once the call lets it
// go, and ends; the next connect starts a worker of its own. Nothing is freed while another
// thread is inside it. Closing or destroying a connection ends an idle worker at once (it is
// joined, so none outlives its connection to run while the process ends); only a worker still
// inside a call is left to end by itself.
class TOdbcConnection {
public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    // The limits of the next connect; the query timeout holds at once for new statements.
    void SetTimeouts(const TOdbcTimeouts& timeouts);
    const TOdbcTimeouts& Timeouts() const noexcept { return timeouts_; }
    // What a cancelled call is given to return before the link is given up (TLink), from now on.
    void SetCancelGrace(std::chrono::milliseconds grace);

    // Opens a new connection (closing this one first) on a new worker, with the login timeout:
    // the embedded database's own backend when the string asks for it (EmbeddedTargetOf), a
    // driver's otherwise. EADOError on failure (nothing stays allocated, and the worker ends).
    void Connect(const std::string& connectionString);
    // Waits for started work (watched), then closes the link and ends the worker; work still
    // running then (a wait for it is under way further up, or it was given up) finishes alone.
    void Disconnect() noexcept;
    // False once the link is lost (TLink::Lost), even while work started on it still runs;
    // Run and Settle close a lost link once its work is over.
    bool Connected() const noexcept { return link_ != nullptr && !link_->Lost(); }
    // The completed connection string the driver returned; empty while closed.
    const std::string& CompletedString() const noexcept;

    // SQLGetInfo for text and numeric answers, after started work is waited for; empty / 0
    // while closed, when the backend does not answer or the wait fails.
    std::string InfoText(SQLUSMALLINT infoType);
    std::uint32_t InfoUInt32(SQLUSMALLINT infoType);
    std::uint16_t InfoUInt16(SQLUSMALLINT infoType);

    // Runs `work(link)` on the connection's worker while this thread waits, and answers what it
    // answers (its exception is raised here). `work` opens its statements on the link and
    // must own everything else it touches (capture by value): when its call is given up it
    // runs on alone (its worker with it), after this call has raised EADOError and the
    // connection is closed. EDatabaseError while closed, or while other work runs on the
    // connection.
    template <class Work>
    auto Run(Work work) -> std::invoke_result_t<Work&, TLink&>
    {
        using Result = std::invoke_result_t<Work&, TLink&>;
        if constexpr (std::is_void_v<Result>) {
            RunWork(std::function<void(TLink&)>(std::move(work)));
        } else {
            auto result = std::make_shared<std::optional<Result>>();
            RunWork([result, work = std::move(work)](TLink& link) mutable { result->emplace(work(link)); });
            return std::move(**result);
        }
    }

    // Starts `work(link)` on the connection's worker and returns at once, for work whose outcome
    // is wanted later (rows read ahead while the program goes through those it has). `work`
    // must catch what it raises and own what it touches, as Run's must. The next Run, Settle
    // or Disconnect waits for it first, watched like Run's own work. False (nothing started)
    // while closed, while other work runs or while started work is not yet waited for.
    bool Start(std::function<void(TLink&)> work);
    // Waits for the started work, if any: EADOError when its call is given up (the connection
    // is closed then, as by Run); EDatabaseError while other work runs.
    void Settle();
    // Whether started work still runs (it is not waited for yet, and has not ended).
    bool Working() const;

private:
    void RunWork(std::function<void(TLink&)> work);
    // Waits for `job` on `link` with the deadline of its calls; gives the link up (Abandon)
    // when a cancelled call does not return.
    static void WaitJob(const std::shared_ptr<TLink>& link, TConnectionJob& job);
    // Settle for the calls that answer nothing on failure: false when the wait failed.
    bool Settled() noexcept;
    // After work on the link: a link given up or lost is let go, and its worker with it.
    void DropLinkIfGone() noexcept;

    std::shared_ptr<TLink> link_;
    std::unique_ptr<TConnectionWorker> worker_;  // set exactly while link_ is
    TOdbcTimeouts timeouts_;
    std::chrono::milliseconds cancelGrace_ = kDefaultCancelGrace;
    bool running_ = false;
    std::shared_ptr<TConnectionJob> started_;  // work started and not yet waited for
};

// SQLite's driver calls its unbounded BLOB a 255-byte binary: a binary column whose type name
// is "blob" becomes a long one, read whole.
void TreatBlobAsLong(TOdbcColumn& column, std::string_view typeName);

// A statement on a driver's link (TStatement), which can also fetch rows in blocks into
// bound columns.
class TOdbcStatement final : public TStatement {
public:
    explicit TOdbcStatement(TOdbcLink& link);
    ~TOdbcStatement() override;

    SQLHSTMT Handle() const noexcept { return static_cast<SQLHSTMT>(stmt_.Get()); }
    TLink& Connection() const noexcept override { return link_; }

    void ExecDirect(const std::string& sql) override;
    void Prepare(const std::string& sql) override;
    // Whole numbers are bound 32-bit when they fit.
    void BindInputs(const std::vector<TVariant>& values) override;
    SQLLEN RowCount() override;
    SQLSMALLINT ColumnCount() override;
    TOdbcColumn Describe(SQLUSMALLINT column) override;
    bool Fetch() override;

    // ---- Block fetches -------------------------------------------------------------------
    // Rows per fetch; false when the driver refuses that many (or answers another number).
    bool SetRowArraySize(SQLULEN rows) noexcept;
    // Where a fetch writes the number of rows it fetched and each row's status.
    bool SetFetchTargets(SQLULEN* rowsFetched, SQLUSMALLINT* rowStatus) noexcept;
    // Binds a column (column-wise: `width` bytes per row); false when the driver refuses.
    bool Bind(SQLUSMALLINT column, SQLSMALLINT cType, void* data, SQLLEN width, SQLLEN* indicators) noexcept;
    // Drops every binding and goes back to one row per fetch.
    void Unbind() noexcept;
    // Makes row `row` (1-based) of the fetched block the one SQLGetData reads.
    void Position(SQLSETPOSIROW row);

    void Tables(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                const std::optional<std::string>& table, const std::optional<std::string>& tableTypes) override;
    void Columns(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                 const std::optional<std::string>& table, const std::optional<std::string>& column) override;
    void TypeInfo() override;
    void Statistics(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                    const std::string& table) override;
    void PrimaryKeys(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                     const std::string& table) override;

    bool GetText(SQLUSMALLINT column, std::string& value) override;
    bool GetBytes(SQLUSMALLINT column, std::string& value) override;
    bool GetInt64(SQLUSMALLINT column, std::int64_t& value) override;
    bool GetDouble(SQLUSMALLINT column, double& value) override;
    bool GetBit(SQLUSMALLINT column, bool& value) override;
    bool GetDate(SQLUSMALLINT column, SQL_DATE_STRUCT& value) override;
    bool GetTime(SQLUSMALLINT column, SQL_TIME_STRUCT& value) override;
    bool GetTimestamp(SQLUSMALLINT column, SQL_TIMESTAMP_STRUCT& value) override;

private:
    // Runs `call` (a call into the driver on this statement) watched.
    template <class Call>
    SQLRETURN Watched(Call call)
    {
        if (link_.Abandoned()) TLink::RaiseNoAnswer(link_.QueryTimeout());
        TLink::TCall watch(link_, Handle(), link_.QueryTimeout());
        return call();
    }
    template <class T>
    bool GetFixed(SQLUSMALLINT column, SQLSMALLINT cType, T& value);
    bool GetLong(SQLUSMALLINT column, SQLSMALLINT cType, std::string& value);
    void Check(SQLRETURN rc, std::string_view what);

    struct TInput {
        std::int64_t whole = 0;
        double real = 0;
        unsigned char bit = 0;
        std::string text;
        SQLLEN indicator = 0;
    };

    TOdbcLink& link_;
    TOdbcOwnedHandle stmt_;
    std::vector<char> buffer_;
    // The bound input parameters' data; the driver reads it when the statement runs.
    std::vector<TInput> inputs_;
};

// Date and time structures ↔ the class library's date-time values (milliseconds kept,
// rounded from the fraction's nanoseconds). EConvertError for a date the calendar lacks.
rtl::TDateTime OdbcDateToDateTime(const SQL_DATE_STRUCT& d);
rtl::TDateTime OdbcTimeToDateTime(const SQL_TIME_STRUCT& t);
rtl::TDateTime OdbcTimestampToDateTime(const SQL_TIMESTAMP_STRUCT& ts);

}  // namespace db

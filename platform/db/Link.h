#pragma once
// A connection of the data layer to one database, and the statements run on it: one interface
// with two backends, chosen once when the link is made (TOdbcConnection::Connect):
//   - a driver's connection through the ODBC driver manager (TOdbcLink, OdbcConnection.h);
//   - the embedded database opened and read through its own library (TEmbeddedLink,
//     embedded/EmbeddedLink.h), answering as that database's driver would.
// The rest of the layer holds a TLink& and a TStatement and never asks which it has, but where
// reading a result can take a shorter way (Recordset.cpp).
//
// Both speak the driver interface's vocabulary (SQL types, SQLGetInfo types, date structures,
// EADOError with SQLSTATEs), since that is what the layer above was written against.
//
// A database that stops answering must not keep the program waiting: every call on a link that
// may wait on the database is made on the connection's worker (ConnectionWorker.h) inside a
// TCall, which the waiting thread watches (Overdue). A call that outlasts its timeout by a
// second is cancelled through the link's backend (Interrupt, from a thread of its own); one
// that still has not returned after the link's grace (2 s unless set) is given up: the link is
// abandoned, its further calls fail at once, and the connection is reported lost.
//
// Data layer only: this header brings in the ODBC headers.

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace db {

class TStatement;

// The state of the lost connection TLink::RaiseNoAnswer reports: the database did not answer
// in time.
inline constexpr const char* kNoAnswerState = "HYT00";

// The time limits of a connection, in seconds; 0 sets none.
struct TOdbcTimeouts {
    int login = 0;  // opening the connection
    int query = 0;  // each call of a statement into the database
};

// How long a cancelled call is given to return before the link is given up, unless set.
inline constexpr std::chrono::milliseconds kDefaultCancelGrace{2000};

class TLink : public std::enable_shared_from_this<TLink> {
public:
    virtual ~TLink();
    TLink(const TLink&) = delete;
    TLink& operator=(const TLink&) = delete;

    // Opens the connection (on the worker, watched with the login timeout); EADOError on failure.
    virtual void Connect(const std::string& connectionString) = 0;
    // A new statement on this link, with its query timeout.
    virtual std::unique_ptr<TStatement> OpenStatement() = 0;
    // The completed connection string the driver returned; empty where no driver connected.
    virtual const std::string& CompletedString() const noexcept = 0;
    // SQLGetInfo for text and numeric answers; empty / 0 for what the backend does not answer.
    virtual std::string InfoText(SQLUSMALLINT infoType) const = 0;
    virtual std::uint32_t InfoUInt32(SQLUSMALLINT infoType) const = 0;
    virtual std::uint16_t InfoUInt16(SQLUSMALLINT infoType) const = 0;
    // False for a database inside this process, which cannot be lost between calls.
    virtual bool HasServer() const noexcept = 0;

    int QueryTimeout() const noexcept { return queryTimeout_; }
    void SetQueryTimeout(int seconds) noexcept { queryTimeout_ = seconds; }
    int LoginTimeout() const noexcept { return loginTimeout_; }
    // What a cancelled call is given to return before the link is given up.
    std::chrono::milliseconds CancelGrace() const noexcept { return cancelGrace_; }
    void SetCancelGrace(std::chrono::milliseconds grace) noexcept { cancelGrace_ = grace; }

    // The waiting thread gave the work up: its further calls fail at once.
    bool Abandoned() const noexcept { return abandoned_; }
    void Abandon() noexcept { abandoned_ = true; }
    // A call on it reported the connection lost: whatever path made the call, the connection
    // counts as closed from then on, and its next use opens a new one.
    bool Lost() const noexcept { return lost_; }
    void MarkLost() noexcept { lost_ = true; }
    // EADOError saying the connection was lost after `seconds` without an answer.
    [[noreturn]] static void RaiseNoAnswer(int seconds);

    // A call that may wait on the database, for as long as it runs: the waiting thread watches
    // it (Overdue). `cancelTarget` is handed to the link's Interrupt to end it (the backend's
    // own handle for it), or null for a call that cannot be cancelled.
    class TCall {
    public:
        TCall(TLink& link, void* cancelTarget, int timeoutSeconds) noexcept;
        ~TCall();
        TCall(const TCall&) = delete;
        TCall& operator=(const TCall&) = delete;

    private:
        TLink& link_;
    };

    // What the waiting thread knows of the call in progress and of the call it has cancelled.
    struct TWatch {
        // The call last seen in progress, and when it was first seen: a call is timed from
        // then, one wait slice late at most, since calls are too many (a fetch each) to read
        // the clock for every one of them.
        std::uint64_t seen = 0;
        std::chrono::steady_clock::time_point seenSince;
        bool cancelled = false;
        std::uint64_t serial = 0;
        std::chrono::steady_clock::time_point since;
        int timeout = 0;
    };
    // Called by the waiting thread between its waits: cancels the call in progress (from a
    // thread of its own, since a cancel too may wait on the database) once it outlasts its
    // timeout by a second; true once a cancelled call has still not returned after the grace.
    // Never blocks.
    bool Overdue(TWatch& watch);

protected:
    explicit TLink(const TOdbcTimeouts& timeouts);
    // Ends the call in progress, which was made with `cancelTarget` (not null); called from a
    // thread of its own while that call is still inside it. Must be safe against that call.
    virtual void Interrupt(void* cancelTarget) noexcept = 0;

private:
    void Cancel(std::uint64_t serial) noexcept;

    const int loginTimeout_;
    std::atomic<int> queryTimeout_;
    std::atomic<std::chrono::milliseconds> cancelGrace_{kDefaultCancelGrace};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> lost_{false};

    // The call in progress, written by the thread making calls and read by the waiting thread.
    // A fetch is a call, so starting and ending one takes no lock: the only thing a call must
    // wait for is a cancel of it in progress (its target must outlive the cancel), and the
    // two sides learn of each other through `callActive_` and `cancelling_` (see Cancel).
    std::atomic<bool> callActive_{false};
    std::atomic<std::uint64_t> callSerial_{0};
    std::atomic<int> callTimeout_{0};
    std::atomic<void*> callTarget_{nullptr};
    std::atomic<bool> cancelling_{false};
    std::mutex cancelMutex_;  // held by a cancel for as long as it runs
};

// One column of a result as SQLDescribeCol reports it.
struct TOdbcColumn {
    std::string name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT decimalDigits = 0;
    bool nullable = true;
    bool isUnsigned = false;
};

// A statement on a link, with the link's query timeout; made by TLink::OpenStatement in the
// work that TOdbcConnection::Run runs. Its calls that may wait on the database are watched
// (TLink::TCall). Errors are EADOError as the driver reports them.
class TStatement {
public:
    virtual ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    virtual TLink& Connection() const noexcept = 0;

    virtual void ExecDirect(const std::string& sql) = 0;
    // Prepares without running (the result columns can be described).
    virtual void Prepare(const std::string& sql) = 0;
    // Binds `values` to the statement's markers 1, 2, ... as input parameters, held by the
    // statement until it goes: whole numbers as integers, floats as doubles, Booleans as bits,
    // nulls as null, everything else as its text (decimals exactly).
    virtual void BindInputs(const std::vector<TVariant>& values) = 0;
    // Rows affected by the last statement (-1 when the backend cannot tell).
    virtual SQLLEN RowCount() = 0;
    virtual SQLSMALLINT ColumnCount() = 0;
    virtual TOdbcColumn Describe(SQLUSMALLINT column) = 0;
    // Next row; false at the end of the rows.
    virtual bool Fetch() = 0;

    // Catalogue functions; a null argument is passed as NULL. Pattern arguments are taken
    // literally: their wildcard characters are escaped when the backend has an escape, and the
    // escape character itself is matched by "_", so the caller compares the rows with the
    // names it asked for.
    virtual void Tables(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                        const std::optional<std::string>& table, const std::optional<std::string>& tableTypes) = 0;
    virtual void Columns(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                         const std::optional<std::string>& table, const std::optional<std::string>& column) = 0;
    // Every data type the backend has.
    virtual void TypeInfo() = 0;
    // The indexes of one table (every index, statistics as the backend has them) and its
    // primary-key columns. Names here are plain arguments, not patterns.
    virtual void Statistics(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                            const std::string& table) = 0;
    virtual void PrimaryKeys(const std::optional<std::string>& catalog, const std::optional<std::string>& schema,
                             const std::string& table) = 0;

    // Typed reads of a column of the current row (1-based). Each answers false for NULL.
    virtual bool GetText(SQLUSMALLINT column, std::string& value) = 0;
    virtual bool GetBytes(SQLUSMALLINT column, std::string& value) = 0;
    virtual bool GetInt64(SQLUSMALLINT column, std::int64_t& value) = 0;
    virtual bool GetDouble(SQLUSMALLINT column, double& value) = 0;
    virtual bool GetBit(SQLUSMALLINT column, bool& value) = 0;
    virtual bool GetDate(SQLUSMALLINT column, SQL_DATE_STRUCT& value) = 0;
    virtual bool GetTime(SQLUSMALLINT column, SQL_TIME_STRUCT& value) = 0;
    virtual bool GetTimestamp(SQLUSMALLINT column, SQL_TIMESTAMP_STRUCT& value) = 0;

    // Catalogue results read by column number, NULL as empty text / nullopt.
    std::string TextOf(SQLUSMALLINT column);
    std::optional<std::int64_t> IntOf(SQLUSMALLINT column);

protected:
    TStatement() = default;
    // `name` as a catalogue pattern argument, escaped with the link's escape (no argument
    // stays none).
    static std::optional<std::string> Pattern(const TLink& link, const std::optional<std::string>& name);
};

}  // namespace db

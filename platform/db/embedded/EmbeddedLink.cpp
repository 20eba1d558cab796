#include "platform/db/embedded/EmbeddedLink.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/EmbeddedDatabase.h"
#include "platform/db/OdbcDiagnostics.h"
#include "platform/db/OdbcConnection.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// ---- Which strings are read here -----------------------------------------------------------

bool IsDriverLibrary(std::string_view path)
{
    // Only the file name after the last '/' is tested, by its prefix, so "libsqlite3odbc.so" and a
    // full path to it both pass.
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return file.rfind("libsqlite3odbc", 0) == 0;
}

// Whether the driver manager's driver `name` (or the library `name` names) is the SQLite3 ODBC
// driver. A name it does not list is not: its connect fails there, as it would here.
bool IsSqlite3Driver(const std::string& name)
{
    // A library named by its path, or by its file name (the driver manager finds it as the
    // system finds libraries).
    if (name.find('/') != std::string::npos || (IsDriverLibrary(name) && name.find(".so") != std::string::npos))
        return IsDriverLibrary(name);
    // Otherwise `name` is a driver manager entry: the list of drivers is walked until a
    // description matches, and that entry's Driver attribute is checked.
    SQLHENV env = SQL_NULL_HENV;
    try {
        // A failure to get the environment is logged and reads as not the driver, so
        // EmbeddedTargetOf gives nullopt.
        env = OdbcEnvironment();
    } catch (const EDatabaseError& e) {
        rtl::LogLine("The embedded database's driver cannot be looked up", e.what());
        return false;
    }
    std::vector<SQLCHAR> description(512);
    std::vector<SQLCHAR> attributes(4096);
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        // SQL_NO_DATA at the end of the list, or any failure, ends the walk with false. A
        // description or attribute list longer than its buffer comes back cut and is still read.
        if (!SQL_SUCCEEDED(SQLDrivers(env, direction, description.data(), static_cast<SQLSMALLINT>(description.size()),
                                      &descriptionLength, attributes.data(),
                                      static_cast<SQLSMALLINT>(attributes.size()), &attributesLength)))
            return false;
        // The first entry whose description matches, ignoring case, decides the answer; later
        // entries of the same name are never looked at.
        if (!rtl::SameText(reinterpret_cast<const char*>(description.data()), name)) continue;
        // Pairs "key=value", each ended by a zero byte.
        const auto* at = reinterpret_cast<const char*>(attributes.data());
        // The reported length can exceed the buffer when the list was cut, hence the min; a
        // negative length reads as an empty list.
        const char* const end = at + std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(attributesLength, 0)),
                                                           attributes.size());
        // Stops at the empty pair that ends the list, or at the buffer's end; an entry without a
        // Driver attribute is not the driver.
        for (; at < end && *at != '\0'; at += std::strlen(at) + 1)
            if (std::strncmp(at, "Driver=", 7) == 0) return IsDriverLibrary(at + 7);
        return false;
    }
}

// The driver's switches: "" and "0" off, "1" on; anything else it might read otherwise.
std::optional<bool> Switch(const std::string& value)
{
    // Example: "" and "0" give false, "1" gives true and "yes" gives nullopt, which makes the
    // caller give up reading directly.
    if (value.empty() || value == "0") return false;
    if (value == "1") return true;
    return std::nullopt;
}

bool IsPlainWord(const std::string& value, std::size_t longest)
{
    return value.size() <= longest &&
           std::all_of(value.begin(), value.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The keys the driver knows, that nothing here does: read here only when off.
constexpr const char* kOffKeys[] = {"NoTXN", "ShortNames", "LongNames", "NoWCHAR", "BigInt",
                                    "JDConv", "LoadExt", "Tracefile", "OEMCP"};

// One of the driver's keys into `target`; false when this one is not reproduced here.
bool TakeKey(const TConnectionParam& p, TEmbeddedTarget& target)
{
    const std::string& v = p.value;
    const auto is = [&](const char* key) { return rtl::SameText(p.key, key); };
    // StepAPI is only reproduced when it is on; any other value makes EmbeddedTargetOf give up.
    if (is("StepAPI")) return v == "1";
    if (is("NoCreat") || is("FKSupport")) {
        const std::optional<bool> on = Switch(v);
        if (!on) return false;
        if (is("NoCreat"))
            target.create = !*on;
        else
            target.foreignKeys = *on;
        return true;
    }
    if (is("Timeout")) {
        // An empty Timeout keeps the target's default wait.
        if (v.empty()) return true;
        int ms = 0;
        const auto [at, error] = std::from_chars(v.data(), v.data() + v.size(), ms);
        // The whole value must be a non-negative decimal int: "250" passes, while "250ms", "+250"
        // and "-1" do not.
        if (error != std::errc() || at != v.data() + v.size() || ms < 0) return false;
        target.busyMilliseconds = ms;
        return true;
    }
    if (is("SyncPragma")) {
        // An empty SyncPragma keeps the target's default; any other value must be a plain word of
        // at most 8 characters.
        if (!IsPlainWord(v, 8)) return false;
        if (!v.empty()) target.synchronous = v;
        return true;
    }
    if (is("JournalMode")) {
        // Assigned before the check; a refused value is never used, because EmbeddedTargetOf then
        // drops the whole target.
        target.journalMode = v;
        return IsPlainWord(v, 16);
    }
    for (const char* key : kOffKeys)
        if (is(key)) return v.empty() || v == "0";
    return true;  // the driver ignores keys it does not know, and so does this
}

}  // namespace

std::optional<TEmbeddedTarget> EmbeddedTargetOf(const std::string& odbcString)
{
    const TConnectionParams params = ParseOdbcString(odbcString);
    // DirectRead=0, with blanks around the value ignored, turns direct reading off for this
    // string.
    if (const auto direct = FindParam(params, "DirectRead"); direct && rtl::Trim(*direct) == "0") return std::nullopt;
    // A string naming a DSN or FILEDSN gives nullopt.
    if (FindParam(params, "DSN") || FindParam(params, "FILEDSN")) return std::nullopt;
    TEmbeddedTarget target;
    target.database = FindParam(params, "Database").value_or("");
    // Database must be non-empty and StepAPI present; its value is checked in TakeKey.
    if (target.database.empty() || !FindParam(params, "StepAPI")) return std::nullopt;
    // Example: "Timeout=5;TIMEOUT=9" repeats a key (ignoring case) and so gives nullopt below.
    for (std::size_t i = 0; i < params.size(); ++i) {
        const TConnectionParam& p = params[i];
        for (std::size_t j = 0; j < i; ++j)
            if (rtl::SameText(params[j].key, p.key)) return std::nullopt;  // which one the driver takes is its own
        // These three are read outside TakeKey.
        if (rtl::SameText(p.key, "DRIVER") || rtl::SameText(p.key, "Database") || rtl::SameText(p.key, "DirectRead"))
            continue;
        if (!TakeKey(p, target)) return std::nullopt;
    }
    // The driver check comes after every other refusal, since it may have to walk the driver
    // manager's list; a string without DRIVER gives nullopt.
    const std::optional<std::string> driver = FindParam(params, "DRIVER");
    if (!driver || !IsSqlite3Driver(*driver)) return std::nullopt;
    return target;
}

// ---- The connection --------------------------------------------------------------------------

namespace {

// The driver's messages are "[SQLite]" and the library's text, cut after 512 bytes.
constexpr std::size_t kLongestMessage = 512;

[[noreturn]] void RaiseDriverError(const std::string& text, int native)
{
    // The cut counts the "[SQLite]" prefix and is in bytes. The error raised carries SQLSTATE
    // HY000 and `native`.
    std::string held = "[SQLite]" + text;
    if (held.size() > kLongestMessage) held.resize(kLongestMessage);
    std::string message = OdbcDiagnosticText(held);
    throw EADOError(message, {{"HY000", native, message}});
}

std::int64_t NowMicroseconds()
{
    // A steady clock, so a change of the wall clock neither ends nor stretches a busy wait.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A setting statement of the connection; the driver goes on when it fails, and so does this.
void Setting(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        rtl::LogLine("The embedded database did not take \"" + sql + "\"", error != nullptr ? error : "");
    // sqlite3_free does nothing on a null pointer, so this line serves both outcomes.
    sqlite3_free(error);
}

}  // namespace

TEmbeddedLink::TEmbeddedLink(const TEmbeddedTarget& target, const TOdbcTimeouts& timeouts)
    : TLink(timeouts), target_(target)
{
    // A string naming the driver by its library reaches here without the driver manager, so
    // the library may not be set up yet.
    PrepareEmbeddedDatabase();
}

void TEmbeddedLink::Connect(const std::string&)
{
    const TEmbeddedTarget& target = target_;
    TCall watch(*this, nullptr, LoginTimeout());
    // URI file names are accepted, and the file is created unless NoCreat=1 set create to false.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | (target.create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(target.database.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The library can hand back a handle even when opening fails, so it is closed and cleared
        // before raising.
        sqlite3_close(db_);
        db_ = nullptr;
        RaiseDriverError("connect failed", rc);
    }
    // Whether or not the library's automatic extension did it already.
    RefuseReachingPastTheDatabase(db_);
    Setting(db_, "PRAGMA empty_result_callbacks = on;");
    Setting(db_, target.foreignKeys ? "PRAGMA foreign_keys = on;" : "PRAGMA foreign_keys = off;");
    sqlite3_busy_handler(db_, &TEmbeddedLink::Busy, this);
    // synchronous holds either the target's default or a plain word checked by IsPlainWord, so it
    // goes into the statement as is.
    Setting(db_, "PRAGMA synchronous = " + target.synchronous + ";");
    // Without JournalMode the file keeps the journal mode it has.
    if (!target.journalMode.empty()) Setting(db_, "PRAGMA journal_mode = " + target.journalMode + ";");
}

TEmbeddedLink::~TEmbeddedLink()
{
    // Statements still open (a reader given up) keep the connection until they go.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

int TEmbeddedLink::Busy(void* self, int count)
{
    // Waits for a lock as the driver does, up to its timeout, however the wait is cancelled.
    auto* d = static_cast<TEmbeddedLink*>(self);
    const std::int64_t now = NowMicroseconds();
    // count is 0 on the first call of each wait and restarts the clock; later calls of the same
    // wait measure from that point.
    if (count == 0) d->busySince_ = now;
    // Example: with busyMilliseconds 100 each call sleeps 10 ms, so about ten retries happen
    // before 0 makes the library give up with SQLITE_BUSY. With 0, the first call gives up at
    // once.
    const std::int64_t left = std::int64_t{d->target_.busyMilliseconds} * 1000 - (now - d->busySince_);
    if (left <= 0) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(std::min<std::int64_t>(left, 10000)));
    return 1;
}

const std::string& TEmbeddedLink::CompletedString() const noexcept
{
    static const std::string none;  // no driver completed the string
    return none;
}

std::string TEmbeddedLink::InfoText(SQLUSMALLINT infoType) const
{
    // An info type DriverInfoText has no answer for reads as the empty text, just as InfoUInt32
    // and InfoUInt16 read such a type as 0.
    return DriverInfoText(infoType, target_.database).value_or("");
}

std::uint32_t TEmbeddedLink::InfoUInt32(SQLUSMALLINT infoType) const { return DriverInfoNumber(infoType).value_or(0); }

std::uint16_t TEmbeddedLink::InfoUInt16(SQLUSMALLINT infoType) const
{
    // The 16-bit answers come from the same DriverInfoNumber, narrowed to 16 bits.
    return static_cast<std::uint16_t>(DriverInfoNumber(infoType).value_or(0));
}

// Each statement keeps a reference to this link, which must outlive it.
std::unique_ptr<TStatement> TEmbeddedLink::OpenStatement() { return std::make_unique<TEmbeddedStatement>(*this); }

void TEmbeddedLink::Interrupt(void* cancelTarget) noexcept
{
    // The target is this link's own connection, as its statements' calls name it. The library's
    // interrupt is safe from any thread while the connection is open (the link outlives every
    // call on it), and leaves the statement to the thread that runs it.
    sqlite3_interrupt(static_cast<sqlite3*>(cancelTarget));
}

// ---- Statements ------------------------------------------------------------------------------

// A catalogue result, held whole as the driver holds it.
struct TEmbeddedStatement::TCatalogue {
    // The count that ResultColumns reports; Value answers NULL for any column beyond it.
    int columns = 0;
    std::vector<TDriverRow> rows;
    std::size_t next = 0;  // one past the current row

    const std::optional<std::string>& Value(int column) const
    {
        static const std::optional<std::string> none;
        // Before the first Fetch (next 0), or for a column out of range, the answer is NULL.
        // Example: after two Fetch calls next is 2, and Value(3) reads rows[1][2].
        if (next == 0 || column < 1 || column > columns) return none;
        return rows[next - 1][static_cast<std::size_t>(column - 1)];
    }
};

TEmbeddedStatement::TEmbeddedStatement(TEmbeddedLink& link) : link_(link) {}

TEmbeddedStatement::~TEmbeddedStatement()
{
    // Finalizing runs inside a TCall with no cancel target (nullptr), unlike Watched, which names
    // the connection.
    TLink::TCall watch(link_, nullptr, link_.QueryTimeout());
    Reset();
}

template <class Call>
auto TEmbeddedStatement::Watched(Call call)
{
    // A link already abandoned refuses the call before anything reaches the library.
    if (link_.Abandoned()) TLink::RaiseNoAnswer(link_.QueryTimeout());
    // Cancelled through the link's own connection (TEmbeddedLink::Interrupt).
    TLink::TCall watch(link_, link_.Handle(), link_.QueryTimeout());
    return call();
}

void TEmbeddedStatement::Reset() noexcept
{
    // Drops any catalogue result as well and clears the run flags; the bound inputs and markers_
    // stay as they are.
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    catalogue_.reset();
    deferred_ = false;
    done_ = false;
    rowCount_ = 0;
}

void TEmbeddedStatement::RaiseLibraryError(int rc) const
{
    sqlite3* db = link_.Handle();
    // The connection's own code is preferred; `rc` is used only when the connection holds
    // SQLITE_OK.
    const int code = sqlite3_errcode(db);
    RaiseDriverError(std::string(sqlite3_errmsg(db)) + " (" + std::to_string(code != SQLITE_OK ? code : rc) + ")",
                     code != SQLITE_OK ? code : rc);
}

void TEmbeddedStatement::Compile(const std::string& sql, bool executing)
{
    // Any earlier statement or catalogue is finalized first, so every failure below leaves the
    // statement empty.
    Reset();
    // A statement of no characters at all is refused with this text.
    if (sql.empty()) RaiseDriverError("out of memory", -1);
    // Markers are counted on the text as given, while the library compiles the text with its
    // escapes rewritten.
    const TDriverStatement statement = DriverStatementOf(sql);
    markers_ = statement.markers;
    // deferred_ marks a query: it is prepared here and stepped only by Fetch.
    deferred_ = DriverDefers(sql);
    // The driver prepares a query when it is prepared, any other statement only when it runs,
    // after its markers are found to have values.
    if (deferred_) PrepareLibrary(statement.sql, false);
    if (!executing) return;
    // Example: "INSERT INTO t VALUES (?, ?)" with one input is refused here, before the library
    // sees it. More inputs than markers are allowed, and the extra ones are ignored.
    if (static_cast<std::size_t>(markers_) > inputs_.size()) RaiseDriverError("unbound parameters in query", -1);
    if (!deferred_) PrepareLibrary(statement.sql, true);
    // stmt_ stays null for a text of blanks and comments, which has nothing to bind.
    if (stmt_ != nullptr) Bind();
}

void TEmbeddedStatement::PrepareLibrary(const std::string& sql, bool running)
{
    const char* tail = nullptr;
    // Runs inside Watched, so the link's timeout and cancellation cover the prepare as well.
    const int rc = Watched([&] { return sqlite3_prepare_v2(link_.Handle(), sql.c_str(), -1, &stmt_, &tail); });
    if (rc != SQLITE_OK) {
        // The message is taken before Reset or anything else calls into the library again.
        const std::string message = sqlite3_errmsg(link_.Handle());
        Reset();
        RaiseDriverError(message + " (" + std::to_string(rc) + ")", rc);
    }
    if (stmt_ == nullptr) {
        done_ = true;  // blanks and comments: nothing to run
        return;
    }
    // Example: "SELECT 1; SELECT 2" leaves " SELECT 2" as its tail and is refused, while "SELECT
    // 1; ;" passes.
    if (!DriverTailIsEmpty(tail)) {
        Reset();
        RaiseDriverError("only one SQL statement allowed", -1);
    }
    // The library also counts named and numbered parameters: "SELECT :a" has one for the library
    // and no "?" for the driver, so it is refused.
    if (sqlite3_bind_parameter_count(stmt_) != markers_) {
        Reset();
        // Found while running, the driver says so with the code, as it says the library's errors.
        RaiseDriverError(running ? "parameter marker count incorrect (1)" : "parameter marker count incorrect", 1);
    }
}

void TEmbeddedStatement::Bind()
{
    // Only the first markers_ inputs are bound; Compile has checked that there are at least that
    // many.
    for (int i = 0; i < markers_; ++i) {
        const TVariant& v = inputs_[static_cast<std::size_t>(i)];
        switch (v.Type()) {
        case TVarType::Null: sqlite3_bind_null(stmt_, i + 1); break;
        case TVarType::Boolean: sqlite3_bind_int(stmt_, i + 1, v.AsBoolean() ? 1 : 0); break;
        case TVarType::Integer: sqlite3_bind_int64(stmt_, i + 1, v.AsInt64()); break;
        case TVarType::Float: sqlite3_bind_double(stmt_, i + 1, v.AsFloat()); break;
        // Decimals (as exact text), dates, strings and bytes all go in as text; a date takes the
        // process-wide format of AsString.
        default: {
            // As text, as far as its first zero byte (the driver takes the text's length so).
            const std::string text = v.Type() == TVarType::Decimal ? v.AsDecimalText() : v.AsString();
            // SQLITE_TRANSIENT makes the library copy the text, since `text` ends with this case.
            sqlite3_bind_text(stmt_, i + 1, text.c_str(), static_cast<int>(std::strlen(text.c_str())), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

void TEmbeddedStatement::ExecDirect(const std::string& sql)
{
    Compile(sql, true);
    // Queries wait for Fetch, and a blank statement has nothing to run.
    if (stmt_ == nullptr || deferred_) return;
    // Any other statement runs now; the rows of one that answers some are not kept.
    const int rc = Watched([&] { return sqlite3_step(stmt_); });
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The message and code are read before sqlite3_reset touches the statement.
        const std::string message = sqlite3_errmsg(link_.Handle());
        const int code = sqlite3_errcode(link_.Handle());
        sqlite3_reset(stmt_);
        RaiseDriverError(message + " (" + std::to_string(code) + ")", code);
    }
    // Leaves the statement prepared but not running until the next Compile or Reset.
    sqlite3_reset(stmt_);
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so without this rule a
    // CREATE TABLE run after inserting 3 rows would report 3.
    rowCount_ = DriverCountsNoRows(sql) ? 0 : sqlite3_changes(link_.Handle());
    done_ = true;
}

void TEmbeddedStatement::Prepare(const std::string& sql) { Compile(sql, false); }

int TEmbeddedStatement::ResultColumns() const noexcept
{
    if (catalogue_) return catalogue_->columns;
    // Non-queries and blank statements report no columns, even when running them returned rows.
    return stmt_ != nullptr && deferred_ ? sqlite3_column_count(stmt_) : 0;
}

TOdbcColumn TEmbeddedStatement::Describe(SQLUSMALLINT column)
{
    // Catalogue results are not described here: any of their columns is refused, as is any column
    // out of range.
    if (column < 1 || column > ResultColumns() || catalogue_) RaiseDriverError("invalid column", -1);
    const char* declared = sqlite3_column_decltype(stmt_, column - 1);
    const TDriverType type = DriverTypeOf(declared);
    TOdbcColumn c;
    c.name = DriverColumnName(sqlite3_column_name(stmt_, column - 1));
    c.sqlType = type.sqlType;
    c.size = static_cast<SQLULEN>(static_cast<SQLLEN>(type.size));
    // Every column is described with 0 decimal digits and as nullable, whatever its declaration
    // says.
    c.decimalDigits = 0;
    c.nullable = true;
    c.isUnsigned = type.isUnsigned;
    TreatBlobAsLong(c, DriverTypeName(declared));
    return c;
}

bool TEmbeddedStatement::Fetch()
{
    if (catalogue_) {
        // A catalogue is walked in memory, and next counts the rows fetched so far.
        if (catalogue_->next >= catalogue_->rows.size()) return false;
        ++catalogue_->next;
        return true;
    }
    // Only a query is stepped here. Once done_ is set, at the end of the rows or by an error,
    // Fetch answers false without stepping again.
    if (stmt_ == nullptr || !deferred_ || done_) return false;
    const int rc = Watched([&] { return sqlite3_step(stmt_); });
    if (rc == SQLITE_ROW) return true;
    // done_ is set before raising, so a failed step is not retried by the next Fetch.
    done_ = true;
    if (rc == SQLITE_DONE) return false;
    RaiseLibraryError(rc);
}

bool TEmbeddedStatement::Text(int column, std::string& text) const
{
    if (catalogue_) {
        const std::optional<std::string>& v = catalogue_->Value(column);
        if (!v) return false;
        text = *v;
        return true;
    }
    // `column` is 1-based as in ODBC, while the library counts from 0.
    const int i = column - 1;
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: {
        // 24 characters hold any int64 in decimal, whose longest form is 20 characters with the
        // sign.
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt_, i));
        text.assign(digits, end);
        return true;
    }
    case SQLITE_BLOB:
        // The bytes come back as upper-case X'HEX', as the driver shows a BLOB.
        text = DriverBlobText(std::string_view(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))));
        return true;
    default: {
        // Floats as SQLite writes them; texts as far as their first zero byte.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
        // sqlite3_column_text is called before sqlite3_column_bytes, so the size is that of the
        // text form, and strnlen stops at a zero byte inside the value. A null pointer gives the
        // empty text.
        text.assign(p, p != nullptr ? ::strnlen(p, bytes) : 0);
        return true;
    }
    }
}

TEmbeddedStatement::TCell TEmbeddedStatement::Cell(int column) const noexcept
{
    // Hands out the library's own value with its storage class, so a reader can take integers and
    // floats without going through text; `column` goes to the library unchanged.
    sqlite3_value* value = sqlite3_column_value(stmt_, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return TCell(value, TCellKind::Null);
    case SQLITE_INTEGER: return TCell(value, TCellKind::Integer);
    case SQLITE_FLOAT: return TCell(value, TCellKind::Float);
    case SQLITE_BLOB: return TCell(value, TCellKind::Blob);
    default: return TCell(value, TCellKind::Text);
    }
}

std::int64_t TEmbeddedStatement::TCell::Integer() const noexcept { return sqlite3_value_int64(value_); }

double TEmbeddedStatement::TCell::Float() const noexcept { return sqlite3_value_double(value_); }

std::string_view TEmbeddedStatement::TCell::Blob() const noexcept
{
    // The pointer first: the library sizes the value it converted.
    const auto* p = static_cast<const char*>(sqlite3_value_blob(value_));
    return std::string_view(p, p != nullptr ? static_cast<std::size_t>(sqlite3_value_bytes(value_)) : 0);
}

std::string_view TEmbeddedStatement::TCell::DriverText(char (&room)[24]) const noexcept
{
    // Integers are written in decimal into `room`, and the view points into it, so `room` must
    // outlive the result.
    if (kind_ == TCellKind::Integer) {
        const auto [end, error] = std::to_chars(room, room + sizeof room, sqlite3_value_int64(value_));
        return std::string_view(room, static_cast<std::size_t>(end - room));
    }
    // Floats and texts come back in the library's text form, cut at the first zero byte as in
    // Text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value_));
    return std::string_view(p, p != nullptr ? ::strnlen(p, bytes) : 0);
}

bool TEmbeddedStatement::Bytes(int column, std::string& bytes) const
{
    // Raw BLOB bytes, zero bytes included; anything else, and every catalogue value, is the same
    // text that Text gives.
    if (!catalogue_ && sqlite3_column_type(stmt_, column - 1) == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, column - 1));
        bytes.assign(p, p != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column - 1)) : 0);
        return true;
    }
    return Text(column, bytes);
}

bool TEmbeddedStatement::GetInt64(SQLUSMALLINT column, std::int64_t& value)
{
    // A value stored as an integer is taken directly; anything else goes through its text, so a
    // text "0x10" reads as 16 (strtoll in base 0).
    if (!catalogue_ && sqlite3_column_type(stmt_, column - 1) == SQLITE_INTEGER) {
        value = sqlite3_column_int64(stmt_, column - 1);
        return true;
    }
    std::string text;
    if (!Text(column, text)) return false;
    const std::optional<std::int64_t> n = DriverInteger(text.c_str());
    if (n) value = *n;
    // NULL and a text DriverInteger cannot read both answer false, and value is then left
    // untouched.
    return n.has_value();
}

bool TEmbeddedStatement::GetDouble(SQLUSMALLINT column, double& value)
{
    std::string text;
    if (!Text(column, text)) return false;
    const std::optional<double> d = DriverFloat(text.c_str());
    if (d) value = *d;
    return d.has_value();
}

bool TEmbeddedStatement::GetBit(SQLUSMALLINT column, bool& value)
{
    std::string text;
    if (!Text(column, text)) return false;
    // Every non-NULL text gives a value; only NULL answers false.
    value = DriverBit(text.c_str());
    return true;
}

bool TEmbeddedStatement::GetDate(SQLUSMALLINT column, SQL_DATE_STRUCT& value)
{
    std::string text;
    // False both for NULL and for a text DriverDate cannot read.
    return Text(column, text) && DriverDate(text.c_str(), value);
}

bool TEmbeddedStatement::GetTime(SQLUSMALLINT column, SQL_TIME_STRUCT& value)
{
    std::string text;
    return Text(column, text) && DriverTime(text.c_str(), value);
}

bool TEmbeddedStatement::GetTimestamp(SQLUSMALLINT column, SQL_TIMESTAMP_STRUCT& value)
{
    std::string text;
    // A time alone takes today's local date, read anew for each value.
    return Text(column, text) && DriverTimestamp(text.c_str(), EmbeddedToday(), value);
}

// ---- Catalogue -------------------------------------------------------------------------------

void TEmbeddedStatement::SetCatalogue(std::unique_ptr<TCatalogue> catalogue)
{
    // Reset finalizes any statement first, so ResultColumns, Fetch and Text read the catalogue
    // from now on.
    Reset();
    catalogue_ = std::move(catalogue);
}

std::vector<TDriverRow> TEmbeddedStatement::QueryRows(const char* sql, const std::vector<std::string>& arguments)
{
    // The whole query runs inside one Watched call, so its timeout and cancellation cover every
    // step.
    return Watched([&] {
        sqlite3* db = link_.Handle();
        sqlite3_stmt* st = nullptr;
        // On a failed prepare the connection's error is raised, with SQLITE_ERROR used only when
        // the connection holds none.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) RaiseLibraryError(SQLITE_ERROR);
        for (std::size_t i = 0; i < arguments.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i + 1), arguments[i].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<TDriverRow> rows;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            TDriverRow& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // Every column is read as text: integers in decimal, NULL as nullopt.
                row.push_back(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
            }
        }
        // Finalized before raising, so a failed step leaves no statement open.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) RaiseLibraryError(rc);
        return rows;
    });
}

std::vector<std::string> TEmbeddedStatement::TablesLike(const std::optional<std::string>& pattern,
                                                        const char* typeCondition)
{
    // No pattern means every name, matched as "%" with LIKE.
    const TDriverPattern p = pattern ? DriverPatternOf(*pattern) : TDriverPattern{"%", true};
    const std::string sql = std::string("SELECT tbl_name FROM sqlite_master WHERE ") + typeCondition +
                            (p.wild ? " AND tbl_name LIKE ?" : " AND lower(tbl_name) = lower(?)");
    std::vector<std::string> names;
    for (const TDriverRow& row : QueryRows(sql.c_str(), {p.text}))
        if (row[0]) names.push_back(*row[0]);
    return names;
}

void TEmbeddedStatement::Tables(const std::optional<std::string>&, const std::optional<std::string>&,
                                const std::optional<std::string>& table, const std::optional<std::string>& tableTypes)
{
    ListTables(Pattern(link_, table), tableTypes);
}

void TEmbeddedStatement::ListTables(const std::optional<std::string>& table, const std::optional<std::string>& tableTypes)
{
    auto result = std::make_unique<TCatalogue>();
    // These are the five columns of SQLTables (TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE,
    // REMARKS); only the name and the type are filled.
    result->columns = 5;
    const TDriverTableTypes types = DriverTableTypesOf(tableTypes);
    // When the type list asks for neither tables nor views, the result has its columns but no
    // rows.
    if (types.tables || types.views) {
        const char* condition = types.tables && types.views ? "(type = 'table' OR type = 'view')"
                                : types.tables               ? "type = 'table'"
                                                             : "type = 'view'";
        const TDriverPattern p = table ? DriverPatternOf(*table) : TDriverPattern{"%", true};
        // upper(type) turns the type into "TABLE" or "VIEW" in the rows below.
        const std::string sql = std::string("SELECT tbl_name, upper(type) FROM sqlite_master WHERE ") + condition +
                                (p.wild ? " AND tbl_name LIKE ?" : " AND lower(tbl_name) = lower(?)");
        for (TDriverRow& row : QueryRows(sql.c_str(), {p.text}))
            result->rows.push_back({std::nullopt, std::nullopt, std::move(row[0]), std::move(row[1]), std::nullopt});
    }
    SetCatalogue(std::move(result));
}

namespace {

// One row per column of the named table, in column order: cid from 0, name, declared type, notnull
// as 1 or 0, the default's text, and pk as the column's position in the primary key or 0.
const char* const kTableInfo = "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)";

std::string OrEmpty(const std::optional<std::string>& v) { return v.value_or(""); }

}  // namespace

void TEmbeddedStatement::Columns(const std::optional<std::string>&, const std::optional<std::string>&,
                                 const std::optional<std::string>& table, const std::optional<std::string>& column)
{
    ListColumns(Pattern(link_, table), Pattern(link_, column));
}

void TEmbeddedStatement::ListColumns(const std::optional<std::string>& table, const std::optional<std::string>& column)
{
    auto result = std::make_unique<TCatalogue>();
    // These are the 18 columns of SQLColumns, in ODBC order from TABLE_CAT to IS_NULLABLE.
    result->columns = 18;
    // Views are searched as well. The table name is matched by pattern first, and then each of the
    // table's columns by DriverLikeMatch.
    for (const std::string& name : TablesLike(table, "(type = 'table' OR type = 'view')")) {
        for (const TDriverRow& info : QueryRows(kTableInfo, {name})) {
            const std::string columnName = OrEmpty(info[1]);
            if (column && !DriverLikeMatch(*column, columnName)) continue;
            const std::string declared = OrEmpty(info[2]);
            const TDriverType type = DriverTypeOf(declared.c_str());
            const bool notNull = OrEmpty(info[3]) == "1";
            const std::string sqlType = std::to_string(type.sqlType);
            // COLUMN_SIZE takes the type's digits and BUFFER_LENGTH its size, as TDriverType
            // describes. NULLABLE is "0" for NOT NULL and "1" otherwise, and ORDINAL_POSITION is
            // the 0-based cid plus 1.
            result->rows.push_back({"", "", name, columnName, sqlType, declared, std::to_string(type.digits),
                                    std::to_string(type.size), "10", "0", notNull ? "0" : "1", std::nullopt,
                                    DriverColumnDefault(info[4] ? info[4]->c_str() : nullptr), sqlType, std::nullopt,
                                    "16384", std::to_string(std::atoi(OrEmpty(info[0]).c_str()) + 1),
                                    notNull ? "NO" : "YES"});
        }
    }
    SetCatalogue(std::move(result));
}

void TEmbeddedStatement::Statistics(const std::optional<std::string>&, const std::optional<std::string>&,
                                    const std::string& table)
{
    auto result = std::make_unique<TCatalogue>();
    // These are the 13 columns of SQLStatistics; each row has TYPE 3 (SQL_INDEX_OTHER) and
    // ASC_OR_DESC "A".
    result->columns = 13;
    // An INTEGER PRIMARY KEY is the table's row id, which has no index of its own: the driver
    // lists one for it, first.
    std::vector<TDriverRow> keys;
    // Collects the primary key's columns, whose pk position is non-zero.
    for (TDriverRow& info : QueryRows(kTableInfo, {table}))
        if (OrEmpty(info[5]) != "0") keys.push_back(std::move(info));
    // Only a key of one column declared exactly "integer", in any case, gets the row-id line.
    // "INTEGER PRIMARY KEY" does; "INT PRIMARY KEY" or a two-column key does not.
    if (keys.size() == 1 && rtl::SameText(OrEmpty(keys[0][2]), "integer"))
        result->rows.push_back({"", "", table, "0", std::nullopt, "sqlite_autoindex_0", "3", "1", keys[0][1], "A",
                                std::nullopt, std::nullopt, std::nullopt});
    for (const TDriverRow& index : QueryRows("SELECT name, \"unique\" FROM pragma_index_list(?)", {table})) {
        const std::string name = OrEmpty(index[0]);
        // A unique flag of "1" means NON_UNIQUE "0".
        const std::string nonUnique = OrEmpty(index[1]) == "1" ? "0" : "1";
        // seqno counts from 0 while ORDINAL_POSITION counts from 1; a column of an expression
        // index has no name, so its COLUMN_NAME is NULL.
        for (const TDriverRow& part : QueryRows("SELECT seqno, name FROM pragma_index_info(?)", {name}))
            result->rows.push_back({"", "", table, nonUnique, std::nullopt, name, "3",
                                    std::to_string(std::atoi(OrEmpty(part[0]).c_str()) + 1), part[1], "A", std::nullopt,
                                    std::nullopt, std::nullopt});
    }
    SetCatalogue(std::move(result));
}

void TEmbeddedStatement::PrimaryKeys(const std::optional<std::string>&, const std::optional<std::string>&,
                                     const std::string& table)
{
    auto result = std::make_unique<TCatalogue>();
    // These are the six columns of SQLPrimaryKeys; KEY_SEQ counts from 1 and PK_NAME is NULL.
    result->columns = 6;
    int sequence = 0;
    // Numbered in the table's column order, whatever order the key names them in.
    for (const TDriverRow& info : QueryRows(kTableInfo, {table}))
        if (OrEmpty(info[5]) != "0")
            result->rows.push_back({"", "", table, info[1], std::to_string(++sequence), std::nullopt});
    SetCatalogue(std::move(result));
}

void TEmbeddedStatement::TypeInfo()
{
    auto result = std::make_unique<TCatalogue>();
    // 19 columns per row, as SQLGetTypeInfo gives them; the rows are copied from the fixed list on
    // each call.
    result->columns = 19;
    result->rows = DriverTypeInfoRows();
    SetCatalogue(std::move(result));
}

SQL_DATE_STRUCT EmbeddedToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX form that fills `local` without the shared buffer localtime uses.
    localtime_r(&now, &local);
    SQL_DATE_STRUCT today{};
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    today.year = static_cast<SQLSMALLINT>(local.tm_year + 1900);
    today.month = static_cast<SQLUSMALLINT>(local.tm_mon + 1);
    today.day = static_cast<SQLUSMALLINT>(local.tm_mday);
    return today;
}

}  // namespace db

/*
 * Manages one ODBC connection for TdbDataBase. The Params list is turned into a connection string,
 * and the connection handle is allocated under the component's own session or, without one, under
 * the default session. Connect runs its steps in a fixed order: allocate the handle, set the
 * cursor-library attribute, fire OnConnect, call SQLDriverConnect, keep the completed string, set
 * the isolation, and register with the session. A failure at any step frees the handle again.
 * Disconnect releases every attached data set's statement before the connection goes, and the
 * destructor also detaches the data sets. StartWait and EndWait bracket Connect and Disconnect
 * with the wait cursor.
 */
#include "odbc/Database.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "odbc/Messages.h"
#include "odbc/OdbcApi.h"
#include "odbc/SqlError.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Forms.h"

namespace odbc {

namespace {

// The value names of the stored enumeration properties, built once on the first call and shared
// after that.
const classes::TEnumInfo& DriverCompletionInfo()
{
    static const classes::TEnumInfo info{"TdbDriverCompletion", {"sdPrompt", "sdComplete", "sdCompleteReq", "sdNoPrompt"}};
    return info;
}

const classes::TEnumInfo& OdbcCursorsInfo()
{
    static const classes::TEnumInfo info{"TdbOdbcCursors", {"ocUSE_IF_NEEDED", "ocUSE_ODBC", "ocUSE_DRIVER"}};
    return info;
}

const classes::TEnumInfo& IsolationInfo()
{
    static const classes::TEnumInfo info{
        "TdbIsolationLevels", {"TxnDefault", "TxnDirtyRead", "TxnReadCommitted", "TxnRepeatableRead", "TxnSerializable"}};
    return info;
}

// sdNoPrompt, and any value outside the four names, falls through to SQL_DRIVER_NOPROMPT.
SQLUSMALLINT CompletionMode(TdbDriverCompletion completion)
{
    switch (completion) {
    case sdPrompt: return SQL_DRIVER_PROMPT;
    case sdComplete: return SQL_DRIVER_COMPLETE;
    case sdCompleteReq: return SQL_DRIVER_COMPLETE_REQUIRED;
    case sdNoPrompt: break;
    }
    return SQL_DRIVER_NOPROMPT;
}

// ocUSE_DRIVER, and any value outside the three names, falls through to SQL_CUR_USE_DRIVER.
SQLULEN CursorLibraryUse(TdbOdbcCursors cursors)
{
    switch (cursors) {
    case ocUSE_IF_NEEDED: return SQL_CUR_USE_IF_NEEDED;
    case ocUSE_ODBC: return SQL_CUR_USE_ODBC;
    case ocUSE_DRIVER: break;
    }
    return SQL_CUR_USE_DRIVER;
}

// TxnDefault maps to 0, but Connect never sends it because it skips the attribute for TxnDefault.
SQLLEN IsolationValue(TdbIsolationLevels level)
{
    switch (level) {
    case TxnDirtyRead: return SQL_TXN_READ_UNCOMMITTED;
    case TxnReadCommitted: return SQL_TXN_READ_COMMITTED;
    case TxnRepeatableRead: return SQL_TXN_REPEATABLE_READ;
    case TxnSerializable: return SQL_TXN_SERIALIZABLE;
    case TxnDefault: break;
    }
    return 0;
}

// A value already in braces, every "}" inside them doubled.
bool IsBracedValue(std::string_view value)
{
    // Example: "{a}}b}" has inner "a}}b", where the "}" is doubled, so it is true; "{a}b}" is
    // false at the "}" followed by "b". Fewer than two characters is never braced.
    if (value.size() < 2 || value.front() != '{' || value.back() != '}') return false;
    const std::string_view inner = value.substr(1, value.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '}') continue;
        if (i + 1 >= inner.size() || inner[i + 1] != '}') return false;
        ++i;
    }
    return true;
}

// A value without ";", "{" or "}" is returned unchanged, and so is one already braced. Otherwise
// it is wrapped and each "}" doubled: "a;b" becomes "{a;b}", "a}b" becomes "{a}}b}".
std::string BracedIfNeeded(std::string_view value)
{
    if (value.find_first_of(";{}") == std::string_view::npos || IsBracedValue(value)) return std::string(value);
    std::string result = "{";
    for (char c : value) {
        result += c;
        if (c == '}') result += '}';
    }
    result += '}';
    return result;
}

// The largest buffer an ODBC call with a 16-bit length can fill.
constexpr SQLSMALLINT kLargestBuffer = std::numeric_limits<SQLSMALLINT>::max();

}  // namespace

// Lines are joined with ";". Only the part after the first "=" is braced, and a line without "="
// is copied as it is. Example: "DSN=x" and "PWD=p;q" give "DSN=x;PWD={p;q}". An empty list gives
// "".
std::string ParamsToConnectString(const rtl::TStrings& params)
{
    std::string result;
    for (int i = 0; i < params.Count(); ++i) {
        if (i > 0) result += ';';
        const std::string line = params.Strings(i);
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            result += line;
        else
            result += line.substr(0, eq + 1) + BracedIfNeeded(std::string_view(line).substr(eq + 1));
    }
    return result;
}

// Types not listed give 0.
std::int16_t FieldTypeToSQLType(db::TFieldType type)
{
    switch (type) {
    case db::ftString: return SQL_CHAR;
    case db::ftSmallint:
    case db::ftWord:
    case db::ftBoolean: return SQL_SMALLINT;
    case db::ftInteger:
    case db::ftAutoInc: return SQL_INTEGER;
    case db::ftLargeint: return SQL_BIGINT;
    case db::ftFloat:
    case db::ftCurrency: return SQL_DOUBLE;
    case db::ftBCD: return SQL_DECIMAL;
    case db::ftDate: return SQL_TYPE_DATE;
    case db::ftTime: return SQL_TYPE_TIME;
    case db::ftDateTime: return SQL_TYPE_TIMESTAMP;
    case db::ftBlob: return SQL_LONGVARBINARY;
    case db::ftMemo: return SQL_LONGVARCHAR;
    default: return 0;
    }
}

// WaitCursor and ShowWaitCursor are written even when they equal their defaults.
GW_IMPLEMENT_CLASS(TdbDataBase, classes::TComponent)
{
    p.String("DataBaseName", &TdbDataBase::DataBaseName, &TdbDataBase::SetDataBaseName);
    p.Enumeration("DriverCompletion", DriverCompletionInfo(), &TdbDataBase::DriverCompletion,
                  &TdbDataBase::SetDriverCompletion, sdCompleteReq);
    p.Enumeration("OdbcCursors", OdbcCursorsInfo(), &TdbDataBase::OdbcCursors, &TdbDataBase::SetOdbcCursors,
                  ocUSE_DRIVER);
    p.Event("OnConnect", &TdbDataBase::OnConnect);
    p.Strings("Params", &TdbDataBase::Params);
    p.Component<TdbSession>("Session", &TdbDataBase::Session, &TdbDataBase::SetSession);
    p.Enumeration("TransIsolation", IsolationInfo(), &TdbDataBase::TransIsolation, &TdbDataBase::SetTransIsolation,
                  TxnDefault);
    p.Integer("WaitCursor", &TdbDataBase::WaitCursor, &TdbDataBase::SetWaitCursor, crSQLWait)
        .Idents(ui::CursorIdents())
        .AlwaysStored();
    p.Boolean("ShowWaitCursor", &TdbDataBase::ShowWaitCursor, &TdbDataBase::SetShowWaitCursor, false).AlwaysStored();
}

TdbDataBase::TdbDataBase(classes::TComponent* owner)
    : TComponent(owner), params_(std::make_unique<rtl::TStringList>())
{
}

// Disconnecting first lets the data sets release their statements while still attached. The loop
// walks a copy, so a data set leaving the list during SetDatabase does not disturb it.
TdbDataBase::~TdbDataBase()
{
    Disconnect();
    for (TdbAttachedDataSet* dataSet : std::vector<TdbAttachedDataSet*>(dataSets_)) dataSet->SetDatabase(nullptr);
}

// ---- Properties -------------------------------------------------------------------------

std::string TdbDataBase::DataBaseName() const { return params_->Values("DSN"); }

void TdbDataBase::SetDataBaseName(const std::string& name) { params_->SetValue("DSN", name); }

void TdbDataBase::SetParams(const rtl::TStrings& params)
{
    // Assigning the list to itself is skipped.
    if (&params != params_.get()) params_->Assign(params);
}

void TdbDataBase::SetSession(TdbSession* session)
{
    // Runs before the equality check, so setting the same session again still drops a live
    // connection.
    Disconnect();
    if (session_ == session) return;
    if (session_ != nullptr) RemoveFreeNotification(session_);
    session_ = session;
    if (session_ != nullptr) FreeNotification(session_);
}

void TdbDataBase::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComponent::Notification(component, operation);
    // Any operation other than opRemove hands a data set with no database to this one.
    if (operation == classes::opRemove) {
        // The session is being freed; its destructor has already closed our connection.
        if (component != nullptr && component == session_) session_ = nullptr;
    } else if (auto* dataSet = dynamic_cast<TdbAttachedDataSet*>(component)) {
        if (dataSet->Database() == nullptr) dataSet->SetDatabase(this);
    }
}

// ---- Connection -------------------------------------------------------------------------

TdbSession& TdbDataBase::EffectiveSession() { return session_ != nullptr ? *session_ : DefaultSession(); }

THandle TdbDataBase::SessionHandle() { return EffectiveSession().Handle(); }

void TdbDataBase::CheckResult(TSqlReturn returnCode)
{
    // Only SQL_SUCCESS passes; SQL_SUCCESS_WITH_INFO raises too.
    if (returnCode != SQL_SUCCESS) throw ESQLerror(SQL_HANDLE_DBC, returnCode, handle_.Get());
}

void TdbDataBase::Connect()
{
    if (Connected()) return;
    // The wait cursor is ended when the scope is left, whether Connect returns or raises.
    auto wait = rtl::MakeScope(*this, &TdbDataBase::StartWait, &TdbDataBase::EndWait);
    TdbSession& session = EffectiveSession();
    const SQLHDBC dbc = AllocHandle(SQL_HANDLE_DBC, session.Handle(), OdbcMessage(SCantAllocDbc));
    handle_ = TOwnedHandle(db::TOdbcHandleKind::Connection, dbc);
    // Any failure from here on leaves no handle (a live one is disconnected first).
    rtl::TScopeExit release([this] { ReleaseConnection(); });
    const TOdbcApi& api = Odbc();
    CheckResult(api.SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS,
                                      reinterpret_cast<SQLPOINTER>(CursorLibraryUse(odbcCursors_)), SQL_IS_UINTEGER));
    // Params is read only after the event, so a handler's changes to it reach the connection
    // string.
    OnConnect(this);
    const std::string in = ParamsToConnectString(*params_);
    connectString_.clear();
    // The buffer holds 32767 bytes, the most a 16-bit buffer length can state.
    std::string out(static_cast<std::size_t>(kLargestBuffer), '\0');
    SQLSMALLINT outLength = 0;
    // There is no window to own a driver's dialog on this platform, so the driver gets a null
    // window handle and prompting is not offered: a driver asked to prompt fails, and the
    // completing modes complete only what the string allows.
    const SQLRETURN r =
        api.SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(in.c_str())), SQL_NTS,
                             reinterpret_cast<SQLCHAR*>(out.data()), kLargestBuffer, &outLength,
                             CompletionMode(driverCompletion_));
    // A connect that succeeds with information (a warning, a notice, an option the driver
    // changed) is a live connection like any other. A failed one is a failure whatever its
    // first record says: the driver manager reports a driver library it cannot load as
    // SQL_ERROR with a general warning (01000) first.
    if (!SQL_SUCCEEDED(r)) {
        ESQLerror error(SQL_HANDLE_DBC, r, dbc);
        // SQL_NO_DATA is given the "database not opened" message instead of the driver's.
        if (error.ReturnCode() == SQL_NO_DATA) error.SetMessage(OdbcMessage(SDatabaseNotOpened));
        throw error;
    }
    handle_.SetConnected(true);
    // The driver's string ends at its first null; strnlen stops at the buffer's end if none is
    // written.
    out.resize(strnlen(out.data(), out.size()));
    connectString_ = std::move(out);
    // Set only after the connection is live; a failure here raises, and the guard frees the
    // handle.
    if (transIsolation_ != TxnDefault)
        CheckResult(api.SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                                          reinterpret_cast<SQLPOINTER>(IsolationValue(transIsolation_)),
                                          SQL_IS_INTEGER));
    release.Release();
    // The session's list gets the database only after success, so ReleaseConnection removes only
    // what was added.
    connectedOn_ = &session;
    session.connections_.push_back(this);
}

void TdbDataBase::ReleaseConnection() noexcept
{
    // Clearing connectedOn_ makes a second call leave the session's list alone.
    if (connectedOn_ != nullptr) {
        std::erase(connectedOn_->connections_, this);
        connectedOn_ = nullptr;
    }
    // A live connection is closed before its handle is freed; with the driver manager gone
    // there is nothing left to free.
    handle_.Reset();
}

void TdbDataBase::Disconnect()
{
    if (!Connected()) return;
    auto wait = rtl::MakeScope(*this, &TdbDataBase::StartWait, &TdbDataBase::EndWait);
    // Statements go before the connection they belong to; the loop walks a copy of the list.
    for (TdbAttachedDataSet* dataSet : std::vector<TdbAttachedDataSet*>(dataSets_)) dataSet->ReleaseStatement();
    ReleaseConnection();
}

void TdbDataBase::GetInfo(std::uint16_t infoType, void* value, std::int16_t bufferLength, std::int16_t* stringLength)
{
    // Without a connection there is no handle to ask (and maybe no driver manager yet).
    const SQLRETURN r = !handle_ ? SQL_INVALID_HANDLE
                                 : Odbc().SQLGetInfo(handle_.Get(), infoType, value, bufferLength, stringLength);
    switch (r) {
    case SQL_SUCCESS: return;
    case SQL_SUCCESS_WITH_INFO:
    // Unlike Connect, SQL_SUCCESS_WITH_INFO is an error here, for example a value cut to fit
    // bufferLength.
    case SQL_ERROR: throw ESQLerror(SQL_HANDLE_DBC, r, handle_.Get());
    case SQL_INVALID_HANDLE: throw ESQLerror("SQL_INVALID_HANDLE", r);
    case SQL_STILL_EXECUTING: throw ESQLerror("SQL_STILL_EXECUTING", r);
    default: throw ESQLerror("unknown SQL result", r);
    }
}

void TdbDataBase::GetDataSources(rtl::TStrings& list)
{
    list.Clear();
    const SQLHENV env = SessionHandle();
    const TOdbcApi& api = Odbc();
    // A name that does not fit is read again from the start with room for it: the driver
    // manager cannot go back one entry.
    std::string name(256, '\0');
    // Example: with the 256-byte buffer, a 300-character name returns SQL_SUCCESS_WITH_INFO with
    // length 300. The buffer becomes 301 bytes and the listing restarts from SQL_FETCH_FIRST with
    // an empty list.
    bool restart = true;
    while (restart) {
        restart = false;
        list.Clear();
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        for (;;) {
            SQLSMALLINT length = 0;
            const auto size = static_cast<SQLSMALLINT>(name.size());
            const SQLRETURN r = api.SQLDataSources(env, direction, reinterpret_cast<SQLCHAR*>(name.data()), size,
                                                   &length, nullptr, 0, nullptr);
            // SQL_NO_DATA at the end of the list, or an error, stops the listing and keeps what
            // was read.
            if (!SQL_SUCCEEDED(r)) break;
            // Once the buffer is at its largest size, a name that still does not fit is added cut.
            if (r == SQL_SUCCESS_WITH_INFO && length >= size && size < kLargestBuffer) {
                name.assign(static_cast<std::size_t>(std::min<int>(length + 1, kLargestBuffer)), '\0');
                restart = true;
                break;
            }
            list.Add(std::string(name.c_str()));
            direction = SQL_FETCH_NEXT;
        }
    }
}

// ---- Attached data sets -----------------------------------------------------------------

int TdbDataBase::AddDataSet(TdbAttachedDataSet* dataSet)
{
    // A data set already attached keeps its index, so adding it twice does not add a second entry.
    const auto it = std::find(dataSets_.begin(), dataSets_.end(), dataSet);
    if (it != dataSets_.end()) return static_cast<int>(it - dataSets_.begin());
    dataSets_.push_back(dataSet);
    return static_cast<int>(dataSets_.size()) - 1;
}

// Removes every entry for the data set; nothing happens when it is absent.
void TdbDataBase::RemoveDataSet(TdbAttachedDataSet* dataSet) { std::erase(dataSets_, dataSet); }

// ---- Wait cursor ------------------------------------------------------------------------

void TdbDataBase::StartWait()
{
    if (!showWaitCursor_) return;
    ui::TScreen& screen = ui::Screen();
    // The cursor is saved only when it is not already the wait cursor, so a second start cannot
    // save the wait cursor as the one to restore.
    if (screen.Cursor() == waitCursor_) return;
    savedCursor_ = screen.Cursor();
    screen.SetCursor(waitCursor_);
}

void TdbDataBase::EndWait()
{
    if (!showWaitCursor_) return;
    ui::TScreen& screen = ui::Screen();
    // The saved cursor comes back only when the wait cursor is still showing; a cursor set by
    // others meanwhile is kept.
    if (screen.Cursor() == waitCursor_) screen.SetCursor(savedCursor_);
}

}  // namespace odbc

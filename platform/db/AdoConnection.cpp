/*
 * Connects a component to a database through an ODBC layer (odbc_), and builds schema rowsets from
 * the driver's catalog calls. DoConnect resolves a data link file, runs the login prompt and
 * OnWillConnect, converts the OLE DB style string to ODBC and connects. It keeps the ODBC string
 * in odbcString_ and sets reopenOnUse_, so a later Open reconnects from that string without
 * prompting. Close, SetConnectionString and Open with credentials clear that flag. Statements run
 * as lambdas given a TLink through odbc_->Run; RunStatement first probes a link that has served
 * before and reopens once if it was lost. Registered data sets are closed by Close and detached by
 * the destructor.
 */
#include "platform/db/AdoConnection.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <mutex>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/CursorReading.h"
#include "platform/db/DataLinks.h"
#include "platform/db/OdbcConnection.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

namespace db {

namespace {

// The SQLite driver in step mode (how the data layer connects to it, so that rows are read as
// they are wanted) takes a statement that starts with WITH for a query and runs it only as its
// rows are fetched: one that changes data and answers no rows is never run, and the driver
// reports success. Such a statement is refused with this message instead.
constexpr const char* kNotRunInStepMode =
    "The SQLite driver does not run a statement that starts with WITH and returns no rows; it was not run. "
    "Write the WITH clause after INSERT, or use a subquery.";

// True only when the ODBC string has a StepAPI parameter whose trimmed value is not "0":
// "StepAPI=1" gives true, "StepAPI= 0 " gives false, and no StepAPI at all gives false.
bool StepsStatements(const std::string& odbcString)
{
    const std::optional<std::string> step = FindParam(ParseOdbcString(odbcString), "StepAPI");
    return step && rtl::Trim(*step) != "0";
}

// Whether the first word of `sql`, past blanks and comments, is WITH.
bool LeadsWithWith(std::string_view sql)
{
    std::size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(i, 2) == "/*") {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    const std::string_view rest = sql.substr(i);
    // Compared case-insensitively, so "with" and "With" also match.
    if (rest.size() < 4 || !rtl::SameText(rest.substr(0, 4), "WITH")) return false;
    // WITH must be a whole word: "WITH x" or "WITH(" matches, "WITHDRAW" and "WITH_A" do not. For
    // example, "  -- note\nwith t as (...)" returns true.
    return rest.size() == 4 || !(std::isalnum(static_cast<unsigned char>(rest[4])) || rest[4] == '_');
}

// Raised when the login dialog returns false or OnWillConnect sets esCancel.
const char* const kCancelled = "The connection was cancelled by the user.";

// One function-local static for the process, created on first use, guarding LoginProc across all
// connections.
std::mutex& LoginMutex()
{
    static std::mutex m;
    return m;
}

// Login procedure shared by every connection; an empty one means DoConnect shows no prompt.
TLoginDialogProc& LoginProc()
{
    static TLoginDialogProc proc;
    return proc;
}

// Turns the storage HRESULT from LoadStringFromStorage into a message naming the file; codes not
// listed get the generic "cannot be read" text.
std::string DataLinkError(const std::string& file, HRESULT hr)
{
    switch (hr) {
    case STG_E_FILENOTFOUND: return "The data link file \"" + file + "\" was not found.";
    case STG_E_PATHNOTFOUND: return "The folder of the data link file \"" + file + "\" was not found.";
    case STG_E_ACCESSDENIED: return "The data link file \"" + file + "\" cannot be opened: permission denied.";
    case STG_E_INVALIDHEADER: return "\"" + file + "\" is not a data link file.";
    case STG_E_INVALIDNAME:
    case E_INVALIDARG: return "\"" + file + "\" is no valid data link file name.";
    default: return "The data link file \"" + file + "\" cannot be read.";
    }
}

// One schema column: its name and field type (sizes for texts are unbounded).
TRecordsetColumn Col(const char* name, TFieldType type)
{
    TRecordsetColumn c;
    c.name = name;
    c.fieldType = type;
    // The ADO type comes from the field type, except that ftWideString columns are set to
    // adVarWChar with size 128.
    c.adoType = FieldTypeToDataType(type);
    if (type == ftWideString) {
        c.adoType = adVarWChar;
        c.size = 128;
    }
    c.storage = StorageOf(type);
    return c;
}

// Returns an empty recordset with the given column list; rows are then appended with AddRow.
std::unique_ptr<TRecordset> MakeRowset(std::vector<TRecordsetColumn> columns)
{
    auto rs = std::make_unique<TRecordset>();
    rs->columns = std::move(columns);
    rs->CreateRows();
    return rs;
}

// Values are appended in column order and EndRow closes the row. Each caller in this file passes
// exactly one value per column, using {} for null.
void AddRow(TRecordset& rs, const std::vector<TVariant>& values)
{
    for (const TVariant& v : values) rs.rows->AddValue(v);
    rs.rows->EndRow();
}

// A restriction as an exact value; nullopt for none.
std::optional<std::string> Restriction(const std::vector<TVariant>& r, std::size_t i)
{
    // An index past the end, a null variant or an empty string all mean no restriction. For {"",
    // Null, "T"}, only the table name restricts.
    if (i >= r.size() || r[i].IsNull()) return std::nullopt;
    std::string s = r[i].AsString();
    if (s.empty()) return std::nullopt;
    return s;
}

TVariant TextOrNull(const std::optional<std::string>& s) { return s ? TVariant(*s) : TVariant(); }

// Remarks the driver leaves empty are no description.
TVariant Description(const std::optional<std::string>& s) { return s && !s->empty() ? TVariant(*s) : TVariant(); }

TVariant IntOrNull(const std::optional<std::int64_t>& v)
{
    if (!v) return {};
    // Large driver values are clamped to the 32-bit range: 5000000000 becomes 2147483647.
    return TVariant(static_cast<long long>(std::clamp<std::int64_t>(*v, INT32_MIN, INT32_MAX)));
}

// Character and binary SQL types; for these, COLUMN_SIZE is reported as a character length in the
// columns rowset.
bool IsCharType(int sqlType)
{
    return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR || sqlType == SQL_WCHAR ||
           sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_BINARY ||
           sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY;
}

// Numeric SQL types; for these, COLUMN_SIZE is reported as NUMERIC_PRECISION.
bool IsNumericType(int sqlType)
{
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT: return true;
    default: return false;
    }
}

bool IsDateTimeType(int sqlType)
{
    // Both the ODBC 3 (SQL_TYPE_*) and older date and time codes count.
    return sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TIMESTAMP || sqlType == SQL_TYPE_TIME ||
           sqlType == SQL_TIME || sqlType == SQL_TYPE_DATE || sqlType == SQL_DATE;
}

// The driver's text for a column, or nullopt for NULL.
std::optional<std::string> TextCol(TStatement& st, SQLUSMALLINT col)
{
    std::string s;
    // GetText returning false is read as a NULL column.
    if (!st.GetText(col, s)) return std::nullopt;
    return s;
}

bool SameValue(const std::optional<std::string>& restriction, const std::optional<std::string>& value)
{
    // No restriction passes every value. Otherwise the value must be present and byte-equal. ODBC
    // catalog functions take names as search patterns where "_" and "%" match other characters,
    // and this check keeps only exact matches.
    return !restriction || (value && *value == *restriction);
}

}  // namespace

std::string ResolveDataLink(const std::string& connectionString)
{
    // Without a "File Name" key the string is returned unchanged. With one, the file's init string
    // is loaded and every other key of the given string is set over it, so keys written in the
    // string win over the file's.
    TConnectionParams params = ParseInitString(connectionString);
    const std::optional<std::string> file = FindParam(params, "File Name");
    if (!file) return connectionString;
    std::string init;
    const HRESULT hr = LoadStringFromStorage(*file, init);
    // Any result other than S_OK, S_FALSE included, fails the resolution.
    if (hr != S_OK) throw EDatabaseError(DataLinkError(*file, hr));
    // "File Name" itself is not copied, so the result names no link file.
    TConnectionParams merged = ParseInitString(init);
    for (const TConnectionParam& p : params)
        if (!rtl::SameText(p.key, "File Name")) SetParam(merged, p.key, p.value);
    return FormatInitString(merged);
}

// ---- Connection ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TADOConnection, classes::TComponent)
{
    // Connected is published but its value comes from odbc_; while streaming, SetConnected stores
    // it in streamedConnected_ until Loaded.
    p.Integer("CommandTimeout", &TADOConnection::CommandTimeout, &TADOConnection::SetCommandTimeout,
              kDefaultCommandTimeout);
    p.Boolean("Connected", &TADOConnection::Connected, &TADOConnection::SetConnected, false);
    p.String("ConnectionString", &TADOConnection::ConnectionString, &TADOConnection::SetConnectionString);
    p.Integer("ConnectionTimeout", &TADOConnection::ConnectionTimeout, &TADOConnection::SetConnectionTimeout,
              kDefaultConnectionTimeout);
    p.Boolean("LoginPrompt", &TADOConnection::LoginPrompt, &TADOConnection::SetLoginPrompt, true);
    p.Event("AfterConnect", &TADOConnection::AfterConnect);
    p.Event("AfterDisconnect", &TADOConnection::AfterDisconnect);
    p.Event("BeforeConnect", &TADOConnection::BeforeConnect);
    p.Event("BeforeDisconnect", &TADOConnection::BeforeDisconnect);
    p.Event("OnWillConnect", &TADOConnection::OnWillConnect);
}

TADOConnection::TADOConnection(classes::TComponent* owner)
    : TComponent(owner), odbc_(std::make_unique<TOdbcConnection>())
{
    // Both timeouts live only in odbc_, so the getters read them back from there; the defaults are
    // set here before any setter runs.
    odbc_->SetTimeouts({kDefaultConnectionTimeout, kDefaultCommandTimeout});
}

int TADOConnection::ConnectionTimeout() const noexcept { return odbc_->Timeouts().login; }

void TADOConnection::SetConnectionTimeout(int seconds)
{
    // Negative values become 0 and the query timeout is kept: SetConnectionTimeout(-5) gives login
    // 0 with query unchanged.
    odbc_->SetTimeouts({std::max(seconds, 0), odbc_->Timeouts().query});
}

int TADOConnection::CommandTimeout() const noexcept { return odbc_->Timeouts().query; }

void TADOConnection::SetCommandTimeout(int seconds)
{
    // Same as SetConnectionTimeout but for the query timeout; the login timeout is kept.
    odbc_->SetTimeouts({odbc_->Timeouts().login, std::max(seconds, 0)});
}

bool TADOConnection::Connected() const noexcept { return odbc_->Connected(); }

TADOConnection::~TADOConnection()
{
    // Data sets are not closed here, only detached, so none keeps a pointer to this connection
    // after it is destroyed.
    for (TCustomADODataSet* ds : dataSets_) ds->connection_ = nullptr;
    dataSets_.clear();
    odbc_->Disconnect();
}

void TADOConnection::SetLoginDialogProc(TLoginDialogProc proc)
{
    // DoConnect copies the procedure under the same mutex and calls it after unlocking, so a slow
    // dialog does not hold the lock.
    std::lock_guard lock(LoginMutex());
    LoginProc() = std::move(proc);
}

void TADOConnection::Loaded()
{
    TComponent::Loaded();
    // Applies a Connected value that was streamed in, now that the other properties such as
    // ConnectionString are loaded.
    if (streamedConnected_) SetConnected(true);
}

void TADOConnection::SetConnectionString(const std::string& text)
{
    // Setting the same text is a no-op even on an open connection; a different text on an open
    // connection throws.
    if (text == connectionString_) return;
    if (Connected()) throw EDatabaseError("Cannot perform this operation on an open connection");
    connectionString_ = text;
    // Forces the next Open through DoConnect, so the new string is used and not the stored
    // odbcString_.
    reopenOnUse_ = false;
}

std::string TADOConnection::Provider() const
{
    try {
        return ProviderOf(ResolveDataLink(connectionString_));
    } catch (const rtl::Exception& e) {
        // A link file that cannot be read names no provider of its own: the string as written.
        rtl::LogLine("TADOConnection::Provider: reading the data link", e.Message());
        // Falls back to reading the provider from the connection string as written.
        return ProviderOf(connectionString_);
    }
}

void TADOConnection::SetConnected(bool connected)
{
    const auto state = ComponentState();
    // During loading only the wanted state is recorded; Loaded opens the connection afterwards.
    if (state.Contains(classes::csLoading) || state.Contains(classes::csReading)) {
        streamedConnected_ = connected;
        return;
    }
    if (connected)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (Connected()) return;
    // Without a stored link from a successful DoConnect, a full connect runs with no given
    // credentials.
    if (!reopenOnUse_) {
        DoConnect({}, {}, false);
        return;
    }
    // Reconnects from the stored ODBC string: the data link, login prompt and OnWillConnect are
    // all skipped, while BeforeConnect and AfterConnect still fire.
    BeforeConnect(this);
    odbc_->Connect(odbcString_);
    AfterConnect(this);
}

void TADOConnection::Open(const std::string& userId, const std::string& password)
{
    if (Connected()) return;
    // Explicit credentials always force a full DoConnect, even if a stored link exists.
    reopenOnUse_ = false;
    DoConnect(userId, password, true);
}

// BeforeConnect fires first. The data link is then resolved, the login prompt and OnWillConnect
// run, and the connection opens. AfterConnect fires only if that connect succeeds; any earlier
// throw skips it.
void TADOConnection::DoConnect(std::string userId, std::string password, bool credentialsGiven)
{
    BeforeConnect(this);
    std::string init = ResolveDataLink(connectionString_);
    const TConnectionParams params = ParseInitString(init);
    // Without given credentials, the user shown to the prompt and the event comes from the
    // string's "User ID"; the password starts empty.
    if (!credentialsGiven) userId = FindParam(params, "User ID").value_or("");

    // The prompt appears only when LoginPrompt is true and a procedure is set; it may change
    // userId and password in place.
    if (loginPrompt_) {
        TLoginDialogProc proc;
        {
            std::lock_guard lock(LoginMutex());
            proc = LoginProc();
        }
        if (proc) {
            // The prompt shows "Data Source", or "Extended Properties" when Data Source is missing
            // or empty.
            std::string source = FindParam(params, "Data Source").value_or("");
            if (source.empty()) source = FindParam(params, "Extended Properties").value_or("");
            if (!proc(source, userId, password)) throw EDatabaseError(kCancelled);
            credentialsGiven = true;
        }
    }

    std::string eventString = init;
    std::string eventUser = userId;
    // The event sees a password only if one was given or typed; otherwise it sees an empty string.
    std::string eventPassword = credentialsGiven ? password : std::string();
    TConnectOption options = coConnectUnspecified;
    TEventStatus status = esOK;
    OnWillConnect(this, eventString, eventUser, eventPassword, options, status);
    if (status == esCancel) throw EDatabaseError(kCancelled);

    // Credentials given to Open, typed at the login prompt or set by the event replace the
    // string's own; an untouched event leaves the string's credentials in force.
    std::optional<std::string> user;
    std::optional<std::string> pwd;
    // For example, with a string holding "User ID=a", no prompt and an event that changes nothing,
    // both stay nullopt and the string's own credentials are used. If the event sets the user to
    // "b", then user becomes "b" and the password becomes the event's, which is empty.
    if (credentialsGiven || eventUser != userId || !eventPassword.empty()) {
        user = eventUser;
        pwd = eventPassword;
    }
    // WithCursorReading is applied after the conversion, so the stored odbcString_ includes its
    // setting.
    const std::string odbcString = WithCursorReading(OleDbToOdbc(eventString, user, pwd));
    odbc_->Connect(odbcString);
    // odbcString_ and reopenOnUse_ are set only after Connect succeeds, so a failed connect leaves
    // Open on the DoConnect path.
    odbcString_ = odbcString;
    reopenOnUse_ = true;
    AfterConnect(this);
}

void TADOConnection::Close()
{
    // The flag is cleared even when already disconnected, so a lost link that the user then closes
    // is not reopened from the stored string.
    reopenOnUse_ = false;
    if (!Connected()) return;
    BeforeDisconnect(this);
    // Iterates a copy, so the loop stays valid if a data set's Close unregisters it from
    // dataSets_.
    const std::vector<TCustomADODataSet*> sets = dataSets_;
    for (TCustomADODataSet* ds : sets) ds->Close();
    odbc_->Disconnect();
    AfterDisconnect(this);
}

namespace {

// Whether `link` answers a statement that changes nothing; false, with its error in `lost`,
// when it is found lost. A link of the embedded database read directly has no server to lose.
// A driver that refuses the statement leaves the question open: the answer is then true, and
// logged.
bool LinkAnswers(TLink& link, std::exception_ptr& lost)
{
    // A link without a server is never probed and always counts as answering.
    if (!link.HasServer()) return true;
    try {
        const std::unique_ptr<TStatement> probe = link.OpenStatement();
        ExecWhole(*probe, "SELECT 1");
        return true;
    } catch (const EADOError& e) {
        // A server that does not answer in time is not asked again.
        if (!e.ConnectionLost() || e.SqlState() == kNoAnswerState) {
            if (e.ConnectionLost()) throw;
            rtl::LogLine("TADOConnection: the link could not be tried before the statement", e.what());
            return true;
        }
        // Any other lost-connection error is stored for RunStatement to reopen and retry once;
        // exceptions that are not EADOError propagate unchanged.
        lost = std::current_exception();
        return false;
    }
}

}  // namespace

void TADOConnection::RunStatement(const std::function<void(TLink&)>& work)
{
    // Captured before Open: a link opened just now by this call is not probed.
    const bool wasOpen = Connected();
    Open();
    // A link that has served before may have been dropped since (a restarted server): it is
    // tried first, in the same piece of work, with a statement that changes nothing. Only a
    // link found lost so, before the statement was sent, is opened again and the statement
    // run there. A statement sent may have run on the server whatever became of its answer:
    // when it fails with the link lost it is not run again, and its message is raised.
    const bool tryFirst = wasOpen && reopenOnUse_;
    // Shared so that the lambda's copy, handed to odbc_->Run, and this frame see the same slot.
    const auto foundLost = std::make_shared<std::exception_ptr>();
    odbc_->Run([work, tryFirst, foundLost](TLink& link) {
        if (tryFirst && !LinkAnswers(link, *foundLost)) return;
        work(link);
    });
    // An empty slot means the work ran on the first link, or its error already propagated out of
    // Run.
    if (!*foundLost) return;
    try {
        std::rethrow_exception(*foundLost);
    } catch (const std::exception& e) {
        rtl::LogLine("TADOConnection: the connection was found lost before the statement was sent; it is opened again",
                     e.what());
    }
    // The second run has no probe and no further retry: any failure in it propagates to the
    // caller.
    Open();
    odbc_->Run(work);
}

long long TADOConnection::Execute(const std::string& sql)
{
    Open();
    // Checked after Open so that odbcString_ reflects the link actually in use.
    const bool deferred = StepsStatements(odbcString_) && LeadsWithWith(sql);
    return odbc_->Run([sql, deferred](TLink& link) {
        const std::unique_ptr<TStatement> statement = link.OpenStatement();
        TStatement& st = *statement;
        ExecWhole(st, sql);
        // In step mode a WITH statement that produced no result columns is reported as an error
        // rather than as success.
        if (deferred && st.ColumnCount() == 0) throw EDatabaseError(kNotRunInStepMode);
        // Returns the driver's row count for the statement.
        return static_cast<long long>(st.RowCount());
    });
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* dataSet)
{
    // A data set registered twice is kept once.
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) dataSets_.push_back(dataSet);
}

void TADOConnection::UnregisterDataSet(TCustomADODataSet* dataSet) { std::erase(dataSets_, dataSet); }

// ---- Provider properties -------------------------------------------------------------------

std::vector<TProviderProperty> TADOConnection::Properties() const
{
    std::vector<TProviderProperty> list;
    // A closed connection returns an empty list; it is not reopened to answer.
    if (!Connected()) return list;
    std::string quote = odbc_->InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    // ODBC reports a single blank as the identifier quote when quoting is unsupported; that case
    // is shown as empty.
    if (quote == " ") quote.clear();
    list.push_back({"Provider Name", TVariant(Provider())});
    list.push_back({"DBMS Name", TVariant(odbc_->InfoText(SQL_DBMS_NAME))});
    list.push_back({"DBMS Version", TVariant(odbc_->InfoText(SQL_DBMS_VER))});
    list.push_back({"Special Characters", TVariant(odbc_->InfoText(SQL_SPECIAL_CHARACTERS))});
    list.push_back({"Data Source Name", TVariant(odbc_->InfoText(SQL_DATA_SOURCE_NAME))});
    list.push_back({"Driver Name", TVariant(odbc_->InfoText(SQL_DRIVER_NAME))});
    list.push_back({"Driver Version", TVariant(odbc_->InfoText(SQL_DRIVER_VER))});
    list.push_back({"User Name", TVariant(odbc_->InfoText(SQL_USER_NAME))});
    list.push_back({"Current Catalog", TVariant(odbc_->InfoText(SQL_DATABASE_NAME))});
    list.push_back({"Identifier Quote Char", TVariant(quote)});
    // The driver's SQL_IDENTIFIER_CASE code: how the database folds bare names.
    list.push_back({"Identifier Case Sensitivity", TVariant(static_cast<int>(odbc_->InfoUInt16(SQL_IDENTIFIER_CASE)))});
    return list;
}

TVariant TADOConnection::PropertyValue(std::string_view name) const
{
    // Rebuilds the whole list on each call and matches names case-insensitively; an unknown name
    // or a closed connection gives a null variant.
    for (const TProviderProperty& p : Properties())
        if (rtl::SameText(p.name, name)) return p.value;
    return {};
}

// ---- Schema rowsets ------------------------------------------------------------------------

void TADOConnection::OpenSchema(TSchemaInfo schema, const std::vector<TVariant>& restrictions, TADODataSet* dataSet)
{
    if (dataSet == nullptr) throw EDatabaseError("OpenSchema needs a data set");
    // A connection closed by its user stays closed; one whose link was lost opens again.
    if (!Connected() && !reopenOnUse_) throw EDatabaseError("Operation is not allowed when the connection is closed.");
    std::unique_ptr<TRecordset> rs;
    // The readers take the link from RunStatement; literals read odbc_ info directly, so that case
    // opens first and calls SchemaLiterals itself.
    std::unique_ptr<TRecordset> (*read)(TLink&, const std::vector<TVariant>&) = nullptr;
    switch (schema) {
    case siTables: read = SchemaTables; break;
    case siColumns: read = SchemaColumns; break;
    case siProviderTypes: read = SchemaProviderTypes; break;
    case siDBInfoLiterals:
        Open();
        rs = SchemaLiterals();
        break;
    case siIndexes: read = SchemaIndexes; break;
    }
    if (read != nullptr) {
        auto result = std::make_shared<std::unique_ptr<TRecordset>>();
        // Runs through RunStatement for its probe and single retry; the recordset is handed out
        // through the shared slot.
        RunStatement([result, read, restrictions](TLink& link) { *result = read(link, restrictions); });
        rs = std::move(*result);
    }
    // A schema value with no case in the switch leaves rs null and ends here.
    if (!rs) throw EDatabaseError("Schema rowset not supported");
    dataSet->OpenRecordset(std::move(rs));
}

std::unique_ptr<TRecordset> TADOConnection::SchemaTables(TLink& link, const std::vector<TVariant>& r)
{
    auto rs = MakeRowset({Col("TABLE_CATALOG", ftWideString), Col("TABLE_SCHEMA", ftWideString),
                          Col("TABLE_NAME", ftWideString), Col("TABLE_TYPE", ftWideString), Col("TABLE_GUID", ftGuid),
                          Col("DESCRIPTION", ftWideString), Col("TABLE_PROPID", ftInteger),
                          Col("DATE_CREATED", ftDateTime), Col("DATE_MODIFIED", ftDateTime)});
    const auto catalog = Restriction(r, 0);
    const auto schema = Restriction(r, 1);
    const auto table = Restriction(r, 2);
    const auto type = Restriction(r, 3);
    const std::unique_ptr<TStatement> statement = link.OpenStatement();
    TStatement& st = *statement;
    // The type restriction is wrapped in single quotes because SQLTables takes table types as a
    // list of quoted values. Types are checked again case-insensitively below.
    st.Tables(catalog, schema, table, type ? std::optional<std::string>("'" + *type + "'") : std::nullopt);
    while (st.Fetch()) {
        const auto cat = TextCol(st, 1);
        const auto sch = TextCol(st, 2);
        const auto name = TextCol(st, 3);
        const auto kind = TextCol(st, 4);
        const auto remarks = TextCol(st, 5);
        // Driver rows are checked again against the exact restrictions, so pattern matches on
        // other names are dropped.
        if (!SameValue(catalog, cat) || !SameValue(schema, sch) || !SameValue(table, name) ||
            (type && !(kind && rtl::SameText(*kind, *type))))
            continue;
        AddRow(*rs, {TextOrNull(cat), TextOrNull(sch),
                     TextOrNull(name), TextOrNull(kind), {},
                     Description(remarks), {}, {}, {}});
    }
    return rs;
}

std::unique_ptr<TRecordset> TADOConnection::SchemaColumns(TLink& link, const std::vector<TVariant>& r)
{
    auto rs = MakeRowset(
        {Col("TABLE_CATALOG", ftWideString), Col("TABLE_SCHEMA", ftWideString), Col("TABLE_NAME", ftWideString),
         Col("COLUMN_NAME", ftWideString), Col("COLUMN_GUID", ftGuid), Col("COLUMN_PROPID", ftInteger),
         Col("ORDINAL_POSITION", ftInteger), Col("COLUMN_HASDEFAULT", ftBoolean), Col("COLUMN_DEFAULT", ftWideString),
         Col("COLUMN_FLAGS", ftInteger), Col("IS_NULLABLE", ftBoolean), Col("DATA_TYPE", ftWord),
         Col("TYPE_GUID", ftGuid), Col("CHARACTER_MAXIMUM_LENGTH", ftInteger), Col("CHARACTER_OCTET_LENGTH", ftInteger),
         Col("NUMERIC_PRECISION", ftWord), Col("NUMERIC_SCALE", ftSmallint), Col("DATETIME_PRECISION", ftInteger),
         Col("DESCRIPTION", ftWideString)});
    const auto catalog = Restriction(r, 0);
    const auto schema = Restriction(r, 1);
    const auto table = Restriction(r, 2);
    const auto column = Restriction(r, 3);
    const std::unique_ptr<TStatement> statement = link.OpenStatement();
    TStatement& st = *statement;
    st.Columns(catalog, schema, table, column);
    // Fallback ordinal, counted per table over the rows kept, used only when the driver leaves
    // ORDINAL_POSITION null: table T with columns A and B gets 1 and 2.
    int ordinal = 0;
    std::string lastTable;
    while (st.Fetch()) {
        const auto cat = TextCol(st, 1);
        const auto sch = TextCol(st, 2);
        const auto tab = TextCol(st, 3);
        const auto name = TextCol(st, 4);
        const int sqlType = static_cast<int>(st.IntOf(5).value_or(0));
        const std::string typeName = st.TextOf(6);
        const auto size = st.IntOf(7);
        // Columns 8, 10, 14 and 15 are read and discarded so that every column is fetched in
        // increasing order, as SQLGetData requires of many drivers.
        st.IntOf(8);  // buffer length
        const auto digits = st.IntOf(9);
        st.IntOf(10);  // radix
        const auto nullable = st.IntOf(11);
        const auto remarks = TextCol(st, 12);
        const auto def = TextCol(st, 13);
        st.IntOf(14);
        st.IntOf(15);
        const auto octets = st.IntOf(16);
        const auto position = st.IntOf(17);
        if (!SameValue(catalog, cat) || !SameValue(schema, sch) || !SameValue(table, tab) || !SameValue(column, name))
            continue;
        // The \x1f separator keeps catalog "ab" with schema "c" distinct from catalog "a" with
        // schema "bc".
        const std::string tableKey = cat.value_or("") + '\x1f' + sch.value_or("") + '\x1f' + tab.value_or("");
        ordinal = tableKey == lastTable ? ordinal + 1 : 1;
        lastTable = tableKey;
        // The driver reports no signed flag here, so UNSIGNED is found in the type name to pick
        // the unsigned ADO type.
        const bool isUnsigned = rtl::Pos("UNSIGNED", rtl::UpperCase(typeName)) > 0;
        AddRow(*rs, {TextOrNull(cat), TextOrNull(sch),
                     TextOrNull(tab), TextOrNull(name), {}, {},
                     TVariant(static_cast<long long>(position.value_or(ordinal))), TVariant(def.has_value()),
                     TextOrNull(def), {}, TVariant(nullable.value_or(SQL_NULLABLE) != SQL_NO_NULLS),
                     TVariant(SqlTypeToDataType(sqlType, isUnsigned)), {},
                     IsCharType(sqlType) ? IntOrNull(size) : TVariant(),
                     IsCharType(sqlType) ? IntOrNull(octets ? octets : size) : TVariant(),
                     IsNumericType(sqlType) ? IntOrNull(size) : TVariant(),
                     (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC) ? IntOrNull(digits) : TVariant(),
                     IsDateTimeType(sqlType) ? IntOrNull(digits ? digits : std::optional<std::int64_t>(0)) : TVariant(),
                     Description(remarks)});
    }
    return rs;
}

std::unique_ptr<TRecordset> TADOConnection::SchemaIndexes(TLink& link, const std::vector<TVariant>& r)
{
    auto rs = MakeRowset({Col("TABLE_CATALOG", ftWideString), Col("TABLE_SCHEMA", ftWideString),
                          Col("TABLE_NAME", ftWideString), Col("INDEX_NAME", ftWideString), Col("PRIMARY_KEY", ftBoolean),
                          Col("UNIQUE", ftBoolean), Col("ORDINAL_POSITION", ftInteger), Col("COLUMN_NAME", ftWideString),
                          Col("COLLATION", ftSmallint)});
    const auto catalog = Restriction(r, 0);
    const auto schema = Restriction(r, 1);
    const auto index = Restriction(r, 2);
    // Restriction 3 is not used; the table name is restriction 4 and is required, because the
    // primary key and statistics calls need a table.
    const auto table = Restriction(r, 4);
    if (!table) throw EDatabaseError("The index rowset needs a table name");

    std::vector<std::pair<std::int64_t, std::string>> keyColumns;
    {
        const std::unique_ptr<TStatement> statement = link.OpenStatement();
        TStatement& st = *statement;
        st.PrimaryKeys(catalog, schema, *table);
        while (st.Fetch()) keyColumns.emplace_back(st.IntOf(5).value_or(0), st.TextOf(4));
    }
    // Sorted by KEY_SEQ so that the key's columns line up with an index's columns in ordinal
    // order.
    std::sort(keyColumns.begin(), keyColumns.end());

    struct Row {
        std::optional<std::string> cat, sch, tab, name, column;
        bool unique;
        std::int64_t ordinal;
        TVariant collation;
    };
    std::vector<Row> rows;
    const std::unique_ptr<TStatement> statement = link.OpenStatement();
    TStatement& st = *statement;
    st.Statistics(catalog, schema, *table);
    while (st.Fetch()) {
        Row row;
        row.cat = TextCol(st, 1);
        row.sch = TextCol(st, 2);
        row.tab = TextCol(st, 3);
        const auto nonUnique = st.IntOf(4);
        row.name = TextCol(st, 6);
        const auto type = st.IntOf(7);
        row.ordinal = st.IntOf(8).value_or(0);
        row.column = TextCol(st, 9);
        const std::string order = st.TextOf(10);
        // Rows of type SQL_TABLE_STAT, or with no type, describe the table rather than an index,
        // and are skipped along with rows lacking an index or column name.
        if (type.value_or(SQL_TABLE_STAT) == SQL_TABLE_STAT || !row.name || !row.column) continue;
        if (!SameValue(catalog, row.cat) || !SameValue(schema, row.sch) || !SameValue(table, row.tab) ||
            !SameValue(index, row.name))
            continue;
        // A null NON_UNIQUE counts as not unique.
        row.unique = nonUnique.value_or(1) == 0;
        // ASC_OR_DESC "A" maps to collation 1, "D" to 2; anything else, including null, is left
        // null.
        row.collation = order == "A" ? TVariant(1LL) : order == "D" ? TVariant(2LL) : TVariant();
        rows.push_back(std::move(row));
    }
    // Drivers list the indexes grouped; keep each one's columns together in key order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return *a.name != *b.name ? *a.name < *b.name : a.ordinal < b.ordinal;
    });
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first;
        while (end < rows.size() && *rows[end].name == *rows[first].name) ++end;
        // An index is primary when it is unique, has as many columns as the primary key, and
        // matches the key column by column, case-insensitively. A unique index on exactly the key
        // columns is therefore marked primary as well.
        bool primary = !keyColumns.empty() && end - first == keyColumns.size() && rows[first].unique;
        for (std::size_t i = first; primary && i < end; ++i)
            primary = rtl::AnsiSameText(*rows[i].column, keyColumns[i - first].second);
        for (std::size_t i = first; i < end; ++i) {
            const Row& row = rows[i];
            AddRow(*rs, {TextOrNull(row.cat), TextOrNull(row.sch), TextOrNull(row.tab), TextOrNull(row.name),
                         TVariant(primary), TVariant(row.unique), TVariant(static_cast<long long>(row.ordinal)),
                         TextOrNull(row.column), row.collation});
        }
        first = end;
    }
    return rs;
}

std::unique_ptr<TRecordset> TADOConnection::SchemaProviderTypes(TLink& link, const std::vector<TVariant>& r)
{
    auto rs = MakeRowset(
        {Col("TYPE_NAME", ftWideString), Col("DATA_TYPE", ftWord), Col("COLUMN_SIZE", ftInteger),
         Col("LITERAL_PREFIX", ftWideString), Col("LITERAL_SUFFIX", ftWideString), Col("CREATE_PARAMS", ftWideString),
         Col("IS_NULLABLE", ftBoolean), Col("CASE_SENSITIVE", ftBoolean), Col("SEARCHABLE", ftInteger),
         Col("UNSIGNED_ATTRIBUTE", ftBoolean), Col("FIXED_PREC_SCALE", ftBoolean), Col("AUTO_UNIQUE_VALUE", ftBoolean),
         Col("LOCAL_TYPE_NAME", ftWideString), Col("MINIMUM_SCALE", ftSmallint), Col("MAXIMUM_SCALE", ftSmallint),
         Col("GUID", ftGuid), Col("TYPELIB", ftWideString), Col("VERSION", ftWideString), Col("IS_LONG", ftBoolean),
         Col("BEST_MATCH", ftBoolean), Col("IS_FIXEDLENGTH", ftBoolean)});
    // Restriction 0 filters by ADO data type and restriction 1 by BEST_MATCH; null or missing
    // means no filter.
    const bool byType = r.size() > 0 && !r[0].IsNull();
    const std::int64_t wantType = byType ? r[0].AsInt64() : 0;
    const bool byBest = r.size() > 1 && !r[1].IsNull();
    const bool wantBest = byBest && r[1].AsBoolean();
    const std::unique_ptr<TStatement> statement = link.OpenStatement();
    TStatement& st = *statement;
    st.TypeInfo();
    std::vector<int> seen;
    while (st.Fetch()) {
        const auto name = TextCol(st, 1);
        const int sqlType = static_cast<int>(st.IntOf(2).value_or(0));
        const auto size = st.IntOf(3);
        const auto prefix = TextCol(st, 4);
        const auto suffix = TextCol(st, 5);
        const auto params = TextCol(st, 6);
        const auto nullable = st.IntOf(7);
        const auto caseSensitive = st.IntOf(8);
        const auto searchable = st.IntOf(9);
        const auto isUnsigned = st.IntOf(10);
        const auto fixedScale = st.IntOf(11);
        const auto autoUnique = st.IntOf(12);
        const auto localName = TextCol(st, 13);
        const auto minScale = st.IntOf(14);
        const auto maxScale = st.IntOf(15);
        const int adoType = SqlTypeToDataType(sqlType, isUnsigned.value_or(0) == SQL_TRUE);
        // The driver lists the closest type first for each SQL type.
        const bool best = std::find(seen.begin(), seen.end(), sqlType) == seen.end();
        if (best) seen.push_back(sqlType);
        if ((byType && wantType != adoType) || (byBest && wantBest != best)) continue;
        const bool isLong = sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
        const bool variable = isLong || sqlType == SQL_VARCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_VARBINARY;
        // A null driver flag stays null; otherwise the flag is true only for SQL_TRUE.
        const auto flag = [](const std::optional<std::int64_t>& v) { return v ? TVariant(*v == SQL_TRUE) : TVariant(); };
        AddRow(*rs, {TextOrNull(name), TVariant(adoType), IntOrNull(size),
                     TextOrNull(prefix), TextOrNull(suffix),
                     TextOrNull(params), TVariant(nullable.value_or(SQL_NULLABLE) != SQL_NO_NULLS),
                     flag(caseSensitive), IntOrNull(searchable), flag(isUnsigned), flag(fixedScale), flag(autoUnique),
                     TextOrNull(localName), IntOrNull(minScale), IntOrNull(maxScale), {}, {}, {},
                     TVariant(isLong), TVariant(best), TVariant(!variable)});
    }
    return rs;
}

std::unique_ptr<TRecordset> TADOConnection::SchemaLiterals()
{
    auto rs = MakeRowset({Col("LiteralName", ftWideString), Col("LiteralValue", ftWideString),
                          Col("InvalidChars", ftWideString), Col("InvalidStartingChars", ftWideString),
                          Col("Literal", ftInteger), Col("Supported", ftBoolean), Col("Maxlen", ftInteger)});
    // Every literal is reported as supported; a maxLength of 0 gives a null Maxlen. The code is
    // the literal's numeric identifier in the rowset.
    const auto add = [&](const char* name, int code, const std::string& value, std::uint32_t maxLength = 0) {
        AddRow(*rs, {TVariant(name), TVariant(value), {}, {}, TVariant(code), TVariant(true),
                     maxLength > 0 ? TVariant(static_cast<long long>(maxLength)) : TVariant()});
    };
    // These queries go straight to odbc_, which OpenSchema has opened before calling this.
    std::string quote = odbc_->InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    const std::string separator = odbc_->InfoText(SQL_CATALOG_NAME_SEPARATOR);
    const std::string escape = odbc_->InfoText(SQL_SEARCH_PATTERN_ESCAPE);
    add("CATALOG_NAME", 2, "", odbc_->InfoUInt16(SQL_MAX_CATALOG_NAME_LEN));
    // The separator and escape literals are listed only when the driver reports a non-empty value.
    if (!separator.empty()) add("CATALOG_SEPARATOR", 3, separator);
    add("COLUMN_ALIAS", 5, "", odbc_->InfoUInt16(SQL_MAX_COLUMN_NAME_LEN));
    add("COLUMN_NAME", 6, "", odbc_->InfoUInt16(SQL_MAX_COLUMN_NAME_LEN));
    add("CORRELATION_NAME", 7, "", odbc_->InfoUInt16(SQL_MAX_TABLE_NAME_LEN));
    add("CURSOR_NAME", 8, "", odbc_->InfoUInt16(SQL_MAX_CURSOR_NAME_LEN));
    if (!escape.empty()) {
        add("ESCAPE_PERCENT_PREFIX", 9, escape);
        add("ESCAPE_UNDERSCORE_PREFIX", 10, escape);
    }
    add("LIKE_PERCENT", 12, "%");
    add("LIKE_UNDERSCORE", 13, "_");
    add("PROCEDURE_NAME", 14, "", odbc_->InfoUInt16(SQL_MAX_PROCEDURE_NAME_LEN));
    // QUOTE and QUOTE_SUFFIX use the same character and are both omitted when the quote is empty
    // or a single blank.
    if (!quote.empty() && quote != " ") add("QUOTE", 15, quote);
    add("SCHEMA_NAME", 16, "", odbc_->InfoUInt16(SQL_MAX_SCHEMA_NAME_LEN));
    add("TABLE_NAME", 17, "", odbc_->InfoUInt16(SQL_MAX_TABLE_NAME_LEN));
    add("TEXT_COMMAND", 18, "");
    add("USER_NAME", 19, "", odbc_->InfoUInt16(SQL_MAX_USER_NAME_LEN));
    add("VIEW_NAME", 20, "", odbc_->InfoUInt16(SQL_MAX_TABLE_NAME_LEN));
    // A schema separator "." is listed only when the driver reports any schema usage.
    if (odbc_->InfoUInt32(SQL_SCHEMA_USAGE) != 0) add("SCHEMA_SEPARATOR", 27, ".");
    if (!quote.empty() && quote != " ") add("QUOTE_SUFFIX", 28, quote);
    return rs;
}

std::unique_ptr<TADOConnection> OpenSecondConnection(const TADOConnection& connection, const std::string& purpose)
{
    // A connection that has never completed DoConnect has no ODBC string, so no second connection
    // is made.
    if (connection.OdbcConnectionString().empty()) return nullptr;
    auto second = std::make_unique<TADOConnection>(nullptr);
    // The second connection never prompts and copies both timeouts. Its string is built from the
    // first one's stored ODBC string, which already holds any credentials resolved at the first
    // connect.
    second->SetLoginPrompt(false);
    second->SetConnectionTimeout(connection.ConnectionTimeout());
    second->SetCommandTimeout(connection.CommandTimeout());
    second->SetConnectionString(MakeOdbcInitString(connection.OdbcConnectionString()));
    try {
        second->Open();
        return second;
    } catch (const std::exception& e) {
        rtl::LogLine(purpose, e.what());
        return nullptr;
    }
}

}  // namespace db

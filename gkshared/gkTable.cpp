/*
 * Implements TgkTable, a table data set that gets its connection from a named data link and opens
 * one of three sources: a table name, SQL lines, or a query-by-example answer made ahead of time.
 * Changes to the Query and gkFilter lines reach the table through their OnChange handlers. Query
 * changes close the table and drop any held answer. Filter changes reinstall the combined filter
 * text while the table is open. Opening runs in a fixed order: ConnectByName, then MakeQbeAnswer,
 * then the base open, then the filter. Connections are cached process-wide by name, ignoring case.
 * FindKeyByValues tracks whether the active range is its own in rangeByValues_, which
 * InternalClose resets.
 */
#include "gkshared/gkTable.h"

#include <map>

#include "gkshared/GridRoutines.h"
#include "gkshared/gkFilter.h"
#include "gkshared/gkLookups.h"
#include "gkshared/gkQBE.h"
#include "platform/db/DataLinks.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace gkshared {

namespace {

// Every string list the table owns is made here, so gkFilter and Query start empty with no
// OnChange handler until the constructor sets one.
std::unique_ptr<rtl::TStringList> NewList() { return std::make_unique<rtl::TStringList>(); }

// A key value as text, for comparing with a field's text.
std::string KeyText(const db::TVariant& value)
{
    // Null gives an empty text, which FindKeyByValues reads as "no first value". Booleans give
    // "True"/"False" and floats go through FloatToStr, so the text can be compared with the
    // field's AsString.
    switch (value.Type()) {
    case db::TVarType::Null: return {};
    case db::TVarType::Boolean: return value.AsBoolean() ? "True" : "False";
    case db::TVarType::Float: return rtl::FloatToStr(value.AsFloat());
    default: return value.AsString();
    }
}

std::string FirstWord(const rtl::TStrings& lines)
{
    // Only the first line counts, trimmed and cut at the first space or tab. For example "  Query
    // x" gives "Query", and an empty list gives "".
    const std::string text = rtl::Trim(lines.Count() > 0 ? lines.Get(0) : std::string());
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    return text.substr(0, end);
}

// The comparator lowercases both names on every comparison, so "Sales" and "SALES" find the same
// map entry.
struct TNoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return rtl::AnsiLowerCase(a) < rtl::AnsiLowerCase(b);
    }
};

}  // namespace

// The map is function-static and owns every connection for the life of the process. A lookup hit
// returns the cached pointer at once, so validation runs only on the first request for a name. A
// failed request throws before anything is stored, so a link file created later is still found on
// a later call.
db::TADOConnection* gkDatabaseConnection(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<db::TADOConnection>, TNoCase> connections;
    if (const auto found = connections.find(name); found != connections.end()) return found->second.get();
    const std::string file = db::IsValidLinkName(name) ? db::DataLinkFileName(name) : std::string();
    if (file.empty() || !rtl::FileExists(file))
        throw db::EDatabaseError("Unknown database: " + name + " (no data link of that name)");
    // The connection is made with no owner, because the map owns it. The login prompt is turned
    // off and the connection string names the link file. The connection is not opened here.
    auto connection = std::make_unique<db::TADOConnection>(nullptr);
    connection->SetLoginPrompt(false);
    connection->SetConnectionString("FILE NAME=" + file);
    return connections.emplace(name, std::move(connection)).first->second.get();
}

GW_IMPLEMENT_CLASS(TgkTable, db::TADOTable)
{
    p.String("DatabaseName", &TgkTable::DatabaseName, &TgkTable::SetDatabaseName);
    p.Strings("LookupFields", &TgkTable::LookupFields);
    p.Strings("LookupLinks", &TgkTable::LookupLinks);
    p.Strings("ControlType", &TgkTable::ControlType);
    p.Strings("PictureMasks", &TgkTable::PictureMasks);
    p.Strings("gkFilter", &TgkTable::gkFilter);
    p.Boolean("SyncSQLByRange", &TgkTable::SyncSQLByRange, &TgkTable::SetSyncSQLByRange, false);
    p.Boolean("NarrowSearch", &TgkTable::NarrowSearch, &TgkTable::SetNarrowSearch, false);
    p.Integer("NarrowSearchUpperChar", &TgkTable::NarrowSearchUpperChar, &TgkTable::SetNarrowSearchUpperChar, 255);
    p.Strings("Query", &TgkTable::Query);
    // Published again: a name clears the query lines.
    p.String("TableName", &TgkTable::TableName, &TgkTable::SetTableName);
    p.Boolean("ValidateWithMask", &TgkTable::ValidateWithMask, &TgkTable::SetValidateWithMask, true).AlwaysStored();
    p.Event("OnInvalidValue", &TgkTable::OnInvalidValue);
    p.Event("OnFilter", &TgkTable::onFilter_);
    p.Event("OnFilterEscape", &TgkTable::OnFilterEscape);
    p.Set("OnFilterOptions", gkFilterOptionInfo(), &TgkTable::OnFilterOptions, &TgkTable::SetOnFilterOptions,
          TgkFilterOptions{ofoEnabled, ofoShowHourGlass});
    // Only these names stay published. Any other property of the base classes is hidden from
    // streaming and the designer.
    p.PublishOnly({GK_ADO_DATA_SET_PUBLISHED, "IndexName", "IndexFieldNames", "MasterFields", "MasterSource",
                   "DatabaseName",
                   // the library's, the table name among them
                   "LookupFields", "LookupLinks", "ControlType", "PictureMasks", "gkFilter", "SyncSQLByRange",
                   "NarrowSearch", "NarrowSearchUpperChar", "Query", "TableName", "ValidateWithMask",
                   "OnInvalidValue", "OnFilter", "OnFilterEscape", "OnFilterOptions"});
}

// The lists exist before their OnChange handlers are attached. The handlers capture this, so the
// destructor detaches them before the table is torn down.
TgkTable::TgkTable(classes::TComponent* owner) : TgkDataSetExtras(owner), filter_(NewList()), query_(NewList())
{
    filter_->OnChange = [this](rtl::TStringList&) { FilterChanged(); };
    query_->OnChange = [this](rtl::TStringList&) { QueryChanged(); };
}

TgkTable::~TgkTable()
{
    // The handlers are detached first, so any list change while the table closes cannot call
    // QueryChanged or FilterChanged on an object being destroyed.
    filter_->OnChange = nullptr;
    query_->OnChange = nullptr;
    // The table closes before OnDestroy runs, so the handler always sees it closed.
    CloseOnDestroy();
    if (!OnDestroy) return;
    try {
        OnDestroy(this);
    } catch (...) {
        // A destructor passes nothing on.
        rtl::LogCurrentException("TgkTable: OnDestroy");
    }
}

void TgkTable::SetTableName(const std::string& name)
{
    // The base setter runs first. The lines are then cleared with their handler detached, so
    // clearing them does not run QueryChanged, which would close the table and drop the held
    // answer.
    db::TADOTable::SetTableName(name);
    if (!name.empty() && query_->Count() > 0) {
        query_->OnChange = nullptr;
        query_->Clear();
        query_->OnChange = [this](rtl::TStringList&) { QueryChanged(); };
    }
}

void TgkTable::SetDatabaseName(const std::string& name)
{
    // The same name does nothing. A different name requires a closed table, as CheckInactive
    // enforces.
    if (name == databaseName_) return;
    CheckInactive();
    databaseName_ = name;
    // Only a connection this class took by name is dropped. A Connection assigned directly stays
    // in place.
    if (connectedByName_) {
        SetConnection(nullptr);
        connectedByName_ = false;
    }
}

void TgkTable::ConnectByName()
{
    // Nothing happens when a connection is already set or no name is given. If
    // gkDatabaseConnection throws, connectedByName_ stays false.
    if (Connection() != nullptr || databaseName_.empty()) return;
    SetConnection(gkDatabaseConnection(databaseName_));
    connectedByName_ = true;
}

void TgkTable::QueryChanged()
{
    // Any change to the lines closes the table and drops the held recordset. It also marks the
    // field definitions stale, because both belong to the old text.
    if (Active()) Close();
    // An answer made while closed belongs to the text it was made of.
    SetRecordset(nullptr);
    FieldDefs().SetUpdated(false);
    if (query_->Count() == 0) return;
    // With lines present, the table-only settings are cleared: table name, index fields and the
    // master link. Empty lines leave them as they are.
    db::TADOTable::SetTableName({});
    SetIndexFieldNames({});
    SetMasterSource(nullptr);
    SetMasterFields({});
}

std::string TgkTable::CommandText() const
{
    // With no lines, the base table's command is used. Otherwise the lines are joined by
    // gkStringsToText. Query-by-example text raises instead, because its answer is always made
    // beforehand by MakeQbeAnswer.
    if (query_->Count() == 0) return db::TADOTable::CommandText();
    // A query by example is no statement of the database's: its answer is made beforehand.
    if (IsQbeText()) db::DatabaseError("A query by example is run by the query-by-example engine", this);
    return gkStringsToText(*query_, false);
}

bool TgkTable::IsQbeText() const
{
    return query_->Count() > 0 && rtl::AnsiLowerCase(FirstWord(*query_)) == "query";
}

void TgkTable::MakeQbeAnswer()
{
    // The method skips non-QBE text and also any recordset already held. An answer made during
    // InternalInitFieldDefs while closed is therefore the one InternalOpen shows, and the text
    // runs once.
    if (!IsQbeText() || Rows() != nullptr) return;
    std::unique_ptr<db::TQbeCursor> answer;
    db::QbeCheck(gkRunQBEStatement(Connection(), gkStringsToText(*query_, false), /*auxiliaryTables=*/false,
                                   /*blankAsZero=*/true, answer));
    // The answer's rows are taken over and become the table's recordset. Both a missing answer and
    // an answer without rows raise.
    std::unique_ptr<db::TRecordset> rows = answer ? answer->TakeRows() : nullptr;
    if (!rows) db::DatabaseError("The query by example gave no answer to show", this);
    SetRecordset(std::move(rows));
}

// Query lines are described by preparing them as they stand: no clause may be added to them.
std::string TgkTable::DescribeText() const
{
    // A table name is described by the base class. Query lines, including a query by example, go
    // through CommandText, so the same refusal applies here.
    return query_->Count() == 0 ? db::TADOTable::DescribeText() : CommandText();
}

std::string TgkTable::CombinedFilterText() const
{
    // Blank and whitespace-only lines are skipped, and only lines after the first are wrapped in
    // parentheses. For example " a=1", "", "b=2", "c=3" give "a=1 AND (b=2) AND (c=3)". No usable
    // lines give "".
    std::string text;
    for (int i = 0; i < filter_->Count(); ++i) {
        const std::string line = rtl::Trim(filter_->Get(i));
        if (line.empty()) continue;
        text += text.empty() ? line : " AND (" + line + ")";
    }
    return text;
}

void TgkTable::InstallFilter(bool force)
{
    bool ok = false;
    // An exception from gkApplyFilterText is logged and counted as a failure. Every failure
    // therefore ends in the same warning, and the table stays open.
    try {
        ok = gkApplyFilterText(CombinedFilterText(), *this, filterHandle_, force);
    } catch (const std::exception&) {
        rtl::LogCurrentException("TgkTable: installing the gkFilter text");
    }
    if (!ok) ui::MessageDlg("Fail to set filter", ui::mtWarning, {ui::mbOK});
}

void TgkTable::FilterChanged()
{
    // A closed table ignores the change. InternalOpen installs the current text on the next open.
    if (Active()) InstallFilter(false);
}

bool TgkTable::IsSequenced() const { return CombinedFilterText().empty() && TgkDataSetExtras::IsSequenced(); }

void TgkTable::InternalInitFieldDefs()
{
    // The connection must exist before definitions can be read. An answer is made only while no
    // cursor is open, so the next open reuses it.
    ConnectByName();
    if (!IsCursorOpen()) MakeQbeAnswer();
    TgkDataSetExtras::InternalInitFieldDefs();
}

void TgkTable::InternalOpen()
{
    ConnectByName();
    MakeQbeAnswer();
    TgkDataSetExtras::InternalOpen();
    // The filter is installed last, over the open cursor, with force set. It is skipped when the
    // combined text is empty.
    if (!CombinedFilterText().empty()) InstallFilter(true);
}

void TgkTable::InternalClose()
{
    // The filter is dropped while the cursor still exists. rangeByValues_ is cleared afterwards,
    // so after a reopen no range is taken for one FindKeyByValues set.
    gkDropFilter(*this, filterHandle_);
    TgkDataSetExtras::InternalClose();
    rangeByValues_ = false;
}

bool TgkTable::CurrentRecordHolds(const std::vector<db::TVariant>& values) const
{
    // An empty table never matches. Only as many index fields as values are compared, each as text
    // ignoring case, so an empty values vector matches any record of a non-empty table.
    if (IsEmpty()) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (rtl::AnsiLowerCase(KeyText(values[i])) != rtl::AnsiLowerCase(IndexFields(static_cast<int>(i))->AsString()))
            return false;
    return true;
}

bool TgkTable::FindKeyByValues(const std::vector<db::TVariant>& values)
{
    const int fieldCount = IndexFieldCount();
    if (fieldCount == 0) return false;
    if (static_cast<int>(values.size()) > fieldCount) {
        ui::MessageDlg("Table " + Name() + ": FindKey has too many lookup values for index " + IndexName(),
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    if (syncSQLByRange_) {
        // If the current record already matches and no foreign range is active, the routine
        // returns true without moving. For example, with values {"42"}, a current key "42" and no
        // range, it succeeds at once.
        if (CurrentRecordHolds(values) && (!RangeActive() || rangeByValues_)) return true;
        if (!values.empty() && !KeyText(values[0]).empty()) {
            // The range runs from the values to the same values, which narrows the rows to
            // matching keys. The first record in that range decides the result.
            SetRange(values, values);
            rangeByValues_ = true;
            First();
            return CurrentRecordHolds(values);
        }
        // With an empty first value, only this routine's own range is cancelled. A range set by
        // other code is left alone.
        if (!rangeByValues_) return false;
        CancelRange();
        rangeByValues_ = false;
        return false;
    }
    if (narrowSearch_) {
        // NarrowSearch clears any range, own or foreign, before the plain key search.
        CancelRange();
        rangeByValues_ = false;
    }
    if (CurrentRecordHolds(values)) return true;
    return FindKey(values);
}

std::string TgkTable::FindIndexForFields(const std::string& fields)
{
    // The definitions are refreshed when there are none or when the first is the generated
    // placeholder <Name>Index0. ConnectByName runs first, because reading them needs the
    // connection.
    if (IndexDefs().Count() == 0 || rtl::AnsiSameText(IndexDefs().Items(0).name, Name() + "Index0")) {
        ConnectByName();
        IndexDefs().Update();
    }
    const std::string wanted = rtl::AnsiUpperCase(fields);
    // Passes 0 and 1 need exact field lists, passes 2 and 3 also accept prefixes, and odd passes
    // take case-insensitive indexes. For example "Name" against a case-sensitive "NAME;CITY" fails
    // passes 0 and 1 on length and matches in pass 2. "NAMEX" never matches, because the character
    // after the prefix is not ";".
    for (int pass = 0; pass < 4; ++pass) {
        const bool caseInsensitive = pass % 2 == 1;
        const bool exact = pass < 2;
        for (int i = 0; i < IndexDefs().Count(); ++i) {
            const db::TIndexDef& def = IndexDefs().Items(i);
            const std::string list = rtl::AnsiUpperCase(def.fields);
            if (def.options.Contains(db::ixCaseInsensitive) != caseInsensitive || !list.starts_with(wanted)) continue;
            if (list.size() == wanted.size() || (!exact && list[wanted.size()] == ';')) return def.name;
        }
    }
    return "?";
}

}  // namespace gkshared

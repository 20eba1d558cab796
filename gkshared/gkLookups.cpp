/*
 * Reads the lookup fields of the library's data sets from other tables. Each LookupFields entry,
 * split at ";", is paired by index with a LookupLinks line. The table for an entry is found in, or
 * added to, the data set's TgkLookupTables list, which is keyed by database, table and the
 * lookup-side link fields. gkSetupLookupFields runs while the data set opens and creates a field
 * for each entry the data set lacks. gkUpdateLookupFields then positions each table with
 * gkLocateLookupRecord for every record and copies the looked-up value or clears the field.
 * gkFindLookupValue uses the same table match and search for a single field.
 */
#include "gkshared/gkLookups.h"

#include "gkshared/GridRoutines.h"
#include "gkshared/StringRoutines.h"
#include "gkshared/gkQBE.h"
#include "gkshared/gkTable.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace gkshared {

namespace {

// The field's LookupFields entry, split, with its LookupLinks line; False when there is none.
bool FindLookupEntry(const db::TField& field, std::vector<std::string>& entry, std::string& links)
{
    // Without a data set both lists stay null and the loop below never runs, so the answer is
    // False.
    db::TDataSet* dataSet = field.DataSet();
    const rtl::TStrings* lookupFields = dataSet != nullptr ? gkGetLookupFields(dataSet) : nullptr;
    const rtl::TStrings* lookupLinks = dataSet != nullptr ? gkGetLookupLinks(dataSet) : nullptr;
    for (int i = 0; lookupFields != nullptr && i < lookupFields->Count(); ++i) {
        entry = gkSplitLookupEntry(lookupFields->Get(i));
        // Entries with fewer than five parts are passed over even when they name this field; the
        // first qualifying entry wins, and the name comparison ignores letter case. `entry` is
        // overwritten on every pass, so callers read it only after True.
        if (entry.size() < 5 || !rtl::AnsiSameText(entry[0], field.FieldName())) continue;
        // A LookupLinks list shorter than LookupFields gives an empty links line, not a failure.
        links = lookupLinks != nullptr && i < lookupLinks->Count() ? lookupLinks->Get(i) : std::string();
        return true;
    }
    return false;
}

// The lookup side of each pair of the links: fields 2, 4, ...
std::string LookupKeyFields(const std::string& links)
{
    const std::vector<std::string> names = gkSplitLookupEntry(links);
    std::string fields;
    // Takes the odd positions. For example, "CustNo;Id;Branch;BranchId" gives "Id;BranchId"; an
    // odd count such as "A;B;C" gives "B".
    for (std::size_t i = 1; i < names.size(); i += 2) fields += (fields.empty() ? "" : ";") + names[i];
    return fields;
}

}  // namespace

TgkLookupTables::TgkLookupTables() = default;

TgkLookupTables::~TgkLookupTables() = default;

TgkTable& TgkLookupTables::Add(std::unique_ptr<TgkTable> table, std::string keyFields)
{
    tables_.push_back({std::move(table), std::move(keyFields)});
    // The returned reference stays valid when the vector grows, because only the unique_ptr moves
    // and the table it owns does not.
    return *tables_.back().table;
}

void TgkLookupTables::Clear() { tables_.clear(); }

std::vector<std::string> gkSplitLookupEntry(const std::string& text)
{
    rtl::TStringList parts;
    gkStringToList(text, ";", parts);
    std::vector<std::string> out;
    for (int i = 0; i < parts.Count(); ++i) out.push_back(parts.Get(i));
    // A single empty part, as splitting an empty text may give, becomes no parts at all, so
    // callers can test empty() for a missing line.
    if (out.size() == 1 && out[0].empty()) out.clear();
    return out;
}

TgkLookupTables* gkGetLookupTables(db::TDataSet* dataSet)
{
    // The casts are tried in turn and the first class that matches answers; any other data set
    // gets nullptr.
    if (auto* table = dynamic_cast<TgkTable*>(dataSet)) return &table->LookupTables();
    if (auto* query = dynamic_cast<TgkQuery*>(dataSet)) return &query->LookupTables();
    if (auto* proc = dynamic_cast<TgkStoredProc*>(dataSet)) return &proc->LookupTables();
    if (auto* qbe = dynamic_cast<TgkQBE*>(dataSet)) return &qbe->LookupTables();
    return nullptr;
}

bool gkLookupEntryNoExtension(const std::vector<std::string>& entry)
{
    // For example, "Cust;DB;orders.db;Name;X;N" has six parts ending in "N" and gives True; a
    // five-part entry ending in "N" gives False.
    return entry.size() >= 6 && entry.back() == "N";
}

bool gkLookupEntryMatchesTable(const TgkTable& table, const std::vector<std::string>& entry)
{
    // The database name is always compared exactly; only the table name may drop its extension.
    if (entry.size() < 3 || table.DatabaseName() != entry[1]) return false;
    if (gkLookupEntryNoExtension(entry)) return gkStripExtension(table.TableName()) == gkStripExtension(entry[2]);
    return table.TableName() == entry[2];
}

void gkGetLookupInfo(db::TField& field, std::string& database, std::string& table, std::string& displayFields,
                     std::string& links)
{
    std::vector<std::string> entry;
    if (FindLookupEntry(field, entry, links)) {
        database = entry[1];
        table = entry[2];
        displayFields = entry[3];
        return;
    }
    // Only the database falls back; table, display field and links are emptied so stale values
    // from the caller never survive.
    database = gkGetDatabaseName(field.DataSet());
    table.clear();
    displayFields.clear();
    links.clear();
}

bool gkFindLookupValue(db::TField& field, db::TVariant& value, db::TField*& lookupField)
{
    db::TDataSet* master = field.DataSet();
    TgkLookupTables* tables = gkGetLookupTables(master);
    std::vector<std::string> entry;
    std::string links;
    // Both a lookup table list and an entry are needed; otherwise `value` and `lookupField` are
    // left untouched.
    if (tables == nullptr || !FindLookupEntry(field, entry, links)) return false;
    const std::string keys = LookupKeyFields(links);
    for (int i = 0; i < tables->Count(); ++i) {
        TgkTable& table = tables->Items(i);
        // A table that matches the entry but is searched by other fields, or that lacks the
        // looked-up field, is skipped, and the search goes on to the next table.
        const bool matches = gkLookupEntryMatchesTable(table, entry) && rtl::AnsiSameText(tables->KeyFields(i), keys);
        db::TField* looked = matches ? table.FindField(entry[3]) : nullptr;
        if (looked == nullptr) continue;
        lookupField = looked;
        const std::vector<std::string> names = gkSplitLookupEntry(links);
        // The value comes from the master's first link field and is null when the data set has no
        // such field.
        const db::TField* key = names.empty() ? nullptr : master->FindField(names[0]);
        value = key != nullptr ? key->Value() : db::TVariant();
        // The whole key, every link pair, finds the record; the first value alone may not.
        return gkLocateLookupRecord(table, *master, links);
    }
    return false;
}

bool gkLocateLookupRecord(TgkTable& lookupTable, db::TDataSet& master, const std::string& links)
{
    if (!lookupTable.Active()) return false;
    const std::vector<std::string> names = gkSplitLookupEntry(links);
    // The names must form whole pairs, from 2 up to 12. For example, "A;B;C" (3 names) or 14 names
    // give False before anything is searched.
    if (names.empty() || names.size() % 2 != 0 || names.size() > 12) return false;
    std::vector<db::TVariant> values;
    // Master fields sit at even positions. Their values go in link order, which is the order of
    // the key fields the table was sorted by in gkLookupTableFor.
    for (std::size_t i = 0; i < names.size(); i += 2) {
        const db::TField* field = master.FindField(names[i]);
        if (field == nullptr) return false;
        values.push_back(field->Value());
    }
    return lookupTable.FindKeyByValues(values);
}

TgkTable& gkLookupTableFor(db::TDataSet& dataSet, TgkLookupTables& tables, const std::vector<std::string>& entry,
                           const std::string& links)
{
    // A table is ordered for the fields it is searched by: entries searching it by others get
    // a table of their own.
    const std::string keys = LookupKeyFields(links);
    TgkTable* table = nullptr;
    // The first table matching both the entry and its key fields is reused.
    for (int i = 0; i < tables.Count() && table == nullptr; ++i)
        if (gkLookupEntryMatchesTable(tables.Items(i), entry) && rtl::AnsiSameText(tables.KeyFields(i), keys))
            table = &tables.Items(i);
    if (table == nullptr) {
        // The table has no owner; the list takes ownership of it through Add.
        auto made = std::make_unique<TgkTable>(nullptr);
        // A table naming its connection directly lends it to its lookups of the same database.
        const std::string database = gkGetDatabaseName(&dataSet);
        // The connection is shared only by an ADO data set that has one and whose database name
        // equals the entry's, letter case ignored; other tables connect by database name alone.
        if (auto* ado = dynamic_cast<db::TCustomADODataSet*>(&dataSet);
            ado != nullptr && ado->Connection() != nullptr && rtl::AnsiSameText(database, entry[1]))
            made->SetConnection(ado->Connection());
        made->SetDatabaseName(entry[1]);
        made->SetTableName(entry[2]);
        if (!keys.empty()) {
            const std::string index = made->FindIndexForFields(keys);
            // Rows are ordered in memory: linked fields without an index of their own order them.
            if (index != "?") made->SetIndexName(index);
            else made->SetIndexFieldNames(keys);
        }
        table = &tables.Add(std::move(made), keys);
    }
    // This runs on every call, so a reused table that has been closed since is opened again.
    if (!table->Active()) table->Open();
    return *table;
}

void gkSetupLookupFields(db::TDataSet& dataSet, TgkLookupTables& tables)
{
    const rtl::TStrings* lookupFields = gkGetLookupFields(&dataSet);
    const rtl::TStrings* lookupLinks = gkGetLookupLinks(&dataSet);
    for (int i = 0; lookupFields != nullptr && i < lookupFields->Count(); ++i) {
        const std::vector<std::string> entry = gkSplitLookupEntry(lookupFields->Get(i));
        // Entries already backed by a field are skipped, so persistent fields are kept and no
        // duplicate is created.
        if (entry.size() < 5 || dataSet.FindField(entry[0]) != nullptr) continue;
        const std::string links = lookupLinks != nullptr && i < lookupLinks->Count() ? lookupLinks->Get(i) : std::string();
        const db::TFieldDef* looked = nullptr;
        // Opening the table or finding its field definition may raise; either failure skips only
        // this entry.
        try {
            looked = &gkLookupTableFor(dataSet, tables, entry, links).FieldDefs().Find(entry[3]);
        } catch (const std::exception&) {
            // The data set opens without this lookup; its entry then names no field and goes.
            rtl::LogCurrentException("gkSetupLookupFields: the lookup table of " + entry[0]);
            continue;
        }
        // The new field takes the type of the looked-up field's definition; SetDataSet attaches it
        // to this data set.
        db::TField* field = looked->CreateField(&dataSet, nullptr);
        field->SetFieldName(entry[0]);
        field->SetFieldKind(db::fkLookup);
        field->SetDataSet(&dataSet);
    }
}

void gkUpdateLookupFields(db::TDataSet& dataSet, TgkLookupTables& tables)
{
    const rtl::TStrings* lookupFields = gkGetLookupFields(&dataSet);
    const rtl::TStrings* lookupLinks = gkGetLookupLinks(&dataSet);
    for (int i = 0; lookupFields != nullptr && i < lookupFields->Count(); ++i) {
        const std::vector<std::string> entry = gkSplitLookupEntry(lookupFields->Get(i));
        if (entry.size() < 5) continue;
        db::TField* field = dataSet.FindField(entry[0]);
        if (field == nullptr) continue;
        const std::string links = lookupLinks != nullptr && i < lookupLinks->Count() ? lookupLinks->Get(i) : std::string();
        const std::vector<std::string> names = gkSplitLookupEntry(links);
        // A field whose links are empty or whose first master field is missing is hidden and its
        // value is not set; its table is neither opened nor searched.
        if (names.empty() || dataSet.FindField(names[0]) == nullptr) {
            field->SetVisible(false);
            continue;
        }
        // This may add and open a table while a record is being calculated, when the entry has
        // none yet.
        TgkTable& table = gkLookupTableFor(dataSet, tables, entry, links);
        const db::TField* source = table.FindField(entry[3]);
        // A missing looked-up field or a failed search clears the field to null instead of
        // raising.
        if (source != nullptr && gkLocateLookupRecord(table, dataSet, links))
            field->SetValue(source->Value());
        else
            field->Clear();
    }
}

}  // namespace gkshared

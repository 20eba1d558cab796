/*
 * Reads database schema through an open ADO connection's OpenSchema rowsets and turns the rows
 * into table and column descriptors, provider type choices, quote characters and identifier
 * quoting. ListTablesOfType builds a table list whose items each carry a shared TQADOTable. A
 * table reads its COLUMNS rows only when GetField or GetFieldCount first asks, and it picks each
 * column's type name from the PROVIDER_TYPES rows through GetProviderTypeName. Each reader first
 * checks that the connection is open and catches any std::exception from the data layer, logs it
 * with rtl::LogLine, and answers empty, false or what was gathered so far. The local helpers read
 * a named rowset column as text, integer or flag, giving empty, 0 or false when the column is
 * absent or null.
 */
#include "schema/AdoSchema.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <sqlext.h>

#include "platform/db/AdoDataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

namespace schema {

namespace {

// Both checks are needed. Each public reader calls this first, so a missing or closed connection
// gets an empty answer and never reaches a data-layer call.
bool IsOpen(const db::TADOConnection* connection) { return connection != nullptr && connection->Connected(); }

std::string Text(const db::TDataSet& ds, std::string_view column)
{
    const db::TField* f = ds.FindField(column);
    return f == nullptr || f->IsNull() ? std::string() : f->AsString();
}

// A value that cannot convert to a 64-bit integer is logged with its column name and read as 0, so
// one bad cell does not end the whole rowset.
long long Number(const db::TDataSet& ds, std::string_view column)
{
    const db::TField* f = ds.FindField(column);
    if (f == nullptr || f->IsNull()) return 0;
    try {
        return f->Value().AsInt64();
    } catch (const std::exception& e) {
        rtl::LogLine("schema column " + std::string(column) + " read as 0", e.what());
        return 0;
    }
}

bool Flag(const db::TDataSet& ds, std::string_view column)
{
    const db::TField* f = ds.FindField(column);
    return f != nullptr && !f->IsNull() && f->AsBoolean();
}

// Clamps instead of truncating, so a huge provider size never wraps to a negative int. A rowset
// size of 3000000000 becomes 2147483647, and one below INT_MIN becomes INT_MIN.
int ToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- Fields and tables -----------------------------------------------------------------------

TQADOField::TQADOField(TQADOTable* parentTable) : parent(parentTable)
{
    // Keeps the rule that every field has a parent table; the table passes this for each field it
    // creates.
    if (parentTable == nullptr) throw rtl::EInvalidOperation("An ADO field parent table cannot be null.");
}

TQADOTable::TQADOTable(db::TADOConnection* connection, std::string schema, std::string tableName, std::string tableType)
    : connection_(connection), schema_(std::move(schema)), tableName_(std::move(tableName)), tableType_(std::move(tableType))
{
}

TQADOField* TQADOTable::GetField(int index)
{
    // Loading happens once. LoadColumns sets columnsLoaded_ before reading, so later calls do not
    // retry a closed connection or a failed read; to read again a caller must call LoadColumns
    // itself.
    if (!columnsLoaded_) LoadColumns();
    if (index < 0 || index >= static_cast<int>(fields_.size()))
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fields_[static_cast<std::size_t>(index)].get();
}

int TQADOTable::GetFieldCount()
{
    if (!columnsLoaded_) LoadColumns();
    return static_cast<int>(fields_.size());
}

void TQADOTable::ReadFieldDefs()
{
    // Reached from LoadColumns when the table has no connection. Fields are appended in FieldDefs
    // order with no sort, and the type name comes from the data layer's field type rather than
    // from PROVIDER_TYPES.
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const db::TFieldDef& def = fieldDefs_.Items(i);
        auto f = std::make_unique<TQADOField>(this);
        f->name = def.Name();
        f->ordinal = def.FieldNo();
        // A required definition becomes a non-nullable column.
        f->nullable = !def.Required();
        f->dataType = FieldTypeToDataType(def.DataType());
        f->typeSize = def.Size();
        f->numericPrecision = def.Precision();
        f->typeName = FieldTypeName(def.DataType());
        f->baseTypeName = f->typeName;
        fields_.push_back(std::move(f));
    }
}

TQADOField* TQADOTable::AddField()
{
    // Setting the flag stops a later GetField or GetFieldCount from running LoadColumns, which
    // would clear these hand-built columns while FreeOnReload is on.
    columnsLoaded_ = true;
    fields_.push_back(std::make_unique<TQADOField>(this));
    return fields_.back().get();
}

void TQADOTable::LoadColumns()
{
    // Set first so that every exit below, the early returns included, counts as loaded.
    columnsLoaded_ = true;
    // With FreeOnReload off, the old columns stay and any newly read ones are appended after them.
    if (freeOnReload_) fields_.clear();
    if (connection_ == nullptr) {
        ReadFieldDefs();
        return;
    }
    if (!IsOpen(connection_)) return;
    // Rows go into a local vector first, so a read that fails partway adds none of them to
    // fields_.
    std::vector<std::unique_ptr<TQADOField>> read;
    try {
        // The schema always restricts the rows, "public" included: a table of the same name in
        // another schema must not lend its columns.
        std::vector<db::TVariant> restrictions{db::TVariant(),
                                               schema_.empty() ? db::TVariant() : db::TVariant(schema_),
                                               db::TVariant(tableName_), db::TVariant()};
        db::TADODataSet ds(nullptr);
        // An empty schema leaves that restriction position unset; the table name always restricts.
        connection_->OpenSchema(db::siColumns, restrictions, &ds);
        // The provider types are read once per load, not once per column. If they cannot be read,
        // the list is empty and every column's type name comes out "unknown".
        const std::vector<TProviderTypeRow> types = ReadProviderTypes(connection_);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            auto f = std::make_unique<TQADOField>(this);
            f->name = Text(ds, "COLUMN_NAME");
            f->ordinal = ToInt(Number(ds, "ORDINAL_POSITION"));
            f->hasDefault = Flag(ds, "COLUMN_HASDEFAULT");
            f->defaultValue = Text(ds, "COLUMN_DEFAULT");
            f->nullable = Flag(ds, "IS_NULLABLE");
            f->dataType = ToInt(Number(ds, "DATA_TYPE"));
            f->maximumLength = ToInt(Number(ds, "CHARACTER_MAXIMUM_LENGTH"));
            f->octetLength = ToInt(Number(ds, "CHARACTER_OCTET_LENGTH"));
            f->numericPrecision = ToInt(Number(ds, "NUMERIC_PRECISION"));
            f->dateTimePrecision = ToInt(Number(ds, "DATETIME_PRECISION"));
            // The three sizes add up to the need that each candidate type is measured against. For
            // example, a text column of length 50 with no precisions has a need of 50.
            const TProviderTypeChoice choice =
                GetProviderTypeName(types, f->dataType, f->maximumLength, f->dateTimePrecision, f->numericPrecision);
            f->typeName = choice.typeName;
            f->baseTypeName = choice.typeName;
            f->typeSize = choice.typeSize;
            read.push_back(std::move(f));
        }
    } catch (const std::exception& e) {
        // The table then lists no columns.
        rtl::LogLine("reading the columns of " + tableName_, e.what());
        return;
    }
    // Columns are ordered by ORDINAL_POSITION, not by rowset order. stable_sort keeps rowset order
    // among equal ordinals, such as several columns whose position was null and read as 0.
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a->ordinal < b->ordinal; });
    for (auto& f : read) fields_.push_back(std::move(f));
}

TQADOTable* TableOf(const rtl::TStrings& list, int index)
{
    // An index outside the list answers nullptr rather than the list's range error.
    if (index < 0 || index >= list.Count()) return nullptr;
    return list.ObjectAs<TTableRef>(index).get();
}

// ---- Table lists -----------------------------------------------------------------------------

bool ListTablesOfType(db::TADOConnection* connection, const std::string& type, rtl::TStrings& list)
{
    if (!IsOpen(connection)) return false;
    try {
        db::TADODataSet ds(nullptr);
        // Only the fourth restriction, the table type, is set, so every catalog and schema is
        // listed.
        connection->OpenSchema(db::siTables, {db::TVariant(), db::TVariant(), db::TVariant(), db::TVariant(type)}, &ds);
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // The type is checked again on each row, so rows whose TABLE_TYPE differs from the one
            // asked for are skipped even if the provider ignores the restriction.
            if (Text(ds, "TABLE_TYPE") != type) continue;
            const std::string schemaRead = Text(ds, "TABLE_SCHEMA");
            // For example, schema "sales" and name "Orders" give the item text "SALES.ORDERS".
            // Schema "public" in any case, or a blank schema, gives "ORDERS" with no dot.
            std::string prefix = rtl::UpperCase(schemaRead);
            if (prefix == "PUBLIC") prefix.clear();
            if (!rtl::Trim(prefix).empty()) prefix += ".";
            const std::string name = Text(ds, "TABLE_NAME");
            // The descriptor keeps the schema and name as read, not upper-cased, because
            // LoadColumns passes them as rowset restrictions.
            list.AddObject(prefix + rtl::UpperCase(name),
                           std::make_shared<TQADOTable>(connection, schemaRead, name, type));
        }
    } catch (const std::exception& e) {
        rtl::LogLine("listing the tables of type " + type, e.what());
        // Items added before the failure stay in the list.
        return false;
    }
    return true;
}

void GetTableNames(db::TADOConnection* connection, bool systemTables, bool systemViews, bool views, bool sequences,
                   bool synonyms, rtl::TStrings& list)
{
    // Tables of type "TABLE" are always listed first, and if that fails nothing else is tried. The
    // first optional type that fails ends the listing with what was added so far.
    list.Clear();
    if (!ListTablesOfType(connection, "TABLE", list)) return;
    // Types are appended in this fixed order, whatever the order of the flags in the signature.
    const std::pair<bool, const char*> steps[] = {{systemTables, "SYSTEM TABLE"},
                                                  {sequences, "SEQUENCE"},
                                                  {synonyms, "SYNONYM"},
                                                  {systemViews, "SYSTEM VIEW"},
                                                  {views, "VIEW"}};
    for (const auto& [wanted, type] : steps)
        if (wanted && !ListTablesOfType(connection, type, list)) return;
}

// ---- Provider types --------------------------------------------------------------------------

std::vector<TProviderTypeRow> ReadProviderTypes(db::TADOConnection* connection)
{
    std::vector<TProviderTypeRow> rows;
    if (!IsOpen(connection)) return rows;
    try {
        db::TADODataSet ds(nullptr);
        connection->OpenSchema(db::siProviderTypes, {}, &ds);
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.push_back({Text(ds, "TYPE_NAME"), ToInt(Number(ds, "DATA_TYPE")), Number(ds, "COLUMN_SIZE")});
    } catch (const std::exception& e) {
        rtl::LogLine("reading the provider types", e.what());
        // A failure partway drops the rows read so far, so callers see either the whole rowset or
        // none of it.
        rows.clear();
    }
    return rows;
}

TProviderTypeChoice GetProviderTypeName(const std::vector<TProviderTypeRow>& providerTypes, int dataType,
                                        int maximumLength, int dateTimePrecision, int numericPrecision)
{
    // Computed in long long so that the sum of three large ints cannot overflow.
    const long long need = static_cast<long long>(maximumLength) + numericPrecision + dateTimePrecision;
    // One pass over the rows whose type is among `codes`: the smallest size that covers the
    // need (first of equals), else the largest (last of equals).
    const auto pass = [&](std::initializer_list<int> codes) -> const TProviderTypeRow* {
        const TProviderTypeRow* fit = nullptr;
        const TProviderTypeRow* fallback = nullptr;
        for (const TProviderTypeRow& row : providerTypes) {
            if (std::find(codes.begin(), codes.end(), row.dataType) == codes.end()) continue;
            // Example with rows of sizes 10, 255 and 8000: a need of 50 picks 255, and a need of
            // 9000 fits none and falls back to 8000. On ties, the strict < keeps the first fitting
            // row and the >= keeps the last fallback.
            if (row.columnSize >= need) {
                if (fit == nullptr || row.columnSize < fit->columnSize) fit = &row;
            } else if (fallback == nullptr || row.columnSize >= fallback->columnSize) {
                fallback = &row;
            }
        }
        return fit != nullptr ? fit : fallback;
    };
    const TProviderTypeRow* found = pass({dataType});
    // When the column's own type has no rows, the size that is set chooses one family. A positive
    // maximum length searches the first list. Otherwise, with no numeric precision, the second
    // list is searched only if a date-time precision is set or the type is one of the date codes;
    // a numeric precision searches the third list. A non-date column with no lengths and no
    // precisions stays unmatched.
    if (found == nullptr) {
        const bool dateType = dataType == 7 || (dataType >= 133 && dataType <= 135);
        if (maximumLength >= 1)
            found = pass({129, 200, 201, 130, 202, 203});
        else if (numericPrecision < 1) {
            if (dateTimePrecision >= 1 || dateType) found = pass({7, 133, 134, 135});
        } else
            found = pass({16, 2, 3, 20, 17, 18, 19, 21, 4, 5, 6, 14, 131});
    }
    // Nothing matched: the name is "unknown" and the size and type are 0.
    if (found == nullptr) return {"unknown", 0, 0};
    // The dataType returned is the chosen row's, which differs from the column's own type when a
    // family was searched.
    return {rtl::LowerCase(found->typeName), ToInt(found->columnSize), found->dataType};
}

// ---- Quote characters and properties ----------------------------------------------------------

std::string GetConnectionProperty(db::TADOConnection* connection, std::string_view name)
{
    if (!IsOpen(connection)) return {};
    try {
        const db::TVariant value = connection->PropertyValue(name);
        // A null property value reads as empty, and a failing lookup is logged and also answers
        // empty.
        return value.IsNull() ? std::string() : value.AsString();
    } catch (const std::exception& e) {
        rtl::LogLine("reading the connection property " + std::string(name), e.what());
        return {};
    }
}

std::string GetQuoteChars(db::TADOConnection* connection)
{
    if (!IsOpen(connection)) return {};
    std::string value;
    try {
        db::TADODataSet ds(nullptr);
        connection->OpenSchema(db::siDBInfoLiterals, {}, &ds);
        // The loop stops at the first row that yields a non-empty value, whichever of QUOTE or
        // QUOTE_SUFFIX comes first.
        for (ds.First(); !ds.Eof() && value.empty(); ds.Next()) {
            const std::string literal = rtl::UpperCase(Text(ds, "LiteralName"));
            if (literal == "QUOTE" || literal == "QUOTE_SUFFIX") value = Text(ds, "LiteralValue");
        }
    } catch (const std::exception& e) {
        rtl::LogLine("reading the quote characters", e.what());
        value.clear();
    }
    // The MySQL fallback also applies after a failed read, because the catch leaves the value
    // empty.
    if (value.empty() && rtl::UpperCase(GetConnectionProperty(connection, "DBMS Name")) == "MYSQL") value = "`";
    return value;
}

std::string GetSpecialCharacters(db::TADOConnection* connection)
{
    const std::string special = GetConnectionProperty(connection, "Special Characters");
    // The fixed set is used only when the provider reports no special characters and its
    // upper-cased DBMS name contains ACCESS or MS JET.
    if (special.empty()) {
        const std::string dbms = rtl::UpperCase(GetConnectionProperty(connection, "DBMS Name"));
        if (dbms.find("ACCESS") != std::string::npos || dbms.find("MS JET") != std::string::npos)
            return "~@#$%^&*-+=\\}{\"';:?/><,.![]|";
    }
    return special;
}

TIdentifierCase GetIdentifierCase(db::TADOConnection* connection)
{
    if (!IsOpen(connection)) return TIdentifierCase::Unknown;
    const std::string property = GetConnectionProperty(connection, "Identifier Case Sensitivity");
    // Text that is not a number parses as 0, which matches none of the cases and answers Unknown.
    const long long code = property.empty() ? 0 : std::atoll(property.c_str());
    switch (code) {
    case SQL_IC_UPPER: return TIdentifierCase::Upper;
    case SQL_IC_LOWER: return TIdentifierCase::Lower;
    case SQL_IC_SENSITIVE: return TIdentifierCase::Sensitive;
    case SQL_IC_MIXED: return TIdentifierCase::Mixed;
    default: return TIdentifierCase::Unknown;
    }
}

// ---- Quoting ---------------------------------------------------------------------------------

std::string EncloseIdentifier(const std::string& name, const std::string& quote)
{
    // An empty quote encloses nothing, so QuoteIdentifier then returns every name bare.
    if (quote.empty()) return name;
    // Only "[" has a different closing character. Any other quote, even one of several characters,
    // closes with itself.
    const std::string closing = quote == "[" ? "]" : quote;
    std::string inner;
    for (std::size_t i = 0; i < name.size();) {
        // Each occurrence of the closing quote is doubled. With quote "[", the name a]b becomes
        // [a]]b], while an opening [ inside a name stays single.
        if (name.compare(i, closing.size(), closing) == 0) {
            inner += closing;
            inner += closing;
            i += closing.size();
        } else {
            inner += name[i++];
        }
    }
    return quote + inner + closing;
}

std::string QuoteIdentifier(const std::string& name, const std::string& quote, const std::string& special,
                            const rtl::TStrings* listA, const rtl::TStrings* listB, const rtl::TStrings* listC)
{
    const auto inList = [&](const rtl::TStrings* list) {
        if (list == nullptr) return false;
        for (int i = 0; i < list->Count(); ++i)
            if (rtl::SameText(list->Strings(i), name)) return true;
        return false;
    };
    // A name needs quoting when it holds a space or any character of special, or when it equals an
    // entry of any of the three lists, ignoring case. A null list or an empty special adds nothing
    // to the test.
    const bool needs = name.find(' ') != std::string::npos ||
                       (!special.empty() && name.find_first_of(special) != std::string::npos) || inList(listA) ||
                       inList(listB) || inList(listC);
    return needs ? EncloseIdentifier(name, quote) : name;
}

}  // namespace schema

// The schema helpers that need no database: quoting one identifier, the tables between ADO
// type codes and field types, and the choice of a provider type for a column.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/FieldTypes.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StringList.h"
#include "schema/AdoSchema.h"

namespace {

// ---- QuoteIdentifier ---------------------------------------------------------------------

TEST(QuoteIdentifier, Cases)
{
    // Each of the three reserved-word lists holds one upper-case word; the Order, user and analyze
    // cases show that a match in any list, in any letter case, forces quoting.
    rtl::TStringList ansi, odbc, driver;
    ansi.Add("ORDER");
    odbc.Add("USER");
    driver.Add("ANALYZE");
    // Special characters force quoting only when passed in: cost$ is quoted with this set and left
    // bare with an empty one.
    const std::string access = "~@#$%^&*-+=\\}{\"';:?/><,.![]|";
    struct Case {
        std::string name, quote, special, expected;
    };
    // Each row is name, quote, special characters and expected result. A "[" quote closes with
    // "]", and the closing character inside a name is doubled, so a]b c becomes [a]]b c]; the same
    // doubling applies to " and `.
    const Case cases[] = {
        {"plain", "\"", "", "plain"},
        {"two words", "\"", "", "\"two words\""},
        {"two words", "", "", "two words"},  // no quote: bare whatever it needs
        {"cost$", "\"", access, "\"cost$\""},
        {"cost$", "\"", "", "cost$"},
        {"Order", "\"", "", "\"Order\""},
        {"user", "`", "", "`user`"},
        {"analyze", "\"", "", "\"analyze\""},
        {"two words", "[", "", "[two words]"},
        {"a]b c", "[", "", "[a]]b c]"},
        {"say \"hi\"", "\"", "", "\"say \"\"hi\"\"\""},
        {"tick`s x", "`", "", "`tick``s x`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema::QuoteIdentifier(c.name, c.quote, c.special, &ansi, &odbc, &driver), c.expected) << c.name;
    // With no reserved-word lists, order matches nothing and stays bare.
    EXPECT_EQ(schema::QuoteIdentifier("order", "\"", "", nullptr, nullptr, nullptr), "order");
}

// ---- Type tables and provider types ----------------------------------------------------------

TEST(TypeTables, AdoTypesFieldTypesAndNames)
{
    // Each entry lists the ADO codes that map to one field type; codes absent from every entry,
    // such as 0, 1 and 999, give ftUnknown.
    const std::pair<std::vector<int>, db::TFieldType> toField[] = {
        {{2, 16}, db::ftSmallint},      {{3, 10, 19}, db::ftInteger}, {{4, 5}, db::ftFloat},
        {{6}, db::ftBCD},               {{7, 64, 135, 137}, db::ftDateTime}, {{8, 130, 202}, db::ftWideString},
        {{9}, db::ftIDispatch},         {{11}, db::ftBoolean},        {{12, 138}, db::ftVariant},
        {{13}, db::ftInterface},        {{17, 18}, db::ftWord},       {{20, 21}, db::ftLargeint},
        {{72}, db::ftGuid},             {{128}, db::ftBytes},         {{129}, db::ftFixedChar},
        {{133}, db::ftDate},            {{134}, db::ftTime},          {{136}, db::ftDataSet},
        {{200}, db::ftString},          {{201, 203}, db::ftMemo},     {{204}, db::ftVarBytes},
        {{205}, db::ftBlob},            {{0, 1, 999}, db::ftUnknown},
    };
    for (const auto& [codes, type] : toField)
        for (int code : codes) EXPECT_EQ(schema::DataTypeToFieldType(code, false), type) << code;
    // These three codes depend on the second argument: true gives ftBCD, false gives ftFloat.
    for (int code : {14, 131, 139}) {
        EXPECT_EQ(schema::DataTypeToFieldType(code, true), db::ftBCD);
        EXPECT_EQ(schema::DataTypeToFieldType(code, false), db::ftFloat);
    }
    // The reverse table is not the inverse of the one above: ftWideString gives 200, although 200
    // reads back as ftString, and ftADT gives 0.
    const std::pair<db::TFieldType, int> toAdo[] = {
        {db::ftString, 200}, {db::ftWideString, 200}, {db::ftAutoInc, 3}, {db::ftWord, 18}, {db::ftFloat, 5},
        {db::ftCurrency, 6}, {db::ftDate, 133},       {db::ftDateTime, 135}, {db::ftGraphic, 205}, {db::ftMemo, 201},
        {db::ftGuid, 72},    {db::ftADT, 0},
    };
    for (const auto& [type, code] : toAdo) EXPECT_EQ(schema::FieldTypeToDataType(type), code) << type;
    // Names are compared exactly, letter case included.
    EXPECT_EQ(schema::FieldTypeName(db::ftUnknown), "Unknown");
    EXPECT_EQ(schema::FieldTypeName(db::ftCurrency), "curreny");
    EXPECT_EQ(schema::FieldTypeName(db::ftWideString), "widestring");
    EXPECT_EQ(schema::FieldTypeName(db::ftGuid), "GUID");
}

TEST(ProviderTypeName, SmallestFittingElseLargestThenTheFamily)
{
    // Rows are name, ADO type and size. TEXT and LONGTEXT have the same size, so the cases below
    // can show which of two equal rows wins.
    const std::vector<schema::TProviderTypeRow> rows = {
        {"VARCHAR", 200, 255}, {"TEXT", 200, 65535}, {"LONGTEXT", 200, 65535}, {"INT", 3, 10},
        {"DATETIME", 135, 23},  {"NCHAR", 130, 4000}, {"SMALLINT", 2, 5},
    };
    struct Case {
        int type, maxLen, dtPrec, numPrec;
        std::string name;
        int size, dataType;
    };
    // Fields: requested type, maximum length, date-time precision, numeric precision, then the
    // expected name, size and type. For example, type 200 with length 100 picks VARCHAR, because
    // 255 is the smallest size of at least 100.
    const Case cases[] = {
        {200, 100, 0, 0, "varchar", 255, 200},     // smallest that fits
        {200, 1000, 0, 0, "text", 65535, 200},     // first of equal sizes
        {200, 100000, 0, 0, "longtext", 65535, 200},  // none fits: the largest, last of equals
        {202, 10, 0, 0, "varchar", 255, 200},      // no row of the type: the character family
        {133, 0, 0, 0, "datetime", 23, 135},       // a date type by itself
        {999, 0, 3, 0, "datetime", 23, 135},       // date-time precision
        {999, 0, 0, 0, "unknown", 0, 0},           // nothing to go by
        {131, 0, 0, 7, "int", 10, 3},              // numeric family
        {3, 0, 0, 10, "int", 10, 3},
    };
    for (const Case& c : cases) {
        // The chosen name comes back in lower case. The size and type are those of the chosen row,
        // not the request, so 202 yields 200; with nothing to match, the result is unknown, 0, 0.
        const auto choice = schema::GetProviderTypeName(rows, c.type, c.maxLen, c.dtPrec, c.numPrec);
        EXPECT_EQ(choice.typeName, c.name) << c.type << "/" << c.maxLen;
        EXPECT_EQ(choice.typeSize, c.size) << c.type << "/" << c.maxLen;
        EXPECT_EQ(choice.dataType, c.dataType) << c.type << "/" << c.maxLen;
    }
}

}  // namespace

// ---- Tables without a connection -------------------------------------------------------------

// Such a table reads its columns from its field definitions; one with a closed connection
// reads none; a reload does not add them twice.
TEST(TableWithoutConnection, ReadsItsColumnsFromItsFieldDefinitions)
{
    // With no connection, the table's columns come from its field definitions.
    schema::TQADOTable table(nullptr, "", "Orders", "TABLE");
    // The fourth argument marks the field required, which makes the column not nullable.
    table.FieldDefs().Add("id", db::ftInteger, 0, true);
    table.FieldDefs().Add("note", db::ftString, 40);
    // For ftBCD the size argument is the scale (2), and the precision (10) is set separately.
    db::TFieldDef& amount = table.FieldDefs().Add("amount", db::ftBCD, 2);
    amount.SetPrecision(10);
    struct Expected {
        const char* name;
        int ordinal;
        bool nullable;
        int dataType;
        int size;
        int precision;
        const char* typeName;
    };
    // Ordinals count from 1 in the order the definitions were added; ftString maps to ADO type
    // 200.
    const Expected expected[] = {
        {"id", 1, false, schema::FieldTypeToDataType(db::ftInteger), 0, 0, "integer"},
        {"note", 2, true, 200, 40, 0, "string"},
        {"amount", 3, true, schema::FieldTypeToDataType(db::ftBCD), 2, 10, "BCD"},
    };
    // The second pass calls LoadColumns again, and the count must still be 3, not 6.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) table.LoadColumns();  // a reload replaces the columns
        ASSERT_EQ(table.GetFieldCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const schema::TQADOField& f = *table.GetField(i);
            const Expected& e = expected[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(f.GetName(), e.name);
            EXPECT_EQ(f.GetOrdinal(), e.ordinal);
            EXPECT_EQ(f.nullable, e.nullable);
            EXPECT_EQ(f.GetDataType(), e.dataType);
            EXPECT_EQ(f.typeSize, e.size);
            EXPECT_EQ(f.numericPrecision, e.precision);
            EXPECT_EQ(f.GetTypeName(), e.typeName);
            // Without a connection, the base type name is the same as the type name.
            EXPECT_EQ(f.baseTypeName, f.GetTypeName());
            EXPECT_FALSE(f.hasDefault);
            EXPECT_EQ(f.GetParent(), &table);
        }
    }

    // A table with a closed connection reads no columns from its field definitions, so its count
    // stays 0.
    db::TADOConnection closed(nullptr);
    schema::TQADOTable other(&closed, "", "Orders", "TABLE");
    other.FieldDefs().Add("id", db::ftInteger);
    EXPECT_EQ(other.GetFieldCount(), 0);
}


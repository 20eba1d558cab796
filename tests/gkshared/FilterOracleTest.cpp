// Filter texts against the database as the oracle: a text installed on a table or a query, or
// given as the library table's gkFilter lines, shows the records that a WHERE clause of the
// same condition selects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "gkshared/gkFilter.h"
#include "gkshared/gkTable.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/gkshared/PgTestServer.h"
#include "tests/support/Requires.h"

namespace {

// One oracle row: the table, an integer key column that names each record, the condition in filter
// syntax, and the same condition as an SQL WHERE clause that the database evaluates.
struct OracleCase {
    std::string table;
    std::string key;
    std::string filter;
    std::string where;
};

// Reads the key of every record from First to Eof as a 64-bit integer, then sorts, so that the
// table, the query and the oracle can be compared whatever order they return records in. Duplicate
// keys are kept. The data set is left at Eof.
std::vector<long long> Keys(db::TDataSet& ds, const std::string& key)
{
    std::vector<long long> keys;
    for (ds.First(); !ds.Eof(); ds.Next()) keys.push_back(ds.FieldByName(key)->AsVariant().AsInt64());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Every case on a table and on a query over the same table; the oracle must select some
// records and leave some out, so that a filter showing all or none cannot pass.
void CheckAgainstWhere(db::TADOConnection& conn, const std::vector<OracleCase>& cases)
{
    // Any dialog raised while the cases run is recorded instead of shown. The check after the loop
    // fails the test if any filter warned.
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope(dialogs);
    for (const OracleCase& c : cases) {
        SCOPED_TRACE(c.filter);
        db::TADOQuery oracle(nullptr);
        oracle.SetConnection(&conn);
        // Counts the whole table first so that the WHERE result below can be checked to be a
        // strict subset.
        oracle.SQL()->SetText("SELECT " + c.key + " FROM " + c.table);
        oracle.Open();
        const std::size_t all = Keys(oracle, c.key).size();
        oracle.Close();
        oracle.SQL()->SetText("SELECT " + c.key + " FROM " + c.table + " WHERE " + c.where);
        oracle.Open();
        const std::vector<long long> expected = Keys(oracle, c.key);
        EXPECT_GT(expected.size(), 0u);
        EXPECT_LT(expected.size(), all);

        // A table and a plain SELECT over the same table get the same filter, so both kinds of
        // data set are checked against one expected key list.
        db::TADOTable table(nullptr);
        table.SetConnection(&conn);
        table.SetTableName(c.table);
        db::TADOQuery query(nullptr);
        query.SetConnection(&conn);
        query.SQL()->SetText("SELECT * FROM " + c.table);
        // Casts both to the common base so the braced list has one element type.
        for (db::TCustomADODataSet* ds : {static_cast<db::TCustomADODataSet*>(&table),
                                          static_cast<db::TCustomADODataSet*>(&query)}) {
            ds->Open();
            // Starts at 0. gkApplyFilterText fills it in, and gkDropFilter takes it back.
            db::TRecordFilterHandle handle = 0;
            // ASSERT stops the test here if the text is refused, because the comparisons below
            // would be meaningless without a filter.
            ASSERT_TRUE(gkshared::gkApplyFilterText(c.filter, *ds, handle, false));
            EXPECT_EQ(Keys(*ds, c.key), expected) << ds->ClassName();
            // Dropping must bring back every record. The count is compared with the unfiltered
            // total, so a filter left behind shows up.
            gkshared::gkDropFilter(*ds, handle);
            EXPECT_EQ(Keys(*ds, c.key).size(), all);
        }
        // The same condition as the second of two gkFilter lines (the first keeps every key;
        // an unquoted text literal would take a following " AND" into itself).
        gkshared::TgkTable gk(nullptr);
        // The library table gets the condition through its gkFilter lines rather than
        // gkApplyFilterText. It is opened only after both lines are added.
        gk.SetConnection(&conn);
        gk.SetTableName(c.table);
        gk.gkFilter()->Add(c.key + " > -1");
        gk.gkFilter()->Add(c.filter);
        gk.Open();
        EXPECT_EQ(Keys(gk, c.key), expected) << "TgkTable";
    }
    // Checked once for all cases: no filter text or WHERE may have asked anything.
    EXPECT_TRUE(dialogs.Asked().empty());
}

}  // namespace

TEST(FilterOracle, SQLiteSampleOrdersAndProducts)
{
    // The sample database is expected in the build tree under GW_BINARY_DIR. The ASSERT stops the
    // test early when it is missing.
    const std::string file = std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/Sample1.db";
    ASSERT_TRUE(rtl::FileExists(file)) << "the build makes " << file;
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    // An ODBC string for the SQLite3 driver, naming the sample file.
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
    conn.Open();
    // Filter dates are written month/day/year while the SQL uses ISO, e.g. "2/1/2023" against
    // '2023-02-01'. The filter joins AND and OR from the left, so "A OR B AND C" is matched with
    // "(A OR B) AND C", while an explicit bracket keeps its grouping.
    const std::vector<OracleCase> cases = {
        // Texts, by code point.
        {"orders", "order_id", "status = \"Open\"", "status = 'Open'"},
        {"orders", "order_id", "order_id > 10150 AND status = Open", "order_id > 10150 AND status = 'Open'"},
        {"products", "product_id", "name >= \"Ch\" AND name < \"Q\"", "name >= 'Ch' AND name < 'Q'"},
        {"products", "product_id", "category <> \"Beverages\"", "category <> 'Beverages'"},
        // Integers.
        {"orders", "order_id", "customer_id = 7", "customer_id = 7"},
        {"products", "product_id", "units_in_stock <= 20", "units_in_stock <= 20"},
        {"orders", "order_id", "order_id >= 10190", "order_id >= 10190"},
        // Numbers with a fraction.
        {"products", "product_id", "unit_price >= 19.5 AND unit_price < 40", "unit_price >= 19.5 AND unit_price < 40"},
        // Dates, times and time stamps in the locale's formats.
        {"orders", "order_id", "order_date < \"2/1/2023\"", "order_date < '2023-02-01'"},
        {"orders", "order_id", "order_date = \"1/5/2023\"", "order_date = '2023-01-05'"},
        {"orders", "order_id", "order_time >= \"2:00 PM\"", "order_time >= '14:00:00'"},
        {"orders", "order_id", "shipped_at > \"6/1/2023 12:00\"", "shipped_at > '2023-06-01 12:00:00'"},
        // Booleans.
        {"products", "product_id", "discontinued = True", "discontinued = 1"},
        {"products", "product_id", "unit_price > 30 AND discontinued <> T", "unit_price > 30 AND discontinued <> 1"},
        // Nulls fail every comparison.
        {"orders", "order_id", "shipped_at < \"1/1/2030\"", "shipped_at < '2030-01-01'"},
        {"customers", "customer_id", "email <> \"maria@futterkiste.example\"", "email <> 'maria@futterkiste.example'"},
        // AND and OR from the left.
        {"orders", "order_id", "status = \"Open\" OR customer_id = 3 AND order_id > 10100",
         "(status = 'Open' OR customer_id = 3) AND order_id > 10100"},
        {"orders", "order_id", "order_id < 10010 AND customer_id > 20 OR customer_id = 5",
         "(order_id < 10010 AND customer_id > 20) OR customer_id = 5"},
        {"orders", "order_id", "customer_id = 5 OR (order_id < 10010 AND customer_id > 20)",
         "customer_id = 5 OR (order_id < 10010 AND customer_id > 20)"},
    };
    CheckAgainstWhere(conn, cases);
}

TEST(FilterOracle, PostgreSQLDecimals)
{
    // Without an init string the test reports PostgreSQL as missing through GW_MISSING instead of
    // connecting.
    const std::optional<std::string> init = gridtest::PgTestInitString();
    if (!init)
        GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(*init);
    conn.Open();
    db::TADOQuery setup(nullptr);
    setup.SetConnection(&conn);
    // A temporary table exists only for this connection, so every case must run on conn itself.
    setup.SQL()->SetText("CREATE TEMPORARY TABLE filter_amounts (id INTEGER PRIMARY KEY, amount NUMERIC(12,2), "
                         "big BIGINT, label VARCHAR(20), paid BOOLEAN, due DATE)");
    setup.ExecSQL();
    // Six rows with nulls, negatives, a value beyond 32 bits (9000000000) and neighbouring
    // decimals (10.25, 10.24), so each case separates some rows from others.
    setup.SQL()->SetText(
        "INSERT INTO filter_amounts VALUES "
        "(1, 10.25, 70000, 'Ärger', true, '2024-01-05'), (2, 10.24, 4464, 'apple', false, '2024-02-29'), "
        "(3, -0.05, 9000000000, 'Zebra', NULL, NULL), (4, 1234567890.99, -1, NULL, true, '2023-12-31'), "
        "(5, NULL, NULL, 'apple', false, '2024-01-05'), (6, 0.00, 0, 'b', true, '2024-06-01')");
    setup.ExecSQL();
    setup.SQL()->SetText("SELECT * FROM filter_amounts");
    setup.Open();
    // The cases depend on NUMERIC(12,2) arriving as BCD with 2 decimals and BIGINT as a 64-bit
    // integer. ASSERT stops the test if the amount type differs.
    ASSERT_EQ(setup.FieldByName("amount")->DataType(), db::ftBCD);  // decimals read exactly
    EXPECT_EQ(setup.FieldByName("amount")->Size(), 2);
    EXPECT_EQ(setup.FieldByName("big")->DataType(), db::ftLargeint);
    setup.Close();
    // For label > "Zebra" the SQL side uses COLLATE "C" to compare bytes, matching the filter's
    // code-point order. 'Ärger' (first byte above 'Z'), 'apple' twice and 'b' pass, giving ids 1,
    // 2, 5 and 6. Zebra and the null label give 4 of 6 rows.
    const std::vector<OracleCase> cases = {
        {"filter_amounts", "id", "amount = 10.25", "amount = 10.25"},
        {"filter_amounts", "id", "amount > 10.24", "amount > 10.24"},
        {"filter_amounts", "id", "amount < 0", "amount < 0"},
        {"filter_amounts", "id", "amount >= 1234567890.99", "amount >= 1234567890.99"},
        {"filter_amounts", "id", "amount <> 0 AND amount < 100", "amount <> 0 AND amount < 100"},
        {"filter_amounts", "id", "big = 70000", "big = 70000"},
        {"filter_amounts", "id", "big > 4294967296", "big > 4294967296"},
        {"filter_amounts", "id", "label = apple", "label = 'apple'"},
        {"filter_amounts", "id", "label > \"Zebra\"", "label COLLATE \"C\" > 'Zebra'"},
        {"filter_amounts", "id", "amount < 0 OR paid = False", "amount < 0 OR paid = false"},
        {"filter_amounts", "id", "due >= \"1/5/2024\"", "due >= '2024-01-05'"},
    };
    CheckAgainstWhere(conn, cases);
}

// An installed filter stays with the data set across closing; it finds its fields again in
// the next result, wherever they stand, and says so when one is gone.
TEST(FilterOracle, AFilterFindsItsFieldsAgainAfterReopening)
{
    const std::string file = std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/Sample1.db";
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
    conn.Open();
    db::TADOQuery q(nullptr);
    q.SetConnection(&conn);
    q.SQL()->SetText("SELECT product_id, unit_price FROM products");
    q.Open();
    db::TRecordFilterHandle handle = 0;
    // Installed on the open query with unit_price in second place.
    ASSERT_TRUE(gkshared::gkApplyFilterText("unit_price > 30 AND product_id < 20", q, handle, false));
    const std::vector<long long> dear = Keys(q, "product_id");
    ASSERT_FALSE(dear.empty());
    // Closing keeps the filter. The new SELECT moves unit_price and product_id to other positions,
    // yet the same keys must show.
    q.Close();
    q.SQL()->SetText("SELECT name, unit_price, category, product_id FROM products");
    q.Open();
    EXPECT_EQ(Keys(q, "product_id"), dear);
    q.Close();
    // Without unit_price the installed filter cannot find its field, so opening throws.
    q.SQL()->SetText("SELECT product_id, name FROM products");
    EXPECT_THROW(q.Open(), db::EDatabaseError);
    // Once the filter is dropped, the same SELECT opens and shows all 25 products.
    gkshared::gkDropFilter(q, handle);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 25);
}

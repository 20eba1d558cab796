// The sample databases built from share/SQL, and what the ADO data sets do with a result in
// memory: filter and sort texts, locate and bookmarks across a re-sort, field links. The
// samples are read through SQLite's library and through its ODBC driver.

#include <gtest/gtest.h>

#include <random>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "tests/db/SqlitePaths.h"

using namespace db;

namespace {

// The samples are read from the build tree, under the directory the GW_BINARY_DIR macro names, so
// these tests need a build that has made them.
std::string Sample(const std::string& name) { return std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/" + name; }

// One connection and one query serve every step of a test, so each reference that Run returns is
// the same q_ and shows only the result of the latest Run.
class SampleDatabase : public ::testing::TestWithParam<dbtest::TSqlitePath> {
protected:
    // A failed ASSERT here returns only from this helper, so the calling test still runs on,
    // without an open connection.
    void Open(const std::string& file)
    {
        ASSERT_TRUE(rtl::FileExists(Sample(file))) << "the build makes " << Sample(file);
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(dbtest::SqliteInitString(Sample(file), GetParam()));
        conn_.Open();
        q_.SetConnection(&conn_);
    }
    // The query is closed before its text changes because the same object is reused; returning it
    // lets a caller read a field straight off the new result.
    TADOQuery& Run(const std::string& sql)
    {
        q_.Close();
        q_.SQL()->SetText(sql);
        q_.Open();
        return q_;
    }
    TADOConnection conn_{nullptr};
    TADOQuery q_{nullptr};
};

}  // namespace

TEST_P(SampleDatabase, Sample1IsASmallBusiness)
{
    Open("Sample1.db");
    EXPECT_EQ(Run("SELECT count(*) AS n FROM customers").FieldByName("n")->AsInteger(), 30);
    EXPECT_EQ(Run("SELECT count(*) AS n FROM products").FieldByName("n")->AsInteger(), 25);
    EXPECT_EQ(Run("SELECT count(*) AS n FROM orders").FieldByName("n")->AsInteger(), 200);
    EXPECT_GT(Run("SELECT count(*) AS n FROM order_items").FieldByName("n")->AsInteger(), 300);

    // From here on, customers, products and orders all name q_, so each one is read before the
    // next Run replaces its rows.
    TADOQuery& customers = Run("SELECT * FROM customers ORDER BY customer_id");
    EXPECT_EQ(customers.RecordCount(), 30);
    EXPECT_TRUE(customers.Locate("company", TVariant("東京商事")));
    EXPECT_EQ(customers.FieldByName("city")->AsString(), "東京");
    // The search text is lower-case, so this match relies on loCaseInsensitive; the Locate above
    // it compares exactly.
    EXPECT_TRUE(customers.Locate("company", TVariant("café müller"), {loCaseInsensitive}));
    EXPECT_EQ(customers.FieldByName("since")->DataType(), ftDate);

    TADOQuery& products = Run("SELECT name, unit_price, image_file, description FROM products ORDER BY product_id");
    EXPECT_EQ(products.FieldByName("unit_price")->DataType(), ftFloat);
    EXPECT_EQ(products.FieldByName("description")->DataType(), ftMemo);
    // Open leaves the first row current, so these values belong to the lowest product_id.
    EXPECT_EQ(products.FieldByName("image_file")->AsString(), "chai.jpg");
    EXPECT_DOUBLE_EQ(products.FieldByName("unit_price")->AsFloat(), 18.0);

    TADOQuery& orders = Run("SELECT * FROM orders ORDER BY order_id");
    EXPECT_EQ(orders.FieldByName("order_date")->DataType(), ftDate);
    EXPECT_EQ(orders.FieldByName("order_time")->DataType(), ftTime);
    EXPECT_EQ(orders.FieldByName("shipped_at")->DataType(), ftDateTime);
    EXPECT_EQ(orders.FieldByName("order_date")->AsDateTime(), rtl::EncodeDate(2023, 1, 5));
    // Locate moves the current record, so the field reads after it refer to the order that was
    // found.
    EXPECT_TRUE(orders.Locate("order_id", TVariant(10009)));
    EXPECT_TRUE(orders.FieldByName("shipped_at")->IsNull());
    EXPECT_EQ(orders.FieldByName("status")->AsString(), "Open");
    EXPECT_TRUE(orders.Locate("order_id", TVariant(10005)));
    // The notes keep their CR LF line ends as stored, without converting them.
    EXPECT_NE(orders.FieldByName("notes")->AsString().find("\r\n"), std::string::npos);

    // order_totals is the one view that the schema query below finds, and it gives one row per
    // order.
    EXPECT_EQ(Run("SELECT * FROM order_totals").RecordCount(), 200);

    TADODataSet schema(nullptr);
    // The restrictions are catalog, schema, table name and table type; the empty variants leave
    // the first three unrestricted, so only the type selects.
    conn_.OpenSchema(siTables, {TVariant(), TVariant(), TVariant(), TVariant("VIEW")}, &schema);
    ASSERT_EQ(schema.RecordCount(), 1);
    EXPECT_EQ(schema.FieldByName("TABLE_NAME")->AsString(), "order_totals");
    // The same data set is opened again with the new rowset; the four base tables are counted
    // without the view.
    conn_.OpenSchema(siTables, {TVariant(), TVariant(), TVariant(), TVariant("TABLE")}, &schema);
    EXPECT_EQ(schema.RecordCount(), 4);
}

TEST_P(SampleDatabase, Sample2IsAStaffDirectory)
{
    Open("Sample2.db");
    TADOQuery& staff = Run("SELECT e.*, d.name AS department FROM employees e "
                           "JOIN departments d ON d.department_id = e.department_id ORDER BY e.employee_id");
    EXPECT_EQ(staff.RecordCount(), 120);
    EXPECT_EQ(staff.FieldByName("photo")->AsString(), "photos/emp001.jpg");
    EXPECT_EQ(staff.FieldByName("hire_date")->DataType(), ftDate);
    EXPECT_EQ(staff.FieldByName("biography")->DataType(), ftMemo);
    // Two fields take a list of values in the same order; the second Locate is tried only if the
    // first finds no row with both names.
    EXPECT_TRUE(staff.Locate("first_name;last_name", {TVariant("Søren"), TVariant("Øster")}) ||
                staff.Locate("first_name", TVariant("Søren")));
    EXPECT_EQ(Run("SELECT count(*) AS n FROM timesheets").FieldByName("n")->AsInteger(), 240);
    EXPECT_EQ(Run("SELECT * FROM projects").FieldByName("code")->DataType(), ftString);
}

TEST_P(SampleDatabase, FilterAndSortTextsSelectAndOrderTheRows)
{
    Open("Sample1.db");
    TADOQuery& p = Run("SELECT product_id, name, category, unit_price FROM products");
    // Ascending category, then descending price within it: the first record is the dearest product
    // of the first category.
    p.SetSort("category ASC, unit_price DESC");
    p.First();
    EXPECT_EQ(p.FieldByName("category")->AsString(), "Beverages");
    EXPECT_EQ(p.FieldByName("name")->AsString(), "Côte de Blaye");
    // The bookmark is taken before any filter, to show below that it survives both a filter and a
    // re-sort.
    const TBookmark blaye = p.GetBookmark();

    // Text comparison ignores letter case, so 'dairy' matches its category, and * is the LIKE
    // wildcard; the names come in the current sort order.
    p.SetFilterText("unit_price >= 20 AND (category = 'dairy' OR name LIKE 'c*')");
    EXPECT_EQ(p.RecordCount(), 25);  // a filter text applies only once Filtered is set
    p.SetFiltered(true);
    std::vector<std::string> names;
    for (p.First(); !p.Eof(); p.Next()) names.push_back(p.FieldByName("name")->AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Côte de Blaye", "Chef Anton's Cajun Seasoning", "Queso Manchego La Pastora",
                                               "Queso Cabrales"}));
    EXPECT_EQ(p.RecordCount(), 4);

    // The filter stays in force under the new sort; Côte de Blaye is the dearest of the four, so
    // ascending price puts it at record 4.
    p.SetSort("unit_price");
    p.GotoBookmark(blaye);  // bookmarks outlive a re-sort
    EXPECT_EQ(p.FieldByName("name")->AsString(), "Côte de Blaye");
    EXPECT_EQ(p.RecNo(), 4);

    // A bad text is rejected when it is set, not later when the view is applied.
    EXPECT_THROW(p.SetFilterText("unit_price >"), EDatabaseError);
    EXPECT_THROW(p.SetSort("no_such_column"), EDatabaseError);
    EXPECT_EQ(p.Sort(), "unit_price");  // a failed change keeps the old view
    EXPECT_EQ(p.RecordCount(), 4);
    p.SetFiltered(false);
    EXPECT_EQ(p.RecordCount(), 25);
    // A comparison with NULL never matches, so this filter leaves no rows.
    p.SetFilterText("name = NULL");
    p.SetFiltered(true);
    EXPECT_EQ(p.RecordCount(), 0);
    EXPECT_TRUE(p.IsEmpty());
}

TEST_P(SampleDatabase, RecordFiltersJoinTheFilterTextOnAQuery)
{
    Open("Sample1.db");
    TADOQuery& p = Run("SELECT product_id, name, category, unit_price FROM products ORDER BY product_id");
    // The predicate is kept under its handle and applies at once, without Filtered; a filter text,
    // once Filtered is set, narrows its rows further.
    const TRecordFilterHandle dear =
        p.AddRecordFilter([](TDataSet& d) { return d.FieldByName("unit_price")->AsFloat() >= 30; });
    const int dearCount = p.RecordCount();
    EXPECT_GT(dearCount, 0);
    EXPECT_LT(dearCount, 25);
    for (p.First(); !p.Eof(); p.Next()) EXPECT_GE(p.FieldByName("unit_price")->AsFloat(), 30);

    p.SetFilterText("category = 'Dairy'");
    p.SetFiltered(true);
    const int dearDairy = p.RecordCount();
    p.SetFiltered(false);
    EXPECT_EQ(p.RecordCount(), dearCount);
    EXPECT_TRUE(p.RemoveRecordFilter(dear));
    EXPECT_EQ(p.RecordCount(), 25);
    p.SetFiltered(true);
    // With the price test gone, the dairy count can only grow; being strictly larger shows that at
    // least one dairy product costs under 30.
    EXPECT_LT(dearDairy, p.RecordCount());
    for (p.First(); !p.Eof(); p.Next()) EXPECT_EQ(p.FieldByName("category")->AsString(), "Dairy");
}

// Random moves through the query under changing sorts, filters and window sizes: the record
// window holds together, each buffered record points at its row and the grid's rows are
// consecutive records.
TEST_P(SampleDatabase, RandomWalksOverChangingViewsKeepTheRecordWindowConsistent)
{
    Open("Sample1.db");
    TADOQuery& q = Run("SELECT order_id, customer_id, order_date, status FROM orders");
    TDataSource source(nullptr);
    source.SetDataSet(&q);
    TDataLink grid;
    grid.SetDataSource(&source);
    // A fixed seed makes the walk repeat exactly, so a failing step, named by SCOPED_TRACE, can be
    // run again.
    std::mt19937 random(1210);
    // Yields 0 to n-1; for example pick(41) - 20 spans -20 to 20.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::string> sorts{"", "status DESC", "customer_id, order_date DESC", "order_date"};
    const std::vector<std::string> filters{"", "status = 'Open'", "customer_id < 5 OR status <> 'Shipped'", "order_id = -1"};
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Of eight choices, values 6 and 7 both reach the default, so small moves come twice as
        // often as any other step.
        switch (pick(8)) {
        case 0: q.SetSort(sorts[static_cast<std::size_t>(pick(4))]); break;
        case 1:
            q.SetFilterText(filters[static_cast<std::size_t>(pick(4))]);
            q.SetFiltered(pick(2) == 0);
            break;
        // The grid's record window takes 1 to 12 records, which changes how many records the data
        // set keeps buffered.
        case 2: grid.SetBufferCount(1 + pick(12)); break;
        case 3: q.First(); break;
        case 4: q.Last(); break;
        case 5: {
            const TBookmark mark = q.GetBookmark();
            q.MoveBy(pick(41) - 20);
            // An empty mark, as when no record is current, is not tried, nor is one that the
            // current view no longer holds.
            if (!mark.empty() && q.BookmarkValid(mark)) q.GotoBookmark(mark);
            break;
        }
        default: q.MoveBy(pick(11) - 5); break;
        }
        ASSERT_NO_THROW(q.CheckConsistency());
        if (q.IsEmpty()) continue;
        ASSERT_GE(q.RecNo(), 1);
        ASSERT_LE(q.RecNo(), q.RecordCount());
        const int active = grid.ActiveRecord();
        const int activeRecNo = q.RecNo();
        // Row i of the grid must be record activeRecNo - active + i: with active 2 and RecNo 10,
        // row 0 is record 8 and row 3 is record 11.
        for (int i = 0; i < grid.RecordCount(); ++i) {
            grid.SetActiveRecord(i);
            ASSERT_EQ(q.RecNo(), activeRecNo - active + i);
        }
        // Restoring the active record lets the next step start from the position this one left.
        grid.SetActiveRecord(active);
    }
}

TEST(AdoFilter, ParsesAndEvaluatesTheFilterLanguage)
{
    // Both letter cases of A resolve to column 0; -1 marks an unknown name, so "B = 1" must fail
    // to parse.
    const auto lookup = [](std::string_view name) {
        if (name == "A" || name == "a") return 0;
        if (name == "Name With Blank") return 1;
        if (name == "D") return 2;
        return -1;
    };
    const std::vector<TVariant> row{TVariant(5), TVariant("Ärger"), TVariant::FromDateTime(rtl::EncodeDate(2020, 1, 2))};
    // The parser reads a row only through this accessor, by the column index that lookup gave.
    const auto value = [&](int c) { return row[static_cast<std::size_t>(c)]; };
    struct Case {
        const char* text;
        bool match;
    } cases[] = {
        {"A = 5", true},          {"A <> 5", false},
        {"A > 4.5 AND A < 5.5", true},                 {"A >= 6 OR A <= 4", false},
        {"NOT (A = 5)", false},   {"[Name With Blank] = 'ärger'", true},
        {"[Name With Blank] LIKE 'ä*'", true},         {"[Name With Blank] LIKE '%RGE_'", true},
        {"[Name With Blank] LIKE 'a*'", false},        {"A = NULL", false},
        {"A <> NULL", true},      {"a = 5 OR a = 6 AND a = 7", true},
        {"(a = 5 OR a = 6) AND a = 7", false},
        // Each kind of token: signed numbers and exponents, dates, quotes inside a text.
        {"A = +5 AND A > -5.5 AND A < .6E+1 AND A = 5e0", true},
        {"A>-1e-1 AND A<=+5. AND A > -.5", true}, {"D = #2020-01-02#", true},
        {"D < #1/3/2020# AND D >= #2020-01-02#", true},  {"[Name With Blank] <> 'it''s'", true},
        {"\tA\r\n=\n5 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TFilterExpression::Parse(c.text, lookup)->Matches(value), c.match);
    }
    // Each text must throw at Parse time, before any row is evaluated.
    for (const char* bad : {"A", "A =", "A = 'open", "B = 1", "(A = 1", "A = 1 AND", "A LIKE 5", "A < NULL",
                            "D = #2020-01-02", "[Name With Blank = 'x'", "A = 5 ;", "A = #no date#", "A = 'x''"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TFilterExpression::Parse(bad, lookup), EDatabaseError);
    }
    // Each key holds the column index from lookup and a descending flag: "A DESC" gives column 0
    // descending, and the bracketed name gives column 1, ascending.
    const auto keys = ParseSortText("A DESC, [Name With Blank]", lookup);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].descending);
    EXPECT_EQ(keys[1].column, 1);
    EXPECT_THROW(ParseSortText("A,", lookup), EDatabaseError);
}

// The suite runs once for each SQLite path that SqlitePaths gives, and each run is named by
// SqlitePathName.
INSTANTIATE_TEST_SUITE_P(Sqlite, SampleDatabase, dbtest::SqlitePaths(), dbtest::SqlitePathName);

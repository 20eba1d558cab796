// The library's table data set over a SQLite file: index choice, key searches for lookups,
// the index step of the find routine, the filter lines, query lines, data-link names and
// lookup fields (orders to customers of the sample database).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "gkshared/FindMatch.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/gkLookups.h"
#include "gkshared/gkQBE.h"
#include "gkshared/gkTable.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/ConnectionString.h"
#include "tests/db/PeopleTables.h"
#include "tests/gkshared/QbeTestEngine.h"
#include "platform/db/DataLinks.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/testing/TestDialogs.h"

using gkshared::TgkTable;

namespace {

// A SQLite file of people (a composite unique index, a single-field index) and visits (a
// composite primary key), reached through a data link of its own in a temporary program folder.
class GkTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home_);
        const char* old = std::getenv("GRIDWEAVER_HOME");
        hadHome_ = old != nullptr;
        if (hadHome_) oldHome_ = old;
        setenv("GRIDWEAVER_HOME", home_.c_str(), 1);
        db_ = home_.string() + "/people.db";
        rtl::WriteStringToFile(db_, "");
        const std::string init = db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db_);
        ASSERT_TRUE(rtl::ForceDirectories(db::DataLinksDir()));
        ASSERT_EQ(db::WriteStringToStorage(db::DataLinkFileName(link_), init, db::CREATE_ALWAYS), db::S_OK);
        const std::string sample = std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/Sample1.db";
        ASSERT_EQ(db::WriteStringToStorage(db::DataLinkFileName(sampleLink_),
                                           db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + sample),
                                           db::CREATE_ALWAYS),
                  db::S_OK);
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(init);
        conn_.Open();
        for (const char* sql : dbtest::PeopleTablesSql()) conn_.Execute(sql);
        people_.SetName("People");
        people_.SetConnection(&conn_);
        people_.SetTableName("people");
    }
    void TearDown() override
    {
        people_.Close();
        conn_.Close();
        if (hadHome_)
            setenv("GRIDWEAVER_HOME", oldHome_.c_str(), 1);
        else
            unsetenv("GRIDWEAVER_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    static std::vector<int> Ids(db::TDataSet& ds, const std::string& field = "id")
    {
        std::vector<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName(field)->AsInteger());
        return ids;
    }
    int CurrentId() const { return people_.FieldByName("id")->AsInteger(); }

    std::filesystem::path home_ = std::filesystem::temp_directory_path() /
                                  ("gw_gktable_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    bool hadHome_ = false;
    std::string oldHome_;
    std::string db_;
    // Connections are shared per link name for the whole run: each test names its own.
    std::string link_ = "People_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string sampleLink_ = "Sample_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    db::TADOConnection conn_{nullptr};
    TgkTable people_{nullptr};
    ui::TScriptedDialogs dialogs_;
    ui::TDialogServiceScope scope_{dialogs_};
};

TEST_F(GkTable, PublishedDefaults)
{
    TgkTable fresh(nullptr);
    EXPECT_TRUE(fresh.ValidateWithMask());
    EXPECT_EQ(fresh.NarrowSearchUpperChar(), 255);
    EXPECT_FALSE(fresh.SyncSQLByRange());
    EXPECT_FALSE(fresh.IsParadoxTable());
    EXPECT_EQ(fresh.GetParadoxPicture("id"), "");
    EXPECT_EQ(fresh.OnFilterOptions(), (gkshared::TgkFilterOptions{gkshared::ofoEnabled, gkshared::ofoShowHourGlass}));
    gkshared::RegisterDataSetClasses();
    std::unique_ptr<classes::TComponent> made(classes::CreateComponent("TgkTable", nullptr));
    EXPECT_NE(dynamic_cast<TgkTable*>(made.get()), nullptr);
}

// Posting is the data layer's to refuse (its tables are read-only); the check before it runs
// the picture masks.
class TPostCheckedTable : public TgkTable {
public:
    using TgkTable::TgkTable;
    using TgkTable::DoBeforePost;
};

TEST_F(GkTable, ValidateWithMaskChecksPictureMasksBeforePosting)
{
    TPostCheckedTable t(nullptr);
    t.SetConnection(&conn_);
    t.SetTableName("people");
    t.PictureMasks()->Add("last\t###");
    std::vector<std::string> invalid;
    t.OnInvalidValue = [&](db::TDataSet*, db::TField* field) { invalid.push_back(field->FieldName()); };
    t.Open();
    EXPECT_THROW(t.DoBeforePost(), db::EDatabaseError);
    EXPECT_EQ(invalid, (std::vector<std::string>{"last"}));
    t.SetValidateWithMask(false);
    EXPECT_NO_THROW(t.DoBeforePost());
    EXPECT_EQ(invalid.size(), 1u);
}

// The four passes: case-sensitive exact, case-insensitive exact, case-sensitive prefix,
// case-insensitive prefix; field lists compared upper-cased.
TEST_F(GkTable, FindIndexForFieldsTriesItsFourPassesInOrder)
{
    TgkTable t(nullptr);
    t.SetName("T");
    const db::TIndexOptions ci{db::ixCaseInsensitive};
    t.IndexDefs().Add({"CsLong", "last;first;city", {}});
    t.IndexDefs().Add({"CiExact", "LAST;FIRST", ci});
    t.IndexDefs().Add({"CiCity", "city;id", ci});
    t.IndexDefs().Add({"CsCityId", "city;ID", {}});
    t.IndexDefs().Add({"CsLastname", "lastname", {}});
    struct Case {
        const char* fields;
        const char* index;
    };
    for (const Case& c : std::vector<Case>{
             {"last;first", "CiExact"},         // no case-sensitive exact one: the insensitive exact one
             {"Last;First;City", "CsLong"},     // case-sensitive exact
             {"city;id", "CsCityId"},           // both exact: the case-sensitive pass first
             {"last", "CsLong"},                // prefix pass, followed by ";"; "lastname" does not count
             {"city", "CsCityId"},              // case-sensitive prefix before case-insensitive
             {"first", "?"},
             {"las", "?"},                      // a prefix must end at a ";"
         }) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(t.FindIndexForFields(c.fields), c.index);
    }
    // Without definitions (or with the placeholder only) they are read from the database.
    EXPECT_EQ(people_.FindIndexForFields("LAST"), "people_name");
    EXPECT_EQ(people_.FindIndexForFields("city"), "people_city");
    EXPECT_EQ(people_.FindIndexForFields("first"), "?");
    TgkTable visits(nullptr);
    visits.SetName("Visits");
    visits.SetConnection(&conn_);
    visits.SetTableName("visits");
    visits.IndexDefs().Add({"VisitsIndex0", "note", {}});
    EXPECT_NE(visits.FindIndexForFields("person_id"), "?");
    EXPECT_EQ(visits.FindIndexForFields("person_id"), visits.FindIndexForFields("person_id;day"));
}

TEST_F(GkTable, FindKeyByValuesSearchesThroughARangeOrFindKey)
{
    people_.SetIndexName("people_name");
    people_.Open();
    // Without SyncSQLByRange: FindKey, the current record answering at once.
    EXPECT_TRUE(people_.FindKeyByValues({"Jones"}));
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_TRUE(people_.FindKeyByValues({"JONES"}));  // the current record holds it, letter case aside
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_FALSE(people_.FindKeyByValues({"Nobody"}));
    EXPECT_TRUE(people_.FindKeyByValues({"Smith", "Zoe"}));
    EXPECT_EQ(CurrentId(), 4);

    // With it: the current record answers at once while no range is set; otherwise a range on
    // the values, kept for the next search.
    people_.SetSyncSQLByRange(true);
    EXPECT_TRUE(people_.FindKeyByValues({"Smith"}));
    EXPECT_FALSE(people_.RangeActive());
    people_.First();
    EXPECT_TRUE(people_.FindKeyByValues({"Smith"}));
    EXPECT_TRUE(people_.RangeActive());
    EXPECT_EQ(Ids(people_), (std::vector<int>{1, 4}));
    EXPECT_TRUE(people_.FindKeyByValues({"Jones"}));
    EXPECT_EQ(Ids(people_), (std::vector<int>{3}));
    EXPECT_FALSE(people_.FindKeyByValues({"Nobody"}));
    EXPECT_TRUE(people_.IsEmpty());
    EXPECT_FALSE(people_.FindKeyByValues({""}));  // an empty first value ends the range
    EXPECT_FALSE(people_.RangeActive());
    EXPECT_EQ(Ids(people_).size(), 5u);

    // NarrowSearch cancels any range before searching.
    people_.SetSyncSQLByRange(false);
    people_.SetRange({"Brown"}, {"Brown"});
    EXPECT_FALSE(people_.FindKeyByValues({"Jones"}));
    people_.SetNarrowSearch(true);
    EXPECT_TRUE(people_.FindKeyByValues({"Jones"}));
    EXPECT_FALSE(people_.RangeActive());
    EXPECT_TRUE(dialogs_.Asked().empty());

    // Too many values for the index: a warning and False.
    EXPECT_FALSE(people_.FindKeyByValues({"Smith", "Anna", "Berlin"}));
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].message.text,
              "Table People: FindKey has too many lookup values for index people_name");
    people_.SetIndexName("");
    EXPECT_FALSE(people_.FindKeyByValues({"Smith"}));  // no index fields
}

// The table's own order, searches, ranges and master link, as lookups and forms use them.
TEST_F(GkTable, OrdersSearchesRangesAndFollowsAMaster)
{
    TgkTable visits(nullptr);
    visits.SetConnection(&conn_);
    visits.SetTableName("visits");
    visits.SetIndexName(visits.FindIndexForFields("person_id;day"));
    db::TDataSource master(nullptr);
    master.SetDataSet(&people_);
    visits.SetMasterSource(&master);
    visits.SetMasterFields("id");
    people_.SetIndexName("people_city");
    people_.Open();
    visits.Open();
    EXPECT_EQ(Ids(people_), (std::vector<int>{5, 1, 3, 2, 4}));
    struct Case {
        std::vector<db::TVariant> key;
        bool nearest;
        int id;
        std::vector<int> days;  // the detail's records then
    };
    for (const Case& c : std::vector<Case>{
             {{"Rome"}, false, 4, {5, 6, 7}},
             {{"Berlin"}, false, 1, {1, 2}},
             {{"C"}, true, 2, {}},  // nearest: Paris
             {{"Berlin"}, false, 1, {1, 2}},
         }) {
        SCOPED_TRACE(c.key[0].AsString());
        if (c.nearest)
            people_.FindNearest(c.key);
        else
            EXPECT_TRUE(people_.FindKey(c.key));
        EXPECT_EQ(CurrentId(), c.id);
        EXPECT_EQ(Ids(visits, "day"), c.days);
    }
    people_.SetRange({"Berlin"}, {"Paris"});
    EXPECT_EQ(Ids(people_), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(Ids(visits, "day"), std::vector<int>{});  // follows the master's last record, id 2
    people_.CancelRange();
    visits.Close();
}

// The index step of the find routine: FindKey for an exact search, FindNearest for a start
// search, on a table ordered by the searched field.
TEST_F(GkTable, FindMatchSearchesThroughTheCurrentIndex)
{
    people_.SetIndexName("people_name");
    people_.Open();
    struct Case {
        const char* text;
        std::uint8_t match;
        bool caseSensitive;
        bool found;
        int id;
    };
    for (const Case& c : std::vector<Case>{
             {"Smith", gkshared::mtExactMatch, true, true, 1},
             {"smith", gkshared::mtExactMatch, true, true, 2},
             {"Jo", gkshared::mtPartialMatchStart, true, true, 3},
             {"Sm", gkshared::mtPartialMatchStart, true, true, 1},
             {"sm", gkshared::mtPartialMatchStart, true, true, 2},
             {"SMITH", gkshared::mtExactMatch, false, true, 1},  // the index counts case: scanned instead
         }) {
        SCOPED_TRACE(c.text);
        people_.Last();
        EXPECT_EQ(gkshared::gkFindMatch(true, people_, "last", c.text, c.match, c.caseSensitive, false), c.found);
        EXPECT_EQ(CurrentId(), c.id);
    }
}

// A start search whose nearest record does not match leaves the table where it was.
TEST_F(GkTable, AFailedIndexStartSearchReturnsToTheCurrentRecord)
{
    people_.SetIndexName("people_name");
    people_.Open();
    ASSERT_TRUE(people_.FindKey({"Jones"}));
    for (const char* text : {"Jx", "Sz", "zz", "A"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(gkshared::gkFindMatch(true, people_, "last", text, gkshared::mtPartialMatchStart, true, false));
        EXPECT_EQ(CurrentId(), 3);
    }
    EXPECT_FALSE(gkshared::gkFindMatch(true, people_, "last", "Nobody", gkshared::mtExactMatch, true, false));
    EXPECT_EQ(CurrentId(), 3);
}

TEST_F(GkTable, FilterLinesCombineAndFilterTheTable)
{
    struct Case {
        std::vector<std::string> lines;
        std::string combined;
        std::vector<int> ids;
    };
    for (const Case& c : std::vector<Case>{
             {{"city = Berlin"}, "city = Berlin", {1, 3}},
             {{"  city = \"Berlin\"  ", "", "id > 1"}, "city = \"Berlin\" AND (id > 1)", {3}},
             {{"id > 1", "id < 5", "last = Smith"}, "id > 1 AND (id < 5) AND (last = Smith)", {4}},
             {{"", "  "}, "", {1, 2, 3, 4, 5}},
         }) {
        SCOPED_TRACE(c.combined);
        people_.Close();
        people_.gkFilter()->Clear();
        for (const std::string& line : c.lines) people_.gkFilter()->Add(line);
        EXPECT_EQ(people_.CombinedFilterText(), c.combined);
        EXPECT_EQ(people_.IsSequenced(), c.combined.empty());
        people_.Open();
        EXPECT_EQ(Ids(people_), c.ids);
    }
    // Written while open, the lines apply at once; a text that does not compile warns and
    // leaves the table open and unfiltered by it.
    people_.gkFilter()->SetText("last = Jones");
    EXPECT_EQ(Ids(people_), (std::vector<int>{3}));
    for (const auto& q : dialogs_.Asked()) ADD_FAILURE() << q.message.text;
    people_.gkFilter()->SetText("nosuchfield = 1");
    EXPECT_TRUE(people_.Active());
    EXPECT_EQ(Ids(people_).size(), 5u);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Asked().back().message.text, "Fail to set filter");
}

// OnFilter runs through the library's shared filter event, beside the gkFilter lines.
TEST_F(GkTable, OnFilterJoinsTheFilterLines)
{
    std::vector<TgkTable*> senders;
    people_.SetOnFilter([&](TgkTable* table, bool& accept) {
        senders.push_back(table);
        accept = table->FieldByName("city")->AsString() == "Berlin";
    });
    EXPECT_FALSE(people_.IsSequenced());
    people_.Open();
    EXPECT_EQ(Ids(people_), (std::vector<int>{1, 3}));
    ASSERT_FALSE(senders.empty());
    EXPECT_EQ(senders.front(), &people_);
    people_.gkFilter()->SetText("id > 1");
    EXPECT_EQ(Ids(people_), (std::vector<int>{3}));
    people_.SetOnFilterOptions({gkshared::ofoShowHourGlass});  // switched off: the lines alone
    EXPECT_EQ(Ids(people_), (std::vector<int>{2, 3, 4, 5}));
    people_.gkFilter()->Clear();
    people_.SetOnFilter(nullptr);
    EXPECT_TRUE(people_.IsSequenced());
    EXPECT_EQ(Ids(people_).size(), 5u);
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(GkTable, QueryLinesAreSqlOrAQueryByExample)
{
    people_.SetIndexFieldNames("id");
    people_.Query()->SetText("SELECT id, last FROM people WHERE city = 'Berlin'");
    EXPECT_EQ(people_.TableName(), "");
    EXPECT_EQ(people_.IndexFieldNames(), "");
    EXPECT_TRUE(gkshared::gkTableHasQuery(&people_));
    people_.FieldDefs().Update();  // described while closed
    EXPECT_EQ(people_.FieldDefs().Count(), 2);
    people_.Open();
    EXPECT_EQ(Ids(people_), (std::vector<int>{1, 3}));
    EXPECT_EQ(people_.FindField("city"), nullptr);

    // A first word "query", in any letter case, runs through the query-by-example engine;
    // with none installed the table says so and stays closed.
    for (const char* text : {"query people", "QUERY", "Query\tpeople", "  qUeRy x"}) {
        SCOPED_TRACE(text);
        people_.Query()->SetText(text);
        EXPECT_FALSE(people_.Active());  // writing the lines closed it
        try {
            people_.Open();
            ADD_FAILURE() << "opened";
        } catch (const db::EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), db::kQbeNoEngine);
            EXPECT_NE(std::string(e.what()).find("No query-by-example engine is installed"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(people_.Active());
    }
    people_.Query()->SetText("SELECT 'query' AS id");  // only the first word counts
    EXPECT_NO_THROW(people_.Open());
    people_.Close();
    people_.SetTableName("people");
    EXPECT_EQ(people_.Query()->Count(), 0);
    people_.Open();
    EXPECT_EQ(people_.RecordCount(), 5);
}

// Through an engine: auxiliary tables off, blanks as zero, the text as its lines stand; the
// answer made for the field definitions is the one the open shows (the text runs once), and
// new lines run again.
TEST_F(GkTable, AQueryByExampleOpensOnTheEnginesAnswer)
{
    gridtest::TTestEngine engine;
    people_.Close();
    people_.Query()->SetText("Query\npeople | id\n       | Check");
    people_.FieldDefs().Update();
    EXPECT_EQ(people_.FieldDefs().Count(), 2);
    people_.Open();
    EXPECT_EQ(engine.database, people_.Connection());
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"alloc", "aux off", "blank on",
                                                      "prepare Query\r\npeople | id\r\n       | Check",
                                                      "execute, cursor -11", "free"}));
    EXPECT_EQ(people_.RecordCount(), 4);
    EXPECT_EQ(people_.FieldByName("name")->AsString(), "one");
    engine.calls.clear();
    people_.Query()->SetText("query again");
    engine.codes["execute"] = {10241};
    EXPECT_THROW(people_.Open(), db::EDBEngineError);
    EXPECT_FALSE(people_.Active());
    EXPECT_EQ(engine.calls.back(), "free");
    engine.changesDataOnly = true;
    EXPECT_THROW(people_.Open(), db::EDatabaseError);  // a table has nothing to show then
    engine.changesDataOnly = false;
    people_.Open();
    EXPECT_EQ(people_.RecordCount(), 4);
}

TEST_F(GkTable, DatabaseNameNamesADataLinkSharedByItsTables)
{
    TgkTable a(nullptr), b(nullptr);
    for (TgkTable* t : {&a, &b}) {
        t->SetDatabaseName(link_);
        t->SetTableName("people");
        t->Open();
        EXPECT_EQ(t->RecordCount(), 5);
    }
    EXPECT_NE(a.Connection(), nullptr);
    EXPECT_EQ(a.Connection(), b.Connection());
    a.Close();
    b.Close();

    for (const std::string& name : {std::string("NoSuchLink"), std::string("../escape"), std::string()}) {
        SCOPED_TRACE(name);
        TgkTable t(nullptr);
        t.SetDatabaseName(name.empty() ? "." : name);
        t.SetTableName("people");
        try {
            t.Open();
            ADD_FAILURE() << "opened";
        } catch (const db::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(name.empty() ? "." : name), std::string::npos);
        }
        EXPECT_FALSE(t.Active());
    }
}

// Orders looked up in customers by customer_id: the lookup field holds what a join gives.
TEST_F(GkTable, ALookupFieldReadsTheLinkedRecord)
{
    TgkTable orders(nullptr);
    orders.SetDatabaseName(sampleLink_);
    orders.SetTableName("orders");
    orders.SetIndexFieldNames("order_id");
    orders.LookupFields()->Add("Company;" + sampleLink_ + ";customers;company;x");
    orders.LookupLinks()->Add("customer_id;customer_id");
    orders.LookupFields()->Add("Stale;" + sampleLink_ + ";customers;city;x");
    orders.LookupLinks()->Add("no_such_field;customer_id");
    orders.Open();
    db::TField* company = orders.FieldByName("Company");
    EXPECT_EQ(company->FieldKind(), db::fkLookup);

    db::TADOQuery join(nullptr);
    join.SetConnection(orders.Connection());
    join.SQL()->SetText("SELECT o.order_id, c.company FROM orders o JOIN customers c ON c.customer_id = o.customer_id "
                        "ORDER BY o.order_id");
    join.Open();
    int compared = 0;
    for (orders.First(); !orders.Eof(); orders.Next(), join.Next()) {
        ASSERT_FALSE(join.Eof());
        ASSERT_EQ(orders.FieldByName("order_id")->AsInteger(), join.FieldByName("order_id")->AsInteger());
        EXPECT_EQ(company->AsString(), join.FieldByName("company")->AsString());
        ++compared;
    }
    EXPECT_EQ(compared, 200);
    EXPECT_EQ(orders.LookupTables().Count(), 1);  // one table for both entries
    EXPECT_FALSE(orders.LookupTables().Items(0).CanModify());
    // The entry whose key field the orders lack is hidden and holds nothing.
    EXPECT_FALSE(orders.FieldByName("Stale")->Visible());
    EXPECT_TRUE(orders.FieldByName("Stale")->IsNull());

    // gkGetLookupInfo reads the entry; a field without one gives the database only.
    std::string database, table, display, links;
    gkshared::gkGetLookupInfo(*company, database, table, display, links);
    EXPECT_EQ(database, sampleLink_);
    EXPECT_EQ(table, "customers");
    EXPECT_EQ(display, "company");
    EXPECT_EQ(links, "customer_id;customer_id");
    gkshared::gkGetLookupInfo(*orders.FieldByName("status"), database, table, display, links);
    EXPECT_EQ(database, sampleLink_);
    EXPECT_EQ(table + display + links, "");

    // gkLocateLookupRecord wants whole pairs.
    TgkTable& customers = orders.LookupTables().Items(0);
    EXPECT_FALSE(gkshared::gkLocateLookupRecord(customers, orders, "customer_id"));
    EXPECT_FALSE(gkshared::gkLocateLookupRecord(customers, orders, "nope;customer_id"));
    orders.First();
    EXPECT_TRUE(gkshared::gkLocateLookupRecord(customers, orders, "customer_id;customer_id"));
    EXPECT_EQ(customers.FieldByName("customer_id")->AsInteger(), orders.FieldByName("customer_id")->AsInteger());
    orders.Close();
    EXPECT_EQ(orders.LookupTables().Count(), 0);
}

// gkFindLookupValue finds a lookup field's record in the lookup table its data set keeps,
// by every link pair: a note on (last, first) reads the city of exactly that person, where
// the first name alone would find another.
TEST_F(GkTable, FindLookupValueFindsTheLookedUpRecordByTheWholeKey)
{
    conn_.Execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, last VARCHAR(20), first VARCHAR(20), person_id INTEGER)");
    conn_.Execute("INSERT INTO notes VALUES (1, 'Smith', 'Zoe', 4), (2, 'Jones', 'Carl', 3), (3, 'Nobody', 'X', 9)");
    TgkTable notes(nullptr);
    notes.SetDatabaseName(link_);
    notes.SetTableName("notes");
    notes.SetIndexFieldNames("id");
    notes.LookupFields()->Add("City;" + link_ + ";people;city;x");
    notes.LookupLinks()->Add("last;last;first;first");
    notes.LookupFields()->Add("Given;" + link_ + ";people;first;x");
    notes.LookupLinks()->Add("person_id;id");
    notes.Open();
    // People searched by name and people searched by id are two tables, each in its order.
    ASSERT_EQ(notes.LookupTables().Count(), 2);
    struct Case {
        const char* field;
        int note;
        bool found;
        db::TVariant key;
        const char* looked;
        int table;
    };
    const Case cases[] = {
        {"City", 1, true, db::TVariant("Smith"), "Rome", 0},
        {"City", 2, true, db::TVariant("Jones"), "Berlin", 0},
        {"City", 3, false, db::TVariant("Nobody"), nullptr, 0},
        {"Given", 2, true, db::TVariant(3), "Carl", 1},
        {"Given", 3, false, db::TVariant(9), nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.note));
        ASSERT_TRUE(notes.Locate("id", {db::TVariant(c.note)}));
        db::TVariant value;
        db::TField* looked = nullptr;
        EXPECT_EQ(gkshared::gkFindLookupValue(*notes.FieldByName(c.field), value, looked), c.found);
        EXPECT_EQ(value.AsString(), c.key.AsString());
        ASSERT_NE(looked, nullptr);
        EXPECT_EQ(looked->DataSet(), &notes.LookupTables().Items(c.table));
        if (c.found) {
            EXPECT_EQ(looked->AsString(), c.looked);
        }
        // The lookup field itself holds the same.
        EXPECT_EQ(notes.FieldByName(c.field)->AsString(), c.found ? c.looked : "");
    }
    // A field without an entry, and a data set that keeps no lookup tables, find nothing.
    db::TVariant untouched(7);
    db::TField* none = nullptr;
    EXPECT_FALSE(gkshared::gkFindLookupValue(*notes.FieldByName("last"), untouched, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(untouched.AsInteger(), 7);
    EXPECT_EQ(gkshared::gkGetLookupTables(&notes), &notes.LookupTables());
    gkshared::TgkQuery query(nullptr);
    gkshared::TgkQBE qbe(nullptr);
    gkshared::TgkStoredProc proc(nullptr);
    EXPECT_EQ(gkshared::gkGetLookupTables(&query), &query.LookupTables());
    EXPECT_EQ(gkshared::gkGetLookupTables(&qbe), &qbe.LookupTables());
    EXPECT_EQ(gkshared::gkGetLookupTables(&proc), &proc.LookupTables());
    db::TADOTable plain(nullptr);
    EXPECT_EQ(gkshared::gkGetLookupTables(&plain), nullptr);
    EXPECT_EQ(gkshared::gkGetLookupTables(nullptr), nullptr);
    notes.Close();
}

// A lookup picture is read from the lookup table itself; a record whose key finds no row
// shows none.
TEST_F(GkTable, ALookupPictureIsReadFromTheLookupTable)
{
    const std::string jpeg = ui::EncodeJpeg(4, 2, std::vector<std::uint32_t>(8, 0xFF00FF00u));
    std::string hex;
    for (unsigned char byte : jpeg) {
        static const char* digits = "0123456789ABCDEF";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    conn_.Execute("CREATE TABLE pictures (id INTEGER PRIMARY KEY, pic BLOB)");
    conn_.Execute("INSERT INTO pictures VALUES (7, X'" + hex + "')");
    conn_.Execute("CREATE TABLE items (id INTEGER PRIMARY KEY, picture_id INTEGER, label VARCHAR(10))");
    conn_.Execute("INSERT INTO items VALUES (1, 7, 'seven'), (2, 8, 'eight')");
    TgkTable items(nullptr);
    items.SetDatabaseName(link_);
    items.SetTableName("items");
    items.SetIndexFieldNames("id");
    items.LookupFields()->Add("Picture;" + link_ + ";pictures;pic;x");
    items.LookupLinks()->Add("picture_id;id");
    items.Open();
    std::string bytes;
    EXPECT_TRUE(gkshared::gkGetFieldPicture(*items.FieldByName("Picture"), bytes));
    EXPECT_EQ(bytes, jpeg);
    items.Next();
    EXPECT_TRUE(gkshared::gkGetFieldPicture(*items.FieldByName("Picture"), bytes));
    EXPECT_EQ(bytes, "");
    // A text field holds no picture.
    EXPECT_FALSE(gkshared::gkGetFieldPicture(*items.FieldByName("label"), bytes));
    items.Close();
}

// The table tells whoever listens that it goes, once, after it closed; a failing listener
// does not stop the destruction.
TEST_F(GkTable, OnDestroyFiresOnceAfterTheTableClosed)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        auto* table = new TgkTable(nullptr);
        table->SetConnection(&conn_);
        table->SetTableName("people");
        table->Open();
        int fired = 0;
        bool wasActive = true;
        classes::TObject* sender = nullptr;
        table->OnDestroy = [&](classes::TObject* s) {
            ++fired;
            sender = s;
            wasActive = static_cast<TgkTable*>(s)->Active();
            if (failing) throw std::runtime_error("listener failed");
        };
        const classes::TObject* was = table;
        delete table;
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(sender, was);
        EXPECT_FALSE(wasActive);
    }
}

// The library's query fills its lookup fields the same way when it opens.
TEST_F(GkTable, AQueryFillsItsLookupFieldsToo)
{
    db::TADOConnection sample(nullptr);
    sample.SetLoginPrompt(false);
    sample.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + std::string(GW_BINARY_DIR) +
                                                      "/share/Data/DBSamples/Sample1.db"));
    gkshared::TgkQuery orders(nullptr);
    orders.SetConnection(&sample);
    orders.SQL()->SetText("SELECT o.order_id, o.customer_id, c.city AS joined FROM orders o "
                          "JOIN customers c ON c.customer_id = o.customer_id WHERE o.order_id % 7 = 0");
    orders.LookupFields()->Add("City;" + sampleLink_ + ";customers;city;x");
    orders.LookupLinks()->Add("customer_id;customer_id");
    orders.Open();
    int compared = 0;
    for (orders.First(); !orders.Eof(); orders.Next(), ++compared)
        EXPECT_EQ(orders.FieldByName("City")->AsString(), orders.FieldByName("joined")->AsString());
    EXPECT_GT(compared, 10);
    EXPECT_EQ(orders.LookupFields()->Count(), 1);  // its field exists: the entry stays
    orders.Close();
}

}  // namespace

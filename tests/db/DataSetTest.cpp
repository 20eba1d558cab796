// The data set model: navigation and the record window, data links, disabling controls,
// bookmarks and locate, editing with its events and checks, fields by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MemDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Log.h"

using namespace db;
using dbtest::TMemDataSet;
using dbtest::TRecordingLink;

namespace {

// Builds an unopened in-memory data set named "people" with columns ID, Name and Born, and rows
// 1..rows whose Name is "P" plus the id and whose Born is null; rows of 0 gives an empty data set.
std::unique_ptr<TMemDataSet> People(int rows)
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->SetName("people");
    // The tests below show what Name's extra values do: 30 becomes its default display width, and
    // true makes Post refuse the record while Name is empty.
    ds->columns = {{"ID", ftInteger}, {"Name", ftString, 30, true}, {"Born", ftDate}};
    for (int i = 1; i <= rows; ++i) ds->AddRow({TVariant(i), TVariant("P" + std::to_string(i)), TVariant()});
    return ds;
}

// Collects the ID of every record from First onward, so it moves the cursor. It leaves the data
// set at Eof on its last record, and it throws if the data set is closed.
std::vector<int> WalkIds(TDataSet& ds)
{
    std::vector<int> ids;
    // Next on the last record does not move but sets Eof, which ends the loop.
    for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("ID")->AsInteger());
    return ids;
}

}  // namespace

TEST(DataSet, WalksForwardAndBackWithExactCount)
{
    auto ds = People(5);
    ds->Open();
    EXPECT_EQ(ds->State(), dsBrowse);
    // A freshly opened data set stands on its first record with Bof set.
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);  // Eof stays on the last record

    std::vector<int> back;
    // Prior on the first record sets Bof, so the loop collects 5 down to 1.
    for (ds->Last(); !ds->Bof(); ds->Prior()) back.push_back(ds->FieldByName("ID")->AsInteger());
    EXPECT_EQ(back, (std::vector<int>{5, 4, 3, 2, 1}));

    ds->First();
    // MoveBy returns how far it really moved. From record 1, +3 reaches record 4; +10 then moves
    // only 1, to record 5, and sets Eof; -10 moves back 4, to record 1, and sets Bof.
    EXPECT_EQ(ds->MoveBy(3), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(ds->MoveBy(10), 1);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->MoveBy(-10), -4);
    EXPECT_TRUE(ds->Bof());
    // SetRecNo counts from 1, as RecNo does.
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
}

TEST(DataSet, EmptyDataSetIsBofAndEof)
{
    auto ds = People(0);
    ds->Open();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    // With no records nothing can move, and Delete has no record to remove.
    EXPECT_EQ(ds->MoveBy(1), 0);
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

TEST(DataSet, ClosedDataSetRefusesNavigationAndOpenOneRefusesFieldChanges)
{
    auto ds = People(2);
    try {
        ds->First();
        FAIL();
    } catch (const EDatabaseError& e) {
        // Errors are prefixed with the data set's name.
        EXPECT_EQ(e.Message(), "people: Cannot perform this operation on a closed dataset");
    }
    ds->Open();
    TField* id = ds->FieldByName("ID");
    // A field of an open data set cannot be renamed.
    EXPECT_THROW(id->SetFieldName("Other"), EDatabaseError);
    ds->Close();
    EXPECT_EQ(ds->FieldCount(), 0);  // default fields go with the close
}

TEST(DataSet, FieldsByNameIgnoreCaseAndMissingOnesAreReported)
{
    auto ds = People(1);
    ds->Open();
    // Lookups ignore case. FindField answers nullptr for an unknown name, while FieldByName
    // throws.
    EXPECT_EQ(ds->FieldByName("name"), ds->FindField("NAME"));
    EXPECT_EQ(ds->FindField("nothing"), nullptr);
    try {
        ds->FieldByName("nothing");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "people: Field 'nothing' not found");
    }
    EXPECT_EQ(ds->FieldDefs().Count(), 3);
    // FieldDefs are looked up without regard to case too.
    EXPECT_EQ(ds->FieldDefs().Find("born").DataType(), ftDate);
}

TEST(DataSet, FieldIndexReordersAndDisplayPropertiesNotifyLinks)
{
    auto ds = People(1);
    ds->Open();
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    // Drops whatever attaching recorded, so only the changes below are counted.
    link.events.clear();

    TField* born = ds->FieldByName("Born");
    // Moving Born to the front shifts the other fields up by one.
    born->SetIndex(0);
    EXPECT_EQ(ds->Fields()[0], born);
    EXPECT_EQ(ds->FieldByName("ID")->Index(), 1);
    born->SetIndex(99);  // beyond the end: last
    // An index past the end is clamped to the last position, 2 of the three.
    EXPECT_EQ(born->Index(), 2);

    TField* name = ds->FieldByName("Name");
    EXPECT_EQ(name->DisplayLabel(), "Name");
    name->SetDisplayLabel("Full name");
    EXPECT_EQ(name->DisplayName(), "Full name");
    EXPECT_EQ(name->DisplayWidth(), 30);  // a string field's default is its size
    name->SetDisplayWidth(12);
    EXPECT_EQ(name->DisplayWidth(), 12);
    name->SetVisible(false);
    EXPECT_FALSE(name->Visible());
    // Each of the five changes sends one "layout": the two SetIndex calls, SetDisplayLabel,
    // SetDisplayWidth and SetVisible.
    EXPECT_EQ(std::count(link.events.begin(), link.events.end(), "layout"), 5);
}

TEST(DataSet, LinksSeeTheirOwnWindowOfRecords)
{
    auto ds = People(20);
    ds->Open();
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink grid;  // a grid showing five rows
    // The buffer count is set before the source is attached, so the grid opens with five rows.
    grid.SetBufferCount(5);
    grid.SetDataSource(&source);
    TRecordingLink edit;  // an edit showing the current record
    edit.SetDataSource(&source);
    ASSERT_TRUE(grid.Active());
    EXPECT_EQ(grid.RecordCount(), 5);
    EXPECT_EQ(grid.ActiveRecord(), 0);

    // Reads the ID shown in a given row of the grid's window. It switches the grid's active record
    // to that row, reads the field, then switches back, so the data set's cursor is left as it
    // was.
    const auto idOfRow = [&](int row) {
        const int saved = grid.ActiveRecord();
        grid.SetActiveRecord(row);
        const int id = ds->FieldByName("ID")->AsInteger();
        grid.SetActiveRecord(saved);
        return id;
    };
    // At open the window shows records 1..5, so row 4 holds record 5.
    EXPECT_EQ(idOfRow(4), 5);

    ds->MoveBy(6);  // record 7: the grid scrolls so that it shows 3..7
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 7);
    // The current record sits in the bottom row of the new window, 3..7.
    EXPECT_EQ(grid.ActiveRecord(), 4);
    EXPECT_EQ(idOfRow(0), 3);
    // The edit link's window is a single record, so its active record is always row 0.
    EXPECT_EQ(edit.ActiveRecord(), 0);
    EXPECT_EQ(edit.RecordCount(), 1);

    ds->MoveBy(-3);  // record 4 is on screen: no scroll, the cursor moves up
    // Record 4 is row 1 of the window 3..7.
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(idOfRow(0), 3);
    // Record 1 is above the window, which scrolls up to show 1..5 with the cursor in the top row.
    ds->MoveBy(-3);  // record 1
    EXPECT_EQ(grid.ActiveRecord(), 0);
    EXPECT_EQ(idOfRow(0), 1);
    EXPECT_EQ(idOfRow(4), 5);

    ds->Last();
    // Last shows 16..20 with record 20 in the bottom row.
    EXPECT_EQ(grid.ActiveRecord(), 4);
    EXPECT_EQ(idOfRow(0), 16);

    grid.SetBufferCount(3);  // a smaller grid keeps the current record in view
    EXPECT_EQ(grid.RecordCount(), 3);
    // The window shrinks to 18..20, and record 20 is now in row 2.
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_EQ(idOfRow(2), 20);
    // Growing to eight rows fills upward to 13..20, keeping record 20 in the last row, row 7.
    grid.SetBufferCount(8);
    EXPECT_EQ(grid.RecordCount(), 8);
    EXPECT_EQ(idOfRow(grid.ActiveRecord()), 20);
    EXPECT_EQ(idOfRow(0), 13);
}

TEST(DataSet, DisabledControlsHearOneChangeWhenTheOutermostEnableComes)
{
    auto ds = People(10);
    ds->Open();
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    // Attaching produced events of its own; they are cleared so only what the enables send is
    // counted.
    link.events.clear();

    // Disabling nests: two disables need two enables before the link hears anything.
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Next();
    ds->Last();
    ds->FieldByName("ID")->SetVisible(false);  // a layout change is remembered
    ds->EnableControls();
    EXPECT_TRUE(link.events.empty());
    ds->EnableControls();
    EXPECT_FALSE(ds->ControlsDisabled());
    // Both moves and the layout change reach the link as a single "layout" event.
    EXPECT_EQ(link.events, (std::vector<std::string>{"layout"}));

    link.events.clear();
    ds->DisableControls();
    ds->Close();
    ds->EnableControls();  // the state change is told; there is nothing left to refresh
    // The data set closed while controls were disabled, so the enable reports only that the data
    // set is now inactive.
    EXPECT_EQ(link.events, (std::vector<std::string>{"inactive"}));
}

TEST(DataSet, BookmarksAndLocate)
{
    auto ds = People(6);
    // A seventh record with a non-ASCII name, used below for a case-insensitive partial match.
    ds->AddRow({TVariant(7), TVariant("Ägidius"), TVariant()});
    ds->Open();
    // From record 1, the cursor moves to record 3, whose bookmark is kept.
    ds->MoveBy(2);
    const TBookmark mark = ds->GetBookmark();
    ASSERT_FALSE(mark.empty());
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->Last();
    ds->GotoBookmark(mark);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    ds->First();
    // The bookmark of record 1 compares less than that of record 3.
    EXPECT_LT(ds->CompareBookmarks(ds->GetBookmark(), mark), 0);

    int scrolls = 0;
    // The handler is set only now, so the earlier moves are not counted.
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    EXPECT_TRUE(ds->Locate("Name", TVariant("p5"), {loCaseInsensitive}));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);
    // A successful locate fires AfterScroll once.
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(ds->Locate("Name", TVariant("p5")));  // case matters without the option
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);  // a failed locate stays put
    // The field name is matched regardless of case; "äg" matches the start of "Ägidius" when both
    // options are given.
    EXPECT_TRUE(ds->Locate("name", TVariant("äg"), {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 7);
    // Several fields are named with ';' between them and take one value each, all of which must
    // match.
    EXPECT_TRUE(ds->Locate("ID;Name", {TVariant(2), TVariant("P2")}));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_TRUE(ds->Locate("ID", TVariant("4")));  // text compared with a number as a number
    EXPECT_EQ(ds->RecNo(), 4);
    // Two fields with only one value throws instead of searching.
    EXPECT_THROW(ds->Locate("ID;Name", {TVariant(2)}), EDatabaseError);
}

TEST(DataSet, EditPostCancelAndTheirEventsInOrder)
{
    auto ds = People(3);
    ds->Open();
    std::vector<std::string> events;
    ds->BeforeEdit = [&](TDataSet*) { events.push_back("BeforeEdit"); };
    ds->AfterEdit = [&](TDataSet*) { events.push_back("AfterEdit"); };
    ds->BeforePost = [&](TDataSet*) { events.push_back("BeforePost"); };
    ds->AfterPost = [&](TDataSet*) { events.push_back("AfterPost"); };
    ds->BeforeCancel = [&](TDataSet*) { events.push_back("BeforeCancel"); };
    ds->AfterCancel = [&](TDataSet*) { events.push_back("AfterCancel"); };
    TField* name = ds->FieldByName("Name");
    name->OnChange = [&](TField*) { events.push_back("OnChange"); };

    // In browse mode, setting a field throws, and OnChange is not fired, as the event list shows.
    try {
        name->SetAsString("x");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "people: Dataset not in edit or insert mode");
    }

    ds->Next();
    ds->Edit();
    EXPECT_EQ(ds->State(), dsEdit);
    name->SetAsString("Renamed");
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(name->AsString(), "Renamed");
    // Post keeps the cursor on the record that was edited.
    EXPECT_EQ(ds->RecNo(), 2);

    ds->Edit();
    name->SetAsString("Dropped");
    ds->Cancel();
    // Cancel restores the value posted before, and fires only the cancel events.
    EXPECT_EQ(name->AsString(), "Renamed");
    // OnChange falls between AfterEdit and the post or cancel events.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "OnChange", "BeforePost", "AfterPost",
                                                "BeforeEdit", "AfterEdit", "OnChange", "BeforeCancel",
                                                "AfterCancel"}));
}

TEST(DataSet, InsertAppendAndDeleteKeepTheRecordOrder)
{
    auto ds = People(3);
    ds->Open();
    ds->Next();  // on 2
    // Insert places the new record before the current one, record 2.
    ds->Insert();
    EXPECT_EQ(ds->State(), dsInsert);
    // A new record's fields start null.
    EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    ds->FieldByName("ID")->SetAsInteger(10);
    ds->FieldByName("Name")->SetAsString("Ten");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 10);
    // WalkIds leaves the cursor at the end, which does not matter for Append below.
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 10, 2, 3}));

    // Append adds the record at the end, wherever the cursor is.
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(11);
    ds->FieldByName("Name")->SetAsString("Eleven");
    ds->Post();
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 10, 2, 3, 11}));
    EXPECT_EQ(ds->RecordCount(), 5);

    ds->First();
    // The cursor is on ID 10, the second record.
    ds->Next();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);  // the next record becomes current
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 11}));

    ds->Append();
    // Cancelling the append removes the pending record.
    ds->Cancel();  // an abandoned insert leaves nothing behind
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(DataSet, PostChecksRequiredFieldsAndFieldsRefuseWhatTheyCannotTake)
{
    auto ds = People(1);
    ds->Open();
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(2);
    try {
        // Name is required and still null, so Post throws.
        ds->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "people: Field 'Name' must have a value");
    }
    // After the failed post the record stays in insert mode, so it can be completed or cancelled.
    EXPECT_EQ(ds->State(), dsInsert);
    // A read-only field refuses changes even in insert mode.
    ds->FieldByName("ID")->SetReadOnly(true);
    try {
        ds->FieldByName("ID")->SetAsInteger(3);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "people: Field 'ID' cannot be modified");
    }
    ds->Cancel();
    // Writability is restored for the edits below, which act on record 1 (ID 1, Name P1).
    ds->FieldByName("ID")->SetReadOnly(false);

    ds->Edit();
    // A 32-bit field refuses a value outside its range; the record keeps its value.
    EXPECT_THROW(ds->FieldByName("ID")->SetAsLargeInt(5'000'000'000LL), EDatabaseError);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
    // Text that is not a number throws a conversion error, not EDatabaseError.
    EXPECT_THROW(ds->FieldByName("ID")->SetAsString("twelve"), rtl::EConvertError);
    // OnValidate can refuse a value, which is then taken back.
    ds->FieldByName("Name")->OnValidate = [](TField* f) {
        // Refuses an empty name.
        if (f->AsString().empty()) throw EDatabaseError("Name needed");
    };
    EXPECT_THROW(ds->FieldByName("Name")->SetAsString(""), EDatabaseError);
    // The refused value is taken back, so the field holds "P1" again.
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "P1");
    ds->Cancel();

    // Once the data set is read-only, Edit throws, and its fields report that they cannot be
    // modified.
    ds->readOnly = true;
    try {
        ds->Edit();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "people: Cannot modify a read-only dataset");
    }
    EXPECT_FALSE(ds->FieldByName("Name")->CanModify());
}

TEST(DataSet, FieldDataLinkFollowsItsFieldAndWritesOnPost)
{
    auto ds = People(3);
    ds->Open();
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    db::TFieldDataLink link;
    std::string shown;
    std::string typed;
    // Shows the field's display text, or nothing while the link has no field.
    link.OnDataChange = [&](db::TFieldDataLink* l) { shown = l->Field() ? l->Field()->DisplayText() : ""; };
    // Writes the control's text into the field when the link is asked to update.
    link.OnUpdateData = [&](db::TFieldDataLink* l) { l->Field()->SetAsString(typed); };
    link.SetDataSource(&source);
    // Naming the field once the source is set binds it and shows the current record at once.
    link.SetFieldName("Name");
    EXPECT_EQ(shown, "P1");
    ds->Next();
    EXPECT_EQ(shown, "P2");

    EXPECT_TRUE(link.Edit());  // AutoEdit puts the data set into edit mode
    EXPECT_TRUE(link.Editing());
    typed = "Typed";
    // Marks the control's text as changed, so the post first calls OnUpdateData, which writes
    // "Typed".
    link.SetModified();
    ds->Post();  // the control's text is written before the post
    EXPECT_EQ(ds->FieldByName("Name")->AsString(), "Typed");
    // After the post the link is told of the new data, and it shows the stored value.
    EXPECT_EQ(shown, "Typed");

    source.SetAutoEdit(false);
    // The data set is back in browse mode after the post, and without AutoEdit the link cannot
    // start editing.
    EXPECT_FALSE(link.Edit());
    ds->Close();
    // Closing the data set unbinds the field from the link.
    EXPECT_EQ(link.Field(), nullptr);
}

TEST(DataSet, FilterRecordEventHidesRecords)
{
    auto ds = People(6);
    // OnFilterRecord only counts when Filtered is set. It is set before Open, so the first record
    // seen is already 2.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 0; };
    ds->SetFiltered(true);
    ds->Open();
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 4, 6}));
}

TEST(DataSet, RecordFiltersAreAskedBesideFilteredAndRemovedByHandle)
{
    auto ds = People(8);
    ds->Open();
    ds->Next();
    int asked = 0;
    // Adding a filter re-reads the records at once, which is why the filter has already been
    // asked, and it returns a nonzero handle.
    const TRecordFilterHandle even = ds->AddRecordFilter([&](TDataSet& d) {
        ++asked;
        return d.FieldByName("ID")->AsInteger() % 2 == 0;
    });
    EXPECT_NE(even, 0u);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);  // re-read from the first record
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 4, 6, 8}));  // without Filtered set

    // Every installed filter must accept a record, so ids 7 and 8 drop out.
    const TRecordFilterHandle small = ds->AddRecordFilter([](TDataSet& d) { return d.FieldByName("ID")->AsInteger() < 7; });
    EXPECT_NE(small, even);
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 4, 6}));
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() != 4; };
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 4, 6}));  // OnFilterRecord only with Filtered
    ds->SetFiltered(true);
    // With Filtered set, OnFilterRecord combines with the filters, and 4 is rejected too.
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 6}));

    // A handle can be removed only once; 0 never names a filter.
    EXPECT_TRUE(ds->RemoveRecordFilter(even));
    EXPECT_FALSE(ds->RemoveRecordFilter(even));
    EXPECT_FALSE(ds->RemoveRecordFilter(0));
    // Still active: the "< 7" filter and OnFilterRecord's rejection of 4.
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 5, 6}));
    EXPECT_TRUE(ds->RemoveRecordFilter(small));
    // No filters remain, but Filtered is still set, so OnFilterRecord still applies until it is
    // cleared below.
    EXPECT_FALSE(ds->HasRecordFilters());
    ds->SetFiltered(false);
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    // A filter that fails while the records are re-read is not installed.
    EXPECT_THROW(ds->AddRecordFilter([](TDataSet&) -> bool { throw EDatabaseError("broken"); }), EDatabaseError);
    EXPECT_FALSE(ds->HasRecordFilters());
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The failed install leaves the record window holding together.
    ds->CheckConsistency();

    // A filter that removes itself while asked: it answers for that record, the records
    // after it are not asked, and nothing is re-read meanwhile.
    TRecordFilterHandle once = 0;
    // The IDs of the records the filter answered for after its handle was known.
    std::vector<int> askedFor;
    // The handle is stored only once AddRecordFilter returns, so while the filter is being
    // installed it sees 0 and accepts every record.
    once = ds->AddRecordFilter([&](TDataSet& d) {
        if (once == 0) return true;  // asked while it is being installed
        askedFor.push_back(d.FieldByName("ID")->AsInteger());
        // The removal succeeds from inside the filter's own call.
        EXPECT_TRUE(d.RemoveRecordFilter(once));
        return false;
    });
    // Record 1 is rejected by the filter as it removes itself, and the later records are no longer
    // filtered.
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(ds->HasRecordFilters());
    EXPECT_EQ(askedFor, (std::vector<int>{1}));
    // The next walk sees every record again.
    EXPECT_EQ(WalkIds(*ds), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Records what a descendant is told: the state it opens in, each time its records settle,
// and the step before a post.
class THookedDataSet : public TMemDataSet {
public:
    // The names of the hooks called, in order.
    std::vector<std::string> log;

protected:
    // Logs whether opening is called while the state is dsOpening and the data set is not yet
    // active, then opens as the base does.
    void InternalOpen() override
    {
        log.push_back(State() == dsOpening && !Active() ? "opening" : "opening in another state");
        TMemDataSet::InternalOpen();
    }
    // Logged each time the current record has settled after a move, an open or a post.
    void RecordsSettled() override { log.push_back("settled"); }
    // The base step runs first; the test shows it fires the BeforePost handler, so "BeforePost"
    // comes before "checked".
    void DoBeforePost() override
    {
        TMemDataSet::DoBeforePost();
        log.push_back("checked");
    }
};

TEST(DataSet, DescendantsHearOfOpeningSettledRecordsAndTheStepBeforeAPost)
{
    using Log = std::vector<std::string>;
    THookedDataSet ds;
    ds.columns = {{"ID", ftInteger}};
    for (int i = 1; i <= 5; ++i) ds.AddRow({TVariant(i)});
    // Declared before the source: the source tells of its last state change as it is destroyed.
    std::vector<TDataSetState> seen;
    TDataSource source(nullptr);
    source.SetDataSet(&ds);
    // The data set is still closed here, so the first state recorded comes from Open.
    source.OnStateChange = [&](TDataSource* s) { seen.push_back(s->State()); };
    ds.AfterOpen = [&](TDataSet*) { ds.log.push_back("AfterOpen"); };
    ds.BeforePost = [&](TDataSet*) { ds.log.push_back("BeforePost"); };

    ds.Open();
    // Opening runs InternalOpen in dsOpening, then settles once, then fires AfterOpen.
    EXPECT_EQ(ds.log, (Log{"opening", "settled", "AfterOpen"}));
    EXPECT_EQ(seen, std::vector<TDataSetState>{dsBrowse});  // the links never see it opening

    // Leaves the cursor on record 3, whose bookmark is kept.
    const TBookmark third = [&] {
        ds.MoveBy(2);
        return ds.GetBookmark();
    }();
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // From record 3 each move is a real move (to 1, 5, 4, 5, then back to 3), and each must settle
    // exactly once.
    const Case moves[] = {
        {"First", [&] { ds.First(); }},         {"Last", [&] { ds.Last(); }},
        {"Prior", [&] { ds.Prior(); }},         {"Next", [&] { ds.Next(); }},
        {"GotoBookmark", [&] { ds.GotoBookmark(third); }},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.name);
        ds.log.clear();
        c.act();
        EXPECT_EQ(ds.log, Log{"settled"});
    }
    ds.log.clear();
    ds.Edit();
    ds.Post();
    // Edit logs nothing. Post runs the BeforePost handler, then the descendant's step, then
    // settles.
    EXPECT_EQ(ds.log, (Log{"BeforePost", "checked", "settled"}));
}

TEST(DataSet, BlobStreamsReadAndWriteTheValue)
{
    TMemDataSet ds;
    ds.columns = {{"Notes", ftMemo}};
    ds.AddRow({TVariant("first line\r\nsecond line")});
    ds.Open();
    TField* notes = ds.FieldByName("Notes");
    EXPECT_TRUE(notes->IsBlob());
    {
        auto stream = ds.CreateBlobStream(notes, bmRead);
        // 23 bytes: "first line" is 10, CRLF is 2 and "second line" is 11.
        EXPECT_EQ(stream->Size(), 23);
        // Offset 12 skips "first line" and its CRLF.
        stream->Seek(12, soBeginning);
        EXPECT_EQ(stream->ReadAll(), "second line");
        EXPECT_THROW(stream->Seek(-1, soBeginning), rtl::EStreamError);
    }
    // Writing needs the data set in edit or insert mode.
    EXPECT_THROW(ds.CreateBlobStream(notes, bmWrite), EDatabaseError);
    ds.Edit();
    {
        // Read-write keeps the current value, so seeking to the end appends "!". The written value
        // is stored when the stream is destroyed, before Post.
        auto stream = ds.CreateBlobStream(notes, bmReadWrite);
        stream->Seek(0, soEnd);
        stream->Write("!", 1);
    }
    ds.Post();
    EXPECT_EQ(notes->AsString(), "first line\r\nsecond line!");
    ds.Edit();
    {
        auto stream = ds.CreateBlobStream(notes, bmWrite);  // writing starts from an empty value
        stream->Write("new", 3);
    }
    ds.Post();
    EXPECT_EQ(notes->AsString(), "new");
}

TEST(DataSet, ABlobStreamWhoseValueIsRefusedOnCloseSaysSoInTheLog)
{
    TMemDataSet ds;
    ds.columns = {{"Notes", ftMemo}};
    ds.AddRow({TVariant("kept")});
    ds.Open();
    TField* notes = ds.FieldByName("Notes");
    notes->OnValidate = [](TField*) { throw EDatabaseError("Notes may not change"); };
    ds.Edit();
    // Collects the log lines written while it exists.
    rtl::TLogCapture log;
    {
        auto stream = ds.CreateBlobStream(notes, bmWrite);
        // When the stream is destroyed, it stores the value, and OnValidate refuses it. The
        // refusal is logged rather than thrown, so the test carries on.
        stream->Write("lost", 4);
    }
    // The refused value is not kept.
    EXPECT_EQ(notes->AsString(), "kept");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"TMemoryBlobStream: storing the written value: Notes may not change"}));
}

TEST(DataSet, DataSourceFollowsStateAndForgetsAFreedDataSet)
{
    auto ds = People(2);
    TDataSource source(nullptr);
    std::vector<TDataSetState> states;
    // The data set is still closed, so the first state recorded is dsBrowse from Open.
    source.OnStateChange = [&](TDataSource* s) { states.push_back(s->State()); };
    source.SetDataSet(ds.get());
    ds->Open();
    ds->Edit();
    ds->Cancel();
    source.SetEnabled(false);
    // Disabling the source reports dsInactive even though the data set is still open; enabling
    // reports dsBrowse again.
    EXPECT_EQ(source.State(), dsInactive);
    source.SetEnabled(true);
    EXPECT_EQ(states, (std::vector<TDataSetState>{dsBrowse, dsEdit, dsBrowse, dsInactive, dsBrowse}));
    TRecordingLink link;
    link.SetDataSource(&source);
    // Freeing the data set clears the source's reference to it and deactivates the attached link.
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST(DataSet, OpenAndCloseEventsButNoneWhileBeingFreed)
{
    auto ds = People(2);
    std::vector<std::string> events;
    // Each handler records whether the data set is active at that point.
    ds->BeforeOpen = [&](TDataSet* d) { events.push_back(d->Active() ? "BeforeOpen:active" : "BeforeOpen"); };
    ds->AfterOpen = [&](TDataSet* d) { events.push_back("AfterOpen:" + std::to_string(d->RecordCount())); };
    ds->AfterScroll = [&](TDataSet*) { events.push_back("AfterScroll"); };
    ds->BeforeClose = [&](TDataSet* d) { events.push_back(d->Active() ? "BeforeClose" : "BeforeClose:inactive"); };
    ds->AfterClose = [&](TDataSet* d) { events.push_back(d->Active() ? "AfterClose:active" : "AfterClose"); };
    ds->Open();
    ds->Open();  // already open: nothing
    ds->Close();
    ds->Open();
    // Open fires AfterScroll after AfterOpen, and at that point the records are already counted.
    // The second Open adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen:2", "AfterScroll", "BeforeClose", "AfterClose",
                                                "BeforeOpen", "AfterOpen:2", "AfterScroll"}));
    events.clear();
    // Destroying an open data set fires none of its events.
    ds.reset();
    EXPECT_TRUE(events.empty());

    // A failing open leaves the data set closed.
    auto broken = People(1);
    // A column of type ftCursor makes Open fail, and no fields are left behind.
    broken->columns.push_back({"Odd", ftCursor});
    EXPECT_THROW(broken->Open(), EDatabaseError);
    EXPECT_FALSE(broken->Active());
    EXPECT_EQ(broken->FieldCount(), 0);
}

// Random moves and edits against a plain list of the expected ids: after each step the
// record window must hold together and the current record must be the one the list says.
TEST(DataSet, RandomWalksAndEditsKeepTheRecordWindowConsistent)
{
    auto ds = People(12);
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink grid;
    grid.SetDataSource(&source);
    grid.SetBufferCount(5);
    ds->Open();
    // The ids in their expected order; every operation below is applied to this list as well.
    std::vector<int> model{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // A fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(20261210);
    // New ids start above the initial 1..12, so every id stays unique for Locate.
    int nextId = 100;
    // Returns a number in 0..n-1.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
        const int op = pick(10);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        // A 0-based index into the model, or -1 when the data set is empty.
        const int before = ds->IsEmpty() ? -1 : ds->RecNo() - 1;
        int expected = before;  // index into the model of the record that should be current
        switch (op) {
        case 0: ds->First(); expected = model.empty() ? -1 : 0; break;
        case 1: ds->Last(); expected = static_cast<int>(model.size()) - 1; break;
        case 2:
        case 3: {
            // A move of -4..4, clamped to the records that exist. For example, before 10 with by 4
            // and 12 records gives 11.
            const int by = pick(9) - 4;
            ds->MoveBy(by);
            if (!model.empty()) expected = std::clamp(before + by, 0, static_cast<int>(model.size()) - 1);
            break;
        }
        case 4: {  // insert before the current record, or append
            const bool append = pick(2) == 0;
            if (append) ds->Append(); else ds->Insert();
            ds->FieldByName("ID")->SetAsInteger(nextId);
            ds->FieldByName("Name")->SetAsString("N" + std::to_string(nextId));
            ds->Post();
            // Insert on an empty data set behaves as an append, so the new id goes at the end of
            // the model.
            const int at = append || before < 0 ? static_cast<int>(model.size()) : before;
            model.insert(model.begin() + at, nextId++);
            expected = at;
            break;
        }
        case 5:
            if (model.empty()) break;
            ds->Edit();
            ds->FieldByName("Name")->SetAsString("edited");
            // Only Name changes, so posting or cancelling leaves the model's order as it was.
            if (pick(2) == 0) ds->Post(); else ds->Cancel();
            break;
        case 6:
            if (model.empty()) break;
            ds->Delete();
            model.erase(model.begin() + before);
            // The next record becomes current, or the new last one if the deleted record was last.
            // For example, deleting index 11 of 12 gives min(11, 10) = 10.
            expected = model.empty() ? -1 : std::min(before, static_cast<int>(model.size()) - 1);
            break;
        case 7: {
            if (model.empty()) break;
            const int target = pick(static_cast<int>(model.size()));
            ASSERT_TRUE(ds->Locate("ID", TVariant(model[static_cast<std::size_t>(target)])));
            expected = target;
            break;
        }
        case 8: {
            if (model.empty()) break;
            const TBookmark mark = ds->GetBookmark();
            ds->MoveBy(pick(7) - 3);
            // Returning to the bookmark puts the cursor back on the record it started from, so
            // expected stays before.
            ds->GotoBookmark(mark);
            break;
        }
        // Sets the grid's window to 1..8 rows, which must keep the current record in view.
        case 9: grid.SetBufferCount(1 + pick(8)); break;
        }
        ASSERT_NO_THROW(ds->CheckConsistency());
        ASSERT_EQ(ds->RecordCount(), static_cast<int>(model.size()));
        if (expected >= 0) {
            ASSERT_EQ(ds->FieldByName("ID")->AsInteger(), model[static_cast<std::size_t>(expected)]);
        }
    }
    EXPECT_EQ(WalkIds(*ds), model);
    ds->CheckConsistency();
}

// A calculated field keeps the value its record was given when read, wherever the record
// buffers move (and that value can be read where it is kept); it is written while calculating or editing, never in browse mode, and never
// marks the record modified.
TEST(DataSet, CalculatedFieldsHoldTheValueOfTheirRecord)
{
    auto ds = People(40);
    // ID and Label are created here, before Open, and attached to the data set.
    auto* id = new TIntegerField(ds.get());
    id->SetFieldName("ID");
    id->SetDataSet(ds.get());
    auto* label = new TStringField(ds.get());
    label->SetFieldName("Label");
    // Label is calculated, so its value comes from OnCalcFields and not from the row.
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(ds.get());
    std::vector<TDataSetState> states;
    // Called for each record read, in dsCalcFields, and gives Label "#" plus the ID.
    ds->OnCalcFields = [&](TDataSet* d) {
        states.push_back(d->State());
        d->FieldByName("Label")->SetAsString("#" + d->FieldByName("ID")->AsString());
    };
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    TRecordingLink link;
    // Seven buffers mean records move between buffers as the cursor moves.
    link.SetBufferCount(7);  // a window of records that moves as the cursor does
    link.SetDataSource(&source);
    ds->Open();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        EXPECT_EQ(label->AsString(), "#" + id->AsString());
        // Kept by the data set itself, read where it is kept; the data field is the descendant's.
        const TVariant* stored = ds->StoredFieldValue(label);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->AsString(), "#" + id->AsString());
        // Only calculated fields are kept by the data set, so a data field has no stored value.
        EXPECT_EQ(ds->StoredFieldValue(id), nullptr);
    }
    // Stepping back by 3 from 40 checks 40, 37, … 4 and 1; the move from 1 sets Bof.
    for (ds->Last(); !ds->Bof(); ds->MoveBy(-3)) EXPECT_EQ(label->AsString(), "#" + id->AsString());
    ASSERT_FALSE(states.empty());
    // Every call to OnCalcFields happened in dsCalcFields.
    EXPECT_TRUE(std::all_of(states.begin(), states.end(), [](TDataSetState s) { return s == dsCalcFields; }));
    EXPECT_EQ(ds->State(), dsBrowse);

    EXPECT_THROW(label->SetAsString("x"), EDatabaseError);  // browsing
    ds->Edit();
    // In edit mode the calculated field can be written.
    label->SetAsString("edited");
    EXPECT_EQ(label->AsString(), "edited");
    // Writing a calculated field does not mark the record modified.
    EXPECT_FALSE(ds->Modified());
    ds->Cancel();
    EXPECT_EQ(label->AsString(), "#" + id->AsString());  // read again
}

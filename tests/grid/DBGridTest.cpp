// The grid core without a display: a recording window system gives the grid its window, a
// font of 13-pixel-high characters and a log of what it repaints and scrolls; the data comes
// from the in-memory data set of the data-layer tests (and the SQLite sample through the ADO
// query for the sequenced scroll bar).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "grid/DBGrid.h"
#include "grid/DBGrid_p.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "platform/classes/Streaming.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/MemDataSet.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/SampleQuery.h"

namespace {

using namespace grid;
using namespace gkshared;
using db::TVariant;

// A data set whose record numbers count (as the ADO data sets' do).
class TSequencedMemDataSet : public dbtest::TMemDataSet {
public:
    using TMemDataSet::TMemDataSet;
    // Reporting record numbers makes the grid build its vertical bar from them (Min 1, a page of
    // the visible rows, Pos the record number), where the plain in-memory set gets the
    // five-position bar; the scroll-bar tests below compare the two.
    bool IsSequenced() const override { return true; }
};

// The core grid with ShowEditor wrapped, so each call is appended to events before the base grid's
// own ShowEditor runs.
class TTestGrid : public TgkCustomDBGrid {
public:
    using TgkCustomDBGrid::TgkCustomDBGrid;
    // One entry per ShowEditor call, in call order.
    std::vector<std::string> events;
    void ShowEditor() override
    {
        events.push_back("show editor");
        TgkCustomDBGrid::ShowEditor();
    }
};

// Every fixture test runs on a grid whose font is charWidth pixels per character (7 by default),
// so the expected column widths below are counts of characters times 7 plus 4.
class GridFixture : public gridtest::TGridFixture<TTestGrid> {
public:
    // A width of 0 is passed by ZeroWidthFixture to check that the layout survives a font without
    // width.
    explicit GridFixture(int charWidth = 7) : TGridFixture(charWidth) {}
};

// ---- Lifecycle, defaults and the text form -------------------------------------------------------

TEST_F(GridFixture, DefaultsAndTheTextFormWriteOnlyWhatDiffersAndWhatIsAlwaysStored)
{
    // With no data source the grid still has the indicator column and one data column, the title
    // row and one empty row.
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Options(), kDefaultDBGridOptions);
    EXPECT_EQ(grid->KeyOptions(), (TgkDBGridKeyOptions{dgAllowDelete, dgAllowInsert}));
    EXPECT_EQ(grid->EditControlOptions(), TgkEditControlOptions{ecoSearchOwnerForm});
    EXPECT_EQ(grid->Color(), rtl::clWindow);
    EXPECT_FALSE(grid->ParentColor());
    EXPECT_TRUE(grid->TabStop());
    EXPECT_TRUE(grid->UseTFields());
    // The same 11 pixels the layout gives column 0 ("indicator" case of LayoutArithmetic).
    EXPECT_EQ(TgkDBGridPrivate(*grid).IndicatorWidth(), 11);
    EXPECT_EQ(grid->DragVertOffset(), 15);
    EXPECT_EQ(grid->TitleLines(), 1);
    EXPECT_EQ(grid->RowHeightPercent(), 100);
    EXPECT_EQ(grid->PadColumnStyle(), pcsPadHeaderAndData);
    EXPECT_EQ(grid->LineStyle(), glsDynamic);
    EXPECT_EQ(grid->LineColors()->DataColor, rtl::clSilver);
    EXPECT_EQ(grid->LineColors()->FixedColor, rtl::clBlack);
    EXPECT_TRUE(grid->ShowHorzScrollBar());
    EXPECT_TRUE(grid->ShowVertScrollBar());
    EXPECT_TRUE(grid->PaintOptions()->FastRecordScrolling);
    EXPECT_EQ(grid->PaintOptions()->AlternatingRowColor(), rtl::clNone);

    // The component needs a name before it is written as text, and the checks below search the
    // written text.
    grid->SetName("Grid");
    // The text form writes only the properties that differ from their defaults, plus the ones the
    // grid stores whatever their value; the finds below check both groups.
    std::string text = classes::WriteComponentText(*grid);
    EXPECT_EQ(text.find("Options ="), std::string::npos) << text;
    EXPECT_EQ(text.find("KeyOptions"), std::string::npos);
    EXPECT_EQ(text.find("Color = clWindow"), std::string::npos);
    // These five lines must appear although every value here is the default.
    for (const char* always : {"TitleColor = clBtnFace", "TitleAlignment = taLeftJustify", "TitleLines = 1",
                               "TitleButtons = False", "ShowHorzScrollBar = True"})
        EXPECT_NE(text.find(always), std::string::npos) << always << "\n" << text;

    // Removing dgEditing and adding dgPerfectRowFit makes Options differ from the default, so the
    // whole set is written in the grid's order.
    TgkDBGridOptions options = kDefaultDBGridOptions;
    options.Exclude(dgEditing);
    options.Include(dgPerfectRowFit);
    grid->SetOptions(options);
    // IndicatorColor is not in the text form; its effect lasts through IndicatorIconColor, which
    // it sets and which is stored.
    grid->SetIndicatorColor(icYellow);  // never stored
    text = classes::WriteComponentText(*grid);
    EXPECT_NE(text.find("Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
                        "dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit]"),
              std::string::npos)
        << text;
    // The indicator colour itself stays out of the text even after being set.
    EXPECT_EQ(text.find("IndicatorColor"), std::string::npos);
    // ... but it lasts through the icon colour it writes, which is stored.
    EXPECT_EQ(grid->IndicatorIconColor(), rtl::clYellow);
    EXPECT_NE(text.find("IndicatorIconColor = clYellow"), std::string::npos) << text;
    // Setting the indicator colour again rewrites the icon colour each time, not only the first
    // time.
    grid->SetIndicatorColor(icBlack);
    EXPECT_EQ(grid->IndicatorIconColor(), rtl::clBlack);
}

// The indicator and arrow image lists are shared by all grids and counted by users, so they are
// built by the first grid and released by the last.
TEST(GridImages, TwoGridsShareTheImageListsUntilTheLastOneGoes)
{
    // Other grids may still be alive in the process, so the count is compared against its value
    // before, not against zero.
    const int before = TgkDBGridPrivate::ImageListUsers();
    auto first = std::make_unique<TgkCustomDBGrid>(nullptr);
    ASSERT_NE(TgkDBGridPrivate::IndicatorImages(), nullptr);
    const ui::TImageList* indicators = TgkDBGridPrivate::IndicatorImages();
    // Five indicator glyphs and two arrow glyphs; IndicatorGlyphFollowsTheStateAndTheRow uses
    // indices 0 to 2 of the first list.
    EXPECT_EQ(indicators->Count(), 5);
    EXPECT_EQ(TgkDBGridPrivate::ArrowImages()->Count(), 2);
    auto second = std::make_unique<TgkCustomDBGrid>(nullptr);
    EXPECT_EQ(TgkDBGridPrivate::ImageListUsers(), before + 2);
    EXPECT_EQ(TgkDBGridPrivate::IndicatorImages(), indicators);  // built once
    first.reset();
    // Destroying one of two users keeps the lists; the pointer stays the same one.
    EXPECT_EQ(TgkDBGridPrivate::IndicatorImages(), indicators);
    second.reset();
    EXPECT_EQ(TgkDBGridPrivate::ImageListUsers(), before);
    // The lists are released to null only when no grid outside the test held them.
    if (before == 0) {
        EXPECT_EQ(TgkDBGridPrivate::IndicatorImages(), nullptr);
        EXPECT_EQ(TgkDBGridPrivate::ArrowImages(), nullptr);
    }
}

// ---- Field map and row model ---------------------------------------------------------------------

std::vector<std::string> MappedNames(TgkCustomDBGrid& g)
{
    // The grid's mapped fields in column order, read through the field map rather than the data
    // set, so hidden or unlisted fields never show here.
    std::vector<std::string> names;
    for (int i = 0; i < g.FieldCount(); ++i) names.push_back(g.Fields(i)->FieldName());
    return names;
}

TEST_F(GridFixture, FieldMapFollowsVisibleFieldsOrTheSelectedList)
{
    // Three records with the fields ID, NAME and CITY.
    MakeData(3);
    ShowAndOpen();
    EXPECT_EQ(MappedNames(*grid), (std::vector<std::string>{"ID", "NAME", "CITY"}));
    // The indicator plus one column per mapped field: 1 + 3 = 4.
    EXPECT_EQ(grid->ColCount(), 4);
    // Hiding a field takes it off the map without an explicit LayoutChanged.
    ds->FieldByName("CITY")->SetVisible(false);
    EXPECT_EQ(MappedNames(*grid), (std::vector<std::string>{"ID", "NAME"}));
    // The column list follows the map: two columns after CITY went.
    EXPECT_EQ(TgkDBGridPrivate(*grid).ColumnList().size(), 2u);

    // The column list, in its own order; an entry the data set lacks goes while active.
    TgkDBGridPrivate(*grid).ColumnList()[1]->SetFooterValue("total");
    // Each entry is field name, width in characters and title, separated by tabs; "name" still
    // finds NAME, and NOPE names no field of the data set.
    grid->Selected()->SetText("name\t10\tName\nNOPE\t5\tGone\nID\t4\tNo\n");
    // Turning UseTFields off makes the Selected list, not the data set's visible fields, drive the
    // map, in the list's own order.
    grid->SetUseTFields(false);
    EXPECT_EQ(MappedNames(*grid), (std::vector<std::string>{"NAME", "ID"}));
    // NOPE was removed from the list itself while the data set is open: 3 entries became 2.
    EXPECT_EQ(grid->Selected()->Count(), 2);
    EXPECT_EQ(TgkDBGridPrivate(*grid).ColumnByName("NAME").FooterValue(), "total");  // carried over by name
    // An unknown name answers the grid's spare column rather than failing, so callers always get a
    // column to read.
    EXPECT_EQ(&TgkDBGridPrivate(*grid).ColumnByName("nothing"), &TgkDBGridPrivate(*grid).SpareColumn());

    // While inactive the entry stays, and is mapped once the field exists.
    ds->Close();
    // With the data set closed the grid cannot tell which names exist, so both new entries are
    // kept.
    grid->Selected()->Add("CITY\t3\tTown");
    grid->Selected()->Add("LATER\t3\tLater");
    grid->LayoutChanged();
    EXPECT_EQ(grid->Selected()->Count(), 4);
    // Four entries, plus the indicator, make five columns although LATER names no field.
    EXPECT_EQ(grid->ColCount(), 5);  // the indicator and one column per entry
    // Opening maps CITY at its list position and drops LATER, which the data set lacks: the list
    // shrinks from 4 to 3.
    ds->Open();
    EXPECT_EQ(MappedNames(*grid), (std::vector<std::string>{"NAME", "ID", "CITY"}));
    EXPECT_EQ(grid->Selected()->Count(), 3);
}

// A column reads its width, title, read-only flag and group from its Selected entry; the
// title is the field's label while the grid shows the data set's fields.
TEST_F(GridFixture, ColumnsReadTheirEntryAndTheSpareColumnAnswersNothing)
{
    MakeData(3);
    ShowAndOpen();
    ds->FieldByName("NAME")->SetDisplayLabel("Full name");
    // The fourth part is the read-only flag ("T" or "F") and the fifth the group; CITY's width
    // "wide" is no number.
    grid->Selected()->SetText("NAME\t12\tWho\tT\tPeople\nID\t4\tNo\nCITY\twide\tTown\tF\n");
    grid->SetUseTFields(false);
    struct Case {
        const char* name;
        int width;
        const char* label;
        bool readOnly;
        const char* group;
    };
    // ID has no flag or group parts, so it reads not read-only and an empty group.
    for (const Case& c : std::vector<Case>{{"NAME", 12, "Who", true, "People"}, {"ID", 4, "No", false, ""}}) {
        const TgkColumn& column = TgkDBGridPrivate(*grid).ColumnByName(c.name);
        EXPECT_EQ(column.DisplayWidth(), c.width) << c.name;
        EXPECT_EQ(column.DisplayLabel(), c.label) << c.name;
        EXPECT_EQ(column.ReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(column.GroupName(), c.group) << c.name;
    }
    // Reading a width that is no number raises a conversion error from the column, though the
    // layout itself falls back to 64 pixels (LayoutArithmetic, "width that is no number").
    EXPECT_THROW(TgkDBGridPrivate(*grid).ColumnByName("CITY").DisplayWidth(), rtl::EConvertError);
    // Back on the data set's fields the title comes from the field's display label, not from the
    // Selected entry's "Who".
    grid->SetUseTFields(true);
    EXPECT_EQ(TgkDBGridPrivate(*grid).ColumnByName("NAME").DisplayLabel(), "Full name");
    // The spare column answers neutral values for every part: width 0, empty label and group, not
    // read-only.
    const TgkColumn& spare = TgkDBGridPrivate(*grid).SpareColumn();
    EXPECT_EQ(spare.DisplayWidth(), 0);
    EXPECT_EQ(spare.DisplayLabel(), "");
    EXPECT_FALSE(spare.ReadOnly());
    EXPECT_EQ(spare.GroupName(), "");
}

TEST_F(GridFixture, FieldMapRefusesMoreThanItsLimitAndStaysAsItWas)
{
    MakeData(1);
    ShowAndOpen();
    TgkGridDataLink& link = grid->DataLink();
    // The map is emptied first so the count below starts at zero.
    link.ClearMapping();
    // A name the data set lacks is refused with false and adds nothing.
    EXPECT_FALSE(link.AddMapping("NOPE"));
    EXPECT_EQ(link.FieldCount(), 0);
    // The same field may be mapped any number of times; only the total is limited, to kMaxMapSize
    // entries.
    for (int i = 0; i < TgkGridDataLink::kMaxMapSize; ++i) ASSERT_TRUE(link.AddMapping("ID"));
    // One more mapping past the limit raises rather than returning false, and the message gives
    // the limit as 256 columns.
    try {
        link.AddMapping("NAME");
        FAIL() << "no error";
    } catch (const ui::EInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Grid requested to display more than 256 columns");
    }
    // The refused mapping left the map as it was: full, its last entry still ID.
    EXPECT_EQ(link.FieldCount(), TgkGridDataLink::kMaxMapSize);
    EXPECT_EQ(link.GetMappedField(link.FieldCount() - 1)->FieldName(), "ID");
    // An index one past the last mapping gives null rather than failing.
    EXPECT_EQ(link.GetMappedField(link.FieldCount()), nullptr);
}

TEST_F(GridFixture, RowCountFollowsTheLinkAndTheVisibleRows)
{
    MakeData(0);
    grid->SetDataSource(source.get());
    form->Show();
    // Inactive, the grid keeps the title row and one empty row, 2 in all.
    EXPECT_EQ(grid->RowCount(), 2);  // inactive: titles and one empty row
    ds->Open();
    EXPECT_EQ(grid->RowCount(), 2);  // active and empty: the same
    ds->Close();
    // Records are added while closed, so the grid sees all 30 only when the set opens again.
    for (int i = 1; i <= 30; ++i) ds->AddRow({TVariant(i), TVariant("n"), TVariant("c")});
    ds->Open();
    // 200 pixels: a title row of 13 + 4 and data rows of 13 + 2 + 1, each with its line.
    EXPECT_EQ(grid->DefaultRowHeight(), 16);
    EXPECT_EQ(grid->RowHeights(0), 17);
    // The data area starts at 18 (the 17-pixel title row and its line) and each row takes 17: (200
    // - 18) / 17 = 10.7, so 10 whole rows.
    EXPECT_EQ(grid->VisibleRowCount(), 10);
    // The link buffers as many records as rows can be shown.
    EXPECT_EQ(grid->DataLink().BufferCount(), 10);
    // Ten data rows plus the title row.
    EXPECT_EQ(grid->RowCount(), 11);
    EXPECT_EQ(grid->Row(), 1);
    ds->MoveBy(4);
    // Moving the data set by 4 from the first record moves the grid's row from 1 to 5, as the
    // active record is still within the buffer and nothing scrolls.
    EXPECT_EQ(grid->Row(), 5);
    // The move itself does not ask for the anchor, but the grid has no range selection, so
    // the anchor follows and only the current cell is selected (painted highlighted).
    EXPECT_EQ(grid->Anchor().Y, 5);
    // The selection is the single current cell: left and right both the current column, top and
    // bottom both row 5.
    EXPECT_EQ(grid->Selection(), (ui::TGridRect{grid->Col(), 5, grid->Col(), 5}));
}

TEST_F(GridFixture, ScrollRepaintsScrollsPixelsAndKeepsTheAlternatingParity)
{
    MakeData(40);
    ShowAndOpen();
    // The expected scroll and rectangle strings rely on 10 visible rows of 17 pixels and the data
    // area 0,18,384,200.
    ASSERT_EQ(grid->VisibleRowCount(), 10);
    // The parity that decides which rows get the alternating colour; it must flip whenever the
    // rows move by an odd number, so that each record keeps its colour.
    const bool parity = TgkDBGridPrivate(*grid).AlternatingParity();
    struct Case {
        int distance;
        bool fast;
        std::string expected;  // the pixel scroll, or the repaint
        bool flips;
    };
    // A scroll of n rows within the visible rows moves the pixels by 17 * n upwards (negative for
    // a forward scroll): 1 gives -17, 2 gives -34, -3 gives 51. Odd distances flip the parity.
    const std::vector<Case> cases = {
        {1, true, "scroll 0,-17 in 0,18,384,200", true},
        {2, true, "scroll 0,-34 in 0,18,384,200", false},
        {-3, true, "scroll 0,51 in 0,18,384,200", true},
        {11, true, "invalidate all", false},   // beyond the visible rows: all of it
        {2, false, "invalidate 0,18,384,200", false},  // without fast scrolling: the data area
    };
    // Tracked across the cases, since each scroll changes the parity left by the one before.
    bool expectedParity = parity;
    // The handler outlives the loop (the data set's scroll below fires it too), so what it
    // counts must too.
    int topChanged = 0;
    grid->OnTopRowChanged = [&topChanged](classes::TObject*) { ++topChanged; };
    for (const Case& c : cases) {
        grid->PaintOptions()->FastRecordScrolling = c.fast;
        // The log is cleared per case, so the find below sees only this scroll's entries.
        Log().clear();
        topChanged = 0;
        grid->Scroll(c.distance);
        if (c.flips) expectedParity = !expectedParity;
        EXPECT_NE(std::find(Log().begin(), Log().end(), c.expected), Log().end())
            << c.distance << ": " << ::testing::PrintToString(Log());
        EXPECT_EQ(TgkDBGridPrivate(*grid).AlternatingParity(), expectedParity) << c.distance;
        // Every scroll, whichever way it repaints, reports the top row change once.
        EXPECT_EQ(topChanged, 1);
    }
    // The data set's own scroll arrives the same way.
    grid->PaintOptions()->FastRecordScrolling = true;
    // First then MoveBy(9) puts the active record on row 10, the last visible one, so the Next
    // below has to scroll by one row.
    ds->First();
    ds->MoveBy(9);
    Log().clear();
    ds->Next();
    EXPECT_NE(std::find(Log().begin(), Log().end(), "scroll 0,-17 in 0,18,384,200"), Log().end())
        << ::testing::PrintToString(Log());
    // After the scroll the active record is still on the last visible row.
    EXPECT_EQ(grid->Row(), 10);
}

TEST_F(GridFixture, RowChangedFiresOncePerRecord)
{
    MakeData(5);
    // Row and cell changes are counted from before the data set opens, to compare the two counts
    // at the end.
    int rows = 0, cells = 0;
    grid->OnRowChanged = [&](classes::TObject*) { ++rows; };
    grid->OnCellChanged = [&](classes::TObject*) { ++cells; };
    ShowAndOpen();
    // Activation itself enters a column and so may count cell changes; only the ones after it are
    // compared.
    const int cellsAtActivation = cells;  // the column entered
    grid->DataChanged();
    // The first DataChanged after activation reports the row once; the second, on the same record,
    // reports nothing.
    EXPECT_EQ(rows, 1);  // the first record moved to after activation
    grid->DataChanged();
    EXPECT_EQ(rows, 1);  // the same record
    ds->Next();
    EXPECT_EQ(rows, 2);
    // Editing and posting stay on the same record, so neither changes the count.
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("changed");
    EXPECT_EQ(rows, 2);
    ds->Post();
    EXPECT_EQ(rows, 2);
    ds->Next();
    ds->Prior();
    // Next and Prior each land on another record: 2 + 2 = 4.
    EXPECT_EQ(rows, 4);
    // Each row change came with exactly one cell change.
    EXPECT_EQ(cells - cellsAtActivation, rows);  // one cell change with each row change
}

// ---- Editing through the link --------------------------------------------------------------------

TEST_F(GridFixture, CanEditModifyAsksEveryConditionThenEdits)
{
    struct Case {
        const char* name;
        std::function<void(GridFixture&)> arrange;
        bool expected;
    };
    // Each case changes one condition from the editable start; CanEditModify must refuse as soon
    // as any of the grid, data set, field or column forbids editing.
    const std::vector<Case> cases = {
        {"editable", [](GridFixture&) {}, true},
        {"grid read-only", [](GridFixture& f) { f.grid->SetReadOnly(true); }, false},
        {"data set read-only", [](GridFixture& f) { f.ds->readOnly = true; }, false},
        {"field read-only", [](GridFixture& f) { f.ds->FieldByName("ID")->SetReadOnly(true); }, false},
        {"column read-only",
         [](GridFixture& f) {
             // A column entry with the flag "T" makes the column read-only; ID is the column the
             // grid is on after opening.
             f.grid->Selected()->SetText("ID\t4\tNo\tT\nNAME\t5\tName\n");
             f.grid->SetUseTFields(false);
         },
         false},
        {"column flag F",
         [](GridFixture& f) {
             // The flag "F" keeps the column editable, so the ID column can still be edited.
             f.grid->Selected()->SetText("ID\t4\tNo\tF\n");
             f.grid->SetUseTFields(false);
         },
         true},
        {"empty without inserting",
         [](GridFixture& f) {
             // An empty data set with only an ID field and inserting taken out of the key options:
             // there is no record to edit and none may be added.
             f.ds->Close();
             f.ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
             f.ds->columns = {{"ID", db::ftInteger}};
             f.source->SetDataSet(f.ds.get());
             f.ds->Open();
             f.grid->SetKeyOptions({dgAllowDelete});
         },
         false},
    };
    // Each case calls SetUp and TearDown itself, so every case starts from a fresh grid and data
    // set instead of the previous case's changes.
    for (const Case& c : cases) {
        SetUp();
        MakeData(3);
        ShowAndOpen();
        c.arrange(*this);
        EXPECT_EQ(grid->CanEditModify(), c.expected) << c.name;
        // A successful CanEditModify also puts the data set in edit state and marks the link
        // modified, which is what the grid's editor relies on.
        if (c.expected) {
            EXPECT_EQ(ds->State(), db::dsEdit) << c.name;
            EXPECT_TRUE(grid->DataLink().Modified()) << c.name;
        } else {
            EXPECT_NE(ds->State(), db::dsEdit) << c.name;
        }
        TearDown();
    }
}

TEST_F(GridFixture, ResetReloadsTheEditorTextOrCancelsAfterConfirmation)
{
    struct Case {
        const char* name;
        bool linkModified;
        bool recordModified;
        std::optional<ui::TModalResult> answer;  // nullopt: no question expected
        db::TDataSetState after;
    };
    // Pending editor text is reloaded without a question and the record stays in edit; a modified
    // record asks first (Yes cancels the edit, No keeps it); an untouched record is cancelled
    // without asking.
    const std::vector<Case> cases = {
        {"pending editor text", true, true, std::nullopt, db::dsEdit},
        {"modified record, Yes", false, true, ui::mrYes, db::dsBrowse},
        {"modified record, No", false, true, ui::mrNo, db::dsEdit},
        {"unmodified record", false, false, std::nullopt, db::dsBrowse},
    };
    for (const Case& c : cases) {
        SetUp();
        MakeData(2);
        ShowAndOpen();
        // The scripted dialogs answer message boxes for as long as the scope lives, so Reset's
        // question gets the queued answer instead of waiting for a user.
        ui::TScriptedDialogs dialogs;
        ui::TDialogServiceScope scope(dialogs);
        ds->Edit();
        if (c.recordModified) ds->FieldByName("NAME")->SetAsString("new");
        if (c.linkModified) grid->DataLink().SetModified();
        if (c.answer) dialogs.AnswerMessage(*c.answer);
        grid->DataLink().Reset();
        EXPECT_EQ(ds->State(), c.after) << c.name;
        // No queued answer is left over: a question was asked exactly where an answer was queued.
        EXPECT_EQ(dialogs.PendingAnswers(), 0u) << c.name;
        if (c.answer) {
            ASSERT_FALSE(dialogs.Asked().empty()) << c.name;
            EXPECT_EQ(dialogs.Asked().back().message.text, "Discard changes to this record?");
        }
        // The record is cancelled before teardown so no case leaves the data set in edit.
        ds->Cancel();
        TearDown();
    }
}

TEST_F(GridFixture, EditTextGoesBackIntoTheFieldWhenTheLinkWritesIt)
{
    MakeData(2);
    ShowAndOpen();
    // Column 2 of row 1 is NAME of the first record.
    EXPECT_EQ(grid->GetEditText(2, 1), "name 1");
    ds->FieldByName("NAME")->SetEditMask(">LL;0;_");
    // The edit mask follows the field of the cell asked about; the ID column has none.
    EXPECT_EQ(grid->GetEditMask(2, 1), ">LL;0;_");
    EXPECT_EQ(grid->GetEditMask(1, 1), "");
    // The grid's edit text was loaded from the current cell when the set opened.
    EXPECT_EQ(TgkDBGridPrivate(*grid).EditText(), "name 1");
    grid->SetCol(2);
    EXPECT_EQ(grid->SelectedField()->FieldName(), "NAME");
    ASSERT_TRUE(grid->CanEditModify());
    // The typed text only sits in the grid until UpdateData writes it into the field through the
    // link.
    grid->SetEditText(2, 1, "typed");
    grid->UpdateData();
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "typed");
    // Writing the text back clears the link's modified flag, so the same text is not written
    // twice.
    EXPECT_FALSE(grid->DataLink().Modified());
    ds->Post();
    EXPECT_TRUE(grid->CanEditAcceptKey(U'x'));
    grid->SetCol(1);
    EXPECT_TRUE(grid->CanEditAcceptKey(U'7'));
    // The integer field accepts digits but refuses letters, while the string field NAME takes any
    // character.
    EXPECT_FALSE(grid->CanEditAcceptKey(U'x'));  // the integer field takes digits only
    // An integer field sets no length limit (0); NAME's limit is its size of 20, the same 20
    // characters LayoutArithmetic uses for its width.
    EXPECT_EQ(grid->GetEditLimit(), 0);
    grid->SetCol(2);
    EXPECT_EQ(grid->GetEditLimit(), 20);
}

// ---- Layout --------------------------------------------------------------------------------------

class ZeroWidthFixture : public GridFixture {
protected:
    // A font of zero-width characters, for the check that layout does not depend on a positive
    // width.
    ZeroWidthFixture() : GridFixture(0) {}
};

TEST_F(GridFixture, LayoutArithmetic)
{
    // Only to have a grid in place; each case below builds its own fixture again.
    MakeData(3);
    ShowAndOpen();
    struct Case {
        const char* name;
        std::function<void(TgkCustomDBGrid&)> arrange;
        std::function<int(TgkCustomDBGrid&)> measure;
        int expected;
    };
    // Builds an arrange step that replaces the Selected list, switches the grid to it and lays the
    // grid out again.
    const auto selected = [](const char* list) {
        return [list](TgkCustomDBGrid& g) {
            g.Selected()->SetText(list);
            g.SetUseTFields(false);
            g.LayoutChanged();
        };
    };
    const auto width = [](int col) { return [col](TgkCustomDBGrid& g) { return g.ColWidths(col); }; };
    // The row height is 13 for the text + 2 + 1; at 150 % it becomes 16 * 1.5 = 24.
    const std::vector<Case> cases = {
        {"row height 150 %", [](TgkCustomDBGrid& g) { g.SetRowHeightPercent(150); },
         [](TgkCustomDBGrid& g) { return g.DefaultRowHeight(); }, 24},
        {"two title lines", [](TgkCustomDBGrid& g) { g.SetTitleLines(2); },
         [](TgkCustomDBGrid& g) { return g.RowHeights(0); }, 30},
        {"two title lines without row lines",
         [](TgkCustomDBGrid& g) {
             g.SetTitleLines(2);
             g.SetOptions(g.Options() - TgkDBGridOptions{dgRowLines});
         },
         [](TgkCustomDBGrid& g) { return g.RowHeights(0); }, 31},
        {"field width", [](TgkCustomDBGrid&) {}, width(2), 20 * 7 + 4},
        {"entry width", selected("NAME\t3\tN\n"), width(1), 3 * 7 + 4},
        {"title wider than the data", selected("NAME\t2\tLongest~Tiny\n"), width(1), 7 * 7 + 4},
        {"title lines measured apart", selected("NAME\t2\tAb~Tiny\n"), width(1), 4 * 7 + 4},
        {"no limit by the title",
         [&](TgkCustomDBGrid& g) {
             selected("NAME\t2\tLongest~Tiny\n")(g);
             g.SetOptions(g.Options() | TgkDBGridOptions{dgNoLimitColSize});
         },
         width(1), 2 * 7 + 4},
        {"width that is no number", selected("NAME\twide\tN\n"), width(1), 64},
        {"empty Selected", selected(""), [](TgkCustomDBGrid& g) { return g.ColCount(); }, 2},
        {"indicator", [](TgkCustomDBGrid&) {}, width(0), 11},
        {"without indicator",
         [](TgkCustomDBGrid& g) { g.SetOptions(g.Options() - TgkDBGridOptions{dgIndicator}); },
         [](TgkCustomDBGrid& g) { return g.ColCount(); }, 3},
    };
    // Again a fresh fixture per case, so options or lists from one case never reach the next.
    for (const Case& c : cases) {
        SetUp();
        MakeData(3);
        ShowAndOpen();
        c.arrange(*grid);
        EXPECT_EQ(c.measure(*grid), c.expected) << c.name;
        TearDown();
    }
}

// At design time with dgPerfectRowFit the grid's height follows its rows: it grows to show
// them with one row to spare; shrinking takes it down to the rows and the strips below them.
TEST_F(GridFixture, TheHeightFitsTheRowsWhileDesigning)
{
    MakeData(3);
    ShowAndOpen();
    grid->SetBounds(0, 0, 600, 300);
    // The bottom of the last row's rectangle plus one more row and its line: the room the grid
    // needs to show its rows with one to spare.
    const auto rowsBottom = [&] {
        return grid->CellRect(grid->LeftCol(), grid->RowCount() - 1).Bottom + grid->DefaultRowHeight() + 1;
    };
    // Shrinking: the rows and one pixel (no bar, no footer).
    ASSERT_FALSE(TgkDBGridPrivate(*grid).HasHorzScrollBar());
    // Shrinking keeps one pixel below the rows, as there is neither a horizontal bar nor a footer.
    const int shrunk = rowsBottom() + 1;
    // The first call changes the height and reports it; the second finds nothing to change and
    // reports false.
    EXPECT_TRUE(grid->ShrinkHeightToRows());
    EXPECT_EQ(grid->Height(), shrunk);
    EXPECT_FALSE(grid->ShrinkHeightToRows());
    // Fitting: one more row would not fit, so the height grows to the rows and the frame.
    EXPECT_TRUE(TgkDBGridPrivate(*grid).FitHeightToRows());
    // Fitting adds 4 pixels of frame below the rows; a second fit changes nothing.
    EXPECT_EQ(grid->Height(), rowsBottom() + 4);
    EXPECT_FALSE(TgkDBGridPrivate(*grid).FitHeightToRows());
    // The layout fits only while designing, with dgPerfectRowFit, and not aligned to fill.
    struct Case {
        bool designing;
        bool perfectFit;
        ui::TAlign align;
        bool fitted;
    };
    for (const Case& c : std::vector<Case>{{true, true, ui::alNone, true},
                                           {false, true, ui::alNone, false},
                                           {true, false, ui::alNone, false},
                                           {true, true, ui::alClient, false},
                                           {true, true, ui::alTop, false}}) {
        // Each case starts from the default options, no alignment and 40 pixels high, so only this
        // case's settings decide the height.
        grid->SetOptions(kDefaultDBGridOptions);
        grid->SetAlign(ui::alNone);
        grid->SetBounds(0, 0, 600, 40);
        grid->SetAlign(c.align);
        // The designing state is set on the form, and the grid reads it when SetOptions lays it
        // out.
        classes::detail::TStreamAccess::SetState(*form, classes::csDesigning, c.designing);
        TgkDBGridOptions o = kDefaultDBGridOptions;
        if (c.perfectFit) o.Include(dgPerfectRowFit);
        grid->SetOptions(o);  // lays the grid out again
        // Designing is turned off right after the layout, so the state never leaks into the next
        // case.
        classes::detail::TStreamAccess::SetState(*form, classes::csDesigning, false);
        if (c.align == ui::alNone) {
            EXPECT_EQ(grid->Height(), c.fitted ? rowsBottom() + 4 : 40) << c.designing << c.perfectFit;
        } else {
            // An aligned grid gets its height from the parent, so only the fitted height is ruled
            // out.
            EXPECT_NE(grid->Height(), rowsBottom() + 4) << c.align;  // the parent decides
        }
    }
    // Designing off again after the loop, for the fixture's teardown.
    classes::detail::TStreamAccess::SetState(*form, classes::csDesigning, false);
}

TEST_F(GridFixture, ProportionalWidthsShareTheClientWidthInWholeCharacters)
{
    MakeData(3);
    grid->Selected()->SetText("ID\t4\tI\nNAME\t10\tN\n");
    grid->SetUseTFields(false);
    // Proportional sizing is on before the grid is shown, so the first layout already shares the
    // client width.
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgProportionalColResize});
    ShowAndOpen();
    ASSERT_EQ(grid->ClientWidth(), 384);  // the own vertical bar takes 16
    // Designed 32 and 74; 370 pixels to share: 33 * 370 / 107 = 114 -> 109 (whole "0"s),
    // the last column the rest.
    EXPECT_EQ(grid->ColWidths(1), 109);
    EXPECT_EQ(grid->ColWidths(2), 260);
    // The new widths are written back into the entries as whole characters: (109 - 4) / 7 = 15,
    // and (260 - 4) / 7 = 36.57, kept as 36.
    EXPECT_EQ(grid->ColumnEntryPart("ID", 1), "15");
    EXPECT_EQ(grid->ColumnEntryPart("NAME", 1), "36");
}

TEST_F(ZeroWidthFixture, AFontWithoutWidthStillLaysOut)
{
    MakeData(3);
    grid->Selected()->SetText("ID\t4\tI\nNAME\t10\tN\n");
    grid->SetUseTFields(false);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgProportionalColResize});
    ShowAndOpen();
    // The layout finishes and still gives the indicator and both columns.
    EXPECT_EQ(grid->ColCount(), 3);
    // Even at zero pixels per character the first column gets at least 6 pixels.
    EXPECT_GE(grid->ColWidths(1), 6);
}

// ---- The vertical scroll bar ---------------------------------------------------------------------

TEST_F(GridFixture, ScrollBarOfADataSetWithoutRecordNumbers)
{
    // The plain in-memory data set has no record numbers, so the bar only has five positions, 0 to
    // 4, and no page.
    MakeData(30);
    ShowAndOpen();
    ui::TScrollInfo bar = grid->GetScrollInfo(ui::sbVertical);
    EXPECT_EQ(bar.Min, 0);
    EXPECT_EQ(bar.Max, 4);
    EXPECT_EQ(bar.Page, 0);
    EXPECT_EQ(bar.Pos, 0);  // at the start
    ds->MoveBy(3);
    // From the first record MoveBy(3) is neither end, so the bar shows the middle position 2; only
    // the first record shows 0 and the last shows 4.
    EXPECT_EQ(grid->GetScrollPos(ui::sbVertical), 2);
    ds->Last();
    EXPECT_EQ(grid->GetScrollPos(ui::sbVertical), 4);
}

TEST_F(GridFixture, ScrollBarOfASequencedDataSet)
{
    MakeData<TSequencedMemDataSet>(30);
    ShowAndOpen();
    ui::TScrollInfo bar = grid->GetScrollInfo(ui::sbVertical);
    // With record numbers the bar runs from 1; the page is the 10 visible rows, and Max = 30 + 10
    // - 1 = 39 so the thumb reaches the last record.
    EXPECT_EQ(bar.Min, 1);
    EXPECT_EQ(bar.Page, 10);
    EXPECT_EQ(bar.Max, 39);
    EXPECT_EQ(bar.Pos, 1);
    ds->MoveBy(14);
    // The position is the record number: 1 + 14 = 15.
    EXPECT_EQ(grid->GetScrollPos(ui::sbVertical), 15);

    // One record: no usable thumb.
    ds->Close();
    // The old data set is dropped before a new one-record data set takes its place.
    ds = nullptr;
    MakeData<TSequencedMemDataSet>(1);
    ds->Open();
    bar = grid->GetScrollInfo(ui::sbVertical);
    // One record gives Max = 1001 and Page = 1000: a page as large as the whole range, so the
    // thumb fills the bar.
    EXPECT_EQ(bar.Min, 1);
    EXPECT_EQ(bar.Max, 1001);
    EXPECT_EQ(bar.Page, 1000);
}

TEST_F(GridFixture, ScrollBarMessagesMoveTheDataSet)
{
    struct Case {
        int code;
        int pos;
        int startRecNo;
        int expectedRecNo;
        bool sequenced;
    };
    // On the sequenced set the thumb position is a record number. On the five-position bar 0 and 4
    // go to the ends, 1 and 3 move a page back or forward (25 to 15, 1 to 11), and 2 leaves the
    // record where it was.
    const std::vector<Case> cases = {
        {ui::SB_LINEDOWN, 0, 1, 2, true},    {ui::SB_LINEUP, 0, 5, 4, true},
        {ui::SB_PAGEDOWN, 0, 1, 11, true},   {ui::SB_PAGEUP, 0, 25, 15, true},
        {ui::SB_TOP, 0, 17, 1, true},        {ui::SB_BOTTOM, 0, 3, 30, true},
        {ui::SB_THUMBPOSITION, 7, 1, 7, true}, {ui::SB_THUMBPOSITION, 1, 9, 1, true},
        {ui::SB_THUMBPOSITION, 30, 2, 30, true}, {ui::SB_THUMBPOSITION, 0, 9, 1, false},
        {ui::SB_THUMBPOSITION, 1, 25, 15, false}, {ui::SB_THUMBPOSITION, 2, 9, 9, false},
        {ui::SB_THUMBPOSITION, 3, 1, 11, false}, {ui::SB_THUMBPOSITION, 4, 9, 30, false},
        {ui::SB_THUMBTRACK, 20, 3, 3, true},  // tracking alone moves nothing
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.sequenced)
            MakeData<TSequencedMemDataSet>(30);
        else
            MakeData(30);
        ShowAndOpen();
        // The set opens on record 1, so MoveBy(start - 1) lands on the start record.
        ds->MoveBy(c.startRecNo - 1);
        // The code goes in the low half of the message's parameter and the position in the high
        // half, as MakeWParam packs them.
        grid->Perform(ui::WM_VSCROLL, ui::MakeWParam(c.code, c.pos));
        EXPECT_EQ(ds->RecNo(), c.expectedRecNo) << "code " << c.code << " pos " << c.pos;
        // Any bar message also focuses the grid.
        EXPECT_TRUE(grid->Focused()) << "the bar takes the focus";
        TearDown();
    }
}

// At the first (last) record the data set cannot move, but the rows shown may still put the
// active record below the top (above the bottom): the arrows then move within those rows and
// the current row follows.
TEST_F(GridFixture, ScrollBarArrowsMoveWithinTheRowsShownAtEitherEnd)
{
    struct Case {
        int code;
        // At the first record the data set reports Bof, at the last Eof, so it cannot move
        // further; only the active record within the buffer can.
        bool atEnd;       // Last() rather than First()
        int startRecord;  // the link's active record before the arrow
        int expectedRecord;
    };
    for (const Case& c : std::vector<Case>{{ui::SB_LINEUP, false, 2, 1},
                                           {ui::SB_LINEUP, false, 0, 0},
                                           {ui::SB_LINEDOWN, true, 3, 4},
                                           {ui::SB_LINEDOWN, true, -1, -1}}) {
        SetUp();
        MakeData(30);
        ShowAndOpen();
        TgkGridDataLink& link = grid->DataLink();
        if (c.atEnd) ds->Last(); else ds->First();
        // The index of the last buffered record; a start or expected record of -1 stands for it.
        const int last = link.RecordCount() - 1;
        const int start = c.startRecord < 0 ? last : c.startRecord;
        const int expected = c.expectedRecord < 0 ? last : c.expectedRecord;
        // Puts the active record within the rows shown without moving the data set, so the arrow
        // can only move it within the buffer.
        link.SetActiveRecord(start);
        ASSERT_TRUE(c.atEnd ? ds->Eof() : ds->Bof());
        grid->Perform(ui::WM_VSCROLL, ui::MakeWParam(c.code, 0));
        EXPECT_EQ(link.ActiveRecord(), expected) << c.code << " from " << start;
        // The grid's row follows the active record, below the title row.
        EXPECT_EQ(grid->Row(), expected + grid->TitleOffset()) << c.code << " from " << start;
        TearDown();
    }
}

TEST_F(GridFixture, ScrollBarOverTheSQLiteSampleThroughTheAdoQuery)
{
    // The SQLite sample file is read from the build tree.
    const std::string file = std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/Sample1.db";
    ASSERT_TRUE(rtl::FileExists(file));
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    // The ODBC string is turned into the form the ADO connection takes.
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
    conn.Open();
    db::TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("SELECT customer_id, city FROM customers ORDER BY customer_id");
    // The data source is the fixture's, now pointed at the local query.
    source->SetDataSet(&query);
    grid->SetDataSource(source.get());
    form->Show();
    query.Open();
    EXPECT_TRUE(query.IsSequenced());
    ui::TScrollInfo bar = grid->GetScrollInfo(ui::sbVertical);
    EXPECT_EQ(bar.Min, 1);
    EXPECT_EQ(bar.Page, 10);
    // The customers table gives 30 records, so the bar's range is 30 + 10 - 1.
    EXPECT_EQ(bar.Max, 30 + 10 - 1);
    EXPECT_EQ(bar.Pos, 1);
    // A thumb position is taken as a record number, so 12 goes to record 12, whose customer_id is
    // also 12.
    grid->Perform(ui::WM_VSCROLL, ui::MakeWParam(ui::SB_THUMBPOSITION, 12));
    EXPECT_EQ(query.RecNo(), 12);
    EXPECT_EQ(query.FieldByName("customer_id")->AsInteger(), 12);
    EXPECT_EQ(grid->GetScrollPos(ui::sbVertical), 12);
    // The grid outlives the local query and connection, so it lets go of the data source before
    // they are closed and destroyed.
    grid->SetDataSource(nullptr);
    query.Close();
}

// A result larger than the open reads: the bar counts the rows read so far (the grid never
// makes the query read all of them for it), grows as more come in, and is exact once the last
// row is read; the thumb dragged to the bottom goes to the last record of the whole result.
TEST_F(GridFixture, ScrollBarOverAResultStillBeingRead)
{
    constexpr int kRows = 5000;
    // The test data layer's query over 5000 rows, more than one open reads.
    gridtest::TManyRowsQuery many(kRows);
    db::TADOQuery& query = many.query;
    grid->SetDataSource(&many.source);
    form->Show();
    // Read again at every check, since the bar's range changes as rows come in.
    const auto max = [&] { return grid->GetScrollInfo(ui::sbVertical).Max; };
    const int page = 10;

    query.Open();
    ASSERT_FALSE(query.AllRowsRead());
    const int first = query.RecordsRead();
    EXPECT_LT(first, kRows);
    // Max counts only the rows read so far, plus a page less one, like the sequenced in-memory
    // set.
    EXPECT_EQ(max(), first + page - 1);
    // Asking for the bar must not read the remaining rows.
    EXPECT_FALSE(query.AllRowsRead()) << "the bar read the rest";
    query.ReadMoreRows(1500);
    EXPECT_GE(query.RecordsRead(), first + 1500);
    // After reading at least 1500 more rows the range grows to the new count.
    EXPECT_EQ(max(), query.RecordsRead() + page - 1);
    query.ReadMoreRows(kRows);
    ASSERT_TRUE(query.AllRowsRead());
    EXPECT_EQ(max(), kRows + page - 1);

    // Closing and opening again starts a new partial read, so the thumb below is dragged over a
    // bar that does not yet count all rows.
    query.Close();
    query.Open();
    // The last thumb position of the partial bar; the grid goes to the last record of the whole
    // result, reading the rest to get there.
    grid->Perform(ui::WM_VSCROLL, ui::MakeWParam(ui::SB_THUMBPOSITION, max() - page + 1));
    EXPECT_EQ(query.RecNo(), kRows);
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), kRows);
    // Once all rows were read, the range is exact.
    EXPECT_EQ(max(), kRows + page - 1);
    EXPECT_EQ(grid->GetScrollPos(ui::sbVertical), kRows);
    grid->SetDataSource(nullptr);
    query.Close();
}

// ---- Focus ------------------------------------------------------------------------------------------

TEST_F(GridFixture, LeavingTheGridCancelsAnUntouchedInsertAndWritesPendingText)
{
    MakeData(3);
    // The edit is owned by the form, which frees it; it gives the focus somewhere to go.
    auto* edit = new ui::TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(0, 250, 100, 20);
    ShowAndOpen();
    grid->SetFocus();
    ASSERT_TRUE(grid->HasFocus());
    // The grid's key filter is installed only while the grid has the focus.
    EXPECT_TRUE(TgkDBGridPrivate::KeyFilterInstalled());
    // An appended record with nothing typed into it.
    ds->Append();
    edit->SetFocus();
    // Leaving the grid cancelled the untouched insert, so the data set is browsing and still holds
    // 3 records.
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_FALSE(grid->HasFocus());
    EXPECT_FALSE(TgkDBGridPrivate::KeyFilterInstalled());

    // Pending editor text is written as the focus goes.
    grid->SetFocus();
    grid->SetCol(2);
    ASSERT_TRUE(grid->CanEditModify());
    // The text is only in the grid's editor until the focus leaves.
    grid->SetEditText(2, 1, "kept");
    edit->SetFocus();
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "kept");
}

TEST_F(GridFixture, AFailingWriteBackKeepsTheFocusAndPassesTheError)
{
    MakeData(3);
    auto* edit = new ui::TEdit(form.get());
    edit->SetParent(form.get());
    ShowAndOpen();
    grid->SetFocus();
    grid->SetCol(1);  // the integer column
    ASSERT_TRUE(grid->CanEditModify());
    // Text that cannot become an integer, left in the editor of the ID column.
    grid->SetEditText(1, 1, "not a number");
    // The write-back fails as the focus moves, and its error reaches the caller of SetFocus.
    EXPECT_ANY_THROW(edit->SetFocus());
    // The grid keeps the focus and the record stays in edit, so the user can correct the text.
    EXPECT_TRUE(grid->Focused());
    EXPECT_TRUE(grid->HasFocus());
    EXPECT_EQ(ds->State(), db::dsEdit);
    // Leaves the data set browsing before teardown.
    ds->Cancel();
}

// ---- Text writer, column entries, glyphs -----------------------------------------------------------

// Small members the grid's parts lean on.
TEST_F(GridFixture, RecordOffsetParityRowHeightRestoreAndTheProportionalLastBorder)
{
    MakeData(5);
    ShowAndOpen();
    // Only an offset of the other parity flips the alternating-row parity.
    const bool parity = TgkDBGridPrivate(*grid).AlternatingParity();
    // An even offset keeps the parity; an odd one, 3, flips it.
    grid->SetRecordOffset(2);
    EXPECT_EQ(TgkDBGridPrivate(*grid).AlternatingParity(), parity);
    grid->SetRecordOffset(3);
    EXPECT_NE(TgkDBGridPrivate(*grid).AlternatingParity(), parity);
    EXPECT_EQ(TgkDBGridPrivate(*grid).RecordOffset(), 3);
    // The offset back to 0 so the rest of the test runs without it.
    grid->SetRecordOffset(0);
    // The percent set as a property comes back after row sizing changed the one in use.
    grid->SetRowHeightPercent(150);
    const int tall = grid->DefaultRowHeight();
    grid->SetRowHeightPercent(100);
    const int plain = grid->DefaultRowHeight();
    ASSERT_NE(tall, plain);
    // Restoring goes back to the percent last set as a property, here 100, and the height it
    // gives.
    grid->RestoreRowHeightPercent();
    EXPECT_EQ(grid->RowHeightPercent(), 100);
    EXPECT_EQ(grid->DefaultRowHeight(), plain);
    // With proportional sizing the last column's border in the titles cannot be dragged.
    grid->SetUseTFields(false);
    grid->Selected()->SetText("ID\t4\tID\nNAME\t6\tNAME\nCITY\t5\tCITY\n");
    TgkDBGridOptions o = grid->Options();
    o.Include(dgProportionalColResize);
    grid->SetOptions(o);
    ui::TGridState state;
    int index = 0, pos = 0;
    const int last = grid->ColCount() - 1;
    const ui::TRect lastTitle = grid->CellRect(last, 0);
    // The pointer is on the right edge of the last title cell, 2 pixels from the top: with
    // proportional sizing that border is not a sizing border, so the state stays normal.
    grid->CalcSizingState(lastTitle.Right, 2, state, index, pos);
    EXPECT_EQ(state, ui::gsNormal);
    const ui::TRect middle = grid->CellRect(last - 1, 0);
    // The border between the two columns before it still sizes, and the index names the column
    // left of the border.
    grid->CalcSizingState(middle.Right, 2, state, index, pos);
    EXPECT_EQ(state, ui::gsColSizing);
    EXPECT_EQ(index, last - 1);
}

// The horizontal bar is stored as asked, and the base grid gets it only while the columns
// are not sized proportionally.
TEST_F(GridFixture, TheHorizontalBarStaysOffWhileColumnsAreProportional)
{
    MakeData(3);
    ShowAndOpen();
    grid->SetUseTFields(false);
    grid->Selected()->SetText("ID\t4\tID\nNAME\t6\tNAME\n");
    // Each tuple is: proportional sizing on, horizontal bar asked for, and whether the base grid
    // ends up with the bar; it has one only when asked for and not proportional.
    for (const auto& [proportional, show, base] : std::vector<std::tuple<bool, bool, bool>>{
             {false, true, true}, {false, false, false}, {true, true, false}, {true, false, false}}) {
        TgkDBGridOptions o = grid->Options();
        if (proportional) o.Include(dgProportionalColResize); else o.Exclude(dgProportionalColResize);
        grid->SetOptions(o);
        grid->SetShowHorzScrollBar(show);
        // The property keeps what was asked for even while the base grid shows no bar.
        EXPECT_EQ(grid->ShowHorzScrollBar(), show) << proportional;
        EXPECT_EQ(grid->BaseHasHorzScrollBar(), base) << proportional << show;
    }
    // Turning proportional sizing on takes a bar already there away at the next layout.
    TgkDBGridOptions o = grid->Options();
    o.Exclude(dgProportionalColResize);
    grid->SetOptions(o);
    grid->SetShowHorzScrollBar(true);
    ASSERT_TRUE(grid->BaseHasHorzScrollBar());
    o.Include(dgProportionalColResize);
    grid->SetOptions(o);
    // The bar goes as soon as proportional sizing is turned on, while the property still says it
    // should be shown.
    EXPECT_FALSE(grid->BaseHasHorzScrollBar());
    EXPECT_TRUE(grid->ShowHorzScrollBar());
}

TEST_F(GridFixture, WriteTextPlacesTheTextByAlignment)
{
    // A canvas that logs what is drawn, with characters 7 pixels wide and 13 high.
    ui::TRecordingCanvas canvas(7, 13, 3);
    const ui::TRect cell{10, 20, 110, 36};
    struct Case {
        classes::TAlignment alignment;
        int dx;
        int expectedX;
    };
    // "abc" is 21 pixels wide.
    const std::vector<Case> cases = {
        {classes::taLeftJustify, 2, 12},      {classes::taRightJustify, 2, 110 - 2 - 21},
        {classes::taCenter, 2, 10 + (100 - 21) / 2}, {classes::taCenter, 3, 12 + (98 - 21) / 2},
    };
    for (const Case& c : cases) {
        canvas.ClearLog();
        // A yellow brush, so the fill entry can be recognised in the log.
        canvas.Brush()->SetColor(rtl::clYellow);
        // The last argument 2 puts the text's top at 22, two pixels below the cell's top, as
        // checked below.
        grid->WriteText(canvas, cell, c.dx, 0, c.alignment, "abc", 2);
        ASSERT_EQ(canvas.Log().size(), 2u);
        // The whole cell is filled first with the brush colour.
        EXPECT_EQ(canvas.Log()[0], "FillRect(10,20,110,36 brush=$0000FFFF)");
        EXPECT_EQ(canvas.Log()[1].substr(0, canvas.Log()[1].find(' ')),
                  "Text(" + std::to_string(c.expectedX) + ",22")
            << c.alignment << " dx " << c.dx;
        // The text itself is drawn without a background, over the fill.
        EXPECT_EQ(canvas.Log()[1].find("bk="), std::string::npos);  // transparent
    }
    // Keep-background: no fill.
    canvas.ClearLog();
    // gkdtKeepBackground leaves out the fill, so only the text entry is logged.
    grid->WriteText(canvas, cell, 2, gkdtKeepBackground, classes::taLeftJustify, "abc", 2);
    EXPECT_EQ(canvas.Log().size(), 1u);

    // A one-line-high cell never wraps, a taller one does.
    const auto lines = [&](const ui::TRect& r, int options) {
        canvas.ClearLog();
        grid->WriteText(canvas, r, 2, options | gkdtKeepBackground, classes::taLeftJustify, "aaaa bbbb", 0);
        return canvas.Log().size();
    };
    // A 16-pixel cell holds one 13-pixel line, so it never wraps; 40 pixels wrap "aaaa bbbb" onto
    // two lines, unless the end ellipsis keeps it on one.
    EXPECT_EQ(lines({0, 0, 50, 16}, gkdtWordWrap), 1u);
    EXPECT_EQ(lines({0, 0, 50, 40}, gkdtWordWrap), 2u);
    EXPECT_EQ(lines({0, 0, 50, 40}, gkdtWordWrap | gkdtEndEllipsis), 1u);
}

// A text wider than its cell keeps its first characters whatever the alignment: cut at its
// end, with "..." when the end ellipsis is asked for.
TEST_F(GridFixture, WriteTextCutsATooWideTextAtItsEndOnly)
{
    ui::TRecordingCanvas canvas(7, 13, 3);
    const ui::TRect cell{10, 20, 110, 36};  // 98 pixels of text room: 14 characters
    const std::string number = "0.142857142857143";  // 17 characters
    // Every alignment with every option, since a too-wide text must start at its first characters
    // in all of them.
    for (const classes::TAlignment alignment : {classes::taLeftJustify, classes::taRightJustify, classes::taCenter})
        for (const int options : {0, gkdtEndEllipsis, gkdtWordWrap}) {
            canvas.ClearLog();
            grid->WriteText(canvas, cell, 2, options | gkdtKeepBackground, alignment, number, 2);
            ASSERT_EQ(canvas.Log().size(), 1u);
            const std::string& line = canvas.Log()[0];
            // The x position follows "Text(" at the start of the logged line.
            const int x = std::stoi(line.substr(5));
            // The drawn text is what lies between the first pair of quotes in the logged line.
            const std::string text = line.substr(line.find('"') + 1, line.find('"', line.find('"') + 1) - line.find('"') - 1);
            SCOPED_TRACE(std::to_string(alignment) + " options " + std::to_string(options) + ": " + line);
            // Even right-aligned or centred, the text never starts left of the cell.
            EXPECT_GE(x, cell.Left);
            EXPECT_EQ(text.substr(0, 4), "0.14");
            if (options == gkdtEndEllipsis) {
                EXPECT_EQ(text.substr(text.size() - 3), "...");
                // With the ellipsis the shortened text, "..." included, ends within the cell.
                EXPECT_LE(x + 7 * static_cast<int>(text.size()), cell.Right);
            }
        }
}

TEST(ColumnEntries, ReadAndWriteOnePart)
{
    rtl::TStringList list;
    // Entries are tab-separated: field name, width, title, read-only flag, group.
    list.SetText("Name\t10\tFull~name\nCity\t8\tTown\tT\tPlace\n");
    struct Read {
        const char* field;
        int selector;
        const char* expected;
    };
    // The field is matched ignoring case; part 0 is the name as the list stores it; a missing flag
    // reads "F" and a missing group reads "".
    for (const Read& r : std::vector<Read>{{"NAME", 0, "Name"},
                                           {"name", 1, "10"},
                                           {"Name", 2, "Full~name"},
                                           {"Name", 3, "F"},  // a missing flag reads "F"
                                           {"Name", 4, ""},
                                           {"CITY", 3, "T"},
                                           {"City", 4, "Place"}}) {
        std::string value = "unchanged";
        GetColumnEntryPart(list, r.field, r.selector, value);
        EXPECT_EQ(value, r.expected) << r.field << " " << r.selector;
    }
    std::string value = "unchanged";
    // A field with no entry leaves the value as it was.
    GetColumnEntryPart(list, "Nope", 1, value);
    EXPECT_EQ(value, "unchanged");

    struct Write {
        int index;
        const char* field;
        int selector;
        const char* value;
        const char* expected;
    };
    // A non-negative index addresses the line directly and ignores the field; -1 finds the line by
    // name. Writing any part fills a missing flag with "F", so the line has at least four parts.
    for (const Write& w : std::vector<Write>{
             {0, "", 3, "T", "Name\t10\tFull~name\tT"},
             {-1, "name", 4, "Group", "Name\t10\tFull~name\tF\tGroup"},
             {-1, "NAME", 1, "12", "Name\t12\tFull~name\tF"},
             {1, "", 2, "Ort", "City\t8\tOrt\tT\tPlace"},
             {-1, "Nope", 1, "1", nullptr},  // nothing happens
         }) {
        // Each write starts from the same two lines.
        list.SetText("Name\t10\tFull~name\nCity\t8\tTown\tT\tPlace\n");
        const std::string before = list.Text();
        SetColumnEntryPart(list, w.field, w.value, w.index, w.selector);
        if (w.expected == nullptr) {
            EXPECT_EQ(list.Text(), before);
            continue;
        }
        // The writes by name all hit Name, the first line.
        const int at = w.index >= 0 ? w.index : 0;
        EXPECT_EQ(list.Strings(at), w.expected);
    }
}

TEST_F(GridFixture, IndicatorGlyphFollowsTheStateAndTheRow)
{
    MakeData(4);
    ShowAndOpen();
    ds->Next();  // the active record is data row 1
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<int> expected;  // per data row 0..3
    };
    // One glyph index per data row: -1 for none, 0 browsing, 1 editing, 2 inserting, shown only on
    // the active record's row.
    const std::vector<Case> cases = {
        {"browsing", [] {}, {-1, 0, -1, -1}},
        {"editing", [&] { ds->Edit(); }, {-1, 1, -1, -1}},
        {"inserting", [&] { ds->Insert(); }, {-1, 2, -1, -1}},
    };
    for (const Case& c : cases) {
        c.arrange();
        std::vector<int> got;
        for (int row = 0; row < 4; ++row) got.push_back(TgkDBGridPrivate(*grid).IndicatorGlyphIndex(row));
        EXPECT_EQ(got, c.expected) << c.name;
        // Each case's edit or insert is cancelled so the next one starts browsing.
        ds->Cancel();
    }
    grid->SetDataSource(nullptr);
    // Without a data set every row gets glyph 0, the arrow.
    EXPECT_EQ(TgkDBGridPrivate(*grid).IndicatorGlyphIndex(3), 0);  // no data set: the arrow everywhere
}

TEST(GridPixels, RecolorBitmapReplacesOneColour)
{
    ui::TBitmap b(3, 1);
    b.SetPixel(0, 0, rtl::clBlack);
    b.SetPixel(1, 0, rtl::clWhite);
    b.SetPixel(2, 0, rtl::clBlack);
    // Only pixels of the colour to replace (black) change; white stays.
    TgkDBGridPrivate::RecolorBitmap(b, rtl::clRed, rtl::clBlack);
    EXPECT_EQ(b.Pixel(0, 0), rtl::clRed);
    EXPECT_EQ(b.Pixel(1, 0), rtl::clWhite);
    EXPECT_EQ(b.Pixel(2, 0), rtl::clRed);
}

// ---- Paint options -----------------------------------------------------------------------------------

TEST(GridPixels, TintShiftsEachChannelTowardsTheColour)
{
    struct Case {
        rtl::TColor pixel;
        rtl::TColor tint;
        rtl::TColor expected;
    };
    // Each channel becomes pixel - 128 + half the tint's channel, rounded half to even, kept at 0
    // at least: white gives 200 - 128 + 128 = 200 (unchanged), black 200 - 128 = 72 and 100 - 128
    // to 0, and 130 with tint 3 gives 2 + 2 = 4.
    for (const Case& c : std::vector<Case>{
             {rtl::RGB(200, 100, 7), rtl::clWhite, rtl::RGB(200, 100, 7)},  // round(255/2) = 128
             {rtl::RGB(200, 100, 7), rtl::clBlack, rtl::RGB(72, 0, 0)},
             {rtl::RGB(10, 10, 10), rtl::RGB(3, 1, 5), rtl::RGB(0, 0, 0)},
             {rtl::RGB(130, 130, 130), rtl::RGB(3, 1, 5), rtl::RGB(4, 2, 4)},  // 1.5 -> 2, 0.5 -> 0, 2.5 -> 2
         }) {
        ui::TBitmap b(1, 1);
        b.SetPixel(0, 0, c.pixel);
        TintColor(b, c.tint);
        EXPECT_EQ(b.Pixel(0, 0), c.expected) << std::hex << c.pixel << " " << c.tint;
    }
    ui::TBitmap keyed(2, 1);
    keyed.SetPixel(0, 0, rtl::clRed);
    keyed.SetPixel(1, 0, rtl::RGB(200, 200, 200));
    // The third argument is a colour left alone: the red pixel stays red, while the grey one
    // becomes 200 - 128 = 72 in each channel.
    TintColor(keyed, rtl::clBlack, rtl::clRed);
    EXPECT_EQ(keyed.Pixel(0, 0), rtl::clRed);
    EXPECT_EQ(keyed.Pixel(1, 0), rtl::RGB(72, 72, 72));
}

void Checkers(ui::TPicture& picture, int w, int h)
{
    // A picture file the layer reads: a BMP written by hand (24 bits, bottom-up rows).
    const int stride = (w * 3 + 3) & ~3;
    std::string bmp = "BM";
    const auto u32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&bmp](std::uint16_t v) {
        bmp.push_back(static_cast<char>(v & 0xFF));
        bmp.push_back(static_cast<char>(v >> 8));
    };
    // The 14-byte file header: total size, reserved zero, and the pixel data's offset of 54 (14 +
    // the 40-byte info header).
    u32(static_cast<std::uint32_t>(54 + stride * h));
    u32(0);
    u32(54);
    // The 40-byte info header: width, height (positive, so rows run bottom-up), 1 plane, 24 bits,
    // no compression, the data size, resolution in both directions, and no palette.
    u32(40);
    u32(static_cast<std::uint32_t>(w));
    u32(static_cast<std::uint32_t>(h));
    u16(1);
    u16(24);
    u32(0);
    u32(static_cast<std::uint32_t>(stride * h));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // The last picture row is written first, as bottom-up storage needs, so picture row y keeps
    // the colour chosen for y.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            // Dark where x + y is even, so the pixel at 0,0 is dark and the colours alternate in
            // both directions.
            const bool dark = (x + y) % 2 == 0;
            const char v = static_cast<char>(dark ? 0x40 : 0xC0);
            bmp.push_back(v);  // blue
            bmp.push_back(v);  // green
            bmp.push_back(v);  // red
        }
        // Zero padding up to the row stride.
        for (int p = w * 3; p < stride; ++p) bmp.push_back(0);
    }
    picture.LoadFromBytes(bmp);
}

TEST_F(GridFixture, UpdateBackgroundLaysThePictureAndBuildsTheTintedImages)
{
    form->Show();
    TgkGridPaintOptions& po = *grid->PaintOptions();
    ui::TPicture picture;
    Checkers(picture, 4, 3);
    ASSERT_EQ(picture.Width(), 4);
    // Setting the picture and the options marks the paint options out of date; nothing is built
    // until UpdateBackground runs.
    po.SetBackgroundBitmap(picture);
    po.SetActiveRecordColor(rtl::clWhite);
    po.SetAlternatingRowColor(rtl::clBlack);
    // Data cells filled, and blends for the active record, the alternating rows and the fixed row.
    po.SetBackgroundOptions({coFillDataCells, coBlendActiveRecord, coBlendAlternatingRow, coBlendFixedRow});
    EXPECT_TRUE(po.OutOfDate());
    po.UpdateBackground(false);
    EXPECT_FALSE(po.OutOfDate());
    const ui::TBitmap& canvasBitmap = *TgkDBGridPrivate(*grid).DrawBitmap();
    // The drawing bitmap covers the grid's client width.
    EXPECT_EQ(canvasBitmap.Width(), grid->ClientWidth());
    // Tiled: the pattern repeats every 4 pixels across and 3 down.
    EXPECT_EQ(canvasBitmap.Pixel(0, 0), rtl::RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(canvasBitmap.Pixel(1, 0), rtl::RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(canvasBitmap.Pixel(4, 3), canvasBitmap.Pixel(0, 0));
    // Any pixel equals the one at its position modulo the picture's size: 283 % 4 = 3, 199 % 3 =
    // 1.
    EXPECT_EQ(canvasBitmap.Pixel(283, 199), canvasBitmap.Pixel(283 % 4, 199 % 3));
    ASSERT_NE(po.BackgroundCopy(), nullptr);
    EXPECT_TRUE(po.FillsDataCells());
    ASSERT_NE(po.ActiveRecordImage(), nullptr);
    // By the tint rule white leaves a channel unchanged: 0xC0 - 128 + 128.
    EXPECT_EQ(po.ActiveRecordImage()->Pixel(1, 0), rtl::RGB(0xC0, 0xC0, 0xC0));  // white leaves it
    ASSERT_NE(po.AlternatingRowImage(), nullptr);
    // Black takes 128 off each channel: 0xC0 - 128 = 0x40.
    EXPECT_EQ(po.AlternatingRowImage()->Pixel(1, 0), rtl::RGB(0x40, 0x40, 0x40));  // black darkens by 128
    ASSERT_NE(po.TitleRowImage(), nullptr);
    // The title image is as tall as the title row it is drawn into.
    EXPECT_EQ(po.TitleRowImage()->Height(), grid->RowHeights(0));
    // No fixed-column blend was asked for, so no image is built for it.
    EXPECT_EQ(po.FixedColumnImage(), nullptr);  // not asked for

    // Centred and larger than the grid: negative offsets.
    Checkers(picture, 400, 300);
    po.SetBackgroundBitmap(picture);
    // A centred picture larger than the grid starts left of and above the client area; the colour
    // at 0,0 follows the checker rule applied to those offsets.
    po.SetBackgroundDrawStyle(bdsCenter);
    po.UpdateBackground(false);
    EXPECT_EQ(canvasBitmap.Pixel(0, 0), (((300 - 400) / 2 + (200 - 300) / 2) % 2 == 0) ? rtl::RGB(0x40, 0x40, 0x40)
                                                                                      : rtl::RGB(0xC0, 0xC0, 0xC0));

    // No picture: plain white and every image released.
    picture.Clear();
    po.SetBackgroundBitmap(picture);
    po.UpdateBackground(false);
    EXPECT_EQ(canvasBitmap.Pixel(10, 10), rtl::clWhite);
    EXPECT_EQ(po.BackgroundCopy(), nullptr);
    EXPECT_EQ(po.ActiveRecordImage(), nullptr);
    EXPECT_EQ(po.AlternatingRowImage(), nullptr);
    EXPECT_EQ(po.TitleRowImage(), nullptr);

    // The regions repaint without a rebuild; options without a grid only store.
    po.SetAlternatingRowRegions({arrDataColumns});
    EXPECT_FALSE(po.OutOfDate());
    // Paint options with no grid just keep what they are given and never become out of date.
    TgkGridPaintOptions loose(nullptr, nullptr);
    loose.SetBackgroundOptions({coFillDataCells});
    EXPECT_FALSE(loose.OutOfDate());
    EXPECT_EQ(loose.BackgroundOptions(), TgkBackgroundOptions{coFillDataCells});
}

// ---- The library's common routines ----------------------------------------------------------------------

TEST(GridRoutines, ClassTestsAndPlacement)
{
    ui::TForm form(nullptr);
    auto* grid = new TgkCustomDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 100, 100);
    auto* inside = new ui::TEdit(&form);
    inside->SetParent(grid);
    inside->SetBounds(5, 5, 20, 10);
    struct Case {
        const classes::TObject* object;
        const char* name;
        bool expected;
    };
    // Class names match ignoring case and include ancestors, but a descendant's name (TgkDBGrid)
    // does not match a core grid; a null object never matches.
    for (const Case& c : std::vector<Case>{{grid, "TCustomGrid", true},
                                           {grid, "tgkcustomdbgrid", true},
                                           {grid, "TCustomControl", true},
                                           {grid, "TgkDBGrid", false},
                                           {inside, "TCustomEdit", true},
                                           {nullptr, "TObject", false}})
        EXPECT_EQ(gkIsClass(c.object, c.name), c.expected) << c.name;
    // The edit's parent is the grid, so it counts as inside it; the grid itself is not inside a
    // grid.
    EXPECT_TRUE(gkIsInGrid(inside));
    EXPECT_FALSE(gkIsInGrid(grid));
    EXPECT_FALSE(gkIsInDataInspector(inside));
    // The owner form is found from a control and from the form itself; null gives null.
    EXPECT_EQ(gkGetOwnerForm(inside), &form);
    EXPECT_EQ(gkGetOwnerForm(&form), &form);
    EXPECT_EQ(gkGetOwnerForm(nullptr), nullptr);
    EXPECT_FALSE(gkChildOutsideClient(grid));
    // A child reaching below the grid's 100-pixel height lies outside its client area.
    inside->SetBounds(5, 150, 20, 10);  // a drop-down hanging below
    EXPECT_TRUE(gkChildOutsideClient(grid));
    // A hidden child is not counted, even while it lies outside.
    inside->SetVisible(false);
    EXPECT_FALSE(gkChildOutsideClient(grid));
    EXPECT_FALSE(gkChildOutsideClient(nullptr));
    EXPECT_FALSE(gkIsDesigning(inside));
    EXPECT_EQ(gkGetControlTypeList(grid), grid->ControlType());
    // Only the grid has a control type list; the edit answers null.
    EXPECT_EQ(gkGetControlTypeList(inside), nullptr);
    EXPECT_EQ(gkGetDataSource(inside), nullptr);
}

TEST(GridRoutines, ListsAndKeys)
{
    rtl::TStringList selected;
    // NAME appears twice in different cases, to show which line is found.
    selected.SetText("City\t8\tTown\nname\t10\tFirst\nNAME\t4\tSecond\n");
    struct Find {
        const char* name;
        bool found;
        int index;
    };
    // Names match ignoring case and the first match wins (index 1); a name not found leaves the
    // index at -7.
    for (const Find& f : std::vector<Find>{{"Name", true, 1}, {"CITY", true, 0}, {"Zip", false, -7}}) {
        int index = -7;
        EXPECT_EQ(gkFindSelected(&selected, f.name, index), f.found) << f.name;
        EXPECT_EQ(index, f.index) << f.name;
    }
    int unused = 0;
    EXPECT_FALSE(gkFindSelected(nullptr, "Name", unused));

    rtl::TStringList types;
    types.SetText("Done;CheckBox;Y;N\nDone;Combo;first\nDONE;Bitmap;x\nPic;Bitmap;Stretch To Fit;Source Copy\n");
    struct Type {
        const char* field;
        const char* type;
        const char* parameters;
    };
    for (const Type& t : std::vector<Type>{{"Done", "Combo", "first"},  // the last match wins
                                           {"DONE", "Bitmap", "x"},     // letter case counts
                                           {"done", "", ""},
                                           {"Pic", "Bitmap", "Stretch To Fit;Source Copy"}}) {
        // Both outputs start as "old": a field with no line clears them to "" rather than leaving
        // them.
        std::string type = "old", parameters = "old";
        gkGetControlTypeFromList(&types, t.field, type, parameters);
        EXPECT_EQ(type, t.type) << t.field;
        EXPECT_EQ(parameters, t.parameters) << t.field;
    }

    dbtest::TMemDataSet ds(nullptr);
    ds.columns = {{"Name", db::ftString, 10}};
    ds.Open();
    EXPECT_TRUE(gkDataSetHasField(&ds, "NAME"));
    EXPECT_FALSE(gkDataSetHasField(&ds, "City"));
    EXPECT_FALSE(gkDataSetHasField(nullptr, "Name"));
    rtl::TStringList fields;
    // One line per field: name, display width 10 and the field's label.
    gkFieldsToSelected(ds, fields);
    ASSERT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.Strings(0), "Name\t10\tName");

    for (int key : {8, 32, 46, 48, 90, 111, 146, 222}) EXPECT_TRUE(gkIsEditKey(key)) << key;
    for (int key : {9, 13, 37, 45, 112, 123, 144, 145}) EXPECT_FALSE(gkIsEditKey(key)) << key;
    for (const char* t : {"CustomEdit", "lookupcombo", "Combo", "RICHEDIT"}) EXPECT_TRUE(gkIsCustomEditType(t)) << t;
    EXPECT_FALSE(gkIsCustomEditType("CheckBox"));
    // Everything from the first dot is stripped: "a.b.c" gives "a".
    EXPECT_EQ(gkStripExtension("table.db"), "table");
    EXPECT_EQ(gkStripExtension("a.b.c"), "a");
    EXPECT_EQ(gkStripExtension("plain"), "plain");
    EXPECT_EQ(gkBoolToTF(true), "T");
    // 10 * 144 / 96 = 15.
    EXPECT_EQ(gkScaleToPPI(10, 144), 15);
    EXPECT_EQ(gkClamp(5, 1, 3), 3);
    // Width is Right - Left, 10 - 2 = 8; height Bottom - Top, 20 - 3 = 17.
    EXPECT_EQ(gkRectWidth({2, 3, 10, 20}), 8);
    EXPECT_EQ(gkRectHeight({2, 3, 10, 20}), 17);
}

TEST(GridRoutines, SplitTitleAtTheGroupMark)
{
    TgkCustomDBGrid grid(nullptr);
    struct Case {
        const char* title;
        const char* group;
        const char* caption;
    };
    // The title is split at "#": the part before is the group, after it the caption; an empty
    // caption takes the group's text.
    for (const Case& c : std::vector<Case>{{"Plain", "", "Plain"}, {"Group#Caption", "Group", "Caption"},
                                           {"Group#", "Group", "Group"}}) {
        std::string group = "x", caption = "x";
        grid.SplitTitle(c.title, group, caption);
        EXPECT_EQ(group, c.group) << c.title;
        EXPECT_EQ(caption, c.caption) << c.title;
    }
}

}  // namespace

namespace {

TEST(GridRoutines, PublishedListsAndColumnListsOfADataSet)
{
    using namespace grid;
    dbtest::TMemDataSet ds(nullptr);
    ds.columns = {{"ID", db::ftInteger}, {"Name", db::ftString, 10}, {"Notes", db::ftMemo}};
    ds.Open();

    // Selected applied to the fields: order, labels, widths and visibility.
    rtl::TStringList selected;
    // The list's order, labels and widths are applied to the fields; NOPE is skipped; Notes, not
    // listed, becomes hidden.
    selected.SetText("name\t12\tFull name\nNOPE\t3\tX\nid\t4\tNo\n");
    gkApplySelectedToFields(ds, selected);
    EXPECT_EQ(ds.Fields()[0]->FieldName(), "Name");
    EXPECT_EQ(ds.FieldByName("Name")->DisplayLabel(), "Full name");
    EXPECT_EQ(ds.FieldByName("Name")->DisplayWidth(), 12);
    EXPECT_TRUE(ds.FieldByName("ID")->Visible());
    EXPECT_FALSE(ds.FieldByName("Notes")->Visible());
    // A width that is no number raises a conversion error; a line with too few parts raises a list
    // error.
    selected.SetText("ID\tfour\tNo\n");
    EXPECT_THROW(gkApplySelectedToFields(ds, selected), rtl::EConvertError);
    selected.SetText("ID\t4\n");
    EXPECT_THROW(gkApplySelectedToFields(ds, selected), rtl::EListError);
    // After the failures Notes is still hidden, and the data set's controls are enabled again
    // although the call raised.
    EXPECT_TRUE(ds.FieldByName("Notes")->Visible() == false);  // controls enabled again
    EXPECT_FALSE(ds.ControlsDisabled());

    // Stale control information goes, with the lookup link of the same line.
    rtl::TStringList lookupFields, lookupLinks, controlType;
    // The first lookup line names Gone, a field the data set lacks, and the lookup link on the
    // same line index goes with it.
    lookupFields.SetText("Gone;db;t;x;y\nName;db;t;x;y\n");
    lookupLinks.SetText("a;b\nc;d\n");
    controlType.SetText("Name;CheckBox;Y;N\nGone;Combo\n");
    gkRemoveStaleControlInfo(ds, &lookupFields, &lookupLinks, &controlType);
    EXPECT_EQ(lookupFields.Count(), 1);
    EXPECT_EQ(lookupLinks.Strings(0), "c;d");
    EXPECT_EQ(controlType.Count(), 1);
    // The control type line for Gone goes; the one for Name stays.
    EXPECT_EQ(controlType.Strings(0), "Name;CheckBox;Y;N");

    // Picture masks through a grid's published list; the grid's own "PictureMaskFromDataSet".
    TgkCustomDBGrid grid(nullptr);
    bool autoFill = false, second = false;
    std::string mask = "x";
    // A field with no entry reads an empty mask with both flags true.
    gkGetPictureMaskEntry(&grid, "Name", autoFill, second, mask);
    EXPECT_TRUE(mask.empty());
    EXPECT_TRUE(autoFill);
    EXPECT_TRUE(second);
    // An entry line is the field name, the mask and two T/F flags.
    gkSetPictureMaskEntry(&grid, "Name", "###", false, true, false);
    EXPECT_EQ(grid.PictureMasks()->Strings(0), "Name\t###\tT\tF");
    // The entry is found ignoring case; the name and mask are replaced, the flags are kept as they
    // were.
    gkSetPictureMaskEntry(&grid, "NAME", "&&&", true, false, true);  // flags kept
    EXPECT_EQ(grid.PictureMasks()->Strings(0), "NAME\t&&&\tT\tF");
    gkGetPictureMaskEntry(&grid, "name", autoFill, second, mask);
    EXPECT_EQ(mask, "&&&");
    EXPECT_TRUE(autoFill);
    EXPECT_FALSE(second);
    // An empty mask removes the entry.
    gkSetPictureMaskEntry(&grid, "Name", "", false, true, true);
    EXPECT_EQ(grid.PictureMasks()->Count(), 0);
    EXPECT_TRUE(gkGetPictureMaskFromDataSet(&grid));
    // A data set without the property answers true.
    EXPECT_TRUE(gkGetPictureMaskFromDataSet(&ds));  // absent: True
    grid.SetPictureMaskFromDataSet(false);
    EXPECT_EQ(gkGetPictureMaskSource(&grid, &ds), &grid);
    grid.SetPictureMaskFromDataSet(true);
    // The data set has no mask list of its own, so the grid stays the source either way.
    EXPECT_EQ(gkGetPictureMaskSource(&grid, &ds), &grid);  // the data set has no list

    // Rich text by control type or by content.
    EXPECT_FALSE(gkIsRichTextField(ds.FieldByName("Name"), true));
    ds.Append();
    ds.FieldByName("Notes")->SetAsString("{\\rtf1 hello}");
    // The memo counts as rich text by its content only when the second argument is true.
    EXPECT_TRUE(gkIsRichTextField(ds.FieldByName("Notes"), true));
    EXPECT_FALSE(gkIsRichTextField(ds.FieldByName("Notes"), false));
    ds.Cancel();

    // A plain in-memory data set has none of the optional properties these read, so each answers
    // its empty value.
    EXPECT_EQ(gkGetDatabaseName(&ds), "");
    EXPECT_FALSE(gkGetOnInvalidValue(&ds).handler.has_value());
    EXPECT_FALSE(gkTableHasQuery(&ds));
    EXPECT_EQ(gkGetTablePictureMask(&ds, "Name"), "");
    EXPECT_EQ(gkGetLookupFields(&ds), nullptr);
    EXPECT_FALSE(gkGetWantReturns(&grid));
    EXPECT_FALSE(gkSkipDisableControls());
    EXPECT_EQ(gkStringsToText(controlType, true), "Name;CheckBox;Y;N");
    lookupLinks.SetText("a\nb\n");
    // With false the lines are joined by CR LF, with no line end after the last.
    EXPECT_EQ(gkStringsToText(lookupLinks, false), "a\r\nb");
    EXPECT_EQ(gkStringsToText(rtl::TStringList(), true), "");
}

TEST_F(GridFixture, DataSourceAndFieldByPropertyName)
{
    MakeData(1);
    // The grid takes a data source through the common routine.
    EXPECT_TRUE(gkshared::gkSetDataSource(grid, source.get()));
    EXPECT_EQ(grid->DataSource(), source.get());
    EXPECT_EQ(gkshared::gkGetDataSource(grid), source.get());
    // A grid shows no single field, so setting a data field is refused and reading one gives "".
    EXPECT_FALSE(gkshared::gkSetDataField(grid, "ID"));  // a grid shows no single field
    EXPECT_EQ(gkshared::gkGetDataField(grid), "");
    EXPECT_FALSE(gkshared::gkSetBorderStyle(grid, true));
    // The recording window system reports a 1024 by 768 work area.
    EXPECT_EQ(gkshared::gkGetWorkArea(), (ui::TRect{0, 0, 1024, 768}));

    // A key posted with a shift key held arrives with that shift state.
    std::vector<std::string> keys;
    grid->OnKeyDown = [&](classes::TObject*, ui::TKey& key, ui::TShiftState shift) {
        keys.push_back(std::to_string(key) + (shift.Contains(ui::ssShift) ? "+shift" : ""));
    };
    // The shift key is held only while the key is posted: it is up again afterwards, yet the
    // delivered key still carries it.
    gkshared::gkPostKeyWithShift(*grid, ui::VK_TAB, ui::VK_SHIFT);
    EXPECT_FALSE(ui::IsKeyDown(ui::VK_SHIFT));
    // The queued key reaches the grid only when the window system's queue is delivered.
    ws.queue.DeliverAll();
    EXPECT_EQ(keys, (std::vector<std::string>{"9+shift"}));
}

TEST_F(GridFixture, DestroyingTheFocusedGridRemovesTheKeyFilter)
{
    MakeData(1);
    ShowAndOpen();
    grid->SetFocus();
    EXPECT_TRUE(TgkDBGridPrivate::KeyFilterInstalled());
    // The form owns the grid, so destroying the form destroys the focused grid, which takes its
    // key filter away.
    form.reset();
    EXPECT_FALSE(TgkDBGridPrivate::KeyFilterInstalled());
}

}  // namespace

namespace {

TEST(GridVocabulary, RasterOperationsAndFitModesByName)
{
    using namespace grid;
    struct Op {
        const char* name;
        ui::TCopyMode op;
    };
    // Names are exact, case included; an unknown or empty name falls back to cmSrcCopy.
    for (const Op& o : std::vector<Op>{{"Source Copy", ui::cmSrcCopy},
                                       {"Source Paint", ui::cmSrcPaint},
                                       {"Source And", ui::cmSrcAnd},
                                       {"Source Invert", ui::cmSrcInvert},
                                       {"Source Erase", ui::cmSrcErase},
                                       {"Not Source Copy", ui::cmNotSrcCopy},
                                       {"Not Source Erase", 0x001100A6},
                                       {"Merge Paint", ui::cmMergePaint},
                                       {"source paint", ui::cmSrcCopy},  // names are exact
                                       {"", ui::cmSrcCopy}})
        EXPECT_EQ(gkRasterOpOfName(o.name), o.op) << o.name;
    EXPECT_EQ(gkPictureFitOfName("Original Size"), pfOriginalSize);
    EXPECT_EQ(gkPictureFitOfName("Stretch To Fit"), pfStretchToFit);
    EXPECT_EQ(gkPictureFitOfName("Fit Height"), pfFitHeight);
    EXPECT_EQ(gkPictureFitOfName("Fit Width"), pfFitWidth);
    EXPECT_EQ(gkPictureFitOfName("Shrink To Fit"), pfShrinkToFit);
    // "Tile" is not a fit mode for pictures and gives pfNone.
    EXPECT_EQ(gkPictureFitOfName("Tile"), pfNone);
}

TEST_F(GridFixture, CheckBoxCellsFollowTheirValue)
{
    MakeData(3);
    // Each line is field;type;parameters: CITY is a check box with "c2;no" as its parameters.
    grid->ControlType()->SetText("CITY;CheckBox;c2;no\nNAME;Combo;x\n");
    ShowAndOpen();
    // One cached entry per grid column, the indicator included: 1 + 3 = 4.
    ASSERT_EQ(grid->ColInfoCache().size(), 4u);
    EXPECT_EQ(grid->ColInfoCache()[3].ControlType, "CheckBox");
    EXPECT_EQ(grid->ColInfoCache()[3].ControlParameters, "c2;no");
    // The Combo line for NAME is dropped, as the form holds no control named by it.
    EXPECT_EQ(grid->ColInfoCache()[2].ControlType, "");  // a Combo naming no control of the form is dropped
    ui::TRecordingDevice& device =
        dynamic_cast<ui::TRecordingDevice&>(*TgkDBGridPrivate(*grid).GetDrawCanvas()->Device());
    // Ticks are counted as the Polyline entries the device logs.
    const auto ticks = [&] {
        return std::count_if(device.Log().begin(), device.Log().end(),
                             [](const std::string& l) { return l.rfind("Polyline(", 0) == 0; });
    };
    for (int row = 1; row <= 3; ++row) {
        device.ClearLog();
        EXPECT_TRUE(grid->DrawCellControl(3, row, grid->CellRect(3, row), {}));
        // Only the record on row 2 is "c2", so only it draws a checked box (three tick lines); the
        // others draw an empty box.
        EXPECT_EQ(ticks(), row == 2 ? 3 : 0) << row;  // "c2" is checked: three tick lines
    }
    EXPECT_FALSE(grid->DrawCellControl(2, 1, grid->CellRect(2, 1), {}));  // not the check-box painter's
    EXPECT_FALSE(grid->DrawCellControl(1, 1, grid->CellRect(1, 1), {}));  // no control type
    // Painting other rows' cells moves to their records, and the active record is restored
    // afterwards.
    EXPECT_EQ(ds->RecNo(), 1);  // the active record came back
}

TEST_F(GridFixture, TooManyMappedColumnsRaiseAndReleaseTheLayout)
{
    MakeData(2);
    ShowAndOpen();
    std::string many;
    // 257 lines naming ID, one more than the map allows.
    for (int i = 0; i <= TgkGridDataLink::kMaxMapSize; ++i) many += "ID\t4\tNo\n";
    grid->Selected()->SetText(many);
    try {
        grid->SetUseTFields(false);
        FAIL() << "no error";
    } catch (const ui::EInvalidGridOperation& e) {
        EXPECT_STREQ(e.what(), "Grid requested to display more than 256 columns");
    }
    // The map keeps the mappings made before the refused one, up to the limit.
    EXPECT_EQ(grid->DataLink().FieldCount(), TgkGridDataLink::kMaxMapSize);
    // The update lock is released although the layout raised, so later layouts still run.
    EXPECT_EQ(TgkDBGridPrivate(*grid).UpdateLock(), 0);
    grid->Selected()->SetText("NAME\t5\tN\n");
    grid->LayoutChanged();  // the layout runs again
    // A valid list then lays out normally: one column plus the indicator.
    EXPECT_EQ(MappedNames(*grid), (std::vector<std::string>{"NAME"}));
    EXPECT_EQ(grid->ColCount(), 2);
}

TEST_F(GridFixture, TitleFontFollowsTheParentFontUntilItIsSetItself)
{
    MakeData(1);
    ShowAndOpen();
    form->Font()->SetSize(14);
    EXPECT_TRUE(grid->ParentFont());
    // While ParentFont is set the title font follows the form's size.
    EXPECT_EQ(grid->TitleFont()->Size(), 14);
    grid->TitleFont()->SetSize(9);
    // Setting the title font's size itself ends ParentFont, so later changes of the form's font no
    // longer reach it.
    EXPECT_FALSE(grid->ParentFont());
    form->Font()->SetSize(20);
    EXPECT_EQ(grid->TitleFont()->Size(), 9);
}

TEST_F(GridFixture, FooterStripComesOffTheRows)
{
    MakeData(30);
    ShowAndOpen();
    ASSERT_EQ(grid->VisibleRowCount(), 10);
    int footerUpdates = 0;
    grid->OnUpdateFooter = [&](classes::TObject*) { ++footerUpdates; };
    // A 40-pixel footer, shown by dgShowFooter.
    grid->SetFooterHeight(40);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    // The strip spans the client width from 160; its bottom stays at 199, one above the client
    // height of 200.
    EXPECT_EQ(grid->GetFooterRect(), (ui::TRect{0, 160, 384, 199}));  // the strip's last pixel row stays free
    EXPECT_EQ(grid->VisibleRowCount(), 8);  // (160 - 18) / 17
    EXPECT_EQ(grid->DataLink().BufferCount(), 8);
    grid->LayoutChanged();
    ds->Next();
    // The footer is asked to update at least once after the layout and the move to another record.
    EXPECT_GE(footerUpdates, 1);
}

}  // namespace

namespace {

TEST_F(GridFixture, HighlightFollowsSelectionFocusAndTheActiveRecordColour)
{
    MakeData(3);
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    ShowAndOpen();
    struct Case {
        const char* name;
        bool focused;
        bool alwaysShow;
        rtl::TColor activeColor;
        ui::TGridDrawState state;
        int row;
        bool expected;
    };
    // A selected cell is highlighted only while the grid is focused or dgAlwaysShowSelection is
    // set; the current row is highlighted unless an active-record colour paints it instead; other
    // rows never are.
    const std::vector<Case> cases = {
        {"selected, focused", true, false, rtl::clNone, {ui::gdSelected}, 2, true},
        {"selected, unfocused", false, false, rtl::clNone, {ui::gdSelected}, 2, false},
        {"selected, unfocused, always shown", false, true, rtl::clNone, {ui::gdSelected}, 2, true},
        {"current row, focused", true, false, rtl::clNone, {}, 1, true},
        {"current row with an active-record colour", true, false, rtl::clYellow, {}, 1, false},
        {"another row", true, false, rtl::clNone, {}, 2, false},
    };
    for (const Case& c : cases) {
        // The focus goes to the grid or to the other edit, so the unfocused cases really run
        // without focus.
        if (c.focused)
            grid->SetFocus();
        else
            other->SetFocus();
        grid->SetOptions(c.alwaysShow ? grid->Options() | TgkDBGridOptions{dgAlwaysShowSelection}
                                      : grid->Options() - TgkDBGridOptions{dgAlwaysShowSelection});
        grid->PaintOptions()->SetActiveRecordColor(c.activeColor);
        EXPECT_EQ(grid->HighlightCell(1, c.row, c.state), c.expected) << c.name;
    }
    // Multi-selection asks the selected records instead (none in the core).
    grid->SetFocus();
    // With dgMultiSelect the highlight asks the selected records instead, and there are none.
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgMultiSelect});
    EXPECT_FALSE(grid->HighlightCell(1, 1, {ui::gdSelected}));
}

TEST_F(GridFixture, ColumnEnteredOnceTheWindowExistsWhenActivatedBefore)
{
    MakeData(2);
    int entered = 0, footers = 0;
    grid->OnColEnter = [&](classes::TObject*) { ++entered; };
    grid->OnUpdateFooter = [&](classes::TObject*) { ++footers; };
    grid->SetDataSource(source.get());
    // The data set opens before the form is shown, while the grid has no window yet: no column is
    // entered then.
    ds->Open();
    EXPECT_EQ(entered, 0);
    form->Show();
    // Showing the form enters the column once, and the footer is updated.
    EXPECT_EQ(entered, 1);
    EXPECT_GE(footers, 1);
    ds->Close();
    // With the window there, opening again enters the column at once.
    ds->Open();  // with the window there: at once
    EXPECT_EQ(entered, 2);
}

}  // namespace


// Cells with controls, offscreen over an in-memory data set: check boxes toggled by Space
// and by the mouse, and the texts of cells whose controls show a field their own way.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grid/DBGrid_p.h"
#include "grid/PublishedDBGrid.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/gkshared/StandInCellControls.h"

namespace {

using grid::TgkDBGrid;

// Fixture for check-box cells: a mouse-click helper, plus dialogs that live as long as each test.
class CheckBoxCells : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    // Clicks at a point 4 pixels right of and 3 below the cell's top-left corner, so the grid
    // hit-tests it to (col, row). For example, a cell at Left 100 and Top 20 gets its press and
    // release at (104, 23).
    void Click(int col, int row)
    {
        const ui::TRect cell = grid->CellRect(col, row);
        const auto at = ui::MakeLParam(cell.Left + 4, cell.Top + 3);
        grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at);
        grid->Perform(ui::WM_LBUTTONUP, 0, at);
    }

    ui::TScriptedDialogs dialogs;
    // Declared after `dialogs`: members are built in declaration order, and this scope takes
    // `dialogs` by reference, so `dialogs` must already exist.
    ui::TDialogServiceScope scope{dialogs};
};

// CITY is the check-box column (grid column 3); the first record holds the checked value.
TEST_F(CheckBoxCells, SpaceAndClicksToggleOnlyWhereEditingIsAllowed)
{
    // Space keys the current cell. ClickCurrent clicks CITY while it is already current.
    // ClickOther starts on another column, so the click also moves the current cell there.
    enum class Act { Space, ClickCurrent, ClickOther };
    struct Case {
        const char* what;
        std::function<void(TgkDBGrid&, db::TDataSet&)> prepare;
        Act act;
        // The CITY value expected afterwards: "off" where the checked "c1" of the first record was
        // toggled, "c1" where nothing changed.
        const char* city;
    };
    const auto nothing = [](TgkDBGrid&, db::TDataSet&) {};
    const auto singleClick = [](TgkDBGrid& g, db::TDataSet&) {
        grid::TgkEditControlOptions options = g.EditControlOptions();
        options.Include(grid::ecoCheckboxSingleClick);
        g.SetEditControlOptions(options);
    };
    // Makes the data set's CITY field read-only, leaving grid and column editable.
    const auto readOnlyField = [](TgkDBGrid&, db::TDataSet& d) { d.FieldByName("CITY")->SetReadOnly(true); };
    // Drops the data set's fields as the column source and gives the grid its own tab-separated
    // column list. Only CITY's line carries a fourth item, T, the column flag these cases expect
    // to block toggling.
    const auto readOnlyColumn = [](TgkDBGrid& g, db::TDataSet&) {
        g.SetUseTFields(false);
        g.Selected()->SetText("ID\t4\tID\nNAME\t8\tName\nCITY\t4\tCity\tT\n");
        g.ApplySelected();
    };
    const auto readOnlyGrid = [](TgkDBGrid& g, db::TDataSet&) { g.SetReadOnly(true); };
    // A click that moves to the cell leaves "c1" unless ecoCheckboxSingleClick is on. Every
    // read-only case, single click included, leaves "c1".
    const std::vector<Case> cases = {
        {"Space", nothing, Act::Space, "off"},
        {"click on the current cell", nothing, Act::ClickCurrent, "off"},
        {"click moving to the cell", nothing, Act::ClickOther, "c1"},
        {"single click moving to the cell", singleClick, Act::ClickOther, "off"},
        {"Space, read-only field", readOnlyField, Act::Space, "c1"},
        {"click, read-only field", readOnlyField, Act::ClickCurrent, "c1"},
        {"Space, column flag T", readOnlyColumn, Act::Space, "c1"},
        {"click, column flag T", readOnlyColumn, Act::ClickCurrent, "c1"},
        {"Space, read-only grid", readOnlyGrid, Act::Space, "c1"},
        {"click, read-only grid", readOnlyGrid, Act::ClickCurrent, "c1"},
        {"single click, read-only grid", [&](TgkDBGrid& g, db::TDataSet& d) { singleClick(g, d); readOnlyGrid(g, d); },
         Act::ClickOther, "c1"},
    };
    // SetUp and TearDown run inside the loop, so each case starts from a fresh grid, data set and
    // options.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        MakeData(3);
        // CITY shows as a check box whose checked value is c1 and unchecked value is off, so a
        // toggle of the first record writes "off".
        grid->ControlType()->SetText("CITY;CheckBox;c1;off\n");
        ShowAndOpen();
        c.prepare(*grid, *ds);
        grid->SetFocus();
        // Selected index 2 is CITY (grid column 3), as the later Col() check expects; index 0
        // starts the ClickOther cases elsewhere.
        grid->SetSelectedIndex(c.act == Act::ClickOther ? 0 : 2);
        switch (c.act) {
        case Act::Space: {
            ui::TKey key = ui::VK_SPACE;
            grid->KeyDown(key, {});
            break;
        }
        case Act::ClickCurrent:
        case Act::ClickOther:
            // Row 1 is the first data row under the titles, so in every case the click lands on
            // the first record's CITY.
            Click(3, 1);
            break;
        }
        // Whether or not the value toggled, each case must end on CITY of record ID 1.
        EXPECT_EQ(grid->Col(), 3);
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
        EXPECT_EQ(ds->FieldByName("CITY")->AsString(), c.city);
        // Drops any edit the toggle began before the fixture is torn down.
        ds->Cancel();
        TearDown();
    }
}

// A calculated check-box field named "selected" selects records instead of changing data,
// also in a grid that cannot edit.
TEST_F(CheckBoxCells, TheSelectedColumnSelectsRecords)
{
    // The expectations are the same for an editable and a read-only grid.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        SetUp();
        MakeData(3);
        // Builds persistent fields in the order ID, NAME, Selected. This puts Selected in grid
        // column 3, and kind 2 marks the calculated one.
        for (const auto& [name, kind] : {std::pair{"ID", 0}, {"NAME", 1}, {"Selected", 2}}) {
            // Both branches are cast to TField* so the conditional has one type.
            db::TField* f = kind == 0 ? static_cast<db::TField*>(new db::TIntegerField(ds.get()))
                                      : static_cast<db::TField*>(new db::TStringField(ds.get()));
            f->SetFieldName(name);
            if (kind == 2) f->SetFieldKind(db::fkCalculated);
            f->SetDataSet(ds.get());
        }
        // Selected shows as a check box with T checked and F unchecked.
        grid->ControlType()->SetText("Selected;CheckBox;T;F\n");
        ShowAndOpen();
        grid->SetReadOnly(readOnly);
        grid->SetFocus();
        grid->SetSelectedIndex(2);
        ASSERT_TRUE(grid->IsSelectedCheckColumn(3));
        ui::TKey key = ui::VK_SPACE;
        grid->KeyDown(key, {});
        // Space on the current record selects it. The click on the same record's cell then
        // deselects it, and the data set never leaves browse state.
        EXPECT_EQ(grid->SelectedCount(), 1);
        Click(3, 1);
        EXPECT_EQ(grid->SelectedCount(), 0);
        EXPECT_EQ(ds->State(), db::dsBrowse);
        TearDown();
    }
}

// The cell text of controls that show a field their own way, of rich-text blobs, and of
// columns whose control cannot be used.
class CellTexts : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    // Replaces the fixture's data with two records. Record 1 holds PRICE 12.5 and an RTF note;
    // record 2 holds PRICE 3.0 and a plain two-line note.
    void MakePriceData()
    {
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger}, {"PRICE", db::ftFloat}, {"NOTES", db::ftMemo}};
        ds->AddRow({db::TVariant(1), db::TVariant(12.5), db::TVariant("{\\rtf1 \\b bold\\b0  plain}")});
        ds->AddRow({db::TVariant(2), db::TVariant(3.0), db::TVariant("first line\nsecond")});
        source->SetDataSet(ds.get());
    }
};

TEST_F(CellTexts, ControlsAndRichTextGiveTheirOwnCellText)
{
    // ownText sets the edit's showOwnText, disable turns on ecoDisableCustomControls, and reader
    // installs a rich-text reader for the case. id is the record (1-based), and dataCol is the
    // data column asked for (1 PRICE, 2 NOTES).
    struct Case {
        const char* what;
        const char* controlType;
        bool ownText;
        bool disable;
        bool reader;
        int id;
        int dataCol;
        const char* text;
    };
    // With format 0.00, 12.5 displays as "12.50" but its field text is "12.5". Only "12.5" has a
    // radio caption, so record 2 (3.0) gives "". Without a reader, or with custom controls
    // disabled, the rich-text blob shows "(Memo)".
    const std::vector<Case> cases = {
        {"plain column", "", false, false, false, 1, 1, "12.50"},
        {"edit showing display text", "PRICE;CustomEdit;PriceEdit", false, false, false, 1, 1, "12.50"},
        {"edit showing the field's text", "PRICE;CustomEdit;PriceEdit", true, false, false, 1, 1, "12.5"},
        {"custom controls disabled", "PRICE;CustomEdit;PriceEdit", true, true, false, 1, 1, "12.50"},
        {"entry naming no control", "PRICE;CustomEdit;Nowhere", true, false, false, 1, 1, "12.50"},
        {"radio group caption", "PRICE;Combo;PriceRadio", false, false, false, 1, 1, "Twelve and a half"},
        {"radio group, no caption", "PRICE;Combo;PriceRadio", false, false, false, 2, 1, ""},
        {"rich text", "NOTES;RichEdit;PriceEdit", false, false, true, 1, 2, "bold plain"},
        {"plain blob as rich text", "NOTES;RichEdit;PriceEdit", false, false, true, 2, 2, "first line\nsecond"},
        {"rich text without reader", "NOTES;RichEdit;PriceEdit", false, false, false, 1, 2, "(Memo)"},
        {"rich text disabled", "NOTES;RichEdit;PriceEdit", false, true, true, 1, 2, "(Memo)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Optional so the reader scope exists only for cases that ask for it and ends with the
        // loop iteration.
        std::optional<gridtest::TRichReaderScope> reader;
        if (c.reader) reader.emplace();
        MakePriceData();
        auto* edit = new gridtest::TTestCellEdit(form.get());
        edit->SetName("PriceEdit");
        edit->SetParent(form.get());
        edit->showOwnText = c.ownText;
        auto* radio = new gridtest::TTestRadioGroup(form.get());
        radio->SetName("PriceRadio");
        radio->SetParent(form.get());
        // Maps the field text "12.5" to its caption.
        radio->captions = {{"12.5", "Twelve and a half"}};
        grid->ControlType()->SetText(c.controlType);
        if (c.disable) {
            grid::TgkEditControlOptions options = grid->EditControlOptions();
            options.Include(grid::ecoDisableCustomControls);
            grid->SetEditControlOptions(options);
        }
        ShowAndOpen();
        // The format makes display text and field text differ, which is what the ownText cases
        // tell apart.
        static_cast<db::TFloatField*>(ds->FieldByName("PRICE"))->SetDisplayFormat("0.00");
        // Moves from the first record; for example, id 2 moves by 1.
        ds->MoveBy(c.id - 1);
        EXPECT_EQ(grid->GetFieldValue(c.dataCol), c.text);
        TearDown();
    }
}

// A number an edit shows as the field's own text reads from the left; shown as the display
// text it keeps the field's right alignment.
TEST_F(CellTexts, AnEditsOwnTextIsWrittenFromTheLeft)
{
    for (const bool ownText : {false, true}) {
        SCOPED_TRACE(ownText);
        SetUp();
        MakePriceData();
        auto* edit = new gridtest::TTestCellEdit(form.get());
        edit->SetName("PriceEdit");
        edit->SetParent(form.get());
        edit->showOwnText = ownText;
        grid->ControlType()->SetText("PRICE;CustomEdit;PriceEdit\n");
        ShowAndOpen();
        static_cast<db::TFloatField*>(ds->FieldByName("PRICE"))->SetDisplayFormat("0.00");
        // The first paint sizes the bitmap. The log is cleared, so only the second paint is read.
        ui::TRecordingCanvas target;
        grid->PaintTo(target);
        auto& device =
            dynamic_cast<ui::TRecordingDevice&>(*grid::TgkDBGridPrivate(*grid).DrawBitmap()->Canvas()->Device());
        device.ClearLog();
        grid->PaintTo(target);
        // Quoted because the device log quotes the drawn text.
        const std::string text = ownText ? "\"12.5\"" : "\"12.50\"";
        const ui::TRect cell = grid->CellRect(2, 1);
        std::string line;
        // Keeps the last log line that starts with "Text(" and draws the price; rfind at position
        // 0 is a prefix test.
        for (const std::string& l : device.Log())
            if (l.rfind("Text(", 0) == 0 && l.find(text) != std::string::npos) line = l;
        ASSERT_FALSE(line.empty());
        // Parses the leading number after "Text(" as the text's x; stoi stops at the first
        // non-digit.
        const int x = std::stoi(line.substr(5));
        // The field's own text starts 2 pixels inside the cell; right-aligned display text starts
        // further right.
        if (ownText)
            EXPECT_EQ(x, cell.Left + 2) << line;
        else
            EXPECT_GT(x, cell.Left + 2) << line;
        TearDown();
    }
}

// A plain edit named by a "CustomEdit" entry: painting lays it over the current cell with the
// cell's text; characters and Alt+Down reach it; it goes when the focus leaves the grid and
// when the cell scrolls out of view; with custom controls disabled the cell paints its text.
class PlacedEdit : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    // Forty records give the grid room to scroll. The edit starts away from any cell, so matching
    // CellRect later shows the grid moved it. `other` is a second focus target. The setup ends on
    // NAME of record 3.
    void SetUpEdit(bool disabled)
    {
        MakeData(40);
        edit = new gridtest::TTestCellEdit(form.get());
        edit->SetName("NameEdit");
        edit->SetParent(form.get());
        edit->SetBounds(300, 250, 50, 20);
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        grid->ControlType()->SetText("NAME;CustomEdit;NameEdit\n");
        if (disabled) {
            grid::TgkEditControlOptions options = grid->EditControlOptions();
            options.Include(grid::ecoDisableCustomControls);
            grid->SetEditControlOptions(options);
        }
        ShowAndOpen();
        grid->SetFocus();
        grid->SetSelectedIndex(1);
        ds->MoveBy(2);
    }
    // What the grid drew into its bitmap in one paint.
    std::vector<std::string> Paint()
    {
        ui::TRecordingCanvas target;
        // Paints once before taking the device, because the bitmap only exists after the first
        // paint.
        auto& device = [&]() -> ui::TRecordingDevice& {
            grid->PaintTo(target);  // sizes the bitmap on the first paint
            return dynamic_cast<ui::TRecordingDevice&>(*grid::TgkDBGridPrivate(*grid).DrawBitmap()->Canvas()->Device());
        }();
        device.ClearLog();
        grid->PaintTo(target);
        return device.Log();
    }
    static bool Drew(const std::vector<std::string>& log, const std::string& text)
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    gridtest::TTestCellEdit* edit = nullptr;
    ui::TEdit* other = nullptr;
};

TEST_F(PlacedEdit, LaidOverTheCurrentCellWithItsText)
{
    SetUpEdit(false);
    const std::vector<std::string> log = Paint();
    EXPECT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_EQ(edit->Parent(), grid);
    // Record 3's NAME, as MakeData names it.
    EXPECT_EQ(edit->Text(), "name 3");
    EXPECT_EQ(edit->BoundsRect(), grid->CellRect(2, grid->Row()));
    EXPECT_TRUE(edit->Visible());
    EXPECT_FALSE(Drew(log, "name 3"));  // the edit covers the cell

    grid->Perform(ui::WM_CHAR, 'x', 0);
    ui::TKey key = ui::VK_DOWN;
    grid->KeyDown(key, {ui::ssAlt});
    // A zeroed key shows the grid consumed Alt+Down rather than handling it itself.
    EXPECT_EQ(key, 0);
    // Drains the queue so what the grid passed on has reached the edit before its log is checked.
    while (ws.queue.DeliverOne()) {
    }
    EXPECT_EQ(edit->received, (std::vector<std::string>{"char x", "key 40 alt"}));
}

TEST_F(PlacedEdit, HiddenWhenTheFocusLeavesOrTheCellScrollsOut)
{
    for (const bool scroll : {false, true}) {
        SCOPED_TRACE(scroll ? "scrolled out" : "focus left");
        SetUp();
        SetUpEdit(false);
        Paint();
        ASSERT_TRUE(edit->Visible());
        if (scroll) {
            // A 120-pixel-wide grid scrolled to left column 3 puts NAME (column 2) out of view.
            grid->SetBounds(0, 0, 120, 200);
            grid->SetLeftCol(3);
        } else {
            other->SetFocus();
            // The exit message is sent explicitly after the focus moves.
            grid->Perform(ui::CM_EXIT);
        }
        EXPECT_FALSE(edit->Visible());
        if (!scroll) {
            // Only leaving the grid clears the current control; scrolling just hides it.
            EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
        }
        TearDown();
    }
}

TEST_F(PlacedEdit, AnUnboundEditLeavesTheOtherCellsTheirText)
{
    SetUpEdit(false);
    const std::vector<std::string> log = Paint();
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    // The grid paints the other records' NAME cells itself, since only the current cell is
    // covered.
    for (const char* text : {"name 1", "name 2", "name 4", "name 5"}) EXPECT_TRUE(Drew(log, text)) << text;
    EXPECT_FALSE(Drew(log, "name 3")) << "the edit covers the current cell";
}

TEST_F(PlacedEdit, TakenIntoTheGridItLosesThe3DLook)
{
    // A control with the stored 3D look: another data grid named as the cell's control.
    MakeData(10);
    auto* inner = new TgkDBGrid(form.get());
    inner->SetName("NameGrid");
    inner->SetParent(form.get());
    inner->SetBounds(300, 250, 50, 20);
    grid->ControlType()->SetText("NAME;CustomEdit;NameGrid\n");
    ShowAndOpen();
    grid->SetFocus();
    grid->SetSelectedIndex(1);
    // The inner grid starts with the stored 3D look, so its loss after the paint comes from being
    // laid into the cell.
    ASSERT_TRUE(classes::GetBoolProp(*inner, "Ctl3D", false));
    Paint();
    ASSERT_EQ(inner->Parent(), grid);
    EXPECT_FALSE(classes::GetBoolProp(*inner, "Ctl3D", true));
}

TEST_F(PlacedEdit, AlwaysShowingTheEditorHandsTheFocusToTheControlOrShowsTheEditor)
{
    SetUpEdit(false);
    // With editing always shown, the current cell's control should take the focus itself.
    grid->SetOptions(grid->Options() | grid::TgkDBGridOptions{grid::dgEditing, grid::dgAlwaysShowEditor});
    grid->SetFocus();
    grid->SetSelectedIndex(1);
    Paint();
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_TRUE(edit->Focused()) << "the control over the cell takes the keys";

    // A cell the grid edits itself: its editor, and no control.
    grid->SetFocus();
    // Index 0 is ID, which has no control entry, so the grid's own in-place editor appears.
    grid->SetSelectedIndex(0);
    Paint();
    EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->Visible());
}

TEST_F(PlacedEdit, DisabledCustomControlsPaintTheText)
{
    SetUpEdit(true);
    const std::vector<std::string> log = Paint();
    EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
    // When disabled, the edit is never reparented into the grid.
    EXPECT_EQ(edit->Parent(), form.get());
    EXPECT_TRUE(Drew(log, "name 3"));
    grid->Perform(ui::WM_CHAR, 'x', 0);
    while (ws.queue.DeliverOne()) {
    }
    // Nothing typed into the grid is passed on to the edit.
    EXPECT_EQ(edit->received, std::vector<std::string>{});
}

}  // namespace

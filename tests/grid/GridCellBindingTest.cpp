// The published grid and the data-aware controls it lays over cells, offscreen over an
// in-memory data set: a control named by a column is bound to the grid's data source and the
// column's field, what is typed into it reaches the field when the grid moves on or is left,
// rows never scroll under dgRowSelect, and "URL-Link" cells show their URL display text.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "grid/DBGrid_p.h"
#include "grid/PublishedDBGrid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/StandInDataEdit.h"

namespace {

using grid::TgkDBGrid;
using gridtest::TStandInDataEdit;

class BoundCellControls : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    // NAME (grid column 2) and CITY (column 3) are edited by `edit`.
    void SetUpEdit(const std::string& controlType = "NAME;CustomEdit;DataEdit\nCITY;CustomEdit;DataEdit\n")
    {
        MakeData(5);
        edit = new TStandInDataEdit(form.get());
        edit->SetName("DataEdit");
        edit->SetParent(form.get());
        edit->SetBounds(300, 250, 50, 20);
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        grid->ControlType()->SetText(controlType);
        ShowAndOpen();
        grid->SetFocus();
    }
    // One paint, which lays the control over the current cell of the focused grid.
    void Paint()
    {
        ui::TRecordingCanvas target;
        grid->PaintTo(target);
    }
    std::vector<std::string> PaintLog()
    {
        Paint();
        auto& device =
            dynamic_cast<ui::TRecordingDevice&>(*grid::TgkDBGridPrivate(*grid).DrawBitmap()->Canvas()->Device());
        device.ClearLog();
        Paint();
        return device.Log();
    }
    static bool Drew(const std::vector<std::string>& log, const std::string& text)
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    TStandInDataEdit* edit = nullptr;
    ui::TEdit* other = nullptr;
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope{dialogs};
};

TEST_F(BoundCellControls, TheControlShowsTheFieldOfTheCellItIsOver)
{
    SetUpEdit();
    // Bound when the link became active (to the last column naming it), so that the column's
    // other cells paint their records.
    EXPECT_EQ(edit->DataSource(), source.get());
    EXPECT_EQ(edit->DataField(), "CITY");
    Paint();
    for (const char* city : {"c2", "c3", "c4"})
        EXPECT_NE(std::find(edit->painted.begin(), edit->painted.end(), city), edit->painted.end()) << city;

    // Over NAME and CITY in turn, as the current cell moves.
    grid->SetSelectedIndex(1);
    ds->MoveBy(2);
    Paint();
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_EQ(edit->DataSource(), source.get());
    EXPECT_EQ(edit->DataField(), "NAME");
    EXPECT_EQ(edit->Text(), "name 3");
    grid->SetSelectedIndex(2);
    Paint();
    EXPECT_EQ(edit->DataField(), "CITY");
    EXPECT_EQ(edit->Text(), "c3");
    EXPECT_EQ(edit->BoundsRect(), grid->CellRect(3, grid->Row()));
}

// A control the form bound to a field none of its columns shows keeps that field (an expand
// button bound to its detail count).
TEST_F(BoundCellControls, AControlBoundToAFieldOfItsOwnKeepsIt)
{
    MakeData(5);
    edit = new TStandInDataEdit(form.get());
    edit->SetName("DataEdit");
    edit->SetParent(form.get());
    edit->SetDataSource(source.get());
    edit->SetDataField("CITY");
    grid->ControlType()->SetText("ID;CustomEdit;DataEdit\n");
    ShowAndOpen();
    grid->SetFocus();
    grid->SetSelectedIndex(0);
    Paint();
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_EQ(edit->DataField(), "CITY");
    EXPECT_EQ(edit->Text(), "c1");
}

// The grid keeps the focus while the control over NAME takes text; what moves the grid on
// writes the text to NAME first.
TEST_F(BoundCellControls, WhatWasTypedReachesTheFieldWhenTheGridMovesOn)
{
    struct Case {
        const char* what;
        std::function<void(TgkDBGrid&, ui::TEdit&)> moveOn;
        int exits;
    };
    const std::vector<Case> cases = {
        {"Tab to the next column",
         [](TgkDBGrid& g, ui::TEdit&) {
             ui::TKey key = ui::VK_TAB;
             g.KeyDown(key, {});
         },
         1},
        {"Enter",
         [](TgkDBGrid& g, ui::TEdit&) {
             char key = '\r';
             g.KeyPress(key);
         },
         1},
        {"the focus goes to another control",
         [](TgkDBGrid&, ui::TEdit& o) { o.SetFocus(); }, 1},
        {"a click on another column",
         [](TgkDBGrid& g, ui::TEdit&) {
             const ui::TRect r = g.CellRect(1, g.Row());
             const auto at = ui::MakeLParam(r.Left + 3, r.Top + 3);
             g.Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at);
             g.Perform(ui::WM_LBUTTONUP, 0, at);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        SetUpEdit("NAME;CustomEdit;DataEdit\n");
        grid->SetSelectedIndex(1);
        ds->MoveBy(1);
        Paint();
        ASSERT_EQ(grid->CurrentCustomControl(), edit);
        ASSERT_TRUE(grid->Focused());
        edit->Type("X");
        EXPECT_EQ(ds->State(), db::dsEdit);
        Paint();  // the record's new state repaints the row: the typed text stays
        EXPECT_EQ(edit->Text(), "name 2X");
        c.moveOn(*grid, *other);
        EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "name 2X");
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
        EXPECT_EQ(edit->exits, c.exits);
        TearDown();
    }
}

// The focus going into the control over the cell does not leave it: the control is not told.
TEST_F(BoundCellControls, TheControlTheFocusGoesIntoIsNotToldItIsLeft)
{
    SetUpEdit("NAME;CustomEdit;DataEdit\n");
    grid->SetSelectedIndex(1);
    Paint();
    ASSERT_EQ(edit->Parent(), grid);
    edit->SetFocus();
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->exits, 0);
    EXPECT_TRUE(edit->Visible());
    edit->Type("Y");
    // Left with Tab (the key filter hands it to the grid): written once, then hidden.
    ui::TKey key = ui::VK_TAB;
    grid->KeyDown(key, {});
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "name 1Y");
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_FALSE(edit->Visible());
}

// Under dgRowSelect the rows never scroll: a top row set below the first data row goes back.
TEST_F(BoundCellControls, RowSelectKeepsTheTopRowAtTheFirstDataRow)
{
    struct Case {
        bool rowSelect, titles;
        int top;
    };
    for (const Case& c : std::vector<Case>{{true, true, 1}, {true, false, 0}, {false, true, 3}}) {
        SCOPED_TRACE(std::to_string(c.rowSelect) + " " + std::to_string(c.titles));
        SetUp();
        MakeData(40);
        ShowAndOpen();
        grid::TgkDBGridOptions options = grid->Options();
        if (c.rowSelect) options.Include(grid::dgRowSelect);
        if (!c.titles) options.Exclude(grid::dgTitles);
        grid->SetOptions(options);
        // The core's handling of the change (it fires OnLeftColChanged) runs once.
        int handled = 0;
        grid->OnLeftColChanged = [&](classes::TObject*, int) { ++handled; };
        grid->SetTopRow(3);
        EXPECT_EQ(grid->TopRow(), c.top);
        EXPECT_EQ(handled, 1);
        TearDown();
    }
}

TEST_F(BoundCellControls, LinkCellsShowTheirURLDisplayText)
{
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}, {"LINK", db::ftString, 60}};
    for (const char* link : {"MailTo:joe@example.org", "mailto:ann@example.org", "https://example.org/a#b",
                             "joe@example.org", "mailto"})
        ds->AddRow({db::TVariant(1), db::TVariant(link)});
    source->SetDataSet(ds.get());
    grid->ControlType()->SetText("LINK;URL-Link\n");
    ShowAndOpen();
    std::vector<std::string> shown;
    for (ds->First(); !ds->Eof(); ds->Next()) shown.push_back(grid->GetFieldValue(1));
    EXPECT_EQ(shown, (std::vector<std::string>{"joe@example.org", "ann@example.org", "https://example.org/a#b",
                                               "joe@example.org", "mailto"}));
    ds->First();
    const std::vector<std::string> log = PaintLog();
    EXPECT_TRUE(Drew(log, "\"joe@example.org\""));
    EXPECT_FALSE(Drew(log, "MailTo:"));
    // Without the control type the text is the field's.
    grid->ControlType()->Clear();
    grid->LayoutChanged();
    EXPECT_EQ(grid->GetFieldValue(1), "MailTo:joe@example.org");
}

}  // namespace

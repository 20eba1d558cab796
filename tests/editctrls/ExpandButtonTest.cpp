// The expand button: the scrolling arithmetic of an expansion, and, offscreen through the Qt
// backend over a master and a detail grid of in-memory data sets, expanding, collapsing
// (inner details first), Ctrl+Right and Ctrl+Left, the hidden glyph of "0", writing Expanded
// with its own value, and a failed expansion putting everything back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkExpandButton.h"
#include "grid/DBGrid_p.h"
#include "grid/PublishedDBGrid.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/db/MemDataSet.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

// Each case changes one or two fields of base and checks the scroll (Shift) and the row to stand
// on (DesiredRow, -1 for none).
TEST(gkExpandShift, RoomDecidesHowFarTheGridScrolls)
{
    struct Case {
        const char* name;
        TgkExpandShiftInput in;
        int shift;
        int desired;
    };
    TgkExpandShiftInput base;
    base.ClientHeight = 200;
    base.CellBottom = 40;
    base.DetailHeight = 100;
    base.DetailInitialHeight = 100;
    base.RowHeight = 18;
    base.LineWidth = 1;
    base.CurrentRow = 5;
    base.ActiveRow = 4;
    const auto with = [&base](auto change) {
        TgkExpandShiftInput in = base;
        change(in);
        return in;
    };
    // With base the detail ends at 40 + 100 = 140, inside the 200-pixel client, so no scroll. With
    // CellBottom 150 it ends 50 below; rows of 18 plus a line of 1 take 19 each, so three rows.
    // With 138 it ends 38 below, exactly two rows of 19, but three rows of 18 without lines.
    // ActiveRow 1 caps the shift at 1. A detail with buttons is measured by DetailInitialHeight
    // (100), not its DetailHeight of 20, so the shift stays 3.
    const std::vector<Case> cases{
        {"room enough", base, 0, -1},
        {"taller detail: need div (h + lines) + 1", with([](auto& in) { in.CellBottom = 150; }), 3, -1},
        {"row lines count", with([](auto& in) { in.CellBottom = 138; }), 2, -1},
        {"without row lines", with([](auto& in) {
             in.CellBottom = 138;
             in.LineWidth = 0;
         }),
         3, -1},
        {"never more than the active row", with([](auto& in) {
             in.CellBottom = 150;
             in.ActiveRow = 1;
         }),
         1, -1},
        {"a detail with buttons counts its first height", with([](auto& in) {
             in.CellBottom = 150;
             in.DetailHeight = 20;
             in.DetailHasButtons = true;
         }),
         3, -1},
        {"desired row with room", with([](auto& in) { in.DesiredRow = 2; }), 0, 2},
        {"desired row clamped by the scroll", with([](auto& in) {
             in.CellBottom = 150;
             in.DesiredRow = 6;
         }),
         0, 2},
        {"nested details choose the row", with([](auto& in) {
             in.ClientHeight = 300;
             in.CellBottom = 90;
             in.Titles = true;
             in.DetailHasButtons = true;
             in.ButtonHeight = 18;
             in.TitleRowHeight = 20;
             in.CurrentRow = 4;
         }),
         0, 4},
    };
    for (const Case& c : cases) {
        const TgkExpandShift out = gkExpandShift(c.in);
        EXPECT_EQ(out.Shift, c.shift) << c.name;
        EXPECT_EQ(out.DesiredRow, c.desired) << c.name;
    }
}

class ExpandFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::qt::Install(); }

    // Row 3 alone has KIDS "0", which the glyph test relies on; every other row has "2".
    static std::unique_ptr<dbtest::TMemDataSet> Data(int rows, const std::string& prefix)
    {
        auto ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger}, {"NAME", db::ftString, 20}, {"KIDS", db::ftString, 4}};
        for (int i = 1; i <= rows; ++i)
            ds->AddRow({db::TVariant(i), db::TVariant(prefix + std::to_string(i)), db::TVariant(i == 3 ? "0" : "2")});
        return ds;
    }

    void SetUp() override
    {
        ui::Application().Reset();
        // Any error reaching the application becomes a test failure instead of passing silently.
        ui::Application().OnException = [](classes::TObject*, const std::exception& e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
        };
        master = Data(8, "order ");
        detail = Data(3, "line ");
        masterSource.SetDataSet(master.get());
        detailSource.SetDataSet(detail.get());
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 500, 320);
        outer = new grid::TgkDBGrid(form.get());
        outer->SetParent(form.get());
        outer->SetBounds(0, 0, 480, 300);
        outer->SetDataSource(&masterSource);
        // The text ties the ID column to the component named "Expander", which is why the button
        // gets that name below.
        outer->ControlType()->SetText("ID;CustomEdit;Expander\n");
        inner = new grid::TgkDBGrid(form.get());
        inner->SetParent(form.get());
        inner->SetBounds(0, 0, 300, 100);
        inner->SetDataSource(&detailSource);
        button = new TgkExpandButton(form.get());
        button->SetName("Expander");
        button->SetParent(outer);
        button->SetDataSource(&masterSource);
        button->SetDataField("KIDS");
        // Assigning the grid hides it until the button expands.
        button->SetGrid(inner);
        button->OnBeforeExpand = [this](classes::TObject*) { events.push_back("before expand"); };
        button->OnAfterExpand = [this](classes::TObject*) { events.push_back("after expand"); };
        button->OnBeforeCollapse = [this](classes::TObject*) { events.push_back("before collapse"); };
        button->OnAfterCollapse = [this](classes::TObject*) { events.push_back("after collapse"); };
        form->Show();
        master->Open();
        detail->Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*form), gwtest::kHangMs));
        outer->SetFocus();
        // The second order leaves a row above the current one.
        master->Next();  // the second order
        // Puts the button over the current cell; the first test asserts that it is placed there.
        outer->PlaceCellControl();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The application outlives the fixture, so the handler is removed before the next test.
        ui::Application().OnException = nullptr;
        form.reset();
    }

    // Members are destroyed in reverse order: the form's grids and button go before the sources
    // and data sets they point at.
    std::unique_ptr<dbtest::TMemDataSet> master, detail;
    db::TDataSource masterSource{nullptr}, detailSource{nullptr};
    std::unique_ptr<ui::TForm> form;
    grid::TgkDBGrid* outer = nullptr;
    grid::TgkDBGrid* inner = nullptr;
    TgkExpandButton* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(ExpandFixture, ExpandingShowsTheDetailUnderTheRowAndCollapsingPutsItBack)
{
    ASSERT_EQ(outer->PlacedControl(), button);
    EXPECT_FALSE(inner->Visible()) << "assigning the detail hides it";
    const int row = outer->Row();
    const int rowHeight = outer->RowHeights(row);
    button->SetExpanded(true);
    EXPECT_TRUE(button->Expanded());
    EXPECT_TRUE(inner->Visible());
    EXPECT_EQ(inner->Parent(), outer);
    // The detail sits right under the button, 11 pixels to its right, and the row grows by the
    // detail's height less one.
    EXPECT_EQ(inner->Top(), button->Top() + button->Height());
    EXPECT_EQ(inner->Left(), button->Left() + 11);
    EXPECT_EQ(outer->RowHeights(row), rowHeight + inner->Height() - 1);
    EXPECT_TRUE(grid::TgkDBGridPrivate(*outer).PlacedExpandButtonExpanded());
    EXPECT_EQ(events, (std::vector<std::string>{"before expand", "after expand"}));
    // Expanding is only true during an expansion and is back to false once it ends.
    EXPECT_FALSE(grid::TgkDBGridPrivate(*outer).Expanding());
    EXPECT_EQ(button->DesiredRow, -1);

    events.clear();
    button->SetExpanded(true);
    EXPECT_TRUE(events.empty()) << "its own value again fires nothing";

    button->SetExpanded(false);
    EXPECT_FALSE(inner->Visible());
    EXPECT_EQ(outer->RowHeights(row), outer->DefaultRowHeight());
    // Collapsing restores the row height and clears the record offset the expansion set.
    EXPECT_EQ(grid::TgkDBGridPrivate(*outer).RecordOffset(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"before collapse", "after collapse"}));
}

TEST_F(ExpandFixture, TheGridKeepsTheButtonPlacedWhileItExpands)
{
    // A data change normally takes the control off the current cell; one that comes while the
    // button expands (here from its before-expand handler) must leave the button where it is.
    struct Case {
        const char* name;
        bool duringExpansion;
        bool stillShown;
    };
    const std::vector<Case> cases{
        {"a data change at rest hides the cell control", false, false},
        {"a data change while expanding leaves it", true, true},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the fixture so the earlier case's data change does not carry over.
        // The test's own TearDown then finds the form already freed, and resetting an empty
        // unique_ptr does nothing.
        SetUp();
        ASSERT_EQ(outer->PlacedControl(), button) << c.name;
        const auto change = [this] { master->DataEvent(db::deDataSetChange); };
        if (c.duringExpansion) {
            // The handler holds change by reference; change outlives the SetExpanded call that
            // fires it.
            button->OnBeforeExpand = [&change](classes::TObject*) { change(); };
            button->SetExpanded(true);
            EXPECT_TRUE(button->Expanded()) << c.name;
        } else {
            change();
        }
        EXPECT_EQ(button->Visible(), c.stillShown) << c.name;
        TearDown();
    }
}

TEST_F(ExpandFixture, ScrollingTheGridCloses)
{
    button->SetExpanded(true);
    ASSERT_TRUE(inner->Visible());
    // Scrolling by one row is enough to collapse the detail.
    outer->SetTopRow(outer->TopRow() + 1);
    EXPECT_FALSE(button->Expanded());
    EXPECT_FALSE(inner->Visible());
}

TEST_F(ExpandFixture, CtrlRightExpandsAndCtrlLeftCollapses)
{
    QWidget* w = ui::qt::WidgetOf(*outer);
    QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(button->Expanded());
    // Ctrl+Left is sent with the focus back on the outer grid.
    outer->SetFocus();
    QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(button->Expanded());
    EXPECT_FALSE(inner->Visible());
    // The registered message opens it too.
    button->Perform(gkExpandDropDownMessage());
    EXPECT_TRUE(button->Expanded());
}

TEST_F(ExpandFixture, CollapsingClosesTheInnerDetailFirst)
{
    auto deepest = Data(2, "part ");
    db::TDataSource deepSource(nullptr);
    deepSource.SetDataSet(deepest.get());
    // A third level: the inner grid gets its own button, named to match the inner column text,
    // showing the third grid.
    auto* third = new grid::TgkDBGrid(form.get());
    third->SetParent(form.get());
    third->SetBounds(0, 0, 200, 60);
    third->SetDataSource(&deepSource);
    deepest->Open();
    inner->ControlType()->SetText("ID;CustomEdit;InnerExpander\n");
    auto* innerButton = new TgkExpandButton(form.get());
    innerButton->SetName("InnerExpander");
    innerButton->SetParent(inner);
    innerButton->SetGrid(third);
    button->SetExpanded(true);
    // Expanding moves the inner grid, so its button is placed in its cell again before it expands.
    inner->PlaceCellControl();
    innerButton->SetExpanded(true);
    ASSERT_TRUE(third->Visible());
    std::vector<std::string> order;
    innerButton->OnAfterCollapse = [&order](classes::TObject*) { order.push_back("inner"); };
    button->OnAfterCollapse = [&order](classes::TObject*) { order.push_back("outer"); };
    button->SetExpanded(false);
    EXPECT_FALSE(innerButton->Expanded());
    EXPECT_FALSE(third->Visible());
    EXPECT_FALSE(inner->Visible());
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    // Both handlers capture the local vector, so they are cleared before the form, freed later in
    // TearDown, could call them.
    innerButton->OnAfterCollapse = nullptr;
    button->OnAfterCollapse = nullptr;
    // Deleted here because it is bound to deepSource, a local that goes out of scope before
    // TearDown frees the form.
    delete third;
}

TEST_F(ExpandFixture, ZeroHidesTheGlyphWithAutoHideExpand)
{
    button->AutoHideExpand = true;
    master->First();
    master->MoveBy(2);  // KIDS "0"
    // With AutoHideExpand only the row whose KIDS is "0" hides the glyph. Without it, even that
    // row shows it.
    EXPECT_TRUE(button->IsGlyphHidden());
    master->Next();
    EXPECT_FALSE(button->IsGlyphHidden());
    button->AutoHideExpand = false;
    master->Prior();
    EXPECT_FALSE(button->IsGlyphHidden());
}

TEST_F(ExpandFixture, AFailedExpansionPutsEverythingBack)
{
    master->First();
    outer->PlaceCellControl();
    const int row = outer->Row();
    button->DesiredRow = 3;  // the first record cannot stand that low
    // After the throw every piece of state is back as before: not expanded, not busy, the grid not
    // expanding, the detail hidden, the row at its default height and DesiredRow reset to -1.
    EXPECT_THROW(button->SetExpanded(true), EgkExpandError);
    EXPECT_FALSE(button->Expanded());
    EXPECT_FALSE(button->Busy());
    EXPECT_FALSE(grid::TgkDBGridPrivate(*outer).Expanding());
    EXPECT_FALSE(inner->Visible());
    EXPECT_EQ(outer->RowHeights(row), outer->DefaultRowHeight());
    EXPECT_EQ(button->DesiredRow, -1);
    // Nothing stays stuck: the next expansion works.
    button->SetExpanded(true);
    EXPECT_TRUE(button->Expanded());
    EXPECT_TRUE(inner->Visible());
}

TEST_F(ExpandFixture, MovingToAnotherCellCloses)
{
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    QWidget* w = ui::qt::WidgetOf(*outer);
    const std::vector<Case> cases{
        {"Right arrow", [w] { QTest::keyClick(w, Qt::Key_Right); }},
        {"Down arrow", [w] { QTest::keyClick(w, Qt::Key_Down); }},
        {"a click on the next cell of the row", [this, w] {
             // Clicks the horizontal middle of the next cell, four pixels below its top.
             const ui::TRect r = outer->CellRect(outer->Col() + 1, outer->Row());
             QTest::mouseClick(w, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, r.Top + 4));
         }},
    };
    // Each case starts over on the second record in the first data column with the button placed
    // and expanded. Only then does it take its move.
    for (const Case& c : cases) {
        master->First();
        master->Next();
        outer->SetFocus();
        outer->MoveColRow(outer->IndicatorOffset(), outer->Row(), false, false);
        outer->PlaceCellControl();
        QApplication::processEvents();
        button->SetExpanded(true);
        ASSERT_TRUE(inner->Visible()) << c.name;
        const int row = outer->Row();
        outer->SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(button->Expanded()) << c.name << ": taking the focus back keeps it open";
        c.move();
        QApplication::processEvents();
        EXPECT_FALSE(button->Expanded()) << c.name;
        EXPECT_FALSE(inner->Visible()) << c.name;
        EXPECT_EQ(outer->RowHeights(row), outer->DefaultRowHeight()) << c.name;
    }
}

TEST_F(ExpandFixture, TheCurrentCellsCopyShowsTheOpenGlyph)
{
    // Opened by the program while another cell of the row is current: the grid paints the
    // button's cells itself, the current row's copy with the open glyph, every other with
    // the closed one.
    outer->MoveColRow(outer->IndicatorOffset() + 1, outer->Row(), false, false);
    QApplication::processEvents();
    ASSERT_NE(outer->PlacedControl(), button);
    button->SetExpanded(true);
    ASSERT_TRUE(inner->Visible());
    ASSERT_FALSE(button->Visible());
    outer->Repaint();
    QApplication::processEvents();
    const QImage shot = ui::qt::WidgetOf(*outer)->grab().toImage();
    // The glyph's vertical stroke (a plus) in a row's cell.
    const auto plus = [&](int row) {
        const ui::TRect cell = outer->CellRect(outer->IndicatorOffset(), row);
        const ui::TRect glyph = button->CalcGlyphRect();
        const int x = cell.Left + (glyph.Left + glyph.Right) / 2;
        const int y = cell.Top + glyph.Top + 2;
        return (shot.pixel(x, y) & 0xFFFFFF) == 0;
    };
    // The centre of the glyph: black for both the plus and the minus, so it shows that a glyph was
    // painted at all.
    const auto minus = [&](int row) {
        const ui::TRect cell = outer->CellRect(outer->IndicatorOffset(), row);
        const ui::TRect glyph = button->CalcGlyphRect();
        const int y = cell.Top + (glyph.Top + glyph.Bottom) / 2;
        return (shot.pixel(cell.Left + (glyph.Left + glyph.Right) / 2, y) & 0xFFFFFF) == 0;
    };
    const int current = outer->Row();
    EXPECT_TRUE(minus(current));
    EXPECT_FALSE(plus(current)) << "the current cell shows the open glyph";
    EXPECT_TRUE(plus(current + 1)) << "another cell shows the closed glyph";
    EXPECT_FALSE(button->PaintingCurrentCell) << "cleared after the paint";
}

TEST_F(ExpandFixture, TheDetailGridIsFlat)
{
    // Assigning the inner grid as the detail turns Ctl3D off, and it is turned off again when the
    // detail is shown.
    EXPECT_FALSE(classes::GetBoolProp(*inner, "Ctl3D", true)) << "assigned as the detail";
    classes::SetPropValue(*inner, "Ctl3D", classes::TPropValue(true));
    button->SetExpanded(true);
    EXPECT_FALSE(classes::GetBoolProp(*inner, "Ctl3D", true)) << "shown as the detail";
}

TEST_F(ExpandFixture, WithoutAGridAClickExpandsNothingAndAFreedGridIsForgotten)
{
    // Freeing the grid clears the button's reference to it. inner is nulled so nothing in the
    // fixture touches the freed grid.
    delete inner;
    inner = nullptr;
    EXPECT_EQ(button->Grid(), nullptr);
    button->SetExpanded(true);
    EXPECT_FALSE(button->DetailShown());
}

}  // namespace

// The radio group and the transparent group box: item values and captions, the bounds of
// each button, and, offscreen through the Qt backend, clicks writing the value, a refused
// edit, the keys inside a grid cell, and the parent showing through a transparent box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkRadioGroup.h"
#include "grid/PublishedDBGrid.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Bitmap.h"
#include "platform/db/Fields.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/db/MemDataSet.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

// Checks gkLayoutRadioButtons as plain arithmetic: a layout record goes in and one rectangle per
// button comes out. No widget or backend is needed, and each case's whole list is compared with
// EXPECT_EQ.
TEST(gkRadioLayout, ButtonsFollowBorderCaptionSpacingFramesAndReadingOrder)
{
    struct Case {
        const char* name;
        TgkRadioLayout layout;
        std::vector<ui::TRect> rects;
    };
    // The shared starting layout is a 185 by 105 group holding three items with 13-pixel text. The
    // first case changes nothing and is named for the border and caption these fields leave on.
    TgkRadioLayout base;
    base.Width = 185;
    base.Height = 105;
    base.ClientWidth = 185;
    base.Count = 3;
    base.TextHeight = 13;
    // Copies base, lets the lambda edit the copy and returns it. Each case therefore spells out
    // only the fields it changes, and base stays as it was for the next case.
    const auto with = [&base](auto change) {
        TgkRadioLayout l = base;
        change(l);
        return l;
    };
    // First case worked: the buttons share the height from 14 to 101, 87 pixels, in three rows of
    // 29 (14, 43, 72, 101). With two columns and no caption, rows start at 2 and are 50 high, and
    // the columns are 85 wide (9 to 94, 94 to 179). The third button opens the second column, so
    // items fill a column top to bottom first. Right to left keeps the 172-pixel width but starts
    // at 4 instead of 9.
    const std::vector<Case> cases{
        {"border and caption", base, {{9, 14, 181, 43}, {9, 43, 181, 72}, {9, 72, 181, 101}}},
        {"two columns, no caption",
         with([](TgkRadioLayout& l) {
             l.Columns = 2;
             l.Caption = false;
         }),
         {{9, 2, 94, 52}, {9, 52, 94, 102}, {94, 2, 179, 52}}},
        {"no border, no spacing, framed",
         with([](TgkRadioLayout& l) {
             l.Columns = 2;
             l.Border = false;
             l.NoSpacing = true;
             l.GroupFrame = true;
             l.ButtonFrame = true;
         }),
         {{2, 2, 93, 53}, {2, 53, 93, 105}, {93, 2, 187, 105}}},
        {"right to left", with([](TgkRadioLayout& l) { l.RightToLeft = true; }),
         {{4, 14, 176, 43}, {4, 43, 176, 72}, {4, 72, 176, 101}}},
        {"columns kept to 16",
         with([](TgkRadioLayout& l) {
             l.Columns = 20;
             l.Count = 1;
         }),
         {{9, 14, 18, 101}}},
    };
    // Printing the case name makes a failing rectangle list point at its case.
    for (const Case& c : cases) EXPECT_EQ(gkLayoutRadioButtons(c.layout), c.rects) << c.name;
    // A group with no items yields an empty list rather than any rectangle.
    TgkRadioLayout none = base;
    none.Count = 0;
    EXPECT_TRUE(gkLayoutRadioButtons(none).empty());
}

// For every test, builds a 420 by 300 form holding one radio group, plus a four-row in-memory data
// set and a data source. A test binds the group itself by setting DataSource and DataField, and
// calls Show before anything that needs pixels or real input events.
class RadioFixture : public ::testing::Test {
protected:
    // The Qt backend is installed once for the suite, before any control is made.
    static void SetUpTestSuite() { ui::qt::Install(); }

    void SetUp() override
    {
        ui::Application().Reset();
        // Any exception reported through the application's handler fails the current test, so an
        // error raised during event handling cannot pass unnoticed.
        ui::Application().OnException = [](classes::TObject*, const std::exception& e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
        };
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger}, {"COLOR", db::ftString, 10}};
        // Each record's COLOR is one of these. R, Green and Blue match the three items' values;
        // violet matches none and drives the cases where no button is checked.
        const char* colors[] = {"R", "Green", "Blue", "violet"};
        for (int i = 0; i < 4; ++i) ds->AddRow({db::TVariant(i + 1), db::TVariant(colors[i])});
        source = std::make_unique<db::TDataSource>(nullptr);
        source->SetDataSet(ds.get());
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 420, 300);
        // The form owns the group, so form.reset() destroys it; the raw pointer is never deleted
        // here.
        group = new TgkRadioGroup(form.get());
        group->SetParent(form.get());
        group->SetBounds(10, 10, 185, 105);
        group->SetCaption("Colour");
        group->Items()->SetText("Red\nGreen\nBlue");
        // "R\n" gives the first item the value R and the second an empty entry. The second and
        // third items therefore stand for their own captions, Green and Blue, as the next test
        // checks.
        group->Values()->SetText("R\n");
    }

    // Order matters: the handler is cleared first, and the form with its bound group goes before
    // the data source and data set the group points at.
    void TearDown() override
    {
        ui::Application().OnException = nullptr;
        form.reset();
        source.reset();
        ds.reset();
    }

    void Show()
    {
        form->Show();
        // Waits, up to the shared hang limit, for the form's widget to be exposed. It then drains
        // pending events so painting and geometry have settled before a test grabs pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*form), gwtest::kHangMs));
        QApplication::processEvents();
    }

    // Clicks the centre of button i's glyph rectangle in its peer's mouse widget; a glyph at {2,
    // 3, 15, 16} is clicked at (8, 9). Events are processed afterwards, so the click has reached
    // the group and the data set when this returns.
    void ClickButton(int i)
    {
        TGroupButton* b = group->Buttons(i);
        const ui::TRect g = b->CalcGlyphRect();
        QTest::mouseClick(ui::qt::PeerOf(*b)->MouseWidget(), Qt::LeftButton, {},
                          QPoint((g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2));
        QApplication::processEvents();
    }

    std::unique_ptr<dbtest::TMemDataSet> ds;
    std::unique_ptr<db::TDataSource> source;
    std::unique_ptr<ui::TForm> form;
    TgkRadioGroup* group = nullptr;
    int changes = 0;
};

TEST_F(RadioFixture, ItemsStandForTheirValuesOrTheirOwnText)
{
    ASSERT_EQ(group->ButtonCount(), 3);
    struct Case {
        const char* value;
        const char* caption;
    };
    // Values match exactly, case included. "r" finds nothing, and so does "Red", because Red's
    // value is R. The empty string also finds nothing, since the empty entry falls back to
    // "Green".
    for (const Case& c : std::vector<Case>{{"R", "Red"}, {"Green", "Green"}, {"Blue", "Blue"}, {"r", ""}, {"Red", ""}, {"", ""}})
        EXPECT_EQ(group->GetCaptionForValue(c.value), c.caption) << c.value;
    EXPECT_EQ(group->GetItemValue(0), "R");
    EXPECT_EQ(group->GetItemValue(1), "Green");  // an empty entry
    EXPECT_EQ(group->GetItemValue(2), "Blue");   // beyond Values
    EXPECT_EQ(group->GetItemValue(3), "");
    // SetColumns clamps: 0 and -2 become 1, 20 becomes 16, and 3 stays.
    for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{{0, 1}, {20, 16}, {3, 3}, {-2, 1}}) {
        group->SetColumns(asked);
        EXPECT_EQ(group->Columns(), kept) << asked;
    }
    // SetItemIndex clamps to the buttons: 5 with three buttons becomes the last, 2, and a negative
    // index becomes -1, with none checked.
    for (const auto& [asked, kept] : std::vector<std::pair<int, int>>{{5, 2}, {-3, -1}, {1, 1}}) {
        group->SetItemIndex(asked);
        EXPECT_EQ(group->ItemIndex(), kept) << asked;
    }
}

// Walks all four records and checks that ItemIndex follows the COLOR field. Exactly the matching
// button must be checked, and none for violet.
TEST_F(RadioFixture, TheFieldChoosesTheButtonAndNoMatchChoosesNone)
{
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    ds->Open();
    const std::vector<int> expected{0, 1, 2, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(group->ItemIndex(), expected[static_cast<std::size_t>(i)]) << "record " << i;
        for (int b = 0; b < group->ButtonCount(); ++b)
            EXPECT_EQ(group->Buttons(b)->Checked(), b == expected[static_cast<std::size_t>(i)]) << "record " << i << " button " << b;
        ds->Next();
    }
}

// New Values read the field again: the record's value checks the button that now stands for
// it, also when the value is the one the group held already.
TEST_F(RadioFixture, NewValuesCheckTheButtonThatNowStandsForTheRecordsValue)
{
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    ds->Open();
    group->OnChange = [this](classes::TObject*) { ++changes; };
    struct Case {
        int record;
        const char* values;
        int before, after;
    };
    const Case cases[] = {
        {4, "R\n\nviolet", -1, 2},  // violet had no button; Blue stands for it now
        {1, "X\nR", 0, 1},           // R moves from Red to Green
        {1, "X", 0, -1},              // no button stands for R any more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        // Values go back to the fixture's "R\n" before each case. The before index is then read
        // under the known mapping, and changes counts only what the new Values do.
        group->Values()->SetText("R\n");
        ds->SetRecNo(c.record);
        ASSERT_EQ(group->ItemIndex(), c.before);
        changes = 0;
        group->Values()->SetText(c.values);
        EXPECT_EQ(group->ItemIndex(), c.after);
        for (int b = 0; b < group->ButtonCount(); ++b) EXPECT_EQ(group->Buttons(b)->Checked(), b == c.after) << b;
        EXPECT_EQ(changes, 0) << "the value did not change";
        EXPECT_EQ(ds->State(), db::dsBrowse) << "reading writes nothing";
    }
}

TEST_F(RadioFixture, OnAFormNewValuesShowTheRecordsButtonCheckedAndClicksGoOnFromThere)
{
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    ds->Open();
    ds->SetRecNo(4);
    Show();
    // Repaints button i, grabs its widget and tests whether the glyph centre has the window-text
    // colour, taken as the checked dot. The & 0xFFFFFF drops alpha so only RGB is compared.
    const auto dotShown = [this](int i) {
        TGroupButton* b = group->Buttons(i);
        b->Repaint();
        QApplication::processEvents();
        const QImage shot = ui::qt::PeerOf(*b)->MouseWidget()->grab().toImage();
        const ui::TRect g = b->CalcGlyphRect();
        const QRgb centre = shot.pixel((g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2) & 0xFFFFFF;
        return centre == (ui::PixelOfColor(rtl::ColorToRGB(rtl::clWindowText)) & 0xFFFFFF);
    };
    for (int b = 0; b < 3; ++b) EXPECT_FALSE(dotShown(b)) << "violet has no button yet: " << b;
    group->Values()->SetText("R\n\nviolet");
    EXPECT_TRUE(dotShown(2)) << "Blue stands for violet now";
    EXPECT_FALSE(dotShown(0));
    ClickButton(1);
    // The click leaves the data set in edit; Post stores the written value so AsString can read
    // it. Clicking Blue later writes "violet", its new item value, not its caption.
    ds->Post();
    EXPECT_EQ(ds->FieldByName("COLOR")->AsString(), "Green");
    ClickButton(2);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("COLOR")->AsString(), "violet");
    EXPECT_TRUE(dotShown(2));
}

// A click writes the item's value, not its caption: button 0 stores "R". The click is then refused
// twice, once by a read-only data set and once by the group's own ReadOnly, and each time Red
// stays checked.
TEST_F(RadioFixture, ClicksWriteTheItemValueUnlessTheEditIsRefused)
{
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    ds->Open();
    group->OnChange = [this](classes::TObject*) { ++changes; };
    Show();
    ClickButton(2);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(ds->State(), db::dsEdit);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("COLOR")->AsString(), "Blue");
    ClickButton(0);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("COLOR")->AsString(), "R");
    // At least one change per accepted click; more than one notification per click is allowed.
    EXPECT_GE(changes, 2);
    // With the data set refusing edits, the click must leave ItemIndex and every check mark as
    // they were.
    ds->readOnly = true;
    ClickButton(1);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_FALSE(group->Buttons(1)->Checked());
    group->SetReadOnly(true);
    ds->readOnly = false;
    ClickButton(1);
    EXPECT_EQ(group->ItemIndex(), 0) << "ReadOnly";
}

// Places the group inside a DB grid. Down on the first button moves focus and selection to the
// second. Down on the last button passes the key to the grid, which takes focus and steps to the
// next record.
TEST_F(RadioFixture, ArrowsInAGridCellMoveBetweenButtonsThenHandTheKeyToTheGrid)
{
    auto* g = new grid::TgkDBGrid(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 120, 400, 170);
    g->SetDataSource(source.get());
    group->SetParent(g);
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    ds->Open();
    Show();
    group->Buttons(0)->SetFocus();
    QApplication::processEvents();
    QTest::keyClick(ui::qt::WidgetOf(*group->Buttons(0)), Qt::Key_Down);
    EXPECT_TRUE(group->Buttons(1)->Focused());
    EXPECT_EQ(group->ItemIndex(), 1);
    // Selecting Green put the record into edit; Cancel drops that so the stored COLOR is unchanged
    // before the grid moves on.
    ds->Cancel();
    group->Buttons(2)->SetFocus();
    QApplication::processEvents();
    const int before = ds->RecNo();
    QTest::keyClick(ui::qt::WidgetOf(*group->Buttons(2)), Qt::Key_Down);
    EXPECT_TRUE(g->Focused());
    EXPECT_EQ(ds->RecNo(), before + 1) << "the grid moved on";
}

// ControlType pairs field COLOR with a control named Colours, which is why the group gets that
// name. Placed over the highlighted COLOR cell, the group's background comes from the grid's
// OnCalcCellColors handler, which here paints highlighted cells yellow and records the fields it
// was asked about.
TEST_F(RadioFixture, OverTheHighlightedCellTheGridsCellColoursDecide)
{
    auto* g = new grid::TgkDBGrid(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 120, 400, 170);
    g->SetDataSource(source.get());
    g->ControlType()->SetText("COLOR;CustomEdit;Colours\n");
    group->SetName("Colours");
    group->SetParent(g);
    group->SetDataSource(source.get());
    group->SetDataField("COLOR");
    std::vector<std::string> asked;
    g->OnCalcCellColors = [&asked](classes::TObject*, db::TField* field, ui::TGridDrawState, bool highlight,
                                   classes::TFont*, ui::TBrush* brush) {
        if (!highlight) return;
        asked.push_back(field->FieldName());
        brush->SetColor(rtl::clYellow);
    };
    ds->Open();
    Show();
    g->SetFocus();
    g->SetSelectedIndex(1);
    g->PlaceCellControl();
    group->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(g->PlacedControl(), group);
    // Cleared so that only calls from the group's repaint onwards are counted.
    asked.clear();
    group->Repaint();
    QApplication::processEvents();
    const QImage shot = ui::qt::WidgetOf(*group)->grab().toImage();
    // The pixel 3 in from the bottom-right corner lies clear of the buttons and shows the
    // background brush.
    EXPECT_EQ(shot.pixel(shot.width() - 3, shot.height() - 3) & 0xFFFFFF,
              ui::PixelOfColor(rtl::ColorToRGB(rtl::clYellow)) & 0xFFFFFF);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "COLOR"), asked.end());
}

// The panel is RGB(255, 200, 0), read back as 0xFFC800, and the box is RGB(0, 120, 255), read back
// as 0x0078FF. The whole form is grabbed, since a transparent box shows what its parent paints.
// The point (75, 60) inside the box is mapped to form coordinates.
TEST_F(RadioFixture, ATransparentBoxShowsItsParentUnlessItStandsInAGrid)
{
    auto* panel = new ui::TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(200, 10, 200, 150);
    panel->SetColor(rtl::RGB(255, 200, 0));
    auto* box = new TgkCustomTransparentGroupBox(form.get());
    box->SetParent(panel);
    box->SetBounds(20, 20, 150, 100);
    box->SetColor(rtl::RGB(0, 120, 255));
    Show();
    const auto inside = [&] {
        QApplication::processEvents();
        const QImage shot = ui::qt::WidgetOf(*form)->grab().toImage();
        const QPoint at = ui::qt::WidgetOf(*box)->mapTo(ui::qt::WidgetOf(*form), QPoint(75, 60));
        return shot.pixelColor(at).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(inside(), 0x0078FFu) << "opaque: its own colour";
    box->SetTransparent(true);
    EXPECT_EQ(inside(), 0xFFC800u) << "transparent: the panel";
    EXPECT_TRUE(box->IsTransparent());
    auto* g = new grid::TgkDBGrid(form.get());
    g->SetParent(form.get());
    // Once reparented into a grid, the box reports itself opaque even though Transparent was set.
    box->SetParent(g);
    EXPECT_FALSE(box->IsTransparent()) << "inside a grid it paints opaque";
}

TEST_F(RadioFixture, BevelsFrameTheTransparentGroup)
{
    // The bevels painted round the transparent group: outer bevel rings, a BorderWidth frame
    // in the group's colour, the inner bevel. A stored form does not hold them (the radio
    // group does not publish them), so the program sets them.
    auto* panel = new ui::TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(200, 10, 210, 150);
    panel->SetBevelOuter(ui::bvNone);
    panel->SetColor(rtl::RGB(255, 200, 0));
    group->SetParent(panel);
    group->SetBounds(20, 20, 170, 110);
    EXPECT_TRUE(TgkRadioGroup::StaticClassInfo().HidesProperty("BevelOuter"));
    group->SetTransparent(true);
    group->SetColor(rtl::RGB(0, 120, 255));
    group->SetBevelOuter(ui::bvLowered);
    group->SetBevelInner(ui::bvRaised);
    group->SetBevelWidth(2);
    group->SetBorderWidth(1);
    Show();
    group->Repaint();
    QApplication::processEvents();
    const QImage shot = ui::qt::WidgetOf(*group)->grab().toImage();
    const auto colour = [](rtl::TColor c) { return ui::PixelOfColor(rtl::ColorToRGB(c)) & 0xFFFFFF; };
    const auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
    const int y = shot.height() / 2;  // the left side, below the caption
    const int right = shot.width() - 1;
    struct Case {
        const char* name;
        int x;
        rtl::TColor colour;
    };
    // Worked example: BevelWidth 2 gives the lowered outer bevel two rings, columns 0 and 1 in
    // shadow on the left and the last two columns in highlight on the right. BorderWidth 1 adds
    // column 2 in the group's colour. The raised inner bevel starts at column 3, highlight on the
    // left and shadow at right - 3.
    const Case cases[] = {
        {"lowered outer, first ring", 0, rtl::clBtnShadow},
        {"lowered outer, second ring", 1, rtl::clBtnShadow},
        {"lowered outer, right side", right, rtl::clBtnHighlight},
        {"lowered outer, right side second ring", right - 1, rtl::clBtnHighlight},
        {"border in the group's colour", 2, rtl::RGB(0, 120, 255)},
        {"raised inner", 3, rtl::clBtnHighlight},
        {"raised inner, right side", right - 3, rtl::clBtnShadow},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, y), colour(c.colour)) << c.name;
}

}  // namespace

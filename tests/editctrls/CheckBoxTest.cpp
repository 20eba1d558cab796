// The library's check box: the spellings a field's text may take, the state shown for each
// record, what is written back, the glyph and text places, and, offscreen through the Qt
// backend, toggling by mouse and Space, Escape, a refused edit, a failing write on exit and
// the glyph's pixels (drawn box, image list).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkCheckBox.h"
#include "platform/classes/Streaming.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/Fields.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/db/MemDataSet.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;
using ui::cbChecked;
using ui::cbGrayed;
using ui::cbUnchecked;

// The checked and unchecked lists are semicolon-separated spellings compared without regard to
// case, so "y" matches "Y" and "YES" matches "Yes". A text that matches neither list gets the last
// argument, here cbGrayed. That covers an unknown word, an empty text, and the two spellings
// "Y;Yes" joined into one text.
TEST(gkCheckBoxSpellings, TextMatchesAnySpellingIgnoringCase)
{
    struct Case {
        const char* text;
        ui::TCheckBoxState expected;
    };
    for (const Case& c : std::vector<Case>{{"y", cbChecked},
                                           {"YES", cbChecked},
                                           {"1", cbChecked},
                                           {"no", cbUnchecked},
                                           {"0", cbUnchecked},
                                           {"maybe", cbGrayed},
                                           {"", cbGrayed},
                                           {"Y;Yes", cbGrayed}})
        EXPECT_EQ(gkStateOfText(c.text, "Y;Yes;1", "N;No;0", cbGrayed), c.expected) << c.text;
    // The first spelling is the text up to the first semicolon, or the whole text when it holds
    // none: "Y" from "Y;Yes;1", "True" from "True", and empty from empty.
    EXPECT_EQ(gkFirstSpelling("Y;Yes;1"), "Y");
    EXPECT_EQ(gkFirstSpelling("True"), "True");
    EXPECT_EQ(gkFirstSpelling(""), "");
}

// A stored box holds a display value only when it was given a text of its own, whatever that
// text is: one left empty goes on following its value after a reload.
TEST(gkCheckBoxStored, DisplayValuesAreStoredOnlyWhenSetAndFollowTheirValuesAfterAReload)
{
    RegisterCheckBoxClasses();
    const struct {
        const char* name;
        const char* checked;    // DisplayValueChecked given, "" for none
        const char* unchecked;  // DisplayValueUnchecked given
        // Whether each property name is expected anywhere in the written text; only its presence
        // is checked, not its value.
        bool checkedStored, uncheckedStored;
    } cases[] = {
        {"neither set", "", "", false, false},
        {"one set", "Paid", "", true, false},
        {"set to its value's text", "True", "False", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TForm form(nullptr);
        auto* box = new TgkCheckBox(&form);
        box->SetName("Box");
        box->SetDisplayValueChecked(c.checked);
        box->SetDisplayValueUnchecked(c.unchecked);
        const std::string text = classes::WriteComponentText(*box);
        EXPECT_EQ(text.find("DisplayValueChecked") != std::string::npos, c.checkedStored) << text;
        EXPECT_EQ(text.find("DisplayValueUnchecked") != std::string::npos, c.uncheckedStored) << text;
        // Reloaded, then given other values: the ones never set follow them.
        TgkCheckBox reloaded(nullptr);
        classes::ReadComponentText(reloaded, text);
        // Values change only after reading, so a display value that was never stored shows the new
        // value while a stored one keeps its text. In the third case "True" stays "True" though
        // the checked value is now "Y", which shows it was written even when it matched its
        // value's text.
        reloaded.SetValueChecked("Y");
        reloaded.SetValueUnchecked("N");
        EXPECT_EQ(reloaded.DisplayValueChecked(), *c.checked != '\0' ? c.checked : "Y");
        EXPECT_EQ(reloaded.DisplayValueUnchecked(), *c.unchecked != '\0' ? c.unchecked : "N");
    }
}

// Each test gets a fresh six-record data set and a form holding the box and an edit beside it. The
// box starts unbound, and tests that need data call Bind.
class CheckBoxFixture : public ::testing::Test {
protected:
    // The Qt backend is installed once for the suite, before any form of its tests exists.
    static void SetUpTestSuite() { ui::qt::Install(); }

    void SetUp() override
    {
        ui::Application().Reset();
        // An error the control lets out would otherwise wait in a message box.
        ui::Application().OnException = [](classes::TObject*, const std::exception& e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
        };
        // Rows by index: 0 "y"/true, 1 "YES"/false, 2 "1"/null, 3 "n"/true, 4 "x"/true, 5
        // null/true. Tests step to them with MoveBy: record 3 is the only one reading unchecked in
        // FLAG, and record 4 matches no spelling.
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"FLAG", db::ftString, 5}, {"DONE", db::ftBoolean}};
        const db::TVariant null;
        for (const auto& [flag, done] : std::vector<std::pair<db::TVariant, db::TVariant>>{
                 {db::TVariant("y"), db::TVariant(true)},
                 {db::TVariant("YES"), db::TVariant(false)},
                 {db::TVariant("1"), null},
                 {db::TVariant("n"), db::TVariant(true)},
                 {db::TVariant("x"), db::TVariant(true)},
                 {null, db::TVariant(true)}})
            ds->AddRow({flag, done});
        source = std::make_unique<db::TDataSource>(nullptr);
        source->SetDataSet(ds.get());
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 300, 160);
        box = new TgkCheckBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 120, 20);
        box->SetCaption("Paid");
        box->SetValueChecked("Y;Yes;1");
        box->SetValueUnchecked("N;No;0");
        // Null and blank texts show grayed, like the unmatched "x".
        box->SetNullAndBlankState(cbGrayed);
        // The edit gives the focus somewhere to go when a test leaves the box.
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 60, 100, 22);
    }

    void TearDown() override
    {
        // Suites run after this one in the same process report errors their own way.
        ui::Application().OnException = nullptr;
        // The form, which owns the box and the edit, goes first, then the source the box links to,
        // then the data set the source points at, so each is freed before what it refers to.
        form.reset();
        source.reset();
        ds.reset();
    }

    // The link is in place before Open, and the opened data set stands on record 0.
    void Bind(const std::string& field)
    {
        box->SetDataSource(source.get());
        box->SetDataField(field);
        ds->Open();
    }

    void Show()
    {
        form->Show();
        // gwtest::kHangMs bounds the wait; a failed ASSERT here ends only Show, not the calling
        // test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*form), gwtest::kHangMs));
        box->SetFocus();
        QApplication::processEvents();
    }

    // The peer's mouse widget takes the synthetic clicks and is also what Shot grabs, so click and
    // pixel coordinates share one origin.
    QWidget* Surface() { return ui::qt::PeerOf(*box)->MouseWidget(); }

    void ClickGlyph()
    {
        const ui::TRect g = box->CalcGlyphRect();
        // The click lands in the glyph's middle, for example (7, 10) for a glyph at {1, 4, 14,
        // 17}.
        QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint((g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2));
        QApplication::processEvents();
    }

    QImage Shot() { return Surface()->grab().toImage(); }

    std::unique_ptr<dbtest::TMemDataSet> ds;
    std::unique_ptr<db::TDataSource> source;
    std::unique_ptr<ui::TForm> form;
    TgkCheckBox* box = nullptr;
    ui::TEdit* other = nullptr;
};

// In FLAG, "y", "YES" and "1" match checked spellings and "n" the unchecked one; "x" matches
// nothing and null falls to NullAndBlankState, both grayed. DONE is boolean: true is checked,
// false unchecked, null grayed. The field is switched on each record so both readings come from
// the same position.
TEST_F(CheckBoxFixture, EachRecordShowsTheStateItsValueStandsFor)
{
    Bind("FLAG");
    const std::vector<ui::TCheckBoxState> flag{cbChecked, cbChecked, cbChecked, cbUnchecked, cbGrayed, cbGrayed};
    const std::vector<ui::TCheckBoxState> done{cbChecked, cbUnchecked, cbGrayed, cbChecked, cbChecked, cbChecked};
    for (std::size_t i = 0; i < flag.size(); ++i) {
        box->SetDataField("FLAG");
        EXPECT_EQ(box->State(), flag[i]) << "FLAG of record " << i;
        box->SetDataField("DONE");
        EXPECT_EQ(box->State(), done[i]) << "DONE of record " << i;
        ds->Next();
    }
    // Display values read back as the values (the whole text) while empty.
    EXPECT_EQ(box->DisplayValueChecked(), "Y;Yes;1");
    // Once set, the checked display value is kept as given, while the unchecked one still reads
    // back as its value list.
    box->SetDisplayValueChecked("Paid");
    EXPECT_EQ(box->DisplayValueChecked(), "Paid");
    EXPECT_EQ(box->DisplayValueUnchecked(), "N;No;0");
}

// Each case starts on record 4, whose "x" matches neither list, so the written text comes from the
// state alone. A string field gets the first spelling, the boolean field reads back "True" or
// "False", and grayed leaves the field null.
TEST_F(CheckBoxFixture, WritingBackTakesTheFirstSpellingAndGrayedClears)
{
    struct Case {
        const char* field;
        ui::TCheckBoxState state;
        const char* text;  // nullptr: null
    };
    Bind("FLAG");
    for (const Case& c : std::vector<Case>{{"FLAG", cbChecked, "Y"},
                                           {"FLAG", cbUnchecked, "N"},
                                           {"FLAG", cbGrayed, nullptr},
                                           {"DONE", cbChecked, "True"},
                                           {"DONE", cbUnchecked, "False"},
                                           {"DONE", cbGrayed, nullptr}}) {
        ds->First();
        ds->MoveBy(4);  // "x": no spelling of either state
        box->SetDataField(c.field);
        ds->Edit();
        box->SetState(c.state);
        // Marking the link modified is what makes UpdateRecord write the box's state; Cancel then
        // restores the record for the next case.
        box->DataLink()->SetModified();
        box->DataLink()->UpdateRecord();
        db::TField* f = ds->FieldByName(c.field);
        if (c.text == nullptr)
            EXPECT_TRUE(f->IsNull()) << c.field << " " << c.state;
        else
            EXPECT_EQ(f->AsString(), c.text) << c.field << " " << c.state;
        ds->Cancel();
    }
}

// Glyphs are 13 pixels square, from 4 to 17 down a 20-pixel height. ButtonX 4 and ButtonY 2 move
// the glyph from {1, 4} to {5, 6}. Text starts 4 past the glyph's right plus TextX: 14 + 4 = 18,
// and 18 + 4 + 5 = 27. A right-hand glyph leaves the text at 2, and the flat frame moves the glyph
// 2 to the right, to 3.
TEST_F(CheckBoxFixture, GlyphAndTextPlacesFollowAlignmentIndentsFrameAndGrid)
{
    struct Case {
        const char* name;
        classes::TAlignment alignment;
        int buttonX, buttonY, textX;
        bool frame;
        ui::TRect glyph;
        int textLeft;
    };
    // 120 x 20: the glyph's centre 1 + 6 in from the left, or 120 - 1 - 6 - 2 from it.
    for (const Case& c : std::vector<Case>{
             {"left glyph", classes::taRightJustify, 0, 0, 0, false, {1, 4, 14, 17}, 18},
             {"right glyph", classes::taLeftJustify, 0, 0, 0, false, {105, 4, 118, 17}, 2},
             {"indents", classes::taRightJustify, 4, 2, 5, false, {5, 6, 18, 19}, 27},
             {"flat frame", classes::taRightJustify, 0, 0, 0, true, {3, 4, 16, 17}, 23},
         }) {
        box->SetAlignment(c.alignment);
        box->Indents()->SetButtonX(c.buttonX);
        box->Indents()->SetButtonY(c.buttonY);
        box->Indents()->SetTextX(c.textX);
        box->Frame()->SetEnabled(c.frame);
        EXPECT_EQ(box->CalcGlyphRect(), c.glyph) << c.name;
        // The one-pixel bitmap only lends its canvas to the text measurement.
        ui::TBitmap scratch(1, 1);
        EXPECT_EQ(box->CalcTextRect(*scratch.Canvas()).Left, c.textLeft) << c.name;
    }
    // Inside a grid the margin grows by one and the frame counts as off.
    auto* g = new grid::TgkDBGrid(form.get());
    g->SetParent(form.get());
    // The frame is still enabled from the last case, yet the glyph lands at 2, one past the plain
    // margin of 1, not at the framed 3.
    box->SetParent(g);
    box->SetAlignment(classes::taRightJustify);
    box->Indents()->SetButtonX(0);
    box->Indents()->SetButtonY(0);
    EXPECT_EQ(box->CalcGlyphRect(), (ui::TRect{2, 4, 15, 17}));
}

TEST_F(CheckBoxFixture, ClicksToggleBoundAndUnboundBoxesButNotRefusedOnes)
{
    // The box is shown before any binding, so the first clicks act on the unbound box alone: one
    // click gives checked, and read-only stops the next.
    Show();
    // Unbound.
    ClickGlyph();
    EXPECT_EQ(box->State(), cbChecked);
    box->SetReadOnly(true);
    ClickGlyph();
    EXPECT_EQ(box->State(), cbChecked) << "read-only";
    box->SetReadOnly(false);
    // Bound: the click puts the data set into edit mode.
    Bind("FLAG");
    // Record 3 holds "n". The click both enters edit mode and marks the box modified, and Post
    // writes the first checked spelling, "Y".
    ds->MoveBy(3);  // "n"
    EXPECT_EQ(box->State(), cbUnchecked);
    ClickGlyph();
    EXPECT_EQ(box->State(), cbChecked);
    EXPECT_EQ(ds->State(), db::dsEdit);
    EXPECT_TRUE(box->Modified());
    ds->Post();
    EXPECT_EQ(ds->FieldByName("FLAG")->AsString(), "Y");
    // A data set that refuses the edit leaves the state.
    ds->readOnly = true;
    ds->Next();
    const ui::TCheckBoxState before = box->State();
    ClickGlyph();
    EXPECT_EQ(box->State(), before);
    EXPECT_EQ(ds->State(), db::dsBrowse);
}

TEST_F(CheckBoxFixture, SpaceTogglesOnReleaseAndEscapeThrowsTheChangeAway)
{
    Bind("FLAG");
    ds->MoveBy(3);  // "n"
    Show();
    QWidget* w = ui::qt::WidgetOf(*box);
    // Pressing Space already puts the data set into edit mode, but the state only flips on
    // release. Escape then gives back the field's "n" (unchecked) and clears Modified.
    QTest::keyPress(w, Qt::Key_Space);
    EXPECT_EQ(box->State(), cbUnchecked) << "not before the release";
    EXPECT_EQ(ds->State(), db::dsEdit) << "Space starts the edit";
    QTest::keyRelease(w, Qt::Key_Space);
    EXPECT_EQ(box->State(), cbChecked);
    EXPECT_TRUE(box->Modified());
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(box->State(), cbUnchecked) << "the field's value again";
    EXPECT_FALSE(box->Modified());
}

TEST_F(CheckBoxFixture, AFailingWriteOnExitBringsTheFocusBackAndShowsTheError)
{
    Bind("FLAG");
    Show();
    // Validation of FLAG throws on any write. The glyph click makes the box modified, and clicking
    // the edit moves the focus, which writes the record. The error reaches the collecting
    // OnException handler exactly once, and the focus comes back to the box.
    ds->FieldByName("FLAG")->OnValidate = [](db::TField*) { throw rtl::Exception("no flags today"); };
    std::vector<std::string> shown;
    ui::Application().OnException = [&shown](classes::TObject*, const std::exception& e) { shown.push_back(e.what()); };
    ClickGlyph();
    ASSERT_TRUE(box->Modified());
    QTest::mouseClick(ui::qt::WidgetOf(*other), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<std::string>{"no flags today"});
    EXPECT_TRUE(box->Focused());
    ds->FieldByName("FLAG")->OnValidate = nullptr;
    ui::Application().OnException = nullptr;
    ds->Cancel();
}

TEST_F(CheckBoxFixture, TheGlyphIsTheDrawnBoxUnlessTheImageListHoldsTheState)
{
    Show();
    const ui::TRect g = box->CalcGlyphRect();
    const QPoint middle((g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2);
    // The top byte, alpha in a QRgb, is masked off on both sides of each comparison.
    const auto colourAt = [&](QPoint p) { return Shot().pixelColor(p).rgb() & 0xFFFFFF; };
    const QRgb window = ui::PixelOfColor(rtl::ColorToRGB(rtl::clWindow)) & 0xFFFFFF;
    // Pixels of the window-text colour inside the box: the tick.
    const auto tickPixels = [&] {
        const QImage shot = Shot();
        int n = 0;
        // The scan keeps 2 pixels clear of each edge, so a 13-pixel glyph gives 9 by 9 = 81 pixels
        // and the border of the box is never counted.
        for (int y = g.Top + 2; y < g.Bottom - 2; ++y)
            for (int x = g.Left + 2; x < g.Right - 2; ++x)
                if ((shot.pixelColor(x, y).rgb() & 0xFFFFFF) == (ui::PixelOfColor(rtl::ColorToRGB(rtl::clWindowText)) & 0xFFFFFF)) ++n;
        return n;
    };
    EXPECT_EQ(colourAt(QPoint(g.Left + 3, g.Top + 3)), window) << "an empty box";
    EXPECT_EQ(tickPixels(), 0);
    box->SetState(cbChecked);
    QApplication::processEvents();
    // More than 10 window-text pixels inside the box count as a tick.
    EXPECT_GT(tickPixels(), 10) << "the tick";

    // One image: unchecked shows it, checked falls back to the box.
    ui::TImageList images(nullptr);
    images.SetWidth(13);
    images.SetHeight(13);
    // An opaque green 13 by 13 image, compared below as 0x00C000 after masking.
    images.AddPixels(std::vector<std::uint32_t>(13 * 13, 0xFF00C000u));
    box->SetImages(&images);
    box->SetState(cbUnchecked);
    QApplication::processEvents();
    EXPECT_EQ(colourAt(middle), 0x00C000u);
    box->SetState(cbChecked);
    QApplication::processEvents();
    EXPECT_NE(colourAt(middle), 0x00C000u);
    EXPECT_EQ(colourAt(QPoint(g.Left + 3, g.Top + 3)), window);
    EXPECT_GT(tickPixels(), 10);
}

TEST_F(CheckBoxFixture, OverTheHighlightedCellTheGridsCellColoursDecide)
{
    // The box laid over the current cell of a focused grid, the grid's cell colours asked
    // for the highlighted cell of its field.
    ds->Open();
    auto* g = new grid::TgkDBGrid(form.get());
    g->SetParent(form.get());
    g->SetBounds(140, 10, 150, 140);
    g->SetDataSource(source.get());
    // The entry names the field FLAG and a control PaidBox. The box takes that name on the next
    // line, and the assertion after placing confirms the grid placed it.
    g->ControlType()->SetText("FLAG;CustomEdit;PaidBox\n");
    box->SetName("PaidBox");
    box->SetParent(g);
    box->SetDataSource(source.get());
    box->SetDataField("FLAG");
    // With no text drawn, the pixel 4 in from the right edge at half height is background, so its
    // colour is the brush's.
    box->SetShowText(false);
    std::vector<std::string> asked;
    g->OnCalcCellColors = [&asked](classes::TObject*, db::TField* field, ui::TGridDrawState, bool highlight,
                                   classes::TFont* font, ui::TBrush* brush) {
        if (!highlight) return;
        asked.push_back(field->FieldName());
        brush->SetColor(rtl::clYellow);
        font->SetColor(rtl::clRed);
    };
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*form), gwtest::kHangMs));
    g->SetFocus();
    g->PlaceCellControl();
    QApplication::processEvents();
    ASSERT_EQ(g->PlacedControl(), box);
    // Requests made while placing are dropped, so only those from the repaint count.
    asked.clear();
    box->Repaint();
    QApplication::processEvents();
    const QImage shot = Shot();
    const QRgb yellow = ui::PixelOfColor(rtl::ColorToRGB(rtl::clYellow)) & 0xFFFFFF;
    EXPECT_EQ(shot.pixel(shot.width() - 4, shot.height() / 2) & 0xFFFFFF, yellow) << "the handler's brush";
    EXPECT_NE(std::find(asked.begin(), asked.end(), "FLAG"), asked.end()) << "asked for the box's field";
}

}  // namespace

// What the rich-text classes publish, in their order, and their round trip through the text
// form; and what the data-aware rich edit's window properties do (offscreen): the length
// limit, the alignment of plain text, Tab, the border and scroll bars its window shows, the
// size its text asks for and the clipboard it leaves behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkDBRichEdit.h"
#include "editctrls/gkRichEditRuler.h"
#include "editctrls/gkRichPrint.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/PublishedList.h"

namespace {

using namespace editctrls;
namespace rtf = ui::rtf;

class RichPublishedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::qt::Install();
        RegisterRichEditClasses();
    }
};

// ---- Published lists -------------------------------------------------------------------------

TEST_F(RichPublishedTest, TheCustomRichEditPublishesItsScrollBarsAndLines)
{
    classes::RegisterClasses<TgkCustomRichEdit>();  // stored forms hold only its published descendant
    gwtest::ExpectPublishes(TgkCustomRichEdit::StaticClassInfo(), {"ScrollBars", "Lines"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkCustomRichEdit(o); });
}

TEST_F(RichPublishedTest, TheDataAwareRichEditPublishesTheWholeSet)
{
    gwtest::ExpectPublishes(
        TgkDBRichEdit::StaticClassInfo(),
        {// The rich edit's own.
         "ScrollBars", "Lines", "AutoURLDetect", "PopupOptions", "EditorOptions", "EditorCaption", "EditorPosition",
         "MeasurementUnits", "PrintMargins", "PrintPageSize", "PrintJobName", "EditWidth", "OleOptions",
         "HighlightColor", "GutterWidth", "Frame", "Title", "UserSpeedButton1", "UserSpeedButton2", "WordWrap",
         "OnURLOpen", "OnInitDialog", "OnCloseDialog", "OnCreateDialog", "OnMenuLoadClick", "OnMenuPrintClick",
         "OnMenuSaveAsClick", "OnMenuSaveAndExitClick",
         // The usual control properties.
         "Align", "Alignment", "Anchors", "AutoSelect", "BorderStyle", "BorderWidth", "Color", "Constraints", "Ctl3D",
         "DragCursor", "DragMode", "Enabled", "Font", "HideSelection", "HideScrollBars", "ImeMode", "ImeName",
         "MaxLength", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
         "TabOrder", "TabStop", "Visible", "WantReturns", "WantTabs",
         // The usual events.
         "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
         "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResizeRequest",
         "OnSelectionChange", "OnProtectChange", "OnSaveClipboard", "OnStartDrag",
         // The data binding.
         "DataSource", "DataField", "AutoDisplay", "ReadOnly"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkDBRichEdit(o); });
}

TEST_F(RichPublishedTest, ThePrintMarginsAndTheEditorsPositionPublishTheirFourSides)
{
    gwtest::ExpectPublishes(TgkPrintMargins::StaticClassInfo(), {"Top", "Bottom", "Left", "Right"});
    gwtest::ExpectPublishes(TgkFormPosition::StaticClassInfo(), {"Left", "Top", "Width", "Height"});
    // Both are stored as the rich edit's sub-objects (the round trip above sets each side).
}

TEST_F(RichPublishedTest, TheRulerMarkerPublishesItsBitmapBoundsAndEndOfDrag)
{
    gwtest::ExpectPublishes(TgkTrackIcon::StaticClassInfo(), {"BitmapName", "MinValue", "MaxValue", "OnEndDrag"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkTrackIcon(o); },
                                    // A name no bitmap has empties the bitmap but keeps the name;
                                    // the round trip gives it one that has.
                                    {"BitmapName"});
    ui::TForm form(nullptr);
    auto* icon = new TgkTrackIcon(&form);
    icon->SetName("marker");
    icon->SetParent(&form);
    icon->SetBitmapName("gkRulerDown");
    ui::TForm read(nullptr);
    classes::ReadComponentText(read, classes::WriteComponentText(form));
    auto* back = dynamic_cast<TgkTrackIcon*>(read.FindComponent("marker"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BitmapName(), "gkRulerDown");
    EXPECT_EQ(back->Width(), icon->Width());
}

TEST_F(RichPublishedTest, ThePageSetupDialogPublishesTheRichEditItWorksFor)
{
    gwtest::ExpectPublishes(TgkPageSetupDialog::StaticClassInfo(), {"RichEdit"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkPageSetupDialog(o); });
    // The reference is stored by name and read back to the form's own edit; freed, the edit
    // is forgotten.
    ui::TForm form(nullptr);
    form.SetName("Form");
    auto* edit = new TgkDBRichEdit(&form);
    edit->SetName("Notes");
    edit->SetParent(&form);
    auto* setup = new TgkPageSetupDialog(&form);
    setup->SetName("Setup");
    setup->SetRichEdit(edit);
    ui::TForm read(nullptr);
    classes::ReadComponentText(read, classes::WriteComponentText(form));
    auto* readSetup = dynamic_cast<TgkPageSetupDialog*>(read.FindComponent("Setup"));
    ASSERT_NE(readSetup, nullptr);
    EXPECT_EQ(readSetup->RichEdit(), read.FindComponent("Notes"));
    delete edit;
    EXPECT_EQ(setup->RichEdit(), nullptr);
}

// ---- Window properties -----------------------------------------------------------------------

class RichWindowPropsTest : public RichPublishedTest {
protected:
    // Every window test starts from a 400 by 300 form holding a 300 by 100 edit at (10, 10). The
    // viewport check of 292 by 92 in the border test depends on these bounds.
    void SetUp() override
    {
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        edit = new TgkDBRichEdit(form.get());
        edit->SetName("notes");
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 300, 100);
        // Beeps are counted instead of sounded. The handler that was there before is kept so that
        // TearDown can put it back for later tests.
        previousBeep = ui::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        ui::SetBeepHandler(previousBeep);
        // The edit is created with the form as its owner and is never deleted on its own. After
        // the reset, the edit pointer must not be used.
        form.reset();
    }
    // Showing the form lets the edit get its widget, which is fetched here. qobject_cast gives
    // nullptr if that widget is not a QTextEdit, so callers assert on the result.
    QTextEdit* Shown()
    {
        form->Show();
        return qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    }

    // Owns the form, and through it the edit; the edit pointer is only valid while this is set.
    std::unique_ptr<ui::TForm> form;
    TgkDBRichEdit* edit = nullptr;
    // Holds the handler that SetUp replaced until TearDown restores it.
    std::function<void()> previousBeep;
    // Incremented by the handler installed in SetUp; each test starts from zero because the
    // fixture is rebuilt per test.
    int beeps = 0;
};

TEST_F(RichWindowPropsTest, MaxLengthLimitsWhatTheUserPutsInNotWhatTheProgramLoads)
{
    // The edit holds 3 characters before each case, so the room left is MaxLength minus 3 plus
    // replaced. For example, limit 5 with 2 replaced gives 4, so all of "defg" fits.
    edit->SetPlainTextContent("abc");
    const struct {
        int maxLength;
        std::string text;
        // How many characters of the current text the insertion overwrites; these free room before
        // the limit is checked.
        int replaced;
        std::string fits;
    } cases[] = {
        {0, "no limit at all", 0, "no limit at all"},
        {5, "defg", 0, "de"},
        {5, "defg", 2, "defg"},
        {5, "defgh", 3, "defgh"},
        {3, "d", 0, ""},
        // A paragraph's end counts one, CR LF or LF; a character beyond the basic plane two,
        // and none is cut in half.
        {6, "d\r\nef", 0, "d\r\ne"},
        {5, "d\nef", 0, "d\n"},
        {5, "\xC3\xA9\xC3\xA9\xC3\xA9", 0, "\xC3\xA9\xC3\xA9"},
        {5, "d\xF0\x9F\x98\x80", 0, "d"},
        {6, "d\xF0\x9F\x98\x80", 0, "d\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxLength) + " " + c.text);
        edit->SetMaxLength(c.maxLength);
        EXPECT_EQ(edit->FitInsertion(c.text, c.replaced), c.fits);
    }
    // A text already longer than the limit takes nothing more; the program's text is never cut.
    edit->SetMaxLength(2);
    EXPECT_EQ(edit->FitInsertion("x", 0), "");
    EXPECT_EQ(edit->PlainTextContent(), "abc");
    // Loading text through SetPlainTextContent bypasses the limit, even at 22 characters against
    // 2.
    edit->SetPlainTextContent("a longer text than two");
    EXPECT_EQ(edit->PlainTextContent(), "a longer text than two");
    // A negative limit is stored as 0, which means no limit.
    edit->SetMaxLength(-4);
    EXPECT_EQ(edit->MaxLength(), 0);
}

TEST_F(RichWindowPropsTest, PastingThroughTheControlKeepsToMaxLength)
{
    edit->SetPlainTextContent("abc");
    // The caret sits after "a" with nothing selected, so the room is 6 - 3 = 3. Only "123" of the
    // six pasted characters goes in, and the cut paste beeps once.
    edit->SetSel(1, 0);
    edit->SetMaxLength(6);
    ui::Clipboard().SetAsText("123456");
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->PlainTextContent(), "a123bc");
    EXPECT_EQ(beeps, 1);
    // Over the limit already: nothing goes in, nothing there is taken away.
    edit->SetMaxLength(2);
    // With six characters against a limit of 2 there is no room, so the paste leaves the text
    // unchanged.
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->PlainTextContent(), "a123bc");
}

TEST_F(RichWindowPropsTest, AlignmentAlignsThePlainTextAndRtfKeepsItsOwn)
{
    // CR LF counts as one position, so "two" starts at offset 4 and offset 5 falls inside it.
    edit->SetPlainTextContent("one\r\ntwo");
    edit->SetAlignment(ui::taCenter);
    for (const int at : {0, 5}) EXPECT_EQ(edit->Document().ParagraphFormat(at).alignment, rtf::Alignment::Center);
    // New plain text takes the alignment already set: offset 7 lies inside "four", which starts at
    // 6.
    edit->SetPlainTextContent("three\r\nfour");
    EXPECT_EQ(edit->Document().ParagraphFormat(7).alignment, rtf::Alignment::Center);
    edit->Lines()->Clear();
    // With the lines cleared, the single empty paragraph still keeps the centred alignment.
    EXPECT_EQ(edit->Document().ParagraphFormat(0).alignment, rtf::Alignment::Center);
    // RTF brings its own alignment instead of the centred one: "left" takes the default, and
    // "right", starting at offset 5, takes the right alignment that its \qr sets.
    edit->StreamIn("{\\rtf1 left\\par\\qr right}");
    EXPECT_EQ(edit->Document().ParagraphFormat(0).alignment, rtf::Alignment::Left);
    EXPECT_EQ(edit->Document().ParagraphFormat(5).alignment, rtf::Alignment::Right);
    // An explicit SetAlignment overrides the RTF's own paragraph formats too.
    edit->SetAlignment(ui::taLeftJustify);
    EXPECT_EQ(edit->Document().ParagraphFormat(5).alignment, rtf::Alignment::Left);
}

TEST_F(RichWindowPropsTest, TabIsTheControlsOnlyWithWantTabsOrInsideAGrid)
{
    EXPECT_FALSE(edit->WantsKey(ui::VK_TAB));
    EXPECT_TRUE(edit->WantsKey(ui::VK_RETURN));  // Enter makes a paragraph, not the default button's click
    edit->SetWantReturns(false);
    EXPECT_FALSE(edit->WantsKey(ui::VK_RETURN));
    edit->SetWantTabs(true);
    EXPECT_TRUE(edit->WantsKey(ui::VK_TAB));
    edit->SetWantTabs(false);
    auto* grid = new ui::TCustomGrid(form.get());
    grid->SetParent(form.get());
    // With a grid as parent, the edit reports that it wants Tab even though WantTabs is off.
    edit->SetParent(grid);
    EXPECT_TRUE(edit->WantsKey(ui::VK_TAB));
    // A tab character is no text of an edit without WantTabs, inside a grid too.
    char tab = '\t';
    // KeyPress takes the character by reference. Setting it to 0 means the tab is swallowed and
    // never becomes text.
    edit->KeyPress(tab);
    EXPECT_EQ(tab, 0);
    edit->SetWantTabs(true);
    tab = '\t';
    edit->KeyPress(tab);
    EXPECT_EQ(tab, '\t');
}

TEST_F(RichWindowPropsTest, TheWindowShowsTheBorderScrollBarsAndTabTheControlAsks)
{
    QTextEdit* text = Shown();
    ASSERT_NE(text, nullptr);
    // The defaults: a sunken edge, no scroll bars, Tab moving on.
    EXPECT_NE(text->frameStyle(), static_cast<int>(QFrame::NoFrame));
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(text->tabChangesFocus());
    // The viewport begins just inside the frame, so it is inset by the frame width on both axes.
    EXPECT_EQ(text->viewport()->geometry().topLeft(), QPoint(text->frameWidth(), text->frameWidth()));

    // HideScrollBars picks between showing a requested bar only when needed and showing it always.
    // A direction that was not requested is always off.
    const struct {
        ui::TScrollStyle bars;
        bool hide;
        Qt::ScrollBarPolicy vertical, horizontal;
    } cases[] = {
        {ui::ssVertical, true, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff},
        {ui::ssHorizontal, true, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded},
        {ui::ssBoth, false, Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn},
        {ui::ssNone, false, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bars);
        edit->SetScrollBars(c.bars);
        edit->SetHideScrollBars(c.hide);
        EXPECT_EQ(text->verticalScrollBarPolicy(), c.vertical);
        EXPECT_EQ(text->horizontalScrollBarPolicy(), c.horizontal);
    }
    edit->SetBorderStyle(ui::bsNone);
    EXPECT_EQ(text->frameStyle(), static_cast<int>(QFrame::NoFrame));
    edit->SetBorderWidth(4);
    // Once the frame is gone, the border width alone insets the viewport on each side of the 300
    // by 100 edit: 300 - 8 by 100 - 8.
    EXPECT_EQ(text->viewport()->geometry(), QRect(4, 4, 300 - 8, 100 - 8));
    edit->SetWantTabs(true);
    // WantTabs is passed on to the widget, so Tab stops moving focus.
    EXPECT_FALSE(text->tabChangesFocus());
}

TEST_F(RichWindowPropsTest, AutoSelectSelectsTheWholeTextOnEntering)
{
    edit->SetPlainTextContent("all of it");
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 150, 100, 21);
    for (const bool autoSelect : {false, true}) {
        SCOPED_TRACE(autoSelect);
        edit->SetAutoSelect(autoSelect);
        edit->SetSel(2, 0);
        // Calls the enter handling directly, so the test does not depend on real focus moving in
        // the offscreen window.
        static_cast<ui::TWinControl*>(edit)->DoEnter();
        EXPECT_EQ(edit->SelStart(), autoSelect ? 0 : 2);
        // "all of it" has 9 characters. With AutoSelect off, the caret stays at 2 with nothing
        // selected.
        EXPECT_EQ(edit->SelLength(), autoSelect ? 9 : 0);
    }
}

TEST_F(RichWindowPropsTest, TheTextAsksForTheHeightItNeeds)
{
    std::vector<ui::TRect> asked;
    // Every request must come from this edit. Each rectangle is recorded so the last one can be
    // compared after the text changes.
    edit->OnResizeRequest = [&](classes::TObject* sender, ui::TRect r) {
        EXPECT_EQ(sender, edit);
        asked.push_back(r);
    };
    QTextEdit* text = Shown();
    ASSERT_NE(text, nullptr);
    // Requests made while the form was being shown are dropped, so the first one kept belongs to
    // the single line "one".
    asked.clear();
    edit->SetPlainTextContent("one");
    // Requests arrive only after the event loop has run the layout, so the events are processed
    // before each check.
    QApplication::processEvents();
    ASSERT_FALSE(asked.empty());
    const int oneLine = asked.back().Bottom;
    std::string lines = "one";
    // Ten paragraphs in all: "one" plus nine "more". Their height must exceed five times the
    // height of one line.
    for (int i = 0; i < 9; ++i) lines += "\r\nmore";
    edit->SetPlainTextContent(lines);
    QApplication::processEvents();
    EXPECT_GT(asked.back().Bottom, oneLine * 5);
    // The requested width is the viewport's width, not the control's.
    EXPECT_EQ(asked.back().Right, text->viewport()->width());
}

TEST_F(RichWindowPropsTest, WhatWasCopiedStaysOnTheClipboardUnlessTheControlSaysNo)
{
    struct Case {
        bool keep;
        // Unlike the other cases, here the clipboard no longer holds what the edit copied by the
        // time the edit's window goes away.
        bool replaced;  // the clipboard took something else meanwhile
    } const cases[] = {{true, false}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keep) + std::to_string(c.replaced));
        ui::TForm window(nullptr);
        auto* copier = new TgkDBRichEdit(&window);
        copier->SetParent(&window);
        copier->SetPlainTextContent("copy me");
        window.Show();
        // The window has to exist so that the copy goes through it and DestroyPeers has a window
        // to take down.
        ASSERT_TRUE(copier->HandleAllocated());
        struct Asked {
            int objects, chars;
        };
        std::vector<Asked> asked;
        copier->OnSaveClipboard = [&](classes::TObject* sender, int objects, int chars, bool& save) {
            EXPECT_EQ(sender, copier);
            asked.push_back({objects, chars});
            save = c.keep;
        };
        // Selects "copy", the first four characters, which is the count the handler later
        // receives.
        copier->SetSel(0, 4);
        copier->CopyToClipboard();
        if (c.replaced) ui::Clipboard().SetAsText("someone else's");
        // Takes down the edit's window. At that point, the edit asks its handler whether its
        // copied text should outlive the window.
        copier->DestroyPeers();
        if (c.replaced) {
            // Since the clipboard now holds another source's text, the handler is never asked, and
            // that text is left as it was.
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(ui::Clipboard().AsText(), "someone else's");
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].objects, 0);
        EXPECT_EQ(asked[0].chars, 4);
        // The handler's answer decides whether any text format is still on the clipboard after the
        // window is gone.
        EXPECT_EQ(ui::Clipboard().HasFormat(ui::CF_TEXT), c.keep);
        if (c.keep) {
            EXPECT_EQ(ui::Clipboard().AsText(), "copy");
        }
    }
}

}  // namespace

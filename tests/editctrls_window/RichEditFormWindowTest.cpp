// The rich-text editor window and its paragraph and tab dialogs on the X server: every bar,
// the ruler and the status bar shown, saved as screenshots under test-artifacts/editctrls and
// read back where they must show something.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "editctrls/gkRichEditForm.h"
#include "editctrls/gkRichParagraphDlg.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

TEST(RichEditFormWindow, ShowsEveryBarTheRulerAndTheStatusBar)
{
    // Without an X server the test hands off to GW_MISSING before any form is made, since nothing
    // below can run without a display.
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm host(nullptr);
    // The source edit sits on a host form that is never shown; the editor form only reads it
    // through Setup.
    auto* source = new TgkDBRichEdit(&host);
    source->SetParent(&host);
    // In RTF units, 1440 twips make an inch, so \li720\fi-360 indents the paragraph by half an
    // inch and pulls its first line back a quarter inch.
    source->StreamIn("{\\rtf1{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}{\\colortbl ;\\red200\\green0\\blue0;}"
                     "\\f0\\fs24\\li720\\fi-360 A paragraph with {\\b bold}, {\\i italic} and {\\cf1 red} text "
                     "that runs long enough to wrap onto a second line in the editor window.\\par"
                     "\\pard\\qc Centred.\\par}");
    // The OR adds the Load, Save As and Justify buttons to whatever options the edit already had,
    // rather than replacing them.
    source->SetEditorOptions(source->EditorOptions() | TgkRichEditOptions{reoShowLoad, reoShowSaveAs,
                                                                          reoShowJustifyButton});
    TgkRichEditForm form(nullptr);
    form.Setup(*source);
    form.SetBounds(60, 60, 640, 480);
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_NE(window, nullptr);
    // The form is only called shown once the window is exposed; until then, later checks and the
    // screenshot would see no pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, gwtest::kHangMs));
    form.FormShow(&form);
    QApplication::processEvents();
    for (const char* bar : {"Toolbar", "FormatBar", "StatusBar"}) EXPECT_TRUE(gwtest::Shown(*form.Get<ui::TControl>(bar))) << bar;
    ASSERT_TRUE(gwtest::Shown(*form.Ruler()));
    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "rich-edit-form");
    ASSERT_TRUE(shot.Taken());
    // The ruler's white scale, and its markers drawn over it.
    QWidget* ruler = ui::qt::WidgetOf(*form.Ruler());
    ASSERT_NE(ruler, nullptr);
    // At least 1000 near-white pixels (tolerance 8) must fall inside RulerRect, the scale's own
    // area.
    const ui::TRect r = form.Ruler()->RulerRect();
    EXPECT_GT(shot.Count(ruler, QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), rtl::clWhite, 8), 1000);
    // The markers are counted over the whole ruler widget rather than just RulerRect.
    EXPECT_GT(shot.Count(ruler, ruler->rect(), rtl::clSilver, 8), 20) << "no markers";
    // The bold button's image: black ink.
    QWidget* bold = ui::qt::WidgetOf(*form.Get<ui::TControl>("BoldButton"));
    ASSERT_NE(bold, nullptr);
    EXPECT_GT(shot.Count(bold, bold->rect(), rtl::clBlack, 40), 20);
    form.Hide();
}

TEST(RichEditFormWindow, ShowsTheParagraphAndTabDialogs)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm host(nullptr);
    auto* edit = new TgkDBRichEdit(&host);
    edit->SetParent(&host);
    // \li1440 is one inch of left indent, which the dialog shows as "1''"; the two \tx stops
    // become the tab dialog's two list items.
    edit->StreamIn("{\\rtf1\\li1440\\fi-720\\ri720\\sb120\\sa240\\tx720\\tx2880 text\\par}");
    edit->SetEditorOptions(edit->EditorOptions() | TgkRichEditOptions{reoShowJustifyButton});
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is made.
        TgkRichParagraphDialog dialog(nullptr);
        dialog.Setup(*edit);
        dialog.Show();
        QWidget* window = ui::qt::WidgetOf(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, gwtest::kHangMs));
        EXPECT_EQ(dialog.LeftEdit()->Text(), "1''");
        ASSERT_TRUE(gwtest::ShootWindow(window, "editctrls", "rich-paragraph-dialog").Taken());
        dialog.Hide();
    }
    {
        TgkRichTabDialog dialog(nullptr);
        dialog.Setup(*edit);
        dialog.Show();
        QWidget* window = ui::qt::WidgetOf(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, gwtest::kHangMs));
        EXPECT_EQ(dialog.List()->Items()->Count(), 2);
        ASSERT_TRUE(gwtest::ShootWindow(window, "editctrls", "rich-tab-dialog").Taken());
        dialog.Hide();
    }
}

}  // namespace

// The rich-text edit on the X server: formatted text, a web address, an embedded object's
// placeholder and hidden text shown by its window, typed into and clicked with real events
// (protected text among them, and an edit the grid lays over a memo cell), saved as a
// screenshot under test-artifacts/editctrls and read back where it must show something.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <string>
#include <vector>

#include "editctrls/gkDBRichEdit.h"
#include "grid/PublishedDBGrid.h"
#include "platform/ui/FindDialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/db/MemDataSet.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

const char* const kText =
    "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}"
    "\\f0\\fs24 Plain, {\\b bold}, {\\i italic}, {\\ul underlined} and {\\cf1 red} text "
    "{\\highlight2 marked}.\\par"
    "\\pard\\qc Centred: see www.example.com for more.\\par"
    "\\pard{\\*\\pn\\pnlvlblt}\\li720 a bullet\\par"
    "\\pard an object {\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 0105}} here}";

// A "Rich text" form of `width` × `height` at (100, 100) holding a rich edit `editHeight` high,
// 10 pixels in from its left, top and right.
TgkDBRichEdit* RichEditOnForm(ui::TForm& form, int width, int height, int editHeight)
{
    form.SetCaption("Rich text");
    form.SetBounds(100, 100, width, height);
    auto* edit = new TgkDBRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, width - 30, editHeight);
    return edit;
}

TEST(RichEditWindow, ShowsFormattedTextLinksAndObjectsAndTakesRealInput)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    std::vector<std::string> opened;
    const TgkCustomRichEdit::TOpener previous =
        TgkCustomRichEdit::SetURLOpener([&](const std::string& a) { opened.push_back(a); return true; });
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 520, 300, 240);
    edit->SetColor(rtl::clWhite);
    edit->StreamIn(kText);
    edit->SetAutoURLDetect(true);
    int changes = 0;
    edit->OnChange = [&](classes::TObject*) { ++changes; };
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(window));
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);

    // Typing at the start of the text, through the window.
    edit->SetFocus();
    QApplication::processEvents();
    edit->SetSel(0, 0);
    QApplication::processEvents();
    ASSERT_TRUE(gwtest::KeyClicks(text, "Hi "));
    EXPECT_EQ(edit->Lines()->Strings(0).rfind("Hi Plain, bold", 0), 0u) << edit->Lines()->Strings(0);
    EXPECT_EQ(edit->SelStart(), 3);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(edit->Modified());

    // A click on the address opens it (as http); a click on plain text opens nothing.
    const int link = static_cast<int>(edit->PlainTextContent().find("www.example")) - 1;  // one CR LF before it
    QTextCursor at(text->document());
    at.setPosition(link + 4);
    const QPoint linkPoint = text->cursorRect(at).center();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, linkPoint);
    EXPECT_EQ(opened, std::vector<std::string>{"http://www.example.com"});
    at.setPosition(5);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center());
    EXPECT_EQ(opened.size(), 1u);

    // Deselect so the shot shows the text's own colours.
    edit->SetSel(0, 0);
    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "rich-edit");
    ASSERT_TRUE(shot.Taken());
    QWidget* view = text->viewport();
    // The link is drawn in blue; the red text in red; the marked word on yellow; the object
    // as its grey placeholder box.
    const QRect firstLine(0, 0, view->width(), text->cursorRect(at).bottom() + 2);
    at.setPosition(link);
    const QRect linkLine(0, text->cursorRect(at).top(), view->width(), text->cursorRect(at).height());
    EXPECT_GT(shot.Count(view, linkLine, rtl::RGB(0, 0, 255), 60), 20) << "no link colour";
    EXPECT_GT(shot.Count(view, firstLine, rtl::RGB(200, 0, 0), 60), 10) << "no red text";
    EXPECT_GT(shot.Count(view, firstLine, rtl::RGB(255, 255, 0), 10), 50) << "no highlight";
    EXPECT_GT(shot.Count(view, view->rect(), rtl::RGB(236, 236, 236), 2), 500) << "no object placeholder";

    // The saved text still holds the object byte for byte.
    EXPECT_NE(edit->SaveRtf().find("{\\object\\objemb{\\*\\objclass Paint.Picture}{\\*\\objdata 0105}}"), std::string::npos);
    TgkCustomRichEdit::SetURLOpener(previous);
}

TEST(RichEditWindow, TextTypedAtAParagraphsStartTakesItsFirstCharactersFormat)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 220, 160);
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    // Loaded while the window shows, as a record's field is.
    edit->StreamIn("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
                   "{\\colortbl ;\\red0\\green128\\blue0;}"
                   "\\f0\\fs24{\\b bold} plain\\par{\\f1\\fs32\\i\\cf1 big} after\\par{\\ul under}\\par{\\b whole}\\par"
                   "\\plain\\f0 made\\par}");
    // The last paragraph is made bold and italic in the window first.
    edit->SetSel(edit->Document().ParagraphStart(4), 4);
    edit->ToggleStyle(0);
    edit->ToggleStyle(1);
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));

    // Each paragraph's start, reached and typed at through the window: the new text looks
    // like the paragraph's first character, also once the paragraph's text was deleted.
    const struct {
        int paragraph;
        bool emptied;  // its text deleted first (Shift+End, Delete)
        const char* typed;
    } cases[] = {{0, false, "Now "}, {1, false, "Very "}, {2, true, "Not"}, {3, true, "Whole"}, {4, true, "Made"},
                 {1, true, "Big"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int start = edit->Document().ParagraphStart(c.paragraph);
        const ui::TRichCharState before = edit->Document().CharsAt(start, 1);
        QTextCursor at(text->document());
        at.setPosition(start);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center() + QPoint(1, 0));
        ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Home));
        if (c.emptied) {
            ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_End, Qt::ShiftModifier));
            ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Delete));
            ASSERT_EQ(edit->Lines()->Strings(c.paragraph), "");
        }
        ASSERT_TRUE(gwtest::KeyClicks(text, c.typed));
        ASSERT_EQ(edit->Lines()->Strings(c.paragraph).rfind(c.typed, 0), 0u) << edit->Lines()->Strings(c.paragraph);
        const ui::TRichCharState typed = edit->Document().CharsAt(start, 3);
        EXPECT_EQ(typed.bold, before.bold);
        EXPECT_EQ(typed.italic, before.italic);
        EXPECT_EQ(typed.underline, before.underline);
        EXPECT_EQ(typed.fontName, before.fontName);
        EXPECT_EQ(typed.halfPoints, before.halfPoints);
        EXPECT_EQ(typed.color, before.color);
    }
    const std::string saved = edit->SaveRtf();
    EXPECT_NE(saved.find("\\b Now bold"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\\ul\\cf0 Not\\par"), std::string::npos) << saved;
}

TEST(RichEditWindow, TheReplaceDialogTakesTypedTextAndReplacesInTheShownText)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    // The search ends with the no-more-matches message: answered here, not on screen.
    struct TAnswerOK : ui::TStandardDialogs {
        int Message(const ui::TMessageRequest&) override { return ui::mrOk; }
    } answer;
    ui::TDialogServiceScope answering(answer);
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 200, 140);
    edit->StreamIn("{\\rtf1 a {\\b cat} and a cat\\par a last cat}");
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));

    edit->SetSel(2, 3);
    edit->ReplaceDialog();
    ui::TForm* window = edit->Replacer()->Window();
    ASSERT_NE(window, nullptr);
    QWidget* dialog = ui::qt::WidgetOf(*window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, gwtest::kHangMs));
    const auto widget = [&](const char* name) { return ui::qt::WidgetOf(*window->Get<ui::TWinControl>(name)); };
    auto* replaceWith = qobject_cast<QLineEdit*>(widget("ReplaceText"));
    ASSERT_NE(replaceWith, nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget("FindText"))->text(), "cat");
    QTest::mouseClick(replaceWith, Qt::LeftButton);
    ASSERT_TRUE(gwtest::KeyClicks(replaceWith, "dog"));
    const gwtest::TShot shot = gwtest::ShootWindow(dialog, "editctrls", "rich-edit-replace");
    ASSERT_TRUE(shot.Taken());

    QTest::mouseClick(widget("ReplaceAll"), Qt::LeftButton);
    // The bold word keeps its format; every match changed.
    EXPECT_EQ(edit->PlainTextContent(), "a dog and a dog\r\na last dog");
    EXPECT_NE(edit->SaveRtf().find("\\b dog"), std::string::npos) << edit->SaveRtf();
    QTest::mouseClick(replaceWith, Qt::LeftButton);
    ASSERT_TRUE(gwtest::KeyClick(replaceWith, Qt::Key_Escape));
    EXPECT_FALSE(edit->Replacer()->Showing());
    EXPECT_FALSE(dialog->isVisible());
}


TEST(RichEditWindow, TheSelectionHidesWithoutTheFocusButShowsWhileSearching)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 220, 120);
    edit->StreamIn("{\\rtf1 a cat and a dog}");
    auto* other = new ui::TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 150, 200, 24);
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(gwtest::FocusArrives(text));
    edit->SetSel(2, 3);
    QApplication::processEvents();
    const auto shown = [&] { return text->textCursor().selectedText().toStdString(); };
    EXPECT_EQ(shown(), "cat");

    // The focus goes elsewhere: the window shows the caret's place only; the control keeps
    // its selection, and it shows again with the focus.
    QTest::mouseClick(ui::qt::WidgetOf(*other), Qt::LeftButton);
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*other)));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(text->textCursor().position(), 5);
    EXPECT_EQ(edit->SelText(), "cat");
    edit->SetSel(6, 3);  // set by the program meanwhile
    QApplication::processEvents();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(edit->SelText(), "and");
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(text->textCursor()).center());
    ASSERT_TRUE(gwtest::FocusArrives(text));
    edit->SetSel(2, 3);
    QApplication::processEvents();
    EXPECT_EQ(shown(), "cat");

    // A search dialog shows what it finds although the focus is in the dialog; closed, the
    // selection hides again.
    edit->FindDialog();
    QWidget* dialog = ui::qt::WidgetOf(*edit->Finder()->Window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, gwtest::kHangMs));
    QTest::mouseClick(ui::qt::WidgetOf(*edit->Finder()->Window()->Get<ui::TWinControl>("FindText")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(edit->HideSelection());
    EXPECT_EQ(shown(), "cat");
    edit->SetSel(9, 0);
    edit->FindNext("dog", {});
    QApplication::processEvents();
    EXPECT_EQ(shown(), "dog");
    const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(form), "editctrls", "rich-edit-found");
    ASSERT_TRUE(shot.Taken());
    QTest::mouseClick(ui::qt::WidgetOf(*edit->Finder()->Window()->Get<ui::TWinControl>("Cancel")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(edit->HideSelection());
    QTest::mouseClick(ui::qt::WidgetOf(*other), Qt::LeftButton);
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*other)));
    EXPECT_EQ(shown(), "");

    // Without HideSelection the selection shows without the focus.
    edit->SetHideSelection(false);
    QApplication::processEvents();
    EXPECT_EQ(shown(), "dog");
}

// Bound to a string field and holding the focus, the edit shows each record the data set moves
// to (and the field's text after a memo's, bound anew) without putting the record into edit.
TEST(RichEditWindow, AFocusedEditFollowsTheRecordsOfAStringField)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    dbtest::TMemDataSet data;
    data.columns = {{"Notes", db::ftBlob}, {"Title", db::ftString, 40}};
    for (const char* title : {"one", "two", "three"})
        data.AddRow({db::TVariant(std::string("{\\rtf1 notes on {\\b ") + title + "}}"), db::TVariant(std::string(title))});
    db::TDataSource source(nullptr);
    source.SetDataSet(&data);
    data.Open();
    for (const bool fromMemo : {false, true}) {
        SCOPED_TRACE(fromMemo ? "memo, then string field" : "string field");
        ui::TForm form(nullptr);
        auto* edit = RichEditOnForm(form, 320, 160, 100);
        edit->SetDataSource(&source);
        data.First();
        if (fromMemo) edit->SetDataField("Notes");
        form.Show();
        ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
        auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(gwtest::FocusArrives(text));
        if (fromMemo) {
            EXPECT_EQ(text->toPlainText().toStdString(), "notes on one");
        }
        edit->SetDataField("Title");
        QApplication::processEvents();
        for (const char* title : {"one", "two", "three"}) {
            EXPECT_EQ(text->toPlainText().toStdString(), title);
            EXPECT_EQ(data.State(), db::dsBrowse);
            data.Next();
            QApplication::processEvents();
        }
        data.Prior();
        QApplication::processEvents();
        const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(form), "editctrls",
                                                       fromMemo ? "rich-edit-rebound-string" : "rich-edit-string-field");
        ASSERT_TRUE(shot.Taken());
        EXPECT_EQ(text->toPlainText().toStdString(), "two");
        EXPECT_EQ(data.State(), db::dsBrowse);
    }
}

TEST(RichEditWindow, AnotherVersionRemakesTheWindowKeepingTextAndState)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 200, 140);
    edit->StreamIn("{\\rtf1 a {\\b bold} word\\par next}");
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    QWidget* before = ui::qt::WidgetOf(*edit);
    QTest::mouseClick(qobject_cast<QTextEdit*>(before)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(gwtest::KeyClicks(before, "x"));
    edit->SetSel(3, 4);
    QApplication::processEvents();
    const std::string rtf = edit->SaveRtf();

    // Each step: the version asked for, and whether the window is made again.
    const struct {
        int version;
        bool remade;
    } steps[] = {{1, true}, {1, false}, {2, true}, {0, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.version);
        QWidget* was = ui::qt::WidgetOf(*edit);
        edit->SetRichEditVersion(step.version);
        QApplication::processEvents();
        auto* now = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now != was, step.remade);
        EXPECT_TRUE(now->isVisible());
        EXPECT_TRUE(now->hasFocus());
        EXPECT_EQ(now->toPlainText().toStdString(), "xa bold word\nnext");
        EXPECT_EQ(now->textCursor().selectedText().toStdString(), "bold");
        EXPECT_EQ(edit->SaveRtf(), rtf);
        EXPECT_TRUE(edit->Modified());
    }
    // The new window takes typing as the old one did.
    ASSERT_TRUE(gwtest::KeyClicks(ui::qt::WidgetOf(*edit), "B"));
    EXPECT_EQ(edit->Lines()->Strings(0), "xa B word");
}


// Two framed rich edits, the first with the focus: it shows the focused frame (a line on every
// side), the second the unfocused one (a line along the bottom only). After a frame setting
// changes, the window shows the new frame without a resize.
TEST(RichEditWindow, DrawsItsFrameFocusedAndUnfocused)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    form.SetCaption("Framed rich text");
    form.SetBounds(100, 100, 360, 220);
    TgkDBRichEdit* edits[2];
    for (int i = 0; i < 2; ++i) {
        edits[i] = new TgkDBRichEdit(&form);
        edits[i]->SetParent(&form);
        edits[i]->SetBounds(20, 20 + i * 90, 320, 70);
        edits[i]->SetColor(rtl::clWhite);
        edits[i]->SetScrollBars(ui::ssVertical);
        edits[i]->Frame()->SetEnabled(true);
        edits[i]->StreamIn(i == 0 ? "{\\rtf1 Focused: a line on every side.}" : "{\\rtf1 Not focused: a line below.}");
    }
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    edits[0]->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*edits[0])));
    ASSERT_TRUE(edits[0]->Focused());

    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "rich-edit-frame");
    ASSERT_TRUE(shot.Taken());
    const QWidget* focused = ui::qt::WidgetOf(*edits[0]);
    const QWidget* unfocused = ui::qt::WidgetOf(*edits[1]);
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(focused, {0, 35}), rtl::clWindowFrame));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(focused, {160, 0}), rtl::clWindowFrame));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(focused, {319, 35}), rtl::clWindowFrame));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(focused, {160, 69}), rtl::clWindowFrame));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(unfocused, {0, 35}), rtl::clWhite));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(unfocused, {160, 0}), rtl::clWhite));
    EXPECT_TRUE(gwtest::DrawnAs(shot.At(unfocused, {160, 69}), rtl::clWindowFrame));

    // The unfocused frame's sides change: shown at once.
    edits[1]->Frame()->SetNonFocusBorders({efLeftBorder, efBottomBorder});
    QApplication::processEvents();
    const gwtest::TShot after = gwtest::ShootWindow(window, "editctrls", "rich-edit-frame-changed");
    ASSERT_TRUE(after.Taken());
    EXPECT_TRUE(gwtest::DrawnAs(after.At(unfocused, {0, 35}), rtl::clWindowFrame));

    // Scrolled text leaves the frame where it is, and no copy of it among the text.
    std::string many = "{\\rtf1 ";
    for (int i = 0; i < 20; ++i) many += "line " + std::to_string(i) + "\\par ";
    edits[1]->StreamIn(many + "}");
    QApplication::processEvents();
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edits[1]));
    ASSERT_NE(text, nullptr);
    text->verticalScrollBar()->setValue(20);
    QApplication::processEvents();
    const gwtest::TShot scrolled = gwtest::ShootWindow(window, "editctrls", "rich-edit-frame-scrolled");
    ASSERT_TRUE(scrolled.Taken());
    EXPECT_TRUE(gwtest::DrawnAs(scrolled.At(unfocused, {160, 69}), rtl::clWindowFrame));
    EXPECT_TRUE(gwtest::DrawnAs(scrolled.At(unfocused, {1, 49}), rtl::clWhite));

    // The scroll bar lies inside the frame: focused, every side shows whole around it.
    ASSERT_TRUE(text->verticalScrollBar()->isVisible());
    edits[1]->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*edits[1])));
    const gwtest::TShot bar = gwtest::ShootWindow(window, "editctrls", "rich-edit-frame-scroll-bar");
    ASSERT_TRUE(bar.Taken());
    const QRect barRect(text->verticalScrollBar()->mapTo(text, QPoint(0, 0)), text->verticalScrollBar()->size());
    EXPECT_LE(barRect.right(), 317);
    EXPECT_GE(barRect.top(), 2);
    EXPECT_LE(barRect.bottom(), 67);
    for (const QPoint p : {QPoint(319, 2), QPoint(319, 35), QPoint(319, 67), QPoint(310, 0), QPoint(310, 69), QPoint(0, 35)})
        EXPECT_TRUE(gwtest::DrawnAs(bar.At(unfocused, p), rtl::clWindowFrame)) << p.x() << "," << p.y();
}

// The real pointer over an unfocused control shows the focused frame while the frame asks so.
TEST(RichEditWindow, TheMouseOverShowsTheFocusedFrame)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    QCursor::setPos(0, 0);
    ui::TForm form(nullptr);
    form.SetBounds(100, 100, 360, 220);
    auto* other = new ui::TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(20, 150, 100, 24);
    auto* edit = new TgkDBRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(20, 20, 320, 70);
    edit->SetColor(rtl::clWhite);
    edit->Frame()->SetEnabled(true);
    edit->Frame()->MouseEnterSameAsFocus = true;
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    other->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*other)));
    const QWidget* text = ui::qt::WidgetOf(*edit);
    const auto topEdge = [&](const char* name) {
        const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", name);
        return shot.Taken() && gwtest::DrawnAs(shot.At(text, {160, 0}), rtl::clWindowFrame);
    };
    EXPECT_FALSE(topEdge("rich-edit-mouse-away"));

    QPoint moved(-1, -1);
    edit->OnMouseMove = [&](classes::TObject*, ui::TShiftState, int x, int y) { moved = QPoint(x, y); };
    QCursor::setPos(text->mapToGlobal(QPoint(160, 35)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->MouseOver(); }, gwtest::kHangMs));
    // The frame's ring is part of the control: the pointer's place counts from its corner.
    EXPECT_TRUE(QTest::qWaitFor([&] { return moved == QPoint(160, 35); }, gwtest::kHangMs)) << moved.x() << "," << moved.y();
    QApplication::processEvents();
    EXPECT_TRUE(topEdge("rich-edit-mouse-over"));

    QCursor::setPos(0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->MouseOver(); }, gwtest::kHangMs));
    QApplication::processEvents();
    EXPECT_FALSE(topEdge("rich-edit-mouse-left"));
}

// A data-aware rich edit over a memo of `lines` lines, 100 pixels high, with an edit below it.
struct TMemoOnForm {
    explicit TMemoOnForm(int lines)
    {
        RegisterRichEditClasses();
        data.columns = {{"Notes", db::ftBlob}};
        std::string rtf = "{\\rtf1\\f0\\fs20 ";
        for (int i = 1; i <= lines; ++i) rtf += (i > 1 ? "\\par line " : "line ") + std::to_string(i);
        data.AddRow({db::TVariant(rtf + "}")});
        source.SetDataSet(&data);
        data.Open();
        edit = RichEditOnForm(form, 360, 220, 100);
        edit->SetColor(rtl::clWhite);
        edit->SetDataSource(&source);
        edit->SetDataField("Notes");
        next = new ui::TEdit(&form);
        next->SetParent(&form);
        next->SetBounds(10, 130, 200, 24);
        form.Show();
        text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
        after = ui::qt::WidgetOf(*next);
    }
    dbtest::TMemDataSet data;
    db::TDataSource source{nullptr};
    ui::TForm form{nullptr};
    TgkDBRichEdit* edit = nullptr;
    ui::TEdit* next = nullptr;
    QTextEdit* text = nullptr;
    QWidget* after = nullptr;
};

TEST(RichEditWindow, TabMovesTheFocusOnAndNoScrollBarShowsUnlessAsked)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    TMemoOnForm f(40);
    ASSERT_NE(f.text, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(f.form)));
    // Forty lines in 100 pixels, and no scroll bar: the edit asked for none.
    EXPECT_GT(f.text->document()->size().height(), 300);
    EXPECT_FALSE(f.text->verticalScrollBar()->isVisible());
    EXPECT_FALSE(f.text->horizontalScrollBar()->isVisible());

    // Tab in the text moves the focus to the edit below: no tab typed, the record not edited.
    QTest::mouseClick(f.text->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    ASSERT_TRUE(gwtest::FocusArrives(f.text));
    const std::string before = f.edit->PlainTextContent();
    ASSERT_TRUE(gwtest::KeyClick(f.text, Qt::Key_Tab));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.after->hasFocus(); }, gwtest::kHangMs));
    EXPECT_TRUE(f.next->Focused());
    EXPECT_EQ(f.edit->PlainTextContent(), before);
    EXPECT_FALSE(f.edit->Modified());
    EXPECT_EQ(f.data.State(), db::dsBrowse);
    const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(f.form), "editctrls", "rich-edit-no-scroll-bar-after-tab");
    ASSERT_TRUE(shot.Taken());
    // Its right edge is white text area down to the border: no bar drawn there.
    QWidget* view = f.text->viewport();
    EXPECT_EQ(view->width(), f.text->width() - 2 * f.text->frameWidth());
    EXPECT_EQ(shot.Count(view, QRect(view->width() - 12, 0, 10, view->height()), rtl::clWhite, 8), 10 * view->height());
    // Shift+Tab goes back.
    ASSERT_TRUE(gwtest::KeyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.text->hasFocus(); }, gwtest::kHangMs));

    // Asked for, the vertical bar shows and scrolls.
    f.edit->SetScrollBars(ui::ssVertical);
    QApplication::processEvents();
    EXPECT_TRUE(f.text->verticalScrollBar()->isVisible());
    EXPECT_TRUE(f.text->verticalScrollBar()->isEnabled());
    EXPECT_FALSE(f.text->horizontalScrollBar()->isVisible());

    // With WantTabs, Tab types a tab into the field and stays.
    f.edit->SetWantTabs(true);
    QTest::mouseClick(f.text->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    ASSERT_TRUE(gwtest::FocusArrives(f.text));
    f.edit->SetSel(0, 0);
    ASSERT_TRUE(gwtest::KeyClick(f.text, Qt::Key_Tab));
    EXPECT_TRUE(f.text->hasFocus());
    EXPECT_EQ(f.edit->PlainTextContent().rfind("\tline 1", 0), 0u) << f.edit->PlainTextContent();
    EXPECT_EQ(f.data.State(), db::dsEdit);
}

TEST(RichEditWindow, ScrollBarsKeptShownAreDisabledWithNothingToScroll)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    TMemoOnForm f(2);
    ASSERT_NE(f.text, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(f.form)));
    f.edit->SetScrollBars(ui::ssVertical);
    QApplication::processEvents();
    EXPECT_FALSE(f.text->verticalScrollBar()->isVisible());  // hidden while nothing scrolls
    f.edit->SetHideScrollBars(false);
    QApplication::processEvents();
    ASSERT_TRUE(f.text->verticalScrollBar()->isVisible());
    EXPECT_FALSE(f.text->verticalScrollBar()->isEnabled());
    const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(f.form), "editctrls", "rich-edit-disabled-scroll-bar");
    ASSERT_TRUE(shot.Taken());
    // Enough text to scroll enables it.
    f.edit->SetPlainTextContent(std::string(40, 'x') + std::string(20, '\n'));
    QApplication::processEvents();
    EXPECT_TRUE(f.text->verticalScrollBar()->isEnabled());
}

TEST(RichEditWindow, MaxLengthStopsTypedKeysAndAutoSelectSelectsAllOnTab)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    int beeps = 0;
    const std::function<void()> previousBeep = ui::SetBeepHandler([&] { ++beeps; });
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 360, 200, 80);
    edit->SetColor(rtl::clWhite);
    auto* first = new ui::TEdit(&form);
    first->SetParent(&form);
    first->SetBounds(10, 120, 200, 24);
    first->SetTabOrder(0);
    edit->SetPlainTextContent("abc");
    edit->SetMaxLength(8);
    form.Show();
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));

    // Typed at the end: five more fit, the rest beep; Enter would be one more.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(200, 8));
    ASSERT_TRUE(gwtest::FocusArrives(text));
    ASSERT_TRUE(gwtest::KeyClicks(text, "defghijk"));
    EXPECT_EQ(edit->PlainTextContent(), "abcdefgh");
    EXPECT_EQ(beeps, 3);
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Return));
    EXPECT_EQ(edit->PlainTextContent(), "abcdefgh");
    EXPECT_EQ(beeps, 4);
    // Over a selection of two, two go in.
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Left, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Left, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClicks(text, "xyz"));
    EXPECT_EQ(edit->PlainTextContent(), "abcdefxy");
    EXPECT_EQ(beeps, 5);
    // Pasted text is cut at the limit too.
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Backspace));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Backspace));
    QApplication::clipboard()->setText("123");
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(edit->PlainTextContent(), "abcdef12");

    // AutoSelect: coming in by Tab, the whole text is selected.
    edit->SetAutoSelect(true);
    first->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*first)));
    ASSERT_TRUE(gwtest::KeyClick(ui::qt::WidgetOf(*first), Qt::Key_Tab));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, gwtest::kHangMs));
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 8);
    EXPECT_EQ(text->textCursor().selectedText().toStdString(), "abcdef12");
    const gwtest::TShot shot = gwtest::ShootWindow(ui::qt::WidgetOf(form), "editctrls", "rich-edit-auto-select");
    ASSERT_TRUE(shot.Taken());
    // Typing replaces it all, as far as the limit allows.
    ASSERT_TRUE(gwtest::KeyClicks(text, "new"));
    EXPECT_EQ(edit->PlainTextContent(), "new");
    ui::SetBeepHandler(previousBeep);
}

TEST(RichEditWindow, AClickIsTheControlsClickAndTheTextAsksForItsHeight)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 360, 200, 100);
    int clicks = 0;
    edit->OnClick = [&](classes::TObject*) { ++clicks; };
    std::vector<ui::TRect> asked;
    edit->OnResizeRequest = [&](classes::TObject*, ui::TRect r) { asked.push_back(r); };
    form.Show();
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    EXPECT_EQ(clicks, 1);
    ASSERT_TRUE(gwtest::FocusArrives(text));
    asked.clear();
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Return));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Return));
    ASSERT_FALSE(asked.empty());
    const int twoMore = asked.back().Bottom;
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Return));
    EXPECT_GT(asked.back().Bottom, twoMore);
    EXPECT_EQ(asked.back().Top, 0);
}

}  // namespace

namespace {

// The pixels `widget` shows on `shot`, in its own coordinates.
QImage Pixels(const gwtest::TShot& shot, const QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, shot.At(widget, {x, y}));
    return image;
}

}  // namespace

// Hidden text takes no room on screen: an edit holding it shows exactly what an edit holding
// only the visible text shows. Beside them what the window shows of the rest: superscript,
// subscript, a note's number, caps, underlines, a shaded paragraph and a right-to-left one.
TEST(RichEditWindow, HiddenTextIsHiddenOnScreen)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    form.SetCaption("Hidden text");
    form.SetBounds(100, 100, 560, 420);
    // The focus goes to a button, so that no edit shows a caret.
    auto* button = new ui::TButton(&form);
    button->SetParent(&form);
    button->SetBounds(10, 380, 80, 26);
    button->SetCaption("Focus");
    const auto edit = [&](int top, int height, const std::string& rtf) {
        auto* e = new TgkDBRichEdit(&form);
        e->SetParent(&form);
        e->SetBounds(10, top, 530, height);
        e->SetColor(rtl::clWhite);
        e->SetTabStop(false);
        e->StreamIn(rtf);
        return e;
    };
    const std::string head = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green255\\blue0;}\\f0\\fs24 ";
    auto* hidden = edit(10, 30, head + "Shown {\\v secret hidden words }and visible.}");
    auto* plain = edit(50, 30, head + "Shown and visible.}");
    auto* shown = edit(90, 30, head + "Shown secret hidden words and visible.}");
    auto* rest = edit(130, 240,
                      head + "E = mc{\\super 2}, H{\\sub 2}O, a note{\\super\\chftn}{\\*\\footnote\\chftn\\pard The note.}."
                             "\\par {\\scaps Small caps}, {\\caps all caps}, {\\uldb double}, {\\uld dotted}, {\\ulwave wave}."
                             "\\par\\pard\\cbpat1 A shaded paragraph.\\par\\pard\\rtlpar\\qr \\u1605?\\u1585?\\u1581?\\u1576?"
                             "\\u1575? right to left\\par\\pard After{\\v  hidden} the end.}");
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    button->SetFocus();
    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "rich-edit-hidden-text");
    ASSERT_TRUE(shot.Taken());
    const auto view = [](TgkDBRichEdit* e) { return qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*e))->viewport(); };
    EXPECT_EQ(Pixels(shot, view(hidden)), Pixels(shot, view(plain)));
    EXPECT_NE(Pixels(shot, view(hidden)), Pixels(shot, view(shown)));
    EXPECT_GT(shot.Count(view(plain), view(plain)->rect(), rtl::clBlack, 60), 50) << "no text drawn";
    // The shaded paragraph's yellow, the text's own.
    EXPECT_GT(shot.Count(view(rest), view(rest)->rect(), rtl::clYellow, 10), 200);
    // The hidden text is there all the same: it goes back as it came.
    EXPECT_NE(hidden->SaveRtf().find("\\v secret hidden words \\v0"), std::string::npos) << hidden->SaveRtf();
    EXPECT_EQ(hidden->PlainTextContent(), "Shown and visible.");
    // The caret steps over it: each Left and Right passes a character that shows.
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*hidden));
    hidden->SetFocus();
    hidden->SetSel(6, 0);  // before the hidden text, which counts one position
    QApplication::processEvents();
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Right));
    EXPECT_EQ(hidden->SelStart(), 8);
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Left));
    EXPECT_EQ(hidden->SelStart(), 7);
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Left));
    EXPECT_EQ(hidden->SelStart(), 5);
}

// Protected text refuses what the user types, deletes and pastes into it while
// OnProtectChange does not allow it, and asks the handler with the range each time; typing
// at its edge is free and not protected; a handler that allows lets the change in.
TEST(RichEditWindow, ProtectedTextTakesNoTypingUnlessOnProtectChangeAllowsIt)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 160, 100);
    edit->StreamIn("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 free {\\protect locked} end}");
    std::vector<std::pair<int, int>> asked;
    bool allow = false;
    edit->OnProtectChange = [&](classes::TObject*, int start, int end, bool& allowChange) {
        asked.emplace_back(start, end);
        allowChange = allow;
    };
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    const auto clickAt = [&](int position) {
        QTextCursor at(text->document());
        at.setPosition(position);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center());
        QApplication::processEvents();
        return edit->SelStart() == position;
    };
    const std::string original = edit->PlainTextContent();
    ASSERT_EQ(original, "free locked end");

    // Typed, deleted and pasted inside "locked" (positions 5 to 11): refused, asked each time.
    ASSERT_TRUE(clickAt(8));
    ASSERT_TRUE(gwtest::KeyClicks(text, "X"));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Backspace));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Delete));
    QApplication::clipboard()->setText("pasted");
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(edit->PlainTextContent(), original);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{8, 8}, {7, 8}, {8, 9}, {8, 8}}));
    EXPECT_FALSE(edit->Modified());
    // A selection reaching into it, deleted: refused with the selection's range.
    asked.clear();
    ASSERT_TRUE(clickAt(2));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Right, Qt::ShiftModifier));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Delete));
    EXPECT_EQ(edit->PlainTextContent(), original);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 6}}));

    // At its edges the text is free, asks nothing, and what is typed there is not protected.
    asked.clear();
    ASSERT_TRUE(clickAt(11));
    ASSERT_TRUE(gwtest::KeyClicks(text, "!"));
    ASSERT_TRUE(clickAt(5));
    ASSERT_TRUE(gwtest::KeyClicks(text, "("));
    EXPECT_EQ(edit->PlainTextContent(), "free (locked! end");
    EXPECT_TRUE(asked.empty());
    const ui::rtf::Document saved = edit->Document().Save();
    for (const ui::rtf::Run& r : saved.paragraphs.at(0).runs) EXPECT_EQ(r.format.protect, r.text == "locked") << r.text;

    // Allowed by the handler, the change goes in.
    allow = true;
    ASSERT_TRUE(clickAt(9));
    ASSERT_TRUE(gwtest::KeyClicks(text, "Y"));
    EXPECT_EQ(edit->PlainTextContent(), "free (locYked! end");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{9, 9}}));
    EXPECT_TRUE(edit->Modified());
}

// The end of a protected paragraph is protected: Backspace at the start of the paragraph
// after it and Delete at the end of its text ask OnProtectChange with the paragraph end's
// range, whether the mark is in the protected group or outside it, and join the paragraphs
// only when the handler allows; a mark protected alone goes back protected.
TEST(RichEditWindow, AProtectedParagraphsEndIsJoinedOnlyWhenOnProtectChangeAllowsIt)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    ui::TForm form(nullptr);
    auto* edit = RichEditOnForm(form, 420, 160, 100);
    std::vector<std::pair<int, int>> asked;
    bool allow = false;
    edit->OnProtectChange = [&](classes::TObject*, int start, int end, bool& allowChange) {
        asked.emplace_back(start, end);
        allowChange = allow;
    };
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    const auto clickAt = [&](int position) {
        QTextCursor at(text->document());
        at.setPosition(position);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(at).center());
        QApplication::processEvents();
        return edit->SelStart() == position;
    };
    struct Case {
        const char* body;
        int position;  // of the caret, the key pressed there
        Qt::Key key;
    } const cases[] = {
        {"{\\protect locked\\par}free", 7, Qt::Key_Backspace},
        {"{\\protect locked\\par}free", 6, Qt::Key_Delete},
        {"{\\protect locked}\\par free", 7, Qt::Key_Backspace},
        {"{\\protect locked}\\par free", 6, Qt::Key_Delete},
        {"locked{\\protect\\par}free", 7, Qt::Key_Backspace},
    };
    for (const bool allowed : {false, true}) {
        allow = allowed;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.body) + (c.key == Qt::Key_Delete ? " Delete" : " Backspace") +
                         (allowed ? " allowed" : " refused"));
            edit->StreamIn(std::string("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ") + c.body + "}");
            edit->SetModified(false);
            asked.clear();
            ASSERT_TRUE(clickAt(c.position));
            ASSERT_TRUE(gwtest::KeyClick(text, c.key));
            EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{6, 7}}));
            EXPECT_EQ(edit->PlainTextContent(), allowed ? "lockedfree" : "locked\r\nfree");
            EXPECT_EQ(edit->Modified(), allowed);
        }
    }
    // Refused, the two paragraphs show as they were; the lone protected mark goes back so.
    allow = false;
    edit->StreamIn("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 locked{\\protect\\par}free}");
    ASSERT_TRUE(clickAt(7));
    ASSERT_TRUE(gwtest::KeyClick(text, Qt::Key_Backspace));
    EXPECT_EQ(text->document()->blockCount(), 2);
    EXPECT_NE(edit->SaveRtf().find("locked{\\protect\\par}"), std::string::npos) << edit->SaveRtf();
    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "rich-edit-protected-paragraph-end");
    ASSERT_TRUE(shot.Taken());
    EXPECT_GT(shot.Count(text->viewport(), text->viewport()->rect(), rtl::clBlack, 60), 50) << "no text drawn";
}

// A rich edit the grid lays over a rich-text memo cell, driven by two real clicks: the first
// moves the grid to the cell and shows the edit over it, which loads its field on showing (it
// was hidden while the record changed), so the text shows at once; the second puts the caret
// into it, and what is typed then goes into the record's field.
TEST(RichEditWindow, AnEditOverAMemoCellShowsItsTextAndTakesTypingAfterTwoClicks)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    dbtest::TMemDataSet notes;
    notes.columns = {{"ID", db::ftInteger}, {"NOTES", db::ftMemo}};
    notes.AddRow({db::TVariant(1), db::TVariant("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 first {\\b note}}")});
    notes.AddRow({db::TVariant(2), db::TVariant("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 second note}")});
    db::TDataSource source(nullptr);
    source.SetDataSet(&notes);
    ui::TForm form(nullptr);
    form.SetCaption("Rich text in a grid");
    form.SetBounds(120, 120, 460, 240);
    auto* edit = new TgkDBRichEdit(&form);
    edit->SetName("NotesEdit");
    edit->SetParent(&form);
    edit->SetVisible(false);
    auto* grid = new grid::TgkDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 460, 200);
    grid->ControlType()->SetText("NOTES;RichEdit;NotesEdit");
    grid->SetDataSource(&source);
    notes.Open();
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    // Two clicks a long way apart: the second is no double click (which opens the editor window).
    const int doubleClick = ui::GetDoubleClickTime();
    ui::SetDoubleClickTime(100);
    QWidget* gridWidget = ui::qt::WidgetOf(*grid);
    const ui::TRect cell = grid->CellRect(grid->IndicatorOffset() + 1, grid->TitleOffset() + 1);
    const QPoint point(cell.Left + 20, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(gridWidget, Qt::LeftButton, {}, point);
    QTest::qWait(300);
    ASSERT_EQ(notes.FieldByName("ID")->AsInteger(), 2);
    ASSERT_EQ(grid->PlacedControl(), edit);
    ASSERT_TRUE(edit->Visible());
    EXPECT_EQ(edit->PlainTextContent(), "second note");
    const gwtest::TShot shown = gwtest::ShootWindow(window, "editctrls", "rich-edit-over-memo-cell");
    ASSERT_TRUE(shown.Taken());
    auto* text = qobject_cast<QTextEdit*>(ui::qt::WidgetOf(*edit));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(shown.Count(text->viewport(), text->viewport()->rect(), rtl::clBlack, 80), 20) << "no text drawn";

    // The second click lands on whatever lies over the cell now: the edit.
    const QPoint global = gridWidget->mapToGlobal(point);
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    ASSERT_EQ(under, text->viewport());
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
    QTest::qWait(50);
    ASSERT_TRUE(gwtest::FocusArrives(text));
    // Typed where the click put the caret (the narrow cell wraps the text).
    ASSERT_TRUE(gwtest::KeyClicks(text, " typed"));
    const std::string typed = edit->PlainTextContent();
    EXPECT_NE(typed.find(" typed"), std::string::npos) << typed;
    EXPECT_EQ(typed.size(), std::string("second note typed").size()) << typed;
    EXPECT_EQ(notes.State(), db::dsEdit);
    ui::SetDoubleClickTime(doubleClick);
    // Moving on writes the field: its RTF holds what was typed.
    grid->SetFocus();
    notes.First();
    const std::string stored = notes.Rows().at(1).at(1).AsString();
    EXPECT_EQ(ui::rtf::ReadRtf(stored).PlainText(), typed) << stored;
    form.Hide();
}

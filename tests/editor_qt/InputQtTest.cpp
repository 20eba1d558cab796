// The editor's keys and mouse on the Qt backend (offscreen): each script is a table of real key
// and mouse events with the text, selection and caret place expected after each. Also a pixel
// check of a painted line.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/TextMemo.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Waits.h"

namespace editor {
namespace {

using namespace ui;

// One row of a script. The action runs first, then the memo must hold this text, this SelStart and
// this signed SelLength. SelStart is the caret, and SelStart plus SelLength is the anchor, so 9
// with -2 spans offsets 7 to 9 with the caret at 9.
struct Step {
    std::string what;
    std::function<void()> act;
    std::string text;
    int selStart;
    int selLength;
};

// Each test gets a form holding one focused memo. The helpers build closures that Run calls in
// order and checks against each Step.
class EditorInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt::Install(); }

    void SetUp() override
    {
        Application().Reset();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 420, 300);
        memo = new TTextMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 300, 200);
        form->Show();
        // Run checks that the memo owns the caret, so the form must be exposed and the memo must
        // hold the focus before any step runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qt::WidgetOf(*form), gwtest::kHangMs));
        memo->SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return qt::WidgetOf(*memo)->hasFocus(); }));
    }

    void TearDown() override
    {
        // The memo is owned by the form and goes with it. ProcessMessages then drains the events
        // left over from the destroyed widgets before the next test.
        form.reset();
        Application().ProcessMessages();
    }

    // Keys go to the control's own widget. Mouse events go to the peer's mouse widget, because the
    // points that At computes are relative to that widget.
    QWidget* Keys() { return qt::WidgetOf(*memo); }
    QWidget* Mouse() { return qt::PeerOf(*memo)->MouseWidget(); }

    std::function<void()> Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [this, key, mods] { QTest::keyClick(Keys(), key, mods); };
    }
    std::function<void()> Char(char32_t c)
    {
        return [this, c] {
            // The event has key code 0 and carries only text. This lets the test send code points,
            // such as 31, 30 or a non-ASCII letter, that have no Qt::Key.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QApplication::sendEvent(Keys(), &press);
        };
    }
    // The client point in the middle height of the character at `offset`, `dx` pixels right
    // of its left edge.
    QPoint At(int offset, int dx = 1)
    {
        // At converts an offset to a point. It finds the paragraph, then the wrapped line inside
        // that paragraph. CharPosToX then turns the position within that line into x.
        const int p = memo->ParagraphOfOffset(offset);
        TParagraphRec& rec = memo->Paragraph(p);
        const int in = offset - rec.Start;
        const int j = rec.LineOfOffset(in);
        const int line = rec.FirstLine + j;
        const int x = memo->CharPosToX(in - TLinesList(rec)[j].Start, line);
        // LineTop takes the line's index among the visible lines, so TopLine is subtracted. Adding
        // half the line height keeps y well inside the line.
        return {x + dx, memo->LineTop(line - memo->TopLine()) + memo->LineHeight() / 2};
    }
    void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The global position is derived from the widget point so that both positions in the event
        // describe the same place.
        QMouseEvent e(type, QPointF(p), QPointF(Mouse()->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(Mouse(), &e);
    }
    std::function<void()> Click(int offset, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [this, offset, mods] {
            const QPoint p = At(offset);
            SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
            // The release reports NoButton as the buttons still held, as a real release does.
            SendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
        };
    }
    std::function<void()> DoubleClick(int offset)
    {
        return [this, offset] {
            const QPoint p = At(offset);
            // This is the order in which Qt delivers a real double click: press, release,
            // double-click press, release.
            SendMouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
            SendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
            SendMouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
            SendMouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        };
    }
    // Press at one offset, move to another with the button held, release there.
    std::function<void()> Drag(int fromOffset, int toOffset, int dx = 1, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        return [this, fromOffset, toOffset, dx, mods] {
            const QPoint from = At(fromOffset, dx), to = At(toOffset, dx);
            // The first move sets the hover state, so the cursor knows whether the press lands on
            // the selection. The middle move lets the drag pass a point between its two ends.
            SendMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, mods);
            SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
            SendMouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
            SendMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
            SendMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
        };
    }
    // Do passes a lambda through unchanged, so the rows of a script all read as an action followed
    // by its expected values.
    std::function<void()> Do(std::function<void()> f) { return f; }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            s.act();
            // Draining the queue lets any posted updates, such as caret moves, land before the
            // checks.
            QApplication::processEvents();
            EXPECT_EQ(memo->Text(), s.text) << s.what;
            EXPECT_EQ(memo->SelStart(), s.selStart) << s.what;
            EXPECT_EQ(memo->SelLength(), s.selLength) << s.what;
            // The caret stands where painting puts the character.
            EXPECT_EQ(Caret().Owner, memo) << s.what;
            // The caret is clamped to the last pixel column of the view, so a caret past the right
            // edge is expected at ViewWidth minus 1.
            EXPECT_EQ(Caret().Pos.X, std::min(memo->CaretX(), memo->ViewWidth() - 1)) << s.what;
            EXPECT_EQ(Caret().Pos.Y, memo->CaretY()) << s.what;
            // CheckConsistency runs after every step, so an action that breaks the memo's internal
            // state fails at the row that caused it.
            memo->CheckConsistency();
        }
    }

    std::unique_ptr<TForm> form;
    TTextMemo* memo = nullptr;
};

TEST_F(EditorInputTest, MovingDeletingAndTheUndoKey)
{
    // set loads the text and clears the undo list, so a later Ctrl+Z can undo only edits made
    // after this row.
    auto set = [this](std::string text, int caret) {
        return [this, text, caret] {
            memo->SetTextBuf(text);
            memo->ClearUndo();
            memo->SetSelStart(caret);
        };
    };
    // Moves over a paragraph break step over both of its bytes. In "one two\r\nthree", Ctrl+Left
    // from offset 9 lands on 7, and Shift+Right from 7 lands on 9.
    Run({
        {"text", set("one two\r\nthree", 9), "one two\r\nthree", 9, 0},
        {"Ctrl+Left at a paragraph start", Key(Qt::Key_Left, Qt::ControlModifier), "one two\r\nthree", 7, 0},
        {"Ctrl+Left", Key(Qt::Key_Left, Qt::ControlModifier), "one two\r\nthree", 4, 0},
        {"Ctrl+Right", Key(Qt::Key_Right, Qt::ControlModifier), "one two\r\nthree", 7, 0},
        {"Shift+Right over the break", Key(Qt::Key_Right, Qt::ShiftModifier), "one two\r\nthree", 9, -2},
        {"Left empties the selection and steps back from the caret", Key(Qt::Key_Left), "one two\r\nthree", 7, 0},
        {"End", Key(Qt::Key_End), "one two\r\nthree", 7, 0},
        {"Ctrl+Home", Key(Qt::Key_Home, Qt::ControlModifier), "one two\r\nthree", 0, 0},
        {"Down", Key(Qt::Key_Down), "one two\r\nthree", 9, 0},
        {"Up on line 0 stays", Do([this] {
             QTest::keyClick(Keys(), Qt::Key_Up);
             QTest::keyClick(Keys(), Qt::Key_Up);
         }),
         "one two\r\nthree", 0, 0},
        {"Backspace joins", Do([this] {
             // With the caret at the start of "three", Backspace removes the two-byte break before
             // it and leaves the caret at 7.
             memo->SetSelStart(9);
             QTest::keyClick(Keys(), Qt::Key_Backspace);
         }),
         "one twothree", 7, 0},
        {"Ctrl+Z undoes", Key(Qt::Key_Z, Qt::ControlModifier), "one two\r\nthree", 9, 0},
        {"style codes", set("a\x02\x02" "bc", 1), "a\x02\x02" "bc", 1, 0},
        {"Delete on style codes takes them and the character after them", Key(Qt::Key_Delete), "ac", 1, 0},
        {"Shift+Delete without a selection", set("abc", 2), "abc", 2, 0},
        {"", Key(Qt::Key_Delete, Qt::ShiftModifier), "ac", 1, 0},
        {"Ctrl+Delete to the line end", Key(Qt::Key_Delete, Qt::ControlModifier), "a", 1, 0},
        {"Ctrl+Backspace a word", set("one two", 7), "one two", 7, 0},
        {"", Key(Qt::Key_Backspace, Qt::ControlModifier), "one ", 4, 0},
    });
}

TEST_F(EditorInputTest, CharactersAndHotKeys)
{
    // In an empty editor, Ctrl+P gives a break, the code 0x10, and another break, with the caret
    // after them at 5. Typed code 31 is inserted and code 30 is not. Offsets count bytes: after
    // "a", the two-byte sequence ends at 3.
    Run({
        {"Ctrl+P in an empty editor", Key(Qt::Key_P, Qt::ControlModifier), "\r\n\x10\r\n", 5, 0},
        {"character 31 goes in", Char(31), "\r\n\x10\r\n\x1f", 6, 0},
        {"character 30 does not", Char(30), "\r\n\x10\r\n\x1f", 6, 0},
        {"multi-byte text", Do([this] {
             // Two Rights from 0 step over whole sequences: past "a" to 1, then past the two-byte
             // sequence to 3.
             memo->SetTextBuf("a\xC3\xA9\xE2\x82\xAC" "b");
             memo->SetSelStart(0);
             QTest::keyClick(Keys(), Qt::Key_Right);
             QTest::keyClick(Keys(), Qt::Key_Right);
         }),
         "a\xC3\xA9\xE2\x82\xAC" "b", 3, 0},
        {"typing a code point", Char(0xFC), "a\xC3\xA9\xC3\xBC\xE2\x82\xAC" "b", 5, 0},
        {"Backspace takes the whole sequence", Key(Qt::Key_Backspace), "a\xC3\xA9\xE2\x82\xAC" "b", 3, 0},
        {"Shift+Right selects one sequence", Key(Qt::Key_Right, Qt::ShiftModifier), "a\xC3\xA9\xE2\x82\xAC" "b", 6, -3},
        {"Ctrl+Z with hot keys off does nothing", Do([this] {
             // With hot keys off, Ctrl+Z leaves both the text and the selection as they were.
             memo->SetEnableHotKeys(false);
             QTest::keyClick(Keys(), Qt::Key_Z, Qt::ControlModifier);
         }),
         "a\xC3\xA9\xE2\x82\xAC" "b", 6, -3},
        {"Ctrl+C copies from a read-only editor", Do([this] {
             memo->SetEnableHotKeys(true);
             memo->SetReadOnly(true);
             Clipboard().SetAsText("before");
             QTest::keyClick(Keys(), Qt::Key_C, Qt::ControlModifier);
             // The selected three-byte sequence replaces "before" on the clipboard even though the
             // editor is read-only.
             EXPECT_EQ(Clipboard().AsText(), "\xE2\x82\xAC");
             // In read-only mode, typing, Delete, Ctrl+Z and Ctrl+V must all leave the text and
             // the selection as they were.
             QTest::keyClicks(Keys(), "xyz");
             QTest::keyClick(Keys(), Qt::Key_Delete);
             QTest::keyClick(Keys(), Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(Keys(), Qt::Key_V, Qt::ControlModifier);
         }),
         "a\xC3\xA9\xE2\x82\xAC" "b", 6, -3},
        {"Ctrl+X cuts when writable", Do([this] {
             memo->SetReadOnly(false);
             // Cutting removes the three selected bytes and leaves the caret at 3. The clipboard
             // still holds them for the paste in the next row.
             QTest::keyClick(Keys(), Qt::Key_X, Qt::ControlModifier);
         }),
         "a\xC3\xA9" "b", 3, 0},
        {"Ctrl+V pastes", Key(Qt::Key_V, Qt::ControlModifier), "a\xC3\xA9\xE2\x82\xAC" "b", 6, 0},
        {"nothing while an update is open", Do([this] {
             // While an update is open, the typed key and Backspace change nothing.
             memo->BeginUpdate();
             QTest::keyClicks(Keys(), "q");
             QTest::keyClick(Keys(), Qt::Key_Backspace);
             memo->EndUpdate();
         }),
         "a\xC3\xA9\xE2\x82\xAC" "b", 6, 0},
    });
}

TEST_F(EditorInputTest, ADisplayOnlyEditorScrollsButNeverChanges)
{
    std::string text;
    // Sixty lines, each with its own break, give 61 paragraphs, and the last of them is empty.
    for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo->SetTextBuf(text);
    memo->SetSelStart(0);
    memo->SetDisplayOnly(true);
    QTest::keyClicks(Keys(), "abc");
    QTest::keyClick(Keys(), Qt::Key_Delete);
    QTest::keyClick(Keys(), Qt::Key_Return);
    QTest::keyClick(Keys(), Qt::Key_V, Qt::ControlModifier);
    // Typing, Delete, Return, Ctrl+V and a click must leave both the text and the caret at offset
    // 0.
    Click(10)();
    EXPECT_EQ(memo->Text(), text);
    EXPECT_EQ(memo->SelStart(), 0);
    QTest::keyClick(Keys(), Qt::Key_Down);
    EXPECT_EQ(memo->TopLine(), 1);  // the keys scroll the view only
    QTest::keyClick(Keys(), Qt::Key_PageDown, Qt::ControlModifier);
    // Ctrl+PageDown scrolls to the last page of the 61 paragraphs, and the caret still stays at 0.
    EXPECT_EQ(memo->TopLine(), 61 - memo->VisibleLines() + 1);
    EXPECT_EQ(memo->SelStart(), 0);
}

TEST_F(EditorInputTest, BackIndentAndTheWideOverwriteCaret)
{
    TTextMemoOptions o = memo->Options();
    o.set(tmoBackIndent);
    memo->SetOptions(o);
    // With tmoBackIndent, Backspace in a run of blanks goes back to the indent of the paragraph
    // above. From 14, six blanks into the third paragraph, it goes to two blanks at 10, then to
    // the first paragraph's indent of none at 8.
    Run({
        {"text", Do([this] { memo->SetTextBuf("a\r\n  b\r\n      c"); memo->SetSelStart(14); }), "a\r\n  b\r\n      c", 14, 0},
        {"back to the indent above", Key(Qt::Key_Backspace), "a\r\n  b\r\n  c", 10, 0},
        {"and to the one above that", Key(Qt::Key_Backspace), "a\r\n  b\r\nc", 8, 0},
    });
    // Enter with auto-indent: the indent of the line above, as blanks or (discarding trailing
    // blanks) as virtual blanks.
    o.set(tmoAutoIndent);
    memo->SetOptions(o);
    memo->SetTextBuf("  ab");
    memo->SetSelStart(3);
    // Return between "a" and "b" starts the new paragraph with the two blanks of the line above,
    // so the caret ends at 5 plus 2, which is 7.
    QTest::keyClick(Keys(), Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "  a\r\n  b");
    EXPECT_EQ(memo->SelStart(), 7);
    o.set(tmoDiscardTrailingSpaces);
    memo->SetOptions(o);
    memo->SetSelStart(memo->TextLength());
    // When trailing blanks are discarded, the indent of the new empty paragraph is given as two
    // virtual blanks rather than real characters.
    QTest::keyClick(Keys(), Qt::Key_Return);
    EXPECT_EQ(memo->Text(), "  a\r\n  b\r\n");
    EXPECT_EQ(memo->VirtualBlanks(), 2);
    o.reset(tmoDiscardTrailingSpaces);
    // These resets take effect only at the next SetOptions call, which also turns on
    // tmoKeepColumnPos.
    o.reset(tmoAutoIndent);

    // Keeping columns, a click right of the paragraph end keeps the distance in blanks.
    o.set(tmoKeepColumnPos);
    memo->SetOptions(o);
    memo->SetTextBuf("ab");
    const int blank = memo->BlankWidth();
    // The click lands one pixel past three blank widths beyond the end of "ab". The caret stays at
    // offset 2 with three virtual blanks and is drawn three blank widths right of the text end.
    const QPoint end = At(2, 3 * blank + 1);
    SendMouse(QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(memo->SelStart(), 2);
    EXPECT_EQ(memo->VirtualBlanks(), 3);
    EXPECT_EQ(Caret().Pos.X, memo->CharPosToX(2, 0) + 3 * blank);

    memo->SetTextBuf("wide");
    memo->SetSelStart(0);
    memo->SetOverwrite(true);
    memo->UpdateCaret();
    // In overwrite mode the caret is as wide as the character under it, here the first letter.
    EXPECT_EQ(Caret().Width, memo->CharPosToX(1, 0) - memo->CharPosToX(0, 0));
    memo->SetSelStart(4);  // at the paragraph end: the plain width
    EXPECT_EQ(Caret().Width, memo->CaretWidthNow());
    // At the end, the typed "xy" is appended. At 0, "W" replaces the first letter, giving
    // "Widexy".
    QTest::keyClicks(Keys(), "xy");
    memo->SetSelStart(0);
    QTest::keyClicks(Keys(), "W");
    EXPECT_EQ(memo->Text(), "Wide" "xy");
}

TEST_F(EditorInputTest, ClicksWordsAndDragAndDrop)
{
    // The separators are tab, blank, comma, period, colon and semicolon. A double-click at 4
    // selects "cd", from 4 to 6.
    memo->SetSeparators("\t ,.:;");
    memo->SetTextBuf("ab, cd");
    Run({
        {"double-click the second word", DoubleClick(4), "ab, cd", 4, 2},
        {"click", Click(1), "ab, cd", 1, 0},
        {"large word select takes the separators", Do([this] {
             TTextMemoOptions o = memo->Options();
             o.set(tmoLargeWordSelect);
             memo->SetOptions(o);
             // With tmoLargeWordSelect, the word at 0 takes its trailing separators too, selecting
             // "ab, " from 0 to 4.
             DoubleClick(0)();
         }),
         "ab, cd", 0, 4},
        {"Shift+click extends", Do([this] {
             Click(1)();
             // Shift+click extends from the anchor at 1 to 5, so SelStart is 5 and SelLength is
             // -4.
             Click(5, Qt::ShiftModifier)();
         }),
         "ab, cd", 5, -4},
        {"text", Do([this] {
             memo->SetTextBuf("one two three");
             memo->ClearUndo();
             memo->SetSelStart(4);
             memo->SetSelLength(3);
         }),
         "one two three", 4, 3},
        {"an arrow over the selection", Do([this] {
             SendMouse(QEvent::MouseMove, At(5), Qt::NoButton, Qt::NoButton);
             // Over the selection the cursor is an arrow, showing the text can be dragged. Outside
             // it the cursor is an I-beam.
             EXPECT_EQ(memo->Cursor(), crArrow);
             SendMouse(QEvent::MouseMove, At(9), Qt::NoButton, Qt::NoButton);
             EXPECT_EQ(memo->Cursor(), crIBeam);
         }),
         "one two three", 4, 3},
        {"the caret shows the drop point while the text is dragged", Do([this] {
             // A press inside the selection starts a drag. While the drag lasts, the caret shows
             // the drop point and the selection keeps its place.
             const QPoint from = At(5), to = At(10);
             SendMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
             SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             EXPECT_EQ(Caret().Pos.X, memo->CharPosToX(5, 0));
             SendMouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
             EXPECT_EQ(Caret().Pos.X, memo->CharPosToX(10, 0));
             EXPECT_EQ(memo->SelStart(), 4);  // the selection stays until the drop
             SendMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
             // Dropping back on the starting point changes no text; the selection collapses to the
             // caret at 5.
             SendMouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
         }),
         "one two three", 5, 0},
        {"select again", Do([this] {
             memo->SetSelStart(4);
             memo->SetSelLength(3);
             // The hover move sets the cursor state over the selection again before the next drag.
             SendMouse(QEvent::MouseMove, At(5), Qt::NoButton, Qt::NoButton);
         }),
         "one two three", 4, 3},
        {"drag the selection to the end", Drag(5, 13), "one  threetwo", 13, -3},
        {"one Ctrl+Z undoes the move", Key(Qt::Key_Z, Qt::ControlModifier), "one two three", 7, 0},
        {"select again", Do([this] {
             memo->SetSelStart(4);
             memo->SetSelLength(3);
         }),
         "one two three", 4, 3},
        {"a drop inside the selection moves the caret", Do([this] {
             // A drop inside the selection moves only the caret and reports it through OnSelMove.
             // The handler is cleared before the lambda returns, because it refers to the local
             // flag.
             bool moved = false;
             memo->OnSelMove = [&moved](classes::TObject*) { moved = true; };
             Drag(4, 6, 2)();
             memo->OnSelMove = nullptr;
             EXPECT_TRUE(moved);
         }),
         "one two three", 6, 0},
        {"a drag that ends outside the control leaves everything", Do([this] {
             memo->SetSelStart(4);
             memo->SetSelLength(3);
             // The release lands 60 pixels above the control, and the test expects the text and
             // the selection to stay as they were.
             const QPoint from = At(5);
             SendMouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
             SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             SendMouse(QEvent::MouseMove, QPoint(from.x(), -60), Qt::NoButton, Qt::LeftButton);
             SendMouse(QEvent::MouseButtonRelease, QPoint(from.x(), -60), Qt::LeftButton, Qt::NoButton);
         }),
         "one two three", 4, 3},
    });
}

TEST_F(EditorInputTest, PagesScrollBarsAndColumnBlocks)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo->SetTextBuf(text);
    memo->SetSelStart(0);
    const int V = memo->VisibleLines();
    // Each "line N" paragraph fits on one line here, so the start of a paragraph is also the start
    // of the line with the same number.
    auto lineStart = [&](int line) { return memo->Paragraph(line).Start; };
    // A page is one line less than the visible lines, so consecutive pages overlap by one line.
    // Page Down goes to line V-1 and then to 2V-2, and Page Up returns to V-1.
    Run({
        {"Page Down", Key(Qt::Key_PageDown), text, lineStart(V - 1), 0},
        {"Page Down again", Key(Qt::Key_PageDown), text, lineStart(2 * V - 2), 0},
        {"Page Up", Key(Qt::Key_PageUp), text, lineStart(V - 1), 0},
    });
    EXPECT_EQ(memo->TopLine(), V - 1);

    // A click below the thumb pages the view down; the bar keeps its position in units.
    QScrollBar* bar = nullptr;
    // The visible vertical bar is looked up among the memo widget's child scroll bars.
    for (QScrollBar* b : Keys()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    const int before = memo->TopLine();
    // With TopLine at V-1, the thumb sits near the top, so a point 25 pixels above the bar's
    // bottom lies below the thumb and pages down.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 25));
    EXPECT_EQ(memo->TopLine(), before + V - 1);
    // The bar's position is counted in scroll units, which are TopPixel divided by VertScrollUnit,
    // and the Qt bar must show the same value.
    EXPECT_EQ(memo->GetScrollPos(sbVertical), memo->TopPixel() / memo->VertScrollUnit());
    EXPECT_EQ(bar->value(), memo->GetScrollPos(sbVertical));

    TTextMemoOptions o = memo->Options();
    o.set(tmoBlockSelection);
    memo->SetOptions(o);
    memo->SetWordWrap(false);
    memo->SetTextBuf("abcdef\r\nghijkl\r\nmnopqr");
    memo->SetSelStart(1);
    const Qt::KeyboardModifiers block = Qt::ShiftModifier | Qt::AltModifier;
    // Shift+Alt+Right steps the block corner one column at a time. Shift+Alt+Down moves it to
    // column 3 of the next paragraph, offset 11, while the anchor stays at 1. This makes the
    // signed length -10 and the block the columns from 1 to 3 of two rows.
    Run({
        {"Shift+Alt+Right", Key(Qt::Key_Right, block), "abcdef\r\nghijkl\r\nmnopqr", 2, -1},
        {"Shift+Alt+Right", Key(Qt::Key_Right, block), "abcdef\r\nghijkl\r\nmnopqr", 3, -2},
        {"Shift+Alt+Down", Key(Qt::Key_Down, block), "abcdef\r\nghijkl\r\nmnopqr", 11, -10},
    });
    EXPECT_TRUE(memo->ColumnBlock());
    EXPECT_EQ(memo->SelText(), "bc\r\nhi\r\n");
}

TEST_F(EditorInputTest, AltClickAndDragMakeAColumnBlock)
{
    TTextMemoOptions o = memo->Options();
    o.set(tmoBlockSelection);
    memo->SetOptions(o);
    memo->SetWordWrap(false);
    memo->SetTextBuf("abcdef\r\nghijkl\r\nmnopqr");
    // An Alt drag from offset 1 in the first paragraph to offset 19 in the third makes a column
    // block.
    Drag(1, 19, 1, Qt::AltModifier)();
    EXPECT_TRUE(memo->ColumnBlock());
    // Block columns are counted in blank widths from the left margin, so the expected columns are
    // worked out from the pixel x that At gives.
    const int column = (At(1).x() - memo->LeftMargin()) / memo->BlankWidth();
    EXPECT_EQ(memo->BlockFirstColumn(), column);
    EXPECT_EQ(memo->BlockLastColumn(), (At(19).x() - memo->LeftMargin()) / memo->BlankWidth());
    EXPECT_EQ(memo->ParagraphOfOffset(memo->SelFrom()), 0);
    EXPECT_EQ(memo->ParagraphOfOffset(memo->SelTo()), 2);
    // A plain click ends it.
    Click(2)();
    EXPECT_FALSE(memo->ColumnBlock());
    EXPECT_EQ(memo->SelLength(), 0);
}

TEST_F(EditorInputTest, AClickOnAContextRunNamesTheRun)
{
    struct Receiver : ITextMemoReceiver {
        std::vector<std::string> runs;
        void TextMemoMessage(TTextMemo&, TMessage& m) override
        {
            // For a context-click message, LParam points at the text of the run that was clicked.
            if (m.Msg == kContextClickMessage) runs.push_back(*reinterpret_cast<const std::string*>(m.LParam));
        }
    } receiver;
    memo->SetTextBuf("one two three");
    TStyleRec context;
    context.Context = 7;
    // Offsets 4 to 7, the word "two", get context 7.
    memo->SetStyleRange(4, 7, true, true, context);
    int seen = 0, from = -1, to = -1;
    memo->OnContext = [&](classes::TObject*, int c, int a, int b) {
        seen = c;
        from = a;
        to = b;
    };
    memo->AddReceiver(&receiver);
    // Over a context run with a cursor number the cursor is the run's, elsewhere the editor's.
    TStyleRec hand = context;
    // The second run, from 8 to 13, has the same context and also carries a cursor number in
    // Attr16. Hovering over it gives that cursor.
    hand.Attr16 = static_cast<std::int16_t>(crHandPoint);
    memo->SetStyleRange(8, 13, true, true, hand);
    SendMouse(QEvent::MouseMove, At(10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(memo->Cursor(), crHandPoint);
    SendMouse(QEvent::MouseMove, At(1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(memo->Cursor(), crIBeam);
    // The click at 5 lies in the first run, so OnContext receives its context 7 and its range 4 to
    // 7, and the receiver is given its text "two".
    Click(5)();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(from, 4);
    EXPECT_EQ(to, 7);
    EXPECT_EQ(receiver.runs, std::vector<std::string>{"two"});
    seen = 0;
    // Clicking outside any run must not call OnContext.
    Click(1)();  // outside the run
    EXPECT_EQ(seen, 0);
    // The receiver is removed before it goes out of scope, so the memo keeps no pointer to it.
    memo->RemoveReceiver(&receiver);
    memo->OnContext = nullptr;
}

TEST_F(EditorInputTest, HoldingTheButtonBelowTheEdgeScrollsOnATimer)
{
    std::string text;
    for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
    memo->SetTextBuf(text);
    memo->SetSelStart(0);
    const QPoint start = At(memo->Paragraph(2).Start);
    SendMouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // 30 pixels below: speed 10, no delay between steps.
    SendMouse(QEvent::MouseMove, QPoint(start.x(), memo->ViewHeight() + 30), Qt::NoButton, Qt::LeftButton);
    // Moving 30 pixels below the view gives a direction of 2 and a speed of 10.
    EXPECT_EQ(memo->AutoScrollDirection(), 2);
    EXPECT_EQ(memo->AutoScrollSpeed(), 10);
    // The first step happens on the move itself, so TopLine is already 1 before any timer fires.
    EXPECT_EQ(memo->TopLine(), 1);  // the first step at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->TopLine() >= 10; }, gwtest::kHangMs));
    EXPECT_LT(memo->SelLength(), 0);
    // The anchor stays at the start of paragraph 2 while the caret runs ahead, which keeps the
    // selection's length negative.
    EXPECT_EQ(memo->SelStart() + memo->SelLength(), memo->Paragraph(2).Start);
    SendMouse(QEvent::MouseButtonRelease, QPoint(start.x(), memo->ViewHeight() + 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(memo->AutoScrollDirection(), 0);
    const int stopped = memo->TopLine();
    // No more steps come after the release: after waiting 100 ms, TopLine is still where it
    // stopped.
    QTest::qWait(100);
    EXPECT_EQ(memo->TopLine(), stopped);
    memo->CheckConsistency();
}

TEST_F(EditorInputTest, APaintedLineShowsHighlightSelectionAndMarks)
{
    memo->SetHideSelection(false);
    memo->SetHighlightColor(rtl::clRed);
    memo->SetHighlightBackgnd(rtl::clYellow);
    memo->SetRightLinePos(20);
    memo->SetTextBuf("ab \x03HIGH\x03 plain selected");
    memo->SetSelStart(15);
    memo->SetSelLength(8);  // "selected"
    const int lh = memo->LineHeight();
    TBitmap shot(memo->ViewWidth(), memo->ViewHeight());
    shot.Canvas()->SetBounds({0, 0, memo->ViewWidth(), memo->ViewHeight()});
    // The memo is painted into a bitmap the size of its view, so the tests can read pixels with no
    // window involved.
    memo->PaintTo(*shot.Canvas());
    auto count = [&](int x1, int x2, int y1, int y2, auto&& pred) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (pred(shot.Pixel(x, y))) ++n;
        return n;
    };
    // TColor keeps red in the low byte, green in the next byte and blue in the third.
    auto r = [](rtl::TColor c) { return static_cast<int>(c & 0xFF); };
    auto g = [](rtl::TColor c) { return static_cast<int>((c >> 8) & 0xFF); };
    auto b = [](rtl::TColor c) { return static_cast<int>((c >> 16) & 0xFF); };
    // The highlighted letters take offsets 4 to 7, between the codes at 3 and 8.
    const int hx1 = memo->CharPosToX(4, 0), hx2 = memo->CharPosToX(8, 0);
    const int area = (hx2 - hx1) * lh;
    // The highlighted run: yellow behind, red letters.
    EXPECT_GT(count(hx1, hx2, 0, lh, [](rtl::TColor c) { return c == rtl::clYellow; }), area / 3);
    // More than five strongly red pixels are required, which leaves room for anti-aliased letter
    // edges.
    EXPECT_GT(count(hx1, hx2, 0, lh, [&](rtl::TColor c) { return r(c) > 180 && g(c) < 90 && b(c) < 90; }), 5);
    // The selection inverted: black behind, light letters.
    const int sx1 = memo->CharPosToX(15, 0), sx2 = memo->CharPosToX(23, 0);
    // More than half of the selected area must be black. The pixel three columns left of the
    // selection must be white, as the normal background is.
    EXPECT_GT(count(sx1, sx2, 0, lh, [](rtl::TColor c) { return c == rtl::clBlack; }), (sx2 - sx1) * lh / 2);
    EXPECT_EQ(shot.Pixel(sx1 - 3, 1), rtl::clWhite);
    // The end-of-text mark along the bottom of the last line, red.
    EXPECT_EQ(shot.Pixel(memo->ViewWidth() / 2, lh), rtl::clRed);
    // The right line: grey dots 20 blanks right of the margin.
    const int rx = memo->LeftMargin() + 20 * memo->BlankWidth();
    // Only the single pixel column of the right line is scanned, below the first text line. More
    // than five grey pixels, but fewer than the full height, shows the line is dotted and not
    // solid.
    const int grey = count(rx, rx + 1, lh + 2, memo->ViewHeight(), [](rtl::TColor c) { return c == 0x808080; });
    EXPECT_GT(grey, 5);
    EXPECT_LT(grey, memo->ViewHeight() - lh - 2);
}

}  // namespace
}  // namespace editor

// The sample form shown through the Qt backend (offscreen): its widgets mirror the
// controls, and clicks, typing and selection on the widgets reach the controls as events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTableView>

#include <filesystem>
#include <memory>

#include "platform/rtl/Files.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/ui/SampleForm.h"
#include "tests/support/Waits.h"

namespace {

using namespace ui;
using uitest::TAllControlsForm;

// Looks for one exact entry anywhere in the form's log. Order and repeats are ignored, so tests
// that care about order compare the whole log vector instead.
bool Logged(const TAllControlsForm& f, const std::string& entry)
{
    return std::find(f.log.begin(), f.log.end(), entry) != f.log.end();
}

// Runs `action` once the event loop has started the modal work that follows.
void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Waits (handling events) until `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    // QTest::qWaitFor keeps processing events while it polls `done` and returns false when the
    // time runs out. Callers wrap it in ASSERT or EXPECT so a missed condition fails the test
    // instead of hanging it.
    return QTest::qWaitFor(done, ms);
}

// Each test gets a freshly shown sample form with its top-level widget at hand; the Qt backend is
// installed once for the whole suite.
class QtFormTest : public ::testing::Test {
protected:
    // Runs once before any SetUp, so every form the suite creates gets Qt widgets.
    static void SetUpTestSuite() { qt::Install(); }

    void SetUp() override
    {
        // Clears application state left by an earlier test, such as its main form, title or
        // handlers, before the title is set. The exception test expects its box caption to be the
        // title set on the next line.
        Application().Reset();
        Application().SetTitle("Gridweaver");
        // The form gets no owner, so the fixture's unique_ptr alone decides when it is freed;
        // several tests reset it early.
        form = std::make_unique<TAllControlsForm>(nullptr);
        form->Show();
        // WidgetOf gives the Qt widget behind a control. Every test drives this window, so a null
        // stops SetUp at once.
        window = qt::WidgetOf(*form);
        ASSERT_NE(window, nullptr);
        // Mouse and key simulation need a mapped window, so SetUp waits until it is exposed,
        // bounded by gwtest::kHangMs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, gwtest::kHangMs));
        // Entries written while the form was created and shown are dropped, so tests that compare
        // whole logs see only their own events.
        form->log.clear();
    }

    void TearDown() override
    {
        // The form is freed first, then messages are processed, so anything it posted or deferred
        // runs inside this test and not the next one.
        form.reset();
        Application().ProcessMessages();
    }

    template <class W>
    W* Widget(const char* name)
    {
        // Finds the control by name, then casts its widget to the Qt class the caller expects.
        // qobject_cast gives null for a different class; EXPECT_NE reports the control's name and
        // the pointer is returned as it is.
        auto* w = qobject_cast<W*>(qt::WidgetOf(*form->C<TControl>(name)));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    std::unique_ptr<TAllControlsForm> form;
    QWidget* window = nullptr;
};

TEST_F(QtFormTest, WidgetsMirrorTheControls)
{
    // This is the form's own caption, not the application title set in SetUp.
    EXPECT_EQ(window->windowTitle(), "All controls");
    EXPECT_EQ(Widget<QLineEdit>("Edit1")->text(), "first");
    EXPECT_EQ(Widget<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
    // The widget joins lines with "\n"; the typing test shows the control's Text joining them with
    // "\r\n".
    EXPECT_EQ(Widget<QPlainTextEdit>("Memo1")->toPlainText(), "one\ntwo");
    EXPECT_EQ(Widget<QSpinBox>("SpinEdit1")->value(), 5);
    EXPECT_EQ(Widget<QComboBox>("ComboList")->currentText(), "apple");
    // ComboList is a fixed list, while ComboEdit is editable; the typing test types into its
    // lineEdit.
    EXPECT_FALSE(Widget<QComboBox>("ComboList")->isEditable());
    EXPECT_EQ(Widget<QComboBox>("ComboEdit")->currentText(), "_self");
    EXPECT_EQ(Widget<QListView>("ListBox1")->model()->rowCount(), 3);
    EXPECT_TRUE(Widget<QRadioButton>("RadioText")->isChecked());
    EXPECT_EQ(Widget<QPushButton>("BitBtn1")->text(), "Cancel");
    // The label keeps the ampersand in its text. Qt uses it as a mnemonic that moves the focus to
    // the buddy, which the next line checks.
    EXPECT_EQ(Widget<QLabel>("Label1")->text(), "&Name:");  // its buddy takes the accelerator
    EXPECT_EQ(Widget<QLabel>("Label1")->buddy(), Widget<QLineEdit>("Edit1"));

    // Geometry comes from the controls.
    QWidget* pages = qt::WidgetOf(*form->C<TControl>("PageControl1"));
    // Geometry is relative to the parent widget, so it must equal the page control's bounds
    // exactly as the form laid them out.
    EXPECT_EQ(pages->geometry(), QRect(124, 28, 516, 433));
    auto* tabs = pages->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // A sheet whose tab is hidden gets no tab at all, so only two tabs exist and tab index 1 is
    // "Lists".
    EXPECT_EQ(tabs->count(), 2);  // the hidden tab is not there
    EXPECT_EQ(tabs->tabText(1), "Lists");
    // TabSheet2 is not the active page at start, so its widget is hidden; the selection test shows
    // it after a tab change.
    EXPECT_FALSE(qt::WidgetOf(*form->C<TControl>("TabSheet2"))->isVisible());

    auto* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions()[0]->text(), "&Open...");
    // A separator counts as an action of its own, at index 1 right after Open.
    EXPECT_TRUE(file->actions()[1]->isSeparator());

    // A change of a control reaches its widget.
    form->C<TEdit>("Edit1")->SetText("changed");
    // No events are processed in between, so SetText must reach the widget synchronously.
    EXPECT_EQ(Widget<QLineEdit>("Edit1")->text(), "changed");
    // One action backs both the menu item and the tool button, so disabling it must disable both.
    form->C<TAction>("actOpen")->SetEnabled(false);
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    EXPECT_FALSE(Widget<QToolButton>("tbOpen")->isEnabled());
}

TEST_F(QtFormTest, ScreenPointsAreWhereTheWindowSystemPutTheControls)
{
    // A bordered form with a menu: whatever frame the window system draws (none offscreen),
    // a control's client point maps to the screen point its widget has, and back.
    for (const char* name : {"Edit1", "ListBox1", "PageControl1"}) {
        SCOPED_TRACE(name);
        auto* control = form->C<TControl>(name);
        QWidget* w = qt::WidgetOf(*control);
        ASSERT_NE(w, nullptr);
        // A hidden widget has no place on screen to compare against, so it is skipped.
        if (!w->isVisible()) continue;
        // The expected point comes from Qt's own mapping, so the check holds whatever frame or
        // menu bar offset the window system adds.
        const QPoint expected = w->mapToGlobal(QPoint(3, 4));
        const TPoint p = control->ClientToScreen({3, 4});
        EXPECT_EQ(QPoint(p.X, p.Y), expected);
        // The round trip must give back the client point (3, 4) unchanged.
        EXPECT_EQ(control->ScreenToClient(p), (TPoint{3, 4}));
    }
    // A control on a hidden page has no window on screen: the layer's own reckoning.
    auto* hidden = form->C<TControl>("TabSheet2");
    // The hidden page has no widget position to compare with, so only the ClientToScreen and
    // ScreenToClient round trip is checked.
    const TPoint origin = hidden->ClientToScreen({0, 0});
    EXPECT_EQ(hidden->ScreenToClient(origin), (TPoint{0, 0}));
}

TEST_F(QtFormTest, ClicksReachTheControls)
{
    QTest::mouseClick(Widget<QPushButton>("ButtonOK"), Qt::LeftButton);
    QTest::mouseClick(Widget<QCheckBox>("CheckBox1"), Qt::LeftButton);
    QTest::mouseClick(Widget<QRadioButton>("RadioImage"), Qt::LeftButton);
    QTest::mouseClick(qt::WidgetOf(*form->C<TControl>("Image1")), Qt::LeftButton);
    // tbOpen is linked to actOpen, so its click is logged as the action's execute handler, not as
    // a click of its own.
    QTest::mouseClick(Widget<QToolButton>("tbOpen"), Qt::LeftButton);
    QTest::mouseClick(Widget<QToolButton>("tbCheck"), Qt::LeftButton);
    // The comparison is exact, so each click must log one entry, in click order. RadioImage's
    // click appears as "RadioClick".
    EXPECT_EQ(form->log, (std::vector<std::string>{"ButtonOKClick", "CheckBox1Click", "RadioClick", "Image1Click",
                                                   "actOpenExecute", "tbCheckClick"}));
    EXPECT_TRUE(form->C<TCheckBox>("CheckBox1")->Checked());
    EXPECT_TRUE(form->C<TRadioButton>("RadioImage")->Checked());
    EXPECT_FALSE(form->C<TRadioButton>("RadioText")->Checked());
    // Checking RadioImage must uncheck RadioText in both the control and the widget.
    EXPECT_FALSE(Widget<QRadioButton>("RadioText")->isChecked());
    EXPECT_TRUE(form->C<TToolButton>("tbCheck")->Down());
    // tbCheck is checkable: one click leaves the control Down and the widget checked.
    EXPECT_TRUE(Widget<QToolButton>("tbCheck")->isChecked());

    // A radio group's button.
    auto* group = qt::WidgetOf(*form->C<TControl>("RadioGroup1"));
    const auto buttons = group->findChildren<QRadioButton*>();
    // The group's widget holds one radio button per item, two in all.
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // Clicking the second button (index 1) sets ItemIndex to 1, and the first button is unchecked
    // on the next line.
    EXPECT_EQ(form->C<TRadioGroup>("RadioGroup1")->ItemIndex(), 1);
    EXPECT_FALSE(buttons[0]->isChecked());

    // The menu bar's item runs the action.
    form->log.clear();
    // The QAction is triggered the way the menu would trigger it. The log was cleared first, so
    // exactly one entry is expected.
    window->findChild<QMenuBar*>()->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(form->log, std::vector<std::string>{"actOpenExecute"});
}

// A context-menu request reaches OnContextPopup whether or not a popup menu waits above the
// control; Handled keeps a menu away, and a request nothing of ours takes is left to the
// widget's own menu.
TEST_F(QtFormTest, ContextMenuRequestsReachOnContextPopup)
{
    std::vector<std::string> heard;
    // Read through the handlers' reference when they run, so setting it to true later changes what
    // later requests report.
    bool handle = false;
    const auto listen = [&](const char* name) {
        // Records the control's name and the point it received, then reports handled according to
        // `handle`.
        form->C<TControl>(name)->OnContextPopup = [&heard, &handle, name](classes::TObject*, TPoint p, bool& handled) {
            heard.push_back(std::string(name) + " " + std::to_string(p.X) + "," + std::to_string(p.Y));
            handled = handle;
        };
    };
    const auto request = [](QWidget* w, QPoint at) {
        // A mouse-reason event carries the local point and its global counterpart, as a right
        // click would produce.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        // Returns the result of the widget's event handling, which the test reads as whether the
        // request was handled.
        return QApplication::sendEvent(w, &e);
    };
    listen("Edit1");      // no menu on it or above it
    listen("ListBox1");   // a menu of its own
    QWidget* edit = Widget<QLineEdit>("Edit1");
    ASSERT_NE(edit, nullptr);
    // `handle` is false here, so the listener still runs, but the request falls through to
    // QLineEdit's standard menu.
    request(edit, QPoint(5, 6));  // not taken: the edit's own menu (Cut, Copy, Paste) shows
    QWidget* own = QApplication::activePopupWidget();
    // An active QMenu popup shows the request was left to the widget's own menu.
    ASSERT_NE(qobject_cast<QMenu*>(own), nullptr);
    own->close();
    // Closing the menu and letting the loop turn once makes sure the popup is gone before the next
    // request.
    QTest::qWait(0);
    handle = true;
    EXPECT_TRUE(request(edit, QPoint(7, 3)));
    QWidget* list = qt::WidgetOf(*form->C<TControl>("ListBox1"));
    // With `handle` true, the list's own popup menu must not open.
    EXPECT_TRUE(request(list, QPoint(4, 4)));  // handled: the list's menu stays away
    // Points are client points: the list's frame is one pixel wide.
    EXPECT_EQ(heard, (std::vector<std::string>{"Edit1 5,6", "Edit1 7,3", "ListBox1 3,3"}));
    // No popup may be left open, neither the list's menu nor the edit's.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(QtFormTest, TypingReachesTheControls)
{
    auto* edit = Widget<QLineEdit>("Edit1");
    edit->setFocus();
    // keyClicks sends "x" and "y" as separate key presses, and each one changes the text, so
    // Edit1Change is logged twice.
    QTest::keyClicks(edit, "xy");
    EXPECT_EQ(form->C<TEdit>("Edit1")->Text(), "firstxy");
    EXPECT_TRUE(form->C<TEdit>("Edit1")->Modified());
    EXPECT_EQ(std::count(form->log.begin(), form->log.end(), "Edit1Change"), 2);
    // Focusing the widget made Edit1 the form's ActiveControl.
    EXPECT_EQ(form->ActiveControl(), form->C<TEdit>("Edit1"));

    auto* memo = Widget<QPlainTextEdit>("Memo1");
    memo->setFocus();
    // Moving the cursor to the end first makes Return start a third line after "two".
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "three");
    // The control joins lines with "\r\n": the widget's "one\ntwo" plus Return and "three" becomes
    // "one\r\ntwo\r\nthree", three lines.
    EXPECT_EQ(form->C<TMemo>("Memo1")->Text(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(form->C<TMemo>("Memo1")->Lines()->Count(), 3);
    EXPECT_FALSE(Logged(*form, "ButtonOKClick"));  // the memo took Enter

    auto* spin = Widget<QSpinBox>("SpinEdit1");
    spin->setFocus();
    // Key_Up steps the spin box by one, from 5 to 6.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(form->C<TSpinEdit>("SpinEdit1")->Value(), 6);
    EXPECT_TRUE(Logged(*form, "SpinEdit1Change"));

    // Keys: the form previews them; Enter presses the default button.
    edit->setFocus();
    form->log.clear();
    QTest::keyClick(edit, Qt::Key_F2);
    // `keys` records the keys the form previewed, and F2 is the latest.
    EXPECT_EQ(form->keys.back(), VK_F2);
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter in a single-line edit presses the default button, ButtonOK, and nothing else is
    // logged.
    EXPECT_EQ(form->log, std::vector<std::string>{"ButtonOKClick"});
    QTest::keyClick(edit, Qt::Key_Escape);
    // Escape presses the cancel button, whose result is set on the form even though it is not
    // shown modally.
    EXPECT_EQ(form->ModalResult(), mrCancel);  // the cancel button's result

    // The editable combo box's text.
    auto* combo = Widget<QComboBox>("ComboEdit");
    combo->lineEdit()->setFocus();
    // Selecting all first makes the typing replace "_self" instead of appending to it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "_top");
    EXPECT_EQ(form->C<TComboBox>("ComboEdit")->Text(), "_top");
    // The typed text equals an item of the list, so that item (index 1) becomes selected.
    EXPECT_EQ(form->C<TComboBox>("ComboEdit")->ItemIndex(), 1);
    EXPECT_TRUE(Logged(*form, "ComboEditChange"));
}

// MaxLength holds back typing only: a longer text the program sets shows whole, and typing
// cannot make it longer still.
TEST_F(QtFormTest, MaxLengthLimitsTypingNotTheTextTheProgramSets)
{
    auto* control = form->C<TEdit>("Edit1");
    auto* edit = Widget<QLineEdit>("Edit1");
    // The limit is set before a longer text, and the program's text must not be cut to it.
    control->SetMaxLength(3);
    control->SetText("Crimson");
    // Queued updates reach the widget before it is read.
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QString("Crimson"));
    edit->setFocus();
    // end(false) moves the cursor to the end without selecting anything.
    edit->end(false);
    QTest::keyClicks(edit, "x");
    // The text is already 7 characters, past the limit of 3, so the typed "x" is refused.
    EXPECT_EQ(control->Text(), "Crimson");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "xy");
    // Backspace removes one character (7 to 6, "Crimso"), but 6 is still past 3, so "xy" is
    // refused too.
    EXPECT_EQ(control->Text(), "Crimso") << "still past the limit: nothing can be typed";
    control->SetText("ab");
    QApplication::processEvents();
    edit->end(false);
    QTest::keyClicks(edit, "cd");
    // "ab" is under the limit: "c" brings it to 3 characters and "d" is refused.
    EXPECT_EQ(control->Text(), "abc");
    EXPECT_EQ(edit->text(), QString("abc"));
}

// Freeing a form hides its windows, and the toolkit hands the focus on from the focused one
// meanwhile: no exit or enter handler runs then (the form's own part is gone already).
TEST_F(QtFormTest, FreeingAFormRunsNoExitOrEnterHandler)
{
    std::vector<std::string> heard;
    for (const char* name : {"Edit1", "EditPassword", "Memo1", "ButtonOK"}) {
        auto* c = form->C<TWinControl>(name);
        // The handlers write into `heard` by reference, so any exit or enter during teardown would
        // be recorded.
        c->OnExit = [&heard, name](classes::TObject*) { heard.push_back(std::string("exit ") + name); };
        c->OnEnter = [&heard, name](classes::TObject*) { heard.push_back(std::string("enter ") + name); };
    }
    QWidget* edit = Widget<QLineEdit>("Edit1");
    edit->setFocus();
    // The test waits until both Qt and the form agree Edit1 has the focus, so freeing the form has
    // a focus to hand on.
    ASSERT_TRUE(WaitFor([&] { return form->ActiveControl() == form->C<TWinControl>("Edit1"); }));
    // Entries from that focus change are dropped, leaving only what teardown might add.
    heard.clear();
    form.reset();
    // Focus events the deletion triggered run before the check.
    QApplication::processEvents();
    EXPECT_EQ(heard, std::vector<std::string>{});
}

TEST_F(QtFormTest, TearingDownPeersLeavesTheControlsAlone)
{
    // Hiding a focused edit as its peer goes deselects it, and the deselection must not
    // reach a peer that is half destroyed nor change what the control holds.
    auto* edit = Widget<QLineEdit>("Edit1");
    edit->setFocus();
    // The typed "hello" is appended to "first", and selectAll then marks the whole text.
    QTest::keyClicks(edit, "hello");
    edit->selectAll();
    QApplication::processEvents();
    auto* control = form->C<TEdit>("Edit1");
    const std::string text = control->Text();
    // Before the peers go, the selection covers the whole text.
    ASSERT_EQ(control->SelLength(), static_cast<int>(text.size()));
    // The Qt widgets are destroyed while the controls stay. The deselection caused by hiding the
    // focused edit must change neither the selection nor the text.
    form->DestroyPeers();
    QApplication::processEvents();
    EXPECT_EQ(control->SelLength(), static_cast<int>(text.size()));
    EXPECT_EQ(control->Text(), text);
}

TEST_F(QtFormTest, TabMovesTheFocusInTabOrder)
{
    // Tab order 0 puts EditPassword before Edit1, so Tab from Edit1 no longer reaches it and goes
    // on to Memo1.
    form->C<TEdit>("EditPassword")->SetTabOrder(0);  // before Edit1 now
    auto* edit = Widget<QLineEdit>("Edit1");
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->ActiveControl(), form->C<TEdit>("Edit1"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Widget<QPlainTextEdit>("Memo1"));
    EXPECT_EQ(form->ActiveControl(), form->C<TMemo>("Memo1"));
    // Leaving Edit1 by Tab runs its OnExit handler, which is logged.
    EXPECT_TRUE(Logged(*form, "Edit1Exit"));
}

TEST_F(QtFormTest, SelectionReachesTheControls)
{
    auto* combo = Widget<QComboBox>("ComboList");
    combo->setFocus();
    // Down in the closed, non-editable combo box selects the next item: "apple" at 0 becomes "fig"
    // at 1.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(form->C<TComboBox>("ComboList")->ItemIndex(), 1);
    EXPECT_EQ(form->C<TComboBox>("ComboList")->Text(), "fig");
    EXPECT_TRUE(Logged(*form, "ComboListChange"));

    auto* list = Widget<QListView>("ListBox1");
    // visualRect is in viewport coordinates, so the clicks go to the viewport at the row's centre.
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(form->C<TListBox>("ListBox1")->ItemIndex(), 2);
    EXPECT_TRUE(Logged(*form, "ListBox1Click"));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_TRUE(Logged(*form, "ListBox1DblClick"));
    // Rows are as high as the control says, so its hit test finds the same row.
    auto* lb = form->C<TListBox>("ListBox1");
    // Qt's row height equals the control's ItemHeight, so a point maps to the same row in both.
    EXPECT_EQ(third.height(), lb->ItemHeight());

    // Another tab: asked, then changed.
    auto* tabs = qt::WidgetOf(*form->C<TControl>("PageControl1"))->findChild<QTabBar*>();
    form->log.clear();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // The changing handler is asked before the change handler runs.
    EXPECT_EQ(form->log, (std::vector<std::string>{"PageControl1Changing", "PageControl1Change"}));
    EXPECT_EQ(form->C<TPageControl>("PageControl1")->ActivePageIndex(), 1);
    EXPECT_TRUE(qt::WidgetOf(*form->C<TControl>("TabSheet2"))->isVisible());
    EXPECT_FALSE(qt::WidgetOf(*form->C<TControl>("TabSheet1"))->isVisible());
    // A refused change puts the tab back.
    form->allowPageChange = false;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(form->C<TPageControl>("PageControl1")->ActivePageIndex(), 1);
    // The refused click leaves the page at 1, and the tab bar itself is put back to 1.
    EXPECT_EQ(tabs->currentIndex(), 1);

    // The list view: the selection first, then the mouse-down handler sees it.
    form->FillListView();
    // The list view's widget is a QTableView: rows are items and columns are the caption and its
    // subitems.
    auto* tree = Widget<QTableView>("ListView1");
    ASSERT_EQ(tree->model()->rowCount(), 3);
    EXPECT_EQ(tree->model()->index(1, 1).data().toString(), "name-value");
    const QRect row = tree->visualRect(tree->model()->index(1, 0));
    // Rows use the control's fixed kRowHeight.
    EXPECT_EQ(row.height(), TListView::kRowHeight);
    form->log.clear();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(60, row.center().y()));
    // The selection handler runs before the mouse-down handler, so mouse-down already sees row 1,
    // "name", selected.
    EXPECT_EQ(form->log, (std::vector<std::string>{"ListView1SelectItem name on", "ListView1MouseDown name"}));
    EXPECT_EQ(form->C<TListView>("ListView1")->ItemIndex(), 1);
    // The user's check box.
    tree->model()->setData(tree->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(form->C<TListView>("ListView1")->Items()->Item(2)->Checked());

    auto* checks = Widget<QListView>("CheckListBox1");
    checks->model()->setData(checks->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(form->C<TCheckListBox>("CheckListBox1")->Checked(0));
    // Checking item 0 sets it on the control and runs the ClickCheck handler.
    EXPECT_TRUE(Logged(*form, "CheckListBox1ClickCheck"));
}

TEST_F(QtFormTest, DraggingTheSplitterAndResizingTheWindow)
{
    QWidget* splitter = qt::WidgetOf(*form->C<TControl>("Splitter1"));
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 100));
    QTest::mouseMove(splitter, QPoint(32, 100));
    // The press at x 2 and the release at x 32 drag the splitter 30 pixels right, after which
    // PanelLeft is 150 wide.
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(32, 100));
    EXPECT_EQ(form->C<TPanel>("PanelLeft")->Width(), 150);
    EXPECT_EQ(qt::WidgetOf(*form->C<TControl>("PanelLeft"))->width(), 150);
    EXPECT_TRUE(Logged(*form, "Splitter1Moved"));

    window->resize(700, window->height());
    // The window's new width of 700 becomes the form's ClientWidth.
    EXPECT_EQ(form->ClientWidth(), 700);
    // A fixed 154 pixels of the width stays outside the page control, so 700 gives 546.
    EXPECT_EQ(form->C<TPageControl>("PageControl1")->Width(), 700 - 154);
    EXPECT_EQ(qt::WidgetOf(*form->C<TControl>("PageControl1"))->width(), 700 - 154);
}

TEST_F(QtFormTest, ClosingTheWindowAsksTheForm)
{
    form->allowClose = false;
    window->close();
    EXPECT_TRUE(form->Visible());
    // The refused close query keeps both the form and its window shown.
    EXPECT_TRUE(window->isVisible());
    form->allowClose = true;
    window->close();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(window->isVisible());
    // Each close attempt asks first; only the allowed one then runs FormClose.
    EXPECT_EQ(form->log, (std::vector<std::string>{"FormCloseQuery", "FormCloseQuery", "FormClose"}));
}

TEST_F(QtFormTest, PopupMenuChoiceClicksItsItem)
{
    // The click on tbMenu does not return until the popup closes, so the inspection and the choice
    // run from a queued call.
    Later([] {
        ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "&Copy");
        // Down highlights the only item and Return chooses it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(Widget<QToolButton>("tbMenu"), Qt::LeftButton);
    // The popup handler runs before the chosen item's click.
    EXPECT_EQ(form->log, (std::vector<std::string>{"PopupMenu1Popup", "popCopyClick"}));
}

TEST_F(QtFormTest, MessageDialogIsAModalFormWithButtonsInOrder)
{
    std::vector<std::string> order;
    Later([&] {
        // Waits until the dialog is the active form and is modal, that is, until MessageDlg's
        // modal run has started.
        ASSERT_TRUE(WaitFor([] { return Screen().ActiveForm() != nullptr && Screen().ActiveForm()->Modal(); }));
        TCustomForm* dialog = Screen().ActiveForm();
        EXPECT_EQ(dialog->Caption(), "Confirm");
        EXPECT_TRUE(qt::WidgetOf(*dialog)->isModal());
        EXPECT_EQ(qt::WidgetOf(*dialog)->windowTitle(), "Confirm");
        std::vector<std::pair<int, std::string>> buttons;
        for (auto* b : qt::WidgetOf(*dialog)->findChildren<QPushButton*>())
            buttons.emplace_back(b->mapTo(qt::WidgetOf(*dialog), QPoint(0, 0)).x(), b->text().toStdString());
        // Sorting by x gives the buttons left to right, whatever their order as children.
        std::sort(buttons.begin(), buttons.end());
        for (const auto& b : buttons) order.push_back(b.second);
        // The No button is found by its component name and clicked, which makes MessageDlg return
        // mrNo.
        QTest::mouseClick(qobject_cast<QPushButton*>(qt::WidgetOf(*dialog->FindComponent<TButton>("No"))),
                          Qt::LeftButton);
    });
    EXPECT_EQ(MessageDlg("Delete the link?", mtConfirmation, TMsgDlgButtons{mbHelp, mbNo, mbYes, mbCancel}), mrNo);
    // The buttons were passed as Help, No, Yes, Cancel but show as Yes, No, Cancel, Help, so the
    // dialog fixes the order.
    EXPECT_EQ(order, (std::vector<std::string>{"&Yes", "&No", "Cancel", "&Help"}));

    // Escape gives the cancel button's answer.
    Later([] {
        ASSERT_TRUE(WaitFor([] { return Screen().ActiveForm() != nullptr && Screen().ActiveForm()->Modal(); }));
        QWidget* focused = QApplication::focusWidget();
        // Escape goes to the focused widget, or to the dialog's window when nothing has the focus.
        QTest::keyClick(focused != nullptr ? focused : qt::WidgetOf(*Screen().ActiveForm()), Qt::Key_Escape);
    });
    // With only Yes and No, Escape still answers mrNo.
    EXPECT_EQ(MessageDlg("Save?", mtWarning, TMsgDlgButtons{mbYes, mbNo}), mrNo);
}

TEST_F(QtFormTest, AnExceptionInAHandlerShowsTheBoxAndTheProgramGoesOn)
{
    std::string shown;
    std::string caption;
    // The handler throws instead of logging, so the application's exception box should appear.
    form->C<TButton>("ButtonOK")->OnClick = [](classes::TObject*) { throw rtl::Exception("Cannot open the file"); };
    Later([&] {
        ASSERT_TRUE(WaitFor([] { return Screen().ActiveForm() != nullptr && Screen().ActiveForm()->Modal(); }));
        TCustomForm* box = Screen().ActiveForm();
        caption = box->Caption();
        // The caption and message are captured while the box exists; it is gone once OK closes it.
        shown = box->FindComponent<TLabel>("Message")->Caption();
        EXPECT_NE(box->FindComponent<TImage>("Image"), nullptr);
        QTest::mouseClick(qobject_cast<QPushButton*>(qt::WidgetOf(*box->FindComponent<TButton>("OK"))), Qt::LeftButton);
    });
    QTest::mouseClick(Widget<QPushButton>("ButtonOK"), Qt::LeftButton);
    // The box takes the application title set in SetUp.
    EXPECT_EQ(caption, "Gridweaver");
    // The shown message gains a trailing full stop.
    EXPECT_EQ(shown, "Cannot open the file.");
    // After the box is closed, the form is still shown.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QtFormTest, FileDialogOfTheToolkitAnswersTheSaveDialog)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gw_ui_qt_files";
    std::filesystem::create_directories(dir);
    auto* save = form->C<TSaveDialog>("SaveDialog1");
    save->SetInitialDir(dir.string());
    // Filter index 2 selects the second filter, "Pages", so counting starts at 1.
    save->SetFilterIndex(2);
    QStringList offered;
    Later([&] {
        ASSERT_TRUE(WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        offered = dialog->nameFilters();
        EXPECT_EQ(dialog->selectedNameFilter(), "Pages (*.html *.htm)");
        dialog->selectFile(QString::fromStdString((dir / "report").string()));
        // Calling accept as a slot closes the dialog as if the user had confirmed.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(save->Execute());
    // The name was chosen without an extension, so it gets ".html", the first extension of the
    // selected filter.
    EXPECT_EQ(save->FileName(), (dir / "report.html").string());  // the chosen filter's extension
    EXPECT_EQ(offered, (QStringList{"Text files (*.txt) (*.txt)", "Pages (*.html *.htm)"}));
    std::filesystem::remove_all(dir);

    // The pattern "*.*" becomes "*" in Qt's filter.
    EXPECT_EQ(qt::NameFilters(ParseFileFilter("All|*.*")), QStringList{"All (*)"});
}

TEST_F(QtFormTest, TimersAndPostedMessagesRunOnTheEventLoop)
{
    auto* timer = form->C<TTimer>("Timer1");
    timer->SetInterval(10);
    timer->SetEnabled(true);
    // With a 10 ms interval, the test waits for the timer handler to be logged once, then stops
    // the timer.
    EXPECT_TRUE(WaitFor([&] { return Logged(*form, "Timer1Timer"); }));
    timer->SetEnabled(false);

    struct Target : IMessageTarget {
        std::vector<unsigned> got;
        // Records each dispatched message id in arrival order.
        void Dispatch(TMessage& m) override { got.push_back(m.Msg); }
    } target, cancelled;
    IMessageQueue& queue = WindowSystem()->MessageQueue();
    queue.Post(target, TMessage{WM_USER + 1});
    queue.Post(cancelled, TMessage{WM_USER + 9});
    queue.Post(target, TMessage{WM_USER + 2});
    // Cancelling by target drops its pending message, WM_USER + 9, while the other target's two
    // messages stay queued.
    queue.Cancel(cancelled);
    // Post must only queue; nothing is dispatched until the loop runs.
    EXPECT_TRUE(target.got.empty());  // later, not now
    EXPECT_TRUE(WaitFor([&] { return target.got.size() == 2; }));
    // The messages arrive in the order they were posted.
    EXPECT_EQ(target.got, (std::vector<unsigned>{WM_USER + 1, WM_USER + 2}));
    EXPECT_TRUE(cancelled.got.empty());

    // Posted calls (a released form) run from the loop too.
    auto* other = new TForm(nullptr);
    other->Show();
    bool freed = false;
    other->OnDestroy = [&](classes::TObject*) { freed = true; };
    // Release frees the form from the event loop later, and its OnDestroy handler, set just
    // before, reports that it ran.
    other->Release();
    EXPECT_TRUE(WaitFor([&] { return freed; }));
}

TEST_F(QtFormTest, ModalFormRunsOnTheToolkitsLoop)
{
    // ShowModal is called on a form that starts hidden.
    form->Hide();
    Later([this] {
        // The form becoming visible shows that ShowModal has started its run.
        ASSERT_TRUE(WaitFor([this] { return form->Visible(); }));
        EXPECT_TRUE(window->isModal());
        // BitBtn1 is the Cancel button, and its result, mrCancel, ends ShowModal.
        QTest::mouseClick(Widget<QPushButton>("BitBtn1"), Qt::LeftButton);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(QtFormTest, F1PressedInAControlAsksForItsHelpContextOrItsParentsOrItsForms)
{
    std::vector<int> asked;
    // The handler records the context it was asked for and marks help as shown, so F1 counts as
    // handled.
    Application().OnHelp = [&](int context, bool& shown) {
        asked.push_back(context);
        shown = true;
    };
    form->SetHelpContext(5);
    form->C<TControl>("TabSheet1")->SetHelpContext(7);
    // Contexts are set at three levels: 5 on the form, 7 on TabSheet1 and 11 on Edit1.
    form->C<TControl>("Edit1")->SetHelpContext(11);
    auto* combo = Widget<QComboBox>("ComboEdit");
    struct Row {
        QWidget* focus;
        Qt::KeyboardModifiers modifiers;
        int asked;  // 0: no help, the key goes on (the form previews it)
    };
    const Row rows[] = {
        {Widget<QLineEdit>("Edit1"), {}, 11},         // its own
        {Widget<QPlainTextEdit>("Memo1"), {}, 7},     // its page's
        {combo->lineEdit(), {}, 7},                   // an editable combo box
        {Widget<QListView>("ListBox1"), {}, 5},       // the form's: its panel has none
        {Widget<QLineEdit>("Edit1"), Qt::ShiftModifier, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.focus->metaObject()->className());
        r.focus->setFocus();
        QApplication::processEvents();
        asked.clear();
        form->keys.clear();
        // Sent to the window handle so Qt delivers F1 to the focus widget as a real key press
        // would be.
        QTest::keyClick(window->windowHandle(), Qt::Key_F1, r.modifiers);  // to the focus, as typed
        EXPECT_EQ(asked, r.asked != 0 ? std::vector<int>{r.asked} : std::vector<int>{});
        const bool passedOn = std::find(form->keys.begin(), form->keys.end(), VK_F1) != form->keys.end();
        // F1 either asks for help or reaches the form's preview, never both: Memo1 has no context
        // and gets its page's 7, while Shift+F1 asks for nothing and is passed on.
        EXPECT_EQ(passedOn, r.asked == 0);
    }
    // No context anywhere: F1 is an ordinary key.
    form->SetHelpContext(0);
    Widget<QListView>("ListBox1")->setFocus();
    asked.clear();
    QTest::keyClick(window->windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(asked.empty());
    // Application outlives the test, so the handler is cleared.
    Application().OnHelp.Clear();
}

TEST_F(QtFormTest, AWindowUsableDuringModalTakesClicksWhileAModalFormRuns)
{
    // Clicks go in where the window system puts them (on the window), where modality blocks.
    auto clickOk = [](TAllControlsForm& f) {
        auto* button = qobject_cast<QPushButton*>(qt::WidgetOf(*f.C<TControl>("ButtonOK")));
        QWidget* top = button->window();
        // The click goes to the top-level window at the button's centre in window coordinates, so
        // Qt's modal blocking applies as it would to a real click.
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
        // Gives the click's events time to run before the log is read.
        QTest::qWait(50);
        return Logged(f, "ButtonOKClick");
    };
    auto usable = std::make_unique<TAllControlsForm>(nullptr);
    // This form is shown before the dialog starts.
    usable->SetUsableDuringModal(true);
    usable->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qt::WidgetOf(*usable), gwtest::kHangMs));
    auto dialog = std::make_unique<TAllControlsForm>(nullptr);
    // Declared outside the lambda so the form made during the dialog outlives it.
    std::unique_ptr<TAllControlsForm> late;
    struct Seen {
        // `plain` starts true, so it reads false only if the blocked click really ran and was not
        // logged.
        bool plain = true, before = false, during = false;
    } seen;
    Later([&] {
        ASSERT_TRUE(WaitFor([&] { return dialog->Visible(); }));
        // Lets the modal state settle before clicking.
        QTest::qWait(50);
        form->log.clear();
        usable->log.clear();
        seen.plain = clickOk(*form);     // an ordinary window is blocked
        seen.before = clickOk(*usable);  // shown before the dialog
        late = std::make_unique<TAllControlsForm>(nullptr);
        late->SetUsableDuringModal(true);
        late->Show();                    // shown while it runs (help asked for from the dialog)
        EXPECT_TRUE(QTest::qWaitForWindowExposed(qt::WidgetOf(*late), gwtest::kHangMs));
        QTest::qWait(50);
        late->log.clear();
        seen.during = clickOk(*late);
        // Setting the modal result ends the dialog's ShowModal with mrOk.
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(seen.plain);
    EXPECT_TRUE(seen.before);
    EXPECT_TRUE(seen.during);
    // The dialog gone, the ordinary window takes clicks again.
    form->log.clear();
    // With the dialog gone, a click on the ordinary form is logged again.
    EXPECT_TRUE(clickOk(*form));
}

}  // namespace

namespace {

using namespace ui;

TEST_F(QtFormTest, AWindowOutlivingItsFreedFormIgnoresItsEvents)
{
    // The window of a freed form is deleted only at the next turn of the event loop; events
    // that reach it before then (activation, resize, close) must not touch the freed form.
    QPointer<QWidget> orphan = window;
    form.reset();
    ASSERT_FALSE(orphan.isNull());
    QResizeEvent resize(QSize(300, 200), QSize(200, 100));
    QCloseEvent close;
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(orphan, &resize);
    QApplication::sendEvent(orphan, &close);
    // The events are sent directly to the still-existing widget after its form is freed; reaching
    // the freed form would break the test.
    QApplication::sendEvent(orphan, &activation);
    // The loop's next turns must delete the orphan window.
    EXPECT_TRUE(WaitFor([&] { return orphan.isNull(); }));
}

TEST(QtApplication, RunsUntilTheMainFormCloses)
{
    // Not a fixture test, so it installs the backend and resets the application itself.
    qt::Install();
    Application().Reset();
    TForm frame(nullptr);
    frame.SetCaption("Frame");
    // As an MDI form, the frame's widget holds a QMdiArea, which the child is looked for in.
    frame.SetFormStyle(fsMDIForm);
    frame.SetClientWidth(500);
    frame.SetClientHeight(400);
    auto* menu = new TMainMenu(&frame);
    auto* item = new TMenuItem(&frame);
    item->SetCaption("&Window");
    menu->Items()->Add(item);
    frame.SetMenu(menu);
    // As the main form, the frame ends Application().Run() when it closes.
    Application().SetMainForm(&frame);

    TForm* child = nullptr;
    bool childInArea = false;
    frame.OnShow = [&](classes::TObject*) {
        // The design window's way: a maximised child made once the frame shows.
        QTimer::singleShot(0, [&] {
            child = new TForm(nullptr);
            child->SetCaption("Child");
            child->SetFormStyle(fsMDIChild);
            child->SetWindowState(wsMaximized);
            child->DoCreate();
            QWidget* w = qt::WidgetOf(*child);
            auto* area = qt::WidgetOf(frame)->findChild<QMdiArea*>();
            // The maximised MDI child must end up inside the frame's MDI area.
            childInArea = area != nullptr && w != nullptr && area->isAncestorOf(w);
            // The menu changes while shown; then the frame closes, which ends the run.
            item->SetCaption("&Windows");
            // Closes the frame 20 ms later, which ends Run.
            QTimer::singleShot(20, [&] { frame.Close(); });
        });
    };
    // Blocks until the main form closes.
    Application().Run();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(childInArea);
    auto* bar = qt::WidgetOf(frame)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions()[0]->text(), "&Windows");
    // The child has no owner, so it is freed here.
    delete child;
    // The frame lives on the stack, so it must stop being the main form before later tests run.
    Application().Reset();
}

}  // namespace

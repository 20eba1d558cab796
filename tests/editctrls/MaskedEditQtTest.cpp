// The masked edit and the combo box on the Qt backend (offscreen), driven by real key and
// mouse events: picture keystrokes, the check on leaving, the Space date fill, the numeric
// filter, Escape, the drop-down protocol, completion, automatic drop-down, the clearing key,
// and keys handed on to a grid.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkDBComb.h"
#include "editctrls/gkDBEdit.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Screen.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/editctrls/MaskedEditFixture.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

// A grid that records the keys handed to it.
class TKeyGrid : public ui::TCustomGrid {
public:
    using TCustomGrid::TCustomGrid;
    // Each key that reaches KeyDown is stored in arrival order; the tests clear it before each
    // case and read front() as the first key handed on.
    std::vector<ui::TKey> keys;
    // The key is copied before the base grid gets the reference, so the value stored is the one
    // handed in, whatever the base grid then does with it.
    void KeyDown(ui::TKey& key, ui::TShiftState shift) override
    {
        keys.push_back(key);
        ui::TCustomGrid::KeyDown(key, shift);
    }
};

// Each test gets a fresh form holding a masked edit, a combo box and a plain edit, all tab stops.
// Beeps are counted through the beep handler, and the global format settings are saved and then
// restored around the test.
class MaskedEditQt : public ::testing::Test {
protected:
    // A fresh Qt backend for this suite; another suite may have installed it and then put
    // its own window system back. When the backend in use was the Qt one, uninstalling frees
    // it: the suite then leaves its own installed rather than put back a freed one.
    static void SetUpTestSuite()
    {
        before = ui::WindowSystem();
        ui::qt::Uninstall();
        // Example: a Qt backend was current, so before is non-null and Uninstall leaves
        // WindowSystem() null. beforeWasQt is then true, and before is cleared so that
        // TearDownTestSuite never sees the freed pointer.
        beforeWasQt = before != nullptr && ui::WindowSystem() == nullptr;
        if (beforeWasQt) before = nullptr;
        ui::qt::Install();
    }
    static void TearDownTestSuite()
    {
        if (beforeWasQt) return;
        // This suite's backend is removed before the earlier window system is set back. That
        // earlier value may be null when none was installed, and null is then what gets restored.
        ui::qt::Uninstall();
        ui::SetWindowSystem(before);
    }
    // These are static because SetUpTestSuite and TearDownTestSuite are static and must share them
    // across the suite.
    static inline ui::IWindowSystem* before = nullptr;
    static inline bool beforeWasQt = false;
    void SetUp() override
    {
        // SpaceFillsInTodaysDate changes ShortDateFormat on the global settings, so the whole set
        // is copied here and written back in TearDown.
        saved_ = rtl::FormatSettings();
        // SetBeepHandler returns the handler it replaces. Each beep adds one to beeps, which the
        // tests compare to exact counts, since the fixture starts at zero for every test.
        previousBeep_ = ui::SetBeepHandler([this] { ++beeps; });
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 420, 300);
        // The edit, the combo box and the plain edit are kept as raw pointers with the form as
        // their owner; TearDown releases only the form.
        edit = new TgkDBCustomEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 150, 24);
        edit->SetTabStop(true);
        combo = new TgkDBComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 50, 150, 24);
        combo->SetTabStop(true);
        // The order matters to the tests: index 0 is apple and index 3 is cherry, so
        // SetItemIndex(3) leaves the text cherry and a list row of 3 means cherry.
        for (const char* s : {"apple", "banana", "blueberry", "cherry"}) combo->Items()->Add(s);
        // The plain edit is where focus goes when a test leaves the masked edit or the combo box.
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 200, 150, 24);
        other->SetTabStop(true);
        form->Show();
        // Waits up to kHangMs for the form to be exposed so that focus and key events reach a
        // shown window; otherwise SetUp fails.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*form), gwtest::kHangMs));
    }
    void TearDown() override
    {
        // The form goes before the previous beep handler is restored, so a beep raised while its
        // controls are torn down still lands in this fixture's counter.
        form.reset();
        ui::SetBeepHandler(previousBeep_);
        rtl::FormatSettings() = saved_;
    }
    void Focus(ui::TWinControl& c)
    {
        // Events are processed and then the test waits until Qt reports focus on the widget, so
        // keys sent next reach this control and not the one that had focus before.
        c.SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ui::qt::WidgetOf(c)->hasFocus(); }));
    }
    void Type(ui::TWinControl& c, const std::string& keys)
    {
        QWidget* w = ui::qt::WidgetOf(c);
        // Each character is sent as its own key click, and events are processed once after the
        // whole string.
        for (char k : keys) QTest::keyClick(w, k);
        QApplication::processEvents();
    }
    void Key(ui::TWinControl& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(ui::qt::WidgetOf(c), key, mods);
        QApplication::processEvents();
    }

    int beeps = 0;
    // What OnCheckValue heard; the edit may still check when the form goes.
    std::vector<bool> heard;
    std::unique_ptr<ui::TForm> form;
    TgkDBCustomEdit* edit = nullptr;
    TgkDBComboBox* combo = nullptr;
    ui::TEdit* other = nullptr;

private:
    rtl::TFormatSettings saved_;
    std::function<void()> previousBeep_;
};

TEST_F(MaskedEditQt, PictureKeystrokesFillLiteralsAndRefuseAtTheEnd)
{
    // With the mask ###-###, the third digit brings in the hyphen literal, which puts the caret at
    // 4; the sixth digit completes the text and the check passes.
    edit->Picture()->SetPictureMask("###-###");
    edit->OnCheckValue = [&](classes::TObject*, bool passes) { heard.push_back(passes); };
    Focus(*edit);
    Type(*edit, "123");
    EXPECT_EQ(edit->Text(), "123-");
    EXPECT_EQ(edit->SelStart(), 4) << "the caret after the hyphen";
    Type(*edit, "456");
    EXPECT_EQ(edit->Text(), "123-456");
    EXPECT_EQ(heard.back(), true);
    EXPECT_EQ(beeps, 0);
    // At full length both 7 and x are refused with one beep each, so the count goes from 0 to 2.
    Type(*edit, "7x");
    EXPECT_EQ(edit->Text(), "123-456") << "a key that breaks the mask at the end is dropped";
    EXPECT_EQ(beeps, 2);
    Key(*edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "123-45");
    // Backspace leaves 123-45, which falls short of the mask, so OnCheckValue hears false.
    EXPECT_EQ(heard.back(), false) << "Backspace's text is checked";
}

TEST_F(MaskedEditQt, APasteTakesTheMasksLiterals)
{
    edit->Picture()->SetPictureMask("###-###");
    // The pasted 123 goes through the same mask as typing does, so the hyphen is appended and
    // Modified is set.
    ui::Clipboard().SetAsText("123");
    Focus(*edit);
    Key(*edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "123-");
    EXPECT_TRUE(edit->Modified());
}

TEST_F(MaskedEditQt, WithoutAutoFillABlankStandsForTheLiteral)
{
    edit->Picture()->SetPictureMask("###-###");
    // With AutoFill off the literal is not inserted ahead of the typist; the fourth key 4 still
    // lands after a hyphen, giving 123-4.
    edit->Picture()->SetAutoFill(false);
    Focus(*edit);
    Type(*edit, "1234");
    EXPECT_EQ(edit->Text(), "123-4");
    edit->Switches[0] = true;
    // The edit is emptied so the same four keys can be retried with switch 0 set. This time the 4
    // is refused with the test's only beep.
    edit->SetText({});
    Type(*edit, "1234");
    EXPECT_EQ(edit->Text(), "123") << "switch 0 turns the blank retry off";
    EXPECT_EQ(beeps, 1);
}

TEST_F(MaskedEditQt, LeavingWithATextTheMaskRefusesKeepsTheFocus)
{
    // Example: the mask ### with only 12 typed is incomplete, so the move to the plain edit is
    // refused. Focus stays, the whole two-character text is selected and one beep sounds.
    edit->Picture()->SetPictureMask("###");
    Focus(*edit);
    Type(*edit, "12");
    other->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(edit->InvalidExit());
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->SelLength(), 2) << "the text selected";
    EXPECT_EQ(beeps, 1);

    // With AllowInvalidExit the same incomplete text may leave.
    edit->Picture()->SetAllowInvalidExit(true);
    Focus(*other);
    EXPECT_FALSE(edit->Focused());

    // A mask that cannot be read holds nobody: the check still reports the failure.
    edit->OnCheckValue = [&](classes::TObject*, bool passes) { heard.push_back(passes); };
    edit->Picture()->SetAllowInvalidExit(false);
    edit->Picture()->SetPictureMask("#[");
    Focus(*edit);
    Type(*edit, "9");
    Focus(*other);
    EXPECT_FALSE(edit->Focused());
    ASSERT_FALSE(heard.empty());
    EXPECT_FALSE(heard.back());
}

TEST_F(MaskedEditQt, SpaceFillsInTodaysDate)
{
    struct Case {
        const char* format;
        const char* first;
    };
    // Today's date is read once. Each Space adds the next date part and a slash, in the order the
    // format's first letter sets.
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(rtl::Date(), year, month, day);
    const Case cases[] = {{"M/d/yyyy", ""}, {"d/M/yy", ""}};
    edit->SetUnboundDataType(gkEdtDate);
    for (const Case& c : cases) {
        rtl::FormatSettings().ShortDateFormat = c.format;
        // Only the first character of the format decides the order.
        const bool dayFirst = c.format[0] == 'd';
        edit->SetText({});
        Focus(*edit);
        Key(*edit, Qt::Key_Space);
        EXPECT_EQ(edit->Text(), std::to_string(dayFirst ? day : month) + "/") << c.format;
        Key(*edit, Qt::Key_Space);
        Key(*edit, Qt::Key_Space);
        // Two-digit years are zero-padded. Example: for d/M/yy on 5 March 2007 the text goes 5/,
        // then 5/3/, then 5/3/07; for M/d/yyyy it would end 3/5/2007.
        const std::string y = dayFirst ? (year % 100 < 10 ? "0" : "") + std::to_string(year % 100) : std::to_string(year);
        EXPECT_EQ(edit->Text(), std::to_string(dayFirst ? day : month) + "/" + std::to_string(dayFirst ? month : day) +
                                    "/" + y)
            << c.format;
        EXPECT_TRUE(edit->Modified());
        // Leaving the edit makes the next case's Focus a real arrival of focus.
        Focus(*other);
    }
    edit->SetText({});
    edit->SetReadOnly(true);
    Focus(*edit);
    Key(*edit, Qt::Key_Space);
    EXPECT_EQ(edit->Text(), "");
    // No case before this one beeps, so this single beep comes from the Space on the read-only
    // edit.
    EXPECT_EQ(beeps, 1) << "a read-only date edit beeps";
}

TEST_F(MaskedEditQt, NumbersTakeOnlyTheirCharactersAndEscapeResets)
{
    maskedtest::TMaskedData data;
    // Binding to QTY makes the edit take only characters that can form a number; SelectAll lets
    // the typed text replace the field's text.
    edit->SetDataSource(&data.source);
    edit->SetDataField("QTY");
    Focus(*edit);
    edit->SelectAll();
    Type(*edit, "5x");
    EXPECT_EQ(edit->Text(), "5");
    EXPECT_EQ(beeps, 1) << "x is no part of a number";
    // Escape brings back the field's text and clears Modified.
    Key(*edit, Qt::Key_Escape);
    EXPECT_EQ(edit->Text(), data.ds.FieldByName("QTY")->Text());
    EXPECT_FALSE(edit->Modified());
    edit->SetDataField("NAME");
    edit->SelectAll();
    Type(*edit, "Bo");
    Focus(*other);
    // Switching to NAME rebinds the same edit; moving focus away writes the typed text into the
    // field.
    EXPECT_EQ(data.ds.FieldByName("NAME")->AsString(), "Bo") << "leaving writes the field";
}

// A text the field cannot take: the error names it, the field keeps its value and the edit
// keeps the focus and the text.
TEST_F(MaskedEditQt, LeavingWithATextTheFieldRefusesKeepsTheFocus)
{
    maskedtest::TMaskedData data;
    edit->SetDataSource(&data.source);
    edit->SetDataField("WHEN");
    const rtl::TDateTime before = data.ds.FieldByName("WHEN")->AsDateTime();
    ui::TScriptedDialogs dialogs;
    // The scope installs the scripted dialogs for this test, and the one error message is answered
    // with OK.
    ui::TDialogServiceScope scope(dialogs);
    dialogs.AnswerMessage(ui::mrOk);
    Focus(*edit);
    edit->SelectAll();
    Type(*edit, "soon");
    other->SetFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Asked().at(0).message.text.find("'soon' is not a valid date"), std::string::npos)
        << dialogs.Asked().at(0).message.text;
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), "soon");
    EXPECT_EQ(data.ds.FieldByName("WHEN")->AsDateTime(), before);
    // The edit outlives the local data until TearDown, so it is detached here before data goes out
    // of scope.
    edit->SetDataSource(nullptr);
}

TEST_F(MaskedEditQt, TheDropDownProtocol)
{
    Focus(*combo);
    Key(*combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->IsDroppedDown());
    Key(*combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(combo->IsDroppedDown());
    Key(*combo, Qt::Key_F4);
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(combo->ListWindow()->Visible());
    Key(*combo, Qt::Key_Down);
    // From no selection the first Down highlights apple (index 0) and the second banana (index 1);
    // the text follows.
    Key(*combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), "banana") << "the text follows the highlighted row";
    Key(*combo, Qt::Key_Return);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), "banana");

    combo->SetStyle(ui::csDropDownList);
    Key(*combo, Qt::Key_F4);
    // Each open here sets the highlighted row directly; the key that follows decides whether that
    // row is taken.
    combo->List()->SetItemIndex(3);
    Key(*combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), "banana") << "Escape takes nothing";
    EXPECT_TRUE(combo->Focused());

    Key(*combo, Qt::Key_F4);
    combo->List()->SetItemIndex(3);
    Key(*combo, Qt::Key_Tab);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), "cherry") << "Tab accepts";

    Focus(*combo);
    Key(*combo, Qt::Key_F4);
    combo->List()->SetItemIndex(0);
    // The click lands at (5,5) inside the masked edit, outside the open list.
    QTest::mouseClick(ui::qt::WidgetOf(*edit), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), "apple") << "a click outside accepts";
}

TEST_F(MaskedEditQt, ClosedArrowsStepTheRows)
{
    combo->SetStyle(ui::csDropDownList);
    Focus(*combo);
    // In a closed drop-down list, Down from no row selects apple; Up at the first row stays there.
    Key(*combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), "apple");
    Key(*combo, Qt::Key_Down);
    Key(*combo, Qt::Key_Up);
    EXPECT_EQ(combo->Text(), "apple");
    Key(*combo, Qt::Key_Up);
    EXPECT_EQ(combo->Text(), "apple") << "no row before the first";
    Type(*combo, "c");
    EXPECT_EQ(combo->Text(), "cherry") << "a letter picks the next row it begins";
}

TEST_F(MaskedEditQt, MatchTextCompletesAndTheClearKeyEmpties)
{
    combo->SetStyle(ui::csDropDownList);
    combo->ShowMatchText = true;
    Focus(*combo);
    // b matches banana, the first item that begins with it. The remaining five letters are
    // selected, so the l typed next replaces them and bl completes to blueberry.
    Type(*combo, "b");
    EXPECT_EQ(combo->Text(), "banana");
    EXPECT_EQ(combo->SelStart(), 1);
    EXPECT_EQ(combo->SelLength(), 5) << "the completion selected";
    Type(*combo, "l");
    EXPECT_EQ(combo->Text(), "blueberry");
    Type(*combo, "z");
    EXPECT_EQ(combo->Text(), "blueberry") << "a drop-down list takes no unmatched key";
    combo->SelectAll();
    // The whole text is selected before each Delete; the first Delete changes nothing, while the
    // second empties the text and leaves no item chosen.
    Key(*combo, Qt::Key_Delete);
    EXPECT_EQ(combo->Text(), "blueberry") << "no clearing without AllowClearKey";
    combo->AllowClearKey = true;
    combo->SelectAll();
    Key(*combo, Qt::Key_Delete);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(MaskedEditQt, TypingDropsTheListDownByItself)
{
    // The style is left at the fixture's default here. Typing c opens the list, keeps c as typed
    // and highlights row 3, cherry.
    combo->AutoDropDown = true;
    Focus(*combo);
    Type(*combo, "c");
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Text(), "c");
    EXPECT_EQ(combo->List()->ItemIndex(), 3) << "the list shows the row the text begins";
    Key(*combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDroppedDown());
}

TEST_F(MaskedEditQt, AMappedItemPickedWithTheMouseStaysShownAfterPostThoughAnotherSharesItsValue)
{
    maskedtest::TMaskedData data;
    combo->Items()->Clear();
    // Each item is a display text and a stored value separated by a tab; Crimson and Red both
    // store R.
    for (const char* s : {"Crimson\tR", "Red\tR", "Green\tG"}) combo->Items()->Add(s);
    combo->SetMapList(true);
    combo->SetStyle(ui::csDropDownList);
    combo->SetDataSource(&data.source);
    combo->SetDataField("CODE");
    QApplication::processEvents();
    // The combo box's widget is a QLineEdit and its list's is a QAbstractItemView; each cast is
    // checked before use.
    auto* line = qobject_cast<QLineEdit*>(ui::qt::WidgetOf(*combo));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Green");
    Focus(*combo);
    Key(*combo, Qt::Key_F4);
    ASSERT_TRUE(combo->IsDroppedDown());
    auto* list = qobject_cast<QAbstractItemView*>(ui::qt::WidgetOf(*combo->List()));
    ASSERT_NE(list, nullptr);
    // The list's window must be exposed before its row rectangle is read and clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window(), gwtest::kHangMs));
    // Row 1 is Red, and the click falls on the centre of its rectangle.
    const QRect red = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, red.center());
    QApplication::processEvents();
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(line->text(), "Red");
    data.ds.Post();
    QApplication::processEvents();
    EXPECT_EQ(data.ds.FieldByName("CODE")->AsString(), "R");
    EXPECT_EQ(combo->Text(), "Red");
    EXPECT_EQ(line->text(), "Red") << "the item picked, not Crimson, the first that stores R";
    // Picked with the arrow keys: up to Crimson, down to Red again.
    for (const auto& [key, shown] : std::vector<std::pair<Qt::Key, QString>>{{Qt::Key_Up, "Crimson"}, {Qt::Key_Down, "Red"}}) {
        // Each arrow key chooses a neighbouring item, and a Post must leave that item's text
        // shown.
        Key(*combo, key);
        EXPECT_EQ(line->text(), shown);
        data.ds.Post();
        QApplication::processEvents();
        EXPECT_EQ(line->text(), shown);
    }
}

TEST_F(MaskedEditQt, NavigationKeysGoToTheGrid)
{
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(180, 10, 220, 150);
    // A borderless edit parented to the grid stands in for an in-place cell editor.
    auto* cell = new TgkDBCustomEdit(form.get());
    cell->SetParent(grid);
    cell->SetBorderStyle(ui::bsNone);
    cell->SetBounds(2, 2, 100, 18);
    QApplication::processEvents();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        ui::TKey handed;
    };
    const Case cases[] = {{Qt::Key_Down, Qt::NoModifier, ui::VK_DOWN},
                          {Qt::Key_PageUp, Qt::NoModifier, ui::VK_PRIOR},
                          {Qt::Key_Escape, Qt::NoModifier, ui::VK_ESCAPE},
                          {Qt::Key_Delete, Qt::ControlModifier, ui::VK_DELETE},
                          {Qt::Key_Tab, Qt::NoModifier, ui::VK_TAB}};
    for (const Case& c : cases) {
        grid->keys.clear();
        Focus(*cell);
        // Each key pressed in the cell must move focus to the grid, with the matching virtual key
        // as the first one the grid records; Ctrl+Delete arrives as VK_DELETE.
        Key(*cell, c.key, c.mods);
        EXPECT_TRUE(grid->Focused()) << c.handed;
        ASSERT_FALSE(grid->keys.empty()) << c.handed;
        EXPECT_EQ(grid->keys.front(), c.handed);
    }
    grid->keys.clear();
    Focus(*cell);
    Type(*cell, "ab");
    // After ab the caret is at 2, so Left still moves within the text and is kept by the cell.
    Key(*cell, Qt::Key_Left);
    EXPECT_TRUE(cell->Focused()) << "Left inside the text stays";
    EXPECT_TRUE(grid->keys.empty());
}

}  // namespace

namespace {

// A borderless AutoSize edit takes the height of its font once its window is made; one with
// a border, one without AutoSize, and one inside a grid keep the height they were given.
TEST_F(MaskedEditQt, ABorderlessAutoSizeEditTakesItsFontsHeightWhenItsWindowIsMade)
{
    // The expected borderless height is this font height plus 6; every other case keeps the 40
    // given by SetBounds.
    const int fontHeight = ui::MeasureFont(*form->Font()).Metrics().Height;
    auto* grid = new TKeyGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(200, 10, 200, 150);
    struct Case {
        const char* name;
        bool border, autoSize, inGrid;
        int height;
    };
    for (const Case c : {Case{"borderless", false, true, false, fontHeight + 6}, Case{"bordered", true, true, false, 40},
                         Case{"fixed height", false, false, false, 40}, Case{"in a grid", false, true, true, 40}}) {
        auto* e = new TgkDBCustomEdit(form.get());
        e->SetBorderStyle(c.border ? ui::bsSingle : ui::bsNone);
        e->SetAutoSize(c.autoSize);
        e->SetBounds(10, 100, 150, 40);
        // The parent is set last, after the border, AutoSize and bounds, and events are then
        // processed; the cast gives both branches of the choice one type.
        e->SetParent(c.inGrid ? static_cast<ui::TWinControl*>(grid) : form.get());
        QApplication::processEvents();
        ASSERT_NE(ui::qt::WidgetOf(*e), nullptr) << c.name;
        EXPECT_EQ(e->Height(), c.height) << c.name;
    }
}

}  // namespace

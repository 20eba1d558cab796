// Keys sent to a control on the X server while the focus is still on its way there: its window
// is not yet the active one, so the application's focus is elsewhere and the control's key
// handler never sees the key. The window-test helpers wait for the focus before they send.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <string>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
        first.SetCaption("First");
        first.SetBounds(60, 60, 320, 120);
        edit = new ui::TEdit(&first);
        edit->SetParent(&first);
        edit->SetBounds(12, 12, 200, 24);
        edit->OnKeyDown = [this](classes::TObject*, ui::TKey& key, ui::TShiftState) {
            if (key == ui::VK_DOWN) ++downs;
        };
        second.SetCaption("Second");
        second.SetBounds(420, 60, 320, 120);
        spare = new ui::TEdit(&first);
        spare->SetParent(&first);
        spare->SetBounds(12, 48, 200, 24);
        other = new ui::TEdit(&second);
        other->SetParent(&second);
        other->SetBounds(12, 12, 200, 24);
        first.Show();
        second.Show();
        // Both mapped: each has asked for the activation.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(first), gwtest::kHangMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(second), gwtest::kHangMs));
    }

    ui::TForm first{nullptr}, second{nullptr};
    ui::TEdit* edit = nullptr;
    ui::TEdit* spare = nullptr;
    ui::TEdit* other = nullptr;
    int downs = 0;
};

// The second window active with its edit focused; the first window's edit is then given the
// focus by the program, which its window takes only once it is activated.
TEST_F(WindowInputTest, AKeyWaitsUntilTheFocusHasArrivedAtItsControl)
{
    QWidget* target = ui::qt::WidgetOf(*edit);
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(first)));
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(second)));
    other->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*other)));
    edit->SetFocus();
    ASSERT_FALSE(target->hasFocus()) << "the focus is already there: nothing to wait for";

    EXPECT_TRUE(gwtest::KeyClick(target, Qt::Key_Down));
    EXPECT_EQ(downs, 1);
    EXPECT_TRUE(target->hasFocus());
    EXPECT_TRUE(gwtest::KeyClicks(target, "ab"));
    EXPECT_EQ(edit->Text(), "ab");
}

// A focus that never comes fails the wait, naming where the focus is instead.
TEST_F(WindowInputTest, AFocusThatNeverComesFailsNamingWhereItIs)
{
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(first)));
    edit->SetFocus();
    ASSERT_TRUE(gwtest::FocusArrives(ui::qt::WidgetOf(*edit)));
    ui::qt::WidgetOf(*edit)->setObjectName("firstEdit");

    const ::testing::AssertionResult arrived = gwtest::FocusArrives(ui::qt::WidgetOf(*spare), 300);
    EXPECT_FALSE(arrived);
    EXPECT_NE(std::string(arrived.message()).find("the focus is on QLineEdit 'firstEdit'"), std::string::npos)
        << arrived.message();
}

}  // namespace

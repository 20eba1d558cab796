// The library's controls read from a stored form that sets what their published lists hold
// beyond the usual: the expand button's glyph alignment and button look, a radio button's
// glyph side, the radio group's OnCreateRadioButton, and OnContextPopup on the controls that
// publish it (the date-time picker and the combo box do not). The
// form is shown on the X server, right-clicked through the window system, and saved as a
// screenshot under test-artifacts/editctrls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "editctrls/gkCheckBox.h"
#include "editctrls/gkDBComb.h"
#include "editctrls/gkDBDateTimePicker.h"
#include "editctrls/gkExpandButton.h"
#include "editctrls/gkRadioGroup.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowShot.h"

namespace {

using namespace editctrls;

const char* const kForm = R"(object Stored: TForm
  Left = 60
  Top = 60
  Width = 640
  Height = 330
  Caption = 'Published properties'
  PopupMenu = Menu
  object Menu: TPopupMenu
    object MenuItem: TMenuItem
      Caption = 'Item'
    end
  end
  object LeftButton: TgkExpandButton
    Left = 12
    Top = 12
    Width = 120
    Height = 24
    ShowAsButton = True
    OnContextPopup = ContextPopup
  end
  object CenterButton: TgkExpandButton
    Left = 12
    Top = 44
    Width = 120
    Height = 24
    ButtonAlignment = taCenter
  end
  object RightButton: TgkExpandButton
    Left = 12
    Top = 76
    Width = 120
    Height = 24
    ShowAsButton = True
    ButtonAlignment = taRightJustify
  end
  object Box: TgkCheckBox
    Left = 12
    Top = 116
    Width = 160
    Height = 22
    Caption = 'Check box'
    BiDiMode = bdRightToLeft
    ParentBiDiMode = False
    Ctl3D = False
    DragKind = dkDock
    Constraints.MinWidth = 80
    OnContextPopup = ContextPopup
    OnStartDock = StartDock
  end
  object Alone: TgkRadioButton
    Left = 12
    Top = 148
    Width = 160
    Height = 22
    Caption = 'Glyph on the right'
    Alignment = taLeftJustify
    OnContextPopup = ContextPopup
  end
  object Shades: TgkRadioGroup
    Left = 200
    Top = 12
    Width = 190
    Height = 120
    Caption = 'Shades'
    Items.Strings = (
      'Light'
      'Medium'
      'Dark')
    ParentCtl3D = False
    OnContextPopup = ContextPopup
    OnCreateRadioButton = ButtonMade
  end
  object Due: TgkDBDateTimePicker
    Left = 200
    Top = 150
    Width = 160
    Height = 21
    DateFormat = dfLong
  end
  object Colour: TgkDBComboBox
    Left = 200
    Top = 190
    Width = 160
    Height = 21
    Style = csDropDownList
  end
end
)";

class PublishedPropsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
        ui::RegisterUiClasses();
        RegisterCheckBoxClasses();
        RegisterComboClasses();
        RegisterDateTimePickerClasses();
        ui::Application().OnException = [](classes::TObject*, const std::exception& e) {
            ADD_FAILURE() << "unexpected error: " << e.what();
        };
    }
    void TearDown() override { ui::Application().OnException = nullptr; }

    // A right click at `at` of `control`, through its window.
    static void RightClick(ui::TControl& control, QPoint at)
    {
        QWidget* widget = ui::qt::PeerOf(control)->MouseWidget();
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, widget->mapTo(top, at));
        QApplication::processEvents();
    }
};

TEST_F(PublishedPropsWindow, StoredLooksAndEventsOfTheLibraryControls)
{
    ui::TForm form(nullptr);
    struct Popup {
        classes::TObject* sender;
        ui::TPoint at;
    };
    std::vector<Popup> popups;
    // Each handler keeps the menu away, but the check box's: its menu shows.
    form.RegisterHandler("ContextPopup", std::any(std::function<void(classes::TObject*, ui::TPoint, bool&)>(
                                             [&](classes::TObject* sender, ui::TPoint at, bool& handled) {
                                                 popups.push_back({sender, at});
                                                 handled = sender != form.FindComponent("Box");
                                             })));
    std::vector<std::string> made;
    form.RegisterHandler("ButtonMade", std::any(std::function<void(classes::TObject*, TgkCustomRadioButton*)>(
                                           [&](classes::TObject* sender, TgkCustomRadioButton* button) {
                                               EXPECT_EQ(sender, form.FindComponent("Shades"));
                                               made.push_back(button->Caption());
                                               // After the group gave the button its settings:
                                               // what the handler sets stays.
                                               if (button->Caption() == "Medium") button->Font()->SetColor(rtl::clRed);
                                           })));
    form.RegisterHandler("StartDock", std::any(std::function<void(classes::TObject*, classes::TObject*&)>(
                                          [](classes::TObject*, classes::TObject*&) {})));
    classes::ReadComponentText(form, kForm);
    auto* menu = dynamic_cast<ui::TPopupMenu*>(form.FindComponent("Menu"));
    ASSERT_NE(menu, nullptr);
    int menus = 0;
    menu->OnPopup = [&](classes::TObject*) {
        ++menus;
        // The menu runs its own loop: close it once it shows.
        QTimer::singleShot(50, [] {
            if (QWidget* open = QApplication::activePopupWidget()) open->close();
        });
    };
    const auto find = [&](const char* name) { return dynamic_cast<ui::TControl*>(form.FindComponent(name)); };
    auto* left = dynamic_cast<TgkExpandButton*>(find("LeftButton"));
    auto* center = dynamic_cast<TgkExpandButton*>(find("CenterButton"));
    auto* right = dynamic_cast<TgkExpandButton*>(find("RightButton"));
    auto* box = dynamic_cast<TgkCheckBox*>(find("Box"));
    auto* alone = dynamic_cast<TgkRadioButton*>(find("Alone"));
    auto* shades = dynamic_cast<TgkRadioGroup*>(find("Shades"));
    ASSERT_TRUE(left && center && right && box && alone && shades && find("Due") && find("Colour"));
    EXPECT_EQ(right->ButtonAlignment(), classes::taRightJustify);
    EXPECT_TRUE(left->ShowAsButton());
    EXPECT_EQ(box->StoredProps().dragKind, ui::dkDock);
    EXPECT_FALSE(box->StoredProps().ctl3D);
    EXPECT_EQ(box->StoredProps().constraints.MinWidth, 80);
    EXPECT_FALSE(shades->StoredProps().parentCtl3D);
    EXPECT_EQ(made.size() % 3, 0u);
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(made.end() - 3, made.end()),
              (std::vector<std::string>{"Light", "Medium", "Dark"}));

    // Written back as read.
    const std::string written = classes::WriteComponentText(form);
    for (const char* line : {"ShowAsButton = True", "ButtonAlignment = taRightJustify", "Alignment = taLeftJustify",
                             "OnCreateRadioButton = ButtonMade", "OnContextPopup = ContextPopup", "DragKind = dkDock",
                             "OnStartDock = StartDock", "ParentCtl3D = False", "Constraints.MinWidth = 80"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;

    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));

    // Right clicks: OnContextPopup hears each, at the point clicked; only the check box,
    // whose handler leaves the request alone, gets the menu.
    const QPoint at(6, 6);
    const char* names[] = {"LeftButton", "Box", "Alone", "Shades"};
    for (const char* name : names) RightClick(*find(name), at);
    ASSERT_EQ(popups.size(), 4u);
    for (std::size_t i = 0; i < popups.size(); ++i) {
        EXPECT_EQ(popups[i].sender, form.FindComponent(names[i])) << names[i];
        EXPECT_EQ(popups[i].at.X, at.x()) << names[i];
        EXPECT_EQ(popups[i].at.Y, at.y()) << names[i];
    }
    EXPECT_EQ(menus, 1);

    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "StoredPublishedProperties", 300);
    ASSERT_TRUE(shot.Taken());
    // The expand glyph (a black plus) in the third of the button its alignment names.
    const auto plusIn = [&](TgkExpandButton* b, int third) {
        QWidget* w = ui::qt::PeerOf(*b)->MouseWidget();
        const int part = b->ClientWidth() / 3;
        return shot.Count(w, QRect(third * part, 0, part, b->ClientHeight()), rtl::clBlack, 40);
    };
    struct Case {
        const char* name;
        TgkExpandButton* button;
        int third;
    };
    for (const Case& c : {Case{"left", left, 0}, Case{"center", center, 1}, Case{"right", right, 2}}) {
        for (int third = 0; third < 3; ++third) {
            if (third == c.third)
                EXPECT_GT(plusIn(c.button, third), 4) << c.name << " glyph in third " << third;
            else
                EXPECT_EQ(plusIn(c.button, third), 0) << c.name << " nothing in third " << third;
        }
    }
    // ShowAsButton: a raised push-button edge two pixels round the glyph; without it the
    // glyph's own white box, one pixel round it, and the background beyond.
    const auto edgeRight = [&](TgkExpandButton* b) {
        const ui::TRect g = b->CalcGlyphRect();
        return shot.At(ui::qt::PeerOf(*b)->MouseWidget(), QPoint(g.Right + 1, (g.Top + g.Bottom) / 2));
    };
    EXPECT_TRUE(gwtest::DrawnAs(edgeRight(left), rtl::cl3DDkShadow)) << "left, as a button";
    EXPECT_TRUE(gwtest::DrawnAs(edgeRight(right), rtl::cl3DDkShadow)) << "right, as a button";
    EXPECT_TRUE(gwtest::DrawnAs(edgeRight(center), center->Color())) << "center, plain";
    // The radio button's glyph on the right.
    {
        QWidget* w = ui::qt::PeerOf(*alone)->MouseWidget();
        const ui::TRect g = alone->CalcGlyphRect();
        EXPECT_GT(g.Left, alone->ClientWidth() / 2);
        EXPECT_GT(shot.Count(w, QRect(g.Left, g.Top, g.Right - g.Left, g.Bottom - g.Top), rtl::clBtnShadow), 4);
    }
    // The middle button's caption in the colour its OnCreateRadioButton handler gave it.
    TGroupButton* medium = shades->Buttons(1);
    EXPECT_GT(shot.Count(ui::qt::PeerOf(*medium)->MouseWidget(), QRect(0, 0, medium->ClientWidth(), medium->ClientHeight()),
                         rtl::clRed, 60),
              5);
    EXPECT_EQ(shot.Count(ui::qt::PeerOf(*shades->Buttons(0))->MouseWidget(),
                         QRect(0, 0, shades->Buttons(0)->ClientWidth(), shades->Buttons(0)->ClientHeight()), rtl::clRed,
                         60),
              0);
}

}  // namespace

// The framed combo boxes on the Qt backend (offscreen): the flat button at rest and under
// the mouse (grabbed pixels), DropDownWidth surviving a new window, the wheel on the widget,
// typed characters reaching the search, the colour combo's owner-drawn selection field, and
// its list closed by the real popup: only a chosen "Custom" asks for a colour.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "framedctrls/FcClasses.h"
#include "framedctrls/FcCmboBx.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"

namespace {

using namespace framedctrls;

// Tests the framed combo boxes on the Qt backend by building controls in a form, driving them with
// synthetic Qt events and checking both the control's own state and the Qt widget's state or
// pixels. The FcComboQtTest fixture gives each test a yellow drop-down-list combo holding five
// items with the first selected, plus an edit that takes the focus. FcColorPopupTest adds a
// two-page page control with a colour combo on its first page, opens its list as a user would, and
// counts the colour dialogs requested and the close-ups reported. ColorAt turns a grabbed pixel
// into a TColor laid out as 00BBGGRR, so it can be compared with rtl colours.
rtl::TColor ColorAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return static_cast<rtl::TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

class FcComboQtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Both calls run once, before any SetUp creates controls, so every fixture's controls are
        // built on the Qt backend.
        ui::qt::Install();
        RegisterFramedClasses();
    }
    void SetUp() override
    {
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        combo = new TFcCustomComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(ui::csDropDownList);
        combo->SetBounds(10, 10, 150, 24);
        // Indices are Black 0, Blue 1, Green 2, Red 3, White 4; the wheel and search tests count
        // from ItemIndex 0.
        for (const char* s : {"Black", "Blue", "Green", "Red", "White"}) combo->Items()->Add(s);
        combo->SetItemIndex(0);
        // Yellow is the colour the pixel checks expect for the flat button's face and the ring
        // inside the frame.
        combo->SetColor(rtl::clYellow);
        combo->SetFrameVisible(true);
        other = new ui::TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 60, 100, 22);
        form->Show();
        // The edit holds the focus, so the combo starts unfocused; tests that type into the combo
        // focus it themselves.
        other->SetFocus();
        widget = ui::qt::WidgetOf(*combo);
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override { form.reset(); }
    QImage Grab()
    {
        // Pending events are processed first so that repaints queued by earlier sends reach the
        // grabbed image.
        QApplication::processEvents();
        return widget->grab().toImage();
    }
    std::unique_ptr<ui::TForm> form;
    TFcCustomComboBox* combo = nullptr;
    ui::TEdit* other = nullptr;
    QWidget* widget = nullptr;
};

TEST_F(FcComboQtTest, TheFlatButtonShowsAtRestAndTheNativeOneUnderTheMouse)
{
    const int bar = ui::ScrollBarExtent();
    const int w = combo->Width(), h = combo->Height();
    // The button's left edge is the width minus the scroll bar extent minus two frame pixels. With
    // w=150, h=24 and an extent of 17: left=131, x=138 and y=14, so the triangle is checked at
    // (138, 11).
    const int left = w - bar - 2;
    const int x = left + bar / 2 - 1, y = 2 + h / 2;
    const QImage rest = Grab();
    EXPECT_TRUE(combo->FlatButtonShown());
    EXPECT_EQ(ColorAt(rest, x, y - 3), rtl::clBlack);      // the triangle
    EXPECT_EQ(ColorAt(rest, left + 1, 3), rtl::clYellow);  // the flat button's face
    EXPECT_EQ(ColorAt(rest, 0, h / 2), rtl::ColorToRGB(rtl::clBtnShadow));  // the flat frame
    EXPECT_EQ(ColorAt(rest, 1, h / 2), rtl::clYellow);                      // the ring in Color

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(combo->MouseOver());
    EXPECT_FALSE(combo->FlatButtonShown());
    const QImage hover = Grab();
    int yellow = 0;
    // The loop counts yellow over (w-4-left)*(h-6) pixels. With the numbers above that is
    // 15*18=270, and the native button must leave fewer than 135 of them yellow.
    for (int px = left + 1; px < w - 3; ++px)
        for (int py = 3; py < h - 3; ++py) yellow += ColorAt(hover, px, py) == rtl::clYellow ? 1 : 0;
    EXPECT_LT(yellow, (w - 4 - left) * (h - 6) / 2) << "the native button is drawn under the mouse";
    EXPECT_EQ(ColorAt(hover, 0, h / 2), rtl::ColorToRGB(rtl::clBtnShadow));  // the frame stays

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    EXPECT_EQ(ColorAt(Grab(), left + 1, 3), rtl::clYellow);
}

TEST_F(FcComboQtTest, DropDownWidthSurvivesANewWindow)
{
    combo->SetDropDownWidth(260);
    // Recreating the peers gives a new Qt widget, so the width must come back from the control's
    // stored value.
    combo->DestroyPeers();
    combo->CreatePeers();
    auto* box = qobject_cast<QComboBox*>(ui::qt::WidgetOf(*combo));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(combo->DropDownWidth(), 260);
    // The popup gets its geometry only after events are processed, so the width is read after
    // processEvents.
    box->showPopup();
    QApplication::processEvents();
    EXPECT_EQ(box->view()->window()->width(), 260);
    box->hidePopup();
    QApplication::processEvents();
}

TEST_F(FcComboQtTest, TheWheelOnTheWidgetStepsThroughTheItems)
{
    widget = ui::qt::WidgetOf(*combo);
    const QPointF p(5, 5);
    // An angle delta of -120 is one notch down, moving from index 0 to 1. The two notches up then
    // go 1 to 0 and stay at 0, which checks that stepping stops at the first item.
    QWheelEvent down(p, widget->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(qobject_cast<QComboBox*>(widget)->currentIndex(), 1);
    QWheelEvent up(p, widget->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &up);
    QApplication::sendEvent(widget, &up);
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(FcComboQtTest, TypedCharactersSearchTheItems)
{
    combo->SetFocus();
    // "r" reaches Red at index 3, the only item starting with R, and "re" keeps it there.
    QTest::keyClicks(widget, "re");
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(qobject_cast<QComboBox*>(widget)->currentIndex(), 3);
}

TEST_F(FcComboQtTest, TypingInTheTextPartCompletesInTheWindow)
{
    // csDropDown gives the QComboBox a line edit. "gr" is completed to "Green" with the untyped
    // "een" selected, and the following "x" replaces that selection, leaving "Grx" with the cursor
    // at 3.
    combo->SetStyle(ui::csDropDown);
    combo->SetText("");
    auto* box = qobject_cast<QComboBox*>(ui::qt::WidgetOf(*combo));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    combo->SetFocus();
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), "gr");
    EXPECT_EQ(combo->Text(), "Green");
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "Green");
    EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), "een");
    QTest::keyClicks(box->lineEdit(), "x");
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "Grx");  // the completed head stays
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 3);
}

TEST_F(FcComboQtTest, TheColourComboDrawsItsSelectionField)
{
    auto* colors = new TFcColorComboBox(form.get());
    colors->SetParent(form.get());
    colors->SetBounds(200, 10, 150, 24);
    colors->SetShowSysColors(false);
    colors->SetColor(rtl::clWhite);
    colors->SetSelectedColor(rtl::clLime);
    QWidget* w = ui::qt::WidgetOf(*colors);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    int lime = 0;
    // Only the left half of the grab is searched, and more than 20 lime pixels count as the
    // swatch.
    for (int x = 0; x < img.width() / 2; ++x)
        for (int y = 0; y < img.height(); ++y) lime += ColorAt(img, x, y) == rtl::clLime ? 1 : 0;
    EXPECT_GT(lime, 20) << "the lime swatch shows in the selection field";
}

// A colour combo showing "Custom" on the first page of a page control, as the design window
// has them, driven through its real popup.
class FcColorPopupTest : public FcComboQtTest {
public:
    void SetUp() override
    {
        FcComboQtTest::SetUp();
        pages = new ui::TPageControl(form.get());
        pages->SetParent(form.get());
        pages->SetBounds(10, 90, 380, 100);
        for (int i = 0; i < 2; ++i) {
            auto* sheet = new ui::TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(i == 0 ? "Layout" : "Other");
        }
        pages->SetActivePageIndex(0);
        colors = new TFcColorComboBox(form.get());
        colors->SetParent(pages->Pages(0));
        colors->SetBounds(10, 10, 150, 24);
        colors->SetShowSysColors(false);
        // A colour that is not in the list leaves the last item selected, as the assertion below
        // checks.
        colors->SetSelectedColor(rtl::TColor{0x123456});
        // Each close-up reported to the control adds one; every case resets the count.
        colors->OnCloseUp = [this](classes::TObject*) { ++closeUps; };
        ASSERT_EQ(colors->ItemIndex(), colors->Items()->Count() - 1);
        box = qobject_cast<QComboBox*>(ui::qt::WidgetOf(*colors));
        ASSERT_NE(box, nullptr);
        QApplication::processEvents();
    }
    // Opens the list as the user does: the focused combo and Alt+Down.
    void OpenList()
    {
        box->setFocus();
        // Alt+Down on the focused widget opens the list, the same route a keyboard user takes.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QApplication::processEvents();
        ASSERT_TRUE(box->view()->isVisible());
        ASSERT_TRUE(colors->DroppedDown());
    }
    // Lets the deferred close-up report arrive.
    static void Settle()
    {
        // Several rounds let reports posted while earlier events were being handled run as well.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    ui::TPageControl* pages = nullptr;
    TFcColorComboBox* colors = nullptr;
    QComboBox* box = nullptr;
    int closeUps = 0;
};

TEST_F(FcColorPopupTest, OnlyAChosenCustomItemAsksForAColour)
{
    struct Case {
        const char* what;
        std::function<void(FcColorPopupTest&)> act;
        std::size_t requests;  // colour dialogs asked
        int closeUps;          // close-ups reported to the control
    };
    // Each case gives the number of colour dialogs it should ask for and the close-ups it should
    // report. Leaving or re-showing the page with the list closed reports nothing, and only Enter
    // on the current item asks for a colour.
    const Case cases[] = {
        {"the page is left while the list is closed",
         [](FcColorPopupTest& t) { t.pages->SetActivePageIndex(1); }, 0, 0},
        {"the page is left and shown again",
         [](FcColorPopupTest& t) {
             t.pages->SetActivePageIndex(1);
             Settle();
             t.pages->SetActivePageIndex(0);
         },
         0, 0},
        {"Escape in the open list",
         [](FcColorPopupTest& t) {
             t.OpenList();
             QTest::keyClick(t.box->view(), Qt::Key_Escape);
         },
         0, 1},
        {"the page is left while the list is open",
         [](FcColorPopupTest& t) {
             t.OpenList();
             t.pages->SetActivePageIndex(1);
         },
         0, 1},
        {"a click outside the open list",
         [](FcColorPopupTest& t) {
             t.OpenList();
             QWidget* popup = t.box->view()->window();
             // The point (-40, -40) lies outside the popup window, so the click closes the list
             // without choosing an item.
             QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-40, -40));
         },
         0, 1},
        {"Enter on the current Custom item",
         [](FcColorPopupTest& t) {
             t.OpenList();
             QTest::keyClick(t.box->view(), Qt::Key_Return);
         },
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on the first page with pending reports settled, so the previous case's
        // close-up cannot be counted again.
        pages->SetActivePageIndex(0);
        Settle();
        ui::TScriptedDialogs dialogs;
        ui::TDialogServiceScope scope(dialogs);
        // Any colour request is answered with no colour, so the selected colour must still be
        // 0x123456 afterwards.
        dialogs.AnswerColor(std::nullopt);
        closeUps = 0;
        c.act(*this);
        Settle();
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_FALSE(colors->DroppedDown());
        std::size_t requests = 0;
        // Only colour requests are counted among everything the scripted dialogs were asked.
        for (const auto& q : dialogs.Asked()) requests += q.kind == ui::TScriptedDialogs::TKind::Color ? 1 : 0;
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(closeUps, c.closeUps);
        EXPECT_EQ(colors->GetSelectedColor(), rtl::TColor{0x123456});
    }
}

}  // namespace

// Tool bar captions through the Qt backend, offscreen: a disabled button's caption reads as
// grey text on the bar: lighter than an enabled one's, still plainly there. A picture goes to
// test-artifacts/ui_qt.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

// The darkest lightness (0..255) in `widget` as it paints itself.
int DarkestLightness(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    return darkest;
}

TEST(ToolBarQtTest, ADisabledCaptionStandsOutFromTheBar)
{
    ui::qt::Install();
    ui::TForm form(nullptr);
    form.SetBorderStyle(ui::bsNone);
    form.SetBounds(50, 50, 300, 80);
    auto* bar = new ui::TToolBar(&form);
    bar->SetParent(&form);
    bar->SetShowCaptions(true);
    bar->SetButtonWidth(90);
    bar->SetButtonHeight(36);
    auto* enabled = new ui::TToolButton(&form);
    enabled->SetParent(bar);
    enabled->SetCaption("Preview");
    auto* disabled = new ui::TToolButton(&form);
    disabled->SetParent(bar);
    disabled->SetCaption("Save Pages");
    disabled->SetEnabled(false);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(form), gwtest::kHangMs));
    gwtest::SaveWindowShot(ui::qt::WidgetOf(form), "ui_qt", "ToolBarDisabledCaption");
    const int background = QColor(192, 192, 192).lightness();  // the bar's button face
    const int on = DarkestLightness(ui::qt::WidgetOf(*enabled));
    const int off = DarkestLightness(ui::qt::WidgetOf(*disabled));
    EXPECT_LT(on, 64);
    // Grey text (128) on the face: lighter than an enabled caption, still plainly there.
    EXPECT_GT(off, on);
    EXPECT_LE(off, background - 48) << "the disabled caption's darkest pixel";
}

}  // namespace

// The welcome dialog through the Qt backend, offscreen: the three sample projects' paths, too
// long for the list, show their file names, which tell them apart. A picture goes to
// test-artifacts/app_qt.

#include "tests/app/ShellTestSupport.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QTest>

#include <string>
#include <vector>

#include "app/FStartup.h"
#include "app/Welcome.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

class WelcomeDialogQtTest : public apptest::ShellTest {
protected:
    static void SetUpTestSuite() { ui::qt::Install(); }
};

TEST_F(WelcomeDialogQtTest, TheSamplesPathsShowTheirFileNames)
{
    const std::string dir = "/root/.local/share/gridweaver/a-folder-deep-enough/to-fill-the-list/Projects";
    const std::vector<std::string> list{app::kMoreFiles, dir + "/GridweaverSample1.gwp", dir + "/GridweaverSample2.gwp",
                                        dir + "/GridweaverSample3.gwp"};
    bool looked = false;
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        form.Show();
        QWidget* window = ui::qt::WidgetOf(form);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, gwtest::kHangMs));
        auto* files = form.Get<ui::TListBox>("lb_file");
        auto* view = qobject_cast<QAbstractItemView*>(ui::qt::WidgetOf(*files));
        EXPECT_NE(view, nullptr);
        if (view == nullptr) return ui::mrCancel;
        files->SetEnabled(true);
        gwtest::SaveWindowShot(window, "app_qt", "WelcomeSamples");
        const QFontMetrics metrics(view->font());
        for (int row = 1; row <= 3; ++row) {
            const QString shown = view->model()->index(row, 0).data().toString();
            // Whole in the list, ending in the sample's own file name.
            EXPECT_TRUE(shown.endsWith(QString("/GridweaverSample%1.gwp").arg(row))) << shown.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(shown), view->viewport()->width()) << shown.toStdString();
        }
        looked = true;
        form.Hide();
        return ui::mrCancel;
    });
    const app::TWelcomeAnswer answer = app::RunWelcomeDialog(list);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(answer.ok);
}

}  // namespace

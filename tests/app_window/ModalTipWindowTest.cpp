// The start-up's modal tip of the day minimised with the window manager's own button, under
// openbox on a real X server and without a task bar: nothing must leave the screen, for
// nothing would bring it back but Alt+Tab. The tip comes back at once, the main window is
// never minimised with it, and once the tip is answered the welcome dialog stands over a
// main window in sight. Screenshots under test-artifacts/app.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/FMain.h"
#include "app/Program.h"
#include "app/Tips.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/web/QtWeb.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowFrameInput.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowShot.h"

namespace {

// Bounds that only catch a hang: the events come when they come on a busy machine.
constexpr int kHangMs = 120'000;

// Counts the times a window reports itself minimised.
class TMinimiseCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window != nullptr && window->isMinimized()) ++count;
        return false;
    }
};

// The widget of the control named `name` on the form whose window is `window`.
QWidget* ControlWidget(const QWidget* window, const std::string& name)
{
    for (int i = 0; i < ui::Screen().FormCount(); ++i) {
        ui::TCustomForm* form = ui::Screen().Forms(i);
        if (ui::qt::WidgetOf(*form) != window) continue;
        auto* control = dynamic_cast<ui::TControl*>(form->FindComponent(name));
        return control != nullptr ? ui::qt::WidgetOf(*control) : nullptr;
    }
    return nullptr;
}

bool InSight(QWidget* window)
{
    return window->isVisible() && !window->isMinimized() && window->windowHandle() != nullptr &&
           window->windowHandle()->isExposed();
}

TEST(ModalTipWindowTest, AMinimisedTipLeavesItsWindowsInSight)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    const auto home = std::filesystem::temp_directory_path() / ("gw-modaltip-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    setenv("GRIDWEAVER_HOME", home.string().c_str(), 1);
    const rtl::TScopeExit removeHome([&] {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    });
    ui::qt::PrepareWebBrowser();
    ASSERT_TRUE(gwtest::UseXServer());
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    gwtest::TFrameInput frames;
    ASSERT_TRUE(frames.Ready()) << frames.Why();

    app::CreateProgramWindows();
    app::TFrmMain* main = app::FrmMain;
    ASSERT_NE(main, nullptr);
    main->Show();
    main->Get<ui::TTimer>("startup_timer")->SetEnabled(false);  // the sequence is run below
    QWidget* mainWindow = ui::qt::WidgetOf(*main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow, kHangMs));

    bool tipDone = false;
    bool welcomeDone = false;
    TMinimiseCounter tipMinimised;
    TMinimiseCounter mainMinimised;
    mainWindow->installEventFilter(&mainMinimised);
    // The welcome dialog, once it has the focus: the main window is in sight behind it.
    const QMetaObject::Connection welcome =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [&](QWindow* focused) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!tipDone || welcomeDone || focused == nullptr || modal == nullptr || modal->windowHandle() != focused)
                return;
            welcomeDone = true;
            // Handled from the dialog's own loop.
            QTimer::singleShot(0, modal, [&, modal] {
                EXPECT_TRUE(modal->windowTitle().startsWith("Welcome")) << modal->windowTitle().toStdString();
                EXPECT_TRUE(QTest::qWaitFor([&] { return InSight(mainWindow) && InSight(modal); }, kHangMs))
                    << "the main window stays minimised under the welcome dialog";
                gwtest::SaveScreenShot("app", "WelcomeAfterTheMinimisedTip");
                QWidget* cancel = ControlWidget(modal, "cancelbtn");
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
        });
    const rtl::TScopeExit disconnect([&] { QObject::disconnect(welcome); });

    QTimer::singleShot(0, [&] {
        const rtl::TScopeExit end([&] {
            tipDone = true;
            if (QWidget* tip = QApplication::activeModalWidget(); tip != nullptr && !tip->windowTitle().startsWith("Welcome"))
                tip->close();
        });
        QWidget* tip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (tip = QApplication::activeModalWidget()) != nullptr; }, kHangMs));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tip, kHangMs));
        EXPECT_EQ(tip->windowTitle().toStdString(), main->TipDlg()->Title());
        tip->installEventFilter(&tipMinimised);
        std::vector<QPoint> buttons;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(buttons = frames.TitleButtons(tip)).empty(); }, kHangMs))
            << "the tip has no title bar buttons";
        gwtest::SaveScreenShot("app", "ModalTipBeforeMinimise");
        // The title bar's first button on the right: minimise.
        frames.Click(buttons.front());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tipMinimised.count > 0; }, kHangMs)) << "the click minimised nothing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return InSight(tip) && InSight(mainWindow); }, kHangMs))
            << "after the minimise: tip " << (tip->isMinimized() ? "minimised" : "shown") << ", main window "
            << (mainWindow->isMinimized() ? "minimised" : "shown");
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tip; }, kHangMs));
        gwtest::SaveScreenShot("app", "ModalTipAfterMinimise");
        // The user answers the tip.
        QWidget* ok = ControlWidget(tip, "CloseBtn");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    main->RunStartupSequence();
    EXPECT_TRUE(tipDone);
    EXPECT_TRUE(welcomeDone);
    EXPECT_EQ(mainMinimised.count, 0) << "the main window was minimised with the tip";
    EXPECT_TRUE(InSight(mainWindow));
    ui::Application().DestroyComponents();
}

}  // namespace

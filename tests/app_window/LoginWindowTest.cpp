// The login dialog on a real X server under a window manager, answered with real key events
// sent to its window as the window system delivers them: whatever is typed lands in the edit
// the focus starts in, and Enter presses OK. Against the PostgreSQL test server (its password
// is not in the link, so the first open fails and the login asks for it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/DMain.h"
#include "app/FLoginScreen.h"
#include "app/Program.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/web/QtWeb.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowShot.h"

namespace {

// Types `keys` into `window`: "\t" is Tab, "\r" is Enter, anything else the character.
void Type(QWindow* window, const std::string& keys)
{
    for (const char c : keys) {
        if (c == '\t')
            QTest::keyClick(window, Qt::Key_Tab);
        else if (c == '\r')
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::keyClick(window, c);
    }
}

TEST(LoginWindowTest, TheTypedPasswordAndEnterConnect)
{
    const char* port = std::getenv("GW_PG_PORT");
    if (port == nullptr || *port == '\0') GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    const auto home = std::filesystem::temp_directory_path() / ("gw-login-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    setenv("GRIDWEAVER_HOME", home.string().c_str(), 1);
    ui::qt::PrepareWebBrowser();
    ASSERT_TRUE(gwtest::UseXServer());
    gwtest::TWindowManager windowManager;
    if (!windowManager.Present()) GW_MISSING(gwtest::kWindowManager, windowManager.Why());
    app::CreateProgramWindows();
    ASSERT_NE(app::dmMain, nullptr);

    const std::string server = db::MakeOdbcInitString(db::FormatOdbcString(
        {{"DRIVER", "PostgreSQL Unicode"}, {"Servername", "127.0.0.1"}, {"Port", port}, {"Database", "gridweaver_test"}}));
    struct Case {
        const char* what;
        std::string link;
        const char* focused;  // the edit the focus starts in
        std::string keys;
    };
    const Case cases[] = {
        {"the link names the user", server + ";User ID=gridweaver", "ed_Password", "gridweaver\r"},
        {"the link names nobody", server, "ed_UserName", "gridweaver\tgridweaver\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int logins = 0;
        int others = 0;
        std::string focusAtStart;
        // Each modal window as it comes up: the first login is typed into, anything else is
        // closed (a warning with Enter, a second login with Escape) so a failure ends.
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || !QTest::qWaitForWindowExposed(modal, 0)) return;
            auto* login = dynamic_cast<app::TFrmLoginScreen*>(ui::Screen().ActiveForm());
            poll.stop();
            QTest::qWait(200);
            if (login != nullptr && ui::qt::WidgetOf(*login) == modal && logins++ == 0) {
                for (const char* name : {"ed_UserName", "ed_Password", "okbtn", "cancelbtn"})
                    if (gwtest::HasFocus(*login->Get<ui::TControl>(name))) focusAtStart = name;
                Type(modal->windowHandle(), c.keys.substr(0, c.keys.size() - 1));
                gwtest::SaveWindowShot(modal, "app", std::string("LoginTyped-") + c.focused);
                Type(modal->windowHandle(), "\r");
            } else if (login != nullptr) {
                QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
            } else {
                ++others;
                QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
            }
            poll.start();
        });
        poll.start();
        bool cancelled = false;
        try {
            app::dmMain->ConnectDatabase(c.link);
        } catch (const rtl::EAbort&) {
            cancelled = true;
        }
        poll.stop();
        EXPECT_EQ(focusAtStart, c.focused);
        EXPECT_FALSE(cancelled);
        EXPECT_TRUE(app::dmMain->Connection()->Connected());
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(others, 0) << "a warning came up";
        app::dmMain->Connection()->Close();
    }
    ui::Application().DestroyComponents();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

}  // namespace

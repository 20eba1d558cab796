// The program's windows on a real X server (Xvfb): the main window, the tip of the day and
// the help viewer at context 20, the connection dialogs, the login, the welcome dialog and the
// data-link dialog's pages, the design window's tabs and help asked for from the modal
// Column Properties dialog, each saved as a screenshot under test-artifacts/app and read
// back: the captions, the rows chosen and checked, the texts given, the buttons open and
// the pages shown. The program's windows are made once for the tests of a process (the web
// engine starts slowly); each test shows one thing and leaves the windows as it found them.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <time.h>
#include <vector>

#include "app/DataLinkDlg.h"
#include "app/DataLinkFiles.h"
#include "app/FConnect.h"
#include "app/FLoginScreen.h"
#include "app/FMain.h"
#include "app/FStartup.h"
#include "app/HelpViewer.h"
#include "app/Program.h"
#include "app/ProjectCommands.h"
#include "app/DMain.h"
#include "designer/FDesign.h"
#include "designer/FFormatColumn.h"
#include "designer/PreviewFolder.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/ui/ActnList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"
#include "platform/db/ConnectionString.h"
#include "tests/support/Requires.h"
#include "tests/support/Sanitizers.h"
#include "vquery/VQuery.h"
#include "app/Tips.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"
#include "platform/ui/qt/web/QtWeb.h"

namespace {

// `name` ends in ".png"; the picture goes where the other window tests put theirs.
void SaveShot(ui::TControl& control, const std::string& name)
{
    gwtest::SaveWindowShot(ui::qt::WidgetOf(control), "app", name.substr(0, name.size() - 4), 300);
}
// The widget showing `control` as a `W`; nullptr when it has none or another kind.
template <class W>
W* Peer(const ui::TControl& control)
{
    return qobject_cast<W*>(ui::qt::WidgetOf(control));
}

// The rows the list showing `control` marks selected.
std::vector<int> SelectedRows(const ui::TControl& control)
{
    std::vector<int> rows;
    auto* view = Peer<QAbstractItemView>(control);
    if (view == nullptr || view->selectionModel() == nullptr) return rows;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->selectionModel()->isSelected(view->model()->index(row, 0))) rows.push_back(row);
    return rows;
}

// The check the list showing `control` draws on `row`.
Qt::CheckState CheckShown(const ui::TControl& control, int row)
{
    auto* view = Peer<QAbstractItemView>(control);
    if (view == nullptr) return Qt::PartiallyChecked;
    return static_cast<Qt::CheckState>(view->model()->index(row, 0).data(Qt::CheckStateRole).toInt());
}


// The program's windows, made once for the tests of this process on the X server: the main
// window shown (its tip of the day held back), the sample data links written. Each test starts
// from the main window alone and closes what it opened.
class AppWindowTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            missing_ = "DISPLAY is not set or names no X server";
            return;
        }
        home_ = std::filesystem::temp_directory_path() / ("gw-appwindow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home_);
        setenv("GRIDWEAVER_HOME", home_.string().c_str(), 1);
        qputenv("QT_QPA_PLATFORM", "xcb");
        ui::qt::PrepareWebBrowser();
        ui::qt::Install();
        if (QGuiApplication::platformName() != "xcb") {
            failure_ = "the toolkit runs on " + QGuiApplication::platformName().toStdString() + ", not on the X server";
            return;
        }
        app::CreateProgramWindows();
        made_ = true;
        app::TFrmMain* main = app::FrmMain;
        if (main == nullptr) {
            failure_ = "no main window";
            return;
        }
        main->Show();
        main->Get<ui::TTimer>("startup_timer")->SetEnabled(false);  // no modal tip in the way
        main->SetMainCaption("Orders");
        if (!QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*main), gwtest::kHangMs)) failure_ = "the main window is not shown";
        app::CreateSampleDataLinks();
    }
    static void TearDownTestSuite()
    {
        if (made_) ui::Application().DestroyComponents();
        made_ = false;
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }

protected:
    void SetUp() override
    {
        if (!missing_.empty()) GW_MISSING(gwtest::kXServer, missing_);
        ASSERT_TRUE(failure_.empty()) << failure_;
    }
    static std::string Home() { return home_.string(); }
    // The "Million" data link: a SQLite table of a million rows (id, name, amount), made the
    // first time a test of the process asks for it.
    static void MakeMillion()
    {
        if (millionMade_) return;
        const std::string database = Home() + "/Million.db";
        rtl::WriteStringToFile(database, "");
        ASSERT_TRUE(app::CreateUDLFile(app::DataLinkFileName("Million"),
                                       db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + database)));
        app::FrmMain->ConnectionString.clear();
        app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("Million"));
        app::dmMain->Connection()->Execute(
            "CREATE TABLE million AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000) "
            "SELECT i AS id, 'Customer ' || i AS name, i * 0.25 AS amount FROM c");
        millionMade_ = true;
    }

private:
    static inline std::filesystem::path home_;
    static inline std::string missing_;
    static inline std::string failure_;
    static inline bool made_ = false;
    static inline bool millionMade_ = false;
};

// The mouse over Open Project: its hint goes to the status bar's first panel.
TEST_F(AppWindowTest, TheMainWindowShowsTheHintOfTheButtonUnderThePointer)
{
    app::TFrmMain* main = app::FrmMain;
    QWidget* open = ui::qt::WidgetOf(*main->Get<ui::TToolButton>("tb_open"));
    ASSERT_NE(open, nullptr);
    // Windows of other tests on the same server may lie over it: in front first, and the
    // pointer moved off and back onto the button while no hint shows.
    QWidget* mainWidget = ui::qt::WidgetOf(*main);
    ASSERT_TRUE(gwtest::ShownActive(mainWidget));
    bool hinted = false;
    for (int attempt = 0; attempt < 3 && !hinted; ++attempt) {
        mainWidget->raise();
        mainWidget->activateWindow();
        QTest::qWait(100);
        QTest::mouseMove(mainWidget, QPoint(mainWidget->width() / 2, mainWidget->height() / 2));
        QTest::mouseMove(open, QPoint(10, 10));
        hinted = QTest::qWaitFor([&] { return ui::Application().Hint() == "Open Project"; }, gwtest::kHangMs / 3);
    }
    EXPECT_TRUE(hinted);
    EXPECT_EQ(main->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(0)->Text(), "Open Project");
    SaveShot(*main, "MainWindow.png");
    EXPECT_TRUE(ui::qt::WidgetOf(*main)->windowTitle().endsWith(" - [Orders]"))
        << ui::qt::WidgetOf(*main)->windowTitle().toStdString();
}

// The tip of the day, as its dialog shows it (here without a modal loop).
TEST_F(AppWindowTest, TheTipOfTheDayShowsATip)
{
    app::TFrmMain* main = app::FrmMain;
    auto* tip = new app::TTipForm(&ui::Application());
    const std::unique_ptr<app::TTipForm> owned(tip);
    tip->SetCaption(main->TipDlg()->Title());
    tip->TipList()->Assign(*main->TipDlg()->Tips());
    tip->Show();
    EXPECT_FALSE(tip->Get<ui::TLabel>("TipText")->Caption().empty());
    SaveShot(*tip, "TipOfTheDay.png");
    ASSERT_NE(Peer<QLabel>(*tip->Get<ui::TLabel>("TipText")), nullptr);
    EXPECT_EQ(Peer<QLabel>(*tip->Get<ui::TLabel>("TipText"))->text().toStdString(), tip->Get<ui::TLabel>("TipText")->Caption());
}

// The help viewer at context 20, once the page has loaded.
TEST_F(AppWindowTest, TheHelpViewerOpensAtContext20OnTheWelcomePage)
{
    app::FrmMain->ShowHelpContext(20);
    ASSERT_NE(app::FrmHelpViewer, nullptr);
    auto* browser = app::FrmHelpViewer->Get<ui::TWebBrowser>("wb_page");
    std::string loaded;
    browser->OnDocumentComplete = [&](classes::TObject*, const std::string& url) { loaded = url; };
    const auto forget = qScopeGuard([&] { browser->OnDocumentComplete = nullptr; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.empty() || !browser->LocationURL().empty(); }, gwtest::kHangMs));
    EXPECT_NE(browser->LocationURL().find("welcome.html"), std::string::npos) << browser->LocationURL();
    SaveShot(*app::FrmHelpViewer, "HelpViewer.png");
    app::FrmHelpViewer->Hide();
}

// The connection windows as their dialogs show them (here without a modal loop).
TEST_F(AppWindowTest, TheConnectionDialogsShowTheirRowsAndTexts)
{
    app::CreateSampleDataLinks();
    auto* connect = new app::TFrmConnect(&ui::Application());
    connect->Show();
    auto* view = connect->Get<ui::TListView>("lv_Database");
    ASSERT_GE(view->Items()->Count(), 2);
    view->SelectByUser({0}, 0);
    EXPECT_TRUE(connect->Get<ui::TButton>("okbtn")->Enabled());
    SaveShot(*connect, "ConnectDialog.png");
    EXPECT_EQ(SelectedRows(*view), std::vector<int>{0});
    EXPECT_TRUE(ui::qt::WidgetOf(*connect->Get<ui::TButton>("okbtn"))->isEnabled());
    delete connect;

    auto* admin = new app::TFrmADOAdmin(&ui::Application());
    admin->Show();
    auto* links = admin->Get<ui::TListView>("lv_Database");
    ASSERT_GE(links->Items()->Count(), 2);
    links->SelectByUser({0}, 0);
    EXPECT_GT(admin->Get<ui::TMemo>("mm_constr")->Lines()->Count(), 1);
    SaveShot(*admin, "ADOAdministrator.png");
    EXPECT_EQ(SelectedRows(*links), std::vector<int>{0});
    ASSERT_NE(Peer<QPlainTextEdit>(*admin->Get<ui::TMemo>("mm_constr")), nullptr);
    EXPECT_GT(Peer<QPlainTextEdit>(*admin->Get<ui::TMemo>("mm_constr"))->blockCount(), 1);
    delete admin;

    auto* input = new app::TFrmInputUDLFile(&ui::Application());
    input->Get<ui::TEdit>("InputUDL")->SetText("Orders");
    input->Show();
    SaveShot(*input, "NewConnection.png");
    ASSERT_NE(Peer<QLineEdit>(*input->Get<ui::TEdit>("InputUDL")), nullptr);
    EXPECT_EQ(Peer<QLineEdit>(*input->Get<ui::TEdit>("InputUDL"))->text(), "Orders");
    delete input;

    auto* login = new app::TFrmLoginScreen(&ui::Application());
    login->Get<ui::TControl>("ed_UserName")->SetText("gridweaver");
    login->Get<ui::TControl>("ed_Password")->SetText("secret");
    login->Show();
    SaveShot(*login, "Login.png");
    auto* user = Peer<QLineEdit>(*login->Get<ui::TControl>("ed_UserName"));
    auto* password = Peer<QLineEdit>(*login->Get<ui::TControl>("ed_Password"));
    ASSERT_TRUE(user != nullptr && password != nullptr);
    EXPECT_EQ(user->text(), "gridweaver");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_NE(password->displayText(), "secret");
    delete login;

    auto* startup = new app::TFrmStartup(&ui::Application());
    auto* files = startup->Get<ui::TListBox>("lb_file");
    for (const std::string& line : app::WelcomeList(app::FrmMain->HistoryFile, app::FrmMain->ProjectsDir))
        files->Items()->Add(line);
    files->SetItemIndex(0);
    startup->Show();
    EXPECT_EQ(startup->Caption(), "Welcome to Gridweaver");
    SaveShot(*startup, "Welcome.png");
    EXPECT_EQ(ui::qt::WidgetOf(*startup)->windowTitle(), "Welcome to Gridweaver");
    EXPECT_EQ(SelectedRows(*files), std::vector<int>{0});
    delete startup;

    std::string sample;
    ASSERT_TRUE(app::ReadUDLFile(app::DataLinkFileName("GridweaverSample1"), sample));
    auto* link = new app::TDataLinkDlg(&ui::Application());
    link->Setup(sample);
    link->Show();
    auto* pages = link->Get<ui::TPageControl>("pc_DataLink");
    SaveShot(*link, "DataLinkConnection.png");
    EXPECT_EQ(gwtest::ShownPage(*pages), link->Get<ui::TTabSheet>("ts_Connection")->PageIndex());
    pages->SelectTabByUser(0);
    SaveShot(*link, "DataLinkProvider.png");
    EXPECT_EQ(gwtest::ShownPage(*pages), 0);
    pages->SelectTabByUser(2);
    SaveShot(*link, "DataLinkAll.png");
    EXPECT_EQ(gwtest::ShownPage(*pages), 2);
    delete link;
}

// Runs the program's own loop for `ms`: the calls the program's loops make, not a test's
// wait, which does work of the toolkit's own loop that the program's does not.
void RunProgramLoop(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        ui::Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Open Sample 1, then File > Close Project chosen from the main menu with the mouse: what the
// X server shows of the main window's area afterwards is the bare area, with no frame of the
// design window left over it, also after the main window is minimised and restored.
TEST_F(AppWindowTest, CloseProjectLeavesNoFrameOnScreen)
{
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    ui::TScriptedDialogs answers;
    ui::TDialogServiceScope answering(answers);
    QWidget* mainWindow = ui::qt::WidgetOf(*app::FrmMain);
    app::FrmMain->ConnectionString.clear();
    app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("GridweaverSample1"));
    ASSERT_NE(app::OpenDesignWindow("GridweaverSample1"), nullptr);
    QMdiArea* area = mainWindow->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(mainWindow));
    // Framed by the window manager (which may have started just now): until then the window's
    // place on the screen, which the pictures are cut by, is not where it ends up.
    ASSERT_TRUE(gwtest::Framed(mainWindow));
    RunProgramLoop(300);
    // The area's own colour, where no sub-window can be: its bottom right corner.
    const auto shootArea = [&](const std::string& name) {
        RunProgramLoop(300);
        return gwtest::ShootArea(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), "app", name, 0);
    };
    {
        const gwtest::TShot open = shootArea("CloseProjectBefore");
        // The design window's frame is there to see before: its title bar at the top.
        EXPECT_FALSE(gwtest::DrawnAs(open.At(area, {area->width() / 2, 8}), open.At(area, {area->width() - 3, area->height() - 3}), 4));
    }
    QWidget* file = ui::qt::WidgetOf(*app::FrmMain->Get<ui::TToolButton>("tb_file"));
    ASSERT_NE(file, nullptr);
    // The menu runs a loop of its own while it shows: its item is clicked from inside it.
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, gwtest::kHangMs));
        QTest::qWait(100);
        gwtest::SaveScreenShot("app", "CloseProjectFileMenu", 0);
        QAction* close = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == "Close Project") close = a;
        if (close == nullptr) menu->close();
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
        chosen = true;
    });
    QTest::mouseClick(file, Qt::LeftButton, {}, file->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, gwtest::kHangMs));
    const auto bare = [&](const gwtest::TShot& shot) {
        const QColor ground = shot.At(area, {area->width() - 3, area->height() - 3});
        int off = 0;
        for (int y = 2; y < area->height(); y += 16)
            for (int x = 2; x < area->width(); x += 16) off += gwtest::DrawnAs(shot.At(area, {x, y}), ground, 4) ? 0 : 1;
        return off;
    };
    const gwtest::TShot closed = shootArea("CloseProjectLeavesNoFrame");
    EXPECT_EQ(designer::FrmDesign, nullptr);
    EXPECT_EQ(bare(closed), 0) << "points of the area drawn other than the area; see " << closed.File();

    // Minimised (the window manager takes it off the screen) and restored.
    mainWindow->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mainWindow->windowHandle()->isExposed(); }, gwtest::kHangMs));
    mainWindow->setWindowState(Qt::WindowMaximized);
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->windowHandle()->isExposed() && mainWindow->isMaximized(); }, gwtest::kHangMs));
    ASSERT_TRUE(gwtest::ShownActive(mainWindow));
    const gwtest::TShot restored = shootArea("CloseProjectMinimisedAndRestored");
    EXPECT_EQ(bare(restored), 0) << "see " << restored.File();
    EXPECT_TRUE(answers.Unexpected().empty());
}

// Clicks the check box of row `row` of a list whose rows start with their box.
void ClickCheckBox(QAbstractItemView* view, int row)
{
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
}

// Input as the window system delivers it, to a window: where a modal dialog blocks the others.
void ClickIn(ui::TControl& control, QPoint at)
{
    QWidget* widget = ui::qt::WidgetOf(control);
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

QPoint Middle(ui::TControl& control) { return ui::qt::WidgetOf(control)->rect().center(); }


// Help asked for from the modal Column Properties dialog, by F1 and by its Help button: the
// viewer comes up beside the dialog at the dialog's page and takes clicks (a link in the page,
// an entry of the contents) while the dialog stays open.
void HelpFromTheModalColumnProperties(designer::TFrmDesign& design)
{
    auto* columns = design.C<ui::TListView>("lv_column");
    ASSERT_GT(columns->Items()->Count(), 0);
    const std::string help = app::FrmMain->AppDir + "Help/";
    // The first column chosen, then "Column Setting..." (its dialog runs inside this click).
    auto* view = qobject_cast<QAbstractItemView*>(ui::qt::WidgetOf(*columns));
    ASSERT_NE(view, nullptr);
    ClickIn(*columns, view->viewport()->mapTo(view, view->visualRect(view->model()->index(0, 1)).center()));
    ASSERT_NE(columns->Selected(), nullptr);
    bool done = false;
    designer::TFrmFormatColumn* dialog = nullptr;
    // The dialog's part runs in its modal loop, once the dialog is up.
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (int i = 0; i < ui::Screen().FormCount() && dialog == nullptr; ++i)
            dialog = dynamic_cast<designer::TFrmFormatColumn*>(ui::Screen().Forms(i));
        if (dialog == nullptr || !dialog->Visible()) return;
        poll.stop();
        // Closing the dialog however this ends lets the modal loop return.
        auto* cancel = dialog->Get<ui::TControl>("cancelbtn");
        auto close = qScopeGuard([&] { ClickIn(*cancel, Middle(*cancel)); });
        QWidget* window = ui::qt::WidgetOf(*dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, gwtest::kHangMs));

        QTest::keyClick(window->windowHandle(), Qt::Key_F1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return app::FrmHelpViewer != nullptr && app::FrmHelpViewer->Visible(); }, gwtest::kHangMs));
        app::TFrmHelpViewer* viewer = app::FrmHelpViewer;
        EXPECT_EQ(viewer->TopicFile(), help + "columnproperties.html");
        auto* page = viewer->Get<ui::TWebBrowser>("wb_page");
        auto showing = [&](const char* name) {
            return QTest::qWaitFor([&] { return page->LocationURL().find(name) != std::string::npos; }, gwtest::kHangMs);
        };
        ASSERT_TRUE(showing("columnproperties.html")) << page->LocationURL();
        // At the screen's right edge: the dialog and the help side by side in the picture.
        viewer->SetLeft(QGuiApplication::primaryScreen()->geometry().width() - viewer->Width());
        gwtest::SaveScreenShot("app", "HelpOverColumnProperties", 500);

        // The page's "Help contents" link, at the top left of the page.
        ClickIn(*page, QPoint(40, 34));
        EXPECT_TRUE(showing("index.html")) << page->LocationURL();
        // The dialog's own Help button brings its page back.
        ClickIn(*dialog->Get<ui::TControl>("helpbtn"), Middle(*dialog->Get<ui::TControl>("helpbtn")));
        EXPECT_TRUE(showing("columnproperties.html")) << page->LocationURL();
        // An entry of the contents: the first, the index.
        auto* contents = viewer->Get<ui::TListBox>("lb_contents");
        auto* list = qobject_cast<QListView*>(ui::qt::WidgetOf(*contents));
        ASSERT_NE(list, nullptr);
        const QPoint entry = list->viewport()->mapTo(list, list->visualRect(list->model()->index(0, 0)).center());
        ClickIn(*contents, entry);
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->TopicFile() == help + "index.html"; }, gwtest::kHangMs));
        EXPECT_TRUE(showing("index.html")) << page->LocationURL();
        EXPECT_TRUE(dialog->Visible());  // all the while open
        done = true;
    });
    poll.start();
    auto* button = design.C<ui::TControl>("bt_columnsetting");
    ClickIn(*button, Middle(*button));
    EXPECT_TRUE(done);
    app::FrmHelpViewer->Hide();
}

// The design window on the first sample through the data module's connection, a picture of
// each tab; a field and a column left out by clicks on their check boxes; the preview's Back
// and Forward after two pages; the main window, maximised under the window manager, stays
// so when the preview shows its first page; help asked for from the modal Column Properties.
TEST_F(AppWindowTest, TheDesignWindowsTabsShowAndHelpComesFromTheModalColumnProperties)
{
    // Nothing of the earlier windows in front of the pictures.
    if (app::FrmHelpViewer != nullptr) app::FrmHelpViewer->Hide();
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    app::FrmMain->SetWindowState(ui::wsMaximized);
    QWidget* mainWindow = ui::qt::WidgetOf(*app::FrmMain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->isMaximized(); }, gwtest::kHangMs));
    app::CreateSampleDataLinks();
    app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("GridweaverSample1"));
    designer::TFrmDesign* design = app::OpenDesignWindow("GridweaverSample1");
    ASSERT_NE(design, nullptr);
    auto* tables = design->C<ui::TListBox>("lb_tables");
    for (const char* name : {"ORDERS"}) {
        tables->SetItemIndex(tables->Items()->IndexOf(name));
        ASSERT_GE(tables->ItemIndex(), 0) << name;
        design->lb_tablesDblClick(tables);
    }
    auto* getData = design->C<ui::TPageControl>("pc_getdata");
    auto* preview = design->C<ui::TPageControl>("pc_preview");
    auto* mainPages = design->C<ui::TPageControl>("pc_main");
    SaveShot(*design, "Design1SqlBuilder.png");
    EXPECT_EQ(gwtest::ShownPage(*mainPages), 0);
    EXPECT_EQ(gwtest::ShownPage(*getData), designer::TFrmDesign::pgSqlBuilder);
    // The program's icon, not the toolkit's, on the design window.
    const QImage icon = ui::qt::WidgetOf(*design)->windowIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixel(8, 8), app::ProgramIcon().Pixels[8 * 32 + 8]);
    // A click on a field's check box leaves the field out of the query.
    vquery::TmfVQueryTable* box = design->C<vquery::TmfVQuery>("VisualQuery")->GetTable(0);
    auto* fields = qobject_cast<QAbstractItemView*>(ui::qt::WidgetOf(*box->ListBox()));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(box->ListBox()->Items()->Strings(1), "customer_id");
    ClickCheckBox(fields, 1);
    EXPECT_FALSE(box->ListBox()->Checked(1));
    EXPECT_TRUE(box->ListBox()->Checked(0));
    SaveShot(*box, "TableBoxFieldUnchecked.png");
    EXPECT_EQ(CheckShown(*box->ListBox(), 0), Qt::Checked);
    EXPECT_EQ(CheckShown(*box->ListBox(), 1), Qt::Unchecked);
    getData->SelectTabByUser(1);
    EXPECT_NE(design->EditorSql().find("orders"), std::string::npos);
    EXPECT_EQ(design->EditorSql().find("customer_id"), std::string::npos) << design->EditorSql();
    SaveShot(*design, "Design2ViewSql.png");
    EXPECT_EQ(gwtest::ShownPage(*getData), designer::TFrmDesign::pgViewSql);
    getData->SelectTabByUser(2);
    EXPECT_EQ(getData->ActivePageIndex(), 2);
    SaveShot(*design, "Design3ViewData.png");
    EXPECT_EQ(gwtest::ShownPage(*getData), designer::TFrmDesign::pgViewData);

    auto* browser = design->C<ui::TWebBrowser>("wm_preview");
    int loads = 0;
    browser->OnDocumentComplete = [&](classes::TObject*, const std::string&) { ++loads; };
    const WId mainId = mainWindow->winId();
    const QRect mainPlace = mainWindow->geometry();
    const bool maximised = mainWindow->isMaximized();
    getData->SelectTabByUser(3);
    EXPECT_EQ(mainPages->ActivePageIndex(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads >= 1; }, gwtest::kHangMs));
    QTest::qWait(300);
    EXPECT_EQ(mainWindow->winId(), mainId);
    EXPECT_EQ(mainWindow->isMaximized(), maximised);
    EXPECT_EQ(mainWindow->geometry(), mainPlace);
    SaveShot(*app::FrmMain, "MainWindowAfterPreview.png");
    SaveShot(*design, "Design4Preview.png");
    EXPECT_EQ(gwtest::ShownPage(*mainPages), 1);
    EXPECT_EQ(gwtest::ShownPage(*preview), designer::TFrmDesign::pgPreview);
    // A second page (the refresh notice), then back and forward.
    design->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads >= 2; }, gwtest::kHangMs));
    SaveShot(*design, "Design5RefreshNotice.png");
    auto* back = design->C<ui::TAction>("BackAction");
    auto* forward = design->C<ui::TAction>("ForwardAction");
    EXPECT_TRUE(QTest::qWaitFor([&] { return back->Enabled(); }, gwtest::kHangMs));
    EXPECT_FALSE(forward->Enabled());
    back->Execute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return forward->Enabled(); }, gwtest::kHangMs));
    forward->Execute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !forward->Enabled(); }, gwtest::kHangMs));

    preview->SelectTabByUser(1);
    SaveShot(*design, "Design6PageLayout.png");
    EXPECT_EQ(gwtest::ShownPage(*preview), designer::TFrmDesign::pgPageLayout);
    design->C<ui::TComboBox>("cb_style")->SelectByUser(3);
    SaveShot(*design, "Design7LayoutStyle.png");
    ASSERT_NE(Peer<QComboBox>(*design->C<ui::TComboBox>("cb_style")), nullptr);
    EXPECT_EQ(Peer<QComboBox>(*design->C<ui::TComboBox>("cb_style"))->currentIndex(), 3);
    preview->SelectTabByUser(2);
    design->C<editor::TTextMemo>("mmHTMLHeader")->Lines()->SetText("<h1>Orders</h1>");
    SaveShot(*design, "Design8HeaderFooter.png");
    EXPECT_EQ(gwtest::ShownPage(*preview), designer::TFrmDesign::pgHeaderFooter);
    preview->SelectTabByUser(3);
    // A click on a column's check box hides that column.
    auto* columns = qobject_cast<QAbstractItemView*>(ui::qt::WidgetOf(*design->C<ui::TListView>("lv_column")));
    ASSERT_NE(columns, nullptr);
    ASSERT_GT(design->Columns().ShowModeList.Count(), 2);
    ClickCheckBox(columns, 2);
    EXPECT_EQ(design->Columns().ShowModeList.Strings(2), "Hide");
    EXPECT_EQ(design->Columns().ShowModeList.Strings(1), "Show");
    SaveShot(*design, "Design9Columns.png");
    EXPECT_EQ(gwtest::ShownPage(*preview), designer::TFrmDesign::pgColumns);
    EXPECT_EQ(CheckShown(*design->C<ui::TListView>("lv_column"), 2), Qt::Unchecked);
    EXPECT_EQ(CheckShown(*design->C<ui::TListView>("lv_column"), 1), Qt::Checked);
    ASSERT_NO_FATAL_FAILURE(HelpFromTheModalColumnProperties(*design));
    // The design changed: its close asks first (answered here, not by a window in the way).
    ui::TScriptedDialogs answers;
    ui::TDialogServiceScope answering(answers);
    answers.AnswerMessage(ui::mrNo);
    design->Close();
    EXPECT_TRUE(answers.Unexpected().empty());
    EXPECT_EQ(answers.PendingAnswers(), 0u);
}

// Every regular file of `folder` with its content.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.is_regular_file()) files[f.path().string()] = rtl::ReadFileToString(f.path().string());
    return files;
}

// A Save Pages of a million records, started from the tool bar with the mouse: the window
// stays painted and shows its progress in the status bar; Escape, typed, stops it and the
// pages saved before are as they were.
TEST_F(AppWindowTest, ALargeSavePagesStoppedByEscape)
{
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    ui::TScriptedDialogs answers;
    ui::TDialogServiceScope answering(answers);
    const std::string home = Home();
    ASSERT_NO_FATAL_FAILURE(MakeMillion());
    app::FrmMain->ConnectionString.clear();
    app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("Million"));
    designer::TFrmDesign* design = app::OpenDesignWindow("Million");
    ASSERT_NE(design, nullptr);
    design->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    design->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(1000);
    auto* sql = design->C<editor::TTextMemo>("mm_sql");
    auto* status = app::FrmMain->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1);
    QWidget* savePages = ui::qt::WidgetOf(*app::FrmMain->Get<ui::TToolButton>("tb_savepages"));
    ASSERT_NE(savePages, nullptr);
    const std::string out = home + "/Pages";
    std::filesystem::create_directories(out);

    // The pages of 25 records, saved first.
    sql->Lines()->SetText("SELECT * FROM million WHERE id <= 25");
    answers.AnswerFile(out + "/Million.html", 1);
    QTest::mouseClick(savePages, Qt::LeftButton, {}, savePages->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->Text() == "25 records are exported!"; }, gwtest::kHangMs)) << status->Text();
    const auto earlier = FilesIn(out);
    ASSERT_EQ(earlier.count(out + "/Million01.html"), 1u);
    ASSERT_EQ(earlier.count(out + "/Million02.html"), 0u);

    sql->Lines()->SetText("SELECT * FROM million");
    answers.AnswerFile(out + "/Million.html", 1);
    answers.AnswerMessage(ui::mrYes);  // replace the pages there
    QTest::mouseClick(savePages, Qt::LeftButton, {}, savePages->rect().center());
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    const std::string first = status->Text();
    EXPECT_EQ(first.rfind("Writing pages: ", 0), 0u) << first;
    EXPECT_NE(first.find(" of 1000000 records, "), std::string::npos) << first;
    // The window goes on: the progress moves while the pages are written.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->Text() != first; }, gwtest::kHangMs));
    const std::string later = status->Text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->Text() != later; }, gwtest::kHangMs));
    // The writing is held from here until the Escape: on a quick machine the rest of the
    // million rows takes less than the screenshot and the focus checks below. Another window
    // on the server may also have been granted the activation meanwhile, and winning it back
    // can take longer than the rest of the writing; a user's typing comes while the pages are
    // still written.
    design->ExportTimer()->SetEnabled(false);
    SaveShot(*app::FrmMain, "LargeSavePagesProgress.png");
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    QWidget* cancel = ui::qt::WidgetOf(*design->C<ui::TButton>("bt_cancelexport"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());

    // The Cancel button has taken the window's focus: the keys go there once the main window
    // is the active one.
    EXPECT_EQ(ui::qt::WidgetOf(*app::FrmMain)->focusWidget(), cancel);
    ASSERT_TRUE(gwtest::FocusArrives(cancel));
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    design->ExportTimer()->SetEnabled(true);
    ASSERT_TRUE(gwtest::KeyClick(cancel, Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !design->ExportRunning(); }, gwtest::kHangMs));
    EXPECT_EQ(status->Text(), designer::kSavePagesCancelled);
    EXPECT_EQ(FilesIn(out), earlier);
    EXPECT_EQ(rtl::ListDirectory(out).size(), earlier.size());  // no temporary file either
    QTest::qWait(200);
    SaveShot(*app::FrmMain, "LargeSavePagesCancelled.png");
    EXPECT_FALSE(cancel->isVisible());
    answers.AnswerMessage(ui::mrNo);
    design->Close();
    ui::Application().DoPostedCalls();
    EXPECT_TRUE(answers.Unexpected().empty());
}

using gwtest::ClickTab;

// The design window on the million rows of the Save Pages test, split at `perPage` records.
designer::TFrmDesign* OpenMillionSplit(int perPage)
{
    app::FrmMain->ConnectionString.clear();
    app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("Million"));
    designer::TFrmDesign* design = app::OpenDesignWindow("Million");
    if (design == nullptr) return nullptr;
    design->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    design->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(perPage);
    return design;
}

// The preview of the million rows of the Save Pages test: the first page shows in the browser
// while the later pages are not written yet (the export timer held), the status bar tells the
// progress, leaving the tab and a design change stop the writing with nothing written after
// and no Temp.html left; a preview run to its end holds every page.
TEST_F(AppWindowTest, APreviewShowsItsFirstPageWhileTheRestIsWritten)
{
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    const std::string home = Home();
    ASSERT_NO_FATAL_FAILURE(MakeMillion());
    ui::TScriptedDialogs answers;
    ui::TDialogServiceScope answering(answers);
    designer::TFrmDesign* design = OpenMillionSplit(1000);
    ASSERT_NE(design, nullptr);
    auto* status = app::FrmMain->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1);
    auto* mainPages = design->C<ui::TPageControl>("pc_main");
    auto* preview = design->C<ui::TPageControl>("pc_preview");
    auto* browser = design->C<ui::TWebBrowser>("wm_preview");
    const std::string temp = home + "/Temp";
    const auto pages = [&] { return rtl::ListDirectory(temp, "Temp*.html").size(); };
    // The browser's first page in a process can take seconds, the engine starting: a small
    // preview first.
    bool warm = false;
    const auto windowsHandler = browser->OnDocumentComplete;
    browser->OnDocumentComplete = [&, windowsHandler](classes::TObject* sender, const std::string& url) {
        warm = true;
        windowsHandler(sender, url);
    };
    design->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM million LIMIT 10");
    ClickTab(*mainPages, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm && !design->ExportRunning(); }, gwtest::kHangMs));
    ClickTab(*mainPages, 0);
    design->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM million");

    // The window's own handler goes on running: it lets the writing go on once a page is in.
    // At the first page loaded the test holds the writing, to look at the page.
    std::vector<std::string> loaded;
    std::size_t pagesAtFirstLoad = 0;
    browser->OnDocumentComplete = [&, windowsHandler](classes::TObject* sender, const std::string& url) {
        const bool firstLoad = loaded.empty() && url.find("/Temp/Temp.html") != std::string::npos;
        if (!firstLoad && loaded.empty()) return;  // the page shown before
        if (firstLoad) pagesAtFirstLoad = pages();
        loaded.push_back(url);
        windowsHandler(sender, url);
        if (firstLoad) design->ExportTimer()->SetEnabled(false);
    };

    // The tab clicked: the first part is written before the click returns, and while the
    // browser loads it only a little more now and then (every part holds up the loading), so
    // that it shows long before the rest is written.
    ClickTab(*mainPages, 1);
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    EXPECT_TRUE(rtl::FileExists(temp + "/Temp01.html"));
    EXPECT_FALSE(rtl::FileExists(temp + "/Temp02.html"));
    EXPECT_EQ(status->Text(), designer::ExportProgressText(1000, 1000000, 1, 1000));
    const std::string first = status->Text();
    // Waited for in short slices: one long wait would run the timer's ticks back to back
    // inside it, which a user's event loop does not.
    for (QElapsedTimer waited; !waited.isValid() || (loaded.empty() && waited.elapsed() < gwtest::kHangMs);) {
        if (!waited.isValid()) waited.start();
        QTest::qWait(100);
    }
    ASSERT_FALSE(loaded.empty());
    EXPECT_LT(pagesAtFirstLoad, 500u) << "of 1002";
    EXPECT_EQ(gwtest::ShownPage(*preview), designer::TFrmDesign::pgPreview);
    EXPECT_NE(browser->LocationURL().find("/Temp/Temp.html"), std::string::npos) << browser->LocationURL();
    SaveShot(*app::FrmMain, "PreviewFirstPage.png");

    // Written on behind the page shown, a part a tick, its progress in the status bar. The
    // ticks are the test's own: the event loop would run the rest of the writing meanwhile.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            design->ExportTimer()->Timer();
            return pages() > 3u && status->Text() != first;
        },
        gwtest::kHangMs));
    EXPECT_NE(status->Text(), first);
    EXPECT_EQ(status->Text().rfind("Writing pages: ", 0), 0u) << status->Text();
    EXPECT_GT(pages(), 3u);
    SaveShot(*app::FrmMain, "PreviewWritingBehind.png");

    // Leaving the tab stops it: nothing is written after, and no set is left to look whole.
    ClickTab(*preview, designer::TFrmDesign::pgPageLayout);
    EXPECT_FALSE(design->ExportRunning());
    EXPECT_EQ(status->Text(), designer::kPreviewCancelled);
    EXPECT_EQ(pages(), 0u);
    QTest::qWait(300);
    EXPECT_EQ(pages(), 0u);

    // Back on the tab, a new preview; a design change (Split unchecked by the mouse) stops it.
    ClickTab(*preview, designer::TFrmDesign::pgPreview);
    ASSERT_TRUE(design->ExportRunning());
    QWidget* split = ui::qt::WidgetOf(*design->C<ui::TCheckBox>("cbHTMLMaxRecords"));
    ASSERT_NE(split, nullptr);
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(8, split->height() / 2));
    EXPECT_FALSE(design->C<ui::TCheckBox>("cbHTMLMaxRecords")->Checked());
    EXPECT_FALSE(design->ExportRunning());
    EXPECT_EQ(pages(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.back().find(designer::kRefreshNoticeFile) != std::string::npos; }, gwtest::kHangMs));
    QTest::qWait(200);
    SaveShot(*app::FrmMain, "PreviewStoppedByADesignChange.png");
    EXPECT_EQ(pages(), 0u);

    // Run to its end (fewer rows): every page, and the browser still on the first.
    QTest::mouseClick(split, Qt::LeftButton, {}, QPoint(8, split->height() / 2));
    design->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM million WHERE id <= 100000");
    ClickTab(*preview, designer::TFrmDesign::pgPageLayout);
    const std::size_t before = loaded.size();
    ClickTab(*preview, designer::TFrmDesign::pgPreview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->Text() == "100000 records are exported!"; }, gwtest::kHangMs)) << status->Text();
    EXPECT_EQ(pages(), 102u);  // the frameset, the index and 100 pages
    EXPECT_TRUE(rtl::FileExists(temp + "/Temp100.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.size() > before && loaded.back().find("/Temp/Temp.html") != std::string::npos; }, gwtest::kHangMs));
    QTest::qWait(500);  // the frames' pages
    SaveShot(*app::FrmMain, "PreviewWritten.png");
    EXPECT_NE(browser->LocationURL().find("/Temp/Temp.html"), std::string::npos) << browser->LocationURL();
    answers.AnswerMessage(ui::mrNo);
    design->Close();
    ui::Application().DoPostedCalls();
    EXPECT_TRUE(answers.Unexpected().empty());
}

// The folders earlier previews were moved aside into, beside the preview's folder.
std::size_t DiscardedPreviews(const std::string& home)
{
    std::size_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(home))
        n += f.path().filename().string().starts_with(".Temp-") && f.path().extension() == ".discarded" ? 1 : 0;
    return n;
}

// The longest time between two ticks of a 5 ms timer on the window's thread, in wall time
// and in the thread's own processor time. Only the latter says that the thread held on to
// work: on a busy machine the thread also waits for a processor, which is no fault of its.
class TTickGaps {
public:
    TTickGaps()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        longest_ = {};
        longestWorking_ = {};
        last_ = std::chrono::steady_clock::now();
        lastWorking_ = ThreadTime();
        timer_.start();
    }
    // The longest gap in wall time, a figure to read.
    std::chrono::milliseconds Longest() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest_); }
    // The longest gap in the thread's processor time; stops the ticks.
    std::chrono::milliseconds LongestWorking()
    {
        Tick();
        timer_.stop();
        return std::chrono::duration_cast<std::chrono::milliseconds>(longestWorking_);
    }

private:
    static std::chrono::nanoseconds ThreadTime()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    void Tick()
    {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max<std::chrono::steady_clock::duration>(longest_, now - last_);
        last_ = now;
        const auto working = ThreadTime();
        longestWorking_ = std::max(longestWorking_, working - lastWorking_);
        lastWorking_ = working;
    }
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
    std::chrono::nanoseconds lastWorking_{};
    std::chrono::nanoseconds longestWorking_{};
};

// The preview of the million rows at 200 a page, as a user meets it: Escape stops its writing,
// the pages written stay to be browsed; then Refresh twice, each stopped with the Cancel
// button, while the sets before are removed: the window's thread goes on answering, its
// longest gap between timer ticks short, a page link of the preview answers, and nothing of
// the earlier sets is left once a start has removed what the window left.
TEST_F(AppWindowTest, APreviewStoppedByEscapeWhileEarlierSetsGo)
{
    gwtest::TWindowManager manager;
    if (!manager.Present()) GW_MISSING(gwtest::kWindowManager, manager.Why());
    const std::string home = Home();
    ASSERT_NO_FATAL_FAILURE(MakeMillion());
    ui::TScriptedDialogs answers;
    ui::TDialogServiceScope answering(answers);
    designer::TFrmDesign* design = OpenMillionSplit(200);
    ASSERT_NE(design, nullptr);
    design->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM million");
    auto* status = app::FrmMain->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1);
    auto* browser = design->C<ui::TWebBrowser>("wm_preview");
    const std::string temp = home + "/Temp";
    // The pages written (a cancelled preview's missing pages are links to one file).
    const auto pages = [&] {
        std::size_t n = 0;
        for (const std::string& name : rtl::ListDirectory(temp, "Temp*.html")) {
            std::error_code ec;
            n += std::filesystem::hard_link_count(temp + "/" + name, ec) == 1 ? 1 : 0;
        }
        return n;
    };
    QWidget* cancel = ui::qt::WidgetOf(*design->C<ui::TButton>("bt_cancelexport"));
    QWidget* refresh = ui::qt::WidgetOf(*design->C<ui::TButton>("bt_refresh"));
    ASSERT_TRUE(cancel != nullptr && refresh != nullptr);
    std::string loaded;
    const auto windowsHandler = browser->OnDocumentComplete;
    browser->OnDocumentComplete = [&, windowsHandler](classes::TObject* sender, const std::string& url) {
        loaded = url;
        windowsHandler(sender, url);
    };
    const auto writeFor = [&](std::size_t atLeast) {
        QElapsedTimer waited;
        waited.start();
        while (pages() < atLeast && design->ExportRunning() && waited.elapsed() < gwtest::kHangMs) QTest::qWait(100);
    };

    ClickTab(*design->C<ui::TPageControl>("pc_main"), 1);
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    EXPECT_TRUE(cancel->isVisible());
    const auto shownAt = std::chrono::steady_clock::now();
    // Written behind until 1500 of its 5000 pages are in place, then held from here until the
    // Escape: on a busy machine the browser can take longer to show the frameset than the
    // writing takes to end (it goes at full speed once the first page has had its time), and
    // winning the focus back from another window can take longer than the rest of the writing.
    // Held, the run is still going: only the Escape ends it.
    writeFor(1500);
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    design->ExportTimer()->SetEnabled(false);
    // The frameset and its index of 5000 pages, shown while the pages are written.
    while (loaded.find("/Temp/Temp.html") == std::string::npos &&
           std::chrono::steady_clock::now() - shownAt < std::chrono::milliseconds(gwtest::kHangMs))
        QTest::qWait(100);
    ASSERT_NE(loaded.find("/Temp/Temp.html"), std::string::npos) << loaded;
    std::printf("the preview's frameset loaded in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - shownAt)
                                           .count()));
    // Escape, typed where the focus is (the tab just clicked), stops the writing; the window's
    // own focus, once its window is the active one again.
    QWidget* focus = ui::qt::WidgetOf(*app::FrmMain)->focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(gwtest::FocusArrives(focus));
    ASSERT_TRUE(design->ExportRunning()) << status->Text();
    ASSERT_TRUE(gwtest::KeyClick(focus, Qt::Key_Escape));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !design->ExportRunning(); }, gwtest::kHangMs));
    EXPECT_EQ(status->Text(), designer::kPreviewCancelled) << "Escape typed on " << gwtest::Describe(focus);
    const std::size_t kept = pages();
    EXPECT_GE(kept, 1500u);
    QTest::qWait(300);
    EXPECT_EQ(pages(), kept);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(rtl::FileExists(temp + "/Temp02.html"));
    EXPECT_NE(browser->LocationURL().find("/Temp/Temp.html"), std::string::npos) << browser->LocationURL();
    SaveShot(*app::FrmMain, "PreviewStoppedByEscape.png");

    // What was written stays browsable: its second page answers.
    browser->Navigate(temp + "/Temp02.html");
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.find("Temp02.html") != std::string::npos; }, gwtest::kHangMs)) << loaded;
    SaveShot(*app::FrmMain, "PreviewStoppedSecondPage.png");

    // Refresh twice, each stopped with the Cancel button once a thousand pages are written:
    // the earlier sets go meanwhile, and the window's thread keeps answering, also once the
    // writing has stopped and only their removal goes on.
    TTickGaps whileWriting, afterwards;
    std::chrono::milliseconds writingGap{0}, idleGap{0}, writingWall{0}, idleWall{0};
    for (int round = 0; round < 2; ++round) {
        whileWriting.Start();
        QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
        ASSERT_TRUE(design->ExportRunning()) << status->Text();
        writeFor(500);
        ASSERT_TRUE(design->ExportRunning()) << status->Text();
        loaded.clear();
        // How long a page of the preview takes to show while the rest is written: a figure
        // to read, not a bound (the browser's own processes share the loaded processors).
        const auto linkAsked = std::chrono::steady_clock::now();
        browser->Navigate(temp + "/Temp02.html");
        const bool answered = QTest::qWaitFor([&] { return loaded.find("Temp02.html") != std::string::npos; }, 20000);
        std::printf("a page of the preview %s %lld ms while the preview was written\n",
                    answered ? "answered in" : "did not answer within",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - linkAsked)
                                               .count()));
        loaded.clear();
        // Stopped where it is, unless it was written whole meanwhile.
        if (design->ExportRunning()) {
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
            EXPECT_EQ(status->Text(), designer::kPreviewCancelled);
        }
        ASSERT_FALSE(design->ExportRunning());
        writingGap = std::max(writingGap, whileWriting.LongestWorking());
        writingWall = std::max(writingWall, whileWriting.Longest());
        afterwards.Start();
        QTest::qWait(2000);
        idleGap = std::max(idleGap, afterwards.LongestWorking());
        idleWall = std::max(idleWall, afterwards.Longest());
    }
    std::printf("longest gap between ticks: %lld ms of the thread's processor time (%lld ms of wall time) while "
                "writing, %lld ms (%lld ms) afterwards\n",
                static_cast<long long>(writingGap.count()), static_cast<long long>(writingWall.count()),
                static_cast<long long>(idleGap.count()), static_cast<long long>(idleWall.count()));
    // A part of the writing takes 20 ms, a publishing of its pages some more, and the
    // browser's work shares the thread; the removal takes none of it. Counted in the thread's
    // own processor time: what it held on to, not how long a busy machine kept it waiting.
    // The sanitizers' checks make every instruction of the thread's several times dearer.
    const long long heldAtMost = gwtest::kInstrumented ? 1600 : 400;
    EXPECT_LT(idleGap.count(), heldAtMost);
    EXPECT_LT(writingGap.count(), heldAtMost);
    // The earlier sets go while the window's thread does nothing at all.
    const auto removing = std::chrono::steady_clock::now() + std::chrono::milliseconds(gwtest::kHangMs);
    while (DiscardedPreviews(home) > 0 && std::chrono::steady_clock::now() < removing)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(DiscardedPreviews(home), 0u) << "the earlier sets wait for the window's thread";
    SaveShot(*app::FrmMain, "PreviewRefreshedTwiceAndCancelled.png");
    answers.AnswerMessage(ui::mrNo);
    design->Close();
    ui::Application().DoPostedCalls();

    // What the window did not remove before it closed goes at the next start.
    designer::TPreviewFolder nextStart(temp);
    nextStart.RemoveDiscarded();
    ASSERT_TRUE(nextStart.WaitRemoved(std::chrono::seconds(120)));
    EXPECT_EQ(DiscardedPreviews(home), 0u);
    EXPECT_TRUE(answers.Unexpected().empty());
}

}  // namespace

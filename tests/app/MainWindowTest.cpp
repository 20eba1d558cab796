// The main window from its stored description, without a display: its actions, caption,
// status bar hint, exit order, the start-up sequence with the tip of the day in a temporary
// program folder, and the welcome list.

#include "tests/app/ShellTestSupport.h"

#include "app/FMain.h"
#include "app/HelpSystem.h"
#include "app/Tips.h"
#include "app/Welcome.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {

using apptest::ShellTest;
using app::TFrmMain;

// Fixture for the main-window tests. It adds MakeMain on top of ShellTest and clears the
// main-window hooks between tests.
class MainWindowTest : public ShellTest {
protected:
    // The hooks are reset before the base TearDown. The openProject, newProject and welcomeDialog
    // lambdas set in one test capture that test's locals, so they must not leak into the next
    // test.
    void TearDown() override
    {
        app::MainWindowHooks() = {};
        ShellTest::TearDown();
    }
    // CreateProgramWindows fills in the global app::FrmMain, and that global is what is returned.
    // Callers therefore get the same window that app code reaches through FrmMain.
    TFrmMain* MakeMain()
    {
        app::CreateProgramWindows();
        return app::FrmMain;
    }
};

TEST_F(MainWindowTest, ActionsFromTheFormHaveTheirCaptionsHintsAndStates)
{
    TFrmMain* main = MakeMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(ui::Application().MainForm(), main);
    EXPECT_EQ(main->FormStyle(), ui::fsMDIForm);
    EXPECT_EQ(main->WindowState(), ui::wsMaximized);
    EXPECT_EQ(main->HelpContext(), 20);
    // The expected state of each action on a fresh window. The project commands (save, save as,
    // close, save pages) start disabled because no project is open yet.
    struct Row {
        const char* name;
        const char* caption;
        const char* hint;
        bool enabled;
    };
    const Row rows[] = {
        {"cmd_new", "&New Project...", "Create New Project", true},
        {"cmd_open", "&Open Project...", "Open Project", true},
        {"cmd_save", "&Save Project", "Save Project", false},
        {"cmd_saveas", "Save Project &As...", "Save Project As", false},
        {"cmd_close", "&Close Project", "Close Project", false},
        {"cmd_savehtml", "Save &Pages...", "Save Html Pages", false},
        {"cmd_exit", "&Exit", "Exit Program", true},
        {"cmd_adoadmin", "&ADO Administrator...", "Show ADO Administrator", true},
        {"cmd_odbc", "OD&BC Administrator...", "Show ODBC Administrator", true},
        {"cmd_showhelp", "G&ridweaver Help", "Show Help", true},
    };
    // SCOPED_TRACE tags every failure with the action's name. Casting OnExecute to bool checks
    // that the form description wired a handler to each action.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* action = main->Get<ui::TAction>(r.name);
        EXPECT_EQ(action->Caption(), r.caption);
        EXPECT_EQ(action->Hint(), r.hint);
        EXPECT_EQ(action->Enabled(), r.enabled);
        EXPECT_TRUE(static_cast<bool>(action->OnExecute));
    }
    // Menu items and tool buttons follow their actions.
    EXPECT_EQ(main->Get<ui::TMenuItem>("mnu_save")->Caption(), "&Save Project");
    EXPECT_FALSE(main->Get<ui::TMenuItem>("mnu_save")->Enabled());
    EXPECT_FALSE(main->Get<ui::TToolButton>("tb_savepages")->Enabled());
    // SetProjectOpen(true) enables the four project commands together. The tool button linked to
    // cmd_savehtml follows its action.
    main->SetProjectOpen(true);
    for (const char* name : {"cmd_save", "cmd_saveas", "cmd_close", "cmd_savehtml"})
        EXPECT_TRUE(main->Get<ui::TAction>(name)->Enabled()) << name;
    EXPECT_TRUE(main->Get<ui::TToolButton>("tb_savepages")->Enabled());

    // Menus, status panels, timer and dialogs as the form places them.
    EXPECT_EQ(main->Get<ui::TMenuItem>("mnu_help")->Count(), 11);
    EXPECT_EQ(main->Get<ui::TMenuItem>("mnu_tutorials")->Count(), 4);
    auto* bar = main->Get<ui::TStatusBar>("sbar_main");
    // This is an ASSERT rather than an EXPECT, because the three Items(i) reads below would go out
    // of range on a shorter panel list.
    ASSERT_EQ(bar->Panels()->Count(), 3);
    EXPECT_EQ(bar->Panels()->Items(0)->Width(), 300);
    EXPECT_EQ(bar->Panels()->Items(1)->Width(), 400);
    EXPECT_EQ(bar->Panels()->Items(2)->Width(), 50);
    auto* timer = main->Get<ui::TTimer>("startup_timer");
    // The start-up timer stays off until the window is shown, as PathsCaptionAndExtensions
    // confirms after Show.
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 500);
    EXPECT_EQ(main->Get<ui::TSaveDialog>("savedlg")->DefaultExt(), "gwp");
    EXPECT_TRUE(main->Get<ui::TSaveDialog>("savedlg")->Options().Contains(ui::ofOverwritePrompt));
    EXPECT_EQ(main->Get<ui::TOpenDialog>("opendlg")->Filter(), "Gridweaver file (*.gwp)|*.gwp");
    // The tip dialog's count and registry key are checked here. TipOnFirstRunOnlyUntilUnchecked
    // later reads this same key back.
    EXPECT_EQ(main->TipDlg()->TipsCount(), 25);
    EXPECT_EQ(main->TipDlg()->SaveKey(), "Software\\GWTips");

    // The tool bar's menu buttons drop mirrors of the three menus.
    auto* drop = main->Get<ui::TToolButton>("tb_help")->DropdownMenu();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->Items()->Count(), 11);
    EXPECT_EQ(drop->Items()->Items(0)->Caption(), "G&ridweaver Help");
}

TEST_F(MainWindowTest, PathsCaptionAndExtensions)
{
    TFrmMain* main = MakeMain();
    const std::string home = Home() + "/";
    // AppDir alone keeps the trailing slash. Every other path is AppDir joined with a relative
    // part, for example Home()+"/Data".
    EXPECT_EQ(main->AppDir, home);
    EXPECT_EQ(main->DataDir, home + "Data");
    EXPECT_EQ(main->TutorialsDir, home + "Tutorials");
    EXPECT_EQ(main->TempHtmlFile, home + "Temp/Temp.html");
    EXPECT_EQ(main->HistoryFile, home + "Data/history.dat");
    EXPECT_EQ(main->HelpFile, home + "Help/Gridweaver.map");

    main->Show();
    EXPECT_EQ(main->Caption(), "Gridweaver");
    EXPECT_TRUE(main->Get<ui::TTimer>("startup_timer")->Enabled());
    // A project name is wrapped as " - [Name]" after the program name. An empty name brings back
    // the bare caption.
    main->SetMainCaption("Orders");
    EXPECT_EQ(main->Caption(), "Gridweaver - [Orders]");
    main->SetMainCaption("");
    EXPECT_EQ(main->Caption(), "Gridweaver");

    // Only a dot suffix in the last path component is removed, and only the final one. So
    // "a.tar.gz" becomes "a.tar", "/p/v1.2/Orders" is unchanged because its dot belongs to a
    // folder, and "" stays "".
    const std::pair<const char*, const char*> names[] = {
        {"Orders.gwp", "Orders"},       {"Orders.html", "Orders"},         {"Orders", "Orders"},
        {"a.tar.gz", "a.tar"},          {"/p/v1.2/Orders", "/p/v1.2/Orders"}, {"/p/Orders.x", "/p/Orders"},
        {"", ""},
    };
    for (const auto& [in, out] : names) EXPECT_EQ(TFrmMain::StripExtension(in), out) << in;
}

// A save of the recent-projects list killed before its rename leaves its temporary file
// beside it; the next start removes those, and only those.
TEST_F(MainWindowTest, StartRemovesStaleTemporariesOfTheHistory)
{
    const std::string data = Home() + "/Data/";
    // A folder named like a temporary file must survive the clean-up, along with the file inside
    // it.
    std::filesystem::create_directories(data + "history.dat.Folder");
    struct Row {
        const char* name;
        bool removed;
    };
    // Only names of the form history.dat plus a dot and exactly six letters or digits count as
    // temporaries. "a1B2c3d" (seven characters) and "a1-2c3" (a hyphen) are kept, the prefix match
    // is case-sensitive, and other base names are left alone.
    const Row rows[] = {
        {"history.dat.a1B2c3", true},   {"history.dat.ZZZZZZ", true},  {"history.dat", false},
        {"history.dat.bak", false},     {"history.dat.a1B2c3d", false}, {"history.dat.a1-2c3", false},
        {"HISTORY.DAT.a1B2c3", false},  {"other.dat.a1B2c3", false},   {"history.dat.Folder/x", false},
    };
    for (const Row& r : rows) rtl::WriteStringToFile(data + r.name, "kept\r\n");
    // The clean-up runs while the windows are created, with no Show and no timer tick needed.
    MakeMain();
    for (const Row& r : rows) EXPECT_EQ(rtl::FileExists(data + r.name), !r.removed) << r.name;
    EXPECT_TRUE(rtl::DirectoryExists(data + "history.dat.Folder"));
}

TEST_F(MainWindowTest, HintGoesToPanelZero)
{
    TFrmMain* main = MakeMain();
    // Pointing the hint at a control shows that control's action hint in panel 0. A hint set
    // directly on the application lands in the same panel.
    ui::Application().HintControl(main->Get<ui::TToolButton>("tb_open"));
    EXPECT_EQ(main->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(0)->Text(), "Open Project");
    ui::Application().SetHint("Something else");
    EXPECT_EQ(main->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(0)->Text(), "Something else");
}

TEST_F(MainWindowTest, ExitClosesTheChildrenFirstThenTheMainWindow)
{
    TFrmMain* main = MakeMain();
    main->Show();
    std::vector<std::string> closed;
    for (const char* name : {"Child1", "Child2"}) {
        // Each child frees itself through caFree on close and records its name, so the vector
        // gives the order in which the windows closed.
        auto* child = new ui::TForm(&ui::Application());
        child->SetName(name);
        child->SetFormStyle(ui::fsMDIChild);
        child->OnClose = [&closed, child](classes::TObject*, ui::TCloseAction& action) {
            closed.push_back(child->Name());
            action = ui::caFree;
        };
        child->Show();
    }
    main->OnClose = [&closed](classes::TObject*, ui::TCloseAction&) { closed.push_back("FrmMain"); };
    ASSERT_EQ(main->MDIChildCount(), 2);
    std::vector<std::string> expected;
    // The expected order comes from MDIChildren(i) rather than from creation order. Exit has to
    // close the children in the order the main window lists them, and the main window last.
    for (int i = 0; i < main->MDIChildCount(); ++i) expected.push_back(main->MDIChildren(i)->Name());
    expected.push_back("FrmMain");
    main->Get<ui::TAction>("cmd_exit")->Execute();
    EXPECT_EQ(closed, expected);
    EXPECT_TRUE(ui::Application().Terminated());
}

TEST_F(MainWindowTest, CloseProjectClosesTheDesignWindowAndDisablesTheProjectCommands)
{
    TFrmMain* main = MakeMain();
    main->Show();
    main->Get<ui::TAction>("cmd_close")->SetEnabled(true);
    // With no MDI child, Close Project returns early. The enabled state forced just above stays as
    // it is, which shows that nothing was reset.
    main->Get<ui::TAction>("cmd_close")->Execute();  // no design window: nothing changes
    EXPECT_TRUE(main->Get<ui::TAction>("cmd_close")->Enabled());

    auto* design = new ui::TForm(&ui::Application());
    design->SetFormStyle(ui::fsMDIChild);
    design->OnClose = [](classes::TObject*, ui::TCloseAction& action) { action = ui::caFree; };
    design->Show();
    main->SetProjectOpen(true);
    main->SetMainCaption("Orders");
    main->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1)->SetText("42 records");
    main->Get<ui::TAction>("cmd_close")->Execute();
    // A caFree window is released through a posted call, so the child count drops to zero only
    // after DoPostedCalls.
    ui::Application().DoPostedCalls();
    EXPECT_EQ(main->MDIChildCount(), 0);
    EXPECT_EQ(main->Caption(), "Gridweaver");
    // Closing also clears the record count shown in panel 1.
    EXPECT_EQ(main->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1)->Text(), "");
    for (const char* name : {"cmd_save", "cmd_saveas", "cmd_close", "cmd_savehtml"})
        EXPECT_FALSE(main->Get<ui::TAction>(name)->Enabled()) << name;
}

// The tip of the day at start: shown on the first run, unchecking its box stores False, and
// later runs skip it.
TEST_F(MainWindowTest, TipOnFirstRunOnlyUntilUnchecked)
{
    std::vector<std::string> tipsShown;
    // Modal answers are used in the order they were queued: the tip dialog first, then the welcome
    // dialog.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Tip of the Day");
        EXPECT_TRUE(form.Get<ui::TCheckBox>("ShowAtStart")->Checked());
        EXPECT_EQ(form.Get<ui::TLabel>("TipHelp")->Caption(), "Did you know...");
        tipsShown.push_back(form.Get<ui::TLabel>("TipText")->Caption());
        form.Get<ui::TCheckBox>("ShowAtStart")->SetChecked(false);
        form.Get<ui::TButton>("CloseBtn")->Click();
        // The handler returns mrNone because clicking CloseBtn already closes the dialog.
        return ui::mrNone;
    });
    // The welcome dialog ends the sequence.
    const auto welcomeCancelled = [](ui::TCustomForm& form) {
        EXPECT_EQ(form.Name(), "FrmStartup");
        return ui::mrCancel;
    };
    dialogs_.AnswerModal(welcomeCancelled);
    TFrmMain* main = MakeMain();
    main->Show();
    auto* timer = main->Get<ui::TTimer>("startup_timer");
    ASSERT_TRUE(timer->Enabled());
    // Calling Timer() directly stands in for the timer's event. The handler switches the timer
    // off, so the start-up sequence runs only once.
    timer->Timer();  // the one tick, 500 ms after the window shows
    EXPECT_FALSE(timer->Enabled());
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    ASSERT_EQ(tipsShown.size(), 1u);
    EXPECT_FALSE(tipsShown[0].empty());
    // The history file exists because, with no history present, WelcomeList writes the three
    // samples as the history.
    EXPECT_TRUE(rtl::FileExists(main->HistoryFile));  // the welcome list was made after the tip

    rtl::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\GWTips", false));
    EXPECT_FALSE(registry.ReadBool("ShowAtStart"));

    // A later run: no tip, straight to the welcome list.
    ui::Application().DestroyComponents();
    ui::Application().Reset();
    main = MakeMain();
    dialogs_.AnswerModal(welcomeCancelled);
    // The four entries are "More Files..." and the three samples. The log then holds three
    // dialogs, two from the first run and the welcome dialog, so no tip was shown this time.
    EXPECT_EQ(main->RunStartupSequence().size(), 4u);
    ASSERT_EQ(dialogs_.Asked().size(), 3u);
    EXPECT_EQ(dialogs_.Asked()[2].formName, "FrmStartup");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    // The timer stays off because this run calls RunStartupSequence directly and never shows the
    // window.
    EXPECT_FALSE(main->Get<ui::TTimer>("startup_timer")->Enabled());
}

TEST_F(MainWindowTest, TipsDialogKeepsTheRegistryAloneWhenNotSaving)
{
    TFrmMain* main = MakeMain();
    app::TTips* tips = main->TipDlg();
    // With saving turned off, the unchecked box changes ShowAtStart in memory only, and the GWTips
    // key is never created.
    tips->SetSaveShowAtStart(false);
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        form.Get<ui::TCheckBox>("ShowAtStart")->SetChecked(false);
        return ui::mrOk;
    });
    EXPECT_TRUE(tips->Execute());
    EXPECT_FALSE(tips->ShowAtStart());
    EXPECT_FALSE(rtl::TRegistry().KeyExists("Software\\GWTips"));

    // No tips, or one: the dialog says so, or cannot go to a next one.
    tips->Tips()->Clear();
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        EXPECT_EQ(form.Get<ui::TLabel>("TipText")->Caption(), "No tips available !");
        EXPECT_FALSE(form.Get<ui::TButton>("Next")->Enabled());
        return ui::mrOk;
    });
    tips->Execute();
    tips->Tips()->Add("Only one.");
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        EXPECT_EQ(form.Get<ui::TLabel>("TipText")->Caption(), "Only one.");
        EXPECT_FALSE(form.Get<ui::TButton>("Next")->Enabled());
        return ui::mrOk;
    });
    tips->Execute();
    // Two: Next draws again, always one of them.
    tips->Tips()->Add("Second.");
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        auto* next = form.Get<ui::TButton>("Next");
        EXPECT_TRUE(next->Enabled());
        // Twenty clicks on Next with two tips: each draw must land on one of the two strings.
        for (int i = 0; i < 20; ++i) {
            next->Click();
            const std::string tip = form.Get<ui::TLabel>("TipText")->Caption();
            EXPECT_TRUE(tip == "Only one." || tip == "Second.") << tip;
        }
        return ui::mrOk;
    });
    tips->Execute();
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(MainWindowTest, WelcomeListCases)
{
    const std::string history = Path("history.dat");
    const std::string projects = Path("Projects");
    // No history: the three samples, saved as the history.
    EXPECT_EQ(app::WelcomeList(history, projects),
              (std::vector<std::string>{"More Files...", projects + "/GridweaverSample1.gwp",
                                        projects + "/GridweaverSample2.gwp", projects + "/GridweaverSample3.gwp"}));
    EXPECT_EQ(rtl::ReadFileToString(history), projects + "/GridweaverSample1.gwp\r\n" + projects +
                                                  "/GridweaverSample2.gwp\r\n" + projects + "/GridweaverSample3.gwp\r\n");
    // A history of ours.
    rtl::WriteStringToFile(history, "/p/Orders.gwp\r\n\r\n/p/Stock.gwp\n");
    EXPECT_EQ(app::WelcomeList(history, projects),
              (std::vector<std::string>{"More Files...", "/p/Orders.gwp", "/p/Stock.gwp"}));
    // Lines as a save of the list reads them: a byte-order mark, a CR alone ending a line.
    rtl::WriteStringToFile(history, "\xEF\xBB\xBF/p/Orders.gwp\r/p/Stock.gwp\r\n");
    EXPECT_EQ(app::WelcomeList(history, projects),
              (std::vector<std::string>{"More Files...", "/p/Orders.gwp", "/p/Stock.gwp"}));
    // An empty one.
    rtl::WriteStringToFile(history, "");
    EXPECT_EQ(app::WelcomeList(history, projects), (std::vector<std::string>{"More Files..."}));
    EXPECT_EQ(rtl::ReadFileToString(history), "");
    // One that exists but cannot be read (a folder of that name): left alone.
    const std::string unreadable = Path("Unreadable/history.dat");
    // A folder at the history path cannot be read as a file. The list falls back to "More
    // Files..." and the folder is not removed.
    std::filesystem::create_directories(unreadable);
    EXPECT_EQ(app::WelcomeList(unreadable, projects), (std::vector<std::string>{"More Files..."}));
    EXPECT_TRUE(rtl::DirectoryExists(unreadable));
}

TEST(WelcomeListLines, PathsTooWideAreCutInTheMiddleKeepingTheFileName)
{
    // Width is measured by the function passed in. Here one byte counts as one unit, so the sample
    // path is 60 wide.
    const auto chars = [](std::string_view t) { return static_cast<int>(t.size()); };  // one unit a byte
    const std::string sample = "/root/.local/share/gridweaver/Projects/GridweaverSample2.gwp";  // 60
    struct Case {
        std::string path;
        int room;
        std::string shown;
    } cases[] = {
        {sample, 60, sample},                                                     // fits
        {sample, 59, "/root/.../share/gridweaver/Projects/GridweaverSample2.gwp"},  // one folder less
        {sample, 40, "/root/.../Projects/GridweaverSample2.gwp"},
        {sample, 31, "/root/.../GridweaverSample2.gwp"},
        {sample, 30, ".../GridweaverSample2.gwp"},
        {"/root/GridweaverSample2.gwp", 26, ".../GridweaverSample2.gwp"},
        {sample, 12, ".../Gridw..."},                                             // the name alone too wide
        {"GridweaverSample2.gwp", 12, "Gridweave..."},                           // no folder at all
        {"/GridweaverSample2.gwp", 21, "/GridweaverSample2..."},
        {"More Files...", 40, "More Files..."},
    };
    for (const Case& c : cases) {
        // Besides matching the expected text, each result must fit its room. For example,
        // ".../Gridw..." is 4 + 5 + 3 = 12 for a room of 12.
        const std::string shown = app::ElidePath(c.path, c.room, chars);
        EXPECT_EQ(shown, c.shown) << c.path << " in " << c.room;
        EXPECT_LE(chars(shown), c.room) << c.path << " in " << c.room;
    }
    // Samples that differ only in their last characters stay apart.
    EXPECT_NE(app::ElidePath(sample, 31, chars),
              app::ElidePath("/root/.local/share/gridweaver/Projects/GridweaverSample3.gwp", 31, chars));
}

TEST_F(MainWindowTest, WelcomeAnswersAreDispatched)
{
    const std::vector<std::string> list{"More Files...", "/p/Orders.gwp"};
    struct Row {
        app::TWelcomeAnswer answer;
        app::TWelcomeAction action;
        const char* path;
    };
    // Rows cover each answer case. A false first field does nothing; a true second field means a
    // new project; otherwise the index chooses the entry. Index 0 is "More Files...", a valid line
    // opens that path, and 5 or -1 (out of range) does nothing.
    const Row rows[] = {
        {{false, true, 1}, app::TWelcomeAction::Nothing, ""},
        {{true, true, 1}, app::TWelcomeAction::NewProject, ""},
        {{true, false, 1}, app::TWelcomeAction::OpenProject, "/p/Orders.gwp"},
        {{true, false, 0}, app::TWelcomeAction::MoreFiles, ""},
        {{true, false, 5}, app::TWelcomeAction::Nothing, ""},
        {{true, false, -1}, app::TWelcomeAction::Nothing, ""},
    };
    for (const Row& r : rows) {
        // The path starts as "x" so the test shows that every dispatch overwrites it, clearing it
        // whenever no file is opened.
        std::string path = "x";
        EXPECT_EQ(app::WelcomeDispatch(r.answer, list, path), r.action);
        EXPECT_EQ(path, r.path);
    }

    // Through the main window: "More Files..." runs Open in the projects folder; a line opens it.
    TFrmMain* main = MakeMain();
    std::vector<std::string> opened;
    app::MainWindowHooks().openProject = [&](const std::string& f) { opened.push_back(f); };
    // This is the queued answer for the Open dialog that "More Files..." brings up. The picked
    // file goes to the openProject hook.
    dialogs_.AnswerFile(std::string("/p/Picked.gwp"));
    main->DispatchWelcome({true, false, 0}, list);
    main->DispatchWelcome({true, false, 1}, list);

    // The start-up sequence hands its list to the welcome dialog once one is plugged in.
    {
        rtl::TRegistry registry;
        // Storing ShowAtStart as false makes the start-up sequence skip the tip and go straight to
        // the welcome hook.
        ASSERT_TRUE(registry.OpenKey("Software\\GWTips", true));
        registry.WriteBool("ShowAtStart", false);
    }
    std::vector<std::string> offered;
    int newProjects = 0;
    app::MainWindowHooks().newProject = [&] { ++newProjects; };
    app::MainWindowHooks().welcomeDialog = [&](const std::vector<std::string>& l) {
        offered = l;
        return app::TWelcomeAnswer{true, true, 0};
    };
    // The hook answers with a new project, so newProject runs once. The only dialog in the log is
    // the earlier file dialog, which started in ProjectsDir.
    main->RunStartupSequence();
    app::MainWindowHooks() = {};
    EXPECT_EQ(offered.size(), 4u);
    EXPECT_EQ(newProjects, 1);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].file.initialDir, main->ProjectsDir);
    EXPECT_EQ(opened, (std::vector<std::string>{"/p/Picked.gwp", "/p/Orders.gwp"}));
}

TEST_F(MainWindowTest, MissingTutorialAndUnknownContextAreNamed)
{
    TFrmMain* main = MakeMain();
    // Removing the page turns the tutorial click into a message naming the missing file. An
    // unknown help context gives a warning naming the number.
    std::filesystem::remove(main->TutorialsDir + "/tutorial2.html");
    dialogs_.AnswerMessage(ui::mrOk);
    main->Get<ui::TMenuItem>("mnu_tutorial2")->Click();
    dialogs_.AnswerMessage(ui::mrOk);
    main->ShowHelpContext(150);
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Asked()[0].message.text, "The page " + main->TutorialsDir + "/tutorial2.html was not found.");
    EXPECT_EQ(dialogs_.Asked()[1].message.text, "There is no help topic for context 150.");
    EXPECT_EQ(dialogs_.Asked()[1].message.type, ui::mtWarning);

    // Tutorial 1 with the desktop's opener.
    FakeProgram("xdg-open");
    UsePath(true);
    main->Get<ui::TMenuItem>("mnu_tutorial1")->Click();
    EXPECT_EQ(Called("xdg-open"), main->TutorialsDir + "/tutorial1.html|\n");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(MainWindowTest, WebItemsOpenLocalHelpPages)
{
    TFrmMain* main = MakeMain();
    // Every entry in WebPages must name a component on the form and a page that exists under
    // AppDir.
    for (const auto& [name, page] : TFrmMain::WebPages()) {
        EXPECT_NE(main->FindComponent(name), nullptr) << name;
        EXPECT_TRUE(rtl::FileExists(main->AppDir + page)) << page;
    }
    FakeProgram("xdg-open");
    UsePath(true);
    main->Get<ui::TMenuItem>("mnu_support")->Click();
    EXPECT_EQ(Called("xdg-open"), main->AppDir + "Help/support.html|\n");
}

}  // namespace

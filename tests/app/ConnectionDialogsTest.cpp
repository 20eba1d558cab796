// The connection dialogs driven through the scripted dialog service, without a display: the
// connection chooser's enabling, OK, remove and new-link refusals; the new-link dialog with
// "Others" and a refused provider; Configure with OK and Cancel; the administrator's memo;
// the welcome dialog; the data-link dialog's pages and Test Connection.

#include "tests/app/ShellTestSupport.h"

#include "app/DMain.h"
#include "app/DataLinkDlg.h"
#include "app/DataLinkFiles.h"
#include "app/FConnect.h"
#include "app/FMain.h"
#include "app/FStartup.h"
#include "app/HelpSystem.h"
#include "app/HelpViewer.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {

using apptest::ShellTest;
using K = ui::TScriptedDialogs::TKind;

// Each test starts with the program's windows created and the main form at hand. sample1_ is the
// bundled sample database that the links made here point at.
class ConnectionDialogsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; the scripted dialogs_ and Path used by every test come from
        // it.
        ShellTest::SetUp();
        app::CreateProgramWindows();
        main_ = app::FrmMain;
        sample1_ = main_->DataDir + "/DBSamples/Sample1.db";
    }
    void TearDown() override
    {
        // The welcome test installs an openProject hook that captures a local vector. Clearing the
        // hooks keeps that hook from outliving its test.
        app::MainWindowHooks() = {};
        ShellTest::TearDown();
    }
    static std::string SqliteInit(const std::string& file)
    {
        // The init string the tests expect for a SQLite link: the ODBC pair string wrapped by
        // MakeOdbcInitString.
        return db::MakeOdbcInitString(db::FormatOdbcString({{"DRIVER", "SQLite3"}, {"Database", file}}));
    }
    std::string Link(const std::string& name) const { return app::DataLinkFileName(name); }
    void MakeLink(const std::string& name, const std::string& init)
    {
        // ASSERT inside a helper ends only the helper, not the test. A link that was not made then
        // shows up in the test's later checks.
        ASSERT_TRUE(app::ForceDataLinksDir());
        ASSERT_EQ(db::WriteStringToStorage(Link(name), init, db::CREATE_NEW), db::S_OK);
    }
    std::string Read(const std::string& name) const
    {
        std::string init;
        // A failed read is reported with the link name and answers an empty string.
        EXPECT_EQ(db::LoadStringFromStorage(Link(name), init), db::S_OK) << name;
        return init;
    }
    static std::vector<std::string> Captions(ui::TListView& view)
    {
        std::vector<std::string> names;
        for (int i = 0; i < view.Items()->Count(); ++i) names.push_back(view.Items()->Item(i)->Caption());
        return names;
    }
    static void Select(ui::TListView& view, const std::string& caption)
    {
        // Selects every item with that caption the way a user would, so the form's selection
        // handlers run and enable its buttons.
        for (int i = 0; i < view.Items()->Count(); ++i)
            if (view.Items()->Item(i)->Caption() == caption) view.SelectByUser({i}, i);
    }
    // Questions are recorded in the order asked, modal forms included, so indexes into Asked()
    // also count the modal answers.
    const ui::TScriptedDialogs::TQuestion& LastAsked() const { return dialogs_.Asked().back(); }

    app::TFrmMain* main_ = nullptr;
    std::string sample1_;
};

TEST_F(ConnectionDialogsTest, ConnectDialogEnablingOkAndRemove)
{
    MakeLink("Extra", SqliteInit(sample1_));
    // Answers are consumed in order. This lambda runs as the chooser's ShowModal, and the two
    // message answers queued below meet the two delete confirmations it raises.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Select Database Connection");
        auto* view = form.Get<ui::TListView>("lv_Database");
        // The two sample links appear beside the one link the test made.
        EXPECT_EQ(Captions(*view), (std::vector<std::string>{"Extra", "GridweaverSample1", "GridweaverSample2"}));
        EXPECT_EQ(view->Items()->Item(0)->ImageIndex(), 0);
        // Nothing selected: OK, Remove and Configure are off.
        EXPECT_FALSE(form.Get<ui::TButton>("okbtn")->Enabled());
        EXPECT_FALSE(form.Get<ui::TButton>("removebtn")->Enabled());
        EXPECT_FALSE(form.Get<ui::TButton>("editbtn")->Enabled());
        EXPECT_TRUE(form.Get<ui::TButton>("newbtn")->Enabled());
        Select(*view, "Extra");
        EXPECT_TRUE(form.Get<ui::TButton>("okbtn")->Enabled());
        EXPECT_TRUE(form.Get<ui::TButton>("removebtn")->Enabled());
        EXPECT_TRUE(form.Get<ui::TButton>("editbtn")->Enabled());
        // Remove: No keeps it, Yes deletes it and the list is filled again.
        form.Get<ui::TButton>("removebtn")->Click();
        EXPECT_TRUE(rtl::FileExists(Link("Extra")));
        EXPECT_FALSE(form.Get<ui::TButton>("removebtn")->Enabled());  // the list was filled again
        Select(*view, "Extra");
        // The second confirmation is answered Yes, so the file is deleted and the list is refilled
        // without it.
        form.Get<ui::TButton>("removebtn")->Click();
        EXPECT_FALSE(rtl::FileExists(Link("Extra")));
        EXPECT_EQ(Captions(*view), (std::vector<std::string>{"GridweaverSample1", "GridweaverSample2"}));
        EXPECT_FALSE(form.Get<ui::TButton>("okbtn")->Enabled());
        // OK with nothing selected stays open; with a link, it takes the link's string.
        form.Get<ui::TButton>("okbtn")->Click();
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        Select(*view, "GridweaverSample2");
        form.Get<ui::TButton>("okbtn")->Click();
        // Returning mrNone keeps the result the OK click set, which ShowModal reports below as
        // mrOk.
        return ui::mrNone;
    });
    dialogs_.AnswerMessage(ui::mrNo);
    dialogs_.AnswerMessage(ui::mrYes);
    app::TFrmConnect dialog(&ui::Application());
    EXPECT_EQ(dialog.ShowModal(), ui::mrOk);
    EXPECT_EQ(dialog.SelectedLink(), "GridweaverSample2");
    // Choosing a link sets the main form's connection string to that link's contents, here the
    // second sample database.
    EXPECT_EQ(main_->ConnectionString, SqliteInit(main_->DataDir + "/DBSamples/Sample2.db"));
    // Three questions: the chooser itself and the two confirmations, so index 1 is the one
    // answered No.
    ASSERT_EQ(dialogs_.Asked().size(), 3u);
    EXPECT_EQ(dialogs_.Asked()[1].message.text, "Are you sure you want to delete Extra?");
    EXPECT_EQ(dialogs_.Asked()[1].message.type, ui::mtConfirmation);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(ConnectionDialogsTest, NewLinkRefusalsOthersAndRefusedProvider)
{
    // The samples must exist so that the name GridweaverSample1 is refused as already taken.
    app::CreateSampleDataLinks();
    // The string the Others pass is expected to write for Fresh: provider MSDASQL.1 with the ODBC
    // string quoted in Extended Properties.
    const std::string init = "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"" +
                             db::FormatOdbcString({{"DRIVER", "SQLite3"}, {"Database", sample1_}}) + "\"";
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "New Connection");
        auto* types = form.Get<ui::TRadioGroup>("rb_dbtype");
        EXPECT_EQ(types->ItemIndex(), 0);
        EXPECT_EQ(types->Items()->Strings(0), "Desktop database file");
        EXPECT_EQ(types->Items()->Strings(4), "Others");
        auto* name = form.Get<ui::TEdit>("InputUDL");
        auto* ok = form.Get<ui::TButton>("okbtn");
        // Each refused name leaves the form open and raises one message. The four names are empty,
        // two names that leave the links folder, and an existing link.
        for (const char* refused : {"", "..", "../escape", "GridweaverSample1"}) {
            name->SetText(refused);
            ok->Click();
            EXPECT_EQ(form.ModalResult(), ui::mrNone) << refused;
        }
        // A provider the data layer refuses: its message, and the data-link dialog stays.
        name->SetText("Server");
        // Item 1 of the type list leads to a data-link dialog with a refused provider already
        // selected.
        types->SetItemIndex(1);
        ok->Click();
        EXPECT_EQ(form.ModalResult(), ui::mrOk);  // closes even though nothing was written
        // Reset so that the Others pass below starts from an open form.
        form.SetModalResult(ui::mrNone);
        // Others: the data-link dialog opens with no provider chosen.
        name->SetText("Fresh");
        types->SetItemIndex(4);
        ok->Click();
        return ui::mrNone;
    });
    // These four answers meet the four name refusals from the loop.
    for (int i = 0; i < 4; ++i) dialogs_.AnswerMessage(ui::mrOk);
    // Opened by the Server pass on the connection page with provider 2 selected. The data layer
    // refuses its OK, and Cancel then writes no file.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Get<ui::TPageControl>("pc_DataLink")->ActivePage()->Name(), "ts_Connection");
        EXPECT_EQ(form.Get<ui::TListBox>("lb_Provider")->ItemIndex(), 2);
        form.Get<ui::TButton>("okbtn")->Click();  // refused: the layer's message
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        return ui::mrCancel;
    });
    // Answers that refusal, which becomes messages[4].
    dialogs_.AnswerMessage(ui::mrOk);
    // Opened by the Fresh pass with Others. With no provider the first OK is refused as
    // messages[5]; provider 0 with a connection string is then accepted.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        auto* pages = form.Get<ui::TPageControl>("pc_DataLink");
        EXPECT_EQ(pages->ActivePage()->Name(), "ts_Provider");
        auto* providers = form.Get<ui::TListBox>("lb_Provider");
        EXPECT_EQ(providers->ItemIndex(), -1);
        form.Get<ui::TButton>("okbtn")->Click();  // no provider: refused
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        providers->SelectByUser(0);
        pages->SelectTabByUser(1);
        form.Get<ui::TRadioButton>("rb_ConnString")->Click();
        form.Get<ui::TEdit>("ed_ConnString")->SetText(db::FormatOdbcString({{"DRIVER", "SQLite3"}, {"Database", sample1_}}));
        form.Get<ui::TButton>("okbtn")->Click();
        return ui::mrNone;
    });
    // Answers the "Please select a provider." message.
    dialogs_.AnswerMessage(ui::mrOk);
    // NewDataLink runs the new-link dialog scripted above and reports true; only Fresh is written.
    EXPECT_TRUE(app::NewDataLink());
    EXPECT_FALSE(rtl::FileExists(Link("Server")));
    EXPECT_EQ(Read("Fresh"), init);

    std::vector<std::string> messages;
    for (const auto& q : dialogs_.Asked())
        if (q.kind == K::Message) messages.push_back(q.message.text);
    // Six messages in all, modal forms not counted.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0], "Please input Connection Name");
    EXPECT_NE(messages[1].find("can not be"), std::string::npos);
    // Both path-like names get the same refusal.
    EXPECT_EQ(messages[2], messages[1]);
    EXPECT_EQ(messages[3], "Connection Name already exists, please choose another name.");
    EXPECT_NE(messages[4].find("SQLOLEDB.1"), std::string::npos) << messages[4];
    EXPECT_EQ(messages[5], "Please select a provider.");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(ConnectionDialogsTest, ConfigureWritesBackOnlyOnOk)
{
    MakeLink("Edit", SqliteInit(sample1_));
    const std::string before = rtl::ReadFileToString(Link("Edit"));
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        form.Get<ui::TEdit>("ed_User")->SetText("changed but cancelled");
        return ui::mrCancel;
    });
    // Cancel answers an empty string.
    EXPECT_EQ(app::ConfigureDataLink(nullptr, "Edit"), "");
    EXPECT_EQ(rtl::ReadFileToString(Link("Edit")), before);  // byte for byte

    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        form.Get<ui::TEdit>("ed_User")->SetText("ann");
        form.Get<ui::TButton>("okbtn")->Click();
        return ui::mrNone;
    });
    // OK answers the init string it writes back, so the return value and the file agree.
    const std::string written = app::ConfigureDataLink(nullptr, "Edit");
    EXPECT_EQ(written, Read("Edit"));
    EXPECT_EQ(db::FindParam(db::ParseInitString(written), "User ID"), std::optional<std::string>("ann"));
    EXPECT_EQ(db::FindParam(db::ParseInitString(written), "Password"), std::nullopt);  // not saved
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(ConnectionDialogsTest, AdministratorShowsTheLinksStringAndEdits)
{
    // A hand-written link string, so that the memo's four-line split below can be checked exactly.
    MakeLink("Edit", "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DRIVER=SQLite3;Database=" +
                         sample1_ + "\"");
    // The first modal answer is the administrator form. The second, queued below, answers the
    // data-link dialog that edit_ado opens.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "ADO Administrator");
        EXPECT_EQ(form.Get<ui::TAction>("add_ado")->Hint(), "Add new ADO Datalink");
        auto* view = form.Get<ui::TListView>("lv_Database");
        EXPECT_EQ(Captions(*view), (std::vector<std::string>{"Edit"}));  // no samples here
        EXPECT_EQ(view->Items()->Item(0)->ImageIndex(), 5);
        auto* popup = form.Get<ui::TPopupMenu>("udplist_popup");
        // Opening the popup updates its items: with nothing selected, Edit is disabled and the
        // memo stays empty.
        popup->Popup(0, 0);
        EXPECT_FALSE(form.Get<ui::TMenuItem>("mnu_edit")->Enabled());
        auto* memo = form.Get<ui::TMemo>("mm_constr");
        EXPECT_EQ(memo->Lines()->Count(), 0);
        Select(*view, "Edit");
        popup->Popup(0, 0);
        EXPECT_TRUE(form.Get<ui::TMenuItem>("mnu_edit")->Enabled());
        // Selecting the link fills the memo with its string broken after each semicolon, including
        // the one inside the quoted Extended Properties.
        EXPECT_EQ(memo->Lines()->Count(), 4);
        EXPECT_EQ(memo->Lines()->Strings(0), "Provider=MSDASQL.1;");
        EXPECT_EQ(memo->Lines()->Strings(1), "Persist Security Info=False;");
        EXPECT_EQ(memo->Lines()->Strings(2), "Extended Properties=\"DRIVER=SQLite3;");  // split as text
        EXPECT_EQ(memo->Lines()->Strings(3), "Database=" + sample1_ + "\"");
        // Edit cancelled: the memo shows what the file holds, unchanged.
        const std::string before = rtl::ReadFileToString(Link("Edit"));
        // The memo is cleared first, so the check below shows that the cancelled edit refilled it
        // from the file.
        memo->Lines()->Clear();
        form.Get<ui::TAction>("edit_ado")->Execute();
        EXPECT_EQ(rtl::ReadFileToString(Link("Edit")), before);
        EXPECT_EQ(memo->Lines()->Count(), 4);
        // Delete with Yes: gone from the folder and the list.
        form.Get<ui::TAction>("delete_ado")->Execute();
        EXPECT_TRUE(Captions(*view).empty());
        return ui::mrCancel;
    });
    dialogs_.AnswerModal([](ui::TCustomForm&) { return ui::mrCancel; });
    dialogs_.AnswerMessage(ui::mrYes);
    // The administrator opens through the main form's action, and once it closes its global
    // pointer is back to nullptr.
    main_->Get<ui::TAction>("cmd_adoadmin")->Execute();
    EXPECT_FALSE(rtl::FileExists(Link("Edit")));
    EXPECT_EQ(app::FrmADOAdmin, nullptr);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(ConnectionDialogsTest, WelcomeDialogEndsTheStartup)
{
    {
        // The key is written in its own block, so the TRegistry is destroyed before the startup
        // sequence runs.
        rtl::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\GWTips", true));
        registry.WriteBool("ShowAtStart", false);
    }
    std::vector<std::string> opened;
    // The hook records the project files instead of opening them.
    app::MainWindowHooks().openProject = [&](const std::string& f) { opened.push_back(f); };
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Caption(), "Welcome to Gridweaver");
        auto* newProject = form.Get<ui::TRadioButton>("rb_new");
        auto* open = form.Get<ui::TRadioButton>("rb_open");
        auto* files = form.Get<ui::TListBox>("lb_file");
        // New project is the default choice, and the file list stays disabled until Open is
        // chosen.
        EXPECT_TRUE(newProject->Checked());
        EXPECT_FALSE(files->Enabled());
        // Four lines: "More Files..." first, then the files offered for opening.
        EXPECT_EQ(files->Items()->Count(), 4);
        EXPECT_EQ(files->Items()->Strings(0), "More Files...");
        EXPECT_EQ(files->ItemIndex(), 0);
        open->Click();
        EXPECT_TRUE(files->Enabled());
        newProject->Click();
        EXPECT_FALSE(files->Enabled());
        files->SelectByUser(2);
        files->DblClick();  // opens the line: rb_open checked, OK
        EXPECT_TRUE(open->Checked());
        return ui::mrNone;
    });
    // The startup sequence shows the welcome dialog and passes the chosen file to the hook.
    main_->RunStartupSequence();
    EXPECT_EQ(opened, (std::vector<std::string>{main_->ProjectsDir + "/GridweaverSample2.gwp"}));
    // Creating the dialog made the sample links.
    EXPECT_TRUE(rtl::FileExists(Link("GridweaverSample1")));
    EXPECT_TRUE(rtl::FileExists(Link("GridweaverSample2")));
    EXPECT_EQ(app::FrmStartup, nullptr);

    // Cancel does nothing.
    dialogs_.AnswerModal([](ui::TCustomForm&) { return ui::mrCancel; });
    // Run directly with only the "More Files..." line; Cancel gives an answer whose ok is false.
    const app::TWelcomeAnswer answer = app::RunWelcomeDialog({"More Files..."});
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// The first and default database type: a SQLite file picked in the data-link dialog's file
// dialog, tested, saved as a link that then opens. Cancelling the file dialog changes nothing.
TEST_F(ConnectionDialogsTest, NewDesktopDatabaseLinkToAFilePickedInTheDialog)
{
    // The copy sits under a folder name with a blank, and the Database value checked below must
    // still be the whole path.
    const std::string database = Path("My Data/orders.db");
    std::filesystem::create_directories(Path("My Data"));
    std::filesystem::copy_file(sample1_, database);
    // Type 0 with a name goes straight on to the data-link dialog for a desktop file.
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Get<ui::TRadioGroup>("rb_dbtype")->ItemIndex(), 0);
        form.Get<ui::TEdit>("InputUDL")->SetText("Orders");
        form.Get<ui::TButton>("okbtn")->Click();
        return ui::mrNone;
    });
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        EXPECT_EQ(form.Get<ui::TPageControl>("pc_DataLink")->ActivePage()->Name(), "ts_Connection");
        EXPECT_TRUE(form.Get<ui::TRadioButton>("rb_ConnString")->Checked());
        auto* conn = form.Get<ui::TEdit>("ed_ConnString");
        const std::string before = conn->Text();
        form.Get<ui::TButton>("btn_Browse")->Click();  // cancelled
        EXPECT_EQ(conn->Text(), before);
        form.Get<ui::TButton>("btn_Browse")->Click();
        EXPECT_EQ(db::FindParam(db::ParseOdbcString(conn->Text()), "Database"), std::optional<std::string>(database));
        form.Get<ui::TButton>("btn_Test")->Click();
        form.Get<ui::TButton>("okbtn")->Click();
        return ui::mrNone;
    });
    // File answers are used in order: the first Browse is cancelled and the second picks the copy.
    dialogs_.AnswerFile(std::nullopt);
    dialogs_.AnswerFile(database);
    // Answers the test-connection message.
    dialogs_.AnswerMessage(ui::mrOk);
    ASSERT_TRUE(app::NewDataLink());

    const auto& asked = dialogs_.Asked();
    // Five questions: the two modal forms, the two file dialogs and the test message. The final OK
    // asks nothing.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[2].kind, K::File);
    // An open dialog, not a save dialog.
    EXPECT_FALSE(asked[2].file.save);
    EXPECT_EQ(asked[3].file.title, "Select Database File");
    EXPECT_EQ(asked[4].message.text, "Test connection succeeded.");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    EXPECT_EQ(Read("Orders"), SqliteInit(database));
    // Connecting through the new link by its file name must open the database with no further
    // question asked.
    app::dmMain->ConnectDatabase("FILE NAME=" + Link("Orders"));
    EXPECT_TRUE(app::dmMain->Connection()->Connected());
    EXPECT_EQ(dialogs_.Asked().size(), 5u);  // no login
}

TEST_F(ConnectionDialogsTest, DataLinkDialogPagesAndTestConnection)
{
    // One connection string that works, and one naming a database in a folder that does not exist,
    // for the failing test.
    const std::string odbc = db::FormatOdbcString({{"DRIVER", "SQLite3"}, {"Database", sample1_}});
    const std::string wrong = db::FormatOdbcString({{"DRIVER", "SQLite3"}, {"Database", main_->DataDir + "/nowhere/x.db"}});
    dialogs_.AnswerModal([&](ui::TCustomForm& form) {
        auto* pages = form.Get<ui::TPageControl>("pc_DataLink");
        EXPECT_EQ(pages->ActivePage()->Name(), "ts_Connection");
        // Opened with an ODBC init string, the dialog selects provider 0 of four and shows that
        // ODBC string on the connection page.
        EXPECT_EQ(form.Get<ui::TListBox>("lb_Provider")->ItemIndex(), 0);
        EXPECT_EQ(form.Get<ui::TListBox>("lb_Provider")->Items()->Count(), 4);
        EXPECT_TRUE(form.Get<ui::TRadioButton>("rb_ConnString")->Checked());
        EXPECT_FALSE(form.Get<ui::TComboBox>("cb_DataSource")->Enabled());
        auto* conn = form.Get<ui::TEdit>("ed_ConnString");
        EXPECT_EQ(conn->Text(), odbc);
        form.Get<ui::TButton>("btn_Test")->Click();
        conn->SetText(wrong);
        form.Get<ui::TButton>("btn_Test")->Click();
        conn->SetText(odbc);
        // A refused provider chosen on the provider page: the layer's message names it.
        form.Get<ui::TListBox>("lb_Provider")->SelectByUser(2);
        form.Get<ui::TListBox>("lb_Provider")->SelectByUser(0);
        // The All page: every property; a value edited there reaches the connection page.
        pages->SelectTabByUser(2);
        auto* all = form.Get<ui::TListView>("lv_All");
        EXPECT_EQ(Captions(*all), (std::vector<std::string>{"Provider", "Persist Security Info", "Extended Properties"}));
        // Row 1 is Persist Security Info. Editing its value raises an input question, answered
        // True below.
        all->SelectByUser({1}, 1);
        form.Get<ui::TButton>("btn_EditValue")->Click();
        EXPECT_EQ(all->Items()->Item(1)->SubItems()->Strings(0), "True");
        pages->SelectTabByUser(1);
        // The True set on the All page shows on the connection page as the save-password box
        // checked.
        EXPECT_TRUE(form.Get<ui::TCheckBox>("cb_SavePassword")->Checked());
        form.Get<ui::TButton>("okbtn")->Click();
        return ui::mrNone;
    });
    // These three messages meet, in order, the successful test, the failed test and the provider
    // refusal.
    dialogs_.AnswerMessage(ui::mrOk);
    dialogs_.AnswerMessage(ui::mrOk);
    dialogs_.AnswerMessage(ui::mrOk);
    dialogs_.AnswerInput(std::string("True"));
    const std::string result = app::PromptDataSource(nullptr, db::MakeOdbcInitString(odbc));
    const auto& asked = dialogs_.Asked();
    // Asked()[0] is the data-link form itself.
    ASSERT_GE(asked.size(), 5u);
    EXPECT_EQ(asked[1].message.text, "Test connection succeeded.");
    EXPECT_EQ(asked[1].message.type, ui::mtInformation);
    EXPECT_EQ(asked[2].message.type, ui::mtWarning);
    EXPECT_EQ(asked[2].message.text.rfind("Test connection failed:", 0), 0u) << asked[2].message.text;
    // The failure text must carry the data layer's reason after the fixed prefix and its line
    // break.
    EXPECT_GT(asked[2].message.text.size(), std::string("Test connection failed:\r\n").size());
    EXPECT_NE(asked[3].message.text.find("SQLOLEDB.1"), std::string::npos) << asked[3].message.text;
    EXPECT_EQ(asked[4].caption, "Edit Property Value");
    // OK answers the edited string, with Persist Security Info True and the ODBC string kept in
    // Extended Properties.
    EXPECT_EQ(db::FindParam(db::ParseInitString(result), "Persist Security Info"), std::optional<std::string>("True"));
    EXPECT_EQ(db::FindParam(db::ParseInitString(result), "Extended Properties"), std::optional<std::string>(odbc));

    // Cancel answers nothing.
    dialogs_.AnswerModal([](ui::TCustomForm&) { return ui::mrCancel; });
    EXPECT_EQ(app::PromptDataSource(nullptr, db::MakeOdbcInitString(odbc)), "");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(ConnectionDialogsTest, HelpOfTheConnectionDialogsIsContext40)
{
    // The help file maps context 40 to connect.html.
    EXPECT_EQ(app::ContextPage(main_->HelpFile, 40), "connect.html");
    dialogs_.AnswerModal([](ui::TCustomForm& form) {
        // The help button opens the help viewer on that page, taken from the folder of the help
        // file.
        form.Get<ui::TButton>("helpbtn")->Click();
        return ui::mrCancel;
    });
    app::TFrmConnect dialog(&ui::Application());
    dialog.ShowModal();
    // The viewer stays open after the dialog has closed.
    ASSERT_NE(app::FrmHelpViewer, nullptr);
    EXPECT_EQ(app::FrmHelpViewer->TopicFile(), rtl::ExtractFilePath(main_->HelpFile) + "connect.html");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST(DataLinkSettings, ReadAndWrittenBack)
{
    struct Row {
        const char* in;
        bool withPassword;
        const char* out;
    } rows[] = {
        // The password goes only where it is to be saved, or into a test connection.
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=ann;Password=pw;Data Source=Sales", false,
         "Provider=MSDASQL.1;Persist Security Info=False;User ID=ann;Data Source=Sales"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=ann;Password=pw;Data Source=Sales", true,
         "Provider=MSDASQL.1;Persist Security Info=False;User ID=ann;Password=pw;Data Source=Sales"},
        {"Provider=MSDASQL.1;Persist Security Info=True;Password=;Data Source=S", false,
         "Provider=MSDASQL.1;Persist Security Info=True;Password=\"\";Data Source=S"},
        // Unknown properties are kept.
        {"Provider=MSDASQL.1;Mode=Read;Data Source=S", false, "Provider=MSDASQL.1;Mode=Read;Data Source=S;Persist Security Info=False"},
    };
    // Each row parses the input, reads the settings from it and writes them back, with or without
    // the password.
    for (const Row& r : rows) {
        db::TConnectionParams params = db::ParseInitString(r.in);
        const app::TDataLinkSettings s = app::DataLinkSettingsOf(params);
        app::ApplyDataLinkSettings(s, params, r.withPassword);
        db::TConnectionParams expected = db::ParseInitString(r.out);
        // Both sides are sorted by key before comparing, because written-back properties can come
        // out in another order, as the appended Persist Security Info in the last row shows.
        const auto byKey = [](const db::TConnectionParam& a, const db::TConnectionParam& b) { return a.key < b.key; };
        std::sort(params.begin(), params.end(), byKey);
        std::sort(expected.begin(), expected.end(), byKey);
        EXPECT_EQ(db::FormatInitString(params), db::FormatInitString(expected)) << r.in;
    }
    // MSDASQL gets no refusal, while a refused provider's text names that provider.
    EXPECT_EQ(app::ProviderRefusal("MSDASQL"), "");
    EXPECT_NE(app::ProviderRefusal("MSDAORA.1").find("MSDAORA.1"), std::string::npos);
}

}  // namespace

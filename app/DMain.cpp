/*
 * Sets up the data module that owns the program's database connection and opens it with a login
 * retry. ApplyConnectionSettings reads the timeouts from the user's registry key, falling back
 * value by value through SettingOrDefault. ConnectDatabase and the connection's will-connect
 * handler share AskLogin and loginUser_. The loop's first failure turns AskLogin on, and from then
 * on each open runs the handler, which asks through AskDatabaseLogin. The module publishes itself
 * in dmMain.
 */
#include "app/DMain.h"

#include "app/FLoginScreen.h"
#include "platform/classes/FormResources.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <memory>
#include <string>

namespace app {

TdmMain* dmMain = nullptr;

namespace {

// A missing value, a negative one, or one the registry cannot read as an integer gives
// defaultValue. A stored -1 keeps the default, while 0 passes through.
int SettingOrDefault(const rtl::TRegistry& registry, const char* name, int defaultValue)
{
    if (!registry.ValueExists(name)) return defaultValue;
    try {
        const int value = registry.ReadInteger(name);
        return value >= 0 ? value : defaultValue;
    } catch (const rtl::ERegistryException& e) {
        // Only unreadable values are logged; missing and negative ones fall back silently.
        rtl::LogLine(std::string(name) + " setting",
                     std::string(e.what()) + "; the default of " + std::to_string(defaultValue) + " seconds holds");
        return defaultValue;
    }
}

}  // namespace

void ApplyConnectionSettings(db::TADOConnection& connection)
{
    int login = db::TADOConnection::kDefaultConnectionTimeout;
    int query = db::TADOConnection::kDefaultCommandTimeout;
    rtl::TRegistry registry;
    // Without the key, both class defaults apply.
    if (registry.OpenKey(kConnectionSettingsKey, false)) {
        login = SettingOrDefault(registry, "LoginTimeout", login);
        query = SettingOrDefault(registry, "QueryTimeout", query);
    }
    connection.SetConnectionTimeout(login);
    connection.SetCommandTimeout(query);
}

GW_IMPLEMENT_CLASS(TdmMain, classes::TComponent) {}

TdmMain::TdmMain(classes::TComponent* owner) : TComponent(owner)
{
    // Registered before the description loads, because the description binds OnWillConnect by this
    // name.
    RegisterHandler("ado_connectionWillConnect", this, &TdmMain::ado_connectionWillConnect);
    classes::LoadFormDescription(*this, "dmMain");
    dmMain = this;
}

TdmMain::~TdmMain()
{
    // Cleared only while it still points here, so a later module's pointer survives.
    if (dmMain == this) dmMain = nullptr;
}

db::TADOConnection* TdmMain::Connection() const { return FindComponent<db::TADOConnection>("ado_connection"); }

void TdmMain::ConnectDatabase(const std::string& connectionString)
{
    db::TADOConnection* connection = Connection();
    connection->Close();
    connection->SetConnectionString(connectionString);
    ApplyConnectionSettings(*connection);
    // Each call starts afresh: the first open uses the link's own credentials and asks nothing.
    AskLogin = false;
    loginUser_.clear();
    bool retry = true;
    while (retry) {
        retry = false;
        try {
            connection->Open();
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const rtl::Exception& e) {
            // The text is compared upper-cased, so the driver's cancel text in any letter case
            // ends the command like a cancel.
            if (rtl::UpperCase(e.Message()).find("CANCELLED BY THE USER") != std::string::npos) throw rtl::EAbort();
            // The first failure only switches the login on; later ones are shown first.
            if (AskLogin) ui::MessageDlg(e.Message(), ui::mtWarning, {ui::mbOK});
            AskLogin = true;
            retry = true;
        }
    }
}

void TdmMain::ado_connectionWillConnect(db::TADOConnection*, std::string&, std::string& userId,
                                        std::string& password, db::TConnectOption&, db::TEventStatus& status)
{
    if (!AskLogin) return;  // the link's own credentials apply
    // A retry offers the user name typed before (the first login the link's): only the
    // password, or a mistyped name, needs typing again.
    std::string user = loginUser_.empty() ? userId : loginUser_;
    std::string pass;
    if (AskDatabaseLogin(user, pass)) {
        loginUser_ = user;
        userId = user;
        password = pass;
    } else {
        // esCancel tells the connection to stop this connect.
        status = db::esCancel;
    }
}

bool TdmMain::AskDatabaseLogin(std::string& user, std::string& password)
{
    // Owned by the application, but the unique_ptr destroys it; the explicit reset lets pending
    // messages be handled once the form is gone, as they were before the modal loop.
    std::unique_ptr<TFrmLoginScreen> form(new TFrmLoginScreen(&ui::Application()));
    form->SetCaption("Login to database");
    auto* userEdit = form->Get<ui::TWinControl>("ed_UserName");
    userEdit->SetText(user);
    // Typing starts in the first empty edit: the password when the user name is known.
    form->SetActiveControl(user.empty() ? userEdit : form->Get<ui::TWinControl>("ed_Password"));
    ui::Application().ProcessMessages();
    const bool ok = form->ShowModal() == ui::mrOk;
    if (ok) {
        user = form->Get<ui::TControl>("ed_UserName")->Text();
        password = form->Get<ui::TControl>("ed_Password")->Text();
    }
    form.reset();
    ui::Application().ProcessMessages();
    return ok;
}

}  // namespace app

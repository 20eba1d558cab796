/*
 * Implements the connection dialogs over the data-link folder and the helpers they share.
 * FillDataLinkList, RemoveDataLink, ConfigureDataLink and NewDataLink serve both TFrmConnect and
 * TFrmADOAdmin. Each form registers its handlers by name, loads its stored description and records
 * itself in a global pointer, which its destructor clears only while that pointer still names it.
 * Whenever a list form is shown or refreshed, it takes one ODBC listing and hands that same
 * listing to PurgeOdbcDataLinks and then SyncOdbcDataLinks before it refills the list, so deleting
 * and creating links work from one snapshot. Every link name taken from a list is checked with
 * IsValidLinkName before a file path is built from it.
 */
#include "app/FConnect.h"

#include <exception>
#include <memory>

#include "app/DataLinkDlg.h"
#include "app/DataLinkFiles.h"
#include "app/FMain.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace app {

// Each pointer is set by its form's constructor and cleared by its destructor. NewDataLink and
// ShowADOAdministrator delete the current instance before they create a new one.
TFrmConnect* FrmConnect = nullptr;
TFrmInputUDLFile* FrmInputUDLFile = nullptr;
TFrmADOAdmin* FrmADOAdmin = nullptr;

namespace {
// Answers "" when nothing is selected, and every caller takes "" to mean no selection.
std::string SelectedCaption(const ui::TListView& view)
{
    const ui::TListItem* item = view.Selected();
    return item != nullptr ? item->Caption() : std::string();
}

// Without a main window there is no help viewer, so nothing happens.
void ShowHelp(int context)
{
    if (FrmMain != nullptr) FrmMain->ShowHelpContext(context);
}
}  // namespace

// ---- Shared --------------------------------------------------------------------------------

bool FillDataLinkList(ui::TListView& view, int image)
{
    // DataLinkNames sets `ok`. On failure the function returns before touching the view, so the
    // old items stay.
    bool ok = false;
    const std::vector<std::string> names = DataLinkNames(DataLinksDir(), &ok);
    if (!ok) return false;
    {
    // BeginUpdate is called now and EndUpdate is paired with it when `update` leaves the inner
    // braces, which happens before the function returns true.
    const auto update = rtl::MakeScope(*view.Items(), &ui::TListItems::BeginUpdate, &ui::TListItems::EndUpdate);
    view.Items()->Clear();
    for (const std::string& name : names) {
        ui::TListItem* item = view.Items()->Add();
        item->SetCaption(name);
        item->SetImageIndex(image);
    }
    }
    return true;
}

bool RemoveDataLink(const std::string& name)
{
    // Any answer but Yes returns false and leaves the file untouched.
    if (ui::MessageDlg("Are you sure you want to delete " + name + "?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return false;
    // The name is checked before it becomes a path, so a caption such as ".." is never deleted. An
    // invalid name and a failed delete give the same warning.
    if (!IsValidLinkName(name) || !rtl::DeleteFile(DataLinkFileName(name))) {
        ui::MessageDlg("Can not Delete " + name, ui::mtWarning, {ui::mbOK});
        return false;
    }
    return true;
}

std::string ConfigureDataLink(ui::TCustomForm* parent, const std::string& name)
{
    // An invalid name, an unreadable file (ReadUDLFile shows its own message) and a cancelled
    // dialog all answer "". Callers cannot tell these cases apart.
    if (!IsValidLinkName(name)) return {};
    const std::string file = DataLinkFileName(name);
    std::string content;
    if (!ReadUDLFile(file, content)) return {};
    // The data-link dialog opens on the link's current string.
    const std::string edited = PromptDataSource(parent, content);
    // Cancel (or an emptied string) leaves the link as it was.
    if (edited.empty() || !WriteUDLFile(file, edited)) return {};
    return edited;
}

bool NewDataLink()
{
    // The destructor clears FrmInputUDLFile and the new constructor sets it again. unique_ptr
    // frees the dialog once ShowModal returns.
    delete FrmInputUDLFile;  // a new-link dialog left open goes first
    std::unique_ptr<TFrmInputUDLFile> dialog(new TFrmInputUDLFile(&ui::Application()));
    return dialog->ShowModal() == ui::mrOk;
}

// ---- TFrmConnect ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TFrmConnect, ui::TForm) {}

TFrmConnect::TFrmConnect(classes::TComponent* owner) : TForm(owner)
{
    using F = TFrmConnect;
    RegisterHandler("FormShow", this, &F::FormShow);
    RegisterHandler("lv_DatabaseClick", this, &F::lv_DatabaseClick);
    RegisterHandler("lv_DatabaseSelectItem", this, &F::lv_DatabaseSelectItem);
    RegisterHandler("okbtnClick", this, &F::okbtnClick);
    RegisterHandler("cmd_newExecute", this, &F::cmd_newExecute);
    RegisterHandler("cmd_removeExecute", this, &F::cmd_removeExecute);
    RegisterHandler("cmd_editExecute", this, &F::cmd_editExecute);
    RegisterHandler("helpbtnClick", this, &F::helpbtnClick);
    LoadDescription("FrmConnect");
    FrmConnect = this;
}

TFrmConnect::~TFrmConnect()
{
    // The pointer is cleared only if it still names this instance, so a newer dialog stays
    // registered.
    if (FrmConnect == this) FrmConnect = nullptr;
}

void TFrmConnect::FormShow(classes::TObject*)
{
    // Sample links come first. They are DSN-less, so the purge that follows keeps them. The list
    // is filled last so it shows what purge and sync left.
    CreateSampleDataLinks();
    const TDataSourceListing listing = ListOdbcDataSources();
    PurgeOdbcDataLinks(listing);
    SyncOdbcDataLinks(listing);
    FillDataLinkList();
}

bool TFrmConnect::FillDataLinkList()
{
    // Image index 0 is used here; the administrator uses 5.
    const bool ok = app::FillDataLinkList(*Get<ui::TListView>("lv_Database"), 0);
    // Refilling clears the items, so the buttons are recomputed from whatever selection is left.
    UpdateButtons();
    return ok;
}

std::string TFrmConnect::SelectedLink() const { return SelectedCaption(*Get<ui::TListView>("lv_Database")); }

void TFrmConnect::UpdateButtons()
{
    // OK, Remove and Configure all need a selected link.
    const bool selected = Get<ui::TListView>("lv_Database")->Selected() != nullptr;
    Get<ui::TButton>("okbtn")->SetEnabled(selected);
    Get<ui::TAction>("cmd_remove")->SetEnabled(selected);
    Get<ui::TAction>("cmd_edit")->SetEnabled(selected);
}

void TFrmConnect::lv_DatabaseClick(classes::TObject*) { UpdateButtons(); }

void TFrmConnect::lv_DatabaseSelectItem(classes::TObject*, ui::TListItem*, bool) { UpdateButtons(); }

void TFrmConnect::okbtnClick(classes::TObject*)
{
    const std::string name = SelectedLink();
    // The names come from files on disk, which may not be valid link names, so they are checked
    // again here.
    if (name.empty() || !IsValidLinkName(name)) return;
    std::string content;
    // If the read fails, the dialog stays open and the main window's ConnectionString keeps its
    // old value.
    if (!ReadUDLFile(DataLinkFileName(name), content)) return;
    // Without a main window the dialog still closes with OK, but nothing is stored.
    if (FrmMain != nullptr) FrmMain->ConnectionString = content;
    SetModalResult(ui::mrOk);
}

void TFrmConnect::cmd_newExecute(classes::TObject*)
{
    if (NewDataLink()) FillDataLinkList();
}

void TFrmConnect::cmd_removeExecute(classes::TObject*)
{
    const std::string name = SelectedLink();
    if (name.empty()) return;
    RemoveDataLink(name);
    // The list is refilled whether or not the link was deleted, including after the user answers
    // No.
    FillDataLinkList();
}

void TFrmConnect::cmd_editExecute(classes::TObject*)
{
    const std::string name = SelectedLink();
    // Editing rewrites only the file's content. The name stays the same, so the list needs no
    // refill.
    if (!name.empty()) ConfigureDataLink(this, name);
}

void TFrmConnect::helpbtnClick(classes::TObject*) { ShowHelp(kConnectHelpContext); }

// ---- TFrmInputUDLFile ----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TFrmInputUDLFile, ui::TForm) {}

TFrmInputUDLFile::TFrmInputUDLFile(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("okbtnClick", this, &TFrmInputUDLFile::okbtnClick);
    RegisterHandler("helpbtnClick", this, &TFrmInputUDLFile::helpbtnClick);
    LoadDescription("FrmInputUDLFile");
    FrmInputUDLFile = this;
}

TFrmInputUDLFile::~TFrmInputUDLFile()
{
    if (FrmInputUDLFile == this) FrmInputUDLFile = nullptr;
}

// `index` is rb_dbtype's ItemIndex. Any index other than 0 to 3, including -1 when nothing is
// chosen, gives "", so the data-link dialog starts empty.
std::string TFrmInputUDLFile::InitialString(int index)
{
    switch (index) {
    case 0: return SQLiteLinkContent("");  // the file is chosen in the data-link dialog
    case 1: return "Provider=SQLOLEDB.1; Persist Security Info=False";
    case 2: return "Provider=MSDAORA.1; Persist Security Info=False";
    case 3: return "Provider=MSDASQL.1; Persist Security Info=False";
    default: return {};
    }
}

void TFrmInputUDLFile::okbtnClick(classes::TObject*)
{
    // The checks run in this order: empty name, invalid name, folder, path, name already taken.
    // The first one that fails shows its warning and keeps the dialog open.
    const std::string name = Get<ui::TEdit>("InputUDL")->Text();
    if (name.empty()) {
        ui::MessageDlg("Please input Connection Name", ui::mtWarning, {ui::mbOK});
        return;
    }
    if (!IsValidLinkName(name)) {
        ui::MessageDlg(kInvalidLinkName, ui::mtWarning, {ui::mbOK});
        return;
    }
    // ForceDataLinksDir is called only when the folder is missing. It shows nothing itself, so the
    // warning here is the only message.
    if (!rtl::DirectoryExists(DataLinksDir()) && !ForceDataLinksDir()) {
        ui::MessageDlg(kCannotCreateLinksDir, ui::mtWarning, {ui::mbOK});
        return;
    }
    std::string path;
    try {
        path = DataLinkFileName(name);
    } catch (const std::exception&) {
        ui::MessageDlg("Can not read datalink path.", ui::mtError, {ui::mbOK});
        return;
    }
    // A folder with the link's file name also counts as taken.
    if (rtl::FileExists(path) || rtl::DirectoryExists(path)) {
        ui::MessageDlg("Connection Name already exists, please choose another name.", ui::mtWarning, {ui::mbOK});
        return;
    }
    try {
        // The data-link dialog starts from the chosen type's initial string. An empty answer
        // creates no file.
        const std::string init = PromptDataSource(this, InitialString(Get<ui::TRadioGroup>("rb_dbtype")->ItemIndex()));
        if (!init.empty()) CreateUDLFile(path, init);
    } catch (const std::exception&) {
        ui::MessageDlg("Can not create data link file.", ui::mtError, {ui::mbOK});
        return;
    }
    // Ending with OK makes NewDataLink answer true, and the caller then refreshes its list.
    SetModalResult(ui::mrOk);
}

void TFrmInputUDLFile::helpbtnClick(classes::TObject*) { ShowHelp(kConnectHelpContext); }

// ---- TFrmADOAdmin --------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TFrmADOAdmin, ui::TForm) {}

TFrmADOAdmin::TFrmADOAdmin(classes::TComponent* owner) : TForm(owner)
{
    using F = TFrmADOAdmin;
    RegisterHandler("FormCreate", this, &F::FormCreate);
    RegisterHandler("FormShow", this, &F::FormShow);
    RegisterHandler("lv_DatabaseSelectItem", this, &F::lv_DatabaseSelectItem);
    RegisterHandler("add_adoExecute", this, &F::add_adoExecute);
    RegisterHandler("edit_adoExecute", this, &F::edit_adoExecute);
    RegisterHandler("delete_adoExecute", this, &F::delete_adoExecute);
    RegisterHandler("refresh_adoExecute", this, &F::refresh_adoExecute);
    RegisterHandler("udplist_popupPopup", this, &F::udplist_popupPopup);
    LoadDescription("FrmADOAdmin");
    FrmADOAdmin = this;
}

TFrmADOAdmin::~TFrmADOAdmin()
{
    if (FrmADOAdmin == this) FrmADOAdmin = nullptr;
}

// The form's hints follow the application's setting.
void TFrmADOAdmin::FormCreate(classes::TObject*) { SetShowHint(ui::Application().ShowHint()); }

void TFrmADOAdmin::FormShow(classes::TObject*) { RefreshList(); }

void TFrmADOAdmin::RefreshList()
{
    // Works like TFrmConnect::FormShow but makes no sample links. The memo is cleared because
    // refilling the list drops the selection.
    const TDataSourceListing listing = ListOdbcDataSources();
    PurgeOdbcDataLinks(listing);
    SyncOdbcDataLinks(listing);
    FillDataLinkList(*Get<ui::TListView>("lv_Database"), 5);
    Get<ui::TMemo>("mm_constr")->Lines()->Clear();
}

std::string TFrmADOAdmin::SelectedLink() const { return SelectedCaption(*Get<ui::TListView>("lv_Database")); }

void TFrmADOAdmin::ShowConnectionString(const std::string& s)
{
    auto* lines = Get<ui::TMemo>("mm_constr")->Lines();
    rtl::TStringList parts;
    // SplitConnectionString drops an empty last part. For example, "A=1;B=2;" splits into "A=1"
    // and "B=2", which are shown as "A=1;" and "B=2", so the trailing ";" is lost.
    SplitConnectionString(s, parts);
    {
    const auto update = rtl::MakeScope(*lines, &rtl::TStrings::BeginUpdate, &rtl::TStrings::EndUpdate);
    lines->Clear();
    // Only parts before the last get a ";" appended (i + 1 < Count).
    for (int i = 0; i < parts.Count(); ++i) lines->Add(parts.Strings(i) + (i + 1 < parts.Count() ? ";" : ""));
    }
}

void TFrmADOAdmin::lv_DatabaseSelectItem(classes::TObject*, ui::TListItem* item, bool selected)
{
    // Deselect events (selected false) are ignored, so the memo keeps the last link shown. The
    // name is checked before a path is built.
    if (item == nullptr || !selected || !IsValidLinkName(item->Caption())) return;
    const std::string file = DataLinkFileName(item->Caption());
    std::string content;
    // A missing file is skipped silently. A file that exists but cannot be read brings up
    // CheckUDLResult's message.
    if (rtl::FileExists(file) && ReadUDLFile(file, content)) ShowConnectionString(content);
}

void TFrmADOAdmin::add_adoExecute(classes::TObject*)
{
    if (NewDataLink()) RefreshList();
}

void TFrmADOAdmin::edit_adoExecute(classes::TObject*)
{
    const std::string name = SelectedLink();
    if (name.empty()) return;
    ConfigureDataLink(this, name);
    // The memo shows what the file holds now, whether or not it was rewritten.
    std::string content;
    if (ReadUDLFile(DataLinkFileName(name), content)) ShowConnectionString(content);
}

void TFrmADOAdmin::delete_adoExecute(classes::TObject*)
{
    const std::string name = SelectedLink();
    if (name.empty()) return;
    RemoveDataLink(name);
    // RefreshList also clears the memo, so a deleted link's string does not remain on screen.
    RefreshList();
}

void TFrmADOAdmin::refresh_adoExecute(classes::TObject*) { RefreshList(); }

void TFrmADOAdmin::udplist_popupPopup(classes::TObject*)
{
    const bool selected = Get<ui::TListView>("lv_Database")->Selected() != nullptr;
    // All three menu items are enabled only while a link is selected.
    for (const char* name : {"mnu_add", "mnu_edit", "mnu_delete"}) Get<ui::TMenuItem>(name)->SetEnabled(selected);
}

void ShowADOAdministrator()
{
    // Any existing administrator is deleted first; its destructor clears FrmADOAdmin. unique_ptr
    // frees the new one after it closes.
    delete FrmADOAdmin;
    std::unique_ptr<TFrmADOAdmin> admin(new TFrmADOAdmin(&ui::Application()));
    admin->ShowModal();
}

}  // namespace app

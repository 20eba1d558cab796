/*
 * Brings the application up: CreateProgramWindows sets the title and a drawn icon, registers the
 * classes, creates the data module, wires the main window's hooks and creates the main form. It
 * also keeps a ring of folders where page sets were saved, so that a background thread can run
 * file-set recovery on them at start-up. CompareVersions checks a data-access version string
 * against a minimum.
 */
#include "app/Program.h"

#include "app/DMain.h"
#include "app/FConnect.h"
#include "app/FStartup.h"
#include "app/ProjectCommands.h"
#include "app/FMain.h"
#include "app/HelpSystem.h"
#include "app/Tips.h"
#include "designer/FDesign.h"
#include "editctrls/gkDBComb.h"
#include "editctrls/gkCheckBox.h"
#include "editctrls/gkDBDateTimePicker.h"
#include "editctrls/gkDBRichEdit.h"
#include "framedctrls/FcClasses.h"
#include "gkshared/Intl.h"
#include "gkshared/gkDataSets.h"
#include "grid/PublishedDBGrid.h"
#include "odbc/Database.h"
#include "odbc/Session.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/DbClasses.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

namespace {
// Splits on dots into numbers. A part with any non-digit, or an empty part, counts as 0, and
// digits stop being added once the value passes 1e9; "10.2b.3" gives {10, 0, 3}.
std::vector<long long> VersionParts(std::string_view text)
{
    std::vector<long long> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dot = text.find('.', pos);
        const std::string_view part = text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        long long value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') {
                value = 0;
                break;
            }
            value = value * 10 + (c - '0');
            if (value > 1000000000) break;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return parts;
}
std::string FolderValue(int i) { return "Folder" + std::to_string(i); }

std::vector<std::string> RememberedPageSetFolders(const rtl::TRegistry& registry)
{
    std::vector<std::string> folders;
    for (int i = 1; i <= kRememberedPageSetFolders; ++i)
        if (std::string folder = registry.ReadString(FolderValue(i)); !folder.empty()) folders.push_back(std::move(folder));
    return folders;
}

void RememberPageSetFolder(const std::string& folder)
{
    // The settings cannot hold a line break; the next save into such a folder recovers it.
    if (folder.find_first_of("\r\n") != std::string::npos) return;
    rtl::TRegistry registry;
    if (!registry.OpenKey(kPageSetFoldersKey, true)) return;
    const std::vector<std::string> folders = RememberedPageSetFolders(registry);
    // A folder written again and again (the preview's) changes nothing.
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
    // The values are a ring: the oldest folder gives way, "Next" names its value.
    int next = 1;
    try {
        if (registry.ValueExists("Next")) next = registry.ReadInteger("Next");
    } catch (const rtl::ERegistryException& e) {
        rtl::LogLine("page set folders", e.Message());
    }
    // A missing, unreadable or out-of-range "Next" restarts the ring at slot 1. When "Next" names
    // the last slot, that slot is written and "Next" becomes 1.
    if (next < 1 || next > kRememberedPageSetFolders) next = 1;
    registry.WriteString(FolderValue(next), folder);
    registry.WriteInteger("Next", next % kRememberedPageSetFolders + 1);
}

}  // namespace

TPageSetRecovery::TPageSetRecovery(std::vector<std::string> folders)
    : thread_([folders = std::move(folders)](std::stop_token stop) {
          for (const std::string& folder : folders) {
              if (stop.stop_requested()) return;
              rtl::RecoverFileSets(folder);
          }
      })
{
}

void TPageSetRecovery::Wait()
{
    // Joining only while joinable lets Wait be called more than once.
    if (thread_.joinable()) thread_.join();
}

std::unique_ptr<TPageSetRecovery> RecoverPageSetFolders()
{
    std::vector<std::string> folders;
    {
        rtl::TRegistry registry;
        // The key is opened without being created, so when it is missing no folders are recovered.
        // The registry is closed before the hook is set.
        if (registry.OpenKey(kPageSetFoldersKey, false)) folders = RememberedPageSetFolders(registry);
    }
    // From here on, each file-set save remembers its folder through RememberPageSetFolder, so the
    // next start recovers that folder.
    rtl::SetFileSetJournalHook(RememberPageSetFolder);
    // A folder may hold what someone else put there: neither the start nor the windows wait
    // for it. A save into a folder being recovered waits for that folder alone.
    return std::make_unique<TPageSetRecovery>(std::move(folders));
}

int CompareVersions(std::string_view a, std::string_view b)
{
    const auto pa = VersionParts(a), pb = VersionParts(b);
    // Missing parts count as 0, so "3.8" equals "3.8.0", and parts compare as numbers, so "3.10"
    // is above "3.9". The result is -1, 0 or 1.
    for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const long long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool CheckDataAccessVersion(const std::string& version, const std::string& appDir)
{
    // An older version asks whether to open the install page and returns false whatever the
    // answer.
    if (CompareVersions(version, kMinimumDataAccessVersion) >= 0) return true;
    if (ui::MessageDlg(kMissingDriverManagerQuestion, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes)
        OpenPageInBrowser(rtl::IncludeTrailingPathDelimiter(appDir) + "Help/install.html");
    return false;
}

void RegisterAppClasses()
{
    ui::RegisterUiClasses();
    db::RegisterDbClasses();
    gkshared::RegisterIntlClasses();
    grid::RegisterPublishedGridClasses();
    gkshared::RegisterDataSetClasses();
    editctrls::RegisterDateTimePickerClasses();
    editctrls::RegisterCheckBoxClasses();
    editctrls::RegisterMonthCalendarClasses();
    editctrls::RegisterComboClasses();
    editctrls::RegisterRichEditClasses();
    classes::RegisterClasses<odbc::TdbDataBase, odbc::TdbSession>();
    framedctrls::RegisterFramedClasses();
    RegisterTipsClasses();
    designer::RegisterDesignClasses();
}

ui::TPixelImage ProgramIcon()
{
    constexpr int kSize = 32;
    constexpr std::uint32_t kFrame = 0xFF1F4E79, kHeader = 0xFF9DC3E6, kCell = 0xFFFFFFFF, kClear = 0;
    ui::TPixelImage icon;
    icon.Width = icon.Height = kSize;
    icon.Pixels.assign(kSize * kSize, kFrame);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            std::uint32_t& p = icon.Pixels[static_cast<std::size_t>(y * kSize + x)];
            // Rounded corners: the two pixels nearest each corner are left out.
            const int dx = std::min(x, kSize - 1 - x), dy = std::min(y, kSize - 1 - y);
            if (dx + dy < 2) p = kClear;
            // The table: a header row and three rows of cells, ruled in the frame's colour.
            const bool inside = x >= 5 && x <= 26 && y >= 6 && y <= 26;
            // Rule lines fall at x 5, 12, 19, 26 and y 6, 11, 16, 21, 26. The header fills rows 7
            // to 10, and the cells form three bands of four rows, each split into three six-pixel
            // columns. Pixels outside the table keep the frame colour.
            const bool line = (x - 5) % 7 == 0 || y == 6 || y == 11 || y == 26 || (y > 11 && (y - 11) % 5 == 0);
            if (inside && !line) p = y < 11 ? kHeader : kCell;
        }
    return icon;
}

void CreateProgramWindows()
{
    ui::TApplication& application = ui::Application();
    application.SetHelpFile("");
    application.SetTitle("Gridweaver");
    application.SetIcon(ProgramIcon());
    // The classes are registered before the data module and main form below are created.
    RegisterAppClasses();
    new TdmMain(&application);
    // The welcome dialog ends the start-up; the Tools menu opens the data-link administrator.
    MainWindowHooks().welcomeDialog = RunWelcomeDialog;
    MainWindowHooks().adoAdministrator = ShowADOAdministrator;
    MainWindowHooks().newProject = NewProject;
    MainWindowHooks().savePages = SavePages;
    MainWindowHooks().openProject = [](const std::string& fileName) { OpenProject(fileName); };
    MainWindowHooks().saveProject = SaveProjectCommand;
    MainWindowHooks().saveProjectAs = SaveProjectAsCommand;
    // All the hooks are in place before the main form is created.
    application.CreateForm<TFrmMain>();
}

}  // namespace app

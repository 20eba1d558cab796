#pragma once
// The program block's own decisions, kept apart from main() so that they can be tested: the
// data-access version check and the creation of the program's windows.

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/Forms.h"

namespace app {

inline constexpr const char* kMinimumDataAccessVersion = "2.0";
inline constexpr const char* kMissingDriverManagerQuestion =
    "Cannot run Gridweaver without the unixODBC driver manager.\r\nDo you want to see how to install it?";

// Compares two version texts number by number ("10.0" after "2.0"; a missing part counts
// as 0, so "2" equals "2.0"; a part that is no number counts as 0): <0, 0 or >0.
int CompareVersions(std::string_view a, std::string_view b);

// The check made once before any window: true when `version` is at least "2.0". Otherwise
// asks kMissingDriverManagerQuestion (Yes, No); Yes opens the help page on installing the
// driver manager (Help/install.html of `appDir`) with the desktop's browser; answers false
// (the program then ends with exit code 0).
bool CheckDataAccessVersion(const std::string& version, const std::string& appDir);

// Application title "Gridweaver" and the program's icon, the data module, then the main
// window (the main form).
void CreateProgramWindows();

// The program's icon, drawn here rather than shipped: a table on a page, 32 by 32 pixels.
ui::TPixelImage ProgramIcon();

// The last kRememberedPageSetFolders folders page sets were written into, kept in the settings
// (values Folder1, Folder2, ... of kPageSetFoldersKey, the oldest giving way to a new one) so
// that the program's start finishes what a kill left in them.
inline constexpr const char* kPageSetFoldersKey = "Software\\Gridweaver\\PageSets";
inline constexpr int kRememberedPageSetFolders = 8;
// The recovery of the remembered folders, running on a thread of its own. Going (or Wait),
// it lets the folder being recovered finish and waits for that; the folders after it are left
// for the next start (or the next save into them). The program holds it until it ends.
class TPageSetRecovery {
public:
    explicit TPageSetRecovery(std::vector<std::string> folders);
    TPageSetRecovery(const TPageSetRecovery&) = delete;
    TPageSetRecovery& operator=(const TPageSetRecovery&) = delete;
    // Waits until every folder is recovered.
    void Wait();

private:
    std::jthread thread_;
};

// At start, before any window: reads the remembered folders from the settings and recovers
// them (rtl::RecoverFileSets) behind, off the thread that calls it, so that a folder someone
// else filled never holds up the start or the windows; then has every page set written from
// now on remember its folder. A folder the settings cannot hold (a line break in its name) is
// not remembered; the next save into it recovers it.
std::unique_ptr<TPageSetRecovery> RecoverPageSetFolders();

// The program's component classes for form descriptions (the layer's, the data layer's,
// the grid library's texts, the ODBC database and the tip of the day).
void RegisterAppClasses();

}  // namespace app

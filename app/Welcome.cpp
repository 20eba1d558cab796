/*
 * Builds the welcome dialog's list from the recent-projects file, shortens paths to a given width,
 * and turns the dialog's answer into an action. WelcomeDispatch maps an index of the list
 * WelcomeList returned back to its path, so both must see the same list.
 */
#include "app/Welcome.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

#include <exception>

namespace app {

std::string ElidePath(const std::string& path, int maxWidth, const std::function<int(std::string_view)>& width)
{
    // A path that fits is shown whole.
    if (width(path) <= maxWidth) return path;
    const std::size_t name = path.rfind('/');
    // The first folder stays ("/home/"), then the folders nearest the file.
    const std::size_t headEnd = path.size() > 1 ? path.find('/', 1) : std::string::npos;
    // The folder loop runs only when a folder lies between the first one and the file. For
    // "/home/ann/work/a.gwp" the head is "/home/...", and the tries are "/home/.../work/a.gwp" and
    // then "/home/.../a.gwp". "/home/a.gwp" skips the loop.
    if (name != std::string::npos && headEnd != std::string::npos && headEnd < name) {
        const std::string head = path.substr(0, headEnd + 1) + "...";
        for (std::size_t from = path.find('/', headEnd + 1); from != std::string::npos && from <= name;
             from = path.find('/', from + 1)) {
            const std::string shown = head + path.substr(from);
            if (width(shown) <= maxWidth) return shown;
        }
    }
    // The tail is "..." before the file name, or the whole path when it has no slash or only a
    // leading one.
    std::string tail = name == std::string::npos || name == 0 ? path : "..." + path.substr(name);
    if (width(tail) <= maxWidth) return tail;
    while (!tail.empty() && width(tail + "...") > maxWidth) tail.resize(rtl::Utf8PrevCharStart(tail, tail.size()));
    return tail + "...";
}

std::vector<std::string> WelcomeList(const std::string& historyFile, const std::string& projectsDir)
{
    std::vector<std::string> list{kMoreFiles};
    // A directory at the history path counts as existing, so its load fails and is logged, and no
    // sample list is written over it.
    if (rtl::FileExists(historyFile) || rtl::DirectoryExists(historyFile)) {
        // Read as a save of the list reads it (AddRecentProject), so that both see the same
        // lines in any file.
        rtl::TStringList lines;
        try {
            lines.LoadFromFile(historyFile);
        } catch (const std::exception& e) {
            rtl::LogLine("reading the recent projects " + historyFile, e.what());
            return list;  // unreadable: keep the file as it is, offer only "More Files..."
        }
        for (int i = 0; i < lines.Count(); ++i)
            if (!rtl::Trim(lines.Strings(i)).empty()) list.push_back(lines.Strings(i));
        return list;
    }
    // With "/opt/gw/" this gives "/opt/gw/GridweaverSample1.gwp", with no doubled slash.
    const std::string dir = rtl::ExcludeTrailingPathDelimiter(projectsDir);
    std::string text;
    for (int i = 1; i <= 3; ++i) {
        const std::string path = dir + "/GridweaverSample" + std::to_string(i) + ".gwp";
        list.push_back(path);
        text += path + "\r\n";
    }
    try {
        rtl::SaveFileAtomically(historyFile, text);
    } catch (const std::exception& e) {
        // The list is shown all the same; the next start tries again.
        rtl::LogLine("writing the recent projects " + historyFile, e.what());
    }
    return list;
}

TWelcomeAction WelcomeDispatch(const TWelcomeAnswer& answer, const std::vector<std::string>& list, std::string& path)
{
    // Cleared first, so every action but OpenProject leaves it empty.
    path.clear();
    if (!answer.ok) return TWelcomeAction::Nothing;
    // Checked before the index, so the chosen line is ignored for a new project.
    if (answer.newProject) return TWelcomeAction::NewProject;
    // With a three-entry list, index 3 or -1 gives Nothing; index 0 is "More Files...".
    if (answer.itemIndex < 0 || answer.itemIndex >= static_cast<int>(list.size())) return TWelcomeAction::Nothing;
    if (answer.itemIndex == 0) return TWelcomeAction::MoreFiles;
    path = list[static_cast<std::size_t>(answer.itemIndex)];
    return TWelcomeAction::OpenProject;
}

}  // namespace app

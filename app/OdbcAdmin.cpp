/*
 * Gives the user a way to edit ODBC data sources. It starts unixODBC's administrator when one is
 * found; otherwise it opens the user's data-source file with the desktop's opener, first creating
 * that file from a template if needed, and warns when nothing opens. The file's path comes from
 * the output of "odbcinst -j", parsed by UserDataSourceFileOf, with $HOME/.odbc.ini as the
 * fallback.
 */
#include "app/OdbcAdmin.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Process.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <cstdlib>
#include <exception>

namespace app {

std::string UserDataSourceFileOf(const std::string& output)
{
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t end = output.find('\n', pos);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(pos, end - pos);
        pos = end + 1;
        // Only lines that begin with "USER DATA SOURCES" count. For "USER DATA SOURCES..:
        // /home/u/.odbc.ini" the trimmed text after the first colon is "/home/u/.odbc.ini". A
        // matching line with no colon is passed over and the search goes on.
        if (line.rfind("USER DATA SOURCES", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos) return rtl::Trim(line.substr(colon + 1));
    }
    return {};
}

std::string UserDataSourceFile()
{
    std::string output;
    const std::string odbcinst = rtl::FindExecutable("odbcinst");
    // A missing odbcinst, a failed run or output without that line all fall back to the home file;
    // with HOME unset the path is "/.odbc.ini".
    if (!odbcinst.empty() && rtl::RunAndCapture(odbcinst, {"-j"}, output)) {
        const std::string file = UserDataSourceFileOf(output);
        if (!file.empty()) return file;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.odbc.ini";
}

std::string DataSourceFileTemplate()
{
    return "; ODBC data sources of this user, read by unixODBC.\n"
           "; Each data source is a section named after it. Remove the \"; \" in front of the\n"
           "; lines below to make a data source for a SQLite database file.\n"
           ";\n"
           "; [MySQLiteData]\n"
           "; Description = My SQLite database\n"
           "; Driver      = SQLite3\n"
           "; Database    = /home/me/data/mydata.db\n";
}

namespace {

// How long the opener of the data-source file is watched for a failure.
constexpr int kOpenerWatchMs = 1500;

std::string NoAdministratorMessage(const std::string& file)
{
    return "The ODBC Administrator could not be started: neither ODBCManageDataSourcesQ5 nor "
           "ODBCManageDataSourcesQ4 (unixODBC's data-source administrator) is installed, and the desktop's "
           "opener (xdg-open) could not open the data-source file.\r\n\r\n"
           "Your ODBC data sources are kept in the file\r\n" +
           file +
           "\r\n\r\nTo add one, open that file in a text editor and add a section named after the "
           "data source, for example:\r\n\r\n"
           "[MySQLiteData]\r\nDriver = SQLite3\r\nDatabase = /home/me/data/mydata.db\r\n\r\n"
           "The connection dialog lists it the next time it opens. A SQLite database file needs no data "
           "source: choose New Connection, Desktop database file, and Browse for the file.";
}

}  // namespace

TOdbcAdminResult ShowOdbcAdministrator()
{
    // Q5 is tried before Q4; a program that is found but fails to start falls through to the next.
    for (const char* name : {"ODBCManageDataSourcesQ5", "ODBCManageDataSourcesQ4"}) {
        const std::string program = rtl::FindExecutable(name);
        if (!program.empty() && rtl::StartDetached(program)) return TOdbcAdminResult::Administrator;
    }
    const std::string file = UserDataSourceFile();
    // An existing file is never rewritten. The folder is created first, so the save can succeed
    // where the folder does not exist yet.
    if (!rtl::FileExists(file)) {
        try {
            rtl::ForceDirectories(rtl::ExtractFilePath(file));
            rtl::SaveFileAtomically(file, DataSourceFileTemplate());
        } catch (const std::exception& e) {
            ui::MessageDlg("The ODBC data-source file " + file + " could not be created: " + e.what(), ui::mtWarning,
                           {ui::mbOK});
            // A file that cannot be created ends the attempt here, with its own warning instead of
            // the general one.
            return TOdbcAdminResult::Nothing;
        }
    }
    // The opener is watched: without a program for the file it ends at once with a failure,
    // and the user would otherwise see nothing at all.
    if (rtl::OpenWithDesktopWatched(file, kOpenerWatchMs)) return TOdbcAdminResult::DataSourceFile;
    ui::MessageDlg(NoAdministratorMessage(file), ui::mtWarning, {ui::mbOK});
    return TOdbcAdminResult::Nothing;
}

}  // namespace app

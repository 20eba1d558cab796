/*
 * Manages the data-link (.udl) files of a folder: it reads and writes them through the data
 * layer's storage calls, turns failure codes into messages, and names the links found. It keeps
 * the folder in step with the ODBC driver manager. ListOdbcDataSources names the data sources,
 * SyncOdbcDataLinks adds a link for each one that has none, and PurgeOdbcDataLinks removes links
 * whose data source DsnOfLink finds gone. It also builds SQLite connection strings and the sample
 * links.
 */
#include "app/DataLinkFiles.h"

#include <algorithm>
#include <exception>

#include "app/FMain.h"
#include "odbc/Database.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/rtl/Log.h"

namespace app {

bool ForceDataLinksDir() { return rtl::ForceDirectories(DataLinksDir()); }

std::string UDLResultMessage(db::HRESULT result)
{
    // Codes without a message give "", so CheckUDLResult fails them silently.
    switch (result) {
    case db::E_FAIL: return "A provider-specific error occurred.";
    case db::STG_E_FILENOTFOUND: return "The file was not found.";
    case db::STG_E_ACCESSDENIED:
        return "Insufficient permission to open the file.\r or The file is already open and locked for writing.";
    case db::STG_E_INVALIDHEADER: return "File is not a UDL format file.";
    case db::STG_E_INVALIDNAME: return "Invalid file name.";
    case db::E_INVALIDARG: return "FileName Error or InitializationString Error";
    default: return {};
    }
}

bool CheckUDLResult(db::HRESULT result)
{
    if (result == db::S_OK) return true;
    const std::string message = UDLResultMessage(result);
    if (!message.empty()) ui::MessageDlg(message, ui::mtError, {ui::mbOK});
    return false;
}

bool CreateUDLFile(const std::string& file, const std::string& connectionString)
{
    // CREATE_NEW is used for a new file; WriteUDLFile uses OPEN_EXISTING for one already there.
    return CheckUDLResult(db::WriteStringToStorage(file, connectionString, db::CREATE_NEW));
}

bool WriteUDLFile(const std::string& file, const std::string& connectionString)
{
    return CheckUDLResult(db::WriteStringToStorage(file, connectionString, db::OPEN_EXISTING));
}

bool ReadUDLFile(const std::string& file, std::string& connectionString)
{
    std::string text;
    if (!CheckUDLResult(db::LoadStringFromStorage(file, text))) return false;
    // connectionString is left untouched when the read fails.
    connectionString = text;
    return true;
}

void SplitConnectionString(const std::string& text, rtl::TStrings& list)
{
    list.Clear();
    std::size_t pos = 0;
    while (true) {
        // Pieces are split at each semicolon, and a trailing semicolon adds nothing: "A=1;B=2;"
        // gives "A=1" and "B=2", while "A;;B" gives "A", "" and "B".
        const std::size_t semi = text.find(';', pos);
        if (semi == std::string::npos) {
            if (pos < text.size()) list.Add(text.substr(pos));
            return;
        }
        list.Add(text.substr(pos, semi - pos));
        pos = semi + 1;
    }
}

std::vector<std::string> DataLinkNames(const std::string& folder, bool* ok)
{
    // *ok reports only whether the folder exists.
    if (ok != nullptr) *ok = rtl::DirectoryExists(folder);
    std::vector<std::string> names;
    for (const std::string& file : rtl::ListDirectory(folder, "*.udl", rtl::TListFilter::Files))
        names.push_back(file.substr(0, file.size() - 4));
    // The order ignores case, and the stable sort keeps names that differ only in case in the
    // listing's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return rtl::AnsiCompareText(a, b) < 0; });
    return names;
}

std::string OdbcLinkContent(const std::string& dataSource)
{
    return "Provider=MSDASQL.1;Persist Security Info=False;Data Source=" + dataSource;
}

TDataSourceListing ListOdbcDataSources()
{
    TDataSourceListing listing;
    try {
        rtl::TStringList list;
        odbc::TdbDataBase* database = nullptr;
        // The main window's database component does the listing when it is present; otherwise a
        // temporary one does.
        if (FrmMain != nullptr) database = dynamic_cast<odbc::TdbDataBase*>(FrmMain->FindComponent("dbDataBase1"));
        if (database != nullptr) {
            database->GetDataSources(list);
        } else {
            odbc::TdbDataBase own(nullptr);
            own.GetDataSources(list);
        }
        for (int i = 0; i < list.Count(); ++i) listing.names.push_back(list.Strings(i));
        // ok is set only after the whole list is copied.
        listing.ok = true;
    } catch (const std::exception& e) {
        // No driver manager: nothing is listed, and nothing may be judged stale.
        rtl::LogLine("listing the ODBC data sources", e.what());
        listing.names.clear();
    }
    return listing;
}

std::string DsnOfLink(const std::string& initString)
{
    const db::TConnectionParams params = db::ParseInitString(initString);
    // Non-ODBC links, links without a Data Source, and links whose Extended Properties name a
    // DRIVER or FILEDSN give "", so purging never touches them.
    if (!db::IsOdbcProvider(db::ProviderOf(initString))) return {};
    const std::string source = rtl::Trim(db::FindParam(params, "Data Source").value_or(""));
    if (source.empty()) return {};
    const db::TConnectionParams extended = db::ParseOdbcString(db::FindParam(params, "Extended Properties").value_or(""));
    if (db::FindParam(extended, "DRIVER") || db::FindParam(extended, "FILEDSN")) return {};
    // A DSN in Extended Properties outranks Data Source: "Data Source=Sales" with Extended
    // Properties "DSN=Other" gives "Other".
    if (const auto dsn = db::FindParam(extended, "DSN"); dsn && !rtl::Trim(*dsn).empty()) return rtl::Trim(*dsn);
    return source;
}

void SyncOdbcDataLinks(const TDataSourceListing& listing, const std::string& folder)
{
    if (!rtl::DirectoryExists(folder) && !rtl::ForceDirectories(folder)) {
        ui::MessageDlg(kCannotCreateLinksDir, ui::mtWarning, {ui::mbOK});
        return;
    }
    try {
        for (const std::string& name : listing.names) {
            if (!IsValidLinkName(name)) continue;  // a file of that name could land elsewhere
            const std::string file = DataLinkFileName(name, folder);
            // Existing files are never rewritten, so a link the user edited keeps its content.
            if (!rtl::FileExists(file)) CreateUDLFile(file, OdbcLinkContent(name));
        }
    } catch (const std::exception& e) {
        // The links made so far stay; the next showing tries the rest again.
        rtl::LogLine("making the data links of the data sources in " + folder, e.what());
    }
}

void SyncOdbcDataLinks() { SyncOdbcDataLinks(ListOdbcDataSources()); }

void PurgeOdbcDataLinks(const TDataSourceListing& listing, const std::string& folder)
{
    // A failed or empty listing says nothing about which data sources are gone.
    if (!listing.ok || listing.names.empty()) return;
    for (const std::string& name : DataLinkNames(folder)) {
        const std::string file = DataLinkFileName(name, folder);
        std::string init;
        if (!ReadUDLFile(file, init)) continue;
        const std::string dsn = DsnOfLink(init);
        if (dsn.empty()) continue;
        // Names are compared ignoring case, so a link to "sales" survives a listed "Sales".
        const bool listed = std::any_of(listing.names.begin(), listing.names.end(),
                                        [&](const std::string& n) { return rtl::AnsiSameText(n, dsn); });
        if (!listed) rtl::DeleteFile(file);
    }
}

void PurgeOdbcDataLinks() { PurgeOdbcDataLinks(ListOdbcDataSources()); }

std::string SQLiteConnectionString(const std::string& odbc, const std::string& database)
{
    db::TConnectionParams params = db::ParseOdbcString(odbc);
    const std::string driver = db::FindParam(params, "DRIVER").value_or("");
    // A string whose driver does not contain SQLITE, in any letter case, is replaced whole:
    // "DSN=X" with "b.db" gives DRIVER=SQLite3 and Database=b.db. A SQLite string keeps its other
    // keys.
    if (rtl::UpperCase(driver).find("SQLITE") == std::string::npos) params = {{"DRIVER", "SQLite3"}};
    // An empty database keeps whatever Database the string already had.
    if (!database.empty()) db::SetParam(params, "Database", database);
    return db::FormatOdbcString(params);
}

std::string SQLiteLinkContent(const std::string& database)
{
    return db::MakeOdbcInitString(SQLiteConnectionString("", database));
}

std::string SampleLinkContent(const std::string& dataDir, int sample)
{
    // Sample 1 gives the data directory followed by "DBSamples/Sample1.db".
    return SQLiteLinkContent(rtl::IncludeTrailingPathDelimiter(dataDir) + "DBSamples/Sample" + std::to_string(sample) +
                             ".db");
}

void CreateSampleDataLinks(const std::string& dataDir, const std::string& folder)
{
    try {
        rtl::ForceDirectories(folder);
        for (int sample = 1; sample <= 2; ++sample) {
            const std::string file = DataLinkFileName("GridweaverSample" + std::to_string(sample), folder);
            // Existing sample links are kept, and the write's result code is not checked, unlike
            // in CreateUDLFile.
            if (!rtl::FileExists(file)) db::WriteStringToStorage(file, SampleLinkContent(dataDir, sample), db::CREATE_NEW);
        }
    } catch (const std::exception& e) {
        // Not shown: the samples are a convenience.
        rtl::LogLine("making the sample data links in " + folder, e.what());
    }
}

void CreateSampleDataLinks()
{
    // Without the main window, the data directory is "Data" beside the program.
    CreateSampleDataLinks(FrmMain != nullptr ? FrmMain->DataDir
                                             : rtl::IncludeTrailingPathDelimiter(rtl::AppDir()) + "Data");
}

}  // namespace app

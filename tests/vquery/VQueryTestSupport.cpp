/*
 * Gives the visual query tests a temporary home folder for each test process, a fake schema and a
 * ready query. HomeDir makes the folder once with mkdtemp and points GRIDWEAVER_HOME at it. A
 * namespace-scope initializer forces that before any test runs, and a static object's destructor
 * removes the folder when the process ends. AddFakeTable builds tables in memory and files each
 * one in a string list under an upper-case name. QueryFixture puts the scripted dialog scope in
 * place before it makes the query and tears the two down in the reverse order.
 */
#include "VQueryTestSupport.h"

#include "platform/rtl/Registry.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace vqtest {

const std::string& HomeDir()
{
    // The static local's lambda runs only once. mkdtemp fills in the XXXXXX in place, so the
    // pattern must be a writable buffer. If mkdtemp fails, `made` is null, and the empty path is
    // both returned and exported.
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw_vquery_XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        const std::string path = made ? made : "";
        setenv("GRIDWEAVER_HOME", path.c_str(), 1);
        return path;
    }();
    return dir;
}

namespace {
// Set before any test runs: every query reads its settings from the registry when made.
const bool kHomeSet = !HomeDir().empty();

// Runs at static destruction and removes the folder only when it was made. The error_code overload
// of remove_all does not throw, so a failure at exit is ignored.
struct HomeCleanup {
    ~HomeCleanup()
    {
        std::error_code ec;
        if (kHomeSet) std::filesystem::remove_all(HomeDir(), ec);
    }
} homeCleanup;
}  // namespace

schema::TTableRef AddFakeTable(rtl::TStrings& list, const std::string& schema, const std::string& name,
                                 const std::vector<Column>& columns)
{
    auto table = std::make_shared<schema::TQADOTable>(nullptr, schema, name, "TABLE");
    int ordinal = 0;
    for (const Column& c : columns) {
        schema::TQADOField* f = table->AddField();
        f->name = c.name;
        f->dataType = c.adoType;
        // Ordinals count from 1 in column order, so the first column gets 1.
        f->ordinal = ++ordinal;
    }
    // The prefix is the upper-cased schema plus a dot, except for PUBLIC or an empty schema. So
    // table "t" is listed as "DBO.T" in schema "dbo" but as just "T" in "public" or "".
    std::string prefix = rtl::UpperCase(schema);
    if (prefix == "PUBLIC") prefix.clear();
    if (!prefix.empty()) prefix += ".";
    list.AddObject(prefix + rtl::UpperCase(name), table);
    return table;
}

QueryFixture::QueryFixture()
{
    // The scope is made before the query, so any message raised while the query is built goes to
    // the scripted dialogs.
    scope = std::make_unique<ui::TDialogServiceScope>(dialogs);
    query = std::make_unique<vquery::TmfVQuery>(nullptr);
    query->SetConnectionType(vquery::ctADO);
    query->SetQuoteChars("\"");
}

QueryFixture::~QueryFixture()
{
    // The query goes first, so messages raised while it is destroyed still meet the scripted
    // dialogs and not a missing scope.
    query.reset();
    scope.reset();
}

void QueryFixture::Table(const std::string& schema, const std::string& name, const std::vector<Column>& columns)
{
    AddFakeTable(query->TableNames(), schema, name, columns);
}

vquery::TmfVQueryField* QueryFixture::F(vquery::TmfVQueryTable* box, const std::string& fieldName)
{
    // Returns the first field whose FieldName matches exactly (case counts), or null if none does.
    for (int i = 0; i < box->Fields().Count(); ++i)
        if (box->Fields().Items(i)->FieldName == fieldName) return box->Fields().Items(i);
    return nullptr;
}

std::vector<std::string> QueryFixture::Sql() { return Lines(*query->SQL()); }

std::vector<std::string> Lines(const rtl::TStrings& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

void ClearSqlSettings()
{
    rtl::TRegIniFile ini("SQL Generator Global");
    // Erases each section that is present, so the next query made finds nothing stored and falls
    // back to its defaults.
    for (const std::string& s : ini.ReadSections()) ini.EraseSection(s);
}

}  // namespace vqtest

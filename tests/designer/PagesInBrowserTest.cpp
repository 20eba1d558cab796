// Hostile column names as picture and link columns, through the static pages and the ASP
// pages, read as Chromium reads them: no script runs, no element carries an event handler,
// and every link and picture points where its value says.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "designer/AspScript.h"
#include "designer/ColumnModel.h"
#include "designer/ExpAsp.h"
#include "designer/ExpStatic.h"
#include "designer/HtmlText.h"
#include "platform/rtl/Files.h"
#include "tests/db/MemDataSet.h"
#include "tests/designer/HostileNames.h"
#include "tests/designer/CellScript.h"
#include "tests/designer/PagesInBrowser.h"
#include "tests/support/Requires.h"

using namespace designer;
using namespace designertest;
namespace fs = std::filesystem;

namespace {

// The values every hostile column holds, one a record.
const std::vector<std::string> kValues = {"img/a b.png", "pic/\"><svg onload=alert(3001)>'.png"};
// A column whose address around its tag holds markup of its own, as a project from someone
// else may.
const std::string kTemplatePrefix = "\"><script>document.title='ran'</script><img src=x onerror=alert(3002) x=\"";

class PagesInBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PageCheckAvailable()) GW_MISSING(gwtest::kTestPackage, "the page checker was not built: no Qt WebEngine");
        for (const std::string& name : HostileColumnNames()) query.columns.push_back({name, db::ftString, 80});
        query.columns.push_back({"T", db::ftString, 80});
        for (const std::string& v : kValues) {
            std::vector<db::TVariant> row;
            for (std::size_t i = 0; i < query.columns.size(); ++i) row.emplace_back(v);
            query.AddRow(std::move(row));
        }
        query.Open();
        model.RebuildColumnList("Reset", query);
        for (int i = 0; i < model.ColumnCount(); ++i) MakePictureLink(model, i);
        const int t = model.ColumnCount() - 1;
        model.ShowDataList.Put(t, kTemplatePrefix + FieldTag("T"));
        model.UrlList.Put(t, kTemplatePrefix + FieldTag("T"));
        settings.title = "Hostile names";
        settings.split = false;
        settings.frames = false;
        ASSERT_TRUE(dir.isValid());
        out = dir.path().toStdString();
    }
    // What every record's links and pictures must point at, in page order.
    std::vector<std::string> Expected() const
    {
        std::vector<std::string> addresses;
        for (const std::string& v : kValues) {
            for (std::size_t i = 0; i + 1 < query.columns.size(); ++i) addresses.push_back(PercentEncode(v, TUrlPart::Path));
            addresses.push_back(kTemplatePrefix + PercentEncode(v, TUrlPart::Path));
        }
        return addresses;
    }

    dbtest::TMemDataSet query;
    TColumnModel model;
    QTemporaryDir dir;
    fs::path out;
    TPageSettings settings;
};

TEST_F(PagesInBrowser, StaticPages)
{
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        settings.style = style;
        query.First();
        ExportHtmlPages(THtmlExport{settings, model, query, {}, ""}, (out / "Sales.html").string());
        const std::vector<TBrowserReading> pages = ReadInBrowser({(out / "Sales.html").string()});
        ASSERT_EQ(pages.size(), 1u);
        ExpectNothingRan(pages[0]);
        EXPECT_EQ(pages[0].title, "Hostile names");
        EXPECT_EQ(pages[0].hrefs, Expected());
        EXPECT_EQ(pages[0].srcs, Expected());
    }
}

// ---- The server-side pages ---------------------------------------------------------------------


TEST_F(PagesInBrowser, AspPages)
{
    TAspPageSettings asp;
    static_cast<TPageSettings&>(asp) = settings;
    asp.connectionString = "DSN=x";
    asp.sqlLines = {"SELECT * FROM t"};
    query.First();
    ExportAspPages(asp, model, query, (out / "Sales.asp").string(), "");
    // The page around the script, as a browser gets it with every script block's output left out.
    std::string page = rtl::ReadFileToString((out / "Sales.asp").string());
    for (std::size_t open; (open = page.find("<%")) != std::string::npos;) {
        const std::size_t close = page.find("%>", open);
        ASSERT_NE(close, std::string::npos);
        page.erase(open, close + 2 - open);
    }
    rtl::WriteStringToFile((out / "static.html").string(), page);
    // The rows as the script writes them, one record after the other.
    std::vector<std::string> fieldNames;
    for (const auto& c : query.columns) fieldNames.push_back(c.name);
    const TAspScriptBuilder script(model, fieldNames);
    std::string rows = "<html><head><title>rows</title></head><body><table>";
    for (const std::string& v : kValues) {
        std::map<std::string, std::string> record;
        for (int i = 0; i < model.ColumnCount(); ++i) record[model.Key(i)] = record[fieldNames[static_cast<std::size_t>(i)]] = v;
        TCellScript cells(record);
        rows += "<tr>";
        for (int i = 0; i < model.ColumnCount(); ++i) rows += cells.Run(script.BuildAspCell(i));
        rows += "</tr>";
    }
    rows += "</table></body></html>";
    rtl::WriteStringToFile((out / "rows.html").string(), rows);

    const std::vector<TBrowserReading> pages = ReadInBrowser({(out / "static.html").string(), (out / "rows.html").string()});
    ASSERT_EQ(pages.size(), 2u);
    for (const TBrowserReading& p : pages) ExpectNothingRan(p);
    EXPECT_EQ(pages[0].title, "Hostile names");
    EXPECT_EQ(pages[1].hrefs, Expected());
    EXPECT_EQ(pages[1].srcs, Expected());
}

}  // namespace

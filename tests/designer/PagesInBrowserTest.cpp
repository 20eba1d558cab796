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

// The statements of one cell as the ASP host runs them, over one record: if/else/end if on
// `Rs("K") <> ""` and `GwSafeLink(X)`, assignments and Response.Write of expressions built
// of literals, variables and the calls GwUrl(Rs("K"), component) and GwHtml(Rs("K")) joined
// by "&". GwUrl, GwHtml and GwSafeLink stand for the routines the page declares, which do
// what PercentEncode (with "&" for the attribute), HtmlEscape and IsSafeLinkAddress do.
class TCellScript {
public:
    TCellScript(const std::map<std::string, std::string>& record) : record_(record)
    {
        vars_["CssClass"] = "\"TrOdd\"";
    }

    std::string Run(std::string_view script)
    {
        std::string written;
        std::vector<bool> active{true};
        std::size_t at = 0;
        while (at < script.size()) {
            std::size_t end = script.find_first_of("\r\n", at);
            if (end == std::string_view::npos) end = script.size();
            std::string line(script.substr(at, end - at));
            at = end + 1;
            line.erase(0, line.find_first_not_of(" \t"));
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (line.empty()) continue;
            if (line.starts_with("if ") && line.ends_with(" then")) {
                const bool cond = Condition(line.substr(3, line.size() - 8));
                active.push_back(active.back() && cond);
            } else if (line == "else") {
                const bool outer = active[active.size() - 2];
                active.back() = outer && !active.back();
            } else if (line == "end if") {
                active.pop_back();
            } else if (line.starts_with("Response.Write ")) {
                if (active.back()) written += Eval(line.substr(15));
            } else if (const std::size_t eq = line.find(" = "); eq != std::string::npos) {
                if (active.back()) vars_[line.substr(0, eq)] = Eval(line.substr(eq + 3));
            } else {
                ADD_FAILURE() << "a statement the cell should not hold: " << line;
            }
        }
        return written;
    }

private:
    bool Condition(const std::string& c)
    {
        pos_ = 0;
        text_ = c;
        if (c.starts_with("GwSafeLink(")) {
            pos_ = 11;
            const std::string url = Term();
            return IsSafeLinkAddress(url);
        }
        const std::size_t ne = c.find(" <> \"\"");
        EXPECT_NE(ne, std::string::npos) << c;
        text_ = c.substr(0, ne);
        return !Field().empty();
    }
    std::string Eval(const std::string& e)
    {
        text_ = e;
        pos_ = 0;
        std::string value = Term();
        for (Skip(); pos_ < text_.size() && text_[pos_] == '&'; Skip()) {
            ++pos_;
            value += Term();
        }
        EXPECT_EQ(pos_, text_.size()) << "not read: " << text_.substr(pos_);
        return value;
    }
    void Skip()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    std::string Literal()
    {
        std::string s;
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != '"') {
                s += text_[pos_];
            } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                s += '"';
                ++pos_;
            } else {
                ++pos_;
                return s;
            }
        }
        ADD_FAILURE() << "a literal without its end: " << text_;
        return s;
    }
    std::string Word()
    {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) ++pos_;
        return text_.substr(from, pos_ - from);
    }
    // Rs("KEY"): the record's value of that field.
    std::string Field()
    {
        Skip();
        EXPECT_EQ(Word(), "Rs");
        ++pos_;  // (
        // The name, a literal that vbCrLf, vbCr and vbLf may join.
        std::string key = Term();
        for (Skip(); text_[pos_] == '&'; Skip()) {
            ++pos_;
            key += Term();
        }
        ++pos_;  // )
        const auto it = record_.find(key);
        EXPECT_NE(it, record_.end()) << key;
        return it == record_.end() ? "" : it->second;
    }
    std::string Term()
    {
        Skip();
        if (text_[pos_] == '"') return Literal();
        const std::string word = Word();
        if (word == "GwUrl") {
            ++pos_;  // (
            const std::string value = Field();
            ++pos_;  // ,
            const bool component = Word() == "True";
            ++pos_;  // )
            std::string encoded;
            AppendPercentEncodedAttribute(encoded, value, component ? TUrlPart::Component : TUrlPart::Path);
            return encoded;
        }
        if (word == "GwHtml") {
            ++pos_;
            const std::string value = Field();
            ++pos_;
            return HtmlEscape(value);
        }
        if (word == "vbCrLf") return "\r\n";
        if (word == "vbCr") return "\r";
        if (word == "vbLf") return "\n";
        const auto it = vars_.find(word);
        EXPECT_NE(it, vars_.end()) << "unknown: " << word << " in " << text_;
        return it == vars_.end() ? "" : it->second;
    }

    const std::map<std::string, std::string>& record_;
    std::map<std::string, std::string> vars_;
    std::string text_;
    std::size_t pos_ = 0;
};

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

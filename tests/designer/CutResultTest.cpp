// The design window on the PostgreSQL test server (GW_PG_PORT) through a proxy that cuts its
// connections: the grid's reading of a large result is cut by the lost connection, and every
// way of writing pages afterwards either writes the whole result (every row, checked against
// the table) or refuses with the message, leaving the earlier set byte for byte.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "designer/FDesign.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "framedctrls/FcCmboBx.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/rtl/Files.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/db/FrozenServer.h"
#include "tests/designer/DesignWindowFixture.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/Requires.h"
#include "tests/support/Waits.h"

using namespace designer;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 30000;
constexpr int kPerPage = 1000;

// The files of `folder` and their bytes.
using gwtest::FilesUnder;

// The ids of the records the data pages `base`NN.html of `folder` show, page after page.
std::vector<int> IdsOnPages(const std::string& folder, const std::string& base)
{
    std::map<int, std::string> pages;
    const std::regex pageName(base + "([0-9]+)\\.html");
    for (const auto& f : fs::directory_iterator(folder)) {
        std::smatch m;
        const std::string name = f.path().filename().string();
        if (std::regex_match(name, m, pageName)) pages[std::stoi(m[1])] = rtl::ReadFileToString(f.path().string());
    }
    std::vector<int> ids;
    const std::regex cell(">n([0-9]+)<");
    for (const auto& [number, text] : pages)
        for (std::sregex_iterator it(text.begin(), text.end(), cell), end; it != end; ++it) ids.push_back(std::stoi((*it)[1]));
    return ids;
}

class DesignWindowAfterACutReading : public test_support::DesignWindowFixture,
                                     public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        const auto init = dbtest::PgInitString();
        if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
        direct_.SetLoginPrompt(false);
        direct_.SetConnectionString(*init);
        try {
            direct_.Open();
        } catch (const rtl::Exception& e) {
            GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
        }
        table_ = "gw_cut_pages_" + std::to_string(::getpid());
        direct_.Execute("DROP TABLE IF EXISTS " + table_);
        direct_.Execute("CREATE TABLE " + table_ + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        direct_.Execute("INSERT INTO " + table_ + " SELECT g, 'n' || g FROM generate_series(1, " +
                        std::to_string(kRows) + ") g");
        ASSERT_TRUE(proxy_.Start(std::atoi(std::getenv("GW_PG_PORT"))));
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(*dbtest::PgInitString(std::to_string(proxy_.Port())));
        conn_.Open();
        host_.setStatus = [this](const std::string& text) { status_ = text; };
        // What the application would show of an exception that ends an event.
        ui::Application().OnException = [this](classes::TObject*, const std::exception& e) { shown_.push_back(e.what()); };
    }
    void TearDown() override
    {
        DesignWindowFixture::TearDown();
        conn_.Close();
        if (direct_.Connected()) direct_.Execute("DROP TABLE IF EXISTS " + table_);
    }
    std::string LastWarning() const
    {
        for (auto it = dialogs_.Asked().rbegin(); it != dialogs_.Asked().rend(); ++it)
            if (it->kind == ui::TScriptedDialogs::TKind::Message && it->message.type == ui::mtWarning)
                return it->message.text;
        return "";
    }

    db::TADOConnection direct_{nullptr};  // straight to the server: the table and its checks
    gwtest::TCuttingProxy proxy_;
    db::TADOConnection conn_{nullptr};  // the window's, through the proxy
    std::string table_;
    std::string status_;
    std::vector<std::string> shown_;
};

TEST_P(DesignWindowAfterACutReading, WritesTheWholeResultOrRefusesAndLeavesTheEarlierSet)
{
    const std::string how = GetParam();
    TFrmDesign& w = Open(&conn_);
    w.C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    w.C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(kPerPage);
    w.C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT id, name FROM " + table_ + " ORDER BY id");
    w.C<ui::TPageControl>("pc_getdata")->SelectTabByUser(1);
    w.C<ui::TPageControl>("pc_getdata")->SelectTabByUser(2);
    db::TADOQuery* query = w.Query();
    ASSERT_TRUE(query->Active());
    ASSERT_FALSE(query->AllRowsRead());

    const bool preview = how == std::string("Preview");
    const bool server = how == std::string("ServerPages");
    const std::string folder = root_ + (preview ? "/Temp" : "/out");
    const std::string base = preview ? "Temp" : "pages";
    fs::create_directories(folder);
    // `warnings`: the warnings answered after the file is chosen (and its replacing confirmed).
    const auto write = [&](int warnings) {
        status_.clear();
        const std::string file = folder + "/" + base + (server ? ".asp" : ".html");
        if (!preview) {
            const bool replacing = rtl::FileExists(file);
            dialogs_.AnswerFile(file, server ? 2 : 1);
            if (replacing) dialogs_.AnswerMessage(ui::mrYes);
        }
        for (int i = 0; i < warnings; ++i) dialogs_.AnswerMessage(ui::mrOk);
        if (preview)
            w.RefreshPreview();
        else
            w.SaveActionExecute(&w);
        // A tick hands the preview's writing thread a part: it is waited for before the next.
        for (int i = 0; i < 100000 && w.ExportRunning(); ++i) {
            w.ExportTimer()->Timer();
            ASSERT_TRUE(w.WaitBehind(std::chrono::milliseconds(gwtest::kHangMs)));
        }
        ASSERT_FALSE(w.ExportRunning());
    };
    const std::string whole = std::to_string(kRows) + " records are exported!";
    const auto expectWhole = [&] {
        EXPECT_EQ(status_, whole);
        if (server) return;  // server pages hold no rows: their count is the result's
        const std::vector<int> ids = IdsOnPages(folder, base);
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kRows));
        for (int i = 0; i < kRows; ++i)
            if (ids[static_cast<std::size_t>(i)] != i + 1) FAIL() << "record " << i + 1 << " shows id " << ids[i];
    };
    write(0);
    expectWhole();
    const auto earlier = FilesUnder(folder);
    ASSERT_FALSE(earlier.empty());
    // The grid's query opened again, holding the first rows only (server pages count them all).
    query->Close();
    w.C<ui::TPageControl>("pc_getdata")->SelectTabByUser(1);
    w.C<ui::TPageControl>("pc_getdata")->SelectTabByUser(2);
    ASSERT_TRUE(query->Active());
    ASSERT_FALSE(query->AllRowsRead());

    // The server goes: every connection is dropped, and none is taken until it is back. The
    // grid's reading of the rest fails as the row timer reads on, and says so.
    proxy_.SetRefusing(true);
    proxy_.CutAll();
    ASSERT_NE(w.RowTimer(), nullptr);
    w.RowTimer()->Timer();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_NE(shown_[0].find("connection"), std::string::npos) << shown_[0];
    EXPECT_TRUE(query->ReadingCut());
    EXPECT_EQ(status_, "");

    // While it is away the pages cannot be read afresh: refused with the message, the earlier
    // set as it was.
    write(2);
    EXPECT_EQ(LastWarning(), kCanNotSavePages);
    EXPECT_EQ(status_.find("exported"), std::string::npos) << status_;
    EXPECT_TRUE(FilesUnder(folder) == earlier) << "the earlier set changed";

    // Back, the pages read the whole result afresh.
    proxy_.SetRefusing(false);
    write(0);
    expectWhole();
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, DesignWindowAfterACutReading, ::testing::Values("SavePages", "Preview", "ServerPages"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

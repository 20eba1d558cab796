// The grid's export over a query whose reading was cut by a lost connection (the PostgreSQL test
// server through a proxy that drops the link, and the SQLite file's link closed under the
// query): the rows read before the loss are never written as the result. Every type of export
// refuses with the loss's message and leaves the earlier file byte for byte; the query opened
// again exports every row of the table.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "grid/GridExport.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/db/OdbcConnection.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Forms.h"
#include "tests/db/FrozenServer.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/SampleQuery.h"
#include "tests/support/CuttingProxy.h"
#include "tests/support/Requires.h"

namespace {

using namespace grid;

// The ids of the records a delimited text export holds, line after line (the title line left out).
std::vector<int> IdsInText(const std::string& text)
{
    std::vector<int> ids;
    std::istringstream lines(text);
    std::string line;
    const std::regex record("^\"?([0-9]+)\"?,");
    std::getline(lines, line);  // the titles
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, record)) ids.push_back(std::stoi(m[1]));
    }
    return ids;
}

// How the query's link is lost while the rest of its rows are still to be read, and how it
// comes back.
struct TCut {
    virtual ~TCut() = default;
    virtual db::TADOQuery& Query() = 0;
    virtual db::TDataSource& Source() = 0;
    virtual void Lose() = 0;
    virtual void Restore() = 0;
};

// The SQLite file's link closed under the query.
struct TSqliteCut : TCut {
    explicit TSqliteCut(int rows) : many(rows) {}
    db::TADOQuery& Query() override { return many.query; }
    db::TDataSource& Source() override { return many.source; }
    void Lose() override { many.conn.OdbcConnection().Disconnect(); }
    void Restore() override { many.conn.Open(); }
    gridtest::TManyRowsQuery many;
};

// The PostgreSQL server's link dropped by the network, none taken until it is restored.
struct TPostgresCut : TCut {
    TPostgresCut(int rows, const std::string& init)
    {
        direct.SetLoginPrompt(false);
        direct.SetConnectionString(init);
        direct.Open();
        table = "gw_cut_export_" + std::to_string(::getpid());
        direct.Execute("DROP TABLE IF EXISTS " + table);
        direct.Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        direct.Execute("INSERT INTO " + table + " SELECT g, 'row ' || g FROM generate_series(1, " +
                       std::to_string(rows) + ") g");
        EXPECT_TRUE(proxy.Start(std::atoi(std::getenv("GW_PG_PORT"))));
        conn.SetLoginPrompt(false);
        conn.SetConnectionString(*dbtest::PgInitString(std::to_string(proxy.Port())));
        conn.Open();
        query.SetConnection(&conn);
        query.SQL()->SetText("SELECT id, name FROM " + table + " ORDER BY id");
        source.SetDataSet(&query);
    }
    ~TPostgresCut() override
    {
        query.Close();
        conn.Close();
        direct.Execute("DROP TABLE IF EXISTS " + table);
    }
    db::TADOQuery& Query() override { return query; }
    db::TDataSource& Source() override { return source; }
    void Lose() override
    {
        proxy.SetRefusing(true);
        proxy.CutAll();
    }
    void Restore() override { proxy.SetRefusing(false); }
    db::TADOConnection direct{nullptr};
    gwtest::TCuttingProxy proxy;
    db::TADOConnection conn{nullptr};
    db::TADOQuery query{nullptr};
    db::TDataSource source{nullptr};
    std::string table;
};

class CutResultExport : public gridtest::TGridFixture<TgkDBGrid>, public ::testing::WithParamInterface<const char*> {
public:
    void SetUp() override
    {
        TGridFixture::SetUp();
        char folder[] = "/tmp/gw-cut-export-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        dir = folder;
    }
    void TearDown() override
    {
        if (cut) grid->SetDataSource(nullptr);
        cut.reset();
        TGridFixture::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
    std::unique_ptr<TCut> cut;
};

TEST_P(CutResultExport, RefusesTheRowsReadBeforeTheLossAndExportsTheWholeOnceOpenedAgain)
{
    constexpr int kRows = 20000;
    if (GetParam() == std::string("PostgreSQL")) {
        const auto init = dbtest::PgInitString();
        if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
        try {
            cut = std::make_unique<TPostgresCut>(kRows, *init);
        } catch (const rtl::Exception& e) {
            GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
        }
    } else {
        cut = std::make_unique<TSqliteCut>(kRows);
    }
    db::TADOQuery& query = cut->Query();
    grid->SetDataSource(&cut->Source());
    form->Show();
    query.Open();
    ASSERT_FALSE(query.AllRowsRead());
    TgkExportOptions& options = *grid->ExportOptions();
    const std::string file = dir + "/out.txt";
    options.SetFileName(file);
    options.SetOptions(kDefaultExportSaveOptions);
    options.SetDelimiter(",");
    options.SetExportType(gkgetTxt);
    options.Save();
    const std::string earlier = rtl::ReadFileToString(file);
    ASSERT_EQ(IdsInText(earlier).size(), static_cast<std::size_t>(kRows));

    // The export read every row: opened again, the query holds the first ones only. The link
    // goes; the next rows wanted are refused with the loss's message.
    query.Close();
    query.Open();
    ASSERT_FALSE(query.AllRowsRead());
    query.MoveBy(5);
    cut->Lose();
    EXPECT_THROW(query.ReadMoreRows(kRows), db::EDatabaseError);
    EXPECT_TRUE(query.ReadingCut());
    for (TgkGridExportType type : {gkgetTxt, gkgetHTML, gkgetSYLK}) {
        SCOPED_TRACE(static_cast<int>(type));
        options.SetExportType(type);
        try {
            options.Save();
            ADD_FAILURE() << "the rows read before the loss were exported";
        } catch (const db::EDatabaseError& e) {
            EXPECT_NE(e.Message().find("connection"), std::string::npos) << e.Message();
        }
        EXPECT_TRUE(rtl::ReadFileToString(file) == earlier) << "the earlier file changed";
        EXPECT_EQ(query.FieldByName("id")->AsInteger(), 6) << "the grid's record";
    }

    cut->Restore();
    query.Close();
    query.Open();
    options.SetExportType(gkgetTxt);
    options.Save();
    const std::vector<int> ids = IdsInText(rtl::ReadFileToString(file));
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) ASSERT_EQ(ids[static_cast<std::size_t>(i)], i + 1);
}

INSTANTIATE_TEST_SUITE_P(Links, CutResultExport, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

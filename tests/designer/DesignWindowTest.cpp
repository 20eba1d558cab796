// The design window without a screen, on the SQLite sample through the ODBC connection: the
// flow between the tabs (questions, failed opens undoing the change), the status bar, the
// column list and the grid's list, the refresh notice, colour schemes ("Custom", saves), layout
// styles, the settings record read from the controls and Save Pages with its failures.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "designer/FDesign.h"
#include "tests/designer/DesignWindowFixture.h"
#include "tests/db/RestartingServer.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "framedctrls/FcCmboBx.h"
#include "gkshared/GridRoutines.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/Fields.h"
#include "platform/classes/Font.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbClasses.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/FrozenServer.h"
#include "designer/AspScript.h"
#include "designer/ColumnModel.h"
#include "tests/designer/CellScript.h"
#include "tests/designer/HostileNames.h"
#include "tests/designer/PagesInBrowser.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/Requires.h"
#include "tests/support/Waits.h"
#include "vquery/VQuery.h"

using namespace designer;
namespace fs = std::filesystem;

namespace {

using test_support::kShare;

class DesignWindow : public test_support::DesignWindowFixture {
protected:
    void SetUp() override
    {
        DesignWindowFixture::SetUp();
        std::filesystem::copy_file(kShare + "/Data/DBSamples/Sample1.db", root_ + "/Sample1.db");
        conn_.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + root_ + "/Sample1.db"));
        conn_.SetLoginPrompt(false);
        conn_.Open();
        host_.setStatus = [this](const std::string& text) { status_ = text; };
    }
    TFrmDesign& Open() { return DesignWindowFixture::Open(&conn_); }
    void AddTable(const std::string& name)
    {
        auto* tables = w_->C<ui::TListBox>("lb_tables");
        tables->SetItemIndex(tables->Items()->IndexOf(name));
        ASSERT_GE(tables->ItemIndex(), 0) << name;
        w_->lb_tablesDblClick(tables);
    }
    // The products table on the Preview & Save tab, with a folder "out" to save pages into.
    void OpenProductsToSave()
    {
        Open();
        SetSql("SELECT * FROM products");
        Tab("pc_main", 1);
        std::filesystem::create_directories(root_ + "/out");
    }
    std::string Sql() const { return w_->EditorSql(); }
    void SetSql(const std::string& sql) { w_->C<editor::TTextMemo>("mm_sql")->Lines()->SetText(sql); }
    ui::TPageControl* Pages(const char* name) const { return w_->C<ui::TPageControl>(name); }
    // The user's click on a tab.
    void Tab(const char* control, int index) { Pages(control)->SelectTabByUser(index); }
    // How often `text` was asked (from question number `from` on).
    int Questions(const std::string& text, std::size_t from = 0) const
    {
        int n = 0;
        for (std::size_t i = from; i < dialogs_.Asked().size(); ++i)
            if (dialogs_.Asked()[i].message.text == text) ++n;
        return n;
    }
    std::string LastWarning() const
    {
        for (auto it = dialogs_.Asked().rbegin(); it != dialogs_.Asked().rend(); ++it)
            if (it->kind == ui::TScriptedDialogs::TKind::Message && it->message.type == ui::mtWarning) return it->message.text;
        return "";
    }

    db::TADOConnection conn_{nullptr};
    std::string status_;
};

// ---- Tab flow ----------------------------------------------------------------------------------

TEST_F(DesignWindow, TabFlowEdgeCases)
{
    struct Case {
        const char* name;
        const char* table;       // a table in the builder, or nullptr
        const char* editor;      // the editor's text before
        int from, to;            // pc_getdata pages
        bool answerYes;          // the answer when asked
        int asked;               // questions expected
        int pageAfter;
        const char* sqlAfter;    // a text the editor then holds
    };
    const Case cases[] = {
        {"view SQL fills an empty editor silently", "ORDERS", "", 0, 1, true, 0, 1, "orders"},
        {"view SQL asks over typed SQL, No keeps it", "ORDERS", "SELECT * FROM customers", 0, 1, false, 1, 1, "customers"},
        {"view SQL asks over typed SQL, Yes replaces", "ORDERS", "SELECT * FROM customers", 0, 1, true, 1, 1, "orders"},
        {"view data from view SQL never asks", "ORDERS", "SELECT * FROM customers", 1, 2, true, 0, 2, "customers"},
        {"view data from the builder asks", "ORDERS", "SELECT * FROM customers", 0, 2, true, 1, 2, "orders"},
        {"view data with typed SQL and no table", nullptr, "SELECT * FROM products", 0, 2, true, 0, 2, "products"},
        {"a failed open goes back to the page before", nullptr, "SELECT * FROM nowhere", 1, 2, true, 0, 1, "nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = dialogs_.Asked().size();
        delete w_;
        Open();
        if (c.table) AddTable(c.table);
        SetSql(c.editor);
        Pages("pc_getdata")->SetActivePageIndex(c.from);
        w_->PreviousGetDataPage = c.from;
        for (int i = 0; i < c.asked; ++i) dialogs_.AnswerMessage(c.answerYes ? ui::mrYes : ui::mrNo);
        if (std::string(c.sqlAfter) == "nowhere") dialogs_.AnswerMessage(ui::mrOk);
        Tab("pc_getdata", c.to);
        EXPECT_EQ(Questions(kReplaceSqlQuestion, before), c.asked);
        EXPECT_EQ(Pages("pc_getdata")->ActivePageIndex(), c.pageAfter);
        EXPECT_EQ(w_->PreviousGetDataPage, c.pageAfter);
        EXPECT_NE(Sql().find(c.sqlAfter), std::string::npos) << Sql();
        EXPECT_TRUE(dialogs_.Unexpected().empty());
    }
}

TEST_F(DesignWindow, TheQuestionIsAskedOncePerChangeOfTheBuildersSql)
{
    Open();
    AddTable("ORDERS");
    SetSql("SELECT * FROM customers");
    dialogs_.AnswerMessage(ui::mrNo);
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 0);
    Tab("pc_getdata", 1);  // the same builder SQL: no second question
    EXPECT_EQ(Questions(kReplaceSqlQuestion), 1);
    Tab("pc_getdata", 0);
    w_->cmd_clearExecute(w_);
    AddTable("CUSTOMERS");  // the builder's SQL changed
    dialogs_.AnswerMessage(ui::mrNo);
    Tab("pc_getdata", 1);
    EXPECT_EQ(Questions(kReplaceSqlQuestion), 2);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// Each table added by a double click gets a box of its own place, clear of the others.
TEST_F(DesignWindow, TablesAddedByDoubleClickDoNotCoverEachOther)
{
    Open();
    auto* vq = w_->C<vquery::TmfVQuery>("VisualQuery");
    const char* names[] = {"ORDERS", "CUSTOMERS", "PRODUCTS", "ORDERS", "CUSTOMERS", "PRODUCTS", "ORDERS"};
    for (const char* name : names) AddTable(name);
    ASSERT_EQ(vq->GetTableCount(), static_cast<int>(std::size(names)));
    // The first where it always went: a little right and down by its place in the list.
    const int first = w_->C<ui::TListBox>("lb_tables")->Items()->IndexOf("ORDERS");
    EXPECT_EQ(vq->GetTable(0)->Left(), 10 + 2 * first);
    EXPECT_EQ(vq->GetTable(0)->Top(), 10 + 2 * first);
    for (int i = 0; i < vq->GetTableCount(); ++i) {
        const ui::TRect r = vq->GetTable(i)->BoundsRect();
        EXPECT_LE(r.Right, std::max(vq->ClientWidth(), r.Width() + 10)) << i << " stays in the visible width";
        for (int k = 0; k < i; ++k) {
            const ui::TRect o = vq->GetTable(k)->BoundsRect();
            const bool apart = r.Left >= o.Right || o.Left >= r.Right || r.Top >= o.Bottom || o.Top >= r.Bottom;
            EXPECT_TRUE(apart) << "box " << i << " covers box " << k;
        }
    }
}

// A result larger than the open reads shows its first rows at once; the status bar stays empty
// (never a count short of the result's) while the rest is read a part per tick of the row
// timer, then shows the whole count. An export that reads the rest itself keeps its own count.
TEST_F(DesignWindow, ViewDataOfALargeResultShowsTheCountOnceTheRestIsRead)
{
    constexpr int kRows = 40000;
    conn_.Execute("CREATE TABLE many (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    conn_.Execute("INSERT INTO many WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                  std::to_string(kRows) + ") SELECT x, 'n' || x FROM c");
    std::vector<std::string> shown;
    host_.setStatus = [&](const std::string& text) {
        status_ = text;
        shown.push_back(text);
    };
    Open();
    SetSql("SELECT * FROM many");
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    db::TADOQuery* query = w_->Query();
    ASSERT_TRUE(query->Active());
    EXPECT_FALSE(query->AllRowsRead());
    EXPECT_EQ(status_, "");
    ASSERT_NE(w_->RowTimer(), nullptr);
    int ticks = 0;
    while (w_->RowTimer()->Enabled() && ticks < 100) {
        w_->RowTimer()->Timer();
        ++ticks;
    }
    EXPECT_GT(ticks, 1) << "read in parts";
    EXPECT_TRUE(query->AllRowsRead());
    EXPECT_EQ(status_, std::to_string(kRows) + " records");
    for (const std::string& text : shown)
        EXPECT_TRUE(text.empty() || text == status_) << "a count short of the result's: " << text;

    query->Close();
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    ASSERT_TRUE(w_->RowTimer()->Enabled());
    ASSERT_TRUE(w_->ExportHtmlPages(root_ + "/Temp/all.html"));
    // The export runs on past its first part; the rows are read on once it is done.
    for (int i = 0; i < 1000 && w_->ExportRunning(); ++i) {
        w_->RowTimer()->Timer();
        w_->ExportTimer()->Timer();
    }
    EXPECT_FALSE(w_->ExportRunning());
    EXPECT_EQ(status_, std::to_string(kRows) + " records are exported!");
    ticks = 0;
    while (w_->RowTimer()->Enabled() && ticks < 100) {
        w_->RowTimer()->Timer();
        ++ticks;
    }
    EXPECT_TRUE(query->AllRowsRead());
    EXPECT_EQ(status_, std::to_string(kRows) + " records are exported!");
}

TEST_F(DesignWindow, ViewDataShowsTheRecordCountAndBadSqlWarnsWithTheDriversText)
{
    Open();
    SetSql("SELECT * FROM orders");
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    EXPECT_TRUE(w_->Query()->Active());
    EXPECT_EQ(status_, "200 records");
    // The grid reaches the query through the library's own data source, which the library
    // knows by its class.
    db::TDataSource* source = w_->C<grid::TgkDBGrid>("data_grid")->DataSource();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(gkshared::gkIsClass(source, "TgkDataSource"));
    EXPECT_EQ(source->DataSet(), w_->Query());

    SetSql("SELECT * FROM no_such_table");
    dialogs_.AnswerMessage(ui::mrOk);
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    EXPECT_NE(LastWarning().find("no_such_table"), std::string::npos) << LastWarning();
    EXPECT_EQ(Pages("pc_getdata")->ActivePageIndex(), 1);
    EXPECT_FALSE(w_->Query()->Active());
}

TEST_F(DesignWindow, PreviewAndSaveBuildsThePreviewAndAFailedOpenStaysOnGetData)
{
    Open();
    SetSql("SELECT * FROM bad_table");
    dialogs_.AnswerMessage(ui::mrOk);
    Tab("pc_main", 1);
    EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 0);
    EXPECT_FALSE(rtl::FileExists(host_.tempHtmlFile));

    SetSql("SELECT customer_id, company, city FROM customers");
    Tab("pc_main", 1);
    EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 1);
    EXPECT_TRUE(rtl::FileExists(host_.tempHtmlFile));
    EXPECT_EQ(w_->PreviewPage(), host_.tempHtmlFile);
    EXPECT_EQ(status_, "30 records are exported!");
    EXPECT_EQ(w_->Columns().ColumnCount(), 3);
    // The first open of a new document loaded "Simple" and listed the fonts, choosing none:
    // the pages fall back to the style sheet's default.
    EXPECT_EQ(w_->C<ui::TComboBox>("cbxTemplate")->Text(), "Simple");
    auto* fonts = w_->C<ui::TComboBox>("HTMLDefaultFont");
    EXPECT_GT(fonts->Items()->Count(), 0);
    EXPECT_EQ(fonts->ItemIndex(), -1);
    EXPECT_NE(rtl::ReadFileToString(root_ + "/Temp/Temp.css").find("font-family: Arial;"), std::string::npos);

    // Open with the same SQL: not reopened, the preview is still written again.
    int opens = 0;
    const auto afterOpen = w_->Query()->AfterOpen;
    w_->Query()->AfterOpen = [&, afterOpen](db::TDataSet* d) {
        ++opens;
        afterOpen(d);
    };
    fs::remove(host_.tempHtmlFile);
    Tab("pc_preview", TFrmDesign::pgBackToGetData);
    EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 0);
    EXPECT_EQ(Pages("pc_preview")->ActivePageIndex(), 0);
    Tab("pc_getdata", TFrmDesign::pgGotoPreview);
    EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 1);
    EXPECT_EQ(Pages("pc_getdata")->ActivePageIndex(), 0);
    EXPECT_EQ(opens, 0);
    EXPECT_TRUE(rtl::FileExists(host_.tempHtmlFile));
    EXPECT_FALSE(w_->DataControlsDisabled());
    EXPECT_FALSE(w_->Query()->ControlsDisabled());
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// The preview of columns whose names try to leave their attribute, as picture columns linked
// to their own value, read in the web engine as the preview shows it: nothing runs, and every
// link and picture points at the value.
TEST_F(DesignWindow, PreviewOfHostileColumnNamesRunsNoScript)
{
    if (!designertest::PageCheckAvailable()) GW_MISSING(gwtest::kTestPackage, "the page checker was not built: no Qt WebEngine");
    std::string sql = "SELECT ";
    for (const std::string& name : designertest::HostileColumnNames()) {
        std::string quoted;
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        sql += "'img/' || company || '.png' AS \"" + quoted + "\", ";
    }
    sql += "company FROM customers ORDER BY customer_id LIMIT 3";
    Open();
    SetSql(sql);
    Tab("pc_main", 1);
    ASSERT_EQ(Pages("pc_main")->ActivePageIndex(), 1);
    const int count = static_cast<int>(designertest::HostileColumnNames().size());
    ASSERT_EQ(w_->Columns().ColumnCount(), count + 1);
    for (int i = 0; i < count; ++i) designertest::MakePictureLink(w_->Columns(), i);
    w_->RefreshActionExecute(nullptr);
    ASSERT_EQ(w_->PreviewPage(), host_.tempHtmlFile);

    std::vector<std::string> expected;
    db::TDataSet& rows = *w_->Query();
    for (rows.First(); !rows.Eof(); rows.Next())
        for (int i = 0; i < count; ++i)
            expected.push_back(PercentEncode("img/" + rows.FieldByName("company")->AsString() + ".png", TUrlPart::Path));
    ASSERT_EQ(expected.size(), 3u * static_cast<std::size_t>(count));
    std::vector<std::string> hrefs, srcs;
    for (const designertest::TBrowserReading& page : designertest::ReadInBrowser(designertest::HtmlFilesOf(root_ + "/Temp"))) {
        designertest::ExpectNothingRan(page);
        hrefs.insert(hrefs.end(), page.hrefs.begin(), page.hrefs.end());
        srcs.insert(srcs.end(), page.srcs.begin(), page.srcs.end());
    }
    EXPECT_EQ(hrefs, expected);
    EXPECT_EQ(srcs, expected);
}

TEST_F(DesignWindow, ReopeningAfterAnSqlChangeKeepsColourEditsAndTheFont)
{
    Open();
    SetSql("SELECT * FROM customers");
    Tab("pc_main", 1);
    auto* fonts = w_->C<ui::TComboBox>("HTMLDefaultFont");
    fonts->Items()->SetText("Alpha\r\nBeta\r\n");
    fonts->SetItemIndex(1);
    dialogs_.AnswerColor(rtl::clRed);
    w_->RowPanelClick(w_->C<ui::TPanel>("Row1"));
    EXPECT_EQ(w_->C<ui::TComboBox>("cbxTemplate")->Text(), "Custom");

    SetSql("SELECT * FROM products");
    Tab("pc_preview", TFrmDesign::pgBackToGetData);
    Tab("pc_main", 1);
    EXPECT_EQ(w_->Query()->RecordCount(), 25);
    EXPECT_EQ(fonts->Text(), "Beta");
    EXPECT_EQ(w_->C<ui::TComboBox>("cbxTemplate")->Text(), "Custom");
    EXPECT_EQ(w_->C<ui::TPanel>("Row1")->Color(), rtl::clRed);
    EXPECT_NE(rtl::ReadFileToString(root_ + "/Temp/Temp.css").find("#FF0000"), std::string::npos);
}

TEST_F(DesignWindow, AMissingSchemeWarnsNamingItAndThePreviewIsStillBuilt)
{
    fs::remove(root_ + "/ColorSchemes/Simple.htf");
    fs::copy_file(root_ + "/ColorSchemes/Sand.htf", root_ + "/ColorSchemes/Simple.htf.keep");
    Open();
    // The list was made while Simple was gone: make it come back as a name only.
    w_->C<ui::TComboBox>("cbxTemplate")->Items()->Add("Simple");
    SetSql("SELECT * FROM customers");
    dialogs_.AnswerMessage(ui::mrOk);
    dialogs_.AnswerMessage(ui::mrOk);
    Tab("pc_main", 1);
    EXPECT_NE(LastWarning().find("Simple.htf"), std::string::npos) << LastWarning();
    EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 1);
    EXPECT_TRUE(rtl::FileExists(host_.tempHtmlFile));
}

TEST_F(DesignWindow, TheControlsStayDisabledWhileAnExportWalksTheRows)
{
    Open();
    fs::create_directories(root_ + "/out");
    // A result the grid has read whole (a small one, or one it shows sorted) is written from the
    // grid's own rows, which the grid must not follow; one it holds only in part is read again,
    // forward only, and its own rows are never walked.
    const struct {
        std::string sql;
        const char* sort;
        const char* file;
        const char* table;  // the table it reads, dropped once written, or none
        bool walksItsRows;
    } exports[] = {{"SELECT * FROM customers", "", "customers", "", true},
                   {"SELECT * FROM customers", "customer_id DESC", "sorted", "customers", true},
                   {"SELECT * FROM products", "", "products", "products", true},
                   {"WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) SELECT i AS n FROM c",
                    "", "numbers", "", false}};
    for (const auto& [sql, sort, name, table, walksItsRows] : exports) {
        SCOPED_TRACE(sql + " " + sort);
        const std::string file = root_ + "/out/" + name + ".html";
        // New SQL: the export opens the query itself, and the open's AfterOpen enables the
        // controls; the rows walked after it must not reach the grid.
        SetSql(sql);
        w_->Query()->SetSort(sort);
        const auto afterOpen = w_->Query()->AfterOpen;
        bool opening = false;
        int walked = 0, seen = 0;
        w_->Query()->AfterOpen = [&, afterOpen](db::TDataSet* d) {
            afterOpen(d);
            opening = true;
        };
        w_->Query()->AfterScroll = [&](db::TDataSet* d) {
            if (std::exchange(opening, false)) return;  // the open's own first row
            ++walked;
            if (!d->ControlsDisabled()) ++seen;
        };
        dialogs_.AnswerFile(file, 1);
        w_->SaveActionExecute(w_);
        w_->Query()->AfterOpen = afterOpen;
        w_->Query()->AfterScroll.Clear();
        if (walksItsRows)
            EXPECT_GT(walked, 20);
        else
            EXPECT_EQ(walked, 0);
        EXPECT_EQ(seen, 0);
        EXPECT_FALSE(w_->Query()->ControlsDisabled());
        EXPECT_FALSE(w_->DataControlsDisabled());
        // Either way the pages hold every record.
        const std::string exported = std::to_string(w_->Query()->RecordCount()) + " records are exported!";
        EXPECT_EQ(status_, exported);
        if (walksItsRows) {
            // Written again from the rows held, with the table gone from the database: the
            // statement is not run a second time, and the grid stays on the record it showed.
            if (*table != '\0') conn_.Execute(std::string("DROP TABLE ") + table);
            w_->Query()->First();
            w_->Query()->MoveBy(3);
            const int shown = w_->Query()->RecNo();
            status_.clear();
            dialogs_.AnswerFile(file, 1);
            dialogs_.AnswerMessage(ui::mrYes);  // replace the pages there
            w_->SaveActionExecute(w_);
            EXPECT_EQ(status_, exported);
            EXPECT_EQ(w_->Query()->RecNo(), shown);
        }
        w_->Query()->SetSort("");
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// ---- Columns -------------------------------------------------------------------------------------

// A number's column starts wide enough for the texts its display format gives: a ratio's
// fifteen digits, a price's decimals, an integer key.
TEST_F(DesignWindow, ANumbersColumnStartsWideEnoughForItsDisplayTexts)
{
    conn_.Execute("CREATE TABLE ratios (id INTEGER, price NUMERIC(10,2), ratio REAL, small DOUBLE)");
    conn_.Execute("INSERT INTO ratios VALUES (-2147483647, -12345678.90, 1.0 / 7, 1.0 / 3), (7, 2.5, 22.0 / 7, -1.0 / 7)");
    Open();
    SetSql("SELECT id, price, ratio, small FROM ratios");
    Tab("pc_main", 1);
    db::TDataSet& q = *w_->Query();
    ASSERT_TRUE(q.Active());
    const auto entries = GridColumnEntries(w_->Columns(), q);
    ASSERT_EQ(entries.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        db::TField* f = q.Fields().Fields(i);
        ASSERT_NE(dynamic_cast<db::TNumericField*>(f), nullptr) << f->FieldName() << " is read as a number, not " << f->ClassName();
        const int width = std::stoi(entries[static_cast<std::size_t>(i)].substr(entries[static_cast<std::size_t>(i)].find('\t') + 1));
        std::size_t widest = 0;
        for (q.First(); !q.Eof(); q.Next()) widest = std::max(widest, f->DisplayText().size());
        EXPECT_GE(width, static_cast<int>(widest)) << f->FieldName();
    }
}

TEST_F(DesignWindow, ColumnsExchangeAndTheGridsListFollowsWithTheWidthRule)
{
    Open();
    SetSql("SELECT order_id, status, notes, order_date FROM orders");
    Tab("pc_main", 1);
    const auto entries = GridColumnEntries(w_->Columns(), *w_->Query());
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "order_id\t11\torder_id");    // an integer: room for its sign and ten digits
    EXPECT_EQ(entries[1], "status\t12\tstatus");        // VARCHAR(12)
    EXPECT_EQ(entries[3], "order_date\t10\torder_date");

    auto* view = w_->C<ui::TListView>("lv_column");
    view->SetItemIndex(0);
    const ui::TRect target = view->ItemRect(1);
    w_->lv_columnDragDrop(view, view, target.Left + 4, target.Top + 4);
    EXPECT_EQ(w_->Columns().Key(0), "STATUS");
    EXPECT_EQ(w_->Columns().Key(1), "ORDER_ID");
    EXPECT_EQ(view->Items()->Item(0)->Caption(), "STATUS");
    EXPECT_EQ(view->ItemIndex(), 1);
    EXPECT_EQ(GridColumnEntries(w_->Columns(), *w_->Query())[0], "status\t12\tstatus");
    // The grid took the list and put the query's fields in the new order.
    auto* dataGrid = w_->C<grid::TgkDBGrid>("data_grid");
    ASSERT_EQ(dataGrid->Selected()->Count(), 4);
    EXPECT_EQ(dataGrid->Selected()->Strings(0), "status\t12\tstatus");
    EXPECT_EQ(dataGrid->Selected()->Strings(2), "notes\t10\tnotes");
    EXPECT_EQ(w_->Query()->Fields().Fields(0)->FieldName(), "status");

    // On itself: nothing moves. From elsewhere or outside an item: ignored.
    const ui::TRect self = view->ItemRect(1);
    w_->lv_columnDragDrop(view, view, self.Left + 4, self.Top + 4);
    EXPECT_EQ(w_->Columns().Key(1), "ORDER_ID");
    w_->lv_columnDragDrop(view, view, 5, 5000);
    w_->lv_columnDragDrop(view, w_->C<ui::TListBox>("lb_tables"), target.Left + 4, target.Top + 4);
    EXPECT_EQ(w_->Columns().Key(0), "STATUS");

    // A check change by mouse or keyboard reaches ShowModeList.
    view->CheckByUser(2, false);
    EXPECT_EQ(w_->Columns().ShowModeList.Strings(2), "Hide");
    view->CheckByUser(2, true);
    EXPECT_EQ(w_->Columns().ShowModeList.Strings(2), "Show");

    // Reset gives every column its defaults, in the fields' order (which the grid changed).
    view->CheckByUser(2, false);
    w_->cmd_columnresetExecute(w_);
    EXPECT_EQ(w_->Columns().ShowModeList.Strings(2), "Show");
    EXPECT_EQ(w_->Columns().Key(0), "STATUS");

    // The lists reach the form's list components (the project file's) and come back.
    w_->StoreColumnComponents();
    EXPECT_EQ(w_->C<ui::TListBox>("FieldList")->Items()->Count(), 4);
    w_->Columns().FieldList.Clear();
    w_->LoadColumnComponents();
    EXPECT_EQ(w_->Columns().Key(3), "ORDER_DATE");
    EXPECT_EQ(view->Items()->Count(), 4);
}

// ---- Refresh notice and options ------------------------------------------------------------------

TEST_F(DesignWindow, UncheckingSplitDisablesTheOptionsAndShowsTheRefreshNotice)
{
    Open();
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(false);
    EXPECT_FALSE(w_->C<ui::TControl>("seHTMLMaxRecords")->Enabled());
    EXPECT_FALSE(w_->C<ui::TControl>("cb_frame")->Enabled());
    EXPECT_FALSE(w_->C<ui::TControl>("cb_frameborder")->Enabled());
    const std::string notice = root_ + "/Data/warning_refresh.html";
    EXPECT_EQ(w_->PreviewPage(), notice);
    const std::string text = rtl::ReadFileToString(notice);
    EXPECT_TRUE(text.starts_with("<html>\r\n<head>\r\n\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                 "charset=utf-8\">\r\n\r\n<title>"));
    EXPECT_NE(text.find("</tr>\r\n\r\n</table>\r\n</body>\r\n</html>\r\n"), std::string::npos);

    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    EXPECT_TRUE(w_->C<ui::TControl>("cb_frameborder")->Enabled());
    w_->C<ui::TCheckBox>("cb_frame")->SetChecked(false);
    EXPECT_FALSE(w_->C<ui::TControl>("cb_frameborder")->Enabled());
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindow, ARefreshNoticeThatCannotBeWrittenWarnsAndLeavesThePreview)
{
    rtl::WriteStringToFile(root_ + "/Data/file", "x");
    host_.dataDir = root_ + "/Data/file/below";  // a folder under a file: nothing can be made
    Open();
    dialogs_.AnswerMessage(ui::mrOk);
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(false);
    EXPECT_NE(LastWarning().find("warning_refresh"), std::string::npos) << LastWarning();
    EXPECT_EQ(w_->PreviewPage(), "");
    EXPECT_FALSE(rtl::FileExists(host_.dataDir + "/warning_refresh.html"));
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindow, BrowserCommandStatesEnableBackAndForward)
{
    Open();
    auto* browser = w_->C<ui::TWebBrowser>("wm_preview");
    browser->HistoryChangedByBrowser(true, false);
    EXPECT_TRUE(w_->C<ui::TAction>("BackAction")->Enabled());
    EXPECT_FALSE(w_->C<ui::TAction>("ForwardAction")->Enabled());
    browser->HistoryChangedByBrowser(false, true);
    EXPECT_FALSE(w_->C<ui::TAction>("BackAction")->Enabled());
    EXPECT_TRUE(w_->C<ui::TAction>("ForwardAction")->Enabled());
}

TEST_F(DesignWindow, NavigationSamplesFollowTheirCombos)
{
    Open();
    const struct {
        int index;
        bool first, second;
    } rows[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& r : rows) {
        w_->C<ui::TComboBox>("cb_footer")->SetItemIndex(r.index);
        w_->cb_footerChange(w_);
        EXPECT_EQ(w_->C<ui::TControl>("footer_img1")->Visible(), r.first) << r.index;
        EXPECT_EQ(w_->C<ui::TControl>("footer_img2")->Visible(), r.second) << r.index;
    }
}

// ---- Colour schemes --------------------------------------------------------------------------------

TEST_F(DesignWindow, SchemeListCustomSwitchingSaveAndSelect)
{
    Open();
    auto* list = w_->C<ui::TComboBox>("cbxTemplate");
    EXPECT_EQ(list->Items()->CommaText(), "Custom,Night,Ocean,Sand,Simple");
    EXPECT_EQ(list->Text(), "Simple");

    // Choosing a scheme paints the samples with it.
    list->SelectByUser(list->Items()->IndexOf("Night"));
    TExpHtml night;
    night.LoadFromFile(root_ + "/ColorSchemes/Night.htf");
    EXPECT_EQ(w_->C<ui::TPanel>("BackPanel_3")->Color(), night.Color(pcPageBackground));
    EXPECT_EQ(w_->C<ui::TPanel>("OddRow2_2")->Color(), night.Color(pcOddRowBackground));
    EXPECT_EQ(w_->C<ui::TLabel>("Data12")->Font()->Color(), night.Color(pcDataText));

    // A cancelled colour changes nothing; BackPanel_2 offers BackPanel's colour.
    w_->C<ui::TPanel>("BackPanel_2")->SetColor(rtl::clLime);
    dialogs_.AnswerColor(std::nullopt);
    w_->BackPanelClick(w_->C<ui::TPanel>("BackPanel_2"));
    EXPECT_EQ(dialogs_.Asked().back().color, night.Color(pcPageBackground));
    EXPECT_EQ(list->Text(), "Night");
    dialogs_.AnswerColor(rtl::clYellow);
    w_->BackPanelClick(w_->C<ui::TPanel>("BackPanel_2"));
    EXPECT_EQ(list->Text(), "Custom");
    EXPECT_EQ(w_->C<ui::TPanel>("BackPanel")->Color(), rtl::clYellow);
    EXPECT_EQ(w_->Scheme()->Color(pcPageBackground), rtl::clYellow);

    // A link label's tag says which colour it edits.
    dialogs_.AnswerColor(rtl::clFuchsia);
    w_->LinkLabelClick(w_->C<ui::TLabel>("lbHTMLVLink_2"));
    EXPECT_EQ(w_->Scheme()->Color(pcVisitedLink), rtl::clFuchsia);
    EXPECT_EQ(w_->C<ui::TLabel>("lbHTMLVLink")->Font()->Color(), rtl::clFuchsia);

    // Saving under a new name adds it in its sorted place and selects it; an existing name
    // is only selected.
    dialogs_.AnswerFile(root_ + "/ColorSchemes/Mine.htf");
    w_->btSaveTemplateClick(w_);
    EXPECT_EQ(list->Items()->CommaText(), "Custom,Mine,Night,Ocean,Sand,Simple");
    EXPECT_EQ(list->Text(), "Mine");
    TExpHtml mine;
    mine.LoadFromFile(root_ + "/ColorSchemes/Mine.htf");
    EXPECT_EQ(mine.Color(pcPageBackground), rtl::clYellow);
    dialogs_.AnswerFile(root_ + "/ColorSchemes/Sand.htf");
    dialogs_.AnswerMessage(ui::mrYes);  // replace it
    w_->btSaveTemplateClick(w_);
    EXPECT_EQ(list->Items()->Count(), 6);
    EXPECT_EQ(list->Text(), "Sand");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindow, APickerChangeAwayFromTheSchemeChoosesCustomWithOrWithoutCloseUp)
{
    Open();
    w_->LoadChosenColorScheme();
    auto* list = w_->C<ui::TComboBox>("cbxTemplate");
    auto* table = w_->C<framedctrls::TFcColorComboBox>("colorbox_table");
    const rtl::TColor schemeColour = table->GetSelectedColor();
    // Keyboard: a change alone.
    table->SelectByUser(table->ItemIndex() == 1 ? 2 : 1);
    ASSERT_NE(table->GetSelectedColor(), schemeColour);
    EXPECT_EQ(list->Text(), "Custom");
    EXPECT_EQ(w_->C<ui::TPanel>("TablePanel_2")->Color(), table->GetSelectedColor());
    // Mouse: the close-up comes before the change.
    list->SelectByUser(list->Items()->IndexOf("Simple"));
    auto* border = w_->C<framedctrls::TFcColorComboBox>("colorbox_border");
    const rtl::TColor borderColour = border->GetSelectedColor();
    border->SetItemIndex(border->ItemIndex() == 1 ? 2 : 1);
    ASSERT_NE(border->GetSelectedColor(), borderColour);
    w_->colorbox_borderCloseUp(border);
    EXPECT_EQ(list->Text(), "Custom");
}

// ---- Layout styles ------------------------------------------------------------------------------

TEST_F(DesignWindow, StyleListHoldsFoldersAndBadStylesFailAsSaid)
{
    rtl::WriteStringToFile(root_ + "/LayoutStyles/not-a-style.txt", "x");
    fs::create_directories(root_ + "/LayoutStyles/Broken");
    fs::create_directories(root_ + "/LayoutStyles/BadPicture");
    rtl::WriteStringToFile(root_ + "/LayoutStyles/BadPicture/Style.qss", "<#T1=Number> <#V1>");
    rtl::WriteStringToFile(root_ + "/LayoutStyles/BadPicture/Style.jpg", "not a picture");
    Open();
    auto* styles = w_->C<ui::TComboBox>("cb_style");
    EXPECT_EQ(styles->Items()->CommaText(), "\"Report Style1\",\"Report Style2\",BadPicture,Broken,Cards,Catalog,Compact");
    SetSql("SELECT customer_id, company FROM customers");
    Tab("pc_main", 1);

    dialogs_.AnswerMessage(ui::mrOk);
    styles->SelectByUser(styles->Items()->IndexOf("Broken"));
    EXPECT_EQ(LastWarning(), kCanNotLoadStyle);
    EXPECT_EQ(styles->ItemIndex(), 0);
    EXPECT_EQ(Pages("pc_layout")->ActivePageIndex(), 0);

    styles->SelectByUser(styles->Items()->IndexOf("BadPicture"));
    EXPECT_EQ(Pages("pc_layout")->ActivePageIndex(), 2);
    EXPECT_TRUE(w_->C<ui::TImage>("style_preview")->Picture()->Empty());
    EXPECT_EQ(w_->Columns().Heading(0), "Number");
    EXPECT_EQ(w_->PageSettings().templateText, "<#T1=Number> <#V1>");

    styles->SelectByUser(styles->Items()->IndexOf("Cards"));
    EXPECT_FALSE(w_->C<ui::TImage>("style_preview")->Picture()->Empty());
}

// ---- Settings and saving -------------------------------------------------------------------------

TEST_F(DesignWindow, TheSettingsRecordIsReadFromTheControls)
{
    Open();
    w_->C<ui::TCheckBox>("cb_frame")->SetChecked(false);
    w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(45);
    w_->C<ui::TEdit>("edHTMLTitle")->SetText("Orders");
    w_->C<ui::TSpinEdit>("seHTMLTableBorder")->SetValue(2);
    w_->C<ui::TComboBox>("cb_header")->SetItemIndex(2);
    w_->C<ui::TComboBox>("cb_footer")->SetItemIndex(0);
    w_->C<framedctrls::TFcColorComboBox>("colorbox_table")->SetItemIndex(0);
    w_->C<framedctrls::TFcColorComboBox>("colorbox_border")->SetItemIndex(3);
    const TPageSettings s = w_->PageSettings();
    EXPECT_TRUE(s.split);
    EXPECT_FALSE(s.frames);
    EXPECT_EQ(s.recordsPerPage, 45);
    EXPECT_EQ(s.title, "Orders");
    EXPECT_EQ(s.border, 2);
    EXPECT_EQ(s.padding, 4);
    EXPECT_EQ(s.spacing, 1);
    EXPECT_EQ(s.headerNavigation, 2);
    EXPECT_EQ(s.footerNavigation, 0);
    EXPECT_FALSE(s.tableColor.has_value());  // the picker's first entry writes no colour
    EXPECT_TRUE(s.borderColor.has_value());
    EXPECT_EQ(s.style, 0);
    EXPECT_EQ(s.fontSize, "9");
}

// A background picture from the project that is no picture: the pages are saved, the file is
// not copied beside them, and one warning box names it.
TEST_F(DesignWindow, SavePagesWarnsOfAFileItDidNotCopy)
{
    Open();
    SetSql("SELECT * FROM products");
    fs::create_directories(root_ + "/out");
    const std::string key = root_ + "/id_rsa";
    rtl::WriteStringToFile(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    w_->C<ui::TEdit>("edHTMLBackGround")->SetText(key);
    dialogs_.AnswerFile(root_ + "/out/shop.html", 1);
    dialogs_.AnswerMessage(ui::mrOk);
    w_->SaveActionExecute(w_);
    EXPECT_EQ(status_, "25 records are exported!");
    EXPECT_TRUE(rtl::FileExists(root_ + "/out/shop.html"));
    EXPECT_FALSE(rtl::FileExists(root_ + "/out/id_rsa"));
    EXPECT_EQ(LastWarning(), "\"" + key + "\" is not copied beside the pages: it is not a picture.");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// Save Pages offers the project's folder, or the user's documents when that is gone, never
// the folder the program was started from.
TEST_F(DesignWindow, SavePagesOffersTheProjectsFolder)
{
    Open();
    SetSql("SELECT * FROM products");
    fs::create_directories(root_ + "/projects");
    w_->ProjectPath = root_ + "/projects/shop.gwp";
    dialogs_.AnswerFile(std::nullopt);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked().back().file.initialDir, root_ + "/projects/");
    w_->ProjectPath = root_ + "/gone/shop.gwp";
    dialogs_.AnswerFile(std::nullopt);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(dialogs_.Asked().size(), 2u);
    EXPECT_EQ(dialogs_.Asked().back().file.initialDir, rtl::DocumentsDir());
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindow, SavePagesWritesTheKindItsFilterSays)
{
    OpenProductsToSave();
    // The second filter writes ASP pages and its extension follows the filter.
    dialogs_.AnswerFile(root_ + "/out/shop", 2);
    w_->SaveActionExecute(w_);
    EXPECT_TRUE(rtl::FileExists(root_ + "/out/shop.asp"));
    EXPECT_TRUE(rtl::FileExists(root_ + "/out/shop_data.asp"));
    dialogs_.AnswerFile(root_ + "/out/shop", 1);
    w_->SaveActionExecute(w_);
    EXPECT_TRUE(rtl::FileExists(root_ + "/out/shop.html"));
    EXPECT_TRUE(rtl::FileExists(root_ + "/out/shop02.html"));
    EXPECT_EQ(status_, "25 records are exported!");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// A save refused for a folder that cannot be written warns, and leaves no count of the earlier
// save in the status bar.
TEST_F(DesignWindow, SavePagesIntoAFolderThatCannotBeWrittenWarnsAndLeavesNoEarlierCount)
{
    OpenProductsToSave();
    dialogs_.AnswerFile(root_ + "/out/shop.html", 1);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(status_, "25 records are exported!");

    dialogs_.AnswerFile(root_ + "/missing/folder/shop.html", 1);
    dialogs_.AnswerMessage(ui::mrOk);
    w_->SaveActionExecute(w_);
    EXPECT_NE(LastWarning().find("shop"), std::string::npos) << LastWarning();
    EXPECT_EQ(status_, "");
    EXPECT_FALSE(w_->DataControlsDisabled());
    EXPECT_FALSE(w_->Query()->ControlsDisabled());
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// A query that does not open: its warning, then "Can not save pages", no page written around
// it (plain pages and server pages alike), and no count of the earlier save left.
TEST_F(DesignWindow, SavePagesOfSqlThatDoesNotOpenWritesNoPage)
{
    OpenProductsToSave();
    const struct {
        const char* typed;
        int filter;
        std::vector<const char*> notWritten;
    } cases[] = {
        {"none.html", 1, {"none.html"}},
        {"none", 2, {"none.asp", "none_data.asp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetSql("SELECT * FROM products");
        dialogs_.AnswerFile(root_ + "/out/again.html", 1);
        if (rtl::FileExists(root_ + "/out/again.html")) dialogs_.AnswerMessage(ui::mrYes);  // replace them
        w_->SaveActionExecute(w_);
        ASSERT_EQ(status_, "25 records are exported!");
        SetSql("SELECT * FROM nowhere");
        const std::size_t asked = dialogs_.Asked().size();
        dialogs_.AnswerFile(root_ + "/out/" + c.typed, c.filter);
        dialogs_.AnswerMessage(ui::mrOk);
        dialogs_.AnswerMessage(ui::mrOk);
        w_->SaveActionExecute(w_);
        EXPECT_EQ(LastWarning(), kCanNotSavePages);
        EXPECT_EQ(dialogs_.Asked().size(), asked + 3);
        for (const char* file : c.notWritten) EXPECT_FALSE(rtl::FileExists(root_ + "/out/" + file)) << file;
        EXPECT_EQ(status_, "");
        EXPECT_FALSE(w_->DataControlsDisabled());
        EXPECT_FALSE(w_->Query()->ControlsDisabled());
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// The typed extension says which pages Save Pages writes; the filter only when it names none.
TEST_F(DesignWindow, SavePagesTakesTheKindFromATypedExtension)
{
    Open();
    SetSql("SELECT * FROM products");
    Tab("pc_main", 1);
    const struct {
        const char* typed;
        int filter;
        const char* written;  // the file the dialog answers with
        bool server;
    } cases[] = {
        {"cat.html", 2, "cat.html", false}, {"cat.HTM", 2, "cat.HTM", false}, {"cat.htm", 1, "cat.htm", false},
        {"cat.asp", 1, "cat.asp", true},    {"cat.Asp", 1, "cat.Asp", true},  {"cat", 2, "cat.asp", true},
        {"cat", 1, "cat.html", false},      {"cat.v2", 2, "cat.v2", true},    {"cat.v2", 1, "cat.v2", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
        const std::string folder = root_ + "/out" + std::to_string(++n);
        fs::create_directories(folder);
        dialogs_.AnswerFile(folder + "/" + c.typed, c.filter);
        w_->SaveActionExecute(w_);
        EXPECT_TRUE(rtl::FileExists(folder + "/" + c.written));
        EXPECT_EQ(rtl::FileExists(folder + "/cat_data.asp"), c.server);
        EXPECT_EQ(rtl::ReadFileToString(folder + "/" + c.written).find("<%") != std::string::npos, c.server);
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// The statement a server page builds, read as VBScript builds it: `SQL = ""`, then each
// `SQL = SQL + ...` line appending its literals ("" a quote) and vbCrLf, vbCr, vbLf.
std::string ServerPageStatement(const std::string& page)
{
    std::string sql;
    std::size_t at = 0;
    while (at < page.size()) {
        std::size_t end = page.find("\r\n", at);
        if (end == std::string::npos) end = page.size();
        const std::string line = page.substr(at, end - at);
        at = end + 2;
        if (line == "SQL = \"\"") sql.clear();
        if (!line.starts_with("SQL = SQL + ")) continue;
        std::size_t i = 12;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '+' || line[i] == '&') {
                ++i;
            } else if (line[i] == '"') {
                for (++i; i < line.size(); ++i) {
                    if (line[i] != '"') {
                        sql += line[i];
                    } else if (i + 1 < line.size() && line[i + 1] == '"') {
                        sql += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            } else if (line.compare(i, 6, "vbCrLf") == 0) {
                sql += "\r\n";
                i += 6;
            } else if (line.compare(i, 4, "vbCr") == 0 || line.compare(i, 4, "vbLf") == 0) {
                sql += line[i + 3] == 'r' ? '\r' : '\n';
                i += 4;
            } else {
                ADD_FAILURE() << "not a string expression: " << line.substr(i);
                break;
            }
        }
    }
    return sql;
}

// The server pages run the statement as the SQL editor holds it: every comment form SQL
// allows ends where it ends in the editor, so a page asks for the rows the window shows.
TEST_F(DesignWindow, ServerPagesRunTheStatementAsTheEditorHoldsIt)
{
    Open();
    SetSql("SELECT product_id, name FROM products -- every product\r\nWHERE product_id < 3 /* two\r\nlines */\r\n"
           "ORDER BY product_id");
    Tab("pc_getdata", TFrmDesign::pgViewData);
    EXPECT_EQ(status_, "2 records");
    fs::create_directories(root_ + "/out");
    dialogs_.AnswerFile(root_ + "/out/few.asp", 2);
    w_->SaveActionExecute(w_);
    for (const char* page : {"few_index.asp", "few_data.asp"}) {
        SCOPED_TRACE(page);
        const std::string sql = ServerPageStatement(rtl::ReadFileToString(root_ + "/out/" + page));
        db::TADOQuery query(nullptr);
        query.SetConnection(&conn_);
        query.SQL()->SetText(sql);
        query.Open();
        int rows = 0;
        for (query.First(); !query.Eof(); query.Next()) ++rows;
        EXPECT_EQ(rows, 2) << sql;
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// A set saved under any name the save dialog takes opens in the browser: the frames show their
// pages, every link and navigation link leads to a page of the set, the style sheet loads and
// the background picture (awkwardly named too) shows.
TEST_F(DesignWindow, SetsUnderAwkwardNamesOpenAndNavigateInTheBrowser)
{
    if (!designertest::PageCheckAvailable())
        GW_MISSING(gwtest::kTestPackage, "the page checker was not built: no Qt WebEngine");
    Open();
    SetSql("SELECT * FROM products");
    w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(10);
    w_->C<ui::TComboBox>("cb_header")->SetItemIndex(1);
    w_->C<ui::TComboBox>("cb_footer")->SetItemIndex(2);
    const std::string picture = root_ + "/back (1) 'x' \"y\" #2 100%.jpg";
    fs::copy_file(kShare + "/LayoutStyles/Cards/Style.jpg", picture);
    w_->C<ui::TEdit>("edHTMLBackGround")->SetText(picture);
    const std::vector<std::string> names = {"A#1",        "a%20b", "two words", "it's \"quoted\"",
                                            "Q&A",        "x:y",   "Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC",
                                            "?what=1;x"};
    std::vector<std::string> files;
    std::vector<std::string> framesets;
    int n = 0;
    for (const std::string& name : names) {
        for (const bool frames : {true, false}) {
            const std::string folder = root_ + "/set" + std::to_string(++n);
            fs::create_directories(folder);
            w_->C<ui::TCheckBox>("cb_frame")->SetChecked(frames);
            dialogs_.AnswerFile(folder + "/" + name + ".html", 1);
            w_->SaveActionExecute(w_);
            ASSERT_EQ(status_, "25 records are exported!") << name;
            for (const std::string& f : designertest::HtmlFilesOf(folder)) files.push_back(f);
            if (frames) framesets.push_back(folder + "/" + name + ".html");
        }
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    const std::vector<designertest::TBrowserReading> pages = designertest::ReadInBrowser(files);
    ASSERT_EQ(pages.size(), files.size());
    // Where a resolved address leads on disk (its fragment left out).
    const auto fileOf = [](const std::string& url) {
        QUrl u(QString::fromStdString(url));
        u.setFragment(QString());
        return u.toLocalFile().toStdString();
    };
    int links = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const designertest::TBrowserReading& page = pages[i];
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(page.loaded);
        const bool frameset = std::find(framesets.begin(), framesets.end(), files[i]) != framesets.end();
        if (frameset) {
            ASSERT_EQ(page.frames.size(), 2u);
            for (const designertest::TLoadedAddress& frame : page.frames) {
                EXPECT_TRUE(frame.ok) << frame.url << " shows " << frame.shown;
                EXPECT_NE(std::find(files.begin(), files.end(), fileOf(frame.url)), files.end()) << frame.url;
            }
            continue;
        }
        for (const std::string& link : page.links) {
            EXPECT_NE(std::find(files.begin(), files.end(), fileOf(link)), files.end()) << link;
            ++links;
        }
        ASSERT_EQ(page.stylesheets.size(), 1u);
        EXPECT_TRUE(page.stylesheets[0].ok) << page.stylesheets[0].url;
        EXPECT_NE(page.background.url, "");
        EXPECT_TRUE(page.background.ok) << page.background.url;
    }
    // Each set: an index of three pages, and on each page the bars' links.
    EXPECT_GT(links, 16 * 3 * 5);
}

// Links and pictures whose address is empty once their tags are replaced (a NULL, an empty
// text, "mailto:" or "?" with nothing else) are left out, in the pages Save Pages writes, in the
// preview and in the server pages' cell script alike: the cell shows its content unlinked, a
// picture cell "&nbsp;". A "%" that starts no escape is written "%25".
TEST_F(DesignWindow, EmptyAddressesMakeNoLinkNorPicture)
{
    if (!designertest::PageCheckAvailable())
        GW_MISSING(gwtest::kTestPackage, "the page checker was not built: no Qt WebEngine");
    Open();
    SetSql("SELECT product_id AS id,\r\n"
           "  CASE product_id WHEN 1 THEN NULL WHEN 2 THEN '' ELSE 'p' || product_id || '.html' END AS page,\r\n"
           "  CASE product_id WHEN 1 THEN NULL WHEN 2 THEN '' ELSE 'sales@example.com' END AS mail,\r\n"
           "  CASE product_id WHEN 1 THEN NULL WHEN 2 THEN '' ELSE image_file END AS pic,\r\n"
           "  CASE product_id WHEN 4 THEN '100%' ELSE 'a%41b' END AS pct\r\n"
           "FROM products WHERE product_id <= 5 ORDER BY product_id");
    Tab("pc_getdata", TFrmDesign::pgViewData);
    ASSERT_EQ(status_, "5 records");
    TColumnModel& m = w_->Columns();
    ASSERT_EQ(m.ColumnCount(), 5);
    const auto link = [&m](int i, const char* type, const std::string& url) {
        m.HyperlinkTypeList.Put(i, type);
        m.UrlList.Put(i, url);
    };
    m.FormatList.Put(0, "0,0,0,0,0");  // the number as it is, for the script reader
    link(0, "3", "[PAGE]");  // "?" alone where PAGE is empty
    link(1, "1", "[PAGE]");
    link(2, "2", "[MAIL]");
    link(4, "1", "[PCT]");
    designertest::MakePictureLink(m, 3);
    m.HyperlinkTypeList.Put(3, "0");
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(false);

    // What a browser must read, record by record: the links and pictures in page order.
    std::vector<std::string> hrefs, srcs;
    const char* const pics[] = {"aniseed.jpg", "cajun.jpg", "boysenberry.jpg"};
    for (int id = 1; id <= 5; ++id) {
        const std::string page = "p" + std::to_string(id) + ".html";
        if (id >= 3) hrefs.insert(hrefs.end(), {page + "?", page, "mailto:sales@example.com"});
        hrefs.push_back(id == 4 ? "100%25" : "a%41b");
        if (id >= 3) srcs.push_back(pics[id - 3]);
    }

    fs::create_directories(root_ + "/out");
    dialogs_.AnswerFile(root_ + "/out/links.html", 1);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(status_, "5 records are exported!");
    Tab("pc_main", 1);  // the preview: the same writer into Temp.html
    ASSERT_TRUE(rtl::FileExists(host_.tempHtmlFile));
    const std::string pageText = rtl::ReadFileToString(root_ + "/out/links.html");
    EXPECT_EQ(pageText.find("href=\"\""), std::string::npos);
    EXPECT_EQ(pageText.find("src=\"\""), std::string::npos);
    EXPECT_EQ(pageText.find("mailto:\""), std::string::npos);

    // The server pages' cell script, run over the same records.
    dialogs_.AnswerFile(root_ + "/out/links.asp", 2);
    w_->SaveActionExecute(w_);
    const std::string data = rtl::ReadFileToString(root_ + "/out/links.asp");
    std::vector<std::string> fieldNames;
    for (int i = 0; i < w_->Query()->FieldCount(); ++i) fieldNames.push_back(w_->Query()->Fields().Fields(i)->FieldName());
    const TAspScriptBuilder script(m, fieldNames);
    std::string rows = "<html><head><title>rows</title></head><body><table>";
    db::TADOQuery* q = w_->Query();
    for (q->First(); !q->Eof(); q->Next()) {
        std::map<std::string, std::string> record;
        for (int i = 0; i < q->FieldCount(); ++i)
            record[m.Key(i)] = record[fieldNames[static_cast<std::size_t>(i)]] = q->Fields().Fields(i)->AsString();
        designertest::TCellScript cells(record);
        rows += "<tr>";
        for (int i = 0; i < m.ColumnCount(); ++i) {
            const std::string cell = script.BuildAspCell(i);
            EXPECT_NE(data.find(cell), std::string::npos) << "the page writes the cell script of column " << i;
            rows += cells.Run(cell);
        }
        rows += "</tr>";
    }
    rows += "</table></body></html>";
    rtl::WriteStringToFile(root_ + "/out/rows.html", rows);

    const auto pages = designertest::ReadInBrowser({root_ + "/out/links.html", host_.tempHtmlFile, root_ + "/out/rows.html"});
    ASSERT_EQ(pages.size(), 3u);
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        EXPECT_EQ(page.hrefs, hrefs);
        EXPECT_EQ(page.srcs, srcs);
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// A value holding a control character a page may not hold (C0 but TAB, LF and CR; DEL; C1)
// is written as U+FFFD, the same in the pages Save Pages writes and in the preview.
TEST_F(DesignWindow, ControlCharactersBecomeReplacementCharacters)
{
    Open();
    SetSql("SELECT 'a' || char(7) || 'b' AS v, 'c' || char(27) || char(127) || char(133) || 'd' AS w,\r\n"
           "  'tab' || char(9) || 'lf' AS x FROM products WHERE product_id = 1");
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(false);
    fs::create_directories(root_ + "/out");
    dialogs_.AnswerFile(root_ + "/out/controls.html", 1);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(status_, "1 records are exported!");
    Tab("pc_main", 1);
    for (const std::string& file : {root_ + "/out/controls.html", host_.tempHtmlFile}) {
        SCOPED_TRACE(file);
        const std::string page = rtl::ReadFileToString(file);
        EXPECT_NE(page.find(">a\uFFFD" "b<"), std::string::npos);
        EXPECT_NE(page.find(">c\uFFFD\uFFFD\uFFFD" "d<"), std::string::npos);
        EXPECT_NE(page.find(">tab\tlf<"), std::string::npos);
        for (std::size_t i = 0; i < page.size(); ++i) {
            const auto c = static_cast<unsigned char>(page[i]);
            const bool c1 = c == 0xC2 && i + 1 < page.size() && static_cast<unsigned char>(page[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(page[i + 1]) <= 0x9F;
            EXPECT_FALSE((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F || c1) << "at " << i;
        }
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// ---- Large exports ----------------------------------------------------------------------------

// The numbers 1..n, one record each.
std::string Numbers(int n)
{
    return "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(n) +
           ") SELECT i AS n FROM c";
}

// Every regular file below `folder` with its content.
using gwtest::FilesUnder;

// A large Save Pages writes its first part at once and the rest a part per tick of the export
// timer, its progress in the status bar and the window's tabs and grid waiting; Escape or the
// Cancel button stops it wherever it is, an earlier set of pages whole and said so. The window
// writes 1,000 records a page into out/pages.html.
class DesignWindowLargeExport : public DesignWindow {
protected:
    void SetUp() override
    {
        DesignWindow::SetUp();
        Open();
        w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
        w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(1000);
        out_ = root_ + "/out";
        pages_ = out_ + "/pages.html";
        fs::create_directories(out_);
    }
    std::string out_;
    std::string pages_;
};

TEST_F(DesignWindowLargeExport, StopsWhereverItIsCancelledKeepingTheEarlierSetWhole)
{
    SetSql(Numbers(30));
    dialogs_.AnswerFile(pages_, 1);
    w_->SaveActionExecute(w_);
    ASSERT_EQ(status_, "30 records are exported!");
    ASSERT_FALSE(w_->ExportRunning());
    const auto earlier = FilesUnder(out_);

    enum class TStop { Escape, CancelButton };
    struct Case {
        const char* name;
        int ticks;  // parts written after the first
        TStop stop;
    };
    const Case cases[] = {
        {"Save Pages stopped by Escape after the first part", 0, TStop::Escape},
        {"Save Pages stopped by Cancel after three parts", 3, TStop::CancelButton},
    };
    // Enough records that three parts cannot write them all on any machine: a part is a
    // time budget, and a fast machine writes some 50,000 records in one.
    SetSql(Numbers(1000000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.AnswerFile(pages_, 1);
        dialogs_.AnswerMessage(ui::mrYes);  // replace the pages there
        w_->SaveActionExecute(w_);
        ASSERT_TRUE(w_->ExportRunning());
        EXPECT_EQ(status_, ExportProgressText(20000, 1000000, 19, 1000));
        EXPECT_FALSE(w_->C<ui::TPageControl>("pc_main")->Enabled());
        EXPECT_TRUE(w_->C<ui::TPanel>("pn_export")->Visible());
        EXPECT_FALSE(w_->ExportHtmlPages(out_ + "/other.html"));  // one at a time
        std::string shown = status_;
        for (int i = 0; i < c.ticks; ++i) {
            w_->ExportTimer()->Timer();
            ASSERT_TRUE(w_->ExportRunning());
            EXPECT_NE(status_, shown);
            shown = status_;
        }
        if (c.stop == TStop::Escape)
            EXPECT_TRUE(ui::Application().FilterKey(nullptr, ui::VK_ESCAPE, {}, true));
        else
            w_->C<ui::TButton>("bt_cancelexport")->Click();
        EXPECT_FALSE(w_->ExportRunning());
        EXPECT_FALSE(ui::Application().FilterKey(nullptr, ui::VK_ESCAPE, {}, true));  // no longer taken
        EXPECT_TRUE(w_->C<ui::TPageControl>("pc_main")->Enabled());
        EXPECT_FALSE(w_->C<ui::TPanel>("pn_export")->Visible());
        EXPECT_EQ(FilesUnder(out_), earlier);
        EXPECT_EQ(rtl::ListDirectory(out_).size(), earlier.size());  // no temporary file either
        EXPECT_EQ(status_, kSavePagesCancelled);
    }
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindowLargeExport, RunToItsEndPutsTheWholeSetInPlace)
{
    SetSql(Numbers(30000));
    dialogs_.AnswerFile(pages_, 1);
    w_->SaveActionExecute(w_);
    EXPECT_TRUE(w_->ExportRunning()) << "written in one part: the test shows nothing of the parts";
    for (int i = 0; i < 1000 && w_->ExportRunning(); ++i) w_->ExportTimer()->Timer();
    EXPECT_FALSE(w_->ExportRunning());
    EXPECT_EQ(status_, "30000 records are exported!");
    EXPECT_TRUE(rtl::FileExists(out_ + "/pages30.html"));
    EXPECT_EQ(rtl::ListDirectory(out_, "pages*.html").size(), 32u);  // the frameset, the index and thirty pages
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// The preview shows once its frameset, index and first page are written and writes the rest
// behind, a part per tick, each part's pages in place whole, its progress in the status bar and
// the window free but for the Cancel button shown. A design change, leaving the tab, a new
// preview and Save Pages stop it: no page is written after, the folder keeps no set that looks
// whole, the refresh notice shows. Escape stops it too, keeping the pages written so far where
// the browser shows them. Run to its end, it writes exactly the pages Save Pages writes, and
// what earlier previews left is removed. The window writes 1,000 records a page.
class DesignWindowPreviewBehind : public DesignWindow {
protected:
    void SetUp() override
    {
        DesignWindow::SetUp();
        Open();
        w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
        w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(1000);
        notice_ = host_.dataDir + "/" + kRefreshNoticeFile;
        temp_ = root_ + "/Temp";
    }
    void Records(int n)
    {
        records_ = n;
        SetSql(Numbers(n));
    }
    // Every file of the preview's folder, hidden ones too, by name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> all;
        for (const auto& f : fs::directory_iterator(temp_)) all.push_back(f.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    }
    // A tick of the export timer; true once the part it handed out is written.
    bool Tick()
    {
        w_->ExportTimer()->Timer();
        return w_->WaitBehind(std::chrono::milliseconds(gwtest::kHangMs));
    }
    // The preview started on the preview tab: its first page shown, the rest to write.
    void Start()
    {
        w_->RefreshPreview();
        ASSERT_TRUE(w_->ExportRunning());
        EXPECT_EQ(w_->PreviewPage(), host_.tempHtmlFile);
        EXPECT_EQ(Names(), kFirstFiles);
        EXPECT_EQ(status_, ExportProgressText(1000, records_, 1, records_ / 1000));
        EXPECT_TRUE(w_->C<ui::TPageControl>("pc_main")->Enabled());
        EXPECT_TRUE(w_->C<ui::TPanel>("pn_export")->Visible());  // its Cancel button
    }
    void WriteSomePages()
    {
        // Pages go in place a few parts at a time; a tick shows the progress of the part before.
        for (int i = 0; i < 10000 && !rtl::FileExists(temp_ + "/Temp02.html"); ++i) ASSERT_TRUE(Tick());
        ASSERT_TRUE(Tick());
        ASSERT_TRUE(w_->ExportRunning());
        EXPECT_NE(status_, ExportProgressText(1000, records_, 1, records_ / 1000));
        EXPECT_TRUE(rtl::FileExists(temp_ + "/Temp02.html"));
        EXPECT_FALSE(rtl::FileExists(temp_ + "/Temp" + std::to_string(records_ / 1000) + ".html"));  // the last
    }
    // A preview of a result large enough that the writing is still going when it is stopped:
    // the first pages go in place a quarter of a second in, and a quick machine writes a million
    // records in about half a second. Only what the stop lets be written is written.
    void StartALargePreviewAndWriteSomePages()
    {
        Records(10000000);
        Tab("pc_preview", TFrmDesign::pgPreview);
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(WriteSomePages());
    }
    // Stopped by a change: nothing kept, the refresh notice shown, nothing written after.
    void ExpectStoppedWithNothingKept()
    {
        EXPECT_FALSE(w_->ExportRunning());
        EXPECT_EQ(status_, kPreviewCancelled);
        EXPECT_EQ(w_->PreviewPage(), notice_);
        EXPECT_TRUE(Names().empty());
        ASSERT_TRUE(Tick());
        EXPECT_TRUE(Names().empty());
        EXPECT_FALSE(w_->DataControlsDisabled());
        EXPECT_FALSE(w_->C<ui::TPanel>("pn_export")->Visible());
    }

    const std::vector<std::string> kFirstFiles{"Temp.css", "Temp.html", "Temp01.html", "Temp_index.html"};
    std::string temp_;
    std::string notice_;
    int records_ = 0;
};

TEST_F(DesignWindowPreviewBehind, ADesignChangeStopsItAndKeepsNoPage)
{
    ASSERT_NO_FATAL_FAILURE(StartALargePreviewAndWriteSomePages());
    w_->seHTMLMaxRecordsChange(w_);
    ExpectStoppedWithNothingKept();
}

TEST_F(DesignWindowPreviewBehind, LeavingTheTabStopsItAndKeepsNoPage)
{
    ASSERT_NO_FATAL_FAILURE(StartALargePreviewAndWriteSomePages());
    Tab("pc_preview", TFrmDesign::pgPageLayout);
    ExpectStoppedWithNothingKept();
}

TEST_F(DesignWindowPreviewBehind, EscapeStopsItKeepingThePagesShownAndTheNextStartsClean)
{
    ASSERT_NO_FATAL_FAILURE(StartALargePreviewAndWriteSomePages());
    EXPECT_TRUE(ui::Application().FilterKey(nullptr, ui::VK_ESCAPE, {}, true));
    EXPECT_FALSE(w_->ExportRunning());
    ASSERT_TRUE(w_->WaitBehind(std::chrono::milliseconds(gwtest::kHangMs)));  // the pages not written, linked
    EXPECT_EQ(status_, kPreviewCancelled);
    EXPECT_EQ(w_->PreviewPage(), host_.tempHtmlFile);
    const std::vector<std::string> kept = Names();
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), "Temp02.html") != kept.end());
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), "Temp_index.html") != kept.end());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(Names(), kept);
    EXPECT_FALSE(w_->DataControlsDisabled());
    EXPECT_FALSE(w_->C<ui::TPanel>("pn_export")->Visible());
    // The next preview starts clean.
    w_->RefreshPreview();
    EXPECT_EQ(Names(), kFirstFiles);
    w_->CancelExport();  // the Cancel button's click
    EXPECT_FALSE(w_->ExportRunning());
    EXPECT_TRUE(rtl::FileExists(temp_ + "/Temp01.html"));
    ASSERT_TRUE(w_->WaitBehind(std::chrono::milliseconds(gwtest::kHangMs)));
}

// A new preview stops the one being written and starts clean; run to its end, it holds exactly
// what Save Pages writes, and nothing of the stopped preview is left once it is removed behind.
TEST_F(DesignWindowPreviewBehind, ANewPreviewStartsCleanAndRunToItsEndWritesWhatSavePagesWrites)
{
    Records(200000);
    Tab("pc_preview", TFrmDesign::pgPreview);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Tick());
    w_->RefreshPreview();
    EXPECT_EQ(Names(), kFirstFiles);
    for (int i = 0; i < 10000 && w_->ExportRunning(); ++i) ASSERT_TRUE(Tick());
    EXPECT_FALSE(w_->ExportRunning());
    EXPECT_EQ(status_, "200000 records are exported!");
    EXPECT_EQ(w_->PreviewPage(), host_.tempHtmlFile);
    fs::create_directories(root_ + "/full");
    dialogs_.AnswerFile(root_ + "/full/Temp.html", 1);
    w_->SaveActionExecute(w_);
    for (int i = 0; i < 10000 && w_->ExportRunning(); ++i) ASSERT_TRUE(Tick());
    ASSERT_EQ(status_, "200000 records are exported!");
    std::map<std::string, std::string> preview, full;
    for (auto& [path, text] : FilesUnder(temp_)) preview[fs::path(path).filename().string()] = std::move(text);
    for (auto& [path, text] : FilesUnder(root_ + "/full")) full[fs::path(path).filename().string()] = std::move(text);
    EXPECT_EQ(preview.size(), 203u);
    EXPECT_TRUE(preview == full);
    ASSERT_TRUE(w_->PreviewFolder().WaitRemoved(std::chrono::milliseconds(gwtest::kHangMs)));
    EXPECT_EQ(rtl::ListDirectory(root_, ".Temp-*").size(), 0u);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

TEST_F(DesignWindowPreviewBehind, SavePagesStopsItAndWritesItsOwnSet)
{
    Records(200000);
    Tab("pc_preview", TFrmDesign::pgPreview);
    ASSERT_NO_FATAL_FAILURE(Start());
    fs::create_directories(root_ + "/full");
    dialogs_.AnswerFile(root_ + "/full/Temp.html", 1);
    w_->SaveActionExecute(w_);
    EXPECT_EQ(w_->PreviewPage(), notice_);
    EXPECT_TRUE(Names().empty());
    for (int i = 0; i < 10000 && w_->ExportRunning(); ++i) ASSERT_TRUE(Tick());
    EXPECT_EQ(status_, "200000 records are exported!");
    EXPECT_TRUE(rtl::FileExists(root_ + "/full/Temp200.html"));
    EXPECT_TRUE(dialogs_.Unexpected().empty());
}

// ---- A server that stops answering -------------------------------------------------------------

// On the PostgreSQL test server (skipped when GW_PG_PORT is unset or nothing answers there),
// with its backend stopped: running the query and saving the pages end after the timeouts
// with the message, the window back as after any failed open, and the connection closed; once
// the server runs again the next run opens a new connection.
class DesignWindowOnAFrozenServer : public DesignWindow, public ::testing::WithParamInterface<std::string> {};

TEST_P(DesignWindowOnAFrozenServer, GivesTheMessageAndTheWindowBackAndReconnectsAfterwards)
{
    const auto init = dbtest::PgInitString();
    if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    conn_.Close();
    conn_.SetConnectionString(*init);
    conn_.SetConnectionTimeout(2);
    conn_.SetCommandTimeout(2);
    try {
        conn_.Open();
    } catch (const rtl::Exception& e) {
        GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
    }
    Open();
    SetSql("SELECT 1 AS one");
    const std::string lost = "The connection to the database was lost.\nThe database did not answer within 2 seconds.";
    dbtest::TStoppedBackend stopped(dbtest::BackendPid(conn_));
    ASSERT_TRUE(stopped.Stopped());
    const auto start = std::chrono::steady_clock::now();
    if (GetParam() == "RunTheQuery") {
        dialogs_.AnswerMessage(ui::mrOk);
        Tab("pc_getdata", 1);
        Tab("pc_getdata", 2);
        EXPECT_EQ(LastWarning(), lost);
        EXPECT_EQ(Pages("pc_getdata")->ActivePageIndex(), 1);
    } else {
        dialogs_.AnswerFile(root_ + "/out/pages.html", 1);
        dialogs_.AnswerMessage(ui::mrOk);
        dialogs_.AnswerMessage(ui::mrOk);
        w_->SaveActionExecute(w_);
        EXPECT_EQ(Questions(lost), 1);
        EXPECT_EQ(LastWarning(), kCanNotSavePages);
        EXPECT_FALSE(rtl::FileExists(root_ + "/out/pages.html"));
        EXPECT_FALSE(w_->DataControlsDisabled());
    }
    // The message names the timeout that ended the wait; how soon it ended is the machine's
    // business, so the bound only catches a wait that the timeouts did not end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(gwtest::kHangMs));
    EXPECT_FALSE(w_->Query()->Active());
    EXPECT_FALSE(conn_.Connected());
    EXPECT_TRUE(dialogs_.Unexpected().empty());

    stopped.Resume();
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    EXPECT_TRUE(w_->Query()->Active());
    EXPECT_EQ(status_, "1 records");
    EXPECT_TRUE(conn_.Connected());
}

INSTANTIATE_TEST_SUITE_P(Timeouts, DesignWindowOnAFrozenServer, ::testing::Values("RunTheQuery", "SavePages"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// On the PostgreSQL test server: the server drops the connection after the pages were saved
// (its process ended, as a restart ends it). The next Save Pages or preview writes the whole
// set, with no reopened project: from the rows the grid holds, which need no connection, or
// read again on a connection of the export's own.
class DesignWindowAfterARestart : public DesignWindow,
                                  public ::testing::WithParamInterface<std::tuple<std::string, int>> {};

TEST_P(DesignWindowAfterARestart, WritesThePagesWithoutTheDroppedConnection)
{
    const auto init = dbtest::PgInitString();
    if (!init) GW_MISSING(gwtest::kPostgres, "GW_PG_PORT is not set");
    conn_.Close();
    conn_.SetConnectionString(*init);
    try {
        conn_.Open();
    } catch (const rtl::Exception& e) {
        GW_MISSING(gwtest::kPostgres, "the PostgreSQL test server does not answer: " << e.Message());
    }
    const auto& [how, rows] = GetParam();
    Open();
    SetSql("SELECT g AS n FROM generate_series(1, " + std::to_string(rows) + ") g");
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(10);
    // The preview writes the window's Temp.html; Save Pages the file chosen.
    const bool preview = how == "Preview";
    const std::string folder = root_ + (preview ? "/Temp" : "/out");
    const std::string base = preview ? "Temp" : "pages";
    fs::create_directories(folder);
    const auto write = [&] {
        for (const auto& f : fs::directory_iterator(folder)) fs::remove(f.path());
        if (preview) {
            w_->RefreshPreview();
        } else {
            dialogs_.AnswerFile(folder + "/" + base + ".html", 1);
            w_->SaveActionExecute(w_);
        }
    };
    write();
    ASSERT_TRUE(rtl::FileExists(folder + "/" + base + "03.html"));
    ASSERT_EQ(w_->Query()->AllRowsRead(), rows < 1024);
    const int pid = dbtest::BackendPid(conn_);
    {
        db::TADOConnection killer(nullptr);
        killer.SetLoginPrompt(false);
        killer.SetConnectionString(*init);
        killer.Execute("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    }
    write();
    for (const char* page : {"01.html", "02.html", "03.html", ".html", ".css"})
        EXPECT_TRUE(rtl::FileExists(folder + "/" + base + page)) << page;
    EXPECT_EQ(status_, std::to_string(rows) + " records are exported!");
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    EXPECT_EQ(LastWarning(), "");
}

INSTANTIATE_TEST_SUITE_P(Restarts, DesignWindowAfterARestart,
                         ::testing::Combine(::testing::Values("SavePages", "Preview"), ::testing::Values(30, 5000)),
                         [](const ::testing::TestParamInfo<std::tuple<std::string, int>>& info) {
                             return std::get<0>(info.param) + std::to_string(std::get<1>(info.param)) + "Rows";
                         });

// A server of the test's own, stopped and started again after the grid was filled; then the
// SQL is changed, and View Data, the Preview tab or Save Pages is the first use: each works at
// once, with no message, on the connection opened again by itself.
class DesignWindowAfterAServerRestart : public DesignWindow, public ::testing::WithParamInterface<std::string> {
protected:
    static void SetUpTestSuite()
    {
        server_ = new dbtest::TRestartingServer;
        if (!server_->Start()) {
            failure_ = server_->Failure();
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    static dbtest::TRestartingServer* server_;
    static std::string failure_;
};

dbtest::TRestartingServer* DesignWindowAfterAServerRestart::server_ = nullptr;
std::string DesignWindowAfterAServerRestart::failure_;

TEST_P(DesignWindowAfterAServerRestart, TheFirstUseWithChangedSqlWorks)
{
    if (server_ == nullptr) GW_MISSING(gwtest::kPostgres, "a server of the test's own did not start: " << failure_);
    conn_.Close();
    conn_.SetConnectionString(server_->InitString());
    conn_.Open();
    Open();
    w_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
    w_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(10);
    SetSql("SELECT g AS n FROM generate_series(1, 30) g");
    Tab("pc_getdata", 1);
    Tab("pc_getdata", 2);
    ASSERT_EQ(status_, "30 records");
    ASSERT_TRUE(server_->Restart()) << server_->Failure();

    Tab("pc_getdata", 1);
    SetSql("SELECT g AS n FROM generate_series(1, 40) g");
    const std::string& use = GetParam();
    if (use == "ViewData") {
        Tab("pc_getdata", 2);
        EXPECT_EQ(status_, "40 records");
        EXPECT_EQ(Pages("pc_getdata")->ActivePageIndex(), 2);
    } else if (use == "Preview") {
        const std::string folder = root_ + "/Temp";
        fs::create_directories(folder);
        Tab("pc_main", 1);
        EXPECT_EQ(Pages("pc_main")->ActivePageIndex(), 1);
        EXPECT_TRUE(rtl::FileExists(folder + "/Temp04.html"));
    } else {
        const std::string folder = root_ + "/out";
        fs::create_directories(folder);
        dialogs_.AnswerFile(folder + "/pages.html", 1);
        w_->SaveActionExecute(w_);
        EXPECT_TRUE(rtl::FileExists(folder + "/pages04.html"));
        EXPECT_EQ(status_, "40 records are exported!");
    }
    EXPECT_EQ(w_->Query()->RecordCount(), 40);
    EXPECT_TRUE(dialogs_.Unexpected().empty());
    EXPECT_EQ(LastWarning(), "");
}

INSTANTIATE_TEST_SUITE_P(Restarts, DesignWindowAfterAServerRestart, ::testing::Values("ViewData", "Preview", "SavePages"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

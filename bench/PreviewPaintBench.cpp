// The design window's preview as the user sees it: from the Refresh button's RefreshPreview
// (the query already open, the window on the Preview tab, its browser showing a page already)
// to the web engine's own first contentful paint of the data frame ("mainFrame", the first
// page of the set), read in the frame by a script the benchmark gives the browser's page; and
// to the frameset reported loaded (the index frame with it). Each run in a fresh process on
// the X server (DISPLAY), the sizes alternated: the orders table split 20 records per page
// with frames, as a new design has it, once whole (1,000,000 rows: an index of 50,000 pages)
// and once its first 2,000 rows (100 pages), the engine's own floor for the same window.
//
//   bench_preview_paint [rows=1000000] [rounds=5]

#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OrdersTable.h"
#include "designer/FDesign.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbClasses.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/web/QtWeb.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_preview_paint: %s\n", what.c_str());
    std::exit(1);
}

// In the top frame it takes the data frame's message into the title, which the view reports;
// in the data frame it posts the time of its first contentful paint (milliseconds since the
// epoch, the engine's own clock of the paint).
const char* const kPaintProbe = R"(
if (window.top === window) {
  window.addEventListener('message', function (e) {
    if (typeof e.data === 'string' && e.data.indexOf('gw-painted:') === 0) document.title = e.data;
  });
} else if (window.name === 'mainFrame') {
  new PerformanceObserver(function (list) {
    for (const entry of list.getEntries())
      if (entry.name === 'first-contentful-paint')
        window.top.postMessage('gw-painted:' + (performance.timeOrigin + entry.startTime).toFixed(1), '*');
  }).observe({type: 'paint', buffered: true});
}
)";

double NowEpochMs() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()); }

// One preview in this process: prints milliseconds from asking to the data frame painted and
// to the frameset loaded.
int RunPreview(const std::string& select, const std::string& db, const std::string& home)
{
    setenv("GRIDWEAVER_HOME", home.c_str(), 1);
    ui::qt::PrepareWebBrowser();
    ui::qt::Install();
    ui::RegisterUiClasses();
    db::RegisterDbClasses();
    designer::RegisterDesignClasses();
    auto* frame = new ui::TForm(&ui::Application());
    frame->SetFormStyle(ui::fsMDIForm);
    frame->SetBounds(0, 0, 1200, 900);
    ui::Application().SetMainForm(frame);
    frame->Show();
    designer::TDesignHost host;
    host.appDir = home + "/";
    host.dataDir = home + "/Data";
    host.layoutStylesDir = home + "/LayoutStyles";
    host.tempHtmlFile = home + "/Temp/Temp.html";
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db));
    conn.Open();
    auto* w = new designer::TFrmDesign(frame, host);
    w->Query()->SetConnection(&conn);
    w->C<editor::TTextMemo>("mm_sql")->Lines()->SetText(select);
    if (!w->SyncAndOpenQuery()) Fail("the query does not open");
    w->RebuildColumnList("Update");
    w->C<ui::TPageControl>("pc_main")->SetActivePageIndex(1);
    w->C<ui::TPageControl>("pc_preview")->SetActivePageIndex(designer::TFrmDesign::pgPreview);
    w->Show();

    // The browser shows a page first, as it does once the Preview tab has shown: the engine
    // is started, and its view is there to take the probe.
    auto* browser = w->C<ui::TWebBrowser>("wm_preview");
    std::string loaded;
    const auto windowsHandler = browser->OnDocumentComplete;
    browser->OnDocumentComplete = [&](classes::TObject* sender, const std::string& url) {
        loaded = url;
        if (windowsHandler) windowsHandler(sender, url);
    };
    w->ShowRefreshNotice();
    if (!QTest::qWaitFor([&] { return !loaded.empty(); }, 60000)) Fail("the browser shows no page");
    QWebEngineView* view = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (view == nullptr) view = top->findChild<QWebEngineView*>();
    if (view == nullptr) Fail("no web engine view");
    QWebEngineScript probe;
    probe.setName("gw-paint-probe");
    probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
    probe.setRunsOnSubFrames(true);
    probe.setWorldId(QWebEngineScript::MainWorld);
    probe.setSourceCode(QString::fromUtf8(kPaintProbe));
    view->page()->scripts().insert(probe);
    double paintedAt = 0;
    QObject::connect(view, &QWebEngineView::titleChanged, [&](const QString& title) {
        if (title.startsWith("gw-painted:")) paintedAt = title.mid(11).toDouble();
    });
    QTest::qWait(200);

    loaded.clear();
    const double asked = NowEpochMs();
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    w->RefreshPreview();
    double loadedMs = -1;
    // The window's own event loop runs meanwhile: the rest of the pages are written behind.
    while (sinceAsked.elapsed() < 60000 && (paintedAt == 0 || loadedMs < 0)) {
        QTest::qWait(5);
        if (loadedMs < 0 && loaded.find("/Temp/Temp.html") != std::string::npos)
            loadedMs = static_cast<double>(sinceAsked.elapsed());
    }
    if (paintedAt == 0) Fail("the data frame was not painted within 60 s");
    std::printf("%.1f %.1f\n", paintedAt - asked, loadedMs);
    std::fflush(stdout);
    std::_Exit(0);  // the rest of the pages are not waited for
}

struct Result {
    double painted = 0;
    double loaded = 0;
};

void Print(const char* name, const std::vector<double>& v)
{
    std::printf("  %-44s %8.0f  (%.0f - %.0f)\n", name, bench::Median(v), bench::Lowest(v), bench::Highest(v));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunPreview(argv[2], argv[3], argv[4]);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') Fail("needs an X server (DISPLAY)");
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    const fs::path folder = bench::BuildOrdersFolder("gw-bench-preview-paint", rows);
    const std::string db = (folder / "orders.db").string();
    const std::string share = std::string(GW_BINARY_DIR) + "/share";
    std::printf("cores: %ld; load before: %.2f; 20 records per page, frames; one warm-up round, then %d rounds, "
                "the two sizes alternated, each in a fresh process\n",
                sysconf(_SC_NPROCESSORS_ONLN), bench::LoadAverage(), rounds);
    const std::string selects[] = {bench::kOrdersSelect, std::string(bench::kOrdersSelect) + " LIMIT 2000"};
    int runs = 0;
    const auto results = bench::AlternateRounds<Result>(rounds, 2, [&](std::size_t m) {
        const fs::path home = folder / ("run-" + std::to_string(++runs));
        fs::create_directories(home);
        for (const char* sub : {"ColorSchemes", "LayoutStyles"})
            fs::copy(share + "/" + sub, home / sub, fs::copy_options::recursive);
        fs::create_directories(home / "Data");
        fs::create_directories(home / "Temp");
        const bench::TChildRun run = bench::RunChild({"/proc/self/exe", "--child", selects[m], db, home.string()}, {}, true);
        if (!run.Succeeded()) Fail("a preview failed: " + run.output);
        Result r;
        if (std::sscanf(run.output.c_str(), "%lf %lf", &r.painted, &r.loaded) != 2) Fail("no figures: " + run.output);
        fs::remove_all(home);
        return r;
    });
    const char* names[] = {"whole table", "first 2,000 rows"};
    for (std::size_t m = 0; m < 2; ++m) {
        std::vector<double> painted, loaded;
        for (const Result& r : results[m]) {
            painted.push_back(r.painted);
            loaded.push_back(r.loaded);
        }
        std::printf("\n%s: from asking for the preview, ms   median  (lowest - highest)\n", names[m]);
        Print("first data page painted by the engine", painted);
        Print("frameset reported loaded", loaded);
        if (m == 0)
            std::printf("  goal: the first data page painted within 1000 ms: %s\n",
                        bench::Median(painted) <= 1000 ? "met" : "MISSED");
    }
    std::printf("load after: %.2f\n", bench::LoadAverage());
    fs::remove_all(folder);
    return 0;
}

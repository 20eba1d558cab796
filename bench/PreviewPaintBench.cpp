// The design window's preview as the user sees it: from the click that asks for it to the
// first data page on the screen, the orders table split 20 records per page with frames, as a
// new design has it (1,000,000 rows: an index of 50,000 pages). Three kinds of round, each in a
// fresh process on the X server (DISPLAY), alternated:
//   - fresh: the program's first preview, the Preview tab clicked with the mouse: the web engine
//     starts with it (its libraries, its profile, its processes), as a user meets it;
//   - warm: the Refresh button clicked, the browser showing a page already;
//   - warm over its first 2,000 rows (100 pages): the engine's own floor for the same window.
// Each is measured twice: the web engine's own first contentful paint of the data frame
// ("mainFrame"), read in the frame by a script the benchmark gives the browser's page, and the
// first grab of the screen (every 25 ms from the click, the data frame's part of the window)
// that shows the page's text; the frameset reported loaded goes with them. Printed: medians,
// spread and the worst round; the goal (the first data page within 1 s on two quiet processors,
// 2 s with the machine busy) is judged by the worst round of the later of the two. Run it
// pinned to two processors (taskset -c 0,1: the engine's processes inherit it) and read the
// load average it prints.
//
//   bench_preview_paint [rows=1000000] [rounds=5]

#include <sched.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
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
#include "platform/ui/StdCtrls.h"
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

// Dark pixels (text) in `image`, and pixels that differ from `before`.
int DarkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return n;
}
int Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The engine's first view in the process, once made.
QWebEngineView* FindView()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* view = top->findChild<QWebEngineView*>()) return view;
    return nullptr;
}

void Click(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// One preview in this process: prints milliseconds from the click to the data frame painted
// by the engine, to the screen showing it, and to the frameset loaded.
int RunPreview(const std::string& select, const std::string& db, const std::string& home, bool fresh)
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
    auto* previewTabs = w->C<ui::TPageControl>("pc_preview");
    w->C<ui::TPageControl>("pc_main")->SetActivePageIndex(1);
    // Fresh: the preview's tab not shown yet, so the browser has not made its view.
    previewTabs->SetActivePageIndex(fresh ? designer::TFrmDesign::pgPageLayout : designer::TFrmDesign::pgPreview);
    w->Show();
    if (!QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*w))) Fail("the window does not show");

    auto* browser = w->C<ui::TWebBrowser>("wm_preview");
    std::string loaded;
    const auto windowsHandler = browser->OnDocumentComplete;
    browser->OnDocumentComplete = [&](classes::TObject* sender, const std::string& url) {
        loaded = url;
        if (windowsHandler) windowsHandler(sender, url);
    };
    double paintedAt = 0;
    QWebEngineView* probed = nullptr;
    // The probe goes into the view's page before its first document is made: the load is sent
    // by the click, and the page's document comes later, from the engine's processes.
    const auto probe = [&] {
        QWebEngineView* view = FindView();
        if (view == nullptr || view == probed) return;
        probed = view;
        QWebEngineScript script;
        script.setName("gw-paint-probe");
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(true);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setSourceCode(QString::fromUtf8(kPaintProbe));
        view->page()->scripts().insert(script);
        QObject::connect(view, &QWebEngineView::titleChanged, [&](const QString& title) {
            if (title.startsWith("gw-painted:")) paintedAt = title.mid(11).toDouble();
        });
    };
    QWidget* click = nullptr;
    QPoint at;
    if (fresh) {
        QWidget* tabsWidget = ui::qt::WidgetOf(*previewTabs);
        auto* tabs = tabsWidget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (tabs == nullptr) Fail("no tab bar");
        click = tabs;
        at = tabs->tabRect(previewTabs->Pages(designer::TFrmDesign::pgPreview)->TabIndex()).center();
    } else {
        // The browser shows a page first, as it does once the Preview tab has shown.
        w->ShowRefreshNotice();
        if (!QTest::qWaitFor([&] { return !loaded.empty(); }, 60000)) Fail("the browser shows no page");
        probe();
        if (probed == nullptr) Fail("no web engine view");
        QTest::qWait(200);
        click = ui::qt::WidgetOf(*w->C<ui::TButton>("bt_refresh"));
        at = click->rect().center();
    }
    // The data frame's part of the window: right of the index frame, its first rows.
    QWidget* shown = ui::qt::WidgetOf(*browser);
    const QPoint origin = shown->mapToGlobal(QPoint(0, 0));
    const QRect region(origin.x() + 130, origin.y(), std::min(600, shown->width() - 130), std::min(200, shown->height()));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage before = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage();
    double onScreenAt = 0;
    QTimer grabs;
    grabs.setInterval(25);
    QObject::connect(&grabs, &QTimer::timeout, [&] {
        if (onScreenAt != 0) return;
        const QImage now = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage();
        const double at = NowEpochMs();
        if (DarkPixels(now) >= 200 && Differing(now, before) >= 200) onScreenAt = at;
    });

    loaded.clear();
    const double asked = NowEpochMs();
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    grabs.start();
    Click(click, at);
    probe();
    if (probed == nullptr) Fail("no web engine view after the click");
    double loadedMs = -1;
    // The window's own event loop runs meanwhile: the rest of the pages are written behind.
    while (sinceAsked.elapsed() < 120000 && (paintedAt == 0 || onScreenAt == 0 || loadedMs < 0)) {
        QTest::qWait(5);
        if (loadedMs < 0 && loaded.find("/Temp/Temp.html") != std::string::npos)
            loadedMs = static_cast<double>(sinceAsked.elapsed());
    }
    if (paintedAt == 0) Fail("the data frame was not painted within 120 s");
    if (onScreenAt == 0) Fail("the screen did not show the data frame within 120 s");
    std::printf("%.1f %.1f %.1f\n", paintedAt - asked, onScreenAt - asked, loadedMs);
    std::fflush(stdout);
    std::_Exit(0);  // the rest of the pages are not waited for
}

struct Result {
    double painted = 0;
    double onScreen = 0;
    double loaded = 0;
};

void Print(const char* name, const std::vector<double>& v)
{
    std::printf("  %-40s %8.0f  (%.0f - %.0f)  worst %.0f\n", name, bench::Median(v), bench::Lowest(v), bench::Highest(v),
                bench::Highest(v));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return RunPreview(argv[2], argv[3], argv[4], std::strcmp(argv[5], "fresh") == 0);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') Fail("needs an X server (DISPLAY)");
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    const fs::path folder = bench::BuildOrdersFolder("gw-bench-preview-paint", rows);
    const std::string db = (folder / "orders.db").string();
    const std::string share = std::string(GW_BINARY_DIR) + "/share";
    cpu_set_t cpus;
    const int pinned = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
    const double loadBefore = bench::LoadAverage();
    std::printf("processors: %ld, this process may run on %d; load before: %.2f; 20 records per page, frames; one "
                "warm-up round, then %d rounds, the three kinds alternated, each in a fresh process\n",
                sysconf(_SC_NPROCESSORS_ONLN), pinned, loadBefore, rounds);
    struct Kind {
        const char* name;
        std::string select;
        const char* mode;
    };
    const Kind kinds[] = {
        {"fresh instance, Preview tab, whole table", bench::kOrdersSelect, "fresh"},
        {"warm, Refresh, whole table", bench::kOrdersSelect, "warm"},
        {"warm, Refresh, first 2,000 rows", std::string(bench::kOrdersSelect) + " LIMIT 2000", "warm"},
    };
    int runs = 0;
    const auto results = bench::AlternateRounds<Result>(rounds, 3, [&](std::size_t m) {
        const fs::path home = folder / ("run-" + std::to_string(++runs));
        fs::create_directories(home);
        for (const char* sub : {"ColorSchemes", "LayoutStyles"})
            fs::copy(share + "/" + sub, home / sub, fs::copy_options::recursive);
        fs::create_directories(home / "Data");
        fs::create_directories(home / "Temp");
        const bench::TChildRun run =
            bench::RunChild({"/proc/self/exe", "--child", kinds[m].select, db, home.string(), kinds[m].mode}, {}, true);
        if (!run.Succeeded()) Fail("a preview failed: " + run.output);
        Result r;
        if (std::sscanf(run.output.c_str(), "%lf %lf %lf", &r.painted, &r.onScreen, &r.loaded) != 3)
            Fail("no figures: " + run.output);
        std::printf("  round: %-40s painted %6.0f  on screen %6.0f  frameset %6.0f ms\n", kinds[m].name, r.painted,
                    r.onScreen, r.loaded);
        std::fflush(stdout);
        fs::remove_all(home);
        return r;
    });
    const double loadAfter = bench::LoadAverage();
    // Busy: the load average at least twice the processors the preview may run on.
    const bool busy = std::max(loadBefore, loadAfter) >= 2.0 * pinned;
    const double goal = busy ? 2000 : 1000;
    for (std::size_t m = 0; m < 3; ++m) {
        std::vector<double> painted, onScreen, loaded, later;
        for (const Result& r : results[m]) {
            painted.push_back(r.painted);
            onScreen.push_back(r.onScreen);
            loaded.push_back(r.loaded);
            later.push_back(std::max(r.painted, r.onScreen));
        }
        std::printf("\n%s: from the click, ms   median  (lowest - highest)\n", kinds[m].name);
        Print("first data page painted by the engine", painted);
        Print("first data page on the screen (grab)", onScreen);
        Print("frameset reported loaded", loaded);
        if (m < 2)
            std::printf("  goal (%s machine): first data page within %.0f ms: median %s, worst round %s\n",
                        busy ? "busy" : "quiet", goal, bench::Median(later) <= goal ? "met" : "MISSED",
                        bench::Highest(later) <= goal ? "met" : "MISSED");
    }
    std::printf("load after: %.2f\n", loadAfter);
    fs::remove_all(folder);
    return 0;
}

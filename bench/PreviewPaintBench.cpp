// The design window's preview as the user sees it: from the click that asks for it to the
// page asked for on the screen, the orders table split 20 records per page with frames, as a
// new design has it (1,000,000 rows: an index of 50,000 pages). Five kinds of round, each in a
// fresh process on the X server (DISPLAY), alternated:
//   - fresh: the program's first preview, the Preview tab clicked with the mouse: the web engine
//     starts with it (its libraries, its profile, its processes), as a user meets it;
//   - warm: the Refresh button clicked, the browser showing a page already;
//   - warm over its first 2,000 rows (100 pages): the engine's own floor for the same window;
//   - a page link followed while the rest is written: once Refresh has shown the first page and
//     the index of every page shows its link to page 30 (painted, as the user sees it, while the
//     engine may still be reading the rest of that long index) and page 30 is written, the link
//     clicked with the mouse, to that page painted in the data frame; with it, how long the link
//     took to show, from the Refresh. The round fails when the writing had ended before the
//     click, and tells whether it still went on once the page showed;
//   - Escape during a Refresh, then Refresh: once Refresh has shown the first page, Escape typed
//     (the preview cancelled), then Refresh clicked, to the new first page painted.
// Each is measured twice: the web engine's own first contentful paint of the data frame
// ("mainFrame") showing the page waited for, read in the frame by a script the benchmark gives
// the browser's page, and the first grab of the screen (every 25 ms from the click, the data
// frame's part of the window) that shows it; the frameset reported loaded goes with them.
// Printed: medians, spread and the worst round; each goal (the first data page within 1 s on
// two quiet processors, 2 s with the machine busy; a page link, and the first page after
// Escape then Refresh, within 1 s) is judged by the worst round of the later of the two. The
// window's event loop runs as the program runs it (QTest's waits sleep between its passes,
// which holds the engine up). Run it pinned to two processors (taskset -c 2,3: the engine's
// processes inherit it) and read the load average it prints.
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
#include <QEventLoop>
#include <QTest>
#include <QWebEngineProfile>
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

// A round's process says why it failed on its standard output, which the benchmark shows.
bool inRound = false;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(inRound ? stdout : stderr, "bench_preview_paint: %s\n", what.c_str());
    std::exit(1);
}

// In the top frame it takes the data frame's message into the title, which the view reports;
// in the data frame it posts the time of its first contentful paint (milliseconds since the
// epoch, the engine's own clock of the paint).
const char* const kPaintProbe = R"(
if (window.top === window) {
  window.addEventListener('message', function (e) {
    if (typeof e.data !== 'string') return;
    if (e.data.indexOf('gw-painted:') === 0) document.title = e.data;
    if (e.data.indexOf('gw-link:') === 0) {
      var at = e.data.substring(8).split(',');
      var frame = document.querySelector('frame[name=leftFrame]').getBoundingClientRect();
      document.title = 'gw-link:' + (frame.left + Number(at[0])).toFixed(0) + ',' + (frame.top + Number(at[1])).toFixed(0);
    }
  });
} else if (window.name === 'mainFrame') {
  var page = location.pathname.split('/').pop();
  new PerformanceObserver(function (list) {
    for (const entry of list.getEntries())
      if (entry.name === 'first-contentful-paint')
        window.top.postMessage('gw-painted:' + (performance.timeOrigin + entry.startTime).toFixed(1) + ':' + page, '*');
  }).observe({type: 'paint', buffered: true});
} else if (window.name === 'leftFrame') {
  // As soon as the link shows, as the user clicks it: the index of every page is long, and
  // its links show while the rest of it is still read.
  var seen = new MutationObserver(function () {
    var link = document.querySelector('a[href$="Temp30.html"]');
    if (!link) return;
    seen.disconnect();
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        var r = link.getBoundingClientRect();
        if (r.bottom > window.innerHeight) return;
        window.top.postMessage('gw-link:' + (r.left + Math.min(r.width / 2, 20)) + ',' + (r.top + r.height / 2), '*');
      });
    });
  });
  seen.observe(document, {childList: true, subtree: true});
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

// Runs the window's event loop as the program does until `done` holds, or Fail()s after two
// minutes (a hang). QTest's waits sleep between passes of the loop, which would hold up the
// engine's work on this thread.
template <typename Done>
void RunUntil(Done done, const char* what)
{
    QElapsedTimer since;
    since.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || since.elapsed() > 120000) loop.quit();
    });
    look.start();
    if (!done()) loop.exec();
    if (!done()) Fail(std::string(what) + " within 120 s");
}

enum class Mode { Fresh, Warm, Link, EscapeRefresh };

// One preview in this process: prints milliseconds from the click to the data frame painted
// by the engine with the page waited for, to the screen showing it, and to the frameset loaded
// (for a page link, which loads no frameset: from the Refresh before to the index of every
// page loaded); then 1 when the rest was still being written as the page painted, else 0.
int RunPreview(const std::string& select, const std::string& db, const std::string& home, Mode mode)
{
    const bool fresh = mode == Mode::Fresh;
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
    // The page waited for, and the engine's time of its first paint, from the probe.
    std::string awaited = "Temp01.html";
    double paintedAt = 0;
    double paintedFrom = 0;  // paints before this time are of an earlier page
    QPoint link;             // the index's link to page 30, in the view, once it has loaded
    double indexMs = -1;     // from the Refresh to the index's link to page 30 shown
    QWebEngineView* probed = nullptr;
    // The probe goes into the view's pages before its first document is made: the load is sent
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
        // Into the profile, not the page: each new preview set gets a page of its own.
        view->page()->profile()->scripts()->insert(script);
        QObject::connect(view, &QWebEngineView::titleChanged, [&](const QString& title) {
            if (title.startsWith("gw-link:")) {
                const QStringList at = title.mid(8).split(',');
                if (at.size() == 2) link = QPoint(at[0].toInt(), at[1].toInt());
            }
            if (!title.startsWith("gw-painted:")) return;
            const QStringList parts = title.mid(11).split(':');
            const double at = parts.value(0).toDouble();
            if (parts.value(1).toStdString() == awaited && at >= paintedFrom && paintedAt == 0) paintedAt = at;
        });
    };
    QWidget* click = nullptr;
    QPoint at;
    QWidget* refresh = ui::qt::WidgetOf(*w->C<ui::TButton>("bt_refresh"));
    const auto clickRefresh = [&] { Click(refresh, refresh->rect().center()); };
    if (fresh) {
        QWidget* tabsWidget = ui::qt::WidgetOf(*previewTabs);
        auto* tabs = tabsWidget->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        if (tabs == nullptr) Fail("no tab bar");
        click = tabs;
        at = tabs->tabRect(previewTabs->Pages(designer::TFrmDesign::pgPreview)->TabIndex()).center();
    } else {
        // The browser shows a page first, as it does once the Preview tab has shown.
        w->ShowRefreshNotice();
        RunUntil([&] { return !loaded.empty(); }, "the browser shows no page");
        probe();
        if (probed == nullptr) Fail("no web engine view");
        QTest::qWait(200);
        click = refresh;
        at = refresh->rect().center();
    }
    if (mode == Mode::Link || mode == Mode::EscapeRefresh) {
        // The preview shown, its index of every page loaded: the rest is being written.
        QElapsedTimer sinceRefresh;
        sinceRefresh.start();
        clickRefresh();
        if (mode == Mode::Link) {
            // The link to a page written: the index names the pages written while the rest is.
            const fs::path page30 = fs::path(home) / "Temp" / "Temp30.html";
            RunUntil([&] { return paintedAt != 0 && !link.isNull() && fs::exists(page30); },
                     "the preview's index did not show the link to page 30,");
            indexMs = static_cast<double>(sinceRefresh.elapsed());
            if (!w->ExportRunning())
                Fail("the writing ended before the index showed the link: no figure of a link followed while writing");
        } else {
            // Escape as soon as the first page shows: the rest is being written.
            RunUntil([&] { return paintedAt != 0; }, "the preview's first page did not show");
        }
        if (mode == Mode::Link) {
            awaited = "Temp30.html";
            click = probed->focusProxy() != nullptr ? probed->focusProxy() : probed;
            at = click->mapFrom(probed, link);
        } else {
            QTest::keyClick(ui::qt::WidgetOf(*w), Qt::Key_Escape);
            RunUntil([&] { return !w->ExportRunning(); }, "Escape did not stop the writing");
        }
        paintedAt = 0;
    }
    // The data frame's part of the window: right of the index frame, its first rows.
    QWidget* shown = ui::qt::WidgetOf(*browser);
    const QPoint origin = shown->mapToGlobal(QPoint(0, 0));
    const QRect region(origin.x() + 130, origin.y(), std::min(600, shown->width() - 130), std::min(200, shown->height()));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage before = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage();
    double onScreenAt = 0;
    // After Escape the new first page looks as the one shown before: it is on the screen once
    // the screen has gone blank and shows rows again, or, never blank, once the engine has
    // painted it.
    bool blankSeen = false;
    QTimer grabs;
    grabs.setInterval(25);
    QObject::connect(&grabs, &QTimer::timeout, [&] {
        if (onScreenAt != 0) return;
        const QImage now = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage();
        const double at = NowEpochMs();
        const bool rows = DarkPixels(now) >= 200;
        if (mode == Mode::EscapeRefresh) {
            blankSeen = blankSeen || !rows;
            if (rows && (blankSeen || (paintedAt != 0 && at >= paintedAt))) onScreenAt = at;
            return;
        }
        if (rows && Differing(now, before) >= 200) onScreenAt = at;
    });

    loaded.clear();
    const double asked = NowEpochMs();
    paintedFrom = asked;
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    grabs.start();
    Click(click, at);
    probe();
    if (probed == nullptr) Fail("no web engine view after the click");
    double loadedMs = -1;
    bool writing = false;
    const bool framesetLoads = mode != Mode::Link;
    // The window's own event loop runs meanwhile: the rest of the pages are written behind.
    RunUntil(
        [&] {
            if (loadedMs < 0 && loaded.find("/Temp/Temp.html") != std::string::npos)
                loadedMs = static_cast<double>(sinceAsked.elapsed());
            const bool shown = paintedAt != 0 && onScreenAt != 0 && (loadedMs >= 0 || !framesetLoads);
            // Whether the rest was still being written once the page had painted and shown.
            if (shown) writing = w->ExportRunning();
            return shown;
        },
        "the data frame was not painted, or the screen did not show it,");
    std::printf("%.1f %.1f %.1f %d\n", paintedAt - asked, onScreenAt - asked, mode == Mode::Link ? indexMs : loadedMs,
                writing ? 1 : 0);
    std::fflush(stdout);
    std::_Exit(0);  // the rest of the pages are not waited for
}

struct Result {
    double painted = 0;
    double onScreen = 0;
    double loaded = 0;
    int writing = 0;
};

void Print(const char* name, const std::vector<double>& v)
{
    std::printf("  %-40s %8.0f  (%.0f - %.0f)  worst %.0f\n", name, bench::Median(v), bench::Lowest(v), bench::Highest(v),
                bench::Highest(v));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        inRound = true;
        const std::string mode = argv[5];
        return RunPreview(argv[2], argv[3], argv[4],
                          mode == "fresh"    ? Mode::Fresh
                          : mode == "link"   ? Mode::Link
                          : mode == "escape" ? Mode::EscapeRefresh
                                             : Mode::Warm);
    }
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
                "warm-up round, then %d rounds, the five kinds alternated, each in a fresh process\n",
                sysconf(_SC_NPROCESSORS_ONLN), pinned, loadBefore, rounds);
    struct Kind {
        const char* name;
        std::string select;
        const char* mode;
        double goal;  // ms from the click, quiet and busy alike (0: the engine's floor, no goal)
        bool busyDoubles;
    };
    const Kind kinds[] = {
        {"fresh instance, Preview tab, whole table", bench::kOrdersSelect, "fresh", 1000, true},
        {"warm, Refresh, whole table", bench::kOrdersSelect, "warm", 1000, true},
        {"warm, Refresh, first 2,000 rows", std::string(bench::kOrdersSelect) + " LIMIT 2000", "warm", 0, false},
        {"page link in the index, while writing", bench::kOrdersSelect, "link", 1000, false},
        {"Escape during a Refresh, then Refresh", bench::kOrdersSelect, "escape", 1000, false},
    };
    constexpr std::size_t kKinds = std::size(kinds);
    int runs = 0;
    const auto results = bench::AlternateRounds<Result>(rounds, kKinds, [&](std::size_t m) {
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
        if (std::sscanf(run.output.c_str(), "%lf %lf %lf %d", &r.painted, &r.onScreen, &r.loaded, &r.writing) != 4)
            Fail("no figures: " + run.output);
        std::printf("  round: %-40s painted %6.0f  on screen %6.0f  frameset %6.0f ms%s\n", kinds[m].name, r.painted,
                    r.onScreen, r.loaded, r.writing != 0 ? ", the rest being written" : "");
        std::fflush(stdout);
        fs::remove_all(home);
        return r;
    });
    const double loadAfter = bench::LoadAverage();
    // Busy: the load average at least twice the processors the preview may run on.
    const bool busy = std::max(loadBefore, loadAfter) >= 2.0 * pinned;
    for (std::size_t m = 0; m < kKinds; ++m) {
        std::vector<double> painted, onScreen, loaded, later;
        int writing = 0;
        for (const Result& r : results[m]) {
            writing += r.writing;
            painted.push_back(r.painted);
            onScreen.push_back(r.onScreen);
            loaded.push_back(r.loaded);
            later.push_back(std::max(r.painted, r.onScreen));
        }
        std::printf("\n%s: from the click, ms   median  (lowest - highest)\n", kinds[m].name);
        Print("first data page painted by the engine", painted);
        Print("first data page on the screen (grab)", onScreen);
        Print(std::string(kinds[m].mode) == "link" ? "link to page 30 shown, from the Refresh" : "frameset reported loaded",
              loaded);
        std::printf("  the rest still being written as the page painted: %d of %zu rounds\n", writing, results[m].size());
        const double goal = kinds[m].goal * (busy && kinds[m].busyDoubles ? 2 : 1);
        if (goal > 0)
            std::printf("  goal (%s machine): the page within %.0f ms: median %s, worst round %s\n", busy ? "busy" : "quiet",
                        goal, bench::Median(later) <= goal ? "met" : "MISSED", bench::Highest(later) <= goal ? "met" : "MISSED");
    }
    std::printf("load after: %.2f\n", loadAfter);
    fs::remove_all(folder);
    return 0;
}

// The preview of a million rows (20 a page, frames: 50,000 pages) in the program on a real X
// server under a window manager, as a user drives it: the Preview tab clicked, a page of the
// preview followed while the rest is written, Escape typed, Refresh clicked. Shown: the page
// followed answers while the writing goes on; after Escape every page the set names shows (the
// pages not written say the preview was cancelled, never the browser's error page) and its index
// names only the pages written; ten Refreshes leave at most one earlier set waiting for removal
// at any time. Beside a thread of normal priority spinning on its processor, the writing gets a
// fair part of it and Escape stops it. Every wait is for an event (a page loaded, a file, the
// writing's end) with a bound that only catches a hang; the times are printed as figures, the
// benchmark judges them.

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DMain.h"
#include "app/DataLinkFiles.h"
#include "app/FMain.h"
#include "app/Program.h"
#include "app/ProjectCommands.h"
#include "designer/FDesign.h"
#include "designer/PagesWrittenInParts.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/web/QtWeb.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/support/Requires.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowShot.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A bound that only catches a hang: the busy machine's web engine takes seconds.
constexpr int kHang = 180000;

// Runs the event loop as the program runs it, until `done` holds (looked at every `every` ms)
// or `bound` passes. QTest's waits sleep 10 ms between passes of the loop, and the web engine
// does a page load on this thread in many small steps, each of which then waits for the sleep:
// a load driven that way took 3-6 s at load 12 where the program's own loop takes 0.1-0.3 s.
template <typename Done>
bool RunUntil(Done done, int bound = kHang, int every = 5)
{
    if (done()) return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(every);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    hang.start(bound);
    loop.exec();
    return done();
}

void SavePreviewShot(ui::TControl& control, const std::string& name)
{
    gwtest::SaveWindowShot(ui::qt::WidgetOf(control), "app", name, 300);
}

long long MsSince(Clock::time_point t)
{
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

using gwtest::ClickTab;

// The renderer process serving the page the view shows (0 before it has one). A page the view
// dropped goes at the loop's next pass; the page shown is the view's last page child.
qint64 RendererOf(const QWidget* view)
{
    qint64 pid = 0;
    for (const QObject* child : view->children())
        if (child->inherits("QWebEnginePage")) pid = child->property("renderProcessPid").toLongLong();
    return pid;
}

// Whether process `pid` has ended (a zombie has: it holds no memory any more).
bool ProcessGone(qint64 pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

// The folders earlier previews were moved aside into, beside the preview's folder.
std::size_t DiscardedPreviews(const fs::path& home)
{
    std::size_t n = 0;
    for (const auto& f : fs::directory_iterator(home))
        n += f.path().filename().string().starts_with(".Temp-") && f.path().extension() == ".discarded" ? 1 : 0;
    return n;
}

// Data pages whose own file they are (a cancelled preview's missing pages share one file).
std::size_t PagesWritten(const fs::path& temp)
{
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code links;
        if (name.size() > 9 && name.starts_with("Temp") && std::isdigit(static_cast<unsigned char>(name[4])) &&
            fs::hard_link_count(it->path(), links) == 1)
            ++n;
    }
    return n;
}

// The thread of this process named `name` (0 when there is none).
pid_t ThreadNamed(const std::string& name)
{
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name) return static_cast<pid_t>(std::stoi(task.path().filename().string()));
    }
    return 0;
}

// The processor time thread `tid` of this process has had, in nanoseconds, as the kernel counts it.
long long ProcessorNs(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    long long ns = 0;
    stat >> ns;
    return ns;
}

// Waits for the title of the page the browser shows to hold `text`: the engine's view is read
// through its properties (the engine is a module the program loads).
bool TitleShows(QWidget* view, const std::string& text)
{
    return RunUntil([&] { return view->property("title").toString().toStdString().find(text) != std::string::npos; },
                           kHang);
}

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Its point is a million rows at the speed users meet them: the main build's.
        if (gwtest::kInstrumented) GTEST_SKIP() << "a million-row preview is browsed in the main build";
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
        home_ = fs::temp_directory_path() / ("gw-previewwindow-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        setenv("GRIDWEAVER_HOME", home_.string().c_str(), 1);
        ui::qt::PrepareWebBrowser();
        ASSERT_TRUE(gwtest::UseXServer());
        answering_.emplace(answers_);
        manager_ = std::make_unique<gwtest::TWindowManager>();
        if (!manager_->Present()) GW_MISSING(gwtest::kWindowManager, manager_->Why());
        app::CreateProgramWindows();
        app::FrmMain->Show();
        app::FrmMain->Get<ui::TTimer>("startup_timer")->SetEnabled(false);  // no modal tip in the way
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui::qt::WidgetOf(*app::FrmMain), kHang));
        const std::string database = (home_ / "Million.db").string();
        rtl::WriteStringToFile(database, "");
        fs::create_directories(fs::path(app::DataLinkFileName("Million")).parent_path());
        ASSERT_TRUE(app::CreateUDLFile(app::DataLinkFileName("Million"),
                                       db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + database)));
        app::FrmMain->ConnectionString.clear();
        app::dmMain->ConnectDatabase("FILE NAME=" + app::DataLinkFileName("Million"));
        app::dmMain->Connection()->Execute(
            "CREATE TABLE million AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000) "
            "SELECT i AS id, 'Customer ' || i AS name, i * 0.25 AS amount FROM c");
        design_ = app::OpenDesignWindow("Million");
        ASSERT_NE(design_, nullptr);
        design_->C<ui::TCheckBox>("cbHTMLMaxRecords")->SetChecked(true);
        design_->C<ui::TSpinEdit>("seHTMLMaxRecords")->SetValue(20);
        design_->C<ui::TComboBox>("cb_header")->SetItemIndex(1);  // First, Prev, Next, Last
        design_->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM million");
        browser_ = design_->C<ui::TWebBrowser>("wm_preview");
        const auto windowsHandler = browser_->OnDocumentComplete;
        browser_->OnDocumentComplete = [this, windowsHandler](classes::TObject* sender, const std::string& url) {
            loaded_ = url;
            windowsHandler(sender, url);
        };
        temp_ = home_ / "Temp";
    }

    void TearDown() override
    {
        if (design_ != nullptr) {
            answers_.AnswerMessage(ui::mrNo);
            design_->Close();
            ui::Application().DoPostedCalls();
        }
        ui::Application().DestroyComponents();
        std::error_code ec;
        fs::remove_all(home_, ec);
    }

    // Waits for the browser to have loaded a page whose address ends in `name`.
    bool Loaded(const std::string& name)
    {
        return RunUntil([&] { return loaded_.ends_with(name); }, kHang);
    }
    // The program's loop runs until `pages` data pages are written, or the writing ends.
    bool WrittenAtLeast(std::size_t pages)
    {
        // The folder is read whole each time: looked at less often, it costs the window little.
        return RunUntil([&] { return PagesWritten(temp_) >= pages || !design_->ExportRunning(); }, kHang, 100);
    }
    QWidget* View()
    {
        QWidget* host = ui::qt::WidgetOf(*browser_);
        for (QWidget* w : host->findChildren<QWidget*>())
            if (w->inherits("QWebEngineView")) return w;
        return nullptr;
    }
    QWidget* Button(const char* name) { return ui::qt::WidgetOf(*design_->C<ui::TButton>(name)); }
    std::string Page(int n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Temp%02d.html", n);
        return (temp_ / name).string();
    }

    fs::path home_, temp_;
    std::unique_ptr<gwtest::TWindowManager> manager_;
    ui::TScriptedDialogs answers_;
    // In force from the window system's start on, which puts its own dialogs in place.
    std::optional<ui::TDialogServiceScope> answering_;
    designer::TFrmDesign* design_ = nullptr;
    ui::TWebBrowser* browser_ = nullptr;
    std::string loaded_;
};

// A page followed while the rest is written answers with the writing still going; Escape keeps
// a set whose every page shows; Escape during a Refresh, then Refresh, shows the new first page;
// ten Refreshes of the million rows leave at most one earlier set waiting for removal.
TEST_F(PreviewWindow, AMillionRowPreviewBrowsedCancelledAndRefreshed)
{
    auto* status = app::FrmMain->Get<ui::TStatusBar>("sbar_main")->Panels()->Items(1);
    QWidget* refresh = Button("bt_refresh");
    ASSERT_NE(refresh, nullptr);

    // The Preview tab clicked: the frameset with its first page, the rest written behind.
    auto clicked = Clock::now();
    ClickTab(*design_->C<ui::TPageControl>("pc_main"), 1);
    ASSERT_TRUE(design_->ExportRunning()) << status->Text();
    ASSERT_TRUE(Loaded("/Temp/Temp.html")) << loaded_;
    std::printf("first preview (engine starting): frameset loaded %lld ms after the click\n", MsSince(clicked));
    ASSERT_TRUE(WrittenAtLeast(200));
    ASSERT_TRUE(design_->ExportRunning()) << "the test needs the writing going on: " << status->Text();
    SavePreviewShot(*app::FrmMain, "PreviewMillionFirstPage");

    // A page of the set followed while the rest is written: it shows. (How soon, and whether
    // the writing was still going on then, are figures: the machine decides.)
    clicked = Clock::now();
    browser_->Navigate(Page(150));
    ASSERT_TRUE(Loaded("Temp150.html")) << loaded_;
    std::printf("a page followed while writing answered in %lld ms, the writing %s\n", MsSince(clicked),
                design_->ExportRunning() ? "going on" : "over");
    SavePreviewShot(*app::FrmMain, "PreviewMillionPageFollowed");

    // Escape stops the writing: the pages written stay, and every page the set names shows. A
    // new preview, held once it has a few hundred pages while the focus is won back: on a
    // quick machine the rest would be written first.
    QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
    ASSERT_TRUE(Loaded("/Temp/Temp.html")) << loaded_;
    ASSERT_TRUE(WrittenAtLeast(300));
    design_->ExportTimer()->SetEnabled(false);
    ASSERT_TRUE(design_->ExportRunning()) << status->Text();
    QWidget* focus = ui::qt::WidgetOf(*app::FrmMain)->focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(gwtest::FocusArrives(focus));
    design_->ExportTimer()->SetEnabled(true);
    ASSERT_TRUE(gwtest::KeyClick(focus, Qt::Key_Escape));
    ASSERT_TRUE(RunUntil([&] { return !design_->ExportRunning(); }, kHang));
    EXPECT_EQ(status->Text(), designer::kPreviewCancelled);
    ASSERT_TRUE(RunUntil([&] { return rtl::FileExists(Page(50000)); }, kHang, 100)) << "the last page named";
    const std::size_t written = PagesWritten(temp_);
    ASSERT_GE(written, 300u);
    ASSERT_LT(written, 50000u);
    const std::string note = designer::NotWrittenText(static_cast<int>(written), 50000);
    const std::string index = rtl::ReadFileToString((temp_ / "Temp_index.html").string());
    EXPECT_NE(index.find(note), std::string::npos);
    EXPECT_NE(index.find("Temp" + std::to_string(written) + ".html"), std::string::npos);
    EXPECT_EQ(index.find("Temp" + std::to_string(written + 1) + ".html"), std::string::npos);
    QWidget* view = View();
    ASSERT_NE(view, nullptr);
    // The last page written's Next and Last page links, and a page of the index shown before.
    for (const int page : {static_cast<int>(written) + 1, 50000, 40000}) {
        SCOPED_TRACE(page);
        browser_->Navigate(Page(page));
        ASSERT_TRUE(Loaded(fs::path(Page(page)).filename().string())) << loaded_;
        EXPECT_TRUE(TitleShows(view, note)) << "the browser's error page: " << view->property("title").toString().toStdString();
    }
    SavePreviewShot(*app::FrmMain, "PreviewMillionCancelledMissingPage");
    // The last page written is the page it was.
    browser_->Navigate(Page(static_cast<int>(written)));
    ASSERT_TRUE(Loaded(fs::path(Page(static_cast<int>(written))).filename().string())) << loaded_;
    EXPECT_TRUE(RunUntil([&] { return !view->property("title").toString().startsWith("Preview cancelled"); }, kHang));
    EXPECT_NE(rtl::ReadFileToString(Page(static_cast<int>(written))).find("Customer " + std::to_string(written * 20)),
              std::string::npos);

    // Escape during a Refresh, then Refresh: the new first page, in a renderer of its own (the
    // earlier set's may still be laying out its index of every page, which would hold the new
    // page up for seconds), with no way Back into the set discarded.
    QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
    ASSERT_TRUE(design_->ExportRunning());
    ASSERT_TRUE(gwtest::KeyClick(ui::qt::WidgetOf(*app::FrmMain)->focusWidget(), Qt::Key_Escape));
    ASSERT_TRUE(RunUntil([&] { return !design_->ExportRunning(); }, kHang));
    ASSERT_TRUE(RunUntil([&] { return RendererOf(view) != 0; }, kHang));
    const qint64 earlier = RendererOf(view);
    loaded_.clear();
    clicked = Clock::now();
    QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
    ASSERT_TRUE(Loaded("/Temp/Temp.html")) << loaded_;
    std::printf("Escape during a Refresh, then Refresh: frameset loaded %lld ms after the click\n", MsSince(clicked));
    EXPECT_NE(RendererOf(view), earlier) << "the new set waits behind the renderer of the set discarded";
    EXPECT_FALSE(browser_->CanGoBack()) << "Back leads into the set discarded";
    EXPECT_FALSE(design_->C<ui::TAction>("BackAction")->Enabled());
    SavePreviewShot(*app::FrmMain, "PreviewMillionEscapeThenRefresh");

    // Ten Refreshes, each once a thousand pages are written: the earlier sets go as fast as
    // the new ones come.
    // The pages of the sets dropped go, their renderers with them: memory does not grow.
    std::size_t mostWaiting = 0;
    std::vector<qint64> dropped;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(WrittenAtLeast(1000));
        ASSERT_TRUE(RunUntil([&] { return RendererOf(view) != 0; }, kHang));
        dropped.push_back(RendererOf(view));
        loaded_.clear();
        QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
        ASSERT_TRUE(design_->ExportRunning());
        const std::size_t waiting = DiscardedPreviews(home_);
        std::printf("refresh %d: %zu earlier sets wait for removal\n", round + 1, waiting);
        mostWaiting = std::max(mostWaiting, waiting);
    }
    EXPECT_LE(mostWaiting, 1u);
    ASSERT_TRUE(Loaded("/Temp/Temp.html")) << loaded_;
    const qint64 shown = RendererOf(view);
    std::erase(dropped, shown);
    EXPECT_EQ(dropped.size(), 10u) << "the sets shared a renderer";
    EXPECT_TRUE(RunUntil([&] { return std::ranges::all_of(dropped, ProcessGone); }, kHang))
        << "the renderers of the sets dropped are still there";
    SavePreviewShot(*app::FrmMain, "PreviewMillionTenRefreshes");
    EXPECT_TRUE(answers_.Unexpected().empty());
}

// The rest of the preview is written beside programs of normal priority: on a processor they
// keep busy, the writing gets a fair part of it (its parts are paced by the window's ticks, so
// it never takes the processor whole), and Escape still stops it. One such program is a thread
// that spins on the processor the writing is held to; what each got is the kernel's count.
TEST_F(PreviewWindow, TheRestIsWrittenBesideProgramsOfNormalPriority)
{
    ClickTab(*design_->C<ui::TPageControl>("pc_main"), 1);
    ASSERT_TRUE(Loaded("/Temp/Temp.html")) << loaded_;
    ASSERT_TRUE(WrittenAtLeast(50));
    ASSERT_TRUE(design_->ExportRunning());
    const pid_t writer = ThreadNamed("gw-preview");
    ASSERT_NE(writer, 0) << "no thread writes the preview";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &allowed)) ++processor;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ASSERT_EQ(sched_setaffinity(writer, sizeof one, &one), 0);
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        sched_setaffinity(0, sizeof one, &one);
        while (!stop) {
        }
    });
    const rtl::TScopeExit ends([&] {
        stop = true;
        busy.join();
    });
    clockid_t busyClock{};
    ASSERT_EQ(pthread_getcpuclockid(busy.native_handle(), &busyClock), 0);
    const auto busyNs = [&] {
        timespec t{};
        clock_gettime(busyClock, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    const long long writerFrom = ProcessorNs(writer);
    const long long busyFrom = busyNs();
    ASSERT_TRUE(WrittenAtLeast(PagesWritten(temp_) + 2000));
    ASSERT_TRUE(design_->ExportRunning()) << "the test needs the writing going on";
    const double writing = static_cast<double>(ProcessorNs(writer) - writerFrom);
    const double spinning = static_cast<double>(busyNs() - busyFrom);
    std::printf("on one processor: the writing %.0f ms, the spinning thread %.0f ms\n", writing / 1e6, spinning / 1e6);
    // At the spinning thread's priority the paced writing gets more than half of what that
    // thread gets (0.7-0.8 here); behind it, a tenth, and the rest of a large preview then takes
    // tens of minutes on a busy machine.
    EXPECT_GE(writing, 0.25 * spinning);

    // Escape stops it all the same.
    QWidget* focus = ui::qt::WidgetOf(*app::FrmMain)->focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(gwtest::KeyClick(focus, Qt::Key_Escape));
    ASSERT_TRUE(RunUntil([&] { return !design_->ExportRunning(); }, kHang));
    EXPECT_TRUE(answers_.Unexpected().empty());
}

}  // namespace

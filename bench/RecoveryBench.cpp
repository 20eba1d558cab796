// The recovery of the worst page folder, each run in a fresh process:
//   - "recover": rtl::RecoverFileSets of a folder holding 64 committed journals of the largest
//     size a set writes (8 MiB; one file under 64 names, as a hostile folder may hold them),
//     its processor time (user + system, of the call). Three folders: records as a set writes
//     them for pages and pictures ("Sales123.html", "images/p124.html"), the shortest records
//     a journal can hold (the most records a byte), and the first kind with images a link, so
//     that no journal can be finished and every later save reads them all again;
//   - "window": the design window's Save Pages (its SavePages, the file chosen) into the first
//     kind of folder, the Qt backend offscreen, with a 50 ms timer on the window's thread: the
//     longest time between two of its ticks from the call to the pages written, and that time.
// Medians, lowest and highest over the rounds.
//
//   bench_recovery [rounds=7]

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "designer/FDesign.h"
#include "editor/TextMemo.h"
#include "editor/TextMemoStrings.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbClasses.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtUi.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_recovery: %s\n", what.c_str());
    std::exit(1);
}

double ThreadlessCpu()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

enum class TKind { SetsRecords, Shortest, ImagesALink };

// A committed journal of 8 MiB at `path` of the kind's records, none of whose temporaries is
// there.
void WriteJournal(const std::string& path, TKind kind)
{
    std::string text("gridweaver file set 1", 21);
    text += '\0';
    for (unsigned long long i = 0; text.size() + 64 < (std::size_t{8} << 20); ++i) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", i);
        text += kind == TKind::Shortest ? std::string(hex) + " a"
                                        : std::string(hex) + (i % 2 ? " images/p" : " Sales") + std::to_string(i) + ".html";
        text += '\0';
    }
    rtl::WriteStringToFile(path, text + std::string("COMMIT", 6) + '\0');
}

// `folder` made afresh: the 64 journals (links to `journal`), a temporary no journal names in
// it and in images (or images a link to a folder beside).
void MakeFolder(const fs::path& folder, const std::string& journal, TKind kind)
{
    fs::remove_all(folder);
    fs::remove_all(folder.string() + "-aside");
    fs::create_directories(folder);
    for (int i = 0; i < 64; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".gw-%016x.journal", 0x10000000 + i);
        fs::create_hard_link(journal, folder / name);
    }
    rtl::WriteStringToFile((folder / ".gw-aaaaaaaaaaaaaaaa.tmp").string(), "left");
    const fs::path images = kind == TKind::ImagesALink ? fs::path(folder.string() + "-aside") : folder / "images";
    fs::create_directories(images);
    rtl::WriteStringToFile((images / ".gw-bbbbbbbbbbbbbbbb.tmp").string(), "left");
    if (kind == TKind::ImagesALink) fs::create_directory_symlink(images, folder / "images");
}

int RunRecovery(const std::string& folder)
{
    rtl::TLogCapture quiet;
    const double start = ThreadlessCpu();
    rtl::RecoverFileSets(folder);
    std::printf("%.6f\n", ThreadlessCpu() - start);
    return 0;
}

// Save Pages into `folder`/shop.html through the design window, the program folder `home`.
int RunWindow(const std::string& folder, const std::string& home, const std::string& db)
{
    setenv("GRIDWEAVER_HOME", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::qt::Install();
    ui::RegisterUiClasses();
    db::RegisterDbClasses();
    designer::RegisterDesignClasses();
    auto* frame = new ui::TForm(&ui::Application());
    frame->SetFormStyle(ui::fsMDIForm);
    ui::Application().SetMainForm(frame);
    frame->Show();
    designer::TDesignHost host;
    host.appDir = home + "/";
    host.dataDir = home + "/Data";
    host.layoutStylesDir = home + "/LayoutStyles";
    std::string status;
    host.setStatus = [&](const std::string& text) { status = text; };
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db));
    conn.Open();
    auto* w = new designer::TFrmDesign(nullptr, host);
    w->Query()->SetConnection(&conn);
    w->C<editor::TTextMemo>("mm_sql")->Lines()->SetText("SELECT * FROM products");
    w->Show();
    QApplication::processEvents();

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start();
    const Clock::time_point start = Clock::now();
    last = start;
    rtl::TLogCapture quiet;
    if (!w->SavePages(folder + "/shop.html", false)) Fail("Save Pages did not begin");
    while (w->ExportRunning()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const Clock::time_point end = Clock::now();
    longest = std::max(longest, end - last);
    if (status != "25 records are exported!") Fail("Save Pages said: " + status);
    std::printf("%.6f %.6f\n", std::chrono::duration<double>(longest).count(), std::chrono::duration<double>(end - start).count());
    delete w;
    delete frame;
    return 0;
}

double Figure(const std::vector<std::string>& args, int column = 0)
{
    const bench::TChildRun run = bench::RunChild(args);
    if (!run.Succeeded()) Fail(args[2] + " failed: " + run.output);
    double figures[2] = {0, 0};
    if (std::sscanf(run.output.c_str(), "%lf %lf", &figures[0], &figures[1]) < 1) Fail("no figures: " + run.output);
    return figures[column];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "recover") == 0) return RunRecovery(argv[3]);
        if (std::strcmp(argv[2], "window") == 0 && argc == 6) return RunWindow(argv[3], argv[4], argv[5]);
        Fail("unknown child");
    }
    const int rounds = std::max(3, argc > 1 ? std::atoi(argv[1]) : 7);
    const fs::path top = fs::temp_directory_path() / ("gw-bench-recovery-" + std::to_string(::getpid()));
    fs::create_directories(top);
    const std::string share = std::string(GW_BINARY_DIR) + "/share";
    const fs::path home = top / "home";
    fs::create_directories(home);
    for (const char* sub : {"ColorSchemes", "LayoutStyles"}) fs::copy(share + "/" + sub, home / sub, fs::copy_options::recursive);
    fs::create_directories(home / "Data");
    const std::string db = (top / "Sample1.db").string();
    fs::copy_file(share + "/Data/DBSamples/Sample1.db", db);

    const struct {
        const char* name;
        TKind kind;
    } kinds[] = {{"records as a set writes them", TKind::SetsRecords},
                 {"the shortest records", TKind::Shortest},
                 {"images a link (nothing finished)", TKind::ImagesALink}};
    std::printf("cores: %ld; load before: %.2f; 64 committed journals of 8 MiB in a folder, each run in a fresh process, "
                "%d rounds after one warm-up\n",
                sysconf(_SC_NPROCESSORS_ONLN), bench::LoadAverage(), rounds);
    std::printf("\n%-52s %s\n", "recovery's processor time (s)", "median (lowest - highest)");
    for (const auto& k : kinds) {
        const std::string journal = (top / "journal").string();
        WriteJournal(journal, k.kind);
        const fs::path folder = top / "site";
        std::vector<double> cpu;
        for (int round = 0; round <= rounds; ++round) {
            MakeFolder(folder, journal, k.kind);
            const double used = Figure({"/proc/self/exe", "--child", "recover", folder.string()});
            if (round > 0) cpu.push_back(used);
        }
        std::printf("  %-50s %s\n", k.name, bench::MedianAndSpread(cpu).c_str());
    }

    const std::string journal = (top / "journal").string();
    WriteJournal(journal, TKind::SetsRecords);
    std::vector<double> gaps, walls;
    for (int round = 0; round <= rounds; ++round) {
        const fs::path folder = top / "out";
        MakeFolder(folder, journal, TKind::SetsRecords);
        const std::vector<std::string> args = {"/proc/self/exe", "--child", "window", folder.string(), home.string(), db};
        const bench::TChildRun run = bench::RunChild(args, {}, true);
        if (!run.Succeeded()) Fail("window failed: " + run.output);
        double gap = 0, wall = 0;
        if (std::sscanf(run.output.c_str(), "%lf %lf", &gap, &wall) != 2) Fail("no figures: " + run.output);
        if (round == 0) continue;
        gaps.push_back(gap);
        walls.push_back(wall);
    }
    std::printf("\nSave Pages into the first folder, the design window offscreen (s)\n");
    std::printf("  %-50s %s\n", "longest gap of a 50 ms timer on its thread", bench::MedianAndSpread(gaps).c_str());
    std::printf("  %-50s %s\n", "from the command to the pages written", bench::MedianAndSpread(walls).c_str());
    std::printf("load after: %.2f\ngoal: at most 0.5 s of processor time for the worst folder; the window's timer never held up "
                "by the recovery\n",
                bench::LoadAverage());
    fs::remove_all(top);
    return 0;
}

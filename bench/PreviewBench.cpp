// The design window's preview of a 1,000,000-row orders table (split by the window's 20
// records per page, with frames, as a new design has them), each run in a fresh process
// without a display, the three ways alternated:
//   - "first page": from the call that asks for the preview (the Refresh button's
//     RefreshPreview, the query already open) to its return, when the frameset, the index and
//     the first page are in place in Temp and the browser control has been sent to Temp.html;
//     the rest is then written behind, which is not timed;
//   - "whole set": what the preview did before it was written behind, the same export as
//     Save Pages into Temp.html (its first part, then the export timer's ticks, the set put in
//     place as a whole at the end), timed until the last page is in place; the browser was
//     sent there only then;
//   - "written behind, to the last page": the preview as it runs now, timed until its last page
//     is in place (what writing it behind, a part in place per tick, costs in all).
// Wall time and processor time (user + system, of the process) of the timed span; medians,
// lowest and highest over the rounds, and the ratio per round.
//
//   bench_preview [rows=1000000] [rounds=5]

#include <sys/resource.h>
#include <unistd.h>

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
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_preview: %s\n", what.c_str());
    std::exit(1);
}

double ProcessorSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// One preview in this process, in the program folder `home`: prints wall and processor
// seconds of the timed span and the records written.
int RunPreview(const std::string& mode, const std::string& db, const std::string& home)
{
    setenv("GRIDWEAVER_HOME", home.c_str(), 1);
    ui::Application().Reset();
    ui::RegisterUiClasses();
    db::RegisterDbClasses();
    designer::RegisterDesignClasses();
    auto* frame = new ui::TForm(&ui::Application());
    frame->SetFormStyle(ui::fsMDIForm);
    ui::Application().SetMainForm(frame);
    designer::TDesignHost host;
    host.appDir = home + "/";
    host.dataDir = home + "/Data";
    host.layoutStylesDir = home + "/LayoutStyles";
    host.tempHtmlFile = home + "/Temp/Temp.html";
    std::string status;
    host.setStatus = [&](const std::string& text) { status = text; };
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db));
    conn.Open();
    auto* w = new designer::TFrmDesign(nullptr, host);
    w->Query()->SetConnection(&conn);
    w->C<editor::TTextMemo>("mm_sql")->Lines()->SetText(bench::kOrdersSelect);
    if (!w->SyncAndOpenQuery()) Fail("the query does not open");
    w->RebuildColumnList("Update");

    const long long start = bench::NowNs();
    const double cpu = ProcessorSeconds();
    if (mode == "whole") {
        w->ExportHtmlPages(host.tempHtmlFile);
        while (w->ExportRunning()) w->ExportTimer()->Timer();
    } else {
        w->RefreshPreview();
        if (w->PreviewPage() != host.tempHtmlFile) Fail("the preview was not shown");
        if (mode == "all")
            while (w->ExportRunning()) w->ExportTimer()->Timer();
    }
    const double wall = static_cast<double>(bench::NowNs() - start) / 1e9;
    const double used = ProcessorSeconds() - cpu;
    if (!fs::exists(home + "/Temp/Temp01.html")) Fail("no first page");
    // The rest of a preview is not timed: the window closes, and its pages go.
    std::printf("%.6f %.6f %s\n", wall, used, status.c_str());
    delete w;
    return 0;
}

struct Result {
    double wall = 0;
    double cpu = 0;
};

Result Run(const std::string& mode, const std::string& db, const fs::path& folder, const std::string& share)
{
    static int runs = 0;
    const fs::path home = folder / (mode + "-" + std::to_string(++runs));
    fs::create_directories(home);
    for (const char* sub : {"ColorSchemes", "LayoutStyles"}) fs::copy(share + "/" + sub, home / sub, fs::copy_options::recursive);
    fs::create_directories(home / "Data");
    fs::create_directories(home / "Temp");
    const bench::TChildRun run = bench::RunChild({"/proc/self/exe", "--child", mode, db, home.string()}, {}, true);
    if (!run.Succeeded()) Fail(mode + " failed");
    Result r;
    char records[64] = "";
    if (std::sscanf(run.output.c_str(), "%lf %lf %63s", &r.wall, &r.cpu, records) != 3) Fail("no figures: " + run.output);
    fs::remove_all(home);
    return r;
}

void Print(const char* name, const std::vector<double>& v, const std::vector<double>& base)
{
    const std::vector<double> ratios = bench::PairRatios(v, base);
    std::printf("  %-52s %8.3f  (%.3f - %.3f)   x %.3f (%.3f - %.3f)\n", name, bench::Median(v), bench::Lowest(v),
                bench::Highest(v), bench::Median(ratios), bench::Lowest(ratios), bench::Highest(ratios));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunPreview(argv[2], argv[3], argv[4]);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    const fs::path folder = bench::BuildOrdersFolder("gw-bench-preview", rows);
    const std::string db = (folder / "orders.db").string();
    const std::string share = std::string(GW_BINARY_DIR) + "/share";
    std::printf("cores: %ld; load before: %.2f; %lld rows, 20 per page, frames; one warm-up round, then %d rounds, "
                "the three ways alternated, each in a fresh process; program folder on disk (%s)\n",
                sysconf(_SC_NPROCESSORS_ONLN), bench::LoadAverage(), rows, rounds, folder.c_str());
    const char* modes[] = {"first", "whole", "all"};
    const auto results = bench::AlternateRounds<Result>(rounds, 3, [&](std::size_t m) { return Run(modes[m], db, folder, share); });
    std::vector<double> wall[3], cpu[3];
    for (std::size_t m = 0; m < 3; ++m)
        for (const Result& r : results[m]) {
            wall[m].push_back(r.wall);
            cpu[m].push_back(r.cpu);
        }
    const auto& firstWall = wall[0];
    const auto& firstCpu = cpu[0];
    const auto& wholeWall = wall[1];
    const auto& wholeCpu = cpu[1];
    std::printf("\nfrom asking for the preview to Temp.html with its first page in place   median s  (lowest - highest)   / whole set per round\n");
    Print("first page in place (written behind): wall", firstWall, wholeWall);
    Print("first page in place (written behind): processor", firstCpu, wholeCpu);
    Print("whole set written first (as before): wall", wholeWall, wholeWall);
    Print("whole set written first (as before): processor", wholeCpu, wholeCpu);
    std::printf("to the last page in place\n");
    Print("written behind, to the last page: wall", wall[2], wholeWall);
    Print("written behind, to the last page: processor", cpu[2], wholeCpu);
    std::printf("load after: %.2f\ngoal: the first page in place within 1 s for 1,000,000 rows\n", bench::LoadAverage());
    fs::remove_all(folder);
    return 0;
}

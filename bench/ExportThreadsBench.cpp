// The threads a 1,000,000-row page export costs: the design's page generator over a forward
// reading of the ADO query (rows read through ODBC from an SQLite file), split pages of 100 rows
// into a RAM-backed folder (/dev/shm), as bench_pages writes them.
//
//   bench_export_threads [rows] [rounds]   builds the orders table in a temporary folder, then
//                                          runs the export `rounds` times (default 5, at least
//                                          3), each in a fresh process, after one warm-up run
//
// Printed per run and as medians with their spread: the threads the process started from
// opening the connection to the last page written (pthread_create calls, counted by
// tests/support/ThreadStarts.h), the most it had at once (/proc/self/task, sampled every
// millisecond, the sampler itself not counted), the connections it opened (the browsing
// query's, the reading's own and the one the rows are counted on), and the export's wall and processor time (from opening the
// connection to the last page). Goal: one thread started per connection.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "DesignPages.h"
#include "OrdersTable.h"
#include "designer/ColumnModel.h"
#include "designer/ExpStatic.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ForwardQuery.h"
#include "tests/support/ThreadStarts.h"

namespace {

namespace fs = std::filesystem;
using bench::Median;

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_export_threads: %s\n", what.c_str());
    std::exit(1);
}

// The export in this process; prints rows, threads started, most threads at once, connections,
// wall and processor seconds.
int RunExport(const std::string& db, const std::string& out)
{
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread sampler([&] {
        while (!done) {
            most = std::max(most.load(), threadstarts::LiveThreads() - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto started = threadstarts::ThreadsStarted();
    const auto wall = std::chrono::steady_clock::now();
    const double processor = static_cast<double>(bench::ProcessCpuNs()) / 1e9;
    int rows = 0;
    int connections = 0;
    {
        db::TADOConnection conn(nullptr);
        conn.SetLoginPrompt(false);
        conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db));
        conn.Open();
        const bench::TPagesWritten written = bench::WriteDesignPages(conn, bench::kOrdersSelect, true, out + "/Orders.html");
        rows = written.records;
        connections = written.connections;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double cpu = static_cast<double>(bench::ProcessCpuNs()) / 1e9 - processor;
    const auto threads = threadstarts::ThreadsStarted() - started;
    done = true;
    sampler.join();
    std::printf("%d %llu %d %d %.3f %.3f\n", rows, static_cast<unsigned long long>(threads), most.load(), connections,
                seconds, cpu);
    return 0;
}

struct Result {
    long long rows = 0;
    double threads = 0;
    double most = 0;
    double connections = 0;
    double seconds = 0;
    double cpu = 0;
};

Result Run(const std::string& db, const fs::path& folder)
{
    static int runs = 0;
    const fs::path out = folder / ("pages-" + std::to_string(++runs));
    fs::create_directories(out);
    const bench::TChildRun run = bench::RunChild({"/proc/self/exe", "--child", db, out.string()});
    fs::remove_all(out);
    if (!run.Succeeded()) Fail("the export failed");
    Result r;
    unsigned long long threads = 0;
    int most = 0;
    int connections = 0;
    if (std::sscanf(run.output.c_str(), "%lld %llu %d %d %lf %lf", &r.rows, &threads, &most, &connections, &r.seconds,
                    &r.cpu) != 6)
        Fail("unreadable output: " + run.output);
    r.threads = static_cast<double>(threads);
    r.most = most;
    r.connections = connections;
    return r;
}

void PrintFigure(const char* name, const std::vector<Result>& results, double Result::*figure, int digits)
{
    std::vector<double> v;
    for (const Result& r : results) v.push_back(r.*figure);
    std::printf("%-34s %8.*f  (%.*f - %.*f)\n", name, digits, Median(v), digits, bench::Lowest(v), digits,
                bench::Highest(v));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunExport(argv[2], argv[3]);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    char diskTmp[] = "/var/tmp/gw-bench-threads-XXXXXX";
    char ramTmp[] = "/dev/shm/gw-bench-threads-XXXXXX";
    if (mkdtemp(diskTmp) == nullptr) Fail("temporary folder in /var/tmp");
    if (mkdtemp(ramTmp) == nullptr) Fail("temporary folder in /dev/shm");
    const std::string db = (fs::path(diskTmp) / "orders.db").string();
    std::printf("Building %lld rows...\n", rows);
    bench::BuildOrdersTable(db, rows);
    std::printf("cores: %ld; %lld rows, split pages of 100 into %s; one warm-up run, then %d runs, each in a fresh "
                "process\n",
                sysconf(_SC_NPROCESSORS_ONLN), rows, ramTmp, rounds);
    Run(db, ramTmp);
    std::vector<Result> results;
    for (int i = 0; i < rounds; ++i) {
        results.push_back(Run(db, ramTmp));
        const Result& r = results.back();
        if (r.rows != rows) Fail("the export wrote " + std::to_string(r.rows) + " rows");
        std::printf("run %d: %.0f threads started for %.0f connections, at most %.0f at once, %.3f s wall, %.3f s "
                    "processor\n",
                    i + 1, r.threads, r.connections, r.most, r.seconds, r.cpu);
    }
    std::printf("\n%-34s %8s  (lowest - highest)\n", "", "median");
    PrintFigure("threads started by the export", results, &Result::threads, 0);
    PrintFigure("threads at once, at most", results, &Result::most, 0);
    PrintFigure("connections opened", results, &Result::connections, 0);
    PrintFigure("wall seconds, open to last page", results, &Result::seconds, 3);
    PrintFigure("processor seconds", results, &Result::cpu, 3);
    std::printf("goal: one thread started per connection\n");
    fs::remove_all(diskTmp);
    fs::remove_all(ramTmp);
    return 0;
}

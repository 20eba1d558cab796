// Writing a 1,000,000-row PostgreSQL result as static pages: the design's page generator over
// the ADO query (the rows read through the PostgreSQL ODBC driver from the test server), as
// split pages of 100 rows and as one single page, beside `psql -H` with FETCH_COUNT set
// writing the same rows to a file. The generator runs twice: as the program connects (results
// read through the driver's cursor) and with UseDeclareFetch=0 in its string (the driver's
// default: each result read whole when its statement runs), so that both show side by side.
//
//   bench_pg_pages [rows] [rounds]   builds two tables shaped like bench_pages' orders and
//                                    items on the test server (GW_PG_PORT, default 55432;
//                                    user, password gridweaver, database gridweaver_test),
//                                    then runs the writers alternately, each in a fresh
//                                    process, into a RAM-backed folder (/dev/shm): one warm-up
//                                    round, then `rounds` (default 5). Without the server it
//                                    says so and ends.
//
// Every side is timed from just before its process starts to just after it has exited, into
// a fresh folder. Printed per writer: the median and spread (lowest-highest) of the wall time
// and of the processor time (user and system, the child's own), the peak memory, the peak over
// an idle process (the same program started to do nothing), and the medians of the per-round
// ratios over psql's wall and processor time with their spread.
//
// Goals: split pages at most 1.2x psql's wall time; the generator's net peak memory at most
// 64 MiB and flat in the rows.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DesignPages.h"
#include "designer/ColumnModel.h"
#include "designer/ExpStatic.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ForwardQuery.h"

namespace {

namespace fs = std::filesystem;
using bench::Median;

const char* const kSelect = "SELECT o.id, o.customer, o.placed, i.product, i.amount, i.price, i.note "
                            "FROM gwbench_orders o JOIN gwbench_items i ON i.order_id = o.id";

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_pg_pages: %s\n", what.c_str());
    std::exit(1);
}

std::unique_ptr<db::TADOConnection> Connect(const std::string& odbc)
{
    auto conn = std::make_unique<db::TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetCommandTimeout(0);
    conn->SetConnectionString(db::MakeOdbcInitString(odbc));
    conn->Open();
    return conn;
}

// Orders of one to three items each, `rows` items in all: the values of bench_pages' tables.
void BuildTables(db::TADOConnection& conn, long long rows)
{
    const std::string n = std::to_string(rows);
    conn.Execute("DROP TABLE IF EXISTS gwbench_items");
    conn.Execute("DROP TABLE IF EXISTS gwbench_orders");
    conn.Execute("CREATE TABLE gwbench_orders (id INTEGER PRIMARY KEY, customer VARCHAR(60), placed DATE)");
    conn.Execute("CREATE TABLE gwbench_items (order_id INTEGER, product VARCHAR(60), amount INTEGER, "
                 "price NUMERIC(10,2), note TEXT)");
    conn.Execute("INSERT INTO gwbench_orders SELECT o, 'Müller & Söhne <' || o % 5000 || '> \"GmbH\"', "
                 "make_date(2023, 1 + o % 12, 1 + o % 28) FROM generate_series(1, " + n + ") o");
    conn.Execute("INSERT INTO gwbench_items SELECT o.id, 'Product ' || (o.id * 31 + k) % 997 || '''s <b>', "
                 "1 + (o.id + k) % 9, ((o.id::bigint * 37 + k) % 100000) / 100.0, "
                 "CASE WHEN (o.id + k) % 4 = 0 THEN NULL ELSE 'note ' || (o.id::bigint * 7919) % 100000 || ' & more' END "
                 "FROM gwbench_orders o, generate_series(0, o.id % 3) k ORDER BY o.id, k LIMIT " + n);
    conn.Execute("ANALYZE gwbench_orders");
    conn.Execute("ANALYZE gwbench_items");
}

// The generator in this process, as the design window writes pages: the query it browses
// shows its first rows, and the pages come from a forward-only reading of the same statement.
int RunWriter(const std::string& mode, const std::string& odbc, const std::string& out)
{
    if (mode == "idle") {
        usleep(200000);  // long enough for its memory to be sampled once started
        return 0;
    }
    const auto conn = Connect(odbc);
    std::printf("%d\n", bench::WriteDesignPages(*conn, kSelect, mode == "split", out + "/Orders.html").records);
    return 0;
}

struct Result {
    double seconds = 0;
    double cpu = 0;
    double peakMiB = 0;
};

struct Writer {
    std::string mode;  // "split", "single", "psql", "idle"
    bool whole;        // the generator with the driver's default reading
    std::string name;
};

Result Run(const Writer& w, const fs::path& folder, long long rows)
{
    static int runs = 0;
    const fs::path out = folder / (w.mode + "-" + std::to_string(++runs));
    fs::create_directories(out);
    std::vector<std::string> args;
    std::vector<std::string> env;
    if (w.mode == "psql") {
        args = {"/usr/bin/psql", "-X", "-q", "-H", "-v", "FETCH_COUNT=1000", "-h", "127.0.0.1", "-p",
                bench::PgTestServerPort(), "-U", "gridweaver", "-d", "gridweaver_test", "-c", kSelect, "-o",
                (out / "rows.html").string()};
        env = {"PGPASSWORD=gridweaver"};
    } else {
        args = {"/proc/self/exe", "--child", w.mode,
                bench::PgTestServerOdbcString() + (w.whole ? ";UseDeclareFetch=0" : ""), out.string()};
    }
    const bench::TChildRun run = bench::RunChild(args, env);
    const long long end = bench::NowNs();
    if (!run.Succeeded()) Fail(w.name + " failed");
    if (w.mode != "psql" && w.mode != "idle" && std::atoll(run.output.c_str()) != rows)
        Fail(w.name + " wrote " + run.output + " rows");
    Result r;
    r.seconds = static_cast<double>(end - run.spawnedNs) / 1e9;
    r.cpu = run.cpuSeconds;
    r.peakMiB = static_cast<double>(run.peakKilobytes) / 1024.0;
    fs::remove_all(out);
    return r;
}

std::vector<double> Of(const std::vector<Result>& results, double Result::*figure)
{
    std::vector<double> v;
    for (const Result& r : results) v.push_back(r.*figure);
    return v;
}

std::string Spread(const std::vector<double>& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", Median(v), bench::Lowest(v), bench::Highest(v));
    return text;
}

std::string RatioSpread(const std::vector<double>& v, const std::vector<double>& base)
{
    const std::vector<double> ratios = bench::PairRatios(v, base);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Median(ratios), bench::Lowest(ratios), bench::Highest(ratios));
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunWriter(argv[2], argv[3], argv[4]);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    std::unique_ptr<db::TADOConnection> conn;
    try {
        conn = Connect(bench::PgTestServerOdbcString());
    } catch (const std::exception& e) {
        std::printf("bench_pg_pages: skipped, no PostgreSQL test server on 127.0.0.1:%s (GW_PG_PORT; "
                    "scripts/pg-test-server start <folder> prints it): %s\n",
                    bench::PgTestServerPort().c_str(), e.what());
        return 0;
    }
    if (access("/usr/bin/psql", X_OK) != 0) {
        std::printf("bench_pg_pages: skipped, no /usr/bin/psql to compare with\n");
        return 0;
    }
    std::printf("Building %lld item rows on the test server...\n", rows);
    BuildTables(*conn, rows);
    char ramTmp[] = "/dev/shm/gw-bench-pg-pages-XXXXXX";
    if (mkdtemp(ramTmp) == nullptr) Fail("temporary folder in /dev/shm");
    const fs::path ram = ramTmp;
    const std::vector<Writer> writers{{"split", false, "pages, split by 100"},
                                      {"psql", false, "psql -H, FETCH_COUNT=1000"},
                                      {"single", false, "pages, one single page"},
                                      {"split", true, "pages, split, UseDeclareFetch=0"},
                                      {"single", true, "pages, single, UseDeclareFetch=0"},
                                      {"idle", false, "idle process"}};
    std::printf("cores: %ld; load before: %.2f; %lld rows; one warm-up round, then %d rounds, writers alternated, "
                "each in a fresh process, into %s\n",
                sysconf(_SC_NPROCESSORS_ONLN), bench::LoadAverage(), rows, rounds, ram.c_str());
    const auto results = bench::AlternateRounds<Result>(rounds, writers.size(),
                                                        [&](std::size_t m) { return Run(writers[m], ram, rows); });
    const std::size_t psqlAt = 1;
    const std::size_t idleAt = writers.size() - 1;
    const double idlePeak = Median(Of(results[idleAt], &Result::peakMiB));
    const std::vector<double> baseWall = Of(results[psqlAt], &Result::seconds);
    const std::vector<double> baseCpu = Of(results[psqlAt], &Result::cpu);
    std::printf("\n%-34s %-26s %-26s %9s %9s %-20s %-20s\n", "writer", "wall s (spread)", "processor s (spread)",
                "peak MiB", "net MiB", "wall / psql", "processor / psql");
    for (std::size_t m = 0; m < writers.size(); ++m) {
        if (m == idleAt) continue;
        const std::vector<double> wall = Of(results[m], &Result::seconds);
        const std::vector<double> cpu = Of(results[m], &Result::cpu);
        const double peak = Median(Of(results[m], &Result::peakMiB));
        std::printf("%-34s %-26s %-26s %9.1f %9.1f %-20s %-20s\n", writers[m].name.c_str(), Spread(wall).c_str(),
                    Spread(cpu).c_str(), peak, m == psqlAt ? 0.0 : peak - idlePeak, RatioSpread(wall, baseWall).c_str(),
                    RatioSpread(cpu, baseCpu).c_str());
    }
    std::printf("idle process: peak %.1f MiB\nload after: %.2f\n", idlePeak, bench::LoadAverage());
    std::printf("goal: split pages at most 1.20 x psql's wall time; net peak memory at most 64 MiB, flat in the rows\n");
    conn->Execute("DROP TABLE IF EXISTS gwbench_items");
    conn->Execute("DROP TABLE IF EXISTS gwbench_orders");
    fs::remove_all(ram);
    return 0;
}

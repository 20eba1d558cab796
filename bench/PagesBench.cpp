// Writing a 1,000,000-row result as static pages: the design's page generator over the
// ADO query (the rows of an SQLite file, read through SQLite's own library), as split pages of
// 100 rows and as one single page, beside the limit program (bench_pages_limit: the SQLite C
// API and buffered writes of the very same files, with a page set's safety and without it),
// `sqlite3 -html` writing the same rows to a file, when python3 is there a short Python script
// with its sqlite3 module writing the same split table, and the ODBC driver alone reading the
// rows as the generator read them through it and writing nothing.
//
// Before the rounds, the split pages and the limit program's files (with the safety) are
// written once into two folders and compared file by file, byte for byte: the benchmark stops
// when they differ.
//
//   bench_pages [rows] [rounds] [cpus] [pinned]
//                                 builds a table shaped like orders and their items (texts
//                                 with <, & and quotes, decimals, dates, nulls), then runs
//                                 the writers alternately, each in a fresh process, into a
//                                 RAM-backed folder (/dev/shm) pinned to two processors
//                                 (`cpus`, "a,b"; by default the last two online), the same
//                                 unpinned, and into a disk folder (/var/tmp) unpinned: one
//                                 warm-up round, then `rounds` (default 5) per folder;
//                                 "pinned" runs the pinned folder only
//
// Every side is timed the same way: wall time from just before its process is started to just
// after it has exited, writing into a fresh folder made before the clock starts (and removed
// after it stops); processor time as the kernel counts it for the process when it has ended
// (user + system, every thread of it). Pinned, this process and every writer it starts run on
// the two processors only, so a writer that reads and writes on two threads has no more
// processors than sqlite3 could use. Printed per folder and writer: the median and spread
// (lowest-highest) of the wall time and of the processor time, rows per second of wall time,
// peak memory, the peak over an idle process (the same program started to do nothing) and
// that net peak over the text the writer itself wrote; then each writer's wall time and
// processor time over the limit program's with the safety, over the limit program's in place
// and over sqlite3's (median and spread of the per-round ratios), with the load average.
//
// Goals (RAM-backed folder, pinned to two processors): split pages at most 1.2x the limit
// program's wall time and processor time (with the safety), the single page at most 1.0x
// sqlite3's processor time; the generator's net peak memory flat in the row count (at most
// 64 MiB). The limit itself is checked to be no slower than the split pages, which write the
// same bytes: a limit slower than the program is no limit.

#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BareOdbc.h"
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

const char* const kSelect =
    "SELECT o.id, o.customer, o.placed, i.product, i.amount, i.price, i.note FROM orders o JOIN items i ON i.order_id = o.id";

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_pages: %s\n", what.c_str());
    std::exit(1);
}

void Check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        Fail(std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "?"));
}

// Orders of one to three items each, `rows` items in all.
void BuildTables(const std::string& path, long long rows)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(60), placed DATE);"
                       "CREATE TABLE items (order_id INTEGER, product VARCHAR(60), amount INTEGER,"
                       " price NUMERIC(10,2), note TEXT);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* order = nullptr;
    sqlite3_stmt* item = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO orders VALUES (?, ?, ?)", -1, &order, nullptr), db, "prepare");
    Check(sqlite3_prepare_v2(db, "INSERT INTO items VALUES (?, ?, ?, ?, ?)", -1, &item, nullptr), db, "prepare");
    char text[96];
    long long written = 0;
    for (long long o = 1; written < rows; ++o) {
        std::snprintf(text, sizeof text, "Müller & Söhne <%lld> \"GmbH\"", o % 5000);
        sqlite3_bind_int64(order, 1, o);
        sqlite3_bind_text(order, 2, text, -1, SQLITE_TRANSIENT);
        std::snprintf(text, sizeof text, "2023-%02lld-%02lld", 1 + o % 12, 1 + o % 28);
        sqlite3_bind_text(order, 3, text, -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(order), db, "order");
        sqlite3_reset(order);
        for (long long k = 0; k <= o % 3 && written < rows; ++k, ++written) {
            sqlite3_bind_int64(item, 1, o);
            std::snprintf(text, sizeof text, "Product %lld's <b>", (o * 31 + k) % 997);
            sqlite3_bind_text(item, 2, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(item, 3, 1 + (o + k) % 9);
            sqlite3_bind_double(item, 4, static_cast<double>((o * 37 + k) % 100000) / 100.0);
            if ((o + k) % 4 == 0) {
                sqlite3_bind_null(item, 5);
            } else {
                std::snprintf(text, sizeof text, "note %lld & more", (o * 7919) % 100000);
                sqlite3_bind_text(item, 5, text, -1, SQLITE_TRANSIENT);
            }
            Check(sqlite3_step(item), db, "item");
            sqlite3_reset(item);
        }
    }
    sqlite3_finalize(order);
    sqlite3_finalize(item);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The Python side: the same rows as split pages of `per` rows, values HTML-escaped.
const char* const kPythonScript = R"(import html, sqlite3, sys
db, out, per, select = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
cur = sqlite3.connect(db).execute(select)
head = "<tr>" + "".join("<th>%s</th>" % html.escape(d[0]) for d in cur.description) + "</tr>\n"
page = 0
rows = 0
while True:
    batch = cur.fetchmany(per)
    if not batch:
        break
    page += 1
    rows += len(batch)
    with open("%s/Orders%02d.html" % (out, page), "w", encoding="utf-8") as f:
        f.write("<html><head><meta charset=\"utf-8\"></head><body><table>\n" + head)
        for r in batch:
            f.write("<tr>" + "".join("<td>&nbsp;</td>" if v is None else "<td>%s</td>" % html.escape(str(v)) for v in r) + "</tr>\n")
        f.write("</table></body></html>\n")
print(rows)
)";

long long FolderBytes(const fs::path& folder)
{
    long long bytes = 0;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.is_regular_file()) bytes += static_cast<long long>(f.file_size());
    return bytes;
}

// The generator in this process: open the query, build the columns, write the pages. "idle"
// only starts and ends, for the memory an idle process takes; "driver" only reads the rows
// through the ODBC driver, as the generator's reading does (a bound row per fetch, on a second
// thread, the library set up as the program sets it), which is the part of the generator's
// time no change of its own can take away.
int RunWriter(const std::string& mode, const std::string& db, const std::string& out)
{
    if (mode == "idle") {
        usleep(200000);  // long enough for its memory to be sampled once started
        return 0;
    }
    const std::string init = db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db);
    if (mode == "driver") {
        const bench::TBareRead read =
            bench::AsTheProgramReads([&] { return bench::ReadBoundRows(db::OleDbToOdbc(init), kSelect); });
        std::printf("%lld\n", read.rows);
        return 0;
    }
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(init);
    conn.Open();
    // As the design window writes them: the query it browses shows its first rows, and the
    // pages come from a forward-only reading of the same statement.
    const int rows = bench::WriteDesignPages(conn, kSelect, mode == "split", out + "/Orders.html").records;
    std::printf("%d\n", rows);
    return 0;
}

struct Result {
    long long rows = 0;
    double seconds = 0;     // wall
    double cpuSeconds = 0;  // user + system
    long long bytes = 0;
    double peakMiB = 0;
};

struct Writer {
    std::string mode;  // "split", "single", "limit", "limit-in-place", "sqlite3", "driver", "python", "idle"
    std::string name;
};

// The limit program, built beside this benchmark.
std::string LimitProgram()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) Fail("cannot find this program's folder");
    return (fs::path(std::string(self, static_cast<std::size_t>(n))).parent_path() / "bench_pages_limit").string();
}

// One run of a writer into a fresh folder below `folder`, timed from just before its process
// starts to just after it has exited.
Result Run(const Writer& w, const std::string& db, const fs::path& folder, const std::string& python, long long rows)
{
    static int runs = 0;
    const fs::path out = folder / (w.mode + "-" + std::to_string(++runs));
    fs::create_directories(out);
    std::vector<std::string> args;
    if (w.mode == "sqlite3")
        args = {"/usr/bin/sqlite3", "-html", "-cmd", ".output " + (out / "rows.html").string(), db, kSelect};
    else if (w.mode == "limit")
        args = {LimitProgram(), db, out.string(), kSelect, "--safe"};
    else if (w.mode == "limit-in-place")
        args = {LimitProgram(), db, out.string(), kSelect};
    else if (w.mode == "python")
        args = {python, "-c", kPythonScript, db, out.string(), "100", kSelect};
    else
        args = {"/proc/self/exe", "--child", w.mode, db, out.string()};
    const bench::TChildRun run = bench::RunChild(args);
    const long long end = bench::NowNs();
    if (!run.Succeeded()) Fail(w.name + " failed");
    Result r;
    r.seconds = static_cast<double>(end - run.spawnedNs) / 1e9;
    r.cpuSeconds = run.cpuSeconds;
    r.peakMiB = static_cast<double>(run.peakKilobytes) / 1024.0;
    r.rows = w.mode == "sqlite3" ? rows : std::atoll(run.output.c_str());
    if (w.mode != "idle" && r.rows != rows) Fail(w.name + " wrote " + std::to_string(r.rows) + " rows");
    r.bytes = FolderBytes(out);
    fs::remove_all(out);
    return r;
}

std::vector<double> Of(const std::vector<Result>& results, double Result::*figure)
{
    std::vector<double> v;
    for (const Result& r : results) v.push_back(r.*figure);
    return v;
}

// Every file of `folder`, by name, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& f : fs::directory_iterator(folder)) {
        std::ifstream in(f.path(), std::ios::binary);
        files[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The split pages and the limit program's files (with the safety), written once each into a
// folder of their own below `folder`, must be the same files, byte for byte.
void CheckLimitWritesTheSamePages(const fs::path& folder, const std::string& db, long long rows)
{
    const fs::path pages = folder / "check-pages";
    const fs::path limit = folder / "check-limit";
    fs::create_directories(pages);
    fs::create_directories(limit);
    if (!bench::RunChild({"/proc/self/exe", "--child", "split", db, pages.string()}).Succeeded())
        Fail("the split pages failed");
    const bench::TChildRun run = bench::RunChild({LimitProgram(), db, limit.string(), kSelect, "--safe"});
    if (!run.Succeeded() || std::atoll(run.output.c_str()) != rows) Fail("the limit program failed");
    const std::map<std::string, std::string> a = FilesOf(pages);
    const std::map<std::string, std::string> b = FilesOf(limit);
    if (a.size() != b.size()) Fail("the limit program wrote " + std::to_string(b.size()) + " files, the pages " +
                                   std::to_string(a.size()));
    long long bytes = 0;
    for (const auto& [name, text] : a) {
        const auto other = b.find(name);
        if (other == b.end()) Fail("the limit program did not write " + name);
        if (other->second != text) Fail("the limit program's " + name + " differs from the page's");
        bytes += static_cast<long long>(text.size());
    }
    std::printf("the limit program's %zu files (%.1f MiB) are byte for byte the split pages'\n", a.size(),
                static_cast<double>(bytes) / (1024.0 * 1024.0));
    fs::remove_all(pages);
    fs::remove_all(limit);
}

// Runs every writer alternately into `folder` and prints the table of one folder.
void RunFolder(const char* title, const fs::path& folder, const std::vector<Writer>& writers, const std::string& db,
               const std::string& python, long long rows, int rounds)
{
    const auto results = bench::AlternateRounds<Result>(
        rounds, writers.size(), [&](std::size_t m) { return Run(writers[m], db, folder, python, rows); });
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::size_t sqliteAt = 0;
    std::size_t limitAt = 0;
    std::size_t inPlaceAt = 0;
    std::size_t idleAt = 0;
    for (std::size_t m = 0; m < writers.size(); ++m) {
        if (writers[m].mode == "sqlite3") sqliteAt = m;
        if (writers[m].mode == "limit") limitAt = m;
        if (writers[m].mode == "limit-in-place") inPlaceAt = m;
        if (writers[m].mode == "idle") idleAt = m;
    }
    const double idlePeak = Median(Of(results[idleAt], &Result::peakMiB));
    std::printf("\n%s (%s), load average after its rounds %.2f %.2f %.2f\n", title, folder.c_str(), load[0], load[1],
                load[2]);
    const std::vector<double> baseWall = Of(results[sqliteAt], &Result::seconds);
    const std::vector<double> baseCpu = Of(results[sqliteAt], &Result::cpuSeconds);
    const std::vector<double> limitWall = Of(results[limitAt], &Result::seconds);
    const std::vector<double> limitCpu = Of(results[limitAt], &Result::cpuSeconds);
    const std::vector<double> inPlaceWall = Of(results[inPlaceAt], &Result::seconds);
    const std::vector<double> inPlaceCpu = Of(results[inPlaceAt], &Result::cpuSeconds);
    const auto figure = [](const std::vector<double>& v) {
        char text[48];
        std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", Median(v), bench::Lowest(v), bench::Highest(v));
        return std::string(text);
    };
    const auto ratio = [](const std::vector<double>& v) {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Median(v), bench::Lowest(v), bench::Highest(v));
        return std::string(text);
    };
    std::printf("%-42s %-24s %-24s %8s %8s %8s %8s %6s\n", "writer", "wall s (spread)", "processor s (spread)", "rows/s",
                "peak MiB", "net MiB", "written", "net/wr");
    for (std::size_t m = 0; m < writers.size(); ++m) {
        if (m == idleAt) continue;
        const std::vector<double> wall = Of(results[m], &Result::seconds);
        const std::vector<double> cpu = Of(results[m], &Result::cpuSeconds);
        const double median = Median(wall);
        const double peak = Median(Of(results[m], &Result::peakMiB));
        // Only the generator's idle process is this program; the others' net figure is not shown.
        const bool ours = writers[m].mode == "split" || writers[m].mode == "single";
        const double written = static_cast<double>(results[m].front().bytes) / (1024.0 * 1024.0);
        const double net = peak - idlePeak;
        std::printf("%-42s %-24s %-24s %8.0f %8.1f", writers[m].name.c_str(), figure(wall).c_str(), figure(cpu).c_str(),
                    median > 0 ? static_cast<double>(rows) / median : 0.0, peak);
        if (ours)
            std::printf(" %8.1f %7.1fM %6.2f\n", net, written, written > 0 ? net / written : 0.0);
        else
            std::printf(" %8s %7.1fM %6s\n", "", written, "");
    }
    // Each writer over the three it is measured against, round by round.
    std::printf("\n%-42s %-17s %-17s %-17s %-17s %-17s %-17s\n", "ratios, median (spread) of the rounds' pairs",
                "wall/limit safe", "proc/limit safe", "wall/limit place", "proc/limit place", "wall/sqlite3", "proc/sqlite3");
    for (std::size_t m = 0; m < writers.size(); ++m) {
        if (m == idleAt) continue;
        const std::vector<double> wall = Of(results[m], &Result::seconds);
        const std::vector<double> cpu = Of(results[m], &Result::cpuSeconds);
        std::printf("%-42s %-17s %-17s %-17s %-17s %-17s %-17s\n", writers[m].name.c_str(),
                    ratio(bench::PairRatios(wall, limitWall)).c_str(), ratio(bench::PairRatios(cpu, limitCpu)).c_str(),
                    ratio(bench::PairRatios(wall, inPlaceWall)).c_str(), ratio(bench::PairRatios(cpu, inPlaceCpu)).c_str(),
                    ratio(bench::PairRatios(wall, baseWall)).c_str(), ratio(bench::PairRatios(cpu, baseCpu)).c_str());
    }
    std::printf("idle process: peak %.1f MiB\n", idlePeak);
    // The goals, against the limit with the safety and against sqlite3; and the limit itself no
    // slower than the program writing the same bytes, or it is no limit.
    const auto verdict = [](double v, double goal) { return v <= goal ? "met" : "MISSED"; };
    for (std::size_t m = 0; m < writers.size(); ++m) {
        const std::vector<double> wall = Of(results[m], &Result::seconds);
        const std::vector<double> cpu = Of(results[m], &Result::cpuSeconds);
        if (writers[m].mode == "split") {
            const double w = Median(bench::PairRatios(wall, limitWall));
            const double c = Median(bench::PairRatios(cpu, limitCpu));
            std::printf("goal, split pages / limit with the safety at most 1.20: wall %.2f %s, processor %.2f %s\n", w,
                        verdict(w, 1.2), c, verdict(c, 1.2));
            const double lw = Median(bench::PairRatios(limitWall, wall));
            const double lc = Median(bench::PairRatios(limitCpu, cpu));
            std::printf("check, limit with the safety / split pages (the same bytes) at most 1.00: wall %.2f %s, "
                        "processor %.2f %s\n",
                        lw, verdict(lw, 1.0), lc, verdict(lc, 1.0));
        } else if (writers[m].mode == "single") {
            const double c = Median(bench::PairRatios(cpu, baseCpu));
            std::printf("goal, one page / sqlite3 -html at most 1.00 in processor time: %.2f %s\n", c, verdict(c, 1.0));
        }
    }
}

// The processors this process may run on.
cpu_set_t Affinity()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) Fail("sched_getaffinity");
    return set;
}

void SetAffinity(const cpu_set_t& set)
{
    if (sched_setaffinity(0, sizeof set, &set) != 0) Fail("sched_setaffinity");
}

// "a,b" from the command line, else the last two processors this process may use.
std::pair<int, int> PinnedProcessors(const char* given)
{
    if (given != nullptr) {
        int a = -1, b = -1;
        if (std::sscanf(given, "%d,%d", &a, &b) != 2 || a < 0 || b < 0 || a == b || a >= CPU_SETSIZE || b >= CPU_SETSIZE)
            Fail(std::string("processors \"") + given + "\": expected two numbers, a,b");
        return {a, b};
    }
    const cpu_set_t allowed = Affinity();
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    if (cpus.size() < 2) Fail("fewer than two processors to pin to");
    return {cpus[cpus.size() - 2], cpus.back()};
}

std::string FindPython()
{
    // The system's interpreter itself, not a shell wrapper that picks one (its start-up would be timed too).
    for (const char* path : {"/usr/bin/python3", "/usr/local/bin/python3"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunWriter(argv[2], argv[3], argv[4]);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = std::max(3, argc > 2 ? std::atoi(argv[2]) : 5);
    char diskTmp[] = "/var/tmp/gw-bench-pages-XXXXXX";
    char ramTmp[] = "/dev/shm/gw-bench-pages-XXXXXX";
    if (mkdtemp(diskTmp) == nullptr) Fail("temporary folder in /var/tmp");
    if (mkdtemp(ramTmp) == nullptr) Fail("temporary folder in /dev/shm");
    const fs::path disk = diskTmp;
    const fs::path ram = ramTmp;
    const std::string db = (disk / "shop.db").string();
    std::printf("Building %lld item rows...\n", rows);
    BuildTables(db, rows);

    std::vector<Writer> writers{{"split", "pages, split by 100"},
                                {"limit", "limit program, a page set's safety"},
                                {"sqlite3", "sqlite3 -html"},
                                {"limit-in-place", "limit program, in place"},
                                {"single", "pages, one single page"},
                                {"driver", "the ODBC driver alone, reading, no pages"},
                                {"idle", "idle process"}};
    const std::string python = FindPython();
    if (!python.empty()) writers.insert(writers.begin() + 3, Writer{"python", "python3 sqlite3 module, split by 100"});
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("cores: %ld; load before: %.2f %.2f %.2f; %lld rows; one warm-up round, then %d rounds per folder, "
                "writers alternated, each in a fresh process%s\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2], rows, rounds,
                python.empty() ? "; no python3, so no Python baseline" : "");
    const std::pair<int, int> pinned = PinnedProcessors(argc > 3 ? argv[3] : nullptr);
    const cpu_set_t unpinned = Affinity();
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(pinned.first, &two);
    CPU_SET(pinned.second, &two);
    // Children inherit the affinity of the process that starts them.
    SetAffinity(two);
    CheckLimitWritesTheSamePages(ram, db, rows);
    const std::string pinnedTitle =
        "RAM-backed folder, every process pinned to processors " + std::to_string(pinned.first) + "," + std::to_string(pinned.second);
    RunFolder(pinnedTitle.c_str(), ram, writers, db, python, rows, rounds);
    SetAffinity(unpinned);
    if (argc <= 4 || std::strcmp(argv[4], "pinned") != 0) {
        RunFolder("RAM-backed folder, unpinned", ram, writers, db, python, rows, rounds);
        RunFolder("Disk folder, unpinned", disk, writers, db, python, rows, rounds);
    }
    getloadavg(load, 3);
    std::printf("\nload after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("wall: from just before the process starts to just after it has exited; processor: its user + system "
                "time (all threads)\n");
    std::printf("goals: split pages at most 1.20 x the limit program's wall and processor time (with a page set's "
                "safety), the single page at most 1.00 x sqlite3's processor time, in the RAM-backed folder pinned to "
                "two processors; net peak memory at most 64 MiB\n");
    fs::remove_all(ram);
    fs::remove_all(disk);
    return 0;
}

/*
 * Runs a child process while capturing its standard output, exit status, processor time and a peak
 * memory figure. It also supplies the small statistics, timing and text helpers the benchmarks
 * share. RunChild reads the child's output from a pipe and samples the child's /proc status
 * between reads. Median, Lowest and Highest take plain vectors of measurements and answer 0 for
 * empty ones. The last two functions give the PostgreSQL test server's connection details, taking
 * the port from the environment.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <random>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// The process environment, copied for the child below.
extern char** environ;

namespace bench {

// Only a child that was spawned and then exited with code 0 succeeds; one ended by a signal does
// not.
bool TChildRun::Succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// The peak resident memory of the running process `pid` so far (VmHWM), kilobytes; 0 once it
// has ended.
long PeakKilobytesNow(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return 0;
    long kb = 0;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

}  // namespace

TChildRun RunChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, bool silenceStderr)
{
    TChildRun run;
    int out[2];
    // No arguments, or no pipe, leaves started false.
    if (args.empty() || pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes onto the pipe's write end, and both pipe descriptors are then closed
    // in the child, so stdout is its only copy of the write end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    if (silenceStderr) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    for (const std::string& e : extraEnv) envText.push_back(e);
    std::vector<char*> envp;
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    run.spawnedNs = NowNs();
    // posix_spawn takes argv[0] as a path and does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read sees end of file once the child's copies are
    // closed.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    run.started = true;
    // The kernel's figure for a child counts the memory of the process it was started from
    // (this one) as well, so the child's own peak is sampled while it runs.
    long sampled = PeakKilobytesNow(pid);
    char buf[4096];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        // On a 5 ms timeout the peak is sampled again, so a child that writes nothing is still
        // followed while it runs.
        if (poll(&ready, 1, 5) == 0) {
            sampled = std::max(sampled, PeakKilobytesNow(pid));
            continue;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        // End of file or a read error ends the loop; wait4 then reaps the child.
        if (n <= 0) break;
        run.output.append(buf, static_cast<std::size_t>(n));
        sampled = std::max(sampled, PeakKilobytesNow(pid));
    }
    close(out[0]);
    struct rusage usage {};
    wait4(pid, &run.status, 0, &usage);
    // A sample of 30,000 kB against an ru_maxrss of 90,000 kB gives 30,000. When no sample could
    // be read, for instance because the child was gone before /proc was read, ru_maxrss is used as
    // it is.
    run.peakKilobytes = sampled > 0 ? std::min(sampled, usage.ru_maxrss) : usage.ru_maxrss;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    // User plus system time of the reaped child.
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

// Words of 1 to 12 letters, lines of up to ~140 characters, now and then an empty line or a
// very long paragraph; CR LF breaks.
std::string MakePlainText(std::size_t bytes, unsigned seed)
{
    // The same seed gives the same text.
    std::mt19937 random(seed);
    std::string text;
    text.reserve(bytes + 256);
    // Stops after the line that crosses `bytes`, so the text can exceed it by up to one line.
    while (text.size() < bytes) {
        const unsigned kind = random() % 50;
        // About one line in 50 is empty and one in 50 is a paragraph of 2,000 to 4,999 characters;
        // the rest aim at 10 to 139. Words are added until the target is reached, so a line can
        // run up to 12 characters past it.
        const std::size_t length = kind == 0 ? 0 : kind == 1 ? 2000 + random() % 3000 : 10 + random() % 130;
        std::size_t line = 0;
        while (line < length) {
            const unsigned word = 1 + random() % 12;
            for (unsigned i = 0; i < word; ++i) text.push_back(static_cast<char>('a' + random() % 26));
            text.push_back(' ');
            line += word + 1;
        }
        text += "\r\n";
    }
    return text;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5.
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

double Highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

std::vector<double> PairRatios(const std::vector<double>& reader, const std::vector<double>& base)
{
    std::vector<double> v;
    // Pairs are taken up to the shorter vector's length.
    for (std::size_t i = 0; i < reader.size() && i < base.size(); ++i) v.push_back(reader[i] / base[i]);
    return v;
}

TQuartiles QuartilesOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
        const double pos = q * static_cast<double>(v.size() - 1);
        const auto lo = static_cast<std::size_t>(pos);
        const std::size_t hi = std::min(lo + 1, v.size() - 1);
        // Interpolates linearly between neighbours: for {10, 20, 30, 40} the lower quartile sits
        // at position 0.75, giving 17.5.
        return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
    };
    return {v.front(), at(0.25), at(0.5), at(0.75), v.back()};
}

double LoadAverage()
{
    double load[1];
    // The one-minute load average, or -1 when the system cannot give it.
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

long long ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Counts every thread of this process.
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::string MedianAndSpread(const std::vector<double>& v, double scale, int decimals)
{
    char text[96];
    // A median of 0.6 within 0.5 to 0.7, with scale 1000 and 1 decimal, gives "600.0 (500.0 -
    // 700.0)".
    std::snprintf(text, sizeof text, "%.*f (%.*f - %.*f)", decimals, Median(v) * scale, decimals, Lowest(v) * scale,
                  decimals, Highest(v) * scale);
    return text;
}

std::string PgTestServerPort()
{
    const char* port = std::getenv("GW_PG_PORT");
    // An empty GW_PG_PORT counts as unset.
    return port != nullptr && *port != '\0' ? port : "55432";
}

std::string PgTestServerOdbcString()
{
    return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + PgTestServerPort() +
           ";Database=gridweaver_test;UID=gridweaver;PWD=gridweaver";
}

}  // namespace bench

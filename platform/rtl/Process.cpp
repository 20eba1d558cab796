#include "platform/rtl/Process.h"

#include "platform/rtl/BusyWait.h"
#include "platform/rtl/Files.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace rtl {

namespace {

// "scheme:" at the start, as in "https://..." or "mailto:...": letters first, then letters,
// digits, "+", "-" or "."; at least two characters, so that nothing path-like counts.
bool HasUrlScheme(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) {
            return false;
        }
    }
    return true;
}

// Starts the executable at `path` with `args` in a process of its own that outlives this one,
// and waits up to `watchMs` for it to end: false when it could not be started or ended within
// that time with a failure. A go-between process watches it and leaves it running when the
// time is up, so nothing is left here to reap.
bool StartWatched(const std::string& path, const std::vector<std::string>& args, int watchMs)
{
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int steps = watchMs / 10;
    const pid_t watcher = fork();
    if (watcher < 0) return false;
    if (watcher == 0) {
        // Between fork and exec only calls that are safe in a copy of a threaded process.
        const pid_t child = fork();
        if (child < 0) _exit(126);
        if (child == 0) {
            setsid();
            execv(argv[0], argv.data());
            _exit(127);
        }
        for (int i = 0; i < steps; ++i) {
            int status = 0;
            const pid_t done = waitpid(child, &status, WNOHANG);
            if (done == child) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
            const timespec pause{0, 10'000'000};
            nanosleep(&pause, nullptr);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(watcher, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty()) {
        return false;
    }
    QStringList arguments;
    arguments.reserve(static_cast<qsizetype>(args.size()));
    for (const std::string& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    // QProcess reports a program that cannot be executed as a failed start; it needs no
    // application object.
    return QProcess::startDetached(QString::fromStdString(program), arguments);
}

bool OpenWithDesktop(const std::string& addressOrFile) { return OpenWithDesktopWatched(addressOrFile, 0); }

bool OpenWithDesktopWatched(const std::string& addressOrFile, int watchMs)
{
    if (addressOrFile.empty()) {
        return false;
    }
    std::string target = addressOrFile;
    if (!HasUrlScheme(target)) {
        // An absolute path also keeps a name starting with "-" from reading as an option.
        std::error_code ec;
        target = std::filesystem::absolute(target, ec).string();
        if (ec || !(FileExists(target) || DirectoryExists(target))) {
            return false;
        }
    }
    const std::string opener = DesktopOpener();
    if (opener.empty()) {
        return false;
    }
    return watchMs > 0 ? StartWatched(opener, {target}, watchMs) : StartDetached(opener, {target});
}

std::string FindExecutable(const std::string& name)
{
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        const QFileInfo info(QString::fromStdString(name));
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath().toStdString() : std::string();
    }
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

std::string DesktopOpener() { return FindExecutable("xdg-open"); }

bool RunAndCapture(const std::string& program, const std::vector<std::string>& args, std::string& output,
                   int timeoutMs)
{
    output.clear();
    if (program.empty()) {
        return false;
    }
    QStringList arguments;
    for (const std::string& arg : args) {
        arguments << QString::fromStdString(arg);
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(program), arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace rtl

namespace rtl {

namespace {

// The end of a run watched on a thread of its own.
struct TRunState {
    std::mutex mutex;
    std::condition_variable changed;
    bool giveUp = false;
    bool done = false;
    TWatchedRun run;
};

void KeepTail(std::string& tail, const char* data, std::size_t size, std::size_t most)
{
    tail.append(data, size);
    if (tail.size() > most) tail.erase(0, tail.size() - most);
}

// Reads the program's output into the tail until the program ends or is given up, then ends
// its group and reads what is left. Once every writer has closed the output, poll would answer
// at once for ever (a hung-up pipe is always readable): from then on the process alone is
// waited for, woken by the give-up signal or a short period, never by the pipe.
void Watch(pid_t pid, int out, std::size_t tailBytes, const std::shared_ptr<TRunState>& state)
{
    char buffer[65536];
    std::string tail;
    int status = 0;
    bool reaped = false, gaveUp = false, outputOpen = true;
    for (;;) {
        if (outputOpen) {
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t got = ::read(out, buffer, sizeof buffer);
                if (got > 0) {
                    KeepTail(tail, buffer, static_cast<std::size_t>(got), tailBytes);
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    ::close(out);
                    outputOpen = false;
                }
            }
        }
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            break;
        }
        std::unique_lock lock(state->mutex);
        if (!outputOpen) state->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return state->giveUp; });
        if (state->giveUp) {
            gaveUp = true;
            break;
        }
    }
    // What the program started in its group goes with it.
    ::kill(-pid, SIGKILL);
    if (!reaped) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (outputOpen) {
        // Not waiting for the end of the output: a process that left the group may hold it open.
        ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
        for (ssize_t got; (got = ::read(out, buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            KeepTail(tail, buffer, static_cast<std::size_t>(got), tailBytes);
        }
        ::close(out);
    }
    std::lock_guard lock(state->mutex);
    state->run.ended = !gaveUp;
    state->run.exitCode = !gaveUp && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    state->run.tail = std::move(tail);
    state->done = true;
    state->changed.notify_all();
}

}  // namespace

TWatchedRun RunWatched(const std::string& program, const std::vector<std::string>& args, int timeoutMs, std::size_t tailBytes)
{
    TWatchedRun failed;
    int pipe[2];
    if (program.empty() || ::pipe2(pipe, O_CLOEXEC) != 0) return failed;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        return failed;
    }
    auto state = std::make_shared<TRunState>();
    std::thread watcher(Watch, pid, pipe[0], tailBytes, state);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool stopped = false;
    {
        TBusyWait busy;
        std::unique_lock lock(state->mutex);
        while (!busy.Wait(lock, state->changed, [&] { return state->done; })) {
            lock.unlock();
            stopped = busy.StopRequested();
            lock.lock();
            if (stopped || std::chrono::steady_clock::now() >= deadline) {
                state->giveUp = true;
                state->changed.notify_all();
                break;
            }
        }
    }
    watcher.join();
    TWatchedRun run = std::move(state->run);
    run.started = true;
    run.stopped = stopped;
    return run;
}

}  // namespace rtl

// The watch every test program carries: a test that outlives its bound is named on the standard
// error and the program ends, instead of running into the bound of the whole run unnamed.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs this program again on this one test, as the hanging child, with a bound of one second;
// what it wrote to its standard error, and how it ended.
std::string RunHangingChild(int& status)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[0]);
        // This one test, whatever shard of the program the parent runs.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::unsetenv("GTEST_FILTER");
        ::setenv("GW_HANG_WATCH_CHILD", "1", 1);
        ::setenv("GW_TEST_HANG_SECONDS", "1", 1);
        ::execl("/proc/self/exe", "hang-watch-child", "--gtest_filter=HangWatch.NamesATestThatOutlivesItsBound",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    ::waitpid(pid, &status, 0);
    return said;
}

}  // namespace

TEST(HangWatch, NamesATestThatOutlivesItsBound)
{
    if (std::getenv("GW_HANG_WATCH_CHILD") != nullptr) {
        // The child: it waits far past its bound of one second; the watch ends it.
        std::this_thread::sleep_for(std::chrono::minutes(5));
        FAIL() << "the watch did not end the test";
    }
    int status = 0;
    const std::string said = RunHangingChild(status);
    ASSERT_TRUE(WIFSIGNALED(status)) << said;
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << said;
    EXPECT_NE(said.find("hang watch: HangWatch.NamesATestThatOutlivesItsBound still running after 1 s"),
              std::string::npos)
        << said;
}

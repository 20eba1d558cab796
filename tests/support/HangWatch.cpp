// Linked into every test program: a watch over the test that runs. A test still running after
// its bound is a hang, whatever it waits for (a modal loop no one answers, a menu left open, a
// lock); the watch writes the test's name to the standard error and ends the program. Without
// it a hang ran into the bound of the whole program, an hour under the sanitizers, and the log
// (brief output names only failures) did not say which test hung.
//
// The bound is GW_TEST_HANG_SECONDS (25 minutes when unset): far above the slowest test under the
// sanitizers on two busy processors, so it only ever catches a hang. It is an alarm signal, not a
// thread: tests that count the process's threads see none of it, and a child the test forks
// does not inherit it.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned kDefaultBoundSeconds = 25 * 60;

// What the handler writes, made before the alarm is set: a signal handler may only write.
char message[1024];
std::size_t messageLength = 0;

void OnHang(int)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, messageLength);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

unsigned BoundSeconds()
{
    const char* text = std::getenv("GW_TEST_HANG_SECONDS");
    if (text == nullptr || *text == '\0') return kDefaultBoundSeconds;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *end == '\0' && value > 0 && value < 24UL * 3600 ? static_cast<unsigned>(value) : kDefaultBoundSeconds;
}

class THangWatch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const unsigned bound = BoundSeconds();
        const std::string text = "\nhang watch: " + std::string(test.test_suite_name()) + "." + test.name() +
                                 " still running after " + std::to_string(bound) +
                                 " s: a hang; the program ends here\n";
        messageLength = std::min(text.size(), sizeof message);
        std::memcpy(message, text.data(), messageLength);
        std::signal(SIGALRM, OnHang);
        ::alarm(bound);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }
};

// Before main: GoogleTest's own main runs the tests, and listeners are in place before it does.
const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new THangWatch);
    return true;
}();

}  // namespace

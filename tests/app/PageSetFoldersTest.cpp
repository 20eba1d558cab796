// Page sets killed while they were written, in folders the program wrote into: the program's
// next start finishes them, leaving the earlier pages and no hidden file, behind, without
// holding up the start, however much a folder holds.

#include "tests/app/ShellTestSupport.h"
#include "tests/support/ChildProcess.h"

#include "app/Program.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/FileSetJournal.h"
#include "platform/rtl/Files.h"
#include "tests/support/Sanitizers.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using apptest::ShellTest;
using Names = std::vector<std::string>;

TEST_F(ShellTest, TheStartFinishesThePageSetsAKillLeftInTheFoldersWrittenLast)
{
    app::RecoverPageSetFolders()->Wait();
    const Names folders = {Path("site"), Path("other site")};
    for (const std::string& folder : folders) {
        ASSERT_TRUE(rtl::ForceDirectories(folder));
        rtl::WriteStringToFile(folder + "/index.html", "earlier");
        gwtest::InChild([&] {
            rtl::TFileSetTransaction set;
            set.Create(folder + "/index.html").Write("later");
            set.Create(folder + "/page1.html").Write("later");
            std::raise(SIGKILL);
            return std::string();
        });
        ASSERT_EQ(rtl::ListDirectory(folder).size(), 4u) << "the kill left no journal and temporary files";
    }
    rtl::SetFileSetJournalHook({});

    app::RecoverPageSetFolders()->Wait();
    rtl::SetFileSetJournalHook({});
    for (const std::string& folder : folders) {
        EXPECT_EQ(rtl::ListDirectory(folder), Names{"index.html"}) << folder;
        EXPECT_EQ(rtl::ReadFileToString(folder + "/index.html"), "earlier");
    }
}

double CpuSeconds(clockid_t clock)
{
    timespec t {};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Remembered folders filled by someone else (each with 64 journals of the largest size a set
// writes, and a temporary none names, so that every journal is read to its end): the start
// reads the settings and goes on at once, the thread that called it spending next to no
// processor time; the recovery behind finishes every folder within a bound of its own.
TEST_F(ShellTest, TheStartIsNotHeldUpByTheFoldersItRecoversBehind)
{
    std::string journal("gridweaver file set 1", 21);
    journal += '\0';
    for (unsigned long long i = 0; journal.size() + 64 < static_cast<std::size_t>(rtl::fileset::kMaxJournalBytes); ++i) {
        char record[64];
        std::snprintf(record, sizeof record, "%016llx %sSales%llu.html", i, i % 2 ? "images/" : "", i);
        journal += record;
        journal += '\0';
    }
    journal += std::string("COMMIT", 6) + '\0';
    rtl::WriteStringToFile(Path("journal"), journal);
    app::RecoverPageSetFolders()->Wait();
    constexpr int kFolders = 3;
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = Path("site" + std::to_string(f));
        ASSERT_TRUE(rtl::ForceDirectories(folder + "/images"));
        {
            // Remembered as a set written there remembers it.
            rtl::TFileSetTransaction set;
            set.Create(folder + "/index.html").Write("page");
        }
        rtl::WriteStringToFile(folder + "/.gw-f0000000000000aa.tmp", "left");
        for (int j = 0; j < 64; ++j) {
            char name[64];
            std::snprintf(name, sizeof name, "/.gw-%016x.journal", 0x100 + j);
            ASSERT_EQ(::link(Path("journal").c_str(), (folder + name).c_str()), 0);
        }
    }
    rtl::SetFileSetJournalHook({});

    const double started = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const std::unique_ptr<app::TPageSetRecovery> recovery = app::RecoverPageSetFolders();
    const double caller = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - started;
    recovery->Wait();
    const double all = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
    rtl::SetFileSetJournalHook({});
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = Path("site" + std::to_string(f));
        EXPECT_EQ(rtl::ListDirectory(folder), (Names{"images"})) << folder;
    }
    const double scale = gwtest::kInstrumented ? 5.0 : 1.0;
    EXPECT_LT(caller, 0.05 * scale) << "seconds of the starting thread's processor time";
    // The recovery reads some two million records a byte at a time, every byte checked by the
    // sanitizers: instrumented, it takes about 17 times as long (some 25 s on a quiet machine,
    // twice that beside the other test programs), where other work takes about 5 times.
    const double recoveryScale = gwtest::kInstrumented ? 20.0 : 1.0;
    EXPECT_LT(all, kFolders * 3.0 * recoveryScale) << "seconds of processor time for the whole recovery";
    std::printf("[ figures  ] start: %.4f s on the starting thread, %.3f s for recovering %d folders\n", caller, all,
                kFolders);
}

}  // namespace

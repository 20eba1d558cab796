// Page sets killed while they were written, in folders the program wrote into: the program's
// next start finishes them, leaving the earlier pages and no hidden file.

#include "tests/app/ShellTestSupport.h"
#include "tests/support/ChildProcess.h"

#include "app/Program.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Files.h"

#include <csignal>
#include <string>
#include <vector>

namespace {

using apptest::ShellTest;
using Names = std::vector<std::string>;

TEST_F(ShellTest, TheStartFinishesThePageSetsAKillLeftInTheFoldersWrittenLast)
{
    app::RecoverPageSetFolders();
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

    app::RecoverPageSetFolders();
    rtl::SetFileSetJournalHook({});
    for (const std::string& folder : folders) {
        EXPECT_EQ(rtl::ListDirectory(folder), Names{"index.html"}) << folder;
        EXPECT_EQ(rtl::ReadFileToString(folder + "/index.html"), "earlier");
    }
}

}  // namespace

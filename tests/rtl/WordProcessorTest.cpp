// The word processor over an office program's command line, run against a stand-in office
// program that records what it was given: which program is found, the arguments of a print
// run (file names with blanks, quotes and a leading "-" included), the profile folder of
// the run, and the failures. Also the temporary files and folders the run is built on.

#include "platform/rtl/Files.h"
#include "platform/rtl/Process.h"
#include "platform/rtl/WordProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/StandInOffice.h"

namespace {

class WordProcessorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(office.Valid()); }

    // The profile folder named by the recorded arguments ("" when none).
    std::string RecordedProfile() const
    {
        const std::string key = "-env:UserInstallation=file://";
        for (const std::string& a : office.Args())
            if (a.rfind(key, 0) == 0) return a.substr(key.size());
        return {};
    }

    gwtest::TStandInOffice office;
};

TEST_F(WordProcessorTest, TheOfficeIsLookedForAsSofficeThenLibreoffice)
{
    EXPECT_EQ(rtl::CreateWordProcessor(), nullptr) << "none in PATH";
    office.Install("libreoffice");
    EXPECT_NE(rtl::CreateWordProcessor(), nullptr);
    rtl::WriteStringToFile(office.Path("bin/soffice"), "#!/bin/sh\n");
    EXPECT_NE(rtl::CreateWordProcessor(), nullptr) << "a soffice that cannot be run is passed over";
    office.Remove("libreoffice");
    EXPECT_EQ(rtl::CreateWordProcessor(), nullptr);
}

TEST_F(WordProcessorTest, APrintRunHandsTheOpenedAndInsertedFilesToOneHeadlessRunOnItsOwnProfile)
{
    office.Install();
    const std::string document = office.Path("Letter 'to' \"you\"; $(true).rtf");
    rtl::WriteStringToFile(document, "{\\rtf1 letter}");
    rtl::WriteStringToFile(office.Path("-text.rtf"), "{\\rtf1 text}");
    std::unique_ptr<rtl::IWordProcessor> word = rtl::CreateWordProcessor();
    ASSERT_NE(word, nullptr);

    word->FileOpen(document);
    // A relative name, even one that reads as an option, goes as an absolute path.
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(office.Path(""));
    word->InsertFile("-text.rtf");
    std::filesystem::current_path(cwd);
    word->StartOfDocument();
    word->AppMinimize();
    EXPECT_FALSE(office.Ran()) << "nothing runs before FilePrint";
    word->FilePrint();

    ASSERT_TRUE(office.Ran());
    const std::string profile = RecordedProfile();
    ASSERT_FALSE(profile.empty());
    EXPECT_EQ(profile.rfind(office.TempFolder() + "/gw-office-", 0), 0u) << profile;
    EXPECT_TRUE(office.ProfileWasThere()) << "made before the run";
    const std::vector<std::string> expected{"--headless",
                                            "--norestore",
                                            "-env:UserInstallation=file://" + profile,
                                            "-p",
                                            document,
                                            office.Path("-text.rtf")};
    EXPECT_EQ(office.Args(), expected);
    EXPECT_EQ(office.Content(), "{\\rtf1 text}");
    EXPECT_TRUE(rtl::DirectoryExists(profile));

    word->FileClose();
    word->FileExit();
    EXPECT_FALSE(rtl::DirectoryExists(profile)) << "FileExit deletes the profile";
    EXPECT_TRUE(rtl::FileExists(document)) << "the documents stay";
}

TEST_F(WordProcessorTest, FailuresAreRaisedAndTheProfileGoesAllTheSame)
{
    rtl::WriteStringToFile(office.Path("doc.rtf"), "{\\rtf1 x}");
    struct Case {
        const char* what;
        int exitCode;
        bool hang;
    };
    for (const Case& c : {Case{"ends with a failure", 3, false}, Case{"hangs, and is killed", 0, true}}) {
        SCOPED_TRACE(c.what);
        office.Clear();
        office.Install("soffice", c.exitCode, c.hang);
        std::unique_ptr<rtl::IWordProcessor> word = rtl::CreateWordProcessor(c.hang ? 300 : 180000);
        ASSERT_NE(word, nullptr);
        word->FileOpen(office.Path("doc.rtf"));
        EXPECT_THROW(word->FilePrint(), rtl::EWordProcessorError);
        EXPECT_EQ(rtl::ListDirectory(office.TempFolder(), "gw-office-*").size(), 1u);
        word.reset();
        EXPECT_TRUE(rtl::ListDirectory(office.TempFolder(), "gw-office-*").empty()) << "the destructor deletes the profile";
    }

    office.Install();
    std::unique_ptr<rtl::IWordProcessor> word = rtl::CreateWordProcessor();
    ASSERT_NE(word, nullptr);
    EXPECT_THROW(word->InsertFile(office.Path("doc.rtf")), rtl::EWordProcessorError) << "nothing open";
    EXPECT_THROW(word->FilePrint(), rtl::EWordProcessorError) << "nothing open";
    EXPECT_THROW(word->FileOpen(office.Path("missing.rtf")), rtl::EWordProcessorError);
    word->FileOpen(office.Path("doc.rtf"));
    EXPECT_THROW(word->InsertFile(office.Path("missing.rtf")), rtl::EWordProcessorError);
    // No profile folder can be made.
    setenv("TMPDIR", office.Path("no-such-folder").c_str(), 1);
    office.Clear();
    EXPECT_THROW(word->FilePrint(), rtl::EWordProcessorError);
    EXPECT_FALSE(office.Ran());
}

TEST_F(WordProcessorTest, TemporaryFilesAndFoldersAreNewPrivateAndNamedAsAsked)
{
    const std::string a = rtl::CreateTempFile("_GK", ".rtf");
    const std::string b = rtl::CreateTempFile("_GK", ".rtf");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::string& f : {a, b}) {
        EXPECT_EQ(rtl::ExtractFilePath(f), office.TempFolder() + "/");
        const std::string name = rtl::ExtractFileName(f);
        EXPECT_EQ(name.size(), 3u + 6u + 4u) << name;
        EXPECT_EQ(name.substr(0, 3), "_GK");
        EXPECT_EQ(rtl::ExtractFileExt(f), ".rtf");
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
    const std::string folder = rtl::CreateTempFolder("gw-x-");
    ASSERT_TRUE(rtl::DirectoryExists(folder));
    rtl::CreateDir(folder + "/sub");
    rtl::WriteStringToFile(folder + "/sub/f", "x");
    std::filesystem::create_symlink(a, folder + "/link");
    EXPECT_TRUE(rtl::DeleteTree(folder));
    EXPECT_FALSE(rtl::DirectoryExists(folder));
    EXPECT_TRUE(rtl::FileExists(a)) << "a link inside is removed, not followed";
    EXPECT_TRUE(rtl::DeleteTree(folder)) << "nothing there";

    setenv("TMPDIR", office.Path("no-such-folder").c_str(), 1);
    EXPECT_EQ(rtl::CreateTempFile("_GK", ".rtf"), "");
    EXPECT_EQ(rtl::CreateTempFolder("gw-x-"), "");
}

// An office that hangs, or floods its output before it fails, having started a child of its
// own each time: it is ended after the time allowed or when it ends, and the child with it;
// of a flood far larger than the memory the run may take, only the last lines are kept, for
// the message, which says why in the office's own words.
TEST_F(WordProcessorTest, AnOfficeThatHangsOrFloodsIsEndedWithWhatItStartedAndItsOutputIsNotKept)
{
    rtl::WriteStringToFile(office.Path("doc.rtf"), "{\\rtf1 x}");
    using TBehaviour = gwtest::TStandInOffice::TBehaviour;
    struct Case {
        const char* what;
        TBehaviour behaviour;
        int timeoutMs;
        std::string said;
    };
    const Case cases[] = {
        {"hangs after starting a child", {0, true, true, 0, ""}, 500, "did not finish printing"},
        {"floods 1 GiB, then fails", {3, false, true, 1LL << 30, "Error: no printer named Hall"}, 180000,
         "(exit code 3).\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office.Clear();
        office.Install("soffice", c.behaviour);
        const auto started = std::chrono::steady_clock::now();
        // In a child that may not grow by more than 256 MiB: the flood must not be held.
        const std::string said = gwtest::WithMemoryLimit(std::size_t{256} << 20, [&] {
            std::unique_ptr<rtl::IWordProcessor> word = rtl::CreateWordProcessor(c.timeoutMs);
            if (word == nullptr) return std::string("no office");
            word->FileOpen(office.Path("doc.rtf"));
            try {
                word->FilePrint();
                return std::string("printed");
            } catch (const rtl::EWordProcessorError& e) {
                return e.Message();
            }
        });
        // Ended by the office's end or the timeout, as the message says, not by the flood's end
        // nor a wait on a pipe the child holds open: only a hang reaches the bound.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(gwtest::kHangMs));
        EXPECT_NE(said.find("The word processor " + office.Path("bin/soffice")), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_LE(said.size(), 400 + std::size_t{2048}) << "the message holds the output's tail only";
        if (!c.behaviour.lastWords.empty()) {
            EXPECT_TRUE(said.ends_with(c.behaviour.lastWords)) << said;
        }
        const int child = office.ChildPid();
        ASSERT_GT(child, 0) << "the office started no child";
        EXPECT_TRUE(gwtest::TStandInOffice::Ends(child)) << "the office's child outlived it";
        EXPECT_TRUE(rtl::ListDirectory(office.TempFolder(), "gw-office-*").empty()) << "the profile goes";
    }
}

}  // namespace

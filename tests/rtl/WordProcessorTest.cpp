// The word processor over an office program's command line, run against a stand-in office
// program that records what it was given: which program is found, the arguments of a print
// run (file names with blanks, quotes and a leading "-" included), the profile folder of
// the run, and the failures. Also the temporary files and folders the run is built on.

#include "platform/rtl/Files.h"
#include "platform/rtl/WordProcessor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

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

}  // namespace

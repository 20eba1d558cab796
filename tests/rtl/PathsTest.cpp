/*
 * Checks how the rtl path helpers find the running program, the shipped data folder and the
 * per-user folders, and how a user's application folder is seeded from shipped data. Environment
 * variables changed through SetEnv are restored in TearDown, so tests may set HOME,
 * GRIDWEAVER_HOME and the XDG variables freely. Seeding must copy only missing files and keep the
 * user's edits. It must make the fixed set of subfolders and leave no partly copied file when the
 * disk stops it. The folder counts as seeded only after a complete copy from an existing source.
 */
#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "tests/rtl/FailingSaves.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every prepared application folder must have these subfolders, whether or not shipped data filled
// them.
const char* const kSubFolders[] = {"Data", "LayoutStyles", "ColorSchemes", "Projects", "Temp", "Help", "Tutorials"};

// Sets environment variables for one test and puts the old values back afterwards.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
    // Puts back each variable's value from before its first SetEnv, and unsets those that were
    // unset then.
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void SetEnv(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first change of a name records the old value, so a later change cannot
        // overwrite it with a value this test set.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    std::string Path(const std::string& name) const { return tmp_.path().toStdString() + "/" + name; }

    QTemporaryDir tmp_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(PathsTest, ExecutableIsTheRunningTest)
{
    // ExecutableDir is the folder part of ExecutablePath, trailing slash included.
    EXPECT_EQ(rtl::ExtractFileName(rtl::ExecutablePath()), "test_rtl");
    EXPECT_EQ(rtl::ExecutableDir(), rtl::ExtractFilePath(rtl::ExecutablePath()));
    EXPECT_EQ(rtl::ExecutableDir().back(), '/');
}

TEST_F(PathsTest, ShippedDataIsTheBuildTreesShareFolder)
{
    const std::string shipped = rtl::ShippedDataDir();
    // GW_BINARY_DIR comes from the build. Where the build tree has no share folder, ShippedDataDir
    // answers an empty string.
    const std::string buildShare = std::string(GW_BINARY_DIR) + "/share";
    if (rtl::DirectoryExists(buildShare)) {
        ASSERT_FALSE(shipped.empty());
        EXPECT_EQ(shipped.back(), '/');
        // equivalent compares the folders themselves, since shipped ends with a slash and may be
        // spelled differently.
        EXPECT_TRUE(std::filesystem::equivalent(shipped, buildShare));
    } else {
        EXPECT_EQ(shipped, "");
    }
}

TEST_F(PathsTest, FolderResolution)
{
    SetEnv("HOME", Path("home"));

    // With no overrides, the data and config folders sit under HOME's .local/share and .config,
    // and ConfigDir also makes its folder.
    SetEnv("GRIDWEAVER_HOME", std::nullopt);
    SetEnv("XDG_DATA_HOME", std::nullopt);
    SetEnv("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(rtl::AppDirPath(), Path("home/.local/share/gridweaver/"));
    EXPECT_EQ(rtl::ConfigDir(), Path("home/.config/gridweaver/"));
    EXPECT_TRUE(rtl::DirectoryExists(Path("home/.config/gridweaver")));
    EXPECT_EQ(rtl::CommonFilesDir(), Path("home/.local/share/gridweaver/common/"));

    SetEnv("XDG_DATA_HOME", Path("data"));
    // The trailing slash here does not double in the answer.
    SetEnv("XDG_CONFIG_HOME", Path("config/"));
    EXPECT_EQ(rtl::AppDirPath(), Path("data/gridweaver/"));
    EXPECT_EQ(rtl::ConfigDir(), Path("config/gridweaver/"));

    // Relative XDG folders are ignored.
    SetEnv("XDG_DATA_HOME", "relative");
    EXPECT_EQ(rtl::AppDirPath(), Path("home/.local/share/gridweaver/"));

    // GRIDWEAVER_HOME beats the XDG variables and serves as the data and config folder at once.
    SetEnv("GRIDWEAVER_HOME", Path("gw"));
    EXPECT_EQ(rtl::AppDirPath(), Path("gw/"));
    EXPECT_EQ(rtl::ConfigDir(), Path("gw/"));
    EXPECT_EQ(rtl::CommonFilesDir(), Path("gw/common/"));

    const std::string cwd = std::filesystem::current_path().string();
    // Unlike a relative XDG folder, which is ignored, a relative GRIDWEAVER_HOME is resolved
    // against the current folder.
    SetEnv("GRIDWEAVER_HOME", "rel/gw");
    EXPECT_EQ(rtl::AppDirPath(), cwd + "/rel/gw/");
}

TEST_F(PathsTest, SeedingCopiesWhatIsMissingAndKeepsUserFiles)
{
    const std::string source = Path("share/");
    const std::string target = Path("app");
    ASSERT_TRUE(rtl::ForceDirectories(source + "Data/SqlData"));
    ASSERT_TRUE(rtl::ForceDirectories(source + "ColorSchemes"));
    ASSERT_TRUE(rtl::ForceDirectories(source + "Projects"));
    rtl::WriteStringToFile(source + "Data/SqlData/Keywords.txt", "SELECT\r\n");
    rtl::WriteStringToFile(source + "ColorSchemes/Ocean.ini", "shipped ocean");
    rtl::WriteStringToFile(source + "ColorSchemes/Forest.ini", "shipped forest");
    rtl::WriteStringToFile(source + "Projects/GridweaverSample1.gwp", "sample");

    ASSERT_TRUE(rtl::ForceDirectories(target + "/ColorSchemes"));
    ASSERT_TRUE(rtl::ForceDirectories(target + "/Projects"));
    rtl::WriteStringToFile(target + "/ColorSchemes/Ocean.ini", "my ocean");
    rtl::WriteStringToFile(target + "/Projects/Mine.gwp", "mine");
    rtl::WriteStringToFile(target + "/Projects/GridweaverSample1.gwp", "my edited sample");

    // The target already holds the user's Ocean.ini, an edited sample and a project of their own,
    // and seeding must copy around them.
    EXPECT_FALSE(rtl::IsAppDirSeeded(target));
    EXPECT_TRUE(rtl::SeedAppDir(source, target));
    EXPECT_TRUE(rtl::IsAppDirSeeded(target));

    EXPECT_EQ(rtl::ReadFileToString(target + "/ColorSchemes/Ocean.ini"), "my ocean");
    EXPECT_EQ(rtl::ReadFileToString(target + "/Projects/GridweaverSample1.gwp"), "my edited sample");
    EXPECT_EQ(rtl::ReadFileToString(target + "/Projects/Mine.gwp"), "mine");
    EXPECT_EQ(rtl::ReadFileToString(target + "/ColorSchemes/Forest.ini"), "shipped forest");
    EXPECT_EQ(rtl::ReadFileToString(target + "/Data/SqlData/Keywords.txt"), "SELECT\r\n");
    // Subfolders with nothing shipped in them, such as Temp, Help and Tutorials, are made anyway.
    for (const char* sub : kSubFolders) {
        EXPECT_TRUE(rtl::DirectoryExists(target + "/" + sub)) << sub;
    }
}

// A first start that the disk stops half way (a file-size limit): no shipped file is left cut
// short, the folder is not marked seeded, and the next start brings every file whole. A file
// an earlier start left cut short is the shipped file's beginning: it is replaced, while a
// file the user changed stays.
TEST_F(PathsTest, SeedingStoppedByTheDiskLeavesNoFileCutShort)
{
    const std::string source = Path("share/");
    const std::string target = Path("app/");
    // At 20000 bytes this file is over the 8192-byte limit below, so it is the one the first
    // seeding cannot finish; Small.txt fits.
    const std::string big(20000, 'd');
    ASSERT_TRUE(rtl::ForceDirectories(source + "Data"));
    ASSERT_TRUE(rtl::ForceDirectories(source + "Projects"));
    rtl::WriteStringToFile(source + "Data/Sample.db", big);
    rtl::WriteStringToFile(source + "Data/Small.txt", "small");
    rtl::WriteStringToFile(source + "Projects/Cut.gwp", "the whole shipped project");
    rtl::WriteStringToFile(source + "Projects/Edited.gwp", "the shipped project");
    ASSERT_TRUE(rtl::ForceDirectories(target + "Projects"));
    // Cut.gwp holds the start of its shipped text, as a stopped copy would leave it. Edited.gwp
    // holds other text.
    rtl::WriteStringToFile(target + "Projects/Cut.gwp", "the whole");
    rtl::WriteStringToFile(target + "Projects/Edited.gwp", "the project I changed");

    const std::string first = gwtest::WithFileSizeLimit(8192, [&] {
        return std::string(rtl::SeedAppDir(source, target) ? "seeded" : "not seeded");
    });
    EXPECT_EQ(first, "not seeded");
    EXPECT_FALSE(rtl::IsAppDirSeeded(target));
    // The copy the limit stopped is removed, not left at the limit's length.
    EXPECT_FALSE(rtl::FileExists(target + "Data/Sample.db")) << "left cut at the limit";
    EXPECT_EQ(gwtest::Contents(target + "Data/Small.txt"), "small");

    // With no limit the run finishes Sample.db. It replaces Cut.gwp, whose text is the start of
    // the shipped file, and keeps Edited.gwp, whose text is not.
    EXPECT_TRUE(rtl::SeedAppDir(source, target));
    EXPECT_TRUE(rtl::IsAppDirSeeded(target));
    EXPECT_EQ(gwtest::Contents(target + "Data/Sample.db").size(), big.size());
    EXPECT_EQ(gwtest::Contents(target + "Projects/Cut.gwp"), "the whole shipped project");
    EXPECT_EQ(gwtest::Contents(target + "Projects/Edited.gwp"), "the project I changed");
    // No leftover or temporary file remains in Data after the two runs.
    EXPECT_EQ(rtl::ListDirectory(target + "Data"), (std::vector<std::string>{"Sample.db", "Small.txt"}));
}

TEST_F(PathsTest, SeedingWithoutShippedDataOnlyMakesFolders)
{
    // An empty or missing source still makes the subfolders and succeeds, but the folder is not
    // marked seeded.
    EXPECT_TRUE(rtl::SeedAppDir("", Path("a")));
    EXPECT_TRUE(rtl::SeedAppDir(Path("missing"), Path("b")));
    for (const char* folder : {"a", "b"}) {
        EXPECT_FALSE(rtl::IsAppDirSeeded(Path(folder)));
        for (const char* sub : kSubFolders) {
            EXPECT_TRUE(rtl::DirectoryExists(Path(folder) + "/" + sub)) << sub;
        }
    }
    rtl::WriteStringToFile(Path("file"), "x");
    // A plain file where the folder should be makes seeding fail.
    EXPECT_FALSE(rtl::SeedAppDir("", Path("file")));
}

TEST_F(PathsTest, AppDirSeedsOnceAndKeepsItsFolders)
{
    SetEnv("GRIDWEAVER_HOME", Path("gw"));
    EXPECT_EQ(rtl::AppDir(), Path("gw/"));
    for (const char* sub : kSubFolders) {
        EXPECT_TRUE(rtl::DirectoryExists(Path("gw/") + sub)) << sub;
    }
    // AppDir seeds on first use, so the folder counts as seeded exactly when the build has shipped
    // data.
    EXPECT_EQ(rtl::IsAppDirSeeded(Path("gw")), !rtl::ShippedDataDir().empty());

    rtl::WriteStringToFile(Path("gw/Data/history.dat"), "mine\r\n");
    // The subfolder removed here must come back on the next AppDir call, while the user's file in
    // Data is left alone.
    ASSERT_TRUE(std::filesystem::remove(Path("gw/Temp")));
    EXPECT_EQ(rtl::AppDir(), Path("gw/"));
    EXPECT_TRUE(rtl::DirectoryExists(Path("gw/Temp")));
    EXPECT_EQ(rtl::ReadFileToString(Path("gw/Data/history.dat")), "mine\r\n");
}

TEST_F(PathsTest, AppDirThatCannotBeMadeIsStillAnswered)
{
    rtl::WriteStringToFile(Path("file"), "x");
    SetEnv("GRIDWEAVER_HOME", Path("file/gw"));
    // Even when the folder cannot be made under a plain file, AppDir still answers its path with
    // the trailing slash.
    EXPECT_EQ(rtl::AppDir(), Path("file/gw/"));
}

}  // namespace

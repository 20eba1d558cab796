/*
 * Exercises TIniFile, the settings-file reader and writer, against real files in a fresh temporary
 * folder per test. Values must come back whole after a reload, keys and sections must keep their
 * file order, and broken lines must be tolerated on reading and kept verbatim on writing. Each
 * change reaches the file at once, so a second object on the same path sees it. Refused values,
 * unwritable or unreadable paths and a full disk must raise or read as unset, and must leave the
 * file as it was. Reading a section into a TStringList and placing a bare file name in the config
 * folder are covered too.
 */
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/StringList.h"
#include "tests/rtl/FailingSaves.h"
#include "tests/support/Requires.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace rtl;
using Names = std::vector<std::string>;

namespace {

// Each test gets its own QTemporaryDir, removed with the fixture, so no settings file carries over
// from one test to the next.
class IniFileTest : public ::testing::Test {
protected:
    // If the temporary folder could not be made, every Path() would point nowhere, so the test
    // stops here.
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
    // Only joins a name onto the temporary folder; a name with a slash gets no subfolder made for
    // it.
    std::string Path(const std::string& name) const { return tmp_.path().toStdString() + "/" + name; }

    QTemporaryDir tmp_;
};

TEST_F(IniFileTest, ValuesSurviveAReload)
{
    const std::string path = Path("settings.ini");
    {
        TIniFile ini(path);
        ini.WriteString("Grid", "Title", "Customer name");
        ini.WriteString("Grid", "Padded", "  two blanks each side  ");
        ini.WriteString("Grid", "Quoted", "\"in quotes\"");
        ini.WriteString("Grid", "Quote", "\"");
        ini.WriteString("Grid", "Empty", "");
        ini.WriteString("Grid", "Expression", "a=b;c=d");
        ini.WriteString("Paths", "Folder", "C:\\Data\\Sub");
        ini.WriteInteger("Grid", "Width", -42);
        ini.WriteBool("Grid", "Visible", true);
        ini.WriteBool("Grid", "ReadOnly", false);
        // The object goes out of scope right after this call, so everything the reload below sees
        // must have come from the file.
        ini.UpdateFile();
    }
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Grid", "Title", "x"), "Customer name");
    // The reader trims blanks around a value and strips enclosing quotes, as
    // BrokenLinesAreToleratedAndKept shows, so the padded and quoted values come back whole only
    // if the writer guards them.
    EXPECT_EQ(ini.ReadString("Grid", "Padded", "x"), "  two blanks each side  ");
    EXPECT_EQ(ini.ReadString("Grid", "Quoted", "x"), "\"in quotes\"");
    EXPECT_EQ(ini.ReadString("Grid", "Quote", "x"), "\"");
    EXPECT_EQ(ini.ReadString("Grid", "Empty", "x"), "");
    // Only the first '=' on a line splits key from value, so a value holding '=' and ';' comes
    // back unchanged.
    EXPECT_EQ(ini.ReadString("Grid", "Expression", "x"), "a=b;c=d");
    EXPECT_EQ(ini.ReadString("Paths", "Folder", "x"), "C:\\Data\\Sub");
    EXPECT_EQ(ini.ReadInteger("Grid", "Width", 0), -42);
    EXPECT_TRUE(ini.ReadBool("Grid", "Visible", false));
    EXPECT_FALSE(ini.ReadBool("Grid", "ReadOnly", true));
    // A missing key and a missing section both give the default that was passed in.
    EXPECT_EQ(ini.ReadString("Grid", "Missing", "default"), "default");
    EXPECT_EQ(ini.ReadString("Nowhere", "Title", "default"), "default");
    EXPECT_TRUE(ini.ReadBool("Grid", "Missing", true));
}

TEST_F(IniFileTest, KeysAndSectionsKeepFileOrder)
{
    const std::string path = Path("order.ini");
    WriteStringToFile(path, "[Second]\nzeta=1\nalpha=2\n\n; about the first\n[First]\nmiddle=3\n");
    TIniFile ini(path);
    ini.WriteString("Second", "beta", "4");
    ini.WriteString("Second", "ZETA", "5");  // keys are compared without regard to case
    ini.WriteString("Third", "only", "6");

    // Sections come back in the order they were first seen, not sorted; a section that did not
    // exist before goes at the end.
    EXPECT_EQ(ini.ReadSections(), (Names{"Second", "First", "Third"}));
    // Section names are matched without regard to case as well. Writing ZETA replaced zeta's
    // value, but the key keeps its spelling and its place.
    EXPECT_EQ(ini.ReadSection("second"), (Names{"zeta", "alpha", "beta"}));
    EXPECT_EQ(ini.ReadSectionValues("Second"), (Names{"zeta=5", "alpha=2", "beta=4"}));
    // The new key went after the section's last entry; the blank line and the comment stay
    // in front of the next section.
    EXPECT_EQ(ReadFileToString(path),
              "[Second]\nzeta=5\nalpha=2\nbeta=4\n\n; about the first\n[First]\nmiddle=3\n[Third]\nonly=6\n");
}

TEST_F(IniFileTest, BrokenLinesAreToleratedAndKept)
{
    const std::string path = Path("broken.ini");
    // Holds a leading byte order mark and CR LF endings, plus a line before any section, a line
    // with no '=', an empty key, an unclosed bracket and a '#' comment. None of these yields a
    // section or key. The second [Grid] block merges into the first.
    const std::string text =
        "\xEF\xBB\xBF"
        "stray=before any section\r\n"
        "[Grid]\r\n"
        "this line has no equals sign\r\n"
        "=no key\r\n"
        "[not a section\r\n"
        "  Name = 10;;Customer name;;F  \r\n"
        "# a comment=with equals\r\n"
        "Quoted='kept blanks '\r\n"
        "[Grid]\r\n"
        "Name=shadowed\r\n"
        "Later=from the second block\r\n";
    WriteStringToFile(path, text);

    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), Names{"Grid"});
    // Blanks around key and value are trimmed and the single quotes around Quoted are removed.
    // Name=shadowed in the repeated block loses to the first Name.
    EXPECT_EQ(ini.ReadSectionValues("Grid"),
              (Names{"Name=10;;Customer name;;F", "Quoted=kept blanks ", "Later=from the second block"}));
    // A '#' line is a comment even though it contains '=', so no key is made from it.
    EXPECT_FALSE(ini.ValueExists("Grid", "# a comment"));

    // A change rewrites only its own line; everything else, CR LF and the mark included,
    // stays as it was.
    ini.WriteString("Grid", "Later", "changed");
    std::string expected = text;
    // 27 is the length of "Later=from the second block", so the expected file is the old text with
    // only that line swapped.
    expected.replace(expected.find("Later=from the second block"), 27, "Later=changed");
    EXPECT_EQ(ReadFileToString(path), expected);
}

TEST_F(IniFileTest, EraseAndDelete)
{
    const std::string path = Path("erase.ini");
    TIniFile ini(path);
    // Removing what is not there is no change, so nothing is saved and no file appears.
    ini.EraseSection("Nothing");
    ini.DeleteKey("Nothing", "x");
    EXPECT_FALSE(FileExists(path)) << "no change, no file";

    ini.WriteString("A", "one", "1");
    ini.WriteString("A", "two", "2");
    ini.WriteString("B", "three", "3");
    // Section and key lookups ignore case.
    EXPECT_TRUE(ini.SectionExists("a"));
    EXPECT_TRUE(ini.ValueExists("A", "TWO"));

    ini.DeleteKey("A", "one");
    EXPECT_FALSE(ini.ValueExists("A", "one"));
    EXPECT_EQ(ini.ReadSection("A"), Names{"two"});

    ini.EraseSection("A");
    EXPECT_FALSE(ini.SectionExists("A"));
    // A fresh object on the same path proves the erase reached the file, not just this object.
    EXPECT_EQ(TIniFile(path).ReadSections(), Names{"B"});
}

TEST_F(IniFileTest, ObjectsOnTheSameFileSeeEachOthersChanges)
{
    const std::string path = Path("shared.ini");
    TIniFile first(path);
    TIniFile second(path);
    // The first object then sees b, which only the second object wrote, and the second object's
    // write did not drop a.
    first.WriteString("S", "a", "1");
    second.WriteString("S", "b", "2");
    EXPECT_EQ(first.ReadSectionValues("S"), (Names{"a=1", "b=2"}));
}

TEST_F(IniFileTest, IntegersReadAsStrToIntReadsThem)
{
    const std::string path = Path("numbers.ini");
    // hex and cHex use the '$' and '0x' prefixes; bad has trailing junk and big does not fit an
    // int. ReadBool reads the value as an integer, so "1" counts as true and the word "true" is
    // not a number.
    WriteStringToFile(path, "[N]\nhex=$1F\ncHex=0x10\nbad=12abc\nbig=99999999999\nyes=1\nword=true\n");
    const TIniFile ini(path);
    // $1F is 31 and 0x10 is 16; bad and big fall back to 7.
    EXPECT_EQ(ini.ReadInteger("N", "hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "cHex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("N", "bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("N", "big", 7), 7);
    EXPECT_TRUE(ini.ReadBool("N", "yes", false));
    EXPECT_FALSE(ini.ReadBool("N", "word", false));  // not a number: the default
}

TEST_F(IniFileTest, WhatTheFormatCannotHoldIsRefusedAndTheFileKept)
{
    const std::string path = Path("refuse.ini");
    TIniFile ini(path);
    ini.WriteString("S", "k", "v");
    const std::string before = ReadFileToString(path);
    // A value with a line break, keys that are empty, contain '=' or start with '[' or ';', and a
    // section name holding CR LF could not be read back as written. Each of these throws
    // EIniFileException, and afterwards the file must still match its earlier bytes.
    EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "a=b", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", "[k]", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S", ";k", "v"), EIniFileException);
    EXPECT_THROW(ini.WriteString("S\r\n[T]", "k", "v"), EIniFileException);
    EXPECT_EQ(ReadFileToString(path), before);
}

TEST_F(IniFileTest, UnwritableFileRaises)
{
    // A plain file stands where the settings file's folder should be, so the save fails with "Not
    // a directory".
    WriteStringToFile(Path("plain"), "a file, not a folder");
    TIniFile ini(Path("plain/settings.ini"));
    // Reading the unreachable file only gives the default; the error shows up at the first write.
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    try {
        ini.WriteString("S", "k", "v");
        FAIL();
    } catch (const EIniFileException& e) {
        // The save's own reason stays in the message.
        EXPECT_EQ(e.Message().rfind("Unable to write to " + Path("plain/settings.ini") + ": ", 0), 0u) << e.Message();
        EXPECT_NE(e.Message().find("Not a directory"), std::string::npos) << e.Message();
    }
    // An empty file name reads as unset and refuses every write.
    TIniFile unnamed("");
    EXPECT_EQ(unnamed.ReadInteger("S", "k", 3), 3);
    EXPECT_THROW(unnamed.WriteInteger("S", "k", 1), EIniFileException);
}

// A settings file that is there but cannot be read (a folder in its place) reads as unset, as
// a missing one does; the log then names the file and why, for every reader of the format.
TEST_F(IniFileTest, UnreadableFileReadsAsUnsetAndIsLogged)
{
    // A folder made at the settings path exists but cannot be read as a file, so every reader hits
    // EISDIR.
    const std::string path = Path("settings.ini");
    ASSERT_TRUE(ForceDirectories(path));
    struct Case {
        const char* reader;
        std::function<std::string()> read;
        std::string unset;  // what the reader answers for no value
    };
    // Each reader of the format must behave alike. ReadSections is turned into its count so that
    // every lambda returns a string to compare with unset.
    const Case cases[] = {
        {"TIniFile::ReadString", [&] { return TIniFile(path).ReadString("S", "k", "d"); }, "d"},
        {"TIniFile::ReadSections", [&] { return std::to_string(TIniFile(path).ReadSections().size()); }, "0"},
        {"TRegistry::ReadString", [&] { return TRegistry(path).ReadString("k"); }, ""},
        {"TRegIniFile::ReadString", [&] { return TRegIniFile("Software", path).ReadString("S", "k", "d"); }, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // The capture only collects lines while it lives, so each case gets its own capture, and
        // the first line must be the one about this path.
        TLogCapture log;
        EXPECT_EQ(c.read(), c.unset);
        ASSERT_FALSE(log.Lines().empty());
        const std::string& line = log.Lines().front();
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(SysErrorMessage(EISDIR)), std::string::npos) << line;
    }
    // A file that is simply not there is no fault.
    TLogCapture log;
    // A missing file reads as unset with no log line at all.
    EXPECT_EQ(TIniFile(Path("missing.ini")).ReadString("S", "k", "d"), "d");
    EXPECT_TRUE(log.Lines().empty());
}

// A settings change that the disk cannot take (a file-size limit, a full file system) raises
// and leaves the settings file as it was.
TEST_F(IniFileTest, ChangeThatDoesNotFitRaisesAndKeepsTheFile)
{
    // The outcome comes back as a string so it can pass through the helpers that run it under a
    // limit.
    const auto change = [](const std::string& path) {
        TIniFile ini(path);
        try {
            ini.WriteString("Grid", "Title", "A longer title than before");
            return std::string("saved");
        } catch (const EIniFileException&) {
            return std::string("raised");
        }
    };
    const std::string path = Path("settings.ini");
    // Written without any limit, so the file already exists with known content before the limited
    // change.
    TIniFile(path).WriteString("Grid", "Title", "Name");
    const std::string before = ReadFileToString(path);
    // Under a zero file-size limit the longer title cannot be saved. The change must raise, and
    // the old bytes must stay.
    EXPECT_EQ(gwtest::WithFileSizeLimit(0, [&] { return change(path); }), "raised");
    EXPECT_EQ(ReadFileToString(path), before);

    const std::string folder = Path("small");
    ASSERT_TRUE(CreateDir(folder));
    // The file is made before the file system is filled, and then the change is tried. Outcome and
    // contents come back joined, so one comparison checks both.
    const std::string report = gwtest::InSmallFileSystem(folder, [&] {
        const std::string inside = folder + "/settings.ini";
        TIniFile(inside).WriteString("Grid", "Title", "Name");
        gwtest::FillFileSystem(folder);
        return change(inside) + " " + gwtest::Contents(inside);
    });
    // If no small file system can be mounted here, the helper answers kNoFileSystem and the test
    // is reported through GW_MISSING instead.
    if (report == gwtest::kNoFileSystem) GW_MISSING(gwtest::kMountNamespace, "cannot mount a small file system here");
    EXPECT_EQ(report, "raised " + before);
}

TEST_F(IniFileTest, SectionIntoStringList)
{
    const std::string path = Path("grid.ini");
    TIniFile ini(path);
    ini.WriteString("FormMainGrid1", "Name", "10;;Customer name;;F");
    ini.WriteString("FormMainGrid1", "City", "8;;City;;T");
    TStringList list;
    list.Add("old entry");
    // The list already holds an entry, and the count of 2 shows that the old contents were
    // replaced, not added to.
    ini.ReadSectionValues("FormMainGrid1", list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0), "Name=10;;Customer name;;F");
    EXPECT_EQ(list.Values("City"), "8;;City;;T");
    ini.ReadSection("FormMainGrid1", list);
    // Text() ends every line, the last included, with CR LF.
    EXPECT_EQ(list.Text(), "Name\r\nCity\r\n");
    ini.ReadSections(list);
    EXPECT_EQ(list.Text(), "FormMainGrid1\r\n");
}

TEST_F(IniFileTest, NameWithoutFolderLivesInTheConfigFolder)
{
    // GRIDWEAVER_HOME is put back right after the constructor, yet FileName still points into the
    // temporary folder. So the folder is fixed when the object is made.
    const char* old = std::getenv("GRIDWEAVER_HOME");
    const std::string saved = old ? old : "";
    setenv("GRIDWEAVER_HOME", tmp_.path().toUtf8().constData(), 1);
    TIniFile ini("grid.ini");
    if (old) {
        setenv("GRIDWEAVER_HOME", saved.c_str(), 1);
    } else {
        unsetenv("GRIDWEAVER_HOME");
    }
    EXPECT_EQ(ini.FileName(), Path("grid.ini"));
    // A name with a folder part is kept as given, even a relative one.
    EXPECT_EQ(TIniFile("sub/grid.ini").FileName(), "sub/grid.ini");
}

}  // namespace

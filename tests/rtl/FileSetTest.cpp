// A set of files replaced as a whole: nothing of the earlier files changes until Commit, a set
// given up (by an error, or by a write the disk refuses) leaves them byte for byte and no
// temporary file behind, and Commit refuses before moving anything when a target is a folder.
// What a killed set left is finished by the folder's recovery, which a journal someone else
// wrote cannot turn against files outside the folder, and which keeps off a set being written.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Files.h"
#include "tests/rtl/FailingSaves.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class FileSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        rtl::WriteStringToFile(Path("a.html"), "old a");
        rtl::WriteStringToFile(Path("b.html"), "old b");
    }
    std::string Path(const std::string& name) const { return tmp_.path().toStdString() + "/" + name; }
    Names Listing(const std::string& folder = "") const { return rtl::ListDirectory(Path(folder)); }
    // A journal as a set writes it into the test's folder: the header, each record, and the
    // commit mark when `committed`.
    void WriteJournal(const std::string& name, const Names& records, bool committed)
    {
        std::string bytes("gridweaver file set 1", 21);
        bytes += '\0';
        for (const std::string& r : records) bytes += r + '\0';
        if (committed) bytes += std::string("COMMIT") + '\0';
        rtl::WriteStringToFile(Path(name), bytes);
    }

    QTemporaryDir tmp_;
};

TEST_F(FileSetTest, NothingChangesBeforeCommitAndCommitReplacesEveryFile)
{
    ASSERT_EQ(::chmod(Path("b.html").c_str(), 0640), 0);
    rtl::TFileSetTransaction set;
    set.Create(Path("a.html")).Write("new a");
    set.ForceFolder(Path("images"));
    set.Create(Path("images/p.gif")).Write("GIF89a");
    rtl::TTextFileWriter& b = set.Create(Path("b.html"));
    b.Write("new b");
    b.Close();
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
    EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "old b");
    EXPECT_FALSE(rtl::FileExists(Path("images/p.gif")));

    set.Commit();
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "new a");
    EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "new b");
    EXPECT_EQ(rtl::ReadFileToString(Path("images/p.gif")), "GIF89a");
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "images"}));
    EXPECT_EQ(rtl::ListDirectory(Path("images")), (Names{"p.gif"}));
    // A file replaced keeps the permissions it had.
    struct stat st {};
    ASSERT_EQ(::stat(Path("b.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The ways a set ends without Commit: an error while it is written, a write past a file-size
// limit, a close that meets it. The earlier files stay as they were, the temporary files and
// the folder the set made go, and the error names the target, not its temporary file.
TEST_F(FileSetTest, ASetGivenUpLeavesTheEarlierFilesAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::size_t bytes;  // written into b.html's new content
        bool raise;         // the writer raises an error of its own after b.html
    };
    const Case cases[] = {
        {"an error after the files were written", 10, true},
        {"a write past the limit", 1 << 20, false},
        {"the last bytes past the limit, met at Commit", 6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = gwtest::WithFileSizeLimit(4096, [&] {
            try {
                rtl::TFileSetTransaction set;
                set.Create(Path("a.html")).Write("new a");
                set.ForceFolder(Path("images"));
                set.Create(Path("images/p.gif")).Write("GIF89a");
                set.Create(Path("b.html")).Write(std::string(c.bytes, 'b'));
                if (c.raise) throw rtl::EInOutError("stopped");
                set.Commit();
                return std::string("committed");
            } catch (const rtl::Exception& e) {
                return e.Message();
            }
        });
        if (c.raise)
            EXPECT_EQ(report, "stopped");
        else
            EXPECT_EQ(report, "Cannot write file \"" + Path("b.html") + "\". File too large");
        EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
        EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "old b");
        EXPECT_EQ(Listing(), (Names{"a.html", "b.html"}));
    }
}

TEST_F(FileSetTest, ATargetThatIsAFolderStopsCommitBeforeAnythingMoves)
{
    ASSERT_TRUE(rtl::CreateDir(Path("c.html")));
    try {
        rtl::TFileSetTransaction set;
        set.Create(Path("a.html")).Write("new a");
        set.Create(Path("c.html")).Write("new c");
        set.Commit();
        ADD_FAILURE() << "committed";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Cannot save file \"" + Path("c.html") + "\". Is a directory");
    }
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "c.html"}));
}

// Hexadecimal digits that name a temporary file and its journal in the cases below.
const std::string kHex1 = "0123456789abcdef", kHex2 = "fedcba9876543210", kHex3 = "00000000000000ff";
std::string Temp(const std::string& hex) { return ".gw-" + hex + ".tmp"; }
const std::string kJournal = ".gw-" + kHex3 + ".journal";

// What kills leave, finished by the folder's recovery: a committed set half moved is moved
// through, one not committed is undone, and temporary files no journal names go.
TEST_F(FileSetTest, RecoveryLeavesOneWholeSetAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        bool committed;
        std::map<std::string, std::string> files;  // besides a.html and b.html ("old a", "old b")
        Names records;
        std::map<std::string, std::string> after;  // every file afterwards
    };
    const Case cases[] = {
        {"a committed set with one file moved",
         true,
         {{"a.html", "new a"}, {Temp(kHex2), "new b"}, {"images/" + Temp(kHex1), "new p"}},
         {kHex1 + " images/p.gif", "aaaaaaaaaaaaaaaa a.html", kHex2 + " b.html"},
         {{"a.html", "new a"}, {"b.html", "new b"}, {"images/p.gif", "new p"}}},
        {"a set killed before its commit",
         false,
         {{Temp(kHex1), "new a"}, {Temp(kHex2), "half of new"}},
         {kHex1 + " a.html", kHex2 + " b.html", "bbbbbbbbbbbbbbbb c.html"},
         {{"a.html", "old a"}, {"b.html", "old b"}}},
        {"temporary files of earlier kills that no journal names",
         false,
         {{Temp(kHex1), "x"}, {Temp("1111111111111111"), "y"}, {".gw-notes.tmp", "the user's"}, {"images/x.gif", "p"}},
         {},
         {{"a.html", "old a"}, {"b.html", "old b"}, {".gw-notes.tmp", "the user's"}, {"images/x.gif", "p"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("images"));
        ASSERT_TRUE(rtl::CreateDir(Path("images")));
        for (const auto& [name, bytes] : c.files) rtl::WriteStringToFile(Path(name), bytes);
        if (!c.records.empty()) WriteJournal(kJournal, c.records, c.committed);
        rtl::RecoverFileSets(tmp_.path().toStdString());

        std::map<std::string, std::string> after;
        for (const auto& f : std::filesystem::recursive_directory_iterator(tmp_.path().toStdString()))
            if (f.is_regular_file()) after[std::filesystem::relative(f.path(), tmp_.path().toStdString()).string()] = rtl::ReadFileToString(f.path());
        EXPECT_EQ(after, c.after);
        for (const std::string& name : Listing()) std::filesystem::remove_all(Path(name));
        rtl::WriteStringToFile(Path("a.html"), "old a");
        rtl::WriteStringToFile(Path("b.html"), "old b");
    }
}

// A journal in a folder may come from someone else. Each record below asks to move a file
// it should not touch; recovery moves none of them and changes nothing outside the folder.
TEST_F(FileSetTest, AJournalCannotMoveFilesItDoesNotOwn)
{
    ASSERT_TRUE(rtl::CreateDir(Path("site")));
    ASSERT_TRUE(rtl::CreateDir(Path("outside")));
    rtl::WriteStringToFile(Path("outside/keys"), "secret");
    rtl::WriteStringToFile(Path(Temp(kHex1)), "hostile");
    rtl::WriteStringToFile(Path("outside/" + Temp(kHex2)), "hostile");
    ASSERT_EQ(::symlink(Path("outside").c_str(), Path("site/link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("outside/keys").c_str(), Path("site/" + Temp(kHex3)).c_str()), 0);
    rtl::WriteStringToFile(Path("site/page.html"), "page");
    const Names records = {
        kHex1 + " ../a.html",          // out of the folder
        kHex1 + " " + Path("a.html"),  // an absolute path
        kHex2 + " link/keys",          // through a link to a folder outside
        kHex3 + " page.html",          // its temporary file is a link to a file outside
        kHex3 + " .gw-" + kHex1 + ".journal",  // over the set's own hidden files
    };
    WriteJournal("site/" + kJournal, records, true);
    // A journal too large to read, and one that is a link: both left alone.
    const std::string large = Path("site/.gw-" + kHex2 + ".journal");
    rtl::WriteStringToFile(large, "");
    ASSERT_EQ(::truncate(large.c_str(), off_t{1} << 30), 0);
    ASSERT_EQ(::symlink(Path("site/" + kJournal).c_str(), Path("site/.gw-" + kHex1 + ".journal").c_str()), 0);

    rtl::RecoverFileSets(Path("site"));
    EXPECT_EQ(rtl::ReadFileToString(Path("outside/keys")), "secret");
    EXPECT_EQ(rtl::ReadFileToString(Path("outside/" + Temp(kHex2))), "hostile");
    EXPECT_EQ(rtl::ReadFileToString(Path(Temp(kHex1))), "hostile");
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
    EXPECT_EQ(rtl::ReadFileToString(Path("site/page.html")), "page");
    EXPECT_EQ(Listing("site"), (Names{Temp(kHex3), ".gw-" + kHex1 + ".journal", ".gw-" + kHex2 + ".journal", "link", "page.html"}));
    EXPECT_EQ(Listing("outside"), (Names{Temp(kHex2), "keys"}));
}

// A set being written holds its folder: a recovery meanwhile, as the program's start or
// another save into the folder makes it, leaves its files and journal to it.
TEST_F(FileSetTest, RecoveryKeepsOffASetBeingWritten)
{
    rtl::TFileSetTransaction set;
    set.Create(Path("a.html")).Write("new a");
    set.ForceFolder(Path("images"));
    set.Create(Path("images/p.gif")).Write("GIF89a");
    const Names during = Listing();
    ASSERT_EQ(during.size(), 5u);  // a.html, b.html, images, the journal and a's temporary file
    rtl::RecoverFileSets(tmp_.path().toStdString());
    rtl::RecoverFileSets(Path("images"));
    EXPECT_EQ(Listing(), during);
    EXPECT_EQ(Listing("images").size(), 1u);
    set.Commit();
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "new a");
    EXPECT_EQ(rtl::ReadFileToString(Path("images/p.gif")), "GIF89a");
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "images"}));
}

// Two files for one target: the second replaces the first. A file outside the folder of the
// set's first file is refused: no journal beside it could finish it after a kill.
TEST_F(FileSetTest, ASecondFileReplacesTheFirstAndAFileOutsideIsRefused)
{
    ASSERT_TRUE(rtl::CreateDir(Path("site")));
    rtl::TFileSetTransaction set;
    set.Create(Path("site/a.html")).Write("first");
    set.Create(Path("site/a.html")).Write("second");
    try {
        set.Create(Path("b.html"));
        ADD_FAILURE() << "created";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + Path("b.html") + "\". It lies outside the folder \"" + Path("site/") +
                                   "\" of the other files.");
    }
    set.Commit();
    EXPECT_EQ(rtl::ReadFileToString(Path("site/a.html")), "second");
    EXPECT_EQ(Listing("site"), (Names{"a.html"}));
    EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "old b");
}

}  // namespace

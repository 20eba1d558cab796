// A set of files replaced as a whole: nothing of the earlier files changes until Commit, a set
// given up (by an error, or by a write the disk refuses) leaves them byte for byte and no
// temporary file behind, and Commit refuses before moving anything when a target is a folder.
// What a killed set left is finished by the folder's recovery, which a journal someone else
// wrote cannot turn against files outside the folder, and which keeps off a set being written.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/FileSetJournal.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "tests/rtl/FailingSaves.h"
#include "tests/support/Sanitizers.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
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
        kHex1 + " /pwn.html",          // the root, not the set's folder
        kHex1 + " images/../pwn.html",  // out of images again
        kHex1 + " link/../pwn.html",
    };
    WriteJournal("site/" + kJournal, records, true);
    // A journal too large to read, and one that is a link: both left alone.
    const std::string large = Path("site/.gw-" + kHex2 + ".journal");
    rtl::WriteStringToFile(large, "");
    ASSERT_EQ(::truncate(large.c_str(), off_t{1} << 30), 0);
    ASSERT_EQ(::symlink(Path("site/" + kJournal).c_str(), Path("site/.gw-" + kHex1 + ".journal").c_str()), 0);

    rtl::TLogCapture log;
    rtl::RecoverFileSets(Path("site"));
    // The records refused are said, in one line for the journal.
    const std::string journal = Path("site/" + kJournal);
    const auto said = std::find_if(log.Lines().begin(), log.Lines().end(),
                                   [&](const std::string& l) { return l.find(journal + " holds 7 records") != std::string::npos; });
    ASSERT_NE(said, log.Lines().end()) << ::testing::PrintToString(log.Lines());
    EXPECT_NE(said->find("\"" + kHex1 + " ../a.html\""), std::string::npos) << *said;
    EXPECT_EQ(rtl::ReadFileToString(Path("outside/keys")), "secret");
    EXPECT_EQ(rtl::ReadFileToString(Path("outside/" + Temp(kHex2))), "hostile");
    EXPECT_EQ(rtl::ReadFileToString(Path(Temp(kHex1))), "hostile");
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
    EXPECT_EQ(rtl::ReadFileToString(Path("site/page.html")), "page");
    EXPECT_EQ(Listing("site"), (Names{Temp(kHex3), ".gw-" + kHex1 + ".journal", ".gw-" + kHex2 + ".journal", "link", "page.html"}));
    EXPECT_EQ(Listing("outside"), (Names{Temp(kHex2), "keys"}));
    EXPECT_FALSE(rtl::FileExists("/pwn.html"));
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

// Two programs saving pages into one folder at the same moment, each a process of its own,
// both let go at once after writing every file: their commits take turns, so that each time
// the folder ends up holding one set whole, and both say they succeeded.
TEST_F(FileSetTest, TwoWritersIntoOneFolderLeaveOneWholeSetEachTime)
{
    constexpr int kPairs = 30, kPages = 60;
    const auto page = [&](int p) { return Path("site/Sales" + std::to_string(p) + ".html"); };
    ASSERT_TRUE(rtl::CreateDir(Path("site")));
    int mixed = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = ::fork();
            ASSERT_GE(writers[w], 0);
            if (writers[w] != 0) continue;
            ::close(ready[0]);
            ::close(go[1]);
            int code = 0;
            try {
                rtl::TFileSetTransaction set;
                for (int p = 0; p < kPages; ++p) set.Create(page(p)).Write("save " + std::to_string(pair) + "." + std::to_string(w));
                char c = 'r';
                if (::write(ready[1], &c, 1) != 1) ::_exit(3);
                ::close(ready[1]);
                // The parent closing its end lets both go together.
                while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
                }
                set.Commit();
            } catch (...) {
                code = 2;
            }
            ::_exit(code);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char c;
        int readyWriters = 0;
        for (int w = 0; w < 2; ++w) readyWriters += ::read(ready[0], &c, 1) == 1 ? 1 : 0;
        ::close(go[1]);
        ::close(ready[0]);
        EXPECT_EQ(readyWriters, 2) << "a writer failed before its commit";
        for (const pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(::waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer did not succeed: " << status;
        }
        const std::string first = rtl::ReadFileToString(page(0));
        bool whole = true;
        for (int p = 1; p < kPages; ++p) whole = whole && rtl::ReadFileToString(page(p)) == first;
        if (!whole) ++mixed;
        EXPECT_EQ(Listing("site").size(), static_cast<std::size_t>(kPages)) << "hidden files were left";
    }
    EXPECT_EQ(mixed, 0) << "sets of two saves mixed, of " << kPairs;
}

// A page that replaces another takes its permissions, never set-user-ID, set-group-ID or
// sticky; one that replaces a symbolic link takes nothing of the file the link names (a
// setuid program, a file nobody may read), and neither does a new page: both have the mode
// the umask gives. What the link named is left as it was. The same in the folder images.
TEST_F(FileSetTest, APageTakesThePermissionsOfThePlainFileItReplacesAndNothingThroughALink)
{
    const mode_t umask = ::umask(027);
    const rtl::TScopeExit restore([umask] { ::umask(umask); });
    ASSERT_TRUE(rtl::CreateDir(Path("outside")));
    ASSERT_TRUE(rtl::CreateDir(Path("images")));
    struct Case {
        const char* name;
        mode_t oldMode;   // of the file there, or of the file the link names
        bool link;        // the page's place is a link to that file
        bool existing;    // anything is there at all
        mode_t expected;  // of the page afterwards
    };
    const Case cases[] = {
        {"a link to a setuid program", 04755, true, true, 0640},
        {"a link to a file nobody may read", 0000, true, true, 0640},
        {"a link to a group-writable file", 0664, true, true, 0640},
        {"a setuid plain file", 04755, false, true, 0755},
        {"a setgid and sticky plain file", 03775, false, true, 0775},
        {"a plain file", 0604, false, true, 0604},
        {"nothing there", 0, false, false, 0640},
    };
    for (const char* place : {"Sales01.html", "images/p.gif"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(place) + ": " + c.name);
            const std::string page = Path(place), program = Path("outside/program");
            std::filesystem::remove(page);
            std::filesystem::remove(program);
            if (c.existing) {
                const std::string file = c.link ? program : page;
                rtl::WriteStringToFile(file, "old");
                ASSERT_EQ(::chmod(file.c_str(), c.oldMode), 0);
                if (c.link) {
                    ASSERT_EQ(::symlink(program.c_str(), page.c_str()), 0);
                }
            }
            rtl::TFileSetTransaction set;
            set.Create(Path("a.html")).Write("new a");  // the set's folder is that of its first file
            set.Create(page).Write("new");
            set.Commit();
            struct stat st {};
            ASSERT_EQ(::lstat(page.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.expected);
            EXPECT_EQ(rtl::ReadFileToString(page), "new");
            if (c.link) {
                ASSERT_EQ(::stat(program.c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, c.oldMode) << "the file the link named is left alone";
                EXPECT_EQ(rtl::ReadFileToString(program), "old");
            }
        }
    }
}

// A process forked after its parent named temporaries names its own others: two processes
// saving into one folder never reach for the same temporary.
TEST_F(FileSetTest, AForkedProcessNamesItsTemporariesApartFromItsParent)
{
    (void)rtl::fileset::RandomHex();  // the parent's names have begun
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string hex = rtl::fileset::RandomHex();
        const bool sent = ::write(pipeFds[1], hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    char got[rtl::fileset::kHexDigits] = {};
    const ssize_t n = ::read(pipeFds[0], got, sizeof got);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof got));
    EXPECT_NE(std::string(got, sizeof got), rtl::fileset::RandomHex()) << "the child took its parent's next name";
}

// A journal recovery leaves alone (a pipe, a link, a folder, one larger than any set's) is
// named in the log and stays; the temporaries no journal it read names still go, and a record
// of another journal still finishes.
TEST_F(FileSetTest, AJournalLeftAloneDoesNotStopTheCleanUpOfTheOtherTemporaries)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> plant;
        const char* said;  // in the log line naming it
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a plain file"},
        {"a link", [this](const std::string& p) { ASSERT_EQ(::symlink(Path("a.html").c_str(), p.c_str()), 0); },
         "not a plain file"},
        {"a folder", [](const std::string& p) { ASSERT_TRUE(rtl::CreateDir(p)); }, "not a plain file"},
        {"63 MiB",
         [](const std::string& p) {
             rtl::WriteStringToFile(p, std::string("gridweaver file set 1", 21) + '\0');
             ASSERT_EQ(::truncate(p.c_str(), off_t{63} << 20), 0);
         },
         "larger than any set's journal"},
        {"no set's", [](const std::string& p) { rtl::WriteStringToFile(p, std::string("other\0", 6)); }, "no set's journal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string planted = Path(".gw-" + kHex2 + ".journal");
        c.plant(planted);
        rtl::WriteStringToFile(Path(Temp(kHex1)), "left by a kill");
        rtl::WriteStringToFile(Path(Temp(kHex3)), "new b");
        WriteJournal(".gw-" + kHex1 + ".journal", {kHex3 + " b.html"}, true);
        rtl::TLogCapture log;
        rtl::RecoverFileSets(tmp_.path().toStdString());
        EXPECT_EQ(Listing(), (Names{".gw-" + kHex2 + ".journal", "a.html", "b.html"}));
        EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "new b");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(planted), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.said), std::string::npos) << log.Lines()[0];
        std::filesystem::remove_all(planted);
        rtl::WriteStringToFile(Path("b.html"), "old b");
    }
}

// A journal that names one temporary for two targets, the first of which cannot take it (a
// folder), is no set's: the temporary moves nowhere, the journal is kept, and a second
// recovery finds the folder as the first left it.
TEST_F(FileSetTest, ATemporaryThatCouldNotBeMovedIsNotMovedByALaterRecord)
{
    const std::string journal = ".gw-" + kHex3 + ".journal";
    ASSERT_TRUE(rtl::CreateDir(Path("c.html")));
    rtl::WriteStringToFile(Path(Temp(kHex1)), "new");
    WriteJournal(journal, {kHex1 + " c.html", kHex1 + " b.html"}, true);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        rtl::TLogCapture log;
        rtl::RecoverFileSets(tmp_.path().toStdString());
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(Listing(), (Names{journal, Temp(kHex1), "a.html", "b.html", "c.html"}));
        EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "old b");
    }
}

// A committed set that recovery cannot finish (its images folder has become a link since, a
// target has become a folder) keeps its journal, says why, and leaves what it could not move;
// once the folder is put right the next recovery finishes it.
TEST_F(FileSetTest, ACommittedSetThatCannotBeFinishedKeepsItsJournalAndSaysWhy)
{
    const std::string journal = ".gw-" + kHex3 + ".journal";
    const auto recover = [&] {
        rtl::TLogCapture log;
        rtl::RecoverFileSets(tmp_.path().toStdString());
        return log.Lines();
    };
    // images was moved aside with the picture's temporary and a link put in its place.
    ASSERT_TRUE(rtl::CreateDir(Path("aside")));
    rtl::WriteStringToFile(Path("aside/p.gif"), "old p");
    rtl::WriteStringToFile(Path("aside/" + Temp(kHex2)), "new p");
    ASSERT_EQ(::symlink(Path("aside").c_str(), Path("images").c_str()), 0);
    rtl::WriteStringToFile(Path(Temp(kHex1)), "new a");
    WriteJournal(journal, {kHex1 + " a.html", kHex2 + " images/p.gif"}, true);
    for (int run = 0; run < 2; ++run) {
        const std::vector<std::string> said = recover();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("journal " + Path(journal) + " is kept"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(Path("images/")), std::string::npos) << said[0];
        EXPECT_EQ(Listing(), (Names{journal, "a.html", "aside", "b.html", "images"}));
        EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "new a");
        EXPECT_EQ(rtl::ListDirectory(Path("aside")), (Names{Temp(kHex2), "p.gif"})) << "nothing through the link";
    }
    std::filesystem::remove(Path("images"));
    std::filesystem::rename(Path("aside"), Path("images"));
    EXPECT_TRUE(recover().empty());
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "images"}));
    EXPECT_EQ(rtl::ReadFileToString(Path("images/p.gif")), "new p");

    // A target that has become a folder.
    ASSERT_TRUE(rtl::CreateDir(Path("c.html")));
    rtl::WriteStringToFile(Path(Temp(kHex1)), "new c");
    WriteJournal(journal, {kHex1 + " c.html"}, true);
    const std::vector<std::string> said = recover();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("cannot move"), std::string::npos) << said[0];
    EXPECT_EQ(Listing(), (Names{journal, Temp(kHex1), "a.html", "b.html", "c.html", "images"}));
    ASSERT_TRUE(std::filesystem::remove(Path("c.html")));
    EXPECT_TRUE(recover().empty());
    EXPECT_EQ(rtl::ReadFileToString(Path("c.html")), "new c");
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "c.html", "images"}));
}

// A set writes only into its folder and the folder images in it, the folders recovery enters;
// and no set grows a journal larger than recovery reads: such a set is refused while it is
// written and leaves nothing behind.
TEST_F(FileSetTest, ASetWritesOnlyWhereRecoveryCanFinishIt)
{
    ASSERT_TRUE(rtl::CreateDir(Path("pictures")));
    try {
        rtl::TFileSetTransaction set;
        set.Create(Path("a.html")).Write("new a");
        set.Create(Path("pictures/p.gif"));
        ADD_FAILURE() << "created";
    } catch (const rtl::EFCreateError& e) {
        EXPECT_NE(e.Message().find("A set writes only into the folder"), std::string::npos) << e.Message();
    }
    const std::string name(200, 'n');
    std::size_t files = 0;
    try {
        rtl::TFileSetTransaction set;
        for (;; ++files) set.Create(Path(name.substr(0, 190) + std::to_string(files) + ".html")).Close();
    } catch (const rtl::EFCreateError& e) {
        EXPECT_NE(e.Message().find("more files than one save can put in place"), std::string::npos) << e.Message();
    }
    EXPECT_GT(files, 30000u);
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "pictures"}));
}

// A folder is hostile input. Its journals are read once, streamed, and its folders listed once,
// whatever the records ask: a journal too large for any set is refused at once, and 64
// journals of the largest size a set writes, each naming two folders turn about, are finished
// within a bound of processor time that does not grow with records times folders.
TEST_F(FileSetTest, RecoveryOfAHostileFolderIsBoundedInProcessorTime)
{
    const auto cpu = [] {
        timespec t {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    // Records naming the folder and images by turns, none of whose temporaries is there, up to
    // `bytes`; committed.
    const auto journal = [](std::size_t bytes) {
        std::string text("gridweaver file set 1", 21);
        text += '\0';
        for (std::uint64_t i = 0; text.size() + 64 < bytes; ++i) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(i));
            text += std::string(hex) + (i % 2 ? " images/p" : " Sales") + std::to_string(i) + ".html";
            text += '\0';
        }
        return text + std::string("COMMIT", 6) + '\0';
    };
    ASSERT_TRUE(rtl::CreateDir(Path("images")));
    // A temporary that no journal names: every journal is read to its end looking for it.
    rtl::WriteStringToFile(Path(Temp(kHex1)), "left");
    rtl::WriteStringToFile(Path("images/" + Temp(kHex2)), "left");

    rtl::WriteStringToFile(Path(".gw-" + kHex3 + ".journal"), journal(63u << 20));
    double start = cpu();
    rtl::RecoverFileSets(tmp_.path().toStdString());
    const double large = cpu() - start;
    EXPECT_EQ(Listing(), (Names{".gw-" + kHex3 + ".journal", "a.html", "b.html", "images"}));
    EXPECT_TRUE(rtl::ListDirectory(Path("images")).empty());
    std::filesystem::remove(Path(".gw-" + kHex3 + ".journal"));

    rtl::WriteStringToFile(Path(Temp(kHex1)), "left");
    rtl::WriteStringToFile(Path("images/" + Temp(kHex2)), "left");
    const std::string first = Path(".gw-1000000000000000.journal");
    rtl::WriteStringToFile(first, journal((off_t{8} << 20)));
    for (int i = 1; i < 64; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, ".gw-%016x.journal", 0x10000000 + i);
        // One file under 64 names: the bytes the test writes stay few.
        ASSERT_EQ(::link(first.c_str(), Path(name).c_str()), 0);
    }
    start = cpu();
    rtl::RecoverFileSets(tmp_.path().toStdString());
    const double many = cpu() - start;
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html", "images"}));
    EXPECT_TRUE(rtl::ListDirectory(Path("images")).empty());

    // Some 30 ms a journal of the largest size here; a sanitizer's build is several times slower.
    const double bound = gwtest::kInstrumented ? 15.0 : 3.0;
    EXPECT_LT(large, 0.1 * bound) << "seconds of processor time for a 63 MiB journal";
    EXPECT_LT(many, bound) << "seconds of processor time for 64 journals of "
                           << (off_t{8} << 20) << " bytes";
    std::printf("[ figures  ] recovery: %.3f s for a 63 MiB journal, %.3f s for 64 journals of %lld bytes\n", large, many,
                static_cast<long long>((off_t{8} << 20)));
}

// Journals recovery leaves alone, however many (pipes and files no set wrote, past the number it
// reads through), never keep the temporaries no journal names for good: they go at once, and
// committed journals past that number are finished by the next recovery, and then the rest go.
TEST_F(FileSetTest, JournalsLeftAloneNeverStopTheCleanUpForGood)
{
    const auto name = [](int i) {
        char n[64];
        std::snprintf(n, sizeof n, ".gw-%016x.journal", 0x20000000 + i);
        return std::string(n);
    };
    for (int i = 0; i < 40; ++i) ASSERT_EQ(::mkfifo(Path(name(i)).c_str(), 0600), 0);
    for (int i = 40; i < 80; ++i) rtl::WriteStringToFile(Path(name(i)), std::string("other\0", 6));
    rtl::WriteStringToFile(Path(Temp(kHex1)), "left by a kill");
    {
        rtl::TLogCapture log;
        rtl::RecoverFileSets(tmp_.path().toStdString());
        EXPECT_FALSE(rtl::FileExists(Path(Temp(kHex1))));
        EXPECT_EQ(Listing().size(), 82u) << "the journals left alone stay";
        ASSERT_EQ(log.Lines().size(), 65u) << "64 named, then a count";
        EXPECT_NE(log.Lines().back().find("16 more journals are left alone"), std::string::npos) << log.Lines().back();
    }
    for (int i = 0; i < 80; ++i) ASSERT_EQ(::unlink(Path(name(i)).c_str()), 0);

    // 70 committed journals, the last of which finishes b.html: 64 are read, then the rest.
    rtl::WriteStringToFile(Path(Temp(kHex1)), "left by a kill");
    rtl::WriteStringToFile(Path(Temp(kHex2)), "new b");
    for (int i = 0; i < 69; ++i) WriteJournal(name(i), {"1111111111111111 c.html"}, true);
    WriteJournal(name(69), {kHex2 + " b.html"}, true);
    rtl::RecoverFileSets(tmp_.path().toStdString());
    // Which 64 are read first is the folder's listing order: b.html's may wait or be done.
    EXPECT_TRUE(rtl::FileExists(Path(Temp(kHex1))));
    const Names waiting = Listing();
    EXPECT_EQ(std::count_if(waiting.begin(), waiting.end(), [](const std::string& f) { return f.ends_with(".journal"); }), 6);
    rtl::RecoverFileSets(tmp_.path().toStdString());
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html"}));
    EXPECT_EQ(rtl::ReadFileToString(Path("b.html")), "new b");
}

// A commit lock that is no lock a save makes (a link, one that leads nowhere, a pipe, a
// folder, another user's file in a sticky folder) stops no save for good: the save's own
// recovery of the folder removes the name itself, never what a link names. One it cannot
// remove (a folder with something in it) refuses the save with a message saying what to remove
// and where; once it is removed, the next save goes through.
TEST_F(FileSetTest, ACommitLockThatIsNoFileStopsNoSaveForGood)
{
    ASSERT_TRUE(rtl::CreateDir(Path("site")));
    ASSERT_EQ(::chmod(Path("site").c_str(), 01777), 0);
    rtl::WriteStringToFile(Path("target"), "the link's target");
    const std::string lock = Path("site/.gw-commit.lock");
    const auto save = [&](const std::string& text) {
        rtl::TFileSetTransaction set;
        set.Create(Path("site/a.html")).Write(text);
        set.Commit();
    };
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_EQ(::symlink(Path("target").c_str(), lock.c_str()), 0); }},
        {"a link that leads nowhere", [&] { ASSERT_EQ(::symlink(Path("nowhere").c_str(), lock.c_str()), 0); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"an empty folder", [&] { ASSERT_TRUE(rtl::CreateDir(lock)); }},
        {"another user's file",
         [&] {
             rtl::WriteStringToFile(lock, "");
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
             }
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const std::string text = "save " + std::to_string(++n);
        if (std::string(c.name) == "another user's file" && ::geteuid() != 0) {
            // Only the owner of the folder or root may remove it here: the message says where.
            try {
                save(text);
                ADD_FAILURE() << "saved";
            } catch (const rtl::EInOutError& e) {
                EXPECT_NE(e.Message().find("remove \"" + lock + "\""), std::string::npos) << e.Message();
            }
            continue;
        }
        EXPECT_NO_THROW(save(text));
        EXPECT_EQ(rtl::ReadFileToString(Path("site/a.html")), text);
        EXPECT_EQ(Listing("site"), (Names{"a.html"}));
    }
    EXPECT_EQ(rtl::ReadFileToString(Path("target")), "the link's target");

    // What recovery does not remove, and a lock met while another set holds the folder (no
    // recovery then): the message names the lock and what to do.
    ASSERT_TRUE(rtl::CreateDir(lock));
    rtl::WriteStringToFile(lock + "/notes", "the user's");
    try {
        save("refused");
        ADD_FAILURE() << "saved";
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.Message(), "Cannot save file \"" + Path("site/") + ".gw-commit.lock\". It is a folder, not the lock file a save "
                               "makes there: remove the folder \"" + lock + "\", then save again.");
    }
    EXPECT_EQ(rtl::ReadFileToString(lock + "/notes"), "the user's");
    std::filesystem::remove_all(lock);
    {
        rtl::TFileSetTransaction writing;  // holds the folder: the next set does not recover it
        writing.Create(Path("site/b.html")).Write("b");
        ASSERT_EQ(::symlink(Path("nowhere").c_str(), lock.c_str()), 0);
        try {
            save("refused");
            ADD_FAILURE() << "saved";
        } catch (const rtl::EInOutError& e) {
            EXPECT_NE(e.Message().find("It is a symbolic link, not the lock file a save makes there: remove the link \"" + lock +
                                       "\" itself (not what it names), then save again."),
                      std::string::npos)
                << e.Message();
        }
    }
    save("saved at last");
    EXPECT_EQ(rtl::ReadFileToString(Path("site/a.html")), "saved at last");
    EXPECT_EQ(Listing("site"), (Names{"a.html"}));
}

// While another save moves its files into the folder (it holds the folder's commit lock),
// TryCommit moves nothing and says so; once that save is done, it puts the set in place and
// leaves no lock behind.
TEST_F(FileSetTest, TryCommitWaitsForAnotherSaveMovingItsFiles)
{
    rtl::TFileSetTransaction set;
    set.Create(Path("a.html")).Write("new a");
    const std::string lock = Path(".gw-commit.lock");
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(set.TryCommit());
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "old a");
    ::unlink(lock.c_str());
    ::close(other);
    EXPECT_TRUE(set.TryCommit());
    EXPECT_EQ(rtl::ReadFileToString(Path("a.html")), "new a");
    EXPECT_EQ(Listing(), (Names{"a.html", "b.html"}));
}


// What recovery moves is decided record by record: only "<16 lowercase hex digits> [images/]
// <plain name>" is one. A "/" or NUL anywhere in a name of any length refuses it (the name is
// looked at in words of eight bytes, its last ones together with the bytes before it).
TEST(FileSetJournal, ARecordIsReadOnlyWhenASetCouldHaveWrittenIt)
{
    const std::string hex = "0123456789abcdef";
    struct Case {
        std::string record;
        bool inImages;
        std::string name;  // "" when the record is refused
    };
    std::vector<Case> cases = {
        {hex + " a", false, "a"},
        {hex + " images/p.gif", true, "p.gif"},
        {hex + " " + std::string(255, 'x'), false, std::string(255, 'x')},
        {hex + " images/..a", true, "..a"},
        {hex + " ", false, ""},
        {hex + " .", false, ""},
        {hex + " ..", false, ""},
        {hex + " images/", true, ""},
        {hex + " images/..", true, ""},
        {hex + " images//a", true, ""},
        {hex + " .gw-" + hex + ".tmp", false, ""},
        {hex + " images/.gw-a", true, ""},
        {hex + "a", false, ""},
        {"0123456789abcdeF a", false, ""},
        {"0123456789abcdeg a", false, ""},
        {"0123456789abcde a", false, ""},
        {"/123456789abcdef a", false, ""},
        {std::string("\0", 1) + hex.substr(1) + " a", false, ""},
    };
    for (std::size_t size = 1; size <= 20; ++size) {
        for (const bool inImages : {false, true}) {
            const std::string start = hex + (inImages ? " images/" : " ");
            cases.push_back({start + std::string(size, 'n'), inImages, std::string(size, 'n')});
            for (std::size_t at = 0; at < size; ++at)
                for (const char c : {'/', '\0'}) {
                    std::string name(size, 'n');
                    name[at] = c;
                    cases.push_back({start + name, inImages, ""});
                }
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.record));
        const std::optional<rtl::fileset::TFileRecord> r = rtl::fileset::ParseFileRecord(c.record);
        ASSERT_EQ(r.has_value(), !c.name.empty());
        if (!r) continue;
        EXPECT_EQ(r->hex, hex);
        EXPECT_EQ(r->id, 0x0123456789abcdefu);
        EXPECT_EQ(r->inImages, c.inImages);
        EXPECT_EQ(r->name, c.name);
    }
    for (const std::string h : {"ffffffffffffffff", "0000000000000000", "a0b1c2d3e4f56789", "9876543210fedcba"}) {
        const std::optional<rtl::fileset::TFileRecord> r = rtl::fileset::ParseFileRecord(h + " a");
        ASSERT_TRUE(r) << h;
        EXPECT_EQ(r->id, std::stoull(h, nullptr, 16)) << h;
    }
}

// The records a journal holds, however the chunks it is read in cut them and whether one by one
// or all at once after the first few: each piece a NUL ends, less those too long to be a record
// and the last piece that no NUL ends.
TEST(FileSetJournal, TheReaderHandsOutEachRecordWhereverTheChunksEnd)
{
    const std::string tooLong(rtl::fileset::kMaxRecord + 1, 'L');
    const std::string longest(rtl::fileset::kMaxRecord, 'M');
    const Names pieces = {"gridweaver file set 1", "", "a", tooLong, "0123456789abcdef b.html", longest, tooLong + tooLong,
                          "", "COMMIT"};
    std::string bytes;
    Names expected;
    for (const std::string& p : pieces) {
        bytes += p + '\0';
        if (p.size() <= rtl::fileset::kMaxRecord) expected.push_back(p);
    }
    bytes += "cut";
    QTemporaryDir tmp;
    const std::string path = tmp.path().toStdString() + "/journal";
    rtl::WriteStringToFile(path, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const rtl::TScopeExit close([fd] { ::close(fd); });
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{24}, std::size_t{512},
                                    std::size_t{513}, std::size_t{700}, std::size_t{64 * 1024}})
        for (const std::size_t oneByOne : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE("chunks of " + std::to_string(chunk) + ", " + std::to_string(oneByOne) + " one by one");
            rtl::fileset::TJournalReader reader(fd, chunk);
            Names read;
            std::string_view record;
            while (read.size() < oneByOne && reader.Next(record)) read.emplace_back(record);
            reader.ForEach([&](std::string_view r) { read.emplace_back(r); });
            EXPECT_FALSE(reader.Failed());
            EXPECT_EQ(read, expected);
        }
}

}  // namespace

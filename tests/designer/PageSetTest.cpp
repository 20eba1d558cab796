// One Save Pages as a whole: which files are copied beside the pages (pictures by content, the
// background picture the user chose, the layout style's own pictures once links are resolved)
// and the warnings for the others and for pictures that are not there; an export that fails
// half way, or is killed, leaves the earlier page set byte for byte.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "designer/ColumnModel.h"
#include "designer/ExpStatic.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSet.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Graphics.h"
#include "tests/db/MemDataSet.h"
#include "tests/rtl/FailingSaves.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Waits.h"

using namespace designer;
namespace fs = std::filesystem;

namespace {

// Pictures of one pixel, each whole.
const std::string kJpeg = ui::EncodeJpeg(1, 1, {0xFF0000});
const std::string kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x00\x03\x01\x01\x00"
    "\xC9\xFE\x92\xEF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    69);
const std::string kGif(
    "\x47\x49\x46\x38\x39\x61\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00\x21\xF9\x04\x01\x00\x00\x00"
    "\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
    43);
const std::string kKey = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n";

// `text` with its "%s" replaced by `path`.
std::string WithPath(std::string text, const fs::path& path) { return text.replace(text.find("%s"), 2, path.string()); }

// Every regular file below `folder`, by path relative to it.
std::map<std::string, std::string> TreeOf(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(folder))
        if (f.is_regular_file()) files[fs::relative(f.path(), folder).string()] = rtl::ReadFileToString(f.path().string());
    return files;
}

class PageSet : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        styles = root / "LayoutStyles";
        out = root / "out";
        fs::create_directories(styles / "Evil");
        fs::create_directories(out);
        rtl::WriteStringToFile((styles / "Evil" / "Style.qss").string(), "<#V1>");
        rtl::WriteStringToFile((styles / "Evil" / "Style.jpg").string(), kJpeg);
        Rows(3);
        settings.split = false;
        settings.style = 2;
        settings.styleName = "Evil";
        settings.templateText = "<#V1>";
    }
    void Rows(int n)
    {
        query = std::make_unique<dbtest::TMemDataSet>();
        query->columns = {{"ID", db::ftInteger}};
        for (int i = 1; i <= n; ++i) query->AddRow({db::TVariant(i)});
        query->Open();
        model.RebuildColumnList("Reset", *query);
    }
    void Write(const fs::path& file, const std::string& bytes)
    {
        fs::create_directories(file.parent_path());
        rtl::WriteStringToFile(file.string(), bytes);
    }
    // Three records on two pages with an index, titled "Earlier".
    void WriteEarlierSet()
    {
        settings.split = true;
        settings.frames = false;
        settings.recordsPerPage = 2;
        settings.title = "Earlier";
        Export();
    }
    TPageSetReport Export(std::function<std::string()> hook = {})
    {
        return ExportHtmlPages(THtmlExport{settings, model, *query, std::move(hook), styles.string()}, (out / "Sales.html").string());
    }

    QTemporaryDir dir;
    fs::path root, styles, out;
    std::unique_ptr<dbtest::TMemDataSet> query;
    TColumnModel model;
    TPageSettings settings;
};

TEST_F(PageSet, OnlyPicturesTheUserChoseOrTheStyleHoldsAreCopied)
{
    struct Case {
        const char* name;
        std::function<void(PageSet&)> setup;
        std::string background;  // below the test's root
        std::map<std::string, std::string> copied;
        std::vector<std::string> warnings;  // "%s" stands for the test's root
    };
    const fs::path images = fs::path("LayoutStyles") / "Evil" / "images";
    const Case cases[] = {
        {"a picture in the style's images",
         [&](PageSet& t) { t.Write(t.root / images / "photo.jpg", kJpeg); }, "", {{"images/photo.jpg", kJpeg}}, {}},
        {"a text named like a picture",
         [&](PageSet& t) { t.Write(t.root / images / "notes.jpg", "just a text"); }, "", {},
         {"\"%s/LayoutStyles/Evil/images/notes.jpg\" is not copied beside the pages: it is not a picture."}},
        {"a text that begins as a bitmap does",
         [&](PageSet& t) { t.Write(t.root / images / "car.bmp", "BMW 320i, bought in 2019 for the office"); }, "", {},
         {"\"%s/LayoutStyles/Evil/images/car.bmp\" is not copied beside the pages: it is not a picture."}},
        {"a link from the images to a picture outside the style",
         [&](PageSet& t) {
             t.Write(t.root / "outside" / "real.png", kPng);
             t.Write(t.root / images / "keep.gif", kGif);
             fs::create_symlink(t.root / "outside" / "real.png", t.root / images / "key.png");
         },
         "", {{"images/keep.gif", kGif}},
         {"\"%s/LayoutStyles/Evil/images/key.png\" is not copied beside the pages: it lies outside the layout "
          "style's folder."}},
        {"a link from the images to the style's own picture",
         [&](PageSet& t) {
             fs::create_directories(t.root / images);
             fs::create_symlink("../Style.jpg", t.root / images / "preview.jpg");
         },
         "", {{"images/preview.jpg", kJpeg}}, {}},
        {"an images folder that is a link out of the style",
         [&](PageSet& t) {
             t.Write(t.root / "home" / ".ssh" / "id_rsa", kKey);
             t.Write(t.root / "home" / ".ssh" / "photo.png", kPng);
             fs::create_directory_symlink(t.root / "home" / ".ssh", t.root / images);
         },
         "", {},
         {"\"%s/LayoutStyles/Evil/images\" is not copied beside the pages: it lies outside the layout style's folder."}},
        {"a key file named as the background picture",
         [&](PageSet& t) { t.Write(t.root / "home" / ".ssh" / "id_rsa", kKey); }, "home/.ssh/id_rsa", {},
         {"\"%s/home/.ssh/id_rsa\" is not copied beside the pages: it is not a picture."}},
        {"a text named like a picture as the background picture",
         [&](PageSet& t) { t.Write(t.root / "pictures" / "back.jpg", "<html>not a picture</html>"); },
         "pictures/back.jpg", {},
         {"\"%s/pictures/back.jpg\" is not copied beside the pages: it is not a picture."}},
        {"the background picture the user chose",
         [&](PageSet& t) { t.Write(t.root / "pictures" / "back.gif", kGif); }, "pictures/back.gif",
         {{"back.gif", kGif}}, {}},
        // Judged by what they decode to, not by their first bytes.
        {"a text after a picture's first bytes as the background picture",
         [&](PageSet& t) { t.Write(t.root / "pictures" / "back.gif", "GIF89a<script>alert(1)</script>"); },
         "pictures/back.gif", {},
         {"\"%s/pictures/back.gif\" is not copied beside the pages: it does not read as a picture."}},
        {"pictures cut short in the style's images",
         [&](PageSet& t) {
             t.Write(t.root / images / "cut.png", kPng.substr(0, 40));
             t.Write(t.root / images / "cut.jpg", kJpeg.substr(0, kJpeg.size() / 2));
             t.Write(t.root / images / "cut.gif", kGif.substr(0, 30));
             t.Write(t.root / images / "whole.png", kPng);
         },
         "", {{"images/whole.png", kPng}},
         {"\"%s/LayoutStyles/Evil/images/cut.gif\" is not copied beside the pages: it does not read as a picture.",
          "\"%s/LayoutStyles/Evil/images/cut.jpg\" is not copied beside the pages: it does not read as a picture.",
          "\"%s/LayoutStyles/Evil/images/cut.png\" is not copied beside the pages: it does not read as a picture."}},
        {"a background picture that is not there", [](PageSet&) {}, "pictures/gone.jpg", {},
         {"\"%s/pictures/gone.jpg\" is not copied beside the pages: it does not exist."}},
        {"a picture the template names that the style's images lack",
         [&](PageSet& t) {
             t.Write(t.root / images / "photo.jpg", kJpeg);
             t.settings.templateText = "<img src=\"images/frame.jpg\"><#V1><img src=\"images/[ID].png\">";
         },
         "", {{"images/photo.jpg", kJpeg}},
         {"\"%s/LayoutStyles/Evil/images/frame.jpg\" is not copied beside the pages: it does not exist."}},
        {"a picture the template names and the style has no images folder",
         [&](PageSet& t) { t.settings.templateText = "<td background=\"images/back.gif\"><#V1></td>"; }, "", {},
         {"\"%s/LayoutStyles/Evil/images/back.gif\" is not copied beside the pages: it does not exist."}},
        {"a picture the template names that the style holds",
         [&](PageSet& t) {
             t.Write(t.root / images / "back.gif", kGif);
             t.settings.templateText = "<td background=\"images/back.gif\"><#V1></td>";
         },
         "", {{"images/back.gif", kGif}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / images);
        fs::remove_all(out);
        fs::create_directories(out);
        settings.templateText = "<#V1>";
        c.setup(*this);
        settings.backgroundImage = c.background.empty() ? "" : (root / c.background).string();
        const TPageSetReport report = Export();
        std::map<std::string, std::string> copied = TreeOf(out);
        copied.erase("Sales.html");
        copied.erase("Sales.css");
        EXPECT_EQ(copied, c.copied);
        std::vector<std::string> warnings;
        for (const std::string& w : c.warnings) warnings.push_back(WithPath(w, root));
        EXPECT_EQ(report.warnings, warnings);
        EXPECT_EQ(report.records, 3);
    }
}

// The set before, then an export that fails half way: every file of the earlier set is as it
// was, nothing was added, and the message names the file, the system's reason and that
// nothing was replaced.
TEST_F(PageSet, AnExportThatFailsHalfWayLeavesTheEarlierSet)
{
    WriteEarlierSet();
    ASSERT_EQ(TreeOf(out).size(), 4u);  // the index, two pages and the sheet

    struct Case {
        const char* name;
        std::function<void(PageSet&)> setup;
        rlim_t limit;  // 0: none
        std::string message;  // "%s" stands for the output folder
    };
    const Case cases[] = {
        {"the pictures' folder cannot be made",
         [](PageSet& t) {
             t.Write(t.styles / "Evil" / "images" / "photo.jpg", kJpeg);
             t.Write(t.out / "images", "a file where the folder would go");
         },
         0, "Cannot create folder \"%s/images\". File exists"},
        {"a page past the file-size limit", [](PageSet& t) { t.settings.header = std::string(9000, 'h'); }, 8192,
         "Cannot write file \"%s/Sales01.html\". File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        const auto before = TreeOf(out);
        settings.title = "Later";
        Rows(9);
        const auto run = [&] {
            try {
                Export();
                return std::string("exported");
            } catch (const rtl::Exception& e) {
                return e.Message();
            }
        };
        const std::string message = c.limit != 0 ? gwtest::WithFileSizeLimit(c.limit, run) : run();
        EXPECT_EQ(message, WithPath(c.message, out) + "\r\n" + kPagesNotReplaced);
        EXPECT_EQ(TreeOf(out), before);
        EXPECT_EQ(rtl::ListDirectory(out.string()).size(), before.size());  // no temporary file either
        fs::remove_all(styles / "Evil" / "images");
        fs::remove(out / "images");
        settings.header.clear();
    }
}

// A process writing a larger set is killed once the first of its files shows in the folder:
// the earlier set's visible files are all there as they were (a kill can only leave hidden
// temporary files).
// An export written a part at a time and stopped after any part (the writer destroyed, as
// Cancel does) leaves the earlier set byte for byte and no temporary file; one written to its
// end replaces it.
TEST_F(PageSet, AnExportStoppedAfterAnyPartLeavesTheEarlierSet)
{
    // The earlier set, then a later export of 50 records on 25 pages.
    const auto earlierThenLater = [this] {
        fs::remove_all(out);
        fs::create_directories(out);
        Rows(3);
        settings.style = 2;
        WriteEarlierSet();
        settings.title = "Later";
        settings.style = 0;
        Rows(50);
    };
    earlierThenLater();
    const auto before = TreeOf(out);
    const auto now = std::chrono::steady_clock::now;
    int parts = 0;
    {
        const THtmlExport e{settings, model, *query, {}, styles.string()};
        TStaticPagesWriter writer(e, (out / "Sales.html").string());
        EXPECT_EQ(writer.RecordCount(), 50);
        EXPECT_EQ(writer.PageCount(), 25);
        while (!writer.Step(3, now()) && parts < 100) {
            ++parts;
            if (writer.AllWritten()) break;
            EXPECT_EQ(writer.RecordsWritten(), 3 * parts);
            EXPECT_EQ(writer.PagesWritten(), (3 * parts - 1) / 2);
        }
        // 3 records a part: the 17th writes the last two, the 18th puts the set in place.
        ASSERT_EQ(parts, 17);
        EXPECT_EQ(writer.RecordsWritten(), 50);
        EXPECT_EQ(writer.PagesWritten(), 25);
    }
    for (int stopAfter = 0; stopAfter <= parts; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        earlierThenLater();
        {
            const THtmlExport e{settings, model, *query, {}, styles.string()};
            TStaticPagesWriter writer(e, (out / "Sales.html").string());
            for (int part = 0; part < stopAfter; ++part) ASSERT_FALSE(writer.Step(3, now()));
        }
        EXPECT_EQ(TreeOf(out), before);
        EXPECT_EQ(rtl::ListDirectory(out.string()).size(), before.size());  // no temporary file either
    }
    earlierThenLater();
    const THtmlExport e{settings, model, *query, {}, styles.string()};
    TStaticPagesWriter writer(e, (out / "Sales.html").string());
    EXPECT_FALSE(writer.Step(1000, now()));
    EXPECT_TRUE(writer.AllWritten());
    EXPECT_TRUE(writer.Step(1000, now()));
    EXPECT_EQ(writer.Report().records, 50);
    EXPECT_EQ(TreeOf(out).size(), 27u);  // the index, 25 pages and the sheet
    EXPECT_NE(rtl::ReadFileToString((out / "Sales25.html").string()).find("<Title>Later</Title>"), std::string::npos);
}

TEST_F(PageSet, AnExportKilledWhileWritingLeavesTheEarlierSet)
{
    WriteEarlierSet();
    const auto earlier = TreeOf(out);
    const auto earlierNames = rtl::ListDirectory(out.string());

    settings.title = "Later";
    Rows(400);
    // Halfway through the set the export says so and waits there for the kill: the files
    // before it written, the one it is in begun.
    const fs::path halfway = root / "halfway";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            int records = 0;
            Export([&] {
                if (++records == 200) {
                    rtl::WriteStringToFile(halfway.string(), "200\n");
                    for (;;) ::pause();
                }
                return std::string("<b>record</b>");
            });
        } catch (...) {
        }
        ::_exit(0);
    }
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(gwtest::kHangMs);
    while (!rtl::FileExists(halfway.string()) && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(rtl::FileExists(halfway.string())) << "the export did not reach its middle";
    EXPECT_NE(rtl::ListDirectory(out.string()), earlierNames) << "nothing begun beside the earlier set";
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it was killed";

    std::map<std::string, std::string> visible;
    for (const auto& [name, bytes] : TreeOf(out))
        if (name.front() != '.') visible[name] = bytes;
    EXPECT_EQ(visible, earlier);
}

// A save of 50 pages over 50 earlier ones, killed as it enters each of its system calls in
// turn, then the recovery the program's next start makes: the folder holds the earlier set or
// the later one, every file of one version, and no temporary file or journal.
TEST_F(PageSet, AKillAtAnyPointOfTheSaveLeavesOneWholeSetAfterRecovery)
{
    settings.split = true;
    settings.frames = false;
    settings.recordsPerPage = 2;
    settings.title = "Earlier";
    Rows(100);
    Export();
    const auto earlier = TreeOf(out);
    ASSERT_EQ(earlier.size(), 52u);  // the index, 50 pages and the sheet
    const auto restoreEarlier = [&] {
        fs::remove_all(out);
        for (const auto& [name, bytes] : earlier) Write(out / name, bytes);
    };

    settings.title = "Later";
    const long calls = gwtest::RunKilledAtSystemCall(0, [&] { Export(); });
    ASSERT_GT(calls, 0) << "the child cannot be traced";
    const auto later = TreeOf(out);
    ASSERT_EQ(later.size(), earlier.size());
    ASSERT_NE(later, earlier);

    // About a hundred kills spread evenly over the save.
    const long step = std::max(1L, calls / 100);
    int earlierKept = 0, laterWhole = 0, halfMoved = 0;
    std::vector<long> mixed;
    for (long at = 1; at <= calls; at += step) {
        restoreEarlier();
        gwtest::RunKilledAtSystemCall(at, [&] { Export(); });
        auto visible = TreeOf(out);
        std::erase_if(visible, [](const auto& file) { return file.first.front() == '.'; });
        if (visible != earlier && visible != later) ++halfMoved;
        rtl::RecoverFileSets(out.string());
        const auto now = TreeOf(out);
        if (now == earlier)
            ++earlierKept;
        else if (now == later)
            ++laterWhole;
        else
            mixed.push_back(at);
    }
    EXPECT_EQ(mixed, std::vector<long>{}) << "kills (at these system calls of " << calls
                                          << ") left a mixed set or a temporary file";
    // Kills came before the set was complete, after it, and while its files were moved.
    EXPECT_GT(earlierKept, 0);
    EXPECT_GT(laterWhole, 0);
    EXPECT_GT(halfMoved, 0);
    std::printf("%ld system calls; kills left the earlier set %d times, the later %d (%d of them half moved)\n", calls,
                earlierKept, laterWhole, halfMoved);
}

}  // namespace

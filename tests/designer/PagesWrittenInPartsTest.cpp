// The page writing in parts without a window: a preview shows once its first page is in place
// (a small set or a single page once whole) beside an index of the pages written, which fills in
// with the first part after; it puts its pages in place no more often than its interval, writes
// nothing while the browser loads the first page and then its parts on a thread other than the
// window's; a cancel leaves the pages put in place, its index and its missing pages saying what
// was written, where a stop removes them, Save Pages keeps the earlier set either way; a failing
// write ends the run before it warns. The clock is the test's own, moving a millisecond at each
// reading, so every part's size is known; the test ticks and then waits for the part ticked.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "designer/ColumnModel.h"
#include "designer/PagesWrittenInParts.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"

using namespace designer;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TKind = TPagesWrittenInParts::TKind;
using TTime = std::chrono::steady_clock::time_point;

namespace {

// The records a progress text says are written; -1 for another text.
int RecordsIn(const std::string& status)
{
    int records = -1;
    return std::sscanf(status.c_str(), "Writing pages: %d", &records) == 1 ? records : -1;
}

class PagesInParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path().toStdString();
        preview_ = root_ + "/Temp";
        fs::create_directories(preview_);
        const std::string db = root_ + "/rows.db";
        rtl::WriteStringToFile(db, "");
        conn_.SetLoginPrompt(false);
        conn_.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + db));
        conn_.Open();
        conn_.Execute("CREATE TABLE t (id INTEGER NOT NULL)");
        query_.SetConnection(&conn_);
        settings_.split = true;
        settings_.frames = true;
        settings_.recordsPerPage = 10;
    }

    // The query on `n` rows, numbered from 1; `readWhole`: the query has read every row, so the
    // pages walk its own rows instead of reading the statement again.
    void Rows(int n, bool readWhole = false)
    {
        query_.Close();
        conn_.Execute("DELETE FROM t");
        conn_.Execute("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(n) + ") SELECT i FROM n");
        query_.SQL()->SetText("SELECT id FROM t ORDER BY id");
        query_.Open();
        while (readWhole && !query_.AllRowsRead()) query_.ReadMoreRows(n);
        columns_.RebuildColumnList("Reset", query_);
    }

    // A writer whose window notes what it is shown, in order, on the test's clock.
    TPagesWrittenInParts& Make()
    {
        TPagesWrittenInParts::TWindow window;
        window.showStatus = [this](const std::string& text) {
            status_ = text;
            ++statuses_;
            log_.push_back("status " + text);
        };
        window.browserLoadsPages = [this] { return browserLoads_; };
        window.showPages = [this](const std::string& file, bool whileWriting) {
            shown_.push_back(file + (whileWriting ? " while writing" : ""));
        };
        window.ended = [this] { log_.push_back("ended"); };
        window.written = [this](const TPageSetReport& report) { log_.push_back("written " + std::to_string(report.records)); };
        window.warn = [this](const std::string&) { log_.push_back("warning"); };
        pages_ = std::make_unique<TPagesWrittenInParts>(window, preview_, [this] {
            // Read by the thread that writes the preview's parts too, one at a time.
            const std::lock_guard lock(clockMutex_);
            clockThreads_.insert(std::this_thread::get_id());
            return now_ += step_;
        });
        return *pages_;
    }

    bool Start(TKind kind, const std::string& file)
    {
        return pages_->Start(settings_, columns_, query_, root_, file, kind);
    }
    std::string PreviewFile() const { return preview_ + "/Temp.html"; }

    // A tick, and the part it handed out written (a bound that only catches a hang).
    void Tick()
    {
        pages_->Tick();
        ASSERT_TRUE(pages_->WaitBehind(std::chrono::minutes(2)));
    }
    // Ticks until the run ends (at most `limit` ticks).
    void RunToEnd(int limit = 100000)
    {
        for (int i = 0; i < limit && pages_->Running(); ++i) Tick();
        ASSERT_FALSE(pages_->Running());
    }
    // Whether the clock was read on a thread other than the test's.
    bool ReadOffThisThread()
    {
        const std::lock_guard lock(clockMutex_);
        return std::any_of(clockThreads_.begin(), clockThreads_.end(),
                           [](std::thread::id id) { return id != std::this_thread::get_id(); });
    }
    std::string Index() const { return rtl::ReadFileToString(preview_ + "/Temp_index.html"); }
    static bool Names(const std::string& index, int page)
    {
        char name[32];
        std::snprintf(name, sizeof name, "\"Temp%02d.html\"", page);
        return index.find(name) != std::string::npos;
    }

    // The files of `folder` by name, hidden ones included.
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(folder)) names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The data pages in the preview's folder.
    int DataPages() const
    {
        int pages = 0;
        for (const std::string& name : Names(preview_))
            pages += name.size() > 9 && name.starts_with("Temp") && std::isdigit(static_cast<unsigned char>(name[4])) ? 1 : 0;
        return pages;
    }
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log_.begin(), log_.end(), entry)); }

    QTemporaryDir dir_;
    std::string root_, preview_;
    db::TADOConnection conn_{nullptr};
    db::TADOQuery query_{nullptr};
    TColumnModel columns_;
    TPageSettings settings_;
    std::mutex clockMutex_;
    std::set<std::thread::id> clockThreads_;
    TTime now_ = TTime{} + 1h;
    std::chrono::milliseconds step_{1};
    bool browserLoads_ = false;
    std::string status_;
    int statuses_ = 0;
    std::vector<std::string> shown_;
    std::vector<std::string> log_;
    std::unique_ptr<TPagesWrittenInParts> pages_;
};

// A set larger than a first part shows once its first page is in place; a split set known to be
// small and a single page show once written whole. The browser is sent there once, whatever
// follows; run to its end every set is written whole.
TEST_F(PagesInParts, APreviewShowsOnceItsFirstPageIsInPlaceOrASmallSetOnceWhole)
{
    struct Case {
        const char* name;
        int rows;
        bool split;
        bool runsOn;        // Start returns with the rest to write
        bool shownAtStart;  // the browser sent there by Start
        int pagesAtStart;   // data pages in place when Start returns
    };
    const Case cases[] = {
        {"split, more than a first part", 25000, true, true, true, 1},
        {"split, known to be small", 3000, true, false, true, 300},
        {"a single page", 25000, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows(c.rows);
        settings_.split = c.split;
        shown_.clear();
        log_.clear();
        Make();
        ASSERT_TRUE(Start(TKind::Preview, PreviewFile()));
        EXPECT_EQ(pages_->Running(), c.runsOn);
        EXPECT_EQ(pages_->PreviewBehind(), c.runsOn);
        EXPECT_EQ(DataPages(), c.pagesAtStart);
        if (c.shownAtStart)
            EXPECT_EQ(shown_, std::vector<std::string>{PreviewFile() + (c.runsOn ? " while writing" : "")});
        else
            EXPECT_TRUE(shown_.empty());
        if (c.runsOn && c.split) {
            EXPECT_EQ(status_, ExportProgressText(10, c.rows, 1, c.rows / 10));
            // Beside the first page an index of it alone, which the browser loads again.
            EXPECT_TRUE(Names(Index(), 1));
            EXPECT_FALSE(Names(Index(), 2));
            EXPECT_NE(Index().find("http-equiv=\"refresh\""), std::string::npos);
        }
        RunToEnd();
        if (c.split) {
            EXPECT_TRUE(Names(Index(), c.rows / 10));
            EXPECT_EQ(Index().find("http-equiv=\"refresh\""), std::string::npos);
        }
        EXPECT_EQ(Count("ended"), 1);
        EXPECT_EQ(Count("written " + std::to_string(c.rows)), 1);
        EXPECT_EQ(shown_.size(), 1u) << "the browser stays on the page the user went to";
        if (!c.shownAtStart) {
            EXPECT_EQ(shown_, std::vector<std::string>{PreviewFile()});
        }
        EXPECT_EQ(DataPages(), c.split ? c.rows / 10 : 0);
        EXPECT_TRUE(rtl::FileExists(PreviewFile()));
    }
}

// Pages go in place while the rest is written, each time at least the interval after the last,
// with an index that names the pages in place (up to its bound) and is loaded again; the index
// of every page goes in place with the last pages.
TEST_F(PagesInParts, APreviewPutsItsPagesInPlaceNoMoreOftenThanItsInterval)
{
    Rows(25000);
    Make();
    ASSERT_TRUE(Start(TKind::Preview, PreviewFile()));
    int pages = DataPages();
    ASSERT_EQ(pages, 1);
    Tick();
    EXPECT_GT(DataPages(), pages);
    pages = DataPages();
    // The index as the browser finds it while the rest is written: the pages it names are in
    // place, and it names every page there up to its bound.
    const auto indexNamesPagesInPlace = [&] {
        const std::string index = Index();
        const int named = std::min(DataPages(), TPagesWrittenInParts::kIndexWhileWriting);
        EXPECT_TRUE(Names(index, named)) << DataPages() << " pages in place";
        EXPECT_FALSE(Names(index, named + 1)) << DataPages() << " pages in place";
        EXPECT_NE(index.find(WritingIndexText(named, 2500)), std::string::npos);
        EXPECT_NE(index.find("http-equiv=\"refresh\""), std::string::npos);
    };
    indexNamesPagesInPlace();
    std::vector<TTime> published{now_};
    int ticks = 1;
    int lastRecords = RecordsIn(status_);
    while (pages_->Running() && ticks < 100000) {
        Tick();
        ++ticks;
        // The whole set in place, as soon as written (the tick after shows the end).
        if (!pages_->Running() || DataPages() == 2500) break;
        if (status_ != kPagesGoInPlace) {
            EXPECT_GT(RecordsIn(status_), lastRecords) << "every tick writes a part";
        }
        lastRecords = RecordsIn(status_);
        if (DataPages() == pages) continue;
        EXPECT_GT(DataPages(), pages);
        pages = DataPages();
        indexNamesPagesInPlace();
        EXPECT_GE(now_ - published.back(), TPagesWrittenInParts::kPublishEvery);
        published.push_back(now_);
    }
    Tick();
    EXPECT_FALSE(pages_->Running());
    EXPECT_GE(published.size(), 4u) << "put in place " << published.size() << " times in " << ticks << " ticks";
    EXPECT_GT(ticks, static_cast<int>(published.size()) * 2) << "parts between the times pages go in place";
    EXPECT_EQ(DataPages(), 2500);
    EXPECT_TRUE(Names(Index(), 2500)) << "the index of every page with the last";
    EXPECT_EQ(Index().find("http-equiv=\"refresh\""), std::string::npos);
}

// Until the browser says it has loaded the preview's own page (or the wait for it is over),
// nothing more is written; then a part each tick, on a thread other than the window's.
TEST_F(PagesInParts, WhileTheBrowserLoadsTheFirstPageNothingMoreIsWritten)
{
    struct Case {
        const char* name;
        std::function<void()> loaded;
    };
    const Case cases[] = {
        {"the browser says it has loaded it", [this] { pages_->PageLoaded("file://" + PreviewFile()); }},
        {"the browser never says", [this] { now_ += TPagesWrittenInParts::kFirstPageLoad; }},
    };
    Rows(25000);
    browserLoads_ = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        ASSERT_TRUE(Start(TKind::Preview, PreviewFile()));
        ASSERT_EQ(shown_.back(), PreviewFile() + " while writing");
        const std::string first = status_;
        Tick();
        Tick();
        // Another page loaded (the one shown before, say) changes nothing.
        pages_->PageLoaded("file://" + preview_ + "/Temp_index.html");
        Tick();
        EXPECT_EQ(status_, first);
        EXPECT_EQ(DataPages(), 1);
        EXPECT_FALSE(Names(Index(), 2));
        EXPECT_FALSE(ReadOffThisThread());
        c.loaded();
        Tick();
        Tick();  // shows the part before
        EXPECT_GT(RecordsIn(status_), RecordsIn(first));
        EXPECT_GT(DataPages(), 1);
        EXPECT_TRUE(ReadOffThisThread()) << "written behind the window";
        pages_->Stop();
        const std::lock_guard lock(clockMutex_);
        clockThreads_.clear();
    }
}

// The user's cancel keeps the preview's pages in place, to browse; a stop (a design change,
// leaving the tab, the window going) removes them. Save Pages leaves the earlier set either way.
// Nothing is written after, and the query shows the record it showed before.
TEST_F(PagesInParts, ACancelKeepsThePreviewsPagesAndAStopRemovesThem)
{
    const std::string out = root_ + "/out";
    fs::create_directories(out);
    const std::string saved = out + "/Pages.html";
    Rows(30);
    Make();
    ASSERT_TRUE(Start(TKind::SavePages, saved));
    ASSERT_FALSE(pages_->Running());
    const std::vector<std::string> earlier = Names(out);
    const std::string earlierPage = rtl::ReadFileToString(out + "/Pages01.html");

    enum class TEnd { Cancel, Stop, Destroy };
    struct Case {
        const char* name;
        TKind kind;
        TEnd end;
        const char* status;  // what the end leaves in the status bar ("": the last progress)
        bool pagesKept;
    };
    const Case cases[] = {
        {"preview cancelled", TKind::Preview, TEnd::Cancel, kPreviewCancelled, true},
        {"preview stopped", TKind::Preview, TEnd::Stop, kPreviewCancelled, false},
        {"preview gone with its writer", TKind::Preview, TEnd::Destroy, "", false},
        {"Save Pages cancelled", TKind::SavePages, TEnd::Cancel, kSavePagesCancelled, false},
        {"Save Pages stopped", TKind::SavePages, TEnd::Stop, "", false},
    };
    Rows(25000, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        query_.MoveBy(6);
        const int record = query_.FieldByName("id")->AsInteger();
        Make();
        log_.clear();
        ASSERT_TRUE(Start(c.kind, c.kind == TKind::Preview ? PreviewFile() : saved));
        ASSERT_TRUE(pages_->Running());
        for (int i = 0; i < 1000 && c.kind == TKind::Preview && DataPages() < 2; ++i) Tick();
        if (c.kind == TKind::SavePages) Tick();
        const std::string progress = status_;
        switch (c.end) {
        case TEnd::Cancel: pages_->Cancel(); break;
        case TEnd::Stop: pages_->Stop(); break;
        case TEnd::Destroy: pages_.reset(); break;
        }
        EXPECT_EQ(status_, *c.status != '\0' ? std::string(c.status) : progress);
        EXPECT_EQ(Count("ended"), c.end == TEnd::Destroy ? 0 : 1);
        // (The writer gone with its window leaves the query to go with it.)
        if (c.end != TEnd::Destroy) {
            EXPECT_EQ(query_.FieldByName("id")->AsInteger(), record);
        }
        if (c.kind == TKind::Preview) {
            if (pages_) {
                ASSERT_TRUE(pages_->WaitBehind(std::chrono::minutes(2)));
            }
            const std::vector<std::string> left = Names(preview_);
            EXPECT_EQ(DataPages() >= 2, c.pagesKept);
            EXPECT_EQ(left.empty(), !c.pagesKept);
            if (!pages_) continue;
            EXPECT_FALSE(pages_->Running());
            Tick();
            EXPECT_EQ(Names(preview_), left) << "nothing written after";
            if (!c.pagesKept) continue;
            // Browsable whole: the index names the pages written, and every page not written
            // (the next page's link, the last page's) says so.
            int written = 0;
            while (rtl::FileExists(preview_ + "/Temp" + (written < 9 ? "0" : "") + std::to_string(written + 1) + ".html") &&
                   rtl::ReadFileToString(preview_ + "/Temp" + (written < 9 ? "0" : "") + std::to_string(written + 1) + ".html")
                           .find("<Table") != std::string::npos)
                ++written;
            ASSERT_GE(written, 2);
            ASSERT_LT(written, 2500);
            const std::string note = NotWrittenText(written, 2500);
            EXPECT_NE(Index().find(note), std::string::npos);
            EXPECT_TRUE(Names(Index(), written));
            EXPECT_FALSE(Names(Index(), written + 1));
            EXPECT_EQ(DataPages(), 2500) << "the pages not written linked to the page that says so";
            for (const int missing : {written + 1, 2500})
                EXPECT_NE(rtl::ReadFileToString(preview_ + "/Temp" + std::to_string(missing) + ".html").find(note),
                          std::string::npos)
                    << missing;
        } else {
            EXPECT_EQ(Names(out), earlier);
            EXPECT_EQ(rtl::ReadFileToString(out + "/Pages01.html"), earlierPage);
            EXPECT_FALSE(pages_->Running());
        }
        query_.First();
    }
}

// A write that fails ends the run (a preview's pages go) and then warns: no part is written
// on a failed writer while the warning shows. The first part's failure and the failure of a
// cancel's putting in place alike.
TEST_F(PagesInParts, AFailingWriteEndsTheRunThenWarns)
{
    const std::string out = root_ + "/out";
    struct Case {
        const char* name;
        TKind kind;
        std::string folder;
        bool failsAtStart;
        bool cancel;  // the failure comes with the cancel's putting in place
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"Save Pages into a folder that is not there", TKind::SavePages, root_ + "/none", true, false, {"ended", "warning"}},
        {"Save Pages whose folder goes", TKind::SavePages, out, false, false, {"ended", "warning"}},
        {"a preview whose folder goes", TKind::Preview, preview_, false, false,
         {"ended", std::string("status ") + kPreviewCancelled, "warning"}},
        {"a preview cancelled once its folder went", TKind::Preview, preview_, false, true,
         {"ended", "warning", std::string("status ") + kPreviewCancelled}},
    };
    Rows(25000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(preview_);
        if (c.folder == out) fs::create_directories(out);
        Make();
        log_.clear();
        const std::string file = c.folder + "/Pages.html";
        const bool started = Start(c.kind, c.kind == TKind::Preview ? PreviewFile() : file);
        EXPECT_EQ(started, !c.failsAtStart);
        if (started) {
            ASSERT_TRUE(pages_->Running());
            Tick();  // pages written, not yet in place
            fs::remove_all(c.folder);
            log_.clear();
            if (c.cancel) {
                pages_->Cancel();
            } else {
                for (int i = 0; i < 1000 && pages_->Running(); ++i) Tick();
            }
            // Parts may go well until one writes into the folder gone.
            log_.erase(log_.begin(), std::find(log_.begin(), log_.end(), "ended"));
        }
        EXPECT_FALSE(pages_->Running());
        EXPECT_EQ(log_, c.after);
    }
}

}  // namespace

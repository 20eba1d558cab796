#include "designer/PagesWrittenInParts.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "designer/ExpStatic.h"
#include "designer/HtmlText.h"
#include "designer/PageLinks.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ForwardQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"

namespace designer {

using TClockTime = std::chrono::steady_clock::time_point;

std::string ExportProgressText(int records, int recordCount, int pages, int pageCount)
{
    std::string text = "Writing pages: " + std::to_string(records);
    if (recordCount >= 0) text += " of " + std::to_string(recordCount);
    return text + " records, " + std::to_string(pages) + " of " + std::to_string(pageCount) + " pages";
}

bool WarnOnFailure(const std::function<void()>& work, const std::function<void()>& undo,
                   const std::function<void(const std::string&)>& warn)
{
    try {
        work();
        return true;
    } catch (const rtl::EAbort&) {
        undo();
        throw;
    } catch (const std::exception& ex) {
        undo();
        if (warn) warn(ex.what());
        return false;
    }
}

namespace {

// The status bar's text between the parts of an export.
std::string PartStatus(const TStaticPagesWriter& w)
{
    if (w.WaitingForFolder()) return kWaitingForFolder;
    if (w.AllWritten()) return kPagesGoInPlace;
    return ExportProgressText(w.RecordsWritten(), w.RecordCount(), w.PagesWritten(), w.PageCount());
}

// Pages written from the grid's own rows walked it to the end: it shows the record it showed
// before (unless the query was opened again meanwhile).
void ReturnQueryTo(db::TDataSet& query, const db::TBookmark& bookmark)
{
    try {
        if (query.Active() && query.BookmarkValid(bookmark)) query.GotoBookmark(bookmark);
    } catch (const std::exception& e) {
        rtl::LogLine("The grid stays on the last record the pages were written from", e.what());
    }
}

}  // namespace

// What the window and the preview's thread share. The window hands out parts and asks for the
// end; the thread tells what each part did.
struct TPagesWrittenInParts::TBehind {
    std::mutex mutex;
    std::condition_variable changed;
    int parts = 0;  // handed out, not begun
    bool stop = false;
    // `stop` as the writing reads it between two pages: the window waits for the thread.
    std::atomic<bool> stopping{false};
    bool busy = false;  // a part being written
    bool done = false;  // the whole set in place
    bool failed = false;
    std::string failure;
    std::string status;  // the progress after the last part
    std::thread thread;
};

// The writer reads the export record, which reads the settings and the forward reading: they
// go after it. The preview's thread goes first of all.
struct TPagesWrittenInParts::TRun {
    bool preview = false;
    bool shown = false;  // the preview's set is in the browser
    // Sent to the browser and not loaded yet: meanwhile no part is handed out, since the
    // writing shares the processors the browser paints the page with.
    bool pageLoading = false;
    bool wholeIndex = false;  // the index of every page written (a preview's names fewer first)
    int indexNamed = 1;       // the pages a preview's index names while the rest is written
    TClockTime shownAt;
    TClockTime published;  // when its pages were last put in place
    std::string fileName;
    TPageSettings settings;
    db::TADOQuery* query = nullptr;
    std::unique_ptr<db::TForwardQuery> reading;
    db::TBookmark returnTo;  // the record the grid showed, when the pages walk its own rows
    std::unique_ptr<THtmlExport> e;
    std::unique_ptr<TStaticPagesWriter> writer;
    std::unique_ptr<TBehind> behind;

    ~TRun() { StopBehind(); }
    // Asks the thread to stop after the part it writes and waits for it.
    void StopBehind()
    {
        if (!behind || !behind->thread.joinable()) return;
        {
            const std::lock_guard lock(behind->mutex);
            behind->stop = true;
            behind->stopping = true;
        }
        behind->changed.notify_all();
        behind->thread.join();
    }
};

// Gives each missing page of a cancelled preview the name of one "not written" file, hard
// links made on a thread of its own: a set of many thousand pages takes a while, and the
// window goes on meanwhile. Stopped between two links by the next preview or the window's end.
struct TPagesWrittenInParts::TLinker {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    std::thread thread;

    TLinker(std::string notWritten, std::vector<std::string> missing)
    {
        thread = std::thread([this, notWritten = std::move(notWritten), missing = std::move(missing)] {
            if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBehindWindow) != 0)
                rtl::LogLine("The missing pages are made at the window's priority", std::strerror(errno));
            for (const std::string& page : missing) {
                if (stop) break;
                if (::link(notWritten.c_str(), page.c_str()) != 0 && errno != EEXIST) {
                    rtl::LogLine("The cancelled preview's missing pages are left", page + ": " + std::strerror(errno));
                    break;
                }
            }
            const std::lock_guard lock(mutex);
            over = true;
            ended.notify_all();
        });
    }
    bool Wait(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        return ended.wait_for(lock, bound, [this] { return over; });
    }
    ~TLinker()
    {
        stop = true;
        thread.join();
    }
};

std::string WritingIndexText(int named, int pageCount)
{
    return "Writing pages: " + std::to_string(named) + " of " + std::to_string(pageCount) +
           " named here. The index names every page once they are written.";
}

std::string NotWrittenText(int pagesWritten, int pageCount)
{
    return "Preview cancelled: " + std::to_string(pagesWritten) + " of " + std::to_string(pageCount) +
           " pages were written. Refresh writes the preview again.";
}

TPagesWrittenInParts::TPagesWrittenInParts(TWindow window, std::string previewFolder, TClock clock)
    : window_(std::move(window)), folder_(std::move(previewFolder)), clock_(std::move(clock))
{
}

TPagesWrittenInParts::~TPagesWrittenInParts()
{
    StopLinking();
    const bool previewBehind = PreviewBehind();
    run_.reset();
    // A preview stopped half way leaves no set that looks whole.
    if (previewBehind) EmptyFolder();
}

void TPagesWrittenInParts::StopLinking() { linker_.reset(); }

bool TPagesWrittenInParts::PreviewBehind() const noexcept { return run_ && run_->preview; }

std::chrono::milliseconds TPagesWrittenInParts::TickInterval() const noexcept
{
    // Save Pages has the window wait; the preview's ticks pace its thread.
    return PreviewBehind() ? kPreviewPart : std::chrono::milliseconds(1);
}

void TPagesWrittenInParts::ShowStatus(const std::string& text) const
{
    if (window_.showStatus) window_.showStatus(text);
}

bool TPagesWrittenInParts::Guard(const std::function<void()>& work, const std::function<void()>& undo) const
{
    return WarnOnFailure(work, undo, window_.warn);
}

void TPagesWrittenInParts::EmptyFolder()
{
    // The pages put in place are no whole set: they go with the folder.
    try {
        folder_.Empty();
    } catch (const std::exception& e) {
        rtl::LogLine("The stopped preview's pages are left", e.what());
    }
}

bool TPagesWrittenInParts::Start(const TPageSettings& settings, const TColumnModel& columns, db::TADOQuery& query,
                                 const std::string& layoutStylesDir, const std::string& fileName, TKind kind)
{
    if (run_) return false;
    const bool preview = kind == TKind::Preview;
    // The links of a cancelled preview go into the folder being emptied.
    if (preview) StopLinking();
    auto run = std::make_unique<TRun>();
    run->preview = preview;
    run->fileName = fileName;
    run->query = &query;
    const bool made = Guard(
        [&] {
            run->settings = settings;
            // Nothing of an earlier preview may be reached from this one's first page.
            if (preview) folder_.Empty();
            // The grid keeps its rows for browsing; the pages read the statement once more,
            // forward only, so that writing them holds no rows however many there are. A result
            // the grid has read whole already is written from its rows: the server is not asked
            // for it twice.
            if (!query.AllRowsRead()) run->reading = OpenForwardReading(query);
            db::TForwardQuery* reading = run->reading.get();
            db::TDataSet& rows = reading != nullptr ? static_cast<db::TDataSet&>(*reading) : query;
            if (reading == nullptr && !query.IsEmpty()) run->returnTo = query.GetBookmark();
            run->e.reset(new THtmlExport{run->settings, columns, rows, {}, layoutStylesDir});
            if (reading != nullptr) run->e->countRecords = [reading] { return reading->CountRecords(); };
            // The preview's first index names the first page only: an index of many thousand
            // links would be laid out beside the first page, in the same pass.
            TPartialIndex firstIndex;
            if (preview) firstIndex = {1, "", kIndexReloadSeconds};
            run->writer = std::make_unique<TStaticPagesWriter>(*run->e, fileName, firstIndex);
            run->wholeIndex = !preview || !settings.split;
        },
        [this] {
            if (window_.ended) window_.ended();
        });
    if (!made) return false;
    run_ = std::move(run);
    if (preview) {
        const TStaticPagesWriter& w = *run_->writer;
        // A result whose count is known to be small is written whole at once, as any export's
        // first part; a larger one shows as soon as its first page is written.
        const bool small = w.RecordCount() >= 0 && w.RecordCount() <= kFirstPartRecords;
        return PreviewFirstPart(small || !run_->settings.split ? kFirstPartRecords : 1);
    }
    // A small result is written here and now; a large one runs on in the event loop.
    if (!SavePart(kFirstPartRecords, std::chrono::milliseconds(0))) return false;
    // A set written whole in the first part goes in place at once too.
    return !(run_ && run_->writer->AllWritten() && !SavePart(0, std::chrono::milliseconds(0)));
}

void TPagesWrittenInParts::Tick()
{
    if (!run_) return;
    if (run_->preview) {
        TickBehind();
        return;
    }
    SavePart(1, kPartTime);
}

void TPagesWrittenInParts::PageLoaded(const std::string& url) noexcept
{
    if (!PreviewBehind()) return;
    // Only the preview's own page: the one shown before may finish loading after it was left.
    const std::string name = "/" + std::filesystem::path(run_->fileName).filename().string();
    if (url.size() >= name.size() && url.compare(url.size() - name.size(), name.size(), name) == 0)
        run_->pageLoading = false;
}

bool TPagesWrittenInParts::SavePart(int atLeast, std::chrono::milliseconds budget)
{
    bool done = false;
    if (!Guard([&] { done = run_->writer->Step(atLeast, clock_() + budget, clock_); }, [this] { End(); })) return false;
    if (!done) {
        ShowStatus(PartStatus(*run_->writer));
        return true;
    }
    Written();
    return true;
}

bool TPagesWrittenInParts::WritePreviewPart(TRun& run, int atLeast, std::chrono::milliseconds budget, bool publishNow)
{
    TStaticPagesWriter& w = *run.writer;
    // Page by page, so that a part ends where a page does and all it wrote can be shown; a
    // single page goes on in blocks and shows once whole.
    const int per = run.settings.split ? run.settings.RecordsPerPage() : 4096;
    const TClockTime until = clock_() + budget;
    int written = 0;
    bool done = false;
    while (!done) {
        if (run.behind && run.behind->stopping) return false;
        // A set written whole in this part goes in place with the index of every page.
        if (!run.wholeIndex && w.AllWritten()) {
            w.WriteIndex();
            run.wholeIndex = true;
        }
        const int left = per - w.RecordsWritten() % per;
        // A time already past: exactly `left` records, fewer at the last.
        done = w.Step(left, TClockTime{});
        written += left;
        if (written >= atLeast && clock_() >= until) break;
    }
    if (done) return true;
    const TClockTime now = clock_();
    const bool due = publishNow || !run.shown || now - run.published >= kPublishEvery;
    if (!due) return false;
    // The index grows with the pages written, up to its bound, and goes in place with them:
    // the part ended at a page's end, which the putting in place ends first.
    const int named = std::min((w.RecordsWritten() + per - 1) / per, kIndexWhileWriting);
    if (!run.wholeIndex && named > run.indexNamed) {
        w.WriteIndex({named, WritingIndexText(named, w.PageCount()), kIndexReloadSeconds});
        run.indexNamed = named;
    }
    if (w.PublishWritten()) run.published = now;
    return false;
}

bool TPagesWrittenInParts::PreviewFirstPart(int atLeast)
{
    TRun& run = *run_;
    bool done = false;
    if (!Guard([&] { done = WritePreviewPart(run, atLeast, std::chrono::milliseconds(0), false); }, [this] { Stop(); }))
        return false;
    if (done) {
        Written();
        return true;
    }
    ShowStatus(PartStatus(*run.writer));
    if (run.published != TClockTime{}) {
        run.shown = true;
        run.pageLoading = window_.browserLoadsPages && window_.browserLoadsPages();
        run.shownAt = clock_();
        if (window_.showPages) window_.showPages(run.fileName, true);
    }
    // The rest is written on the run's own thread, a part at each tick.
    run.behind = std::make_unique<TBehind>();
    run.behind->thread = std::thread([this, &run] { WriteBehind(run); });
    return true;
}

void TPagesWrittenInParts::WriteBehind(TRun& run)
{
    // At the window's own priority: the ticks pace it, a part at a time, and a lower one
    // starves it on a machine busy with programs of normal priority (the rest of a
    // 1,000,000-row preview got some 1.5% of a processor and took tens of minutes). Named for
    // the tools that list a program's threads.
    pthread_setname_np(pthread_self(), "gw-preview");
    TBehind& b = *run.behind;
    bool firstPart = true;
    std::unique_lock lock(b.mutex);
    for (;;) {
        b.changed.wait(lock, [&] { return b.stop || b.parts > 0; });
        if (b.stop) return;
        --b.parts;
        b.busy = true;
        lock.unlock();
        // Earlier previews are removed behind, and a new set grows only once they are gone:
        // however often the user refreshes, at most one set waits for removal.
        WaitForEarlierSets(b);
        bool done = false;
        std::string failure;
        std::string status;
        try {
            // The first part's pages go in place at once, the index naming them.
            done = WritePreviewPart(run, 1, kPreviewPart, firstPart);
            firstPart = false;
            if (!done) status = PartStatus(*run.writer);
        } catch (const std::exception& e) {
            failure = e.what();
            if (failure.empty()) failure = "The preview's pages could not be written.";
        } catch (...) {
            rtl::LogCurrentException("Writing the preview's pages");
            failure = "The preview's pages could not be written.";
        }
        lock.lock();
        b.busy = false;
        b.done = done;
        b.failed = !failure.empty();
        b.failure = failure;
        if (!status.empty()) b.status = status;
        b.changed.notify_all();
        if (b.done || b.failed) return;
    }
}

void TPagesWrittenInParts::WaitForEarlierSets(TBehind& b)
{
    // A folder that cannot be removed is left after a pass: the wait ends with the pass.
    while (!b.stopping && !folder_.WaitRemoved(std::chrono::milliseconds(50))) {
    }
}

void TPagesWrittenInParts::TickBehind()
{
    TRun& run = *run_;
    if (!run.behind) return;
    if (EndBehind()) return;
    std::string status;
    {
        TBehind& b = *run.behind;
        const std::lock_guard lock(b.mutex);
        status = b.status;
        b.status.clear();
        if (run.pageLoading && clock_() - run.shownAt >= kFirstPageLoad) run.pageLoading = false;
        if (!run.pageLoading && b.parts == 0) {
            b.parts = 1;
            b.changed.notify_all();
        }
    }
    if (!status.empty()) ShowStatus(status);
}

bool TPagesWrittenInParts::WaitBehind(std::chrono::milliseconds bound)
{
    if (linker_ && !linker_->Wait(bound)) return false;
    if (!run_ || !run_->behind) return true;
    TBehind& b = *run_->behind;
    std::unique_lock lock(b.mutex);
    return b.changed.wait_for(lock, bound, [&] { return b.done || b.failed || (b.parts == 0 && !b.busy); });
}

bool TPagesWrittenInParts::EndBehind()
{
    TBehind& b = *run_->behind;
    bool done = false;
    std::string failure;
    {
        const std::lock_guard lock(b.mutex);
        if (b.busy || !(b.done || b.failed)) return false;
        done = b.done;
        failure = b.failure;
    }
    run_->StopBehind();
    if (done) {
        Written();
        return true;
    }
    FailBehind(failure);
    return true;
}

void TPagesWrittenInParts::FailBehind(const std::string& failure)
{
    // As a failure on the window's thread: the run ends as Stop ends it, then the warning.
    Stop();
    if (window_.warn) window_.warn(failure);
}

void TPagesWrittenInParts::Written()
{
    const TPageSetReport report = run_->writer->Report();
    const bool preview = run_->preview;
    const bool shown = run_->shown;
    const std::string file = run_->fileName;
    End();
    if (window_.written) window_.written(report);
    // A preview shown already stays on the page the user went to.
    if (preview && !shown && rtl::FileExists(file) && window_.showPages) window_.showPages(file, false);
}

void TPagesWrittenInParts::End()
{
    if (!run_) return;
    // The preview's thread ends first: it may be in the middle of a part.
    run_->StopBehind();
    db::TADOQuery* query = run_->query;
    const db::TBookmark returnTo = std::move(run_->returnTo);
    // The writer goes first: a set not written whole leaves the earlier files as they were.
    run_.reset();
    if (!returnTo.empty()) ReturnQueryTo(*query, returnTo);
    if (window_.ended) window_.ended();
}

void TPagesWrittenInParts::Stop()
{
    if (!run_) return;
    if (!run_->preview) {
        End();
        return;
    }
    End();
    EmptyFolder();
    ShowStatus(kPreviewCancelled);
}

void TPagesWrittenInParts::Cancel()
{
    if (!run_) return;
    if (run_->preview) {
        EndPreviewWhereItIs();
        return;
    }
    End();
    ShowStatus(kSavePagesCancelled);
}

void TPagesWrittenInParts::EndPreviewWhereItIs()
{
    // The thread stops after its part; what it did last counts (written whole, or failed).
    run_->StopBehind();
    if (run_->behind) {
        TBehind& b = *run_->behind;
        if (b.done) {
            Written();
            return;
        }
        if (b.failed) {
            FailBehind(b.failure);
            return;
        }
    }
    // Every part ends at a page's end: the pages written are put in place and stay there to
    // be browsed, the browser on the page it shows; nothing more is written. A failure ends
    // the run before the warning, so that no part is written while it shows.
    const bool shown = run_->shown;
    const std::string file = run_->fileName;
    bool published = false;
    if (!Guard(
            [&] {
                TStaticPagesWriter& w = *run_->writer;
                if (w.AllWritten()) {
                    // Only the putting in place was left: the set is whole.
                    while (!w.Step(0, TClockTime{})) w.CommitWaiting();
                    return;
                }
                published = w.PublishWritten();
                CloseCancelledSet(w, file);
            },
            [this] { End(); })) {
        ShowStatus(kPreviewCancelled);
        return;
    }
    if (run_->writer->Done()) {
        Written();
        return;
    }
    End();
    ShowStatus(kPreviewCancelled);
    if (!shown && published && rtl::FileExists(file) && window_.showPages) window_.showPages(file, false);
}

void TPagesWrittenInParts::CloseCancelledSet(TStaticPagesWriter& w, const std::string& fileName)
{
    const int written = w.PagesWritten();
    const int count = w.PageCount();
    if (!run_->settings.split || written >= count || written < 1) return;
    const std::string note = NotWrittenText(written, count);
    w.WriteIndex({written, note, 0});
    if (!w.PublishWritten()) return;
    // The missing pages, linked to one page that says so: the browser's index and every page's
    // navigation still name them.
    const std::string folder = OutputFolder(fileName);
    const std::string base = OutputBaseName(fileName);
    const std::string notWritten = folder + base + "_notwritten.html";
    rtl::SaveFileAtomically(notWritten, std::string("<HTML><HEAD>") + kUtf8Meta + "<Title>" + HtmlEscape(note) +
                                            "</Title>" + StyleSheetLink(base) + "</HEAD><BODY><P>" + HtmlEscape(note) +
                                            "</P></BODY></HTML>\r\n");
    std::vector<std::string> missing;
    missing.reserve(static_cast<std::size_t>(count - written));
    for (int p = written + 1; p <= count; ++p) missing.push_back(folder + base + PageNumberText(p) + ".html");
    linker_ = std::make_unique<TLinker>(notWritten, std::move(missing));
}

}  // namespace designer

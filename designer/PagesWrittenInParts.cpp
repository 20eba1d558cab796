#include "designer/PagesWrittenInParts.h"

#include <filesystem>

#include "designer/ExpStatic.h"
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

// The writer reads the export record, which reads the settings and the forward reading: they
// go after it.
struct TPagesWrittenInParts::TRun {
    bool preview = false;
    bool shown = false;  // the preview's set is in the browser
    // Sent to the browser and not loaded yet: meanwhile only short parts now and then are
    // written, since every part holds up the event loop the browser loads its pages through.
    bool pageLoading = false;
    TClockTime shownAt;
    TClockTime lastPart;
    TClockTime published;  // when its pages were last put in place
    std::string fileName;
    TPageSettings settings;
    db::TADOQuery* query = nullptr;
    std::unique_ptr<db::TForwardQuery> reading;
    db::TBookmark returnTo;  // the record the grid showed, when the pages walk its own rows
    std::unique_ptr<THtmlExport> e;
    std::unique_ptr<TStaticPagesWriter> writer;
};

TPagesWrittenInParts::TPagesWrittenInParts(TWindow window, std::string previewFolder, TClock clock)
    : window_(std::move(window)), folder_(std::move(previewFolder)), clock_(std::move(clock))
{
}

TPagesWrittenInParts::~TPagesWrittenInParts()
{
    const bool previewBehind = PreviewBehind();
    run_.reset();
    // A preview stopped half way leaves no set that looks whole.
    if (previewBehind) EmptyFolder();
}

bool TPagesWrittenInParts::PreviewBehind() const noexcept { return run_ && run_->preview; }

std::chrono::milliseconds TPagesWrittenInParts::TickInterval() const noexcept
{
    // Save Pages has the window wait; the preview's writing leaves it half its time.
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
            run->writer = std::make_unique<TStaticPagesWriter>(*run->e, fileName);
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
        return PreviewPart(small || !run_->settings.split ? kFirstPartRecords : 1, std::chrono::milliseconds(0));
    }
    // A small result is written here and now; a large one runs on in the event loop.
    if (!SavePart(kFirstPartRecords, std::chrono::milliseconds(0))) return false;
    // A set written whole in the first part goes in place at once too.
    return !(run_ && run_->writer->AllWritten() && !SavePart(0, std::chrono::milliseconds(0)));
}

void TPagesWrittenInParts::Tick()
{
    if (!run_) return;
    if (!run_->preview) {
        SavePart(1, kPartTime);
        return;
    }
    const TClockTime now = clock_();
    if (run_->pageLoading && now - run_->shownAt >= kFirstPageLoad) run_->pageLoading = false;
    if (!run_->pageLoading) {
        PreviewPart(1, kPreviewPart);
    } else if (now - run_->lastPart >= kLoadingGap) {
        run_->lastPart = now;
        PreviewPart(1, kLoadingPart);
    }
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

bool TPagesWrittenInParts::PreviewPart(int atLeast, std::chrono::milliseconds budget)
{
    TRun& run = *run_;
    TStaticPagesWriter& w = *run.writer;
    // Page by page, so that a part ends where a page does and all it wrote can be shown; a
    // single page goes on in blocks and shows once whole.
    const int per = run.settings.split ? run.settings.RecordsPerPage() : 4096;
    const TClockTime until = clock_() + budget;
    bool done = false;
    bool published = false;
    if (!Guard(
            [&] {
                int written = 0;
                while (!done) {
                    const int left = per - w.RecordsWritten() % per;
                    // A time already past: exactly `left` records, fewer at the last.
                    done = w.Step(left, TClockTime{});
                    written += left;
                    if (written >= atLeast && clock_() >= until) break;
                }
                const TClockTime now = clock_();
                if (!done && (!run.shown || now - run.published >= kPublishEvery)) published = w.PublishWritten();
                if (published) run.published = now;
            },
            [this] { Stop(); }))
        return false;
    if (done) {
        Written();
        return true;
    }
    ShowStatus(PartStatus(w));
    if (published && !run.shown) {
        run.shown = true;
        run.pageLoading = window_.browserLoadsPages && window_.browserLoadsPages();
        run.shownAt = clock_();
        if (window_.showPages) window_.showPages(run.fileName, true);
    }
    return true;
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
    // Every part ends at a page's end: the pages written are put in place and stay there to
    // be browsed, the browser on the page it shows; nothing more is written. A failure ends
    // the run before the warning, so that no part is written while it shows.
    const bool shown = run_->shown;
    const std::string file = run_->fileName;
    bool published = false;
    Guard([&] { published = run_->writer->PublishWritten(); }, [this] { End(); });
    End();
    ShowStatus(kPreviewCancelled);
    if (!shown && published && rtl::FileExists(file) && window_.showPages) window_.showPages(file, false);
}

}  // namespace designer

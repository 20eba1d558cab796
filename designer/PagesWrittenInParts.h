#pragma once
// A static page set written a part at a time between the window's events: Save Pages of a
// large result, and the preview, which shows its first page while the rest is written behind.
//
// Start writes the first part before it returns: a small result (kFirstPartRecords at most) is
// written whole there and then; the rest goes on a part per Tick, each part's records then its
// progress in the status bar. The window ticks it on a timer of TickInterval().
//   - Save Pages: a part writes on for kPartTime; the set goes in place once written whole, and a
//     run stopped before leaves the earlier files as they were.
//   - The preview: Start writes its first page and puts it in place with an index that names the
//     pages written so far and has the browser load it again; the browser is sent to the set at
//     once (a single page, or a result known to be small, once written whole). The rest is
//     written on a thread of the run's own, so that the window, the browser loading through its
//     event loop and the user's keys never wait on the writing; the ticks pace it, a part of
//     kPreviewPart handed to the thread at a time, which leaves the window and the browser at
//     least as much of a processor (the thread runs at the window's priority: a lower one
//     starves it on a busy machine). While the browser loads the first page no part is handed
//     out: the page is painted first. What is written goes in place at most every
//     kPublishEvery, each part ending at a page's end, with an index naming the pages written
//     (kIndexWhileWriting at most, WritingIndexText above them) that the browser loads again;
//     the index of every page goes in place with the last pages. It waits while an earlier
//     preview waits for removal. The thread alone touches the writer, the query and the columns
//     until it has ended; the window's calls (Tick, Stop, Cancel, the end) wait for it at most a
//     part's time.
// Every preview starts in an empty folder (TPreviewFolder), so nothing of an earlier one can be
// reached from it. Stop ends a run: a preview's pages go with its folder ("Preview cancelled.");
// Cancel is the user's stop: Save Pages leaves the earlier set (kSavePagesCancelled), a preview
// keeps the pages written so far in place to be browsed (kPreviewCancelled): its index then
// names only those, and every page not written is the page NotWrittenText says (one file under
// the missing pages' names, made behind), so that no link of the set leads nowhere.
//
// The pages read the query's statement once more, forward only, unless the query holds every
// row already; then they walk its rows, and the query is put back on the record it showed when
// the run ends. What the run shows goes through the TWindow callbacks, all on the window's
// thread; an ended run is gone before `ended` is called, and only `written` and `warn`, which
// come once the run is over, may start another. A failure ends the run (a preview's as Stop
// does), then the window is warned; rtl::EAbort passes on, the run ended first.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "designer/PageSet.h"
#include "designer/PageSettings.h"
#include "designer/PreviewFolder.h"

namespace db {
class TADOQuery;
}  // namespace db

namespace designer {

class TColumnModel;
class TStaticPagesWriter;

// What a stopped run leaves in the status bar.
inline constexpr const char* kSavePagesCancelled = "Save Pages cancelled: the pages there are as they were.";
inline constexpr const char* kPreviewCancelled = "Preview cancelled.";
// What a cancelled preview's missing pages say, and the line its index begins with: the pages
// written and the pages of the whole set.
std::string NotWrittenText(int pagesWritten, int pageCount);
// The line a preview's index begins with while the rest is written: the pages it names (the
// pages written, at most TPagesWrittenInParts::kIndexWhileWriting) and the pages of the set.
std::string WritingIndexText(int named, int pageCount);
// The status bar's text while the pages written replace those there.
inline constexpr const char* kPagesGoInPlace = "Writing pages: putting them in place";
// ... while another save (another window, another program) puts its files into the same folder:
// the pages go in place once it is done, or Cancel leaves the folder to it.
inline constexpr const char* kWaitingForFolder =
    "Writing pages: waiting while another save puts its pages into this folder (Cancel stops)";

// The status bar's text while pages are written: the records and pages written of the total
// (the records' total left out when the query cannot tell it).
std::string ExportProgressText(int records, int recordCount, int pages, int pageCount);

// Runs `work`; on an exception runs `undo` first, then passes the exception's message to `warn`
// and answers false (rtl::EAbort passes on after `undo`).
bool WarnOnFailure(const std::function<void()>& work, const std::function<void()>& undo,
                   const std::function<void(const std::string&)>& warn);

class TPagesWrittenInParts {
public:
    enum class TKind { SavePages, Preview };

    // What a run shows in the window; a callback left empty shows nothing.
    struct TWindow {
        // Panel 1 of the status bar.
        std::function<void(const std::string&)> showStatus;
        // Whether the preview's browser loads its pages through the window's event loop.
        std::function<bool()> browserLoadsPages;
        // The browser sent to `file`; `whileWriting`: the preview's first pages, shown while the
        // rest is written (Back and Forward as the browser can go, through the pages written).
        std::function<void(const std::string& file, bool whileWriting)> showPages;
        // The run is over, whatever ended it: the window is given back.
        std::function<void()> ended;
        // The whole set is in place (after `ended`): its count and the files not copied.
        std::function<void(const TPageSetReport&)> written;
        // A failure's message.
        std::function<void(const std::string&)> warn;
    };
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // The records of an export's first part, written before Start returns.
    static constexpr int kFirstPartRecords = 20000;
    // A part of Save Pages: short enough for the window to answer at once.
    static constexpr std::chrono::milliseconds kPartTime{40};
    // A part of the preview's writing, handed to its thread at a tick; the ticks come as often.
    static constexpr std::chrono::milliseconds kPreviewPart{20};
    // How often the preview's pages are put in place: each time moves the files and looks
    // through the folder, which grows with the pages.
    static constexpr std::chrono::milliseconds kPublishEvery{250};
    // While the browser loads the first page no part is written; a browser that never says it
    // has loaded the page holds the pages up no longer than this.
    static constexpr std::chrono::milliseconds kFirstPageLoad{10000};
    // How soon the browser loads the index named so far again.
    static constexpr int kIndexReloadSeconds = 1;
    // The most pages the preview's index names while the rest is written. The engine lays an
    // index out in one pass that holds up every page of the set (50,000 links: seconds on two
    // quiet processors, tens of seconds on busy ones), so a page link clicked meanwhile waits
    // behind it; the index of every page comes once they are all written.
    static constexpr int kIndexWhileWriting = 200;

    // `previewFolder`: where the preview's pages go, without a trailing "/" ("": no preview).
    explicit TPagesWrittenInParts(TWindow window, std::string previewFolder = "",
                                  TClock clock = std::chrono::steady_clock::now);
    // A preview being written stops, its pages gone; nothing is shown.
    ~TPagesWrittenInParts();
    TPagesWrittenInParts(const TPagesWrittenInParts&) = delete;
    TPagesWrittenInParts& operator=(const TPagesWrittenInParts&) = delete;

    // The pages of `query` (open) into `fileName`, its first part written. False when another
    // run is going, or after the warning when the set cannot be begun or its first part fails.
    // `settings` are copied; `columns` must outlive the run.
    bool Start(const TPageSettings& settings, const TColumnModel& columns, db::TADOQuery& query,
               const std::string& layoutStylesDir, const std::string& fileName, TKind kind);
    bool Running() const noexcept { return run_ != nullptr; }
    // A preview shown while the rest of its pages are written.
    bool PreviewBehind() const noexcept;
    // How often the window is to Tick the running export.
    std::chrono::milliseconds TickInterval() const noexcept;
    // The next part of the running export, if one is due; a preview's ended parts shown (its
    // progress, its end).
    void Tick();
    // Waits (at most `bound`) for the work handed behind the window so far: the preview's parts
    // and a cancelled preview's missing pages; for a caller that looks at the files between two
    // ticks. False on the bound.
    bool WaitBehind(std::chrono::milliseconds bound);
    // The browser has loaded `url`: once it is the preview's own page, the parts are whole again.
    void PageLoaded(const std::string& url) noexcept;
    // The user's stop (the Cancel button, Escape).
    void Cancel();
    // Ends the run; a preview's pages go.
    void Stop();
    // The preview's folder, whose earlier pages are removed behind.
    TPreviewFolder& PreviewFolder() noexcept { return folder_; }

private:
    struct TRun;
    struct TBehind;
    struct TLinker;
    bool SavePart(int atLeast, std::chrono::milliseconds budget);
    // Whole pages for `budget` (at least `atLeast` records), then what is written put in place
    // when due; true once the set is in place. On whichever thread writes the preview.
    bool WritePreviewPart(TRun& run, int atLeast, std::chrono::milliseconds budget, bool publishNow);
    bool PreviewFirstPart(int atLeast);
    void WriteBehind(TRun& run);
    void WaitForEarlierSets(TBehind& b);
    void TickBehind();
    // The preview's thread ended (it is waited for): its end shown; false when it runs on.
    bool EndBehind();
    void FailBehind(const std::string& failure);
    void StopLinking();
    // A cancelled preview's index of the pages written and its missing pages.
    void CloseCancelledSet(TStaticPagesWriter& w, const std::string& fileName);
    // The run's end, written or not: the writer goes first, then the query goes back to its
    // record and the window is told.
    void End();
    // The whole set in place: the run ended, its count shown, a preview not shown yet shown.
    void Written();
    void EmptyFolder();
    void EndPreviewWhereItIs();
    void ShowStatus(const std::string& text) const;
    bool Guard(const std::function<void()>& work, const std::function<void()>& undo) const;

    TWindow window_;
    TPreviewFolder folder_;
    TClock clock_;
    std::unique_ptr<TRun> run_;
    // Makes a cancelled preview's missing pages after the run has ended.
    std::unique_ptr<TLinker> linker_;
};

}  // namespace designer

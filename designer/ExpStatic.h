#pragma once
// The static page set: the data pages of the open query (one, or one per group of records),
// a style sheet, and when split an index page and optionally a frameset, written beside a
// chosen file name from the design settings, the column model and the query.
//
// Pages stream: each record's HTML is built and written as the query reaches it; nothing
// holds the HTML of all rows, and the query may be one read forward only (ForwardQuery.h),
// which holds no rows either. The set is written as a whole with the layout style's images and
// the background picture (PageSet.h): a file that cannot be created or written raises
// EPageExport and leaves the files of an earlier export as they were.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "designer/HtmlRows.h"
#include "designer/PageLinks.h"
#include "designer/PageSet.h"
#include "designer/PageSettings.h"

namespace db {
class TADOQuery;
class TDataSet;
class TForwardQuery;
}

namespace designer {

class TColumnModel;

// 1 for fewer than one record, else records / per rounded up.
int GetPageCount(int records, int recordsPerPage);

// The style sheet of the page colours, the font and the background picture.
std::string BuildStyleSheet(const TPageSettings& s);

struct THtmlExport {
    const TPageSettings& settings;
    const TColumnModel& columns;
    db::TDataSet& query;  // open; left after its last record
    // The layout template's output for the current record (styles 2 and above).
    std::function<std::string()> templateOutput;
    // Where layout styles live (their "images" folders are copied beside the pages).
    std::string layoutStylesDir;
    // The records of a query whose RecordCount cannot tell (-1, a query read forward only):
    // asked once, before the first record, when the pages are split.
    std::function<long long()> countRecords = {};
};

// The query read again, forward only, for the pages: the same connection, statement and
// EnableBCD, opened, its fields in the order and with the labels the query's fields have now
// (the grid may have moved and relabelled them). nullptr when the query shows other rows
// than the statement answers, in another order (a filter or a sort): the pages then walk the
// query itself. A used connection found lost before the statement is sent is opened again, once.
std::unique_ptr<db::TForwardQuery> OpenForwardReading(const db::TADOQuery& query);

// Refuses pages whose columns are not the query's fields, one a field in their order (the
// writers read column i's settings with field i's values): EPageExport naming the first
// difference. Nothing is written then, since such pages would show headings over other
// columns' values, or rows without cells.
void CheckColumnsOfQuery(const TColumnModel& columns, const db::TDataSet& query);

// The whole export to `fileName`: the records exported and the files not copied.
TPageSetReport ExportHtmlPages(const THtmlExport& e, const std::string& fileName);

// The files of the set, each into `set`.
void WriteFrameset(rtl::TFileSetTransaction& set, const TPageSettings& s, const std::string& fileName, const std::string& base);
// An index that names only the first pages of the set: the preview's while the rest is written
// or once it was cancelled. `note`, when given, is a line above the links; `reloadSeconds` > 0
// has the browser load the index again after that long, so that it fills in by itself.
struct TPartialIndex {
    int named = -1;  // the pages named; -1 every page
    std::string note;
    int reloadSeconds = 0;
};
void WriteIndexPage(rtl::TFileSetTransaction& set, const TPageSettings& s, int pageCount, const std::string& fileName,
                    const std::string& base, const TPartialIndex& partial = {});
void WriteStyleSheet(rtl::TFileSetTransaction& set, const TPageSettings& s, const std::string& fileName, const std::string& base);
// The records as the split pages need them first: RecordCount, else countRecords.
int KnownRecordCount(const THtmlExport& e);

// The whole export written a part at a time, so that the window running it stays painted and
// can stop it between parts. Made, it counts the records of split pages (KnownRecordCount)
// and writes the frameset, the index, the style sheet and the pictures; each Step writes records
// on; the step that writes the last one checks the split pages' count (AllWritten), and the next
// puts the set in place. PublishWritten puts what is written so far in place early, for a
// preview that shows its first pages while the rest is written. Destroyed before that, it leaves the files of an earlier
// export as they were and its temporary files go. Failures raise EPageExport as
// ExportHtmlPages's do; the writer is of no further use then. `e` must outlive it.
class TStaticPagesWriter {
public:
    // `firstIndex`: the index written with the first files, for a preview that shows its first
    // page before the index of every page (WriteIndex); by default the whole index.
    TStaticPagesWriter(const THtmlExport& e, const std::string& fileName, const TPartialIndex& firstIndex = {});
    ~TStaticPagesWriter();
    TStaticPagesWriter(const TStaticPagesWriter&) = delete;
    TStaticPagesWriter& operator=(const TStaticPagesWriter&) = delete;

    // Writes at least `atLeast` records (fewer when the last comes first), and on until
    // `until` has passed by `now`, the clock `until` was read from; true once the set is in place.
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    bool Step(int atLeast, std::chrono::steady_clock::time_point until, const TClock& now = std::chrono::steady_clock::now);
    bool Done() const noexcept { return done_; }
    // Every file is written: the next Step puts the set in place.
    bool AllWritten() const noexcept { return allWritten_; }
    // The last Step found another save putting its files into the folder and moved nothing:
    // a later Step tries again, CommitWaiting waits for it (rtl::TFileSetTransaction::Commit).
    bool WaitingForFolder() const noexcept { return waitingForFolder_; }
    void CommitWaiting();
    int RecordsWritten() const noexcept { return written_; }
    // The records counted before the first was written; a single page's as the query tells
    // them (-1: it cannot).
    int RecordCount() const noexcept { return total_; }
    int PagesWritten() const noexcept;
    int PageCount() const noexcept { return pages_; }
    // What the export did, once Done.
    const TPageSetReport& Report() const noexcept { return report_; }
    // Puts every file written so far in place, each whole, and writes on in a new set; a split
    // page whose records are all written is ended first. False, with nothing moved, while a page
    // is half written, while another save puts its files into the folder, or once every file is
    // written (the next Step puts them in place). Files put in place stay when the writer is
    // destroyed.
    bool PublishWritten();
    // The index of split pages written into the next files put in place: naming every page, or
    // as `partial` says (the preview's, while its pages are written or once it was cancelled).
    void WriteIndex(const TPartialIndex& partial = {});

private:
    // The next record into the pages, opening and closing pages on the way; false when no
    // record is left and the last page is closed.
    bool WriteRecord();
    void StartPage();
    void EndPage();
    void Finish();

    static constexpr std::size_t kBlock = 64 * 1024;
    THtmlExport e_;
    std::string fileName_;
    std::string base_;
    // The files not put in place yet (a new set after each PublishWritten).
    std::unique_ptr<rtl::TFileSetTransaction> set_ = std::make_unique<rtl::TFileSetTransaction>();
    THtmlRowWriter rows_;
    TPageLinks links_;
    std::string borderAttr_;
    std::string bgAttr_;
    int per_ = 1;
    int total_ = -1;
    int records_ = -1;  // the count the split pages were numbered for
    int pages_ = 1;
    int page_ = 0;  // the page being written or last written (1-based); 0 before the first
    std::optional<TPageLines> lines_;
    int row_ = 0;  // records on the page being written
    int written_ = 0;
    std::string block_;
    bool allWritten_ = false;
    bool waitingForFolder_ = false;
    bool done_ = false;
    TPageSetReport report_;
};

}  // namespace designer

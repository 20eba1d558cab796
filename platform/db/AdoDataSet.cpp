/*
 * Runs an ADO-style data set's command over ODBC and lets the user browse the rows it returns.
 * Execute runs the statement on the connection's worker. Only the first part of the rows is read
 * at the open; ReadRows reads further parts on demand, and StartReadAhead has the worker read the
 * next part while this thread browses. A view maps view positions to stored rows when a filter,
 * sort text or table shape applies, and is the identity otherwise. Record buffers hold a row
 * index, a view position, a bookmark flag and per-column offsets, and bookmarks are the eight
 * bytes of the row index. Query, table, stored procedure and schema data sets supply the command
 * text, its inputs or a ready recordset; the table adds indexes, master-detail links, ranges and
 * key searches.
 */
#include "platform/db/AdoDataSet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "platform/db/CursorReading.h"
#include "platform/db/OdbcConnection.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace db {

// The record buffer: which row it holds, where that row stands in the view, its bookmark
// flag, then one offset per column into the row (so a field's value is found directly).
struct TCustomADODataSet::RecordHeader {
    // Index into the recordset's row store. Its eight bytes are also the bookmark, so a bookmark
    // stays valid across filter and sort changes.
    std::uint64_t row;
    // View position when known; -1 when the buffer was filled from a bookmark or for a record
    // filter, so readers resolve it through PositionOfRow.
    std::int32_t position;
    // Bookmark flag; GetFieldData and GetRecNo give nothing unless it is bfCurrent.
    std::uint8_t flag;
};

namespace {

// Bytes before the column offsets (the header, padded to keep the offsets aligned).
constexpr std::size_t kHeaderSize = 16;

// Rows read at the open: a screenful and more, in a millisecond or two. Moving past the rows
// read reads as many again as are held, up to a limit: a walk through the whole result costs
// few round trips, and no single step waits long.
constexpr std::size_t kRowsPerRead = 1024;
// Each later part is clamp(held, 1024, 65536) rows. With 1024 held it reads up to 2048; with 4096
// held, up to 8192; with 100000 held, up to 165536.
constexpr std::size_t kMostRowsPerRead = 65536;

}  // namespace

// Published properties for streaming; EnableBCD defaults to true.
GW_IMPLEMENT_CLASS(TCustomADODataSet, TDataSet)
{
    p.Component<TADOConnection>("Connection", &TCustomADODataSet::Connection, &TCustomADODataSet::SetConnection);
    p.Boolean("EnableBCD", &TCustomADODataSet::EnableBCD, &TCustomADODataSet::SetEnableBCD, true);
    p.String("Sort", &TCustomADODataSet::Sort, &TCustomADODataSet::SetSort);
}

TCustomADODataSet::TCustomADODataSet(classes::TComponent* owner) : TDataSet(owner) {}

TCustomADODataSet::~TCustomADODataSet()
{
    // Closes while still registered with the connection, then leaves the connection's list so that
    // closing the connection no longer reaches this object.
    CloseOnDestroy();
    if (connection_ != nullptr) connection_->UnregisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* connection)
{
    // The same connection again skips the inactive check and keeps the field definitions.
    if (connection == connection_) return;
    // Raises while open: the rows and the reader belong to the old connection.
    CheckInactive();
    if (connection_ != nullptr) {
        connection_->UnregisterDataSet(this);
        // Free notification pairs with Notification, which forgets a connection that is being
        // destroyed.
        RemoveFreeNotification(connection_);
    }
    connection_ = connection;
    if (connection_ != nullptr) {
        connection_->RegisterDataSet(this);
        FreeNotification(connection_);
    }
    // Another connection may describe the command differently, so the field definitions are read
    // again.
    FieldDefs().SetUpdated(false);
}

void TCustomADODataSet::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TDataSet::Notification(component, operation);
    // Closes before forgetting the connection, because StopReading frees the pending statement
    // through connection_.
    if (operation == classes::opRemove && component == connection_) {
        if (Active()) Close();
        connection_ = nullptr;
    }
}

void TCustomADODataSet::SetEnableBCD(bool enable)
{
    // EnableBCD is passed to OpenRecordset and DescribeColumns and changes the field types, so it
    // can change only while inactive and marks the definitions stale.
    if (enable == enableBCD_) return;
    CheckInactive();
    enableBCD_ = enable;
    FieldDefs().SetUpdated(false);
}

void TCustomADODataSet::SetSort(const std::string& sort)
{
    if (sort == sort_) return;
    // While inactive the text is only stored; BuildView applies it at the next open.
    const std::string old = sort_;
    sort_ = sort;
    if (!Active()) return;
    // If ApplyViewChange throws (for example, sort text naming no column), the old text is
    // restored and the view rebuilt with it before the error propagates.
    rtl::TScopeExit undo([&] {
        sort_ = old;
        ApplyViewChange();
    });
    ApplyViewChange();
    undo.Release();
}

void TCustomADODataSet::SetFiltered(bool filtered)
{
    if (filtered == Filtered()) return;
    // The base flag is set first because BuildView reads Filtered(); on failure the undo flips it
    // back and rebuilds.
    TDataSet::SetFiltered(filtered);
    if (!Active()) return;
    rtl::TScopeExit undo([&] {
        TDataSet::SetFiltered(!filtered);
        ApplyViewChange();
    });
    ApplyViewChange();
    undo.Release();
}

void TCustomADODataSet::SetFilterText(const std::string& text)
{
    if (text == Filter()) return;
    const std::string old = Filter();
    TDataSet::SetFilterText(text);
    // Filter text changes nothing shown unless filtering is on.
    if (!Active() || !Filtered()) return;
    rtl::TScopeExit undo([&] {
        TDataSet::SetFilterText(old);
        ApplyViewChange();
    });
    ApplyViewChange();
    undo.Release();
}

// ---- Opening -------------------------------------------------------------------------------

std::unique_ptr<TRecordset> TCustomADODataSet::Execute()
{
    // Runs the command through RunStatement, which opens the connection and may reopen a lost link
    // before the statement is sent.
    if (connection_ == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
    const std::string sql = CommandText();
    if (rtl::Trim(sql).empty()) DatabaseError("CommandText does not return a result set", this);
    // std::function needs a copyable callable, so the recordset comes back through a shared holder
    // rather than a captured unique_ptr.
    auto result = std::make_shared<std::unique_ptr<TRecordset>>();
    // SQL text, inputs and the BCD flag are captured by value: the work runs on the connection's
    // worker and reads nothing of the data set.
    connection_->RunStatement([result, sql, inputs = CommandInputs(), enableBCD = enableBCD_](TLink& link) {
        auto statement = link.OpenStatement();
        statement->BindInputs(inputs);
        // Only the first kRowsPerRead rows are read here; the statement stays open in the
        // recordset's reader for the rest.
        ExecForRows(*statement, sql);
        *result = OpenRecordset(std::move(statement), enableBCD, kRowsPerRead);
    });
    return std::move(*result);
}

void TCustomADODataSet::SetRecordset(std::unique_ptr<TRecordset> recordset)
{
    // Frees any pending read and statement of the previous rows, and clears cut_, whose error
    // belonged to them.
    StopReading();
    recordset_ = std::move(recordset);
    cut_ = nullptr;
}

// ---- Reading the rest ----------------------------------------------------------------------

// Rows read ahead: the worker reads them into a continuation of the store, which this thread
// goes on reading meanwhile; the store itself changes only when they are taken.
struct TCustomADODataSet::TReadAhead {
    // The continuation of the row store that the worker fills; the store itself changes only when
    // TakeReadAhead appends it.
    std::shared_ptr<TRowStore> more;
    // Equals held + clamp(held, 1024, 65536) at start, the same target MakeRoomAhead plans from.
    std::size_t until = 0;     // the rows held once it is taken, when rows are left
    // Spare room handed to it beyond what its rows are thought to take: what comes back.
    std::size_t spareLeft = 0;
    // Set by the worker when the result has rows beyond until.
    bool left = false;         // rows are left after these
    // Kept for TakeReadAhead to rethrow on this thread, since the worker's task must not throw.
    std::exception_ptr error;  // what stopped the reading
};

namespace {

// Reads the result's rows up to `until` into `more`; false when the result has ended.
bool ReadOnLink(TLink& link, TRowReader& reader, TRowStore& more, std::size_t until)
{
    // A connection opened again since the statement ran has no cursor of it.
    if (&link != &ReaderLink(reader))
        throw EDatabaseError("The connection was lost: the rest of the rows cannot be read");
    // The rows are read on the worker only; the row store is appended by the caller afterwards.
    return db::ReadRows(reader, more, until);
}

}  // namespace

// Makes at least `until` rows held unless the result ends first. It takes a finished or pending
// read-ahead, reads any shortfall synchronously on the worker, then starts the next read-ahead.
void TCustomADODataSet::ReadRows(std::size_t until) const
{
    // Enough rows held or no result: no worker round trip.
    if (!recordset_ || recordset_->rows->RowCount() >= until) return;
    // The rows past a failed read are unknown: nothing may take those held for all of them.
    if (cut_) std::rethrow_exception(cut_);
    // A pending read-ahead comes first: the reader must not be used by two reads at once.
    const bool waited = TakeReadAhead();
    if (recordset_->reader && recordset_->rows->RowCount() < until) {
        TRecordset& rs = *recordset_;
        // The rows go into a continuation of the store, which a paint during the wait may read,
        // and which a read given up after a timeout must not touch any more.
        std::shared_ptr<TRowStore> more(rs.rows->Continuation());
        std::shared_ptr<TRowReader> reader = rs.reader;
        bool left = false;
        try {
            // A closed connection goes through the catch too, so the reader is dropped and the
            // error kept in cut_.
            if (connection_ == nullptr || !connection_->Connected())
                DatabaseError("The connection is closed: the rest of the rows cannot be read", this);
            left = connection_->OdbcConnection().Run(
                [reader, more, until](TLink& link) { return ReadOnLink(link, *reader, *more, until); });
        } catch (...) {
            // The reader's cursor is no longer trusted once a read fails; dropping it also marks
            // all rows as read for AllRowsRead-style checks.
            rs.reader.reset();
            cut_ = std::current_exception();
            throw;
        }
        // Appended only after Run returned, so the store grows on this thread alone.
        rs.rows->Append(*more);
        // Result ended: the reader and its statement are released.
        if (!left) rs.reader.reset();
    }
    // The next part starts in the background at once, so a steady walk seldom waits.
    StartReadAhead();
    // Having had to wait shows the read-ahead did not keep pace; room for the following part is
    // reserved now so the worker spends less time allocating.
    if (waited) MakeRoomAhead();
}

void TCustomADODataSet::StartReadAhead() const
{
    // At most one part in flight; nothing to read once the reader is gone or the link is closed.
    if (readAhead_ || !recordset_ || !recordset_->reader || connection_ == nullptr || !connection_->Connected())
        return;
    TRecordset& rs = *recordset_;
    const std::size_t held = rs.rows->RowCount();
    // Worked numbers: 3000 held reads up to 6000; 200000 held reads up to 265536.
    const std::size_t until = held + std::clamp(held, kRowsPerRead, kMostRowsPerRead);
    auto ahead = std::make_shared<TReadAhead>();
    // An estimate: rows to read times the store's average row bytes.
    const std::size_t partBytes = (until - held) * rs.rows->AverageRowBytes();
    ahead->more = rs.rows->Continuation();
    // The part's row list made whole here: grown row by row on the worker, it would be copied
    // over and over on the thread that sets the pace.
    ahead->more->ReserveRows(until);
    ahead->until = until;
    // Example: 1,000,000 spare bytes against a 600,000-byte estimate leaves 400,000 counted as
    // coming back, which MakeRoomAhead adds to the store's own spare room.
    ahead->spareLeft = ahead->more->SpareBytes() > partBytes ? ahead->more->SpareBytes() - partBytes : 0;
    std::shared_ptr<TRowReader> reader = rs.reader;
    // The task stores any error instead of throwing; the error surfaces in TakeReadAhead on this
    // thread.
    const bool started = connection_->OdbcConnection().Start([ahead, reader, until](TLink& link) {
        try {
            ahead->left = ReadOnLink(link, *reader, *ahead->more, until);
        } catch (...) {
            ahead->error = std::current_exception();
        }
    });
    // When Start declines, nothing is pending and the next ReadRows reads synchronously.
    if (started) readAhead_ = std::move(ahead);
}

bool TCustomADODataSet::TakeReadAhead() const
{
    if (!readAhead_) return false;
    // Moved out first, so after a throw no stale part stays pending.
    const std::shared_ptr<TReadAhead> ahead = std::move(readAhead_);
    TRecordset& rs = *recordset_;
    // Read before Settle: true means this thread has to wait for the worker now.
    const bool waited = connection_ != nullptr && connection_->OdbcConnection().Working();
    try {
        if (connection_ != nullptr) connection_->OdbcConnection().Settle();
        // Rethrown inside the try so the failure drops the reader and sets cut_ exactly as a
        // synchronous read would.
        if (ahead->error) std::rethrow_exception(ahead->error);
    } catch (...) {
        rs.reader.reset();
        cut_ = std::current_exception();
        throw;
    }
    rs.rows->Append(*ahead->more);
    // Result ended: spare blocks held for further rows are let go.
    if (!ahead->left) {
        rs.reader.reset();
        rs.rows->DropSpareBlocks();
    }
    return waited;
}

// Plans the part after the one in flight. Example: until 8192 gives part clamp(8192, 1024, 65536)
// = 8192, so 16384 row slots are reserved and spare blocks are added until 8192 × average bytes
// are covered.
void TCustomADODataSet::MakeRoomAhead() const
{
    if (!readAhead_) return;
    const TReadAhead& ahead = *readAhead_;
    TRowStore& rows = *recordset_->rows;
    // The part after the one being read, as StartReadAhead will ask for it.
    const std::size_t part = std::clamp(ahead.until, kRowsPerRead, kMostRowsPerRead);
    rows.ReserveRows(ahead.until + part);
    const std::size_t bytes = part * rows.AverageRowBytes();
    // The loop also stops when AddSpareBlock returns false, so room may stay short of the
    // estimate.
    while (rows.SpareBytes() + ahead.spareLeft < bytes && rows.AddSpareBlock()) {
    }
}

void TCustomADODataSet::StopReading() noexcept
{
    // A part being read ahead is dropped; the worker finishes it before the statement goes.
    readAhead_.reset();
    if (!recordset_ || !recordset_->reader) return;
    std::shared_ptr<TRowReader> reader = std::move(recordset_->reader);
    // With the connection closed, the reader is released here when it goes out of scope.
    if (connection_ == nullptr || !connection_->Connected()) return;
    try {
        // Freeing the statement may wait on the server: the worker frees it, watched.
        connection_->OdbcConnection().Run([reader = std::move(reader)](TLink&) mutable { reader.reset(); });
    } catch (...) {
        // Only logged: StopReading runs from close and destructor paths and must not throw.
        rtl::LogCurrentException("TCustomADODataSet: freeing the statement of the rows left unread");
    }
}

void TCustomADODataSet::ReadMoreRows(int count)
{
    // Asks for count rows beyond those held; it is a no-op when closed, fully read, cut off, or
    // count is not positive.
    if (!Active() || AllRowsRead() || ReadingCut() || count <= 0) return;
    const int before = ViewCount();
    // Runs even when ReadRows throws, so rows already appended are announced.
    rtl::TScopeExit notify([&] {
        if (ViewCount() != before) DataEvent(deRecordCountChange);
    });
    ReadRows(recordset_->rows->RowCount() + static_cast<std::size_t>(count));
}

int TCustomADODataSet::GetRecordCount() const
{
    // The count covers the whole view, so the entire result is fetched first.
    ReadAllRows();
    return ViewCount();
}

void TCustomADODataSet::InternalLast()
{
    ReadAllRows();
    // One past the last position; GetRecord's gmPrior then lands on the last row.
    cursor_ = ViewCount();
}

void TCustomADODataSet::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    std::vector<TRecordsetColumn> columns;
    if (recordset_) {
        // After an open or SetRecordset the result's own columns are used.
        columns = recordset_->columns;
    } else {
        // Closed: describe the statement's result without reading it.
        if (connection_ == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
        const std::string sql = DescribeText();
        if (rtl::Trim(sql).empty()) DatabaseError("CommandText does not return a result set", this);
        // Opened here because Run goes to the ODBC connection directly, not through RunStatement.
        connection_->Open();
        columns = connection_->OdbcConnection().Run([sql, inputs = CommandInputs(), enableBCD = enableBCD_](TLink& link) {
            const std::unique_ptr<TStatement> owned = link.OpenStatement();
            TStatement& statement = *owned;
            statement.BindInputs(inputs);
            // Prepared, not executed: the columns are described without running the statement.
            statement.Prepare(sql);
            return DescribeColumns(statement, enableBCD);
        });
    }
    for (const TRecordsetColumn& c : columns) {
        // One definition per column in the result's order, which GetFieldData relies on when it
        // takes FieldNo()-1 as the column.
        auto def = std::make_unique<TFieldDef>(c.name, c.fieldType, c.size, c.required);
        def->SetPrecision(c.precision);
        FieldDefs().Add(std::move(def));
    }
}

void TCustomADODataSet::InternalOpen()
{
    // A schema data set already has its recordset from SetRecordset; otherwise the command runs
    // now.
    if (!recordset_) recordset_ = Execute();
    {
        // Not open: the rows read go, so that the next open runs the statement again rather
        // than showing this result under a changed statement.
        rtl::TScopeExit forget([this] {
            StopReading();
            recordset_.reset();
            cut_ = nullptr;
        });
        InternalInitFieldDefs();
        if (DefaultFields()) CreateFields();
        BindFields(true);
        forget.Release();
    }
    // open_ marks the rows as ready before Active turns true, so RecordFiltersChanged can rebuild
    // the view during the open.
    open_ = true;
    // -1: before the first record.
    cursor_ = -1;
    // A filter or sort that does not fit the result: show the rows as they came.
    rtl::TScopeExit asCame([this] {
        // If BuildView throws, the view is left as the identity over the rows as they came.
        identityView_ = true;
        view_.clear();
    });
    BuildView();
    asCame.Release();
    // When BuildView read every row, the reader is gone and this does nothing.
    StartReadAhead();
}

void TCustomADODataSet::InternalClose()
{
    // Fields are unbound before their rows go.
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    open_ = false;
    // Releases the statement before the recordset that owns the reader is destroyed.
    StopReading();
    recordset_.reset();
    cut_ = nullptr;
    view_.clear();
    // Large views and position maps release their memory rather than only their size.
    view_.shrink_to_fit();
    position_.clear();
    position_.shrink_to_fit();
    identityView_ = true;
    cursor_ = -1;
}

// ---- The view: which rows show, in which order ---------------------------------------------

int TCustomADODataSet::ColumnIndex(std::string_view name) const
{
    // Case-insensitive; with duplicate names the first column wins; -1 when absent or no rows.
    if (!recordset_) return -1;
    for (std::size_t i = 0; i < recordset_->columns.size(); ++i)
        if (rtl::AnsiSameText(recordset_->columns[i].name, name)) return static_cast<int>(i);
    return -1;
}

int TCustomADODataSet::ViewCount() const
{
    if (!recordset_) return 0;
    // An identity view grows as rows are read; a built view is fixed until the next BuildView.
    return identityView_ ? static_cast<int>(recordset_->rows->RowCount()) : static_cast<int>(view_.size());
}

std::size_t TCustomADODataSet::RowAt(int position) const
{
    // Unchecked: callers keep position within [0, ViewCount).
    return identityView_ ? static_cast<std::size_t>(position) : view_[static_cast<std::size_t>(position)];
}

int TCustomADODataSet::PositionOfRow(std::size_t row) const
{
    // Returns -1 for unknown rows and for rows the view filters out.
    if (!recordset_ || row >= recordset_->rows->RowCount()) return -1;
    if (identityView_) return static_cast<int>(row);
    // The reverse map is built on the first lookup after a view change. Example: view {4, 1, 7}
    // gives position 0 for row 4, 1 for row 1, 2 for row 7, and -1 for the rest.
    if (position_.empty()) {
        position_.assign(recordset_->rows->RowCount(), -1);
        for (std::size_t i = 0; i < view_.size(); ++i) position_[view_[i]] = static_cast<std::int32_t>(i);
    }
    return position_[row];
}

void TCustomADODataSet::BuildView()
{
    identityView_ = true;
    view_.clear();
    position_.clear();
    // With no filter, sort or shape the view stays identity: no row copies, and reading stays
    // lazy.
    if (!recordset_) return;
    const TRowStore& rows = *recordset_->rows;
    const auto lookup = [this](std::string_view name) { return ColumnIndex(name); };
    const bool byText = Filtered() && !rtl::Trim(Filter()).empty();
    const TViewShape shape = ViewShape();
    // Text filter, record filters and the table's shape all filter rows.
    const bool filtering = byText || FilterAsksRecords() || shape.accepts;
    const std::vector<TSortKey> keys = rtl::Trim(sort_).empty() ? std::vector<TSortKey>{} : ParseSortText(sort_, lookup);
    if (!filtering && keys.empty() && shape.order.empty()) return;
    // Filtering and sorting need every row, so the whole result is read first.
    ReadAllRows();

    std::vector<std::uint32_t> view;
    if (filtering) {
        view = FilteredRows(shape, byText ? TFilterExpression::Parse(Filter(), lookup) : nullptr);
    } else {
        view.resize(rows.RowCount());
        std::iota(view.begin(), view.end(), 0u);
    }
    if (!keys.empty() || !shape.order.empty()) {
        // The shape's own order first, then the sort text's keys (letter case ignored).
        std::stable_sort(view.begin(), view.end(), [&](std::uint32_t a, std::uint32_t b) {
            for (const TSortKey& k : shape.order) {
                const int c = CompareVariants(rows.Value(a, k.column), rows.Value(b, k.column), false);
                if (c != 0) return k.descending ? c > 0 : c < 0;
            }
            for (const TSortKey& k : keys) {
                const int c = CompareVariants(rows.Value(a, k.column), rows.Value(b, k.column), true);
                if (c != 0) return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    view_ = std::move(view);
    identityView_ = false;
}

// Tests each row against the shape first, then the filter expression, then the record filters
// through a scratch buffer.
std::vector<std::uint32_t> TCustomADODataSet::FilteredRows(const TViewShape& shape,
                                                            const std::unique_ptr<TFilterExpression>& expression)
{
    const TRowStore& rows = *recordset_->rows;
    std::vector<std::uint32_t> view;
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(rows.ColumnCount()));
    // A scratch buffer exists only while record filters are installed.
    TRecordBuffer buffer = FilterAsksRecords() ? AllocRecordBuffer() : nullptr;
    // Freed on every exit, a throwing filter included.
    rtl::TScopeExit freeBuffer([&] {
        if (buffer != nullptr) FreeRecordBuffer(buffer);
    });
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        if (shape.accepts && !shape.accepts(rows, r)) continue;
        if (expression) {
            // Offsets are computed once per row and reused for each column the expression reads.
            rows.ColumnOffsets(r, offsets.data());
            const bool match = expression->Matches([&](int c) {
                return rows.ValueAt(r, c, offsets[static_cast<std::size_t>(c)]);
            });
            if (!match) continue;
        }
        if (buffer != nullptr) {
            auto* h = reinterpret_cast<RecordHeader*>(buffer);
            h->row = r;
            // No view positions exist yet, so anything resolving this buffer goes through
            // PositionOfRow.
            h->position = -1;
            h->flag = bfCurrent;
            rows.ColumnOffsets(r, reinterpret_cast<std::uint32_t*>(buffer + kHeaderSize));
            if (!FilterAccepts(buffer)) continue;
        }
        view.push_back(static_cast<std::uint32_t>(r));
    }
    return view;
}

void TCustomADODataSet::RecordFiltersChanged()
{
    // Changes made while filters are being asked start no rebuild in the middle of one.
    if (AskingFilters()) return;
    if (Active())
        ApplyViewChange();
    else if (open_)
        BuildView();  // installed while opening: the first records read are filtered already
}

void TCustomADODataSet::RefreshView()
{
    if (Active()) ApplyViewChange();
}

void TCustomADODataSet::GotoPosition(int position)
{
    // Moves by bookmark, so the base resyncs its buffers around the target row.
    const std::uint64_t row = RowAt(position);
    TBookmark bookmark(sizeof row);
    std::memcpy(bookmark.data(), &row, sizeof row);
    GotoBookmark(bookmark);
}

void TCustomADODataSet::ApplyViewChange()
{
    // The base's browse-mode check comes before the view changes under the record buffers.
    CheckBrowseMode();
    BuildView();
    // The cursor restarts at the first row of the new view.
    First();
}

// ---- Record buffers ------------------------------------------------------------------------

int TCustomADODataSet::GetRecordSize() const
{
    // Example: 5 columns take 16 + 5 × 4 = 36 bytes.
    static_assert(sizeof(RecordHeader) <= kHeaderSize);
    const std::size_t columns = recordset_ ? recordset_->columns.size() : 0;
    return static_cast<int>(kHeaderSize + columns * sizeof(std::uint32_t));
}

TRecordBuffer TCustomADODataSet::AllocRecordBuffer()
{
    const std::size_t size = static_cast<std::size_t>(GetRecordSize());
    // Allocated as 64-bit words so the header's row field is aligned; 36 bytes round up to 5
    // words. FreeRecordBuffer deletes them as the same type.
    auto* buffer = new std::uint64_t[(size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)];
    auto* bytes = reinterpret_cast<TRecordBuffer>(buffer);
    std::memset(bytes, 0, size);
    auto* h = reinterpret_cast<RecordHeader*>(bytes);
    // -1 until FillBuffer gives it a position.
    h->position = -1;
    return bytes;
}

void TCustomADODataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete[] reinterpret_cast<std::uint64_t*>(buffer);
    buffer = nullptr;
}

void TCustomADODataSet::FillBuffer(TRecordBuffer buffer, int position) const
{
    auto* h = reinterpret_cast<RecordHeader*>(buffer);
    // Row, position and offsets always come from the same view position.
    h->row = RowAt(position);
    h->position = position;
    h->flag = bfCurrent;
    recordset_->rows->ColumnOffsets(h->row, reinterpret_cast<std::uint32_t*>(buffer + kHeaderSize));
}

TGetResult TCustomADODataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    // gmCurrent checks bounds only; gmNext and gmPrior move cursor_ before the buffer is filled.
    int count = ViewCount();
    switch (mode) {
    case gmCurrent:
        if (cursor_ < 0) return grBOF;
        if (cursor_ >= count) return grEOF;
        break;
    case gmNext:
        // At the last held row, more rows are read before EOF is decided. Example: cursor 1023
        // with 1024 held asks for 1024 + 1024 = 2048 rows.
        if (cursor_ >= count - 1 && !AllRowsRead()) {
            const std::size_t held = recordset_->rows->RowCount();
            ReadRows(static_cast<std::size_t>(cursor_ + 1) + std::clamp(held, kRowsPerRead, kMostRowsPerRead));
            count = ViewCount();
        }
        // Still at the end: the cursor goes one past it and EOF is reported.
        if (cursor_ >= count - 1) {
            cursor_ = count;
            return grEOF;
        }
        ++cursor_;
        break;
    case gmPrior:
        // Stepping back from the first row leaves the cursor at -1.
        if (cursor_ <= 0) {
            cursor_ = -1;
            return grBOF;
        }
        --cursor_;
        break;
    }
    FillBuffer(buffer, cursor_);
    return grOK;
}

void TCustomADODataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    const auto* h = reinterpret_cast<const RecordHeader*>(buffer);
    // A buffer filled from a bookmark has no position, so the row is looked up in the view.
    cursor_ = h->position >= 0 ? h->position : PositionOfRow(h->row);
}

void TCustomADODataSet::GetBookmarkData(TRecordBuffer buffer, TBookmark& bookmark) const
{
    const auto* h = reinterpret_cast<const RecordHeader*>(buffer);
    // Eight bytes of the row index: stable across view changes, unlike a position.
    bookmark.resize(sizeof h->row);
    std::memcpy(bookmark.data(), &h->row, sizeof h->row);
}

void TCustomADODataSet::SetBookmarkData(TRecordBuffer buffer, const TBookmark& bookmark)
{
    auto* h = reinterpret_cast<RecordHeader*>(buffer);
    // A bookmark of another size leaves the buffer unchanged.
    if (bookmark.size() != sizeof h->row) return;
    std::memcpy(&h->row, bookmark.data(), sizeof h->row);
    // -1 forces the position to be looked up against the current view.
    h->position = -1;
}

TBookmarkFlag TCustomADODataSet::GetBookmarkFlag(TRecordBuffer buffer) const
{
    return static_cast<TBookmarkFlag>(reinterpret_cast<const RecordHeader*>(buffer)->flag);
}

void TCustomADODataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    reinterpret_cast<RecordHeader*>(buffer)->flag = static_cast<std::uint8_t>(flag);
}

void TCustomADODataSet::InternalGotoBookmark(const TBookmark& bookmark)
{
    std::uint64_t row = 0;
    if (bookmark.size() == sizeof row) std::memcpy(&row, bookmark.data(), sizeof row);
    const int position = bookmark.size() == sizeof row ? PositionOfRow(static_cast<std::size_t>(row)) : -1;
    // An unknown bookmark leaves the cursor off the records; the resync then says so.
    cursor_ = position >= 0 ? position : ViewCount();
}

bool TCustomADODataSet::BookmarkValid(const TBookmark& bookmark) const
{
    std::uint64_t row = 0;
    // Valid only if the row is in the current view, not merely held.
    if (bookmark.size() != sizeof row || !recordset_) return false;
    std::memcpy(&row, bookmark.data(), sizeof row);
    return PositionOfRow(static_cast<std::size_t>(row)) >= 0;
}

int TCustomADODataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    // Empty bookmarks go to the base's ordering.
    if (a.empty() || b.empty()) return TDataSet::CompareBookmarks(a, b);
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    if (a.size() == sizeof x) std::memcpy(&x, a.data(), sizeof x);
    if (b.size() == sizeof y) std::memcpy(&y, b.data(), sizeof y);
    const int px = PositionOfRow(static_cast<std::size_t>(x));
    const int py = PositionOfRow(static_cast<std::size_t>(y));
    // Ordered by view position, so a sorted view orders bookmarks by its sort; a row outside the
    // view has position -1 and comes first.
    return px < py ? -1 : (px > py ? 1 : 0);
}

bool TCustomADODataSet::GetFieldData(TField* field, TRecordBuffer buffer, TVariant& value) const
{
    if (!recordset_ || buffer == nullptr) return false;
    const auto* h = reinterpret_cast<const RecordHeader*>(buffer);
    // Only current records carry field values.
    if (h->flag != bfCurrent) return false;
    const int column = field->FieldNo() - 1;
    if (column < 0 || column >= recordset_->rows->ColumnCount()) return false;
    const auto* offsets = reinterpret_cast<const std::uint32_t*>(buffer + kHeaderSize);
    // Into the room the caller's value has: a reader of every record allocates nothing per text.
    recordset_->rows->ValueInto(h->row, column, offsets[column], value);
    return !value.IsNull();
}

int TCustomADODataSet::GetRecNo() const
{
    TRecordBuffer buffer = GetActiveRecordBuffer();
    if (buffer == nullptr) return -1;
    const auto* h = reinterpret_cast<const RecordHeader*>(buffer);
    if (h->flag != bfCurrent) return -1;
    const int position = h->position >= 0 ? h->position : PositionOfRow(h->row);
    // One-based; -1 when there is no current record or its row is not in the view.
    return position >= 0 ? position + 1 : -1;
}

std::string TCustomADODataSet::RecordBufferFault(TRecordBuffer buffer) const
{
    // Checks, in order, that the row exists, is in the view, has the stored position and has
    // matching column offsets; empty when all hold.
    if (!recordset_) return "a record is buffered without rows";
    const auto* h = reinterpret_cast<const RecordHeader*>(buffer);
    const TRowStore& rows = *recordset_->rows;
    if (h->row >= rows.RowCount()) return "its row " + std::to_string(h->row) + " is past the rows";
    const int position = PositionOfRow(static_cast<std::size_t>(h->row));
    if (position < 0) return "its row is not in the view";
    if (h->position >= 0 && h->position != position) return "its view position is stale";
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(rows.ColumnCount()));
    rows.ColumnOffsets(static_cast<std::size_t>(h->row), offsets.data());
    if (std::memcmp(offsets.data(), buffer + kHeaderSize, offsets.size() * sizeof(std::uint32_t)) != 0)
        return "its column offsets do not match its row";
    return {};
}

// ---- Schema data set -----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TADODataSet, TCustomADODataSet) {}

TADODataSet::TADODataSet(classes::TComponent* owner) : TCustomADODataSet(owner) {}

TADODataSet::~TADODataSet() { CloseOnDestroy(); }

void TADODataSet::OpenRecordset(std::unique_ptr<TRecordset> recordset)
{
    // Closed first, so InternalOpen uses this recordset instead of executing a command.
    Close();
    SetRecordset(std::move(recordset));
    // If the open fails, the handed recordset is dropped rather than shown at a later open.
    rtl::TScopeExit forget([this] { SetRecordset(nullptr); });
    Open();
    forget.Release();
}

// ---- Query ---------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TADOQuery, TCustomADODataSet)
{
    p.Strings("SQL", &TADOQuery::SQL);
}

TADOQuery::TADOQuery(classes::TComponent* owner) : TCustomADODataSet(owner), sql_(std::make_unique<rtl::TStringList>())
{
    // Any edit of SQL closes the query and marks its field definitions stale.
    sql_->OnChange = [this](rtl::TStringList&) {
        if (Active()) Close();
        FieldDefs().SetUpdated(false);
    };
}

TADOQuery::~TADOQuery()
{
    CloseOnDestroy();
    // sql_ is destroyed after this body, so its handler, which calls back into this object, is
    // removed first.
    sql_->OnChange = nullptr;
}

std::string TADOQuery::CommandText() const
{
    std::string text;
    // Lines are joined with CRLF and no trailing break: {"SELECT *", "FROM t"} gives "SELECT
    // *\r\nFROM t".
    for (int i = 0; i < sql_->Count(); ++i) {
        if (i > 0) text += "\r\n";
        text += sql_->Get(i);
    }
    return text;
}

long long TADOQuery::ExecSQL()
{
    // Runs only while inactive; the row count is kept in rowsAffected_ and is -1 when the driver
    // cannot tell.
    CheckInactive();
    if (Connection() == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
    rowsAffected_ = Connection()->Execute(CommandText());
    return rowsAffected_;
}

// ---- Table ---------------------------------------------------------------------------------

namespace {

std::vector<std::string> SplitFieldNames(const std::string& names)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test uses <= so the part after the last ';' is read. Example: "A; B;;C " gives {"A",
    // "B", "C"}, and an empty string gives none.
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        std::string part = rtl::Trim(names.substr(start, end - start));
        if (!part.empty()) out.push_back(std::move(part));
        start = end + 1;
    }
    return out;
}

// <0, 0, >0: the row's first key columns against `values` (as many as there are values).
int CompareKey(const TRowStore& rows, std::size_t row, const std::vector<int>& columns,
               const std::vector<TVariant>& values)
{
    // Only as many columns as there are values: with index (A, B) and values {5}, only A is
    // compared, so a partial key matches a whole group.
    for (std::size_t i = 0; i < values.size() && i < columns.size(); ++i) {
        const int c = CompareVariants(rows.Value(row, columns[i]), values[i], false);
        if (c != 0) return c;
    }
    return 0;
}

}  // namespace

// Follows the master data set: its record changes re-shape the detail's rows.
class TADOTable::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TADOTable& table) : table_(table) {}

protected:
    void ActiveChanged() override { table_.ShapeChanged(); }
    void RecordChanged(TField* field) override
    {
        // A null field means the master's whole record changed; a single field's edit re-shapes
        // nothing.
        if (field == nullptr) table_.ShapeChanged();
    }
    void DataSetScrolled(int) override { table_.ShapeChanged(); }

private:
    TADOTable& table_;
};

int TIndexDefs::IndexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (rtl::AnsiSameText(defs_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void TIndexDefs::Update()
{
    defs_.clear();
    TADOConnection* connection = table_->Connection();
    // Without a connection or table name the list stays empty.
    if (connection == nullptr || table_->TableName().empty()) return;
    std::string schema;
    std::string table = table_->TableName();
    // The last dot separates the schema: "sales.orders" restricts schema "sales" and table
    // "orders".
    if (const std::size_t dot = table.rfind('.'); dot != std::string::npos) {
        schema = table.substr(0, dot);
        table = table.substr(dot + 1);
    }
    // A temporary rowset with no owner, destroyed when Update returns.
    TADODataSet rowset(nullptr);
    // The schema rowset is read over the open link.
    connection->Open();
    connection->OpenSchema(siIndexes,
                           {TVariant(), schema.empty() ? TVariant() : TVariant(schema), TVariant(), TVariant(),
                            TVariant(table)},
                           &rowset);
    TField* name = rowset.FieldByName("INDEX_NAME");
    TField* column = rowset.FieldByName("COLUMN_NAME");
    TField* primary = rowset.FieldByName("PRIMARY_KEY");
    TField* unique = rowset.FieldByName("UNIQUE");
    TField* collation = rowset.FieldByName("COLLATION");
    bool allDescending = true;
    for (rowset.First(); !rowset.Eof(); rowset.Next()) {
        // The rowset lists one row per index column in index order, so consecutive rows with the
        // same name form one index and its columns join with ';'.
        if (defs_.empty() || defs_.back().name != name->AsString()) {
            // An index counts as descending only if every one of its columns has collation 2.
            // Example: (IX, A, 2) and (IX, B, 1) give fields "A;B", not descending.
            if (!defs_.empty() && allDescending) defs_.back().options.Include(ixDescending);
            allDescending = true;
            TIndexDef def;
            def.name = name->AsString();
            if (primary->AsBoolean()) def.options.Include(ixPrimary);
            if (unique->AsBoolean()) def.options.Include(ixUnique);
            defs_.push_back(std::move(def));
        } else {
            defs_.back().fields += ';';
        }
        defs_.back().fields += column->AsString();
        allDescending = allDescending && collation->AsInteger() == 2;
    }
    // The last index is closed off after the loop.
    if (!defs_.empty() && allDescending) defs_.back().options.Include(ixDescending);
}

GW_IMPLEMENT_CLASS(TADOTable, TCustomADODataSet)
{
    p.String("TableName", &TADOTable::TableName, &TADOTable::SetTableName);
    p.String("IndexName", &TADOTable::IndexName, &TADOTable::SetIndexName);
    p.String("IndexFieldNames", &TADOTable::IndexFieldNames, &TADOTable::SetIndexFieldNames);
    p.String("MasterFields", &TADOTable::MasterFields, &TADOTable::SetMasterFields);
    p.Component<TDataSource>("MasterSource", &TADOTable::MasterSource, &TADOTable::SetMasterSource);
}

TADOTable::TADOTable(classes::TComponent* owner) : TCustomADODataSet(owner) {}

TADOTable::~TADOTable()
{
    CloseOnDestroy();
    masterLink_.reset();
}

void TADOTable::SetTableName(const std::string& name)
{
    if (name == tableName_) return;
    CheckInactive();
    tableName_ = name;
    // Index definitions read for the old table no longer apply.
    indexDefs_.Clear();
    FieldDefs().SetUpdated(false);
}

void TADOTable::SetIndexName(const std::string& name)
{
    // IndexName and IndexFieldNames exclude each other: setting either clears the other, so a
    // repeat is skipped only when the other is already empty.
    if (name == indexName_ && indexFieldNames_.empty()) return;
    if (!name.empty()) {
        // Definitions are loaded on demand so the name can be checked before it is accepted.
        if (indexDefs_.Count() == 0) indexDefs_.Update();
        if (indexDefs_.IndexOf(name) < 0) DatabaseError("Index '" + name + "' not found", this);
    }
    indexName_ = name;
    indexFieldNames_.clear();
    ShapeChanged();
}

void TADOTable::SetIndexFieldNames(const std::string& names)
{
    if (names == indexFieldNames_ && indexName_.empty()) return;
    indexFieldNames_ = names;
    indexName_.clear();
    ShapeChanged();
}

std::vector<std::string> TADOTable::IndexFieldNameList() const
{
    // Field names take precedence; an IndexName missing from the definitions gives no key.
    if (!indexFieldNames_.empty()) return SplitFieldNames(indexFieldNames_);
    if (indexName_.empty()) return {};
    const int i = indexDefs_.IndexOf(indexName_);
    return i < 0 ? std::vector<std::string>{} : SplitFieldNames(indexDefs_.Items(i).fields);
}

TField* TADOTable::IndexFields(int index) const
{
    const std::vector<std::string> names = IndexFieldNameList();
    // Positions run from 0 to the key's field count minus 1.
    if (index < 0 || index >= static_cast<int>(names.size())) DatabaseError("Index field out of range", this);
    return FieldByName(names[static_cast<std::size_t>(index)]);
}

std::vector<int> TADOTable::KeyColumns() const
{
    std::vector<int> columns;
    for (const std::string& name : IndexFieldNameList()) {
        const int column = ColumnIndex(name);
        // Each key field must be a column of the result.
        if (column < 0) DatabaseError("Field '" + name + "' not found", this);
        columns.push_back(column);
    }
    return columns;
}

TDataSource* TADOTable::MasterSource() const noexcept { return masterLink_ ? masterLink_->DataSource() : nullptr; }

void TADOTable::SetMasterSource(TDataSource* source)
{
    if (source == MasterSource()) return;
    if (TDataSource* old = MasterSource()) RemoveFreeNotification(old);
    if (source == nullptr) {
        masterLink_.reset();
    } else {
        // A table cannot follow itself.
        if (source->DataSet() == this) DatabaseError("Circular datalinks are not allowed", this);
        if (!masterLink_) masterLink_ = std::make_unique<TMasterLink>(*this);
        FreeNotification(source);
        masterLink_->SetDataSource(source);
    }
    // The detail is re-shaped immediately when active.
    ShapeChanged();
}

void TADOTable::SetMasterFields(const std::string& fields)
{
    if (fields == masterFields_) return;
    masterFields_ = fields;
    ShapeChanged();
}

void TADOTable::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TCustomADODataSet::Notification(component, operation);
    // A master being destroyed unlinks the detail and re-shapes it.
    if (operation == classes::opRemove && masterLink_ && component == masterLink_->DataSource()) {
        masterLink_.reset();
        ShapeChanged();
    }
}

std::vector<TVariant> TADOTable::MasterValues() const
{
    std::vector<TVariant> values;
    TDataSet* master = masterLink_ ? masterLink_->DataSet() : nullptr;
    // No master, or an inactive one, gives no values and no link.
    if (master == nullptr || !master->Active()) return values;
    for (const std::string& name : SplitFieldNames(masterFields_)) values.push_back(master->FieldByName(name)->Value());
    return values;
}

TCustomADODataSet::TViewShape TADOTable::ViewShape() const
{
    TViewShape shape;
    const std::vector<int> columns = KeyColumns();
    // All key columns share one direction: descending only for a named index whose columns are all
    // descending.
    const bool descending = !indexName_.empty() && indexDefs_.IndexOf(indexName_) >= 0 &&
                            indexDefs_.Items(indexDefs_.IndexOf(indexName_)).options.Contains(ixDescending);
    for (int column : columns) shape.order.push_back(TSortKey{column, descending});
    std::vector<TVariant> master = MasterValues();
    const bool linked = !master.empty() && !masterFields_.empty();
    // The link filters on key columns, so it needs an index.
    if (linked && columns.empty())
        DatabaseError("IndexName or IndexFieldNames must be set for a master-detail link", this);
    if (!rangeActive_ && !linked) return shape;
    // The lambda keeps copies of the master values and range, taken when the view is built; later
    // master changes arrive through ShapeChanged.
    shape.accepts = [columns, master = std::move(master), linked, ranged = rangeActive_, start = rangeStart_,
                     end = rangeEnd_](const TRowStore& rows, std::size_t row) {
        // Nulls never equal a master's value, as in a join.
        if (linked) {
            // Master values match the first key columns pairwise; extra values or columns are
            // ignored.
            for (std::size_t i = 0; i < master.size() && i < columns.size(); ++i)
                if (master[i].IsNull() || CompareVariants(rows.Value(row, columns[i]), master[i], false) != 0)
                    return false;
        }
        if (!ranged) return true;
        // Both ends are inclusive and compare key prefixes, and an empty end always compares 0.
        // Example: index (A, B), start {1}, end {3} keeps rows with A from 1 to 3 whatever B is.
        return CompareKey(rows, row, columns, start) >= 0 && CompareKey(rows, row, columns, end) <= 0;
    };
    return shape;
}

void TADOTable::ShapeChanged()
{
    // While inactive, the next open's BuildView picks up the change.
    if (Active()) RefreshView();
}

void TADOTable::InternalOpen()
{
    // ViewShape reads the definitions while the base builds the view, so they are loaded first.
    if (!indexName_.empty() && indexDefs_.Count() == 0) indexDefs_.Update();
    TCustomADODataSet::InternalOpen();
}

int TADOTable::KeyBound(const std::vector<TVariant>& values, bool after) const
{
    const std::vector<int> columns = KeyColumns();
    if (values.size() > columns.size())
        DatabaseError("Too many key values: the index has " + std::to_string(columns.size()) + " fields", this);
    // The search runs over the view, ordered by the key columns through ViewShape.
    ReadAllRows();
    const TRowStore& rows = *Rows();
    int low = 0;
    int high = ViewCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const int c = CompareKey(rows, RowAt(middle), columns, values);
        // after = false gives the first position with key >= values; true gives the first with key
        // > values. Example: keys 1, 3, 3, 5 and values {3} give 1 and 3.
        if (c < 0 || (after && c == 0)) low = middle + 1;
        else high = middle;
    }
    return low;
}

bool TADOTable::FindKey(const std::vector<TVariant>& values)
{
    CheckBrowseMode();
    if (KeyColumns().empty()) DatabaseError("No index is set: FindKey needs IndexName or IndexFieldNames", this);
    const int position = KeyBound(values, false);
    // Found only when the lower bound's key equals the values over their length.
    if (position >= ViewCount() || CompareKey(*Rows(), RowAt(position), KeyColumns(), values) != 0) return false;
    GotoPosition(position);
    return true;
}

void TADOTable::FindNearest(const std::vector<TVariant>& values)
{
    CheckBrowseMode();
    if (KeyColumns().empty()) DatabaseError("No index is set: FindNearest needs IndexName or IndexFieldNames", this);
    const int position = KeyBound(values, false);
    // No key at or past the values: the last record.
    if (position < ViewCount()) GotoPosition(position);
    else Last();
}

// Pending until ApplyRange; the view is unchanged until then.
void TADOTable::SetRangeStart(const std::vector<TVariant>& values) { pendingStart_ = values; }

void TADOTable::SetRangeEnd(const std::vector<TVariant>& values) { pendingEnd_ = values; }

void TADOTable::ApplyRange()
{
    // The pending values are copied, so they stay for a later ApplyRange.
    rangeStart_ = pendingStart_;
    rangeEnd_ = pendingEnd_;
    rangeActive_ = true;
    ShapeChanged();
}

void TADOTable::SetRange(const std::vector<TVariant>& start, const std::vector<TVariant>& end)
{
    SetRangeStart(start);
    SetRangeEnd(end);
    ApplyRange();
}

void TADOTable::CancelRange()
{
    pendingStart_.clear();
    pendingEnd_.clear();
    // Pending values are always cleared; the view changes only if a range was applied.
    if (!rangeActive_) return;
    rangeActive_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    ShapeChanged();
}

namespace {

// A table or procedure name as a statement takes it: parts separated by ".", each a plain identifier
// (letters, digits, "_" and "$", not starting with a digit; any non-ASCII character) or a quoted
// one with inner quotes doubled. Names come from stored forms and project lists, so nothing else
// may reach a statement.
bool IsIdentifierPath(std::string_view name, char quote = '"')
{
    // Examples: dbo.Orders passes; "a ""x""".t passes; 1abc, a..b, a. and a b fail.
    std::size_t i = 0;
    while (true) {
        if (i < name.size() && name[i] == quote) {
            for (++i;; ++i) {
                // A quote left open fails the whole name.
                if (i >= name.size()) return false;
                if (name[i] != quote) continue;
                if (i + 1 < name.size() && name[i + 1] == quote) {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
        } else {
            const std::size_t start = i;
            for (; i < name.size(); ++i) {
                const auto c = static_cast<unsigned char>(name[i]);
                // Bytes from 0x80 up count as identifier characters, so UTF-8 names pass.
                const bool word = std::isalnum(c) != 0 || c == '_' || c == '$' || c >= 0x80;
                // Digits are refused only as a part's first character.
                if (!word || (i == start && std::isdigit(c) != 0)) break;
            }
            // An empty part, such as after a trailing dot, fails.
            if (i == start) return false;
        }
        if (i == name.size()) return true;
        if (name[i] != '.') return false;
        ++i;
    }
}

}  // namespace

std::string TADOTable::QuotedName() const
{
    std::string quote;
    if (Connection() != nullptr && Connection()->Connected())
        quote = Connection()->OdbcConnection().InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    // No quote character, or a space, leaves the name as given.
    if (quote.empty() || quote == " ") return tableName_;
    // Pos is 1-based: a name starting with the quote is taken as already quoted and only checked.
    if (rtl::Pos(quote, tableName_) == 1) {  // quoted by the caller
        if (!IsIdentifierPath(tableName_, quote[0])) DatabaseError("Invalid table name: " + tableName_, this);
        return tableName_;
    }
    // Each part of schema.table quoted on its own.
    std::string out;
    std::size_t start = 0;
    while (start <= tableName_.size()) {
        std::size_t end = tableName_.find('.', start);
        if (end == std::string::npos) end = tableName_.size();
        if (!out.empty()) out += '.';
        // Each part is wrapped and its inner quotes are doubled. Example: with ", sales.Or"d gives
        // "sales"."Or""d"; a dot inside one table name therefore needs the caller's own quoting.
        out += quote + rtl::StringReplace(tableName_.substr(start, end - start), quote, quote + quote,
                                          {rtl::rfReplaceAll}) +
               quote;
        start = end + 1;
    }
    return out;
}

std::string TADOTable::CommandText() const
{
    if (tableName_.empty()) return {};
    // Opened so that QuotedName can ask the driver for its quote character.
    if (Connection() != nullptr) Connection()->Open();
    return "SELECT * FROM " + QuotedName();
}

std::string TADOTable::DescribeText() const
{
    const std::string select = CommandText();
    // The false condition lets the statement be prepared and described without reading rows.
    return select.empty() ? select : select + " WHERE 1=0";
}

// ---- Stored procedure ----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TADOStoredProc, TCustomADODataSet)
{
    p.String("ProcedureName", &TADOStoredProc::ProcedureName, &TADOStoredProc::SetProcedureName);
}

TADOStoredProc::TADOStoredProc(classes::TComponent* owner) : TCustomADODataSet(owner) {}

TADOStoredProc::~TADOStoredProc() { CloseOnDestroy(); }

void TADOStoredProc::SetProcedureName(const std::string& name)
{
    if (name == procedureName_) return;
    // Unlike the table, a new name closes an open procedure instead of raising.
    if (Active()) Close();
    procedureName_ = name;
    FieldDefs().SetUpdated(false);
}

void TADOStoredProc::SetParameter(const std::string& name, const TVariant& value)
{
    // Names match case-insensitively; a new name is appended, so markers follow the order in which
    // parameters were first set.
    for (auto& [n, v] : parameters_) {
        if (rtl::AnsiSameText(n, name)) {
            v = value;
            return;
        }
    }
    parameters_.emplace_back(name, value);
}

std::string TADOStoredProc::CommandText() const
{
    if (rtl::Trim(procedureName_).empty()) return {};
    // Checked with the double-quote default, since the name goes into the text as given.
    if (!IsIdentifierPath(procedureName_)) DatabaseError("Invalid procedure name: " + procedureName_, this);
    std::string markers;
    // One marker per parameter: two parameters give "{call name(?,?)}", none gives "{call
    // name()}".
    for (std::size_t i = 0; i < parameters_.size(); ++i) markers += i == 0 ? "?" : ",?";
    // The driver's call escape: on PostgreSQL it runs a set-returning function as
    // SELECT * FROM name(...), so its rows come back as a result.
    return "{call " + procedureName_ + "(" + markers + ")}";
}

std::vector<TVariant> TADOStoredProc::CommandInputs() const
{
    std::vector<TVariant> values;
    values.reserve(parameters_.size());
    // Values follow the markers' order.
    for (const auto& [name, value] : parameters_) values.push_back(value);
    return values;
}

}  // namespace db

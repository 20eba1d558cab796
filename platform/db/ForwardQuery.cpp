#include "platform/db/ForwardQuery.h"

#include <atomic>
#include <utility>
#include <vector>

#include "platform/db/CursorReading.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/Recordset.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace db {

// What the reading owns, shared with the work on the connection's thread (which may outlive
// the query when a call into the driver is given up). The link is kept so that the statement's
// connection handle stays while the statement does.
struct TForwardQuery::TCursor {
    std::shared_ptr<TLink> link;
    // Its columns, the rows of the step gone through, and while rows are left the reader
    // holding the statement.
    std::unique_ptr<TRecordset> result;
    bool atEnd = false;
    // The next step's rows. While `reading`, the worker fills it (and sets atEnd and error);
    // this thread touches none of them until it has waited for the worker.
    std::unique_ptr<TRowStore> ahead;
    bool reading = false;
    std::exception_ptr error;
    // Set while the rows are counted elsewhere: the worker reads on, up to RowsWhileCounting.
    std::atomic<bool> counting{false};
    std::size_t aheadMost = 0;  // the most rows the step being read may bring

};

namespace {

// One record: a copy of its row's values, so that a record stays whole when the store is
// emptied for the next step.
struct TRecordSlot {
    std::vector<TVariant> values;
};

TRecordSlot& SlotOf(TRecordBuffer buffer) { return *reinterpret_cast<TRecordSlot*>(buffer); }

// Rows held at a time while a second reading is counted.
constexpr std::size_t kCountStepRows = 8192;

// The statement as the inner part of another: trailing blanks and semicolons go, and it stands
// on lines of its own so that a comment on its last line ends there.
std::string CountStatement(const std::string& sql)
{
    std::string inner = rtl::TrimRight(sql);
    while (!inner.empty() && inner.back() == ';') inner = rtl::TrimRight(inner.substr(0, inner.size() - 1));
    return "SELECT COUNT(*) FROM (\r\n" + inner + "\r\n) gw_counted";
}

long long CountOn(TADOConnection& connection, const std::string& sql)
{
    auto n = std::make_shared<std::int64_t>(0);
    connection.RunStatement([n, count = CountStatement(sql)](TLink& link) {
        const std::unique_ptr<TStatement> owned = link.OpenStatement();
        TStatement& statement = *owned;
        ExecWhole(statement, count);
        if (!statement.Fetch() || !statement.GetInt64(1, *n)) throw EDatabaseError("The rows could not be counted");
    });
    return static_cast<long long>(*n);
}

void NotUnidirectional(const TDataSet* dataSet)
{
    DatabaseError("Operation not allowed on a unidirectional dataset", dataSet);
}

}  // namespace

GW_IMPLEMENT_CLASS(TForwardQuery, TDataSet) {}

TForwardQuery::TForwardQuery(classes::TComponent* owner)
    : TDataSet(owner), sql_(std::make_unique<rtl::TStringList>())
{
    sql_->OnChange = [this](rtl::TStringList&) {
        if (Active()) Close();
        FieldDefs().SetUpdated(false);
    };
}

TForwardQuery::~TForwardQuery()
{
    CloseOnDestroy();
    sql_->OnChange = nullptr;
}

void TForwardQuery::SetConnection(TADOConnection* connection)
{
    if (connection == connection_) return;
    CheckInactive();
    if (connection_ != nullptr) RemoveFreeNotification(connection_);
    connection_ = connection;
    if (connection_ != nullptr) FreeNotification(connection_);
}

void TForwardQuery::SetEnableBCD(bool enable)
{
    CheckInactive();
    enableBCD_ = enable;
}

void TForwardQuery::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TDataSet::Notification(component, operation);
    if (operation == classes::opRemove && component == connection_) {
        // The connection is being destroyed and its ODBC connection may be gone already: the
        // statement is let go without it.
        connection_ = nullptr;
        if (Active()) Close();
    }
}

std::string TForwardQuery::CommandText() const
{
    std::string text;
    for (int i = 0; i < sql_->Count(); ++i) {
        if (i > 0) text += "\r\n";
        text += sql_->Get(i);
    }
    return text;
}

std::shared_ptr<TForwardQuery::TCursor> TForwardQuery::Execute() const
{
    if (connection_ == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
    const std::string sql = CommandText();
    if (rtl::Trim(sql).empty()) DatabaseError("CommandText does not return a result set", this);
    auto cursor = std::make_shared<TCursor>();
    connection_->RunStatement([cursor, sql, enableBCD = enableBCD_](TLink& link) {
        cursor->link = link.shared_from_this();
        auto statement = link.OpenStatement();
        ExecForRows(*statement, sql);
        cursor->result = OpenRecordset(std::move(statement), enableBCD, 0);
        cursor->atEnd = cursor->result->reader == nullptr;
    });
    std::vector<TStorage> storages;
    for (const TRecordsetColumn& column : cursor->result->columns) storages.push_back(column.storage);
    cursor->ahead = std::make_unique<TRowStore>(std::move(storages));
    return cursor;
}

// Whole fetches only, and no more than `limit` rows. A step of a few fetches: one row per
// fetch on the SQLGetData path would otherwise cost a call through the connection's thread per
// row.
void TForwardQuery::ReadStepRows(TLink& link, TCursor& cursor, TRowStore& rows, std::size_t limit)
{
    // The statement lives on the connection it was run on.
    if (&link != cursor.link.get()) throw EDatabaseError("The connection was opened again while the rows were read");
    TRecordset& result = *cursor.result;
    const std::size_t perFetch = ReaderRowsPerFetch(*result.reader);
    const std::size_t until = limit > perFetch ? limit - perFetch + 1 : 1;
    if (!ReadRows(*result.reader, rows, until)) {
        cursor.atEnd = true;
        result.reader.reset();
    }
}

bool TForwardQuery::ReadStep()
{
    TCursor& c = *cursor_;
    if (c.reading) {
        TakeAhead();
    } else {
        // Past the last row the rows held stay, so that First can still go back to them.
        if (c.atEnd) return false;
        // The first step is short: the first rows are in hand before a whole step is read.
        const std::size_t limit = c.result->rows->RowCount() == 0 && storeFromStart_ ? RowsPerRead / 8 : RowsPerRead;
        c.ahead->Clear();
        connection_->OdbcConnection().Run(
            [cursor = cursor_, limit](TLink& link) { ReadStepRows(link, *cursor, *cursor->ahead, limit); });
    }
    if (c.ahead->RowCount() == 0) return false;
    std::swap(c.result->rows, c.ahead);
    next_ = 0;
    storeFromStart_ = false;
    StartAhead();
    return true;
}

void TForwardQuery::StartAhead()
{
    TCursor& c = *cursor_;
    if (c.atEnd || c.reading || connection_ == nullptr || !connection_->Connected()) return;
    c.ahead->Clear();
    c.error = nullptr;
    c.aheadMost = RowsPerRead;
    c.reading = connection_->OdbcConnection().Start([cursor = cursor_](TLink& link) {
        try {
            // A step at a time, so that it stops soon after the count is in.
            do {
                ReadStepRows(link, *cursor, *cursor->ahead, cursor->ahead->RowCount() + RowsPerRead);
            } while (!cursor->atEnd && cursor->counting.load() && cursor->ahead->RowCount() < RowsWhileCounting &&
                     cursor->ahead->AverageRowBytes() * cursor->ahead->RowCount() < BytesWhileCounting);
        } catch (...) {
            cursor->error = std::current_exception();
        }
    });
}

bool TForwardQuery::ReadingFirstSteps() const noexcept
{
    // The steps after the first are read while the program goes through the first: longer,
    // while it waits for the count, the reading being under way.
    return cursor_ && cursor_->reading && storeFromStart_ && connection_ != nullptr && connection_->Connected();
}

void TForwardQuery::TakeAhead()
{
    TCursor& c = *cursor_;
    c.reading = false;
    if (connection_ == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
    connection_->OdbcConnection().Settle();
    if (c.error) std::rethrow_exception(std::exchange(c.error, nullptr));
}

void TForwardQuery::Release() noexcept
{
    std::shared_ptr<TCursor> cursor = std::move(cursor_);
    if (!cursor || connection_ == nullptr || !connection_->Connected()) return;
    try {
        // Closing the cursor may wait on the server: on the connection's thread, watched.
        connection_->OdbcConnection().Run([cursor = std::move(cursor)](TLink&) mutable { cursor.reset(); });
    } catch (const std::exception& e) {
        rtl::LogLine("TForwardQuery: the statement could not be closed", e.what());
    }
}

void TForwardQuery::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    if (!cursor_) return;
    for (const TRecordsetColumn& c : cursor_->result->columns) {
        auto def = std::make_unique<TFieldDef>(c.name, c.fieldType, c.size, c.required);
        def->SetPrecision(c.precision);
        FieldDefs().Add(std::move(def));
    }
}

void TForwardQuery::InternalOpen()
{
    cursor_ = Execute();
    next_ = 0;
    storeFromStart_ = true;
    {
        rtl::TScopeExit forget([this] { Release(); });
        InternalInitFieldDefs();
        if (DefaultFields()) CreateFields();
        BindFields(true);
        forget.Release();
    }
}

void TForwardQuery::InternalClose()
{
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    Release();
}

void TForwardQuery::InternalFirst()
{
    if (storeFromStart_) {
        next_ = 0;
        return;
    }
    // Rows before these are gone: the statement runs again.
    Release();
    cursor_ = Execute();
    next_ = 0;
    storeFromStart_ = true;
}

void TForwardQuery::InternalLast() { NotUnidirectional(this); }

void TForwardQuery::InternalGotoBookmark(const TBookmark&) { NotUnidirectional(this); }

TRecordBuffer TForwardQuery::AllocRecordBuffer() { return reinterpret_cast<TRecordBuffer>(new TRecordSlot); }

void TForwardQuery::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete reinterpret_cast<TRecordSlot*>(buffer);
    buffer = nullptr;
}

TGetResult TForwardQuery::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    if (mode == gmPrior) {
        if (doCheck) NotUnidirectional(this);
        return grBOF;
    }
    if (mode == gmCurrent) return grError;
    if (next_ >= cursor_->result->rows->RowCount()) {
        // The first step keeps the first row: First needs no second run before it is dropped.
        const bool fromStart = storeFromStart_ && cursor_->result->rows->RowCount() == 0;
        if (!ReadStep()) return grEOF;
        storeFromStart_ = fromStart;
    }
    const TRowStore& rows = *cursor_->result->rows;
    std::vector<TVariant>& values = SlotOf(buffer).values;
    values.resize(static_cast<std::size_t>(rows.ColumnCount()));
    // Into the values the slot held before: a record allocates nothing once they have grown.
    rows.RowInto(next_, values.data());
    ++next_;
    return grOK;
}

bool TForwardQuery::GetFieldData(TField* field, TRecordBuffer buffer, TVariant& value) const
{
    if (buffer == nullptr) return false;
    const std::vector<TVariant>& values = SlotOf(buffer).values;
    const int column = field->FieldNo() - 1;
    if (column < 0 || static_cast<std::size_t>(column) >= values.size()) return false;
    value = values[static_cast<std::size_t>(column)];
    return !value.IsNull();
}

const TVariant* TForwardQuery::StoredFieldValue(const TField* field, TRecordBuffer buffer) const
{
    const std::vector<TVariant>& values = SlotOf(buffer).values;
    const int column = field->FieldNo() - 1;
    if (column < 0 || static_cast<std::size_t>(column) >= values.size()) return nullptr;
    return &values[static_cast<std::size_t>(column)];
}

std::size_t TForwardQuery::RowsHeld() const noexcept
{
    if (!cursor_) return 0;
    return cursor_->result->rows->RowCount() + (cursor_->reading ? cursor_->aheadMost : cursor_->ahead->RowCount());
}

long long TForwardQuery::CountRecords()
{
    if (connection_ == nullptr) DatabaseError("Missing Connection or ConnectionString", this);
    const std::string sql = CommandText();
    connection_->Open();
    // The server counts on a second connection while this one reads the first rows: whoever
    // waits for the count (pages that name their number first) then starts on rows in hand.
    // (Only with the step after the first being read: else a second connection gains nothing.)
    const std::shared_ptr<TCursor> cursor = ReadingFirstSteps() ? cursor_ : nullptr;
    if (cursor) {
        cursor->aheadMost = RowsWhileCounting;
        cursor->counting.store(true);
    }
    const rtl::TScopeExit done([&] {
        if (cursor) cursor->counting.store(false);
    });
    const std::unique_ptr<TADOConnection> counting =
        cursor ? OpenSecondConnection(*connection_, "TForwardQuery: the rows are counted on the reading's own connection")
               : nullptr;
    // Counted on the reading's own connection, the rows read ahead wait: none are read meanwhile.
    if (cursor && !counting) cursor->counting.store(false);
    try {
        return CountOn(counting ? *counting : *connection_, sql);
    } catch (const EADOError& e) {
        if (e.ConnectionLost()) throw;
        rtl::LogLine("TForwardQuery: the server does not count the statement's rows; they are counted here", e.what());
    }
    return CountHere();
}

long long TForwardQuery::CountHere()
{
    std::shared_ptr<TCursor> cursor = Execute();
    return connection_->OdbcConnection().Run([cursor](TLink&) {
        TRecordset& result = *cursor->result;
        long long n = 0;
        while (result.reader != nullptr) {
            const bool more = ReadRows(*result.reader, *result.rows, kCountStepRows);
            n += static_cast<long long>(result.rows->RowCount());
            result.rows->Clear();
            if (!more) result.reader.reset();
        }
        return n;
    });
}

}  // namespace db

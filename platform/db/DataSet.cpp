/*
 * Keeps a window of records over a descendant's cursor, and passes changes to the data sources and
 * links that show it. buffers_ holds bufferCount_ record buffers plus one spare, and recordCount_
 * of them hold records. activeRecord_ is the record the user stands on, and currentRecord_ is the
 * buffer the descendant's cursor was last set to (-1 when unknown). Navigation reads into the
 * spare slot at index recordCount_ and rotates it into place. It then raises an event that each
 * source passes to its links, and each link views its own part of the window from firstRecord_.
 * Calculated and lookup values live in calcValues_, keyed by buffer.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

#include "platform/classes/Actions.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

// Debug builds check the record window after every move and change, naming what broke.
#ifdef NDEBUG
#define GW_ASSERT_CONSISTENT() ((void)0)
#else
// Without NDEBUG the fault is logged before the assertion stops the program, so the log names the
// invariant that broke.
#define GW_ASSERT_CONSISTENT()                                                              \
    do {                                                                                    \
        const std::string fault_ = ConsistencyFault();                                      \
        if (!fault_.empty()) rtl::LogLine("record window", fault_);                        \
        assert(fault_.empty());                                                             \
    } while (false)
#endif

namespace db {

namespace {

bool InEditMode(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }


}  // namespace

// ---- Blob stream ---------------------------------------------------------------------------

std::string TBlobStream::ReadAll()
{
    // Reads from the current position in 8 KiB steps until Read returns 0.
    std::string out;
    char buf[8192];
    for (;;) {
        const std::size_t n = Read(buf, sizeof buf);
        if (n == 0) break;
        out.append(buf, n);
    }
    return out;
}

namespace {

// The default blob stream: the field's value held in memory, stored back when written.
class TMemoryBlobStream : public TBlobStream {
public:
    TMemoryBlobStream(TField* field, TBlobStreamMode mode) : field_(field), mode_(mode)
    {
        // bmWrite starts from an empty value; the other modes copy the field's current text.
        if (mode != bmWrite) data_ = field->Value().Text();
    }
    ~TMemoryBlobStream() override
    {
        // The field is written only after a Write. Memo kinds get the data as text, and every
        // other type gets it as bytes.
        if (!modified_) return;
        try {
            field_->SetValue(field_->DataType() == ftMemo || field_->DataType() == ftFmtMemo ||
                                     field_->DataType() == ftOraClob
                                 ? TVariant(data_)
                                 : TVariant::FromBytes(data_));
        } catch (...) {
            // A destructor cannot raise; the value stays as it was.
            rtl::LogCurrentException("TMemoryBlobStream: storing the written value");
        }
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        if (position_ >= data_.size()) return 0;
        const std::size_t n = std::min(count, data_.size() - position_);
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t Write(const void* buffer, std::size_t count) override
    {
        if (mode_ == bmRead) throw rtl::EStreamError("Cannot write to a read-only blob stream");
        // Writing past the end grows the data; after a seek beyond the end, resize fills the gap
        // with zero bytes.
        if (data_.size() < position_ + count) data_.resize(position_ + count);
        std::memcpy(data_.data() + position_, buffer, count);
        position_ += count;
        modified_ = true;
        return count;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        std::int64_t base = 0;
        if (origin == soCurrent) base = static_cast<std::int64_t>(position_);
        if (origin == soEnd) base = static_cast<std::int64_t>(data_.size());
        const std::int64_t p = base + offset;
        // Seeking past the end is allowed; Read then returns 0 until a write extends the data.
        if (p < 0) throw rtl::EStreamError("Invalid stream operation");
        position_ = static_cast<std::size_t>(p);
        return p;
    }
    std::int64_t Size() const override { return static_cast<std::int64_t>(data_.size()); }

private:
    TField* field_;
    TBlobStreamMode mode_;
    std::string data_;
    std::size_t position_ = 0;
    bool modified_ = false;
};

}  // namespace

// ---- Data set ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TDataSet, classes::TComponent)
{
    p.Boolean("Active", &TDataSet::Active, &TDataSet::SetActive, false);
    p.String("Filter", &TDataSet::Filter, &TDataSet::SetFilterText);
    p.Boolean("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false);
    p.Event("BeforeOpen", &TDataSet::BeforeOpen);
    p.Event("AfterOpen", &TDataSet::AfterOpen);
    p.Event("BeforeClose", &TDataSet::BeforeClose);
    p.Event("AfterClose", &TDataSet::AfterClose);
    p.Event("BeforeInsert", &TDataSet::BeforeInsert);
    p.Event("AfterInsert", &TDataSet::AfterInsert);
    p.Event("BeforeEdit", &TDataSet::BeforeEdit);
    p.Event("AfterEdit", &TDataSet::AfterEdit);
    p.Event("BeforePost", &TDataSet::BeforePost);
    p.Event("AfterPost", &TDataSet::AfterPost);
    p.Event("BeforeCancel", &TDataSet::BeforeCancel);
    p.Event("AfterCancel", &TDataSet::AfterCancel);
    p.Event("BeforeDelete", &TDataSet::BeforeDelete);
    p.Event("AfterDelete", &TDataSet::AfterDelete);
    p.Event("BeforeScroll", &TDataSet::BeforeScroll);
    p.Event("AfterScroll", &TDataSet::AfterScroll);
    p.Event("OnFilterRecord", &TDataSet::OnFilterRecord);
    p.Event("OnNewRecord", &TDataSet::OnNewRecord);
}

TDataSet::TDataSet(classes::TComponent* owner) : TComponent(owner), fields_(this), fieldDefs_(this) {}

TDataSet::~TDataSet()
{
    // A descendant has closed the data set (CloseOnDestroy); what is left is the links.
    while (!dataSources_.empty()) {
        // Each source is detached and updates its state, which with no data set becomes
        // dsInactive, so its links go inactive. Fields lose their back pointer before the list is
        // cleared, so none of them reaches the data set being destroyed.
        TDataSource* source = dataSources_.back();
        dataSources_.pop_back();
        source->dataSet_ = nullptr;
        source->UpdateState();
    }
    for (TField* f : fields_) f->dataSet_ = nullptr;
    fields_.Clear();
}

void TDataSet::CloseOnDestroy()
{
    // destroying_ keeps a later SetActive(false) from firing the close events. The close here
    // fires none either, only the state change that reaches the links.
    destroying_ = true;
    if (state_ != dsInactive || IsCursorOpen()) {
        SetState(dsInactive);
        CloseCursor();
    }
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (streamedActive_) SetActive(true);
}

void TDataSet::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComponent::Notification(component, operation);
}

// ---- Opening and closing -------------------------------------------------------------------

void TDataSet::SetActive(bool active)
{
    const auto state = ComponentState();
    // While streaming, Active is only remembered, and Loaded applies it once every property has
    // been read.
    if (state.Contains(classes::csLoading) || state.Contains(classes::csReading)) {
        streamedActive_ = active;
        return;
    }
    if (Active() == active) return;
    const bool quiet = destroying_ || state.Contains(classes::csDestroying);
    if (active) {
        BeforeOpen(this);
        OpenCursor();
        SetState(dsBrowse);
        GW_ASSERT_CONSISTENT();
        RecordsSettled();
        AfterOpen(this);
        if (!IsEmpty()) AfterScroll(this);
    } else {
        if (!quiet) BeforeClose(this);
        // The state goes to dsInactive before the cursor closes, so links stop reading the window
        // before its records are dropped.
        SetState(dsInactive);
        CloseCursor();
        if (!quiet) AfterClose(this);
    }
}

void TDataSet::OpenCursor()
{
    CheckInactive();
    // defaultFields_ is true when the data set had no fields before this open, and the undo then
    // destroys any fields made during it.
    defaultFields_ = fields_.Count() == 0;
    // Opening is a state of its own, so that what must be in place before the first records
    // are read (a record filter) can tell it from closed. The links hear nothing of it: to
    // them the data set is closed until it is open.
    state_ = dsOpening;
    rtl::TScopeExit undo([this] {
        state_ = dsInactive;  // the links never heard it was opening
        CloseCursor();
        // Fields made for this open go too, even when the descendant failed before it
        // counted as open.
        if (defaultFields_) DestroyFields();
        BindFields(false);
    });
    // The steps run in order: the descendant opens, the window is sized to the links and emptied,
    // and the cursor goes to the start. The window is then filled forward, and bof_ is set last
    // because ActivateBuffers clears it. Until Release, any throw closes the cursor and leaves the
    // data set closed.
    InternalOpen();
    internalOpenComplete_ = true;
    UpdateBufferCount();
    ClearBuffers();
    InternalFirst();
    GetNextRecords();
    bof_ = true;
    undo.Release();
}

void TDataSet::CloseCursor()
{
    internalOpenComplete_ = false;
    calcValues_.clear();
    ClearBuffers();
    SetBufferCount(0);
    // InternalClose runs only while the descendant reports its cursor open, so a second close only
    // resets the window.
    if (IsCursorOpen()) InternalClose();
}

void TDataSet::InitFieldDefs() { InternalInitFieldDefs(); }

void TDataSet::CheckActive() const
{
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const
{
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::CheckCanModify() const
{
    if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset", this);
}

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state) return;
    state_ = state;
    // Every state change clears modified_, and the links learn of it through deUpdateState.
    modified_ = false;
    DataEvent(deUpdateState);
}

// ---- Record buffers ------------------------------------------------------------------------

TRecordBuffer TDataSet::AllocRecordBuffer()
{
    // Each buffer gets at least one byte, so a record size of 0 still gives a distinct non-null
    // buffer, which ConsistencyFault requires.
    const int size = std::max(GetRecordSize(), 1);
    auto* buffer = new std::uint8_t[static_cast<std::size_t>(size)];
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    return buffer;
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

void TDataSet::InitRecord(TRecordBuffer buffer)
{
    // Calculated values left from the buffer's previous record are dropped. The bfInserted flag
    // makes SetCurrentRecord treat the buffer like a current record.
    calcValues_.erase(buffer);
    InternalInitRecord(buffer);
    SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    std::memset(buffer, 0, static_cast<std::size_t>(std::max(GetRecordSize(), 1)));
}

void TDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    TBookmark bookmark;
    GetBookmarkData(buffer, bookmark);
    InternalGotoBookmark(bookmark);
}

void TDataSet::GetBookmarkData(TRecordBuffer, TBookmark& bookmark) const { bookmark.clear(); }
void TDataSet::SetBookmarkData(TRecordBuffer, const TBookmark&) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) const { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
void TDataSet::InternalGotoBookmark(const TBookmark&) {}

void TDataSet::SetFieldData(TField*, const TVariant&) { DatabaseError("Cannot modify a read-only dataset", this); }

void TDataSet::InternalPost()
{
    // Only an insert is posted here, and an edit does nothing. The second argument is true for a
    // record begun by Append, whose buffer is flagged bfEOF; the base InternalAddRecord raises the
    // read-only error.
    if (state_ == dsInsert) InternalAddRecord(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
}

void TDataSet::InternalDelete() { DatabaseError("Cannot modify a read-only dataset", this); }

void TDataSet::InternalAddRecord(TRecordBuffer, bool) { DatabaseError("Cannot modify a read-only dataset", this); }

void TDataSet::SetBufferCount(int count)
{
    // The count is kept within 0 to 1024, and an open window keeps one spare buffer beyond it for
    // reading.
    count = std::clamp(count, 0, 1024);
    if (count == bufferCount_) return;
    if (count > bufferCount_) {
        while (static_cast<int>(buffers_.size()) < count + 1) buffers_.push_back(AllocRecordBuffer());
        bufferCount_ = count;
        // A grown window is filled first with records after the last one, then with records before
        // the first. Records read before the first push the others back, so each link's
        // firstRecord_ moves by the same number.
        if (internalOpenComplete_ && recordCount_ > 0) {
            GetNextRecords();
            if (recordCount_ < bufferCount_) AdjustFirstRecords(GetPriorRecords());
        }
        return;
    }
    if (count > 0 && activeRecord_ >= count) {
        // Drop records from the front so that the current one stays in the window.
        const int delta = activeRecord_ - count + 1;
        std::rotate(buffers_.begin(), buffers_.begin() + delta, buffers_.end());
        recordCount_ -= delta;
        activeRecord_ -= delta;
        currentRecord_ = currentRecord_ >= delta ? currentRecord_ - delta : -1;
        AdjustFirstRecords(-delta);
    }
    if (recordCount_ > count) recordCount_ = count;
    if (currentRecord_ >= count) currentRecord_ = -1;
    // Buffers beyond count plus the spare are freed together with their calculated values; a count
    // of 0 frees them all.
    while (static_cast<int>(buffers_.size()) > (count > 0 ? count + 1 : 0)) {
        calcValues_.erase(buffers_.back());
        FreeRecordBuffer(buffers_.back());
        buffers_.pop_back();
    }
    bufferCount_ = count;
    if (count == 0) ClearBuffers();
}

void TDataSet::UpdateBufferCount()
{
    if (!IsCursorOpen()) return;
    // The window is as large as the largest link needs, and never smaller than one record.
    int count = 1;
    for (const TDataSource* source : dataSources_)
        for (const TDataLink* link : source->links_) count = std::max(count, link->bufferCount_);
    SetBufferCount(count);
}

void TDataSet::AdjustFirstRecords(int delta)
{
    if (delta == 0) return;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->links_)
            if (link->active_) link->firstRecord_ = std::max(0, link->firstRecord_ + delta);
}

void TDataSet::ClearBuffers()
{
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

void TDataSet::ActivateBuffers()
{
    // This is the state after the first record of a fill is read: one record in buffer 0, with the
    // cursor on it.
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

void TDataSet::MoveBuffer(int from, int to)
{
    if (from == to) return;
    // Moves one buffer and shifts those between by one place. Example: on [A B C D], MoveBuffer(0,
    // 3) gives [B C D A] and MoveBuffer(3, 0) gives [D A B C].
    auto b = buffers_.begin();
    if (from < to)
        std::rotate(b + from, b + from + 1, b + to + 1);
    else
        std::rotate(b + to, b + from, b + from + 1);
}

void TDataSet::SetCurrentRecord(int index)
{
    if (currentRecord_ == index) return;
    TRecordBuffer buffer = buffers_[static_cast<std::size_t>(index)];
    // The descendant's cursor goes to the buffer's record: by bookmark for a current or inserted
    // record, or to the first or last record for a BOF or EOF placeholder. A currentRecord_ of -1
    // never equals an index, so the move always happens then.
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    }
    currentRecord_ = index;
}

void TDataSet::UpdateCursorPos()
{
    if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord()
{
    TGetMode mode = gmNext;
    if (recordCount_ > 0) {
        // The cursor must stand on the last buffered record before the next one is read.
        SetCurrentRecord(recordCount_ - 1);
        if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    // The record is read into the slot after the last record. Example with bufferCount_ 3 and a
    // full window [A B C | spare]: D goes into the spare, and MoveBuffer(0, 3) gives [B C D | A],
    // with A's buffer now the spare. activeRecord_ keeps its index, which now holds the record
    // after the one it held.
    const bool ok = FetchRecord(buffers_[static_cast<std::size_t>(recordCount_)], mode, true) == grOK;
    if (!ok) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0)
        ActivateBuffers();
    else if (recordCount_ < bufferCount_)
        ++recordCount_;
    else
        MoveBuffer(0, recordCount_);
    currentRecord_ = recordCount_ - 1;
    return true;
}

bool TDataSet::GetPriorRecord()
{
    if (recordCount_ > 0) SetCurrentRecord(0);
    const bool ok = FetchRecord(buffers_[static_cast<std::size_t>(recordCount_)], gmPrior, true) == grOK;
    if (!ok) {
        CursorPosChanged();
        return false;
    }
    // The record read into the spare slot is rotated to the front. With room left, the window
    // grows and activeRecord_ moves up to keep its record. In a full window the last record falls
    // into the spare slot and the active index now holds the record before.
    if (recordCount_ == 0) {
        ActivateBuffers();
    } else {
        MoveBuffer(recordCount_, 0);
        if (recordCount_ < bufferCount_) {
            ++recordCount_;
            ++activeRecord_;
        }
    }
    currentRecord_ = 0;
    return true;
}

int TDataSet::GetNextRecords()
{
    int n = 0;
    while (recordCount_ < bufferCount_ && GetNextRecord()) ++n;
    return n;
}

int TDataSet::GetPriorRecords()
{
    int n = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord()) ++n;
    return n;
}

void TDataSet::Resync(TResyncMode mode)
{
    // The record is read into the spare slot first. Without rmExact, the cursor's record is taken,
    // else the next one, else the prior one; finding none empties the window.
    TRecordBuffer scratch = buffers_[static_cast<std::size_t>(recordCount_)];
    if (mode.Contains(rmExact)) {
        CursorPosChanged();
        if (FetchRecord(scratch, gmCurrent, true) != grOK)
            DatabaseError("Record not found or changed by another user", this);
    } else if (FetchRecord(scratch, gmCurrent, false) != grOK && FetchRecord(scratch, gmNext, false) != grOK &&
               FetchRecord(scratch, gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange);
        RecordsSettled();
        return;
    }
    // The found record goes to the front, and up to count records before it are read, each pushing
    // it back one place. The window is then filled after and before it. Example: bufferCount_ 5
    // with rmCenter gives count 2, so the record ends at index 2 when two records precede it.
    int count = mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    // The links hear of the new window however the refill ends.
    rtl::TScopeExit notify([this] { DataEvent(deDataSetChange); });
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    GetPriorRecords();
    GW_ASSERT_CONSISTENT();
    notify.Release();
    DataEvent(deDataSetChange);
    RecordsSettled();
}

TRecordBuffer TDataSet::ActiveBuffer() const
{
    return buffers_.empty() ? nullptr : buffers_[static_cast<std::size_t>(activeRecord_)];
}

TRecordBuffer TDataSet::GetActiveRecordBuffer() const
{
    switch (state_) {
    // Each state reads its own buffer. Browsing an empty window has none, and dsFilter and
    // dsCalcFields read the buffer set by the walk that entered them.
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsSetKey: return ActiveBuffer();
    case dsFilter: return filterBuffer_;
    case dsCalcFields: return calcBuffer_;
    case dsOldValue: return GetOldValueBuffer();
    default: return nullptr;
    }
}

bool TDataSet::GetFieldData(TField* field, TVariant& value) const
{
    TRecordBuffer buffer = GetActiveRecordBuffer();
    if (buffer == nullptr) return false;
    // Calculated and lookup values come from calcValues_ for the buffer; a stored null is copied
    // out but still answers false.
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        const auto found = calcValues_.find(buffer);
        if (found == calcValues_.end()) return false;
        for (const auto& [f, v] : found->second)
            if (f == field) {
                value = v;
                return !v.IsNull();
            }
        return false;
    }
    return GetFieldData(field, buffer, value);
}

const TVariant* TDataSet::StoredFieldValue(const TField* field) const
{
    TRecordBuffer buffer = GetActiveRecordBuffer();
    if (buffer == nullptr) return nullptr;
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        const auto found = calcValues_.find(buffer);
        if (found == calcValues_.end()) return nullptr;
        for (const auto& [f, v] : found->second)
            if (f == field) return &v;
        return nullptr;
    }
    return StoredFieldValue(field, buffer);
}

// ---- Navigation ----------------------------------------------------------------------------

void TDataSet::First()
{
    CheckBrowseMode();
    BeforeScroll(this);
    ClearBuffers();
    {
        rtl::TScopeExit notify([this] {
            // bof_ is set when the block ends because ActivateBuffers clears it during the fill.
            // The links hear of the new window even when the fill throws.
            bof_ = true;
            DataEvent(deDataSetChange);
        });
        InternalFirst();
        GetNextRecords();
    }
    GW_ASSERT_CONSISTENT();
    RecordsSettled();
    AfterScroll(this);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    BeforeScroll(this);
    ClearBuffers();
    {
        rtl::TScopeExit notify([this] {
            // As in First, but eof_ is set after the fill, and the window is filled backward from
            // the last record.
            eof_ = true;
            DataEvent(deDataSetChange);
        });
        InternalLast();
        GetPriorRecords();
    }
    GW_ASSERT_CONSISTENT();
    RecordsSettled();
    AfterScroll(this);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    // Moving forward at the end, or back at the start, does nothing and fires no scroll events.
    // moved counts the records passed, and is negative going back.
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
    BeforeScroll(this);
    bof_ = false;
    eof_ = false;
    int shift = 0;  // how far the window's contents moved (for the links)
    {
        rtl::TScopeExit notify([&] { DataEvent(deDataSetScroll, nullptr, shift); });
        while (distance > 0) {
            if (activeRecord_ < recordCount_ - 1) {
                ++activeRecord_;
            } else {
                // Within the window only activeRecord_ moves. Past its end, a full window rotates
                // its contents up under the active index (shift -1 for the links). A window with
                // room grows instead, and the active index follows the new record.
                const bool full = recordCount_ == bufferCount_;
                if (!GetNextRecord()) {
                    eof_ = true;
                    break;
                }
                if (full)
                    --shift;
                else
                    ++activeRecord_;
            }
            --distance;
            ++moved;
        }
        while (distance < 0) {
            if (activeRecord_ > 0) {
                --activeRecord_;
            } else {
                // Past the start, the new record is rotated to index 0, so the contents move down
                // (shift +1). With room, GetPriorRecord advanced activeRecord_, and it is taken
                // back to 0.
                const bool full = recordCount_ == bufferCount_;
                if (!GetPriorRecord()) {
                    bof_ = true;
                    break;
                }
                ++shift;
                if (!full) --activeRecord_;
            }
            ++distance;
            --moved;
        }
    }
    GW_ASSERT_CONSISTENT();
    RecordsSettled();
    AfterScroll(this);
    return moved;
}

int TDataSet::RecordCount() const { return Active() ? GetRecordCount() : 0; }

int TDataSet::RecordsRead() const { return Active() ? GetRecordsRead() : 0; }

int TDataSet::RecNo() const { return Active() ? GetRecNo() : -1; }

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const int current = RecNo();
    // Moves only when the current record number is known (above 0); example: going from 7 to 4 is
    // MoveBy(-3).
    if (current > 0 && recNo != current) MoveBy(recNo - current);
}

// ---- Bookmarks and locate ------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    TBookmark bookmark;
    // An empty bookmark stands for no record: the data set is closed, empty or inserting, or the
    // buffer is not a current record.
    if (!Active() || IsEmpty() || state_ == dsInsert) return bookmark;
    TRecordBuffer buffer = ActiveBuffer();
    if (buffer != nullptr && GetBookmarkFlag(buffer) == bfCurrent) GetBookmarkData(buffer, bookmark);
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.empty()) return;
    CheckBrowseMode();
    BeforeScroll(this);
    InternalGotoBookmark(bookmark);
    Resync({rmExact, rmCenter});
    AfterScroll(this);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const { return !bookmark.empty(); }

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    // Empty bookmarks equal each other and sort before any other. Others compare byte by byte,
    // then the shorter first; example: {1,2} against {1,2,3} gives -1.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TDataSet::Locate(const std::string& keyFields, const std::vector<TVariant>& values, TLocateOptions options)
{
    CheckBrowseMode();
    BeforeScroll(this);
    if (!LocateRecord(keyFields, values, options, true)) return false;
    Resync({rmExact, rmCenter});
    AfterScroll(this);
    return true;
}

bool TDataSet::LocateRecord(const std::string& keyFields, const std::vector<TVariant>& values, TLocateOptions options,
                            bool syncCursor)
{
    std::vector<TField*> keys;
    std::size_t start = 0;
    // Example: "Id; Name" gives the fields Id and Name. Empty names between semicolons are
    // skipped, and the count must equal the count of values.
    while (start <= keyFields.size()) {
        std::size_t end = keyFields.find(';', start);
        if (end == std::string::npos) end = keyFields.size();
        const std::string name = rtl::Trim(std::string_view(keyFields).substr(start, end - start));
        if (!name.empty()) keys.push_back(FieldByName(name));
        start = end + 1;
    }
    if (keys.empty() || keys.size() != values.size()) DatabaseError("Invalid number of locate values", this);

    const bool caseInsensitive = options.Contains(loCaseInsensitive);
    const bool partial = options.Contains(loPartialKey);
    const auto matches = [&]() {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const TVariant value = keys[i]->Value();
            const TVariant& key = values[i];
            // A partial key matches a string key as a prefix of the field's text. Any other key,
            // or a null field value, is compared whole by CompareVariants.
            if (partial && key.Type() == TVarType::String && !value.IsNull()) {
                const std::string text = value.AsString();
                if (text.size() < key.Text().size()) return false;
                const std::string head = text.substr(0, key.Text().size());
                if (caseInsensitive ? !rtl::AnsiSameText(head, key.Text()) : head != key.Text()) return false;
            } else if (CompareVariants(value, key, caseInsensitive) != 0) {
                return false;
            }
        }
        return true;
    };

    // Walk the records with the cursor, reading each into the scratch buffer.
    TRecordBuffer scratch = buffers_[static_cast<std::size_t>(recordCount_)];
    const TDataSetState saved = state_;
    TRecordBuffer savedFilter = filterBuffer_;
    bool found = false;
    {
        rtl::TScopeExit restore([&] {
            state_ = saved;
            filterBuffer_ = savedFilter;
        });
        // In dsFilter, fields read from filterBuffer_, so matches() sees each record read into the
        // spare buffer. GetRecord is called directly, so calculated fields are not computed for
        // the records walked.
        state_ = dsFilter;
        filterBuffer_ = scratch;
        CursorPosChanged();
        InternalFirst();
        while (GetRecord(scratch, gmNext, true) == grOK) {
            if (matches()) {
                found = true;
                break;
            }
        }
    }
    // When a match is found and the cursor is to be synced, the cursor stays on the match for
    // Resync(rmExact). Otherwise it is set back on the active record.
    if (!found || !syncCursor) {
        CursorPosChanged();
        UpdateCursorPos();
    }
    return found;
}

// ---- Editing -------------------------------------------------------------------------------

void TDataSet::Edit()
{
    if (InEditMode(state_)) return;
    // Editing an empty window starts an insert instead.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    BeforeEdit(this);
    UpdateCursorPos();
    InternalEdit();
    SetState(dsEdit);
    DataEvent(deRecordChange);
    AfterEdit(this);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    BeforeInsert(this);
    BeforeScroll(this);
}

void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    {
        // A handler that raises leaves no half-made record behind.
        rtl::TScopeExit undo([this] {
            UpdateCursorPos();
            InternalCancel();
            SetState(dsBrowse);
            Resync({});
        });
        OnNewRecord(this);
        undo.Release();
    }
    // SetState cleared modified_, but values set by OnNewRecord count as changes. Clearing it
    // again lets CheckBrowseMode cancel a record nobody edited instead of posting it.
    modified_ = false;
    DataEvent(deDataSetChange);
    GW_ASSERT_CONSISTENT();
    AfterInsert(this);
    AfterScroll(this);
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // The bookmark is taken before the spare buffer moves into the active slot. The new record
    // then stands before the current one, and the records after it move down one place. A full
    // window keeps its count, and its last record falls into the spare slot; in an empty window
    // the new record is flagged bfBOF.
    const TBookmark current = GetBookmark();
    MoveBuffer(recordCount_, activeRecord_);
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    if (recordCount_ == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else
        SetBookmarkData(buffer, current);
    if (recordCount_ < bufferCount_) ++recordCount_;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    // The new record, flagged bfEOF, starts the window alone. The records before it are read in
    // front of it, each moving the active index along, so it ends last and still active.
    ClearBuffers();
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    bof_ = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Post()
{
    // UpdateRecord pulls in the controls' values and raises outside the edit modes; dsSetKey
    // passes it but is then left alone.
    UpdateRecord();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    // Only data fields that a user can write must have a value.
    for (TField* f : fields_)
        if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() && f->IsNull())
            DatabaseError("Field '" + f->DisplayName() + "' must have a value", this);
    InternalPost();
    SetState(dsBrowse);
    Resync({});
    GW_ASSERT_CONSISTENT();
    AfterPost(this);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    BeforeCancel(this);
    // Only a cancelled insert counts as a scroll, because the inserted record leaves the window.
    const bool scrolls = state_ == dsInsert;
    if (scrolls) BeforeScroll(this);
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync({});
    GW_ASSERT_CONSISTENT();
    AfterCancel(this);
    if (scrolls) AfterScroll(this);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting an unsaved insert, or a key being set, cancels it.
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", this);
    DataEvent(deCheckBrowseMode);
    BeforeDelete(this);
    BeforeScroll(this);
    UpdateCursorPos();
    InternalDelete();
    SetState(dsBrowse);
    Resync({});
    GW_ASSERT_CONSISTENT();
    AfterDelete(this);
    AfterScroll(this);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        UpdateRecord();
        // A record with changes is posted and one without is cancelled, so every caller leaves the
        // edit modes behind.
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::UpdateRecord()
{
    if (!InEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    DataEvent(deUpdateRecord);
}

bool TDataSet::HasCalcFields() const
{
    for (const TField* f : fields_)
        if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) return true;
    return false;
}

TGetResult TDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck)
{
    const TGetResult result = GetRecord(buffer, mode, doCheck);
    if (result == grOK) GetCalcFields(buffer);
    return result;
}

void TDataSet::GetCalcFields(TRecordBuffer buffer)
{
    // Asked for every record fetched: a data set without calculated values skips the search.
    if (!calcValues_.empty()) calcValues_.erase(buffer);
    if (!HasCalcFields()) return;
    const TDataSetState saved = state_;
    TRecordBuffer savedBuffer = calcBuffer_;
    const rtl::TScopeExit restore([&] {
        state_ = saved;
        calcBuffer_ = savedBuffer;
    });
    state_ = dsCalcFields;
    calcBuffer_ = buffer;
    CalculateFields();
}

void TDataSet::SetFieldValue(TField* field, const TVariant& value)
{
    if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        if (state_ != dsCalcFields && !InEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
        // In dsCalcFields the active buffer is calcBuffer_, so values go with the record being
        // read. Outside it they go on the active record and announce the change.
        auto& values = calcValues_[GetActiveRecordBuffer()];
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == field; });
        if (it == values.end()) values.emplace_back(field, value);
        else it->second = value;
        if (state_ == dsCalcFields) return;
        DataEvent(deFieldChange, field);
        field->OnChange(field);
        return;
    }
    if (!InEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    if (field->ReadOnly() || field->FieldKind() != fkData)
        DatabaseError("Field '" + field->DisplayName() + "' cannot be modified", this);
    TVariant old;
    // The old value is kept so that an OnValidate that raises puts it back (or null, when there
    // was none) before the exception leaves.
    const bool hadValue = GetFieldData(field, old);
    SetFieldData(field, value);
    if (field->OnValidate) {
        rtl::TScopeExit undo([&] { SetFieldData(field, hadValue ? old : TVariant()); });
        field->OnValidate(field);
        undo.Release();
    }
    DataEvent(deFieldChange, field);
    field->OnChange(field);
}

// ---- Fields --------------------------------------------------------------------------------

void TDataSet::CreateFields()
{
    for (int i = 0; i < fieldDefs_.Count(); ++i) fieldDefs_.Items(i).CreateField(this, this);
}

void TDataSet::DestroyFields()
{
    std::vector<TField*> list(fields_.begin(), fields_.end());
    fields_.Clear();
    for (TField* f : list) {
        f->dataSet_ = nullptr;
        delete f;
    }
}

void TDataSet::BindFields(bool binding)
{
    for (TField* f : fields_) {
        if (!binding || f->FieldKind() != fkData) {
            f->Bind(0);
            continue;
        }
        const int i = fieldDefs_.IndexOf(f->FieldName());
        if (i < 0) DatabaseError("Field '" + f->FieldName() + "' not found", this);
        const TFieldDef& def = fieldDefs_.Items(i);
        // A field's type must equal its definition's, except that a string field may stand over a
        // wide string or fixed char column. Unbound fields, and all fields when not binding, get
        // field number 0.
        if (def.DataType() != f->DataType() &&
            !(f->DataType() == ftString && (def.DataType() == ftWideString || def.DataType() == ftFixedChar)))
            DatabaseError("Type mismatch for field '" + f->DisplayName() + "', expecting: " +
                              FieldTypeDisplayName(f->DataType()) + " actual: " + FieldTypeDisplayName(def.DataType()),
                          this);
        f->Bind(def.FieldNo());
    }
}

// ---- Invariants ----------------------------------------------------------------------------

std::string TDataSet::ConsistencyFault() const
{
    // The invariants: a closed data set buffers nothing. An open one has bufferCount_ plus one
    // distinct non-null buffers and recordCount_ within 0 to bufferCount_. Its active record lies
    // among the records (0 when there are none), and its cursor index runs from -1 to the last
    // record.
    if (state_ == dsInactive) return recordCount_ == 0 ? std::string() : "a closed data set holds buffered records";
    if (bufferCount_ < 1) return "an open data set has no record buffers";
    if (buffers_.size() != static_cast<std::size_t>(bufferCount_) + 1)
        return "the buffer list does not hold one buffer per record plus the scratch buffer";
    if (recordCount_ < 0 || recordCount_ > bufferCount_) return "more buffered records than buffers";
    if (recordCount_ == 0 ? activeRecord_ != 0 : (activeRecord_ < 0 || activeRecord_ >= recordCount_))
        return "the active record is outside the buffered records";
    if (currentRecord_ < -1 || currentRecord_ >= std::max(recordCount_, 1))
        return "the descendant's cursor stands outside the buffered records";
    std::vector<TRecordBuffer> sorted(buffers_);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.front() == nullptr) return "a record buffer is missing";
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return "two slots share one record buffer";
    if (state_ == dsBrowse) {
        if (std::string fault = BrowseFault(); !fault.empty()) return fault;
    }
    // The descendant then checks each buffered current record by its own rules.
    for (int i = 0; i < recordCount_; ++i) {
        TRecordBuffer buffer = buffers_[static_cast<std::size_t>(i)];
        if (GetBookmarkFlag(buffer) != bfCurrent) continue;
        std::string fault = RecordBufferFault(buffer);
        if (!fault.empty()) return "buffered record " + std::to_string(i) + ": " + fault;
    }
    return {};
}

std::string TDataSet::BrowseFault() const
{
    // Counted without reading further: records still to be read lie past a full window.
    const int total = GetRecordsRead();
    // Example: with all 3 records read and room for 10, the window must hold 3; while reading is
    // unfinished it must be full. A negative count skips the check.
    const int expected = GetAllRecordsRead() ? std::min(total, bufferCount_) : bufferCount_;
    if (total >= 0 && recordCount_ != expected)
        return "the window holds " + std::to_string(recordCount_) + " records of " + std::to_string(total) +
               (GetAllRecordsRead() ? "" : " read so far") + " with room for " + std::to_string(bufferCount_);
    std::vector<TBookmark> bookmarks;
    for (int i = 0; i < recordCount_; ++i) {
        TRecordBuffer buffer = buffers_[static_cast<std::size_t>(i)];
        if (GetBookmarkFlag(buffer) != bfCurrent) return "a browsed record is not marked as a current record";
        TBookmark bookmark;
        GetBookmarkData(buffer, bookmark);
        // Records without a bookmark cannot be told apart, so they are not compared.
        if (bookmark.empty()) continue;
        for (const TBookmark& other : bookmarks)
            if (CompareBookmarks(other, bookmark) == 0)
                return "record " + std::to_string(i) + " is buffered twice";
        bookmarks.push_back(std::move(bookmark));
    }
    return {};
}

void TDataSet::CheckConsistency() const
{
    const std::string fault = ConsistencyFault();
    if (!fault.empty()) throw std::logic_error((Name().empty() ? std::string("TDataSet") : Name()) + ": " + fault);
}

// ---- Controls ------------------------------------------------------------------------------

void TDataSet::DisableControls()
{
    // Calls nest. The state at the first call is kept, so the last EnableControls can tell whether
    // the state changed meanwhile.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0) return;
    if (--disableCount_ != 0) return;
    // Links first hear of a changed state, then of the whole window again unless the data set was
    // or is closed. enableEvent_ is deLayoutChange when a layout change or a close was held back.
    if (disableState_ != state_) DataEvent(deUpdateState);
    if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_);
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int distance)
{
    // A change to a data or internal calculated field marks the record modified, even while
    // controls are disabled.
    if (event == deFieldChange && field != nullptr &&
        (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        modified_ = true;
    if (event == dePropertyChange) fieldDefs_.SetUpdated(false);
    if (ControlsDisabled() || state_ == dsBlockRead) {
        if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) enableEvent_ = deLayoutChange;
        return;
    }
    // The sources are copied because a handler may detach one while the event is delivered.
    const std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources) source->DataEvent(event, field, distance);
}

void TDataSet::AddDataSource(TDataSource* source)
{
    if (std::find(dataSources_.begin(), dataSources_.end(), source) == dataSources_.end())
        dataSources_.push_back(source);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source)
{
    std::erase(dataSources_, source);
    UpdateBufferCount();
}

// ---- Filtering and blobs -------------------------------------------------------------------

void TDataSet::SetFiltered(bool filtered) { filtered_ = filtered; }

void TDataSet::SetFilterText(const std::string& text) { filterText_ = text; }

bool TDataSet::FilterAccepts(TRecordBuffer buffer)
{
    // The record is judged under dsFilter, so fields read the buffer being asked about.
    // OnFilterRecord runs only when Filtered is set, and it can refuse the record before any
    // record filter runs.
    if (!FilterAsksRecords()) return true;
    const TDataSetState saved = state_;
    TRecordBuffer savedBuffer = filterBuffer_;
    rtl::TScopeExit restore([&] {
        state_ = saved;
        filterBuffer_ = savedBuffer;
    });
    state_ = dsFilter;
    filterBuffer_ = buffer;
    if (filtered_ && OnFilterRecord) {
        bool accept = true;
        OnFilterRecord(this, accept);
        if (!accept) return false;
    }
    // askingFilters_ keeps RecordFiltersChanged from refreshing while a filter is asked. Each
    // filter is held through a copied shared_ptr, so one that removes itself stays alive while it
    // runs.
    ++askingFilters_;
    rtl::TScopeExit asked([this] { --askingFilters_; });
    // A filter may remove itself (or another) while asked: ask from a copy.
    if (recordFilters_.size() == 1) {
        const auto filter = recordFilters_.front().second;
        return (*filter)(*this);
    }
    const auto filters = recordFilters_;
    for (const auto& [handle, filter] : filters)
        if (!(*filter)(*this)) return false;
    return true;
}

TRecordFilterHandle TDataSet::AddRecordFilter(TRecordFilter filter)
{
    if (!filter) throw std::invalid_argument("AddRecordFilter: no filter");
    // A counter that comes round to 0 is advanced once more, so 0 never names a filter and
    // RemoveRecordFilter can refuse it.
    const TRecordFilterHandle handle = ++lastFilterHandle_ == 0 ? ++lastFilterHandle_ : lastFilterHandle_;
    recordFilters_.emplace_back(handle, std::make_shared<const TRecordFilter>(std::move(filter)));
    // If refreshing for the new filter throws, the filter is removed again and the data set
    // refreshed without it.
    rtl::TScopeExit undo([&] {
        std::erase_if(recordFilters_, [handle](const auto& f) { return f.first == handle; });
        RecordFiltersChanged();
    });
    RecordFiltersChanged();
    undo.Release();
    return handle;
}

bool TDataSet::RemoveRecordFilter(TRecordFilterHandle handle)
{
    const auto it = std::find_if(recordFilters_.begin(), recordFilters_.end(),
                                 [handle](const auto& f) { return f.first == handle; });
    if (handle == 0 || it == recordFilters_.end()) return false;
    recordFilters_.erase(it);
    RecordFiltersChanged();
    return true;
}

void TDataSet::RecordFiltersChanged()
{
    if (!Active() || askingFilters_ != 0) return;
    // A changed filter set re-reads from the first record after any edit is posted or cancelled. A
    // closed data set, or a call from inside a filter, does nothing.
    CheckBrowseMode();
    First();
}

std::unique_ptr<TBlobStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    // Reading works in any state; writing needs an edit mode because the stream stores into the
    // field when it is destroyed.
    if (mode != bmRead && !InEditMode(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    return std::make_unique<TMemoryBlobStream>(field, mode);
}

// ---- Data source ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TDataSource, classes::TComponent)
{
    p.Boolean("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true);
    p.Component<TDataSet>("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    p.Boolean("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true);
    p.Event("OnStateChange", &TDataSource::OnStateChange);
    p.Event("OnDataChange", &TDataSource::OnDataChange);
    p.Event("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(classes::TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    while (!links_.empty()) links_.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_) return;
    if (dataSet_ != nullptr) {
        dataSet_->RemoveDataSource(this);
        RemoveFreeNotification(dataSet_);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->AddDataSource(this);
        // The free notification makes Notification clear dataSet_ when that data set is destroyed
        // first.
        FreeNotification(dataSet_);
    }
    UpdateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    UpdateState();
}

void TDataSource::Edit()
{
    if (autoEdit_ && state_ == dsBrowse && dataSet_ != nullptr) dataSet_->Edit();
}

void TDataSource::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == classes::opRemove && component == dataSet_) {
        dataSet_->RemoveDataSource(this);
        dataSet_ = nullptr;
        UpdateState();
    }
}

void TDataSource::UpdateState()
{
    TDataSetState state = enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive;
    // A data set still opening looks closed to links, so they start reading only once it is open.
    if (state == dsOpening) state = dsInactive;  // the links see it once it is open
    if (state == state_) return;
    state_ = state;
    NotifyLinks(deUpdateState, nullptr, 0);
    OnStateChange(this);
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int distance)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive) return;
    NotifyLinks(event, field, distance);
    switch (event) {
    case deFieldChange:
    case deRecordChange: OnDataChange(this, field); break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: OnDataChange(this, nullptr); break;
    case deUpdateRecord: OnUpdateData(this); break;
    default: break;
    }
}

void TDataSource::NotifyLinks(TDataEvent event, TField* field, int distance)
{
    // Links are called from a copy, and one removed by an earlier link's handler is skipped.
    const std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, field, distance);
}

void TDataSource::AddLink(TDataLink* link)
{
    links_.push_back(link);
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

void TDataSource::RemoveLink(TDataLink* link)
{
    std::erase(links_, link);
    if (dataSet_ != nullptr) dataSet_->UpdateBufferCount();
}

// ---- Data links ----------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == dataSource_) return;
    if (dataSource_ != nullptr) dataSource_->RemoveLink(this);
    dataSource_ = source;
    if (dataSource_ != nullptr) dataSource_->AddLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool readOnly)
{
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    UpdateState();
}

void TDataLink::SetBufferCount(int count)
{
    count = std::max(count, 1);
    if (count == bufferCount_) return;
    bufferCount_ = count;
    // The range is fitted to the new count, then fitted again after the data set may have resized
    // its window and moved firstRecord_.
    if (TDataSet* ds = DataSet(); ds != nullptr && active_) {
        UpdateRange();
        ds->UpdateBufferCount();
        UpdateRange();
    }
}

void TDataLink::UpdateRange()
{
    const TDataSet* ds = DataSet();
    if (ds == nullptr) return;
    // The current record stays among this link's records, which start as early as the data
    // set's window allows.
    const int active = ds->activeRecord_;
    // Example: with the active record at 7, a link count of 3 and 10 records in a window of 10,
    // low is 5 and high is 7, so firstRecord_ stays between 5 and 7.
    const int low = std::max(active - bufferCount_ + 1, 0);
    const int high = std::clamp(std::max(ds->recordCount_, ds->bufferCount_) - bufferCount_, 0, active);
    firstRecord_ = std::clamp(firstRecord_, low, std::max(low, high));
}

int TDataLink::RecordCount() const
{
    const TDataSet* ds = DataSet();
    if (ds == nullptr || !active_) return 0;
    // The link sees the window's records from firstRecord_, at most its own count; ActiveRecord
    // below is counted from firstRecord_ as well.
    return std::clamp(ds->recordCount_ - firstRecord_, 0, bufferCount_);
}

int TDataLink::ActiveRecord() const
{
    const TDataSet* ds = DataSet();
    if (ds == nullptr || !active_ || ds->state_ == dsSetKey) return 0;
    return ds->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int index)
{
    TDataSet* ds = DataSet();
    if (ds == nullptr || !active_ || ds->state_ == dsSetKey) return;
    const int record = index + firstRecord_;
    // An index outside the buffered records is ignored.
    if (record < 0 || record >= std::max(ds->recordCount_, 1)) return;
    ds->activeRecord_ = record;
}

bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
    // The result says whether the data set is now in an edit mode, not whether Edit was asked for.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // updating_ keeps RecordChanged from firing while UpdateData writes a control's value back,
    // which raises deFieldChange on the same record.
    updating_ = true;
    rtl::TScopeExit done([this] { updating_ = false; });
    UpdateData();
}

bool TDataLink::ExecuteAction(classes::TBasicAction* action) { return classes::ExecuteActionOn(action, dataSource_); }

bool TDataLink::UpdateAction(classes::TBasicAction* action) { return classes::UpdateActionOn(action, dataSource_); }

void TDataLink::UpdateState()
{
    const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    SetActive(state != dsInactive);
    SetEditing(InEditMode(state) && !readOnly_);
}

void TDataLink::SetActive(bool active)
{
    if (active_ == active) return;
    active_ = active;
    firstRecord_ = 0;
    if (active) UpdateRange();
    ActiveChanged();
}

void TDataLink::SetEditing(bool editing)
{
    if (editing_ == editing) return;
    editing_ = editing;
    EditingChanged();
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int distance)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(field);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        int count = 0;
        if (TDataSet* ds = DataSet(); ds != nullptr && ds->state_ != dsSetKey) {
            // The link's view first moves with the window's contents (distance), then just far
            // enough to hold the active record. Example: firstRecord_ 2, count 3, distance -1 and
            // active 4 give first 1 and last 3, so count is 1 and firstRecord_ becomes 2.
            // DataSetScrolled(1) is then told that the view moved one record.
            const int active = ds->activeRecord_;
            const int first = firstRecord_ + distance;
            const int last = first + bufferCount_ - 1;
            if (active > last)
                count = active - last;
            else if (active < first)
                count = active - first;
            firstRecord_ = std::max(first + count, 0);
        }
        if (event == deDataSetChange)
            DataSetChanged();
        else if (event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deRecordCountChange: RecordCountChanged(); break;
    case deFocusControl: {
        TField* f = field;
        FocusControl(f);
        break;
    }
    default: break;
    }
}

// ---- Field data link -----------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& name)
{
    if (fieldName_ == name) return;
    fieldName_ = name;
    UpdateField();
}

void TFieldDataLink::UpdateField()
{
    TField* field = nullptr;
    // The field is looked up only while the link is active, and a change of field is reported as a
    // change of the whole record.
    if (Active() && !fieldName_.empty()) field = DataSet()->FieldByName(fieldName_);
    if (field != field_) {
        field_ = field;
        RecordChanged(nullptr);
    }
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ != nullptr && field_->CanModify(); }

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { OnEditingChange(this); }

void TFieldDataLink::FocusControl(TField*& field)
{
    if (field != nullptr && field == field_ && control_ != nullptr) {
        field = nullptr;
        OnFocusRequest(this);
    }
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field)
{
    // Only a change to this link's field, or to the whole record (null), clears modified_ and is
    // passed on.
    if (field == nullptr || field == field_) {
        modified_ = false;
        OnDataChange(this);
    }
}

void TFieldDataLink::UpdateData()
{
    // Values are written back only when the control marked a change; the mark is cleared even when
    // there is no field.
    if (!modified_) return;
    if (field_ != nullptr) OnUpdateData(this);
    modified_ = false;
}

}  // namespace db

/*
 * Rows live in rows_ keyed by an id that never repeats, while ids_ holds those ids in record order
 * and cursor_ indexes ids_, using -1 for before the first record and the count for after the last.
 * A record buffer holds only a Header (id and bookmark flag), so each GetFieldData looks the
 * values up by id. Edits and inserts go into the edit_ copy tied to editBuffer_, and InternalPost
 * writes that copy back or inserts it under a new id. Columns and rows must be set before Open,
 * and InternalEdit or InternalInitRecord must run before SetFieldData.
 */
#pragma once
// A small editable data set over rows held in memory: a descendant of TDataSet written the way
// the ODBC query data set will be (record buffers with a bookmark and flag, a cursor, posting
// and deleting), so the base's contract is tested without a database.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"

namespace dbtest {

struct MemColumn {
    std::string name;
    db::TFieldType type;
    int size = 0;
    // Passed to the field defs as the required flag.
    bool required = false;
};

class TMemDataSet : public db::TDataSet {
public:
    explicit TMemDataSet(classes::TComponent* owner = nullptr) : TDataSet(owner) {}
    // The close runs here because, once the base destructor is running, the derived overrides it
    // needs can no longer be called.
    ~TMemDataSet() override { CloseOnDestroy(); }

    // Read only at open by InternalInitFieldDefs; a change takes effect at the next open.
    std::vector<MemColumn> columns;
    bool readOnly = false;

    // Values are indexed by FieldNo - 1, so their order follows columns. nextId_ only grows, so an
    // id left in an old bookmark never matches a later row.
    void AddRow(std::vector<db::TVariant> values)
    {
        ids_.push_back(nextId_);
        rows_.push_back({nextId_++, std::move(values)});
    }
    // Rows in record order, as stored.
    std::vector<std::vector<db::TVariant>> Rows() const
    {
        std::vector<std::vector<db::TVariant>> out;
        for (long long id : ids_) out.push_back(Find(id)->values);
        return out;
    }
    // Returns the raw cursor, including -1 and the count at the two ends.
    int Position() const { return cursor_; }

protected:
    // The whole record buffer; flag holds a TBookmarkFlag as an int.
    struct Header {
        long long id;
        int flag;
    };

    int GetRecordSize() const override { return sizeof(Header); }
    // The loop skips records the filter rejects and keeps moving the same way; a rejected
    // gmCurrent becomes gmNext. Example: with 3 records and the cursor at 2, gmNext sets the
    // cursor to 3 and returns grEOF.
    db::TGetResult GetRecord(db::TRecordBuffer buffer, db::TGetMode mode, bool) override
    {
        const int count = static_cast<int>(ids_.size());
        for (;;) {
            if (mode == db::gmNext) {
                if (cursor_ >= count - 1) {
                    cursor_ = count;
                    return db::grEOF;
                }
                ++cursor_;
            } else if (mode == db::gmPrior) {
                if (cursor_ <= 0) {
                    cursor_ = -1;
                    return db::grBOF;
                }
                --cursor_;
            } else if (cursor_ < 0 || cursor_ >= count) {
                return cursor_ < 0 ? db::grBOF : db::grEOF;
            }
            auto* h = reinterpret_cast<Header*>(buffer);
            h->id = ids_[static_cast<std::size_t>(cursor_)];
            h->flag = db::bfCurrent;
            // The header is filled in first because the filter reads the record through this
            // buffer.
            if (FilterAccepts(buffer)) return db::grOK;
            if (mode == db::gmCurrent) mode = db::gmNext;
        }
    }
    // Fields are created only when none are persistent; the cursor starts before the first record,
    // so the first gmNext lands on row 0.
    void InternalOpen() override
    {
        InternalInitFieldDefs();
        if (DefaultFields()) CreateFields();
        BindFields(true);
        open_ = true;
        cursor_ = -1;
    }
    void InternalClose() override
    {
        BindFields(false);
        // Only the fields created at open are destroyed.
        if (DefaultFields()) DestroyFields();
        open_ = false;
    }
    bool IsCursorOpen() const override { return open_; }
    void InternalInitFieldDefs() override
    {
        FieldDefs().Clear();
        for (const MemColumn& c : columns) FieldDefs().Add(c.name, c.type, c.size, c.required);
    }
    // Both ends sit just outside the rows, so the next gmNext or gmPrior fetches the first or last
    // record.
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = static_cast<int>(ids_.size()); }
    // A bookmark is the raw bytes of the row id.
    void GetBookmarkData(db::TRecordBuffer buffer, db::TBookmark& bookmark) const override
    {
        const auto* h = reinterpret_cast<const Header*>(buffer);
        bookmark.resize(sizeof h->id);
        std::memcpy(bookmark.data(), &h->id, sizeof h->id);
    }
    void SetBookmarkData(db::TRecordBuffer buffer, const db::TBookmark& bookmark) override
    {
        std::memcpy(&reinterpret_cast<Header*>(buffer)->id, bookmark.data(), sizeof(long long));
    }
    db::TBookmarkFlag GetBookmarkFlag(db::TRecordBuffer buffer) const override
    {
        return static_cast<db::TBookmarkFlag>(reinterpret_cast<const Header*>(buffer)->flag);
    }
    void SetBookmarkFlag(db::TRecordBuffer buffer, db::TBookmarkFlag flag) override
    {
        reinterpret_cast<Header*>(buffer)->flag = flag;
    }
    void InternalGotoBookmark(const db::TBookmark& bookmark) override
    {
        long long id = 0;
        std::memcpy(&id, bookmark.data(), sizeof id);
        const auto it = std::find(ids_.begin(), ids_.end(), id);
        // An id that is no longer present leaves the cursor past the end.
        cursor_ = it == ids_.end() ? static_cast<int>(ids_.size()) : static_cast<int>(it - ids_.begin());
    }
    using TDataSet::GetFieldData;
    // Returns false for null while still setting value.
    bool GetFieldData(db::TField* field, db::TRecordBuffer buffer, db::TVariant& value) const override
    {
        const auto* h = reinterpret_cast<const Header*>(buffer);
        const std::size_t col = static_cast<std::size_t>(field->FieldNo() - 1);
        // Only the record being edited reads the edit's values: a grid reading its other rows
        // (moving the active record to paint them) sees what they hold.
        if ((State() == db::dsEdit || State() == db::dsInsert) && buffer == editBuffer_) {
            value = edit_[col];
        } else {
            // Buffers with any other flag, such as an insert placeholder, have no stored row to
            // read.
            if (h->flag != db::bfCurrent) return false;
            const Row* row = Find(h->id);
            if (row == nullptr) return false;
            value = row->values[col];
        }
        return !value.IsNull();
    }
    // Writes only to edit_, whatever the buffer, so the edit copy must already be filled.
    void SetFieldData(db::TField* field, const db::TVariant& value) override
    {
        edit_[static_cast<std::size_t>(field->FieldNo() - 1)] = value;
    }
    bool GetCanModify() const override { return !readOnly; }
    int GetRecordCount() const override { return static_cast<int>(ids_.size()); }
    // Gives the 1-based position of the active row's id, or -1 when there is no active buffer or
    // the id has been deleted.
    int GetRecNo() const override
    {
        const db::TRecordBuffer b = GetActiveRecordBuffer();
        if (b == nullptr) return -1;
        const auto* h = reinterpret_cast<const Header*>(b);
        const auto it = std::find(ids_.begin(), ids_.end(), h->id);
        return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin()) + 1;
    }
    void InternalInitRecord(db::TRecordBuffer buffer) override
    {
        TDataSet::InternalInitRecord(buffer);
        // A new record starts with one null value per column.
        edit_.assign(columns.size(), db::TVariant());
        editBuffer_ = buffer;
    }
    void InternalEdit() override
    {
        editBuffer_ = ActiveBuffer();
        edit_ = Find(reinterpret_cast<const Header*>(editBuffer_)->id)->values;
    }
    // An edit replaces the row's values in place. An insert gets a new id: bfBOF puts it first,
    // bfInserted puts it before the id held in the buffer, and anything else puts it last.
    // Example: with ids [1,2,3], an insert at id 2 gives [1,4,2,3] and a cursor of 1.
    void InternalPost() override
    {
        auto* h = reinterpret_cast<Header*>(ActiveBuffer());
        if (State() == db::dsEdit) {
            const_cast<Row*>(Find(h->id))->values = edit_;
            return;
        }
        const long long id = nextId_++;
        rows_.push_back({id, edit_});
        std::size_t at = ids_.size();
        if (h->flag == db::bfBOF) at = 0;
        if (h->flag == db::bfInserted) {
            const auto it = std::find(ids_.begin(), ids_.end(), h->id);
            at = static_cast<std::size_t>(it - ids_.begin());
        }
        ids_.insert(ids_.begin() + static_cast<long>(at), id);
        cursor_ = static_cast<int>(at);
    }
    // The cursor is clamped to the new last index, so deleting the last row moves back one place,
    // and deleting the only row leaves the cursor at -1.
    void InternalDelete() override
    {
        const long long id = reinterpret_cast<const Header*>(ActiveBuffer())->id;
        std::erase(ids_, id);
        std::erase_if(rows_, [&](const Row& r) { return r.id == id; });
        if (cursor_ >= static_cast<int>(ids_.size())) cursor_ = static_cast<int>(ids_.size()) - 1;
    }

private:
    struct Row {
        long long id;
        std::vector<db::TVariant> values;
    };
    // A linear search over every stored row, in storage order.
    const Row* Find(long long id) const
    {
        for (const Row& r : rows_)
            if (r.id == id) return &r;
        return nullptr;
    }

    std::vector<Row> rows_;
    std::vector<long long> ids_;
    std::vector<db::TVariant> edit_;
    db::TRecordBuffer editBuffer_ = nullptr;  // the buffer of the record edited or inserted
    // Starts at 1 and is never reused.
    long long nextId_ = 1;
    int cursor_ = -1;
    bool open_ = false;
};

// A link that records what it was told, like a grid or an edit control would react.
class TRecordingLink : public db::TDataLink {
public:
    // Holds one entry per notification, in the order received, so a test can compare the whole
    // sequence.
    std::vector<std::string> events;
    // Sums every distance, so it gives the net movement across all scrolls.
    int scrolled = 0;

protected:
    void ActiveChanged() override { events.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { events.push_back("changed"); }
    void DataSetScrolled(int distance) override
    {
        scrolled += distance;
        events.push_back("scrolled");
    }
    void LayoutChanged() override { events.push_back("layout"); }
    void RecordChanged(db::TField* field) override
    {
        // A null field means the whole record changed.
        events.push_back(field != nullptr ? "field:" + field->FieldName() : "record");
    }
    void EditingChanged() override { events.push_back(Editing() ? "editing" : "browsing"); }
    void UpdateData() override { events.push_back("update"); }
};

}  // namespace dbtest

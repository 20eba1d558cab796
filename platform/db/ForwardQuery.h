#pragma once
// A query read once, from its first row to its last: for a writer that walks a whole result
// and must not hold it (the page export), while the browsing data sets keep theirs.
//
// Promises: it holds the rows of two reading steps at most, so its memory does not grow with
// the result: the step the program goes through, and the next one, which the connection's
// worker reads meanwhile (ReadRows into a second row store, emptied before each step, at most
// RowsPerRead rows; the step after the first, read on while CountRecords waits for the server,
// at most RowsWhileCounting rows, and no part of it begun past BytesWhileCounting). Reading and
// going through the rows thus take place at the same time; the step read ahead is taken, or its
// error raised, when the program wants its first row. The fields, their types and values are
// those an ADO query of the same statement and EnableBCD shows (the same description and the
// same reading of the rows). It moves forward only: Next reads on; First goes back to the
// first row, running the statement again once rows have been dropped; Prior, Last and
// bookmarks are not served ("Operation not allowed on a unidirectional dataset"). RecordCount
// is -1 (it cannot tell before the end); CountRecords asks the server for the count of the
// statement's rows. Read-only, like the ADO data sets.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/AdoConnection.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/StringList.h"

namespace db {

class TLink;
class TRowStore;

class TForwardQuery : public TDataSet {
    GW_CLASS(TForwardQuery)

public:
    explicit TForwardQuery(classes::TComponent* owner);
    ~TForwardQuery() override;

    TADOConnection* Connection() const noexcept { return connection_; }
    void SetConnection(TADOConnection* connection);
    bool EnableBCD() const noexcept { return enableBCD_; }
    void SetEnableBCD(bool enable);
    // The statement's lines; changing them closes the query.
    rtl::TStringList* SQL() const noexcept { return sql_.get(); }

    // The rows the statement answers: "SELECT COUNT(*)" over it on the server (at the first
    // step, on a second connection opened for it while this one reads on, up to
    // RowsWhileCounting rows ahead; else, or when none opens, on the reading's own); where the server will not take
    // the statement inside another one, a second reading of it counted row by row. Does not
    // move this query.
    long long CountRecords();

    // The most rows one reading step brings, and the rows held now: those gone through, and
    // while the next step is read, the most it may bring (never more than two steps). Each
    // step is a call through the connection's thread, whose hand-over costs more than the
    // fetches of a few rows on a busy machine.
    static constexpr std::size_t RowsPerRead = 8192;
    // The most rows of the step after the first, read while a second connection counts, and
    // the bytes past which no further part of it is read (wide rows must not take eight steps'
    // memory; the step's first part is read whatever its size, as any step is).
    static constexpr std::size_t RowsWhileCounting = 8 * RowsPerRead;
    static constexpr std::size_t BytesWhileCounting = std::size_t{16} << 20;
    std::size_t RowsHeld() const noexcept;
    using TDataSet::StoredFieldValue;

    void Notification(classes::TComponent* component, classes::TOperation operation) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return cursor_ != nullptr; }
    void InternalInitFieldDefs() override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    using TDataSet::GetFieldData;
    bool GetFieldData(TField* field, TRecordBuffer buffer, TVariant& value) const override;
    const TVariant* StoredFieldValue(const TField* field, TRecordBuffer buffer) const override;
    bool GetCanModify() const override { return false; }

private:
    struct TCursor;
    std::string CommandText() const;
    // Runs the statement and describes its result; nothing read yet.
    std::shared_ptr<TCursor> Execute() const;
    // Makes the next step's rows those gone through (taking the step read ahead, else reading
    // it now) and starts reading the one after; false when none came (the rows held stay).
    bool ReadStep();
    // Starts reading the next step on the connection's worker, when rows are left and the
    // connection is free; TakeAhead waits for it and raises what stopped it.
    void StartAhead();
    // The first step held, the next being read (on a connection still there).
    bool ReadingFirstSteps() const noexcept;
    void TakeAhead();
    // Counts the rows of a second run of the statement, read and dropped a step at a time.
    long long CountHere();
    // Reads a step's rows into `rows` on the connection's worker.
    static void ReadStepRows(TLink& link, TCursor& cursor, TRowStore& rows, std::size_t limit);
    void Release() noexcept;

    TADOConnection* connection_ = nullptr;
    bool enableBCD_ = true;
    std::unique_ptr<rtl::TStringList> sql_;
    std::shared_ptr<TCursor> cursor_;
    std::size_t next_ = 0;       // the row of the store the next record comes from
    bool storeFromStart_ = true;  // the store still holds the result's first row
};

}  // namespace db

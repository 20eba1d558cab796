#include "platform/db/Recordset.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include <sys/mman.h>

#include "platform/db/CursorReading.h"
#include "platform/db/DbErrors.h"
#include "platform/db/OdbcConnection.h"
#include "platform/db/embedded/EmbeddedLink.h"
#include "platform/rtl/Memory.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

// Blocks grow from small (a short result stays small) to large; large blocks are aligned to
// and marked for huge pages, so that filling them does not fault in every 4 KiB page.
constexpr std::size_t kFirstBlockSize = std::size_t{64} << 10;
constexpr std::size_t kLargestBlockSize = std::size_t{4} << 20;
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;
// Spare blocks are one huge page each: the thread that makes them is back within the time it
// takes to fault one in once the thread it waits for is done.
constexpr std::size_t kSpareBlockSize = kHugePageSize;

// Large blocks are mapped on their own, aligned to the huge page size and marked for huge
// pages, so that filling them does not fault in every 4 KiB page; small ones come from the heap.
std::shared_ptr<std::uint8_t> SharedBlock(std::size_t size)
{
    if (size < kHugePageSize) {
        void* block = std::malloc(size);
        if (block == nullptr) throw std::bad_alloc();
        return std::shared_ptr<std::uint8_t>(static_cast<std::uint8_t*>(block), [](std::uint8_t* b) { std::free(b); });
    }
    const std::size_t mapped = size + kHugePageSize;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    auto* const start = static_cast<std::uint8_t*>(area);
    const std::size_t lead = (kHugePageSize - reinterpret_cast<std::uintptr_t>(start) % kHugePageSize) % kHugePageSize;
    if (lead > 0) munmap(start, lead);
    if (mapped - lead > size) munmap(start + lead + size, mapped - lead - size);
    std::uint8_t* const block = start + lead;
    madvise(block, size, MADV_HUGEPAGE);  // only advice: without it, plain pages
    return std::shared_ptr<std::uint8_t>(block, [size](std::uint8_t* b) { munmap(b, size); });
}

std::uint64_t GetVarint(const std::uint8_t*& p)
{
    std::uint64_t v = 0;
    int shift = 0;
    for (;;) {
        const std::uint8_t b = *p++;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return v;
        shift += 7;
    }
}

std::uint64_t ZigZag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t UnZigZag(std::uint64_t v)
{
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// The 8 bytes of a date-time value that is a text instead (AddDateText): a NaN no date
// conversion makes (they make the plain NaN, if any), its text following.
constexpr std::uint64_t kDateTextMark = 0x7FF8'6461'7465'7478ull;

bool IsDateText(const std::uint8_t* p)
{
    std::uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits == kDateTextMark;
}

}  // namespace

TStorage StorageOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return TStorage::Integer;
    case ftBoolean: return TStorage::Boolean;
    case ftFloat:
    case ftCurrency: return TStorage::Float;
    case ftBCD: return TStorage::Decimal;
    case ftDate:
    case ftTime:
    case ftDateTime: return TStorage::DateTime;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob: return TStorage::Bytes;
    default: return TStorage::Text;
    }
}

TRecordsetColumn ColumnFromOdbc(const TOdbcColumn& column, bool enableBCD)
{
    TRecordsetColumn c;
    c.name = column.name;
    c.adoType = SqlTypeToDataType(column.sqlType, column.isUnsigned);
    c.fieldType = DataTypeToFieldType(c.adoType, enableBCD);
    if (c.fieldType == ftUnknown) c.fieldType = ftString;
    c.required = !column.nullable;
    const int size = column.size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(column.size);
    switch (c.fieldType) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftBytes:
    case ftVarBytes: c.size = size; break;
    case ftBCD:
        c.size = column.decimalDigits;
        c.precision = size;
        break;
    case ftFloat: c.precision = size; break;
    default: break;
    }
    c.storage = StorageOf(c.fieldType);
    c.sqlType = column.sqlType;
    c.declaredSize = column.size;
    return c;
}

// ---- Row store -----------------------------------------------------------------------------

TRowStore::TRowStore(std::vector<TStorage> columns)
    : columns_(std::move(columns)), bitmapBytes_((columns_.size() + 7) / 8)
{
    Begin();
}

void TRowStore::Begin()
{
    rowSize_ = 0;
    column_ = 0;
}

// Room for `n` more bytes of the row being added, which is written straight into the last
// block (its null bitmap first); a row that outgrows the block moves to a new one.
std::uint8_t* TRowStore::Room(std::size_t n)
{
    const std::size_t bitmap = rowSize_ == 0 ? bitmapBytes_ : 0;
    if (blocks_.empty() || blockUsed_ + rowSize_ + bitmap + n > blockSizes_.back()) {
        const std::size_t next = blocks_.empty() ? kFirstBlockSize : std::min(blockSizes_.back() * 2, kLargestBlockSize);
        std::size_t blockSize = std::max(next, rowSize_ + bitmap + n);
        std::shared_ptr<std::uint8_t> block;
        if (!spares_.empty() && rowSize_ + bitmap + n <= kSpareBlockSize) {
            block = std::move(spares_.back());
            spares_.pop_back();
            blockSize = kSpareBlockSize;
        } else {
            block = SharedBlock(blockSize);
        }
        if (rowSize_ > 0) std::memcpy(block.get(), blocks_.back().get() + blockUsed_, rowSize_);
        blocks_.push_back(std::move(block));
        blockSizes_.push_back(blockSize);
        blockUsed_ = 0;
    }
    std::uint8_t* row = blocks_.back().get() + blockUsed_;
    if (rowSize_ == 0) {
        std::memset(row, 0, bitmapBytes_);
        rowSize_ = bitmapBytes_;
    }
    return row + rowSize_;
}

void TRowStore::AddNull()
{
    Room(0);
    blocks_.back().get()[blockUsed_ + static_cast<std::size_t>(column_) / 8] |=
        static_cast<std::uint8_t>(1u << (column_ % 8));
    ++column_;
}

namespace {

std::size_t WriteVarint(std::uint8_t* out, std::uint64_t v)
{
    std::size_t n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(v);
    return n;
}

constexpr std::size_t kLongestVarint = 10;

}  // namespace

void TRowStore::AddInteger(std::int64_t value)
{
    rowSize_ += WriteVarint(Room(kLongestVarint), ZigZag(value));
    ++column_;
}

void TRowStore::AddBoolean(bool value)
{
    *Room(1) = value ? 1 : 0;
    ++rowSize_;
    ++column_;
}

void TRowStore::AddFloat(double value)
{
    std::memcpy(Room(sizeof value), &value, sizeof value);
    rowSize_ += sizeof value;
    ++column_;
}

void TRowStore::AddText(std::string_view value)
{
    std::uint8_t* p = Room(kLongestVarint + value.size());
    const std::size_t n = WriteVarint(p, value.size());
    if (!value.empty()) std::memcpy(p + n, value.data(), value.size());
    rowSize_ += n + value.size();
    ++column_;
}

void TRowStore::AddDateText(std::string_view value)
{
    std::uint8_t* p = Room(sizeof kDateTextMark + kLongestVarint + value.size());
    std::memcpy(p, &kDateTextMark, sizeof kDateTextMark);
    const std::size_t n = WriteVarint(p + sizeof kDateTextMark, value.size());
    if (!value.empty()) std::memcpy(p + sizeof kDateTextMark + n, value.data(), value.size());
    rowSize_ += sizeof kDateTextMark + n + value.size();
    ++column_;
}

void TRowStore::AddValue(const TVariant& value)
{
    if (value.IsNull()) {
        AddNull();
        return;
    }
    switch (columns_[static_cast<std::size_t>(column_)]) {
    case TStorage::Integer: AddInteger(value.AsInt64()); break;
    case TStorage::Boolean: AddBoolean(value.AsBoolean()); break;
    case TStorage::Float: AddFloat(value.AsFloat()); break;
    case TStorage::DateTime:
        // A value read as the text it is (AddDateText) is kept so.
        value.Type() == TVarType::String ? AddDateText(value.AsString()) : AddFloat(value.AsDateTime());
        break;
    case TStorage::Decimal: AddText(value.AsDecimalText()); break;
    case TStorage::Text: AddText(value.AsString()); break;
    case TStorage::Bytes: AddText(value.Text()); break;
    }
}

void TRowStore::EndRow()
{
    if (column_ != ColumnCount()) throw std::logic_error("TRowStore: a row needs one value per column");
    std::uint8_t* row = Room(0) - rowSize_;
    blockUsed_ += rowSize_;
    rowBytes_ += rowSize_;
    const std::size_t at = firstRow_ + rowsHeld_;
    const std::size_t part = at / kIndexPart - firstRow_ / kIndexPart;
    if (part == indexParts_.size()) indexParts_.push_back(std::shared_ptr<const std::uint8_t*[]>(new const std::uint8_t*[kIndexPart]));
    indexParts_[part][at % kIndexPart] = row;
    ++rowsHeld_;
    Begin();
}

void TRowStore::Clear()
{
    // The last block is the largest: the rows to come fit it as well as the earlier rows did.
    if (blocks_.size() > 1) {
        std::swap(blocks_.front(), blocks_.back());
        std::swap(blockSizes_.front(), blockSizes_.back());
        blocks_.resize(1);
        blockSizes_.resize(1);
    }
    blockUsed_ = 0;
    // The first part of the index is kept for the rows to come, but for the part of the store
    // this one continues.
    if (firstRow_ % kIndexPart != 0)
        indexParts_.clear();
    else if (indexParts_.size() > 1)
        indexParts_.resize(1);
    rowsHeld_ = 0;
    firstRow_ = 0;
    rowBytes_ = 0;
    Begin();
}

const std::uint8_t* TRowStore::Skip(const std::uint8_t* p, TStorage storage) const
{
    switch (storage) {
    case TStorage::Integer: GetVarint(p); return p;
    case TStorage::Boolean: return p + 1;
    case TStorage::Float: return p + sizeof(double);
    case TStorage::DateTime:
        if (IsDateText(p)) {
            p += sizeof kDateTextMark;
            const std::uint64_t n = GetVarint(p);
            return p + n;
        }
        return p + sizeof(double);
    case TStorage::Decimal:
    case TStorage::Text:
    case TStorage::Bytes: {
        const std::uint64_t n = GetVarint(p);
        return p + n;
    }
    }
    return p;
}

void TRowStore::ColumnOffsets(std::size_t row, std::uint32_t* offsets) const
{
    const std::uint8_t* start = RowStart(row);
    const std::uint8_t* p = start + bitmapBytes_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if ((start[c / 8] >> (c % 8)) & 1) {
            offsets[c] = kNull;
            continue;
        }
        offsets[c] = static_cast<std::uint32_t>(p - start);
        p = Skip(p, columns_[c]);
    }
}

TVariant TRowStore::ValueAt(std::size_t row, int column, std::uint32_t offset) const
{
    TVariant value;
    ValueInto(row, column, offset, value);
    return value;
}

void TRowStore::ValueInto(std::size_t row, int column, std::uint32_t offset, TVariant& value) const
{
    if (offset == kNull) {
        value = TVariant();
        return;
    }
    Decode(RowStart(row) + offset, columns_[static_cast<std::size_t>(column)], value);
}

void TRowStore::RowInto(std::size_t row, TVariant* values) const
{
    const std::uint8_t* start = RowStart(row);
    const std::uint8_t* p = start + bitmapBytes_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if ((start[c / 8] >> (c % 8)) & 1)
            values[c] = TVariant();
        else
            p = Decode(p, columns_[c], values[c]);
    }
}

const std::uint8_t* TRowStore::Decode(const std::uint8_t* p, TStorage storage, TVariant& value)
{
    switch (storage) {
    case TStorage::Integer: value.AssignInteger(UnZigZag(GetVarint(p))); return p;
    case TStorage::Boolean: value = TVariant(*p != 0); return p + 1;
    case TStorage::Float:
    case TStorage::DateTime: {
        if (storage == TStorage::DateTime && IsDateText(p)) {
            p += sizeof kDateTextMark;
            const std::size_t n = static_cast<std::size_t>(GetVarint(p));
            value.AssignText(TVarType::String, std::string_view(reinterpret_cast<const char*>(p), n));
            return p + n;
        }
        double d;
        std::memcpy(&d, p, sizeof d);
        value.AssignFloat(storage == TStorage::Float ? TVarType::Float : TVarType::DateTime, d);
        return p + sizeof d;
    }
    case TStorage::Decimal:
    case TStorage::Text:
    case TStorage::Bytes: {
        const std::size_t n = static_cast<std::size_t>(GetVarint(p));
        const TVarType kind = storage == TStorage::Decimal ? TVarType::Decimal
                              : storage == TStorage::Bytes ? TVarType::Bytes
                                                           : TVarType::String;
        value.AssignText(kind, std::string_view(reinterpret_cast<const char*>(p), n));
        return p + n;
    }
    }
    value = TVariant();
    return p;
}

TVariant TRowStore::Value(std::size_t row, int column) const
{
    std::vector<std::uint32_t> offsets(columns_.size());
    ColumnOffsets(row, offsets.data());
    return ValueAt(row, column, offsets[static_cast<std::size_t>(column)]);
}

std::unique_ptr<TRowStore> TRowStore::Continuation()
{
    auto next = std::make_unique<TRowStore>(columns_);
    next->firstRow_ = RowCount();
    next->spares_ = std::move(spares_);
    spares_.clear();
    if (!blocks_.empty()) {
        next->blocks_.push_back(blocks_.back());
        next->blockSizes_.push_back(blockSizes_.back());
        next->blockUsed_ = blockUsed_;
    }
    // Its first rows' part of the index is this store's last, when that has room left.
    if (RowCount() % kIndexPart != 0 && !indexParts_.empty()) next->indexParts_.push_back(indexParts_.back());
    return next;
}

void TRowStore::Append(TRowStore& continuation)
{
    if (continuation.firstRow_ != RowCount()) throw std::logic_error("TRowStore: rows appended out of turn");
    for (std::shared_ptr<std::uint8_t>& spare : continuation.spares_) spares_.push_back(std::move(spare));
    continuation.spares_.clear();
    if (continuation.rowsHeld_ == 0) return;
    // Its first block is this store's last one when this store had any.
    const std::size_t shared = !blocks_.empty() && continuation.blocks_.front() == blocks_.back() ? 1 : 0;
    blocks_.insert(blocks_.end(), continuation.blocks_.begin() + static_cast<std::ptrdiff_t>(shared),
                   continuation.blocks_.end());
    blockSizes_.insert(blockSizes_.end(), continuation.blockSizes_.begin() + static_cast<std::ptrdiff_t>(shared),
                       continuation.blockSizes_.end());
    blockUsed_ = continuation.blockUsed_;
    // Its index's parts are taken over; a first part that covers rows of this store's last part
    // is that part (Continuation), or else its rows are copied into it.
    std::size_t sharedPart = 0;
    if (continuation.firstRow_ % kIndexPart != 0 && !indexParts_.empty()) {
        sharedPart = 1;
        if (continuation.indexParts_.front() != indexParts_.back()) {
            const std::size_t from = continuation.firstRow_ % kIndexPart;
            const std::size_t to = std::min(kIndexPart, from + continuation.rowsHeld_);
            std::copy(continuation.indexParts_.front().get() + from, continuation.indexParts_.front().get() + to,
                      indexParts_.back().get() + from);
        }
    }
    indexParts_.insert(indexParts_.end(), continuation.indexParts_.begin() + static_cast<std::ptrdiff_t>(sharedPart),
                       continuation.indexParts_.end());
    rowsHeld_ += continuation.rowsHeld_;
    rowBytes_ += continuation.rowBytes_;
    // A row it left half added lies past blockUsed_, where the next row overwrites it.
    continuation.blocks_.clear();
    continuation.blockSizes_.clear();
    continuation.indexParts_.clear();
    continuation.rowsHeld_ = 0;
    continuation.rowBytes_ = 0;
    continuation.firstRow_ = RowCount();
}

bool TRowStore::AddSpareBlock()
{
    if (SpareBytes() + kSpareBlockSize > MostSpareBytes) return false;
    std::shared_ptr<std::uint8_t> block = SharedBlock(kSpareBlockSize);
    rtl::FaultIn(block.get(), kSpareBlockSize);
    spares_.push_back(std::move(block));
    return true;
}

void TRowStore::ReserveRows(std::size_t rows)
{
    if (rows <= firstRow_) return;
    const std::size_t parts = (rows - 1) / kIndexPart - firstRow_ / kIndexPart + 1;
    if (parts > indexParts_.capacity()) indexParts_.reserve(std::max(parts, indexParts_.capacity() * 2));
}

std::size_t TRowStore::SpareBytes() const noexcept { return spares_.size() * kSpareBlockSize; }

std::size_t TRowStore::AverageRowBytes() const noexcept { return rowsHeld_ == 0 ? 0 : rowBytes_ / rowsHeld_; }

void TRecordset::CreateRows()
{
    std::vector<TStorage> storages;
    storages.reserve(columns.size());
    for (const TRecordsetColumn& c : columns) storages.push_back(c.storage);
    rows = std::make_unique<TRowStore>(std::move(storages));
}

// ---- Reading a result ----------------------------------------------------------------------

std::vector<TRecordsetColumn> DescribeColumns(TStatement& statement, bool enableBCD)
{
    const SQLSMALLINT count = statement.ColumnCount();
    if (count <= 0) throw EDatabaseError("CommandText does not return a result set");
    std::vector<TRecordsetColumn> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        TRecordsetColumn c = ColumnFromOdbc(statement.Describe(static_cast<SQLUSMALLINT>(i)), enableBCD);
        if (c.name.empty()) c.name = "COLUMN";
        const auto taken = [&](const std::string& name) {
            for (const TRecordsetColumn& other : columns)
                if (rtl::AnsiSameText(other.name, name)) return true;
            return false;
        };
        if (taken(c.name)) {
            const std::string base = c.name;
            for (int n = 1; taken(c.name); ++n) c.name = base + "_" + std::to_string(n);
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

namespace {

std::atomic<bool> gBoundFetchAllowed{true};
std::atomic<TFetchPath> gLastFetchPath{TFetchPath::PerValue};

[[noreturn]] void OutsideTheCalendar(const TRecordsetColumn& c, const TRowStore& rows, const rtl::EConvertError& e)
{
    throw EDatabaseError("Column '" + c.name + "' of row " + std::to_string(rows.RowCount() + 1) +
                         " holds a date or time outside the calendar: " + e.Message());
}

// Adds a date or time column's value as the SQLite driver holds it, `text`, read with the
// rules the direct reading has (SqliteDriverRules.h); false when it is no date or time there,
// or one outside the calendar.
bool AddSqliteDateTime(const TRecordsetColumn& c, const char* text, TRowStore& rows)
{
    try {
        if (c.fieldType == ftDate) {
            SQL_DATE_STRUCT d{};
            if (!DriverDate(text, d)) return false;
            rows.AddFloat(OdbcDateToDateTime(d));
        } else if (c.fieldType == ftTime) {
            SQL_TIME_STRUCT t{};
            if (!DriverTime(text, t)) return false;
            rows.AddFloat(OdbcTimeToDateTime(t));
        } else {
            SQL_TIMESTAMP_STRUCT ts{};
            if (!DriverTimestamp(text, EmbeddedToday(), ts)) return false;
            rows.AddFloat(OdbcTimestampToDateTime(ts));
        }
    } catch (const rtl::EConvertError&) {
        return false;
    }
    return true;
}

// A date or time column's value read in its C type into `value`; false: NULL. EConvertError
// when it lies outside the calendar.
bool GetDateTime(TStatement& statement, const TRecordsetColumn& c, SQLUSMALLINT col, double& value)
{
    if (c.fieldType == ftDate) {
        SQL_DATE_STRUCT d{};
        if (!statement.GetDate(col, d)) return false;
        value = OdbcDateToDateTime(d);
    } else if (c.fieldType == ftTime) {
        SQL_TIME_STRUCT t{};
        if (!statement.GetTime(col, t)) return false;
        value = OdbcTimeToDateTime(t);
    } else {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!statement.GetTimestamp(col, ts)) return false;
        value = OdbcTimestampToDateTime(ts);
    }
    return true;
}

void AddSqliteDateText(const TRecordsetColumn& c, const std::string& text, TRowStore& rows);

// Adds the date or time of column `col` (1-based) of the current row read with SQLGetData.
void AddDateTimeWithGetData(TStatement& statement, const TRecordsetColumn& c, SQLUSMALLINT col, TRowStore& rows,
                            std::string& text, bool sqliteTexts)
{
    if (sqliteTexts) {
        // The SQLite driver's own conversion reads past the end of some texts (a timestamp
        // short of its seconds or of its day), gives none for a text it cannot read and some
        // outside the calendar (12/25 in the year 0): its text is read here instead, as the
        // direct reading reads it.
        if (statement.GetText(col, text))
            AddSqliteDateText(c, text, rows);
        else
            rows.AddNull();
        return;
    }
    double v = 0;
    try {
        if (GetDateTime(statement, c, col, v))
            rows.AddFloat(v);
        else
            rows.AddNull();
    } catch (const rtl::EConvertError& e) {
        OutsideTheCalendar(c, rows, e);
    }
}

// Adds one value of the current row read with SQLGetData (column `i`, 0-based). `sqliteTexts`:
// the driver is the SQLite driver, which holds every value as a text (IsSqliteDriver).
void AddWithGetData(TStatement& statement, const TRecordsetColumn& c, std::size_t i, TRowStore& rows,
                    std::string& text, bool sqliteTexts)
{
    const auto col = static_cast<SQLUSMALLINT>(i + 1);
    switch (c.storage) {
    case TStorage::Integer: {
        std::int64_t v = 0;
        if (statement.GetInt64(col, v))
            rows.AddInteger(v);
        else
            rows.AddNull();
        break;
    }
    case TStorage::Boolean: {
        bool v = false;
        bool held = false;
        if (sqliteTexts) {
            // The SQLite driver reads a bit from its text's first character: -1 would be false.
            held = statement.GetText(col, text);
            v = held && DriverBit(text);
        } else {
            held = statement.GetBit(col, v);
        }
        if (held)
            rows.AddBoolean(v);
        else
            rows.AddNull();
        break;
    }
    case TStorage::Float: {
        double v = 0;
        if (statement.GetDouble(col, v))
            rows.AddFloat(v);
        else
            rows.AddNull();
        break;
    }
    case TStorage::Decimal:
        if (!statement.GetText(col, text)) {
            rows.AddNull();
            break;
        }
        try {
            rows.AddText(TVariant::FromDecimal(text).Text());
        } catch (const rtl::EConvertError&) {
            rows.AddText(text);  // NaN and the like keep the server's text
        }
        break;
    case TStorage::DateTime:
        AddDateTimeWithGetData(statement, c, col, rows, text, sqliteTexts);
        break;
    case TStorage::Text:
        if (statement.GetText(col, text))
            rows.AddText(text);
        else
            rows.AddNull();
        break;
    case TStorage::Bytes:
        if (statement.GetBytes(col, text))
            rows.AddText(text);
        else
            rows.AddNull();
        break;
    }
}

// ---- Bound columns --------------------------------------------------------------------------

// Texts up to this many characters are bound whole; longer and unbounded ones are long
// columns, bound with a first piece of this many bytes: most of their values fit it, and a
// longer one is read again whole with SQLGetData.
constexpr std::uint64_t kLongestBoundText = 1024;
constexpr std::size_t kLongTextFirstPiece = 512;
// Bytes of bound buffers per statement, and the most rows a fetch brings.
constexpr std::size_t kFetchBufferBytes = std::size_t{1} << 20;
constexpr std::size_t kMostRowsPerFetch = 1024;

bool IsLongSqlType(int sqlType)
{
    return sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR || sqlType == SQL_LONGVARBINARY;
}

struct TBinding {
    std::size_t column = 0;  // 0-based
    SQLSMALLINT cType = 0;
    std::size_t width = 0;  // bytes per row
    bool text = false;      // SQL_C_CHAR: may come back truncated
    bool asText = false;    // a number or date bound as its text, converted here
    std::vector<std::uint64_t> data;  // 8-byte aligned for the fixed types
    std::vector<SQLLEN> indicators;

    const std::uint8_t* At(std::size_t row) const
    {
        return reinterpret_cast<const std::uint8_t*>(data.data()) + row * width;
    }
};

}  // namespace

// What reading a statement's rows keeps between fetches: the bound columns and where the
// driver writes how many rows a fetch brought and their states. The driver holds their
// addresses, so the reader stays where it was made.
class TRowReader {
public:
    // The backend is known once, here: a driver's statement can bind columns, the embedded
    // database's hands its rows over as the library holds them.
    explicit TRowReader(std::unique_ptr<TStatement> own)
        : owned(std::move(own)),
          statement(*owned),
          driver(dynamic_cast<TOdbcStatement*>(owned.get())),
          embedded(dynamic_cast<TEmbeddedStatement*>(owned.get()))
    {
    }
    ~TRowReader()
    {
        if (fetchPath == TFetchPath::Block || fetchPath == TFetchPath::BoundRows) driver->Unbind();
    }
    TRowReader(const TRowReader&) = delete;
    TRowReader& operator=(const TRowReader&) = delete;

    // The statement goes before its link does.
    std::shared_ptr<TLink> link;
    std::unique_ptr<TStatement> owned;
    TStatement& statement;
    TOdbcStatement* const driver;        // null on the embedded link
    TEmbeddedStatement* const embedded;  // null on a driver's link
    std::vector<TRecordsetColumn> columns;
    TFetchPath fetchPath = TFetchPath::PerValue;
    std::vector<TBinding> bindings;
    std::vector<int> bindingOf;
    std::size_t block = 1;
    SQLULEN fetched = 0;
    std::vector<SQLUSMALLINT> status;
    std::string text;
    bool sqliteTexts = false;  // the SQLite driver's statement (IsSqliteDriver)
};

namespace {

bool ReadPerValue(TRowReader& rs, TRowStore& rows, std::size_t until)
{
    TStatement& statement = rs.statement;
    std::string& text = rs.text;
    while (rows.RowCount() < until) {
        if (!statement.Fetch()) return false;
        for (std::size_t i = 0; i < rs.columns.size(); ++i)
            AddWithGetData(statement, rs.columns[i], i, rows, text, rs.sqliteTexts);
        rows.EndRow();
    }
    return true;
}

// The binding of a column, or none (cType 0) when it is read with SQLGetData.
TBinding BindingFor(const TRecordsetColumn& c, std::size_t i)
{
    TBinding b;
    b.column = i;
    switch (c.storage) {
    case TStorage::Integer: b.cType = SQL_C_SBIGINT; b.width = sizeof(SQLBIGINT); break;
    case TStorage::Boolean: b.cType = SQL_C_BIT; b.width = sizeof(SQLCHAR); break;
    case TStorage::Float: b.cType = SQL_C_DOUBLE; b.width = sizeof(SQLDOUBLE); break;
    case TStorage::DateTime:
        if (c.fieldType == ftDate) {
            b.cType = SQL_C_TYPE_DATE;
            b.width = sizeof(SQL_DATE_STRUCT);
        } else if (c.fieldType == ftTime) {
            b.cType = SQL_C_TYPE_TIME;
            b.width = sizeof(SQL_TIME_STRUCT);
        } else {
            b.cType = SQL_C_TYPE_TIMESTAMP;
            b.width = sizeof(SQL_TIMESTAMP_STRUCT);
        }
        break;
    case TStorage::Decimal:
        // Digits, sign, point, a leading zero and the terminator; a driver that writes more
        // (an exponent, an unconstrained numeric) has the rest read again whole.
        b.cType = SQL_C_CHAR;
        b.width = std::max<std::size_t>(static_cast<std::size_t>(std::max(c.precision, 0)) + 4, 48);
        b.text = true;
        break;
    case TStorage::Text:
        b.cType = SQL_C_CHAR;
        b.text = true;
        if (IsLongSqlType(c.sqlType) || c.declaredSize == 0 || c.declaredSize > kLongestBoundText)
            b.width = kLongTextFirstPiece;
        else  // up to four bytes per character in UTF-8, and the terminator
            b.width = static_cast<std::size_t>(std::max<std::uint64_t>(c.declaredSize, 8)) * 4 + 1;
        break;
    case TStorage::Bytes: return b;
    }
    return b;
}

// A number, date or time bound as text instead of its C type, for drivers that keep every value
// as text (the SQLite driver does): asking such a driver for a typed value makes it parse the
// text in its own slower way (for dates, slower than the whole read of a number; for numbers,
// through the C library's locale-aware parsing). Only the plain forms are converted here,
// exactly (std::from_chars rounds a float as strtod does); anything else is read again with the
// column's C type, so the driver's own conversion still decides every unusual text.
// The PostgreSQL driver is the other way round for whole numbers, dates and times: it parses a
// date whatever it is asked for and, asked for text, writes it out again and checks the
// client's character set for every value, so their C types cost it less than their text.
// The room of a number, date or time bound as text: the longest plain form and its terminator,
// with room to spare; a longer text is converted by the driver.
constexpr std::size_t kPlainTextRoom = 48;

void BindAsText(TBinding& b)
{
    b.asText = true;
    b.text = true;
    b.cType = SQL_C_CHAR;
    b.width = kPlainTextRoom;
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Exactly `n` digits at `p`.
bool Digits(const char* p, int n, int& value)
{
    value = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsDigitChar(p[i])) return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}

bool ParsePlainDate(std::string_view text, rtl::TDateTime& value)
{
    // yyyy-mm-dd
    int y, m, d;
    return text.size() == 10 && text[4] == '-' && text[7] == '-' && Digits(text.data(), 4, y) &&
           Digits(text.data() + 5, 2, m) && Digits(text.data() + 8, 2, d) && y > 0 && rtl::TryEncodeDate(y, m, d, value);
}

bool ParsePlainTime(std::string_view text, int& hour, int& minute, int& second)
{
    // hh:mm:ss
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && Digits(text.data(), 2, hour) &&
           Digits(text.data() + 3, 2, minute) && Digits(text.data() + 6, 2, second) && hour < 24 && minute < 60 &&
           second < 60;
}

bool ParsePlainTimestamp(std::string_view text, rtl::TDateTime& value)
{
    // yyyy-mm-dd hh:mm:ss, optionally "." and 1 to 9 digits of a second
    if (text.size() < 19 || text[10] != ' ') return false;
    SQL_TIMESTAMP_STRUCT ts{};
    int y, m, d, hour, minute, second;
    if (!Digits(text.data(), 4, y) || text[4] != '-' || text[7] != '-' || !Digits(text.data() + 5, 2, m) ||
        !Digits(text.data() + 8, 2, d) || y <= 0 || !ParsePlainTime(text.substr(11, 8), hour, minute, second))
        return false;
    std::uint32_t fraction = 0;
    if (text.size() > 19) {
        const std::string_view digits = text.substr(20);
        if (text[19] != '.' || digits.empty() || digits.size() > 9) return false;
        std::uint32_t scale = 1000000000;
        for (char ch : digits) {
            if (!IsDigitChar(ch)) return false;
            scale /= 10;
            fraction += static_cast<std::uint32_t>(ch - '0') * scale;
        }
    }
    rtl::TDateTime date;
    if (!rtl::TryEncodeDate(y, m, d, date)) return false;
    ts.year = static_cast<SQLSMALLINT>(y);
    ts.month = static_cast<SQLUSMALLINT>(m);
    ts.day = static_cast<SQLUSMALLINT>(d);
    ts.hour = static_cast<SQLUSMALLINT>(hour);
    ts.minute = static_cast<SQLUSMALLINT>(minute);
    ts.second = static_cast<SQLUSMALLINT>(second);
    ts.fraction = fraction;
    value = OdbcTimestampToDateTime(ts);
    return true;
}

// Converts a number, date or time bound as text; false when the text is not a plain form: a
// whole number, or for floats a decimal or exponent form, "inf" or "nan" (no sign but a
// leading minus, no blanks). A bit's every text is converted (DriverBit).
bool AddBoundText(const TRecordsetColumn& c, std::string_view text, TRowStore& rows)
{
    if (c.storage == TStorage::Boolean) {
        rows.AddBoolean(DriverBit(text));
        return true;
    }
    const char* const end = text.data() + text.size();
    if (c.storage == TStorage::Integer) {
        std::int64_t n = 0;
        const auto [at, error] = std::from_chars(text.data(), end, n);
        if (error != std::errc() || at != end) return false;
        rows.AddInteger(n);
        return true;
    }
    if (c.storage == TStorage::Float) {
        double d = 0;
        const auto [at, error] = std::from_chars(text.data(), end, d);
        if (error != std::errc() || at != end) return false;
        rows.AddFloat(d);
        return true;
    }
    rtl::TDateTime v = 0;
    if (c.fieldType == ftDate) {
        if (!ParsePlainDate(text, v)) return false;
    } else if (c.fieldType == ftTime) {
        int hour, minute, second;
        if (!ParsePlainTime(text, hour, minute, second)) return false;
        v = rtl::EncodeTime(hour, minute, second, 0);
    } else if (!ParsePlainTimestamp(text, v)) {
        return false;
    }
    rows.AddFloat(v);
    return true;
}

void AddBound(const TBinding& b, const TRecordsetColumn& c, std::size_t row, TRowStore& rows)
{
    const std::uint8_t* p = b.At(row);
    switch (c.storage) {
    case TStorage::Integer: {
        SQLBIGINT v;
        std::memcpy(&v, p, sizeof v);
        rows.AddInteger(v);
        return;
    }
    case TStorage::Boolean: rows.AddBoolean(*p != 0); return;
    case TStorage::Float: {
        double v;
        std::memcpy(&v, p, sizeof v);
        rows.AddFloat(v);
        return;
    }
    case TStorage::DateTime:
        try {
            if (b.cType == SQL_C_TYPE_DATE) {
                SQL_DATE_STRUCT d;
                std::memcpy(&d, p, sizeof d);
                rows.AddFloat(OdbcDateToDateTime(d));
            } else if (b.cType == SQL_C_TYPE_TIME) {
                SQL_TIME_STRUCT t;
                std::memcpy(&t, p, sizeof t);
                rows.AddFloat(OdbcTimeToDateTime(t));
            } else {
                SQL_TIMESTAMP_STRUCT ts;
                std::memcpy(&ts, p, sizeof ts);
                rows.AddFloat(OdbcTimestampToDateTime(ts));
            }
        } catch (const rtl::EConvertError& e) {
            OutsideTheCalendar(c, rows, e);
        }
        return;
    case TStorage::Decimal: {
        const std::string_view text(reinterpret_cast<const char*>(p), static_cast<std::size_t>(b.indicators[row]));
        try {
            rows.AddText(TVariant::FromDecimal(std::string(text)).Text());
        } catch (const rtl::EConvertError&) {
            rows.AddText(text);
        }
        return;
    }
    case TStorage::Text:
        rows.AddText(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(b.indicators[row])));
        return;
    case TStorage::Bytes: return;
    }
}

// A date or time the SQLite driver holds as `text`, converted as the direct reading converts
// it: its plain forms, else the driver's rules, else it is shown as the text it is.
void AddSqliteDateText(const TRecordsetColumn& c, const std::string& text, TRowStore& rows)
{
    if (text.size() < kPlainTextRoom && AddBoundText(c, text, rows)) return;
    if (!AddSqliteDateTime(c, text.c_str(), rows)) rows.AddDateText(text);
}

// Binds the numbers, dates and times the driver reads quicker as text as text, and the SQLite
// driver's bits (it reads -1 false); true when any is.
bool BindPlainValuesAsText(TRowReader& rs)
{
    const bool typedCheaper = IsPostgresDriver(rs.statement.Connection());
    bool asText = false;
    for (TBinding& b : rs.bindings)
        if (const TStorage storage = rs.columns[b.column].storage;
            storage == TStorage::Float || (!typedCheaper && (storage == TStorage::DateTime || storage == TStorage::Integer)) ||
            (rs.sqliteTexts && storage == TStorage::Boolean)) {
            BindAsText(b);
            asText = true;
        }
    return asText;
}

// Binds the result's columns for reading them a block of rows at a time; false (nothing left
// bound) when the driver refuses what that needs.
bool BindColumns(TRowReader& rs)
{
    if (rs.driver == nullptr) return false;
    TOdbcStatement& statement = *rs.driver;
    const std::uint32_t extensions = statement.Connection().InfoUInt32(SQL_GETDATA_EXTENSIONS);
    const bool anyColumn = (extensions & SQL_GD_ANY_COLUMN) != 0;
    std::vector<TBinding>& bindings = rs.bindings;
    std::vector<int>& bindingOf = rs.bindingOf;
    bindingOf.assign(rs.columns.size(), -1);
    bool unbound = false;  // some column is read with SQLGetData
    bool getData = false;  // ... or some bound value may have to be
    for (std::size_t i = 0; i < rs.columns.size(); ++i) {
        TBinding b = BindingFor(rs.columns[i], i);
        // Without any-column reads, SQLGetData reaches only columns after the last bound one.
        if (b.cType == 0 || (unbound && !anyColumn)) {
            unbound = getData = true;
            continue;
        }
        getData = getData || b.text;
        bindingOf[i] = static_cast<int>(bindings.size());
        bindings.push_back(std::move(b));
    }
    if (bindings.empty()) return false;
    const bool boundTexts = std::any_of(bindings.begin(), bindings.end(), [](const TBinding& b) { return b.text; });
    // A truncated bound value is completed with SQLGetData on its bound column.
    if (boundTexts && (extensions & SQL_GD_BOUND) == 0) return false;
    // Numbers, dates and times come as text when an unusual text can be read again with
    // SQLGetData without costing the block: the rows come one per fetch anyway, or SQLGetData
    // reaches a row of a block.
    // The SQLite driver's dates and bits are always bound as text and converted here (its own
    // conversion reads past the end of some dates, empties one it cannot read and reads -1 as
    // false); a date's text that is no plain form is read again whole.
    const bool sqliteOwnReading =
        rs.sqliteTexts && std::any_of(rs.columns.begin(), rs.columns.end(), [](const TRecordsetColumn& c) {
            return c.storage == TStorage::DateTime || c.storage == TStorage::Boolean;
        });
    if ((extensions & SQL_GD_BOUND) != 0 && (getData || (extensions & SQL_GD_BLOCK) != 0 || sqliteOwnReading))
        getData = BindPlainValuesAsText(rs) || getData;
    std::size_t rowBytes = 0;
    for (const TBinding& b : bindings) rowBytes += b.width + sizeof(SQLLEN);
    const std::size_t block = rs.block =
        getData && (extensions & SQL_GD_BLOCK) == 0
            ? 1
            : std::clamp<std::size_t>(kFetchBufferBytes / std::max<std::size_t>(rowBytes, 1), 1, kMostRowsPerFetch);

    rtl::TScopeExit unbind([&] { statement.Unbind(); });
    rs.status.assign(block, SQL_ROW_NOROW);
    if (!statement.SetRowArraySize(block) || !statement.SetFetchTargets(&rs.fetched, rs.status.data())) return false;
    for (TBinding& b : bindings) {
        b.data.assign((b.width * block + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        b.indicators.assign(block, 0);
        if (!statement.Bind(static_cast<SQLUSMALLINT>(b.column + 1), b.cType, b.data.data(),
                            static_cast<SQLLEN>(b.width), b.indicators.data()))
            return false;
    }
    rs.fetchPath = block > 1 ? TFetchPath::Block : TFetchPath::BoundRows;
    unbind.Release();
    return true;
}

bool ReadBound(TRowReader& rs, TRowStore& rows, std::size_t until)
{
    TOdbcStatement& statement = *rs.driver;
    const std::vector<TBinding>& bindings = rs.bindings;
    const std::vector<int>& bindingOf = rs.bindingOf;
    const std::size_t block = rs.block;
    const SQLULEN& fetched = rs.fetched;
    const std::vector<SQLUSMALLINT>& status = rs.status;
    std::string& text = rs.text;
    while (rows.RowCount() < until) {
        if (!statement.Fetch()) return false;
        for (std::size_t r = 0; r < fetched; ++r) {
            if (status[r] == SQL_ROW_NOROW) continue;
            if (status[r] == SQL_ROW_ERROR)
                RaiseOdbcError(SQL_HANDLE_STMT, statement.Handle(), "Cannot fetch a row", &statement.Connection());
            bool positioned = block == 1;
            for (std::size_t i = 0; i < rs.columns.size(); ++i) {
                const TRecordsetColumn& c = rs.columns[i];
                const int bi = bindingOf[i];
                if (bi >= 0) {
                    const TBinding& b = bindings[static_cast<std::size_t>(bi)];
                    const SQLLEN indicator = b.indicators[r];
                    if (indicator == SQL_NULL_DATA) {
                        rows.AddNull();
                        continue;
                    }
                    const bool whole = indicator != SQL_NO_TOTAL && static_cast<std::size_t>(indicator) < b.width;
                    if (b.asText) {
                        if (whole &&
                            AddBoundText(c,
                                         std::string_view(reinterpret_cast<const char*>(b.At(r)),
                                                          static_cast<std::size_t>(indicator)),
                                         rows))
                            continue;
                        // Not a plain form: the driver converts it, below.
                    } else if (!b.text || whole) {
                        AddBound(b, c, r, rows);
                        continue;
                    }
                    // Longer than its buffer: read whole below.
                }
                if (!positioned) {
                    statement.Position(static_cast<SQLSETPOSIROW>(r + 1));
                    positioned = true;
                }
                AddWithGetData(statement, c, i, rows, text, rs.sqliteTexts);
            }
            rows.EndRow();
        }
    }
    return true;
}

// ---- The embedded database read directly ----------------------------------------------------

// A number, date or time from the text the SQLite driver would hold for it, converted as the
// driver converts it (a number NULL where it reads none, a date or time its text).
void AddDriverConverted(const TRecordsetColumn& c, const char* text, TRowStore& rows)
{
    if (c.storage == TStorage::Integer) {
        const std::optional<std::int64_t> n = DriverInteger(text);
        n ? rows.AddInteger(*n) : rows.AddNull();
        return;
    }
    if (c.storage == TStorage::Float) {
        const std::optional<double> d = DriverFloat(text);
        d ? rows.AddFloat(*d) : rows.AddNull();
        return;
    }
    // No date or time: the text the database holds, as the driver's path shows it.
    if (!AddSqliteDateTime(c, text, rows)) rows.AddDateText(text);
}

// Whether the SQLite driver's float for `d` is `d` itself: the driver reads SQLite's text of a
// float, which has 15 significant digits, so a float that its shortest text writes with 15
// digits or fewer reads back exactly (any rounding to 15 digits is that text). Others (and
// zero, whose sign the text may lose) are read from SQLite's text as the driver reads them.
bool FloatReadsBackExactly(double d)
{
    if (d == 0 || !std::isfinite(d)) return false;
    // Most floats stored are short decimals (prices, measures): the double nearest a decimal
    // of at most 15 digits has that decimal as its shortest text, found here without writing it.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4};
    const double magnitude = std::fabs(d);
    for (const double scale : kScale) {
        const double scaled = std::nearbyint(magnitude * scale);
        if (scaled >= 1e15) break;
        if (scaled != 0 && scaled / scale == magnitude) return true;
    }
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, d);
    if (error != std::errc()) return false;
    int digits = 0;
    bool leading = true;
    for (const char* p = text; p < end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        leading = leading && *p == '0';
        if (!leading) ++digits;
    }
    return digits <= 15;
}

// Adds the value of column `i` (0-based) of the statement's current row.
void AddDirect(TEmbeddedStatement& statement, const TRecordsetColumn& c, int i, TRowStore& rows,
               std::string& text)
{
    using TKind = TEmbeddedStatement::TCellKind;
    const TEmbeddedStatement::TCell cell = statement.Cell(i);
    const TKind kind = cell.Kind();
    if (kind == TKind::Null) {
        rows.AddNull();
        return;
    }
    if (kind == TKind::Blob) {
        // Bytes as they are; any other column reads the driver's X'...' text.
        if (c.storage == TStorage::Bytes) {
            rows.AddText(cell.Blob());
            return;
        }
        statement.GetText(static_cast<SQLUSMALLINT>(i + 1), text);
    } else if (kind == TKind::Integer && c.storage == TStorage::Integer) {
        rows.AddInteger(cell.Integer());
        return;
    } else if (kind == TKind::Integer && c.storage == TStorage::Float) {
        rows.AddFloat(static_cast<double>(cell.Integer()));
        return;
    } else if (const double d = kind == TKind::Float ? cell.Float() : 0;
               kind == TKind::Float && c.storage == TStorage::Float && FloatReadsBackExactly(d)) {
        rows.AddFloat(d);
        return;
    } else {
        char room[24];
        const std::string_view held = cell.DriverText(room);
        if (c.storage == TStorage::Text || c.storage == TStorage::Bytes) {
            rows.AddText(held);
            return;
        }
        text.assign(held);
    }
    switch (c.storage) {
    case TStorage::Boolean: rows.AddBoolean(DriverBit(text.c_str())); return;
    case TStorage::Decimal:
        try {
            rows.AddText(TVariant::FromDecimal(text).Text());
        } catch (const rtl::EConvertError&) {
            rows.AddText(text);
        }
        return;
    case TStorage::Text:
    case TStorage::Bytes: rows.AddText(text); return;
    default:
        // As the driver's path reads them bound as text: the plain forms here, the rest by the driver.
        if (text.size() < kPlainTextRoom && AddBoundText(c, text, rows)) return;
        AddDriverConverted(c, text.c_str(), rows);
        return;
    }
}

bool ReadDirect(TRowReader& rs, TRowStore& rows, std::size_t until)
{
    TEmbeddedStatement& statement = *rs.embedded;
    const int columns = static_cast<int>(rs.columns.size());
    while (rows.RowCount() < until) {
        if (!statement.Fetch()) return false;
        for (int i = 0; i < columns; ++i) AddDirect(statement, rs.columns[static_cast<std::size_t>(i)], i, rows, rs.text);
        rows.EndRow();
    }
    return true;
}

}  // namespace

void SetBoundFetchAllowed(bool allowed) noexcept { gBoundFetchAllowed = allowed; }

TFetchPath LastFetchPath() noexcept { return gLastFetchPath; }

namespace {

// Describes the result and chooses how its rows are read.
std::unique_ptr<TRecordset> StartReading(std::shared_ptr<TRowReader> reader, bool enableBCD)
{
    auto rs = std::make_unique<TRecordset>();
    rs->columns = DescribeColumns(reader->statement, enableBCD);
    rs->CreateRows();
    reader->columns = rs->columns;
    if (reader->embedded != nullptr) {
        reader->fetchPath = TFetchPath::Direct;
    } else if (reader->sqliteTexts = IsSqliteDriver(reader->statement.Connection());
               !gBoundFetchAllowed || !BindColumns(*reader)) {
        reader->fetchPath = TFetchPath::PerValue;
        reader->bindings.clear();
    }
    rs->fetchPath = reader->fetchPath;
    gLastFetchPath = rs->fetchPath;
    rs->reader = std::move(reader);
    return rs;
}

}  // namespace

bool ReadRows(TRowReader& reader, TRowStore& rows, std::size_t until)
{
    switch (reader.fetchPath) {
    case TFetchPath::PerValue: return ReadPerValue(reader, rows, until);
    case TFetchPath::Direct: return ReadDirect(reader, rows, until);
    default: return ReadBound(reader, rows, until);
    }
}

const TLink& ReaderLink(const TRowReader& reader) noexcept { return reader.statement.Connection(); }

std::size_t ReaderRowsPerFetch(const TRowReader& reader) noexcept { return reader.block; }

std::unique_ptr<TRecordset> OpenRecordset(std::unique_ptr<TStatement> statement, bool enableBCD,
                                          std::size_t firstRows)
{
    auto reader = std::make_shared<TRowReader>(std::move(statement));
    reader->link = reader->statement.Connection().shared_from_this();
    auto rs = StartReading(std::move(reader), enableBCD);
    if (!ReadRows(*rs->reader, *rs->rows, firstRows)) rs->reader.reset();
    return rs;
}

}  // namespace db

// The row store across continuations with spare blocks: rows added into blocks made ahead read
// back whole, spare room that a part does not take comes back to the store, and a row larger
// than a block still has room of its own; the spare room a store keeps is bounded. Values read
// into the variants of an earlier row read as fresh ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Recordset.h"

using namespace db;

namespace {

std::string TextOf(int row) { return std::string(static_cast<std::size_t>(row % 97), 'a' + row % 26) + std::to_string(row); }

void AddRow(TRowStore& rows, int row)
{
    rows.AddInteger(row);
    if (row % 5 == 0)
        rows.AddNull();
    else
        rows.AddText(TextOf(row));
    rows.AddFloat(row / 4.0);
    rows.EndRow();
}

}  // namespace

TEST(RowStore, RowsAddedIntoSpareBlocksReadBackAndUnusedRoomComesBack)
{
    TRowStore rows({TStorage::Integer, TStorage::Text, TStorage::Float});
    EXPECT_EQ(rows.AverageRowBytes(), 0u);
    int next = 0;
    const auto addPart = [&](int count, int spares) {
        for (int i = 0; i < spares; ++i) rows.AddSpareBlock();
        const std::size_t handed = rows.SpareBytes();
        auto more = rows.Continuation();
        EXPECT_EQ(rows.SpareBytes(), 0u) << "the continuation takes the spare room";
        for (int i = 0; i < count; ++i) AddRow(*more, next++);
        rows.Append(*more);
        return handed - rows.SpareBytes();  // the room the part took
    };
    // A few rows after others take none of the room (they fit the last block); a great many
    // take some and leave the rest.
    EXPECT_EQ(addPart(10, 0), 0u);
    EXPECT_EQ(addPart(10, 1), 0u);
    EXPECT_EQ(rows.SpareBytes(), std::size_t{2} << 20);
    const std::size_t taken = addPart(100000, 4);
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, std::size_t{10} << 20);
    addPart(5000, 0);
    // A continuation that goes on after it was appended: its rows follow on too.
    {
        auto more = rows.Continuation();
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 20000; ++i) AddRow(*more, next++);
            rows.Append(*more);
        }
    }
    // A row larger than any block.
    rows.AddInteger(-1);
    rows.AddText(std::string(std::size_t{5} << 20, 'x'));
    rows.AddNull();
    rows.EndRow();
    ASSERT_EQ(rows.RowCount(), static_cast<std::size_t>(next) + 1);
    for (int row = 0; row < next; ++row) {
        ASSERT_EQ(rows.Value(static_cast<std::size_t>(row), 0).AsInt64(), row);
        ASSERT_EQ(rows.Value(static_cast<std::size_t>(row), 1).IsNull(), row % 5 == 0);
        if (row % 5 != 0) {
            ASSERT_EQ(rows.Value(static_cast<std::size_t>(row), 1).Text(), TextOf(row));
        }
        ASSERT_EQ(rows.Value(static_cast<std::size_t>(row), 2).AsFloat(), row / 4.0);
    }
    EXPECT_EQ(rows.Value(static_cast<std::size_t>(next), 1).Text().size(), std::size_t{5} << 20);
    EXPECT_GT(rows.AverageRowBytes(), 10u);
    // However much room wide rows seem to want, the spare room stays bounded.
    int added = 0;
    while (added < 100 && rows.AddSpareBlock()) ++added;
    EXPECT_LT(added, 100);
    EXPECT_LE(rows.SpareBytes(), TRowStore::MostSpareBytes);
    EXPECT_FALSE(rows.AddSpareBlock());
    rows.DropSpareBlocks();
    EXPECT_EQ(rows.SpareBytes(), 0u);
}

// A reader fills the same values row after row: each must read as the value a fresh one would
// give, whatever the value before it in that place was (longer, shorter, null, another kind).
TEST(RowStore, ValuesReadIntoTheSameVariantsMatchFreshOnes)
{
    const std::vector<TStorage> storages{TStorage::Integer, TStorage::Boolean, TStorage::Float, TStorage::DateTime,
                                         TStorage::Decimal, TStorage::Text,    TStorage::Bytes};
    TRowStore rows(storages);
    for (int row = 0; row < 12; ++row) {
        const bool null = row % 3 == 1;
        const auto add = [&](auto addValue) { null ? rows.AddNull() : addValue(); };
        add([&] { rows.AddInteger(row % 2 == 0 ? -9007199254740993LL : row); });
        add([&] { rows.AddBoolean(row % 2 == 0); });
        add([&] { rows.AddFloat(row % 2 == 0 ? -0.0 : 1e308); });
        add([&] { rows.AddFloat(45000.5 + row); });
        add([&] { rows.AddText(row % 2 == 0 ? "-12345678901234567890.125" : "0.5"); });
        add([&] { rows.AddText(row % 4 == 0 ? std::string(40, 'x') + "<&>" : row % 4 == 2 ? "" : "ab"); });
        add([&] { rows.AddText(row % 2 == 0 ? std::string("\0\1\2 long enough to leave the string's own room", 46) : "b"); });
        rows.EndRow();
    }
    // Each value read alone, and each row read whole.
    std::vector<TVariant> reused(storages.size());
    std::vector<TVariant> wholeRow(storages.size());
    std::vector<std::uint32_t> offsets(storages.size());
    for (std::size_t row = 0; row < rows.RowCount(); ++row) {
        rows.ColumnOffsets(row, offsets.data());
        rows.RowInto(row, wholeRow.data());
        for (std::size_t c = 0; c < storages.size(); ++c) {
            const int column = static_cast<int>(c);
            rows.ValueInto(row, column, offsets[c], reused[c]);
            const TVariant fresh = rows.ValueAt(row, column, offsets[c]);
            for (const TVariant* read : {&reused[c], &wholeRow[c]}) {
                ASSERT_EQ(read->Type(), fresh.Type()) << "row " << row << ", column " << c;
                ASSERT_TRUE(*read == fresh) << "row " << row << ", column " << c;
                ASSERT_EQ(read->Text(), fresh.Text()) << "row " << row << ", column " << c;
                ASSERT_EQ(read->AsString(), fresh.AsString()) << "row " << row << ", column " << c;
            }
        }
    }
    // Only a kind of text can be given as a text.
    TVariant v;
    EXPECT_THROW(v.AssignText(TVarType::Integer, "1"), std::logic_error);
}

// One value read into over and over, each time a value of another kind: nothing of the value
// before (a text's characters, a number) shows through the next.
TEST(RowStore, AValueReadOverOneOfAnotherKindIsTheValueItself)
{
    const std::string longText(40, 'x');
    const std::string bytes("\0\1 bytes long enough to leave the string's own room", 50);
    const std::vector<std::pair<TStorage, TVariant>> cells{
        {TStorage::Text, TVariant(longText)},
        {TStorage::Integer, TVariant(-9007199254740993LL)},
        {TStorage::Bytes, TVariant::FromBytes(bytes)},
        {TStorage::Float, TVariant(2.5)},
        {TStorage::Decimal, TVariant::FromDecimal("-12345678901234567890.125")},
        {TStorage::DateTime, TVariant::FromDateTime(45000.5)},
        {TStorage::Text, TVariant("ab")},
        {TStorage::Boolean, TVariant(true)},
        {TStorage::Text, TVariant(std::string())},
        {TStorage::Integer, TVariant()},
    };
    std::vector<TStorage> storages;
    for (const auto& [storage, value] : cells) storages.push_back(storage);
    TRowStore rows(storages);
    for (const auto& [storage, value] : cells) rows.AddValue(value);
    rows.EndRow();
    std::vector<std::uint32_t> offsets(cells.size());
    rows.ColumnOffsets(0, offsets.data());
    TVariant v;
    for (int round = 0; round < 2; ++round)
        for (std::size_t c = 0; c < cells.size(); ++c) {
            rows.ValueInto(0, static_cast<int>(c), offsets[c], v);
            const TVariant& expected = cells[c].second;
            ASSERT_EQ(v.Type(), expected.Type()) << "column " << c;
            ASSERT_TRUE(v == expected) << "column " << c;
            ASSERT_EQ(v.Text(), expected.Text()) << "column " << c;
            ASSERT_EQ(v.AsString(), expected.AsString()) << "column " << c;
        }
}

/*
 * Keeps the design of a query's columns as parallel string lists with one entry per column, index
 * i being column i in every list. FieldList holds "key=heading", the key being the display name
 * upper-cased with any "=" stored as "%3d". RebuildColumnList refills the lists from the query's
 * fields, reusing earlier settings by key in "Update" mode, and mirrors each column into the list
 * view through ListItem. Check flags are kept apart from the text. StoreCheckLists copies them
 * into the Check* string lists, and LoadCheckFlags reads them back after first trimming every list
 * to a common length.
 */
#include "designer/ColumnModel.h"

#include <algorithm>

#include "designer/Formats_Utils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

namespace designer {

// Keys are compared case-insensitively elsewhere, so a display name that differs only in case
// yields the same key.
std::string ColumnKey(std::string_view displayName) { return rtl::AnsiUpperCase(displayName); }

namespace {
// Lower case on purpose: FieldListKey decodes only this exact spelling, and an upper-cased key
// shows "%3D" instead.
const std::string_view kKeyEquals = "%3d";
}  // namespace

// An "=" in the key would split the entry at the wrong place. For example, key "A=B" with heading
// "Sum" gives "A%3dB=Sum".
std::string FieldListEntry(std::string_view key, std::string_view heading)
{
    return rtl::StringReplace(key, "=", kKeyEquals, {rtl::rfReplaceAll}) + "=" + std::string(heading);
}

// Reverses FieldListEntry on the name part of entry i, so "A%3dB" reads back as "A=B".
std::string FieldListKey(const rtl::TStrings& fieldList, int i)
{
    // Case matters: "%3D" is what a key holding "%3d" became when it was upper-cased.
    return rtl::StringReplace(fieldList.Names(i), kKeyEquals, "=", {rtl::rfReplaceAll});
}

// A linear, case-insensitive search. It returns the first matching entry, so a duplicated key
// finds only its first column, and it returns -1 when no key matches.
int IndexOfFieldListKey(const rtl::TStrings& fieldList, std::string_view key)
{
    for (int i = 0; i < fieldList.Count(); ++i)
        if (rtl::AnsiSameText(FieldListKey(fieldList, i), key)) return i;
    return -1;
}

bool IsNumericColumnType(db::TFieldType type)
{
    switch (type) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftAutoInc:
    case db::ftLargeint: return true;
    default: return false;
    }
}

// Float gets its own format entry, and the other numeric types share one, right-aligned. Date,
// time and date-time each get their own format, and every other type gets the plain entry with
// default alignment.
TColumnDefaults ColumnDefaults(db::TFieldType type)
{
    switch (type) {
    case db::ftFloat: return {"1,2,1,0,1", "Right"};
    case db::ftDate: return {"2,2,0,0,0", "Default"};
    case db::ftTime: return {"2,4,0,0,0", "Default"};
    case db::ftDateTime: return {"2,0,0,0,0", "Default"};
    default:
        if (IsNumericColumnType(type)) return {"1,0,1,0,1", "Right"};
        return {"0,0,0,0,0", "Default"};
    }
}

// ---- TColumnListState ----------------------------------------------------------------------

void TColumnListState::Clear()
{
    items_.clear();
    selected_ = -1;
}

void TColumnListState::CheckIndex(int index) const
{
    // Any index outside 0..Count()-1 raises EListError before items_ is touched.
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + rtl::IntToStr(index) + ")");
}

TColumnListItem TColumnListState::Item(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void TColumnListState::SetItem(int index, const TColumnListItem& item)
{
    CheckIndex(index);
    items_[static_cast<std::size_t>(index)] = item;
}

// ---- TColumnModel --------------------------------------------------------------------------

namespace {

// Stands in the list view for the field value between prefix and suffix.
const char* const kCellValue = "[Cell Value]";

// The format column of the list view. An entry that cannot be read shows nothing here, so
// that one bad entry of a hand-edited project cannot stop the list from being built.
std::string ListFormatText(const std::string& entry)
{
    try {
        return DescribeFormatText(entry);
    } catch (const rtl::Exception& e) {
        rtl::LogLine("format entry \"" + entry + "\" not shown", e.what());
        return {};
    }
}

}  // namespace

// Fills the list-view row of column i from the same index of each list. The SubItems order is
// heading, format, alignment, kind, shown text, address.
TColumnListItem TColumnModel::ListItem(int i) const
{
    TColumnListItem item;
    item.Caption = Key(i);
    item.Checked = ShowModeList.Strings(i) == "Show";
    item.SubItems[0] = Heading(i);
    item.SubItems[1] = ListFormatText(FormatList.Strings(i));
    item.SubItems[2] = AlignmentList.Strings(i);
    if (IsImage(i)) {
        item.SubItems[3] = "Image";
        item.SubItems[4] = ShowDataList.Strings(i);
    } else {
        item.SubItems[3] = "Text";
        // The check flag chooses the field value over fixed text. For example, prefix "$" and
        // suffix " USD" show as "$[Cell Value] USD".
        item.SubItems[4] = ShowDataList.Checked(i)
                               ? PrefixList.Strings(i) + kCellValue + SuffixList.Strings(i)
                               : ShowDataList.Strings(i);
    }
    item.SubItems[5] = UrlList.Strings(i);
    return item;
}

void TColumnModel::SetHeading(int i, std::string_view heading)
{
    // Put rewrites the whole entry, so the flag (an image column here) is read first and set again
    // afterwards.
    const bool image = FieldList.Checked(i);
    FieldList.Put(i, FieldListEntry(Key(i), heading));
    FieldList.SetChecked(i, image);
}

bool TColumnModel::HeadingIsColumnName(int i) const
{
    // Compares in key form: heading "name" under key "NAME" counts as the column's name.
    return rtl::AnsiSameText(ColumnKey(Heading(i)), Key(i));
}

void TColumnModel::RebuildListView()
{
    IColumnListView& view = ListView();
    view.Clear();
    for (int i = 0; i < ColumnCount(); ++i) view.Add(ListItem(i));
}

// Appends one entry to every list, so the lists stay the same length. The checked ShowDataList
// entry makes the cell show the field value rather than fixed text.
void TColumnModel::AddDefaultColumn(const TColumnField& field)
{
    const TColumnDefaults defaults = ColumnDefaults(field.DataType);
    FieldList.Add(FieldListEntry(ColumnKey(field.DisplayName), field.DisplayName));
    ShowModeList.Add("Show");
    AlignmentList.Add(defaults.Alignment);
    ShowDataList.Add("");
    ShowDataList.SetChecked(ShowDataList.Count() - 1, true);  // shows the field value
    PrefixList.Add("");
    SuffixList.Add("");
    FormatList.Add(defaults.Format);
    HyperlinkTypeList.Add("0");
    UrlList.Add("");
    ParamList.Add("");
    TargetList.Add("");
}

void TColumnModel::AddKnownColumn(const TColumnLists& from, int j)
{
    // Text is added to all lists first, so the flags can then go onto each list's new last entry.
    TColumnLists::ForEachPair(from, *this, [j](const rtl::TStrings& source, rtl::TStrings& target) {
        target.Add(source.Strings(j));
    });
    TColumnLists::ForEachCheckedPair(from, *this, [j](const ui::TItemStrings& source, ui::TItemStrings& target) {
        target.SetChecked(target.Count() - 1, source.Checked(j));
    });
}

void TColumnModel::RebuildColumnList(std::string_view mode, const std::vector<TColumnField>& fields)
{
    // The scratch twins: the settings as they were before the rebuild.
    TColumnLists temp;
    // The twins take a copy of every list and its flags before the live lists are cleared below.
    TColumnLists::ForEachPair(temp, *this,
                              [](rtl::TStrings& twin, const rtl::TStrings& live) { twin.Assign(live); });
    TColumnLists::ForEachCheckedPair(temp, *this, [](ui::TItemStrings& twin, const ui::TItemStrings& live) {
        for (int k = 0; k < live.Count(); ++k) twin.SetChecked(k, live.Checked(k));
    });
    ForEachList([](rtl::TStrings& list) { list.Clear(); });
    ListView().Clear();

    // Settings found in the twins are kept only when every twin holds them: lists of unequal
    // length (a hand-edited project) must not stop the rebuild halfway.
    auto complete = [&temp](int j) {
        bool all = true;
        TColumnLists::ForEachPair(temp, temp, [j, &all](const rtl::TStrings& list, const rtl::TStrings&) {
            all = all && j < list.Count();
        });
        return all;
    };
    const bool update = mode == "Update";
    for (const TColumnField& field : fields) {
        // Outside "Update" mode j is -1, so every column starts from the defaults.
        const int j = update ? IndexOfFieldListKey(temp.FieldList, ColumnKey(field.DisplayName)) : -1;
        if (j < 0 || !complete(j))
            AddDefaultColumn(field);
        else
            AddKnownColumn(temp, j);
        // ColumnCount() - 1 is the column just appended, so each column adds exactly one list-view
        // row.
        ListView().Add(ListItem(ColumnCount() - 1));
    }
}

// Returns empty when the counts match and every key is in the same position. Otherwise it
// describes the first difference, e.g. "the design has 3 columns, the query 4 fields".
std::string TColumnModel::DifferenceFrom(const std::vector<TColumnField>& fields) const
{
    const int count = static_cast<int>(fields.size());
    if (ColumnCount() != count)
        return "the design has " + rtl::IntToStr(ColumnCount()) + " columns, the query " + rtl::IntToStr(count) + " fields";
    for (int i = 0; i < count; ++i) {
        const std::string key = ColumnKey(fields[static_cast<std::size_t>(i)].DisplayName);
        if (Key(i) != key)
            return "column " + rtl::IntToStr(i + 1) + " is " + Key(i) + ", the query's field " + rtl::IntToStr(i + 1) +
                   " is " + key;
    }
    return {};
}

bool TColumnModel::HoldsKeysOf(const std::vector<TColumnField>& fields) const
{
    // Ignores order: both key sets are sorted before comparing, but duplicates must still occur
    // equally often.
    if (ColumnCount() != static_cast<int>(fields.size())) return false;
    std::vector<std::string> keys;
    std::vector<std::string> columns;
    for (const TColumnField& f : fields) keys.push_back(ColumnKey(f.DisplayName));
    for (int i = 0; i < ColumnCount(); ++i) columns.push_back(Key(i));
    std::sort(keys.begin(), keys.end());
    std::sort(columns.begin(), columns.end());
    return keys == columns;
}

void TColumnModel::ExchangeColumns(int i, int j)
{
    ForEachList([i, j](rtl::TStrings& list) { list.Exchange(i, j); });
    IColumnListView& view = ListView();
    // Every list is swapped even when i equals j. The view swap is skipped then, and j is selected
    // either way.
    if (i != j) {
        const TColumnListItem a = view.Item(i);
        view.SetItem(i, view.Item(j));
        view.SetItem(j, a);
    }
    view.SetSelected(j);
}

void TColumnModel::StoreCheckLists()
{
    auto store = [this](const ui::TItemStrings& flags, rtl::TStringList& check) {
        check.Clear();
        // The count comes from FieldList, so every check list gets one "1" or "0" per column.
        for (int i = 0; i < FieldList.Count(); ++i) check.Add(flags.Checked(i) ? "1" : "0");
    };
    store(FieldList, CheckFieldList);
    store(ShowDataList, CheckShowDataList);
    store(PrefixList, CheckPrefixList);
    store(SuffixList, CheckSuffixList);
}

void TColumnModel::LoadCheckFlags()
{
    int columns = FieldList.Count();
    // If FieldList holds 5 entries and PrefixList 4, every list is cut to 4, so no column is only
    // partly defined.
    ForEachList([&columns](rtl::TStrings& list) { columns = std::min(columns, list.Count()); });
    ForEachList([columns](rtl::TStrings& list) {
        while (list.Count() > columns) list.Delete(list.Count() - 1);
    });
    auto load = [this](ui::TItemStrings& flags, const rtl::TStringList& check) {
        for (int i = 0; i < FieldList.Count() && i < flags.Count(); ++i)
            flags.SetChecked(i, i < check.Count() && check.Strings(i) == "1");
    };
    load(FieldList, CheckFieldList);
    load(ShowDataList, CheckShowDataList);
    load(PrefixList, CheckPrefixList);
    load(SuffixList, CheckSuffixList);
}

}  // namespace designer

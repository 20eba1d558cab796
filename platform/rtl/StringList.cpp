/*
 * TStrings builds its generic operations (replacing, exchanging and moving items, name=value
 * access, line text, comma text, files and copying) from Get, GetCount, Insert, Delete, GetObject
 * and PutObject, wrapping multi-step ones in an update scope. TStringList keeps the items as
 * text-and-object pairs in a vector and does these edits on it directly, each bracketed by
 * Changing and Changed. When sorted, it places added strings with a binary search, applies its
 * duplicates setting, and refuses edits by position. BeginUpdate and EndUpdate nest through
 * updateCount_, and while an update is open the change handlers stay silent.
 */
#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <iterator>

namespace rtl {

namespace {

constexpr char kSortedListError[] = "Operation not allowed on sorted list";
constexpr char kDuplicateString[] = "String list does not allow duplicates";

// A blank or control character: ends an unquoted item of a non-strict delimited text.
bool EndsUnquotedItem(char c) noexcept { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// Keeps an update open for the length of a scope, so that an exception inside still closes it.
auto UpdateScope(TStrings& list) { return MakeScope(list, &TStrings::BeginUpdate, &TStrings::EndUpdate); }

}  // namespace

// ---- TStrings ------------------------------------------------------------------------------

void TStrings::IndexError(int index)
{
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Put(int index, const std::string& s)
{
    // Replaces through Delete and InsertObject, carrying the item's object over to the new string,
    // all inside one update.
    auto update = UpdateScope(*this);
    std::any object = GetObject(index);
    Delete(index);
    InsertObject(index, s, std::move(object));
}

// A list that keeps no objects answers an empty object and drops the one given.
std::any TStrings::GetObject(int /*index*/) const { return {}; }

void TStrings::PutObject(int /*index*/, std::any /*object*/) {}

void TStrings::InsertObject(int index, const std::string& s, std::any object)
{
    auto update = UpdateScope(*this);
    Insert(index, s);
    PutObject(index, std::move(object));
}

int TStrings::Add(const std::string& s)
{
    // Appending is inserting at the count.
    const int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const std::string& s, std::any object)
{
    auto update = UpdateScope(*this);
    const int index = Add(s);
    PutObject(index, std::move(object));
    return index;
}

int TStrings::IndexOf(std::string_view s) const
{
    const int n = GetCount();
    // A linear search with CompareStrings, which ignores case here; the first match wins.
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

void TStrings::Exchange(int index1, int index2)
{
    auto update = UpdateScope(*this);
    // Both strings and objects are read before anything is written. Put carries each old object
    // along, so the objects are then set explicitly to swap them too.
    const std::string s1 = Get(index1);
    const std::string s2 = Get(index2);
    std::any o1 = GetObject(index1);
    std::any o2 = GetObject(index2);
    Put(index1, s2);
    Put(index2, s1);
    PutObject(index1, std::move(o2));
    PutObject(index2, std::move(o1));
}

void TStrings::Move(int curIndex, int newIndex)
{
    // Equal indexes return before the bounds check.
    if (curIndex == newIndex) return;
    const int n = GetCount();
    // Both indexes are checked before anything is removed, so a bad target loses nothing.
    if (curIndex < 0 || curIndex >= n) IndexError(curIndex);
    if (newIndex < 0 || newIndex >= n) IndexError(newIndex);
    auto update = UpdateScope(*this);
    const std::string s = Get(curIndex);
    std::any object = GetObject(curIndex);
    // After the Delete, newIndex counts in the shorter list, so the item ends at newIndex: with
    // three items, Move(0, 2) deletes the first and inserts it at 2, the end.
    Delete(curIndex);
    InsertObject(newIndex, s, std::move(object));
}

std::string TStrings::Names(int index) const
{
    const std::string s = Get(index);
    // Only the first '=' splits: "a=b=c" has name "a" and value "b=c"; an item without '=' has an
    // empty name and value.
    const std::size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStrings::ValueFromIndex(int index) const
{
    const std::string s = Get(index);
    const std::size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

int TStrings::IndexOfName(std::string_view name) const
{
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        const std::string s = Get(i);
        const std::size_t p = s.find('=');
        // Items without '=' never match; an empty name matches an item starting with '='.
        if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0) return i;
    }
    return -1;
}

std::string TStrings::Values(std::string_view name) const
{
    const int i = IndexOfName(name);
    // A missing name and an empty value both answer "".
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(std::string_view name, std::string_view value)
{
    const int i = IndexOfName(name);
    // An empty value deletes the first entry of that name instead of storing "name="; a new name
    // is appended, an existing one replaced in place.
    if (!value.empty()) {
        std::string item = std::string(name) + "=" + std::string(value);
        if (i < 0)
            Add(item);
        else
            Put(i, item);
    } else if (i >= 0) {
        Delete(i);
    }
}

std::string TStrings::Text() const
{
    std::string r;
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        r += Get(i);
        // Every item, the last too, is followed by CR LF; an empty list gives "".
        r += "\r\n";
    }
    return r;
}

void TStrings::SetText(std::string_view text)
{
    auto update = UpdateScope(*this);
    Clear();
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t start = p;
        while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
        Add(std::string(text.substr(start, p - start)));
        // A CR, LF or CR LF ends a line, and a final break adds no empty line: "a\r\nb\n" gives
        // {"a", "b"}, while "a\n\rb" gives {"a", "", "b"}.
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
}

namespace {

std::string JoinDelimited(const TStrings& list, char delimiter, char quoteChar, bool strict)
{
    const int n = list.GetCount();
    // A lone empty item is written as two quote characters, so reading it back gives one empty
    // item instead of an empty list.
    if (n == 1 && list.Get(0).empty()) return std::string(2, quoteChar);
    std::string r;
    for (int i = 0; i < n; ++i) {
        const std::string s = list.Get(i);
        const bool quote = std::any_of(s.begin(), s.end(), [&](char c) {
            // Items holding the quote, the delimiter or, when not strict, a blank or control
            // character are quoted: {"a b", "c"} gives "a b" in quotes, a comma, then c. An empty
            // item among others stays unquoted, as in "a,,b".
            return c == quoteChar || c == delimiter || (!strict && EndsUnquotedItem(c));
        });
        if (i > 0) r.push_back(delimiter);
        r += quote ? AnsiQuotedStr(s, quoteChar) : s;
    }
    return r;
}

void SplitDelimited(TStrings& list, std::string_view text, char delimiter, char quoteChar, bool strict)
{
    auto update = UpdateScope(list);
    list.Clear();
    const std::size_t n = text.size();
    std::size_t p = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (p < n && EndsUnquotedItem(text[p])) ++p;
    };
    // Outside strict mode, blanks around items are skipped and a blank also ends an unquoted item,
    // so "a b" reads as two items.
    skipBlanks();
    while (p < n) {
        std::string item;
        if (text[p] == quoteChar) {
            // AnsiExtractQuotedStr moves p past the quoted item.
            item = AnsiExtractQuotedStr(text, p, quoteChar);
        } else {
            const std::size_t start = p;
            while (p < n && text[p] != delimiter && (strict || !EndsUnquotedItem(text[p]))) ++p;
            item = std::string(text.substr(start, p - start));
        }
        list.Add(item);
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // A delimiter at the very end still stands before an item: "a," gives {"a", ""}. Two
            // delimiters in a row give an empty item between them, because the next pass stops at
            // once at the second one.
            if (p + 1 == n) list.Add(std::string());
            ++p;
            skipBlanks();
        }
    }
}

}  // namespace

// Strictness comes from strictDelimiter_.
std::string TStrings::CommaText() const { return JoinDelimited(*this, ',', '"', strictDelimiter_); }

void TStrings::SetCommaText(std::string_view text) { SplitDelimited(*this, text, ',', '"', strictDelimiter_); }

void TStrings::LoadFromFile(const std::string& path)
{
    std::string data = ReadFileToString(path);
    // A UTF-8 byte order mark is dropped before the text is split into lines.
    SetText(SkipUtf8ByteOrderMark(data));
}

void TStrings::SaveToFile(const std::string& path) const { SaveFileAtomically(path, Text()); }

void TStrings::Assign(const TStrings& source)
{
    // Assigning a list to itself returns early; otherwise Clear would empty the source first.
    if (&source == this) return;
    auto update = UpdateScope(*this);
    Clear();
    AddStrings(source);
}

void TStrings::AddStrings(const TStrings& source)
{
    auto update = UpdateScope(*this);
    const int n = source.GetCount();  // fixed first: a list may be added to itself
    for (int i = 0; i < n; ++i) AddObject(source.Get(i), source.GetObject(i));
}

void TStrings::BeginUpdate()
{
    // Only the outermost BeginUpdate calls SetUpdateState.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored; the outermost one calls
    // SetUpdateState(false).
    if (updateCount_ == 0) return;
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool /*updating*/) {}

// The base comparison ignores case.
int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return AnsiCompareText(a, b); }

// ---- TStringList ---------------------------------------------------------------------------

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(items_.size())) IndexError(index);
}

void TStringList::CheckNotSorted() const
{
    // Put, Insert, Exchange and Move are refused on a sorted list; Delete and PutObject, which
    // keep the order, are not.
    if (sorted_) throw EListError(kSortedListError);
}

std::string TStringList::Get(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].text;
}

int TStringList::GetCount() const { return static_cast<int>(items_.size()); }

void TStringList::Put(int index, const std::string& s)
{
    CheckNotSorted();
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].text = s;
    Changed();
}

std::any TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, std::any object)
{
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].object = std::move(object);
    Changed();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, std::any()); }

void TStringList::InsertObject(int index, const std::string& s, std::any object)
{
    CheckNotSorted();
    // The index may equal the count, which appends.
    if (index < 0 || index > static_cast<int>(items_.size())) IndexError(index);
    InsertItem(index, s, std::move(object));
}

// No sorted check here: AddObject uses this to insert at the place Find chose.
void TStringList::InsertItem(int index, const std::string& s, std::any object)
{
    Changing();
    items_.insert(items_.begin() + index, Item{s, std::move(object)});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

int TStringList::Add(const std::string& s) { return AddObject(s, std::any()); }

int TStringList::AddObject(const std::string& s, std::any object)
{
    int index = static_cast<int>(items_.size());
    // Unsorted lists append; sorted ones insert where Find points. On an equal item, dupIgnore
    // answers its index without adding and dupError raises; any other setting inserts the
    // duplicate.
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError(kDuplicateString);
    }
    InsertItem(index, s, std::move(object));
    return index;
}

int TStringList::IndexOf(std::string_view s) const
{
    int index = 0;
    // Sorted lists use the binary search; others scan in order.
    if (sorted_) return Find(s, index) ? index : -1;
    for (const Item& item : items_) {
        if (CompareStrings(item.text, s) == 0) return index;
        ++index;
    }
    return -1;
}

void TStringList::Exchange(int index1, int index2)
{
    CheckNotSorted();
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    // Swaps string and object together within one change notification.
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    CheckNotSorted();
    // Unlike the base Move, both indexes are checked even when equal.
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    if (curIndex == newIndex) return;
    Changing();
    const auto first = items_.begin();
    // Rotating shifts the items between the two places by one: {A, B, C, D} with Move(1, 3) gives
    // {A, C, D, B}, and Move(3, 1) gives {A, D, B, C}.
    if (curIndex < newIndex)
        std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
    else
        std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
    Changed();
}

bool TStringList::Find(std::string_view s, int& index) const
{
    bool found = false;
    // A lower-bound binary search: lo ends at the first item not below s, which is also the
    // insertion point. Example: in {"a", "b", "c"}, "bb" ends at 2 not found, and "b" ends at 1
    // found.
    int lo = 0, hi = static_cast<int>(items_.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(items_[static_cast<std::size_t>(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without dupAccept the first equal item met is taken, which leaves lo above hi
                // and ends the loop; with dupAccept the search runs on to the first of the equal
                // items, so AddObject puts a new duplicate before its equals.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort()
{
    // Fewer than two items cannot be out of order, and no events fire.
    if (items_.size() < 2) return;
    Changing();
    // stable_sort keeps equal items in their current order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted_ == sorted) return;
    // The list is sorted before the flag is set; turning sorting off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive_ == caseSensitive) return;
    caseSensitive_ = caseSensitive;
    // The order depends on the comparison, so a sorted list is sorted again.
    if (sorted_) Sort();
}

void TStringList::SetUpdateState(bool updating)
{
    // BeginUpdate calls this while the count is still zero and EndUpdate after it returns to zero,
    // so OnChanging and OnChange each fire once around a whole update while the changes inside
    // stay silent.
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? CompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging) OnChanging(*this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange) OnChange(*this);
}

}  // namespace rtl

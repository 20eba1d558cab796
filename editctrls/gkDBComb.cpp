/*
 * Turns an item list into a data-aware combo box whose items may hold a shown text and a stored
 * value separated by a tab. The popup list box is built lazily and refilled from the items (plus
 * history rows when the history is enabled) whenever the items change or the list drops down;
 * CloseUp, StepRow, MatchKey and ClearValue all write the chosen row into the edit text and mark
 * the field's data link modified. Key handling first runs the combo's own steps (history, auto
 * drop-down, clearing, row stepping, type-ahead completion) and hands any key left over to the
 * base combo. DataChange re-reads the field and re-selects the matching row, but is skipped while
 * CloseUp writes its own value. Drawing puts two columns and a line under the history block into
 * the list, and the registration block publishes the properties forms store.
 */
#include "editctrls/gkDBComb.h"

#include <algorithm>
#include <chrono>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/StringRoutines.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMeasure.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace editctrls {

// ---- Items and their two parts --------------------------------------------------------------

std::string gkItemDisplay(const std::string& item)
{
    // The shown part is the first tab-separated token, so "Red\tR" shows as Red.
    int pos = 1;
    return gkshared::gkGetToken(item, "\t", pos);
}

std::string gkItemValue(const std::string& item, bool* hasValue)
{
    // The value is whatever follows the first tab: "Red\tR" gives "R". With no tab, the whole item
    // comes back and hasValue is false.
    const std::size_t tab = item.find('\t');
    if (hasValue != nullptr) *hasValue = tab != std::string::npos;
    return tab == std::string::npos ? item : item.substr(tab + 1);
}

// The first item whose shown part equals the text exactly (letter case counts) gives its value.
// With no match the text itself comes back, so free-typed text passes through as its own value.
std::string gkDisplayToValue(const rtl::TStrings& items, const std::string& text)
{
    for (int i = 0; i < items.Count(); ++i) {
        const std::string item = items.Strings(i);
        if (gkItemDisplay(item) == text) return gkItemValue(item);
    }
    return text;
}

// Only items that hold a tab can match, and the first one wins. With no match the answer is empty,
// not the value.
std::string gkValueToDisplay(const rtl::TStrings& items, const std::string& value)
{
    for (int i = 0; i < items.Count(); ++i) {
        const std::string item = items.Strings(i);
        bool hasValue = false;
        const std::string v = gkItemValue(item, &hasValue);
        if (hasValue && v == value) return gkItemDisplay(item);
    }
    return {};
}

// The list opens under the combo, overlapping its bottom border by one pixel when a border shows.
// It flips above the combo when it would pass the work area's bottom. Example: Top 200, Height 21,
// bordered, list 100 high, work area bottom 280: y = 220, 220+100 > 280, so y = 100. It also
// shifts left to line up with the combo's right edge: Left 100, Width 150, list 200 wide, screen
// 250 wide gives x = 49.
ui::TPoint gkPlaceComboList(const ui::TRect& combo, int width, int height, const ui::TRect& workArea,
                            int screenWidth, bool bordered)
{
    int x = combo.Left;
    int y = combo.Top + combo.Height() - (bordered ? 1 : 0);
    if (y + height > workArea.Bottom) y = combo.Top - height;
    if (x + width >= screenWidth) x = combo.Left + combo.Width() - 1 - width;
    return {x, y};
}

// Any change, a replaced string too, leaves the popup's rows stale until the next FillList.
TgkComboStringList::TgkComboStringList(TgkDBCustomComboBox* combo) : combo_(combo)
{
    // Every change (a replaced text too) means the list shows old rows.
    OnChange = [this](rtl::TStringList&) {
        if (combo_ != nullptr) combo_->ItemsChanged();
    };
}

// Sorting reorders the rows, so the combo is told the list is stale here as well.
void TgkComboStringList::Sort()
{
    rtl::TStringList::Sort();
    if (combo_ != nullptr) combo_->ItemsChanged();
}

// ---- The popup list ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkPopupListbox, ui::TListBox) {}

// A list box inside the popup window that leaves the drawing of its rows to the combo.
TgkPopupListbox::TgkPopupListbox(classes::TComponent* owner, TgkDBCustomComboBox* combo)
    : ui::TListBox(owner), combo_(combo)
{
}

void TgkPopupListbox::DrawItem(int index, const ui::TRect& rect, ui::TOwnerDrawState state)
{
    combo_->DrawListItem(*Canvas(), index, rect, state);
}

void TgkPopupListbox::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    ui::TListBox::MouseUp(button, shift, x, y);
    // Releasing the left button inside the list, after the base has moved the selection, closes
    // the list and accepts that row.
    if (button == ui::mbLeft && ClientRect().Contains({x, y}) && combo_->IsDroppedDown()) combo_->CloseUp(true);
}

// ---- The combo box ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDBCustomComboBox, TgkDBCustomCombo) {}

namespace {

// Milliseconds from a steady clock. It is the default Clock behind the 1.5-second type-ahead
// timeout in ListKeyPress.
std::uint64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The layer's combo box keeps its style names to itself; stored forms name the same ones.
const classes::TEnumInfo& ComboStyleInfo()
{
    static const classes::TEnumInfo info{
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
    return info;
}

// A prefix test that ignores letter case. A prefix longer than the text never matches.
bool StartsWithText(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && gkshared::gkEqualText(text.substr(0, prefix.size()), prefix);
}

}  // namespace

TgkDBCustomComboBox::TgkDBCustomComboBox(classes::TComponent* owner)
    : TgkDBCustomCombo(owner), history_(std::make_unique<TgkHistoryList>(this))
{
    // Clock is a replaceable field, so the type-ahead timing can be driven from outside.
    Clock = SteadyMilliseconds;
    SetButtonStyle(cbsDownArrow);
}

TgkDBCustomComboBox::~TgkDBCustomComboBox()
{
    // The filter's lambda captures this, so it must leave the application before the combo is
    // gone.
    RemoveMouseFilter();
    // The history saves now, while the combo can still be asked about itself.
    history_.reset();
}

// Switching the mapping changes which part each row shows, so the next FillList rebuilds them.
void TgkDBCustomComboBox::SetMapList(bool v)
{
    if (v == mapList_) return;
    mapList_ = v;
    itemsChanged_ = true;
}

// The sort order lives on the item list; FillList carries it into the popup.
void TgkDBCustomComboBox::SetSorted(bool v) { items_.SetSorted(v); }

// A simple combo hides its button, and leaving csSimple shows it again.
void TgkDBCustomComboBox::SetStyle(ui::TComboBoxStyle v)
{
    if (v == style_) return;
    if (v == ui::csSimple) SetShowButton(false);
    if (style_ == ui::csSimple) SetShowButton(true);
    style_ = v;
    Invalidate();
}

// Only mapped or two-column lists translate; otherwise the shown text is the stored value.
std::string TgkDBCustomComboBox::DisplayToValue(const std::string& text) const
{
    return mapList_ || twoColumn_ ? gkDisplayToValue(items_, text) : text;
}

std::string TgkDBCustomComboBox::ValueToDisplay(const std::string& value) const
{
    return mapList_ || twoColumn_ ? gkValueToDisplay(items_, value) : value;
}

// In mapped or two-column mode, only the value part of each item counts; otherwise the whole item
// must match.
bool TgkDBCustomComboBox::IsStoredValue(const std::string& text) const
{
    for (int i = 0; i < items_.Count(); ++i) {
        const std::string item = items_.Strings(i);
        if ((mapList_ || twoColumn_ ? gkItemValue(item) : item) == text) return true;
    }
    return false;
}

std::string TgkDBCustomComboBox::StoredValueOf(const std::string& text) const
{
    // In csDropDown an empty text stores as empty, even when some item has an empty shown part
    // that DisplayToValue would map.
    if (style_ == ui::csDropDown && text.empty()) return {};
    return DisplayToValue(text);
}

bool TgkDBCustomComboBox::DisplayTextOf(const std::string& value, std::string& text) const
{
    // Returning false lets the caller show the value as it is.
    if (!mapList_) return false;
    text = gkValueToDisplay(items_, value);
    // When two items share a value, the one shown before DataChange stays shown instead of the
    // first item with that value.
    if (!shownBefore_.empty() && shownBefore_ != text && HoldsItem(shownBefore_, value)) text = shownBefore_;
    return true;
}

bool TgkDBCustomComboBox::HoldsItem(const std::string& display, const std::string& value) const
{
    for (int i = 0; i < items_.Count(); ++i) {
        const std::string item = items_.Strings(i);
        bool hasValue = false;
        if (gkItemDisplay(item) == display && gkItemValue(item, &hasValue) == value && hasValue) return true;
    }
    return false;
}

// With startIndex 0 the search runs from the top for an exact, case-sensitive match. Any other
// start runs a case-insensitive search that wraps around: 5 rows from 3 checks 3, 4, 0, 1, 2. An
// empty list answers -1.
int TgkDBCustomComboBox::FindItemIndex(const std::string& text, int startIndex)
{
    if (list_ == nullptr || itemsChanged_) FillList();
    const rtl::TStrings& rows = *list_->Items();
    const int count = rows.Count();
    if (startIndex == 0) {
        for (int i = 0; i < count; ++i)
            if (rows.Strings(i) == text) return i;
        return -1;
    }
    for (int n = 0; n < count; ++n) {
        const int i = (startIndex + n) % count;
        if (gkshared::gkEqualText(rows.Strings(i), text)) return i;
    }
    return -1;
}

// Before the list exists, the index last set is the answer.
int TgkDBCustomComboBox::ItemIndex() const { return list_ != nullptr ? list_->ItemIndex() : storedIndex_; }

// An index outside the rows clears the list's selection. Only -1 also clears the text: index 7
// with 5 rows leaves the text as it was.
void TgkDBCustomComboBox::SetItemIndex(int index)
{
    storedIndex_ = index;
    if (list_ == nullptr || itemsChanged_) FillList();
    const int count = list_->Items()->Count();
    list_->SetItemIndex(index >= 0 && index < count ? index : -1);
    if (index >= 0 && index < count)
        SetText(list_->Items()->Strings(index));
    else if (index == -1)
        SetText({});
}

// ---- The list ---------------------------------------------------------------------------------

void TgkDBCustomComboBox::MakeList()
{
    // Built once. The popup window owns the list box, and both stay hidden until DropDown.
    if (list_ != nullptr) return;
    popup_ = new ui::TPopupWindow(this);
    popup_->SetVisible(false);
    list_ = new TgkPopupListbox(popup_, this);
    list_->SetParent(popup_);
    list_->SetAlign(ui::alClient);
    list_->SetShowHint(false);
}

// Each item gives one row: its shown part when mapped or when it has no tab, otherwise its value
// part. The selected index is restored afterwards only when it is still inside the rows.
void TgkDBCustomComboBox::FillList()
{
    MakeList();
    rtl::TStrings& rows = *list_->Items();
    const int keep = list_->ItemIndex();
    rows.BeginUpdate();
    // EndUpdate runs even when filling throws, so the rows never stay locked.
    const rtl::TScopeExit done([&] { rows.EndUpdate(); });
    // Sorting stays off while rows go in, so the history block can be placed on top.
    list_->SetSorted(false);
    rows.Clear();
    for (int i = 0; i < items_.Count(); ++i) {
        const std::string item = items_.Strings(i);
        bool hasValue = false;
        const std::string value = gkItemValue(item, &hasValue);
        rows.Add(mapList_ || !hasValue ? gkItemDisplay(item) : value);
    }
    mruRows_ = 0;
    if (history_->Enabled()) {
        history_->LoadInto(rows);
        if (history_->MRUEnabled()) {
            // Switching sorting on and straight off again sorts the rows loaded so far once,
            // before the recent entries go above them unsorted.
            if (items_.Sorted()) {
                list_->SetSorted(true);
                list_->SetSorted(false);
            }
            const rtl::TStringList& entries = history_->Items();
            mruRows_ = history_->MRUCount();
            // Each of the last mruRows_ entries is inserted at row 0, so the newest ends on top:
            // entries A, B, C with MRUCount 2 insert B, then C, giving C, B, then the items.
            for (int i = entries.Count() - mruRows_; i < entries.Count(); ++i) rows.Insert(0, entries.Strings(i));
        }
    }
    // A list with a history block is left unsorted, since sorting would scatter the block.
    if (mruRows_ == 0) list_->SetSorted(items_.Sorted());
    itemsChanged_ = false;
    if (keep < rows.Count()) list_->SetItemIndex(keep);
}

int TgkDBCustomComboBox::ListRowHeight()
{
    // A fixed ItemHeight wins; zero or less means the font's height.
    if (itemHeight_ > 0) return itemHeight_;
    return ui::MeasureFont(*Font()).Metrics().Height;
}

// An owner-drawn bound combo looks up the field's text, other combos their edit text. Matching is
// exact, and an empty text selects no row.
void TgkDBCustomComboBox::SelectCurrentInList()
{
    int row = -1;
    if (OwnerDrawn() && Field() != nullptr)
        row = FindItemIndex(Field()->Text(), 0);
    else if (!Text().empty())
        row = FindItemIndex(Text(), 0);
    list_->SetItemIndex(row);
}

bool TgkDBCustomComboBox::BoundNotEditing() const
{
    // False when there is no data source, and when its data set is in edit or insert mode.
    return DataSource() != nullptr && DataSource()->State() != db::dsEdit && DataSource()->State() != db::dsInsert;
}

void TgkDBCustomComboBox::DropDown()
{
    // No list opens while one is open, for a simple combo, or for a bound combo that has no field.
    if (listVisible_ || style_ == ui::csSimple || BoundWithoutField()) return;
    Invalidate();
    FillList();
    OnDropDown(this);
    // OnDropDown may change the items, so the rows are rebuilt once more when it did.
    if (itemsChanged_) FillList();
    // With DisableDropDownList the rows are still filled and OnDropDown still fires, but no popup
    // shows.
    if (DisableDropDownList) return;
    const bool mru = history_->Enabled() && history_->MRUEnabled();
    ui::TListBoxStyle listStyle = ui::lbStandard;
    // History and two-column lists are drawn by DrawListItem, which needs an owner-drawn list.
    if (style_ == ui::csOwnerDrawFixed || mru || twoColumn_) listStyle = ui::lbOwnerDrawFixed;
    if (style_ == ui::csOwnerDrawVariable) listStyle = ui::lbOwnerDrawVariable;
    list_->SetStyle(listStyle);
    list_->SetColor(Color());
    list_->Font()->Assign(*Font());
    const int rowHeight = ListRowHeight();
    list_->SetItemHeight(rowHeight);
    // At most DropDownCount rows show, and at least one row is always allowed for. Example: 20
    // items, count 8, rows 16 high give a popup 8*16+4 = 132 high.
    const int rows = std::min(list_->Items()->Count(), std::max(dropDownCount_, 1));
    const int height = rows * rowHeight + 4;
    int width = dropDownWidth_;
    // Without a DropDownWidth, a first column of 120 makes the popup 180 wide; with no column
    // width either, it is as wide as the combo.
    if (width == 0) width = column1Width_ > 0 ? column1Width_ * 3 / 2 : Width();
    SelectCurrentInList();
    const ui::TPoint origin = ClientToScreen({0, 0});
    const ui::TPoint at = gkPlaceComboList(ui::Bounds(origin.X, origin.Y, Width(), Height()), width, height,
                                           ui::Screen().WorkAreaRect(), ui::Screen().Width(), ShowsBorder());
    popup_->ShowAt(ui::Bounds(at.X, at.Y, width, height));
    listVisible_ = true;
    justDropped_ = true;
    // When a typed key opened the list, selecting all would let that key replace the whole text.
    if (!autoDropping_ && IsEditable()) SelectAll();
    SetCaretHidden(!IsEditable());
    // Hints stay off while the list is open; CloseUp restores them.
    savedShowHint_ = ShowHint();
    SetShowHint(false);
    // CloseUp compares the chosen row with this text to decide whether anything changed.
    textAtDropDown_ = Text();
    // One filter at a time: a left press outside both the popup and the combo closes the list and
    // accepts. The press is never used up.
    if (mouseFilter_ == 0)
        mouseFilter_ = ui::Application().AddMouseFilter([this](ui::TControl*, unsigned msg, ui::TPoint p) {
            if (msg != ui::WM_LBUTTONDOWN || !listVisible_) return false;
            const ui::TPoint origin = ClientToScreen({0, 0});
            const bool onCombo = ui::Bounds(origin.X, origin.Y, Width(), Height()).Contains(p);
            if (!popup_->BoundsRect().Contains(p) && !onCombo) CloseUp(true);
            return false;  // the press goes on to where it was aimed
        });
    Invalidate();
}

void TgkDBCustomComboBox::RemoveMouseFilter()
{
    // Zero stands for no filter.
    if (mouseFilter_ != 0) ui::Application().RemoveMouseFilter(mouseFilter_);
    mouseFilter_ = 0;
}

void TgkDBCustomComboBox::CloseUp(bool accept)
{
    // A closed list still drops any filter left behind.
    if (!listVisible_) {
        RemoveMouseFilter();
        return;
    }
    ui::ReleaseCapture();
    const int row = list_->ItemIndex();
    std::string chosen;
    // Accepting a selected row in an editable combo takes that row. Otherwise csDropDown, or no
    // selected row, keeps the edit text; any other case leaves the choice empty.
    if (accept && !ReadOnly() && row >= 0)
        chosen = list_->Items()->Strings(row);
    else if (style_ == ui::csDropDown || row < 0)
        chosen = Text();
    popup_->ClosePopup();
    listVisible_ = false;
    RemoveMouseFilter();
    if (accept) {
        // While this flag is set, DataChange returns at once, so the write below cannot rebuild
        // the list or reload the text mid-change. The scope guard restores the flag even when the
        // write throws.
        const bool held = Switches[1];
        Switches[1] = true;
        const rtl::TScopeExit back([&] { Switches[1] = held; });
        // Nothing is written when the choice equals the text at drop-down or the combo may not
        // edit. An empty choice clears the text only in a drop-down list or a mapped combo.
        if (chosen != textAtDropDown_ && EditCanModify()) {
            if (!chosen.empty())
                SetText(chosen);
            else if (style_ == ui::csDropDownList || mapList_)
                SetText({});
            storedIndex_ = row;
            SetModified(true);
            if (Field() != nullptr) DataLink()->SetModified();
            // A modified text goes into the history, which is saved at once.
            if (history_->Enabled() && Modified()) {
                AddHistoryItem(Text(), true);
                SaveHistory();
            }
        }
    }
    SetCaretHidden(!IsEditable());
    Invalidate();
    if (IsEditable()) SelectAll();
    OnCloseUp(this, accept);
    SetShowHint(savedShowHint_);
}

void TgkDBCustomComboBox::SaveHistory()
{
    // Save errors are logged and shown through the application rather than thrown, so closing or
    // leaving the control goes on.
    try {
        history_->Save();
    } catch (const std::exception& e) {
        rtl::LogCurrentException("TgkDBCustomComboBox: saving the history");
        ui::Application().HandleException(this, e);
    }
}

bool TgkDBCustomComboBox::IsEditable() const
{
    // The edit shows text unless owner-drawn; a drop-down list shows it only when ShowMatchText
    // completes typed keys.
    return !OwnerDrawn() && (style_ != ui::csDropDownList || ShowMatchText);
}

// Free typing, which is stricter: never in a drop-down list.
bool TgkDBCustomComboBox::IsTextEditable() const { return !OwnerDrawn() && style_ != ui::csDropDownList; }

// ---- History ------------------------------------------------------------------------------

void TgkDBCustomComboBox::AddHistoryItem(const std::string& value, bool toHistory)
{
    // Trailing spaces and tabs are stripped; a blank text is dropped, and OnAddHistoryItem may
    // refuse. An open list gains the row only when it is absent and holds no line break.
    std::string v = value;
    gkshared::gkStripTrailing(v, " \t");
    if (v.empty()) return;
    bool accept = true;
    OnAddHistoryItem(this, v, accept);
    if (!accept) return;
    if (toHistory) history_->Add(v);
    if (list_ != nullptr && list_->Items()->IndexOf(v) < 0 && v.find_first_of("\r\n") == std::string::npos)
        list_->Items()->Add(v);
}

void TgkDBCustomComboBox::DeleteHistoryItem(const std::string& value, bool fromHistory)
{
    // Only the first row equal to the value is removed from the list.
    if (fromHistory) history_->Remove(value);
    if (list_ != nullptr)
        if (const int at = list_->Items()->IndexOf(value); at >= 0) list_->Items()->Delete(at);
}

void TgkDBCustomComboBox::ClearHistory()
{
    // Clearing saves at once, unlike AddHistoryItem.
    history_->Clear();
    SaveHistory();
}

// ---- Data ---------------------------------------------------------------------------------

void TgkDBCustomComboBox::DataChange()
{
    // Skipped while CloseUp writes its own choice.
    if (Switches[1]) return;
    FillList();
    // Items may share a value (Crimson and Red both R): the one picked stays shown while the
    // field keeps its value, as after a Post, instead of the first item with that value.
    shownBefore_ = mapList_ ? Text() : std::string();
    const rtl::TScopeExit forget([this] { shownBefore_.clear(); });
    TgkDBCustomCombo::DataChange();
    // The row of the value shown: an empty text has none.
    storedIndex_ = Text().empty() ? -1 : FindItemIndex(Text(), 0);
    list_->SetItemIndex(storedIndex_);
    Invalidate();
}

void TgkDBCustomComboBox::ClearValue()
{
    // A bound combo whose field cannot be edited is left as it is.
    if (Field() != nullptr && !EditCanModify()) return;
    storedIndex_ = -1;
    if (list_ != nullptr) list_->SetItemIndex(-1);
    SetText({});
    // Both the control and the field link are marked modified, so the empty value is written back.
    SetModified(true);
    if (Field() != nullptr) DataLink()->SetModified();
}

void TgkDBCustomComboBox::StepRow(int delta, bool listOpen)
{
    // Stepping down with nothing selected starts at row 0. A move that leaves the rows does
    // nothing: 5 rows, index 4 and delta 1 stay put.
    if (list_ == nullptr || itemsChanged_) FillList();
    const int count = list_->Items()->Count();
    const int step = delta == 0 ? 0 : delta;
    int row = list_->ItemIndex() + step;
    if (list_->ItemIndex() < 0 && delta > 0) row = 0;
    if (row < 0 || row >= count) return;
    if (Field() != nullptr && !EditCanModify()) return;
    list_->SetItemIndex(row);
    storedIndex_ = row;
    // With the list open over a bound data set that is not editing, only the highlight moves; the
    // text and field stay.
    if (listOpen && Field() != nullptr && BoundNotEditing()) return;
    SetText(list_->Items()->Strings(row));
    SetModified(true);
    if (Field() != nullptr) DataLink()->SetModified();
    if (IsEditable()) SelectAll();
}

// ---- Keys ---------------------------------------------------------------------------------

void TgkDBCustomComboBox::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // Alt counts as held even when the shift state passed in lacks it.
    if (ui::IsKeyDown(ui::VK_MENU)) shift.Include(ui::ssAlt);
    const bool alt = shift.Contains(ui::ssAlt);
    // A bound combo without a field swallows every key.
    if (BoundWithoutField()) {
        key = 0;
        return;
    }
    // Enter records the text in the history without saving it.
    if (key == ui::VK_RETURN && history_->Enabled()) AddHistoryItem(Text(), true);
    if (key == ui::VK_TAB && listVisible_) CloseUp(true);
    // A typed character opens the list when AutoDropDown is on; autoDropping_ keeps DropDown from
    // selecting the whole text.
    if (gkshared::gkIsEditKey(key) && key != ui::VK_BACK && key != ui::VK_DELETE && !alt && !listVisible_ && AutoDropDown) {
        autoDropping_ = true;
        const rtl::TScopeExit done([this] { autoDropping_ = false; });
        DropDown();
    }
    // A key used by the clear or row handling skips the base combo.
    if (ClearKey(key, shift) || RowKey(key, shift)) return;
    TgkDBCustomCombo::KeyDown(key, shift);
}

// Delete, Backspace and Ctrl+X in a drop-down list that completes typed text: they empty it
// only with AllowClearKey and the whole text selected, and are used up either way.
bool TgkDBCustomComboBox::ClearKey(ui::TKey& key, ui::TShiftState shift)
{
    const bool clearKey = key == ui::VK_DELETE || key == ui::VK_BACK || (key == 'X' && shift.Contains(ui::ssCtrl));
    if (!ShowMatchText || style_ != ui::csDropDownList || !clearKey) return false;
    const int size = static_cast<int>(Text().size());
    // Clearing needs the whole text selected, from position 0 to its end.
    if (AllowClearKey && SelStart() == 0 && SelLength() == size) ClearValue();
    key = 0;
    return true;
}

// The arrows step the rows of a closed combo (outside a grid); with the list open they and
// the page keys move its highlight, the text following.
bool TgkDBCustomComboBox::RowKey(ui::TKey& key, ui::TShiftState shift)
{
    if (shift.Contains(ui::ssAlt)) return false;
    const bool arrow = key == ui::VK_UP || key == ui::VK_DOWN;
    // Inside a grid the arrows are left to the grid. OnKeyDown fires here because the key is
    // zeroed before the base could fire it.
    if (arrow && !listVisible_ && !InGrid()) {
        StepRow(key == ui::VK_DOWN ? 1 : -1, false);
        OnKeyDown(this, key, shift);
        key = 0;
        return true;
    }
    if (!listVisible_ || shift.Contains(ui::ssShift) || (!arrow && key != ui::VK_PRIOR && key != ui::VK_NEXT))
        return false;
    const int count = list_->Items()->Count();
    // A page is one row less than the visible rows: DropDownCount 8 over 20 rows pages by 7, and
    // never less than 1.
    const int page = std::max(1, std::min(dropDownCount_, count) - 1);
    const int delta = key == ui::VK_UP ? -1 : key == ui::VK_DOWN ? 1 : key == ui::VK_PRIOR ? -page : page;
    const int from = list_->ItemIndex();
    // With nothing selected, Down goes to row 0 and Page Down to row page-1, while Up and Page Up
    // go to row 0. The result is clamped to the rows: from 3, Page Up by 7 lands on 0.
    const int to = std::clamp(from < 0 ? (delta > 0 ? delta - 1 : 0) : from + delta, 0, std::max(0, count - 1));
    if (count > 0 && to != from) StepRow(to - from, true);
    key = 0;
    return true;
}

// After the base handles it, a released Delete or Backspace with AllowClearKey clears a closed
// drop-down list without ShowMatchText. With the list open and the text emptied, it drops the
// stored index.
void TgkDBCustomComboBox::KeyUp(ui::TKey& key, ui::TShiftState shift)
{
    TgkDBCustomCombo::KeyUp(key, shift);
    if (!AllowClearKey || (key != ui::VK_DELETE && key != ui::VK_BACK)) return;
    if (!listVisible_ && style_ == ui::csDropDownList && !ShowMatchText)
        ClearValue();
    else if (listVisible_ && Text().empty())
        storedIndex_ = -1;
}

void TgkDBCustomComboBox::SelectByFirstChar(char key)
{
    if (list_ == nullptr || itemsChanged_) FillList();
    const rtl::TStrings& rows = *list_->Items();
    const int count = rows.Count();
    if (count == 0) return;
    const std::string prefix(1, key);
    // Searches from the row after the current one and wraps, ignoring letter case: 5 rows with row
    // 3 current check 4, 0, 1, 2, 3; with none current they check 0 to 4.
    for (int n = 1; n <= count; ++n) {
        const int i = (ItemIndex() + n + count) % count;
        if (StartsWithText(rows.Strings(i), prefix)) {
            // StepRow moves by the difference, so the text and the modified flags follow; an open
            // list over a bound data set that is not editing moves only the highlight.
            StepRow(i - list_->ItemIndex(), listVisible_);
            return;
        }
    }
}

// ShowMatchText: completes the typed text from the first row (after the history block) that
// begins with it.
bool TgkDBCustomComboBox::MatchKey(char& key)
{
    const std::string text = Text();
    // Completion only works when the selection reaches the end of the text.
    if (SelStart() + SelLength() < static_cast<int>(text.size())) return false;
    if (list_ == nullptr || itemsChanged_) FillList();
    // Example: text "Re" with the caret at 2 and key 'd' looks for "Red". The history rows are
    // skipped. A row "Redwood" becomes the text, with "wood" selected (start 3, length 4).
    const std::string typed = text.substr(0, static_cast<std::size_t>(SelStart())) + key;
    const rtl::TStrings& rows = *list_->Items();
    for (int i = mruRows_; i < rows.Count(); ++i) {
        const std::string row = rows.Strings(i);
        if (!StartsWithText(row, typed)) continue;
        list_->SetItemIndex(i);
        storedIndex_ = i;
        // The row is written when the combo is unbound, its data set is editing, or editing can
        // start; the key is used up either way.
        if (Field() == nullptr || !BoundNotEditing() || EditCanModify()) {
            SetText(row);
            SetModified(true);
            if (Field() != nullptr) DataLink()->SetModified();
            SetSel(static_cast<int>(typed.size()), static_cast<int>(row.size() - typed.size()));
        }
        key = 0;
        return true;
    }
    // A drop-down list takes only keys that match a row. The answer tells whether the key was used
    // up.
    if (style_ == ui::csDropDownList) key = 0;
    return key == 0;
}

void TgkDBCustomComboBox::ListKeyPress(char key)
{
    if (list_ == nullptr) return;
    // Escape empties the type-ahead buffer.
    if (key == '\x1b') {
        list_->SearchText.clear();
        return;
    }
    const rtl::TStrings& rows = *list_->Items();
    std::string search;
    if (OwnerDrawn()) {
        const std::uint64_t now = Clock ? Clock() : 0;
        // A pause over 1500 ms starts a new search. Without a Clock every tick is 0, so the buffer
        // never times out.
        if (now - list_->LastSearchTick > 1500) list_->SearchText.clear();
        list_->LastSearchTick = now;
        if (key == '\b') {
            if (!list_->SearchText.empty()) list_->SearchText.pop_back();
        } else {
            list_->SearchText += key;
        }
        search = list_->SearchText;
    } else {
        search = TextAfterKey(key);
    }
    int found = -1;
    // The search skips the history block and stops at the first row that begins with the text,
    // ignoring letter case.
    for (int i = mruRows_; i < rows.Count() && found < 0 && !search.empty(); ++i)
        if (StartsWithText(rows.Strings(i), search)) found = i;
    if (found < 0) {
        // With no match, an editable combo loses its highlight; a drop-down list or owner-drawn
        // list keeps its row.
        if (style_ != ui::csDropDownList && !OwnerDrawn()) list_->SetItemIndex(-1);
        return;
    }
    list_->SetItemIndex(found);
}

void TgkDBCustomComboBox::KeyPress(char& key)
{
    if (BoundWithoutField()) {
        key = 0;
        return;
    }
    // Characters below 32 are control keys, and none of them goes to type-ahead.
    const bool control = static_cast<unsigned char>(key) < 32;
    // 0x18 is Ctrl+X.
    if ((key == '\b' || key == 0x18) && ListTakesDeleteKey(key)) return;
    if (listVisible_ && !control) ListKeyPress(key);
    if (!control) MatchTypedKey(key);
    if (key == 0) return;
    // The first printable key after the list drops asks once for edit mode; the answer is not
    // used.
    if (justDropped_ && !control && (style_ != ui::csDropDown || AutoDropDown)) {
        EditCanModify();
        justDropped_ = false;
    }
    ComboKeyPress(key);
    // Enter is used up after the base handling, so it goes no further.
    if (key == '\r') key = 0;
}

// Backspace and Ctrl+X: a closed drop-down list is filled and searched; an open list over a
// text that cannot be edited takes the key.
bool TgkDBCustomComboBox::ListTakesDeleteKey(char& key)
{
    // A closed drop-down list is filled and the key goes to its search, but the key itself passes
    // on.
    if (!listVisible_ && style_ == ui::csDropDownList) {
        FillList();
        ListKeyPress(key);
    }
    if (!listVisible_ || IsTextEditable()) return false;
    ListKeyPress(key);
    key = 0;
    return true;
}

// A printable key: with ShowMatchText it completes the text; else over a text that cannot be
// edited it selects the first row starting with it.
void TgkDBCustomComboBox::MatchTypedKey(char& key)
{
    // Over a text that cannot be edited, an open owner-drawn list is left to ListKeyPress;
    // drop-down lists and owner-drawn combos then use up the key.
    if (!ShowMatchText && !IsTextEditable()) {
        if (!OwnerDrawn() || !listVisible_) SelectByFirstChar(key);
        if (style_ == ui::csDropDownList || OwnerDrawn()) key = 0;
    } else if (ShowMatchText) {
        MatchKey(key);
    }
}

void TgkDBCustomComboBox::ComboKeyPress(char& key)
{
    // AutoFillDate is off while a mapped combo's key is handled, and the scope guard restores it
    // even if the base throws.
    if (mapList_) {
        // A mapped value is no date to fill in.
        const bool fill = AutoFillDate();
        SetAutoFillDate(false);
        const rtl::TScopeExit back([&] { SetAutoFillDate(fill); });
        TgkDBCustomCombo::KeyPress(key);
    } else {
        TgkDBCustomCombo::KeyPress(key);
    }
}

void TgkDBCustomComboBox::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    case ui::CM_ENTER:
        // On entry the list is filled so the history rows are in place before typing.
        if (history_->Enabled()) FillList();
        break;
    case ui::CM_EXIT:
        // Leaving the control accepts an open list, then records and saves a modified text in the
        // history.
        if (listVisible_) CloseUp(true);
        if (history_->Enabled() && Modified()) {
            AddHistoryItem(Text(), true);
            SaveHistory();
        }
        break;
    case ui::WM_CUT:
    case ui::WM_CLEAR:
        // Cut and clear are ignored in a completing drop-down list unless AllowClearKey; the
        // message never reaches the base.
        if (style_ == ui::csDropDownList && ShowMatchText && !AllowClearKey) return;
        break;
    default: break;
    }
    TgkDBCustomCombo::Dispatch(m);
}

// ---- Drawing ------------------------------------------------------------------------------

void TgkDBCustomComboBox::DrawListItem(ui::TCanvas& canvas, int index, const ui::TRect& rect, ui::TOwnerDrawState state)
{
    // Row indexes outside the list draw nothing.
    if (list_ == nullptr || index < 0 || index >= list_->Items()->Count()) return;
    const std::string row = list_->Items()->Strings(index);
    if (OnDrawItem && OwnerDrawn()) {
        // Unselected rows are cleared before OnDrawItem draws them.
        if (!state.Contains(ui::odSelected)) canvas.FillRect(rect);
        OnDrawItem(list_, index, rect, state);
    } else {
        canvas.FillRect(rect);
        if (twoColumn_) {
            // The first column ends at Column1Width, or halfway across the row when that is 0 or
            // less.
            const int split = rect.Left + (column1Width_ > 0 ? column1Width_ : rect.Width() / 2);
            canvas.TextRect({rect.Left, rect.Top, split, rect.Bottom}, rect.Left + 2, rect.Top, row);
            // Mapped rows show the shown part, so the second column gives their value; unmapped
            // rows show the value, so it gives the shown part.
            const std::string second = mapList_ ? gkDisplayToValue(items_, row) : gkValueToDisplay(items_, row);
            canvas.TextRect({split, rect.Top, rect.Right, rect.Bottom}, split + 2, rect.Top, second);
        } else {
            canvas.TextRect(rect, rect.Left + 2, rect.Top, row);
        }
    }
    // The history block ends with a line between its last row and the first item.
    if (mruRows_ > 0 && (index == mruRows_ - 1 || index == mruRows_)) {
        // The line falls on the last history row's bottom pixel and again on the first item's top
        // pixel, so it shows whichever of the two is painted.
        const int y = index == mruRows_ - 1 ? rect.Bottom - 1 : rect.Top;
        canvas.Pen()->SetColor(rtl::clWindowText);
        canvas.MoveTo(rect.Left, y);
        canvas.LineTo(rect.Right, y);
    }
}

void TgkDBCustomComboBox::DrawText(ui::TCanvas& canvas, const ui::TRect& rect, int x, int y, const std::string& s)
{
    // Only an owner-drawn combo with OnDrawItem paints its edit area through that handler.
    if (!OwnerDrawn() || !OnDrawItem) {
        TgkDBCustomCombo::DrawText(canvas, rect, x, y, s);
        return;
    }
    // paintCanvas_ points at the canvas only while the handler runs.
    paintCanvas_ = &canvas;
    const rtl::TScopeExit done([this] { paintCanvas_ = nullptr; });
    if (listVisible_) {
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.FillRect(rect);
    }
    // The edit area is drawn as the current item, marked focused and as the combo's edit part.
    OnDrawItem(this, ItemIndex(), rect, ui::TOwnerDrawState{ui::odFocused, ui::odComboBoxEdit});
}

// ---- Registration -------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDBComboBox, TgkDBCustomComboBox)
{
    using C = TgkDBComboBox;
    // Each entry gives a stored name, its getter and setter, and the default a form leaves
    // unstored.
    p.Boolean("MapList", &C::MapList, &C::SetMapList, false);
    p.Strings("Items", [](const C& c) { return static_cast<rtl::TStrings*>(const_cast<C&>(c).Items()); });
    p.Integer("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 8);
    p.Integer("ItemHeight", &C::ItemHeight, &C::SetItemHeight, 0);
    p.Boolean(
        "AllowClearKey", [](const C& c) { return c.AllowClearKey; }, [](C& c, bool v) { c.AllowClearKey = v; }, false);
    p.Enumeration("Style", ComboStyleInfo(), &C::Style, &C::SetStyle, ui::csDropDown);
    p.Integer("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth, 0);
    p.Boolean(
        "AutoDropDown", [](const C& c) { return c.AutoDropDown; }, [](C& c, bool v) { c.AutoDropDown = v; }, false);
    p.Boolean(
        "ShowMatchText", [](const C& c) { return c.ShowMatchText; }, [](C& c, bool v) { c.ShowMatchText = v; }, false);
    p.Object("HistoryList", [](const C& c) { return const_cast<C&>(c).HistoryList(); });
    p.Boolean(
        "DisableDropDownList", [](const C& c) { return c.DisableDropDownList; },
        [](C& c, bool v) { c.DisableDropDownList = v; }, false);
    p.Integer("Column1Width", &C::Column1Width, &C::SetColumn1Width, 0);
    p.Boolean("TwoColumnDisplay", &C::TwoColumnDisplay, &C::SetTwoColumnDisplay, false);
    p.Boolean("Sorted", &C::Sorted, &C::SetSorted, false);
    // Setting ItemIndex while loading builds the list and sets the text from the row.
    p.Integer("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1);
    p.Boolean("ShowButton", &C::ShowButton, &C::SetShowButton, true);
    p.Enumeration("ButtonStyle", ComboButtonStyleInfo(), &C::ButtonStyle, &C::SetButtonStyle, cbsDownArrow);
    // The glyph is stored only when IsButtonGlyphStored says so.
    p.Object("ButtonGlyph", [](const C& c) { return c.ButtonGlyph(); }).Stored([](const C& c) {
        return c.IsButtonGlyphStored();
    });
    p.Integer("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth, 0);
    p.Object("ButtonEffects", [](const C& c) { return static_cast<TgkButtonEffects*>(c.ButtonEffects()); });
    p.Boolean("LimitEditRect", &C::LimitEditRect, &C::SetLimitEditRect, false);
    p.Event("OnDropDown", &C::OnDropDown);
    p.Event("OnCloseUp", &C::OnCloseUp);
    p.Event("OnDrawItem", &C::OnDrawItem);
    p.Event("OnMeasureItem", &C::OnMeasureItem);
    p.Event("OnAddHistoryItem", &C::OnAddHistoryItem);
    // The height follows the font (and the frame's, which reads AutoSize by name when it
    // switches on).
    p.Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
    // These three are kept by forms but not used by the combo.
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::ImeMode);
    // Its own fields, what it takes from its bases, then the usual control properties and
    // events as the library's published date-time picker lists them. The Text is the field's
    // or the chosen item's, not stored.
    p.PublishOnly({"MapList", "Items", "DropDownCount", "ItemHeight", "AllowClearKey", "Style", "DropDownWidth",
                   "AutoDropDown", "ShowMatchText", "HistoryList", "OnDropDown", "OnCloseUp", "OnDrawItem",
                   "OnMeasureItem", "OnAddHistoryItem", "DisableDropDownList", "Column1Width", "TwoColumnDisplay",
                   "ShowButton", "ButtonStyle", "ButtonWidth", "ButtonGlyph", "ButtonEffects", "Frame",
                   "LimitEditRect", "DataField", "DataSource", "ReadOnly", "Picture", "UsePictureMask",
                   "AutoFillDate", "UnboundDataType", "UnboundAlignment", "OnCheckValue", "Sorted", "ItemIndex",
                   "Anchors", "BiDiMode", "AutoSize", "BorderStyle", "Color", "Constraints", "DragMode", "DragCursor",
                   "Enabled", "Font", "ImeMode", "ImeName", "ParentBiDiMode", "ParentColor", "ParentFont",
                   "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "Visible", "OnClick", "OnChange",
                   "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                   "OnKeyPress", "OnKeyUp", "OnMouseEnter", "OnMouseLeave", "OnStartDrag"});
}

// Makes TgkDBComboBox known to stored forms.
void RegisterComboClasses() { classes::RegisterClasses<TgkDBComboBox>(); }

}  // namespace editctrls

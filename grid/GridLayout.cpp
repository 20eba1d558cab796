/*
 * Sets the grid's row and column sizes, fits its height to its rows at design time, and keeps the
 * vertical scroll bar in step with the data set. Row heights come from measuring "W" in the grid's
 * fonts, scaled by a stored percent. Column widths come either from each field's display width or
 * from tab-separated entries in the selected list, where part 1 is a width in characters and part
 * 2 a title. Proportional sizing shares the free client width among columns in the ratio of design
 * widths kept in designWidths_. InitColumnWidths fills those widths on first use before the grid's
 * proportional resize reads them. ResizeProportionalColumns sets lastFixedProportionalCol_ only
 * for the length of one resize.
 */
#include "grid/GridLayout.h"

#include <algorithm>
#include <optional>

#include "grid/DBGrid.h"
#include "grid/GridState.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/StringRoutines.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Screen.h"

namespace grid {

using namespace gkshared;

namespace {

// The integer a width part holds; nullopt when it is no whole number.
std::optional<int> WholeNumber(std::string_view text)
{
    int value = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text), value)) return std::nullopt;
    return value;
}

// Fits a width into a 16-bit design-width slot: negatives become 0 and anything above 65535
// becomes 65535.
std::uint16_t Clamped16(int width) { return static_cast<std::uint16_t>(std::clamp(width, 0, 0xFFFF)); }

// The pixels a column of `chars` characters of "0" asks for, bounded: the count comes from a
// stored entry or field and may be any int.
int ColumnPixels(int chars, int zero)
{
    // The count is clamped before the multiply, which is done in long long so it cannot overflow.
    // Example: 10 characters with "0" 7 pixels wide gives 10 * 7 + 4 = 74 pixels.
    const long long pixels = static_cast<long long>(std::clamp(chars, 0, kgkMaxColumnChars)) * zero + 4;
    return static_cast<int>(std::min<long long>(pixels, kgkMaxColumnPixels));
}

}  // namespace

// Measures on the draw bitmap's canvas, so that canvas keeps the given font afterwards.
int TgkGridLayout::TextHeightW(const classes::TFont& font)
{
    ui::TCanvas* canvas = g_.DrawBitmap()->Canvas();
    canvas->SetFont(font);
    return canvas->TextHeight("W");
}

int TgkGridLayout::TextWidthOf(const classes::TFont& font, std::string_view text)
{
    ui::TCanvas* canvas = g_.DrawBitmap()->Canvas();
    canvas->SetFont(font);
    return canvas->TextWidth(text);
}

// ---- Row heights ------------------------------------------------------------------------------------------

void TgkGridLayout::UpdateRowHeights()
{
    // Example: a text height of 13 with row lines gives 16, and a percent of 150 makes rows 16 *
    // 150 / 100 = 24 pixels; the division truncates.
    const int h = TextHeightW(*g_.Font()) + 2 + (g_.RowLines() ? 1 : 0);
    const int rowHeight = h * g_.d_->rowHeightPercent / 100;
    if (g_.DefaultRowHeight() != rowHeight) g_.SetDefaultRowHeight(rowHeight);
    // The title text sits 2 pixels down unless an indicator button taller than the title moves it
    // below.
    g_.d_->titleTextTop = 2;
    if (!g_.d_->options.Contains(dgTitles)) return;
    const int lines = g_.d_->titleLines;
    // Inside a TCustomGrid parent the title uses the body height per line plus one pixel between
    // lines, so 2 lines at 16 give 33; otherwise it uses the title font's height per line plus 4.
    int title = gkIsClass(g_.Parent(), "TCustomGrid") ? h * lines + (lines - 1) : TextHeightW(g_.d_->titleFont) * lines + 4;
    if (!g_.RowLines()) ++title;
    if (g_.d_->options.Contains(dgIndicator) && g_.d_->indicatorButton != nullptr) {
        // A taller indicator button sets the title height and centres the text. Example: title 20
        // and button 26 put the text at 3 + 2 = 5, and the row becomes 25 with row lines or 27
        // without.
        const int t = std::max(title, g_.d_->indicatorButton->Height());
        g_.d_->titleTextTop = (t - title) / 2 + 2;
        title = g_.RowLines() ? t - 1 : t + 1;
    }
    g_.SetRowHeights(0, title);
}

// ---- Column widths ------------------------------------------------------------------------------------------

// Makes room for the design widths of proportional sizing; True on their first use (the
// widths computed next become the design widths), else they are taken from the columns.
bool TgkGridLayout::PrepareDesignWidths(int n, bool proportional)
{
    if (!proportional) return false;
    const bool firstUse = designWidths_.empty();
    // Holds n + 1 zeroed slots. The vector is non-empty from now on, so only the first call
    // reports first use, and later calls copy the current column widths.
    designWidths_.assign(static_cast<std::size_t>(n) + 1, 0);
    if (firstUse) return true;
    const int offset = g_.d_->indicatorOffset;
    // Copies the widths of data columns that exist, starting after the indicator; slots past
    // ColCount stay 0.
    for (int i = 0; i < n && offset + i < g_.ColCount(); ++i)
        designWidths_[static_cast<std::size_t>(i)] = Clamped16(g_.ColWidths(offset + i));
    return false;
}

// In TField mode the width comes from the field's DisplayWidth. Otherwise part 0 of the entry
// names the field and part 1 gives characters. If part 1 is missing or not a whole number, Width
// keeps its initial value.
TgkGridLayout::TColumnSize TgkGridLayout::ColumnSize(db::TDataSet& ds, int i, int zero)
{
    TColumnSize size;
    if (g_.d_->useTFields) {
        size.Field = g_.Fields(i);
        if (size.Field != nullptr) size.Width = ColumnPixels(size.Field->DisplayWidth(), zero);
        return size;
    }
    size.Parts = gkSplitTabs(g_.d_->selected.Strings(i));
    size.Field = ds.FindField(size.Parts[0]);
    if (size.Parts.size() > 1)
        if (const std::optional<int> chars = WholeNumber(size.Parts[1])) size.Width = ColumnPixels(*chars, zero);
    return size;
}

// A '~' in a title starts a new line, so "Order~Date" is measured as "Order" and "Date". The title
// is as wide as its widest line plus 4.
int TgkGridLayout::TitleWidth(const TColumnSize& size)
{
    std::string title;
    if (g_.d_->useTFields)
        title = size.Field != nullptr ? size.Field->DisplayLabel() : std::string();
    else if (size.Parts.size() >= 3)
        title = size.Parts[2];
    else if (size.Field != nullptr)
        title = size.Field->DisplayLabel();
    int widest = 0;
    for (const std::string& line : gkSplitTabs(gkReplaceChar(title, '~', '\t')))
        widest = std::max(widest, TextWidthOf(g_.d_->titleFont, line));
    return widest + 4;
}

void TgkGridLayout::SetColumnTabStop(int col, int i, const db::TField& field)
{
    // A column is a tab stop unless its field or the column is read-only, or the field is
    // calculated while editCalculated is off.
    const bool calculated = field.FieldKind() == db::fkCalculated;
    g_.SetTabStops(col, !(field.ReadOnly() || g_.ColumnReadOnly(i) || (calculated && !g_.d_->editCalculated)));
}

void TgkGridLayout::InitColumnWidths()
{
    db::TDataSet* ds = g_.d_->dataLink->DataSet();
    if (g_.DataSource() == nullptr || ds == nullptr) return;
    const int n = g_.d_->useTFields ? g_.FieldCount() : g_.d_->selected.Count();
    const bool proportional = g_.UseProportionalColResize();
    const bool firstUse = PrepareDesignWidths(n, proportional);
    // Columns widen to fit their titles only when sizing is not proportional, titles are shown and
    // dgNoLimitColSize is off.
    const bool fitTitles =
        !proportional && g_.d_->options.Contains(dgTitles) && !g_.d_->options.Contains(dgNoLimitColSize);
    // A font that measures "0" as nothing still lays out (and never divides by 0).
    const int zero = std::max(TextWidthOf(*g_.Font(), "0"), 1);
    for (int i = 0; i < n; ++i) {
        const int col = g_.d_->indicatorOffset + i;
        if (col >= g_.ColCount()) break;
        TColumnSize size = ColumnSize(*ds, i, zero);
        if (fitTitles) size.Width = std::max(size.Width, TitleWidth(size));
        // On first proportional use the measured widths become design widths and are not applied
        // directly; the grid's proportional resize below sets the real widths from them.
        if (proportional && firstUse)
            designWidths_[static_cast<std::size_t>(i)] = Clamped16(size.Width);
        else
            g_.SetColWidths(col, size.Width);
        if (size.Field != nullptr) SetColumnTabStop(col, i, *size.Field);
    }
    if (proportional && n > 0) g_.ProportionalColResize();
    // The column info cache is rebuilt after widths and tab stops change.
    g_.d_->colInfoCache.clear();
    g_.RefreshColInfoCache();
}

// ---- Proportional sizing -------------------------------------------------------------------------------------

// The width the proportional columns from `first` on share.
int TgkGridLayout::ProportionalSpace(int first)
{
    // Client width less 2, less each earlier column and its grid line.
    int available = g_.ClientWidth() - 2;
    for (int c = 0; c < first; ++c) available -= g_.ColWidths(c) + g_.GridLineWidth();
    // The scroll bar is taken off as well when it is shown but Width and ClientWidth differ by
    // less than 10 pixels.
    if (g_.d_->showVertScrollBar && g_.Width() - g_.ClientWidth() < 10) available -= ui::ScrollBarExtent() + 1;
    return available;
}

void TgkGridLayout::ProportionalColResize()
{
    // Does nothing in TField mode, with no entries, with no design widths, or with fewer design
    // widths than ColCount - 1.
    if (g_.d_->useTFields || g_.d_->selected.Count() == 0 || designWidths_.empty() ||
        static_cast<int>(designWidths_.size()) < g_.ColCount() - 1)
        return;
    const int zero = std::max(TextWidthOf(*g_.Font(), "0"), 1);
    // No column gets narrower than two "0" characters plus padding.
    const int minimum = 2 * zero + 4;
    const int line = g_.d_->options.Contains(dgColLines) ? 1 : 0;
    const int offset = g_.d_->indicatorOffset;
    // Columns outside the stored range, the indicator included, have a design width of 0.
    const auto design = [this, offset](int col) {
        const int i = col - offset;
        return i >= 0 && i < static_cast<int>(designWidths_.size()) ? designWidths_[static_cast<std::size_t>(i)] : 0;
    };
    int first = offset;
    if (lastFixedProportionalCol_ >= 0) {
        // Fixed columns get their design widths back and take no part in the share.
        for (int c = offset; c <= lastFixedProportionalCol_ && c < g_.ColCount(); ++c) g_.SetColWidths(c, design(c));
        first = lastFixedProportionalCol_ + 1;
    }
    const int last = g_.ColCount() - 1;
    // Starting at -1 makes total the sum of design widths and lines, less one.
    int total = -1;
    for (int c = first; c <= last; ++c) total += design(c) + line;
    if (total < 1) return;
    int available = ProportionalSpace(first);
    // Updates are locked while widths change, and the scope exit unlocks them even if a call
    // throws.
    ++g_.d_->updateLock;
    const rtl::TScopeExit release([this] { --g_.d_->updateLock; });
    for (int c = first; c <= last; ++c) {
        int width = std::max(available, 0);
        if (c != last) {
            // Example: design widths 50 and 100 with lines give total 151; with 300 available the
            // first column gets (51 * 300) / 151 = 101, snapped down to whole "0" widths of 7: 13
            // * 7 + 4 = 95.
            const int raw = total > 0 ? (design(c) + 1) * available / total : available;
            width = std::max((raw - 4) / zero * zero + 4, minimum);
        }
        g_.SetColWidths(c, width);
        // Writes the width back into part 1 of the column's entry in characters: (95 - 4) / 7 =
        // 13.
        SetColumnEntryPart(g_.d_->selected, "", std::to_string((width - 4) / zero), c - offset, 1);
        // Each column's pixels and weight leave the pool, so the last column takes whatever
        // remains, snapping losses included: 300 - 96 = 204 in the example.
        available -= width + line;
        total -= design(c) + line;
    }
}

void TgkGridLayout::ResizeProportionalColumns()
{
    // Needs proportional mode and at least one column after the indicator.
    if (!g_.UseProportionalColResize() || g_.ColCount() <= g_.d_->indicatorOffset) return;
    // With dgFixedProportionalResize and two or more fixed columns, the fixed ones keep their
    // design widths for this resize only; the scope exit sets the marker back to -1.
    if (g_.d_->options.Contains(dgFixedProportionalResize) && g_.FixedCols() >= 2) {
        lastFixedProportionalCol_ = g_.FixedCols() - 1;
        const rtl::TScopeExit done([this] { lastFixedProportionalCol_ = -1; });
        g_.ProportionalColResize();
    } else {
        g_.ProportionalColResize();
    }
}

// ---- Design-time height fitting ----------------------------------------------------------------------------

bool TgkGridLayout::DesignFitApplies() const
{
    // Fits only at design time, outside loading, with dgPerfectRowFit set, and when the alignment
    // is not top, bottom or client.
    const ui::TAlign align = g_.Align();
    return gkIsDesigning(&g_) && !g_.Loading() && g_.d_->options.Contains(dgPerfectRowFit) && align != ui::alTop &&
           align != ui::alBottom && align != ui::alClient;
}

int TgkGridLayout::LastRowBottom()
{
    // The bottom of the last row, plus one more default row, plus 1.
    return g_.CellRect(g_.LeftCol(), g_.RowCount() - 1).Bottom + g_.DefaultRowHeight() + 1;
}

bool TgkGridLayout::FitHeightToRows()
{
    const int b = LastRowBottom();
    const bool horz = HasHorzScrollBar();
    // The frame's share of the height: less without the 3D look.
    const int border = (horz ? 5 : 4) - (classes::GetBoolProp(g_, "Ctl3D", true) ? 0 : 3);
    const int row = g_.DefaultRowHeight();
    int height = g_.Height();
    // When another default row no longer fits below b, the height snaps to b plus the frame, plus
    // the bar if there is one.
    if (horz) {
        if (ui::ScrollBarExtent() + b + row + border - 1 > height) height = ui::ScrollBarExtent() + b + border - 1;
    } else if (row + b + border > height) {
        height = border + b;
    }
    if (height == g_.Height()) return false;
    g_.SetHeight(height);
    return true;
}

bool TgkGridLayout::ShrinkHeightToRows()
{
    // Only shrinks: a target at or above the current height leaves it unchanged.
    const int h = LastRowBottom() + (HasHorzScrollBar() ? ui::ScrollBarExtent() : 0) + 1 + g_.GetFooterStripHeight();
    if (h >= g_.Height()) return false;
    g_.SetHeight(h);
    return true;
}

bool TgkGridLayout::HasHorzScrollBar()
{
    // Adds every column and line width, one pixel and any vertical bar. The result is true only
    // when this exceeds Width and the base grid also reports a bar.
    int sum = 0;
    const int line = g_.d_->options.Contains(dgColLines) ? g_.GridLineWidth() : 0;
    for (int c = 0; c < g_.ColCount(); ++c) sum += g_.ColWidths(c) + line;
    sum += 1;
    if (g_.d_->showVertScrollBar) sum += ui::ScrollBarExtent();
    return sum > g_.Width() && g_.BaseHasHorzScrollBar();
}

// ---- The vertical scroll bar ---------------------------------------------------------------------------------

void TgkGridLayout::UpdateScrollBar()
{
    TgkGridDataLink* link = g_.d_->dataLink.get();
    // Needs the bar shown, an active link, a window handle and an active data set.
    if (!g_.d_->showVertScrollBar || link == nullptr || !link->Active() || !g_.HandleAllocated()) return;
    db::TDataSet* ds = link->DataSet();
    if (ds == nullptr || !ds->Active()) return;
    const bool sequenced = ds->IsSequenced();
    // The cursor position is brought up to date before RecNo is read.
    if (sequenced) ds->UpdateCursorPos();
    const ui::TScrollInfo old = g_.GetScrollInfo(ui::sbVertical);
    ui::TScrollInfo info = old;
    if (sequenced) {
        // The records read so far: a data set still reading the rest is not made to read it
        // all for the scroll bar, which grows as the rest comes in.
        info.Min = 1;
        info.Page = g_.VisibleRowCount();
        info.Max = ds->RecordsRead() + info.Page - 1;
        const db::TDataSetState state = ds->State();
        if (state == db::dsInactive || state == db::dsBrowse || state == db::dsEdit) info.Pos = ds->RecNo();
    } else {
        info.Min = 0;
        info.Page = 0;
        info.Max = 4;
        // Without sequence numbers the bar has five positions: 0 at the start, 4 at the end and 2
        // between. ScrollByPosition reads 1 and 3 back as page moves.
        info.Pos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
    }
    // An unchanged bar is not set again.
    if (info.Min == old.Min && info.Max == old.Max && info.Page == old.Page && info.Pos == old.Pos) return;
    // A range of one or less, such as 1..1 with one record read, becomes 1..1001 with a page of
    // 1000.
    if (info.Max - info.Min <= 1) {
        info.Min = 1;
        info.Max = 1001;
        info.Page = 1000;
    }
    g_.SetScrollInfo(ui::sbVertical, info, ui::SIF_ALL);
}

void TgkGridLayout::ScrollByPosition(db::TDataSet& ds, int pos, int visible)
{
    if (ds.IsSequenced()) {
        // Here pos is a record number: 1 or below goes first, a number past the records read goes
        // last, and anything else jumps to that record.
        if (pos <= 1)
            ds.First();
        else if (pos < ds.RecordsRead())
            ds.SetRecNo(pos);
        else
            ds.Last();
        ds.Resync({});
        return;
    }
    switch (pos) {
    case 0: ds.First(); break;
    case 1: ds.MoveBy(-visible); break;
    case 3: ds.MoveBy(visible); break;
    case 4: ds.Last(); break;
    default: break;
    }
}

// At the first (last) record the data set cannot move, but the link's window may still
// show the active record below the top (above the bottom): the arrow then moves within the
// records already shown.
void TgkGridLayout::LineUp(db::TDataSet& ds, bool untouchedInsert)
{
    TgkGridDataLink& link = *g_.d_->dataLink;
    // An insert nobody has touched is cancelled at the end. At the first record with the active
    // row below the window's top, the highlight moves up without moving the data set.
    if (untouchedInsert && ds.Eof())
        ds.Cancel();
    else if (ds.Bof() && link.ActiveRecord() > 0)
        MoveWithinWindow(-1);
    else
        ds.Prior();
}

void TgkGridLayout::LineDown(db::TDataSet& ds, bool untouchedInsert)
{
    TgkGridDataLink& link = *g_.d_->dataLink;
    // An untouched insert is cancelled unless at the end; at the end the arrow does nothing.
    if (untouchedInsert) {
        if (!ds.Eof()) ds.Cancel();
    } else if (ds.Eof() && link.ActiveRecord() < link.RecordCount() - 1 && ds.State() != db::dsInsert) {
        MoveWithinWindow(1);
    } else {
        ds.Next();
    }
}

void TgkGridLayout::MoveWithinWindow(int distance)
{
    TgkGridDataLink& link = *g_.d_->dataLink;
    // Moves the link's active record by distance without moving the data set, then updates the
    // current row and repaints.
    link.SetActiveRecord(link.ActiveRecord() + distance);
    g_.UpdateActiveRow();
    g_.Invalidate();
}

void TgkGridLayout::VScroll(int code, int pos)
{
    // The placed cell control is moved past the right edge of the client area before any
    // scrolling.
    if (ui::TWinControl* placed = g_.PlacedControl()) placed->SetLeft(g_.ClientWidth() + 10);
    if (!g_.AcquireFocus() || !g_.d_->dataLink->Active()) return;
    db::TDataSet* ds = g_.d_->dataLink->DataSet();
    if (ds == nullptr) return;
    // An insert counts as untouched when neither the data set nor the link holds changes.
    const bool untouchedInsert = ds->State() == db::dsInsert && !ds->Modified() && !g_.d_->dataLink->Modified();
    const int visible = g_.VisibleRowCount();
    switch (code) {
    case ui::SB_LINEUP: LineUp(*ds, untouchedInsert); break;
    case ui::SB_LINEDOWN: LineDown(*ds, untouchedInsert); break;
    case ui::SB_PAGEUP: ds->MoveBy(-visible); break;
    case ui::SB_PAGEDOWN: ds->MoveBy(visible); break;
    case ui::SB_THUMBPOSITION: ScrollByPosition(*ds, pos, visible); break;
    case ui::SB_TOP: ds->First(); break;
    case ui::SB_BOTTOM: ds->Last(); break;
    default: break;
    }
}

}  // namespace grid

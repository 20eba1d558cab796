// The paint side of TgkCustomDBGrid that stays on the facade: the footer strip's geometry,
// the title and group rectangles, the background fills (virtual hooks a derived grid may
// replace), nested redraw suspension, horizontal scrolling and the mouse wheel. The paint
// cycle itself is TgkGridPainter's.

#include <algorithm>

#include "grid/DBGrid.h"
#include "grid/GridState.h"
#include "grid/GridPainter.h"
#include "gkshared/GridRoutines.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Forms.h"

namespace grid {

// ---- Footer geometry ------------------------------------------------------------------------------------

int TgkCustomDBGrid::FooterTextHeight() { return ui::MeasureFont(*Font()).Metrics().Height; }

// The client area less the footer strip: a set footerHeight is taken whole, else the font's line
// height plus 6, and 3-D footer cells take 2 more. With a 13-pixel font, no set height and 3-D
// cells, Bottom moves up 13 + 6 + 2 = 21 pixels. Without dgShowFooter the whole client area is
// returned.
ui::TRect TgkCustomDBGrid::VirtualClientRect() const
{
    ui::TRect r = ClientRect();
    if (!d_->options.Contains(dgShowFooter)) return r;
    // FooterTextHeight is not const, so the const method reaches it through a non-const pointer.
    auto* self = const_cast<TgkCustomDBGrid*>(this);
    r.Bottom -= d_->footerHeight > 0 ? d_->footerHeight : self->FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) r.Bottom -= 2;
    // A grid shorter than its footer gets an empty rectangle at Top rather than one with Bottom
    // above Top.
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

// The footer starts where VirtualClientRect ends. Without dgShowFooter it is placed at
// ClientHeight + 3, below the visible area, so callers still get a rectangle. A set height spans
// footerHeight - 1 pixels down from Top; a measured one spans the text height + 6.
ui::TRect TgkCustomDBGrid::GetFooterRect()
{
    ui::TRect r{0, 0, ClientWidth(), 0};
    r.Top = d_->options.Contains(dgShowFooter) ? VirtualClientRect().Bottom : ClientHeight() + 3;
    r.Bottom = d_->footerHeight > 0 ? r.Top + d_->footerHeight - 1 : r.Top + FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) r.Bottom += 2;
    return r;
}

// The height the footer takes below the cells: 0 without dgShowFooter, else the footer's span plus
// 2. A footerHeight of 20 with 3-D cells gives 19 + 2 + 2 = 23.
int TgkCustomDBGrid::GetFooterStripHeight()
{
    if (!d_->options.Contains(dgShowFooter)) return 0;
    int h = d_->footerHeight > 0 ? d_->footerHeight - 1 : FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) h += 2;
    return h + 2;
}

// ---- Redraw nesting -----------------------------------------------------------------------------------------

void TgkCustomDBGrid::DisableRedraw()
{
    // Calls made while there is no handle or the grid is hidden change neither the window nor the
    // counter, so they need no matching EnableRedraw. Only the outermost call turns drawing off.
    if (!HandleAllocated() || !Showing()) return;
    if (d_->redrawLock == 0) Perform(ui::WM_SETREDRAW, 0);
    ++d_->redrawLock;
}

// Drawing comes back only when the last nested DisableRedraw is matched. The counter does not go
// below zero, so an extra call at zero turns drawing on again.
void TgkCustomDBGrid::EnableRedraw(bool repaint)
{
    if (!HandleAllocated() || !Showing()) return;
    if (d_->redrawLock > 0) --d_->redrawLock;
    if (d_->redrawLock != 0) return;
    Perform(ui::WM_SETREDRAW, 1);
    if (repaint) Invalidate();
}

// Sends the message directly and leaves the nesting counter untouched, so it can disagree with
// redrawLock.
void TgkCustomDBGrid::SetRedraw(bool disable) { Perform(ui::WM_SETREDRAW, disable ? 0 : 1); }

void TgkCustomDBGrid::MirrorCanvas(bool on) { painter_->MirrorCanvas(on); }

void TgkCustomDBGrid::SetIndicatorWidth(int width)
{
    // A negative width is stored as 0. An unchanged width returns before LayoutChanged, so the
    // layout is not rebuilt.
    width = std::max(width, 0);
    if (width == d_->indicatorWidth) return;
    d_->indicatorWidth = width;
    LayoutChanged();
}

// ---- Columns ----------------------------------------------------------------------------------------------------

TgkColumn& TgkCustomDBGrid::Columns(int index)
{
    // Every out-of-range index, negative or too large, yields the spare column, so callers always
    // get a reference.
    if (index < 0) return *d_->spareColumn;
    // When the data link has no fields, columns follow the Selected list. The field name is the
    // text before the first tab, so an entry "Name\t20\tTitle" gives the column named "Name".
    if (d_->dataLink->FieldCount() == 0) {
        if (index >= d_->selected.Count()) return *d_->spareColumn;
        const std::string& entry = d_->selected.Strings(index);
        return ColumnByName(std::string_view(entry).substr(0, entry.find('\t')));
    }
    if (index >= static_cast<int>(d_->columns.size())) return *d_->spareColumn;
    return *d_->columns[index];
}

// ---- Title rectangles ---------------------------------------------------------------------------------------

ui::TRect TgkCustomDBGrid::CalcTitleRect(int col, int row)
{
    // A column whose entry has a group part (part 4) shows its own title only in the lower half.
    // The upper half is the shared group header. A 36-pixel title row moves Top down by 18.
    ui::TRect r = CellRect(col, row);
    const db::TField* field = GetColField(col - d_->indicatorOffset);
    if (field != nullptr && !ColumnEntryPart(field->FieldName(), 4).empty()) r.Top += r.Height() / 2;
    return r;
}

// Widens col left and right over neighbours with the same non-empty group and returns the span
// through firstCol and lastCol. An empty group gives the column's own row-0 cell with firstCol =
// lastCol = col.
ui::TRect TgkCustomDBGrid::CalcGroupHeaderRect(int col, bool inFixed, int& firstCol, int& lastCol)
{
    const auto groupOf = [this](int c) {
        const db::TField* field = GetColField(c - d_->indicatorOffset);
        return field != nullptr ? ColumnEntryPart(field->FieldName(), 4) : std::string();
    };
    const std::string group = groupOf(col);
    ui::TGridDrawInfo info;
    CalcDrawInfo(info);
    // Fixed columns are searched only among the fixed ones after the indicator. Scrollable ones
    // are searched from the left visible column to one past the last fully visible one, so a group
    // is cut at the view's edges.
    const int low = inFixed ? d_->indicatorOffset : std::max(LeftCol(), FixedCols());
    const int high = inFixed ? FixedCols() - 1 : std::min(ColCount() - 1, info.Horz.LastFullVisibleCell + 1);
    firstCol = lastCol = col;
    if (group.empty()) return CellRect(col, 0);
    while (firstCol - 1 >= low && groupOf(firstCol - 1) == group) --firstCol;
    while (lastCol + 1 <= high && groupOf(lastCol + 1) == group) ++lastCol;
    ui::TRect r = CellRect(firstCol, 0);
    int right = r.Left;
    // Sums widths rather than taking the last cell's Right, which also works for a partly visible
    // last column. With widths 60 and 70 and dgColLines, Right = Left + 60 + 1 + 70.
    for (int c = firstCol; c <= lastCol; ++c) {
        right += ColWidths(c);
        if (d_->options.Contains(dgColLines) && c < lastCol) right += 1;
    }
    r.Right = right;
    return r;
}

// Without titles the result is empty. Without a group it is the whole title cell. For y in the
// lower half it is that half. For y in the upper half it is the group header cut at the middle.
ui::TRect TgkCustomDBGrid::CalcTitlePartRect(int col, int y)
{
    if (!d_->options.Contains(dgTitles)) return {};
    ui::TRect r = CellRect(col, 0);
    const db::TField* field = GetColField(col - d_->indicatorOffset);
    if (field == nullptr || ColumnEntryPart(field->FieldName(), 4).empty()) return r;
    const int mid = r.Top + r.Height() / 2;
    if (y >= mid) {
        r.Top = mid;
        return r;
    }
    int first = 0, last = 0;
    ui::TRect g = CalcGroupHeaderRect(col, col < FixedCols(), first, last);
    g.Bottom = mid;
    return g;
}

// ---- Background fills -------------------------------------------------------------------------------------

void TgkCustomDBGrid::PaintDataBackground(const ui::TRect& rect, rtl::TColor color, int row)
{
    // Three fills are tried in order: the alternating-row colour, a copy from the paint options'
    // canvas, then a plain brush fill. A row is alternate when its oddness differs from
    // alternatingParity: with parity false, row 3 is alternate and row 2 is not.
    ui::TCanvas* canvas = GetDrawCanvas();
    ui::TRect r = rect;
    // Without row lines, and unless the bottom data line is hidden, the fill reaches one pixel
    // lower to cover the gap a row line would have taken.
    const bool lower = !d_->options.Contains(dgRowLines) && !d_->options.Contains(dgHideBottomDataLine);
    if (d_->paintOptions->AlternatingRowColor() != rtl::clNone &&
        d_->paintOptions->AlternatingRowRegions().Contains(arrDataColumns) && row >= 0 &&
        ((row & 1) != 0) != d_->alternatingParity) {
        // Starting one pixel further left also covers the column line left of the cell, unless
        // fixed column lines are disabled.
        if (!d_->options.Contains(dgColLinesDisableFixed)) --r.Left;
        if (lower) ++r.Bottom;
        PaintBackground(r);
        return;
    }
    if (d_->paintOptions->FillsDataCells()) {
        if (lower) ++r.Bottom;
        if (ui::TCanvas* source = d_->paintOptions->GetCanvas()) canvas->CopyRect(r, *source, r);
        return;
    }
    if (OnBeforePaint) return;
    if (color != rtl::clNone) canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(ui::bsSolid);
    canvas->FillRect(r);
}

// Uses the same alternating test as the data cells, but for the fixed-column region, and without
// widening the rectangle.
void TgkCustomDBGrid::PaintTitleBackground(const ui::TRect& rect, rtl::TColor color, int row)
{
    ui::TCanvas* canvas = GetDrawCanvas();
    if (d_->paintOptions->AlternatingRowColor() != rtl::clNone &&
        d_->paintOptions->AlternatingRowRegions().Contains(arrFixedColumns) && row >= 0 &&
        ((row & 1) != 0) != d_->alternatingParity) {
        PaintBackground(rect);
        return;
    }
    // A rectangle starting inside row 0 while titles are shown takes the title-row image. A title
    // row without its own image falls back to the fixed-column image.
    const ui::TBitmap* image = rect.Top < RowHeights(0) && d_->options.Contains(dgTitles)
                                   ? d_->paintOptions->TitleRowImage()
                                   : d_->paintOptions->FixedColumnImage();
    if (image == nullptr) image = d_->paintOptions->FixedColumnImage();
    if (d_->paintOptions->FillsDataCells() && image != nullptr) {
        // Canvas() is not available on a const bitmap, hence the cast. The image is copied at the
        // same coordinates as the target, so it lines up with the grid rather than with each cell.
        canvas->CopyRect(rect, *const_cast<ui::TBitmap*>(image)->Canvas(), rect);
        return;
    }
    if (color != rtl::clNone) canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(ui::bsSolid);
    canvas->FillRect(rect);
}

// ---- The paint -----------------------------------------------------------------------------------------------

ui::TRect TgkCustomDBGrid::EffectiveUpdateRect() const
{
    // The rectangle this paint must produce: what the window system asked for, reaching down
    // over the footer when it reaches past the cells' area, and the client area (less what lies
    // right of the cells) when it asked for nothing.
    ui::TRect update = UpdateRect();
    const ui::TRect full = ClientRect();
    const ui::TRect cells = VirtualClientRect();
    ui::TRect clip = full;
    if (cells.Right < clip.Right) clip.Right = cells.Right;
    if (cells.Bottom < update.Bottom) update.Bottom = full.Bottom;
    if (update.Left == 0 && update.Top == 0 && update.Right == 0 && update.Bottom == 0) update = clip;
    return update;
}

void TgkCustomDBGrid::Paint() { painter_->Paint(); }

void TgkCustomDBGrid::DrawFooterCell(int col) { painter_->DrawFooterCell(col); }

// ---- Lines ----------------------------------------------------------------------------------------------------

void TgkCustomDBGrid::DrawRowLine(const ui::TRect& rect, ui::TGridDrawState state, int row)
{
    painter_->DrawRowLine(rect, state, row);
}

void TgkCustomDBGrid::DrawGrid() { painter_->DrawLines(); }

void TgkCustomDBGrid::DrawTitleButtonDown() { painter_->DrawTitleButtonDown(); }

// ---- Scrolling ------------------------------------------------------------------------------------------------

void TgkCustomDBGrid::TopLeftChanged()
{
    // The cell under an open hint moves with the scroll.
    HideHintWindow();
    // Scrolling closes an open detail grid.
    CollapseExpandButtons();
    TCustomGrid::TopLeftChanged();
    if (OnLeftColChanged) OnLeftColChanged(this, LeftCol());
    if (!HandleAllocated()) return;
    // The whole title row is repainted because group headers span the visible columns, which
    // depend on LeftCol.
    InvalidateRect({0, 0, Width(), RowHeights(0)});
    if (d_->options.Contains(dgShowFooter)) {
        ui::TRect footer = GetFooterRect();
        // One pixel taller than GetFooterRect, so its bottom line is repainted too.
        ++footer.Bottom;
        InvalidateRect(footer);
    }
    ui::TGridDrawInfo info;
    CalcDrawInfo(info);
    // The one-pixel column at the right edge of the last grid column is repainted over the full
    // height.
    const int x = info.Horz.GridBoundary - 1;
    if (x >= 0) InvalidateRect({x, 0, x + 1, Height()});
}

void TgkCustomDBGrid::WMHScroll(ui::TMessage& m)
{
    // The picture and the mirrored canvas do not move with scrolled pixels: repaint it all.
    if (ui::LoWord(m.WParam) != ui::SB_THUMBTRACK) HideCellControl();
    const int oldLeft = LeftCol();
    DisableRedraw();
    {
        // Drawing resumes when this scope ends, even if the default handling throws. No repaint is
        // requested here because Invalidate follows.
        const rtl::TScopeExit resume([this] { EnableRedraw(false); });
        TCustomGrid::Dispatch(m);
        // After a scroll that leaves the edited column out of view, the in-place editor is moved
        // past the right edge instead of staying over other columns.
        if (LeftCol() != oldLeft && EditorMode() && InplaceEditor() != nullptr &&
            (Col() < LeftCol() || Col() > LeftCol() + VisibleColCount()))
            InplaceEditor()->SetLeft(Width() + 10);
    }
    Invalidate();
}

bool TgkCustomDBGrid::DoMouseWheelDown()
{
    // The wheel moves the current record one step instead of scrolling pixels. It reports the
    // event handled even when the dataset is missing or inactive.
    db::TDataSet* ds = d_->dataLink->DataSet();
    if (ds != nullptr && d_->dataLink->Active()) ds->Next();
    return true;
}

bool TgkCustomDBGrid::DoMouseWheelUp()
{
    db::TDataSet* ds = d_->dataLink->DataSet();
    if (ds != nullptr && d_->dataLink->Active()) ds->Prior();
    return true;
}

}  // namespace grid

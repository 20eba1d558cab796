/*
 * Handles presses, moves and releases of the mouse over the grid. A press is sent on to column
 * sizing, to a title cell (title buttons and column dragging), or to a data cell, where it moves
 * the current cell and record and works links, multi-select and placed controls. A column drag
 * captures the mouse, runs timer 1 and draws a picture of the title. ColumnDragTick scrolls
 * sideways near the edges, Move updates the direction and the picture, and EndColumnDrag moves the
 * column or its whole title group. State set by Down, such as sizingIndex_ and pressedTitleCol_,
 * is read and reset by Up.
 */
#include "grid/GridMouse.h"

#include <algorithm>
#include <cmath>

#include "gkshared/CellControls.h"
#include "grid/DBGrid.h"
#include "grid/GridState.h"
#include "gkshared/StringRoutines.h"
#include "gkshared/GridRoutines.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"

namespace grid {

using namespace gkshared;

// ---- Press -----------------------------------------------------------------------------------------------

void TgkGridMouse::Down(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    // Cleared on every press so that Up sees sizing values from this press only.
    sizingIndex_ = -1;
    sizingStartWidth_ = 0;
    g_.HideHintWindow();
    if (button == ui::mbLeft && shift.Contains(ui::ssDouble)) {
        // The double click itself (OnDblClick) came with the message; the cell stays.
        g_.AcquireFocus();
        return;
    }
    if (PressSizing(button, shift, x, y)) return;
    const ui::TGridCoord cell = g_.MouseCoord(x, y);
    // Outside any cell the press goes to TCustomControl's handler, skipping TCustomGrid's.
    if (cell.X < 0 || cell.Y < 0) {
        if (g_.AcquireFocus()) g_.ui::TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    if (cell.Y < g_.TitleOffset()) {
        PressTitle(button, shift, x, y, cell);
        return;
    }
    // With an inactive link the base grid handles the press entirely.
    if (!g_.DataLink().Active()) {
        g_.ui::TCustomGrid::MouseDown(button, shift, x, y);
        return;
    }
    PressDataCell(button, shift, x, y, cell);
}

bool TgkGridMouse::PressSizing(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    ui::TGridState sizing;
    int index = -1, pos = 0;
    g_.CalcSizingState(x, y, sizing, index, pos);
    // Only scrolling columns are sized here: a fixed column's edge, the indicator's included,
    // is an ordinary press (the published grid sizes fixed data columns itself).
    if (sizing == ui::gsColSizing && index < g_.FixedCols()) sizing = ui::gsNormal;
    if (sizing == ui::gsNormal) return false;
    sizingIndex_ = index;
    if (sizing == ui::gsColSizing) sizingStartWidth_ = g_.ColWidths(index);
    // The column 8 pixels left of the pointer is the one whose right edge is dragged, and
    // OnColWidthChanged reports it on release.
    sizingCol_ = g_.MouseCoord(x - 8, y).X;
    // A pending edit is written before the base grid starts sizing.
    g_.UpdateData();
    g_.ui::TCustomGrid::MouseDown(button, shift, x, y);
    return true;
}

void TgkGridMouse::PressTitle(ui::TMouseButton button, ui::TShiftState shift, int x, int y, ui::TGridCoord cell)
{
    // Without column moving, and outside design time, a title press only works title buttons.
    if (!g_.ui::TCustomGrid::Options().Contains(ui::goColMoving) && !gkIsDesigning(&g_)) {
        if (g_.AcquireFocus()) TitleButtonPress(x, y);
        return;
    }
    if (!g_.AcquireFocus()) return;
    TitleButtonPress(x, y);
    // Only scrolling columns are dragged, and only with the left button.
    if (cell.X >= g_.FixedCols() && button == ui::mbLeft) StartColumnDrag(cell.X, x, y);
    // Not the base grid's press even on a fixed column's title: there it would only start
    // sizing the column, which is refused above.
    g_.ui::TCustomControl::MouseDown(button, shift, x, y);
}

void TgkGridMouse::StartColumnDrag(int col, int x, int y)
{
    inColumnDrag_ = true;
    columnDragged_ = false;
    dragCol_ = col;
    dragX_ = x;
    dragDirection_ = 0;
    MakeDragImage(col, x, y);
    ui::SetCaptureControl(&g_);
    // Timer 1 fires every 100 ms; EndColumnDrag kills it and releases the capture.
    g_.SetTimer(1, 100);
}

void TgkGridMouse::PressDataCell(ui::TMouseButton button, ui::TShiftState shift, int x, int y, ui::TGridCoord cell)
{
    // A change means a different cell that is not in the indicator column.
    const bool changes = !(cell.X == g_.Col() && cell.Y == g_.Row()) && cell.X >= g_.IndicatorOffset();
    // A press on the current cell opens the editor, except in custom or memo cells.
    if (cell.X == g_.Col() && cell.Y == g_.Row() && !g_.IsCustomCell(cell.X, cell.Y) && !g_.IsMemoCell(cell.X, cell.Y))
        g_.ShowCellEditor();
    const int oldRow = g_.Row();
    const int oldCol = g_.Col();
    const int oldLeft = g_.LeftCol();
    ui::TWinControl* placed = g_.PlacedControl();
    // movingByMouse_ is true only while MoveToPressedCell changes the column; it is cleared there,
    // or here when focus is refused.
    if (cell.Y != oldRow) movingByMouse_ = true;
    if (changes && placed != nullptr) placed->SetLeft(g_.ClientWidth() + 10);
    if (!g_.AcquireFocus()) {
        movingByMouse_ = false;
        return;
    }
    MoveToPressedCell(cell, oldRow);
    if (changes) g_.DoCellChanged();
    OpenLinkCell(button, cell.X);
    if (g_.Options().Contains(dgMultiSelect)) MultiSelectPress(button, shift);
    g_.InvalidateCell(oldCol, oldRow);
    if (!g_.EditControlOptions().Contains(ecoDisableCustomControls) && g_.IsCustomCell(g_.Col(), g_.Row()))
        g_.PlaceCellControl();
    else
        g_.InvalidateCell(g_.Col(), g_.Row());
    placed = g_.PlacedControl();
    // The click goes on to the placed control only after a cell change with no horizontal scroll,
    // without Ctrl, and when the control is not an edit.
    if (changes && placed != nullptr && g_.LeftCol() == oldLeft && !shift.Contains(ui::ssCtrl) &&
        dynamic_cast<ui::TCustomEdit*>(placed) == nullptr)
        RouteClickToPlacedControl(x, y);
    g_.ui::TCustomControl::MouseDown(button, shift, x, y);
    // The rich-text control takes a press soon after this one as a double click.
    placed = g_.PlacedControl();
    if (placed != nullptr && placed->InheritsFrom("TgkDBRichEdit"))
        if (auto* pressTime = dynamic_cast<IgkGridPressTime*>(placed)) pressTime->SetGridPressTime(ui::GetMessageTime());
}

void TgkGridMouse::MoveToPressedCell(ui::TGridCoord cell, int oldRow)
{
    {
        // The scope ends before MoveBy, so the flag covers the column move only.
        const rtl::TScopeExit clear([this] { movingByMouse_ = false; });
        const TgkDBGridOptions options = g_.Options();
        // The column changes only without row select, on a scrolling column or with
        // dgFixedEditable, and never onto the indicator; the index is made data-relative.
        if (!options.Contains(dgRowSelect) && (cell.X >= g_.FixedCols() || options.Contains(dgFixedEditable)) &&
            cell.X >= g_.IndicatorOffset())
            g_.MoveCol(cell.X - g_.IndicatorOffset());
    }
    if (cell.Y != oldRow) {
        // Example: a press two rows below the current one calls MoveBy(2).
        if (db::TDataSet* ds = g_.DataLink().DataSet()) ds->MoveBy(cell.Y - oldRow);
    }
}

void TgkGridMouse::OpenLinkCell(ui::TMouseButton button, int col)
{
    // Link cells open their address.
    db::TField* field = g_.GetColField(col - g_.IndicatorOffset());
    const std::vector<TgkCacheColInfoItem>& cache = g_.ColInfoCache();
    // Opens only on a left press over a field whose cached control type is "URL-Link".
    if (button != ui::mbLeft || field == nullptr || col >= static_cast<int>(cache.size()) ||
        cache[static_cast<std::size_t>(col)].ControlType != "URL-Link")
        return;
    std::string url = field->DisplayText();
    bool useDefault = true;
    // The handler may change url, or clear useDefault to stop the default opening.
    g_.DoURLOpen(url, field, useDefault);
    if (!useDefault) return;
    const std::string address = TgkCustomDBGrid::LinkAddress(url);
    if (address.empty()) return;
    ui::Screen().SetCursor(ui::crHourGlass);
    // The scope exit puts back the default cursor even if opening throws.
    const rtl::TScopeExit back([] { ui::Screen().SetCursor(ui::crDefault); });
    TgkCustomDBGrid::AddressOpener(address);
}

void TgkGridMouse::TitleButtonPress(int x, int y)
{
    if (!g_.TitleButtons() || gkIsDesigning(&g_)) return;
    const ui::TGridCoord cell = g_.MouseCoord(x, y);
    // Only title rows outside the indicator count.
    if (cell.Y < 0 || cell.Y >= g_.TitleOffset() || cell.X < g_.IndicatorOffset()) return;
    pressedTitleCol_ = cell.X;
    pressedTracking_ = cell.Y;
    const db::TField* field = g_.GetColField(cell.X - g_.IndicatorOffset());
    // A press counts as a group header press when the field's entry has a group in part 4 and the
    // press lies in the upper half of a title cell at the top.
    pressedInGroupHeader_ = field != nullptr && !g_.ColumnEntryPart(field->FieldName(), 4).empty() &&
                            g_.CellRect(cell.X, cell.Y).Top == 0 && y < g_.RowHeights(0) / 2;
    g_.InvalidateCell(cell.X, cell.Y);
}

void TgkGridMouse::MultiSelectPress(ui::TMouseButton button, ui::TShiftState shift)
{
    const bool ctrl = shift.Contains(ui::ssCtrl), shifted = shift.Contains(ui::ssShift);
    const TgkMultiSelectOptions options = g_.MultiSelectOptions();
    const bool autoUnselect = options.Contains(msoAutoUnselect);
    // A plain left press with msoAutoUnselect selects only this record. Ctrl or Shift toggles the
    // active record.
    if (!ctrl && !shifted) {
        if (button == ui::mbLeft && autoUnselect) {
            g_.UnselectAll();
            g_.SelectRecord();
        }
    } else if (g_.IsActiveRecordSelected()) {
        g_.UnselectRecord();
    } else {
        g_.SelectRecord();
    }
    // The anchor is set once, from the first such press, and is kept while it is non-empty.
    if ((ctrl || shifted || autoUnselect) && options.Contains(msoShiftSelect)) {
        shiftSelect_ = true;
        // A range starts where the first such press was made.
        if (selectAnchor_.empty())
            if (db::TDataSet* ds = g_.DataLink().DataSet()) selectAnchor_ = ds->GetBookmark();
    }
}

void TgkGridMouse::RouteClickToPlacedControl(int x, int y)
{
    // The press that brought the control over the cell also works the control: a control
    // inside it under the pointer gets a whole click, the placed control itself the press.
    ui::TWinControl* placed = g_.PlacedControl();
    // Converts through screen coordinates into the placed control's client area.
    const ui::TPoint inPlaced = placed->ScreenToClient(g_.ClientToScreen({x, y}));
    if (!placed->ClientRect().Contains(inPlaced)) return;
    ui::TControl* target = placed->ControlAtPos(inPlaced);
    // A child control gets both down and up; the placed control itself gets only the down.
    if (target != nullptr && target != placed) {
        const ui::TPoint p = target->ScreenToClient(g_.ClientToScreen({x, y}));
        target->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(p.X, p.Y));
        target->Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(p.X, p.Y));
        return;
    }
    placed->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(inPlaced.X, inPlaced.Y));
}

// ---- Move and column drag ------------------------------------------------------------------------------------

void TgkGridMouse::Move(ui::TShiftState shift, int x, int y)
{
    // Outside a drag, the grid's move handling runs and then the link hover and cell hint are
    // updated.
    if (!inColumnDrag_) {
        g_.ui::TCustomGrid::MouseMove(shift, x, y);
        g_.UpdateLinkHover(x, y);
        g_.UpdateCellHint(x, y);
        return;
    }
    if (x != dragX_) {
        // Direction is +1 toward the visual end; in a right-to-left grid, moving right gives -1.
        dragDirection_ = (x > dragX_) != g_.UseRightToLeftGrid() ? 1 : -1;
        columnDragged_ = true;
    }
    dragX_ = x;
    if (dragImage_) {
        // The title's picture follows the pointer sideways, a little below it.
        dragImagePos_ = {x - dragGrabX_, y + g_.DragVertOffset()};
        g_.Invalidate();
    }
    // Uses TCustomControl's move handler, not TCustomGrid's.
    g_.ui::TCustomControl::MouseMove(shift, x, y);
}

void TgkGridMouse::ColumnDragTick()
{
    if (!inColumnDrag_) return;
    ui::TGridDrawInfo info;
    g_.CalcDrawInfo(info);
    const int leftCol = g_.LeftCol();
    int left = leftCol;
    // Scrolls one column when the pointer is within 10 pixels of the right edge or the fixed
    // boundary, is moving that way, and more columns lie in that direction.
    if (dragX_ > g_.Width() - 10 && dragDirection_ > 0 && leftCol + g_.VisibleColCount() < g_.ColCount())
        ++left;
    else if (dragX_ < info.Horz.FixedBoundary + 10 && dragDirection_ < 0 && leftCol > g_.FixedCols())
        --left;
    if (left == leftCol) return;
    // Redraw stays off across SetLeftCol; the scope exit turns it back on without repainting, and
    // one Invalidate follows.
    g_.DisableRedraw();
    {
        const rtl::TScopeExit resume([this] { g_.EnableRedraw(false); });
        g_.SetLeftCol(left);
    }
    g_.Invalidate();
}

void TgkGridMouse::EndColumnDrag(int x, int y, bool drop)
{
    if (!inColumnDrag_) return;
    inColumnDrag_ = false;
    g_.KillTimer(1);
    if (ui::GetCaptureControl() == &g_) ui::ReleaseCapture();
    if (dragImage_) {
        dragImage_.reset();
        g_.Invalidate();
    }
    if (!drop || !columnDragged_) return;
    const int titleHeight = g_.RowHeights(0);
    // y is clamped into the first title row, and to 0 or more, so the column is found from the
    // title.
    const ui::TGridCoord target = g_.MouseCoord(x, std::min(y, std::max(titleHeight - 1, 0)));
    // A drop outside the title rows, on a fixed column or on its own column is ignored.
    if (y < 0 || y >= titleHeight * g_.TitleOffset() || target.X < g_.FixedCols() || target.X == dragCol_) return;
    int first = dragCol_, last = dragCol_;
    // Dropping inside the dragged column's own title group does nothing.
    g_.TitleGroupRange(dragCol_, first, last);
    if (target.X >= first && target.X <= last) return;
    if (first == last) {
        g_.MoveColumn(dragCol_, target.X);
        return;
    }
    DropColumnGroup(target.X, first, last);
}

void TgkGridMouse::DropColumnGroup(int target, int first, int last)
{
    // A column of a title group takes its whole group along, in its order; dropped on another
    // group, it lands beside that group rather than inside it.
    int targetFirst = target, targetLast = target;
    g_.TitleGroupRange(target, targetFirst, targetLast);
    // Example: group 2..4 dropped on group 7..8 moves column 2 to 8 three times, leaving the group
    // after 8 in its order. Dropped on group 1..2 from 5..6, it moves 5 to 1 and 6 to 2.
    for (int k = 0; k <= last - first; ++k) {
        if (target > last)
            g_.MoveColumn(first, targetLast);
        else
            g_.MoveColumn(first + k, targetFirst + k);
    }
}

void TgkGridMouse::MakeDragImage(int col, int x, int y)
{
    // The title cell as a picture with a one-pixel edge, light on the top and left, black on
    // the bottom and right.
    const ui::TRect r = g_.CellRect(col, 0);
    // A cell with no size gets no picture; the drag still runs.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    dragImage_ = std::make_unique<ui::TBitmap>();
    dragImage_->SetSize(r.Width(), r.Height());
    ui::TCanvas& c = *dragImage_->Canvas();
    c.Brush()->SetColor(g_.TitleColor());
    c.FillRect({0, 0, r.Width(), r.Height()});
    c.Font()->Assign(*g_.TitleFont());
    if (const db::TField* field = g_.GetColField(col - g_.IndicatorOffset())) c.TextOut(3, 2, field->DisplayName());
    c.Pen()->SetColor(rtl::clBtnHighlight);
    c.MoveTo(0, r.Height() - 1);
    c.LineTo(0, 0);
    c.LineTo(r.Width() - 1, 0);
    c.Pen()->SetColor(rtl::clBlack);
    c.MoveTo(r.Width() - 1, 0);
    c.LineTo(r.Width() - 1, r.Height() - 1);
    // Ends at -1 because LineTo leaves out its end point, so the corner pixel at 0 is also drawn.
    c.LineTo(-1, r.Height() - 1);
    // The grab offset keeps the picture where the title was taken hold of.
    dragGrabX_ = x - r.Left;
    dragImagePos_ = {r.Left, y + g_.DragVertOffset()};
}

// ---- Release --------------------------------------------------------------------------------------------------

void TgkGridMouse::Up(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (inColumnDrag_ && button == ui::mbLeft) {
        // columnDragged_ is kept through ending the drag so that ReleaseTitle can refuse a click
        // after a drag.
        const bool dragged = columnDragged_;
        EndColumnDrag(x, y, true);
        columnDragged_ = dragged;
    }
    // Read before the base release handles the state.
    const ui::TGridState state = g_.GridState();
    g_.ui::TCustomGrid::MouseUp(button, shift, x, y);
    if (state == ui::gsColSizing && g_.OnColWidthChanged) g_.OnColWidthChanged(&g_, sizingCol_);
    if (state == ui::gsRowSizing) ReleaseRowSizing();
    if (pressedTitleCol_ >= 0) ReleaseTitle(x, y);
    pressedTracking_ = -1;
    pressedInGroupHeader_ = false;
    columnDragged_ = false;
    sizingIndex_ = -1;
}

void TgkGridMouse::ReleaseRowSizing()
{
    if (!g_.Options().Contains(dgRowResize) || sizingIndex_ < 0 || sizingIndex_ >= g_.RowCount()) return;
    // Uses the same measured height as the row layout. Example: t = 16 with a row dragged to 24
    // gives 150 percent, never less than savedRowHeightPercent.
    const int t = g_.TextHeightW(*g_.Font()) + 2 + (g_.RowLines() ? 1 : 0);
    int limit = g_.ClientHeight() - 1;
    // With titles, the limit leaves room for the title row.
    if (g_.Options().Contains(dgTitles)) limit = g_.ClientHeight() - g_.RowHeights(0) - 1;
    const int height = std::min(g_.RowHeights(sizingIndex_), limit);
    const int percent =
        std::max(static_cast<int>(std::lround(height * 100.0 / std::max(t, 1))), g_.d_->savedRowHeightPercent);
    if (percent == g_.d_->rowHeightPercent) return;
    g_.d_->rowHeightPercent = percent;
    // LayoutChanged applies the new percent to every row.
    g_.LayoutChanged();
}

void TgkGridMouse::ReleaseTitle(int x, int y)
{
    const int pressed = pressedTitleCol_;
    pressedTitleCol_ = -1;
    // Repaints every cell of the top row to clear the pressed look.
    for (int c = 0; c < g_.ColCount(); ++c) g_.InvalidateCell(c, 0);
    const ui::TGridCoord cell = g_.MouseCoord(x, y);
    // Counts as a click only when released over the pressed column in a title row, and only when
    // no drag happened.
    if (cell.X != pressed || cell.Y < 0 || cell.Y >= g_.TitleOffset() || columnDragged_) return;
    if (const db::TField* field = g_.GetColField(pressed - g_.IndicatorOffset())) g_.DoTitleButtonClick(field->FieldName());
}

// Drops the pressed title state without raising a click.
void TgkGridMouse::ClearPressedTitle()
{
    pressedTitleCol_ = -1;
    pressedTracking_ = -1;
    pressedInGroupHeader_ = false;
}

}  // namespace grid

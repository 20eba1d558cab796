/*
 * Runs a grid control that keeps its column widths, row heights and column tab stops in vectors,
 * plus the current cell, the selection anchor and the top-left scrolled cell. The pixel layout is
 * not stored: CalcDrawInfo recomputes it per axis from the client rectangle each time, and
 * CellRect, MouseCoord, MaxTopLeft, ClampInView, sizing and painting all read it. Size and count
 * setters recompute the scroll range and repaint, and every scroll goes through MoveTopLeft, which
 * also moves the in-place editor. TInplaceEdit is a memo child of the grid that loads the current
 * cell through GetEditText, writes each change back through SetEditText and passes navigation keys
 * on to the grid's KeyDown.
 */
#include "platform/ui/Grids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/Scope.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace ui {

GW_IMPLEMENT_CLASS(TCustomGrid, TCustomControl) {}
GW_IMPLEMENT_CLASS(TInplaceEdit, TMemo) {}

// ---- The in-place editor ---------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(classes::TComponent* owner) : TMemo(owner), grid_(dynamic_cast<TCustomGrid*>(owner))
{
    // The editor holds a single cell's text, so wrapping and scroll bars are off, and Return and
    // Tab are left for the grid to handle.
    SetWordWrap(false);
    SetWantReturns(false);
    SetWantTabs(false);
    SetScrollBars(ssNone);
    // Starts hidden and out of the tab order; only ShowEditor shows it, and focus reaches it
    // through the grid.
    SetVisible(false);
    SetTabStop(false);
}

// Loads the mask, length limit and text of the grid's current cell into the editor.
void TInplaceEdit::UpdateContents()
{
    // grid_ comes from a dynamic_cast of the owner, so an editor not owned by a TCustomGrid has it
    // null and does nothing here or in the key handlers.
    if (grid_ == nullptr) return;
    updating_ = true;
    // Clears the flag on every exit, including when a grid call throws, so later edits are written
    // back again.
    const rtl::TScopeExit done([this] { updating_ = false; });
    editMask_ = grid_->GetEditMask(grid_->Col(), grid_->Row());
    SetMaxLength(grid_->GetEditLimit());
    SetText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    // Freshly loaded text counts as unedited.
    SetModified(false);
}

// Each edit is written to the grid's current cell at once; while updating_ is set, the text being
// loaded is not echoed back.
void TInplaceEdit::Change()
{
    TMemo::Change();
    if (grid_ != nullptr && !updating_) grid_->SetEditText(grid_->Col(), grid_->Row(), Text());
}

// The key is cleared after the grid has it, so the memo does not act on it as well.
void TInplaceEdit::SendToGrid(TKey& key, TShiftState shift)
{
    if (grid_ == nullptr) return;
    grid_->KeyDown(key, shift);
    key = 0;
}

bool TInplaceEdit::WantsKey(TKey key) const
{
    // Refusing Return, Escape and Tab leaves them to the grid, which moves between cells and
    // toggles the editor with them.
    return key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB && TMemo::WantsKey(key);
}

void TInplaceEdit::KeyDown(TKey& key, TShiftState shift)
{
    // The memo sees the key first; a key it has cleared (0) is finished.
    TMemo::KeyDown(key, shift);
    if (key == 0 || grid_ == nullptr) return;
    const int length = static_cast<int>(Text().size());
    // start and end bound the selection; with nothing selected both are the caret position.
    const int start = SelStart(), end = SelStart() + SelLength();
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    // Vertical movement and Escape always belong to the grid.
    case VK_ESCAPE: SendToGrid(key, shift); break;
    case VK_TAB:
        // Alt+Tab stays with the editor; any other Tab moves between cells.
        if (!shift.Contains(ssAlt)) SendToGrid(key, shift);
        break;
    case VK_LEFT:
        // Left leaves the cell only when the caret is at the start with nothing selected, or when
        // the whole text is selected. For "abc", start 0 and end 3 go to the grid, while a caret
        // at 1 stays in the memo.
        if (start == 0 && (end == 0 || end == length)) SendToGrid(key, shift);
        break;
    case VK_RIGHT:
        // The mirror of Left: for "abc", a caret at 3 or a selection of 0..3 goes to the grid, and
        // a selection of 1..3 stays.
        if (end == length && (start == end || start == 0)) SendToGrid(key, shift);
        break;
    case VK_HOME:
    case VK_END:
        // Plain Home and End move the caret; the grid gets them only with Ctrl.
        if (shift.Contains(ssCtrl)) SendToGrid(key, shift);
        break;
    case VK_DELETE:
        // Delete changes the text, so it is dropped when the grid refuses modification.
        if (!grid_->CanEditModify()) key = 0;
        break;
    default: break;
    }
}

void TInplaceEdit::KeyPress(char& key)
{
    TMemo::KeyPress(key);
    if (key == 0 || grid_ == nullptr) return;
    if (key == '\r' || key == '\t' || key == 27) {
        // Cells move by these; the grid has them as key-down already.
        char k = key;
        // The grid works on a copy, and the memo's own key is cleared, so none of these characters
        // is inserted into the text.
        grid_->KeyPress(k);
        key = 0;
        return;
    }
    const unsigned char c = static_cast<unsigned char>(key);
    // A printable character (32 and up) that the grid rejects for this cell is dropped with a
    // beep.
    if (c >= 32 && !grid_->CanEditAcceptKey(c)) {
        key = 0;
        Beep();
        return;
    }
    // A key that changes the text needs the grid's leave first.
    if ((c >= 32 || c == 8 || c == 22 || c == 24) && !grid_->CanEditModify()) key = 0;
}

// The factory ShowEditor uses to create the editor; ShowEditor gives up when it returns null.
TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGrid::UpdateEditorPlace()
{
    // Nothing to place while the editor is hidden; ShowEditor calls this again once editorMode_ is
    // set.
    if (inplaceEdit_ == nullptr || !editorMode_) return;
    const TRect r = CellRect(current_.X, current_.Y);
    // CellRect returns an empty rectangle for a cell out of view, so the editor is moved just past
    // the client width, out of sight, while editorMode_ stays on.
    if (r.Right <= r.Left) {
        inplaceEdit_->SetLeft(ClientWidth() + 10);
        return;
    }
    inplaceEdit_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TCustomGrid::ShowEditor()
{
    // Editing needs goEditing, no row select and a non-fixed current cell.
    if (!CanEditShow()) return;
    // The editor is created on first use and then kept for later shows.
    if (inplaceEdit_ == nullptr) {
        inplaceEdit_ = CreateEditor();
        if (inplaceEdit_ == nullptr) return;
        inplaceEdit_->SetParent(this);
    }
    // Must come before UpdateEditorPlace, which returns at once while editorMode_ is false.
    editorMode_ = true;
    inplaceEdit_->UpdateContents();
    UpdateEditorPlace();
    inplaceEdit_->Show();
    // Focus moves into the editor only when the grid itself has it.
    if (Focused()) inplaceEdit_->SetFocus();
}

void TCustomGrid::HideEditor()
{
    // The mode is cleared even when there is no editor or it is already hidden.
    editorMode_ = false;
    if (inplaceEdit_ == nullptr || !inplaceEdit_->Visible()) return;
    const bool hadFocus = inplaceEdit_->Focused();
    inplaceEdit_->Hide();
    // Focus returns to the grid only if the editor held it, so hiding the editor while another
    // control is focused leaves that control alone.
    if (hadFocus && CanFocus()) SetFocus();
}

namespace {

// Marked noreturn so the setters can use it where a throw would stand.
[[noreturn]] void GridError(const char* text) { throw EInvalidGridOperation(text); }

}  // namespace

TCustomGrid::TCustomGrid(classes::TComponent* owner) : TCustomControl(owner)
{
    // A new grid has five columns and five rows at the default sizes, every column a tab stop.
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);
    tabStops_.assign(5, true);
    SetColor(rtl::clWindow);
    SetBounds(Left(), Top(), 320, 120);
    // The scroll-bar style is given to the window at creation; SetScrollBars updates it later.
    UpdateWindowScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

// ---- Counts and sizes ----------------------------------------------------------------------

void TCustomGrid::SetColCount(int count)
{
    // At least one column always remains.
    count = std::max(count, 1);
    if (count == ColCount()) return;
    // At least one non-fixed column must remain: with 3 fixed columns and a count of 2, fixedCols_
    // becomes 1.
    if (count <= fixedCols_) fixedCols_ = count - 1;
    // New columns take the default width and are tab stops; shrinking drops the columns at the
    // end.
    colWidths_.resize(static_cast<std::size_t>(count), defaultColWidth_);
    tabStops_.resize(static_cast<std::size_t>(count), true);
    const int last = count - 1;
    // Current cell and anchor are pulled back inside the non-fixed range, so a cut column never
    // stays selected.
    current_.X = std::clamp(current_.X, fixedCols_, last);
    anchor_.X = std::clamp(anchor_.X, fixedCols_, last);
    // The first scrolled column may not pass MaxTopLeft, so empty space is not left scrolled into
    // view; MoveTopLeft is called only when it changes.
    const int left = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxTopLeft().X));
    if (left != topLeft_.X) MoveTopLeft(left, topLeft_.Y);
    ColWidthsChanged();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int count)
{
    // Same rules as SetColCount for rows; rows have no tab stops.
    count = std::max(count, 1);
    if (count == RowCount()) return;
    if (count <= fixedRows_) fixedRows_ = count - 1;
    rowHeights_.resize(static_cast<std::size_t>(count), defaultRowHeight_);
    const int last = count - 1;
    current_.Y = std::clamp(current_.Y, fixedRows_, last);
    anchor_.Y = std::clamp(anchor_.Y, fixedRows_, last);
    const int top = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxTopLeft().Y));
    if (top != topLeft_.Y) MoveTopLeft(topLeft_.X, top);
    RowHeightsChanged();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int count)
{
    // The count must leave at least one scrollable column, or it raises EInvalidGridOperation.
    if (count < 0) GridError("Grid index out of range");
    if (count >= ColCount()) GridError("Fixed column count must be less than column count");
    if (count == fixedCols_) return;
    fixedCols_ = count;
    // Current, anchor and top-left are pushed out of the new fixed area. topLeft_ is set directly,
    // so TopLeftChanged is not called here.
    current_.X = std::max(current_.X, count);
    anchor_.X = std::max(anchor_.X, count);
    if (topLeft_.X < count) topLeft_.X = count;
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int count)
{
    // Same range rules as SetFixedCols, for rows.
    if (count < 0) GridError("Grid index out of range");
    if (count >= RowCount()) GridError("Fixed row count must be less than row count");
    if (count == fixedRows_) return;
    fixedRows_ = count;
    current_.Y = std::max(current_.Y, count);
    anchor_.Y = std::max(anchor_.Y, count);
    if (topLeft_.Y < count) topLeft_.Y = count;
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    // Resets every row, including those given their own height with SetRowHeights, and repaints
    // even when the height is unchanged.
    defaultRowHeight_ = height;
    std::fill(rowHeights_.begin(), rowHeights_.end(), height);
    RowHeightsChanged();
    UpdateScrollRange();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int col) const
{
    // An index outside the grid gives the default width instead of raising, so the geometry loops
    // may ask for any index.
    if (col < 0 || col >= ColCount()) return defaultColWidth_;
    return colWidths_[static_cast<std::size_t>(col)];
}

void TCustomGrid::SetColWidths(int col, int width)
{
    // Unlike the getter, the setter raises for a bad index.
    if (col < 0 || col >= ColCount()) GridError("Grid index out of range");
    int& w = colWidths_[static_cast<std::size_t>(col)];
    // An unchanged width causes no relayout or repaint.
    if (w == width) return;
    w = width;
    ColWidthsChanged();
    UpdateScrollRange();
    InvalidateGrid();
}

int TCustomGrid::RowHeights(int row) const
{
    // Like ColWidths: an out-of-range row gives the default height.
    if (row < 0 || row >= RowCount()) return defaultRowHeight_;
    return rowHeights_[static_cast<std::size_t>(row)];
}

void TCustomGrid::SetRowHeights(int row, int height)
{
    if (row < 0 || row >= RowCount()) GridError("Grid index out of range");
    int& h = rowHeights_[static_cast<std::size_t>(row)];
    if (h == height) return;
    h = height;
    RowHeightsChanged();
    UpdateScrollRange();
    InvalidateGrid();
}

bool TCustomGrid::TabStops(int col) const
{
    // An out-of-range column counts as a tab stop.
    if (col < 0 || col >= ColCount()) return true;
    return tabStops_[static_cast<std::size_t>(col)];
}

void TCustomGrid::SetTabStops(int col, bool stop)
{
    if (col < 0 || col >= ColCount()) GridError("Grid index out of range");
    // Only read by Tab navigation, so nothing needs repainting.
    tabStops_[static_cast<std::size_t>(col)] = stop;
}

void TCustomGrid::SetFixedColor(rtl::TColor color)
{
    // Only fixed cells use this colour; they are repainted on a change.
    if (color == fixedColor_) return;
    fixedColor_ = color;
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions options)
{
    if (options == options_) return;
    // Options decide whether grid lines take space, so the scroll range can change as well.
    options_ = options;
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle bars)
{
    if (bars == scrollBars_) return;
    // The window's bars are set first, then their range and position are filled in.
    scrollBars_ = bars;
    UpdateWindowScrollBars();
    UpdateScrollRange();
}

// The style handed to the window; UpdateWindowScrollBars applies it through the base control.
TScrollStyle TCustomGrid::WindowScrollBars() const { return scrollBars_; }

void TCustomGrid::UpdateWindowScrollBars() { TCustomControl::SetScrollBars(WindowScrollBars()); }

// ---- Position ------------------------------------------------------------------------------

void TCustomGrid::SetLeftCol(int col)
{
    // The current value is accepted before the range check runs.
    if (col == topLeft_.X) return;
    // A fixed column can never be the first scrolled column.
    if (col < fixedCols_ || col >= ColCount()) GridError("Grid index out of range");
    MoveTopLeft(col, topLeft_.Y);
}

void TCustomGrid::SetTopRow(int row)
{
    if (row == topLeft_.Y) return;
    if (row < fixedRows_ || row >= RowCount()) GridError("Grid index out of range");
    MoveTopLeft(topLeft_.X, row);
}

void TCustomGrid::SetCol(int col)
{
    // Goes through FocusCell with the current row; setting the same column does nothing.
    if (col != current_.X) FocusCell(col, current_.Y, true);
}

void TCustomGrid::SetRow(int row)
{
    if (row != current_.Y) FocusCell(current_.X, row, true);
}

TGridRect TCustomGrid::Selection() const
{
    // Normalised rectangle between anchor and current cell: anchor (4,2) with current (2,5) gives
    // Left 2, Top 2, Right 4, Bottom 5.
    TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y), std::max(anchor_.X, current_.X),
                std::max(anchor_.Y, current_.Y)};
    // With row select the selection spans every non-fixed column of its rows.
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = ColCount() - 1;
    }
    return r;
}

void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    // Only non-fixed cells can become current.
    if (col < fixedCols_ || col >= ColCount() || row < fixedRows_ || row >= RowCount())
        GridError("Grid index out of range");
    // SelectCell can veto the move, leaving everything unchanged.
    if (!SelectCell(col, row)) return;
    // The old selection is saved before current_ changes, so both the old and the new area are
    // repainted.
    const TGridRect oldSelection = Selection();
    const TGridCoord old = current_;
    current_ = {col, row};
    if (moveAnchor || !options_.Contains(goRangeSelect)) anchor_ = current_;  // no range without range select
    // With row select the anchor sits on the first non-fixed column, matching Selection.
    if (options_.Contains(goRowSelect)) anchor_.X = fixedCols_;
    // Scrolls only when asked, so the current cell ends up fully visible.
    if (show) ClampInView(current_);
    // With row select whole rows are highlighted, so the old row and the new row are repainted
    // whole.
    if (options_.Contains(goRowSelect)) {
        InvalidateRow(old.Y);
        InvalidateRow(row);
    } else {
        InvalidateCells(oldSelection.Left, oldSelection.Top, oldSelection.Right, oldSelection.Bottom);
        InvalidateCell(col, row);
    }
    // The hook receives the selection as it was before the move.
    SelectionMoved(oldSelection);
}

void TCustomGrid::MoveCursorInto(int col, int row)
{
    // Unlike MoveColRow, fixed columns are allowed here, but fixed rows are not; the view does not
    // scroll.
    if (col < 0 || col >= ColCount() || row < fixedRows_ || row >= RowCount()) GridError("Grid index out of range");
    if (!SelectCell(col, row)) return;
    const TGridRect oldSelection = Selection();
    current_ = {col, row};
    // The move always collapses the selection to one cell.
    anchor_ = current_;
    InvalidateCells(oldSelection.Left, oldSelection.Top, oldSelection.Right, oldSelection.Bottom);
    InvalidateCell(col, row);
    SelectionMoved(oldSelection);
}

// Default hook accepting every cell; a derived grid returns false to veto a move.
bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::SelectionMoved(const TGridRect&) {}

void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::MoveTopLeft(int left, int top)
{
    // An unchanged position causes no repaint and no hook call.
    if (left == topLeft_.X && top == topLeft_.Y) return;
    topLeft_ = {left, top};
    // The editor follows the new position, since CellRect reads topLeft_; it runs before the hook
    // and the repaint.
    UpdateEditorPlace();
    TopLeftChanged();
    InvalidateGrid();
    UpdateScrollPos();
}

void TCustomGrid::ClampInView(TGridCoord cell)
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Works on a copy, so MoveTopLeft sees the final position once and repaints once.
    TGridCoord topLeft = topLeft_;
    const TGridCoord max = MaxTopLeft();
    // The first column (row) that still lets `cell` fit wholly in view.
    const auto firstShowing = [this](bool horizontal, int index, int available, int fixedCount) {
        // Grows leftward (upward) from the cell while earlier cells still fit. With cells of 64
        // and lines of 1 in 200 pixels: 65, then 130, then 195; the next would be 260, so first is
        // the cell two before.
        int first = index;
        int used = AxisExtent(horizontal, index) + (horizontal ? (options_.Contains(goVertLine) ? gridLineWidth_ : 0)
                                                               : (options_.Contains(goHorzLine) ? gridLineWidth_ : 0));
        while (first - 1 >= fixedCount) {
            const int line = horizontal ? (options_.Contains(goVertLine) ? gridLineWidth_ : 0)
                                        : (options_.Contains(goHorzLine) ? gridLineWidth_ : 0);
            const int next = used + AxisExtent(horizontal, first - 1) + line;
            if (next > available) break;
            used = next;
            --first;
        }
        return first;
    };
    // A cell left of the view becomes the first column; a cell past the last fully visible one is
    // brought in at the right edge, capped at MaxTopLeft.
    if (cell.X < topLeft.X)
        topLeft.X = cell.X;
    else if (cell.X > info.Horz.LastFullVisibleCell)
        topLeft.X = std::min(firstShowing(true, cell.X, info.Horz.GridExtent - info.Horz.FixedBoundary, fixedCols_),
                             std::max(max.X, fixedCols_));
    if (cell.Y < topLeft.Y)
        topLeft.Y = cell.Y;
    else if (cell.Y > info.Vert.LastFullVisibleCell)
        topLeft.Y = std::min(firstShowing(false, cell.Y, info.Vert.GridExtent - info.Vert.FixedBoundary, fixedRows_),
                             std::max(max.Y, fixedRows_));
    // The result never enters the fixed area.
    topLeft.X = std::max(topLeft.X, fixedCols_);
    topLeft.Y = std::max(topLeft.Y, fixedRows_);
    MoveTopLeft(topLeft.X, topLeft.Y);
}

TGridCoord TCustomGrid::MaxTopLeft()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Walks back from the last cell, adding extents and lines until the space after the fixed part
    // overflows. Ten columns of 64 with lines of 1, one fixed, 235 pixels left: 65, 130, 195, then
    // 260 breaks at first 6, giving 7, so columns 7 to 9 fill the view.
    const auto calc = [this](const TGridAxisDrawInfo& axis, bool horizontal) {
        const int available = axis.GridExtent - axis.FixedBoundary;
        int first = axis.GridCellCount - 1;
        int used = 0;
        while (first >= axis.FixedCellCount) {
            used += AxisExtent(horizontal, first) + axis.EffectiveLineWidth;
            if (used > available) break;
            --first;
        }
        return std::max(first + 1, axis.FixedCellCount);
    };
    TGridCoord result{calc(info.Horz, true), calc(info.Vert, false)};
    // Never past the last column, and never below the fixed count.
    result.X = std::min(result.X, std::max(ColCount() - 1, fixedCols_));
    result.Y = std::min(result.Y, std::max(RowCount() - 1, fixedRows_));
    return result;
}

// ---- Geometry ------------------------------------------------------------------------------

int TCustomGrid::AxisExtent(bool horizontal, int index) const
{
    // One routine for both axes, so each geometry loop serves columns and rows alike.
    return horizontal ? ColWidths(index) : RowHeights(index);
}

void TCustomGrid::CalcAxis(TGridAxisDrawInfo& axis, bool horizontal)
{
    // FixedBoundary is where the scrolled part begins: all fixed cells plus one line each.
    axis.FixedBoundary = 0;
    for (int i = 0; i < axis.FixedCellCount; ++i) axis.FixedBoundary += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
    axis.GridBoundary = axis.FixedBoundary;
    axis.FullVisBoundary = axis.FixedBoundary;
    // Starts at the first scrolled cell, so even a cell wider than the view counts as visible.
    axis.LastFullVisibleCell = axis.FirstGridCell;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
        axis.GridBoundary += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
        // A cell counts as fully visible when it fits without its trailing line. With an extent of
        // 200, lines of 1 and cells of 64: 65, 130, 195, then 260 > 201, so the third cell is the
        // last full one and GridBoundary is cut to 200.
        if (axis.GridBoundary > axis.GridExtent + axis.EffectiveLineWidth) {
            axis.GridBoundary = axis.GridExtent;
            break;
        }
        axis.LastFullVisibleCell = i;
        axis.FullVisBoundary = axis.GridBoundary;
    }
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& info)
{
    const TRect area = VirtualClientRect();
    // Vertical lines separate columns, so they add to the horizontal extents, and horizontal lines
    // to the vertical ones.
    info.Horz.EffectiveLineWidth = options_.Contains(goVertLine) ? gridLineWidth_ : 0;
    info.Horz.GridExtent = area.Width();
    info.Horz.FixedCellCount = fixedCols_;
    info.Horz.FirstGridCell = topLeft_.X;
    info.Horz.GridCellCount = ColCount();
    CalcAxis(info.Horz, true);
    info.Vert.EffectiveLineWidth = options_.Contains(goHorzLine) ? gridLineWidth_ : 0;
    info.Vert.GridExtent = area.Height();
    info.Vert.FixedCellCount = fixedRows_;
    info.Vert.FirstGridCell = topLeft_.Y;
    info.Vert.GridCellCount = RowCount();
    CalcAxis(info.Vert, false);
}

int TCustomGrid::VisibleColCount()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Counts scrolled columns from topLeft_ through the last fully visible one, never below zero.
    return std::max(info.Horz.LastFullVisibleCell - topLeft_.X + 1, 0);
}

int TCustomGrid::VisibleRowCount()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    return std::max(info.Vert.LastFullVisibleCell - topLeft_.Y + 1, 0);
}

int TCustomGrid::LinePos(const TGridAxisDrawInfo& axis, bool horizontal, int index) const
{
    // Returns the offset of a cell's left (top) edge from the area's origin, or -1 when the cell
    // is not on screen.
    int pos = 0;
    if (index < axis.FixedCellCount) {
        for (int i = 0; i < index; ++i) pos += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
        return pos;
    }
    // Cells between the fixed ones and the first scrolled one are scrolled off.
    if (index < axis.FirstGridCell) return -1;
    pos = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < index; ++i) {
        pos += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
        // A cell that starts at or beyond the visible extent is not on screen.
        if (pos >= axis.GridExtent) return -1;
    }
    return pos < axis.GridExtent ? pos : -1;
}

TRect TCustomGrid::CellRect(int col, int row)
{
    // An empty rectangle means off the grid or out of view, so callers test Right <= Left.
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return {};
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const int x = LinePos(info.Horz, true, col);
    const int y = LinePos(info.Vert, false, row);
    if (x < 0 || y < 0) return {};
    const TRect area = VirtualClientRect();
    // The rectangle excludes the line to its right and below it.
    return {area.Left + x, area.Top + y, area.Left + x + ColWidths(col), area.Top + y + RowHeights(row)};
}

TGridCoord TCustomGrid::MouseCoord(int x, int y)
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const TRect area = VirtualClientRect();
    const auto find = [this](const TGridAxisDrawInfo& axis, bool horizontal, int p) {
        // A point past the drawn cells hits nothing.
        if (p < 0 || p >= axis.GridBoundary) return -1;
        int pos = 0;
        for (int i = 0; i < axis.FixedCellCount; ++i) {
            pos += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
            // pos includes the trailing line, so a point on a line belongs to the cell to its left
            // (above).
            if (p < pos) return i;
        }
        for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
            pos += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
            if (p < pos) return i;
        }
        return -1;
    };
    TGridCoord c{find(info.Horz, true, x - area.Left), find(info.Vert, false, y - area.Top)};
    // Both axes must hit a cell, or the result is (-1, -1).
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

// ---- Invalidation --------------------------------------------------------------------------

void TCustomGrid::InvalidateCells(int col1, int row1, int col2, int row2)
{
    // Without a window there is nothing to repaint.
    if (!HandleAllocated()) return;
    TRect total;
    bool any = false;
    // Indexes are clamped to the grid, and only on-screen cells join the union rectangle.
    for (int r = std::max(row1, 0); r <= std::min(row2, RowCount() - 1); ++r)
        for (int c = std::max(col1, 0); c <= std::min(col2, ColCount() - 1); ++c) {
            const TRect cell = CellRect(c, r);
            if (cell.Right <= cell.Left) continue;
            if (!any) {
                total = cell;
                any = true;
            } else {
                total = {std::min(total.Left, cell.Left), std::min(total.Top, cell.Top),
                         std::max(total.Right, cell.Right), std::max(total.Bottom, cell.Bottom)};
            }
        }
    if (!any) return;
    // The lines right of and below the cells belong to them.
    total.Right += gridLineWidth_;
    total.Bottom += gridLineWidth_;
    // A single rectangle covering every cell is repainted.
    InvalidateRect(total);
}

void TCustomGrid::InvalidateCell(int col, int row) { InvalidateCells(col, row, col, row); }

// The fixed columns of the row are repainted too.
void TCustomGrid::InvalidateRow(int row) { InvalidateCells(0, row, ColCount() - 1, row); }

// ---- Scroll bars ---------------------------------------------------------------------------

void TCustomGrid::UpdateScrollRange()
{
    const TGridCoord max = MaxTopLeft();
    // The range runs from the fixed count to the furthest first cell; the page stays 0.
    const auto apply = [this](TScrollBarKind bar, int fixed, int maxFirst, int first) {
        TScrollInfo info;
        info.Min = fixed;
        info.Max = std::max(maxFirst, fixed);
        info.Page = 0;
        info.Pos = first;
        // When there is nothing to scroll, the range collapses to 0..0 with the thumb at 0.
        if (info.Max <= info.Min) info.Min = info.Max = info.Pos = 0;
        TCustomControl::SetScrollInfo(bar, info, SIF_RANGE | SIF_PAGE | SIF_POS);
    };
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) apply(sbHorizontal, fixedCols_, max.X, topLeft_.X);
    // While ManagesVertScrollBar is true, the vertical bar is left to it.
    if (!ManagesVertScrollBar() && (scrollBars_ == ssVertical || scrollBars_ == ssBoth))
        apply(sbVertical, fixedRows_, max.Y, topLeft_.Y);
}

void TCustomGrid::UpdateScrollPos()
{
    // Only the bars shown by scrollBars_ are moved.
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) SetScrollPos(sbHorizontal, topLeft_.X);
    if (!ManagesVertScrollBar() && (scrollBars_ == ssVertical || scrollBars_ == ssBoth))
        SetScrollPos(sbVertical, topLeft_.Y);
}

void TCustomGrid::HorzScroll(int code, int pos)
{
    // The upper bound never falls below the fixed count, so the clamp range is never empty.
    const int max = std::max(MaxTopLeft().X, fixedCols_);
    int left = topLeft_.X;
    switch (code) {
    case SB_LINELEFT: --left; break;
    case SB_LINERIGHT: ++left; break;
    // A page moves by the visible columns, at least one, so paging always moves.
    case SB_PAGELEFT: left -= std::max(VisibleColCount(), 1); break;
    case SB_PAGERIGHT: left += std::max(VisibleColCount(), 1); break;
    case SB_THUMBPOSITION: left = pos; break;
    case SB_THUMBTRACK:
        // Without goThumbTracking a drag moves nothing until the thumb is released.
        if (!options_.Contains(goThumbTracking)) return;
        left = pos;
        break;
    case SB_LEFT: left = fixedCols_; break;
    case SB_RIGHT: left = max; break;
    // Unknown codes change nothing.
    default: return;
    }
    MoveTopLeft(std::clamp(left, fixedCols_, max), topLeft_.Y);
    // MoveTopLeft does nothing when the position is unchanged, so this resets a thumb dragged past
    // the end back to the clamped position.
    UpdateScrollPos();
}

void TCustomGrid::VertScroll(int code, int pos)
{
    // Same steps as HorzScroll, for rows.
    const int max = std::max(MaxTopLeft().Y, fixedRows_);
    int top = topLeft_.Y;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= std::max(VisibleRowCount(), 1); break;
    case SB_PAGEDOWN: top += std::max(VisibleRowCount(), 1); break;
    case SB_THUMBPOSITION: top = pos; break;
    case SB_THUMBTRACK:
        if (!options_.Contains(goThumbTracking)) return;
        top = pos;
        break;
    case SB_TOP: top = fixedRows_; break;
    case SB_BOTTOM: top = max; break;
    default: return;
    }
    // Clamped into the fixed count up to the last top row that still fills the view.
    MoveTopLeft(topLeft_.X, std::clamp(top, fixedRows_, max));
    UpdateScrollPos();
}

// ---- Messages and painting -----------------------------------------------------------------

void TCustomGrid::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // The low word carries the scroll code, the signed high word the thumb position.
    case WM_HSCROLL: HorzScroll(LoWord(m.WParam), SignedHiWord(m.WParam)); return;
    case WM_VSCROLL:
        // The vertical bar goes to the base control while ManagesVertScrollBar is true.
        if (ManagesVertScrollBar()) break;
        VertScroll(LoWord(m.WParam), SignedHiWord(m.WParam));
        return;
    case WM_GETDLGCODE:
        // The grid takes arrow keys from dialog navigation, and Tab only with goTabs.
        m.Result = DLGC_WANTARROWS | (options_.Contains(goTabs) ? DLGC_WANTTAB : 0);
        return;
    case WM_SIZE:
        // The base control handles the size first, so the range is computed for the new client
        // area.
        TCustomControl::Dispatch(m);
        UpdateScrollRange();
        return;
    case WM_CAPTURECHANGED:
        // A lost capture during a drag erases the inverted sizing line, since drawing it a second
        // time restores the pixels.
        if (gridState_ == gsColSizing || gridState_ == gsRowSizing) DrawSizingLine();
        if (gridState_ != gsSelecting) gridState_ = gsNormal;
        break;
    case CM_DESIGNHITTEST: {
        // While designing the grid takes the mouse where it sizes a column or row.
        TGridState state = gsNormal;
        int index = 0, pos = 0;
        // Reports a hit only where a click would start column or row sizing.
        CalcSizingState(SignedLoWord(m.LParam), SignedHiWord(m.LParam), state, index, pos);
        m.Result = state != gsNormal ? 1 : 0;
        return;
    }
    default: break;
    }
    TCustomControl::Dispatch(m);
}

void TCustomGrid::KeyDown(TKey& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // Only a plain or Shift Tab with goTabs moves between cells.
    if (key != VK_TAB || !options_.Contains(goTabs) || shift.Contains(ssCtrl) || shift.Contains(ssAlt)) return;
    const int step = shift.Contains(ssShift) ? -1 : 1;
    // Moves to the next tab-stop column in the same row (Shift goes back) without wrapping; the
    // key is used even when none is found.
    for (int col = current_.X + step; col >= fixedCols_ && col < ColCount(); col += step)
        if (TabStops(col)) {
            FocusCell(col, current_.Y, true);
            break;
        }
    key = 0;
}

// ---- Mouse sizing and moving ---------------------------------------------------------------

void TCustomGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& pos)
{
    // The defaults mean no sizing.
    state = gsNormal;
    index = -1;
    pos = 0;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    constexpr int kSlack = 3;
    // Walks the cells in screen order, skipping scrolled-off ones; a point within 3 pixels of a
    // cell's right (lower) edge picks that cell. With column 0 at 64 and a line of 1, x from 61 to
    // 67 picks column 0.
    const auto border = [&](const TGridAxisDrawInfo& axis, bool horizontal, int p) {
        int at = 0;
        for (int i = 0; i < axis.GridCellCount; ++i) {
            if (i >= axis.FixedCellCount && i < axis.FirstGridCell) continue;
            at += AxisExtent(horizontal, i) + axis.EffectiveLineWidth;
            // Cells past the visible extent plus the slack are not looked at.
            if (at > axis.GridExtent + kSlack) break;
            // The line right of (below) the cell: where its extent ends.
            const int line = at - axis.EffectiveLineWidth;
            if (std::abs(p - line) <= kSlack) return std::pair{i, line};
        }
        return std::pair{-1, 0};
    };
    // Columns are sized only from the fixed-row band, rows only from the fixed-column band; where
    // both could apply, columns win.
    if (options_.Contains(goColSizing) && y >= 0 && y < info.Vert.FixedBoundary) {
        const auto [i, at] = border(info.Horz, true, x);
        if (i >= 0) {
            state = gsColSizing;
            index = i;
            pos = at;
            return;
        }
    }
    if (options_.Contains(goRowSizing) && x >= 0 && x < info.Horz.FixedBoundary) {
        const auto [i, at] = border(info.Vert, false, y);
        if (i >= 0) {
            state = gsRowSizing;
            index = i;
            pos = at;
        }
    }
}

void TCustomGrid::DrawSizingLine()
{
    // Nothing is drawn without a window.
    if (!HandleAllocated()) return;
    const TRect area = VirtualClientRect();
    const TRect line = gridState_ == gsColSizing ? TRect{sizingPos_ - 1, area.Top, sizingPos_ + 1, area.Bottom}
                                                 : TRect{area.Left, sizingPos_ - 1, area.Right, sizingPos_ + 1};
    // A 2-pixel band is inverted, so a second call at the same sizingPos_ erases it; every show is
    // paired with an erase.
    Canvas()->PatBlt(line, cmDstInvert);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    // Only a single left click starts sizing or selecting.
    if (button != mbLeft || shift.Contains(ssDouble)) return;
    TGridState state;
    int index, pos;
    CalcSizingState(x, y, state, index, pos);
    if (state != gsNormal) {
        gridState_ = state;
        sizingIndex_ = index;
        // The border less the extent: the new extent is the release point less this.
        sizingStart_ = pos - (state == gsColSizing ? ColWidths(index) : RowHeights(index));
        // Mouse capture keeps the drag going outside the control until MouseUp.
        sizingPos_ = pos;
        SetCaptureControl(this);
        DrawSizingLine();
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    // Clicks on fixed cells, or outside all cells (-1), do not move the selection.
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) FocusCell(cell.X, cell.Y, !shift.Contains(ssShift));
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    // Nothing to do unless a column or row is being sized.
    if (gridState_ != gsColSizing && gridState_ != gsRowSizing) return;
    DrawSizingLine();
    // The old line is erased before the new one is drawn; the position is kept one past
    // sizingStart_, so the extent never goes below 1.
    sizingPos_ = std::max(gridState_ == gsColSizing ? x : y, sizingStart_ + 1);
    DrawSizingLine();
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Erases the line, ends the capture and applies the new extent. With the border at 64 and a
    // width of 64, sizingStart_ is 0, so a release at 100 gives a width of 100.
    if (gridState_ == gsColSizing || gridState_ == gsRowSizing) {
        DrawSizingLine();
        const TGridState state = gridState_;
        gridState_ = gsNormal;
        if (GetCaptureControl() == this) ReleaseCapture();
        const int end = std::max(state == gsColSizing ? x : y, sizingStart_ + 1);
        if (state == gsColSizing)
            SetColWidths(sizingIndex_, end - sizingStart_);
        else
            SetRowHeights(sizingIndex_, end - sizingStart_);
    }
    // Any other state ends with the button as well.
    gridState_ = gsNormal;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::MoveColumn(int from, int to)
{
    // Moving to the same place changes nothing, even for an invalid index.
    if (from == to) return;
    if (from < 0 || from >= ColCount() || to < 0 || to >= ColCount()) GridError("Grid index out of range");
    // Width and tab stop move together, so each column keeps its own values.
    const auto move = [from, to](auto& v) {
        auto item = v[static_cast<std::size_t>(from)];
        v.erase(v.begin() + from);
        v.insert(v.begin() + to, item);
    };
    move(colWidths_);
    move(tabStops_);
    // The current column follows the same column: moving 1 to 4 with current 3 leaves it on 2.
    if (current_.X == from)
        current_.X = to;
    else if (from < current_.X && to >= current_.X)
        --current_.X;
    else if (from > current_.X && to <= current_.X)
        ++current_.X;
    // The selection collapses onto the current column.
    anchor_.X = current_.X;
    ColumnMoved(from, to);
    InvalidateGrid();
}

// Moves one cell per direction per call, never into the fixed area or past MaxTopLeft.
void TCustomGrid::TimedScroll(TGridScrollDirections direction)
{
    const TGridCoord max = MaxTopLeft();
    TGridCoord tl = topLeft_;
    if (direction.Contains(sdLeft) && tl.X > fixedCols_) --tl.X;
    if (direction.Contains(sdRight) && tl.X < max.X) ++tl.X;
    if (direction.Contains(sdUp) && tl.Y > fixedRows_) --tl.Y;
    if (direction.Contains(sdDown) && tl.Y < max.Y) ++tl.Y;
    MoveTopLeft(tl.X, tl.Y);
}

// Default hook accepting every key.
bool TCustomGrid::CanGridAcceptKey(TKey, TShiftState) { return true; }

bool TCustomGrid::CanEditShow()
{
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
           current_.Y >= fixedRows_;
}

// Asking for the current mode does nothing.
void TCustomGrid::SetEditorMode(bool on)
{
    if (on == editorMode_) return;
    if (on) {
        // Turning on is ignored when CanEditShow refuses.
        if (CanEditShow()) ShowEditor();
    } else {
        HideEditor();
    }
}

void TCustomGrid::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0) return;
    // Return toggles the editor, or does nothing under goAlwaysShowEditor; either way the key is
    // used.
    if (key == '\r') {
        if (!options_.Contains(goAlwaysShowEditor)) SetEditorMode(!editorMode_);
        key = 0;
        return;
    }
    // Typing a printable character opens the editor on the current cell.
    if (static_cast<unsigned char>(key) >= 32 && !editorMode_ && CanEditShow()) ShowEditor();
}

void TCustomGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    // The base draws only the background: the fixed colour, the highlight for selected cells, else
    // the control colour; col and row are unused here.
    TCanvas& c = *GridCanvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(state.Contains(gdFixed) ? fixedColor_ : state.Contains(gdSelected) ? rtl::clHighlight : Color());
    c.FillRect(rect);
    (void)col;
    (void)row;
}

void TCustomGrid::Paint()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TCanvas& c = *GridCanvas();
    const TRect area = VirtualClientRect();
    // The lines: what the cells leave uncovered inside the grid's boundaries.
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(rtl::clSilver);
    // The whole grid area is filled with the line colour; the cells then cover everything except
    // the lines.
    c.FillRect({area.Left, area.Top, area.Left + info.Horz.GridBoundary, area.Top + info.Vert.GridBoundary});
    const TGridRect sel = Selection();
    // Fixed cells first, then the scrolled ones through one past the last fully visible, so a
    // partly shown cell is still drawn.
    const auto visibleIndexes = [](const TGridAxisDrawInfo& axis) {
        std::vector<int> out;
        for (int i = 0; i < axis.FixedCellCount; ++i) out.push_back(i);
        for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
            out.push_back(i);
            if (i > axis.LastFullVisibleCell) break;
        }
        return out;
    };
    for (int row : visibleIndexes(info.Vert))
        for (int col : visibleIndexes(info.Horz)) {
            const TRect r = CellRect(col, row);
            // Cells that CellRect puts out of view are skipped.
            if (r.Right <= r.Left) continue;
            TGridDrawState state;
            if (col < fixedCols_ || row < fixedRows_) state.Include(gdFixed);
            else {
                if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) state.Include(gdSelected);
                // The current cell is drawn as focused only while the grid has focus.
                if (col == current_.X && row == current_.Y && Focused()) state.Include(gdFocused);
            }
            DrawCell(col, row, r, state);
        }
    // The part right of and below the grid in the control's colour.
    c.Brush()->SetColor(Color());
    // The area right of the grid, then the part below it, so the corner is filled once.
    c.FillRect({area.Left + info.Horz.GridBoundary, area.Top, area.Right, area.Bottom});
    c.FillRect({area.Left, area.Top + info.Vert.GridBoundary, area.Left + info.Horz.GridBoundary, area.Bottom});
}

}  // namespace ui

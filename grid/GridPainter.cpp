/*
 * Paints a data grid on a draw canvas and copies the asked-for rectangle to the window, then holds
 * the grid's own paint side: footer geometry, title and group rectangles, background fills, redraw
 * nesting and scrolling. Paint resets the TgkPaintState, fills backgrounds, runs four cell passes,
 * then draws the pad column, lines, focus rectangle and footer. Each cell goes from DrawCells
 * through DrawPassCell to the grid's DrawCell; DrawCellContent lets the grid draw a cell-control
 * picture before it turns to title, indicator or data text. Every drawer that reads a record moves
 * the data link's active record and puts it back through a scope guard.
 */
#include "grid/GridPainter.h"

#include <algorithm>
#include <optional>

#include "grid/DBGrid.h"
#include "grid/GridState.h"
#include "grid/GridMouse.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/StringRoutines.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace grid {

using namespace gkshared;

namespace {

void HLine(ui::TCanvas& c, int x1, int x2, int y, rtl::TColor color)
{
    // Sets the pen colour, which stays set on the canvas afterwards; a span of zero or less draws
    // nothing.
    if (x2 <= x1) return;
    c.Pen()->SetColor(color);
    c.MoveTo(x1, y);
    c.LineTo(x2, y);
}

void VLine(ui::TCanvas& c, int x, int y1, int y2, rtl::TColor color)
{
    // The vertical counterpart of HLine, with the same rule for an empty span.
    if (y2 <= y1) return;
    c.Pen()->SetColor(color);
    c.MoveTo(x, y1);
    c.LineTo(x, y2);
}

// Compares the RGB value after ColorToRGB, so a colour given another way that resolves to white
// counts as white.
bool IsWhite(rtl::TColor color) { return rtl::ColorToRGB(color) == rtl::clWhite; }

bool Intersects(const ui::TRect& a, const ui::TRect& b)
{
    // Right and bottom edges are exclusive: {0,0,10,10} and {10,0,20,10} only touch and do not
    // intersect.
    return !(a.Right <= b.Left || a.Left >= b.Right || a.Bottom <= b.Top || a.Top >= b.Bottom);
}

// The ";"-separated parameters of a control-type entry.
std::vector<std::string> ControlParameters(const TgkCacheColInfoItem& info)
{
    // Turns each ';' into a tab and splits on tabs, so an entry "A;B" gives the parts "A" and "B".
    return gkSplitTabs(gkReplaceChar(info.ControlParameters, ';', '\t'));
}

std::string Part(const std::vector<std::string>& parts, std::size_t index)
{
    // A missing parameter reads as an empty string, so callers need no size checks.
    return index < parts.size() ? parts[index] : std::string();
}

}  // namespace

// Keeps a reference to the grid, which must outlive the painter, and owns the off-screen bitmap a
// left-to-right paint draws on.
TgkGridPainter::TgkGridPainter(TgkCustomDBGrid& grid) : g_(grid), drawBitmap_(std::make_unique<ui::TBitmap>()) {}

ui::TCanvas* TgkGridPainter::DrawCanvas()
{
    // An alternate bitmap wins while altDrawing_ is set; a right-to-left grid draws straight on
    // the window canvas; otherwise the painter's own bitmap is used.
    if (altDrawing_ && altDrawBitmap_) return altDrawBitmap_->Canvas();
    if (g_.UseRightToLeftGrid()) return g_.Canvas();
    return drawBitmap_->Canvas();
}

void TgkGridPainter::MirrorCanvas(bool on)
{
    // Recorded in the paint state so Paint and its cleanup know to switch mirroring off again; the
    // canvas mirrors about the client width, and 0 turns mirroring off.
    state_.Mirrored = on;
    DrawCanvas()->SetMirrored(on ? g_.ClientWidth() : 0);
}

// ---- The paint ------------------------------------------------------------------------------------------

void TgkGridPainter::PrepareBitmap()
{
    const ui::TRect full = g_.ClientRect();
    const int cw = full.Width(), ch = full.Height();
    // Only the left-to-right bitmap is resized, and only when the client size changed; a
    // zero-sized client still gets a 1x1 bitmap.
    if (!g_.UseRightToLeftGrid() && (drawBitmap_->Width() != cw || drawBitmap_->Height() != ch))
        drawBitmap_->SetSize(std::max(cw, 1), std::max(ch, 1));
    // A stale background picture is rebuilt before any cell copies from it.
    if (g_.d_->paintOptions->OutOfDate()) g_.d_->paintOptions->UpdateBackground(false);
}

void TgkGridPainter::Paint()
{
    // Order matters: the state is reset and the bitmap prepared before anything reads them,
    // backgrounds go down before OnBeforePaint so its drawing lies on top, and the cell passes run
    // before the pad column, lines, focus rectangle and footer. Mirroring is switched on only
    // after the passes, so those later parts are drawn mirrored for a right-to-left grid.
    ui::TCanvas& window = *g_.Canvas();
    // A fresh state, so no flag or drawing cell from the last paint leaks into this one.
    state_ = TgkPaintState{};
    state_.UpdateRect = g_.EffectiveUpdateRect();
    PrepareBitmap();

    ui::TCanvas& c = *g_.GetDrawCanvas();
    // Whatever happens below, the canvas and the link's active record end as they began.
    ui::TCanvasState saved;
    c.SaveState(saved);
    const bool linkActive = g_.d_->dataLink->Active();
    // Without an active link there is no record to restore, and the 0 is not used.
    const int savedRecord = linkActive ? g_.d_->dataLink->ActiveRecord() : 0;
    // Runs on every exit, exceptions included; the record is put back only if the link is still
    // active and the record moved.
    const rtl::TScopeExit restore([&] {
        if (state_.Mirrored) g_.MirrorCanvas(false);
        c.RestoreState(saved);
        if (linkActive && g_.d_->dataLink->Active() && g_.d_->dataLink->ActiveRecord() != savedRecord)
            g_.d_->dataLink->SetActiveRecord(savedRecord);
    });

    PaintBackgrounds(c, linkActive);
    if (g_.OnBeforePaint) g_.OnBeforePaint(&g_);

    ui::TGridDrawInfo info;
    g_.CalcDrawInfo(info);
    // Set before the passes because RowLineSingle, and through it NoteColumnBackground, read it
    // for each cell.
    state_.LightBackground = IsWhite(g_.Color()) || g_.d_->paintOptions->FillsDataCells();
    // Data row lines start no further left than this boundary (see DrawRowLine).
    state_.DataLeft = info.Horz.FixedBoundary;
    RunCellPasses(info, linkActive);
    // After the passes, the drawing cell is the current cell in data coordinates, so code that
    // reads it later sees the current cell: with Row 3 and titleOffset 1 the data row is 2.
    state_.DrawingDataRow = g_.Row() - g_.d_->titleOffset;
    state_.DrawingDataCol = g_.Col() - g_.d_->indicatorOffset;
    if (g_.UseRightToLeftGrid()) g_.MirrorCanvas(true);

    const int lastVisible = LastVisibleCol();
    // The pad column right of the cells is drawn only when the grid's last column is the last one
    // in view.
    if (lastVisible == g_.ColCount() - 1) PadColumn(c, lastVisible);
    g_.DrawGrid();
    DrawFocusRect(c, info, linkActive);
    if (g_.d_->options.Contains(dgShowFooter)) PaintFooter(c, lastVisible);
    if (state_.Mirrored) g_.MirrorCanvas(false);
    // When the draw canvas is not the window's own, the finished picture is copied across.
    if (&c != &window) CopyToWindow(window, c);
    // A dragged column's title follows the pointer over the picture.
    if (const ui::TBitmap* image = g_.mouse_->DragImageShown()) window.Draw(g_.DragImagePos().X, g_.DragImagePos().Y, *image);
}

void TgkGridPainter::PaintBackgrounds(ui::TCanvas& c, bool linkActive)
{
    // Fills the update rectangle with the grid colour, or copies the background picture when one
    // fills the data cells. Without an active link the whole area also gets the title background,
    // and everything below the title rows gets the data background.
    const ui::TRect client = g_.VirtualClientRect();
    c.Brush()->SetStyle(ui::bsSolid);
    if (!g_.d_->paintOptions->FillsDataCells()) {
        c.Brush()->SetColor(g_.Color());
        c.FillRect(state_.UpdateRect);
    } else {
        g_.PaintDataBackground(state_.UpdateRect, rtl::clNone, -1);
    }
    if (linkActive) return;
    g_.PaintTitleBackground(client, g_.d_->titleColor, -1);
    ui::TRect below = g_.CellRect(g_.LeftCol(), g_.d_->titleOffset);
    int top = below.Top;
    // When the cell below the title rows is out of view, its top is summed from the title row
    // heights instead: one title row 20 high with line width 1 gives 21.
    if (below.Bottom <= below.Top) {
        top = 0;
        for (int r = 0; r < std::min(g_.d_->titleOffset, g_.RowCount()); ++r) top += g_.RowHeights(r) + g_.GridLineWidth();
    }
    g_.PaintDataBackground({0, top, client.Width(), client.Height()}, g_.Color(), -1);
}

void TgkGridPainter::RunCellPasses(const ui::TGridDrawInfo& info, bool linkActive)
{
    // Four passes: the fixed corner, the scrolling part of the title rows, the fixed columns of
    // the scrolling rows, and the scrolling data. Fixed passes carry gdFixed and the title colour;
    // without an active link only the first two run.
    const int lx = info.Horz.EffectiveLineWidth, ly = info.Vert.EffectiveLineWidth;
    const rtl::TColor fixedColor = g_.d_->titleColor;
    const int fixedX = info.Horz.FixedBoundary, fixedY = info.Vert.FixedBoundary;
    const int gridX = info.Horz.GridBoundary, gridY = info.Vert.GridBoundary;
    DrawCells({0, 0, 0, 0, fixedX, fixedY, fixedColor, {ui::gdFixed}, lx, ly});
    DrawCells({g_.LeftCol(), 0, fixedX, 0, gridX, fixedY, fixedColor, {ui::gdFixed}, lx, ly});
    if (!linkActive) return;
    DrawCells({0, g_.TopRow(), 0, fixedY, fixedX, gridY, fixedColor, {ui::gdFixed}, lx, ly});
    DrawCells({g_.LeftCol(), g_.TopRow(), fixedX, fixedY, gridX, gridY, g_.Color(), {}, lx, ly});
}

int TgkGridPainter::LastVisibleCol()
{
    // The last column in view ends the data area.
    int lastVisible = g_.LeftCol() - 1;
    for (int col = g_.LeftCol(); col < g_.ColCount(); ++col) {
        const ui::TRect r = g_.CellRect(col, 0);
        if (r.Right <= r.Left) break;
        lastVisible = col;
    }
    return lastVisible;
}

void TgkGridPainter::DrawFocusRect(ui::TCanvas& c, const ui::TGridDrawInfo& info, bool linkActive)
{
    // The focus rectangle on the current cell.
    const ui::TCustomForm* form = ui::GetParentForm(&g_);
    const ui::TWinControl* placed = g_.PlacedControl();
    // Nothing is drawn at design time, when the grid is not its form's active control or not
    // focused, without an active link, while a placed control is visible, or with
    // dgAlwaysShowEditor or dgRowSelect.
    if (gkIsDesigning(&g_) || form == nullptr || form->ActiveControl() != &g_ || !linkActive) return;
    if ((placed != nullptr && placed->Visible()) || !g_.Focused()) return;
    if (g_.d_->options.Contains(dgAlwaysShowEditor) || g_.d_->options.Contains(dgRowSelect)) return;
    const int col = g_.Col();
    // Only a fully visible column counts; a column cut at the right edge lies past
    // LastFullVisibleCell and gets no rectangle.
    const bool inView = col >= g_.LeftCol() && col <= info.Horz.LastFullVisibleCell;
    // A current column among the fixed data columns, left of LeftCol and right of the indicator,
    // still gets one with dgFixedEditable.
    const bool fixedEditable = g_.d_->options.Contains(dgFixedEditable) && col < g_.LeftCol() && col >= g_.d_->indicatorOffset;
    if (!inView && !fixedEditable) return;
    c.Brush()->SetColor(g_.Color());
    c.Font()->SetColor(g_.Font()->Color());
    c.DrawFocusRect(g_.CellRect(col, g_.Row()));
}

void TgkGridPainter::CopyToWindow(ui::TCanvas& window, ui::TCanvas& c)
{
    // Copies in two steps: first the current cell when a visible custom control sits in its
    // column, then the update rectangle.
    const ui::TRect full = g_.ClientRect();
    // The cell under a custom control shown over it first, so that the control's own
    // picture is not covered by a copy that comes late; then what was asked for.
    const int col = g_.Col();
    if (!gkIsDesigning(&g_) && g_.CustomControlsShown() && col >= 0 &&
        col < static_cast<int>(g_.d_->colInfoCache.size())) {
        const ui::TControl* control = g_.d_->colInfoCache[static_cast<std::size_t>(col)].Control;
        if (control != nullptr && control->Visible()) {
            ui::TRect cell = g_.CellRect(col, g_.Row());
            cell.Left += 1;
            if (cell.Width() > 0 && cell.Height() > 0) window.CopyRect(cell, c, cell);
        }
    }
    ui::TRect update = g_.EffectiveUpdateRect();
    // The update rectangle is cut to the client area; if nothing is left, the whole client area is
    // copied instead.
    if (update.Right > full.Right) update.Right = full.Right;
    if (update.Bottom > full.Bottom) update.Bottom = full.Bottom;
    if (update.Width() <= 0 || update.Height() <= 0) update = full;
    window.CopyRect(update, c, update);
}

// ---- Cell passes ------------------------------------------------------------------------------------------

bool TgkGridPainter::CellOutOfView(const ui::TRect& where, const ui::TRect& clip) const
{
    ui::TRect probe = where;
    const bool rightToLeft = g_.UseRightToLeftGrid();
    // For a right-to-left grid the cell is tested at its mirrored place: with ClientWidth 500, a
    // cell spanning 0..100 is tested at 400..500, and it must also meet the update rectangle.
    if (rightToLeft) probe = {g_.ClientWidth() - where.Right, where.Top, g_.ClientWidth() - where.Left, where.Bottom};
    if (!Intersects(probe, clip)) return true;
    return rightToLeft && !Intersects(probe, state_.UpdateRect);
}

ui::TGridDrawState TgkGridPainter::CellState(const TCellPass& pass, int col, int row, const ui::TGridRect& sel,
                                             bool focused) const
{
    // Adds gdFocused only for the current cell of a focused grid, and gdSelected for any cell
    // inside the selection, edges included.
    ui::TGridDrawState state = pass.Include;
    if (focused && col == g_.Col() && row == g_.Row()) state.Include(ui::gdFocused);
    if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) state.Include(ui::gdSelected);
    return state;
}

void TgkGridPainter::DrawCells(const TCellPass& pass)
{
    ui::TCanvas& c = *g_.GetDrawCanvas();
    const ui::TGridRect sel = g_.Selection();
    const bool focused = g_.Focused();
    const bool editorShown = g_.Options().Contains(dgEditing) && g_.EditorMode() && !gkIsDesigning(&g_);
    const ui::TRect clip = c.ClipRect();
    // Walks rows from pass.Row and columns from pass.Col, moving down and right by each size plus
    // the pass's line width, until the pass's stop coordinate or the grid's last row or column. x
    // moves on before any skip, so a hidden or out-of-view column still takes its width and line.
    int y = pass.StartY;
    for (int row = pass.Row; y < pass.StopY && row < g_.RowCount(); ++row) {
        const int h = g_.RowHeights(row);
        int x = pass.StartX;
        for (int col = pass.Col; x < pass.StopX && col < g_.ColCount(); ++col) {
            const int w = g_.ColWidths(col);
            const ui::TRect where{x, y, x + w, y + h};
            x += w + pass.LineX;
            if (w <= 0 || CellOutOfView(where, clip)) continue;
            const ui::TGridDrawState state = CellState(pass, col, row, sel, focused);
            // Under an open in-place editor only the row line is drawn; RowLineDrawn is cleared so
            // the previous cell's mark cannot suppress this cell's line.
            if (editorShown && col == g_.Col() && row == g_.Row()) {
                // The editor covers the cell, not the row boundary under it.
                state_.RowLineDrawn = false;
                g_.DrawRowLine(where, state, row);
                continue;
            }
            // The pass colour is the brush each drawn cell starts with.
            c.Brush()->SetColor(pass.Color);
            DrawPassCell(pass, col, row, where, state);
        }
        y += h + pass.LineY;
    }
}

void TgkGridPainter::DrawPassCell(const TCellPass& pass, int col, int row, const ui::TRect& where,
                                  ui::TGridDrawState state)
{
    // Splits the title row of a grid with titles from every other cell, which goes to the grid's
    // DrawCell with its full rectangle.
    if (row != 0 || !g_.d_->options.Contains(dgTitles)) {
        // Data cells keep the background laid here: alternating rows (the cell painter fills
        // only over a background picture).
        const bool alternating =
            g_.d_->paintOptions->AlternatingRowColor() != rtl::clNone && !g_.d_->paintOptions->FillsDataCells();
        // Laid only in scrolling passes; fixed cells get their own background.
        if (alternating && !pass.Include.Contains(ui::gdFixed))
            g_.PaintDataBackground(where, pass.Color, row - g_.d_->titleOffset);
        g_.DrawCell(col, row, where, state);
        return;
    }
    // CalcTitleRect moves a grouped column's title top to mid-height, so a title starting below
    // the cell's top marks a grouped column.
    const ui::TRect title = g_.CalcTitleRect(col, row);
    if (title.Top > where.Top && col >= g_.d_->indicatorOffset) {
        // A grouped column: the group header above once (at its first column in view), the
        // column's own title below.
        int first = 0, last = 0;
        ui::TRect group = g_.CalcGroupHeaderRect(col, col < g_.FixedCols(), first, last);
        // The header is drawn at the group's first column, or at the first column this pass draws:
        // a group over columns 3 to 5 with LeftCol 4 gets its header at column 4, cut on the left
        // to the cell.
        if (col == first || col == std::max(pass.Col, g_.d_->indicatorOffset)) {
            group.Left = std::max(group.Left, where.Left);
            // The header's bottom stops one pixel above the title when row lines are on.
            group.Bottom = title.Top - (g_.d_->options.Contains(dgRowLines) ? 1 : 0);
            g_.DrawCell(col, row, group, state);
        }
    }
    // The title itself covers the lower part, from the title rectangle's top to the cell's bottom.
    g_.DrawCell(col, row, {where.Left, title.Top, where.Right, where.Bottom}, state);
}

// ---- Pad column and footer ---------------------------------------------------------------------------------

void TgkGridPainter::PadColumn(ui::TCanvas& c, int lastCol)
{
    // Fills the area right of the last column by padColumnStyle: pcsPadHeaderAndData paints the
    // title background over the full height, pcsPadHeader paints it over the title strip and the
    // data background below only with a background picture, and any other style paints only the
    // data background, and only with a background picture.
    const ui::TRect last = g_.CellRect(lastCol, 0);
    const ui::TRect client = g_.VirtualClientRect();
    const bool colLines = g_.d_->options.Contains(dgColLines);
    const int left = last.Right + (colLines ? 1 : 0);
    const int right = client.Width();
    if (left >= right) return;
    const bool fills = g_.d_->paintOptions->FillsDataCells();
    const rtl::TColor lineColor = g_.d_->lineColors.DataColor;
    // Example: a title row 20 high with row lines shown gives 21; pcsPadHeader then splits at 22
    // unless all lines are hidden.
    const int titleBottom = g_.d_->options.Contains(dgTitles) ? g_.RowHeights(0) + (g_.RowLinesShown() ? 1 : 0) : 0;
    const TgkPadColumnStyle style = g_.d_->padColumnStyle;
    // The area reaches the client bottom for pcsPadHeaderAndData or a background picture,
    // otherwise only to the title bottom.
    const int bottom = style == pcsPadHeaderAndData || fills ? client.Height() : titleBottom;
    if (style == pcsPadHeaderAndData) {
        g_.PaintTitleBackground({left, 0, right, bottom}, g_.d_->titleColor, -1);
        // This style draws its edge line without checking dgColLines.
        if (!g_.d_->hideAllLines) VLine(c, left - (colLines ? 1 : 0), 0, bottom, lineColor);
        return;
    }
    if (style == pcsPadHeader) {
        const int split = titleBottom + (g_.d_->hideAllLines ? 0 : 1);
        if (titleBottom > 0)
            g_.PaintTitleBackground({left, 0, right, std::min(split, client.Height())}, g_.d_->titleColor, -1);
        if (fills) g_.PaintDataBackground({left, split, right, bottom}, g_.Color(), -1);
    } else if (fills) {
        g_.PaintDataBackground({left, 0, right, bottom}, g_.Color(), -1);
    } else {
        return;
    }
    if (colLines && !g_.d_->hideAllLines) VLine(c, left - 1, 0, bottom, lineColor);
}

void TgkGridPainter::PaintFooter(ui::TCanvas& c, int lastCol)
{
    // Fills from the footer top to the client bottom in the footer colour and draws the top line;
    // side lines come for pcsPlain, or for pcsPadHeader with a border. Cells follow only with an
    // active link: the fixed columns first, then LeftCol through lastCol.
    const ui::TRect footer = g_.GetFooterRect();
    const rtl::TColor line = g_.d_->lineColors.FixedColor;
    c.Brush()->SetColor(g_.d_->footerColor);
    c.Brush()->SetStyle(ui::bsSolid);
    c.FillRect({footer.Left, footer.Top, footer.Right, g_.ClientHeight()});
    HLine(c, footer.Left, footer.Right, footer.Top, line);
    if (g_.d_->padColumnStyle == pcsPlain || (g_.d_->padColumnStyle == pcsPadHeader && g_.BorderStyle() != ui::bsNone)) {
        VLine(c, footer.Left, footer.Top, g_.ClientHeight(), line);
        VLine(c, footer.Right - 1, footer.Top, g_.ClientHeight(), line);
    }
    if (!g_.d_->dataLink->Active()) return;
    for (int col = 0; col < g_.FixedCols(); ++col) g_.DrawFooterCell(col);
    for (int col = g_.LeftCol(); col <= lastCol; ++col) g_.DrawFooterCell(col);
}

void TgkGridPainter::DrawFooterCell(int col)
{
    // Takes only the horizontal extent from the column's title-row cell and the vertical from the
    // footer strip, 2 pixels in at top and bottom; a column out of view is skipped.
    const ui::TRect cell = g_.CellRect(col, 0);
    if (cell.Right <= cell.Left) return;
    ui::TCanvas& c = *g_.GetDrawCanvas();
    const int dataCol = col - g_.d_->indicatorOffset;
    db::TField* field = g_.GetColField(dataCol);
    // The indicator column, with a negative data column, uses the spare column.
    TgkColumn& column = dataCol >= 0 ? g_.Columns(dataCol) : *g_.d_->spareColumn;
    const std::string text = column.FooterValue();
    c.Brush()->SetColor(g_.d_->footerCellColor);
    c.SetFont(*g_.Font());
    const ui::TRect footer = g_.GetFooterRect();
    ui::TRect r{cell.Left, footer.Top + 2, cell.Right, footer.Bottom - 2};
    bool defaultDrawing = true;
    // OnDrawFooterCell may draw the cell itself and clear defaultDrawing; an empty footer value
    // also leaves the frame and text undrawn.
    if (g_.OnDrawFooterCell) g_.OnDrawFooterCell(&g_, &c, r, field, text, defaultDrawing);
    if (!defaultDrawing || text.empty()) return;
    g_.PaintTitleBackground(r, rtl::clNone, -1);
    const TgkGridLineColors& lines = g_.d_->lineColors;
    // The frame reaches one pixel left of the cell and one pixel inside the strip: fixed-line
    // colour top and left, highlight colour bottom and right, and with dgFooter3DCells an inner
    // black top and left and a button-face bottom line.
    ui::TRect frame{r.Left - 1, footer.Top + 1, r.Right, footer.Bottom - 1};
    // The grid's last column widens its frame by one pixel when a pad column follows and the
    // client width leaves room.
    if (col == g_.ColCount() - 1 && g_.d_->padColumnStyle != pcsPlain && frame.Right + 1 <= g_.ClientWidth() - 1)
        ++frame.Right;
    HLine(c, frame.Left, frame.Right, frame.Top, lines.FixedColor);
    VLine(c, frame.Left, frame.Top, frame.Bottom, lines.FixedColor);
    if (g_.d_->options.Contains(dgFooter3DCells)) {
        HLine(c, frame.Left + 1, frame.Right, frame.Top + 1, rtl::clBlack);
        VLine(c, frame.Left + 1, frame.Top + 1, frame.Bottom, rtl::clBlack);
        HLine(c, frame.Left + 1, frame.Right, frame.Bottom - 2, rtl::clBtnFace);
    }
    HLine(c, frame.Left, frame.Right, frame.Bottom - 1, lines.HighlightColor);
    VLine(c, frame.Right - 1, frame.Top, frame.Bottom, lines.HighlightColor);
    // The text: centred on the height of "A", 5 pixels in.
    const int th = c.TextHeight("A");
    // Example: a rectangle 20 high and a text height of 13 put the text (20 - 13) / 2 = 3 pixels
    // down; its right end stops 7 short of the column's width.
    const int top = r.Top + (r.Height() - th) / 2;
    ui::TRect textRect{r.Left + 5, top, r.Left + g_.ColWidths(col) - 7, top + th};
    unsigned align = ui::DT_LEFT;
    // Right or centred alignment follows the field; no field means left.
    if (field != nullptr && field->Alignment() == classes::taRightJustify) align = ui::DT_RIGHT;
    if (field != nullptr && field->Alignment() == classes::taCenter) align = ui::DT_CENTER;
    if (g_.UseRightToLeftGrid()) std::swap(textRect.Left, textRect.Right);
    c.Brush()->SetStyle(ui::bsClear);
    c.DrawText(text, textRect, align | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    c.Brush()->SetStyle(ui::bsSolid);
}

// ---- Lines ----------------------------------------------------------------------------------------------------

bool TgkGridPainter::RowLineSingle(ui::TCanvas& c) const
{
    // A white grid keeps single lines under highlighted cells too.
    switch (g_.d_->lineStyle) {
    case glsSingle: return true;
    case gls3D: return false;
    // glsSingle always gives single lines and gls3D never does; any other style gives single lines
    // on a light paint background or when the cell's current brush is white.
    default: return state_.LightBackground || IsWhite(c.Brush()->Color());
    }
}

bool TgkGridPainter::ColumnLineSingle(int col) const
{
    // Outside glsDynamic the answer follows from the style alone.
    if (g_.d_->lineStyle != glsDynamic) return g_.d_->lineStyle == glsSingle;
    const auto i = static_cast<std::size_t>(col);
    // A column whose cells are drawn on their own background follows that background.
    if (i < g_.d_->colInfoCache.size() && g_.d_->dataLink->Active()) return g_.d_->colInfoCache[i].LightBackground;
    return state_.LightBackground;
}

void TgkGridPainter::DrawRowLine(const ui::TRect& rect, ui::TGridDrawState state, int row)
{
    // The title rows are closed by the fixed part's lines (DrawGrid).
    if (g_.d_->hideAllLines || state_.RowLineDrawn || row < g_.d_->titleOffset) return;
    const bool fixed = state.Contains(ui::gdFixed);
    // dgRowLinesDisableFixed drops the lines under fixed cells.
    if (fixed && g_.d_->options.Contains(dgRowLinesDisableFixed)) return;
    // Data lines only under records of an active link, and not under the selected row.
    if (!fixed && (!g_.d_->options.Contains(dgRowLines) || !g_.d_->dataLink->Active() ||
                   (row == g_.Row() && g_.d_->options.Contains(dgRowSelect))))
        return;
    state_.RowLineDrawn = true;
    ui::TCanvas& c = *g_.GetDrawCanvas();
    const TgkGridLineColors& lines = g_.d_->lineColors;
    const int y = rect.Bottom;
    if (fixed) {
        // The dark edge of a raised fixed cell.
        HLine(c, rect.Left - 1, rect.Right, y, lines.FixedColor);
        return;
    }
    // Data lines start one pixel left of the cell but never left of DataLeft: a cell at 30 with
    // DataLeft 40 starts its line at 40.
    const int left = std::max(rect.Left - 1, state_.DataLeft);
    if (RowLineSingle(c)) {
        HLine(c, left, rect.Right + 1, y, lines.DataColor);
        return;
    }
    // A 3D line is a shadow line with a highlight line one pixel below.
    HLine(c, left, rect.Right + 1, y, lines.ShadowColor);
    // The highlight half is left out under the current row while an editor or placed control shows
    // and the row is drawn as a selected or active-record band.
    const bool leaveOut = row == g_.Row() &&
                          (g_.d_->options.Contains(dgAlwaysShowEditor) || g_.PlacedControl() != nullptr) &&
                          (g_.d_->options.Contains(dgRowSelect) || g_.d_->paintOptions->ActiveRecordColor() != rtl::clNone);
    if (!leaveOut) HLine(c, left, rect.Right + 1, y + 1, lines.HighlightColor);
}

void TgkGridPainter::DrawColumnLines(ui::TCanvas& c, const ui::TGridDrawInfo& info)
{
    // Draws one line at each scrolling column's right edge, from the fixed rows' bottom to the
    // grid's bottom, up to the grid boundary; each column is single or 3D by ColumnLineSingle.
    if (!g_.d_->options.Contains(dgColLines)) return;
    const int top = info.Vert.FixedBoundary, bottom = info.Vert.GridBoundary;
    const int right = info.Horz.GridBoundary;
    const TgkGridLineColors& lines = g_.d_->lineColors;
    int x = info.Horz.FixedBoundary;
    for (int col = g_.LeftCol(); col < g_.ColCount() && x < right; ++col) {
        x += g_.ColWidths(col);
        if (ColumnLineSingle(col)) {
            VLine(c, x, top, bottom, lines.DataColor);
        } else {
            VLine(c, x, top, bottom, lines.ShadowColor);
            VLine(c, x + 1, top, bottom, lines.HighlightColor);
        }
        x += info.Horz.EffectiveLineWidth;
    }
}

// The grid lines: data column lines by the line style (the row lines come with each cell),
// the fixed part raised, title separators (from mid-height inside a group), pressed title
// buttons and the lines at the right end.
void TgkGridPainter::DrawLines()
{
    // With hideAllLines nothing at all is drawn here, the pressed title button included.
    if (g_.d_->hideAllLines) return;
    ui::TCanvas& c = *g_.GetDrawCanvas();
    ui::TGridDrawInfo info;
    g_.CalcDrawInfo(info);
    c.Pen()->SetStyle(ui::psSolid);
    c.Pen()->SetWidth(1);
    const bool active = g_.d_->dataLink->Active();
    // Data column lines are drawn only with an active link.
    if (active) DrawColumnLines(c, info);
    const int titleBottom = g_.d_->options.Contains(dgTitles) ? g_.RowHeights(0) : 0;
    // Fixed column lines run to the grid bottom with an active link, otherwise only down through
    // the title row.
    if (g_.FixedCols() > 0) DrawFixedLines(c, info, active ? info.Vert.GridBoundary : titleBottom);
    if (g_.d_->options.Contains(dgTitles)) DrawTitleLines(c, info);
    DrawRightEndLines(c, info);
}

void TgkGridPainter::DrawFixedLines(ui::TCanvas& c, const ui::TGridDrawInfo& info, int gridBottom)
{
    // Indicator column (and any fixed data columns): raised cells.
    const rtl::TColor light = g_.d_->lineColors.HighlightColor, dark = g_.d_->lineColors.FixedColor;
    // Each fixed column gets a light left edge and a dark right edge; with dgColLinesDisableFixed
    // only column 0 does. With an active link and fixed row lines allowed, each visible scrolling
    // row gets a light top and a dark bottom across the fixed part.
    int x = 0;
    for (int col = 0; col < g_.FixedCols(); ++col) {
        const int w = g_.ColWidths(col);
        if (!g_.d_->options.Contains(dgColLinesDisableFixed) || col == 0) {
            VLine(c, x, 0, gridBottom, light);
            VLine(c, x + w, 0, gridBottom, dark);
        }
        x += w + info.Horz.EffectiveLineWidth;
    }
    if (g_.d_->options.Contains(dgIndicator)) VLine(c, 0, 0, gridBottom, light);
    if (g_.d_->options.Contains(dgRowLinesDisableFixed) || !g_.d_->dataLink->Active()) return;
    const int fixedRight = info.Horz.FixedBoundary;
    int y = info.Vert.FixedBoundary;
    for (int row = g_.TopRow(); row < g_.RowCount() && y < info.Vert.GridBoundary; ++row) {
        HLine(c, 0, fixedRight - 1, y, light);
        y += g_.RowHeights(row);
        HLine(c, 0, fixedRight - 1, y, dark);
        y += info.Vert.EffectiveLineWidth;
    }
}

void TgkGridPainter::DrawTitleLines(ui::TCanvas& c, const ui::TGridDrawInfo& info)
{
    // Title row: raised cells, separators over the whole height except inside a group.
    const rtl::TColor light = g_.d_->lineColors.HighlightColor, dark = g_.d_->lineColors.FixedColor;
    // Columns share a group when ColumnEntryPart(name, 4) is the same non-empty text. Between two
    // of them the separator starts at mid-height, a dark line crosses each at mid-height, and the
    // group's last column closes the header with a dark line from the top down to mid-height; with
    // columns 3 and 4 in one group, the line between them covers only the lower half.
    const auto groupOf = [this](int col) {
        const db::TField* field = g_.GetColField(col - g_.d_->indicatorOffset);
        return field != nullptr ? g_.ColumnEntryPart(field->FieldName(), 4) : std::string();
    };
    const int titleBottom = g_.RowHeights(0);
    const int fixedRight = info.Horz.FixedBoundary, gridRight = info.Horz.GridBoundary;
    HLine(c, fixedRight, gridRight, 0, light);
    HLine(c, 0, gridRight, titleBottom, dark);
    const int mid = titleBottom / 2;
    int x = fixedRight;
    for (int col = g_.LeftCol(); col < g_.ColCount() && x < gridRight; ++col) {
        const int w = g_.ColWidths(col);
        const std::string group = groupOf(col);
        const bool sameGroupNext = !group.empty() && col + 1 < g_.ColCount() && groupOf(col + 1) == group;
        // At LeftCol the left edge is full height, even inside a group.
        const bool samePrevious = !group.empty() && col > g_.LeftCol() && groupOf(col - 1) == group;
        VLine(c, x, samePrevious ? mid : 0, titleBottom, light);
        VLine(c, x + w, sameGroupNext ? mid : 0, titleBottom, dark);
        if (!group.empty()) HLine(c, x, x + w + 1, mid, dark);
        if (!group.empty() && !sameGroupNext) VLine(c, x + w, 0, mid, dark);
        x += w + info.Horz.EffectiveLineWidth;
    }
    // The pressed title button comes last so its sunken frame lies over the raised lines.
    if (g_.d_->titleButtons && g_.mouse_->PressedTitleCol() >= 0) g_.DrawTitleButtonDown();
}

void TgkGridPainter::DrawRightEndLines(ui::TCanvas& c, const ui::TGridDrawInfo& info)
{
    // Right end: the last column's border and the title bottom continued over the pad.
    const ui::TRect client = g_.VirtualClientRect();
    const bool fills = g_.d_->paintOptions->FillsDataCells();
    const bool pads = g_.d_->padColumnStyle != pcsPlain || fills;
    const int titleBottom = g_.d_->options.Contains(dgTitles) ? g_.RowHeights(0) : 0;
    const int gridRight = info.Horz.GridBoundary;
    // Continues the title bottom line across the pad when the last column is fully in view and
    // something pads the right end; with a data-padding style or picture and an active link, the
    // data is closed at GridBoundary - 1 when the last row is fully in view and space is left
    // below.
    if (info.Horz.LastFullVisibleCell == g_.ColCount() - 1 && pads && g_.d_->options.Contains(dgTitles))
        HLine(c, gridRight, client.Width(), titleBottom, g_.d_->lineColors.FixedColor);
    if ((g_.d_->padColumnStyle == pcsPadHeaderAndData || fills) && g_.d_->dataLink->Active() &&
        info.Vert.GridBoundary < client.Height() && info.Vert.LastFullVisibleCell == g_.RowCount() - 1)
        HLine(c, 0, gridRight, info.Vert.GridBoundary - 1, g_.d_->lineColors.DataColor);
}

void TgkGridPainter::DrawTitleButtonDown()
{
    // A sunken frame: dark top and left, light bottom and right, the reverse of the raised title
    // cells. In a group header it covers the upper half: with a title cell 40 high, Bottom is Top
    // + 19.
    const int pressed = g_.mouse_->PressedTitleCol();
    if (pressed < 0) return;
    ui::TCanvas& c = *g_.GetDrawCanvas();
    ui::TRect r = g_.CalcTitleRect(pressed, 0);
    if (g_.mouse_->PressedInGroupHeader()) {
        int first = 0, last = 0;
        r = g_.CalcGroupHeaderRect(pressed, pressed < g_.FixedCols(), first, last);
        r.Bottom = r.Top + (g_.CellRect(pressed, 0).Height() / 2) - 1;
    }
    HLine(c, r.Left, r.Right, r.Top, g_.d_->lineColors.FixedColor);
    VLine(c, r.Left, r.Top, r.Bottom, g_.d_->lineColors.FixedColor);
    HLine(c, r.Left, r.Right + 1, r.Bottom, g_.d_->lineColors.HighlightColor);
    VLine(c, r.Right, r.Top, r.Bottom, g_.d_->lineColors.HighlightColor);
}

// ---- Cells ------------------------------------------------------------------------------------------------

void TgkGridPainter::DrawCell(int col, int row, const ui::TRect& cellRect, ui::TGridDrawState state)
{
    ui::TGridDrawInfo info;
    g_.CalcDrawInfo(info);
    // Skips a row past the last fully visible row and, with an open dataset holding records, any
    // row with no record behind it: 10 records and recordOffset 0 leave data rows 10 and up blank.
    // Then clears the per-cell flags, draws the content, notes the column background and draws the
    // row line, in that order.
    if (row > info.Vert.LastFullVisibleCell) return;
    const db::TDataSet* ds = g_.d_->dataLink->DataSet();
    const int records = g_.d_->dataLink->RecordCount();
    if (g_.d_->dataLink->Active() && ds != nullptr && ds->Active() && records > 0 &&
        g_.GetDataRow(row) >= records - g_.d_->recordOffset)
        return;
    state_.CellFramed = false;
    state_.CellPaintedByControl = false;
    state_.RowLineDrawn = false;
    ui::TRect rect = cellRect;
    rect.Right = std::min(rect.Right, 2 * g_.Width());
    DrawCellContent(col, row, rect, state);
    // After the content, so the brush the content left is what NoteColumnBackground judges.
    NoteColumnBackground(col, row, state);
    g_.DrawRowLine(rect, state, row);
}

// The first data row's cell tells the column's lines what its cells are drawn on.
void TgkGridPainter::NoteColumnBackground(int col, int row, ui::TGridDrawState state)
{
    const auto i = static_cast<std::size_t>(col);
    // Stored only from the first data row of a scrolling column; ColumnLineSingle reads it when
    // the lines are drawn after the passes.
    if (row != g_.d_->titleOffset || state.Contains(ui::gdFixed) || i >= g_.d_->colInfoCache.size()) return;
    g_.d_->colInfoCache[i].LightBackground =
        RowLineSingle(*g_.GetDrawCanvas()) || g_.d_->paintOptions->FillsDataCells();
}

void TgkGridPainter::DrawCellContent(int col, int row, const ui::TRect& rect, ui::TGridDrawState state)
{
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    const bool fixed = state.Contains(ui::gdFixed);
    // Starts every cell with the title or grid font and brush; if the grid draws a cell-control
    // picture, the cell ends there. Otherwise a negative data row means a title cell, a negative
    // data column the indicator, and data cells are drawn only with an active link.
    canvas.SetFont(fixed ? g_.d_->titleFont : *g_.Font());
    canvas.Brush()->SetStyle(ui::bsSolid);
    canvas.Brush()->SetColor(fixed ? g_.d_->titleColor : g_.GetGridColor(col));
    if (g_.DrawCellControl(col, row, rect, state)) return;
    const int dataRow = g_.GetDataRow(row);
    const int dataCol = g_.GetDataColumn(col);
    // baseRow counts rows below the title row; the background fills use it for alternating parity.
    const int baseRow = row - (g_.d_->options.Contains(dgTitles) ? 1 : 0);
    if (dataRow < 0)
        DrawTitleCell(col, dataCol, baseRow, rect);
    else if (dataCol < 0)
        DrawIndicatorCell(rect, dataRow);
    else if (g_.d_->dataLink->Active())
        DrawDataCell(col, row, dataCol, dataRow, baseRow, rect, state);
}

void TgkGridPainter::DrawIndicatorCell(const ui::TRect& rect, int dataRow)
{
    // The background reaches one pixel beyond the cell to the left, top and bottom, one less at
    // the bottom with dgHideBottomDataLine.
    ui::TRect r{rect.Left - 1, rect.Top - 1, rect.Right, rect.Bottom + 1};
    if (g_.d_->options.Contains(dgHideBottomDataLine)) --r.Bottom;
    g_.PaintTitleBackground(r, g_.d_->titleColor, -1);
    if (!g_.d_->dataLink->Active()) return;
    g_.DrawIndicatorGlyph(dataRow, rect);
    // The row holding the active record is remembered as selectedRow in grid rows: data row 2 with
    // titleOffset 1 gives 3.
    if (g_.d_->dataLink->ActiveRecord() - g_.d_->recordOffset == dataRow) g_.d_->selectedRow = dataRow + g_.d_->titleOffset;
}

void TgkGridPainter::TitleTexts(db::TField* field, int dataCol, std::string& name, std::string& title) const
{
    // Starts from the field's label and name. Unless useTFields is set, the selected list decides:
    // with no fields at all, the entry at dataCol supplies the name, and the entry found by name
    // supplies the title as its third tab-separated part, empty when it has fewer.
    title = field != nullptr ? field->DisplayLabel() : std::string();
    name = field != nullptr ? field->FieldName() : std::string();
    if (g_.d_->useTFields) return;
    const rtl::TStringList& selected = g_.d_->selected;
    if (field == nullptr && g_.d_->dataLink->FieldCount() == 0 && dataCol < selected.Count()) {
        const std::vector<std::string> parts = gkSplitTabs(selected.Strings(dataCol));
        if (!parts.empty()) name = parts[0];
    }
    int index = -1;
    if (!name.empty() && gkFindSelected(&selected, name, index)) title = Part(gkSplitTabs(selected.Strings(index)), 2);
}

void TgkGridPainter::DrawTitleImage(ui::TCanvas& canvas, db::TField* field, ui::TRect& textRect, int pressed,
                                    bool& centred)
{
    TgkTitleImageAttributes image;
    g_.DoCalcTitleImage(field, image);
    const ui::TImageList* list = g_.d_->titleImageList;
    // A negative or out-of-range index, or no image list, draws nothing.
    if (image.ImageIndex < 0 || list == nullptr || image.ImageIndex >= list->Count()) return;
    ui::TBitmap picture(list->Width(), list->Height());
    picture.Pixels() = list->Image(image.ImageIndex);
    const int iw = picture.Width(), ih = picture.Height();
    // The image is centred vertically and shifted by the press offset. Left or right alignment
    // takes its width plus margin from the text rectangle without letting it turn over; any other
    // alignment centres it and sets centred, which stops DrawTitleCell from writing the text.
    // Example: text 0..100, a 16-wide image, margin 2, left: image at 2, text from 18.
    const int y = (textRect.Top + textRect.Bottom - ih) / 2 + pressed;
    int x = 0;
    switch (image.Alignment) {
    case classes::taLeftJustify:
        x = textRect.Left + image.Margin + pressed;
        textRect.Left = std::min(textRect.Left + iw + image.Margin, textRect.Right);
        break;
    case classes::taRightJustify:
        x = textRect.Right - iw - image.Margin + pressed;
        textRect.Right = std::max(textRect.Left, textRect.Right - iw - image.Margin);
        break;
    default:
        x = (textRect.Left + textRect.Right - iw) / 2 + pressed;
        centred = true;
        break;
    }
    canvas.Draw(x, y, picture);
}

void TgkGridPainter::DrawTitleCell(int col, int dataCol, int baseRow, ui::TRect rect)
{
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    db::TField* field = g_.GetColField(dataCol);
    // Indicator titles, and columns without a field while useTFields is set, get background only.
    if (dataCol < 0 || (g_.d_->useTFields && field == nullptr)) {
        g_.PaintTitleBackground(rect, rtl::clNone, baseRow);
        return;
    }
    ui::TControl* button = g_.d_->indicatorButton;
    if (dataCol == 0 && g_.d_->options.Contains(dgIndicator) && button != nullptr && button->Visible()) button->Invalidate();
    std::string name, title;
    TitleTexts(field, dataCol, name, title);
    const std::string group = name.empty() ? std::string() : g_.ColumnEntryPart(name, 4);
    // The group header is the part of a grouped column's cell that starts at the very top, which
    // DrawPassCell passes for the upper half; it is centred.
    const bool groupHeader = !group.empty() && rect.Top == 0;
    classes::TAlignment alignment = groupHeader ? classes::taCenter : g_.d_->titleAlignment;
    // brushChanged is cleared before DoCalcTitleAttributes; if it comes back set, the text area is
    // filled with the resulting brush instead of the title background, and the text is written
    // without keeping the background.
    g_.d_->brushChanged = false;
    g_.DoCalcTitleAttributes(groupHeader ? group : name, canvas.Font(), canvas.Brush(), alignment);
    ui::TRect textRect = TitleTextRect(col, rect);
    const bool filled = g_.d_->brushChanged;
    if (filled)
        canvas.FillRect(textRect);
    else
        g_.PaintTitleBackground(textRect, rtl::clNone, baseRow);
    const int pressed = TitlePressOffset(col, groupHeader);
    bool centredImage = false;
    if (field != nullptr && !groupHeader) DrawTitleImage(canvas, field, textRect, pressed, centredImage);
    bool defaultDrawing = true;
    if (groupHeader)
        g_.DoDrawGroupHeaderCell(&canvas, group, textRect, defaultDrawing);
    else if (field != nullptr)
        g_.DoDrawTitleCell(&canvas, field, textRect, defaultDrawing);
    // A handler that cleared defaultDrawing, or a centred image, leaves the text out.
    if (!defaultDrawing || centredImage) return;
    std::string text = groupHeader ? group : title;
    if (!groupHeader) {
        std::string head, caption;
        // For a grouped column only the caption part from SplitTitle is written; the group name is
        // in the header.
        g_.SplitTitle(text, head, caption);
        if (!group.empty()) text = caption;
    }
    // A pressed title button moves the text one pixel right and down; each '~' becomes a line
    // break.
    const ui::TRect at{textRect.Left + pressed, textRect.Top + pressed, textRect.Right + pressed,
                       textRect.Bottom + pressed};
    g_.WriteText(canvas, at, 2, gkdtWordWrap | (filled ? 0 : gkdtKeepBackground), alignment,
                 gkReplaceChar(text, '~', '\n'), g_.d_->titleTextTop);
}

// A scrolling column's title, cut where it slides under the fixed columns.
ui::TRect TgkGridPainter::TitleTextRect(int col, const ui::TRect& rect)
{
    ui::TRect textRect = rect;
    if (col < g_.FixedCols()) return textRect;
    ui::TGridDrawInfo info;
    g_.CalcDrawInfo(info);
    const int edge = info.Horz.FixedBoundary;
    // With FixedBoundary 30, a title spanning 20..80 is cut to 30..80.
    if (textRect.Left < edge && textRect.Right > edge) textRect.Left = edge;
    return textRect;
}

int TgkGridPainter::TitlePressOffset(int col, bool groupHeader) const
{
    const TgkGridMouse& mouse = *g_.mouse_;
    // 1 only with title buttons on, for the pressed column, and only in the part pressed (group
    // header or title).
    return g_.d_->titleButtons && mouse.PressedTitleCol() == col && mouse.PressedInGroupHeader() == groupHeader ? 1 : 0;
}

bool TgkGridPainter::SetDataCellColors(ui::TCanvas& canvas, int col, int row, db::TField* field,
                                       ui::TGridDrawState state)
{
    // URL-Link columns get blue text, red under the pointer, plus underline on the grid font's
    // style. A highlighted cell takes the active-record colour, or the system highlight if none,
    // with highlight text; the current cell itself takes the highlight colour when row select is
    // off. CalcCellColors may change both, and the result tells the caller to fill with the brush.
    const bool highlight = g_.HighlightCell(col, row, state);
    const bool urlCell = col >= 0 && col < static_cast<int>(g_.d_->colInfoCache.size()) &&
                         g_.d_->colInfoCache[static_cast<std::size_t>(col)].ControlType == "URL-Link";
    if (urlCell) {
        canvas.Font()->SetColor(g_.LinkHover() == ui::TGridCoord{col, row} ? rtl::clRed : rtl::clBlue);
        classes::TFontStyles style = g_.Font()->Style();
        style.Include(classes::fsUnderline);
        canvas.Font()->SetStyle(style);
    }
    if (highlight) {
        const rtl::TColor active = g_.d_->paintOptions->ActiveRecordColor();
        canvas.Brush()->SetColor(active == rtl::clNone ? rtl::clHighlight : active);
        if (!g_.d_->options.Contains(dgRowSelect) && row == g_.Row() && col == g_.Col())
            canvas.Brush()->SetColor(rtl::clHighlight);
        canvas.Font()->SetColor(rtl::clHighlightText);
    }
    const bool changed = g_.CalcCellColors(field, state, highlight, canvas.Font(), canvas.Brush());
    return highlight || changed;
}

void TgkGridPainter::WriteDataText(ui::TCanvas& canvas, const ui::TRect& rect, const std::string& value,
                                   classes::TAlignment alignment, bool filled)
{
    const TgkDBGridOptions options = g_.d_->options;
    int flags = filled ? 0 : gkdtKeepBackground;
    if (options.Contains(dgWordWrap)) flags |= gkdtWordWrap;
    // dgTrailingEllipsis adds an ellipsis unless word wrap is on and gkIsSingleLineRect does not
    // judge the rectangle single-line.
    if (options.Contains(dgTrailingEllipsis) &&
        (!options.Contains(dgWordWrap) || gkIsSingleLineRect(canvas, rect, gkAlignmentFlags(alignment))))
        flags |= gkdtEndEllipsis;
    // The last WriteText argument is 2, or 1 when row lines are off and dgRowLinesDisableFixed is
    // set.
    const int dy = (options.Contains(dgRowLines) || !options.Contains(dgRowLinesDisableFixed)) ? 2 : 1;
    g_.WriteText(canvas, rect, 2, flags, alignment, value, dy);
}

void TgkGridPainter::CallDrawDataCell(const ui::TRect& rect, db::TField* field, ui::TGridDrawState state)
{
    // catch (...) takes every exception type, not only std::exception.
    try {
        g_.DrawDataCell(rect, field, state);
    } catch (...) {
        // A failing OnDrawDataCell handler costs its own drawing only.
        rtl::LogCurrentException("TgkCustomDBGrid::DrawCell: the data cell handler");
    }
}

void TgkGridPainter::DrawDataCell(int col, int row, int dataCol, int dataRow, int baseRow, const ui::TRect& rect,
                                  ui::TGridDrawState state)
{
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    TgkGridDataLink& link = *g_.d_->dataLink;
    const int saved = link.ActiveRecord();
    // The link's active record comes back whatever happens (a handler's exception too).
    const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
    // The link moves to the row's record so GetFieldValue and the grid's DrawDataCell read that
    // row.
    link.SetActiveRecord(dataRow + g_.d_->recordOffset);
    state_.DrawingDataRow = dataRow;
    state_.DrawingDataCol = dataCol;
    state_.CellTextFromControl = false;
    const std::string value = g_.GetFieldValue(dataCol);
    db::TField* field = g_.GetColField(dataCol);
    const bool filled = SetDataCellColors(canvas, col, row, field, state);
    // A field's own text, as its edit control gives it, reads from the left.
    const classes::TAlignment alignment =
        field != nullptr && !state_.CellTextFromControl ? field->Alignment() : classes::taLeftJustify;
    // Fixed data columns take the title background, one pixel deeper unless dgHideBottomDataLine:
    // with FixedCols 2 and indicatorOffset 1, data column 0 is fixed.
    if (dataCol < g_.FixedCols() - g_.d_->indicatorOffset) {
        ui::TRect r{rect.Left, rect.Top, rect.Right, rect.Bottom + 1};
        if (g_.d_->options.Contains(dgHideBottomDataLine)) --r.Bottom;
        g_.PaintTitleBackground(r, rtl::clNone, baseRow);
    } else if (g_.d_->paintOptions->FillsDataCells()) {
        g_.PaintDataBackground(rect, rtl::clNone, baseRow);
    }
    // Default text only while defaultDrawing is on; the grid's DrawDataCell runs for every data
    // cell either way.
    if (g_.d_->defaultDrawing) WriteDataText(canvas, rect, value, alignment, filled);
    CallDrawDataCell(rect, field, state);
}

// ---- Cell-control pictures ------------------------------------------------------------------------------------

bool TgkGridPainter::DrawCellControl(int col, int row, ui::TGridDrawState state)
{
    // Returns false when the cell should be drawn as plain text: outside the cache, no control
    // type, no field, a title row, an unknown type, or whatever the chosen drawer refuses.
    // "Bitmap" and "ImageIndex" are matched with ==, the others through gkEqualText. A URL-Link
    // column falls through here and is drawn as text with the link colours of SetDataCellColors.
    if (col < 0 || col >= static_cast<int>(g_.d_->colInfoCache.size())) return false;
    const TgkCacheColInfoItem& info = g_.d_->colInfoCache[static_cast<std::size_t>(col)];
    db::TField* field = g_.GetColField(col - g_.d_->indicatorOffset);
    // Title cells of such columns show their titles like every other column's.
    if (info.ControlType.empty() || field == nullptr || g_.GetDataRow(row) < 0) return false;
    if (info.ControlType == "Bitmap") return DrawPictureCell(col, row, state);
    if (info.ControlType == "ImageIndex") return DrawImageIndexCell(col, row);
    if (gkEqualText(info.ControlType, "CustomEdit") || gkEqualText(info.ControlType, "RichEdit"))
        return DrawControlCopy(col, row, state);
    if (!gkEqualText(info.ControlType, "CheckBox")) return false;
    return DrawCheckBoxCell(col, row, info, field, state);
}

bool TgkGridPainter::DrawCheckBoxCell(int col, int row, const TgkCacheColInfoItem& info, db::TField* field,
                                      ui::TGridDrawState state)
{
    const ui::TRect cell = g_.CellRect(col, row);
    if (col < g_.FixedCols())
        g_.PaintTitleBackground(cell, g_.d_->titleColor, row);
    else
        g_.PaintDataBackground(cell, rtl::clNone, row);
    // The first control parameter is the checked value; a calculated field named "selected" in any
    // case is checked when the grid has that record selected.
    const std::string checkedValue = Part(ControlParameters(info), 0);
    const int dataRow = row - g_.d_->titleOffset;
    TgkGridDataLink& link = *g_.d_->dataLink;
    std::string value;
    {
        const int saved = link.ActiveRecord();
        // The record is changed only for a row that has one; the guard puts back the record active
        // before.
        if (dataRow >= 0 && dataRow < link.RecordCount()) link.SetActiveRecord(dataRow);
        const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
        if (field->FieldKind() == db::fkCalculated && rtl::AnsiLowerCase(field->FieldName()) == "selected")
            value = g_.IsSelectedRecord(dataRow) ? checkedValue : std::string();
        else
            value = g_.GetFieldValue(col - g_.d_->indicatorOffset);
    }
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    if (g_.CalcCellColors(field, state, g_.HighlightCell(col, row, state), canvas.Font(), canvas.Brush()))
        canvas.FillRect(cell);
    // The 10-pixel box is centred: a cell spanning 0..60 by 0..20 puts it at (25, 5).
    const ui::TRect box = ui::Bounds((cell.Left + cell.Right - 10) / 2, (cell.Top + cell.Bottom - 10) / 2, 10, 10);
    g_.DrawCheckBox(box, col, gkEqualText(value, checkedValue), state);
    if (state.Contains(ui::gdFocused)) gkDrawFocusFrame(canvas, cell, g_.UseRightToLeftGrid());
    return true;
}

bool TgkGridPainter::DrawImageIndexCell(int col, int row)
{
    const TgkCacheColInfoItem& info = g_.d_->colInfoCache[static_cast<std::size_t>(col)];
    const int dataRow = row - g_.d_->titleOffset;
    db::TField* field = g_.GetColField(col - g_.d_->indicatorOffset);
    const ui::TRect cell = g_.CellRect(col, row);
    const ui::TImageList* images = g_.d_->imageList;
    TgkGridDataLink& link = *g_.d_->dataLink;
    // Reports the cell as drawn on every path: a missing image list, a row without record, a null
    // or non-numeric value or an index outside the list leave only the background. The image is
    // placed by the first control parameter through PictureFitRects.
    g_.PaintDataBackground(cell, rtl::clNone, row);
    if (images == nullptr || dataRow < 0 || dataRow >= link.RecordCount()) return true;
    int index = -1;
    {
        const int saved = link.ActiveRecord();
        const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
        link.SetActiveRecord(dataRow + g_.d_->recordOffset);
        try {
            index = field->IsNull() ? -1 : field->AsInteger();
        } catch (const std::exception&) {
            // A value that is no number shows no image.
            rtl::LogCurrentException("TgkCustomDBGrid::DrawCellControl: an ImageIndex value");
            index = -1;
        }
    }
    if (index < 0 || index >= images->Count()) return true;
    ui::TBitmap image(images->Width(), images->Height());
    image.Pixels() = images->Image(index);
    ui::TRect source, dest;
    if (g_.PictureFitRects(Part(ControlParameters(info), 0), image.Width(), image.Height(), cell, source, dest))
        g_.GetDrawCanvas()->CopyRect(dest, *image.Canvas(), source);
    return true;
}

bool TgkGridPainter::DrawControlCopy(int col, int row, ui::TGridDrawState state)
{
    // The control is found by the first control parameter; none found means plain text.
    const std::string name = Part(ControlParameters(g_.d_->colInfoCache[static_cast<std::size_t>(col)]), 0);
    ui::TWinControl* control = g_.FindCustomControl(name);
    if (control == nullptr) return false;
    const ui::TRect cell = g_.CellRect(col, row);
    // placedHere means the live control stands in the grid over the current row.
    const bool placedHere =
        control == g_.PlacedControl() && row == g_.Row() && control->Visible() && control->Parent() == &g_;
    // A plain edit bound to no field holds one text only, not each record's: its other cells
    // draw their own text.
    if (!placedHere && dynamic_cast<const ui::TCustomEdit*>(control) != nullptr &&
        classes::FindProperty(*control, "DataField") == nullptr)
        return false;
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    g_.PaintDataBackground(cell, rtl::clNone, row);
    // The placed control, shown in the grid, covers the current cell itself.
    if (placedHere) return true;
    const int dataRow = row - g_.d_->titleOffset;
    TgkGridDataLink& link = *g_.d_->dataLink;
    if (dataRow < 0 || dataRow >= link.RecordCount()) return true;
    const int saved = link.ActiveRecord();
    const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
    link.SetActiveRecord(dataRow + g_.d_->recordOffset);
    // The control takes the cell's size, keeping its position, so its copy fits the cell.
    if (control->Width() != cell.Width() || control->Height() != cell.Height())
        control->SetBounds(control->Left(), control->Top(), cell.Width(), cell.Height());
    db::TField* field = g_.GetColField(col - g_.d_->indicatorOffset);
    // The cell colours are worked out first, then the grid's DrawDataCell runs, then the brush
    // fills the cell if the colours changed, and the control's copy is painted over that.
    const bool changed = g_.CalcCellColors(field, state, g_.HighlightCell(col, row, state), canvas.Font(), canvas.Brush());
    try {
        g_.DrawDataCell(cell, field, state);
    } catch (...) {
        // The handler took the cell over by failing: no copy.
        rtl::LogCurrentException("TgkCustomDBGrid::DrawCellControl: the data cell handler");
        return true;
    }
    if (changed) canvas.FillRect(cell);
    // csPaintCopy, and the expander's current-row flag, stay set only while the copy is painted;
    // the guards clear both on every exit.
    ui::TControl::TControlState controlState = control->ControlState();
    controlState.Include(ui::TControl::csPaintCopy);
    control->SetControlState(controlState);
    const rtl::TScopeExit unmark([control] {
        ui::TControl::TControlState s = control->ControlState();
        s.Exclude(ui::TControl::csPaintCopy);
        control->SetControlState(s);
    });
    IgkExpandControl* expander = dynamic_cast<IgkExpandControl*>(control);
    if (expander != nullptr) expander->SetPaintingCurrentCell(row == g_.Row());
    const rtl::TScopeExit uncurrent([expander] {
        if (expander != nullptr) expander->SetPaintingCurrentCell(false);
    });
    PaintControlCopy(*control, cell);
    state_.CellPaintedByControl = true;
    return true;
}

// A bordered control's client area starts one pixel in, so its copy does too; its visible
// windowed children paint themselves at their own places (a data inspector paints its rows
// itself).
void TgkGridPainter::PaintControlCopy(ui::TWinControl& control, const ui::TRect& cell)
{
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    // Border: the BorderStyle enum property when the control publishes one, otherwise a
    // TCustomControl's own BorderStyle. Example: a bordered control in a 100x20 cell paints into a
    // 99x19 picture placed one pixel right and down from the cell's corner.
    const std::optional<std::string> border = classes::GetEnumProp(control, "BorderStyle");
    const auto* custom = dynamic_cast<const ui::TCustomControl*>(&control);
    const bool bordered =
        border.has_value() ? *border != "bsNone" : custom != nullptr && custom->BorderStyle() != ui::bsNone;
    const int inset = bordered ? 1 : 0;
    const int w = cell.Width() - inset, h = cell.Height() - inset;
    if (w <= 0 || h <= 0) return;
    // The control paints into a picture of its part of the cell that starts as the cell's
    // background; the picture clips what it draws to the cell.
    const ui::TRect area{cell.Left + inset, cell.Top + inset, cell.Right, cell.Bottom};
    ui::TBitmap copy(w, h);
    copy.Canvas()->CopyRect({0, 0, w, h}, canvas, area);
    // WM_PAINT carries the picture's canvas in the first argument and the cell height in the
    // second.
    control.Perform(ui::WM_PAINT, reinterpret_cast<std::intptr_t>(copy.Canvas()), cell.Height());
    if (!control.InheritsFrom("TgkDataInspector")) {
        // Each visible windowed child with a size paints into a picture cut from the parent's
        // picture at its bounds, which is then copied back to the same place.
        for (int i = 0; i < control.ControlCount(); ++i) {
            auto* child = dynamic_cast<ui::TWinControl*>(control.Controls(i));
            if (child == nullptr || !child->Visible() || child->Width() <= 0 || child->Height() <= 0) continue;
            const ui::TRect at = ui::Bounds(child->Left(), child->Top(), child->Width(), child->Height());
            ui::TBitmap part(at.Width(), at.Height());
            part.Canvas()->CopyRect({0, 0, at.Width(), at.Height()}, *copy.Canvas(), at);
            child->Perform(ui::WM_PAINT, reinterpret_cast<std::intptr_t>(part.Canvas()), at.Height());
            copy.Canvas()->CopyRect(at, *part.Canvas(), {0, 0, at.Width(), at.Height()});
        }
    }
    canvas.CopyRect(area, *copy.Canvas(), {0, 0, w, h});
}

bool TgkGridPainter::DrawPictureCell(int col, int row, ui::TGridDrawState state)
{
    const std::vector<std::string> parts = ControlParameters(g_.d_->colInfoCache[static_cast<std::size_t>(col)]);
    const int dataRow = row - g_.d_->titleOffset;
    db::TField* field = g_.GetColField(col - g_.d_->indicatorOffset);
    // A field that holds no picture is shown as a text cell.
    if (!gkIsPictureField(*field)) return false;
    const ui::TRect cell = g_.CellRect(col, row);
    ui::TCanvas& canvas = *g_.GetDrawCanvas();
    TgkGridDataLink& link = *g_.d_->dataLink;
    ui::TPicture picture;
    const db::TDataSet* ds = link.DataSet();
    // While a record is being inserted on the current row, no picture is loaded. Otherwise the
    // field's bytes are read with the link moved to the row's record, and unreadable bytes leave
    // the picture empty.
    const bool insertingHere = ds != nullptr && ds->State() == db::dsInsert && row == g_.Row();
    if (!insertingHere && dataRow >= 0 && dataRow < link.RecordCount()) {
        const int saved = link.ActiveRecord();
        const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
        link.SetActiveRecord(dataRow + g_.d_->recordOffset);
        std::string bytes;
        gkGetFieldPicture(*field, bytes);
        try {
            if (!bytes.empty()) picture.LoadFromBytes(bytes);
        } catch (const std::exception&) {
            // A field holding no readable picture shows the background only.
            rtl::LogCurrentException("TgkCustomDBGrid::DrawCellControl: a Bitmap value");
            picture.Clear();
        }
    }
    g_.PaintDataBackground(cell, rtl::clNone, row);
    if (picture.Empty()) return true;
    ui::TBitmap bitmap(picture.Width(), picture.Height());
    bitmap.Pixels() = picture.Pixels();
    ui::TRect source, dest;
    // Pictures of a field are never shrunk: that mode belongs to image-list cells.
    const bool placed = gkPictureFitOfName(Part(parts, 0)) != pfShrinkToFit &&
                        g_.PictureFitRects(Part(parts, 0), picture.Width(), picture.Height(), cell, source, dest);
    if (placed) {
        const ui::TCopyMode saved = canvas.CopyMode();
        canvas.SetCopyMode(gkRasterOpOfName(Part(parts, 1)));
        const rtl::TScopeExit back([&] { canvas.SetCopyMode(saved); });
        canvas.CopyRect(dest, *bitmap.Canvas(), source);
    }
    // A highlighted picture cell gets a frame in the highlight colour, with the brush colour
    // restored after; CellFramed records it.
    if (g_.HighlightCell(col, row, state)) {
        const rtl::TColor brush = canvas.Brush()->Color();
        canvas.Brush()->SetColor(rtl::clHighlight);
        canvas.FrameRect(cell);
        canvas.Brush()->SetColor(brush);
        state_.CellFramed = true;
    }
    return true;
}

// ---- The facade's own paint side ----------------------------------------------------------------
// The paint side of TgkCustomDBGrid that stays on the facade: the footer strip's geometry,
// the title and group rectangles, the background fills (virtual hooks a derived grid may
// replace), nested redraw suspension, horizontal scrolling and the mouse wheel. The paint
// cycle itself is TgkGridPainter's.

// ---- Footer geometry ------------------------------------------------------------------------------------

int TgkCustomDBGrid::FooterTextHeight() { return ui::MeasureFont(*Font()).Metrics().Height; }

ui::TRect TgkCustomDBGrid::VirtualClientRect() const
{
    // The client area less the footer strip when dgShowFooter is set: footerHeight if positive,
    // else text height + 6, and 2 more with dgFooter3DCells, never above the top. Client height
    // 300, text height 13, 3D cells: bottom 300 - 19 - 2 = 279.
    ui::TRect r = ClientRect();
    if (!d_->options.Contains(dgShowFooter)) return r;
    // FooterTextHeight is not const, hence the cast.
    auto* self = const_cast<TgkCustomDBGrid*>(this);
    r.Bottom -= d_->footerHeight > 0 ? d_->footerHeight : self->FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) r.Bottom -= 2;
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

ui::TRect TgkCustomDBGrid::GetFooterRect()
{
    ui::TRect r{0, 0, ClientWidth(), 0};
    // Top is the cells' bottom, or 3 below the client area when the footer is off. With
    // footerHeight 25 and client height 300: top 275, bottom 299; with text height 13 and no
    // footerHeight: top 281, bottom 300.
    r.Top = d_->options.Contains(dgShowFooter) ? VirtualClientRect().Bottom : ClientHeight() + 3;
    r.Bottom = d_->footerHeight > 0 ? r.Top + d_->footerHeight - 1 : r.Top + FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) r.Bottom += 2;
    return r;
}

int TgkCustomDBGrid::GetFooterStripHeight()
{
    if (!d_->options.Contains(dgShowFooter)) return 0;
    // Example: text height 13 gives 19 + 2 = 21, or 23 with dgFooter3DCells; footerHeight 25 gives
    // 24 + 2 = 26.
    int h = d_->footerHeight > 0 ? d_->footerHeight - 1 : FooterTextHeight() + 6;
    if (d_->options.Contains(dgFooter3DCells)) h += 2;
    return h + 2;
}

// ---- Redraw nesting -----------------------------------------------------------------------------------------

void TgkCustomDBGrid::DisableRedraw()
{
    // Nests: only the first call sends WM_SETREDRAW 0, later ones only count. Without a window
    // handle or while hidden, nothing is sent or counted.
    if (!HandleAllocated() || !Showing()) return;
    if (d_->redrawLock == 0) Perform(ui::WM_SETREDRAW, 0);
    ++d_->redrawLock;
}

void TgkCustomDBGrid::EnableRedraw(bool repaint)
{
    if (!HandleAllocated() || !Showing()) return;
    // Counts down, never below zero; redraw comes back, with an optional Invalidate, only when the
    // count reaches zero, so two DisableRedraw calls need two EnableRedraw calls.
    if (d_->redrawLock > 0) --d_->redrawLock;
    if (d_->redrawLock != 0) return;
    Perform(ui::WM_SETREDRAW, 1);
    if (repaint) Invalidate();
}

// Sends the message directly, outside the nesting count.
void TgkCustomDBGrid::SetRedraw(bool disable) { Perform(ui::WM_SETREDRAW, disable ? 0 : 1); }

void TgkCustomDBGrid::MirrorCanvas(bool on) { painter_->MirrorCanvas(on); }

void TgkCustomDBGrid::SetIndicatorWidth(int width)
{
    // A negative width becomes 0, and an unchanged width skips LayoutChanged.
    width = std::max(width, 0);
    if (width == d_->indicatorWidth) return;
    d_->indicatorWidth = width;
    LayoutChanged();
}

// ---- Columns ----------------------------------------------------------------------------------------------------

TgkColumn& TgkCustomDBGrid::Columns(int index)
{
    // Negative and out-of-range indexes return the spare column rather than an index error. With
    // no fields, the column is looked up by the part of the selected entry before its first tab:
    // "Name\tx" looks up "Name".
    if (index < 0) return *d_->spareColumn;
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
    ui::TRect r = CellRect(col, row);
    const db::TField* field = GetColField(col - d_->indicatorOffset);
    // A grouped column's title keeps only the lower half of the cell: a cell spanning 0..40 gives
    // 20..40.
    if (field != nullptr && !ColumnEntryPart(field->FieldName(), 4).empty()) r.Top += r.Height() / 2;
    return r;
}

ui::TRect TgkCustomDBGrid::CalcGroupHeaderRect(int col, bool inFixed, int& firstCol, int& lastCol)
{
    const auto groupOf = [this](int c) {
        const db::TField* field = GetColField(c - d_->indicatorOffset);
        return field != nullptr ? ColumnEntryPart(field->FieldName(), 4) : std::string();
    };
    const std::string group = groupOf(col);
    ui::TGridDrawInfo info;
    CalcDrawInfo(info);
    // Widens the group while neighbours share its name, staying in the fixed columns past the
    // indicator, or in the scrolling columns from max(LeftCol, FixedCols) up to one past the last
    // fully visible column. The width sums column widths plus 1 per column line between them:
    // three 50-pixel columns with dgColLines give 152. The rectangle has the full title cell's
    // height; callers cut its bottom.
    const int low = inFixed ? d_->indicatorOffset : std::max(LeftCol(), FixedCols());
    const int high = inFixed ? FixedCols() - 1 : std::min(ColCount() - 1, info.Horz.LastFullVisibleCell + 1);
    firstCol = lastCol = col;
    if (group.empty()) return CellRect(col, 0);
    while (firstCol - 1 >= low && groupOf(firstCol - 1) == group) --firstCol;
    while (lastCol + 1 <= high && groupOf(lastCol + 1) == group) ++lastCol;
    ui::TRect r = CellRect(firstCol, 0);
    int right = r.Left;
    for (int c = firstCol; c <= lastCol; ++c) {
        right += ColWidths(c);
        if (d_->options.Contains(dgColLines) && c < lastCol) right += 1;
    }
    r.Right = right;
    return r;
}

ui::TRect TgkCustomDBGrid::CalcTitlePartRect(int col, int y)
{
    // Answers which part of a title cell a y coordinate falls in: an empty rectangle without
    // titles, the whole cell for an ungrouped column, the lower half at or below mid-height,
    // otherwise the group header's upper half.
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
    ui::TCanvas* canvas = GetDrawCanvas();
    ui::TRect r = rect;
    const bool lower = !d_->options.Contains(dgRowLines) && !d_->options.Contains(dgHideBottomDataLine);
    // The alternating colour applies when set, the data columns are among its regions, row is not
    // negative and the row's oddness differs from alternatingParity: with alternatingParity false,
    // row 3 is alternate and row 2 is not. That fill reaches one pixel further left unless
    // dgColLinesDisableFixed, and one further down when no row lines are drawn and the bottom line
    // is not hidden.
    if (d_->paintOptions->AlternatingRowColor() != rtl::clNone &&
        d_->paintOptions->AlternatingRowRegions().Contains(arrDataColumns) && row >= 0 &&
        ((row & 1) != 0) != d_->alternatingParity) {
        if (!d_->options.Contains(dgColLinesDisableFixed)) --r.Left;
        if (lower) ++r.Bottom;
        PaintBackground(r);
        return;
    }
    if (d_->paintOptions->FillsDataCells()) {
        if (lower) ++r.Bottom;
        // With a background picture, the same rectangle is copied from the picture's canvas.
        if (ui::TCanvas* source = d_->paintOptions->GetCanvas()) canvas->CopyRect(r, *source, r);
        return;
    }
    // With OnBeforePaint assigned no plain fill is done, so what that handler drew stays.
    if (OnBeforePaint) return;
    // clNone keeps the brush colour already set.
    if (color != rtl::clNone) canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(ui::bsSolid);
    canvas->FillRect(r);
}

void TgkCustomDBGrid::PaintTitleBackground(const ui::TRect& rect, rtl::TColor color, int row)
{
    ui::TCanvas* canvas = GetDrawCanvas();
    // Alternating follows the same parity rule for the fixed-columns region. Otherwise, with a
    // background picture, the title-row image serves rectangles starting in the title row of a
    // grid with titles and the fixed-column image all others, or any rectangle whose title-row
    // image is missing; without one, a plain fill.
    if (d_->paintOptions->AlternatingRowColor() != rtl::clNone &&
        d_->paintOptions->AlternatingRowRegions().Contains(arrFixedColumns) && row >= 0 &&
        ((row & 1) != 0) != d_->alternatingParity) {
        PaintBackground(rect);
        return;
    }
    const ui::TBitmap* image = rect.Top < RowHeights(0) && d_->options.Contains(dgTitles)
                                   ? d_->paintOptions->TitleRowImage()
                                   : d_->paintOptions->FixedColumnImage();
    if (image == nullptr) image = d_->paintOptions->FixedColumnImage();
    if (d_->paintOptions->FillsDataCells() && image != nullptr) {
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
    // After the base class and OnLeftColChanged, and only with a window handle, invalidates the
    // title row over the full width, the footer one pixel deeper, and the one-pixel column at
    // GridBoundary - 1.
    HideHintWindow();
    // Scrolling closes an open detail grid.
    CollapseExpandButtons();
    TCustomGrid::TopLeftChanged();
    if (OnLeftColChanged) OnLeftColChanged(this, LeftCol());
    if (!HandleAllocated()) return;
    InvalidateRect({0, 0, Width(), RowHeights(0)});
    if (d_->options.Contains(dgShowFooter)) {
        ui::TRect footer = GetFooterRect();
        ++footer.Bottom;
        InvalidateRect(footer);
    }
    ui::TGridDrawInfo info;
    CalcDrawInfo(info);
    const int x = info.Horz.GridBoundary - 1;
    if (x >= 0) InvalidateRect({x, 0, x + 1, Height()});
}

void TgkCustomDBGrid::WMHScroll(ui::TMessage& m)
{
    // The picture and the mirrored canvas do not move with scrolled pixels: repaint it all.
    if (ui::LoWord(m.WParam) != ui::SB_THUMBTRACK) HideCellControl();
    const int oldLeft = LeftCol();
    // Redraw is held off while the base grid scrolls and resumed by the guard without a repaint;
    // one Invalidate follows.
    DisableRedraw();
    {
        const rtl::TScopeExit resume([this] { EnableRedraw(false); });
        TCustomGrid::Dispatch(m);
        // An open editor whose column has scrolled out of view is moved past the grid's right
        // edge, to Width + 10.
        if (LeftCol() != oldLeft && EditorMode() && InplaceEditor() != nullptr &&
            (Col() < LeftCol() || Col() > LeftCol() + VisibleColCount()))
            InplaceEditor()->SetLeft(Width() + 10);
    }
    Invalidate();
}

bool TgkCustomDBGrid::DoMouseWheelDown()
{
    db::TDataSet* ds = d_->dataLink->DataSet();
    // Moves the dataset one record forward; the wheel counts as handled even with no dataset or an
    // inactive link.
    if (ds != nullptr && d_->dataLink->Active()) ds->Next();
    return true;
}

bool TgkCustomDBGrid::DoMouseWheelUp()
{
    db::TDataSet* ds = d_->dataLink->DataSet();
    // Moves the dataset one record back, with the same handled result.
    if (ds != nullptr && d_->dataLink->Active()) ds->Prior();
    return true;
}

}  // namespace grid

/*
 * Shows the whole text of a cell that does not fit in a hint window, and tracks the hovered
 * URL-link cell to switch the cursor and repaint it. Update runs on mouse moves. It picks the
 * cell, reads its value by moving the data link's active record for a moment, and measures it on
 * the grid's draw bitmap. If the text does not fit, Show lets the grid create and adjust the
 * window, then places it over the cell. A 250 ms timer, calling back through the grid, hides the
 * hint when the mouse leaves the cell or after enough ticks. window_ and timer_ are owned here.
 */
#include "grid/GridCellHints.h"

#include <algorithm>

#include "grid/DBGrid.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/StringRoutines.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace grid {

using namespace gkshared;

TgkGridCellHints::TgkGridCellHints(TgkCustomDBGrid& grid) : g_(grid) {}

TgkGridCellHints::~TgkGridCellHints() = default;

TgkGridHintWindow* TgkGridCellHints::CreateWindow()
{
    // Any earlier window is destroyed when the new one takes its place.
    window_ = std::make_unique<TgkGridHintWindow>(nullptr);
    window_->SetColor(rtl::clInfoBk);
    window_->Canvas()->Brush()->SetColor(rtl::clInfoBk);
    window_->Font()->Assign(*g_.Font());
    window_->Font()->SetColor(rtl::clInfoText);
    window_->Canvas()->Pen()->SetColor(rtl::clBlack);
    return window_.get();
}

void TgkGridCellHints::Hide()
{
    // The timer is only stopped here, not destroyed.
    ticks_ = 0;
    window_.reset();
    if (timer_) timer_->SetEnabled(false);
}

void TgkGridCellHints::TimerTick()
{
    if (!window_) return;
    const ui::TPoint p = g_.ScreenToClient(ui::GetCursorPos());
    ui::TRect cell = g_.CellRect(cell_.X, cell_.Y);
    // The cell grows one pixel on each side, so its border lines count as inside.
    cell = {cell.Left - 1, cell.Top - 1, cell.Right + 1, cell.Bottom + 1};
    const ui::TRect client = g_.VirtualClientRect();
    if (!cell.Contains(p) || !client.Contains(p)) {
        g_.HideHintWindow();
        // Resetting the remembered cell lets Update show the hint again when the mouse returns to
        // the same cell.
        cell_ = {0, 0};
        return;
    }
    ++ticks_;
    const int interval = timer_ ? std::max(1, timer_->Interval()) : 250;
    // The limit is HintHidePause divided by the interval, but at least 16 ticks. A pause of 2500
    // ms at 250 ms gives 10, so 16 ticks (about 4 s) are used.
    if (ticks_ > std::max(ui::Application().HintHidePause / interval, 16)) g_.HideHintWindow();
}

void TgkGridCellHints::UpdateLinkHover(int x, int y)
{
    const ui::TGridCoord cell = g_.MouseCoord(x, y);
    const std::vector<TgkCacheColInfoItem>& cache = g_.ColInfoCache();
    // The column cache is indexed by the grid column, the indicator included. Title rows are
    // excluded.
    const bool link = cell.X >= 0 && cell.X < static_cast<int>(cache.size()) && cell.Y >= g_.TitleOffset() &&
                      cache[static_cast<std::size_t>(cell.X)].ControlType == "URL-Link";
    if (link) {
        // A move within the same link cell changes nothing, so the cell is not repainted on every
        // move.
        if (cell == hover_) return;
        g_.SetCursor(ui::crHandPoint);
        linkHovering_ = true;
        if (hover_.Y > 0) g_.InvalidateRect(g_.CellRect(hover_.X, hover_.Y));
        hover_ = cell;
        g_.InvalidateRect(g_.CellRect(cell.X, cell.Y));
    } else if (g_.Cursor() == ui::crHandPoint && linkHovering_) {
        g_.SetCursor(ui::crDefault);
        linkHovering_ = false;
        if (hover_.Y > 0) g_.InvalidateRect(g_.CellRect(hover_.X, hover_.Y));
        hover_ = {-1, -1};
    }
}

void TgkGridCellHints::ClearLinkHover()
{
    g_.SetCursor(ui::crDefault);
    linkHovering_ = false;
    // Only a data cell inside the grid is repainted, since the stored hover may be {-1, -1} or
    // left over from a larger grid.
    if (hover_.X >= g_.IndicatorOffset() && hover_.Y >= g_.TitleOffset() && hover_.X < g_.ColCount() &&
        hover_.Y < g_.RowCount())
        g_.InvalidateRect(g_.CellRect(hover_.X, hover_.Y));
    hover_ = {-1, -1};
}

// ---- The cell hint ----------------------------------------------------------------------------------------

std::string TgkGridCellHints::CellText(ui::TGridCoord cell, db::TField* field, int dataCol)
{
    TgkGridDataLink& link = g_.DataLink();
    const int saved = link.ActiveRecord();
    const rtl::TScopeExit back([&] { link.SetActiveRecord(saved); });
    const int to = g_.Options().Contains(dgTitles) ? 1 : 0;
    // With titles on and no record offset, cell row 3 reads record 2.
    const int record = cell.Y - to + g_.RecordOffset();
    if (record < 0 || record >= link.RecordCount()) return {};
    link.SetActiveRecord(record);
    const bool blob = dynamic_cast<db::TBlobField*>(field) != nullptr;
    // Blob fields give no hint unless they hold memo or Oracle CLOB text.
    if (field == nullptr || (blob && field->DataType() != db::ftMemo && field->DataType() != db::ftOraClob)) return {};
    return g_.GetFieldValue(dataCol);
}

unsigned TgkGridCellHints::MeasureFlags(const std::string& text, bool wordWrap)
{
    // DT_CALCRECT only measures the text; nothing is drawn.
    unsigned flags = ui::DT_CALCRECT | ui::DT_NOPREFIX | (wordWrap ? ui::DT_WORDBREAK : 0u);
    if (text.find('\t') != std::string::npos) flags |= ui::DT_EXPANDTABS;
    return flags;
}

bool TgkGridCellHints::TextFits(const std::string& text, const ui::TRect& r)
{
    ui::TCanvas& canvas = *g_.DrawBitmap()->Canvas();
    canvas.SetFont(*g_.Font());
    // Measures at the cell width less 4 pixels of padding, and at least 1 pixel.
    ui::TRect measured{0, 0, std::max(1, r.Width() - 4), 0};
    canvas.DrawText(text, measured, MeasureFlags(text, g_.Options().Contains(dgWordWrap)));
    // The text fits only when it is narrower than the cell width less 1 and no taller than the
    // cell. An 80 x 20 cell fits text measured 70 x 16 but not 79 wide.
    return measured.Width() < r.Width() - 1 && measured.Height() <= r.Height();
}

void TgkGridCellHints::StartTimer()
{
    // Any earlier timer is destroyed when the new one takes its place.
    timer_ = std::make_unique<ui::TTimer>(nullptr);
    timer_->OnTimer = [this](classes::TObject*) { g_.HintTimerTick(); };
    timer_->SetInterval(250);
    timer_->SetEnabled(true);
}

void TgkGridCellHints::Update(int x, int y)
{
    if (!g_.Options().Contains(dgShowCellHint) || !g_.DataLink().Active()) return;
    const ui::TGridCoord cell = g_.MouseCoord(x, y);
    // Moves within the same cell keep the current hint and its tick count.
    if (cell == cell_) return;
    cell_ = cell;
    g_.HideHintWindow();
    timer_.reset();
    const bool current = cell.X == g_.Col() && cell.Y == g_.Row();
    const ui::TWinControl* placed = g_.PlacedControl();
    // The current cell gets no hint while an editor or a placed control covers it.
    if (current && (g_.EditorMode() || (placed != nullptr && placed->Visible()))) return;
    const int to = g_.Options().Contains(dgTitles) ? 1 : 0, io = g_.Options().Contains(dgIndicator) ? 1 : 0;
    if (cell.Y < to || cell.X < io) return;
    const int dataCol = cell.X - io;
    db::TField* field = g_.GetColField(dataCol);
    const std::string text = CellText(cell, field, dataCol);
    if (text.empty()) return;
    const ui::TRect r = g_.CellRect(cell.X, cell.Y);
    if (TextFits(text, r)) return;
    Show(text, field, r);
}

void TgkGridCellHints::Show(const std::string& text, db::TField* field, const ui::TRect& r)
{
    TgkGridHintWindow* hint = g_.CreateHintWindow(field);
    StartTimer();
    const ui::TPoint origin = g_.ClientToScreen({r.Left, r.Top});
    const bool ignoreAlignment = field == nullptr || field->Alignment() == classes::taLeftJustify;
    hint->Alignment = ignoreAlignment ? classes::taLeftJustify : field->Alignment();
    bool wordWrap = true;
    // Starts at the cell height less 2 and the screen width. DoCreateHintWindow may change both,
    // the word wrap and doDefault.
    int maxHeight = r.Height() - 2;
    int maxWidth = ui::Screen().Width();
    hint->WordWrap = wordWrap;
    hint->SetCaption(text);
    bool doDefault = true;
    const int heightBefore = maxHeight;
    g_.DoCreateHintWindow(hint, field, r, wordWrap, maxWidth, maxHeight, doDefault);
    hint->WordWrap = wordWrap;
    // The width limit is never below the cell's inner width.
    maxWidth = std::max(r.Width() - 4, maxWidth);
    // Layout stops when the handler clears doDefault or when this object holds no window.
    if (!doDefault || !window_) return;
    ui::TRect at{r.Left, r.Top, r.Right, r.Bottom - 2};
    ui::TRect m{0, 0, maxWidth, maxHeight};
    g_.DrawBitmap()->Canvas()->DrawText(text, m, MeasureFlags(text, wordWrap));
    const int textWidth = std::min(m.Width(), maxWidth);
    const int textHeight = std::min(m.Height(), maxHeight);
    // The hint grows downward only when the handler changed maxHeight, and never ends above the
    // cell's bottom.
    if (maxHeight != heightBefore) at.Bottom = std::max(at.Top + textHeight, at.Bottom);
    const int width = textWidth + 8;
    // Non-left-aligned text is anchored at the cell's right edge. Left-aligned text grows right
    // when it fits the limit or the screen, else it is anchored right. With Left 100, Right 180
    // and text 150 wide, width 158 gives Right = 258.
    if (hint->Alignment != classes::taLeftJustify)
        at.Left = at.Right - width;
    else if (width <= maxWidth || (maxWidth != 0 && origin.X + width <= ui::Screen().Width()))
        at.Right = at.Left + width;
    else if (maxWidth != 0)
        at.Left = at.Right - width;
    // The rectangle is converted to screen coordinates, one pixel above the cell's top.
    const ui::TRect screen{origin.X + (at.Left - r.Left), origin.Y - 1, origin.X + (at.Right - r.Left),
                           origin.Y - 1 + at.Height()};
    hint->ActivateHint(screen, text);
}

// ---- The facade's hint members ------------------------------------------------------------------
// The cell hint of TgkCustomDBGrid (a hint window with the whole text of a cell that does
// not fit, kept while the mouse stays on the cell), the focus fix for presses in an inactive
// multiple-document child, and the hint's timer.

void TgkCustomDBGrid::HideHintWindow() { hints_->Hide(); }

void TgkCustomDBGrid::HintTimerTick() { hints_->TimerTick(); }

TgkGridHintWindow* TgkCustomDBGrid::HintWindow() const { return hints_->Window(); }
ui::TGridCoord TgkCustomDBGrid::HintCell() const { return hints_->Cell(); }
ui::TTimer* TgkCustomDBGrid::HintTimer() const { return hints_->Timer(); }
ui::TGridCoord TgkCustomDBGrid::LinkHover() const { return hints_->LinkHover(); }
void TgkCustomDBGrid::SetLinkHover(ui::TGridCoord cell) { hints_->SetLinkHover(cell); }

void TgkCustomDBGrid::UpdateLinkHover(int x, int y) { hints_->UpdateLinkHover(x, y); }

void TgkCustomDBGrid::ClearLinkHover() { hints_->ClearLinkHover(); }

void TgkCustomDBGrid::UpdateCellHint(int x, int y) { hints_->Update(x, y); }

// Returns true when the press may proceed: while designing, outside an MDI child, or when the
// active control already sits on this form. Otherwise it takes the focus and reports whether that
// worked.
bool TgkCustomDBGrid::FocusForPress()
{
    if (gkIsDesigning(this)) return true;
    ui::TCustomForm* form = ui::GetParentForm(this);
    if (form == nullptr || form->FormStyle() != ui::fsMDIChild) return true;
    const ui::TWinControl* active = ui::Screen().ActiveControl();
    if (active != nullptr && ui::GetParentForm(active) == form) return true;
    SetFocus();
    return Focused() || ui::Screen().ActiveControl() == this;
}

}  // namespace grid

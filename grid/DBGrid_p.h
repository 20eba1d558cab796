#pragma once
// The grid's private part: what TgkCustomDBGrid keeps to itself and its parts (the painter,
// the layout, the mouse, the keyboard and the cell hints reach it as friends), opened here
// for the grid's tests. Nothing outside the grid and its tests includes this header, and
// nothing here is a promise to the grid's users: it changes with the grid's insides.
//
// TgkDBGridPrivate(grid) reads and drives one grid's internals: its paint state and off-screen
// bitmap, the hint and its timer, the hovered link, a column drag and a mouse selection in
// progress, the row model, the redraw lock and navigation steps; its static members answer
// what all grids share (the shared image lists, the key filter) and the cell painters'
// geometry.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/DBGrid.h"

namespace grid {

class TgkDBGridPrivate {
public:
    explicit TgkDBGridPrivate(TgkCustomDBGrid& grid) noexcept : g_(grid) {}

    // ---- Paint cycle ------------------------------------------------------------------------------
    const TgkPaintState& PaintState() const { return g_.PaintState(); }
    ui::TRect EffectiveUpdateRect() const { return g_.EffectiveUpdateRect(); }
    ui::TBitmap* DrawBitmap() { return g_.DrawBitmap(); }
    ui::TCanvas* GetDrawCanvas() { return g_.GetDrawCanvas(); }
    void DrawRowLine(const ui::TRect& rect, ui::TGridDrawState state, int row) { g_.DrawRowLine(rect, state, row); }
    void DrawIndicatorGlyph(int dataRow, const ui::TRect& rect) { g_.DrawIndicatorGlyph(dataRow, rect); }
    int IndicatorGlyphIndex(int dataRow) { return g_.IndicatorGlyphIndex(dataRow); }
    int GetFooterStripHeight() { return g_.GetFooterStripHeight(); }
    bool RedrawDisabled() const { return g_.RedrawDisabled(); }
    void SetRedraw(bool disable) { g_.SetRedraw(disable); }
    bool AlternatingParity() const { return g_.AlternatingParity(); }
    static void RecolorBitmap(ui::TBitmap& bitmap, rtl::TColor color, rtl::TColor transparent)
    {
        TgkCustomDBGrid::RecolorBitmap(bitmap, color, transparent);
    }
    static bool PictureFitRects(std::string_view fitName, int pictureWidth, int pictureHeight, const ui::TRect& rect,
                                ui::TRect& source, ui::TRect& dest)
    {
        return TgkCustomDBGrid::PictureFitRects(fitName, pictureWidth, pictureHeight, rect, source, dest);
    }
    static ui::TImageList* IndicatorImages() { return TgkCustomDBGrid::IndicatorImages(); }
    static ui::TImageList* ArrowImages() { return TgkCustomDBGrid::ArrowImages(); }
    static int ImageListUsers() { return TgkCustomDBGrid::ImageListUsers(); }

    // ---- Hints and links --------------------------------------------------------------------------
    TgkGridHintWindow* HintWindow() const { return g_.HintWindow(); }
    ui::TGridCoord HintCell() const { return g_.HintCell(); }
    ui::TTimer* HintTimer() const { return g_.HintTimer(); }
    void HintTimerTick() { g_.HintTimerTick(); }
    ui::TGridCoord LinkHover() const { return g_.LinkHover(); }
    void SetLinkHover(ui::TGridCoord cell) { g_.SetLinkHover(cell); }

    // ---- Mouse ------------------------------------------------------------------------------------
    bool InColumnDrag() const { return g_.InColumnDrag(); }
    const ui::TBitmap* DragImage() const { return g_.DragImage(); }
    ui::TPoint DragImagePos() const { return g_.DragImagePos(); }
    bool ShiftSelecting() const { return g_.ShiftSelecting(); }
    const db::TBookmark& SelectAnchor() const { return g_.SelectAnchor(); }

    // ---- Row model, layout and navigation ---------------------------------------------------------
    int IndicatorWidth() const { return g_.IndicatorWidth(); }
    int RecordOffset() const { return g_.RecordOffset(); }
    const std::string& EditText() const { return g_.EditText(); }
    const std::vector<std::unique_ptr<TgkColumn>>& ColumnList() const { return g_.ColumnList(); }
    TgkColumn& ColumnByName(std::string_view fieldName) { return g_.ColumnByName(fieldName); }
    TgkColumn& SpareColumn() { return g_.SpareColumn(); }
    bool HasHorzScrollBar() { return g_.HasHorzScrollBar(); }
    bool FitHeightToRows() { return g_.FitHeightToRows(); }
    int UpdateLock() const { return g_.UpdateLock(); }
    void MoveCol(int dataCol) { g_.MoveCol(dataCol); }
    // The switch that lets the grid take the focus for its keys.
    bool& AcquireFocusEnabled() { return g_.AcquireFocusEnabled; }

    // ---- Key filter and expand buttons ------------------------------------------------------------
    static bool KeyFilterInstalled() { return TgkCustomDBGrid::KeyFilterInstalled(); }
    bool PlacedExpandButtonExpanded() const { return g_.PlacedExpandButtonExpanded(); }
    bool Expanding() const { return g_.Expanding(); }

private:
    TgkCustomDBGrid& g_;
};

}  // namespace grid

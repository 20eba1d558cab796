/*
 * Sits over the data grid's indicator column. After loading, and whenever it is resized, it tells
 * the grid its width less one as the indicator width. Its left and top are never positive, and in
 * a right-to-left grid it is moved to the right edge.
 */
#include "grid/IndicatorButton.h"

#include <algorithm>

#include "grid/DBGrid.h"
#include "platform/classes/ClassRegistry.h"

namespace grid {

using namespace gkshared;

GW_IMPLEMENT_CLASS(TgkIButton, ui::TSpeedButton) {}

TgkIButton::TgkIButton(classes::TComponent* owner) : TSpeedButton(owner) {}

void TgkIButton::Loaded()
{
    TSpeedButton::Loaded();
    if (auto* grid = dynamic_cast<TgkCustomDBGrid*>(Parent())) {
        grid->SetIndicatorButton(this);
        grid->SetIndicatorWidth(Width() - 1);
    }
}

void TgkIButton::SetBounds(int left, int top, int width, int height)
{
    left = std::min(left, 0);
    top = std::min(top, 0);
    auto* grid = dynamic_cast<TgkCustomDBGrid*>(Parent());
    // Mirrored placement: with ClientWidth 300 and width 12, left becomes 289.
    if (grid != nullptr && grid->UseRightToLeftGrid()) left = grid->ClientWidth() - width + 1;
    const bool resized = width != Width() || height != Height();
    TSpeedButton::SetBounds(left, top, width, height);
    // Only a real size change reaches the grid, and never while the form is still being read.
    if (resized && grid != nullptr && !Loading()) grid->SetIndicatorWidth(Width() - 1);
}

void RegisterIndicatorButtonClass() { classes::RegisterClasses<TgkIButton>(); }

}  // namespace grid

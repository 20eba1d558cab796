/*
 * Publishes the grid's paint options for streaming and builds the background images the grid
 * paints from. Every setter either changes nothing or stores its value and calls Touch, which
 * marks the images out of date and repaints the grid. UpdateBackground later redraws the grid's
 * off-screen bitmap once: white, then the picture on top. It then copies that bitmap into tinted
 * images, one for each option that asks for one. The prepared bitmaps are owned here and replaced
 * or released on each rebuild, so pointers taken from the getters last only until the next
 * rebuild.
 */
#include "gkshared/GridPaintOptions.h"

#include <algorithm>
#include <cstdint>

#include "platform/classes/TypInfo.h"
#include "platform/ui/Grids.h"

namespace gkshared {

// Built once, on first use. The names follow the enum's declaration order, so this list and the
// enum must change together.
const classes::TEnumInfo& BackgroundDrawStyleInfo()
{
    static const classes::TEnumInfo info{"TgkBackgroundDrawStyle", {"bdsTile", "bdsStretch", "bdsTopLeft", "bdsCenter"}};
    return info;
}

const classes::TEnumInfo& AlternatingRowRegionInfo()
{
    static const classes::TEnumInfo info{"TgkAlternatingRowRegion",
                                         {"arrFixedColumns", "arrDataColumns", "arrActiveDataColumn"}};
    return info;
}

const classes::TEnumInfo& BackgroundOptionInfo()
{
    static const classes::TEnumInfo info{
        "TgkBackgroundOption",
        {"coFillDataCells", "coBlendFixedRow", "coBlendFixedColumn", "coBlendActiveRecord", "coBlendAlternatingRow"}};
    return info;
}

// Registers each published property with its getter, setter and stored default. These defaults
// match the member initialisers in the class, so a freshly built object has nothing to write.
// BackgroundBitmap is registered with a getter alone, and BackgroundOptions has no default.
GW_IMPLEMENT_CLASS(TgkGridPaintOptions, classes::TPersistent)
{
    p.Object("BackgroundBitmap", [](const TgkGridPaintOptions& o) { return o.BackgroundBitmap(); });
    p.Enumeration("BackgroundDrawStyle", BackgroundDrawStyleInfo(), &TgkGridPaintOptions::BackgroundDrawStyle,
                  &TgkGridPaintOptions::SetBackgroundDrawStyle, bdsTile);
    p.Set("AlternatingRowRegions", AlternatingRowRegionInfo(), &TgkGridPaintOptions::AlternatingRowRegions,
          &TgkGridPaintOptions::SetAlternatingRowRegions,
          TgkAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn});
    p.Boolean(
        "FastRecordScrolling", [](const TgkGridPaintOptions& o) { return o.FastRecordScrolling; },
        [](TgkGridPaintOptions& o, bool v) { o.FastRecordScrolling = v; }, true);
    p.Color("AlternatingRowColor", &TgkGridPaintOptions::AlternatingRowColor,
            &TgkGridPaintOptions::SetAlternatingRowColor, rtl::clNone);
    p.Color("ActiveRecordColor", &TgkGridPaintOptions::ActiveRecordColor, &TgkGridPaintOptions::SetActiveRecordColor,
            rtl::clNone);
    p.Set("BackgroundOptions", BackgroundOptionInfo(), &TgkGridPaintOptions::BackgroundOptions,
          &TgkGridPaintOptions::SetBackgroundOptions);
}

TgkGridPaintOptions::TgkGridPaintOptions(ui::TCustomGrid* grid, ui::TBitmap* gridBitmap)
    : grid_(grid), gridBitmap_(gridBitmap)
{
    // A picture loaded in place takes effect at the next rebuild something else starts.
    picture_.OnChange = [] {};
}

TgkGridPaintOptions::~TgkGridPaintOptions() = default;

classes::TPersistent* TgkGridPaintOptions::GetOwner() const { return grid_; }

// Any other source goes to the base class. From another set of paint options, each value is copied
// through its setter, so the usual marking and repainting happen. FastRecordScrolling is copied as
// a plain field.
void TgkGridPaintOptions::Assign(const classes::TPersistent& source)
{
    const auto* s = dynamic_cast<const TgkGridPaintOptions*>(&source);
    if (s == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    SetBackgroundBitmap(s->picture_);
    SetBackgroundDrawStyle(s->drawStyle_);
    SetAlternatingRowRegions(s->regions_);
    FastRecordScrolling = s->FastRecordScrolling;
    SetAlternatingRowColor(s->alternatingRowColor_);
    SetActiveRecordColor(s->activeRecordColor_);
    SetBackgroundOptions(s->backgroundOptions_);
}

// The mark is cleared only by UpdateBackground, so several changes in a row cost a single rebuild.
void TgkGridPaintOptions::Touch()
{
    outOfDate_ = true;
    if (grid_ != nullptr) grid_->Invalidate();
}

void TgkGridPaintOptions::SetAlternatingRowColor(rtl::TColor color)
{
    if (color == alternatingRowColor_) return;
    alternatingRowColor_ = color;
    Touch();
}

void TgkGridPaintOptions::SetActiveRecordColor(rtl::TColor color)
{
    if (color == activeRecordColor_) return;
    activeRecordColor_ = color;
    Touch();
}

void TgkGridPaintOptions::SetBackgroundDrawStyle(TgkBackgroundDrawStyle style)
{
    if (style == drawStyle_) return;
    drawStyle_ = style;
    Touch();
}

// Without a grid the value is only stored. Touch is skipped, so the out-of-date mark stays as it
// was.
void TgkGridPaintOptions::SetBackgroundOptions(TgkBackgroundOptions options)
{
    if (options == backgroundOptions_) return;
    backgroundOptions_ = options;
    if (grid_ != nullptr) Touch();
}

// Unlike the other setters there is no equality test: with a grid, even re-applying the same
// picture marks and repaints. Passing the held picture itself skips the Assign onto itself.
void TgkGridPaintOptions::SetBackgroundBitmap(const ui::TPicture& picture)
{
    if (&picture != &picture_) picture_.Assign(picture);
    if (grid_ != nullptr) Touch();
}

// Repaints without marking, so the tinted images are not rebuilt by this change alone.
void TgkGridPaintOptions::SetAlternatingRowRegions(TgkAlternatingRowRegions regions)
{
    if (regions == regions_) return;
    regions_ = regions;
    if (grid_ != nullptr) grid_->Invalidate();
}

ui::TCanvas* TgkGridPaintOptions::GetCanvas() { return gridBitmap_ != nullptr ? gridBitmap_->Canvas() : nullptr; }

bool TgkGridPaintOptions::FillsDataCells() const
{
    return backgroundCopy_ != nullptr && backgroundOptions_.Contains(coFillDataCells);
}

// Draws the picture into the grid's bitmap using the current draw style. `put` scales by nearest
// pixel: source x = dx * w / dw, computed in 64 bits so large sizes cannot overflow. Pixels whose
// alpha byte is below 0x80 are skipped and leave the white fill; the rest are written fully
// opaque. Target rows and columns outside the bitmap are clipped one by one.
void TgkGridPaintOptions::DrawPicture(int controlWidth, int controlHeight)
{
    ui::TBitmap& target = *gridBitmap_;
    const int w = picture_.Width(), h = picture_.Height();
    // The picture's pixels at (x, y), scaled from w x h to dw x dh (nearest pixel).
    const auto put = [&](int x0, int y0, int dw, int dh) {
        for (int dy = 0; dy < dh; ++dy) {
            const int ty = y0 + dy;
            if (ty < 0 || ty >= target.Height()) continue;
            std::uint32_t* row = target.ScanLine(ty);
            const int sy = static_cast<int>(static_cast<long long>(dy) * h / dh);
            for (int dx = 0; dx < dw; ++dx) {
                const int tx = x0 + dx;
                if (tx < 0 || tx >= target.Width()) continue;
                const int sx = static_cast<int>(static_cast<long long>(dx) * w / dw);
                const std::uint32_t p = picture_.Pixel(sx, sy);
                if ((p >> 24) >= 0x80) row[tx] = p | 0xFF000000u;
            }
        }
    };
    switch (drawStyle_) {
    case bdsTile:
        // Tiles start at 0,0. The loop runs one tile past each whole count so the last partial
        // tile is covered. For example, a 250-wide control with a 100-wide picture gives i = 0..2.
        for (int i = 0; i <= controlWidth / w; ++i)
            for (int j = 0; j <= controlHeight / h; ++j) put(i * w, j * h, w, h);
        break;
    case bdsStretch: put(0, 0, target.Width(), target.Height()); break;
    case bdsTopLeft: put(0, 0, w, h); break;
    case bdsCenter: put((controlWidth - w) / 2, (controlHeight - h) / 2, w, h); break;
    }
}

// Runs only when marked or forced. The mark is cleared on every way out, including an early return
// or an exception.
void TgkGridPaintOptions::UpdateBackground(bool force)
{
    if (!force && !outOfDate_) return;
    struct TClearMark {
        bool& mark;
        ~TClearMark() { mark = false; }
    } clearMark{outOfDate_};
    if (grid_ == nullptr || gridBitmap_ == nullptr) return;
    const int width = grid_->ClientWidth(), height = grid_->ClientHeight();
    gridBitmap_->SetSize(width, height);
    gridBitmap_->Canvas()->Brush()->SetColor(rtl::clWhite);
    gridBitmap_->Fill(rtl::clWhite);
    // The copies must be taken after the picture is drawn, because each one starts as the finished
    // background.
    const bool present = HasPicture();
    if (present && width > 0 && height > 0) DrawPicture(grid_->Width(), grid_->Height());

    // Copies the top-left w x h part of the grid's bitmap into a new bitmap. Only rows and columns
    // the bitmap actually has are copied.
    const auto copyOf = [this](int w, int h) {
        auto image = std::make_unique<ui::TBitmap>(w, h);
        for (int y = 0; y < h && y < gridBitmap_->Height(); ++y)
            std::copy_n(gridBitmap_->ScanLine(y), std::min(w, gridBitmap_->Width()), image->ScanLine(y));
        return image;
    };
    backgroundCopy_ = present ? copyOf(width, height) : nullptr;
    // Each tinted image needs a picture and its background option. The active-record image also
    // needs a colour other than clNone; the alternating image also needs a colour and at least one
    // region. Otherwise the image is released, so a getter returning nil means not in use.
    if (activeRecordColor_ != rtl::clNone && present && backgroundOptions_.Contains(coBlendActiveRecord)) {
        activeImage_ = copyOf(width, height);
        TintColor(*activeImage_, activeRecordColor_);
    } else {
        activeImage_.reset();
    }
    if (alternatingRowColor_ != rtl::clNone && !regions_.Empty() && present &&
        backgroundOptions_.Contains(coBlendAlternatingRow)) {
        alternatingImage_ = copyOf(width, height);
        TintColor(*alternatingImage_, alternatingRowColor_);
    } else {
        alternatingImage_.reset();
    }
    if (present && backgroundOptions_.Contains(coBlendFixedRow)) {
        // Only as tall as the grid's first row, and tinted with the tint last given by
        // SetFixedTints.
        titleRowImage_ = copyOf(width, grid_->RowHeights(0));
        TintColor(*titleRowImage_, titleRowTint_);
    } else {
        titleRowImage_.reset();
    }
    if (present && backgroundOptions_.Contains(coBlendFixedColumn)) {
        fixedColumnImage_ = copyOf(width, height);
        // When the grid's FixedColor is clNone, the fixed-column image stays an untinted copy of
        // the background.
        if (grid_->FixedColor() != rtl::clNone) TintColor(*fixedColumnImage_, fixedColumnTint_);
    } else {
        fixedColumnImage_.reset();
    }
}

}  // namespace gkshared

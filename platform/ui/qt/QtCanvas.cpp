/*
 * Carries out the canvas device's drawing calls on a QPainter, either one the caller supplies or
 * one the device opens over an image it owns. Pen, brush and copy modes become Qt brush styles and
 * raster composition modes. Each call that changes the composition mode sets it back to
 * source-over before it returns, so the next call starts from plain painting. Fonts are measured
 * through a process-wide cache of per-font measurers, which sum character advances with kerning
 * off, as text is drawn. Regions become QRegions node by node for fills and clipping, and rich
 * documents are painted through their Qt text layout.
 */
#include "platform/ui/qt/QtCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPolygon>
#include <QTextDocument>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/RichDocument.h"

namespace ui::qt {

namespace {

// Only red, green and blue are taken, so the result is always opaque.
QColor Rgb(rtl::TColor c) { return QColor(rtl::GetRValue(c), rtl::GetGValue(c), rtl::GetBValue(c)); }

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// Maps each binary raster pen mode to the Qt raster op with the same logic. Any mode not listed,
// pmBlack and pmWhite among them, paints normally.
QPainter::CompositionMode ModeOfPen(TPenMode mode)
{
    switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// A copy mode without a listed op replaces the destination with the source pixels (Source, not
// blended over).
QPainter::CompositionMode ModeOfCopy(TCopyMode rop)
{
    switch (rop) {
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    case cmDstAndNotSrc: return QPainter::RasterOp_NotSourceAndDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

// Unlisted styles fill solid.
Qt::BrushStyle StyleOfBrush(TBrushStyle s)
{
    switch (s) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

}  // namespace

// ---- Fonts ---------------------------------------------------------------------------------

QFont CanvasFont(const classes::TFont& font)
{
    // Kerning is off so that a string's drawn width is the plain sum of its characters' advances,
    // which is how TextWidth measures it.
    QFont f = ToQFont(font);
    f.setKerning(false);
    return f;
}

// Metrics are taken once, here; character advances are filled in lazily on first use.
TQtFontMeasure::TQtFontMeasure(const QFont& font) : font_(font)
{
    // -1 marks an ASCII advance not yet measured.
    ascii_.fill(-1);
    const QFontMetrics fm(font_);
    metrics_.Ascent = fm.ascent();
    metrics_.Descent = fm.descent();
    // Height is ascent plus descent, without the font's external leading.
    metrics_.Height = fm.ascent() + fm.descent();
    // The part of the height above the font's pixel size, clamped at zero; e.g. height 19 at pixel
    // size 16 gives 3.
    metrics_.InternalLeading = std::max(0, metrics_.Height - QFontInfo(font_).pixelSize());
    metrics_.AveCharWidth = fm.averageCharWidth();
    metrics_.MaxCharWidth = fm.maxWidth();
}

// Advances are fractional and cached, ASCII in a fixed array indexed by code point and everything
// else in a map, so Qt measures each character once per font.
double TQtFontMeasure::Advance(char32_t c)
{
    if (c < 128) {
        double& a = ascii_[c];
        if (a < 0) a = QFontMetricsF(font_).horizontalAdvance(QChar(static_cast<char16_t>(c)));
        return a;
    }
    const auto it = others_.find(c);
    if (it != others_.end()) return it->second;
    // Going through UCS-4 lets code points beyond the BMP become a surrogate pair, which a single
    // QChar could not hold.
    const QString s = QString::fromUcs4(&c, 1);
    const double a = QFontMetricsF(font_).horizontalAdvance(s);
    others_.emplace(c, a);
    return a;
}

int TQtFontMeasure::TextWidth(std::string_view utf8)
{
    double w = 0;
    // Stepped as everything else steps text, so a broken byte measures as the U+FFFD drawn for it.
    for (std::size_t i = 0; i < utf8.size(); i = rtl::Utf8NextCharStart(utf8, i))
        w += Advance(rtl::Utf8CodePointAt(utf8, i));
    // Rounds once, on the total: three characters of 6.4 pixels give 19, where rounding each would
    // give 18.
    return static_cast<int>(std::lround(w));
}

// There is one measurer per name, size and style bits, and it lasts for the whole process. The
// returned reference stays valid because entries are never erased and each sits behind its own
// unique_ptr.
TQtFontMeasure& FontMeasureOf(const classes::TFont& font)
{
    using Key = std::tuple<std::string, int, std::uint64_t>;
    // A function-local static, shared by every device and never cleared.
    static std::map<Key, std::unique_ptr<TQtFontMeasure>> cache;
    const Key key{font.Name(), font.Size(), font.Style().Bits()};
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, std::make_unique<TQtFontMeasure>(CanvasFont(font))).first;
    return *it->second;
}

// Converts the region tree recursively; a null node and an empty node both become an empty region.
QRegion ToQRegion(const TRegion& region)
{
    std::function<QRegion(const TRegion::Node*)> convert = [&](const TRegion::Node* n) -> QRegion {
        if (n == nullptr) return {};
        QRegion r;
        switch (n->kind) {
        case TRegion::Kind::Empty: break;
        case TRegion::Kind::Rect: r = QRegion(ToQRect(n->rect)); break;
        case TRegion::Kind::Polygon: {
            QPolygon poly;
            for (const TPoint& p : n->points) poly << QPoint(p.X, p.Y);
            r = QRegion(poly, n->fillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
            break;
        }
        case TRegion::Kind::Combined: {
            // Both operands are converted before they are combined; rgnCopy keeps only the first.
            const QRegion a = convert(n->a.get()), b = convert(n->b.get());
            switch (n->op) {
            case rgnAnd: r = a.intersected(b); break;
            case rgnOr: r = a.united(b); break;
            case rgnXor: r = a.xored(b); break;
            case rgnDiff: r = a.subtracted(b); break;
            case rgnCopy: r = a; break;
            }
            break;
        }
        }
        // A node's offset applies after its shape or combination is built, so a combined node
        // moves both operands together.
        return r.translated(n->dx, n->dy);
    };
    return convert(region.Root());
}

// ---- TQtDevice -----------------------------------------------------------------------------

TQtDevice::TQtDevice(QPainter& painter, QImage* image) : painter_(&painter), image_(image)
{
    // With antialiasing off, lines and edges fall on whole pixels, which the one-pixel line rules
    // and raster ops below rely on.
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

// In this owning form the device opens its own painter over its own image, so Pixel and CopyFrom
// can read that image.
TQtDevice::TQtDevice(std::unique_ptr<QImage> image) : ownedImage_(std::move(image))
{
    image_ = ownedImage_.get();
    ownedPainter_ = std::make_unique<QPainter>(image_);
    painter_ = ownedPainter_.get();
    painter_->setRenderHint(QPainter::Antialiasing, false);
}

// The owned painter is ended explicitly, so painting finishes before the image it draws on is
// released.
TQtDevice::~TQtDevice()
{
    if (ownedPainter_) ownedPainter_->end();
}

// Returns false only for the no-op mode, which tells the caller to draw nothing. A clear pen
// returns true with no outline, so shapes are still filled.
bool TQtDevice::SetPen(const TPenSpec& pen)
{
    if (pen.Mode == pmNop || pen.Style == psClear) {
        painter_->setPen(Qt::NoPen);
        return pen.Mode != pmNop;
    }
    QColor color = Rgb(pen.Color);
    if (pen.Mode == pmBlack) color = Qt::black;
    if (pen.Mode == pmWhite) color = Qt::white;
    QPen p(color);
    // Width 0 is Qt's cosmetic pen, exactly one pixel wide whatever the transform; width 1 maps to
    // it too.
    p.setWidth(pen.Width <= 1 ? 0 : pen.Width);
    // Flat caps and mitre joins keep thick lines from reaching past their end points or rounding
    // their corners.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (pen.Style) {
    // Dash lengths are in pen widths, so with the cosmetic pen they are pixels: 6 on and 2 off for
    // a dash.
    case psDash: p.setDashPattern({6, 2}); break;
    case psDot: p.setDashPattern({1, 1}); break;
    case psDashDot: p.setDashPattern({6, 2, 1, 2}); break;
    case psDashDotDot: p.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    default: break;
    }
    painter_->setPen(p);
    // The pen's raster mode stays active for the shape drawn next; each caller resets it
    // afterwards.
    painter_->setCompositionMode(ModeOfPen(pen.Mode));
    return true;
}

// Leaves the composition mode alone, so the fill follows whatever SetPen chose.
void TQtDevice::SetBrush(const TBrushSpec& brush) { painter_->setBrush(QBrush(Rgb(brush.Color), StyleOfBrush(brush.Style))); }

void TQtDevice::Polyline(const std::vector<TPoint>& points, const TPenSpec& pen)
{
    // With a clear pen nothing is drawn, since a polyline has no fill.
    if (!SetPen(pen) || pen.Style == psClear) return;
    // Thick lines go through drawPolyline so that their joins are mitred.
    if (pen.Width > 1) {
        QPolygon poly;
        for (const TPoint& p : points) poly << QPoint(p.X, p.Y);
        painter_->drawPolyline(poly);
    } else {
        // One-pixel lines end before their end point (the flat cap leaves it out), so that
        // joined segments and inverting pens touch every pixel once.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            painter_->drawLine(QPoint(points[i].X, points[i].Y), QPoint(points[i + 1].X, points[i + 1].Y));
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::Polygon(const std::vector<TPoint>& points, const TPenSpec& pen, const TBrushSpec& brush)
{
    // The no-op mode draws neither the outline nor the fill.
    if (!SetPen(pen)) return;
    SetBrush(brush);
    QPolygon poly;
    for (const TPoint& p : points) poly << QPoint(p.X, p.Y);
    // Odd-even fill leaves the overlapping parts of a self-crossing polygon empty.
    painter_->drawPolygon(poly, Qt::OddEvenFill);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::Rectangle(const TRect& r, const TPenSpec& pen, const TBrushSpec& brush)
{
    if (!SetPen(pen)) return;
    SetBrush(brush);
    // The outline runs inside the rectangle, whose right and bottom edges stay out.
    painter_->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::Ellipse(const TRect& r, const TPenSpec& pen, const TBrushSpec& brush)
{
    if (!SetPen(pen)) return;
    SetBrush(brush);
    // The same one-pixel shrink as in Rectangle, so the ellipse keeps off the rectangle's right
    // and bottom edges.
    painter_->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::FillRect(const TRect& r, const TBrushSpec& brush)
{
    // Fills without the pen and in the current composition mode, which every drawing call leaves
    // at source-over.
    painter_->fillRect(ToQRect(r), QBrush(Rgb(brush.Color), StyleOfBrush(brush.Style)));
}

void TQtDevice::FillRegion(const TRegion& region, const TBrushSpec& brush)
{
    painter_->save();
    // The region is intersected with any clip already set rather than replacing it, and
    // save/restore puts the old clip back.
    painter_->setClipRegion(ToQRegion(region), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Filling the region's bounds is enough, because the clip cuts the fill down to the region's
    // shape.
    painter_->fillRect(ToQRect(region.Bounds()), QBrush(Rgb(brush.Color), StyleOfBrush(brush.Style)));
    painter_->restore();
}

void TQtDevice::PatBlt(const TRect& r, TCopyMode rop, const TBrushSpec& brush)
{
    const QRect q = ToQRect(r);
    switch (rop) {
    // Blackness and whiteness fill directly and return, since they change no mode.
    case cmBlackness: painter_->fillRect(q, Qt::black); return;
    case cmWhiteness: painter_->fillRect(q, Qt::white); return;
    case cmDstInvert:
        // NotDestination inverts what is already there; the black fill only supplies a source for
        // the op.
        painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_->fillRect(q, Qt::black);
        break;
    case cmPatInvert:
        painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_->fillRect(q, QBrush(Rgb(brush.Color), StyleOfBrush(brush.Style)));
        break;
    // Any other op paints the brush normally and returns, with no raster op.
    default: painter_->fillRect(q, QBrush(Rgb(brush.Color), StyleOfBrush(brush.Style))); return;
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::Text(int x, int y, std::string_view text, const classes::TFont& font, rtl::TColor color,
                     const rtl::TColor* background, const TRect* clip)
{
    // Measures with the same cached font that is then drawn, so the background width and the drawn
    // text agree.
    TQtFontMeasure& m = FontMeasureOf(font);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const bool clipped = clip != nullptr;
    if (clipped) {
        painter_->save();
        // The clip rectangle intersects the painter's existing clip, and the restore at the end
        // undoes it.
        painter_->setClipRect(ToQRect(*clip), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (background != nullptr)
        painter_->fillRect(QRect(x, y, m.TextWidth(text), m.Metrics().Height), Rgb(*background));
    painter_->setFont(m.Font());
    painter_->setPen(Rgb(color));
    // y is the top of the line, but Qt draws text from its baseline, hence the added ascent.
    painter_->drawText(QPoint(x, y + m.Metrics().Ascent), s);
    if (clipped) painter_->restore();
}

IFontMeasure& TQtDevice::Measure(const classes::TFont& font) { return FontMeasureOf(font); }

void TQtDevice::RichText(const TRect& r, IRichDocument& document)
{
    // Only the Qt rich document can be laid out here. Other documents, and empty or inverted
    // rectangles, draw nothing.
    auto* rich = dynamic_cast<TQtRichDocument*>(&document);
    if (rich == nullptr || r.Right <= r.Left || r.Bottom <= r.Top) return;
    QTextDocument& doc = rich->Document();
    // Lays the document out to the rectangle's width before painting.
    doc.setTextWidth(r.Right - r.Left);
    painter_->save();
    painter_->setClipRect(ToQRect(r), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // After the translation the layout draws at the origin, so the context clip is given in these
    // translated coordinates.
    painter_->translate(r.Left, r.Top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, r.Right - r.Left, r.Bottom - r.Top);
    // Text with no colour of its own draws black, whatever the palette.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(painter_, context);
    painter_->restore();
}

void TQtDevice::CopyFrom(const TRect& dest, ICanvasDevice& source, const TRect& src, TCopyMode rop)
{
    auto* other = dynamic_cast<TQtDevice*>(&source);
    // Only another Qt device that has an image can be a source; anything else copies nothing.
    if (other == nullptr || other->image_ == nullptr) return;
    const QRect from = ToQRect(src);
    const QRect to = ToQRect(dest);
    painter_->setCompositionMode(ModeOfCopy(rop));
    if (painter_->device() != other->image_ && from.size() == to.size() && other->image_->rect().contains(from)) {
        // Straight from the other image: a copy of a window-sized part is a fresh buffer of
        // megabytes, and filling its new pages cost a double-buffered paint as much as the
        // drawing itself.
        painter_->drawImage(to, *other->image_, from);
    } else {
        // A copy first: source and destination may be the same image, and a part reaching
        // outside the image copies as black.
        painter_->drawImage(to, other->image_->copy(from));
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::DrawPixels(const TRect& dest, int width, int height, const std::uint32_t* pixels, const TRect& src,
                           const rtl::TColor* transparent)
{
    // Wraps the caller's pixels without copying them, with rows width*4 bytes apart, so the buffer
    // must outlive this call.
    QImage image(reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32);
    if (transparent != nullptr) {
        // Copies before keying, so the caller's const buffer is never written.
        image = image.copy();
        // Compares without alpha: a pixel whose RGB equals the key becomes 0, fully transparent.
        const QRgb key = Rgb(*transparent).rgb() & 0xFFFFFF;
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
        }
    }
    painter_->drawImage(ToQRect(dest), image, ToQRect(src));
}

rtl::TColor TQtDevice::Pixel(int x, int y)
{
    // Outside the image, or with no image to read, the result is clNone.
    if (image_ == nullptr || !image_->rect().contains(x, y)) return rtl::clNone;
    const QRgb p = image_->pixel(x, y);
    return rtl::RGB(static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                    static_cast<std::uint8_t>(qBlue(p)));
}

void TQtDevice::SetPixel(int x, int y, rtl::TColor color)
{
    // Source mode replaces the pixel instead of blending onto it.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRect(x, y, 1, 1), Rgb(color));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TQtDevice::SetClip(const TRegion* clip)
{
    // Null turns clipping off. Otherwise the region replaces any earlier clip rather than
    // intersecting with it.
    if (clip == nullptr)
        painter_->setClipping(false);
    else
        painter_->setClipRegion(ToQRegion(*clip));
}

}  // namespace ui::qt

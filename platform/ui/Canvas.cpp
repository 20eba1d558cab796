/*
 * Turns drawing calls on TCanvas into calls on an ICanvasDevice, building pen and brush specs from
 * the canvas's current pen, brush and font on every call and doing nothing while no device is set.
 * A TMirrorDevice can sit between the canvas and the real device, flipping every x coordinate for
 * mirrored drawing; SetMirrored installs or removes it and re-applies the clip so the clip passes
 * through the flip too. Text output honours text alignment and space justification through
 * RunWidth and DrawRun, and DrawText lays out paragraphs, hot-key prefixes, word wrapping,
 * ellipses and tab stops before drawing each piece through DrawRun. TRecordingDevice writes each
 * device call as one line of text, and its Pixel answers from the pixels it was given by SetPixel.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// One fixed-width measure is created on first use and shared by every caller; MeasureFont falls
// back to it when no window system supplies a measure.
TFixedWidthMeasure& SharedFixedMeasure()
{
    static TFixedWidthMeasure measure;
    return measure;
}

const char* PenStyleName(TPenStyle s)
{
    static const char* names[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear", "insideframe"};
    // Indexes by the enum's value, so the order of the names must follow the order of TPenStyle.
    return names[static_cast<int>(s)];
}

const char* PenModeName(TPenMode m)
{
    static const char* names[] = {"black", "white", "nop", "not", "copy", "notcopy", "mergepennot", "maskpennot",
                                  "mergenotpen", "masknotpen", "merge", "notmerge", "mask", "notmask", "xor", "notxor"};
    // Same indexing rule as PenStyleName: the sixteen names follow the order of TPenMode.
    return names[static_cast<int>(m)];
}

std::string PenText(const TPenSpec& pen)
{
    return "pen=" + FormatColor(pen.Color) + "," + std::to_string(pen.Width) + "," + PenStyleName(pen.Style) + "," +
           PenModeName(pen.Mode);
}

std::string BrushText(const TBrushSpec& brush)
{
    // A clear brush prints no colour; a solid brush prints only its colour, and any other style
    // adds its numeric value.
    if (brush.Style == bsClear) return "brush=clear";
    std::string s = "brush=" + FormatColor(brush.Color);
    if (brush.Style != bsSolid) s += ",style" + std::to_string(static_cast<int>(brush.Style));
    return s;
}

std::string PointsText(const std::vector<TPoint>& points)
{
    std::string s;
    for (const TPoint& p : points) {
        // Points are separated by one blank, with none before the first, e.g. "1,2 3,4".
        if (!s.empty()) s += ' ';
        s += std::to_string(p.X) + "," + std::to_string(p.Y);
    }
    return s;
}

// Only the plain blank counts as a justification break; tabs and other white space get no extra
// pixels.
bool IsBreak(char c) { return c == ' '; }

}  // namespace

std::string FormatRect(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
           std::to_string(r.Bottom);
}

std::string FormatColor(rtl::TColor color)
{
    char buf[16];
    // Eight upper-case hex digits after '$', e.g. a colour of 255 prints as "$000000FF".
    std::snprintf(buf, sizeof buf, "$%08X", static_cast<unsigned>(color));
    return buf;
}

// ---- TCanvas -------------------------------------------------------------------------------

TCanvas::TCanvas(ICanvasDevice* device) : device_(device) {}

TCanvas::~TCanvas() = default;

namespace {

// Maps every x to width - x in front of another device.
class TMirrorDevice : public ICanvasDevice {
public:
    // Every coordinate is reflected around width_, so a rectangle {10,0,30,5} inside a width of
    // 100 becomes {70,0,90,5}; Left and Right swap so the result keeps Left <= Right.
    TMirrorDevice(ICanvasDevice& inner, int width) : inner_(inner), width_(width) {}
    int X(int x) const { return width_ - x; }
    TPoint P(TPoint p) const { return {X(p.X), p.Y}; }
    TRect R(const TRect& r) const { return {X(r.Right), r.Top, X(r.Left), r.Bottom}; }
    std::vector<TPoint> Ps(const std::vector<TPoint>& ps) const
    {
        std::vector<TPoint> out;
        out.reserve(ps.size());
        for (const TPoint& p : ps) out.push_back(P(p));
        return out;
    }
    // Only the bounding rectangle of the region survives the mapping, so a region with holes or
    // several parts reaches the inner device as one rectangle.
    TRegion G(const TRegion& region) const { return TRegion::FromRect(R(region.Bounds())); }

    void Polyline(const std::vector<TPoint>& ps, const TPenSpec& pen) override { inner_.Polyline(Ps(ps), pen); }
    void Polygon(const std::vector<TPoint>& ps, const TPenSpec& pen, const TBrushSpec& b) override
    {
        inner_.Polygon(Ps(ps), pen, b);
    }
    void Rectangle(const TRect& r, const TPenSpec& pen, const TBrushSpec& b) override { inner_.Rectangle(R(r), pen, b); }
    void Ellipse(const TRect& r, const TPenSpec& pen, const TBrushSpec& b) override { inner_.Ellipse(R(r), pen, b); }
    void FillRect(const TRect& r, const TBrushSpec& b) override { inner_.FillRect(R(r), b); }
    void FillRegion(const TRegion& region, const TBrushSpec& b) override { inner_.FillRegion(G(region), b); }
    void PatBlt(const TRect& r, TCopyMode rop, const TBrushSpec& b) override { inner_.PatBlt(R(r), rop, b); }
    void Text(int x, int y, std::string_view text, const classes::TFont& font, rtl::TColor color,
              const rtl::TColor* background, const TRect* clip) override
    {
        // The run keeps its reading order: it ends where it would have begun.
        const int w = inner_.Measure(font).TextWidth(text);
        // The clip is copied into a local so the pointer handed to the inner device stays valid
        // for the whole call.
        const TRect c = clip != nullptr ? R(*clip) : TRect{};
        inner_.Text(X(x) - w, y, text, font, color, background, clip != nullptr ? &c : nullptr);
    }
    // Measuring needs no mapping, since widths are the same in both directions.
    IFontMeasure& Measure(const classes::TFont& font) override { return inner_.Measure(font); }
    void CopyFrom(const TRect& dest, ICanvasDevice& source, const TRect& src, TCopyMode rop) override
    {
        // Only the destination is flipped; the source rectangle is read in the source device's own
        // coordinates.
        inner_.CopyFrom(R(dest), source, src, rop);
    }
    void DrawPixels(const TRect& dest, int w, int h, const std::uint32_t* px, const TRect& src,
                    const rtl::TColor* transparent) override
    {
        inner_.DrawPixels(R(dest), w, h, px, src, transparent);
    }
    // Pixels are cells, not edges: in a width of 100, pixel 0 maps to pixel 99, hence the extra -1
    // that rectangles do not need.
    rtl::TColor Pixel(int x, int y) override { return inner_.Pixel(X(x) - 1, y); }
    void SetPixel(int x, int y, rtl::TColor color) override { inner_.SetPixel(X(x) - 1, y, color); }
    void SetClip(const TRegion* clip) override
    {
        if (clip == nullptr) {
            inner_.SetClip(nullptr);
            return;
        }
        const TRegion mapped = G(*clip);
        inner_.SetClip(&mapped);
    }

private:
    ICanvasDevice& inner_;
    int width_;
};

}  // namespace

void TCanvas::SetMirrored(int width)
{
    // While mirrored, device_ is the wrapper and plain_ holds the real device, so the real device
    // is found in either state.
    ICanvasDevice* real = mirror_ ? plain_ : device_;
    // Nothing changes when the width is unchanged or there is no device to mirror.
    if (width == mirrorWidth_ || real == nullptr) return;
    mirror_.reset();
    plain_ = nullptr;
    device_ = real;
    // Widths of zero or below turn mirroring off.
    mirrorWidth_ = width > 0 ? width : 0;
    if (mirrorWidth_ > 0) {
        plain_ = real;
        mirror_ = std::make_unique<TMirrorDevice>(*real, mirrorWidth_);
        device_ = mirror_.get();
    }
    // The real device is told the new width even when mirroring is turned off, which it reports as
    // zero.
    real->MirrorChanged(mirrorWidth_);
    // The clip must be sent again, now through the new device_, so that it is flipped or unflipped
    // to match.
    if (clipped_) ApplyClip();
}

void TCanvas::SetDevice(ICanvasDevice* device)
{
    // A new device always starts unmirrored; callers must call SetMirrored again after SetDevice.
    mirror_.reset();
    plain_ = nullptr;
    mirrorWidth_ = 0;
    device_ = device;
    if (device_ != nullptr && clipped_) ApplyClip();
}

void TCanvas::SaveState(TCanvasState& state) const
{
    // Justification state is not saved, so a restore leaves any justification that is running
    // untouched.
    state.pen.Assign(pen_);
    state.brush.Assign(brush_);
    state.font.Assign(font_);
    state.penPos = penPos_;
    state.copyMode = copyMode_;
    state.textAlign = textAlign_;
    state.clipped = clipped_;
    state.clip = clip_;
}

void TCanvas::RestoreState(const TCanvasState& state)
{
    pen_.Assign(state.pen);
    brush_.Assign(state.brush);
    font_.Assign(state.font);
    penPos_ = state.penPos;
    copyMode_ = state.copyMode;
    textAlign_ = state.textAlign;
    // Goes through SetClipRegion, not the fields, so the device clip follows the restored state.
    SetClipRegion(state.clipped ? &state.clip : nullptr);
}

void TCanvas::SetTextJustification(int extra, int breaks)
{
    // With no breaks there is nothing to spread the extra pixels over, so justification is
    // switched off entirely.
    justExtra_ = breaks > 0 ? extra : 0;
    justBreaks_ = breaks > 0 ? breaks : 0;
    // justUsed_ counts the breaks drawn so far; DrawRun advances it, so justification spans
    // several text runs until every break has had its share.
    justUsed_ = 0;
}

TPenSpec TCanvas::PenSpec() const
{
    TPenSpec s;
    s.Color = rtl::ColorToRGB(pen_.Color());
    // A pen width of zero or less is passed as 1, so a line is always at least one pixel wide.
    s.Width = std::max(1, pen_.Width());
    s.Style = pen_.Style();
    s.Mode = pen_.Mode();
    return s;
}

TBrushSpec TCanvas::BrushSpec() const
{
    TBrushSpec s;
    s.Color = rtl::ColorToRGB(brush_.Color());
    s.Style = brush_.Style();
    return s;
}

void TCanvas::LineTo(int x, int y)
{
    if (device_ != nullptr) device_->Polyline({penPos_, {x, y}}, PenSpec());
    // The pen moves even without a device, so later LineTo calls start from the right place.
    penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    // Fewer than two points draw nothing, and the pen position never moves here.
    if (device_ != nullptr && points.size() >= 2) device_->Polyline(points, PenSpec());
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (device_ != nullptr && points.size() >= 2) device_->Polygon(points, PenSpec(), BrushSpec());
}

void TCanvas::Rectangle(const TRect& r)
{
    if (device_ != nullptr) device_->Rectangle(r, PenSpec(), BrushSpec());
}

void TCanvas::Ellipse(const TRect& r)
{
    if (device_ != nullptr) device_->Ellipse(r, PenSpec(), BrushSpec());
}

void TCanvas::FillRect(const TRect& r)
{
    // Empty rectangles and a clear brush are skipped before reaching the device.
    if (device_ != nullptr && brush_.Style() != bsClear && !IsRectEmpty(r)) device_->FillRect(r, BrushSpec());
}

void TCanvas::FrameRect(const TRect& r)
{
    if (device_ == nullptr || IsRectEmpty(r)) return;
    const TBrushSpec b = BrushSpec();
    // Four one-pixel strips: full-width top and bottom rows, then the left and right columns
    // between them, so no corner pixel is filled twice.
    device_->FillRect({r.Left, r.Top, r.Right, r.Top + 1}, b);
    device_->FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, b);
    device_->FillRect({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1}, b);
    device_->FillRect({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1}, b);
}

void TCanvas::FillRegion(const TRegion& region)
{
    if (device_ != nullptr && brush_.Style() != bsClear) device_->FillRegion(region, BrushSpec());
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    if (device_ == nullptr || IsRectEmpty(r)) return;
    TPenSpec pen;
    pen.Color = rtl::clWhite;
    pen.Style = psDot;
    // Drawing in xor mode means a second DrawFocusRect on the same rectangle removes the first.
    pen.Mode = pmXor;
    // The outline runs along the last pixel inside the rectangle, Right - 1 and Bottom - 1, and
    // ends where it began to close the frame.
    device_->Polyline({{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1},
                       {r.Left, r.Top}},
                      pen);
}

void TCanvas::PatBlt(const TRect& r, TCopyMode rop)
{
    if (device_ != nullptr && !IsRectEmpty(r)) device_->PatBlt(r, rop, BrushSpec());
}

// ---- Text ----------------------------------------------------------------------------------

IFontMeasure& TCanvas::FontMeasure()
{
    // The device's measure is used when there is one so the widths agree with how the device
    // draws; otherwise the shared measure.
    if (device_ != nullptr) return device_->Measure(font_);
    return MeasureFont(font_);
}

TFontMetrics TCanvas::TextMetrics() { return FontMeasure().Metrics(); }

int TCanvas::RunWidth(std::string_view text, int* breaksUsed)
{
    // Justified widths count only the breaks that are still left: with extra 7 over 3 breaks, the
    // first break gets 7 / 3 + 1 = 3 and the next two get 2 each.
    int width = FontMeasure().TextWidth(text);
    if (justBreaks_ > 0) {
        int used = justUsed_;
        for (char c : text) {
            // Breaks past justBreaks_ add nothing, and justUsed_ itself is not advanced here, so
            // measuring never uses up breaks.
            if (!IsBreak(c) || used >= justBreaks_) continue;
            width += justExtra_ / justBreaks_ + (used < justExtra_ % justBreaks_ ? 1 : 0);
            ++used;
        }
        // breaksUsed is written only while justification is active; otherwise the caller's value
        // is left as it was.
        if (breaksUsed != nullptr) *breaksUsed = used;
    }
    return width;
}

TSize TCanvas::TextExtent(std::string_view text)
{
    return {RunWidth(text), FontMeasure().Metrics().Height};
}

int TCanvas::DrawRun(int x, int y, std::string_view text, const TRect* clip, bool background)
{
    const rtl::TColor color = rtl::ColorToRGB(font_.Color());
    const rtl::TColor bk = rtl::ColorToRGB(brush_.Color());
    const rtl::TColor* bkp = background ? &bk : nullptr;
    // The fast path draws the whole run at once when no justification is active or every break has
    // already had its pixels.
    if (justBreaks_ <= 0 || justUsed_ >= justBreaks_) {
        const int w = FontMeasure().TextWidth(text);
        if (device_ != nullptr && !text.empty()) device_->Text(x, y, text, font_, color, bkp, clip);
        return w;
    }
    // Each blank takes its share of the extra pixels: draw the text between the blanks.
    IFontMeasure& m = FontMeasure();
    const int height = m.Metrics().Height;
    int pos = x;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsBreak(text[i])) continue;
        // Each piece keeps its trailing blank, so the blank is drawn with the piece and the bonus
        // pixels go right after it.
        const std::string_view piece = text.substr(start, i < text.size() ? i + 1 - start : i - start);
        if (!piece.empty()) {
            if (device_ != nullptr) device_->Text(pos, y, piece, font_, color, bkp, clip);
            pos += m.TextWidth(piece);
        }
        if (i < text.size() && justUsed_ < justBreaks_) {
            // Same share as RunWidth: the first extra % breaks breaks get one pixel more than the
            // rest.
            const int bonus = justExtra_ / justBreaks_ + (justUsed_ < justExtra_ % justBreaks_ ? 1 : 0);
            ++justUsed_;
            // With a background, the gap made by the bonus is filled with the brush colour,
            // clipped, so the justified text reads as one filled band.
            if (bonus > 0 && bkp != nullptr && device_ != nullptr) {
                TBrushSpec b;
                b.Color = bk;
                TRect gap{pos, y, pos + bonus, y + height};
                if (clip != nullptr) gap = IntersectRect(gap, *clip);
                if (!IsRectEmpty(gap)) device_->FillRect(gap, b);
            }
            pos += bonus;
        }
        start = i + 1;
    }
    // Returns how far the run advanced, bonus pixels included.
    return pos - x;
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    // With TA_UPDATECP the given coordinates are ignored and the text starts at the pen position.
    const bool updateCp = (textAlign_ & TA_UPDATECP) != 0;
    if (updateCp) {
        x = penPos_.X;
        y = penPos_.Y;
    }
    const int width = RunWidth(text);
    const TFontMetrics m = FontMeasure().Metrics();
    int left = x;
    // Only the horizontal alignment bits are kept and compared with TA_RIGHT and TA_CENTER;
    // anything else aligns left.
    const unsigned h = textAlign_ & 6;
    if (h == TA_RIGHT) left = x - width;
    if (h == TA_CENTER) left = x - width / 2;
    int top = y;
    // The vertical alignment bits: TA_BASELINE puts the baseline on y and TA_BOTTOM puts the
    // text's bottom on y, anything else puts its top there.
    const unsigned v = textAlign_ & 24;
    if (v == TA_BASELINE) top = y - m.Ascent;
    if (v == TA_BOTTOM) top = y - m.Height;
    DrawRun(left, top, text, nullptr, brush_.Style() != bsClear);
    // With TA_UPDATECP the pen moves past the text in the reading direction, stays put for centred
    // text, and keeps its y.
    if (updateCp) {
        if (h == TA_RIGHT)
            penPos_.X = x - width;
        else if (h != TA_CENTER)
            penPos_.X = x + width;
    } else {
        // Without TA_UPDATECP the pen ends past the anchor point, not past the aligned text.
        penPos_ = {x + width, y};
    }
}

void TCanvas::DrawRichText(const TRect& r, IRichDocument& document)
{
    if (device_ != nullptr) device_->RichText(r, document);
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text)
{
    // The rectangle is filled first, so the text itself is drawn without a background and clipped
    // to the rectangle.
    if (brush_.Style() != bsClear) FillRect(r);
    DrawRun(x, y, text, &r, false);
    // RunWidth is asked after DrawRun has used up breaks, so with justification running the pen
    // advance counts only the breaks still left.
    penPos_ = {x + RunWidth(text), y};
}

namespace {

struct TLaidLine {
    std::string text;
    // An offset into the stripped text, not the original.
    int underline = -1;  // byte offset of the prefixed character, -1 when none
};

// Removes the hot-key prefixes: "&&" is "&", "&x" underlines x (the last one counts).
std::string StripPrefix(std::string_view text, int& underline)
{
    std::string out;
    underline = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A trailing '&' has no character to mark and is kept as it is.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // "&&" becomes a single '&', and "&File" becomes "File" with underline 0; a later
            // prefix replaces an earlier one.
            if (text[i] != '&') underline = static_cast<int>(out.size());
        }
        out += text[i];
    }
    return out;
}

// How wide the lines of DrawText are, tabs jumping to the next tab stop when they expand.
struct TLineMeasure {
    IFontMeasure& measure;
    int tabWidth;
    bool expandTabs;

    // Calls run(offset, piece) for each piece of `line` between tabs (the whole line unless
    // tabs expand), and returns the line's width.
    template <typename F>
    int Runs(std::string_view line, F&& run) const
    {
        if (!expandTabs || line.find('\t') == std::string_view::npos) {
            // Without tab expansion a tab is passed to the measure like any other character.
            run(0, line);
            return measure.TextWidth(line);
        }
        int x = 0;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] != '\t') continue;
            const std::string_view piece = line.substr(start, i - start);
            run(x, piece);
            x += measure.TextWidth(piece);
            // A tab always jumps to the next stop past x: with a tab width of 64, a piece ending
            // at 10 moves to 64 and one ending at exactly 64 moves to 128.
            if (i < line.size()) x = (x / tabWidth + 1) * tabWidth;
            start = i + 1;
        }
        return x;
    }

    int Width(std::string_view line) const
    {
        // Measures by running the layout with a callback that draws nothing, so widths always
        // match what Runs would draw.
        return Runs(line, [](int, std::string_view) {});
    }
};

// The paragraphs of `text`: one per line break (CR, LF or CR LF), or one with the breaks as
// blanks for a single line.
std::vector<std::string> Paragraphs(std::string_view text, bool singleLine)
{
    std::vector<std::string> paragraphs;
    if (singleLine) {
        // In single-line mode each CR or LF becomes a blank, so "a\r\nb" gives "a  b" with two
        // blanks.
        std::string s(text);
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        paragraphs.push_back(std::move(s));
        return paragraphs;
    }
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            paragraphs.push_back(std::move(current));
            current.clear();
            // CR LF counts as one break; "a\r\nb\n" gives "a", "b" and a last empty paragraph, and
            // empty text gives one empty paragraph.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        current += c;
    }
    paragraphs.push_back(std::move(current));
    return paragraphs;
}

// Where the line of `t` starting at `lineStart` ends when it breaks after blanks, and where the
// next line starts; a word wider than `maxWidth` stands alone on its line.
std::pair<std::size_t, std::size_t> LineBreak(const std::string& t, std::size_t lineStart, const TLineMeasure& layout,
                                              int maxWidth)
{
    std::size_t lineEnd = lineStart, next = lineStart, pos = lineStart;
    while (pos < t.size()) {
        std::size_t wordEnd = t.find(' ', pos);
        if (wordEnd == std::string::npos) wordEnd = t.size();
        // The first word is taken whatever its width, so a line always moves forward; later words
        // go in only while the text from lineStart to their end fits.
        if (lineEnd > lineStart && layout.Width(std::string_view(t).substr(lineStart, wordEnd - lineStart)) > maxWidth)
            break;
        lineEnd = wordEnd;
        pos = wordEnd;
        while (pos < t.size() && t[pos] == ' ') ++pos;
        next = pos;
    }
    // With characters 10 pixels wide and maxWidth 50, "aa bb cc" gives line end 5 ("aa bb", width
    // 50) and next line start 6.
    return {lineEnd, next};
}

// A paragraph too wide for `maxWidth`, words wrapped, its underline kept on the line that has it.
void WrapParagraph(const TLaidLine& whole, const TLineMeasure& layout, int maxWidth, std::vector<TLaidLine>& lines)
{
    const std::string& t = whole.text;
    std::size_t lineStart = 0;
    while (lineStart < t.size()) {
        const auto [lineEnd, next] = LineBreak(t, lineStart, layout, maxWidth);
        TLaidLine line;
        line.text = t.substr(lineStart, lineEnd - lineStart);
        // An underline is rebased onto the line that holds it; if it marked a blank skipped at a
        // line break, it is dropped.
        if (whole.underline >= static_cast<int>(lineStart) && whole.underline < static_cast<int>(lineEnd))
            line.underline = whole.underline - static_cast<int>(lineStart);
        lines.push_back(std::move(line));
        lineStart = next;
    }
    // An empty paragraph still keeps one empty line, so the line count matches the paragraphs.
    if (whole.text.empty()) lines.push_back({});
}

// The lines of the paragraphs: prefixes stripped, words wrapped to `maxWidth` when asked.
std::vector<TLaidLine> LayLines(const std::vector<std::string>& paragraphs, unsigned flags, const TLineMeasure& layout,
                                int maxWidth)
{
    std::vector<TLaidLine> lines;
    // Single-line text never wraps, even with DT_WORDBREAK.
    const bool wrap = (flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE);
    for (const std::string& para : paragraphs) {
        TLaidLine whole;
        // With DT_NOPREFIX the '&' characters stay in the text and no underline is set.
        whole.text = (flags & DT_NOPREFIX) ? para : StripPrefix(para, whole.underline);
        // A paragraph that fits is kept whole, without the blank-trimming that wrapping does.
        if (!wrap || layout.Width(whole.text) <= maxWidth)
            lines.push_back(std::move(whole));
        else
            WrapParagraph(whole, layout, maxWidth, lines);
    }
    return lines;
}

// Ellipsis: cut whole characters until the text and "..." fit.
void Ellipsize(std::vector<TLaidLine>& lines, const TLineMeasure& layout, int maxWidth)
{
    for (TLaidLine& line : lines) {
        if (layout.Width(line.text) <= maxWidth) continue;
        std::size_t end = line.text.size();
        // Cuts back one UTF-8 character at a time so a multi-byte character is never split; if
        // even "..." alone does not fit, the line becomes just "...".
        while (end > 0 && layout.Width(line.text.substr(0, end) + "...") > maxWidth)
            end = rtl::Utf8PrevCharStart(line.text, end);
        line.text = line.text.substr(0, end) + "...";
        // The underline is dropped when its character was cut away.
        if (line.underline >= static_cast<int>(end)) line.underline = -1;
    }
}

}  // namespace

int TCanvas::DrawText(std::string_view text, TRect& rect, unsigned flags)
{
    IFontMeasure& m = FontMeasure();
    const TFontMetrics metrics = m.Metrics();
    const int lineHeight = std::max(1, metrics.Height);
    // Tab stops are eight average characters apart, at least one pixel: an average width of 7
    // gives stops every 56 pixels.
    const TLineMeasure layout{m, std::max(1, 8 * std::max(1, metrics.AveCharWidth)), (flags & DT_EXPANDTABS) != 0};
    const int maxWidth = rect.Width();
    std::vector<TLaidLine> lines = LayLines(Paragraphs(text, (flags & DT_SINGLELINE) != 0), flags, layout, maxWidth);
    // DT_END_ELLIPSIS and DT_WORD_ELLIPSIS are handled the same way, by cutting characters at the
    // end of each line that is too wide.
    if (flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) Ellipsize(lines, layout, maxWidth);

    const int total = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT draws nothing: it grows or shrinks the rectangle to the widest line and the
    // total height, keeping Left and Top.
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const TLaidLine& line : lines) widest = std::max(widest, layout.Width(line.text));
        rect.Right = rect.Left + widest;
        rect.Bottom = rect.Top + total;
        return total;
    }

    int top = rect.Top;
    if (flags & DT_SINGLELINE) {
        // Vertical placement applies only to single-line text; DT_BOTTOM is tested last, so it
        // wins over DT_VCENTER.
        if (flags & DT_VCENTER) top = rect.Top + (rect.Height() - lineHeight) / 2;
        if (flags & DT_BOTTOM) top = rect.Bottom - lineHeight;
    }
    // Unless DT_NOCLIP is given, every run is clipped to the layout rectangle.
    const TRect* clip = (flags & DT_NOCLIP) ? nullptr : &rect;
    const bool background = brush_.Style() != bsClear;
    for (const TLaidLine& line : lines) {
        const int w = layout.Width(line.text);
        int x = rect.Left;
        if (flags & DT_CENTER) x = rect.Left + (rect.Width() - w) / 2;
        // DT_RIGHT is tested after DT_CENTER, so it wins when both are set.
        if (flags & DT_RIGHT) x = rect.Right - w;
        layout.Runs(line.text, [&](int offset, std::string_view run) { DrawRun(x + offset, top, run, clip, background); });
        // The underline sits one pixel below the baseline of its line.
        if (line.underline >= 0) Underline(x, top + metrics.Ascent + 1, line.text, static_cast<std::size_t>(line.underline));
        top += lineHeight;
    }
    return total;
}

void TCanvas::Underline(int x, int y, std::string_view text, std::size_t at)
{
    if (device_ == nullptr) return;
    IFontMeasure& m = FontMeasure();
    // The underline spans just the marked character: it starts after the text before it and is as
    // wide as that one UTF-8 character.
    const int x0 = x + m.TextWidth(text.substr(0, at));
    const int x1 = x0 + m.TextWidth(text.substr(at, rtl::Utf8CharLen(text, at)));
    TPenSpec pen;
    pen.Color = rtl::ColorToRGB(font_.Color());
    device_->Polyline({{x0, y}, {x1, y}}, pen);
}

// ---- Pixels and copies ---------------------------------------------------------------------

rtl::TColor TCanvas::Pixel(int x, int y) { return device_ != nullptr ? device_->Pixel(x, y) : rtl::clNone; }

void TCanvas::SetPixel(int x, int y, rtl::TColor color)
{
    // Colours are turned into RGB values before reaching the device, as with pens and brushes.
    if (device_ != nullptr) device_->SetPixel(x, y, rtl::ColorToRGB(color));
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) { CopyRect(dest, source, src, copyMode_); }

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src, TCopyMode rop)
{
    // The source's real device is read, not its mirror wrapper, so source coordinates stay
    // unflipped while the destination is still mirrored.
    ICanvasDevice* from = source.plain_ != nullptr ? source.plain_ : source.device_;
    if (device_ != nullptr && from != nullptr) device_->CopyFrom(dest, *from, src, rop);
}

// Drawing at a point is a stretch into a rectangle of the bitmap's own size, so no scaling
// happens.
void TCanvas::Draw(int x, int y, const TBitmap& bitmap) { StretchDraw(Bounds(x, y, bitmap.Width(), bitmap.Height()), bitmap); }

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap)
{
    if (device_ == nullptr || bitmap.Empty()) return;
    // The key colour is passed only when the bitmap is transparent; otherwise every pixel is
    // drawn.
    const rtl::TColor key = bitmap.EffectiveTransparentColor();
    device_->DrawPixels(r, bitmap.Width(), bitmap.Height(), bitmap.Pixels().data(),
                        {0, 0, bitmap.Width(), bitmap.Height()}, bitmap.Transparent() ? &key : nullptr);
}

void TCanvas::Draw(int x, int y, const TPicture& picture)
{
    StretchDraw(Bounds(x, y, picture.Width(), picture.Height()), picture);
}

void TCanvas::StretchDraw(const TRect& r, const TPicture& picture)
{
    if (device_ == nullptr || picture.Empty()) return;
    // Pictures are always drawn opaque; no transparent colour is passed.
    device_->DrawPixels(r, picture.Width(), picture.Height(), picture.Pixels().data(),
                        {0, 0, picture.Width(), picture.Height()}, nullptr);
}

// ---- Clipping ------------------------------------------------------------------------------

TRect TCanvas::ClipRect() const { return clipped_ ? IntersectRect(clip_.Bounds(), bounds_) : bounds_; }

// Every clip change ends here so the device always holds the current clip, or none when the canvas
// is unclipped.
void TCanvas::ApplyClip()
{
    if (device_ != nullptr) device_->SetClip(clipped_ ? &clip_ : nullptr);
}

void TCanvas::SetClipRect(const TRect& r)
{
    clip_ = TRegion::FromRect(r);
    clipped_ = true;
    ApplyClip();
}

void TCanvas::SetClipRegion(const TRegion* region)
{
    clipped_ = region != nullptr;
    // A null region clears the clip; a given region is copied, so the caller may free it
    // afterwards.
    clip_ = region != nullptr ? *region : TRegion();
    ApplyClip();
}

void TCanvas::IntersectClipRect(const TRect& r)
{
    // With no clip yet, the rectangle becomes the clip as it is, without being cut to the canvas
    // bounds.
    clip_ = clipped_ ? TRegion::Combine(clip_, TRegion::FromRect(r), rgnAnd) : TRegion::FromRect(r);
    clipped_ = true;
    ApplyClip();
}

void TCanvas::ExcludeClipRect(const TRect& r)
{
    // With no clip yet, the whole canvas is the starting area from which the rectangle is cut.
    const TRegion base = clipped_ ? clip_ : TRegion::FromRect(bounds_);
    clip_ = TRegion::Combine(base, TRegion::FromRect(r), rgnDiff);
    clipped_ = true;
    ApplyClip();
}

// Unclipped canvases test against their bounds alone.
bool TCanvas::PtVisible(TPoint p) const { return clipped_ ? clip_.Contains(p) : bounds_.Contains(p); }

// The default window system has no bitmap devices and returns null.
std::unique_ptr<ICanvasDevice> IWindowSystem::CreateBitmapDevice(TBitmap&) { return nullptr; }

IFontMeasure& MeasureFont(const classes::TFont& font)
{
    // A window system that returns no measure for this font gets the shared fixed-width measure,
    // as does the case with no window system.
    if (IWindowSystem* ws = WindowSystem())
        if (IFontMeasure* m = ws->FontMeasure(font)) return *m;
    return SharedFixedMeasure();
}

// ---- TRecordingDevice ----------------------------------------------------------------------

void TRecordingDevice::Polyline(const std::vector<TPoint>& points, const TPenSpec& pen)
{
    Add("Polyline(" + PointsText(points) + " " + PenText(pen) + ")");
}

void TRecordingDevice::Polygon(const std::vector<TPoint>& points, const TPenSpec& pen, const TBrushSpec& brush)
{
    Add("Polygon(" + PointsText(points) + " " + PenText(pen) + " " + BrushText(brush) + ")");
}

void TRecordingDevice::Rectangle(const TRect& r, const TPenSpec& pen, const TBrushSpec& brush)
{
    Add("Rectangle(" + FormatRect(r) + " " + PenText(pen) + " " + BrushText(brush) + ")");
}

void TRecordingDevice::Ellipse(const TRect& r, const TPenSpec& pen, const TBrushSpec& brush)
{
    Add("Ellipse(" + FormatRect(r) + " " + PenText(pen) + " " + BrushText(brush) + ")");
}

void TRecordingDevice::FillRect(const TRect& r, const TBrushSpec& brush)
{
    Add("FillRect(" + FormatRect(r) + " " + BrushText(brush) + ")");
}

void TRecordingDevice::FillRegion(const TRegion& region, const TBrushSpec& brush)
{
    // Only the region's bounding rectangle is recorded, not its shape.
    Add("FillRegion(" + FormatRect(region.Bounds()) + " " + BrushText(brush) + ")");
}

void TRecordingDevice::PatBlt(const TRect& r, TCopyMode rop, const TBrushSpec& brush)
{
    // The raster operation is printed as an eight-digit hex value, the same format as colours.
    std::string line = "PatBlt(" + FormatRect(r) + " " + FormatColor(static_cast<rtl::TColor>(rop));
    // The brush is recorded only for the two operations listed here that use the pattern.
    if (rop == cmPatCopy || rop == cmPatInvert) line += " " + BrushText(brush);
    Add(line + ")");
}

void TRecordingDevice::Text(int x, int y, std::string_view text, const classes::TFont& font, rtl::TColor color,
                            const rtl::TColor* background, const TRect* clip)
{
    std::string line = "Text(" + std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) + "\" font=" +
                       font.Name() + "/" + std::to_string(font.Size());
    const classes::TFontStyles st = font.Style();
    if (st.Contains(classes::fsBold)) line += "/bold";
    if (st.Contains(classes::fsItalic)) line += "/italic";
    if (st.Contains(classes::fsUnderline)) line += "/underline";
    if (st.Contains(classes::fsStrikeOut)) line += "/strikeout";
    line += " color=" + FormatColor(color);
    if (background != nullptr) line += " bk=" + FormatColor(*background);
    if (clip != nullptr) line += " clip=" + FormatRect(*clip);
    Add(line + ")");
}

IFontMeasure& TRecordingDevice::Measure(const classes::TFont&) { return measure_; }

void TRecordingDevice::CopyFrom(const TRect& dest, ICanvasDevice&, const TRect& src, TCopyMode rop)
{
    // The source device is not recorded, only the two rectangles and the operation.
    Add("CopyFrom(" + FormatRect(dest) + " from " + FormatRect(src) + " " + FormatColor(static_cast<rtl::TColor>(rop)) +
        ")");
}

void TRecordingDevice::DrawPixels(const TRect& dest, int width, int height, const std::uint32_t*, const TRect& src,
                                  const rtl::TColor* transparent)
{
    std::string line = "DrawPixels(" + FormatRect(dest) + " " + std::to_string(width) + "x" + std::to_string(height) +
                       " from " + FormatRect(src);
    if (transparent != nullptr) line += " transparent=" + FormatColor(*transparent);
    Add(line + ")");
}

rtl::TColor TRecordingDevice::Pixel(int x, int y)
{
    // Searches from the newest entry, so the last colour set at a point is the one returned;
    // points never set answer clNone.
    for (auto it = pixels_.rbegin(); it != pixels_.rend(); ++it)
        if (it->first == TPoint{x, y}) return it->second;
    return rtl::clNone;
}

void TRecordingDevice::SetPixel(int x, int y, rtl::TColor color)
{
    // Every SetPixel is kept, so repeated writes to one point add entries instead of replacing
    // one.
    pixels_.push_back({{x, y}, color});
    Add("SetPixel(" + std::to_string(x) + "," + std::to_string(y) + " " + FormatColor(color) + ")");
}

void TRecordingDevice::MirrorChanged(int width)
{
    // A width of zero or less is recorded as "Mirror(off)".
    Add(width > 0 ? "Mirror(" + std::to_string(width) + ")" : std::string("Mirror(off)"));
}

void TRecordingDevice::SetClip(const TRegion* clip)
{
    Add(clip != nullptr ? "SetClip(" + FormatRect(clip->Bounds()) + ")" : std::string("SetClip(none)"));
}

}  // namespace ui

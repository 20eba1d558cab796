/*
 * Draws bevelled frames and small control pictures (radio dot, check box, push button, combo drop
 * button) on a TCanvas, using one-pixel fills, ellipses and polylines. DrawEdge paints up to two
 * rings on the sides chosen by `flags`, each ring one pixel inside the last, and can fill the
 * middle and hand back the inner rectangle. The control drawers call it with BF_ADJUST to learn
 * where their content goes. Each drawer holds a TToolsKept, so the caller's pen, brush and pen
 * position come back afterwards. DrawFrameControl picks a drawer from `type` and the low byte of
 * `state`, and returns false for pairs it does not draw.
 */
#include "platform/ui/FrameControls.h"

#include <algorithm>

namespace ui {

namespace {

// Pen and brush put back as they were when the drawing ends (also on an exception).
class TToolsKept {
public:
    explicit TToolsKept(TCanvas& canvas)
        : canvas_(canvas), penColor_(canvas.Pen()->Color()), penWidth_(canvas.Pen()->Width()),
          penStyle_(canvas.Pen()->Style()), penMode_(canvas.Pen()->Mode()), brushColor_(canvas.Brush()->Color()),
          brushStyle_(canvas.Brush()->Style()), penPos_(canvas.PenPos())
    {
    }
    ~TToolsKept()
    {
        canvas_.Pen()->SetColor(penColor_);
        canvas_.Pen()->SetWidth(penWidth_);
        canvas_.Pen()->SetStyle(penStyle_);
        canvas_.Pen()->SetMode(penMode_);
        canvas_.Brush()->SetColor(brushColor_);
        canvas_.Brush()->SetStyle(brushStyle_);
        canvas_.SetPenPos(penPos_);
    }
    // Copying is forbidden, since two keepers of one canvas would both restore it when destroyed.
    TToolsKept(const TToolsKept&) = delete;
    TToolsKept& operator=(const TToolsKept&) = delete;

private:
    TCanvas& canvas_;
    rtl::TColor penColor_;
    int penWidth_;
    TPenStyle penStyle_;
    TPenMode penMode_;
    rtl::TColor brushColor_;
    TBrushStyle brushStyle_;
    TPoint penPos_;
};

void Fill(TCanvas& canvas, const TRect& r, rtl::TColor color)
{
    // An empty or inverted rectangle draws nothing. For example, shrinking a two-pixel-wide rect
    // on both sides leaves Left == Right, and the fill is skipped.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(color);
    canvas.FillRect(r);
}

// One ring of the edge, inside `r`, on the sides of `flags`.
void Ring(TCanvas& canvas, const TRect& r, unsigned flags, rtl::TColor topLeft, rtl::TColor bottomRight)
{
    // Top and left are filled before bottom and right, so the shared corners end up in
    // bottomRight. For example, with BF_LEFT and BF_BOTTOM, the bottom-left pixel takes
    // bottomRight.
    if (flags & BF_TOP) Fill(canvas, {r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
    if (flags & BF_LEFT) Fill(canvas, {r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
    if (flags & BF_BOTTOM) Fill(canvas, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
    if (flags & BF_RIGHT) Fill(canvas, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

// Only the sides that were drawn move inward, so the next ring or the middle sits just inside
// them; undrawn sides keep their edge.
TRect Shrunk(const TRect& r, unsigned flags)
{
    TRect in = r;
    if (flags & BF_LEFT) ++in.Left;
    if (flags & BF_TOP) ++in.Top;
    if (flags & BF_RIGHT) --in.Right;
    if (flags & BF_BOTTOM) --in.Bottom;
    return in;
}

}  // namespace

bool DrawEdge(TCanvas& canvas, TRect& rect, unsigned edge, unsigned flags)
{
    const unsigned outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const unsigned inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    // With no ring bits set, nothing is drawn, `rect` is left as it was, and the result is false.
    if (outer == 0 && inner == 0) return false;
    TToolsKept kept(canvas);
    TRect r = rect;
    rtl::TColor face = rtl::clBtnFace;
    if (flags & (BF_MONO | BF_FLAT)) {
        // One visible ring; the inner one (when asked for) in the inside's colour.
        const rtl::TColor ring = (flags & BF_MONO) ? rtl::clWindowFrame : rtl::clBtnShadow;
        // `face` is also the middle fill, so in mono or flat mode the inner ring blends into the
        // middle.
        face = (flags & BF_MONO) ? rtl::clWindow : rtl::clBtnFace;
        if (outer != 0) {
            Ring(canvas, r, flags, ring, ring);
            r = Shrunk(r, flags);
        }
        if (inner != 0) {
            Ring(canvas, r, flags, face, face);
            r = Shrunk(r, flags);
        }
    } else {
        if (outer != 0) {
            // When both the raised and sunken bits of a ring are set, raised wins.
            const bool raised = (outer & BDR_RAISEDOUTER) != 0;
            Ring(canvas, r, flags, raised ? rtl::cl3DLight : rtl::clBtnShadow,
                 raised ? rtl::cl3DDkShadow : rtl::clBtnHighlight);
            r = Shrunk(r, flags);
        }
        if (inner != 0) {
            const bool raised = (inner & BDR_RAISEDINNER) != 0;
            Ring(canvas, r, flags, raised ? rtl::clBtnHighlight : rtl::cl3DDkShadow,
                 raised ? rtl::clBtnShadow : rtl::cl3DLight);
            r = Shrunk(r, flags);
        }
    }
    if (flags & BF_MIDDLE) Fill(canvas, r, face);
    // The caller's rect becomes the area inside the rings. For example, two rings on all four
    // sides turn {0,0,13,13} into {2,2,11,11}.
    if (flags & BF_ADJUST) rect = r;
    return true;
}

namespace {

// A round window-coloured dot ringed in the shadow colour, with a centre when checked.
void DrawRadio(TCanvas& canvas, const TRect& rect, unsigned state)
{
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    TToolsKept kept(canvas);
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetMode(pmCopy);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(rtl::clBtnShadow);
    canvas.Brush()->SetStyle(bsSolid);
    // An inactive or pushed radio shows the button face inside instead of the window colour.
    canvas.Brush()->SetColor(inactive || (state & DFCS_PUSHED) ? rtl::clBtnFace : rtl::clWindow);
    canvas.Ellipse(rect);
    if ((state & DFCS_CHECKED) == 0) return;
    // The dot is a third of the width, at least 2. For a 13-wide rect, d = 4 and x = Left + (13 -
    // 4) / 2 = Left + 4.
    const int d = std::max(2, rect.Width() / 3);
    const int x = rect.Left + (rect.Width() - d) / 2, y = rect.Top + (rect.Height() - d) / 2;
    const rtl::TColor dot = inactive ? rtl::clGrayText : rtl::clWindowText;
    canvas.Pen()->SetColor(dot);
    canvas.Brush()->SetColor(dot);
    canvas.Ellipse({x, y, x + d, y + d});
}

// A sunken box, window-coloured unless inactive, pushed or grayed, with a tick when checked
// (gray when it is the third state).
void DrawCheck(TCanvas& canvas, const TRect& rect, unsigned state)
{
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    // The gray look applies only to the three-state kind with its checked bit set.
    const bool grayed = (state & 0xFF) == DFCS_BUTTON3STATE && (state & DFCS_CHECKED) != 0;
    TToolsKept kept(canvas);
    TRect inside = rect;
    // BF_ADJUST leaves `inside` as the area within the border: one ring in mono or flat mode,
    // otherwise the sunken two-ring edge.
    if (state & DFCS_MONO)
        DrawEdge(canvas, inside, BDR_SUNKENOUTER, BF_RECT | BF_MONO | BF_ADJUST);
    else if (state & DFCS_FLAT)
        DrawEdge(canvas, inside, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else
        DrawEdge(canvas, inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(canvas, inside, inactive || grayed || (state & DFCS_PUSHED) ? rtl::clBtnFace : rtl::clWindow);
    if ((state & DFCS_CHECKED) == 0) return;
    // A tick three pixels thick, seven wide, centred in the inside.
    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetMode(pmCopy);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(inactive ? rtl::clGrayText : grayed ? rtl::clBtnShadow : rtl::clWindowText);
    const int x0 = inside.Left + (inside.Width() - 7) / 2;
    // For a 9 x 9 inside at (2,2), x0 = 2 + 1 = 3 and y0 = 2 + 1 + 1 = 4. Each of the three
    // polylines is one pixel lower than the last, which gives the tick its thickness.
    const int y0 = inside.Top + (inside.Height() - 7) / 2 + 1;
    for (int i = 0; i < 3; ++i)
        canvas.Polyline({{x0, y0 + 2 + i}, {x0 + 2, y0 + 4 + i}, {x0 + 7, y0 - 1 + i}});
}

// A raised button (sunken when pushed) with a triangle pointing down.
void DrawComboButton(TCanvas& canvas, const TRect& rect, unsigned state)
{
    TToolsKept kept(canvas);
    TRect face = rect;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    // A flat pushed button gets a single ring; the other cases get the full two-ring edge. All
    // three fill the middle.
    if (pushed && (state & DFCS_FLAT))
        DrawEdge(canvas, face, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
    else if (pushed)
        DrawEdge(canvas, face, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
    else
        DrawEdge(canvas, face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    // A triangle of 7, 5, 3 and 1 pixels, pointing down, one pixel further when pushed.
    const int shift = pushed ? 1 : 0;
    // The centre comes from the whole rect, not the bevelled face. It is shifted one pixel down
    // and right when pushed.
    const int cx = (rect.Left + rect.Right) / 2 + shift;
    const int cy = (rect.Top + rect.Bottom) / 2 + shift;
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor((state & DFCS_INACTIVE) != 0 ? rtl::clGrayText : rtl::clBlack);
    // Row 0 spans cx-3 to cx+4, 7 pixels; each later row loses one pixel per side, down to 1 pixel
    // at row 3. Every row is one pixel tall, starting at cy-2.
    for (int row = 0; row < 4; ++row) canvas.FillRect({cx - 3 + row, cy - 2 + row, cx + 4 - row, cy - 1 + row});
}

}  // namespace

bool DrawFrameControl(TCanvas& canvas, const TRect& rect, unsigned type, unsigned state)
{
    // Only the low byte of `state` names the control kind. The higher bits carry pushed, checked,
    // inactive, flat and mono.
    const unsigned kind = state & 0xFF;
    if (type == DFC_BUTTON && kind == DFCS_BUTTONRADIO) {
        DrawRadio(canvas, rect, state);
        return true;
    }
    if (type == DFC_BUTTON && kind == DFCS_BUTTONPUSH) {
        TRect face = rect;
        // A push button is just a bevel with a filled face. The adjusted rectangle is not
        // returned.
        DrawEdge(canvas, face, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
        return true;
    }
    if (type == DFC_BUTTON && (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE)) {
        DrawCheck(canvas, rect, state);
        return true;
    }
    if (type == DFC_SCROLL && kind == DFCS_SCROLLCOMBOBOX) {
        DrawComboButton(canvas, rect, state);
        return true;
    }
    // Any other type and kind pair draws nothing.
    return false;
}

}  // namespace ui

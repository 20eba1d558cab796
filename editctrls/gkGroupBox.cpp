/*
 * Paints the group box: an outline with a gap for the caption, the caption, and in the transparent
 * case the bevels and border rings. When transparent it answers background erasing itself and
 * repaints fully on resize. The bevel setters share Restyle, which stores a changed value and
 * repaints outside loading.
 */
#include "editctrls/gkGroupBox.h"

#include <algorithm>

#include "gkshared/GridRoutines.h"
#include "platform/ui/FrameControls.h"

namespace editctrls {

void gkDrawGroupFrame(ui::TCanvas& canvas, const ui::TRect& frame, int gapLeft, int gapRight, bool ctl3D)
{
    // The saved scope restores the pen when the function returns.
    auto saved = canvas.SaveScope();
    canvas.Pen()->SetStyle(ui::psSolid);
    canvas.Pen()->SetMode(ui::pmCopy);
    canvas.Pen()->SetWidth(1);
    // One outline from the gap's right end round to its left end; a line's last point is not
    // drawn, so the corners are given once more.
    const auto outline = [&](int dx, rtl::TColor color) {
        // Right and bottom sit 2 pixels inside the frame so the offset highlight line still fits;
        // dx shifts the whole outline.
        const int l = frame.Left + dx, t = frame.Top + dx, r = frame.Right - 2 + dx, b = frame.Bottom - 2 + dx;
        canvas.Pen()->SetColor(color);
        if (gapRight > gapLeft)
            canvas.Polyline({{gapRight + dx, t}, {r, t}, {r, b}, {l, b}, {l, t}, {gapLeft + dx, t}});
        else
            canvas.Polyline({{l, t}, {r, t}, {r, b}, {l, b}, {l, t}});
    };
    // The highlight goes one pixel right and down, then the shadow over it, giving the etched
    // look.
    if (ctl3D) {
        outline(1, rtl::clBtnHighlight);
        outline(0, rtl::clBtnShadow);
    } else {
        outline(0, rtl::clWindowFrame);
    }
}

GW_IMPLEMENT_CLASS(TgkCustomTransparentGroupBox, ui::TCustomControl)
{
    // The panel's bevels, declared for the boxes built on this one; the radio group
    // publishes none of them.
    using C = TgkCustomTransparentGroupBox;
    p.Enumeration("BevelInner", ui::BevelCutInfo(), &C::BevelInner, &C::SetBevelInner, ui::bvNone);
    p.Enumeration("BevelOuter", ui::BevelCutInfo(), &C::BevelOuter, &C::SetBevelOuter, ui::bvRaised);
    p.Integer("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1);
    p.Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0);
}

TgkCustomTransparentGroupBox::TgkCustomTransparentGroupBox(classes::TComponent* owner) : ui::TCustomControl(owner)
{
    // Keeps the position and sets a 185 x 105 size.
    SetBounds(Left(), Top(), 185, 105);
    SetTabStop(false);
}

bool TgkCustomTransparentGroupBox::IsTransparent() const
{
    return transparent_ && !gkshared::gkIsDesigning(this) && !gkshared::gkIsInGrid(this);
}

void TgkCustomTransparentGroupBox::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    Changed();  // the window follows the new look
    if (!Loading()) Invalidate();
}

template <class T>
void TgkCustomTransparentGroupBox::Restyle(T& field, T value)
{
    if (field == value) return;
    field = value;
    if (!Loading()) Invalidate();
}

void TgkCustomTransparentGroupBox::SetBevelOuter(ui::TBevelCut cut) { Restyle(bevelOuter_, cut); }
void TgkCustomTransparentGroupBox::SetBevelInner(ui::TBevelCut cut) { Restyle(bevelInner_, cut); }
// Example: a BevelWidth of 0 or -3 is stored as 1; a BorderWidth of -1 as 0.
void TgkCustomTransparentGroupBox::SetBevelWidth(int width) { Restyle(bevelWidth_, std::max(width, 1)); }
void TgkCustomTransparentGroupBox::SetBorderWidth(int width) { Restyle(borderWidth_, std::max(width, 0)); }

ui::TRect TgkCustomTransparentGroupBox::AlignRect() const
{
    const ui::TRect r = ClientRect();
    // The max keeps the rectangle from turning inside out: with a client 10 high, Bottom stays 16,
    // equal to Top, and the area is empty.
    return {r.Left + 2, r.Top + 16, std::max(r.Left + 2, r.Right - 2), std::max(r.Top + 16, r.Bottom - 2)};
}

int TgkCustomTransparentGroupBox::CaptionHeight(ui::TCanvas& canvas)
{
    canvas.SetFont(*Font());
    return canvas.TextHeight("0");
}

void TgkCustomTransparentGroupBox::Dispatch(ui::TMessage& m)
{
    // Only the erase step is answered here while transparent; every other message goes to the base
    // class.
    if (m.Msg == ui::WM_ERASEBKGND && IsTransparent()) {
        m.Result = 1;  // the parent shows through
        return;
    }
    ui::TCustomControl::Dispatch(m);
    // After a resize the whole transparent box repaints, so the frame and bevels are drawn at the
    // new size.
    if (m.Msg == ui::WM_SIZE && IsTransparent()) Invalidate();
}

void TgkCustomTransparentGroupBox::Paint()
{
    PaintGroup(*Canvas());
    if (IsTransparent()) PaintBevels(*Canvas());
}

void TgkCustomTransparentGroupBox::PaintGroup(ui::TCanvas& canvas)
{
    auto saved = canvas.SaveScope();
    const int th = CaptionHeight(canvas);
    const ui::TRect client = ClientRect();
    // The top line runs through the caption's middle: with text height 13 it lies at client top +
    // 5.
    const ui::TRect frame{client.Left, client.Top + th / 2 - 1, client.Right, client.Bottom};
    const std::string caption = Caption();
    // Example: a caption 40 wide gives a gap from 6 to 50 with the text drawn from 8; an empty
    // caption makes the gap ends equal, so the outline is closed.
    const int width = caption.empty() ? 0 : canvas.TextWidth(caption) + 4;
    gkDrawGroupFrame(canvas, frame, 6, 6 + width, Ctl3D);
    if (!caption.empty()) {
        canvas.Brush()->SetStyle(ui::bsClear);
        canvas.Font()->SetColor(Enabled() ? Font()->Color() : rtl::clGrayText);
        canvas.TextOut(8, 0, caption);
    }
}

void TgkCustomTransparentGroupBox::PaintBevels(ui::TCanvas& canvas)
{
    ui::TRect r = ClientRect();
    const auto bevel = [&](ui::TBevelCut cut) {
        if (cut == ui::bvNone) return;
        const unsigned edge = cut == ui::bvLowered ? ui::BDR_SUNKENOUTER : ui::BDR_RAISEDINNER;
        // BF_ADJUST is passed so each ring moves r inward, and the border rings and inner bevel
        // nest inside the outer bevel.
        for (int i = 0; i < bevelWidth_; ++i) ui::DrawEdge(canvas, r, edge, ui::BF_RECT | ui::BF_ADJUST);
    };
    bevel(bevelOuter_);
    if (borderWidth_ > 0) {
        auto saved = canvas.SaveScope();
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.Brush()->SetColor(Color());
        for (int i = 0; i < borderWidth_; ++i) {
            // Each border ring is framed in Color, then r shrinks by a pixel on every side.
            canvas.FrameRect(r);
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
    }
    bevel(bevelInner_);
}

}  // namespace editctrls

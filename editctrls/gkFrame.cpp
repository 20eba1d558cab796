/*
 * Draws and maintains the border frame an edit-style control can show instead of its own border,
 * with separate sides and edge styles for the focused and unfocused state. TgkEditFrame holds the
 * settings, registered with defaults, and each setter ends in Changed(), most of them with a
 * repaint of the control. The free functions read a frame to draw its edges on a canvas, to paint
 * the non-client area, and to repaint what a transparent control covers. TgkButtonEffects passes
 * Transparent and Flat on to a button by property name. IsFrameEnabled counts a frame as off when
 * the control's parent is a grid.
 */
#include "editctrls/gkFrame.h"

#include <algorithm>
#include <cstdlib>

#include "gkshared/GridRoutines.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace editctrls {

const classes::TEnumInfo& EditFrameEnabledInfo()
{
    // A function-local static, built on the first call and shared by both border-set properties.
    static const classes::TEnumInfo info{"TgkEditFrameEnabled",
                                         {"efLeftBorder", "efTopBorder", "efRightBorder", "efBottomBorder"}};
    return info;
}

const classes::TEnumInfo& EditFocusStyleInfo()
{
    static const classes::TEnumInfo info{"TgkEditFocusStyle",
                                         {"efsFrameBox", "efsFrameSunken", "efsFrameRaised", "efsFrameEtched",
                                          "efsFrameBump", "efsFrameSingle"}};
    return info;
}

// Box and Sunken both fall to the default EDGE_SUNKEN; Box differs only by the BF_MONO flag from
// FrameExtraFlags, and Single draws just the sunken outer line.
unsigned FrameEdge(TgkEditFocusStyle style)
{
    switch (style) {
    case efsFrameRaised: return ui::EDGE_RAISED;
    case efsFrameEtched: return ui::EDGE_ETCHED;
    case efsFrameBump: return ui::EDGE_BUMP;
    case efsFrameSingle: return ui::BDR_SUNKENOUTER;
    default: return ui::EDGE_SUNKEN;
    }
}

unsigned FrameExtraFlags(TgkEditFocusStyle style)
{
    // Box and Single are drawn in one flat colour; the other styles keep DrawEdge's two-tone
    // shading.
    return style == efsFrameBox || style == efsFrameSingle ? ui::BF_MONO : 0;
}

unsigned FrameSideFlags(TgkEditFrameEnabledSet sides)
{
    // An empty set gives 0, which DrawFrameIn skips only when asked to.
    unsigned flags = 0;
    if (sides.Contains(efLeftBorder)) flags |= ui::BF_LEFT;
    if (sides.Contains(efTopBorder)) flags |= ui::BF_TOP;
    if (sides.Contains(efRightBorder)) flags |= ui::BF_RIGHT;
    if (sides.Contains(efBottomBorder)) flags |= ui::BF_BOTTOM;
    return flags;
}

GW_IMPLEMENT_CLASS(TgkEditFrame, classes::TPersistent)
{
    using C = TgkEditFrame;
    // Defaults: the frame is off, the unfocused state shows only a bottom border, the focused
    // state all four sides, both in Box style.
    p.Boolean("Enabled", &C::Enabled, &C::SetEnabled, false);
    p.Set("NonFocusBorders", EditFrameEnabledInfo(), &C::NonFocusBorders, &C::SetNonFocusBorders,
          TgkEditFrameEnabledSet{efBottomBorder});
    p.Set("FocusBorders", EditFrameEnabledInfo(), &C::FocusBorders, &C::SetFocusBorders,
          TgkEditFrameEnabledSet{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder});
    p.Enumeration("FocusStyle", EditFocusStyleInfo(), &C::FocusStyle, &C::SetFocusStyle, efsFrameBox);
    p.Enumeration("NonFocusStyle", EditFocusStyleInfo(), &C::NonFocusStyle, &C::SetNonFocusStyle, efsFrameBox);
    // Plain fields are written through lambdas so that each stored change still calls Changed, as
    // the setters do.
    p.Integer(
        "NonFocusTextOffsetX", [](const C& f) { return f.NonFocusTextOffsetX; },
        [](C& f, int v) {
            f.NonFocusTextOffsetX = v;
            f.Changed();
        }, 0);
    p.Integer(
        "NonFocusTextOffsetY", [](const C& f) { return f.NonFocusTextOffsetY; },
        [](C& f, int v) {
            f.NonFocusTextOffsetY = v;
            f.Changed();
        }, 0);
    p.Boolean("Transparent", &C::Transparent, &C::SetTransparent, false);
    p.Boolean(
        "MouseEnterSameAsFocus", [](const C& f) { return f.MouseEnterSameAsFocus; },
        [](C& f, bool v) {
            f.MouseEnterSameAsFocus = v;
            f.Changed();
        }, false);
    p.Integer(
        "AutoSizeHeightAdjust", [](const C& f) { return f.AutoSizeHeightAdjust; },
        [](C& f, int v) {
            f.AutoSizeHeightAdjust = v;
            f.Changed();
        }, 0);
    p.Color(
        "NonFocusTransparentFontColor", [](const C& f) { return f.NonFocusTransparentFontColor; },
        [](C& f, rtl::TColor v) {
            f.NonFocusTransparentFontColor = v;
            f.Changed();
        }, rtl::clNone);
    p.Color(
        "NonFocusColor", [](const C& f) { return f.NonFocusColor; }, [](C& f, rtl::TColor v) {
            f.NonFocusColor = v;
            f.Changed();
        },
        rtl::clNone);
    p.Color(
        "NonFocusFontColor", [](const C& f) { return f.NonFocusFontColor; },
        [](C& f, rtl::TColor v) {
            f.NonFocusFontColor = v;
            f.Changed();
        }, rtl::clNone);
}

// control_ is the owner only when the owner is a windowed control, otherwise null; each method
// that reaches the control checks for that.
TgkEditFrame::TgkEditFrame(classes::TPersistent* owner) : control_(dynamic_cast<ui::TWinControl*>(owner)) {}

void TgkEditFrame::Assign(const classes::TPersistent& source)
{
    // Another frame is copied without force, so a source that is off brings over only Enabled and
    // Transparent.
    if (const auto* frame = dynamic_cast<const TgkEditFrame*>(&source)) {
        AssignFrame(*frame, false);
        return;
    }
    TPersistent::Assign(source);
}

void TgkEditFrame::AssignFrame(const TgkEditFrame& source, bool force)
{
    // Enabled and Transparent are copied first and in every case; the early return then tests the
    // value just copied.
    SetEnabled(source.Enabled());
    SetTransparent(source.Transparent());
    if (!force && !enabled_) return;
    MouseEnterSameAsFocus = source.MouseEnterSameAsFocus;
    AutoSizeHeightAdjust = source.AutoSizeHeightAdjust;
    SetFocusBorders(source.FocusBorders());
    SetNonFocusBorders(source.NonFocusBorders());
    // The focus style is stored directly rather than through SetFocusStyle; the closing Changed
    // covers it.
    focusStyle_ = source.FocusStyle();
    SetNonFocusStyle(source.NonFocusStyle());
    NonFocusTextOffsetX = source.NonFocusTextOffsetX;
    NonFocusTextOffsetY = source.NonFocusTextOffsetY;
    NonFocusTransparentFontColor = source.NonFocusTransparentFontColor;
    NonFocusColor = source.NonFocusColor;
    NonFocusFontColor = source.NonFocusFontColor;
    Changed();  // the fields above were copied silently
}

void TgkEditFrame::SetEnabled(bool v)
{
    // The same value is a no-op: no height change, repaint or Changed.
    if (v == enabled_) return;
    enabled_ = v;
    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(control_)) {
        // Only enabling touches the edit's own border style; disabling leaves it as it is.
        if (v) gkshared::gkSetBorderStyle(edit, false);
        // AdjustHeight adds AutoSizeHeightAdjust only while the frame is enabled, so an auto-sized
        // edit changes height when the frame is switched.
        if (classes::GetBoolProp(*edit, "AutoSize")) AdjustHeight();
        edit->Invalidate();
    }
    Changed();
}

void TgkEditFrame::SetFocusBorders(TgkEditFrameEnabledSet v)
{
    // No equality check: even the same set repaints the edit and calls Changed.
    focusBorders_ = v;
    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(control_)) edit->Invalidate();
    Changed();
}

void TgkEditFrame::SetFocusStyle(TgkEditFocusStyle v)
{
    focusStyle_ = v;
    Changed();
}

void TgkEditFrame::SetNonFocusBorders(TgkEditFrameEnabledSet v)
{
    nonFocusBorders_ = v;
    // Refresh rather than Invalidate, so a transparent frame has its parent repainted as well.
    if (dynamic_cast<ui::TCustomEdit*>(control_) != nullptr) Refresh();
    Changed();
}

void TgkEditFrame::SetNonFocusStyle(TgkEditFocusStyle v)
{
    if (v == nonFocusStyle_) return;
    nonFocusStyle_ = v;
    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(control_)) edit->Invalidate();
    Changed();
}

void TgkEditFrame::SetTransparent(bool v)
{
    if (v != transparent_) {
        transparent_ = v;
        CreateTransparent = v;
        RecreateForTransparency();
    }
    // A rich edit makes its window again even for the same value.
    Changed();
}

bool TgkEditFrame::IsFrameEnabled() const
{
    // A control placed directly in a grid never gets a frame, whatever Enabled says.
    return enabled_ && control_ != nullptr && dynamic_cast<ui::TCustomGrid*>(control_->Parent()) == nullptr;
}

bool TgkEditFrame::IsSingleLineStyle(TgkEditFocusStyle style) { return style == efsFrameBox || style == efsFrameSingle; }

void TgkEditFrame::GetTextOffsets(int& x, int& y, bool focused) const
{
    const TgkEditFrameEnabledSet borders = focused ? focusBorders_ : nonFocusBorders_;
    const TgkEditFocusStyle style = focused ? focusStyle_ : nonFocusStyle_;
    // The focused or unfocused settings are chosen by focused, but both NonFocusTextOffset values
    // are added in either state. Example: a left and top border in Sunken style give x 3, y 3; in
    // Box style 2, 2; no left border gives x 1.
    x = !borders.Contains(efLeftBorder) ? 1 : IsSingleLineStyle(style) ? 2 : 3;
    y = borders.Contains(efTopBorder) && !IsSingleLineStyle(style) ? 3 : 2;
    x += NonFocusTextOffsetX;
    y += NonFocusTextOffsetY;
}

void TgkEditFrame::GetEditRectMargins(ui::TRect& r) const
{
    // Only the focused settings count here. Top and Left are set outright while Right is moved
    // from the value passed in, so the caller supplies r with its Right already set. Example, Box
    // with a right border: Top 2, Left 2, Right one less.
    if (IsSingleLineStyle(focusStyle_)) {
        r.Top = 2;
        r.Left = 2;
        if (focusBorders_.Contains(efRightBorder) && focusStyle_ == efsFrameBox) r.Right -= 1;
        return;
    }
    r.Top = 3;
    // With a left border, Sunken and Bump get Left 3 and the other framed styles 2; without it
    // Left is 1; in each of these cases Right loses 2.
    if (!focusBorders_.Contains(efLeftBorder))
        r.Left = 1;
    else
        r.Left = focusStyle_ == efsFrameSunken || focusStyle_ == efsFrameBump ? 3 : 2;
    r.Right -= 2;
}

void TgkEditFrame::AdjustHeight()
{
    if (control_ == nullptr) return;
    // Height is the font's line height plus room for the borders: 8 with Ctl3D, else 6, and 6 for
    // a borderless edit. Example: font height 13, Ctl3D, AutoSizeHeightAdjust 2, frame on: 13 + 8
    // + 2 = 23.
    const int fontHeight = ui::MeasureFont(*control_->Font()).Metrics().Height;
    // Every screen here has new-style controls and one-pixel borders.
    int extra = classes::GetBoolProp(*control_, "Ctl3D", true) ? 8 : 6;
    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(control_); edit != nullptr &&
        classes::GetEnumProp(*edit, "BorderStyle").value_or("bsSingle") == "bsNone")
        extra = 6;
    if (enabled_) extra += AutoSizeHeightAdjust;
    control_->SetHeight(fontHeight + extra);
}

void TgkEditFrame::Refresh()
{
    if (control_ == nullptr) return;
    // A transparent frame shows its parent's pixels, so the parent repaints that area; otherwise
    // only the control repaints.
    if (enabled_ && transparent_ && control_->Parent() != nullptr)
        control_->Parent()->Invalidate();
    else
        control_->Invalidate();
}

void TgkEditFrame::RecreateForTransparency()
{
    // A window made again takes its properties anew; here the window follows them as they
    // change, so a repaint is all a transparent frame needs.
    if (transparent_ && IsFrameEnabled()) control_->Invalidate();
}

GW_IMPLEMENT_CLASS(TgkButtonEffects, classes::TPersistent)
{
    using C = TgkButtonEffects;
    p.Boolean("Transparent", &C::Transparent, &C::SetTransparent, false);
    p.Boolean("Flat", &C::Flat, &C::SetFlat, false);
}

TgkButtonEffects::TgkButtonEffects(ui::TWinControl* control, ui::TControl* button) : control_(control), button_(button) {}

void TgkButtonEffects::SetTransparent(bool v)
{
    if (v == transparent_) return;
    transparent_ = v;
    if (button_ != nullptr) {
        // Each property is set only when the button has it, found by name at run time. Flat is
        // written as flat_ || transparent_, so a transparent button stays flat.
        if (classes::FindProperty(*button_, "Transparent") != nullptr)
            classes::SetPropValue(*button_, "Transparent", classes::TPropValue(transparent_));
        if (classes::FindProperty(*button_, "Flat") != nullptr)
            classes::SetPropValue(*button_, "Flat", classes::TPropValue(flat_ || transparent_));
    }
    Refresh();
    if (button_ != nullptr) button_->Invalidate();
}

void TgkButtonEffects::SetFlat(bool v)
{
    if (v == flat_) return;
    flat_ = v;
    // Turning Flat off still leaves the button flat while Transparent is on.
    if (button_ != nullptr && classes::FindProperty(*button_, "Flat") != nullptr)
        classes::SetPropValue(*button_, "Flat", classes::TPropValue(flat_ || transparent_));
    Refresh();
    if (button_ != nullptr) button_->Invalidate();
}

TgkEditFrame* gkGetFrame(classes::TPersistent* control)
{
    // Null for a null control, or when the object behind its Frame property is not a TgkEditFrame.
    return control == nullptr ? nullptr : dynamic_cast<TgkEditFrame*>(classes::GetObjectProp(*control, "Frame"));
}

TgkButtonEffects* gkGetButtonEffects(classes::TPersistent* control)
{
    return control == nullptr ? nullptr
                              : dynamic_cast<TgkButtonEffects*>(classes::GetObjectProp(*control, "ButtonEffects"));
}

namespace {

void DrawFrameIn(ui::TRect r, const TgkEditFrame& frame, ui::TCanvas& canvas, bool focused, bool skipEmpty)
{
    const TgkEditFrameEnabledSet borders = focused ? frame.FocusBorders() : frame.NonFocusBorders();
    const TgkEditFocusStyle style = focused ? frame.FocusStyle() : frame.NonFocusStyle();
    // A transparent frame without a right border is drawn 2 pixels narrower on the right.
    if (!borders.Contains(efRightBorder) && frame.Transparent()) r.Right -= 2;
    const unsigned sides = FrameSideFlags(borders);
    // With no sides the non-client path draws nothing; the client path still calls DrawEdge with
    // side flags of 0.
    if (skipEmpty && sides == 0) return;
    ui::DrawEdge(canvas, r, FrameEdge(style), sides | FrameExtraFlags(style));
}

}  // namespace

void gkDrawFrame(const ui::TControl& control, const TgkEditFrame& frame, ui::TCanvas& canvas, bool focused)
{
    DrawFrameIn(control.ClientRect(), frame, canvas, focused, false);
}

void gkDrawFrameOnDC(const ui::TControl& control, const TgkEditFrame& frame, ui::TCanvas& canvas, bool focused)
{
    const ui::TRect client = control.ClientRect();
    // Left and Top come from the client rectangle but Right and Bottom from the control's full
    // width and height, so the edges reach the window's outer bounds.
    DrawFrameIn({client.Left, client.Top, control.Width(), control.Height()}, frame, canvas, focused, true);
}

bool gkPaintNonClientFrame(const TgkEditFrame& frame, bool focused, bool force, ui::TCanvas& canvas)
{
    // True tells the caller the frame is off and nothing was drawn; false that the frame was
    // painted.
    if (!frame.IsFrameEnabled()) return true;
    ui::TWinControl& control = *frame.Control();
    // Check boxes and radio buttons get only the edges.
    const bool checkLike = gkshared::gkIsClass(&control, "TgkCheckBox") || gkshared::gkIsClass(&control, "TgkRadioButton");
    // The two outermost pixel rings are first painted in the control's colour, over any border
    // drawn before, unless the frame is transparent and either unfocused or forced.
    if (!checkLike && (!frame.Transparent() || (focused && !force))) {
        canvas.Brush()->SetColor(control.Color());
        canvas.FrameRect({0, 0, control.Width(), control.Height()});
        canvas.FrameRect({1, 1, control.Width() - 1, control.Height() - 1});
    }
    gkDrawFrameOnDC(control, frame, canvas, focused);
    return false;
}

// ---- Transparent windows ------------------------------------------------------------------

bool gkIsWindowTransparent(const ui::TControl& control)
{
    // Transparent only with a window, outside the designer, and with a frame that is on,
    // Transparent and CreateTransparent at once.
    if (!control.HandleAllocated() || gkshared::gkIsDesigning(&control)) return false;
    const TgkEditFrame* frame = gkGetFrame(const_cast<ui::TControl*>(&control));
    return frame != nullptr && frame->CreateTransparent && frame->Transparent() && frame->IsFrameEnabled();
}

bool gkIsParentTransparent(const ui::TControl& control)
{
    return control.Parent() != nullptr && gkIsWindowTransparent(*control.Parent());
}

void gkInvalidateTransparentParents(const ui::TControl& control)
{
    // Each ancestor repaints the rectangle the control covers in its coordinates; the first always
    // does, and the climb goes on only while the level just passed sits on a transparent parent.
    // Example: an edit on a transparent panel on an opaque form: the panel repaints, then the
    // form, then the climb stops.
    const ui::TControl* level = &control;
    for (ui::TWinControl* ancestor = control.Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
        const ui::TPoint at = ancestor->ScreenToClient(control.ClientToScreen({0, 0}));
        ancestor->InvalidateRect(ui::Bounds(at.X, at.Y, control.Width(), control.Height()));
        if (!gkIsParentTransparent(*level)) return;
        level = ancestor;
    }
}

namespace {

// The edit's formatting rectangle (where its text goes), in client coordinates.
ui::TRect FormattingRect(const ui::TWinControl& control)
{
    const ui::TRect client = control.ClientRect();
    const auto* edit = dynamic_cast<const ui::TCustomEdit*>(&control);
    if (edit == nullptr) return client;
    const ui::TRect& m = edit->TextMargins();
    return {client.Left + m.Left, client.Top + m.Top, client.Right - m.Right, client.Bottom - m.Bottom};
}

// The area a changed text covered: the client area, the frame's inside, or (TextOnly on a
// borderless edit) the inside up to the formatting rectangle's right edge.
ui::TRect ErasedTextArea(const TgkEditFrame& frame, const ui::TRect& edit, bool wholeClient, bool textOnly)
{
    const ui::TWinControl& control = *frame.Control();
    ui::TRect r = control.ClientRect();
    // A bordered edit gets the whole client area even with textOnly; only a borderless edit
    // narrows to the text.
    if (wholeClient) return r;
    const bool noLeft = !frame.NonFocusBorders().Contains(efLeftBorder);
    const bool borderless = classes::GetEnumProp(control, "BorderStyle").value_or("bsSingle") == "bsNone";
    if (textOnly && !borderless) return r;
    // The inside of the frame is 2 pixels in from each side, with the left 2 given back when the
    // unfocused frame has no left border.
    r = {r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    if (noLeft) r.Left -= 2;
    // Without textOnly the bottom loses 2 more.
    if (!textOnly) {
        r.Bottom -= 2;
        return r;
    }
    // Beside a drop-down button the text ends well before the inside does.
    const bool besideButton = classes::FindProperty(control, "ButtonEffects") != nullptr && std::abs(edit.Right - r.Right) > 8;
    r.Right = r.Left + edit.Right + (besideButton ? 3 : 1);
    return r;
}

// A visible control of the parent without a window of its own (a label, an image) at `p`.
bool HasGraphicControlAt(const ui::TWinControl& parent, ui::TPoint p)
{
    // Bounds are half-open: a point on a control's right or bottom edge is outside it.
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const ui::TControl* c = parent.Controls(i);
        if (dynamic_cast<const ui::TWinControl*>(c) != nullptr || !c->Visible()) continue;
        if (p.X >= c->Left() && p.X < c->Left() + c->Width() && p.Y >= c->Top() && p.Y < c->Top() + c->Height())
            return true;
    }
    return false;
}

}  // namespace

void gkEraseTransparentText(const TgkEditFrame& frame, bool wholeClient, bool textOnly)
{
    ui::TWinControl* control = frame.Control();
    if (control == nullptr) return;
    ui::TRect edit = FormattingRect(*control);
    // The area is used only when a graphic control shows through.
    const ui::TRect area = ErasedTextArea(frame, edit, wholeClient, textOnly);
    ui::TWinControl* parent = control->Parent();
    if (parent == nullptr) return;
    // A transparent parent shows through the whole control, so the ancestors repaint instead of
    // the control.
    if (gkIsParentTransparent(*control)) {
        gkInvalidateTransparentParents(*control);
        return;
    }
    // Only the control's top-left corner is tested against the parent's graphic controls.
    if (HasGraphicControlAt(*parent, {control->Left(), control->Top()})) {
        // A graphic control of the parent shows through: the parent paints it again.
        parent->InvalidateRect({area.Left + control->Left(), area.Top + control->Top(), area.Right + control->Left(),
                                area.Bottom + control->Top()});
        return;
    }
    if (wholeClient) {
        control->InvalidateRect(control->ClientRect());
        return;
    }
    const ui::TRect client = control->ClientRect();
    // Otherwise the formatting rectangle is grown by a pixel on each side, by one more on the left
    // (not below 0) without a left border, and loses 2 at the bottom when at least 4 pixels lie
    // below it.
    edit = {edit.Left - 1, edit.Top - 1, edit.Right + 1, edit.Bottom + 1};
    if (!frame.NonFocusBorders().Contains(efLeftBorder)) edit.Left = std::max(0, edit.Left - 1);
    if (client.Bottom - edit.Bottom >= 4) edit.Bottom -= 2;
    control->InvalidateRect(edit);
}

}  // namespace editctrls

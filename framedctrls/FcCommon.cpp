/*
 * Draws frames of each TFrameStyle on a canvas and runs the frame controller, which pushes one set
 * of frame settings to many controls. DrawFrame picks a painter by style, and each painter narrows
 * `inner` by the pixels it drew on the chosen sides. DrawBorder first paints a two-pixel ring in
 * the back colour, then the frame. A controller keeps a list of controls; each setter stores its
 * value and, when it changed, writes just that property to every listed control through the
 * published property tables, and only to controls whose UseFrameController is on.
 * AttachFrameController moves a control from one controller to another and registers it for free
 * notification.
 */
#include "framedctrls/FcCommon.h"

#include <algorithm>

#include "platform/ui/Controls.h"

namespace framedctrls {

using rtl::TColor;
using ui::TCanvas;
using ui::TRect;

// A function-local static, so every call returns the same object; SetByName compares EnumInfo
// pointers against it, so this address must stay the same.
const classes::TEnumInfo& FrameStyleInfo()
{
    static const classes::TEnumInfo info{"TFrameStyle",
                                         {"fsNone", "fsFlat", "fsGroove", "fsBump", "fsLowered", "fsButtonDown",
                                          "fsRaised", "fsButtonUp", "fsStatus", "fsPopup"}};
    return info;
}

// Like FrameStyleInfo, a single object whose address SetByName compares for set properties.
const classes::TEnumInfo& SideInfo()
{
    static const classes::TEnumInfo info{"TSide", {"sdLeft", "sdTop", "sdRight", "sdBottom"}};
    return info;
}

namespace {

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// The upper-left and lower-right colours of one one-pixel ring.
struct TRing {
    TColor ul;
    TColor lr;
};

}  // namespace

// Draws up to four one-pixel lines just inside `r`, left and top in ulColor, right and bottom in
// lrColor, and sets `inner` to `r` less one pixel on each drawn side. The right and bottom lines
// sit at Right - 1 and Bottom - 1 because those edges are exclusive. Example: r = {0,0,10,10} with
// all sides gives inner = {1,1,9,9}; with sdLeft alone it gives {1,0,10,10}. `inner` is changed
// while `r` is still being read, so callers pass a separate rectangle, as DrawBevel does with
// `next`.
void DrawSides(TCanvas& canvas, const TRect& r, TColor ulColor, TRect& inner, TSides sides, TColor lrColor)
{
    inner = r;
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetColor(ulColor);
    if (sides.Contains(sdLeft)) {
        Line(canvas, r.Left, r.Top, r.Left, r.Bottom);
        ++inner.Left;
    }
    if (sides.Contains(sdTop)) {
        Line(canvas, r.Left, r.Top, r.Right, r.Top);
        ++inner.Top;
    }
    canvas.Pen()->SetColor(lrColor);
    if (sides.Contains(sdRight)) {
        Line(canvas, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        --inner.Right;
    }
    if (sides.Contains(sdBottom)) {
        Line(canvas, r.Left, r.Bottom - 1, r.Right, r.Bottom - 1);
        --inner.Bottom;
    }
}

// Draws `width` nested rings, each inside the last, by feeding each DrawSides result back in. With
// width 2 and all sides, {0,0,10,10} ends as inner {2,2,8,8}; width 0 draws nothing and leaves
// inner equal to r.
void DrawBevel(TCanvas& canvas, const TRect& r, TColor ulColor, TRect& inner, TSides sides, int width, TColor lrColor)
{
    inner = r;
    for (int i = 0; i < width; ++i) {
        TRect next;
        DrawSides(canvas, inner, ulColor, next, sides, lrColor);
        inner = next;
    }
}

namespace {

// The lowered, raised and button styles: an outer and an inner ring of two colours each.
void DrawTwoRings(TCanvas& canvas, const TRect& r, TFrameStyle style, TRect& inner, TSides sides)
{
    TRing outer{}, in{};
    switch (style) {
    case fsLowered: outer = {rtl::clBtnShadow, rtl::clBtnHighlight}, in = {rtl::clBtnText, rtl::cl3DLight}; break;
    case fsRaised: outer = {rtl::cl3DLight, rtl::clBtnText}, in = {rtl::clBtnHighlight, rtl::clBtnShadow}; break;
    case fsButtonDown: outer = {rtl::clBtnText, rtl::clBtnText}, in = {rtl::clBtnShadow, rtl::clBtnShadow}; break;
    // The default case serves fsButtonUp, the only other style DrawFrame sends here.
    default: outer = {rtl::clBtnHighlight, rtl::cl3DDkShadow}, in = {rtl::cl3DLight, rtl::clBtnShadow}; break;
    }
    // The inner ring starts where the outer one ended, so each drawn side loses two pixels in all.
    TRect middle;
    DrawBevel(canvas, r, outer.ul, middle, sides, 1, outer.lr);
    DrawBevel(canvas, middle, in.ul, inner, sides, 1, in.lr);
}

// Where one side ends without its neighbour, the corner pixels finish the two-tone line so
// that it does not look cut off.
void FinishGrooveCorners(TCanvas& canvas, const TRect& r, TSides sides, TColor c1, TColor c2)
{
    const bool left = sides.Contains(sdLeft), top = sides.Contains(sdTop);
    const bool right = sides.Contains(sdRight), bottom = sides.Contains(sdBottom);
    if (right)
        canvas.SetPixel(r.Right - 1, r.Top, c2);
    else if (top)
        canvas.SetPixel(r.Right - 1, r.Top, c1);
    if (bottom)
        canvas.SetPixel(r.Left, r.Bottom - 1, c2);
    else if (left)
        canvas.SetPixel(r.Left, r.Bottom - 1, c1);
    if (top && !left) canvas.SetPixel(r.Left, r.Top + 1, c2);
    if (left && !top) canvas.SetPixel(r.Left + 1, r.Top, c2);
    if (bottom && !right) canvas.SetPixel(r.Right - 1, r.Bottom - 2, c1);
    if (right && !bottom) canvas.SetPixel(r.Right - 2, r.Bottom - 1, c1);
}

// The groove and bump styles: two one-pixel lines of two tones, offset by a pixel.
void DrawGroove(TCanvas& canvas, const TRect& r, TFrameStyle style, TRect& inner, TSides sides)
{
    // fsBump swaps the two tones of fsGroove.
    const TColor c1 = style == fsGroove ? rtl::clBtnShadow : rtl::clBtnHighlight;
    const TColor c2 = style == fsGroove ? rtl::clBtnHighlight : rtl::clBtnShadow;
    FinishGrooveCorners(canvas, r, sides, c1, c2);
    TRect ignored;
    // Two lines per side: c2 lies one pixel inward at the left and top and at the outer edge at
    // the right and bottom, and c1 the other way round, which gives every side its two tones.
    DrawSides(canvas, {r.Left + 1, r.Top + 1, r.Right, r.Bottom}, c2, ignored, sides, c2);
    DrawSides(canvas, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, c1, ignored, sides, c1);
    // `inner` is not reset here; this relies on DrawFrame having set it to `r`, and it moves in
    // two pixels per drawn side.
    if (sides.Contains(sdLeft)) inner.Left += 2;
    if (sides.Contains(sdTop)) inner.Top += 2;
    if (sides.Contains(sdRight)) inner.Right -= 2;
    if (sides.Contains(sdBottom)) inner.Bottom -= 2;
}

}  // namespace

void DrawFrame(TCanvas& canvas, const TRect& r, TFrameStyle style, TRect& inner, TSides sides)
{
    // `inner` starts as `r`, so fsNone draws nothing and leaves the whole rectangle inside, and
    // DrawGroove can narrow it in place.
    inner = r;
    switch (style) {
    case fsNone: return;
    // fsFlat, fsStatus and fsPopup are single rings: one colour, then shadow above highlight, then
    // the reverse.
    case fsFlat: DrawSides(canvas, r, rtl::clWindowFrame, inner, sides, rtl::clWindowFrame); return;
    case fsStatus: DrawSides(canvas, r, rtl::clBtnShadow, inner, sides, rtl::clBtnHighlight); return;
    case fsPopup: DrawSides(canvas, r, rtl::clBtnHighlight, inner, sides, rtl::clBtnShadow); return;
    case fsLowered:
    case fsRaised:
    case fsButtonDown:
    case fsButtonUp: DrawTwoRings(canvas, r, style, inner, sides); return;
    case fsGroove:
    case fsBump: DrawGroove(canvas, r, style, inner, sides); return;
    }
}

// Draws in client coordinates from 0,0 over width by height. The two back-colour rings go on every
// side whatever `sides` holds, covering what the control painted at its edge, and then the frame's
// outer ring is drawn over them on the chosen sides. Only fsFlat takes frameColor; the other
// styles use their fixed system colours. The inner rectangle is not returned.
void DrawBorder(TCanvas& canvas, int width, int height, TSides sides, TColor frameColor, TColor backColor,
                TFrameStyle style)
{
    const TRect r{0, 0, width, height};
    TRect inner;
    DrawBevel(canvas, r, backColor, inner, kAllSides, 2, backColor);
    if (style == fsFlat)
        DrawSides(canvas, r, frameColor, inner, sides, frameColor);
    else
        DrawFrame(canvas, r, style, inner, sides);
}

// The font's measured line height plus two pixels.
int GetFontHeight(const classes::TFont& font) { return ui::MeasureFont(font).Metrics().Height + 2; }

// ---- The controller --------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TFcFrameController, classes::TComponent)
{
    using C = TFcFrameController;
    // These defaults are the same as the framed edit's frame defaults.
    p.Color("Color", &C::Color, &C::SetColor, rtl::clWindow);
    p.Boolean("FlatButtons", &C::FlatButtons, &C::SetFlatButtons, true);
    p.Color("FrameColor", &C::FrameColor, &C::SetFrameColor, rtl::clBtnShadow);
    p.Boolean("FrameFlat", &C::FrameFlat, &C::SetFrameFlat, false);
    p.Enumeration("FrameFlatStyle", FrameStyleInfo(), &C::FrameFlatStyle, &C::SetFrameFlatStyle, fsStatus);
    p.Enumeration("FrameFocusStyle", FrameStyleInfo(), &C::FrameFocusStyle, &C::SetFrameFocusStyle, fsLowered);
    p.Set("FrameSides", SideInfo(), &C::FrameSides, &C::SetFrameSides, kAllSides);
    p.Enumeration("FrameStyle", FrameStyleInfo(), &C::FrameStyle, &C::SetFrameStyle, fsFlat);
    // Written beside FrameFlat even when off: reading FrameFlat turns it on.
    p.Boolean("FrameVisible", &C::FrameVisible, &C::SetFrameVisible, false).NoDefault().Stored([](const C& c) {
        return c.FrameVisible() || c.FrameFlat();
    });
}

TFcFrameController::TFcFrameController(classes::TComponent* owner) : classes::TComponent(owner) {}

TFcFrameController::~TFcFrameController() = default;

void TFcFrameController::AddControl(ui::TControl* control)
{
    // Null and an already listed control are ignored; a new control gets every setting at once, so
    // it matches the controller as soon as it joins.
    if (control == nullptr || std::find(controls_.begin(), controls_.end(), control) != controls_.end()) return;
    controls_.push_back(control);
    UpdateControl(control, fwAll);
}

void TFcFrameController::RemoveControl(ui::TControl* control)
{
    // Removes every occurrence; a control that is not listed leaves the list unchanged.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

// Pushes setting `what` (every setting for fwAll) to each listed control; while updateCount_ is 1
// or more it pushes nothing, so those changes reach controls only through a later push.
void TFcFrameController::UpdateControls(int what)
{
    if (updateCount_ >= 1) return;
    // A copy: a control's setter may not change the list, but a copy costs nothing here.
    const std::vector<ui::TControl*> controls = controls_;
    for (ui::TControl* c : controls) UpdateControl(c, what);
}

namespace {

// Sets the control's property `name` when it is published with `kind` and can be written.
void SetByName(ui::TControl& control, const char* name, classes::TPropKind kind, const classes::TPropValue& value)
{
    const classes::TPropInfo* prop = control.ClassInfo().FindProperty(name);
    if (prop == nullptr || prop->Kind() != kind) return;
    // For enumerations and sets the type must be the very same TEnumInfo object, so a property
    // with this name but another enum type is skipped rather than given a value outside its range.
    if (kind == classes::TPropKind::Enumeration && prop->EnumInfo() != &FrameStyleInfo()) return;
    if (kind == classes::TPropKind::Set && prop->EnumInfo() != &SideInfo()) return;
    prop->Set(control, value);
}

}  // namespace

void TFcFrameController::UpdateControl(ui::TControl* control, int what)
{
    if (control == nullptr) return;
    // A control takes part only if it publishes a Boolean UseFrameController that is true; a
    // listed control without one is left untouched.
    const classes::TPropInfo* use = control->ClassInfo().FindProperty("UseFrameController");
    if (use == nullptr || use->Kind() != classes::TPropKind::Boolean) return;
    const classes::TPropValue on = use->Get(*control);
    if (!std::get<bool>(on)) return;
    using K = classes::TPropKind;
    // One property per fw constant; each value is boxed as the kind the property table expects:
    // colours and enums as 64-bit integers, sides as set bits.
    auto one = [&](int w) {
        switch (w) {
        case fwColor: SetByName(*control, "Color", K::Color, std::int64_t{color_}); break;
        case fwFlatButtons: SetByName(*control, "FlatButtons", K::Boolean, flatButtons_); break;
        case fwFrameColor: SetByName(*control, "FrameColor", K::Color, std::int64_t{frame_.color}); break;
        case fwFrameFlat: SetByName(*control, "FrameFlat", K::Boolean, frame_.flat); break;
        case fwFrameFlatStyle:
            SetByName(*control, "FrameFlatStyle", K::Enumeration, std::int64_t{frame_.flatStyle});
            break;
        case fwFrameFocusStyle:
            SetByName(*control, "FrameFocusStyle", K::Enumeration, std::int64_t{frame_.focusStyle});
            break;
        case fwFrameSides:
            SetByName(*control, "FrameSides", K::Set, classes::TSetBits{frame_.sides.Bits()});
            break;
        case fwFrameStyle: SetByName(*control, "FrameStyle", K::Enumeration, std::int64_t{frame_.style}); break;
        case fwFrameVisible: SetByName(*control, "FrameVisible", K::Boolean, frame_.visible); break;
        default: break;
        }
    };
    // fwAll walks every value from fwColor to fwFrameVisible; any other value sends just that
    // property, and a value outside the cases sends nothing.
    if (what == fwAll)
        for (int w = fwColor; w <= fwFrameVisible; ++w) one(w);
    else
        one(what);
}

// Once streaming is over, every listed control is brought in line with all the settings, whatever
// the setters pushed during loading.
void TFcFrameController::Loaded()
{
    classes::TComponent::Loaded();
    UpdateControls(fwAll);
}

// A control being freed leaves the list, so later pushes never reach it.
void TFcFrameController::Notification(classes::TComponent* component, classes::TOperation operation)
{
    classes::TComponent::Notification(component, operation);
    if (operation == classes::opRemove)
        if (auto* control = dynamic_cast<ui::TControl*>(component)) RemoveControl(control);
}

// Like every setter below, this does nothing for an unchanged value and otherwise pushes only its
// own property; the frame setters take "changed" from the answer of the TFrameSettings call.
void TFcFrameController::SetColor(TColor v)
{
    if (v == color_) return;
    color_ = v;
    UpdateControls(fwColor);
}

void TFcFrameController::SetFlatButtons(bool v)
{
    if (v == flatButtons_) return;
    flatButtons_ = v;
    UpdateControls(fwFlatButtons);
}

void TFcFrameController::SetFrameColor(TColor v)
{
    if (frame_.SetColor(v)) UpdateControls(fwFrameColor);
}

void TFcFrameController::SetFrameFlat(bool v)
{
    // Passes the loading state and a callback that turns FrameVisible on; the callback goes
    // through SetFrameVisible, so a visibility change it makes is pushed to controls as well.
    if (frame_.SetFlat(v, ComponentState().Contains(classes::csLoading), [this] { SetFrameVisible(true); }))
        UpdateControls(fwFrameFlat);
}

void TFcFrameController::SetFrameFlatStyle(TFrameStyle v)
{
    if (frame_.SetFlatStyle(v)) UpdateControls(fwFrameFlatStyle);
}

void TFcFrameController::SetFrameFocusStyle(TFrameStyle v)
{
    if (frame_.SetFocusStyle(v)) UpdateControls(fwFrameFocusStyle);
}

void TFcFrameController::SetFrameSides(TSides v)
{
    if (frame_.SetSides(v)) UpdateControls(fwFrameSides);
}

void TFcFrameController::SetFrameStyle(TFrameStyle v)
{
    if (frame_.SetStyle(v)) UpdateControls(fwFrameStyle);
}

void TFcFrameController::SetFrameVisible(bool v)
{
    if (frame_.SetVisible(v)) UpdateControls(fwFrameVisible);
}

// `current` is the control's own controller field, changed in place. The old controller forgets
// the control and drops the free notification. The field takes its new value before AddControl,
// which pushes every setting straight away, and FreeNotification lets the control hear when the
// new controller is freed.
void AttachFrameController(ui::TControl& control, TFcFrameController*& current, TFcFrameController* next)
{
    if (current == next) return;
    if (current != nullptr) {
        current->RemoveControl(&control);
        control.RemoveFreeNotification(current);
    }
    current = next;
    if (next != nullptr) {
        next->FreeNotification(&control);
        next->AddControl(&control);
    }
}

}  // namespace framedctrls

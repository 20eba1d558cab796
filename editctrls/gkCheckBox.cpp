/*
 * Implements a check box that paints itself, its Indents object, a data-aware variant bound to a
 * field through a field data link, and the lists of published properties. User input reaches
 * Toggle either from a left mouse-up over the glyph or box, or from a Space key-up that follows
 * its own key-down. Toggle goes through SetState, which repaints and calls Click unless the form
 * is loading. In the data-aware box, Toggle first puts the link into edit mode. The link's
 * OnDataChange reads the field back through GetState and SetState, and OnUpdateData writes the
 * state into the field. Leaving the control posts a pending change. A field's text is matched
 * against ";"-separated spellings of the checked and unchecked values.
 */
#include "editctrls/gkCheckBox.h"

#include <algorithm>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/CellEditorHost.h"
#include "gkshared/GridPaintOptions.h"
#include "gkshared/GridRoutines.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"

namespace editctrls {

namespace {

// Each ";"-separated part of `values` in turn, until `visit` answers true.
template <class F>
bool AnySpelling(std::string_view values, F visit)
{
    // Each part is passed without its ";". For example, "Y;Yes" visits "Y" and then "Yes". An
    // empty string visits one empty part, and a trailing ";" adds an empty last part: "Y;" visits
    // "Y" and then "".
    std::size_t start = 0;
    while (true) {
        const std::size_t end = values.find(';', start);
        // When no ";" is left, substr with npos takes the rest of the string as the last part.
        if (visit(values.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)))
            return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace

// Built once, on the first call. It names the two values of the published Alignment property,
// listed by this file with taRightJustify as its default.
const classes::TEnumInfo& LeftRightInfo()
{
    static const classes::TEnumInfo info{"TLeftRight", {"taLeftJustify", "taRightJustify"}};
    return info;
}

// The old source is read before SetDataSource replaces it, so gkReferTo is given both the old and
// the new source.
void gkSetLinkSource(classes::TComponent& self, db::TFieldDataLink& link, db::TDataSource* source)
{
    db::TDataSource* old = link.DataSource();
    gkReferTo(self, old, source);
    link.SetDataSource(source);
}

// The checked spellings are tried first, so a text found in both lists counts as checked. With
// "True;T;1" and "False;F;0", the text "1" gives cbChecked, "0" gives cbUnchecked and "x" gives
// noMatch.
TCheckBoxState gkStateOfText(std::string_view text, std::string_view checkedValues, std::string_view uncheckedValues,
                             TCheckBoxState noMatch)
{
    const auto same = [text](std::string_view spelling) { return rtl::SameText(std::string(spelling), std::string(text)); };
    if (AnySpelling(checkedValues, same)) return ui::cbChecked;
    if (AnySpelling(uncheckedValues, same)) return ui::cbUnchecked;
    return noMatch;
}

// Takes the text up to the first ";", or the whole string when there is none: "True;T" gives
// "True". UpdateData writes this spelling into a text field.
std::string gkFirstSpelling(std::string_view values) { return std::string(values.substr(0, values.find(';'))); }

// ---- Indents --------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkWinButtonIndents, classes::TPersistent)
{
    using C = TgkWinButtonIndents;
    p.Integer("ButtonX", &C::ButtonX, &C::SetButtonX, 0);
    p.Integer("ButtonY", &C::ButtonY, &C::SetButtonY, 0);
    p.Integer("TextX", &C::TextX, &C::SetTextX, 0);
    p.Integer("TextY", &C::TextY, &C::SetTextY, 0);
}

// The four offsets are copied directly rather than through Set, so OnChange and the repaint run
// once for the whole copy. A source of any other class goes to TPersistent::Assign.
void TgkWinButtonIndents::Assign(const classes::TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TgkWinButtonIndents*>(&source)) {
        buttonX_ = other->buttonX_;
        buttonY_ = other->buttonY_;
        textX_ = other->textX_;
        textY_ = other->textY_;
        if (OnChange) OnChange();
        if (control_ != nullptr) control_->Invalidate();
        return;
    }
    classes::TPersistent::Assign(source);
}

// An unchanged value returns early, so OnChange fires and the control repaints only on a real
// change.
void TgkWinButtonIndents::Set(int& field, int v)
{
    if (field == v) return;
    field = v;
    if (OnChange) OnChange();
    if (control_ != nullptr) control_->Invalidate();
}

// ---- The check box --------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkCustomCheckBox, ui::TCustomControl)
{
    using C = TgkCustomCheckBox;
    // The constructor makes the box a tab stop: the published default says so, or a box a
    // form took off the tab order would come back on it.
    p.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    ui::PublishStored(p, ui::TStoredProp::Ctl3D);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::DragKind);
}

TgkCustomCheckBox::TgkCustomCheckBox(classes::TComponent* owner)
    : ui::TCustomControl(owner), frame_(this), indents_(this)
{
    // Keeps the current position and gives the box its default size of 97 by 17.
    SetBounds(Left(), Top(), 97, 17);
}

TgkCustomCheckBox::~TgkCustomCheckBox()
{
    // Notification clears images_ when the list is freed, so a list still set here is alive and
    // its free notification can be dropped.
    if (images_ != nullptr) images_->RemoveFreeNotification(this);
}

void TgkCustomCheckBox::SetState(TCheckBoxState s)
{
    // Returning on an unchanged state means Click runs only on a real change. While Loading(), the
    // state is set without calling Click.
    if (s == state_) return;
    state_ = s;
    // With a dynamic caption, the caption follows the state: the checked or unchecked display
    // value, and an empty caption for grayed.
    if (dynamicCaption_) SetCaption(s == ui::cbChecked ? DisplayValueChecked() : s == ui::cbUnchecked ? DisplayValueUnchecked() : std::string());
    Invalidate();
    if (!Loading()) Click();
}

void TgkCustomCheckBox::SetAlignment(classes::TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void TgkCustomCheckBox::Toggle()
{
    // Read-only stops toggling here. The cycle runs unchecked, checked, then grayed when
    // AllowGrayed is set (otherwise unchecked), and grayed goes back to unchecked.
    if (readOnly_) return;
    switch (state_) {
    case ui::cbUnchecked: SetState(ui::cbChecked); break;
    case ui::cbChecked: SetState(allowGrayed_ ? ui::cbGrayed : ui::cbUnchecked); break;
    case ui::cbGrayed: SetState(ui::cbUnchecked); break;
    }
}

void TgkCustomCheckBox::SetValueChecked(const std::string& v)
{
    valueChecked_ = v;
    // DataChange re-reads the state, so a bound box judges its field against the new spellings at
    // once.
    DataChange();
    Invalidate();
}

void TgkCustomCheckBox::SetValueUnchecked(const std::string& v)
{
    valueUnchecked_ = v;
    DataChange();
    Invalidate();
}

void TgkCustomCheckBox::SetDisplayValueChecked(const std::string& v)
{
    displayChecked_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetDisplayValueUnchecked(const std::string& v)
{
    displayUnchecked_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetShowFocusRect(bool v)
{
    showFocusRect_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetDynamicCaption(bool v)
{
    dynamicCaption_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetImages(ui::TImageList* images)
{
    gkReferTo(*this, images_, images);
    Invalidate();
}

void TgkCustomCheckBox::SetWordWrap(bool v)
{
    wordWrap_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetShowAsButton(bool v)
{
    showAsButton_ = v;
    Invalidate();
}

void TgkCustomCheckBox::SetNullAndBlankState(TCheckBoxState s)
{
    nullAndBlankState_ = s;
    // A null field maps to this state, so the state is read again.
    DataChange();
}

void TgkCustomCheckBox::SetShowText(bool v)
{
    showText_ = v;
    Invalidate();
}

void TgkCustomCheckBox::Notification(classes::TComponent* component, classes::TOperation operation)
{
    ui::TCustomControl::Notification(component, operation);
    if (operation == classes::opRemove && component == images_) images_ = nullptr;
}

// Answers the stored state. The data-aware box overrides this to read the field.
TCheckBoxState TgkCustomCheckBox::GetState() { return state_; }

bool TgkCustomCheckBox::TransparentWindow() const
{
    // Uses the same transparency test that PaintBackground applies before filling.
    return !FillsBackground() || (frame_.IsFrameEnabled() && frame_.Transparent() && (AlwaysTransparent || !Focused()));
}

std::string TgkCustomCheckBox::GetDisplayText()
{
    // A copy being painted takes its text from GetState, which the data-aware box reads from the
    // field, rather than from the caption, which follows the live state_. A grayed state has no
    // text.
    if (dynamicCaption_ && PaintingCopy()) {
        switch (GetState()) {
        case ui::cbChecked: return DisplayValueChecked();
        case ui::cbUnchecked: return DisplayValueUnchecked();
        case ui::cbGrayed: return {};
        }
    }
    return Caption();
}

// ---- Layout ------------------------------------------------------------------------------------

ui::TRect TgkCustomCheckBox::CalcGlyphRect()
{
    // The glyph is 13 by 13 unless the image list has images. The margin grows by 1 inside a grid
    // and is at least 3 with a frame. Example with the default position, width 97, height 17 and m
    // = 1: hw = 6 and cx = 97 - 1 - 6 - 2 = 88, giving the rect {82, 2, 95, 15}.
    int w = 13, h = 13;
    if (const ui::TImageList* images = GetImages(); images != nullptr && images->Count() > 0) {
        w = images->Width();
        h = images->Height();
    }
    const int hw = w / 2, hh = h / 2;
    int m = GlyphLeftMargin() + indents_.ButtonX() + 1;
    if (gkshared::gkIsInGrid(this)) ++m;
    if (frame_.IsFrameEnabled()) m = std::max(m, 3);
    int cx = 0;
    switch (GlyphPosition()) {
    case 1: cx = m + hw; break;
    case 2: cx = (ClientWidth() - hw) / 2; break;
    default: cx = ClientWidth() - m - hw - 2; break;
    }
    const int cy = Height() / 2;
    return {cx - hw, cy - hh + indents_.ButtonY(), cx + hw + 1, cy + hh + 1 + indents_.ButtonY()};
}

ui::TRect TgkCustomCheckBox::CalcTextRect(ui::TCanvas& canvas)
{
    const ui::TRect glyph = CalcGlyphRect();
    int t = indents_.TextX();
    if (frame_.IsFrameEnabled()) t = std::max(t, 3);
    const int shift = TextShift();
    // With the glyph on the left (position 1), the text runs from past the glyph to the right
    // edge. Otherwise it runs from the left indent to the glyph.
    ui::TRect r = GlyphPosition() == 1 ? ui::TRect{glyph.Right + 4 + t + shift, 0, ClientWidth(), ClientHeight()}
                                       : ui::TRect{t + 2, 0, glyph.Left - shift, ClientHeight()};
    std::string text = Caption();
    // Measuring the wider of the two display values keeps the text rect from moving when the state
    // flips.
    if (dynamicCaption_) {
        const std::string& a = DisplayValueChecked();
        const std::string& b = DisplayValueUnchecked();
        text = canvas.TextWidth(a) >= canvas.TextWidth(b) ? a : b;
    }
    unsigned flags = ui::DT_CALCRECT | ui::DT_NOPREFIX;
    if (wordWrap_) flags |= ui::DT_WORDBREAK;
    ui::TRect measured = r;
    // DT_CALCRECT measures without drawing. Empty text is measured as " ", so the rect keeps a
    // line's height.
    canvas.DrawText(text.empty() ? std::string_view(" ") : std::string_view(text), measured, flags);
    const int height = measured.Height();
    int top = (ClientHeight() - height) / 2 + indents_.TextY();
    // Moved down one pixel when the hosting grid draws row lines.
    if (const auto* g = gkshared::gkCellEditorHost(this); g != nullptr && g->RowLinesOption())
        ++top;
    return {r.Left, top, std::min(measured.Right, r.Right), top + height};
}

bool TgkCustomCheckBox::IsMouseOverGlyph(bool pressed)
{
    // Reads the current cursor position rather than a mouse event's point, and answers false
    // whenever `pressed` is false.
    if (!pressed) return false;
    ui::TRect g = CalcGlyphRect();
    const ui::TPoint local = ScreenToClient(ui::GetCursorPos());
    return g.Contains(local);
}

bool TgkCustomCheckBox::OverFocusedGridCell() const
{
    const auto* g = gkshared::gkCellEditorHost(this);
    // Only the editor the grid has placed over its current cell counts, and only while the grid or
    // the box has focus. This is the only way the highlight gets its grid host.
    return g != nullptr && !PaintingCopy() && g->PlacedControl() == this &&
           (g->HasFocus() || Focused());
}

// ---- Painting ----------------------------------------------------------------------------------

void TgkCustomCheckBox::Paint() { PaintTo(*Canvas()); }

void TgkCustomCheckBox::DrawGlyph(ui::TCanvas& canvas, const ui::TRect& glyph, TCheckBoxState state)
{
    // A nonzero GlyphKind sets the frame style. Otherwise the checked state uses the check style
    // and the other states use the three-state style.
    unsigned flags = GlyphKind();
    if (flags == 0) flags = state == ui::cbChecked ? ui::DFCS_BUTTONCHECK : ui::DFCS_BUTTON3STATE;
    if (state == ui::cbChecked || (state == ui::cbGrayed && GlyphKind() == 0)) flags |= ui::DFCS_CHECKED;
    // Shown pushed while the left button is down on the glyph or Space is held, but never in a
    // painted copy.
    const bool pushed = mouseDownOnGlyph_ || spacePressed_;
    if (pushed && !PaintingCopy()) flags |= ui::DFCS_PUSHED;
    if (!Enabled()) flags |= ui::DFCS_INACTIVE;
    const ui::TImageList* images = GetImages();
    // Image 0 is unchecked, 1 is checked and 2 is grayed. The list must hold the state's index, so
    // a grayed box with a two-image list falls back to the drawn box below.
    const int index = state == ui::cbChecked ? 1 : state == ui::cbGrayed ? 2 : 0;
    if (images != nullptr && images->Count() > index) {
        if (framedGlyph_) {
            auto saved = canvas.SaveScope();
            canvas.Brush()->SetStyle(ui::bsSolid);
            canvas.Brush()->SetColor(rtl::clWhite);
            canvas.Pen()->SetColor(rtl::clBlack);
            canvas.Pen()->SetStyle(ui::psSolid);
            // A white box one pixel outside the glyph on every side.
            canvas.Rectangle({glyph.Left - 1, glyph.Top - 1, glyph.Right + 1, glyph.Bottom + 1});
        }
        if (showAsButton_) {
            // The button face is two pixels outside the glyph and takes only the pushed and
            // inactive flags from the glyph's flags.
            unsigned push = ui::DFCS_BUTTONPUSH | (flags & (ui::DFCS_PUSHED | ui::DFCS_INACTIVE));
            ui::DrawFrameControl(canvas, {glyph.Left - 2, glyph.Top - 2, glyph.Right + 2, glyph.Bottom + 2}, ui::DFC_BUTTON, push);
        }
        ui::TBitmap image(images->Width(), images->Height());
        // The list's pixels carry their own transparency (alpha).
        image.Pixels() = images->Image(index);
        canvas.Draw(glyph.Left, glyph.Top, image);
        return;
    }
    // Too few images for this state: the drawn box.
    {
        // The brush settings last only for this block, before the frame control is drawn over the
        // filled area.
        auto saved = canvas.SaveScope();
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.Brush()->SetColor(rtl::clBtnFace);
        canvas.FillRect(glyph);
    }
    ui::DrawFrameControl(canvas, glyph, ui::DFC_BUTTON, flags);
}

rtl::TColor TgkCustomCheckBox::PaintBackground(ui::TCanvas& canvas, bool highlight)
{
    // Answers the font colour the text is to use. When the box is transparent, or neither fills
    // its background nor is highlighted, nothing is painted.
    rtl::TColor fontColor = Font()->Color();
    const bool focused = Focused();
    const bool transparent = frame_.IsFrameEnabled() && frame_.Transparent() && (AlwaysTransparent || !focused);
    if (transparent || !(FillsBackground() || highlight)) return fontColor;
    rtl::TColor brush = HeldBackground() != rtl::clNone ? HeldBackground() : Color();
    // A framed, opaque box without focus paints in the frame's NonFocusColor when one is set.
    if (frame_.IsFrameEnabled() && !frame_.Transparent() && !focused && frame_.NonFocusColor != rtl::clNone)
        brush = frame_.NonFocusColor;
    if (highlight) {
        brush = rtl::clHighlight;
        fontColor = rtl::clHighlightText;
        // highlight comes only from OverFocusedGridCell, which needs a host, so g is not null
        // here.
        auto* g = gkshared::gkCellEditorHost(this);
        if (g->PaintOptions() != nullptr && g->PaintOptions()->ActiveRecordColor() != rtl::clNone)
            brush = g->PaintOptions()->ActiveRecordColor();
        // The grid's cell colours have the last word over a field's highlighted cell.
        if (db::TField* field = GetField()) {
            // The canvas is seeded with the highlight colours so CalcCellColors adjusts them, and
            // the result is read back from the canvas.
            canvas.Brush()->SetColor(brush);
            canvas.Font()->SetColor(fontColor);
            g->CalcCellColors(field, ui::TGridDrawState{ui::gdSelected, ui::gdFocused}, true, canvas.Font(),
                              canvas.Brush());
            brush = canvas.Brush()->Color();
            fontColor = canvas.Font()->Color();
        }
    }
    canvas.Brush()->SetStyle(ui::bsSolid);
    canvas.Brush()->SetColor(brush);
    canvas.FillRect(ClientRect());
    return fontColor;
}

void TgkCustomCheckBox::PaintText(ui::TCanvas& canvas, rtl::TColor fontColor)
{
    // A framed box without focus takes the frame's non-focus font colour, or the transparent
    // variant of it, when one is set.
    const bool copy = PaintingCopy();
    const bool focused = Focused();
    const std::string text = GetDisplayText();
    if (!focused && !copy && frame_.IsFrameEnabled()) {
        const rtl::TColor c = frame_.Transparent() ? frame_.NonFocusTransparentFontColor : frame_.NonFocusFontColor;
        if (c != rtl::clNone) fontColor = c;
    }
    ui::TRect r = CalcTextRect(canvas);
    unsigned flags = ui::DT_NOPREFIX | ui::DT_LEFT;
    if (wordWrap_) flags |= ui::DT_WORDBREAK;
    canvas.Brush()->SetStyle(ui::bsClear);
    if (!Enabled()) {
        // Engraved: a highlight copy one pixel right and down under the shadow-coloured text.
        ui::TRect shadow{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
        canvas.Font()->SetColor(rtl::clBtnHighlight);
        canvas.DrawText(text, shadow, flags);
        fontColor = rtl::clBtnShadow;
    }
    canvas.Font()->SetColor(fontColor);
    canvas.DrawText(text, r, flags);
    // The focus rect needs focus, the ShowFocusRect option and some text, or a dynamic caption. It
    // is one pixel wider on the left and on the right, and the right edge stays within the client
    // area.
    if (focused && showFocusRect_ && (!text.empty() || dynamicCaption_) && !copy) {
        const ui::TRect f{r.Left - 1, r.Top, std::min(r.Right + 1, ClientRect().Right), r.Bottom};
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.DrawFocusRect(f);
    }
}

void TgkCustomCheckBox::PaintTo(ui::TCanvas& canvas)
{
    // A copy keeps the font colour and skips the background. Its glyph uses GetState, the field's
    // state in the data-aware box, while the live box draws state_.
    const bool copy = PaintingCopy();
    const bool highlight = OverFocusedGridCell();
    auto saved = canvas.SaveScope();
    canvas.SetFont(*Font());
    // 1. Background (a grid's copy stands on the cell the grid painted).
    const rtl::TColor fontColor = copy ? Font()->Color() : PaintBackground(canvas, highlight);
    // 2. Glyph.
    const ui::TRect glyph = CalcGlyphRect();
    if (!IsGlyphHidden()) DrawGlyph(canvas, glyph, copy ? GetState() : state_);
    DrawBesideGlyph(canvas, glyph);
    // 3. Text.
    if (showText_) PaintText(canvas, fontColor);
    // 4. The current cell of a focused grid.
    if (highlight && Focused() && !gkshared::gkIsDesigning(this)) gkshared::gkDrawFocusFrame(canvas, ClientRect());
}

// ---- Input ---------------------------------------------------------------------------------

bool TgkCustomCheckBox::WantsKey(ui::TKey key) const
{
    // Escape is claimed so KeyDown sees it and can undo an edit or hand the key to a grid.
    if (key == ui::VK_ESCAPE) return true;
    return ui::TCustomControl::WantsKey(key);
}

bool TgkCustomCheckBox::HandToGrid(ui::TKey& key, ui::TShiftState shift)
{
    // Does nothing when the parent is not a grid or a change is pending. The key is zeroed so the
    // base KeyDown ignores it, and it is sent to the grid only if the grid actually took focus.
    auto* g = dynamic_cast<ui::TCustomGrid*>(Parent());
    if (g == nullptr || modified_) return false;
    const ui::TKey k = key;
    key = 0;
    g->SetFocus();
    if (g->Focused()) g->Perform(ui::WM_KEYDOWN, k, static_cast<std::intptr_t>(shift.Bits()));
    return true;
}

void TgkCustomCheckBox::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // Backspace and Space enter edit mode. Space only marks the glyph pushed here; the toggle
    // comes at key-up.
    switch (key) {
    case ui::VK_BACK: EnterEdit(); break;
    case ui::VK_SPACE:
        EnterEdit();
        spacePressed_ = true;
        Invalidate();
        break;
    // The first Escape after a change undoes it and stays with the box. An Escape with nothing to
    // undo goes to the grid and skips the base KeyDown. wasModified is kept because modified_ is
    // cleared before HandToGrid checks it.
    case ui::VK_ESCAPE: {
        const bool wasModified = modified_;
        ResetLink();
        modified_ = false;
        if (!wasModified && HandToGrid(key, shift)) return;
        break;
    }
    default: break;
    }
    ui::TCustomControl::KeyDown(key, shift);
}

void TgkCustomCheckBox::KeyUp(ui::TKey& key, ui::TShiftState shift)
{
    if (key == ui::VK_SPACE) {
        // Toggles only when this box saw the Space key-down, so a key-up without a key-down here
        // does nothing.
        const bool toggle = spacePressed_;
        spacePressed_ = false;
        Invalidate();
        if (toggle) Toggle();
    }
    ui::TCustomControl::KeyUp(key, shift);
}

void TgkCustomCheckBox::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (button == ui::mbLeft) {
        if (CanFocus() && !Focused()) SetFocus();
        ui::TRect g = CalcGlyphRect();
        // Records whether the press began on the glyph. DrawGlyph uses this to show the glyph
        // pushed.
        mouseDownOnGlyph_ = g.Contains({x, y});
        Invalidate();
    }
    ui::TCustomControl::MouseDown(button, shift, x, y);
}

void TgkCustomCheckBox::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (button == ui::mbLeft) {
        mouseDownOnGlyph_ = false;
        Invalidate();
        bool toggle = false;
        // In a grid, only a release within 3 pixels of the glyph toggles. A checked
        // TgkExpandButton descendant without focus ignores the click. Outside a grid, any release
        // within the client area toggles, wherever the press began.
        if (gkshared::gkIsInGrid(this)) {
            const ui::TRect g = CalcGlyphRect();
            toggle = ui::TRect{g.Left - 3, g.Top - 3, g.Right + 3, g.Bottom + 3}.Contains({x, y});
            if (InheritsFrom("TgkExpandButton") && Checked() && !Focused()) toggle = false;
        } else {
            toggle = ClientRect().Contains({x, y});
        }
        if (toggle) Toggle();
    }
    ui::TCustomControl::MouseUp(button, shift, x, y);
}

void TgkCustomCheckBox::DoMouseEnter()
{
    mouseInside_ = true;
    if (OnMouseEnter) OnMouseEnter(this);
    // Only a framed box looks different under the mouse, so only a framed box repaints.
    if (frame_.IsFrameEnabled() && !PaintingCopy()) Invalidate();
}

void TgkCustomCheckBox::DoMouseLeave()
{
    mouseInside_ = false;
    if (OnMouseLeave) OnMouseLeave(this);
    if (frame_.IsFrameEnabled() && !PaintingCopy()) Invalidate();
}

void TgkCustomCheckBox::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    case ui::WM_PAINT:
        // A nonzero WParam carries the canvas to paint into, and PaintTo draws there instead of on
        // the control.
        if (m.WParam != 0) {
            PaintTo(*reinterpret_cast<ui::TCanvas*>(m.WParam));
            return;
        }
        break;
    case ui::CM_MOUSEENTER:
        ui::TCustomControl::Dispatch(m);
        DoMouseEnter();
        return;
    case ui::CM_MOUSELEAVE:
        ui::TCustomControl::Dispatch(m);
        DoMouseLeave();
        return;
    case ui::CM_ENTER:
        ui::TCustomControl::Dispatch(m);
        Invalidate();
        return;
    case ui::WM_ERASEBKGND:
        // PaintTo fills what it fills itself.
        m.Result = 1;
        return;
    case ui::CM_EXIT:
        // ExitControl runs first. If posting fails it rethrows, so the rest of the exit handling
        // is skipped.
        ExitControl();
        spacePressed_ = false;
        Invalidate();
        break;
    default: break;
    }
    ui::TCustomControl::Dispatch(m);
}

// ---- The data-aware check box ------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDBCustomCheckBox, TgkCustomCheckBox) {}

TgkDBCustomCheckBox::TgkDBCustomCheckBox(classes::TComponent* owner)
    : TgkCustomCheckBox(owner), link_(std::make_unique<db::TFieldDataLink>())
{
    // The link's events are routed to DataChange, which reads the field, and UpdateData, which
    // writes it.
    link_->SetControl(this);
    link_->OnDataChange = [this](db::TFieldDataLink*) { DataChange(); };
    link_->OnUpdateData = [this](db::TFieldDataLink*) { UpdateData(); };
}

TgkDBCustomCheckBox::~TgkDBCustomCheckBox()
{
    if (DataSource() != nullptr) DataSource()->RemoveFreeNotification(this);
    // Detaches from the source, so the link no longer points at a source this box is leaving.
    link_->SetDataSource(nullptr);
}

db::TDataSource* TgkDBCustomCheckBox::DataSource() const { return link_->DataSource(); }

void TgkDBCustomCheckBox::SetDataSource(db::TDataSource* source)
{
    // Setting the same source again does nothing. A new source is followed by a fresh read of the
    // field.
    if (source == DataSource()) return;
    gkSetLinkSource(*this, *link_, source);
    DataChange();
}

const std::string& TgkDBCustomCheckBox::DataField() const { return link_->FieldName(); }

void TgkDBCustomCheckBox::SetDataField(const std::string& name)
{
    link_->SetFieldName(name);
    DataChange();
}


bool TgkDBCustomCheckBox::ExecuteAction(classes::TBasicAction* action)
{
    // The box's own handling comes first, and the link is asked only when the box did not handle
    // the action.
    return TgkCustomCheckBox::ExecuteAction(action) || link_->ExecuteAction(action);
}

bool TgkDBCustomCheckBox::UpdateAction(classes::TBasicAction* action)
{
    return TgkCustomCheckBox::UpdateAction(action) || link_->UpdateAction(action);
}

void TgkDBCustomCheckBox::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomCheckBox::Notification(component, operation);
    // When the data source is freed, the link lets go of it.
    if (operation == classes::opRemove && component == DataSource()) link_->SetDataSource(nullptr);
}

db::TField* TgkDBCustomCheckBox::GetField() const { return link_->Field(); }

// Counts as bound only with both a data source and a field name. Otherwise Toggle behaves as the
// plain box.
bool TgkDBCustomCheckBox::Bound() const { return DataSource() != nullptr && !DataField().empty(); }

TCheckBoxState TgkDBCustomCheckBox::GetState()
{
    db::TField* f = GetField();
    // Without a field, the stored state stands. A null field gives NullAndBlankState, and a
    // Boolean field gives its value. Any other field's text is matched, and text matching neither
    // list also gives NullAndBlankState: with the default "True" and "False" spellings, the text
    // "yes" gives cbUnchecked.
    if (f == nullptr) return State();
    if (f->IsNull()) return NullAndBlankState();
    if (dynamic_cast<db::TBooleanField*>(f) != nullptr) return f->AsBoolean() ? ui::cbChecked : ui::cbUnchecked;
    return gkStateOfText(f->AsString(), ValueChecked(), ValueUnchecked(), NullAndBlankState());
}

void TgkDBCustomCheckBox::DataChange()
{
    SetState(GetState());
    // The modified flag is cleared only while the data set is browsing, so re-reading during an
    // edit keeps the flag.
    if (DataSource() != nullptr && DataSource()->State() == db::dsBrowse) SetModifiedFlag(false);
}

void TgkDBCustomCheckBox::UpdateData()
{
    db::TField* f = GetField();
    if (f == nullptr) return;
    // Grayed clears the field to null. A Boolean field gets Checked(), and any other field gets
    // the first spelling of the matching list.
    if (State() == ui::cbGrayed)
        f->Clear();
    else if (dynamic_cast<db::TBooleanField*>(f) != nullptr)
        f->SetAsBoolean(Checked());
    else
        f->SetAsString(gkFirstSpelling(Checked() ? ValueChecked() : ValueUnchecked()));
}

void TgkDBCustomCheckBox::Toggle()
{
    if (!Bound()) {
        TgkCustomCheckBox::Toggle();
        return;
    }
    // A read-only field or data set refuses quietly: the state stays.
    if (ReadOnly() || !link_->CanModify() || !link_->Edit()) return;
    TgkCustomCheckBox::Toggle();
    link_->SetModified();
    SetModifiedFlag(true);
}

// Answers whether the link is now in edit mode. It needs a bound, writable box whose link can
// modify and agrees to edit.
bool TgkDBCustomCheckBox::EnterEdit() { return Bound() && !ReadOnly() && link_->CanModify() && link_->Edit(); }

void TgkDBCustomCheckBox::ResetLink() { link_->Reset(); }

void TgkDBCustomCheckBox::ExitControl()
{
    // Posts only a bound box with a pending change. On failure, focus returns to the box and the
    // exception passes on.
    if (!Bound() || !link_->Modified()) return;
    try {
        link_->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
}

void TgkDBCustomCheckBox::Dispatch(ui::TMessage& m)
{
    if (m.Msg == CM_GETDATALINK) {
        // Answers a data-link query with the pointer to this box's link in Result.
        m.Result = reinterpret_cast<std::intptr_t>(link_.get());
        return;
    }
    TgkCustomCheckBox::Dispatch(m);
}

// ---- Published --------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkCheckBox, TgkDBCustomCheckBox)
{
    using C = TgkCheckBox;
    p.Boolean(
        "AlwaysTransparent", [](const C& c) { return c.AlwaysTransparent; }, [](C& c, bool v) { c.AlwaysTransparent = v; },
        false);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    p.Boolean("DynamicCaption", &C::DynamicCaption, &C::SetDynamicCaption, false);
    // The default spellings are "True" and "False", which a text field is matched against and
    // written with.
    p.String("ValueChecked", &C::ValueChecked, &C::SetValueChecked, "True");
    p.String("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked, "False");
    p.String("DisplayValueChecked", &C::DisplayValueChecked, &C::SetDisplayValueChecked)
        .Stored(&C::DisplayValueCheckedSet);
    p.String("DisplayValueUnchecked", &C::DisplayValueUnchecked, &C::SetDisplayValueUnchecked)
        .Stored(&C::DisplayValueUncheckedSet);
    p.Boolean("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect, true);
    p.Enumeration("NullAndBlankState", ui::CheckBoxStateInfo(), &C::NullAndBlankState, &C::SetNullAndBlankState,
                  ui::cbUnchecked);
    p.Object("Indents", [](const C& c) { return const_cast<C&>(c).Indents(); });
    p.Enumeration("Alignment", LeftRightInfo(), &C::Alignment, &C::SetAlignment, classes::taRightJustify);
    p.Boolean("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false);
    p.String("Caption", &C::Caption, &C::SetCaption);
    p.Boolean("Checked", &C::Checked, &C::SetChecked, false);
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Component<ui::TImageList>("Images", &C::Images, &C::SetImages);
    p.Boolean("ShowText", &C::ShowText, &C::SetShowText, true);
    p.Enumeration("State", ui::CheckBoxStateInfo(), &C::State, &C::SetState, ui::cbUnchecked);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    p.Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
    // The names in this list are the published properties and events of TgkCheckBox.
    p.PublishOnly({"AlwaysTransparent", "Frame", "DynamicCaption", "ValueChecked", "ValueUnchecked",
                   "DisplayValueChecked", "DisplayValueUnchecked", "ShowFocusRect", "NullAndBlankState", "Indents",
                   "Action", "Alignment", "AllowGrayed", "Anchors", "BiDiMode", "Caption", "Checked", "Color",
                   "Constraints", "Ctl3D", "DataField", "DataSource", "DragCursor", "DragKind", "DragMode", "Enabled",
                   "Font", "Images", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
                   "PopupMenu", "ShowHint", "ShowText", "State", "TabOrder", "TabStop", "Visible", "OnClick",
                   "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
                   "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter",
                   "OnMouseLeave", "OnStartDock", "OnStartDrag", "ReadOnly"});
}

}  // namespace editctrls

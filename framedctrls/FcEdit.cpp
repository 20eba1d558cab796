/*
 * An edit that paints a frame over its own edge, switches a flat frame with focus and hover, takes
 * frame settings from a TFcFrameController and can turn Enter into Tab. The frame setters store
 * values in frame_ and repaint only when TFrameSettings reports a change; PaintOver draws the
 * frame from those values after the edit has painted. Focus and mouse messages in Dispatch update
 * focused_ and mouseOver_ and then the flat frame. Enter is swallowed in KeyDown or KeyPress, and
 * the focus moves later through a message the edit posts to itself.
 */
#include "framedctrls/FcEdit.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

namespace framedctrls {

namespace {

// Names for the two alignments that Alignment accepts.
const classes::TEnumInfo& LeftRightInfo()
{
    static const classes::TEnumInfo info{"TLeftRight", {"taLeftJustify", "taRightJustify"}};
    return info;
}

// A message the edit posts to itself: Enter was taken, move the focus as Tab does.
constexpr unsigned kEditTabOnEnter = ui::WM_USER + 0x0F01;

}  // namespace

GW_IMPLEMENT_CLASS(TFcCustomEdit, ui::TEdit)
{
    using C = TFcCustomEdit;
    // Color and the frame properties are written only when no controller is set, since a
    // controller supplies them.
    p.Color("Color", &C::EditColor, &C::SetEditColor, rtl::clWindow).Stored(&C::FrameStored);
    p.Enumeration("Alignment", LeftRightInfo(), &C::Alignment, &C::SetAlignment, ui::taLeftJustify);
    p.Boolean("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true);
    p.Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
    p.Enumeration("CharCase", ui::EditCharCaseInfo(), &C::CharCase, &C::SetCharCase, ui::ecNormal);
    p.Boolean("HideSelection", &C::HideSelection, &C::SetHideSelection, true);
    p.Boolean("OEMConvert", &C::OEMConvert, &C::SetOEMConvert, false);
    p.Enumeration("ImeMode", ui::ImeModeInfo(), &C::ImeMode, &C::SetImeMode, ui::imDontCare);
    p.String("ImeName", &C::ImeName, &C::SetImeName);
    p.Boolean("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter, false);
    p.Color("FrameColor", &C::FrameColor, &C::SetFrameColor, rtl::clBtnShadow).Stored(&C::FrameStored);
    p.Component<TFcFrameController>("FrameController", &C::FrameController, &C::SetFrameController);
    p.Boolean("FrameFlat", &C::FrameFlat, &C::SetFrameFlat, false).Stored(&C::FrameStored);
    p.Enumeration("FrameFlatStyle", FrameStyleInfo(), &C::FrameFlatStyle, &C::SetFrameFlatStyle, fsStatus)
        .Stored(&C::FrameStored);
    p.Enumeration("FrameFocusStyle", FrameStyleInfo(), &C::FrameFocusStyle, &C::SetFrameFocusStyle, fsLowered)
        .Stored(&C::FrameStored);
    p.Set("FrameSides", SideInfo(), &C::FrameSides, &C::SetFrameSides, kAllSides).Stored(&C::FrameStored);
    p.Enumeration("FrameStyle", FrameStyleInfo(), &C::FrameStyle, &C::SetFrameStyle, fsFlat).Stored(&C::FrameStored);
    p.Boolean("FrameVisible", &C::FrameVisible, &C::SetFrameVisible, false).NoDefault().Stored(&C::FrameVisibleStored);
    p.Boolean("UseFrameController", &C::UseFrameController, &C::SetUseFrameController, true);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    ui::PublishStored(p, ui::TStoredProp::DragKind);
}

GW_IMPLEMENT_CLASS(TFcEdit, TFcCustomEdit)
{
    // Narrows what forms see to these names, taken from what the class and its bases publish.
    p.PublishOnly({// the edit's own
                   "Text", "PasswordChar", "MaxLength", "ReadOnly", "AutoSize", "AutoSelect", "CharCase",
                   "HideSelection", "OEMConvert",
                   // font, colour, drag, docking, input method
                   "Font", "ParentFont", "Color", "ParentColor", "DragCursor", "DragMode", "DragKind", "ImeMode",
                   "ImeName",
                   // events
                   "OnChange", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnKeyDown",
                   "OnKeyPress", "OnKeyUp", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEndDock",
                   "OnStartDock", "OnEnter", "OnExit", "OnContextPopup",
                   // the frame
                   "Alignment", "TabOnEnter", "FrameColor", "FrameController", "FrameFlat", "FrameFlatStyle",
                   "FrameFocusStyle", "FrameSides", "FrameStyle", "FrameVisible", "UseFrameController", "OnMouseEnter",
                   "OnMouseLeave"});
}

TFcCustomEdit::TFcCustomEdit(classes::TComponent* owner) : ui::TEdit(owner) {}

// Leaves the controller's list so that the controller holds no pointer to a freed edit.
TFcCustomEdit::~TFcCustomEdit()
{
    if (frameController_ != nullptr) frameController_->RemoveControl(this);
}

// With setMouseOver false, mouseOver_ is kept and the second argument is ignored. Only a flat
// frame reacts: it is told whether the edit is focused or hovered, and the whole control repaints.
void TFcCustomEdit::UpdateFrame(bool setMouseOver, bool mouseOver)
{
    if (setMouseOver) mouseOver_ = mouseOver;
    if (!frame_.flat) return;
    frame_.Track(focused_ || mouseOver_);
    RepaintFrame();
}

void TFcCustomEdit::RepaintFrame() { Repaint(); }

void TFcCustomEdit::PaintOver(ui::TCanvas& canvas)
{
    // The border's back-colour rings use the edit's own Color, so they blend with the editing
    // area.
    if (!frame_.visible) return;
    DrawBorder(canvas, Width(), Height(), frame_.sides, frame_.color, Color(), frame_.style);
}

// Any value but taRightJustify, a centred alignment for example, becomes taLeftJustify.
void TFcCustomEdit::SetAlignment(ui::TAlignment a)
{
    // The window takes the new alignment; the text stays as it is.
    TEdit::SetAlignment(a == ui::taRightJustify ? ui::taRightJustify : ui::taLeftJustify);
}

void TFcCustomEdit::SetEditColor(rtl::TColor c)
{
    if (c == Color()) return;
    SetColor(c);
    // The border's inner rings are painted in Color, so a visible frame has to be drawn again.
    if (frame_.visible) RepaintFrame();
}

void TFcCustomEdit::SetFrameColor(rtl::TColor v)
{
    if (frame_.SetColor(v)) RepaintFrame();
}

void TFcCustomEdit::SetFrameController(TFcFrameController* c) { AttachFrameController(*this, frameController_, c); }

void TFcCustomEdit::SetFrameFlat(bool v)
{
    // Loading() tells TFrameSettings whether the form is being read; the callback turns
    // FrameVisible on through its setter, so the relayout and repaint that setter does still
    // happen.
    if (frame_.SetFlat(v, Loading(), [this] { SetFrameVisible(true); })) RepaintFrame();
}

void TFcCustomEdit::SetFrameFlatStyle(TFrameStyle v)
{
    if (frame_.SetFlatStyle(v)) RepaintFrame();
}

void TFcCustomEdit::SetFrameFocusStyle(TFrameStyle v)
{
    if (frame_.SetFocusStyle(v)) RepaintFrame();
}

void TFcCustomEdit::SetFrameSides(TSides v)
{
    if (frame_.SetSides(v)) RepaintFrame();
}

void TFcCustomEdit::SetFrameStyle(TFrameStyle v)
{
    if (frame_.SetStyle(v)) RepaintFrame();
}

void TFcCustomEdit::SetFrameVisible(bool v)
{
    if (!frame_.SetVisible(v)) return;
    // The ring around the editing area comes or goes: the window is laid out again.
    Changed();
    RepaintFrame();
}

void TFcCustomEdit::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    // Only focused_ moves on enter and exit; the second UpdateFrame argument is unused there
    // because mouse state is not changed.
    case ui::CM_ENTER:
        focused_ = true;
        UpdateFrame(false, true);
        TEdit::Dispatch(m);
        return;
    case ui::CM_EXIT:
        TEdit::Dispatch(m);
        focused_ = false;
        UpdateFrame(false, false);
        return;
    // Mouse enter and leave set mouseOver_ before firing the events, so a handler sees the frame
    // already updated.
    case ui::CM_MOUSEENTER:
        TEdit::Dispatch(m);
        UpdateFrame(true, true);
        OnMouseEnter(this);
        return;
    case ui::CM_MOUSELEAVE:
        TEdit::Dispatch(m);
        UpdateFrame(true, false);
        OnMouseLeave(this);
        return;
    // The border is drawn to Width and Height, so a new size needs it drawn again.
    case ui::WM_SIZE:
        TEdit::Dispatch(m);
        if (frame_.visible) RepaintFrame();
        return;
    case kEditTabOnEnter:
        // Acts only on a Tab that PostTab asked for, clearing the flag first; with no parent form,
        // the focus does not move.
        if (tabPending_) {
            tabPending_ = false;
            if (ui::TCustomForm* form = ui::GetParentForm(this)) form->SelectNext(this, true, true);
        }
        return;
    default: TEdit::Dispatch(m);
    }
}

void TFcCustomEdit::PostTab()
{
    // Posting rather than acting at once lets the key handling finish before the focus moves.
    tabPending_ = true;
    PostMessage(kEditTabOnEnter);
}

void TFcCustomEdit::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // Enter arrives as a key, not as a character, from the window system: take it here so
    // that neither OnKeyPress nor the form's default button sees it.
    if (tabOnEnter_ && key == ui::VK_RETURN) {
        key = 0;
        PostTab();
        return;
    }
    TEdit::KeyDown(key, shift);
}

void TFcCustomEdit::KeyPress(char& key)
{
    // The character path covers an Enter that arrives as '\r' without having been taken in
    // KeyDown.
    if (tabOnEnter_ && key == '\r') {
        key = 0;
        PostTab();
        return;
    }
    TEdit::KeyPress(key);
}

// Enter counts as wanted only while TabOnEnter is on; for other keys the base edit decides.
bool TFcCustomEdit::WantsKey(ui::TKey key) const { return (tabOnEnter_ && key == ui::VK_RETURN) || TEdit::WantsKey(key); }

void TFcCustomEdit::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TEdit::Notification(component, operation);
    // Clears the pointer once the controller is freed, so SetFrameController and the destructor
    // never reach a freed controller.
    if (operation == classes::opRemove && component == frameController_) frameController_ = nullptr;
}

}  // namespace framedctrls

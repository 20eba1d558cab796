/*
 * Implements the control tree: streaming registration of properties, TControl's bounds,
 * visibility, font, colour and hint inheritance, mouse decoding and drag and drop, and
 * TWinControl's child list, tab order, anchoring and alignment layout. Three process-wide slots
 * are shared: the installed window system, a single drag record and a fallback message queue used
 * when no window system is installed. A drag runs in a fixed order: BeginDrag records the source
 * and captures the mouse, DragMouseMove makes it active once the threshold is passed and then
 * routes enter, move and leave to targets, and DragMouseUp or CancelDrag finishes it. Peers
 * (window-system counterparts) exist only below a parent whose handle is allocated.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

namespace ui {

namespace {

// A function-local static gives WindowSystem and SetWindowSystem one shared slot; nullptr means no
// window system, so posting falls back to the headless queue and cursor and timer calls are
// skipped.
IWindowSystem*& InstalledWindowSystem()
{
    static IWindowSystem* system = nullptr;
    return system;
}

// Streaming names for DragMode, listed in the order dmManual, dmAutomatic.
const classes::TEnumInfo& DragModeInfo()
{
    static const classes::TEnumInfo info{"TDragMode", {"dmManual", "dmAutomatic"}};
    return info;
}

}  // namespace

// Registers the four limits for streaming, each with a default of 0.
GW_IMPLEMENT_CLASS(TSizeConstraints, classes::TPersistent)
{
    using C = TSizeConstraints;
    p.Integer(
        "MaxHeight", [](const C& c) { return c.MaxHeight; }, [](C& c, int v) { c.MaxHeight = v; }, 0);
    p.Integer(
        "MaxWidth", [](const C& c) { return c.MaxWidth; }, [](C& c, int v) { c.MaxWidth = v; }, 0);
    p.Integer(
        "MinHeight", [](const C& c) { return c.MinHeight; }, [](C& c, int v) { c.MinHeight = v; }, 0);
    p.Integer(
        "MinWidth", [](const C& c) { return c.MinWidth; }, [](C& c, int v) { c.MinWidth = v; }, 0);
}

// Copies all four limits from another TSizeConstraints; any other kind of source goes to
// TPersistent::Assign.
void TSizeConstraints::Assign(const classes::TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TSizeConstraints*>(&source)) {
        MaxHeight = other->MaxHeight;
        MaxWidth = other->MaxWidth;
        MinHeight = other->MinHeight;
        MinWidth = other->MinWidth;
        return;
    }
    TPersistent::Assign(source);
}

namespace {

// ---- The drag in progress ------------------------------------------------------------------

struct TDrag {
    // The control that called BeginDrag; nullptr means no drag is in progress, and every drag
    // function checks this first.
    TControl* source = nullptr;
    // What the handlers receive as the dragged object: the one set by OnStartDrag, else the source
    // control itself.
    classes::TObject* object = nullptr;
    // False until the cursor has moved by the threshold (or BeginDrag was immediate); an inactive
    // drag ends without a drop.
    bool active = false;
    // Screen position of the cursor when BeginDrag ran; the threshold is measured from here.
    TPoint start;
    int threshold = kDefaultDragThreshold;
    // The control last sent dsDragEnter; it receives dsDragLeave when the cursor moves to another
    // control.
    TControl* target = nullptr;
    // The answer of the target's latest DragOver; only an accepted target receives DragDrop.
    bool accepted = false;
};

// Only one drag can exist in the process at a time; every drag function reads and writes this one
// record.
TDrag& Drag()
{
    static TDrag drag;
    return drag;
}

// Shows the source's DragCursor over an accepting target and crNoDrop elsewhere; callers must
// ensure source is set, because it is dereferenced.
void ShowDragCursor()
{
    const TDrag& d = Drag();
    if (IWindowSystem* ws = WindowSystem()) ws->SetCursor(d.accepted ? d.source->DragCursor() : crNoDrop);
}

// Moves the drag to p: leaves the old target, enters or moves over the new one.
void DragTo(TPoint p)
{
    TDrag& d = Drag();
    // The screen point is mapped to a control through FindControlAtScreen and then into each
    // target's client coordinates.
    TControl* target = FindControlAtScreen(p);
    if (target != d.target) {
        if (d.target != nullptr) {
            bool ignored = false;
            const TPoint q = d.target->ScreenToClient(p);
            TControl* old = d.target;
            // The target is cleared before the leave handler runs, so that handler already sees
            // the drag as no longer over it.
            d.target = nullptr;
            old->DragOver(d.object, q.X, q.Y, dsDragLeave, ignored);
        }
        d.target = target;
        // Acceptance is reset on every target change; only the new target's dsDragEnter answer
        // counts.
        d.accepted = false;
        if (target != nullptr) {
            const TPoint q = target->ScreenToClient(p);
            target->DragOver(d.object, q.X, q.Y, dsDragEnter, d.accepted);
        }
    } else if (target != nullptr) {
        const TPoint q = target->ScreenToClient(p);
        // Each move asks the target again; acceptance from an earlier move is never carried over.
        d.accepted = false;
        target->DragOver(d.object, q.X, q.Y, dsDragMove, d.accepted);
    }
    // Drag() is read again because a DragOver handler may have ended the drag, and ShowDragCursor
    // dereferences the source.
    if (Drag().source != nullptr) ShowDragCursor();
}

// Ends the drag; the state is cleared before the handlers run.
void FinishDrag(bool drop, TPoint p)
{
    // Copying and then resetting the record means the handlers below see no drag in progress, and
    // one of them may start a new drag.
    TDrag d = Drag();
    Drag() = {};
    // With no drag, finishing does nothing, so CancelDrag without a drag is harmless.
    if (d.source == nullptr) return;
    if (GetCaptureControl() == d.source) ReleaseCapture();
    if (IWindowSystem* ws = WindowSystem()) ws->SetCursor(Screen().Cursor());
    // A drop reaches only a target that accepted its last DragOver; otherwise the drag ends with
    // no target.
    TControl* target = drop && d.accepted ? d.target : nullptr;
    // End coordinates are in the target's client space on a drop, else in the source's.
    TPoint q = target != nullptr ? target->ScreenToClient(p) : d.source->ScreenToClient(p);
    // Only a cancelled drag tells the current target it is left; a drop, accepted or not, sends no
    // dsDragLeave.
    if (!drop && d.target != nullptr) {
        bool ignored = false;
        const TPoint t = d.target->ScreenToClient(p);
        d.target->DragOver(d.object, t.X, t.Y, dsDragLeave, ignored);
    }
    if (target != nullptr) target->DragDrop(d.object, q.X, q.Y);
    // The source is always told the drag ended, with target nullptr when nothing was dropped on.
    d.source->DoEndDrag(target, q.X, q.Y);
}

// Descends through windowed children while the point lies in their client area; p is in the
// parent's client coordinates. Example: p (50,40) over a panel at Left 20, Top 10 gives q (30,30)
// inside the panel. With no child at p the parent itself is returned, and a non-windowed child is
// returned as it is.
TControl* DeepestControlAt(TWinControl* parent, TPoint p)
{
    TControl* child = parent->ControlAtPos(p);
    if (child == nullptr) return parent;
    if (auto* w = dynamic_cast<TWinControl*>(child)) {
        const TRect inner = w->ClientRect();
        const TPoint q{p.X - w->Left(), p.Y - w->Top()};
        if (inner.Contains(q)) return DeepestControlAt(w, q);
    }
    return child;
}

}  // namespace

// Maps the flags of a mouse message to a shift state; none of the flags tested here carries Alt,
// so Alt is read from the key state at the time of the call.
TShiftState ShiftOfMouseFlags(std::intptr_t flags)
{
    TShiftState s;
    if (flags & MK_SHIFT) s.Include(ssShift);
    if (flags & MK_CONTROL) s.Include(ssCtrl);
    if (flags & MK_LBUTTON) s.Include(ssLeft);
    if (flags & MK_RBUTTON) s.Include(ssRight);
    if (flags & MK_MBUTTON) s.Include(ssMiddle);
    if (IsKeyDown(VK_MENU)) s.Include(ssAlt);
    return s;
}

TControl* DragSourceControl() { return Drag().source; }

bool DragActive() { return Drag().active; }

void DragMouseMove(TPoint p)
{
    // The position is recorded first so that GetCursorPos, which CancelDrag and BeginDrag use,
    // matches the last mouse event.
    SetCursorPos(p);
    TDrag& d = Drag();
    if (d.source == nullptr) return;
    if (!d.active) {
        // The drag stays inactive only while both offsets are under the threshold. Example:
        // threshold 5 from (100,100): (104,103) is ignored, while (105,100) activates the drag.
        if (std::abs(p.X - d.start.X) < d.threshold && std::abs(p.Y - d.start.Y) < d.threshold) return;
        d.active = true;
    }
    DragTo(p);
}

void DragMouseUp(TPoint p)
{
    SetCursorPos(p);
    TDrag& d = Drag();
    if (d.source == nullptr) return;
    // A final move updates the target and acceptance at the release point before the drop is
    // decided.
    if (d.active) DragTo(p);
    // active is read again because a handler inside DragTo may have ended the drag; a drag that
    // never passed the threshold ends as a cancel, so a plain click on a dmAutomatic control drops
    // nothing.
    FinishDrag(Drag().active, p);
}

// Cancels at the last recorded cursor position; the current target gets dsDragLeave and the source
// gets DoEndDrag with no target.
void CancelDrag() { FinishDrag(false, GetCursorPos()); }

// The window system's hit test wins when it finds a control; otherwise visible forms are tried
// from the last in Screen's list to the first, and only their client areas count, so a point on a
// form's frame finds nothing.
TControl* FindControlAtScreen(TPoint p)
{
    if (IWindowSystem* ws = WindowSystem())
        if (TControl* c = ws->ControlAtScreen(p)) return c;
    for (int i = Screen().FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = Screen().Forms(i);
        if (!form->Visible()) continue;
        const TPoint q = form->ScreenToClient(p);
        if (form->ClientRect().Contains(q)) return DeepestControlAt(form, q);
    }
    return nullptr;
}

// Messages posted while no window system is installed wait here.
TManualMessageQueue& HeadlessPostQueue()
{
    static TManualMessageQueue queue;
    return queue;
}

IMessageQueue& PostQueue()
{
    if (IWindowSystem* ws = WindowSystem()) return ws->MessageQueue();
    return HeadlessPostQueue();
}

IWindowSystem* WindowSystem() { return InstalledWindowSystem(); }

// Returns the previous system so that a caller can put it back.
IWindowSystem* SetWindowSystem(IWindowSystem* system) { return std::exchange(InstalledWindowSystem(), system); }

// Hints have the form "short|long", split at the first bar. Example: "Save|Saves the file" gives
// "Save" here and "Saves the file" from GetLongHint; without a bar both return the whole hint.
std::string GetShortHint(const std::string& hint)
{
    const auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint)
{
    const auto bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

// Climbs to the topmost ancestor; the result is non-null only when that root is a TCustomForm, and
// a null control gives nullptr.
TCustomForm* GetParentForm(const TControl* control)
{
    while (control != nullptr && control->Parent() != nullptr) control = control->Parent();
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

// ---- TControl ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TControl, classes::TComponent)
{
    p.Integer("Left", &TControl::Left, &TControl::SetLeft).Core();
    p.Integer("Top", &TControl::Top, &TControl::SetTop).Core();
    p.Integer("Width", &TControl::Width, &TControl::SetWidth).Core();
    p.Integer("Height", &TControl::Height, &TControl::SetHeight).Core();
    p.Enumeration("Align", AlignInfo(), &TControl::Align, &TControl::SetAlign, alNone);
    p.Set("Anchors", AnchorInfo(), &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop});
    p.Boolean("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
    p.Object("Font", [](const TControl& c) { return c.Font(); });
    p.Boolean("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
    // A colour taken from the parent is the parent's to store: read back, it would cut the tie.
    p.Color("Color", &TControl::Color, &TControl::SetColor, rtl::clBtnFace).Stored([](const TControl& c) {
        return !c.ParentColor();
    });
    p.Boolean("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false);
    p.String("Hint", &TControl::Hint, &TControl::SetHint).Core();
    // Like Color: a hint setting taken from the parent is the parent's to store, and what the
    // control shows then is the parent's.
    p.Boolean(
         "ShowHint",
         [](const TControl& c) { return c.parentShowHint_ && c.parent_ != nullptr ? c.parent_->ShowHint() : c.showHint_; },
         &TControl::SetShowHint, false)
        .Stored([](const TControl& c) { return !c.ParentShowHint(); });
    p.Boolean("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
    p.Component<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    p.Component<TBasicAction>("Action", &TControl::Action, &TControl::SetAction);
    p.Integer("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Core();
    p.Boolean("Visible", &TControl::Visible, &TControl::SetVisible, true);
    p.Event("OnClick", &TControl::OnClick);
    p.Event("OnDblClick", &TControl::OnDblClick);
    p.Event("OnMouseDown", &TControl::OnMouseDown);
    p.Event("OnMouseUp", &TControl::OnMouseUp);
    p.Event("OnMouseMove", &TControl::OnMouseMove);
    // Drag behaviour for streaming; dmAutomatic makes MouseDown start a drag.
    p.Enumeration("DragMode", DragModeInfo(), &TControl::DragMode, &TControl::SetDragMode, dmManual);
    p.Integer("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag).Idents(CursorIdents());
    p.Event("OnDragOver", &TControl::OnDragOver);
    p.Event("OnDragDrop", &TControl::OnDragDrop);
    p.Event("OnStartDrag", &TControl::OnStartDrag);
    p.Event("OnEndDrag", &TControl::OnEndDrag);
    p.Event("OnContextPopup", &TControl::OnContextPopup);
    p.Event("OnStartDock", &TControl::OnStartDock);
    p.Event("OnEndDock", &TControl::OnEndDock);
}

// Any font change not made through SetFontQuietly breaks the tie to the parent's font before
// FontChanged notifies; the flag is what tells inherited assignments apart from user edits.
TControl::TControl(classes::TComponent* owner) : TComponent(owner)
{
    font_.OnChange = [this](classes::TFont&) {
        if (!fontQuiet_) parentFont_ = false;
        FontChanged();
    };
}

// Removes every outside reference to this control before it goes: posted messages, timers,
// capture, input tracking, the drag record, the action link and the parent's child list, and
// finally the peer.
TControl::~TControl()
{
    PostQueue().Cancel(*this);
    if (IWindowSystem* ws = WindowSystem())
        for (unsigned id : timers_) ws->KillMessageTimer(*this, id);
    if (GetCaptureControl() == this) ReleaseCapture();
    ForgetControlInput(this);
    // As the source, the whole drag is discarded without any end events; as the target, only the
    // reference is cleared.
    if (Drag().source == this) Drag() = {};
    if (Drag().target == this) Drag().target = nullptr;
    if (action_ != nullptr) action_->RemoveClient(this);
    if (parent_ != nullptr) parent_->RemoveControl(this);
    peer_.reset();
}

// parent_ itself is set by InsertControl and RemoveControl, so a control is never listed by two
// parents.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_ != nullptr) parent_->RemoveControl(this);
    if (parent != nullptr) parent->InsertControl(this);
}

// Negative sizes become 0, and unchanged bounds do nothing. An aligned control asks its parent to
// realign, which can call SetBounds again; the parent's aligning_ guard stops that recursion.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
    Changed();
}

// Adds each ancestor's Left and Top on the way up, stopping early at the first peer that reports a
// client origin. A root form adds its frame: with Left 100, Top 50, FrameWidth 8 and FrameHeight
// 30, client (0,0) is at screen (104,76). A parentless non-form is offset only when
// PlacedOnScreen.
TPoint TControl::ClientToScreen(TPoint p) const
{
    for (const TControl* c = this; c != nullptr; c = c->parent_) {
        // A window on screen is where the window system put it, frame or no frame.
        if (c->peer_) {
            if (const std::optional<TPoint> origin = c->peer_->ClientOrigin()) return {p.X + origin->X, p.Y + origin->Y};
        }
        if (c->parent_ == nullptr) {
            if (const auto* form = dynamic_cast<const TCustomForm*>(c)) {
                p.X += form->Left() + form->FrameWidth() / 2;
                p.Y += form->Top() + form->FrameHeight() - form->FrameWidth() / 2;
            } else if (c->PlacedOnScreen()) {
                p.X += c->left_;
                p.Y += c->top_;
            }
        } else {
            p.X += c->left_;
            p.Y += c->top_;
        }
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    // The inverse mapping subtracts the screen position of client (0,0).
    const TPoint origin = ClientToScreen({0, 0});
    return {p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_) return;
    align_ = align;
    if (parent_ != nullptr) parent_->Realign();
}

namespace {

// The windowed controls from `control` down, each with whether it shows now.
void CollectShowing(TControl* control, std::vector<std::pair<TWinControl*, bool>>& out)
{
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win == nullptr) return;
    out.emplace_back(win, win->Showing());
    for (int i = 0; i < win->ControlCount(); ++i) CollectShowing(win->Controls(i), out);
}

}  // namespace

// Records whether each windowed control in the subtree shows, changes the flag, then sends
// CM_SHOWINGCHANGED only to those whose Showing flipped; while loading only the flag is stored.
void TControl::SetVisible(bool visible)
{
    if (visible == visible_) return;
    std::vector<std::pair<TWinControl*, bool>> showing;
    if (!Loading()) CollectShowing(this, showing);
    visible_ = visible;
    if (Loading()) return;
    VisibleChanged();
    for (const auto& [win, was] : showing)
        if (win->Showing() != was) win->Perform(CM_SHOWINGCHANGED);
}

void TControl::VisibleChanged()
{
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
    Changed();
}

// In this base version a control without a parent never counts as showing, and one hidden ancestor
// hides the whole subtree.
bool TControl::Showing() const { return visible_ && parent_ != nullptr && parent_->Showing(); }

void TControl::RequestAlign()
{
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    Changed();
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    TextChanged();
}

void TControl::TextChanged()
{
    Changed();
    Perform(CM_TEXTCHANGED);
}

void TControl::SetHint(const std::string& hint)
{
    if (hint == hint_) return;
    hint_ = hint;
    Changed();
}

// With ParentShowHint the parent decides; a parentless control needs both the application's
// ShowHint and its own flag.
bool TControl::ShowHint() const
{
    if (parentShowHint_) {
        if (parent_ != nullptr) return parent_->ShowHint();
        return Application().ShowHint() && showHint_;
    }
    return showHint_;
}

void TControl::SetShowHint(bool show)
{
    // Setting the value also breaks the tie to the parent, so the early return applies only when
    // the control already keeps its own equal value.
    if (show == showHint_ && !parentShowHint_) return;
    showHint_ = show;
    parentShowHint_ = false;
    Changed();
}

void TControl::SetParentShowHint(bool v)
{
    if (v == parentShowHint_) return;
    parentShowHint_ = v;
    Changed();
}

// Turning it on takes the parent's font at once; turning it off keeps the current font as the
// control's own.
void TControl::SetParentFont(bool v)
{
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_ != nullptr) ParentFontChanged();
}

void TControl::SetFontQuietly(const classes::TFont& font)
{
    // The flag makes the font's OnChange handler leave parentFont_ set while the parent's font is
    // copied in.
    fontQuiet_ = true;
    font_.Assign(font);
    fontQuiet_ = false;
}

void TControl::ParentFontChanged()
{
    if (parentFont_ && parent_ != nullptr) SetFontQuietly(*parent_->Font());
}

void TControl::FontChanged()
{
    Changed();
    Perform(CM_FONTCHANGED);
}

void TControl::SetColor(rtl::TColor color)
{
    // The tie to the parent is broken even when the colour is unchanged, before the early return.
    parentColor_ = false;
    if (color == color_) return;
    color_ = color;
    ColorChanged();
}

void TControl::SetParentColor(bool v)
{
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v) ParentColorChanged();
}

// Copies the parent's colour only while tied and when it differs, so repeated calls do not fire
// ColorChanged.
void TControl::ParentColorChanged()
{
    if (!parentColor_ || parent_ == nullptr || parent_->Color() == color_) return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::ColorChanged()
{
    Changed();
    Perform(CM_COLORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* menu) { SetReference(*this, popupMenu_, menu); }

void TControl::SetCursor(TCursor cursor)
{
    if (cursor == cursor_) return;
    cursor_ = cursor;
    Changed();
}

void TControl::SetAction(TBasicAction* action) { LinkAction(*this, *this, action_, action); }

// Only a TCustomAction has these properties; each goes through its setter so that the usual change
// notifications fire.
void TControl::ActionChanged()
{
    const auto* action = dynamic_cast<const TCustomAction*>(action_);
    if (action == nullptr) return;
    SetCaption(action->Caption());
    SetHint(action->Hint());
    SetEnabled(action->Enabled());
    SetVisible(action->Visible());
    SetHelpContext(action->HelpContext());
}

// OnClick takes precedence: the action executes only when no OnClick handler is assigned.
void TControl::Click()
{
    if (OnClick)
        OnClick(this);
    else if (action_ != nullptr)
        action_->Execute();
}

void TControl::DblClick() { OnDblClick(this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // An automatic drag starts on a left press, never on a double click, and BeginDrag runs before
    // OnMouseDown.
    if (button == mbLeft && dragMode_ == dmAutomatic && !shift.Contains(ssDouble)) BeginDrag(false);
    OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }

bool TControl::ContextPopup(int x, int y)
{
    bool handled = false;
    OnContextPopup(this, TPoint{x, y}, handled);
    // The control's own handler can claim the event; otherwise the nearest popup menu is tried.
    return handled || PopupContextMenu(x, y);
}

// Uses the first AutoPopup menu found on this control or an ancestor, but the popup component is
// always this control and the point is converted from its own client coordinates.
bool TControl::PopupContextMenu(int x, int y)
{
    for (const TControl* c = this; c != nullptr; c = c->parent_) {
        if (c->popupMenu_ != nullptr && c->popupMenu_->AutoPopup()) {
            const TPoint p = ClientToScreen({x, y});
            c->popupMenu_->SetPopupComponent(const_cast<TControl*>(this));
            c->popupMenu_->Popup(p.X, p.Y);
            return true;
        }
    }
    return false;
}

// ---- Messages ------------------------------------------------------------------------------

void TControl::Dispatch(TMessage& message) { DefaultHandler(message); }

void TControl::DefaultHandler(TMessage& m)
{
    // Coordinates are signed words, so positions left of or above the control arrive as negative
    // values.
    const int x = SignedLoWord(m.LParam), y = SignedHiWord(m.LParam);
    const TShiftState shift = ShiftOfMouseFlags(m.WParam);
    switch (m.Msg) {
    case WM_LBUTTONDOWN: MouseDown(mbLeft, shift, x, y); break;
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, x, y); break;
    // Only the left double click fires DblClick, and it does so before the MouseDown that carries
    // ssDouble.
    case WM_LBUTTONDBLCLK:
        DblClick();
        MouseDown(mbLeft, shift | TShiftState{ssDouble}, x, y);
        break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift | TShiftState{ssDouble}, x, y); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift | TShiftState{ssDouble}, x, y); break;
    case WM_LBUTTONUP: MouseUp(mbLeft, shift, x, y); break;
    case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    default: break;
    }
}

// Dispatches synchronously and returns whatever Result the handlers left.
std::intptr_t TControl::Perform(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)
{
    TMessage m = MakeMessage(msg, wParam, lParam);
    Dispatch(m);
    return m.Result;
}

void TControl::PostMessage(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)
{
    // Goes to the window system's queue, or to the headless queue when none is installed.
    PostQueue().Post(*this, MakeMessage(msg, wParam, lParam));
}

// Without a peer there is nothing to repaint, so this and the other peer calls below do nothing.
void TControl::Invalidate()
{
    if (peer_) peer_->Invalidate(nullptr);
}

void TControl::InvalidateRect(const TRect& rect)
{
    if (peer_) peer_->Invalidate(&rect);
}

void TControl::Update()
{
    if (peer_) peer_->Update();
}

void TControl::Repaint()
{
    Invalidate();
    Update();
}

void TControl::SetTimer(unsigned id, int ms)
{
    // Ids are recorded even without a window system, so the destructor can kill whatever is
    // running; the set ignores duplicates.
    timers_.insert(id);
    if (IWindowSystem* ws = WindowSystem()) ws->SetMessageTimer(*this, id, ms);
}

void TControl::KillTimer(unsigned id)
{
    // Killing an id that was never set does nothing.
    if (timers_.erase(id) == 0) return;
    if (IWindowSystem* ws = WindowSystem()) ws->KillMessageTimer(*this, id);
}

// ---- Drag and drop -------------------------------------------------------------------------

void TControl::BeginDrag(bool immediate, int threshold)
{
    TDrag& d = Drag();
    // A second BeginDrag while any drag is in progress, from any control, is ignored.
    if (d.source != nullptr) return;
    d.source = this;
    d.start = GetCursorPos();
    IWindowSystem* ws = WindowSystem();
    // A negative threshold means the window system's threshold, or kDefaultDragThreshold without
    // one.
    d.threshold = threshold >= 0 ? threshold : ws != nullptr ? ws->DragThreshold() : kDefaultDragThreshold;
    classes::TObject* object = nullptr;
    DoStartDrag(object);
    // OnStartDrag may cancel the drag, which resets the record; the rest must not run then.
    if (Drag().source != this) return;  // the handler ended it
    d.object = object != nullptr ? object : this;
    SetCaptureControl(this);
    // An immediate drag skips the threshold and enters the control under the start point at once.
    if (immediate) {
        d.active = true;
        DragTo(d.start);
    }
}

bool TControl::Dragging() const { return Drag().source == this; }

void TControl::DragOver(classes::TObject* source, int x, int y, TDragState state, bool& accept)
{
    // Without OnDragOver the control refuses every drop; with a handler, accept starts true and
    // the handler may refuse.
    accept = static_cast<bool>(OnDragOver);
    if (accept) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(classes::TObject* source, int x, int y) { OnDragDrop(this, source, x, y); }

void TControl::DoStartDrag(classes::TObject*& dragObject) { OnStartDrag(this, dragObject); }

void TControl::DoEndDrag(classes::TObject* target, int x, int y) { OnEndDrag(this, target, x, y); }

void TControl::CreatePeers()
{
    // A peer is created only below a parent that already has one.
    if (parent_ != nullptr && parent_->HandleAllocated()) CreateOwnPeer();
}

void TControl::CreateOwnPeer()
{
    IWindowSystem* ws = WindowSystem();
    // Idempotent: an existing peer is kept, and without a window system none is made.
    if (peer_ || ws == nullptr) return;
    peer_ = ws->CreatePeer(*this);
}

void TControl::DestroyPeers() { peer_.reset(); }

void TControl::Changed()
{
    if (peer_) peer_->Changed();
}

void TControl::BringToFront()
{
    if (peer_) peer_->BringToFront();
}

classes::TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(classes::TComponent* parent)
{
    if (auto* p = dynamic_cast<TWinControl*>(parent)) SetParent(p);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // Inheritance deferred while loading is applied now that the parent and the stored values are
    // known.
    if (parentFont_) ParentFontChanged();
    if (parentColor_) ParentColorChanged();
    if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

void TControl::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != classes::opRemove) return;
    // Drops references to components being removed so that no dangling pointer remains.
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (component == action_) action_ = nullptr;
}

// ---- TWinControl ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TWinControl, TControl)
{
    // Stored only for parented controls, since TabOrder is -1 without a parent.
    p.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1).Stored([](const TWinControl& c) {
        return c.Parent() != nullptr;
    });
    p.Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
    p.Event("OnEnter", &TWinControl::OnEnter);
    p.Event("OnExit", &TWinControl::OnExit);
    p.Event("OnKeyDown", &TWinControl::OnKeyDown);
    p.Event("OnKeyUp", &TWinControl::OnKeyUp);
    p.Event("OnKeyPress", &TWinControl::OnKeyPress);
    p.Event("OnResize", &TWinControl::OnResize);
}

TWinControl::TWinControl(classes::TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // Leave the parent while this is still known as a windowed control.
    if (parent_ != nullptr) parent_->RemoveControl(this);
    // Children outlive their parent until their owner frees them; they only lose their
    // place (and their windows, which belong to this control's window).
    for (TControl* c : controls_) {
        c->DestroyPeers();
        c->parent_ = nullptr;
    }
    controls_.clear();
    tabList_.clear();
}

TControl* TWinControl::Controls(int index) const
{
    // An out-of-range index goes to ListIndexError.
    if (index < 0 || index >= ControlCount())
        ListIndexError(index);
    return controls_[static_cast<std::size_t>(index)];
}

TControl* TWinControl::ControlAtPos(TPoint p) const
{
    // Later children are checked first, so the last one inserted wins where children overlap;
    // hidden ones are skipped, and p is in this control's client coordinates.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(p)) return *it;
    return nullptr;
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    // A control counts as containing itself.
    for (; control != nullptr; control = control->Parent())
        if (control == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* control)
{
    // New children go last in both the child list and the tab list.
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
    if (control->ParentFont()) control->ParentFontChanged();
    if (control->ParentColor()) control->ParentColorChanged();
    // During loading Realign is left to Loaded.
    if (!Loading()) Realign();
    if (HandleAllocated()) control->CreatePeers();
}

void TWinControl::RemoveControl(TControl* control)
{
    // The parent form is told before the control leaves, while the control's ancestry is still
    // intact.
    if (TCustomForm* form = GetParentForm(this)) form->ControlRemoved(control);
    control->DestroyPeers();
    std::erase(controls_, control);
    if (auto* w = dynamic_cast<TWinControl*>(control)) std::erase(tabList_, w);
    control->parent_ = nullptr;
    // No realign while this control is being destroyed.
    if (!ComponentState().Contains(classes::csDestroying)) Realign();
}

int TWinControl::TabOrder() const
{
    if (parent_ == nullptr) return -1;
    const auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    // The position in the parent's tab list, or -1 when there is none.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    // Remembered even when it cannot be applied yet, for TWinControl::Loaded to sort by.
    readTabOrder_ = order;
    if (parent_ == nullptr || Loading()) return;
    auto& list = parent_->tabList_;
    const auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Out-of-range orders clamp. Example: with three other siblings, 10 becomes 3 (last) and -5
    // becomes 0 (first).
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
    if (TCustomForm* form = GetParentForm(this)) form->Changed();  // its window keeps the Tab cycle
}

// Depth first: each control's descendants follow it, and a control without TabStop still
// contributes its children.
std::vector<TWinControl*> TWinControl::TabOrderList() const
{
    std::vector<TWinControl*> result;
    for (TWinControl* c : tabList_) {
        if (c->TabStop()) result.push_back(c);
        const auto inner = c->TabOrderList();
        result.insert(result.end(), inner.begin(), inner.end());
    }
    return result;
}

// Every control up the chain must be visible and enabled, and the root must be a form.
bool TWinControl::CanFocus() const
{
    const TControl* c = this;
    for (; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return GetParentForm(this) != nullptr;
}

void TWinControl::SetFocus()
{
    TCustomForm* form = GetParentForm(this);
    if (form == nullptr) return;
    // A form only takes peer focus; any other control also tells its form, even when it has no
    // handle.
    if (form == this) {
        if (HandleAllocated()) Peer()->SetFocus();
        return;
    }
    if (HandleAllocated()) Peer()->SetFocus();
    form->FocusChanged(this);
}

bool TWinControl::Focused() const
{
    const TCustomForm* form = GetParentForm(this);
    return form != nullptr && form->ActiveControl() == this;
}

void TWinControl::KeyDown(TKey& key, TShiftState shift)
{
    TCustomForm* form = GetParentForm(this);
    // With KeyPreview the form sees the key first and can zero it to keep the control's own
    // handler from running.
    if (form != nullptr && form != this && form->KeyPreview()) form->OnKeyDown(form, key, shift);
    if (key != 0) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(TKey& key, TShiftState shift)
{
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form != this && form->KeyPreview()) form->OnKeyUp(form, key, shift);
    if (key != 0) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form != this && form->KeyPreview()) form->OnKeyPress(form, key);
    if (key != 0) OnKeyPress(this, key);
}

bool TWinControl::WantsKey(TKey) const { return false; }

void TWinControl::DoEnter() { Perform(CM_ENTER); }

void TWinControl::DoExit() { Perform(CM_EXIT); }

void TWinControl::DefaultHandler(TMessage& m)
{
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        TKey key = static_cast<TKey>(m.WParam);
        const TShiftState shift = TShiftState::FromBits(static_cast<std::uint64_t>(m.LParam));
        if (m.Msg == WM_KEYDOWN)
            KeyDown(key, shift);
        else
            KeyUp(key, shift);
        // Result 1 tells the sender that a handler zeroed the key.
        m.Result = key == 0 ? 1 : 0;  // 1: swallowed
        break;
    }
    case WM_CHAR:
        // Only characters 1 to 127 reach KeyPress; other values leave Result untouched.
        if (m.WParam > 0 && m.WParam < 128) {
            char c = static_cast<char>(m.WParam);
            KeyPress(c);
            m.Result = c == 0 ? 1 : 0;
        }
        break;
    case CM_ENTER: OnEnter(this); break;
    case CM_EXIT: OnExit(this); break;
    case WM_SETREDRAW:
        if (peer_) peer_->SetRedraw(m.WParam != 0);
        break;
    default: TControl::DefaultHandler(m); break;
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // Client size is taken before the change so that anchored children can move by the difference.
    const int oldWidth = ClientWidth();
    const int oldHeight = ClientHeight();
    // Compared after the same clamping TControl::SetBounds applies; a move without a resize
    // anchors and realigns nothing.
    const bool resized = std::max(width, 0) != Width() || std::max(height, 0) != Height();
    TControl::SetBounds(left, top, width, height);
    if (!resized || Loading()) return;
    AnchorChildren(oldWidth, oldHeight);
    Realign();
    Resize();
}

void TWinControl::Resize() { OnResize(this); }

// Example with dx +20: akLeft with akRight widens a child by 20, akRight alone moves it right by
// 20, and akLeft alone leaves it. Aligned children are skipped, and a copy of the list is walked
// so that child callbacks may change it.
void TWinControl::AnchorChildren(int oldClientWidth, int oldClientHeight)
{
    const int dx = ClientWidth() - oldClientWidth;
    const int dy = ClientHeight() - oldClientHeight;
    if (dx == 0 && dy == 0) return;
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->Align() != alNone) continue;
        const TAnchors a = c->Anchors();
        int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                width += dx;
            else
                left += dx;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                height += dy;
            else
                top += dy;
        }
        c->SetBounds(left, top, width, height);
    }
}

// Places children in the order top, bottom, left, right, then client, each group cutting its space
// from AlignRect. Example: AlignRect 0,0,200,100, a top panel of height 20 gets 0,0,200,20; a left
// panel of width 50 gets 0,20,50,100; the client control gets 50,20,200,100. aligning_ blocks
// re-entry from the children's SetBounds.
void TWinControl::Realign()
{
    if (aligning_ || Loading() || ComponentState().Contains(classes::csDestroying)) return;
    aligning_ = true;
    TRect r = AlignRect();
    const auto place = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible()) list.push_back(c);
        // Sorting by current position keeps the existing visual order, and the stable sort keeps
        // list order for ties.
        std::stable_sort(list.begin(), list.end(), [align](const TControl* a, const TControl* b) {
            switch (align) {
            case alTop: return a->Top() < b->Top();
            case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        for (TControl* c : list) {
            const int w = c->Width();
            const int h = c->Height();
            switch (align) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), h);
                // The size actually set is used, since SetBounds may clamp it.
                r.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
                r.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, w, r.Height());
                r.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(r.Right - w, r.Top, w, r.Height());
                r.Right -= c->Width();
                break;
            // Every alClient child gets the same remaining rectangle.
            case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
            case alNone: break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    remaining_ = r;
    place(alClient);
    aligning_ = false;
    Changed();
}

void TWinControl::CreatePeers()
{
    TControl::CreatePeers();
    if (!HandleAllocated()) return;
    // A copy is walked so that creating peers may change the child list.
    for (TControl* c : std::vector<TControl*>(controls_)) c->CreatePeers();
}

void TWinControl::DestroyPeers()
{
    // Children's peers go first, as their windows belong to this control's window.
    for (TControl* c : controls_) c->DestroyPeers();
    TControl::DestroyPeers();
}

void TWinControl::GetChildren(const std::function<void(classes::TComponent*)>& proc, classes::TComponent* root)
{
    // Only children owned by root are reported, so controls owned elsewhere are streamed by their
    // own owner.
    for (TControl* c : controls_)
        if (c->Owner() == root) proc(c);
}

void TWinControl::Loaded()
{
    // Tab orders were read in whatever order the description gave them. A control whose
    // description states none keeps its place among its siblings as they were created (a
    // panel of edits described first comes before the buttons stated 1 and 2).
    std::vector<std::pair<int, TWinControl*>> keyed;
    for (std::size_t i = 0; i < tabList_.size(); ++i) {
        const int stated = tabList_[i]->readTabOrder_;
        // Example: A (none stated), B (stated 1), C (stated 0) give keys 0, 1, 0, so the stable
        // sort yields A, C, B.
        keyed.emplace_back(stated >= 0 ? stated : static_cast<int>(i), tabList_[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) tabList_[i] = keyed[i].second;
    TControl::Loaded();
    Realign();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    // Each child copies the new font only if it is still tied to this parent's font.
    for (TControl* c : controls_) c->ParentFontChanged();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl* c : controls_) c->ParentColorChanged();
}

}  // namespace ui

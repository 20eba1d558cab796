/*
 * Implements forms, the application object and the screen object. TCustomForm publishes its
 * streamed properties, converts between client and outer size, places and focuses itself when
 * shown, and runs the modal loop with the close protocol (CloseQuery, then OnClose with a
 * TCloseAction). TApplication runs the message loop, runs posted calls after each message, defers
 * deleting released forms to a posted call, routes exceptions to handlers or an error box, and
 * answers F1 through its key filters. TScreen lists every form with the most recently active
 * first, which VisibleChanged and ActiveMDIChild rely on. It also holds cursor images, and it
 * reports screen metrics with 1024x768 when no window system exists.
 */
#include "platform/ui/Forms.h"

#include <algorithm>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WebBrowser.h"

namespace ui {

namespace {

const classes::TEnumInfo& FormBorderStyleInfo()
{
    static const classes::TEnumInfo info{
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return info;
}

const classes::TEnumInfo& BorderIconInfo()
{
    static const classes::TEnumInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
    return info;
}

const classes::TEnumInfo& PositionInfo()
{
    static const classes::TEnumInfo info{"TPosition",
                                         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                          "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                          "poOwnerFormCenter"}};
    return info;
}

const classes::TEnumInfo& WindowStateInfo()
{
    static const classes::TEnumInfo info{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};
    return info;
}

const classes::TEnumInfo& FormStyleInfo()
{
    static const classes::TEnumInfo info{"TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}};
    return info;
}

// The first button below `parent` (depth first) that `match` accepts and that can be pressed.
TButton* FindButton(const TWinControl* parent, bool (TButton::*match)() const noexcept)
{
    // Hidden or disabled controls are skipped together with everything inside them.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled()) continue;
        if (auto* b = dynamic_cast<TButton*>(c); b != nullptr && (b->*match)()) return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TButton* b = FindButton(w, match)) return b;
    }
    return nullptr;
}

}  // namespace

// The two-value border style used by TScrollBox.
const classes::TEnumInfo& BorderStyleInfo()
{
    static const classes::TEnumInfo info{"TBorderStyle", {"bsNone", "bsSingle"}};
    return info;
}

// ---- TCustomForm ---------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TCustomForm, TWinControl)
{
    p.String("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    // Client size is not written out; it is derived from the stored outer bounds.
    p.Integer("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
        .Stored([](const TCustomForm&) { return false; });
    p.Integer("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
        .Stored([](const TCustomForm&) { return false; });
    // Forms are streamed hidden by default, matching the constructor's SetVisibleFlag(false).
    p.Boolean("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible, false);
    p.Boolean("ParentFont", &TCustomForm::ParentFont, &TCustomForm::SetParentFont, false);
    p.Enumeration("BorderStyle", FormBorderStyleInfo(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                  bsSizeable);
    p.Set("BorderIcons", BorderIconInfo(), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
          TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    p.Enumeration("Position", PositionInfo(), &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned);
    p.Enumeration("WindowState", WindowStateInfo(), &TCustomForm::WindowState, &TCustomForm::SetWindowState,
                  wsNormal);
    p.Enumeration("FormStyle", FormStyleInfo(), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal);
    p.Boolean("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
    p.Component<TMainMenu>("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    p.Component<TWinControl>("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    p.Event("OnCreate", &TCustomForm::OnCreate);
    p.Event("OnShow", &TCustomForm::OnShow);
    p.Event("OnHide", &TCustomForm::OnHide);
    p.Event("OnClose", &TCustomForm::OnClose);
    p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    p.Event("OnDestroy", &TCustomForm::OnDestroy);
    p.Event("OnActivate", &TCustomForm::OnActivate);
}

// Every form registers itself with Screen at construction and starts hidden at 320x240.
TCustomForm::TCustomForm(classes::TComponent* owner) : TWinControl(owner)
{
    SetVisibleFlag(false);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    Screen().AddForm(this);
}

// BeforeDestruction is guarded, so OnDestroy runs once even if it already ran. The main-form
// pointer is cleared so the application cannot keep a dangling one.
TCustomForm::~TCustomForm()
{
    BeforeDestruction();
    Screen().RemoveForm(this);
    if (Application().MainForm() == this) Application().SetMainForm(nullptr);
    DestroyPeers();
}

// Registers the UI classes first so the description's class names can be resolved, then runs
// OnCreate once loading is done.
void TCustomForm::LoadDescription(std::string_view name)
{
    RegisterUiClasses();
    classes::LoadFormDescription(*this, name);
    DoCreate();
}

void TCustomForm::ReadDescription(std::string_view text)
{
    RegisterUiClasses();
    classes::ReadComponentText(*this, text, classes::TReadOptions{true});
    DoCreate();
}

// Runs once per form. If the loaded description marked the form visible, the show steps run only
// now, after OnCreate. A hidden MDI child is shown automatically.
void TCustomForm::DoCreate()
{
    if (created_) return;
    created_ = true;
    OnCreate(this);
    if (std::exchange(showAfterCreate_, false))
        VisibleChanged();
    else if (formStyle_ == fsMDIChild && !Visible())
        Show();
}

// An exception from OnDestroy goes to the application's handler instead of leaving the destructor.
void TCustomForm::BeforeDestruction()
{
    if (destroyed_) return;
    destroyed_ = true;
    try {
        OnDestroy(this);
    } catch (...) {
        Application().HandleException(this);
    }
}

void TCustomForm::MissingComponent(std::string_view name) const
{
    throw classes::EComponentError("Component " + std::string(name) + " not found on " + Name());
}

// Each setter ignores a value equal to the current one and calls Changed() only on a real change.
void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == borderStyle_) return;
    borderStyle_ = style;
    Changed();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    Changed();
}

void TCustomForm::SetWindowState(TWindowState state)
{
    if (state == windowState_) return;
    windowState_ = state;
    Changed();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    if (style == formStyle_) return;
    formStyle_ = style;
    Changed();
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (menu == menu_) return;
    SetReference(*this, menu_, menu);
    // The menu bar adds to FrameHeight, so the client area is realigned.
    Realign();
    Changed();
}

// The outer size is the client size plus the frame; bsNone has no frame at all.
int TCustomForm::FrameWidth() const { return borderStyle_ == bsNone ? 0 : 2 * kFrameWidth; }

// The menu height counts even with bsNone.
int TCustomForm::FrameHeight() const
{
    const int menu = menu_ != nullptr ? kMenuHeight : 0;
    return (borderStyle_ == bsNone ? 0 : 2 * kFrameWidth + kCaptionHeight) + menu;
}

TRect TCustomForm::ClientRect() const
{
    return {0, 0, std::max(0, Width() - FrameWidth()), std::max(0, Height() - FrameHeight())};
}

// While streaming, the value is only remembered: the frame depends on BorderStyle and Menu, which
// may not be read yet. Loaded applies it.
void TCustomForm::SetClientWidth(int w)
{
    if (Loading()) {
        readClientWidth_ = w;
        return;
    }
    SetWidth(w + FrameWidth());
}

void TCustomForm::SetClientHeight(int h)
{
    if (Loading()) {
        readClientHeight_ = h;
        return;
    }
    SetHeight(h + FrameHeight());
}

int TCustomForm::ShowModal() { return DialogService().ShowModal(*this); }

// The pump is called once per turn, and the loop ends only when a non-zero modal result survives
// CloseModal.
int TCustomForm::ExecuteModal(const std::function<void()>& pump)
{
    // A form that is already visible, disabled, or inside its own modal loop cannot start another
    // one.
    if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    // Runs on every exit, including exceptions, so modal_ is reset and the form is hidden.
    rtl::TScopeExit end([this] {
        modal_ = false;
        if (Visible()) Hide();
    });
    Show();
    while (true) {
        pump();
        // Application termination turns a pending loop into a Cancel result, so the loop can end.
        if (Application().Terminated() && modalResult_ == mrNone) modalResult_ = mrCancel;
        if (modalResult_ != mrNone) {
            // OnCloseQuery or OnClose may refuse; CloseModal then resets modalResult_ to mrNone
            // and the loop continues.
            CloseModal();
            if (modalResult_ != mrNone) break;
        }
    }
    return modalResult_;
}

// caHide needs no action here because the scope exit in ExecuteModal hides the form. caFree also
// schedules deferred deletion.
void TCustomForm::CloseModal()
{
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone)
        modalResult_ = mrNone;
    else if (action == caFree)
        Release();
}

// For an MDI parent every child is asked first; the first refusal stops the check before
// OnCloseQuery runs.
bool TCustomForm::CloseQuery()
{
    if (formStyle_ == fsMDIForm)
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery()) return false;
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

bool TCustomForm::Close()
{
    // Inside a modal loop only the result is set; the loop then runs the close protocol.
    if (modal_) {
        modalResult_ = mrCancel;
        return true;
    }
    if (!CloseQuery()) return false;
    TCloseAction action = caHide;
    // An MDI child minimizes instead of hiding, and cannot close at all when it has no minimize
    // icon, unless OnClose changes the action.
    if (formStyle_ == fsMDIChild) action = borderIcons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return false;
    // Closing the main form ends the application whatever action was chosen, except caNone.
    if (Application().MainForm() == this) {
        Application().Terminate();
        Hide();
        return true;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    case caNone: break;
    }
    return true;
}

// Deletion is deferred to a posted call so that a form can release itself from its own event
// handler.
void TCustomForm::Release() { Application().ReleaseForm(this); }

// Runs only on the first show; later shows keep the current position. A 320x240 form on a 1024x768
// screen lands at (352, 264).
void TCustomForm::PlaceOnFirstShow()
{
    placed_ = true;
    const TRect area{0, 0, Screen().Width(), Screen().Height()};
    const auto centerOn = [this](const TRect& r) {
        SetBounds(r.Left + (r.Width() - Width()) / 2, r.Top + (r.Height() - Height()) / 2, Width(), Height());
    };
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: centerOn(area); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // poOwnerFormCenter uses the owner form, falling back to the main form, and to the screen
        // if that is absent, hidden or this form itself.
        const TCustomForm* other = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (other == nullptr) other = Application().MainForm();
        if (other != nullptr && other != this && other->Visible())
            centerOn(other->BoundsRect());
        else
            centerOn(area);
        break;
    }
    default: break;
    }
}

void TCustomForm::CreatePeers()
{
    CreateOwnPeer();
    TWinControl::CreatePeers();
}

void TCustomForm::VisibleChanged()
{
    if (Visible()) {
        // An MDI child can only be shown while the main form is an MDI parent; the visible flag is
        // cleared before throwing.
        if (formStyle_ == fsMDIChild) {
            const TCustomForm* main = Application().MainForm();
            if (main == nullptr || main->FormStyle() != fsMDIForm) {
                SetVisibleFlag(false);
                throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
            }
        }
        if (!placed_) PlaceOnFirstShow();
        CreatePeers();
        OnShow(this);
        Changed();
        Screen().SetActiveForm(this);
        // The remembered active control gets the focus if it can take it; otherwise the first
        // focusable control in tab order does.
        TWinControl* focus = activeControl_;
        if (focus == nullptr || !focus->CanFocus()) {
            focus = nullptr;
            for (TWinControl* c : TabOrderList())
                if (c->CanFocus()) {
                    focus = c;
                    break;
                }
        }
        if (focus != nullptr) focus->SetFocus();
    } else {
        OnHide(this);
        Changed();
        // The next active form is the first other visible one in Screen's list, which keeps the
        // most recently active forms first.
        if (Screen().ActiveForm() == this) {
            TCustomForm* next = nullptr;
            for (int i = 0; i < Screen().FormCount(); ++i)
                if (Screen().Forms(i) != this && Screen().Forms(i)->Visible()) {
                    next = Screen().Forms(i);
                    break;
                }
            Screen().SetActiveForm(next);
        }
    }
}

// When the control cannot take the focus now, such as while loading, hidden or unfocusable, it is
// only remembered for the next show. Otherwise it is asked to take the focus directly, and
// activeControl_ is not assigned here.
void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == activeControl_) return;
    if (Loading() || !Visible() || control == nullptr || !control->CanFocus()) {
        activeControl_ = control;
        return;
    }
    control->SetFocus();
}

void TCustomForm::FocusChanged(TWinControl* control)
{
    if (control == activeControl_) return;
    // A form being freed hides its windows, and the window system hands the focus from one
    // to the next meanwhile: no exit or enter handler may run then, since the part of the form
    // they belong to is gone already.
    if (destroyed_) {
        activeControl_ = control;
        return;
    }
    TWinControl* old = activeControl_;
    activeControl_ = control;
    // The controls left are the old one and its parents that do not hold the new one (a
    // grid hears it when the focus goes from a control over its cell to another control);
    // the controls entered are the new one and its parents that did not hold the old one,
    // outermost first.
    const auto holds = [](TWinControl* outer, TWinControl* inner) {
        return inner != nullptr && (outer == inner || outer->ContainsControl(inner));
    };
    // Example: moving from an edit in panel A to an edit in panel B exits the edit and then A,
    // then enters B and then the new edit. Moving between two edits in the same panel leaves the
    // panel out of both lists.
    for (TWinControl* c = old; c != nullptr && c != this && !holds(c, control); c = c->Parent()) {
        c->DoExit();
        if (activeControl_ != control) return;  // an exit handler moved the focus on
    }
    // Entering stops if the focus was cleared or moved elsewhere by an exit handler.
    if (control == nullptr || activeControl_ != control) return;
    std::vector<TWinControl*> entered;
    for (TWinControl* c = control; c != nullptr && c != this && !holds(c, old); c = c->Parent()) entered.push_back(c);
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) (*it)->DoEnter();
}

// Tries each control once around the tab order, wrapping at the ends, and stops on returning to
// current.
void TCustomForm::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    const std::vector<TWinControl*> list = TabOrderList();
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] == current) at = i;
    for (int step = 1; step <= n; ++step) {
        // With no current control, forward starts at the first and backward at the last.
        // Otherwise, with n = 4 and at = 0, one step back gives ((0 - 1) % 4 + 4) % 4 = 3.
        const int i = at < 0 ? (goForward ? step - 1 : n - step) : ((at + (goForward ? step : -step)) % n + n) % n;
        TWinControl* c = list[i];
        if (c == current) break;
        if (c->CanFocus() && (!checkTabStop || c->TabStop())) {
            c->SetFocus();
            return;
        }
    }
}

// Returns true only when a button was clicked, so other keys and unhandled cases stay with the
// caller.
bool TCustomForm::DialogKey(TKey key)
{
    if (key != VK_RETURN && key != VK_ESCAPE) return false;
    // A control that wants Return or Escape itself, such as one that handles the key, keeps it.
    if (activeControl_ != nullptr && activeControl_->WantsKey(key)) return false;
    TButton* target = nullptr;
    if (key == VK_RETURN) {
        // Return clicks the focused button if there is one, else the first visible enabled default
        // button.
        target = dynamic_cast<TButton*>(activeControl_);
        if (target == nullptr) target = FindButton(this, &TButton::Default);
    } else {
        target = FindButton(this, &TButton::Cancel);
    }
    if (target == nullptr) return false;
    target->Click();
    return true;
}

// Counts every fsMDIChild form on the screen; any other form style has no children.
int TCustomForm::MDIChildCount() const
{
    if (formStyle_ != fsMDIForm) return 0;
    int n = 0;
    for (int i = 0; i < Screen().FormCount(); ++i)
        if (Screen().Forms(i)->FormStyle() == fsMDIChild) ++n;
    return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const
{
    if (formStyle_ == fsMDIForm)
        for (int i = 0, n = 0; i < Screen().FormCount(); ++i)
            if (Screen().Forms(i)->FormStyle() == fsMDIChild && n++ == index) return Screen().Forms(i);
    // Reached for an index out of range or a form that is not an MDI parent.
    ListIndexError(index);
}

// The first child in Screen order, which is the most recently activated one.
TCustomForm* TCustomForm::ActiveMDIChild() const { return MDIChildCount() > 0 ? MDIChildren(0) : nullptr; }

// Converts the client size reported by the window system into outer bounds.
void TCustomForm::ClientResizedByUser(int clientWidth, int clientHeight)
{
    SetBounds(Left(), Top(), clientWidth + FrameWidth(), clientHeight + FrameHeight());
}

// OnActivate fires only when the form actually becomes the active one.
void TCustomForm::Activated()
{
    if (Screen().ActiveForm() == this) return;
    Screen().SetActiveForm(this);
    OnActivate(this);
}

// Applies the client size deferred during loading, now that border style and menu are known; -1
// marks "not read".
void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    if (readClientWidth_ >= 0) SetClientWidth(std::exchange(readClientWidth_, -1));
    if (readClientHeight_ >= 0) SetClientHeight(std::exchange(readClientHeight_, -1));
    // A description that shows the form shows it once OnCreate has run.
    showAfterCreate_ = Visible();
}

// For the root form, non-visual components without a parent component, such as menus and dialogs,
// are added after the controls so that they get streamed too.
void TCustomForm::GetChildren(const std::function<void(classes::TComponent*)>& proc, classes::TComponent* root)
{
    TWinControl::GetChildren(proc, root);
    if (root != this) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        classes::TComponent* c = Components(i);
        if (c->GetParentComponent() == nullptr && dynamic_cast<TControl*>(c) == nullptr) proc(c);
    }
}

// Clears the menu and active-control pointers when either component is freed.
void TCustomForm::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != classes::opRemove) return;
    if (component == menu_) menu_ = nullptr;
    if (component == activeControl_) activeControl_ = nullptr;
}

// Drops the active control when a removed container holds it.
void TCustomForm::ControlRemoved(TControl* control)
{
    if (activeControl_ == nullptr) return;
    auto* w = dynamic_cast<TWinControl*>(control);
    if (w != nullptr && w->ContainsControl(activeControl_)) activeControl_ = nullptr;
}

GW_IMPLEMENT_CLASS(TForm, TCustomForm) {}

// ---- TScrollBox ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TScrollBox, TWinControl)
{
    p.Enumeration("BorderStyle", BorderStyleInfo(), &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, bsSingle);
    p.Boolean("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll, true);
    p.Color("Color", &TScrollBox::Color, &TScrollBox::SetColor, rtl::clBtnFace);
}

TScrollBox::TScrollBox(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
    SetTabStop(true);
}

// Any style other than bsNone is stored as bsSingle.
void TScrollBox::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style == bsNone ? bsNone : bsSingle;
    Changed();
}

void TScrollBox::SetAutoScroll(bool v)
{
    if (v == autoScroll_) return;
    autoScroll_ = v;
    Changed();
}

// The right and bottom edges of the visible children; (0, 0) when there are none.
TPoint TScrollBox::ContentExtent() const
{
    TPoint p;
    for (int i = 0; i < ControlCount(); ++i) {
        const TControl* c = Controls(i);
        if (!c->Visible()) continue;
        p.X = std::max(p.X, c->Left() + c->Width());
        p.Y = std::max(p.Y, c->Top() + c->Height());
    }
    return p;
}

// ---- TApplication --------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TApplication, classes::TComponent) {}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

void TApplication::SetMainForm(TCustomForm* form) { mainForm_ = form; }

void TApplication::SetIcon(TPixelImage icon)
{
    icon_ = std::move(icon);
    if (IWindowSystem* ws = WindowSystem()) ws->ApplicationIconChanged();
}

// Shows the main form if needed, then handles messages until Terminate sets the flag.
void TApplication::Run()
{
    if (WindowSystem() == nullptr) throw EInvalidOperation("There is no window system to run the application on");
    if (mainForm_ != nullptr && !mainForm_->Visible()) mainForm_->Show();
    while (!terminated_) HandleMessage();
}

// Each turn handles one message, then the posted calls, then the idle action updates.
void TApplication::HandleMessage()
{
    if (IWindowSystem* ws = WindowSystem()) ws->HandleMessage();
    DoPostedCalls();
    Idle();
}

void TApplication::ProcessMessages()
{
    // Without a window system only the headless post queue is drained.
    if (IWindowSystem* ws = WindowSystem())
        ws->ProcessMessages();
    else
        HeadlessPostQueue().DeliverAll();
    DoPostedCalls();
}

void TApplication::Terminate()
{
    terminated_ = true;
    // Wakes a waiting message loop so it sees the flag.
    if (IWindowSystem* ws = WindowSystem()) ws->Wake();
}

// Clears the run state, including the main form and pending posted calls.
void TApplication::Reset()
{
    terminated_ = false;
    mainForm_ = nullptr;
    hint_.clear();
    posted_.clear();
}

// The call runs later from HandleMessage or ProcessMessages; Wake makes a waiting loop pick it up.
void TApplication::PostCall(std::function<void()> call)
{
    posted_.push_back(std::move(call));
    if (IWindowSystem* ws = WindowSystem()) ws->Wake();
}

void TApplication::DoPostedCalls()
{
    while (!posted_.empty()) {
        // Takes the whole list at once, so calls posted by these calls run in the next round of
        // the while loop. Each call runs through SafeCall, so one failure does not stop the rest.
        auto calls = std::exchange(posted_, {});
        for (auto& call : calls) SafeCall(this, call);
    }
}

void TApplication::ReleaseForm(TCustomForm* form)
{
    // Releasing a form twice before deletion queues it only once.
    if (std::find(releasing_.begin(), releasing_.end(), form) != releasing_.end()) return;
    releasing_.push_back(form);
    // If the form is freed some other way first, Notification removes it from releasing_, so it is
    // not deleted twice.
    form->FreeNotification(this);
    // One posted call deletes every queued form, so calls posted by later releases find the list
    // empty.
    PostCall([this] {
        while (!releasing_.empty()) {
            TCustomForm* f = releasing_.back();
            releasing_.pop_back();
            f->RemoveFreeNotification(this);
            delete f;
        }
    });
}

void TApplication::SetHint(const std::string& hint)
{
    if (hint == hint_) return;
    hint_ = hint;
    OnHint(this);
    // Iterates over a copy so that handlers may add or remove TApplicationEvents objects.
    for (TApplicationEvents* e : std::vector<TApplicationEvents*>(events_)) e->OnHint(e);
}

void TApplication::HintControl(const TControl* control)
{
    while (control != nullptr && control->Hint().empty()) control = control->Parent();
    // Uses the nearest ancestor with a hint, and clears the hint when none has one.
    SetHint(control != nullptr ? GetLongHint(control->Hint()) : std::string());
}

// Does nothing when called outside a catch handler. Non-standard exceptions are reported as
// "Unknown exception".
void TApplication::HandleException(classes::TObject* sender)
{
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        HandleException(sender, e);
    } catch (...) {
        HandleException(sender, rtl::Exception("Unknown exception"));
    }
}

void TApplication::HandleException(classes::TObject* sender, const std::exception& e)
{
    // EAbort is silent by design and never reported.
    if (dynamic_cast<const rtl::EAbort*>(&e) != nullptr) return;
    try {
        // The application's own OnException handler takes the exception alone. Otherwise every
        // TApplicationEvents handler gets it, and only when none exists is an error box shown.
        if (OnException) {
            OnException(sender, e);
            return;
        }
        bool handled = false;
        for (TApplicationEvents* ev : std::vector<TApplicationEvents*>(events_))
            if (ev->OnException) {
                ev->OnException(sender, e);
                handled = true;
            }
        if (!handled) ShowException(e);
    } catch (...) {
        // An exception handler that fails itself has nobody left to tell but the log.
        rtl::LogCurrentException("TApplication::HandleException, in the exception handler");
    }
}

void TApplication::ShowException(const std::exception& e)
{
    std::string text = e.what();
    // Appends a full stop when the last byte is above '.': "File not found" gets one, while
    // "Done." and "Failed!" stay as they are.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    DialogService().Message(TMessageRequest{text, title_, mtError, TMsgDlgButtons{mbOK}, 0});
}

// Returns false when the call threw; the exception has then already been handled.
bool TApplication::SafeCall(classes::TObject* sender, const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (...) {
        HandleException(sender);
        return false;
    }
}

// OnHelp sets shown when it displayed help; otherwise the result is false.
bool TApplication::HelpContext(int context)
{
    bool shown = false;
    OnHelp(context, shown);
    return shown;
}

void TApplication::UpdateActions()
{
    // Iterates over a copy of the list so action updates can create or free action lists.
    for (TActionList* list : std::vector<TActionList*>(AllActionLists())) list->UpdateActions();
}

// Exceptions from action updates are handled, so they cannot stop the idle step.
void TApplication::Idle() { SafeCall(this, [this] { UpdateActions(); }); }

void TApplication::AddEvents(TApplicationEvents* events) { events_.push_back(events); }

void TApplication::RemoveEvents(TApplicationEvents* events) { std::erase(events_, events); }

void TApplication::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == classes::opRemove) {
        // A form freed while waiting for release is removed from the queue, and a freed main form
        // is forgotten.
        std::erase(releasing_, component);
        if (component == mainForm_) mainForm_ = nullptr;
    }
}

GW_IMPLEMENT_CLASS(TApplicationEvents, classes::TComponent)
{
    p.Event("OnHint", &TApplicationEvents::OnHint);
    p.Event("OnException", &TApplicationEvents::OnException);
}

// Every TApplicationEvents registers itself with the application for its whole lifetime.
TApplicationEvents::TApplicationEvents(classes::TComponent* owner) : TComponent(owner)
{
    Application().AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() { Application().RemoveEvents(this); }

// ---- TScreen -------------------------------------------------------------------------------

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (IWindowSystem* ws = WindowSystem()) ws->SetCursor(cursor);
}

// A fully opaque picture gets a colour key: every pixel whose RGB matches the bottom-left pixel
// becomes 0, which is transparent.
void TScreen::SetCursorImage(TCursor id, const TPicture& picture, TPoint hotSpot)
{
    TCursorImage image;
    image.Width = picture.Width();
    image.Height = picture.Height();
    image.Pixels = picture.Pixels();
    image.HotSpot = hotSpot;
    // The top byte of each pixel is its alpha; 0xFF is opaque.
    const bool opaque = std::all_of(image.Pixels.begin(), image.Pixels.end(),
                                    [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    if (opaque && !image.Pixels.empty()) {
        // The bottom-left pixel is at index (Height - 1) * Width.
        const std::uint32_t key = image.Pixels[static_cast<std::size_t>(image.Height - 1) * image.Width] & 0xFFFFFF;
        for (std::uint32_t& p : image.Pixels)
            if ((p & 0xFFFFFF) == key) p = 0;
    }
    cursorImages_[id] = std::move(image);
}

void TScreen::SetCursorImage(TCursor id, TCursorImage image) { cursorImages_[id] = std::move(image); }

const TCursorImage* TScreen::CursorImage(TCursor id) const
{
    const auto it = cursorImages_.find(id);
    return it == cursorImages_.end() ? nullptr : &it->second;
}

// Filled once, sorted, from the window system, or with three generic names when there is none.
const rtl::TStrings& TScreen::Fonts()
{
    if (fonts_.Count() == 0) {
        fonts_.SetSorted(true);
        if (IWindowSystem* ws = WindowSystem()) {
            for (const std::string& name : ws->FontNames()) fonts_.Add(name);
        } else {
            for (const char* name : {"Sans Serif", "Serif", "Monospace"}) fonts_.Add(name);
        }
    }
    return fonts_;
}

// Without a window system the screen is taken as 1024x768.
int TScreen::Width()
{
    if (IWindowSystem* ws = WindowSystem()) return ws->WorkArea().Width();
    return 1024;
}

int TScreen::Height()
{
    if (IWindowSystem* ws = WindowSystem()) return ws->WorkArea().Height();
    return 768;
}

TRect TScreen::WorkAreaRect()
{
    if (IWindowSystem* ws = WindowSystem()) return ws->WorkArea();
    return {0, 0, 1024, 768};
}

int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

// Out-of-range indices raise the list index error instead of reading past the vector.
TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        ListIndexError(index);
    return forms_[static_cast<std::size_t>(index)];
}

// The active form's active control, or nullptr with no active form.
TWinControl* TScreen::ActiveControl() const { return activeForm_ != nullptr ? activeForm_->ActiveControl() : nullptr; }

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

// Called by the form destructor; also forgets the form if it was active.
void TScreen::RemoveForm(TCustomForm* form)
{
    std::erase(forms_, form);
    if (activeForm_ == form) activeForm_ = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    activeForm_ = form;
    if (form == nullptr) return;
    // Forms are kept most recently active first.
    const auto it = std::find(forms_.begin(), forms_.end(), form);
    // Example: activating C in [A, B, C] gives [C, A, B].
    if (it != forms_.end()) std::rotate(forms_.begin(), it, it + 1);
}

TApplication& Application()
{
    // Never destroyed: forms still alive at exit would outlive the toolkit otherwise.
    static auto* application = new TApplication();
    return *application;
}

// Built on first use and never deleted, like Application().
TScreen& Screen()
{
    static auto* screen = new TScreen();
    return *screen;
}

void RegisterUiClasses()
{
    // The static initialiser runs the registration once per program, even with calls from several
    // threads.
    static const bool done = [] {
        classes::RegisterClasses<TForm, TScrollBox, TApplicationEvents, TLabel, TPanel, TGroupBox, TEdit, TMemo,
                                 TSpinEdit, TButton, TBitBtn, TSpeedButton, TCheckBox, TRadioButton, TRadioGroup,
                                 TListBox, TCheckListBox, TComboBox, TImage, TShape, TSplitter, TTimer, TListView,
                                 TPageControl, TTabSheet, TStatusBar, TToolBar, TToolButton, TCoolBar, TMainMenu,
                                 TPopupMenu, TMenuItem, TActionList, TAction, TImageList, TOpenDialog, TSaveDialog,
                                 TColorDialog, TFontDialog, TWebBrowser>();
        return true;
    }();
    (void)done;
}

// ---- Key filters -----------------------------------------------------------------------------

int TApplication::AddKeyFilter(TKeyFilter filter) { return keyFilters_.Add(std::move(filter)); }

// Removes the filter registered under the id that AddKeyFilter returned.
void TApplication::RemoveKeyFilter(int id) { keyFilters_.Remove(id); }

// Runs for every key in the program, before the focused control sees it.
bool TApplication::FilterKey(TWinControl* focused, TKey key, TShiftState shift, bool down)
{
    // A key filter that handles the key stops everything else.
    if (keyFilters_.Run(focused, key, shift, down)) return true;
    // Only unmodified F1 is answered here.
    if (key != VK_F1 || !shift.Empty()) return false;
    // Every key enters here, whichever window and control has the focus: one place answers
    // F1 for all of them.
    for (const TControl* c = focused; c != nullptr; c = c->Parent()) {
        // The nearest control up the parent chain with a non-zero help context answers; help opens
        // on key down, but both down and up are consumed.
        if (c->HelpContext() == 0) continue;
        if (down) HelpContext(c->HelpContext());
        return true;
    }
    return false;
}

// ---- Mouse filters ---------------------------------------------------------------------------

int TApplication::AddMouseFilter(TMouseFilter filter) { return mouseFilters_.Add(std::move(filter)); }

void TApplication::RemoveMouseFilter(int id) { mouseFilters_.Remove(id); }

// Returns true when a registered mouse filter took the message.
bool TApplication::FilterMouse(TControl* target, unsigned msg, TPoint screen)
{
    return mouseFilters_.Run(target, msg, screen);
}

}  // namespace ui

/*
 * Implements the non-blocking Find and Replace dialogs, whose window is built on the first Execute
 * and then kept, hidden and shown again. Execute copies the component's text and options into the
 * window (ShowValues) and shows it. Each Find Next, Replace or Replace All click copies the window
 * back (TakeWindow), marks which action was pressed, and fires OnFind or OnReplace. TReplaceDialog
 * reuses the same build and copy code, which adds the replace edit and buttons whenever
 * IsReplace() is true. That code casts to TReplaceDialog in those cases, so IsReplace() must only
 * be true for a TReplaceDialog.
 */
#include "platform/ui/FindDialogs.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace ui {

namespace {

// Fixed pixel layout. The edits begin at x = 92, and the button column begins at 92 + 170 + 10 =
// 272.
constexpr int kFindButtonWidth = 75;
constexpr int kFindButtonHeight = 23;
constexpr int kEditLeft = 92;
constexpr int kEditWidth = 170;

// Creates a control owned and parented by the form, names it so Get<> can find it later, and gives
// it a caption only if the type has SetCaption.
template <class C>
C* Place(TForm* form, const char* name, const std::string& caption, int left, int top, int width, int height)
{
    auto* control = new C(form);
    control->SetName(name);
    control->SetParent(form);
    if constexpr (requires { control->SetCaption(caption); }) control->SetCaption(caption);
    control->SetBounds(left, top, width, height);
    return control;
}

}  // namespace

const classes::TEnumInfo& FindOptionInfo()
{
    static const classes::TEnumInfo info{
        "TFindOption",
        {"frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord", "frHideUpDown", "frMatchCase",
         "frDisableMatchCase", "frDisableUpDown", "frDisableWholeWord", "frReplace", "frReplaceAll", "frWholeWord",
         "frShowHelp"}};
    return info;
}

GW_IMPLEMENT_CLASS(TFindDialog, TCommonDialog)
{
    p.String("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
    p.Set("Options", FindOptionInfo(), &TFindDialog::Options, &TFindDialog::SetOptions);
    p.Event("OnFind", &TFindDialog::OnFind);
    p.Event("OnClose", &TFindDialog::OnClose);
}

GW_IMPLEMENT_CLASS(TReplaceDialog, TFindDialog)
{
    p.String("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
    p.Event("OnReplace", &TReplaceDialog::OnReplace);
}

TFindDialog::TFindDialog(classes::TComponent* owner) : TCommonDialog(owner) {}

// The window has no owner (built with nullptr), so the dialog deletes it here.
TFindDialog::~TFindDialog() { delete form_; }

// Updates the edit at once when the window exists; otherwise ShowValues picks the text up on the
// next Execute.
void TFindDialog::SetFindText(const std::string& text)
{
    findText_ = text;
    if (form_ != nullptr) form_->Get<TEdit>("FindText")->SetText(text);
}

void TReplaceDialog::SetReplaceText(const std::string& text)
{
    replaceText_ = text;
    if (Window() != nullptr) Window()->Get<TEdit>("ReplaceText")->SetText(text);
}

// False both before the first Execute and while the window is hidden.
bool TFindDialog::Showing() const { return form_ != nullptr && form_->Visible(); }

void TFindDialog::BuildWindow()
{
    const bool replace = IsReplace();
    // No owner, so the window lives exactly as long as the dialog, which is also what the lambdas
    // capturing this depend on.
    form_ = new TForm(nullptr);
    form_->SetCaption(replace ? "Replace" : "Find");
    form_->SetBorderStyle(bsDialog);
    form_->SetBorderIcons(TBorderIcons{biSystemMenu});
    form_->SetPosition(poScreenCenter);
    Place<TLabel>(form_, "FindLabel", "Fi&nd what:", 8, 12, kEditLeft - 12, 13);
    auto* find = Place<TEdit>(form_, "FindText", "", kEditLeft, 8, kEditWidth, 21);
    // The checkboxes start lower (68 instead of 38) when a replace row is present.
    int top = 38;
    if (replace) {
        Place<TLabel>(form_, "ReplaceLabel", "Re&place with:", 8, 42, kEditLeft - 12, 13);
        Place<TEdit>(form_, "ReplaceText", "", kEditLeft, 38, kEditWidth, 21);
        top = 68;
    }
    Place<TCheckBox>(form_, "WholeWord", "Match &whole word only", 8, top, 170, 17);
    Place<TCheckBox>(form_, "MatchCase", "Match &case", 8, top + 22, 170, 17);
    Place<TRadioButton>(form_, "Up", "&Up", 180, top + 22, 40, 17);
    Place<TRadioButton>(form_, "Down", "&Down", 222, top + 22, 50, 17);

    const int buttonLeft = kEditLeft + kEditWidth + 10;
    auto* next = Place<TButton>(form_, "FindNext", "&Find Next", buttonLeft, 8, kFindButtonWidth, kFindButtonHeight);
    next->SetDefault(true);
    // Reads the window back before raising OnFind, so the handler sees the current text and
    // options with frFindNext set.
    next->OnClick = [this](classes::TObject*) {
        TakeWindow(frFindNext);
        OnFind(this);
    };
    int buttonTop = 8 + kFindButtonHeight + 6;
    if (replace) {
        // Only reached when IsReplace() is true; see the overview on that cast.
        auto& self = static_cast<TReplaceDialog&>(*this);
        const struct {
            const char* name;
            const char* caption;
            TFindOption action;
        } actions[] = {{"Replace", "&Replace", frReplace}, {"ReplaceAll", "Replace &All", frReplaceAll}};
        for (const auto& a : actions) {
            auto* button = Place<TButton>(form_, a.name, a.caption, buttonLeft, buttonTop, kFindButtonWidth, kFindButtonHeight);
            // Each button records its own action flag (frReplace or frReplaceAll) before OnReplace
            // runs.
            button->OnClick = [&self, action = a.action](classes::TObject*) {
                self.TakeWindow(action);
                self.OnReplace(&self);
            };
            buttonTop += kFindButtonHeight + 6;
        }
    }
    auto* cancel = Place<TButton>(form_, "Cancel", "Cancel", buttonLeft, buttonTop, kFindButtonWidth, kFindButtonHeight);
    cancel->SetCancel(true);
    // Hides the window and fires OnClose, unless it is already hidden.
    cancel->OnClick = [this](classes::TObject*) { CloseDialog(); };
    // The close box hides the window too: it is made once and shown again.
    form_->OnClose = [this](classes::TObject*, TCloseAction& action) {
        // Hiding instead of freeing keeps form_ valid for later Execute calls.
        action = caHide;
        OnClose(this);
    };
    // 272 + 75 + 8 = 355 pixels wide.
    form_->SetClientWidth(buttonLeft + kFindButtonWidth + 8);
    // For Find: max(38 + 49, 37 + 4) = 87. For Replace: max(68 + 49, 95 + 4) = 117.
    form_->SetClientHeight(std::max(top + 22 + 17 + 10, buttonTop + 4));
    form_->SetActiveControl(find);
}

// Requires form_ to exist; Execute builds it first.
void TFindDialog::ShowValues()
{
    form_->Get<TEdit>("FindText")->SetText(findText_);
    if (IsReplace()) form_->Get<TEdit>("ReplaceText")->SetText(static_cast<TReplaceDialog&>(*this).replaceText_);
    const struct {
        const char* name;
        TFindOption value, hide, disable;
    } boxes[] = {{"MatchCase", frMatchCase, frHideMatchCase, frDisableMatchCase},
                 {"WholeWord", frWholeWord, frHideWholeWord, frDisableWholeWord}};
    for (const auto& b : boxes) {
        auto* box = form_->Get<TCheckBox>(b.name);
        // Each option has separate check, hide and disable flags, so a box can be shown checked
        // but disabled.
        box->SetChecked(options_.Contains(b.value));
        box->SetVisible(!options_.Contains(b.hide));
        box->SetEnabled(!options_.Contains(b.disable));
    }
    // The replace question always searches forward: no direction to choose.
    const bool showDirection = !IsReplace() && !options_.Contains(frHideUpDown);
    // The disable flag applies even when the radios are hidden.
    for (const char* name : {"Up", "Down"}) {
        auto* radio = form_->Get<TRadioButton>(name);
        radio->SetVisible(showDirection);
        radio->SetEnabled(!options_.Contains(frDisableUpDown));
    }
    // Without frDown set, Up is checked.
    form_->Get<TRadioButton>("Down")->SetChecked(options_.Contains(frDown));
    form_->Get<TRadioButton>("Up")->SetChecked(!options_.Contains(frDown));
}

// Requires form_ to exist. It is only called from the window's own button handlers.
void TFindDialog::TakeWindow(TFindOption action)
{
    findText_ = form_->Get<TEdit>("FindText")->Text();
    if (IsReplace()) static_cast<TReplaceDialog&>(*this).replaceText_ = form_->Get<TEdit>("ReplaceText")->Text();
    const auto take = [this](TFindOption option, bool on) {
        if (on) options_.Include(option);
        else options_.Exclude(option);
    };
    take(frMatchCase, form_->Get<TCheckBox>("MatchCase")->Checked());
    take(frWholeWord, form_->Get<TCheckBox>("WholeWord")->Checked());
    // The direction is taken from the window only for Find. Replace keeps whatever frDown already
    // holds.
    if (!IsReplace()) take(frDown, form_->Get<TRadioButton>("Down")->Checked());
    // Exactly one of the three action flags ends up set: the one passed in.
    for (TFindOption a : {frFindNext, frReplace, frReplaceAll}) take(a, a == action);
}

// Never blocks and always returns true; results arrive later through OnFind, OnReplace and
// OnClose.
bool TFindDialog::Execute()
{
    if (form_ == nullptr) BuildWindow();
    ShowValues();
    form_->Show();
    form_->BringToFront();
    return true;
}

// Calling it while the window is hidden does nothing, so OnClose is not raised twice.
void TFindDialog::CloseDialog()
{
    if (!Showing()) return;
    form_->Hide();
    OnClose(this);
}

}  // namespace ui

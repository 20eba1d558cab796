/*
 * Supplies a tip-of-the-day component, whose published properties are registered with the class
 * system, and the form that shows its tips. Execute builds a TTipForm and fills its captions,
 * check box and tip list from the component's fields. It then shows the form modally, keeps the
 * check box state in the component and, when asked to, writes it under the registry key. The form
 * picks a random tip when it is shown and on each Next click, from a generator seeded with the
 * clock.
 */
#include "app/Tips.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Registry.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/Log.h"

#include <chrono>
#include <exception>
#include <memory>

namespace app {

namespace {
const classes::TEnumInfo& LanguageInfo()
{
    // The enumeration lists one name, laEnglish, which is also the default given to the Language
    // property below.
    static const classes::TEnumInfo info{"TTipsLanguage", {"laEnglish"}};
    return info;
}
}  // namespace

GW_IMPLEMENT_CLASS(TTips, classes::TComponent)
{
    p.String("AppName", &TTips::AppName, &TTips::SetAppName);
    p.Boolean("SaveShowAtStart", &TTips::SaveShowAtStart, &TTips::SetSaveShowAtStart, true);
    p.String("SaveKey", &TTips::SaveKey, &TTips::SetSaveKey);
    p.Enumeration("Language", LanguageInfo(), &TTips::Language, &TTips::SetLanguage, laEnglish);
    p.Color("TipBackground", &TTips::TipBackground, &TTips::SetTipBackground, rtl::clWhite);
    p.String("Title", &TTips::Title, &TTips::SetTitle, "Tip of the Day");
    p.String("TipHelp", &TTips::TipHelp, &TTips::SetTipHelp, "Did you know...");
    p.Boolean("ShowAtStart", &TTips::ShowAtStart, &TTips::SetShowAtStart, true);
    p.Strings("Tips", &TTips::Tips);
}

TTips::TTips(classes::TComponent* owner) : TComponent(owner) {}

bool TTips::ReadShowAtStart() const
{
    // The registry value wins when a key is set, the key opens and it holds ShowAtStart.
    // Otherwise, or when the read throws, the component's own field is answered.
    try {
        rtl::TRegistry registry;
        if (!saveKey_.empty() && registry.OpenKey(saveKey_, false) && registry.ValueExists("ShowAtStart"))
            return registry.ReadBool("ShowAtStart");
    } catch (const std::exception& e) {
        // A value that is no boolean counts as none.
        rtl::LogLine("TTips: reading ShowAtStart", e.what());
    }
    return showAtStart_;
}

void TTips::WriteShowAtStart(bool value)
{
    // Nothing is written unless SaveShowAtStart is on and a key is named.
    if (!saveShowAtStart_ || saveKey_.empty()) return;
    rtl::TRegistry registry;
    if (registry.OpenKey(saveKey_, true)) registry.WriteBool("ShowAtStart", value);
}

bool TTips::Execute()
{
    // The unique_ptr destroys the form when Execute returns, whatever owner it was given.
    std::unique_ptr<TTipForm> form(new TTipForm(&ui::Application()));
    form->SetCaption(title_);
    form->Get<ui::TLabel>("TipHelp")->SetCaption(tipHelp_);
    form->Get<ui::TCheckBox>("ShowAtStart")->SetChecked(ReadShowAtStart());
    // Cleared here; the form's show handler puts a tip in it.
    form->Get<ui::TLabel>("TipText")->SetCaption("");
    form->TipList()->Assign(tips_);
    const int result = form->ShowModal();
    // Read back whichever button closed the dialog, so a cancelled dialog still keeps the check
    // box's new state.
    showAtStart_ = form->Get<ui::TCheckBox>("ShowAtStart")->Checked();
    WriteShowAtStart(showAtStart_);
    return result != 0;
}

// ---- TTipForm ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TTipForm, ui::TForm) {}

TTipForm::TTipForm(classes::TComponent* owner)
    : TForm(owner), random_(static_cast<std::mt19937::result_type>(
                        std::chrono::system_clock::now().time_since_epoch().count()))
{
    RegisterHandler("FormShow", this, &TTipForm::FormShow);
    RegisterHandler("NextClick", this, &TTipForm::NextClick);
    LoadDescription("TipForm");
    Get<ui::TImage>("TipPicture")->SetSystemIcon(ui::siInformation);
}

void TTipForm::FormShow(classes::TObject*)
{
    // A list with no tips gets one placeholder line, so the random pick below has at least one
    // line to choose from.
    if (tipList_.Count() == 0) tipList_.Add("No tips available !");
    // With a single line, Next could only show the same line again.
    Get<ui::TButton>("Next")->SetEnabled(tipList_.Count() > 1);
    ShowRandomTip();
}

void TTipForm::NextClick(classes::TObject*) { ShowRandomTip(); }

void TTipForm::ShowRandomTip()
{
    if (tipList_.Count() == 0) return;
    // With three tips the draw is 0, 1 or 2, and the same tip can come twice in a row. The early
    // return above keeps the upper end of the range from falling below zero.
    std::uniform_int_distribution<int> pick(0, tipList_.Count() - 1);
    tipIndex_ = pick(random_);
    Get<ui::TLabel>("TipText")->SetCaption(tipList_.Strings(tipIndex_));
}

void RegisterTipsClasses() { classes::RegisterClasses<TTips>(); }

}  // namespace app

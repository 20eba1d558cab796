/*
 * Registers the published properties of every localisation group and of TgkIntl, and copies a
 * connected TgkIntl into the global object. Small templates publish each member with a getter, a
 * setter and a default read from a freshly built object, and macros work out the class from the
 * publisher `p` in scope. CopyTexts walks a group's class info and copies only string properties,
 * recursing into nested groups. SetConnected and Loaded are the two triggers for CopyToDefault.
 * While a form loads, only Loaded copies, so the copy sees every stored property.
 */
#include "gkshared/Intl.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Errors.h"
#include "platform/ui/Screen.h"

#include <string>
#include <type_traits>
#include <variant>

namespace gkshared {

namespace {

// The class whose properties a publisher publishes.
template <class P>
struct PublishedClass;
// The primary template is only declared, so using GK_SELF with anything other than a TPublisher<C>
// fails to compile; this partial specialisation pulls C out of the publisher type.
template <class C>
struct PublishedClass<classes::TPublisher<C>> {
    using type = C;
};

// Published members with the default that the class's own initialiser gives them.
template <class C>
void PublishText(classes::TPublisher<C>& p, const char* name, std::string C::*field)
{
    // The default is taken from a value-constructed C, so the published default always equals the
    // in-class initialiser, e.g. "Move to first record" for FirstHint; each call builds one
    // temporary C. Both lambdas capture the member pointer by value, so they stay valid after this
    // function returns.
    p.String(
        name, [field](const C& o) -> const std::string& { return o.*field; },
        [field](C& o, const std::string& v) { o.*field = v; }, C().*field);
}

// Same scheme as PublishText for a bool member; the default comes from `C().*field`.
template <class C>
void PublishBoolean(classes::TPublisher<C>& p, const char* name, bool C::*field)
{
    p.Boolean(
        name, [field](const C& o) { return o.*field; }, [field](C& o, bool v) { o.*field = v; },
        C().*field);
}

// Same scheme for an int member, e.g. FilterMemoSize publishes 65536 as its default.
template <class C>
void PublishInteger(classes::TPublisher<C>& p, const char* name, int C::*field)
{
    p.Integer(
        name, [field](const C& o) { return o.*field; }, [field](C& o, int v) { o.*field = v; },
        C().*field);
}

// Only a getter is published: it hands out the address of the sub-object, which is then edited in
// place. CopyTexts reads this pointer back as a TPersistent*.
template <class C, class G>
void PublishGroup(classes::TPublisher<C>& p, const char* name, G C::*field)
{
    p.Object(name, [field](const C& o) { return &(o.*field); });
}

// decltype(p) is a reference to TPublisher<C>; removing the reference and passing the result
// through PublishedClass yields C. Every macro below therefore needs a variable named `p` in
// scope.
#define GK_SELF PublishedClass<std::remove_reference_t<decltype(p)>>::type
// #F turns the member name into the property name, e.g. GK_TEXT(FirstHint) publishes "FirstHint"
// bound to &TgkDBNavigatorIntlHints::FirstHint.
#define GK_TEXT(F) PublishText(p, #F, &GK_SELF::F)
#define GK_BOOLEAN(F) PublishBoolean(p, #F, &GK_SELF::F)
#define GK_INTEGER(F) PublishInteger(p, #F, &GK_SELF::F)
#define GK_GROUP(F) PublishGroup(p, #F, &GK_SELF::F)

// Copies the published texts of `from` into `to` (an object of the same class), nested
// groups included; other settings stay.
void CopyTexts(const classes::TPersistent& from, classes::TPersistent& to)
{
    // The property list comes from `from`, and each property is then applied to `to`, so `to` must
    // have the same class info.
    for (const classes::TPropInfo* prop : from.ClassInfo().Properties()) {
        if (prop->Kind() == classes::TPropKind::String) {
            prop->Set(to, prop->Get(from));
        } else if (prop->Kind() == classes::TPropKind::Object) {
            auto* source = std::get<classes::TPersistent*>(prop->Get(from));
            auto* target = std::get<classes::TPersistent*>(prop->Get(to));
            // A null pointer on either side skips that group. Otherwise the recursion reaches
            // groups nested inside groups, e.g. RichEdit → MenuLabels.
            if (source && target) CopyTexts(*source, *target);
        }
    }
}

}  // namespace

// Built once, on the first call, as a function-local static. The names are listed in enumerator
// order, so value 2 (cbStyleXmark) maps to the third name.
const classes::TEnumInfo& CheckBoxInGridStyleInfo()
{
    static const classes::TEnumInfo info{
        "TgkCheckBoxInGridStyle",
        {"cbStyleAuto", "cbStyleCheckmark", "cbStyleXmark", "cbStyleCheckmarkFlat"}};
    return info;
}

// ---- Groups ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkIntlGroup, classes::TPersistent) {}

// Class infos are compared by address, so only an object of exactly this class is copied here; any
// other source, derived classes included, goes to TPersistent::Assign.
void TgkIntlGroup::Assign(const classes::TPersistent& source)
{
    if (&source.ClassInfo() != &ClassInfo()) {
        TPersistent::Assign(source);
        return;
    }
    // Each property is copied through its own Get/Set pair, so whatever a setter checks also
    // applies here.
    for (const classes::TPropInfo* prop : ClassInfo().Properties()) prop->Set(*this, prop->Get(source));
}

GW_IMPLEMENT_CLASS(TgkADOIntl, TgkIntlGroup)
{
    // This group publishes only a boolean, and CopyTexts copies string properties alone, so
    // CopyToDefault carries nothing from it.
    GK_BOOLEAN(UseLocateWhenFindingValue);
}

GW_IMPLEMENT_CLASS(TgkDBNavigatorIntlHints, TgkIntlGroup)
{
    GK_TEXT(FirstHint);
    GK_TEXT(PriorHint);
    GK_TEXT(NextHint);
    GK_TEXT(LastHint);
    GK_TEXT(InsertHint);
    GK_TEXT(DeleteHint);
    GK_TEXT(EditHint);
    GK_TEXT(PostHint);
    GK_TEXT(CancelHint);
    GK_TEXT(RefreshHint);
    GK_TEXT(PriorPageHint);
    GK_TEXT(NextPageHint);
    GK_TEXT(SaveBookmarkHint);
    GK_TEXT(RestoreBookmarkHint);
    GK_TEXT(RecordViewDialogHint);
    GK_TEXT(LocateDialogHint);
    GK_TEXT(FilterDialogHint);
    GK_TEXT(SearchDialogHint);
}

GW_IMPLEMENT_CLASS(TgkDBNavigatorIntl, TgkIntlGroup)
{
    GK_TEXT(ConfirmDeleteMessage);
    // Published as an object property, so CopyTexts recurses into Hints after copying
    // ConfirmDeleteMessage.
    GK_GROUP(Hints);
}

GW_IMPLEMENT_CLASS(TgkSearchDialogIntl, TgkIntlGroup)
{
    GK_TEXT(SearchCharLabel);
    GK_TEXT(SearchCharShortLabel);
    GK_TEXT(SearchByLabel);
    GK_TEXT(StatusRecLabel);
    GK_TEXT(StatusOfLabel);
    GK_TEXT(SearchCharHint);
    GK_TEXT(SearchByHint);
}

GW_IMPLEMENT_CLASS(TgkLocateDialogIntl, TgkIntlGroup)
{
    GK_TEXT(FieldValueLabel);
    GK_TEXT(SearchTypeLabel);
    GK_TEXT(CaseSensitiveLabel);
    GK_TEXT(MatchExactLabel);
    GK_TEXT(MatchStartLabel);
    GK_TEXT(MatchAnyLabel);
    GK_TEXT(FieldsLabel);
    GK_TEXT(BtnFirst);
    GK_TEXT(BtnNext);
    GK_TEXT(BtnCancel);
    GK_TEXT(BtnClose);
    GK_TEXT(FieldValueHint);
    GK_TEXT(CaseSensitiveHint);
    GK_TEXT(MatchExactHint);
    GK_TEXT(MatchStartHint);
    GK_TEXT(MatchAnyHint);
    GK_TEXT(BtnFirstHint);
    GK_TEXT(BtnNextHint);
    GK_TEXT(FieldNameHint);
}

GW_IMPLEMENT_CLASS(TgkMonthCalendarIntl, TgkIntlGroup)
{
    GK_TEXT(PopupYearLabel);
    GK_TEXT(EnterYearPrompt);
}

GW_IMPLEMENT_CLASS(TgkFilterDialogIntl, TgkIntlGroup)
{
    GK_TEXT(BtnViewSummary);
    GK_TEXT(BtnViewSummaryHint);
    GK_TEXT(ViewSummaryNotText);
    GK_TEXT(BtnNewSearch);
    GK_TEXT(BtnNewSearchHint);
    GK_TEXT(FieldOrderLabel);
    GK_TEXT(FieldOrderHint);
    GK_TEXT(AlphabeticLabel);
    GK_TEXT(LogicalLabel);
    GK_TEXT(AllFieldsLabel);
    GK_TEXT(SearchedFieldsLabel);
    GK_TEXT(StartingRangeLabel);
    GK_TEXT(EndingRangeLabel);
    GK_TEXT(StartingRangeHint);
    GK_TEXT(EndingRangeHint);
    GK_TEXT(BtnClearMin);
    GK_TEXT(BtnClearMax);
    GK_TEXT(BtnClearFilterValue);
    GK_TEXT(BtnClearMinHint);
    GK_TEXT(BtnClearMaxHint);
    GK_TEXT(BtnClearFilterValueHint);
    GK_TEXT(ByValueLabel);
    GK_TEXT(ByRangeLabel);
    GK_TEXT(FieldValueLabel);
    GK_TEXT(FieldValueHint);
    GK_TEXT(SearchTypeLabel);
    GK_TEXT(SearchTypeHint);
    GK_TEXT(MatchExactLabel);
    GK_TEXT(MatchStartLabel);
    GK_TEXT(MatchAnyLabel);
    GK_TEXT(CaseSensitiveLabel);
    GK_TEXT(CaseSensitiveHint);
    GK_TEXT(NonMatchingLabel);
    GK_TEXT(NonMatchingHint);
    GK_TEXT(SummaryFieldLabel);
    GK_TEXT(SummarySearchLabel);
    GK_TEXT(SummaryValueLabel);
    GK_TEXT(SummaryCaption);
    GK_TEXT(FieldsLabel);
    GK_TEXT(ValueRangeTabHint);
    GK_TEXT(AllSearchedTabHint);
}

GW_IMPLEMENT_CLASS(TgkUserMessagesIntl, TgkIntlGroup)
{
    GK_TEXT(gkDBGridDiscardChanges);
    GK_TEXT(PictureValidateError);
    GK_TEXT(LocateNoMatches);
    GK_TEXT(LocateNoMoreMatches);
    GK_TEXT(MemoChangesWarning);
    GK_TEXT(RichEditExitWarning);
    GK_TEXT(RecordViewExitWarning);
    GK_TEXT(RichEditClearWarning);
    GK_TEXT(RichEditSpellCheckComplete);
    GK_TEXT(RichEditMSWordNotFound);
    GK_TEXT(FilterDlgNoCriteria);
}

GW_IMPLEMENT_CLASS(TgkRichEditMenuLabelsIntl, TgkIntlGroup)
{
    GK_TEXT(FileCaption);
    GK_TEXT(LoadCaption);
    GK_TEXT(SaveAsCaption);
    GK_TEXT(SaveAndExitCaption);
    GK_TEXT(PrintCaption);
    GK_TEXT(PageSetupCaption);
    GK_TEXT(ExitCaption);
    GK_TEXT(EditCaption);
    GK_TEXT(UndoCaption);
    GK_TEXT(RedoCaption);
    GK_TEXT(CutCaption);
    GK_TEXT(CopyCaption);
    GK_TEXT(PasteCaption);
    GK_TEXT(ClearCaption);
    GK_TEXT(SelectAllCaption);
    GK_TEXT(FindCaption);
    GK_TEXT(FindNextCaption);
    GK_TEXT(ReplaceCaption);
    GK_TEXT(InsertObjectCaption);
    GK_TEXT(SpellCheckCaption);
    GK_TEXT(InsertCaption);
    GK_TEXT(RulerCaption);
    GK_TEXT(ViewCaption);
    GK_TEXT(ToolbarCaption);
    GK_TEXT(FormatBarCaption);
    GK_TEXT(StatusBarCaption);
    GK_TEXT(OptionsCaption);
    GK_TEXT(FormatCaption);
    GK_TEXT(FontCaption);
    GK_TEXT(BulletStyleCaption);
    GK_TEXT(ParagraphCaption);
    GK_TEXT(TabsCaption);
    GK_TEXT(ToolsCaption);
    GK_TEXT(HelpCaption);
}

GW_IMPLEMENT_CLASS(TgkRichEditPopupMenuLabelsIntl, TgkIntlGroup)
{
    GK_TEXT(EditCaption);
    GK_TEXT(ViewCaption);
    GK_TEXT(CutCaption);
    GK_TEXT(CopyCaption);
    GK_TEXT(PasteCaption);
    GK_TEXT(FontCaption);
    GK_TEXT(BulletStyleCaption);
    GK_TEXT(BoldCaption);
    GK_TEXT(ItalicCaption);
    GK_TEXT(UnderlineCaption);
    GK_TEXT(ParagraphCaption);
    GK_TEXT(TabsCaption);
    GK_TEXT(FindCaption);
    GK_TEXT(ReplaceCaption);
    GK_TEXT(InsertObjectCaption);
    GK_TEXT(ObjectPropertiesCaption);
    GK_TEXT(SpellCheckCaption);
}

GW_IMPLEMENT_CLASS(TgkRichEditParagraphDialogIntl, TgkIntlGroup)
{
    GK_TEXT(ParagraphDlgCaption);
    GK_TEXT(IndentationGroupBoxCaption);
    GK_TEXT(LeftEditCaption);
    GK_TEXT(RightEditCaption);
    GK_TEXT(FirstLineEditCaption);
    GK_TEXT(AlignmentCaption);
    GK_TEXT(SpacingGroupCaption);
    GK_TEXT(BeforeParagraphCaption);
    GK_TEXT(AfterParagraphCaption);
    GK_TEXT(WithinParagraphCaption);
    GK_TEXT(WithinParagraphAtCaption);
    GK_TEXT(LeftEditHint);
    GK_TEXT(RightEditHint);
    GK_TEXT(FirstLineEditHint);
    GK_TEXT(AlignmentHint);
    GK_TEXT(AlignLeft);
    GK_TEXT(AlignRight);
    GK_TEXT(AlignCenter);
    GK_TEXT(AlignJustify);
    GK_TEXT(SpacingSingle);
    GK_TEXT(Spacing1_5);
    GK_TEXT(SpacingDouble);
    GK_TEXT(SpacingAtLeast);
    GK_TEXT(SpacingExactly);
    GK_TEXT(SpacingMultiple);
    // An integer, so CopyTexts leaves it on the global object as it is.
    GK_INTEGER(HelpContext);
}

GW_IMPLEMENT_CLASS(TgkRichEditTabDialogIntl, TgkIntlGroup)
{
    GK_TEXT(TabDlgCaption);
    GK_TEXT(TabGroupBoxCaption);
    GK_TEXT(SetTabButtonCaption);
    GK_TEXT(ClearTabButtonCaption);
    GK_TEXT(ClearAllButtonCaption);
    GK_TEXT(TabPositionEditHint);
    GK_TEXT(ListBoxHint);
    GK_TEXT(SetButtonHint);
    GK_TEXT(ClearButtonHint);
    GK_TEXT(ClearAllButtonHint);
    GK_INTEGER(HelpContext);
}

GW_IMPLEMENT_CLASS(TgkDBRichEditIntl, TgkIntlGroup)
{
    GK_TEXT(FontNameComboHint);
    GK_TEXT(FontSizeComboHint);
    GK_TEXT(NewButtonHint);
    GK_TEXT(LoadButtonHint);
    GK_TEXT(SaveAsButtonHint);
    GK_TEXT(PrintButtonHint);
    GK_TEXT(FindButtonHint);
    GK_TEXT(CutButtonHint);
    GK_TEXT(CopyButtonHint);
    GK_TEXT(UndoButtonHint);
    GK_TEXT(RedoButtonHint);
    GK_TEXT(PasteButtonHint);
    GK_TEXT(BoldButtonHint);
    GK_TEXT(ColorButtonHint);
    GK_TEXT(UnderlineButtonHint);
    GK_TEXT(ItalicButtonHint);
    GK_TEXT(LeftButtonHint);
    GK_TEXT(CenterButtonHint);
    GK_TEXT(RightButtonHint);
    GK_TEXT(JustifyButtonHint);
    GK_TEXT(BulletButtonHint);
    GK_TEXT(HighlightButtonHint);
    GK_TEXT(SaveExitHint);
    GK_TEXT(PageSetupHint);
    GK_TEXT(ExitHint);
    GK_TEXT(ClearHint);
    GK_TEXT(SelectAllHint);
    GK_TEXT(FindNextHint);
    GK_TEXT(ReplaceHint);
    GK_TEXT(InsertObjectHint);
    GK_TEXT(SpellCheckHint);
    GK_TEXT(ToolbarHint);
    GK_TEXT(FormatBarHint);
    GK_TEXT(ViewStatusBarHint);
    GK_TEXT(OptionsHint);
    GK_TEXT(FontHint);
    GK_TEXT(ParagraphHint);
    GK_TEXT(TabsHint);
    GK_TEXT(CAPLockCaption);
    GK_TEXT(NUMLockCaption);
    GK_GROUP(MenuLabels);
    GK_GROUP(PopupMenuLabels);
    GK_GROUP(ParagraphDialog);
    // The four nested groups are reached by CopyTexts recursion when RichEdit is copied.
    GK_GROUP(TabDialog);
}

// ---- TgkIntl -----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkIntl, classes::TComponent)
{
    GK_GROUP(ADO);
    GK_GROUP(Navigator);
    GK_GROUP(SearchDialog);
    GK_GROUP(LocateDialog);
    GK_GROUP(MonthCalendar);
    GK_GROUP(FilterDialog);
    GK_GROUP(UserMessages);
    GK_GROUP(RichEdit);
    // Published, but not among the values CopyToDefault carries.
    GK_BOOLEAN(OKCancelBitmapped);
    GK_TEXT(BtnOKCaption);
    GK_TEXT(BtnCancelCaption);
    // Writes go through SetCheckBoxInGridStyle, so a stored value can also reach the global object
    // once this one is connected.
    p.Enumeration("CheckBoxInGridStyle", CheckBoxInGridStyleInfo(), &TgkIntl::CheckBoxInGridStyle,
                  &TgkIntl::SetCheckBoxInGridStyle, cbStyleAuto);
    // The setter ignores its argument and the getter returns a constant, so reading a stored form
    // never changes this value.
    p.String("LibraryVersion", &TgkIntl::LibraryVersion, &TgkIntl::SetLibraryVersion, "2.0.1");
    GK_INTEGER(FilterMemoSize);
    GK_TEXT(IniFileName);
    GK_BOOLEAN(UseLocateMethodForSearch);
    // Unlike the other properties here, no default value is passed.
    p.Set(
        "DialogFontStyle", classes::FontStyleInfo(),
        [](const TgkIntl& o) { return o.DialogFontStyle; },
        [](TgkIntl& o, classes::TFontStyles v) { o.DialogFontStyle = v; });
    // Refused outside the years a date can hold, so that a stored form cannot set an epoch
    // that date scanning would have to bend.
    p.Integer(
        "DefaultEpochYear", [](const TgkIntl& o) { return o.DefaultEpochYear; },
        [](TgkIntl& o, int v) {
            // For example, 0 or 10000 throws "…not 0" or "…not 10000". The assignment comes after
            // the check, so the field keeps its previous year.
            if (v < 1 || v > 9999)
                throw classes::EPropertyError("DefaultEpochYear must be a year from 1 to 9999, not " +
                                              std::to_string(v));
            o.DefaultEpochYear = v;
        },
        1950);
    p.Event("OnValidationErrorUsingMask", &TgkIntl::OnValidationErrorUsingMask);
    // The Connected property's setter runs when a form is read, and SetConnected decides then
    // whether to copy now or leave the copy to Loaded.
    p.Boolean("Connected", &TgkIntl::Connected, &TgkIntl::SetConnected, false);
}

// Built on first use through the private DefaultTag constructor, with no owner and isDefault_ set.
// That flag stops CopyToDefault and SetCheckBoxInGridStyle from copying the object into itself.
TgkIntl& gkIntlDefault()
{
    static TgkIntl instance{TgkIntl::DefaultTag{}};
    return instance;
}

void RegisterIntlClasses()
{
    classes::RegisterClasses<TgkIntl>();
}

void TgkIntl::SetCheckBoxInGridStyle(TgkCheckBoxInGridStyle value)
{
    checkBoxInGridStyle_ = value;
    // The global object reaches this setter from CopyToDefault. Its isDefault_ flag ends the
    // forwarding there, so the call does not recurse.
    if (connected_ && !isDefault_) gkIntlDefault().checkBoxInGridStyle_ = value;
}

void TgkIntl::SetConnected(bool value)
{
    // The flag is stored before the copy, so Loaded sees it even when the copy is deferred.
    connected_ = value;
    // While loading, Loaded copies once every property has been read.
    if (connected_ && !ComponentState().Contains(classes::csLoading)) CopyToDefault();
}

void TgkIntl::Loaded()
{
    // The base class's loading step runs first; the copy follows, and only if Connected was read
    // as true.
    TComponent::Loaded();
    if (connected_) CopyToDefault();
}

void TgkIntl::CopyToDefault()
{
    // Guards the global object against copying onto itself.
    if (isDefault_) return;
    TgkIntl& target = gkIntlDefault();

    // Each group is copied on its own, and only its string properties are carried over.
    CopyTexts(ADO, target.ADO);
    CopyTexts(Navigator, target.Navigator);
    CopyTexts(SearchDialog, target.SearchDialog);
    CopyTexts(LocateDialog, target.LocateDialog);
    CopyTexts(MonthCalendar, target.MonthCalendar);
    CopyTexts(FilterDialog, target.FilterDialog);
    CopyTexts(UserMessages, target.UserMessages);
    CopyTexts(RichEdit, target.RichEdit);

    target.BtnOKCaption = BtnOKCaption;
    target.BtnCancelCaption = BtnCancelCaption;
    // Routed through the setter rather than the field so the global object's value changes.
    // Because target is the global object, the setter forwards no further.
    target.SetCheckBoxInGridStyle(checkBoxInGridStyle_);
    target.OnValidationErrorUsingMask = OnValidationErrorUsingMask;
    target.DialogFontStyle = DialogFontStyle;
    target.UseLocateMethodForSearch = UseLocateMethodForSearch;
    // A direct field write, so the property's 1-to-9999 check is not run again here.
    target.DefaultEpochYear = DefaultEpochYear;
    target.FilterMemoSize = FilterMemoSize;

    // A connected object names the settings file without its extension.
    if (IniFileName.empty() || IniFileName == ".ini")
        target.IniFileName.clear();
    else
        target.IniFileName = IniFileName + ".ini";
}

void TgkIntl::ValidationErrorUsingMask(classes::TComponent* control, db::TField* field)
{
    // The default text; the handler may replace it in place, since it receives `message` by
    // reference.
    std::string message = "Invalid input value.  Use escape key to abandon changes";
    // Starts true, so the error is reported unless the handler clears it.
    bool showError = true;
    OnValidationErrorUsingMask(control, field, showError, message);
    // Beeps, then throws with the message, which may have been changed by the handler; when the
    // handler cleared the flag, the method returns quietly.
    if (showError) {
        ui::Beep();
        throw EInvalidOperation(message);
    }
}

}  // namespace gkshared

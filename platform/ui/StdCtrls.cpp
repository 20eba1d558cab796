/*
 * Implements the standard controls: label, panel, group box, edits, memo, spin edit, buttons,
 * check and radio controls, list boxes and combo box. Each class has a property table in
 * GW_IMPLEMENT_CLASS that names each streamed property with its getter, setter and, where given,
 * its default; the enumerated properties use the shared name tables defined first. Most setters
 * return early on an unchanged value, clamp their input, store the field and then call Changed()
 * or Realign(). Text-bearing controls keep derived state (letter case, memo lines, combo item
 * index, edit selection) in step inside TextChanged overrides, using casing_, syncing_ and
 * settingIndex_ to stop their own nested SetText calls from redoing that work. Methods named
 * ...ByUser take input from the window side and fire the user events, and while loading several
 * setters only store values that Loaded() resolves later.
 */
#include "platform/ui/StdCtrls.h"

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

// A function-local static: built once on the first call and then shared by every property table
// that asks for it, as with the other info functions here.
const classes::TEnumInfo& ScrollStyleInfo()
{
    static const classes::TEnumInfo info{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
    return info;
}

namespace {

// Declared in the anonymous namespace, so only the property tables in this file can use it.
const classes::TEnumInfo& BitBtnKindInfo()
{
    static const classes::TEnumInfo info{"TBitBtnKind",
                                         {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                                          "bkAbort", "bkRetry", "bkIgnore", "bkAll"}};
    return info;
}

const classes::TEnumInfo& ButtonLayoutInfo()
{
    static const classes::TEnumInfo info{"TButtonLayout",
                                         {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
    return info;
}

const classes::TEnumInfo& ListBoxStyleInfo()
{
    static const classes::TEnumInfo info{"TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}};
    return info;
}

const classes::TEnumInfo& ComboBoxStyleInfo()
{
    static const classes::TEnumInfo info{
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
    return info;
}

}  // namespace

const classes::TEnumInfo& CheckBoxStateInfo()
{
    static const classes::TEnumInfo info{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};
    return info;
}

const classes::TEnumInfo& BevelCutInfo()
{
    static const classes::TEnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return info;
}

// ---- TLabel --------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TLabel, TControl)
{
    // Caption has no default argument; FocusControl is registered as a reference to a TWinControl
    // component.
    p.String("Caption", &TLabel::Caption, &TLabel::SetCaption);
    p.Enumeration("Alignment", AlignmentInfo(), &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify);
    p.Enumeration("Layout", TextLayoutInfo(), &TLabel::Layout, &TLabel::SetLayout, tlTop);
    p.Boolean("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
    p.Boolean("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
    p.Boolean("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
    p.Boolean("ParentColor", &TLabel::ParentColor, &TLabel::SetParentColor, true);
    p.Component<TWinControl>("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
}

TLabel::TLabel(classes::TComponent* owner) : TControl(owner)
{
    // A new label is 32 by 13 at the origin, and ParentColor is set explicitly so the live value
    // matches the table's default of true.
    SetBounds(0, 0, 32, 13);
    SetParentColor(true);
}

void TLabel::SetAlignment(TAlignment a)
{
    // Like most setters in this file, an unchanged value returns before Changed(), so repeated
    // assignments cause no redundant updates.
    if (alignment_ == a) return;
    alignment_ = a;
    Changed();
}

void TLabel::SetLayout(TTextLayout l)
{
    if (layout_ == l) return;
    layout_ = l;
    Changed();
}

void TLabel::SetAutoSize(bool v)
{
    if (autoSize_ == v) return;
    autoSize_ = v;
    Changed();
}

void TLabel::SetWordWrap(bool v)
{
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    Changed();
}

void TLabel::SetTransparent(bool v)
{
    if (transparent_ == v) return;
    transparent_ = v;
    Changed();
}

// The reference is kept through SetReference; Notification below clears focusControl_ when the
// referenced control reports its removal, so the label keeps no pointer to a removed control.
void TLabel::SetFocusControl(TWinControl* c) { SetReference(*this, focusControl_, c); }

void TLabel::Notification(classes::TComponent* component, classes::TOperation operation)
{
    // The base class handles its own references first; only then is the focus control dropped if
    // it is the component being removed.
    TControl::Notification(component, operation);
    if (operation == classes::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// ---- TPanel, TGroupBox ---------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TPanel, TWinControl)
{
    p.String("Caption", &TPanel::Caption, &TPanel::SetCaption);
    p.Enumeration("Alignment", AlignmentInfo(), &TPanel::Alignment, &TPanel::SetAlignment, taCenter);
    p.Enumeration("BevelInner", BevelCutInfo(), &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone);
    p.Enumeration("BevelOuter", BevelCutInfo(), &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised);
    p.Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1);
    p.Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth, 0);
    p.Enumeration("BorderStyle", BorderStyleInfo(), &TPanel::BorderStyle, &TPanel::SetBorderStyle, bsNone);
}

TPanel::TPanel(classes::TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetAlignment(TAlignment a)
{
    if (alignment_ == a) return;
    alignment_ = a;
    Changed();
}

void TPanel::SetBevelInner(TBevelCut b)
{
    if (bevelInner_ == b) return;
    bevelInner_ = b;
    Realign();
}

void TPanel::SetBevelOuter(TBevelCut b)
{
    if (bevelOuter_ == b) return;
    bevelOuter_ = b;
    Realign();
}

void TPanel::SetBevelWidth(int w)
{
    // Bevel width is at least 1: any value of 0 or below is stored as 1.
    const auto value = std::max(w, 1);
    if (value == bevelWidth_) return;
    bevelWidth_ = value;
    Realign();
}

void TPanel::SetBorderWidth(int w)
{
    // Negative border widths are stored as 0.
    const auto value = std::max(w, 0);
    if (value == borderWidth_) return;
    borderWidth_ = value;
    Realign();
}

void TPanel::SetBorderStyle(TFormBorderStyle s)
{
    // Any style other than bsNone is stored as bsSingle, the only value AlignRect adds an inset
    // for. Unlike the other setters, this one realigns even when the value is unchanged.
    borderStyle_ = s == bsNone ? bsNone : bsSingle;
    Realign();
}

TRect TPanel::AlignRect() const
{
    // The inset adds up from the outside in. With borderWidth_ 2, both bevels on at width 1 and a
    // single border, inset = 2 + 1 + 1 + 1 = 5. A 185 by 41 client area then gives {5, 5, 180,
    // 36}.
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    if (borderStyle_ == bsSingle) inset += 1;
    TRect r = ClientRect();
    // The max calls keep Right no smaller than Left and Bottom no smaller than Top. With inset 5
    // and a client width of 8, Left is 5 and Right is max(5, 3) = 5, so the rectangle collapses to
    // zero width instead of turning inside out.
    return {r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
            std::max(r.Top + inset, r.Bottom - inset)};
}

GW_IMPLEMENT_CLASS(TGroupBox, TWinControl) { p.String("Caption", &TGroupBox::Caption, &TGroupBox::SetCaption); }

TGroupBox::TGroupBox(classes::TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 185, 105); }

TRect TGroupBox::AlignRect() const
{
    // Below the caption, inside the frame.
    TRect r = ClientRect();
    // The top inset is 16 and the other sides are 2. A 185 by 105 client area gives {2, 16, 183,
    // 103}. A box shorter than 18 collapses to zero height at 16.
    return {r.Left + 2, r.Top + 16, std::max(r.Left + 2, r.Right - 2), std::max(r.Top + 16, r.Bottom - 2)};
}

// ---- Edits ---------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TCustomEdit, TWinControl)
{
    // Color defaults to clWindow here, and the constructor sets the same value so a new edit
    // matches its stored default.
    p.Color("Color", &TCustomEdit::Color, &TCustomEdit::SetColor, rtl::clWindow);
    p.Boolean("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false);
    p.Integer("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0);
    p.Boolean("TabStop", &TCustomEdit::TabStop, &TCustomEdit::SetTabStop, true);
    p.Event("OnChange", &TCustomEdit::OnChange);
}

TCustomEdit::TCustomEdit(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 121, 21);
    SetColor(rtl::clWindow);
    SetTabStop(true);
}

void TCustomEdit::SetReadOnly(bool v)
{
    if (readOnly_ == v) return;
    readOnly_ = v;
    Changed();
}

void TCustomEdit::SetMaxLength(int v)
{
    // Negative lengths are stored as 0, which is also the streamed default.
    const auto value = std::max(v, 0);
    if (value == maxLength_) return;
    maxLength_ = value;
    Changed();
}

const classes::TEnumInfo& EditCharCaseInfo()
{
    static const classes::TEnumInfo info{"TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}};
    return info;
}

namespace {

// ASCII letters only: other letters keep their bytes, so no UTF-8 sequence is touched.
std::string WithCase(std::string text, TEditCharCase c)
{
    // The two tests are independent; with ecNormal neither one fires and the text comes back
    // unchanged.
    for (char& ch : text) {
        if (c == ecUpperCase && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (c == ecLowerCase && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return text;
}

}  // namespace

void TCustomEdit::SetAlignment(TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    Changed();
}

// Choosing a case converts the current text at once. Going back to ecNormal leaves the text as it
// is, because the earlier letter case is not kept anywhere.
void TCustomEdit::SetCharCase(TEditCharCase c)
{
    if (c == charCase_) return;
    charCase_ = c;
    if (c != ecNormal) SetText(WithCase(Text(), c));
    Changed();
}

void TCustomEdit::SetHideSelection(bool v)
{
    if (v == hideSelection_) return;
    hideSelection_ = v;
    Changed();
}

void TCustomEdit::SetTextByUser(const std::string& text)
{
    // Only a real change marks the edit as modified; an identical text neither sets modified_ nor
    // calls SetText.
    if (text == Text()) return;
    modified_ = true;
    SetText(text);
}

int TCustomEdit::SelStart() const noexcept
{
    // The stored value is clamped on every read, so a raw value from SetSelectionByUser stays
    // inside the text even after the text shrinks. For example, selStart_ 10 on a 4-byte text
    // reads as 4.
    return std::clamp(selStart_, 0, static_cast<int>(Text().size()));
}

int TCustomEdit::SelLength() const noexcept
{
    // The length is clamped to what is left after the clamped start. For a 6-byte text, start 4
    // and a stored length of 5, it reads as 2.
    return std::clamp(selLength_, 0, static_cast<int>(Text().size()) - SelStart());
}

void TCustomEdit::SetSelectionByUser(int start, int length)
{
    // Stored raw, with no clamping, no serial bump and no Changed(), unlike SetSel; the getters
    // above clamp on read.
    selStart_ = start;
    selLength_ = length;
}

void TCustomEdit::SetSel(int start, int length)
{
    const int size = static_cast<int>(Text().size());
    // The start is clamped first because the length's upper bound depends on it. For a 5-byte
    // text, SetSel(3, 9) stores start 3 and length 2.
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    // The serial rises on every call, even when start and length are unchanged, so each request
    // differs from the last.
    ++selSerial_;
    Changed();
}

void TCustomEdit::ScrollCaret()
{
    // ScrollCaret keeps no state other than this counter; each call raises it, so repeated
    // requests stay distinct.
    ++scrollCaretSerial_;
    Changed();
}

void TCustomEdit::SetCaretHidden(bool hidden)
{
    if (hidden == caretHidden_) return;
    caretHidden_ = hidden;
    Changed();
}

void TCustomEdit::SetTextMargins(const TRect& margins)
{
    if (margins == textMargins_) return;
    textMargins_ = margins;
    Changed();
}

void TCustomEdit::TextChanged()
{
    // Casing applies only when a case is set and this call is not the nested one made below. With
    // ecUpperCase and text "abc", the outer call sets "ABC". The nested call then skips this
    // block, runs the base TextChanged and fires Change, and the outer call returns.
    if (charCase_ != ecNormal && !casing_) {
        const std::string cased = WithCase(Text(), charCase_);
        if (cased != Text()) {
            // Setting the cased text comes back here once; that call reports the change.
            casing_ = true;
            SetText(cased);
            casing_ = false;
            return;
        }
    }
    TWinControl::TextChanged();
    // Change, and with it OnChange, is skipped while the component is loading, so streamed text
    // does not trigger handlers.
    if (!Loading()) Change();
}

void TCustomEdit::Change() { OnChange(this); }

GW_IMPLEMENT_CLASS(TEdit, TCustomEdit)
{
    p.String("Text", &TEdit::Text, &TEdit::SetText);
    // PasswordChar is streamed as a char with a default of 0.
    p.Char("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar, 0);
}

TEdit::TEdit(classes::TComponent* owner) : TCustomEdit(owner) {}

void TEdit::SetPasswordChar(char c)
{
    if (passwordChar_ == c) return;
    passwordChar_ = c;
    Changed();
}

GW_IMPLEMENT_CLASS(TMemo, TCustomEdit)
{
    // The memo streams its content as Lines; TCustomEdit's table has no Text property, so the text
    // itself is not streamed separately.
    p.Strings("Lines", [](const TMemo& m) { return &m.lines_; });
    p.Enumeration("ScrollBars", ScrollStyleInfo(), &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone);
    p.Boolean("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true);
    p.Boolean("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs, false);
    p.Boolean("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns, true);
}

TMemo::TMemo(classes::TComponent* owner) : TCustomEdit(owner)
{
    SetBounds(0, 0, 185, 89);
    // Lines are joined with "\r\n" and no trailing separator, so "a" and "b" become "a\r\nb". The
    // handler ignores changes made while syncing_ is set, which is the case when TextChanged
    // pushes text into lines_.
    lines_.OnChange = [this] {
        if (syncing_) return;
        std::string text;
        for (int i = 0; i < lines_.Count(); ++i) {
            if (i > 0) text += "\r\n";
            text += lines_.Get(i);
        }
        // syncing_ stops TMemo::TextChanged from splitting the text back into lines_, which would
        // fire this handler again.
        syncing_ = true;
        SetText(text);
        syncing_ = false;
    };
}

void TMemo::TextChanged()
{
    // Text set from outside is split into lines_ under the syncing_ guard; the call then always
    // goes on to TCustomEdit::TextChanged, so casing and OnChange still apply.
    if (!syncing_) {
        syncing_ = true;
        lines_.SetText(Text());
        syncing_ = false;
    }
    TCustomEdit::TextChanged();
}

void TMemo::SetScrollBars(TScrollStyle s)
{
    if (scrollBars_ == s) return;
    scrollBars_ = s;
    Changed();
}

void TMemo::SetWordWrap(bool v)
{
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    Changed();
}

bool TMemo::WantsKey(TKey key) const
{
    // Only Return and Tab can be claimed, each one only while its Want flag is set; every other
    // key is left to the default handling.
    return (key == VK_RETURN && wantReturns_) || (key == VK_TAB && wantTabs_);
}

GW_IMPLEMENT_CLASS(TSpinEdit, TCustomEdit)
{
    p.Integer("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue, 0);
    p.Integer("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue, 0);
    p.Integer("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement, 1);
    p.Integer("Value", &TSpinEdit::Value, &TSpinEdit::SetValue, 0);
}

// The text starts as "0" so that Value() reads the same 0 as the streamed default.
TSpinEdit::TSpinEdit(classes::TComponent* owner) : TCustomEdit(owner) { SetText("0"); }

// The text is trimmed and parsed; if it does not parse, minValue_ is used. The result then passes
// through CheckValue, so " 12 " with bounds 0 to 10 reads as 10.
int TSpinEdit::Value() const { return CheckValue(rtl::StrToIntDef(rtl::Trim(Text()), minValue_)); }

void TSpinEdit::SetValue(int v) { SetText(std::to_string(CheckValue(v))); }

int TSpinEdit::CheckValue(int v) const
{
    // When both bounds are 0 the value is unbounded and passes through unchanged.
    if (maxValue_ == 0 && minValue_ == 0) return v;
    // The upper bound is at least minValue_, which keeps std::clamp's requirement that low is not
    // above high. With min 5 and max 3, every value becomes 5.
    return std::clamp(v, minValue_, std::max(minValue_, maxValue_));
}

void TSpinEdit::SetMinValue(int v)
{
    if (minValue_ == v) return;
    // Changing a bound does not rewrite the text; Value() applies the new bounds when it is next
    // read.
    minValue_ = v;
    Changed();
}

void TSpinEdit::SetMaxValue(int v)
{
    if (maxValue_ == v) return;
    maxValue_ = v;
    Changed();
}

// ---- Buttons -------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TButton, TWinControl)
{
    p.String("Caption", &TButton::Caption, &TButton::SetCaption);
    p.Boolean("Default", &TButton::Default, &TButton::SetDefault, false);
    p.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
    p.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, mrNone);
    p.Boolean("TabStop", &TButton::TabStop, &TButton::SetTabStop, true);
}

TButton::TButton(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::SetDefault(bool v)
{
    if (default_ == v) return;
    default_ = v;
    Changed();
}

void TButton::Click()
{
    // The parent form's modal result is set before the base Click runs. Without a parent form, or
    // with mrNone, only the base Click happens.
    if (TCustomForm* form = GetParentForm(this); form != nullptr && modalResult_ != mrNone)
        form->SetModalResult(modalResult_);
    TWinControl::Click();
}

GW_IMPLEMENT_CLASS(TBitBtn, TButton)
{
    p.Enumeration("Kind", BitBtnKindInfo(), &TBitBtn::Kind, &TBitBtn::SetKind, bkCustom);
    // Glyph is streamed as a nested object rather than as a simple value.
    p.Object("Glyph", [](const TBitBtn& b) { return &b.glyph_; });
    p.Enumeration("Layout", ButtonLayoutInfo(), &TBitBtn::Layout, &TBitBtn::SetLayout, blGlyphLeft);
}

TBitBtn::TBitBtn(classes::TComponent* owner) : TButton(owner)
{
    // Any change to the glyph redraws the button through Changed().
    glyph_.OnChange = [this] { Changed(); };
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    // There is no early return, so setting the same kind again re-applies it. While loading, only
    // the kind is stored; Loaded then applies it with all set to false, so a streamed Caption or
    // ModalResult is kept.
    kind_ = kind;
    if (!Loading()) ApplyKind(true);
}

void TBitBtn::ApplyKind(bool all)
{
    struct KindInfo {
        const char* caption;
        TModalResult result;
    };
    // The table has one entry for each name in BitBtnKindInfo, in the same order, and is indexed
    // directly by kind_.
    static const KindInfo kinds[] = {{"", mrNone},      {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
                                     {"&Yes", mrYes},   {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
                                     {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
    // A custom kind changes nothing, so switching to bkCustom keeps the caption and result left by
    // the previous kind.
    if (kind_ == bkCustom) return;
    const KindInfo& k = kinds[kind_];
    // With all false, only gaps are filled. A loaded bkYes button with Caption "Sure" keeps that
    // caption and gets mrYes only if its result was mrNone; Default is set either way.
    if (all || Caption().empty()) SetCaption(k.caption);
    if (all || ModalResult() == mrNone) SetModalResult(k.result);
    // Default and Cancel are only ever switched on here; a later change to another kind does not
    // clear them.
    if (kind_ == bkOK || kind_ == bkYes) SetDefault(true);
    if (kind_ == bkCancel || kind_ == bkNo) SetCancel(true);
}

void TBitBtn::Loaded()
{
    // The base Loaded runs first, and then the kind fills in only the caption and result that were
    // not streamed.
    TButton::Loaded();
    ApplyKind(false);
}

void TBitBtn::SetLayout(TButtonLayout l)
{
    if (layout_ == l) return;
    layout_ = l;
    Changed();
}

void TBitBtn::Click()
{
    // A close button on a form closes the form and calls TWinControl::Click directly, which skips
    // TButton::Click, so no modal result is set. Without a parent form it falls through to the
    // ordinary path.
    if (kind_ == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            TWinControl::Click();
            return;
        }
    }
    // A help button with no OnClick handler only opens its help context and fires no Click at all;
    // once a handler is assigned, it behaves like an ordinary button.
    if (kind_ == bkHelp && !OnClick) {
        Application().HelpContext(HelpContext());
        return;
    }
    TButton::Click();
}

GW_IMPLEMENT_CLASS(TSpeedButton, TControl)
{
    p.String("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
    p.Object("Glyph", [](const TSpeedButton& b) { return &b.glyph_; });
    p.Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false);
    p.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0);
    p.Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false);
    p.Boolean("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false);
    p.Enumeration("Layout", ButtonLayoutInfo(), &TSpeedButton::Layout, &TSpeedButton::SetLayout, blGlyphLeft);
}

TSpeedButton::TSpeedButton(classes::TComponent* owner) : TControl(owner)
{
    SetBounds(0, 0, 23, 22);
    // Glyph changes redraw the speed button in the same way as for TBitBtn.
    glyph_.OnChange = [this] { Changed(); };
}

void TSpeedButton::SetFlat(bool v)
{
    if (flat_ == v) return;
    flat_ = v;
    Changed();
}

void TSpeedButton::SetDown(bool v)
{
    // A button with GroupIndex 0 can never stay down, so SetDown(true) on it stores false.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    down_ = v;
    // Pressing one button releases any other down button under the same parent with the same group
    // index. Their down_ is written directly rather than through SetDown, so there is no recursion
    // and they fire no Click.
    if (down_ && parent_ != nullptr) {
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(parent_->Controls(i));
            if (other != nullptr && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
                other->down_ = false;
                other->Changed();
            }
        }
    }
    Changed();
}

void TSpeedButton::SetLayout(TButtonLayout l)
{
    if (layout_ == l) return;
    layout_ = l;
    Changed();
}

void TSpeedButton::Click()
{
    // In a group, an up button goes down. A down button comes up only when AllowAllUp is set, so
    // otherwise one button in the group stays pressed. The base Click runs in every case.
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    TControl::Click();
}

// ---- Check box, radio button, radio group --------------------------------------------------

GW_IMPLEMENT_CLASS(TCheckBox, TWinControl)
{
    p.String("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
    p.Enumeration("Alignment", AlignmentInfo(), &TCheckBox::Alignment, &TCheckBox::SetAlignment, taRightJustify);
    p.Boolean("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
    p.Boolean("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false);
    // State's Stored predicate always returns false, which leaves Checked as the streamed form of
    // the state.
    p.Enumeration("State", CheckBoxStateInfo(), &TCheckBox::State, &TCheckBox::SetState, cbUnchecked)
        .Stored([](const TCheckBox&) { return false; });
    p.Boolean("TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop, true);
}

TCheckBox::TCheckBox(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
}

void TCheckBox::SetState(TCheckBoxState s)
{
    if (s == state_) return;
    state_ = s;
    Changed();
    // Every state change outside loading fires Click, including changes made by Toggle.
    if (!Loading()) Click();
}

void TCheckBox::SetAlignment(TAlignment a)
{
    if (alignment_ == a) return;
    alignment_ = a;
    Changed();
}

void TCheckBox::Toggle()
{
    // The cycle is unchecked, then checked, then grayed (only when AllowGrayed is set), then back
    // to unchecked.
    switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
}

GW_IMPLEMENT_CLASS(TRadioButton, TWinControl)
{
    p.String("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
    p.Enumeration("Alignment", AlignmentInfo(), &TRadioButton::Alignment, &TRadioButton::SetAlignment,
                  taRightJustify);
    p.Boolean("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false);
}

TRadioButton::TRadioButton(classes::TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool v)
{
    if (v == checked_) return;
    checked_ = v;
    // TabStop follows Checked, so among sibling radio buttons the checked one is the tab stop.
    SetTabStop(v);
    if (v && parent_ != nullptr) {
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(parent_->Controls(i));
            // Every other radio button under the same parent is unchecked through
            // SetChecked(false). Buttons already unchecked return early, and unchecking never
            // fires Click.
            if (other != nullptr && other != this) other->SetChecked(false);
        }
    }
    Changed();
    // Click fires only when a button becomes checked outside loading, so a group change produces
    // one Click, from the newly checked button.
    if (v && !Loading()) TWinControl::Click();
}

void TRadioButton::SetAlignment(TAlignment a)
{
    if (alignment_ == a) return;
    alignment_ = a;
    Changed();
}

void TRadioButton::Click()
{
    // An unchecked button is checked, and SetChecked fires the Click itself. An already checked
    // button clicks directly, so either way the base Click runs once outside loading.
    if (!checked_)
        SetChecked(true);
    else
        TWinControl::Click();
}

GW_IMPLEMENT_CLASS(TRadioGroup, TGroupBox)
{
    p.Strings("Items", [](const TRadioGroup& g) { return &g.items_; });
    p.Integer("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1);
    p.Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1);
    p.Boolean("TabStop", &TRadioGroup::TabStop, &TRadioGroup::SetTabStop, true);
}

TRadioGroup::TRadioGroup(classes::TComponent* owner) : TGroupBox(owner)
{
    SetTabStop(true);
    items_.OnChange = [this] {
        // An index past the end of the list is dropped, except while loading, when Items may be
        // read after ItemIndex.
        if (itemIndex_ >= items_.Count() && !Loading()) itemIndex_ = -1;
        Changed();
    };
}

void TRadioGroup::SetItemIndex(int index)
{
    // While loading, the index is stored unchecked, because Items may not have been read yet.
    if (Loading()) {
        itemIndex_ = index;
        return;
    }
    // Out-of-range indexes become -1: 5 with three items, or -7, both select nothing. Click fires
    // only on an actual change.
    if (index < -1 || index >= items_.Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Changed();
    Click();
}

void TRadioGroup::SetColumns(int n)
{
    // Columns is kept between 1 and 16: 0 is stored as 1 and 20 as 16.
    const auto value = std::clamp(n, 1, 16);
    if (value == columns_) return;
    columns_ = value;
    Changed();
}

bool TRadioGroup::ItemEnabled(int index) const
{
    // An item counts as enabled exactly when its index is in range.
    return index >= 0 && index < items_.Count();
}

// ---- List box ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TListBox, TWinControl)
{
    p.Color("Color", &TListBox::Color, &TListBox::SetColor, rtl::clWindow);
    p.Strings("Items", [](const TListBox& l) { return &l.items_; });
    p.Boolean("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false);
    p.Boolean("ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect, true);
    p.Boolean("Sorted", &TListBox::Sorted, &TListBox::SetSorted, false);
    p.Enumeration("Style", ListBoxStyleInfo(), &TListBox::Style, &TListBox::SetStyle, lbStandard);
    p.Integer("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight, 16);
    p.Boolean("TabStop", &TListBox::TabStop, &TListBox::SetTabStop, true);
    p.Event("OnDrawItem", &TListBox::OnDrawItem);
}

void TListBox::PaintItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // The font, brush style and colours are set before DrawItem, so OnDrawItem handlers inherit
    // them. Selected items use the highlight pair; others use the list colour and the control
    // font's own colour.
    canvas_.SetFont(*Font());
    canvas_.Brush()->SetStyle(bsSolid);
    if (state.Contains(odSelected)) {
        canvas_.Brush()->SetColor(rtl::clHighlight);
        canvas_.Font()->SetColor(rtl::clHighlightText);
    } else {
        canvas_.Brush()->SetColor(Color());
    }
    DrawItem(index, rect, state);
    // The focus rectangle is drawn after DrawItem, so an owner-draw handler cannot paint over it.
    if (state.Contains(odFocused)) canvas_.DrawFocusRect(rect);
}

void TListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // An assigned handler replaces the default painting entirely, including the fill. The default
    // fills the rect and writes the item's text 2 pixels in from the left edge.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_.FillRect(rect);
    if (index >= 0 && index < items_.Count()) canvas_.TextOut(rect.Left + 2, rect.Top, items_.Get(index));
}

TListBox::TListBox(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 121, 97);
    SetColor(rtl::clWindow);
    SetTabStop(true);
    items_.OnChange = [this] { ItemsChanged(); };
}

TListBox::~TListBox() { DestroyPeers(); }

void TListBox::ItemsChanged()
{
    // The selected flags travel with their items; a single selection follows its item.
    if (!multiSelect_) {
        // With single selection, itemIndex_ becomes the first selected item, so the index follows
        // the item after a sort or an insert. With multiple selection it is only dropped when out
        // of range.
        itemIndex_ = -1;
        for (int i = 0; i < items_.Count() && itemIndex_ < 0; ++i)
            if (items_.Selected(i)) itemIndex_ = i;
    } else if (itemIndex_ >= items_.Count()) {
        itemIndex_ = -1;
    }
    // The top index is pulled back to the last item; an empty list gives 0.
    if (topIndex_ >= items_.Count()) topIndex_ = std::max(0, items_.Count() - 1);
    Changed();
}

void TListBox::SetItemIndex(int index)
{
    // Out-of-range indexes become -1.
    if (index < -1 || index >= items_.Count()) index = -1;
    if (!multiSelect_) {
        // With single selection the flags are rewritten so that only the index is selected; -1
        // clears them all. With multiple selection the index is added and the others stay as they
        // are. The flags change before the unchanged check, so repeating the same index still
        // repairs them.
        for (int i = 0; i < items_.Count(); ++i) items_.SetSelected(i, i == index);
    } else if (index >= 0) {
        items_.SetSelected(index, true);
    }
    if (index == itemIndex_) return;
    itemIndex_ = index;
    Changed();
}

void TListBox::SetMultiSelect(bool v)
{
    if (multiSelect_ == v) return;
    multiSelect_ = v;
    Changed();
}

bool TListBox::Selected(int index) const { return items_.Selected(index); }

void TListBox::SetSelected(int index, bool selected)
{
    // With single selection this goes through SetItemIndex; deselecting an item other than the
    // current one does nothing.
    if (!multiSelect_) {
        if (selected)
            SetItemIndex(index);
        else if (index == itemIndex_)
            SetItemIndex(-1);
        return;
    }
    items_.SetSelected(index, selected);
}

// Returns -1 with single selection instead of counting the flags.
int TListBox::SelCount() const { return multiSelect_ ? items_.SelCount() : -1; }

void TListBox::SetStyle(TListBoxStyle s)
{
    if (style_ == s) return;
    style_ = s;
    Changed();
}

void TListBox::SetItemHeight(int h)
{
    const auto value = std::max(h, 1);
    if (value == itemHeight_) return;
    itemHeight_ = value;
    Changed();
}

void TListBox::SetTopIndex(int index)
{
    // The index is clamped to the item range, and TopIndexChanged follows Changed().
    const auto value = std::clamp(index, 0, std::max(0, items_.Count() - 1));
    if (value == topIndex_) return;
    topIndex_ = value;
    Changed();
    TopIndexChanged();
}

void TListBox::ScrolledByUser(int topIndex)
{
    // The value comes from the window as it is: no clamping and no Changed(), only the
    // TopIndexChanged notification.
    if (topIndex == topIndex_) return;
    topIndex_ = topIndex;
    TopIndexChanged();
}

int TListBox::ItemAtPos(TPoint p, bool existing) const
{
    // Points outside the client area give -1.
    if (p.X < 0 || p.X >= ClientWidth() || p.Y < 0 || p.Y >= ClientHeight()) return -1;
    // Rows count down from topIndex_; SetItemHeight keeps itemHeight_ at least 1. With height 16
    // and top index 3, y 40 gives 3 + 2 = 5.
    const int index = topIndex_ + p.Y / itemHeight_;
    if (index < items_.Count()) return index;
    // Below the last item, existing asks for -1; otherwise the result is Count(), the slot just
    // past the end.
    return existing ? -1 : items_.Count();
}

TRect TListBox::ItemRect(int index) const
{
    // With height 16 and top index 3, index 5 spans 32 to 48. Items above the top index get a
    // negative top.
    const int top = (index - topIndex_) * itemHeight_;
    return {0, top, ClientWidth(), top + itemHeight_};
}

void TListBox::SelectByUser(int index, const std::vector<int>& selected)
{
    if (multiSelect_) {
        // The loop sets each flag from the given list inside a BeginUpdate/EndUpdate scope on
        // items_.
        auto update = rtl::MakeScope(items_, &TItemStrings::BeginUpdate, &TItemStrings::EndUpdate);
        for (int i = 0; i < items_.Count(); ++i)
            items_.SetSelected(i, std::find(selected.begin(), selected.end(), i) != selected.end());
    }
    // SetItemIndex comes after the flag rewrite; with multiple selection it also marks the index
    // itself as selected, and Click follows in every case.
    SetItemIndex(index);
    Click();
}

GW_IMPLEMENT_CLASS(TCheckListBox, TListBox) { p.Event("OnClickCheck", &TCheckListBox::OnClickCheck); }

TCheckListBox::TCheckListBox(classes::TComponent* owner) : TListBox(owner) {}

void TCheckListBox::PaintItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // The strip behind the check box is the list's, whatever the item's state.
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect({rect.Left, rect.Top, rect.Left + kCheckWidth, rect.Bottom});
    // The 13-pixel check box is centred vertically: a 16-pixel row places it 1 pixel down.
    const int top = rect.Top + (rect.Height() - 13) / 2;
    // An index outside the items draws as unchecked.
    const bool checked = index >= 0 && index < items_.Count() && Checked(index);
    DrawCheck({rect.Left, top, rect.Left + 13, top + 13}, checked, Enabled() && !state.Contains(odDisabled));
    // odChecked is added to the state passed to the base painter and any OnDrawItem handler.
    if (checked) state.Include(odChecked);
    // The item text area begins kCheckWidth pixels to the right, after the check strip.
    TListBox::PaintItem(index, {rect.Left + kCheckWidth, rect.Top, rect.Right, rect.Bottom}, state);
}

void TCheckListBox::DrawCheck(const TRect& box, bool checked, bool enabled)
{
    TCanvas& c = *Canvas();
    // Disabled boxes are filled in clBtnFace instead of clWindow; the frame then takes the brush
    // in clBtnShadow.
    c.Brush()->SetColor(enabled ? rtl::clWindow : rtl::clBtnFace);
    c.FillRect(box);
    c.Brush()->SetColor(rtl::clBtnShadow);
    c.FrameRect(box);
    if (!checked) return;
    // The tick uses clGrayText when disabled. The pen is fully reset, because earlier drawing may
    // have left it in another state.
    c.Pen()->SetColor(enabled ? rtl::clWindowText : rtl::clGrayText);
    c.Pen()->SetWidth(1);
    c.Pen()->SetMode(pmCopy);
    c.Pen()->SetStyle(psSolid);
    // A tick, two pixels thick.
    for (int d = 0; d < 2; ++d) {
        // Relative to the box, each pass goes from (3,5) down to (5,7) and then up to (10,2); d
        // moves the second pass one pixel lower.
        c.MoveTo(box.Left + 3, box.Top + 5 + d);
        c.LineTo(box.Left + 5, box.Top + 7 + d);
        c.LineTo(box.Left + 10, box.Top + 2 + d);
    }
}

void TCheckListBox::ToggleByUser(int index)
{
    // The flip happens first, so OnClickCheck sees the new checked state.
    SetChecked(index, !Checked(index));
    OnClickCheck(this);
}

// ---- Combo box -----------------------------------------------------------------------------

namespace {

// The offset moved back onto the start of the UTF-8 sequence it falls in, within the text.
int OnBoundary(const std::string& text, int offset)
{
    // The offset is clamped first, so Utf8CharStartAt only ever sees offsets from 0 up to the text
    // size.
    const int p = std::clamp(offset, 0, static_cast<int>(text.size()));
    return static_cast<int>(rtl::Utf8CharStartAt(text, static_cast<std::size_t>(p)));
}

}  // namespace

GW_IMPLEMENT_CLASS(TComboBox, TWinControl)
{
    p.Color("Color", &TComboBox::Color, &TComboBox::SetColor, rtl::clWindow);
    p.Enumeration("Style", ComboBoxStyleInfo(), &TComboBox::Style, &TComboBox::SetStyle, csDropDown);
    p.Strings("Items", [](const TComboBox& c) { return &c.items_; });
    p.Boolean("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false);
    p.Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
    p.String("Text", &TComboBox::Text, &TComboBox::SetText);
    p.Integer("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8);
    p.Integer("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength, 0);
    p.Integer("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight, 16);
    p.Boolean("TabStop", &TComboBox::TabStop, &TComboBox::SetTabStop, true);
    p.Event("OnChange", &TComboBox::OnChange);
    p.Event("OnSelect", &TComboBox::OnSelect);
    p.Event("OnDropDown", &TComboBox::OnDropDown);
    p.Event("OnCloseUp", &TComboBox::OnCloseUp);
}

TComboBox::TComboBox(classes::TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 145, 21);
    SetColor(rtl::clWindow);
    SetTabStop(true);
    items_.OnChange = [this] { ItemsChanged(); };
}

TComboBox::~TComboBox() { DestroyPeers(); }


void TComboBox::ItemsChanged()
{
    // The chosen item is the one that reads as the text, wherever it moved.
    if (itemIndex_ >= 0 && !Loading()) {
        const int old = itemIndex_;
        itemIndex_ = -1;
        for (int i = 0; i < items_.Count(); ++i)
            if (items_.Get(i) == Text()) {
                itemIndex_ = i;
                break;
            }
        // A list-only style whose text no longer matches any item clears its text. settingIndex_
        // keeps TextChanged from resolving the index again during that call.
        if (itemIndex_ < 0 && old >= 0 && !Editable()) {
            settingIndex_ = true;
            SetText({});
            settingIndex_ = false;
        }
    }
    Changed();
}

void TComboBox::SetStyle(TComboBoxStyle s)
{
    if (style_ == s) return;
    style_ = s;
    Changed();
}

void TComboBox::SetItemIndex(int index)
{
    if (Loading()) {
        itemIndex_ = index;
        return;
    }
    if (index < -1 || index >= items_.Count()) index = -1;
    const bool listOnly = !Editable();
    // The early return needs the index unchanged and the text in agreement. For -1, an editable
    // style returns as it is, while a list-only style returns only with empty text, so a list-only
    // box with index -1 and text "x" goes on and clears the text.
    if (index == itemIndex_ && (index >= 0 ? Text() == items_.Get(index) : !listOnly || Text().empty()))
        return;
    itemIndex_ = index;
    // settingIndex_ stops TextChanged from resolving the item again from the text just written. An
    // editable style setting -1 leaves the typed text in place.
    settingIndex_ = true;
    if (index >= 0)
        SetText(items_.Get(index));
    else if (listOnly)
        SetText({});
    settingIndex_ = false;
    Changed();
}

void TComboBox::TextChanged()
{
    // A program's text selects the item that reads the same. A list without free text
    // takes an item's text only (letter case ignored).
    if (!settingIndex_ && !Loading()) {
        if (!Editable()) {
            // The matched item's own spelling replaces the text, so with the item "Apple",
            // SetText("apple") ends with index 0 and text "Apple"; unmatched text becomes empty.
            itemIndex_ = items_.IndexOf(Text());
            settingIndex_ = true;
            SetText(itemIndex_ >= 0 ? items_.Get(itemIndex_) : std::string());
            settingIndex_ = false;
        } else {
            itemIndex_ = -1;
            // An editable style matches exact text only, and typed text with no match leaves the
            // index at -1.
            for (int i = 0; i < items_.Count(); ++i)
                if (items_.Get(i) == Text()) {
                    itemIndex_ = i;
                    break;
                }
        }
    }
    // The selection stays inside the new text.
    selStart_ = OnBoundary(Text(), selStart_);
    // The end of the selection is snapped too. With text "abc", selStart_ 5 and selLength_ 2
    // become 3 and 0.
    selLength_ = std::max(OnBoundary(Text(), selStart_ + selLength_) - selStart_, 0);
    TWinControl::TextChanged();
}

void TComboBox::SetMaxLength(int n)
{
    const auto value = std::max(n, 0);
    if (value == maxLength_) return;
    maxLength_ = value;
    Changed();
}

void TComboBox::SetItemHeight(int h)
{
    const auto value = std::max(h, 1);
    if (value == itemHeight_) return;
    itemHeight_ = value;
    Changed();
}

void TComboBox::Clear()
{
    // Clearing the items runs ItemsChanged. Then SetItemIndex(-1) and SetText clear the index and
    // the text, and the last call also empties the text of editable styles.
    items_.Clear();
    SetItemIndex(-1);
    SetText({});
}

void TComboBox::Loaded()
{
    TWinControl::Loaded();
    // Items, ItemIndex and Text were read in any order: the index wins when it names an item.
    if (itemIndex_ >= 0 && itemIndex_ < items_.Count())
        SetItemIndex(itemIndex_);
    else
        itemIndex_ = items_.IndexOf(Text());
}

void TComboBox::SelectByUser(int index)
{
    // Click comes first. OnSelect is preferred, and OnChange fires instead only when no OnSelect
    // handler is assigned.
    SetItemIndex(index);
    Click();
    if (OnSelect)
        OnSelect(this);
    else
        OnChange(this);
}

void TComboBox::SetTextByUser(const std::string& text)
{
    // OnChange fires only for an actual change; unlike TCustomEdit, no modified flag is kept.
    if (text == Text()) return;
    SetText(text);
    OnChange(this);
}

void TComboBox::DropDownByUser()
{
    // The dropped-down flag is set before OnDropDown runs, so the handler sees the list as open.
    droppedDown_ = true;
    OnDropDown(this);
}

void TComboBox::CloseUpByUser(bool accepted)
{
    // The flag clears before CloseUp, so OnCloseUp sees the list as closed; the accepted value is
    // ignored here.
    droppedDown_ = false;
    CloseUp(accepted);
}

void TComboBox::CloseUp(bool /*accepted*/) { OnCloseUp(this); }

void TComboBox::SetDropDownWidth(int w)
{
    // Negative widths are stored as 0.
    const int value = std::max(w, 0);
    if (value == dropDownWidth_) return;
    dropDownWidth_ = value;
    Changed();
}

void TComboBox::SetEditSel(int start, int length)
{
    // Both ends are snapped to character starts, and the end is measured from the floored start.
    // With text "abc", SetEditSel(-2, 10) gives start 0 and length 3.
    const int s = OnBoundary(Text(), start);
    const int e = OnBoundary(Text(), std::max(start, 0) + std::max(length, 0));
    selStart_ = s;
    selLength_ = std::max(e - s, 0);
    // The window takes the selection even when it is the same: its text may have moved it.
    ++selSerial_;
    Changed();
}

void TComboBox::EditSelByUser(int start, int length)
{
    // No serial bump and no Changed(), because the window already shows this selection. Negative
    // inputs are not floored before adding, so start -2 with length 3 ends at offset 1.
    selStart_ = OnBoundary(Text(), start);
    selLength_ = std::max(OnBoundary(Text(), start + length) - selStart_, 0);
}

// Every item gets itemHeight_, whatever its index.
void TComboBox::MeasureItem(int /*index*/, int& height) { height = itemHeight_; }

void TComboBox::PaintItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // Prepares the canvas as TListBox::PaintItem does, but without a focus rectangle afterwards.
    canvas_.SetFont(*Font());
    if (state.Contains(odSelected)) {
        canvas_.Brush()->SetColor(rtl::clHighlight);
        canvas_.Font()->SetColor(rtl::clHighlightText);
    } else {
        canvas_.Brush()->SetColor(Color());
    }
    canvas_.Brush()->SetStyle(bsSolid);
    DrawItem(index, rect, state);
}

void TComboBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // An assigned handler replaces the fill and the text; the default draws the item's text 2
    // pixels in from the left edge.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas_.FillRect(rect);
    if (index >= 0 && index < items_.Count()) canvas_.TextOut(rect.Left + 2, rect.Top, items_.Get(index));
}

}  // namespace ui

/*
 * A data-aware date/time edit with a drop-down calendar button, plus the small persistent option
 * objects and enumeration tables it publishes. TgkDBCustomDateTimePicker holds the value in val_,
 * the typed-part state in typing_, and the button and calendar in drop_; a TFieldDataLink connects
 * it to a data set. Field changes come in through DataChange, which fills val_ and Text. Keys and
 * clicks move between the format's parts, and edits go out through UpdateData. When the picker is
 * not painting as a plain focused edit, it draws its own text, background, frame and button face.
 */
#include "editctrls/gkDBDateTimePicker.h"

#include "editctrls/gkCalendarPopup.h"

#include <algorithm>
#include <cstdint>

#include "gkshared/CellEditorHost.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "gkshared/Scanning.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"

namespace editctrls {

// ---- Enumerations and small option objects ------------------------------------------------

const classes::TEnumInfo& DTDateFormatInfo()
{
    // Built once on first call as a function-local static and returned by reference to every
    // caller.
    static const classes::TEnumInfo info{"TDTDateFormat", {"dfShort", "dfLong"}};
    return info;
}

const classes::TEnumInfo& DTEditDataTypeInfo()
{
    static const classes::TEnumInfo info{"TgkDTEditDataType", {"gkDTEdtDateTime", "gkDTEdtDate", "gkDTEdtTime"}};
    return info;
}

const classes::TEnumInfo& DTCalAlignmentInfo()
{
    static const classes::TEnumInfo info{"TgkDTCalAlignment", {"gkdtaLeft", "gkdtaRight", "gkdtaCenter"}};
    return info;
}

const classes::TEnumInfo& ComboButtonStyleInfo()
{
    static const classes::TEnumInfo info{"TgkComboButtonStyle", {"cbsEllipsis", "cbsDownArrow", "cbsCustom"}};
    return info;
}


// Publishes MinutesInterval through its setter, with default 1, and RoundMinutes through a plain
// field, with default false.
GW_IMPLEMENT_CLASS(TgkDTInterval, classes::TPersistent)
{
    using C = TgkDTInterval;
    p.Integer("MinutesInterval", &C::MinutesInterval, &C::SetMinutesInterval, 1);
    p.Boolean(
        "RoundMinutes", [](const C& i) { return i.RoundMinutes; }, [](C& i, bool v) { i.RoundMinutes = v; }, false);
}

// A TgkDTInterval source has its stored minutes copied straight into minutesInterval_, not through
// SetMinutesInterval. Any other source type goes to TPersistent::Assign.
void TgkDTInterval::Assign(const classes::TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TgkDTInterval*>(&source)) {
        minutesInterval_ = other->minutesInterval_;
        RoundMinutes = other->RoundMinutes;
        return;
    }
    TPersistent::Assign(source);
}

// Shifts a Monday-first index to a Sunday-first number. Monday 0 gives 2, Saturday 5 gives 7, and
// Sunday 6 gives 8, which wraps to 1.
int FirstDayNumber(TgkCalDayOfWeek day)
{
    // 0 = Monday .. 6 = Sunday there; 1 = Sunday .. 7 = Saturday here.
    const int n = gkFirstDayIndex(day) + 2;
    return n == 8 ? 1 : n;
}

ui::TPoint PlaceDropDown(const ui::TRect& picker, int width, int height, const ui::TRect& workArea, int screenWidth,
                         TgkDTCalAlignment alignment, int buttonWidth)
{
    int top = picker.Bottom - 1;
    if (top + height > workArea.Bottom && picker.Top - height >= workArea.Top) top = picker.Top - height;
    const int pw = picker.Width();
    int left = picker.Left;
    if (alignment == gkdtaRight)
        left = picker.Left + pw - buttonWidth - width - 1;
    else if (alignment == gkdtaCenter)
        left = picker.Left + (pw - width - buttonWidth - 1) / 2;
    // When the drop-down would pass the screen's right edge from the picker's left, its right edge
    // is set to the picker's right edge, whatever the alignment chose.
    if (picker.Left + width >= screenWidth) left = picker.Left + pw - 1 - width;
    // Only right and centre alignment are pulled back to zero. Left alignment keeps a negative
    // left.
    if (alignment != gkdtaLeft && left < 0) left = 0;
    return {left + 1, top};
}

// CalendarWidth and CalendarHeight are not published here, but Assign still copies them.
GW_IMPLEMENT_CLASS(TgkCalendarOptions, classes::TPersistent)
{
    using C = TgkCalendarOptions;
    p.Enumeration(
        "Alignment", DTCalAlignmentInfo(), [](const C& o) { return o.Alignment; },
        [](C& o, TgkDTCalAlignment v) { o.Alignment = v; }, gkdtaLeft);
    p.Object("Colors", [](const C& o) { return o.Colors(); });
    p.Object("Font", [](const C& o) { return o.Font(); });
    p.Set(
        "Options", MonthOptionInfo(), [](const C& o) { return o.Options; }, [](C& o, TgkMonthOptions v) { o.Options = v; },
        TgkMonthOptions{mdoDayState});
    p.Object("PopupYearOptions", [](const C& o) { return o.PopupYearOptions(); });
    p.Enumeration(
        "FirstDayOfWeek", CalDayOfWeekInfo(), [](const C& o) { return o.FirstDayOfWeek; },
        [](C& o, TgkCalDayOfWeek v) { o.FirstDayOfWeek = v; }, gkdowLocaleDefault);
}

// Each sub-object is owned through unique_ptr. The colours object is given a pointer to these
// options.
TgkCalendarOptions::TgkCalendarOptions()
    : font_(std::make_unique<classes::TFont>()), colors_(std::make_unique<TgkDateTimeColors>(this)),
      yearOptions_(std::make_unique<TgkPopupYearOptions>())
{
}
TgkCalendarOptions::~TgkCalendarOptions() = default;

// The caller keeps its font. Only its settings are copied into font_, and a null font changes
// nothing.
void TgkCalendarOptions::SetFont(const classes::TFont* font)
{
    if (font != nullptr) font_->Assign(*font);
}

// Deep copy: the font, colours and year options are assigned into this object's own instances,
// never shared.
void TgkCalendarOptions::Assign(const classes::TPersistent& source)
{
    if (const auto* o = dynamic_cast<const TgkCalendarOptions*>(&source)) {
        Alignment = o->Alignment;
        FirstDayOfWeek = o->FirstDayOfWeek;
        font_->Assign(*o->font_);
        CalendarWidth = o->CalendarWidth;
        CalendarHeight = o->CalendarHeight;
        Options = o->Options;
        colors_->Assign(*o->colors_);
        yearOptions_->Assign(*o->yearOptions_);
        return;
    }
    TPersistent::Assign(source);
}

GW_IMPLEMENT_CLASS(TgkComboButtonEffects, TgkButtonEffects) {}

// Only a picker control re-lays out its button. For any other control, Refresh does nothing.
void TgkComboButtonEffects::Refresh()
{
    if (auto* picker = dynamic_cast<TgkDBCustomDateTimePicker*>(Control())) picker->PositionButton();
}

GW_IMPLEMENT_CLASS(TgkDateComboButton, ui::TSpeedButton) {}

namespace {

// The part of `inner` that holds anything but the button face's colour (all of `inner` when
// nothing does).
ui::TRect MarkBox(ui::TBitmap& face, const ui::TRect& inner)
{
    // Only the low 24 bits are compared, so whatever the top byte of a pixel holds does not count
    // against the face colour.
    const std::uint32_t plain = ui::PixelOfColor(rtl::ColorToRGB(rtl::clBtnFace)) & 0xFFFFFF;
    // The box starts inverted, with its right at inner's left, so the first marked pixel sets all
    // four edges. If no pixel is found, Left stays at or past Right.
    ui::TRect box{inner.Right, inner.Bottom, inner.Left, inner.Top};
    for (int y = inner.Top; y < inner.Bottom; ++y) {
        const std::uint32_t* line = face.ScanLine(y);
        for (int x = inner.Left; x < inner.Right; ++x) {
            if ((line[x] & 0xFFFFFF) == plain) continue;
            // Right and Bottom are exclusive. A single marked pixel at (5,7) gives the box
            // {5,7,6,8}.
            box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        }
    }
    return box.Left < box.Right ? box : inner;
}


}  // namespace

TgkDateComboButton::TgkDateComboButton(classes::TComponent* owner) : ui::TSpeedButton(owner) {}

// ---- The picker ---------------------------------------------------------------------------

namespace {

// Posted to itself when the focus leaves: the drop-down calendar is freed unless the focus
// came back first.
unsigned DestroyCalendarMessage()
{
    // Registered on first use and cached, so every later call returns the same message number.
    static const unsigned msg = ui::RegisterWindowMessage("GKDATEPICKERDESTROYCALENDAR");
    return msg;
}

}  // namespace

GW_IMPLEMENT_CLASS(TgkDBCustomDateTimePicker, ui::TEdit) {}

GW_IMPLEMENT_CLASS(TgkDBDateTimePicker, TgkDBCustomDateTimePicker)
{
    using C = TgkDBDateTimePicker;
    p.Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
    p.Enumeration("BorderStyle", ui::BorderStyleInfo(), &C::BorderStyle, &C::SetBorderStyle, ui::bsSingle);
    // Date() commits any part still being typed, so the getter casts away const to read it.
    p.Float(
        "Date", [](const C& c) { return const_cast<C&>(c).Date(); }, [](C& c, double v) { c.SetDate(v); }, 0.0);
    p.Float(
        "Time", [](const C& c) { return const_cast<C&>(c).Time(); }, [](C& c, double v) { c.SetTime(v); }, 0.0);
    p.Float("MaxDate", &C::MaxDate, &C::SetMaxDate, 0.0);
    p.Float("MinDate", &C::MinDate, &C::SetMinDate, 0.0);
    p.Object("CalendarAttributes", [](const C& c) { return const_cast<C&>(c).CalendarAttributes(); });
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Enumeration("DateFormat", DTDateFormatInfo(), &C::DateFormat, &C::SetDateFormat, dfShort);
    p.String("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat);
    p.Integer("Epoch", &C::Epoch, &C::SetEpoch, 1950);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    // The effects object is published through its TgkButtonEffects base.
    p.Object("ButtonEffects", [](const C& c) { return static_cast<TgkButtonEffects*>(const_cast<C&>(c).ButtonEffects()); });
    p.Object("Interval", [](const C& c) { return const_cast<C&>(c).Interval(); });
    p.Enumeration("ButtonStyle", ComboButtonStyleInfo(), &C::ButtonStyle, &C::SetButtonStyle, cbsDownArrow);
    // Read after ButtonStyle: a custom picture is only kept once the style is custom.
    p.Object("ButtonGlyph", [](const C& c) { return c.ButtonGlyph(); }).Stored([](const C& c) {
        return c.IsCustomButtonStyle();
    });
    // The default 0 matches the constructor's SetButtonWidth(0). Loaded applies it again once the
    // stored properties are read.
    p.Integer("ButtonWidth", &C::ButtonWidth, &C::SetButtonWidth, 0);
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::ImeMode);
    p.Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
    p.Boolean("ShowButton", &C::ShowButton, &C::SetShowButton, true);
    p.Enumeration("UnboundDataType", DTEditDataTypeInfo(), &C::UnboundDataType, &C::SetUnboundDataType,
                  gkDTEdtDateTime);
    p.Event("OnCloseUp", &C::OnCloseUp);
    p.Event("OnDropDown", &C::OnDropDown);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    p.Event("OnCalcBoldDay", &C::OnCalcBoldDay);
    // The value is Date and Time: the edit's Text is not stored.
    p.PublishOnly({"Anchors", "BiDiMode", "AutoSize", "BorderStyle", "CalendarAttributes", "Color", "Constraints",
                   "ButtonStyle", "DataField", "DateFormat", "DataSource", "Date", "Epoch", "ButtonEffects", "Frame",
                   "ButtonWidth", "ButtonGlyph", "Time", "DragMode", "DragCursor", "Enabled", "Font", "ImeMode",
                   "ImeName", "MaxDate", "MinDate", "Interval", "ParentBiDiMode", "ParentColor", "ParentFont",
                   "ParentShowHint", "PopupMenu", "ReadOnly", "ShowHint", "ShowButton", "TabOrder",
                   "UnboundDataType", "DisplayFormat", "Visible", "OnCalcBoldDay", "OnClick", "OnCloseUp", "OnChange",
                   "OnDropDown", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                   "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseEnter", "OnMouseLeave", "OnStartDrag"});
}

void RegisterDateTimePickerClasses() { classes::RegisterClasses<TgkDBDateTimePicker>(); }

// Order matters: val_ gets its epoch before drop_ is built around it, and buttonEffects_ needs
// drop_'s button to exist.
TgkDBCustomDateTimePicker::TgkDBCustomDateTimePicker(classes::TComponent* owner)
    : ui::TEdit(owner), link_(std::make_unique<db::TFieldDataLink>()), frame_(this)
{
    // Entering then does not select the whole text. DoEnterPicker selects the current part itself.
    SetAutoSelect(false);
    link_->SetControl(this);
    // DataChange runs when the record or field changes. UpdateData runs when the link asks for the
    // edited value to be written back.
    link_->OnDataChange = [this](db::TFieldDataLink*) { DataChange(); };
    link_->OnUpdateData = [this](db::TFieldDataLink*) { UpdateData(); };
    val_.SetEpoch(gkshared::gkIntlDefault().DefaultEpochYear);
    drop_ = std::make_unique<TgkDTDropDown>(*this, val_);
    buttonEffects_ = std::make_unique<TgkComboButtonEffects>(this, drop_->Button());
    // Gives the button host a starting size before SetButtonWidth runs PositionButton, which reads
    // the button's width.
    drop_->ButtonHost()->SetBounds(0, 0, 17, 17);
    SetButtonWidth(0);
}

TgkDBCustomDateTimePicker::~TgkDBCustomDateTimePicker()
{
    // The link goes first: freeing the controls must not reach the data set any more.
    link_->SetDataSource(nullptr);
}

// A repeated style is ignored. Otherwise the text margins are recomputed before Changed is raised.
void TgkDBCustomDateTimePicker::SetBorderStyle(ui::TFormBorderStyle v)
{
    if (v == borderStyle_) return;
    borderStyle_ = v;
    UpdateEditRect();
    Changed();
}

// ---- Value kinds and format ----------------------------------------------------------------

rtl::TDateTime TgkDBCustomDateTimePicker::ShownValue() const
{
    // While the calendar is open the parts are measured on the date it shows.
    return IsDroppedDown() ? drop_->Calendar()->DateTime() : val_.Value();
}

// A fixed format shows every part. A general format may show fewer, so the parts are located one
// at a time, and the first n whose located text is at least as long as Text() is the count. If a
// part cannot be located, the count is the previous n, at least 1.
int TgkDBCustomDateTimePicker::ShownPartCount() const
{
    const std::string expanded = GetExpandedDisplayFormat();
    const TDTKind kind = Kind();
    if (!UsesGeneralFormat()) return CountFormatParts(expanded, kind);
    const int all = CountFormatParts(expanded, kind);
    const std::size_t shown = Text().size();
    for (int n = 1; n <= all; ++n) {
        TDTPart part;
        if (!LocatePart(n, expanded, ShownValue(), kind, rtl::FormatSettings(), part)) return std::max(1, n - 1);
        if (part.Text.size() >= shown) return n;
    }
    return all;
}

// A fixed format always shows its last part. A general format shows it only when Text() is at
// least as long as that part's located text.
bool TgkDBCustomDateTimePicker::IsLastPartShown() const
{
    if (!UsesGeneralFormat()) return true;
    const std::string expanded = GetExpandedDisplayFormat();
    TDTPart part;
    LocatePart(CountFormatParts(expanded, Kind()), expanded, ShownValue(), Kind(), rtl::FormatSettings(), part);
    return Text().size() >= part.Text.size();
}

// SetText may change the Modified flag. Restoring it keeps a text update made by code from
// counting as the user's edit.
void TgkDBCustomDateTimePicker::SetTextKeepModified(const std::string& text)
{
    if (text == Text()) return;
    const bool modified = Modified();
    SetText(text);
    SetModified(modified);
}

// Order of cases: a modified value shows FormatValue. A bound field shows its display text. An
// unbound picker shows nothing when the value is zero or when a DataField or DataSource is set
// without a resolved field. Every other case shows the display text.
void TgkDBCustomDateTimePicker::RefreshText()
{
    std::string text;
    if (Modified())
        text = FormatValue(val_.Value());
    else if (Field() != nullptr)
        text = DisplayTextFor(val_.Value());
    else if (val_.Value() == 0 || !DataField().empty() || DataSource() != nullptr)
        text = {};
    else
        text = DisplayTextFor(val_.Value());
    SetTextKeepModified(text);
    Invalidate();
}

// The part searched for is typing_'s current part number, measured against ShownValue.
bool TgkDBCustomDateTimePicker::LocateCurrent(TDTPart& part) const
{
    return LocatePart(typing_.Part(), GetExpandedDisplayFormat(), ShownValue(), Kind(), rtl::FormatSettings(), part);
}

TDTPartType TgkDBCustomDateTimePicker::CurrentPartType() const
{
    TDTPart part;
    if (!LocateCurrent(part)) return TDTPartType::None;
    return PartTypeOf(part.Token);
}

// An editable picker selects the current part, or collapses the selection to the start while the
// calendar is open. A picker that cannot be edited selects all. The caret is hidden either way.
void TgkDBCustomDateTimePicker::HighlightPart()
{
    if (CanEditValue()) {
        if (IsDroppedDown()) {
            SetSel(0, 0);
        } else {
            TDTPart part;
            LocateCurrent(part);
            SetSel(part.Start, part.Length);
        }
    } else {
        SelectAll();
    }
    SetCaretHidden(true);
}

// The caller's Modified flag is restored at the end, so setting a value by code does not mark an
// edit. The value is stored and shown even when out of range, and RangeError is called only
// afterwards. Only whole days are compared: with MaxDate at 13:00 on some day, 23:00 on that same
// day is not too late.
void TgkDBCustomDateTimePicker::SetValue(rtl::TDateTime value)
{
    const bool modified = Modified();
    // An unbound picker given zero is marked as not empty, whatever follows.
    if (Field() == nullptr && value == 0) val_.SetEmpty(false);
    // A repeated nonzero value returns at once, with no new text and no new highlight. Zero always
    // goes on, so it can clear the text.
    if (value == val_.Value() && value != 0) return;
    if (value == 0) {
        val_.Store(0);
        // A time-only kind keeps going, so zero is formatted and shown as midnight. Other kinds
        // show an empty text.
        if (!IsTimeOnly()) {
            SetTextKeepModified({});
            return;
        }
    }
    bool tooLate = false, tooEarly = false;
    const bool timeOnlyDay = rtl::DateOf(value) == 0 && IsTimeOnly();
    const bool fieldNull = Field() != nullptr && Field()->IsNull();
    // No range check for a time-only value with no date, or while the bound field is null.
    if (!timeOnlyDay && !fieldNull) {
        if (val_.MaxDate() != 0 && rtl::DateOf(value) > rtl::DateOf(val_.MaxDate())) tooLate = true;
        if (val_.MinDate() != 0 && rtl::DateOf(value) < rtl::DateOf(val_.MinDate())) tooEarly = true;
    }
    val_.Store(value);
    if (value != 0) val_.SetEmpty(false);
    const std::string text = FormatValue(value);
    if (text != Text()) SetText(text);
    HighlightPart();
    SetModified(modified);
    if (tooLate) TgkDTValue::RangeError(true, val_.MaxDate());
    if (tooEarly) TgkDTValue::RangeError(false, val_.MinDate());
}

// Any part still being typed is committed first, so it is part of the result. A time-only kind
// reports 0.
rtl::TDateTime TgkDBCustomDateTimePicker::Date()
{
    CommitTypedPart();
    return IsTimeOnly() ? 0 : val_.Value();
}

// Only the day is replaced, and the current time is kept. Example: a value of 45000.75 given date
// 45010.2 becomes 45010.75.
void TgkDBCustomDateTimePicker::SetDate(rtl::TDateTime date)
{
    if (IsTimeOnly()) return;
    if (Field() == nullptr && date == 0) {
        SetValue(0);
        return;
    }
    // The same day on a nonzero value changes nothing.
    if (rtl::DateOf(date) == rtl::DateOf(val_.Value()) && val_.Value() != 0) return;
    const rtl::TDateTime v = rtl::ComposeDateTime(rtl::DateOf(date), rtl::TimeOf(val_.Value()));
    // When both day and time are zero, the value is cleared and repainted without changing the
    // text.
    if (v != 0) {
        SetValue(v);
    } else {
        val_.Store(0);
        Invalidate();
    }
}

rtl::TDateTime TgkDBCustomDateTimePicker::Time()
{
    CommitTypedPart();
    return IsDateType() ? 0 : val_.Value();
}

// Only the time is replaced, and the current day is kept. A date-only kind ignores the call.
void TgkDBCustomDateTimePicker::SetTime(rtl::TDateTime time)
{
    if (IsDateType()) return;
    if (Field() == nullptr && time == 0) {
        SetValue(0);
        return;
    }
    // An equal time is skipped, except on an empty zero value. That way, midnight can still be set
    // on an empty picker.
    if (rtl::TimeOf(time) == rtl::TimeOf(val_.Value()) && !(val_.Value() == 0 && val_.Empty())) return;
    const rtl::TDateTime v = rtl::ComposeDateTime(rtl::DateOf(val_.Value()), rtl::TimeOf(time));
    SetValue(v);
    // Midnight leaves the value's time part at zero, so a repaint is forced to show it.
    if (rtl::TimeOf(time) == 0) Invalidate();
}

// The button is repositioned too, because PositionButton hides it for a time-only kind, and the
// format can change that.
void TgkDBCustomDateTimePicker::SetDisplayFormat(const std::string& v)
{
    if (v == val_.DisplayFormat()) return;
    val_.SetDisplayFormat(v);
    RefreshText();
    PositionButton();
}

void TgkDBCustomDateTimePicker::SetDateFormat(TDTDateFormat v)
{
    if (v == val_.DateFormat()) return;
    val_.SetDateFormat(v);
    RefreshText();
}

// The data type decides whether the kind is time-only, which also shows or hides the button, so it
// is repositioned.
void TgkDBCustomDateTimePicker::SetUnboundDataType(TgkDTEditDataType v)
{
    if (v == val_.UnboundDataType()) return;
    val_.SetUnboundDataType(v);
    RefreshText();
    PositionButton();
}

// The parts are clamped before encoding. For example, year 2023, month 2, day 31 becomes 28
// February, while 2024 gives 29.
void TgkDBCustomDateTimePicker::ApplyDateParts(int year, int month, int day, int hour, int minute, int second,
                                               int msec)
{
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, rtl::DaysInAMonth(year, month));
    const rtl::TDateTime time = rtl::EncodeTime(hour, minute, second, msec);
    // A time-only kind takes only the time. Midnight on a zero value would otherwise stay blank,
    // so it is shown explicitly.
    if (IsTimeOnly()) {
        SetTime(time);
        if (time == 0 && val_.Value() == 0) {
            // Midnight is a time of its own: show it.
            val_.SetEmpty(false);
            SetTextKeepModified(FormatValue(0));
            HighlightPart();
        }
        return;
    }
    const rtl::TDateTime v = rtl::ComposeDateTime(rtl::EncodeDate(year, month, day), time);
    // An out-of-range date leaves the value alone. RefreshText puts the previous value's text
    // back.
    if (rtl::DateOf(v) > rtl::DateOf(EffectiveMaxDate()) || rtl::DateOf(v) < rtl::DateOf(EffectiveMinDate())) {
        RefreshText();
        return;
    }
    SetValue(v);
}

// ---- Binding --------------------------------------------------------------------------------

void TgkDBCustomDateTimePicker::SetDataSource(db::TDataSource* source)
{
    if (source == DataSource()) return;
    if (DataSource() != nullptr) DataSource()->RemoveFreeNotification(this);
    link_->SetDataSource(source);
    if (source != nullptr) source->FreeNotification(this);
    if (source == nullptr) val_.SetUnboundDataType(gkDTEdtDateTime);
}

// An empty name resets the unbound data type before the link is told.
void TgkDBCustomDateTimePicker::SetDataField(const std::string& name)
{
    if (name.empty()) val_.SetUnboundDataType(gkDTEdtDateTime);
    try {
        link_->SetFieldName(name);
    } catch (const std::exception&) {
        // A name the data set does not hold: the picker stays bound by name to nothing, shows
        // nothing, never drops down and ignores editing keys.
        rtl::LogCurrentException("TgkDBCustomDateTimePicker DataField");
        RefreshText();
    }
}

// Both the link and the edit window take the flag, so neither one alone allows edits.
void TgkDBCustomDateTimePicker::SetReadOnly(bool v)
{
    link_->SetReadOnly(v);
    ui::TEdit::SetReadOnly(v);
}

// Drops the link when its data source is freed, so the link never refers to a freed source.
void TgkDBCustomDateTimePicker::Notification(classes::TComponent* component, classes::TOperation operation)
{
    ui::TEdit::Notification(component, operation);
    if (operation == classes::opRemove && component == DataSource()) link_->SetDataSource(nullptr);
}

// The edit gets the action first. The link is tried only if the edit does not handle it.
bool TgkDBCustomDateTimePicker::ExecuteAction(classes::TBasicAction* action)
{
    return ui::TEdit::ExecuteAction(action) || link_->ExecuteAction(action);
}

bool TgkDBCustomDateTimePicker::UpdateAction(classes::TBasicAction* action)
{
    return ui::TEdit::UpdateAction(action) || link_->UpdateAction(action);
}

// Editing is refused when the control is read-only or bound to a missing field. A bound field also
// refuses when it is read-only or its data set cannot be modified. Without AutoEdit, editing is
// allowed only while the source is already editing or inserting.
bool TgkDBCustomDateTimePicker::CanEditValue() const
{
    if (ReadOnly()) return false;
    if (val_.BoundWithoutField()) return false;
    if (db::TField* f = Field()) {
        if (f->ReadOnly() || f->DataSet() == nullptr || !f->DataSet()->CanModify()) return false;
        if (DataSource() != nullptr && !DataSource()->AutoEdit())
            return DataSource()->State() == db::dsEdit || DataSource()->State() == db::dsInsert;
    }
    return true;
}

// An unbound picker can always modify. A data set already editing or inserting also allows it,
// even when the control is ReadOnly. Otherwise every read-only and can-modify check must pass.
bool TgkDBCustomDateTimePicker::CanModifyField() const
{
    db::TField* f = Field();
    if (f == nullptr) return true;
    db::TDataSet* ds = f->DataSet();
    if (ds != nullptr && (ds->State() == db::dsEdit || ds->State() == db::dsInsert)) return true;
    return !(ReadOnly() || !f->CanModify() || f->ReadOnly() || ds == nullptr || !ds->CanModify());
}

// With editFirst, a read-only field stops everything. A successful link Edit also marks the link
// modified. The control itself is marked modified even if Edit fails.
void TgkDBCustomDateTimePicker::MarkModified(bool editFirst)
{
    if (editFirst && Field() != nullptr && Field()->ReadOnly()) return;
    if (editFirst && Field() != nullptr) {
        if (link_->Edit()) link_->SetModified();
    }
    SetModified(true);
}

// A change from the calendar counts as the user's edit, so the link is told about it below.
void TgkDBCustomDateTimePicker::Change()
{
    if (drop_->FromCalendar()) SetModified(true);
    ui::TEdit::Change();
    if (Field() != nullptr && Modified()) link_->SetModified();
    // An emptied text keeps only the half the edit does not show.
    if (Text().empty()) val_.Store(IsTimeOnly() ? rtl::DateOf(val_.Value()) : rtl::TimeOf(val_.Value()));
}

// A bound field fills val_ and Text from the record. An unbound picker only refreshes when some
// binding is set.
void TgkDBCustomDateTimePicker::DataChange()
{
    db::TField* f = Field();
    if (f != nullptr) {
        if (f->Alignment() != Alignment()) {
            // The old text is cleared before the alignment changes.
            SetTextKeepModified({});
            SetAlignment(f->Alignment());
        }
        const db::TDataSetState state = DataSource() != nullptr ? DataSource()->State() : db::dsInactive;
        // A null field clears the value and text but keeps Modified. In browse or insert state,
        // typing restarts at part 1 with everything selected.
        if (f->IsNull()) {
            const bool modified = Modified();
            val_.Store(0);
            SetText({});
            SetModified(modified);
            if (state == db::dsBrowse || state == db::dsInsert) {
                typing_.SetPart(1);
                SelectAll();
            }
        } else {
            // A non-null field replaces the value and counts as unmodified.
            val_.Store(f->AsDateTime());
            val_.SetEmpty(false);
            SetText(DisplayTextFor(val_.Value()));
            SetModified(false);
            if (state == db::dsBrowse) {
                typing_.SetPart(1);
                SelectAll();
            }
            Invalidate();
        }
        // The display text can come out empty for a non-null field, so it is set once more from
        // the field's own value.
        if (Text().empty() && !f->IsNull()) SetText(DisplayTextFor(f->AsDateTime()));
        return;
    }
    SetAlignment(classes::taLeftJustify);
    if (DataSource() != nullptr || !DataField().empty()) RefreshText();
}

// Only a modified, editable, bound picker writes back. Otherwise the link must already be editing,
// or the field must be modifiable.
void TgkDBCustomDateTimePicker::UpdateData()
{
    if (ReadOnly() || !Modified()) return;
    db::TField* f = Field();
    if (f == nullptr) return;
    if (!link_->Editing() && !CanModifyField()) return;
    CommitTypedPart();
    // A time-only edit keeps the field's existing day. Example: a field of 45010.0 with the edited
    // time 0.25 becomes 45010.25. A zero result with an empty text clears the field.
    if (IsTimeOnly() && !IsDateOnly()) {
        const rtl::TDateTime fieldDay = f->IsNull() ? 0 : rtl::DateOf(f->AsDateTime());
        const rtl::TDateTime v = rtl::ComposeDateTime(fieldDay, rtl::TimeOf(val_.Value()));
        if (v == 0 && Text().empty()) {
            f->Clear();
            return;
        }
        f->SetAsDateTime(v);
        return;
    }
    rtl::TDateTime v = val_.Value();
    // A date-only edit keeps the field's existing time. Example: a field of 45000.25 and the
    // edited date 45010 write 45010.25.
    if (IsDateOnly() && v != 0) {
        const rtl::TDateTime fieldTime = f->IsNull() ? 0 : rtl::TimeOf(f->AsDateTime());
        v = rtl::ComposeDateTime(rtl::DateOf(v), fieldTime);
    }
    // A zero value clears the field only when the value is marked empty or the text is empty.
    // Otherwise the field is left as it was.
    if (v != 0)
        f->SetAsDateTime(v);
    else if (val_.Empty() || Text().empty())
        f->Clear();
}

// ---- Typing ---------------------------------------------------------------------------------

bool TgkDBCustomDateTimePicker::InGrid() const { return dynamic_cast<const ui::TCustomGrid*>(Parent()) != nullptr; }

// ---- Keys -----------------------------------------------------------------------------------

bool TgkDBCustomDateTimePicker::WantsKey(ui::TKey key) const
{
    if (IsDroppedDown() && (key == ui::VK_RETURN || key == ui::VK_ESCAPE)) return true;
    return ui::TEdit::WantsKey(key);
}

// The key is zeroed so the picker does not handle it. The grid gets the key only if it actually
// took the focus, but the key is consumed either way.
bool TgkDBCustomDateTimePicker::RouteKeyToGrid(ui::TKey& key, ui::TShiftState shift)
{
    auto* g = dynamic_cast<ui::TCustomGrid*>(Parent());
    if (g == nullptr || !GridTakesKey(key, shift)) return false;
    ui::TKey k = key;
    key = 0;
    g->SetFocus();
    if (g->Focused()) g->Perform(ui::WM_KEYDOWN, k, static_cast<std::intptr_t>(shift.Bits()));
    return true;
}

// The grid takes Up and Down with Ctrl or with the whole text selected. It takes Escape only when
// nothing was modified, PgUp and PgDn unless the calendar is open or Alt is held, Insert without
// Shift, and Delete only with Ctrl.
bool TgkDBCustomDateTimePicker::GridTakesKey(ui::TKey key, ui::TShiftState shift) const
{
    const bool ctrl = shift.Contains(ui::ssCtrl);
    switch (key) {
    case ui::VK_UP:
    case ui::VK_DOWN:
        return ctrl || (!Text().empty() && SelStart() == 0 && SelLength() == static_cast<int>(Text().size()));
    case ui::VK_ESCAPE: return !Modified();
    case ui::VK_PRIOR:
    case ui::VK_NEXT: return !IsDroppedDown() && !shift.Contains(ui::ssAlt);
    case ui::VK_INSERT: return !shift.Contains(ui::ssShift);
    case ui::VK_DELETE: return ctrl;
    case ui::VK_HOME:
    case ui::VK_END:
    case ui::VK_LEFT:
    case ui::VK_RIGHT: return GridTakesMoveKey(key, shift);
    default: return false;
    }
}

bool TgkDBCustomDateTimePicker::GridTakesMoveKey(ui::TKey key, ui::TShiftState shift) const
{
    // A value that may not be edited leaves every move to the grid; otherwise the grid takes
    // them only when it always shows its editor, with Ctrl or at the text's edge.
    if (!CanEditValue()) return true;
    const auto* dbGrid = gkshared::gkCellEditorHost(this);
    const bool alwaysEditor = dbGrid != nullptr && dbGrid->AlwaysShowEditorOption();
    if (!alwaysEditor || IsDroppedDown()) return false;
    if (shift.Contains(ui::ssCtrl)) return true;
    const int size = static_cast<int>(Text().size());
    const bool whole = size > 0 && SelStart() == 0 && SelLength() == size;
    const bool atStart = SelStart() == 0;
    const bool atEnd = SelStart() + SelLength() == size;
    // Example: text "01/02/2024", with selection start 6 and length 4, ends at 10, so Right goes
    // to the grid. Home and End also need the whole text selected.
    switch (key) {
    case ui::VK_HOME: return atStart && whole;
    case ui::VK_END: return atEnd && whole;
    case ui::VK_LEFT: return atStart;
    default: return atEnd;
    }
}

// The order matters: grid routing comes first, then Return and Tab are left to the grid, then the
// drop-down's open and close keys, then the user's OnKeyDown. After that come F2 in a grid,
// calendar navigation while open, control keys, the editing check, and finally typing.
void TgkDBCustomDateTimePicker::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    if (InGrid() && RouteKeyToGrid(key, shift)) return;
    if (InGrid() && (key == ui::VK_RETURN || key == ui::VK_TAB)) return;  // the grid's keys
    if (drop_->DropDownKey(key, shift)) {
        key = 0;
        return;
    }
    ui::TEdit::KeyDown(key, shift);  // the user's OnKeyDown
    if (key == 0) return;
    if (InGrid() && key == ui::VK_F2) {
        typing_.SetPart(1);
        HighlightPart();
        key = 0;
        return;
    }
    if (IsDroppedDown()) {
        drop_->CalendarKey(key, shift);
        key = 0;
        return;
    }
    if (ControlKey(key, shift) || !EditingAllowed(key)) return;
    typing_.EditKey(key, shift);
}

// Returns true for keys that must not reach typing. Ctrl+X and Ctrl+V are cut and pasted through
// typing_ and then eaten. Other Ctrl and Alt combinations, Tab, Return and Escape are left for the
// form.
bool TgkDBCustomDateTimePicker::ControlKey(ui::TKey& key, ui::TShiftState shift)
{
    if (shift.Contains(ui::ssAlt)) return true;
    if (shift.Contains(ui::ssCtrl)) {
        if (key == 'X') typing_.Cut();
        if (key == 'V') typing_.Paste(ui::Clipboard().AsText());
        if (key == 'X' || key == 'V') key = 0;
        return true;
    }
    return key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_ESCAPE;
}

// A picker bound to a missing field eats every key. A picker that cannot be edited makes its
// window read-only and reselects, so the key changes nothing.
bool TgkDBCustomDateTimePicker::EditingAllowed(ui::TKey& key)
{
    if (val_.BoundWithoutField()) {
        key = 0;
        return false;
    }
    if (!CanEditValue()) {
        SetReadOnlyWindow(true);
        HighlightPart();
        key = 0;
        return false;
    }
    SetReadOnlyWindow(false);
    // The data set goes into edit mode before the change: entering it shows the record again.
    if (Field() != nullptr && !link_->Editing()) link_->Edit();
    return true;
}

// The user's OnKeyPress gets a copy of the key. Setting the copy to zero cancels typing.
void TgkDBCustomDateTimePicker::KeyPress(char& key)
{
    const char k = key;
    key = 0;  // typing happens in KeyDown; the window never edits the text itself
    // Printable characters and backspace do nothing when the value cannot be edited. Other control
    // characters still reach the handler.
    if (!CanEditValue() && (k >= 32 || k == 8)) return;
    char user = k;
    OnKeyPress(this, user);
    if (user == 0) return;
    // Characters the field rejects beep and are dropped.
    if (Field() != nullptr && user >= 32 && !Field()->IsValidChar(static_cast<unsigned char>(user))) {
        ui::Beep();
        return;
    }
    typing_.CharKey(user);
}

// ---- Mouse and messages ---------------------------------------------------------------------

void TgkDBCustomDateTimePicker::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    ui::TEdit::MouseDown(button, shift, x, y);
    if (button != ui::mbLeft || Text().empty()) return;
    CommitTypedPart();
    if (!CanEditValue()) {
        HighlightPart();
        return;
    }
    const std::string expanded = GetExpandedDisplayFormat();
    const TDTKind kind = Kind();
    const int count = CountFormatParts(expanded, kind);
    ui::IFontMeasure& measure = ui::MeasureFont(*Font());
    const int origin = EditRect().Left + FrameRingWidth();
    for (int n = 1; n <= count; ++n) {
        TDTPart part;
        if (!LocatePart(n, expanded, ShownValue(), kind, rtl::FormatSettings(), part)) break;
        if (origin + measure.TextWidth(part.Text) >= x || n == count ||
            part.Text.size() >= Text().size()) {
            typing_.SetPart(std::min(n, std::max(1, ShownPartCount())));
            break;
        }
    }
    HighlightPart();
}

// A double click selects the whole text, replacing the part highlight the click made.
void TgkDBCustomDateTimePicker::DblClick()
{
    ui::TEdit::DblClick();
    SelectAll();
}

void TgkDBCustomDateTimePicker::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    // Cut and paste go through typing_, so they work on the value's parts rather than on raw text.
    case ui::WM_CUT: typing_.Cut(); return;
    case ui::WM_PASTE: typing_.Paste(ui::Clipboard().AsText()); return;
    case ui::WM_PAINT:
        // A WM_PAINT whose WParam carries a canvas is drawn straight onto that canvas. csPaintCopy
        // picks the copy style.
        if (m.WParam != 0) {
            PaintText(*reinterpret_cast<ui::TCanvas*>(m.WParam), ControlState().Contains(csPaintCopy));
            return;
        }
        break;
    // On enter, the base runs first. On exit, the picker commits and writes the record first, so a
    // failing write throws before the base sees the exit.
    case ui::CM_ENTER:
        ui::TEdit::Dispatch(m);
        DoEnterPicker();
        return;
    case ui::CM_EXIT:
        DoExitPicker();
        ui::TEdit::Dispatch(m);
        return;
    case ui::CM_MOUSEENTER:
        ui::TEdit::Dispatch(m);
        DoMouseEnter();
        return;
    case ui::CM_MOUSELEAVE:
        ui::TEdit::Dispatch(m);
        DoMouseLeave();
        return;
    case ui::WM_SIZE:
        ui::TEdit::Dispatch(m);
        PositionButton();
        return;
    case ui::CM_TEXTCHANGED:
        // A transparent picker shows its parent under the text: the old text's place is
        // painted again first.
        if (FrameTransparentInEffect() && !focused_) gkEraseTransparentText(frame_, false, true);
        ui::TEdit::Dispatch(m);
        return;
    // Hands out the field link to anyone who asks for the control's data link.
    case CM_GETDATALINK: m.Result = reinterpret_cast<std::intptr_t>(link_.get()); return;
    case ui::CM_FONTCHANGED:
        // The text's place beside the button follows the font.
        ui::TEdit::Dispatch(m);
        // The margins are recomputed only once a window exists and loading is over.
        if (HandleAllocated() && !Loading()) UpdateEditRect();
        return;
    case ui::CM_ENABLEDCHANGED:
        ui::TEdit::Dispatch(m);
        // The button follows the control's enabled state, and its face is redrawn to match.
        drop_->Button()->SetEnabled(Enabled());
        RefreshButtonFace();
        return;
    default:
        if (m.Msg == DestroyCalendarMessage()) {
            // Focus went elsewhere: the drop-down is made anew next time.
            if (!focused_) drop_->Release();
            return;
        }
        break;
    }
    ui::TEdit::Dispatch(m);
}

// Prepares the picker on focus. The first entry resets the link, which reloads the field's value
// into the picker.
void TgkDBCustomDateTimePicker::DoEnterPicker()
{
    UpdateEditRect();
    if (!focused_) {
        focused_ = true;
        link_->Reset();
    }
    if (InGrid()) typing_.SetPart(1);
    if (Field() != nullptr && Field()->IsNull()) {
        SetTextKeepModified({});
    } else {
        // The value on entry is recorded in val_ before its text is shown.
        val_.SetEntryValue(val_.Value());
        SetTextKeepModified(DisplayTextFor(val_.Value()));
        HighlightPart();
    }
    if (val_.Value() != 0 && !Text().empty()) {
        Invalidate();
        // Entering through the button skips the part highlight.
        if (!drop_->EnteringByButton()) HighlightPart();
    }
    if (Field() == nullptr) SetModified(false);
    // The caret stays hidden while text is shown and no typed input is pending.
    SetCaretHidden(!Text().empty() && !typing_.Pending());
    // Focused, the picker paints its own background.
    if (FrameTransparentInEffect()) frame_.CreateTransparent = false;
    if (frame_.IsFrameEnabled()) Invalidate();
}

bool TgkDBCustomDateTimePicker::FrameTransparentInEffect() const
{
    return frame_.Transparent() && frame_.IsFrameEnabled() && !gkshared::gkIsDesigning(this);
}

// Commits the typed part, closes an open calendar and accepts its date, then writes a modified
// bound value. If writing fails, the focus returns, Modified stays set and the exception goes on,
// so focused_ is left true.
void TgkDBCustomDateTimePicker::DoExitPicker()
{
    CommitTypedPart();
    if (IsDroppedDown()) CloseUp(true);
    if (Modified() && Field() != nullptr) {
        try {
            link_->UpdateRecord();
        } catch (...) {
            HighlightPart();
            SetFocus();
            SetModified(true);
            throw;
        }
    }
    focused_ = false;
    // The calendar is freed later by the posted message. If the focus has come back by then,
    // Dispatch keeps it.
    if (drop_->Calendar() != nullptr) PostMessage(DestroyCalendarMessage());
    if (FrameTransparentInEffect()) {
        frame_.CreateTransparent = true;
        UpdateEditRect();
    }
    if (frame_.IsFrameEnabled()) Invalidate();
}

void TgkDBCustomDateTimePicker::DoMouseEnter()
{
    mouseOver_ = true;
    try {
        OnMouseEnter(this);
    } catch (...) {
        // The pointer's arrival is no place to stop: the handler's fault is logged.
        rtl::LogCurrentException("TgkDBCustomDateTimePicker OnMouseEnter");
    }
    // A repaint is needed only when the frame gives hovering the focused look and the picker is
    // not already focused.
    if (frame_.IsFrameEnabled() && !focused_ && frame_.MouseEnterSameAsFocus) Invalidate();
}

void TgkDBCustomDateTimePicker::DoMouseLeave()
{
    mouseOver_ = false;
    try {
        OnMouseLeave(this);
    } catch (...) {
        rtl::LogCurrentException("TgkDBCustomDateTimePicker OnMouseLeave");
    }
    if (frame_.IsFrameEnabled() && !focused_ && frame_.MouseEnterSameAsFocus) Invalidate();
}

void TgkDBCustomDateTimePicker::Resize()
{
    ui::TEdit::Resize();
    PositionButton();
}

// After loading, a zero button width is applied again. The text is refreshed now that the binding
// properties are known.
void TgkDBCustomDateTimePicker::Loaded()
{
    ui::TEdit::Loaded();
    if (drop_->ButtonWidth() == 0) SetButtonWidth(0);
    RefreshText();
}

// ---- Button and edit rectangle ----------------------------------------------------------------

void TgkDBCustomDateTimePicker::SetShowButton(bool v)
{
    // A time-only kind keeps the button hidden even when ShowButton is true.
    if (v == drop_->ShowButton()) return;
    drop_->SetShowButton(v);
    drop_->ButtonHost()->SetVisible(v && !IsTimeOnly());
    UpdateEditRect();
    Invalidate();
}

void TgkDBCustomDateTimePicker::SetButtonStyle(TgkComboButtonStyle v)
{
    // A new style needs a newly rendered face.
    if (v == drop_->ButtonStyle()) return;
    drop_->SetButtonStyle(v);
    RefreshButtonFace();
    drop_->Button()->Invalidate();
}

ui::TPicture* TgkDBCustomDateTimePicker::ButtonGlyph() const { return drop_->Button()->Glyph(); }

// A null glyph clears the button's picture. Otherwise the picture is copied in.
void TgkDBCustomDateTimePicker::SetButtonGlyph(const ui::TPicture* glyph)
{
    if (glyph != nullptr)
        ButtonGlyph()->Assign(*glyph);
    else
        ButtonGlyph()->Clear();
    drop_->Button()->Invalidate();
}

// cbsCustom draws nothing and leaves defaultPaint true. The other styles paint the face and set it
// to false.
void TgkDBCustomDateTimePicker::DrawButton(ui::TCanvas& canvas, const ui::TRect& rect, bool& defaultPaint)
{
    TgkDateComboButton& button = *drop_->Button();
    switch (drop_->ButtonStyle()) {
    case cbsCustom: return;
    case cbsEllipsis: {
        // A flat button shows no edge until the pointer or the focus comes to the picker.
        const bool flat = button.Flat() && !mouseOver_ && !focused_;
        gkshared::gkDrawEllipsisButton(canvas, rect, button.Down(), false, false, flat);
        break;
    }
    case cbsDownArrow: gkshared::gkDrawDropDownButton(canvas, rect, button.Down(), false, button.Enabled()); break;
    }
    defaultPaint = false;
}

// Renders the style's face into a bitmap. Only the part inside a 2-pixel inset that differs from
// the face colour is kept, as the glyph. For a 17 by 21 button, that search area is {2,2,15,19}.
void TgkDBCustomDateTimePicker::RefreshButtonFace()
{
    if (drop_ == nullptr || IsCustomButtonStyle()) return;
    TgkDateComboButton& button = *drop_->Button();
    if (button.Width() <= 0 || button.Height() <= 0) return;
    ui::TBitmap face(button.Width(), button.Height());
    face.Fill(rtl::clBtnFace);
    bool defaultPaint = true;
    DrawButton(*face.Canvas(), {0, 0, face.Width(), face.Height()}, defaultPaint);
    // A custom style draws nothing, so no glyph is made.
    if (defaultPaint) return;
    // The window's own button draws the face and its edges: it shows the mark drawn inside them.
    button.Glyph()->LoadFromBytes(ui::EncodeBmp(face, MarkBox(face, {2, 2, face.Width() - 2, face.Height() - 2})));
    button.Invalidate();
}

// A new width moves the button host and the edit margins at once.
void TgkDBCustomDateTimePicker::SetButtonWidth(int v)
{
    drop_->SetButtonWidth(v);
    PositionButton();
}

// Puts the button host at the right edge. With frame ring width 0, a frame enabled (d = 2), width
// 121 and a 17-pixel button, the host's left is 102 and its top is 2. Its height is the client
// height minus 4.
void TgkDBCustomDateTimePicker::PositionButton()
{
    if (drop_ == nullptr) return;
    ui::TWinControl* host = drop_->ButtonHost();
    // No calendar for a time: no button either.
    host->SetVisible(drop_->ShowButton() && !IsTimeOnly());
    const int d = frame_.IsFrameEnabled() ? 2 : 0;
    const int bw = drop_->Button()->Width();
    const ui::TRect client = ClientRect();
    host->SetBounds(Width() - bw - d - 2 * FrameRingWidth(), d, bw, std::max(0, client.Height() - 2 * d));
    drop_->Button()->SetBounds(0, 0, bw, host->Height());
    UpdateEditRect();
    RefreshButtonFace();
}

// The text area ends one pixel left of a shown button, or 2 pixels short of the client's width
// when no button shows. In a grid, the left margin is 1 without row lines and 2 with them. With a
// frame, the frame sets the margins.
ui::TRect TgkDBCustomDateTimePicker::EditRect() const
{
    ui::TRect r = ClientRect();
    const bool buttonShown = drop_ != nullptr && drop_->ButtonShown() && !IsTimeOnly();
    r.Right = buttonShown ? drop_->ButtonHost()->Left() - 1 : r.Width() - 2;
    r.Bottom = r.Height() + 1;
    if (InGrid()) {
        const auto* g = gkshared::gkCellEditorHost(this);
        r.Left = g != nullptr && !g->RowLinesShown() ? 1 : 2;
        r.Top = 2;
    } else if (frame_.IsFrameEnabled()) {
        frame_.GetEditRectMargins(r);
    } else {
        r.Left = 1;
        r.Top = 1;
    }
    return r;
}

// The edit rectangle becomes the window's text margins. For example, a client 121 wide with the
// rectangle's right at 101 gives a right margin of 20.
void TgkDBCustomDateTimePicker::UpdateEditRect()
{
    const ui::TRect r = EditRect();
    const ui::TRect client = ClientRect();
    SetTextMargins({r.Left, 0, std::max(0, client.Width() - r.Right), 0});
}

// ---- Painting ---------------------------------------------------------------------------------

bool TgkDBCustomDateTimePicker::PaintsAsEdit() const
{
    // Only a focused picker outside a data grid lets the window paint its text as a normal edit.
    return focused_ && gkshared::gkCellEditorHost(this) == nullptr;
}

// Unless it paints as an edit, the picker draws its own text. Otherwise it adds only the frame,
// with the hover look when the frame treats hovering like focus.
void TgkDBCustomDateTimePicker::PaintOver(ui::TCanvas& canvas)
{
    if (!PaintsAsEdit()) {
        PaintText(canvas, false);
        return;
    }
    const bool focusedLook = focused_ || (frame_.MouseEnterSameAsFocus && mouseOver_);
    gkPaintNonClientFrame(frame_, focusedLook, false, canvas);
}

void TgkDBCustomDateTimePicker::PaintText(ui::TCanvas& canvas, bool paintCopy)
{
    const bool inGrid = InGrid();
    auto* dbGrid = gkshared::gkCellEditorHost(this);
    PaintBackground(canvas, paintCopy);
    const bool frameTransparent = frame_.Transparent() && frame_.IsFrameEnabled();
    const ui::TRect client = ClientRect();
    const int inset = BorderInset(paintCopy);
    // A copy, or a picker with no button, uses the whole client area. The rectangle is then shrunk
    // by one pixel and by the border inset.
    ui::TRect r = paintCopy || !drop_->ButtonShown() ? client : EditRect();
    r = {r.Left + 1 + inset, r.Top + 1 + inset, r.Right - 1, r.Bottom - 1 - inset};
    const std::string text = PaintedText(paintCopy);
    // Highlight colours apply only to live painting while focused.
    const bool highlight = !paintCopy && focused_;
    if (highlight) {
        canvas.Brush()->SetColor(rtl::clHighlight);
        canvas.Font()->SetColor(rtl::clHighlightText);
    }
    // A data grid may set its own cell colours over these.
    if (dbGrid != nullptr) dbGrid->CalcCellColors(Field(), ui::TGridDrawState{}, highlight, canvas.Font(), canvas.Brush());
    const int leftMargin = inGrid ? (dbGrid != nullptr && !dbGrid->RowLinesShown() ? 1 : 2) : 1;
    int top = inGrid ? 2 : leftMargin;
    int fx = 0;
    if (frame_.IsFrameEnabled() && !inGrid) frame_.GetTextOffsets(fx, top, focused_);
    const int textWidth = canvas.TextWidth(text);
    const int x = PaintedTextLeft(r, textWidth, leftMargin, fx, paintCopy) + (Alignment() == classes::taLeftJustify ? inset : 0);
    PaintNonFocusFontColor(canvas);
    // A copy, or a transparent frame without focus, keeps what is already under the text.
    const int options = paintCopy || (frameTransparent && !focused_) ? gkshared::gkdtKeepBackground : 0;
    gkshared::gkDrawControlText(canvas, r, x - 1 - r.Left, options, classes::taLeftJustify, text, top + inset - 1 - r.Top);
    if (highlight) canvas.DrawFocusRect(FocusRect());
    if (frame_.IsFrameEnabled()) gkDrawFrame(*this, frame_, canvas, focused_);
}

ui::TRect TgkDBCustomDateTimePicker::FocusRect() const
{
    // Around the edit rectangle, inside a border of the window's own.
    ui::TRect r = EditRect();
    if (ShowsBorder()) r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom};
    return r;
}

// Sets the font and brush colours, and fills the client area inside the border inset unless the
// frame is transparent or a copy is being painted.
void TgkDBCustomDateTimePicker::PaintBackground(ui::TCanvas& canvas, bool paintCopy) const
{
    const auto* dbGrid = gkshared::gkCellEditorHost(this);
    canvas.Font()->Assign(*Font());
    // A disabled picker uses grey text. In a grid's live painting, the text takes the host grid's
    // font colour when a data grid hosts the picker.
    if (!Enabled())
        canvas.Font()->SetColor(rtl::clGrayText);
    else if (InGrid() && !paintCopy)
        canvas.Font()->SetColor(dbGrid != nullptr ? dbGrid->HostGrid().Font()->Color() : Font()->Color());
    canvas.Brush()->SetColor(Color());
    const bool frameTransparent = frame_.Transparent() && frame_.IsFrameEnabled();
    if (frameTransparent || paintCopy) return;
    // Without focus, the frame's non-focus colour replaces the control's colour, unless it is
    // clNone.
    if (frame_.IsFrameEnabled() && !focused_ && frame_.NonFocusColor != rtl::clNone)
        canvas.Brush()->SetColor(frame_.NonFocusColor);
    const int inset = BorderInset(paintCopy);
    const ui::TRect client = ClientRect();
    canvas.FillRect({client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset});
}

int TgkDBCustomDateTimePicker::BorderInset(bool paintCopy) const
{
    // Drawn over the window's own edit, the picker leaves that edit's sunken border showing.
    return !paintCopy && ShowsBorder() && !frame_.IsFrameEnabled() ? 2 : 0;
}

// A copy shows the field's display text. An unmodified bound picker shows the field's value
// formatted. Otherwise the held value's display text is shown. A null field gives an empty text in
// the first two cases.
std::string TgkDBCustomDateTimePicker::PaintedText(bool paintCopy) const
{
    const db::TField* f = Field();
    if (paintCopy && f != nullptr) return f->IsNull() ? std::string() : DisplayTextFor(f->AsDateTime());
    if (f != nullptr && !Modified()) return f->IsNull() ? std::string() : FormatValue(f->AsDateTime());
    return DisplayTextFor(val_.Value());
}

// Right alignment ends the text at the button's left, or at the client edge. Example: host left
// 102, text width 50, margin 1 and fx 0 give 102-1-50-1-0 = 50. Centre alignment centres within r,
// minus the button's width.
int TgkDBCustomDateTimePicker::PaintedTextLeft(const ui::TRect& r, int textWidth, int leftMargin, int fx,
                                               bool paintCopy) const
{
    const bool buttonShown = drop_->ButtonShown() && !paintCopy;
    const ui::TWinControl* host = drop_->ButtonHost();
    if (Alignment() == classes::taRightJustify)
        return (buttonShown ? host->Left() - 1 : ClientRect().Width()) - textWidth - leftMargin - fx;
    if (Alignment() == classes::taCenter)
        return (r.Left + r.Right - textWidth - (buttonShown ? host->Width() : 0)) / 2;
    if (!InGrid() && paintCopy) return leftMargin - 1;
    // Inside a frame the text starts where the frame leaves room for it.
    if (!InGrid() && frame_.IsFrameEnabled()) return std::max(leftMargin, fx);
    return leftMargin;
}

// Applies only without focus and with a frame enabled. A transparent frame prefers its own
// non-focus font colour, and clNone means no change.
void TgkDBCustomDateTimePicker::PaintNonFocusFontColor(ui::TCanvas& canvas) const
{
    if (focused_ || !frame_.IsFrameEnabled()) return;
    if (frame_.Transparent() && frame_.NonFocusTransparentFontColor != rtl::clNone)
        canvas.Font()->SetColor(frame_.NonFocusTransparentFontColor);
    else if (frame_.NonFocusFontColor != rtl::clNone)
        canvas.Font()->SetColor(frame_.NonFocusFontColor);
}

// ---- Drop-down -------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkPopupCalendar, TgkMonthCalendar) {}

TgkPopupCalendar::TgkPopupCalendar(classes::TComponent* owner, TgkDBCustomDateTimePicker* picker)
    : TgkMonthCalendar(owner), picker_(picker)
{
}

// The picker is told after the calendar's own change handling, and only when one was given.
void TgkPopupCalendar::Change()
{
    TgkMonthCalendar::Change();
    if (picker_ != nullptr) picker_->CalendarChanged();
}

bool TgkDBCustomDateTimePicker::IsDroppedDown() const { return drop_ != nullptr && drop_->IsOpen(); }

// Opening and closing are left entirely to drop_, which also holds the calendar.
void TgkDBCustomDateTimePicker::DropDown() { drop_->Open(); }

void TgkDBCustomDateTimePicker::CloseUp(bool accept) { drop_->Close(accept); }

}  // namespace editctrls

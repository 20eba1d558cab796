/*
 * Extends the platform month calendar with optional minimum and maximum dates, a tracked
 * multi-select range, per-day bold states from a user callback, and its own title navigation.
 * Clicks on the title month or year open popup menus, and the previous and next buttons step by
 * the control's month delta. value_ holds the current date and time, rangeStart_ and rangeEnd_
 * hold the multi-select range, and a zero maxDate_ or minDate_ means no bound. ApplyState pushes
 * all stored state to the control, both in the constructor and after Loaded. Dispatch intercepts
 * title hits and out-of-bounds day hits before the base class sees them.
 */
#include "editctrls/gkMonthCal.h"

#include <algorithm>
#include <optional>

#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace {

void Decode(rtl::TDateTime v, int& y, int& m, int& d) { rtl::DecodeDate(v, y, m, d); }

// Caps the day at the month's length, so a day carried into a shorter month stays valid; for
// example, day 31 in February 2023 gives 28.
int ClipDay(int year, int month, int day) { return std::min(day, rtl::DaysInAMonth(year, month)); }

std::string ShortDate(rtl::TDateTime v) { return rtl::DateToStr(v); }

// Both throw EDateTimeError with the bound formatted by DateToStr; the setters and SelChange use
// them to reject values past a bound.
[[noreturn]] void ExceedsMaximum(rtl::TDateTime max) { throw EDateTimeError("Date exceeds maximum of " + ShortDate(max)); }
[[noreturn]] void BelowMinimum(rtl::TDateTime min) { throw EDateTimeError("Date is less than minimum of " + ShortDate(min)); }

// Month and day as one number, for "comes before" within a year.
int MonthDay(rtl::TDateTime v)
{
    // Gives month * 100 + day, so 3 March gives 303 and 15 December gives 1215. A day never
    // reaches 100, so comparing these numbers follows calendar order within a year.
    int y = 0, m = 0, d = 0;
    Decode(v, y, m, d);
    return m * 100 + d;
}

bool IsNavigationKey(ui::TKey key)
{
    using namespace ui;
    // These are Page Up, Page Down and the four arrows. WantsKey claims them and KeyDown handles
    // them.
    return key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

bool IsDayHit(const ui::TMCHitTestInfo& hit)
{
    // A hit counts as a day only when every MCHT_CALENDARDATE bit is set, the low 16 bits of the
    // hit code are exactly 1, and Day lies in 1 to 31. Elsewhere the user events receive 0 as the
    // day.
    return (hit.Hit & ui::MCHT_CALENDARDATE) == ui::MCHT_CALENDARDATE && (hit.Hit & 0xFFFF) == 1 && hit.Day >= 1 &&
           hit.Day <= 31;
}

}  // namespace

// ---- Enumerations and unit routines ----------------------------------------------------------

const classes::TEnumInfo& MonthOptionInfo()
{
    // Function-local static: it is built on the first call and the same object is returned after
    // that.
    static const classes::TEnumInfo info{
        "TgkMonthOption", {"mdoDayState", "mdoWeekNumbers", "mdoNoToday", "mdoNoTodayCircle", "mdoMultiSelect"}};
    return info;
}

const classes::TEnumInfo& CalDayOfWeekInfo()
{
    static const classes::TEnumInfo info{"TgkCalDayOfWeek",
                                         {"gkdowMonday", "gkdowTuesday", "gkdowWednesday", "gkdowThursday",
                                          "gkdowFriday", "gkdowSaturday", "gkdowSunday", "gkdowLocaleDefault"}};
    return info;
}

int gkFirstDayIndex(TgkCalDayOfWeek day)
{
    // The locale's first weekday is clamped to 0..6, so an out-of-range setting still yields a
    // valid index. Any other value passes its enumerator ordinal.
    if (day == gkdowLocaleDefault) return std::clamp(rtl::FormatSettings().FirstDayOfWeek, 0, 6);
    return static_cast<int>(day);
}

// Always true, so in ApplyState MCS_NOTODAY depends only on the mdoNoToday option.
bool gkIsNewComCtl32() { return true; }

// ---- TgkDateTimeColors -----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDateTimeColors, classes::TPersistent)
{
    using C = TgkDateTimeColors;
    // Registers five of the six colour slots (1 to 5) with their defaults. Slot 0 has no property
    // here.
    p.Color("TextColor", &C::TextColor, &C::SetTextColor, rtl::clWindowText);
    p.Color("TitleBackColor", &C::TitleBackColor, &C::SetTitleBackColor, rtl::clActiveCaption);
    p.Color("TitleTextColor", &C::TitleTextColor, &C::SetTitleTextColor, rtl::clWhite);
    p.Color("MonthBackColor", &C::MonthBackColor, &C::SetMonthBackColor, rtl::clWhite);
    p.Color("TrailingTextColor", &C::TrailingTextColor, &C::SetTrailingTextColor, rtl::clInactiveCaptionText);
}

// Six slots in index order. Slots 1 to 5 start at the registered defaults, and slot 0 starts at
// clWindow.
TgkDateTimeColors::TgkDateTimeColors(classes::TPersistent* owner)
    : owner_(owner),
      colors_{rtl::clWindow, rtl::clWindowText, rtl::clActiveCaption, rtl::clWhite, rtl::clWhite, rtl::clInactiveCaptionText}
{
}

void TgkDateTimeColors::Assign(const classes::TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TgkDateTimeColors*>(&source)) {
        // Copies slots 1 to 5 through SetColor, so an owning calendar's control is updated too.
        // Slot 0 keeps its current value.
        for (int i = 1; i < 6; ++i) SetColor(i, other->Color(i));
        return;
    }
    // Any other source type raises EConvertError naming both class names.
    throw rtl::EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
}

void TgkDateTimeColors::Assign(const classes::TPersistent* source)
{
    // The pointer overload raises on null instead of dereferencing it, then defers to the
    // reference overload.
    if (source == nullptr) throw rtl::EConvertError("Cannot assign a nil to a " + ClassName());
    Assign(*source);
}

void TgkDateTimeColors::SetColor(int index, rtl::TColor value)
{
    // An index outside 0..5 is ignored without error.
    if (index < 0 || index > 5) return;
    // When the owner is a calendar, the colour is pushed to the control before it is stored. A
    // null owner or any other type only stores it.
    if (auto* cal = dynamic_cast<TgkMonthCalendar*>(owner_)) cal->SetCalColor(index, value);
    colors_[static_cast<std::size_t>(index)] = value;
}

// ---- TgkPopupYearOptions ---------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkPopupYearOptions, classes::TPersistent)
{
    using C = TgkPopupYearOptions;
    // With these defaults the year menu lists 10 * 2 = 20 years, 1990 through 2009, in two
    // columns.
    p.Integer("YearsPerColumn", &C::YearsPerColumn, &C::SetYearsPerColumn, 10);
    p.Integer("NumberColumns", &C::NumberColumns, &C::SetNumberColumns, 2);
    p.Integer("StartYear", &C::StartYear, &C::SetStartYear, 1990);
    p.Boolean("ShowEditYear", &C::ShowEditYear, &C::SetShowEditYear, false);
}

void TgkPopupYearOptions::Assign(const classes::TPersistent& source)
{
    if (const auto* other = dynamic_cast<const TgkPopupYearOptions*>(&source)) {
        yearsPerColumn_ = other->yearsPerColumn_;
        numberColumns_ = other->numberColumns_;
        startYear_ = other->startYear_;
        showEditYear_ = other->showEditYear_;
        return;
    }
    // Any other source type goes to the base Assign.
    TPersistent::Assign(source);
}

// ---- TCalendarPopupMenu ----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TCalendarPopupMenu, ui::TPopupMenu) {}

void TCalendarPopupMenu::Popup(int x, int y)
{
    // inPopup_ is true only while the base Popup call runs; IsPopupMenuShowing reads it. The scope
    // guard resets it even if Popup throws.
    inPopup_ = true;
    rtl::TScopeExit done([this] { inPopup_ = false; });
    ui::TPopupMenu::Popup(x, y);
}

// ---- TgkMonthCalendar ------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkMonthCalendar, ui::TMonthCalendar)
{
    using C = TgkMonthCalendar;
    p.Enumeration("BorderStyle", ui::BorderStyleInfo(), &C::CalBorderStyle, &C::SetCalBorderStyle, ui::bsNone);
    p.Object("CalColors", [](const C& c) { return c.CalColors(); });
    // NoDefault: Date and Time have no default, so they are always written.
    p.Float("Date", &C::Date, &C::SetDate).NoDefault();
    p.Float("Time", &C::Time, &C::SetTime).NoDefault();
    p.Color("Color", &C::Color, &C::SetColor, rtl::clWindow);
    p.Set("Options", MonthOptionInfo(), &C::Options, &C::SetOptions, TgkMonthOptions{mdoDayState});
    p.Object("PopupYearOptions", [](const C& c) { return c.PopupYearOptions(); });
    p.Enumeration("FirstDayOfWeek", CalDayOfWeekInfo(), &C::FirstDayOfWeek, &C::SetCalFirstDayOfWeek,
                  gkdowLocaleDefault);
    // Still one of the bounds every control writes, with the calendar's own default.
    p.Integer("Width", &C::Width, &C::SetWidth, 155).Core();
    p.Integer("MaxSelectCount", &C::MaxSelectCount, &C::SetMaxSelectCount, 31);
    p.Float("MaxDate", &C::MaxDate, &C::SetMaxDate, 0.0);
    p.Float("MinDate", &C::MinDate, &C::SetMinDate, 0.0);
    p.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
    p.Event("OnCalcBoldDay", &C::OnCalcBoldDay);
    p.Event("OnChange", &C::OnChange);
    p.Event("OnMouseDown", &C::OnCalMouseDown);
    p.Event("OnMouseUp", &C::OnCalMouseUp);
    p.Event("OnMouseMove", &C::OnCalMouseMove);
    // Only these names stay published. Width is not in the list but remains written through Core
    // above.
    p.PublishOnly({"BorderStyle", "CalColors", "Date", "Time", "Color", "Options", "PopupYearOptions",
                   "FirstDayOfWeek", "MaxSelectCount", "MaxDate", "MinDate", "ParentColor", "TabStop",
                   "OnCalcBoldDay", "OnChange", "OnMouseDown", "OnMouseUp", "OnMouseMove"});
}

TgkMonthCalendar::TgkMonthCalendar(classes::TComponent* owner)
    : ui::TMonthCalendar(owner),
      calColors_(std::make_unique<TgkDateTimeColors>(this)),
      yearOptions_(std::make_unique<TgkPopupYearOptions>())
{
    // The value starts as the current date and time. ApplyState below hands it to the control,
    // clamped to any bounds.
    value_ = rtl::Now();
    SetColor(rtl::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // The month menu is created once with this calendar as owner. Its twelve items are only
    // re-checked and re-enabled later in ShowMonthPopup.
    monthMenu_ = new TCalendarPopupMenu(this);
    for (int m = 0; m < 12; ++m) {
        auto* item = new ui::TMenuItem(monthMenu_);
        item->SetCaption(rtl::FormatSettings().LongMonthNames[static_cast<std::size_t>(m)]);
        // MonthItemClick maps the item's caption back to a month number by searching the long
        // month names.
        item->OnClick = [this](classes::TObject* sender) { MonthItemClick(sender); };
        monthMenu_->Items()->Add(item);
    }
    // Pushes the defaults to the control before the width is set.
    ApplyState();
    SetWidth(155);
}

TgkMonthCalendar::~TgkMonthCalendar() = default;

void TgkMonthCalendar::ApplyState()
{
    // The range is sent first, so the date selected further down already lies inside the control's
    // bounds.
    SetControlRange(maxDate_, minDate_);
    unsigned style = 0;
    if (options_.Contains(mdoDayState)) style |= ui::MCS_DAYSTATE;
    if (options_.Contains(mdoMultiSelect)) style |= ui::MCS_MULTISELECT;
    if (options_.Contains(mdoWeekNumbers)) style |= ui::MCS_WEEKNUMBERS;
    if (options_.Contains(mdoNoTodayCircle)) style |= ui::MCS_NOTODAYCIRCLE;
    if (options_.Contains(mdoNoToday) && gkIsNewComCtl32()) style |= ui::MCS_NOTODAY;
    SetCalStyle(style);
    if (options_.Contains(mdoMultiSelect)) {
        // The selection limit is sent before any range, so a range longer than MaxSelectCount is
        // refused rather than shown.
        SetMaxSelCount(maxSelectCount_);
        // Zero in either end means no stored range, and the current value is selected as a single
        // day.
        if (rangeStart_ != 0 && rangeEnd_ != 0)
            SetSelectionRange(rangeStart_, rangeEnd_);
        else
            SetCalendarDate(value_);
    } else {
        SetCalendarDate(value_);
    }
    for (int i = 0; i < 6; ++i) SetCalColor(i, calColors_->Color(i));
    ui::TMonthCalendar::SetFirstDayOfWeek(gkFirstDayIndex(firstDayOfWeek_));
    // Called last so that the size reflects the style, colours and first day set above.
    FitToMinimumSize();
}

void TgkMonthCalendar::Loaded()
{
    ui::TMonthCalendar::Loaded();
    // Properties streamed in while loading set fields only partly, so the whole state is pushed
    // again once loading ends.
    ApplyState();
}

// ---- Value and bounds ------------------------------------------------------------------------

void TgkMonthCalendar::SetDate(rtl::TDateTime value)
{
    // The same day with a different time is ignored; the time always comes from value_.
    if (rtl::DateOf(value) == rtl::DateOf(value_)) return;
    const rtl::TDateTime candidate = rtl::ComposeDateTime(rtl::DateOf(value), rtl::TimeOf(value_));
    // A zero result is not applied; the control is only repainted.
    if (candidate == 0) {
        Invalidate();
        return;
    }
    // The maximum is compared with the date part and the minimum with the full value. For example,
    // with minDate_ = day X, X at 10:00 passes.
    if (maxDate_ != 0 && rtl::DateOf(candidate) > maxDate_) ExceedsMaximum(maxDate_);
    if (minDate_ != 0 && candidate < minDate_) BelowMinimum(minDate_);
    // The control may still refuse the value; value_ then stays unchanged.
    SetCalendarDate(candidate);
}

void TgkMonthCalendar::SetTime(rtl::TDateTime value)
{
    // Keeps the current date and takes only the time part of the argument.
    const rtl::TDateTime candidate = rtl::ComposeDateTime(rtl::DateOf(value_), rtl::TimeOf(value));
    if (candidate == 0) {
        Invalidate();
        return;
    }
    SetCalendarDate(candidate);
}

void TgkMonthCalendar::SetCalendarDate(rtl::TDateTime value)
{
    // Clamps rather than throws: above the maximum gives maxDate_ (midnight, since the bounds hold
    // dates only), below the minimum gives minDate_, and with no minimum a negative value gives 31
    // December 1899.
    if (maxDate_ != 0 && rtl::DateOf(value) > maxDate_)
        value = maxDate_;
    else if (minDate_ != 0 && value < minDate_)
        value = minDate_;
    else if (minDate_ == 0 && value < 0)
        value = rtl::EncodeDate(1899, 12, 31);
    bool accepted = false;
    if (options_.Contains(mdoMultiSelect)) {
        // In multi-select the range collapses to the single day of the new value.
        rangeStart_ = rangeEnd_ = rtl::DateOf(value);
        accepted = SetSelRange(rangeStart_, rangeEnd_);
    } else {
        accepted = SetCurSel(value);
    }
    // value_ changes only when the control accepted the selection, so it always matches what is
    // shown.
    if (accepted) value_ = value;
}

void TgkMonthCalendar::SetMaxDate(rtl::TDateTime value)
{
    // Only the date part is kept. A zero value clears the bound and skips the order check.
    value = rtl::DateOf(value);
    // A maximum earlier than the minimum raises, with a message naming the minimum.
    if (value != 0 && minDate_ != 0 && value < minDate_) BelowMinimum(minDate_);
    if (value == maxDate_) return;
    // The control gets the new maximum before the field changes, so the control and maxDate_ agree
    // once this returns.
    SetControlRange(value, minDate_);
    maxDate_ = value;
}

void TgkMonthCalendar::SetMinDate(rtl::TDateTime value)
{
    value = rtl::DateOf(value);
    // A minimum later than the maximum raises, with a message naming the maximum.
    if (value != 0 && maxDate_ != 0 && value > maxDate_) ExceedsMaximum(maxDate_);
    if (value == minDate_) return;
    SetControlRange(maxDate_, value);
    minDate_ = value;
}

void TgkMonthCalendar::SetControlRange(rtl::TDateTime max, rtl::TDateTime min)
{
    unsigned flags = 0;
    if (min != 0) flags |= ui::GDTR_MIN;
    if (max != 0) flags |= ui::GDTR_MAX;
    // Without bounds nothing is sent, unless bounds set before must be taken back: a bound
    // once given to the control would otherwise stay there after it was cleared here.
    rtl::TDateTime oldMin = 0, oldMax = 0;
    // Both bounds are zero and the control reports no range, so there is nothing to send or clear.
    if (flags == 0 && GetRange(oldMin, oldMax) == 0) return;
    SetRange(flags, min, max);
}

void TgkMonthCalendar::SetSelectionRange(rtl::TDateTime a, rtl::TDateTime b)
{
    // Ignored unless multi-select is on. The ends are ordered and reduced to dates, so (5th, 2nd)
    // becomes 2nd to 5th.
    if (!options_.Contains(mdoMultiSelect)) return;
    const rtl::TDateTime first = rtl::DateOf(std::min(a, b)), last = rtl::DateOf(std::max(a, b));
    // A range the control refuses (longer than MaxSelectCount, past a bound) is not shown, so
    // it is not kept either: the stored range is always the one on screen.
    if (!SetSelRange(first, last)) return;
    rangeStart_ = first;
    rangeEnd_ = last;
}

void TgkMonthCalendar::SetMaxSelectCount(int count)
{
    // The control is told only on a real change.
    if (count == maxSelectCount_) return;
    maxSelectCount_ = count;
    SetMaxSelCount(count);
}

void TgkMonthCalendar::SetCalFirstDayOfWeek(TgkCalDayOfWeek day)
{
    // The enum is stored and the resolved index sent, so gkdowLocaleDefault follows the locale at
    // each call, including each ApplyState.
    firstDayOfWeek_ = day;
    ui::TMonthCalendar::SetFirstDayOfWeek(gkFirstDayIndex(day));
}

void TgkMonthCalendar::SetOptions(TgkMonthOptions options)
{
    if (options == options_) return;
    options_ = options;
    ApplyState();
}

void TgkMonthCalendar::SetCalBorderStyle(ui::TFormBorderStyle style)
{
    if (style == BorderStyle()) return;
    SetBorderStyle(style);
    // A border changes the size the control needs, so the bounds are grown if required.
    FitToMinimumSize();
}

void TgkMonthCalendar::SetBounds(int left, int top, int width, int height)
{
    // Only a changed width or height is raised to the minimum. With a minimum width of 160 and a
    // current width of 155, a request of 150 gives 160, while 155 (unchanged) stays 155.
    const ui::TRect min = GetMinReqRect();
    if (width != Width()) width = std::max(width, min.Width());
    if (height != Height()) height = std::max(height, min.Height());
    ui::TMonthCalendar::SetBounds(left, top, width, height);
}

void TgkMonthCalendar::FitToMinimumSize()
{
    const ui::TRect min = GetMinReqRect();
    // Grows and never shrinks. It calls the base SetBounds directly, so the rule above is
    // bypassed.
    ui::TMonthCalendar::SetBounds(Left(), Top(), std::max(Width(), min.Width()), std::max(Height(), min.Height()));
}

bool TgkMonthCalendar::OutsideBounds(int year, int month, int day) const
{
    // Years outside 1..9999 always count as outside. The day is clipped, so (2024, 2, 31) is
    // tested as 29 February 2024.
    if (year < 1 || year > 9999) return true;
    const rtl::TDateTime date = rtl::EncodeDate(year, month, ClipDay(year, month, day));
    return (minDate_ != 0 && date < minDate_) || (maxDate_ != 0 && date > maxDate_);
}

// ---- Notices from the control ----------------------------------------------------------------

void TgkMonthCalendar::Change() { OnChange(this); }

void TgkMonthCalendar::GetDayState(int year, int month, std::vector<std::uint32_t>& states)
{
    // While loading or without a handler, the day-state array is left as the caller gave it.
    if (Loading() || !OnCalcBoldDay) return;
    const int count = std::min(static_cast<int>(states.size()), kMaxDayStateMonths);
    for (int i = 0; i < count; ++i) {
        // Months are counted from year 0. For year 2023, month 11 and i = 2: index = 24276 + 10 +
        // 2 = 24288, which gives y = 2024, m = 1.
        const int index = year * 12 + (month - 1) + i;
        const int y = index / 12, m = index % 12 + 1;
        if (y < 1 || y > 9999) continue;
        for (int d = 1; d <= rtl::DaysInAMonth(y, m); ++d) {
            bool accept = false;
            OnCalcBoldDay(this, rtl::EncodeDate(y, m, d), m, d, y, accept);
            // Day d sets bit d - 1, so day 1 is bit 0 and day 31 is bit 30. Bits are ORed onto
            // what the array already held.
            if (accept) states[static_cast<std::size_t>(i)] |= 1u << (d - 1);
        }
    }
}

void TgkMonthCalendar::SelChange(rtl::TDateTime first, rtl::TDateTime last)
{
    // The base runs first. A stored range that differs from the new one is checked against the
    // bounds, which may raise, before it is taken.
    ui::TMonthCalendar::SelChange(first, last);
    if (first != rangeStart_ || last != rangeEnd_) {
        for (const rtl::TDateTime end : {first, last}) {
            if (maxDate_ != 0 && end > maxDate_) ExceedsMaximum(maxDate_);
            if (minDate_ != 0 && end < minDate_) BelowMinimum(minDate_);
        }
        // Marks the range as changed so that MouseUp fires one Change per drag instead of one per
        // step.
        if (options_.Contains(mdoMultiSelect)) changed_ = true;
        rangeStart_ = first;
        rangeEnd_ = last;
    }
    // A single-day selection different from the value makes it the new value, keeping the time,
    // and reports the change.
    if (rangeStart_ == rangeEnd_ && rangeStart_ != rtl::DateOf(value_)) {
        SetDate(rangeStart_);
        Change();
    }
}

void TgkMonthCalendar::VisibleChanged()
{
    // Hiding or showing the calendar forgets any open title menu, so the next title click opens a
    // menu rather than closing one.
    yearOpen_ = monthOpen_ = false;
    ui::TMonthCalendar::VisibleChanged();
}

bool TgkMonthCalendar::IsPopupMenuShowing() const
{
    // yearMenu_ is created on the first year click and may still be null; monthMenu_ always
    // exists.
    return (yearMenu_ != nullptr && yearMenu_->InPopup()) || monthMenu_->InPopup();
}

void TgkMonthCalendar::FocusIfVisible()
{
    if (Visible() && CanFocus()) SetFocus();
}

// ---- Mouse -----------------------------------------------------------------------------------

void TgkMonthCalendar::Dispatch(ui::TMessage& m)
{
    using namespace ui;
    using ui::WM_LBUTTONUP;
    // Interception applies only at run time and while visible; otherwise every message goes
    // straight to the base class.
    if (!gkshared::gkIsDesigning(this) && Visible()) {
        const int x = SignedLoWord(m.LParam), y = SignedHiWord(m.LParam);
        const TShiftState shift = ShiftOfMouseFlags(m.WParam);
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // Copied before MouseDown runs, so ShowYearPopup and ShowMonthPopup can tell whether
            // this click should close a menu that was open.
            yearWasShowing_ = yearOpen_;
            monthWasShowing_ = monthOpen_;
            const TMCHitTestInfo hit = HitTest({x, y});
            // The title's own navigation is replaced by ours.
            if (hit.Hit == MCHT_TITLEMONTH || hit.Hit == MCHT_TITLEYEAR || hit.Hit == MCHT_TITLEBTNNEXT ||
                hit.Hit == MCHT_TITLEBTNPREV) {
                // Title hits go to our MouseDown and never reach the base, so the control's own
                // month and year navigation does not run.
                MouseDown(mbLeft, shift, x, y);
                return;
            }
            // A hit in a year past 9999 is swallowed.
            if (hit.Year >= 10000) return;
            // A press on a day outside the bounds is not passed on; our MouseDown moves the value
            // to the nearest bound instead.
            if (IsDayHit(hit) && OutsideBounds(hit.Year, hit.Month, hit.Day)) {
                MouseDown(mbLeft, shift, x, y);
                return;
            }
            break;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            const TMCHitTestInfo hit = HitTest({x, y});
            // Moves and releases over out-of-bounds days are swallowed, so a drag cannot extend
            // the selection there. A release still reaches MouseUp for its event.
            if (IsDayHit(hit) && OutsideBounds(hit.Year, hit.Month, hit.Day)) {
                if (m.Msg == WM_LBUTTONUP) MouseUp(mbLeft, shift, x, y);
                return;
            }
            break;
        }
        default: break;
        }
    }
    ui::TMonthCalendar::Dispatch(m);
    // Runs after the base has handled the release, so OnDatePick sees the updated selection.
    if (m.Msg == WM_LBUTTONUP && OnDatePick) {
        // A date (of this month or a neighbour's), neither the day names nor the week numbers.
        if (IsDayHit(HitTest({SignedLoWord(m.LParam), SignedHiWord(m.LParam)}))) OnDatePick(this);
    }
}

void TgkMonthCalendar::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    using namespace ui;
    // The right button only reports the event and defers to the base, with no navigation.
    if (button == mbRight) {
        const TMCHitTestInfo hit = HitTest({x, y});
        OnCalMouseDown(this, button, shift, x, y, hit.Month, IsDayHit(hit) ? hit.Day : 0, hit.Year);
        TMonthCalendar::MouseDown(button, shift, x, y);
        return;
    }
    // Takes focus unless the owner's class is TgkDBCustomDateTimePicker.
    if (!gkshared::gkIsClass(Owner(), "TgkDBCustomDateTimePicker")) FocusIfVisible();
    const TMCHitTestInfo hit = HitTest({x, y});
    OnCalMouseDown(this, button, shift, x, y, hit.Month, IsDayHit(hit) ? hit.Day : 0, hit.Year);

    // A press on a day closes any menu state. An in-range day is left to the base to select; a day
    // past a bound sets the value to that bound.
    if (IsDayHit(hit)) {
        yearOpen_ = monthOpen_ = false;
        if (hit.Year < 1 || hit.Year > 9999) return;
        const rtl::TDateTime day = rtl::EncodeDate(hit.Year, hit.Month, ClipDay(hit.Year, hit.Month, hit.Day));
        if (maxDate_ != 0 && day > maxDate_)
            SetDate(maxDate_);
        else if (minDate_ != 0 && day < minDate_)
            SetDate(minDate_);
        return;
    }
    if (hit.Hit == MCHT_TITLEBTNNEXT || hit.Hit == MCHT_TITLEBTNPREV) {
        yearOpen_ = monthOpen_ = false;
        // Title buttons close menu state and step by the control's month delta.
        StepByButton(hit.Hit == MCHT_TITLEBTNNEXT);
        return;
    }
    if (hit.Hit == MCHT_TITLEYEAR) {
        ShowYearPopup(hit);
        return;
    }
    if (hit.Hit == MCHT_TITLEMONTH) ShowMonthPopup(hit);
}

void TgkMonthCalendar::StepByButton(bool forward)
{
    // For a value of 31 January 2024 with delta 1 going forward: index = 24288 + 0 + 1, so ty =
    // 2024 and tm = 2, and the target is 29 February 2024.
    const int step = forward ? GetMonthDelta() : -GetMonthDelta();
    int vy = 0, vm = 0, vd = 0;
    Decode(value_, vy, vm, vd);
    const int index = vy * 12 + (vm - 1) + step;
    const int ty = index / 12, tm = index % 12 + 1;
    if (forward) {
        // Past year 9999 the value goes to the maximum if one is set, with a beep either way.
        if (ty > 9999) {
            if (maxDate_ != 0) SetDate(maxDate_);
            ui::Beep();
        } else {
            const rtl::TDateTime target = rtl::EncodeDate(ty, tm, ClipDay(ty, tm, vd));
            if (maxDate_ != 0 && target > maxDate_) {
                SetDate(maxDate_);
                ui::Beep();
            } else {
                SetDate(target);
            }
        }
    } else {
        // Before year 1 no date is encoded. The value goes to the minimum if one is set, and the
        // call beeps.
        const rtl::TDateTime target = ty >= 1 ? rtl::EncodeDate(ty, tm, ClipDay(ty, tm, vd)) : 0;
        if (ty < 1 || (minDate_ != 0 && target < minDate_)) {
            if (minDate_ != 0) SetDate(minDate_);
            ui::Beep();
        } else {
            SetDate(target);
        }
    }
    // Change fires even when the value was clamped or left unchanged.
    Change();
}

void TgkMonthCalendar::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    const ui::TMCHitTestInfo hit = HitTest({x, y});
    OnCalMouseUp(this, button, shift, x, y, hit.Month, IsDayHit(hit) ? hit.Day : 0, hit.Year);
    if (options_.Contains(mdoMultiSelect) && changed_) Change();
    changed_ = false;
}

void TgkMonthCalendar::MouseMove(ui::TShiftState shift, int x, int y)
{
    const ui::TMCHitTestInfo hit = HitTest({x, y});
    OnCalMouseMove(this, shift, x, y, hit.Month, IsDayHit(hit) ? hit.Day : 0, hit.Year);
}

ui::TPoint TgkMonthCalendar::ProbeTitle(ui::TPoint p, int dx)
{
    // Down to the title text's last row, then sideways to its last column; bounded by the
    // control's size so that a layout without an end cannot hold us.
    const ui::TMCHitTestInfo start = HitTest(p);
    // Each walk stops at the last point with the same hit code, or after at most Height() or
    // Width() steps.
    for (int i = 0; i < Height() && HitTest({p.X, p.Y + 1}).Hit == start.Hit; ++i) ++p.Y;
    for (int i = 0; i < Width() && HitTest({p.X + dx, p.Y}).Hit == start.Hit; ++i) p.X += dx;
    return p;
}

void TgkMonthCalendar::ShowYearPopup(const ui::TMCHitTestInfo& hit)
{
    monthOpen_ = false;
    // A second click on the same title closes the menu instead of reopening it.
    if ((yearWasShowing_ || yearOpen_) && hit.Month == titleMonth_) {
        yearOpen_ = false;  // the click closes the menu
        return;
    }
    titleMonth_ = hit.Month;
    const ui::TPoint corner = ProbeTitle(hit.Pt, -1);
    if (yearMenu_ == nullptr) yearMenu_ = new TCalendarPopupMenu(this);
    // The menu is rebuilt on every opening, so changes to PopupYearOptions and the bounds show up
    // each time.
    yearMenu_->Items()->Clear();
    const TgkPopupYearOptions& o = *yearOptions_;
    const std::string& editLabel = gkshared::gkIntlDefault().MonthCalendar.PopupYearLabel;
    const bool editEntry = o.ShowEditYear();
    if (editEntry) {
        auto* item = new ui::TMenuItem(yearMenu_);
        item->SetCaption(editLabel);
        item->SetName("EditYear");
        item->OnClick = [this](classes::TObject* sender) { YearItemClick(sender); };
        yearMenu_->Items()->Add(item);
        auto* line = new ui::TMenuItem(yearMenu_);
        line->SetCaption("-");
        yearMenu_->Items()->Add(line);
    }
    int vy = 0, vm = 0, vd = 0;
    Decode(value_, vy, vm, vd);
    // Negative option values produce no year items.
    const int count = std::max(0, o.YearsPerColumn() * o.NumberColumns());
    for (int i = 0; i < count; ++i) {
        const int year = o.StartYear() + i;
        auto* item = new ui::TMenuItem(yearMenu_);
        item->SetCaption(std::to_string(year));
        item->OnClick = [this](classes::TObject* sender) { YearItemClick(sender); };
        item->SetChecked(year == hit.Year);
        // A year is disabled when the clicked month, with the value's day, falls outside the
        // bounds in that year.
        item->SetEnabled(!OutsideBounds(year, hit.Month, vd));
        const bool columnStart = o.YearsPerColumn() > 0 && i != 0 && i % o.YearsPerColumn() == 0;
        // A new column starts every YearsPerColumn items; with 10 per column, the break is at i =
        // 10. With the edit entry shown, the first year also starts a new column unless there is
        // one year per column.
        if (columnStart || (i == 0 && editEntry && o.YearsPerColumn() != 1)) item->SetBreak(ui::mbBarBreak);
        yearMenu_->Items()->Add(item);
    }
    int x = corner.X;
    if (editEntry && o.YearsPerColumn() != 1) {
        ui::TCanvas measure;
        if (ui::TCustomForm* form = ui::GetParentForm(this)) measure.SetFont(*form->Font());
        // Shifts left by the label's width plus 45 pixels at 96 DPI, scaled; at 144 DPI that is 45
        // * 144 / 96 = 67.
        x -= measure.TextWidth(editLabel) + 45 * ui::ScreenPixelsPerInch() / 96;
    }
    const ui::TPoint at = ClientToScreen({x, corner.Y + 1});
    hitYear_ = hit.Year;
    hitMonth_ = hit.Month;
    hitDay_ = vd;
    // The clicked title's offset from the first visible month. If January 2024 is first and the
    // click was on March 2024, the offset is 2.
    titleIndex_ = (hit.Year * 12 + hit.Month - 1) - (FirstYear() * 12 + FirstMonth() - 1);
    yearOpen_ = false;
    // Reset before the menu opens; an item click sets it while Popup runs.
    chosen_ = false;
    yearMenu_->Popup(at.X, at.Y);
    // Open until the next click, unless an item was chosen while the menu was up.
    yearOpen_ = !chosen_;
}

void TgkMonthCalendar::ShowMonthPopup(const ui::TMCHitTestInfo& hit)
{
    yearOpen_ = false;
    if ((monthWasShowing_ || monthOpen_) && hit.Month == titleMonth_) {
        monthOpen_ = false;
        return;
    }
    titleMonth_ = hit.Month;
    const ui::TPoint corner = ProbeTitle(hit.Pt, 1);
    int vy = 0, vm = 0, vd = 0;
    Decode(value_, vy, vm, vd);
    for (int i = 0; i < monthMenu_->Items()->Count(); ++i) {
        ui::TMenuItem* item = monthMenu_->Items()->Items(i);
        // Item i stands for month i + 1. All items are re-enabled first, so bounds changed since
        // the last opening take effect.
        item->SetChecked(i + 1 == hit.Month);
        item->SetEnabled(true);
        if (OutsideBounds(hit.Year, i + 1, vd)) item->SetEnabled(false);
    }
    const ui::TPoint at = ClientToScreen({corner.X - 1, corner.Y + 1});
    hitYear_ = hit.Year;
    hitMonth_ = hit.Month;
    hitDay_ = vd;
    titleIndex_ = (hit.Year * 12 + hit.Month - 1) - (FirstYear() * 12 + FirstMonth() - 1);
    monthOpen_ = false;
    chosen_ = false;
    monthMenu_->Popup(at.X, at.Y);
    monthOpen_ = !chosen_;
}

void TgkMonthCalendar::MoveTitleTo(int year, int month)
{
    // Keeps the chosen month under the title that was clicked. With offset 2 and March 2030
    // chosen, first = 2030 * 12 + 2 - 2, which is January 2030.
    const int first = year * 12 + (month - 1) - titleIndex_;
    SetFirstVisible(first / 12, first % 12 + 1);
}

void TgkMonthCalendar::MonthItemClick(classes::TObject* sender)
{
    yearOpen_ = monthOpen_ = false;
    chosen_ = true;
    const auto* item = dynamic_cast<ui::TMenuItem*>(sender);
    if (item == nullptr) return;
    const auto& names = rtl::FormatSettings().LongMonthNames;
    const auto it = std::find(names.begin(), names.end(), item->Caption());
    // A caption not found among the current long month names is ignored.
    if (it == names.end()) return;
    const int chosen = static_cast<int>(it - names.begin()) + 1;
    // Choosing the month already shown, or a clicked year outside 1..9999, changes nothing,
    // although the menu still counts as chosen.
    if (chosen == hitMonth_ || hitYear_ < 1 || hitYear_ > 9999) return;
    MoveTitleTo(hitYear_, chosen);
    // The new value keeps the value's day, clipped to the chosen month, and the value's time.
    SetCalendarDate(rtl::ComposeDateTime(rtl::EncodeDate(hitYear_, chosen, ClipDay(hitYear_, chosen, hitDay_)),
                                         rtl::TimeOf(value_)));
    Change();
}

void TgkMonthCalendar::YearItemClick(classes::TObject* sender)
{
    yearOpen_ = monthOpen_ = false;
    chosen_ = true;
    const auto* item = dynamic_cast<ui::TMenuItem*>(sender);
    if (item == nullptr) return;
    int year = 0;
    if (item->Name() == "EditYear") {
        int minYear = 0, maxYear = 0;
        YearBounds(minYear, maxYear);
        // The edit entry asks for a year within the limits from YearBounds; cancelling changes
        // nothing.
        if (!AskYear(minYear, maxYear, year)) return;
    } else if (!rtl::TryStrToInt(item->Caption(), year)) {
        return;
    }
    // The same year as clicked, or one outside 1..9999, is ignored.
    if (year == hitYear_ || year < 1 || year > 9999) return;
    MoveTitleTo(year, hitMonth_);
    SetCalendarDate(
        rtl::ComposeDateTime(rtl::EncodeDate(year, hitMonth_, ClipDay(year, hitMonth_, hitDay_)), rtl::TimeOf(value_)));
    Change();
}

void TgkMonthCalendar::YearBounds(int& minYear, int& maxYear) const
{
    minYear = maxYear = 0;
    int y = 0, m = 0, d = 0;
    if (maxDate_ != 0) {
        Decode(maxDate_, y, m, d);
        // The last year in which the value's month and day stay within the maximum. With a maximum
        // of 10 March 2030 and a value in June, that is 2029.
        maxYear = MonthDay(maxDate_) < MonthDay(value_) ? y - 1 : y;
    }
    if (minDate_ != 0) {
        Decode(minDate_, y, m, d);
        // With a minimum of 10 March 2000 and a value of 5 February, the first valid year is 2001.
        // Zero means no limit on that side.
        minYear = MonthDay(value_) < MonthDay(minDate_) ? y + 1 : y;
    }
}

bool TgkMonthCalendar::AskYear(int minYear, int maxYear, int& year) const
{
    std::string caption = gkshared::gkIntlDefault().MonthCalendar.EnterYearPrompt;
    if (maxYear != 0 && minYear == 0) caption += " (<=" + std::to_string(maxYear) + ")";
    if (minYear != 0 && maxYear == 0) caption += " (>=" + std::to_string(minYear) + ")";
    if (minYear != 0 && maxYear != 0) caption += " (" + std::to_string(minYear) + "-" + std::to_string(maxYear) + ")";
    // The prompt is a single space when there are no limits.
    const std::string prompt = minYear == 0 && maxYear == 0 ? " " : "Enter New Year:";
    // Years the calendar can show at all (1 to 9999) bound the answer as well.
    const int lo = std::max(minYear, 1), hi = maxYear != 0 ? std::min(maxYear, 9999) : 9999;
    std::string text = std::to_string(hitYear_);
    // Loops until a number within lo..hi is entered or the dialog is cancelled.
    for (;;) {
        if (!ui::InputQuery(caption, prompt, text)) return false;
        int entered = 0;
        if (rtl::TryStrToInt(rtl::Trim(text), entered) && entered >= lo && entered <= hi) {
            year = entered;
            return true;
        }
        // An out-of-range number is offered again clamped, so 12000 becomes 9999; text that is not
        // a number is replaced by the clicked year.
        text = rtl::TryStrToInt(rtl::Trim(text), entered) ? std::to_string(std::clamp(entered, lo, hi))
                                                            : std::to_string(hitYear_);
    }
}

// ---- Keys ------------------------------------------------------------------------------------

bool TgkMonthCalendar::WantsKey(ui::TKey key) const
{
    // Navigation keys reach KeyDown instead of moving focus.
    return IsNavigationKey(key) || TMonthCalendar::WantsKey(key);
}

void TgkMonthCalendar::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    using namespace ui;
    // The base handles the key first; the navigation below then sets the value itself.
    TMonthCalendar::KeyDown(key, shift);
    if (gkshared::gkIsDesigning(this) || !IsNavigationKey(key)) return;
    // With Alt held, only arrow keys inside a grid go on; Alt with any key outside a grid, or with
    // Page Up or Page Down, is left as it is.
    if (shift.Contains(ssAlt) && !(gkshared::gkIsInGrid(this) && key != VK_PRIOR && key != VK_NEXT)) return;
    rtl::TDateTime current = GetCurSel();
    if (options_.Contains(mdoMultiSelect)) {
        rtl::TDateTime first = 0, last = 0;
        GetSelRange(first, last);
        current = first;
        // In multi-select, page keys over a range longer than one day are consumed without moving,
        // and Shift with an arrow moves the range end instead of the value.
        if (((key == VK_PRIOR || key == VK_NEXT) && last - first > 0) || MoveRangeEnd(key, shift)) {
            key = 0;
            return;
        }
    }
    // No target means the value is at a bound and stays; Change still fires and the key is
    // consumed.
    if (const std::optional<rtl::TDateTime> target = KeyTarget(key, current)) SetDate(*target);
    Change();
    key = 0;
}

bool TgkMonthCalendar::MoveRangeEnd(ui::TKey key, ui::TShiftState shift)
{
    using namespace ui;
    if (!shift.Contains(ssShift) || key == VK_PRIOR || key == VK_NEXT) return false;
    // The value stays the anchor; the other end of the range moves.
    const int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -7 : 7;
    const rtl::TDateTime anchor = rtl::DateOf(value_);
    // The end away from the anchor moves. For example, 10th to 12th with Right becomes 10th to
    // 13th; a single day on the 10th with Right passes (11, 10), which is ordered to 10th to 11th.
    if (rangeEnd_ > anchor)
        SetSelectionRange(anchor, rangeEnd_ + step);
    else
        SetSelectionRange(rangeStart_ + step, anchor);
    Change();
    return true;
}

std::optional<rtl::TDateTime> TgkMonthCalendar::KeyTarget(ui::TKey key, rtl::TDateTime current) const
{
    using namespace ui;
    // Turns a zero bound into no target, so the value stays.
    const auto bound = [](rtl::TDateTime b) { return b != 0 ? std::optional<rtl::TDateTime>(b) : std::nullopt; };
    int y = 0, m = 0, d = 0;
    Decode(current, y, m, d);
    switch (key) {
    case VK_PRIOR: {
        // One month back with the day clipped, so 31 March 2024 gives 29 February 2024. Reaching
        // or passing the minimum gives the minimum.
        const int ny = m == 1 ? y - 1 : y, nm = m == 1 ? 12 : m - 1;
        if (ny < 1) return bound(minDate_);
        const rtl::TDateTime target = rtl::EncodeDate(ny, nm, ClipDay(ny, nm, d));
        return minDate_ != 0 && target <= minDate_ ? bound(minDate_) : target;
    }
    case VK_NEXT: {
        // One month forward with the day clipped. Reaching or passing the maximum gives the
        // maximum, and beyond year 9999 the maximum or no target.
        const int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
        if (ny > 9999) return bound(maxDate_);
        const rtl::TDateTime target = rtl::EncodeDate(ny, nm, ClipDay(ny, nm, d));
        return maxDate_ != 0 && target >= maxDate_ ? maxDate_ : target;
    }
    // Left and right stop only when the current value equals the bound exactly.
    case VK_LEFT: return current != minDate_ ? std::optional(current - 1) : std::nullopt;
    case VK_RIGHT: return current != maxDate_ ? std::optional(current + 1) : std::nullopt;
    // A week step happens only when the whole step stays within the bound; otherwise the value
    // does not move.
    case VK_UP: return minDate_ == 0 || minDate_ <= current - 7 ? std::optional(current - 7) : std::nullopt;
    default: return maxDate_ == 0 || maxDate_ >= current + 7 ? std::optional(current + 7) : std::nullopt;
    }
}

void RegisterMonthCalendarClasses()
{
    // The static initialiser registers the class once, however often this is called.
    static const bool done = [] {
        classes::RegisterClasses<TgkMonthCalendar>();
        return true;
    }();
    (void)done;
}

}  // namespace editctrls

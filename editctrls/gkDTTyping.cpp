/*
 * Turns keys, characters and clipboard actions into edits of a date-time picker's value, one
 * display part at a time. EditKey maps keys through a table to actions that Perform runs, while
 * CharKey handles +, -, Space, Enter, Esc and separators. Most edits first call Locate to get the
 * current part's token, type and fields, then pass new fields to ApplyDateParts and call Changed.
 * Typed digits collect in typed_ with pending_ set and are shown in place. CheckAndApply takes
 * them once a part is complete, or Commit applies them when another action calls it; part_ is the
 * 1-based current part.
 */
#include "editctrls/gkDTTyping.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/Scanning.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Input.h"
#include "platform/ui/KeyTable.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace {

// The first leap year after `year` (29 February typed into a year without one).
int NextLeapYear(int year)
{
    // Takes the next multiple of four after `year`, and adds four more when that is a century that
    // is not a leap year: 2023 gives 2024, 2024 gives 2028 and 2097 gives 2104.
    int next = (year / 4 + 1) * 4;
    if (!rtl::IsLeapYear(next)) next += 4;  // a century that is no leap year
    return next;
}


// Compares only the first character, ignoring ASCII case; an empty name never matches.
bool StartsWith(const std::string& name, char letter) { return !name.empty() && rtl::AsciiUpper(name[0]) == rtl::AsciiUpper(letter); }

// A typed value that fails its check: a beep, nothing changes.
bool Fail()
{
    // Returns false so that a check can end with return Fail().
    ui::Beep();
    return false;
}

using ui::TKeyNeed::Any;
using ui::TKeyNeed::Down;
using ui::TKeyNeed::Up;
using TEditKey = ui::TKeyEntry<TDTKeyAction>;

// Shift changes Right, Home and End and takes Left away; Ctrl and Alt are not read.
constexpr TEditKey kDateTimeKeys[] = {
    {ui::VK_LEFT, Any, Up, Any, TDTKeyAction::PartLeft},
    {ui::VK_RIGHT, Any, Down, Any, TDTKeyAction::ShiftRight},
    {ui::VK_RIGHT, Any, Up, Any, TDTKeyAction::PartRight},
    {ui::VK_HOME, Any, Down, Any, TDTKeyAction::SelectWhole},
    {ui::VK_HOME, Any, Up, Any, TDTKeyAction::Home},
    {ui::VK_END, Any, Down, Any, TDTKeyAction::SelectWhole},
    {ui::VK_END, Any, Up, Any, TDTKeyAction::End},
    {ui::VK_UP, Any, Any, Any, TDTKeyAction::StepUp},
    {ui::VK_DOWN, Any, Any, Any, TDTKeyAction::StepDown},
    {ui::VK_DELETE, Any, Any, Any, TDTKeyAction::Clear},
    {ui::VK_BACK, Any, Any, Any, TDTKeyAction::Back},
    {ui::VK_SPACE, Any, Any, Any, TDTKeyAction::SpaceRight},
};

// Keys that give an empty picker a value before they act.
bool GivesValueWhenEmpty(ui::TKey key)
{
    return key == ui::VK_BACK || key == ui::VK_SPACE || key == ui::VK_DELETE || key == ui::VK_RIGHT ||
           (key >= 0x30 && key <= 0x6F) || key > 0x91;
}

}  // namespace

TDTKeyAction DecodeEditKey(ui::TKey key, ui::TShiftState shift)
{
    // The table is read first, so keys it holds never reach the digit and letter ranges below.
    if (const TDTKeyAction action = ui::DecodeKey<TDTKeyAction>(kDateTimeKeys, key, shift, TDTKeyAction::None);
        action != TDTKeyAction::None)
        return action;
    if (key >= '0' && key <= '9') return TDTKeyAction::Digit;
    if (key >= 'A' && key <= 'Z') return TDTKeyAction::Letter;
    return TDTKeyAction::None;
}

bool TgkDTTyping::Locate(TAt& at) const
{
    // Fails when no part is current. AmPm records whether the format has an AM/PM token, which
    // switches hours to the 12-hour rules.
    if (!p_.LocateCurrent(at.Part)) return false;
    at.Type = PartTypeOf(at.Part.Token);
    at.F = TDTFields::Of(v_.Value());
    at.AmPm = FormatHasAmPm(v_.GetExpandedDisplayFormat());
    return true;
}

void TgkDTTyping::Changed()
{
    p_.MarkModified(true);
    p_.HighlightPart();
}

void TgkDTTyping::ApplyDate(rtl::TDateTime date, const TDTFields& f)
{
    int yy, mm, dd;
    rtl::DecodeDate(date, yy, mm, dd);
    // Only the year, month and day come from `date`; the time fields are passed on, so moving the
    // date keeps the time of day.
    p_.ApplyDateParts(yy, mm, dd, f.Hour, f.Minute, f.Second, f.MSec);
}

// ---- Keys -------------------------------------------------------------------------------------

void TgkDTTyping::EditKey(ui::TKey& key, ui::TShiftState shift)
{
    // An empty picker first gets a value so that the key has a part to act on; a digit typed into
    // a time-only picker starts from midnight.
    if (p_.Text().empty() && GivesValueWhenEmpty(key)) GiveEmptyValue(key >= '0' && key <= '9');
    const TDTKeyAction action = DecodeEditKey(key, shift);
    Perform(action, key);
    if (action != TDTKeyAction::SpaceRight) key = 0;  // KeyPress sees the Space too
}

void TgkDTTyping::Perform(TDTKeyAction action, ui::TKey key)
{
    switch (action) {
    case TDTKeyAction::PartLeft: PartLeft(); break;
    case TDTKeyAction::PartRight:
    case TDTKeyAction::SpaceRight: PartRight(); break;
    // Shift-Right on the first part selects the whole text instead of moving.
    case TDTKeyAction::ShiftRight: part_ == 1 ? p_.SelectAll() : PartRight(); break;
    case TDTKeyAction::SelectWhole: p_.SelectAll(); break;
    case TDTKeyAction::StepUp: StepPart(1); break;
    case TDTKeyAction::StepDown: StepPart(-1); break;
    case TDTKeyAction::Home: HomeEnd(false); break;
    case TDTKeyAction::End: HomeEnd(true); break;
    case TDTKeyAction::Clear: ClearValue(); break;
    case TDTKeyAction::Back: BackKey(); break;
    case TDTKeyAction::Digit: TypeDigit(key - '0'); break;
    case TDTKeyAction::Letter: TypeLetter(static_cast<char>(key)); break;
    case TDTKeyAction::None: break;
    }
}

void TgkDTTyping::BackKey()
{
    // Typed digits are applied, not taken back: Backspace moves as Left does; only a whole
    // selection is cleared as Delete clears it.
    const std::string& text = p_.Text();
    // The text counts as wholly selected only when the selection starts at 0 and spans every
    // character.
    const bool whole = !text.empty() && p_.SelStart() == 0 && p_.SelLength() == static_cast<int>(text.size());
    if (whole)
        ClearValue();
    else
        PartLeft();
}

void TgkDTTyping::GiveEmptyValue(bool digit)
{
    rtl::TDateTime v;
    // For time only, a digit starts from midnight and other keys from the current time; otherwise
    // the value is today, kept within the limits.
    if (v_.IsTimeOnly())
        v = digit ? 0 : rtl::Time();
    else
        v = v_.KeepInLimits(rtl::Date());
    v_.Store(v);
    v_.SetEmpty(false);
    p_.SetText(v_.FormatValue(v));
    p_.MarkModified(true);
    part_ = 1;
    p_.HighlightPart();
}

// ---- Moving between parts ---------------------------------------------------------------------

void TgkDTTyping::PartLeft()
{
    // Commit runs first, so typed digits land in the part being left.
    Commit();
    // The caret stays on part 1 at the left end; max(1, ...) keeps the range valid when no parts
    // are shown.
    part_ = std::clamp(part_ - 1, 1, std::max(1, p_.ShownPartCount()));
    p_.HighlightPart();
}

void TgkDTTyping::PartRight()
{
    // total counts the parts of the whole format, shown or not; on or past the last of them, the
    // typing is only committed.
    const int total = CountFormatParts(v_.GetExpandedDisplayFormat(), v_.Kind());
    if (part_ >= total) {
        Commit();
        return;
    }
    Commit();
    const rtl::TDateTime value = v_.Value();
    // Under the general format, a value at midnight shows without its time parts. Moving right
    // from the last shown part gives the date the current time, so that those parts come into
    // view.
    if (v_.UsesGeneralFormat() && rtl::TimeOf(value) == 0 && part_ == p_.ShownPartCount() && !p_.IsLastPartShown()) {
        // The time parts come into view with the time of day.
        p_.SetValue(rtl::ComposeDateTime(rtl::DateOf(value), rtl::Time()));
        p_.MarkModified(true);
    }
    part_ = std::clamp(part_ + 1, 1, std::max(1, p_.ShownPartCount()));
    p_.HighlightPart();
}

// ---- Up, Down, Home, End ----------------------------------------------------------------------

void TgkDTTyping::StepPart(int dir)
{
    // Typed digits are committed before stepping, so Up and Down act on the applied value.
    Commit();
    TAt at;
    if (!Locate(at)) return;
    TDTFields f = at.F;
    switch (at.Type) {
    // Hours wrap: 23 stepped up gives 0, and 0 stepped down gives 23.
    case TDTPartType::Hour: f.Hour = (f.Hour + dir + 24) % 24; break;
    case TDTPartType::Minute: {
        const TgkDTInterval& interval = *p_.Interval();
        const int step = interval.EffectiveInterval();
        // Minutes move by the interval and wrap, and with rounding they drop to a multiple of it.
        // With a step of 5, 58 up gives 63 % 60 = 3, rounded to 0; 7 down gives 2, also rounded to
        // 0.
        f.Minute = ((f.Minute + dir * step) % 60 + 60) % 60;
        if (interval.RoundMinutes) f.Minute -= f.Minute % step;
        break;
    }
    case TDTPartType::Second: f.Second = (f.Second + dir + 60) % 60; break;
    // AM/PM shifts the hour by 12 whichever way is pressed.
    case TDTPartType::AmPm: f.Hour = (f.Hour + 12) % 24; break;
    default:
        // Date parts go to StepDatePart. A false result from it, or a part of no known type,
        // leaves everything unchanged and unmarked.
        if (!IsDatePartType(at.Type) || !StepDatePart(at, dir)) return;
        Changed();
        return;
    }
    p_.ApplyDateParts(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MSec);
    Changed();
}

bool TgkDTTyping::StepDatePart(const TAt& at, int dir)
{
    const TDTFields& f = at.F;
    int y = f.Year, m = f.Month, d = f.Day;
    switch (at.Type) {
    case TDTPartType::Day: {
        const int days = rtl::DaysInAMonth(y, m);
        // Days wrap within the month, keeping the year and month: 31 January up gives 1 January,
        // and 1 March down gives 31 March.
        d = (d - 1 + dir + days) % days + 1;
        break;
    }
    case TDTPartType::Weekday: {
        const int first = FirstDayNumber(p_.CalendarAttributes()->FirstDayOfWeek);
        // index is the day's place in a week that starts on the calendar's first day. The step
        // wraps inside that same week, so Up from its last day goes back six days.
        const int index = (rtl::DayOfWeek(v_.Value()) - first + 7) % 7;  // place in the week
        const int next = (index + dir + 7) % 7;
        ApplyDate(v_.KeepInLimits(rtl::DateOf(v_.Value()) + (next - index)), f);
        return true;
    }
    case TDTPartType::Month:
    case TDTPartType::MonthName:
        // Months wrap without touching the year, so December up gives January of the same year;
        // the day is then cut to the new month's length.
        m = (m - 1 + dir + 12) % 12 + 1;
        d = std::min(d, rtl::DaysInAMonth(y, m));
        break;
    default:  // the year
        y += dir;
        if (y < 1 || y > 9999) return false;  // nothing moves, nothing is marked
        d = std::min(d, rtl::DaysInAMonth(y, m));
        break;
    }
    // Every result is kept within the limits before it is applied.
    ApplyDate(v_.KeepInLimits(rtl::EncodeDate(y, m, d)), f);
    return true;
}

void TgkDTTyping::HomeEnd(bool end)
{
    Commit();
    TAt at;
    if (!Locate(at)) return;
    if (IsDatePartType(at.Type)) {
        // Date parts land on the target date clamped between the limits, with the time kept. Time
        // parts go to their ends, and other parts change nothing.
        const rtl::TDateTime date = HomeEndDate(at, end);
        ApplyDate(std::clamp(rtl::DateOf(date), rtl::DateOf(v_.EffectiveMinDate()), rtl::DateOf(v_.EffectiveMaxDate())),
                  at.F);
    } else if (IsTimePartType(at.Type)) {
        HomeEndTime(at, end);
    } else {
        return;
    }
    Changed();
}

rtl::TDateTime TgkDTTyping::HomeEndDate(const TAt& at, bool end) const
{
    const int y = at.F.Year, m = at.F.Month, d = at.F.Day;
    int ly, lm, ld, uy, um, ud;
    rtl::DecodeDate(v_.EffectiveMinDate(), ly, lm, ld);
    rtl::DecodeDate(v_.EffectiveMaxDate(), uy, um, ud);
    switch (at.Type) {
    // For a day part: the first or last day of the month.
    case TDTPartType::Day: return rtl::EncodeDate(y, m, end ? rtl::DaysInAMonth(y, m) : 1);
    case TDTPartType::Weekday: {
        const int first = FirstDayNumber(p_.CalendarAttributes()->FirstDayOfWeek);
        const int index = (rtl::DayOfWeek(v_.Value()) - first + 7) % 7;
        // For a weekday part: the first or last day of the current calendar week.
        return rtl::DateOf(v_.Value()) - index + (end ? 6 : 0);
    }
    case TDTPartType::Month:
    case TDTPartType::MonthName: {
        int month = end ? 12 : 1;
        // In the year of the minimum date, Home starts at the minimum's month, or at the next
        // month when the day falls before the minimum's day; End mirrors this for the maximum.
        // Example: a minimum of 15 March 2024 and a value of 10 June 2024 give 10 April 2024.
        if (!end && y == ly) month = lm + (d < ld ? 1 : 0);
        if (end && y == uy) month = um - (d > ud ? 1 : 0);
        month = std::clamp(month, 1, 12);
        return rtl::EncodeDate(y, month, std::min(d, rtl::DaysInAMonth(y, month)));
    }
    default: {  // the year
        // For a year part: the minimum or maximum year, moved one year on or back when the month
        // and day would fall outside it. A minimum of 1 July 2000 with a value of 15 March gives
        // 2001.
        int year = end ? uy : ly;
        if (!end && (m < lm || (m == lm && d < ld))) ++year;
        if (end && (m > um || (m == um && d > ud))) --year;
        year = std::clamp(year, 1, 9999);
        return rtl::EncodeDate(year, m, std::min(d, rtl::DaysInAMonth(year, m)));
    }
    }
}

void TgkDTTyping::HomeEndTime(const TAt& at, bool end)
{
    TDTFields f = at.F;
    switch (at.Type) {
    case TDTPartType::Hour: f.Hour = end ? 23 : 0; break;
    case TDTPartType::Minute: f.Minute = end ? 59 : 0; break;
    case TDTPartType::Second: f.Second = end ? 59 : 0; break;
    default:  // AM/PM
        // For AM/PM, Home sets AM and End sets PM; when the hour is already in that half, nothing
        // is applied.
        if (end == (f.Hour >= 12)) return;
        f.Hour += end ? 12 : -12;
        break;
    }
    p_.ApplyDateParts(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MSec);
}

// ---- Digits -----------------------------------------------------------------------------------

void TgkDTTyping::TypeDigit(int digit)
{
    TAt at;
    if (!Locate(at)) return;
    // Years follow their own rules: parts of more than two letters collect four digits, and
    // shorter parts collect two.
    if (at.Type == TDTPartType::Year) {
        if (at.Part.Token.size() > 2)
            TypeLongYear(at, digit);
        else
            TypeShortYear(at, digit);
        return;
    }
    if (!pending_) return TypeFirstDigit(at, digit);
    // A second digit joins the first, so 1 then 2 gives 12. When the check fails, the first digit
    // stays pending.
    if (CheckAndApply(at, std::atoi(typed_.c_str()) * 10 + digit)) FinishTyping();
}

void TgkDTTyping::TypeShortYear(const TAt& at, int digit)
{
    if (pending_) {
        // The two digits are widened by the epoch, using ExpandTwoDigitYear.
        if (CheckAndApply(at, ExpandTwoDigitYear(std::atoi(typed_.c_str()) * 10 + digit, v_.Epoch()))) FinishTyping();
        return;
    }
    // The decade the digit opens must end on or after MinDate.
    const int decadeEnd = ExpandTwoDigitYear(digit * 10, v_.Epoch()) + 9;
    if (v_.MinDate() != 0 && decadeEnd < TDTFields::Of(v_.MinDate()).Year) {
        Fail();
        return;
    }
    typed_ = std::to_string(digit);
    pending_ = true;
    ShowTyped(at);
}

void TgkDTTyping::TypeLongYear(const TAt& at, int digit)
{
    // The first three digits are only collected and shown; the fourth one applies the year.
    if (!pending_ || typed_.size() < 3) {
        typed_ += static_cast<char>('0' + digit);
        pending_ = true;
        ShowTyped(at);
        return;
    }
    int v = std::atoi(typed_.c_str()) * 10 + digit;
    // A year typed as all zeros takes the year of the entry value.
    if (v == 0) v = TDTFields::Of(v_.EntryValue()).Year;
    if (CheckAndApply(at, v)) FinishTyping();
}

void TgkDTTyping::TypeFirstDigit(const TAt& at, int digit)
{
    // A digit no second digit could follow completes the part at once.
    int completesFrom = 0;
    // These digits apply at once: a day of 4 or more, a month of 2 or more, an hour of 3 or more
    // (2 or more on the 12-hour clock), and minutes or seconds of 6 or more. For example, 5 typed
    // as a day gives day 5.
    switch (at.Type) {
    case TDTPartType::Day: completesFrom = 4; break;
    case TDTPartType::Month: completesFrom = 2; break;
    case TDTPartType::Hour: completesFrom = at.AmPm ? 2 : 3; break;
    case TDTPartType::Minute:
    case TDTPartType::Second: completesFrom = 6; break;
    // Month names, weekdays and AM/PM ignore digits.
    default: return;
    }
    if (digit >= completesFrom) {
        if (CheckAndApply(at, digit)) FinishTyping();
        return;
    }
    typed_ = std::to_string(digit);
    pending_ = true;
    ShowTyped(at);
}

bool TgkDTTyping::CheckAndApply(const TAt& at, int v)
{
    TDTFields f = at.F;
    switch (at.Type) {
    case TDTPartType::Day: return ApplyTypedDay(at, v);
    case TDTPartType::Month: return ApplyTypedMonth(at, v);
    case TDTPartType::Year: return ApplyTypedYear(at, v);
    case TDTPartType::Hour: return ApplyTypedHour(at, v);
    case TDTPartType::Minute: f.Minute = v; break;
    case TDTPartType::Second: f.Second = v; break;
    default: return false;
    }
    // Minutes and seconds only need to be below 60.
    if (v >= 60) return Fail();
    p_.ApplyDateParts(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MSec);
    return true;
}

bool TgkDTTyping::ApplyTypedDay(const TAt& at, int v)
{
    if (v == 0) return true;  // keeps the old day
    if (v < 1 || v > 31) return Fail();
    const TDTFields& f = at.F;
    int mm = f.Month, yy = f.Year;
    // A day too long for the month, when the day is written before the month, moves to the first
    // month from January that holds it: 30 typed in February gives 30 January.
    if (v > rtl::DaysInAMonth(yy, mm) && v_.DayBeforeMonth()) {
        mm = 1;
        while (mm < 12 && rtl::DaysInAMonth(yy, mm) < v) ++mm;
    }
    // 29 typed into February of a non-leap year moves to the next leap year when the day comes
    // before the year. Otherwise the day is cut to the month's length, then checked against the
    // limits.
    if (v == 29 && mm == 2 && !rtl::IsLeapYear(yy) && v_.PartBefore(TDTPartType::Day, TDTPartType::Year))
        yy = NextLeapYear(yy);
    const int dd = std::min(v, rtl::DaysInAMonth(yy, mm));
    if (!v_.DayInLimits(yy, mm, dd)) return Fail();
    p_.ApplyDateParts(yy, mm, dd, f.Hour, f.Minute, f.Second, f.MSec);
    return true;
}

bool TgkDTTyping::ApplyTypedMonth(const TAt& at, int v)
{
    if (v == 0) return true;
    if (v < 1 || v > 12) return Fail();
    const TDTFields& f = at.F;
    int yy = f.Year;
    // The same leap-year rule applies when 2 is typed on day 29. Other days are cut to the new
    // month, so typing 4 on 31 March gives 30 April.
    if (f.Day == 29 && v == 2 && !rtl::IsLeapYear(yy) && v_.PartBefore(TDTPartType::Month, TDTPartType::Year))
        yy = NextLeapYear(yy);
    const int dd = std::min(f.Day, rtl::DaysInAMonth(yy, v));
    if (!v_.DayInLimits(yy, v, dd)) return Fail();
    p_.ApplyDateParts(yy, v, dd, f.Hour, f.Minute, f.Second, f.MSec);
    return true;
}

bool TgkDTTyping::ApplyTypedYear(const TAt& at, int v)
{
    if (v < 1 || v > 9999) return Fail();
    const TDTFields& f = at.F;
    // The day is cut to the month in the new year, so 29 February typed into 2023 becomes 28
    // February.
    const int dd = std::min(f.Day, rtl::DaysInAMonth(v, f.Month));
    if (!v_.DayInLimits(v, f.Month, dd)) return Fail();
    p_.ApplyDateParts(v, f.Month, dd, f.Hour, f.Minute, f.Second, f.MSec);
    return true;
}

bool TgkDTTyping::ApplyTypedHour(const TAt& at, int v)
{
    // The 12-hour clock takes 0 to 12 and keeps the half of the day: typing 12 gives hour 0 in the
    // morning and hour 12 in the afternoon.
    if (v >= (at.AmPm ? 13 : 24)) return Fail();
    const TDTFields& f = at.F;
    int hour = v;
    if (at.AmPm) hour = v % 12 + (f.Hour >= 12 ? 12 : 0);
    p_.ApplyDateParts(f.Year, f.Month, f.Day, hour, f.Minute, f.Second, f.MSec);
    return true;
}

void TgkDTTyping::FinishTyping()
{
    Forget();
    p_.RefreshText();
    Changed();
}

void TgkDTTyping::ShowTyped(const TAt& at)
{
    // The typed digits replace the part's shown text, with the caret placed after them; the value
    // itself is not changed yet.
    std::string text = p_.Text();
    text.replace(static_cast<std::size_t>(at.Part.Start), static_cast<std::size_t>(at.Part.Length), typed_);
    p_.SetTextKeepModified(text);
    p_.SetSel(at.Part.Start + static_cast<int>(typed_.size()), 0);
    p_.SetModified(true);
}

void TgkDTTyping::Commit()
{
    // Nothing happens while the drop-down is open or when no digits are pending.
    if (p_.IsDroppedDown() || !pending_) return;
    // The typed state is cleared before applying, so a rejected value is dropped and the text is
    // rebuilt from the current value.
    pending_ = false;
    const std::string digits = typed_;
    typed_.clear();
    TDTPart part;
    if (!p_.LocateCurrent(part) || digits.empty()) {
        p_.RefreshText();
        return;
    }
    ApplyCommitted(part, digits);
    p_.RefreshText();
    p_.HighlightPart();
    p_.MarkModified(true);
}

bool TgkDTTyping::ApplyCommitted(const TDTPart& part, const std::string& digits)
{
    const int typedValue = std::atoi(digits.c_str());
    TDTFields f = TDTFields::Of(v_.Value());
    switch (PartTypeOf(part.Token)) {
    case TDTPartType::Day: f.Day = typedValue; break;
    case TDTPartType::Month: f.Month = typedValue; break;
    case TDTPartType::Year:
        // A long-year part takes exactly three typed digits as the year itself. Anything else
        // keeps only its last two digits, widened by the epoch, so 7 becomes 2007 with epoch 1950.
        if (part.Token.size() > 2 && digits.size() == 3)
            f.Year = typedValue;
        else
            f.Year = ExpandTwoDigitYear(typedValue % 100, v_.Epoch());
        break;
    case TDTPartType::Hour:
        // On the 12-hour clock the typed hour keeps the current half of the day.
        if (FormatHasAmPm(v_.GetExpandedDisplayFormat()))
            f.Hour = typedValue % 12 + (f.Hour >= 12 ? 12 : 0);
        else
            f.Hour = typedValue;
        break;
    case TDTPartType::Minute: f.Minute = typedValue; break;
    case TDTPartType::Second: f.Second = typedValue; break;
    default: return false;
    }
    // Out-of-range fields leave the value unchanged and give false.
    if (f.Hour >= 24 || f.Minute >= 60 || f.Second >= 60 || f.Day < 1 || f.Month < 1 || f.Month > 12 || f.Year < 1 ||
        f.Year > 9999)
        return false;
    p_.ApplyDateParts(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MSec);
    return true;
}

// ---- Letters ----------------------------------------------------------------------------------

void TgkDTTyping::TypeLetter(char letter)
{
    TAt at;
    if (!Locate(at)) return;
    // Letters act only on month names, weekdays and AM/PM. Changed runs after every AM/PM letter,
    // and after a month or weekday letter only when the helper returns true.
    switch (at.Type) {
    case TDTPartType::MonthName:
        if (!TypeMonthLetter(at, letter)) return;
        break;
    case TDTPartType::Weekday:
        if (!TypeWeekdayLetter(at, letter)) return;
        break;
    case TDTPartType::AmPm: TypeAmPmLetter(at, letter); break;
    default: return;
    }
    Changed();
}

bool TgkDTTyping::TypeMonthLetter(const TAt& at, char letter)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    const bool shortNames = at.Part.Token.size() == 3;
    const int y = at.F.Year, m = at.F.Month, d = at.F.Day;
    // The next month of that letter which holds the day; any month of it on a second pass.
    int found = 0;
    for (int pass = 0; pass < 2 && found == 0; ++pass) {
        for (int k = 1; k <= 11 && found == 0; ++k) {
            // k runs over the eleven months after the current one, wrapping past December, so the
            // current month is never chosen. On 31 January, the first pass skips any month of that
            // letter with fewer than 31 days.
            const int month = (m - 1 + k) % 12 + 1;
            const std::string& name = shortNames ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            if (StartsWith(name, letter) && (pass == 1 || rtl::DaysInAMonth(y, month) >= d)) found = month;
        }
    }
    if (found == 0) return false;
    // found - m can be negative, because the months wrap within the same year; AddMonths cuts the
    // day to fit the chosen month.
    ApplyDate(v_.KeepInLimits(AddMonths(rtl::DateOf(v_.Value()), found - m)), at.F);
    return true;
}

bool TgkDTTyping::TypeWeekdayLetter(const TAt& at, char letter)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    const bool shortNames = at.Part.Token.size() == 3;
    const int first = FirstDayNumber(p_.CalendarAttributes()->FirstDayOfWeek);
    const int index = (rtl::DayOfWeek(v_.Value()) - first + 7) % 7;
    // Tries the other six days of the current calendar week in order, wrapping to its start.
    // nextDow turns the place back into a day-of-week number, and the date moves by next - index,
    // staying within the same week.
    for (int k = 1; k < 7; ++k) {
        const int next = (index + k) % 7;
        const int nextDow = (first - 1 + next) % 7 + 1;
        const std::string& name = shortNames ? fs.ShortDayNames[nextDow - 1] : fs.LongDayNames[nextDow - 1];
        if (!StartsWith(name, letter)) continue;
        const rtl::TDateTime date = rtl::DateOf(v_.Value()) + (next - index);
        // A matching day outside the limits stops the search with false, and nothing changes.
        if (v_.DayOutsideLimits(date)) return false;
        ApplyDate(date, at.F);
        break;
    }
    return true;
}

void TgkDTTyping::TypeAmPmLetter(const TAt& at, char letter)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    const TDTFields& f = at.F;
    const bool pm = f.Hour >= 12;
    int hour = f.Hour;
    // For a/p and am/pm, P sets PM, A sets AM and other letters do nothing. For ampm, when both
    // strings start with the same letter, any letter toggles; otherwise a letter that starts the
    // other half's string switches to that half.
    if (at.Part.Token != "ampm") {
        if (rtl::AsciiUpper(letter) == 'P' && !pm) hour += 12;
        if (rtl::AsciiUpper(letter) == 'A' && pm) hour -= 12;
    } else if (!fs.TimeAMString.empty() && !fs.TimePMString.empty() &&
               rtl::AsciiUpper(fs.TimeAMString[0]) == rtl::AsciiUpper(fs.TimePMString[0])) {
        hour = (hour + 12) % 24;  // one letter for both: it toggles
    } else if (!pm && StartsWith(fs.TimePMString, letter)) {
        hour += 12;
    } else if (pm && StartsWith(fs.TimeAMString, letter)) {
        hour -= 12;
    }
    if (hour != f.Hour) p_.ApplyDateParts(f.Year, f.Month, f.Day, hour, f.Minute, f.Second, f.MSec);
}

// ---- Delete, Backspace and the clipboard ----------------------------------------------------

void TgkDTTyping::ClearValue()
{
    // With digits pending, Delete drops the last of them instead of clearing the value.
    if (pending_) return DropTypedDigit();
    const db::TField* f = p_.Field();
    const bool required = f != nullptr && f->Required();
    // A date-time field edited as time only keeps its date, and a date-only picker clears the date
    // as well; a required field is never cleared by either.
    if (f != nullptr && f->DataType() == db::ftDateTime && v_.IsTimeOnly()) {
        if (!required) ClearTo(rtl::DateOf(v_.Value()), false);
        return;
    }
    if (v_.IsDateOnly()) {
        if (!required) ClearTo(0, true);
        return;
    }
    // Under the general format with every part shown, Delete on a time part takes the time of
    // day away and keeps the date.
    if (v_.UsesGeneralFormat() && p_.IsLastPartShown() && IsTimePartType(p_.CurrentPartType())) {
        p_.SetValue(rtl::DateOf(v_.Value()));
        part_ = std::max(1, p_.ShownPartCount());
        Changed();
        return;
    }
    if (!required) ClearTo(0, false);
}

// Removes the last typed digit together with the character at the caret, which sits at the part
// start plus the digits left; once no digits remain, the typing ends.
void TgkDTTyping::DropTypedDigit()
{
    if (!typed_.empty()) typed_.pop_back();
    TDTPart part;
    p_.LocateCurrent(part);
    std::string text = p_.Text();
    const int caret = part.Start + static_cast<int>(typed_.size());
    if (caret < static_cast<int>(text.size())) text.erase(static_cast<std::size_t>(caret), 1);
    p_.SetTextKeepModified(text);
    p_.SetSel(caret, 0);
    if (typed_.empty()) pending_ = false;
}

void TgkDTTyping::ClearTo(rtl::TDateTime kept, bool clearDate)
{
    // The stored value becomes `kept`, the text is emptied and the picker is marked empty, with
    // part 1 current.
    if (clearDate) p_.SetDate(0);
    v_.Store(kept);
    p_.SetTextKeepModified({});
    part_ = 1;
    v_.SetEmpty(true);
    p_.MarkModified(true);
}

void TgkDTTyping::Cut()
{
    if (!p_.CanEditValue()) return;
    db::TFieldDataLink& link = *p_.DataLink();
    // A bound field is put into editing first.
    if (p_.Field() != nullptr && !link.Editing()) link.Edit();
    // The selection goes to the clipboard, but the value is cleared even when nothing is selected.
    if (p_.SelLength() > 0)
        ui::Clipboard().SetAsText(std::string_view(p_.Text()).substr(p_.SelStart(), p_.SelLength()));
    v_.Store(0);
    p_.SetTextKeepModified({});
    p_.SetCaretHidden(false);
    part_ = 1;
    v_.SetEmpty(true);
    p_.MarkModified(true);
}

void TgkDTTyping::Paste(const std::string& text)
{
    if (!p_.CanEditValue()) return;
    db::TFieldDataLink& link = *p_.DataLink();
    if (p_.Field() != nullptr && !link.Editing()) link.Edit();
    // Read with the library's scanning and the default epoch: a time when only the time is
    // edited, else a date and time, else a date alone; 0 is no value.
    rtl::TDateTime v = 0;
    if (v_.IsTimeOnly()) {
        v = gkshared::gkStrToTime(text);
    } else {
        v = gkshared::gkStrToDateTime(text);
        if (v == 0) v = gkshared::gkStrToDate(text);
    }
    // A zero result changes nothing, but the text is still rebuilt and highlighted.
    if (v != 0) p_.SetValue(v);
    p_.RefreshText();
    p_.HighlightPart();
    if (v != 0) p_.MarkModified(true);
}

// ---- Characters -------------------------------------------------------------------------------

void TgkDTTyping::CharKey(char c)
{
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    // Only separators of one character count.
    const bool separator = (fs.DateSeparator.size() == 1 && c == fs.DateSeparator[0]) ||
                           (fs.TimeSeparator.size() == 1 && c == fs.TimeSeparator[0]);
    switch (c) {
    case '+':
    case '=':
    case '-':
        // + and = step the part up and - steps it down; all three are ignored while the text is
        // empty.
        if (!p_.Text().empty()) StepPart(c == '-' ? -1 : 1);
        return;
    case ' ': TypeNow(); return;
    case '\r': EnterKey(); return;
    case '\x1b': EscapeKey(); return;
    default:
        // A separator completes a part that has digits typed and moves on.
        if (separator && pending_) PartRight();
        return;
    }
}

void TgkDTTyping::TypeNow()
{
    // Does nothing when the picker is linked to a data source but has no field.
    if (p_.DataSource() != nullptr && p_.Field() == nullptr) return;
    db::TFieldDataLink& link = *p_.DataLink();
    if (p_.Field() != nullptr && !link.Editing()) link.Edit();
    p_.SetValue(rtl::Now());
    Changed();
}

void TgkDTTyping::EnterKey()
{
    // Does nothing inside a grid.
    if (p_.InGrid()) return;
    Commit();
    p_.HighlightPart();
}

void TgkDTTyping::EscapeKey()
{
    // When TakeEscClosed returns true, nothing else is done.
    if (p_.drop_->TakeEscClosed()) return;
    // A bound field is reset through its data link; otherwise the entry value is restored. Typed
    // digits are dropped and part 1 becomes current.
    if (p_.Field() != nullptr)
        p_.DataLink()->Reset();
    else
        p_.SetValue(v_.EntryValue());
    Forget();
    p_.RefreshText();
    part_ = 1;
    p_.HighlightPart();
    // Outside a grid the whole text is selected; inside a grid, focus goes to the parent control.
    if (!p_.InGrid())
        p_.SelectAll();
    else if (auto* g = dynamic_cast<ui::TWinControl*>(p_.Parent()))
        g->SetFocus();
}

}  // namespace editctrls

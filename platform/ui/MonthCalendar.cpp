/*
 * Implements a month calendar control. It lays out a grid of month blocks sized to its client
 * area, paints them, maps points to dates, and turns clicks, drags and navigation keys into a
 * selection. Layout() caches the measured geometry until InvalidateLayout is called, and the
 * rectangle helpers, HitTest and the paint methods all read that cache, so anything that changes
 * sizes must invalidate it. The visible months start at firstYear_/firstMonth_ and run row by row.
 * Bold-day bits are fetched lazily by EnsureDayState after DisplayChanged marks them stale. The
 * selection is selStart_..selEnd_, with anchor_ as the fixed end during a drag, and it is kept
 * inside the optional min/max range.
 */
#include "platform/ui/MonthCalendar.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

namespace {

// Month numbers counted from January of year 0, so that months add and compare as integers.
int MonthIndex(int year, int month) { return year * 12 + (month - 1); }
// Inverse of MonthIndex for non-negative indexes. For example, index 24 gives year 2, month 1, and
// index 23 gives year 1, month 12.
void FromMonthIndex(int index, int& year, int& month)
{
    year = index / 12;
    month = index % 12 + 1;
}

// The first and last months that can be shown. SetFirstVisible and GetMonthRange clamp month
// indexes to these bounds.
constexpr int kFirstMonthIndex = 1 * 12;        // January of year 1
constexpr int kLastMonthIndex = 9999 * 12 + 11;  // December 9999

// A whole day that TDateTime can hold. The upper bound drops the time part of MaxDateTime, so days
// are compared as whole days.
bool ValidDay(rtl::TDateTime day) { return day >= rtl::MinDateTime && day <= rtl::DateOf(rtl::MaxDateTime); }

void Decode(rtl::TDateTime day, int& y, int& m, int& d) { rtl::DecodeDate(day, y, m, d); }

// The first `count` characters of a UTF-8 text.
std::string FirstChars(const std::string& s, int count)
{
    // Steps over whole UTF-8 characters rather than bytes, so a multi-byte day name is never cut
    // inside a character. An empty text, or a count of 0, gives an empty result.
    std::size_t i = 0;
    for (int n = 0; i < s.size() && n < count; ++n) i = rtl::Utf8NextCharStart(s, i);
    return s.substr(0, i);
}

// The short name of a weekday counted from Monday = 0.
std::string DayName(int mondayBased)
{
    // ShortDayNames is indexed here with Sunday at 0: Monday (0) reads entry 1, and Sunday (6)
    // reads entry 0. Only the first two characters are kept, to fit a cell.
    return FirstChars(rtl::FormatSettings().ShortDayNames[static_cast<std::size_t>((mondayBased + 1) % 7)], 2);
}

}  // namespace

// Gives the grid column (0..6) of a date when column 0 is firstDay (Monday = 0).
int WeekdayColumn(rtl::TDateTime date, int firstDay)
{
    const int mondayBased = (rtl::DayOfWeek(date) + 5) % 7;  // DayOfWeek: 1 = Sunday
    // For example, with firstDay 6 (Sunday first), a Sunday (mondayBased 6) lands in column 0 and
    // a Monday in column 1.
    return (mondayBased - firstDay + 7) % 7;
}

// Returns the week number of a date. A week belongs to the year of its Thursday.
int IsoWeekNumber(rtl::TDateTime date)
{
    // The Thursday of the date's week decides the year; the week number counts Thursdays.
    const rtl::TDateTime thursday = rtl::DateOf(date) - WeekdayColumn(date, 0) + 3;
    // Column 0 with firstDay 0 is the Monday, so adding 3 reaches the Thursday of the date's
    // Monday-based week.
    int y = 0, m = 0, d = 0;
    Decode(thursday, y, m, d);
    // If the Thursday falls on 1 January, the result is 0 / 7 + 1 = 1. If it falls on 8 January,
    // the result is 7 / 7 + 1 = 2.
    return static_cast<int>((thursday - rtl::EncodeDate(y, 1, 1)) / 7) + 1;
}

GW_IMPLEMENT_CLASS(TMonthCalendar, TCustomControl) {}

// Starts with today selected and shown as the first month, at the size of a single month block.
TMonthCalendar::TMonthCalendar(classes::TComponent* owner) : TCustomControl(owner)
{
    // Order of the colour slots read through GetCalColor/SetCalColor and the MCSC_ indexes used in
    // painting.
    colors_ = {rtl::clWindow, rtl::clWindowText, rtl::clActiveCaption, rtl::clCaptionText, rtl::clWindow, rtl::clGrayText};
    // FirstDayOfWeek is clamped to 0..6 so that WeekdayColumn and DayName always receive a valid
    // column.
    firstDay_ = std::clamp(rtl::FormatSettings().FirstDayOfWeek, 0, 6);
    SetTabStop(true);
    SetColor(rtl::clWindow);
    selStart_ = selEnd_ = anchor_ = GetToday();
    int y = 0, m = 0, d = 0;
    Decode(selStart_, y, m, d);
    firstYear_ = y;
    firstMonth_ = m;
    const TRect r = GetMinReqRect();
    // Calls the base SetBounds directly, so the layout just computed by GetMinReqRect is not
    // invalidated.
    TCustomControl::SetBounds(0, 0, r.Width(), r.Height());
}

// ---- Style, selection, bounds ------------------------------------------------------------------

void TMonthCalendar::SetCalStyle(unsigned style)
{
    // Turning multi-select off collapses a range to its first day, because single-select mode
    // assumes selStart_ == selEnd_.
    if (style == style_) return;
    const bool wasMulti = (style_ & MCS_MULTISELECT) != 0;
    style_ = style;
    if (wasMulti && !(style_ & MCS_MULTISELECT)) selEnd_ = selStart_;
    // Style bits change the layout (MCS_WEEKNUMBERS, MCS_NOTODAY) and whether day states are
    // fetched (MCS_DAYSTATE), so both the cache and the day states are dropped.
    InvalidateLayout();
    DisplayChanged();
}

// Sets the selection to one day in single-select mode only. It scrolls the day into view but fires
// no SelChange or Select; only user input through UserSelect does that.
bool TMonthCalendar::SetCurSel(rtl::TDateTime date)
{
    const rtl::TDateTime day = rtl::DateOf(date);
    if ((style_ & MCS_MULTISELECT) || !ValidDay(day) || !InRange(day)) return false;
    selStart_ = selEnd_ = anchor_ = day;
    ShowDate(day);
    Invalidate();
    return true;
}

// Fails and leaves both outputs untouched unless multi-select is on.
bool TMonthCalendar::GetSelRange(rtl::TDateTime& first, rtl::TDateTime& last) const
{
    if (!(style_ & MCS_MULTISELECT)) return false;
    first = selStart_;
    last = selEnd_;
    return true;
}

// Accepts the two ends in either order. A range longer than maxSelCount_ days is refused: for
// example, days 10..16 count 7 and pass only when the limit is at least 7.
bool TMonthCalendar::SetSelRange(rtl::TDateTime first, rtl::TDateTime last)
{
    rtl::TDateTime a = rtl::DateOf(first), b = rtl::DateOf(last);
    if (a > b) std::swap(a, b);
    if (!(style_ & MCS_MULTISELECT) || !ValidDay(a) || !ValidDay(b) || !InRange(a) || !InRange(b)) return false;
    if (b - a + 1 > maxSelCount_) return false;
    selStart_ = anchor_ = a;
    selEnd_ = b;
    ShowDate(a);
    Invalidate();
    return true;
}

// The new limit does not shorten a selection that already exists; it applies to later SetSelRange
// calls and drags.
bool TMonthCalendar::SetMaxSelCount(int count)
{
    if (count < 1) return false;
    maxSelCount_ = count;
    return true;
}

// A bound whose flag is not set reads back as 0. The return value tells which bounds are set.
unsigned TMonthCalendar::GetRange(rtl::TDateTime& min, rtl::TDateTime& max) const
{
    min = (rangeFlags_ & GDTR_MIN) ? min_ : 0;
    max = (rangeFlags_ & GDTR_MAX) ? max_ : 0;
    return rangeFlags_;
}

bool TMonthCalendar::SetRange(unsigned flags, rtl::TDateTime min, rtl::TDateTime max)
{
    // Unknown flag bits are dropped. A bound whose flag is cleared is stored as 0 and ignored by
    // InRange and ClampToRange.
    flags &= GDTR_MIN | GDTR_MAX;
    const rtl::TDateTime lo = rtl::DateOf(min), hi = rtl::DateOf(max);
    if ((flags & GDTR_MIN) && !ValidDay(lo)) return false;
    if ((flags & GDTR_MAX) && !ValidDay(hi)) return false;
    if ((flags & GDTR_MIN) && (flags & GDTR_MAX) && lo > hi) return false;
    rangeFlags_ = flags;
    min_ = (flags & GDTR_MIN) ? lo : 0;
    max_ = (flags & GDTR_MAX) ? hi : 0;
    // The selection never lies outside the bounds.
    const rtl::TDateTime start = ClampToRange(selStart_), end = ClampToRange(selEnd_);
    if (start != selStart_ || end != selEnd_) {
        selStart_ = anchor_ = start;
        selEnd_ = end;
        ShowDate(selStart_);
    }
    Invalidate();
    return true;
}

bool TMonthCalendar::InRange(rtl::TDateTime date) const
{
    const rtl::TDateTime day = rtl::DateOf(date);
    if ((rangeFlags_ & GDTR_MIN) && day < min_) return false;
    if ((rangeFlags_ & GDTR_MAX) && day > max_) return false;
    return true;
}

// Moves a date to the nearest set bound. Unlike InRange, it does not strip the time part, so
// callers pass whole days.
rtl::TDateTime TMonthCalendar::ClampToRange(rtl::TDateTime date) const
{
    if ((rangeFlags_ & GDTR_MIN) && date < min_) return min_;
    if ((rangeFlags_ & GDTR_MAX) && date > max_) return max_;
    return date;
}

// ---- Colours, week, today -------------------------------------------------------------------

rtl::TColor TMonthCalendar::GetCalColor(int index) const
{
    // An index outside the colour slots gives clNone.
    if (index < 0 || index >= static_cast<int>(colors_.size())) return rtl::clNone;
    return colors_[static_cast<std::size_t>(index)];
}

rtl::TColor TMonthCalendar::SetCalColor(int index, rtl::TColor color)
{
    if (index < 0 || index >= static_cast<int>(colors_.size())) return rtl::clNone;
    const rtl::TColor old = colors_[static_cast<std::size_t>(index)];
    colors_[static_cast<std::size_t>(index)] = color;
    // Repaints only when the colour actually changed; the previous colour is returned either way.
    if (old != color) Invalidate();
    return old;
}

int TMonthCalendar::SetFirstDayOfWeek(int day)
{
    const int old = firstDay_;
    // An out-of-range day, or the current one, leaves firstDay_ unchanged and just returns it.
    if (day < 0 || day > 6 || day == firstDay_) return old;
    firstDay_ = day;
    Invalidate();
    return old;
}

// A today_ of 0 means no date was set, so the current system date is used. SetToday with a date
// whose whole-day part is 0 returns to that behaviour.
rtl::TDateTime TMonthCalendar::GetToday() const { return today_ != 0 ? today_ : rtl::DateOf(rtl::Date()); }

void TMonthCalendar::SetToday(rtl::TDateTime date)
{
    today_ = rtl::DateOf(date);
    Invalidate();
}

// ---- Layout ----------------------------------------------------------------------------------

void TMonthCalendar::InvalidateLayout() { layoutValid_ = false; }

// Measures the font once and derives every cell, block and grid dimension from it; the result is
// cached until InvalidateLayout. Cells are wide enough for "00" and for the widest two-character
// day name, plus 4 pixels.
const TMonthCalendar::TLayout& TMonthCalendar::Layout()
{
    if (layoutValid_) return layout_;
    IFontMeasure& measure = MeasureFont(*Font());
    const int h = std::max(measure.Metrics().Height, 8);
    int widest = measure.TextWidth("00");
    for (int d = 0; d < 7; ++d) widest = std::max(widest, measure.TextWidth(DayName(d)));
    TLayout& L = layout_;
    L.margin = 4;
    L.cellW = widest + 4;
    L.cellH = h + 2;
    L.titleH = h + 8;
    L.dayNamesH = L.cellH + 2;
    L.weekW = (style_ & MCS_WEEKNUMBERS) ? L.cellW : 0;
    // For example, with cellW 20, margin 4 and no week numbers, monthW = 8 + 0 + 140 = 148.
    L.monthW = 2 * L.margin + L.weekW + 7 * L.cellW;
    L.monthH = L.titleH + L.dayNamesH + 6 * L.cellH + L.margin;
    L.todayH = (style_ & MCS_NOTODAY) ? 0 : L.cellH + 4;
    const TRect client = ClientRect();
    // Fits as many blocks as the client allows, but at least one, even when the client is smaller
    // than a block. With monthW 148 and a client 310 wide, cols = 2.
    L.cols = std::clamp(client.Width() / L.monthW, 1, kMaxMonths);
    L.rows = std::clamp((client.Height() - L.todayH) / L.monthH, 1, kMaxMonths);
    while (L.cols * L.rows > kMaxMonths) --L.rows;
    // Centres the grid of blocks. In the example above, originX = (310 - 296) / 2 = 7. A client
    // too small for the blocks gives 0, not a negative offset.
    L.originX = std::max(0, (client.Width() - L.cols * L.monthW) / 2);
    L.originY = std::max(0, (client.Height() - L.todayH - L.rows * L.monthH) / 2);
    layoutValid_ = true;
    return layout_;
}

// Size of one month block plus the today line, plus the border on both sides when the border style
// is single.
TRect TMonthCalendar::GetMinReqRect()
{
    const TLayout& L = Layout();
    const int border = BorderStyle() == bsSingle ? 2 * kBorderWidth : 0;
    return {0, 0, L.monthW + border, L.monthH + L.todayH + border};
}

void TMonthCalendar::SetBounds(int left, int top, int width, int height)
{
    // A pure move keeps the layout. A resize recomputes it and re-fetches day states only when the
    // number of visible months changed; an invalid cache (before = -1) always counts as a change.
    const bool sized = width != Width() || height != Height();
    TCustomControl::SetBounds(left, top, width, height);
    if (!sized) return;
    const int before = layoutValid_ ? layout_.cols * layout_.rows : -1;
    InvalidateLayout();
    if (VisibleMonthCount() != before) DisplayChanged();
}

// Cell sizes depend on the font, so the layout and the month count may change with it.
void TMonthCalendar::FontChanged()
{
    TCustomControl::FontChanged();
    InvalidateLayout();
    DisplayChanged();
}

int TMonthCalendar::VisibleMonthCount()
{
    const TLayout& L = Layout();
    return L.cols * L.rows;
}

// A delta of 0 (the value SetMonthDelta stores for any negative input) pages by the number of
// visible months.
int TMonthCalendar::GetMonthDelta() { return monthDelta_ > 0 ? monthDelta_ : VisibleMonthCount(); }

int TMonthCalendar::SetMonthDelta(int delta)
{
    const int old = monthDelta_;
    monthDelta_ = std::max(0, delta);
    return old;
}

// Visible months are numbered row by row from the first visible month, so index 0 is the top-left
// block.
void TMonthCalendar::MonthAt(int index, int& year, int& month) const
{
    FromMonthIndex(MonthIndex(firstYear_, firstMonth_) + index, year, month);
}

int TMonthCalendar::GridOffset(int year, int month) const
{
    // Number of cells from the grid's first cell to the first day of the month, that is, the
    // leading days of the previous month.
    return WeekdayColumn(rtl::EncodeDate(year, month, 1), firstDay_);
}

void TMonthCalendar::SetFirstVisible(int year, int month)
{
    const int n = VisibleMonthCount();
    // Keeps every visible month within year 1..9999. For example, with 3 months visible, the
    // latest first month is October 9999.
    const int index = std::clamp(MonthIndex(year, month), kFirstMonthIndex, kLastMonthIndex - (n - 1));
    int y = 0, m = 0;
    FromMonthIndex(index, y, m);
    if (y == firstYear_ && m == firstMonth_) return;
    firstYear_ = y;
    firstMonth_ = m;
    DisplayChanged();
}

// Out-of-bounds targets are clamped by SetFirstVisible.
void TMonthCalendar::ScrollMonths(int delta)
{
    int y = 0, m = 0;
    FromMonthIndex(MonthIndex(firstYear_, firstMonth_) + delta, y, m);
    SetFirstVisible(y, m);
}

void TMonthCalendar::ShowDate(rtl::TDateTime date)
{
    int y = 0, m = 0, d = 0;
    Decode(date, y, m, d);
    const int index = MonthIndex(y, m);
    const int first = MonthIndex(firstYear_, firstMonth_);
    const int n = VisibleMonthCount();
    // Scrolls as little as possible: a month before the view becomes the first month, and a month
    // after it becomes the last. For example, with January first, 2 months shown and an April
    // date, the view scrolls by 3 - 1 = 2 to show March and April.
    if (index < first)
        SetFirstVisible(y, m);
    else if (index >= first + n)
        ScrollMonths(index - (first + n - 1));
}

// Only marks day states stale; EnsureDayState re-fetches them when painting or IsBoldDay next
// needs them.
void TMonthCalendar::DisplayChanged()
{
    dayStateDirty_ = true;
    Invalidate();
}

int TMonthCalendar::GetMonthRange(TMonthRangeKind kind, rtl::TDateTime& first, rtl::TDateTime& last)
{
    const int n = VisibleMonthCount();
    int firstIndex = MonthIndex(firstYear_, firstMonth_);
    int lastIndex = firstIndex + n - 1;
    // Day states also cover the month before and the month after, whose trailing days appear in
    // the first and last blocks. For example, 2 visible months give a span of 4, less at the year
    // 1 and 9999 limits.
    if (kind == gmrDayState) {
        firstIndex = std::max(firstIndex - 1, kFirstMonthIndex);
        lastIndex = std::min(lastIndex + 1, kLastMonthIndex);
    }
    int y = 0, m = 0;
    FromMonthIndex(firstIndex, y, m);
    first = rtl::EncodeDate(y, m, 1);
    FromMonthIndex(lastIndex, y, m);
    last = rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m));
    return lastIndex - firstIndex + 1;
}

// ---- Bold days -------------------------------------------------------------------------------

void TMonthCalendar::EnsureDayState()
{
    // One 32-bit mask per month of the span, with bit d - 1 standing for day d. A handler that
    // returns a vector of the wrong length is padded with zeros or truncated to the span.
    if (!dayStateDirty_) return;
    dayStateDirty_ = false;
    rtl::TDateTime first = 0, last = 0;
    const int count = GetMonthRange(gmrDayState, first, last);
    int y = 0, m = 0, d = 0;
    Decode(first, y, m, d);
    dayStateYear_ = y;
    dayStateMonth_ = m;
    dayStates_.assign(static_cast<std::size_t>(count), 0);
    if (style_ & MCS_DAYSTATE) GetDayState(y, m, dayStates_);
    dayStates_.resize(static_cast<std::size_t>(count), 0);
}

void TMonthCalendar::SetDayState(const std::vector<std::uint32_t>& states)
{
    // Refreshes the span first so that a pending fetch cannot overwrite the states given here.
    // Extra entries are dropped and missing ones count as plain.
    EnsureDayState();
    const std::size_t n = dayStates_.size();
    dayStates_ = states;
    dayStates_.resize(n, 0);
    Invalidate();
}

bool TMonthCalendar::IsBoldDay(int year, int month, int day)
{
    EnsureDayState();
    if (day < 1 || day > 31) return false;
    // Months outside the fetched span, and days outside 1..31, are never bold.
    const int i = MonthIndex(year, month) - MonthIndex(dayStateYear_, dayStateMonth_);
    if (i < 0 || i >= static_cast<int>(dayStates_.size())) return false;
    return (dayStates_[static_cast<std::size_t>(i)] >> (day - 1)) & 1u;
}

void TMonthCalendar::GetDayState(int year, int month, std::vector<std::uint32_t>& states)
{
    OnGetDayState(this, year, month, states);
}

// Hooks for subclasses. The dates are ignored here, and the events only receive the control.
void TMonthCalendar::SelChange(rtl::TDateTime, rtl::TDateTime) { OnSelChange(this); }

void TMonthCalendar::Select(rtl::TDateTime, rtl::TDateTime) { OnSelect(this); }

// ---- Geometry --------------------------------------------------------------------------------

TRect TMonthCalendar::MonthRect(int index)
{
    // Blocks are placed row-major from the layout origin, each monthW by monthH.
    const TLayout& L = Layout();
    const int col = index % L.cols, row = index / L.cols;
    return Bounds(L.originX + col * L.monthW, L.originY + row * L.monthH, L.monthW, L.monthH);
}

TRect TMonthCalendar::TitleRect(int index)
{
    const TLayout& L = Layout();
    const TRect r = MonthRect(index);
    return {r.Left + L.margin / 2, r.Top + 2, r.Right - L.margin / 2, r.Top + L.titleH};
}

TRect TMonthCalendar::PrevButtonRect()
{
    // The previous button sits at the left of the first block's title, and the next button at the
    // right of the last block in the top row. Both are square and inset by 2 pixels.
    const TRect t = TitleRect(0);
    const int side = t.Height() - 4;
    return Bounds(t.Left + 2, t.Top + 2, side, side);
}

TRect TMonthCalendar::NextButtonRect()
{
    const TRect t = TitleRect(Layout().cols - 1);
    const int side = t.Height() - 4;
    return Bounds(t.Right - 2 - side, t.Top + 2, side, side);
}

TRect TMonthCalendar::TodayRect()
{
    const TLayout& L = Layout();
    // An empty rectangle when MCS_NOTODAY hid the today line.
    if (L.todayH == 0) return {};
    const int top = L.originY + L.rows * L.monthH;
    return {L.originX + L.margin, top, L.originX + L.cols * L.monthW - L.margin, top + L.todayH};
}

// Finds the cell where a date is drawn. Trailing days of a neighbouring month count only in the
// first block (earlier days) or the last block (later days), matching PaintDays; an empty
// rectangle means the date is not visible.
TRect TMonthCalendar::DayRect(rtl::TDateTime date)
{
    const rtl::TDateTime day = rtl::DateOf(date);
    const int n = VisibleMonthCount();
    const TLayout& L = Layout();
    for (int i = 0; i < n; ++i) {
        int y = 0, m = 0;
        MonthAt(i, y, m);
        const rtl::TDateTime firstCell = rtl::EncodeDate(y, m, 1) - GridOffset(y, m);
        const int k = static_cast<int>(day - firstCell);
        // k is the cell number in the 6 x 7 grid, so row k / 7 and column k % 7.
        if (k < 0 || k >= 42) continue;
        int dy = 0, dm = 0, dd = 0;
        Decode(day, dy, dm, dd);
        const bool own = dy == y && dm == m;
        const bool before = MonthIndex(dy, dm) < MonthIndex(y, m);
        if (!own && !((before && i == 0) || (!before && i == n - 1))) continue;
        const TRect r = MonthRect(i);
        const int x0 = r.Left + L.margin + L.weekW, y0 = r.Top + L.titleH + L.dayNamesH;
        return Bounds(x0 + (k % 7) * L.cellW, y0 + (k / 7) * L.cellH, L.cellW, L.cellH);
    }
    return {};
}

TMCHitTestInfo TMonthCalendar::HitTest(TPoint p)
{
    TMCHitTestInfo info;
    info.Pt = p;
    // A point outside the client returns info with only Pt set.
    if (!ClientRect().Contains(p)) return info;
    const int n = VisibleMonthCount();
    for (int i = 0; i < n; ++i) {
        if (!MonthRect(i).Contains(p)) continue;
        MonthAt(i, info.Year, info.Month);
        // The point is either in the title band or in the area below it, which holds the day
        // names, the week numbers and the grid.
        if (p.Y < TitleRect(i).Bottom)
            TitleHit(i, info);
        else
            DaysHit(i, info);
        return info;
    }
    if (TodayRect().Contains(p)) {
        info.Hit = MCHT_TODAYLINK;
        Decode(GetToday(), info.Year, info.Month, info.Day);
    }
    return info;
}

// Finds the month name and the year by re-measuring the centred "Month Year" text that PaintTitle
// draws. Both must use the same font and centring, or hits will drift from the drawn text.
void TMonthCalendar::TitleHit(int i, TMCHitTestInfo& info)
{
    const TPoint p = info.Pt;
    if (i == 0 && PrevButtonRect().Contains(p)) {
        info.Hit = MCHT_TITLEBTNPREV;
        return;
    }
    if (i == Layout().cols - 1 && NextButtonRect().Contains(p)) {
        info.Hit = MCHT_TITLEBTNNEXT;
        return;
    }
    const TRect title = TitleRect(i);
    IFontMeasure& measure = MeasureFont(*Font());
    const std::string monthText = rtl::FormatSettings().LongMonthNames[static_cast<std::size_t>(info.Month - 1)];
    const int mw = measure.TextWidth(monthText), sw = measure.TextWidth(" "),
              yw = measure.TextWidth(std::to_string(info.Year));
    // Left edge of the centred text: the middle of the title minus half the width of name, space
    // and year.
    const int x = (title.Left + title.Right - (mw + sw + yw)) / 2;
    info.Hit = MCHT_TITLEBK;
    if (p.Y >= title.Top + 2 && p.Y < title.Bottom - 2) {
        if (p.X >= x && p.X < x + mw)
            info.Hit = MCHT_TITLEMONTH;
        else if (p.X >= x + mw + sw && p.X < x + mw + sw + yw)
            info.Hit = MCHT_TITLEYEAR;
    }
}

// Classifies a point below the title: the day-name row, the week-number column, a date of this
// month, a trailing date, or background.
void TMonthCalendar::DaysHit(int i, TMCHitTestInfo& info)
{
    const TPoint p = info.Pt;
    const TLayout& L = Layout();
    const TRect r = MonthRect(i);
    const int namesTop = r.Top + L.titleH, gridTop = namesTop + L.dayNamesH;
    const int x0 = r.Left + L.margin + L.weekW;
    const bool inGrid = p.X >= x0 && p.X < x0 + 7 * L.cellW;
    if (p.Y < gridTop) {
        info.Hit = inGrid ? MCHT_CALENDARDAY : MCHT_CALENDARBK;
        return;
    }
    const int row = (p.Y - gridTop) / L.cellH;
    if (row < 6 && L.weekW > 0 && p.X >= r.Left + L.margin && p.X < x0) {
        info.Hit = MCHT_CALENDARWEEKNUM;
        return;
    }
    if (row >= 6 || !inGrid) {
        info.Hit = MCHT_CALENDARBK;
        return;
    }
    const int y = info.Year, m = info.Month;
    // Cell number minus the leading days gives the day of the month. For example, with an offset
    // of 3, row 0 column 0 gives -2.
    const int day = row * 7 + (p.X - x0) / L.cellW - GridOffset(y, m) + 1;
    const int dim = rtl::DaysInAMonth(y, m);
    if (day >= 1 && day <= dim) {
        info.Hit = MCHT_CALENDARDATE;
        info.Day = day;
    } else if (day < 1 && i == 0) {
        info.Hit = MCHT_CALENDARDATEPREV;
        FromMonthIndex(MonthIndex(y, m) - 1, info.Year, info.Month);
        // Continuing the example, a 30-day previous month gives 30 + (-2) = 28. In year 0, before
        // January of year 1, 31 is used without asking DaysInAMonth.
        info.Day = (info.Year >= 1 ? rtl::DaysInAMonth(info.Year, info.Month) : 31) + day;
    } else if (day > dim && i == VisibleMonthCount() - 1) {
        info.Hit = MCHT_CALENDARDATENEXT;
        FromMonthIndex(MonthIndex(y, m) + 1, info.Year, info.Month);
        info.Day = day - dim;
    } else {
        // Trailing days are hit only where PaintDays draws them (first or last block), so
        // elsewhere they count as background.
        info.Hit = MCHT_CALENDARBK;
    }
}

// ---- Input -----------------------------------------------------------------------------------

void TMonthCalendar::UserSelect(rtl::TDateTime first, rtl::TDateTime last, bool selectNotice)
{
    // Applies a selection made by the user. SelChange always fires; Select fires only when
    // selectNotice is set, which happens for the today link. Other presses get their Select at
    // button up.
    selStart_ = first;
    selEnd_ = last;
    ShowDate(first);
    Invalidate();
    SelChange(first, last);
    if (selectNotice) Select(selStart_, selEnd_);
}

void TMonthCalendar::PressAt(TPoint p)
{
    const TMCHitTestInfo hit = HitTest(p);
    switch (hit.Hit) {
    // The arrows page by GetMonthDelta, which is the visible count unless SetMonthDelta set a
    // delta.
    case MCHT_TITLEBTNPREV: ScrollMonths(-GetMonthDelta()); return;
    case MCHT_TITLEBTNNEXT: ScrollMonths(GetMonthDelta()); return;
    case MCHT_TODAYLINK: {
        const rtl::TDateTime today = GetToday();
        if (InRange(today)) {
            anchor_ = today;
            UserSelect(today, today, true);
        }
        return;
    }
    case MCHT_CALENDARDATE:
    case MCHT_CALENDARDATEPREV:
    case MCHT_CALENDARDATENEXT: {
        rtl::TDateTime day = 0;
        // A date outside the range is ignored. Clicking a trailing date selects it, and ShowDate
        // in UserSelect scrolls its month into view.
        if (!rtl::TryEncodeDate(hit.Year, hit.Month, hit.Day, day) || !InRange(day)) return;
        anchor_ = day;
        // Starts a drag from this day. WM_MOUSEMOVE extends it only while tracking_ is set, and
        // WM_LBUTTONUP ends it.
        tracking_ = true;
        UserSelect(day, day, false);
        return;
    }
    default: return;
    }
}

void TMonthCalendar::DragTo(TPoint p)
{
    if (!(style_ & MCS_MULTISELECT)) return;
    const TMCHitTestInfo hit = HitTest(p);
    rtl::TDateTime day = 0;
    // Points that fail the hit-code tests, cannot be encoded as a date or lie outside the range
    // leave the selection as it is.
    if ((hit.Hit & MCHT_CALENDARDATE) != MCHT_CALENDARDATE || (hit.Hit & 0xFFFF) != 1 ||
        !rtl::TryEncodeDate(hit.Year, hit.Month, hit.Day, day) || !InRange(day))
        return;
    // The range runs from where the drag began, at most MaxSelCount days long.
    const int limit = maxSelCount_ - 1;
    // For example, with anchor day 10 and maxSelCount_ 7, limit 6 keeps the end within days 4..16,
    // so dragging to day 20 selects 10..16.
    day = std::clamp(day, anchor_ - limit, anchor_ + limit);
    const rtl::TDateTime first = std::min(anchor_, day), last = std::max(anchor_, day);
    // Unchanged ends cause no repaint or SelChange. The view does not scroll while dragging.
    if (first == selStart_ && last == selEnd_) return;
    selStart_ = first;
    selEnd_ = last;
    Invalidate();
    SelChange(first, last);
}

void TMonthCalendar::KeyMove(TKey key)
{
    // Moves from the selection start, so a multi-day range collapses to a single day.
    rtl::TDateTime next = selStart_;
    int y = 0, m = 0, d = 0;
    Decode(selStart_, y, m, d);
    switch (key) {
    case VK_LEFT: next -= 1; break;
    case VK_RIGHT: next += 1; break;
    case VK_UP: next -= 7; break;
    case VK_DOWN: next += 7; break;
    case VK_PRIOR:
    case VK_NEXT: {
        int ny = 0, nm = 0;
        FromMonthIndex(MonthIndex(y, m) + (key == VK_PRIOR ? -1 : 1), ny, nm);
        if (ny < 1 || ny > 9999) return;
        // The day is kept within the target month. For example, day 31 paging to a 30-day month
        // becomes day 30.
        next = rtl::EncodeDate(ny, nm, std::min(d, rtl::DaysInAMonth(ny, nm)));
        break;
    }
    default: return;
    }
    // Out-of-range moves are pulled back to the nearest bound rather than refused.
    if (!ValidDay(next)) return;
    next = ClampToRange(next);
    anchor_ = next;
    // Notifies only when something changes. A collapsed range counts as a change even when the
    // start stays the same.
    if (next != selStart_ || selEnd_ != selStart_) UserSelect(next, next, false);
}

void TMonthCalendar::DefaultHandler(TMessage& m)
{
    // Mouse coordinates are signed 16-bit values packed in LParam. They are computed for every
    // message but used only by the mouse cases.
    const TPoint p{SignedLoWord(m.LParam), SignedHiWord(m.LParam)};
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        PressAt(p);
        // The press is handled before the base handler runs.
        TCustomControl::DefaultHandler(m);
        break;
    case WM_MOUSEMOVE:
        if (tracking_ && (m.WParam & MK_LBUTTON)) DragTo(p);
        TCustomControl::DefaultHandler(m);
        break;
    case WM_LBUTTONUP: {
        // tracking_ is cleared before the base handler runs, and Select fires after it, once per
        // drag.
        const bool ended = tracking_;
        tracking_ = false;
        TCustomControl::DefaultHandler(m);
        if (ended) Select(selStart_, selEnd_);
        break;
    }
    case WM_KEYDOWN: {
        // The base handler runs first. A key it reports as handled (Result != 0) is not processed
        // again here.
        TCustomControl::DefaultHandler(m);
        const TKey key = static_cast<TKey>(m.WParam);
        if (m.Result == 0 && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_PRIOR ||
                              key == VK_NEXT)) {
            KeyMove(key);
            m.Result = 1;
        }
        break;
    }
    default: TCustomControl::DefaultHandler(m); break;
    }
}

// ---- Painting --------------------------------------------------------------------------------

namespace {
// Centred single-line text without prefix processing. It is used for titles, day names, week
// numbers and day cells.
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
}  // namespace

void TMonthCalendar::Paint()
{
    TCanvas& c = *Canvas();
    // Brings the bold-day states up to date before any day cell is drawn.
    EnsureDayState();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(colors_[MCSC_BACKGROUND]);
    c.FillRect(ClientRect());
    // The plain and bold fonts are copies of the canvas font. PaintDays switches between them per
    // cell, so the plain font is restored after each block.
    classes::TFont plain;
    plain.Assign(*c.Font());
    classes::TFont bold;
    bold.Assign(plain);
    bold.SetStyle(plain.Style() | classes::TFontStyles{classes::fsBold});
    const int n = VisibleMonthCount();
    for (int i = 0; i < n; ++i) {
        int y = 0, m = 0;
        MonthAt(i, y, m);
        c.Brush()->SetColor(colors_[MCSC_MONTHBK]);
        c.FillRect(MonthRect(i));
        c.SetFont(plain);
        PaintTitle(i, y, m);
        PaintDays(i, y, m, plain, bold);
        c.SetFont(plain);
    }
    if (!(style_ & MCS_NOTODAY)) PaintToday(plain, bold);
    if (Focused()) {
        // Frames the selection start, which is also where keyboard moves begin. Nothing is drawn
        // when the day is not visible (zero width).
        const TRect sel = DayRect(selStart_);
        if (sel.Width() > 0) c.DrawFocusRect(sel);
    }
}

void TMonthCalendar::PaintText(const std::string& s, TRect r, rtl::TColor color, unsigned flags)
{
    TCanvas& c = *Canvas();
    // A clear brush keeps the cell's fill, such as the selection highlight, behind the text. The
    // brush is set back to solid because callers rely on solid fills afterwards.
    c.Brush()->SetStyle(bsClear);
    c.Font()->SetColor(color);
    c.DrawText(s, r, flags);
    c.Brush()->SetStyle(bsSolid);
}

void TMonthCalendar::PaintTitle(int i, int y, int m)
{
    TCanvas& c = *Canvas();
    const TLayout& L = Layout();
    // Title with the scroll buttons of the outer months.
    const TRect title = TitleRect(i);
    c.Brush()->SetColor(colors_[MCSC_TITLEBK]);
    c.FillRect(title);
    // Text is centred in the full title width. TitleHit assumes this centring when locating the
    // month name and year.
    PaintText(rtl::FormatSettings().LongMonthNames[static_cast<std::size_t>(m - 1)] + " " + std::to_string(y), TRect(title),
              colors_[MCSC_TITLETEXT], kCentred);
    c.Pen()->SetColor(colors_[MCSC_TITLETEXT]);
    c.Brush()->SetColor(colors_[MCSC_TITLETEXT]);
    if (i == 0) {
        const TRect b = PrevButtonRect();
        const int my = (b.Top + b.Bottom) / 2, w = b.Width() / 3;
        // Arrows are triangles one third of the button wide, pointing left for previous and right
        // for next.
        c.Polygon({{b.Left + w, my}, {b.Right - w, my - w}, {b.Right - w, my + w}});
    }
    if (i == L.cols - 1) {
        const TRect b = NextButtonRect();
        const int my = (b.Top + b.Bottom) / 2, w = b.Width() / 3;
        c.Polygon({{b.Right - w, my}, {b.Left + w, my - w}, {b.Left + w, my + w}});
    }

    // Day names, with a rule below them.
    const TRect r = MonthRect(i);
    const int x0 = r.Left + L.margin + L.weekW, namesTop = r.Top + L.titleH, gridTop = namesTop + L.dayNamesH;
    // Day names start at firstDay_ and wrap around the week.
    for (int col = 0; col < 7; ++col)
        PaintText(DayName((firstDay_ + col) % 7), TRect(Bounds(x0 + col * L.cellW, namesTop, L.cellW, L.cellH)),
                  colors_[MCSC_TITLEBK], kCentred);
    c.Pen()->SetColor(colors_[MCSC_TITLEBK]);
    // The rule lies 2 pixels above the grid, inside the dayNamesH gap that is 2 pixels taller than
    // a cell.
    c.MoveTo(x0, gridTop - 2);
    c.LineTo(x0 + 7 * L.cellW, gridTop - 2);
}

void TMonthCalendar::PaintDays(int i, int y, int m, const classes::TFont& plain, const classes::TFont& bold)
{
    TCanvas& c = *Canvas();
    const TLayout& L = Layout();
    const TRect r = MonthRect(i);
    const int x0 = r.Left + L.margin + L.weekW, gridTop = r.Top + L.titleH + L.dayNamesH;
    const int n = VisibleMonthCount();
    const rtl::TDateTime today = GetToday();
    const bool circle = !(style_ & MCS_NOTODAYCIRCLE);
    const rtl::TDateTime monthStart = rtl::EncodeDate(y, m, 1);
    const rtl::TDateTime monthEnd = monthStart + rtl::DaysInAMonth(y, m) - 1;
    const rtl::TDateTime firstCell = monthStart - GridOffset(y, m);
    // Always six rows of seven cells, which is enough for any month with any leading offset.
    for (int row = 0; row < 6; ++row) {
        const rtl::TDateTime rowStart = firstCell + row * 7;
        // A row with any day outside the valid range gets no week number.
        if (L.weekW > 0 && ValidDay(rowStart) && ValidDay(rowStart + 6)) {
            // The week's number is the one of its Thursday.
            const rtl::TDateTime thursday = rowStart + (3 - firstDay_ + 7) % 7;
            PaintText(std::to_string(IsoWeekNumber(thursday)),
                      TRect(Bounds(r.Left + L.margin, gridTop + row * L.cellH, L.weekW, L.cellH)),
                      colors_[MCSC_TITLEBK], kCentred);
        }
        for (int col = 0; col < 7; ++col) {
            const rtl::TDateTime day = rowStart + col;
            const bool own = day >= monthStart && day <= monthEnd;
            // Leading and trailing days of other months are drawn only in the first and last
            // blocks, so a date never appears twice.
            const bool shown = own || (day < monthStart && i == 0) || (day > monthEnd && i == n - 1);
            if (!shown || !ValidDay(day)) continue;
            int dy = 0, dm = 0, dd = 0;
            Decode(day, dy, dm, dd);
            const TRect cell = Bounds(x0 + col * L.cellW, gridTop + row * L.cellH, L.cellW, L.cellH);
            rtl::TColor color = own ? colors_[MCSC_TEXT] : colors_[MCSC_TRAILINGTEXT];
            if (day >= selStart_ && day <= selEnd_) {
                c.Brush()->SetColor(colors_[MCSC_TITLEBK]);
                c.FillRect(cell);
                color = colors_[MCSC_TITLETEXT];
            }
            // Out-of-range days are greyed even when selected.
            if (!InRange(day)) color = rtl::clGrayText;
            c.SetFont(IsBoldDay(dy, dm, dd) ? bold : plain);
            PaintText(std::to_string(dd), TRect(cell), color, kCentred);
            // The today frame goes on its own month's cell only, not on a trailing copy.
            if (circle && day == today && own) {
                c.Brush()->SetColor(rtl::clRed);
                c.FrameRect(cell);
            }
        }
    }
}

void TMonthCalendar::PaintToday(const classes::TFont& plain, const classes::TFont& bold)
{
    TCanvas& c = *Canvas();
    TRect line = TodayRect();
    // A red sample frame, matching the today circle in the grid, is drawn unless MCS_NOTODAYCIRCLE
    // is set. The text then starts after it.
    if (!(style_ & MCS_NOTODAYCIRCLE)) {
        const int side = Layout().cellH - 4;
        c.Brush()->SetColor(rtl::clRed);
        c.FrameRect(Bounds(line.Left, line.Top + (line.Height() - side) / 2, side + 6, side));
        line.Left += side + 10;
    }
    c.SetFont(bold);
    PaintText("Today: " + rtl::DateToStr(GetToday()), line, colors_[MCSC_TEXT], DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    c.SetFont(plain);
}

}  // namespace ui

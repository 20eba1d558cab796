// The library's month calendar: its value and bounds, the colour set and year options, the
// scroll buttons, the month and year menus (with the year asked for), keys at the bounds,
// bold days, the mouse events with the date under the pointer, and its stored-form class.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editctrls/gkMonthCal.h"
#include "gkshared/Intl.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Formatting.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/TestDialogs.h"

namespace {

using namespace editctrls;
using rtl::EncodeDate;
using ui::TPoint;
using ui::TRect;

// Integer midpoint of a rectangle; the division truncates, so Left 10 and Right 15 give X 12.
TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Runs f and returns the message of any std::exception it throws, or an empty string when it
// returns normally. The tests compare these messages exactly.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Each test gets a fresh calendar on 15 January 2000, with today fixed to that day and Sunday as
// its first day of week. The beep and OnChange counters start at zero.
class GkMonthCalendarTest : public ::testing::Test {
protected:
    // The calendar is measured and driven without windows here; a suite run before in the
    // same process may have left a window system in use, which is put back afterwards.
    static void SetUpTestSuite() { before = ui::SetWindowSystem(nullptr); }
    static void TearDownTestSuite() { ui::SetWindowSystem(before); }
    static inline ui::IWindowSystem* before = nullptr;

    // The calendar is built with no owner.
    GkMonthCalendarTest() : cal(nullptr)
    {
        // Sets the locale's first day of week to 6, the value a calendar left at
        // gkdowLocaleDefault reports back. In that numbering Monday is 0.
        rtl::FormatSettings().FirstDayOfWeek = 6;
        // The previous handler is kept so the destructor can put it back. Every beep the calendar
        // makes is counted instead of sounded.
        beepHandler = ui::SetBeepHandler([this] { ++beeps; });
        // A fixed today keeps the today marker and the layout independent of the clock.
        cal.SetToday(EncodeDate(2000, 1, 15));
        cal.SetCalFirstDayOfWeek(gkdowSunday);
        // Day 15 exists in every month, so month and year steps from here never have to shorten
        // the day.
        cal.SetDate(EncodeDate(2000, 1, 15));
        // Counts every change notification, including those where the value ends where it started.
        cal.OnChange = [this](classes::TObject*) { ++changes; };
    }
    ~GkMonthCalendarTest() override { ui::SetBeepHandler(beepHandler); }

    // A full left click: the button is held on the down message and released on the up message at
    // the same point.
    void Press(TPoint p)
    {
        cal.Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(p.X, p.Y));
        cal.Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(p.X, p.Y));
    }
    // The scroll buttons sit at the ends of the first month's title: 4 pixels in from the right
    // edge at its vertical centre.
    TPoint NextButton() { return {cal.TitleRect(0).Right - 4, Centre(cal.TitleRect(0)).Y}; }
    TPoint PrevButton() { return {cal.TitleRect(0).Left + 4, Centre(cal.TitleRect(0)).Y}; }
    // The first point of the title that hits `code`.
    TPoint TitlePart(unsigned code)
    {
        // Scans the title's centre line from the left. It returns a point 2 pixels past the first
        // hit, so the click lands inside the part rather than on its edge. On no hit it records a
        // non-fatal failure and returns the origin.
        const TRect t = cal.TitleRect(0);
        for (int x = t.Left; x < t.Right; ++x)
            if (cal.HitTest({x, Centre(t).Y}).Hit == code) return {x + 2, Centre(t).Y};
        ADD_FAILURE() << "no title part " << code;
        return {};
    }
    TPoint TitleMonth() { return TitlePart(ui::MCHT_TITLEMONTH); }
    TPoint TitleYear() { return TitlePart(ui::MCHT_TITLEYEAR); }
    // Captions in menu order, with separators included as their own "-" captions.
    std::vector<std::string> Captions(ui::TPopupMenu* menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu->Items()->Count(); ++i) out.push_back(menu->Items()->Items(i)->Caption());
        return out;
    }

    TgkMonthCalendar cal;
    int beeps = 0;
    int changes = 0;
    std::function<void()> beepHandler;
};

TEST_F(GkMonthCalendarTest, DefaultsAndOptionsReachTheControl)
{
    // A fresh calendar shows the defaults; the fixture's settings affect it only through the
    // locale's first day of week.
    TgkMonthCalendar fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 155);
    EXPECT_GE(fresh.Height(), fresh.GetMinReqRect().Height());
    EXPECT_EQ(fresh.Options(), TgkMonthOptions{mdoDayState});
    EXPECT_EQ(fresh.CalStyle(), ui::MCS_DAYSTATE);
    EXPECT_EQ(fresh.MaxSelectCount(), 31);
    EXPECT_EQ(fresh.FirstDayOfWeek(), gkdowLocaleDefault);
    EXPECT_EQ(fresh.GetFirstDayOfWeek(), 6);  // the locale's (fixed to Sunday here)
    EXPECT_EQ(fresh.GetCalColor(ui::MCSC_TITLEBK), rtl::clActiveCaption);
    EXPECT_EQ(fresh.GetCalColor(ui::MCSC_TRAILINGTEXT), rtl::clInactiveCaptionText);
    // Without a date set, the value is today; only whole days are compared.
    EXPECT_EQ(std::trunc(fresh.Date()), std::trunc(rtl::Now()));

    // Each of the three options maps to its own style bit.
    cal.SetOptions({mdoWeekNumbers, mdoNoToday, mdoNoTodayCircle});
    EXPECT_EQ(cal.CalStyle(), ui::MCS_WEEKNUMBERS | ui::MCS_NOTODAY | ui::MCS_NOTODAYCIRCLE);
    EXPECT_GE(cal.Width(), cal.GetMinReqRect().Width());  // grew for the week numbers
    cal.SetCalFirstDayOfWeek(gkdowMonday);
    EXPECT_EQ(cal.GetFirstDayOfWeek(), 0);
    // A width below the minimum is raised to the minimum width.
    cal.SetWidth(20);  // never below the minimum
    EXPECT_EQ(cal.Width(), cal.GetMinReqRect().Width());
    EXPECT_TRUE(gkIsNewComCtl32());

    // The multi-select range survives the options being applied again.
    cal.SetOptions({mdoMultiSelect});
    // The ends are given in reverse order; the range is stored earliest first, so it starts on the
    // 18th.
    cal.SetSelectionRange(EncodeDate(2000, 1, 20), EncodeDate(2000, 1, 18));
    EXPECT_EQ(cal.RangeStart(), EncodeDate(2000, 1, 18));
    // Applying the options again, even with mdoDayState added, keeps the range the control shows.
    cal.SetOptions({mdoMultiSelect, mdoDayState});
    rtl::TDateTime a = 0, b = 0;
    ASSERT_TRUE(cal.GetSelRange(a, b));
    EXPECT_EQ(a, EncodeDate(2000, 1, 18));
    EXPECT_EQ(b, EncodeDate(2000, 1, 20));
}

TEST_F(GkMonthCalendarTest, ValueSettersKeepTheOtherPartAndRespectTheBounds)
{
    // The time is set first so that the next call can show that setting the date keeps it.
    cal.SetTime(rtl::EncodeTime(13, 30, 0, 0));
    // The 0.9 fraction is dropped: the value becomes 3 February 2000 at 13:30.
    cal.SetDate(EncodeDate(2000, 2, 3) + 0.9);  // the day only: the time stays
    EXPECT_DOUBLE_EQ(cal.Date(), EncodeDate(2000, 2, 3) + rtl::EncodeTime(13, 30, 0, 0));
    EXPECT_EQ(cal.GetCurSel(), EncodeDate(2000, 2, 3));

    cal.SetMinDate(EncodeDate(2000, 1, 10));
    cal.SetMaxDate(EncodeDate(2000, 3, 10));
    // Messages give the bound in M/D/YYYY form. A bound that would cross the other one is refused
    // with the same messages as a value outside the bounds.
    EXPECT_EQ(ErrorOf([&] { cal.SetDate(EncodeDate(2000, 3, 11)); }), "Date exceeds maximum of 3/10/2000");
    EXPECT_EQ(ErrorOf([&] { cal.SetDate(EncodeDate(2000, 1, 9)); }), "Date is less than minimum of 1/10/2000");
    EXPECT_EQ(ErrorOf([&] { cal.SetMaxDate(EncodeDate(2000, 1, 1)); }), "Date is less than minimum of 1/10/2000");
    EXPECT_EQ(ErrorOf([&] { cal.SetMinDate(EncodeDate(2000, 4, 1)); }), "Date exceeds maximum of 3/10/2000");
    // None of the four refused calls changed the selection.
    EXPECT_EQ(cal.GetCurSel(), EncodeDate(2000, 2, 3));
    rtl::TDateTime lo = 0, hi = 0;
    // GetRange reports one flag for each bound that is set.
    EXPECT_EQ(cal.GetRange(lo, hi), ui::GDTR_MIN | ui::GDTR_MAX);

    // Bounds taken back leave the control free again.
    cal.SetMinDate(0);
    cal.SetMaxDate(0);
    EXPECT_EQ(cal.GetRange(lo, hi), 0u);
    cal.SetDate(EncodeDate(1950, 6, 1));
    EXPECT_EQ(cal.GetCurSel(), EncodeDate(1950, 6, 1));
}

TEST_F(GkMonthCalendarTest, ColourSetsAndYearOptionsCopy)
{
    TgkDateTimeColors other;
    other.SetBackColor(rtl::clRed);
    other.SetTextColor(rtl::clBlue);
    other.SetTrailingTextColor(rtl::clLime);
    cal.SetCalColors(other);
    EXPECT_EQ(cal.CalColors()->TextColor(), rtl::clBlue);
    // Copying a colour set takes the text and trailing-text colours, but this control's background
    // stays at clWindow.
    EXPECT_EQ(cal.CalColors()->BackColor(), rtl::clWindow);  // the background is not copied
    EXPECT_EQ(cal.GetCalColor(ui::MCSC_TEXT), rtl::clBlue);    // shown at once
    EXPECT_EQ(cal.GetCalColor(ui::MCSC_TRAILINGTEXT), rtl::clLime);
    // Changing the owned colour set directly also reaches the control at once.
    cal.CalColors()->SetMonthBackColor(rtl::clYellow);
    EXPECT_EQ(cal.GetCalColor(ui::MCSC_MONTHBK), rtl::clYellow);

    TgkPopupYearOptions years;
    // Assign accepts only its own class; another class or a null source throws, naming what was
    // given.
    EXPECT_EQ(ErrorOf([&] { cal.CalColors()->Assign(years); }), "Cannot assign a TgkPopupYearOptions to a TgkDateTimeColors");
    EXPECT_EQ(ErrorOf([&] { cal.CalColors()->Assign(static_cast<const classes::TPersistent*>(nullptr)); }),
              "Cannot assign a nil to a TgkDateTimeColors");
    EXPECT_EQ(ErrorOf([&] { years.Assign(other); }), "Cannot assign a TgkDateTimeColors to a TgkPopupYearOptions");
    years.SetStartYear(1950);
    years.SetShowEditYear(true);
    cal.SetPopupYearOptions(years);
    EXPECT_EQ(cal.PopupYearOptions()->StartYear(), 1950);
    EXPECT_TRUE(cal.PopupYearOptions()->ShowEditYear());
    // Copying the year options leaves YearsPerColumn at its default of 10.
    EXPECT_EQ(cal.PopupYearOptions()->YearsPerColumn(), 10);
}

TEST_F(GkMonthCalendarTest, ScrollButtonsStepTheValueAndBeepAtTheEnds)
{
    struct Case {
        const char* name;
        rtl::TDateTime from, min, max;
        bool next;
        rtl::TDateTime to;
        int beeps;
    };
    // 2000 is a leap year, so a month step from the 31st lands on 29 February. A step past a bound
    // stops on the bound and beeps. At December 9999 there is no next month, so the value stays
    // and the calendar beeps.
    const Case cases[] = {
        {"next", EncodeDate(2000, 1, 31), 0, 0, true, EncodeDate(2000, 2, 29), 0},
        {"previous", EncodeDate(2000, 3, 31), 0, 0, false, EncodeDate(2000, 2, 29), 0},
        {"next past the maximum", EncodeDate(2000, 1, 20), 0, EncodeDate(2000, 2, 10), true, EncodeDate(2000, 2, 10), 1},
        {"previous past the minimum", EncodeDate(2000, 2, 5), EncodeDate(2000, 1, 10), 0, false, EncodeDate(2000, 1, 10), 1},
        {"next in December 9999", EncodeDate(9999, 12, 15), 0, 0, true, EncodeDate(9999, 12, 15), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old bounds are cleared before the start value is set, because the previous case's bounds
        // could reject it. The new bounds follow.
        cal.SetMinDate(0);
        cal.SetMaxDate(0);
        cal.SetDate(c.from);
        cal.SetMinDate(c.min);
        cal.SetMaxDate(c.max);
        beeps = changes = 0;
        Press(c.next ? NextButton() : PrevButton());
        EXPECT_EQ(std::trunc(cal.Date()), c.to);
        EXPECT_EQ(beeps, c.beeps);
        // A change is reported even when the value stays where it was.
        EXPECT_EQ(changes, 1);  // in every case
    }
}

TEST_F(GkMonthCalendarTest, YearMenuListsTheYearBlockInColumns)
{
    // For the title year 2000 the menu lists 1990 to 2009 in two columns of 10, with a bar break
    // on the eleventh item. Only the shown year is checked.
    Press(TitleYear());
    ui::TPopupMenu* menu = cal.YearMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> expected;
    for (int y = 1990; y <= 2009; ++y) expected.push_back(std::to_string(y));
    EXPECT_EQ(Captions(menu), expected);
    for (int i = 0; i < 20; ++i) {
        const ui::TMenuItem* item = menu->Items()->Items(i);
        EXPECT_EQ(item->Break(), i == 10 ? ui::mbBarBreak : ui::mbNone) << item->Caption();
        EXPECT_EQ(item->Checked(), item->Caption() == "2000");
        EXPECT_TRUE(item->Enabled());
    }
    // The menu counts as showing only while its Popup call runs, which is over once Press returns.
    EXPECT_FALSE(cal.IsPopupMenuShowing());  // only inside the menu's Popup call

    // Choosing a year moves the value there, keeping month and day.
    menu->Items()->Items(5)->Click();
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(1995, 1, 15));
    EXPECT_EQ(cal.FirstYear(), 1995);
    EXPECT_EQ(changes, 1);

    // With the edit entry the first year starts a column too.
    cal.PopupYearOptions()->SetShowEditYear(true);
    Press(TitleYear());
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), "Edit Year");
    EXPECT_EQ(menu->Items()->Items(1)->Caption(), "-");
    EXPECT_EQ(menu->Items()->Items(2)->Caption(), "1990");
    EXPECT_EQ(menu->Items()->Items(2)->Break(), ui::mbBarBreak);
    EXPECT_EQ(menu->Items()->Items(12)->Break(), ui::mbBarBreak);
}

TEST_F(GkMonthCalendarTest, ATitleClickedAgainClosesItsMenuInsteadOfReopening)
{
    Press(TitleYear());
    ui::TPopupMenu* menu = cal.YearMenu();
    // The menu is emptied to tell whether the next click rebuilds it.
    menu->Items()->Clear();
    // Clicking the title again while its menu is up only closes the menu, so nothing is rebuilt.
    // The third click opens and fills it again.
    Press(TitleYear());  // the menu was up: this click only closes it
    EXPECT_EQ(menu->Items()->Count(), 0);
    Press(TitleYear());
    EXPECT_EQ(menu->Items()->Count(), 20);
}

TEST_F(GkMonthCalendarTest, MonthsAndYearsOutsideTheBoundsAreDisabled)
{
    // A month or year is enabled only when the current day moved there lies within the bounds. In
    // 2000, April 15 is enabled but May 15 falls after 1 May.
    cal.SetMinDate(EncodeDate(1995, 3, 20));
    cal.SetMaxDate(EncodeDate(2000, 5, 1));
    Press(TitleMonth());
    ui::TPopupMenu* months = cal.MonthMenu();
    EXPECT_EQ(Captions(months).front(), "January");
    std::string enabled;
    for (int i = 0; i < 12; ++i) enabled += months->Items()->Items(i)->Enabled() ? 'E' : '-';
    EXPECT_EQ(enabled, "EEEE--------");  // the 15th of May 2000 lies past the maximum
    EXPECT_TRUE(months->Items()->Items(0)->Checked());
    // April is chosen, which keeps the day and moves the value to 15 April 2000.
    months->Items()->Items(3)->Click();  // April
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(2000, 4, 15));
    EXPECT_EQ(changes, 1);

    Press(TitleYear());
    ASSERT_NE(cal.YearMenu(), nullptr);
    std::string years;
    for (int i = 0; i < 20; ++i) years += cal.YearMenu()->Items()->Items(i)->Enabled() ? 'E' : '-';
    // With the value on 15 April, 15 April 1995 is after 20 March 1995 and 15 April 2000 is before
    // 1 May 2000. That enables items 5 to 10.
    EXPECT_EQ(years, "-----EEEEEE---------");  // 1995 to 2000
}

TEST_F(GkMonthCalendarTest, TheEditEntryAsksForAYearWithinTheBounds)
{
    // Answers are queued in order and each input dialog takes the next one; the scope routes the
    // calendar's dialogs here.
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope(dialogs);
    cal.SetMinDate(EncodeDate(1990, 6, 1));  // 15 January 1990 lies before: 1991 is the first year
    cal.PopupYearOptions()->SetShowEditYear(true);
    Press(TitleYear());
    dialogs.AnswerInput("abc");
    dialogs.AnswerInput("1200");
    dialogs.AnswerInput("1996");
    // "abc" is not a number, so the title's year is offered again. 1200 is below 1991, so 1991 is
    // offered. 1996 is accepted and keeps month and day.
    cal.YearMenu()->Items()->Items(0)->Click();
    ASSERT_EQ(dialogs.Asked().size(), 3u);
    EXPECT_EQ(dialogs.Asked()[0].caption, "Enter Valid Year (>=1991)");
    EXPECT_EQ(dialogs.Asked()[0].prompt, "Enter New Year:");
    EXPECT_EQ(dialogs.Asked()[0].value, "2000");
    EXPECT_EQ(dialogs.Asked()[1].value, "2000");  // not a number: the title's year again
    EXPECT_EQ(dialogs.Asked()[2].value, "1991");  // clamped into the bounds
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(1996, 1, 15));
    // No dialog was asked for beyond the queued answers.
    EXPECT_TRUE(dialogs.Unexpected().empty());

    // Cancel keeps everything; without bounds the prompt is a blank.
    cal.SetMinDate(0);
    Press(TitleYear());
    // No answer stands for Cancel.
    dialogs.AnswerInput(std::nullopt);
    cal.YearMenu()->Items()->Items(0)->Click();
    EXPECT_EQ(dialogs.Asked().back().caption, "Enter Valid Year");
    EXPECT_EQ(dialogs.Asked().back().prompt, " ");
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(1996, 1, 15));
}

TEST_F(GkMonthCalendarTest, KeysMoveTheValueAndStopAtTheBounds)
{
    struct Case {
        ui::TKey key;
        rtl::TDateTime from, min, max, to;
    };
    const auto d = [](int y, int m, int dd) { return EncodeDate(y, m, dd); };
    // Left and right step one day, up and down seven, Prior and Next one month. A day or week step
    // that would cross a bound leaves the value where it is. A month step is clamped onto the
    // bound: Prior from 15 January with a minimum of 20 December gives 20 December.
    const Case cases[] = {
        {ui::VK_LEFT, d(2000, 1, 15), 0, 0, d(2000, 1, 14)},
        {ui::VK_LEFT, d(2000, 1, 15), d(2000, 1, 15), 0, d(2000, 1, 15)},
        {ui::VK_RIGHT, d(2000, 1, 15), 0, d(2000, 1, 15), d(2000, 1, 15)},
        {ui::VK_UP, d(2000, 1, 15), d(2000, 1, 10), 0, d(2000, 1, 15)},
        {ui::VK_UP, d(2000, 1, 15), d(2000, 1, 8), 0, d(2000, 1, 8)},
        {ui::VK_DOWN, d(2000, 1, 15), 0, d(2000, 1, 21), d(2000, 1, 15)},
        {ui::VK_DOWN, d(2000, 1, 15), 0, 0, d(2000, 1, 22)},
        {ui::VK_PRIOR, d(2000, 3, 31), 0, 0, d(2000, 2, 29)},
        {ui::VK_PRIOR, d(2000, 1, 15), d(1999, 12, 20), 0, d(1999, 12, 20)},
        {ui::VK_NEXT, d(1999, 12, 15), 0, 0, d(2000, 1, 15)},
        {ui::VK_NEXT, d(2000, 1, 15), 0, d(2000, 2, 10), d(2000, 2, 10)},
        {ui::VK_NEXT, d(9999, 12, 15), 0, 0, d(9999, 12, 15)},
    };
    for (const Case& c : cases) {
        // Each case is labelled with its key code and start date.
        SCOPED_TRACE(std::to_string(c.key) + " " + rtl::DateToStr(c.from));
        cal.SetMinDate(0);
        cal.SetMaxDate(0);
        cal.SetDate(c.from);
        cal.SetMinDate(c.min);
        cal.SetMaxDate(c.max);
        changes = 0;
        // The control asks for these keys so that they reach it.
        EXPECT_TRUE(cal.WantsKey(c.key));
        // A return of 1 means the control handled the key, even when the value did not move.
        EXPECT_EQ(cal.Perform(ui::WM_KEYDOWN, c.key), 1);  // consumed
        EXPECT_EQ(std::trunc(cal.Date()), c.to);
        EXPECT_EQ(changes, 1);
    }

    // Shift with multi-select moves the range's far end; the value stays its anchor.
    cal.SetMinDate(0);
    cal.SetMaxDate(0);
    // With multi-select, Shift moves the range's far end while the value stays the anchor. Right
    // then Down goes 15, 16, 23.
    cal.SetOptions({mdoMultiSelect});
    cal.SetDate(d(2000, 1, 15));
    // The shift state travels in the message's third argument as the set's bits.
    cal.Perform(ui::WM_KEYDOWN, ui::VK_RIGHT, static_cast<std::intptr_t>(ui::TShiftState{ui::ssShift}.Bits()));
    cal.Perform(ui::WM_KEYDOWN, ui::VK_DOWN, static_cast<std::intptr_t>(ui::TShiftState{ui::ssShift}.Bits()));
    EXPECT_EQ(cal.RangeStart(), d(2000, 1, 15));
    EXPECT_EQ(cal.RangeEnd(), d(2000, 1, 23));

    // A step the control refuses (too many days, past MaxDate) leaves the range as shown.
    const auto shiftKey = [&](ui::TKey key) {
        cal.Perform(ui::WM_KEYDOWN, key, static_cast<std::intptr_t>(ui::TShiftState{ui::ssShift}.Bits()));
    };
    const auto expectShown = [&](rtl::TDateTime first, rtl::TDateTime last) {
        rtl::TDateTime a = 0, b = 0;
        ASSERT_TRUE(cal.GetSelRange(a, b));
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, last);
        EXPECT_EQ(cal.RangeStart(), first);
        EXPECT_EQ(cal.RangeEnd(), last);
    };
    // A week down from the 23rd would make 15 to 30, which is 16 days and more than 10. The step
    // is refused.
    cal.SetMaxSelectCount(10);
    shiftKey(ui::VK_DOWN);  // 16 days
    expectShown(d(2000, 1, 15), d(2000, 1, 23));
    cal.SetMaxSelectCount(31);
    // The first step right reaches the 24th; the second would pass MaxDate and is refused.
    cal.SetMaxDate(d(2000, 1, 24));
    shiftKey(ui::VK_RIGHT);
    shiftKey(ui::VK_RIGHT);  // the 25th is past the bound
    expectShown(d(2000, 1, 15), d(2000, 1, 24));
    // Left steps from the 24th that is shown, giving the 23rd.
    shiftKey(ui::VK_LEFT);  // and the range still moves from where it is shown
    expectShown(d(2000, 1, 15), d(2000, 1, 23));
}

TEST_F(GkMonthCalendarTest, BoldDaysAreAskedPerDayOfTheMonthsShown)
{
    int asked = 0;
    // The handler accepts the first of each month, plus 31 January.
    cal.OnCalcBoldDay = [&](classes::TObject*, rtl::TDateTime date, int month, int day, int year, bool& accept) {
        ++asked;
        EXPECT_EQ(date, EncodeDate(year, month, day));
        accept = day == 1 || (month == 1 && day == 31);
    };
    EXPECT_TRUE(cal.IsBoldDay(2000, 1, 1));
    EXPECT_TRUE(cal.IsBoldDay(2000, 1, 31));
    EXPECT_TRUE(cal.IsBoldDay(1999, 12, 1));
    EXPECT_FALSE(cal.IsBoldDay(2000, 1, 2));
    // The four queries together asked 91 times, one for each day of December, January and
    // February. The answers for the months around January are reused across queries rather than
    // asked again.
    EXPECT_EQ(asked, 31 + 31 + 29);  // December, January, February
    // Empty options drop mdoDayState.
    cal.SetOptions({});  // without mdoDayState nothing is bold
    EXPECT_FALSE(cal.IsBoldDay(2000, 1, 1));
}

TEST_F(GkMonthCalendarTest, MouseEventsCarryTheDateAndDaysPastTheBoundsClamp)
{
    std::vector<std::string> events;
    cal.OnCalMouseDown = [&](classes::TObject*, ui::TMouseButton, ui::TShiftState, int, int, int m, int d, int y) {
        events.push_back("down " + std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d));
    };
    cal.OnCalMouseUp = [&](classes::TObject*, ui::TMouseButton, ui::TShiftState, int, int, int m, int d, int y) {
        events.push_back("up " + std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d));
    };
    // A click on a day selects it and tells both events that date.
    Press(Centre(cal.DayRect(EncodeDate(2000, 1, 20))));
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(2000, 1, 20));
    EXPECT_EQ(changes, 1);
    Press(TitleMonth());
    cal.MonthMenu()->Items()->Clear();  // (the menu itself is not under test here)
    // A point on the title lies on no day: the day is reported as 0, with the title's month and
    // year.
    EXPECT_EQ(events, (std::vector<std::string>{"down 2000/1/20", "up 2000/1/20", "down 2000/1/0", "up 2000/1/0"}));

    // A day after MaxDate selects MaxDate and still tells the day clicked.
    events.clear();
    cal.SetMaxDate(EncodeDate(2000, 1, 25));
    // The 28th lies past MaxDate. The value stops on the 25th, but the events report the day that
    // was clicked.
    Press(Centre(cal.DayRect(EncodeDate(2000, 1, 28))));
    EXPECT_EQ(std::trunc(cal.Date()), EncodeDate(2000, 1, 25));
    EXPECT_EQ(events.front(), "down 2000/1/28");
}

// Every button reaches the calendar's own mouse events, with the date under the pointer: the
// control's events of the same names must not take a button away from them.
TEST_F(GkMonthCalendarTest, EveryButtonFiresTheMouseEventsWithTheDate)
{
    struct Row {
        const char* name;
        ui::TMouseButton button;
        unsigned down, up;
        int held;
    };
    // One row per button: its down and up messages and the flag that marks it held.
    const Row rows[] = {
        {"left", ui::mbLeft, ui::WM_LBUTTONDOWN, ui::WM_LBUTTONUP, ui::MK_LBUTTON},
        {"right", ui::mbRight, ui::WM_RBUTTONDOWN, ui::WM_RBUTTONUP, ui::MK_RBUTTON},
        {"middle", ui::mbMiddle, ui::WM_MBUTTONDOWN, ui::WM_MBUTTONUP, ui::MK_MBUTTON},
    };
    std::vector<std::string> events;
    const auto date = [](int m, int d, int y) {
        return std::to_string(y) + "/" + std::to_string(m) + "/" + std::to_string(d);
    };
    // Buttons are told apart by their numeric value.
    const auto button = [](ui::TMouseButton b) { return std::to_string(static_cast<int>(b)); };
    cal.OnCalMouseDown = [&](classes::TObject*, ui::TMouseButton b, ui::TShiftState, int, int, int m, int d, int y) {
        events.push_back("down " + button(b) + " " + date(m, d, y));
    };
    cal.OnCalMouseUp = [&](classes::TObject*, ui::TMouseButton b, ui::TShiftState, int, int, int m, int d, int y) {
        events.push_back("up " + button(b) + " " + date(m, d, y));
    };
    cal.OnCalMouseMove = [&](classes::TObject*, ui::TShiftState, int, int, int m, int d, int y) {
        events.push_back("move " + date(m, d, y));
    };
    const TPoint p = Centre(cal.DayRect(EncodeDate(2000, 1, 20)));
    const TPoint q = Centre(cal.DayRect(EncodeDate(2000, 1, 21)));
    for (const Row& row : rows) {
        events.clear();
        // Press on the 20th, move to the 21st while held, release there with nothing held. Down,
        // move and up must each report the day under the pointer at the time, and down and up the
        // pressed button.
        cal.Perform(row.down, row.held, ui::MakeLParam(p.X, p.Y));
        cal.Perform(ui::WM_MOUSEMOVE, row.held, ui::MakeLParam(q.X, q.Y));
        cal.Perform(row.up, 0, ui::MakeLParam(q.X, q.Y));
        const std::string b = button(row.button);
        EXPECT_EQ(events, (std::vector<std::string>{"down " + b + " 2000/1/20", "move 2000/1/21", "up " + b + " 2000/1/21"}))
            << row.name;
    }
}

TEST_F(GkMonthCalendarTest, IsAStoredFormClass)
{
    // The class must be registered before it can be found by name.
    RegisterMonthCalendarClasses();
    const classes::TClassInfo* info = classes::FindClassInfo("TgkMonthCalendar");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->CanCreateComponent());
    std::vector<std::string> names;
    for (const classes::TPropInfo* p : info->Properties()) names.push_back(p->Name());
    // Each listed property must be present; their order and any further properties are not
    // checked.
    for (const char* name : {"CalColors", "Date", "MaxDate", "MinDate", "Options", "PopupYearOptions",
                             "FirstDayOfWeek", "OnCalcBoldDay", "OnChange", "OnMouseDown", "OnMouseUp", "OnMouseMove"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace

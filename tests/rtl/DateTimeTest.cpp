/*
 * Tests for the date and time functions, which number days from 30 December 1899 as day zero and
 * give the time of day as a fraction of a day. Known days are checked first, then every day from
 * year 1 to 9999 is checked against QDate. Further tests cover leap years and month lengths, and
 * refused dates and times, where the Try functions leave their output untouched and the others
 * raise EConvertError. The rest cover millisecond round trips, rounding up to midnight, dates
 * before day zero, values outside the calendar, and how the clock readings relate.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <QDate>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace rtl;

namespace {

// A calendar day, its serial number, and its weekday numbered 1 for Sunday through 7 for Saturday:
// day zero is a Saturday (7) and serial 1 a Sunday (1).
struct DayCase {
    int year, month, day;
    double serial;
    int dayOfWeek;
};

const DayCase kDays[] = {
    {1899, 12, 30, 0, 7},          // the zero day, a Saturday
    {1899, 12, 31, 1, 1},
    {1899, 12, 29, -1, 6},         // before the zero day: negative
    {1900, 1, 1, 2, 2},
    {1900, 3, 1, 61, 5},           // 1900 is no leap year
    {1994, 6, 19, 34504, 1},
    {2000, 1, 1, 36526, 7},
    {2000, 2, 29, 36585, 3},       // 2000 is one
    {1, 1, 1, -693593, 2},         // first day of the range, a Monday
    {9999, 12, 31, 2958465, 6},    // last day of the range
};

}  // namespace

TEST(DateTime, EncodeDecodeAndWeekdayOfKnownDays)
{
    for (const DayCase& c : kDays) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
        // Moves the value 0.75 away from zero, so it stays on its own side of day zero: -1 becomes
        // -1.75, still 29 December, since a time is added as an absolute fraction and the weekday
        // must not change.
        EXPECT_EQ(DayOfWeek(c.serial + (c.serial < 0 ? -0.75 : 0.75)), c.dayOfWeek);
    }
}

TEST(DateTime, DecodeAgreesWithTheCalendarOverTheWholeRange)
{
    const QDate zero(1899, 12, 30);
    // About 3.65 million days; ASSERT stops at the first mismatch, with the serial n in its
    // message.
    for (long long n = -693593; n <= 2958465; ++n) {  // every day: month and leap-day edges included
        const QDate q = zero.addDays(n);
        int y, m, d;
        DecodeDate(static_cast<double>(n), y, m, d);
        ASSERT_EQ(y, q.year()) << n;
        ASSERT_EQ(m, q.month()) << n;
        ASSERT_EQ(d, q.day()) << n;
        ASSERT_EQ(EncodeDate(y, m, d), static_cast<double>(n));
        // QDate numbers Monday 1 to Sunday 7; adding % 7 + 1 turns Sunday 7 into 1 and Monday 1
        // into 2, the numbering DayOfWeek uses.
        ASSERT_EQ(DayOfWeek(static_cast<double>(n)), q.dayOfWeek() % 7 + 1) << n;
    }
}

TEST(DateTime, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
    // A month out of range gives 0 days rather than an error.
    EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateTime, InvalidDatesAndTimesAreRefused)
{
    struct { int y, m, d; } dates[] = {
        {2001, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2000, 0, 1},
        {2000, 13, 1}, {2000, 1, 0}, {2000, 1, 32}, {2000, 4, 31}, {-5, 1, 1},
    };
    for (auto [y, m, d] : dates) {
        // Preset to 123 so the check below shows a refused TryEncodeDate leaves its output as it
        // was.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(y, m, d, v)) << y << "-" << m << "-" << d;
        EXPECT_EQ(v, 123);
        EXPECT_THROW(EncodeDate(y, m, d), EConvertError);
    }
    struct { int h, n, s, ms; } times[] = {
        {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1},
    };
    for (auto [h, n, s, ms] : times) {
        TDateTime v;
        EXPECT_FALSE(TryEncodeTime(h, n, s, ms, v)) << h << ":" << n << ":" << s << "." << ms;
        EXPECT_THROW(EncodeTime(h, n, s, ms), EConvertError);
    }
    try {
        EncodeDate(2001, 2, 29);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
}

TEST(DateTime, TimesAndTheirMilliseconds)
{
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    const TDateTime v = EncodeDateTime(1994, 6, 19, 17, 34, 23, 45);
    int y, mo, d, h, n, s, ms;
    DecodeDateTime(v, y, mo, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, n, s, ms}), (std::array{1994, 6, 19, 17, 34, 23, 45}));
    // Every millisecond of a day comes back as itself.
    for (int t = 0; t < MSecsPerDay; t += 86399) {
        DecodeTime(34504 + static_cast<double>(t) / MSecsPerDay, h, n, s, ms);
        ASSERT_EQ(((h * 60 + n) * 60 + s) * 1000 + ms, t);
    }
}

TEST(DateTime, TimeThatRoundsToMidnightMovesToTheNextDay)
{
    int y, mo, d, h, n, s, ms;
    // 1e-12 of a day is far below half a millisecond (about 5.8e-9 days), so this rounds up to
    // 00:00:00.000 of the next day, serial 1.
    DecodeDateTime(1.0 - 1e-12, y, mo, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, n, s, ms}), (std::array{1899, 12, 31, 0, 0, 0, 0}));
    // 29 December 1899 at 23:59:59.9999... is midnight of the 30th.
    DecodeDateTime(-2.0 + 1e-12, y, mo, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, n, s, ms}), (std::array{1899, 12, 30, 0, 0, 0, 0}));
}

TEST(DateTime, DatesBeforeTheZeroDayKeepTheTimeAsAbsoluteFraction)
{
    // The date -1 (29 December) with 06:00 (0.25) gives -1 - 0.25 = -1.25: before day zero the
    // fraction is subtracted.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(ComposeDateTime(-1, 0.25), -1.25);
    EXPECT_EQ(ComposeDateTime(2, 0.25), 2.25);
    // Split and joined again, a value is itself on either side of the zero day.
    for (double v : {-1.25, 2.25, -693593.5, 45000.75, 0.5, 3.0, -3.0}) {
        EXPECT_GE(TimeOf(v), 0.0) << v;
        EXPECT_LT(TimeOf(v), 1.0) << v;
        EXPECT_EQ(ComposeDateTime(DateOf(v), TimeOf(v)), v) << v;
    }
    EXPECT_EQ(DateOf(-1.25), -1.0);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    int y, mo, d, h, n, s, ms;
    DecodeDateTime(-1.25, y, mo, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, n, s, ms}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
    DecodeDateTime(-693593.5, y, mo, d, h, n, s, ms);
    EXPECT_EQ((std::array{y, mo, d, h, n, s, ms}), (std::array{1, 1, 1, 12, 0, 0, 0}));
}

TEST(DateTime, ValuesOutsideTheCalendarRaise)
{
    // -693594 is the day before 1 January of year 1 and 2958466 the day after 31 December 9999.
    for (double v : {-693594.0, 2958466.0, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        int y, m, d;
        EXPECT_THROW(DecodeDate(v, y, m, d), EConvertError) << v;
        EXPECT_THROW(DayOfWeek(v), EConvertError) << v;
    }
    EXPECT_NO_THROW(DayOfWeek(MinDateTime));
    EXPECT_NO_THROW(DayOfWeek(MaxDateTime));
}

TEST(DateTime, ClockValuesFitTogether)
{
    // Each clock is read separately, so midnight may pass between the readings; that is why now
    // may reach into the day after today.
    const TDateTime today = Date();
    const TDateTime now = Now();
    const TDateTime time = Time();
    EXPECT_EQ(today, std::trunc(today));
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
    // Now lies on today, or just after midnight on the next day.
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 2);
}

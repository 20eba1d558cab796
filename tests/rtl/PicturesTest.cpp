// The pictures that write many values with one mask or format against the routines that read
// the mask for every value: random values and masks, compared byte for byte. Number pictures
// are checked against FormatFloat and FormatDecimal, which walk the mask token by token; date
// pictures against the token walk below, the way FormatDateTime wrote every value before it
// read its format once into steps.

#include "platform/rtl/Formatting.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace rtl;

namespace {

// ---- The token walk of date formats -----------------------------------------------------------

namespace walk {

// Only ASCII letters can start a token; every other byte, including each byte of a multi-byte
// character, is copied out as it stands.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view word)
{
    // Callers pass pos inside s, so the subtraction cannot wrap; a word that would run past the
    // end does not match.
    if (s.size() - pos < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (AsciiUpper(s[pos + k]) != AsciiUpper(word[k]))
            return false;
    return true;
}

// Length of an am/pm, a/p or ampm token at `pos`, 0 when there is none.
std::size_t AmPmTokenLength(std::string_view s, std::size_t pos)
{
    if (StartsWithNoCase(s, pos, "am/pm"))
        return 5;
    if (StartsWithNoCase(s, pos, "ampm"))
        return 4;
    if (StartsWithNoCase(s, pos, "a/p"))
        return 3;
    return 0;
}

// Decides the 12-hour clock for the whole format, so an am/pm token after the hours still changes
// them. Quoted text is skipped, so "'am/pm'" does not count. After an unterminated quote the rest
// of the format is text, so the answer is false. Named formats are not looked into; each nested
// AppendDateTime checks its own format.
bool HasAmPmToken(std::string_view format)
{
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = format.find(c, i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
        } else if ((c == 'a' || c == 'A') && AmPmTokenLength(format, i) > 0) {
            return true;
        }
    }
    return false;
}

// Pads with zeros up to minDigits and never cuts: 7 with minDigits 3 gives "007", 2024 with 2
// gives "2024".
void AppendNumber(std::string& out, int value, int minDigits)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const std::size_t n = static_cast<std::size_t>(r.ptr - buf);
    if (static_cast<int>(n) < minDigits)
        out.append(minDigits - n, '0');
    out.append(buf, n);
}

// dayOfWeek starts at 1, since the name arrays are indexed with dayOfWeek - 1.
struct DateParts {
    int year, month, day, hour, min, sec, msec, dayOfWeek;
};

// Named formats (c, ddddd, dddddd, t, tt) may use each other, but only two levels deep, so a
// format that names itself cannot loop.
constexpr int MaxNesting = 2;

// Walks the format left to right. Each step copies quoted text, a separator, a literal character,
// an am/pm token, or a run of one letter in any case, whose length picks the form. depth counts
// nested named formats, and lastToken lets an m right after h mean minutes.
void AppendDateTime(std::string& out, std::string_view f, const DateParts& v, const TFormatSettings& s,
                    int depth)
{
    // The top format runs at depth 0 and named formats expand at depths 1 and 2; a third level
    // writes nothing. With ShortTimeFormat "c", the format "t" reaches "c" at depth 1,
    // ShortDateFormat at depth 2, and the ddddd inside it writes nothing.
    if (depth > MaxNesting)
        return;
    const bool twelveHour = HasAmPmToken(f);
    char lastToken = 0;
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        // Either quote mark opens text that ends at the same mark, so each kind can hold the
        // other. An unterminated quote copies the rest: "'unterminated" writes "unterminated".
        if (c == '\'' || c == '"') {
            const std::size_t close = f.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? f.size() : close;
            out += f.substr(i + 1, end - i - 1);
            i = close == std::string_view::npos ? end : end + 1;
            continue;
        }
        // The separators come from the settings and may be longer than one character, as " / " in
        // Odd.
        if (c == '/') {
            out += s.DateSeparator;
            ++i;
            continue;
        }
        if (c == ':') {
            out += s.TimeSeparator;
            ++i;
            continue;
        }
        if (!IsAsciiLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        const char token = AsciiUpper(c);
        // Handled before run counting, because the length comes from the am/pm word and not from
        // repeated letters.
        if (token == 'A') {
            const std::size_t n = AmPmTokenLength(f, i);
            const bool pm = v.hour >= 12;
            // "ampm" writes the settings' strings. "am/pm" writes the format's own letters, the
            // first two before noon and the last two after, keeping their case: "AM/PM" at 15:00
            // writes "PM". "a/p" writes one letter, and a lone a writes itself and moves on by
            // one.
            if (n == 4)
                out += pm ? s.TimePMString : s.TimeAMString;
            else if (n == 5)
                out += f.substr(pm ? i + 3 : i, 2);
            else if (n == 3)
                out += f[pm ? i + 2 : i];
            else
                out += c;
            i += std::max<std::size_t>(n, 1);
            // Setting lastToken to 'A' keeps an m that follows an am/pm token from being read as
            // minutes.
            lastToken = token;
            continue;
        }
        // Counting ignores case, so "Dd" is one run of two and "yyyyy" is one run of five.
        std::size_t count = 1;
        while (i + count < f.size() && AsciiUpper(f[i + count]) == token)
            ++count;
        switch (token) {
        // The whole run is one token, so "cc" writes the date once. The long time follows only
        // when the time part is not zero, milliseconds included.
        case 'C':
            AppendDateTime(out, s.ShortDateFormat, v, s, depth + 1);
            if (v.hour != 0 || v.min != 0 || v.sec != 0 || v.msec != 0) {
                out += ' ';
                AppendDateTime(out, s.LongTimeFormat, v, s, depth + 1);
            }
            break;
        // One or two d's give the day number, three or four a day name, five the short date, and
        // six or more the long date; seven d's also give the long date.
        case 'D':
            switch (count) {
            case 1: AppendNumber(out, v.day, 1); break;
            case 2: AppendNumber(out, v.day, 2); break;
            case 3: out += s.ShortDayNames[v.dayOfWeek - 1]; break;
            case 4: out += s.LongDayNames[v.dayOfWeek - 1]; break;
            case 5: AppendDateTime(out, s.ShortDateFormat, v, s, depth + 1); break;
            default: AppendDateTime(out, s.LongDateFormat, v, s, depth + 1); break;
            }
            break;
        case 'M':
            // Minutes only for one or two m's whose last letter token was H. Separators and
            // literals do not reset lastToken, so "hh:mm" and "hhmm" both give minutes, while
            // three or more m's after h still give month names.
            if (lastToken == 'H' && count <= 2)
                AppendNumber(out, v.min, static_cast<int>(count));
            else if (count <= 2)
                AppendNumber(out, v.month, static_cast<int>(count));
            else if (count == 3)
                out += s.ShortMonthNames[v.month - 1];
            else
                out += s.LongMonthNames[v.month - 1];
            break;
        // One or two y's give the last two digits (2005 gives "05"); three or more give four
        // digits (year 33 gives "0033").
        case 'Y':
            if (count <= 2)
                AppendNumber(out, v.year % 100, 2);
            else
                AppendNumber(out, v.year, 4);
            break;
        case 'H': {
            int hour = v.hour;
            // On the 12-hour clock, 0 and 12 both show as 12 and 13 shows as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            AppendNumber(out, hour, count == 1 ? 1 : 2);
            break;
        }
        case 'N': AppendNumber(out, v.min, count == 1 ? 1 : 2); break;
        case 'S': AppendNumber(out, v.sec, count == 1 ? 1 : 2); break;
        // One or two z's give the milliseconds unpadded; three or more pad to three digits, so 7
        // gives "007".
        case 'Z': AppendNumber(out, v.msec, count <= 2 ? 1 : 3); break;
        case 'T':
            AppendDateTime(out, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, v, s, depth + 1);
            break;
        default:
            // Any other letter stands for itself.
            count = 1;
            out += c;
            break;
        }
        // Only letter tokens reach here, which is why separators leave lastToken as it was.
        lastToken = token;
        i += count;
    }
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    DateParts v{};
    DecodeDateTime(value, v.year, v.month, v.day, v.hour, v.min, v.sec, v.msec);
    v.dayOfWeek = DayOfWeek(value);
    std::string out;
    // An empty format is written as "c".
    AppendDateTime(out, format.empty() ? std::string_view("c") : format, v, settings, 0);
    return out;
}

}  // namespace walk

// ---- Settings and random values ---------------------------------------------------------------

TFormatSettings German()
{
    // Starts from the US settings and overrides fields. The empty am/pm strings make "ampm" write
    // nothing.
    TFormatSettings s = TFormatSettings::UsEnglish();
    s.DecimalSeparator = ",";
    s.ThousandSeparator = ".";
    s.DateSeparator = ".";
    s.ShortDateFormat = "dd/mm/yyyy";
    s.LongDateFormat = "dddd, d. mmmm yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    s.ShortTimeFormat = "hh:nn";
    s.TimeAMString = "";
    s.TimePMString = "";
    return s;
}

// Separators of more than one character, texts that need escaping in a page, and named
// formats that name each other.
TFormatSettings Odd()
{
    // LongDateFormat names "c", which uses ShortDateFormat and LongTimeFormat. LongTimeFormat
    // names "t", whose "tt" names LongTimeFormat again, a loop that MaxNesting cuts.
    TFormatSettings s = TFormatSettings::UsEnglish();
    s.DecimalSeparator = "<.>";
    s.ThousandSeparator = "&#160;";
    s.DateSeparator = " / ";
    s.TimeSeparator = "h";
    s.ShortDateFormat = "yyyy/m/d";
    s.LongDateFormat = "dddddd 'long' c";
    s.LongTimeFormat = "t:ss ampm";
    s.ShortTimeFormat = "tt";
    s.TimeAMString = "vorm.";
    s.TimePMString = "nachm.";
    return s;
}

struct NamedSettings {
    const char* name;
    TFormatSettings settings;
};

std::vector<NamedSettings> AllSettings()
{
    return {{"US", TFormatSettings::UsEnglish()}, {"German", German()}, {"odd", Odd()}};
}

// A seeded generator, so every run draws the same values. Each draw uses up numbers, so changing
// the order of the calls changes all later values.
class Values {
public:
    explicit Values(std::uint64_t seed) : random_(seed) {}

    // Prices and measures, whole numbers, values at rounding edges, very large and very small
    // magnitudes, and any finite bit pattern.
    double Double()
    {
        switch (Pick(7)) {
        // Up to eight digits with up to seven decimals: 12345678 and a power of 3 give 12345.678.
        case 0: return Sign() * static_cast<double>(Pick(100000000)) / std::pow(10.0, Pick(8));
        case 1: return Sign() * static_cast<double>(Pick(1000000000000LL));
        // A whole number plus a half in one decimal place, such as 42 + 0.005, which binary cannot
        // hold exactly.
        case 2: return Sign() * (static_cast<double>(Pick(100000)) + 0.5 * std::pow(10.0, -static_cast<int>(Pick(6))));
        // Magnitudes from 1e-30 up to below 2e29.
        case 3: return Sign() * std::pow(10.0, static_cast<double>(Pick(60)) - 30.0) * (1 + static_cast<double>(Pick(1000)) / 1000.0);
        case 4: {
            static const double kEdges[] = {0.0, -0.0, 0.5, 1.005, 2.675, 999.995, 0.045, 1e15, 1e16, 123456789012345678.0,
                                            1e-5, 0.0001, 9.9999999999999e14, 5e-324, 1.7976931348623157e308};
            return Sign() * kEdges[Pick(std::size(kEdges))];
        }
        // Bits are drawn until the value is finite, so NaN and infinities are left to the test of
        // unusual values; the sign comes from the bits.
        case 5: {
            double d = 0;
            do {
                const std::uint64_t bits = random_();
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        // Eighths are exact in binary.
        default: return Sign() * static_cast<double>(Pick(1000)) / 8.0;
        }
    }

    // Whole numbers: small and large, either sign, zero and the ends of the range.
    std::int64_t Int64()
    {
        switch (Pick(4)) {
        case 0: return static_cast<std::int64_t>(Sign() * static_cast<double>(Pick(100000)));
        // An arithmetic shift by 0 to 62 gives magnitudes of every bit length.
        case 1: return static_cast<std::int64_t>(random_()) >> Pick(63);
        case 2: {
            // Includes the int64 minimum, whose magnitude no positive int64 can hold.
            static const std::int64_t kEdges[] = {0, 1, -1, 999, 1000, -1000, std::numeric_limits<std::int64_t>::max(),
                                                  std::numeric_limits<std::int64_t>::min()};
            return kEdges[Pick(std::size(kEdges))];
        }
        default: return static_cast<std::int64_t>(random_());
        }
    }

    // Exact decimal texts: optional minus, leading zeros, up to 40 digits, an optional point.
    std::string DecimalText()
    {
        std::string s = Pick(3) == 0 ? "-" : "";
        // Between 0 and 20 whole digits. The first digit is a zero one time in three.
        const std::size_t whole = Pick(20) + (Pick(4) == 0 ? 0 : 1);
        for (std::size_t k = 0; k < whole; ++k) s += static_cast<char>('0' + (k == 0 && Pick(3) == 0 ? 0 : Pick(10)));
        // A text with no whole digits always gets a point and at least one fraction digit, so it
        // is never "" or "-" (".5", "-.07"). A text with whole digits may end in a bare point,
        // such as "12.".
        if (whole == 0 || Pick(2) == 0) {
            s += '.';
            const std::size_t fraction = Pick(20) + (whole == 0 ? 1 : 0);
            for (std::size_t k = 0; k < fraction; ++k) s += static_cast<char>('0' + Pick(10));
        }
        return s;
    }

    // Dates from 0001-01-01 to 9999-12-31, a third exactly at midnight, some at whole seconds
    // and some a hair before the next millisecond.
    TDateTime DateTime()
    {
        // Whole days across the range of the comment above; the fraction added below picks the
        // time.
        const double day = -693593.0 + static_cast<double>(Pick(3652059));
        switch (Pick(4)) {
        case 0: return day;
        case 1: return day + static_cast<double>(Pick(86400)) / 86400.0;
        // Adds 0.9999 ms so the time lies just below the next millisecond, where truncating and
        // rounding differ.
        case 2: return day + (static_cast<double>(Pick(86400000)) + 0.9999) / 86400000.0;
        default: return day + static_cast<double>(Pick(86400000)) / 86400000.0;
        }
    }

    // n must not be zero.
    std::uint64_t Pick(std::uint64_t n) { return random_() % n; }

private:
    double Sign() { return Pick(2) == 0 ? 1.0 : -1.0; }

    std::mt19937_64 random_;
};

// A fixed seed makes a failure repeat on the next run.
constexpr std::uint64_t kSeed = 20261211;
constexpr int kValuesPerMask = 400;

// ---- Numbers ----------------------------------------------------------------------------------

std::vector<std::string> NumberMasks()
{
    // Column masks for decimals -1 (twenty '#'), 0, 1, 2, 3 and 7, with 3 flag bits each. Bit 1
    // ends the integer part in '0', bit 2 adds a parenthesized negative section, and bit 4 adds
    // grouping: 2 decimals with flags 7 give "#,###,##0.00;(#,###,##0.00)".
    std::vector<std::string> masks;
    // The masks of column formats: digits (-1 up to twenty), leading digit, parentheses, grouping.
    for (int digits : {-1, 0, 1, 2, 3, 7})
        for (int flags = 0; flags < 8; ++flags) {
            const std::string decimals = digits == -1 ? "." + std::string(20, '#') : digits > 0 ? "." + std::string(digits, '0') : "";
            std::string mask = std::string(flags & 4 ? "#,###,##" : "######") + (flags & 1 ? "0" : "#") + decimals;
            if (flags & 2) mask += ";(" + mask + ")";
            masks.push_back(mask);
        }
    // Hand-written masks: literals around and inside, quoted text, sections of their own for
    // negatives and zero, exponents, commas after the point, points and digits only after
    // the point, and empty sections.
    for (const char* mask : {"0.00", "#,##0.00;-#,##0.00;'zero'", "'$'#,##0.00' USD'", "\"<\"0.0\">\"", "#", "0", "",
                             ";;", "0;;", ";(0)", "0;-0;", "00000.0", "#,#", "x#.#x", ",0.0", "0.0,0", "0.00.0",
                             "#.###E+00", "0.0e-0", "0 0", "#.##%", ".00", "abc", "0;'minus'", "0.##;0.##;0.##",
                             "#,##0.########################", "%0'quoted", "0000000000000000000000000",
                             "#,##0.0000000000000000000000"})
        masks.push_back(mask);
    return masks;
}

TEST(Pictures, NumbersAsFormatFloatAndFormatDecimalWriteThem)
{
    Values values(kSeed);
    for (const NamedSettings& s : AllSettings()) {
        for (const std::string& mask : NumberMasks()) {
            SCOPED_TRACE("settings " + std::string(s.name) + ", mask \"" + mask + "\"");
            // Each picture is built once per mask and settings and then reused for every value.
            const TNumberPicture picture(mask, s.settings);
            for (int k = 0; k < kValuesPerMask; ++k) {
                const double value = values.Double();
                // The prefix checks that the picture appends and keeps what was already written.
                std::string out = "before|";
                picture.AppendFloat(out, value);
                char shown[40];
                // %.17g shows the value exactly, so a failure can be repeated.
                std::snprintf(shown, sizeof shown, "%.17g", value);
                ASSERT_EQ(out, "before|" + FormatFloat(mask, value, s.settings)) << "value " << shown;

                const std::string text = values.DecimalText();
                out = "before|";
                picture.AppendDecimal(out, text);
                ASSERT_EQ(out, "before|" + FormatDecimal(mask, text, s.settings)) << "text " << text;

                const std::int64_t whole = values.Int64();
                out = "before|";
                picture.AppendInteger(out, whole);
                // Whole numbers are compared through FormatDecimal of their decimal text, so the
                // int64 minimum is checked digit by digit.
                ASSERT_EQ(out, "before|" + FormatDecimal(mask, std::to_string(whole), s.settings)) << "whole " << whole;
            }
        }
    }
}

TEST(Pictures, NumbersOutsideTheUsualValues)
{
    struct Case {
        const char* mask;
        double value;
    };
    // NaN and the infinities, plus -0.004, which rounds to zero at two decimals, with a negative
    // section, a zero section and an empty zero section.
    const Case cases[] = {{"#,##0.00", std::numeric_limits<double>::quiet_NaN()},
                          {"#,##0.00", std::numeric_limits<double>::infinity()},
                          {"#,##0.00;(#,##0.00)", -std::numeric_limits<double>::infinity()},
                          {"0.00;(0.00)", -0.004},
                          {"0.00;(0.00);'nil'", -0.004},
                          {"0.00;(0.00);", -0.004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        std::string out;
        TNumberPicture(c.mask).AppendFloat(out, c.value);
        EXPECT_EQ(out, FormatFloat(c.mask, c.value));
    }
    // What is no decimal text raises as FormatDecimal does, and leaves what was written.
    for (const char* text : {"", "-", "1e5", "1.2.3", " 1", "abc", "0x10"}) {
        SCOPED_TRACE(text);
        std::string out = "kept";
        EXPECT_THROW(TNumberPicture("0.00").AppendDecimal(out, text), EConvertError);
        EXPECT_THROW(FormatDecimal("0.00", text), EConvertError);
        // The picture writes nothing before it finds that the text is bad.
        EXPECT_EQ(out, "kept");
    }
}

// ---- Dates ------------------------------------------------------------------------------------

TEST(Pictures, DatesAsTheTokenWalkWritesThem)
{
    // Every token, mixed case, quotes, an unterminated quote, repeated named tokens, and letters
    // that have no meaning.
    const char* const formats[] = {
        "c", "", "ddddd", "dddddd", "t", "tt", "yyyy-mm-dd hh:nn:ss.zzz", "d/m/yy h:n:s am/pm", "dddd, mmmm d 'at' h:mm a/p",
        "hh:mm", "h:m", "m", "mm mmm mmmm", "AMPM h", "\"q\"yyyy", "z zz zzz", "cc", "'unterminated", "xq", "ddd d dd",
        "H:NN AM/PM", "A/P h", "am/pm", "yy y yyy yyyyy", "hh 'h' nn", "c 'and' c", "dddddd dddddd", "ttt", "d\"",
        "mmmmm", "hhmm", "s ss", "a", "ampmampm"};
    Values values(kSeed + 1);
    for (const NamedSettings& s : AllSettings()) {
        for (const char* format : formats) {
            SCOPED_TRACE("settings " + std::string(s.name) + ", format \"" + format + "\"");
            const TDateTimePicture picture(format, s.settings);
            for (int k = 0; k < kValuesPerMask; ++k) {
                const TDateTime value = values.DateTime();
                std::string out = "before|";
                picture.Append(out, value);
                // Qualified, because rtl's FormatDateTime is also in scope; both the picture and
                // rtl's FormatDateTime must equal the walk.
                const std::string expected = walk::FormatDateTime(format, value, s.settings);
                ASSERT_EQ(out, "before|" + expected) << "value " << value;
                ASSERT_EQ(FormatDateTime(format, value, s.settings), expected) << "value " << value;
            }
        }
    }
}

// A format that names itself through the settings stops two levels deep, as the walk does.
TEST(Pictures, DatesOfFormatsThatNameThemselves)
{
    TFormatSettings s = TFormatSettings::UsEnglish();
    // Every named format names another one or itself: "ddddd-c" reaches ShortDateFormat again
    // through both tokens, and ShortTimeFormat "c" leads back to the date.
    s.ShortDateFormat = "ddddd-c";
    s.LongDateFormat = "dddddd!";
    s.LongTimeFormat = "tt:t";
    s.ShortTimeFormat = "c";
    // A leap day with a time part, so that c also writes the long time.
    const TDateTime value = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 7);
    for (const char* format : {"c", "ddddd", "dddddd", "t", "tt"}) {
        SCOPED_TRACE(format);
        std::string out;
        TDateTimePicture(format, s).Append(out, value);
        EXPECT_EQ(out, walk::FormatDateTime(format, value, s));
    }
}

}  // namespace

/*
 * Tests the rtl string and number helpers: ASCII and Unicode case mapping, three kinds of
 * comparison, trimming, 1-based search, replacement, quoting, integer and hex parsing and
 * printing, Format specifiers, and UTF-8 stepping, encoding and decoding. Most tests are tables,
 * and each row goes through several related functions so that they are checked against each other.
 * Examples are a comparison and its reverse, StrToInt with StrToIntDef and TryStrToInt, and
 * forward with backward stepping. Failure cases check the exact EConvertError message text as well
 * as the exception type.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace rtl;

namespace {

// The comparison functions only promise a sign, not a size, so a result such as 32 becomes 1. The
// tables can then hold -1, 0 or 1, and the reversed check can simply negate them.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

TEST(SysUtilsCase, AsciiRulesLeaveOtherLettersAlone)
{
    // UpperCase and LowerCase touch ASCII letters only, so é and É pass through unchanged. The
    // Ansi forms also map them.
    EXPECT_EQ(UpperCase("true é_z"), "TRUE é_Z");
    EXPECT_EQ(LowerCase("TRUE É_Z"), "true É_z");
    EXPECT_EQ(AnsiUpperCase("true é_z"), "TRUE É_Z");
    EXPECT_EQ(AnsiLowerCase("TRUE É_Z"), "true é_z");
    // The full Unicode mapping can change the character count: ß becomes the two letters "SS".
    EXPECT_EQ(AnsiUpperCase("straße"), "STRASSE");
    // Bytes that are not UTF-8 survive the Unicode conversion unchanged.
    EXPECT_EQ(AnsiUpperCase("a\xFF" "b\xC3"), "A\xFF" "B\xC3");
}

// The in-place form keeps every byte offset: a character whose upper case would take a
// different number of bytes stays as it is.
TEST(SysUtilsCase, SameLengthUpperCaseKeepsOffsets)
{
    // Each pair is an input and the text expected after the in-place call.
    const std::pair<std::string, std::string> cases[] = {
        {"true é_z", "TRUE É_Z"},
        {"straße", "STRAßE"},           // "SS" would be longer
        {"\u0131\u017F", "\u0131\u017F"},  // dotless i and long s would shrink to ASCII
        {"\u24D0\U00010428", "\u24B6\U00010400"},  // three- and four-byte letters
        {"a\xFF" "b\xC3", "A\xFF" "B\xC3"},  // bytes that are not UTF-8 kept
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // The call changes its argument, so each case works on a copy.
        std::string s = in;
        AnsiUpperCaseSameLength(s);
        EXPECT_EQ(s, out) << in;
    }
}

TEST(SysUtilsCompare, CharacterCodeOrder)
{
    // str is the expected sign of the case-sensitive byte comparison. text is for the ASCII
    // case-insensitive one, and ansiText for the Unicode case-insensitive one.
    struct Case {
        const char* a;
        const char* b;
        int str, text, ansiText;
    };
    // For "abc" against "ABC", 'a' is 0x61 and 'A' is 0x41, so the case-sensitive sign is 1, while
    // both case-insensitive forms give 0.
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0},
        {"abc", "ABC", 1, 0, 0},
        {"a", "B", 1, -1, -1},
        {"a", "_", 1, -1, -1},  // letters compare upper-cased, and "A" < "_"
        {"ab", "abc", -1, -1, -1},
        {"", "a", -1, -1, -1},
        {"é", "É", 1, 1, 0},    // only the Unicode comparison folds é
        {"é", "f", 1, 1, 1},    // by code point, not by a locale's alphabet
        {"Z", "é", -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(CompareStr(c.a, c.b)), c.str);
        EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.text);
        EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.ansiText);
        // Swapping the arguments must negate the sign, or a sort built on these would be
        // inconsistent.
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.text);
        EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.ansiText);
        // The equality helpers must agree with their compare counterparts returning zero.
        EXPECT_EQ(SameText(c.a, c.b), c.text == 0);
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.ansiText == 0);
    }
}

TEST(SysUtilsTrim, RemovesBlanksAndControlCharacters)
{
    // Both ends lose blanks, tabs and line ends, while the blank between the letters is kept.
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft(" \t a b \r\n"), "a b \r\n");
    EXPECT_EQ(TrimRight(" \t a b \r\n"), " \t a b");
    // Bytes below the space count as trimmable, so a text of only control bytes trims to empty.
    EXPECT_EQ(Trim(" \x01\x1f "), "");
    // The bytes of é are above 0x7F and are never trimmed.
    EXPECT_EQ(Trim(" é "), "é");
}

TEST(SysUtilsPos, OneBasedAndZeroWhenAbsent)
{
    // Positions are 1-based, so "b" in "abc" is 2, and 0 means not found. An empty pattern also
    // gives 0.
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    // The third argument is a 1-based start: searching "abab" from 2 skips the first "ab" and
    // finds the second at 3.
    EXPECT_EQ(Pos("ab", "abab", 2), 3);
    // Offset 5 is past the last byte of the 4-byte text, and offset 0 is below the first, so both
    // give 0.
    EXPECT_EQ(Pos("ab", "abab", 5), 0);
    EXPECT_EQ(Pos("ab", "abab", 0), 0);
}

TEST(SysUtilsStringReplace, FlagsAndTermination)
{
    struct Case {
        const char* s;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* want;
    };
    // Without rfReplaceAll only the first match changes. Scanning resumes after the inserted text,
    // so ";" inside ";;" is not matched again. In "aaa", matches do not overlap: "aa" at the start
    // becomes "b" and the lone "a" is left. rfIgnoreCase folds É as well as ASCII.
    const Case cases[] = {
        {"aXbXc", "X", "--", {}, "a--bXc"},
        {"aXbXc", "X", "--", {rfReplaceAll}, "a--b--c"},
        {"aXbXc", "x", "-", {rfReplaceAll}, "aXbXc"},
        {"Hello hello", "HELLO", "x", {rfReplaceAll, rfIgnoreCase}, "x x"},
        {"Hello hello", "HELLO", "x", {rfIgnoreCase}, "x hello"},
        {"ÉCOLE école", "école", "x", {rfReplaceAll, rfIgnoreCase}, "x x"},
        {";a;", ";", ";;", {rfReplaceAll}, ";;a;;"},  // a replacement holding the pattern
        {"abc", "", "x", {rfReplaceAll}, "abc"},
        {"aaa", "aa", "b", {rfReplaceAll}, "ba"},
        {"", "a", "b", {rfReplaceAll}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(StringReplace(c.s, c.from, c.to, c.flags), c.want);
    }
}

TEST(SysUtilsQuoting, QuoteAndDequote)
{
    // The text is wrapped in the quote character, and each quote inside is doubled.
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

    // pos is the 0-based index of the opening quote. Afterwards it is 8, just past the closing
    // quote at 7, and the doubled quote reads back as one.
    std::size_t pos = 2;
    EXPECT_EQ(AnsiExtractQuotedStr("x \"a\"\"b\" y", pos, '"'), "a\"b");
    EXPECT_EQ(pos, 8u);
    pos = 0;
    // When the character at pos is not the quote, the result is empty and pos does not move.
    EXPECT_EQ(AnsiExtractQuotedStr("abc", pos, '"'), "");
    EXPECT_EQ(pos, 0u);
    // An unterminated quoted text keeps every character up to the end.
    pos = 0;
    EXPECT_EQ(AnsiExtractQuotedStr("\"abc", pos, '"'), "abc");
    // With no closing quote, pos ends at the text's length.
    EXPECT_EQ(pos, 4u);
}

TEST(SysUtilsIntegers, StrToIntAcceptsDecimalAndHexTexts)
{
    struct Case {
        const char* text;
        int want;
    };
    // A leading blank, a sign and leading zeros are accepted. "$", "0x" and "X" introduce hex,
    // read as a 32-bit pattern, so "$FFFFFFFF" is -1 and "$80000000" is the int minimum. A sign
    // before "$" negates the hex value.
    const Case cases[] = {
        {"0", 0},           {"123", 123},          {"-123", -123},        {"+7", 7},
        {"  42", 42},       {"007", 7},            {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$FF", 255},       {"$ff", 255},          {"0x1A", 26},          {"X10", 16},
        {"$FFFFFFFF", -1},  {"$80000000", std::numeric_limits<int>::min()},
        {"-$10", -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.want);
        // StrToIntDef gives the parsed value and falls back to 99 only on failure.
        EXPECT_EQ(StrToIntDef(c.text, 99), c.want);
    }
}

TEST(SysUtilsIntegers, StrToIntRaisesConversionErrorForBadTextAndOverflow)
{
    // These cover trailing or tab blanks and text after the digits. They also cover decimals out
    // of int range, hex wider than 32 bits, a prefix or sign with no digits, and a sign placed
    // after "$".
    const char* bad[] = {"",    " ",   "12 ",  "1.5",         "abc",         "2147483648",
                         "-2147483649", "99999999999", "$",   "-",    "$100000000", "1e3",
                         "\t1", "1-",  "--1",  "$-1",        "0x",          "12abc"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            StrToInt(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
        EXPECT_EQ(StrToIntDef(text, -7), -7);
        // TryStrToInt must leave its output untouched on failure, so v starts at a value no case
        // parses to.
        int v = 5;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 5);
    }
}

TEST(SysUtilsIntegers, SixtyFourBitTexts)
{
    const auto parse = [](std::string_view text) {
        // v starts at 5 so that a reported success which writes nothing would still be caught.
        std::int64_t v = 5;
        EXPECT_TRUE(TryStrToInt64(text, v)) << text;
        return v;
    };
    EXPECT_EQ(parse("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parse("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse("2147483648"), 2147483648LL);
    // Sixteen hex digits all set read as -1. The 17-digit "$10000000000000000" below overflows.
    EXPECT_EQ(parse("$FFFFFFFFFFFFFFFF"), -1);
    for (const char* text : {"9223372036854775808", "$10000000000000000"}) {
        std::int64_t v = 5;
        EXPECT_FALSE(TryStrToInt64(text, v)) << text;
        EXPECT_EQ(v, 5) << text;
    }
    EXPECT_EQ(IntToStr(-5), "-5");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(SysUtilsIntegers, HexTexts)
{
    // The second argument is a minimum digit count: 255 pads to "00FF" and is never cut, so
    // 0x12345 with 2 still gives five digits.
    EXPECT_EQ(IntToHex(255, 2), "FF");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
    // The width of a negative value follows the argument type: 8 digits for int, 16 for int64.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(std::uint32_t{0x00FF8000}, 8), "00FF8000");

    // HexToInt takes bare digits only, with no prefix, sign or blank, and at most eight of them.
    // "FFFFFFFF" wraps to -1.
    EXPECT_EQ(HexToInt("ff"), 255);
    EXPECT_EQ(HexToInt("00FF8000"), 0xFF8000);
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    for (const char* text : {"", "G", "-1", "$1", "0x1", " 1", "100000000"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(HexToInt(text), EConvertError);
    }
}

TEST(SysUtilsFormat, Specifiers)
{
    struct Case {
        std::string got;
        const char* want;
    };
    // %x is lower case and %X upper case. Precision pads digits with zeros after any sign, so -5
    // with .3 gives "-005". Width pads on the left, or on the right with "-". A %f without
    // precision gives two decimals. %d prints 4294967295u as unsigned. %s precision and width
    // count characters, not bytes: "hé" keeps its two-byte é. Arguments beyond the specifiers are
    // ignored.
    const Case cases[] = {
        {Format("%s_%d", "name", 2), "name_2"},
        {Format("%2.2x%2.2x%2.2x", 255, 0, 128), "ff0080"},
        {Format("%.6x", 0xABC), "000abc"},
        {Format("%X", 255), "FF"},
        {Format("%x", -1), "ffffffff"},
        {Format("%x", std::int64_t{-1}), "ffffffffffffffff"},
        {Format("%d", 4294967295u), "4294967295"},
        {Format("%d", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Format("%.3d", -5), "-005"},
        {Format("%5d|", 42), "   42|"},
        {Format("%-5d|", 42), "42   |"},
        {Format("%.2f", 3.14159), "3.14"},
        {Format("%f", 2), "2.00"},
        {Format("%.1f", -0.25f), "-0.2"},
        {Format("%.3f", 1e6), "1000000.000"},
        {Format("%s", 'a'), "a"},
        {Format("%s|%s", std::string("x"), std::string_view("y")), "x|y"},
        {Format("%.2s", "héllo"), "hé"},
        {Format("%4s", "é"), "   é"},
        {Format("%-3s|", "ab"), "ab |"},
        {Format("100%%"), "100%"},
        {Format("%d records are exported!", 12), "12 records are exported!"},
        {Format("%d", 1, 2), "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SysUtilsFormat, BadSpecifiersRaiseConversionErrors)
{
    // The lambda returns the exception text, or "no exception", so a missing throw shows up as a
    // readable mismatch.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const EConvertError& e) {
            return e.Message();
        }
        return "no exception";
    };
    // Each message quotes the specifier as far as it was read. A lone trailing "%" and a width
    // with no letter also raise.
    EXPECT_EQ(message([] { Format("%d", "x"); }), "Format '%d' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%s", 1); }), "Format '%s' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%x", 1.5); }), "Format '%x' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%d %d", 1); }), "No argument for format '%d'");
    EXPECT_EQ(message([] { Format("%q", 1); }), "Format '%q' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("50%", 1); }), "Format '%' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%5", 1); }), "Format '%5' invalid or incompatible with argument");
}

TEST(SysUtilsUtf8, SequenceLengthsAndCounts)
{
    // The length is read from the lead byte alone. Continuation bytes, 0xC0 and 0xFF each count as
    // one-byte characters.
    EXPECT_EQ(Utf8SeqLen('a'), 1);
    EXPECT_EQ(Utf8SeqLen(0xC3), 2);
    EXPECT_EQ(Utf8SeqLen(0xE2), 3);
    EXPECT_EQ(Utf8SeqLen(0xF0), 4);
    EXPECT_EQ(Utf8SeqLen(0x80), 1);  // continuation byte
    EXPECT_EQ(Utf8SeqLen(0xC0), 1);  // never valid
    EXPECT_EQ(Utf8SeqLen(0xFF), 1);

    const std::string s = "aé€😀";  // 1 + 2 + 3 + 4 bytes
    EXPECT_EQ(Utf8CharCount(s), 4u);
    std::vector<std::size_t> starts;
    // Stepping from 0 visits each character start once: 0, 1, 3, 6 for 1, 2, 3 and 4-byte
    // characters.
    for (std::size_t p = 0; p < s.size(); p = Utf8NextCharStart(s, p)) starts.push_back(p);
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 3, 6}));
    // Stepping back from the end lands on the emoji's start. At 0 stepping back stays at 0, and at
    // the end stepping forward stays at the end.
    EXPECT_EQ(Utf8PrevCharStart(s, s.size()), 6u);
    EXPECT_EQ(Utf8PrevCharStart(s, 6), 3u);
    EXPECT_EQ(Utf8PrevCharStart(s, 1), 0u);
    EXPECT_EQ(Utf8PrevCharStart(s, 0), 0u);
    EXPECT_EQ(Utf8NextCharStart(s, s.size()), s.size());
    EXPECT_TRUE(IsValidUtf8(s));
}

// The encoder at the edges of each length and of what UTF-8 may hold: every form it writes
// decodes back to the code point, and what UTF-8 cannot hold is written as U+FFFD.
TEST(SysUtilsUtf8, EncoderEdges)
{
    struct Case {
        char32_t c;
        std::string utf8;
    };
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},   // a surrogate
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // past the last code point
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(Utf8Of(c.c), c.utf8);
        // AppendUtf8 must add exactly the bytes Utf8Of returns after the existing text.
        std::string appended = "x";
        AppendUtf8(appended, c.c);
        EXPECT_EQ(appended, "x" + c.utf8);
        EXPECT_TRUE(IsValidUtf8(c.utf8));
        // Decoding gives the code point back, except for surrogates and values above 0x10FFFF,
        // which the encoder wrote as U+FFFD.
        EXPECT_EQ(Utf8CodePointAt(c.utf8, 0), IsUnicodeScalar(c.c) ? c.c : char32_t{0xFFFD});
    }
}

TEST(SysUtilsUtf8, CharStartAtSnapsInsideASequenceBackToItsStart)
{
    const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, emoji: 0, 1, 3, 6
    // Each byte offset maps to the start of the character holding it: offsets 1-2 to 1, 3-5 to 3,
    // 6-9 to 6, and the end offset 10 to itself.
    const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10};
    for (std::size_t pos = 0; pos <= s.size(); ++pos) EXPECT_EQ(Utf8CharStartAt(s, pos), expected[pos]) << pos;
    // An offset past the end is clamped to the text's size.
    EXPECT_EQ(Utf8CharStartAt(s, 99), s.size());
    // Continuation bytes with no lead that reaches them are characters of their own.
    const std::string stray = "a\xA9\xA9";
    // Offset 2 is a second 0xA9 that no lead byte reaches, so it is its own start.
    EXPECT_EQ(Utf8CharStartAt(stray, 2), 2u);
}

TEST(SysUtilsUtf8, InvalidBytesAreSingleCharactersAndSteppingAgreesBothWays)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t chars;
        std::size_t units;  // UTF-16 code units
        std::u32string points;
    };
    // Each byte of a broken sequence is one character decoding to U+FFFD. For example, the
    // truncated "\xE2\x82" gives two, and "\xE2(\xA1" keeps "(" between two of them. A 4-byte
    // character takes two UTF-16 units; invalid bytes take one each.
    const Case cases[] = {
        {"stray byte", "a\xFF" "b", 3, 3, U"a\uFFFDb"},
        {"truncated", "a\xE2\x82", 3, 3, U"a\uFFFD\uFFFD"},
        {"truncated 4-byte at the end", "a\xF0\x9F\x98", 4, 4, U"a\uFFFD\uFFFD\uFFFD"},
        {"overlong", "\xC0\xAF", 2, 2, U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", 3, 3, U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4, 4, U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lone continuations", "\xC3\xA9\xA9\xA9", 3, 3, U"\u00E9\uFFFD\uFFFD"},
        {"stray continuation first", "\x80" "a", 2, 2, U"\uFFFDa"},
        {"bad continuation", "\xE2(\xA1", 3, 3, U"\uFFFD(\uFFFD"},
        {"valid ASCII", "abc", 3, 3, U"abc"},
        {"valid 2-byte", "\xC3\xA9", 1, 1, U"\u00E9"},
        {"valid 3-byte", "\xE2\x82\xAC", 1, 1, U"\u20AC"},
        {"valid 4-byte", "\xF0\x9F\x98\x80", 1, 2, U"\U0001F600"},
        {"valid mix", "x€y😀", 4, 5, U"x\u20ACy\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8CharCount(c.text), c.chars);
        EXPECT_EQ(Utf16Length(c.text), c.units);
        std::vector<std::size_t> forward, backward;
        std::u32string points;
        for (std::size_t p = 0; p < c.text.size(); p = Utf8NextCharStart(c.text, p)) {
            forward.push_back(p);
            points += Utf8CodePointAt(c.text, p);
        }
        EXPECT_TRUE(points == c.points);
        // Stepping back from the end and prepending each start must rebuild the forward list, even
        // through invalid bytes.
        for (std::size_t p = c.text.size(); p > 0;) {
            p = Utf8PrevCharStart(c.text, p);
            backward.insert(backward.begin(), p);
        }
        EXPECT_EQ(forward, backward);
        // Only the cases whose name starts with "valid " are expected to pass validation.
        EXPECT_EQ(IsValidUtf8(c.text), std::string(c.name).starts_with("valid "));
    }
}

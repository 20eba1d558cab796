/*
 * Implements TVariant's conversions and the order of values used for locating and sorting.
 * Decimals stay as text: FromDecimal is the one place that builds canonical decimal text, with an
 * optional "-", no "+", no leading zeros and no negative zero. Split, CompareMagnitude and
 * DecimalToInt64 read that form digit by digit, and KindOf ranks NaN and the infinities around the
 * numbers. CompareVariants looks at the first value's kind and converts the second to it. When a
 * conversion throws an rtl::Exception, it compares both values as display texts instead.
 */
#include "platform/db/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/rtl/Formatting.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

using rtl::IsDigit;

// Splits canonical decimal text into sign, integer digits and fraction digits.
struct DecimalParts {
    bool negative = false;
    // Both views point into the text given to Split, which must outlive them; fraction stays empty
    // when there is no '.', so "7" and "7." split alike.
    std::string_view whole;
    std::string_view fraction;
};

// Takes off one leading '-' and cuts at the first '.', checking nothing else, so callers pass text
// that KindOf has found a Number or that FromDecimal has built. Example: "-12.50" gives negative,
// whole "12" and fraction "50".
DecimalParts Split(std::string_view text)
{
    DecimalParts p;
    if (!text.empty() && text[0] == '-') {
        p.negative = true;
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    p.whole = text.substr(0, dot);
    if (dot != std::string_view::npos) p.fraction = text.substr(dot + 1);
    return p;
}

// Decimal columns can hold what is no number: PostgreSQL's NaN, Infinity and -Infinity. They
// keep the server's text; these rank them as the server orders them, around the numbers.
enum class DecimalKind { MinusInfinity, Number, PlusInfinity, NotANumber };

// A Number is an optional '-' and then digits with at most one '.', with at least one digit: "-.5"
// and "3." are numbers, while ".", "-" and "1.2.3" are not. Any other text is an infinity only
// when rtl::SameText matches one of the words tested below. Every remaining text, the empty one
// included, ranks as NaN.
DecimalKind KindOf(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    bool any = false;
    bool dot = false;
    bool number = !digits.empty();
    for (char c : digits) {
        if (IsDigit(c)) {
            any = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            number = false;
            break;
        }
    }
    if (number && any) return DecimalKind::Number;
    if (rtl::SameText(text, "Infinity") || rtl::SameText(text, "+Infinity") || rtl::SameText(text, "inf"))
        return DecimalKind::PlusInfinity;
    if (rtl::SameText(text, "-Infinity") || rtl::SameText(text, "-inf")) return DecimalKind::MinusInfinity;
    return DecimalKind::NotANumber;
}

// True for "0", "0.000" and "-0.0" alike, since Split holds the sign apart; with no digits at all
// it is also true.
bool IsZero(const DecimalParts& p)
{
    for (char c : p.whole)
        if (c != '0') return false;
    for (char c : p.fraction)
        if (c != '0') return false;
    return true;
}

// Magnitude comparison of two unsigned decimals.
int CompareMagnitude(const DecimalParts& a, const DecimalParts& b)
{
    // Needs wholes without leading zeros, so a longer whole is the larger number and wholes of
    // equal length compare as text. Fractions compare digit by digit, the shorter one padded with
    // '0', so "1.5" equals "1.50" and "0.45" is below "0.5".
    if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole); c != 0) return c < 0 ? -1 : 1;
    const std::size_t n = std::max(a.fraction.size(), b.fraction.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = i < a.fraction.size() ? a.fraction[i] : '0';
        const char y = i < b.fraction.size() ? b.fraction[i] : '0';
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Replaces only the first '.' with the whole separator string, since a decimal text has at most
// one; AsString uses it for display, and AsDecimalText turns the separator back.
std::string WithSeparator(std::string text)
{
    const std::string& sep = rtl::FormatSettings().DecimalSeparator;
    if (sep != ".") {
        const auto dot = text.find('.');
        if (dot != std::string::npos) text.replace(dot, 1, sep);
    }
    return text;
}

// Rounds a decimal to the nearest integer, ties to even, as the class library converts
// numbers to integers. False when it does not fit 64 bits.
bool DecimalToInt64(std::string_view text, std::int64_t& value)
{
    // NaN and the infinities fail here; AsInt64 then asks KindOf again to tell them apart from an
    // overflow.
    if (KindOf(text) != DecimalKind::Number) return false;
    const DecimalParts p = Split(text);
    // Magnitude as unsigned, with one more unit when rounding up.
    std::uint64_t magnitude = 0;
    for (char c : p.whole) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Checks before multiplying that magnitude * 10 + digit stays within 64 unsigned bits, so
        // a whole above 18446744073709551615 fails here instead of wrapping.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    bool roundUp = false;
    if (!p.fraction.empty()) {
        const char first = p.fraction[0];
        // Whether any digit after the first fraction digit is non-zero: "2.50" is an exact tie,
        // "2.501" lies above it.
        const bool restNonZero = p.fraction.find_first_not_of('0', 1) != std::string_view::npos;
        // Example: 2.5 gives 2, 3.5 gives 4 and 2.51 gives 3. The sign plays no part in the
        // choice, so -2.5 gives -2.
        if (first > '5' || (first == '5' && restNonZero))
            roundUp = true;
        else if (first == '5')
            roundUp = (magnitude % 2) == 1;
    }
    if (roundUp) {
        // The extra unit cannot be added to the largest uint64; a number that large is beyond any
        // int64 anyway.
        if (magnitude == std::numeric_limits<std::uint64_t>::max()) return false;
        ++magnitude;
    }
    // A negative magnitude may reach 2^63, since -9223372036854775808 fits in int64 while
    // +9223372036854775808 does not.
    const std::uint64_t limit = p.negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit) return false;
    // 0 - magnitude is taken modulo 2^64, so casting it back gives -magnitude, including the int64
    // minimum for a magnitude of 2^63.
    value = p.negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// Rounds first, so the range test looks at the integer actually returned, not at the double before
// rounding.
bool DoubleToInt64(double d, std::int64_t& value)
{
    if (!std::isfinite(d)) return false;
    const double r = std::nearbyint(d);  // ties to even under the default rounding mode
    // The bounds -2^63 and 2^63 are exact doubles; 2^63 itself is refused because int64 tops out
    // one below it.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    value = static_cast<std::int64_t>(r);
    return true;
}

}  // namespace

// A date is held in float_ like a Float, and only the kind tells the two apart, so AsFloat and
// AsDateTime give the same number for both.
TVariant TVariant::FromDateTime(rtl::TDateTime value)
{
    TVariant v;
    v.type_ = TVarType::DateTime;
    v.float_ = value;
    return v;
}

TVariant TVariant::FromDecimal(std::string_view text)
{
    // Only spaces are trimmed, not tabs or other blanks; a tab makes the text fail below.
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    std::string_view whole = s.substr(0, i);
    std::string_view fraction;
    if (i < s.size() && s[i] == '.') {
        const std::size_t start = ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
        fraction = s.substr(start, i - start);
    }
    // Refuses any character left over (a second '.', an exponent, a tab) and any text with no
    // digit at all. Example: ".5" and "5." pass, while "." and "" do not.
    if (i != s.size() || digits == 0)
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid BCD value");
    while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
    std::string canonical;
    canonical.reserve(whole.size() + fraction.size() + 2);
    // An empty whole (".5") becomes "0", and the loop above keeps a single zero of "000". Example:
    // "007.50" gives "7.50", with the trailing fraction zeros kept.
    canonical.append(whole.empty() ? std::string_view("0") : whole);
    if (!fraction.empty()) canonical.append(".").append(fraction);
    // A negative zero is written without its sign, so "-0.00" becomes "0.00"; it then equals
    // "0.00" both as text and by CompareDecimalText.
    if (negative && !IsZero(Split(canonical))) canonical.insert(canonical.begin(), '-');
    TVariant v;
    v.type_ = TVarType::Decimal;
    v.text_ = std::move(canonical);
    return v;
}

void TVariant::AssignText(TVarType kind, std::string_view text)
{
    if (kind != TVarType::String && kind != TVarType::Bytes && kind != TVarType::Decimal)
        throw std::logic_error("TVariant::AssignText: not a kind of text");
    // int_ and float_ are cleared so the object holds only the new value's state, just as
    // AssignInteger and AssignFloat clear the text.
    type_ = kind;
    int_ = 0;
    float_ = 0;
    // A text that fits goes into the room there is; one that does not is made anew, which
    // costs less than growing the old room (a fresh value has none to keep).
    if (text.size() <= text_.capacity())
        text_.assign(text);
    else
        text_ = std::string(text);
}

// Bytes share text_ with strings. Conversions to booleans, numbers and dates refuse them through
// CannotConvert, while AsString hands back the raw bytes.
TVariant TVariant::FromBytes(std::string bytes)
{
    TVariant v;
    v.type_ = TVarType::Bytes;
    v.text_ = std::move(bytes);
    return v;
}

// These are the class library's names, used in EVariantError messages; "Unknown" is only for a
// value outside the enumeration.
std::string TVariant::TypeName() const
{
    switch (type_) {
    case TVarType::Null: return "Null";
    case TVarType::Boolean: return "Boolean";
    case TVarType::Integer: return "Int64";
    case TVarType::Float: return "Double";
    case TVarType::Decimal: return "FMTBcd";
    case TVarType::DateTime: return "Date";
    case TVarType::String: return "String";
    case TVarType::Bytes: return "Array of Byte";
    }
    return "Unknown";
}

void TVariant::CannotConvert(const char* target) const
{
    throw EVariantError("Could not convert variant of type (" + TypeName() + ") into type (" + target + ")");
}

bool TVariant::AsBoolean() const
{
    switch (type_) {
    case TVarType::Boolean:
    case TVarType::Integer: return int_ != 0;
    case TVarType::Float:
    case TVarType::DateTime: return float_ != 0;
    case TVarType::Decimal: return !IsZero(Split(text_));
    // A string is read by name (True or False, matched by SameText) or else by its number, so
    // "0.0" is false and "2" is true. Any other text raises EConvertError.
    case TVarType::String: {
        if (rtl::SameText(text_, "True")) return true;
        if (rtl::SameText(text_, "False")) return false;
        double d = 0;
        if (rtl::TryStrToFloat(text_, d)) return d != 0;
        throw rtl::EConvertError("'" + text_ + "' is not a valid boolean value");
    }
    // Null and bytes have no boolean value and reach CannotConvert after the switch.
    case TVarType::Null:
    case TVarType::Bytes: break;
    }
    CannotConvert("Boolean");
}

std::int64_t TVariant::AsInt64() const
{
    std::int64_t value = 0;
    switch (type_) {
    case TVarType::Boolean:
    case TVarType::Integer: return int_;
    case TVarType::Float:
    case TVarType::DateTime:
        // Floats and dates round to the nearest integer, ties to even: 2.5 gives 2, -1.5 gives -2.
        if (DoubleToInt64(float_, value)) return value;
        throw rtl::EConvertError("Integer overflow");
    case TVarType::Decimal:
        // A NaN or infinity decimal is reported as not an integer; a finite decimal that fails
        // here must be out of range.
        if (DecimalToInt64(text_, value)) return value;
        if (KindOf(text_) != DecimalKind::Number)
            throw rtl::EConvertError("'" + text_ + "' is not a valid integer value");
        throw rtl::EConvertError("Integer overflow");
    case TVarType::String: {
        // An integral text converts directly; otherwise the text goes through a double and is
        // rounded, so "2.5" gives 2.
        if (rtl::TryStrToInt64(text_, value)) return value;
        double d = 0;
        if (rtl::TryStrToFloat(text_, d) && DoubleToInt64(d, value)) return value;
        throw rtl::EConvertError("'" + text_ + "' is not a valid integer value");
    }
    case TVarType::Null:
    case TVarType::Bytes: break;
    }
    CannotConvert("Int64");
}

// Goes through AsInt64, so rounding and text reading are the same, then refuses anything outside
// int: 3000000000 overflows here but not in AsInt64.
int TVariant::AsInteger() const
{
    const std::int64_t v = AsInt64();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw rtl::EConvertError("Integer overflow");
    return static_cast<int>(v);
}

double TVariant::AsFloat() const
{
    switch (type_) {
    case TVarType::Boolean:
    case TVarType::Integer: return static_cast<double>(int_);
    case TVarType::Float:
    case TVarType::DateTime: return float_;
    case TVarType::Decimal: {
        double d = 0;
        // from_chars reads with '.' whatever the format settings are; a text it cannot read leaves
        // d at 0.
        std::from_chars(text_.data(), text_.data() + text_.size(), d);
        return d;
    }
    // Strings go through StrToFloat, so they follow the process-wide format settings and raise on
    // bad text.
    case TVarType::String: return rtl::StrToFloat(text_);
    case TVarType::Null:
    case TVarType::Bytes: break;
    }
    CannotConvert("Double");
}

std::string TVariant::AsDecimalText() const
{
    switch (type_) {
    case TVarType::Decimal:
        if (KindOf(text_) != DecimalKind::Number) throw rtl::EConvertError("'" + text_ + "' is not a valid BCD value");
        return text_;
    case TVarType::Boolean:
    // Booleans give "1" or "0".
    case TVarType::Integer: return std::to_string(int_);
    case TVarType::Float:
    case TVarType::DateTime: {
        if (!std::isfinite(float_)) CannotConvert("FMTBcd");
        // Room for every digit of the largest (309 before the point) and the smallest double
        // (326 after it) in fixed notation.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, float_, std::chars_format::fixed);
        if (r.ec != std::errc()) CannotConvert("FMTBcd");
        // to_chars in fixed notation writes the shortest digits that read back to the same double,
        // e.g. 0.1 as "0.1" and 1e20 as "100000000000000000000". FromDecimal then drops the "-" of
        // a negative zero.
        return FromDecimal(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf))).text_;
    }
    case TVarType::String: {
        std::string s = text_;
        // A text in the user's format ("1,5" where the separator is ",") has its first separator
        // turned back to "." first; a text with two separators is then refused by FromDecimal.
        const std::string& sep = rtl::FormatSettings().DecimalSeparator;
        if (sep != ".")
            if (const auto p = s.find(sep); p != std::string::npos) s.replace(p, sep.size(), ".");
        return FromDecimal(s).text_;
    }
    case TVarType::Null:
    case TVarType::Bytes: break;
    }
    CannotConvert("FMTBcd");
}

rtl::TDateTime TVariant::AsDateTime() const
{
    switch (type_) {
    case TVarType::DateTime:
    case TVarType::Float: return float_;
    // Integers and decimals are read as TDateTime numbers; booleans are refused here, unlike in
    // AsFloat.
    case TVarType::Integer: return static_cast<double>(int_);
    case TVarType::Decimal: return AsFloat();
    case TVarType::String: return rtl::StrToDateTime(text_);
    case TVarType::Null:
    case TVarType::Boolean:
    case TVarType::Bytes: break;
    }
    CannotConvert("Date");
}

std::string TVariant::AsString() &&
{
    // The text is moved out and this variant keeps its kind with a moved-from text, so use this
    // only on a value about to be dropped.
    if (type_ == TVarType::String || type_ == TVarType::Bytes) return std::move(text_);
    return static_cast<const TVariant&>(*this).AsString();
}

// Decimals show the locale's separator and floats and dates the process-wide format, so this is
// display text; AsDecimalText gives the exact form.
std::string TVariant::AsString() const&
{
    switch (type_) {
    case TVarType::Null: return {};
    case TVarType::Boolean: return int_ != 0 ? "True" : "False";
    case TVarType::Integer: return std::to_string(int_);
    case TVarType::Float: return rtl::FloatToStr(float_);
    case TVarType::Decimal: return WithSeparator(text_);
    case TVarType::DateTime: return rtl::DateTimeToStr(float_);
    case TVarType::String:
    case TVarType::Bytes: return text_;
    }
    return {};
}

bool operator==(const TVariant& a, const TVariant& b)
{
    // Values of different kinds are never equal, not even Integer 1 and Float 1.0.
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
    case TVarType::Null: return true;
    case TVarType::Boolean:
    case TVarType::Integer: return a.int_ == b.int_;
    case TVarType::Float:
    case TVarType::DateTime: return a.float_ == b.float_;
    // Decimals compare by value, so "1.5" equals "1.50", and two NaN decimals are equal; a Float
    // NaN, compared with ==, is unequal to itself.
    case TVarType::Decimal: return CompareDecimalText(a.text_, b.text_) == 0;
    case TVarType::String:
    case TVarType::Bytes: return a.text_ == b.text_;
    }
    return false;
}

int CompareDecimalText(std::string_view a, std::string_view b)
{
    const DecimalKind ka = KindOf(a);
    const DecimalKind kb = KindOf(b);
    // Kinds rank in enum order (MinusInfinity, Number, PlusInfinity, NotANumber), so "-inf" < "5"
    // < "Infinity" < "NaN".
    if (ka != kb) return ka < kb ? -1 : 1;
    // Two infinities of the same sign, or two NaN texts, are equal however they are spelled.
    if (ka != DecimalKind::Number) return 0;
    const DecimalParts x = Split(a);
    const DecimalParts y = Split(b);
    // A minus zero counts as positive, so "-0" equals "0".
    const bool xn = x.negative && !IsZero(x);
    const bool yn = y.negative && !IsZero(y);
    if (xn != yn) return xn ? -1 : 1;
    const int c = CompareMagnitude(x, y);
    // When both are negative the larger magnitude is the smaller number: -3 comes before -2.
    return xn ? -c : c;
}

namespace {

// A number's exact text; a decimal's own text, which may be NaN or an infinity.
std::string DecimalTextOf(const TVariant& v) { return v.Type() == TVarType::Decimal ? v.Text() : v.AsDecimalText(); }

// Uses only <, so a NaN double compares as 0 (equal) against anything.
template <class T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareTexts(const std::string& a, const std::string& b, bool caseInsensitive)
{
    if (caseInsensitive) {
        // The result is normalised to -1, 0 or 1 on both paths.
        const int c = rtl::AnsiCompareText(a, b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An integer against another value: exactly against integers and exact numbers (a text reads
// as one), else as floating-point numbers.
int CompareInteger(const TVariant& a, const TVariant& b)
{
    // Booleans read as 0 or 1 here.
    if (b.Type() == TVarType::Integer || b.Type() == TVarType::Boolean) return Sign(a.AsInt64(), b.AsInt64());
    // A string that is no decimal number makes AsDecimalText throw, and CompareVariants then
    // compares both values as texts.
    if (b.Type() == TVarType::Decimal || b.Type() == TVarType::String)
        return CompareDecimalText(a.AsDecimalText(), DecimalTextOf(b));
    // Floats and dates compare through doubles, so an integer above 2^53 may compare equal to a
    // nearby float.
    return Sign(a.AsFloat(), b.AsFloat());
}

// A text or bytes against another value: as texts (case mattering for bytes), or the other
// value's way against a number or a date.
int CompareTextual(const TVariant& a, const TVariant& b, bool caseInsensitive)
{
    if (b.Type() == TVarType::String || b.Type() == TVarType::Bytes)
        return CompareTexts(a.Text(), b.Text(), caseInsensitive && a.Type() == TVarType::String);
    // Against a number the roles are swapped and the sign turned back, so the text is read as a
    // number when it can be.
    if (b.IsNumeric()) return -CompareVariants(b, a, caseInsensitive);
    // A text against a date is parsed with StrToDateTime; when that throws, CompareVariants falls
    // back to comparing texts.
    if (b.Type() == TVarType::DateTime) return Sign(a.AsDateTime(), b.AsDateTime());
    // What is left here is a boolean, so the text meets "True" or "False".
    return CompareTexts(a.Text(), b.AsString(), caseInsensitive);
}

}  // namespace

int CompareVariants(const TVariant& a, const TVariant& b, bool caseInsensitive)
{
    // Null sorts before everything else and equals only null.
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    try {
        switch (a.Type()) {
        // The second value is read as a boolean: 0 and "False" come before 1, "2" and "True".
        case TVarType::Boolean: return Sign(a.AsBoolean(), b.AsBoolean());
        case TVarType::Integer: return CompareInteger(a, b);
        case TVarType::Decimal:
            // A decimal against a float or a date is compared through doubles and is no longer
            // exact.
            if (b.Type() == TVarType::Float || b.Type() == TVarType::DateTime) return Sign(a.AsFloat(), b.AsFloat());
            // Against integers, decimals and numeric texts the comparison stays exact.
            return CompareDecimalText(a.Text(), DecimalTextOf(b));
        case TVarType::Float:
        case TVarType::DateTime:
            // Only a date against a text parses the text as a date; a Float against a text reads
            // it as a number.
            if (b.Type() == TVarType::String && a.Type() == TVarType::DateTime)
                return Sign(a.AsDateTime(), b.AsDateTime());
            return Sign(a.AsFloat(), b.AsFloat());
        case TVarType::String:
        case TVarType::Bytes: return CompareTextual(a, b, caseInsensitive);
        case TVarType::Null: break;
        }
    } catch (const rtl::Exception&) {
    }
    // Reached when a conversion above threw an rtl::Exception: both values are then compared as
    // their AsString texts.
    return CompareTexts(a.AsString(), b.AsString(), caseInsensitive);
}

}  // namespace db

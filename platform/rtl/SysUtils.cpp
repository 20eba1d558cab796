/*
 * Implements the run-time layer's text routines over UTF-8 held in std::string: case conversion,
 * comparison, trimming, searching and replacing, quoting, integer parsing and hexadecimal output,
 * a printf-like FormatV, and UTF-8 stepping and transcoding. A private decoder, DecodeAt, sits
 * under most of them. It yields a code point and a byte length, with length 0 marking a byte that
 * starts no complete valid sequence, and the stepping routines then treat that byte as one
 * character of its own, so their loops always advance. Unicode case mappings come from Qt's QChar
 * and QString, while the ASCII-only routines use AsciiUpper and AsciiLower. FormatV reads each
 * specifier with ReadSpec, renders its argument through ArgText, then pads by character count.
 */
#include "platform/rtl/SysUtils.h"

#include <system_error>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Utf16Text.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {

namespace {

// Continuation bytes have the bit pattern 10xxxxxx; masking the top two bits and comparing with
// 0x80 tests exactly that.
bool IsContinuation(unsigned char b) noexcept { return (b & 0xC0) == 0x80; }

// Decodes the character at s[pos]. `len` becomes its byte length, or 0 when the bytes there
// do not form a complete, valid sequence (overlong forms and surrogates included).
char32_t DecodeAt(std::string_view s, std::size_t pos, std::size_t& len) noexcept
{
    // len starts at 0 so every early return below reports an invalid or absent character.
    len = 0;
    if (pos >= s.size()) return 0;
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    const int n = Utf8SeqLen(b0);
    // For bytes of 0x80 and up, Utf8SeqLen answers 1 only for continuation bytes and for C0, C1
    // and F5 to FF, none of which may lead a sequence, so n == 1 here means invalid; a sequence
    // cut off by the end of s is invalid too.
    if (n == 1 || pos + n > s.size()) return 0;
    const auto b1 = static_cast<unsigned char>(s[pos + 1]);
    // The second byte's allowed range narrows for four lead bytes: E0 needs A0..BF (no overlong
    // three-byte forms), ED needs 80..9F (no surrogates), F0 needs 90..BF (no overlong four-byte
    // forms), F4 needs 80..8F (nothing past U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
    if (b1 < lo || b1 > hi) return 0;
    // Payload bits of the lead byte are 5, 4 or 3 for two-, three- or four-byte sequences.
    // Example: E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
    // 0x20AC.
    char32_t cp = b0 & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    cp = (cp << 6) | (b1 & 0x3F);
    // Bytes after the second only need to be continuation bytes, because the range check above
    // already excludes every overlong or out-of-range value.
    for (int i = 2; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (!IsContinuation(b)) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // len is set only after every byte checks out, so a failure part-way leaves it 0.
    len = static_cast<std::size_t>(n);
    return cp;
}

// Byte length of the UTF-8 form of a code point.
std::size_t EncodedLength(char32_t c) noexcept { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes the UTF-8 form of `c` at `out` (EncodedLength(c) bytes); `c` is a Unicode scalar.
void EncodeAt(char32_t c, char* out) noexcept
{
    // put narrows through unsigned char so values above 127 are stored as the intended byte.
    auto put = [&](std::size_t i, unsigned v) { out[i] = static_cast<char>(static_cast<unsigned char>(v)); };
    // The lead byte carries the length marker (110, 1110 or 11110) and the top bits; each
    // following byte carries six bits under 10. Example: U+00E9 gives 0xC0 | 0x03 = C3 and 0x80 |
    // 0x29 = A9.
    switch (EncodedLength(c)) {
    case 1: put(0, c); return;
    case 2:
        put(0, 0xC0 | (c >> 6));
        put(1, 0x80 | (c & 0x3F));
        return;
    case 3:
        put(0, 0xE0 | (c >> 12));
        put(1, 0x80 | ((c >> 6) & 0x3F));
        put(2, 0x80 | (c & 0x3F));
        return;
    // For a scalar up to U+10FFFF, c >> 18 is at most 4, so the lead byte stays within F0..F4.
    default:
        put(0, 0xF0 | (c >> 18));
        put(1, 0x80 | ((c >> 12) & 0x3F));
        put(2, 0x80 | ((c >> 6) & 0x3F));
        put(3, 0x80 | (c & 0x3F));
    }
}

// The character at s[pos] under simple upper-case mapping, for case-insensitive matching
// and ordering; a byte outside any valid sequence maps above every code point, one apart
// per byte value. `len` becomes the bytes consumed (at least 1).
char32_t UpperKeyAt(std::string_view s, std::size_t pos, std::size_t& len) noexcept
{
    // pos must lie inside s, since s[pos] is read before any bounds check; ASCII folds directly
    // without calling into Qt.
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        len = 1;
        return (b >= 'a' && b <= 'z') ? b - 32 : b;
    }
    const char32_t cp = DecodeAt(s, pos, len);
    if (len == 0) {
        len = 1;
        // A stray byte becomes 0x110000 plus its value, above every code point, so two stray bytes
        // match only when identical and sort after all valid characters; for 0xFF the key is
        // 0x1100FF.
        return 0x110000 + b;
    }
    // QChar::toUpper maps one code point to one, so multi-character results such as "SS" for "ß"
    // never appear here.
    return QChar::toUpper(cp);
}

// Bytes of `s` matched by `pattern` starting at `pos` (case-insensitively, character by
// character), or npos when it does not match there.
std::size_t MatchTextAt(std::string_view s, std::size_t pos, std::string_view pattern) noexcept
{
    // i walks s and j walks pattern separately, since a character and its case partner may differ
    // in byte length ("ı" is two bytes, "I" one), so the returned length can differ from
    // pattern.size().
    std::size_t i = pos, j = 0;
    while (j < pattern.size()) {
        // Running out of s before the pattern ends means no match.
        if (i >= s.size()) return std::string_view::npos;
        std::size_t li = 0, lj = 0;
        if (UpperKeyAt(s, i, li) != UpperKeyAt(pattern, j, lj)) return std::string_view::npos;
        i += li;
        j += lj;
    }
    return i - pos;
}

// Applies a whole-text Unicode case conversion to every valid UTF-8 run of `s`, keeping
// invalid bytes as they are.
template <class Convert>
std::string ConvertValidRuns(std::string_view s, Convert convert)
{
    // Each pass takes the longest run of valid sequences from pos, converts it whole through
    // QString so expanding mappings apply, then copies the single invalid byte that stopped the
    // run, if any.
    std::string result;
    result.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t end = pos, len = 0;
        while (end < s.size()) {
            DecodeAt(s, end, len);
            if (len == 0) break;
            end += len;
        }
        // An empty run happens when pos itself is an invalid byte; then only that byte is copied.
        if (end > pos) {
            const QString run = QString::fromUtf8(s.data() + pos, static_cast<qsizetype>(end - pos));
            const QByteArray converted = convert(run).toUtf8();
            result.append(converted.constData(), static_cast<std::size_t>(converted.size()));
        }
        if (end < s.size()) result.push_back(s[end++]);  // an invalid byte, kept
        pos = end;
    }
    return result;
}

// The message quotes the whole input as given, blanks and sign included.
[[noreturn]] void RaiseNotInteger(std::string_view s)
{
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

// Callers treat -1 as a character that rejects the whole text.
int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks, a sign and a hexadecimal mark ("$", "x", "0x") before the digits of an integer text;
// returns where the digits start.
std::size_t SkipIntegerPrefix(std::string_view s, bool& negative, bool& hex) noexcept
{
    // Only the blank ' ' is skipped, not tabs or other control characters, unlike Trim.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // At most one sign is taken; a second sign reaches the digit loop and fails there.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // A sign must come before the mark, so "-$10" reads as -16 while "$-10" fails on '-'.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    return i;
}

// Reads an integer text of `bits` (32 or 64) bits; see StrToInt.
bool ParseInteger(std::string_view s, int bits, std::int64_t& value) noexcept
{
    bool negative = false;
    bool hex = false;
    std::size_t i = SkipIntegerPrefix(s, negative, hex);
    // A text that ends after its prefix (empty, all blanks, a lone sign or mark) has no digits and
    // is rejected.
    if (i >= s.size()) return false;
    const std::uint64_t unsignedMax = bits == 64 ? std::numeric_limits<std::uint64_t>::max()
                                                 : std::numeric_limits<std::uint32_t>::max();
    // Decimal texts must fit the signed range; the magnitude of the most negative value is
    // one more than the largest positive one.
    const std::uint64_t signedMax = (std::uint64_t{1} << (bits - 1)) - 1;
    // For 32 bits signedMax is 2147483647: "2147483647" fits, "-2147483648" fits because the limit
    // rises by one for a negative sign, "2147483648" fails; hexadecimal texts accept up to
    // 4294967295 whatever the sign.
    const std::uint64_t limit = hex ? unsignedMax : signedMax + (negative ? 1 : 0);
    const unsigned base = hex ? 16 : 10;
    std::uint64_t acc = 0;
    for (; i < s.size(); ++i) {
        const int d = hex ? HexValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0) return false;
        // Overflow is caught before multiplying: acc * base + d exceeds limit exactly when acc >
        // (limit - d) / base. With limit 2147483647 and acc 214748364, d = 7 passes as (2147483647
        // - 7) / 10 = 214748364, while d = 8 fails as the quotient is 214748363.
        if (acc > (limit - static_cast<unsigned>(d)) / base) return false;
        acc = acc * base + static_cast<unsigned>(d);
    }
    if (negative) acc = ~acc + 1;  // two's complement negation, wraps as the value's type does
    // For 32 bits the low 32 bits are reinterpreted as signed, giving the documented wrap:
    // "$FFFFFFFF" accumulates 4294967295 and narrows to -1.
    value = bits == 64 ? static_cast<std::int64_t>(acc)
                       : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(acc)));
    return true;
}

}  // namespace

// Substituting U+FFFD before measuring keeps the grown size and the bytes EncodeAt writes in step;
// existing contents of out stay.
void AppendUtf8(std::string& out, char32_t c)
{
    if (!IsUnicodeScalar(c)) c = 0xFFFD;
    const std::size_t at = out.size();
    out.resize(at + EncodedLength(c));
    EncodeAt(c, out.data() + at);
}

std::string Utf8Of(char32_t c)
{
    std::string out;
    AppendUtf8(out, c);
    return out;
}

// ---- Case ----------------------------------------------------------------------------------

std::string UpperCase(std::string_view s)
{
    // Bytes of multibyte sequences are all 0x80 or above, outside 'a' to 'z', so a byte-wise pass
    // never alters them.
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), AsciiUpper);
    return r;
}

std::string LowerCase(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), AsciiLower);
    return r;
}

// Whole-run conversion lets the result differ in length from s, as with "ß" to "SS";
// AnsiUpperCaseSameLength is the variant that keeps byte offsets.
std::string AnsiUpperCase(std::string_view s)
{
    return ConvertValidRuns(s, [](const QString& t) { return t.toUpper(); });
}

std::string AnsiLowerCase(std::string_view s)
{
    return ConvertValidRuns(s, [](const QString& t) { return t.toLower(); });
}

void AnsiUpperCaseSameLength(std::string& s) noexcept
{
    std::size_t pos = 0;
    while (pos < s.size()) {
        const auto lead = static_cast<unsigned char>(s[pos]);
        if (lead < 0x80) {
            if (lead >= 'a' && lead <= 'z') s[pos] = static_cast<char>(lead - 'a' + 'A');
            ++pos;
            continue;
        }
        std::size_t len = 0;
        // The std::string converts to a string_view over the same bytes, so EncodeAt below
        // overwrites within the buffer.
        const char32_t cp = DecodeAt(s, pos, len);
        if (len == 0) {
            ++pos;  // an invalid byte, kept
            continue;
        }
        const char32_t upper = QChar::toUpper(cp);
        // The upper-case form is written only when it encodes to exactly as many bytes as it
        // replaces, so the size never changes; "ı" (two bytes) to "I" (one) is left as is.
        if (upper != cp && EncodedLength(upper) == len) EncodeAt(upper, s.data() + pos);
        pos += len;
    }
}

// ---- Comparison ----------------------------------------------------------------------------

int CompareStr(std::string_view a, std::string_view b)
{
    // string_view::compare orders through char_traits<char>, which compares as unsigned char, so
    // bytes 0x80 and up sort after ASCII; the result is clamped to -1, 0 or 1.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b)
{
    // Bytes compare as unsigned values after ASCII upper-casing, so "a" sorts as "A", before '_'
    // at 0x5F; on a common prefix the shorter text comes first.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b)
{
    // ASCII folding keeps lengths, so texts of different sizes can never compare equal and the
    // size test only short-cuts.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    // Both texts step by character with separate byte offsets, since equal keys can come from
    // sequences of different lengths.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t li = 0, lj = 0;
        const char32_t ka = UpperKeyAt(a, i, li);
        const char32_t kb = UpperKeyAt(b, j, lj);
        if (ka != kb) return ka < kb ? -1 : 1;
        i += li;
        j += lj;
    }
    // A text that runs out first sorts before the other; ending together means equal even when the
    // byte sizes differ.
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : aLeft ? 1 : -1;
}

// There is no size shortcut here, because texts equal under case folding can differ in byte
// length.
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

// ---- Trimming, searching, replacing --------------------------------------------------------

namespace {
// Every byte from 0 to 32 counts, so control characters trim with blanks; bytes of multibyte
// sequences are above 0x7F and never trimmed.
bool IsBlank(char c) noexcept { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

// offset is 1-based. Example: Pos("b", "abcb", 3) searches from index 2, finds index 3 and returns
// 4.
int Pos(std::string_view sub, std::string_view s, int offset)
{
    if (sub.empty() || offset < 1 || static_cast<std::size_t>(offset) > s.size()) return 0;
    const std::size_t p = s.find(sub, static_cast<std::size_t>(offset - 1));
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags)
{
    // An empty pattern would match everywhere without advancing, so s comes back unchanged.
    if (oldPattern.empty()) return std::string(s);
    const bool all = flags.Contains(rfReplaceAll);
    const bool ignoreCase = flags.Contains(rfIgnoreCase);
    std::string result;
    result.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t at = std::string_view::npos, len = 0;
        if (!ignoreCase) {
            at = s.find(oldPattern, pos);
            len = oldPattern.size();
        } else {
            // Matches are tried only at character starts, so none begins inside a multibyte
            // sequence; len becomes the matched byte count in s, which may differ from
            // oldPattern.size().
            for (std::size_t i = pos; i < s.size(); i = Utf8NextCharStart(s, i)) {
                len = MatchTextAt(s, i, oldPattern);
                if (len != std::string_view::npos) {
                    at = i;
                    break;
                }
            }
        }
        if (at == std::string_view::npos) break;
        result.append(s.substr(pos, at - pos));
        result.append(newPattern);
        // Scanning resumes after the matched text in s, never inside newPattern, so inserted text
        // is not replaced again: replacing "a" by "aa" in "aa" with rfReplaceAll gives "aaaa".
        pos = at + len;
        if (!all) break;
    }
    // After a match at the very end pos equals s.size() and the tail copied is empty.
    result.append(s.substr(std::min(pos, s.size())));
    return result;
}

// ---- Quoting -------------------------------------------------------------------------------

std::string AnsiQuotedStr(std::string_view s, char quote)
{
    std::string r;
    // Two extra bytes for the surrounding quotes; doubled quotes may still grow the string.
    r.reserve(s.size() + 2);
    AppendQuotedStr(r, s, quote);
    return r;
}

void AppendQuotedStr(std::string& out, std::string_view s, char quote)
{
    out.push_back(quote);
    // Each found quote is copied with the text before it, then doubled by a second push. Example:
    // it's with quote ' gives 'it''s'.
    for (std::size_t from = 0;;) {
        const std::size_t at = s.find(quote, from);
        if (at == std::string_view::npos) {
            out.append(s.substr(from));
            break;
        }
        out.append(s.substr(from, at + 1 - from)).push_back(quote);
        from = at + 1;
    }
    out.push_back(quote);
}

std::string AnsiExtractQuotedStr(std::string_view s, std::size_t& pos, char quote)
{
    std::string r;
    // Without a quote at pos the result is empty and pos stays put, unlike the empty quoted text
    // '' which moves pos by two.
    if (pos >= s.size() || s[pos] != quote) return r;
    std::size_t i = pos + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            // A quote followed by another is an escaped quote; any other quote closes the text.
            // Example: 'a''b'c from pos 0 returns a'b and leaves pos at 6, on the c.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                r.push_back(quote);
                i += 2;
                continue;
            }
            ++i;  // the closing quote
            pos = i;
            return r;
        }
        r.push_back(s[i++]);
    }
    pos = s.size();  // unterminated: the rest of the text, nothing dropped
    return r;
}

// ---- Integers ------------------------------------------------------------------------------

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

bool TryStrToInt(std::string_view s, int& value)
{
    std::int64_t v = 0;
    // ParseInteger already kept the value within 32-bit range, so the cast to int keeps it; value
    // is written only on success.
    if (!ParseInteger(s, 32, v)) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s)
{
    int v = 0;
    if (!TryStrToInt(s, v)) RaiseNotInteger(s);
    return v;
}

int StrToIntDef(std::string_view s, int defaultValue)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : defaultValue;
}

bool TryStrToInt64(std::string_view s, std::int64_t& value) { return ParseInteger(s, 64, value); }

std::int64_t StrToInt64(std::string_view s)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(s, v)) RaiseNotInteger(s);
    return v;
}

namespace detail {
// Digits are produced least significant first, padded with zeros, then reversed so the padding
// lands in front; 0 still gives one digit and a minDigits at or below the count adds nothing.
// Example: 0x1F with minDigits 4 builds "F1", then "F100", reversed to "001F".
std::string HexDigits(std::uint64_t bits, int minDigits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string r;
    do {
        r.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    } while (bits != 0);
    if (static_cast<int>(r.size()) < minDigits) r.append(static_cast<std::size_t>(minDigits) - r.size(), '0');
    std::reverse(r.begin(), r.end());
    return r;
}
}  // namespace detail

// Checking every character first keeps ParseInteger from accepting blanks, a sign or a second mark
// after the added "$"; values above FFFFFFFF still fail its limit, and the error quotes s without
// the "$".
int HexToInt(std::string_view s)
{
    std::int64_t v = 0;
    // Read as "$" + s would be: hexadecimal digits only, no sign, no blanks.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return HexValue(c) >= 0; }) ||
        !ParseInteger("$" + std::string(s), 32, v))
        RaiseNotInteger(s);
    return static_cast<int>(v);
}

// ---- Format --------------------------------------------------------------------------------

namespace {

// spec runs from the '%' to its type letter, or to the end of the format when no letter follows.
[[noreturn]] void RaiseInvalidFormat(std::string_view spec)
{
    throw EConvertError("Format '" + std::string(spec) + "' invalid or incompatible with argument");
}

// Width is compared with shownLength, a character count, so multibyte text pads to the same
// visible width: "é" (two bytes) at width 3 gets two blanks; text already as wide is returned
// unchanged.
std::string Pad(std::string text, int width, bool left, std::size_t shownLength)
{
    if (width > 0 && shownLength < static_cast<std::size_t>(width)) {
        const std::string fill(static_cast<std::size_t>(width) - shownLength, ' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

// Reads a decimal count of a specifier; kept within a sane bound so that a huge number in a
// format text cannot ask for gigabytes of padding.
int ReadCount(std::string_view f, std::size_t& i)
{
    // Clamping at each digit keeps n * 10 + digit within int, since n never exceeds 2^20.
    constexpr int kMax = 1 << 20;
    int n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        n = std::min(kMax, n * 10 + (f[i] - '0'));
        ++i;
    }
    return n;
}

std::string FormatFixed(double v, int precision)
{
    // NaN and the infinities get fixed upper-case texts; a NaN shows no sign.
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    // The largest double has 309 integer digits; with a sign, a point and at most 18
    // decimals it fits.
    char buffer[400];
    // snprintf returns the length it needed or a negative value on error; the clamp keeps either
    // within the buffer.
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", precision, v);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// One specifier of a format text: "%" [-] [width] [. precision] type.
struct TFormatSpec {
    // The specifier as written, quoted in error messages.
    std::string_view text;
    bool left = false;
    int width = 0;
    // -1 means no precision was given; each renderer chooses its own default from that.
    int precision = -1;
    char type = 0;
};

// The specifier at the "%" at `i` (not "%%"); `i` goes past it.
TFormatSpec ReadSpec(std::string_view format, std::size_t& i)
{
    TFormatSpec spec;
    // start remembers the '%' so error messages can quote the whole specifier.
    const std::size_t start = i++;
    if (i < format.size() && format[i] == '-') {
        spec.left = true;
        ++i;
    }
    // A missing width or precision reads as 0 since ReadCount stops at the first non-digit, so
    // "%.f" asks for 0 decimals.
    spec.width = ReadCount(format, i);
    if (i < format.size() && format[i] == '.') {
        ++i;
        spec.precision = ReadCount(format, i);
    }
    if (i >= format.size()) RaiseInvalidFormat(format.substr(start));
    spec.type = format[i++];
    spec.text = format.substr(start, i - start);
    // Only x and X differ by case; d, s and f behave the same in either case.
    if (std::string_view("dDxXsSfF").find(spec.type) == std::string_view::npos) RaiseInvalidFormat(spec.text);
    return spec;
}

// %d: the decimal digits, at least `precision` of them.
std::string DecimalText(const TFormatArg& arg, const TFormatSpec& spec)
{
    const TFormatArg::Kind kind = arg.GetKind();
    // A float under %d raises rather than being truncated.
    if (kind != TFormatArg::Kind::Int && kind != TFormatArg::Kind::UInt) RaiseInvalidFormat(spec.text);
    const bool negative = kind == TFormatArg::Kind::Int && arg.AsInt() < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative 64-bit value, whose
    // negation would overflow int64, still yields 9223372036854775808.
    const std::uint64_t magnitude = kind == TFormatArg::Kind::UInt ? arg.AsUInt()
                                    : negative ? ~static_cast<std::uint64_t>(arg.AsInt()) + 1
                                               : static_cast<std::uint64_t>(arg.AsInt());
    std::string digits = std::to_string(magnitude);
    // The sign is not counted in the digits: precision 3 and -5 give "5", padded to "005", then
    // "-005".
    if (spec.precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// %x: the hexadecimal digits of the argument's bits in the width of its type.
std::string HexText(const TFormatArg& arg, const TFormatSpec& spec)
{
    std::uint64_t bits = 0;
    if (arg.GetKind() == TFormatArg::Kind::Int)
        bits = static_cast<std::uint64_t>(arg.AsInt());
    else if (arg.GetKind() == TFormatArg::Kind::UInt)
        bits = arg.AsUInt();
    else
        RaiseInvalidFormat(spec.text);
    // Signed values were sign-extended into int_, so narrow ones are masked to 32 bits: -1 from an
    // int shows FFFFFFFF, not sixteen F's.
    if (!arg.IsWide()) bits &= 0xFFFFFFFFu;
    // HexDigits gives upper case and %x lowers it afterwards; a precision of -1 sets no minimum.
    std::string text = rtl::detail::HexDigits(bits, spec.precision);
    return spec.type == 'x' ? LowerCase(text) : text;
}

// %s: the text, cut to `precision` characters.
std::string StringText(const TFormatArg& arg, const TFormatSpec& spec)
{
    if (arg.GetKind() != TFormatArg::Kind::Text) RaiseInvalidFormat(spec.text);
    std::string_view t = arg.AsText();
    if (spec.precision >= 0) {
        std::size_t end = 0;
        // Cutting at character starts keeps whole sequences; a stray byte counts as one character.
        for (int k = 0; k < spec.precision && end < t.size(); ++k) end = Utf8NextCharStart(t, end);
        t = t.substr(0, end);
    }
    return std::string(t);
}

// %f: fixed-point with `precision` decimals (2 when none is given).
std::string FixedText(const TFormatArg& arg, const TFormatSpec& spec)
{
    double v = 0;
    if (arg.GetKind() == TFormatArg::Kind::Float)
        v = arg.AsFloat();
    else if (arg.GetKind() == TFormatArg::Kind::Int)
        v = static_cast<double>(arg.AsInt());
    else if (arg.GetKind() == TFormatArg::Kind::UInt)
        v = static_cast<double>(arg.AsUInt());
    else
        RaiseInvalidFormat(spec.text);
    // Capping at 18 decimals, with the 309 integer digits of the largest double, keeps FormatFixed
    // inside its buffer.
    return FormatFixed(v, spec.precision < 0 ? 2 : std::min(spec.precision, 18));
}

std::string ArgText(const TFormatArg& arg, const TFormatSpec& spec)
{
    switch (spec.type) {
    case 'd':
    case 'D': return DecimalText(arg, spec);
    case 'x':
    case 'X': return HexText(arg, spec);
    case 's':
    case 'S': return StringText(arg, spec);
    // ReadSpec has already rejected other letters, so only 'f' and 'F' reach this branch.
    default: return FixedText(arg, spec);  // 'f'
    }
}

}  // namespace

std::string FormatV(std::string_view format, std::span<const TFormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;  // next argument
    std::size_t i = 0;
    while (i < format.size()) {
        // Plain bytes copy through one at a time, so UTF-8 in the format passes unchanged.
        if (format[i] != '%') {
            out.push_back(format[i++]);
        } else if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
        } else {
            const TFormatSpec spec = ReadSpec(format, i);
            // Arguments are consumed in order, one per specifier; spare arguments are never an
            // error.
            if (next >= args.size()) throw EConvertError("No argument for format '" + std::string(spec.text) + "'");
            std::string text = ArgText(args[next++], spec);
            const std::size_t shown = Utf8CharCount(text);
            out += Pad(std::move(text), spec.width, spec.left, shown);
        }
    }
    return out;
}

// ---- UTF-8 ---------------------------------------------------------------------------------

int Utf8SeqLen(unsigned char lead) noexcept
{
    // C0 and C1 would only start overlong two-byte forms and F5 to FF code points past U+10FFFF,
    // so they are classed with continuation bytes as length 1.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::size_t Utf8CharLen(std::string_view s, std::size_t pos) noexcept
{
    if (pos >= s.size()) return 0;
    std::size_t len = 0;
    DecodeAt(s, pos, len);
    // An invalid byte steps as one byte, so callers' loops always advance.
    return len == 0 ? 1 : len;
}

char32_t Utf8CodePointAt(std::string_view s, std::size_t pos) noexcept
{
    if (pos >= s.size()) return 0;
    std::size_t len = 0;
    const char32_t c = DecodeAt(s, pos, len);
    // A stray byte answers U+FFFD while Utf8CharLen steps it as a single byte.
    return len == 0 ? U'\uFFFD' : c;
}

std::size_t Utf8CharStartAt(std::string_view s, std::size_t pos) noexcept
{
    if (pos >= s.size()) return s.size();
    // A lead byte stands at most three bytes before; it counts only when its sequence reaches `pos`.
    std::size_t start = pos;
    while (start > 0 && pos - start < 3 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    // The backed-up start counts only if its sequence covers pos. Example: with "a" then E2 82 AC,
    // pos 3 backs up to 1 and that sequence ends at 4, so 1 is returned; with "a" then a lone 82,
    // pos 1 backs up to 0, whose character ends at 1, so 1 is returned.
    return start != pos && Utf8NextCharStart(s, start) > pos ? start : pos;
}

std::size_t Utf8NextCharStart(std::string_view s, std::size_t pos) noexcept
{
    if (pos >= s.size()) return s.size();
    return pos + Utf8CharLen(s, pos);
}

std::size_t Utf8PrevCharStart(std::string_view s, std::size_t pos) noexcept
{
    // A pos beyond the end is treated as the end.
    pos = std::min(pos, s.size());
    if (pos == 0) return 0;
    // The character before `pos` is a valid sequence ending exactly at `pos`, or else the
    // single byte before it.
    for (std::size_t k = 1; k <= 4 && k <= pos; ++k) {
        // The nearest non-continuation byte within four bytes back is the only possible lead; it
        // is taken when its sequence has exactly length k and so ends at pos. Example: E2 82 AC
        // with pos 3 finds E2 at k = 3, decodes length 3 and returns 0.
        const auto b = static_cast<unsigned char>(s[pos - k]);
        if (!IsContinuation(b)) {
            std::size_t len = 0;
            DecodeAt(s, pos - k, len);
            return len == k ? pos - k : pos - 1;
        }
    }
    // Four continuation bytes in a row cannot end a valid sequence, so the last one steps alone.
    return pos - 1;
}

std::size_t Utf8CharCount(std::string_view s) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = Utf8NextCharStart(s, i)) ++n;
    return n;
}

std::size_t Utf16Length(std::string_view s) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0, len = 0; i < s.size(); i += len) {
        len = Utf8CharLen(s, i);
        // Only four-byte sequences hold code points beyond U+FFFF, which UTF-16 stores as
        // surrogate pairs.
        n += len == 4 ? 2 : 1;
    }
    return n;
}

bool IsValidUtf8(std::string_view s) noexcept
{
    std::size_t len = 0;
    for (std::size_t i = 0; i < s.size(); i += len) {
        DecodeAt(s, i, len);
        if (len == 0) return false;
    }
    return true;
}

std::string_view SkipUtf8ByteOrderMark(std::string_view text) noexcept
{
    // Only a mark at the very start is removed.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

bool DecodeUtf16WithByteOrderMark(std::string_view bytes, std::string& utf8)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() < 2) return false;
    const bool little = byte(0) == 0xFF && byte(1) == 0xFE;
    // Without a byte-order mark (FF FE little-endian, FE FF big-endian) the call fails and utf8 is
    // left untouched.
    if (!little && !(byte(0) == 0xFE && byte(1) == 0xFF)) return false;
    const auto unit = [&](std::size_t i) -> char32_t {
        return little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1);
    };
    // Paired surrogates are combined and lone ones replaced before reaching this, so it only
    // encodes scalars.
    const auto append = [&](char32_t c) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    constexpr char32_t kReplacement = 0xFFFD;
    // From here the call always succeeds; clearing utf8 drops any earlier contents.
    utf8.clear();
    utf8.reserve(bytes.size() / 2);
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        // A high surrogate with a full unit after it may start a pair. Example: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                append(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone high surrogate or a stray low one becomes U+FFFD.
        append(u >= 0xD800 && u < 0xE000 ? kReplacement : u);
    }
    // An odd byte count leaves one byte without a partner, written as a single U+FFFD.
    if (i < bytes.size()) append(kReplacement);
    return true;
}

bool LooksLikeUtf16(std::string_view bytes) noexcept
{
    // At most the first 128 bytes are sampled in pairs; a pair with exactly one zero byte answers
    // true, and text where every pair has both or neither byte zero answers false.
    for (std::size_t i = 0; i + 1 < bytes.size() && i < 128; i += 2)
        if ((bytes[i] == '\0') != (bytes[i + 1] == '\0')) return true;
    return false;
}

std::size_t Utf8WhiteSpaceLength(std::string_view s, std::size_t pos) noexcept
{
    std::size_t len = 0;
    const char32_t c = DecodeAt(s, pos, len);
    // An invalid sequence, or pos at or past the end, gives 0.
    if (len == 0) return 0;
    const bool white = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                       (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                       c == 0x3000;
    return white ? len : 0;
}

std::string SysErrorMessage(int errorCode)
{
    // generic_category maps the number to the standard library's message for that errno value.
    return std::generic_category().message(errorCode);
}

// Only 'a' to 'z' change, by the offset of 32 between ASCII cases; bytes 0x80 and above, negative
// where char is signed, never fall in that range.
char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace rtl

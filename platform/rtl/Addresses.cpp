#include "platform/rtl/Addresses.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// A page may not hold these control characters: what a reader is shown in their place.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a byte is replaced by, in a fixed room: copied whole, it is one move, and `size` of
// its bytes count.
struct TReplacement {
    char bytes[7] = {};
    std::uint8_t size = 0;
};

constexpr TReplacement MakeReplacement(std::string_view text)
{
    TReplacement r;
    // The tables are constants: a longer replacement stops the build here.
    if (text.size() > sizeof r.bytes) throw "a replacement longer than its room";
    for (std::size_t k = 0; k < text.size(); ++k) r.bytes[k] = text[k];
    r.size = static_cast<std::uint8_t>(text.size());
    return r;
}

constexpr TReplacement kControlReplacement = MakeReplacement(kReplacement);

// What each byte that needs it is written as, by the byte, and which bytes need it (a table
// small enough to stay in the cache beside the text); the lead byte 0xC2 starts the C1
// controls (U+0080 to U+009F), which are replaced too.
struct TReplacements {
    std::array<TReplacement, 256> with{};
    std::array<bool, 256> special{};
};

// The forbidden controls replaced; with `markupToo`, &, <, >, " and ' as references.
constexpr TReplacements MakeReplacements(bool markupToo)
{
    TReplacements r;
    for (std::size_t c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n' && c != '\r') r.with[c] = kControlReplacement;
    r.with[0x7F] = kControlReplacement;
    if (markupToo) {
        r.with['&'] = MakeReplacement("&amp;");
        r.with['<'] = MakeReplacement("&lt;");
        r.with['>'] = MakeReplacement("&gt;");
        r.with['"'] = MakeReplacement("&quot;");
        r.with['\''] = MakeReplacement("&#39;");
    }
    for (std::size_t c = 0; c < r.special.size(); ++c) r.special[c] = r.with[c].size > 0;
    r.special[0xC2] = true;
    return r;
}

// `text` added to `out` with the bytes `replacements` names replaced. The text is taken a part
// of kPart bytes at a time, written into a small buffer of this call's own, which their
// replacements always fit, and added to `out` in one append: the texts are mostly short, with
// a few bytes to replace, and appending each run and each replacement to `out` costs more than
// the bytes themselves, as would asking for room before every byte.
void AppendReplaced(std::string& out, std::string_view text, const TReplacements& replacements)
{
    constexpr std::size_t kPart = 32;
    // A part's bytes, the last one's whole room and a C1 control's second byte.
    char buffer[(kPart + 1) * sizeof(TReplacement::bytes)];
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t stop = std::min(size, i + kPart);
        char* w = buffer;
        for (; i < stop; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (!replacements.special[byte]) {
                *w++ = text[i];
                continue;
            }
            const TReplacement* with = &replacements.with[byte];
            if (byte == 0xC2) {
                const bool c1 = i + 1 < size && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                                static_cast<unsigned char>(text[i + 1]) <= 0x9F;
                if (!c1) {
                    *w++ = text[i];
                    continue;
                }
                with = &kControlReplacement;
                ++i;
            }
            std::memcpy(w, with->bytes, sizeof with->bytes);
            w += with->size;
        }
        out.append(buffer, static_cast<std::size_t>(w - buffer));
    }
}

constexpr TReplacements kEscapes = MakeReplacements(true);

}  // namespace

bool HtmlEscapeMayChange(std::string_view text) noexcept
{
    for (const char c : text)
        if (kEscapes.special[static_cast<unsigned char>(c)]) return true;
    return false;
}

void AppendHtmlEscaped(std::string& out, std::string_view text) { AppendReplaced(out, text, kEscapes); }

std::string HtmlMarkupCleaned(std::string_view markup)
{
    static constexpr TReplacements kControls = MakeReplacements(false);
    std::string out;
    out.reserve(markup.size());
    AppendReplaced(out, markup, kControls);
    return out;
}

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendHtmlEscaped(out, text);
    return out;
}

namespace {

void AppendCodePoint(std::string& out, char32_t cp)
{
    out += QString::fromUcs4(&cp, 1).toStdString();
}

}  // namespace

namespace {

bool IsSchemeChar(char c, bool first)
{
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The named references whose characters are ASCII, the only ones that can build a scheme or
// its colon, or hide one (tabs, line breaks).
struct TNamedReference {
    std::string_view Name;
    std::string_view Text;
};
constexpr TNamedReference kAsciiReferences[] = {
    {"Tab", "\t"},        {"NewLine", "\n"},  {"excl", "!"},      {"quot", "\""},   {"QUOT", "\""},
    {"num", "#"},         {"dollar", "$"},    {"percnt", "%"},    {"amp", "&"},     {"AMP", "&"},
    {"apos", "'"},        {"lpar", "("},      {"rpar", ")"},      {"ast", "*"},     {"midast", "*"},
    {"plus", "+"},        {"comma", ","},     {"period", "."},    {"sol", "/"},     {"colon", ":"},
    {"semi", ";"},        {"lt", "<"},        {"LT", "<"},        {"equals", "="},  {"gt", ">"},
    {"GT", ">"},          {"quest", "?"},     {"commat", "@"},    {"lsqb", "["},    {"lbrack", "["},
    {"bsol", "\\"},       {"rsqb", "]"},      {"rbrack", "]"},    {"Hat", "^"},     {"lowbar", "_"},
    {"UnderBar", "_"},    {"grave", "`"},     {"DiacriticalGrave", "`"},            {"lcub", "{"},
    {"lbrace", "{"},      {"verbar", "|"},    {"vert", "|"},      {"VerticalLine", "|"},
    {"rcub", "}"},        {"rbrace", "}"},    {"fjlig", "fj"},
};
// Of those, the ones a browser also takes without ";".
constexpr std::string_view kLegacyReferences[] = {"quot", "QUOT", "amp", "AMP", "lt", "LT", "gt", "GT"};

// What a browser makes of the code points 0x80-0x9F in a numeric reference.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// The character of a numeric reference's value, as a browser replaces the values that name
// no character.
char32_t ReferencedCodePoint(std::uint32_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F) return kWindows1252[value - 0x80];
    return value;
}

// Reads a numeric reference at text[at] ("&#"); on success appends its character and returns
// the position after it.
std::size_t NumericReference(std::string_view text, std::size_t at, std::string& out)
{
    std::size_t k = at + 2;
    const bool hex = k < text.size() && (text[k] == 'x' || text[k] == 'X');
    if (hex) ++k;
    const std::size_t digits = k;
    std::uint32_t value = 0;
    for (; k < text.size() && (hex ? IsHexDigit(text[k]) : (text[k] >= '0' && text[k] <= '9')); ++k) {
        const char c = text[k];
        const std::uint32_t d = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                         : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + d;  // saturates past the last code point
    }
    if (k == digits) return std::string_view::npos;
    if (k < text.size() && text[k] == ';') ++k;
    AppendCodePoint(out, ReferencedCodePoint(value));
    return k;
}

// Reads a named reference of kAsciiReferences at text[at] ("&"); on success appends its text
// and returns the position after it.
std::size_t NamedReference(std::string_view text, std::size_t at, std::string& out)
{
    std::size_t end = at + 1;
    while (end < text.size() && IsAsciiAlnum(text[end])) ++end;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    if (end < text.size() && text[end] == ';') {
        for (const TNamedReference& r : kAsciiReferences) {
            if (r.Name == name) {
                out += r.Text;
                return end + 1;
            }
        }
        return std::string_view::npos;
    }
    // Without ";" only the legacy names, and in an attribute only when no letter, digit or
    // "=" follows the name.
    for (const std::string_view legacy : kLegacyReferences) {
        if (name.substr(0, legacy.size()) != legacy) continue;
        const std::size_t after = at + 1 + legacy.size();
        if (after < text.size() && (IsAsciiAlnum(text[after]) || text[after] == '=')) continue;
        for (const TNamedReference& r : kAsciiReferences) {
            if (r.Name == legacy) out += r.Text;
        }
        return after;
    }
    return std::string_view::npos;
}

// The address as the browser's address parser sees it: decoded, without control characters
// (it drops tabs and line breaks anywhere; the rest are dropped here as well, so that none can
// hide a scheme from this check) and without leading blanks.
std::string BrowserAddress(std::string_view attribute)
{
    std::string address;
    for (const char c : DecodeAttributeValue(attribute)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (u == ' ' && address.empty())) continue;
        address += c;
    }
    return address;
}

}  // namespace

std::string DecodeAttributeValue(std::string_view attribute)
{
    std::string out;
    out.reserve(attribute.size());
    for (std::size_t k = 0; k < attribute.size();) {
        if (attribute[k] == '&') {
            const bool numeric = k + 1 < attribute.size() && attribute[k + 1] == '#';
            const std::size_t next = numeric ? NumericReference(attribute, k, out) : NamedReference(attribute, k, out);
            if (next != std::string_view::npos) {
                k = next;
                continue;
            }
        }
        out += attribute[k++];
    }
    return out;
}

std::string AddressScheme(std::string_view attribute)
{
    const std::string address = BrowserAddress(attribute);
    const std::size_t end = address.find_first_of(":/?#");
    if (end == std::string::npos || end == 0 || address[end] != ':') return {};
    for (std::size_t k = 0; k < end; ++k)
        if (!IsSchemeChar(address[k], k == 0)) return {};
    return LowerCase(std::string_view(address).substr(0, end));
}

bool IsSafeLinkAddress(std::string_view attribute)
{
    const std::string scheme = AddressScheme(attribute);
    if (scheme.empty()) {
        // A colon before any "/", "?" or "#" that does not follow a valid scheme name may
        // still be read as one: refuse it.
        const std::string address = BrowserAddress(attribute);
        const std::size_t end = address.find_first_of(":/?#");
        return end == std::string::npos || address[end] != ':';
    }
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

bool IsEmptyAddress(std::string_view attribute)
{
    const std::string address = DecodeAttributeValue(attribute);
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t from = 0;
    std::size_t to = address.size();
    while (from < to && blank(address[from])) ++from;
    while (to > from && blank(address[to - 1])) --to;
    const std::string_view text = std::string_view(address).substr(from, to - from);
    return text.empty() || text == "?" || SameText(text, "mailto:");
}

}  // namespace rtl

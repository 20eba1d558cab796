#pragma once
// The control words the RTF reader and writer of the rich-text model both name: one table,
// so that what the writer writes is what the reader reads.

#include <string_view>

#include "platform/ui/RichText.h"

namespace ui::rtf::detail {

// What the reader and the picture finder scan alike: the bounds on the numbers a control word
// takes, a control word's letters and a hex digit's value (-1: none).
inline constexpr int kNumberLimit = 1'000'000'000;
inline constexpr int kMaxTwips = 31680;  // 22 inches
constexpr bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr int HexValue(char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct UnderlineWord {
    std::string_view word;
    Underline underline;
};

// Every underline but none ("\ulnone"), by its word.
inline constexpr UnderlineWord kUnderlineWords[] = {
    {"ul", Underline::Single},
    {"uldb", Underline::Double},
    {"uld", Underline::Dotted},
    {"uldash", Underline::Dash},
    {"uldashd", Underline::DashDot},
    {"uldashdd", Underline::DashDotDot},
    {"ulwave", Underline::Wave},
    {"ulw", Underline::Word},
    {"ulth", Underline::Thick},
    {"ulthd", Underline::ThickDotted},
    {"ulthdash", Underline::ThickDash},
    {"ulthdashd", Underline::ThickDashDot},
    {"ulthdashdd", Underline::ThickDashDotDot},
    {"ulldash", Underline::LongDash},
    {"ulthldash", Underline::ThickLongDash},
    {"ululdbwave", Underline::DoubleWave},
    {"ulhwave", Underline::HeavyWave},
};

}  // namespace ui::rtf::detail

#pragma once
// The control words the RTF reader and writer of the rich-text model both name: one table,
// so that what the writer writes is what the reader reads.

#include <string_view>

#include "platform/ui/RichText.h"

namespace ui::rtf::detail {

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

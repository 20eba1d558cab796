#pragma once
// Text files saved as UTF-16 by editors that offer it: recognised and read as the UTF-8 the
// program works in.

#include <string>
#include <string_view>

namespace rtl {

// When `bytes` opens with a UTF-16 byte-order mark (little or big endian): true, and `utf8`
// the text after it in UTF-8 (an unpaired surrogate, or an odd last byte, as U+FFFD).
// False, `utf8` untouched, for any other text.
bool DecodeUtf16WithByteOrderMark(std::string_view bytes, std::string& utf8);
// True when `bytes` look like UTF-16 without a byte-order mark: one of its first 64 pairs of
// bytes holds exactly one zero byte, as ASCII text in UTF-16 does in every pair (UTF-8 text
// holds no zero byte).
bool LooksLikeUtf16(std::string_view bytes) noexcept;

}  // namespace rtl

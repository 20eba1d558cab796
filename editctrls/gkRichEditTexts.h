#pragma once
// The rich edit's captions, for its form and its dialogs alike: the language tables the
// application set (gkIntlDefault), and a built-in caption where a table leaves one empty.

#include <string>

#include "gkshared/Intl.h"

namespace editctrls {

inline const gkshared::TgkDBRichEditIntl& RichEditTexts() { return gkshared::gkIntlDefault().RichEdit; }

inline std::string OrDefault(const std::string& label, const char* fallback)
{
    return label.empty() ? fallback : label;
}

}  // namespace editctrls

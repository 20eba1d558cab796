#pragma once
// Column names that try to leave the attribute an address is written into, or to break the
// field tag that names them: quotes, angle brackets, "]" and "[", character references and
// line breaks. A name whose markup ran would call alert() or set the page's title.

#include <string>
#include <vector>

namespace designertest {

inline const std::vector<std::string>& HostileColumnNames()
{
    static const std::vector<std::string> names = {
        "p]\" onerror=\"&#97;&#108;&#101;&#114;&#116;(2012)//",
        "z]\"><img src=x onerror=&#97;&#108;&#101;&#114;&#116;(2011)>",
        "q\"><script>document.title='ran'</script>",
        "s]' onerror='alert(2013)' x='",
        "&quot; onmouseover=&quot;alert(2014)",
        "b]\r\n\" onerror=\"alert(2015)",
        "<svg onload=alert(2016)>",
        "]",
        "]]",
        "[",
        "[x]",
        "a]b[c",
        "x]]]",
        "line\nbreak",
    };
    return names;
}

}  // namespace designertest

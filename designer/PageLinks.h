#pragma once
// The page files of a static page set and the navigation bars that link them.
//
// A set may be saved under any name the save dialog takes ("A#1", "a%20b", "Q&A", names with
// blanks, quotes or letters beyond ASCII): every address the writers form from a file name is
// that name as a relative address (FileAddress), so the browser finds the file it names.

#include <string>
#include <string_view>

namespace designer {

// The page number as it appears in page file names: "01" ... "09", "10", "123".
std::string PageNumberText(int page);

// The relative address of the file `fileName` (no folder) beside the page that names it:
// every character but letters, digits and - . _ ~ percent-encoded (UTF-8 bytes), so that no
// "#", "?" or "%" of a name starts a fragment, a query or an escape, a ":" no scheme, and a
// blank, quote or "&" cannot end or change the attribute the address is written into.
std::string FileAddress(std::string_view fileName);

// The head's link to the set's style sheet, base + ".css".
std::string StyleSheetLink(std::string_view base);

// Where the links of a page set lead.
struct TPageLinks {
    // The chosen file name without folder and extension.
    std::string Base;
    // The file name (without folder) of the one data page written when the result is not
    // split into pages; empty when it is.
    std::string SinglePage;

    // base + NN + ".html", or the single page.
    std::string PageFile(int page) const;
    // Its address (FileAddress).
    std::string PageAddress(int page) const;
};

// The bar above (bottomLink true) or below the table: kind 1 first/prev/next/last links with
// a Bottom or Top link; kind 2 page numbers in blocks of 20; any other kind nothing.
std::string BuildNavigationBar(int kind, int pageCount, int page, bool bottomLink, const TPageLinks& links);

}  // namespace designer

/*
 * Builds the file names and addresses of a page set's files and the navigation bar between its
 * pages. A page file is the base name, the page number with at least two digits, and ".html",
 * unless the set is one single named page. Every address goes through FileAddress, which
 * percent-encodes the whole name as a component. BuildNavigationBar writes either a
 * First/Prev/Next/Last bar or a bar of numbered links in blocks of twenty.
 */
#include "designer/PageLinks.h"

#include "designer/HtmlText.h"
#include "platform/rtl/SysUtils.h"

namespace designer {

namespace {

// PageNumberText(page) added to `out`.
void AppendPageNumber(std::string& out, int page)
{
    // Pages below 10 get a leading zero: 7 gives "07", while 12 and 123 stay as they are.
    if (page < 10) out += '0';
    out += rtl::IntToStr(page);
}

}  // namespace

std::string PageNumberText(int page)
{
    std::string text;
    AppendPageNumber(text, page);
    return text;
}

// Encoded as a component, so even "/" becomes "%2F" and the whole name stays one relative path
// segment.
std::string FileAddress(std::string_view fileName) { return PercentEncode(fileName, TUrlPart::Component); }

std::string StyleSheetLink(std::string_view base)
{
    return "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + FileAddress(std::string(base) + ".css") + "\">";
}

std::string TPageLinks::PageFile(int page) const
{
    // A single-page set has one file, which every page number gives.
    if (!SinglePage.empty()) return SinglePage;
    return Base + PageNumberText(page) + ".html";
}

std::string TPageLinks::PageAddress(int page) const { return FileAddress(PageFile(page)); }

std::string BuildNavigationBar(int kind, int pageCount, int page, bool bottomLink, const TPageLinks& links)
{
    // Any kind other than 1 or 2 gives no bar.
    if (kind != 1 && kind != 2) return {};
    // Built in one text, the address of the pages' files encoded once: a split set writes two
    // bars on each of its pages. A page file's address is the base's followed by its number and
    // ".html", which encoding leaves as they are (FileAddress encodes byte by byte).
    const bool single = !links.SinglePage.empty();
    const std::string base = FileAddress(single ? links.SinglePage : links.Base);
    std::string s = kCrLf;
    const auto link = [&](std::string_view tag, int target, std::string_view text, std::string_view after) {
        s += '<';
        s += tag;
        s += "=\"";
        s += base;
        // In a single-page set every link points to the same file.
        if (!single) {
            AppendPageNumber(s, target);
            s += ".html";
        }
        s += "\">";
        s += text;
        s += after;
    };
    if (kind == 1) {
        link("A HREF", 1, "First page", "</A> |");
        // On the first page "Prev", and on the last page "Next", is plain text, not a link.
        if (page == 1)
            s += "Prev |";
        else
            link("A HREF", page - 1, "Prev", "</A> |");
        if (page == pageCount)
            s += "Next |";
        else
            link("A HREF", page + 1, "Next", "</A> |");
        link("A HREF", pageCount, "Last page", "</A> |");
        // bottomLink picks a link to the page's BOTTOM anchor; otherwise the link goes to TOP.
        s += bottomLink ? "<A HREF=#BOTTOM>Bottom</A> <br><br>" : "<A HREF=#TOP>Top</A> <br><br>";
        return s;
    }
    if (page == 1) {
        s += "[Previous]&nbsp;";
    } else {
        s += '[';
        link("a href", page - 1, "Previous", "</a>]&nbsp;");
    }
    // The block of twenty that holds the page is shown: page 20 shows 1 to 20, page 21 shows 21 to
    // 40, and page 45 shows 41 to 60, each block cut off at pageCount.
    const int start = page % 20 == 0 ? page - 19 : page - page % 20 + 1;
    for (int q = start; q <= start + 19 && q <= pageCount; ++q) {
        const std::string number = rtl::IntToStr(q);
        // The current page is bold and not a link.
        if (q == page) {
            s += "<b>";
            s += number;
            s += "</b>&nbsp;";
        } else {
            link("a href", q, number, "</a>&nbsp;");
        }
    }
    if (page == pageCount) {
        s += "[Next]";
    } else {
        s += '[';
        link("a href", page + 1, "Next", "</a>]");
    }
    s += "<br><br>";
    return s;
}

}  // namespace designer

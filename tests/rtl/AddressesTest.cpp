#include "platform/rtl/Addresses.h"

#include <gtest/gtest.h>

#include <string>

using namespace rtl;

namespace {

TEST(Addresses, AttributeValuesReadAsABrowserReadsThem)
{
    const struct {
        const char* attribute;
        const char* text;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;&#0068", "ABCD"},  // with or without ";"
        {"&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
        {"&#128;&#x9F;", "\u20AC\u0178"},  // the C1 range read as Windows-1252
        {"&#99999999999999999999;", "\uFFFD"},
        {"&colon;&Tab;&NewLine;&sol;&fjlig;", ":\t\n/fj"},
        {"&amp &lt", "& <"},                 // legacy names without ";"
        {"?a=1&amp=2&ampx&copy=3", "?a=1&amp=2&ampx&copy=3"},  // not before "=", a letter or a digit
        {"&nosuch; & &# &#x; &", "&nosuch; & &# &#x; &"},
        {"&copy;", "&copy;"},  // a non-ASCII character: left as written
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(DecodeAttributeValue(c.attribute), c.text);
    }
}

TEST(Addresses, LinkAddresses)
{
    struct Case {
        const char* address;
        const char* scheme;
        bool safe;
    };
    const Case cases[] = {
        {"http://example.com", "http", true},
        {"HTTPS://example.com", "https", true},
        {"ftp://files/x", "ftp", true},
        {"mailto:a@b.c", "mailto", true},
        {"page.html", "", true},
        {"/abs/page.html?x=a:b", "", true},
        {"../up#frag:x", "", true},
        {"a@b.c", "", true},
        {"", "", true},
        {"javascript:alert(1)", "javascript", false},
        {"  JavaScript:alert(1)", "javascript", false},
        {"data:text/html,x", "data", false},
        {"vbscript:x", "vbscript", false},
        {"file:///etc/passwd", "file", false},
        {"java%09script:x", "", false},  // no valid scheme name, yet a colon first
        {"1abc:x", "", false},
        // Decided on the text as a browser reads the attribute.
        {"javascript&#58;alert(1)", "javascript", false},
        {"javascript&#x3A;alert(1)", "javascript", false},
        {"javascript&#0000058alert(1)", "javascript", false},
        {"javascript&colon;alert(1)", "javascript", false},
        {"&#106;avascript:alert(1)", "javascript", false},
        {"java&#9;script:alert(1)", "javascript", false},
        {"java&Tab;script:alert(1)", "javascript", false},
        {"java&NewLine;script:alert(1)", "javascript", false},
        {"java\tscr\nipt\r:x", "javascript", false},
        {"\x01\x7F javascript:x", "javascript", false},
        {"javascript&amp;colon;alert(1)", "", true},  // reads "javascript&colon;...": a relative address
        {"javascript&copy;x", "", true},               // a non-ASCII character ends the name
        {"java&nbsp;script:x", "", false},
        {"http&#58;//x", "http", true},
        {"page.asp?a=1&b=2", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressScheme(c.address), c.scheme);
        EXPECT_EQ(IsSafeLinkAddress(c.address), c.safe);
    }
}

// Text for a page: markup characters as references, the control characters HTML forbids as
// U+FFFD (TAB, LF and CR stay), everything else as it is.
TEST(Addresses, HtmlEscapeWritesForbiddenControlsAsReplacementCharacters)
{
    const auto repeated = [](std::string_view unit, int times) {
        std::string text;
        for (int k = 0; k < times; ++k) text += unit;
        return text;
    };
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a<b & \"c\" 'd'>", "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;"},
        {"bell\x07" "end", "bell\uFFFD" "end"},
        {std::string("nul\0x", 5), "nul\uFFFDx"},
        {"\x01\x08\x0b\x0c\x0e\x1b\x1f\x7f", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {"c1 \xC2\x80 \xC2\x85 \xC2\x9F", "c1 \uFFFD \uFFFD \uFFFD"},
        {"no-break \xC2\xA0 \xC2\xA9 \xC3\xA9", "no-break \xC2\xA0 \xC2\xA9 \xC3\xA9"},
        {"lone \xC2", "lone \xC2"},
        {"1,234.50 12/31/2023 -7", "1,234.50 12/31/2023 -7"},
        // Long texts: replacements and C1 controls fall at every offset, however the text is
        // handed on in parts.
        {repeated("a<\"b\" \xC2\x85 & ", 101), repeated("a&lt;&quot;b&quot; \uFFFD &amp; ", 101)},
        {repeated("x", 1000) + "<", repeated("x", 1000) + "&lt;"},
        {repeated("'", 300), repeated("&#39;", 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HtmlEscape(c.text), c.escaped);
        // Text said to need nothing is put into a page unescaped: it must need nothing.
        if (!HtmlEscapeMayChange(c.text)) {
            EXPECT_EQ(c.escaped, c.text);
        }
    }
    EXPECT_FALSE(HtmlEscapeMayChange("1,234.50 12/31/2023 -7"));
    EXPECT_TRUE(HtmlEscapeMayChange("<"));
}

// An author's markup keeps its tags and references; only the forbidden controls go.
TEST(Addresses, HtmlMarkupCleanedKeepsMarkupAndDropsForbiddenControls)
{
    EXPECT_EQ(HtmlMarkupCleaned("<p class=\"a\">x &amp; y</p>\r\n\t"), "<p class=\"a\">x &amp; y</p>\r\n\t");
    EXPECT_EQ(HtmlMarkupCleaned(std::string("<b>\x01\0\x7f\xC2\x85\xC2\xA0</b>", 14)), "<b>\uFFFD\uFFFD\uFFFD\uFFFD\xC2\xA0</b>");
}

// Addresses a browser reads as the page they stand in.
TEST(Addresses, EmptyAddresses)
{
    for (const char* empty : {"", " ", "\t\r\n", "?", " ? ", "mailto:", "MailTo: ", "&#32;", "&Tab;?"})
        EXPECT_TRUE(IsEmptyAddress(empty)) << empty;
    for (const char* address : {"#", "??", "?a=1", "mailto:x@y", "mailto:?", "a", "%20", "&amp;"})
        EXPECT_FALSE(IsEmptyAddress(address)) << address;
}

}  // namespace

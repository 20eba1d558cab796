#include "designer/HtmlText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/designer/HostileNames.h"

using namespace designer;

namespace {

TEST(HtmlText, Escape)
{
    EXPECT_EQ(HtmlEscape(""), "");
    EXPECT_EQ(HtmlEscape("plain Ünïcödé"), "plain Ünïcödé");
    EXPECT_EQ(HtmlEscape("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;");
    EXPECT_EQ(HtmlEscape("&nbsp;"), "&amp;nbsp;");
}

TEST(HtmlText, PercentEncode)
{
    struct Case {
        const char* value;
        TUrlPart part;
        const char* encoded;
    };
    const Case cases[] = {
        {"http://example.com/a b.gif", TUrlPart::Path, "http://example.com/a%20b.gif"},
        {"x.html?a=1&b=2#top", TUrlPart::Path, "x.html?a=1&b=2#top"},
        {"\" onclick=\"alert(1)", TUrlPart::Path, "%22%20onclick=%22alert(1)"},
        {"<script>'", TUrlPart::Path, "%3Cscript%3E%27"},
        {"Größe.png", TUrlPart::Path, "Gr%C3%B6%C3%9Fe.png"},
        // A "%" stays where it starts an escape, and only there.
        {"50%", TUrlPart::Path, "50%25"},
        {"a%41b%2", TUrlPart::Path, "a%41b%252"},
        {"%zz%4g%e9", TUrlPart::Path, "%25zz%254g%e9"},
        {"%41", TUrlPart::Component, "%2541"},
        {"a&b=c d", TUrlPart::Component, "a%26b%3Dc%20d"},
        {"x/y?z#w", TUrlPart::Component, "x%2Fy%3Fz%23w"},
        {"safe-._~AZaz09", TUrlPart::Component, "safe-._~AZaz09"},
        {"\"'<>", TUrlPart::Component, "%22%27%3C%3E"},
        {"Цена", TUrlPart::Component, "%D0%A6%D0%B5%D0%BD%D0%B0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PercentEncode(c.value, c.part), c.encoded);
    }
}

// What ForEachFieldTag makes of a text: literal pieces as they are, tags in brackets.
std::string ReadTags(std::string_view text)
{
    std::string out;
    ForEachFieldTag(
        text, [&](std::string_view piece) { out += piece; },
        [&](std::string_view name) { out += "<" + std::string(name) + ">"; });
    return out;
}

TEST(HtmlText, FieldTags)
{
    struct Case {
        const char* text;
        const char* read;
    };
    const Case cases[] = {
        {"img/[ID].png", "img/<ID>.png"},
        {"[A][B]", "<A><B>"},
        {"a]b[c]", "a]b<c>"},
        {"[a[b]", "<a[b>"},
        {"no [tag", "no [tag"},
        {"[a]]b]", "<a]b>"},      // a doubled "]" is one "]" of the name
        {"[a]]]x", "<a]>x"},
        {"[a]]", "[a]]"},         // a tag that never ends is text
        {"[]", "<>"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadTags(c.text), c.read) << c.text;
    // Every name written as a tag reads back as that one name, also between other text.
    std::vector<std::string> names = designertest::HostileColumnNames();
    names.insert(names.end(), {"ID", "order date", "", "]x[", "[[", "]]]]"});
    for (const std::string& name : names) {
        EXPECT_EQ(ReadTags(FieldTag(name)), "<" + name + ">") << name;
        EXPECT_EQ(ReadTags("a/" + FieldTag(name) + "?b=" + FieldTag(name)), "a/<" + name + ">?b=<" + name + ">") << name;
    }
}

}  // namespace

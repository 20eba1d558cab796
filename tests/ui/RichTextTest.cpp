// The RTF reader and writer over the rich-text model: hand-written fields and documents that
// LibreOffice and pandoc wrote read as expected (tables as rows of cells, list items with
// their numbers kept beside their text, list numbers of other paragraphs as text, pictures
// and shapes as items showing their PNG copy, character backgrounds, fields with their
// result as text), survive a write and a second read unchanged, and broken input reads to
// its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/ui/RichText.h"

namespace {

using namespace ui::rtf;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(GW_SOURCE_DIR) + "/tests/ui/rtf/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ParagraphText(const Paragraph& p) {
    std::string s;
    for (const ui::rtf::Run& r : p.runs) s += r.object.empty() ? r.text : "[obj]";
    return s;
}

// The run holding `text` in paragraph `para`.
const ui::rtf::Run& RunWith(const Document& d, std::size_t para, const std::string& text) {
    for (const ui::rtf::Run& r : d.paragraphs.at(para).runs)
        if (r.text.find(text) != std::string::npos) return r;
    throw std::runtime_error("no run with " + text);
}

// libreoffice*.rtf and pandoc*.rtf are written by rtf/sources/make-fixtures.
const char* const kFixtures[] = {"attributes.rtf", "paragraphs.rtf", "unicode.rtf",     "cp1250.rtf",
                                 "cp1251.rtf",     "object.rtf",     "libreoffice.rtf", "pandoc.rtf",
                                 "libreoffice-notes.rtf", "pandoc-notes.rtf", "libreoffice-links.rtf"};

// The paragraphs' texts, tabs shown as "|", line breaks as "/" and items as "[obj]".
std::vector<std::string> Texts(const Document& d) {
    std::vector<std::string> texts;
    for (const Paragraph& p : d.paragraphs) {
        std::string s = ParagraphText(p);
        std::replace(s.begin(), s.end(), '\t', '|');
        std::replace(s.begin(), s.end(), '\v', '/');
        texts.push_back(s);
    }
    return texts;
}

// The paragraphs' table rows: the definition of each, empty for a paragraph.
std::vector<std::string> Rows(const Document& d) {
    std::vector<std::string> rows;
    for (const Paragraph& p : d.paragraphs)
        rows.push_back(p.format.tableRow < 0 ? "" : d.tableRows.at(static_cast<std::size_t>(p.format.tableRow)));
    return rows;
}

// The opaque items of a document, in order.
std::vector<std::string> Objects(const Document& d) {
    std::vector<std::string> objects;
    for (const Paragraph& p : d.paragraphs)
        for (const ui::rtf::Run& r : p.runs)
            if (!r.object.empty()) objects.push_back(r.object);
    return objects;
}

TEST(RichText, FixturesSurviveWriteAndReadAndWriteTheSameBytesAgain) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::string source = Fixture(name);
        ASSERT_FALSE(source.empty());
        const Document first = ReadRtf(source);
        const std::string written = WriteRtf(first);
        const Document second = ReadRtf(written);
        EXPECT_EQ(second, first) << written;
        EXPECT_EQ(WriteRtf(second), written);
    }
}

TEST(RichText, FixturesReadTheirTextAndFormatting) {
    struct Case {
        const char* fixture;
        std::vector<std::string> paragraphs;
        std::function<void(const Document&)> check;
    };
    const Case cases[] = {
        {"attributes.rtf",
         {"Plain bold italic under struck", "red green marked Times 14 Courier 8",
          "after plain grouped bold back {braces} \\slash", ""},
         [](const Document& d) {
             ASSERT_EQ(d.fonts.size(), 3u);
             EXPECT_EQ(d.fonts[1].name, "Times New Roman");
             EXPECT_EQ(d.fonts[1].family, "roman");
             ASSERT_EQ(d.colors.size(), 4u);
             EXPECT_TRUE(d.colors[0].automatic);
             EXPECT_EQ(d.colors[2], (Color{false, 0, 128, 0}));
             EXPECT_TRUE(RunWith(d, 0, "bold").format.bold);
             EXPECT_FALSE(RunWith(d, 0, "Plain").format.bold);
             EXPECT_TRUE(RunWith(d, 0, "italic").format.italic);
             EXPECT_EQ(RunWith(d, 0, "under").format.underline, Underline::Single);
             EXPECT_TRUE(RunWith(d, 0, "struck").format.strike);
             EXPECT_EQ(RunWith(d, 0, "Plain").format.halfPoints, 20);
             EXPECT_EQ(RunWith(d, 1, "red").format.color, 1);
             EXPECT_EQ(RunWith(d, 1, "green").format.color, 2);
             EXPECT_EQ(RunWith(d, 1, "marked").format.highlight, 3);
             EXPECT_EQ(RunWith(d, 1, "Times").format.font, 1);
             EXPECT_EQ(RunWith(d, 1, "Times").format.halfPoints, 28);
             EXPECT_EQ(RunWith(d, 1, "Courier").format.font, 2);
             // \plain resets size and font to the defaults; a group's bold ends with it.
             EXPECT_EQ(RunWith(d, 2, "after").format.halfPoints, 24);
             EXPECT_TRUE(RunWith(d, 2, "grouped").format.bold);
             EXPECT_FALSE(RunWith(d, 2, "back").format.bold);
         }},
        {"paragraphs.rtf",
         {"first bullet", "second bullet", "Name\tPrice\tStock", "centred with space", "right indented",
          "one and a half\vsecond line", "exactly 15 points", ""},
         [](const Document& d) {
             const auto& p = d.paragraphs;
             EXPECT_TRUE(p[0].format.bullet);
             EXPECT_TRUE(p[1].format.bullet);
             EXPECT_FALSE(p[2].format.bullet);
             EXPECT_EQ(p[0].format.leftIndent, 720);
             EXPECT_EQ(p[0].format.firstIndent, -360);
             EXPECT_EQ(p[2].format.tabs, (std::vector<int>{720, 2160, 4320}));
             EXPECT_EQ(p[3].format.alignment, Alignment::Center);
             EXPECT_EQ(p[3].format.spaceBefore, 240);
             EXPECT_EQ(p[3].format.spaceAfter, 120);
             EXPECT_EQ(p[4].format.alignment, Alignment::Right);
             EXPECT_EQ(p[4].format.rightIndent, 360);
             EXPECT_EQ(p[5].format.alignment, Alignment::Justify);
             EXPECT_EQ(p[5].format.lineSpacing, 360);
             EXPECT_TRUE(p[5].format.lineMultiple);
             EXPECT_EQ(p[6].format.lineSpacing, -300);
             EXPECT_FALSE(p[6].format.lineMultiple);
         }},
        {"unicode.rtf", {"caf\u00e9, na\u00efve \u20ac \uf0b7 two\u041fx \U0001F600 end", ""}, nullptr},
        {"cp1250.rtf",
         {"P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148", "Western: \u00e9\u20ac", ""},
         nullptr},
        {"cp1251.rtf",
         {"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440!", ""},
         [](const Document& d) { EXPECT_EQ(d.fonts.at(0).name, "Arial CYR"); }},
        {"object.rtf",
         {"before [obj] between [obj] after", ""},
         [](const Document& d) {
             const auto& runs = d.paragraphs[0].runs;
             ASSERT_EQ(runs.size(), 5u);
             EXPECT_TRUE(runs[1].object.starts_with("{\\object\\objemb"));
             EXPECT_TRUE(runs[1].object.ends_with("0100090000}}}"));
             EXPECT_EQ(runs[3].object, "{\\pict\\pngblip\\picw4\\pich4\\bin4 {}\\}}");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Document d = ReadRtf(Fixture(c.fixture));
        std::vector<std::string> texts;
        for (const Paragraph& p : d.paragraphs) texts.push_back(ParagraphText(p));
        EXPECT_EQ(texts, c.paragraphs);
        if (c.check) c.check(d);
    }
}

TEST(RichText, ObjectsGoBackByteForByte) {
    const std::string source = Fixture("object.rtf");
    const Document d = ReadRtf(source);
    const std::string written = WriteRtf(d);
    for (const ui::rtf::Run& r : d.paragraphs[0].runs)
        if (!r.object.empty()) {
            EXPECT_NE(source.find(r.object), std::string::npos);
            EXPECT_NE(written.find(r.object), std::string::npos);
        }
}

TEST(RichText, WriterEscapesTextAndWritesNonAsciiAsUnicodeWithFallback) {
    Document d;
    d.paragraphs.push_back(Paragraph{{}, {ui::rtf::Run{{}, "a\\b{c}\td\ve\x01 \u00e9\u20ac\U0001F600", {}}}});
    d.paragraphs[0].runs[0].format.font = -1;
    const std::string rtf = WriteRtf(d);
    EXPECT_NE(rtf.find("a\\\\b\\{c\\}\\tab d\\line e \\u233?\\u8364?\\u-10179?\\u-8704?"), std::string::npos) << rtf;
    for (const unsigned char c : rtf) EXPECT_LT(c, 0x80);
    EXPECT_EQ(ReadRtf(rtf).paragraphs[0].runs[0].text, "a\\b{c}\td\ve \u00e9\u20ac\U0001F600");
}

TEST(RichText, DataNotStartingWithRtfReadsAsPlainText) {
    struct Case {
        std::string data;
        std::vector<std::string> paragraphs;
    } const cases[] = {
        {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"", {""}},
        {" {\\rtf1 not at the start}", {" {\\rtf1 not at the start}"}},
        {"caf\xe9 \x80", {"caf\u00e9 \u20ac"}},  // not UTF-8: Windows-1252
        {"ends\r\n", {"ends", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const Document d = ReadRtf(c.data);
        std::vector<std::string> texts;
        for (const Paragraph& p : d.paragraphs) texts.push_back(ParagraphText(p));
        EXPECT_EQ(texts, c.paragraphs);
    }
}

TEST(RichText, BrokenRtfReadsToItsEndAndKeepsItsText) {
    const std::string deep = "{\\rtf1 " + std::string(5000, '{') + "deep" + std::string(10, '}');
    struct Case {
        std::string data;
        std::string text;
    } const cases[] = {
        {"{\\rtf1 open {\\b bold", "open bold"},
        {"{\\rtf1 closed}} too many}}} after", "closed too many after"},
        {"{\\rtf1 \\unknownword12 kept {\\unknowngroup text} end}", "kept text end"},
        {"{\\rtf1 \\fs99999999999999999999 big \\li-99999999999999 x}", "big x"},
        {deep, "deep"},
        {"{\\rtf1 cut\\'", "cut"},
        {"{\\rtf1 cut\\'4", "cut"},
        {"{\\rtf1 bad\\'zz hex}", "badzz hex"},
        {"{\\rtf1 big\\u99999999? \\u-99999? end}", "big\uFFFD \uFFFD end"},
        {"{\\rtf1 lone\\u-10179? surrogate}", "lone\uFFFD surrogate"},
        {"{\\rtf1 ends with backslash\\", "ends with backslash"},
        {"{\\rtf1 {\\object unterminated", ""},
        {"{\\rtf1 {\\pict\\bin999999 abc}} x", ""},
        {"{\\rtf1 \\bin99999", ""},
        {"{\\rtf1\\u233", "\u00e9"},
        {"{\\rtf1{\\fonttbl{\\f0 unterminated", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 60));
        const Document d = ReadRtf(c.data);
        ASSERT_FALSE(d.paragraphs.empty());
        EXPECT_EQ(d.PlainText(), c.text);
    }
}

TEST(RichText, FontCharsetDecidesHowHexBytesRead) {
    struct Case {
        std::string data;
        std::string text;
    } const cases[] = {
        // The font's character set wins over the document's code page.
        {"{\\rtf1\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \\'e0}", "\u0430"},
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}}\\f0 \\'e0}", "\u00e0"},
        // DEFAULT_CHARSET and an unknown font fall back to the code page.
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 A;}}\\f0 \\'e0}", "\u0430"},
        {"{\\rtf1\\ansicpg1250 \\'9a}", "\u0161"},
        // A double-byte character split over two escapes.
        {"{\\rtf1\\ansicpg932 \\'82\\'a0}", "\u3042"},
        // A byte the code page leaves undefined reads as Windows-1252.
        {"{\\rtf1\\ansicpg1251 \\'98}", "\u02dc"},
        // Font names decode by their own character set.
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset238 \\'8auma;}}}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(ReadRtf(c.data).PlainText(), c.text);
    }
    EXPECT_EQ(ReadRtf("{\\rtf1{\\fonttbl{\\f0\\fcharset238 \\'8auma;}}}").fonts.at(0).name, "\u0160uma");
}

TEST(RichText, PlainTextJoinsParagraphsWithCrLfAndLeavesObjectsOut) {
    const Document d = ReadRtf(Fixture("object.rtf"));
    EXPECT_EQ(d.PlainText(), "before  between  after\r\n");
}

}  // namespace

namespace {

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

const std::string kPng = "\x89PNG\r\n\x1a\n";

TEST(RichText, WordProcessorsTablesListsPicturesAndBackgroundsRead) {
    const Document office = ReadRtf(Fixture("libreoffice.rtf"));
    EXPECT_EQ(Texts(office), (std::vector<std::string>{
                                 "Before table.", "A1|B1|C1", "A2|B2 bold|C2/second line", "After table.",
                                 "First step", "Second step", "Third step", "Apples",
                                 "Pears", "Plain white on navy end.",
                                 "CJK: \u4e2d\u6587\u5b57\u4f53\u6d4b\u8bd5 and \u65e5\u672c\u8a9e.",
                                 "In line: [obj] done.", "[obj]Floating: done.", ""}));
    const std::string row = "\\trowd\\trql\\ltrrow\\trpaddft3\\trpaddt0\\trpaddfl3\\trpaddl0\\trpaddfb3\\trpaddb0"
                            "\\trpaddfr3\\trpaddr0\\cellx3213\\cellx6425\\cellx9638";
    EXPECT_EQ(office.tableRows, std::vector<std::string>{row});
    EXPECT_EQ(Rows(office)[1], row);
    EXPECT_EQ(Rows(office)[2], row);
    EXPECT_EQ(Rows(office)[3], "");
    EXPECT_TRUE(RunWith(office, 2, "bold").format.bold);
    EXPECT_FALSE(RunWith(office, 2, "C2").format.bold);
    // White on navy: the shading behind the text, not the page's white.
    const ui::rtf::Run& navy = RunWith(office, 9, "white on navy");
    EXPECT_EQ(office.colors.at(static_cast<std::size_t>(navy.format.highlight)), (Color{false, 0, 0, 128}));
    EXPECT_TRUE(navy.format.shading);
    EXPECT_EQ(office.colors.at(static_cast<std::size_t>(navy.format.color)), (Color{false, 255, 255, 255}));
    EXPECT_EQ(RunWith(office, 9, "end").format.highlight, 0);
    // The list items keep their lists and their numbers as they showed.
    EXPECT_EQ(office.paragraphs[4].format.list, "\\ilvl0\\ls1");
    EXPECT_EQ(office.paragraphs[6].format.listText, " 3.");
    EXPECT_EQ(office.paragraphs[7].format.list, "\\ilvl0\\ls2");
    EXPECT_EQ(office.paragraphs[7].format.listText, " \u2022");
    EXPECT_TRUE(office.lists.starts_with("{\\*\\listtable{\\list"));
    EXPECT_NE(office.lists.find("{\\listoverridetable{\\listoverride\\listid1"), std::string::npos);

    // The picture in line is its PNG copy and its metafile copy, in one item; the floating
    // one a shape. Both show their PNG.
    const std::vector<std::string> objects = Objects(office);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_TRUE(objects[0].starts_with("{\\*\\shppict{\\pict"));
    EXPECT_NE(objects[0].find("}{\\nonshppict{\\pict"), std::string::npos);
    EXPECT_NE(objects[0].find("\\wmetafile8"), std::string::npos);
    EXPECT_TRUE(objects[1].starts_with("{\\shp{\\*\\shpinst"));
    const std::string source = Fixture("libreoffice.rtf");
    for (const std::string& object : objects) {
        EXPECT_NE(source.find(object), std::string::npos);
        const std::optional<Picture> shown = PictureToShow(object);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->kind, Picture::Kind::Png);
        EXPECT_TRUE(shown->bytes.starts_with(kPng));
        EXPECT_EQ(shown->widthTwips, 282);  // 120 twips at 235%: the 0.5 cm of the source
        EXPECT_EQ(shown->heightTwips, 282);
    }

    const Document pandoc = ReadRtf(Fixture("pandoc.rtf"));
    EXPECT_EQ(Texts(pandoc), (std::vector<std::string>{
                                 "Before table.", "Name|Price|Stock", "Tea|3.50|many", "Caf\u00e9|4.20|few", "",
                                 "After table.", "1.|First step", "2.|Second step", "3.|Third step",
                                 "\u2022|Apples", "\u2022|Pears",
                                 "CJK: \u4e2d\u6587\u5b57\u4f53\u6d4b\u8bd5 and \u65e5\u672c\u8a9e.",
                                 "Picture: [obj] done.", ""}));
    // The heading row has borders below its cells; the others share a definition.
    ASSERT_EQ(pandoc.tableRows.size(), 2u);
    EXPECT_EQ(pandoc.tableRows[0], "\\trowd\\trgaph120\\clbrdrb\\brdrs\\cellx2880\\clbrdrb\\brdrs\\cellx5760"
                                   "\\clbrdrb\\brdrs\\cellx8640\\trkeep");
    EXPECT_EQ(pandoc.paragraphs[2].format.tableRow, 1);
    EXPECT_EQ(pandoc.paragraphs[3].format.tableRow, 1);
    EXPECT_TRUE(RunWith(pandoc, 3, "4.20").format.bold);
    const std::optional<Picture> square = PictureToShow(Objects(pandoc).at(0));
    ASSERT_TRUE(square.has_value());
    EXPECT_TRUE(square->bytes.starts_with(kPng));
    EXPECT_EQ(square->widthTwips, 160);
}

TEST(RichText, TableRowsReadAsCellsSeparatedByTabsAndGoBackAsRows) {
    const std::string def = "\\trowd\\trgaph108\\cellx1000\\cellx2000";
    struct Case {
        std::string body;
        std::vector<std::string> texts;
        std::vector<std::string> rows;
        std::string written;  // a part of what the writer writes
    } const cases[] = {
        {def + "\\pard\\intbl A\\cell B\\cell\\row\\pard after", {"A|B", "after"}, {def, ""},
         def + "\\pard\\intbl \\fs24 A\\cell B\\cell\\row\r\n\\pard after"},
        // Empty cells at either end and between.
        {def + "\\cellx3000\\cellx4000\\intbl \\cell B\\cell\\cell \\cell\\row", {"|B||", ""},
         {def + "\\cellx3000\\cellx4000", ""}, "\\intbl \\fs24 \\cell B\\cell \\cell \\cell\\row"},
        // Paragraphs in a cell are lines of it; one ending the cell adds nothing.
        {def + "{\\pard\\intbl one\\par two\\par}\\cell{\\pard\\intbl three\\par}\\cell\\row", {"one/two|three", ""},
         {def, ""}, "one\\line two\\cell three\\cell\\row"},
        // Two rows of one definition; the definition ends at the first other word or text.
        {def + "\\b\\cellx9 \\intbl a\\cell\\row\\intbl b\\cell\\row", {"a", "b", ""}, {def, def, ""}, ""},
        // Nested cells are cells of the row; the nested table's text for simpler readers is
        // not read twice.
        {def + "\\intbl a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}{\\nonesttables x\\par}"
               "c\\cell d\\cell\\row",
         {"a|b|c|d", ""}, {def, ""}, ""},
        // A cell's end is in the format it ends in, whatever the next cell's is.
        {def + "\\cellx3000\\intbl a\\cell\\cell\\b b\\cell\\row", {"a||b", ""}, {def + "\\cellx3000", ""},
         "a\\cell \\cell \\b b\\cell\\row"},
        // A list number in a cell stays in its paragraph there.
        {def + "\\intbl{\\listtext 1.}one\\par{\\listtext 2.}two\\cell\\row", {"1.one/2.two", ""}, {def, ""}, ""},
        // Tabs beyond the cells the definition sets out stay in its last cell.
        {def + "\\intbl a\\cell b\\tab c\\cell\\row", {"a|b|c", ""}, {def, ""}, "a\\cell b\\tab c\\cell\\row"},
        // Cells without a row definition, or without a row's end, are a paragraph of text.
        {"\\intbl A\\cell B\\cell\\row", {"A|B", ""}, {"", ""}, "A\\tab B\\par"},
        {def + "\\intbl A\\cell B", {"A|B"}, {""}, "A\\tab B}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Document d = ReadRtf("{\\rtf1 " + c.body + "}");
        EXPECT_EQ(Texts(d), c.texts);
        EXPECT_EQ(Rows(d), c.rows);
        const std::string written = WriteRtf(d);
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        EXPECT_EQ(ReadRtf(written), d) << written;
    }
    // The cells' text, with the paragraph ends between them, is the document's plain text.
    EXPECT_EQ(ReadRtf("{\\rtf1 " + def + "\\intbl A1\\cell B1\\cell\\row\\intbl A2\\cell B2\\cell\\row}").PlainText(),
              "A1\tB1\r\nA2\tB2\r\n");
}

TEST(RichText, ListNumbersForReadersWithoutListsAreTextButTheModelsBulletAndListItemsKeepTheirs) {
    struct Case {
        std::string body;
        std::string text;
        bool bullet;
        std::string list, listText;
    } const cases[] = {
        {"{\\listtext\\pard\\plain 1.\\tab}\\ls1 First", "First", false, "\\ls1", "1."},
        {"{\\listtext\\'B7\\tab}\\ls2\\ilvl1 Sub{\\*\\pn\\pnlvlblt}", "Sub", false, "\\ilvl1\\ls2", "\u00b7"},
        {"{\\pntext\\f0 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec}Second", "2.\tSecond", false, "", ""},
        {"{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'B7}}Bullet", "Bullet", true, "", ""},
        {"{\\listtext a)}", "a)", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Document d = ReadRtf("{\\rtf1 \\pard " + c.body + "}");
        EXPECT_EQ(d.PlainText(), c.text);
        EXPECT_EQ(d.paragraphs[0].format.bullet, c.bullet);
        EXPECT_EQ(d.paragraphs[0].format.list, c.list);
        EXPECT_EQ(d.paragraphs[0].format.listText, c.listText);
        EXPECT_EQ(ReadRtf(WriteRtf(d)), d);
    }
    // Bullets the writer writes with their marker read back without it, however often.
    const Document bullets = ReadRtf(Fixture("paragraphs.rtf"));
    const std::string once = WriteRtf(bullets);
    EXPECT_EQ(ReadRtf(once).paragraphs[0].runs, bullets.paragraphs[0].runs);
    EXPECT_EQ(WriteRtf(ReadRtf(once)), once);
}

TEST(RichText, PicturesAndShapesAreOneItemEachAndShowTheirPngOrJpegCopy) {
    const std::string png = kPng + "data";
    const std::string pngPict = "{\\pict{\\*\\picprop{\\sp{\\sn wzName}{\\sv 0a0b}}}\\picscalex200\\picscaley50\\picw8\\pich8"
                                "\\picwgoal120\\pichgoal120\\pngblip\r\n" +
                                Hex(png).insert(6, "\r\n") + "}";
    const std::string wmfPict = "{\\pict\\wmetafile8\\picw8\\pich8 010009000003}";
    const std::string jpegPict = "{\\pict\\jpegblip\\picw4\\pich2 ffd8ffe0}";
    struct Case {
        std::string object;  // written between "a" and "b"
        std::optional<std::string> shown;
        Picture::Kind kind;
        int width, height;
    } const cases[] = {
        // Both copies of a picture are one item; the PNG one shows, scaled as it says.
        {"{\\*\\shppict" + pngPict + "}\r\n{\\nonshppict" + wmfPict + "}", png, Picture::Kind::Png, 240, 60},
        {"{\\*\\shppict" + pngPict + "}", png, Picture::Kind::Png, 240, 60},
        // A shape holding a picture; without a goal size, its own pixels at 15 twips each.
        {"{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw3\\pich2\\bin4 \\{}x}}}}"
         "{\\shprslt " + wmfPict + "}}",
         "\\{}x", Picture::Kind::Png, 45, 30},
        {"{\\shpgrp{\\shp{\\*\\shpinst " + jpegPict + "}}}", "\xff\xd8\xff\xe0", Picture::Kind::Jpeg, 60, 30},
        // A PNG copy wins over a JPEG one before it.
        {"{\\object\\objemb{\\*\\objdata 0105}{\\result " + jpegPict + pngPict + "}}", png, Picture::Kind::Png, 240, 60},
        // Nothing the control can show: a metafile, a shape without a picture.
        {wmfPict, std::nullopt, Picture::Kind::Png, 0, 0},
        {"{\\nonshppict" + wmfPict + "}", std::nullopt, Picture::Kind::Png, 0, 0},
        {"{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt box text}}}", std::nullopt, Picture::Kind::Png, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.substr(0, 60));
        const std::string rtf = "{\\rtf1 a" + c.object + "b}";
        const Document d = ReadRtf(rtf);
        EXPECT_EQ(Texts(d), std::vector<std::string>{"a[obj]b"});
        ASSERT_EQ(Objects(d), std::vector<std::string>{c.object});
        EXPECT_NE(WriteRtf(d).find(c.object), std::string::npos);
        const std::optional<Picture> shown = PictureToShow(c.object);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (!shown) continue;
        EXPECT_EQ(shown->bytes, *c.shown);
        EXPECT_EQ(shown->kind, c.kind);
        EXPECT_EQ(shown->widthTwips, c.width);
        EXPECT_EQ(shown->heightTwips, c.height);
    }
    // Text between the copies parts them, and so does a control word; parted, they go back
    // as two.
    EXPECT_EQ(Objects(ReadRtf("{\\rtf1 {\\*\\shppict" + pngPict + "} {\\nonshppict" + wmfPict + "}}")).size(), 2u);
    const Document parted = ReadRtf("{\\rtf1 {\\*\\shppict" + pngPict + "}\\b0{\\nonshppict" + wmfPict + "}}");
    EXPECT_EQ(Objects(parted).size(), 2u);
    EXPECT_EQ(ReadRtf(WriteRtf(parted)), parted) << WriteRtf(parted);
    // Sizes saturate at 22 inches.
    EXPECT_EQ(PictureToShow("{\\pict\\pngblip\\picwgoal99999999999\\picscalex9999 00}")->widthTwips, 31680);
}

TEST(RichText, CharacterBackgroundsReadAsTheRunsBackgroundAndGoBackAsTheyCame) {
    const std::string colors = "{\\colortbl;\\red0\\green0\\blue128;\\red255\\green255\\blue0;}";
    struct Case {
        std::string body;  // "x" is the text looked at
        int background;
        bool shading;
        std::string written;
    } const cases[] = {
        {"\\chcbpat1 x", 1, true, "\\chcbpat1 x"},
        {"\\cb1 x", 1, true, "\\chcbpat1 x"},
        {"\\highlight2 x", 2, false, "\\highlight2 x"},
        // Highlighting shows over shading.
        {"\\chcbpat1\\highlight2 x", 2, false, "\\highlight2 x"},
        {"\\highlight2\\chcbpat1\\highlight0 x", 1, true, "\\chcbpat1 x"},
        {"\\chcbpat1 a\\plain x", 0, false, ""},
        {"\\chcbpat1 a\\chcbpat0 x", 0, false, ""},
        {"{\\chcbpat1 a}x", 0, false, ""},
        {"\\chcbpat7 x", 0, false, ""},  // past the colour table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Document d = ReadRtf("{\\rtf1" + colors + c.body + "}");
        const ui::rtf::Run& x = RunWith(d, 0, "x");
        EXPECT_EQ(x.format.highlight, c.background);
        EXPECT_EQ(x.format.shading, c.shading);
        const std::string written = WriteRtf(d);
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        EXPECT_EQ(ReadRtf(written), d) << written;
    }
    // From shading to highlighting and back, each word ends where the other takes over.
    const Document both = ReadRtf("{\\rtf1" + colors + "\\chcbpat1 a\\highlight2 b\\highlight0 c}");
    EXPECT_EQ(ReadRtf(WriteRtf(both)), both);
    EXPECT_EQ(Texts(both), std::vector<std::string>{"abc"});
    EXPECT_EQ(both.paragraphs[0].runs.size(), 3u);
}

TEST(RichText, EveryTextStatesItsSizeTheDefaultIncluded) {
    for (const Document& d : {PlainTextDocument("x"), ReadRtf("{\\rtf1 x}"), ReadRtf(Fixture("pandoc.rtf"))}) {
        const std::string written = WriteRtf(d);
        const std::size_t firstText = written.find("\\pard");
        ASSERT_NE(firstText, std::string::npos) << written;
        EXPECT_NE(written.find("\\fs24 ", firstText), std::string::npos) << written;
    }
    // Text of control characters only writes nothing, not even its size: what reads back
    // writes the same.
    const std::string controls = WriteRtf(PlainTextDocument(std::string("\0\x08\x01", 3)));
    EXPECT_EQ(controls.find("\\fs"), std::string::npos) << controls;
    EXPECT_EQ(WriteRtf(ReadRtf(controls)), controls);
}

}  // namespace

namespace {

// What a document read and written unedited keeps of what the model shows no field for:
// fields, the page background's switch, the style sheet, lists and a protected paragraph
// mark go back as they came; the text shows a field's result and a list item's text alone.
TEST(RichText, FieldsStylesListsBackgroundsAndProtectedMarksGoBackAsTheyCame) {
    const std::string lists = "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext \\'02\\'00.;}"
                              "{\\levelnumbers\\'01;}}\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls1}}";
    struct Case {
        std::string name;
        std::string body;  // after the document's start
        std::string text;
        std::vector<std::string> kept;  // in what is written, in this order
    } const cases[] = {
        {"hyperlink", "Read {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}{\\fldrslt the {\\b site}}} now.",
         "Read the site now.",
         {"Read {\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}{\\fldrslt the \\b site}} now."}},
        {"two fields in a row", "p{\\field\\flddirty{\\*\\fldinst PAGE }{\\fldrslt 3}}{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}",
         "p39", {"p{\\field\\flddirty{\\*\\fldinst PAGE }{\\fldrslt 3}}{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}"}},
        {"field without result", "a{\\field{\\*\\fldinst DATE}}b", "ab", {"a{\\field{\\*\\fldinst DATE}}b"}},
        {"page background", "\\viewbksp1{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 13434828}}}}}Text",
         "Text", {"\\viewbksp1 {\\*\\background{\\shp"}},
        {"style of a header", "{\\stylesheet{\\s0 Normal;}{\\s25\\f1\\fs18 Header;}}{\\header\\pard\\plain\\s25 Head\\par}Text",
         "Text", {"{\\stylesheet{\\s0 Normal;}{\\s25\\f1\\fs18 Header;}}{\\header\\pard\\plain\\s25 Head\\par}"}},
        {"list", lists + "\\pard{\\listtext 1.\\tab}\\ilvl0\\ls1 One\\par\\pard{\\listtext 2.\\tab}\\ilvl0\\ls1 Two",
         "One\r\nTwo", {lists, "{\\listtext 1.\\tab}\\ilvl0\\ls1 \\fs24 One", "{\\listtext 2.\\tab}\\ilvl0\\ls1 Two"}},
        {"lone protected mark", "locked{\\protect\\par}free", "locked\r\nfree", {"locked{\\protect\\par}"}},
        {"protected mark in its paragraph's group", "{\\protect locked\\par}free", "locked\r\nfree",
         {"\\protect locked\\par", "\\protect0 free"}},
        {"unprotected mark after protected text", "{\\protect locked}\\par free", "locked\r\nfree",
         {"\\protect locked{\\protect0\\par}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document read = ReadRtf("{\\rtf1\\ansi " + c.body + "}");
        EXPECT_EQ(read.PlainText(), c.text);
        const std::string written = WriteRtf(read);
        std::size_t at = 0;
        for (const std::string& kept : c.kept) {
            const std::size_t found = written.find(kept, at);
            EXPECT_NE(found, std::string::npos) << kept << "\nin\n" << written;
            if (found != std::string::npos) at = found + kept.size();
        }
        EXPECT_EQ(ReadRtf(written), read) << written;
        EXPECT_EQ(WriteRtf(ReadRtf(written)), written);
    }
}

TEST(RichText, AHyperlinksAddressIsItsFieldsArgument) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}", "https://example.org/a?b=1"},
        {"{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0  HYPERLINK \"http://x.test/\" }{\\*\\datafield 00d0c9}}",
         "http://x.test/"},
        {"{\\field{\\*\\fldinst hyperlink mailto:a@b.test \\\\o \"tip\"}", "mailto:a@b.test"},
        {"{\\field{\\*\\fldinst HYPERLINK \\\\l \"part2\"}", "#part2"},
        {"{\\field{\\*\\fldinst PAGE}", std::nullopt},
        {"{\\field{\\*\\fldinst HYPERLINKS \"x\"}", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [field, address] : cases) EXPECT_EQ(FieldHyperlink(field), address) << field;
}

}  // namespace

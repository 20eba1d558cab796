// What rich text holds beyond the model's plain formats (superscript, hidden and protected
// text, caps, underline kinds, the kept character words, notes, headers and footers, the page
// background and formatting, paragraph shading, right-to-left paragraphs, breaks, font
// numbers and the code page) goes through the control's document unedited: loaded, saved,
// written, read again, it is what was read first, the written RTF says it again, and the
// window shows what Qt can show of it.

#include <gtest/gtest.h>

#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <string>

#include "platform/ui/Backend.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichText.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/RichDocument.h"

namespace {

using namespace ui;

// Wraps `body` in a header with one font (f0) and a colour table whose index 0 is the default
// entry, 1 is red and 2 is yellow, so \cbpat2 in a body names yellow, QColor(255, 255, 0).
std::string Rtf(const std::string& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
           "\n" + body + "}";
}

// The first run whose text holds `text`; a default run when none does.
rtf::Run RunWith(const rtf::Document& d, const std::string& text)
{
    // Runs with a non-empty object are items such as notes, breaks or fields, so a search for text
    // only matches plain text runs.
    for (const rtf::Paragraph& p : d.paragraphs)
        for (const rtf::Run& r : p.runs)
            if (r.object.empty() && r.text.find(text) != std::string::npos) return r;
    // Non-fatal, so the remaining cases still run; the default run returned below then fails the
    // caller's expectation as well.
    ADD_FAILURE() << "no run holds " << text;
    return {};
}

// Kinds of every item run, in paragraph and run order; empty when the document holds none.
std::vector<rtf::ItemKind> Items(const rtf::Document& d)
{
    std::vector<rtf::ItemKind> kinds;
    for (const rtf::Paragraph& p : d.paragraphs)
        for (const rtf::Run& r : p.runs)
            if (!r.object.empty()) kinds.push_back(rtf::KindOfItem(r.object));
    return kinds;
}

// The window's format of the first character of `text` in the document.
QTextCharFormat ShownFormat(QTextDocument& doc, const std::string& text)
{
    // find() returns a cursor selecting the first match, or a null cursor when the text is absent;
    // a default format then fails the caller's check.
    const QTextCursor found = doc.find(QString::fromStdString(text));
    if (found.isNull()) return {};
    QTextCursor c(&doc);
    // A cursor's charFormat() is the format of the character before its position, so start + 1
    // reads the match's first character: in "m2 end", "2" starts at 1 and position 2 yields its
    // format.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QTextBlockFormat ShownBlock(QTextDocument& doc, const std::string& text)
{
    const QTextCursor found = doc.find(QString::fromStdString(text));
    // The format of the whole paragraph (block) holding the first match.
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

class RichTextKeptQt : public ::testing::Test {
protected:
    // Runs once before the suite's tests, ahead of every WindowSystem() call below.
    static void SetUpTestSuite() { qt::Install(); }
};

TEST_F(RichTextKeptQt, EveryAttributeAndDestinationGoesThroughTheControlsDocumentUnedited)
{
    using Kind = rtf::ItemKind;
    using U = rtf::Underline;
    struct Case {
        const char* name;
        std::string body;
        std::string written;  // what the written RTF says again
        std::function<void(const rtf::Document&)> model;
        std::function<void(QTextDocument&)> shown;
        std::string text;  // the text the window holds (hidden text and items left out)
    };
    // Case checks, in order: `model` on the read document and again on the one read back; `shown`
    // on the Qt document, or skipped when nullptr because Qt has no display for that property;
    // `text` against doc->Text(); `written` as a substring of the written RTF.
    const Case cases[] = {
        {"superscript", "m{\\super 2} end", "\\super",
         [](const rtf::Document& d) { EXPECT_EQ(RunWith(d, "2").format.script, rtf::Script::Super); },
         [](QTextDocument& q) { EXPECT_EQ(ShownFormat(q, "2").verticalAlignment(), QTextCharFormat::AlignSuperScript); },
         "m2 end"},
        {"subscript", "H{\\sub 2}O", "\\sub",
         [](const rtf::Document& d) { EXPECT_EQ(RunWith(d, "2").format.script, rtf::Script::Sub); },
         [](QTextDocument& q) { EXPECT_EQ(ShownFormat(q, "2").verticalAlignment(), QTextCharFormat::AlignSubScript); },
         "H2O"},
        {"raised", "x{\\up6 up}{\\dn4 down}", "\\up6",
         [](const rtf::Document& d) {
             EXPECT_EQ(RunWith(d, "up").format.raise, 6);
             EXPECT_EQ(RunWith(d, "down").format.raise, -4);
         },
         [](QTextDocument& q) {
             EXPECT_EQ(ShownFormat(q, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
             EXPECT_EQ(ShownFormat(q, "down").verticalAlignment(), QTextCharFormat::AlignSubScript);
         },
         "xupdown"},
        {"hidden", "shown {\\v hidden words}visible", "\\v hidden words",
         [](const rtf::Document& d) { EXPECT_TRUE(RunWith(d, "hidden").format.hidden); },
         [](QTextDocument& q) { EXPECT_FALSE(q.toPlainText().contains("hidden")); }, "shown visible"},
        {"protected", "{\\protect locked} free", "\\protect",
         [](const rtf::Document& d) {
             EXPECT_TRUE(RunWith(d, "locked").format.protect);
             EXPECT_FALSE(RunWith(d, "free").format.protect);
         },
         nullptr, "locked free"},
        {"caps", "{\\caps all caps} {\\scaps small caps}", "\\scaps",
         [](const rtf::Document& d) {
             EXPECT_TRUE(RunWith(d, "all").format.caps);
             EXPECT_TRUE(RunWith(d, "small").format.smallCaps);
         },
         [](QTextDocument& q) {
             EXPECT_EQ(ShownFormat(q, "all").fontCapitalization(), QFont::AllUppercase);
             EXPECT_EQ(ShownFormat(q, "small").fontCapitalization(), QFont::SmallCaps);
         },
         "all caps small caps"},
        {"underlines", "{\\uldb double} {\\uld dotted} {\\ulw word} {\\ulwave wave} {\\ulth thick}", "\\uldb",
         [](const rtf::Document& d) {
             EXPECT_EQ(RunWith(d, "double").format.underline, U::Double);
             EXPECT_EQ(RunWith(d, "dotted").format.underline, U::Dotted);
             EXPECT_EQ(RunWith(d, "word").format.underline, U::Word);
             EXPECT_EQ(RunWith(d, "wave").format.underline, U::Wave);
             EXPECT_EQ(RunWith(d, "thick").format.underline, U::Thick);
         },
         [](QTextDocument& q) {
             EXPECT_EQ(ShownFormat(q, "double").underlineStyle(), QTextCharFormat::SingleUnderline);
             EXPECT_EQ(ShownFormat(q, "dotted").underlineStyle(), QTextCharFormat::DotLine);
             EXPECT_EQ(ShownFormat(q, "wave").underlineStyle(), QTextCharFormat::WaveUnderline);
         },
         "double dotted word wave thick"},
        {"kept words", "{\\outl outline} {\\shad shadow} {\\expndtw40 spaced} {\\lang1031 Deutsch} {\\striked1 twice}",
         "\\lang1031",
         [](const rtf::Document& d) {
             // Words the model has no field for are kept as their literal RTF text, parameter
             // included.
             EXPECT_EQ(RunWith(d, "outline").format.kept, "\\outl");
             EXPECT_EQ(RunWith(d, "shadow").format.kept, "\\shad");
             EXPECT_EQ(RunWith(d, "spaced").format.kept, "\\expndtw40");
             EXPECT_EQ(RunWith(d, "Deutsch").format.kept, "\\lang1031");
             EXPECT_EQ(RunWith(d, "twice").format.kept, "\\striked1");
         },
         nullptr, "outline shadow spaced Deutsch twice"},
        {"kept words in order, a toggle ending one", "{\\shad\\outl\\lang1033 a\\outl0 b}", "\\lang1033\\shad",
         [](const rtf::Document& d) {
             // Kept words are stored sorted, not in the order read: \shad\outl\lang1033 gives
             // \lang1033\outl\shad, and \outl0 removes \outl for "b".
             EXPECT_EQ(RunWith(d, "a").format.kept, "\\lang1033\\outl\\shad");
             EXPECT_EQ(RunWith(d, "b").format.kept, "\\lang1033\\shad");
         },
         nullptr, "ab"},
        {"footnote", "A note{\\super\\chftn}{\\*\\footnote\\chftn\\pard The note.} here.", "{\\*\\footnote\\chftn\\pard The note.}",
         [](const rtf::Document& d) { EXPECT_EQ(Items(d), (std::vector<Kind>{Kind::NoteMark, Kind::Note})); },
         [](QTextDocument& q) { EXPECT_FALSE(q.toPlainText().contains("The note")); }, "A note here."},
        {"endnote", "An end{\\super \\chftn{\\*\\footnote\\ftnalt \\chftn\\pard The end.}}.", "\\ftnalt",
         [](const rtf::Document& d) { EXPECT_EQ(Items(d), (std::vector<Kind>{Kind::NoteMark, Kind::Note})); }, nullptr,
         "An end."},
        {"header and footer", "{\\header\\pard Top\\par}{\\footer\\pard Bottom\\par}\\pard Body", "{\\header\\pard Top\\par}",
         [](const rtf::Document& d) {
             // Header and footer groups read before the text go verbatim into d.page rather than
             // into paragraphs, so no item runs appear.
             EXPECT_EQ(d.page, "{\\header\\pard Top\\par}{\\footer\\pard Bottom\\par}");
             EXPECT_TRUE(Items(d).empty());
         },
         nullptr, "Body"},
        {"first-page and facing headers", "\\titlepg\\facingp{\\headerf\\pard First\\par}{\\headerl\\pard Left\\par}"
         "{\\headerr\\pard Right\\par}{\\footerf\\pard F\\par}{\\footerl\\pard L\\par}{\\footerr\\pard R\\par}\\pard Body",
         "\\titlepg \\facingp {\\headerf",
         [](const rtf::Document& d) {
             // Page words written back are each followed by a blank, as in "\titlepg \facingp ".
             EXPECT_TRUE(d.page.starts_with("\\titlepg \\facingp {\\headerf\\pard First\\par}")) << d.page;
             EXPECT_TRUE(d.page.ends_with("{\\footerr\\pard R\\par}")) << d.page;
         },
         nullptr, "Body"},
        {"page formatting", "\\paperw11906\\paperh16838\\margl1134\\sectd\\pgwsxn11906\\ftnbj\\aenddoc \\pard Body",
         "\\paperw11906 \\paperh16838 \\margl1134 \\sectd \\pgwsxn11906 \\ftnbj \\aenddoc ",
         [](const rtf::Document& d) { EXPECT_EQ(d.page, "\\paperw11906 \\paperh16838 \\margl1134 \\sectd \\pgwsxn11906 \\ftnbj \\aenddoc "); },
         nullptr, "Body"},
        {"page background", "{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 65535}}}}}\\pard Body",
         "{\\*\\background{\\shp",
         [](const rtf::Document& d) { EXPECT_TRUE(d.page.starts_with("{\\*\\background")); }, nullptr, "Body"},
        {"a header after the text began", "Before\\par {\\header\\pard Later\\par}After", "{\\header\\pard Later\\par}",
         [](const rtf::Document& d) { EXPECT_EQ(Items(d), std::vector<Kind>{Kind::PageGroup}); }, nullptr,
         "Before\r\nAfter"},
        {"paragraph shading", "\\pard\\cbpat2 Shaded\\par\\pard Plain", "\\cbpat2",
         [](const rtf::Document& d) {
             // Paragraph shading is kept as the colour table index, 2 here; 0 is the default
             // meaning none.
             EXPECT_EQ(d.paragraphs.at(0).format.background, 2);
             EXPECT_EQ(d.paragraphs.at(1).format.background, 0);
         },
         [](QTextDocument& q) { EXPECT_EQ(ShownBlock(q, "Shaded").background().color(), QColor(255, 255, 0)); },
         "Shaded\r\nPlain"},
        {"right to left", "\\pard\\rtlpar\\qr \\u1605?\\u1585? rtl\\par\\pard\\ltrpar ltr", "\\rtlpar",
         [](const rtf::Document& d) {
             // \ltrpar clears the right-to-left flag, and the window then shows Qt's automatic
             // direction rather than an explicit left-to-right one.
             EXPECT_TRUE(d.paragraphs.at(0).format.rightToLeft);
             EXPECT_FALSE(d.paragraphs.at(1).format.rightToLeft);
         },
         [](QTextDocument& q) {
             EXPECT_EQ(ShownBlock(q, "rtl").layoutDirection(), Qt::RightToLeft);
             EXPECT_EQ(ShownBlock(q, "ltr").layoutDirection(), Qt::LayoutDirectionAuto);
         },
         "\u0645\u0631 rtl\r\nltr"},
        {"page break", "One\\page Two\\column Three", "One\\page Two\\column Three",
         [](const rtf::Document& d) { EXPECT_EQ(Items(d), (std::vector<Kind>{Kind::Break, Kind::Break})); }, nullptr,
         "OneTwoThree"},
        {"page break before", "\\pard One\\par\\pard\\pagebb Two", "\\pagebb",
         [](const rtf::Document& d) { EXPECT_TRUE(d.paragraphs.at(1).format.pageBreakBefore); },
         [](QTextDocument& q) {
             // The policy is a flag set, so the bit is tested rather than compared.
             EXPECT_TRUE(ShownBlock(q, "Two").pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
         },
         "One\r\nTwo"},
        {"page number", "Page \\chpgn  of", "\\chpgn ",
         [](const rtf::Document& d) { EXPECT_EQ(Items(d), std::vector<Kind>{Kind::Field}); }, nullptr, "Page  of"},
        {"font numbers and code page",
         "\\ansicpg1251{\\fonttbl{\\f7\\froman Times;}{\\f12\\fswiss Arial;}}\\deff12 Default \\f7 Times", "\\f7\\froman",
         [](const rtf::Document& d) {
             // The header's f0 plus the body's f7 and f12 make three fonts, each keeping its RTF
             // number.
             EXPECT_EQ(d.codePage, 1251);
             ASSERT_EQ(d.fonts.size(), 3u);
             EXPECT_EQ(d.fonts[1].number, 7);
             EXPECT_EQ(d.fonts[2].number, 12);
         },
         nullptr, "Default Times"},
    };
    // Each case runs read, Load, Save, WriteRtf and read again; any step that changes the document
    // fails against `read`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = Rtf(c.body);
        const rtf::Document read = rtf::ReadRtf(original);
        // The model is checked before the control ever sees it, so a reader fault is told apart
        // from a control fault.
        c.model(read);
        const std::unique_ptr<IRichDocument> doc = WindowSystem()->CreateRichDocument();
        doc->Load(read);
        // Hidden text and items are left out of Text(), and paragraphs are joined by "\r\n".
        EXPECT_EQ(doc->Text(), c.text);
        // The Qt backend's document exposes its QTextDocument, which the window shows.
        if (c.shown) c.shown(static_cast<qt::TQtRichDocument&>(*doc).Document());
        const rtf::Document saved = doc->Save();
        // Nothing was edited, so saving must give back exactly the model that was loaded.
        EXPECT_EQ(saved, read);
        const std::string written = rtf::WriteRtf(saved);
        // The whole written RTF is printed on failure, so the missing word can be found.
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        const rtf::Document again = rtf::ReadRtf(written);
        // Writing then reading must be lossless; the model checks run again on this copy.
        EXPECT_EQ(again, read) << written;
        c.model(again);
    }
}

}  // namespace

namespace {

// Text typed right after an item (hidden text, a note, an object) takes the item's format as
// Qt hands it on, properties included: it is saved as the text it is, visible, never as
// copies of the item.
TEST_F(RichTextKeptQt, TextTypedAfterAnItemIsPlainVisibleText)
{
    // Each body is one character "a" followed by one thing the window does not show as plain text.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"hidden text", "a{\\v hidden}"},
        {"a note", "a{\\*\\footnote\\pard note}"},
        {"an object", "a{\\object\\objemb{\\*\\objdata 0105}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<IRichDocument> doc = WindowSystem()->CreateRichDocument();
        doc->Load(rtf::ReadRtf(Rtf(c.body)));
        // "a" plus a single position standing for the hidden text, note or object; position 2 is
        // just past it.
        ASSERT_EQ(doc->Length(), 2);
        QTextDocument& q = static_cast<qt::TQtRichDocument&>(*doc).Document();
        QTextCursor cursor(&q);
        cursor.setPosition(2);
        // QTextCursor::insertText uses the format of the character before the cursor, so "typed"
        // inherits the item's format and properties.
        cursor.insertText("typed");  // as the window's typing goes in
        const rtf::Document saved = doc->Save();
        ASSERT_EQ(saved.paragraphs.size(), 1u);
        const std::vector<rtf::Run>& runs = saved.paragraphs[0].runs;
        // Expected runs are "a", the item unchanged, then "typed" as a run of its own; the written
        // RTF is printed when the count differs.
        ASSERT_EQ(runs.size(), 3u) << rtf::WriteRtf(saved);
        EXPECT_EQ(runs[2].text, "typed");
        EXPECT_TRUE(runs[2].object.empty());
        // Even after hidden text, the typed run must come back visible.
        EXPECT_FALSE(runs[2].format.hidden);
        // The item adds nothing to Text(), so only the two plain runs appear.
        EXPECT_EQ(doc->Text(), "atyped");
    }
}

}  // namespace

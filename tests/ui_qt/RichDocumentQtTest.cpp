// The rich-text document over Qt's text document (offscreen): the RTF model goes in and
// comes out unchanged, formats applied to ranges map back onto the model, and positions,
// paragraphs and searches agree with what shows; a word processor's document shows its
// pictures, backgrounds and table cells where it puts them, its lists as lists and its
// hyperlinks as its fields; a paragraph's end is protected with the text around it.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QWidget>

#include <algorithm>


#include <QApplication>

#include "platform/rtl/Files.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/qt/RichDocument.h"

namespace {

using namespace ui;

std::string Fixture(const std::string& name)
{
    return rtl::ReadFileToString(std::string(GW_SOURCE_DIR) + "/tests/ui/rtf/" + name);
}

class RichDocumentQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt::Install(); }
    void SetUp() override
    {
        doc = WindowSystem()->CreateRichDocument();
        ASSERT_NE(doc, nullptr);
    }
    void LoadText(const std::string& rtf) { doc->Load(rtf::ReadRtf(rtf)); }
    std::unique_ptr<IRichDocument> doc;
};

TEST_F(RichDocumentQt, ModelsOfTheFixturesComeOutAsTheyWentIn)
{
    for (const char* name : {"attributes.rtf", "paragraphs.rtf", "unicode.rtf", "cp1250.rtf", "cp1251.rtf", "object.rtf",
                             "libreoffice.rtf", "pandoc.rtf", "libreoffice-notes.rtf", "pandoc-notes.rtf",
                             "libreoffice-links.rtf"}) {
        SCOPED_TRACE(name);
        const rtf::Document model = rtf::ReadRtf(Fixture(name));
        doc->Load(model);
        const rtf::Document saved = doc->Save();
        EXPECT_EQ(saved, model) << rtf::WriteRtf(saved);
        EXPECT_EQ(doc->Text(), model.PlainText());
        EXPECT_EQ(doc->ParagraphCount(), static_cast<int>(model.paragraphs.size()));
    }
}

// Paragraphs of one format and runs of one character format go in together; what comes out,
// and what text typed at each paragraph's start looks like (its first character's format; an
// empty paragraph: the format the text before it ended in), is as if each went in alone.
TEST_F(RichDocumentQt, ParagraphsAndRunsOfOneFormatGoInAsIfEachWentInAlone)
{
    const char* const texts[] = {
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs20 one\\par two\\par\\par\\b three\\par\\par"
        "\\b0\\f1\\fs28 four\\par\\qc five\\par six\\par\\pard\\par\\i seven\\i0  eight\\par}",
        "{\\rtf1\\par\\par first text\\par\\par}",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 a {\\object\\objemb{\\*\\objdata 0105}}\\par\\par b {\\b bold}\\par\\par}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const rtf::Document model = rtf::ReadRtf(text);
        doc->Load(model);
        EXPECT_EQ(doc->Save(), model) << rtf::WriteRtf(doc->Save());
        const rtf::CharFormat* typed = nullptr;
        for (std::size_t p = 0; p < model.paragraphs.size(); ++p) {
            SCOPED_TRACE(p);
            const rtf::Paragraph& para = model.paragraphs[p];
            if (!para.runs.empty()) typed = &para.runs.front().format;
            if (typed != nullptr) {
                const TRichCharState at = doc->CharsAt(doc->ParagraphStart(static_cast<int>(p)), 0);
                EXPECT_EQ(at.bold, typed->bold);
                EXPECT_EQ(at.italic, typed->italic);
                EXPECT_EQ(at.halfPoints, typed->halfPoints);
                if (typed->font >= 0) {
                    EXPECT_EQ(at.fontName, model.fonts.at(static_cast<std::size_t>(typed->font)).name);
                }
            }
            if (!para.runs.empty()) typed = &para.runs.back().format;
        }
    }
}

TEST_F(RichDocumentQt, PositionsCountParagraphEndsAndObjectsAsOneCharacter)
{
    LoadText(Fixture("object.rtf"));
    // "before " (7) + object (1) + " between " (9) + object (1) + " after" (6), then the
    // last paragraph, which is empty.
    EXPECT_EQ(doc->Length(), 25);
    EXPECT_EQ(doc->ParagraphStart(1), 25);
    EXPECT_EQ(doc->ParagraphAt(24), 0);
    EXPECT_EQ(doc->TextRange(17, 8), " after\r\n");
    EXPECT_EQ(doc->Find("after", 0, -1, false, false), 19);
    const rtf::Document range = doc->SaveRange(6, 3);  // " ", the object, " "
    ASSERT_EQ(range.paragraphs.size(), 1u);
    ASSERT_EQ(range.paragraphs[0].runs.size(), 3u);
    EXPECT_TRUE(range.paragraphs[0].runs[1].object.starts_with("{\\object"));
}

TEST_F(RichDocumentQt, CharacterChangesMapOntoTheModelsTables)
{
    LoadText("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0 one two three}");
    struct Case {
        int start, length;
        TRichCharChange change;
        std::function<bool(const rtf::CharFormat&)> holds;
        const char* what;
    };
    TRichCharChange bold, red, yellow, font, size;
    bold.bold = true;
    red.color = 0xFF0000;
    yellow.background = std::optional<std::uint32_t>(0xFFFF00);
    font.fontName = "Courier New";
    size.halfPoints = 28;
    const rtf::Document* saved = nullptr;
    rtf::Document last;
    const Case cases[] = {
        {0, 3, bold, [](const rtf::CharFormat& f) { return f.bold; }, "bold"},
        {4, 3, red, [](const rtf::CharFormat& f) { return f.color == 1; }, "an existing colour"},
        {8, 5, yellow, [](const rtf::CharFormat& f) { return f.highlight == 2; }, "a new colour"},
        {8, 5, font, [](const rtf::CharFormat& f) { return f.font == 1; }, "a new font"},
        {0, 3, size, [](const rtf::CharFormat& f) { return f.halfPoints == 28 && f.bold; }, "a size, bold kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->ApplyChars(c.start, c.length, c.change);
        last = doc->Save();
        saved = &last;
        const std::string text = doc->TextRange(c.start, c.length);
        bool found = false;
        for (const rtf::Run& r : saved->paragraphs[0].runs)
            if (r.text == text) {
                found = true;
                EXPECT_TRUE(c.holds(r.format)) << rtf::WriteRtf(*saved);
            }
        EXPECT_TRUE(found) << rtf::WriteRtf(*saved);
    }
    ASSERT_EQ(last.fonts.size(), 2u);
    EXPECT_EQ(last.fonts[1].name, "Courier New");
    ASSERT_EQ(last.colors.size(), 3u);
    EXPECT_EQ(last.colors[2], (rtf::Color{false, 255, 255, 0}));
    EXPECT_TRUE(doc->CharsAt(0, 3).bold);
    EXPECT_FALSE(doc->CharsAt(0, 7).bold);
    EXPECT_EQ(doc->CharsAt(8, 5).background, std::optional<std::uint32_t>(0xFFFF00));

    TRichCharChange clear;
    clear.background = std::optional<std::uint32_t>();
    doc->ApplyChars(0, doc->Length(), clear);
    const rtf::Document cleared = doc->Save();
    for (const rtf::Run& r : cleared.paragraphs[0].runs) EXPECT_EQ(r.format.highlight, 0) << r.text;
    EXPECT_EQ(cleared.paragraphs[0].runs.back().format.font, 1);  // only the background went
}

TEST_F(RichDocumentQt, ParagraphChangesTouchEveryParagraphOfTheRange)
{
    LoadText("{\\rtf1 one\\par two\\par three}");
    TRichParaChange change;
    change.alignment = rtf::Alignment::Center;
    change.bullet = true;
    change.leftIndent = 720;
    change.lineSpacing = 360;
    change.lineMultiple = true;
    change.tabs = std::vector<int>{100, 200};
    doc->ApplyParagraphs(doc->ParagraphStart(0) + 1, doc->ParagraphStart(1) + 1 - 1, change);
    const rtf::Document d = doc->Save();
    ASSERT_EQ(d.paragraphs.size(), 3u);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const rtf::ParaFormat& p = d.paragraphs[static_cast<std::size_t>(i)].format;
        EXPECT_EQ(p.alignment, rtf::Alignment::Center);
        EXPECT_TRUE(p.bullet);
        EXPECT_EQ(p.leftIndent, 720);
        EXPECT_EQ(p.lineSpacing, 360);
        EXPECT_TRUE(p.lineMultiple);
        EXPECT_EQ(p.tabs, (std::vector<int>{100, 200}));
    }
    EXPECT_EQ(d.paragraphs[2].format, rtf::ParaFormat{});
    TRichParaChange off;
    off.bullet = false;
    doc->ApplyParagraphs(0, 0, off);
    EXPECT_FALSE(doc->ParagraphFormat(0).bullet);
    EXPECT_TRUE(doc->ParagraphFormat(doc->ParagraphStart(1)).bullet);
}

TEST_F(RichDocumentQt, ReplacingARangeTakesTheOtherModelsFormats)
{
    LoadText("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 start end}");
    const int end = doc->ReplaceRange(6, 0, rtf::ReadRtf("{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0\\b bold }"));
    EXPECT_EQ(doc->Text(), "start bold end");
    EXPECT_EQ(end, 11);
    const rtf::Document d = doc->Save();
    ASSERT_EQ(d.fonts.size(), 2u);
    bool boldTimes = false;
    for (const rtf::Run& r : d.paragraphs[0].runs)
        if (r.text == "bold ") boldTimes = r.format.bold && r.format.font == 1;
    EXPECT_TRUE(boldTimes) << rtf::WriteRtf(d);
    EXPECT_TRUE(doc->CanUndo());
    doc->Undo();
    EXPECT_EQ(doc->Text(), "start end");
}

// A table row keeps its definition through paragraph changes and goes back as a row; its
// cells show where the definition puts them unless it has tab stops of its own.
TEST_F(RichDocumentQt, TableRowsKeepTheirDefinitionAndLineUpTheirCells)
{
    LoadText("{\\rtf1 \\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl A\\cell B\\cell C\\cell\\row\\pard after}");
    QTextDocument& shown = dynamic_cast<qt::TQtRichDocument&>(*doc).Document();
    const auto cellX = [&](int block, int position) {
        const QTextBlock b = shown.findBlockByNumber(block);
        shown.documentLayout()->blockBoundingRect(b);  // lays the block out
        return b.layout()->lineAt(0).cursorToX(position);
    };
    EXPECT_NEAR(cellX(0, 2), 1500 / 15.0, 1);  // "B"
    EXPECT_NEAR(cellX(0, 4), 3000 / 15.0, 1);  // "C"

    TRichParaChange centre;
    centre.alignment = rtf::Alignment::Center;
    doc->ApplyParagraphs(0, 0, centre);
    TRichParaChange tabs;
    tabs.tabs = std::vector<int>{600};
    doc->ApplyParagraphs(0, 0, tabs);
    EXPECT_NEAR(cellX(0, 2) - cellX(0, 0), 600 / 15.0, 1);  // its own stop now
    rtf::Document saved = doc->Save();
    ASSERT_EQ(saved.tableRows, std::vector<std::string>{"\\trowd\\cellx1500\\cellx3000\\cellx4500"});
    EXPECT_EQ(saved.paragraphs[0].format.tableRow, 0);
    EXPECT_EQ(saved.paragraphs[0].format.alignment, rtf::Alignment::Center);
    EXPECT_EQ(saved.paragraphs[0].format.tabs, std::vector<int>{600});
    EXPECT_EQ(saved.paragraphs[1].format.tableRow, -1);
    EXPECT_NE(rtf::WriteRtf(saved).find("\\trowd\\cellx1500\\cellx3000\\cellx4500\\pard\\intbl\\qc\\tx600 \\fs24 A\\cell B\\cell C\\cell\\row"),
              std::string::npos);

    // A row put into another text brings its definition along.
    doc->Load(rtf::PlainTextDocument("before"));
    doc->ReplaceRange(doc->Length(), 0, rtf::ReadRtf("{\\rtf1 \\par\\trowd\\cellx900\\intbl X\\cell Y\\cell\\row}"));
    saved = doc->Save();
    ASSERT_EQ(saved.tableRows.size(), 1u);
    EXPECT_EQ(saved.tableRows[0], "\\trowd\\cellx900");
    EXPECT_EQ(saved.paragraphs.at(1).format.tableRow, 0);
    EXPECT_EQ(doc->Paragraph(1), "X\tY");
}

// LibreOffice's document in the control: its pictures show their PNG copies (the one in line
// beside a metafile copy, the floating one in a shape), white on navy shows on navy.
TEST_F(RichDocumentQt, AWordProcessorsPicturesAndBackgroundsShow)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 640, 480);
    auto* edit = new TCustomRichEdit(&form);
    edit->SetParent(&form);
    edit->SetAlign(alClient);
    form.Show();
    QCoreApplication::processEvents();
    const rtf::Document model = rtf::ReadRtf(Fixture("libreoffice.rtf"));
    edit->Document().Load(model);
    QCoreApplication::processEvents();
    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    QDir().mkpath(QString(GW_BINARY_DIR) + "/test-artifacts/ui_qt");
    shot.save(QString(GW_BINARY_DIR) + "/test-artifacts/ui_qt/rich-office.png");
    // The pictures are 8 pixels square, red and blue, shown at their 0.5 cm (19 pixels).
    const auto count = [&](QColor colour) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == colour;
        return n;
    };
    EXPECT_GE(count(QColor(200, 30, 30)), 18 * 18);
    EXPECT_GE(count(QColor(30, 30, 200)), 18 * 18);
    EXPECT_GE(count(QColor(0, 0, 128)), 100);
    // What goes back is what came in, the pictures' bytes included.
    EXPECT_EQ(edit->Document().Save(), model);
}

TEST_F(RichDocumentQt, ParagraphsReadWhole)
{
    const std::string longLine(5000, 'x');
    doc->Load(rtf::PlainTextDocument("first\r\n" + longLine + "\r\nlast"));
    EXPECT_EQ(doc->ParagraphCount(), 3);
    EXPECT_EQ(doc->Paragraph(1), longLine);
    EXPECT_EQ(doc->Paragraph(3), "");
    EXPECT_EQ(doc->ParagraphStart(3), doc->Length() + 1);
}

// A long text goes into a shown window at once; the window lays it out a slice at a time as
// its events allow, not all of it before it takes the next one.
TEST_F(RichDocumentQt, AShownWindowLaysOutALongTextAfterLoadingItASliceAtATime)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* edit = new TCustomRichEdit(&form);
    edit->SetParent(&form);
    edit->SetAlign(alClient);
    form.Show();
    QCoreApplication::processEvents();
    QTextDocument& shown = dynamic_cast<qt::TQtRichDocument&>(edit->Document()).Document();
    constexpr int kParagraphs = 20000;
    std::string pars = "{\\rtf1\\ansi ";
    for (int i = 1; i < kParagraphs; ++i) pars += "\\par";
    struct Case {
        const char* name;
        rtf::Document model;
    } const cases[] = {
        {"line breaks", rtf::PlainTextDocument(std::string(kParagraphs - 1, '\n'))},
        {"paragraphs of RTF", rtf::ReadRtf(pars + "}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height the window's layout reaches before the load returns: all of the text's,
        // when the window laid it out whole before its next event.
        double heightDuringLoad = 0;
        const QMetaObject::Connection watch = QObject::connect(
            shown.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            [&](const QSizeF& size) { heightDuringLoad = std::max(heightDuringLoad, size.height()); });
        edit->Document().Load(c.model);
        QObject::disconnect(watch);
        ASSERT_EQ(shown.blockCount(), kParagraphs);
        const double whole = shown.documentLayout()->documentSize().height();
        EXPECT_GT(whole, kParagraphs);  // a pixel a line at the least
        EXPECT_LT(heightDuringLoad, whole / 2);
    }
}

// Removing a paragraph's end joins two paragraphs: protected when its mark is, or when the
// text on either side of it is (one paragraph of the two is protected, and joined it takes
// the other's format); other paragraph ends, and the edges of protected text, are free.
TEST_F(RichDocumentQt, AParagraphsEndIsProtectedWithItsMarkOrTheTextBesideIt)
{
    struct Case {
        const char* body;
        int start, length;
        bool expected;
    } const cases[] = {
        {"{\\protect locked\\par}free", 6, 1, true},    // Backspace at the start of "free"
        {"{\\protect locked}\\par free", 6, 1, true},   // the mark outside the group
        {"locked{\\protect\\par}free", 6, 1, true},     // a lone protected mark
        {"free\\par{\\protect locked}", 4, 1, true},    // Delete before a protected paragraph
        {"{\\protect locked\\par}free", 4, 3, true},    // a range across the end
        {"one\\par two", 3, 1, false},
        {"{\\protect locked\\par}free", 7, 1, false},   // within the free paragraph
        {"{\\protect locked\\par}free", 6, 0, false},   // typing at the end of "locked"
        {"{\\protect locked\\par}free", 7, 0, false},   // typing at the start of "free"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " at " + std::to_string(c.start) + "+" + std::to_string(c.length));
        LoadText(std::string("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(doc->Protected(c.start, c.length), c.expected);
    }
    // A protected mark alone comes back from the window's document.
    LoadText("{\\rtf1 locked{\\protect\\par}free}");
    const rtf::Document saved = doc->Save();
    EXPECT_TRUE(saved.paragraphs.at(0).format.protectedEnd);
    EXPECT_FALSE(saved.paragraphs.at(0).runs.at(0).format.protect);
    EXPECT_NE(rtf::WriteRtf(saved).find("locked{\\protect\\par}"), std::string::npos);
}

// A hyperlink shows its result and tells its field at each of its characters; the items of a
// list are a list in the window, numbered from the first item's number, and stay that list's.
TEST_F(RichDocumentQt, HyperlinksShowTheirResultAndListItemsAreListsOfTheWindow)
{
    const rtf::Document model = rtf::ReadRtf(Fixture("libreoffice-links.rtf"));
    doc->Load(model);
    EXPECT_EQ(doc->Paragraph(0), "Read the site and write to someone today.");
    const std::string site = doc->FieldAt(5);
    EXPECT_EQ(rtf::FieldHyperlink(site), "https://example.org/a?b=1");
    EXPECT_EQ(doc->FieldAt(12), site);
    EXPECT_EQ(doc->FieldAt(4), "");
    EXPECT_EQ(rtf::FieldHyperlink(doc->FieldAt(27)), "mailto:someone@example.org");
    QTextDocument& qt = dynamic_cast<qt::TQtRichDocument&>(*doc).Document();
    const QTextBlock first = qt.findBlockByNumber(1), second = qt.findBlockByNumber(2), apples = qt.findBlockByNumber(3);
    ASSERT_NE(first.textList(), nullptr);
    EXPECT_EQ(first.textList(), second.textList());
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(first.textList()->itemText(second), "2.");
    ASSERT_NE(apples.textList(), nullptr);
    EXPECT_NE(apples.textList(), first.textList());
    EXPECT_EQ(apples.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(qt.findBlockByNumber(5).textList(), nullptr);
    // A new item typed after the last stays in its list; made a bullet, an item leaves it.
    doc->ReplaceText(doc->ParagraphStart(2) + 11, 0, "\nThird step");
    EXPECT_EQ(doc->Save().paragraphs.at(3).format.list, "\\ilvl0\\ls1");
    TRichParaChange bullet;
    bullet.bullet = true;
    doc->ApplyParagraphs(doc->ParagraphStart(1), 0, bullet);
    const rtf::ParaFormat made = doc->ParagraphFormat(doc->ParagraphStart(1));
    EXPECT_TRUE(made.bullet);
    EXPECT_EQ(made.list, "");
}

}  // namespace

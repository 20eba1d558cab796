// Rich text that LibreOffice and pandoc wrote (tables, lists, pictures, backgrounds, CJK;
// notes, headers and footers, superscript, hidden text, right-to-left text and page breaks;
// hyperlinks, a page background and a header in a style of its own),
// loaded into the control's document, saved through the RTF writer and read back by
// LibreOffice: LibreOffice reads the same text from what we wrote as from the original, table
// cells apart and list numbers there, the pictures, the background and the text size as they
// were, and its HTML export shows the same headers, footers, notes and formatting; its own
// document shows the same hyperlinks, lists, page background and header styles.
// LibreOffice (soffice) is a test package of scripts/gw; without it the tests are skipped.
// Each conversion of a test goes through one LibreOffice start.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/ui/Backend.h"
#include "platform/ui/RichDocument.h"
#include "platform/ui/RichText.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Requires.h"

namespace {

using namespace ui;

std::string RtfFixture(const std::string& name)
{
    return rtl::ReadFileToString(std::string(GW_SOURCE_DIR) + "/tests/ui/rtf/" + name);
}

bool Write(const QString& file, const std::string& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) &&
           f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// LibreOffice converting `files` into `format` in `outDir`, with its own profile under `work`;
// what it printed when it failed, else empty.
std::string Convert(const QString& work, const QString& format, const QString& outDir, const QStringList& files)
{
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"-env:UserInstallation=" + QUrl::fromLocalFile(work + "/profile").toString(), "--headless",
                     "--convert-to", format, "--outdir", outDir};
    soffice.start("soffice", args + files);
    // A bound for a LibreOffice that hangs, far above its few seconds.
    if (!soffice.waitForFinished(300'000)) {
        soffice.kill();
        soffice.waitForFinished();
        return "soffice did not finish";
    }
    const QString output = QString::fromUtf8(soffice.readAll());
    return soffice.exitStatus() == QProcess::NormalExit && soffice.exitCode() == 0 ? std::string() : output.toStdString();
}

// The lines of LibreOffice's text export, as a reader sees them: blanks at either end and
// empty lines left out, runs of blanks and tabs as one blank.
std::vector<std::string> TextLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {"(no text written)"};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    std::vector<std::string> lines;
    static const QRegularExpression kBlanks("[ \\t\\x{00A0}]+");
    for (QString line : text.split(QRegularExpression("\\r?\\n"))) {
        line = line.replace(kBlanks, " ").trimmed();
        if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    return lines;
}

// What LibreOffice's flat document holds of the text: its spans with their text properties
// (the span's style's, else its paragraph's) and its PNG images.
struct TOfficeDocument {
    struct Span {
        QString text;
        QString style, paragraphStyle;
    };
    std::map<QString, QXmlStreamAttributes> textProperties;  // by style name
    std::vector<Span> spans;
    std::vector<QByteArray> pngs;

    static TOfficeDocument Read(const QString& file)
    {
        TOfficeDocument d;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return d;
        QXmlStreamReader xml(&f);
        QString style, paragraphStyle;
        Span* span = nullptr;
        bool png = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QStringView name = xml.qualifiedName();
                const QXmlStreamAttributes a = xml.attributes();
                if (name == u"style:style") style = a.value("style:name").toString();
                else if (name == u"style:text-properties") d.textProperties[style] = a;
                else if (name == u"text:p" || name == u"text:h") paragraphStyle = a.value("text:style-name").toString();
                else if (name == u"text:span") {
                    d.spans.push_back(Span{{}, a.value("text:style-name").toString(), paragraphStyle});
                    span = &d.spans.back();
                } else if (name == u"draw:image") png = a.value("draw:mime-type") == u"image/png";
                else if (name == u"office:binary-data" && png)
                    d.pngs.push_back(QByteArray::fromBase64(xml.readElementText().toLatin1()));
            } else if (xml.isEndElement() && xml.qualifiedName() == u"text:span") {
                span = nullptr;
            } else if (xml.isCharacters() && span != nullptr) {
                span->text += xml.text();
            }
        }
        return d;
    }

    // The text property `name` of the span holding `text`; empty when there is none.
    std::string Property(const QString& text, const QString& name) const
    {
        for (const Span& s : spans) {
            if (!s.text.contains(text)) continue;
            for (const QString& st : {s.style, s.paragraphStyle}) {
                const auto it = textProperties.find(st);
                if (it != textProperties.end() && it->second.hasAttribute(name))
                    return it->second.value(name).toString().toStdString();
            }
            return {};
        }
        return "(no span holds it)";
    }
};

// Text of an HTML fragment as a reader sees it: tags left out, entities of the export read,
// runs of blanks as one blank.
std::string HtmlText(QString html)
{
    static const QRegularExpression kTags("<[^>]*>");
    static const QRegularExpression kBlanks("[\\s\\x{00A0}]+");
    html.replace(kTags, " ");
    html.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
    return html.replace(kBlanks, " ").trimmed().toStdString();
}

// What LibreOffice's HTML export of a document shows of its page and its formatting, as
// "what: text" lines in document order: headers, footers, notes, superscript, subscript,
// hidden text, small caps, underlines, right-to-left and shaded paragraphs and the
// paragraphs after page breaks.
std::vector<std::string> HtmlFeatures(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {"(no HTML written)"};
    const QString html = QString::fromUtf8(f.readAll());
    const std::pair<const char*, const char*> kinds[] = {
        {"header", "<div title=\"header\">(.*?)</div>"},
        {"footer", "<div title=\"footer\">(.*?)</div>"},
        {"footnote", "<div id=\"sdfootnote\\d+\">(.*?)</div>"},
        {"endnote", "<div id=\"sdendnote\\d+\">(.*?)</div>"},
        {"superscript", "<sup>(.*?)</sup>"},
        {"subscript", "<sub>(.*?)</sub>"},
        {"hidden", "<span style=\"display: none\">(.*?)</span>"},
        {"small caps", "<span style=\"font-variant: small-caps\">(.*?)</span>"},
        {"underline", "<u>(.*?)</u>"},
        {"right to left", "<p dir=\"rtl\"[^>]*>(.*?)</p>"},
        {"shaded", "<p[^>]*background: #[0-9a-f]{6}[^>]*>(.*?)</p>"},
        {"page break", "<p[^>]*page-break-before: always[^>]*>(.*?)</p>"},
    };
    std::vector<std::pair<qsizetype, std::string>> found;
    for (const auto& [what, pattern] : kinds) {
        const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found.emplace_back(m.capturedStart(), std::string(what) + ": " + HtmlText(m.captured(1)));
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> features;
    for (auto& [at, feature] : found) features.push_back(std::move(feature));
    return features;
}

// `original` loaded into the control's document and saved from it unedited, as the control
// does.
std::string SavedByTheControl(const std::string& original)
{
    const std::unique_ptr<IRichDocument> doc = WindowSystem()->CreateRichDocument();
    doc->Load(rtf::ReadRtf(original));
    return rtf::WriteRtf(doc->Save());
}

class RichTextOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt::Install(); }
};

TEST_F(RichTextOffice, LibreOfficeReadsWhatWeSavedOfAWordProcessorsRichTextAsItsOriginal)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GW_MISSING(gwtest::kTestPackage, "soffice (libreoffice-writer-nogui) is a test package of scripts/gw");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dir = work.path();
    const std::vector<std::string> names = {"libreoffice", "pandoc"};
    QStringList all, ours;
    std::map<std::string, std::string> saved;
    for (const std::string& name : names) {
        const std::string original = RtfFixture(name + ".rtf");
        ASSERT_FALSE(original.empty()) << name;
        saved[name] = SavedByTheControl(original);
        const QString q = QString::fromStdString(name);
        ASSERT_TRUE(Write(dir + "/original-" + q + ".rtf", original));
        ASSERT_TRUE(Write(dir + "/ours-" + q + ".rtf", saved[name]));
        all << dir + "/original-" + q + ".rtf" << dir + "/ours-" + q + ".rtf";
        ours << dir + "/ours-" + q + ".rtf";
    }
    ASSERT_EQ(Convert(dir, "txt:Text", dir + "/txt", all), "");
    ASSERT_EQ(Convert(dir, "fodt", dir + "/fodt", ours), "");

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString q = QString::fromStdString(name);
        const std::vector<std::string> theirs = TextLines(dir + "/txt/original-" + q + ".txt");
        const std::vector<std::string> back = TextLines(dir + "/txt/ours-" + q + ".txt");
        EXPECT_EQ(back, theirs);
        ASSERT_GT(back.size(), 10u);
        // What was lost before: the table's cells stay apart, list numbers stay.
        const auto has = [&](const std::string& line) { return std::find(back.begin(), back.end(), line) != back.end(); };
        EXPECT_TRUE(name == "libreoffice" ? has("A1") && has("B1") && has("B2 bold") && has("second line")
                                          : has("Name") && has("Price") && has("4.20"));
        EXPECT_TRUE(has("1. First step") && has("3. Third step") && has("\u2022 Apples"));

        const TOfficeDocument office = TOfficeDocument::Read(dir + "/fodt/ours-" + q + ".fodt");
        // Every text states its size, so LibreOffice shows CJK text at 12 points, not 10.
        EXPECT_EQ(office.Property("\u4e2d\u6587", "style:font-size-asian"), "12pt");
        // The pictures are the PNG copies we were given.
        std::vector<QByteArray> pngs;
        for (const rtf::Paragraph& p : rtf::ReadRtf(RtfFixture(name + ".rtf")).paragraphs)
            for (const rtf::Run& r : p.runs)
                if (const auto picture = rtf::PictureToShow(r.object)) {
                    pngs.emplace_back(picture->bytes.data(), static_cast<qsizetype>(picture->bytes.size()));
                    // Sent back as they came, both copies of a picture and the shape around one.
                    EXPECT_NE(saved[name].find(r.object), std::string::npos);
                }
        EXPECT_EQ(office.pngs, pngs);
        EXPECT_EQ(pngs.size(), name == "libreoffice" ? 2u : 1u);
    }
    // White on navy stays white on navy, as character shading.
    const TOfficeDocument office = TOfficeDocument::Read(dir + "/fodt/ours-libreoffice.fodt");
    EXPECT_EQ(office.Property("white on navy", "fo:background-color"), "#000080");
    EXPECT_EQ(office.Property("white on navy", "fo:color"), "#ffffff");
    EXPECT_EQ(office.Property("white on navy", "loext:char-shading-value"), "0");
}

TEST_F(RichTextOffice, NotesHeadersAndWhatOnlyAPageShowsComeBackFromTheControlToLibreOffice)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GW_MISSING(gwtest::kTestPackage, "soffice (libreoffice-writer-nogui) is a test package of scripts/gw");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dir = work.path();
    const std::vector<std::string> names = {"libreoffice-notes", "pandoc-notes"};
    QStringList all;
    for (const std::string& name : names) {
        const std::string original = RtfFixture(name + ".rtf");
        ASSERT_FALSE(original.empty()) << name;
        const QString q = QString::fromStdString(name);
        ASSERT_TRUE(Write(dir + "/original-" + q + ".rtf", original));
        ASSERT_TRUE(Write(dir + "/ours-" + q + ".rtf", SavedByTheControl(original)));
        all << dir + "/original-" + q + ".rtf" << dir + "/ours-" + q + ".rtf";
    }
    ASSERT_EQ(Convert(dir, "txt:Text", dir + "/txt", all), "");
    ASSERT_EQ(Convert(dir, "html", dir + "/html", all), "");
    // Kept for people to compare with their own eyes.
    const QString artifacts = QString(GW_BINARY_DIR) + "/test-artifacts/rich-text";
    QDir().mkpath(artifacts);
    for (const QString& file : QDir(dir + "/html").entryList({"*.html"})) {
        QFile::remove(artifacts + "/" + file);
        QFile::copy(dir + "/html/" + file, artifacts + "/" + file);
    }

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString q = QString::fromStdString(name);
        const std::vector<std::string> text = TextLines(dir + "/txt/ours-" + q + ".txt");
        EXPECT_EQ(text, TextLines(dir + "/txt/original-" + q + ".txt"));
        ASSERT_GT(text.size(), 4u);
        const std::vector<std::string> features = HtmlFeatures(dir + "/html/ours-" + q + ".html");
        EXPECT_EQ(features, HtmlFeatures(dir + "/html/original-" + q + ".html"));
        // What was lost before: each of these now comes back.
        const auto has = [&](const std::string& feature) {
            return std::find(features.begin(), features.end(), feature) != features.end();
        };
        EXPECT_TRUE(has("header: Running header"));
        EXPECT_TRUE(has("footer: Running footer"));
        EXPECT_TRUE(has("footnote: 1 The footnote text."));
        EXPECT_TRUE(has("superscript: 2"));
        EXPECT_TRUE(has("subscript: 2"));
        EXPECT_TRUE(has("hidden: secret hidden words"));
        EXPECT_TRUE(has("page break: After the page break."));
        const bool rightToLeft = std::any_of(features.begin(), features.end(), [](const std::string& f) {
            return f.starts_with("right to left: ") && f.ends_with("and right to left");
        });
        EXPECT_TRUE(rightToLeft);
        if (name == "libreoffice-notes") {
            EXPECT_TRUE(has("endnote: i The endnote text."));
            EXPECT_TRUE(has("small caps: Small caps"));
            EXPECT_TRUE(has("underline: double underline"));
            EXPECT_TRUE(has("shaded: A shaded paragraph."));
        } else {
            EXPECT_TRUE(has("footnote: 2 The second note."));
        }
    }
}

// What LibreOffice's flat document shows of hyperlinks, lists, the page's background and the
// header's style, as "what: value" lines: each link's address and text, each list's kind
// and items, the page's background colour, the paragraph style the header's
// text is in (its automatic style's parent).
std::vector<std::string> OfficeFeatures(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {"(no document written)"};
    const QString xml = QString::fromUtf8(f.readAll());
    const auto all = [&](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).globalMatch(xml);
    };
    const auto first = [&](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(xml).captured(1);
    };
    std::vector<std::string> features;
    for (auto it = all("<text:a [^>]*xlink:href=\"([^\"]*)\"[^>]*>(.*?)</text:a>"); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        features.push_back("link: " + m.captured(1).replace("&amp;", "&").toStdString() + " " + HtmlText(m.captured(2)));
    }
    for (auto it = all("<text:list [^>]*text:style-name=\"([^\"]*)\"[^>]*>(.*?)</text:list>"); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString kind = first("<text:list-style style:name=\"" + QRegularExpression::escape(m.captured(1)) +
                                   "\"[^>]*>\\s*<text:list-level-style-(number|bullet)");
        std::string items;
        for (auto item = QRegularExpression("<text:list-item[^>]*>(.*?)</text:list-item>",
                                            QRegularExpression::DotMatchesEverythingOption).globalMatch(m.captured(2));
             item.hasNext();)
            items += (items.empty() ? "" : " | ") + HtmlText(item.next().captured(1));
        features.push_back((kind.isEmpty() ? "list" : kind).toStdString() + " list: " + items);
    }
    features.push_back("page background: " +
                       first("<style:page-layout-properties[^>]*(?:fo:background-color|draw:fill-color)=\"(#[0-9a-f]{6})\"")
                           .toStdString());
    const QString headerStyle = first("<style:header>.*?<text:p text:style-name=\"([^\"]*)\"");
    if (!headerStyle.isEmpty()) {
        const QString parent = first("<style:style style:name=\"" + QRegularExpression::escape(headerStyle) +
                                     "\"[^>]*style:parent-style-name=\"([^\"]*)\"");
        features.push_back("header style: " + (parent.isEmpty() ? headerStyle : parent).toStdString());
    }
    return features;
}

TEST_F(RichTextOffice, LinksListsThePageBackgroundAndHeaderStylesComeBackFromTheControlToLibreOffice)
{
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GW_MISSING(gwtest::kTestPackage, "soffice (libreoffice-writer-nogui) is a test package of scripts/gw");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString dir = work.path();
    const std::vector<std::string> names = {"libreoffice-links", "libreoffice-notes"};
    QStringList all;
    for (const std::string& name : names) {
        const std::string original = RtfFixture(name + ".rtf");
        ASSERT_FALSE(original.empty()) << name;
        const QString q = QString::fromStdString(name);
        ASSERT_TRUE(Write(dir + "/original-" + q + ".rtf", original));
        ASSERT_TRUE(Write(dir + "/ours-" + q + ".rtf", SavedByTheControl(original)));
        all << dir + "/original-" + q + ".rtf" << dir + "/ours-" + q + ".rtf";
    }
    ASSERT_EQ(Convert(dir, "txt:Text", dir + "/txt", all), "");
    ASSERT_EQ(Convert(dir, "fodt", dir + "/fodt", all), "");
    const QString artifacts = QString(GW_BINARY_DIR) + "/test-artifacts/rich-text";
    QDir().mkpath(artifacts);
    for (const QString& file : QDir(dir + "/fodt").entryList({"*.fodt"})) {
        QFile::remove(artifacts + "/" + file);
        QFile::copy(dir + "/fodt/" + file, artifacts + "/" + file);
    }

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const QString q = QString::fromStdString(name);
        EXPECT_EQ(TextLines(dir + "/txt/ours-" + q + ".txt"), TextLines(dir + "/txt/original-" + q + ".txt"));
        EXPECT_EQ(OfficeFeatures(dir + "/fodt/ours-" + q + ".fodt"), OfficeFeatures(dir + "/fodt/original-" + q + ".fodt"));
    }
    // What was lost before: each of these now comes back.
    EXPECT_EQ(OfficeFeatures(dir + "/fodt/ours-libreoffice-links.fodt"),
              (std::vector<std::string>{"link: https://example.org/a?b=1 the site", "link: mailto:someone@example.org someone",
                                        "number list: First step | Second step", "bullet list: Apples | Pears",
                                        "page background: #ccffcc", "header style: Header"}));
    const std::vector<std::string> notes = OfficeFeatures(dir + "/fodt/ours-libreoffice-notes.fodt");
    EXPECT_NE(std::find(notes.begin(), notes.end(), "header style: Header"), notes.end());
}

}  // namespace

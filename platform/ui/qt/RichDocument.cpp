// The rich-text document over QTextDocument, and the window system's maker of it.

#include "platform/ui/qt/RichDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImageReader>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace ui::qt {

namespace {

using rtf::Alignment;

// Exact model values kept beside Qt's own (pixels and points lose them).
enum Property : int {
    // The program's own format properties start here. Qt keeps them on formats and ignores them in
    // layout, so the model's exact values survive a trip through the document.
    kRtfFamily = QTextFormat::UserProperty + 1,
    kRtfCharset,
    // The font size in half points, kept exactly beside Qt's double point size.
    kHalfPoints,
    // The object's raw bytes, carried on the image that stands for it, so that saving can give
    // them back.
    kObjectBytes,
    // Model distances in twips, kept beside the pixel margins Qt lays out with; Twips decides
    // which of the two a save uses.
    kLeftTwips,
    kRightTwips,
    kFirstTwips,
    kBeforeTwips,
    kAfterTwips,
    // Line spacing as the model has it; kLineMultiple says whether it is a multiple of single
    // spacing.
    kLineSpacing,
    kLineMultiple,
    // Tab stops in exact twips, in the same order as the block's tab positions.
    kTabsTwips,
    kShading,
    // The row definition string of a table paragraph.
    kTableRow,
    kFontNumber,
    kUnderline,
    kScript,
    kRaise,
    kCaps,
    kSmallCaps,
    kProtected,
    kKept,
    kHidden,
    // The text of a hidden run, kept on the image that replaces it.
    kHiddenText,
    kBackgroundIndex,
    kRightToLeft,
    // The field text. TLinkHighlighter reads it to show hyperlink fields as links.
    kField,
    // Set on a paragraph whose end may not be removed; Protected checks it.
    kProtectedEnd,
    // List words tell lists apart; kListText holds the item's number text as the model had it.
    kListWords,
    kListText,
};

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips an inch, 96 pixels an inch
// Resource names that AddResources registers: a placeholder box for objects and an empty picture
// for hidden items.
const QString kObjectBox = QStringLiteral("gw-object:box");
const QString kNothing = QStringLiteral("gw-object:nothing");

// Converts from UTF-8 with an explicit length, so the view needs no terminating null.
QString ToQString(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Document text as the model has it: line breaks '\v', paragraph ends CR LF, objects left out.
std::string ModelText(QString text)
{
    // Qt's line and paragraph separators map back to the model's '\v' and CR LF; e.g. a U+2029
    // between "a" and "b" gives "a\r\nb".
    text.replace(QChar::LineSeparator, QLatin1Char('\v'));
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    // Object replacement characters stand for images, and the model keeps objects in runs, not in
    // text.
    text.remove(QChar::ObjectReplacementCharacter);
    return text.toStdString();
}

// Only '\v' is mapped. CR and LF are left to the caller; ReplaceText turns them into paragraph
// breaks.
QString DocumentText(std::string_view text)
{
    QString s = ToQString(text);
    s.replace(QLatin1Char('\v'), QChar::LineSeparator);
    return s;
}

QColor RtfQColor(const rtf::Color& c) { return QColor(c.red, c.green, c.blue); }
// The colour is packed as 0xRRGGBB, and ToRgb packs it back the same way.
QColor RgbQColor(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
std::uint32_t ToRgb(const QColor& c)
{
    return (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
           static_cast<std::uint32_t>(c.blue());
}

// Shown for an object with no decodable picture: a grey box crossed corner to corner.
QImage ObjectBoxImage()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    p.setPen(QColor(96, 96, 96));
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    p.drawLine(0, 0, image.width() - 1, image.height() - 1);
    p.drawLine(0, image.height() - 1, image.width() - 1, 0);
    return image;
}

// How the window underlines: the nearest line Qt draws.
QTextCharFormat::UnderlineStyle QtUnderline(rtf::Underline u)
{
    using U = rtf::Underline;
    // Several model styles share one Qt line; e.g. Dash and ThickLongDash both draw DashUnderline.
    // The exact style is kept in kUnderline so that FromQt can restore it. Unlisted styles draw a
    // single line.
    switch (u) {
    case U::None: return QTextCharFormat::NoUnderline;
    case U::Dotted:
    case U::ThickDotted: return QTextCharFormat::DotLine;
    case U::Dash:
    case U::ThickDash:
    case U::LongDash:
    case U::ThickLongDash: return QTextCharFormat::DashUnderline;
    case U::DashDot:
    case U::ThickDashDot: return QTextCharFormat::DashDotLine;
    case U::DashDotDot:
    case U::ThickDashDotDot: return QTextCharFormat::DashDotDotLine;
    case U::Wave:
    case U::DoubleWave:
    case U::HeavyWave: return QTextCharFormat::WaveUnderline;
    default: return QTextCharFormat::SingleUnderline;
    }
}

// Picks one model style for each Qt line. It is used when the kept value no longer matches what
// shows.
rtf::Underline ModelUnderline(QTextCharFormat::UnderlineStyle style)
{
    using U = rtf::Underline;
    switch (style) {
    case QTextCharFormat::NoUnderline: return U::None;
    case QTextCharFormat::DotLine: return U::Dotted;
    case QTextCharFormat::DashUnderline: return U::Dash;
    case QTextCharFormat::DashDotLine: return U::DashDot;
    case QTextCharFormat::DashDotDotLine: return U::DashDotDot;
    case QTextCharFormat::WaveUnderline: return U::Wave;
    default: return U::Single;
    }
}

// An explicit script wins. Without one, the sign of the raise decides; e.g. a raise of 6 shows as
// superscript.
QTextCharFormat::VerticalAlignment QtScript(rtf::Script script, int raise)
{
    if (script == rtf::Script::Super || (script == rtf::Script::None && raise > 0)) return QTextCharFormat::AlignSuperScript;
    if (script == rtf::Script::Sub || (script == rtf::Script::None && raise < 0)) return QTextCharFormat::AlignSubScript;
    return QTextCharFormat::AlignNormal;
}

QFont::Capitalization QtCaps(bool caps, bool smallCaps)
{
    // All capitals win over small capitals when both are set.
    return caps ? QFont::AllUppercase : smallCaps ? QFont::SmallCaps : QFont::MixedCase;
}

QTextCharFormat ToQt(const rtf::CharFormat& f, const std::vector<rtf::Font>& fonts, const std::vector<rtf::Color>& colors)
{
    QTextCharFormat q;
    // A negative or out-of-range font index leaves the family unset, so Qt's default font shows.
    if (f.font >= 0 && static_cast<std::size_t>(f.font) < fonts.size()) {
        const rtf::Font& font = fonts[static_cast<std::size_t>(f.font)];
        q.setFontFamilies(QStringList{ToQString(font.name)});
        q.setProperty(kRtfFamily, ToQString(font.family));
        q.setProperty(kRtfCharset, font.charset);
        if (font.number) q.setProperty(kFontNumber, *font.number);
    }
    // Half points halve to points: 21 gives 10.5 pt.
    q.setFontPointSize(f.halfPoints / 2.0);
    q.setProperty(kHalfPoints, f.halfPoints);
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setUnderlineStyle(QtUnderline(f.underline));
    if (f.underline != rtf::Underline::None) q.setProperty(kUnderline, static_cast<int>(f.underline));
    q.setFontStrikeOut(f.strike);
    q.setVerticalAlignment(QtScript(f.script, f.raise));
    if (f.script != rtf::Script::None) q.setProperty(kScript, static_cast<int>(f.script));
    if (f.raise != 0) q.setProperty(kRaise, f.raise);
    q.setFontCapitalization(QtCaps(f.caps, f.smallCaps));
    if (f.caps) q.setProperty(kCaps, true);
    if (f.smallCaps) q.setProperty(kSmallCaps, true);
    if (f.protect) q.setProperty(kProtected, true);
    if (f.hidden) q.setProperty(kHidden, true);
    if (!f.kept.empty()) q.setProperty(kKept, ToQString(f.kept));
    if (!f.field.empty()) q.setProperty(kField, ToQString(f.field));
    // Colour index 0, automatic colours and indices past the table are not applied, so the text
    // keeps Qt's default colour.
    const auto at = [&](int i) -> const rtf::Color* {
        return i > 0 && static_cast<std::size_t>(i) < colors.size() && !colors[static_cast<std::size_t>(i)].automatic
                   ? &colors[static_cast<std::size_t>(i)] : nullptr;
    };
    if (const rtf::Color* c = at(f.color)) q.setForeground(RtfQColor(*c));
    if (const rtf::Color* c = at(f.highlight)) q.setBackground(RtfQColor(*c));
    // Shading is only a flag here; the colour itself travels as the background.
    if (f.shading) q.setProperty(kShading, true);
    return q;
}

// Finds or adds a colour and never returns 0. Slot 0 is created if missing, and the search starts
// past it. E.g. with an empty table, red gives [default, red] and index 1.
int ColorIndex(std::vector<rtf::Color>& colors, const QColor& c)
{
    if (colors.empty()) colors.push_back(rtf::Color{});
    const rtf::Color wanted{false, static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                            static_cast<std::uint8_t>(c.blue())};
    for (std::size_t i = 1; i < colors.size(); ++i)
        if (colors[i] == wanted) return static_cast<int>(i);
    colors.push_back(wanted);
    return static_cast<int>(colors.size() - 1);
}

int FontIndex(std::vector<rtf::Font>& fonts, const QTextCharFormat& q)
{
    const QStringList families = q.fontFamilies().toStringList();
    // With no family, the result is the first font if there is one, else -1 for no font.
    if (families.isEmpty()) return fonts.empty() ? -1 : 0;
    rtf::Font wanted{families.front().toStdString(),
                     q.hasProperty(kRtfFamily) ? q.stringProperty(kRtfFamily).toStdString() : "nil",
                     q.hasProperty(kRtfCharset) ? q.intProperty(kRtfCharset) : 0,
                     q.hasProperty(kFontNumber) ? std::optional(q.intProperty(kFontNumber)) : std::nullopt};
    // First looks for an exact match, including the model's family, charset and number.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == wanted) return static_cast<int>(i);
    // A format that never came from the model (no kRtfFamily) matches any font by name alone, so a
    // typed font reuses an existing entry.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].name == wanted.name && !q.hasProperty(kRtfFamily)) return static_cast<int>(i);
    // Otherwise the font is appended, with family "nil" and charset 0 when the format did not
    // carry them.
    fonts.push_back(wanted);
    return static_cast<int>(fonts.size() - 1);
}

rtf::CharFormat FromQt(const QTextCharFormat& q, std::vector<rtf::Font>& fonts, std::vector<rtf::Color>& colors)
{
    rtf::CharFormat f;
    f.font = FontIndex(fonts, q);
    const int shown = static_cast<int>(std::lround(q.fontPointSize() * 2));
    // The kept size stays only while it matches the shown one. Kept 21 with 10.5 pt shown stays
    // 21; once Qt shows 14 pt, the size becomes 28. With no size shown, it falls back to 24.
    f.halfPoints = q.hasProperty(kHalfPoints) && (shown == 0 || q.intProperty(kHalfPoints) == shown)
                       ? q.intProperty(kHalfPoints) : (shown > 0 ? shown : 24);
    // Any weight from demibold up counts as bold.
    f.bold = q.fontWeight() >= QFont::DemiBold;
    f.italic = q.fontItalic();
    // The exact values where they still match what shows; else what shows.
    const QTextCharFormat::UnderlineStyle line = q.underlineStyle();
    const auto kept = static_cast<rtf::Underline>(q.intProperty(kUnderline));
    // E.g. ThickDash shows as DashUnderline. While the line still is DashUnderline, ThickDash is
    // saved; if the line was changed to dots, Dotted is saved.
    f.underline = line != QTextCharFormat::NoUnderline && q.hasProperty(kUnderline) && QtUnderline(kept) == line
                      ? kept : ModelUnderline(line);
    f.strike = q.fontStrikeOut();
    // Missing properties read as 0. The kept script and raise survive only while they still
    // produce the alignment that shows.
    f.script = static_cast<rtf::Script>(q.intProperty(kScript));
    f.raise = q.intProperty(kRaise);
    if (QtScript(f.script, f.raise) != q.verticalAlignment()) {
        f.raise = 0;
        f.script = q.verticalAlignment() == QTextCharFormat::AlignSuperScript ? rtf::Script::Super
                   : q.verticalAlignment() == QTextCharFormat::AlignSubScript ? rtf::Script::Sub
                                                                              : rtf::Script::None;
    }
    f.caps = q.boolProperty(kCaps);
    f.smallCaps = q.boolProperty(kSmallCaps);
    // The same test for capitals: the kept flags stay unless Qt's capitalization was changed.
    if (QtCaps(f.caps, f.smallCaps) != q.fontCapitalization()) {
        f.caps = q.fontCapitalization() == QFont::AllUppercase;
        f.smallCaps = q.fontCapitalization() == QFont::SmallCaps;
    }
    f.protect = q.boolProperty(kProtected);
    f.hidden = q.boolProperty(kHidden);
    f.kept = q.stringProperty(kKept).toStdString();
    f.field = q.stringProperty(kField).toStdString();
    // A colour without a brush stays at the default index; one with a brush is found in, or added
    // to, the output colour table.
    if (q.foreground().style() != Qt::NoBrush) f.color = ColorIndex(colors, q.foreground().color());
    if (q.background().style() != Qt::NoBrush) f.highlight = ColorIndex(colors, q.background().color());
    // Shading needs a highlight to shade; without one the flag is dropped.
    f.shading = f.highlight != 0 && q.boolProperty(kShading);
    return f;
}

// A table row's paragraph carries its row definition; without tab stops of its own, its
// cells start where the definition puts them.
QTextBlockFormat ToQt(const rtf::ParaFormat& p, const QString& row, const std::vector<rtf::Color>& colors)
{
    QTextBlockFormat q;
    if (p.rightToLeft) {
        q.setLayoutDirection(Qt::RightToLeft);
        q.setProperty(kRightToLeft, true);
    }
    // A background is set only from a real, non-automatic colour entry; its index is kept so that
    // a save can reuse it.
    if (p.background > 0 && static_cast<std::size_t>(p.background) < colors.size() &&
        !colors[static_cast<std::size_t>(p.background)].automatic) {
        q.setBackground(RtfQColor(colors[static_cast<std::size_t>(p.background)]));
        q.setProperty(kBackgroundIndex, p.background);
    }
    if (p.pageBreakBefore) q.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.protectedEnd) q.setProperty(kProtectedEnd, true);
    if (!p.list.empty()) {
        q.setProperty(kListWords, ToQString(p.list));
        q.setProperty(kListText, ToQString(p.listText));
    }
    switch (p.alignment) {
    // Left and right are absolute, so a right-to-left paragraph does not mirror them.
    case Alignment::Left: q.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case Alignment::Center: q.setAlignment(Qt::AlignHCenter); break;
    case Alignment::Right: q.setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Alignment::Justify: q.setAlignment(Qt::AlignJustify); break;
    }
    // Twips become pixels at 15 to a pixel: a 720-twip indent is 48 pixels.
    q.setLeftMargin(p.leftIndent / kTwipsPerPixel);
    q.setRightMargin(p.rightIndent / kTwipsPerPixel);
    q.setTextIndent(p.firstIndent / kTwipsPerPixel);
    q.setTopMargin(p.spaceBefore / kTwipsPerPixel);
    q.setBottomMargin(p.spaceAfter / kTwipsPerPixel);
    // Multiple spacing is in 240ths of a single line, so 360 gives a 150% line. Positive spacing
    // is a minimum height in pixels, and negative spacing a fixed one.
    if (p.lineSpacing != 0 && p.lineMultiple)
        q.setLineHeight(p.lineSpacing * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        q.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        q.setLineHeight(-p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    QList<QTextOption::Tab> tabs;
    QVariantList exact;
    for (const int t : p.tabs) {
        tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
        exact.append(t);
    }
    if (!row.isEmpty()) {
        q.setProperty(kTableRow, row);
        // A row paragraph with no tabs of its own gets a stop at each cell edge but the last, with
        // negative edges moved to 0. These stops are not saved as its tabs, because kTabsTwips
        // keeps only its own.
        if (tabs.isEmpty()) {
            const std::vector<int> edges = rtf::CellEdges(row.toStdString());
            for (std::size_t i = 0; i + 1 < edges.size(); ++i)
                tabs.append(QTextOption::Tab(std::max(edges[i], 0) / kTwipsPerPixel, QTextOption::LeftTab));
        }
    }
    q.setTabPositions(tabs);
    // Exact twips are kept beside the pixel values so that Twips can restore them.
    q.setProperty(kLeftTwips, p.leftIndent);
    q.setProperty(kRightTwips, p.rightIndent);
    q.setProperty(kFirstTwips, p.firstIndent);
    q.setProperty(kBeforeTwips, p.spaceBefore);
    q.setProperty(kAfterTwips, p.spaceAfter);
    q.setProperty(kLineSpacing, p.lineSpacing);
    q.setProperty(kLineMultiple, p.lineMultiple);
    q.setProperty(kTabsTwips, exact);
    return q;
}

// A model distance: the exact value when it still matches what shows, else what shows.
int Twips(const QTextBlockFormat& q, int property, double pixels)
{
    // Within one twip of what shows, the exact value wins. 100 twips show as 6.667 pixels and read
    // back as 100; if the margin is set to 7 pixels, it reads back as 105.
    const int shown = static_cast<int>(std::lround(pixels * kTwipsPerPixel));
    if (q.hasProperty(property) && std::abs(q.intProperty(property) - shown) <= 1) return q.intProperty(property);
    return shown;
}

QString RowOf(const QTextBlock& block) { return block.blockFormat().stringProperty(kTableRow); }

// The row definitions of a model being saved, found by their text.
class TRowTable {
public:
    // A duplicate among the given rows keeps the index of its first occurrence.
    explicit TRowTable(std::vector<std::string> rows) : rows_(std::move(rows))
    {
        for (std::size_t i = 0; i < rows_.size(); ++i) index_.try_emplace(rows_[i], static_cast<int>(i));
    }
    // Returns the index of a known definition; an unknown one is appended and gets the next index.
    int IndexOf(std::string definition)
    {
        const auto [it, added] = index_.try_emplace(definition, static_cast<int>(rows_.size()));
        if (added) rows_.push_back(std::move(definition));
        return it->second;
    }
    // Moves the rows out, leaving the table without them.
    std::vector<std::string> Take() { return std::move(rows_); }

private:
    std::vector<std::string> rows_;
    std::unordered_map<std::string, int> index_;
};

// The paragraph format of `block`, its row definition mapped onto `rows`.
rtf::ParaFormat FromQt(const QTextBlock& block, TRowTable& rows, std::vector<rtf::Color>& colors)
{
    const QTextBlockFormat q = block.blockFormat();
    rtf::ParaFormat p;
    p.rightToLeft = q.layoutDirection() == Qt::RightToLeft;
    if (q.background().style() != Qt::NoBrush) {
        // The colour it came as, while it still is that colour.
        const int index = q.intProperty(kBackgroundIndex);
        const bool same = index > 0 && static_cast<std::size_t>(index) < colors.size() &&
                          !colors[static_cast<std::size_t>(index)].automatic &&
                          RtfQColor(colors[static_cast<std::size_t>(index)]) == q.background().color();
        // E.g. a kept index 3 whose colour still equals the background stays 3; a changed colour
        // is found in, or appended to, `colors`.
        p.background = same ? index : ColorIndex(colors, q.background().color());
    }
    p.pageBreakBefore = (q.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
    const Qt::Alignment a = q.alignment();
    // Centre is tested before justify and right. With none of them set, the model's default
    // alignment stays.
    if (a & Qt::AlignHCenter) p.alignment = Alignment::Center;
    else if (a & Qt::AlignJustify) p.alignment = Alignment::Justify;
    else if (a & Qt::AlignRight) p.alignment = Alignment::Right;
    p.leftIndent = Twips(q, kLeftTwips, q.leftMargin());
    p.rightIndent = Twips(q, kRightTwips, q.rightMargin());
    p.firstIndent = Twips(q, kFirstTwips, q.textIndent());
    p.spaceBefore = Twips(q, kBeforeTwips, q.topMargin());
    p.spaceAfter = Twips(q, kAfterTwips, q.bottomMargin());
    // Line spacing comes only from the kept property; Qt's line height is never read back.
    if (q.hasProperty(kLineSpacing)) {
        p.lineSpacing = q.intProperty(kLineSpacing);
        p.lineMultiple = p.lineSpacing != 0 && q.boolProperty(kLineMultiple);
    }
    const QVariantList exact = q.property(kTabsTwips).toList();
    const QString row = q.stringProperty(kTableRow);
    // A row's cell starts are no tab stops of its own.
    const QList<QTextOption::Tab> tabs = row.isEmpty() ? q.tabPositions() : QList<QTextOption::Tab>(exact.size());
    // At most kMaxTabs are saved; a stop without a kept value is converted from pixels.
    for (qsizetype i = 0; i < tabs.size() && p.tabs.size() < static_cast<std::size_t>(rtf::kMaxTabs); ++i)
        p.tabs.push_back(i < exact.size() ? exact[i].toInt() : static_cast<int>(std::lround(tabs[i].position * kTwipsPerPixel)));
    p.protectedEnd = q.boolProperty(kProtectedEnd);
    // A list item while it is in a list: the user may have taken it out.
    if (block.textList() != nullptr) {
        p.list = q.stringProperty(kListWords).toStdString();
        p.listText = p.list.empty() ? std::string() : q.stringProperty(kListText).toStdString();
    }
    // A list item with no list words is a bullet paragraph.
    p.bullet = block.textList() != nullptr && p.list.empty();
    // The row definition becomes an index in the table being built, and is added if new.
    if (!row.isEmpty()) p.tableRow = rows.IndexOf(row.toStdString());
    return p;
}

// How the window shows the items of a list of the document: numbered in the kind its first
// item's number showed (decimal, letters or roman numerals, with what came before and after
// the number; counted from one, as this Qt lists count), else with bullets. The list words
// go along, telling the lists apart.
QTextListFormat ListFormat(const rtf::ParaFormat& p)
{
    QTextListFormat lf;
    // Disc bullets unless the number text is recognised. Indent 0 leaves the placement to the
    // block margins.
    lf.setStyle(QTextListFormat::ListDisc);
    lf.setIndent(0);
    if (p.list.empty()) return lf;
    lf.setProperty(kListWords, ToQString(p.list));
    // A prefix of non-word characters, the number (digits, roman letters or one letter) and a
    // suffix; e.g. "(iv)" gives "(", "iv" and ")".
    static const QRegularExpression kNumber(QStringLiteral("^(\\W*)([0-9]+|[ivxlc]+|[IVXLC]+|[a-z]|[A-Z])(\\W*)$"));
    const QRegularExpressionMatch m = kNumber.match(ToQString(p.listText).trimmed());
    if (!m.hasMatch()) return lf;
    const QString number = m.captured(2);
    // Digits give decimal. One letter that is not a roman numeral letter gives letters. Everything
    // else is roman, so "i" and "c" count as roman numerals and "b." as a letter.
    if (number.at(0).isDigit()) {
        lf.setStyle(QTextListFormat::ListDecimal);
    } else if (number.size() == 1 && !QStringLiteral("ivxlcIVXLC").contains(number)) {
        lf.setStyle(number.at(0).isLower() ? QTextListFormat::ListLowerAlpha : QTextListFormat::ListUpperAlpha);
    } else {
        lf.setStyle(number.at(0).isLower() ? QTextListFormat::ListLowerRoman : QTextListFormat::ListUpperRoman);
    }
    lf.setNumberPrefix(m.captured(1));
    lf.setNumberSuffix(m.captured(3));
    return lf;
}

// Gives the cursor's paragraph format `p`. A paragraph belongs to a list through its
// format's object index, so a bullet paragraph or an item of a list keeps (or joins) `list`,
// the list of the paragraph before it when that is the same list, and any other leaves its
// list.
void SetParagraph(QTextCursor& c, const rtf::ParaFormat& p, const QString& row, const std::vector<rtf::Color>& colors,
                  QTextList*& list)
{
    QTextBlockFormat f = ToQt(p, row, colors);
    // A paragraph that is neither a bullet nor a list item gets a plain format, and the carried
    // list ends, so the next list item starts afresh.
    if (!p.bullet && p.list.empty()) {
        c.setBlockFormat(f);
        list = nullptr;
        return;
    }
    const QString words = ToQString(p.list);
    const auto same = [&](QTextList* l) { return l != nullptr && l->format().stringProperty(kListWords) == words; };
    // With no list carried, the block's own list is reused when its list words match.
    if (QTextList* own = c.block().textList(); list == nullptr && same(own)) list = own;
    // A list that differs is replaced by a new Qt list made from this block. The block format is
    // set first, so the list starts from it.
    if (!same(list)) {
        c.setBlockFormat(f);
        list = c.createList(ListFormat(p));
    }
    // The block joins the list through its object index, which is set on the block format itself.
    f.setObjectIndex(list->objectIndex());
    c.setBlockFormat(f);
}

// Shows web addresses and the results of hyperlink fields as links without storing that in
// the text.
class TLinkHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        // Highlighter formats change only what shows; the document's own character formats are
        // left as they are.
        QTextCharFormat link;
        link.setForeground(QColor(0, 0, 255));
        link.setFontUnderline(true);
        for (const TWebAddressRange& r : FindWebAddresses(text.toStdString())) setFormat(r.start, r.length, link);
        const QTextBlock block = currentBlock();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QString field = f.charFormat().stringProperty(kField);
            // Fragment positions count from the document's start, but setFormat wants them
            // relative to the block.
            if (!field.isEmpty() && rtf::FieldHyperlink(field.toStdString()))
                setFormat(f.position() - block.position(), f.length(), link);
        }
    }
};

}  // namespace

// An image of nothing, for items the window does not show.
QImage NothingImage()
{
    // Transparent, so a hidden item leaves no mark even before HideItem sizes it to zero.
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The resources must exist before any image refers to them by name.
TQtRichDocument::TQtRichDocument()
{
    AddResources();
    // No document margin: the root frame margins set by SetMargins are the only ones.
    doc_.setDocumentMargin(0);
}

void TQtRichDocument::AddResources()
{
    doc_.addResource(QTextDocument::ImageResource, QUrl(kObjectBox), ObjectBoxImage());
    doc_.addResource(QTextDocument::ImageResource, QUrl(kNothing), NothingImage());
}

// Negative margins become 0. The margins are remembered so that Load can put them back after
// clearing.
void TQtRichDocument::SetMargins(int left, int top, int right, int bottom)
{
    margins_[0] = std::max(left, 0);
    margins_[1] = std::max(top, 0);
    margins_[2] = std::max(right, 0);
    margins_[3] = std::max(bottom, 0);
    QTextFrameFormat format = doc_.rootFrame()->frameFormat();
    // Unchanged margins return early, so no edit is recorded at all.
    if (format.leftMargin() == margins_[0] && format.topMargin() == margins_[1] &&
        format.rightMargin() == margins_[2] && format.bottomMargin() == margins_[3])
        return;
    format.setLeftMargin(margins_[0]);
    format.setTopMargin(margins_[1]);
    format.setRightMargin(margins_[2]);
    format.setBottomMargin(margins_[3]);
    // Qt records a frame's format change as an edit; margins are no edit of the user's, so
    // a history that was empty stays empty.
    const bool hadHistory = doc_.isUndoAvailable();
    doc_.rootFrame()->setFrameFormat(format);
    if (!hadHistory) doc_.clearUndoRedoStacks(QTextDocument::UndoStack);
}

// Clamps into 0..Length(); every range method passes its ends through it.
int TQtRichDocument::Clip(int position) const { return std::clamp(position, 0, Length()); }

// characterCount includes the final paragraph separator, which no position can follow, so an empty
// document has length 0.
int TQtRichDocument::Length() const { return doc_.characterCount() - 1; }

void TQtRichDocument::Load(const rtf::Document& document)
{
    // A load is not an undoable edit; the earlier undo setting is restored afterwards.
    const bool undo = doc_.isUndoRedoEnabled();
    doc_.setUndoRedoEnabled(false);
    // Emptied and filled in one edit, the document is new as a whole to the window showing it:
    // the window then lays it out a slice at a time between its events, not all of it before
    // the next one.
    QTextCursor whole(&doc_);
    whole.beginEditBlock();
    doc_.clear();
    AddResources();
    // Clearing made a new root frame without the margins.
    SetMargins(margins_[0], margins_[1], margins_[2], margins_[3]);
    fonts_ = document.fonts;
    colors_ = document.colors;
    rows_ = document.tableRows;
    // The document-wide tables and settings are kept for Save and SaveBetween.
    codePage_ = document.codePage;
    page_ = document.page;
    styles_ = document.styles;
    lists_ = document.lists;
    // The picture budget and the note numbering start over with each load.
    shownPixels_ = 0;
    notes_ = 0;
    Insert(0, document, true);
    whole.endEditBlock();
    doc_.setUndoRedoEnabled(undo);
    // A fresh load counts as unmodified.
    doc_.setModified(false);
}

namespace {

bool SameFormat(const rtf::CharFormat* a, const rtf::CharFormat* b)
{
    // Two nulls are equal, since both mean the cursor's format; a null and a format never are.
    return a == b || (a != nullptr && b != nullptr && *a == *b);
}

}  // namespace

// Inserts the model's paragraphs at `at` and returns the position after them. With
// firstIntoCurrent false, the first paragraph's text joins the paragraph at `at` without changing
// its format; each later paragraph starts a new block.
int TQtRichDocument::Insert(int at, const rtf::Document& document, bool firstIntoCurrent)
{
    QTextCursor c(&doc_);
    c.setPosition(at);
    c.beginEditBlock();
    // List items put into a text without lists bring their lists' definitions.
    if (lists_.empty()) lists_ = document.lists;
    QTextList* list = nullptr;
    // The row definitions as the paragraphs carry them, made once (a table's rows share one).
    QStringList rows;
    for (const std::string& row : document.tableRows) rows.append(ToQString(row));
    // An out-of-range row index means no row.
    const auto rowOf = [&](const rtf::ParaFormat& p) {
        return p.tableRow >= 0 && p.tableRow < rows.size() ? rows[p.tableRow] : QString();
    };
    // What text typed into an emptied paragraph looks like: its first character's format
    // (an empty paragraph: the format the text before it ended in; none: the cursor's).
    const rtf::CharFormat* mark = nullptr;
    // The format the cursor's paragraph was given here, if it was.
    const rtf::ParaFormat* given = nullptr;
    // Text not inserted yet, all of one character format (none: the cursor's). A paragraph
    // formatted as the one before it goes in as a paragraph end within that text, so a text
    // of many paragraphs in few formats takes a few insertions, not several calls a paragraph.
    QString pending;
    const rtf::CharFormat* pendingFormat = nullptr;
    const auto flush = [&] {
        if (pending.isEmpty()) return;
        c.insertText(pending, pendingFormat != nullptr ? ToQt(*pendingFormat, document.fonts, document.colors)
                                                        : c.charFormat());
        pending.clear();
    };
    const auto add = [&](const QString& text, const rtf::CharFormat* format) {
        if (!SameFormat(format, pendingFormat)) flush();
        pendingFormat = format;
        pending += text;
    };
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        const rtf::Paragraph& para = document.paragraphs[i];
        if (!para.runs.empty()) mark = &para.runs.front().format;
        // Bullet paragraphs always go through SetParagraph, since list membership is set block by
        // block.
        if (i > 0 && given != nullptr && *given == para.format && !para.format.bullet) {
            // The new paragraph takes the format of the one it breaks from, and `mark` as the
            // format of its characters.
            add(QString(QChar::ParagraphSeparator), mark);
        } else if (i > 0 || firstIntoCurrent) {
            flush();
            // The first paragraph has no block to break from, so it reformats the block at the
            // cursor.
            if (i > 0) c.insertBlock();
            SetParagraph(c, para.format, rowOf(para.format), document.colors, list);
            given = &para.format;
            // The emptied-paragraph format goes onto the block, so text typed into it later looks
            // the same.
            if (mark != nullptr) c.setBlockCharFormat(ToQt(*mark, document.fonts, document.colors));
        }
        if (!para.runs.empty()) mark = &para.runs.back().format;
        for (const rtf::Run& run : para.runs) {
            // Each object or hidden run becomes one image character, which keeps its place in the
            // text.
            if (!run.object.empty() || run.format.hidden) {
                // An item the window shows (or hides) in place of its bytes or hidden text.
                flush();
                QTextImageFormat image;
                // The image carries the run's character format, so saving recovers it.
                image.merge(ToQt(run.format, document.fonts, document.colors));
                if (!run.object.empty()) {
                    ShowObject(image, run.object);
                    image.setProperty(kObjectBytes, QByteArray(run.object.data(), static_cast<qsizetype>(run.object.size())));
                } else {
                    image.setProperty(kHiddenText, ToQString(run.text));
                }
                // Hidden wins: even an object shows as nothing when its run is hidden.
                if (run.format.hidden) HideItem(image);
                c.insertImage(image);
            } else {
                add(DocumentText(run.text), &run.format);
            }
        }
    }
    flush();
    c.endEditBlock();
    // The cursor sits after the last inserted character.
    return c.position();
}

namespace {

constexpr double kMaxPicturePixels = 31680 / kTwipsPerPixel;  // 22 inches
// A picture larger than this is not decoded, and pictures shown beyond this in all since a
// load show as boxes: a text's pictures are bounded in memory as its bytes are not.
constexpr long long kMaxDecodedPixels = 64LL * 1024 * 1024;
constexpr long long kMaxShownPixels = 64LL * 1024 * 1024;

// The picture's own pixels at the size it has on the page (0: its own size), at most 22
// inches a side.
QSize ShownSize(const rtf::Picture& picture, QSize own)
{
    // Uses the page size from twips when it is given, else the picture's own pixels, clamped to 1
    // pixel..22 inches. 1500 twips give 100 pixels; 0 twips with 640 own pixels give 640.
    const auto side = [](int twips, int pixels) {
        const double shown = twips > 0 ? twips / kTwipsPerPixel : pixels;
        return std::max(1, static_cast<int>(std::lround(std::min(shown, kMaxPicturePixels))));
    };
    return QSize(side(picture.widthTwips, own.width()), side(picture.heightTwips, own.height()));
}

}  // namespace

void TQtRichDocument::HideItem(QTextImageFormat& image)
{
    // Named as the empty picture and sized zero, so it takes no room in the line.
    image.setName(kNothing);
    image.setWidth(0);
    image.setHeight(0);
}

void TQtRichDocument::ShowNoteMark(QTextImageFormat& image)
{
    // The note's number, small at the top of the line, as readers show a note's reference.
    const QString label = QString::number(++notes_);
    QFont base = image.font();
    // A format with no point size draws its note mark as 12 pt.
    if (base.pointSizeF() <= 0) base.setPointSizeF(12);
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.6);
    const QFontMetrics baseMetrics(base), smallMetrics(small);
    // One pixel wider than the label and as tall as the base font's ascent, so the small digits
    // sit at the top of the line.
    const QSize size(std::max(1, smallMetrics.horizontalAdvance(label) + 1), std::max(1, baseMetrics.ascent()));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(small);
    painter.setPen(image.foreground().style() != Qt::NoBrush ? image.foreground().color() : QColor(Qt::black));
    painter.drawText(0, smallMetrics.ascent(), label);
    painter.end();
    // Each note gets its own resource name from the counter, which Load resets.
    const QString name = QStringLiteral("gw-object:note-%1").arg(notes_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    image.setName(name);
    image.setWidth(size.width());
    image.setHeight(size.height());
}

void TQtRichDocument::ShowObject(QTextImageFormat& image, const std::string& object)
{
    // Objects go on to look for a picture, note marks get a number, and every other kind is
    // hidden.
    switch (rtf::KindOfItem(object)) {
    case rtf::ItemKind::Object: break;
    case rtf::ItemKind::NoteMark: return ShowNoteMark(image);
    default: return HideItem(image);  // what only a page shows: notes, fields, breaks, headers
    }
    // The box is set first, so every return below leaves the object as the box.
    image.setName(kObjectBox);
    const std::optional<rtf::Picture> picture = rtf::PictureToShow(object);
    if (!picture) return;
    QByteArray bytes(picture->bytes.data(), static_cast<qsizetype>(picture->bytes.size()));
    QBuffer buffer(&bytes);
    // The reader is told the format, so content in another format fails canRead.
    QImageReader reader(&buffer, picture->kind == rtf::Picture::Kind::Png ? "png" : "jpeg");
    if (!reader.canRead()) return;  // not the image it says it is
    const QSize own = reader.size();
    // The size is read without decoding, so an oversized picture is refused before any memory is
    // spent on it.
    if (!own.isValid() || static_cast<long long>(own.width()) * own.height() > kMaxDecodedPixels) return;
    const QSize shown = ShownSize(*picture, own);
    // Kept no larger than it shows: the window scales a smaller one up.
    const QSize kept = own.boundedTo(shown);
    const long long pixels = static_cast<long long>(kept.width()) * kept.height();
    // The budget counts the pixels actually kept. Once it is spent, further pictures stay boxes
    // until the next load.
    if (shownPixels_ + pixels > kMaxShownPixels) return;
    // Decodes straight to the smaller size: 2000x1000 shown at 200x100 decodes only 20000 pixels.
    if (kept != own) reader.setScaledSize(kept);
    const QImage decoded = reader.read();
    if (decoded.isNull()) return;
    // Charged only after a successful decode.
    shownPixels_ += pixels;
    const QString name = QStringLiteral("gw-object:picture-%1").arg(++pictures_);
    doc_.addResource(QTextDocument::ImageResource, QUrl(name), decoded);
    image.setName(name);
    // Shown at the page size even when kept smaller.
    image.setWidth(shown.width());
    image.setHeight(shown.height());
}

rtf::Document TQtRichDocument::Save() const
{
    // Page settings go only with the whole document; SaveRange leaves them out.
    rtf::Document whole = SaveBetween(0, Length());
    whole.page = page_;
    return whole;
}

rtf::Document TQtRichDocument::SaveRange(int start, int length) const
{
    const int from = Clip(start);
    // A negative length counts as 0, and both ends are clamped into the document.
    return SaveBetween(from, Clip(from + std::max(0, length)));
}

rtf::Document TQtRichDocument::SaveBetween(int start, int end) const
{
    // Starts from the document's tables; the font and colour tables grow as formats not yet in
    // them are met.
    rtf::Document out;
    out.fonts = fonts_;
    out.colors = colors_;
    out.codePage = codePage_;
    out.styles = styles_;
    out.lists = lists_;
    // Starts from the document's own row definitions, so existing rows keep their indices.
    TRowTable rows(rows_);
    // A range that ends just after a paragraph end also takes the next paragraph, as an empty one
    // carrying its format.
    for (QTextBlock block = doc_.findBlock(start); block.isValid() && block.position() <= end; block = block.next()) {
        rtf::Paragraph para;
        para.format = FromQt(block, rows, out.colors);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments are cut to the range; one wholly outside it gives nothing.
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to) continue;
            const QTextCharFormat format = fragment.charFormat();
            rtf::CharFormat f = FromQt(format, out.fonts, out.colors);
            // Text typed after an item takes the item's properties along: only an image is one.
            if (format.isImageFormat() && format.hasProperty(kObjectBytes)) {
                const QByteArray bytes = format.property(kObjectBytes).toByteArray();
                // Each image character is one object, so a fragment of several equal objects gives
                // one run for each.
                for (int n = from; n < to; ++n) para.runs.push_back(rtf::Run{f, {}, bytes.toStdString()});
                continue;
            }
            if (format.isImageFormat() && format.hasProperty(kHiddenText)) {
                f.hidden = true;
                const std::string hidden = format.stringProperty(kHiddenText).toStdString();
                for (int n = from; n < to; ++n) {
                    // Hidden texts join the previous run when the formats match, as plain text
                    // does below.
                    if (!para.runs.empty() && para.runs.back().object.empty() && para.runs.back().format == f)
                        para.runs.back().text += hidden;
                    else
                        para.runs.push_back(rtf::Run{f, hidden, {}});
                }
                continue;
            }
            // Plain text drops any kept kHidden flag, since only images hold hidden text.
            f.hidden = false;
            std::string text = ModelText(fragment.text().mid(from - fragment.position(), to - from));
            if (text.empty()) continue;
            if (!para.runs.empty() && para.runs.back().object.empty() && para.runs.back().format == f)
                para.runs.back().text += text;
            else
                para.runs.push_back(rtf::Run{f, std::move(text), {}});
        }
        out.paragraphs.push_back(std::move(para));
        // Stops once a block reaches past the range's end.
        if (block.position() + block.length() > end) break;
    }
    // A save always has at least one paragraph.
    if (out.paragraphs.empty()) out.paragraphs.emplace_back();
    out.tableRows = rows.Take();
    return out;
}

int TQtRichDocument::ReplaceRange(int start, int length, const rtf::Document& document)
{
    const int from = Clip(start);
    QTextCursor c(&doc_);
    c.setPosition(from);
    c.setPosition(Clip(from + std::max(0, length)), QTextCursor::KeepAnchor);
    // Removal and insertion share one edit block, so they undo as one step.
    c.beginEditBlock();
    c.removeSelectedText();
    // At a paragraph start, the first inserted paragraph's format replaces the current one; in
    // mid-paragraph, its text joins the paragraph there.
    const bool atParagraphStart = c.atBlockStart();
    const int end = Insert(c.position(), document, atParagraphStart);
    c.endEditBlock();
    return end;
}

int TQtRichDocument::ReplaceText(int start, int length, const std::string& text)
{
    const int from = Clip(start);
    QTextCursor c(&doc_);
    c.setPosition(from);
    c.setPosition(Clip(from + std::max(0, length)), QTextCursor::KeepAnchor);
    QString s = DocumentText(text);
    // CR LF is folded first, so it makes one break, not two. insertText then turns each '\n' into
    // a new paragraph: "a\r\nb" gives two paragraphs.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    c.insertText(s);
    return c.position();
}

std::string TQtRichDocument::Text() const { return TextRange(0, Length()); }

std::string TQtRichDocument::TextRange(int start, int length) const
{
    QTextCursor c(&doc_);
    const int from = Clip(start);
    c.setPosition(from);
    c.setPosition(Clip(from + std::max(0, length)), QTextCursor::KeepAnchor);
    // selectedText gives paragraph ends as U+2029, which ModelText turns into CR LF.
    return ModelText(c.selectedText());
}

int TQtRichDocument::ParagraphCount() const { return doc_.blockCount(); }

std::string TQtRichDocument::Paragraph(int index) const
{
    const QTextBlock block = doc_.findBlockByNumber(index);
    // Block text has no paragraph end; an index out of range gives an empty string.
    return block.isValid() ? ModelText(block.text()) : std::string();
}

int TQtRichDocument::ParagraphStart(int index) const
{
    const QTextBlock block = doc_.findBlockByNumber(index);
    // Past the last paragraph, the result is the position just beyond the document's end.
    return block.isValid() ? block.position() : Length() + 1;
}

int TQtRichDocument::ParagraphAt(int position) const { return doc_.findBlock(Clip(position)).blockNumber(); }

int TQtRichDocument::Find(const std::string& text, int start, int end, bool matchCase, bool wholeWord) const
{
    if (text.empty()) return -1;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord) flags |= QTextDocument::FindWholeWords;
    // Searches forward from the clamped start, with '\v' in the text matched against line
    // separators.
    const QTextCursor found = doc_.find(DocumentText(text), Clip(start), flags);
    if (found.isNull()) return -1;
    const int at = found.selectionStart();
    // A negative end searches to the document's end. Otherwise a match starting at or past end
    // counts as not found: searching 0..10, a match at 10 gives -1.
    return end >= 0 && at >= end ? -1 : at;
}

bool IsProtectedFormat(const QTextCharFormat& format) { return format.boolProperty(kProtected); }

QTextCharFormat WithoutProtection(QTextCharFormat format)
{
    format.clearProperty(kProtected);
    return format;
}

bool TQtRichDocument::Protected(int start, int length) const
{
    const int from = Clip(start);
    const int to = Clip(from + std::max(0, length));
    // The format of the character at `position` within `block`; nullopt at the block's end.
    const auto charAt = [](const QTextBlock& block, int position) -> std::optional<QTextCharFormat> {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (position >= f.position() && position < f.position() + f.length()) return f.charFormat();
        }
        return std::nullopt;
    };
    if (from == to) {
        const QTextBlock block = doc_.findBlock(from);
        // A caret at a paragraph start is never inside protected text.
        if (!block.isValid() || from == block.position()) return false;
        const std::optional<QTextCharFormat> before = charAt(block, from - 1);
        const std::optional<QTextCharFormat> after = charAt(block, from);
        // A caret counts as inside protected text only with protected characters on both sides of
        // it.
        return before && after && IsProtectedFormat(*before) && IsProtectedFormat(*after);
    }
    const auto isProtected = [](const std::optional<QTextCharFormat>& f) { return f && IsProtectedFormat(*f); };
    for (QTextBlock block = doc_.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        // Removing a paragraph's end joins two paragraphs: a change of a protected mark, and
        // of protected text where the two meet (the joined paragraph has one format).
        const int end = block.position() + block.length() - 1;
        if (end >= from && end < to && block.next().isValid() &&
            (block.blockFormat().boolProperty(kProtectedEnd) || isProtected(charAt(block, end - 1)) ||
             isProtected(charAt(block.next(), end + 1))))
            return true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Any fragment that overlaps the range with a protected format protects the whole
            // range.
            if (f.position() < to && f.position() + f.length() > from && IsProtectedFormat(f.charFormat())) return true;
        }
    }
    return false;
}

std::string TQtRichDocument::FieldAt(int position) const
{
    const int at = Clip(position);
    const QTextBlock block = doc_.findBlock(at);
    // Looks for the fragment that holds the position; at a paragraph end none does, so the result
    // is empty.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (at >= f.position() && at < f.position() + f.length()) return f.charFormat().stringProperty(kField).toStdString();
    }
    return {};
}

void TQtRichDocument::ApplyChars(int start, int length, const TRichCharChange& change)
{
    const int from = Clip(start);
    const int to = Clip(from + std::max(0, length));
    QTextCursor c(&doc_);
    c.beginEditBlock();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // Only the properties the change names are set, so merging leaves all others as they were.
    QTextCharFormat q;
    if (change.bold) q.setFontWeight(*change.bold ? QFont::Bold : QFont::Normal);
    if (change.italic) q.setFontItalic(*change.italic);
    if (change.underline) {
        const rtf::Underline u = *change.underline ? rtf::Underline::Single : rtf::Underline::None;
        q.setUnderlineStyle(QtUnderline(u));
        q.setProperty(kUnderline, static_cast<int>(u));
    }
    if (change.strike) q.setFontStrikeOut(*change.strike);
    if (change.fontName) {
        q.setFontFamilies(QStringList{ToQString(*change.fontName)});
        // A named font loses the model's family and charset, so FontIndex matches or adds it by
        // exact values.
        q.setProperty(kRtfFamily, QStringLiteral("nil"));
        q.setProperty(kRtfCharset, 0);
    }
    if (change.halfPoints) {
        q.setFontPointSize(*change.halfPoints / 2.0);
        q.setProperty(kHalfPoints, *change.halfPoints);
    }
    if (change.color) q.setForeground(RgbQColor(*change.color));
    // A background with a colour is set here; an empty one is removed below.
    if (change.background && *change.background) q.setBackground(RgbQColor(**change.background));
    if (from == to) {
        c.mergeCharFormat(q);
    } else {
        c.mergeCharFormat(q);
        if (change.background && !*change.background) {
            // Merging cannot take a property away: each fragment loses its background itself.
            for (QTextBlock block = doc_.findBlock(from); block.isValid() && block.position() < to; block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const int a = std::max(fragment.position(), from);
                    const int b = std::min(fragment.position() + fragment.length(), to);
                    if (a >= b) continue;
                    QTextCharFormat f = fragment.charFormat();
                    f.clearBackground();
                    QTextCursor part(&doc_);
                    part.setPosition(a);
                    part.setPosition(b, QTextCursor::KeepAnchor);
                    part.setCharFormat(f);
                }
        }
        // A paragraph whose start changed format is typed into, once emptied, in the new one.
        for (QTextBlock block = doc_.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
            // Blocks that start before the range keep their first character's format, and empty
            // blocks have no first character.
            if (block.position() < from || block.length() <= 1) continue;
            QTextCursor mark(block);
            mark.setBlockCharFormat(block.begin().fragment().charFormat());
        }
    }
    c.endEditBlock();
}

TRichCharState TQtRichDocument::CharsAt(int start, int length) const
{
    const int from = Clip(start);
    const int to = Clip(from + std::max(0, length));
    std::vector<QTextCharFormat> formats;
    // An empty range reports the cursor's format, the one of the character before the position.
    if (from == to) {
        QTextCursor c(&doc_);
        c.setPosition(from);
        formats.push_back(c.charFormat());
    } else {
        for (QTextBlock block = doc_.findBlock(from); block.isValid() && block.position() < to; block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (std::max(fragment.position(), from) < std::min(fragment.position() + fragment.length(), to))
                    formats.push_back(fragment.charFormat());
            }
        // A range that touches no fragment reports a default format.
        if (formats.empty()) formats.push_back(QTextCharFormat());
    }
    TRichCharState s;
    const QTextCharFormat& first = formats.front();
    // Each flag holds only if every format has it; the font, size and colours come from the first
    // format.
    s.bold = s.italic = s.underline = s.strike = true;
    for (const QTextCharFormat& f : formats) {
        s.bold = s.bold && f.fontWeight() >= QFont::DemiBold;
        s.italic = s.italic && f.fontItalic();
        s.underline = s.underline && f.underlineStyle() != QTextCharFormat::NoUnderline;
        s.strike = s.strike && f.fontStrikeOut();
    }
    const QStringList families = first.fontFamilies().toStringList();
    // With no family in the format, the document's default font is reported.
    s.fontName = families.isEmpty() ? doc_.defaultFont().family().toStdString() : families.front().toStdString();
    s.halfPoints = first.hasProperty(kHalfPoints) ? first.intProperty(kHalfPoints)
                                                  : static_cast<int>(std::lround(first.fontPointSize() * 2));
    if (first.foreground().style() != Qt::NoBrush) s.color = ToRgb(first.foreground().color());
    if (first.background().style() != Qt::NoBrush) s.background = ToRgb(first.background().color());
    return s;
}

void TQtRichDocument::ApplyParagraphs(int start, int length, const TRichParaChange& change)
{
    const int from = Clip(start);
    const int to = Clip(from + std::max(0, length));
    QTextCursor c(&doc_);
    c.beginEditBlock();
    QTextList* list = nullptr;
    // The row table is local and empty, because the index FromQt assigns goes unused; SetParagraph
    // gets the row string directly.
    TRowTable rows({});
    // A copy, so colours FromQt adds for a paragraph never enter the document's table.
    std::vector<rtf::Color> colors = colors_;
    for (QTextBlock block = doc_.findBlock(from); block.isValid() && (block.position() <= to); block = block.next()) {
        rtf::ParaFormat p = FromQt(block, rows, colors);
        if (change.alignment) p.alignment = *change.alignment;
        if (change.leftIndent) p.leftIndent = *change.leftIndent;
        if (change.rightIndent) p.rightIndent = *change.rightIndent;
        if (change.firstIndent) p.firstIndent = *change.firstIndent;
        if (change.spaceBefore) p.spaceBefore = *change.spaceBefore;
        if (change.spaceAfter) p.spaceAfter = *change.spaceAfter;
        if (change.lineSpacing) {
            p.lineSpacing = *change.lineSpacing;
            // A zero spacing is never a multiple.
            p.lineMultiple = change.lineMultiple && p.lineSpacing != 0;
        }
        if (change.tabs) {
            p.tabs = *change.tabs;
            // The tab list is cut to kMaxTabs.
            if (p.tabs.size() > static_cast<std::size_t>(rtf::kMaxTabs)) p.tabs.resize(rtf::kMaxTabs);
        }
        if (change.bullet) {
            // Made a bullet paragraph or none, a list's item is that list's no more.
            p.bullet = *change.bullet;
            p.list.clear();
            p.listText.clear();
        }
        c.setPosition(block.position());
        // When the change turns bullets on, the list carries across blocks, so consecutive
        // paragraphs join one list. Otherwise each block starts from its own list, so an unchanged
        // item keeps the list it had.
        if (!p.bullet || !change.bullet) list = p.bullet ? block.textList() : nullptr;
        SetParagraph(c, p, RowOf(block), colors, list);
        // Stops after the block that holds the range's end.
        if (block.position() + block.length() > to) break;
    }
    c.endEditBlock();
}

rtf::ParaFormat TQtRichDocument::ParagraphFormat(int position) const
{
    // Local copies, so reading a format adds nothing to the document's tables.
    TRowTable rows(rows_);
    std::vector<rtf::Color> colors = colors_;
    return FromQt(doc_.findBlock(Clip(position)), rows, colors);
}

void TQtRichDocument::MarkLinks(bool on)
{
    // A call with the current state does nothing, so at most one highlighter exists at a time.
    if (on == links_) return;
    links_ = on;
    if (on) {
        // The document owns the highlighter as its QObject parent and finds it there to remove it.
        new TLinkHighlighter(&doc_);
    } else {
        for (QSyntaxHighlighter* h : doc_.findChildren<QSyntaxHighlighter*>()) {
            // Each highlighter is detached from the document before it is deleted.
            h->setDocument(nullptr);
            delete h;
        }
    }
}

}  // namespace ui::qt

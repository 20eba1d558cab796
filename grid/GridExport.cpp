/*
 * Exports the records of a data-aware grid as delimited or fixed-width text, an HTML table or a
 * SYLK sheet, to a file or to the clipboard. TgkExportOptions::Save checks the grid and its data
 * set and sets up two output sinks. Inside a TExportScope that later puts the record and cursor
 * back, it builds a TgkGridExporter. The exporter's constructor picks the columns, and Run walks
 * the records (all or only the selected ones), writing a head, one piece per record and a tail.
 * Fixed-width text needs a measuring pass over the records before its title line is written. SYLK
 * cells go to a second sink and are copied after the head, because the head's font list and bounds
 * are known only at the end.
 */
#include "grid/GridExport.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "gkshared/GridRoutines.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Addresses.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Graphics.h"
#include "platform/classes/TypInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextWriter.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"

namespace grid {

using namespace gkshared;

namespace {

// Every line and record this file writes ends with CR LF, whatever the platform.
constexpr std::string_view kCrLf = "\r\n";

// A null field counts as text, so titles, group captions and footers are always checked for
// formulas. Any type not listed here, numbers and dates among them, is not text, so its values
// never get a guarding apostrophe.
bool IsTextField(const db::TField* field)
{
    if (field == nullptr) return true;
    switch (field->DataType()) {
    case db::ftString:
    case db::ftFixedChar:
    case db::ftWideString:
    case db::ftMemo:
    case db::ftFmtMemo:
    case db::ftOraClob:
    case db::ftGuid:
    case db::ftVariant:
    case db::ftUnknown: return true;
    default: return false;
    }
}

// Null is not an integer field. SylkRow writes these five types as their raw value rather than
// their display text.
bool IsIntegerField(const db::TField* field)
{
    if (field == nullptr) return false;
    const db::TFieldType t = field->DataType();
    return t == db::ftSmallint || t == db::ftInteger || t == db::ftWord || t == db::ftLargeint || t == db::ftAutoInc;
}

// Name, size and colour always count; the style counts only when withStyle is set.
bool SameFont(const classes::TFont& a, const classes::TFont& b, bool withStyle)
{
    return a.Name() == b.Name() && a.Size() == b.Size() && a.Color() == b.Color() &&
           (!withStyle || a.Style() == b.Style());
}

// The text comes back unchanged when `what` does not occur in it. For example, ReplaceAll("a;b",
// ";", ";;") gives "a;;b".
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with)
{
    if (text.find(what) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // Each search starts after the previous match, so text that has just been inserted is never
    // scanned again; doubling ";" therefore cannot loop.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + what.size();
    }
    out.append(text.substr(from));
    return out;
}

// A line break inside a cell. Sheet programs that read an HTML table start a row of their
// own at each <BR>, so every later record would stand in the wrong row; a character reference
// in a cell whose style keeps line breaks (kKeepLines) is one cell with its lines to them and
// to a browser alike.
constexpr std::string_view kCellLineBreak = "&#10;";
// The style declaration of a cell holding kCellLineBreak: its lines kept, never wrapped (as
// NOWRAP has it).
constexpr std::string_view kKeepLines = "white-space:pre;";

// True for any CR or LF, so a lone CR counts as well.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The style attribute `style` (STYLE="...;" or empty) with kKeepLines added when `lines`.
std::string WithKeptLines(const std::string& style, bool lines)
{
    // When `style` is not empty, its closing quote is cut off and kKeepLines goes in before a new
    // one. This relies on the style ending in `;"`, as gkFontStyleAttribute's output does. For
    // example, STYLE="color:#ff0000;" becomes STYLE="color:#ff0000;white-space:pre;".
    if (!lines) return style;
    if (style.empty()) return "STYLE=\"" + std::string(kKeepLines) + "\"";
    return style.substr(0, style.size() - 1) + std::string(kKeepLines) + "\"";
}

// `text` HTML-escaped, each CR LF, CR or LF as kCellLineBreak, added to `out`.
void AppendHtmlLines(std::string& out, std::string_view text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        rtl::AppendHtmlEscaped(out, text.substr(from, i - from));
        out += kCellLineBreak;
        // A CR directly followed by LF is one break, so "a\r\nb\nc" gives "a&#10;b&#10;c" and not
        // two references after the a.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    rtl::AppendHtmlEscaped(out, text.substr(from));
}

// A text for a SYLK cell: no line break (it would end the record), ";" doubled, at most 255
// whole characters.
std::string SylkText(std::string_view text)
{
    // Line breaks become spaces first. The cut then counts characters through Utf8NextCharStart,
    // so a multi-byte character is never split. ";" is doubled only after the cut, so the limit of
    // 255 applies to the characters before doubling.
    std::string flat = gkReplaceLineBreaks(text, " ");
    std::size_t end = 0;
    for (int n = 0; n < 255 && end < flat.size(); ++n) end = rtl::Utf8NextCharStart(flat, end);
    flat.resize(end);
    return ReplaceAll(flat, ";", ";;");
}

// A title, group caption or footer (of `field`'s column; nil: text) as a sheet must read it:
// with the leading apostrophe each of its lines that looks like a formula gets ("~" breaks a
// title's line).
std::string GuardedTitle(const db::TField* field, const std::string& text)
{
    // "~" is passed as an extra line end, so each part of a multi-line title gets checked on its
    // own.
    return gkGuardFormulas(field, text, "~");
}

// The author's markup as a sheet reads it (tags dropped, each <BR> starting a line, white space
// at a line's start trimmed): an apostrophe at the start of every line whose text could start
// a formula; an entity could stand for any sign, so it counts as one.
std::string GuardMarkup(std::string_view markup)
{
    // `done` is how much of the markup has been copied to `out`. `lineStart` is where the current
    // line began: at 0, or just after the last <BR>. The apostrophe goes at lineStart, before any
    // tags or blanks that open the line, so "<B>=1</B>" becomes "'<B>=1</B>".
    std::string out;
    std::size_t done = 0;
    std::size_t lineStart = 0;
    bool deciding = true;  // no text of the line seen yet
    for (std::size_t i = 0; i < markup.size();) {
        const char ch = markup[i];
        if (ch == '<') {
            // A "<" with no ">" after it makes the rest of the markup one tag.
            const std::size_t end = std::min(markup.find('>', i), markup.size());
            const std::string tag = rtl::LowerCase(markup.substr(i + 1, end - i - 1));
            // Tag names are compared in lower case. Only "br", "br ..." and "br/..." start a new
            // line; any other tag is skipped and leaves the line still undecided.
            if (tag == "br" || tag.starts_with("br ") || tag.starts_with("br/")) {
                deciding = true;
                lineStart = std::min(end + 1, markup.size());
            }
            i = std::min(end + 1, markup.size());
            continue;
        }
        if (!deciding) {
            ++i;
            continue;
        }
        if (const std::size_t blank = rtl::Utf8WhiteSpaceLength(markup, i); blank > 0) {
            i += blank;
            continue;
        }
        deciding = false;
        // Only the first non-blank text character of a line decides. "&" counts as well, because a
        // character reference may stand for a formula sign.
        if (ch == '&' || ch == '=' || ch == '+' || ch == '-' || ch == '@') {
            out.append(markup.substr(done, lineStart - done)).append("'");
            done = lineStart;
        }
        ++i;
    }
    // The rest of the markup after the last apostrophe is copied unchanged.
    return out.append(markup.substr(done));
}

int CharCount(std::string_view text) { return static_cast<int>(rtl::Utf8CharCount(text)); }

// Padding counts UTF-8 characters, not bytes. When `left` is set the blanks go in front, which
// right-aligns the text. Text already at or over `width` comes back unchanged.
std::string PadTo(const std::string& text, int width, bool left)
{
    const int count = static_cast<int>(rtl::Utf8CharCount(text));
    if (count >= width) return text;
    const std::string pad(static_cast<std::size_t>(width - count), ' ');
    return left ? pad + text : text + pad;
}

}  // namespace

// ---- Small conversions -------------------------------------------------------------------------

std::string gkColorToHex(rtl::TColor color)
{
    // System colours are resolved to RGB first. The result is six lowercase hex digits, red first,
    // so RGB(255,0,16) gives "ff0010". The buffer holds the six digits and the terminating zero.
    const rtl::TColor rgb = rtl::ColorToRGB(color);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%2.2x%2.2x%2.2x", rtl::GetRValue(rgb), rtl::GetGValue(rgb),
                  rtl::GetBValue(rgb));
    return buffer;
}

// taLeftJustify and any other value give "left".
std::string gkAlignmentWord(classes::TAlignment a)
{
    switch (a) {
    case classes::taRightJustify: return "right";
    case classes::taCenter: return "center";
    default: return "left";
    }
}

// Same mapping as gkAlignmentWord, with its first letter in capitals, for SYLK format records.
char gkAlignmentLetter(classes::TAlignment a)
{
    switch (a) {
    case classes::taRightJustify: return 'R';
    case classes::taCenter: return 'C';
    default: return 'L';
    }
}

namespace {

// The style tags, innermost first.
struct TStyleTag {
    classes::TFontStyle style;
    std::string_view name;
};
// Innermost first: the open tags are written from the end of this list and the close tags from its
// start, so they nest. Bold with italic gives "<B><I>" … "</I></B>".
constexpr TStyleTag kStyleTags[] = {
    {classes::fsItalic, "I"}, {classes::fsBold, "B"}, {classes::fsUnderline, "U"}, {classes::fsStrikeOut, "STRIKE"}};

}  // namespace

std::string gkFontStyleOpenTags(const classes::TFont& font)
{
    std::string out;
    for (auto tag = std::rbegin(kStyleTags); tag != std::rend(kStyleTags); ++tag)
        if (font.Style().Contains(tag->style)) out.append("<").append(tag->name).append(">");
    return out;
}

std::string gkFontStyleCloseTags(const classes::TFont& font)
{
    std::string out;
    for (const TStyleTag& tag : kStyleTags)
        if (font.Style().Contains(tag.style)) out.append("</").append(tag.name).append(">");
    return out;
}

std::string gkFontStyleTags(const classes::TFont& font, const std::string& text)
{
    return gkFontStyleOpenTags(font) + text + gkFontStyleCloseTags(font);
}

std::string gkFontStyleAttribute(const classes::TFont& font)
{
    // The font name is HTML-escaped and the size is in points. The attribute always ends with
    // `;"`, which WithKeptLines depends on.
    return "STYLE=\"font-family: " + rtl::HtmlEscape(font.Name()) + ";font-size: " + std::to_string(font.Size()) +
           "pt;color:#" + gkColorToHex(font.Color()) + ";\"";
}

// CR LF, a lone CR and a lone LF each become one copy of `with`.
std::string gkReplaceLineBreaks(std::string_view text, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append(with);
        } else if (text[i] == '\n') {
            out.append(with);
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Calls `guard` with the start of every line of `text` that a sheet would read as a formula:
// its first character that is not white space (Unicode White_Space) is "=", "+", "-" or "@".
// Lines end at CR LF, CR, LF and at each character of `alsoEndsLine`. True when one does.
template <class Guard>
bool ForEachFormulaLine(std::string_view text, std::string_view alsoEndsLine, Guard&& guard)
{
    // `line` is the offset where the current line starts, and that offset is what `guard`
    // receives. Callers therefore put the apostrophe in front of any leading blanks: "  -x"
    // becomes "'  -x".
    bool any = false;
    std::size_t line = 0;
    bool deciding = true;
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n' || alsoEndsLine.find(ch) != std::string_view::npos) {
            // CR LF is consumed as a single line end.
            i += ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            line = i;
            deciding = true;
            continue;
        }
        if (!deciding) {
            ++i;
            continue;
        }
        // Leading white space is stepped over by its full UTF-8 length, so a multi-byte blank is
        // not taken as the line's first character.
        if (const std::size_t blank = rtl::Utf8WhiteSpaceLength(text, i); blank > 0) {
            i += blank;
            continue;
        }
        deciding = false;
        if (ch == '=' || ch == '+' || ch == '-' || ch == '@') {
            any = true;
            guard(line);
        }
        ++i;
    }
    return any;
}

}  // namespace

bool gkNeedsFormulaGuard(const db::TField* field, std::string_view text)
{
    // Nothing needs guarding in an empty text or in a field that is not text. No extra line ends
    // are passed here, and the empty lambda only lets the return value report whether any line
    // matched.
    if (text.empty() || !IsTextField(field)) return false;
    return ForEachFormulaLine(text, {}, [](std::size_t) {});
}

std::string gkGuardFormulas(const db::TField* field, std::string_view text, std::string_view alsoEndsLine)
{
    // For example, "a\n=1" gives "a\n'=1". The offsets passed to the lambda only grow, so the
    // copied pieces follow each other in order.
    if (text.empty() || !IsTextField(field)) return std::string(text);
    std::string out;
    std::size_t done = 0;
    ForEachFormulaLine(text, alsoEndsLine, [&](std::size_t line) {
        out.append(text.substr(done, line - done)).append("'");
        done = line;
    });
    return out.append(text.substr(done));
}

// ---- SYLK fonts ---------------------------------------------------------------------------------

std::string TgkSylkFonts::Definition(const classes::TFont& font)
{
    // ";" in the font name is doubled and the size is multiplied by 20. All styles share a single
    // ";S" group, with the first style opening it and later ones adding a letter. Arial 10 bold
    // italic gives "P;FArial;M200;SBI".
    std::string d = "P;F" + ReplaceAll(font.Name(), ";", ";;") + ";M" + std::to_string(font.Size() * 20);
    const classes::TFontStyles s = font.Style();
    bool styled = false;
    if (s.Contains(classes::fsBold)) {
        d += ";SB";
        styled = true;
    }
    if (s.Contains(classes::fsItalic)) {
        d += styled ? "I" : ";SI";
        styled = true;
    }
    if (s.Contains(classes::fsUnderline)) {
        d += styled ? "U" : ";SU";
        styled = true;
    }
    if (s.Contains(classes::fsStrikeOut)) d += styled ? "S" : ";SS";
    return d;
}

int TgkSylkFonts::Number(const classes::TFont& font)
{
    const std::string d = Definition(font);
    // The number is the list size before the insertion, so numbers start at 0 in the order fonts
    // are first met. A font whose definition is already known gets its earlier number, and no
    // record is added for it.
    const auto [it, added] = numbers_.emplace(d, static_cast<int>(order_.size()));
    if (added) order_.push_back(d);
    return it->second;
}

std::string TgkSylkFonts::Records() const
{
    std::string out;
    // The records are written in numbering order, so a record's position is its font number.
    for (const std::string& d : order_) out.append(d).append(kCrLf);
    return out;
}

// ---- The exporter ---------------------------------------------------------------------------------

TgkGridExporter::TgkGridExporter(TgkDBGrid& grid, const TgkExportOptions& options) : grid_(grid), options_(options)
{
    // Data columns are walked in grid order, and columns_ keeps that order; ColumnNumber and the
    // SYLK X positions rely on it. Unmapped fields are skipped, and so is any field that
    // DoExportField rejects.
    const int count = grid.DataLink().FieldCount();
    for (int dataCol = 0; dataCol < count; ++dataCol) {
        db::TField* field = grid.DataLink().GetMappedField(dataCol);
        if (field == nullptr) continue;
        bool accept = true;
        grid.DoExportField(field, accept);
        if (!accept) continue;
        TgkExportColumn c;
        c.dataCol = dataCol;
        c.field = field;
        TgkColumn& column = grid.Columns(dataCol);
        c.title = column.DisplayLabel();
        // An empty column label falls back to the field's display label.
        if (c.title.empty()) c.title = field->DisplayLabel();
        c.group = column.GroupName();
        c.alignment = field->Alignment();
        // The grid's column index is shifted by the indicator offset.
        c.pixelWidth = grid.ColWidths(dataCol + grid.IndicatorOffset());
        // A stored width may be any number; the fixed-width lines are padded to it.
        c.displayWidth = std::clamp(field->DisplayWidth(), 0, kgkMaxColumnChars);
        grid.GetControlInfo(field->FieldName(), c.controlType, c.controlParameters);
        c.text = grid.CellTextSource(dataCol);
        // Fixed width: at least the column list's width with room for the quotes and the title;
        // the values widen it (measured before the lines are written), for a value cut short
        // or shown as "#" would read as another value.
        const int listed = rtl::StrToIntDef(grid.ColumnEntryPart(field->FieldName(), 1), 0);
        const int quotes = Has(esoDblQuoteFields) ? 2 : 0;
        const int title = CharCount(options.QuoteValue(TextTitle(c)));
        // For example, with a listed width of 12 and quoting on, 12 + 2 = 14; a title "Amount"
        // quoted as "\"Amount\"" has 8 characters, so fixedWidth starts at 14. With no listed
        // width, the title alone sets the starting width.
        c.fixedWidth = std::max(listed > 0 ? std::min(listed, kgkMaxColumnChars) + quotes : 0, title);
        // Five pixels are added per column. HtmlWidth uses this total to scale the column widths.
        totalWidth_ += c.pixelWidth + 5;
        columns_.push_back(std::move(c));
    }
}

bool TgkGridExporter::HasGroups() const
{
    // Group captions are shown only with the header, so without it there are never groups and
    // never a second title row.
    if (!Has(esoShowHeader)) return false;
    for (const TgkExportColumn& c : columns_)
        if (!c.group.empty()) return true;
    return false;
}

std::string TgkGridExporter::QuoteText(const std::string& value) const
{
    std::string out;
    AppendQuoteText(out, value);
    return out;
}

void TgkGridExporter::AppendQuoteText(std::string& out, std::string_view value) const
{
    // Any escaping inside the quotes is left to rtl::AppendQuotedStr.
    const std::string& delimiter = options_.Delimiter();
    if (Has(esoDblQuoteFields)) {
        // As QuoteValue has it: an empty value stays empty but in fixed-width text.
        if (value.empty() && (!delimiter.empty() || options_.ExportType() != gkgetTxt)) return;
        rtl::AppendQuotedStr(out, value, '"');
        return;
    }
    // A value that would break the line or the columns apart is quoted all the same.
    const bool needs = value.find_first_of("\"\r\n") != std::string_view::npos ||
                       (!delimiter.empty() && value.find(delimiter) != std::string_view::npos);
    if (needs && !delimiter.empty())
        rtl::AppendQuotedStr(out, value, '"');
    else
        out.append(value);
}

std::string TgkGridExporter::TextTitle(const TgkExportColumn& c) const
{
    // "~" becomes a space before guarding, so in text output a title is one line. The null field
    // makes the guard always apply.
    return GuardedTitle(nullptr, ReplaceAll(c.title, "~", " "));
}

// AppendTextRow and MeasureFixedWidths both go through this, so the measured widths match what is
// written.
std::string TgkGridExporter::FixedField(const TgkExportColumn& c, const std::string& text) const
{
    // Every line guarded, then all on one line: a sheet that splits the line at its blanks
    // meets each of them at the start of a cell.
    std::string value = gkReplaceLineBreaks(gkGuardFormulas(c.field, text), " ");
    return options_.QuoteValue(value);
}

void TgkGridExporter::MeasureFixedWidths(int recordNo)
{
    // Called once per record in the pass that runs before the title line. It widens the
    // record-number column and each value column to the widest quoted value.
    numberWidth_ = std::max(numberWidth_, CharCount(options_.QuoteValue(std::to_string(recordNo))));
    for (TgkExportColumn& c : columns_) {
        c.fixedWidth = std::max(c.fixedWidth, CharCount(FixedField(c, grid_.CellText(c.text))));
    }
}

std::string TgkGridExporter::TextTitleLine() const
{
    // In fixed-width text every title starts where its column starts, whichever side the
    // values keep to: the title line shows a reader where to cut each line (after a
    // left-aligned column, a right-aligned column's start would be lost among the blanks).
    const std::string& delimiter = options_.Delimiter();
    std::string line;
    // In fixed width, "#" is padded on the right to the number column's width and followed by one
    // blank. In delimited text it is quoted like any value and followed by the delimiter.
    if (Has(esoShowRecordNo) && delimiter.empty()) line += PadTo(options_.QuoteValue("#"), numberWidth_, false) + " ";
    if (Has(esoShowRecordNo) && !delimiter.empty()) line += QuoteText("#") + delimiter;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TgkExportColumn& c = columns_[i];
        const std::string title = TextTitle(c);
        if (!delimiter.empty()) {
            line += QuoteText(title);
            if (i + 1 < columns_.size()) line += delimiter;
        } else {
            // Titles are always padded on the right, which keeps them left-aligned even over
            // right-aligned values.
            line += PadTo(options_.QuoteValue(title), c.fixedWidth, false);
            if (i + 1 < columns_.size()) line += ' ';
        }
    }
    return line.append(kCrLf);
}

void TgkGridExporter::AppendTextRow(std::string& line, int recordNo)
{
    const std::string& delimiter = options_.Delimiter();
    if (Has(esoShowRecordNo)) {
        char digits[16];
        // The number is formatted into a stack buffer; 16 chars hold any int.
        const char* const end = std::to_chars(digits, digits + sizeof digits, recordNo).ptr;
        const std::string_view n(digits, static_cast<std::size_t>(end - digits));
        if (delimiter.empty()) {
            // Record numbers are right-aligned in fixed width.
            line += PadTo(options_.QuoteValue(std::string(n)), numberWidth_, true) + " ";
        } else {
            AppendQuoteText(line, n);
            line += delimiter;
        }
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TgkExportColumn& c = columns_[i];
        const std::string text = grid_.CellText(c.text);
        if (delimiter.empty()) {
            // Right-justified columns are padded in front; every other alignment is padded behind.
            // Blanks separate columns, with none after the last.
            line += PadTo(FixedField(c, text), c.fixedWidth, c.alignment == classes::taRightJustify);
            if (i + 1 < columns_.size()) line += ' ';
            continue;
        }
        // The guarded text is made only for the few values that need it.
        std::string_view value = text;
        if (gkNeedsFormulaGuard(c.field, text)) {
            // guarded_ is a member reused from row to row, and `value` points into it, so it must
            // stay untouched until AppendQuoteText has copied it.
            guarded_ = gkGuardFormulas(c.field, text);
            value = guarded_;
        }
        AppendQuoteText(line, value);
        if (i + 1 < columns_.size()) line += delimiter;
    }
    line.append(kCrLf);
}

std::string TgkGridExporter::HtmlHead() const
{
    // The title font is dereferenced without a check, so the grid must have one.
    const classes::TFont& titleFont = *grid_.TitleFont();
    const std::string titleStyle = gkFontStyleAttribute(titleFont);
    const std::string titleColor = "BGCOLOR=#" + gkColorToHex(grid_.TitleColor());
    std::string out = "<HTML>\r\n<HEAD>\r\n";
    // The page's text is UTF-8; a browser not told so reads it in its own code page.
    out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";
    // The page title is the HTML-escaped file name from the options.
    out += "<TITLE>" + rtl::HtmlEscape(options_.FileName()) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
    // The table's text direction follows the grid's right-to-left setting.
    out += "<TABLE ALIGN=Center BORDER=\"" + std::to_string(options_.HTMLBorderWidth()) +
           "\" CELLPADDING=\"1\" CELLSPACING=\"0\"" + (grid_.UseRightToLeftGrid() ? " dir=\"RTL\"" : " dir=\"LTR\"");
    // With esoTransparentGrid the table gets no background colour.
    if (!Has(esoTransparentGrid)) out += " BGCOLOR=#" + gkColorToHex(grid_.Color());
    out += ">\r\n<THEAD>\r\n";
    // The title cell spans every column, plus the record-number column when it is shown.
    const int span = static_cast<int>(columns_.size()) + (Has(esoShowRecordNo) ? 1 : 0);
    if (Has(esoShowHeader) && Has(esoShowTitle)) {
        // The author's title goes in as typed, but a sheet reads its text as a cell.
        const std::string& title = options_.TitleName();
        // The title is written as markup, unescaped, with only the formula guard from GuardMarkup
        // added.
        out += "<TR " + titleStyle + " " + titleColor + ">\r\n<TH colspan=\"" + std::to_string(span) +
               "\" scope=\"colgroup\">" + GuardMarkup(title) + "</TH>\r\n</TR>\r\n";
    }
    if (Has(esoShowHeader)) {
        const bool two = HasGroups();
        // With groups there are two title rows. Ungrouped titles and the "#" cell span both rows;
        // a grouped column's title goes into `second`, under its group caption.
        const std::string rowSpan = two ? " RowSpan=\"2\">" : ">";
        const std::string rowOpen = "<TR " + titleStyle + " ALIGN=" + gkAlignmentWord(grid_.TitleAlignment()) + ">\r\n";
        // Guarding comes before escaping, and "~" is turned into kCellLineBreak only after
        // escaping, so the reference itself is not escaped.
        const auto titleText = [&](const std::string& text) {
            return gkFontStyleTags(titleFont,
                                   ReplaceAll(rtl::HtmlEscape(GuardedTitle(nullptr, text)), "~", std::string(kCellLineBreak)));
        };
        // A title of several lines ("~") keeps them in its cell.
        const auto keptLines = [](const std::string& text) {
            return text.find('~') == std::string::npos ? std::string() : " " + WithKeptLines("", true);
        };
        // This stays empty, so no per-column font attribute is written; the row's title style
        // covers every cell.
        const std::string fontPart = "";  // every column shows the grid's title font
        std::string second;
        out += rowOpen;
        if (Has(esoShowRecordNo)) {
            out += "<TD ALIGN=\"CENTER\" " + titleStyle + " SCOPE=\"col\" bgcolor=#" + gkColorToHex(grid_.TitleColor()) +
                   rowSpan + gkFontStyleTags(titleFont, "#") + "</TD>\r\n";
        }
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const TgkExportColumn& c = columns_[i];
            const std::string bg = " SCOPE=\"col\" bgcolor=#" + gkColorToHex(grid_.TitleColor());
            if (c.group.empty()) {
                out += "<TD" + fontPart + " ALIGN=\"" + gkAlignmentWord(c.alignment) + "\"" + keptLines(c.title) + bg +
                       rowSpan + titleText(c.title) + "</TD>\r\n";
                continue;
            }
            // A caption is written only at the start of a run of adjacent columns with the same
            // group name. Its ColSpan counts that run. For groups "A","A","","A" this gives
            // caption A spanning 2 columns, a plain title, then caption A spanning 1.
            if (i == 0 || columns_[i - 1].group != c.group) {
                int n = 0;
                for (std::size_t j = i; j < columns_.size() && columns_[j].group == c.group; ++j) ++n;
                out += "<TD" + fontPart + keptLines(c.group) + bg + " ALIGN=CENTER ColSpan=\"" + std::to_string(n) +
                       "\">" + titleText(c.group) + "</TD>\r\n";
            }
            second += "<TD" + fontPart + " ALIGN=\"" + gkAlignmentWord(c.alignment) + "\"" + keptLines(c.title) + bg +
                      " >" + titleText(c.title) + "</TD>\r\n";
        }
        out += "</TR>\r\n";
        if (two) out += rowOpen + second + "</TR>\r\n";
    }
    out += "</THEAD>\r\n";
    // The footer needs both the export option and the grid's own dgShowFooter.
    if (Has(esoShowFooter) && grid_.Options().Contains(dgShowFooter)) {
        out += "<TFOOT " + titleStyle + " BGCOLOR=#" + gkColorToHex(grid_.FooterColor()) + ">\r\n<TR>\r\n";
        if (Has(esoShowRecordNo)) out += "<TD>&nbsp</TD>\r\n";
        for (const TgkExportColumn& c : columns_) {
            const std::string text = grid_.Columns(c.dataCol).FooterValue();
            if (text.empty()) {
                out += "<TD>&nbsp</TD>\r\n";
            } else {
                // Footer cells use the grid font, the footer cell colour and, when the text has
                // line breaks, the kept-lines style.
                out += "<TD ALIGN=" + gkAlignmentWord(c.alignment) + " " +
                       WithKeptLines(gkFontStyleAttribute(*grid_.Font()), HasLineBreak(text)) + " BGCOLOR=#" +
                       gkColorToHex(grid_.FooterCellColor()) + ">";
                // The guard gets the column's field here, so footers of non-text columns are not
                // guarded.
                AppendHtmlLines(out, GuardedTitle(c.field, text));
                out += "</TD>\r\n";
            }
        }
        out += "</TR>\r\n</TFOOT>\r\n";
    }
    out += "<TBODY>\r\n";
    return out;
}

std::string TgkGridExporter::HtmlWidth(const TgkExportColumn& c) const
{
    // Column index and row are shifted by the indicator and title offsets, as the grid expects.
    const bool memoShown = grid_.IsMemoCell(c.dataCol + grid_.IndicatorOffset(), grid_.TitleOffset()) &&
                           grid_.MemoAttributes().Contains(mGridShow);
    // With best fit, a column gets the relative width 0*, except for RichEdit columns and shown
    // memos, which keep a pixel width. The string ends with the ">" that closes the cell tag, so
    // it must come last among the attributes.
    if (Has(esoBestColFit) && c.controlType != "RichEdit" && !memoShown) return " WIDTH=\"0*\" SCOPE=\"row\">";
    double ratio = 1.0;
    // The ratio scales the pixel widths so their total, 5 added per column, fits the requested
    // width in twips (1440 per inch). For example, 960 px at 96 ppi is 10 in, or 14400 twips; a
    // request of 7200 gives 0.5, so a 100-px column becomes WIDTH="50".
    if (options_.OutputWidthinTwips() != 0 && totalWidth_ > 0) {
        ratio = options_.OutputWidthinTwips() /
                ((static_cast<double>(totalWidth_) / ui::ScreenPixelsPerInch()) * 1440.0);
    }
    return " WIDTH=\"" + std::to_string(std::lround(c.pixelWidth * ratio)) + "\" SCOPE=\"row\">";
}

void TgkGridExporter::AppendHtmlCellText(std::string& out, const TgkExportColumn& c, const std::string& text)
{
    // The check box state comes from comparing the field's string value with the grid's checked
    // value; no text is written for it.
    if (Has(esoAddControls) && c.controlType == "CheckBox") {
        std::string checked, unchecked;
        grid_.GetCheckBoxValues(c.dataCol + grid_.IndicatorOffset(), grid_.TitleOffset(), checked, unchecked);
        // Checked when the field's text is the checked value.
        out += c.field->AsString() == checked ? "<input align=\"middle\" type=\"checkbox\" checked >"
                                             : "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >";
        return;
    }
    if (Has(esoAddControls) && c.controlType == "CustomEdit") {
        // The control name is the part of the parameters before the first ";". If no such control
        // exists, or HtmlControl gives nothing, the cell falls back to text.
        const std::string name = c.controlParameters.substr(0, c.controlParameters.find(';'));
        if (ui::TWinControl* control = grid_.FindCustomControl(name)) {
            const std::string html = HtmlControl(*control, c);
            if (!html.empty()) {
                out += html;
                return;
            }
        }
    }
    // An empty value still fills the cell, so the cell is not left empty.
    if (text.empty()) {
        out += "&nbsp";
        return;
    }
    // Every line is guarded: a sheet may read each line of a cell as a cell of its own.
    std::string_view shown = text;
    if (gkNeedsFormulaGuard(c.field, text)) {
        guarded_ = gkGuardFormulas(c.field, text);
        shown = guarded_;
    }
    if (c.controlType == "URL-Link" && Has(esoEmbedURL)) {
        std::string address = text;
        const std::size_t at = address.find('@');
        if (at != std::string::npos && at > 0 && address.find('.', at) != std::string::npos &&
            !rtl::UpperCase(address).starts_with("MAILTO:"))
            address = "MailTo:" + address;
        const std::string attribute = rtl::HtmlEscape(address);
        // A link is written only when rtl::IsSafeLinkAddress accepts the escaped address;
        // otherwise the text is written plainly. The link text is the guarded text, while the href
        // is built from the unguarded value.
        if (rtl::IsSafeLinkAddress(attribute)) {
            out.append("<A href=\"").append(attribute).append("\">");
            AppendHtmlLines(out, shown);
            out += "</A>";
            return;
        }
    }
    AppendHtmlLines(out, shown);
}

std::string TgkGridExporter::HtmlControl(const ui::TWinControl& control, const TgkExportColumn& c) const
{
    // The cell controls are known by what they publish: a check box its checked value, a
    // radio group its items and values, a combo box its items and map-list switch.
    const std::string value = c.field->AsString();
    // The 1-based column number keeps the radio groups and combo names of different columns apart.
    const std::string number = std::to_string(ColumnNumber(c));
    if (classes::FindProperty(control, "ValueChecked") != nullptr) {
        // Several spellings may stand for checked, separated by ";", letter case ignored.
        const std::string spellings = classes::GetStrProp(control, "ValueChecked");
        // `from <= size` also tests the piece after a trailing ";". "Y;yes" is compared with "Y"
        // and "yes", and an empty piece matches an empty value.
        for (std::size_t from = 0; from <= spellings.size();) {
            const std::size_t end = std::min(spellings.find(';', from), spellings.size());
            if (rtl::SameText(std::string_view(spellings).substr(from, end - from), value))
                return "<input align=\"middle\" type=\"checkbox\" checked >";
            from = end + 1;
        }
        return "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >";
    }
    // A control with no Items property gives an empty string, and the caller then writes the text
    // instead.
    const rtl::TStrings* items = classes::GetStringsProp(control, "Items");
    if (items == nullptr) return {};
    std::string out;
    if (const rtl::TStrings* values = classes::GetStringsProp(control, "Values")) {
        for (int i = 0; i < items->Count(); ++i) {
            const std::string item = items->Strings(i);
            // An item with no value, or an empty one, stores its own text.
            const std::string stored = i < values->Count() && !values->Strings(i).empty() ? values->Strings(i) : item;
            out += "<input align=\"middle\" type=\"radio\" value=\"" + rtl::HtmlEscape(stored) + "\" name=\"radio" +
                   number + "\"" + (stored == value ? " checked" : "") + ">" + rtl::HtmlEscape(item) + "<BR>\r\n";
        }
        return out;
    }
    // Only a control that publishes MapList becomes a select list; anything else gives an empty
    // string.
    if (classes::FindProperty(control, "MapList") == nullptr) return {};
    const bool mapList = classes::GetBoolProp(control, "MapList");
    out = "<Select Name=\"gkCombo" + number + "\">\r\n";
    for (int i = 0; i < items->Count(); ++i) {
        const std::string item = items->Strings(i);
        // With MapList on, an item "Shown\tStored" shows the part before the tab and stores the
        // part after it. Without a tab, or with MapList off, the whole item is both.
        const std::size_t tab = mapList ? item.find('\t') : std::string::npos;
        const std::string shown = item.substr(0, tab);
        const std::string stored = tab == std::string::npos ? item : item.substr(tab + 1);
        out += "<Option Value=\"" + rtl::HtmlEscape(stored) + "\"" + (stored == value ? " selected" : "") + ">" +
               rtl::HtmlEscape(shown) + "\r\n";
    }
    return out + "</Select>\r\n";
}

int TgkGridExporter::ColumnNumber(const TgkExportColumn& c) const
{
    // `c` must be an element of columns_, since its number comes from its position in the vector;
    // the first column is 1.
    return static_cast<int>(&c - columns_.data()) + 1;
}

std::string TgkGridExporter::HtmlRow(int recordNo)
{
    const classes::TFont& gridFont = *grid_.Font();
    // Filled on the first row and reused for all later ones. htmlFontClose_ includes the "</TD>",
    // so both cell paths close the cell the same way.
    if (htmlRowOpen_.empty()) {
        // What every row repeats, worked out once: a million rows would build it a million times.
        htmlRowOpen_ = "<TR VALIGN=\"TOP\" " + gkFontStyleAttribute(gridFont) + ">\r\n";
        htmlNumberOpen_ = "<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " +
                          gkFontStyleAttribute(*grid_.TitleFont()) + " BGCOLOR=#" + gkColorToHex(grid_.TitleColor()) + ">";
        htmlFontOpen_ = gkFontStyleOpenTags(gridFont);
        htmlFontClose_ = gkFontStyleCloseTags(gridFont) + "</TD>\r\n";
        for (TgkExportColumn& c : columns_) {
            c.htmlOpen = "<TD NOWRAP";
            // Check box cells get no ALIGN.
            if (c.controlType != "CheckBox") c.htmlOpen += " ALIGN=\"" + gkAlignmentWord(c.alignment) + "\"";
            c.htmlWidth = HtmlWidth(c);
        }
    }
    std::string out = htmlRowOpen_;
    if (Has(esoShowRecordNo)) out.append(htmlNumberOpen_).append(std::to_string(recordNo)).append("</TD>\r\n");
    const rtl::TColor gridColor = grid_.Color();
    rtl::TColor rowColor = gridColor;
    const rtl::TColor alternate = grid_.PaintOptions()->AlternatingRowColor();
    // Only even record numbers take the alternate colour, and only when a real colour is set (not
    // clNone or clDefault).
    if (Has(esoShowAlternating) && recordNo % 2 == 0 && alternate != rtl::clNone && alternate != rtl::clDefault)
        rowColor = alternate;
    // BGCOLOR is written only when the row colour differs from the table's own background.
    const std::string rowBackground = rowColor != gridColor ? " BGCOLOR=#" + gkColorToHex(rowColor) : std::string();
    for (const TgkExportColumn& c : columns_) {
        const std::string text = grid_.CellText(c.text);
        out += c.htmlOpen;
        const bool lines = HasLineBreak(text);
        // Without dynamic colours, each cell shares the row's font tags and background.
        if (!Has(esoDynamicColors)) {
            if (lines) out.append(" ").append(WithKeptLines("", true));
            out.append(rowBackground).append(c.htmlWidth).append(htmlFontOpen_);
            AppendHtmlCellText(out, c, text);
            out.append(htmlFontClose_);
            continue;
        }
        classes::TFont font;
        font.Assign(gridFont);
        ui::TBrush brush;
        brush.SetColor(rowColor);
        // The brush starts at the row colour, so an alternate colour survives unless
        // CalcCellColors changes it.
        grid_.CalcCellColors(c.field, {}, false, &font, &brush);
        // A font attribute of the cell's own is written only when the computed font differs from
        // the grid font, style included.
        const bool ownFont = !SameFont(font, gridFont, true);
        if (ownFont || lines) out += " " + WithKeptLines(ownFont ? gkFontStyleAttribute(font) : std::string(), lines);
        // A background is written only when it differs from the grid colour, which the table
        // already carries.
        if (brush.Color() != gridColor) out += " BGCOLOR=#" + gkColorToHex(brush.Color());
        out.append(c.htmlWidth).append(gkFontStyleOpenTags(font));
        AppendHtmlCellText(out, c, text);
        out.append(gkFontStyleCloseTags(font)).append("</TD>\r\n");
    }
    return out.append("</TR>\r\n");
}

// With the header, record 1 goes to row 3, whether or not a group row fills row 2.
int TgkGridExporter::SylkY(int recordNo) const { return Has(esoShowHeader) ? recordNo + 2 : recordNo; }

std::string TgkGridExporter::SylkTitleRows(TgkSylkFonts& fonts) const
{
    if (!Has(esoShowHeader)) return {};
    const bool two = HasGroups();
    // Columns are 1-based X positions, and a record-number column at X1 moves every value column
    // one to the right.
    const int offset = Has(esoShowRecordNo) ? 1 : 0;
    std::string out;
    if (Has(esoShowRecordNo)) {
        // M0 names font 0, which Run always registers first as the title font.
        out += "F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n";
        if (two) out += "F;SLRBM0;FG0C;Y2;X1\r\n";
    }
    const int titleFont = fonts.Number(*grid_.TitleFont());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TgkExportColumn& c = columns_[i];
        const std::string k = std::to_string(static_cast<int>(i) + 1 + offset);
        const std::string fontAlign = std::to_string(titleFont) + ";FG0" + gkAlignmentLetter(c.alignment);
        // "~" becomes a space, so a SYLK title cell holds a single line.
        const std::string title = "C;K\"" + SylkText(ReplaceAll(c.title, "~", " ")) + "\"\r\n";
        if (c.group.empty()) {
            out += "F;SLRTM" + fontAlign + ";Y1;X" + k + "\r\n" + title;
            // With groups, an ungrouped column gets a format record in row 2 but no value.
            if (two) out += "F;SLRBM" + fontAlign + ";Y2;X" + k + "\r\n";
            continue;
        }
        // The first column of a group run carries the caption in row 1, and the others there get
        // only a format record. Their titles go in row 2.
        if (i == 0 || columns_[i - 1].group != c.group)
            out += "F;SLTBM0;FG0C;Y1;X" + k + "\r\nC;K\"" + SylkText(c.group) + "\"\r\n";
        else
            out += "F;STBM0;FG0C;Y1;X" + k + "\r\n";
        out += "F;SLTBRM" + fontAlign + ";Y2;X" + k + "\r\n" + title;
    }
    return out;
}

std::string TgkGridExporter::SylkRow(int recordNo, TgkSylkFonts& fonts)
{
    const classes::TFont& gridFont = *grid_.Font();
    const std::string y = std::to_string(SylkY(recordNo));
    const int offset = Has(esoShowRecordNo) ? 1 : 0;
    std::string out;
    // The record number is written as a bare number, not as quoted text.
    if (Has(esoShowRecordNo)) {
        out += "F;SLRTBM" + std::to_string(fonts.Number(gridFont)) + ";FG0L;Y" + y + ";X1\r\nC;K" +
               std::to_string(recordNo) + "\r\n";
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const TgkExportColumn& c = columns_[i];
        classes::TFont font;
        font.Assign(gridFont);
        // Only the font is used; the brush is thrown away, so SYLK cells carry no background
        // colour.
        if (Has(esoDynamicColors)) {
            ui::TBrush brush;
            brush.SetColor(grid_.Color());
            grid_.CalcCellColors(c.field, {}, false, &font, &brush);
        }
        // Each cell's font is registered as it is met, so the font list is complete only after the
        // last row. This is why the head is built at the end.
        out += "F;SLTRBM" + std::to_string(fonts.Number(font)) + ";FG0" + gkAlignmentLetter(c.alignment) + ";Y" + y +
               ";X" + std::to_string(static_cast<int>(i) + 1 + offset) + "\r\n";
        // A null integer becomes an empty quoted string; any other field is written as its display
        // text, quoted.
        if (IsIntegerField(c.field)) {
            // The value itself: the display text may group thousands, which a sheet reads as text.
            out += c.field->IsNull() ? std::string("C;K\"\"") : "C;K" + c.field->AsString();
        } else {
            out += "C;K\"" + SylkText(grid_.CellText(c.text)) + "\"";
        }
        out += kCrLf;
    }
    return out;
}

int TgkGridExporter::ForEachRecord(const std::function<void(int)>& visit)
{
    // Both loops move the data set's cursor; TExportScope puts it back afterwards.
    db::TDataSet* ds = grid_.DataLink().DataSet();
    int recordNo = 0;
    // Record numbers count only the records visited, starting at 1; the count is returned.
    if (!Has(esoSaveSelectedOnly)) {
        for (ds->First(); !ds->Eof(); ds->Next()) visit(++recordNo);
        return recordNo;
    }
    for (const db::TBookmark& bookmark : grid_.SelectedRecords()) {
        // A record deleted since it was selected is left out.
        if (!ds->BookmarkValid(bookmark)) continue;
        // Selected records are visited in the order SelectedRecords gives them.
        ds->GotoBookmark(bookmark);
        visit(++recordNo);
    }
    return recordNo;
}

void TgkGridExporter::Run(const TgkExportSink& out, const TgkExportSink& cells, const std::function<void()>& copyCells)
{
    // The measuring pass runs only for fixed-width text. It visits every record once before the
    // output starts, so that the title line has its widths.
    const TgkGridExportType type = options_.ExportType();
    // The title line comes first, yet its columns must be as wide as the widest value.
    if (type == gkgetTxt && options_.Delimiter().empty())
        ForEachRecord([this](int recordNo) { MeasureFixedWidths(recordNo); });
    TgkSylkFonts fonts;
    if (type == gkgetSYLK) {
        // The title font becomes number 0 and the grid font number 1; if the two are the same,
        // both are 0.
        fonts.Number(*grid_.TitleFont());
        fonts.Number(*grid_.Font());
        // The SYLK title rows go to the cell sink, because the head must be written in front of
        // them.
        cells(SylkTitleRows(fonts));
    } else if (type == gkgetHTML) {
        out(HtmlHead());
    } else if (Has(esoShowHeader)) {
        // Text gets a title line only with the header.
        out(TextTitleLine());
    }
    std::string row;  // one line's room, kept from record to record
    const int recordNo = ForEachRecord([&](int n) {
        if (type == gkgetTxt) {
            row.clear();
            AppendTextRow(row, n);
            out(row);
        }
        else if (type == gkgetHTML) out(HtmlRow(n));
        else cells(SylkRow(n, fonts));
    });
    // When none of the selected records remain, HTML gets one row saying so; its colspan counts
    // only the value columns.
    if (Has(esoSaveSelectedOnly) && recordNo == 0 && type == gkgetHTML)
        out("<TR><TH colspan=\"" + std::to_string(columns_.size()) + "\">No Records Selected</TH></TR>\r\n");
    if (type == gkgetHTML) {
        out("</TBODY>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
    } else if (type == gkgetSYLK) {
        // With no records, the bounds cover only the title rows (2 with groups, 1 without, 0 with
        // no header). Otherwise they end at the last record's row: a header and 10 records give
        // Y12.
        const int rows = recordNo == 0 ? (Has(esoShowHeader) ? (HasGroups() ? 2 : 1) : 0) : SylkY(recordNo);
        const int cols = static_cast<int>(columns_.size()) + (Has(esoShowRecordNo) ? 1 : 0);
        std::string head = "ID;PW2W 3000;N;E\r\n" + fonts.Records() + "B;Y" + std::to_string(rows) + ";X" +
                           std::to_string(cols) + "\r\nF;G;M255\r\n";
        // The record-number column gets width 10, in the same width-record form as the value
        // columns.
        if (Has(esoShowRecordNo)) head += "F;W1 1 10\r\n";
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const TgkExportColumn& c = columns_[i];
            const std::string k = std::to_string(static_cast<int>(i) + 1 + (Has(esoShowRecordNo) ? 1 : 0));
            int width = c.displayWidth;
            // Without best fit, a numeric width from the column list replaces the display width;
            // either way the result is clamped to 0…kgkMaxColumnChars.
            if (!Has(esoBestColFit)) {
                const std::string part = grid_.ColumnEntryPart(c.field->FieldName(), 1);
                width = std::clamp(rtl::StrToIntDef(part, width), 0, kgkMaxColumnChars);
            }
            head += "F;W" + k + " " + k + " " + std::to_string(width) + "\r\n";
        }
        out(head);
        // The cells follow the head, and "E" ends the file.
        copyCells();
        out("E\r\n");
    }
}

}  // namespace grid

// ---- TgkExportOptions ---------------------------------------------------------------------------------


namespace grid {

std::string TgkExportOptions::QuoteValue(const std::string& value) const
{
    // The empty-value rule matches AppendQuoteText's, so measured and written widths agree. Quotes
    // inside a value are doubled: ab"c becomes "ab""c".
    if (!options_.Contains(esoDblQuoteFields)) return value;
    if (value.empty() && (!delimiter_.empty() || exportType_ != gkgetTxt)) return value;
    return rtl::AnsiQuotedStr(value, '"');
}

std::string TgkExportOptions::OutputFileName() const
{
    // Without a file name, the executable's name up to its first dot, plus ".txt", is used for
    // every export type. "my.app.exe" gives "my.txt".
    if (!fileName_.empty()) return fileName_;
    std::string name = rtl::ExtractFileName(rtl::ExecutablePath());
    name = name.substr(0, name.find('.'));
    return name + ".txt";
}

namespace {

// Puts the record, the grid row and the data set's controls back however the export ends.
class TExportScope {
public:
    // `row_` is the grid's active row when the export starts. Controls are disabled and the
    // hourglass shown for as long as the scope lives.
    TExportScope(TgkDBGrid& grid, db::TDataSet& ds) : ds_(ds), row_(grid.GetActiveRow())
    {
        ds_.DisableControls();
        bookmark_ = ds_.GetBookmark();
        cursor_ = ui::Screen().Cursor();
        ui::Screen().SetCursor(ui::crHourGlass);
    }
    ~TExportScope()
    {
        try {
            // If the bookmarked record still exists, the cursor goes back to it. MoveBy(-row_)
            // returns the distance actually moved, which is shorter near the start of the data,
            // and MoveBy(-moved) reverses exactly that. With row_ 3 away from the start, it moves
            // 3 up and 3 down, leaving the record in grid row 3.
            if (ds_.BookmarkValid(bookmark_)) ds_.GotoBookmark(bookmark_);
            // Moving away and back by the old row's distance brings the record into that row.
            const int moved = ds_.MoveBy(-row_);
            ds_.MoveBy(-moved);
        } catch (const rtl::Exception&) {
            rtl::LogCurrentException("grid export: going back to the record");
        }
        ds_.FreeBookmark(bookmark_);
        ds_.EnableControls();
        ui::Screen().SetCursor(cursor_);
    }
    TExportScope(const TExportScope&) = delete;
    TExportScope& operator=(const TExportScope&) = delete;

private:
    db::TDataSet& ds_;
    int row_;
    db::TBookmark bookmark_;
    ui::TCursor cursor_ = ui::crDefault;
};

}  // namespace

void TgkExportOptions::Save()
{
    // Nothing is written for XML, for a grid that is not a TgkDBGrid, or for an inactive link or a
    // missing data set.
    auto* grid = dynamic_cast<TgkDBGrid*>(grid_);
    if (exportType_ == gkgetXML || grid == nullptr || !grid->DataLink().Active() ||
        grid->DataLink().DataSet() == nullptr)
        return;
    db::TDataSet& ds = *grid->DataLink().DataSet();
    // The field map must be in place before the exporter reads mapped fields in its constructor.
    grid->EnsureFieldMap();
    const bool toClipboard = options_.Contains(esoClipboard);
    const bool sylk = exportType_ == gkgetSYLK;

    // For the clipboard, everything builds up in memory; otherwise it goes to the output file and,
    // for SYLK only, a scratch file for the cells.
    std::string text;  // the clipboard's, or SYLK cells bound for the clipboard
    rtl::TTextFileWriter file;
    rtl::TTextFileWriter cellsFile;
    if (!toClipboard) {
        const std::string path = OutputFileName();
        file.OpenAtomic(path);
        if (sylk) {
            // The cells wait in a nameless file beside the output until the head is known.
            cellsFile.OpenScratch(rtl::ExtractFilePath(path), path);
        }
    }
    std::string cellText;
    // Both sinks send text either to memory or to their file; only Run decides which sink gets
    // which part.
    const TgkExportSink out = [&](std::string_view s) {
        if (toClipboard) text.append(s);
        else file.Write(s);
    };
    const TgkExportSink cells = [&](std::string_view s) {
        if (toClipboard) cellText.append(s);
        else cellsFile.Write(s);
    };
    // For the clipboard, the cells go after the head, which is already in `text`. For files, the
    // scratch file's content is appended to the output file.
    const auto copyCells = [&] {
        if (toClipboard) {
            text.append(cellText);
            return;
        }
        cellsFile.AppendTo(file);
    };
    {
        // The inner block ends the exporter and the scope before the file is closed or the
        // clipboard filled, so the record and cursor are back first.
        TExportScope scope(*grid, ds);
        TgkGridExporter exporter(*grid, *this);
        exporter.Run(out, cells, copyCells);
    }
    if (!toClipboard) {
        file.Close();
        return;
    }
    ui::TClipboard& clipboard = ui::Clipboard();
    clipboard.Open();
    // The clipboard is closed when this function leaves, even if setting its data throws.
    const rtl::TScopeExit close([&] { clipboard.Close(); });
    clipboard.Clear();
    // The plain text is always set. SYLK and HTML also put the same bytes under their registered
    // format names.
    clipboard.SetAsText(text);
    if (sylk) clipboard.SetData(ui::RegisterClipboardFormat("SYLK"), text);
    if (exportType_ == gkgetHTML) clipboard.SetData(ui::RegisterClipboardFormat("HTML Format"), text);
}

}  // namespace grid

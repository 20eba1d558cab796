// The RTF writer of the rich-text model, plain text as a document and a document's text.

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <string>

#include "platform/classes/TextForm.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/RichText.h"
#include "platform/ui/RichTextWords.h"

namespace ui::rtf {

namespace {

// The code point of the UTF-8 sequence at `pos` (U+FFFD for a broken one) and its length.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view s, std::size_t pos) {
    const std::size_t len = rtl::Utf8CharLen(s, pos);
    char32_t c = 0;
    if (len > 1 && classes::DecodeSingleUtf8(s.substr(pos, len), c)) return {c, len};
    return {0xFFFD, 1};
}

void AppendUnicode(std::string& out, char32_t unit) {
    const int n = unit > 0x7FFF ? static_cast<int>(unit) - 65536 : static_cast<int>(unit);
    out += "\\u" + std::to_string(n) + "?";
}

// `text` escaped for RTF: tabs and line breaks as control words, non-ASCII as "\uN?". With
// `cells`, tabs end cells while it counts any left to end (counting them down).
void AppendEscaped(std::string& out, std::string_view text, int* cells = nullptr) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const auto [code, len] = DecodeAt(text, i);
            i += len;
            if (code > 0xFFFF) {
                AppendUnicode(out, 0xD800 + ((code - 0x10000) >> 10));
                AppendUnicode(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                AppendUnicode(out, code);
            }
            continue;
        }
        ++i;
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\t':
            if (cells != nullptr && *cells > 0) {
                out += "\\cell ";
                --*cells;
            } else {
                out += "\\tab ";
            }
            break;
        case '\v': out += "\\line "; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
            break;
        }
    }
}

void AppendWord(std::string& out, std::string_view word, int value) {
    out += '\\';
    out += word;
    out += std::to_string(value);
}

// The background as the two words that set it: highlighting and shading, one of them 0.
std::pair<int, int> Background(const CharFormat& f) {
    return f.shading ? std::pair{0, f.highlight} : std::pair{f.highlight, 0};
}

std::string_view UnderlineWord(Underline u) {
    for (const detail::UnderlineWord& w : detail::kUnderlineWords)
        if (w.underline == u) return w.word;
    return "ulnone";
}

void AppendSwitch(std::string& out, bool from, bool to, std::string_view word) {
    if (from == to) return;
    out += '\\';
    out += word;
    if (!to) out += '0';
}

// The control words taking the character format from `from` to `to`, but for the kept
// words (a run's own group holds them). `fonts` are the numbers the fonts are written with.
std::string CharTransition(const CharFormat& from, const CharFormat& to, const std::vector<int>& fonts) {
    std::string out;
    if (to.font != from.font && to.font >= 0 && static_cast<std::size_t>(to.font) < fonts.size())
        AppendWord(out, "f", fonts[static_cast<std::size_t>(to.font)]);
    if (to.halfPoints != from.halfPoints) AppendWord(out, "fs", to.halfPoints);
    AppendSwitch(out, from.bold, to.bold, "b");
    AppendSwitch(out, from.italic, to.italic, "i");
    if (to.underline != from.underline) {
        out += '\\';
        out += UnderlineWord(to.underline);
    }
    AppendSwitch(out, from.strike, to.strike, "strike");
    if (to.script != from.script)
        out += to.script == Script::Super ? "\\super" : to.script == Script::Sub ? "\\sub" : "\\nosupersub";
    if (to.raise != from.raise) AppendWord(out, to.raise < 0 ? "dn" : "up", to.raise < 0 ? -to.raise : to.raise);
    AppendSwitch(out, from.hidden, to.hidden, "v");
    AppendSwitch(out, from.protect, to.protect, "protect");
    AppendSwitch(out, from.caps, to.caps, "caps");
    AppendSwitch(out, from.smallCaps, to.smallCaps, "scaps");
    if (to.color != from.color) AppendWord(out, "cf", to.color);
    const auto [highlight, shading] = Background(to);
    const auto [wasHighlight, wasShading] = Background(from);
    if (highlight != wasHighlight) AppendWord(out, "highlight", highlight);
    if (shading != wasShading) AppendWord(out, "chcbpat", shading);
    return out;
}

void AppendParaFormat(std::string& out, const ParaFormat& p, bool inTable) {
    out += "\\pard";
    if (inTable) out += "\\intbl";
    switch (p.alignment) {
    case Alignment::Left: break;
    case Alignment::Center: out += "\\qc"; break;
    case Alignment::Right: out += "\\qr"; break;
    case Alignment::Justify: out += "\\qj"; break;
    }
    if (!p.list.empty()) {
        // The number as it showed, for readers without lists, then the list it belongs to.
        out += "{\\listtext ";
        AppendEscaped(out, p.listText);
        out += "\\tab}";
        out += p.list;
    } else if (p.bullet) {
        out += "{\\pntext\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'B7}}";
    }
    const std::pair<std::string_view, int> distances[] = {
        {"fi", p.firstIndent}, {"li", p.leftIndent}, {"ri", p.rightIndent},
        {"sb", p.spaceBefore}, {"sa", p.spaceAfter}};
    for (const auto& [word, value] : distances)
        if (value != 0) AppendWord(out, word, value);
    if (p.rightToLeft) out += "\\rtlpar";
    if (p.pageBreakBefore) out += "\\pagebb";
    if (p.background != 0) AppendWord(out, "cbpat", p.background);
    if (p.lineSpacing != 0) {
        AppendWord(out, "sl", p.lineSpacing);
        AppendWord(out, "slmult", p.lineMultiple ? 1 : 0);
    }
    for (const int tab : p.tabs) AppendWord(out, "tx", tab);
    if (out.back() != '}') out += ' ';  // ends the last control word; after a group it would be text
}

// The numbers the fonts are written with: their own, unless another font took it first;
// fonts without one take the next numbers after the highest.
std::vector<int> FontNumbers(const std::vector<Font>& fonts) {
    std::vector<std::optional<int>> numbers;
    std::vector<int> taken;
    int highest = -1;
    for (const Font& f : fonts) {
        const bool free = f.number && std::find(taken.begin(), taken.end(), *f.number) == taken.end();
        numbers.push_back(free ? f.number : std::nullopt);
        if (free) {
            taken.push_back(*f.number);
            highest = std::max(highest, *f.number);
        }
    }
    std::vector<int> out;
    for (const std::optional<int>& n : numbers) out.push_back(n ? *n : ++highest);
    return out;
}

void AppendFontTable(std::string& out, const std::vector<Font>& fonts, const std::vector<int>& numbers) {
    if (fonts.empty()) return;
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{";
        AppendWord(out, "f", numbers[i]);
        out += "\\f" + fonts[i].family;
        AppendWord(out, "fcharset", fonts[i].charset);
        out += ' ';
        // ";" ends a name in the table: a name holding one is written without it.
        std::string name = fonts[i].name;
        std::erase(name, ';');
        AppendEscaped(out, name);
        out += ";}";
    }
    out += "}\r\n";
}

void AppendColorTable(std::string& out, const std::vector<Color>& colors) {
    if (colors.empty()) return;
    out += "{\\colortbl ";
    for (const Color& c : colors) {
        if (!c.automatic) {
            AppendWord(out, "red", c.red);
            AppendWord(out, "green", c.green);
            AppendWord(out, "blue", c.blue);
        }
        out += ';';
    }
    out += "}\r\n";
}

// A row definition as the reader keeps one: "\trowd" and more control words, nothing else.
bool IsRowDefinition(std::string_view definition) {
    return definition.starts_with("\\trowd") &&
           std::all_of(definition.begin(), definition.end(),
                       [](char c) { return c == '\\' || c == '-' || std::isalnum(static_cast<unsigned char>(c)); });
}

// A run of text or an item, in `current` format before it (the format it ends in after it);
// `previous` the run written before it in its paragraph.
void AppendRun(std::string& out, const Run& run, const std::string& text, const Run* previous, CharFormat& current,
               const std::vector<int>& fonts) {
    const std::string words = CharTransition(current, run.format, fonts);
    current = run.format;
    const std::string& kept = run.format.kept;
    if (!run.object.empty()) {
        out += words;
        // A picture's copy for older readers right after a picture would read as
        // that picture's own: an empty group keeps two items two.
        if (words.empty() && kept.empty() && previous != nullptr &&
            previous->object.starts_with("{\\*\\shppict") && run.object.starts_with("{\\nonshppict"))
            out += "{}";
        out += kept.empty() ? run.object : "{" + kept + ' ' + run.object + "}";
    } else {
        if (!words.empty() && kept.empty()) out += words + ' ';
        else out += words;
        out += kept.empty() ? text : "{" + kept + ' ' + text + "}";
    }
}

// A paragraph's runs, in `current` format before them (the format they end in after them),
// each field's group around the runs of its result. With `cells`, tabs end cells while it
// counts any left to end.
void AppendRuns(std::string& out, const Paragraph& para, CharFormat& current, const std::vector<int>& fonts, int* cells) {
    const Run* previous = nullptr;
    // The field whose result is being written, and the format before it: what its result's
    // group set ends with the group.
    const std::string* field = nullptr;
    CharFormat beforeField;
    const auto closeField = [&] {
        if (field == nullptr) return;
        out += "}}";
        current = beforeField;
        field = nullptr;
    };
    for (const Run& run : para.runs) {
        std::string text;
        if (run.object.empty()) AppendEscaped(text, run.text, cells);
        // A run that writes nothing (control characters only) sets no format either, or the
        // text read back would write it differently.
        if (run.object.empty() && text.empty()) continue;
        if (field != nullptr && *field != run.format.field) closeField();
        if (field == nullptr && !run.format.field.empty()) {
            field = &run.format.field;
            beforeField = current;
            out += *field;
            out += "{\\fldrslt ";
            previous = nullptr;
        }
        AppendRun(out, run, text, previous, current, fonts);
        previous = &run;
    }
    closeField();
}

}  // namespace

std::vector<int> CellEdges(std::string_view rowDefinition) {
    constexpr std::string_view kWord = "\\cellx";
    std::vector<int> edges;
    for (std::size_t at = rowDefinition.find(kWord); at != std::string_view::npos; at = rowDefinition.find(kWord, at + 1)) {
        std::size_t i = at + kWord.size();
        const bool negative = i < rowDefinition.size() && rowDefinition[i] == '-';
        if (negative) ++i;
        long long value = 0;
        while (i < rowDefinition.size() && std::isdigit(static_cast<unsigned char>(rowDefinition[i])))
            value = std::min<long long>(value * 10 + (rowDefinition[i++] - '0'), INT_MAX);
        edges.push_back(static_cast<int>(negative ? -value : value));
    }
    return edges;
}

std::string WriteRtf(const Document& document) {
    const std::vector<int> fonts = FontNumbers(document.fonts);
    std::string out = "{\\rtf1\\ansi";
    AppendWord(out, "ansicpg", document.codePage);
    AppendWord(out, "deff", fonts.empty() ? 0 : fonts.front());
    out += "\\uc1";
    AppendFontTable(out, document.fonts, fonts);
    AppendColorTable(out, document.colors);
    out += document.styles;
    out += document.lists;
    out += document.page;
    CharFormat current;
    current.font = document.fonts.empty() ? -1 : 0;
    current.halfPoints = 0;  // the first text states its size
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        const Paragraph& para = document.paragraphs[i];
        const auto row = static_cast<std::size_t>(para.format.tableRow);
        const bool isRow = para.format.tableRow >= 0 && row < document.tableRows.size() &&
                           IsRowDefinition(document.tableRows[row]);
        // A row's tabs end its cells, but for the last: tabs past the cells it sets out stay
        // tabs of the last cell.
        int cells = 0;
        if (isRow) {
            out += document.tableRows[row];
            const auto edges = CellEdges(document.tableRows[row]).size();
            cells = edges > 0 ? static_cast<int>(edges) - 1 : INT_MAX;
        }
        AppendParaFormat(out, para.format, isRow);
        AppendRuns(out, para, current, fonts, isRow ? &cells : nullptr);
        if (isRow) out += "\\cell\\row\r\n";
        else if (i + 1 < document.paragraphs.size() && para.format.protectedEnd != current.protect)
            out += para.format.protectedEnd ? "{\\protect\\par}\r\n" : "{\\protect0\\par}\r\n";
        else if (i + 1 < document.paragraphs.size()) out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

Document PlainTextDocument(std::string_view text) {
    const std::string utf8 = rtl::IsValidUtf8(text) ? std::string(text) : DecodeCodePage(text, 1252);
    Document doc;
    CharFormat format;
    format.font = -1;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = utf8.find_first_of("\r\n", start);
        Paragraph para;
        const std::string_view line = std::string_view(utf8).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) para.runs.push_back(Run{format, std::string(line), {}});
        doc.paragraphs.push_back(std::move(para));
        if (end == std::string::npos) break;
        start = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return doc;
}

std::string Document::PlainText() const {
    std::string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += "\r\n";
        for (const Run& run : paragraphs[i].runs)
            if (!run.format.hidden) out += run.text;
    }
    return out;
}

}  // namespace ui::rtf

#pragma once
// Formatted text as the rich-text control stores it (in blob fields, stored forms and on the
// clipboard): a small model of paragraphs holding runs of equally formatted text, with
// embedded objects, pictures and shapes kept as opaque items, and the RTF reader and writer
// of it.
//
// ReadRtf reads any bytes: data not starting with "{\rtf" is plain text (UTF-8, else
// Windows-1252), one paragraph per line. Broken RTF is read to its end and never past it:
// group nesting is bounded, numbers saturate, unknown control words and groups are skipped
// with their text kept, and no input makes it fail. Text in the model is UTF-8; a tab is
// '\t' and a line break inside a paragraph ("\line") is '\v'.
//
// What word processors write beyond the model is read as text where RTF offers a text
// for simpler readers: a table row is one paragraph whose cells are separated by tabs
// (paragraph ends inside a cell become line breaks), its row and cell control words kept
// to be written back before it; list numbers written as "\listtext" or "\pntext" are
// text, except the bullet the model shows itself and the number of a paragraph of a list
// ("\ls"), which the paragraph keeps with its list words. Pictures, shapes and objects are opaque
// items, a picture's PNG copy and its metafile copy ("\shppict" with "\nonshppict") one
// item. Character shading ("\chcbpat", "\cb") and highlighting ("\highlight") are the
// run's background.
//
// What the model has no field for is kept as it came and written back at its place:
// - footnotes and endnotes ("\footnote" groups) are opaque items where they stand, and so
//   are the references, page numbers and dates that stand for text ("\chftn", "\chpgn",
//   ...) and page and column breaks ("\page", "\column");
// - headers, footers and the page background ("\header", "\footer" and their variants,
//   "{\*\background}") with the document's and its first section's page formatting
//   (size, margins, first-page headers, note numbering) are the document's `page` when
//   they come before the text, and opaque items where they stand when they come later;
// - the style sheet and the list tables, which they and list paragraphs name;
// - fields ("{\field}"): their result is text carrying the field (CharFormat::field); a
//   field without a result is an opaque item;
// - the character formatting words of `kKeptCharacterWords` (outline, shadow, character
//   spacing, language, ...) ride along with their run;
// - fonts keep their numbers and the document its code page, which kept groups refer to.
//
// WriteRtf writes the same subset deterministically: reading what it wrote gives the same
// model, and writing that again gives the same bytes. Non-ASCII characters are written as
// "\uN" with a one-character fallback; opaque items and the page go back byte for byte. A
// table row goes back as a row: its definition, then its cells, each tab ending one while
// the definition sets out more (a tab typed into a cell may so move text on to the next). A
// run's kept words go back in a group of its own around it; a field's group around the
// runs of its result in a paragraph; a list item's number before its text, for readers
// without lists. Every text states its size, the
// default 12 points included: readers differ in the size they take for text that does not
// (some show East Asian text at 10 points).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::rtf {

// A font table entry. `family` is the RTF family word without its "\f" ("nil", "roman",
// "swiss", ...); `charset` the "\fcharset" number deciding how "\'hh" bytes read; `number`
// the number the table gave it (none for a font added since: the writer gives it one).
struct Font {
    std::string name;
    std::string family = "nil";
    int charset = 0;
    std::optional<int> number;
    bool operator==(const Font&) const = default;
};

// A colour table entry; `automatic` for the empty entry (the default colour).
struct Color {
    bool automatic = true;
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Color&) const = default;
};

// The underlines RTF names ("\ul", "\uldb", "\uld", ...).
enum class Underline : unsigned char {
    None, Single, Double, Dotted, Dash, DashDot, DashDotDot, Wave, Word, Thick, ThickDotted, ThickDash,
    ThickDashDot, ThickDashDotDot, LongDash, ThickLongDash, DoubleWave, HeavyWave
};
// Superscript and subscript ("\super", "\sub"; "\nosupersub" ends both).
enum class Script : unsigned char { None, Super, Sub };

// Character formatting. `font` indexes Document::fonts (-1 when there is no font table);
// `color` and `highlight` index Document::colors, 0 meaning the default colour and no
// background; `highlight` is the background behind the text, `shading` telling that it came
// as character shading rather than highlighting (and goes back so; false without a
// background). Sizes are in half points; `raise` is the text's shift up ("\up", positive)
// or down ("\dn", negative) in half points. `hidden` text ("\v") is not shown; `protect`ed
// text ("\protect") the user changes only when the control allows it. `kept` holds the
// run's words of kKeptCharacterWords, each "\name" with its number as read, in name order.
// `field` is the field the text is the result of (empty: none): the field group as it came up
// to its result ("{\field" and its words, its instruction group), shown by its result and
// written back around it (FieldHyperlink tells the address of a hyperlink).
struct CharFormat {
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    Underline underline = Underline::None;
    bool strike = false;
    int color = 0;
    int highlight = 0;
    bool shading = false;
    Script script = Script::None;
    int raise = 0;
    bool hidden = false;
    bool protect = false;
    bool caps = false;
    bool smallCaps = false;
    std::string kept;
    std::string field;
    bool operator==(const CharFormat&) const = default;
};

// The character formatting words the model keeps without a field of its own: outline,
// shadow, emboss, engrave, spacing ("\expnd", "\expndtw"), kerning, scaling, languages,
// no proofing, double strike, underline colour, animation. A toggle of them with 0 ends it.
struct KeptWord {
    const char* name;
    bool toggle;
};
inline constexpr KeptWord kKeptCharacterWords[] = {
    {"animtext", false}, {"charscalex", false}, {"embo", true},      {"expnd", false},     {"expndtw", false},
    {"impr", true},      {"kerning", false},    {"lang", false},     {"langfe", false},    {"langfenp", false},
    {"langnp", false},   {"noproof", true},     {"outl", true},      {"shad", true},       {"striked", true},
    {"ulc", false},
};

enum class Alignment { Left, Center, Right, Justify };

// Paragraph formatting; distances in twips. `lineSpacing` 0 is single spacing; with
// `lineMultiple` it counts 240ths of a line, else twips (negative: exactly). `tableRow`
// indexes Document::tableRows for a paragraph that is a table row (its cells' texts
// separated by tabs), -1 for any other. `rightToLeft` paragraphs ("\rtlpar") run from the
// right; `background` ("\cbpat") indexes Document::colors (0: none); `pageBreakBefore`
// ("\pagebb") starts a new page. `protectedEnd`: the paragraph's end (its mark, "\par") is
// protected text; the last paragraph's, never written, never is. `list` holds the words
// making the paragraph an item of a list of Document::lists ("\ilvlN\lsN", as read) and
// `listText` its number or bullet as the document showed it (without its tab); a paragraph
// with list words is no `bullet` paragraph.
struct ParaFormat {
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    std::vector<int> tabs;  // at most kMaxTabs
    bool bullet = false;
    int tableRow = -1;
    bool rightToLeft = false;
    int background = 0;
    bool pageBreakBefore = false;
    bool protectedEnd = false;
    std::string list;
    std::string listText;
    bool operator==(const ParaFormat&) const = default;
};

// A run of text in one format, or (with `object` non-empty) an opaque item: an embedded
// object, picture or shape (the whole group's bytes, braces included; a picture's two copies
// both groups), shown as its picture (PictureToShow) or as a placeholder box; or one of the
// kept items of KindOfItem.
struct Run {
    CharFormat format;
    std::string text;
    std::string object;
    bool operator==(const Run&) const = default;
};

struct Paragraph {
    ParaFormat format;
    std::vector<Run> runs;
    bool operator==(const Paragraph&) const = default;
};

struct Document {
    std::vector<Font> fonts;
    std::vector<Color> colors;
    // The code page of "\'hh" bytes outside fonts that name one ("\ansicpg").
    int codePage = 1252;
    // What the document says of its pages before its text: its and its first section's page
    // formatting words, each "\name" with its number, and its header, footer and background
    // groups, in the order they came; written after the tables, before the text.
    std::string page;
    // The style sheet ("{\stylesheet ...}") and the list tables ("{\*\listtable ...}",
    // "{\*\listoverridetable ...}") as they came, which kept page groups and list
    // paragraphs refer to; written after the colour table.
    std::string styles;
    std::string lists;
    // The definitions of table rows: each the control words of a row and its cells, from
    // "\trowd" on (widths, borders, shading), written before the row's cells. Control
    // words only, without spaces or groups: the reader keeps them so.
    std::vector<std::string> tableRows;
    std::vector<Paragraph> paragraphs;  // never empty after ReadRtf
    bool operator==(const Document&) const = default;

    // The plain text: paragraphs joined with CR LF, objects, kept items and hidden text left out.
    std::string PlainText() const;
};

constexpr int kMaxTabs = 32;
constexpr int kMaxGroupDepth = 200;
// Longer row definitions lose their further control words.
constexpr std::size_t kMaxRowDefinition = 32 * 1024;

// A picture the control can show: the image file's bytes and the size it has on the page
// (twips; 0 when the picture does not say).
struct Picture {
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    std::string bytes;
    int widthTwips = 0;
    int heightTwips = 0;
};

// What an opaque item is, by its bytes.
enum class ItemKind {
    Object,     // an object, picture or shape: shown as its picture or a box
    Note,       // a footnote or endnote group, kept where its reference is
    NoteMark,   // "\chftn": the number of the note beside it
    Field,      // a page number, date or time ("\chpgn", "\chdate", ...) that readers fill in,
                // or a field without a result
    Break,      // a page or column break
    PageGroup,  // a header, footer or page background coming after the text began
};
ItemKind KindOfItem(std::string_view object) noexcept;

// The address a hyperlink field (CharFormat::field) goes to: the instruction's quoted or
// first argument after "HYPERLINK", a "\l" bookmark as "#name"; nullopt for other fields.
std::optional<std::string> FieldHyperlink(std::string_view field);

// True when `data` starts with "{\rtf".
bool IsRtf(std::string_view data) noexcept;
Document ReadRtf(std::string_view data);
// Plain text (UTF-8, else Windows-1252) as a document: a paragraph per line, CR LF, LF or CR
// ending one.
Document PlainTextDocument(std::string_view text);
std::string WriteRtf(const Document& document);

// The right edges of the cells a row definition sets out ("\cellxN": twips from the row's
// left), in order.
std::vector<int> CellEdges(std::string_view rowDefinition);

// What an opaque item (Run::object) shows: the first PNG copy of a picture in it, else the
// first JPEG copy; nullopt when it holds neither (a metafile only, an object without such a
// result, a shape without a picture).
std::optional<Picture> PictureToShow(std::string_view object);

// The UTF-8 text of `bytes` in Windows code page `codePage` (iconv); bytes it cannot convert
// read as Windows-1252, else as Latin-1.
std::string DecodeCodePage(std::string_view bytes, int codePage);
// The Windows code page a font character set stands for (0 for none known).
int CharsetCodePage(int charset) noexcept;

}  // namespace ui::rtf

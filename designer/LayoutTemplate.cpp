/*
 * Reads the tags of a layout template, markers such as "<#T2>", "<#V3=...>" or "<#IMGV1>" that
 * name a column by its number from 1, and either expands them into a record's HTML or uses them to
 * change the column model's settings. ScanTemplate cuts the text into plain text and complete
 * "<...>" tags. ReadTemplateTag tells what each tag names, and ExpandLayoutTemplate or
 * ApplyTagSettings acts on it. The file also lists the picture names a template uses under
 * "images/", and lists and loads the layout styles kept as folders holding Style.qss and,
 * optionally, Style.jpg.
 */
#include "designer/LayoutTemplate.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "designer/ColumnModel.h"
#include "designer/HtmlText.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"

namespace designer {

namespace fs = std::filesystem;

namespace {

// Each byte goes through std::toupper, so ReadTemplateTag finds "#t2" as "#T2"; the copy keeps the
// length, so a position found in it holds in the original too.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The run of digits at `pos`; 0 when there is none or it is too long for a whole number.
int NumberAt(std::string_view s, std::size_t pos)
{
    long long n = 0;
    std::size_t i = pos;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        // Stops before n can overflow: "12" gives 12, while no digits or a value above 2147483647,
        // the largest int, gives 0, which callers treat as no number.
        if (n > 2147483647LL) return 0;
    }
    return i == pos ? 0 : static_cast<int>(n);
}

}  // namespace

TTemplateTag ReadTemplateTag(std::string_view tag)
{
    // Blanks and tabs around the tag go first, then one "<" and one ">", so "<#V3=Bold>" and "
    // #V3=Bold " read alike.
    std::string_view inner = tag;
    while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\t')) inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) inner.remove_suffix(1);
    if (!inner.empty() && inner.front() == '<') inner.remove_prefix(1);
    if (!inner.empty() && inner.back() == '>') inner.remove_suffix(1);
    const std::string upper = Upper(inner);
    TTemplateTag t;
    // The value is everything after the first "=", in the case the author wrote it, and is read
    // whatever the tag is: "<#V3=a=b>" gives "a=b".
    const std::size_t eq = inner.find('=');
    if (eq != std::string_view::npos) t.value = std::string(inner.substr(eq + 1));
    struct Marker {
        const char* text;
        TTemplateTag::TKind kind;
    };
    // The markers are tried in this order, each only where it first occurs, and the first with a
    // number of at least 1 after it wins. "<#t2>" is the heading of column 2; "<#T0>" or "<#Tx>"
    // falls through to the next marker and, with no match, to None.
    for (const Marker& m : {Marker{"#T", TTemplateTag::Header}, Marker{"#V", TTemplateTag::Value},
                            Marker{"#IMGV", TTemplateTag::Image}}) {
        const std::size_t at = upper.find(m.text);
        if (at == std::string::npos) continue;
        const int n = NumberAt(upper, at + std::char_traits<char>::length(m.text));
        if (n < 1) continue;
        t.kind = m.kind;
        t.column = n;
        return t;
    }
    t.kind = TTemplateTag::None;
    return t;
}

namespace {

void ApplyTagSettings(const TTemplateTag& t, TColumnModel& columns)
{
    // Tags with no marker, or for a column past the model's count, change nothing; any other tag's
    // column is at least 1, so i is a valid index.
    if (t.kind == TTemplateTag::None || t.column > columns.ColumnCount()) return;
    const int i = t.column - 1;
    switch (t.kind) {
    case TTemplateTag::Header:
        if (t.value) columns.SetHeading(i, *t.value);
        break;
    case TTemplateTag::Value:
        // A value marker changes an image column only (IsImage); any other column keeps its
        // settings.
        if (!columns.IsImage(i)) break;
        columns.FieldList.SetChecked(i, false);
        if (t.value) {
            columns.ShowDataList.SetChecked(i, false);
            columns.ShowDataList.Put(i, *t.value);
        }
        break;
    case TTemplateTag::Image:
        // An image marker changes only a column that is not yet an image. Without a value, its
        // source becomes the column's own field tag, written through FieldTag so that a key
        // holding "]" stays one tag.
        if (columns.IsImage(i)) break;
        columns.FieldList.SetChecked(i, true);
        columns.PrefixList.SetChecked(i, false);
        columns.PrefixList.Put(i, "100");
        columns.SuffixList.SetChecked(i, false);
        columns.SuffixList.Put(i, "100");
        columns.ShowDataList.SetChecked(i, true);
        columns.ShowDataList.Put(i, t.value ? *t.value : FieldTag(columns.Key(i)));
        break;
    default: break;
    }
}

}  // namespace

namespace {

// The scan all modes share: `tag` gets every complete "<...>" and answers what goes out.
template <class TTag>
std::string ScanTemplate(std::string_view text, TTag tag)
{
    std::string out;
    std::string pending;
    bool open = false;
    for (char c : text) {
        // A "<" inside an open tag turns what was gathered into plain text and starts a new tag,
        // so "a<b<#T1>" keeps "a<b" as text and reads "<#T1>" as the tag; a ">" with no open tag
        // is plain text.
        if (c == '<') {
            if (open) out += pending;
            pending = "<";
            open = true;
        } else if (c == '>' && open) {
            pending += '>';
            out += tag(pending);
            pending.clear();
            open = false;
        } else if (open) {
            pending += c;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ExpandLayoutTemplate(std::string_view text, const TColumnModel& columns, const TTemplateParts& parts)
{
    return ScanTemplate(text, [&](const std::string& tag) -> std::string {
        const TTemplateTag t = ReadTemplateTag(tag);
        // A tag that is no marker stays as written. A marker for a column past the count is
        // dropped, as is a part whose callback is not set. Column numbers become indexes from 0.
        if (t.kind == TTemplateTag::None) return tag;
        if (t.column > columns.ColumnCount()) return {};
        if (t.kind == TTemplateTag::Header) return parts.heading ? parts.heading(t.column - 1) : std::string();
        // Value and image markers both write the column's content.
        return parts.content ? parts.content(t.column - 1) : std::string();
    });
}

std::string ApplyLayoutTemplate(std::string_view text, TTemplateMode mode, TColumnModel& columns,
                                const TTemplateParts& parts)
{
    // Every mode but Settings expands the tags. Settings answers the text with every complete tag
    // removed, marker or not, and changes `columns` marker by marker in text order.
    if (mode != TTemplateMode::Settings) return ExpandLayoutTemplate(text, columns, parts);
    return ScanTemplate(text, [&](const std::string& tag) {
        ApplyTagSettings(ReadTemplateTag(tag), columns);
        return std::string();
    });
}

std::vector<std::string> TemplatePictureNames(std::string_view templateText)
{
    static constexpr std::string_view kFolder = "images/";
    static constexpr std::string_view kOpens = "\"'=( \t\r\n";
    static constexpr std::string_view kEnds = "\"'>) \t\r\n";
    std::vector<std::string> names;
    for (std::size_t at = templateText.find(kFolder); at != std::string_view::npos;
         at = templateText.find(kFolder, at + 1)) {
        // A name counts only where "images/" starts the text or follows a quote, "=", "(" or a
        // blank, so "myimages/a.gif" is skipped.
        if (at > 0 && kOpens.find(templateText[at - 1]) == std::string_view::npos) continue;
        const std::size_t start = at + kFolder.size();
        std::size_t end = templateText.find_first_of(kEnds, start);
        if (end == std::string_view::npos) end = templateText.size();
        const std::string name(templateText.substr(start, end - start));
        if (name.empty() || name.find_first_of("[]<%/\\?#&") != std::string::npos) continue;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> LayoutStyleNames(const std::string& layoutStylesDir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or stepping through the folder ends the listing with what was found so far,
    // so a missing folder gives an empty list. An entry whose kind cannot be read is left out.
    for (fs::directory_iterator it(layoutStylesDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    // Sorted by byte value, so the order never depends on how the file system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<TLayoutStyle> LoadLayoutStyle(const std::string& layoutStylesDir, const std::string& name)
{
    const fs::path folder = fs::path(layoutStylesDir) / name;
    TLayoutStyle style;
    try {
        style.templateText = rtl::ReadFileToString((folder / "Style.qss").string());
    } catch (const std::exception& e) {
        // The design window says the style cannot be loaded; why is for the log.
        rtl::LogLine("reading the layout style " + (folder / "Style.qss").string(), e.what());
        return std::nullopt;
    }
    std::error_code ec;
    // The preview is optional: a missing or non-regular Style.jpg, or an error checking it, leaves
    // previewPath unset.
    if (fs::is_regular_file(folder / "Style.jpg", ec)) style.previewPath = (folder / "Style.jpg").string();
    return style;
}

}  // namespace designer

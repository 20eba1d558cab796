// What an opaque item of rich text is, and the picture it shows: its PNG or JPEG copy,
// found among the "\pict" groups it holds (in a shape's properties, a picture's two copies,
// an object's result), with the size it has on the page; and where a hyperlink field goes.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/RichText.h"
#include "platform/ui/RichTextWords.h"

namespace ui::rtf {

namespace {

using detail::HexValue;
using detail::IsLetter;
using detail::kMaxTwips;
using detail::kNumberLimit;
using rtl::IsDigit;

// One "\pict" group being read: its kind, size words and data.
struct PictGroup {
    int depth = 0;  // the depth of its group
    std::optional<Picture::Kind> kind;
    int picw = 0, pich = 0, goalWidth = 0, goalHeight = 0;
    int scaleX = 100, scaleY = 100;
    std::string data;
    int nibble = -1;  // the first hex digit of a byte not complete yet

    void Word(std::string_view name, int param)
    {
        if (name == "pngblip") kind = Picture::Kind::Png;
        else if (name == "jpegblip") kind = Picture::Kind::Jpeg;
        else if (name == "picw") picw = param;
        else if (name == "pich") pich = param;
        else if (name == "picwgoal") goalWidth = param;
        else if (name == "pichgoal") goalHeight = param;
        else if (name == "picscalex") scaleX = param;
        else if (name == "picscaley") scaleY = param;
    }

    void Hex(char c)
    {
        const int v = HexValue(c);
        if (v < 0) return;
        if (nibble < 0) {
            nibble = v;
            return;
        }
        data += static_cast<char>(nibble * 16 + v);
        nibble = -1;
    }

    // The size on the page: the goal size scaled, else the picture's own pixels at 96 an inch.
    static int Twips(int goal, int pixels, int scale)
    {
        const long long base = goal > 0 ? goal : static_cast<long long>(std::max(pixels, 0)) * 15;
        return static_cast<int>(std::clamp<long long>(base * std::max(scale, 1) / 100, 0, kMaxTwips));
    }

    Picture Result() &&
    {
        return Picture{*kind, std::move(data), Twips(goalWidth, picw, scaleX), Twips(goalHeight, pich, scaleY)};
    }
};

// The control word whose name starts at `i` (after its backslash) and its parameter (0 when
// none); `i` goes past them and the blank that ends them.
std::pair<std::string_view, int> ReadControlWord(std::string_view object, std::size_t& i)
{
    const std::size_t start = i;
    while (i < object.size() && IsLetter(object[i])) ++i;
    const std::string_view name = object.substr(start, i - start);
    bool negative = false;
    if (i + 1 < object.size() && object[i] == '-' && IsDigit(object[i + 1])) {
        negative = true;
        ++i;
    }
    long long value = 0;
    while (i < object.size() && IsDigit(object[i]))
        value = std::min<long long>(value * 10 + (object[i++] - '0'), kNumberLimit);
    if (i < object.size() && object[i] == ' ') ++i;
    return {name, static_cast<int>(negative ? -value : value)};
}

}  // namespace

ItemKind KindOfItem(std::string_view object) noexcept
{
    const auto word = [&](std::string_view w) {
        return object.starts_with(w) && (object.size() == w.size() || !IsLetter(object[w.size()]));
    };
    if (word("\\chftn")) return ItemKind::NoteMark;
    if (word("\\page") || word("\\column")) return ItemKind::Break;
    if (object.starts_with("\\") || word("{\\field")) return ItemKind::Field;
    if (word("{\\footnote") || word("{\\*\\footnote")) return ItemKind::Note;
    for (const std::string_view page : {"{\\header", "{\\headerl", "{\\headerr", "{\\headerf", "{\\footer",
                                        "{\\footerl", "{\\footerr", "{\\footerf", "{\\*\\background"})
        if (word(page)) return ItemKind::PageGroup;
    return ItemKind::Object;
}

namespace {

// Moves `i` past the control word or symbol after a backslash; answers the character an
// escaped one stands for ("\\", "\{", "\}"), else 0.
char SkipControl(std::string_view field, std::size_t& i)
{
    const char n = field[i];
    if (IsLetter(n)) {
        while (i < field.size() && IsLetter(field[i])) ++i;
        if (i < field.size() && field[i] == '-') ++i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
        if (i < field.size() && field[i] == ' ') ++i;
        return 0;
    }
    i = n == '\'' ? std::min(field.size(), i + 3) : i + 1;
    return n == '\\' || n == '{' || n == '}' ? n : 0;
}

// The text of a field's instruction: its groups' text without control words, ignorable
// groups ("{\*\datafield ...}") left out, escaped characters as themselves.
std::string InstructionText(std::string_view field)
{
    const std::size_t start = field.find("\\fldinst");
    if (start == std::string_view::npos) return {};
    std::string text;
    int skipDepth = 0;  // the depth of an ignorable group being passed over (0: none)
    int depth = 0;
    for (std::size_t i = start + 8; i < field.size();) {
        const char c = field[i++];
        if (c == '{') {
            ++depth;
            if (skipDepth == 0 && field.substr(i).starts_with("\\*")) skipDepth = depth;
        } else if (c == '}') {
            if (depth == skipDepth) skipDepth = 0;
            if (--depth < 0) break;  // the instruction's group ended
        } else if (c == '\\' && i < field.size()) {
            const char escaped = SkipControl(field, i);
            if (escaped != 0 && skipDepth == 0) text += escaped;
        } else if (skipDepth == 0 && c != '\r' && c != '\n') {
            text += c;
        }
    }
    return text;
}

// The next argument of a field instruction from `at`: a quoted text or a word.
std::optional<std::string> NextArgument(std::string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '"') {
        const std::size_t end = text.find('"', at + 1);
        std::string arg(text.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        at = end == std::string_view::npos ? text.size() : end + 1;
        return arg;
    }
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string arg(text.substr(at, end - at));
    at = end;
    return arg;
}

}  // namespace

std::optional<std::string> FieldHyperlink(std::string_view field)
{
    const std::string text = InstructionText(field);
    std::size_t at = 0;
    const std::optional<std::string> name = NextArgument(text, at);
    std::string upper = name.value_or("");
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper != "HYPERLINK") return std::nullopt;
    std::string address, bookmark;
    while (const std::optional<std::string> arg = NextArgument(text, at)) {
        if (arg->size() == 2 && arg->front() == '\\') {
            // Switches: "\l" names a bookmark, "\o" a tip and "\t" a target frame.
            const std::optional<std::string> value =
                std::string_view("lotLOT").find(arg->back()) != std::string_view::npos ? NextArgument(text, at) : std::nullopt;
            if ((arg->back() == 'l' || arg->back() == 'L') && value) bookmark = *value;
        } else if (address.empty()) {
            address = *arg;
        }
    }
    if (!bookmark.empty()) address += "#" + bookmark;
    return address;
}

std::optional<Picture> PictureToShow(std::string_view object)
{
    std::optional<Picture> jpeg;
    std::optional<PictGroup> pict;
    int depth = 0;
    std::size_t i = 0;
    const auto inPict = [&] { return pict && depth == pict->depth; };
    while (i < object.size()) {
        const char c = object[i++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (inPict()) {
                if (pict->kind == Picture::Kind::Png && !pict->data.empty()) return std::move(*pict).Result();
                if (pict->kind == Picture::Kind::Jpeg && !pict->data.empty() && !jpeg) jpeg = std::move(*pict).Result();
                pict.reset();
            }
            --depth;
        } else if (c == '\\' && i < object.size() && IsLetter(object[i])) {
            const auto [name, param] = ReadControlWord(object, i);
            if (name == "pict") {
                pict = PictGroup{};
                pict->depth = depth;
            } else if (name == "bin") {
                // Binary data: the picture's own when it is its group's, else passed over.
                const auto n = std::min(static_cast<std::size_t>(std::max(param, 0)), object.size() - i);
                if (inPict()) pict->data.append(object.substr(i, n));
                i += n;
            } else if (inPict()) {
                pict->Word(name, param);
            }
        } else if (c == '\\') {
            // A control symbol; "\'hh" with its two digits, which are no picture data.
            i += i < object.size() && object[i] == '\'' ? 3 : 1;
        } else if (inPict()) {
            pict->Hex(c);
        }
    }
    return jpeg;
}

}  // namespace ui::rtf

/*
 * Keeps an INI file's text as parsed lines in TIniDocument and reads or rewrites only the lines it
 * must, so that Text() gives back every untouched line as it was read. The document is a list of
 * sections: the first has no header and holds the lines before any "[...]", and each other one
 * starts with its header line. Entry lines keep their raw text and the trimmed key. Queries walk
 * every section of a name, compared without regard to case, and decode values as they leave.
 * TIniFile loads the file afresh for each call, and Modify saves through SaveFileAtomically only
 * when the text has changed.
 */
#include "platform/rtl/IniFile.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace rtl {

namespace {

// Parse strips this mark and records that it was there, and Text writes it back.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsQuote(char ch) { return ch == '"' || ch == '\''; }

// A value as the reader gives it back: trimmed, one pair of matching quotes removed.
std::string DecodeValue(std::string_view raw)
{
    // Example: `  "a b " ` trims to `"a b "` and returns `a b `, while `"x'` or a lone `"` stays
    // as it is.
    std::string value = Trim(raw);
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A value as it must be written so that DecodeValue gives it back unchanged.
std::string EncodeValue(std::string_view value)
{
    // A value with a byte at or below the space at either end, or one already wrapped in matching
    // quotes, gets an extra pair of double quotes that DecodeValue then removes: `'x'` is written
    // as `"'x'"` and reads back as `'x'`.
    const bool blankAtEnd = !value.empty() && (static_cast<unsigned char>(value.front()) <= ' ' ||
                                               static_cast<unsigned char>(value.back()) <= ' ');
    const bool looksQuoted = value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
    if (blankAtEnd || looksQuoted) return "\"" + std::string(value) + "\"";
    return std::string(value);
}

std::string_view EntryValueText(std::string_view line) { return line.substr(line.find('=') + 1); }

// A linear search per name, which keeps the first spelling and the file order.
void AddUnique(std::vector<std::string>& names, const std::string& name)
{
    const bool known = std::any_of(names.begin(), names.end(),
                                   [&](const std::string& n) { return SameText(n, name); });
    if (!known) names.push_back(name);
}

std::string CheckedSectionName(std::string_view section)
{
    if (ini::HasLineBreak(section)) {
        throw EIniFileException("Section name \"" + std::string(section) + "\" holds a line break");
    }
    return Trim(section);
}

// Each rejected form would read back as something else: a leading "[" as a header, ";" or "#" as a
// comment, and an "=" would move the split between key and value.
std::string CheckedKey(std::string_view key)
{
    std::string name = Trim(key);
    if (name.empty() || ini::HasLineBreak(name) || name.find('=') != std::string::npos || name.front() == '[' ||
        name.front() == ';' || name.front() == '#') {
        throw EIniFileException("Invalid key name \"" + std::string(key) + "\"");
    }
    return name;
}

void AssignStrings(TStrings& strings, const std::vector<std::string>& items)
{
    // The scope runs EndUpdate even when Clear or Add throws.
    auto update = MakeScope(strings, &TStrings::BeginUpdate, &TStrings::EndUpdate);
    strings.Clear();
    for (const auto& item : items) strings.Add(item);
}

}  // namespace

// ---- TIniDocument --------------------------------------------------------------------------

void TIniDocument::Parse(std::string_view text)
{
    // Resets to the one headerless section that collects the lines before the first header.
    sections_.assign(1, Section{});
    byteOrderMark_ = text.starts_with(kByteOrderMark);
    if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
    const std::size_t firstBreak = text.find_first_of("\r\n");
    // Only the first break decides: CR LF there keeps CR LF, and anything else, a lone CR
    // included, gives LF on writing.
    lineBreak_ = (firstBreak != std::string_view::npos && text.substr(firstBreak, 2) == "\r\n") ? "\r\n" : "\n";

    std::size_t pos = 0;
    while (pos < text.size()) {
        // A CR LF is skipped as one break, and text that ends with a break adds no empty last
        // line: "a\n\nb" gives "a", "" and "b".
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view raw = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) pos += text.substr(pos, 2) == "\r\n" ? 2 : 1;

        Line line{std::string(raw), {}, false};
        const std::string trimmed = Trim(raw);
        // The name ends at the last "]", so "[a]b]" names "a]b" and "[]" names the empty section;
        // the header line becomes the section's first line.
        const std::size_t close = trimmed.rfind(']');
        if (!trimmed.empty() && trimmed.front() == '[' && close != std::string::npos) {
            sections_.push_back(Section{Trim(std::string_view(trimmed).substr(1, close - 1)), true, {line}});
            continue;
        }
        const std::size_t eq = trimmed.find('=');
        // Comments and lines with nothing before "=" stay in the section as plain lines and are
        // never entries.
        if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#' && eq != std::string::npos) {
            line.key = Trim(std::string_view(trimmed).substr(0, eq));
            line.entry = !line.key.empty();
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

std::string TIniDocument::Text() const
{
    std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const auto& section : sections_) {
        for (const auto& line : section.lines) {
            // Every line, the last one included, is followed by the break, so a file without a
            // final break gains one when it is written.
            text += line.text;
            text += lineBreak_;
        }
    }
    return text;
}

// The pointers point into sections_, and any push_back on sections_ can leave them dangling.
std::vector<TIniDocument::Section*> TIniDocument::Find(std::string_view section)
{
    std::vector<Section*> found;
    for (auto& s : sections_) {
        if (s.hasHeader && SameText(s.name, section)) found.push_back(&s);
    }
    return found;
}

std::vector<const TIniDocument::Section*> TIniDocument::Find(std::string_view section) const
{
    std::vector<const Section*> found;
    for (const auto& s : sections_) {
        if (s.hasHeader && SameText(s.name, section)) found.push_back(&s);
    }
    return found;
}

std::vector<std::string> TIniDocument::Sections() const
{
    std::vector<std::string> names;
    for (const auto& s : sections_) {
        if (s.hasHeader) AddUnique(names, s.name);
    }
    return names;
}

bool TIniDocument::SectionExists(std::string_view section) const { return !Find(Trim(section)).empty(); }

template <class Visit>
void TIniDocument::ForEachFirstEntry(std::string_view section, Visit&& visit) const
{
    // The keys seen so far, upper-cased: one look-up per line keeps a long section linear.
    std::unordered_set<std::string> seen;
    // One seen set across all same-named sections makes the earliest entry of a key win over later
    // sections.
    for (const Section* s : Find(Trim(section))) {
        for (const auto& line : s->lines) {
            if (line.entry && seen.insert(UpperCase(line.key)).second) visit(line);
        }
    }
}

std::vector<std::string> TIniDocument::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    ForEachFirstEntry(section, [&](const Line& line) { keys.push_back(line.key); });
    return keys;
}

std::vector<std::string> TIniDocument::SectionValues(std::string_view section) const
{
    std::vector<std::string> lines;
    ForEachFirstEntry(section, [&](const Line& line) {
        // The key keeps the spelling of its first line, and the value is decoded as Value decodes
        // it.
        lines.push_back(line.key + "=" + DecodeValue(EntryValueText(line.text)));
    });
    return lines;
}

std::optional<std::string> TIniDocument::Value(std::string_view section, std::string_view key) const
{
    const std::string name = Trim(key);
    for (const Section* s : Find(Trim(section))) {
        for (const auto& line : s->lines) {
            if (line.entry && SameText(line.key, name)) return DecodeValue(EntryValueText(line.text));
        }
    }
    return std::nullopt;
}

void TIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    // Every check comes before the first change, so a throw leaves the document as it was.
    const std::string sectionName = CheckedSectionName(section);
    const std::string name = CheckedKey(key);
    if (ini::HasLineBreak(value)) {
        throw EIniFileException("The value of \"" + name + "\" holds a line break");
    }
    const std::string encoded = EncodeValue(value);

    std::vector<Section*> found = Find(sectionName);
    for (Section* s : found) {
        for (auto& line : s->lines) {
            if (line.entry && SameText(line.key, name)) {
                // Only the first matching line is rewritten; later duplicates stay, and readers
                // ignore them. The key keeps its old spelling.
                line.text = line.key + "=" + encoded;
                return;
            }
        }
    }
    if (found.empty()) {
        AddSection(sectionName);
        // Searched again because AddSection's push_back may have moved the sections.
        found = Find(sectionName);
    }
    auto& lines = found.front()->lines;
    // After the section's last entry, so that comments and blank lines before the next
    // section stay where they are.
    auto after = lines.begin() + 1;
    for (auto it = lines.begin() + 1; it != lines.end(); ++it) {
        if (it->entry) after = it + 1;
    }
    lines.insert(after, Line{name + "=" + encoded, name, true});
}

void TIniDocument::ReplaceSection(std::string_view section, const TIniEntries& entries, std::size_t* failed)
{
    const std::string sectionName = CheckedSectionName(section);
    // Built apart from sections_, so the document stays untouched until every entry has passed its
    // checks.
    Section replaced{sectionName, true, {Line{"[" + sectionName + "]", {}, false}}};
    // Where each key's line is, by upper-cased key: a key given again changes that line, as
    // SetValue does, without searching the section.
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [key, value] = entries[i];
        // Set before the checks, so on a throw it indexes the entry that failed.
        if (failed != nullptr) *failed = i;
        const std::string name = CheckedKey(key);
        if (ini::HasLineBreak(value)) throw EIniFileException("The value of \"" + name + "\" holds a line break");
        const auto [known, added] = at.emplace(UpperCase(name), replaced.lines.size());
        if (added)
            replaced.lines.push_back(Line{name + "=" + EncodeValue(value), name, true});
        else
            replaced.lines[known->second].text = replaced.lines[known->second].key + "=" + EncodeValue(value);
    }
    // The section moves to the end of the file, and comments that stood inside it are dropped.
    EraseSection(sectionName);
    sections_.push_back(std::move(replaced));
}

void TIniDocument::AddSection(std::string_view section)
{
    const std::string sectionName = CheckedSectionName(section);
    // An existing section, even a headerless empty-named one never matches Find, is left as it is.
    if (!Find(sectionName).empty()) return;
    sections_.push_back(Section{sectionName, true, {Line{"[" + sectionName + "]", {}, false}}});
}

bool TIniDocument::EraseSection(std::string_view section)
{
    const std::string sectionName = Trim(section);
    // The headerless first section is never removed, since it has no header.
    const auto removed = std::erase_if(
        sections_, [&](const Section& s) { return s.hasHeader && SameText(s.name, sectionName); });
    return removed > 0;
}

bool TIniDocument::DeleteKey(std::string_view section, std::string_view key)
{
    const std::string name = Trim(key);
    bool removed = false;
    for (Section* s : Find(Trim(section))) {
        // Removes every entry of that key in every section of that name, not only the first.
        removed |= std::erase_if(s->lines, [&](const Line& l) { return l.entry && SameText(l.key, name); }) > 0;
    }
    return removed;
}

// ---- Shared helpers -------------------------------------------------------------------------

std::optional<TIniDocument> ini::LoadFile(const std::string& path)
{
    // A folder in the file's place is no missing file: reading it fails, and says why.
    if (!FileExists(path) && !DirectoryExists(path)) return TIniDocument{};
    try {
        // Parsing never throws, so what is caught comes from reading the file.
        return TIniDocument(ReadFileToString(path));
    } catch (const Exception& e) {
        // Readers take nothing for an empty document; without this line the settings would
        // read as unset with no trace of why.
        LogLine("reading the settings file " + path, e.Message());
        return std::nullopt;
    }
}

bool ini::HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// ---- TCustomIniFile ------------------------------------------------------------------------

int TCustomIniFile::ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const
{
    // A missing key reads as "", and StrToIntDef turns that into defaultValue.
    return StrToIntDef(ReadString(section, ident, ""), defaultValue);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) const
{
    // Any non-zero integer reads as true; text that is no integer gives the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

std::vector<std::string> TCustomIniFile::ReadSectionValues(std::string_view section) const
{
    std::vector<std::string> lines;
    // One ReadString per key; TIniFile overrides this so that its file is loaded once.
    for (const auto& key : ReadSection(section)) lines.push_back(key + "=" + ReadString(section, key, ""));
    return lines;
}

void TCustomIniFile::ReadSection(std::string_view section, TStrings& strings) const
{
    AssignStrings(strings, ReadSection(section));
}

void TCustomIniFile::ReadSections(TStrings& strings) const { AssignStrings(strings, ReadSections()); }

void TCustomIniFile::ReadSectionValues(std::string_view section, TStrings& strings) const
{
    AssignStrings(strings, ReadSectionValues(section));
}

// ---- TIniFile ------------------------------------------------------------------------------

TIniFile::TIniFile(std::string fileName)
    : TCustomIniFile(!fileName.empty() && fileName.find('/') == std::string::npos ? ConfigDir() + fileName
                                                                                   : std::move(fileName))
{
}

TIniDocument TIniFile::Load() const
{
    // With an empty name every read answers from an empty document, and so with its defaults.
    if (FileName().empty()) return TIniDocument{};
    // An unreadable file, already logged by LoadFile, reads as empty.
    return ini::LoadFile(FileName()).value_or(TIniDocument{});
}

template <class Change>
void TIniFile::Modify(Change&& change)
{
    const std::string failure = "Unable to write to " + FileName();
    if (FileName().empty()) throw EIniFileException(failure);
    std::optional<TIniDocument> doc = ini::LoadFile(FileName());
    // No document means a file that exists but could not be read; writing would overwrite it, so
    // the change is refused.
    if (!doc) throw EIniFileException(failure);
    const std::string before = doc->Text();
    change(*doc);
    const std::string after = doc->Text();
    // An unchanged text is not saved, for instance after writing the value already there or
    // deleting a missing key, so a missing file is not created either.
    if (after == before) return;
    try {
        SaveFileAtomically(FileName(), after);
    } catch (const Exception& e) {
        // The save's own reason (a full disk, a folder in the way) is what the user can act on.
        throw EIniFileException(failure + ": " + e.Message());
    }
}

// A throw from `change` leaves Modify before anything is saved.
void TIniFile::Update(const std::function<void(TIniDocument&)>& change) { Modify(change); }

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view defaultValue) const
{
    return Load().Value(section, ident).value_or(std::string(defaultValue));
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    Modify([&](TIniDocument& doc) { doc.SetValue(section, ident, value); });
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const { return Load().Keys(section); }

std::vector<std::string> TIniFile::ReadSections() const { return Load().Sections(); }

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const
{
    return Load().SectionValues(section);
}

void TIniFile::EraseSection(std::string_view section)
{
    Modify([&](TIniDocument& doc) { doc.EraseSection(section); });
}

void TIniFile::ReplaceSection(std::string_view section, const TIniEntries& entries)
{
    Modify([&](TIniDocument& doc) { doc.ReplaceSection(section, entries); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    Modify([&](TIniDocument& doc) { doc.DeleteKey(section, ident); });
}

bool TIniFile::SectionExists(std::string_view section) const { return Load().SectionExists(section); }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    // A key with an empty value still exists.
    return Load().Value(section, ident).has_value();
}

}  // namespace rtl

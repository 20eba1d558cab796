/*
 * Keeps a tree of keys and typed values in one INI document, with one section per key path and a
 * key's values as that section's entries. TRegistry holds only a file name and the open key path.
 * Each of its methods loads the file afresh and resolves names against the open key, and each
 * change is saved straight away through Save, so objects over the same file see each other's
 * writes. Paths are split, trimmed, compared with SameText and respelled by Canonical to match the
 * file. TRegIniFile builds a new TRegistry for each call, opening the path of its root key plus a
 * section, while its ReplaceSection edits the document itself so that erasing and refilling reach
 * the file in one save.
 */
#include "platform/rtl/Registry.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Log.h"

#include <algorithm>
#include <optional>

namespace rtl {

namespace {

// Separates the names of a key path; a leading one makes Resolve start from the root instead of
// the open key.
constexpr char kDelimiter = '\\';

// The names of a key path. Names are trimmed (the file trims a section name, so blanks at
// the ends of a name could not be kept for the first and last name of a path); empty names
// are left out.
std::vector<std::string> SplitPath(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // Running while pos equals the size still reads the last name, even an empty one; end is then
    // the size, pos passes it and the loop stops. Example: a blank, a, two delimiters, b and a
    // final delimiter give {"a", "b"}, and "" gives an empty list.
    while (pos <= path.size()) {
        // find answers npos when no delimiter follows, so the end is clamped to the size.
        const std::size_t end = std::min(path.find(kDelimiter, pos), path.size());
        std::string name = Trim(path.substr(pos, end - pos));
        if (!name.empty()) parts.push_back(std::move(name));
        pos = end + 1;
    }
    return parts;
}

std::string JoinPath(const std::vector<std::string>& parts)
{
    // No names give the root path "". Empty names are not skipped here, but SplitPath never
    // produces one.
    std::string path;
    for (const auto& part : parts) {
        if (!path.empty()) path += kDelimiter;
        path += part;
    }
    return path;
}

// The path of a section as a key path: names trimmed, empty ones left out.
std::string KeyPathOf(std::string_view section) { return JoinPath(SplitPath(section)); }

// True when `section` (as a key path) is `key` itself or a key below it; `key` is a key path.
bool IsAtOrBelow(std::string_view section, std::string_view key)
{
    // The empty key is the root, so every section is at or below it.
    if (key.empty()) return true;
    const std::string path = KeyPathOf(section);
    // The prefix is compared ignoring case but must end at a name boundary: with key "Software\A",
    // the sections "software\a" and "SOFTWARE\A\x" match, while "Software\Ab" fails on the
    // character after the prefix.
    if (path.size() < key.size() || !SameText(path.substr(0, key.size()), key)) return false;
    return path.size() == key.size() || path[key.size()] == kDelimiter;
}

bool KeyExistsIn(const TIniDocument& doc, std::string_view path)
{
    // The root exists even in an empty document; any other key exists through its own section or
    // any section below it.
    if (path.empty()) return true;
    const auto sections = doc.Sections();
    return std::any_of(sections.begin(), sections.end(),
                       [&](const std::string& s) { return IsAtOrBelow(s, path); });
}

// `path` with each name spelled as the file already spells it, so that a key keeps the
// spelling it was created with.
std::string Canonical(const TIniDocument& doc, std::string_view path)
{
    std::vector<std::string> parts = SplitPath(path);
    std::vector<std::vector<std::string>> known;
    for (const auto& s : doc.Sections()) known.push_back(SplitPath(s));
    // For each name in turn, takes the spelling of the first section whose names up to that one
    // match the path ignoring case; a name with no such section keeps the caller's spelling.
    // Example: with section "Software\GWTips", "SOFTWARE\gwtips\New" becomes
    // "Software\GWTips\New".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (const auto& k : known) {
            // k.size() > i keeps k[i] in range; std::equal then checks the i names before it,
            // which are already respelled.
            if (k.size() > i && SameText(k[i], parts[i]) &&
                std::equal(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i), k.begin(),
                           [](const std::string& a, const std::string& b) { return SameText(a, b); })) {
                parts[i] = k[i];
                break;
            }
        }
    }
    return JoinPath(parts);
}

// LoadFile's empty optional becomes an empty document, so reads of a file that could not be loaded
// see no keys and no values.
TIniDocument LoadForReading(const std::string& path) { return ini::LoadFile(path).value_or(TIniDocument{}); }

// The section that holds the values of key `path`: the first whose key path it is, else one
// of that name.
std::string SectionOf(const TIniDocument& doc, const std::string& path)
{
    // Answers the section's own text, which may differ from the key path in case, blanks or
    // doubled delimiters, so value lookups find its entries.
    for (const auto& s : doc.Sections())
        if (SameText(KeyPathOf(s), path)) return s;
    return path;
}

bool Save(const std::string& path, const TIniDocument& doc)
{
    // An Exception from writing is logged and turned into false, so each caller either answers
    // false or raises its own ERegistryException.
    try {
        SaveFileAtomically(path, doc.Text());
        return true;
    } catch (const Exception& e) {
        LogLine("writing the settings file " + path, e.Message());
        return false;
    }
}

[[noreturn]] void InvalidDataType(std::string_view name)
{
    // Raised when a value's text does not fit the type being read, and by ReadInteger also when
    // the value is missing.
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

// The bytes a binary value's hexadecimal text stands for; nothing for other text.
std::optional<std::string> HexToBytes(std::string_view text)
{
    // Maps one hexadecimal digit of either case to 0 to 15, anything else to -1.
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // An odd count cannot pair into bytes; empty text passes and stands for zero bytes.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Example: "63" gives 6 * 16 + 3 = 99, the byte 0x63.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

// ---- TRegistry -----------------------------------------------------------------------------

TRegistry::TRegistry() : fileName_(ConfigDir() + "registry.ini") {}

TRegistry::TRegistry(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TRegistry::Resolve(std::string_view key) const
{
    std::vector<std::string> parts;
    // A key starting with the delimiter is resolved from the root, any other from the open key.
    // Example: with "Software" open, "GWTips\X" resolves to "Software\GWTips\X" and "\Other" to
    // "Other". A blank before the first delimiter makes the key relative.
    if (!key.starts_with(kDelimiter)) parts = SplitPath(currentPath_);
    for (auto& part : SplitPath(key)) parts.push_back(std::move(part));
    return JoinPath(parts);
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    // A path with a line break could not be a section name, so it is refused before the file is
    // read.
    if (ini::HasLineBreak(key)) return false;
    const std::string path = Resolve(key);
    std::optional<TIniDocument> doc = ini::LoadFile(fileName_);
    const TIniDocument& known = doc ? *doc : TIniDocument{};
    if (KeyExistsIn(known, path)) {
        // An existing key opens under the file's spelling of its names, not the caller's.
        currentPath_ = Canonical(known, path);
        return true;
    }
    // Creating needs a loaded document to add the section to and save.
    if (!canCreate || !doc) return false;
    const std::string created = Canonical(*doc, path);
    doc->AddSection(created);
    // currentPath_ moves only once the new section is saved, so a failed save leaves the open key
    // as it was.
    if (!Save(fileName_, *doc)) return false;
    currentPath_ = created;
    return true;
}

void TRegistry::CloseKey() { currentPath_.clear(); }

bool TRegistry::KeyExists(std::string_view key) const
{
    return !ini::HasLineBreak(key) && KeyExistsIn(LoadForReading(fileName_), Resolve(key));
}

bool TRegistry::DeleteKey(std::string_view key)
{
    if (ini::HasLineBreak(key)) return false;
    const std::string path = Resolve(key);
    // The root cannot be deleted.
    if (path.empty()) return false;
    std::optional<TIniDocument> doc = ini::LoadFile(fileName_);
    if (!doc) return false;
    bool removed = false;
    for (const auto& section : doc->Sections()) {
        // Erases the key's own section and every section below it; removed stays false only when
        // none existed.
        if (IsAtOrBelow(section, path)) removed |= doc->EraseSection(section);
    }
    // On a failed save the file and the open key stay as they were.
    if (!removed || !Save(fileName_, *doc)) return false;
    // The open key is closed when it was the deleted key or below it.
    if (IsAtOrBelow(currentPath_, path)) CloseKey();
    return true;
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    std::vector<std::string> names;
    // The name count of the open key; in a deeper section, the name at this position is the child
    // directly below it.
    const std::size_t depth = SplitPath(currentPath_).size();
    for (const auto& section : LoadForReading(fileName_).Sections()) {
        if (!IsAtOrBelow(section, currentPath_)) continue;
        const std::vector<std::string> parts = SplitPath(section);
        // A section with no more names than the open key is the key itself.
        if (parts.size() <= depth) continue;
        const std::string& name = parts[depth];
        // Children are compared ignoring case, and the first spelling in file order is kept.
        // Example: with "Software" open, sections "Software\A", "Software\a\B" and "Software\C"
        // give {"A", "C"}.
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); })) {
            names.push_back(name);
        }
    }
    return names;
}

bool TRegistry::ValueExists(std::string_view name) const
{
    const TIniDocument doc = LoadForReading(fileName_);
    return doc.Value(SectionOf(doc, currentPath_), name).has_value();
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    const TIniDocument doc = LoadForReading(fileName_);
    return doc.Keys(SectionOf(doc, currentPath_));
}

std::vector<std::string> TRegistry::GetValues() const
{
    const TIniDocument doc = LoadForReading(fileName_);
    return doc.SectionValues(SectionOf(doc, currentPath_));
}

bool TRegistry::DeleteValue(std::string_view name)
{
    std::optional<TIniDocument> doc = ini::LoadFile(fileName_);
    // False when the file could not be loaded or the open key has no such value; nothing is saved
    // then.
    if (!doc || !doc->DeleteKey(SectionOf(*doc, currentPath_), name)) return false;
    return Save(fileName_, *doc);
}

// Any nonzero integer reads as true; a missing or non-integer value raises as ReadInteger does.
bool TRegistry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

int TRegistry::ReadInteger(std::string_view name) const
{
    const TIniDocument doc = LoadForReading(fileName_);
    const std::optional<std::string> text = doc.Value(SectionOf(doc, currentPath_), name);
    int value = 0;
    // Both a missing value and text TryStrToInt rejects raise, so zero is answered only for a
    // stored zero.
    if (!text || !TryStrToInt(*text, value)) InvalidDataType(name);
    return value;
}

void TRegistry::WriteInteger(std::string_view name, int value) { WriteString(name, IntToStr(value)); }

std::string TRegistry::ReadString(std::string_view name) const
{
    const TIniDocument doc = LoadForReading(fileName_);
    return doc.Value(SectionOf(doc, currentPath_), name).value_or("");
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    const auto failed = [&] { return ERegistryException("Failed to set data for '" + std::string(name) + "'"); };
    std::optional<TIniDocument> doc = ini::LoadFile(fileName_);
    // A file that could not be loaded is not overwritten.
    if (!doc) throw failed();
    try {
        doc->SetValue(SectionOf(*doc, currentPath_), name, value);
    } catch (const EIniFileException&) {
        throw failed();
    }
    if (!Save(fileName_, *doc)) throw failed();
}

int TRegistry::GetDataSize(std::string_view name) const
{
    const TIniDocument doc = LoadForReading(fileName_);
    const std::optional<std::string> text = doc.Value(SectionOf(doc, currentPath_), name);
    // A missing value answers -1 instead of raising; an empty value answers 0.
    if (!text) return -1;
    const std::optional<std::string> bytes = HexToBytes(*text);
    if (!bytes) InvalidDataType(name);
    return static_cast<int>(bytes->size());
}

int TRegistry::ReadBinaryData(std::string_view name, void* buffer, int size) const
{
    const TIniDocument doc = LoadForReading(fileName_);
    const std::optional<std::string> text = doc.Value(SectionOf(doc, currentPath_), name);
    if (!text) return 0;
    const std::optional<std::string> bytes = HexToBytes(*text);
    if (!bytes) InvalidDataType(name);
    // A negative size copies nothing, any other at most the value's byte count. Example: "630D0A"
    // with size 2 copies 0x63 and 0x0D and answers 2.
    const int count = std::min(std::max(size, 0), static_cast<int>(bytes->size()));
    if (count > 0) std::copy_n(bytes->data(), count, static_cast<char*>(buffer));
    return count;
}

void TRegistry::WriteBinaryData(std::string_view name, const void* buffer, int size)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // Each byte becomes two digits, high half first, so 0x0A is written "0A"; a size of zero or
    // less writes an empty value.
    for (int i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    WriteString(name, text);
}

// ---- TRegIniFile ---------------------------------------------------------------------------

TRegIniFile::TRegIniFile(std::string rootKey) : TRegIniFile(std::move(rootKey), TRegistry().FileName()) {}

TRegIniFile::TRegIniFile(std::string rootKey, std::string registryFile)
    : TCustomIniFile(std::move(rootKey)), registryFile_(std::move(registryFile))
{
}

std::string TRegIniFile::SectionPath(std::string_view section) const
{
    // The leading delimiter makes the path absolute, so no open key can shift it. Example: root
    // "SQL Generator Global" with section "Fonts" gives "\SQL Generator Global\Fonts".
    std::string path = "\\" + FileName();
    if (!section.empty()) path += "\\" + std::string(section);
    return path;
}

std::string TRegIniFile::ReadString(std::string_view section, std::string_view ident,
                                    std::string_view defaultValue) const
{
    TRegistry reg(registryFile_);
    // Opens without creating, so a read never adds a key; a missing key or value answers the
    // default.
    if (!reg.OpenKey(SectionPath(section), false) || !reg.ValueExists(ident)) return std::string(defaultValue);
    return reg.ReadString(ident);
}

void TRegIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    TRegistry reg(registryFile_);
    // Opening with creation adds the section's key when missing and saves it before the value is
    // written.
    if (!reg.OpenKey(SectionPath(section), true)) {
        throw ERegistryException("Failed to set data for '" + std::string(ident) + "'");
    }
    reg.WriteString(ident, value);
}

std::vector<std::string> TRegIniFile::ReadSection(std::string_view section) const
{
    TRegistry reg(registryFile_);
    if (!reg.OpenKey(SectionPath(section), false)) return {};
    return reg.GetValueNames();
}

std::vector<std::string> TRegIniFile::ReadSectionValues(std::string_view section) const
{
    TRegistry reg(registryFile_);
    if (!reg.OpenKey(SectionPath(section), false)) return {};
    return reg.GetValues();
}

std::vector<std::string> TRegIniFile::ReadSections() const
{
    TRegistry reg(registryFile_);
    // The empty section opens the root key itself.
    if (!reg.OpenKey(SectionPath({}), false)) return {};
    return reg.GetKeyNames();
}

void TRegIniFile::EraseSection(std::string_view section)
{
    TRegistry reg(registryFile_);
    // The result is ignored, so erasing a missing section does nothing.
    reg.DeleteKey(SectionPath(section));
}

void TRegIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    TRegistry reg(registryFile_);
    if (reg.OpenKey(SectionPath(section), false)) reg.DeleteValue(ident);
}

void TRegIniFile::ReplaceSection(std::string_view section, const TIniEntries& entries)
{
    const auto failed = [](std::string_view name) {
        return ERegistryException("Failed to set data for '" + std::string(name) + "'");
    };
    // Works on the document directly, so erasing the old key and writing the new one reach the
    // file in one save; any failure before Save leaves the file unchanged.
    std::optional<TIniDocument> doc = ini::LoadFile(registryFile_);
    if (!doc || ini::HasLineBreak(section)) throw failed(section);
    const std::string path = KeyPathOf(SectionPath(section));
    // Computed before the erase, so the replacement keeps the spelling the key already had.
    const std::string kept = Canonical(*doc, path);
    for (const auto& name : doc->Sections()) {
        // Keys below the section are erased too.
        if (IsAtOrBelow(name, path)) doc->EraseSection(name);
    }
    std::size_t bad = 0;
    try {
        doc->ReplaceSection(kept, entries, &bad);
    } catch (const EIniFileException&) {
        // ReplaceSection reports in bad the index of the entry it could not hold; an index past
        // the entries names the section instead.
        throw failed(bad < entries.size() ? entries[bad].first : std::string(section));
    }
    if (!Save(registryFile_, *doc)) throw failed(section);
}

bool TRegIniFile::SectionExists(std::string_view section) const
{
    // True also when only keys below the section exist.
    return TRegistry(registryFile_).KeyExists(SectionPath(section));
}

bool TRegIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    TRegistry reg(registryFile_);
    return reg.OpenKey(SectionPath(section), false) && reg.ValueExists(ident);
}

}  // namespace rtl

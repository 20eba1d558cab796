// The grid's column settings kept between runs in an INI file or the per-user registry.

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "gkshared/GridRoutines.h"
#include "grid/PublishedDBGrid.h"
#include "gkshared/StringRoutines.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace grid {

using namespace gkshared;

namespace {

// Texts shown by SettingsWarning when a save or load cannot start.
constexpr const char* kNoFileName = "FileName required when saving to registry";
constexpr const char* kNoDirectory = "Directory does not exist";
constexpr const char* kNoDelimiter = "Key delimiter required";
constexpr const char* kDelimiterNotFound = "Key Delimiter Not Found";

// A delimiter inside a free text would split it when read back: each becomes a blank.
std::string WithoutDelimiter(std::string text, const std::string& delimiter)
{
    // The search goes on from the replaced position, and the replacement is one blank however long
    // the delimiter is: "A;;B" with ";;" becomes "A B". Callers reject an empty delimiter before
    // any call.
    for (std::size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, at))
        text.replace(at, delimiter.size(), " ");
    return text;
}

std::unique_ptr<rtl::TCustomIniFile> OpenSettings(const TgkIniAttributes& attributes)
{
    // The same effective file name serves as the registry key or as the INI file's path.
    if (attributes.SaveToRegistry()) return std::make_unique<rtl::TRegIniFile>(attributes.EffectiveFileName());
    return std::make_unique<rtl::TIniFile>(attributes.EffectiveFileName());
}

bool FolderMissing(const TgkIniAttributes& attributes)
{
    // The registry has no folder to check. A bare file name with no path counts as present.
    if (attributes.SaveToRegistry()) return false;
    const std::string folder = rtl::ExtractFilePath(attributes.EffectiveFileName());
    return !folder.empty() && !rtl::DirectoryExists(folder);
}

// The text before the first tab, or the whole entry when it has none.
std::string FieldNameOf(const std::string& entry) { return entry.substr(0, entry.find('\t')); }

}  // namespace

bool TgkDBGrid::IsDestroying() const
{
    return destroying_ || ComponentState().Contains(classes::csDestroying);
}

void TgkDBGrid::SettingsWarning(const std::string& text, bool silentWhileDestroying) const
{
    // Warnings during destruction are dropped, so closing a form with a bad setting raises no
    // dialog.
    if (silentWhileDestroying && IsDestroying()) return;
    ui::MessageDlg(text, ui::mtWarning, {ui::mbOK});
}

void TgkDBGrid::SaveSettingsOnce() noexcept
{
    // The flag is set before saving, so a save that fails is not retried. Every exception is
    // logged and kept inside, as noexcept requires.
    if (settingsSaved_ || !iniAttributes_->Enabled()) return;
    settingsSaved_ = true;
    try {
        SaveToIniFile();
    } catch (...) {
        rtl::LogCurrentException("TgkDBGrid settings save");
    }
}

// One entry per column: width, title and a read-only flag T or F, joined by the delimiter. Field
// "Price" with width 10 and label "Unit price" gives Price = "10;Unit price;F" for ";". From
// Selected, tab parts 1 to 3 are used (with F when the flag is missing), plus part 4 when present.
rtl::TIniEntries TgkDBGrid::SettingsEntries(const std::string& delimiter)
{
    rtl::TIniEntries entries;
    if (UseTFields()) {
        for (int i = 0; i < DataLink().FieldCount(); ++i) {
            const db::TField* field = DataLink().GetMappedField(i);
            // Unmapped fields are skipped, so no entry is written for them.
            if (field == nullptr) continue;
            const bool readOnly = field->ReadOnly() || ColumnReadOnly(i);
            entries.emplace_back(field->FieldName(), std::to_string(field->DisplayWidth()) + delimiter +
                                                         WithoutDelimiter(field->DisplayLabel(), delimiter) +
                                                         delimiter + (readOnly ? "T" : "F"));
        }
        return entries;
    }
    for (int i = 0; i < Selected()->Count(); ++i) {
        const std::vector<std::string> parts = gkSplitTabs(Selected()->Strings(i));
        const auto part = [&parts](std::size_t n) { return n < parts.size() ? parts[n] : std::string(); };
        std::string value = part(1) + delimiter + WithoutDelimiter(part(2), delimiter) + delimiter +
                            (parts.size() >= 4 ? parts[3] : std::string("F"));
        if (!part(4).empty()) value += delimiter + WithoutDelimiter(part(4), delimiter);
        entries.emplace_back(parts[0], value);
    }
    return entries;
}

void TgkDBGrid::SaveToIniFile()
{
    const TgkIniAttributes& attributes = *iniAttributes_;
    if (gkIsDesigning(this)) return;
    if (attributes.SaveToRegistry() && attributes.EffectiveFileName().empty()) {
        SettingsWarning(kNoFileName, true);
        return;
    }
    if (FolderMissing(attributes)) {
        SettingsWarning(kNoDirectory, true);
        return;
    }
    if (attributes.Delimiter().empty()) {
        SettingsWarning(kNoDelimiter, false);
        return;
    }
    const rtl::TIniEntries entries = SettingsEntries(attributes.Delimiter());
    // With no columns the stored section is left as it was.
    if (entries.empty()) return;
    try {
        // The whole section is replaced, so columns gone from the grid disappear from the store.
        OpenSettings(attributes)->ReplaceSection(attributes.EffectiveSectionName(), entries);
    } catch (const rtl::Exception& e) {
        rtl::LogLine("TgkDBGrid::SaveToIniFile", e.Message());
        SettingsWarning(e.Message(), false);
    }
}

void TgkDBGrid::LoadFromIniFile()
{
    const TgkIniAttributes& attributes = *iniAttributes_;
    if (gkIsDesigning(this)) return;
    // The list as it stands before loading is kept in designSelected_, even when a check below
    // stops the load.
    designSelected_.Assign(*Selected());
    if (attributes.SaveToRegistry() && attributes.EffectiveFileName().empty()) {
        SettingsWarning(kNoFileName, false);
        return;
    }
    const std::string& delimiter = attributes.Delimiter();
    if (delimiter.empty()) {
        SettingsWarning(kNoDelimiter, false);
        return;
    }
    if (FolderMissing(attributes)) {
        SettingsWarning(kNoDirectory, false);
        return;
    }
    // The current list, kept to roll back a failed load and to find columns the store lacks.
    rtl::TStringList previous;
    previous.Assign(*Selected());
    const std::vector<std::string> lines =
        OpenSettings(attributes)->ReadSectionValues(attributes.EffectiveSectionName());
    // An empty or missing section leaves the columns unchanged.
    if (lines.empty()) return;
    rtl::TStringList& selected = *Selected();
    selected.Clear();
    // The field names loaded, as gkFindSelected compares them: one look-up per design entry.
    std::unordered_set<std::string> loaded;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        const std::size_t firstDelimiter = value.find(delimiter);
        int width = 0;
        const bool hasDelimiter = firstDelimiter != std::string::npos;
        // Each value must start with a whole-number width before the first delimiter. The first
        // bad line aborts the whole load: the list is cleared, and the old list is restored only
        // when the grid does not use TFields.
        if (!hasDelimiter || !rtl::TryStrToInt(value.substr(0, firstDelimiter), width)) {
            SettingsWarning(hasDelimiter ? "Column width of " + key + " is not a whole number" : kDelimiterNotFound,
                            false);
            selected.Clear();
            if (!UseTFields()) selected.Assign(previous);
            return;
        }
        // A width no screen shows would only cost memory and time (in the layout, in a
        // fixed-width export): it is clamped, and the log says which entry asked for it.
        const int bounded = std::clamp(width, 0, kgkMaxColumnChars);
        if (bounded != width) {
            rtl::LogLine("TgkDBGrid::LoadFromIniFile", "column width of " + key + " (" + std::to_string(width) +
                                                           ") clamped to " + std::to_string(bounded));
        }
        // With ";", Price = "10;Unit price;F" becomes "Price\t10\tUnit price\tF". Any delimiter
        // left in the rest turns into a tab.
        std::string entry = key + "\t" + std::to_string(bounded) +
                            rtl::StringReplace(value.substr(firstDelimiter), delimiter, "\t", {rtl::rfReplaceAll});
        // A value ending after its width holds an empty title; the entry keeps that part (with
        // the flag a missing one reads as), which applying it to the fields requires.
        if (entry.ends_with('\t') && std::count(entry.begin(), entry.end(), '\t') == 2) entry += "\tF";
        selected.Add(entry);
        loaded.insert(rtl::AnsiUpperCase(key));
    }
    // Columns in the old list but absent from the store, compared case-insensitively, are appended
    // after the loaded ones, so new fields still appear.
    if (attributes.CheckNewFields()) {
        for (int i = 0; i < previous.Count(); ++i) {
            const std::string entry = previous.Strings(i);
            if (loaded.count(rtl::AnsiUpperCase(FieldNameOf(entry))) == 0) selected.Add(entry);
        }
    }
    ApplySelected();
}

void TgkDBGrid::CreatePeers()
{
    const bool had = HandleAllocated();
    TgkCustomDBGrid::CreatePeers();
    // Settings load once, the first time this call creates the handle. Later handle recreations
    // keep the user's current columns.
    if (had || !HandleAllocated() || settingsLoaded_) return;
    settingsLoaded_ = true;
    if (iniAttributes_->Enabled()) LoadFromIniFile();
}

}  // namespace grid

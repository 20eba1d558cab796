/*
 * Keeps a list of strings, oldest first and newest last, that is read from and written to the
 * registry or an ini file and merged into a control's string list. LoadInto reads storage and adds
 * entries the target lacks; Add, Remove and Clear change the list and mark it touched; the
 * destructor saves an enabled, touched list outside the designer. When MaxSize is positive only
 * the newest MaxSize entries are written.
 */
#include "editctrls/gkHistoryList.h"

#include <algorithm>
#include <unordered_set>

#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace editctrls {

const classes::TEnumInfo& StorageTypeInfo()
{
    static const classes::TEnumInfo info{"TgkStorageType", {"stRegistry", "stIniFile"}};
    return info;
}

GW_IMPLEMENT_CLASS(TgkHistoryList, classes::TPersistent)
{
    using C = TgkHistoryList;
    p.Boolean("Enabled", &C::Enabled, &C::SetEnabled, false);
    p.String("Section", &C::Section, &C::SetSection);
    p.String("FileName", &C::StoredFileName, &C::SetFileName);
    // A MaxSize of -1, or any value not above 0, keeps every entry when saving.
    p.Integer("MaxSize", &C::MaxSize, &C::SetMaxSize, -1);
    p.Enumeration("StorageType", StorageTypeInfo(), &C::StorageType, &C::SetStorageType, stIniFile);
    p.Boolean("MRUEnabled", &C::MRUEnabled, &C::SetMRUEnabled, false);
    p.Integer("MRUMaxSize", &C::MRUMaxSize, &C::SetMRUMaxSize, 2);
}

namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TgkHistoryList::TgkHistoryList(classes::TComponent* owner) : owner_(owner) {}

TgkHistoryList::~TgkHistoryList()
{
    // Nothing is written for a disabled list or one never loaded or changed.
    if (!enabled_ || !touched_) return;
    if (const auto* control = dynamic_cast<const ui::TControl*>(owner_); control != nullptr && gkshared::gkIsDesigning(control))
        return;
    try {
        Save();
    } catch (const std::exception& e) {
        // The history goes with its combo: the failure is told, never thrown on.
        rtl::LogCurrentException("TgkHistoryList: saving at destruction");
        ui::Application().HandleException(owner_, e);
    }
}

void TgkHistoryList::Assign(const classes::TPersistent& source)
{
    const auto* other = dynamic_cast<const TgkHistoryList*>(&source);
    if (other == nullptr) return TPersistent::Assign(source);
    // Only the settings are copied; the entries and the touched flag stay as they are.
    enabled_ = other->enabled_;
    section_ = other->section_;
    fileName_ = other->fileName_;
    maxSize_ = other->maxSize_;
    storageType_ = other->storageType_;
    mruEnabled_ = other->mruEnabled_;
    mruMaxSize_ = other->mruMaxSize_;
}

std::string TgkHistoryList::FileName() const
{
    // Order: the list's own FileName, then the shared ini name from the international defaults,
    // then, for ini storage outside the designer, the executable's base name plus .ini. Registry
    // storage with neither name gets an empty name.
    if (!fileName_.empty()) return fileName_;
    const std::string& global = gkshared::gkIntlDefault().IniFileName;
    if (!global.empty()) return global;
    if (storageType_ != stIniFile) return {};
    if (const auto* control = dynamic_cast<const ui::TControl*>(owner_); control != nullptr && gkshared::gkIsDesigning(control))
        return {};
    // The executable's name may hold no "." at all (it has none here): the whole name is the
    // base then.
    const std::string base = gkshared::gkStripExtension(rtl::ExtractFileName(rtl::ExecutablePath()));
    return base.empty() ? std::string() : base + ".ini";
}

int TgkHistoryList::MRUCount() const
{
    if (!enabled_ || !mruEnabled_) return 0;
    // Example: MRUMaxSize 2 with one entry gives 1; a negative size gives 0.
    return std::clamp(mruMaxSize_, 0, items_.Count());
}

// ---- Loading ------------------------------------------------------------------------------

void TgkHistoryList::LoadInto(rtl::TStrings& target)
{
    if (HasStorage()) {
        try {
            if (storageType_ == stRegistry)
                LoadFromRegistry();
            else
                LoadFromIni();
        } catch (const std::exception&) {
            // What cannot be read is no history: the list starts empty.
            rtl::LogCurrentException("TgkHistoryList: loading");
            items_.Clear();
        }
        // Marked touched even after a plain read, so the destructor writes the list back.
        touched_ = true;
    }
    // What the list holds, looked up in constant time: histories of many thousand entries
    // load into lists as long.
    std::unordered_set<std::string> held;
    // Entries already in the target, and repeats within the list, are not added again; the first
    // occurrence decides the order.
    for (int j = 0; j < target.Count(); ++j) held.insert(target.Strings(j));
    for (int i = 0; i < items_.Count(); ++i) {
        std::string item = items_.Strings(i);
        if (held.insert(item).second) target.Add(item);
    }
}

void TgkHistoryList::LoadFromRegistry()
{
    rtl::TRegistry reg;
    items_.Clear();
    // FileName serves as the registry key path and Section as the value name; the key is opened
    // with creation allowed, and a missing value leaves the list empty.
    if (!reg.OpenKey(FileName(), true) || !reg.ValueExists(section_)) return;
    const int size = reg.GetDataSize(section_);
    std::string data(static_cast<std::size_t>(std::max(size, 0)), '\0');
    // The buffer is cut to the number of bytes the read returns, then split into lines by SetText.
    data.resize(static_cast<std::size_t>(reg.ReadBinaryData(section_, data.data(), size)));
    reg.CloseKey();
    items_.SetText(data);
}

void TgkHistoryList::LoadFromIni()
{
    items_.Clear();
    const rtl::TIniFile ini(FileName());
    // One read of the file for the whole section ("key=value"; a key holds no "=").
    for (const std::string& line : ini.ReadSectionValues(section_)) {
        // A line without '=' gives npos + 1, which wraps to 0, so the whole line is taken.
        std::string value = line.substr(line.find('=') + 1);
        // Values holding a line break are dropped, as Add refuses them.
        if (!HasLineBreak(value)) items_.Add(value);
    }
}

// ---- Saving -------------------------------------------------------------------------------

void TgkHistoryList::Save()
{
    if (!HasStorage()) return;
    if (storageType_ == stRegistry)
        SaveToRegistry();
    else
        SaveToIni();
}

void TgkHistoryList::SaveToRegistry()
{
    // The list itself is cut here, unlike in SaveToIni. Example: 12 entries, MaxSize 10: entries 2
    // to 11 are kept.
    if (maxSize_ > 0 && items_.Count() > maxSize_) {
        // The newest kept in one step: deleting the oldest one by one moves the rest each time.
        rtl::TStringList newest;
        for (int i = items_.Count() - maxSize_; i < items_.Count(); ++i) newest.Add(items_.Strings(i));
        items_.Assign(newest);
    }
    const std::string data = items_.Text();
    rtl::TRegistry reg;
    // If even a created key cannot be opened the save throws, which the destructor reports.
    if (!reg.OpenKey(FileName(), true))
        throw rtl::ERegistryException("Failed to set data for '" + section_ + "'");
    reg.WriteBinaryData(section_, data.data(), static_cast<int>(data.size()));
    reg.CloseKey();
}

void TgkHistoryList::SaveToIni()
{
    const int count = items_.Count();
    // Keys are the entries' indices in the full list: 12 entries with MaxSize 10 are written as
    // keys 2 to 11, and the list stays whole.
    const int first = maxSize_ > 0 ? std::max(0, count - maxSize_) : 0;
    rtl::TIniEntries entries;
    entries.reserve(static_cast<std::size_t>(count - first));
    for (int i = first; i < count; ++i) entries.emplace_back(rtl::IntToStr(i), items_.Strings(i));
    rtl::TIniFile ini(FileName());
    ini.Update([&](rtl::TIniDocument& doc) {
        // No entries leave no section, not an empty one.
        if (entries.empty())
            doc.EraseSection(section_);
        else
            doc.ReplaceSection(section_, entries);
    });
}

// ---- Entries ------------------------------------------------------------------------------

int TgkHistoryList::IndexOf(const std::string& value) const
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Strings(i) == value) return i;
    return -1;
}

void TgkHistoryList::Add(const std::string& value)
{
    // Line breaks are refused because both stores keep one entry per line.
    if (HasLineBreak(value)) return;
    // A repeat is moved to the end, so the latest use is newest and survives the MaxSize cut.
    if (const int at = IndexOf(value); at >= 0) items_.Delete(at);
    items_.Add(value);
    touched_ = true;
}

void TgkHistoryList::Remove(const std::string& value)
{
    if (const int at = IndexOf(value); at >= 0) {
        items_.Delete(at);
        // Touched only when something was removed.
        touched_ = true;
    }
}

void TgkHistoryList::Clear()
{
    items_.Clear();
    // Touched even when already empty, so a cleared list is saved as empty; in an ini file its
    // section is erased.
    touched_ = true;
}

}  // namespace editctrls

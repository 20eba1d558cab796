// Fuzz target of the combo boxes' histories: the bytes are the stored history (an INI file
// holding the section, or the registry's binary value), after two bytes that choose the
// store and the largest number of entries kept.
//
// Promises checked: any stored history loads without a crash or a hang; no entry holds a
// line break; the combo's list gets each entry once, in the history's order; a
// save and a load give back the newest entries, as many as are kept, in their order.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "editctrls/gkHistoryList.h"
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"

namespace {

std::vector<std::string> Strings(const rtl::TStrings& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The registry lives in the scratch folder, never in the user's configuration.
    static const bool homeSet = setenv("GRIDWEAVER_HOME", fuzz::ScratchFolder().c_str(), 1) == 0;
    fuzz::Check(homeSet, "GRIDWEAVER_HOME set");

    FuzzedDataProvider provider(data, size);
    const bool registry = provider.ConsumeBool();
    const int maxSize = provider.ConsumeIntegralInRange(-1, 40);
    const std::string stored = provider.ConsumeRemainingBytesAsString();

    const std::string file = fuzz::ScratchFolder() + "/history.ini";
    const std::string key = "Software\\Fuzz\\History";
    if (registry) {
        rtl::TRegistry reg;
        fuzz::Check(reg.OpenKey(key, true), "the registry key opens");
        reg.WriteBinaryData("Recent", stored.data(), static_cast<int>(stored.size()));
    } else {
        rtl::WriteStringToFile(file, stored);
    }

    editctrls::TgkHistoryList history;
    history.SetStorageType(registry ? editctrls::stRegistry : editctrls::stIniFile);
    history.SetSection("Recent");
    history.SetFileName(registry ? key : file);
    history.SetMaxSize(maxSize);
    rtl::TStringList list;
    history.LoadInto(list);

    const std::vector<std::string> items = Strings(history.Items());
    std::vector<std::string> firsts;
    std::unordered_set<std::string> seen;
    for (const std::string& item : items) {
        fuzz::Check(item.find_first_of("\r\n") == std::string::npos, "no entry holds a line break");
        if (seen.insert(item).second) firsts.push_back(item);
    }
    fuzz::Check(Strings(list) == firsts, "the list gets each entry once, in the history's order");

    history.Save();
    editctrls::TgkHistoryList back;
    back.Assign(history);
    rtl::TStringList again;
    back.LoadInto(again);
    const std::size_t kept = maxSize > 0 ? std::min(items.size(), static_cast<std::size_t>(maxSize)) : items.size();
    const std::vector<std::string> newest(items.end() - static_cast<std::ptrdiff_t>(kept), items.end());
    fuzz::Check(Strings(back.Items()) == newest, "a save and a load give back the newest entries");
    return 0;
}

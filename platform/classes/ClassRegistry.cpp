/*
 * Keeps one process-wide map from upper-cased class name to class info, guarded by a single mutex,
 * so every lookup ignores letter case and any thread may register or look up classes. GetClassInfo
 * and CreateComponent build on FindClassInfo and only add the not-found error.
 */
#include "platform/classes/ClassRegistry.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/classes/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace classes {

namespace {

struct Registry {
    std::mutex mutex;
    // Upper-casing the key makes "tEdit" and "TEDIT" the same entry.
    std::map<std::string, const TClassInfo*> classes;  // by upper-cased name
};

Registry& TheRegistry()
{
    // A function-local static is built on first use, so registration from start-up code needs no
    // ordering against other static objects.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& info)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const std::string key = rtl::UpperCase(info.ClassName());
    const auto it = r.classes.find(key);
    if (it != r.classes.end()) {
        // Entries are compared by address: the same info again returns quietly, while a different
        // info whose name matches in any case raises.
        if (it->second == &info) return;
        throw EComponentError("A class named " + info.ClassName() + " is already registered");
    }
    r.classes.emplace(key, &info);
}

void UnregisterClass(const TClassInfo& info)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(rtl::UpperCase(info.ClassName()));
    // Erases only when the entry is this very info, so unregistering another class of the same
    // name leaves the registered one alone.
    if (it != r.classes.end() && it->second == &info) r.classes.erase(it);
}

const TClassInfo* FindClassInfo(std::string_view className)
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.classes.find(rtl::UpperCase(className));
    return it == r.classes.end() ? nullptr : it->second;
}

const TClassInfo& GetClassInfo(std::string_view className)
{
    const TClassInfo* info = FindClassInfo(className);
    if (info == nullptr) throw EClassNotFound("Class " + std::string(className) + " not found");
    return *info;
}

std::vector<const TClassInfo*> RegisteredClasses()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<const TClassInfo*> all;
    // The map walks its keys in order, so the list comes sorted by upper-cased name.
    for (const auto& [name, info] : r.classes) all.push_back(info);
    return all;
}

TComponent* CreateComponent(std::string_view className, TComponent* owner)
{
    return GetClassInfo(className).CreateComponent(owner);
}

}  // namespace classes

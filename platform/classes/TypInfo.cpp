/*
 * Describes published properties at run time and reads and writes them by name. TClassInfo keeps a
 * list of TPropInfo pointers it publishes and a second list it hides, both copied from its parent
 * when it is built and then changed by AddProperty and PublishOnly. TPropInfo routes Get, Set and
 * IsStored through stored function objects. The free functions split a dotted path, walk Object,
 * Collection and Strings properties down to the object holding the last part, and read or write a
 * TPropValue there. Name lookups compare case-insensitively through rtl::SameText, including those
 * in the enumeration and integer identifier tables.
 */
#include "platform/classes/TypInfo.h"

#include <algorithm>
#include <stdexcept>

#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/SysUtils.h"

namespace classes {

// Returns the index of the first name that matches case-insensitively, which is the ordinal, or -1
// when none does.
int TEnumInfo::ValueOf(std::string_view ident) const
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (rtl::SameText(names[i], ident)) return static_cast<int>(i);
    return -1;
}

// An ordinal outside 0..size-1 yields an empty string rather than failing.
std::string TEnumInfo::NameOf(std::int64_t ordinal) const
{
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(names.size())) return {};
    return names[static_cast<std::size_t>(ordinal)];
}

// On no match, value is left untouched and false is returned.
bool TIntegerIdents::ValueOf(std::string_view ident, std::int64_t& value) const
{
    for (const auto& [name, v] : entries)
        if (rtl::SameText(name, ident)) {
            value = v;
            return true;
        }
    return false;
}

// Values holding different alternatives are never equal.
bool SamePropValue(const TPropValue& a, const TPropValue& b)
{
    if (a.index() != b.index()) return false;
    // Events compare by handler name only.
    if (const auto* ea = std::get_if<TEventValue>(&a)) return ea->name == std::get<TEventValue>(b).name;
    // Doubles compare with ==, so 0.0 equals -0.0 and a NaN equals nothing, not even itself.
    if (const auto* da = std::get_if<double>(&a)) return *da == std::get<double>(b);
    return std::visit(
        [&b](const auto& va) -> bool {
            using A = std::decay_t<decltype(va)>;
            if constexpr (std::is_same_v<A, TEventValue> || std::is_same_v<A, double>)
                return false;  // handled above
            else
                return va == std::get<A>(b);
        },
        a);
}

// ---- TPropInfo ---------------------------------------------------------------------------

TPropInfo::TPropInfo(std::string name, TPropKind kind, Getter getter, Setter setter)
    : name_(std::move(name)), kind_(kind), getter_(std::move(getter)), setter_(std::move(setter))
{
}

TPropValue TPropInfo::Get(const TPersistent& instance) const { return getter_(instance); }

// A property without a setter fails through detail::ReadOnly with an EPropertyError before
// anything is written.
void TPropInfo::Set(TPersistent& instance, const TPropValue& value) const
{
    if (!setter_) detail::ReadOnly(name_);
    setter_(instance, value);
}

// A property with no stored predicate is always stored.
bool TPropInfo::IsStored(const TPersistent& instance) const { return !stored_ || stored_(instance); }

// ---- TClassInfo --------------------------------------------------------------------------

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent)
{
    // The parent's lists are copied once, here, so properties the parent gains later are not seen
    // by this class; the copied pointers still refer to TPropInfo objects the parent owns.
    if (parent_ != nullptr) {
        all_ = parent_->all_;
        hidden_ = parent_->hidden_;
    }
}

// Walks from this class up through its parents, so a class inherits from itself; names compare
// case-insensitively.
bool TClassInfo::InheritsFrom(std::string_view className) const
{
    for (const TClassInfo* c = this; c != nullptr; c = c->parent_)
        if (rtl::SameText(c->name_, className)) return true;
    return false;
}

// Searches only the published properties; DeclaredProperty also searches the hidden ones.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const
{
    for (const TPropInfo* p : all_)
        if (rtl::SameText(p->Name(), name)) return p;
    return nullptr;
}

// True for a name that an ancestor declared and this class does not publish.
bool TClassInfo::HidesProperty(std::string_view name) const
{
    return FindProperty(name) == nullptr && DeclaredProperty(name) != nullptr;
}

const TPropInfo* TClassInfo::DeclaredProperty(std::string_view name) const
{
    if (const TPropInfo* p = FindProperty(name)) return p;
    for (const TPropInfo* h : hidden_)
        if (rtl::SameText(h->Name(), name)) return h;
    return nullptr;
}

void TClassInfo::PublishOnly(const std::vector<std::string_view>& names)
{
    // Whatever the class can see by name: what it publishes now, then what its ancestry
    // declared without publishing (a name published again replaces the declared one).
    std::vector<const TPropInfo*> known = all_;
    // A hidden entry is added only when no published one has its name, so the published property
    // wins.
    for (const TPropInfo* h : hidden_)
        if (std::none_of(known.begin(), known.end(), [&](const TPropInfo* k) { return rtl::SameText(k->Name(), h->Name()); }))
            known.push_back(h);
    const auto find = [&](std::string_view name) -> const TPropInfo* {
        for (const TPropInfo* k : known)
            if (rtl::SameText(k->Name(), name)) return k;
        return nullptr;
    };
    // Core properties stay published whatever names are given and come first, followed by the
    // named ones in the order given.
    std::vector<const TPropInfo*> published;
    for (const TPropInfo* k : all_)
        if (k->IsCore()) published.push_back(k);
    for (std::string_view name : names) {
        const TPropInfo* p = find(name);
        // A name the class cannot see, or one given twice or naming a core property already
        // published, is a programming error raised as std::logic_error.
        if (p == nullptr) throw std::logic_error(name_ + " publishes " + std::string(name) + ", which it does not declare");
        if (std::find(published.begin(), published.end(), p) != published.end())
            throw std::logic_error(name_ + " publishes " + std::string(name) + " twice");
        published.push_back(p);
    }
    // Everything known but not published becomes hidden, so nothing is lost and a later
    // PublishOnly can publish it again.
    hidden_.clear();
    for (const TPropInfo* k : known)
        if (std::find(published.begin(), published.end(), k) == published.end()) hidden_.push_back(k);
    all_ = std::move(published);
}

// A class registered without a component factory cannot be instantiated and fails with
// EClassNotFound.
TComponent* TClassInfo::CreateComponent(TComponent* owner) const
{
    if (componentFactory_ == nullptr) throw EClassNotFound("Class " + name_ + " cannot be created");
    return componentFactory_(owner);
}

TCollectionItem* TClassInfo::CreateItem(TCollection* collection) const
{
    if (itemFactory_ == nullptr) throw EClassNotFound("Class " + name_ + " cannot be created");
    return itemFactory_(collection);
}

// A property named like a published one takes its place at the same position, so overriding keeps
// the order, while a new name is appended; any hidden property of that name is dropped, so
// declaring it again publishes it.
TPropInfo& TClassInfo::AddProperty(std::unique_ptr<TPropInfo> prop)
{
    TPropInfo& added = *prop;
    bool replaced = false;
    for (const TPropInfo*& p : all_) {
        if (rtl::SameText(p->Name(), added.Name())) {
            p = &added;
            replaced = true;
            break;
        }
    }
    if (!replaced) all_.push_back(&added);
    std::erase_if(hidden_, [&](const TPropInfo* h) { return rtl::SameText(h->Name(), added.Name()); });
    // The object does not move when its unique_ptr moves into own_, so the pointer in all_ and the
    // returned reference stay valid for the life of this class.
    own_.push_back(std::move(prop));
    return added;
}

namespace detail {

// Each detail helper throws an EPropertyError naming the property and never returns.
void InvalidValue(const std::string& prop) { throw EPropertyError("Invalid value for property " + prop); }

void OutOfRange(const std::string& prop, std::int64_t value)
{
    throw EPropertyError("Value " + std::to_string(value) + " is out of range for property " + prop);
}

void ReadOnly(const std::string& prop) { throw EPropertyError("Property " + prop + " is read-only"); }

void HandlerMismatch(const std::string& prop, const std::string& handler)
{
    throw EPropertyError("Handler " + handler + " does not fit event " + prop);
}

void WrongClass(const std::string& prop, const std::string& expected)
{
    throw EPropertyError("Property " + prop + " needs a " + expected);
}

void Assign(TPersistent& target, const TPersistent& source) { target.Assign(source); }

}  // namespace detail

// ---- Properties by name ------------------------------------------------------------------

namespace {

// Walks a dotted path down sub-objects; answers the object holding the last part and that
// part's descriptor.
std::pair<TPersistent*, const TPropInfo*> Resolve(const TPersistent& instance, std::string_view path)
{
    // The cast lets the same walk serve the setters; only SetPropValue and SetEnumProp write to
    // the object found.
    auto* object = const_cast<TPersistent*>(&instance);
    for (;;) {
        // Example "Font.Style": "Font" is looked up on instance, its getter yields the sub-object,
        // and the loop goes on with "Style" on that object.
        const std::size_t dot = path.find('.');
        const std::string_view head = path.substr(0, dot);
        const TPropInfo* prop = object->ClassInfo().FindProperty(head);
        if (prop == nullptr) return {nullptr, nullptr};
        if (dot == std::string_view::npos) return {object, prop};
        TPersistent* sub = nullptr;
        // Only Object, Collection and Strings properties can be stepped through; any other kind
        // with path left over, or a null sub-object, leaves the whole path unresolved.
        if (prop->Kind() == TPropKind::Object || prop->Kind() == TPropKind::Collection) {
            sub = std::get<TPersistent*>(prop->Get(*object));
        } else if (prop->Kind() == TPropKind::Strings) {
            // A strings object that is not also a TPersistent cannot be entered and gives a null
            // sub here.
            sub = dynamic_cast<TPersistent*>(std::get<rtl::TStrings*>(prop->Get(*object)));
        }
        if (sub == nullptr) return {nullptr, nullptr};
        object = sub;
        path = path.substr(dot + 1);
    }
}

}  // namespace

const TPropInfo* FindProperty(const TPersistent& instance, std::string_view path)
{
    return Resolve(instance, path).second;
}

// nullopt means the path did not resolve; a resolved property always yields its getter's value.
std::optional<TPropValue> GetPropValue(const TPersistent& instance, std::string_view path)
{
    const auto [object, prop] = Resolve(instance, path);
    if (prop == nullptr) return std::nullopt;
    return prop->Get(*object);
}

// False only when the path does not resolve; a read-only property or a refused value throws from
// Set instead.
bool SetPropValue(TPersistent& instance, std::string_view path, const TPropValue& value)
{
    const auto [object, prop] = Resolve(instance, path);
    if (prop == nullptr) return false;
    prop->Set(*object, value);
    return true;
}

// The fallback covers both a path that does not resolve and a property whose value is not a
// string; the other typed getters below work the same way.
std::string GetStrProp(const TPersistent& instance, std::string_view path, const std::string& fallback)
{
    const auto v = GetPropValue(instance, path);
    if (v) {
        if (const auto* s = std::get_if<std::string>(&*v)) return *s;
    }
    return fallback;
}

bool GetBoolProp(const TPersistent& instance, std::string_view path, bool fallback)
{
    const auto v = GetPropValue(instance, path);
    if (v) {
        if (const auto* b = std::get_if<bool>(&*v)) return *b;
    }
    return fallback;
}

std::optional<std::int64_t> GetOrdProp(const TPersistent& instance, std::string_view path)
{
    const auto v = GetPropValue(instance, path);
    if (v) {
        if (const auto* n = std::get_if<std::int64_t>(&*v)) return *n;
        // Booleans count as ordinals, False as 0 and True as 1.
        if (const auto* b = std::get_if<bool>(&*v)) return *b ? 1 : 0;
    }
    return std::nullopt;
}

rtl::TStrings* GetStringsProp(const TPersistent& instance, std::string_view path)
{
    const auto v = GetPropValue(instance, path);
    if (v) {
        if (const auto* s = std::get_if<rtl::TStrings*>(&*v)) return *s;
    }
    return nullptr;
}

TPersistent* GetObjectProp(const TPersistent& instance, std::string_view path)
{
    const auto v = GetPropValue(instance, path);
    if (v) {
        if (const auto* o = std::get_if<TPersistent*>(&*v)) return *o;
    }
    return nullptr;
}

// An ordinal outside the enumeration's names comes back as an empty string inside the optional,
// not as nullopt.
std::optional<std::string> GetEnumProp(const TPersistent& instance, std::string_view path)
{
    const auto [object, prop] = Resolve(instance, path);
    if (prop == nullptr || prop->Kind() != TPropKind::Enumeration) return std::nullopt;
    return prop->EnumInfo()->NameOf(std::get<std::int64_t>(prop->Get(*object)));
}

bool SetEnumProp(TPersistent& instance, std::string_view path, std::string_view valueName)
{
    const auto [object, prop] = Resolve(instance, path);
    if (prop == nullptr || prop->Kind() != TPropKind::Enumeration) return false;
    const int ordinal = prop->EnumInfo()->ValueOf(valueName);
    // An unknown value name returns false without calling the setter.
    if (ordinal < 0) return false;
    prop->Set(*object, TPropValue(static_cast<std::int64_t>(ordinal)));
    return true;
}

}  // namespace classes

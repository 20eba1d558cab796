/*
 * Converts a component, its properties and optionally its children to the text-form tree and back.
 * Writing walks each object's published properties through its class info, flattening sub-objects
 * into dotted names, then asks the object's DefineProperties for extra ones through a collecting
 * filer, then recurses into the components GetChildren lists. Reading sets each component into the
 * loading and reading states, resolves each dotted property path step by step, creates or reuses
 * children by name, and records component references as fixups. The fixups are resolved only after
 * the whole tree is read, and then Loaded is called on every component. A read that throws deletes
 * the components it created and clears the states it set.
 */
#include "platform/classes/Streaming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace classes {

namespace {

// ---- Writing -----------------------------------------------------------------------------

class WritingFiler : public TFiler {
public:
    // Collects the properties an object defines for itself, naming each with the dotted prefix of
    // the object that defines it. The third field is the line, which written text does not carry,
    // so it is 0.
    WritingFiler(std::string prefix, std::vector<TTextProperty>& out) : prefix_(std::move(prefix)), out_(out) {}

    void DefineProperty(std::string_view name, const std::function<void(TReader&)>&,
                        const std::function<void(TWriter&)>& write, bool hasData) override
    {
        // A property with no data, or no way to write it, leaves no entry at all rather than an
        // empty one.
        if (!hasData || !write) return;
        TWriter writer;
        write(writer);
        out_.push_back({prefix_ + std::string(name), writer.Result(), 0});
    }

    void DefineBinaryProperty(std::string_view name, const std::function<void(std::string_view)>&,
                              const std::function<std::string()>& write, bool hasData) override
    {
        if (!hasData || !write) return;
        out_.push_back({prefix_ + std::string(name), TTextValue::MakeBinary(write()), 0});
    }

private:
    std::string prefix_;
    std::vector<TTextProperty>& out_;
};

// Finds out whether an object defines a property of that name.
class ProbingFiler : public TFiler {
public:
    // Keeps only a view of the name, so the string it is given must outlive the probe. Here that
    // string is always a literal.
    explicit ProbingFiler(std::string_view name) : name_(name) {}
    bool Found() const noexcept { return found_; }
    void DefineProperty(std::string_view name, const std::function<void(TReader&)>&,
                        const std::function<void(TWriter&)>&, bool) override
    {
        // Neither callback is run: the probe only records whether any definition matches the name,
        // as compared by rtl::SameText.
        found_ = found_ || rtl::SameText(name, name_);
    }
    void DefineBinaryProperty(std::string_view name, const std::function<void(std::string_view)>&,
                              const std::function<std::string()>&, bool) override
    {
        found_ = found_ || rtl::SameText(name, name_);
    }

private:
    std::string_view name_;
    bool found_ = false;
};

// The object that streams a string list's "Strings" itself: the list when it is a
// persistent object defining that property (an editor's lines), else nullptr.
TPersistent* OwnStringsStreamer(rtl::TStrings& strings)
{
    auto* persistent = dynamic_cast<TPersistent*>(&strings);
    if (persistent == nullptr) return nullptr;
    ProbingFiler probe("Strings");
    // DefineProperties runs against the probe only, so nothing is read or written while asking.
    persistent->DefineProperties(probe);
    return probe.Found() ? persistent : nullptr;
}

class ObjectWriter {
public:
    // `root_` decides how references are named and is passed to GetChildren. The names in
    // `alwaysStored_` apply only to the root's own properties.
    explicit ObjectWriter(TComponent& root, std::vector<std::string> alwaysStored = {})
        : root_(root), alwaysStored_(std::move(alwaysStored))
    {
    }

    TTextObject WriteComponent(TComponent& c, bool withChildren, int depth)
    {
        // The public entry points start at depth 1, so a tree deeper than kMaxTextNesting fails
        // before any deeper node is built.
        if (depth > kMaxTextNesting) throw rtl::EStreamError("Components nested too deep to be written");
        TTextObject node;
        node.name = c.Name();
        node.className = c.ClassName();
        // csWriting is set for the whole write and restored to its earlier value, even when an
        // exception is thrown, so a component that was already being written keeps the flag.
        const bool wasWriting = c.ComponentState().Contains(csWriting);
        detail::TStreamAccess::SetState(c, csWriting, true);
        rtl::TScopeExit restore([&] { detail::TStreamAccess::SetState(c, csWriting, wasWriting); });
        // True only while the root's own properties are written. It is reset before any children,
        // so the `alwaysStored` names never match a child's property of the same name.
        writingRoot_ = &c == &root_;
        WriteProperties(c, "", node.properties);
        writingRoot_ = false;
        if (withChildren) {
            // Children are listed with the root as the second argument and written in the order
            // they are reported. Null entries are skipped.
            c.GetChildren([&](TComponent* child) {
                if (child != nullptr) node.children.push_back(WriteComponent(*child, true, depth + 1));
            }, &root_);
        }
        return node;
    }

private:
    // Published properties are written in class-info order, then defined ones under the same
    // prefix. For example, with prefix "Font." a published Color is written as "Font.Color".
    void WriteProperties(TPersistent& object, const std::string& prefix, std::vector<TTextProperty>& out)
    {
        for (const TPropInfo* prop : object.ClassInfo().Properties()) {
            // A property its class says is not stored is left out entirely, including any nested
            // properties.
            if (!prop->IsStored(object)) continue;
            const std::string name = prefix + prop->Name();
            const TPropValue value = prop->Get(object);
            switch (prop->Kind()) {
            case TPropKind::Object:
                // A nil sub-object writes nothing. A non-nil one contributes its own properties
                // under "Name.", not a value of its own.
                if (TPersistent* sub = std::get<TPersistent*>(value)) WriteProperties(*sub, name + ".", out);
                break;
            case TPropKind::Strings:
                if (rtl::TStrings* strings = std::get<rtl::TStrings*>(value))
                    WriteStrings(*strings, name, prop->AlwaysStored() || Always(name), out);
                break;
            case TPropKind::Collection:
                // A collection becomes one property whose value lists its items. A nil value, or
                // one that is not a TCollection, is skipped.
                if (auto* collection = dynamic_cast<TCollection*>(std::get<TPersistent*>(value)))
                    out.push_back({name, WriteCollection(*collection), 0});
                break;
            case TPropKind::Event: {
                const auto& event = std::get<TEventValue>(value);
                // A handler is written by its name; an event with an empty name is omitted.
                if (!event.name.empty()) out.push_back({name, TTextValue::MakeIdent(event.name), 0});
                break;
            }
            case TPropKind::Component: {
                const auto* c = dynamic_cast<const TComponent*>(std::get<TPersistent*>(value));
                // A reference is written only to a named component, because the reader can find
                // components only by name.
                if (c != nullptr && !c->Name().empty()) out.push_back({name, TTextValue::MakeIdent(ReferenceName(*c)), 0});
                break;
            }
            default:
                // A value equal to the declared default is omitted unless forced. For example, a
                // property with default 0 that holds 0 is not written, so reading the text leaves
                // that property as the reader's object has it.
                if (!prop->AlwaysStored() && !Always(name) && prop->Default() && SamePropValue(value, *prop->Default()))
                    break;
                out.push_back({name, EncodeValue(*prop, value), 0});
                break;
            }
        }
        // Defined properties come after all published ones and share the prefix, so a sub-object's
        // extra data is named like its published properties.
        WritingFiler filer(prefix, out);
        object.DefineProperties(filer);
    }

    bool Always(const std::string& name) const
    {
        // The match is exact (std::find), against the full dotted name, and only while the root's
        // own properties are being written.
        return writingRoot_ && std::find(alwaysStored_.begin(), alwaysStored_.end(), name) != alwaysStored_.end();
    }

    // The name the reader finds `c` by: plain when it is the root, one of the root's
    // owners or owned by one of them; else qualified by its owner ("dmMain.dsQuery").
    std::string ReferenceName(const TComponent& c) const
    {
        // Walks from the root up through its owners. A component that is one of them, or is owned
        // by one, is named plainly, which is what FindReference on the reading side searches
        // first.
        for (const TComponent* o = &root_; o != nullptr; o = o->Owner())
            if (&c == o || c.Owner() == o) return c.Name();
        // An owner with no name cannot qualify the reference, so the plain name is written.
        if (c.Owner() != nullptr && !c.Owner()->Name().empty()) return c.Owner()->Name() + "." + c.Name();
        return c.Name();
    }

    void WriteStrings(rtl::TStrings& strings, const std::string& name, bool always, std::vector<TTextProperty>& out)
    {
        // A list that is a persistent object of its own may say itself how it is written
        // (an editor's lines); its "Strings" are the list's items unless it defines them.
        auto* persistent = dynamic_cast<TPersistent*>(&strings);
        // The list's own published properties are written first, under "Name.".
        if (persistent != nullptr) WriteProperties(*persistent, name + ".", out);
        // A list that defines "Strings" itself has just written them through the WriteProperties
        // call above, so writing them again here would duplicate the entry.
        if (persistent != nullptr && OwnStringsStreamer(strings) != nullptr) return;
        // The count before the call tells whether DefineStringsProperty wrote anything.
        const std::size_t before = out.size();
        WritingFiler filer(name + ".", out);
        DefineStringsProperty(filer, strings);
        // When nothing was written and the list is forced, an explicit empty "Strings" entry is
        // added so the property still appears in the text.
        if (always && out.size() == before) out.push_back({name + ".Strings", TTextValue::MakeList(), 0});
    }

    // Each item is written in index order with unprefixed names, including its defined properties,
    // into a separate property list.
    TTextValue WriteCollection(TCollection& collection)
    {
        std::vector<TTextItem> items;
        for (int i = 0; i < collection.Count(); ++i) {
            TTextItem item;
            WriteProperties(*collection.Items(i), "", item.properties);
            items.push_back(std::move(item));
        }
        return TTextValue::MakeCollection(std::move(items));
    }

    static TTextValue EncodeValue(const TPropInfo& prop, const TPropValue& value)
    {
        switch (prop.Kind()) {
        case TPropKind::Enumeration: {
            const std::int64_t ordinal = std::get<std::int64_t>(value);
            std::string name = prop.EnumInfo()->NameOf(ordinal);
            // An ordinal with no name in the enum info is written as a plain integer.
            return name.empty() ? TTextValue::MakeInteger(ordinal) : TTextValue::MakeIdent(std::move(name));
        }
        case TPropKind::Boolean:
            return TTextValue::MakeIdent(std::get<bool>(value) ? "True" : "False");
        case TPropKind::Set: {
            std::vector<std::string> elements;
            const std::uint64_t bits = std::get<TSetBits>(value).bits;
            const auto& names = prop.EnumInfo()->names;
            // Bit i stands for names[i], and only the first 64 names can be set. For example, bits
            // 0b101 with names {a, b, c} gives the set [a, c].
            for (std::size_t i = 0; i < names.size() && i < 64; ++i)
                if ((bits >> i) & 1) elements.push_back(names[i]);
            return TTextValue::MakeSet(std::move(elements));
        }
        case TPropKind::String:
            return TTextValue::MakeString(std::get<std::string>(value));
        case TPropKind::Char: {
            std::string s;
            char32_t c = std::get<char32_t>(value);
            // Values above U+10FFFF and surrogates cannot be encoded as UTF-8, so they are written
            // as "?". For example, 0xD800 is written as "?".
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'?';
            rtl::AppendUtf8(s, c);
            return TTextValue::MakeString(std::move(s));
        }
        case TPropKind::Float:
            return TTextValue::MakeFloat(std::get<double>(value));
        case TPropKind::Color: {
            const auto color = static_cast<rtl::TColor>(std::get<std::int64_t>(value));
            std::string ident;
            // A colour that has an identifier is written by that name; any other is written as its
            // integer.
            if (rtl::ColorToIdent(color, ident)) return TTextValue::MakeIdent(std::move(ident));
            return TTextValue::MakeInteger(color);
        }
        default:
            // Integer properties and any other kind not listed above are written as 64-bit
            // integers.
            return TTextValue::MakeInteger(std::get<std::int64_t>(value));
        }
    }

    TComponent& root_;
    std::vector<std::string> alwaysStored_;
    bool writingRoot_ = false;
};

// ---- Reading -----------------------------------------------------------------------------

// Runs `f`; any failure other than a read error becomes one naming `line`.
template <class F>
void AtLine(int line, F&& f)
{
    // An EReadError already names its own line, so it is rethrown unchanged and the innermost line
    // wins. Other std::exception failures are wrapped with `line`; exceptions that do not derive
    // from std::exception pass through unchanged.
    try {
        f();
    } catch (const EReadError&) {
        throw;
    } catch (const std::exception& e) {
        throw EReadError(e.what(), line);
    }
}

class ReadingFiler : public TFiler {
public:
    // Applies one text value to the defined property of the matching name. `value_` is a
    // reference, so the tree must outlive the filer.
    ReadingFiler(std::string_view name, const TTextValue& value, int line) : name_(name), value_(value), line_(line) {}

    bool Handled() const noexcept { return handled_; }

    void DefineProperty(std::string_view name, const std::function<void(TReader&)>& read,
                        const std::function<void(TWriter&)>&, bool) override
    {
        // Only the first matching definition that has a reader is used. A name defined without a
        // reader is never handled, so the caller reports it as unknown.
        if (handled_ || !rtl::SameText(name, name_) || !read) return;
        handled_ = true;
        AtLine(line_, [&] {
            TReader reader(value_);
            read(reader);
            reader.CheckFinished();
        });
    }

    void DefineBinaryProperty(std::string_view name, const std::function<void(std::string_view)>& read,
                              const std::function<std::string()>&, bool) override
    {
        if (handled_ || !rtl::SameText(name, name_) || !read) return;
        handled_ = true;
        // `handled_` is set before this check, so a name that matches a binary property with a
        // non-binary value fails here rather than being reported as unknown.
        if (value_.kind != TTextValue::Kind::Binary) throw EReadError("Binary value expected", line_);
        AtLine(line_, [&] { read(value_.text); });
    }

private:
    std::string_view name_;
    const TTextValue& value_;
    int line_;
    bool handled_ = false;
};

class ObjectReader {
public:
    // The options are copied, but `skipped` still points at the caller's vector, which must
    // outlive the read.
    ObjectReader(TComponent& root, const TReadOptions& options) : root_(root), options_(options) {}

    void Read(const TTextObject& tree)
    {
        // A read that fails undoes what it did; one that completes keeps it.
        rtl::TScopeExit undo([&] { Undo(); });
        // The root enters `loaded_` first, so it gets Loaded before any child.
        BeginLoading(root_);
        // The text's name is used only for an unnamed root; an existing name is never overwritten.
        if (root_.Name().empty() && !tree.name.empty()) AtLine(tree.line, [&] { root_.SetName(tree.name); });
        ReadBody(root_, tree);
        // Fixups run after the whole body is read, so a reference may name a component that
        // appears later in the text.
        ResolveFixups();
        // Components are finished in the order they began loading. csReading is cleared before
        // Loaded and csLoading after it, so Loaded still sees the loading state.
        for (TComponent* c : loaded_) {
            detail::TStreamAccess::SetState(*c, csReading, false);
            c->Loaded();
            detail::TStreamAccess::SetState(*c, csLoading, false);
        }
        // Disarms the undo, so the successful read keeps what it created.
        undo.Release();
    }

private:
    // A component reference waiting for the whole tree: the object and property to set, the name
    // as written, and its line for errors.
    struct Fixup {
        TPersistent* object;
        const TPropInfo* prop;
        std::string name;
        int line;
    };

    void BeginLoading(TComponent& c)
    {
        detail::TStreamAccess::SetState(c, csLoading, true);
        detail::TStreamAccess::SetState(c, csReading, true);
        loaded_.push_back(&c);
    }

    void Undo() noexcept
    {
        // Created components are deleted newest first and removed from `loaded_` before deletion,
        // so the loop below touches only components that still exist.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), *it), loaded_.end());
            delete *it;
        }
        // Components that existed before the read are left in place with their states cleared, and
        // Loaded is never called on them.
        for (TComponent* c : loaded_) {
            detail::TStreamAccess::SetState(*c, csReading, false);
            detail::TStreamAccess::SetState(*c, csLoading, false);
        }
    }

    void ReadBody(TComponent& component, const TTextObject& node)
    {
        // Properties are read before children. At top level each property's path is also its full
        // name for messages.
        for (const TTextProperty& prop : node.properties) ReadProperty(component, prop.name, prop.name, prop.value, prop.line);
        for (const TTextObject& child : node.children) ReadChild(component, child);
    }

    void ReadChild(TComponent& parent, const TTextObject& node)
    {
        // Existing components are looked up among the root's, whatever the parent node is. An
        // unnamed node is always created.
        TComponent* c = node.name.empty() ? nullptr : root_.FindComponent(node.name);
        if (c != nullptr) {
            // Reuse requires the same class name and that the component has not already been read
            // in this pass. For example, a second "Button1" node in the same text fails.
            const bool readAlready = std::find(loaded_.begin(), loaded_.end(), c) != loaded_.end();
            if (readAlready || !rtl::SameText(c->ClassName(), node.className))
                throw EReadError("A component named " + node.name + " already exists", node.line);
        } else {
            const TClassInfo* info = FindClassInfo(node.className);
            // The class must be registered and able to create components.
            if (info == nullptr || !info->CanCreateComponent())
                throw EReadError("Class " + node.className + " not found", node.line);
            // Created components are owned by the root. Each is recorded in `created_` before
            // naming, so a SetName failure still deletes it.
            AtLine(node.line, [&] { c = info->CreateComponent(&root_); });
            created_.push_back(c);
            AtLine(node.line, [&] { c->SetName(node.name); });
        }
        BeginLoading(*c);
        // The parent is the component whose node encloses this one.
        AtLine(node.line, [&] { c->SetParentComponent(&parent); });
        ReadBody(*c, node);
    }

    void Unknown(const TPersistent& object, const std::string& path, int line)
    {
        // A name the class declares but does not publish is told apart: the description is
        // older or newer than the class, not misspelt.
        const std::string_view head = std::string_view(path).substr(0, path.find('.'));
        const bool hidden = object.ClassInfo().HidesProperty(head);
        // Strict mode throws; otherwise the line is logged and, when `skipped` is given, appended
        // to it.
        if (options_.strict)
            throw EReadError(hidden ? object.ClassName() + " does not publish " + path : "Property " + path + " does not exist",
                             line);
        const std::string what = "line " + std::to_string(line) + ": " + object.ClassName() +
                                 (hidden ? " does not publish " : " has no property ") + path;
        rtl::LogLine("component reader", what + "; skipped");
        if (options_.skipped != nullptr) options_.skipped->push_back(what);
    }

    void ReadProperty(TPersistent& object, std::string_view path, const std::string& fullPath,
                      const TTextValue& value, int line)
    {
        // Consumes one segment per call. `path` shrinks while `fullPath` stays whole for messages.
        // For example, "Font.Color" finds Font, then recurses into the font with "Color".
        const std::size_t dot = path.find('.');
        const std::string_view head = path.substr(0, dot);
        const TPropInfo* prop = object.ClassInfo().FindProperty(head);
        if (dot == std::string_view::npos) {
            if (prop != nullptr) {
                ApplyValue(object, *prop, value, line);
                return;
            }
            // An undotted name the class does not publish may still be one the object defines for
            // itself.
            ReadingFiler filer(head, value, line);
            AtLine(line, [&] { object.DefineProperties(filer); });
            if (!filer.Handled()) Unknown(object, fullPath, line);
            return;
        }
        const std::string_view rest = path.substr(dot + 1);
        // Defined properties are not searched for the head of a dotted name, so such a path is
        // reported as unknown.
        if (prop == nullptr) {
            Unknown(object, fullPath, line);
            return;
        }
        const TPropValue sub = prop->Get(object);
        switch (prop->Kind()) {
        case TPropKind::Object:
        case TPropKind::Collection:
            // A nil sub-object cannot take the rest of the path, so the path falls through to
            // Unknown.
            if (TPersistent* p = std::get<TPersistent*>(sub)) {
                ReadProperty(*p, rest, fullPath, value, line);
                return;
            }
            break;
        case TPropKind::Strings:
            if (rtl::TStrings* strings = std::get<rtl::TStrings*>(sub)) {
                auto* p = dynamic_cast<TPersistent*>(strings);
                // Mirrors WriteStrings. A persistent list takes any name other than "Strings", and
                // takes "Strings" as well when it defines that property itself.
                if (p != nullptr && (!rtl::SameText(rest, "Strings") || OwnStringsStreamer(*strings) != nullptr)) {
                    ReadProperty(*p, rest, fullPath, value, line);
                    return;
                }
                // Otherwise "Strings" is read into the list through DefineStringsProperty. Any
                // other name on a plain list is unknown.
                if (rtl::SameText(rest, "Strings")) {
                    ReadingFiler filer(rest, value, line);
                    DefineStringsProperty(filer, *strings);
                    return;
                }
            }
            break;
        default:
            break;
        }
        Unknown(object, fullPath, line);
    }

    // Names the value too: a reader of the message finds it without opening the file.
    [[noreturn]] static void Invalid(const TPropInfo& prop, const TTextValue& value, int line)
    {
        // Throws an EReadError naming the property and the value as formatted by
        // FormatValueForMessage.
        throw EReadError("Invalid value " + FormatValueForMessage(value) + " for property " + prop.Name(), line);
    }

    void ApplyValue(TPersistent& object, const TPropInfo& prop, const TTextValue& value, int line)
    {
        TPropValue v;
        switch (prop.Kind()) {
        case TPropKind::Integer:
        case TPropKind::Enumeration:
        case TPropKind::Boolean:
        case TPropKind::Set:
        case TPropKind::String:
        case TPropKind::Char:
        case TPropKind::Float:
        case TPropKind::Color: v = ScalarValue(prop, value, line); break;
        case TPropKind::Collection: {
            auto* collection = dynamic_cast<TCollection*>(std::get<TPersistent*>(prop.Get(object)));
            // A collection needs a collection value and an existing collection object to read
            // into.
            if (value.kind != TTextValue::Kind::Collection || collection == nullptr) Invalid(prop, value, line);
            ReadCollection(*collection, value, line);
            return;
        }
        case TPropKind::Event:
            // When events are not bound, the value has been checked and the property is left as it
            // was.
            if (!EventValue(prop, value, line, v)) return;
            break;
        case TPropKind::Component:
            if (value.kind != TTextValue::Kind::Ident) Invalid(prop, value, line);
            // "nil" clears the reference at once; any other name is deferred to ResolveFixups.
            if (!rtl::SameText(value.text, "nil")) {
                // Named components are set once the whole tree is read: they may come later.
                fixups_.push_back({&object, &prop, value.text, line});
                return;
            }
            v = static_cast<TPersistent*>(nullptr);
            break;
        case TPropKind::Strings:
        // Lists and sub-objects take no value of their own; their contents are reached only
        // through dotted names.
        case TPropKind::Object: Invalid(prop, value, line);
        }
        // A setter's failure is reported at this line.
        AtLine(line, [&] { prop.Set(object, v); });
    }

    // An event's handler by its name among the root's; false when events are not bound.
    bool EventValue(const TPropInfo& prop, const TTextValue& value, int line, TPropValue& v) const
    {
        if (value.kind != TTextValue::Kind::Ident) Invalid(prop, value, line);
        if (rtl::SameText(value.text, "nil")) {
            v = TEventValue{};
            return true;
        }
        if (!options_.bindEvents) return false;
        // Searches the root, then each owner in turn; the first match wins.
        const std::any* handler = FindHandler(value.text);
        if (handler == nullptr) throw EReadError("Event handler " + value.text + " not found", line);
        v = TEventValue{value.text, *handler};
        return true;
    }

    // The value of a property that holds a value of its own (no object, event or component).
    static TPropValue ScalarValue(const TPropInfo& prop, const TTextValue& value, int line)
    {
        using Kind = TTextValue::Kind;
        switch (prop.Kind()) {
        case TPropKind::Integer: {
            std::int64_t named = 0;
            // An identifier is accepted only when the property maps identifiers to integers and
            // knows this one; anything else must be an integer.
            if (value.kind == Kind::Ident && prop.IntegerIdents() != nullptr &&
                prop.IntegerIdents()->ValueOf(value.text, named))
                return named;
            if (value.kind != Kind::Integer) Invalid(prop, value, line);
            return value.integer;
        }
        case TPropKind::Enumeration: {
            // Enumerations are read only by name. An integer value, or a name ValueOf does not
            // know (a negative result), is invalid.
            const int ordinal = value.kind == Kind::Ident ? prop.EnumInfo()->ValueOf(value.text) : -1;
            if (ordinal < 0) Invalid(prop, value, line);
            return static_cast<std::int64_t>(ordinal);
        }
        case TPropKind::Boolean:
            if (value.kind == Kind::Ident && rtl::SameText(value.text, "True")) return true;
            if (value.kind == Kind::Ident && rtl::SameText(value.text, "False")) return false;
            // Invalid never returns, so nothing falls through to the Set case.
            Invalid(prop, value, line);
        case TPropKind::Set: return SetValue(prop, value, line);
        case TPropKind::String:
            if (value.kind != Kind::String) Invalid(prop, value, line);
            return value.text;
        case TPropKind::Char: {
            char32_t c = 0;
            // An empty string gives character 0. A non-empty one must pass DecodeSingleUtf8.
            if (value.kind != Kind::String || (!value.text.empty() && !DecodeSingleUtf8(value.text, c)))
                Invalid(prop, value, line);
            return c;
        }
        case TPropKind::Float: return FloatValue(prop, value, line);
        case TPropKind::Color: return static_cast<std::int64_t>(ColorValue(prop, value, line));
        default: Invalid(prop, value, line);
        }
    }

    // Each element's ordinal must lie in 0..63. Repeated elements only set the same bit again. For
    // example, [a, c] with names {a, b, c} gives 0b101.
    static TSetBits SetValue(const TPropInfo& prop, const TTextValue& value, int line)
    {
        if (value.kind != TTextValue::Kind::Set) Invalid(prop, value, line);
        TSetBits bits;
        for (const std::string& element : value.elements) {
            const int ordinal = prop.EnumInfo()->ValueOf(element);
            if (ordinal < 0 || ordinal >= 64) Invalid(prop, value, line);
            bits.bits |= std::uint64_t{1} << ordinal;
        }
        return bits;
    }

    static double FloatValue(const TPropInfo& prop, const TTextValue& value, int line)
    {
        using Kind = TTextValue::Kind;
        // Accepts floats, integers, and the identifiers NAN and INF.
        if (value.kind == Kind::Float) return value.number;
        if (value.kind == Kind::Integer) return static_cast<double>(value.integer);
        if (value.kind == Kind::Ident && rtl::SameText(value.text, "NAN")) return std::numeric_limits<double>::quiet_NaN();
        if (value.kind == Kind::Ident && rtl::SameText(value.text, "INF")) return std::numeric_limits<double>::infinity();
        Invalid(prop, value, line);
    }

    static rtl::TColor ColorValue(const TPropInfo& prop, const TTextValue& value, int line)
    {
        using Kind = TTextValue::Kind;
        rtl::TColor color = 0;
        if (value.kind == Kind::Ident) {
            if (!rtl::IdentToColor(value.text, color)) Invalid(prop, value, line);
        } else if (value.kind == Kind::Integer && value.integer >= std::numeric_limits<std::int32_t>::min() &&
                   value.integer <= std::numeric_limits<std::uint32_t>::max()) {
            // Colours are 32-bit patterns: 2147483653 and -2147483643 are the same
            // system colour.
            color = static_cast<rtl::TColor>(static_cast<std::uint32_t>(value.integer));
        } else {
            Invalid(prop, value, line);
        }
        return color;
    }

    void ReadCollection(TCollection& collection, const TTextValue& value, int line)
    {
        // On failure the update ends quietly; on success its end is reported at the line, since
        // ending it notifies the collection's owner, which may fail.
        auto update = rtl::MakeScope(collection, &TCollection::BeginUpdate, &TCollection::EndUpdate);
        // References waiting to be resolved on the items about to go go with them.
        std::erase_if(fixups_, [&](const Fixup& f) {
            const auto* item = dynamic_cast<const TCollectionItem*>(f.object);
            return item != nullptr && item->Collection() == &collection;
        });
        // The text replaces the collection rather than merging into it; an empty item list leaves
        // it empty.
        AtLine(line, [&] { collection.Clear(); });
        for (const TTextItem& item : value.items) {
            TCollectionItem* added = nullptr;
            // Items are added in text order, and their properties use unprefixed names.
            AtLine(item.line, [&] { added = collection.Add(); });
            for (const TTextProperty& prop : item.properties)
                ReadProperty(*added, prop.name, prop.name, prop.value, prop.line);
        }
        update.Release();
        AtLine(line, [&] { collection.EndUpdate(); });
    }

    const std::any* FindHandler(std::string_view name) const
    {
        // Handlers come from the root first, then from each owner outward.
        for (const TComponent* c = &root_; c != nullptr; c = c->Owner())
            if (const std::any* h = c->FindHandler(name)) return h;
        return nullptr;
    }

    // A component named in the text: the root, one it owns, or one of its owners or the
    // components they own; "Owner.Name" names a component owned by another.
    TComponent* FindReference(std::string_view name) const
    {
        // A dotted name is split at its first dot. For example, "dmMain.dsQuery" finds dmMain
        // first, then asks it for "dsQuery".
        const std::size_t dot = name.find('.');
        if (dot != std::string_view::npos) {
            TComponent* owner = FindReference(name.substr(0, dot));
            return owner != nullptr ? owner->FindComponent(name.substr(dot + 1)) : nullptr;
        }
        // At each level, the component's own name is checked before the components it owns, so the
        // nearest match wins.
        for (TComponent* c = &root_; c != nullptr; c = c->Owner()) {
            if (rtl::SameText(c->Name(), name)) return c;
            if (TComponent* found = c->FindComponent(name)) return found;
        }
        return nullptr;
    }

    void ResolveFixups()
    {
        // Fixups are resolved in recording order. The first name that cannot be found throws, and
        // the undo in Read then runs.
        for (const Fixup& f : fixups_) {
            TComponent* target = FindReference(f.name);
            if (target == nullptr) throw EReadError("Component " + f.name + " not found", f.line);
            AtLine(f.line, [&] { f.prop->Set(*f.object, TPropValue(static_cast<TPersistent*>(target))); });
        }
    }

    TComponent& root_;
    TReadOptions options_;
    // Components this read created, in creation order; only these are deleted on failure.
    std::vector<TComponent*> created_;
    // Components in the loading state, in the order Loaded is called.
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
};

}  // namespace

// Writes with no forced properties, starting at depth 1.
TTextObject WriteComponentTree(TComponent& root, bool withChildren)
{
    ObjectWriter writer(root);
    return writer.WriteComponent(root, withChildren, 1);
}

std::string WriteComponentText(TComponent& root, bool withChildren)
{
    return FormatObjectText(WriteComponentTree(root, withChildren));
}

TTextObject WriteComponentTree(TComponent& root, const TWriteOptions& options)
{
    ObjectWriter writer(root, options.alwaysStored);
    return writer.WriteComponent(root, options.withChildren, 1);
}

std::string WriteComponentText(TComponent& root, const TWriteOptions& options)
{
    return FormatObjectText(WriteComponentTree(root, options));
}

void ReadComponentTree(TComponent& root, const TTextObject& tree, const TReadOptions& options)
{
    ObjectReader reader(root, options);
    reader.Read(tree);
}

void ReadComponentText(TComponent& root, std::string_view text, const TReadOptions& options)
{
    // Parsing finishes before any component is touched, so malformed text fails with no state to
    // undo.
    const TTextObject tree = ParseObjectText(text);
    ReadComponentTree(root, tree, options);
}

}  // namespace classes

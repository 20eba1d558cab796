#pragma once
// What a published class of the libraries publishes, checked against the list its design
// gives: the names beyond the core ones every component and control publishes (Name, Tag,
// the bounds, Hint, HelpContext), in order, with a message that names each missing, extra,
// repeated, hidden or misplaced name; and a round trip through the text form that sets
// every value property away from its default, writes the component, reads it into a fresh
// one of the same class and compares. Header-only; the tests of each library include it.
//
//     gwtest::ExpectPublishes(TgkCheckBox::StaticClassInfo(), {"AlwaysTransparent", "Frame", ...});
//     gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkCheckBox(o); });

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Streaming.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace gwtest {

// The names `info` publishes beyond its core properties, in publish order.
inline std::vector<std::string> PublishedNames(const classes::TClassInfo& info)
{
    std::vector<std::string> names;
    for (const classes::TPropInfo* p : info.Properties())
        if (!p->IsCore()) names.push_back(p->Name());
    return names;
}

// Fails unless `info` publishes exactly `expected` (beyond its core properties), in that
// order; the message names what differs.
inline void ExpectPublishes(const classes::TClassInfo& info, const std::vector<std::string>& expected)
{
    const std::vector<std::string> actual = PublishedNames(info);
    const auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return rtl::SameText(n, name); });
    };
    std::string problems;
    std::set<std::string> seen;
    for (const std::string& name : actual)
        if (!seen.insert(rtl::UpperCase(name)).second) problems += "\n  published twice: " + name;
    for (const std::string& name : expected) {
        if (has(actual, name)) continue;
        problems += info.HidesProperty(name) ? "\n  declared but not published: " + name : "\n  missing: " + name;
    }
    for (const std::string& name : actual)
        if (!has(expected, name)) problems += "\n  extra: " + name;
    if (problems.empty()) {
        // The same names: the first place where the order differs.
        for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i)
            if (!rtl::SameText(actual[i], expected[i])) {
                problems += "\n  out of order at " + std::to_string(i) + ": " + actual[i] + " where " + expected[i] +
                            " belongs";
                break;
            }
    }
    EXPECT_TRUE(problems.empty()) << info.ClassName() << " publishes:" << problems;
}

namespace detail {

// A value of `prop` other than `now`; nullopt for kinds the round trip leaves alone.
inline std::optional<classes::TPropValue> OtherValue(const classes::TPropInfo& prop, const classes::TPropValue& now)
{
    using K = classes::TPropKind;
    switch (prop.Kind()) {
    case K::Integer: return classes::TPropValue(std::get<std::int64_t>(now) + 7);
    case K::Boolean: return classes::TPropValue(!std::get<bool>(now));
    case K::Enumeration: {
        const auto count = static_cast<std::int64_t>(prop.EnumInfo()->names.size());
        if (count < 2) return std::nullopt;
        return classes::TPropValue((std::get<std::int64_t>(now) + 1) % count);
    }
    case K::Set:
        if (prop.EnumInfo()->names.empty()) return std::nullopt;
        return classes::TPropValue(classes::TSetBits{std::get<classes::TSetBits>(now).bits ^ 1u});
    case K::String: return classes::TPropValue(std::get<std::string>(now) + "x1");
    case K::Char: return classes::TPropValue(std::get<char32_t>(now) == U'q' ? U'r' : U'q');
    case K::Float: return classes::TPropValue(std::get<double>(now) + 1.25);
    case K::Color: {
        const std::int64_t red = 0x0000FF, blue = 0xFF0000;
        return classes::TPropValue(std::get<std::int64_t>(now) == red ? blue : red);
    }
    default: return std::nullopt;
    }
}

inline bool Skipped(const std::vector<std::string>& skip, const std::string& path)
{
    return std::any_of(skip.begin(), skip.end(), [&](const std::string& s) { return rtl::SameText(s, path); });
}

// Sets every value property of `object` (and of its sub-objects, dotted) away from its
// value; the paths it set go into `paths`.
inline void SetAllAway(classes::TPersistent& object, const std::string& prefix, const std::vector<std::string>& skip,
                       std::vector<std::string>& paths, int depth)
{
    using K = classes::TPropKind;
    for (const classes::TPropInfo* prop : object.ClassInfo().Properties()) {
        if (prop->IsCore()) continue;
        const std::string path = prefix + prop->Name();
        if (Skipped(skip, path)) continue;
        const classes::TPropValue now = prop->Get(object);
        if (prop->Kind() == K::Object) {
            if (auto* sub = std::get<classes::TPersistent*>(now); sub != nullptr && depth < 2)
                SetAllAway(*sub, path + ".", skip, paths, depth + 1);
            continue;
        }
        if (prop->Kind() == K::Strings) {
            if (rtl::TStrings* list = std::get<rtl::TStrings*>(now)) {
                try {
                    list->SetText("Alpha\nBeta\n");
                    paths.push_back(path);
                } catch (const std::exception&) {
                    // A list that refuses these lines keeps its own; it is compared all the same.
                    paths.push_back(path);
                }
            }
            continue;
        }
        const auto value = OtherValue(*prop, now);
        if (!value) continue;
        try {
            prop->Set(object, *value);
        } catch (const std::exception&) {
            // A value the setter refuses: the property keeps what it had, compared below.
        }
        paths.push_back(path);
    }
}

inline std::string Show(const std::optional<classes::TPropValue>& v)
{
    if (!v) return "(absent)";
    if (const auto* i = std::get_if<std::int64_t>(&*v)) return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&*v)) return *b ? "True" : "False";
    if (const auto* s = std::get_if<std::string>(&*v)) return "'" + *s + "'";
    if (const auto* d = std::get_if<double>(&*v)) return std::to_string(*d);
    if (const auto* bits = std::get_if<classes::TSetBits>(&*v)) return "set " + std::to_string(bits->bits);
    if (const auto* c = std::get_if<char32_t>(&*v)) return "char " + std::to_string(static_cast<std::uint32_t>(*c));
    if (const auto* l = std::get_if<rtl::TStrings*>(&*v)) return *l ? "[" + (*l)->Text() + "]" : "nil list";
    return "(value)";
}

inline bool Same(const std::optional<classes::TPropValue>& a, const std::optional<classes::TPropValue>& b)
{
    if (!a || !b) return !a && !b;
    const auto* la = std::get_if<rtl::TStrings*>(&*a);
    const auto* lb = std::get_if<rtl::TStrings*>(&*b);
    if (la && lb) return (*la ? (*la)->Text() : "") == (*lb ? (*lb)->Text() : "");
    return classes::SamePropValue(*a, *b);
}

// A form holding one component named "c" made by `make`.
inline classes::TComponent* Place(ui::TForm& form, const std::function<classes::TComponent*(classes::TComponent*)>& make)
{
    classes::TComponent* c = make(&form);
    c->SetName("c");
    if (auto* control = dynamic_cast<ui::TControl*>(c)) control->SetParent(&form);
    return c;
}

}  // namespace detail

// Sets every published value property of a component made by `make` (sub-objects
// included, string lists given two lines) away from its value, writes the form holding it,
// reads that text into a fresh form and expects each property back as it was written,
// with no line skipped. `skip`: dotted paths left alone, each for a reason the caller
// states.
inline void ExpectStoredAndReadBack(const std::function<classes::TComponent*(classes::TComponent*)>& make,
                                    const std::vector<std::string>& skip = {})
{
    ui::TForm written(nullptr);
    written.SetName("Form");
    classes::TComponent* a = detail::Place(written, make);
    std::vector<std::string> paths;
    detail::SetAllAway(*a, "", skip, paths, 0);
    const std::string text = classes::WriteComponentText(written);

    ui::TForm read(nullptr);
    std::vector<std::string> skippedLines;
    classes::TReadOptions options;
    options.skipped = &skippedLines;
    try {
        classes::ReadComponentText(read, text, options);
    } catch (const std::exception& e) {
        ADD_FAILURE() << a->ClassName() << " text does not read back: " << e.what() << "\n" << text;
        return;
    }
    for (const std::string& line : skippedLines) ADD_FAILURE() << a->ClassName() << ": " << line << "\n" << text;
    classes::TComponent* b = read.FindComponent("c");
    ASSERT_NE(b, nullptr) << text;
    for (const std::string& path : paths) {
        const auto va = classes::GetPropValue(*a, path), vb = classes::GetPropValue(*b, path);
        EXPECT_TRUE(detail::Same(va, vb)) << a->ClassName() << "." << path << ": written " << detail::Show(va)
                                          << ", read back " << detail::Show(vb) << "\n"
                                          << text;
    }
}

}  // namespace gwtest

/*
 * Checks the published-property metadata of the test classes. A class can re-publish an inherited
 * property in place with a new default, or republish an ancestor's event. PublishOnly narrows or
 * reorders what is published while keeping the core properties in front. The name-based get and
 * set helpers match names without regard to case, follow dotted paths through sub-objects, and
 * answer not-found or throw on values that do not fit. The class registry creates components by
 * name and refuses a second class under a name already taken.
 */
#include <gtest/gtest.h>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/Log.h"
#include "platform/classes/TypInfo.h"
#include "tests/classes/TestComponents.h"

namespace classes::test {
namespace {

// Re-publishes Color with another default: the property keeps its place.
class TTestPanel : public TTestControl {
    GW_CLASS(TTestPanel)

public:
    // The constructor sets the same value as the new published default, so a fresh panel does not
    // write Color.
    explicit TTestPanel(TComponent* owner) : TTestControl(owner) { SetColor(rtl::clWhite); }
};

GW_IMPLEMENT_CLASS(TTestPanel, TTestControl)
{
    p.Color("Color", &TTestPanel::Color, &TTestPanel::SetColor, rtl::clWhite);
    // Publishing the ancestor's member again keeps one field; compare TTestShadow below.
    p.Event("OnClick", &TTestPanel::OnClick);  // an ancestor's event, published again
}

// Publishes a short list of its own, in its own order: the rest of its ancestry's
// properties stay declared but are no longer published.
class TTestNarrow : public TTestControl {
    GW_CLASS(TTestNarrow)

public:
    using TTestControl::TTestControl;
};

GW_IMPLEMENT_CLASS(TTestNarrow, TTestControl)
{
    // Only these three follow the core properties; everything else TTestControl declares becomes
    // hidden.
    p.PublishOnly({"Value", "Caption", "OnClick"});
}

// Publishes again, by name, what its parent hid, and one property of its own.
class TTestWide : public TTestNarrow {
    GW_CLASS(TTestWide)

public:
    using TTestNarrow::TTestNarrow;
    int Extra() const { return extra_; }
    void SetExtra(int v) { extra_ = v; }

private:
    int extra_ = 0;
};

GW_IMPLEMENT_CLASS(TTestWide, TTestNarrow)
{
    p.Integer("Extra", &TTestWide::Extra, &TTestWide::SetExtra);
    // Font and Color were hidden by TTestNarrow and are published again by name. OnClick is left
    // out, so it becomes hidden here.
    p.PublishOnly({"Caption", "Font", "Extra", "Color", "Value"});
}

// Declares an event of its own under an ancestor's event's name: binding "OnClick" by name
// reaches this field, and whatever fires the ancestor's OnClick never sees the handler.
class TTestShadow : public TTestControl {
    GW_CLASS(TTestShadow)

public:
    using TTestControl::TTestControl;
    // This member hides TTestControl::OnClick in C++, so the two are separate fields.
    TNotifyEvent OnClick;
};

GW_IMPLEMENT_CLASS(TTestShadow, TTestControl)
{
    p.Event("OnClick", &TTestShadow::OnClick);
}

// Collects the published property names in publish order, for comparison with expected lists.
std::vector<std::string> Names(const TClassInfo& info)
{
    std::vector<std::string> names;
    for (const TPropInfo* p : info.Properties()) names.push_back(p->Name());
    return names;
}

TEST(TypInfo, PropertiesAreInPublishOrderInheritedFirst)
{
    const std::vector<std::string> expected{"Name", "Tag", "Left", "Small", "Caption", "Align", "Anchors",
                                            "Visible", "PasswordChar", "Ratio", "Color", "Value", "Items",
                                            "Font", "Options", "Columns", "Lines", "Buddy", "OnClick", "OnKey"};
    EXPECT_EQ(Names(TTestControl::StaticClassInfo()), expected);
    // A re-published property replaces the inherited one in place, with its own default.
    EXPECT_EQ(Names(TTestPanel::StaticClassInfo()), expected);
    // The lowercase lookup finds "Color", so FindProperty ignores case.
    const TPropInfo* color = TTestPanel::StaticClassInfo().FindProperty("color");
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(SamePropValue(*color->Default(), TPropValue(std::int64_t{rtl::clWhite})));
    EXPECT_TRUE(SamePropValue(*TTestControl::StaticClassInfo().FindProperty("Color")->Default(),
                              TPropValue(std::int64_t{rtl::clBtnFace})));
}

TEST(TypInfo, AnEventPublishedAgainIsTheSameFieldUnlessTheClassDeclaresItsOwn)
{
    const TPropInfo* base = TTestControl::StaticClassInfo().FindProperty("OnClick");
    ASSERT_NE(base, nullptr);
    struct Case {
        const TClassInfo& info;
        const char* name;
        bool sameField;
    };
    const Case cases[] = {
        {TTestPanel::StaticClassInfo(), "OnClick", true},    // published again from the ancestor's member
        {TTestNarrow::StaticClassInfo(), "OnClick", true},   // inherited as it is
        {TTestShadow::StaticClassInfo(), "OnClick", false},  // a member of its own
        {TTestControl::StaticClassInfo(), "OnKey", false},   // another event
        {TTestControl::StaticClassInfo(), "Caption", false}, // no event at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.ClassName() + "." + c.name);
        const TPropInfo* prop = c.info.DeclaredProperty(c.name);
        ASSERT_NE(prop, nullptr);
        // The check is made both ways, so SameEventField must give the same answer from either
        // side.
        EXPECT_EQ(prop->SameEventField(*base), c.sameField);
        EXPECT_EQ(base->SameEventField(*prop), c.sameField);
    }
    // A class's declared properties include those it does not publish.
    EXPECT_EQ(TTestNarrow::StaticClassInfo().DeclaredProperty("Font"), TTestControl::StaticClassInfo().FindProperty("Font"));
    EXPECT_EQ(TTestNarrow::StaticClassInfo().DeclaredProperty("NoSuch"), nullptr);
}

TEST(TypInfo, AClassCanPublishExactlyItsOwnListInItsOwnOrder)
{
    // The core properties (Name and Tag here) stay in front of any list.
    EXPECT_EQ(Names(TTestNarrow::StaticClassInfo()), (std::vector<std::string>{"Name", "Tag", "Value", "Caption", "OnClick"}));
    EXPECT_TRUE(TTestNarrow::StaticClassInfo().HidesProperty("font"));
    EXPECT_FALSE(TTestNarrow::StaticClassInfo().HidesProperty("Value"));
    // A name the class never declared counts as not hidden, not as hidden.
    EXPECT_FALSE(TTestNarrow::StaticClassInfo().HidesProperty("NoSuch"));
    EXPECT_EQ(Names(TTestWide::StaticClassInfo()),
              (std::vector<std::string>{"Name", "Tag", "Caption", "Font", "Extra", "Color", "Value"}));
    EXPECT_FALSE(TTestWide::StaticClassInfo().HidesProperty("Font"));
    EXPECT_TRUE(TTestWide::StaticClassInfo().HidesProperty("OnClick"));
    // The ancestor is untouched.
    EXPECT_NE(TTestControl::StaticClassInfo().FindProperty("Font"), nullptr);

    TTestNarrow narrow(nullptr);
    // A hidden property is unreachable by path too, so Font.Size is not found.
    EXPECT_EQ(FindProperty(narrow, "Font.Size"), nullptr);
    EXPECT_FALSE(SetPropValue(narrow, "Ratio", TPropValue(2.0)));
    EXPECT_TRUE(SetPropValue(narrow, "Value", TPropValue(std::int64_t{4})));
    EXPECT_EQ(narrow.Value(), 4);
    // The text form neither writes nor reads what the class does not publish, and says why.
    narrow.SetRatio(2.5);
    EXPECT_EQ(WriteComponentText(narrow).find("Ratio"), std::string::npos);
    std::vector<std::string> skipped;
    TReadOptions options;
    options.skipped = &skipped;
    rtl::TLogCapture log;
    // This text uses LF line ends only. The two skips are reported differently: a hidden property
    // "does not publish", an unknown one "has no property". Each skip is also logged once.
    ReadComponentText(narrow, "object n: TTestNarrow\n  Ratio = 4.0\n  Wobble = 1\nend\n", options);
    EXPECT_EQ(narrow.Ratio(), 2.5);
    EXPECT_EQ(skipped, (std::vector<std::string>{"line 2: TTestNarrow does not publish Ratio",
                                                 "line 3: TTestNarrow has no property Wobble"}));
    EXPECT_EQ(log.Lines().size(), 2u);
    options.strict = true;
    try {
        ReadComponentText(narrow, "object n: TTestNarrow\n  Ratio = 4.0\nend\n", options);
        ADD_FAILURE() << "read a property the class does not publish";
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("TTestNarrow does not publish Ratio"), std::string::npos) << e.what();
    }
}

TEST(TypInfo, ASlipInAPublishedListIsFoundAtOnce)
{
    struct Slip : TTestControl {
        using TTestControl::TTestControl;
    };
    // Each call builds a throwaway class info and publishes on it, so the global registry is never
    // touched. PublishOnly checks its list against the declared properties at once.
    const auto make = [](std::initializer_list<std::string_view> names) {
        TClassInfo info = TClassInfo::Make<Slip>("TSlip", &TTestControl::StaticClassInfo(), nullptr);
        TPublisher<Slip>(info).PublishOnly(names);
    };
    EXPECT_THROW(make({"Caption", "Wobble"}), std::logic_error);
    // A name given twice in different case counts as a duplicate.
    EXPECT_THROW(make({"Caption", "caption"}), std::logic_error);
    EXPECT_NO_THROW(make({"Caption"}));
}

TEST(TypInfo, GetAndSetByNameIgnoringCaseAndThroughSubObjects)
{
    TTestControl c(nullptr);
    EXPECT_TRUE(SetPropValue(c, "left", TPropValue(std::int64_t{42})));
    EXPECT_EQ(c.Left(), 42);
    EXPECT_EQ(GetOrdProp(c, "LEFT"), 42);
    EXPECT_TRUE(SetPropValue(c, "Font.Color", TPropValue(std::int64_t{rtl::clRed})));
    EXPECT_EQ(c.Font()->Color(), rtl::clRed);
    EXPECT_TRUE(SetPropValue(c, "Options.Margin", TPropValue(std::int64_t{7})));
    EXPECT_EQ(c.Options()->Margin(), 7);
    EXPECT_TRUE(SetEnumProp(c, "Align", "alClient"));
    EXPECT_EQ(c.Align(), alClient);
    EXPECT_EQ(GetEnumProp(c, "Align"), "alClient");
    EXPECT_FALSE(SetEnumProp(c, "Align", "alNowhere"));
    c.SetCaption("hello");
    EXPECT_EQ(GetStrProp(c, "Caption"), "hello");
    // The Strings and Object getters return the live sub-objects, not copies of their contents.
    EXPECT_EQ(GetStringsProp(c, "Items"), c.Items());
    EXPECT_EQ(GetObjectProp(c, "Font"), c.Font());
    EXPECT_TRUE(GetBoolProp(c, "Visible"));
}

TEST(TypInfo, MissingPropertiesAnswerNotFound)
{
    TTestControl c(nullptr);
    EXPECT_EQ(FindProperty(c, "PictureMasks"), nullptr);
    EXPECT_FALSE(GetPropValue(c, "PictureMasks").has_value());
    EXPECT_FALSE(SetPropValue(c, "PictureMasks", TPropValue(std::string("x"))));
    EXPECT_EQ(GetStringsProp(c, "ControlType"), nullptr);
    EXPECT_EQ(GetStrProp(c, "DatabaseName"), "");
    // A missing property yields the caller's fallback, here true.
    EXPECT_TRUE(GetBoolProp(c, "PictureMaskFromDataSet", true));
    EXPECT_FALSE(GetOrdProp(c, "Font.Nothing").has_value());
    EXPECT_FALSE(GetPropValue(c, "Left.Nothing").has_value());
    // Present but of another kind: the fallback.
    EXPECT_EQ(GetStringsProp(c, "Caption"), nullptr);
    EXPECT_EQ(GetStrProp(c, "Left", "fallback"), "fallback");
}

TEST(TypInfo, ValuesThatDoNotFitAreRefused)
{
    TTestControl c(nullptr);
    struct Case {
        const char* prop;
        TPropValue value;
    };
    // Each case names a real property but gives a value of the wrong kind or outside its range.
    const std::vector<Case> cases{
        {"Left", TPropValue(std::string("12"))},
        {"Left", TPropValue(std::int64_t{1} << 40)},
        {"Small", TPropValue(std::int64_t{70000})},
        {"Align", TPropValue(std::int64_t{6})},
        {"Align", TPropValue(std::int64_t{-1})},
        {"Anchors", TPropValue(TSetBits{1u << 4})},
        {"Visible", TPropValue(std::int64_t{1})},
        {"Color", TPropValue(std::int64_t{1} << 33)},
        {"OnClick", TPropValue(TEventValue{"Nothing", {}})},
        {"OnClick", TPropValue(TEventValue{"Wrong", std::any(std::function<void(TObject*, int&)>())})},
        {"Buddy", TPropValue(static_cast<TPersistent*>(c.Font()))},
    };
    for (const Case& k : cases) {
        EXPECT_THROW(SetPropValue(c, k.prop, k.value), EPropertyError) << k.prop;
    }
    // Left is still 0, so the rejected values were not stored.
    EXPECT_EQ(c.Left(), 0);
}

TEST(TypInfo, EventsBindHandlersOfTheirOwnSignature)
{
    TTestControl c(nullptr);
    int fired = 0;
    const TPropValue handler = TEventValue{"Click", std::any(TNotifyEvent::Handler([&](TObject*) { ++fired; }))};
    EXPECT_TRUE(SetPropValue(c, "OnClick", handler));
    c.OnClick(&c);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(std::get<TEventValue>(*GetPropValue(c, "OnClick")).name, "Click");
    // An empty TEventValue clears the binding, so OnClick tests false afterwards.
    EXPECT_TRUE(SetPropValue(c, "OnClick", TPropValue(TEventValue{})));
    EXPECT_FALSE(c.OnClick);
}

TEST(TypInfo, ClassesAreTestedAndCreatedByName)
{
    RegisterTestClasses();
    // TTestPanel is not part of RegisterTestClasses, so it is registered here and unregistered at
    // the end.
    RegisterClasses<TTestPanel>();
    TTestPanel panel(nullptr);
    // InheritsFrom matches class names without regard to case and walks the whole ancestry, up to
    // TObject.
    EXPECT_TRUE(panel.InheritsFrom("ttestcontrol"));
    EXPECT_TRUE(panel.InheritsFrom("TComponent"));
    EXPECT_TRUE(panel.InheritsFrom("TPersistent"));
    EXPECT_FALSE(panel.InheritsFrom("TTestForm"));
    EXPECT_TRUE(panel.InheritsFrom("TObject"));

    TTestForm owner(nullptr);
    // The lowercase-insensitive lookup finds TTestPanel. The owner is passed to the constructor,
    // which also sets clWhite.
    TComponent* created = CreateComponent("TTESTPANEL", &owner);
    EXPECT_EQ(created->ClassName(), "TTestPanel");
    EXPECT_EQ(created->Owner(), &owner);
    EXPECT_EQ(dynamic_cast<TTestPanel*>(created)->Color(), rtl::clWhite);
    EXPECT_THROW(CreateComponent("TNoSuchThing", &owner), EClassNotFound);
    // Abstract and non-component classes cannot be created by name.
    RegisterClass(TFont::StaticClassInfo());
    EXPECT_THROW(CreateComponent("TFont", &owner), EClassNotFound);
    UnregisterClass(TFont::StaticClassInfo());
    EXPECT_EQ(FindClassInfo("TFont"), nullptr);
    UnregisterClass(TTestPanel::StaticClassInfo());
}

TEST(TypInfo, AClassNameIsRegisteredOnce)
{
    // A different TClassInfo that uses the name of a class already registered. It is static so it
    // outlives the registry call.
    static const TClassInfo impostor = TClassInfo::Make<TTestControl>("TTestControl", &TComponent::StaticClassInfo(), nullptr);
    RegisterTestClasses();
    // Registering the same class info again is allowed. Only a different class under a taken name
    // is refused.
    EXPECT_NO_THROW(RegisterTestClasses());
    EXPECT_THROW(RegisterClass(impostor), EComponentError);
}

}  // namespace
}  // namespace classes::test

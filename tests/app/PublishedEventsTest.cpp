// Every class the program registers against its ancestry: a published event name that a
// descendant declares again must be the ancestor's event published again, not a field of
// the descendant's own. Under the same name, a stored form's handler would be bound to the
// descendant's field while the ancestor's code fires its own, and the two never meet. The few
// events published on purpose as other events under a control's name are listed with why.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/Program.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"

namespace {

// Events published on purpose as another event under the control's name, each with why.
const std::map<std::string, std::string> kIntended = {
    {"TgkMonthCalendar.OnMouseDown", "the button event with the date under the pointer"},
    {"TgkMonthCalendar.OnMouseUp", "the button event with the date under the pointer"},
    {"TgkMonthCalendar.OnMouseMove", "the move event with the date under the pointer"},
};

TEST(PublishedEvents, NoRegisteredClassHidesAnAncestorsEvent)
{
    app::RegisterAppClasses();
    const auto registered = classes::RegisteredClasses();
    ASSERT_GE(registered.size(), 50u);
    std::set<std::string> hiding;  // each declaring class once, however many descendants it has
    std::set<std::string> intended;
    for (const classes::TClassInfo* info : registered) {
        for (const classes::TPropInfo* prop : info->Properties()) {
            // Each step of the ancestry compared with the one above it, so that a field an
            // unregistered ancestor declared again is found through its registered descendants.
            for (const classes::TClassInfo* c = info; c->Parent() != nullptr; c = c->Parent()) {
                const classes::TPropInfo* mine = c->DeclaredProperty(prop->Name());
                const classes::TPropInfo* above = c->Parent()->DeclaredProperty(prop->Name());
                if (mine == nullptr || above == nullptr) break;
                if (mine == above) continue;
                const bool events = mine->Kind() == classes::TPropKind::Event || above->Kind() == classes::TPropKind::Event;
                if (!events || mine->SameEventField(*above)) continue;
                const std::string name = c->ClassName() + "." + prop->Name();
                if (kIntended.contains(name))
                    intended.insert(name);
                else
                    hiding.insert(name + " hides " + c->Parent()->ClassName() + "." + above->Name());
            }
        }
    }
    EXPECT_EQ(hiding, std::set<std::string>{});
    // The list names only what is still there.
    EXPECT_EQ(intended.size(), kIntended.size());
}

}  // namespace

// The frame controller: each setting copied by name into the controls that accept it,
// controls that do not, registering twice, FrameFlat while a form loads, controls moved
// between controllers and freed, and what a form stores with and without a controller.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framedctrls/FcClasses.h"
#include "framedctrls/FcCmboBx.h"
#include "framedctrls/FcCommon.h"
#include "framedctrls/FcEdit.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Forms.h"

namespace {

using namespace framedctrls;

// Each test gets a form that owns a frame controller and a framed edit, both created with the form
// as owner, and the fixture frees only the form. Tests change settings on the controller, register
// the edit through AddControl or SetFrameController, push settings with UpdateControl or
// UpdateControls, and then read the edit's own properties back. Settings travel per number
// (fwColor up to fwFrameVisible, or fwAll), and the controller keeps a list of registered controls
// that must follow moves and deletes. Stored form texts are read back, so the classes are
// registered once for the suite, before any test runs.
class FrameControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Registered before any form text is read, because ReadDescription builds
        // TFcFrameController and TFcEdit from the class names written in the text.
        ui::RegisterUiClasses();
        RegisterFramedClasses();
    }
    void SetUp() override
    {
        form = std::make_unique<ui::TForm>(nullptr);
        controller = new TFcFrameController(form.get());
        edit = new TFcEdit(form.get());
        edit->SetParent(form.get());
    }
    std::unique_ptr<ui::TForm> form;
    TFcFrameController* controller = nullptr;
    TFcEdit* edit = nullptr;
};

// Setting `what` on the controller changes that one property of the edit and no other.
struct TWhatCase {
    // One of the fw numbers passed to UpdateControl.
    int what;
    // Makes the single setting on the controller.
    std::function<void(TFcFrameController&)> change;
    // True once the edit shows that setting.
    std::function<bool(const TFcEdit&)> copied;
};

TEST_F(FrameControllerTest, EachSettingIsCopiedAloneByItsNumber)
{
    const std::vector<TWhatCase> cases{
        {fwColor, [](auto& c) { c.SetColor(rtl::clAqua); }, [](auto& e) { return e.Color() == rtl::clAqua; }},
        {fwFrameColor, [](auto& c) { c.SetFrameColor(rtl::clRed); },
         [](auto& e) { return e.FrameColor() == rtl::clRed; }},
        {fwFrameFlat, [](auto& c) { c.SetFrameFlat(true); }, [](auto& e) { return e.FrameFlat(); }},
        {fwFrameFlatStyle, [](auto& c) { c.SetFrameFlatStyle(fsPopup); },
         [](auto& e) { return e.FrameFlatStyle() == fsPopup; }},
        {fwFrameFocusStyle, [](auto& c) { c.SetFrameFocusStyle(fsRaised); },
         [](auto& e) { return e.FrameFocusStyle() == fsRaised; }},
        {fwFrameSides, [](auto& c) { c.SetFrameSides(TSides{sdTop}); },
         [](auto& e) { return e.FrameSides() == TSides{sdTop}; }},
        {fwFrameStyle, [](auto& c) { c.SetFrameStyle(fsGroove); },
         [](auto& e) { return e.FrameStyle() == fsGroove; }},
        {fwFrameVisible, [](auto& c) { c.SetFrameVisible(true); }, [](auto& e) { return e.FrameVisible(); }},
    };
    // Each case builds a new source and target with no owner, so nothing from an earlier case
    // carries over and the target has no controller of its own.
    for (const TWhatCase& c : cases) {
        TFcFrameController source(nullptr);
        TFcEdit target(nullptr);
        source.BeginUpdate();  // nothing travels until asked
        c.change(source);
        source.EndUpdate();
        // Tries every integer from fwColor to fwFrameVisible except the case's own; a copy made
        // here would show that a number carries a setting that is not its own.
        for (int other = fwColor; other <= fwFrameVisible; ++other)
            if (other != c.what) source.UpdateControl(&target, other);
        EXPECT_FALSE(c.copied(target)) << "what " << c.what << " arrived through another number";
        source.UpdateControl(&target, c.what);
        EXPECT_TRUE(c.copied(target)) << "what " << c.what;
    }
    // FlatButtons is not published by the edit: skipped without a word.
    controller->SetFlatButtons(false);
    EXPECT_NO_THROW(controller->UpdateControl(edit, fwFlatButtons));
}

TEST_F(FrameControllerTest, RegisteringCopiesEverythingAndLaterChangesFollow)
{
    controller->SetFrameStyle(fsBump);
    controller->SetColor(rtl::clYellow);
    // SetFrameController registers the edit and copies every setting at once; afterwards a setter
    // on the controller reaches the edit without any explicit UpdateControl call.
    edit->SetFrameController(controller);
    EXPECT_EQ(edit->FrameStyle(), fsBump);
    EXPECT_EQ(edit->Color(), rtl::clYellow);
    controller->SetFrameColor(rtl::clLime);
    EXPECT_EQ(edit->FrameColor(), rtl::clLime);
}

// The settings travel by published name: both published framed controls still publish every
// one they take (the edit has no FlatButtons), whatever else their lists leave out.
TEST_F(FrameControllerTest, BothPublishedControlsTakeEverySettingByName)
{
    // FrameFlat comes first: on a live controller it forces FrameVisible, fsStatus and all sides,
    // and the setters after it override the style and sides.
    controller->SetFrameFlat(true);
    controller->SetColor(rtl::clAqua);
    // The edit has no FlatButtons, so only the combo box is checked for it.
    controller->SetFlatButtons(false);
    controller->SetFrameColor(rtl::clRed);
    controller->SetFrameFlatStyle(fsPopup);
    controller->SetFrameFocusStyle(fsRaised);
    controller->SetFrameSides(TSides{sdTop});
    controller->SetFrameStyle(fsGroove);
    auto* combo = new TFcColorComboBox(form.get());
    combo->SetParent(form.get());
    edit->SetFrameController(controller);
    combo->SetFrameController(controller);

    EXPECT_EQ(edit->Color(), rtl::clAqua);
    EXPECT_EQ(edit->FrameColor(), rtl::clRed);
    EXPECT_TRUE(edit->FrameFlat());
    EXPECT_EQ(edit->FrameFlatStyle(), fsPopup);
    EXPECT_EQ(edit->FrameFocusStyle(), fsRaised);
    EXPECT_EQ(edit->FrameSides(), TSides{sdTop});
    EXPECT_EQ(edit->FrameStyle(), fsGroove);
    // FrameVisible is never set directly here; it comes from FrameFlat.
    EXPECT_TRUE(edit->FrameVisible());

    EXPECT_EQ(combo->Color(), rtl::clAqua);
    EXPECT_FALSE(combo->FlatButtons());
    EXPECT_EQ(combo->FrameColor(), rtl::clRed);
    EXPECT_TRUE(combo->FrameFlat());
    EXPECT_EQ(combo->FrameFlatStyle(), fsPopup);
    EXPECT_EQ(combo->FrameFocusStyle(), fsRaised);
    EXPECT_EQ(combo->FrameSides(), TSides{sdTop});
    EXPECT_EQ(combo->FrameStyle(), fsGroove);
    EXPECT_TRUE(combo->FrameVisible());
}

TEST_F(FrameControllerTest, ControlsThatDoNotAcceptAreLeftAlone)
{
    // A plain TEdit is not a framed control, so the controller has nothing to copy into it.
    auto* plain = new ui::TEdit(form.get());
    plain->SetColor(rtl::clRed);
    // The framed edit opts out, so it is listed but should not change.
    edit->SetUseFrameController(false);
    controller->AddControl(plain);
    controller->AddControl(edit);
    controller->SetColor(rtl::clAqua);
    controller->SetFrameStyle(fsRaised);
    // Even fwAll leaves both controls untouched: clWindow and fsFlat are the values the edit
    // already had.
    controller->UpdateControls(fwAll);
    EXPECT_EQ(plain->Color(), rtl::clRed);
    EXPECT_EQ(edit->Color(), rtl::clWindow);
    EXPECT_EQ(edit->FrameStyle(), fsFlat);
}

TEST_F(FrameControllerTest, RegisteringTwiceKeepsOneEntryAndCopiesOnce)
{
    controller->SetFrameStyle(fsRaised);
    // The first AddControl copies fsRaised into the edit.
    controller->AddControl(edit);
    edit->SetFrameStyle(fsPopup);
    // A second AddControl neither adds a second entry nor copies again; otherwise the fsPopup set
    // between the two calls would be overwritten with fsRaised.
    controller->AddControl(edit);
    EXPECT_EQ(controller->RegisteredControls().size(), 1u);
    EXPECT_EQ(edit->FrameStyle(), fsPopup);
}

TEST_F(FrameControllerTest, FrameFlatWhileLoadingKeepsTheStreamedSidesAndStyle)
{
    TFcFrameController live(nullptr);
    live.SetFrameStyle(fsRaised);
    live.SetFrameSides(TSides{sdLeft});
    // On a live controller, FrameFlat discards the fsRaised and sdLeft set just before it.
    live.SetFrameFlat(true);
    EXPECT_TRUE(live.FrameVisible());
    EXPECT_EQ(live.FrameStyle(), fsStatus);
    EXPECT_EQ(live.FrameSides(), kAllSides);

    ui::TForm loaded(nullptr);
    // The same three values are streamed with FrameFlat last; while loading, FrameFlat still makes
    // the frame visible but keeps the streamed style and sides.
    loaded.ReadDescription(
        "object F: TForm\n"
        "  object Ctl: TFcFrameController\n"
        "    FrameStyle = fsRaised\n"
        "    FrameSides = [sdLeft]\n"
        "    FrameFlat = True\n"
        "  end\n"
        "  object Ed: TFcEdit\n"
        "    FrameController = Ctl\n"
        "  end\n"
        "end\n");
    auto* ctl = loaded.FindComponent<TFcFrameController>("Ctl");
    auto* ed = loaded.FindComponent<TFcEdit>("Ed");
    ASSERT_NE(ctl, nullptr);
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ctl->FrameVisible());
    EXPECT_EQ(ctl->FrameStyle(), fsRaised);
    EXPECT_EQ(ctl->FrameSides(), TSides{sdLeft});
    // Its Loaded copied the settings into the edit.
    EXPECT_EQ(ed->FrameStyle(), fsRaised);
    EXPECT_TRUE(ed->FrameVisible());
    EXPECT_EQ(ed->FrameSides(), TSides{sdLeft});
}

TEST_F(FrameControllerTest, MovedControlsLeaveTheFirstListAndFreedOnesLeaveTheSecond)
{
    auto* second = new TFcFrameController(form.get());
    edit->SetFrameController(controller);
    // Moving the edit to another controller must take it off the first list.
    edit->SetFrameController(second);
    EXPECT_TRUE(controller->RegisteredControls().empty());
    ASSERT_EQ(second->RegisteredControls().size(), 1u);
    // Deleting the edit must take it off the second list; the pointer is cleared because the edit
    // no longer exists.
    delete edit;
    edit = nullptr;
    EXPECT_TRUE(second->RegisteredControls().empty());
    controller->SetColor(rtl::clRed);  // would reach a freed edit if it were still listed
    second->SetColor(rtl::clRed);
}

TEST_F(FrameControllerTest, AFreedControllerLeavesItsControlsWithoutAReference)
{
    edit->SetFrameController(controller);
    // Freeing the controller clears the edit's reference, so a later frame setter on the edit has
    // nothing to reach.
    delete controller;
    controller = nullptr;
    EXPECT_EQ(edit->FrameController(), nullptr);
    edit->SetFrameStyle(fsGroove);  // no controller to reach
}

TEST_F(FrameControllerTest, FrameSettingsAreStoredOnlyWithoutAController)
{
    // A name is needed for the component to be written as text.
    edit->SetName("Ed");
    edit->SetFrameStyle(fsStatus);
    edit->SetFrameVisible(true);
    std::string text = classes::WriteComponentText(*edit);
    EXPECT_NE(text.find("FrameStyle = fsStatus"), std::string::npos) << text;
    EXPECT_NE(text.find("FrameVisible = True"), std::string::npos) << text;
    // Named so that the edit can store its reference as "FrameController = Ctl".
    controller->SetName("Ctl");
    controller->SetFrameStyle(fsStatus);
    controller->SetFrameVisible(true);
    edit->SetFrameController(controller);
    text = classes::WriteComponentText(*edit);
    // With a controller, the frame settings belong to the controller, so the edit writes only the
    // reference.
    EXPECT_EQ(text.find("FrameStyle"), std::string::npos) << text;
    EXPECT_EQ(text.find("FrameVisible"), std::string::npos) << text;
    EXPECT_NE(text.find("FrameController = Ctl"), std::string::npos) << text;
}

TEST_F(FrameControllerTest, AStoredLoginFormPlacesTheEditsWithTheirFrames)
{
    // Mixes frame settings with ordinary edit properties; FrameSides is not in the text, so the
    // edit must end up with all sides.
    ui::TForm login(nullptr);
    login.ReadDescription(
        "object FrmLogin: TForm\n"
        "  object ed_UserName: TFcEdit\n"
        "    OEMConvert = True\n"
        "    ImeMode = imClose\n"
        "    ImeName = 'Pinyin'\n"
        "    FrameFlat = True\n"
        "    FrameStyle = fsStatus\n"
        "    FrameVisible = True\n"
        "  end\n"
        "  object ed_Password: TFcEdit\n"
        "    PasswordChar = '*'\n"
        "    FrameFlat = True\n"
        "    FrameStyle = fsStatus\n"
        "    FrameVisible = True\n"
        "  end\n"
        "end\n");
    auto* user = login.FindComponent<TFcEdit>("ed_UserName");
    auto* password = login.FindComponent<TFcEdit>("ed_Password");
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(user->FrameFlat());
    EXPECT_EQ(user->FrameStyle(), fsStatus);
    EXPECT_TRUE(user->FrameVisible());
    EXPECT_EQ(user->FrameSides(), kAllSides);
    EXPECT_EQ(password->PasswordChar(), '*');
    // Stored and read back, though nothing here acts on them.
    EXPECT_TRUE(user->OEMConvert());
    EXPECT_EQ(user->ImeMode(), ui::imClose);
    // Writing the loaded edit back out shows that ImeName survived the round trip.
    const std::string text = classes::WriteComponentText(*user);
    EXPECT_NE(text.find("ImeName = 'Pinyin'"), std::string::npos) << text;
}

}  // namespace

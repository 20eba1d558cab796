// What the framed controls publish, name by name and in order, and that every value they
// publish is written to a form and read back as it was.

#include <gtest/gtest.h>

#include "framedctrls/FcClasses.h"
#include "framedctrls/FcCmboBx.h"
#include "framedctrls/FcCommon.h"
#include "framedctrls/FcEdit.h"
#include "tests/support/PublishedList.h"

namespace {

using namespace framedctrls;

// Each test compares the names a class publishes, in order, with a literal list through
// gwtest::ExpectPublishes. For the three component classes a factory lambda then hands a new
// instance, created with the given owner, to gwtest::ExpectStoredAndReadBack, which checks that
// each published value is written to a form and read back unchanged. TFcColorNames only has its
// names checked. The UI classes and the framed classes are registered once for the suite, before
// any test runs.
class FramedPublishedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Once for the whole suite, not once per test.
        ui::RegisterUiClasses();
        RegisterFramedClasses();
    }
};

TEST_F(FramedPublishedLists, FrameController)
{
    // Unlike the edit, the controller publishes FlatButtons, so that combo boxes can take it by
    // name.
    gwtest::ExpectPublishes(TFcFrameController::StaticClassInfo(),
                            {"Color", "FlatButtons", "FrameColor", "FrameFlat", "FrameFlatStyle", "FrameFocusStyle",
                             "FrameSides", "FrameStyle", "FrameVisible"});
    // The lambda receives the owner and returns the component to be stored.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TFcFrameController(o); });
}

TEST_F(FramedPublishedLists, Edit)
{
    // The edit has no FlatButtons, which is why the controller's fwFlatButtons passes over it; the
    // order within and between the groups is part of the check.
    gwtest::ExpectPublishes(
        TFcEdit::StaticClassInfo(),
        {// the inherited edit properties
         "Text", "PasswordChar", "MaxLength", "ReadOnly", "AutoSize", "AutoSelect", "CharCase", "HideSelection",
         "OEMConvert",
         // font, colour, drag, docking, IME
         "Font", "ParentFont", "Color", "ParentColor", "DragCursor", "DragMode", "DragKind", "ImeMode", "ImeName",
         // events
         "OnChange", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnKeyDown", "OnKeyPress",
         "OnKeyUp", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEndDock", "OnStartDock", "OnEnter",
         "OnExit", "OnContextPopup",
         // the fields the framed edit adds
         "Alignment", "TabOnEnter", "FrameColor", "FrameController", "FrameFlat", "FrameFlatStyle", "FrameFocusStyle",
         "FrameSides", "FrameStyle", "FrameVisible", "UseFrameController", "OnMouseEnter", "OnMouseLeave"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TFcEdit(o); });
}

TEST_F(FramedPublishedLists, ColorComboBox)
{
    // Its own fields, with SelectedColor after them, come before the framed combo box's, and those
    // come before the ordinary control properties; order counts.
    gwtest::ExpectPublishes(
        TFcColorComboBox::StaticClassInfo(),
        {// its own fields, then SelectedColor
         "DefaultColor", "CustomColor", "ColorNames", "ShowSysColors", "ShowColorNames", "ShowDefaultColor",
         "ShowCustomColor", "ColorDlgOptions", "CustomColors", "SelectedColor",
         // from the framed combo box
         "BeepOnInvalidKey", "DropDownCount", "DropDownWidth", "FlatButtons", "FrameColor", "FrameFlat",
         "FrameFlatStyle", "FrameFocusStyle", "FrameSides", "FrameStyle", "FrameVisible", "FrameController",
         "ItemHeight", "TabOnEnter", "UseFrameController", "OnCloseUp", "OnMouseEnter", "OnMouseLeave",
         // the usual control properties
         "Align", "Anchors", "BiDiMode", "Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode",
         "Enabled", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
         "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
         // and events
         "OnChange", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnKeyDown", "OnKeyPress",
         "OnKeyUp", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEndDock", "OnStartDock", "OnEnter",
         "OnExit", "OnContextPopup"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TFcColorComboBox(o); });
}

TEST_F(FramedPublishedLists, ColorNames)
{
    // Default and Custom lead, then the fixed colours, then the system colours; only names are
    // checked here, with no store and read-back.
    gwtest::ExpectPublishes(
        TFcColorNames::StaticClassInfo(),
        {"Default",      "Custom",         "Black",         "Maroon",          "Green",         "Olive",
         "Navy",         "Purple",         "Teal",          "Gray",            "Silver",        "Red",
         "Lime",         "Yellow",         "Blue",          "Fuchsia",         "Aqua",          "White",
         "ScrollBar",    "Background",     "ActiveCaption", "InactiveCaption", "Menu",          "Window",
         "WindowFrame",  "MenuText",       "WindowText",    "CaptionText",     "ActiveBorder",  "InactiveBorder",
         "AppWorkSpace", "Highlight",      "HighlightText", "BtnFace",         "BtnShadow",     "GrayText",
         "BtnText",      "InactiveCaptionText", "BtnHighlight", "DkShadow3D",  "Light3D",       "InfoText",
         "InfoBk"});
}

}  // namespace

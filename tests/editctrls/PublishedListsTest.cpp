// What each published class of the edit-control library publishes: one table per class, the
// names in the order its design lists them (beyond the core properties every component and
// control publishes), and the round trip of every value property through the text form.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editctrls/gkCheckBox.h"
#include "editctrls/gkDBComb.h"
#include "editctrls/gkDBDateTimePicker.h"
#include "editctrls/gkDBEdit.h"
#include "editctrls/gkDotDot.h"
#include "editctrls/gkExpandButton.h"
#include "editctrls/gkFrame.h"
#include "editctrls/gkHistoryList.h"
#include "editctrls/gkMonthCal.h"
#include "editctrls/gkRadioGroup.h"
#include "gkshared/GridRoutines.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Forms.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/PublishedList.h"

namespace {

using namespace editctrls;

// ---- The controls ----------------------------------------------------------------------------

TEST(PublishedLists, CheckBox)
{
    gwtest::ExpectPublishes(
        TgkCheckBox::StaticClassInfo(),
        {"AlwaysTransparent", "Frame", "DynamicCaption", "ValueChecked", "ValueUnchecked", "DisplayValueChecked",
         "DisplayValueUnchecked", "ShowFocusRect", "NullAndBlankState", "Indents", "Action", "Alignment",
         "AllowGrayed", "Anchors", "BiDiMode", "Caption", "Checked", "Color", "Constraints", "Ctl3D", "DataField",
         "DataSource", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "Images", "ParentBiDiMode",
         "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "ShowText", "State",
         "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock",
         "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
         "OnMouseUp", "OnMouseEnter", "OnMouseLeave", "OnStartDock", "OnStartDrag", "ReadOnly"});
}

TEST(PublishedLists, ExpandButton)
{
    gwtest::ExpectPublishes(
        TgkExpandButton::StaticClassInfo(),
        {"Grid", "AutoShrink", "AutoHideExpand", "ShowFocusRect", "OnBeforeExpand", "OnBeforeCollapse",
         "OnAfterExpand", "OnAfterCollapse", "GridIndents", "BiDiMode", "Caption", "Color", "Constraints",
         "DataField", "DataSource", "Enabled", "Font", "Images", "ParentBiDiMode", "ParentColor", "Indents",
         "ShowAsButton", "ShowText", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop",
         "Visible", "ButtonAlignment", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
         "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter", "OnMouseLeave", "ReadOnly"});
}

TEST(PublishedLists, RadioGroup)
{
    gwtest::ExpectPublishes(
        TgkRadioGroup::StaticClassInfo(),
        {"ItemIndex", "TransparentActiveItem", "Frame", "ButtonFrame", "Indents", "Images", "GlyphImages",
         "ShowBorder", "ShowGroupCaption", "ShowFocusRect", "Transparent", "ShowText", "NoSpacing", "Align",
         "Anchors", "BiDiMode", "Caption", "Color", "Columns", "Constraints", "Ctl3D", "DataField", "DataSource",
         "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "Items", "ParentBiDiMode", "ParentColor",
         "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop",
         "WordWrap", "Alignment", "Values", "Visible", "OnChange", "OnClick", "OnContextPopup", "OnDragDrop",
         "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnStartDock", "OnStartDrag",
         "OnCreateRadioButton"});
}

// Its own fields in their order, "with the usual control properties": those of the library's
// check box list, in that list's order, less what only the check box has (the data binding,
// AllowGrayed, State, ShowText, ReadOnly) and what the radio button named already.
TEST(PublishedLists, RadioButton)
{
    gwtest::ExpectPublishes(
        TgkRadioButton::StaticClassInfo(),
        {"Frame", "Indents", "AlwaysTransparent", "ValueChecked", "ValueUnchecked", "ShowFocusRect", "Images",
         "GlyphImages", "WordWrap", "OnMouseEnter", "OnMouseLeave", "Action", "Alignment", "Anchors", "BiDiMode",
         "Caption", "Checked", "Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode", "Enabled",
         "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
         "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver",
         "OnEndDock", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
         "OnMouseMove", "OnMouseUp", "OnStartDock", "OnStartDrag"});
}

TEST(PublishedLists, DateTimePicker)
{
    gwtest::ExpectPublishes(
        TgkDBDateTimePicker::StaticClassInfo(),
        {"Anchors", "BiDiMode", "AutoSize", "BorderStyle", "CalendarAttributes", "Color", "Constraints",
         "ButtonStyle", "DataField", "DateFormat", "DataSource", "Date", "Epoch", "ButtonEffects", "Frame",
         "ButtonWidth", "ButtonGlyph", "Time", "DragMode", "DragCursor", "Enabled", "Font", "ImeMode", "ImeName",
         "MaxDate", "MinDate", "Interval", "ParentBiDiMode", "ParentColor", "ParentFont", "ParentShowHint",
         "PopupMenu", "ReadOnly", "ShowHint", "ShowButton", "TabOrder", "UnboundDataType", "DisplayFormat",
         "Visible", "OnCalcBoldDay", "OnClick", "OnCloseUp", "OnChange", "OnDropDown", "OnDblClick", "OnDragDrop",
         "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseEnter",
         "OnMouseLeave", "OnStartDrag"});
}

// The table's order; Height and Width, which it lists between FirstDayOfWeek and
// MaxSelectCount, are core properties (published in front by every control).
TEST(PublishedLists, MonthCalendar)
{
    gwtest::ExpectPublishes(TgkMonthCalendar::StaticClassInfo(),
                            {"BorderStyle", "CalColors", "Date", "Time", "Color", "Options", "PopupYearOptions",
                             "FirstDayOfWeek", "MaxSelectCount", "MaxDate", "MinDate", "ParentColor", "TabStop",
                             "OnCalcBoldDay", "OnChange", "OnMouseDown", "OnMouseUp", "OnMouseMove"});
}

// Its own published fields in declaration order, the names taken from the bases in the order
// the sentence gives them, then "the usual control properties and events": those of the
// library's other published edit, the date-time picker, in that list's order, less what the
// combo named already.
TEST(PublishedLists, ComboBox)
{
    gwtest::ExpectPublishes(
        TgkDBComboBox::StaticClassInfo(),
        {"MapList", "Items", "DropDownCount", "ItemHeight", "AllowClearKey", "Style", "DropDownWidth",
         "AutoDropDown", "ShowMatchText", "HistoryList", "OnDropDown", "OnCloseUp", "OnDrawItem", "OnMeasureItem",
         "OnAddHistoryItem", "DisableDropDownList", "Column1Width", "TwoColumnDisplay", "ShowButton", "ButtonStyle",
         "ButtonWidth", "ButtonGlyph", "ButtonEffects", "Frame", "LimitEditRect", "DataField", "DataSource",
         "ReadOnly", "Picture", "UsePictureMask", "AutoFillDate", "UnboundDataType", "UnboundAlignment",
         "OnCheckValue", "Sorted", "ItemIndex", "Anchors", "BiDiMode", "AutoSize", "BorderStyle", "Color",
         "Constraints", "DragMode", "DragCursor", "Enabled", "Font", "ImeMode", "ImeName", "ParentBiDiMode",
         "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "Visible", "OnClick",
         "OnChange", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
         "OnKeyPress", "OnKeyUp", "OnMouseEnter", "OnMouseLeave", "OnStartDrag"});
}

// ---- The option objects ----------------------------------------------------------------------

TEST(PublishedLists, EditFrames)
{
    const std::vector<std::string> frame{"Enabled",
                                         "NonFocusBorders",
                                         "FocusBorders",
                                         "FocusStyle",
                                         "NonFocusStyle",
                                         "NonFocusTextOffsetX",
                                         "NonFocusTextOffsetY",
                                         "Transparent",
                                         "MouseEnterSameAsFocus",
                                         "AutoSizeHeightAdjust",
                                         "NonFocusTransparentFontColor",
                                         "NonFocusColor",
                                         "NonFocusFontColor"};
    gwtest::ExpectPublishes(TgkEditFrame::StaticClassInfo(), frame);
    gwtest::ExpectPublishes(TgkRGEditFrame::StaticClassInfo(), frame);
}

TEST(PublishedLists, ButtonEffects)
{
    gwtest::ExpectPublishes(TgkButtonEffects::StaticClassInfo(), {"Transparent", "Flat"});
    gwtest::ExpectPublishes(TgkComboButtonEffects::StaticClassInfo(), {"Transparent", "Flat"});
    gwtest::ExpectPublishes(dotdot::TgkComboButtonEffects::StaticClassInfo(), {"Transparent", "Flat"});
}

TEST(PublishedLists, CalendarOptions)
{
    gwtest::ExpectPublishes(TgkCalendarOptions::StaticClassInfo(),
                            {"Alignment", "Colors", "Font", "Options", "PopupYearOptions", "FirstDayOfWeek"});
    gwtest::ExpectPublishes(TgkDateTimeColors::StaticClassInfo(),
                            {"TextColor", "TitleBackColor", "TitleTextColor", "MonthBackColor", "TrailingTextColor"});
    gwtest::ExpectPublishes(TgkPopupYearOptions::StaticClassInfo(),
                            {"YearsPerColumn", "NumberColumns", "StartYear", "ShowEditYear"});
    gwtest::ExpectPublishes(TgkDTInterval::StaticClassInfo(), {"MinutesInterval", "RoundMinutes"});
}

TEST(PublishedLists, EditOptions)
{
    gwtest::ExpectPublishes(TgkDBPicture::StaticClassInfo(),
                            {"PictureMaskFromDataSet", "PictureMask", "AutoFill", "AllowInvalidExit"});
    gwtest::ExpectPublishes(TgkHistoryList::StaticClassInfo(), {"Enabled", "Section", "FileName", "MaxSize",
                                                                "StorageType", "MRUEnabled", "MRUMaxSize"});
    gwtest::ExpectPublishes(TgkWinButtonIndents::StaticClassInfo(), {"ButtonX", "ButtonY", "TextX", "TextY"});
    gwtest::ExpectPublishes(TgkExpandGridIndents::StaticClassInfo(), {"X", "Y"});
}

// ---- Round trips through the text form ---------------------------------------------------------

class PublishedRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCheckBoxClasses();
        RegisterComboClasses();
        RegisterDateTimePickerClasses();
        RegisterMonthCalendarClasses();
    }
    gridtest::TFakeWindowSystem ws;
};

TEST_F(PublishedRoundTrip, CheckBox)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkCheckBox(o); });
}

TEST_F(PublishedRoundTrip, ExpandButton)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkExpandButton(o); });
}

TEST_F(PublishedRoundTrip, RadioGroup)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkRadioGroup(o); });
}

TEST_F(PublishedRoundTrip, RadioButton)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkRadioButton(o); });
}

// Date and Time are the value as its kind shows it: the same pass makes the picker a date
// picker (UnboundDataType), whose Time reads 0 and is not written, so a time of day given
// before is not kept; their own round trip is below.
TEST_F(PublishedRoundTrip, DateTimePicker)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkDBDateTimePicker(o); },
                                    {"Date", "Time"});
}

// The bounds the pass gives (a day in 1899) lie before the date: a calendar keeps its date
// inside its bounds once it is read, so they have their own round trip below.
TEST_F(PublishedRoundTrip, MonthCalendar)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkMonthCalendar(o); },
                                    {"MaxDate", "MinDate"});
}

// Style csSimple, which the pass sets, hides the button (a simple combo has none). Switching
// the frame on switches the border off (the frame draws the edge), and a form reads Frame
// before BorderStyle, so a border given back afterwards is not kept.
TEST_F(PublishedRoundTrip, ComboBox)
{
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkDBComboBox(o); },
                                    {"ShowButton", "BorderStyle"});
}

// Writes `from` and reads the text into `into`; the component named "c" of `into`.
template <class T>
T* WriteAndRead(ui::TForm& from, ui::TForm& into)
{
    const std::string text = classes::WriteComponentText(from);
    classes::ReadComponentText(into, text);
    auto* c = dynamic_cast<T*>(into.FindComponent("c"));
    EXPECT_NE(c, nullptr) << text;
    return c;
}

TEST_F(PublishedRoundTrip, PickerValueAndBounds)
{
    ui::TForm form(nullptr), back(nullptr);
    auto* p = new TgkDBDateTimePicker(&form);
    p->SetName("c");
    p->SetParent(&form);
    const rtl::TDateTime when = rtl::EncodeDate(2024, 2, 29) + rtl::EncodeTime(18, 45, 0, 0);
    p->SetMinDate(rtl::EncodeDate(2024, 1, 1));
    p->SetMaxDate(rtl::EncodeDate(2024, 12, 31));
    p->SetDate(when);
    p->SetTime(when);
    ASSERT_DOUBLE_EQ(p->Value(), when);
    auto* q = WriteAndRead<TgkDBDateTimePicker>(form, back);
    ASSERT_NE(q, nullptr);
    EXPECT_DOUBLE_EQ(q->Value(), when);
    EXPECT_DOUBLE_EQ(q->MinDate(), p->MinDate());
    EXPECT_DOUBLE_EQ(q->MaxDate(), p->MaxDate());
    EXPECT_EQ(q->Text(), p->Text());

    // A date picker keeps its day.
    p->SetUnboundDataType(gkDTEdtDate);
    ui::TForm again(nullptr);
    auto* d = WriteAndRead<TgkDBDateTimePicker>(form, again);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->UnboundDataType(), gkDTEdtDate);
    EXPECT_DOUBLE_EQ(std::floor(d->Value()), rtl::EncodeDate(2024, 2, 29));
}

TEST_F(PublishedRoundTrip, CalendarDateInsideItsBounds)
{
    ui::TForm form(nullptr), back(nullptr);
    auto* c = new TgkMonthCalendar(&form);
    c->SetName("c");
    c->SetParent(&form);
    c->SetMinDate(rtl::EncodeDate(2023, 3, 1));
    c->SetMaxDate(rtl::EncodeDate(2023, 9, 30));
    c->SetDate(rtl::EncodeDate(2023, 6, 15));
    auto* d = WriteAndRead<TgkMonthCalendar>(form, back);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(std::floor(d->Date()), rtl::EncodeDate(2023, 6, 15));
    EXPECT_DOUBLE_EQ(d->MinDate(), rtl::EncodeDate(2023, 3, 1));
    EXPECT_DOUBLE_EQ(d->MaxDate(), rtl::EncodeDate(2023, 9, 30));
}

// The buttons' frame of a radio group starts with no borders drawn: the sides of the edit
// frame's own defaults are not a radio group's, and must be written.
TEST_F(PublishedRoundTrip, ButtonFrameBordersOfARadioGroup)
{
    ui::TForm form(nullptr), back(nullptr);
    auto* g = new TgkRadioGroup(&form);
    g->SetName("c");
    g->SetParent(&form);
    EXPECT_TRUE(g->ButtonFrame()->FocusBorders().Empty());
    EXPECT_TRUE(g->ButtonFrame()->NonFocusBorders().Empty());
    g->ButtonFrame()->SetNonFocusBorders({efBottomBorder});
    g->ButtonFrame()->SetFocusBorders({efLeftBorder, efTopBorder, efRightBorder, efBottomBorder});
    auto* h = WriteAndRead<TgkRadioGroup>(form, back);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ButtonFrame()->NonFocusBorders(), g->ButtonFrame()->NonFocusBorders());
    EXPECT_EQ(h->ButtonFrame()->FocusBorders(), g->ButtonFrame()->FocusBorders());
    // And the empty sets it starts with are not written.
    ui::TForm plain(nullptr);
    auto* e = new TgkRadioGroup(&plain);
    e->SetName("c");
    e->SetParent(&plain);
    EXPECT_EQ(classes::WriteComponentText(plain).find("Borders"), std::string::npos);
}

// What the library and the grid read or write by name through the published lists still
// finds what it should: the frame and button effects, the border the frame and a grid cell
// switch off, the height the frame adjusts, the data binding, what an export reads of each
// cell control, the read-only switch the grid sets on its picker and the flat look it sets on
// a radio group in a cell.
TEST_F(PublishedRoundTrip, WhatIsReadByNameIsPublished)
{
    ui::TForm form(nullptr);
    const auto place = [&](ui::TWinControl* c) {
        c->SetParent(&form);
        return c;
    };
    auto* box = place(new TgkCheckBox(&form));
    auto* expand = place(new TgkExpandButton(&form));
    auto* radio = place(new TgkRadioButton(&form));
    auto* group = static_cast<TgkRadioGroup*>(place(new TgkRadioGroup(&form)));
    auto* picker = static_cast<TgkDBDateTimePicker*>(place(new TgkDBDateTimePicker(&form)));
    auto* combo = static_cast<TgkDBComboBox*>(place(new TgkDBComboBox(&form)));
    struct Case {
        const char* name;
        ui::TWinControl* control;
        bool frame, buttonEffects, border, bound, checkedValue, items;
    };
    // The expand button owns a frame but does not publish it: gkGetFrame finds none.
    const Case cases[] = {
        {"check box", box, true, false, false, true, true, false},
        {"expand button", expand, false, false, false, true, false, false},
        {"radio button", radio, true, false, false, false, true, false},
        {"radio group", group, true, false, false, true, false, true},
        {"date-time picker", picker, true, true, true, true, false, false},
        {"combo box", combo, true, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gkGetFrame(c.control) != nullptr, c.frame);
        EXPECT_EQ(gkGetButtonEffects(c.control) != nullptr, c.buttonEffects);
        EXPECT_EQ(classes::FindProperty(*c.control, "BorderStyle") != nullptr, c.border);
        EXPECT_EQ(gkshared::gkSetDataField(c.control, "AMOUNT"), c.bound);
        EXPECT_EQ(gkshared::gkGetDataField(c.control), c.bound ? "AMOUNT" : "");
        EXPECT_EQ(classes::FindProperty(*c.control, "DataSource") != nullptr, c.bound);
        EXPECT_EQ(classes::FindProperty(*c.control, "ValueChecked") != nullptr, c.checkedValue);
        EXPECT_EQ(classes::GetStringsProp(*c.control, "Items") != nullptr, c.items);
    }
    EXPECT_NE(classes::GetStringsProp(*group, "Values"), nullptr);
    EXPECT_NE(classes::FindProperty(*combo, "MapList"), nullptr);
    EXPECT_TRUE(classes::SetPropValue(*picker, "ReadOnly", classes::TPropValue(true)));
    EXPECT_TRUE(picker->ReadOnly());
    EXPECT_TRUE(classes::SetPropValue(*group, "Ctl3D", classes::TPropValue(false)));
    EXPECT_FALSE(group->Ctl3D);

    // The frame switched on takes the edit's border away and, AutoSize being on, sizes it to
    // its font; a grid cell takes the border away by name as well.
    combo->SetHeight(60);
    ASSERT_TRUE(classes::GetBoolProp(*combo, "AutoSize"));
    combo->Frame()->SetEnabled(true);
    EXPECT_EQ(combo->BorderStyle(), ui::bsNone);
    EXPECT_LT(combo->Height(), 60);
    EXPECT_TRUE(gkshared::gkSetBorderStyle(picker, false));
    EXPECT_EQ(picker->BorderStyle(), ui::bsNone);
}

}  // namespace

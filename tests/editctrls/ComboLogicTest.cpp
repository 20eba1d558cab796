// The masked edit and the combo box without a window: mapped values, the list's filling,
// search and placement, the history block, the date fill, the picture entry, and the
// conversion of the text back into fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "editctrls/gkDBComb.h"
#include "editctrls/gkDBEdit.h"
#include "gkshared/Scanning.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Screen.h"
#include "tests/editctrls/MaskedEditFixture.h"
#include "tests/grid/GridTestSupport.h"

namespace maskedtest {
// The test data set class is implemented with db::TDataSet as its base, and its PictureMasks
// string list is declared through p.
GW_IMPLEMENT_CLASS(TMaskedMemDataSet, db::TDataSet) { p.Strings("PictureMasks", &TMaskedMemDataSet::PictureMasks); }
}  // namespace maskedtest

namespace {

using namespace editctrls;

// Each test gets a form holding a combo 150 by 21 at (10, 10), under a fake window system.
class ComboLogic : public ::testing::Test {
public:
    void SetUp() override
    {
        ui::Application().Reset();
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        combo = new TgkDBComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetBounds(10, 10, 150, 21);
    }
    void TearDown() override { form.reset(); }
    // FillList runs first, so the rows reflect the current items and history. CommaText quotes any
    // row holding a space, as "list only" shows later.
    std::string Rows() const
    {
        combo->FillList();
        return combo->List()->Items()->CommaText();
    }

    // Members are destroyed after TearDown, so ws still exists while the form is freed.
    gridtest::TFakeWindowSystem ws;
    std::unique_ptr<ui::TForm> form;
    TgkDBComboBox* combo = nullptr;
};

// "Red\tR" shows Red and stores R; "Plain" has no value part. Display-to-value maps a display text
// to its value and passes anything else through, including a value, "X", and "red", since case
// counts. Value-to-display gives the display of a stored value and "" for everything else, even
// "Plain" and display texts.
TEST(ComboMapList, ValuesAndDisplayTextsBothWays)
{
    rtl::TStringList items;
    items.Add("Red\tR");
    items.Add("Green\tG");
    items.Add("Plain");
    struct Case {
        const char* in;
        const char* toValue;
        const char* toDisplay;
    };
    const Case cases[] = {{"Green", "G", ""}, {"G", "G", "Green"}, {"R", "R", "Red"},
                          {"X", "X", ""},     {"red", "red", ""},  {"Plain", "Plain", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(gkDisplayToValue(items, c.in), c.toValue) << c.in;
        EXPECT_EQ(gkValueToDisplay(items, c.in), c.toDisplay) << c.in;
    }
}

TEST_F(ComboLogic, AMappedFieldShowsItsDisplayTextAndStoresItsValue)
{
    maskedtest::TMaskedData data;
    combo->Items()->Add("Red\tR");
    combo->Items()->Add("Green\tG");
    combo->SetMapList(true);
    combo->SetDataSource(&data.source);
    combo->SetDataField("CODE");
    // The data's current CODE is G, so the combo shows Green and the rows hold display texts only.
    // Choosing row 0 and writing the record stores R. A value no item holds shows empty, and
    // IsStoredValue accepts values, not display texts.
    EXPECT_EQ(combo->Text(), "Green") << "G shows Green";
    EXPECT_EQ(Rows(), "Red,Green");
    form->Show();
    combo->SetFocus();
    combo->DropDown();
    combo->List()->SetItemIndex(0);
    combo->CloseUp(true);
    EXPECT_EQ(combo->Text(), "Red");
    combo->DataLink()->UpdateRecord();
    EXPECT_EQ(data.ds.FieldByName("CODE")->AsString(), "R") << "choosing Red stores R";
    data.ds.FieldByName("CODE")->SetAsString("X");
    EXPECT_EQ(combo->Text(), "") << "a value no item holds shows nothing";
    EXPECT_TRUE(combo->IsStoredValue("G"));
    EXPECT_FALSE(combo->IsStoredValue("Green"));
}

TEST_F(ComboLogic, OfItemsSharingAValueThePickedOneStaysShownAfterPost)
{
    maskedtest::TMaskedData data;
    // Crimson and Red both store R. After each Post the combo keeps showing the row picked, from
    // Red to Crimson and back, and ItemIndex stays on that row.
    for (const char* s : {"Crimson\tR", "Red\tR", "Green\tG"}) combo->Items()->Add(s);
    combo->SetMapList(true);
    combo->SetDataSource(&data.source);
    combo->SetDataField("CODE");
    form->Show();
    combo->SetFocus();
    for (const auto& [row, shown] : std::vector<std::pair<int, std::string>>{{1, "Red"}, {0, "Crimson"}, {1, "Red"}}) {
        combo->DropDown();
        combo->List()->SetItemIndex(row);
        combo->CloseUp(true);
        ASSERT_EQ(combo->Text(), shown);
        data.ds.Post();
        EXPECT_EQ(data.ds.FieldByName("CODE")->AsString(), "R");
        EXPECT_EQ(combo->Text(), shown) << "the item picked, not the first with its value";
        EXPECT_EQ(combo->ItemIndex(), row);
    }
    // A value arriving from elsewhere shows the first item that stores it.
    data.ds.Edit();
    // G shows Green, and R now shows Crimson, the first item with that value, since nothing was
    // picked for it; Cancel drops both writes.
    data.ds.FieldByName("CODE")->SetAsString("G");
    EXPECT_EQ(combo->Text(), "Green");
    data.ds.FieldByName("CODE")->SetAsString("R");
    EXPECT_EQ(combo->Text(), "Crimson");
    data.ds.Cancel();
}

TEST_F(ComboLogic, StoredValuesWithoutMapping)
{
    // Without MapList an item is stored as its whole text, tab and value part included, and case
    // counts. The row for "Beta\tB" is its value "B", and TwoColumnDisplay makes "B" itself a
    // stored value.
    for (const char* s : {"alpha", "Beta\tB"}) combo->Items()->Add(s);
    EXPECT_TRUE(combo->IsStoredValue("alpha"));
    EXPECT_FALSE(combo->IsStoredValue("Alpha")) << "letter case counts";
    EXPECT_TRUE(combo->IsStoredValue("Beta\tB"));
    EXPECT_EQ(Rows(), "alpha,B") << "without MapList an item with a value part lists the value";
    combo->SetTwoColumnDisplay(true);
    EXPECT_TRUE(combo->IsStoredValue("B"));
}

TEST_F(ComboLogic, FindItemIndex)
{
    for (const char* s : {"apple", "Banana", "cherry", "banana"}) combo->Items()->Add(s);
    struct Case {
        const char* text;
        int start;
        int expected;
    };
    // An exact match is found from any start, as "apple" from 3 gives 0. "BANANA", which matches
    // only when case is ignored, gives -1 from start 0, 1 from start 1 and 3 from start 2; "kiwi"
    // matches nothing.
    const Case cases[] = {{"Banana", 0, 1}, {"banana", 0, 3}, {"BANANA", 0, -1}, {"BANANA", 1, 1},
                          {"BANANA", 2, 3}, {"apple", 3, 0},  {"kiwi", 2, -1}};
    for (const Case& c : cases) EXPECT_EQ(combo->FindItemIndex(c.text, c.start), c.expected) << c.text << c.start;
}

TEST_F(ComboLogic, TheNewestHistoryEntriesHeadTheList)
{
    combo->Items()->Add("x");
    combo->Items()->Add("y");
    TgkHistoryList& h = *combo->HistoryList();
    h.SetEnabled(true);
    h.SetMRUEnabled(true);
    h.SetMRUMaxSize(2);
    // With MRU limited to 2, the entries a, b, c put the newest two, c then b, above the items x,
    // y. The whole history follows in the order added, and MRUBlockSize counts the head block.
    // Turning MRU off drops the block.
    for (const char* e : {"a", "b", "c"}) h.Add(e);
    EXPECT_EQ(Rows(), "c,b,x,y,a,b,c");
    EXPECT_EQ(combo->MRUBlockSize(), 2);
    h.SetMRUEnabled(false);
    EXPECT_EQ(Rows(), "x,y,a,b,c");
    EXPECT_EQ(combo->MRUBlockSize(), 0);
}

TEST_F(ComboLogic, ReplacingAnItemRefillsTheList)
{
    combo->Items()->Add("old");
    EXPECT_EQ(Rows(), "old");
    // DropDown refills the list, so the replaced item shows without a FillList call.
    combo->Items()->Put(0, "new");
    combo->DropDown();
    EXPECT_EQ(combo->List()->Items()->CommaText(), "new");
}

TEST_F(ComboLogic, AddHistoryItem)
{
    combo->HistoryList()->SetEnabled(true);
    combo->FillList();
    std::string refused;
    combo->OnAddHistoryItem = [&](TgkDBCustomComboBox*, const std::string& v, bool& accept) {
        if (v == "no") {
            refused = v;
            accept = false;
        }
    };
    // Trailing space and tab are cut from "one " and "two\t", and empty and blank texts are
    // dropped. The handler refuses "no". After the repeated "one", the history reads "two,one"
    // while the list reads "one,two". With false the text goes to the list only, and
    // DeleteHistoryItem with true removes "one" from both.
    for (const char* v : {"one ", "two\t", "", "  ", "no", "one"}) combo->AddHistoryItem(v, true);
    EXPECT_EQ(combo->HistoryList()->Items().CommaText(), "two,one");
    EXPECT_EQ(combo->List()->Items()->CommaText(), "one,two");
    EXPECT_EQ(refused, "no");
    combo->AddHistoryItem("list only", false);
    EXPECT_EQ(combo->HistoryList()->Items().Count(), 2);
    combo->DeleteHistoryItem("one", true);
    EXPECT_EQ(combo->HistoryList()->Items().CommaText(), "two");
    EXPECT_EQ(combo->List()->Items()->CommaText(), "two,\"list only\"");
}

TEST(ComboPlacement, BelowAboveAndAlignedRight)
{
    const ui::TRect work{0, 0, 1024, 740};
    struct Case {
        ui::TRect combo;
        bool bordered;
        int x, y;
    };
    // The work area is 1024 by 740 and the list 100 by 100. A combo ending at 31 puts a bordered
    // list at 30 and an unbordered one at 31. When 721 + 100 passes 740, the list goes above, at
    // 700 - 100 = 600. When 950 + 100 passes 1024, the list's right edge lines up with the combo's
    // less one: 1100 - 100 - 1 = 999, or 909 for a 60-wide combo.
    const Case cases[] = {
        {ui::Bounds(10, 10, 150, 21), true, 10, 30},      {ui::Bounds(10, 10, 150, 21), false, 10, 31},
        {ui::Bounds(10, 700, 150, 21), true, 10, 600},    {ui::Bounds(950, 10, 150, 21), true, 999, 30},
        {ui::Bounds(950, 700, 60, 21), true, 909, 600},
    };
    for (const Case& c : cases) {
        const ui::TPoint p = gkPlaceComboList(c.combo, 100, 100, work, 1024, c.bordered);
        EXPECT_EQ(p.X, c.x) << ui::FormatRect(c.combo);
        EXPECT_EQ(p.Y, c.y) << ui::FormatRect(c.combo);
    }
}

TEST_F(ComboLogic, CloseUpTakesTheRowOrKeepsTheTextByStyle)
{
    struct Case {
        ui::TComboBoxStyle style;
        bool accept;
        int row;
        const char* expected;
        bool modified;
    };
    // Both styles act alike. Accepting with a row takes that row's text and sets Modified.
    // Declining, or accepting with no row (-1), keeps "typed" and leaves Modified false. OnCloseUp
    // fires every time with the accept flag.
    const Case cases[] = {
        {ui::csDropDown, true, 1, "two", true},          {ui::csDropDown, false, 1, "typed", false},
        {ui::csDropDown, true, -1, "typed", false},      {ui::csDropDownList, true, 2, "three", true},
        {ui::csDropDownList, false, 2, "typed", false},  {ui::csDropDownList, true, -1, "typed", false},
    };
    form->Show();
    for (const Case& c : cases) {
        combo->Items()->Clear();
        for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
        combo->SetStyle(c.style);
        combo->SetText("typed");
        // Modified is cleared after SetText, so afterwards it reflects only what CloseUp did.
        combo->SetModified(false);
        bool heard = false, accepted = false;
        combo->OnCloseUp = [&](classes::TObject*, bool a) {
            heard = true;
            accepted = a;
        };
        combo->DropDown();
        ASSERT_TRUE(combo->IsDroppedDown());
        combo->List()->SetItemIndex(c.row);
        combo->CloseUp(c.accept);
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_EQ(combo->Text(), c.expected) << c.style << c.accept << c.row;
        EXPECT_EQ(combo->Modified(), c.modified) << c.style << c.accept << c.row;
        EXPECT_TRUE(heard);
        EXPECT_EQ(accepted, c.accept);
    }
}

TEST_F(ComboLogic, TheOwnerDrawnSearchRestartsAfterAPause)
{
    for (const char* s : {"bar", "baz", "cat", "ab"}) combo->Items()->Add(s);
    combo->SetStyle(ui::csOwnerDrawFixed);
    std::uint64_t now = 10000;
    // The combo reads time from this counter, which the test moves. Gaps of up to 1500 extend the
    // search from "b" to "ba" to "baz", on row 1. A gap of 1501 starts over at "c", row 2, and "a"
    // after 1600 finds "ab" on row 3.
    combo->Clock = [&] { return now; };
    form->Show();
    combo->DropDown();
    struct Step {
        char key;
        int advance;
        const char* search;
        int row;
    };
    const Step steps[] = {{'b', 0, "b", 0}, {'a', 1000, "ba", 0}, {'z', 1500, "baz", 1},
                          {'c', 1501, "c", 2}, {'a', 1600, "a", 3}};
    for (const Step& s : steps) {
        now += static_cast<std::uint64_t>(s.advance);
        combo->ListKeyPress(s.key);
        EXPECT_EQ(combo->List()->SearchText, s.search) << s.key << " after " << s.advance;
        EXPECT_EQ(combo->List()->ItemIndex(), s.row) << s.key << " after " << s.advance;
    }
}

TEST_F(ComboLogic, ButtonWidthAndTextRectangle)
{
    struct Case {
        int scrollBar;
        int expected;
    };
    // The button width is fixed at construction: 16 for extent 16, 15 for 13 and 20 for 20. The
    // extent is restored right after, before anything else reads it.
    for (const Case c : {Case{16, 16}, Case{13, 15}, Case{20, 20}}) {
        const int old = ui::SetScrollBarExtent(c.scrollBar);
        TgkDBComboBox other(nullptr);
        ui::SetScrollBarExtent(old);
        EXPECT_EQ(other.Button()->Width(), c.expected) << c.scrollBar;
    }
    combo->SetButtonWidth(20);
    EXPECT_EQ(combo->Button()->Width(), 20);
    const ui::TWinControl* host = combo->ButtonHost();
    EXPECT_EQ(host->Left(), 150 - 20 - 4) << "a bordered edit keeps 4 pixels right of the button";
    // The edit area stops 2 short of the button host, 150 - 20 - 4 - 2 = 124, and 2 short of the
    // client width when there is no button.
    EXPECT_EQ(combo->EditRect().Right, host->Left() - 2);
    combo->SetShowButton(false);
    EXPECT_EQ(combo->EditRect().Right, combo->ClientWidth() - 2);
    combo->SetShowButton(true);
    combo->SetBorderStyle(ui::bsNone);
    combo->Frame()->SetEnabled(true);
    // After the border change the button is laid out again; borderless with the frame on, both
    // host and edit area start 2 in.
    combo->LayoutButton();
    EXPECT_EQ(host->Top(), 2) << "inside the frame";
    EXPECT_EQ(combo->EditRect().Left, 2);
    EXPECT_EQ(combo->EditRect().Top, 2);
}

// A dialog handler that fails still leaves the drop-down edit closed.
TEST_F(ComboLogic, ADialogHandlerThatRaisesLeavesTheEditClosed)
{
    TgkDBCustomCombo edit(form.get());
    edit.SetParent(form.get());
    bool openInside = false;
    // The handler runs while the edit reports itself open. Its exception passes out of DropDown,
    // yet the edit ends closed, and a quiet handler also leaves it closed once DropDown returns.
    edit.OnButtonDialog = [&](classes::TObject*) {
        openInside = edit.IsDroppedDown();
        throw rtl::Exception("no dialog");
    };
    EXPECT_THROW(edit.DropDown(), rtl::Exception);
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(edit.IsDroppedDown());
    edit.OnButtonDialog = [&](classes::TObject*) {};
    edit.DropDown();
    EXPECT_FALSE(edit.IsDroppedDown());
}

// ---- The date fill ----------------------------------------------------------------------------

TEST(DateFill, AppendsTheNextPartSoTheTextReadsAsADate)
{
    // Now is 7 March 2026, 9:05:04. In US settings (month, day, four-digit year), an empty text
    // gets "3/", then "7/", then "2026", and a full date nothing; a typed "12" gets "/7/". In UK
    // settings (day first, two-digit year), the first step is "7/", and "7/3/" gets "26".
    rtl::TFormatSettings us = rtl::TFormatSettings::UsEnglish();
    us.ShortDateFormat = "M/d/yyyy";
    rtl::TFormatSettings uk = us;
    uk.ShortDateFormat = "d/M/yy";
    uk.LongTimeFormat = "hh:nn:ss";
    const rtl::TDateTime morning = rtl::EncodeDateTime(2026, 3, 7, 9, 5, 4, 0);
    const rtl::TDateTime midnight = rtl::EncodeDateTime(2026, 3, 7, 0, 15, 0, 0);
    struct Case {
        const rtl::TFormatSettings* settings;
        TgkEditDataType kind;
        rtl::TDateTime now;
        const char* text;
        const char* step;
    };
    const Case cases[] = {
        {&us, gkEdtDate, morning, "", "3/"},
        {&us, gkEdtDate, morning, "3/", "7/"},
        {&us, gkEdtDate, morning, "3/7/", "2026"},
        {&us, gkEdtDate, morning, "3/7/2026", ""},
        {&us, gkEdtDate, morning, "12", "/7/"},
        {&uk, gkEdtDate, morning, "", "7/"},
        {&uk, gkEdtDate, morning, "7/3/", "26"},
        {&us, gkEdtDateTime, morning, "3/7/2026", " 9:05:04 AM"},
        {&us, gkEdtDateTime, midnight, "3/7/2026", " 12:15:00 AM"},
        {&uk, gkEdtDateTime, morning, "7/3/26", " 9:05:04"},
        {&us, gkEdtDateTime, morning, "3/7/2026 9:05:04 AM", ""},
        {&us, gkEdtTime, morning, "", "9:05:04 AM"},
        {&uk, gkEdtTime, morning, "", "9:05:04"},
    };
    // Conversion reads the global format settings, so each case sets them and puts the saved ones
    // back.
    const rtl::TFormatSettings saved = rtl::FormatSettings();
    for (const Case& c : cases) {
        EXPECT_EQ(gkDateFillStep(c.text, c.kind, c.now, *c.settings), c.step) << c.text << " " << c.kind;
        // Every complete fill reads back through the field's conversion.
        const std::string whole = std::string(c.text) + c.step;
        rtl::FormatSettings() = *c.settings;
        // A result other than 0 counts as read. Date-time cases are read back only when a step was
        // appended, time cases always.
        if (c.kind == gkEdtDateTime && *c.step != 0) {
            EXPECT_NE(gkshared::gkStrToDateTime(whole), 0) << whole;
        }
        if (c.kind == gkEdtTime) {
            EXPECT_NE(gkshared::gkStrToTime(whole), 0) << whole;
        }
        rtl::FormatSettings() = saved;
    }
}

// ---- Pictures and conversions -----------------------------------------------------------------

class MaskedEditLogic : public ComboLogic {
public:
    // The edit shares the fixture's form and binds to the test data; each test chooses its field.
    void SetUp() override
    {
        ComboLogic::SetUp();
        edit = new TgkDBCustomEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 50, 150, 21);
        edit->SetDataSource(&data.source);
    }
    // The text `text` typed into field `field` and the record written.
    void Write(const char* field, const std::string& text)
    {
        edit->SetDataField(field);
        // The ASSERT ends only Write when the field cannot be edited. The text is marked modified
        // on both the edit and its link, so UpdateRecord writes it.
        ASSERT_TRUE(edit->EditCanModify());
        edit->SetText(text);
        edit->SetModified(true);
        edit->DataLink()->SetModified();
        edit->DataLink()->UpdateRecord();
    }
    maskedtest::TMaskedData data;
    TgkDBCustomEdit* edit = nullptr;
};

TEST_F(MaskedEditLogic, PictureEntriesOfTheDataSet)
{
    // Entries are tab-separated: field name, mask, then flags. "name" finds the field NAME, and an
    // entry without flags reads them as True. Setting the mask while it comes from the data set
    // rewrites the entry, flags kept; once that is turned off, the mask is the edit's own and the
    // entry stays.
    data.ds.PictureMasks()->Add("name\t###-###");
    data.ds.PictureMasks()->Add("CODE\t&&\tF\tF");
    edit->SetDataField("NAME");
    TgkDBPicture* p = edit->Picture();
    EXPECT_TRUE(p->MaskFromDataSet());
    EXPECT_EQ(p->PictureMask(), "###-###");
    EXPECT_TRUE(p->AutoFill()) << "a short entry reads its missing flags as True";
    edit->SetDataField("CODE");
    EXPECT_EQ(p->PictureMask(), "&&");
    EXPECT_FALSE(p->AutoFill());
    p->SetAllowInvalidExit(true);
    EXPECT_FALSE(p->AllowInvalidExit()) << "ignored while the mask is the data set's";
    p->SetPictureMask("??");
    EXPECT_EQ(data.ds.PictureMasks()->Strings(1), "CODE\t??\tF\tF");
    p->SetPictureMaskFromDataSet(false);
    p->SetPictureMask("#");
    EXPECT_EQ(p->PictureMask(), "#");
    EXPECT_EQ(data.ds.PictureMasks()->Strings(1), "CODE\t??\tF\tF");
}

TEST_F(MaskedEditLogic, TextsConvertIntoTheirFields)
{
    // Line breaks survive in NOTE, and "6/1/2025 14:30" reads month first. "6/2/25" gives 2025 at
    // midnight. "2,345.6" accepts the thousands separator and rounds to 2346 in an integer field,
    // and an empty text gives null.
    Write("NOTE", "line one\r\nline two");
    EXPECT_EQ(data.ds.FieldByName("NOTE")->AsString(), "line one\r\nline two");
    Write("WHEN", "6/1/2025 14:30");
    EXPECT_DOUBLE_EQ(data.ds.FieldByName("WHEN")->AsDateTime(), rtl::EncodeDateTime(2025, 6, 1, 14, 30, 0, 0));
    Write("WHEN", "6/2/25");
    EXPECT_DOUBLE_EQ(data.ds.FieldByName("WHEN")->AsDateTime(), rtl::EncodeDate(2025, 6, 2));
    Write("QTY", "2,345.6");
    EXPECT_EQ(data.ds.FieldByName("QTY")->AsInteger(), 2346) << "an integer rounds";
    Write("PRICE", "7.25");
    EXPECT_DOUBLE_EQ(data.ds.FieldByName("PRICE")->AsFloat(), 7.25);
    Write("NAME", "");
    EXPECT_TRUE(data.ds.FieldByName("NAME")->IsNull()) << "an empty text is null";
}

// A mask with a syntax error holds no text back from its field.
TEST_F(MaskedEditLogic, ABrokenMaskLetsTheTextThrough)
{
    // "#[" does not parse as a mask. heard starts true, so the check must be seen reporting false,
    // and the text is stored all the same. Under "###", "abcd" is refused with an exception and
    // the field keeps "abc".
    data.ds.PictureMasks()->Add("NAME\t#[");
    bool heard = true;
    edit->OnCheckValue = [&](classes::TObject*, bool passes) { heard = passes; };
    Write("NAME", "abc");
    EXPECT_EQ(data.ds.FieldByName("NAME")->AsString(), "abc");
    EXPECT_FALSE(heard) << "the check itself still fails";
    data.ds.PictureMasks()->Put(0, "NAME\t###");
    EXPECT_THROW(Write("NAME", "abcd"), std::exception) << "a sound mask does hold it back";
    EXPECT_EQ(data.ds.FieldByName("NAME")->AsString(), "abc");
}

TEST_F(MaskedEditLogic, TextsThatDoNotConvertAreNamedAndChangeNothing)
{
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    };
    // The conversion error quotes the text in its message and the field keeps the value it had;
    // Cancel drops the record's edit before the next case.
    const Case cases[] = {{"WHEN", "soon", "'soon' is not a valid date"},
                          {"QTY", "1.2.3", "'1.2.3' is not a valid floating point value"}};
    for (const Case& c : cases) {
        const db::TVariant before = data.ds.FieldByName(c.field)->Value();
        try {
            Write(c.field, c.text);
            ADD_FAILURE() << c.text;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(data.ds.FieldByName(c.field)->Value(), before) << c.field;
        data.ds.Cancel();
    }
}

TEST_F(MaskedEditLogic, AMissingFieldShowsNothingAndTakesNoKeys)
{
    // The data source has no field of that name. The edit shows empty, and KeyPress clears every
    // key to 0, letters, backspace and space alike. The combo bound the same way does not drop
    // down.
    edit->SetDataField("NOPE");
    EXPECT_TRUE(edit->BoundWithoutField());
    EXPECT_EQ(edit->Text(), "");
    for (char k : {'a', '\b', ' '}) {
        char key = k;
        edit->KeyPress(key);
        EXPECT_EQ(key, 0) << int(k);
    }
    combo->SetDataSource(&data.source);
    combo->SetDataField("NOPE");
    form->Show();
    combo->DropDown();
    EXPECT_FALSE(combo->IsDroppedDown());
}

TEST_F(MaskedEditLogic, AnUnboundPictureCheck)
{
    edit->SetDataSource(nullptr);
    std::vector<bool> heard;
    edit->OnCheckValue = [&](classes::TObject*, bool passes) { heard.push_back(passes); };
    // Each CheckValue call reports to OnCheckValue, five in all. The first three are true: with no
    // mask, then "" and "123" under "###". Then "12" fails for a missing digit, and "1" fails
    // under the broken "#[", which passes nothing yet still counts as a mask.
    EXPECT_TRUE(edit->CheckValue("anything")) << "no mask";
    edit->Picture()->SetPictureMask("###");
    EXPECT_TRUE(edit->CheckValue(""));
    EXPECT_TRUE(edit->CheckValue("123"));
    EXPECT_FALSE(edit->CheckValue("12"));
    edit->Picture()->SetPictureMask("#[");
    EXPECT_FALSE(edit->CheckValue("1")) << "a broken mask passes nothing";
    EXPECT_TRUE(edit->HasPictureMask());
    EXPECT_FALSE(edit->HasValidPictureMask());
    EXPECT_EQ(heard, (std::vector<bool>{true, true, true, false, false}));
}

// A grid has the combo paint a copy of itself into another row's cell: the copy shows that
// record's text through the map, not the combo's own text, and draws no background over the
// cell's.
TEST_F(MaskedEditLogic, APaintCopyShowsTheRecordsDisplayText)
{
    auto* grid = new ui::TCustomGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 100, 300, 150);
    combo->SetParent(grid);
    combo->SetBorderStyle(ui::bsNone);
    combo->Items()->Add("Red\tR");
    combo->Items()->Add("Green\tG");
    combo->SetMapList(true);
    combo->SetDataSource(&data.source);
    combo->SetDataField("CODE");
    combo->SetText("typed");
    // The paint goes to a recording device. Each Text line contributes its quoted string, quotes
    // kept, and each FillRect is counted. The copy shows "Green" for the record's G with no fill;
    // the live paint shows "typed" over one fill.
    const auto paint = [&](bool copy) {
        ui::TRecordingDevice device;
        ui::TCanvas canvas(&device);
        ui::TControl::TControlState state;
        if (copy) state.Include(ui::TControl::csPaintCopy);
        combo->SetControlState(state);
        combo->Perform(ui::WM_PAINT, reinterpret_cast<std::intptr_t>(&canvas), 21);
        // The state is cleared after each paint, so the next one starts from none.
        combo->SetControlState({});
        std::string texts;
        int fills = 0;
        for (const std::string& line : device.Log()) {
            if (line.starts_with("Text(")) texts += line.substr(line.find('"'), line.find('"', line.find('"') + 1) - line.find('"') + 1);
            if (line.starts_with("FillRect")) ++fills;
        }
        return texts + " fills=" + std::to_string(fills);
    };
    EXPECT_EQ(paint(true), "\"Green\" fills=0");
    EXPECT_EQ(paint(false), "\"typed\" fills=1");
    EXPECT_FALSE(combo->ShowsOwnTextInGrid());
}

// The published combo box read from a stored form and written back.
TEST(ComboForm, ReadsAndWritesItsPublishedProperties)
{
    // Registration comes before the stored text is read.
    RegisterComboClasses();
    gridtest::TFakeWindowSystem ws;
    ui::TForm form(nullptr);
    // The #9 between the quoted parts is a tab, so each item is a display and a value, as in
    // "Red\tR".
    const std::string text = R"(object Combos: TForm
  object colour: TgkDBComboBox
    Left = 8
    Top = 8
    Width = 160
    Height = 21
    MapList = True
    Items.Strings = (
      'Red'#9'R'
      'Green'#9'G')
    Style = csDropDownList
    ShowMatchText = True
    HistoryList.Enabled = True
    HistoryList.Section = 'Colours'
    HistoryList.MaxSize = 5
    HistoryList.StorageType = stRegistry
    Picture.PictureMask = '&&'
    Frame.Enabled = True
    ButtonStyle = cbsEllipsis
  end
end
)";
    classes::ReadComponentText(form, text);
    auto* c = dynamic_cast<TgkDBComboBox*>(form.FindComponent("colour"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->MapList());
    EXPECT_EQ(c->Items()->Count(), 2);
    EXPECT_EQ(c->Style(), ui::csDropDownList);
    EXPECT_TRUE(c->ShowMatchText);
    EXPECT_EQ(c->HistoryList()->Section(), "Colours");
    EXPECT_EQ(c->HistoryList()->StorageType(), stRegistry);
    EXPECT_EQ(c->Picture()->PictureMask(), "&&");
    EXPECT_EQ(c->ButtonStyle(), cbsEllipsis);
    // The written text keeps the non-default properties that were read in; DropDownCount, never
    // set, is left out.
    const std::string written = classes::WriteComponentText(form);
    for (const char* line : {"MapList = True", "HistoryList.MaxSize = 5", "Style = csDropDownList",
                             "Picture.PictureMask = '&&'", "ButtonStyle = cbsEllipsis"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    EXPECT_EQ(written.find("DropDownCount"), std::string::npos) << "defaults are not written";
}

// List rows in two columns, the line under the history block, and the edit area of an
// owner-drawn combo drawn by its handler.
TEST_F(ComboLogic, RowsAndTheEditAreaAsDrawn)
{
    // The MRU block holds "Green", so the rows are the history "Green" and then both items. With
    // MapList and two columns, each row draws its display at x 2 and its value at 62, 2 past the
    // column width of 60.
    for (const char* s : {"Red\tR", "Green\tG"}) combo->Items()->Add(s);
    combo->SetMapList(true);
    combo->SetTwoColumnDisplay(true);
    combo->SetColumn1Width(60);
    combo->HistoryList()->SetEnabled(true);
    combo->HistoryList()->SetMRUEnabled(true);
    combo->HistoryList()->Add("Green");
    combo->FillList();
    ASSERT_EQ(combo->List()->Items()->CommaText(), "Green,Red,Green");
    const auto draw = [&](int index) {
        ui::TRecordingDevice device;
        ui::TCanvas canvas(&device);
        combo->DrawListItem(canvas, index, {0, 16 * index, 150, 16 * index + 16}, {});
        std::string drawn;
        for (const std::string& line : device.Log())
            if (line.starts_with("Text(") || line.starts_with("Polyline"))
                drawn += line.substr(0, std::min(line.find(" font"), line.find(" pen"))) + ";";
        return drawn;
    };
    // The separator under the history block is drawn along the bottom of the block's row at y 15
    // and the top of the first item row at y 16; the last row gets none.
    EXPECT_EQ(draw(0), "Text(2,0 \"Green\";Text(62,0 \"G\";Polyline(0,15 150,15;");
    EXPECT_EQ(draw(1), "Text(2,16 \"Red\";Text(62,16 \"R\";Polyline(0,16 150,16;");
    EXPECT_EQ(draw(2), "Text(2,32 \"Green\";Text(62,32 \"G\";");

    // Painting an owner-drawn combo hands the edit area to OnDrawItem as index -1 with odFocused,
    // and the canvas is set only for that call.
    combo->SetStyle(ui::csOwnerDrawFixed);
    std::string heard;
    combo->OnDrawItem = [&](ui::TWinControl*, int index, const ui::TRect&, ui::TOwnerDrawState state) {
        heard = std::to_string(index) + (state.Contains(ui::odFocused) ? " focused" : "") +
                (combo->Canvas() != nullptr ? " canvas" : "");
    };
    ui::TRecordingDevice device;
    ui::TCanvas canvas(&device);
    combo->Perform(ui::WM_PAINT, reinterpret_cast<std::intptr_t>(&canvas), 21);
    EXPECT_EQ(heard, "-1 focused canvas");
    EXPECT_EQ(combo->Canvas(), nullptr);
}

}  // namespace

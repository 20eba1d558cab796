// Controls built in code, without any window: the rules of their state and events.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/classes/Filer.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/Files.h"
#include "platform/ui/testing/TestDialogs.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "tests/ui/SampleForm.h"

namespace {

using namespace ui;
using classes::TObject;

// Each test gets a fresh form that owns every control built by Make, and a log of event names in
// the order the handlers ran. The tests never delete these controls themselves.
struct Fixture : ::testing::Test {
    TForm form{nullptr};
    std::vector<std::string> log;
    // The handler copies `what` and keeps `this`, so it stays usable for as long as the fixture
    // lives. Each call appends the same name, which makes a repeated event show up as a repeated
    // entry.
    auto Logger(std::string what)
    {
        return [this, what](TObject*) { log.push_back(what); };
    }
    // The form is always the owner. The parent is the given container, or the form itself when
    // none is given, so a control can sit inside a panel or group box while the form still holds
    // it.
    template <class T>
    T* Make(TWinControl* parent = nullptr)
    {
        auto* c = new T(&form);
        c->SetParent(parent != nullptr ? parent : &form);
        return c;
    }
};

using ControlsTest = Fixture;

TEST_F(ControlsTest, ComboBoxProgramChangesAreSilentUserChoicesAreNot)
{
    auto* combo = Make<TComboBox>();
    combo->Items()->SetCommaText("Default,Left,Center,Right");
    combo->OnChange = Logger("change");
    // The comma text makes the items Default=0, Left=1, Center=2 and Right=3, so index 2 shows
    // "Center".
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "Center");
    combo->SetText("Right");
    EXPECT_EQ(combo->ItemIndex(), 3);
    combo->SetText("right");  // free text: only an exact match selects
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Selecting an index and setting the text in code fired no OnChange, even when the choice
    // changed.
    EXPECT_TRUE(log.empty());

    // Each of the two user actions adds exactly one "change", whether it picks an item or types
    // free text.
    combo->SelectByUser(1);
    combo->SetTextByUser("Lef");
    EXPECT_EQ(log, (std::vector<std::string>{"change", "change"}));
    combo->OnSelect = Logger("select");
    combo->SelectByUser(0);
    EXPECT_EQ(log.back(), "select");  // OnSelect instead of OnChange

    // A drop-down list takes an item's text only.
    combo->SetStyle(csDropDownList);
    // In a drop-down list the match ignores letter case, and the text becomes the item's own
    // spelling, "Center".
    combo->SetText("CENTER");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "Center");
    // Text that matches no item leaves no choice and empty text, rather than keeping the free
    // text.
    combo->SetText("Nowhere");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    // Losing the chosen item clears the choice.
    combo->SetItemIndex(3);
    // Deleting the item at the chosen index drops the choice to -1.
    combo->Items()->Delete(3);
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ControlsTest, CheckBoxAndRadioButtonsFireOnEveryChange)
{
    auto* box = Make<TCheckBox>();
    box->OnClick = Logger("box");
    box->SetChecked(true);  // a program's change clicks too
    // Setting the value it already has is no change, so this adds nothing to the log.
    box->SetChecked(true);
    box->SetAllowGrayed(true);
    // With AllowGrayed set, Toggle goes from checked to grayed and then from grayed to unchecked.
    box->Toggle();
    EXPECT_EQ(box->State(), cbGrayed);
    box->Toggle();
    EXPECT_EQ(box->State(), cbUnchecked);
    // The three entries are the first SetChecked and the two toggles.
    EXPECT_EQ(log.size(), 3u);

    auto* group = Make<TGroupBox>();
    auto* a = Make<TRadioButton>(group);
    auto* b = Make<TRadioButton>(group);
    // This button's parent is the form, not the group box, so it belongs to another group.
    auto* elsewhere = Make<TRadioButton>();
    a->OnClick = Logger("a");
    b->OnClick = Logger("b");
    log.clear();
    elsewhere->SetChecked(true);
    a->SetChecked(true);
    // Clicking b checks it and unchecks a in the same group. The log gets "a" from SetChecked and
    // "b" from Click, and nothing for a being unchecked or for `elsewhere`, which has no handler.
    b->Click();
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(elsewhere->Checked());  // another parent, another group
    b->SetChecked(false);  // unchecking fires nothing
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ControlsTest, EditsMemoAndSpinEdit)
{
    auto* edit = Make<TEdit>();
    edit->OnChange = Logger("edit");
    edit->SetText("x");
    edit->SetText("x");
    EXPECT_EQ(log.size(), 1u);  // every change of the text, a program's too
    // A change made in code does not mark the edit as modified.
    EXPECT_FALSE(edit->Modified());

    auto* memo = Make<TMemo>();
    memo->Lines()->Add("a");
    memo->Lines()->Add("b");
    // Lines are joined with CR LF between them and no line end after the last one.
    EXPECT_EQ(memo->Text(), "a\r\nb");
    // LF and CR LF both end a line here, so the text splits into three lines.
    memo->SetText("one\ntwo\r\nthree");
    EXPECT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Get(2), "three");

    auto* spin = Make<TSpinEdit>();
    spin->SetMinValue(1);
    spin->SetMaxValue(1000);
    // The value is clamped to the range, so 5000 becomes the maximum of 1000.
    spin->SetValue(5000);
    EXPECT_EQ(spin->Value(), 1000);
    spin->SetTextByUser("abc");
    EXPECT_EQ(spin->Value(), 1);  // unreadable text counts as the minimum
    // Spaces around the number are ignored.
    spin->SetTextByUser(" 42 ");
    EXPECT_EQ(spin->Value(), 42);
}

TEST_F(ControlsTest, ListBoxSelectionFollowsItsItems)
{
    auto* list = Make<TListBox>();
    list->SetBounds(0, 0, 100, 80);
    list->Items()->SetCommaText("c,a,b");
    // Index 2 is "b". After sorting, whatever index "b" lands on is still the selected one, as the
    // next check shows.
    list->SetItemIndex(2);
    list->SetSorted(true);
    EXPECT_EQ(list->Items()->CommaText(), "a,b,c");
    EXPECT_TRUE(list->Selected(list->ItemIndex()));

    // Let h be the item height. A point at y = 2h + 1 lies in the third item (index 2), and y = 3h
    // + 1 lies past the last of the three items.
    EXPECT_EQ(list->ItemAtPos({5, 0}, true), 0);
    EXPECT_EQ(list->ItemAtPos({5, 2 * list->ItemHeight() + 1}, true), 2);
    EXPECT_EQ(list->ItemAtPos({5, 3 * list->ItemHeight() + 1}, true), -1);
    // With false, a point past the end gives the item count, 3, instead of -1.
    EXPECT_EQ(list->ItemAtPos({5, 3 * list->ItemHeight() + 1}, false), 3);
    // Item 1 spans the full list width of 100 pixels and the rows from h to 2h.
    EXPECT_EQ(list->ItemRect(1), (TRect{0, list->ItemHeight(), 100, 2 * list->ItemHeight()}));

    list->SetMultiSelect(true);
    list->OnClick = Logger("click");
    // One user selection leaves items 0 and 2 selected and fires one click.
    list->SelectByUser(0, {0, 2});
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    // Flags stay with their items.
    list->SetSorted(false);
    // Inserting "first" at the top shifts a, b and c to indices 1, 2 and 3. The flags move with
    // them: a and c stay selected and b does not.
    list->Items()->Insert(0, "first");
    EXPECT_TRUE(list->Selected(1));
    EXPECT_TRUE(list->Selected(3));
    EXPECT_FALSE(list->Selected(2));
    // The re-sort and the insert fired nothing; only the user selection clicked.
    EXPECT_EQ(log, std::vector<std::string>{"click"});
}

TEST_F(ControlsTest, AnchorsStretchAndMoveWithTheParent)
{
    auto* panel = Make<TPanel>();
    panel->SetBounds(0, 0, 200, 100);
    auto* stretch = Make<TEdit>(panel);
    stretch->SetBounds(10, 10, 100, 20);
    stretch->SetAnchors(TAnchors{akLeft, akTop, akRight});
    auto* corner = Make<TButton>(panel);
    corner->SetBounds(120, 70, 75, 25);
    corner->SetAnchors(TAnchors{akRight, akBottom});
    auto* fixed = Make<TLabel>(panel);
    fixed->SetBounds(10, 70, 30, 13);
    // The panel grows by 60 in width and 30 in height. The edit anchored on both sides stretches
    // its right edge from 110 to 170. The button anchored right and bottom moves from (120,70) to
    // (180,100) and keeps its 75x25 size. The label keeps the default anchors and stays put.
    panel->SetBounds(0, 0, 260, 130);
    EXPECT_EQ(stretch->BoundsRect(), (TRect{10, 10, 170, 30}));
    EXPECT_EQ(corner->BoundsRect(), (TRect{180, 100, 255, 125}));
    EXPECT_EQ(fixed->BoundsRect(), (TRect{10, 70, 40, 83}));
}

TEST_F(ControlsTest, PanelBordersNarrowTheAlignedArea)
{
    auto* panel = Make<TPanel>();
    panel->SetBounds(0, 0, 100, 50);
    panel->SetBevelOuter(bvRaised);
    panel->SetBorderWidth(3);
    auto* inner = Make<TMemo>(panel);
    inner->SetAlign(alClient);
    // A border of 3 plus one pixel for the raised bevel insets the client area by 4 on each side,
    // so 100x50 gives {4,4,96,46}.
    EXPECT_EQ(inner->BoundsRect(), (TRect{4, 4, 96, 46}));
    inner->SetVisible(false);
    auto* top = Make<TLabel>(panel);
    top->SetHeight(10);
    top->SetAlign(alTop);
    // The 10-pixel top label is aligned while the memo is hidden. Once the memo is shown again it
    // fills what is left below the label, starting at 4 + 10 = 14.
    inner->SetVisible(true);
    EXPECT_EQ(inner->BoundsRect(), (TRect{4, 14, 96, 46}));
}

TEST_F(ControlsTest, FontAndColourFollowTheParentUntilSet)
{
    form.Font()->SetSize(11);
    auto* panel = Make<TPanel>();
    auto* label = Make<TLabel>(panel);
    EXPECT_EQ(label->Font()->Size(), 11);
    // Changing the panel's own font ends the panel's following of the form. The label still
    // follows the panel and picks up bold.
    panel->Font()->SetStyle(classes::TFontStyles{classes::fsBold});
    EXPECT_FALSE(panel->ParentFont());
    EXPECT_TRUE(label->Font()->Style().Contains(classes::fsBold));
    // Any change to the label's own font, even only its colour, stops it following, which is why
    // the size 20 set next does not reach it.
    label->Font()->SetColor(rtl::clRed);
    EXPECT_FALSE(label->ParentFont());
    panel->Font()->SetSize(20);
    EXPECT_EQ(label->Font()->Size(), 11);  // its own font now

    panel->SetColor(rtl::clYellow);
    // The label takes the panel's colour until it sets one of its own.
    EXPECT_EQ(label->Color(), rtl::clYellow);  // labels take their parent's colour
    label->SetColor(rtl::clWhite);
    panel->SetColor(rtl::clGreen);
    EXPECT_EQ(label->Color(), rtl::clWhite);
}

TEST_F(ControlsTest, ColourTakenFromTheParentIsNotStored)
{
    auto* panel = Make<TPanel>();
    panel->SetColor(rtl::clYellow);
    auto* follows = Make<TLabel>(panel);
    auto* own = Make<TLabel>(panel);
    own->SetColor(rtl::clWhite);
    // A label that takes its colour from its parent writes no Color property at all.
    EXPECT_EQ(classes::WriteComponentText(*follows).find("Color"), std::string::npos);
    const std::string text = classes::WriteComponentText(*own);
    EXPECT_NE(text.find("Color = clWhite"), std::string::npos) << text;
    EXPECT_NE(text.find("ParentColor = False"), std::string::npos) << text;

    // Read back into a fresh label, the first keeps following its panel.
    auto* reread = Make<TLabel>(panel);
    // Only the text of the following label is read. Since it carries no Color, the fresh label
    // keeps ParentColor and turns green with the panel.
    classes::ReadComponentText(*reread, classes::WriteComponentText(*follows));
    panel->SetColor(rtl::clGreen);
    EXPECT_TRUE(reread->ParentColor());
    EXPECT_EQ(reread->Color(), rtl::clGreen);
}

TEST_F(ControlsTest, MenusClickAndFindItems)
{
    auto* menu = new TPopupMenu(&form);
    auto* a = new TMenuItem(&form);
    a->SetCaption("&Add...");
    a->OnClick = Logger("add");
    auto* b = new TMenuItem(&form);
    b->SetCaption("De&lete");
    b->SetEnabled(false);
    b->OnClick = Logger("delete");
    menu->Items()->Add(a);
    menu->Items()->Add(b);
    // Find ignores letter case and the ampersand in "&Add...".
    EXPECT_EQ(menu->Items()->Find("add..."), a);
    EXPECT_EQ(a->GetParentMenu(), menu);
    a->Click();
    b->Click();  // disabled: nothing
    EXPECT_EQ(log, std::vector<std::string>{"add"});
    // Deleting an item removes it from its menu, leaving one.
    delete b;
    EXPECT_EQ(menu->Items()->Count(), 1);

    std::vector<std::pair<TMenuItem*, bool>> changes;
    menu->OnChanged = [&](TMenuItem* item, bool structure) { changes.emplace_back(item, structure); };
    a->SetEnabled(false);
    auto* c = new TMenuItem(&form);
    menu->Items()->Add(c);
    ASSERT_EQ(changes.size(), 2u);
    // A property change reports the item itself with false. Adding an item reports the parent's
    // Items with true, for a change of structure.
    EXPECT_EQ(changes[0], std::make_pair(a, false));
    EXPECT_EQ(changes[1], std::make_pair(menu->Items(), true));
    // `changes` goes out of scope when the test body ends, while the menu lives on in the
    // fixture's form. Clearing the handler keeps it from writing to a vector that no longer
    // exists.
    menu->OnChanged = nullptr;

    auto* button = Make<TButton>();
    button->SetPopupMenu(menu);
    button->ContextPopup(3, 4);
    EXPECT_EQ(menu->PopupComponent(), button);
    // The popup point is the client point (3,4) mapped to the screen.
    EXPECT_EQ(menu->PopupPoint(), button->ClientToScreen({3, 4}));
}

TEST(ShortCuts, TextAndBack)
{
    EXPECT_EQ(ShortCutToText(scCtrl | 'S'), "Ctrl+S");
    // Modifiers come out as Shift, then Ctrl.
    EXPECT_EQ(ShortCutToText(scShift | scCtrl | VK_F2), "Shift+Ctrl+F2");
    EXPECT_EQ(ShortCutToText(VK_DELETE), "Del");
    EXPECT_EQ(TextToShortCut("Ctrl+S"), scCtrl | 'S');
    // Reading ignores letter case, and an unknown modifier gives 0.
    EXPECT_EQ(TextToShortCut("alt+f4"), scAlt | VK_F4);
    EXPECT_EQ(TextToShortCut("Hyper+X"), 0);
    // A single ampersand is dropped and a doubled one becomes a literal "&".
    EXPECT_EQ(StripHotkey("Save &As && Close"), "Save As & Close");
}

TEST_F(ControlsTest, TimerTicksThroughTheApplicationsExceptionHandling)
{
    TScriptedDialogs dialogs;
    TDialogServiceScope scope(dialogs);
    auto* timer = new TTimer(&form);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        // The second tick throws. Both ticks still run and the exception does not reach the test;
        // it ends up as a message in the scripted dialogs, with a full stop added.
        if (++ticks == 2) throw rtl::Exception("Tick failed");
    };
    timer->Timer();
    timer->Timer();
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].message.text, "Tick failed.");
}

TEST_F(ControlsTest, ImageListCutsAStripAndStoresItAsOnePicture)
{
    TImageList images(nullptr);
    images.SetWidth(2);
    images.SetHeight(1);
    // Each image is 2x1, so each call adds one image of two pixels.
    images.AddPixels({0xFF000001u, 0xFF000002u});
    images.AddPixels({0xFF000003u, 0xFF000004u});
    const std::string text = classes::WriteComponentText(images);
    TImageList copy(nullptr);
    classes::ReadComponentText(copy, text);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Image(1), (std::vector<std::uint32_t>{0xFF000003u, 0xFF000004u}));
    // Three pixels do not make a 2x1 image, so the call throws. Index 2 is past the two images
    // stored, so reading it throws.
    EXPECT_THROW(images.AddPixels({1, 2, 3}), rtl::Exception);
    EXPECT_THROW(images.Image(2), rtl::EListError);
}

// A stored form names a cursor by its constant as often as by its number: both read, in
// any letter case; a name that is no cursor constant stays an invalid value. Written, the
// number goes out, as before.
TEST_F(ControlsTest, CursorPropertiesReadTheCursorConstantsNamesAsWellAsNumbers)
{
    auto* button = Make<TButton>();
    button->SetName("Go");
    const struct {
        const char* value;
        TCursor cursor;
    } cases[] = {{"crHourGlass", crHourGlass}, {"crhandpoint", crHandPoint}, {"crSQLWait", crSQLWait},
                 {"crDefault", crDefault},     {"-12", crDrag},            {"crMultiDrag", crMultiDrag}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each case reads a one-property description into the same button, named "Go" to match the
        // object line.
        classes::ReadComponentText(*button, std::string("object Go: TButton\r\n  DragCursor = ") + c.value + "\r\nend\r\n");
        EXPECT_EQ(button->DragCursor(), c.cursor);
    }
    button->SetDragCursor(crHourGlass);
    // crHourGlass is written as its number, -11, not as its name.
    EXPECT_NE(classes::WriteComponentText(*button).find("DragCursor = -11"), std::string::npos);
    try {
        classes::ReadComponentText(*button, "object Go: TButton\r\n  DragCursor = crBogus\r\nend\r\n");
        ADD_FAILURE() << "crBogus read";
    } catch (const classes::EReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid value crBogus for property DragCursor on line 2");
    }
}

TEST(Pictures, JpegThroughLibjpegAndBmpPngThroughTheImageReader)
{
    // A smooth 16 x 8 gradient survives JPEG closely.
    std::vector<std::uint32_t> pixels;
    // Red is x * 16 and green is y * 32, so at (8,4) both are 128. That is the value the lossy
    // decode must come within 12 of.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 32) << 8 | 0x80u);
    const std::string jpeg = EncodeJpeg(16, 8, pixels, 95);
    EXPECT_EQ(SniffPictureFormat(jpeg), TPictureFormat::Jpeg);
    TPicture picture;
    picture.LoadFromBytes(jpeg);
    ASSERT_EQ(picture.Width(), 16);
    ASSERT_EQ(picture.Height(), 8);
    const std::uint32_t p = picture.Pixel(8, 4);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 12);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 128, 12);

    // A broken JPEG, a truncated one and an unknown format leave the picture as it was.
    for (const std::string& bad : {std::string("\xFF\xD8\xFF\xE0garbage", 11), jpeg.substr(0, jpeg.size() / 3),
                                   std::string("GIF89a")}) {
        EXPECT_THROW(picture.LoadFromBytes(bad), EInvalidGraphic);
        // The width of 16 comes from the earlier good load, which shows that the failed loads
        // changed nothing.
        EXPECT_EQ(picture.Width(), 16);
    }

    // The directory holds only this test's files and is removed after the two loads.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gw_ui_pictures";
    std::filesystem::create_directories(dir);
    rtl::WriteStringToFile((dir / "Style.jpg").string(), jpeg);
    TPicture fromFile;
    fromFile.LoadFromFile((dir / "Style.jpg").string());
    EXPECT_EQ(fromFile.Format(), TPictureFormat::Jpeg);
    EXPECT_THROW(fromFile.LoadFromFile((dir / "missing.jpg").string()), rtl::Exception);
    std::filesystem::remove_all(dir);

    // The sample form's BMP.
    uitest::TAllControlsForm form(nullptr);
    const TPicture* bmp = form.C<TImage>("Image1")->Picture();
    EXPECT_EQ(bmp->Format(), TPictureFormat::Bmp);
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    // The 4x4 list takes the sample form's picture as one image.
    list.Add(*bmp);
    // The image list stores itself as one PNG picture.
    struct Grab : classes::TFiler {
        std::string bytes;
        void DefineProperty(std::string_view, const std::function<void(classes::TReader&)>&,
                            const std::function<void(classes::TWriter&)>&, bool) override
        {
        }
        void DefineBinaryProperty(std::string_view, const std::function<void(std::string_view)>&,
                                  const std::function<std::string()>& write, bool) override
        {
            bytes = write();
        }
    } grab;
    list.DefineProperties(grab);
    TPicture png;
    png.LoadFromBytes(grab.bytes);
    EXPECT_EQ(png.Format(), TPictureFormat::Png);
    // The PNG the list wrote keeps the BMP's pixel at (3,3).
    EXPECT_EQ(png.Pixel(3, 3), bmp->Pixel(3, 3));
}

TEST(ImageDestination, StretchProportionalAndCenter)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, 100, 50);
    std::vector<std::uint32_t> pixels(20 * 20, 0xFF000000u);
    TPicture src;
    src.LoadFromBytes(EncodeJpeg(20, 20, pixels));
    image.Picture()->Assign(src);
    EXPECT_EQ(image.DestRect(), (TRect{0, 0, 20, 20}));
    image.SetCenter(true);
    // Centring a 20x20 picture in 100x50 puts its left edge at (100 - 20) / 2 = 40 and its top at
    // (50 - 20) / 2 = 15.
    EXPECT_EQ(image.DestRect(), (TRect{40, 15, 60, 35}));
    image.SetStretch(true);
    EXPECT_EQ(image.DestRect(), (TRect{0, 0, 100, 50}));
    image.SetProportional(true);
    // Keeping proportions scales by the smaller factor, min(100/20, 50/20) = 2.5, giving 50x50.
    // Centring that places it at (100 - 50) / 2 = 25.
    EXPECT_EQ(image.DestRect(), (TRect{25, 0, 75, 50}));
}

}  // namespace

namespace {

using namespace ui;

TEST(MdiForms, ChildrenLiveInsideTheFrame)
{
    // The application's state is shared between tests, so it is reset before and after this one.
    Application().Reset();
    TForm frame(nullptr);
    frame.SetFormStyle(fsMDIForm);

    auto* orphan = new TForm(nullptr);
    orphan->SetFormStyle(fsMDIChild);
    // Creating an MDI child with no MDI frame as the main form throws, and the child stays hidden.
    EXPECT_THROW(orphan->DoCreate(), EInvalidOperation);  // no frame to live in
    EXPECT_FALSE(orphan->Visible());
    delete orphan;

    Application().SetMainForm(&frame);
    frame.Show();
    auto* child = new TForm(nullptr);
    child->SetFormStyle(fsMDIChild);
    child->SetWindowState(wsMaximized);
    child->DoCreate();  // a child shows itself once created
    EXPECT_TRUE(child->Visible());
    EXPECT_EQ(frame.MDIChildCount(), 1);
    EXPECT_EQ(frame.ActiveMDIChild(), child);

    // The frame asks its children before it closes.
    bool childAsked = false;
    child->OnCloseQuery = [&](classes::TObject*, bool& canClose) {
        childAsked = true;
        canClose = false;
    };
    // The child refuses, so the frame stays open and the application keeps running.
    frame.Close();
    EXPECT_TRUE(childAsked);
    EXPECT_FALSE(Application().Terminated());
    // Clearing the handler lets the later closes go through.
    child->OnCloseQuery.Clear();

    // A child closes minimised unless its OnClose frees it.
    child->Close();
    EXPECT_EQ(child->WindowState(), wsMinimized);
    bool freed = false;
    child->OnClose = [](classes::TObject*, TCloseAction& action) { action = caFree; };
    child->OnDestroy = [&](classes::TObject*) { freed = true; };
    child->Close();
    // The test checks the freeing only after messages are processed. The child also leaves the
    // frame's count.
    Application().ProcessMessages();
    EXPECT_TRUE(freed);
    EXPECT_EQ(frame.MDIChildCount(), 0);

    // Closing the main form ends the application.
    frame.Close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(frame.Visible());
    Application().Reset();
}

}  // namespace

namespace {

using namespace ui;

// Where a described form's Tab cycle and its first focus go: a windowed control whose
// description states no TabOrder keeps its place among its siblings as they were created,
// and a stated ActiveControl wins over the cycle.
TEST(TabCycle, DescribedFormsFocusTheirFirstControlOnShow)
{
    struct Case {
        const char* what;
        const char* description;
        std::vector<std::string> cycle;
        const char* focused;
    };
    // The panel states no TabOrder and is created first, so it keeps first place. Its edits, at 0
    // and 1, come before the buttons at 1 and 2.
    const std::string panel =
        "  object Pn: TPanel\r\n"
        "    object EdUser: TEdit\r\n      TabOrder = 0\r\n    end\r\n"
        "    object EdPassword: TEdit\r\n      TabOrder = 1\r\n    end\r\n"
        "  end\r\n";
    const std::string buttons =
        "  object BtOk: TButton\r\n    Default = True\r\n    TabOrder = 1\r\n  end\r\n"
        "  object BtCancel: TButton\r\n    TabOrder = 2\r\n  end\r\n";
    const std::string first = "object F: TForm\r\n" + panel + buttons + "end\r\n";
    const std::string active = "object F: TForm\r\n  ActiveControl = EdPassword\r\n" + panel + buttons + "end\r\n";
    // BtCancel is created first but states 1, and BtOk states 0, so the stated order puts BtOk
    // first.
    const std::string stated = "object F: TForm\r\n" +
                               std::string("  object BtCancel: TButton\r\n    TabOrder = 1\r\n  end\r\n"
                                           "  object BtOk: TButton\r\n    TabOrder = 0\r\n  end\r\n") +
                               "end\r\n";
    const Case cases[] = {
        {"a panel without a stated order, created first", first.c_str(),
         {"EdUser", "EdPassword", "BtOk", "BtCancel"}, "EdUser"},
        {"the description's active control", active.c_str(), {"EdUser", "EdPassword", "BtOk", "BtCancel"},
         "EdPassword"},
        {"stated orders against the order of creation", stated.c_str(), {"BtOk", "BtCancel"}, "BtOk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset application, since showing a form changes it.
        Application().Reset();
        TForm form(nullptr);
        form.ReadDescription(c.description);
        std::vector<std::string> cycle;
        // The expected cycles name only the edits and buttons, never the panel.
        for (const TWinControl* w : form.TabOrderList()) cycle.push_back(w->Name());
        EXPECT_EQ(cycle, c.cycle);
        form.Show();
        ASSERT_NE(form.ActiveControl(), nullptr);
        EXPECT_EQ(form.ActiveControl()->Name(), c.focused);
        // The form is hidden before it goes out of scope at the end of the iteration.
        form.Hide();
    }
    Application().Reset();
}

}  // namespace

// The published grid TgkDBGrid on the fake window system: its registration and published
// defaults, the column list applied to the SQLite sample's orders through the ADO query, fixed
// columns, the date-time picker (through a stand-in control), the memo dialog, multi-record
// selection and sizing a fixed column by the mouse.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "grid/DBGrid_p.h"
#include "grid/PublishedDBGrid.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Streaming.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/grid/SampleQuery.h"
#include "tests/support/PublishedList.h"

namespace publishedgridtest {

// What the grid needs of a date-time picker, and nothing more.
class TStandInPicker : public ui::TWinControl {
    GW_CLASS(TStandInPicker)

public:
    using ui::TWinControl::TWinControl;
    bool ReadOnly() const { return readOnly; }
    void SetReadOnly(bool v) { readOnly = v; }
    db::TDataSource* DataSource() const { return source; }
    void SetDataSource(db::TDataSource* s) { source = s; }
    std::string DataField() const { return field; }
    void SetDataField(const std::string& f) { field = f; }
    // The fields are public so the tests can read the picker's binding and its count of size
    // messages directly, without going through the published accessors.
    int sizeMessages = 0;
    bool readOnly = false;
    db::TDataSource* source = nullptr;
    std::string field;

protected:
    // Counts WM_SIZE before handing the message on. This lets a test see that the grid sized the
    // picker even while the picker stays hidden, as it does over a read-only grid.
    void Dispatch(ui::TMessage& m) override
    {
        if (m.Msg == ui::WM_SIZE) ++sizeMessages;
        ui::TWinControl::Dispatch(m);
    }
};
// Publishes the three properties the grid sets on its picker by name: ReadOnly, DataSource and
// DataField. TNotAPicker publishes none of them, and APickerCreatorMustGiveAPicker expects
// selecting a date cell to throw EInvalidOperation when the creator returns one.
GW_IMPLEMENT_CLASS(TStandInPicker, ui::TWinControl)
{
    p.Boolean("ReadOnly", &TStandInPicker::ReadOnly, &TStandInPicker::SetReadOnly, false);
    p.Component<db::TDataSource>("DataSource", &TStandInPicker::DataSource, &TStandInPicker::SetDataSource);
    p.String("DataField", &TStandInPicker::DataField, &TStandInPicker::SetDataField);
}

// A windowed control that is no picker: it publishes none of the picker's properties.
class TNotAPicker : public ui::TWinControl {
public:
    using ui::TWinControl::TWinControl;
};

}  // namespace publishedgridtest

namespace {

using namespace grid;
using namespace gkshared;
using publishedgridtest::TStandInPicker;

// Installs a creator of stand-in pickers for one test and counts what it made.
struct TPickerCreatorScope {
    // Installs a creator that makes a TStandInPicker owned and parented by the asking grid, and
    // keeps the creator it replaced. The lambda captures this, so the scope must outlive every
    // grid call that could create a picker; each test declares it before selecting any date cell.
    TPickerCreatorScope()
    {
        previous = SetDateTimePickerCreator([this](TgkDBGrid& grid) -> ui::TWinControl* {
            // Counts every call. The tests use this to check that the grid asks for one picker and
            // then reuses it.
            ++made;
            last = new TStandInPicker(&grid);
            return last;
        });
    }
    // Puts back the creator that was installed before, so later tests start from the same creator
    // they had.
    ~TPickerCreatorScope() { SetDateTimePickerCreator(std::move(previous)); }
    TgkDateTimePickerCreator previous;
    int made = 0;
    TStandInPicker* last = nullptr;
};

// Sets or clears csDesigning on a component through the streaming access. FixedColumnsAsATable
// uses it to switch between the run-time path of SetGkFixedCols and the design-time path, which
// warns.
void SetDesigning(classes::TComponent& c, bool on) { classes::detail::TStreamAccess::SetState(c, classes::csDesigning, on); }

TEST(PublishedGrid, IsRegisteredWithItsPublishedDefaults)
{
    // The classes must be registered before FindClassInfo or CreateComponent can find them by
    // name.
    RegisterPublishedGridClasses();
    const classes::TClassInfo* info = classes::FindClassInfo("TgkDBGrid");
    ASSERT_NE(info, nullptr);
    // A stored form may hold the indicator button over the grid's corner.
    EXPECT_NE(classes::FindClassInfo("TgkIButton"), nullptr);
    // The fake window system has to exist before the grid, a windowed control, is created.
    gridtest::TFakeWindowSystem ws;
    // Creates the grid through the registry with no owner. The unique_ptr is then its only owner.
    std::unique_ptr<classes::TComponent> made(classes::CreateComponent("TgkDBGrid", nullptr));
    auto* grid = dynamic_cast<TgkDBGrid*>(made.get());
    ASSERT_NE(grid, nullptr);
    // A path may be dotted, reaching into a sub-object's property, such as
    // IniAttributes.Delimiter.
    struct Case {
        const char* path;
        classes::TPropValue value;
    } cases[] = {
        {"FixedCols", classes::TPropValue(std::int64_t{0})},
        {"IniAttributes.Delimiter", classes::TPropValue(std::string(";;"))},
        {"IniAttributes.Enabled", classes::TPropValue(false)},
        {"IniAttributes.FileName", classes::TPropValue(std::string())},
        {"IniAttributes.SectionName", classes::TPropValue(std::string())},
        {"IniAttributes.CheckNewFields", classes::TPropValue(false)},
        {"ExportOptions.Delimiter", classes::TPropValue(std::string(","))},
        {"ExportOptions.HTMLBorderWidth", classes::TPropValue(std::int64_t{1})},
        {"ExportOptions.ExportType", classes::TPropValue(std::int64_t{gkgetTxt})},
        {"ReadOnly", classes::TPropValue(false)},
        {"UseTFields", classes::TPropValue(true)},
        {"ShowVertScrollBar", classes::TPropValue(true)},
    };
    // Each value is read by path from this live instance. A missing property fails the ASSERT
    // before any comparison, and the path is printed with the failure.
    for (const Case& c : cases) {
        const auto value = classes::GetPropValue(*grid, c.path);
        ASSERT_TRUE(value.has_value()) << c.path;
        EXPECT_TRUE(classes::SamePropValue(*value, c.value)) << c.path;
    }
    // The memo attributes default to a set of two flags: sizeable and word wrap.
    EXPECT_EQ(grid->MemoAttributes(), (TgkMemoAttributes{mSizeable, mWordWrap}));
    EXPECT_EQ(grid->ExportOptions()->Options().Bits(), 1049u);  // header, title, quotes, alternating
    // Each event the grid introduces, plus OnDblClick, must be found as a property on the
    // instance.
    for (const char* event : {"OnExportField", "OnMemoOpen", "OnMemoClose", "OnMultiSelectAllRecords",
                              "OnMultiSelectRecord", "OnCreateDateTimePicker", "OnURLOpen", "OnDblClick"})
        EXPECT_NE(classes::FindProperty(*grid, event), nullptr) << event;
    // Checks the class by name through its ancestry, so the published grid still counts as a
    // TCustomGrid.
    EXPECT_TRUE(gkIsClass(grid, "TCustomGrid"));
    // Both sub-objects point back to the grid that made them.
    EXPECT_EQ(grid->IniAttributes()->Grid(), grid);
    EXPECT_EQ(grid->ExportOptions()->Grid(), grid);
    // On a fresh grid no changed flag is set.
    for (const db::TVariant& v : grid->ChangedFlags()) EXPECT_FALSE(v.AsBoolean());
}

// Exactly what the published grid lists, in that order: its own and republished properties,
// the events it introduces, the core's events, the control events and then the usual control
// properties. Nothing else of the control's is published (no OnClick, Action, OnResize, docking
// or context-popup events), so a stored form cannot set them.
TEST(PublishedGrid, PublishesExactlyItsListInOrder)
{
    // ExpectPublishes checks both the names and their order against the class info, so adding,
    // dropping or moving a published property breaks this test.
    gwtest::ExpectPublishes(
        TgkDBGrid::StaticClassInfo(),
        {// its own and republished properties
         "LineStyle", "ControlInfoInDataset", "ControlType", "PictureMaskFromDataSet", "PictureMasks", "Selected",
         "MemoAttributes", "IniAttributes", "ExportOptions", "TitleColor", "FixedCols", "ShowHorzScrollBar",
         "ShowVertScrollBar", "EditControlOptions", "KeyOptions", "MultiSelectOptions", "Options", "ReadOnly",
         "UseTFields", "EditCalculated", "DefaultDrawing", "RowHeightPercent", "DragVertOffset", "PadColumnStyle",
         "HideAllLines", "LoadAllRTF", "IndicatorColor", "IndicatorIconColor", "FooterColor", "FooterCellColor",
         "FooterHeight", "IndicatorButton", "ImageList", "TitleImageList", "LineColors", "PaintOptions",
         "TitleAlignment", "TitleFont", "TitleLines", "TitleButtons",
         // the events it introduces
         "OnExportField", "OnMemoOpen", "OnMemoClose", "OnMultiSelectAllRecords", "OnMultiSelectRecord",
         "OnCreateDateTimePicker", "OnURLOpen",
         // the core's events
         "OnCalcCellColors", "OnCalcTitleAttributes", "OnColWidthChanged", "OnDrawGroupHeaderCell",
         "OnTitleButtonClick", "OnColEnter", "OnColExit", "OnDrawDataCell", "OnCreateHintWindow", "OnCheckValue",
         "OnColumnMoved", "OnTopRowChanged", "OnCalcTitleImage", "OnDrawFooterCell", "OnDrawTitleCell",
         "OnFieldChanged", "OnUpdateFooter", "OnBeforePaint", "OnLeftColChanged", "OnRowChanged", "OnCellChanged",
         // the control events
         "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEnter", "OnExit", "OnKeyDown",
         "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
         // the usual control properties
         "Align", "Anchors", "BiDiMode", "BorderStyle", "Color", "Constraints", "Ctl3D", "DataSource", "DragCursor",
         "DragMode", "Enabled", "Font", "ImeMode", "ImeName", "ParentBiDiMode", "ParentColor", "ParentCtl3D",
         "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible"});

    // These defaults come from the class info, not from an instance. They are the declared
    // defaults that let the writer leave a value out of the stored form.
    const classes::TClassInfo& info = TgkDBGrid::StaticClassInfo();
    struct Default {
        const char* name;
        classes::TPropValue value;
    } defaults[] = {
        {"Color", classes::TPropValue(std::int64_t{rtl::clWindow})},
        {"TabStop", classes::TPropValue(true)},
        {"ShowVertScrollBar", classes::TPropValue(true)},
        {"MemoAttributes", classes::TPropValue(classes::TSetBits{TgkMemoAttributes{mSizeable, mWordWrap}.Bits()})},
    };
    for (const Default& d : defaults) {
        const classes::TPropInfo* prop = info.FindProperty(d.name);
        ASSERT_NE(prop, nullptr) << d.name;
        // Each of the four properties must declare a default at all, not merely hold that value.
        ASSERT_TRUE(prop->Default().has_value()) << d.name;
        EXPECT_TRUE(classes::SamePropValue(*prop->Default(), d.value)) << d.name;
    }
}

TEST(PublishedGrid, EveryPublishedValueIsStoredAndReadBack)
{
    RegisterPublishedGridClasses();
    gridtest::TFakeWindowSystem ws;
    // The indicator colour is never stored; the icon colour it sets is.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkDBGrid(o); }, {"IndicatorColor"});
}

// Properties without meaning here still go through the text form unchanged.
TEST(PublishedGrid, StoredOnlyPropertiesSurviveTheTextForm)
{
    // Registration makes TgkDBGrid readable from the text form by its class name.
    RegisterPublishedGridClasses();
    gridtest::TFakeWindowSystem ws;
    const char* lines[] = {"BiDiMode = bdRightToLeft", "ParentBiDiMode = False", "Ctl3D = False",
                           "ParentCtl3D = False", "ImeMode = imClose", "ImeName = 'Pinyin'",
                           "Constraints.MinWidth = 40", "Constraints.MaxHeight = 300", "DragCursor = -13",
                           "BorderStyle = bsSingle", "LoadAllRTF = True"};
    // Each line is indented four spaces so that it sits inside the grid object, which is nested
    // two spaces inside the form.
    std::string body;
    for (const char* l : lines) body += std::string("    ") + l + "\n";
    ui::TForm form(nullptr);
    // Reading creates the grid as a component of form, named g, and sets each listed property on
    // it.
    classes::ReadComponentText(form, "object Design: TForm\n  object g: TgkDBGrid\n" + body + "  end\nend\n");
    auto* grid = dynamic_cast<TgkDBGrid*>(form.FindComponent("g"));
    ASSERT_NE(grid, nullptr);
    // BiDiMode and Constraints land in the grid's stored properties; BorderStyle and LoadAllRTF
    // have their own getters.
    EXPECT_EQ(grid->StoredProps().biDiMode, ui::bdRightToLeft);
    EXPECT_EQ(grid->StoredProps().constraints.MinWidth, 40);
    EXPECT_EQ(grid->BorderStyle(), ui::bsSingle);
    EXPECT_TRUE(grid->LoadAllRTF());
    const std::string text = classes::WriteComponentText(form);
    // Every line must come back verbatim in the written text, so both the value and its spelling
    // survive a round trip.
    for (const char* l : lines) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;
    // At their defaults none is written.
    TgkDBGrid plain(nullptr);
    plain.SetName("plain");
    const std::string defaults = classes::WriteComponentText(plain);
    // None of these names may appear at all, which also rules out any Constraints sub-value.
    for (const char* name : {"BiDiMode", "Ctl3D", "ImeMode", "ImeName", "Constraints", "DragCursor", "BorderStyle",
                             "LoadAllRTF"})
        EXPECT_EQ(defaults.find(name), std::string::npos) << name << "\n" << defaults;
}

// The indicator button is written nested in the grid and, read back, becomes the grid's
// button again; controls placed into the grid over its cells are not the grid's to write.
TEST(PublishedGrid, TheIndicatorButtonGoesWithTheGridInTheStoredForm)
{
    // Registration also covers TgkIButton, which the text names as the nested object's class.
    RegisterPublishedGridClasses();
    gridtest::TFakeWindowSystem ws;
    ui::TForm form(nullptr);
    classes::ReadComponentText(form, R"(object Design: TForm
  object data_grid: TgkDBGrid
    object corner: TgkIButton
      Width = 17
      Height = 20
    end
  end
end
)");
    auto* grid = dynamic_cast<TgkDBGrid*>(form.FindComponent("data_grid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(form.FindComponent("corner"), nullptr);
    // The nested button, read back, is both a component of the form and the grid's
    // IndicatorButton.
    EXPECT_EQ(grid->IndicatorButton(), form.FindComponent("corner"));
    // The width the grid's private part reports for the indicator is 16, while the button's stored
    // Width is 17.
    EXPECT_EQ(TgkDBGridPrivate(*grid).IndicatorWidth(), 16);
    // An edit owned by the form but parented to the grid, to check what the grid writes among its
    // children.
    auto* placed = new ui::TEdit(&form);
    placed->SetName("placed");
    placed->SetParent(grid);
    const std::string text = classes::WriteComponentText(form);
    const std::size_t gridAt = text.find("  object data_grid: TgkDBGrid");
    const std::size_t buttonAt = text.find("    object corner: TgkIButton");
    ASSERT_NE(gridAt, std::string::npos) << text;
    ASSERT_NE(buttonAt, std::string::npos) << text;
    // The button's object header must come after the grid's and be indented one level deeper, that
    // is, nested inside it.
    EXPECT_LT(gridAt, buttonAt);
    // Neither the edit's name nor a nested object for it may appear anywhere in the text.
    EXPECT_EQ(text.find("placed"), std::string::npos) << text;
    // The button is written as a nested object, not as a property that refers to it.
    EXPECT_EQ(text.find("IndicatorButton ="), std::string::npos) << text;
}

TEST(PublishedGrid, ReadsTheDesignWindowsFormValues)
{
    RegisterPublishedGridClasses();
    gridtest::TFakeWindowSystem ws;
    ui::TForm form(nullptr);
    // The same values as the SampleGrid fixture sets in code, here given in the text form.
    classes::ReadComponentText(form, R"(object Design: TForm
  object data_grid: TgkDBGrid
    Align = alClient
    ReadOnly = True
    FixedCols = 0
    ShowHorzScrollBar = True
    TitleColor = clBtnFace
    TitleAlignment = taLeftJustify
    TitleLines = 1
    TitleButtons = False
    IniAttributes.Delimiter = ';;'
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit]
    MemoAttributes = [mWordWrap, mGridShow]
    ExportOptions.Delimiter = ';'
  end
end
)");
    auto* grid = dynamic_cast<TgkDBGrid*>(form.FindComponent("data_grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_EQ(grid->Align(), ui::alClient);
    // GkFixedCols is the published count. The core's FixedCols adds the indicator column, as
    // FixedColumnsAsATable shows.
    EXPECT_EQ(grid->GkFixedCols(), 0);
    EXPECT_TRUE(grid->Options().Contains(dgPerfectRowFit));
    // Only the delimiter was set under IniAttributes, so Enabled keeps its false value.
    EXPECT_FALSE(grid->IniAttributes()->Enabled());
    EXPECT_EQ(grid->MemoAttributes(), (TgkMemoAttributes{mWordWrap, mGridShow}));
    EXPECT_EQ(grid->ExportOptions()->Delimiter(), ";");
    const std::string written = classes::WriteComponentText(form);
    // All three must be written. The first two hold the same values a freshly created grid
    // reports, yet they still appear in the text.
    EXPECT_NE(written.find("IniAttributes.Delimiter = ';;'"), std::string::npos) << written;
    EXPECT_NE(written.find("FixedCols = 0"), std::string::npos) << written;
    EXPECT_NE(written.find("ExportOptions.Delimiter = ';'"), std::string::npos) << written;
}

// ---- The design window's grid over the sample's orders ------------------------------------------------

class SampleGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the application's state so that earlier tests leave nothing behind.
        ui::Application().Reset();
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetBounds(0, 0, 640, 400);
        grid = new TgkDBGrid(form.get());
        grid->SetName("data_grid");
        grid->SetParent(form.get());
        grid->SetAlign(ui::alClient);
        // The design window's form values.
        grid->SetReadOnly(true);
        // Fixed columns at 0 leave only the indicator fixed.
        grid->SetGkFixedCols(0);
        grid->SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                          dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit});
        // The source belongs to the sample member, which is built before SetUp runs, so the
        // pointer is valid for the whole test.
        grid->SetDataSource(&source);
        form->Show();
    }

    void TearDown() override
    {
        // Destroying the form destroys the grid it owns while the query is still open; only then
        // is the query closed.
        form.reset();
        query.Close();
    }

    // The program's entries: name, width, name.
    void Fill(std::initializer_list<std::string> entries)
    {
        // Clearing first makes the given entries replace the list rather than add to it.
        grid->Selected()->Clear();
        for (const std::string& e : entries) grid->Selected()->Add(e);
    }

    // Lists the grid's own fields in grid order. The query's fields, by contrast, keep the table's
    // order and only change their Visible flag.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        for (int i = 0; i < grid->FieldCount(); ++i) names.push_back(grid->Fields(i)->FieldName());
        return names;
    }

    // Declared first, so the window system is built before every control and destroyed after all
    // of them.
    gridtest::TFakeWindowSystem ws;
    gridtest::TSampleQuery sample{"SELECT * FROM orders"};
    db::TADOQuery& query = sample.query;
    db::TDataSource& source = sample.source;
    std::unique_ptr<ui::TForm> form;
    TgkDBGrid* grid = nullptr;
    // The scope routes the program's dialogs to the scripted service while the fixture lives. It
    // is declared after dialogs so it is destroyed first.
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope{dialogs};
};

TEST_F(SampleGrid, ApplySelectedAsTheProgramFillsIt)
{
    // With an empty list, opening shows every field in the table's order.
    query.Open();
    const std::vector<std::string> all{"order_id", "customer_id", "order_date", "order_time",
                                       "shipped_at", "status", "notes"};
    ASSERT_EQ(Shown(), all);
    // Each case starts from a cleared list. The query's visible fields are compared in field
    // order; for non-empty results the grid's order is compared as well.
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        std::vector<std::string> shown;    // visible fields, in grid order
        const char* widthOf = "";          // a field whose width and title are checked
        int width = 0;
        const char* title = "";
    } cases[] = {
        {"every field, reordered", {"status\t12\tstatus", "order_id\t8\torder_id"}, {"status", "order_id"},
         "status", 12, "status"},
        {"missing fields keep the later entries' places",
         {"nosuch\t5\tnosuch", "notes\t30\tnotes", "gone\t4\tgone", "order_date\t10\torder_date"},
         {"notes", "order_date"}, "notes", 30, "notes"},
        {"two entries for one field: the later wins",
         {"status\t9\tFirst", "order_id\t8\torder_id", "status\t14\tSecond"}, {"order_id", "status"}, "status",
         14, "Second"},
        {"an empty list hides every field", {}, {}, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid->Selected()->Clear();
        for (const std::string& e : c.entries) grid->Selected()->Add(e);
        grid->ApplySelected();
        // ApplySelected must give the data set's controls back whatever it did to them.
        EXPECT_FALSE(query.ControlsDisabled());
        std::vector<std::string> visible;
        for (int i = 0; i < query.FieldCount(); ++i)
            if (query.Fields()[i]->Visible()) visible.push_back(query.Fields()[i]->FieldName());
        EXPECT_EQ(visible, c.shown);
        // With nothing visible, only the query's flags are compared.
        if (!c.shown.empty()) {
            EXPECT_EQ(Shown(), c.shown);
        }
        // An empty name means the case checks no width; only the first character is tested.
        if (*c.widthOf != '\0') {
            EXPECT_EQ(query.FieldByName(c.widthOf)->DisplayWidth(), c.width);
            EXPECT_EQ(query.FieldByName(c.widthOf)->DisplayLabel(), c.title);
        }
    }
    // A bad width changes nothing, and the data set's controls come back.
    Fill({"order_id\t8\torder_id", "status\t12\tstatus"});
    grid->ApplySelected();
    // "wide" is no number. The notes entry comes before it, yet notes stays hidden afterwards.
    Fill({"notes\t20\tnotes", "status\twide\tstatus"});
    EXPECT_THROW(grid->ApplySelected(), rtl::EConvertError);
    EXPECT_FALSE(query.ControlsDisabled());
    // The failed apply leaves the earlier layout whole: same fields, same order, and status still
    // at width 12.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"order_id", "status"}));
    EXPECT_FALSE(query.FieldByName("notes")->Visible());
    EXPECT_EQ(query.FieldByName("status")->DisplayWidth(), 12);
}

TEST_F(SampleGrid, TheListIsAppliedWhenTheQueryOpens)
{
    // The list is filled before the query opens, and opening applies it.
    Fill({"status\t12\tStatus~now", "order_date\t10\torder_date"});
    query.Open();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"status", "order_date"}));
    // A bad list makes opening fail, and the controls still come back.
    query.Close();
    Fill({"status\tx\tStatus"});
    // The conversion error from the width x escapes Open itself.
    EXPECT_THROW(query.Open(), rtl::EConvertError);
    EXPECT_FALSE(query.ControlsDisabled());
}

TEST_F(SampleGrid, ThePickerOfTheReadOnlyGridIsMadeOnceBoundAndNeverShown)
{
    // The creator must be in place before any date cell is selected.
    TPickerCreatorScope creator;
    int created = 0;
    grid->OnCreateDateTimePicker = [&](classes::TObject*, ui::TWinControl* picker) {
        ++created;
        EXPECT_NE(picker, nullptr);
    };
    // In this list order_date is at index 1 and shipped_at at index 3.
    Fill({"order_id\t8\torder_id", "order_date\t10\torder_date", "status\t12\tstatus", "shipped_at\t19\tshipped_at"});
    query.Open();
    grid->SetFocus();
    // The current column is order_id, so no picker has been asked for yet.
    EXPECT_EQ(creator.made, 0);  // no date cell yet
    // The second round finds the picker already made: made stays 1, and the picker is rebound and
    // reused.
    for (int round = 0; round < 2; ++round) {
        grid->SetSelectedIndex(1);  // order_date
        ASSERT_EQ(creator.made, 1);
        TStandInPicker* picker = creator.last;
        EXPECT_EQ(grid->GridDateTimePicker(), picker);
        EXPECT_EQ(picker->Owner(), grid);
        EXPECT_EQ(picker->Parent(), grid);
        // The picker is bound to the grid's data source and to the current field. It is marked
        // read-only because the grid is.
        EXPECT_EQ(picker->source, &source);
        EXPECT_EQ(picker->field, "order_date");
        EXPECT_TRUE(picker->readOnly);
        EXPECT_FALSE(picker->Visible());
        // The picker is hidden, yet it has been sized.
        EXPECT_GT(picker->sizeMessages, 0);
        // Moves three records on before switching to the time-stamp column, so the same picker is
        // rebound to a second field.
        query.MoveBy(3);
        grid->SetSelectedIndex(3);  // shipped_at, a time stamp
        EXPECT_EQ(picker->field, "shipped_at");
        grid->Repaint();
        // Neither a repaint nor a direct paint message shows the picker over a read-only grid, and
        // it is not placed as the cell's control.
        grid->Perform(ui::WM_PAINT);
        EXPECT_FALSE(picker->Visible());
        EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
        EXPECT_FALSE(grid->IsCustomCell(grid->Col(), grid->Row()));
    }
    // The grid's event fires once for the one picker it made.
    EXPECT_EQ(created, 1);
    // Shown always over the read-only grid: placed, but it cannot write.
    grid->ShowControlsAlways = true;
    grid->SetSelectedIndex(1);
    EXPECT_EQ(grid->CurrentCustomControl(), creator.last);
    EXPECT_TRUE(creator.last->readOnly);
    EXPECT_EQ(creator.made, 1);
}

TEST_F(SampleGrid, FixedColumnsAsATable)
{
    // Four fields, so the grid has five columns, the indicator included.
    Fill({"order_id\t8\torder_id", "customer_id\t8\tcustomer_id", "order_date\t10\torder_date",
          "status\t12\tstatus"});
    query.Open();
    // coreFixed counts the indicator, so it is the stored value plus one when that value is
    // applied. A value that leaves no scrolling column, or a negative one, is stored at run time
    // while the core keeps its previous count. At design time the same values are refused with a
    // warning, and the previous value is kept.
    struct Case {
        int value;
        bool designing;
        int stored;      // FixedCols afterwards
        int coreFixed;   // the core's fixed count (indicator included)
        bool warned;
    } cases[] = {
        {1, false, 1, 2, false},  {2, false, 2, 3, false},   {3, false, 3, 4, false},
        {4, false, 4, 4, false},  // leaves no scrolling column: stored, not applied
        {-1, false, -1, 4, false}, {0, false, 0, 1, false},  {2, true, 2, 3, false},
        {4, true, 2, 3, true},    {-1, true, 2, 3, true},    {0, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.designing ? " designing" : ""));
        // Only the designing cases take the design-time path that can warn.
        SetDesigning(*form, c.designing);
        // Remembers how many dialogs were asked so far, so each case counts only its own.
        const std::size_t asked = dialogs.Asked().size();
        // The warning is a message dialog, so its answer is queued before the call that raises it.
        if (c.warned) dialogs.AnswerMessage(ui::mrOk);
        grid->SetGkFixedCols(c.value);
        EXPECT_EQ(grid->GkFixedCols(), c.stored);
        EXPECT_EQ(grid->FixedCols(), c.coreFixed);
        EXPECT_EQ(dialogs.Asked().size() - asked, c.warned ? 1u : 0u);
        if (c.warned && !dialogs.Asked().empty()) {
            EXPECT_EQ(dialogs.Asked().back().message.text, "Invalid value for FixedCols");
            EXPECT_EQ(dialogs.Asked().back().message.type, ui::mtWarning);
        }
        // Fixed columns, the indicator included, are no tab stops.
        for (int col = 0; col < grid->FixedCols(); ++col) EXPECT_FALSE(grid->TabStops(col)) << col;
        // The fixed columns' cells start in the title colour, the others in the grid's.
        for (int col = 0; col < grid->ColCount(); ++col)
            EXPECT_EQ(grid->GetGridColor(col), col < c.coreFixed ? grid->TitleColor() : grid->Color()) << col;
    }
    // Back to run time for the rest of the test.
    SetDesigning(*form, false);
    // A value too large for the columns now applies once there are enough of them.
    grid->SetGkFixedCols(5);
    EXPECT_EQ(grid->FixedCols(), 1);
    // Seven fields give eight columns. Five fixed plus the indicator makes six, which leaves two
    // to scroll, so the stored 5 now applies.
    Fill({"order_id\t8\to", "customer_id\t8\tc", "order_date\t10\td", "status\t12\ts", "notes\t20\tn",
          "order_time\t8\tt", "shipped_at\t19\tsh"});
    grid->ApplySelected();
    EXPECT_EQ(grid->FixedCols(), 6);
    // No dialog was raised that the test had not scripted.
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

TEST_F(SampleGrid, DoubleClickAndF2OnNotesOpenTheMemoViewOnly)
{
    // The notes field is the second entry, so it sits at grid column 2, after the indicator.
    Fill({"order_id\t8\torder_id", "notes\t30\tOrder~notes"});
    query.Open();
    grid->SetFocus();
    // The fifth order is the first with a note.
    while (!query.Eof() && query.FieldByName("notes")->AsString().empty()) query.Next();
    ASSERT_FALSE(query.Eof());
    const std::string note = query.FieldByName("notes")->AsString();
    // Without mGridShow a memo cell shows the "(Memo)" text, not the note.
    EXPECT_EQ(grid->GetFieldValue(1), "(Memo)");
    int opened = 0, closed = 0;
    // The grid is read-only, so the dialog is opened with mViewOnly.
    grid->OnMemoOpen = [&](classes::TObject*, TgkMemoDialog* d) {
        ++opened;
        EXPECT_TRUE(d->MemoAttributes().Contains(mViewOnly));
    };
    grid->OnMemoClose = [&](classes::TObject*, bool cancel) {
        ++closed;
        EXPECT_FALSE(cancel);
    };
    // Runs FormShow by hand before checking what the dialog shows. The title's tilde appears as a
    // space in the caption. Only the OK button is visible, centred under the memo to within a
    // pixel, since both centres are halved in whole pixels.
    const auto viewOnly = [&](ui::TCustomForm& f) {
        auto& form = dynamic_cast<TgkMemoDlg&>(f);
        form.FormShow(&form);
        EXPECT_EQ(form.Caption(), "Order notes");
        EXPECT_EQ(form.Memo()->Text(), note);
        EXPECT_TRUE(form.Memo()->ReadOnly());
        EXPECT_FALSE(form.CancelButton()->Visible());
        EXPECT_TRUE(form.OKButton()->Visible());
        const int okCentre = form.OKButton()->Left() + form.OKButton()->Width() / 2;
        EXPECT_NEAR(okCentre, form.Memo()->Left() + form.Memo()->Width() / 2, 1);
        return ui::mrOk;
    };
    // A point 5 pixels right of and 3 pixels below the notes cell's corner.
    const ui::TRect cell = grid->CellRect(2, grid->Row());
    const auto at = ui::MakeLParam(cell.Left + 5, cell.Top + 3);
    // Two answers are queued, one for the double click and one for F2. The first is queued before
    // the click, so it is in place whichever message opens the dialog.
    dialogs.AnswerModal(viewOnly);
    // A single click first makes column 2 current.
    grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, at);
    grid->Perform(ui::WM_LBUTTONUP, 0, at);
    EXPECT_EQ(grid->Col(), 2);
    grid->Perform(ui::WM_LBUTTONDBLCLK, ui::MK_LBUTTON, at);
    dialogs.AnswerModal(viewOnly);
    // KeyDown takes the key by reference, so a fresh variable is passed each time.
    ui::TKey f2 = ui::VK_F2;
    grid->KeyDown(f2, {});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 2);
    // Both dialogs opened view-only, so the query never left browse state.
    EXPECT_EQ(query.State(), db::dsBrowse);
    // No dialog at all with mDisableDialog.
    grid->SetMemoAttributes(grid->MemoAttributes() | TgkMemoAttributes{mDisableDialog});
    grid->Perform(ui::WM_LBUTTONDBLCLK, ui::MK_LBUTTON, at);
    f2 = ui::VK_F2;
    grid->KeyDown(f2, {});
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(dialogs.Unexpected().empty());
    // Both queued answers were used up, and no further dialog was asked for.
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

// ---- An editable grid over an in-memory data set ---------------------------------------------------------

class EditableGrid : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    // Rows are numbered from 1: ID i, DUE a distinct day for each row, and NOTES "note i".
    void MakeDatedData(int rows = 6)
    {
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger}, {"DUE", db::ftDateTime}, {"NOTES", db::ftMemo}};
        for (int i = 1; i <= rows; ++i)
            ds->AddRow({db::TVariant(i), db::TVariant(rtl::TDateTime(45000.0 + i)),
                        db::TVariant("note " + std::to_string(i))});
        // Binds the fixture's source to the new data set, so ShowAndOpen shows it.
        source->SetDataSet(ds.get());
    }

    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope{dialogs};
};

TEST_F(EditableGrid, ThePickerLiesOverTheCurrentDateCellReadOnlyByFieldOrColumn)
{
    TPickerCreatorScope creator;
    MakeDatedData();
    ShowAndOpen();
    grid->SetFocus();
    // Unlike the SampleGrid fixture, this grid can edit.
    ASSERT_TRUE(grid->CanEdit());
    grid->SetSelectedIndex(1);
    TStandInPicker* picker = creator.last;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(grid->CurrentCustomControl(), picker);
    // Neither the field nor the grid is read-only, so neither is the picker.
    EXPECT_FALSE(picker->readOnly);
    grid->Perform(ui::WM_PAINT);
    EXPECT_TRUE(picker->Visible());
    // The picker covers exactly the current cell, and it follows the cell when the record moves.
    EXPECT_EQ(picker->BoundsRect(), grid->CellRect(grid->Col(), grid->Row()));
    ds->Next();
    EXPECT_EQ(picker->BoundsRect(), grid->CellRect(grid->Col(), grid->Row()));
    // The picker is read-only if the field is, if the DUE entry's fourth part is T, or if the grid
    // is. A read-only grid also stops it being placed.
    struct Case {
        const char* what;
        bool fieldReadOnly;
        const char* entryFlag;  // part 4 of the DUE entry ("" for three parts)
        bool gridReadOnly;
        bool expected;
    } cases[] = {
        {"editable", false, "", false, false},       {"field read-only", true, "", false, true},
        {"column flag T", false, "\tT", false, true}, {"column flag F", false, "\tF", false, false},
        {"grid read-only", false, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ds->FieldByName("DUE")->SetReadOnly(c.fieldReadOnly);
        grid->SetReadOnly(c.gridReadOnly);
        // Rewrites the whole list, with the DUE entry given three or four parts.
        grid->Selected()->SetText("ID\t5\tID\nDUE\t12\tDue" + std::string(c.entryFlag) + "\nNOTES\t20\tNotes\n");
        grid->ApplySelected();
        grid->SetSelectedIndex(1);
        EXPECT_EQ(picker->readOnly, c.expected);
        EXPECT_EQ(grid->CurrentCustomControl() == picker, !c.gridReadOnly);
    }
    // All five cases reuse the one picker.
    EXPECT_EQ(creator.made, 1);
    // Moving to another column hides it.
    grid->SetReadOnly(false);
    // Leaving the column and coming back, then painting, shows the picker again.
    grid->SetSelectedIndex(0);
    grid->SetSelectedIndex(1);
    grid->Perform(ui::WM_PAINT);
    EXPECT_TRUE(picker->Visible());
    grid->SetSelectedIndex(0);
    EXPECT_FALSE(picker->Visible());
    // With dgRowSelect or ecoDisableDateTimePicker it is not placed.
    grid->SetEditControlOptions(grid->EditControlOptions() | TgkEditControlOptions{ecoDisableDateTimePicker});
    grid->SetSelectedIndex(1);
    EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
}

TEST_F(EditableGrid, ThePickerGoesWhenTheFocusLeavesAndTakesTheCharactersTyped)
{
    TPickerCreatorScope creator;
    MakeDatedData();
    // A second focusable control beside the grid, for the focus to move to.
    auto* other = new ui::TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(0, 220, 100, 20);
    ShowAndOpen();
    grid->SetFocus();
    grid->SetSelectedIndex(1);
    grid->Perform(ui::WM_PAINT);
    TStandInPicker* picker = creator.last;
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->Visible());
    // Counts the queued messages, so that exactly one more is seen after the typed character.
    const std::size_t pending = ws.queue.Pending();
    grid->Perform(ui::WM_CHAR, '5', 0);
    EXPECT_EQ(ws.queue.Pending(), pending + 1);  // posted to the picker
    // The focus going into the picker keeps it; elsewhere it goes.
    picker->SetFocus();
    EXPECT_TRUE(picker->Visible());
    other->SetFocus();
    EXPECT_FALSE(picker->Visible());
    EXPECT_EQ(grid->CurrentCustomControl(), nullptr);
}

// A published grid that counts its re-layouts.
class TCountingGrid : public TgkDBGrid {
public:
    using TgkDBGrid::TgkDBGrid;
    // The count is reset by the test before each step it measures.
    int layouts = 0;
    // Counts each re-layout and still runs the grid's own.
    void LayoutChanged() override
    {
        ++layouts;
        TgkDBGrid::LayoutChanged();
    }
};

using ShowingGrid = gridtest::TGridFixture<TCountingGrid>;

TEST_F(ShowingGrid, ShownAgainThroughAParentTheGridLaysItselfOut)
{
    MakeData(3);
    auto* panel = new ui::TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 400, 200);
    // The grid is put inside a panel so the panel can hide and show it.
    grid->SetParent(panel);
    ShowAndOpen();
    ASSERT_TRUE(grid->Showing());
    panel->SetVisible(false);
    grid->layouts = 0;
    // Showing the panel again makes the grid lay itself out exactly once.
    panel->SetVisible(true);
    EXPECT_EQ(grid->layouts, 1);
    grid->layouts = 0;
    // Hiding and reshowing the grid itself also gives a single layout, not one for each change.
    grid->SetVisible(false);
    grid->SetVisible(true);
    EXPECT_EQ(grid->layouts, 1);  // not when it stops showing
}

TEST_F(EditableGrid, APickerCreatorMustGiveAPicker)
{
    MakeDatedData();
    ShowAndOpen();
    {
        // No creator and no registered picker class: date cells are painted by the grid.
        const TgkDateTimePickerCreator previous = SetDateTimePickerCreator({});
        // With the creator cleared, selecting the date cell makes no picker.
        grid->SetSelectedIndex(1);
        EXPECT_EQ(grid->GridDateTimePicker(), nullptr);
        SetDateTimePickerCreator(previous);
    }
    // Leaves the date column, so the next selection asks the new creator.
    grid->SetSelectedIndex(0);
    const TgkDateTimePickerCreator previous = SetDateTimePickerCreator(
        [](TgkDBGrid& g) -> ui::TWinControl* { return new publishedgridtest::TNotAPicker(&g); });
    // A control without the picker's published properties is refused with EInvalidOperation, and
    // the grid keeps no picker.
    EXPECT_THROW(grid->SetSelectedIndex(1), rtl::EInvalidOperation);
    EXPECT_EQ(grid->GridDateTimePicker(), nullptr);
    // Restores the creator that was installed before this test changed it.
    SetDateTimePickerCreator(previous);
}

TEST_F(EditableGrid, TheMemoEditsUnpostedAndCancelAfterAChangeAsks)
{
    MakeDatedData();
    ShowAndOpen();
    grid->SetFocus();
    // NOTES is the third field, a memo cell, which has no in-place editor.
    grid->SetSelectedIndex(2);
    ASSERT_TRUE(grid->IsMemoCell(grid->Col(), grid->Row()));
    EXPECT_FALSE(grid->CanEditShow());
    // Ctrl+Enter writes back without posting.
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto& form = dynamic_cast<TgkMemoDlg&>(f);
        form.FormShow(&form);
        EXPECT_FALSE(form.Memo()->ReadOnly());
        EXPECT_TRUE(form.CancelButton()->Visible());
        EXPECT_FALSE(form.OKButton()->Enabled());
        form.Memo()->SetTextByUser("rewritten");
        EXPECT_TRUE(form.OKButton()->Enabled());
        ui::TKey key = ui::VK_RETURN;
        form.MemoKeyDown(form.Memo(), key, ui::TShiftState{ui::ssCtrl});
        return form.ModalResult();
    });
    ui::TKey f2 = ui::VK_F2;
    grid->KeyDown(f2, {});
    // The change is written into the field, but the data set is left in edit, not posted.
    EXPECT_EQ(ds->State(), db::dsEdit);
    // Only the first nine characters are checked, which is exactly the length of "rewritten".
    EXPECT_EQ(ds->FieldByName("NOTES")->AsString().substr(0, 9), "rewritten");
    EXPECT_TRUE(grid->ChangedFlags()[0].AsBoolean());
    // Drops the unposted change before the second dialog.
    ds->Cancel();
    // Cancel after a change asks; No keeps the dialog open, Yes drops the change.
    dialogs.AnswerModal([this](ui::TCustomForm& f) {
        auto& form = dynamic_cast<TgkMemoDlg&>(f);
        form.FormShow(&form);
        form.Memo()->SetTextByUser("dropped");
        dialogs.AnswerMessage(ui::mrNo);
        bool canClose = true;
        form.FormCloseQuery(&form, canClose);
        EXPECT_FALSE(canClose);
        dialogs.AnswerMessage(ui::mrYes);
        canClose = false;
        form.FormCloseQuery(&form, canClose);
        EXPECT_TRUE(canClose);
        return ui::mrCancel;
    });
    f2 = ui::VK_F2;
    grid->KeyDown(f2, {});
    EXPECT_EQ(ds->State(), db::dsBrowse);
    // The cancelled dialog left the first row's note untouched.
    EXPECT_EQ(ds->FieldByName("NOTES")->AsString(), "note 1");
    // Counts only the message dialogs: one for each close query, both with the memo-changes
    // warning text.
    int warnings = 0;
    for (const auto& q : dialogs.Asked())
        if (q.kind == ui::TScriptedDialogs::TKind::Message) {
            ++warnings;
            EXPECT_EQ(q.message.text, gkIntlDefault().UserMessages.MemoChangesWarning);
        }
    EXPECT_EQ(warnings, 2);
    // The column's read-only flag opens it view-only.
    grid->Selected()->SetText("ID\t5\tID\nDUE\t12\tDue\nNOTES\t20\tNotes\tT\n");
    grid->ApplySelected();
    grid->SetSelectedIndex(2);
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto& form = dynamic_cast<TgkMemoDlg&>(f);
        form.FormShow(&form);
        EXPECT_TRUE(form.Memo()->ReadOnly());
        return ui::mrOk;
    });
    f2 = ui::VK_F2;
    grid->KeyDown(f2, {});
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

TEST_F(EditableGrid, MemoCellsShowMemoTheirTextOrNothing)
{
    // One row, so deleting it leaves the data set empty.
    MakeDatedData(1);
    ShowAndOpen();
    EXPECT_EQ(grid->GetFieldValue(2), "(Memo)");
    grid->SetMemoAttributes(grid->MemoAttributes() | TgkMemoAttributes{mGridShow});
    // With mGridShow the cell shows the memo's text.
    EXPECT_EQ(grid->GetFieldValue(2), "note 1");
    ds->Delete();
    ASSERT_TRUE(ds->IsEmpty());
    // An empty data set gives an empty cell text.
    EXPECT_EQ(grid->GetFieldValue(2), "");
}

// Check-box values come from the first entry of four parts or more that names the field and
// "CheckBox", both exactly as written.
TEST_F(EditableGrid, CheckBoxValuesNeedFourPartsAndTheExactNames)
{
    // Each case runs SetUp and TearDown itself, so every list is read by a fresh grid over fresh
    // data.
    struct Case {
        const char* list;
        bool found;
        const char* checkedValue;
        const char* uncheckedValue;
    };
    for (const Case& c : std::vector<Case>{
             {"CITY;CheckBox;Y;N", true, "Y", "N"},
             {"CITY;CheckBox;Y", false, "", ""},                  // three parts
             {"city;CheckBox;Y;N", false, "", ""},                // the field's letter case counts
             {"CITY;checkbox;Y;N", false, "", ""},                // and the type's
             {"CITY;CheckBox;1;0;extra\nCITY;CheckBox;Y;N", true, "1", "0"},  // the first wins
             {"NAME;CheckBox;Y;N", false, "", ""}}) {
        SetUp();
        MakeData(3);
        grid->ControlType()->SetText(c.list);
        ShowAndOpen();
        std::string checkedValue, uncheckedValue;
        // Column 3 is CITY, after the indicator, and row 1 is the first data row. Outputs are left
        // empty when nothing is found.
        EXPECT_EQ(grid->GetCheckBoxValues(3, 1, checkedValue, uncheckedValue), c.found) << c.list;
        EXPECT_EQ(checkedValue, c.checkedValue) << c.list;
        EXPECT_EQ(uncheckedValue, c.uncheckedValue) << c.list;
        // Row 0 is the title row, which never has check-box values.
        EXPECT_FALSE(grid->GetCheckBoxValues(3, 0, checkedValue, uncheckedValue));  // the title
        TearDown();
    }
}

// Space on a check-box cell flips the field between its two values; a read-only column keeps it.
TEST_F(EditableGrid, SpaceTogglesACheckBoxCellUnlessTheColumnIsReadOnly)
{
    MakeData(3);
    // CITY's checked value is c1 and its unchecked value off.
    grid->ControlType()->SetText("CITY;CheckBox;c1;off\n");
    ShowAndOpen();
    grid->SetFocus();
    grid->SetSelectedIndex(2);
    EXPECT_FALSE(grid->IsSelectedCheckColumn(3));  // a data field not named "selected"
    // Returns the key after KeyDown, so 0 means the grid took the space.
    const auto space = [&] {
        ui::TKey key = ui::VK_SPACE;
        grid->KeyDown(key, {});
        return key;
    };
    // The first space sets CITY to the unchecked value and puts the data set into edit.
    EXPECT_EQ(space(), 0);
    EXPECT_EQ(ds->FieldByName("CITY")->AsString(), "off");
    EXPECT_EQ(ds->State(), db::dsEdit);
    space();
    EXPECT_EQ(ds->FieldByName("CITY")->AsString(), "c1");
    // Cancel puts CITY back to its stored value, c1, before the read-only case.
    ds->Cancel();
    // With UseTFields off, the list's T flag marks the CITY column read-only. Space then leaves
    // the field as it is and the data set in browse.
    grid->SetUseTFields(false);
    grid->Selected()->SetText("ID\t4\tID\nNAME\t8\tName\nCITY\t4\tCity\tT\n");
    grid->SetSelectedIndex(2);
    space();
    EXPECT_EQ(ds->FieldByName("CITY")->AsString(), "c1");
    EXPECT_EQ(ds->State(), db::dsBrowse);
}

// A control of its own edits a "RichEdit" cell: F2 and a double click hand it F2 (it opens
// its editor), and the memo dialog stays shut.
class TF2Counter : public ui::TWinControl {
public:
    using TWinControl::TWinControl;
    int f2 = 0;
    // Counts F2 and still passes the key on to the control's own handling.
    void KeyDown(ui::TKey& key, ui::TShiftState shift) override
    {
        if (key == ui::VK_F2) ++f2;
        TWinControl::KeyDown(key, shift);
    }
};

TEST_F(EditableGrid, RichTextCellsHandF2ToTheirControl)
{
    MakeDatedData(3);
    // Found by its name: the ControlType entry names Rich as the control for the NOTES cell.
    auto* rich = new TF2Counter(form.get());
    rich->SetName("Rich");
    rich->SetParent(form.get());
    grid->ControlType()->SetText("NOTES;RichEdit;Rich\n");
    int opened = 0;
    grid->OnMemoOpen = [&](classes::TObject*, TgkMemoDialog*) { ++opened; };
    ShowAndOpen();
    grid->SetFocus();
    grid->SetSelectedIndex(2);
    ui::TKey key = ui::VK_F2;
    grid->KeyDown(key, {});
    // The grid took the key, and the control received F2 once.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(rich->f2, 1);
    const ui::TRect cell = grid->CellRect(grid->Col(), grid->Row());
    // A double click on the cell also hands the control F2 instead of opening the memo dialog.
    grid->Perform(ui::WM_LBUTTONDBLCLK, ui::MK_LBUTTON, ui::MakeLParam(cell.Left + 5, cell.Top + 3));
    EXPECT_EQ(rich->f2, 2);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

// ---- Multi-record selection ----------------------------------------------------------------------------

class SelectingGrid : public gridtest::TGridFixture<TgkDBGrid> {
protected:
    void SetUp() override
    {
        TGridFixture::SetUp();
        MakeData(10);
        ShowAndOpen();
        // Multi-select is switched on only after the data set is open.
        grid->SetOptions(grid->Options() | TgkDBGridOptions{dgMultiSelect});
    }

    // Moves the data set to the record with this ID, which assumes the IDs run from 1 in row
    // order, and returns its bookmark. The current record stays moved.
    db::TBookmark MarkOf(int id)
    {
        ds->First();
        ds->MoveBy(id - 1);
        return ds->GetBookmark();
    }

    // Sorts the selection, reads each record's ID and returns to the record the data set was on.
    std::vector<int> SelectedIds()
    {
        grid->SortSelectedRecords();
        std::vector<int> ids;
        const db::TBookmark back = ds->GetBookmark();
        for (const db::TBookmark& b : grid->SelectedRecords()) {
            ds->GotoBookmark(b);
            ids.push_back(ds->FieldByName("ID")->AsInteger());
        }
        ds->GotoBookmark(back);
        return ids;
    }
};

TEST_F(SelectingGrid, ARangeIsTheSameRecordsWhicheverEndItStartsFrom)
{
    const db::TBookmark three = MarkOf(3), seven = MarkOf(7);
    for (bool upward : {false, true}) {
        SCOPED_TRACE(upward ? "upward" : "downward");
        grid->UnselectAll();
        // The current record is set to 5, so the range call can be checked for returning to it.
        MarkOf(5);
        // Upward passes the later bookmark first; both directions must select 3 to 7 inclusive.
        grid->SelectRecordRange(upward ? seven : three, upward ? three : seven);
        EXPECT_EQ(SelectedIds(), (std::vector<int>{3, 4, 5, 6, 7}));
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 5);  // where it was
        EXPECT_FALSE(ds->ControlsDisabled());
    }
    // Records already selected are kept once; refused records are left out.
    grid->UnselectAll();
    // Record 2 is selected before the handler is set, so the range meets it already selected.
    MarkOf(2);
    grid->SelectRecord();
    grid->OnMultiSelectRecord = [this](classes::TObject*, bool selecting, bool& accept) {
        if (selecting && ds->FieldByName("ID")->AsInteger() == 4) accept = false;
    };
    // Within 1 to 5, record 2 appears once and the refused record 4 is left out.
    grid->SelectRecordRange(MarkOf(1), MarkOf(5));
    EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2, 3, 5}));
}

TEST_F(SelectingGrid, SelectAndUnselectAskTheirEvents)
{
    std::vector<std::string> asked;
    grid->OnMultiSelectRecord = [&](classes::TObject*, bool selecting, bool&) {
        asked.push_back(selecting ? "select" : "unselect");
    };
    bool refuseAll = true;
    // Only UnselectAll raises this event here, so selecting is always false in it.
    grid->OnMultiSelectAllRecords = [&](classes::TObject*, bool selecting, bool& accept) {
        EXPECT_FALSE(selecting);
        accept = !refuseAll;
    };
    MarkOf(2);
    grid->SelectRecord();
    // The second select on record 2 is not asked again. The asked list holds one select for 2, one
    // for 4, and one unselect.
    grid->SelectRecord();  // already selected: not asked again
    EXPECT_TRUE(grid->IsActiveRecordSelected());
    MarkOf(4);
    EXPECT_FALSE(grid->IsActiveRecordSelected());
    grid->SelectRecord();
    EXPECT_EQ(grid->SelectedCount(), 2);
    // Unselects the current record, 4.
    grid->UnselectRecord();
    EXPECT_EQ(SelectedIds(), (std::vector<int>{2}));
    EXPECT_EQ(asked, (std::vector<std::string>{"select", "select", "unselect"}));
    grid->UnselectAll();
    // The handler refused, so the one selected record stays.
    EXPECT_EQ(grid->SelectedCount(), 1);  // refused
    refuseAll = false;
    grid->UnselectAll();
    EXPECT_EQ(grid->SelectedCount(), 0);
    // Space toggles the current record with dgRowSelect.
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgRowSelect});
    grid->SetFocus();
    ui::TKey space = ui::VK_SPACE;
    grid->KeyDown(space, {});
    EXPECT_TRUE(grid->IsActiveRecordSelected());
    space = ui::VK_SPACE;
    grid->KeyDown(space, {});
    EXPECT_FALSE(grid->IsActiveRecordSelected());
}

// ---- Sizing a fixed column --------------------------------------------------------------------------------

TEST_F(SelectingGrid, AFixedColumnIsSizedFromItsTitleEdge)
{
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgFixedResizable});
    // One fixed data column plus the indicator gives the core two fixed columns.
    grid->SetGkFixedCols(1);
    ASSERT_EQ(grid->FixedCols(), 2);
    // The title cell of the fixed data column; its right edge is the sizing edge.
    const ui::TRect title = grid->CellRect(1, 0);
    const int before = grid->ColWidths(1);
    // Below the titles nothing starts.
    grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(title.Right, title.Bottom + 8));
    EXPECT_EQ(grid->FixedSizingCol(), -1);
    grid->Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(title.Right, title.Bottom + 8));
    // From the title row's edge the column follows the mouse.
    grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(title.Right, title.Top + 3));
    EXPECT_EQ(grid->FixedSizingCol(), 1);
    grid->Perform(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MakeLParam(title.Right + 30, title.Top + 3));
    // While dragging, the sizing position follows the mouse exactly.
    EXPECT_EQ(grid->FixedSizingPos(), title.Right + 30);
    grid->Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(title.Right + 30, title.Top + 3));
    EXPECT_EQ(grid->FixedSizingCol(), -1);
    EXPECT_NEAR(grid->ColWidths(1), before + 30, 7);  // whole characters of the fake font
    // Without dgFixedResizable the edges are the core's, and the core sizes only scrolling
    // columns: the fixed data column and the indicator keep their widths, while the first
    // scrolling column is sized as ever.
    grid->SetOptions(grid->Options() - TgkDBGridOptions{dgFixedResizable});
    // Column 0 is the indicator and column 1 the fixed data column, so only column 2 enters the
    // core's col-sizing state.
    for (int col : {0, 1, 2}) {
        SCOPED_TRACE(col);
        const ui::TRect edge = grid->CellRect(col, 0);
        const int width = grid->ColWidths(col);
        grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(edge.Right, edge.Top + 3));
        EXPECT_EQ(grid->FixedSizingCol(), -1);
        EXPECT_EQ(grid->GridState(), col < 2 ? ui::gsNormal : ui::gsColSizing);
        grid->Perform(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MakeLParam(edge.Right + 30, edge.Top + 3));
        grid->Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(edge.Right + 30, edge.Top + 3));
        if (col < 2)
            EXPECT_EQ(grid->ColWidths(col), width);
        else
            EXPECT_GT(grid->ColWidths(col), width);
    }
}

}  // namespace

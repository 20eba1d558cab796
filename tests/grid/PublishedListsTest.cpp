// What each published class of the grid library publishes, name by name and in order, and
// that every value it publishes is written to a form and read back as it was. The grid
// itself is checked in PublishedGridTest.cpp, the query-by-example data set in gkQBETest.cpp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/GridOptionObjects.h"
#include "gkshared/GridPaintOptions.h"
#include "grid/IndicatorButton.h"
#include "gkshared/Intl.h"
#include "grid/MemoDlg.h"
#include "grid/PublishedDBGrid.h"
#include "gkshared/Types.h"
#include "gkshared/gkBitmap.h"
#include "gkshared/gkDataSets.h"
#include "gkshared/gkTable.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/DataSet.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/PublishedList.h"

namespace publishedliststest {

// A component that holds a form position, as the rich-text control holds its editor's.
class TPositionHolder : public classes::TComponent {
    GW_CLASS(TPositionHolder)

public:
    using classes::TComponent::TComponent;
    // Published by the class block below as the object property "Position". The lambda returns
    // this member's address, so the form position reached through the property is the holder's own
    // member.
    gkshared::TgkFormPosition position;
};
// Registers the holder as a TComponent descendant. The block after it names what the class
// publishes: here a single object property.
GW_IMPLEMENT_CLASS(TPositionHolder, classes::TComponent)
{
    p.Object("Position", [](const TPositionHolder& h) { return &h.position; });
}

}  // namespace publishedliststest

namespace {

using namespace grid;
using namespace gkshared;

// Takes the first list by value, so neither caller's vector is changed. The result holds the first
// list's names and then the second's, with order kept and nothing merged. For example {"Name",
// "Tag"} and {"OnFilter"} give {"Name", "Tag", "OnFilter"}.
std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The classes are registered once for the whole suite, before its first test, because both the
// published-list checks and the round trips work through these registrations.
class GridPublishedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterPublishedGridClasses();
        RegisterIntlClasses();
        // The local holder class is registered with the library's own classes, since the
        // form-position test builds one through its factory.
        classes::RegisterClasses<publishedliststest::TPositionHolder>();
    }
};

// The option objects the grid owns publish their lists; their values go through the grid's
// text form (dotted), checked with the grid's round trip.
TEST_F(GridPublishedLists, OptionObjectsOfTheGrid)
{
    // Each case pairs a class's info with the names it must publish, in publishing order. The info
    // is held by reference to the object that StaticClassInfo returns.
    struct Case {
        const classes::TClassInfo& info;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {TgkGridLineColors::StaticClassInfo(), {"DataColor", "HighlightColor", "ShadowColor", "FixedColor"}},
        {TgkIniAttributes::StaticClassInfo(),
         {"Enabled", "SaveToRegistry", "FileName", "SectionName", "Delimiter", "CheckNewFields"}},
        {TgkExportOptions::StaticClassInfo(),
         {"FileName", "ExportType", "Delimiter", "Options", "TitleName", "OutputWidthinTwips", "HTMLBorderWidth"}},
        {TgkGridPaintOptions::StaticClassInfo(),
         {"BackgroundBitmap", "BackgroundDrawStyle", "AlternatingRowRegions", "FastRecordScrolling",
          "AlternatingRowColor", "ActiveRecordColor", "BackgroundOptions"}},
    };
    // Every case is checked even after one fails, because failures inside ExpectPublishes are
    // reported through the trace, not by leaving the loop.
    for (const Case& c : cases) {
        // The class name is added to any failure raised inside this iteration, which tells the
        // failing case apart in the shared loop.
        SCOPED_TRACE(c.info.ClassName());
        gwtest::ExpectPublishes(c.info, c.names);
    }
}

TEST_F(GridPublishedLists, FormPosition)
{
    // The four bounds are expected in this order: Left, Top, Width, Height.
    gwtest::ExpectPublishes(TgkFormPosition::StaticClassInfo(), {"Left", "Top", "Width", "Height"});
    // The round trip takes a factory that builds a component on the given owner. The form position
    // is not built here but is reached through the holder, whose Position property carries the
    // four values written to the form and read back.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new publishedliststest::TPositionHolder(o); });
}

TEST_F(GridPublishedLists, MemoDialog)
{
    // The published order mixes data links, texts, the dialog's bounds and the event handlers, and
    // it is checked exactly as listed.
    gwtest::ExpectPublishes(TgkMemoDialog::StaticClassInfo(),
                            {"DataSource", "DataField", "Font", "MemoAttributes", "Caption", "Lines", "DlgLeft",
                             "DlgTop", "DlgWidth", "DlgHeight", "OnInitDialog", "OnCloseDialog", "OnUserButton1Click",
                             "OnUserButton2Click", "UserButton1Caption", "UserButton2Caption"});
    // The dialog is built with the owner the round trip hands in, so that owner decides its
    // lifetime.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkMemoDialog(o); });
}

// The indicator button adds behaviour to the speed button, no property; the bitmap of the
// paint options is a graphic that publishes nothing.
TEST_F(GridPublishedLists, IndicatorButtonAndBitmapAddNothing)
{
    // The expected list is read at run time from the speed button's own class info. The check
    // therefore keeps following the base class if that class publishes more or fewer names. Any
    // name the indicator button added would fail it.
    gwtest::ExpectPublishes(TgkIButton::StaticClassInfo(), gwtest::PublishedNames(ui::TSpeedButton::StaticClassInfo()));
    // An empty list means the bitmap class must publish no name at all.
    gwtest::ExpectPublishes(TgkBitmap::StaticClassInfo(), {});
    // Declared before the round trip and destroyed only when the test ends. It therefore stays in
    // place while the button below is created, written and read back.
    gridtest::TFakeWindowSystem ws;
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkIButton(o); });
}

// ---- The localisation object and its groups -----------------------------------------------------------

TEST_F(GridPublishedLists, Intl)
{
    // Connected comes last among the twenty names. Every other name is published before it,
    // including the groups that the next tests check by their own class info.
    gwtest::ExpectPublishes(TgkIntl::StaticClassInfo(),
                            {"ADO", "Navigator", "SearchDialog", "LocateDialog", "MonthCalendar", "FilterDialog",
                             "UserMessages", "RichEdit", "OKCancelBitmapped", "BtnOKCaption", "BtnCancelCaption",
                             "CheckBoxInGridStyle", "LibraryVersion", "FilterMemoSize", "IniFileName",
                             "UseLocateMethodForSearch", "DialogFontStyle", "DefaultEpochYear",
                             "OnValidationErrorUsingMask", "Connected"});
    // Connecting copies every text into the program's one object, which other tests read.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkIntl(o); }, {"Connected"});
}

// Only names and their order are checked for the groups; none of them is round-tripped here.
TEST_F(GridPublishedLists, IntlGroupsWithTheirNamesGiven)
{
    // Same shape as the option-object cases: a class's info and its expected names in order.
    struct Case {
        const classes::TClassInfo& info;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {TgkADOIntl::StaticClassInfo(), {"UseLocateWhenFindingValue"}},
        {TgkDBNavigatorIntl::StaticClassInfo(), {"ConfirmDeleteMessage", "Hints"}},
        {TgkDBNavigatorIntlHints::StaticClassInfo(),
         {"FirstHint", "PriorHint", "NextHint", "LastHint", "InsertHint", "DeleteHint", "EditHint", "PostHint",
          "CancelHint", "RefreshHint", "PriorPageHint", "NextPageHint", "SaveBookmarkHint", "RestoreBookmarkHint",
          "RecordViewDialogHint", "LocateDialogHint", "FilterDialogHint", "SearchDialogHint"}},
        {TgkSearchDialogIntl::StaticClassInfo(),
         {"SearchCharLabel", "SearchCharShortLabel", "SearchByLabel", "StatusRecLabel", "StatusOfLabel",
          "SearchCharHint", "SearchByHint"}},
        {TgkLocateDialogIntl::StaticClassInfo(),
         {"FieldValueLabel", "SearchTypeLabel", "CaseSensitiveLabel", "MatchExactLabel", "MatchStartLabel",
          "MatchAnyLabel", "FieldsLabel", "BtnFirst", "BtnNext", "BtnCancel", "BtnClose", "FieldValueHint",
          "CaseSensitiveHint", "MatchExactHint", "MatchStartHint", "MatchAnyHint", "BtnFirstHint", "BtnNextHint",
          "FieldNameHint"}},
        {TgkMonthCalendarIntl::StaticClassInfo(), {"PopupYearLabel", "EnterYearPrompt"}},
        {TgkFilterDialogIntl::StaticClassInfo(),
         {"BtnViewSummary",     "BtnViewSummaryHint",  "ViewSummaryNotText",    "BtnNewSearch",
          "BtnNewSearchHint",   "FieldOrderLabel",     "FieldOrderHint",        "AlphabeticLabel",
          "LogicalLabel",       "AllFieldsLabel",      "SearchedFieldsLabel",   "StartingRangeLabel",
          "EndingRangeLabel",   "StartingRangeHint",   "EndingRangeHint",       "BtnClearMin",
          "BtnClearMax",        "BtnClearFilterValue", "BtnClearMinHint",       "BtnClearMaxHint",
          "BtnClearFilterValueHint", "ByValueLabel",   "ByRangeLabel",          "FieldValueLabel",
          "FieldValueHint",     "SearchTypeLabel",     "SearchTypeHint",        "MatchExactLabel",
          "MatchStartLabel",    "MatchAnyLabel",       "CaseSensitiveLabel",    "CaseSensitiveHint",
          "NonMatchingLabel",   "NonMatchingHint",     "SummaryFieldLabel",     "SummarySearchLabel",
          "SummaryValueLabel",  "SummaryCaption",      "FieldsLabel",           "ValueRangeTabHint",
          "AllSearchedTabHint"}},
        {TgkUserMessagesIntl::StaticClassInfo(),
         {"gkDBGridDiscardChanges", "PictureValidateError", "LocateNoMatches", "LocateNoMoreMatches",
          "MemoChangesWarning", "RichEditExitWarning", "RecordViewExitWarning", "RichEditClearWarning",
          "RichEditSpellCheckComplete", "RichEditMSWordNotFound", "FilterDlgNoCriteria"}},
        {TgkDBRichEditIntl::StaticClassInfo(),
         {"FontNameComboHint", "FontSizeComboHint", "NewButtonHint",     "LoadButtonHint",    "SaveAsButtonHint",
          "PrintButtonHint",   "FindButtonHint",    "CutButtonHint",     "CopyButtonHint",    "UndoButtonHint",
          "RedoButtonHint",    "PasteButtonHint",   "BoldButtonHint",    "ColorButtonHint",   "UnderlineButtonHint",
          "ItalicButtonHint",  "LeftButtonHint",    "CenterButtonHint",  "RightButtonHint",   "JustifyButtonHint",
          "BulletButtonHint",  "HighlightButtonHint", "SaveExitHint",    "PageSetupHint",     "ExitHint",
          "ClearHint",         "SelectAllHint",     "FindNextHint",      "ReplaceHint",       "InsertObjectHint",
          "SpellCheckHint",    "ToolbarHint",       "FormatBarHint",     "ViewStatusBarHint", "OptionsHint",
          "FontHint",          "ParagraphHint",     "TabsHint",          "CAPLockCaption",    "NUMLockCaption",
          "MenuLabels",        "PopupMenuLabels",   "ParagraphDialog",   "TabDialog"}},
    };
    // Every group is checked, and a failure in one does not keep the later groups from being
    // checked.
    for (const Case& c : cases) {
        // The group's class name marks which case a failed name list came from.
        SCOPED_TRACE(c.info.ClassName());
        gwtest::ExpectPublishes(c.info, c.names);
    }
}

// The four label groups of the rich-text editor are listed by their default texts, in order;
// the entries that have no default text (they fall back to a caption of the window) and the
// dialogs' help contexts follow the names the editor's windows give them.
TEST_F(GridPublishedLists, IntlLabelGroupsByTheirDefaultTexts)
{
    using TEntry = std::pair<std::string, std::string>;
    // Each entry pairs a published name with its expected default, written as text. Integer
    // properties hold their number in decimal text, e.g. "0" for HelpContext.
    struct Case {
        const classes::TClassInfo& info;
        std::vector<TEntry> entries;
    };
    const Case cases[] = {
        {TgkRichEditMenuLabelsIntl::StaticClassInfo(),
         {{"FileCaption", "&File"},
          {"LoadCaption", "&Load"},
          {"SaveAsCaption", "Save &As"},
          {"SaveAndExitCaption", "&Save and Exit"},
          {"PrintCaption", "&Print"},
          {"PageSetupCaption", "Page Set&up"},
          {"ExitCaption", "E&xit"},
          {"EditCaption", "&Edit"},
          {"UndoCaption", "&Undo"},
          {"RedoCaption", ""},
          {"CutCaption", "Cu&t"},
          {"CopyCaption", "&Copy"},
          {"PasteCaption", "&Paste"},
          {"ClearCaption", "Cle&ar"},
          {"SelectAllCaption", "Select A&ll"},
          {"FindCaption", "&Find"},
          {"FindNextCaption", "Find &Next"},
          {"ReplaceCaption", "R&eplace"},
          {"InsertObjectCaption", "&Object..."},
          {"SpellCheckCaption", "Check &Spelling"},
          {"InsertCaption", "&Insert"},
          {"RulerCaption", "&Ruler"},
          {"ViewCaption", "&View"},
          {"ToolbarCaption", "&Toolbar"},
          {"FormatBarCaption", "&Format Bar"},
          {"StatusBarCaption", "&Status Bar"},
          {"OptionsCaption", "&Options"},
          {"FormatCaption", "F&ormat"},
          {"FontCaption", "&Font"},
          {"BulletStyleCaption", "&Bullet Style"},
          {"ParagraphCaption", "&Paragraph"},
          {"TabsCaption", "&Tabs"},
          {"ToolsCaption", "&Tools"},
          {"HelpCaption", "Help"}}},
        {TgkRichEditPopupMenuLabelsIntl::StaticClassInfo(),
         {{"EditCaption", "&Edit"},
          {"ViewCaption", "&View"},
          {"CutCaption", "Cu&t"},
          {"CopyCaption", "&Copy"},
          {"PasteCaption", "&Paste"},
          {"FontCaption", "&Font"},
          {"BulletStyleCaption", "&Bullet Style"},
          {"BoldCaption", "B&old"},
          {"ItalicCaption", "&Italic"},
          {"UnderlineCaption", "&Underline"},
          {"ParagraphCaption", "P&aragraph"},
          {"TabsCaption", "&Tabs"},
          {"FindCaption", "Fin&d"},
          {"ReplaceCaption", "&Replace"},
          {"InsertObjectCaption", "Insert &Object..."},
          {"ObjectPropertiesCaption", "Object P&roperties"},
          {"SpellCheckCaption", "Check &Spelling"}}},
        {TgkRichEditParagraphDialogIntl::StaticClassInfo(),
         {{"ParagraphDlgCaption", "Paragraph"},
          {"IndentationGroupBoxCaption", "Indentation"},
          {"LeftEditCaption", "Left:"},
          {"RightEditCaption", "Right:"},
          {"FirstLineEditCaption", "First line:"},
          {"AlignmentCaption", "Alignment"},
          {"SpacingGroupCaption", "Spacing"},
          {"BeforeParagraphCaption", "&Before"},
          {"AfterParagraphCaption", "Aft&er"},
          {"WithinParagraphCaption", "Li&ne Spacing"},
          {"WithinParagraphAtCaption", "&At"},
          {"LeftEditHint", "Left Indentation"},
          {"RightEditHint", "Right Indentation"},
          {"FirstLineEditHint", "First Line of Paragraph Indentation"},
          {"AlignmentHint", "Changes Alignment of Paragraph"},
          {"AlignLeft", "Left"},
          {"AlignRight", "Right"},
          {"AlignCenter", "Center"},
          {"AlignJustify", "Justify"},
          {"SpacingSingle", ""},
          {"Spacing1_5", ""},
          {"SpacingDouble", ""},
          {"SpacingAtLeast", ""},
          {"SpacingExactly", ""},
          {"SpacingMultiple", ""},
          {"HelpContext", "0"}}},
        {TgkRichEditTabDialogIntl::StaticClassInfo(),
         {{"TabDlgCaption", "Tab"},
          {"TabGroupBoxCaption", "&Tab Stop Position"},
          {"SetTabButtonCaption", "Set"},
          {"ClearTabButtonCaption", "Clear"},
          {"ClearAllButtonCaption", "Clear All"},
          {"TabPositionEditHint", "Tab Position Edit Box"},
          {"ListBoxHint", "List of tabs and their positions"},
          {"SetButtonHint", "Set a new tab position"},
          {"ClearButtonHint", "Clear the selected tab position"},
          {"ClearAllButtonHint", "Clear all the tabs"},
          {"HelpContext", "0"}}},
    };
    // Each group is checked twice: first the order of its names, then each property's default
    // against its text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.ClassName());
        // The expected name list is the first half of each entry, taken in table order.
        std::vector<std::string> names;
        for (const TEntry& e : c.entries) names.push_back(e.first);
        gwtest::ExpectPublishes(c.info, names);
        // Defaults are compared one by one, so a wrong text is reported by name and later entries
        // are still checked.
        for (const auto& [name, text] : c.entries) {
            const classes::TPropInfo* prop = c.info.FindProperty(name);
            // A name missing from the class was already reported by ExpectPublishes, and skipping
            // it avoids dereferencing a null property. Properties that declare no default are also
            // skipped, so their text in the table is not compared.
            if (prop == nullptr || !prop->Default()) continue;  // reported above
            // The kind of the published property picks the comparison. For an integer, the text
            // goes through std::stoi, so "0" becomes the 64-bit integer 0; text that is not a
            // number would make stoi throw. Any other kind is compared with the text itself.
            const classes::TPropValue expected = prop->Kind() == classes::TPropKind::Integer
                                                     ? classes::TPropValue(std::int64_t{std::stoi(text)})
                                                     : classes::TPropValue(text);
            // The property name is added to the failure message, because the trace only names the
            // class.
            EXPECT_TRUE(classes::SamePropValue(*prop->Default(), expected)) << name;
        }
    }
}

// ---- Data sets --------------------------------------------------------------------------------------------

// The library's data sets publish what their data-layer base publishes, then what their Part
// adds, in its order.
class GridPublishedDataSets : public ::testing::Test {
protected:
    // Only the data-set classes are registered for this suite, once before its first test.
    static void SetUpTestSuite() { RegisterDataSetClasses(); }
};

TEST_F(GridPublishedDataSets, DataSourceAddsNothing)
{
    // The expected list is whatever the data layer's data source publishes, read at run time. Any
    // name the library's data source added would fail the check.
    gwtest::ExpectPublishes(TgkDataSource::StaticClassInfo(),
                            gwtest::PublishedNames(db::TDataSource::StaticClassInfo()));
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkDataSource(o); });
}

TEST_F(GridPublishedDataSets, QueryAndStoredProc)
{
    // These are the names the library adds to both the query and the stored procedure. They are
    // checked in this order, after every name of the matching data-layer class.
    const std::vector<std::string> added = {"ControlType",    "LookupFields",   "LookupLinks",
                                            "PictureMasks",   "ValidateWithMask", "OnFilter",
                                            "OnFilterEscape", "OnFilterOptions", "OnInvalidValue"};
    // The layer's query names come first and the library's additions follow, as Concat keeps both
    // orders.
    gwtest::ExpectPublishes(TgkQuery::StaticClassInfo(),
                            Concat(gwtest::PublishedNames(db::TADOQuery::StaticClassInfo()), added));
    // Same additions, this time after the data layer's stored-procedure names.
    gwtest::ExpectPublishes(TgkStoredProc::StaticClassInfo(),
                            Concat(gwtest::PublishedNames(db::TADOStoredProc::StaticClassInfo()), added));
    // Both data sets are round-tripped separately, each built on the owner the check supplies.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkQuery(o); });
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkStoredProc(o); });
}

// The table publishes its table name again, after the query lines: a name clears them.
TEST_F(GridPublishedDataSets, Table)
{
    // The base list is the layer table's published names with every TableName removed. TableName
    // is then expected only at its later place, after Query, as the comment above gives the
    // reason.
    std::vector<std::string> base;
    for (const std::string& name : gwtest::PublishedNames(db::TADOTable::StaticClassInfo()))
        if (name != "TableName") base.push_back(name);
    // Where the layer's table is reached through a connection, the library's table also
    // names its database (a data link), as the engine's tables do.
    base.push_back("DatabaseName");
    // The expected order is the filtered base, then DatabaseName, then the library's own names.
    // Unlike the query's additions, these begin with LookupFields and place TableName between
    // Query and ValidateWithMask.
    gwtest::ExpectPublishes(TgkTable::StaticClassInfo(),
                            Concat(base, {"LookupFields", "LookupLinks", "ControlType", "PictureMasks", "gkFilter",
                                          "SyncSQLByRange", "NarrowSearch", "NarrowSearchUpperChar", "Query",
                                          "TableName", "ValidateWithMask", "OnInvalidValue", "OnFilter",
                                          "OnFilterEscape", "OnFilterOptions"}));
    // The round trip writes the table's published values to a form and reads them back into a
    // fresh table built by this factory.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TgkTable(o); });
}

}  // namespace

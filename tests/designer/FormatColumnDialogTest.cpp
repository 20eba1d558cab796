// The column properties dialog driven without a window over an in-memory query: filling
// from each kind of column, writing back on OK only, the enabling rules, and the sample of
// the first two records as the pages would show them.

#include <gtest/gtest.h>

#include "designer/ColumnModel.h"
#include "designer/FFormatColumn.h"
#include "designer/FParams.h"
#include "designer/Formats_Utils.h"
#include "designer/HtmlRows.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/MemDataSet.h"
#include "tests/designer/HostileNames.h"

using namespace designer;

namespace {

// Fixture holding a three-column in-memory query, the column model built from it, and the scripted
// dialog service. The scope member is declared after the service, so it is built after it and
// destroyed before it. While the fixture lives, every modal form is answered by a callback queued
// with AnswerModal instead of waiting for a user.
class FormatColumnDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are chosen for the sample tests. Record one holds markup characters and a price
        // with a fraction. Record two has a space in its name and a null price. Record three has a
        // negative price and is never shown, because the sample uses the first two records only.
        query.columns = {{"ID", db::ftInteger}, {"NAME", db::ftString, 40}, {"PRICE", db::ftFloat}};
        query.AddRow({db::TVariant(7), db::TVariant("Tom & Jerry <b>"), db::TVariant(1234.5)});
        query.AddRow({db::TVariant(8), db::TVariant("a b"), db::TVariant()});
        query.AddRow({db::TVariant(9), db::TVariant("third"), db::TVariant(-3.0)});
        query.Open();
        // Reset gives every column its default entries in each list. Each test then changes only
        // the entries it needs.
        model.RebuildColumnList("Reset", query);
    }
    // Snapshot of every list of column i, flags included.
    std::vector<std::string> Column(int i)
    {
        // Strings come first, one per list that ForEachList visits, then the flags of the four
        // checkable lists. Comparing two snapshots therefore catches a change to any text or flag
        // of the column.
        std::vector<std::string> out;
        model.ForEachList([&](rtl::TStrings& list) { out.push_back(list.Strings(i)); });
        for (const ui::TItemStrings* list : {&model.FieldList, &model.ShowDataList, &model.PrefixList, &model.SuffixList})
            out.push_back(list->Checked(i) ? "checked" : "unchecked");
        return out;
    }
    // Shows the dialog for column i; `edit` acts on it while it is open and answers.
    int Run(int i, std::function<ui::TModalResult(TFrmFormatColumn&)> edit)
    {
        // The callback captures edit by value because the service keeps it until the form is
        // shown. The reference dynamic_cast throws std::bad_cast if another kind of form is shown,
        // so that case fails the test instead of being misread.
        dialogs.AnswerModal([edit](ui::TCustomForm& f) { return edit(dynamic_cast<TFrmFormatColumn&>(f)); });
        // A new form for every run, so nothing from an earlier run is carried over. The sample
        // query must be set before Execute shows it.
        TFrmFormatColumn form(nullptr);
        form.SetSampleQuery(&query);
        // Execute returns the modal result that the queued callback returned.
        return form.Execute(model, i);
    }
    // The helpers look up a control by its name and type, so each check reads like the name of
    // that control.
    static std::string Text(TFrmFormatColumn& f, const char* name) { return f.Get<ui::TEdit>(name)->Text(); }
    static std::string Caption(TFrmFormatColumn& f, const char* name) { return f.Get<ui::TPanel>(name)->Caption(); }
    static bool Enabled(TFrmFormatColumn& f, const char* name) { return f.Get<ui::TControl>(name)->Enabled(); }

    dbtest::TMemDataSet query;
    TColumnModel model;
    ui::TScriptedDialogs dialogs;
    // Installs the scripted service for the fixture's lifetime.
    ui::TDialogServiceScope scope{dialogs};
};

// For each kind of column (fixed text, text with prefix, suffix and link, image), the dialog fills
// its controls from the model. Pressing OK without touching anything must leave every list entry,
// every flag and the list view row as they were.
TEST_F(FormatColumnDialogTest, FillsEachKindOfColumnAndOkWithoutChangesKeepsIt)
{
    // A text column with prefix and suffix and a link; a fixed-text column; an image column.
    model.PrefixList.Put(1, "<i>");
    model.PrefixList.SetChecked(1, true);
    model.SuffixList.Put(1, "!");
    model.SuffixList.SetChecked(1, true);
    // Column 1 gets a link of type 3, the one with parameters, plus its address, parameters and
    // target.
    model.HyperlinkTypeList.Put(1, "3");
    model.UrlList.Put(1, "show.asp");
    model.ParamList.Put(1, "id=[ID]");
    model.TargetList.Put(1, "_blank");
    model.ShowDataList.Put(0, "n/a");
    model.ShowDataList.SetChecked(0, false);
    // Column 2 becomes an image. Checking its FieldList entry marks it as an image, ShowDataList
    // holds the source, PrefixList holds the width (flag on) and SuffixList holds the height (flag
    // off). The case for column 2 reads the values back as width 64 checked and height 32
    // unchecked.
    model.FieldList.SetChecked(2, true);
    model.ShowDataList.Put(2, "img/[ID].png");
    model.PrefixList.Put(2, "64");
    model.PrefixList.SetChecked(2, true);
    model.SuffixList.Put(2, "32");
    // Rebuilds the rows of the list view from the edited lists, so the row snapshot taken in the
    // loop already holds these entries.
    model.RebuildListView();

    struct Case {
        int column;
        std::function<void(TFrmFormatColumn&)> check;
    };
    const Case cases[] = {
        {0,
         [](TFrmFormatColumn& f) {
             // Fixed-text mode enables the text box and disables the prefix box. ID is an integer,
             // so the number page is the one shown. The picture settings still show their
             // defaults: the column's own tag as the source and a width of 100.
             EXPECT_TRUE(f.Get<ui::TRadioButton>("rb_hidedata")->Checked());
             EXPECT_EQ(Text(f, "e_datavalue"), "n/a");
             EXPECT_TRUE(Enabled(f, "e_datavalue"));
             EXPECT_FALSE(Enabled(f, "rb_prefix"));
             EXPECT_EQ(f.Get<ui::TPageControl>("pc_format")->ActivePageIndex(), 1);  // a number
             EXPECT_EQ(f.Get<ui::TComboBox>("cb_grouping")->ItemIndex(), 1);
             EXPECT_EQ(f.Get<ui::TComboBox>("cb_align")->Text(), "Right");
             EXPECT_EQ(Text(f, "e_imgsrc"), "[ID]");
             EXPECT_EQ(f.Get<ui::TSpinEdit>("se_imgwidth")->Value(), 100);
         }},
        {1,
         [](TFrmFormatColumn& f) {
             // The field chooser lists a placeholder and then one tag per column of the query. The
             // insert button stays disabled while the placeholder is chosen.
             EXPECT_TRUE(f.Get<ui::TRadioButton>("rb_showdata")->Checked());
             EXPECT_TRUE(f.Get<ui::TCheckBox>("rb_prefix")->Checked());
             EXPECT_EQ(Text(f, "e_prefix"), "<i>");
             EXPECT_EQ(f.Get<ui::TPageControl>("pc_format")->ActivePageIndex(), 0);
             EXPECT_EQ(f.Get<ui::TRadioGroup>("rg_hyperlink")->ItemIndex(), 3);
             EXPECT_TRUE(Enabled(f, "sb_params"));
             EXPECT_EQ(f.Get<ui::TComboBox>("cb_target")->Text(), "_blank");
             EXPECT_EQ(f.ColumnParamList().CommaText(), "id=[ID]");
             EXPECT_EQ(f.Get<ui::TComboBox>("cb_fields")->Items()->CommaText(),
                       "\"Select field to add\",[ID],[NAME],[PRICE]");
             EXPECT_FALSE(Enabled(f, "sb_insertfield"));  // item 0 chosen
         }},
        {2,
         [](TFrmFormatColumn& f) {
             // For an image the format pages are hidden and the value group is relabelled. The
             // address box is disabled because this column has no link type set.
             EXPECT_TRUE(f.Get<ui::TRadioButton>("rb_image")->Checked());
             EXPECT_FALSE(f.Get<ui::TPageControl>("pc_format")->Visible());
             EXPECT_EQ(f.Get<ui::TGroupBox>("gb_value")->Caption(), "Image source is built by");
             EXPECT_EQ(Text(f, "e_imgsrc"), "img/[ID].png");
             EXPECT_TRUE(f.Get<ui::TCheckBox>("cb_imgwidth")->Checked());
             EXPECT_FALSE(f.Get<ui::TCheckBox>("cb_imgheight")->Checked());
             EXPECT_EQ(f.Get<ui::TSpinEdit>("se_imgwidth")->Value(), 64);
             EXPECT_EQ(f.Get<ui::TSpinEdit>("se_imgheight")->Value(), 32);
             EXPECT_FALSE(Enabled(f, "e_url"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Snapshots are taken before the dialog runs, so the comparison after OK covers both the
        // lists and the row of the list view.
        const std::vector<std::string> before = Column(c.column);
        const TColumnListItem row = model.ListView().Item(c.column);
        EXPECT_EQ(Run(c.column,
                      [&](TFrmFormatColumn& f) {
                          // The caption is checked for every kind of column, before the case's own
                          // checks.
                          EXPECT_EQ(f.Caption(), "Column Properties");
                          c.check(f);
                          return ui::mrOk;
                      }),
                  ui::mrOk);
        EXPECT_EQ(Column(c.column), before);
        EXPECT_EQ(model.ListView().Item(c.column), row);
    }
    // Every modal the dialog opened had a queued answer.
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

// The same edits are made twice, first answered with Cancel and then with OK. Only OK may reach
// the model.
TEST_F(FormatColumnDialogTest, OkWritesBackAndCancelChangesNothing)
{
    const auto edit = [](TFrmFormatColumn& f) {
        f.Get<ui::TEdit>("e_header")->SetText("Price <EUR>");
        f.Get<ui::TComboBox>("cb_align")->SelectByUser(2);  // Center
        f.Get<ui::TCheckBox>("rb_suffix")->SetChecked(true);
        f.Get<ui::TEdit>("e_suffix")->SetText(" EUR");
        f.Get<ui::TComboBox>("cb_afterdec")->SelectByUser(3);
        f.Get<ui::TComboBox>("cb_neg")->SelectByUser(1);
        f.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(1);
        f.Get<ui::TEdit>("e_url")->SetText("http://example.com/p/");
        f.Get<ui::TComboBox>("cb_fields")->SelectByUser(1);
        EXPECT_TRUE(f.Get<ui::TSpeedButton>("sb_insertfield")->Enabled());
        f.Get<ui::TSpeedButton>("sb_insertfield")->Click();
    };
    // Column 2 is the PRICE column, so the number format settings apply.
    const std::vector<std::string> before = Column(2);
    Run(2, [&](TFrmFormatColumn& f) {
        edit(f);
        return ui::mrCancel;
    });
    // After Cancel the column's strings and flags match the snapshot exactly.
    EXPECT_EQ(Column(2), before);

    Run(2, [&](TFrmFormatColumn& f) {
        edit(f);
        return ui::mrOk;
    });
    EXPECT_EQ(model.Heading(2), "Price <EUR>");
    EXPECT_EQ(model.AlignmentList.Strings(2), "Center");
    EXPECT_EQ(model.SuffixList.Strings(2), " EUR");
    EXPECT_TRUE(model.SuffixList.Checked(2));
    // The second and fourth places of the entry take the chosen indexes 3 (decimals) and 1
    // (negatives).
    EXPECT_EQ(model.FormatList.Strings(2), "1,3,1,1,1");  // the kind kept, the rest from the lists
    EXPECT_EQ(model.HyperlinkTypeList.Strings(2), "1");
    EXPECT_EQ(model.UrlList.Strings(2), "http://example.com/p/[ID]");
    // The row of the list view is rebuilt after OK. Its sub-items show the heading, the format
    // description, the alignment, the prefix and suffix around a placeholder, and the address.
    const TColumnListItem row = model.ListView().Item(2);
    EXPECT_EQ(row.SubItems[0], "Price <EUR>");
    EXPECT_EQ(row.SubItems[1], DescribeFormatText("1,3,1,1,1"));
    EXPECT_EQ(row.SubItems[2], "Center");
    EXPECT_EQ(row.SubItems[4], "[Cell Value] EUR");
    EXPECT_EQ(row.SubItems[5], "http://example.com/p/[ID]");
}

// Switching modes and kinds clears some fields and keeps others. OK then stores only what the last
// chosen kind uses.
TEST_F(FormatColumnDialogTest, ModesAndKindsKeepOrClearWhatTheyShould)
{
    Run(1, [](TFrmFormatColumn& f) {
        auto* prefix = f.Get<ui::TCheckBox>("rb_prefix");
        prefix->SetChecked(true);
        EXPECT_TRUE(Enabled(f, "e_prefix"));
        f.Get<ui::TEdit>("e_prefix")->SetText("pre ");
        // Leaving value mode clears prefix and suffix at once; coming back clears the fixed text.
        f.Get<ui::TRadioButton>("rb_hidedata")->SetChecked(true);
        // Fixed-text mode unchecks and empties the prefix and disables its box.
        EXPECT_FALSE(prefix->Checked());
        EXPECT_EQ(Text(f, "e_prefix"), "");
        EXPECT_FALSE(Enabled(f, "rb_prefix"));
        f.Get<ui::TEdit>("e_datavalue")->SetText("fixed");
        f.Get<ui::TRadioButton>("rb_showdata")->SetChecked(true);
        // Returning to value mode drops the fixed text that was typed meanwhile.
        EXPECT_EQ(Text(f, "e_datavalue"), "");
        // Text settings survive a trip to image and back; OK stores the kind chosen last.
        f.Get<ui::TEdit>("e_suffix")->SetText("");
        f.Get<ui::TCheckBox>("rb_suffix")->SetChecked(true);
        f.Get<ui::TEdit>("e_suffix")->SetText(" kept");
        f.Get<ui::TRadioButton>("rb_image")->SetChecked(true);
        EXPECT_EQ(f.Get<ui::TGroupBox>("gb_value")->Caption(), "Image source is built by");
        f.Get<ui::TRadioButton>("rb_text")->SetChecked(true);
        EXPECT_EQ(f.Get<ui::TGroupBox>("gb_value")->Caption(), "Cell value is built by");
        EXPECT_EQ(Text(f, "e_suffix"), " kept");
        // Image is chosen last, so OK writes the column as an image even though text settings were
        // edited.
        f.Get<ui::TRadioButton>("rb_image")->SetChecked(true);
        return ui::mrOk;
    });
    // As an image, column 1 gets the defaults: its own tag as the source and 100 for both width
    // and height in the prefix and suffix lists. These replace the text suffix " kept". The NAME
    // column had no format, so its entry stays as it was.
    EXPECT_TRUE(model.IsImage(1));
    EXPECT_EQ(model.ShowDataList.Strings(1), "[NAME]");
    EXPECT_EQ(model.PrefixList.Strings(1), "100");
    EXPECT_EQ(model.SuffixList.Strings(1), "100");
    EXPECT_EQ(model.FormatList.Strings(1), "0,0,0,0,0");  // no format: stored unchanged

    // The hyperlink types and what they enable.
    struct Case {
        int type;
        bool url, params, target;
    };
    // Walks every link type on one open form and checks which controls each type enables. The
    // address box is also recoloured: window colour while enabled, button face while disabled.
    Run(0, [](TFrmFormatColumn& f) {
        for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, true}, Case{2, true, false, true},
                              Case{3, true, true, true}}) {
            SCOPED_TRACE(c.type);
            f.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(c.type);
            EXPECT_EQ(Enabled(f, "e_url"), c.url);
            EXPECT_EQ(Enabled(f, "cb_fields"), c.url);
            EXPECT_EQ(Enabled(f, "sb_params"), c.params);
            EXPECT_EQ(Enabled(f, "cb_target"), c.target);
            EXPECT_EQ(f.Get<ui::TEdit>("e_url")->Color(), c.url ? rtl::clWindow : rtl::clBtnFace);
        }
        return ui::mrCancel;
    });
}

// The sample panels show the first two records as the page would, but as plain text: the prefix
// "<" and the name's markup are not escaped.
TEST_F(FormatColumnDialogTest, SampleShowsTheFirstTwoRecordsAsTyped)
{
    Run(1, [](TFrmFormatColumn& f) {
        f.Get<ui::TCheckBox>("rb_prefix")->SetChecked(true);
        f.Get<ui::TEdit>("e_prefix")->SetText("<");
        f.Get<ui::TEdit>("e_header")->SetText("Who & what");
        // Alignment item 3 is expected to right-justify the sample panels.
        f.Get<ui::TComboBox>("cb_align")->SelectByUser(3);
        EXPECT_EQ(Caption(f, "ColHead1"), "Who & what");
        EXPECT_EQ(Caption(f, "Row1"), "<Tom & Jerry <b>");
        EXPECT_EQ(Caption(f, "OddRow1"), "<a b");
        EXPECT_EQ(f.Get<ui::TPanel>("Row1")->Alignment(), classes::taRightJustify);
        // Script links: no "?" without parameters; values encoded as the pages encode them.
        f.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(3);
        f.Get<ui::TEdit>("e_url")->SetText("run.asp");
        EXPECT_EQ(Text(f, "LinkRow1"), "run.asp");
        // The parameter list is filled directly instead of through a control, so the sample is
        // rebuilt with an explicit GenSample call. In the encoded query, a space becomes %20, "&"
        // becomes %26, and "<" and ">" become %3C and %3E.
        f.ColumnParamList().Add("n=[NAME]");
        f.ColumnParamList().Add("id=[ID]");
        f.GenSample();
        EXPECT_EQ(Text(f, "LinkRow1"), "run.asp?n=Tom%20%26%20Jerry%20%3Cb%3E&id=7");
        EXPECT_EQ(Text(f, "LinkoddRow1"), "run.asp?n=a%20b&id=8");
        f.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(2);
        f.Get<ui::TEdit>("e_url")->SetText("[NAME]@example.com");
        // The mail type puts "mailto:" in front and encodes the value of the tag inside the
        // address.
        EXPECT_EQ(Text(f, "LinkoddRow1"), "mailto:a%20b@example.com");
        // The text around the tags shows as typed, though the page writes it escaped.
        f.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(1);
        f.Get<ui::TEdit>("e_url")->SetText("say \"[ID]\" &#97; &amp; <b>");
        EXPECT_EQ(Text(f, "LinkRow1"), "say \"7\" &#97; &amp; <b>");
        // An image column shows its tag as text and hint.
        f.Get<ui::TRadioButton>("rb_image")->SetChecked(true);
        // The image source has [ID] replaced by each record's ID, 7 and 8. The panel shows the
        // tag's text, and for the second record it is also the hint.
        f.Get<ui::TEdit>("e_imgsrc")->SetText("p/[ID].png");
        EXPECT_EQ(Caption(f, "Row1"), "<img src=p/7.png>");
        EXPECT_EQ(f.Get<ui::TPanel>("OddRow1")->Hint(), "<img src=p/8.png>");
        return ui::mrCancel;
    });
    // A number column formatted in the sample; null is empty.
    Run(2, [](TFrmFormatColumn& f) {
        // Decimals item 1 turns 1234.5 into "1,234.5", with the thousands separator. The second
        // record's price is null, so its panel stays empty.
        f.Get<ui::TComboBox>("cb_afterdec")->SelectByUser(1);
        EXPECT_EQ(Caption(f, "Row1"), "1,234.5");
        EXPECT_EQ(Caption(f, "OddRow1"), "");
        return ui::mrCancel;
    });
}

// With a query that has no records, the sample rows and the sample link stay empty, while the
// heading still follows what is typed.
TEST_F(FormatColumnDialogTest, EmptyQueryShowsNoSamplesButTheHeading)
{
    // It copies the fixture's column definitions but adds no rows.
    dbtest::TMemDataSet empty;
    empty.columns = query.columns;
    empty.Open();
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto& form = dynamic_cast<TFrmFormatColumn&>(f);
        form.Get<ui::TEdit>("e_header")->SetText("Name");
        EXPECT_EQ(Caption(form, "ColHead1"), "Name");
        EXPECT_EQ(Caption(form, "Row1"), "");
        EXPECT_EQ(Text(form, "LinkRow1"), "");
        return ui::mrCancel;
    });
    // The model still comes from the full query; only the sample reads the empty one.
    TFrmFormatColumn form(nullptr);
    form.SetSampleQuery(&empty);
    form.Execute(model, 1);
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

// Column 2 becomes an image whose width entry, "wide", is not a number. Execute throws
// EConvertError before the form is shown: no modal is asked for, and the column is unchanged. No
// sample query is needed, because the form never opens.
TEST_F(FormatColumnDialogTest, BadImageSizeRefusesToOpenAndChangesNothing)
{
    model.FieldList.SetChecked(2, true);
    model.PrefixList.Put(2, "wide");
    const std::vector<std::string> before = Column(2);
    TFrmFormatColumn form(nullptr);
    EXPECT_THROW(form.Execute(model, 2), rtl::EConvertError);
    EXPECT_TRUE(dialogs.Asked().empty());  // never shown
    EXPECT_EQ(Column(2), before);
}

TEST_F(FormatColumnDialogTest, ParametersEditedThroughTheirDialog)
{
    // Column 0 becomes a script link with one parameter, the one that the parameter dialog is
    // expected to show.
    model.HyperlinkTypeList.Put(0, "3");
    model.ParamList.Put(0, "a=1");
    // OK in the parameter dialog replaces the list; Cancel keeps it.
    for (ui::TModalResult answer : {ui::mrCancel, ui::mrOk}) {
        SCOPED_TRACE(answer);
        dialogs.AnswerModal([&](ui::TCustomForm& f) {
            auto& form = dynamic_cast<TFrmFormatColumn&>(f);
            // These answers are queued while the column dialog is open. The first click of
            // sb_params takes the first one: the parameter dialog shows the current list and OK
            // replaces it.
            dialogs.AnswerModal([](ui::TCustomForm& p) {
                auto& params = dynamic_cast<TFrmParams&>(p);
                EXPECT_EQ(params.ParamLines(), (std::vector<std::string>{"a=1"}));
                params.SetParamLines({"a=1", "who=[NAME]"});
                return ui::mrOk;
            });
            // In the Cancel iteration a second answer is queued for the second click. It empties
            // the lines and cancels, and the check after the click shows that the list set by the
            // first click survives.
            if (answer == ui::mrCancel)
                dialogs.AnswerModal([](ui::TCustomForm& p) {
                    dynamic_cast<TFrmParams&>(p).SetParamLines({});
                    return ui::mrCancel;
                });
            form.Get<ui::TSpeedButton>("sb_params")->Click();
            EXPECT_EQ(form.ColumnParamList().CommaText(), "a=1,who=[NAME]");
            if (answer == ui::mrCancel) {
                form.Get<ui::TSpeedButton>("sb_params")->Click();
                EXPECT_EQ(form.ColumnParamList().CommaText(), "a=1,who=[NAME]");
            }
            // This result decides whether Execute writes the parameter list back into the model.
            return answer;
        });
        TFrmFormatColumn form(nullptr);
        form.SetSampleQuery(&query);
        form.Execute(model, 0);
    }
    // Only the OK iteration changed the model, giving the list that the parameter dialog set.
    EXPECT_EQ(model.ParamList.Strings(0), "a=1,who=[NAME]");
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

// The tags the dialog writes itself (the default picture source, Insert field) name their own
// column whatever its name holds, and the cell links and shows exactly the column's value.
TEST_F(FormatColumnDialogTest, TagsItWritesNameTheirColumnWhateverItsName)
{
    for (const std::string& name : designertest::HostileColumnNames()) {
        SCOPED_TRACE(name);
        dbtest::TMemDataSet rows;
        // The second column carries the hostile name, and its only value holds a space, so the
        // encoding can be seen in the output.
        rows.columns = {{"ID", db::ftInteger}, {name, db::ftString, 40}};
        rows.AddRow({db::TVariant(7), db::TVariant("img/a b.png")});
        rows.Open();
        TColumnModel columns;
        columns.RebuildColumnList("Reset", rows);
        dialogs.AnswerModal([](ui::TCustomForm& f) {
            auto& form = dynamic_cast<TFrmFormatColumn&>(f);
            // Image kind with a link of type 1. Field item 2 is the second column's tag (item 0 is
            // the placeholder, item 1 is ID). Insert puts that tag into the address, so both the
            // link and the default image source must resolve to the value.
            form.Get<ui::TRadioButton>("rb_image")->SetChecked(true);
            form.Get<ui::TRadioGroup>("rg_hyperlink")->SetItemIndex(1);
            form.Get<ui::TComboBox>("cb_fields")->SelectByUser(2);
            form.Get<ui::TSpeedButton>("sb_insertfield")->Click();
            // The space in the value comes back as %20.
            EXPECT_EQ(Text(form, "LinkRow1"), "img/a%20b.png");
            return ui::mrOk;
        });
        TFrmFormatColumn form(nullptr);
        form.SetSampleQuery(&rows);
        // ASSERT stops the case here if the dialog did not close with OK, so the writer never runs
        // on a model that was not written back.
        ASSERT_EQ(form.Execute(columns, 1), ui::mrOk);
        // The writer reads the current record, so the query is moved to its only row first.
        rows.First();
        THtmlRowWriter writer(columns, rows);
        std::string cell;
        writer.AppendCellContent(cell, 1);
        // Link and picture both come from the value. The width and height are the image defaults
        // of 100, and the border is 0.
        EXPECT_EQ(cell, "<a href=\"img/a%20b.png\"><img src=\"img/a%20b.png\" width=\"100\" height=\"100\" border=\"0\"></a>");
    }
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

}  // namespace

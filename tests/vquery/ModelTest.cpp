// The visual query's model: boxes, aliases, joins, sorts and criteria with their refusals,
// which are message boxes through the dialog service and leave the model unchanged.

#include <gtest/gtest.h>

#include "VQueryTestSupport.h"
#include "platform/classes/Streaming.h"
#include "platform/classes/TypInfo.h"
#include "vquery/Glyphs.h"
#include "platform/rtl/Exceptions.h"

using namespace vquery;
using vqtest::QueryFixture;

namespace {

// Each test gets a fresh query from QueryFixture, and this class only adds the three tables below
// and a message helper.
class ModelTest : public ::testing::Test, public QueryFixture {
protected:
    // The three tables give one with no owner, one owned by Sales with an integer id beside an
    // untyped column, and one owned by public, so the owner rule and type mapping can be checked.
    void SetUp() override
    {
        Table("", "T", {{"a"}, {"b"}});
        Table("Sales", "Orders", {{"id", db::adInteger}, {"note"}});
        Table("public", "Lower", {{"x"}});
    }
    // The texts come back in the order the messages were asked, so one comparison checks both
    // which refusals happened and their sequence.
    std::vector<std::string> MessageTexts()
    {
        std::vector<std::string> texts;
        for (const auto& q : dialogs.Asked()) texts.push_back(q.message.text);
        return texts;
    }
};

// Table lookup ignores case ("t" finds T), the first box keeps the bare name and later ones get 1,
// 2.
TEST_F(ModelTest, AliasesCountUpAndFreedAliasesAreReused)
{
    TmfVQueryTable* t = Box("T");
    TmfVQueryTable* t1 = Box("t");
    TmfVQueryTable* t2 = Box("T");
    EXPECT_EQ(t->Alias(), "T");
    EXPECT_EQ(t1->Alias(), "T1");
    EXPECT_EQ(t2->Alias(), "T2");
    // Removing T1 leaves T and T2, so the next box takes the free number 1 rather than 3, and the
    // count goes back to 3.
    Q().RemoveTable(t1);
    EXPECT_EQ(Box("T")->Alias(), "T1");
    EXPECT_EQ(Q().GetTableCount(), 3);
}

TEST_F(ModelTest, BoxTakesColumnsNamesAndOwner)
{
    // The requested point {-1, 40} still yields a box at 5,5, and the lowercase name still finds
    // Sales.Orders. The caption is upper-cased while DBTableName keeps the stored case.
    TmfVQueryTable* box = Q().AddTable("sales.orders", {-1, 40}, true);
    EXPECT_EQ(box->Left(), 5);
    EXPECT_EQ(box->Top(), 5);
    EXPECT_EQ(box->Caption(), "SALES.ORDERS");
    EXPECT_EQ(box->DBTableName(), "Sales.Orders");
    ASSERT_EQ(box->ListBox()->Items()->Count(), 2);
    EXPECT_TRUE(box->ListBox()->Checked(1));
    // adInteger becomes ftInteger, and a column given no type comes out as ftWideString.
    EXPECT_EQ(F(box, "id")->DataType, db::ftInteger);
    EXPECT_EQ(F(box, "note")->DataType, db::ftWideString);

    // An owner PUBLIC, in any letter case, is left out.
    TmfVQueryTable* lower = Box("LOWER");
    EXPECT_EQ(lower->DBTableName(), "Lower");
    EXPECT_EQ(lower->Caption(), "LOWER");

    // A table the list does not hold gives an empty box.
    TmfVQueryTable* missing = Box("Nowhere");
    EXPECT_EQ(missing->Fields().Count(), 0);
    EXPECT_EQ(missing->Caption(), "");
    EXPECT_EQ(missing->Alias(), "Table Alias");
}

TEST_F(ModelTest, RefusalsShowTheirMessageAndChangeNothing)
{
    // Duplicates are turned off, so the reversed a–b join counts as the existing one.
    Q().AllowDuplicateJoins = false;
    TmfVQueryTable* a = Box("T");
    TmfVQueryTable* b = Box("T");
    // The calculated field lets one field exercise the join, sort and filter refusals.
    TmfVQueryField* calc = a->AddField("Calculate0", "Total", db::ftString, true);
    calc->Calculated = true;
    // One OK answer is queued for each of the six refusals below. Unexpected() later confirms that
    // no dialog went unanswered.
    for (int i = 0; i < 6; ++i) dialogs.AnswerMessage(ui::mrOk);

    ASSERT_NE(Q().AddJoin(F(a, "a"), F(b, "a"), "x"), nullptr);
    EXPECT_EQ(Q().AddJoin(F(b, "a"), F(a, "a"), "y"), nullptr);  // the same join reversed
    EXPECT_EQ(Q().AddJoin(calc, F(b, "b"), "z"), nullptr);
    EXPECT_EQ(Q().GetJoinCount(), 1);

    // A limit of 0 refuses the very first sort. With -1 the limit does not refuse, so the
    // calculated check is what stops the next call.
    Q().MaxSortCount = 0;
    EXPECT_FALSE(Q().AddSortField(F(a, "a"), true));
    Q().MaxSortCount = -1;
    EXPECT_FALSE(Q().AddSortField(calc, true));
    EXPECT_EQ(Q().SortCount(), 0);
    // A refused sort leaves the field's direction at 0 as well as the list empty.
    EXPECT_EQ(calc->SortDirection, 0);

    // With a limit of 1 the first criterion is taken and the second refused.
    Q().MaxFilterCount = 1;
    ASSERT_NE(Q().Criterias().Add(F(a, "a")), nullptr);
    EXPECT_EQ(Q().Criterias().Add(F(a, "b")), nullptr);
    Q().MaxFilterCount = -1;
    EXPECT_EQ(Q().Criterias().Add(calc), nullptr);
    EXPECT_EQ(Q().Criterias().Count(), 1);

    // The limit texts carry the limit's number, 0 and 1 here.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Join already exists", "Calculated Field can not join",
                                                         "Can not add sort more than 0 fields",
                                                         "Calculated Field can not sort", "Can not add filter more than 1",
                                                         "Calculated Field can not filter"}));
    // A duplicate join is an error, while a sort over the limit is only a warning.
    EXPECT_EQ(dialogs.Asked().at(0).message.type, ui::mtError);
    EXPECT_EQ(dialogs.Asked().at(2).message.type, ui::mtWarning);
    EXPECT_TRUE(dialogs.Unexpected().empty());

    // Custom refusal texts replace the built-in ones.
    dialogs.AnswerMessage(ui::mrOk);
    Q().MaxSortCount = 0;
    Q().MaxSortMessage = "No more sorting";
    EXPECT_FALSE(Q().AddSortField(F(a, "b"), false));
    EXPECT_EQ(dialogs.Asked().back().message.text, "No more sorting");

    // With duplicates allowed the reversed join is made.
    Q().AllowDuplicateJoins = true;
    // The same b–a join refused earlier now succeeds.
    EXPECT_NE(Q().AddJoin(F(b, "a"), F(a, "a"), "y"), nullptr);
}

TEST_F(ModelTest, RemovingABoxTakesItsJoinsSortsAndCriteria)
{
    // The sort list box shows each sort as Alias.Field, in the order the sorts were added.
    ui::TListBox sortBox(nullptr);
    Q().SetSortListBox(&sortBox);
    TmfVQueryTable* a = Box("T");
    TmfVQueryTable* b = Box("Lower");
    Q().AddJoin(F(a, "a"), F(b, "x"), "j");
    Q().AddSortField(F(a, "b"), false);
    Q().AddSortField(F(b, "x"), true);
    EXPECT_EQ(vqtest::Lines(*sortBox.Items()), (std::vector<std::string>{"T.b", "Lower.x"}));
    Q().Criterias().Add(F(a, "a"));
    TmfVQueryCriteria* crossing = Q().Criterias().Add(F(b, "x"));
    // This criterion starts on b but its destination is on a, so removing a must drop it too,
    // leaving no criteria.
    crossing->SetDestField(F(a, "b"));

    std::vector<classes::TObject*> removed;
    // The callback must fire once, with the removed box as sender.
    Q().OnVTableRemove = [&](classes::TObject* sender) { removed.push_back(sender); };
    Q().RemoveTable(a);
    EXPECT_EQ(removed, (std::vector<classes::TObject*>{a}));
    EXPECT_EQ(Q().GetJoinCount(), 0);
    // Only b's sort survives, and the list box loses a's line.
    EXPECT_EQ(Q().SortCount(), 1);
    EXPECT_EQ(Q().Criterias().Count(), 0);
    EXPECT_EQ(vqtest::Lines(*sortBox.Items()), (std::vector<std::string>{"Lower.x"}));
    // Out-of-range indexes, negative included, give null instead of raising.
    EXPECT_EQ(Q().GetJoin(0), nullptr);
    EXPECT_EQ(Q().GetJoin(-1), nullptr);
}

TEST_F(ModelTest, WrongUseRaisesTheExactTexts)
{
    // The helper returns a sentinel when nothing is raised, so a failure shows that case instead
    // of an empty string.
    const auto message = [](auto&& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return std::string("(nothing raised)");
    };
    classes::TComponent other(nullptr);
    // The doubled spaces are part of the exact texts being matched.
    EXPECT_EQ(message([] { TmfVQueryTable box(nullptr); }), "A VTable can only be created with a parent VQuery");
    EXPECT_EQ(message([&] { TmfVQueryTable box(&other); }), "The parent of a VTable  must be type TmfVQuery");
    EXPECT_EQ(message([] { TmfVQueryFields f(nullptr); }), "A Vfield can only be created with a parent Vtable");
    EXPECT_EQ(message([&] { TmfVQueryFields f(&other); }), "The parent of a VQueryField  must be type TmfVQueryTable");
    EXPECT_EQ(message([&] { Q().ADOConnection(); }), "No ADOConnection has been assigned to TmfVQuery");
    // The Database check needs ctBDE, so the connection type is switched first.
    Q().SetConnectionType(ctBDE);
    EXPECT_EQ(message([&] { Q().Database(); }), "No Database has been assigned to TmfVQuery");
    EXPECT_EQ(message([] { schema::TQADOField f(nullptr); }), "An ADO field parent table cannot be null.");
}

TEST_F(ModelTest, GlyphsAreSixteenPixelBitmapsOnTransparentGreen)
{
    // Masking with 0xFFFFFF drops the top byte, so only the colour is compared. The top-left pixel
    // of each glyph is green.
    for (ui::TPicture* pic : {Q().FilterPic(), Q().SortASCPic(), Q().SortDESCPic()}) {
        ASSERT_EQ(pic->Width(), 16);
        ASSERT_EQ(pic->Height(), 16);
        EXPECT_EQ(pic->Pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    }
    // The arrows point up and down: the tip row of one is the tail row of the other.
    EXPECT_NE(Q().SortASCPic()->Pixel(7, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(Q().SortDESCPic()->Pixel(7, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(Q().SortDESCPic()->Pixel(7, 14) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ModelTest, PublishedPropertiesWithDefaultsAndFreedReferencesForgotten)
{
    // Properties set by name go through the published setters. An int64 0 maps to ctBDE.
    EXPECT_TRUE(classes::SetPropValue(Q(), "ShowJoinComment", classes::TPropValue(true)));
    EXPECT_TRUE(Q().ShowJoinComment);
    EXPECT_TRUE(classes::SetPropValue(Q(), "ConnectionType", classes::TPropValue(std::int64_t{0})));
    EXPECT_EQ(Q().ConnectionType(), ctBDE);
    // The type is put back to ADO so the later checks run with the default.
    Q().SetConnectionType(ctADO);
    const auto value = classes::GetPropValue(Q(), "AutoSizeTable");
    ASSERT_TRUE(value.has_value());
    ASSERT_TRUE(std::holds_alternative<bool>(*value));
    EXPECT_TRUE(std::get<bool>(*value));
    // OnVTableRemove is published along with the data properties.
    EXPECT_NE(Q().ClassInfo().FindProperty("OnVTableRemove"), nullptr);

    // Both objects are freed while the query still refers to them. The query must clear its
    // references and not keep dangling pointers.
    auto* conn = new db::TADOConnection(nullptr);
    auto* sortBox = new ui::TListBox(nullptr);
    Q().SetADOConnection(conn);
    Q().SetSortListBox(sortBox);
    delete conn;
    delete sortBox;
    EXPECT_EQ(Q().ADOConnectionOrNull(), nullptr);
    EXPECT_EQ(Q().SortListBox(), nullptr);
    // With the list box gone, adding a sort must not touch it.
    Q().AddSortField(F(Box("T"), "a"), true);  // no list box left to fill
}

// There is no desktop database engine: a Database is kept, saved in the design and dropped
// when it goes, but it supplies nothing; it only lets the SQL settings open for ctBDE.
TEST_F(ModelTest, ADatabaseIsKeptAndNamedButSuppliesNothing)
{
    Q().SetConnectionType(ctBDE);
    auto* database = new classes::TComponent(nullptr);
    database->SetName("db1");
    Q().SetDatabase(database);
    EXPECT_EQ(Q().Database(), database);
    EXPECT_EQ(classes::GetObjectProp(Q(), "Database"), database);
    rtl::TStringList design;
    Q().SaveToStrings(design);
    // In the saved design, DatabaseName and DatabaseAlias come right after the TabOrder line, and
    // the alias is empty.
    const int tabOrder = design.IndexOf("TabOrder=" + std::to_string(Q().TabOrder()));
    ASSERT_GE(tabOrder, 0);
    EXPECT_EQ(design.Strings(tabOrder + 1), "DatabaseName=db1");
    EXPECT_EQ(design.Strings(tabOrder + 2), "DatabaseAlias=");

    TConnectionType asked = ctADO;
    // The settings dialog is a static hook shared by every query. It is reset to nullptr
    // afterwards so later tests see the default.
    TmfVQuery::SetSQLSettingsDialog([&](TmfVQuery&, const std::string&, TConnectionType type) {
        asked = type;
        return std::optional<TSQLSettings>();
    });
    // The hook returns no settings, yet ShowSQLSettings reports true. The hook receives the ctBDE
    // type, and no message box is shown.
    EXPECT_TRUE(Q().ShowSQLSettings());
    TmfVQuery::SetSQLSettingsDialog(nullptr);
    EXPECT_EQ(asked, ctBDE);
    EXPECT_TRUE(dialogs.Asked().empty());

    // Freeing the database clears the reference, after which Database() raises EInvalidOperation.
    delete database;
    EXPECT_EQ(Q().DatabaseOrNull(), nullptr);
    EXPECT_THROW(Q().Database(), rtl::EInvalidOperation);

    classes::TComponent other(nullptr);
    Q().SetDatabase(&other);
    // Switching to ADO drops a database that was assigned but never used.
    Q().SetConnectionType(ctADO);  // never connected: let go
    EXPECT_EQ(Q().DatabaseOrNull(), nullptr);
}

// SQL is published read only: each read is the statement of the canvas, and a form does not
// store it.
TEST_F(ModelTest, PublishedSqlIsTheStatementAndIsNotStored)
{
    // A box is added so the statement is not empty.
    Box("T");
    rtl::TStrings* published = classes::GetStringsProp(Q(), "SQL");
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(vqtest::Lines(*published), Sql());
    Q().SetName("VisualQuery");
    // The written form of the component contains no SQL entry.
    EXPECT_EQ(classes::WriteComponentText(Q()).find("SQL"), std::string::npos);
}

// The bevels, the border width and the three glyph pictures are stored with the query and
// read back from its text form.
TEST_F(ModelTest, BevelsBorderWidthAndGlyphsTravelThroughTheStoredForm)
{
    // Defaults are raised inner, lowered outer and border width 0.
    EXPECT_EQ(Q().BevelInner(), ui::bvRaised);
    EXPECT_EQ(Q().BevelOuter(), ui::bvLowered);
    EXPECT_EQ(Q().BorderWidth(), 0);
    Q().SetName("VisualQuery");
    Q().SetBevelInner(ui::bvLowered);
    Q().SetBevelOuter(ui::bvNone);
    Q().SetBorderWidth(3);
    // Each picture swapped for another, so that the read-back shows it came from the text.
    Q().FilterPic()->LoadFromBytes(GlyphBitmap("SORTASC_BMP"));
    Q().SortASCPic()->LoadFromBytes(GlyphBitmap("SORTDESC_BMP"));
    Q().SortDESCPic()->LoadFromBytes(GlyphBitmap("FILTER_BMP"));
    const std::string text = classes::WriteComponentText(Q(), false);
    for (const char* line : {"BevelInner = bvLowered", "BevelOuter = bvNone", "BorderWidth = 3", "FilterPic.Data = {",
                             "SortASCPic.Data = {", "SortDESCPic.Data = {"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    TmfVQuery copy(nullptr);
    // Reading is strict, so any unknown line in the text would fail the read.
    classes::ReadComponentText(copy, text, {.strict = true});
    EXPECT_EQ(copy.BevelInner(), ui::bvLowered);
    EXPECT_EQ(copy.BevelOuter(), ui::bvNone);
    EXPECT_EQ(copy.BorderWidth(), 3);
    // Each picture matches the one swapped in, which proves the bytes were read from the text and
    // not from the default glyphs.
    EXPECT_EQ(copy.FilterPic()->Bytes(), GlyphBitmap("SORTASC_BMP"));
    EXPECT_EQ(copy.SortASCPic()->Bytes(), GlyphBitmap("SORTDESC_BMP"));
    EXPECT_EQ(copy.SortDESCPic()->Bytes(), GlyphBitmap("FILTER_BMP"));
}

}  // namespace

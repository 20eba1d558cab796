// The grid library's free routines added with the program's grid: pictures, picture-mask
// validation of a record, and applying a column list that holds a bad entry.

#include <gtest/gtest.h>

#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "tests/db/MemDataSet.h"

#include <memory>

using namespace gkshared;

namespace gridroutinestest {

// A data set that carries picture masks, as the library's data sets do.
class TMaskedDataSet : public dbtest::TMemDataSet {
    GW_CLASS(TMaskedDataSet)

public:
    using TMemDataSet::TMemDataSet;
    // Hands out a pointer to the list the data set owns; masks_ is made with the object, so the
    // pointer is never null and lives as long as the data set.
    rtl::TStringList* PictureMasks() const { return masks_.get(); }

private:
    std::unique_ptr<rtl::TStringList> masks_ = std::make_unique<rtl::TStringList>();
};
// Registers the class with db::TDataSet as its base and publishes the owned list as the
// string-list property "PictureMasks".
GW_IMPLEMENT_CLASS(TMaskedDataSet, db::TDataSet) { p.Strings("PictureMasks", &TMaskedDataSet::PictureMasks); }

// A data set that publishes its filter-callback options, as the library's query does.
class TOptionsDataSet : public dbtest::TMemDataSet {
    GW_CLASS(TOptionsDataSet)

public:
    using TMemDataSet::TMemDataSet;
    TgkFilterOptions FilterOptions() const { return options_; }
    void SetFilterOptions(TgkFilterOptions options) { options_ = options; }

private:
    // Starts with the filter enabled and the hourglass shown, the set the first check of the
    // filter-options test reads back.
    TgkFilterOptions options_{ofoEnabled, ofoShowHourGlass};
};
GW_IMPLEMENT_CLASS(TOptionsDataSet, db::TDataSet)
{
    // Publishes the options as the set property "OnFilterOptions" with a getter and a setter, so
    // the set can be written back; that is how FilterOptions() itself changes in the
    // filter-options test.
    p.Set("OnFilterOptions", gkFilterOptionInfo(), &TOptionsDataSet::FilterOptions, &TOptionsDataSet::SetFilterOptions);
}

}  // namespace gridroutinestest

namespace {

// A picture must match the whole text: "12" against "###" fails for the missing digit, while an
// empty picture accepts any text.
TEST(GridRoutines, PicturesMatchWholeTexts)
{
    struct Case {
        const char* text;
        const char* picture;
        bool matches;
    };
    for (const Case& c : {Case{"anything", "", true}, Case{"123", "###", true}, Case{"12a", "###", false},
                          Case{"12", "###", false}, Case{"AB-12", "&&-##", true}}) {
        EXPECT_EQ(gkMatchesPicture(c.text, c.picture), c.matches) << c.text << " / " << c.picture;
    }
    // A null data set is never compatible; a plain in-memory data set is, though it publishes no
    // picture masks.
    EXPECT_FALSE(gkIsCompatibleDataSet(nullptr));
    dbtest::TMemDataSet ds;
    EXPECT_TRUE(gkIsCompatibleDataSet(&ds));
}

class RoutinesData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fields in the order ID, CODE, NAME, so NAME starts at index 2; the one row's CODE "12a"
        // breaks a "###" mask at its letter.
        ds.columns = {{"ID", db::ftInteger}, {"CODE", db::ftString, 10}, {"NAME", db::ftString, 20}};
        ds.AddRow({db::TVariant(1), db::TVariant("12a"), db::TVariant("x")});
        ds.Open();
    }
    gridroutinestest::TMaskedDataSet ds;
};

TEST_F(RoutinesData, ARecordBreakingAPictureMaskRaisesWithTheFieldsName)
{
    EXPECT_NO_THROW(gkValidatePictureMasks(ds));  // no masks: nothing to break
    gkSetPictureMaskEntry(&ds, "CODE", "###", false, false, false);
    db::TField* reported = nullptr;
    try {
        // The callback gets the failing field before the error leaves the routine; reported is
        // checked after the catch to show it named CODE.
        gkValidatePictureMasks(ds, [&](db::TDataSet&, db::TField& f) { reported = &f; });
        ADD_FAILURE() << "no error";
    } catch (const db::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), gkIntlDefault().UserMessages.PictureValidateError + "CODE");
    }
    EXPECT_EQ(reported, ds.FieldByName("CODE"));
}

TEST_F(RoutinesData, AColumnListWithABadEntryChangesNoField)
{
    rtl::TStringList list;
    list.SetText("NAME\t12\tName\nCODE\twide\tCode\n");  // the second width is no number
    // Each line is tab-separated name, width and label; the bad width in the second line raises
    // before any field is touched, so every field stays visible and NAME keeps index 2.
    EXPECT_THROW(gkApplySelectedToFields(ds, list), rtl::EConvertError);
    for (int i = 0; i < ds.FieldCount(); ++i) EXPECT_TRUE(ds.Fields()[i]->Visible()) << i;
    EXPECT_EQ(ds.FieldByName("NAME")->Index(), 2);
    list.SetText("NAME\t12\n");  // two parts
    EXPECT_THROW(gkApplySelectedToFields(ds, list), rtl::EListError);
    EXPECT_TRUE(ds.FieldByName("ID")->Visible());
    list.SetText("NAME\t12\tName\nNOPE\t5\tGone\n");
    // The unknown name NOPE is skipped; fields not in the list are hidden, and NAME moves to index
    // 0 and takes its label.
    gkApplySelectedToFields(ds, list);
    EXPECT_FALSE(ds.FieldByName("ID")->Visible());
    EXPECT_TRUE(ds.FieldByName("NAME")->Visible());
    EXPECT_EQ(ds.FieldByName("NAME")->Index(), 0);
    EXPECT_EQ(ds.FieldByName("NAME")->DisplayLabel(), "Name");
}

}  // namespace

namespace {

// gkLocateIfChanged answers true without moving when the current record already matches, locates
// otherwise, and leaves the record where it was when nothing matches.
TEST(GridRoutines, LocateIfChangedStaysOnAMatchingRecordOrLocates)
{
    dbtest::TMemDataSet ds;
    ds.columns = {{"ID", db::ftInteger}, {"CITY", db::ftString, 12}};
    const char* cities[] = {"Bern", "basel", "Bergen", "Oslo"};
    for (int i = 0; i < 4; ++i) ds.AddRow({db::TVariant(i + 1), db::TVariant(cities[i])});
    ds.Open();
    struct Case {
        int startId;
        const char* value;
        bool caseSensitive;
        bool partial;
        bool found;
        int endId;
    } cases[] = {
        {1, "Bern", true, false, true, 1},    // already there
        {3, "BERN", false, false, true, 1},   // letter case ignored
        {3, "BERN", true, false, false, 3},   // letter case counts: nothing, the record stays
        {1, "Basel", false, false, true, 2},  {1, "Berg", false, true, true, 3},
        {4, "Berg", false, false, false, 4},  {2, "Oslo", true, false, true, 4},
    };
    for (const Case& c : cases) {
        ds.First();
        // Reaches the start record by offset from the first: startId 3 means MoveBy(2), landing on
        // "Bergen".
        ds.MoveBy(c.startId - 1);
        EXPECT_EQ(gkLocateIfChanged(ds, "CITY", c.value, c.caseSensitive, c.partial), c.found) << c.value;
        EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), c.endId) << c.value;
    }
    EXPECT_FALSE(gkLocateIfChanged(ds, "NOPE", "x", false, false));
}

}  // namespace

// A data set publishing OnFilterOptions is read through that set alone, even with Filtered on; one
// that does not gets {ofoEnabled} exactly when Filtered, and null gives the empty set.
TEST(GridRoutines, FilterOptionsComeFromThePublishedSetOrFromFiltered)
{
    using O = TgkFilterOptions;
    gridroutinestest::TOptionsDataSet published;
    EXPECT_EQ(gkGetFilterOptions(&published), (O{ofoEnabled, ofoShowHourGlass}));
    gkSetFilterEnabled(&published, false);
    EXPECT_EQ(published.FilterOptions(), (O{ofoShowHourGlass}));  // the other options kept
    EXPECT_EQ(gkGetFilterOptions(&published), (O{ofoShowHourGlass}));
    published.SetFilterOptions({ofoCancelOnEscape});
    gkSetFilterEnabled(&published, true);
    EXPECT_EQ(gkGetFilterOptions(&published), (O{ofoEnabled, ofoCancelOnEscape}));
    published.SetFiltered(true);
    published.SetFilterOptions({});
    EXPECT_EQ(gkGetFilterOptions(&published), O{});  // the published set, not Filtered

    dbtest::TMemDataSet plain;
    EXPECT_EQ(gkGetFilterOptions(&plain), O{});
    plain.SetFiltered(true);
    EXPECT_EQ(gkGetFilterOptions(&plain), O{ofoEnabled});
    gkSetFilterEnabled(&plain, false);  // nothing to write: Filtered stays
    EXPECT_TRUE(plain.Filtered());
    EXPECT_EQ(gkGetFilterOptions(nullptr), O{});
    gkSetFilterEnabled(nullptr, true);
}

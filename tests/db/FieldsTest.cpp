// Fields: the text and display text of every kind of value, display formats, accessors,
// defaults that grids and page generators read, and the value type underneath.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "MemDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

using namespace db;
using dbtest::TMemDataSet;

namespace {

// Fixture that pins the shared format settings to US English for each test and puts the previous
// settings back afterwards, so expected texts such as 2/29/2024 and 1:45:10 PM do not depend on
// the machine, and a test that changes a separator part-way through does not affect the next one.
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = rtl::FormatSettings();
        rtl::FormatSettings() = rtl::TFormatSettings::UsEnglish();
    }
    void TearDown() override { rtl::FormatSettings() = saved_; }

    // One record holding `value` in a column of `type`; the field is returned.
    TField* One(TFieldType type, TVariant value, int size = 0)
    {
        // Each call replaces the data set and destroys the previous one, so a field pointer
        // returned by an earlier call should not be used after the next call.
        ds_ = std::make_unique<TMemDataSet>();
        // The column is always named F, which is also the default display label checked by the
        // defaults test.
        ds_->columns = {{"F", type, size}};
        ds_->AddRow({std::move(value)});
        ds_->Open();
        return ds_->FieldByName("F");
    }

    std::unique_ptr<TMemDataSet> ds_;

private:
    rtl::TFormatSettings saved_;
};

}  // namespace

TEST_F(FieldsTest, DisplayTextOfEveryKindOfValue)
{
    const rtl::TDateTime day = rtl::EncodeDate(2024, 2, 29);
    const rtl::TDateTime afternoon = rtl::EncodeTime(13, 45, 10, 250);
    struct Case {
        TFieldType type;
        TVariant value;
        std::string displayText;
        std::string text;
    } cases[] = {
        {ftString, TVariant("Zoë 東京"), "Zoë 東京", "Zoë 東京"},
        {ftSmallint, TVariant(-32768), "-32768", "-32768"},
        {ftInteger, TVariant(1234567), "1234567", "1234567"},
        {ftLargeint, TVariant(9223372036854775807LL), "9223372036854775807", "9223372036854775807"},
        {ftLargeint, TVariant(-9223372036854775807LL - 1), "-9223372036854775808", "-9223372036854775808"},
        {ftFloat, TVariant(1.5), "1.5", "1.5"},
        {ftFloat, TVariant(1e20), "1E20", "1E20"},
        {ftBCD, TVariant::FromDecimal("12345678901234567890.0123456789"), "12345678901234567890.0123456789",
         "12345678901234567890.0123456789"},
        {ftBoolean, TVariant(true), "True", "True"},
        {ftDate, TVariant::FromDateTime(day), "2/29/2024", "2/29/2024"},
        {ftTime, TVariant::FromDateTime(afternoon), "1:45:10 PM", "1:45:10 PM"},
        {ftDateTime, TVariant::FromDateTime(day + afternoon), "2/29/2024 1:45:10 PM", "2/29/2024 1:45:10 PM"},
        {ftDateTime, TVariant::FromDateTime(day), "2/29/2024", "2/29/2024"},
        {ftMemo, TVariant("long\r\ntext"), "(MEMO)", "long\r\ntext"},
        {ftMemo, TVariant(), "(Memo)", ""},
        {ftBlob, TVariant::FromBytes(std::string("\x01\x02", 2)), "(BLOB)", "(BLOB)"},
        {ftVarBytes, TVariant::FromBytes("ab"), "(VarBytes)", "(VarBytes)"},
        {ftInteger, TVariant(), "", ""},
        {ftString, TVariant(), "", ""},
    };
    // SCOPED_TRACE tags each failure with the type name and the value's text, so a failing row
    // names itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeDisplayName(c.type) + " " + c.value.AsString());
        TField* f = One(c.type, c.value);
        EXPECT_EQ(f->DataType(), c.type);
        EXPECT_EQ(f->DisplayText(), c.displayText);
        EXPECT_EQ(f->Text(), c.text);
        // A null variant must give a null field: the empty memo shows "(Memo)", while a memo with
        // content shows "(MEMO)", but both report null correctly.
        EXPECT_EQ(f->IsNull(), c.value.IsNull());
    }
}

TEST_F(FieldsTest, DisplayFormatsAndTheEditFormat)
{
    TField* f = One(ftInteger, TVariant(1234567));
    auto* n = dynamic_cast<TNumericField*>(f);
    ASSERT_NE(n, nullptr);
    n->SetDisplayFormat("#,##0");
    EXPECT_EQ(f->DisplayText(), "1,234,567");
    EXPECT_EQ(f->Text(), "1,234,567");  // the display format also edits while no edit format is set
    n->SetEditFormat("0");
    // With an edit format set, Text uses "0" and drops the grouping that "#,##0" added.
    EXPECT_EQ(f->Text(), "1234567");

    f = One(ftFloat, TVariant(-1234.5));
    // The part after ';' formats negative values, so -1234.5 shows without its minus sign, in
    // parentheses and rounded to two places: (1,234.50).
    dynamic_cast<TNumericField*>(f)->SetDisplayFormat("#,##0.00;(#,##0.00)");
    EXPECT_EQ(f->DisplayText(), "(1,234.50)");

    f = One(ftDateTime, TVariant::FromDateTime(rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 250)));
    // As the expected text shows, mm after yyyy is the month, nn the minutes and zzz the
    // milliseconds.
    dynamic_cast<TDateTimeField*>(f)->SetDisplayFormat("yyyy-mm-dd hh:nn:ss.zzz");
    EXPECT_EQ(f->DisplayText(), "2024-02-29 13:45:10.250");
    EXPECT_EQ(f->Text(), "2/29/2024 1:45:10 PM");  // editing keeps the plain form

    f = One(ftBoolean, TVariant(false));
    // The text before ';' is shown for true and the text after it for false.
    dynamic_cast<TBooleanField*>(f)->SetDisplayValues("Yes;No");
    EXPECT_EQ(f->DisplayText(), "No");

    // Pictures keep every digit of 64-bit integers and decimals.
    f = One(ftLargeint, TVariant(9007199254740993LL));
    // Every digit must survive the grouping, so the last digit 3 shows the value was not rounded
    // through a double.
    dynamic_cast<TNumericField*>(f)->SetDisplayFormat("#,##0");
    EXPECT_EQ(f->DisplayText(), "9,007,199,254,740,993");
    f = One(ftBCD, TVariant::FromDecimal("12345678901234567890.015"));
    dynamic_cast<TNumericField*>(f)->SetDisplayFormat("#,##0.00");
    // The 5 in the third decimal place rounds the last shown digit up, from .01 to .02, on the
    // decimal digits themselves.
    EXPECT_EQ(f->DisplayText(), "12,345,678,901,234,567,890.02");
    f = One(ftBCD, TVariant::FromDecimal("1234567890123456.78"));
    // With no display format, a currency field shows grouping, two decimals and the settings'
    // currency string after a space, while Text stays ungrouped.
    dynamic_cast<TBCDField*>(f)->SetCurrency(true);
    EXPECT_EQ(f->DisplayText(), "1,234,567,890,123,456.78 " + rtl::FormatSettings().CurrencyString);
    EXPECT_EQ(f->Text(), "1234567890123456.78");

    f = One(ftBCD, TVariant::FromDecimal("-0.50"));
    // This changes the live settings part-way through the test; AsString follows the change at
    // once, and TearDown restores the settings.
    rtl::FormatSettings().DecimalSeparator = ",";
    EXPECT_EQ(f->AsString(), "-0,50");  // every digit, in the settings' form
    EXPECT_DOUBLE_EQ(f->AsFloat(), -0.5);
}

// The display texts read for many records with the format read once are the field's own, for
// random dates and times (nulls among them) in every date kind, with and without a display
// format, and through an OnGetText handler.
TEST_F(FieldsTest, DisplayTextsOfManyRecordsAreTheFieldsOwn)
{
    // A fixed seed makes the same 400 rows on every run, so the record number in a failure message
    // can be reproduced.
    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> days(-600000.0, 2900000.0);  // years 257 to 9839
    ds_ = std::make_unique<TMemDataSet>();
    ds_->columns = {{"D", ftDate, 0}, {"T", ftTime, 0}, {"DT", ftDateTime, 0}, {"F", ftDateTime, 0},
                    {"E", ftDateTime, 0}, {"N", ftInteger, 0}};
    for (int i = 0; i < 400; ++i) {
        std::vector<TVariant> row;
        // The five date columns D, T, DT, F and E take random values; column i % 7 is null, so
        // rows where i % 7 is 5 or 6 have no null at all.
        for (int c = 0; c < 5; ++c) {
            const double v = days(random);
            const double whole = std::floor(v);
            // T takes only the fraction, a pure time; on every third row the other columns take
            // whole days, so the date-only form appears. Example: i = 9 gives a null DT and whole
            // days in D, F and E.
            row.push_back(i % 7 == c ? TVariant() : TVariant::FromDateTime(c == 1 ? v - whole : (i % 3 == 0 ? whole : v)));
        }
        // N is not a date, so the display texts must also handle an integer field.
        row.push_back(TVariant(i));
        ds_->AddRow(std::move(row));
    }
    ds_->Open();
    dynamic_cast<TDateTimeField*>(ds_->FieldByName("F"))->SetDisplayFormat("dddd d mmmm yyyy, hh:nn:ss.zzz am/pm");
    // The handler ignores the display flag and shows the day count truncated toward zero, or "-"
    // for null.
    ds_->FieldByName("E")->OnGetText = [](TField* field, std::string& text, bool) {
        text = field->IsNull() ? "-" : "day " + std::to_string(static_cast<long long>(field->AsFloat()));
    };
    // These settings change after the data set has opened and before the display texts are built,
    // so both sides must use the dd.mm.yyyy form now in force.
    rtl::FormatSettings().ShortDateFormat = "dd.mm.yyyy";
    rtl::FormatSettings().DateSeparator = ".";
    std::vector<TDisplayTexts> texts;
    // One TDisplayTexts is built per field before the walk; its Text() is then read for each
    // record as the cursor moves.
    for (TField* f : ds_->Fields()) texts.emplace_back(*f);
    int records = 0;
    for (ds_->First(); !ds_->Eof(); ds_->Next(), ++records)
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const TField* f = ds_->Fields()[static_cast<int>(i)];
            // ASSERT stops at the first mismatch and gives the field and record, rather than
            // repeating the failure for all 400 records.
            ASSERT_EQ(texts[i].Text(), f->DisplayText()) << f->FieldName() << " of record " << records;
        }
    EXPECT_EQ(records, 400);
}

TEST_F(FieldsTest, GetTextEventReplacesTheText)
{
    TField* f = One(ftInteger, TVariant(7));
    // The display flag is true when DisplayText asks and false when Text asks, and the handler's
    // text replaces the formatted one entirely.
    f->OnGetText = [](TField* field, std::string& text, bool display) {
        text = (display ? "#" : "=") + std::to_string(field->AsInteger());
    };
    EXPECT_EQ(f->DisplayText(), "#7");
    EXPECT_EQ(f->Text(), "=7");
}

TEST_F(FieldsTest, AccessorsConvertAndNullReadsAsNothing)
{
    TField* f = One(ftString, TVariant("42"));
    EXPECT_EQ(f->AsInteger(), 42);
    EXPECT_DOUBLE_EQ(f->AsFloat(), 42.0);
    f = One(ftLargeint, TVariant(9007199254740993LL));  // beyond a double's exact integers
    EXPECT_EQ(f->AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(f->AsString(), "9007199254740993");
    // A value beyond the 32-bit range throws instead of being truncated.
    EXPECT_THROW(f->AsInteger(), rtl::EConvertError);
    // A null field reads as empty, zero or false through the typed accessors, without throwing,
    // while Value() still reports null.
    f = One(ftDate, TVariant());
    EXPECT_EQ(f->AsString(), "");
    EXPECT_EQ(f->AsInteger(), 0);
    EXPECT_EQ(f->AsDateTime(), 0.0);
    EXPECT_FALSE(f->AsBoolean());
    EXPECT_TRUE(f->Value().IsNull());

    f = One(ftInteger, TVariant(1));
    // Edit must come first: it copies the row into the edit values that SetText writes into.
    ds_->Edit();
    f->SetText("");
    EXPECT_TRUE(f->IsNull());  // an empty text clears a number
    f->SetText("17");
    EXPECT_EQ(f->AsInteger(), 17);
    // Post writes the edit values back into the stored row, which Rows() then shows as a 64-bit
    // integer.
    ds_->Post();
    EXPECT_EQ(ds_->Rows()[0][0].AsInt64(), 17);
}

// String widths equal their size; every other type has a fixed width whatever its size, and
// numbers align right while the rest align left.
TEST_F(FieldsTest, DefaultsThatGridsAndPagesRead)
{
    struct Case {
        TFieldType type;
        int size;
        int width;
        classes::TAlignment alignment;
    } cases[] = {
        {ftString, 40, 40, classes::taLeftJustify},   {ftWideString, 12, 12, classes::taLeftJustify},
        {ftSmallint, 0, 6, classes::taRightJustify},  {ftInteger, 0, 11, classes::taRightJustify},
        {ftWord, 0, 6, classes::taRightJustify},      {ftLargeint, 0, 15, classes::taRightJustify},
        {ftFloat, 0, 10, classes::taRightJustify},    {ftBCD, 4, 10, classes::taRightJustify},
        {ftBoolean, 0, 5, classes::taLeftJustify},    {ftDate, 0, 10, classes::taLeftJustify},
        {ftTime, 0, 10, classes::taLeftJustify},      {ftDateTime, 0, 18, classes::taLeftJustify},
        {ftMemo, 0, 10, classes::taLeftJustify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FieldTypeDisplayName(c.type));
        TField* f = One(c.type, TVariant(), c.size);
        EXPECT_EQ(f->DisplayWidth(), c.width);
        EXPECT_EQ(f->Alignment(), c.alignment);
        EXPECT_EQ(f->Size(), c.size);
        EXPECT_TRUE(f->Visible());
        // The label defaults to the field name when none is set.
        EXPECT_EQ(f->DisplayLabel(), "F");
    }
}

TEST(Variant, DecimalsAndIntegersKeepEveryDigit)
{
    // Decimal text is normalised: spaces, the plus sign and leading zeros go, trailing zeros stay,
    // negative zero loses its sign and ".5" gains a leading zero; exponents and a bare sign throw.
    EXPECT_EQ(TVariant::FromDecimal(" +007.50 ").Text(), "7.50");
    EXPECT_EQ(TVariant::FromDecimal("-0.000").Text(), "0.000");
    EXPECT_EQ(TVariant::FromDecimal(".5").Text(), "0.5");
    EXPECT_THROW(TVariant::FromDecimal("1e5"), rtl::EConvertError);
    EXPECT_THROW(TVariant::FromDecimal("-"), rtl::EConvertError);
    // At twenty integer digits, doubles cannot tell these two values apart, so the comparison has
    // to run on the decimal digits.
    EXPECT_EQ(CompareVariants(TVariant::FromDecimal("12345678901234567890.5"),
                              TVariant::FromDecimal("12345678901234567890.49999")),
              1);
    // The same value at a different scale compares equal.
    EXPECT_EQ(CompareVariants(TVariant::FromDecimal("-2.50"), TVariant::FromDecimal("-2.5")), 0);
    EXPECT_EQ(CompareVariants(TVariant(9223372036854775807LL), TVariant::FromDecimal("9223372036854775806.9")), 1);
    EXPECT_EQ(TVariant::FromDecimal("2.5").AsInt64(), 2);  // ties to even, as the class library rounds
    EXPECT_EQ(TVariant::FromDecimal("-3.5").AsInt64(), -4);
    // One past the largest 64-bit integer cannot convert.
    EXPECT_THROW(TVariant::FromDecimal("9223372036854775808").AsInt64(), rtl::EConvertError);
    EXPECT_EQ(TVariant(-9223372036854775807LL - 1).AsDecimalText(), "-9223372036854775808");
    // Null sorts before any value; passing true as the third argument compares text without regard
    // to case.
    EXPECT_EQ(CompareVariants(TVariant(), TVariant(0)), -1);
    EXPECT_EQ(CompareVariants(TVariant("abc"), TVariant("ABC"), true), 0);
    // Unlike a field accessor, a null variant throws when asked for an integer.
    EXPECT_THROW(TVariant().AsInt64(), EVariantError);

    // Doubles of any size become exact decimal text.
    for (double d : {0.1, -1234.5, 1e20, 1e300, -1.7976931348623157e308, 5e-324, 2.2250738585072014e-308}) {
        SCOPED_TRACE(d);
        const std::string text = TVariant(d).AsDecimalText();
        EXPECT_EQ(TVariant::FromDecimal(text).AsFloat(), d);
    }
    // The double 1e300 is a whole number, so its exact text is 301 digits with no decimal point.
    EXPECT_EQ(TVariant(1e300).AsDecimalText().size(), 301u);
}

TEST(Variant, DecimalColumnValuesThatAreNoNumbers)
{
    // A decimal column may hold NaN and infinities; they order as the server orders them and
    // convert to no integer or exact decimal. The values are made as the readers make them
    // from the server's text.
    const auto serverDecimal = [](std::string_view text) {
        TVariant v;
        v.AssignText(TVarType::Decimal, text);
        return v;
    };
    const TVariant nan = serverDecimal("NaN");
    const TVariant inf = serverDecimal("Infinity");
    const TVariant minusInf = serverDecimal("-Infinity");
    const std::vector<TVariant> ascending{minusInf, TVariant::FromDecimal("-12345678901234567890.5"), TVariant(-3),
                                          TVariant::FromDecimal("0.5"), TVariant::FromDecimal("99999999999999999999"),
                                          inf, nan};
    for (std::size_t i = 0; i < ascending.size(); ++i)
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(ascending[i].AsString() + " vs " + ascending[j].AsString());
            // The expected sign comes from the positions in the list: minus infinity sorts first,
            // then the finite values, then infinity, and NaN sorts last but still equals itself.
            const int expected = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(CompareVariants(ascending[i], ascending[j]), expected);
        }
    EXPECT_EQ(CompareVariants(nan, serverDecimal("NaN")), 0);
    EXPECT_THROW(nan.AsInt64(), rtl::EConvertError);
    EXPECT_THROW(inf.AsInt64(), rtl::EConvertError);
    // NaN has no exact decimal text, yet AsString and AsFloat still give NaN.
    EXPECT_THROW(nan.AsDecimalText(), rtl::EConvertError);
    EXPECT_EQ(nan.AsString(), "NaN");
    EXPECT_TRUE(std::isnan(nan.AsFloat()));
    EXPECT_EQ(minusInf.AsFloat(), -std::numeric_limits<double>::infinity());
}

// Cells of an SQLite file that hold what their declared type does not quite say, read the
// three ways a link reads one (SQLite's own library, the driver's bound columns, the driver's
// values one at a time): a time alone with AM or PM in a timestamp is that time today, a text
// that is no valid date is shown as the text it is (never an empty cell, never a failed query),
// a bit is true for any number but zero, and a file that is no database says so when its
// tables are listed.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/db/Recordset.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Formatting.h"

using namespace db;

namespace {

struct TReading {
    const char* name;
    const char* odbcEnd;
    bool bound;
};

void PrintTo(const TReading& reading, std::ostream* out) { *out << reading.name; }

const TReading kReadings[] = {{"Library", "", true}, {"DriverBound", ";DirectRead=0", true},
                              {"DriverPerValue", ";DirectRead=0", false}};

class SqliteCells : public ::testing::TestWithParam<TReading> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetBoundFetchAllowed(GetParam().bound);
    }
    void TearDown() override { SetBoundFetchAllowed(true); }

    std::unique_ptr<TADOConnection> Connect(const std::string& file)
    {
        auto c = std::make_unique<TADOConnection>(nullptr);
        c->SetLoginPrompt(false);
        c->SetConnectionString(MakeOdbcInitString("DRIVER=SQLite3;Database=" + file + GetParam().odbcEnd));
        c->Open();
        return c;
    }
    std::string File(const char* name) const { return dir_.path().toStdString() + "/" + name; }

    QTemporaryDir dir_;
};

std::string Today(const char* time)
{
    return rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()) + " " + time;
}

}  // namespace

TEST_P(SqliteCells, DatesAndTimesShowWhatTheCellHolds)
{
    const std::string file = File("cells.db");
    rtl::WriteStringToFile(file, "");
    const auto c = Connect(file);
    c->Execute("CREATE TABLE cells (k INTEGER PRIMARY KEY, dt DATETIME, ts TIMESTAMP, d DATE, tm TIME, v VARCHAR(10))");
    struct TRow {
        const char* value;  // SQL, the same in every column
        // Shown as yyyy-mm-dd hh:nn:ss, yyyy-mm-dd and hh:nn:ss, or the text the cell holds.
        std::string datetime, date, time;
    };
    const std::vector<TRow> rows{
        {"'3:00 PM'", Today("15:00:00"), "3:00 PM", "15:00:00"},
        {"'9:05 AM'", Today("09:05:00"), "9:05 AM", "09:05:00"},
        {"'12:00 AM'", Today("00:00:00"), "12:00 AM", "00:00:00"},
        {"'12/25'", "12/25", "12/25", "12/25"},
        {"'no date'", "no date", "no date", "no date"},
        {"''", "", "", ""},
        // A time column's reading is the driver's lenient one, which takes the last number for the hour.
        {"'2024-13-01'", "2024-13-01", "2024-13-01", "01:00:00"},
        {"'2024-03-01 10:11:12'", "2024-03-01 10:11:12", "2024-03-01", "10:11:12"},
        {"'12/25/2024'", "2024-12-25 00:00:00", "2024-12-25", "12/25/2024"},
        {"x'00ff'", "X'00FF'", "X'00FF'", "X'00FF'"},
        {"NULL", "(null)", "(null)", "(null)"},
    };
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::string v = rows[k].value;
        c->Execute("INSERT INTO cells VALUES (" + std::to_string(k) + ", " + v + ", " + v + ", " + v + ", " + v + ", 'x')");
    }
    TADOQuery q(nullptr);
    q.SetConnection(c.get());
    q.SQL()->SetText("SELECT dt, ts, d, tm, v FROM cells ORDER BY k");
    ASSERT_NO_THROW(q.Open());
    const auto shown = [&](int column, const char* format) {
        TField* f = q.Fields()[column];
        if (f->IsNull()) return std::string("(null)");
        // A date that is a text shows that text, in the pages (TDisplayTexts) as in the field.
        if (f->Value().Type() == TVarType::String) {
            EXPECT_EQ(TDisplayTexts(*f).Text(), f->AsString());
            EXPECT_EQ(f->DisplayText(), f->AsString());
            return f->AsString();
        }
        return rtl::FormatDateTime(format, f->AsDateTime());
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.value);
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(shown(0, "yyyy-mm-dd hh:nn:ss"), row.datetime);
        EXPECT_EQ(shown(1, "yyyy-mm-dd hh:nn:ss"), row.datetime);
        EXPECT_EQ(shown(2, "yyyy-mm-dd"), row.date);
        EXPECT_EQ(shown(3, "hh:nn:ss"), row.time);
        EXPECT_EQ(q.Fields()[4]->AsString(), "x");  // the cells after a text date are where they were
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

TEST_P(SqliteCells, ABitIsTrueForAnyNumberButZero)
{
    const std::string file = File("bits.db");
    rtl::WriteStringToFile(file, "");
    const auto c = Connect(file);
    c->Execute("CREATE TABLE bits (k INTEGER PRIMARY KEY, b BOOLEAN, bt BIT)");
    const std::vector<std::pair<std::string, std::string>> rows{
        {"-1", "True"},    {"'-1'", "True"},  {"1", "True"},      {"2", "True"},     {"0", "False"},
        {"'0'", "False"},  {"0.5", "True"},   {"-0.0", "False"},  {"' 1'", "True"},  {"'true'", "True"},
        {"'Yes'", "True"}, {"'no'", "False"}, {"'false'", "False"}, {"''", "False"}, {"NULL", ""}};
    for (std::size_t k = 0; k < rows.size(); ++k)
        c->Execute("INSERT INTO bits VALUES (" + std::to_string(k) + ", " + rows[k].first + ", " + rows[k].first + ")");
    // Alone (the driver's rows a block at a time) and beside a text.
    for (const char* sql : {"SELECT b, bt FROM bits ORDER BY k", "SELECT b, bt, 'x' AS t FROM bits ORDER BY k"}) {
        TADOQuery q(nullptr);
        q.SetConnection(c.get());
        q.SQL()->SetText(sql);
        q.Open();
        for (const auto& [value, shown] : rows) {
            SCOPED_TRACE(std::string(sql) + " -- " + value);
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.Fields()[0]->DisplayText(), shown);
            EXPECT_EQ(q.Fields()[1]->DisplayText(), shown);
            q.Next();
        }
    }
}

TEST_P(SqliteCells, TheTablesOfAFileThatIsNoDatabaseSaySo)
{
    const std::string file = File("letter.txt");
    rtl::WriteStringToFile(file, std::string(4096, 'x'));
    const auto c = Connect(file);
    TADODataSet ds(nullptr);
    try {
        c->OpenSchema(siTables, {}, &ds);
        ADD_FAILURE() << "listed " << ds.RecordCount() << " tables";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "[SQLite]file is not a database (26)");
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, SqliteCells, ::testing::ValuesIn(kReadings),
                         [](const ::testing::TestParamInfo<TReading>& info) { return std::string(info.param.name); });

// Exports of a table of mixed types (integers, decimals, floats, dates and times, Booleans,
// nulls, quotes, line breaks, non-ASCII text, values that look like formulas) read back the way
// their users read them: by a sheet program (ssconvert, of gnumeric) and by Python (its csv
// module; tests/grid/export_reader.py for fixed-width text, SYLK taken as UTF-8 and HTML).

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/GridExport.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipbrd.h"
#include "tests/grid/ExportReaderSupport.h"
#include "tests/grid/GridTestSupport.h"
#include "tests/support/Requires.h"

namespace {

using namespace grid;
using namespace gkshared;
using namespace exportread;
using db::TVariant;
using Options = TgkExportSaveOptions;

// The table's display texts as the grid shows them (UsEnglish dates), titles first; the
// texts that start like a formula in the two text columns, NAME and NOTE, get the guard's
// apostrophe wherever a sheet reads text.
const std::vector<std::string> kTitles{"ID", "NAME", "PRICE", "AMOUNT", "WHEN", "DAY", "OK", "NOTE"};
const std::vector<std::vector<std::string>> kTexts{
    {"1", "a,b", "12.50", "-5.5", "3/14/2026 9:26:53 AM", "3/14/2026", "True", "say \"hi\""},
    {"-2147483647", "x\r\ny", "-1234567.891", "1234.5", "12/31/2026 11:59:59 PM", "12/31/2026", "False", "p\nq;r"},
    {"3", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC", "0.75", "0.25", "1/2/2026 7:05:00 AM", "1/2/2026", "True",
     "=1+1"},
    {"4", "-5", "7", "1000000", "7/4/2026 12:00:00 PM", "7/4/2026", "False", "a\tb"},
    {"", "", "", "", "", "", "", ""},
    {"6", "Ein sehr langer Name", "99.99", "-0.001", "2/28/2026 6:30:15 PM", "2/28/2026", "True", "@SUM(A1)"},
};
std::string Guarded(std::size_t column, const std::string& text)
{
    const bool textColumn = kTitles[column] == "NAME" || kTitles[column] == "NOTE";
    return textColumn && (text == "-5" || text == "=1+1" || text == "@SUM(A1)") ? "'" + text : text;
}
std::string OneLine(const std::string& text, const char* with)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' || text[i] == '\r' ? std::string(with) : std::string(1, text[i]);
    }
    return out;
}

class ExportReaders : public gridtest::TGridFixture<TgkDBGrid> {
public:
    void SetUp() override
    {
        TGridFixture::SetUp();
        saved = rtl::FormatSettings();
        rtl::FormatSettings() = rtl::TFormatSettings::UsEnglish();
        char folder[] = "/tmp/gw-export-read-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        dir = folder;
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger},  {"NAME", db::ftString, 12},    {"PRICE", db::ftBCD},
                       {"AMOUNT", db::ftFloat}, {"WHEN", db::ftDateTime},     {"DAY", db::ftDate},
                       {"OK", db::ftBoolean},   {"NOTE", db::ftString, 10}};
        const auto when = [](int y, int m, int d, int h, int n, int s) {
            return TVariant::FromDateTime(rtl::EncodeDateTime(y, m, d, h, n, s, 0));
        };
        const auto day = [](int y, int m, int d) { return TVariant::FromDateTime(rtl::EncodeDate(y, m, d)); };
        ds->AddRow({TVariant(1), TVariant("a,b"), TVariant::FromDecimal("12.50"), TVariant(-5.5),
                    when(2026, 3, 14, 9, 26, 53), day(2026, 3, 14), TVariant(true), TVariant("say \"hi\"")});
        ds->AddRow({TVariant(-2147483647), TVariant("x\r\ny"), TVariant::FromDecimal("-1234567.891"), TVariant(1234.5),
                    when(2026, 12, 31, 23, 59, 59), day(2026, 12, 31), TVariant(false), TVariant("p\nq;r")});
        ds->AddRow({TVariant(3), TVariant(kTexts[2][1]), TVariant::FromDecimal("0.75"), TVariant(0.25),
                    when(2026, 1, 2, 7, 5, 0), day(2026, 1, 2), TVariant(true), TVariant("=1+1")});
        ds->AddRow({TVariant(4), TVariant("-5"), TVariant::FromDecimal("7"), TVariant(1000000.0),
                    when(2026, 7, 4, 12, 0, 0), day(2026, 7, 4), TVariant(false), TVariant("a\tb")});
        ds->AddRow(std::vector<TVariant>(8));
        ds->AddRow({TVariant(6), TVariant("Ein sehr langer Name"), TVariant::FromDecimal("99.99"), TVariant(-0.001),
                    when(2026, 2, 28, 18, 30, 15), day(2026, 2, 28), TVariant(true), TVariant("@SUM(A1)")});
        source->SetDataSet(ds.get());
        ShowAndOpen();
        options().SetTitleName("Orders");
    }
    void TearDown() override
    {
        TGridFixture::TearDown();
        rtl::FormatSettings() = saved;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    TgkExportOptions& options() { return *grid->ExportOptions(); }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Exports into `file` (from the clipboard's "HTML Format" when `clipboard`).
    void Export(const std::string& file, TgkGridExportType type, Options set, const std::string& delimiter,
                bool clipboard = false)
    {
        options().SetFileName(Path(file));
        options().SetExportType(type);
        options().SetOptions(clipboard ? set | Options{esoClipboard} : set);
        options().SetDelimiter(delimiter);
        options().Save();
        if (clipboard) {
            const auto html = ui::Clipboard().GetData(ui::RegisterClipboardFormat("HTML Format"));
            ASSERT_TRUE(html.has_value());
            rtl::SaveFileAtomically(Path(file), *html);
        }
    }
    std::string Read(const std::vector<std::string>& jobs) { return exportread::Read(dir, jobs); }

    std::string dir;
    rtl::TFormatSettings saved;
};

const Options kDefault = kDefaultExportSaveOptions;

// The titles and rows, each cell given by `cell` (column, display text).
TTable Table(const std::function<TCell(std::size_t, const std::string&)>& cell)
{
    TTable table;
    TRow titles(kTitles.begin(), kTitles.end());
    table.push_back(titles);
    for (const auto& texts : kTexts) {
        TRow row;
        for (std::size_t c = 0; c < texts.size(); ++c) row.push_back(cell(c, texts[c]));
        table.push_back(row);
    }
    return table;
}

// Every format read back by Python as it is written: the values whole, the fixed-width
// columns straight, line breaks where the format keeps them, SYLK's text as UTF-8.
TEST_F(ExportReaders, PythonReadsEveryValueOfEveryFormat)
{
    // Delimited text keeps each value as it is, its line breaks too.
    const TTable delimited = Table([](std::size_t c, const std::string& t) { return TCell(Guarded(c, t)); });
    // Fixed-width text has one line per record: a line break in a value is a blank.
    const TTable fixed = Table([](std::size_t c, const std::string& t) { return TCell(OneLine(Guarded(c, t), " ")); });
    TTable numbered = fixed;
    numbered[0].insert(numbered[0].begin(), "#");
    for (std::size_t r = 1; r < numbered.size(); ++r) numbered[r].insert(numbered[r].begin(), std::to_string(r));
    // SYLK: integers (the record numbers too) are numbers, every other value quoted text on
    // one line; a quoted cell is never a formula, so no guard; row 2 stays free below the
    // titles.
    TTable sylk = Table([](std::size_t c, const std::string& t) {
        return c == 0 && !t.empty() ? TCell::Number(t) : TCell(OneLine(t, " "));
    });
    sylk[0].insert(sylk[0].begin(), "#");
    for (std::size_t r = 1; r < sylk.size(); ++r) sylk[r].insert(sylk[r].begin(), TCell::Number(std::to_string(r)));
    sylk.insert(sylk.begin() + 1, TRow(kTitles.size() + 1, ""));
    // HTML: line breaks are character references, an empty cell "&nbsp", which reads as a
    // no-break space; the page's title heads the table.
    TTable page = Table([](std::size_t c, const std::string& t) {
        return TCell(t.empty() ? std::string("\xC2\xA0") : OneLine(Guarded(c, t), "\n"));
    });
    page.insert(page.begin(), TRow{"Orders"});

    struct Case {
        const char* file;
        TgkGridExportType type;
        Options options;
        const char* delimiter;
        bool clipboard;
        const char* format;   // of the reader
        const char* members;  // further members of the reader's job
        const TTable& expected;
    };
    const Case cases[] = {
        {"comma.csv", gkgetTxt, kDefault, ",", false, "csv", R"(, "delimiter": ",")", delimited},
        {"tab.txt", gkgetTxt, {esoShowHeader}, "\t", false, "csv", R"(, "delimiter": "\t")", delimited},
        {"fixed.txt", gkgetTxt, kDefault, "", false, "fixed", R"(, "quoted": true)", fixed},
        {"numbered.txt", gkgetTxt, {esoShowHeader, esoShowRecordNo}, "", false, "fixed", "", numbered},
        {"sheet.slk", gkgetSYLK, {esoShowHeader, esoShowRecordNo}, ",", false, "sylk", "", sylk},
        {"page.html", gkgetHTML, kDefault, ",", false, "html", "", page},
        {"clipboard.html", gkgetHTML, kDefault, ",", true, "html", "", page},
    };
    std::vector<std::string> jobs;
    for (const Case& c : cases) {
        Export(c.file, c.type, c.options, c.delimiter, c.clipboard);
        jobs.push_back(Job(c.format, Path(c.file), c.members, &c.expected));
    }
    EXPECT_EQ(Read(jobs), "");
}

// The sheet program reads the numbers, dates and Booleans as values (it writes them back in
// its own way: 12.50 as 12.5, dates year first), the texts whole and none as a formula.
TEST_F(ExportReaders, ASheetProgramReadsTheValues)
{
    if (!HaveSheetProgram()) GW_MISSING(gwtest::kTestPackage, "ssconvert (gnumeric) is a test package of scripts/gw");
    const TTable delimited{
        {"ID", "NAME", "PRICE", "AMOUNT", "WHEN", "DAY", "OK", "NOTE"},
        {"1", "a,b", "12.5", "-5.5", "2026/03/14 09:26:53", "2026/03/14", "TRUE", "say \"hi\""},
        {"-2147483647", "x\r\ny", "-1234567.891", "1234.5", "2026/12/31 23:59:59", "2026/12/31", "FALSE", "p\nq;r"},
        {"3", kTexts[2][1], "0.75", "0.25", "2026/01/02 07:05:00", "2026/01/02", "TRUE", "=1+1"},
        {"4", "-5", "7", "1000000", "2026/07/04 12:00:00", "2026/07/04", "FALSE", "a\tb"},
        {"", "", "", "", "", "", "", ""},
        {"6", "Ein sehr langer Name", "99.99", "-0.001", "2026/02/28 18:30:15", "2026/02/28", "TRUE", "@SUM(A1)"},
    };
    // The sheet program keeps a value's lines, as LF, and takes "&nbsp" (the empty cell,
    // written without its semicolon, which browsers and HTML5 parsers accept) as that text:
    // those cells are the Python reader's to check.
    TTable page = delimited;
    page.insert(page.begin(), TRow{"Orders", "", "", "", "", "", "", ""});
    page[3][1] = "x\ny";
    page[6] = TRow(kTitles.size(), TCell::Unchecked());
    // SYLK: only integers are numbers; the rest is text as the grid shows it, on one line.
    // The sheet program reads every SYLK file as ISO-8859-1, so it garbles the UTF-8 of the
    // non-ASCII text: that cell is the Python reader's (which takes the file as UTF-8) to check.
    TTable sylk = Table([](std::size_t, const std::string& t) { return TCell(OneLine(t, " ")); });
    sylk[0].insert(sylk[0].begin(), "#");
    for (std::size_t r = 1; r < sylk.size(); ++r) sylk[r].insert(sylk[r].begin(), std::to_string(r));
    sylk.insert(sylk.begin() + 1, TRow(kTitles.size() + 1, ""));
    sylk[4][2] = TCell::Unchecked();

    struct Case {
        const char* file;
        TgkGridExportType type;
        Options options;
        const char* delimiter;
        bool clipboard;
        const TTable& expected;
    };
    // Fixed-width text is not here: the sheet program has no reader for it (its text reader
    // only splits at separators); NoCellASpreadsheetReadsIsAFormula has it read the fields.
    const Case cases[] = {
        {"comma.csv", gkgetTxt, kDefault, ",", false, delimited},
        {"tab.txt", gkgetTxt, {esoShowHeader}, "\t", false, delimited},
        {"sheet.slk", gkgetSYLK, {esoShowHeader, esoShowRecordNo}, ",", false, sylk},
        {"page.html", gkgetHTML, kDefault, ",", false, page},
        {"clipboard.html", gkgetHTML, kDefault, ",", true, page},
    };
    std::vector<std::string> jobs;
    for (const Case& c : cases) {
        Export(c.file, c.type, c.options, c.delimiter, c.clipboard);
        const std::string sheet = Path(std::string(c.file) + ".sheet.csv");
        EXPECT_EQ(Sheet(Path(c.file), sheet), 0) << c.file;
        jobs.push_back(Job("csv", sheet, "", &c.expected));
    }
    EXPECT_EQ(Read(jobs), "");
}

// A record whose values hold line breaks is one row wherever the HTML export is opened, its
// lines kept: in LibreOffice Calc as it detects the file itself (no filter named, as a user
// opens it), in gnumeric and in Chromium. A sheet that started a row at every line would put
// each later record in the wrong row.
TEST_F(ExportReaders, ARecordIsOneRowWhereverTheHtmlOpens)
{
    if (!HaveSheetProgram()) GW_MISSING(gwtest::kTestPackage, "ssconvert (gnumeric) is a test package of scripts/gw");
    if (Shell("command -v soffice >/dev/null 2>&1") != 0)
        GW_MISSING(gwtest::kTestPackage, "soffice (libreoffice-calc-nogui) is a test package of scripts/gw");
    Export("page.html", gkgetHTML, kDefault, ",");
    Export("clipboard.html", gkgetHTML, kDefault, ",", true);
    // The texts whose lines matter and the record numbers are checked; the sheets write the
    // other values in their own ways (ASheetProgramReadsTheValues has those), and the empty
    // record is a no-break space or nothing.
    TTable rows = Table([](std::size_t c, const std::string& t) {
        const bool checked = kTitles[c] == "ID" || kTitles[c] == "NAME" || kTitles[c] == "NOTE";
        return checked && !t.empty() && Guarded(c, t) == t && t.find('\t') == std::string::npos
                   ? TCell(OneLine(t, "\n"))
                   : TCell::Unchecked();
    });
    rows.insert(rows.begin(), TRow{"Orders"});
    TTable sheet = rows;
    sheet[0] = TRow(kTitles.size(), TCell::Unchecked());
    sheet[0][0] = "Orders";
    // LibreOffice: both files handed to Calc with no import filter named; what it read is
    // written as UTF-8 CSV.
    const std::string command = "cd '" + dir + "' && timeout 300 soffice '-env:UserInstallation=file://" + dir +
                                "/profile' --headless --calc --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' "
                                "--outdir '" + dir + "/calc' page.html clipboard.html >/dev/null 2>&1";
    EXPECT_EQ(Shell(command), 0);
    std::vector<std::string> jobs;
    for (const std::string file : {"page", "clipboard"}) {
        jobs.push_back(Job("csv", Path("calc/" + file + ".csv"), "", &sheet));
        EXPECT_EQ(Sheet(Path(file + ".html"), Path(file + ".gnumeric.csv")), 0) << file;
        jobs.push_back(Job("csv", Path(file + ".gnumeric.csv"), "", &sheet));
    }
#ifdef GW_PAGE_CHECK
    EXPECT_EQ(Shell("QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 '" GW_PAGE_CHECK "' '" + Path("page.html") +
                    "' >'" + Path("page.browser.json") + "'"),
              0);
    jobs.push_back(Job("browser", Path("page.browser.json"), "", &rows));
#endif
    EXPECT_EQ(Read(jobs), "");
}

// Widths the column list gives are the least a column takes, the titles always fit, and a
// value never is cut: a longer text or number widens its column (a text cut short or a number
// shown as "#" would read as another value); the columns stay straight. A width of 0 gives
// nothing.
TEST_F(ExportReaders, ColumnListWidthsPadAndNeverCut)
{
    grid->Selected()->SetText("ID\t0\tID\nNAME\t6\tName\nAMOUNT\t4\tAmount\nWHEN\t30\tWhen\nNOTE\t7\tNote\n");
    grid->ApplySelected();
    const TTable quoted{
        {"ID", "Name", "Amount", "When", "Note"},
        {"1", "a,b", "-5.5", kTexts[0][4], "say \"hi\""},
        {"-2147483647", "x y", "1234.5", kTexts[1][4], "p q;r"},
        {"3", kTexts[2][1], "0.25", kTexts[2][4], "'=1+1"},
        {"4", "'-5", "1000000", kTexts[3][4], "a\tb"},
        {"", "", "", "", ""},
        {"6", "Ein sehr langer Name", "-0.001", kTexts[5][4], "'@SUM(A1)"},
    };
    std::vector<std::string> jobs;
    Export("quoted.txt", gkgetTxt, kDefault, "");
    jobs.push_back(Job("fixed", Path("quoted.txt"), R"(, "quoted": true)", &quoted));
    Export("plain.txt", gkgetTxt, {esoShowHeader}, "");
    jobs.push_back(Job("fixed", Path("plain.txt"), "", &quoted));
    EXPECT_EQ(Read(jobs), "");
    // The fixed widths themselves: ID measured, Name, Amount and Note the widest value's, When
    // the list's (with the quotes), padded with blanks.
    const std::string text = rtl::ReadFileToString(Path("quoted.txt"));
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "\"ID\"          \"Name\"                 \"Amount\"  \"When\"                           \"Note\"      ");
}

// ---- Values a sheet would take for formulas, read by the sheet programs themselves ------------

// A value guarded on every line, behind any white space a sheet skips (VT, FF, no-break space,
// ideographic space, em space), in the titles too: LibreOffice Calc and gnumeric read the
// HTML (file and clipboard), TAB and fixed-width exports with no cell a formula, and the number
// columns keep their numbers, whatever the rows beside them hold.
class SheetPrograms : public gridtest::TGridFixture<TgkDBGrid> {
public:
    void SetUp() override
    {
        TGridFixture::SetUp();
        saved = rtl::FormatSettings();
        rtl::FormatSettings() = rtl::TFormatSettings::UsEnglish();
        char folder[] = "/tmp/gw-sheets-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        dir = folder;
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"NOTE", db::ftString, 20}, {"ID", db::ftInteger}, {"AMOUNT", db::ftFloat}};
        for (std::size_t i = 0; i < kNotes.size(); ++i)
            ds->AddRow({TVariant(kNotes[i]), TVariant(static_cast<int>(i) + 1), TVariant(12.5 + static_cast<double>(i))});
        source->SetDataSet(ds.get());
        ShowAndOpen();
        // Titles that would start formulas too.
        grid->Selected()->SetText("NOTE\t20\t\x0c=1+2\nID\t6\t\xC2\xA0+ID\nAMOUNT\t10\t@AMOUNT\n");
        grid->ApplySelected();
    }
    void TearDown() override
    {
        TGridFixture::TearDown();
        rtl::FormatSettings() = saved;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void Export(const std::string& file, TgkGridExportType type, Options set, const std::string& delimiter,
                bool clipboard = false)
    {
        TgkExportOptions& o = *grid->ExportOptions();
        o.SetFileName(Path(file));
        o.SetExportType(type);
        o.SetOptions(clipboard ? set | Options{esoClipboard} : set);
        o.SetDelimiter(delimiter);
        o.Save();
        if (clipboard) {
            const auto html = ui::Clipboard().GetData(ui::RegisterClipboardFormat("HTML Format"));
            ASSERT_TRUE(html.has_value());
            rtl::SaveFileAtomically(Path(file), *html);
        }
    }
    // LibreOffice Calc converting `file` into `out` (xlsx), as it opens it; `filter` names its
    // import filter and options where its detection would read a TAB file as one column.
    bool Calc(const std::string& file, const std::string& out, const std::string& filter = "")
    {
        const std::string outDir = Path("calc-" + out);
        const std::string command = "cd '" + dir + "' && timeout 300 soffice '-env:UserInstallation=file://" + dir +
                                    "/profile' --headless --calc" +
                                    (filter.empty() ? std::string() : " '--infilter=" + filter + "'") +
                                    " --convert-to xlsx --outdir '" + outDir + "' '" + file + "' >/dev/null 2>&1";
        if (Shell(command) != 0) return false;
        const std::string made = outDir + "/" + std::filesystem::path(file).stem().string() + ".xlsx";
        std::error_code ec;
        std::filesystem::rename(made, Path(out), ec);
        return !ec;
    }
    // gnumeric's ssconvert converting `file` into `out` (xlsx); text files through its CSV/TSV
    // reader (its guess refuses a text holding control characters).
    bool Gnumeric(const std::string& file, const std::string& out, bool text)
    {
        return Shell(std::string("LC_ALL=C.UTF-8 ssconvert ") + (text ? "--import-type=Gnumeric_stf:stf_csvtab " : "") +
                     "'" + Path(file) + "' '" + Path(out) + "' >/dev/null 2>&1") == 0;
    }

    static const std::vector<std::string> kNotes;
    std::string dir;
    rtl::TFormatSettings saved;
};

const std::vector<std::string> SheetPrograms::kNotes = {
    "ok\n=3+3",
    "\x0b=1+1",
    "\x0c=1+1",
    "\xC2\xA0=2+2",
    "\xE3\x80\x80@SUM(1)",
    "\xE2\x80\x83-4",
    "two\r\n \x0c+5",
    "plain",
};

TEST_F(SheetPrograms, NoCellIsAFormulaAndNumbersStayNumbers)
{
    if (!HaveSheetProgram()) GW_MISSING(gwtest::kTestPackage, "ssconvert (gnumeric) is a test package of scripts/gw");
    if (Shell("command -v soffice >/dev/null 2>&1") != 0)
        GW_MISSING(gwtest::kTestPackage, "soffice (libreoffice-calc-nogui) is a test package of scripts/gw");
    const Options header{esoShowHeader};
    Export("page.html", gkgetHTML, header, ",");
    Export("clipboard.html", gkgetHTML, header, ",", true);
    Export("tab.txt", gkgetTxt, header, "\t");
    Export("fixed.txt", gkgetTxt, header, "");
    Export("quoted.txt", gkgetTxt, kDefault, "");
    const std::string numbers = R"(, "numbers": {"columns": [2, 3], "count": 8})";
    const std::string tab = "Text - txt - csv (StarCalc):9,34,76,1";
    struct Case {
        const char* out;
        bool made;
        std::string members;  // what the reader checks besides formulas
    };
    const Case cases[] = {
        {"page.calc.xlsx", Calc("page.html", "page.calc.xlsx"), numbers},
        {"clipboard.calc.xlsx", Calc("clipboard.html", "clipboard.calc.xlsx"), numbers},
        {"tab.calc.xlsx", Calc("tab.txt", "tab.calc.xlsx", tab), numbers},
        // As detected: one cell a line.
        {"tab-lines.calc.xlsx", Calc("tab.txt", "tab-lines.calc.xlsx"), ""},
        {"fixed.calc.xlsx", Calc("fixed.txt", "fixed.calc.xlsx"), ""},
        {"quoted.calc.xlsx", Calc("quoted.txt", "quoted.calc.xlsx"), ""},
        {"page.gnumeric.xlsx", Gnumeric("page.html", "page.gnumeric.xlsx", false), numbers},
        {"clipboard.gnumeric.xlsx", Gnumeric("clipboard.html", "clipboard.gnumeric.xlsx", false), numbers},
        {"tab.gnumeric.xlsx", Gnumeric("tab.txt", "tab.gnumeric.xlsx", true), numbers},
        {"fixed.gnumeric.xlsx", Gnumeric("fixed.txt", "fixed.gnumeric.xlsx", true), ""},
        {"quoted.gnumeric.xlsx", Gnumeric("quoted.txt", "quoted.gnumeric.xlsx", true), ""},
    };
    std::vector<std::string> jobs;
    for (const Case& c : cases) {
        EXPECT_TRUE(c.made) << c.out;
        if (c.made) jobs.push_back(Job("xlsx", Path(c.out), c.members, nullptr));
    }
    EXPECT_EQ(exportread::Read(dir, jobs), "");
}

}  // namespace

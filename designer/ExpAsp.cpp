/*
 * Checks that the design query is open and that its columns match that query's fields, then writes
 * the ASP page set inside one page-set transaction. The frameset, index, style sheet and data page
 * all share the base name of the chosen file. The split and frames settings decide which of them
 * exist and which path each takes. Field names and the static writer's header row are prepared
 * before the set is opened. The data page's record script is built before that page is created.
 */
#include "designer/ExpAsp.h"

#include "designer/AspScript.h"
#include "designer/ExpStatic.h"
#include "designer/HtmlRows.h"
#include "designer/HtmlText.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "designer/LayoutTemplate.h"
#include "designer/PageLinks.h"
#include "platform/rtl/Colors.h"

namespace designer {

namespace {

// Emits one AspSqlLine per editor line, in order, so the script's SQL variable grows line by line.
void WriteSql(TPageLines& page, const TAspPageSettings& s)
{
    for (const std::string& line : s.sqlLines) page << AspSqlLine(line);
}

std::string ConnectLine(const TAspPageSettings& s)
{
    // The connection string goes inside a VBScript string literal, so it is quoted for the script.
    return "Connect_String=\"" + QuoteForScript(s.connectionString) + "\"";
}

// The pages are UTF-8 files: the server reads the script's literals as UTF-8 only when the
// page says so, else in its own code page.
constexpr const char* kScriptPageDirective = "<%@Language=VBScript CodePage=65001%>";

// The text the script writes is sent as UTF-8 (whatever a session's code page says) and the
// response names that character set: a head's declaration yields to the server's header.
void WriteUtf8Response(TPageLines& page) { page << "Response.CodePage = 65001" << "Response.Charset = \"utf-8\""; }

void WriteAspFrameset(rtl::TFileSetTransaction& set, const TAspPageSettings& s, const std::string& fileName,
                      const std::string& base)
{
    // Only split pages with frames get a frameset; otherwise the chosen file is the index or the
    // data page.
    if (!s.split || !s.frames) return;
    TPageLines page(set, fileName);
    // The frame names leftFrame and mainFrame are what the index links target; the index column is
    // 120 pixels wide.
    page << "<%@Language=VBScript%>" << "<%Option Explicit%>" << "<html>" << "<head>"
         << kUtf8Meta << "<title>" + HtmlEscape(s.title) + "</title>" << "</head>"
         << std::string("<frameset cols=\"120,*\" frameborder=\"") + (s.frameBorder ? "YES" : "NO") +
                "\" bordercolor=\"#000000\">"
         << "<frame name=\"leftFrame\" src=\"" + FileAddress(base + "_index.asp") + "\">"
         << "<frame name=\"mainFrame\" src=\"" + FileAddress(base + "_data.asp") + "\">" << "</frameset>"
         << "<noframes><body bgcolor=\"#FFFFFF\" text=\"#000000\">" << "</body></noframes>" << "</html>";
    page.Close();
}

void WriteAspIndexPage(rtl::TFileSetTransaction& set, const TAspPageSettings& s, const std::string& fileName,
                       const std::string& base)
{
    // An unsplit export has no index: the data page shows every record.
    if (!s.split) return;
    // With frames, the index sits beside the chosen file: "out/report.asp" gives
    // "out/report_index.asp".
    const std::string path = s.frames ? OutputFolder(fileName) + base + "_index.asp" : fileName;
    // The quotes are doubled because the attribute is written from inside a VBScript literal,
    // where "" yields one quote.
    const std::string target = s.frames ? " target=\"\"mainFrame\"\" " : "";
    const std::string data = QuoteForScript(FileAddress(base + "_data.asp"));
    TPageLines page(set, path);
    page << kScriptPageDirective << "<%Option Explicit%>" << "<%";
    WriteUtf8Response(page);
    page << "%>" << "<HTML>" << "<HEAD>" << kUtf8Meta
         << StyleSheetLink(base) << "</HEAD>\r\n<BODY>" << "<%";
    page << "Dim Connect_String" << "Dim Page_Size" << "Dim Page_Count" << "Dim MyConn, RS, SQL" << "Dim i";
    // CursorLocation 3 is ADO's client-side cursor, under which PageSize and PageCount page the
    // result.
    page << ConnectLine(s) << "Set MyConn=Server.CreateObject(\"ADODB.Connection\")"
         << "Set RS=Server.CreateObject(\"ADODB.RecordSet\")" << "MyConn.Open Connect_String" << "RS.CursorLocation = 3"
         << "Page_Size = " + std::to_string(s.RecordsPerPage()) << "RS.PageSize = Page_Size";
    WriteSql(page, s);
    // The index links one entry per page, each with ?Page=i; a result with no pages still gets a
    // single link to page 1.
    page << "RS.Open SQL, MyConn, 3, 1, 1" << "Page_Count = RS.PageCount" << "Response.Write \"<UL>\""
         << "If Page_Count > 0 then" << "  For i=1 to Page_Count"
         << "    Response.Write \"  <LI><a href=\"\"" + data + "?Page=\" &i& \"\"\" " + target + ">" + "Page\" &i& \"</a>\""
         << "  Next" << "else"
         << "  Response.Write \"  <LI><a href=\"\"" + data + "?Page=1\"\" " + target + ">" + "Page1</a>\"" << "End If"
         << "Response.Write \"</UL>\"" << "RS.Close" << "Set RS = Nothing" << "MyConn.Close" << "Set MyConn = Nothing"
         << "%>" << "\r\n</BODY>\r\n</HTML>";
    page.Close();
}

// The data page; `headerRow` is the column-header row of the first report style.
void WriteAspDataPage(rtl::TFileSetTransaction& set, const TAspPageSettings& s, const TAspScriptBuilder& script,
                      const std::string& headerRow, const std::string& fileName, const std::string& base)
{
    // The data page is base + "_data.asp" beside the chosen file when split, else the chosen file
    // itself.
    const std::string path = s.split ? OutputFolder(fileName) + base + "_data.asp" : fileName;
    // Navigation links are built from this base, so split pages point back at the data page.
    const std::string linkBase = s.split ? base + "_data" : base;
    // An unset table or border colour leaves its attribute out altogether.
    const std::string bgAttr = s.tableColor ? " BgColor=\"" + rtl::ColorToHtml(*s.tableColor) + "\"" : "";
    const std::string borderAttr = s.borderColor ? " BorderColor=\"" + rtl::ColorToHtml(*s.borderColor) + "\"" : "";
    // The record script is built first: a bad format entry stops the export before the page
    // is created.
    std::string record;
    // Styles 0 and 1 have fixed row builders. Any higher style expands the layout template per
    // column, from headings and cell contents.
    if (s.style == 0)
        record = script.BuildAspRowStyle1();
    else if (s.style == 1)
        record = script.BuildAspRowStyle2();
    else
        record = script.BuildAspTemplateRow(ExpandLayoutTemplate(s.templateText, script.Columns(),
                                                                 {[&](int i) { return script.HeadingHtml(i); },
                                                                  [&](int i) { return script.BuildAspCellContent(i); }}));

    TPageLines page(set, path);
    // The page is buffered, so nothing reaches the browser before the script has run.
    page << kScriptPageDirective << "<%" << "Option Explicit" << "Response.Buffer = True";
    WriteUtf8Response(page);
    page << "%>" << "<HTML>" << "<HEAD>" << kUtf8Meta << "<Title>" + HtmlEscape(s.title) + "</Title>"
         << StyleSheetLink(base) << "</HEAD>" << "" << "<%";
    page << "Dim MyConn          ' Database connection object" << "Dim RS              ' Recordset object"
         << "Dim Connect_String  ' ADO Connection String" << "Dim SQL             ' SQL Statement"
         << "Dim Page_Size       ' Number of records per page"
         << "Dim StartPage       ' The page that we are starting on"
         << "Dim Current_Page    ' The current page that we are on" << "Dim Page_Count      ' Total pages"
         << "Dim CssClass        ' Style Sheet file" << "Dim CellValue       ' data value"
         << "Dim CellUrl         ' link address built from data" << "Dim intRowCount     ' Total rows" << "Dim i";
    page << "" << AspDataPageFunctions();
    page << ConnectLine(s) << "Set MyConn=Server.CreateObject(\"ADODB.Connection\")"
         << "Set RS=Server.CreateObject(\"ADODB.RecordSet\")" << "MyConn.Open Connect_String" << "RS.CursorLocation = 3";
    if (s.split) {
        // Without a Page parameter the first page is shown; otherwise GwPageNumber reads the
        // parameter.
        page << "If Request(\"Page\") = \"\" Then" << "  Current_Page = 1" << "else"
             << "  Current_Page = GwPageNumber(Request(\"Page\"))" << "end if"
             << "Page_Size = " + std::to_string(s.RecordsPerPage()) << "RS.PageSize = Page_Size";
    }
    // SQL is emptied before WriteSql appends to it.
    page << "SQL = \"\"";
    WriteSql(page, s);
    page << "RS.Open SQL, MyConn, 3, 1, 1";
    if (s.split) {
        // Clamps the requested page into range: Page=9 of 4 pages shows page 4. With no records
        // Current_Page ends at 0, so AbsolutePage is left unset.
        page << "Page_Count = RS.PageCount" << "If Current_Page < 1 Then Current_Page = 1"
             << "If Current_Page > Page_Count Then Current_Page = Page_Count"
             << "If Page_Count > 0 then RS.AbsolutePage = Current_Page";
    }
    page << "%>" << "<BODY>" << rtl::HtmlMarkupCleaned(s.header) << "<A NAME=top></A>"
         << BuildAspNavigationBar(s.headerNavigation, true, linkBase);
    page << "<Table Border=\"" + std::to_string(s.border) + "\" Cellpadding=\"" + std::to_string(s.padding) +
                "\" Cellspacing=\"" + std::to_string(s.spacing) + "\"" + bgAttr + borderAttr + ">";
    // Only style 0 gets the shared header row; the other styles write headings of their own.
    if (s.style == 0) page << headerRow;
    // When split, the loop stops once the recordset leaves the current page, as well as at the
    // end.
    page << "<%" << "intRowCount = 0"
         << (s.split ? "Do While RS.AbsolutePage = Current_Page And Not RS.EOF" : "Do While Not RS.EOF");
    page << record;
    page << "  intRowCount = intRowCount + 1" << "  Rs.MoveNext" << "Loop" << "%>" << "</Table><br>"
         << BuildAspNavigationBar(s.footerNavigation, false, linkBase);
    page << "<%" << "RS.Close" << "Set RS = Nothing" << "MyConn.Close" << "Set MyConn = Nothing" << "%>"
         << "<A NAME=bottom></A>" << rtl::HtmlMarkupCleaned(s.footer) << "</BODY>" << "</HTML>";
    page.Close();
}

}  // namespace

// Each line ends with vbCrLf, so a "--" comment stops at its own line.
std::string AspSqlLine(const std::string& line) { return "SQL = SQL + \"" + QuoteForScript(line) + "\" + vbCrLf"; }

TPageSetReport ExportAspPages(const TAspPageSettings& s, const TColumnModel& columns, db::TDataSet& query,
                              const std::string& fileName, const std::string& layoutStylesDir)
{
    // Pages of a query that did not open would run nobody's SQL: nothing is written.
    if (!query.Active()) throw EPageExport("Can not save pages");
    // A design whose columns differ from the query's fields throws before any file is touched.
    CheckColumnsOfQuery(columns, query);
    std::vector<std::string> fieldNames;
    // Field names are collected in field order, so name i belongs to column i.
    for (int i = 0; i < query.Fields().Count(); ++i) fieldNames.push_back(query.Fields().Fields(i)->FieldName());
    const TAspScriptBuilder script(columns, std::move(fieldNames));
    std::string headerRow;
    // The header row is built once, from the design-time query, and written verbatim into the data
    // page.
    THtmlRowWriter(columns, query).AppendHeaderRow(headerRow);
    return WritePageSet([&](rtl::TFileSetTransaction& set, std::vector<std::string>& warnings) {
        // base is the chosen file's name without folder and extension; the pages sit in its
        // folder.
        const std::string base = OutputBaseName(fileName);
        WriteAspFrameset(set, s, fileName, base);
        WriteAspIndexPage(set, s, fileName, base);
        WriteStyleSheet(set, s, fileName, base);
        WriteAspDataPage(set, s, script, headerRow, fileName, base);
        // Only template styles (above 1) bring images; files that cannot be copied are added to
        // warnings.
        if (s.style > 1) CopyStyleImages(set, layoutStylesDir, s.styleName, s.templateText, fileName, warnings);
        CopyBackgroundImage(set, s.backgroundImage, fileName, warnings);
        // The record count is the design-time query's, not what the server will find when a page
        // is requested.
        return query.RecordCount();
    });
}

}  // namespace designer

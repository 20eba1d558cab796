#include "designer/ExpStatic.h"

#include <chrono>
#include <filesystem>
#include <limits>

#include "designer/ColumnModel.h"
#include "designer/HtmlRows.h"
#include "designer/HtmlText.h"
#include "designer/LayoutTemplate.h"
#include "designer/PageLinks.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/db/ForwardQuery.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"

namespace designer {

namespace fs = std::filesystem;

std::string OutputFolder(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string OutputBaseName(const std::string& fileName) { return fs::path(fileName).stem().string(); }

int GetPageCount(int records, int recordsPerPage)
{
    if (records < 1) return 1;
    const int per = std::max(recordsPerPage, 1);
    return (records + per - 1) / per;
}

namespace {

std::string C(const TPageSettings& s, int n) { return rtl::ColorToHtml(s.colors.Color(n)); }

std::string FontLines(const TPageSettings& s)
{
    const std::string family = CssFontFamily(s.fontName);
    return "       font-family: " + (family.empty() ? std::string("Arial") : family) + ";\r\n" +
           "       font-size: " + s.fontSize + "pt;\r\n";
}

}  // namespace

std::string BuildStyleSheet(const TPageSettings& s)
{
    std::string css = "BODY { background: " + C(s, pcPageBackground) + "; color: " + C(s, pcText) + ";\r\n" + FontLines(s);
    // The picture is copied beside the style sheet under its own name, whatever that holds.
    if (!s.backgroundImage.empty())
        css += "background-image: url(" + CssString(FileAddress(fs::path(s.backgroundImage).filename().string())) + ");\r\n";
    css += "}\r\n";
    css += "A:link { color: " + C(s, pcLink) + "; }\r\n";
    css += "A:visited { color: " + C(s, pcVisitedLink) + "; }\r\n";
    css += "A:active { color: " + C(s, pcActiveLink) + "; }\r\n";
    css += ".ThRows { background-color: " + C(s, pcHeaderBackground) + "; color: " + C(s, pcHeaderText) + ";\r\n";
    css += "          font-weight: bold; text-align: center;\r\n" + FontLines(s) + "}\r\n";
    css += ".TrRows { background-color: " + C(s, pcOddRowBackground) + "; color: " + C(s, pcDataText) + ";\r\n";
    css += FontLines(s) + "}\r\n";
    css += ".TrOdd  { background-color: " + C(s, pcRowBackground) + "; color: " + C(s, pcDataText) + ";\r\n";
    css += FontLines(s) + "}";
    return css;
}

void WriteFrameset(rtl::TFileSetTransaction& set, const TPageSettings& s, const std::string& fileName, const std::string& base)
{
    if (!s.split || !s.frames) return;
    TPageLines page(set, fileName);
    page << "<html>" << "<head>" << kUtf8Meta << "<title>" + HtmlEscape(s.title) + "</title>" << "</head>"
         << std::string("<frameset cols=\"120,*\" frameborder=\"") + (s.frameBorder ? "YES" : "NO") +
                "\" bordercolor=\"#000000\">"
         << "<frame name=\"leftFrame\" src=\"" + FileAddress(base + "_index.html") + "\">"
         << "<frame name=\"mainFrame\" src=\"" + FileAddress(base + "01.html") + "\">" << "</frameset>"
         << "<noframes><body bgcolor=\"#FFFFFF\" text=\"#000000\">" << "</body></noframes>" << "</html>";
    page.Close();
}

void WriteIndexPage(rtl::TFileSetTransaction& set, const TPageSettings& s, int pageCount, const std::string& fileName,
                    const std::string& base, const TPartialIndex& partial)
{
    if (!s.split) return;
    const std::string path = s.frames ? OutputFolder(fileName) + base + "_index.html" : fileName;
    const std::string target = s.frames ? " target=\"mainFrame\" " : "";
    TPageLines page(set, path);
    page << "<HTML>" << "<HEAD>" << kUtf8Meta << StyleSheetLink(base);
    if (partial.reloadSeconds > 0)
        page << "<meta http-equiv=\"refresh\" content=\"" + std::to_string(partial.reloadSeconds) + "\">";
    page << "</HEAD>\r\n<BODY>";
    if (!partial.note.empty()) page << "<P>" + HtmlEscape(partial.note) + "</P>";
    page << "<UL>";
    const int named = partial.named < 0 ? pageCount : std::min(partial.named, pageCount);
    for (int p = 1; p <= named; ++p)
        page << "<LI><a href=\"" + FileAddress(base + PageNumberText(p) + ".html") + "\"" + target + ">Page" +
                    std::to_string(p) + "</a>";
    page << "</UL>\r\n</BODY>\r\n</HTML>";
    page.Close();
}

void WriteStyleSheet(rtl::TFileSetTransaction& set, const TPageSettings& s, const std::string& fileName, const std::string& base)
{
    TPageLines page(set, OutputFolder(fileName) + base + ".css");
    page << BuildStyleSheet(s);
    page.Close();
}

void CheckColumnsOfQuery(const TColumnModel& columns, const db::TDataSet& query)
{
    const std::string difference = columns.DifferenceFrom(ColumnFields(query));
    if (!difference.empty())
        throw EPageExport("The columns of the design are not the query's (" + difference +
                          "): no page is written. Open the query again and save the pages once more.");
}

int KnownRecordCount(const THtmlExport& e)
{
    const int records = e.query.RecordCount();
    if (records >= 0 || !e.countRecords) return records;
    const long long counted = e.countRecords();
    // The pages number their records as int; a count past that cannot be paged.
    if (counted > std::numeric_limits<int>::max()) throw EPageExport("The query has too many records to write as pages.");
    return static_cast<int>(counted);
}

TStaticPagesWriter::TStaticPagesWriter(const THtmlExport& e, const std::string& fileName, const TPartialIndex& firstIndex)
    : e_(e), fileName_(fileName), base_(OutputBaseName(fileName)), rows_(e.columns, e.query)
{
    CheckColumnsOfQuery(e_.columns, e_.query);
    const TPageSettings& s = e_.settings;
    per_ = s.RecordsPerPage();
    if (s.borderColor) borderAttr_ = " BorderColor=\"" + rtl::ColorToHtml(*s.borderColor) + "\"";
    if (s.tableColor) bgAttr_ = " BgColor=\"" + rtl::ColorToHtml(*s.tableColor) + "\"";
    links_.Base = base_;
    if (!s.split) links_.SinglePage = fs::path(fileName_).filename().string();
    rows_.TemplateOutput = e_.templateOutput;
    if (!rows_.TemplateOutput && s.style > 1) {
        // The loaded style's template for the current record: headings and cell contents.
        rows_.TemplateOutput = [this] {
            return ExpandLayoutTemplate(e_.settings.templateText, e_.columns,
                                        {[this](int i) { return rows_.HeadingHtml(i); },
                                         [this](int i) { return rows_.CellContent(i); }});
        };
    }
    block_.reserve(kBlock + kBlock / 2);
    PagesNotReplacedOnError([&] {
        // Split pages name the page count before their first record; a single page counts as
        // it writes (its total shown only where the query tells it).
        total_ = s.split ? KnownRecordCount(e_) : e_.query.RecordCount();
        records_ = s.split ? total_ : -1;
        pages_ = s.split ? GetPageCount(records_, per_) : 1;
        WriteFrameset(*set_, s, fileName_, base_);
        WriteIndexPage(*set_, s, GetPageCount(records_, per_), fileName_, base_, firstIndex);
        WriteStyleSheet(*set_, s, fileName_, base_);
        // The pictures before the pages: pages put in place early show them.
        if (s.style > 1) CopyStyleImages(*set_, e_.layoutStylesDir, s.styleName, s.templateText, fileName_, report_.warnings);
        CopyBackgroundImage(*set_, s.backgroundImage, fileName_, report_.warnings);
    });
}

TStaticPagesWriter::~TStaticPagesWriter() = default;

int TStaticPagesWriter::PagesWritten() const noexcept { return lines_ ? page_ - 1 : page_; }

bool TStaticPagesWriter::Step(int atLeast, std::chrono::steady_clock::time_point until, const TClock& now)
{
    if (done_) return true;
    PagesNotReplacedOnError([&] {
        if (allWritten_) {
            // A step of its own: replacing a large set takes a while, and the window says so first.
            // Another save putting its files into the folder is waited for, a step at a time.
            waitingForFolder_ = !set_->TryCommit();
            if (waitingForFolder_) return;
            report_.records = written_;
            done_ = true;
            return;
        }
        // Past the records asked for, the clock is read every few records only: a record costs
        // a few microseconds.
        for (int n = 0;; ++n) {
            if (n >= atLeast && (n == atLeast || n % 64 == 0) && now() >= until) return;
            if (!WriteRecord()) break;
        }
        Finish();
    });
    return done_;
}

void TStaticPagesWriter::StartPage()
{
    const TPageSettings& s = e_.settings;
    ++page_;
    lines_.emplace(*set_, s.split ? OutputFolder(fileName_) + base_ + PageNumberText(page_) + ".html" : fileName_);
    row_ = 0;
    TPageLines& page = *lines_;
    page << "<HTML>" << "<HEAD>" << kUtf8Meta << "<Title>" + HtmlEscape(s.title) + "</Title>"
         << StyleSheetLink(base_) << "</HEAD>" << "<BODY>";
    page << rtl::HtmlMarkupCleaned(s.header) << "<A NAME=top></A>" << BuildNavigationBar(s.headerNavigation, pages_, page_, true, links_);
    page << "<Table Border=\"" + std::to_string(s.border) + "\" Cellpadding=\"" + std::to_string(s.padding) +
                "\" Cellspacing=\"" + std::to_string(s.spacing) + "\"" + bgAttr_ + borderAttr_ + ">";
    if (s.style == 0) {
        rows_.AppendHeaderRow(block_);
        block_ += "\r\n";
    }
}

void TStaticPagesWriter::EndPage()
{
    const TPageSettings& s = e_.settings;
    TPageLines& page = *lines_;
    page.Write(block_);
    block_.clear();
    page << "</Table><br>" << BuildNavigationBar(s.footerNavigation, pages_, page_, false, links_) << "<A NAME=bottom></A>"
         << rtl::HtmlMarkupCleaned(s.footer) << "</BODY>" << "</HTML>";
    page.Close();
    lines_.reset();
}

bool TStaticPagesWriter::WriteRecord()
{
    const TPageSettings& s = e_.settings;
    for (;;) {
        if (page_ == 0) {
            e_.query.First();
            StartPage();
        } else if (!lines_) {
            StartPage();  // the page before was put in place on its own
        }
        if (!e_.query.Eof() && (!s.split || row_ < per_)) {
            // The rows are written in place into one text, handed to the file in blocks.
            rows_.AppendRow(block_, s.style, row_);
            block_ += "\r\n";
            if (block_.size() >= kBlock) {
                lines_->Write(block_);
                block_.clear();
            }
            e_.query.Next();
            ++row_;
            ++written_;
            return true;
        }
        EndPage();
        if (page_ >= pages_) return false;
        StartPage();
    }
}

void TStaticPagesWriter::Finish()
{
    const TPageSettings& s = e_.settings;
    // The page count, index and navigation were written for the count: a query whose rows
    // changed since it was counted would leave pages that disagree with them.
    if (s.split && (written_ != records_ || !e_.query.Eof()))
        throw EPageExport("The query's records changed while the pages were written: " + std::to_string(records_) +
                          " were counted, " + (e_.query.Eof() ? std::to_string(written_) : "more") + " were read.");
    allWritten_ = true;
}

void TStaticPagesWriter::CommitWaiting()
{
    PagesNotReplacedOnError([&] { set_->Commit(); });
    waitingForFolder_ = false;
    report_.records = written_;
    done_ = true;
}

bool TStaticPagesWriter::PublishWritten()
{
    if (done_ || allWritten_) return false;
    if (lines_ && !(e_.settings.split && row_ >= per_ && page_ < pages_)) return false;
    bool published = false;
    PagesNotReplacedOnError([&] {
        if (lines_) EndPage();
        // While another save puts its files into the folder, these wait for the next time.
        published = set_->TryCommit();
        if (published) set_ = std::make_unique<rtl::TFileSetTransaction>();
    });
    return published;
}

void TStaticPagesWriter::WriteIndex(const TPartialIndex& partial)
{
    PagesNotReplacedOnError([&] { WriteIndexPage(*set_, e_.settings, pages_, fileName_, base_, partial); });
}

TPageSetReport ExportHtmlPages(const THtmlExport& e, const std::string& fileName)
{
    TStaticPagesWriter writer(e, fileName);
    while (!writer.Step(std::numeric_limits<int>::max(), std::chrono::steady_clock::time_point::max())) {
        if (writer.WaitingForFolder()) writer.CommitWaiting();
    }
    return writer.Report();
}

namespace {

// The connection the export reads on. While the browsing query still holds its statement
// open (the rest of its rows read on demand), a second statement on the same connection
// makes a driver that steps one statement at a time read that whole rest into its own
// memory: the export then reads on a connection of its own, made from the first one's
// string (credentials included) and owned by the reading. Where it cannot be opened, the
// export shares the query's connection.
db::TADOConnection* ReadingConnection(const db::TADOQuery& query, db::TForwardQuery& reading)
{
    db::TADOConnection* shared = query.Connection();
    if (shared == nullptr || query.AllRowsRead() || query.ReadingCut()) return shared;
    std::unique_ptr<db::TADOConnection> own =
        db::OpenSecondConnection(*shared, "The page export reads on the browsing query's connection");
    if (!own) return shared;
    reading.InsertComponent(own.get());
    return own.release();
}

}  // namespace

std::unique_ptr<db::TForwardQuery> OpenForwardReading(const db::TADOQuery& query)
{
    if (!rtl::Trim(query.Sort()).empty() || (query.Filtered() && (!rtl::Trim(query.Filter()).empty() || query.OnFilterRecord)))
        return nullptr;
    auto reading = std::make_unique<db::TForwardQuery>(nullptr);
    reading->SetConnection(ReadingConnection(query, *reading));
    reading->SetEnableBCD(query.EnableBCD());
    reading->SQL()->Assign(*query.SQL());
    // A link found lost as the reading starts is opened again by the connection itself.
    reading->Open();
    // Fields the statement does not answer (made in the program) are the query's alone.
    if (reading->FieldCount() != query.FieldCount()) return nullptr;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const db::TField* shown = query.Fields().Fields(i);
        db::TField* field = reading->FindField(shown->FieldName());
        if (field == nullptr || field->DataType() != shown->DataType()) return nullptr;
        field->SetDisplayLabel(shown->StoredDisplayLabel());
        field->SetIndex(i);
    }
    return reading;
}

}  // namespace designer

// The limit the page benchmarks measure Gridweaver's split pages against: a plain program that
// reads the pages' statement through the SQLite C API and writes, with buffered writes of its
// own, byte for byte the files Gridweaver writes for it (the index page, the style sheet, and a
// page of 100 rows each, with their navigation), as bench_pages designs them.
//
//   bench_pages_limit <database> <folder> <select> [--safe]
//
// With --safe it gives the files the safety a page set has (platform/rtl/FileSet.h): each file
// is written to a temporary beside its target, the moves are listed in a journal appended to
// before each temporary is made, and once all are written the journal is marked committed and
// synced, the temporaries renamed over their targets and the journal removed. Without it every
// file is written in place.
//
// The values are shown as the design shows the bench's columns: whole numbers with their
// thousands grouped, the price with two decimals too, texts HTML-escaped, the DATE column as
// m/d/yyyy, a null as &nbsp;. Prints the number of rows written.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kPerPage = 100;
const char* const kBase = "Orders";

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "bench_pages_limit: %s\n", what.c_str());
    std::exit(1);
}

// One output file: a buffer of its own, written out with write(2) when full and at the end.
class TOut {
public:
    explicit TOut(const std::string& path) : path_(path)
    {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) Fail("cannot create " + path);
    }
    ~TOut() { Close(); }
    void Put(const char* text, std::size_t n)
    {
        if (used_ + n > sizeof buffer_) Flush();
        if (n > sizeof buffer_) {
            WriteAll(text, n);
            return;
        }
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
    }
    void Put(const char* text) { Put(text, std::strlen(text)); }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void Line(const char* text)
    {
        Put(text);
        Put("\r\n", 2);
    }
    void Close()
    {
        if (fd_ < 0) return;
        Flush();
        if (::close(fd_) != 0) Fail("cannot close " + path_);
        fd_ = -1;
    }

private:
    void Flush()
    {
        WriteAll(buffer_, used_);
        used_ = 0;
    }
    void WriteAll(const char* p, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w <= 0) Fail("cannot write " + path_);
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }

    std::string path_;
    int fd_ = -1;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};

// Where the files go: in place, or as a page set does it.
class TFiles {
public:
    TFiles(const std::string& folder, bool safe) : folder_(folder), safe_(safe)
    {
        if (!safe_) return;
        journal_ = ::open((folder_ + "/.gw-limit.journal").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC,
                          0644);
        if (journal_ < 0) Fail("cannot create the journal");
        Append("gw-limit journal\n");
    }
    // The path to write `name` to.
    std::string Open(const std::string& name)
    {
        if (!safe_) return folder_ + "/" + name;
        const std::string temp = ".gw-" + std::to_string(names_.size()) + ".tmp";
        Append(name + "\t" + temp + "\n");
        names_.push_back(name);
        temps_.push_back(temp);
        return folder_ + "/" + temp;
    }
    void Commit()
    {
        if (!safe_) return;
        Append("committed\n");
        if (::fdatasync(journal_) != 0) Fail("cannot sync the journal");
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (::rename((folder_ + "/" + temps_[i]).c_str(), (folder_ + "/" + names_[i]).c_str()) != 0)
                Fail("cannot move " + names_[i]);
        ::unlink((folder_ + "/.gw-limit.journal").c_str());
        ::close(journal_);
    }

private:
    void Append(const std::string& record)
    {
        if (::write(journal_, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
            Fail("cannot write the journal");
    }

    std::string folder_;
    bool safe_;
    int journal_ = -1;
    std::vector<std::string> names_;
    std::vector<std::string> temps_;
};

std::string PageName(int page)
{
    char name[32];
    std::snprintf(name, sizeof name, page < 10 ? "%s0%d.html" : "%s%d.html", kBase, page);
    return name;
}

void PutEscaped(TOut& out, const char* text, int n)
{
    const char* run = text;
    for (const char* p = text; p < text + n; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&#39;"; break;
        default: continue;
        }
        out.Put(run, static_cast<std::size_t>(p - run));
        out.Put(entity);
        run = p + 1;
    }
    out.Put(run, static_cast<std::size_t>(text + n - run));
}

void PutInt(TOut& out, long long n)
{
    char digits[24];
    out.Put(digits, static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%lld", n)));
}

// A number as the design shows numbers: thousands grouped with ",", `decimals` after the point.
void PutNumber(TOut& out, double v, int decimals)
{
    char plain[64];
    const int n = std::snprintf(plain, sizeof plain, "%.*f", decimals, v);
    const char* digits = plain + (plain[0] == '-' ? 1 : 0);
    const char* point = std::strchr(digits, '.');
    const int whole = static_cast<int>((point != nullptr ? point : plain + n) - digits);
    char grouped[96];
    int g = 0;
    if (digits != plain) grouped[g++] = '-';
    for (int i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) grouped[g++] = ',';
        grouped[g++] = digits[i];
    }
    for (const char* p = digits + whole; *p != '\0'; ++p) grouped[g++] = *p;
    out.Put(grouped, static_cast<std::size_t>(g));
}

const char* const kHead =
    "<HTML>\r\n<HEAD>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";

void WriteStyleSheet(TFiles& files)
{
    static const char* const kCss =
        "BODY { background: #000000; color: #000000;\r\n       font-family: Arial;\r\n       font-size: 10pt;\r\n}\r\n"
        "A:link { color: #000000; }\r\nA:visited { color: #000000; }\r\nA:active { color: #000000; }\r\n"
        ".ThRows { background-color: #000000; color: #000000;\r\n          font-weight: bold; text-align: center;\r\n"
        "       font-family: Arial;\r\n       font-size: 10pt;\r\n}\r\n"
        ".TrRows { background-color: #000000; color: #000000;\r\n       font-family: Arial;\r\n       font-size: 10pt;\r\n}\r\n"
        ".TrOdd  { background-color: #000000; color: #000000;\r\n       font-family: Arial;\r\n       font-size: 10pt;\r\n}\r\n";
    TOut out(files.Open(std::string(kBase) + ".css"));
    out.Put(kCss);
}

void WriteIndex(TFiles& files, int pages)
{
    TOut out(files.Open(std::string(kBase) + ".html"));
    out.Put(kHead);
    out.Put("<link rel=\"stylesheet\" type=\"text/css\" href=\"Orders.css\">\r\n</HEAD>\r\n<BODY>\r\n<UL>\r\n");
    for (int p = 1; p <= pages; ++p) {
        out.Put("<LI><a href=\"");
        out.Put(PageName(p));
        out.Put("\">Page");
        PutInt(out, p);
        out.Put("</a>\r\n");
    }
    out.Put("</UL>\r\n</BODY>\r\n</HTML>\r\n");
}

void PutLink(TOut& out, const char* tag, int page, const char* text)
{
    out.Put("<");
    out.Put(tag);
    out.Put("=\"");
    out.Put(PageName(page));
    out.Put("\">");
    out.Put(text);
}

// The navigation above the table: first, previous, next, last, bottom.
void PutTopLinks(TOut& out, int page, int pages)
{
    out.Put("\r\n");
    PutLink(out, "A HREF", 1, "First page</A> |");
    if (page == 1)
        out.Put("Prev |");
    else
        PutLink(out, "A HREF", page - 1, "Prev</A> |");
    if (page == pages)
        out.Put("Next |");
    else
        PutLink(out, "A HREF", page + 1, "Next</A> |");
    PutLink(out, "A HREF", pages, "Last page</A> |");
    out.Put("<A HREF=#BOTTOM>Bottom</A> <br><br>\r\n");
}

// The navigation below it: previous, the twenty page numbers around this one, next.
void PutBottomLinks(TOut& out, int page, int pages)
{
    out.Put("\r\n");
    if (page == 1)
        out.Put("[Previous]&nbsp;");
    else {
        out.Put("[");
        PutLink(out, "a href", page - 1, "Previous</a>]&nbsp;");
    }
    const int start = page % 20 == 0 ? page - 19 : page - page % 20 + 1;
    char number[16];
    for (int q = start; q <= start + 19 && q <= pages; ++q) {
        std::snprintf(number, sizeof number, "%d", q);
        if (q == page) {
            out.Put("<b>");
            out.Put(number);
            out.Put("</b>&nbsp;");
        } else {
            PutLink(out, "a href", q, number);
            out.Put("</a>&nbsp;");
        }
    }
    if (page == pages)
        out.Put("[Next]");
    else {
        out.Put("[");
        PutLink(out, "a href", page + 1, "Next</a>]");
    }
    out.Put("<br><br>\r\n");
}

void StartPage(TOut& out, int page, int pages, sqlite3_stmt* st)
{
    out.Put(kHead);
    out.Put("<Title></Title>\r\n<link rel=\"stylesheet\" type=\"text/css\" href=\"Orders.css\">\r\n</HEAD>\r\n<BODY>\r\n"
            "\r\n<A NAME=top></A>\r\n");
    PutTopLinks(out, page, pages);
    out.Put("<Table Border=\"0\" Cellpadding=\"4\" Cellspacing=\"1\">\r\n\r\n<tr>\r\n");
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        out.Put("<td class=\"ThRows\">");
        const char* name = sqlite3_column_name(st, c);
        PutEscaped(out, name, static_cast<int>(std::strlen(name)));
        out.Put("</td>\r\n");
    }
    out.Put("</tr>\r\n");
}

void EndPage(TOut& out, int page, int pages)
{
    out.Put("</Table><br>\r\n");
    PutBottomLinks(out, page, pages);
    out.Put("<A NAME=bottom></A>\r\n\r\n</BODY>\r\n</HTML>\r\n");
}

// How the design shows each column of the bench's statement, from its declared type.
enum class TKind { Text, Integer, Price, Date };

std::vector<TKind> KindsOf(sqlite3_stmt* st)
{
    std::vector<TKind> kinds;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* decl = sqlite3_column_decltype(st, c);
        const std::string type = decl != nullptr ? decl : "";
        kinds.push_back(type == "INTEGER"                    ? TKind::Integer
                        : type.rfind("NUMERIC", 0) == 0 ? TKind::Price
                        : type == "DATE"                ? TKind::Date
                                                        : TKind::Text);
    }
    return kinds;
}

// One cell: numbers right, with two decimals for the price; texts and dates as the design
// aligns them.
void PutCell(TOut& out, sqlite3_stmt* st, int c, TKind kind, const char* rowClass)
{
    out.Put("<td class=\"");
    out.Put(rowClass);
    out.Put(kind == TKind::Integer || kind == TKind::Price ? "\" align=Right>" : "\" align=Default>");
    if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        out.Put("&nbsp;");
    } else if (kind == TKind::Integer) {
        PutNumber(out, static_cast<double>(sqlite3_column_int64(st, c)), 0);
    } else if (kind == TKind::Price) {
        PutNumber(out, sqlite3_column_double(st, c), 2);
    } else {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        int y = 0, m = 0, d = 0;
        if (kind == TKind::Date && std::sscanf(text, "%d-%d-%d", &y, &m, &d) == 3) {
            char date[32];
            out.Put(date, static_cast<std::size_t>(std::snprintf(date, sizeof date, "%d/%d/%d", m, d, y)));
        } else {
            PutEscaped(out, text, sqlite3_column_bytes(st, c));
        }
    }
    out.Put("</td>\r\n");
}

long long Count(sqlite3* db, const char* select)
{
    const std::string sql = std::string("SELECT COUNT(*) FROM (\r\n") + select + "\r\n) gw_counted";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
        Fail(sqlite3_errmsg(db));
    const long long n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--safe") != 0))
        Fail("usage: bench_pages_limit <database> <folder> <select> [--safe]");
    const std::string folder = argv[2];
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) Fail("cannot open the database");
    const long long rows = Count(db, argv[3]);
    const int pages = rows == 0 ? 1 : static_cast<int>((rows + kPerPage - 1) / kPerPage);
    TFiles files(folder, argc == 5);
    WriteIndex(files, pages);
    WriteStyleSheet(files);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, argv[3], -1, &st, nullptr) != SQLITE_OK) Fail(sqlite3_errmsg(db));
    const std::vector<TKind> kinds = KindsOf(st);
    long long written = 0;
    int page = 0;
    TOut* out = nullptr;
    int row = kPerPage;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (row == kPerPage) {
            if (out != nullptr) {
                EndPage(*out, page, pages);
                delete out;
            }
            out = new TOut(files.Open(PageName(++page)));
            StartPage(*out, page, pages, st);
            row = 0;
        }
        const char* rowClass = row % 2 == 0 ? "TrOdd" : "TrRows";
        out->Put("\r\n<tr>\r\n");
        for (int c = 0; c < static_cast<int>(kinds.size()); ++c) PutCell(*out, st, c, kinds[static_cast<std::size_t>(c)], rowClass);
        out->Put("</tr>\r\n");
        ++row;
        ++written;
    }
    if (out == nullptr) {  // no rows: one page without any, as the design writes it
        out = new TOut(files.Open(PageName(++page)));
        StartPage(*out, page, pages, st);
    }
    EndPage(*out, page, pages);
    delete out;
    sqlite3_finalize(st);
    sqlite3_close(db);
    files.Commit();
    std::printf("%lld\n", written);
    return 0;
}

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
// It does no more than writing these bytes needs, so that what Gridweaver spends beyond it is
// its own: the library set up as the program sets it up (multi-thread, no memory statistics),
// whole numbers written by a loop over their digits with the thousands grouped, the price from
// its cents as a whole number (exact for the two decimals the bench's prices have), a date
// yyyy-mm-dd laid out as m/d/yyyy from its characters, texts HTML-escaped through a table of
// the characters that need it, a null as &nbsp;. No formatting or parsing library is called per
// value. Prints the number of rows written.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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

// The digits of n >= 0 ending at `end`; returns where they start.
char* DigitsBefore(char* end, unsigned long long n)
{
    do {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return end;
}

std::string PageName(int page)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    char* first = DigitsBefore(end, static_cast<unsigned long long>(page));
    if (page < 10) *--first = '0';
    return std::string(kBase) + std::string(first, end) + ".html";
}

// The characters a text cannot hold as they are, with what stands for them.
struct TEntities {
    std::string_view entity[256] = {};
    TEntities()
    {
        entity[static_cast<unsigned char>('&')] = "&amp;";
        entity[static_cast<unsigned char>('<')] = "&lt;";
        entity[static_cast<unsigned char>('>')] = "&gt;";
        entity[static_cast<unsigned char>('"')] = "&quot;";
        entity[static_cast<unsigned char>('\'')] = "&#39;";
    }
};
const TEntities kEntities;

void PutEscaped(TOut& out, const char* text, int n)
{
    const char* run = text;
    const char* const end = text + n;
    for (const char* p = text; p < end; ++p) {
        const std::string_view entity = kEntities.entity[static_cast<unsigned char>(*p)];
        if (entity.empty()) continue;
        out.Put(run, static_cast<std::size_t>(p - run));
        out.Put(entity.data(), entity.size());
        run = p + 1;
    }
    out.Put(run, static_cast<std::size_t>(end - run));
}

void PutInt(TOut& out, long long n)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    const char* first = DigitsBefore(end, static_cast<unsigned long long>(n));
    out.Put(first, static_cast<std::size_t>(end - first));
}

// A whole number as the design shows numbers: thousands grouped with ",", then `fraction`
// (the point and the decimals, or nothing).
void PutGrouped(TOut& out, long long n, const char* fraction, std::size_t fractionBytes)
{
    char text[48];
    char* const end = text + sizeof text - 8;
    char* first = end;
    unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) *--first = ',';
        *--first = static_cast<char>('0' + u % 10);
        u /= 10;
        ++digits;
    } while (u != 0);
    if (n < 0) *--first = '-';
    std::memcpy(end, fraction, fractionBytes);
    out.Put(first, static_cast<std::size_t>(end - first) + fractionBytes);
}

// The price: two decimals, from its value in cents.
void PutPrice(TOut& out, sqlite3_stmt* st, int c)
{
    const long long cents = sqlite3_column_type(st, c) == SQLITE_INTEGER
                                ? sqlite3_column_int64(st, c) * 100
                                : std::llround(sqlite3_column_double(st, c) * 100.0);
    const unsigned long long u = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
    const char fraction[3] = {'.', static_cast<char>('0' + u / 10 % 10), static_cast<char>('0' + u % 10)};
    if (cents < 0 && u < 100) {  // -0.xx: no whole part to carry the sign
        out.Put("-", 1);
        PutGrouped(out, 0, fraction, 3);
        return;
    }
    PutGrouped(out, cents < 0 ? -static_cast<long long>(u / 100) : static_cast<long long>(u / 100), fraction, 3);
}

// A date "yyyy-mm-dd" as m/d/yyyy, from its characters; false when the text is not that date.
bool PutDate(TOut& out, const char* text, int n)
{
    if (n != 10 || text[4] != '-' || text[7] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    char date[12];
    int k = 0;
    if (text[5] != '0') date[k++] = text[5];
    date[k++] = text[6];
    date[k++] = '/';
    if (text[8] != '0') date[k++] = text[8];
    date[k++] = text[9];
    date[k++] = '/';
    std::memcpy(date + k, text, 4);  // yyyy: the year's four digits as they are
    out.Put(date, static_cast<std::size_t>(k + 4));
    return true;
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
    char digits[24];
    char* const end = digits + sizeof digits;
    for (int q = start; q <= start + 19 && q <= pages; ++q) {
        const std::string number(DigitsBefore(end, static_cast<unsigned long long>(q)), end);
        if (q == page) {
            out.Put("<b>");
            out.Put(number);
            out.Put("</b>&nbsp;");
        } else {
            PutLink(out, "a href", q, number.c_str());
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
void PutCell(TOut& out, sqlite3_stmt* st, int c, TKind kind, const std::string (&opening)[2])
{
    out.Put(opening[kind == TKind::Integer || kind == TKind::Price ? 1 : 0]);
    if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        out.Put("&nbsp;", 6);
    } else if (kind == TKind::Integer) {
        PutGrouped(out, sqlite3_column_int64(st, c), "", 0);
    } else if (kind == TKind::Price) {
        PutPrice(out, st, c);
    } else {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        const int n = sqlite3_column_bytes(st, c);
        if (kind != TKind::Date || !PutDate(out, text, n)) PutEscaped(out, text, n);
    }
    out.Put("</td>\r\n", 7);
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
    // As the program sets the library up before its first connection.
    if (sqlite3_config(SQLITE_CONFIG_MULTITHREAD) != SQLITE_OK || sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
        Fail("cannot set the library up");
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
    // A cell's opening in a row of each class, left and right aligned.
    std::string openings[2][2];
    for (int parity = 0; parity < 2; ++parity)
        for (int right = 0; right < 2; ++right)
            openings[parity][right] = std::string("<td class=\"") + (parity == 0 ? "TrOdd" : "TrRows") +
                                      (right != 0 ? "\" align=Right>" : "\" align=Default>");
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
        const std::string (&opening)[2] = openings[row % 2];
        out->Put("\r\n<tr>\r\n", 8);
        for (int c = 0; c < static_cast<int>(kinds.size()); ++c) PutCell(*out, st, c, kinds[static_cast<std::size_t>(c)], opening);
        out->Put("</tr>\r\n", 7);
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

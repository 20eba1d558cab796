#include "platform/db/SqliteDriverRules.h"
#include "platform/rtl/SysUtils.h"

#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace db {

namespace {

using rtl::IsDigit;
bool IsSqlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

const char* SkipNonDigits(const char* p)
{
    while (*p != '\0' && !IsDigit(*p)) ++p;
    return p;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// C's strtol in base 10, as the driver's readers use it.
long Number(const char* p, const char** end)
{
    char* e = nullptr;
    const long n = std::strtol(p, &e, 10);
    *end = e;
    return n;
}

// The number `n` stored in a C int, as scanf's %d stores what strtol read.
int AsInt(long n) { return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long>(n))); }

// ---- Declared types ------------------------------------------------------------------------

struct TTypeWord {
    const char* prefix;
    SQLSMALLINT sqlType;
};

// Checked in this order: the first prefix the lower-case declared type starts with decides.
constexpr std::array<TTypeWord, 19> kTypeWords{{
    {"inter", SQL_VARCHAR},  // INTERVAL is no integer
    {"int", SQL_INTEGER},
    {"mediumint", SQL_INTEGER},
    {"numeric", SQL_DOUBLE},
    {"tinyint", SQL_TINYINT},
    {"smallint", SQL_SMALLINT},
    {"float", SQL_DOUBLE},
    {"double", SQL_DOUBLE},
    {"real", SQL_DOUBLE},
    {"timestamp", SQL_TYPE_TIMESTAMP},
    {"datetime", SQL_TYPE_TIMESTAMP},
    {"time", SQL_TYPE_TIME},
    {"date", SQL_TYPE_DATE},
    {"text", SQL_LONGVARCHAR},
    {"memo", SQL_LONGVARCHAR},
    {"longvarchar", SQL_LONGVARCHAR},
    {"bool", SQL_BIT},
    {"bit", SQL_BIT},
    {"bigint", SQL_BIGINT},
}};

SQLSMALLINT SqlTypeOfWord(std::string_view lower)
{
    for (const TTypeWord& w : kTypeWords)
        if (lower.rfind(w.prefix, 0) == 0) return w.sqlType;
    if (lower.rfind("blob", 0) == 0) return SQL_BINARY;
    if (lower.rfind("varbinary", 0) == 0) return SQL_VARBINARY;
    if (lower.rfind("longvarbinary", 0) == 0) return SQL_LONGVARBINARY;
    return SQL_VARCHAR;
}

bool IsIntegerType(SQLSMALLINT sqlType)
{
    return sqlType == SQL_INTEGER || sqlType == SQL_TINYINT || sqlType == SQL_SMALLINT || sqlType == SQL_BIGINT;
}

// The size and digits a type has without "(...)".
void DefaultSize(SQLSMALLINT sqlType, int& m, int& d)
{
    switch (sqlType) {
    case SQL_INTEGER: m = 10; d = 9; break;
    case SQL_TINYINT: m = 4; d = 3; break;
    case SQL_SMALLINT: m = 6; d = 5; break;
    case SQL_DOUBLE: m = 54; d = 53; break;
    case SQL_TYPE_DATE: m = 10; d = 0; break;
    case SQL_TYPE_TIME: m = 8; d = 0; break;
    case SQL_TYPE_TIMESTAMP: m = 32; d = 3; break;
    case SQL_BIT: m = 1; d = 1; break;
    case SQL_BIGINT: m = 20; d = 19; break;
    case SQL_LONGVARCHAR:
    case SQL_LONGVARBINARY: m = 65536; d = 0; break;
    default: m = 255; d = 0; break;
    }
}

// scanf's "%d": blanks, a sign, digits (at least one).
bool ScanInt(const char*& p, int& value)
{
    const char* q = p;
    while (IsSqlBlank(*q)) ++q;
    const char* digits = q + (*q == '+' || *q == '-' ? 1 : 0);
    if (!IsDigit(*digits)) return false;
    value = AsInt(Number(q, &p));
    return true;
}

// "(m,d)" or "(m)" after the type's name, as the driver scans them.
void ScanSize(const char* declared, SQLSMALLINT sqlType, int& m, int& d)
{
    const char* open = std::strchr(declared, '(');
    if (open == nullptr || open == declared) return;
    const char* p = open + 1;
    int first = 0;
    if (!ScanInt(p, first)) return;
    if (*p == ',') {
        const char* q = p + 1;
        int second = 0;
        if (ScanInt(q, second)) {
            while (IsSqlBlank(*q)) ++q;
            if (*q == ')') {
                m = first;
                d = second;
                return;
            }
        }
    }
    while (IsSqlBlank(*p)) ++p;
    if (*p != ')') return;
    if (sqlType == SQL_TYPE_TIMESTAMP)
        d = first;
    else
        m = d = first;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TDriverType DriverTypeOf(const char* declared)
{
    TDriverType t;
    if (declared == nullptr) return t;
    const std::string lower = Lower(declared);
    t.sqlType = SqlTypeOfWord(lower);
    t.isUnsigned = !IsIntegerType(t.sqlType) || lower.find("unsigned") != std::string::npos;
    DefaultSize(t.sqlType, t.size, t.digits);
    ScanSize(declared, t.sqlType, t.size, t.digits);
    if (t.sqlType == SQL_VARCHAR && t.size > 255) t.sqlType = SQL_LONGVARCHAR;
    if (t.sqlType == SQL_VARBINARY && t.size > 255) t.sqlType = SQL_LONGVARBINARY;
    return t;
}

std::string DriverTypeName(const char* declared)
{
    if (declared == nullptr) return "varchar";
    std::string name(declared, std::strcspn(declared, "("));
    while (!name.empty() && IsSqlBlank(name.back())) name.pop_back();
    return name;
}

std::string DriverColumnName(const char* name)
{
    if (name == nullptr) return {};
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? std::string(dot + 1) : std::string(name);
}

// ---- Values ----------------------------------------------------------------------------------

std::optional<std::int64_t> DriverInteger(const char* text)
{
    char* end = nullptr;
    const long long n = std::strtoll(text, &end, 0);
    if (end == text) return std::nullopt;
    return static_cast<std::int64_t>(n);
}

std::optional<double> DriverFloat(const char* text)
{
    // The driver reads the point whatever the program's locale says.
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    const double d = c != static_cast<locale_t>(nullptr) ? strtod_l(text, &end, c) : std::strtod(text, &end);
    if (end == text) return std::nullopt;
    return d;
}

bool DriverBit(std::string_view text)
{
    // The driver looks at the first character only, which reads -1 (true where it was written
    // by a program that counts true as -1) and 0.5 false.
    const std::string held(text);
    if (const std::optional<double> d = DriverFloat(held.c_str()); d && !std::isnan(*d)) return *d != 0;
    const char c = text.empty() ? '\0' : text.front();
    return c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

std::string DriverBlobText(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2 + 3);
    out += "X'";
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    out += '\'';
    return out;
}

namespace {

// ---- Dates -----------------------------------------------------------------------------------

struct TDateTimeParts {
    long y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    unsigned long fraction = 0;
};

bool Leap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

long DaysIn(long y, long m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

bool ValidDate(long y, long m, long d) { return m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m); }
bool ValidTime(long h, long mi, long s) { return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59; }

bool IsDateSeparator(char c) { return c == '-' || c == '/'; }

// y-m-d (each separator "-" or "/"), a valid date.
bool IsoDate(const char* p, TDateTimeParts& f)
{
    const char* e = nullptr;
    const long y = Number(p, &e);
    if (!IsDateSeparator(*e)) return false;
    const long m = Number(e + 1, &e);
    if (!IsDateSeparator(*e)) return false;
    const long d = Number(e + 1, &e);
    if (!ValidDate(y, m, d)) return false;
    f.y = y;
    f.m = m;
    f.d = d;
    return true;
}

// m[/d[/y]] at a digit, unchecked; anything else after the month or day starts over at the
// next number, and when that finds nothing the month read stays, with no day or year.
bool MonthFirst(const char* p, TDateTimeParts& f)
{
    if (IsoDate(p, f)) return true;
    const char* e = nullptr;
    const long m = Number(p, &e);
    long d = 0;
    if (*e == '/') {
        d = Number(e + 1, &e);
        if (IsDateSeparator(*e)) {
            f.y = Number(e + 1, &e);
            f.m = m;
            f.d = d;
            return true;
        }
    }
    if (*e == '\0') {
        f.m = m;
        f.d = d;
        f.y = 0;
        return true;
    }
    const char* next = SkipNonDigits(e);
    if (*next != '\0' && MonthFirst(next, f)) return true;
    f.m = m;
    f.d = 0;
    f.y = 0;
    return false;
}

// h[:m[:s]] with restarts at other separators; a run of six digits or more as the first
// number is hhmmss. `rest` is where a complete h:m:s ended, or an h:m that only letters and
// blanks follow ("3:00 PM"); else null.
bool TimeFields(const char* p, TDateTimeParts& f, const char** rest, bool sixDigits)
{
    *rest = nullptr;
    bool first = true;
    for (;;) {
        p = SkipNonDigits(p);
        if (*p == '\0') return false;
        const char* run = p;
        while (IsDigit(*run)) ++run;
        if (first && sixDigits && run - p >= 6) {
            f.h = (p[0] - '0') * 10 + (p[1] - '0');
            f.mi = (p[2] - '0') * 10 + (p[3] - '0');
            f.s = (p[4] - '0') * 10 + (p[5] - '0');
            return true;
        }
        first = false;
        const char* e = nullptr;
        f.h = Number(p, &e);
        f.mi = f.s = 0;
        if (*e == ':') {
            f.mi = Number(e + 1, &e);
            if (*e == ':') {
                f.s = Number(e + 1, &e);
                *rest = e;
                return true;
            }
            // The driver reads no time of two fields with AM or PM after it, and a timestamp's
            // time alone of two fields past the end of its text.
            if (*SkipNonDigits(e) == '\0') {
                *rest = e;
                return true;
            }
        }
        if (*e == '\0') return true;
        p = e;
    }
}

// The nanoseconds of a second written with `count` digits: fewer than nine scaled up, more
// kept as read (as the driver keeps them, in 32 bits).
unsigned long Fraction(const char* p, const char** end)
{
    const char* q = p;
    while (IsDigit(*q)) ++q;
    unsigned long n = std::strtoul(p, nullptr, 10);
    for (auto digits = q - p; digits < 9; ++digits) n *= 10;
    *end = q;
    return n & 0xFFFFFFFFul;
}

void ApplyAmPm(const char* from, const char* to, TDateTimeParts& f, bool am)
{
    const std::string text(from, to != nullptr ? to : from + std::strlen(from));
    if (strcasestr(text.c_str(), "pm") != nullptr) {
        if (f.h < 12) f.h += 12;
    } else if (am && strcasestr(text.c_str(), "am") != nullptr && f.h == 12) {
        f.h = 0;
    }
}

// A zone "+hh:mm" or "-hh:mm" after a fraction: the shift to UTC in hours and minutes.
struct TZone {
    bool given = false;
    long hours = 0;
    long minutes = 0;
    const char* at = nullptr;
};

TZone ZoneAfter(const char* p)
{
    TZone z;
    while (*p != '\0' && !IsDigit(*p) && *p != '+' && *p != '-') ++p;
    if (*p != '+' && *p != '-') return z;
    const char* e = nullptr;
    const long h = Number(p + 1, &e);
    if (e == p + 1 || *e != ':' || !IsDigit(e[1])) return z;
    const long m = Number(e + 1, &e);
    const long sign = *p == '+' ? -1 : 1;
    z.given = true;
    z.hours = sign * h;
    z.minutes = sign * m;
    z.at = p;
    return z;
}

// Shifts to UTC with one carry into each larger field, as the driver does. A month out of range
// (which the driver looks up past the end of its table of month lengths) is no date.
bool Shift(TDateTimeParts& f, const TZone& z)
{
    if (f.m < 1 || f.m > 12 || f.s < 0 || f.s > 59) return false;
    f.mi += z.minutes;
    if (f.mi < 0) {
        f.mi += 60;
        f.h -= 1;
    } else if (f.mi > 59) {
        f.mi -= 60;
        f.h += 1;
    }
    f.h += z.hours;
    if (f.h < 0) {
        f.h += 24;
        f.d -= 1;
    } else if (f.h > 23) {
        f.h -= 24;
        f.d += 1;
    }
    if (f.d < 1) {
        if (--f.m < 1) {
            f.m = 12;
            f.y -= 1;
        }
        f.d = DaysIn(f.y, f.m);
    } else if (f.d > DaysIn(f.y, f.m)) {
        f.d = 1;
        f.m += 1;
    }
    if (f.m > 12) {
        f.m = 1;
        f.y += 1;
    }
    return ValidTime(f.h, f.mi, f.s);
}

// The seconds' fraction after "." or a blank, and a zone after it.
TZone FractionAndZone(const char* p, TDateTimeParts& f)
{
    if (*p != '.' && *p != ' ') return {};
    p = SkipNonDigits(p);
    if (*p == '\0') return {};
    const char* end = nullptr;
    f.fraction = Fraction(p, &end);
    return ZoneAfter(end);
}

// The time after a timestamp's date: h:m[ s[ fraction[ zone]]], any separators after the hour's
// colon; an hour not followed by ":" is no time.
bool TimeAfterDate(const char* p, TDateTimeParts& f, TZone& zone)
{
    p = SkipNonDigits(p);
    if (*p == '\0') return false;
    const char* e = nullptr;
    const long h = Number(p, &e);
    if (*e != ':') return false;
    f.h = h;
    p = SkipNonDigits(e + 1);
    if (*p == '\0') return true;
    f.mi = Number(p, &e);
    p = SkipNonDigits(e);
    if (*p == '\0') return true;
    f.s = Number(p, &e);
    zone = FractionAndZone(e, f);
    return true;
}

// yyyymmddhhmmss and the digits of a fraction that follow in the same run.
bool DigitsTimestamp(const char* p, const char* run, TDateTimeParts& f)
{
    const auto two = [](const char* x) { return static_cast<long>((x[0] - '0') * 10 + (x[1] - '0')); };
    f.y = two(p) * 100 + two(p + 2);
    f.m = two(p + 4);
    f.d = two(p + 6);
    f.h = two(p + 8);
    f.mi = two(p + 10);
    f.s = two(p + 12);
    const char* end = nullptr;
    f.fraction = run - p > 14 ? Fraction(p + 14, &end) : 0;
    return ValidDate(f.y, f.m, f.d) && ValidTime(f.h, f.mi, f.s);
}

// A time alone (the date is today): h:m:s as DriverTime reads it, a fraction after it.
bool TimeOnlyTimestamp(const char* first, TDateTimeParts& f)
{
    const char* rest = nullptr;
    TimeFields(first, f, &rest, false);
    if (rest == nullptr || !IsDigit(rest[-1])) return false;
    FractionAndZone(rest, f);
    ApplyAmPm(first, nullptr, f, true);
    return ValidTime(f.h, f.mi, f.s);
}

// y-m-d (or m/d/y) and a time after it.
bool DatedTimestamp(const char* first, const char* afterYear, TDateTimeParts& f)
{
    const char* e = nullptr;
    f.y = Number(first, &e);
    f.m = Number(afterYear + 1, &e);
    // The driver reads on past the end of a date of two fields; such a date is no date.
    if (*e == '\0') return false;
    f.d = Number(e + 1, &e);
    TZone zone;
    const bool timed = TimeAfterDate(e, f, zone);
    if (!zone.given && *afterYear == '/' && !ValidDate(f.y, f.m, f.d)) {
        std::swap(f.y, f.d);
        std::swap(f.m, f.d);
    }
    if (!timed) {
        f.h = f.mi = f.s = 0;
        f.fraction = 0;
        return ValidDate(f.y, f.m, f.d);
    }
    if (zone.given) {
        ApplyAmPm(first, zone.at, f, false);
        return Shift(f, zone);
    }
    ApplyAmPm(first, nullptr, f, true);
    return ValidDate(f.y, f.m, f.d) && ValidTime(f.h, f.mi, f.s);
}

}  // namespace

bool DriverDate(const char* text, SQL_DATE_STRUCT& date)
{
    const char* p = SkipNonDigits(text);
    if (*p == '\0') return false;
    TDateTimeParts f;
    if (!IsoDate(p, f)) {
        const char* e = nullptr;
        Number(p, &e);
        if (*e != '/') return false;
        MonthFirst(p, f);
        if (f.m < 1 || f.m > 12) return false;
    }
    date.year = static_cast<SQLSMALLINT>(f.y);
    date.month = static_cast<SQLUSMALLINT>(f.m);
    date.day = static_cast<SQLUSMALLINT>(f.d);
    return true;
}

bool DriverTime(const char* text, SQL_TIME_STRUCT& time)
{
    TDateTimeParts f;
    const char* rest = nullptr;
    if (!TimeFields(text, f, &rest, true)) return false;
    // AM or PM anywhere past the first character after the seconds.
    if (rest != nullptr && *rest != '\0') {
        if (strcasestr(rest + 1, "pm") != nullptr && f.h < 12)
            f.h += 12;
        else if (strcasestr(rest + 1, "am") != nullptr && f.h == 12)
            f.h = 0;
    }
    if (!ValidTime(f.h, f.mi, f.s)) return false;
    time.hour = static_cast<SQLUSMALLINT>(f.h);
    time.minute = static_cast<SQLUSMALLINT>(f.mi);
    time.second = static_cast<SQLUSMALLINT>(f.s);
    return true;
}

bool DriverTimestamp(const char* text, const SQL_DATE_STRUCT& today, SQL_TIMESTAMP_STRUCT& stamp)
{
    const char* p = SkipNonDigits(text);
    if (*p == '\0') return false;
    const char* run = p;
    while (IsDigit(*run)) ++run;
    TDateTimeParts f;
    bool ok = false;
    if (run - p >= 14) {
        ok = DigitsTimestamp(p, run, f);
    } else if (IsDateSeparator(*run)) {
        ok = DatedTimestamp(p, run, f);
    } else {
        ok = TimeOnlyTimestamp(p, f);
        f.y = today.year;
        f.m = today.month;
        f.d = today.day;
    }
    if (!ok) return false;
    stamp.year = static_cast<SQLSMALLINT>(f.y);
    stamp.month = static_cast<SQLUSMALLINT>(f.m);
    stamp.day = static_cast<SQLUSMALLINT>(f.d);
    stamp.hour = static_cast<SQLUSMALLINT>(f.h);
    stamp.minute = static_cast<SQLUSMALLINT>(f.mi);
    stamp.second = static_cast<SQLUSMALLINT>(f.s);
    stamp.fraction = static_cast<SQLUINTEGER>(f.fraction);
    return true;
}

// ---- Statements ------------------------------------------------------------------------------

namespace {

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The end of the quoted text that starts at `i` (one past its closing quote, a doubled quote
// inside kept), or the end of `sql`.
std::size_t QuotedEnd(std::string_view sql, std::size_t i)
{
    const char open = sql[i];
    const char close = open == '[' ? ']' : open;
    for (std::size_t j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != close) continue;
        if (close != ']' && j + 1 < sql.size() && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

// The "}" that closes the escape opened at `i` (nested escapes and quoted texts skipped),
// or npos.
std::size_t EscapeEnd(std::string_view sql, std::size_t i)
{
    int depth = 0;
    for (std::size_t j = i; j < sql.size(); ++j) {
        if (IsQuote(sql[j])) {
            j = QuotedEnd(sql, j) - 1;
        } else if (sql[j] == '{') {
            ++depth;
        } else if (sql[j] == '}' && --depth == 0) {
            return j;
        }
    }
    return std::string_view::npos;
}

std::string Rewrite(std::string_view sql);

// What one escape's inside becomes: a date, time or timestamp its quoted literal, any other
// what follows its keyword (rewritten), an escape of nothing but a keyword nothing.
std::string RewriteEscape(std::string_view inside)
{
    std::size_t i = 0;
    while (i < inside.size() && IsSqlBlank(inside[i])) ++i;
    if (i < inside.size() && inside[i] == '{') return "{" + Rewrite(inside) + "}";
    const std::size_t keyword = i;
    while (i < inside.size() && !IsSqlBlank(inside[i]) && !IsQuote(inside[i])) ++i;
    const std::string_view word = inside.substr(keyword, i - keyword);
    const std::string_view rest = inside.substr(i);
    if (!word.empty() && (word[0] == 'd' || word[0] == 'D' || word[0] == 't' || word[0] == 'T')) {
        const std::size_t quote = rest.find('\'');
        if (quote == std::string_view::npos) return "{" + std::string(inside) + "}";
        return std::string(rest.substr(quote, QuotedEnd(rest, quote) - quote));
    }
    return Rewrite(rest);
}

std::string Rewrite(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (IsQuote(c) || c == '[' || c == '`') {
            const std::size_t end = QuotedEnd(sql, i);
            out.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        const std::size_t end = c == '{' ? EscapeEnd(sql, i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        out += RewriteEscape(sql.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    return out;
}

int CountMarkers(std::string_view sql)
{
    int markers = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        if (IsQuote(sql[i]))
            i = QuotedEnd(sql, i) - 1;
        else if (sql[i] == '?')
            ++markers;
    }
    return markers;
}

// The first word of `sql` past blanks and, when `comments`, past comments too.
std::string_view FirstWord(std::string_view sql, bool comments)
{
    std::size_t i = 0;
    while (i < sql.size()) {
        if (IsSqlBlank(sql[i])) {
            ++i;
        } else if (comments && sql.substr(i, 2) == "--") {
            const std::size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (comments && sql.substr(i, 2) == "/*") {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::size_t end = i;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])) != 0) ++end;
    return sql.substr(i, end - i);
}

}  // namespace

TDriverStatement DriverStatementOf(std::string_view sql)
{
    return {Rewrite(sql), CountMarkers(sql)};
}

bool DriverDefers(std::string_view sql)
{
    const std::string_view word = FirstWord(sql, true);
    for (const char* query : {"select", "with", "pragma", "explain"})
        if (word.size() == std::strlen(query) && StartsWithNoCase(word, query)) return true;
    return false;
}

bool DriverCountsNoRows(std::string_view sql)
{
    std::size_t i = 0;
    while (i < sql.size() && IsSqlBlank(sql[i])) ++i;
    const std::string_view rest = sql.substr(i);
    for (const char* word : {"alter", "analyze", "attach", "begin", "commit", "create", "detach", "drop", "end",
                             "reindex", "release", "rollback", "savepoint", "vacuum"})
        if (StartsWithNoCase(rest, word)) return true;
    return false;
}

bool DriverTailIsEmpty(const char* tail)
{
    if (tail == nullptr) return true;
    for (; *tail != '\0'; ++tail)
        if (!IsSqlBlank(*tail) && *tail != ';') return false;
    return true;
}

// ---- The connection --------------------------------------------------------------------------

std::optional<std::string> DriverInfoText(SQLUSMALLINT infoType, const std::string& database)
{
    switch (infoType) {
    case SQL_IDENTIFIER_QUOTE_CHAR: return "\"";
    case SQL_DBMS_NAME: return "SQLite";
    case SQL_DBMS_VER: return "3.39.3";  // the library the driver was built against
    case SQL_DRIVER_NAME: return "sqlite3odbc.so";
    case SQL_DRIVER_VER: return "0.9998";
    case SQL_DRIVER_ODBC_VER: return "03.00";
    case SQL_CATALOG_NAME_SEPARATOR: return ".";
    case SQL_SEARCH_PATTERN_ESCAPE: return "\\";
    case SQL_DATABASE_NAME:
    case SQL_SERVER_NAME: return database;
    case SQL_SPECIAL_CHARACTERS:
    case SQL_DATA_SOURCE_NAME:
    case SQL_USER_NAME:
    case SQL_CATALOG_TERM: return std::string();
    default: return std::nullopt;
    }
}

std::optional<std::uint32_t> DriverInfoNumber(SQLUSMALLINT infoType)
{
    switch (infoType) {
    case SQL_IDENTIFIER_CASE: return SQL_IC_SENSITIVE;
    case SQL_MAX_CATALOG_NAME_LEN:
    case SQL_MAX_COLUMN_NAME_LEN:
    case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN:
    case SQL_MAX_SCHEMA_NAME_LEN: return 255;
    case SQL_MAX_PROCEDURE_NAME_LEN:
    case SQL_SCHEMA_USAGE:
    case SQL_CATALOG_USAGE: return 0;
    case SQL_MAX_USER_NAME_LEN: return 16;
    case SQL_GETDATA_EXTENSIONS: return SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
    case SQL_TXN_CAPABLE: return SQL_TC_ALL;
    default: return std::nullopt;
    }
}

const std::vector<TDriverRow>& DriverTypeInfoRows()
{
    // TYPE_NAME, DATA_TYPE, COLUMN_SIZE, LITERAL_PREFIX, LITERAL_SUFFIX, CREATE_PARAMS, NULLABLE,
    // CASE_SENSITIVE, SEARCHABLE, UNSIGNED_ATTRIBUTE, FIXED_PREC_SCALE, AUTO_UNIQUE_VALUE,
    // LOCAL_TYPE_NAME, MINIMUM_SCALE, MAXIMUM_SCALE, SQL_DATA_TYPE, SQL_DATETIME_SUB,
    // NUM_PREC_RADIX, INTERVAL_PRECISION
    static const std::vector<TDriverRow> rows = [] {
        using O = std::optional<std::string>;
        const O none;
        const auto row = [&](const char* name, const char* type, const char* size, O prefix, O suffix, O params,
                             O isUnsigned, O minScale, O maxScale) {
            return TDriverRow{name, type, size, prefix, suffix, params, "1", "0", "3", isUnsigned, "0", "0", name,
                              minScale, maxScale, type, "0", none, none};
        };
        const O quote("'");
        const O length("length");
        const O hex("0x");
        return std::vector<TDriverRow>{
            row("bit", "-7", "1", none, none, none, none, none, none),
            row("tinyint", "-6", "3", none, none, none, "0", none, none),
            row("bigint", "-5", "19", none, none, none, "0", none, none),
            row("longvarbinary", "-4", "65536", hex, none, none, none, none, none),
            row("varbinary", "-3", "255", hex, none, none, none, none, none),
            row("text", "-1", "65536", quote, quote, length, none, none, none),
            row("longvarchar", "-1", "65536", quote, quote, length, none, none, none),
            row("char", "1", "255", quote, quote, length, none, none, none),
            row("integer", "4", "9", none, none, none, "0", none, none),
            row("smallint", "5", "5", none, none, none, "0", none, none),
            row("float", "6", "7", none, none, none, "0", none, none),
            row("double", "8", "15", none, none, none, "0", none, none),
            row("numeric", "8", "15", none, none, none, "0", none, none),
            row("varchar", "12", "255", quote, quote, length, none, none, none),
            row("date", "91", "10", quote, quote, none, none, none, none),
            row("time", "92", "8", quote, quote, none, none, none, none),
            row("timestamp", "93", "32", quote, quote, none, none, "0", "3"),
        };
    }();
    return rows;
}

TDriverPattern DriverPatternOf(std::string_view pattern)
{
    TDriverPattern p;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            p.text += pattern[++i];
            continue;
        }
        p.wild = p.wild || pattern[i] == '%' || pattern[i] == '_';
        p.text += pattern[i];
    }
    return p;
}

bool DriverLikeMatch(std::string_view pattern, std::string_view name)
{
    if (pattern.empty()) return name.empty();
    const char c = pattern[0];
    if (c == '%') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (DriverLikeMatch(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (c == '_') return DriverLikeMatch(pattern.substr(1), name.substr(1));
    std::size_t used = 1;
    char literal = c;
    if (c == '\\' && pattern.size() > 1) {
        literal = pattern[1];
        used = 2;
    }
    if (std::tolower(static_cast<unsigned char>(literal)) != std::tolower(static_cast<unsigned char>(name[0])))
        return false;
    return DriverLikeMatch(pattern.substr(used), name.substr(1));
}

TDriverTableTypes DriverTableTypesOf(const std::optional<std::string>& list)
{
    if (!list) return {};
    TDriverTableTypes types{false, false};
    std::string_view rest = *list;
    for (bool first = true;; first = false) {
        const std::size_t comma = rest.find(',');
        std::string_view token = rest.substr(0, comma);
        if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') token = token.substr(1, token.size() - 2);
        const bool table = token.size() == 5 && StartsWithNoCase(token, "TABLE");
        const bool view = token.size() == 4 && StartsWithNoCase(token, "VIEW");
        if (first && !table && !view) return types;
        types.tables = types.tables || table;
        types.views = types.views || view;
        if (comma == std::string_view::npos) return types;
        rest = rest.substr(comma + 1);
    }
}

std::string DriverColumnDefault(const char* dflt)
{
    if (dflt == nullptr) return "NULL";
    std::string_view text(dflt);
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    return std::string(text);
}

}  // namespace db

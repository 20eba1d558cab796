#include "platform/rtl/FormatSettings.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

namespace rtl {

namespace {

bool IsAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// A character that can serve as a separator between the fields of a date or time.
bool IsSeparatorChar(QChar c)
{
    return (c.isPunct() || c.isSymbol()) && c.category() != QChar::Other_Format;
}

// The separator a locale puts after the first of `fields` (letters of the locale's format) in a
// date or time format: the first punctuation character between that field and the next, else a
// blank when only blanks stand there, else `fallback`.
QString FindSeparator(const QString& format, QStringView fields, QString fallback)
{
    qsizetype i = 0;
    bool inQuote = false;
    while (i < format.size() && (inQuote || !fields.contains(format[i]))) {
        if (format[i] == u'\'')
            inQuote = !inQuote;
        ++i;
    }
    if (i == format.size())
        return fallback;
    const QChar field = format[i];
    while (i < format.size() && format[i] == field)
        ++i;
    bool onlyBlanks = true;
    bool any = false;
    for (; i < format.size() && !IsAsciiLetter(format[i]) && format[i] != u'\''; ++i) {
        if (IsSeparatorChar(format[i]))
            return QString(format[i]);
        any = true;
        if (format[i] != u' ')
            onlyBlanks = false;
    }
    if (any && onlyBlanks)
        return QStringLiteral(" ");
    return fallback;
}

void AppendLiteral(std::string& out, const QString& text)
{
    if (text.isEmpty())
        return;
    const char quote = text.contains(u'\'') ? '"' : '\'';
    out += quote;
    out += text.toStdString();
    out += quote;
}

// The translation of a format under way: the tokens so far and the literal text waiting to
// be quoted in front of the next one.
struct TFormatTranslation {
    std::string out;
    QString literal;

    void Flush()
    {
        AppendLiteral(out, literal);
        literal.clear();
    }
    void Append(std::string_view token)
    {
        Flush();
        out += token;
    }
};

// Quoted text starting at the quote at `i`, into `literal`; two quotes stand for one, inside
// and outside. Returns where the format goes on.
qsizetype ReadQuoted(const QString& format, qsizetype i, QString& literal)
{
    const qsizetype n = format.size();
    const auto doubled = [&](qsizetype at) { return at + 1 < n && format[at + 1] == u'\''; };
    if (doubled(i)) {
        literal += u'\'';
        return i + 2;
    }
    ++i;
    while (i < n) {
        if (format[i] != u'\'') {
            literal += format[i++];
        } else if (doubled(i)) {
            literal += u'\'';
            i += 2;
        } else {
            return i + 1;
        }
    }
    return i;
}

// A character that is no letter: the separators become "/" and ":", what has a meaning of its
// own here is quoted.
void TranslateNonLetter(QChar c, const QString& dateSep, const QString& timeSep, TFormatTranslation& t)
{
    if (c == u' ')
        t.Append(" ");  // a blank stays a blank, also where it is the date separator
    else if (QString(c) == dateSep && !dateSep.isEmpty())
        t.Append("/");
    else if (QString(c) == timeSep && !timeSep.isEmpty())
        t.Append(":");
    else if (c == u'/' || c == u':' || c == u'"')
        t.literal += c;
    else
        t.Append(QString(c).toStdString());
}

// The token of a run of `run` field letters `u`, with the run it takes (an "a" takes the "p"
// after it); nothing for a letter that is no field. A time zone ("t") is an empty token.
std::optional<std::string> FieldToken(char16_t u, const QString& format, qsizetype i, qsizetype& run)
{
    switch (u) {
    case 'd': return std::string(std::min<qsizetype>(run, 4), 'd');
    case 'M': return std::string(std::min<qsizetype>(run, 4), 'm');
    case 'y': return run >= 3 ? "yyyy" : "yy";
    case 'h':
    case 'H': return run == 1 ? "h" : "hh";
    case 'm': return run == 1 ? "n" : "nn";
    case 's': return run == 1 ? "s" : "ss";
    case 'z': return run == 1 ? "z" : "zzz";
    case 'a':
    case 'A':
        run = (i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P')) ? 2 : 1;
        return "ampm";
    case 't': return std::string();
    default: return std::nullopt;
    }
}

// A run of one letter at `i`: a field's token, else literal text. Returns where the format
// goes on.
qsizetype TranslateLetters(const QString& format, qsizetype i, TFormatTranslation& t)
{
    const qsizetype n = format.size();
    const QChar c = format[i];
    qsizetype run = 1;
    while (i + run < n && format[i + run] == c)
        ++run;
    const std::optional<std::string> token = FieldToken(c.unicode(), format, i, run);
    if (!token) {
        t.literal += format.mid(i, run);
        return i + run;
    }
    t.Flush();
    // "(t)" disappears with its brackets.
    if (c == u't' && !t.out.empty() && t.out.back() == '(' && i + run < n && format[i + run] == u')') {
        t.out.pop_back();
        ++run;
    }
    t.out += *token;
    return i + run;
}

// Blanks left at either end or doubled where a field was dropped go.
std::string TidyBlanks(const std::string& out)
{
    std::string tidy;
    for (char ch : out) {
        if (ch == ' ' && (tidy.empty() || tidy.back() == ' '))
            continue;
        tidy += ch;
    }
    while (!tidy.empty() && tidy.back() == ' ')
        tidy.pop_back();
    return tidy;
}

// Translates a locale's date or time format into the class library's tokens. Characters that
// equal the date (or time) separator become "/" (or ":"); other punctuation that has a meaning
// of its own here, and every Latin letter that is not a field, is quoted. Time-zone fields have
// no counterpart and are dropped with the brackets and blanks around them.
std::string TranslateLocaleFormat(const QString& format, const QString& dateSep, const QString& timeSep)
{
    TFormatTranslation t;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            i = ReadQuoted(format, i, t.literal);
        } else if (!IsAsciiLetter(c)) {
            TranslateNonLetter(c, dateSep, timeSep, t);
            ++i;
        } else {
            i = TranslateLetters(format, i, t);
        }
    }
    t.Flush();
    return TidyBlanks(t.out);
}

}  // namespace

TFormatSettings TFormatSettings::UsEnglish()
{
    return TFormatSettings{};
}

TFormatSettings TFormatSettings::FromLocale()
{
    return FromLocale(QLocale::system());
}

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale)
{
    TFormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().toStdString();
    s.ThousandSeparator = locale.groupSeparator().toStdString();
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    const QString dateSep = FindSeparator(shortDate, u"dMy", QStringLiteral("/"));
    const QString timeSep = FindSeparator(longTime, u"hH", QStringLiteral(":"));
    s.DateSeparator = dateSep.toStdString();
    s.TimeSeparator = timeSep.toStdString();
    s.ShortDateFormat = TranslateLocaleFormat(shortDate, dateSep, QString());
    s.LongDateFormat = TranslateLocaleFormat(longDate, dateSep, QString());
    s.ShortTimeFormat = TranslateLocaleFormat(shortTime, QString(), timeSep);
    s.LongTimeFormat = TranslateLocaleFormat(longTime, QString(), timeSep);
    s.TimeAMString = locale.amText().toStdString();
    s.TimePMString = locale.pmText().toStdString();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat).toStdString();
        s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat).toStdString();
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts from Monday = 1
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    s.CurrencyString = locale.currencySymbol().toStdString();
    s.FirstDayOfWeek = static_cast<int>(locale.firstDayOfWeek()) - 1;  // Qt counts Monday = 1
    return s;
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings = TFormatSettings::UsEnglish();
    return settings;
}

TDateOrder GetDateOrder(std::string_view dateFormat)
{
    bool inQuote = false;
    char quote = 0;
    for (char c : dateFormat) {
        if (inQuote) {
            if (c == quote)
                inQuote = false;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            inQuote = true;
            quote = c;
            break;
        case 'd':
        case 'D': return doDMY;
        case 'm':
        case 'M': return doMDY;
        case 'y':
        case 'Y': return doYMD;
        default: break;
        }
    }
    return doMDY;
}

}  // namespace rtl

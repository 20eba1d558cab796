/*
 * Reads, edits and writes semicolon-separated key=value connection strings in two dialects. In OLE
 * DB init strings "==" in a key stands for "=" and values may be quoted with " or '; in ODBC
 * strings values may be braced. One Parse turns either into an ordered TConnectionParams list,
 * which is edited with the case-insensitive FindParam, SetParam and RemoveParam and written back
 * by the matching Format function. OleDbToOdbc combines these to turn an init string for the ODBC
 * provider into an ODBC connection string, adding defaults for some drivers.
 */
#include "platform/db/ConnectionString.h"

#include <algorithm>
#include <array>

#include "platform/db/DbErrors.h"
#include "platform/rtl/SysUtils.h"

namespace db {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimView(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Reads "key=" from `text` at `pos`; "==" stands for "=" when `doubledEquals`. False when the
// segment ends before an "=".
bool ReadKey(std::string_view text, std::size_t& pos, bool doubledEquals, std::string& key)
{
    key.clear();
    while (pos < text.size()) {
        const char c = text[pos];
        // A ';' before any '=' ends the segment without a key.
        if (c == ';') return false;
        if (c == '=') {
            if (doubledEquals && pos + 1 < text.size() && text[pos + 1] == '=') {
                key += '=';
                pos += 2;
                continue;
            }
            ++pos;
            // Only the key's outer blanks are trimmed; inner spaces stay, as in "User ID".
            key = std::string(TrimView(key));
            return true;
        }
        key += c;
        ++pos;
    }
    return false;
}

void SkipToNextPair(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && text[pos] != ';') ++pos;
    if (pos < text.size()) ++pos;
}

// Reads a value up to ";" (or a quoted / braced value, then up to ";").
std::string ReadValue(std::string_view text, std::size_t& pos, std::string_view openers)
{
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    std::string value;
    // Example: with opener "{", "{a;b}}c} ; x" gives "a;b}c", and after the closing brace the rest
    // of the segment up to ';' is dropped. An unclosed opener takes the value to the end of the
    // text.
    if (pos < text.size() && openers.find(text[pos]) != std::string_view::npos) {
        const char open = text[pos++];
        const char close = open == '{' ? '}' : open;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == close) {
                if (pos < text.size() && text[pos] == close) {
                    value += close;
                    ++pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        SkipToNextPair(text, pos);
        return value;
    }
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ';') ++pos;
    // Values that are not enclosed are trimmed, so " Read " gives "Read".
    value = std::string(TrimView(text.substr(start, pos - start)));
    if (pos < text.size()) ++pos;
    return value;
}

// Empty segments and segments without "=" are skipped, pairs with an empty key are dropped, and
// duplicate keys are all kept in order.
TConnectionParams Parse(std::string_view text, bool doubledEquals, std::string_view openers)
{
    TConnectionParams params;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == ';')) ++pos;
        if (pos >= text.size()) break;
        std::string key;
        if (!ReadKey(text, pos, doubledEquals, key)) {
            SkipToNextPair(text, pos);  // a segment without "=" carries nothing
            continue;
        }
        std::string value = ReadValue(text, pos, openers);
        if (!key.empty()) params.push_back({std::move(key), std::move(value)});
    }
    return params;
}

// Values with a leading or trailing blank must be enclosed, or trimming on reading would lose the
// blank.
bool NeedsEnclosing(const std::string& value, std::string_view specials)
{
    if (value.empty()) return false;
    if (IsBlank(value.front()) || IsBlank(value.back())) return true;
    return value.find_first_of(specials) != std::string::npos;
}

std::string Doubled(const std::string& value, char quote)
{
    std::string out;
    for (char c : value) {
        out += c;
        if (c == quote) out += c;
    }
    return out;
}

// Properties of the OLE DB initialisation string that the provider itself consumes.
constexpr std::array<std::string_view, 22> kOleDbProperties{
    "Provider", "Data Source", "Extended Properties", "User ID", "Password", "Initial Catalog",
    "Persist Security Info", "Prompt", "Mode", "Connect Timeout", "General Timeout", "Location",
    "Locale Identifier", "OLE DB Services", "Window Handle", "Cache Authentication", "Encrypt Password",
    "Mask Password", "Impersonation Level", "Protection Level", "Integrated Security", "File Name"};

bool IsOleDbProperty(std::string_view key)
{
    return std::any_of(kOleDbProperties.begin(), kOleDbProperties.end(),
                       [&](std::string_view p) { return rtl::SameText(p, key); });
}

// Whether the ODBC pairs name the PostgreSQL driver, by DRIVER or as the driver of their DSN.
bool NamesPostgresDriver(const TConnectionParams& odbc)
{
    const std::optional<std::string> driver = FindParam(odbc, "DRIVER");
    const std::optional<std::string> dsn = FindParam(odbc, "DSN");
    const std::string driverName = rtl::UpperCase(dsn ? DataSourceDriver(*dsn) : driver.value_or(""));
    return rtl::Pos("POSTGRES", driverName) > 0 || rtl::Pos("PSQLODBC", driverName) > 0;
}

}  // namespace

TConnectionParams ParseInitString(std::string_view text) { return Parse(text, true, "\"'"); }

std::string FormatInitString(const TConnectionParams& params)
{
    std::string out;
    for (const TConnectionParam& p : params) {
        if (!out.empty()) out += ';';
        std::string key;
        // Each '=' in a key is doubled so that ReadKey reads it back as part of the key.
        for (char c : p.key) {
            key += c;
            if (c == '=') key += '=';
        }
        out += key + '=';
        // A value that starts with a quote is enclosed too, or the reader would take it as quoted.
        // The quote is ' when the value holds " but no ', otherwise ", and that quote is doubled:
        // a"b becomes 'a"b' and it's becomes "it's".
        if (NeedsEnclosing(p.value, ";\"'") || (!p.value.empty() && (p.value[0] == '"' || p.value[0] == '\''))) {
            const char quote = p.value.find('"') != std::string::npos && p.value.find('\'') == std::string::npos ? '\''
                                                                                                             : '"';
            out += quote + Doubled(p.value, quote) + quote;
        } else {
            out += p.value;
        }
    }
    return out;
}

TConnectionParams ParseOdbcString(std::string_view text) { return Parse(text, false, "{"); }

std::string FormatOdbcString(const TConnectionParams& params)
{
    std::string out;
    for (const TConnectionParam& p : params) {
        if (!out.empty()) out += ';';
        out += p.key + '=';
        // Example: DRIVER=PostgreSQL Unicode is written as DRIVER={PostgreSQL Unicode}, and any
        // "}" inside a braced value is doubled.
        const bool brace = NeedsEnclosing(p.value, ";{}") ||
                           (rtl::SameText(p.key, "DRIVER") && p.value.find(' ') != std::string::npos);
        out += brace ? "{" + Doubled(p.value, '}') + "}" : p.value;
    }
    return out;
}

std::optional<std::string> FindParam(const TConnectionParams& params, std::string_view key)
{
    // Searches from the end, so with duplicates the last occurrence wins, which fits SetParam
    // appending at the end.
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (rtl::SameText(it->key, key)) return it->value;
    return std::nullopt;
}

void SetParam(TConnectionParams& params, std::string_view key, std::string value)
{
    // Every case-insensitive match is removed first, so the key ends up exactly once, as the last
    // pair.
    RemoveParam(params, key);
    params.push_back({std::string(key), std::move(value)});
}

void RemoveParam(TConnectionParams& params, std::string_view key)
{
    std::erase_if(params, [&](const TConnectionParam& p) { return rtl::SameText(p.key, key); });
}

const std::vector<TProviderInfo>& InstalledProviders()
{
    // A fixed list built once on the first call; nothing is queried from the system here.
    static const std::vector<TProviderInfo> providers{
        {"MSDASQL.1", "ODBC data sources"},
        {"Microsoft.Jet.OLEDB.4.0", "Desktop database file"},
        {"SQLOLEDB.1", "Database server"},
        {"MSDAORA.1", "Database server"},
    };
    return providers;
}

std::string ProviderOf(std::string_view initString)
{
    const std::optional<std::string> provider = FindParam(ParseInitString(initString), "Provider");
    // A missing or empty Provider counts as the ODBC provider.
    return provider && !provider->empty() ? *provider : std::string("MSDASQL");
}

bool IsOdbcProvider(std::string_view provider)
{
    const std::string_view p = TrimView(provider);
    // Accepts "MSDASQL" alone or followed by "." and a suffix, ignoring case and outer blanks;
    // "MSDASQLX" is rejected.
    if (p.size() < 7 || !rtl::SameText(p.substr(0, 7), "MSDASQL")) return false;
    return p.size() == 7 || p[7] == '.';
}

std::string OleDbToOdbc(std::string_view initString, const std::optional<std::string>& userId,
                        const std::optional<std::string>& password)
{
    const TConnectionParams params = ParseInitString(initString);
    const std::optional<std::string> provider = FindParam(params, "Provider");
    // Only init strings for the ODBC provider can be converted, and a string without a Provider
    // passes as one.
    if (provider && !provider->empty() && !IsOdbcProvider(*provider))
        throw EDatabaseError("Provider \"" + *provider +
                             "\" is not supported: connections are opened through the OLE DB provider for ODBC "
                             "(MSDASQL) only.");

    // The Extended Properties value is already an ODBC string, and it forms the base that
    // everything else is merged into.
    TConnectionParams odbc = ParseOdbcString(FindParam(params, "Extended Properties").value_or(""));
    const bool namesSource =
        FindParam(odbc, "DSN") || FindParam(odbc, "FILEDSN") || FindParam(odbc, "DRIVER");
    // Data Source becomes the DSN, placed first, only when the extended properties name no DSN,
    // FILEDSN or DRIVER of their own.
    if (const auto source = FindParam(params, "Data Source"); source && !source->empty() && !namesSource)
        odbc.insert(odbc.begin(), {"DSN", *source});
    if (const auto catalog = FindParam(params, "Initial Catalog"); catalog && !catalog->empty())
        SetParam(odbc, "DATABASE", *catalog);
    // An explicit userId or password, even an empty one, overrides the one in the init string.
    if (const auto user = userId ? userId : FindParam(params, "User ID"); user) SetParam(odbc, "UID", *user);
    if (const auto pwd = password ? password : FindParam(params, "Password"); pwd) SetParam(odbc, "PWD", *pwd);
    // Each init-string key that is not a provider property is passed on as it is, replacing any
    // extended property of the same name.
    for (const TConnectionParam& p : params)
        if (!IsOleDbProperty(p.key)) SetParam(odbc, p.key, p.value);

    const std::optional<std::string> driver = FindParam(odbc, "DRIVER");
    const std::optional<std::string> dsn = FindParam(odbc, "DSN");
    // These defaults apply only to a SQLite driver named directly without a DSN, and never replace
    // values the string already sets.
    if (driver && !dsn && rtl::Pos("SQLITE", rtl::UpperCase(*driver)) > 0) {
        if (!FindParam(odbc, "NoCreat")) odbc.push_back({"NoCreat", "1"});
        if (!FindParam(odbc, "StepAPI")) odbc.push_back({"StepAPI", "1"});
    }
    // A PostgreSQL server that vanishes with the network is noticed after about two minutes
    // of silence (30 s, then 9 probes 10 s apart) instead of the system's two hours.
    if (NamesPostgresDriver(odbc)) {
        if (!FindParam(odbc, "KeepaliveTime")) odbc.push_back({"KeepaliveTime", "30"});
        if (!FindParam(odbc, "KeepaliveInterval")) odbc.push_back({"KeepaliveInterval", "10"});
    }
    return FormatOdbcString(odbc);
}

// For PostgreSQL connections, asks the driver to read results through a cursor in batches of
// kCursorFetchRows rows, unless the string already sets this. The original text is kept and pairs
// are appended to it, so its formatting is not rewritten.
std::string WithCursorReading(std::string_view odbcString)
{
    const TConnectionParams odbc = ParseOdbcString(odbcString);
    if (!NamesPostgresDriver(odbc)) return std::string(odbcString);
    std::string out(odbcString);
    const auto add = [&](const char* pair) {
        while (!out.empty() && (IsBlank(out.back()) || out.back() == ';')) out.pop_back();
        if (!out.empty()) out += ';';
        out += pair;
    };
    // CX packs several of the driver's switches into one value, this one among them.
    if (!FindParam(odbc, "UseDeclareFetch") && !FindParam(odbc, "B6") && !FindParam(odbc, "CX"))
        add("UseDeclareFetch=1");
    if (!FindParam(odbc, "Fetch") && !FindParam(odbc, "A7")) add(("Fetch=" + std::to_string(kCursorFetchRows)).c_str());
    return out;
}

// The ODBC string contains ';', so FormatInitString quotes it: "DSN=x;UID=y" becomes Extended
// Properties="DSN=x;UID=y".
std::string MakeOdbcInitString(std::string_view odbcConnectionString)
{
    return FormatInitString({{"Provider", "MSDASQL.1"},
                             {"Persist Security Info", "False"},
                             {"Extended Properties", std::string(odbcConnectionString)}});
}

}  // namespace db

#pragma once
// What the SQLite3 ODBC driver makes of SQLite's statements and results, for the embedded
// database read through SQLite's own library (embedded/EmbeddedLink.h): both paths give the same
// fields, values, texts and errors. Found by testing the installed driver, and held to it by
// tests that read the same rows through both (tests/db/EmbeddedDirectTest.cpp).
//
// Promises, as the driver does it:
// - Columns: the type a declared type maps to (by its leading word, "int" but not "inter" an
//   integer, a VARCHAR or VARBINARY of more than 255 a long one; no declared type, as an
//   expression has, is VARCHAR(255)), its size from "(m)" or "(m,d)" read as C int, the
//   described name after its last ".", every column nullable.
// - Values: the driver holds each value as a text (an integer in decimal, a float as SQLite
//   writes it, a BLOB as X'HEX', any text up to its first zero byte) and converts that text:
//   integers as strtoll in base 0, floats as strtod, dates, times and timestamps with its own
//   lenient readers. A text it cannot read is NULL (the data layer then shows the text).
// Not as the driver does it, which both paths then read alike (Recordset.h): a bit is true for
// any number but zero (the driver looks at the first character, so -1 is false), and a time
// of hours and minutes with AM or PM after it ("3:00 PM") is read, in a time column as in a
// timestamp's time alone (the driver reads none in a time column).
// - Statements: ODBC escapes ({d '...'}, {fn ...}, {call ...}) rewritten, "?" counted outside
//   quotes, SELECT, WITH, PRAGMA and EXPLAIN run only as their rows are fetched (one that
//   returns none never runs), a data definition or transaction statement counts no rows.
// - The connection's answers (SQLGetInfo) and the data type list (SQLGetTypeInfo).
// Where the driver reads past the end of a text or out of its own tables (a timestamp whose
// date has two fields, a zone on a month out of range), the answer here is NULL instead.
//
// Data layer only (it brings in the ODBC type headers).

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// ---- Columns ---------------------------------------------------------------------------------

struct TDriverType {
    SQLSMALLINT sqlType = SQL_VARCHAR;
    int size = 255;    // "m": the described size and the catalogue's BUFFER_LENGTH
    int digits = 0;    // "d": the catalogue's COLUMN_SIZE
    bool isUnsigned = true;
};

// The type of a column declared as `declared` (sqlite3_column_decltype; nullptr: none).
TDriverType DriverTypeOf(const char* declared);
// The type name the driver describes: the declared type up to "(", trimmed; "varchar" for none.
std::string DriverTypeName(const char* declared);
// The name the driver describes for a result column named `name` by SQLite.
std::string DriverColumnName(const char* name);

// ---- Values ----------------------------------------------------------------------------------

std::optional<std::int64_t> DriverInteger(const char* text);
std::optional<double> DriverFloat(const char* text);
// A number is true when it is not zero (-1 too), any other text when it starts with "t" or "y".
bool DriverBit(std::string_view text);
// False: NULL.
bool DriverDate(const char* text, SQL_DATE_STRUCT& date);
bool DriverTime(const char* text, SQL_TIME_STRUCT& time);
// A time alone is on `today` (the local date when the value is read).
bool DriverTimestamp(const char* text, const SQL_DATE_STRUCT& today, SQL_TIMESTAMP_STRUCT& stamp);
// X'HEX' (upper case) of a BLOB value.
std::string DriverBlobText(std::string_view bytes);

// ---- Statements ------------------------------------------------------------------------------

struct TDriverStatement {
    std::string sql;  // escapes rewritten
    int markers = 0;  // "?" outside quotes, in the text as given
};
TDriverStatement DriverStatementOf(std::string_view sql);
// Whether the statement is read as a query: run at its first fetch, and not at all when it
// returns no rows.
bool DriverDefers(std::string_view sql);
// Whether the driver counts no rows for it (data definition, transactions and the like).
bool DriverCountsNoRows(std::string_view sql);
// Whether what follows a prepared statement is only blanks and semicolons.
bool DriverTailIsEmpty(const char* tail);

// ---- The connection --------------------------------------------------------------------------

// The SQLGetInfo answers the data layer asks for; nullopt for any other (as a failed call).
// `database` is the file the link names.
std::optional<std::string> DriverInfoText(SQLUSMALLINT infoType, const std::string& database);
std::optional<std::uint32_t> DriverInfoNumber(SQLUSMALLINT infoType);

// The rows of SQLGetTypeInfo(SQL_ALL_TYPES), every column as its text or NULL.
using TDriverRow = std::vector<std::optional<std::string>>;
const std::vector<TDriverRow>& DriverTypeInfoRows();

// Catalogue name arguments: `pattern` with the escape character "\" taken out, and whether
// it has a "%" or "_" left unescaped (then the driver matches it with LIKE, else exactly,
// ignoring ASCII case).
struct TDriverPattern {
    std::string text;
    bool wild = false;
};
TDriverPattern DriverPatternOf(std::string_view pattern);
// LIKE as the driver matches column names: "%" and "_" wild, "\" escapes, ASCII case ignored.
bool DriverLikeMatch(std::string_view pattern, std::string_view name);
// Which table types a SQLTables type list asks for; both false: none.
struct TDriverTableTypes {
    bool tables = true;
    bool views = true;
};
TDriverTableTypes DriverTableTypesOf(const std::optional<std::string>& list);
// A column default as SQLColumns gives it: "NULL" for none, one pair of outer quotes taken off.
std::string DriverColumnDefault(const char* dflt);

}  // namespace db

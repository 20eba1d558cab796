#pragma once
// Running statements on a connection whose PostgreSQL driver reads results through a server
// cursor (WithCursorReading in ConnectionString.h): a result then comes in blocks as it is
// fetched, instead of whole when the statement runs.
//
// The driver wraps every statement it takes for a query (SELECT, WITH ...) in a cursor. Two
// kinds of statement do not fit one: a statement run for its effect (TADOConnection::Execute)
// is run with the cursor switched off for it alone, so that it runs, counts its rows and
// fails exactly as without the setting (a WITH clause before INSERT, UPDATE or DELETE cannot
// stand in a cursor); and a query whose WITH clause changes data, which the server refuses in
// a cursor (SQLSTATE 0A000), is run once more without one. Nothing has run when the server
// refuses it. On any other connection both run the statement as it is.
//
// Data layer only: it speaks to the driver through OdbcConnection.h, on the connection's worker.

#include <string>

namespace db {

class TLink;
class TStatement;

// Whether `link` speaks through the PostgreSQL driver (by the name the driver gives itself).
bool IsPostgresDriver(TLink& link);
// Whether `link` speaks through the SQLite3 ODBC driver (by the name the driver gives itself),
// which holds every value as a text and converts it when asked for another type.
bool IsSqliteDriver(const TLink& link);

// Whether statements on `link` are read through the PostgreSQL driver's cursor.
bool ReadsThroughCursor(TLink& link);

// Runs a statement whose rows are read as they are wanted.
void ExecForRows(TStatement& statement, const std::string& sql);

// Runs a statement with its whole result read at once (a statement run for its effect).
void ExecWhole(TStatement& statement, const std::string& sql);

}  // namespace db

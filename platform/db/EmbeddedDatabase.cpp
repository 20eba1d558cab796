#include "platform/db/EmbeddedDatabase.h"

#include <sqlite3.h>
#include <strings.h>

#include <mutex>

#include "platform/rtl/Log.h"

namespace db {

namespace {

thread_local TEmbeddedOpen* gOpenScope = nullptr;

// The SQL functions that reach past the database: load_extension loads and runs a library
// named by the statement (the SQLite3 ODBC driver switches it on for every connection, for its
// LoadExt key), and the driver's blob_import and blob_export read and write any file.
bool ReachesPastTheDatabase(const char* function)
{
    for (const char* name : {"load_extension", "blob_import", "blob_export"})
        if (strcasecmp(function, name) == 0) return true;
    return false;
}

// Asked for every part of every statement as it is compiled, views' and triggers' included:
// a statement that calls one of those functions is refused ("not authorized"). The driver
// loads the libraries of a link's own LoadExt key through the library's C call, which this
// does not see, so those still load.
int Authorize(void*, int action, const char*, const char* function, const char*, const char*)
{
    return action == SQLITE_FUNCTION && function != nullptr && ReachesPastTheDatabase(function) ? SQLITE_DENY
                                                                                                : SQLITE_OK;
}

// The automatic extension: runs inside every open of the library, on the opening thread.
int OnOpen(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    RefuseReachingPastTheDatabase(connection);
    TEmbeddedOpen::Opening(connection);
    return SQLITE_OK;
}

}  // namespace

void PrepareEmbeddedDatabase() noexcept
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Both are refused (SQLITE_MISUSE) once the library is in use: it then keeps its lock
        // per connection and its statistics, and is only slower.
        if (sqlite3_config(SQLITE_CONFIG_MULTITHREAD) != SQLITE_OK ||
            sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
            rtl::LogLine("The embedded database's library was in use before it could be set up",
                         "it keeps its settings");
        // Registering starts the library, so it comes after the settings.
        FollowEmbeddedConnections();
    });
}

void FollowEmbeddedConnections() noexcept
{
    if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen)) != SQLITE_OK)
        rtl::LogLine("The embedded database's connections cannot be followed",
                     "a slow call is cancelled by its driver, and its driver's SQL may load libraries");
}

void RefuseReachingPastTheDatabase(void* connection) noexcept
{
    sqlite3_set_authorizer(static_cast<sqlite3*>(connection), &Authorize, nullptr);
}

void TEmbeddedConnection::Interrupt() const noexcept
{
    if (handle_ != nullptr) sqlite3_interrupt(static_cast<sqlite3*>(handle_));
}

TEmbeddedOpen::TEmbeddedOpen() noexcept : outer_(gOpenScope) { gOpenScope = this; }

TEmbeddedOpen::~TEmbeddedOpen() { gOpenScope = outer_; }

TEmbeddedConnection TEmbeddedOpen::Connection() const noexcept
{
    return opened_ == 1 ? TEmbeddedConnection(handle_) : TEmbeddedConnection();
}

void TEmbeddedOpen::Opening(void* handle) noexcept
{
    TEmbeddedOpen* scope = gOpenScope;
    if (scope == nullptr) return;
    scope->handle_ = handle;
    ++scope->opened_;
}

}  // namespace db

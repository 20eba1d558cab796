#include "platform/db/EmbeddedDatabase.h"

#include <sqlite3.h>

#include "platform/rtl/Log.h"

namespace db {

namespace {

thread_local TEmbeddedOpen* gOpenScope = nullptr;

// The automatic extension: runs inside every open of the library, on the opening thread.
int OnOpen(sqlite3* connection, const char**, const sqlite3_api_routines*)
{
    TEmbeddedOpen::Opening(connection);
    return SQLITE_OK;
}

}  // namespace

void PrepareEmbeddedDatabase() noexcept
{
    // Both are refused (SQLITE_MISUSE) once the library is in use: it then keeps its lock per
    // connection and its statistics, and is only slower.
    if (sqlite3_config(SQLITE_CONFIG_MULTITHREAD) != SQLITE_OK || sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
        rtl::LogLine("The embedded database's library was in use before it could be set up", "it keeps its settings");
    // Registering starts the library, so it comes after the settings.
    if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&OnOpen)) != SQLITE_OK)
        rtl::LogLine("The embedded database's connections cannot be followed", "a slow call is cancelled by its driver");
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

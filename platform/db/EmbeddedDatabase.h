#pragma once
// The embedded database's library (SQLite), which its ODBC driver loads into this process, set
// up for the way this layer calls drivers.
//
// The embedded database's own backend (embedded/EmbeddedLink.h) opens its connections through
// the same library and depends on no registration here: it interrupts the connection it opened
// itself, and puts the refusal below on it itself (RefuseReachingPastTheDatabase).
//
// Every call into a driver runs on a worker thread, one call at a time per connection
// (TOdbcConnection), so the library's own lock around every call on a connection only costs:
// two atomic operations per value read, more than a quarter of a read's time once the process
// has threads. The library is therefore put in its multi-thread mode (no lock per connection,
// its shared state still locked) and keeps no memory statistics (a lock on every allocation).
// The one call that came from a second thread is the cancel of a call that outlasts its
// timeout: the driver's SQLCancel closes the statement while the cancelled call still runs
// in it, which only the lock per connection made safe. A connection of the embedded
// database is therefore cancelled with the library's interrupt, which is safe from any thread
// and leaves the statement to the thread that runs it (TEmbeddedConnection::Interrupt).
//
// The library learns of every connection it opens through an automatic extension, which hands
// the connection opened on this thread to the TEmbeddedOpen in scope there, and refuses on
// every connection, the driver's included, the statements that call a function reaching past
// the database: load_extension (a project's SQL never loads code, whatever a driver switched
// on) and the driver's blob_import and blob_export. A library a link's own LoadExt key names
// is still loaded by the driver when it connects: the user wrote it there. A driver that
// brings its own copy of the library opens nothing this process can see: its connections are
// cancelled with SQLCancel as any other driver's, and its copy keeps its own settings.

namespace db {

// Sets the library up and registers the extension, on the first call in the process; later
// calls do nothing. Called before the first connection: by OdbcEnvironment, and by the
// embedded link, which may open the library before any driver is looked up. A library already
// in use keeps its settings (it refuses them then) and still has its connections handed over.
void PrepareEmbeddedDatabase() noexcept;
// Registers the extension (PrepareEmbeddedDatabase does); again after the library's list of
// them was emptied (sqlite3_reset_auto_extension). Registering it twice keeps one.
void FollowEmbeddedConnections() noexcept;

// Refuses on `connection` (a sqlite3*) the statements that call a function reaching past the
// database ("not authorized" when they are compiled); the extension does it on every
// connection the library opens.
void RefuseReachingPastTheDatabase(void* connection) noexcept;

// A connection of the embedded database, as the library knows it; empty for any other.
class TEmbeddedConnection {
public:
    TEmbeddedConnection() = default;
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Ends the connection's running statement with the library's "interrupted" error at its
    // next step; nothing when none runs. Safe from any thread while the connection is open.
    void Interrupt() const noexcept;

private:
    friend class TEmbeddedOpen;
    explicit TEmbeddedConnection(void* handle) noexcept : handle_(handle) {}
    void* handle_ = nullptr;
};

// For as long as it is in scope, collects the connections the library opens on this thread
// (a driver connecting). Scopes nest: the innermost one collects.
class TEmbeddedOpen {
public:
    TEmbeddedOpen() noexcept;
    ~TEmbeddedOpen();
    TEmbeddedOpen(const TEmbeddedOpen&) = delete;
    TEmbeddedOpen& operator=(const TEmbeddedOpen&) = delete;

    // How many connections were opened meanwhile (a driver of another database: none).
    int Opened() const noexcept { return opened_; }
    // The connection opened meanwhile, when it was exactly one; else empty.
    TEmbeddedConnection Connection() const noexcept;

    // Called by the extension for every connection the library opens on this thread.
    static void Opening(void* handle) noexcept;

private:
    TEmbeddedOpen* outer_;
    void* handle_ = nullptr;
    int opened_ = 0;
};

}  // namespace db

/*
 * Builds the SQLite file of order rows that the grid benchmarks read. BuildOrdersTable fills one
 * transaction through a single prepared insert, each value derived only from the row number, so
 * the same count always gives the same rows. BuildOrdersFolder makes a fresh /var/tmp folder and
 * builds orders.db there. Any SQLite failure goes through Check, which prints it and ends the
 * process.
 */
#include "OrdersTable.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <stdlib.h>

namespace bench {

namespace {

void Check(int rc, sqlite3* db, const char* what)
{
    // DONE and ROW count as success, so sqlite3_step results pass the same check.
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "building the orders table: %s: %s\n", what, db != nullptr ? sqlite3_errmsg(db) : "?");
    std::exit(1);
}

}  // namespace

void BuildOrdersTable(const std::string& path, long long rows)
{
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer_id INTEGER, status VARCHAR(12),"
                       " order_date DATE, amount NUMERIC(10,2), note VARCHAR(40));"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO orders VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr), db, "prepare");
    const char* statuses[] = {"Open", "Shipped", "Paid", "Cancelled"};
    char date[16], note[48];
    for (long long i = 1; i <= rows; ++i) {
        // Example: i = 14 gives year 20(10+14) = 2024, month 1+2 = 3, day 1+14 = 15, so
        // "2024-03-15".
        std::snprintf(date, sizeof date, "20%02lld-%02lld-%02lld", 10 + (i % 15), 1 + (i % 12), 1 + (i % 28));
        std::snprintf(note, sizeof note, "deliver to door %lld", (i * 7919) % 1000);
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_int64(insert, 2, 1 + (i * 31) % 5000);
        // The status literals outlive the statement, so they are bound STATIC; the reused date and
        // note buffers need TRANSIENT.
        sqlite3_bind_text(insert, 3, statuses[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, static_cast<double>((i * 37) % 100000) / 100.0);
        // Every third id has a null note.
        if (i % 3 == 0)
            sqlite3_bind_null(insert, 6);
        else
            sqlite3_bind_text(insert, 6, note, -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

std::filesystem::path BuildOrdersFolder(const std::string& prefix, long long rows)
{
    std::string name = "/var/tmp/" + prefix + "-XXXXXX";
    // mkdtemp rewrites the X's in place, so it needs a writable buffer ending in a nul.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        std::fprintf(stderr, "building the orders table: no temporary folder in /var/tmp\n");
        std::exit(1);
    }
    const std::filesystem::path folder = buffer.data();
    std::printf("Building %lld order rows...\n", rows);
    // Shows the message before the long build starts.
    std::fflush(stdout);
    BuildOrdersTable((folder / "orders.db").string(), rows);
    return folder;
}

}  // namespace bench

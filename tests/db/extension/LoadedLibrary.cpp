// A library SQLite can load as an extension, for the tests that show who may load one: once
// loaded it has run (it writes the file GW_LOADED_MARK names, when set) and its function
// gw_loaded() answers 1.
#include <sqlite3ext.h>

#include <cstdio>
#include <cstdlib>

SQLITE_EXTENSION_INIT1

namespace {

void Loaded(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 1); }

}  // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (const char* mark = std::getenv("GW_LOADED_MARK")) {
        if (std::FILE* f = std::fopen(mark, "a")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
    }
    return sqlite3_create_function(db, "gw_loaded", 0, SQLITE_UTF8, nullptr, &Loaded, nullptr, nullptr);
}

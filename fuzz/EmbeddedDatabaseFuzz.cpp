// Fuzz target of the embedded database read directly (embedded/EmbeddedLink.h): the bytes are an
// SQLite file, written where a link names it and opened through the link as a project opens
// it. Every schema list is read (tables, views, columns, indexes, types), and every
// table's rows with every field's value and display text, as the pages take them. A hostile
// file may be refused with the database's error (EDatabaseError) anywhere; anything else (a
// crash, another exception, a leak, a hang) is a finding.
//
// Views are listed but not read: a view computes what its definition says, which may be
// endless; reading a stored table costs what the file holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"

namespace {

// Enough to walk every kind of page a small file holds, few enough that an input stays quick.
constexpr int kMostTables = 16;
constexpr int kMostRows = 2000;

std::vector<std::string> Names(db::TADOConnection& connection, const std::vector<db::TVariant>& restrictions)
{
    db::TADODataSet list(nullptr);
    connection.OpenSchema(db::siTables, restrictions, &list);
    std::vector<std::string> names;
    for (list.First(); !list.Eof() && static_cast<int>(names.size()) < kMostTables; list.Next())
        names.push_back(list.FieldByName("TABLE_NAME")->AsString());
    return names;
}

void ReadSchema(db::TADOConnection& connection, db::TSchemaInfo info, const std::vector<db::TVariant>& restrictions)
{
    db::TADODataSet list(nullptr);
    try {
        connection.OpenSchema(info, restrictions, &list);
        for (list.First(); !list.Eof(); list.Next())
            for (db::TField* f : list.Fields()) (void)f->DisplayText();
    } catch (const db::EDatabaseError&) {
        // The file's own error: refused, as it may be.
    }
}

void ReadTable(db::TADOConnection& connection, const std::string& table)
{
    std::string quoted = "\"";
    for (const char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    db::TADOQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText("SELECT * FROM " + quoted);
    try {
        query.Open();
        int rows = 0;
        for (query.First(); !query.Eof() && rows < kMostRows; query.Next(), ++rows)
            for (db::TField* f : query.Fields()) {
                (void)f->DisplayText();
                (void)f->AsString();
            }
    } catch (const db::EDatabaseError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = fuzz::ScratchFolder() + "/input.db";
    // What the last input's connection left beside its file (a journal, a write-ahead log).
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::remove(file + suffix, ignored);
    }
    rtl::WriteStringToFile(file, std::string(reinterpret_cast<const char*>(data), size));

    db::TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file + ";NoCreat=1"));
    try {
        connection.Open();
    } catch (const db::EDatabaseError&) {
        return 0;
    }
    std::vector<std::string> tables;
    try {
        tables = Names(connection, {});
        (void)Names(connection, {db::TVariant(), db::TVariant(), db::TVariant(), db::TVariant("VIEW")});
    } catch (const db::EDatabaseError&) {
        return 0;
    }
    const db::TVariant none;
    ReadSchema(connection, db::siColumns, {});
    ReadSchema(connection, db::siProviderTypes, {});
    for (const std::string& table : tables) {
        ReadSchema(connection, db::siColumns, {none, none, db::TVariant(table)});
        ReadSchema(connection, db::siIndexes, {none, none, none, none, db::TVariant(table)});
    }
    try {
        for (const std::string& table : Names(connection, {none, none, none, db::TVariant("TABLE")}))
            ReadTable(connection, table);
    } catch (const db::EDatabaseError&) {
    }
    return 0;
}

// Static pages written from a forward-only reading of a result of many read steps, as the design
// window writes them, cost one thread per connection: the browsing query's, started when it
// opens, and the reading's own connection's; the count, the reading of every step and the pages
// start none. Threads are counted as the process starts them (pthread_create).

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

#include "designer/ColumnModel.h"
#include "designer/ExpStatic.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/ForwardQuery.h"
#include "platform/rtl/Files.h"
#include "tests/support/ThreadStarts.h"

using namespace designer;
namespace fs = std::filesystem;
using threadstarts::ThreadsStarted;

TEST(ExportThreads, PagesOfManyReadStepsCostOneThreadPerConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.path().toStdString() + "/rows.db";
    rtl::WriteStringToFile(file, "");
    const int rows = static_cast<int>(db::TForwardQuery::RowsPerRead) * 8 + 3;

    const auto started = ThreadsStarted();
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
    conn.Open();
    conn.Execute("CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(40))");
    conn.Execute("INSERT INTO t WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(rows) + ") SELECT i, 'Tom & \"Jerry\" <' || i || '>' FROM n");
    db::TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("SELECT id, name FROM t ORDER BY id");
    query.Open();
    TColumnModel columns;
    columns.RebuildColumnList("Reset", query);
    EXPECT_EQ(ThreadsStarted() - started, 1u) << "opening the connection starts its thread";

    TPageSettings settings;
    settings.split = true;
    settings.recordsPerPage = 100;
    settings.frames = false;
    const fs::path out = fs::path(dir.path().toStdString()) / "pages";
    fs::create_directories(out);
    const std::unique_ptr<db::TForwardQuery> reading = OpenForwardReading(query);
    ASSERT_TRUE(reading);
    // The reading has a connection of its own unless it could not open one.
    const unsigned connections = reading->Connection() == &conn ? 1 : 2;
    EXPECT_EQ(ThreadsStarted() - started, connections);
    const THtmlExport e{settings, columns, *reading, {}, "", [&] { return reading->CountRecords(); }};
    EXPECT_EQ(ExportHtmlPages(e, (out / "Rows.html").string()).records, rows);
    int pages = 0;
    for (const auto& f : fs::directory_iterator(out)) pages += f.path().extension() == ".html" ? 1 : 0;
    EXPECT_GT(pages, rows / 100);
    // The rows were counted on one more connection while the reading went on.
    EXPECT_EQ(ThreadsStarted() - started, connections + 1) << "one thread per connection, whatever the steps";
}

/*
 * Writes a statement's static HTML pages the way the design window does. It opens a scrollable
 * query on the caller's connection and builds the column list from it, then hands the writer a
 * forward-only reading of that query. It answers the records written and the connections used.
 */
#include "DesignPages.h"

#include <memory>

#include "designer/ColumnModel.h"
#include "designer/ExpStatic.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/ForwardQuery.h"

namespace bench {

using db::EDatabaseError;

TPagesWritten WriteDesignPages(db::TADOConnection& connection, const std::string& select, bool split,
                               const std::string& file)
{
    db::TADOQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText(select);
    query.Open();
    designer::TColumnModel columns;
    columns.RebuildColumnList("Reset", query);
    designer::TPageSettings settings;
    settings.split = split;
    settings.recordsPerPage = 100;
    settings.frames = false;
    settings.headerNavigation = 1;
    settings.footerNavigation = 2;
    // A null reading means the rows cannot be streamed, so the function throws rather than falling
    // back to the scrollable query.
    const std::unique_ptr<db::TForwardQuery> reading = designer::OpenForwardReading(query);
    if (!reading) throw EDatabaseError("The rows cannot be read forward");
    TPagesWritten written;
    // Split pages count their rows first, on one more connection while the reading goes on.
    written.connections = (reading->Connection() == &connection ? 1 : 2) + (split ? 1 : 0);
    // The count callback captures `reading` by reference, so `e` must not outlive this scope.
    const designer::THtmlExport e{settings, columns, *reading, {}, "", [&] { return reading->CountRecords(); }};
    written.records = designer::ExportHtmlPages(e, file).records;
    return written;
}

}  // namespace bench

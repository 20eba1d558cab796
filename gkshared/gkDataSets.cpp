/*
 * Implements the class records of the library's data source, query and stored procedure. Each data
 * set first publishes its added properties, then limits what is published to the ADO base's list,
 * its SQL or ProcedureName, and the library's own names. RegisterDataSetClasses registers these
 * classes together with the table and query-by-example classes.
 */
#include "gkshared/gkDataSets.h"

#include "gkshared/gkQBE.h"
#include "gkshared/gkTable.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/db/DbClasses.h"

namespace gkshared {

GW_IMPLEMENT_CLASS(TgkDataSource, db::TDataSource) {}

TgkDataSource::TgkDataSource(classes::TComponent* owner) : db::TDataSource(owner) {}

TgkDataSource::~TgkDataSource() = default;

GW_IMPLEMENT_CLASS(TgkQuery, db::TADOQuery)
{
    PublishExtras(p);
    p.PublishOnly({GK_ADO_DATA_SET_PUBLISHED, "SQL",
                   // the library's
                   "ControlType", "LookupFields", "LookupLinks", "PictureMasks", "ValidateWithMask", "OnFilter",
                   "OnFilterEscape", "OnFilterOptions", "OnInvalidValue"});
}

TgkQuery::TgkQuery(classes::TComponent* owner) : TgkDataSetExtras(owner) {}

TgkQuery::~TgkQuery() = default;

GW_IMPLEMENT_CLASS(TgkStoredProc, db::TADOStoredProc)
{
    PublishExtras(p);
    // Same list as the query's, with ProcedureName in place of SQL.
    p.PublishOnly({GK_ADO_DATA_SET_PUBLISHED, "ProcedureName",
                   // the library's
                   "ControlType", "LookupFields", "LookupLinks", "PictureMasks", "ValidateWithMask", "OnFilter",
                   "OnFilterEscape", "OnFilterOptions", "OnInvalidValue"});
}

TgkStoredProc::TgkStoredProc(classes::TComponent* owner) : TgkDataSetExtras(owner) {}

TgkStoredProc::~TgkStoredProc() = default;

void RegisterDataSetClasses()
{
    // A function-local static runs the registration on the first call only. Later calls,
    // concurrent ones included, wait for it or skip it, so nothing is registered twice.
    static const bool done = [] {
        db::RegisterDbClasses();
        classes::RegisterClasses<TgkDataSource, TgkQuery, TgkStoredProc, TgkTable, TgkQBE>();
        return true;
    }();
    (void)done;
}

}  // namespace gkshared

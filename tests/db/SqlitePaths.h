#pragma once
// The two ways the data layer reads an SQLite file that a link names through the SQLite3 ODBC
// driver: through SQLite's own library, and through the driver ("DirectRead=0"). The data
// layer's tests of SQLite run over both (INSTANTIATE_TEST_SUITE_P(..., SqlitePaths(), ...)).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/db/ConnectionString.h"

namespace dbtest {

struct TSqlitePath {
    const char* name;
    const char* odbcEnd;  // what the link's ODBC string ends with
};

inline void PrintTo(const TSqlitePath& path, std::ostream* out) { *out << path.name; }

inline ::testing::internal::ParamGenerator<TSqlitePath> SqlitePaths()
{
    static const TSqlitePath paths[] = {{"Library", ""}, {"Driver", ";DirectRead=0"}};
    return ::testing::ValuesIn(paths);
}

inline std::string SqlitePathName(const ::testing::TestParamInfo<TSqlitePath>& info) { return info.param.name; }

// The initialisation string of a link to the SQLite file `file`, read the way `path` says.
inline std::string SqliteInitString(const std::string& file, const TSqlitePath& path)
{
    return db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file + path.odbcEnd);
}

}  // namespace dbtest

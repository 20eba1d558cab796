// The yardsticks the data layer's readings are measured against: a statement read straight
// through the ODBC driver manager, every value as the driver's text, with nothing kept.
//
// Promises: each reader connects with `odbcString`, then times (wall and this process's
// processor time) from running `sql` to its last row; it answers the rows read and the bytes
// of text they held, and rows 0 when no text at all came (a reading that read nothing is not
// a fast one). A failed connect or statement ends the process with a message on stderr.
// AsTheProgramReads runs a reader the way the program runs its driver calls: the embedded
// database's library set up as the program sets it, the calls made on a second thread while
// the first waits.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace bench {

struct TBareRead {
    long long rows = 0;
    std::size_t bytes = 0;
    double seconds = 0;     // wall, from running the statement to its last row
    double cpuSeconds = 0;  // processor time meanwhile, every thread's
};

// SQLGetData for every value of every row.
TBareRead ReadPerValue(const std::string& odbcString, const std::string& sql);
// Every column bound as text with room for 128 bytes, 1,024 rows per fetch: the driver's
// ceiling, since a longer value would be cut.
TBareRead ReadBoundBlocks(const std::string& odbcString, const std::string& sql);
// A row per fetch: short columns bound as text, long ones (long texts and byte strings) read
// whole with SQLGetData; the fastest reading that never cuts a value on a driver without
// SQL_GD_BLOCK.
TBareRead ReadBoundRows(const std::string& odbcString, const std::string& sql);

// Whether the driver lets SQLGetData read a row of a block (SQL_GD_BLOCK).
bool DriverKeepsGetDataInBlocks(const std::string& odbcString);

TBareRead AsTheProgramReads(const std::function<TBareRead()>& read);

}  // namespace bench

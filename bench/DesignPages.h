// The static pages of a statement written as the design window writes them: the query it
// browses opened on `connection`, its column list, and the pages read from a forward-only
// reading of the same statement, 100 records a page when split, no frames. Shared by the page
// benchmarks so that each times the same work.
//
// Promises: answers the records written and how many connections the writing used (1 when the
// reading shares the query's, else 2, and one more for split pages, whose rows are counted on a
// connection of their own); raises what the query or the writer raises.
#pragma once

#include <string>

#include "platform/db/AdoConnection.h"

namespace bench {

struct TPagesWritten {
    int records = 0;
    int connections = 0;
};

TPagesWritten WriteDesignPages(db::TADOConnection& connection, const std::string& select, bool split,
                               const std::string& file);

}  // namespace bench

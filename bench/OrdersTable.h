// The orders-like table the grid benchmarks read (integers, texts, dates, decimals, a third of
// the notes null) and the statement both sides of a benchmark run on it.
//
// Promises: BuildOrdersTable writes a new SQLite file at `path` holding `rows` rows with ids
// 1..rows, the same rows for the same count; on a failure it prints why and ends the process.
// BuildOrdersFolder makes a new folder in /var/tmp (on disk, as a user's program folder is)
// named from `prefix`, says it builds the rows and writes them there as "orders.db"; the
// caller removes the folder.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

inline constexpr const char* kOrdersSelect =
    "SELECT order_id, customer_id, status, order_date, amount, note FROM orders ORDER BY order_id";

void BuildOrdersTable(const std::string& path, long long rows);
std::filesystem::path BuildOrdersFolder(const std::string& prefix, long long rows);

}  // namespace bench

#pragma once
// Reading exported files back for the export tests: the tables a reader must give back, the
// jobs of the Python reader (tests/grid/export_reader.py, which documents how it reads each
// format) and running it, and the sheet program (ssconvert, of gnumeric).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Files.h"

namespace exportread {

// A cell a reader must give back: a text, a number, or a cell not checked.
struct TCell {
    enum class TKind { Text, Number, Unchecked };
    TCell(const char* t) : text(t) {}
    TCell(std::string t) : text(std::move(t)) {}
    static TCell Number(std::string t)
    {
        TCell c(std::move(t));
        c.kind = TKind::Number;
        return c;
    }
    static TCell Unchecked()
    {
        TCell c("");
        c.kind = TKind::Unchecked;
        return c;
    }
    TKind kind = TKind::Text;
    std::string text;
};
using TRow = std::vector<TCell>;
using TTable = std::vector<TRow>;

inline std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

inline std::string Json(const TTable& table)
{
    std::string out = "[\n";
    for (std::size_t r = 0; r < table.size(); ++r) {
        out += "[";
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            const TCell& cell = table[r][c];
            if (c > 0) out += ",";
            out += cell.kind == TCell::TKind::Unchecked ? std::string("null")
                   : cell.kind == TCell::TKind::Number  ? cell.text
                                                        : JsonString(cell.text);
        }
        out += r + 1 < table.size() ? "],\n" : "]\n";
    }
    return out + "]\n";
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }
inline bool HaveSheetProgram() { return Shell("command -v ssconvert >/dev/null 2>&1") == 0; }

// One file for the Python reader: its format ("csv", "fixed", "sylk", "html"), its path,
// further members of the job ("" or starting with a comma: "delimiter", "quoted",
// "write_csv") and the table it must read as (none: only its format's rules are checked).
inline std::string Job(const std::string& format, const std::string& path, const std::string& members,
                       const TTable* expected)
{
    std::string job = "{\"format\": " + JsonString(format) + ", \"file\": " + JsonString(path) + members;
    if (expected != nullptr) job += ",\n\"expect\": " + Json(*expected);
    return job + "}";
}

// Runs the Python reader over the jobs (its files in the folder `dir`): "" when every file
// reads right, else the reader's report.
inline std::string Read(const std::string& dir, const std::vector<std::string>& jobs)
{
    std::string list = "[\n";
    for (std::size_t i = 0; i < jobs.size(); ++i) list += (i > 0 ? ",\n" : "") + jobs[i];
    rtl::SaveFileAtomically(dir + "/jobs.json", list + "\n]\n");
    const int status = Shell(std::string(GW_PYTHON) + " '" + GW_SOURCE_DIR + "/tests/grid/export_reader.py' '" + dir +
                             "/jobs.json' >'" + dir + "/report.txt' 2>&1");
    const std::string report = rtl::ReadFileToString(dir + "/report.txt");
    return status == 0 ? std::string() : report + "(status " + std::to_string(status) + ")";
}

// Has the sheet program read `file` and write what it read into `out` (CSV or Gnumeric's
// own file, by the name's ending); its exit status. It reads dates in its locale's order,
// month first in the one it is given, as the grid's default settings write them.
inline int Sheet(const std::string& file, const std::string& out)
{
    return Shell("LC_ALL=C.UTF-8 ssconvert '" + file + "' '" + out + "' >/dev/null 2>&1");
}

}  // namespace exportread

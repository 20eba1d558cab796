// Fuzz target of the grid export over settings from a fuzzed INI section: the grid loads the
// section as its column list (widths, titles, group captions), lays its columns out, and
// writes its records in the type, options and delimiter the first bytes choose. The input is
// those bytes, then the section's lines.
//
// Promises checked: any section ends in an export or the settings warning, never a crash, an
// overflow or a hang; the file's size stays within what the records and the section hold (a
// stored width never makes it grow beyond the widest column); a delimited header line starts
// no cell with a formula's sign.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/GridFuzzSupport.h"
#include "grid/GridExport.h"
#include "gkshared/GridRoutines.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace {

const char* const kDelimiters[] = {",", "\t", "", ";", "||"};

// The cells of a delimited line that a sheet reads as unquoted text (a quoted cell starts
// with its quote and is skipped whole): none may start with a formula's sign.
bool HeaderCellsGuarded(const std::string& text, const std::string& delimiter)
{
    const std::string line = text.substr(0, text.find("\r\n"));
    for (std::size_t i = 0; i <= line.size();) {
        std::size_t end = i;
        if (i < line.size() && line[i] == '"') {
            for (end = i + 1; end < line.size(); ++end) {
                if (line[end] != '"') continue;
                if (end + 1 < line.size() && line[end + 1] == '"') ++end;
                else break;
            }
        } else if (grid::gkNeedsFormulaGuard(nullptr, line.substr(i, line.find(delimiter, i) - i))) {
            return false;
        }
        end = line.find(delimiter, end);
        if (end == std::string::npos) break;
        i = end + delimiter.size();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const grid::TgkGridExportType types[] = {grid::gkgetTxt, grid::gkgetHTML, grid::gkgetSYLK};
    const grid::TgkGridExportType type = types[input.ConsumeIntegralInRange(0, 2)];
    const auto optionBits = input.ConsumeIntegral<std::uint16_t>();
    const std::string delimiter = kDelimiters[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kDelimiters) - 1)];
    const bool useTFields = input.ConsumeBool();
    const std::string section = input.ConsumeRemainingBytesAsString();

    fuzz::GridBench bench;
    fuzz::GridBench::WriteSection(section);
    bench.grid->SetUseTFields(useTFields);
    bench.grid->IniAttributes()->SetEnabled(true);
    try {
        bench.ShowAndOpen();
    } catch (const rtl::Exception&) {
        // A stored column list that does not read (a width that is no number) fails the
        // opening with its message, as the program shows it to the user.
        return 0;
    }
    bench.grid->IniAttributes()->SetEnabled(false);  // no save of the loaded list at the end

    grid::TgkExportOptions& options = *bench.grid->ExportOptions();
    const std::string out = fuzz::ScratchFolder() + "/export.out";
    options.SetFileName(out);
    options.SetExportType(type);
    grid::TgkExportSaveOptions set;
    for (int bit = 0; bit <= grid::esoClipboard; ++bit) {
        const auto option = static_cast<grid::TgkExportSaveOption>(bit);
        // The clipboard is the window system's; every other option is fair game.
        if ((optionBits >> bit & 1) != 0 && option != grid::esoClipboard) set.Include(option);
    }
    options.SetOptions(set);
    options.SetDelimiter(delimiter);
    try {
        options.Save();
    } catch (const rtl::Exception&) {
        return 0;  // a failed write is reported, as a user would see it
    }
    const std::string text = rtl::ReadFileToString(out);
    // Four lines of the records and their titles, each at most every column's widest width
    // (the column list comes from the section), with room for markup.
    const std::size_t columns = static_cast<std::size_t>(bench.grid->Selected()->Count()) + 5;
    fuzz::Check(text.size() <= 64 * 1024 + 8 * (section.size() + 4096) +
                                   8 * columns * (static_cast<std::size_t>(gkshared::kgkMaxColumnChars) + 1024),
                "the export's size is bounded by the records and the section");
    if (type == grid::gkgetTxt && !delimiter.empty() && set.Contains(grid::esoShowHeader))
        fuzz::Check(HeaderCellsGuarded(text, delimiter), "no title starts a formula");
    return 0;
}

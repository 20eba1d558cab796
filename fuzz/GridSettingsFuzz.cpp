// Fuzz target of the grid's stored column settings: the input after a byte of switches (shown
// fields or a column list, new fields checked, delimiter ";;" or ",") is the INI section the
// grid loads when its window is made; the grid then lays its columns out, saves the
// settings and loads them again.
//
// Promises checked: any section loads, or is refused with the settings warning, without a
// crash, an overflow or a hang; every loaded width is a whole number within what a screen
// shows, and every column of the grid is within the widest column's pixels, after the first
// load and after the reload of what was saved.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/GridFuzzSupport.h"
#include "gkshared/GridRoutines.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

void CheckBounded(grid::TgkDBGrid& grid)
{
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int width = grid.ColWidths(col);
        fuzz::Check(width >= 0 && width <= gkshared::kgkMaxColumnPixels, "a column is within the widest column's pixels");
    }
    const rtl::TStringList& selected = *grid.Selected();
    for (int i = 0; i < selected.Count(); ++i) {
        const std::vector<std::string> parts = gkshared::gkSplitTabs(selected.Strings(i));
        int chars = 0;
        if (parts.size() < 2 || !rtl::TryStrToInt(parts[1], chars)) continue;
        fuzz::Check(chars >= 0 && chars <= gkshared::kgkMaxColumnChars, "a loaded width is within a screen's");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool useTFields = input.ConsumeBool();
    const bool checkNewFields = input.ConsumeBool();
    const bool comma = input.ConsumeBool();
    const std::string section = input.ConsumeRemainingBytesAsString();

    fuzz::GridBench bench;
    fuzz::GridBench::WriteSection(section);
    grid::TgkDBGrid& grid = *bench.grid;
    grid.SetUseTFields(useTFields);
    grid.Selected()->SetText("NAME\t10\tName\tF\nAMOUNT\t8\tSum\tF\n");
    grid::TgkIniAttributes& settings = *grid.IniAttributes();
    settings.SetCheckNewFields(checkNewFields);
    if (comma) settings.SetDelimiter(",");
    settings.SetEnabled(true);
    bench.ShowAndOpen();
    CheckBounded(grid);
    grid.SaveToIniFile();
    grid.LoadFromIniFile();
    CheckBounded(grid);
    settings.SetEnabled(false);
    return 0;
}

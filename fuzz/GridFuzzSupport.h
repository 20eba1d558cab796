#pragma once
// A published grid for the grid fuzz targets: shown on a form of a window system whose
// windows are blank (so the grid has a handle and lays its columns out, with a font 7 pixels
// a character), over an in-memory data set of a text, a number, a memo and a Boolean field
// holding values a sheet or a page must not take for markup or formulas. Its settings live in
// an INI file of the scratch folder, section "Columns".
//
// Each input makes a bench of its own, so that no column list or field setting of one input
// carries over to the next.

#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "grid/PublishedDBGrid.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontMeasure.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/testing/BlankWindowSystem.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/MemDataSet.h"

namespace fuzz {

class GridBench {
public:
    GridBench()
    {
        static ui::TBlankWindowSystem windows;
        ui::SetWindowSystem(&windows);
        form = std::make_unique<ui::TForm>(nullptr);
        form->SetName("FormMain");
        form->SetBounds(0, 0, 400, 300);
        grid = new grid::TgkDBGrid(form.get());
        grid->SetName("Grid1");
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 400, 200);
        grid->IniAttributes()->SetFileName(IniPath());
        grid->IniAttributes()->SetSectionName("Columns");
        ds.columns = {{"NAME", db::ftString, 40}, {"AMOUNT", db::ftFloat}, {"NOTE", db::ftMemo}, {"OK", db::ftBoolean}};
        const db::TVariant null;
        ds.AddRow({db::TVariant("=HYPERLINK(\"http://x/?\"&B2,\"Open\")"), db::TVariant(-5.5), db::TVariant("a\r\nb"),
                   db::TVariant(true)});
        ds.AddRow({db::TVariant(" \n@SUM(A1)"), db::TVariant(1e300), db::TVariant("<b>&amp;\"x\"</b>"),
                   db::TVariant(false)});
        ds.AddRow({db::TVariant("-1+2"), null, null, null});
        source.SetDataSet(&ds);
        grid->SetDataSource(&source);
    }
    ~GridBench()
    {
        ds.Close();
        grid->SetDataSource(nullptr);
        form.reset();
    }
    GridBench(const GridBench&) = delete;
    GridBench& operator=(const GridBench&) = delete;

    static std::string IniPath() { return ScratchFolder() + "/grid.ini"; }
    // Writes `body` as the section "Columns" of the settings file.
    static void WriteSection(std::string_view body)
    {
        rtl::WriteStringToFile(IniPath(), "[Columns]\n" + std::string(body) + "\n");
    }
    // Shows the form and opens the records: the grid loads its settings when enabled.
    void ShowAndOpen()
    {
        form->Show();
        ds.Open();
    }

    ui::TScriptedDialogs dialogs;  // every warning answered, none waits for a window
    ui::TDialogServiceScope dialogScope{dialogs};
    std::unique_ptr<ui::TForm> form;
    grid::TgkDBGrid* grid = nullptr;
    db::TDataSource source{nullptr};
    dbtest::TMemDataSet ds{nullptr};
};

}  // namespace fuzz

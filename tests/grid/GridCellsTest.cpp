// Cells and input of the data grid without a display: DrawCell on the recording canvas,
// keyboard navigation over the in-memory data set (editing) and the SQLite sample through
// the ADO query (browsing), and the property setters the Options map feeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/DBGrid.h"
#include "grid/DBGrid_p.h"
#include "gkshared/GridRoutines.h"
#include "grid/InplaceEdit.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/ConnectionString.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/db/MemDataSet.h"
#include "tests/grid/GridTestSupport.h"

namespace {

using namespace grid;
using namespace gkshared;
using db::TVariant;

// A grid that opens the protected DrawCell, KeyDown and KeyPress to the tests and replaces several
// virtual hooks with plain fields: a right-to-left switch, a set of selected record numbers, and
// one control that stands over every cell of a single column. Tests drive the grid's behaviour by
// setting these fields directly.
class TCellGrid : public TgkCustomDBGrid {
public:
    using TgkCustomDBGrid::TgkCustomDBGrid;
    using TgkCustomDBGrid::DrawCell;
    using TgkCustomDBGrid::KeyDown;
    using TgkCustomDBGrid::KeyPress;
    // Lets a case mirror the grid by flipping a flag; the right-to-left key and mouse cases set it
    // and then clear it again.
    bool rightToLeft = false;
    bool UseRightToLeftGrid() const override { return rightToLeft; }
    // Multi-record selection as the published grid keeps it: record numbers here.
    std::set<int> selected;
    // Selection is stored by the data set's RecNo at the moment of the call, so the grid has to
    // move the data set to the record before it selects, unselects or asks. Because this is a set,
    // selecting the same record twice leaves one entry.
    void SelectRecord() override { selected.insert(DataLink().DataSet()->RecNo()); }
    void UnselectRecord() override { selected.erase(DataLink().DataSet()->RecNo()); }
    void UnselectAll() override { selected.clear(); }
    bool IsActiveRecordSelected() override { return selected.count(DataLink().DataSet()->RecNo()) > 0; }
    // A control over the cells of one column, placed as the paint cycle places it.
    ui::TWinControl* cellControl = nullptr;
    int cellControlCol = -1;
    // The row is ignored, so every row of cellControlCol counts as a custom cell. With cellControl
    // null, no cell counts.
    bool IsCustomCell(int col, int) override { return cellControl != nullptr && col == cellControlCol; }
    // Mirrors the paint cycle: records the control as the placed one, then gives it the bounds of
    // the current cell (Col, Row). It uses cellControl without a check, so each caller sets
    // cellControl before any path that reaches here.
    void PlaceCellControl() override
    {
        SetPlacedControl(cellControl);
        const ui::TRect r = CellRect(Col(), Row());
        cellControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
};

// Adds DrawCell helpers that read the grid's private draw canvas through TgkDBGridPrivate and
// return what its recording device logged.
class CellsFixture : public gridtest::TGridFixture<TCellGrid> {
public:
    // A reference dynamic_cast throws std::bad_cast when the draw canvas's device is not a
    // TRecordingDevice, so a wrong setup fails loudly rather than reading null.
    ui::TRecordingDevice& Device()
    {
        return dynamic_cast<ui::TRecordingDevice&>(*TgkDBGridPrivate(*grid).GetDrawCanvas()->Device());
    }
    // The recorded lines of one DrawCell call.
    std::vector<std::string> Draw(int col, int row, ui::TGridDrawState state = {}, ui::TRect rect = {})
    {
        // Clearing first means the returned log holds only the lines of this one DrawCell call.
        Device().ClearLog();
        // A default rectangle has Right 0 and stands for "the cell's own rectangle". A
        // caller-given rectangle whose Right is 0 would also be replaced.
        if (rect.Right == 0) rect = grid->CellRect(col, row);
        grid->DrawCell(col, row, rect, state);
        return Device().Log();
    }
    // True when any recorded line contains part anywhere; the cases match colours and text
    // fragments, not whole lines.
    static bool Has(const std::vector<std::string>& log, const std::string& part)
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // rfind with position 0 only tests for a prefix, so this returns the first line that begins
    // with "Text(", or an empty string when there is none.
    static std::string TextLine(const std::vector<std::string>& log)
    {
        for (const std::string& l : log)
            if (l.rfind("Text(", 0) == 0) return l;
        return {};
    }
};

// Built with the same FormatColor the recording device uses, so they compare directly with the
// logged pen and underline strings.
const std::string kBlue = ui::FormatColor(rtl::clBlue);
const std::string kRed = ui::FormatColor(rtl::clRed);

// ---- DrawCell ----------------------------------------------------------------------------------------

TEST_F(CellsFixture, DrawCellByKindOfCellAndState)
{
    // The three records fill ID, NAME and CITY, which sit in grid columns 1 to 3 behind the
    // indicator in column 0.
    MakeData(3);
    // Makes NAME (grid column 2) a link column, so its data cells draw underlined in the link
    // colour.
    grid->ControlType()->SetText("NAME;URL-Link\n");
    grid->PaintOptions()->SetActiveRecordColor(rtl::clYellow);
    ShowAndOpen();
    TgkDBGridOptions shown = grid->Options();
    shown.Include(dgAlwaysShowSelection);
    grid->SetOptions(shown);
    // The current cell starts on the first record and the first data column; the "current cell"
    // cases depend on this.
    ASSERT_EQ(grid->Row(), 1);
    ASSERT_EQ(grid->Col(), 1);
    // clHighlight is a system colour, so it is changed to RGB before formatting, matching how the
    // grid logs the brush.
    const std::string highlight = "brush=" + ui::FormatColor(rtl::ColorToRGB(rtl::clHighlight));
    const std::string yellow = "brush=" + ui::FormatColor(rtl::clYellow);

    // wanted has to appear in some logged line. unwanted must appear in none, and an empty string
    // means it is not checked.
    struct Case {
        const char* name;
        int col, row;
        ui::TGridDrawState state;
        bool rowSelect;
        std::string wanted;   // a part of some recorded line
        std::string unwanted; // never recorded ("" for no check)
    };
    const std::vector<Case> cases = {
        {"title of a field", 1, 0, {ui::gdFixed}, false, "\"ID\"", ""},
        {"indicator cell fills in the title colour", 0, 1, {ui::gdFixed}, false,
         "brush=" + ui::FormatColor(rtl::ColorToRGB(rtl::clBtnFace)), ""},
        {"data text", 3, 2, {}, false, "\"c2\"", "brush=" + ui::FormatColor(rtl::ColorToRGB(rtl::clHighlight))},
        {"URL cell blue underlined", 2, 2, {}, false, "/underline color=" + kBlue, ""},
        {"current cell without row select", 1, 1, {ui::gdSelected}, false, highlight, yellow},
        {"other selected cell: the active-record colour", 2, 1, {ui::gdSelected}, false, yellow, ""},
        {"row select: every cell the active-record colour", 1, 1, {ui::gdSelected}, true, yellow, highlight},
    };
    // Each case sets or clears dgRowSelect itself, so the option state of one case never carries
    // over to the next.
    for (const Case& c : cases) {
        TgkDBGridOptions o = grid->Options();
        if (c.rowSelect)
            o.Include(dgRowSelect);
        else
            o.Exclude(dgRowSelect);
        grid->SetOptions(o);
        const std::vector<std::string> log = Draw(c.col, c.row, c.state);
        EXPECT_TRUE(Has(log, c.wanted)) << c.name << ::testing::PrintToString(log);
        if (!c.unwanted.empty()) {
            EXPECT_FALSE(Has(log, c.unwanted)) << c.name;
        }
        // Drawing another row moves the link's active record to that row, and DrawCell has to put
        // it back. The data set staying on record 1 after every case shows this happened.
        EXPECT_EQ(ds->RecNo(), 1) << c.name;  // the link's active record came back
    }
    // The link cell under the mouse turns red.
    TgkDBGridPrivate(*grid).SetLinkHover({2, 2});
    EXPECT_TRUE(Has(Draw(2, 2), "/underline color=" + kRed));
    // Without the active-record colour, a selected cell is clHighlight.
    grid->PaintOptions()->SetActiveRecordColor(rtl::clNone);
    EXPECT_TRUE(Has(Draw(2, 1, {ui::gdSelected}), highlight));
}

// With two records, rows 1 and 2 hold data. Row 4 falls past the data and draws nothing, while row
// 2 still draws.
TEST_F(CellsFixture, DrawCellLeavesRowsPastTheDataAndDataCellsOfAnInactiveLink)
{
    MakeData(2);
    ShowAndOpen();
    // Six rows against two records creates the rows past the data that DrawCell has to skip.
    grid->SetRowCount(6);  // more rows than records, as while the layout catches up
    EXPECT_TRUE(Draw(1, 4).empty());
    EXPECT_FALSE(Draw(1, 2).empty());
    // Once the link is inactive, a data cell records nothing, but the indicator and title cells
    // still paint.
    ds->Close();
    grid->SetRowCount(4);
    EXPECT_TRUE(Draw(1, 1).empty());      // data cell: the background stays
    EXPECT_FALSE(Draw(0, 1).empty());     // indicator and title cells are drawn
    EXPECT_FALSE(Draw(1, 0, {ui::gdFixed}).empty());
}

// The row boundary comes with each cell: under a data cell by the line style, under an
// indicator cell as the fixed part's dark edge, never twice for one cell, and not under the
// title rows (the fixed part closes them) or without dgRowLines.
TEST_F(CellsFixture, EachCellDrawsTheRowBoundaryUnderItOnce)
{
    MakeData(3);
    ShowAndOpen();
    // The expected pens come from the grid's LineColors as RGB strings: DataColor for data rows
    // and FixedColor for the indicator edge.
    const std::string silver = "pen=" + ui::FormatColor(rtl::ColorToRGB(grid->LineColors()->DataColor));
    const std::string black = "pen=" + ui::FormatColor(rtl::ColorToRGB(grid->LineColors()->FixedColor));
    struct Case {
        const char* name;
        int col, row;
        ui::TGridDrawState state;
        std::string pen;  // the pen of the line under the cell ("" for none)
    };
    const Case cases[] = {
        {"data cell", 2, 2, {}, silver},
        {"indicator cell", 0, 2, {ui::gdFixed}, black},
        {"title cell", 2, 0, {ui::gdFixed}, ""},
    };
    for (const Case& c : cases) {
        const ui::TRect r = grid->CellRect(c.col, c.row);
        // Matches a polyline point whose y coordinate is the cell's bottom: the comma before it
        // and the space after it keep, for example, bottom 36 from matching 360.
        const std::string under = "," + std::to_string(r.Bottom) + " ";
        const std::vector<std::string> log = Draw(c.col, c.row, c.state);
        const auto lines = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind("Polyline(", 0) == 0 && l.find(under) != std::string::npos;
        });
        // A data cell and an indicator cell each produce exactly one line at their bottom. A title
        // cell produces none.
        EXPECT_EQ(lines, c.pen.empty() ? 0 : 1) << c.name << ::testing::PrintToString(log);
        if (!c.pen.empty()) {
            EXPECT_TRUE(Has(log, c.pen)) << c.name;
        }
        // The cell's line is done: asking again draws nothing.
        Device().ClearLog();
        // The grid remembers which row lines it has drawn. Asking directly for the same cell's
        // line a second time therefore records nothing, which is what keeps the boundary from
        // being drawn twice.
        TgkDBGridPrivate(*grid).DrawRowLine(r, c.state, c.row);
        EXPECT_TRUE(Device().Log().empty()) << c.name;
    }
    // Without dgRowLines, a data cell draws no polyline at all, neither its boundary nor anything
    // else.
    grid->SetOptions(grid->Options() - TgkDBGridOptions{dgRowLines});
    const std::vector<std::string> log = Draw(2, 2);
    EXPECT_FALSE(Has(log, "Polyline(")) << ::testing::PrintToString(log);
}

// A cell handler that throws costs its own drawing only: the paint goes on and the log
// names the handler and its error.
TEST_F(CellsFixture, AThrowingCellHandlerIsLoggedAndTheGridStillPaints)
{
    // Each data cell calls the handler, so every cell throws. The paint has to catch each error
    // separately for the last cell to be drawn.
    MakeData(3);
    ShowAndOpen();
    grid->OnDrawDataCell = [](classes::TObject*, const ui::TRect&, db::TField*, ui::TGridDrawState) {
        throw std::runtime_error("handler broke");
    };
    // Gathers the log lines written while it is alive. Every captured line has to name DrawCell
    // and carry the handler's message.
    rtl::TLogCapture capture;
    Device().ClearLog();
    // Cell drawing is recorded on the grid's own draw device, and the window canvas records output
    // of its own. Both logs have to be non-empty after a paint in which every handler threw.
    ui::TRecordingCanvas window;
    EXPECT_NO_THROW(grid->PaintTo(window));
    const std::vector<std::string> log = Device().Log();
    EXPECT_TRUE(Has(log, "\"name 1\""));
    EXPECT_TRUE(Has(log, "\"c3\""));  // the last data cell was still drawn
    EXPECT_FALSE(window.Log().empty());
    ASSERT_FALSE(capture.Lines().empty());
    for (const std::string& line : capture.Lines()) {
        EXPECT_NE(line.find("TgkCustomDBGrid::DrawCell"), std::string::npos) << line;
        EXPECT_NE(line.find("handler broke"), std::string::npos) << line;
    }
}

// A throwing OnDrawDataCell is swallowed inside DrawCell. A throwing OnCalcCellColors passes out
// of DrawCell, but only after the active record has been restored.
TEST_F(CellsFixture, DrawCellSwallowsADrawHandlerErrorAndRestoresTheRecordOnOthers)
{
    MakeData(3);
    ShowAndOpen();
    // Counts handler calls to show that DrawCell calls it exactly once for one cell, even though
    // it throws.
    int calls = 0;
    grid->OnDrawDataCell = [&](classes::TObject*, const ui::TRect&, db::TField*, ui::TGridDrawState) {
        ++calls;
        throw std::runtime_error("handler");
    };
    std::vector<std::string> log;
    EXPECT_NO_THROW(log = Draw(2, 3));
    EXPECT_EQ(calls, 1);
    // Row 3 shows record 3's name, so the default text was drawn before the handler ran.
    EXPECT_TRUE(Has(log, "\"name 3\""));  // the default text went first
    EXPECT_EQ(grid->DataLink().ActiveRecord(), 0);
    grid->OnDrawDataCell = nullptr;
    grid->OnCalcCellColors = [](classes::TObject*, db::TField*, ui::TGridDrawState, bool, classes::TFont*, ui::TBrush*) {
        throw std::runtime_error("colours");
    };
    EXPECT_THROW(Draw(2, 3), std::runtime_error);
    // The link's active record is back to 0 and the data set still reads record 1, although the
    // colour handler's exception left DrawCell.
    EXPECT_EQ(grid->DataLink().ActiveRecord(), 0);  // restored before the error went on
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "name 1");
}

// OnCalcCellColors sets a lime brush, so the cell's fill can be found in the log by that colour.
TEST_F(CellsFixture, DrawCellCutsTheRightEdgeAtTwiceTheWidth)
{
    MakeData(3);
    ShowAndOpen();
    grid->OnCalcCellColors = [](classes::TObject*, db::TField*, ui::TGridDrawState, bool, classes::TFont*,
                                ui::TBrush* brush) { brush->SetColor(rtl::clLime); };
    // A rectangle that reaches 5000 on the right. The fill for it has to stop at 800.
    const ui::TRect wide{50, 20, 5000, 36};
    const std::vector<std::string> log = Draw(2, 2, {}, wide);
    EXPECT_TRUE(Has(log, "FillRect(50,20,800,36 brush=" + ui::FormatColor(rtl::clLime))) << ::testing::PrintToString(log);
}

// Three kinds of blob: a 20 by 10 JPEG, text that is no picture, and an empty value. Only the
// first can be decoded and drawn.
TEST_F(CellsFixture, PictureCellsDrawTheFieldsPictureOrOnlyTheBackground)
{
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}, {"PIC", db::ftBlob}};
    // Twenty times ten pixels of one value, matching the width and height passed to EncodeJpeg.
    const std::vector<std::uint32_t> red(20 * 10, 0xFFFF0000u);
    ds->AddRow({TVariant(1), TVariant(ui::EncodeJpeg(20, 10, red))});
    ds->AddRow({TVariant(2), TVariant(std::string("not a picture"))});
    ds->AddRow({TVariant(3), TVariant(std::string())});
    source->SetDataSet(ds.get());
    // Stretch To Fit makes the decoded picture cover the whole cell, which is why the copy has to
    // land on exactly CellRect(2, 1).
    grid->ControlType()->SetText("PIC;Bitmap;Stretch To Fit;Source Copy\n");
    ShowAndOpen();
    // Counts the ways a picture can reach the canvas, either a canvas copy or a pixel blit, so a
    // cell with no picture has to show zero of both.
    const auto copies = [](const std::vector<std::string>& log) {
        return std::count_if(log.begin(), log.end(), [](const std::string& l) {
            return l.rfind("CopyFrom(", 0) == 0 || l.rfind("DrawPixels(", 0) == 0;
        });
    };
    std::vector<std::string> log = Draw(2, 1);
    EXPECT_EQ(copies(log), 1) << ::testing::PrintToString(log);
    EXPECT_TRUE(Has(log, "CopyFrom(" + ui::FormatRect(grid->CellRect(2, 1)))) << ::testing::PrintToString(log);
    for (int row : {2, 3}) {
        log = Draw(2, row);
        EXPECT_EQ(copies(log), 0) << row;
        EXPECT_TRUE(Has(log, "FillRect(")) << row;  // the background
    }
    // Drawing rows 2 and 3 moved the active record; the data set has to be back on record 1.
    EXPECT_EQ(ds->RecNo(), 1);
    // A highlighted picture cell is framed.
    TgkDBGridOptions o = grid->Options();
    o.Include(dgAlwaysShowSelection);
    grid->SetOptions(o);
    Draw(2, 1, {ui::gdSelected});
    // A highlighted picture cell is framed instead of filled with the highlight colour, and the
    // paint state records this as CellFramed.
    EXPECT_TRUE(TgkDBGridPrivate(*grid).PaintState().CellFramed);
}

// A control that paints copies of itself into grid cells.
class TCopyPainter : public ui::TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Records, for each paint, whether the control was painting as a copy for a grid cell at that
    // moment. The cell-copy test expects exactly one true entry.
    std::vector<bool> paints;  // gkIsPaintCopyInGrid at each paint
    // Holds the field's text as seen during each paint. This shows which record was current while
    // the copy was made.
    std::vector<std::string> texts;
    db::TField* field = nullptr;

protected:
    // Fills a small fuchsia square so the copy has recorded drawing of its own, and logs the copy
    // mark and the field text before painting.
    void Paint() override
    {
        paints.push_back(gkIsPaintCopyInGrid(this));
        if (field != nullptr) texts.push_back(field->AsString());
        Canvas()->Brush()->SetColor(rtl::clFuchsia);
        Canvas()->FillRect({0, 0, 4, 4});
    }
};

// CITY uses a named painter control as its cells. ID uses an image list whose index is the ID
// value, drawn at the image's own size.
TEST_F(CellsFixture, CustomControlCellsArePaintedAsCopiesAndImageIndexCellsAsImages)
{
    MakeData(3);
    auto* painter = new TCopyPainter(form.get());
    painter->SetName("Painter");
    painter->SetParent(grid);
    auto* images = new ui::TImageList(form.get());
    images->SetWidth(4);
    images->SetHeight(4);
    // Two 4 by 4 images, so image indexes 0 and 1 exist and ID values of 2 or more name no image.
    images->AddPixels(std::vector<std::uint32_t>(16, 0xFF00FF00u));
    images->AddPixels(std::vector<std::uint32_t>(16, 0xFF0000FFu));
    grid->SetImageList(images);
    grid->ControlType()->SetText("CITY;CustomEdit;Painter\nID;ImageIndex;Original Size\n");
    ShowAndOpen();
    // The painter reads CITY during its paint, so its text shows which record DrawCell made
    // current for the copy.
    painter->field = ds->FieldByName("CITY");
    std::vector<std::string> log = Draw(3, 2);
    EXPECT_EQ(painter->paints, (std::vector<bool>{true}));
    EXPECT_EQ(painter->texts, (std::vector<std::string>{"c2"}));  // the cell's record was current
    EXPECT_FALSE(gkIsPaintCopyInGrid(painter));                    // the mark is gone again
    // Before painting, the control is sized to the cell, so its width equals the width of the cell
    // it is copied into.
    EXPECT_EQ(painter->Width(), grid->CellRect(3, 2).Width());
    EXPECT_TRUE(TgkDBGridPrivate(*grid).PaintState().CellPaintedByControl);
    EXPECT_TRUE(Has(log, "CopyFrom(" + ui::FormatRect(grid->CellRect(3, 2)))) << ::testing::PrintToString(log);
    EXPECT_EQ(ds->RecNo(), 1);

    // ID 1 names the second image; ID 3 names none: the background only.
    log = Draw(1, 1);
    EXPECT_TRUE(Has(log, "CopyFrom(")) << ::testing::PrintToString(log);
    log = Draw(1, 3);
    EXPECT_FALSE(Has(log, "CopyFrom(")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Has(log, "FillRect("));
}

// PictureFitRects turns a fit mode and a picture size into a source rectangle in the picture and a
// destination rectangle in the cell, or returns false when nothing should be drawn.
TEST(PictureFit, RectanglesOfTheFitModes)
{
    struct Case {
        const char* fit;
        int pw, ph;
        bool drawn;
        ui::TRect source, dest;
    };
    // The cell starts at (10, 20), so most modes place the picture one pixel in, at x 11.
    const ui::TRect cell{10, 20, 110, 60};  // 100 x 40
    // Original Size 300x200 is cut to 99x39, the room from (11,21) to the cell's corner (110,60).
    // Shrink To Fit 198x39 is halved to 99x19, giving 11+99=110 and 21+19=40. An unknown mode such
    // as Sideways returns false.
    const std::vector<Case> cases = {
        {"Original Size", 30, 20, true, {0, 0, 30, 20}, {11, 21, 41, 41}},
        {"Original Size", 300, 200, true, {0, 0, 99, 39}, {11, 21, 110, 60}},
        {"Stretch To Fit", 300, 200, true, {0, 0, 300, 200}, cell},
        {"Fit Height", 20, 10, true, {0, 0, 20, 10}, {11, 20, 90, 59}},   // 80 wide
        {"Fit Height", 100, 10, true, {0, 0, 25, 10}, {11, 20, 110, 59}}, // 400 wide: cut to 100
        {"Fit Width", 50, 10, true, {0, 0, 50, 10}, {11, 20, 110, 39}},   // 20 high
        {"Fit Width", 10, 10, true, {0, 0, 10, 4}, {11, 20, 110, 59}},    // 100 high: cut to 40
        {"Fit Width", 100, 1, false, {}, {}},                              // 1 high: too small
        {"Shrink To Fit", 30, 20, true, {0, 0, 30, 20}, {11, 21, 41, 41}},
        {"Shrink To Fit", 198, 39, true, {0, 0, 198, 39}, {11, 21, 110, 40}},  // half size
        {"Sideways", 10, 10, false, {}, {}},
    };
    for (const Case& c : cases) {
        ui::TRect source, dest;
        EXPECT_EQ(TgkDBGridPrivate::PictureFitRects(c.fit, c.pw, c.ph, cell, source, dest), c.drawn) << c.fit;
        // For modes that refuse to draw, the output rectangles are not checked.
        if (!c.drawn) continue;
        EXPECT_EQ(source, c.source) << c.fit << " " << c.pw;
        EXPECT_EQ(dest, c.dest) << c.fit << " " << c.pw;
    }
}

// Field pictures are never shrunk: "Shrink To Fit" belongs to image-list cells, so a
// "Bitmap" column naming it shows its background alone, while the other modes draw.
TEST_F(CellsFixture, PictureCellsRefuseTheShrinkMode)
{
    const std::vector<std::uint32_t> red(20 * 10, 0xFFFF0000u);
    for (const auto& [fit, drawn] : std::vector<std::pair<std::string, bool>>{
             {"Shrink To Fit", false}, {"Original Size", true}, {"Stretch To Fit", true}}) {
        // Each mode rebuilds the whole fixture and tears it down afterwards, so the data set and
        // the column's control type start fresh for every mode.
        SetUp();
        ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
        ds->columns = {{"ID", db::ftInteger}, {"PIC", db::ftBlob}};
        ds->AddRow({TVariant(1), TVariant(ui::EncodeJpeg(20, 10, red))});
        source->SetDataSet(ds.get());
        grid->ControlType()->SetText("PIC;Bitmap;" + fit + ";Source Copy\n");
        ShowAndOpen();
        const std::vector<std::string> log = Draw(2, 1);
        EXPECT_EQ(Has(log, "CopyFrom(") || Has(log, "DrawPixels("), drawn) << fit << ::testing::PrintToString(log);
        // The background is filled in every mode, including the one that refuses to draw the
        // picture.
        EXPECT_TRUE(Has(log, "FillRect(")) << fit;
        TearDown();
    }
}

// Where a "Bitmap" cell's picture comes from: a calculated picture field draws what the data
// set's calculation gave it for each record; a field that holds text is a text cell.
TEST_F(CellsFixture, PictureCellsOfCalculatedAndTextFields)
{
    // The JPEG is encoded once and returned from the calculation for record 1 only.
    const std::string jpeg = ui::EncodeJpeg(20, 10, std::vector<std::uint32_t>(20 * 10, 0xFFFF0000u));
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}, {"NAME", db::ftString, 10}};
    ds->AddRow({TVariant(1), TVariant("one")});
    ds->AddRow({TVariant(2), TVariant("two")});
    // Persistent ID and NAME fields are created first so that the calculated PIC field can be
    // added beside them. The grid then shows ID, NAME and PIC in grid columns 1 to 3.
    for (const char* name : {"ID", "NAME"}) {
        db::TField* f = std::string(name) == "ID" ? static_cast<db::TField*>(new db::TIntegerField(ds.get()))
                                                   : static_cast<db::TField*>(new db::TStringField(ds.get()));
        f->SetFieldName(name);
        f->SetDataSet(ds.get());
    }
    // A calculated graphic field has no stored value; it gets its value from OnCalcFields each
    // time a record is computed.
    auto* pic = new db::TGraphicField(ds.get());
    pic->SetFieldName("PIC");
    pic->SetFieldKind(db::fkCalculated);
    pic->SetDataSet(ds.get());
    // Only the first record gets a picture.
    ds->OnCalcFields = [&](db::TDataSet* d) {
        // Only ID 1 receives a picture. Record 2's PIC stays empty, so its cell shows the
        // background only.
        if (d->FieldByName("ID")->AsInteger() == 1) d->FieldByName("PIC")->SetAsString(jpeg);
    };
    source->SetDataSet(ds.get());
    // NAME is also marked Bitmap, but it holds text, so its cells draw the text ("one", "two") and
    // never copy a picture.
    grid->ControlType()->SetText("PIC;Bitmap;Stretch To Fit;Source Copy\nNAME;Bitmap;Stretch To Fit;Source Copy\n");
    ShowAndOpen();
    std::vector<std::string> log = Draw(3, 1);
    EXPECT_TRUE(Has(log, "CopyFrom(" + ui::FormatRect(grid->CellRect(3, 1)))) << ::testing::PrintToString(log);
    log = Draw(3, 2);
    EXPECT_FALSE(Has(log, "CopyFrom(")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Has(log, "FillRect("));
    for (int row : {1, 2}) {
        log = Draw(2, row);
        EXPECT_TRUE(Has(log, row == 1 ? "\"one\"" : "\"two\"")) << ::testing::PrintToString(log);
        EXPECT_FALSE(Has(log, "CopyFrom("));
    }
    // After drawing rows 1 and 2 in two columns, the data set has to be back on record 1.
    EXPECT_EQ(ds->RecNo(), 1);
}

// The check-box painter works on data cells only: the column's title cell shows its title.
// A form designer's question whether the grid takes the mouse at a point: over a data
// column's title and over a column's sizing line yes, elsewhere no; and no at all unless the
// link is active over persistent fields.
TEST_F(CellsFixture, ADesignerGetsTheTitlesAndSizingLinesOfPersistentFieldsOnly)
{
    // The hit test is a message: CM_DESIGNHITTEST with the point packed into lParam. A nonzero
    // reply means the grid takes the mouse at that point.
    MakeData(3);
    const auto hit = [&](ui::TPoint p) {
        return grid->Perform(ui::CM_DESIGNHITTEST, 0, ui::MakeLParam(p.X, p.Y)) != 0;
    };
    // The centre of a cell, by integer halves of its edges.
    const auto middle = [&](int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        return ui::TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    // The second data column (NAME), so the probed title has data columns on both sides.
    const int name = grid->IndicatorOffset() + 1;
    // The points are built in a lambda so their cell rectangles are read only after the grid has
    // been shown and the fields are laid out.
    const auto points = [&] {
        const ui::TRect title = grid->CellRect(name, 0);
        return std::vector<std::pair<const char*, ui::TPoint>>{
            {"a data column's title", middle(name, 0)},
            {"a title's sizing line", {title.Right - 1, (title.Top + title.Bottom) / 2}},
            {"a data cell", middle(name, grid->TitleOffset())},
            {"the indicator's title", middle(0, 0)},
        };
    };
    ShowAndOpen();
    ASSERT_TRUE(ds->DefaultFields());
    // With default fields, the grid takes no point at all.
    for (const auto& [what, p] : points()) EXPECT_FALSE(hit(p)) << what << ", default fields";

    // Persistent fields can only be added while the data set is closed. After reopening,
    // DefaultFields is false.
    ds->Close();
    for (const char* field : {"ID", "NAME", "CITY"}) {
        db::TField* f = std::string(field) == "ID" ? static_cast<db::TField*>(new db::TIntegerField(ds.get()))
                                                    : static_cast<db::TField*>(new db::TStringField(ds.get()));
        f->SetFieldName(field);
        f->SetDataSet(ds.get());
    }
    ds->Open();
    ASSERT_FALSE(ds->DefaultFields());
    // The order matches points(): title yes, sizing line yes, data cell no, indicator title no.
    const std::vector<bool> taken = {true, true, false, false};
    const auto persistent = points();
    for (std::size_t i = 0; i < persistent.size(); ++i)
        EXPECT_EQ(hit(persistent[i].second), taken[i]) << persistent[i].first << ", persistent fields";
    ds->Close();
    // The same points return no again once the link is inactive, even though the fields are
    // persistent.
    for (const auto& [what, p] : persistent) EXPECT_FALSE(hit(p)) << what << ", link inactive";
}

TEST_F(CellsFixture, ACheckBoxColumnsTitleCellShowsItsTitleAndNoBox)
{
    MakeData(3);
    // The CITY column is a check-box column; the values after the type are passed through as the
    // test gives them.
    grid->ControlType()->SetText("CITY;CheckBox;c2;no\n");
    ShowAndOpen();
    // DrawCellControl returns false on the title row, which leaves the title to be drawn as text.
    EXPECT_FALSE(grid->DrawCellControl(3, 0, grid->CellRect(3, 0), {ui::gdFixed}));
    const std::vector<std::string> title = Draw(3, 0, {ui::gdFixed});
    EXPECT_TRUE(Has(title, "CITY")) << ::testing::PrintToString(title);
    EXPECT_FALSE(Has(title, "DrawFrameControl")) << ::testing::PrintToString(title);
    EXPECT_TRUE(grid->DrawCellControl(3, 2, grid->CellRect(3, 2), {}));  // its data cells still are boxes
}

// Memo cells: memo and character-large-object blobs, on data rows only.
TEST_F(CellsFixture, MemoCellsAreTheTextBlobsOfDataRows)
{
    // One column of each kind: integer, memo, CLOB and binary blob, in grid columns 1 to 4.
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}, {"NOTE", db::ftMemo}, {"CLOB", db::ftOraClob}, {"PIC", db::ftBlob}};
    ds->AddRow({TVariant(1), TVariant("n"), TVariant("c"), TVariant("")});
    source->SetDataSet(ds.get());
    ShowAndOpen();
    EXPECT_FALSE(grid->IsMemoCell(1, 1));
    EXPECT_TRUE(grid->IsMemoCell(2, 1));
    EXPECT_TRUE(grid->IsMemoCell(3, 1));
    EXPECT_FALSE(grid->IsMemoCell(4, 1));
    // IsMemoCell takes the grid column and row. Row 0 is the title, so it is no memo cell even in
    // the memo column.
    EXPECT_FALSE(grid->IsMemoCell(2, 0));  // the title
}

// A copy of a bordered control starts one pixel inside the cell (its client area does), and
// the control's windowed children paint themselves into the copy at their places.
TEST_F(CellsFixture, ControlCopiesKeepTheBorderOffsetAndPaintTheirChildren)
{
    // The painter gets a single border, and a child painter of its own sits at (2, 2) inside it.
    MakeData(3);
    auto* painter = new TCopyPainter(form.get());
    painter->SetName("Painter");
    painter->SetParent(grid);
    painter->SetBorderStyle(ui::bsSingle);
    auto* child = new TCopyPainter(form.get());
    child->SetParent(painter);
    child->SetBounds(2, 2, 5, 5);
    grid->ControlType()->SetText("CITY;CustomEdit;Painter\n");
    ShowAndOpen();
    // The column info cache holds the control for grid column 3 (CITY) once the grid is shown.
    ASSERT_EQ(grid->ColInfoCache()[3].Control, painter);
    const ui::TRect cell = grid->CellRect(3, 2);
    const std::vector<std::string> log = Draw(3, 2);
    // With a border, the copy is offset by one pixel on the left and top but still reaches the
    // cell's right and bottom.
    const ui::TRect inner{cell.Left + 1, cell.Top + 1, cell.Right, cell.Bottom};
    EXPECT_TRUE(Has(log, "CopyFrom(" + ui::FormatRect(inner))) << ::testing::PrintToString(log);
    EXPECT_EQ(painter->paints.size(), 1u);
    // The child painted once during the copy, so windowed children are painted into the same copy.
    EXPECT_EQ(child->paints.size(), 1u);
    // Without a border the copy covers the cell.
    painter->SetBorderStyle(ui::bsNone);
    EXPECT_TRUE(Has(Draw(3, 2), "CopyFrom(" + ui::FormatRect(cell)));
}

// The cell under a point: a right-to-left grid is drawn mirrored, so the point is mirrored
// first; a point outside the cells in either direction is no cell at all.
TEST_F(CellsFixture, MouseCoordMirrorsInARightToLeftGridAndAnswersNoHalfCells)
{
    // MouseCoord maps a client point to a grid cell, and right-to-left mirrors x before the
    // lookup.
    MakeData(3);
    ShowAndOpen();
    const ui::TRect cell = grid->CellRect(2, 2);
    const ui::TGridCoord plain = grid->MouseCoord(cell.Left + 2, cell.Top + 2);
    EXPECT_EQ(plain.X, 2);
    EXPECT_EQ(plain.Y, 2);
    grid->rightToLeft = true;
    // The mirror of x is ClientWidth minus x, so the mirrored point has to find the same cell (2,
    // 2).
    const ui::TGridCoord mirrored = grid->MouseCoord(grid->ClientWidth() - (cell.Left + 2), cell.Top + 2);
    EXPECT_EQ(mirrored.X, 2);
    EXPECT_EQ(mirrored.Y, 2);
    grid->rightToLeft = false;
    // Fifty pixels below the client area lies outside every cell, and both coordinates come back
    // as -1.
    const ui::TGridCoord below = grid->MouseCoord(cell.Left + 2, grid->ClientHeight() + 50);
    EXPECT_EQ(below.X, -1);
    EXPECT_EQ(below.Y, -1);
}

// ---- Keys ------------------------------------------------------------------------------------------------

class KeysFixture : public CellsFixture {
public:
    // Adds an edit after the grid in tab order (grid 0, edit 1), so a Tab that leaves the grid
    // lands on the edit.
    void SetUp() override
    {
        CellsFixture::SetUp();
        outside = new ui::TEdit(form.get());
        outside->SetParent(form.get());
        outside->SetBounds(0, 220, 100, 20);
        outside->SetTabOrder(1);
        grid->SetTabOrder(0);
    }
    // KeyDown takes the key by reference and may clear it, so the key is copied and the caller's
    // value stays unchanged.
    void Press(ui::TKey key, ui::TShiftState shift = {})
    {
        ui::TKey k = key;
        grid->KeyDown(k, shift);
    }
    ui::TEdit* outside = nullptr;
};

// A navigation key handed back by the control over the cell, while that control still holds
// the focus, takes the focus back to the grid, also when the grid does not take it itself.
TEST_F(KeysFixture, NavigationKeysTakeTheFocusBackFromThePlacedControl)
{
    using namespace ui;
    // The grid is set not to take the focus for its own keys, so the focus that moves here has to
    // come from the placed-control path alone.
    MakeData(5);
    ShowAndOpen();
    auto* control = new TEdit(form.get());
    control->SetParent(grid);
    grid->cellControl = control;
    grid->cellControlCol = 2;
    TgkDBGridPrivate(*grid).AcquireFocusEnabled() = false;  // the grid does not take the focus for its keys
    struct Case {
        TKey key;
        TShiftState shift;
        bool takesFocus;
    };
    // Tab, Enter, Home and Insert take the focus back. F2 and Ctrl+Home leave it on the control.
    for (const Case& c : std::vector<Case>{{VK_TAB, {}, true},
                                           {VK_RETURN, {}, true},
                                           {VK_HOME, {}, true},
                                           {VK_INSERT, {}, true},
                                           {VK_F2, {}, false},
                                           {VK_HOME, {ssCtrl}, false}}) {
        grid->SetFocus();
        // Data column 1 is grid column 2, the column the control covers, so placing the control
        // puts it over the current cell.
        TgkDBGridPrivate(*grid).MoveCol(1);
        grid->PlaceCellControl();
        control->SetFocus();
        ASSERT_EQ(Screen().ActiveControl(), control);
        Press(c.key, c.shift);
        EXPECT_EQ(grid->Focused(), c.takesFocus) << c.key << " ctrl " << c.shift.Contains(ssCtrl);
        // Insert and other keys can leave the data set in insert or edit; cancelling returns it to
        // browse so the next key starts from the same state.
        if (ds->State() != db::dsBrowse) ds->Cancel();
    }
}

TEST_F(KeysFixture, KeysMoveRecordAndColumnOverAnEditableDataSet)
{
    using namespace ui;
    // The defaults describe a plain browsing case with three records. Each case overrides only the
    // fields that differ: state, record count, read-only, extra options, mirroring, dialog
    // answers, and whether the focus leaves the grid.
    struct Case {
        const char* name;
        int startRec, startCol;
        std::vector<std::pair<TKey, TShiftState>> keys;
        int rec, col;  // data column
        db::TDataSetState state = db::dsBrowse;
        int records = 3;
        bool readOnly = false;
        TgkDBGridOptions extra{};
        bool rightToLeft = false;
        std::vector<TModalResult> answers{};
        bool leftGrid = false;
    };
    const std::vector<Case> cases = {
        {"End", 1, 0, {{VK_END, {}}}, 1, 2},
        {"Home", 1, 2, {{VK_HOME, {}}}, 1, 0},
        {"Ctrl+End, then Ctrl+Home", 2, 1, {{VK_END, {ssCtrl}}}, 3, 1},
        {"Ctrl+Home", 3, 1, {{VK_HOME, {ssCtrl}}}, 1, 1},
        {"Ctrl+Down: the last record shown", 1, 0, {{VK_DOWN, {ssCtrl}}}, 3, 0},
        {"Ctrl+Up: the first record shown", 3, 0, {{VK_UP, {ssCtrl}}}, 1, 0},
        {"Ctrl+Right, Ctrl+Left", 1, 1, {{VK_RIGHT, {ssCtrl}}}, 1, 2},
        {"Ctrl+Left", 1, 2, {{VK_LEFT, {ssCtrl}}}, 1, 0},
        {"PageDown", 1, 0, {{VK_NEXT, {}}}, 3, 0},
        {"PageUp", 3, 0, {{VK_PRIOR, {}}}, 1, 0},
        {"Right, Left", 1, 0, {{VK_RIGHT, {}}, {VK_RIGHT, {}}, {VK_LEFT, {}}}, 1, 1},
        {"Tab wraps to the next record", 1, 2, {{VK_TAB, {}}}, 2, 0},
        {"Shift+Tab wraps to the prior record", 2, 0, {{VK_TAB, {ssShift}}}, 1, 2},
        {"Tab on the last column exits", 1, 2, {{VK_TAB, {}}}, 1, 2, db::dsBrowse, 3, false, {dgTabExitsOnLastCol},
         false, {}, true},
        {"Enter walks only with Enter-to-Tab", 1, 0, {{VK_RETURN, {}}}, 1, 0},
        {"Down on the last record appends", 3, 0, {{VK_DOWN, {}}}, 4, 0, db::dsInsert},
        {"Up cancels that empty record", 3, 0, {{VK_DOWN, {}}, {VK_UP, {}}}, 3, 0},
        {"Down on the last record of a read-only grid", 3, 0, {{VK_DOWN, {}}}, 3, 0, db::dsBrowse, 3, true},
        {"Insert", 2, 0, {{VK_INSERT, {}}}, 2, 0, db::dsInsert},
        {"Insert when read-only", 2, 0, {{VK_INSERT, {}}}, 2, 0, db::dsBrowse, 3, true},
        {"Ctrl+Delete answered OK", 2, 0, {{VK_DELETE, {ssCtrl}}}, 2, 0, db::dsBrowse, 2, false, {}, false, {mrOk}},
        {"Ctrl+Delete answered Cancel", 2, 0, {{VK_DELETE, {ssCtrl}}}, 2, 0, db::dsBrowse, 3, false, {}, false,
         {mrCancel}},
        {"Ctrl+Delete when read-only asks nothing", 2, 0, {{VK_DELETE, {ssCtrl}}}, 2, 0, db::dsBrowse, 3, true},
        {"right to left: Right moves left", 1, 1, {{VK_RIGHT, {}}}, 1, 0, db::dsBrowse, 3, false, {}, true},
        {"right to left: Ctrl+Right stays right", 1, 0, {{VK_RIGHT, {ssCtrl}}}, 1, 2, db::dsBrowse, 3, false, {},
         true},
    };
    // Each case rebuilds the fixture and three records, so an appended or deleted record does not
    // carry over to the next case.
    for (const Case& c : cases) {
        SetUp();
        MakeData(3);
        ShowAndOpen();
        grid->SetFocus();
        TgkDBGridOptions o = grid->Options();
        // Adds every option that is set in extra to the grid's current options, walking option
        // values 0 to 31.
        for (int i = 0; i < 32; ++i)
            if (c.extra.Contains(static_cast<TgkDBGridOption>(i))) o.Include(static_cast<TgkDBGridOption>(i));
        grid->SetOptions(o);
        grid->SetReadOnly(c.readOnly);
        grid->rightToLeft = c.rightToLeft;
        // Moves forward from the first record, so startRec 3 calls MoveBy(2).
        ds->MoveBy(c.startRec - 1);
        // MoveCol takes a data column index; the assert checks that the grid landed there before
        // any key is pressed.
        TgkDBGridPrivate(*grid).MoveCol(c.startCol);
        ASSERT_EQ(grid->SelectedIndex(), c.startCol) << c.name;
        // Scripted dialogs reply to message boxes from the queued answers for as long as the scope
        // is alive.
        ui::TScriptedDialogs dialogs;
        ui::TDialogServiceScope scope(dialogs);
        for (TModalResult a : c.answers) dialogs.AnswerMessage(a);
        for (const auto& [key, shift] : c.keys) Press(key, shift);
        // While a new record is being appended, RecNo is negative; such a record counts as
        // RecordCount + 1, so Down on the last of 3 records gives 4.
        EXPECT_EQ(ds->RecNo() < 0 ? ds->RecordCount() + 1 : ds->RecNo(), c.rec) << c.name;
        EXPECT_EQ(grid->SelectedIndex(), c.col) << c.name;
        EXPECT_EQ(ds->State(), c.state) << c.name;
        EXPECT_EQ(ds->RecordCount(), c.records) << c.name;
        EXPECT_EQ(outside->Focused(), c.leftGrid) << c.name;
        // No dialog may appear that the case did not script, and each scripted answer has to be
        // used.
        EXPECT_TRUE(dialogs.Unexpected().empty()) << c.name;
        EXPECT_EQ(dialogs.PendingAnswers(), 0u) << c.name;
        if (!c.answers.empty()) {
            // A case that answers the confirmation gets exactly one confirmation message with the
            // delete prompt.
            ASSERT_EQ(dialogs.Asked().size(), 1u) << c.name;
            EXPECT_EQ(dialogs.Asked()[0].message.text, "Delete record?");
            EXPECT_EQ(dialogs.Asked()[0].message.type, mtConfirmation);
        }
        TearDown();
    }
}

// With ID as the only field, there is no other column to go to, and End and Home are expected to
// move to the last and first record.
TEST_F(KeysFixture, HomeAndEndOfAOneFieldDataSetMoveTheRecord)
{
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}};
    for (int i = 1; i <= 4; ++i) ds->AddRow({TVariant(i)});
    source->SetDataSet(ds.get());
    ShowAndOpen();
    Press(ui::VK_END);
    EXPECT_EQ(ds->RecNo(), 4);
    Press(ui::VK_HOME);
    EXPECT_EQ(ds->RecNo(), 1);
}

// Browses a SQLite file through the ADO query over an ODBC init string. The grid is read-only, so
// no key may start an insert or an edit.
TEST_F(KeysFixture, BrowsingTheSQLiteSampleThroughTheAdoQuery)
{
    const std::string file = std::string(GW_BINARY_DIR) + "/share/Data/DBSamples/Sample1.db";
    // The sample database is found under the build's binary directory; the test stops if the file
    // is missing.
    ASSERT_TRUE(rtl::FileExists(file));
    db::TADOConnection conn(nullptr);
    conn.SetLoginPrompt(false);
    conn.SetConnectionString(db::MakeOdbcInitString("DRIVER=SQLite3;Database=" + file));
    conn.Open();
    db::TADOQuery query(nullptr);
    query.SetConnection(&conn);
    query.SQL()->SetText("SELECT customer_id, city FROM customers ORDER BY customer_id");
    source->SetDataSet(&query);
    grid->SetDataSource(source.get());
    grid->SetReadOnly(true);
    form->Show();
    query.Open();
    grid->SetFocus();
    // The current customer_id. The checks below expect ids to run from 1 to 30 in order.
    const auto id = [&] { return query.FieldByName("customer_id")->AsInteger(); };
    Press(ui::VK_NEXT);
    // PageDown from the first record moves down by the number of visible rows.
    EXPECT_EQ(id(), 1 + grid->VisibleRowCount());
    Press(ui::VK_END, {ui::ssCtrl});
    EXPECT_EQ(id(), 30);
    Press(ui::VK_DOWN);  // the last record of a read-only grid: nothing appended
    EXPECT_EQ(query.State(), db::dsBrowse);
    EXPECT_EQ(id(), 30);
    Press(ui::VK_UP);
    EXPECT_EQ(id(), 29);
    Press(ui::VK_END);
    // The query has two columns, so End selects data column 1.
    EXPECT_EQ(grid->SelectedIndex(), 1);
    Press(ui::VK_HOME, {ui::ssCtrl});
    EXPECT_EQ(id(), 1);
    Press(ui::VK_INSERT);
    EXPECT_EQ(query.State(), db::dsBrowse);
    // The data source is detached before the query closes.
    grid->SetDataSource(nullptr);
    query.Close();
}

// ---- Mouse -----------------------------------------------------------------------------------------------

class MouseFixture : public CellsFixture {
public:
    // Each helper sends one raw mouse message with the point packed into lParam. Up sends no
    // button flags.
    void Down(int x, int y) { grid->Perform(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MakeLParam(x, y)); }
    void Move(int x, int y) { grid->Perform(ui::WM_MOUSEMOVE, ui::MK_LBUTTON, ui::MakeLParam(x, y)); }
    void Up(int x, int y) { grid->Perform(ui::WM_LBUTTONUP, 0, ui::MakeLParam(x, y)); }
    void Click(int col, int row)
    {
        const ui::TRect r = grid->CellRect(col, row);
        Down((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        Up((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // The addresses the grid asked to open. This is static because the opener is a static function
    // pointer.
    static inline std::vector<std::string> opened;
    static bool FakeOpener(const std::string& address)
    {
        opened.push_back(address);
        return true;
    }
    // Swaps the grid's static address opener for the recorder and TearDown restores it, so no
    // other test ever opens a real address.
    void SetUp() override
    {
        CellsFixture::SetUp();
        opened.clear();
        previousOpener = TgkCustomDBGrid::AddressOpener;
        TgkCustomDBGrid::AddressOpener = &FakeOpener;
    }
    void TearDown() override
    {
        TgkCustomDBGrid::AddressOpener = previousOpener;
        CellsFixture::TearDown();
    }
    TgkCustomDBGrid::TAddressOpener previousOpener = nullptr;
};

// A single click moves both record and column. A double press fires OnDblClick once and leaves the
// current cell where it was.
TEST_F(MouseFixture, AClickMovesRecordAndColumnADoubleClickOnlyFiresOnDblClick)
{
    MakeData(3);
    ShowAndOpen();
    int cellChanged = 0, dblClicks = 0;
    grid->OnCellChanged = [&](classes::TObject*) { ++cellChanged; };
    grid->OnDblClick = [&](classes::TObject*) { ++dblClicks; };
    // Grid cell (3, 3) is CITY on record 3, which is data column 2.
    Click(3, 3);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    EXPECT_GE(cellChanged, 1);
    const ui::TRect r = grid->CellRect(1, 1);
    grid->Perform(ui::WM_LBUTTONDBLCLK, ui::MK_LBUTTON, ui::MakeLParam(r.Left + 3, r.Top + 3));
    Up(r.Left + 3, r.Top + 3);
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(ds->RecNo(), 3);  // the double press does not move the cell
    EXPECT_EQ(grid->SelectedIndex(), 2);
}

TEST_F(MouseFixture, ATitleDragMovesTheFieldAndTheTimerScrollsOneColumnPerTick)
{
    // Twelve string columns, more than the grid can show, so title drags can reach beyond the
    // right edge.
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    for (int i = 0; i < 12; ++i) ds->columns.push_back({"F" + std::to_string(i), db::ftString, 10});
    std::vector<TVariant> row;
    for (int i = 0; i < 12; ++i) row.push_back(TVariant("v" + std::to_string(i)));
    ds->AddRow(row);
    source->SetDataSet(ds.get());
    ShowAndOpen();
    const ui::TRect first = grid->CellRect(1, 0), third = grid->CellRect(3, 0);
    // A press on a title starts a column drag: the grid captures the mouse and starts timer 1 for
    // scrolling.
    Down(first.Left + 5, 5);
    EXPECT_TRUE(TgkDBGridPrivate(*grid).InColumnDrag());
    EXPECT_EQ(ui::GetCaptureControl(), grid);
    EXPECT_TRUE(grid->TimerActive(1));
    Move(third.Left + 10, 5);
    Up(third.Left + 10, 5);
    EXPECT_FALSE(TgkDBGridPrivate(*grid).InColumnDrag());
    EXPECT_FALSE(grid->TimerActive(1));
    EXPECT_EQ(ui::GetCaptureControl(), nullptr);
    // Dropping F0 onto the third column puts it at index 2, and F1 moves up to index 0.
    EXPECT_EQ(ds->FieldByName("F0")->Index(), 2);
    EXPECT_EQ(ds->FieldByName("F1")->Index(), 0);

    // Held past the right edge: one column per tick until the last one is in view.
    ASSERT_LT(grid->LeftCol() + grid->VisibleColCount(), grid->ColCount());
    Down(first.Left + 5, 5);
    Move(grid->Width() - 5, 5);
    int ticks = 0;
    // Each WM_TIMER tick moves LeftCol by exactly one column until the last column is in view.
    // Twenty ticks bound the loop.
    while (grid->LeftCol() + grid->VisibleColCount() < grid->ColCount() && ticks < 20) {
        const int before = grid->LeftCol();
        grid->Perform(ui::WM_TIMER, 1);
        EXPECT_EQ(grid->LeftCol(), before + 1);
        ++ticks;
    }
    EXPECT_GT(ticks, 0);
    const int last = grid->LeftCol();
    grid->Perform(ui::WM_TIMER, 1);
    EXPECT_EQ(grid->LeftCol(), last);  // nothing more to show
    // Losing the capture ends the drag without a move.
    const std::vector<int> before = {ds->FieldByName("F0")->Index(), ds->FieldByName("F5")->Index()};
    // Losing the mouse capture ends the drag and stops the timer without moving any field.
    ui::ReleaseCapture();
    EXPECT_FALSE(TgkDBGridPrivate(*grid).InColumnDrag());
    EXPECT_FALSE(grid->TimerActive(1));
    EXPECT_EQ((std::vector<int>{ds->FieldByName("F0")->Index(), ds->FieldByName("F5")->Index()}), before);
}

TEST_F(MouseFixture, ATitleGroupMovesAsOneAndTheDraggedTitleFollowsThePointer)
{
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    for (int i = 0; i < 5; ++i) ds->columns.push_back({"F" + std::to_string(i), db::ftString, 4});
    ds->AddRow({TVariant("a"), TVariant("b"), TVariant("c"), TVariant("d"), TVariant("e")});
    source->SetDataSet(ds.get());
    // F1 and F2 stand under one group header.
    grid->Selected()->SetText("F0\t4\tF0\nF1\t4\tF1\tF\tG\nF2\t4\tF2\tF\tG\nF3\t4\tF3\nF4\t4\tF4\n");
    ShowAndOpen();
    const auto order = [&] {
        std::string s;
        for (int i = 0; i < ds->FieldCount(); ++i) s += ds->Fields()[i]->FieldName() + " ";
        return s;
    };
    // Drags from one title to another. The cases build on the order each earlier drag left.
    const auto drag = [&](int fromCol, int toCol) {
        const ui::TRect from = grid->CellRect(fromCol, 0), to = grid->CellRect(toCol, 0);
        Down(from.Left + 5, 5);
        Move(to.Left + 5, 7);
        Up(to.Left + 5, 7);
    };
    struct Case {
        const char* name;
        int from, to;
        std::string order;
    };
    // The cases run in order. The third starts from "F0 F3 F1 F2 F4", where grid column 4 is F2,
    // the group's second column. The fourth drags F0 from column 3 onto the group at column 1 and
    // lands in front of it.
    const std::vector<Case> cases = {
        {"within its group: nothing", 2, 3, "F0 F1 F2 F3 F4 "},
        {"rightwards: the group after the target", 2, 4, "F0 F3 F1 F2 F4 "},
        {"leftwards from its second column", 4, 1, "F1 F2 F0 F3 F4 "},
        {"a plain column onto the group: beside it", 3, 1, "F0 F1 F2 F3 F4 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.from, c.to);
        EXPECT_EQ(order(), c.order);
    }

    // While dragged, the title's picture hangs DragVertOffset below the pointer.
    const ui::TRect title = grid->CellRect(4, 0);
    Down(title.Left + 5, 5);
    EXPECT_NE(TgkDBGridPrivate(*grid).DragImage(), nullptr);
    Move(title.Left + 25, 9);
    ASSERT_NE(TgkDBGridPrivate(*grid).DragImage(), nullptr);
    EXPECT_EQ(TgkDBGridPrivate(*grid).DragImage()->Width(), title.Width());
    // The pointer moved 20 pixels right of where it was pressed, 5 pixels into the title, so the
    // image's left edge is title.Left + 20.
    EXPECT_EQ(TgkDBGridPrivate(*grid).DragImagePos().X, title.Left + 20);
    EXPECT_EQ(TgkDBGridPrivate(*grid).DragImagePos().Y, 9 + grid->DragVertOffset());
    Up(title.Left + 25, 9);
    // Releasing the button drops the drag image.
    EXPECT_EQ(TgkDBGridPrivate(*grid).DragImage(), nullptr);
}

TEST_F(MouseFixture, ResizingAColumnWritesItsWidthInCharactersBack)
{
    MakeData(3);
    ShowAndOpen();
    ASSERT_EQ(ds->FieldByName("NAME")->Index(), 1);
    const ui::TRect name = grid->CellRect(2, 0);
    // A press on the right edge of NAME's title starts column sizing.
    Down(name.Right, 5);
    EXPECT_EQ(grid->GridState(), ui::gsColSizing);
    Move(name.Left + 60, 5);
    Up(name.Left + 100, 5);
    EXPECT_EQ(grid->GridState(), ui::gsNormal);
    // The new width is 100 pixels, set by the release point and not by the last move. It is
    // written back as 13 characters, since (100 - 4) div 7 is 13.
    EXPECT_EQ(ds->FieldByName("NAME")->DisplayWidth(), 13);  // (100 - 4 + 0) div 7

    // Without UseTFields the Selected entries keep their parts; only the width changes.
    grid->SetUseTFields(false);
    grid->Selected()->SetText("ID\t5\tIdent\nNAME\t10\tName\tF\nCITY\t8\tTown\tF\tPlace\n");
    grid->LayoutChanged();
    const ui::TRect id = grid->CellRect(1, 0);
    Down(id.Right, 5);
    Up(id.Left + 100, 5);
    // The ID entry's width changes from 5 to 13, while its other parts stay as they were.
    EXPECT_EQ(grid->Selected()->Strings(0), "ID\t13\tIdent");
    const std::string second = grid->Selected()->Strings(1), third = grid->Selected()->Strings(2);
    EXPECT_EQ(second.substr(0, 5), "NAME\t");
    // The NAME and CITY entries keep all their tab-separated parts (three and four tabs) after the
    // layout change.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\t'), 3);
    EXPECT_EQ(std::count(third.begin(), third.end(), '\t'), 4);
}

TEST_F(MouseFixture, ResizingARowSetsTheRowHeightPercent)
{
    MakeData(3);
    TgkDBGridOptions o = grid->Options();
    o.Include(dgRowResize);
    grid->SetOptions(o);
    ShowAndOpen();
    const ui::TRect indicator = grid->CellRect(0, 1);
    const int height = indicator.Height();
    // A press on the bottom edge of an indicator cell starts row sizing; this needs dgRowResize.
    Down(5, indicator.Bottom);
    EXPECT_EQ(grid->GridState(), ui::gsRowSizing);
    // Releasing at twice the row height from the row's top sets the percent to 200.
    Up(5, indicator.Top + 2 * height);
    EXPECT_EQ(grid->RowHeightPercent(), 200);  // twice the row height of text "W" + 2 + a line
}

TEST_F(MouseFixture, MultiSelectClicksByShiftStateAndOptions)
{
    struct Press {
        int row;
        ui::TShiftState shift;
    };
    // Each case lists presses on data column NAME by row and modifier, then the record numbers
    // expected in the set, and whether a shift range is in progress.
    struct Case {
        const char* name;
        TgkMultiSelectOptions options;
        std::vector<Press> presses;
        std::set<int> selected;
        bool shiftSelect;
    };
    const ui::TShiftState none{}, ctrl{ui::ssCtrl}, shifted{ui::ssShift};
    const std::vector<Case> cases = {
        {"plain presses select nothing", {}, {{1, none}, {2, none}}, {}, false},
        {"auto-unselect keeps the last pressed", {msoAutoUnselect}, {{1, none}, {3, none}}, {3}, false},
        {"ctrl toggles", {}, {{1, ctrl}, {3, ctrl}, {1, ctrl}}, {3}, false},
        {"shift adds", {}, {{2, shifted}, {3, shifted}}, {2, 3}, false},
        {"auto-unselect then ctrl adds", {msoAutoUnselect}, {{1, none}, {2, ctrl}}, {1, 2}, false},
        {"shift-select starts a range", {msoShiftSelect}, {{2, shifted}}, {2}, true},
        {"shift-select needs a modifier or auto-unselect", {msoShiftSelect}, {{2, none}}, {}, false},
    };
    // Each case rebuilds the fixture, so selections and the shift anchor start empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        MakeData(3);
        grid->SetOptions(grid->Options() | TgkDBGridOptions{dgMultiSelect});
        grid->SetMultiSelectOptions(c.options);
        ShowAndOpen();
        for (const Press& p : c.presses) {
            const ui::TRect r = grid->CellRect(2, p.row);
            // Turns the modifier state into the mouse-message flags the grid reads for Ctrl and
            // Shift.
            const int flags = ui::MK_LBUTTON | (p.shift.Contains(ui::ssCtrl) ? ui::MK_CONTROL : 0) |
                              (p.shift.Contains(ui::ssShift) ? ui::MK_SHIFT : 0);
            grid->Perform(ui::WM_LBUTTONDOWN, flags, ui::MakeLParam(r.Left + 3, r.Top + 3));
            Up(r.Left + 3, r.Top + 3);
        }
        EXPECT_EQ(grid->selected, c.selected);
        EXPECT_EQ(TgkDBGridPrivate(*grid).ShiftSelecting(), c.shiftSelect);
        // The select anchor is set exactly while shift-selecting is in progress.
        EXPECT_EQ(TgkDBGridPrivate(*grid).SelectAnchor().empty(), !c.shiftSelect);
    }
}

TEST_F(MouseFixture, APressOverAPlacedControlWorksTheControlUnderThePointer)
{
    MakeData(3);
    ShowAndOpen();
    // A panel with a button over the cells of the first column.
    auto* panel = new ui::TPanel(form.get());
    panel->SetParent(grid);
    auto* button = new ui::TButton(form.get());
    button->SetParent(panel);
    // The button fills the panel from its origin, so a point in the panel reaches the button at
    // the same coordinates.
    button->SetBounds(0, 0, 200, 100);
    // The messages the button gets, as "down x,y" and "up x,y" in its own coordinates.
    std::vector<std::string> got;
    button->OnMouseDown = [&](classes::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) {
        got.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    button->OnMouseUp = [&](classes::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y) {
        got.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    grid->cellControl = panel;
    grid->cellControlCol = 1;
    // The target is grid column 1 on row 2. The cases start from record 1 and data column 2, so
    // the press has to move both.
    const ui::TRect r = grid->CellRect(1, 2);
    struct Case {
        const char* name;
        int flags;
        std::vector<std::string> got;
    };
    // The press moves the cell there, the control comes over it and its button gets the
    // press and the release at the pointer; with Ctrl the control is only placed.
    const std::vector<Case> cases = {{"with ctrl", ui::MK_LBUTTON | ui::MK_CONTROL, {}},
                                     {"plain", ui::MK_LBUTTON, {"down 4,4", "up 4,4"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ds->First();
        TgkDBGridPrivate(*grid).MoveCol(2);
        got.clear();
        grid->Perform(ui::WM_LBUTTONDOWN, c.flags, ui::MakeLParam(r.Left + 4, r.Top + 4));
        Up(r.Left + 4, r.Top + 4);
        EXPECT_EQ(ds->RecNo(), 2);
        EXPECT_EQ(grid->PlacedControl(), panel);
        // The panel has moved onto the pressed cell, and the button received the press 4 pixels in
        // from the cell's corner.
        EXPECT_EQ(panel->Top(), r.Top);
        EXPECT_EQ(got, c.got);
    }
    // An edit placed over the cell is left to take the focus itself.
    auto* edit = new ui::TEdit(form.get());
    edit->SetParent(grid);
    // The same column now uses an edit, which must not receive the forwarded press.
    grid->cellControl = edit;
    int editPresses = 0;
    edit->OnMouseDown = [&](classes::TObject*, ui::TMouseButton, ui::TShiftState, int, int) { ++editPresses; };
    ds->First();
    TgkDBGridPrivate(*grid).MoveCol(2);
    Down(r.Left + 4, r.Top + 4);
    Up(r.Left + 4, r.Top + 4);
    EXPECT_EQ(grid->PlacedControl(), edit);
    EXPECT_EQ(editPresses, 0);
    // Clears both fields so no later grid activity places a control.
    grid->cellControl = nullptr;
    grid->SetPlacedControl(nullptr);
}

// LinkAddress returns the address a link cell would open, or "" when none opens: a bare mail
// address gains "MailTo:", mixed-case schemes are kept, and other schemes return "".
TEST(LinkCells, MailToRuleAndTheSchemesThatOpen)
{
    struct Case {
        const char* text;
        const char* opened;  // "" when nothing opens
    };
    const std::vector<Case> cases = {
        {"joe@example.com", "MailTo:joe@example.com"},
        {"joe.smith@example.com", ""},  // the first "." before "@": left as it is, no scheme
        {"@example.com", ""},           // "@" first: unchanged
        {"mAiLtO:joe@example.com", "mAiLtO:joe@example.com"},
        {"http://example.com/a@b", "http://example.com/a@b"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"ftp://files.example.com", "ftp://files.example.com"},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TgkCustomDBGrid::LinkAddress(c.text), c.opened) << c.text;
}

TEST_F(MouseFixture, AClickOnALinkCellOpensItsAddressAfterOnURLOpen)
{
    // Rows hold a bare mail address, a script scheme and an https address, in grid column 2.
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    ds->columns = {{"ID", db::ftInteger}, {"LINK", db::ftString, 40}};
    ds->AddRow({TVariant(1), TVariant("joe@example.com")});
    ds->AddRow({TVariant(2), TVariant("javascript:alert(1)")});
    ds->AddRow({TVariant(3), TVariant("https://example.com")});
    source->SetDataSet(ds.get());
    grid->ControlType()->SetText("LINK;URL-Link\n");
    ShowAndOpen();
    std::vector<std::string> asked;
    bool allow = true;
    // The handler sees each cell's raw text. Setting useDefault to false stops the grid from
    // opening the address.
    grid->OnURLOpen = [&](classes::TObject*, std::string& url, db::TField*, bool& useDefault) {
        asked.push_back(url);
        useDefault = allow;
    };
    for (int row = 1; row <= 3; ++row) Click(2, row);
    // The handler is asked about all three cells, but only the mail and https addresses are
    // opened.
    EXPECT_EQ(asked, (std::vector<std::string>{"joe@example.com", "javascript:alert(1)", "https://example.com"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"MailTo:joe@example.com", "https://example.com"}));
    allow = false;
    Click(2, 1);
    EXPECT_EQ(opened.size(), 2u);  // the handler kept it
    // The cursor is back to default once the click is done.
    EXPECT_EQ(ui::Screen().Cursor(), ui::crDefault);
}

// ---- The in-place editor ------------------------------------------------------------------------------

class EditorFixture : public CellsFixture {
public:
    // Focuses the grid, moves to a data column and shows the editor. When the editor is a
    // TgkInplaceEdit it loads that column's picture mask; otherwise this returns null.
    TgkInplaceEdit* OpenEditor(int dataCol)
    {
        grid->SetFocus();
        TgkDBGridPrivate(*grid).MoveCol(dataCol);
        grid->ShowEditor();
        auto* editor = dynamic_cast<TgkInplaceEdit*>(grid->InplaceEditor());
        if (editor != nullptr) editor->LoadPicture();
        return editor;
    }
    // Types `key` with the text `text` and the caret (selection) given; answers the key
    // as the editor left it.
    char Type(TgkInplaceEdit& editor, const std::string& text, int selStart, int selLength, char key)
    {
        editor.SetText(text);
        editor.SetSelectionByUser(selStart, selLength);
        char k = key;
        editor.KeyPress(k);
        return k;
    }
    std::vector<bool> checks;
};

TEST_F(EditorFixture, PictureKeysBeepAtTheEndPassInTheMiddleAndFillLiterals)
{
    MakeData(3);
    // CITY gets mask ### with auto-fill off ("F") and NAME gets ###-#### with auto-fill on ("T"),
    // as the AutoFill checks below show.
    grid->PictureMasks()->SetText("CITY\t###\tF\tT\nNAME\t###-####\tT\tT\n");
    // OnCheckValue reports whether the text passes the mask; each call is recorded in checks.
    grid->OnCheckValue = [&](classes::TObject*, bool passes) { checks.push_back(passes); };
    ShowAndOpen();
    TgkInplaceEdit* editor = OpenEditor(2);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(editor->Text(), "c1");
    EXPECT_EQ(editor->Picture.PictureMask, "###");
    EXPECT_FALSE(editor->Picture.AutoFill);
    // CITY's stored value "c1" is checked once on entry and fails the ### mask.
    EXPECT_EQ(checks, (std::vector<bool>{false}));  // the stored value is checked on entry
    // In edit mode already: the first key's edit does not reload the text set below.
    ASSERT_TRUE(grid->DataLink().Edit());

    struct Case {
        const char* name;
        const char* text;
        int selStart, selLength;
        char key;
        char keyAfter;        // 0 when consumed
        const char* textAfter;
        int caretAfter;
        std::vector<bool> checks;
    };
    const std::vector<Case> cases = {
        {"a letter at the end beeps", "12", 2, 0, 'a', 0, "12", 2, {}},
        {"a letter in the middle goes on unchecked", "12", 1, 0, 'a', 'a', "12", 1, {false}},
        {"a digit at the end: incomplete", "1", 1, 0, '2', 0, "12", 2, {false}},
        {"the last digit: complete", "12", 2, 0, '3', 0, "123", 3, {true}},
        {"typing over everything", "123", 0, 3, '7', 0, "7", 1, {false}},
        {"Backspace with a selection checks the text less the character before the caret", "123", 0, 2, '\b',
         '\b', "123", 0, {false}},
    };
    // Each case reports the returned key, the text, the caret and the checks made for that one
    // key.
    for (const Case& c : cases) {
        checks.clear();
        EXPECT_EQ(Type(*editor, c.text, c.selStart, c.selLength, c.key), c.keyAfter) << c.name;
        EXPECT_EQ(editor->Text(), c.textAfter) << c.name;
        EXPECT_EQ(editor->SelStart(), c.caretAfter) << c.name;
        EXPECT_EQ(checks, c.checks) << c.name;
    }
    EXPECT_EQ(editor->TextAfterKey('\b'), "13");  // "123", selection 0..2: the "2" goes

    // Auto-fill puts the mask's literal in as the user types.
    grid->HideEditor();
    editor = OpenEditor(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Picture.AutoFill);
    // Typing the third digit of "55" completes ### and auto-fill adds the literal "-", leaving the
    // caret at 4.
    EXPECT_EQ(Type(*editor, "55", 2, 0, '5'), 0);
    EXPECT_EQ(editor->Text(), "555-");
    EXPECT_EQ(editor->SelStart(), 4);
    EXPECT_EQ(TgkDBGridPrivate(*grid).EditText(), "555-");  // the grid's copy follows

    // Escape with the editor always shown checks the text the reset leaves.
    TgkDBGridOptions o = grid->Options();
    o.Include(dgAlwaysShowEditor);
    grid->SetOptions(o);
    checks.clear();
    ui::TKey escape = ui::VK_ESCAPE;
    // Escape resets the editor's text and, with the editor always shown, checks the result once.
    grid->KeyDown(escape, {});
    EXPECT_EQ(checks.size(), 1u);
}

// Over a fixed column (left of LeftCol) the editor leaves the fixed column line in view: one
// pixel narrower with column lines, two without; not when fixed column lines are disabled.
TEST_F(EditorFixture, OverAFixedColumnTheEditorIsNarrower)
{
    MakeData(3);
    ShowAndOpen();
    TgkInplaceEdit* editor = OpenEditor(1);
    ASSERT_NE(editor, nullptr);
    // Three fixed columns: the indicator and data columns 0 and 1. Cell (1, 1) then lies left of
    // LeftCol.
    grid->SetFixedCols(3);
    grid->MoveCursorInto(1, 1);
    ASSERT_LT(grid->Col(), grid->LeftCol());
    struct Case {
        bool colLines;
        bool disableFixed;
        int width;
    };
    // With the editor asked to be 50 wide, the width comes out 49 with column lines, 48 without,
    // and 50 when fixed column lines are disabled.
    for (const Case& c : std::vector<Case>{{true, false, 49}, {false, false, 48}, {true, true, 50}}) {
        TgkDBGridOptions o = grid->Options();
        if (c.colLines) o.Include(dgColLines); else o.Exclude(dgColLines);
        if (c.disableFixed) o.Include(dgColLinesDisableFixed); else o.Exclude(dgColLinesDisableFixed);
        grid->SetOptions(o);
        // Fixed columns and the cursor are set again after each option change, before the editor's
        // bounds are set.
        grid->SetFixedCols(3);
        grid->MoveCursorInto(1, 1);
        editor->SetBounds(0, 0, 50, 20);
        EXPECT_EQ(editor->Width(), c.width) << c.colLines << c.disableFixed;
    }
    grid->MoveCursorInto(3, 1);  // a scrolling column: the whole cell
    editor->SetBounds(0, 0, 50, 20);
    EXPECT_EQ(editor->Width(), 50);
}

// The editor's wrap follows dgWordWrap, but the link column CITY (data column 2) never wraps.
TEST_F(EditorFixture, WordWrapFollowsTheGridButNeverInLinkColumns)
{
    MakeData(3);
    grid->ControlType()->SetText("CITY;URL-Link\n");
    ShowAndOpen();
    TgkInplaceEdit* editor = OpenEditor(1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->WordWrap());  // dgWordWrap is a default option
    EXPECT_TRUE(editor->MultiLine());
    EXPECT_TRUE(editor->AutoVScroll());
    EXPECT_FALSE(editor->AutoHScroll());
    // The formatting rectangle starts 2 pixels in, while the text margins over the cell are 1 left
    // and 2 top.
    EXPECT_EQ(editor->FormattingRect().Left, 2);
    // Placed over the cell, the text starts one pixel in and two down; a font change sets
    // the formatting rectangle's two pixels.
    EXPECT_EQ(editor->TextMargins().Left, 1);
    EXPECT_EQ(editor->TextMargins().Top, 2);
    editor->Font()->SetSize(editor->Font()->Size() + 2);
    // A larger font sets the left margin to 2, the formatting rectangle's value.
    EXPECT_EQ(editor->TextMargins().Left, 2);
    // Counts style applications so that switching wrap off can be shown to restyle the editor
    // exactly once.
    const int applied = editor->StyleApplications();
    TgkDBGridOptions o = grid->Options();
    o.Exclude(dgWordWrap);
    grid->SetOptions(o);
    EXPECT_FALSE(editor->WordWrap());
    EXPECT_TRUE(editor->MultiLine());  // no border in a grid: still multi-line
    EXPECT_FALSE(editor->AutoVScroll());
    EXPECT_TRUE(editor->AutoHScroll());
    EXPECT_EQ(editor->StyleApplications(), applied + 1);
    o.Include(dgWordWrap);
    grid->SetOptions(o);
    EXPECT_TRUE(editor->WordWrap());
    grid->HideEditor();
    editor = OpenEditor(2);  // the link column
    EXPECT_FALSE(editor->WordWrap());
}

TEST_F(EditorFixture, EnterActsAsTabAndAReadOnlyGridNeverEdits)
{
    MakeData(3);
    ShowAndOpen();
    // With dgEnterToTab, Enter in the editor moves to the next column like Tab does.
    grid->SetKeyOptions(grid->KeyOptions() | TgkDBGridKeyOptions{dgEnterToTab});
    TgkInplaceEdit* editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    ui::TKey enter = ui::VK_RETURN;
    editor->KeyDown(enter, {});
    // KeyDown clears Enter after handling it, and the cursor has moved from data column 0 to 1.
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(grid->SelectedIndex(), 1);
    char cr = '\r';
    TgkInplaceEdit& e = *editor;
    e.KeyPress(cr);
    EXPECT_EQ(cr, 0);  // became Tab, the grid's

    grid->HideEditor();
    // A read-only grid neither opens the editor on request nor when a character is typed, and the
    // old editor stays hidden.
    grid->SetReadOnly(true);
    grid->ShowEditor();
    EXPECT_FALSE(grid->EditorMode());
    char typed = 'x';
    grid->KeyPress(typed);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(editor->Visible());
}

TEST_F(EditorFixture, EnterStaysEnterForAPlacedControlThatWantsReturns)
{
    MakeData(3);
    ShowAndOpen();
    // dgEditing is on, so the base grid's own handling of Enter applies.
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgEditing});
    auto* memo = new ui::TMemo(form.get());
    memo->SetParent(grid);
    struct Case {
        bool placed;
        bool wantReturns;
        bool enter;  // the key after the grid
    };
    char plain = '\r';
    // Records what the grid makes of Enter with no placed control. The assert fixes it at 0, so
    // the cases expect 0 except where Enter is kept.
    grid->KeyPress(plain);  // what the base grid makes of Enter without a control
    ASSERT_EQ(plain, 0);      // (the editor may show: Enter switched editor mode)
    // Only a placed control that wants returns keeps Enter as '\r'. With no control placed, or
    // with one that does not want returns, Enter goes the base grid's way.
    for (const Case& c : {Case{false, true, plain == '\r'}, Case{true, false, plain == '\r'}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.placed) + std::to_string(c.wantReturns));
        grid->HideEditor();
        memo->SetWantReturns(c.wantReturns);
        grid->SetPlacedControl(c.placed ? memo : nullptr);
        char key = '\r';
        grid->KeyPress(key);
        EXPECT_EQ(key == '\r', c.enter);
    }
    grid->SetPlacedControl(nullptr);
}

TEST_F(KeysFixture, FixedColumnsTakeTheCursorOnlyWhenEditable)
{
    // Six string columns so that two data columns can be fixed while the rest scroll.
    ds = std::make_unique<dbtest::TMemDataSet>(nullptr);
    for (int i = 0; i < 6; ++i) ds->columns.push_back({"F" + std::to_string(i), db::ftString, 10});
    ds->AddRow({TVariant("a"), TVariant("b"), TVariant("c"), TVariant("d"), TVariant("e"), TVariant("f")});
    source->SetDataSet(ds.get());
    struct Case {
        bool fixedEditable;
        int target;    // data column asked for
        int selected;  // data column that became current
    };
    // Without dgFixedEditable, asking for data column 0 lands on 2, the first scrolling column.
    // With it, every target is honoured.
    for (const Case& c : {Case{false, 0, 2}, Case{true, 0, 0}, Case{true, 1, 1}, Case{true, 3, 3}}) {
        SCOPED_TRACE(std::to_string(c.fixedEditable) + " to " + std::to_string(c.target));
        // Detaching and reopening in each case starts the layout fresh with the new options.
        grid->SetDataSource(nullptr);
        TgkDBGridOptions options = grid->Options();
        if (c.fixedEditable)
            options.Include(dgFixedEditable);
        else
            options.Exclude(dgFixedEditable);
        grid->SetOptions(options);
        ShowAndOpen();
        grid->SetFixedCols(3);  // the indicator and two data columns stay put
        TgkDBGridPrivate(*grid).MoveCol(4);
        TgkDBGridPrivate(*grid).MoveCol(c.target);
        EXPECT_EQ(grid->SelectedIndex(), c.selected);
        // Moving into a fixed column scrolls the grid back, so LeftCol equals FixedCols.
        if (c.target < 2) {
            EXPECT_EQ(grid->LeftCol(), grid->FixedCols());
        }
        ds->Close();
    }
}

TEST_F(EditorFixture, ATextThatBreaksTheMaskIsReportedAndNotStored)
{
    MakeData(3);
    // ID must match ###; two digits fail the mask and three pass.
    grid->PictureMasks()->SetText("ID\t###\tF\tT\n");
    ShowAndOpen();
    TgkInplaceEdit* editor = OpenEditor(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(grid->DataLink().Edit());
    // Marking the link modified makes UpdateDataNow write the editor's text into the field.
    grid->DataLink().SetModified();
    grid->SetEditText(grid->Col(), grid->Row(), "12");
    EXPECT_THROW(grid->DataLink().UpdateDataNow(), std::exception);
    // The rejected text leaves the stored ID at 1.
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
    grid->DataLink().SetModified();
    grid->SetEditText(grid->Col(), grid->Row(), "123");
    grid->DataLink().UpdateDataNow();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 123);
}

// ---- Focus ------------------------------------------------------------------------------------------------

TEST_F(KeysFixture, FocusLeavingAControlOverACellLeavesTheGridToo)
{
    MakeData(3);
    auto* cell = new ui::TEdit(form.get());
    cell->SetParent(grid);
    // An edit inside the grid, standing in for a control placed over a cell.
    cell->SetBounds(20, 20, 60, 16);
    ShowAndOpen();
    std::vector<std::string> heard;
    grid->OnEnter = [&](classes::TObject*) { heard.push_back("grid enter"); };
    grid->OnExit = [&](classes::TObject*) { heard.push_back("grid exit"); };
    cell->OnEnter = [&](classes::TObject*) { heard.push_back("cell enter"); };
    cell->OnExit = [&](classes::TObject*) { heard.push_back("cell exit"); };
    outside->SetFocus();
    heard.clear();
    // Entering the cell from outside enters the grid first, then the cell.
    cell->SetFocus();  // from outside into the cell: the grid first
    EXPECT_EQ(heard, (std::vector<std::string>{"grid enter", "cell enter"}));
    EXPECT_TRUE(grid->HasFocus());
    // An inserted record that was never changed is cancelled when the focus leaves the grid, so
    // three records remain.
    ds->Insert();  // untouched: leaving the grid cancels it
    heard.clear();
    outside->SetFocus();
    EXPECT_EQ(heard, (std::vector<std::string>{"cell exit", "grid exit"}));
    EXPECT_FALSE(grid->HasFocus());
    EXPECT_EQ(ds->State(), db::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 3);
    grid->SetFocus();
    heard.clear();
    // Moving from the grid into its own cell fires only the cell's enter.
    cell->SetFocus();  // from the grid into its cell: the grid stays entered
    EXPECT_EQ(heard, (std::vector<std::string>{"cell enter"}));
}

// ---- Property setters ------------------------------------------------------------------------------------

TEST_F(CellsFixture, OptionsMapOntoTheBaseGrid)
{
    // Each case sets grid options and lists the base grid's options that must result.
    struct Case {
        TgkDBGridOptions options;
        ui::TGridOptions wanted;
    };
    using namespace ui;
    // dgRowLinesDisableFixed removes goFixedHorzLine, dgColumnResize gives both sizing and moving,
    // and dgRowSelect drops goEditing.
    const std::vector<Case> cases = {
        {{}, {goFixedHorzLine}},
        {{dgColLines}, {goFixedVertLine, goVertLine, goFixedHorzLine}},
        {{dgRowLines, dgRowLinesDisableFixed}, {goHorzLine}},
        {{dgColumnResize, dgRowResize}, {goFixedHorzLine, goColSizing, goColMoving, goRowSizing}},
        {{dgEditing, dgTabs, dgAlwaysShowEditor}, {goFixedHorzLine, goEditing, goTabs, goAlwaysShowEditor}},
        {{dgEditing, dgRowSelect}, {goFixedHorzLine, goRowSelect}},  // no editing in row select
    };
    for (const Case& c : cases) {
        grid->SetOptions(c.options);
        // The cast reaches the base class's Options, which the grid's own Options hides.
        const TGridOptions base = static_cast<ui::TCustomGrid*>(grid)->Options();
        // goRangeSelect is taken out before comparing, so the cases do not list it.
        EXPECT_EQ(base - TGridOptions{goRangeSelect}, c.wanted) << ::testing::PrintToString(c.options.Bits());
    }
}

TEST_F(CellsFixture, SettersIgnoreOrMendValuesOutOfRangeAndForgetARemovedTitleImageList)
{
    // After 150 and then 0, the percent reads 100.
    grid->SetRowHeightPercent(150);
    grid->SetRowHeightPercent(0);
    EXPECT_EQ(grid->RowHeightPercent(), 100);
    grid->SetTitleLines(3);
    // Zero title lines is ignored, and the earlier 3 stays.
    grid->SetTitleLines(0);
    EXPECT_EQ(grid->TitleLines(), 3);
    auto* images = new ui::TImageList(form.get());
    grid->SetTitleImageList(images);
    EXPECT_EQ(grid->TitleImageList(), images);
    // Deleting the image list clears the grid's reference to it, so the grid holds no pointer to a
    // destroyed list.
    delete images;
    EXPECT_EQ(grid->TitleImageList(), nullptr);
}

}  // namespace

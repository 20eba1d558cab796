// The grid's paint cycle on recording devices: what is drawn in which order, the footer
// strip's geometry, nested redraw suspension, pad styles, line styles, title groups, footer
// cells, painting failures and the mouse wheel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/DBGrid.h"
#include "grid/DBGrid_p.h"
#include "grid/IndicatorButton.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdCtrls.h"
#include "tests/grid/GridTestSupport.h"

namespace {

using namespace grid;
using namespace gkshared;

using GridPaint = gridtest::TGridFixture<TgkCustomDBGrid>;

// Reaches the recording device behind the grid's off-screen bitmap. The reference dynamic_cast
// throws std::bad_cast if that canvas records nothing, so a test fails at once instead of reading
// some other device's log.
ui::TRecordingDevice& Recorder(TgkCustomDBGrid& g)
{
    return dynamic_cast<ui::TRecordingDevice&>(*TgkDBGridPrivate(g).DrawBitmap()->Canvas()->Device());
}

// Paints the whole grid once and answers what its off-screen bitmap was asked to draw.
std::vector<std::string> PaintLog(TgkCustomDBGrid& g, ui::TRecordingCanvas* window = nullptr)
{
    // Used only when the caller passes no window canvas, so the caller can inspect the window's
    // log of the second paint.
    ui::TRecordingCanvas own;
    ui::TRecordingCanvas& target = window != nullptr ? *window : own;
    g.PaintTo(target);  // sizes the bitmap on the first paint
    // Both logs are emptied between the two paints, so the result and the window log hold only the
    // second paint. Any handler that records positions during a paint sees indices into this
    // emptied log.
    Recorder(g).ClearLog();
    target.ClearLog();
    g.PaintTo(target);
    return Recorder(g).Log();
}

// Returns the index of the first entry at or after `from` that contains `part` anywhere, or -1. A
// `from` past the end also gives -1.
int IndexOf(const std::vector<std::string>& log, const std::string& part, int from = 0)
{
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i].find(part) != std::string::npos) return i;
    return -1;
}

// The horizontal lines at height y drawn in `pen` cover [from, to) without a gap (a row
// boundary may be drawn cell by cell).
bool HLineCovers(const std::vector<std::string>& log, int y, const std::string& pen, int from, int to)
{
    // Each span is [smaller x, larger x] of one horizontal segment, so a line drawn right to left
    // counts the same as one drawn left to right.
    std::vector<std::pair<int, int>> spans;
    for (const std::string& entry : log) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        char colour[32] = {};
        // Reads entries of the form "Polyline(x1,y1 x2,y2 pen=COLOUR". The colour stops at a
        // blank, ')' or ',', and %31 keeps it inside the 32-byte buffer. Entries of any other
        // shape give fewer than 5 fields and are skipped.
        if (std::sscanf(entry.c_str(), "Polyline(%d,%d %d,%d pen=%31[^ ),]", &x1, &y1, &x2, &y2, colour) == 5 &&
            y1 == y && y2 == y && pen == colour)
            spans.emplace_back(std::min(x1, x2), std::max(x1, x2));
    }
    // Sorting by start lets one sweep merge the spans. For example, from 12 the spans (12,93),
    // (93,200), (200,300) reach 300 and cover [12,300). With (12,90) and (93,300), the gap at 90
    // stops the sweep at 90.
    std::sort(spans.begin(), spans.end());
    int reached = from;
    for (const auto& [a, b] : spans)
        if (a <= reached) reached = std::max(reached, b);
    return reached >= to;
}

// Counts entries containing `part`. An entry holding it twice still counts once.
int Count(const std::vector<std::string>& log, const std::string& part)
{
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST_F(GridPaint, PaintsBackgroundTitlesIndicatorCellsLinesFocusAndFooterInThatOrder)
{
    MakeData(5);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    ShowAndOpen();
    TgkDBGridPrivate(*grid).ColumnByName("NAME").SetFooterValue("5 names");
    int before = -1;  // how much was drawn when OnBeforePaint fired
    // The handler fires in both paints of PaintLog. The value left is the log size at the start of
    // the second paint, measured against the emptied log.
    grid->OnBeforePaint = [&](classes::TObject*) { before = static_cast<int>(Recorder(*grid).Log().size()); };
    ui::TRecordingCanvas window;
    const std::vector<std::string> log = PaintLog(*grid, &window);
    // The first drawing is one white fill of the whole 384 by 200 client area, the same entry the
    // test counts at the end.
    const int background = IndexOf(log, "FillRect(0,0,384,200 brush=$00FFFFFF)");
    const int title = IndexOf(log, "\"NAME\"");
    const int indicator = IndexOf(log, "DrawPixels(");
    const int cells = IndexOf(log, "\"name 1\"");
    const int lastCell = IndexOf(log, "\"c5\"");
    // A vertical line at x 93 starting at y 18. Only its start is matched, so any length
    // qualifies.
    const int lines = IndexOf(log, "Polyline(93,18 93,");
    // "dot,xor" is the pen style the focus rectangle is drawn with.
    const int focus = IndexOf(log, "dot,xor");
    const int footer = IndexOf(log, "\"5 names\"");
    EXPECT_EQ(background, 0);
    // The chain of comparisons fixes the order. The background comes before OnBeforePaint, titles
    // after it, then the indicator, then the cells. Lines follow the last cell ("c5"), then focus,
    // then footer.
    EXPECT_LT(background, before);
    EXPECT_LE(before, title);
    EXPECT_LT(title, indicator);
    EXPECT_LT(indicator, cells);
    EXPECT_LT(lastCell, lines);
    EXPECT_LT(lines, focus);
    EXPECT_LT(focus, footer);
    // Only the update rectangle goes to the window, once, after everything else.
    ASSERT_EQ(window.Log().size(), 1u);
    // rfind with position 0 is a starts-with test. The window receives one copy of the full 384 by
    // 200 bitmap at 0,0.
    EXPECT_EQ(window.Log()[0].rfind("CopyFrom(0,0,384,200 from 0,0,384,200", 0), 0u) << window.Log()[0];
    // The background is laid down once: the window's erase message paints nothing.
    EXPECT_EQ(Count(log, "FillRect(0,0,384,200"), 1);
}

// What a test grid sends itself as WM_SETREDRAW (wParam each time).
class TRedrawGrid : public TgkCustomDBGrid {
public:
    using TgkCustomDBGrid::TgkCustomDBGrid;
    // The wParam of each WM_SETREDRAW, in the order Dispatch saw them.
    std::vector<int> sent;

protected:
    void Dispatch(ui::TMessage& m) override
    {
        // Recorded before the base class handles the message, so the list keeps the order of
        // sending even if handling sends more.
        if (m.Msg == ui::WM_SETREDRAW) sent.push_back(static_cast<int>(m.WParam));
        TgkCustomDBGrid::Dispatch(m);
    }
};

using RedrawNesting = gridtest::TGridFixture<TRedrawGrid>;

TEST_F(RedrawNesting, SendsRedrawOffAtTheOutermostLevelOnlyAndOnWhenTheCountReturnsToZero)
{
    MakeData(3);
    ShowAndOpen();
    // 'D' DisableRedraw, 'e' EnableRedraw(false), 'E' EnableRedraw(true).
    struct Case {
        std::string calls;
        std::vector<int> sent;
        bool invalidated;
        bool disabledAfter;
    };
    // Traces follow. In "DDeE" only the first D sends 0; e takes the count to 1; E reaches 0,
    // sends 1 and invalidates. In "DDEe" it is e that reaches 0, so 1 is sent without
    // invalidation. Invalidation therefore follows the call that brings the count to zero, not any
    // earlier E.
    const Case cases[] = {
        {"D", {0}, false, true},
        {"DD", {0}, false, true},
        {"DDe", {0}, false, true},
        {"DDeE", {0, 1}, true, false},
        {"DDEe", {0, 1}, false, false},
        {"De", {0, 1}, false, false},
        {"E", {1}, true, false},  // unmatched: the count stays at 0, redrawing is on
        {"eDE", {1, 0, 1}, true, false},
    };
    for (const Case& c : cases) {
        grid->sent.clear();
        while (TgkDBGridPrivate(*grid).RedrawDisabled()) grid->EnableRedraw(false);
        grid->sent.clear();
        Log().clear();
        for (char call : c.calls) {
            if (call == 'D') grid->DisableRedraw();
            if (call == 'e') grid->EnableRedraw(false);
            if (call == 'E') grid->EnableRedraw(true);
        }
        EXPECT_EQ(grid->sent, c.sent) << c.calls;
        // The fixture log holds "invalidate all" when the whole grid is invalidated; only whether
        // it appeared is compared.
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "invalidate all") > 0, c.invalidated) << c.calls;
        EXPECT_EQ(TgkDBGridPrivate(*grid).RedrawDisabled(), c.disabledAfter) << c.calls;
    }
    grid->sent.clear();
    // SetRedraw(true) sends wParam 0 and SetRedraw(false) sends 1, in this order.
    TgkDBGridPrivate(*grid).SetRedraw(true);
    TgkDBGridPrivate(*grid).SetRedraw(false);
    EXPECT_EQ(grid->sent, (std::vector<int>{0, 1}));
}

TEST_F(GridPaint, FooterStripFollowsTheFontOrFooterHeightAndThe3DCells)
{
    MakeData(3);
    ShowAndOpen();
    // The fake font is 13 pixels high: "W" + 6 = 19.
    struct Case {
        bool footer;
        int height;
        bool cells3D;
        int clientBottom;
        ui::TRect footerRect;
        int strip;
    };
    // Without the footer, the footer rectangle still lies just below the client area (203 to 222,
    // 19 high) but the strip is 0. With it, the client bottom rises to the footer's top, and 3D
    // cells take 2 pixels more (21 becomes 23, 31 becomes 33).
    const Case cases[] = {
        {false, 0, false, 200, {0, 203, 384, 222}, 0},
        {true, 0, false, 181, {0, 181, 384, 200}, 21},
        {true, 0, true, 179, {0, 179, 384, 200}, 23},
        {true, 30, false, 170, {0, 170, 384, 199}, 31},
        {true, 30, true, 168, {0, 168, 384, 199}, 33},
    };
    for (const Case& c : cases) {
        // Both footer options are removed before the case adds its own, so no case inherits the
        // previous one's settings.
        TgkDBGridOptions o = grid->Options() - TgkDBGridOptions{dgShowFooter, dgFooter3DCells};
        if (c.footer) o.Include(dgShowFooter);
        if (c.cells3D) o.Include(dgFooter3DCells);
        grid->SetFooterHeight(c.height);
        grid->SetOptions(o);
        const std::string what = std::to_string(c.footer) + "/" + std::to_string(c.height) + "/" + std::to_string(c.cells3D);
        EXPECT_EQ(grid->VirtualClientRect().Bottom, c.clientBottom) << what;
        EXPECT_EQ(grid->GetFooterRect(), c.footerRect) << what;
        EXPECT_EQ(TgkDBGridPrivate(*grid).GetFooterStripHeight(), c.strip) << what;
    }
    // A negative footer height is stored as 0.
    grid->SetFooterHeight(-5);
    EXPECT_EQ(grid->FooterHeight(), 0);
}

TEST_F(GridPaint, PadStylesFillRightOfTheLastColumnAsTheyPromise)
{
    MakeData(3);
    ShowAndOpen();
    // The last column ends at 299; the pad runs from 300 to the client width.
    struct Case {
        TgkPadColumnStyle style;
        std::string titleFill;  // expected fill of the pad (empty: none)
    };
    // The pad fill covers the full height (0 to 200) for header and data, or only the title's 19
    // pixels for header only. Plain draws none.
    const Case cases[] = {
        {pcsPadHeaderAndData, "FillRect(300,0,384,200 brush=$00C0C0C0)"},
        {pcsPadHeader, "FillRect(300,0,384,19 brush=$00C0C0C0)"},
        {pcsPlain, ""},
    };
    for (const Case& c : cases) {
        grid->SetPadColumnStyle(c.style);
        const std::vector<std::string> log = PaintLog(*grid);
        // Exactly one fill starting at x 300 is expected, so the pad is not painted twice.
        const int pads = Count(log, "FillRect(300,");
        if (c.titleFill.empty()) {
            EXPECT_EQ(pads, 0) << c.style;
        } else {
            EXPECT_EQ(pads, 1) << c.style;
            EXPECT_GE(IndexOf(log, c.titleFill), 0) << c.style;
        }
    }
}

TEST_F(GridPaint, DynamicLinesAreSingleSilverOnWhiteAnd3DOnAColouredGrid)
{
    MakeData(3);
    ShowAndOpen();
    std::vector<std::string> log = PaintLog(*grid);
    EXPECT_GE(IndexOf(log, "Polyline(93,18 93,"), 0);
    // On the default white grid the column line is a single line in the pen this test calls
    // silver, from y 18 to 69. No partner line is drawn at x 94.
    EXPECT_GE(IndexOf(log, "Polyline(93,18 93,69 pen=$00C0C0C0"), 0);
    EXPECT_EQ(IndexOf(log, "Polyline(94,18 94,"), -1);  // no second line of a 3D edge
    grid->SetColor(rtl::clAqua);
    log = PaintLog(*grid);
    // Colours go through ColorToRGB and FormatColor so they compare as the same text the recorder
    // writes for a pen.
    const std::string shadow = ui::FormatColor(rtl::ColorToRGB(rtl::clBtnShadow));
    const std::string highlight = ui::FormatColor(rtl::ColorToRGB(rtl::clBtnHighlight));
    EXPECT_GE(IndexOf(log, "Polyline(93,18 93,69 pen=" + shadow), 0);
    EXPECT_GE(IndexOf(log, "Polyline(94,18 94,69 pen=" + highlight), 0);
    // On a coloured grid a row boundary is a shadow line at y 34 over a highlight line at y 35.
    // Each must cover 12 to 300 without a gap, even if drawn cell by cell.
    EXPECT_TRUE(HLineCovers(log, 34, shadow, 12, 300));
    EXPECT_TRUE(HLineCovers(log, 35, highlight, 12, 300));
    // glsSingle forces the single silver line even though the grid stays coloured.
    grid->SetLineStyle(glsSingle);
    log = PaintLog(*grid);
    EXPECT_GE(IndexOf(log, "Polyline(93,18 93,69 pen=$00C0C0C0"), 0);
    grid->SetHideAllLines(true);
    // Hidden lines leave one Polyline, which the focus rectangle is drawn with.
    EXPECT_EQ(Count(PaintLog(*grid), "Polyline("), 1);  // the focus rectangle only
}

// Each column keeps what its cells are drawn on: on a coloured grid, a column whose cells an
// event paints white gets the single line of a light background, the others keep 3D edges.
TEST_F(GridPaint, AColumnPaintedWhiteOnAColouredGridGetsSingleLines)
{
    MakeData(3);
    ShowAndOpen();
    grid->SetColor(rtl::clAqua);
    grid->OnCalcCellColors = [](classes::TObject*, db::TField* field, ui::TGridDrawState, bool, classes::TFont*,
                                ui::TBrush* brush) {
        if (field != nullptr && field->FieldName() == "NAME") brush->SetColor(rtl::clWhite);
    };
    PaintLog(*grid);  // the cells note their backgrounds
    const std::vector<std::string> log = PaintLog(*grid);
    const std::string shadow = ui::FormatColor(rtl::ColorToRGB(rtl::clBtnShadow));
    // Grid column 0 is the indicator, so column `col` shows field `col - 1`.
    for (int col = 1; col < grid->ColCount(); ++col) {
        const std::string x = std::to_string(grid->CellRect(col, 1).Right);
        const bool white = grid->GetColField(col - 1)->FieldName() == "NAME";
        const std::string line = "Polyline(" + x + ",18 " + x + ",";
        // A column is judged by its right edge. NAME, painted white, gets the silver single line;
        // the others get the shadow line.
        EXPECT_EQ(IndexOf(log, line + "69 pen=" + (white ? std::string("$00C0C0C0") : shadow)) >= 0, true)
            << col << "\n" << ::testing::PrintToString(log);
        // The highlight line one pixel to the right appears only for columns that keep 3D edges.
        EXPECT_EQ(IndexOf(log, "Polyline(" + std::to_string(grid->CellRect(col, 1).Right + 1) + ",18 ") >= 0, !white)
            << col;
    }
}

TEST_F(GridPaint, OneGroupHeaderSpansTwoColumnsWithTheirSeparatorFromMidHeight)
{
    MakeData(3);
    grid->SetUseTFields(false);
    // Each row gives field, width, title and flag; NAME and CITY add a fifth part, "Place", which
    // puts them under one group header.
    grid->Selected()->SetText("ID\t10\tId\tF\nNAME\t20\tName\tF\tPlace\nCITY\t8\tCity\tF\tPlace\n");
    grid->SetTitleLines(2);
    ShowAndOpen();
    const std::vector<std::string> log = PaintLog(*grid);
    // The group caption is drawn once, not once per grouped column.
    EXPECT_EQ(Count(log, "\"Place\""), 1);
    EXPECT_EQ(Count(log, "\"Name\""), 1);
    EXPECT_EQ(Count(log, "\"City\""), 1);
    const ui::TRect name = grid->CellRect(2, 0), city = grid->CellRect(3, 0);
    int first = 0, last = 0;
    // For column 2 the group spans columns 2 to 3, and its rectangle runs from NAME's left edge to
    // CITY's right edge.
    const ui::TRect group = grid->CalcGroupHeaderRect(2, false, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(group.Left, name.Left);
    EXPECT_EQ(group.Right, city.Right);
    // The group takes the top half of the title row. Grouped columns' own titles start at mid,
    // while the ungrouped ID title keeps y 0.
    const int mid = name.Height() / 2;
    EXPECT_EQ(grid->CalcTitleRect(2, 0).Top, mid);
    EXPECT_EQ(grid->CalcTitleRect(1, 0).Top, 0);
    // The separator between NAME and CITY starts at mid-height; the one before NAME does not.
    const std::string between = "Polyline(" + std::to_string(name.Right) + "," + std::to_string(mid) + " ";
    // The separator left of NAME, at name.Left - 1, runs from the top of the title, since ID is
    // outside the group.
    const std::string fullBefore = "Polyline(" + std::to_string(name.Left - 1) + ",0 ";
    EXPECT_GE(IndexOf(log, between), 0);
    EXPECT_EQ(IndexOf(log, "Polyline(" + std::to_string(name.Right) + ",0 "), -1);
    EXPECT_GE(IndexOf(log, fullBefore), 0);
    // CalcTitlePartRect picks the title part under a y position. At y 1 it is the group part,
    // ending at mid and reaching CITY's right edge. At y mid + 1 it is the column's own part,
    // starting at mid.
    EXPECT_EQ(grid->CalcTitlePartRect(2, 1).Bottom, mid);
    EXPECT_EQ(grid->CalcTitlePartRect(2, 1).Right, city.Right);
    EXPECT_EQ(grid->CalcTitlePartRect(2, mid + 1).Top, mid);
}

TEST_F(GridPaint, FooterCellsAskTheHandlerForEveryColumnAndFrameOnlyNonEmptyValues)
{
    MakeData(3);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    ShowAndOpen();
    TgkDBGridPrivate(*grid).ColumnByName("NAME").SetFooterValue("3 names");
    std::vector<std::string> asked;
    grid->OnDrawFooterCell = [&](classes::TObject*, ui::TCanvas*, ui::TRect, db::TField* f, const std::string& text,
                                 bool&) { asked.push_back((f != nullptr ? f->FieldName() : "-") + "=" + text); };
    // PaintLog paints twice, so the handler's list repeats. "-" stands for the indicator column,
    // whose field is null.
    const std::vector<std::string> log = PaintLog(*grid);  // paints twice
    EXPECT_EQ(asked, (std::vector<std::string>{"-=", "ID=", "NAME=3 names", "CITY=", "-=", "ID=", "NAME=3 names",
                                               "CITY="}));
    // Only the second paint's log is returned, so the value appears once.
    EXPECT_EQ(Count(log, "\"3 names\""), 1);
    // The strip in FooterColor, the only framed cell NAME's (its left frame line at 93).
    EXPECT_GE(IndexOf(log, "FillRect(0,181,384,200"), 0);
    EXPECT_GE(IndexOf(log, "Polyline(93,182 93,199"), 0);
    // No frame is drawn for the empty ID cell at x 11, nor any line at x 238 in pen $00000000.
    EXPECT_EQ(IndexOf(log, "Polyline(11,182 11,199"), -1);
    EXPECT_EQ(IndexOf(log, "Polyline(238,182 238,199 pen=$00000000"), -1);
    // A handler that draws itself keeps the default frame and text away.
    grid->OnDrawFooterCell = [](classes::TObject*, ui::TCanvas*, ui::TRect, db::TField*, const std::string&,
                                bool& dflt) { dflt = false; };
    // Setting the last argument to false leaves the cell to the handler, so the default text is
    // not drawn.
    EXPECT_EQ(Count(PaintLog(*grid), "\"3 names\""), 0);
}

TEST_F(GridPaint, SettersThatChangeNothingRepaintNothing)
{
    MakeData(3);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    ShowAndOpen();
    TgkColumn& name = TgkDBGridPrivate(*grid).ColumnByName("NAME");
    name.SetFooterValue("x");
    Log().clear();
    // Setting the same footer value, or reassigning TitleButtons its current value, must not
    // invalidate anything.
    name.SetFooterValue("x");
    grid->SetTitleButtons(grid->TitleButtons());
    EXPECT_TRUE(Log().empty());
    name.SetFooterValue("y");
    // A changed footer value invalidates exactly the footer rectangle, not the whole grid.
    EXPECT_EQ(Log(), (std::vector<std::string>{"invalidate " + ui::FormatRect(grid->GetFooterRect())}));
    TgkDBGridPrivate(*grid).SpareColumn().SetFooterValue("z");
    // The spare column does not keep a footer value set on it.
    EXPECT_EQ(TgkDBGridPrivate(*grid).SpareColumn().FooterValue(), "");
    EXPECT_EQ(&grid->Columns(1), &name);
    // With three data columns, index 1 is NAME and index 9 falls back to the spare column.
    EXPECT_EQ(&grid->Columns(9), &TgkDBGridPrivate(*grid).SpareColumn());
}

TEST_F(GridPaint, AnInactiveLinkShowsTheTitleColourOverTheTitlesColourBelowAndNoFooterCells)
{
    MakeData(3);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    grid->SetDataSource(source.get());
    form->Show();  // the data set stays closed
    int footerCells = 0;
    grid->OnDrawFooterCell = [&](classes::TObject*, ui::TCanvas*, ui::TRect, db::TField*, const std::string&,
                                 bool&) { ++footerCells; };
    const std::vector<std::string> log = PaintLog(*grid);
    // With the data set closed, the title colour fills everything above the footer strip (0 to
    // 181).
    const int title = IndexOf(log, "FillRect(0,0,384,181 brush=$00C0C0C0)");
    // The search starts at the title fill so the white fill found comes after it. max(title, 0)
    // keeps the start valid if the title fill is missing.
    const int below = IndexOf(log, "brush=$00FFFFFF)", std::max(title, 0));
    EXPECT_GE(title, 0);
    EXPECT_GT(below, title);
    // The white fill starts at y 18 and stops at 181, so it lies over the title colour below the
    // titles.
    EXPECT_EQ(log[below].rfind("FillRect(0,18,384,181", 0), 0u) << log[below];
    EXPECT_EQ(footerCells, 0);
}

TEST_F(GridPaint, AFailingPaintLeavesCanvasAndActiveRecordAsTheyWere)
{
    MakeData(5);
    ShowAndOpen();
    PaintLog(*grid);
    ui::TCanvas& canvas = *TgkDBGridPrivate(*grid).DrawBitmap()->Canvas();
    // Lime is set before the paint; the handler then changes the brush and the active record
    // before throwing.
    canvas.Brush()->SetColor(rtl::clLime);
    const int record = grid->DataLink().ActiveRecord();
    grid->OnBeforePaint = [&](classes::TObject*) {
        grid->DataLink().SetActiveRecord(3);
        canvas.Brush()->SetColor(rtl::clRed);
        throw std::runtime_error("paint failed");
    };
    ui::TRecordingCanvas window;
    // The exception leaves PaintTo. The checks after it show that the brush colour and active
    // record were put back on the way out.
    EXPECT_THROW(grid->PaintTo(window), std::runtime_error);
    EXPECT_EQ(canvas.Brush()->Color(), rtl::clLime);
    EXPECT_EQ(grid->DataLink().ActiveRecord(), record);
}

TEST_F(GridPaint, TheWheelMovesOneRecordPerNotchAndNothingWithoutADataSet)
{
    MakeData(5);
    ShowAndOpen();
    const auto wheel = [&](int delta) {
        // The delta goes in wParam's high word. The cast to uint16_t keeps its two's-complement
        // bits, so -120 arrives as 65416.
        return grid->Perform(ui::WM_MOUSEWHEEL, ui::MakeWParam(0, static_cast<std::uint16_t>(delta)), 0);
    };
    // One notch of -120 moves to the next record, and the message reports 1 as its result.
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(ds->RecNo(), 2);
    wheel(-120);
    EXPECT_EQ(ds->RecNo(), 3);
    wheel(120);
    EXPECT_EQ(ds->RecNo(), 2);
    grid->SetDataSource(nullptr);
    // Without a data source the wheel still returns 1 but moves no record.
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(ds->RecNo(), 2);
}

TEST_F(GridPaint, ACutTextShowsInAHintUntilTheMouseLeavesOrTheTicksRunOut)
{
    MakeData(5);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowCellHint});
    ShowAndOpen();
    grid->SetColWidths(2, 20);  // NAME: "name 2" (42 pixels) no longer fits
    const auto move = [&](int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        const ui::TPoint p{r.Left + 3, r.Top + 3};
        // The real cursor position is set too, because the hint timer's tick checks where the
        // cursor is, not the last mouse-move message.
        ui::SetCursorPos(grid->ClientToScreen(p));
        grid->Perform(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(p.X, p.Y));
    };
    move(3, 2);  // CITY "c2" fits
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    move(2, 2);
    ASSERT_NE(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    TgkGridHintWindow* hint = TgkDBGridPrivate(*grid).HintWindow();
    EXPECT_EQ(hint->Caption(), "name 2");
    EXPECT_TRUE(hint->Active());
    const ui::TRect cell = grid->CellRect(2, 2);
    const ui::TPoint at = grid->ClientToScreen({cell.Left, cell.Top});
    // Left-aligned: the text's width + 8 wide, one pixel above the cell, 2 pixels shorter.
    EXPECT_EQ(hint->BoundsRect(), (ui::TRect{at.X, at.Y - 1, at.X + 6 * 7 + 8, at.Y - 1 + cell.Height() - 2}));
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintTimer()->Interval(), 250);
    move(2, 2);  // the same cell: the same hint
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintWindow(), hint);
    // The hint goes after max(hint hide pause / 250, 16) ticks while the mouse stays ...
    for (int tick = 1; tick <= 16; ++tick) TgkDBGridPrivate(*grid).HintTimerTick();
    EXPECT_NE(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    TgkDBGridPrivate(*grid).HintTimerTick();
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    // ... or at the first tick after the mouse left the cell.
    move(2, 3);
    ASSERT_NE(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    // The cursor moves over CITY without any mouse-move message, so only the tick can notice it
    // left.
    ui::SetCursorPos(grid->ClientToScreen({grid->CellRect(3, 3).Left + 3, grid->CellRect(3, 3).Top + 3}));
    TgkDBGridPrivate(*grid).HintTimerTick();
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    // Hiding resets the remembered hint cell to 0,0.
    EXPECT_EQ(TgkDBGridPrivate(*grid).HintCell(), (ui::TGridCoord{0, 0}));
    // Never over the current cell while its editor is open.
    grid->SetCol(2);
    grid->SetRow(4);
    grid->ShowEditor();
    // The check runs only if the editor really opened.
    if (grid->EditorMode()) {
        move(2, 4);
        EXPECT_EQ(TgkDBGridPrivate(*grid).HintWindow(), nullptr);
    }
}

TEST_F(GridPaint, LinkCellsUnderTheMouseShowTheHandUntilTheMouseLeaves)
{
    MakeData(3);
    // "NAME;URL-Link" marks NAME's cells as links, taken from this list rather than the data set.
    grid->ControlType()->SetText("NAME;URL-Link\n");
    grid->SetControlInfoInDataset(false);
    ShowAndOpen();
    const auto move = [&](int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        grid->Perform(ui::WM_MOUSEMOVE, 0, ui::MakeLParam(r.Left + 3, r.Top + 3));
    };
    move(2, 2);
    EXPECT_EQ(grid->Cursor(), ui::crHandPoint);
    EXPECT_EQ(TgkDBGridPrivate(*grid).LinkHover(), (ui::TGridCoord{2, 2}));
    move(2, 0);  // the title is no link
    EXPECT_EQ(grid->Cursor(), ui::crDefault);
    // LinkHover is -1,-1 whenever no link cell is under the mouse.
    EXPECT_EQ(TgkDBGridPrivate(*grid).LinkHover(), (ui::TGridCoord{-1, -1}));
    move(2, 3);
    EXPECT_EQ(grid->Cursor(), ui::crHandPoint);
    grid->Perform(ui::CM_MOUSELEAVE);
    EXPECT_EQ(grid->Cursor(), ui::crDefault);
    EXPECT_EQ(TgkDBGridPrivate(*grid).LinkHover(), (ui::TGridCoord{-1, -1}));
}

TEST_F(GridPaint, APressInAnInactiveDocumentChildFocusesTheGridFirst)
{
    MakeData(3);
    ShowAndOpen();
    ui::TForm other(nullptr);
    other.SetBounds(0, 0, 100, 100);
    auto* edit = new ui::TEdit(&other);
    edit->SetParent(&other);
    other.Show();
    edit->SetFocus();
    // Another form's edit holds the focus, so the grid starts out inactive.
    ASSERT_NE(ui::Screen().ActiveControl(), grid);
    auto* neighbour = new ui::TEdit(form.get());
    neighbour->SetParent(form.get());
    neighbour->SetBounds(0, 210, 50, 20);
    form->SetActiveControl(neighbour);
    // The grid's form becomes an MDI child whose active control is the neighbour edit. The press
    // at 100,40 must make the grid that form's active control.
    form->SetFormStyle(ui::fsMDIChild);
    grid->Perform(ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(100, 40));
    EXPECT_EQ(form->ActiveControl(), grid);
}

TEST_F(GridPaint, ResizingTheIndicatorButtonSetsTheIndicatorWidth)
{
    MakeData(3);
    ShowAndOpen();
    auto* button = new TgkIButton(form.get());
    button->SetParent(grid);
    grid->SetIndicatorButton(button);
    // The button is moved back to the corner (0,0). Its 20-pixel width gives an indicator width of
    // 19, and column 0 follows it.
    button->SetBounds(5, 3, 20, 17);  // kept in the corner
    EXPECT_EQ(button->Left(), 0);
    EXPECT_EQ(button->Top(), 0);
    EXPECT_EQ(TgkDBGridPrivate(*grid).IndicatorWidth(), 19);
    EXPECT_EQ(grid->ColWidths(0), 19);
    button->SetBounds(0, 0, 20, 17);  // the same size: nothing to lay out
    EXPECT_EQ(TgkDBGridPrivate(*grid).IndicatorWidth(), 19);
}

TEST(MirroredCanvas, DrawsXAtTheWidthLessXAndTheRecorderNotesIt)
{
    ui::TRecordingCanvas c;
    c.SetMirrored(100);
    c.FillRect({10, 0, 20, 5});
    c.MoveTo(0, 1);
    c.LineTo(30, 1);
    // Text at x 10 that is 16 pixels wide ends at 100 - 10 = 90, so it starts at 74.
    c.TextOut(10, 0, "ab");  // 2 x 8 pixels wide: ends at 90
    c.SetMirrored(0);
    c.FillRect({10, 0, 20, 5});
    const std::vector<std::string> log = c.Log();
    // Six entries: setting a width logs Mirror(100) and setting 0 logs Mirror(off). Each drawing
    // between them is logged with x already mirrored, so 10..20 becomes 80..90 and 0..30 becomes
    // 100..70.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "Mirror(100)");
    EXPECT_EQ(log[1].rfind("FillRect(80,0,90,5 ", 0), 0u) << log[1];
    EXPECT_EQ(log[2].rfind("Polyline(100,1 70,1 ", 0), 0u) << log[2];
    EXPECT_EQ(log[3].rfind("Text(74,0 \"ab\"", 0), 0u) << log[3];
    EXPECT_EQ(log[4], "Mirror(off)");
    EXPECT_EQ(log[5].rfind("FillRect(10,0,20,5 ", 0), 0u) << log[5];
}

}  // namespace

namespace {

TEST_F(GridPaint, TheUpdateRectangleReachesOverTheFooterAndAnEmptyOneIsTheCellsArea)
{
    MakeData(5);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    grid->SetFooterHeight(20);
    ShowAndOpen();
    const ui::TRect full = grid->ClientRect();
    const ui::TRect cells = grid->VirtualClientRect();
    // The footer must leave a strip below the cells' area, or the second case would test nothing.
    ASSERT_LT(cells.Bottom, full.Bottom);
    // The copy to the window is the last drawing of a paint; it shows the rectangle produced.
    const auto copied = [&](const ui::TRect& asked) {
        ui::TRecordingDevice window;
        grid->PaintWindow(window, asked);
        std::string last;
        for (const std::string& l : window.Log())
            if (l.rfind("CopyFrom(", 0) == 0) last = l;
        return last;
    };
    struct Case {
        const char* name;
        ui::TRect asked, produced;
    };
    // A rectangle inside the cells is copied as asked. One reaching into the footer is extended
    // down to the client bottom. An empty one becomes the cells' width (bounded by the client
    // width) over the full client height.
    const Case cases[] = {
        {"inside the cells", {10, 10, 60, 40}, {10, 10, 60, 40}},
        {"into the footer: down to the bottom", {10, 10, 60, cells.Bottom + 2}, {10, 10, 60, full.Bottom}},
        {"nothing asked: the cells' area", {0, 0, 0, 0}, {0, 0, std::min(cells.Right, full.Right), full.Bottom}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before each paint, so a paint's rectangle must not outlast it.
        EXPECT_EQ(TgkDBGridPrivate(*grid).EffectiveUpdateRect(), full);  // outside a paint: the whole client area
        const std::string log = copied(c.asked);
        EXPECT_NE(log.find("CopyFrom(" + ui::FormatRect(c.produced)), std::string::npos) << log;
    }
}

}  // namespace

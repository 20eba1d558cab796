// The grid on the X server: a form with the grid over the SQLite sample's orders (titles,
// indicator, lines and a footer), saved as screenshots under test-artifacts/grid for a person
// to look at. Each test also checks what its screenshot shows: the current cell, the colours
// at known places, the check boxes of a check-box column.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "grid/DBGrid.h"
#include "grid/DBGrid_p.h"
#include "platform/ui/Forms.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/grid/SampleQuery.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowShot.h"

#include "platform/rtl/Colors.h"
#include "tests/support/Requires.h"

namespace {

using namespace grid;
using namespace gkshared;

QColor Rgb(rtl::TColor color)
{
    const rtl::TColor c = rtl::ColorToRGB(color);
    return QColor(rtl::GetRValue(c), rtl::GetGValue(c), rtl::GetBValue(c));
}

// The colour a screenshot shows at a point of the grid's client area; `origin` is where the
// screenshot starts on the screen.
QColor PixelAt(const QImage& shot, QPoint origin, const TgkCustomDBGrid& grid, int x, int y)
{
    const QPoint at = ui::qt::WidgetOf(grid)->mapToGlobal(QPoint(x, y)) - origin;
    EXPECT_TRUE(shot.rect().contains(at)) << at.x() << "," << at.y();
    return shot.pixelColor(at);
}

// The background of a cell away from its text: its left end (numbers and dates are right
// aligned) or its right end (texts), one pixel above the row line.
QColor CellBackground(const QImage& shot, QPoint origin, TgkCustomDBGrid& grid, int col, int row, bool left)
{
    const ui::TRect r = grid.CellRect(col, row);
    return PixelAt(shot, origin, grid, left ? r.Left + 2 : r.Right - 3, r.Bottom - 2);
}

// The dark pixels inside the 10 x 10 check box centred in a cell.
int DarkPixelsInBox(const QImage& shot, QPoint origin, TgkCustomDBGrid& grid, int col, int row)
{
    const ui::TRect r = grid.CellRect(col, row);
    const int left = (r.Left + r.Right - 10) / 2, top = (r.Top + r.Bottom - 10) / 2;
    int dark = 0;
    for (int y = top + 2; y < top + 9; ++y)
        for (int x = left + 2; x < left + 9; ++x)
            if (PixelAt(shot, origin, grid, x, y).lightness() < 96) ++dark;
    return dark;
}

TEST(GridWindowTest, ShowsTheOrdersAndSavesAScreenshot)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    qputenv("QT_QPA_PLATFORM", "xcb");
    ui::qt::Install();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    gridtest::TSampleQuery sample("SELECT order_id, customer_id, order_date, status FROM orders ORDER BY order_id");
    db::TADOQuery& query = sample.query;
    db::TDataSource& source = sample.source;

    ui::TForm form(nullptr);
    form.SetCaption("Orders");
    form.SetBounds(100, 100, 560, 360);
    auto* grid = new TgkCustomDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 8, 536, 300);
    grid->SetOptions(grid->Options() | TgkDBGridOptions{dgShowFooter});
    grid->SetDataSource(&source);
    query.Open();
    form.Show();
    TgkDBGridPrivate(*grid).ColumnByName("order_id").SetFooterValue(std::to_string(query.RecordCount()) + " orders");
    TgkDBGridPrivate(*grid).ColumnByName("status").SetFooterValue("all");
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(window));
    grid->SetFocus();
    query.MoveBy(2);
    const QRect area = window->frameGeometry().adjusted(-4, -4, 4, 4);
    const gwtest::TShot shot = gwtest::ShootArea(area, "grid", "GridOrders", 300);
    ASSERT_TRUE(shot.Taken());

    // The third order is current and focused, drawn highlighted; the others on the window
    // colour, the titles and the footer on the button face.
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 1);
    const QImage& image = shot.Image();
    const QPoint origin = area.topLeft();
    EXPECT_EQ(CellBackground(image, origin, *grid, 1, 3, true), Rgb(rtl::clHighlight));
    EXPECT_EQ(CellBackground(image, origin, *grid, 1, 2, true), Rgb(rtl::clWindow));
    EXPECT_EQ(CellBackground(image, origin, *grid, 4, 5, false), Rgb(rtl::clWindow));
    EXPECT_EQ(CellBackground(image, origin, *grid, 4, 0, false), Rgb(rtl::clBtnFace));
    const ui::TRect footer = grid->GetFooterRect();
    EXPECT_EQ(PixelAt(image, origin, *grid, grid->ClientWidth() - 30, footer.Top + 3), Rgb(grid->FooterColor()));
    // The silver line under a data row.
    const ui::TRect cell = grid->CellRect(2, 5);
    EXPECT_EQ(PixelAt(image, origin, *grid, cell.Left + 5, cell.Bottom), Rgb(grid->LineColors()->DataColor));
    form.Hide();
}

}  // namespace

#include <QPlainTextEdit>
#include <QTimer>

#include <functional>

#include "grid/MemoDlg.h"

namespace {

// The memo dialog as the read-only grid opens it (view-only: OK only, centred under the memo),
// run by its own command with its modal loop; what it shows is checked and saved as a
// screenshot, and a real click on OK closes it.
TEST(GridWindowTest, MemoDialogShowsItsCaptionTextAndOnlyOk)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    TgkMemoDialog dialog(nullptr);
    dialog.Caption = "NOTES";
    dialog.Lines()->SetText("Deliver to the back door.\r\nCall before noon: the office closes at 1 pm.\r\n\r\n"
                            "Z\u00fcrich warehouse, ramp 3.");
    dialog.SetMemoAttributes(dialog.MemoAttributes() | TgkMemoAttributes{mViewOnly});
    bool checked = false;
    std::function<void()> check = [&] {
        TgkMemoDlg* form = dialog.Form();
        QWidget* window = form != nullptr ? ui::qt::WidgetOf(*form) : nullptr;
        if (window == nullptr || !window->isVisible()) {
            QTimer::singleShot(50, check);
            return;
        }
        checked = true;
        const gwtest::TShot shot = gwtest::ShootWindow(window, "grid", "MemoDialog");
        EXPECT_TRUE(shot.Taken());
        EXPECT_EQ(window->windowTitle(), "NOTES");
        auto* memo = qobject_cast<QPlainTextEdit*>(ui::qt::WidgetOf(*form->Memo()));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("Deliver to the back door.\nCall before noon: the office "
                                                         "closes at 1 pm.\n\nZ\u00fcrich warehouse, ramp 3."));
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_TRUE(gwtest::Shown(*form->OKButton()));
        EXPECT_TRUE(form->OKButton()->Enabled());
        EXPECT_FALSE(gwtest::Shown(*form->CancelButton()));
        // OK under the memo, centred on it, inside the window.
        QWidget* ok = ui::qt::WidgetOf(*form->OKButton());
        const QRect memoArea(memo->mapTo(window, QPoint(0, 0)), memo->size());
        const QRect okArea(ok->mapTo(window, QPoint(0, 0)), ok->size());
        EXPECT_GT(okArea.top(), memoArea.bottom());
        EXPECT_NEAR(okArea.center().x(), memoArea.center().x(), 2);
        EXPECT_TRUE(window->rect().contains(okArea)) << okArea.x() << "," << okArea.y();
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    };
    QTimer::singleShot(0, check);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.Form(), nullptr);
}

}  // namespace

#include "grid/PublishedDBGrid.h"
#include "platform/db/Fields.h"

namespace {

// The program's grid as the design window sets it (its form values, Selected filled as the
// program fills it: name, width, name) over the sample's orders, saved as a screenshot.
TEST(GridWindowTest, TheProgramsGridOverTheOrders)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    gridtest::TSampleQuery sample("SELECT * FROM orders");
    db::TADOQuery& query = sample.query;
    db::TDataSource& source = sample.source;

    ui::TForm form(nullptr);
    form.SetCaption("Design window: orders");
    form.SetBounds(80, 80, 900, 420);
    auto* grid = new TgkDBGrid(&form);
    grid->SetName("data_grid");
    grid->SetParent(&form);
    grid->SetAlign(ui::alClient);
    grid->SetReadOnly(true);
    grid->SetGkFixedCols(0);
    grid->SetShowHorzScrollBar(true);
    grid->SetTitleColor(rtl::clBtnFace);
    grid->SetTitleAlignment(classes::taLeftJustify);
    grid->SetTitleLines(1);
    grid->SetTitleButtons(false);
    grid->IniAttributes()->SetDelimiter(";;");
    grid->SetOptions({dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                      dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgPerfectRowFit});
    grid->SetDataSource(&source);
    query.Open();
    grid->Selected()->Clear();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const db::TField* f = query.Fields()[i];
        const int width = std::min(f->DisplayWidth(), 24);
        grid->Selected()->Add(f->FieldName() + "\t" + std::to_string(width) + "\t" + f->FieldName());
    }
    grid->ApplySelected();
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    grid->SetFocus();
    query.MoveBy(4);              // the fifth order carries a note
    grid->SetSelectedIndex(2);    // order_date: the picker, if any, stays hidden
    EXPECT_EQ(grid->GetFieldValue(6), "(Memo)");
    QWidget* window = ui::qt::WidgetOf(form);
    const std::filesystem::path png = gwtest::SaveWindowShot(window, "grid", "ProgramGridOrders", 300);
    ASSERT_FALSE(png.empty());

    // The fifth order's row is highlighted (the program's grid has no cell editor over it);
    // the focus frame marks order_date.
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    const QImage image(QString::fromStdString(png.string()));
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(CellBackground(image, origin, *grid, 1, 5, true), Rgb(rtl::clHighlight));
    EXPECT_EQ(CellBackground(image, origin, *grid, 6, 5, false), Rgb(rtl::clHighlight));
    EXPECT_EQ(CellBackground(image, origin, *grid, 1, 4, true), Rgb(rtl::clWindow));
    EXPECT_EQ(CellBackground(image, origin, *grid, 6, 0, false), Rgb(rtl::clBtnFace));
    form.Hide();
}

// A check-box column: "Shipped" orders show a checked box, open ones an empty box.
TEST(GridWindowTest, CheckBoxCellsShowTheirValue)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    gridtest::TSampleQuery sample("SELECT order_id, status FROM orders ORDER BY order_id");
    ui::TForm form(nullptr);
    form.SetCaption("Shipped orders");
    form.SetBounds(120, 120, 300, 240);
    auto* grid = new TgkCustomDBGrid(&form);
    grid->SetParent(&form);
    grid->SetAlign(ui::alClient);
    grid->ControlType()->SetText("status;CheckBox;Shipped;Open\n");
    grid->SetDataSource(&sample.source);
    sample.query.Open();
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    grid->SetFocus();
    QWidget* window = ui::qt::WidgetOf(form);
    const std::filesystem::path png = gwtest::SaveWindowShot(window, "grid", "GridCheckBoxes", 300);
    ASSERT_FALSE(png.empty());

    const int statusCol = grid->IndicatorOffset() + 1;
    ASSERT_EQ(grid->ColInfoCache()[static_cast<std::size_t>(statusCol)].ControlType, "CheckBox");
    const QImage image(QString::fromStdString(png.string()));
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    // Orders 10001 (shipped) and 10009 (open), rows 1 and 9.
    const int shipped = DarkPixelsInBox(image, origin, *grid, statusCol, 1);
    const int open = DarkPixelsInBox(image, origin, *grid, statusCol, 9);
    EXPECT_GT(shipped, open + 5) << "shipped " << shipped << ", open " << open;
    form.Hide();
}

}  // namespace

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Where part `part` of a scroll bar lies (the thumb, a page area), in the bar's coordinates.
QRect BarPart(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// A result larger than the open reads, on the X server: the grid's scroll bar spans the rows
// read so far, grows as the rest comes in, and its thumb dragged to the bottom with the mouse
// brings the last record of the whole result into view.
TEST(GridWindowTest, ScrollBarOfAResultStillBeingRead)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    constexpr int kRows = 5000;
    gridtest::TManyRowsQuery many(kRows);
    db::TADOQuery& query = many.query;

    ui::TForm form(nullptr);
    form.SetCaption("Rows still being read");
    form.SetBounds(100, 100, 420, 360);
    auto* grid = new TgkCustomDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 8, 396, 300);
    grid->SetDataSource(&many.source);
    query.Open();
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : ui::qt::WidgetOf(*grid)->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(query.AllRowsRead());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), query.RecordsRead());
    EXPECT_FALSE(query.AllRowsRead()) << "the bar read the rest";
    query.ReadMoreRows(kRows);
    EXPECT_EQ(bar->maximum(), kRows);

    query.Close();
    query.Open();
    ASSERT_LT(bar->maximum(), kRows);
    grid->SetFocus();
    const QRect thumb = BarPart(bar, QStyle::SC_ScrollBarSlider);
    ASSERT_TRUE(thumb.isValid());
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
    for (int y = thumb.center().y(); y < bar->height() + 40; y += 20) QTest::mouseMove(bar, QPoint(thumb.center().x(), y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(thumb.center().x(), bar->height() + 40));
    EXPECT_EQ(query.RecNo(), kRows);
    EXPECT_EQ(query.FieldByName("id")->AsInteger(), kRows);
    EXPECT_EQ(bar->maximum(), kRows);
    EXPECT_EQ(bar->value(), kRows);
    // The last record is the current row, at the bottom of the rows shown.
    EXPECT_EQ(grid->Row(), grid->VisibleRowCount());
    const std::filesystem::path png = gwtest::SaveWindowShot(window, "grid", "GridLastOfAResultStillBeingRead", 300);
    ASSERT_FALSE(png.empty());
    const QImage image(QString::fromStdString(png.string()));
    EXPECT_EQ(CellBackground(image, window->mapToGlobal(QPoint(0, 0)), *grid, 1, grid->Row(), true),
              Rgb(rtl::clHighlight));
    form.Hide();
}

}  // namespace

#include "platform/ui/StdCtrls.h"
#include "tests/db/MemDataSet.h"

namespace {

// A form captioned `caption` at (`left`, `top`), `width` × `height`, holding a grid over
// `source` with `controlTypes` and, below it, an edit of class `Edit` named "CustomerEdit"
// that the grid places over cells; the grid goes to `grid`.
template <class Edit>
Edit* GridAndEditOnForm(ui::TForm& form, TgkDBGrid*& grid, db::TDataSource& source, const char* caption, int left,
                        int top, int width, int height, const char* controlTypes)
{
    form.SetCaption(caption);
    form.SetBounds(left, top, width, height);
    auto* edit = new Edit(&form);
    edit->SetName("CustomerEdit");
    edit->SetParent(&form);
    edit->SetBounds(0, height - 30, 60, 20);
    grid = new TgkDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, width, height - 40);
    grid->ControlType()->SetText(controlTypes);
    grid->SetDataSource(&source);
    return edit;
}

// A check-box column and an edit placed over a column's current cell, driven by real clicks:
// the click that moves to a customer cell lays the edit over it with the cell's text; a
// click on the current check-box cell toggles it.
TEST(GridWindowTest, CheckBoxColumnAndPlacedEdit)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    dbtest::TMemDataSet orders;
    orders.columns = {{"ORDER_ID", db::ftInteger}, {"CUSTOMER", db::ftString, 16}, {"STATUS", db::ftString, 8}};
    for (int i = 1; i <= 12; ++i)
        orders.AddRow({db::TVariant(10000 + i), db::TVariant("Customer " + std::to_string(i)),
                       db::TVariant(i % 3 == 0 ? "Open" : "Shipped")});
    db::TDataSource source(nullptr);
    source.SetDataSet(&orders);
    ui::TForm form(nullptr);
    TgkDBGrid* grid = nullptr;
    auto* edit = GridAndEditOnForm<ui::TEdit>(form, grid, source, "Orders with a placed edit", 140, 140, 360, 260,
                                              "STATUS;CheckBox;Shipped;Open\nCUSTOMER;CustomEdit;CustomerEdit\n");
    orders.Open();
    form.Show();
    ASSERT_TRUE(gwtest::ShownActive(ui::qt::WidgetOf(form)));
    grid->SetFocus();
    QWidget* gridWidget = ui::qt::WidgetOf(*grid);
    const auto click = [&](int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
        QTest::qWait(50);
    };
    const int customerCol = grid->IndicatorOffset() + 1, statusCol = customerCol + 1;

    click(customerCol, 3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_EQ(edit->Parent(), grid);
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->BoundsRect(), grid->CellRect(customerCol, 3));
    EXPECT_EQ(edit->Text(), "Customer 3");

    click(statusCol, 2);  // moves: the box keeps its value
    EXPECT_EQ(orders.FieldByName("STATUS")->AsString(), "Shipped");
    EXPECT_FALSE(edit->Visible());
    click(statusCol, 2);  // the current cell: toggles
    EXPECT_EQ(orders.FieldByName("STATUS")->AsString(), "Open");
    click(customerCol, 4);
    EXPECT_EQ(orders.FieldByName("ORDER_ID")->AsInteger(), 10004);
    EXPECT_EQ(orders.FieldByName("STATUS")->AsString(), "Shipped");
    QWidget* window = ui::qt::WidgetOf(form);
    const std::filesystem::path png = gwtest::SaveWindowShot(window, "grid", "GridCheckBoxAndPlacedEdit", 300);
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->Text(), "Customer 4");
    form.Hide();
}

}  // namespace

#include "tests/grid/StandInDataEdit.h"
#include "tests/support/Waits.h"

namespace {

// A data-aware edit named for the customer column, driven by real clicks and keys: the click
// on a customer cell lays the edit over it, bound to the cell's field; a click into it, typing
// and Tab (which the grid takes from the edit) write the text to the record's field before the
// grid moves to the next column; the next record posts it.
TEST(GridWindowTest, ABoundEditWritesWhatWasTypedWhenTheGridMovesOn)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    dbtest::TMemDataSet orders;
    orders.columns = {{"ORDER_ID", db::ftInteger}, {"CUSTOMER", db::ftString, 24}, {"STATUS", db::ftString, 8}};
    for (int i = 1; i <= 8; ++i)
        orders.AddRow({db::TVariant(10000 + i), db::TVariant("Customer " + std::to_string(i)), db::TVariant("Open")});
    db::TDataSource source(nullptr);
    source.SetDataSet(&orders);
    ui::TForm form(nullptr);
    TgkDBGrid* grid = nullptr;
    auto* edit = GridAndEditOnForm<gridtest::TStandInDataEdit>(form, grid, source, "Orders with a bound edit", 160, 160,
                                                               380, 240, "CUSTOMER;CustomEdit;CustomerEdit\n");
    orders.Open();
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    grid->SetFocus();
    QWidget* gridWidget = ui::qt::WidgetOf(*grid);
    const int customerCol = grid->IndicatorOffset() + 1;
    const auto click = [&](int col, int row) {
        const ui::TRect r = grid->CellRect(col, row);
        QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
        QTest::qWait(50);
    };

    click(customerCol, 3);
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    EXPECT_EQ(edit->Parent(), grid);
    EXPECT_EQ(edit->DataSource(), &source);
    EXPECT_EQ(edit->DataField(), "CUSTOMER");
    EXPECT_EQ(edit->Text(), "Customer 3");
    QWidget* editWidget = ui::qt::WidgetOf(*edit);
    ASSERT_NE(editWidget, nullptr);
    QTest::mouseClick(editWidget, Qt::LeftButton, {}, QPoint(editWidget->width() - 4, editWidget->height() / 2));
    QTest::qWait(50);
    ASSERT_TRUE(gwtest::FocusArrives(editWidget));
    QTest::keyClick(editWidget, Qt::Key_End);
    ASSERT_TRUE(gwtest::KeyClicks(editWidget, " Ltd"));
    QTest::qWait(50);
    EXPECT_EQ(edit->Text(), "Customer 3 Ltd");
    EXPECT_EQ(orders.State(), db::dsEdit);
    EXPECT_EQ(orders.FieldByName("CUSTOMER")->AsString(), "Customer 3") << "not written while typing";
    const std::filesystem::path typing = gwtest::SaveWindowShot(window, "grid", "GridBoundEditTyping", 300);
    ASSERT_FALSE(typing.empty());
    // The edit's copies show the other records' customers in their cells (dark text pixels at
    // the cell's left), the record being edited included.
    {
        const QImage image(QString::fromStdString(typing.string()));
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        for (int row : {1, 2, 4, 8}) {
            const ui::TRect r = grid->CellRect(customerCol, row);
            int dark = 0;
            for (int y = r.Top + 2; y < r.Bottom - 1; ++y)
                for (int x = r.Left + 2; x < r.Left + 60; ++x)
                    if (PixelAt(image, origin, *grid, x, y).lightness() < 96) ++dark;
            EXPECT_GT(dark, 20) << "row " << row;
        }
    }

    ASSERT_TRUE(gwtest::KeyClick(editWidget, Qt::Key_Tab));
    // The grid takes the Tab from the edit through the message queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->Col() == customerCol + 1; }, gwtest::kHangMs));
    EXPECT_EQ(orders.FieldByName("CUSTOMER")->AsString(), "Customer 3 Ltd");
    EXPECT_GE(edit->exits, 1);
    EXPECT_FALSE(edit->Visible());

    click(customerCol, 5);  // another record: the change is posted
    EXPECT_EQ(orders.State(), db::dsBrowse);
    EXPECT_EQ(orders.Rows()[2][1].AsString(), "Customer 3 Ltd");
    EXPECT_EQ(edit->Text(), "Customer 5");
    const std::filesystem::path png = gwtest::SaveWindowShot(window, "grid", "GridBoundEditWritten", 300);
    ASSERT_FALSE(png.empty());
    // The written value is what the grid paints in the third row now.
    EXPECT_EQ(grid->GetFieldValue(1), "Customer 5");
    form.Hide();
}

}  // namespace

namespace {

// A control placed over the current cell, the grid scrolled sideways by real clicks on its
// bar until that cell is out of view: the control stays hidden (not at 0 × 0 in the grid's
// corner) through the paints that follow, and is back over its cell once it shows again.
TEST(GridWindowTest, AControlOverACellScrolledOutOfViewStaysHiddenUntilTheCellShows)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    dbtest::TMemDataSet orders;
    orders.columns = {{"ORDER_ID", db::ftInteger}, {"CUSTOMER", db::ftString, 16}};
    for (const char* name : {"STREET", "CITY", "REGION", "COUNTRY", "PHONE", "NOTE"})
        orders.columns.push_back({name, db::ftString, 30});
    for (int i = 1; i <= 6; ++i) {
        std::vector<db::TVariant> row{db::TVariant(10000 + i), db::TVariant("Customer " + std::to_string(i))};
        for (int c = 0; c < 6; ++c) row.emplace_back("text " + std::to_string(i) + "." + std::to_string(c));
        orders.AddRow(std::move(row));
    }
    db::TDataSource source(nullptr);
    source.SetDataSet(&orders);
    ui::TForm form(nullptr);
    TgkDBGrid* grid = nullptr;
    auto* edit = GridAndEditOnForm<ui::TEdit>(form, grid, source, "A placed edit scrolled away", 140, 140, 420, 260,
                                              "CUSTOMER;CustomEdit;CustomerEdit\n");
    orders.Open();
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_TRUE(gwtest::ShownActive(window));
    grid->SetFocus();
    QWidget* gridWidget = ui::qt::WidgetOf(*grid);
    const int customerCol = grid->IndicatorOffset() + 1;
    const ui::TRect cell = grid->CellRect(customerCol, 3);
    QTest::mouseClick(gridWidget, Qt::LeftButton, {}, QPoint(cell.Left + 6, (cell.Top + cell.Bottom) / 2));
    QTest::qWait(50);
    ASSERT_EQ(grid->CurrentCustomControl(), edit);
    ASSERT_TRUE(edit->Visible());
    ASSERT_EQ(edit->BoundsRect(), grid->CellRect(customerCol, 3));

    QScrollBar* bar = nullptr;
    for (QScrollBar* b : gridWidget->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Horizontal && b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 4 && grid->LeftCol() <= customerCol; ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, BarPart(bar, QStyle::SC_ScrollBarAddPage).center());
        QTest::qWait(50);
    }
    ASSERT_GT(grid->LeftCol(), customerCol) << "the customer column still shows";
    grid->Invalidate();
    const gwtest::TShot away = gwtest::ShootWindow(window, "grid", "GridPlacedEditScrolledAway", 300);
    ASSERT_TRUE(away.Taken());
    EXPECT_FALSE(edit->Visible()) << "shown at " << edit->Left() << "," << edit->Top() << " " << edit->Width() << "x"
                                  << edit->Height();
    EXPECT_EQ(grid->Col(), customerCol);

    while (grid->LeftCol() > grid->IndicatorOffset()) {
        const int before = grid->LeftCol();
        QTest::mouseClick(bar, Qt::LeftButton, {}, BarPart(bar, QStyle::SC_ScrollBarSubPage).center());
        QTest::qWait(50);
        if (grid->LeftCol() == before) break;
    }
    ASSERT_EQ(grid->LeftCol(), grid->IndicatorOffset());
    grid->Invalidate();
    const gwtest::TShot back = gwtest::ShootWindow(window, "grid", "GridPlacedEditScrolledBack", 300);
    ASSERT_TRUE(back.Taken());
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(edit->BoundsRect(), grid->CellRect(customerCol, 3));
    form.Hide();
}

}  // namespace

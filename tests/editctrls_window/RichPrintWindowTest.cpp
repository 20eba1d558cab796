// The page-setup form on the X server, typed into and clicked with real events, and a page
// printed to a PDF file and rendered by pdftoppm, both saved under test-artifacts/editctrls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "editctrls/gkDBRichEdit.h"
#include "editctrls/gkPageSetupDlg.h"
#include "editctrls/gkRichPrint.h"
#include "platform/ui/Printer.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Requires.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowShot.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

TEST(RichPrintWindow, ThePageSetupFormTakesTypedMarginsAndRefusesBadOnes)
{
    // The test needs a real X server because it sends real key and mouse events and checks window
    // focus and activation, so without one it reports the missing requirement instead of running.
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    TgkPageSetupDlg form(nullptr);
    TgkPageSetupValues values;
    // The margins are kept in thousandths of the shown unit: the "2.5" typed below is read back as
    // 2500. With inches off, 2000 appears as "2" in the edits.
    values.inches = false;
    values.left = values.right = 2000;
    values.top = values.bottom = 1500;
    values.paper = 9;
    values.paperEnabled = true;
    form.SetValues(values);
    form.Show();
    QWidget* window = ui::qt::WidgetOf(form);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gwtest::ShownActive(window));
    // Placed across the work area's middle, at a third of its free height.
    const ui::TRect area = ui::Screen().WorkAreaRect();
    // The form is centred across the work area and placed down a third of the free height. The
    // 2-pixel tolerance covers the rounding in the integer division.
    EXPECT_NEAR(form.Left(), area.Left + (area.Width() - form.Width()) / 2, 2);
    EXPECT_NEAR(form.Top(), area.Top + (area.Height() - form.Height()) / 3, 2);

    auto* right = form.Get<ui::TEdit>("RightEdit");
    QWidget* rightWidget = ui::qt::WidgetOf(*right);
    ASSERT_NE(rightWidget, nullptr);
    QTest::mouseClick(rightWidget, Qt::LeftButton);
    // Ctrl+A selects the edit's whole text, so the typed characters replace the old value instead
    // of being added to it.
    ASSERT_TRUE(gwtest::KeyClick(rightWidget, Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(gwtest::KeyClicks(rightWidget, "two"));
    QWidget* ok = ui::qt::WidgetOf(*form.Get<ui::TButton>("OKBtn"));
    // OK with a value that is not a number is refused: the modal result stays mrNone and the focus
    // goes back to the bad edit.
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form.ModalResult(), ui::mrNone);
    EXPECT_TRUE(gwtest::HasFocus(*right));

    ASSERT_TRUE(gwtest::KeyClick(rightWidget, Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(gwtest::KeyClicks(rightWidget, "2.5"));
    QApplication::processEvents();
    // The shot is taken before OK closes the form, so it shows the corrected value.
    const gwtest::TShot shot = gwtest::ShootWindow(window, "editctrls", "page-setup");
    ASSERT_TRUE(shot.Taken());
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form.ModalResult(), ui::mrOk);
    // Only the right margin was retyped; the left margin and the paper code must come back as they
    // were set.
    const TgkPageSetupValues taken = form.Values();
    EXPECT_EQ(taken.right, 2500);
    EXPECT_EQ(taken.left, 2000);
    EXPECT_EQ(taken.paper, 9);
}

TEST(RichPrintWindow, APrintedPageRendersWithItsTextInsideTheMargins)
{
    if (!gwtest::UseXServer()) GW_MISSING(gwtest::kXServer, "DISPLAY is not set or names no X server");
    RegisterRichEditClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui::TForm owner(nullptr);
    // The editor is owned by the form, so it is freed when the form goes out of scope.
    auto* edit = new TgkDBRichEdit(&owner);
    // The RTF has a bold heading at 16 points, italic text, a red run from its colour table, and a
    // centred last paragraph. The paragraph is long enough to wrap inside a Letter page with
    // one-inch margins.
    edit->StreamIn(
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}\\f0\\fs32 {\\b Printed page}\\par"
        "\\fs24 Plain, {\\i italic} and {\\cf1 red} text, long enough to wrap inside the margins of a "
        "Letter page printed with an inch on every side.\\par\\qc Centred\\par}");
    ui::TPrinter& printer = ui::Printer();
    const std::vector<std::string> names = printer.Printers();
    // The PDF printer is chosen by its position in the list of printer names, so its name must
    // appear in that list.
    const auto pdf = std::find(names.begin(), names.end(), ui::kPdfPrinterName);
    ASSERT_NE(pdf, names.end());
    printer.SetPrinterIndex(static_cast<int>(pdf - names.begin()));
    const QString file = dir.filePath("page.pdf");
    printer.SetFileName(file.toStdString());
    edit->Print("Printed page");
    // The printer's index and file name are put back so this selection does not carry into later
    // prints.
    printer.SetPrinterIndex(-1);
    printer.SetFileName("");

    const std::filesystem::path out = std::filesystem::path(GW_BINARY_DIR) / "test-artifacts" / "editctrls";
    std::filesystem::create_directories(out);
    QProcess render;
    // pdftoppm renders only page 1 at 60 dots per inch. With -singlefile the output is written to
    // printed-page.png, with no page number added to the name.
    render.start("pdftoppm", {"-r", "60", "-f", "1", "-l", "1", "-png", "-singlefile", file,
                              QString::fromStdString((out / "printed-page").string())});
    // kHangMs limits the wait, so a missing or stuck pdftoppm fails the test and does not hang it.
    ASSERT_TRUE(render.waitForFinished(gwtest::kHangMs)) << "pdftoppm did not finish (is poppler-utils installed?)";
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page(QString::fromStdString((out / "printed-page.png").string()));
    ASSERT_FALSE(page.isNull());
    std::printf("printed page: %s\n", (out / "printed-page.png").string().c_str());
    // Ink only inside the inch margins (60 pixels at 60 per inch).
    int inside = 0, outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            // Pixels with a grey value of 200 or more count as paper, and darker ones count as
            // ink.
            if (qGray(page.pixel(x, y)) >= 200) continue;
            // One inch is 60 pixels at 60 dpi. A Letter page renders at about 510 by 660 pixels,
            // so ink may lie between x 59 and 451. Using 59 rather than 60 leaves a pixel for
            // anti-aliasing and rounding.
            const bool within = x >= 59 && x <= page.width() - 59 && y >= 59 && y <= page.height() - 59;
            (within ? inside : outside)++;
        }
    // More than 200 ink pixels inside the margins shows that the text really was drawn, and a
    // count of zero outside shows that none of it crossed a margin.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace

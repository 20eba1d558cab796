// Printing rich text: the page rectangle, the paper map, paging over a scripted printer, the
// printer's errors, printer-size editing, the page setup driven offscreen, and real PDF
// files read back with poppler's tools.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editctrls/gkDBRichEdit.h"
#include "editctrls/gkPageSetupDlg.h"
#include "editctrls/gkRichPrint.h"
#include "platform/classes/Streaming.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/support/Waits.h"

namespace {

using namespace editctrls;

// Letter at 600 pixels per inch with a quarter inch the printer cannot reach on every side.
ui::TPrinterMetrics LetterAt600()
{
    // The sheet is 8.5 by 11 inches, so 5100 by 6600 pixels; taking 150 pixels off each side
    // leaves a printable page of 4800 by 6300.
    ui::TPrinterMetrics m;
    m.pixelsPerInchX = m.pixelsPerInchY = 600;
    m.physicalSize = {5100, 6600};
    m.offset = {150, 150};
    m.pageSize = {4800, 6300};
    return m;
}

// A printer that records what a job did; its layout answers come from `layout`.
class TScriptedPrinters : public ui::IPrinterBackend {
public:
    // One FormatRange call: the character it started from, whether it rendered or only measured,
    // and the rectangle it was given.
    struct TCall {
        int start;
        bool render;
        ui::TRect rect;
    };
    std::vector<std::string> names{"Office"};
    ui::TPrinterMetrics metrics = LetterAt600();
    // The answer is the next start position; returning the start unchanged means nothing fits,
    // which the paging test shows prints no render call at all.
    std::function<int(int start, bool render)> layout = [](int start, bool) { return start; };
    // When set, BeginDoc throws before it counts the job or records its setup, so `begun` and
    // `lastSetup` stay untouched.
    std::optional<std::string> refuse;  // BeginDoc fails with this
    std::vector<TCall> calls;
    // The paging test counts pages as newPages + 1, since the first page needs no NewPage call.
    int newPages = 0, ended = 0, aborted = 0, begun = 0;
    ui::TPrinterSetup lastSetup;

    std::vector<std::string> PrinterNames() override { return names; }
    // With the names cleared there is no default printer, which the error tests rely on to get the
    // no-printer message.
    int DefaultPrinter() override { return names.empty() ? -1 : 0; }
    ui::TPrinterMetrics Metrics(const ui::TPrinterSetup&) override { return metrics; }
    std::unique_ptr<ui::IPrintJob> BeginDoc(const ui::TPrinterSetup& setup) override
    {
        if (refuse) throw ui::EPrinter(*refuse);
        ++begun;
        lastSetup = setup;
        // The job keeps a reference to this backend, so the backend must outlive every job it
        // hands out.
        return std::make_unique<TJob>(*this);
    }

private:
    // Each call on the job only bumps a counter on the owner or records the call, so a test can
    // read back what paging did after Print returns.
    class TJob : public ui::IPrintJob {
    public:
        explicit TJob(TScriptedPrinters& owner) : owner_(owner) {}
        ui::ICanvasDevice& Device() override { return device_; }
        void NewPage() override { ++owner_.newPages; }
        void End() override { ++owner_.ended; }
        void Abort() override { ++owner_.aborted; }
        int FormatRange(ui::IRichDocument&, int start, const ui::TRect& rect, bool render) override
        {
            owner_.calls.push_back({start, render, rect});
            // The render flag reaches the layout, so a script can answer measuring and printing
            // differently, as several paging cases do.
            return owner_.layout(start, render);
        }

    private:
        TScriptedPrinters& owner_;
        ui::TRecordingDevice device_;
    };
};

class RichPrintTest : public ::testing::Test {
protected:
    // Runs once for the suite, before any form or rich edit is made.
    static void SetUpTestSuite()
    {
        ui::qt::Install();
        RegisterRichEditClasses();
    }
    // Every test gets a fresh 300 by 200 edit on its own form. The printer is shared by all tests,
    // so portrait Letter is set here and again in TearDown so one test's orientation or paper
    // cannot leak into the next.
    void SetUp() override
    {
        form = std::make_unique<ui::TForm>(nullptr);
        edit = new TgkDBRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 300, 200);
        ui::Printer().SetOrientation(ui::poPortrait);
        ui::Printer().SetPaperSize(ui::kPaperLetter);
    }
    void TearDown() override
    {
        ui::Printer().SetOrientation(ui::poPortrait);
        ui::Printer().SetPaperSize(ui::kPaperLetter);
    }

    std::unique_ptr<ui::TForm> form;
    TgkDBRichEdit* edit = nullptr;
};

TEST_F(RichPrintTest, ThePageRectangleKeepsInsideThePrintableAreaWhateverTheMargins)
{
    // Worked example for the first case: a 1-inch margin is 1440 twips, less the 360-twip offset
    // gives 1080; the right edge is 12240 − 1440 − 360 = 10440 and the bottom 15840 − 1440 − 360 =
    // 14040.
    struct Case {
        const char* what;
        double left, top, right, bottom;
        TgkMeasurementUnits units;
        ui::TPoint offset;
        ui::TRect expected;  // twips from the printable corner
    };
    // Letter is 12240 x 15840 twips; the offset of 150 pixels is 360 twips.
    const Case cases[] = {
        {"an inch each", 1, 1, 1, 1, muInches, {150, 150}, {1080, 1080, 10440, 14040}},
        {"no unprintable edge", 1, 1, 1, 1, muInches, {0, 0}, {1440, 1440, 10800, 14400}},
        {"margins inside the offset print at it", 0.1, 0.1, 0.1, 0.1, muInches, {150, 150}, {0, 0, 11520, 15120}},
        {"no margins", 0, 0, 0, 0, muInches, {150, 150}, {0, 0, 11520, 15120}},
        {"two centimetres", 2, 2, 2, 2, muCentimeters, {150, 150}, {773, 773, 10747, 14347}},
        {"left margin past the page", 10, 1, 0, 1, muInches, {150, 150}, {11520, 1080, 11520, 14040}},
        {"margins crossing each other", 5, 6, 5, 6, muInches, {150, 150}, {6840, 8280, 6840, 8280}},
        {"bottom margin past the page", 1, 1, 1, 20, muInches, {150, 150}, {1080, 1080, 10440, 1080}},
    };
    // The printable area is 4800 by 6300 pixels, or 11520 by 15120 twips, and every expected edge
    // is kept within it. A margin of 0.1 inch (144 twips) is smaller than the 360-twip offset, so
    // the left edge clamps to 0 and the right to 11520. Two centimetres is about 1133.9 twips,
    // less 360 gives 773, hence 11520 − 773 = 10747 on the right.
    for (const Case& c : cases) {
        TgkPrintMargins margins;
        margins.SetLeft(c.left);
        margins.SetTop(c.top);
        margins.SetRight(c.right);
        margins.SetBottom(c.bottom);
        ui::TPrinterMetrics m = LetterAt600();
        m.offset = c.offset;
        // Only the offset changes from case to case. In the crossing case the right edge (4680)
        // would fall left of the left edge (6840) and is pulled up to it. A bottom past the page
        // collapses onto the top, leaving an empty rectangle rather than a negative one.
        EXPECT_EQ(gkPrintMarginRect(margins, c.units, m), c.expected) << c.what;
    }
}

TEST_F(RichPrintTest, PaperCodesMapToTheirSheetsAndAnUnknownCodeIsKeptOnLetter)
{
    struct Case {
        int code;
        const char* name;
        double width, height;
    };
    // Code 999 is in no table and must come back as Letter.
    const Case cases[] = {
        {1, "Letter", 215.9, 279.4}, {5, "Legal", 215.9, 355.6}, {8, "A3", 297, 420},
        {9, "A4", 210, 297},         {11, "A5", 148, 210},        {999, "Letter", 215.9, 279.4},
    };
    ui::TPrinter& printer = ui::Printer();
    const std::vector<std::string> names = printer.Printers();
    // This test reads metrics from a real printer, so the window system must offer the PDF
    // printer; without it the test stops here.
    const auto pdf = std::find(names.begin(), names.end(), ui::kPdfPrinterName);
    ASSERT_NE(pdf, names.end()) << "the window system offers the PDF printer";
    printer.SetPrinterIndex(static_cast<int>(pdf - names.begin()));
    for (const Case& c : cases) {
        const ui::TPaperSize& paper = ui::PaperOfCode(c.code);
        EXPECT_STREQ(paper.name, c.name) << c.code;
        EXPECT_DOUBLE_EQ(paper.widthMm, c.width) << c.code;
        EXPECT_DOUBLE_EQ(paper.heightMm, c.height) << c.code;
        // The printer keeps the code and lays its page out on the sheet.
        printer.SetPaperSize(c.code);
        EXPECT_EQ(printer.PaperSize(), c.code);
        const ui::TPrinterMetrics m = printer.Metrics();
        // Sheets are kept to whole points.
        EXPECT_NEAR(m.physicalSize.X, c.width / 25.4 * m.pixelsPerInchX, m.pixelsPerInchX / 72.0 + 1) << c.code;
        EXPECT_NEAR(m.physicalSize.Y, c.height / 25.4 * m.pixelsPerInchY, m.pixelsPerInchY / 72.0 + 1) << c.code;
    }
    // A4 turned to landscape must report a sheet wider than it is tall.
    printer.SetPaperSize(9);
    printer.SetOrientation(ui::poLandscape);
    const ui::TPrinterMetrics landscape = printer.Metrics();
    EXPECT_GT(landscape.physicalSize.X, landscape.physicalSize.Y);
    // Index −1 is also what RichPrintPdfTest's TearDown uses to undo choosing the PDF printer.
    printer.SetPrinterIndex(-1);
}

// Traces of the cases. "Forty a page" renders from 0, 40 and 80, so three pages and two NewPage
// calls. In "the second page takes nothing", measuring reaches 100, but rendering from 40 returns
// 40, so printing stops after two pages. In "measuring ends early", measuring from 40 gets 40
// back, so only the page from 0 is rendered.
TEST_F(RichPrintTest, PagingMeasuresFirstThenPrintsEachPageOnceAndStopsWhereNothingFits)
{
    struct Case {
        const char* what;
        std::function<int(int, bool)> layout;
        int pages;
        std::vector<int> printedStarts;
    };
    // The text is 100 characters long.
    const Case cases[] = {
        {"forty a page", [](int s, bool) { return std::min(s + 40, 100); }, 3, {0, 40, 80}},
        {"all on one page", [](int, bool) { return 100; }, 1, {0}},
        {"nothing fits", [](int s, bool) { return s; }, 1, {}},
        {"the layout fails", [](int, bool) { return -1; }, 1, {}},
        {"the second page takes nothing",
         [](int s, bool render) { return render && s == 40 ? 40 : std::min(s + 40, 100); }, 2, {0, 40}},
        {"measuring ends early", [](int s, bool render) { return render ? std::min(s + 40, 100) : 40; },
         1, {0}},
    };
    // With 100 characters, the clamp at 100 in the layouts marks the end of the text.
    edit->SetPlainTextContent(std::string(100, 'x'));
    for (const Case& c : cases) {
        // A new backend per case starts every counter at zero; the scope installs it only for this
        // iteration.
        TScriptedPrinters printers;
        printers.layout = c.layout;
        ui::TPrinterBackendScope scope(&printers);
        edit->Print("Job");
        std::vector<int> printed;
        for (const auto& call : printers.calls)
            if (call.render) printed.push_back(call.start);
        EXPECT_EQ(printers.newPages + 1, c.pages) << c.what;
        EXPECT_EQ(printed, c.printedStarts) << c.what;
        // Each case ends the job exactly once and never aborts it, even when nothing was printed
        // or the layout returned −1.
        EXPECT_EQ(printers.ended, 1) << c.what;
        EXPECT_EQ(printers.aborted, 0) << c.what;
        // The job title handed to BeginDoc comes from Print's argument.
        EXPECT_EQ(printers.lastSetup.title, "Job") << c.what;
        EXPECT_FALSE(ui::Printer().Printing()) << c.what;
    }
}

TEST_F(RichPrintTest, ThePageRectOrTheMarginsGiveTheRectangleInPrinterPixels)
{
    edit->SetPlainTextContent("text");
    TScriptedPrinters printers;
    printers.layout = [](int, bool) { return 4; };
    ui::TPrinterBackendScope scope(&printers);
    edit->Print("Margins");
    ASSERT_FALSE(printers.calls.empty());
    // An inch less the quarter-inch offset, at 600 pixels per inch.
    EXPECT_EQ(printers.calls.front().rect, (ui::TRect{450, 450, 4350, 5850}));
    // Clearing the calls makes front() the first call of the next job.
    printers.calls.clear();
    // A non-empty page rectangle reaches FormatRange as it is, in place of the one the margins
    // give.
    edit->SetPageRect({600, 1200, 3000, 4800});
    edit->Print("PageRect");
    ASSERT_FALSE(printers.calls.empty());
    EXPECT_EQ(printers.calls.front().rect, (ui::TRect{600, 1200, 3000, 4800}));
}

TEST_F(RichPrintTest, PrintingWithoutAPrinterRaisesThePrintersErrorAndLeavesNoJobOpen)
{
    edit->SetPlainTextContent("text");
    TScriptedPrinters none;
    // No printer names means DefaultPrinter returns −1.
    none.names.clear();
    {
        ui::TPrinterBackendScope scope(&none);
        try {
            edit->Print("Nothing");
            ADD_FAILURE() << "printed without a printer";
        } catch (const ui::EPrinter& e) {
            EXPECT_STREQ(e.what(), "There is no printer installed.");
        }
        EXPECT_FALSE(ui::Printer().Printing());
    }
    TScriptedPrinters refusing;
    refusing.refuse = "The printer is offline.";
    {
        ui::TPrinterBackendScope scope(&refusing);
        // A refused BeginDoc reaches the caller as EPrinter and no job is left open.
        EXPECT_THROW(edit->Print("Offline"), ui::EPrinter);
        EXPECT_FALSE(ui::Printer().Printing());
    }
    // A failure in the middle of the job aborts it.
    TScriptedPrinters failing;
    // Measuring succeeds, so the job is under way when the first render throws; the job must then
    // be aborted, not ended.
    failing.layout = [](int s, bool render) -> int {
        if (render) throw ui::EPrinter("Out of paper.");
        return s + 4;
    };
    ui::TPrinterBackendScope scope(&failing);
    EXPECT_THROW(edit->Print("Jam"), ui::EPrinter);
    EXPECT_EQ(failing.aborted, 1);
    EXPECT_EQ(failing.ended, 0);
    EXPECT_FALSE(ui::Printer().Printing());
    // And the printer takes the next job.
    failing.layout = [](int, bool) { return 4; };
    edit->Print("Again");
    EXPECT_EQ(failing.ended, 1);
}

TEST_F(RichPrintTest, JobCallsOutsideAJobAreRefused)
{
    TScriptedPrinters printers;
    ui::TPrinterBackendScope scope(&printers);
    ui::TPrinter& printer = ui::Printer();
    EXPECT_THROW(printer.NewPage(), ui::EPrinter);
    EXPECT_THROW(printer.EndDoc(), ui::EPrinter);
    {
        // While the scope is open, starting a second job or changing the paper is refused.
        ui::TPrintJobScope job(printer);
        EXPECT_TRUE(printer.Printing());
        EXPECT_THROW(printer.BeginDoc(), ui::EPrinter);
        EXPECT_THROW(printer.SetPaperSize(9), ui::EPrinter);
    }  // left without Finish: aborted
    // Leaving the scope without finishing counts exactly one abort on the backend.
    EXPECT_EQ(printers.aborted, 1);
    EXPECT_FALSE(printer.Printing());
}

TEST_F(RichPrintTest, PrinterSizeEditingFollowsThePrinterPageOnlyWithAPrinter)
{
    edit->SetGutterWidth(3);
    // This call is made before the scripted backend is installed; only the state after the next
    // call, made inside the scope, is checked.
    edit->SetEditWidth(rewPrinterSize);
    TScriptedPrinters printers;
    {
        ui::TPrinterBackendScope scope(&printers);
        edit->SetEditWidth(rewPrinterSize);
        EXPECT_TRUE(edit->PrinterSizeEditing());
        // 8.5 in less two 1-in margins at 96 pixels per inch, plus the gutter and 4; the
        // page's height of 6300 printer pixels at 96.
        EXPECT_EQ(edit->EditRect(), (ui::TRect{13, 0, 631, 1008}));
        // 6.5 inches at 96 is 624; adding the gutter of 3 and 4 more gives 631, the same as the
        // right edge of the edit rectangle.
        EXPECT_EQ(edit->WrapWidth(), 631);
        edit->PrintMargins()->SetLeft(2);
        edit->PageSetupChanged();
        // PageSetupChanged recomputes the layout: a 2-inch left margin leaves 5.5 inches, 528
        // pixels, plus 7 gives 535.
        EXPECT_EQ(edit->WrapWidth(), 535);
        // The paper goes to the printer.
        edit->SetPrintPageSize(9);
        EXPECT_EQ(ui::Printer().PaperSize(), 9);
    }
    // With no printer the same request falls back, and the test expects an edit rectangle inside
    // the 300 by 200 control with no wrap width.
    TScriptedPrinters none;
    none.names.clear();
    ui::TPrinterBackendScope scope(&none);
    edit->SetEditWidth(rewPrinterSize);
    EXPECT_FALSE(edit->PrinterSizeEditing());
    EXPECT_EQ(edit->EditRect(), (ui::TRect{1, 2, 298, 198}));
    EXPECT_EQ(edit->WrapWidth(), 0);
}

TEST_F(RichPrintTest, PageSetupPassesMarginsInThousandthsOfTheUnit)
{
    struct Case {
        TgkMeasurementUnits units;
        double left, top, right, bottom;
        TgkPageSetupValues expected;
    };
    // The inches flag is true exactly for muInches. Margins go out as whole thousandths: 1.25
    // inches becomes 1250 and 2.54 cm becomes 2540.
    const Case cases[] = {
        {muInches, 1, 1, 1, 1, {1000, 1000, 1000, 1000, true}},
        {muCentimeters, 1, 1, 1, 1, {1000, 1000, 1000, 1000, false}},
        {muInches, 0.29, 0.5, 1.25, 0, {290, 500, 1250, 0, true}},
        {muCentimeters, 2.54, 0.1, 3.3, 2, {2540, 100, 3300, 2000, false}},
    };
    TScriptedPrinters printers;
    ui::TPrinterBackendScope scope(&printers);
    for (const Case& c : cases) {
        edit->SetMeasurementUnits(c.units);
        edit->PrintMargins()->SetLeft(c.left);
        edit->PrintMargins()->SetTop(c.top);
        edit->PrintMargins()->SetRight(c.right);
        edit->PrintMargins()->SetBottom(c.bottom);
        const TgkPageSetupValues v = gkPageSetupValues(*edit);
        EXPECT_EQ(v.left, c.expected.left) << c.left;
        EXPECT_EQ(v.top, c.expected.top) << c.top;
        EXPECT_EQ(v.right, c.expected.right) << c.right;
        EXPECT_EQ(v.bottom, c.expected.bottom) << c.bottom;
        EXPECT_EQ(v.inches, c.expected.inches);
        // An unchanged setup gives the margins back as they were.
        gkApplyPageSetup(*edit, v);
        EXPECT_DOUBLE_EQ(edit->PrintMargins()->Left(), c.left);
        EXPECT_DOUBLE_EQ(edit->PrintMargins()->Top(), c.top);
        EXPECT_DOUBLE_EQ(edit->PrintMargins()->Right(), c.right);
        EXPECT_DOUBLE_EQ(edit->PrintMargins()->Bottom(), c.bottom);
    }
}

TEST_F(RichPrintTest, ThePageSetupFormIsDrivenThroughTheDialogService)
{
    TScriptedPrinters printers;
    ui::TPrinterBackendScope scope(&printers);
    TgkPageSetupDialog dialog(form.get());
    dialog.SetRichEdit(edit);
    // Centimetres are chosen so the margins group must caption itself in centimeters.
    edit->SetMeasurementUnits(muCentimeters);

    // Window-size editing: the paper is not offered; OK takes typed margins and orientation.
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope answering(dialogs);
    // Each queued answer drives one modal showing of the form; the returned mrNone leaves the
    // outcome to the buttons it clicks.
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        EXPECT_FALSE(f.Get<ui::TComboBox>("PaperBox")->Enabled());
        EXPECT_EQ(f.Get<ui::TGroupBox>("MarginsGroup")->Caption(), "Margins (centimeters)");
        // The default top and left margins of 1 show as "1" in the current unit.
        EXPECT_EQ(f.Get<ui::TEdit>("LeftEdit")->Text(), "1");
        f.Get<ui::TEdit>("LeftEdit")->SetText("2.5");
        // A margin with spaces around it still reads as 0.
        f.Get<ui::TEdit>("BottomEdit")->SetText(" 0 ");
        // Item 1 of the orientation group is landscape, as the check after Execute shows.
        f.Get<ui::TRadioGroup>("OrientationGroup")->SetItemIndex(1);
        f.Get<ui::TButton>("OKBtn")->Click();
        return ui::mrNone;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Left(), 2.5);
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Bottom(), 0);
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Top(), 1);
    EXPECT_EQ(ui::Printer().Orientation(), ui::poLandscape);

    // A margin that is no number keeps the form open on its edit; Cancel then changes nothing.
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto* right = f.Get<ui::TEdit>("RightEdit");
        right->SetText("wide");
        f.Get<ui::TEdit>("TopEdit")->SetText("4");
        f.Get<ui::TRadioGroup>("OrientationGroup")->SetItemIndex(0);
        f.Get<ui::TButton>("OKBtn")->Click();
        // After a failed OK the form stays open with no modal result and focus on the bad edit.
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        EXPECT_EQ(f.ActiveControl(), right);
        f.Get<ui::TButton>("CancelBtn")->Click();
        return ui::mrNone;
    });
    EXPECT_FALSE(dialog.Execute());
    // Cancel discards the typed top of 4 and the switch back to portrait.
    EXPECT_DOUBLE_EQ(edit->PrintMargins()->Top(), 1);
    EXPECT_EQ(ui::Printer().Orientation(), ui::poLandscape);

    // Under printer-size editing the paper is offered, starting from the control's own.
    edit->SetEditWidth(rewPrinterSize);
    edit->SetPrintPageSize(9);
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto* paper = f.Get<ui::TComboBox>("PaperBox");
        EXPECT_TRUE(paper->Enabled());
        // Paper code 9 shows as A4 in the list.
        EXPECT_EQ(paper->Items()->Strings(paper->ItemIndex()), "A4");
        paper->SetItemIndex(paper->Items()->IndexOf("A5"));
        f.Get<ui::TButton>("OKBtn")->Click();
        return ui::mrNone;
    });
    ASSERT_TRUE(dialog.Execute());
    // Choosing A5 stores code 11 both on the control and on the printer.
    EXPECT_EQ(edit->PrintPageSize(), 11);
    EXPECT_EQ(ui::Printer().PaperSize(), 11);
    // A code the table lacks comes back unchanged.
    edit->SetPrintPageSize(256);
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        f.Get<ui::TButton>("OKBtn")->Click();
        return ui::mrNone;
    });
    ASSERT_TRUE(dialog.Execute());
    // A code of 256 is missing from the paper list, yet OK keeps it rather than replacing it.
    EXPECT_EQ(edit->PrintPageSize(), 256);
    EXPECT_TRUE(dialogs.Unexpected().empty());
}

TEST_F(RichPrintTest, ThePrintDialogChoosesThePrinterAndTheFileOnlyOnOK)
{
    TScriptedPrinters printers;
    // The PDF printer is third, so index 2 selects it.
    printers.names = {"Office", "Hall", ui::kPdfPrinterName};
    ui::TPrinterBackendScope scope(&printers);
    ui::TPrintDialog dialog(form.get());
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope answering(dialogs);
    // The first answer confirms a choice; the second makes other choices and then cancels.
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        auto* box = f.Get<ui::TComboBox>("Printers");
        EXPECT_EQ(box->Items()->Count(), 3);
        EXPECT_EQ(box->ItemIndex(), 0);
        box->SetItemIndex(2);
        f.Get<ui::TEdit>("FileName")->SetText("/tmp/out.pdf");
        return ui::mrOk;
    });
    dialogs.AnswerModal([](ui::TCustomForm& f) {
        f.Get<ui::TComboBox>("Printers")->SetItemIndex(1);
        f.Get<ui::TEdit>("FileName")->SetText("/tmp/other.pdf");
        return ui::mrCancel;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(ui::Printer().PrinterName(), ui::kPdfPrinterName);
    EXPECT_EQ(ui::Printer().FileName(), "/tmp/out.pdf");
    // Cancel leaves the printer and file chosen by the first dialog.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(ui::Printer().PrinterName(), ui::kPdfPrinterName);
    EXPECT_EQ(ui::Printer().FileName(), "/tmp/out.pdf");
    EXPECT_TRUE(dialogs.Unexpected().empty());
    // The printer is shared, so the file name is cleared before other tests print.
    ui::Printer().SetFileName("");
}

TEST_F(RichPrintTest, PrintMarginsPageSizeJobNameAndEditorPositionAreStored)
{
    edit->SetName("notes");
    edit->EditorPosition().Assign(TgkFormPosition(40, 0, 640, 480));
    edit->PrintMargins()->SetLeft(0.5);
    edit->PrintMargins()->SetBottom(2.25);
    edit->SetPrintPageSize(9);
    edit->SetPrintJobName("Notes");
    const std::string written = classes::WriteComponentText(*form);
    // Only values that differ from their defaults are written: Left at 0.5 is there, while Top at
    // its default of 1 is left out and still reads back as 1.
    EXPECT_NE(written.find("PrintMargins.Left = 0.5"), std::string::npos) << written;
    EXPECT_EQ(written.find("PrintMargins.Top"), std::string::npos) << written;
    ui::TForm target(nullptr);
    classes::ReadComponentText(target, written);
    auto* read = dynamic_cast<TgkDBRichEdit*>(target.FindComponent("notes"));
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->PrintMargins()->Left(), 0.5);
    EXPECT_DOUBLE_EQ(read->PrintMargins()->Bottom(), 2.25);
    EXPECT_DOUBLE_EQ(read->PrintMargins()->Top(), 1);
    EXPECT_EQ(read->PrintPageSize(), 9);
    EXPECT_EQ(read->PrintJobName(), "Notes");
    EXPECT_TRUE(read->EditorPosition() == TgkFormPosition(40, 0, 640, 480));
    // Width 640 is written, but the zero second value of the position is left out.
    EXPECT_NE(written.find("EditorPosition.Width = 640"), std::string::npos) << written;
    EXPECT_EQ(written.find("EditorPosition.Top"), std::string::npos) << written;
}

// ---- Real PDF files ----------------------------------------------------------------------

struct TRendered {
    // Each field keeps its default (0 pages, a null image, empty text) when its tool fails.
    int pages = 0;
    QImage first;  // page 1 at 72 pixels per inch
    std::string text;
};

std::optional<std::string> Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash or a non-zero exit all fail the test with the tool's error output and
    // give no result.
    if (!process.waitForFinished(gwtest::kHangMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed (is poppler-utils installed?): "
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

TRendered Render(const QString& pdf, const QTemporaryDir& dir)
{
    TRendered r;
    if (const auto info = Run("pdfinfo", {pdf})) {
        // Six characters skip "Pages:"; std::stoi then skips the spaces before the count.
        const std::size_t at = info->find("Pages:");
        if (at != std::string::npos) r.pages = std::stoi(info->substr(at + 6));
    }
    // With -singlefile, pdftoppm writes only page 1, at 72 pixels per inch, to page.png in the
    // temporary directory.
    if (Run("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, dir.filePath("page")}))
        r.first.load(dir.filePath("page.png"));
    // The "-" argument sends the text to standard output, which Run returns.
    if (const auto text = Run("pdftotext", {"-layout", pdf, "-"})) r.text = *text;
    return r;
}

// The top left of the first non-white pixel: the topmost row with ink, its leftmost column
// over the whole page.
std::pair<int, int> FirstInk(const QImage& image)
{
    // Any pixel with a gray value below 160 counts as ink. On a blank page the result is the image
    // width and −1.
    int top = -1, left = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                if (top < 0) top = y;
                left = std::min(left, x);
            }
    return {left, top};
}

std::string Lines(int count)
{
    // \fs24 sets 12-point text in half-points; every line is its own paragraph.
    std::string rtf = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= count; ++i) {
        char line[32];
        // Three zero-padded digits mean that, below 1000, no line's label is a prefix of
        // another's.
        std::snprintf(line, sizeof line, "Line %03d\\par ", i);
        rtf += line;
    }
    return rtf + "}";
}

// Each label must be present, must start no earlier than the one before it, and must not be found
// again after its first match.
void ExpectEveryLineOnceInOrder(const std::string& text, int count)
{
    std::size_t from = 0;
    for (int i = 1; i <= count; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "Line %03d", i);
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line << " missing";
        EXPECT_GE(at, from) << line << " out of order";
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line << " printed twice";
        from = at;
    }
}

class RichPrintPdfTest : public RichPrintTest {
protected:
    // Every test in this fixture prints through the real PDF printer, so SetUp stops the test if
    // the window system lacks it.
    void SetUp() override
    {
        RichPrintTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        const std::vector<std::string> names = ui::Printer().Printers();
        const auto pdf = std::find(names.begin(), names.end(), ui::kPdfPrinterName);
        ASSERT_NE(pdf, names.end());
        ui::Printer().SetPrinterIndex(static_cast<int>(pdf - names.begin()));
    }
    void TearDown() override
    {
        ui::Printer().SetPrinterIndex(-1);
        ui::Printer().SetFileName("");
        RichPrintTest::TearDown();
    }
    // Each job writes its own file, named after the job, into the temporary directory, and the
    // file is read back with the poppler tools.
    TRendered PrintToPdf(const std::string& name)
    {
        const QString file = dir.filePath(QString::fromStdString(name + ".pdf"));
        ui::Printer().SetFileName(file.toStdString());
        edit->Print(name);
        EXPECT_FALSE(ui::Printer().Printing());
        return Render(file, dir);
    }
    QTemporaryDir dir;
};

TEST_F(RichPrintPdfTest, PrintsPagesWithTheFirstInkInsideTheMarginsAndEveryLineOnce)
{
    struct Case {
        const char* what;
        int lines;
        TgkMeasurementUnits units;
        double margin;
        ui::TRect pageRect;  // printer pixels; empty: the margins
        int pages;
        double inkLeft, inkTop;  // inches
    };
    const Case cases[] = {
        {"one page, 1 in", 10, muInches, 1, {}, 1, 1, 1},
        {"three pages, 1 in", 100, muInches, 1, {}, 3, 1, 1},
        {"one page, 2 cm", 10, muCentimeters, 2, {}, 1, 2 / 2.54, 2 / 2.54},
        {"a page rectangle", 10, muInches, 1, {2400, 3600, 8400, 9600}, 1, 2, 3},
    };
    for (const Case& c : cases) {
        edit->StreamIn(Lines(c.lines));
        edit->SetMeasurementUnits(c.units);
        // Sets all four margins to the same value through pointers to the setters.
        for (auto set : {&TgkPrintMargins::SetLeft, &TgkPrintMargins::SetTop, &TgkPrintMargins::SetRight,
                         &TgkPrintMargins::SetBottom})
            (edit->PrintMargins()->*set)(c.margin);
        // An empty rectangle leaves the margins in charge.
        edit->SetPageRect(c.pageRect);
        // The case's position in the array names the file, so no two cases share one.
        const TRendered r = PrintToPdf(std::string("print-") + std::to_string(&c - cases));
        EXPECT_EQ(r.pages, c.pages) << c.what;
        ASSERT_FALSE(r.first.isNull()) << c.what;
        const auto [left, top] = FirstInk(r.first);
        // At 72 pixels per inch: ink starts at the margin, within a glyph's bearing and the
        // line's leading.
        EXPECT_GE(left, c.inkLeft * 72 - 1) << c.what;
        EXPECT_LE(left, c.inkLeft * 72 + 6) << c.what;
        EXPECT_GE(top, c.inkTop * 72 - 1) << c.what;
        EXPECT_LE(top, c.inkTop * 72 + 12) << c.what;
        ExpectEveryLineOnceInOrder(r.text, c.lines);
    }
}

// Cleared here as well, so the PDF printer has no file to write to and must refuse the job.
TEST_F(RichPrintPdfTest, ThePdfPrinterWithoutAFileRefusesAndLeavesNoJob)
{
    edit->SetPlainTextContent("text");
    ui::Printer().SetFileName("");
    EXPECT_THROW(edit->Print("No file"), ui::EPrinter);
    EXPECT_FALSE(ui::Printer().Printing());
}

}  // namespace

// Printing a rich edit's text: the page rectangle from its margins, paging, the page
// setup's values, and printing through the word processor.

#include "editctrls/gkRichPrint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editctrls/gkPageSetupDlg.h"
#include "gkshared/Intl.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/WordProcessor.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace {

// One axis of the page rectangle: from the near margin to the far one, measured from the
// printable edge and kept within the printable extent.
std::pair<int, int> PrintSpan(int page, int offset, int nearMargin, int farMargin)
{
    // All values are in twips. The result is measured from the printable edge: the page less the
    // printer offset on both sides. For example, on a page of 12240 with an offset of 360 and 1440
    // margins, printable is 11520, from = 1080 and to = 12240 − 360 − 1440 = 10440. The end is
    // never before the start or past the printable extent.
    const int printable = std::max(0, page - 2 * offset);
    const int from = std::min(std::max(0, nearMargin - offset), printable);
    const int to = std::min(std::max(page - offset - farMargin, from), printable);
    return {from, to};
}

// The margin is formatted and measured through MeasurementTwips, the way the dialogs measure.
int MarginTwips(double margin, TgkMeasurementUnits units)
{
    // Through the margin's text, as the dialogs measure.
    return TgkCustomRichEdit::MeasurementTwips(rtl::FloatToStr(margin), units);
}

// Rounds to the nearest thousandth: 0.3937 becomes 394.
int Thousandths(double margin) { return static_cast<int>(std::lround(margin * 1000)); }

}  // namespace

GW_IMPLEMENT_CLASS(TgkPrintMargins, classes::TPersistent)
{
    using C = TgkPrintMargins;
    p.Float("Top", &C::Top, &C::SetTop, 1.0);
    p.Float("Bottom", &C::Bottom, &C::SetBottom, 1.0);
    p.Float("Left", &C::Left, &C::SetLeft, 1.0);
    p.Float("Right", &C::Right, &C::SetRight, 1.0);
}

void TgkPrintMargins::Assign(const classes::TPersistent& source)
{
    const auto* other = dynamic_cast<const TgkPrintMargins*>(&source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    top_ = other->top_;
    bottom_ = other->bottom_;
    left_ = other->left_;
    right_ = other->right_;
}

int gkPixelsToTwips(int pixels, int pixelsPerInch)
{
    // The 64-bit product avoids overflow. A non-positive ppi gives 0, and the result is truncated:
    // 96 pixels at 96 ppi is 1440 twips.
    return pixelsPerInch > 0 ? static_cast<int>(static_cast<long long>(pixels) * 1440 / pixelsPerInch) : 0;
}

int gkTwipsToPixels(int twips, int pixelsPerInch)
{
    return static_cast<int>(static_cast<long long>(twips) * pixelsPerInch / 1440);
}

ui::TRect gkPrintMarginRect(const TgkPrintMargins& margins, TgkMeasurementUnits units, const ui::TPrinterMetrics& m)
{
    const auto [left, right] =
        PrintSpan(gkPixelsToTwips(m.physicalSize.X, m.pixelsPerInchX), gkPixelsToTwips(m.offset.X, m.pixelsPerInchX),
                  MarginTwips(margins.Left(), units), MarginTwips(margins.Right(), units));
    const auto [top, bottom] =
        PrintSpan(gkPixelsToTwips(m.physicalSize.Y, m.pixelsPerInchY), gkPixelsToTwips(m.offset.Y, m.pixelsPerInchY),
                  MarginTwips(margins.Top(), units), MarginTwips(margins.Bottom(), units));
    return {left, top, right, bottom};
}

int gkPrintPages(ui::TPrinter& printer, ui::IRichDocument& document, const ui::TRect& rect)
{
    // Measuring: where the printable text ends.
    const int length = document.Length();
    int end = 0;
    for (int start = 0;;) {
        // The measuring pass does not render; it records the furthest position the pages reach. It
        // stops when FormatRange returns −1, makes no progress, or reaches the document length.
        const int next = printer.FormatRange(document, start, rect, false);
        if (next == -1 || next <= start) break;
        end = start = next;
        if (next >= length) break;
    }
    // Printing: a page at a time, a new one only while text before the end is left.
    int pages = 1;
    for (int start = 0; start < end;) {
        const int next = printer.FormatRange(document, start, rect, true);
        if (next == -1 || next <= start) break;  // a page that takes nothing would repeat forever
        start = next;
        if (start < end) {
            printer.NewPage();
            ++pages;
        }
    }
    return pages;
}

void TgkCustomRichEdit::Print(const std::string& caption)
{
    ui::TPrinter& printer = ui::Printer();
    // The edit's own paper size is applied only when printer-size editing is on; otherwise the
    // printer keeps its paper.
    if (PrinterSizeEditing()) printer.SetPaperSize(printPageSize_);
    printer.SetTitle(caption);
    ui::TPrintJobScope job(printer);
    const ui::TPrinterMetrics m = printer.Metrics();
    const ui::TRect page = PageRect();
    ui::TRect twips;
    // A non-empty PageRect is taken as printer pixels. Otherwise the print margins supply the
    // rectangle.
    if (page.Width() > 0 && page.Height() > 0) {
        twips = {gkPixelsToTwips(page.Left, m.pixelsPerInchX), gkPixelsToTwips(page.Top, m.pixelsPerInchY),
                 gkPixelsToTwips(page.Right, m.pixelsPerInchX), gkPixelsToTwips(page.Bottom, m.pixelsPerInchY)};
    } else {
        twips = gkPrintMarginRect(*printMargins_, units_, m);
    }
    // FormatRange receives the rectangle back in device pixels, each axis at its own ppi.
    const ui::TRect device{gkTwipsToPixels(twips.Left, m.pixelsPerInchX), gkTwipsToPixels(twips.Top, m.pixelsPerInchY),
                           gkTwipsToPixels(twips.Right, m.pixelsPerInchX),
                           gkTwipsToPixels(twips.Bottom, m.pixelsPerInchY)};
    gkPrintPages(printer, Document(), device);
    job.Finish();
}

// ---- Through the word processor ---------------------------------------------------------------

bool TgkCustomRichEdit::PrintWithWordProcessor(const std::string& documentName)
{
    const std::unique_ptr<rtl::IWordProcessor> word = rtl::CreateWordProcessor();
    // When no word processor can be created, the user is told and false is returned.
    if (word == nullptr) {
        ui::MessageDlg(gkshared::gkIntlDefault().UserMessages.RichEditMSWordNotFound, ui::mtInformation, {ui::mbOK});
        return false;
    }
    // The office prints on the print system's default printer; with none it prints nothing and
    // still ends with success, saying nothing: the print system is asked first.
    const std::vector<std::string> printers = ui::Printer().Printers();
    // Only printers other than the PDF entry count.
    if (std::none_of(printers.begin(), printers.end(), [](const std::string& p) { return p != ui::kPdfPrinterName; }))
        throw rtl::EWordProcessorError(kNoPrinterForWordProcessor);
    const std::string temporary = rtl::CreateTempFile("_GK", ".rtf");
    if (temporary.empty()) {
        // Nothing was printed: no success to report.
        ui::ShowMessage("Fail to create temporary file.");
        return false;
    }
    // Gone however the run ends: the text may be private.
    const rtl::TScopeExit removeTemporary([&temporary] {
        if (!rtl::DeleteFile(temporary)) rtl::LogLine("PrintWithWordProcessor", "cannot delete " + temporary);
    });
    {
        // The hourglass is restored when the inner block ends, before the word processor closes.
        const ui::TCursor saved = ui::Screen().Cursor();
        ui::Screen().SetCursor(ui::crHourGlass);
        const rtl::TScopeExit arrow([saved] { ui::Screen().SetCursor(saved); });
        rtl::WriteStringToFile(temporary, SaveRtf());
        // With a document name, that document is opened and the RTF is inserted into it; otherwise
        // the temporary RTF itself is opened.
        if (documentName.empty()) {
            word->FileOpen(temporary);
        } else {
            word->FileOpen(documentName);
            word->InsertFile(temporary);
        }
        word->StartOfDocument();
        word->AppMinimize();
        word->FilePrint();
    }
    word->FileClose();
    word->FileExit();
    return true;
}

// ---- Page setup ------------------------------------------------------------------------------

TgkPageSetupValues gkPageSetupValues(TgkCustomRichEdit& edit)
{
    // Margins are passed in thousandths of the unit. The paper size comes from the edit when
    // printer-size editing is on, and from the printer otherwise.
    const TgkPrintMargins& margins = *edit.PrintMargins();
    TgkPageSetupValues v;
    v.inches = edit.MeasurementUnits() == muInches;
    v.left = Thousandths(margins.Left());
    v.top = Thousandths(margins.Top());
    v.right = Thousandths(margins.Right());
    v.bottom = Thousandths(margins.Bottom());
    v.paperEnabled = edit.PrinterSizeEditing();
    v.paper = v.paperEnabled ? edit.PrintPageSize() : ui::Printer().PaperSize();
    v.orientation = ui::Printer().Orientation();
    return v;
}

void gkApplyPageSetup(TgkCustomRichEdit& edit, const TgkPageSetupValues& v)
{
    TgkPrintMargins& margins = *edit.PrintMargins();
    // Thousandths are converted back to the unit. The printer and the edit get the same paper
    // size, and PageSetupChanged runs only after every value is stored.
    margins.SetLeft(v.left / 1000.0);
    margins.SetTop(v.top / 1000.0);
    margins.SetRight(v.right / 1000.0);
    margins.SetBottom(v.bottom / 1000.0);
    ui::TPrinter& printer = ui::Printer();
    printer.SetOrientation(v.orientation);
    printer.SetPaperSize(v.paper);
    edit.SetPrintPageSize(v.paper);
    edit.PageSetupChanged();
}

GW_IMPLEMENT_CLASS(TgkPageSetupDialog, ui::TCommonDialog)
{
    using C = TgkPageSetupDialog;
    p.Component<TgkCustomRichEdit>("RichEdit", &C::RichEdit, &C::SetRichEdit);
    p.PublishOnly({"RichEdit"});
}

void TgkPageSetupDialog::SetRichEdit(TgkCustomRichEdit* edit)
{
    edit_ = edit;
    // FreeNotification makes Notification clear edit_ when the edit is destroyed.
    if (edit != nullptr) edit->FreeNotification(this);
}

void TgkPageSetupDialog::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TCommonDialog::Notification(component, operation);
    if (operation == classes::opRemove && component == edit_) edit_ = nullptr;
}

bool TgkPageSetupDialog::Execute()
{
    // Throws without an edit. A cancelled dialog returns false with nothing applied.
    if (edit_ == nullptr) throw rtl::EInvalidOperation("The page setup has no rich edit to work for.");
    TgkPageSetupDlg form(nullptr);
    form.SetValues(gkPageSetupValues(*edit_));
    if (ui::DialogService().ShowModal(form) != ui::mrOk) return false;
    gkApplyPageSetup(*edit_, form.Values());
    return true;
}

}  // namespace editctrls

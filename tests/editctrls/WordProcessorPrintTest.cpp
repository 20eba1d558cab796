// Printing a rich edit through the word processor, with a stand-in office program first (and
// alone) in PATH that records its arguments and the temporary file as it found it: the file
// holds the control's text as RTF while the office runs and is gone afterwards, whether the
// print worked or not; a document name goes first; no office, no printer and no temporary file
// say so; an office that hangs is stopped by Escape, with what it started.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editctrls/gkDBRichEdit.h"
#include "editctrls/gkRichPrint.h"
#include "gkshared/Intl.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/WordProcessor.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/qt/QtUi.h"
#include "platform/ui/testing/TestDialogs.h"
#include "tests/support/StandInOffice.h"

namespace {

using namespace editctrls;

// The print system's printers: "Office" and the PDF printer, or the PDF printer alone.
class TSystemPrinters : public ui::IPrinterBackend {
public:
    bool none = false;
    std::vector<std::string> PrinterNames() override
    {
        return none ? std::vector<std::string>{ui::kPdfPrinterName} : std::vector<std::string>{"Office", ui::kPdfPrinterName};
    }
    int DefaultPrinter() override { return 0; }
    ui::TPrinterMetrics Metrics(const ui::TPrinterSetup&) override { return {}; }
    std::unique_ptr<ui::IPrintJob> BeginDoc(const ui::TPrinterSetup&) override { throw ui::EPrinter("not here"); }
};

class WordProcessorPrint : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::qt::Install();
        RegisterRichEditClasses();
    }
    void SetUp() override
    {
        ASSERT_TRUE(office.Valid());
        form = std::make_unique<ui::TForm>(nullptr);
        edit = new TgkDBRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 300, 200);
        edit->StreamIn("{\\rtf1 {\\b Dear} reader,\\par na\\u239?ve \\u8364? 5\\par}");
        cursor = ui::Screen().Cursor();
    }
    void TearDown() override
    {
        form.reset();
        EXPECT_TRUE(dialogs.Unexpected().empty()) << dialogs.Unexpected().front();
        EXPECT_EQ(ui::Screen().Cursor(), cursor) << "the cursor is given back";
    }
    // What the temporary folder holds (the office's profile folder included).
    std::vector<std::string> LeftInTemp() const { return rtl::ListDirectory(office.TempFolder()); }

    gwtest::TStandInOffice office;
    TSystemPrinters printers;
    ui::TPrinterBackendScope printerScope{&printers};
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope{dialogs};
    std::unique_ptr<ui::TForm> form;
    TgkDBRichEdit* edit = nullptr;
    ui::TCursor cursor = ui::crDefault;
};

TEST_F(WordProcessorPrint, TheTextGoesAsRtfInATemporaryFileThatIsGoneAfterwards)
{
    office.Install();
    const std::string rtf = edit->SaveRtf();
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_TRUE(edit->PrintWithWordProcessor(""));
    EXPECT_TRUE(dialogs.Asked().empty());

    const std::vector<std::string> args = office.Args();
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[3], "-p");
    const std::string printed = args[4];
    EXPECT_EQ(rtl::ExtractFilePath(printed), office.TempFolder() + "/");
    EXPECT_EQ(rtl::ExtractFileName(printed).substr(0, 3), "_GK");
    EXPECT_EQ(rtl::ExtractFileExt(printed), ".rtf");
    EXPECT_EQ(office.Content(), rtf) << "the file held the text as RTF while the office ran";
    EXPECT_FALSE(rtl::FileExists(printed));
    EXPECT_TRUE(LeftInTemp().empty()) << "neither the file nor the office's profile stays";
}

TEST_F(WordProcessorPrint, ANamedDocumentIsOpenedAndTheTextPrintedAfterIt)
{
    office.Install();
    const std::string document = office.Path("Letter head 'v2' \"final\".rtf");
    rtl::WriteStringToFile(document, "{\\rtf1 head}");
    EXPECT_TRUE(edit->PrintWithWordProcessor(document));
    const std::vector<std::string> args = office.Args();
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[3], "-p");
    EXPECT_EQ(args[4], document);
    EXPECT_EQ(rtl::ExtractFileName(args[5]).substr(0, 3), "_GK");
    EXPECT_EQ(office.Content(), edit->SaveRtf());
    EXPECT_TRUE(LeftInTemp().empty());
    EXPECT_EQ(rtl::ReadFileToString(document), "{\\rtf1 head}") << "the document is not changed";
}

TEST_F(WordProcessorPrint, WithoutAnOfficeOrATemporaryFileItSaysSoAndPrintsNothing)
{
    dialogs.AnswerMessage(ui::mrOk);
    EXPECT_FALSE(edit->PrintWithWordProcessor(""));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].message.text, gkshared::gkIntlDefault().UserMessages.RichEditMSWordNotFound);
    EXPECT_EQ(dialogs.Asked()[0].message.type, ui::mtInformation);
    EXPECT_EQ(dialogs.Asked()[0].message.buttons, ui::TMsgDlgButtons{ui::mbOK});
    EXPECT_TRUE(LeftInTemp().empty());

    office.Install();
    setenv("TMPDIR", office.Path("no-such-folder").c_str(), 1);
    dialogs.AnswerMessage(ui::mrOk);
    EXPECT_FALSE(edit->PrintWithWordProcessor(""));
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].message.text, "Fail to create temporary file.");
    EXPECT_FALSE(office.Ran());
}

TEST_F(WordProcessorPrint, AFailedPrintIsRaisedAndLeavesNoTemporaryFile)
{
    office.Install("soffice", 3);
    EXPECT_THROW(edit->PrintWithWordProcessor(""), rtl::EWordProcessorError);
    ASSERT_TRUE(office.Ran());
    EXPECT_EQ(office.Content(), edit->SaveRtf());
    EXPECT_TRUE(LeftInTemp().empty());

    office.Clear();
    office.Install();
    EXPECT_THROW(edit->PrintWithWordProcessor(office.Path("missing.rtf")), rtl::EWordProcessorError);
    EXPECT_FALSE(office.Ran());
    EXPECT_TRUE(LeftInTemp().empty());
}

// With no printer in the print system the office would print nothing and still end with
// success: the print fails before the office is started, and leaves no file behind.
TEST_F(WordProcessorPrint, WithoutAPrinterItSaysSoAndStartsNoOffice)
{
    office.Install();
    printers.none = true;
    try {
        edit->PrintWithWordProcessor("");
        ADD_FAILURE() << "printed";
    } catch (const rtl::EWordProcessorError& e) {
        EXPECT_EQ(e.Message(), kNoPrinterForWordProcessor);
    }
    EXPECT_FALSE(office.Ran());
    EXPECT_TRUE(LeftInTemp().empty());
}

// An office that hangs after starting a child of its own: the window is painted meanwhile,
// Escape stops the wait (a silent abort), and the office goes with everything it started; the
// temporary file and the profile go too.
TEST_F(WordProcessorPrint, EscapeStopsAHangingOfficeAndWhatItStarted)
{
    gwtest::TStandInOffice::TBehaviour hangs;
    hangs.hang = true;
    hangs.forkChild = true;
    office.Install("soffice", hangs);
    form->Show();
    // Pressed once the office has started its child: the window takes it during the wait.
    QWidget* widget = ui::qt::WidgetOf(*edit);
    std::thread presser([&] {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(gwtest::kHangMs);
        while (office.ChildPid() <= 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(edit->PrintWithWordProcessor(""), rtl::EAbort);
    presser.join();
    // Escape ends the wait with the abort above; the office's own timeout would end it with an
    // error instead. The bound catches only a wait that nothing ended.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(gwtest::kHangMs)) << "not stopped";
    ASSERT_TRUE(office.Ran());
    const int child = office.ChildPid();
    ASSERT_GT(child, 0);
    EXPECT_TRUE(gwtest::TStandInOffice::Ends(child)) << "the office's child outlived it";
    EXPECT_TRUE(LeftInTemp().empty());
}

}  // namespace

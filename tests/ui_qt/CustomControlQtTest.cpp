// Self-painting controls on the Qt backend (offscreen): painting through the canvas into the
// window and into bitmaps, input arriving as messages in order, scroll bars, timers, posted
// messages, the caret, the clipboard and drag and drop between controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Input.h"
#include "platform/ui/qt/Peers.h"
#include "platform/ui/qt/QtUi.h"
#include "tests/support/Waits.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// Gives the colour of one pixel of a grabbed image, so the tests compare whole colours at
// coordinates that match the control's client area.
QColor ColorAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// A self-painting control that turns each message it receives into a short text entry in `log`,
// then paints a fixed pattern whose pixels the tests check one by one.
class TPaintProbe : public TCustomControl {
public:
    explicit TPaintProbe(classes::TComponent* owner) : TCustomControl(owner) {}
    Log log;
    // Mouse moves are left out of `log` unless this is set, so that input logs hold only the
    // clicks, keys and wheel turns a test sends.
    bool logMoves = false;

    // Records the message, then hands it to the base class so focus, painting and default handling
    // still happen. WM_GETDLGCODE alone returns early, so the Result set here is the one the
    // caller reads.
    void Dispatch(TMessage& m) override
    {
        switch (m.Msg) {
        case WM_KEYDOWN: log.push_back("keydown " + std::to_string(m.WParam)); break;
        case WM_KEYUP: log.push_back("keyup " + std::to_string(m.WParam)); break;
        case WM_CHAR: log.push_back("char " + std::to_string(m.WParam)); break;
        case WM_LBUTTONDOWN:
            // The press position is packed into LParam, x in the low word and y in the high word;
            // a click at (7, 9) logs "ldown 7,9".
            log.push_back("ldown " + std::to_string(LoWord(m.LParam)) + "," + std::to_string(HiWord(m.LParam)));
            break;
        case WM_LBUTTONUP: log.push_back("lup"); break;
        case WM_LBUTTONDBLCLK: log.push_back("ldblclk"); break;
        case WM_MOUSEMOVE:
            if (logMoves) log.push_back("move");
            break;
        // The wheel delta sits in the signed high word of WParam; one notch towards the user gives
        // -120.
        case WM_MOUSEWHEEL: log.push_back("wheel " + std::to_string(SignedHiWord(m.WParam))); break;
        case WM_SETFOCUS: log.push_back("setfocus"); break;
        case WM_KILLFOCUS: log.push_back("killfocus"); break;
        case CM_ENTER: log.push_back("enter"); break;
        case CM_EXIT: log.push_back("exit"); break;
        case WM_TIMER: log.push_back("timer " + std::to_string(m.WParam)); break;
        case WM_USER: log.push_back("posted " + std::to_string(m.WParam)); break;
        case WM_VSCROLL: {
            // The scroll code is the low word of WParam; the scroll test sees 1 for a line down, 3
            // for a page down and 0 for a line up.
            const int code = LoWord(m.WParam);
            log.push_back("vscroll " + std::to_string(code));
            // The control alone moves the position: +1 for a line and +7 for a page. Any other
            // code, a line up included, leaves it as it was; the bar only shows the result.
            if (code == SB_LINEDOWN) SetScrollPos(sbVertical, GetScrollPos(sbVertical) + 1);
            if (code == SB_PAGEDOWN) SetScrollPos(sbVertical, GetScrollPos(sbVertical) + 7);  // not Qt's page
            break;
        }
        // Asks for arrow keys and characters, so Down reaches the control as "keydown 40" and A
        // also yields "char 97".
        case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
        default: break;
        }
        TCustomControl::Dispatch(m);
    }

protected:
    void Paint() override
    {
        TCanvas& c = *Canvas();
        // The last step below leaves the pen in pmNot. Without this reset, every repaint after the
        // first would draw the blue outline as an inversion.
        c.Pen()->SetMode(pmCopy);  // the canvas keeps its pen between paints
        c.Brush()->SetColor(rtl::clRed);
        // The rectangle's right and bottom bounds are exclusive: red covers x 10..29 and y 10..19,
        // which is why (29, 19) is red and (30, 19) is white.
        c.FillRect({10, 10, 30, 20});
        c.Pen()->SetColor(rtl::clBlue);
        c.Rectangle(40, 10, 60, 30);  // blue outline, red inside, right and bottom edges left out
        c.Pen()->SetMode(pmNot);
        c.MoveTo(0, 40);
        // pmNot turns each white pixel from x 0 to 19 black; x 20 is the end point and stays
        // white.
        c.LineTo(20, 40);  // inverts the background: the last point stays out
    }
};

// Installs the Qt backend once per suite. Each test gets a form holding two probes: `probe`, white
// and 120 x 100 at (10, 10), and `other` to its right, which the input and caret tests use to take
// the focus away.
class QtCustomControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt::Install(); }

    void SetUp() override
    {
        // Resets the application's state so that nothing from an earlier test carries over.
        Application().Reset();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 220);
        probe = new TPaintProbe(form.get());
        probe->SetParent(form.get());
        probe->SetBounds(10, 10, 120, 100);
        probe->SetColor(rtl::clWhite);
        other = new TPaintProbe(form.get());
        other->SetParent(form.get());
        other->SetBounds(150, 10, 100, 100);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(qt::WidgetOf(*form), gwtest::kHangMs));
        // The widget that takes the probe's mouse input and is grabbed for screenshots; its pixel
        // coordinates are the ones Paint draws at.
        viewport = qt::PeerOf(*probe)->MouseWidget();
        ASSERT_NE(viewport, nullptr);
    }

    void TearDown() override
    {
        // Destroying the form also destroys both probes it owns. Pending events are then processed
        // so that none of them reaches the next test.
        form.reset();
        Application().ProcessMessages();
        QCursor::setPos(0, 0);  // the next tests expect no pointer over their windows
    }

    std::unique_ptr<TForm> form;
    TPaintProbe* probe = nullptr;
    TPaintProbe* other = nullptr;
    QWidget* viewport = nullptr;
};

TEST_F(QtCustomControlTest, PaintsThroughTheCanvasIntoTheWindow)
{
    // grab() renders the viewport as it is now, so the pixels come from the probe's Paint.
    const QImage shot = viewport->grab().toImage();
    EXPECT_EQ(ColorAt(shot, 5, 5), QColor(Qt::white));  // erased in the control's colour
    EXPECT_EQ(ColorAt(shot, 10, 10), QColor(Qt::red));
    EXPECT_EQ(ColorAt(shot, 29, 19), QColor(Qt::red));
    EXPECT_EQ(ColorAt(shot, 30, 19), QColor(Qt::white));
    // (40, 10) to (59, 29) is the outline drawn with the blue pen, and (50, 20) inside it is
    // filled by the red brush.
    EXPECT_EQ(ColorAt(shot, 40, 10), QColor(Qt::blue));
    EXPECT_EQ(ColorAt(shot, 59, 29), QColor(Qt::blue));
    EXPECT_EQ(ColorAt(shot, 60, 29), QColor(Qt::white));
    EXPECT_EQ(ColorAt(shot, 50, 20), QColor(Qt::red));
    EXPECT_EQ(ColorAt(shot, 0, 40), QColor(Qt::black));   // white inverted
    EXPECT_EQ(ColorAt(shot, 19, 40), QColor(Qt::black));
    EXPECT_EQ(ColorAt(shot, 20, 40), QColor(Qt::white));  // LineTo leaves its end point
}

TEST_F(QtCustomControlTest, BitmapCanvasesDrawIntoThePixels)
{
    // A fresh bitmap is white. The XOR check at (30, 5) and the text scan below both depend on
    // that.
    TBitmap bitmap(40, 20);
    TCanvas& c = *bitmap.Canvas();
    c.Brush()->SetColor(rtl::clNavy);
    c.FillRect({0, 0, 20, 20});
    c.Pen()->SetColor(rtl::clWhite);
    c.Pen()->SetMode(pmXor);
    c.MoveTo(0, 5);
    c.LineTo(40, 5);  // navy xor white is yellow-ish, white xor white is black
    // Navy's channels 0, 0, 0x80, each XORed with 0xFF, give 0xFF, 0xFF, 0x7F.
    EXPECT_EQ(bitmap.Pixel(3, 5), rtl::RGB(0xFF, 0xFF, 0x7F));
    // x 30 lies outside the navy fill, which covers x 0..19, so white XOR white gives black there.
    EXPECT_EQ(bitmap.Pixel(30, 5), rtl::clBlack);
    c.DrawFocusRect({2, 8, 12, 18});
    // A focus rectangle is drawn by inversion, so drawing it again restores the navy underneath.
    c.DrawFocusRect({2, 8, 12, 18});  // twice: gone again
    EXPECT_EQ(bitmap.Pixel(2, 8), rtl::clNavy);
    // Inverts the white pixels at x 30..31 and y 10..11 to black.
    c.InvertRect({30, 10, 32, 12});
    EXPECT_EQ(bitmap.Pixel(30, 10), rtl::clBlack);
    c.SetPixel(39, 19, rtl::clLime);
    EXPECT_EQ(c.Pixel(39, 19), rtl::clLime);

    // Copies between canvases, and text that the measure agrees with.
    TBitmap copy(40, 20);
    // The destination rectangle comes first, then the source canvas and its rectangle.
    copy.Canvas()->CopyRect({0, 0, 40, 20}, c, {0, 0, 40, 20});
    EXPECT_EQ(copy.Pixel(3, 5), bitmap.Pixel(3, 5));
    TBitmap text(200, 30);
    TCanvas& t = *text.Canvas();
    t.Font()->SetColor(rtl::clBlack);
    t.TextOut(0, 0, "MMMM");
    const int width = t.TextWidth("MMMM");
    EXPECT_GT(width, 10);
    // `right` ends as the last column holding any non-white pixel: the rightmost ink of the drawn
    // text.
    int right = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 30; ++y)
            if (text.Pixel(x, y) != rtl::clWhite) right = x;
    // Glyph ink may stop a few pixels short of the advance width, or spill one pixel past it, so
    // the check allows width - 4 to width + 1.
    EXPECT_LE(right, width + 1);
    EXPECT_GE(right, width - 4);
    const TFontMetrics m = t.TextMetrics();
    EXPECT_EQ(m.Height, m.Ascent + m.Descent);
    EXPECT_GT(m.AveCharWidth, 0);
    // Measuring with the font alone, without a canvas, has to give the same width that the canvas
    // reported.
    EXPECT_EQ(MeasureFont(*t.Font()).TextWidth("MMMM"), width);
    // A broken byte is drawn as U+FFFD, one for each byte, and measures as that.
    EXPECT_EQ(MeasureFont(*t.Font()).TextWidth("a\xE2(\xA1" "b\xC3"),
              MeasureFont(*t.Font()).TextWidth("a\uFFFD(\uFFFD" "b\uFFFD"));
}

// A copy takes the source part it names, wherever it lands: from another bitmap, within one
// bitmap whose parts overlap, scaled, and reaching past the source's edge.
TEST_F(QtCustomControlTest, CopiesTakeTheSourcePartTheyName)
{
    // Four 10 x 10 quarters: red, lime / blue, yellow.
    TBitmap source(20, 20);
    // Paints the four quarters that every case below copies from.
    TCanvas& s = *source.Canvas();
    const std::vector<std::pair<TRect, rtl::TColor>> quarters{{{0, 0, 10, 10}, rtl::clRed},
                                                              {{10, 0, 20, 10}, rtl::clLime},
                                                              {{0, 10, 10, 20}, rtl::clBlue},
                                                              {{10, 10, 20, 20}, rtl::clYellow}};
    for (const auto& [where, color] : quarters) {
        s.Brush()->SetColor(color);
        s.FillRect(where);
    }
    // One copy: where it lands (`dest`), what it takes (`src`), the point checked in the
    // destination, and the colour expected there.
    struct TCase {
        const char* name;
        bool within;  // copies inside `source` itself
        TRect dest, src;
        TPoint at;
        rtl::TColor expected;
    };
    // Worked cases: the lime quarter, copied to (2, 2)..(12, 12), leaves (12, 12) outside it
    // white. Scaling the blue quarter to 40 x 40 puts blue at (39, 39). Source x 25 and y 25 lie
    // past the 20-pixel source, so (15, 15) reads black. An in-place copy from 0..10 to 5..15
    // leaves x 15 lime.
    const std::vector<TCase> cases{
        {"another bitmap, at an offset", false, {0, 0, 10, 10}, {10, 10, 20, 20}, {5, 5}, rtl::clYellow},
        {"another bitmap, the part's left edge", false, {2, 2, 12, 12}, {10, 0, 20, 10}, {2, 2}, rtl::clLime},
        {"another bitmap, outside what was named", false, {2, 2, 12, 12}, {10, 0, 20, 10}, {12, 12}, rtl::clWhite},
        {"another bitmap, scaled", false, {0, 0, 40, 40}, {0, 10, 10, 20}, {39, 39}, rtl::clBlue},
        {"another bitmap, past the source's edge", false, {0, 0, 20, 20}, {10, 10, 30, 30}, {15, 15}, rtl::clBlack},
        {"the same bitmap, overlapping", true, {5, 0, 15, 10}, {0, 0, 10, 10}, {14, 5}, rtl::clRed},
        {"the same bitmap, overlapping, untouched", true, {5, 0, 15, 10}, {0, 0, 10, 10}, {15, 5}, rtl::clLime},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.name);
        // Every case starts from a fresh copy of the quarters, so an in-place case never changes
        // `s` for the cases after it.
        TBitmap within(20, 20);
        within.Canvas()->CopyRect({0, 0, 20, 20}, s, {0, 0, 20, 20});
        TBitmap target(40, 40);
        // In-place cases copy within the copy itself; the others copy from `s` into a white 40 x
        // 40 target.
        TBitmap& to = t.within ? within : target;
        to.Canvas()->CopyRect(t.dest, t.within ? *within.Canvas() : s, t.src);
        EXPECT_EQ(to.Pixel(t.at.X, t.at.Y), t.expected);
    }
}

TEST_F(QtCustomControlTest, InputArrivesAsMessagesInOrder)
{
    QWidget* frame = qt::WidgetOf(*probe);
    // The focus starts on `other`, so the click must move it to the probe and the focus messages
    // show up in both logs.
    other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return qt::WidgetOf(*other)->hasFocus(); }));
    probe->log.clear();
    other->log.clear();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(7, 9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->hasFocus(); }));
    QTest::keyClick(frame, Qt::Key_A);
    QTest::keyClick(frame, Qt::Key_Down);
    // An angle delta of (0, -120) is one notch down. sendEvent delivers it at once, before the
    // focus moves away.
    QWheelEvent wheel(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->hasFocus(); }));
    // The toolkit gives the focus before it delivers the press.
    EXPECT_EQ(probe->log, (Log{"setfocus", "enter", "ldown 7,9", "lup", "keydown 65", "char 97", "keyup 65",
                               "keydown 40", "keyup 40", "wheel -120", "killfocus", "exit"}));
    // `other` loses the focus to the click and takes it back at the end.
    EXPECT_EQ(other->log, (Log{"killfocus", "exit", "setfocus", "enter"}));
}

TEST_F(QtCustomControlTest, ScrollBarsMirrorTheControlWhichDecidesThePosition)
{
    probe->SetScrollBars(ssVertical);
    TScrollInfo info;
    info.Max = 99;
    info.Page = 20;
    info.Pos = 10;
    // Max 99 with Page 20 shows on the Qt bar as maximum 80, that is 99 - 20 + 1, with a page step
    // of 20.
    probe->SetScrollInfo(sbVertical, info);
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : qt::WidgetOf(*probe)->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 80);
    EXPECT_EQ(bar->pageStep(), 20);
    EXPECT_EQ(bar->value(), 10);
    // A shown bar takes its width out of the client area.
    EXPECT_EQ(viewport->width(), 120 - bar->width());

    probe->log.clear();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);  // the control ignores this one
    EXPECT_EQ(probe->log, (Log{"vscroll 1", "vscroll 3", "vscroll 0"}));
    // 10, plus 1 for the line and 7 for the page, gives 18; the line up changed nothing.
    EXPECT_EQ(probe->GetScrollPos(sbVertical), 18);
    EXPECT_EQ(bar->value(), 18);

    info.Page = 100;  // all of it fits: the bar goes and the client area grows
    // SIF_PAGE applies only the page size; Max and Pos stay as set above.
    probe->SetScrollInfo(sbVertical, info, SIF_PAGE);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(viewport->width(), 120);
}

TEST_F(QtCustomControlTest, TimersAndPostedMessagesRunOnTheEventLoop)
{
    probe->log.clear();
    // Timer 7 fires every 10 ms; the wait ends once two entries are logged.
    probe->SetTimer(7, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->log.size() >= 2; }, gwtest::kHangMs));
    probe->KillTimer(7);
    EXPECT_EQ(probe->log[0], "timer 7");
    // Gives ticks already queued before KillTimer time to arrive, so the silent window that
    // follows starts clean.
    QTest::qWait(30);
    probe->log.clear();
    QTest::qWait(40);
    EXPECT_TRUE(probe->log.empty());

    // Messages posted to one control arrive in the order they were posted, and each goes only to
    // the control it was posted to.
    for (int i = 1; i <= 5; ++i) probe->PostMessage(WM_USER, i);
    other->PostMessage(WM_USER, 99);
    EXPECT_TRUE(probe->log.empty());  // nothing runs before the loop does
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->log.size() == 5; }, gwtest::kHangMs));
    EXPECT_EQ(probe->log, (Log{"posted 1", "posted 2", "posted 3", "posted 4", "posted 5"}));
    EXPECT_EQ(other->log.back(), "posted 99");
}

TEST_F(QtCustomControlTest, TheCaretIsDrawnInvertedAndGoesWithTheFocus)
{
    probe->SetFocus();
    QWidget* frame = qt::WidgetOf(*probe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->hasFocus(); }));
    // A caret 2 pixels wide and 12 high, owned by the probe; at (80, 50) it covers x 80..81 and y
    // 50..61 by inversion, which turns the white background black.
    CreateCaret(probe, 2, 12);
    SetCaretPos(80, 50);
    ShowCaret(probe);
    QImage shot = viewport->grab().toImage();
    EXPECT_EQ(ColorAt(shot, 80, 50), QColor(Qt::black));
    EXPECT_EQ(ColorAt(shot, 81, 61), QColor(Qt::black));
    EXPECT_EQ(ColorAt(shot, 82, 50), QColor(Qt::white));
    HideCaret(probe);
    shot = viewport->grab().toImage();
    EXPECT_EQ(ColorAt(shot, 80, 50), QColor(Qt::white));
    // Shown again before the focus moves, so the last check shows that losing the focus drops the
    // caret's owner.
    ShowCaret(probe);
    other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->hasFocus(); }));
    EXPECT_EQ(Caret().Owner, nullptr);
}

TEST_F(QtCustomControlTest, CursorsFromPictures)
{
    // A 2 x 2 BMP picture made on the fly.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the image as BMP bytes in memory, the form that TPicture loads below.
    image.save(&buffer, "BMP");
    TPicture picture;
    picture.LoadFromBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Registers the picture as cursor 5 with its hot spot at (1, 1); the probe then uses it.
    Screen().SetCursorImage(5, picture, {1, 1});
    probe->SetCursor(5);
    // The cursor is applied once the pointer is over the viewport, so the test waits for its
    // pixmap to appear.
    QTest::mouseMove(viewport, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewport->cursor().pixmap().isNull(); }, gwtest::kHangMs));
    EXPECT_EQ(viewport->cursor().hotSpot(), QPoint(1, 1));
}

TEST_F(QtCustomControlTest, ClipboardCarriesARegisteredFormatBesideText)
{
    const TClipboardFormat block = RegisterClipboardFormat("IDE Block Type");
    // Text and the registered block are written between one Open and Close, so both end up on the
    // clipboard together.
    Clipboard().Open();
    Clipboard().SetAsText("select *\r\nfrom t");
    Clipboard().SetData(block, std::string("\x01\x00\x02", 3));
    Clipboard().Close();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "select *\r\nfrom t");
    // The registered format shows up on the Qt clipboard as its own MIME type beside the text.
    EXPECT_TRUE(data->hasFormat("application/x-gridweaver-ide-block-type"));
    EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_EQ(Clipboard().AsText(), "select *\r\nfrom t");
    // GetData gives an empty optional when the format is absent, hence value_or.
    EXPECT_EQ(Clipboard().GetData(block).value_or(""), std::string("\x01\x00\x02", 3));

    // Text put there by another program holds no block.
    QGuiApplication::clipboard()->setText("plain");
    EXPECT_EQ(Clipboard().AsText(), "plain");
    // Setting only text through Qt replaces the clipboard contents, so the block is gone.
    EXPECT_FALSE(Clipboard().HasFormat(block));
}

TEST_F(QtCustomControlTest, DragAndDropBetweenListBoxes)
{
    auto* source = new TListBox(form.get());
    source->SetParent(form.get());
    source->SetBounds(10, 115, 100, 80);
    source->Items()->SetCommaText("a,b,c");
    auto* target = new TListBox(form.get());
    target->SetParent(form.get());
    target->SetBounds(150, 115, 100, 80);
    Log log;
    // Every press on the source starts a drag; the target accepts only list boxes.
    source->OnMouseDown = [&](classes::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false); };
    target->OnDragOver = [&](classes::TObject*, classes::TObject* src, int, int, TDragState, bool& accept) {
        accept = dynamic_cast<TListBox*>(src) != nullptr;
    };
    // Logs the drop point in the target's client coordinates and the source's item index at drop
    // time.
    target->OnDragDrop = [&](classes::TObject*, classes::TObject* src, int x, int y) {
        log.push_back(std::string("drop from ") + (src == source ? "source" : "?") + " at " + std::to_string(x) + "," +
                      std::to_string(y) + " item " + std::to_string(source->ItemIndex()));
    };
    source->OnEndDrag = [&](classes::TObject*, classes::TObject* t, int, int) {
        log.push_back(t == target ? "end on target" : "end elsewhere");
    };
    auto* sourceList = qobject_cast<QListView*>(qt::WidgetOf(*source));
    auto* targetList = qobject_cast<QListView*>(qt::WidgetOf(*target));
    ASSERT_NE(sourceList, nullptr);
    ASSERT_NE(targetList, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return targetList->isVisible(); }));
    QWidget* from = sourceList->viewport();
    // The centre of item 1 is pressed, so the drop must report item 1.
    const QPoint start = sourceList->visualRect(sourceList->model()->index(1, 0)).center();
    // Positions over the target, in the coordinates of the pressed widget (it has the mouse).
    const QPoint over = from->mapFromGlobal(targetList->viewport()->mapToGlobal(QPoint(20, 10)));
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    EXPECT_TRUE(source->Dragging());
    // Moves in two steps, the last one landing on the drop point, before the release.
    QTest::mouseMove(from, over - QPoint(3, 0));
    QTest::mouseMove(from, over);
    QTest::mouseRelease(from, Qt::LeftButton, {}, over);
    EXPECT_FALSE(source->Dragging());
    // The expected drop point: the same global point as `over`, turned into the target's client
    // coordinates.
    const TPoint inTarget = target->ScreenToClient(
        {targetList->viewport()->mapToGlobal(QPoint(20, 10)).x(), targetList->viewport()->mapToGlobal(QPoint(20, 10)).y()});
    // Exactly two entries, the drop first and the end of the drag after it.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "drop from source at " + std::to_string(inTarget.X) + "," + std::to_string(inTarget.Y) + " item 1");
    EXPECT_EQ(log[1], "end on target");
}

}  // namespace

namespace {

using namespace ui;

// Each test builds its own form on the stack; TearDown only processes the events left over after
// it is destroyed.
class QtOwnerDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qt::Install(); }
    void TearDown() override { Application().ProcessMessages(); }
};

TEST_F(QtOwnerDrawTest, ListBoxItemsAndPageTabsAreDrawnByTheirOwner)
{
    TForm form(nullptr);
    form.SetBounds(50, 50, 400, 300);
    auto* list = new TCheckListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 150, 120);
    list->SetStyle(lbOwnerDrawFixed);
    list->Items()->SetCommaText("red,green,blue");
    std::vector<int> drawn;
    // Fills each item's rectangle with the colour of its index; the table's three colours match
    // the three items.
    list->OnDrawItem = [&](TWinControl*, int index, const TRect& rect, TOwnerDrawState) {
        drawn.push_back(index);
        static const rtl::TColor colors[] = {rtl::clRed, rtl::clLime, rtl::clBlue};
        list->Canvas()->Brush()->SetColor(colors[index]);
        list->Canvas()->FillRect(rect);
    };
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    pages->SetBounds(180, 10, 200, 150);
    // The sheet is owned by the form and placed in the page control through SetPageControl.
    auto* sheet = new TTabSheet(&form);
    sheet->SetPageControl(pages);
    sheet->SetCaption("Tab");
    pages->SetOwnerDraw(true);
    std::vector<std::string> tabs;
    pages->OnDrawTab = [&](TPageControl* pc, int index, const TRect& rect, bool active) {
        tabs.push_back(std::to_string(index) + (active ? " active" : ""));
        pc->Canvas()->Brush()->SetColor(rtl::clFuchsia);
        pc->Canvas()->FillRect(rect);
    };
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(qt::WidgetOf(form), gwtest::kHangMs));

    auto* widget = qobject_cast<QListView*>(qt::WidgetOf(*list));
    ASSERT_NE(widget, nullptr);
    const QImage shot = widget->viewport()->grab().toImage();
    // The checks assume rows 16 pixels high: y 8, 24 and 40 are the centres of rows 0 to 2, and x
    // 30 lies past the check strip.
    EXPECT_EQ(shot.pixelColor(30, 8), QColor(Qt::red));  // row 0 right of the check strip
    EXPECT_EQ(shot.pixelColor(30, 16 + 8), QColor(Qt::green));
    EXPECT_EQ(shot.pixelColor(30, 32 + 8), QColor(Qt::blue));
    EXPECT_NE(shot.pixelColor(3, 8), QColor(Qt::red));  // the strip holds the check box
    EXPECT_FALSE(drawn.empty());

    // A click in the strip toggles the item.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(5, 16 + 8));
    EXPECT_TRUE(list->Checked(1));

    QWidget* pageWidget = qt::WidgetOf(*pages);
    const QImage tabShot = pageWidget->grab().toImage();
    bool fuchsia = false;
    // Scans the tab strip, kTabHeight rows by 100 columns, for the fuchsia that OnDrawTab fills,
    // compared here as Qt's magenta.
    for (int y = 0; y < TPageControl::kTabHeight && !fuchsia; ++y)
        for (int x = 0; x < 100 && !fuchsia; ++x) fuchsia = tabShot.pixelColor(x, y) == QColor(Qt::magenta);
    EXPECT_TRUE(fuchsia);
    ASSERT_FALSE(tabs.empty());
    // The only sheet is tab 0, and it is the active one.
    EXPECT_EQ(tabs.back(), "0 active");
}

}  // namespace

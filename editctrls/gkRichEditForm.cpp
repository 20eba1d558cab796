// The rich-text control's editor window and the control's Execute.

#include "editctrls/gkRichEditForm.h"

#include <algorithm>
#include <cstdio>

#include "editctrls/gkRichEditTexts.h"
#include "gkshared/Intl.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace {

// Key codes passed to ui::GetKeyState in UpdateLockPanels. Bit 0 of the returned state decides
// whether the NUM or CAPS caption shows.
constexpr ui::TKey kNumLock = 0x90;
constexpr ui::TKey kCapsLock = 0x14;
// ApplyLayout gives status panels 1 and 2 this width after scaling. FormResize subtracts it twice
// from the client width to size panel 0.
constexpr int kStatusLockWidth = 50;  // each lock panel at 96 pixels per inch

// Multiplies before dividing so integer division loses as little as possible. For example, 50 at
// 120 pixels per inch gives 6000 / 96 = 62 (62.5 truncated). At 96 the value comes back unchanged.
int Scaled(int pixels) { return pixels * ui::ScreenPixelsPerInch() / 96; }

// Our own 16 x 16 button images, drawn from a few strokes. Each is a list of rows with '#'
// for ink ('r' red, 'b' blue, 'y' yellow); anything else is left transparent.
struct TGlyph {
    // Matched against the names MakeImages asks for. An unknown name there silently falls back to
    // the first entry.
    const char* name;
    // GlyphPixels reads rows[y][x] for x and y from 0 to 15 with no length check, so every row
    // must hold at least 16 characters.
    const char* rows[16];
};

// Order does not matter to the lookup in MakeImages, except that entry 0 is its fallback for a
// name not found.
const TGlyph kGlyphs[] = {
    {"New", {"                ", "   ########     ", "   #      ##    ", "   #      # #   ", "   #      ####  ",
             "   #         #  ", "   #         #  ", "   #         #  ", "   #         #  ", "   #         #  ",
             "   #         #  ", "   #         #  ", "   #         #  ", "   ###########  ", "                ",
             "                "}},
    {"Load", {"                ", "                ", "         bbb    ", "        b   b b ", "             bb ",
              " ###        bbb ", "#   #######     ", "#         #     ", "#  ##########   ", "# #         #   ",
              "##         #    ", "#         #     ", "##########      ", "                ", "                ",
              "                "}},
    {"Save", {"                ", " ############## ", " #b#        #b# ", " #b#        #b# ", " #b#        #b# ",
              " #b##########b# ", " #bbbbbbbbbbbb# ", " #bb########bb# ", " #bb#  ##  #bb# ", " #bb#  ##  #bb# ",
              " #bb#      #bb# ", "  ############# ", "                ", "                ", "                ",
              "                "}},
    {"Print", {"                ", "    ########    ", "    #      #    ", "    #      #    ", "  ############  ",
               " #            # ", " #          yy# ", " #            # ", " ############## ", "  #          #  ",
               "  ############  ", "                ", "                ", "                ", "                ",
               "                "}},
    {"Find", {"                ", "   ####         ", "  #    #        ", " #  bb  #       ", " # b    #       ",
              " #      #       ", "  #    #        ", "   #####        ", "       ##       ", "        ##      ",
              "         ##     ", "          ##    ", "           #    ", "                ", "                ",
              "                "}},
    {"Cut", {"                ", "   #       #    ", "   #       #    ", "    #     #     ", "    #     #     ",
             "     #   #      ", "      # #       ", "       #        ", "      # #       ", "   rrr   rrr    ",
             "  r   r r   r   ", "  r   r r   r   ", "   rrr   rrr    ", "                ", "                ",
             "                "}},
    {"Copy", {"                ", " ######         ", " #    #         ", " #  #######     ", " #  #     #     ",
              " #  # ### #     ", " #  #     #     ", " ####  ## #     ", "    # ### #     ", "    #     #     ",
              "    #######     ", "                ", "                ", "                ", "                ",
              "                "}},
    {"Undo", {"                ", "                ", "    b           ", "   bb           ", "  bbbbbbbb      ",
              "   bb     b     ", "    b      b    ", "           b    ", "           b    ", "          b     ",
              "       bbb      ", "                ", "                ", "                ", "                ",
              "                "}},
    {"Paste", {"                ", "     ####       ", "  ###    ###    ", "  #  ####  #    ", "  #        #    ",
               "  #   ########  ", "  #   #      #  ", "  #   # #### #  ", "  #   #      #  ", "  #   # #### #  ",
               "  #####      #  ", "      ########  ", "                ", "                ", "                ",
               "                "}},
    {"Redo", {"                ", "                ", "           b    ", "           bb   ", "      bbbbbbbb  ",
              "     b     bb   ", "    b      b    ", "    b           ", "    b           ", "     b          ",
              "      bbb       ", "                ", "                ", "                ", "                ",
              "                "}},
    {"Spell", {"                ", "   #    ###     ", "  # #   #  #    ", "  ###   ###     ", "  # #   #  #    ",
               "  # #   ###     ", "                ", "            r   ", "           r    ", "    r     r     ",
               "     r   r      ", "      r r       ", "       r        ", "                ", "                ",
               "                "}},
    {"Bold", {"                ", "                ", "   #######      ", "    ##   ##     ", "    ##   ##     ",
              "    ##   ##     ", "    ######      ", "    ##    ##    ", "    ##    ##    ", "    ##    ##    ",
              "    ##    ##    ", "   ########     ", "                ", "                ", "                ",
              "                "}},
    {"Italic", {"                ", "                ", "      #####     ", "        #       ", "        #       ",
                "       #        ", "       #        ", "      #         ", "      #         ", "     #          ",
                "     #          ", "   #####        ", "                ", "                ", "                ",
                "                "}},
    {"Underline", {"                ", "                ", "   ###   ###    ", "    #     #     ", "    #     #     ",
                   "    #     #     ", "    #     #     ", "    #     #     ", "    #     #     ", "     #####      ",
                   "                ", "   #########    ", "                ", "                ", "                ",
                   "                "}},
    {"Color", {"                ", "      ###       ", "    ##   ##     ", "   #  r    #    ", "  #  rrr b  #   ",
               "  #   r bbb #   ", "  #  y   b   #  ", "  # yyy      #  ", "  #  y    ##  # ", "   #      ##  # ",
               "    ##      ##  ", "      ######    ", "                ", "                ", "                ",
               "                "}},
    {"Highlight", {"                ", "          ##    ", "         #  #   ", "        #  #    ", "       #  #     ",
                   "      #  #      ", "     #  #       ", "    #  #        ", "    ###         ", "   ##           ",
                   "                ", " yyyyyyyyyyyyy  ", " yyyyyyyyyyyyy  ", "                ", "                ",
                   "                "}},
    {"Left", {"                ", "                ", " ############   ", "                ", " ########       ",
              "                ", " ############   ", "                ", " ########       ", "                ",
              " ############   ", "                ", " ########       ", "                ", "                ",
              "                "}},
    {"Center", {"                ", "                ", "  ############  ", "                ", "    ########    ",
                "                ", "  ############  ", "                ", "    ########    ", "                ",
                "  ############  ", "                ", "    ########    ", "                ", "                ",
                "                "}},
    {"Right", {"                ", "                ", "   ############ ", "                ", "       ######## ",
               "                ", "   ############ ", "                ", "       ######## ", "                ",
               "   ############ ", "                ", "       ######## ", "                ", "                ",
               "                "}},
    {"Justify", {"                ", "                ", " ############## ", "                ", " ############## ",
                 "                ", " ############## ", "                ", " ############## ", "                ",
                 " ############## ", "                ", " ############## ", "                ", "                ",
                 "                "}},
    {"Bullet", {"                ", "                ", " ##  ########## ", " ##             ", "                ",
                "                ", " ##  ########## ", " ##             ", "                ", "                ",
                " ##  ########## ", " ##             ", "                ", "                ", "                ",
                "                "}},
};

// Builds 256 pixels row by row at index y * 16 + x. For example, row 2, column 3 lands at 35. A
// pixel value of 0 means transparent, and SetGlyph and ImageList1 consumers receive that
// convention.
std::vector<std::uint32_t> GlyphPixels(const TGlyph& glyph)
{
    std::vector<std::uint32_t> pixels(16 * 16, 0);  // transparent
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            rtl::TColor c = rtl::clNone;
            switch (glyph.rows[y][x]) {
            case '#': c = rtl::clBlack; break;
            case 'r': c = rtl::clRed; break;
            case 'b': c = rtl::clNavy; break;
            case 'y': c = rtl::clYellow; break;
            // Any character other than the four inks skips the write, so that pixel stays 0
            // (transparent).
            default: continue;
            }
            pixels[static_cast<std::size_t>(y * 16 + x)] = ui::PixelOfColor(c);
        }
    return pixels;
}

// A speed button's glyph: the stored picture form of the image, its blank pixels (the
// bottom-left one always among them) in the button's face colour, which a glyph shows opaque.
void SetGlyph(ui::TSpeedButton& button, const std::vector<std::uint32_t>& pixels)
{
    // Starts from a bitmap filled with the button face colour and copies over only the non-zero
    // pixels. Transparent pixels therefore end up face-coloured rather than see-through.
    ui::TBitmap b(16, 16);
    b.Fill(rtl::clBtnFace);
    for (int i = 0; i < 16 * 16; ++i)
        if (const std::uint32_t p = pixels[static_cast<std::size_t>(i)]; p != 0) b.Pixels()[static_cast<std::size_t>(i)] = p;
    // An image that fails to encode or load is logged and not rethrown. MakeImages, and so the
    // form's constructor, carries on to the next button.
    try {
        button.Glyph()->LoadFromBytes(ui::EncodeBmp(b));
    } catch (const std::exception&) {
        rtl::LogCurrentException("rich-text editor button image");
    }
}

// Decided by class name through InheritsFrom. FormShow passes the result to gkEditorOptionsKept to
// drop the spell-check option from editors without a checker.
bool HasSpellChecker(const classes::TPersistent& edit) { return edit.InheritsFrom("TgkDBRichEditMSWord"); }

}  // namespace

// A read-only editor loses all eight editing and bar options listed below, so only print, page
// setup and the other untouched options survive. For example, {reoShowLoad, reoShowPrint} with
// readOnly becomes {reoShowPrint}. Spell check is also dropped whenever there is no checker,
// read-only or not.
TgkRichEditOptions gkEditorOptionsKept(TgkRichEditOptions options, bool readOnly, bool spellChecker)
{
    if (readOnly)
        options = options - TgkRichEditOptions{reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowFormatBar,
                                               reoShowToolBar, reoShowStatusBar, reoShowRuler, reoShowSpellCheck};
    if (!spellChecker) options.Exclude(reoShowSpellCheck);
    return options;
}

// Turns the kept options into one visibility flag per menu item or control that ApplyLayout shows
// or hides. Read-only hides spell check, justify, insert object, the View and Format menus and the
// New button. oleDisabled only hides insert object. ApplyLayout passes true for oleDisabled, so
// from there insertObject and insertMenu always come out false.
TgkEditorLayout gkEditorLayout(TgkRichEditOptions o, bool readOnly, bool oleDisabled)
{
    TgkEditorLayout l;
    l.load = o.Contains(reoShowLoad);
    l.saveAs = o.Contains(reoShowSaveAs);
    l.print = o.Contains(reoShowPrint);
    l.saveExit = o.Contains(reoShowSaveExit);
    l.pageSetup = o.Contains(reoShowPageSetup);
    l.spellCheck = o.Contains(reoShowSpellCheck) && !readOnly;
    l.justify = o.Contains(reoShowJustifyButton) && !readOnly;
    l.insertObject = o.Contains(reoShowInsertObject) && !oleDisabled && !readOnly;
    // The Insert menu is shown exactly when its object item is, so it never appears empty.
    l.insertMenu = l.insertObject;
    // The separator after the file group goes with the file items, the one before Exit with
    // printing.
    l.fileSep1 = l.load || l.saveExit;
    // For example, with Load off but Save & Exit on, fileSep1 is still shown. With neither Print
    // nor Page Setup, fileSep2 is hidden.
    l.fileSep2 = l.print || l.pageSetup;
    l.statusBar = o.Contains(reoShowStatusBar);
    l.formatBar = o.Contains(reoShowFormatBar);
    l.toolBar = o.Contains(reoShowToolBar);
    l.ruler = o.Contains(reoShowRuler);
    // One read-only flag drives three separate flags: the View menu, the Format menu and the New
    // button.
    l.viewMenu = l.formatMenu = l.newButton = !readOnly;
    return l;
}

// Built once on first call as a function-local static. The order is load-bearing: the constructor
// copies colours onto PopupMenu1's items by index, and FormShow treats the last item ("Automatic")
// as the editor's font colour.
const std::vector<TgkColorItem>& gkColorItems()
{
    static const std::vector<TgkColorItem> items = {
        {"Black", rtl::clBlack},   {"Maroon", rtl::clMaroon}, {"Green", rtl::clGreen},     {"Olive", rtl::clOlive},
        {"Navy", rtl::clNavy},     {"Purple", rtl::clPurple}, {"Teal", rtl::clTeal},       {"Gray", rtl::clGray},
        {"Silver", rtl::clSilver}, {"Red", rtl::clRed},       {"Lime", rtl::clLime},       {"Yellow", rtl::clYellow},
        {"Blue", rtl::clBlue},     {"Fuchsia", rtl::clFuchsia}, {"Aqua", rtl::clAqua},     {"White", rtl::clWhite},
        {"Automatic", rtl::clWindowText},
    };
    return items;
}

// ---- The form ---------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkRichEditForm, ui::TForm) {}

// Builds the editor window around the loaded description. It registers every event handler by
// name, loads the description, then adds the ruler and editor in code. It stores colour values on
// the colour menu's item tags before MakeImages draws swatches from those tags.
TgkRichEditForm::TgkRichEditForm(classes::TComponent* owner) : TForm(owner)
{
    using F = TgkRichEditForm;
    // Only handlers taking a single sender fit this table's member-pointer type. The close-query,
    // key and close-up handlers have other signatures and are registered one by one below.
    const std::pair<const char*, void (F::*)(classes::TObject*)> handlers[] = {
        {"FormShow", &F::FormShow}, {"FormResize", &F::FormResize}, {"NewClick", &F::NewClick},
        {"LoadClick", &F::LoadClick}, {"SaveAsClick", &F::SaveAsClick}, {"SaveExitClick", &F::SaveExitClick},
        {"PrintClick", &F::PrintClick}, {"PageSetupClick", &F::PageSetupClick}, {"ExitClick", &F::ExitClick},
        {"UndoClick", &F::UndoClick}, {"RedoClick", &F::RedoClick}, {"CutClick", &F::CutClick},
        {"CopyClick", &F::CopyClick}, {"PasteClick", &F::PasteClick}, {"ClearClick", &F::ClearClick},
        {"SelectAllClick", &F::SelectAllClick}, {"FindClick", &F::FindClick}, {"FindNextClick", &F::FindNextClick},
        {"ReplaceClick", &F::ReplaceClick}, {"BarToggleClick", &F::BarToggleClick},
        {"DateTimeClick", &F::DateTimeClick}, {"InsertObjectClick", &F::InsertObjectClick},
        {"FontClick", &F::FontClick}, {"BulletClick", &F::BulletClick}, {"ParagraphClick", &F::ParagraphClick},
        {"TabsClick", &F::TabsClick}, {"SpellingClick", &F::SpellingClick},
        {"StyleButtonClick", &F::StyleButtonClick}, {"AlignButtonClick", &F::AlignButtonClick},
        {"ColorButtonClick", &F::ColorButtonClick}, {"ColorItemClick", &F::ColorItemClick},
        {"HighlightButtonClick", &F::HighlightButtonClick},
    };
    for (const auto& [name, handler] : handlers) RegisterHandler(name, this, handler);
    RegisterHandler("FormCloseQuery", this, &F::FormCloseQuery);
    RegisterHandler("FormKeyDown", this, &F::FormKeyDown);
    RegisterHandler("FormKeyUp", this, &F::FormKeyUp);
    RegisterHandler("FontNameCloseUp", this, &F::FontNameCloseUp);
    RegisterHandler("FontSizeCloseUp", this, &F::FontSizeCloseUp);
    LoadDescription("gkRichEditForm");

    // The ruler below the format bar, then the editor below the ruler.
    auto* formatBar = Get<ui::TPanel>("FormatBar");
    // The initial place is 2 pixels under the format bar, 27 pixels tall above 96 pixels per inch
    // and 25 otherwise. FormResize later restacks the ruler under whichever bars are visible.
    ruler_ = new TgkRulerPanel(this);
    ruler_->SetName("Ruler");
    ruler_->SetParent(this);
    ruler_->SetBounds(0, formatBar->Top() + formatBar->Height() + 2, ClientWidth(), ui::ScreenPixelsPerInch() > 96 ? 27 : 25);
    ruler_->SetPixelsPerInch(ui::ScreenPixelsPerInch());
    // All three markers share MarkerEndDrag. The sender it receives is what tells it which marker
    // moved.
    for (TgkTrackIcon* marker : {ruler_->LeftMarker(), ruler_->FirstMarker(), ruler_->RightMarker()})
        marker->OnEndDrag = [this](classes::TObject* s, classes::TObject*, int, int) { MarkerEndDrag(s); };
    // These bounds are only a starting point: FormResize resets the editor's position and size to
    // fill the space left by the bars and the status bar.
    editor_ = new TgkDBRichEdit(this);
    editor_->SetName("RichEdit1");
    editor_->SetParent(this);
    editor_->SetBounds(0, ruler_->Top() + ruler_->Height() + 62, 595, 330);
    editor_->SetTabOrder(3);
    editor_->SetColor(rtl::clWindow);
    editor_->SetScrollBars(ui::ssVertical);
    // With HideSelection off, the selection stays visible while focus is in a combo box, menu or
    // dialog, so the user can see what a format command will change.
    editor_->SetHideSelection(false);
    // Both a caret move and a content change refresh the button states, enabling and ruler markers
    // through UpdateSelection.
    editor_->OnSelectionChange = [this](classes::TObject*) { UpdateSelection(); };
    editor_->OnChange = [this](classes::TObject*) { UpdateSelection(); };

    // Copies each colour value into the tag of the popup item at the same index. Only the first
    // min(item count, colour count) items are tagged. ColorItemClick reads the tag back as the
    // colour to apply, and MakeImages paints swatches from it, so this must come before
    // MakeImages.
    const std::vector<TgkColorItem>& colors = gkColorItems();
    ui::TMenuItem* colorItems = Get<ui::TPopupMenu>("PopupMenu1")->Items();
    for (int i = 0; i < colorItems->Count() && static_cast<std::size_t>(i) < colors.size(); ++i)
        colorItems->Items(i)->SetTag(static_cast<int>(colors[static_cast<std::size_t>(i)].color));
    auto* sizes = Get<TgkDBComboBox>("FontSizeCombo");
    // These sizes are in points. UpdateSelection shows the selection's size the same way, halving
    // the stored half-points.
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        sizes->Items()->Add(s);
    MakeImages();
}

// The application's hint handler is restored only if FormShow replaced it. The user's buttons are
// hidden and returned to the parents recorded in ShowUserButtons. Notification has already removed
// any that were destroyed, so every pointer walked here still refers to a live button.
TgkRichEditForm::~TgkRichEditForm()
{
    if (shown_) ui::Application().OnHint = savedHint_;
    // The user's buttons go back where they came from, hidden again.
    for (const auto& [button, parent] : userButtons_) {
        button->SetVisible(false);
        button->SetParent(parent);
    }
}

void TgkRichEditForm::Notification(classes::TComponent* component, classes::TOperation operation)
{
    // The base class is notified first. Then any user button being destroyed is dropped from
    // userButtons_, which relies on the FreeNotification registered in ShowUserButtons.
    TForm::Notification(component, operation);
    if (operation == classes::opRemove)
        std::erase_if(userButtons_, [component](const auto& entry) { return entry.first == component; });
}

// Moves the source control's two optional buttons onto the toolbar, right after UserButtonBevel.
// It remembers each button's old parent so the destructor can return it. FormShow calls this after
// ApplyLayout, whose LayToolbar has already placed that bevel. For example, a bevel at Left 100
// and Width 2 puts the first button at 105 and the second at 105 plus the first's width.
void TgkRichEditForm::ShowUserButtons()
{
    auto* toolbar = Get<ui::TPanel>("Toolbar");
    auto* bevel = Get<ui::TShape>("UserButtonBevel");
    int x = bevel->Left() + bevel->Width() + 3;
    for (ui::TSpeedButton* button : {source_->UserSpeedButton1(), source_->UserSpeedButton2()}) {
        // An unset button slot is skipped, and takes no room on the toolbar.
        if (button == nullptr) continue;
        userButtons_.emplace_back(button, button->Parent());
        button->FreeNotification(this);
        button->SetParent(toolbar);
        button->SetBounds(x, 3, button->Width(), button->Height());
        button->SetFlat(options_.Contains(reoFlatButtons));
        button->SetVisible(true);
        x += button->Width();
    }
    // The bevel shows whenever at least one user button was moved, even in raised-button mode,
    // where LayToolbar hid it.
    if (!userButtons_.empty()) bevel->SetVisible(true);
}

// Gives each toolbar button its glyph and each main-menu item an image added to ImageList1. Each
// AddPixels call appends a new image, even where a menu item shares a picture with a button. It
// then builds a separate 16 by 16 image list for the colour popup, one swatch per item, from the
// tags the constructor set.
void TgkRichEditForm::MakeImages()
{
    auto* images = Get<ui::TImageList>("ImageList1");
    // Linear search by name. An unknown name yields the "New" picture rather than an error.
    const auto glyph = [](std::string_view name) -> const TGlyph& {
        for (const TGlyph& g : kGlyphs)
            if (name == g.name) return g;
        return kGlyphs[0];
    };
    const std::pair<const char*, const char*> buttons[] = {
        {"NewButton", "New"},     {"LoadButton1", "Load"},         {"SaveAsButton", "Save"},
        {"PrintButton", "Print"}, {"FindButton", "Find"},          {"CutButton", "Cut"},
        {"CopyButton", "Copy"},   {"UndoButton", "Undo"},          {"PasteButton", "Paste"},
        {"RedoButton", "Redo"},   {"SpellButton", "Spell"},        {"BoldButton", "Bold"},
        {"ItalicButton", "Italic"}, {"UnderlineButton", "Underline"}, {"ColorButton", "Color"},
        {"HighlightButton", "Highlight"}, {"LeftButton", "Left"},  {"CenterButton", "Center"},
        {"RightButton", "Right"}, {"JustifyButton", "Justify"},    {"BulletButton", "Bullet"},
    };
    for (const auto& [button, name] : buttons) SetGlyph(*Get<ui::TSpeedButton>(button), GlyphPixels(glyph(name)));
    // The main menu's icons: the images of the buttons doing the same.
    const std::pair<const char*, const char*> items[] = {
        {"Load1", "Load"},   {"SaveAs1", "Save"},   {"Print1", "Print"}, {"Undo1", "Undo"}, {"Redo1", "Redo"},
        {"Cut1", "Cut"},     {"Copy1", "Copy"},     {"Paste1", "Paste"}, {"Find1", "Find"}, {"BulletStyle1", "Bullet"},
        {"Spelling1", "Spell"},
    };
    for (const auto& [item, name] : items) Get<ui::TMenuItem>(item)->SetImageIndex(images->AddPixels(GlyphPixels(glyph(name))));

    // The colour menu shows each colour's swatch as its item's image.
    colorImages_ = new ui::TImageList(this);
    colorImages_->SetWidth(16);
    colorImages_->SetHeight(16);
    auto* popup = Get<ui::TPopupMenu>("PopupMenu1");
    popup->SetImages(colorImages_);
    for (int i = 0; i < popup->Items()->Count(); ++i) {
        ui::TMenuItem* item = popup->Items()->Items(i);
        // ColorToRGB turns a system colour such as clWindowText into a concrete colour before it
        // becomes the swatch's fill. FormShow later retags the last item without redrawing its
        // swatch, so the swatch keeps its constructor colour.
        std::vector<std::uint32_t> swatch(16 * 16, ui::PixelOfColor(rtl::ColorToRGB(item->Tag())));
        // Draws a 1-pixel grey frame. For k = 3 it writes index 3 (top row), 243 (bottom row), 48
        // (left column) and 63 (right column).
        for (int k = 0; k < 16; ++k) {
            const auto edge = ui::PixelOfColor(rtl::clGray);
            swatch[static_cast<std::size_t>(k)] = swatch[static_cast<std::size_t>(15 * 16 + k)] = edge;
            swatch[static_cast<std::size_t>(k * 16)] = swatch[static_cast<std::size_t>(k * 16 + 15)] = edge;
        }
        item->SetImageIndex(colorImages_->AddPixels(swatch));
    }
}

// Copies the source control's settings onto the form's own editor and ruler, and places the
// window. It must run before the form is shown, because FormShow does nothing while source_ is
// null. At design time every option bit in the 0xFFFF mask is added, and read-only is forced off,
// whatever the source says.
void TgkRichEditForm::Setup(TgkCustomRichEdit& source)
{
    source_ = &source;
    TgkDBRichEdit& e = *editor_;
    e.SetOleOptions(source.OleOptions());
    e.SetWordWrap(source.WordWrap());
    e.SetEditorCaption("Edit Rich Text");
    e.SetMeasurementUnits(source.MeasurementUnits());
    ruler_->SetUnits(source.MeasurementUnits());
    e.OnURLOpen = source.OnURLOpen;
    e.SetEditWidth(source.EditWidth());
    e.SetHighlightColor(source.HighlightColor());
    e.PrintMargins()->Assign(*source.PrintMargins());
    e.SetPrintPageSize(source.PrintPageSize());
    TgkRichEditOptions options = source.EditorOptions();
    const bool designing = source.ComponentState().Contains(classes::csDesigning);
    if (designing) options = options | TgkRichEditOptions::FromBits(0xFFFF);
    // Without reoUseBackColor the editor keeps the clWindow colour the constructor gave it.
    if (options.Contains(reoUseBackColor)) e.SetColor(source.Color());
    e.SetEditorOptions(options);
    e.SetDBReadOnly(designing ? false : source.GetReadOnly());
    e.SetMaxLength(source.MaxLength());
    e.Font()->Assign(*source.Font());
    e.SetAutoURLDetect(source.AutoURLDetect());
    SetCaption(source.EditorCaption());
    // The window's place and size.
    TgkFormPosition& pos = source.EditorPosition();
    // A width or height of 0 or less leaves the size from the description unchanged.
    if (pos.Width > 0) SetWidth(pos.Width);
    if (pos.Height > 0) SetHeight(pos.Height);
    // Either coordinate being positive places the window where the source's position says.
    // std::max clamps the other to 0. For example, Left -20 with Top 50 opens at (0, 50), while 0
    // and 0 centre the window on the screen.
    if (pos.Left > 0 || pos.Top > 0) {
        SetPosition(ui::poDesigned);
        SetLeft(std::max(pos.Left, 0));
        SetTop(std::max(pos.Top, 0));
    } else {
        SetPosition(ui::poScreenCenter);
    }
}

// Runs its setup once per form. It swaps in a hint handler that writes to status panel 0 and
// copies the source's text into the editor. It then derives options_ from the editor's own options
// and read-only state, and applies the layout before placing the user buttons, because those are
// placed after a bevel the layout positions. DoInitDialog runs before the final FormResize, so the
// stacking reflects the visibility as it stands at that point.
void TgkRichEditForm::FormShow(classes::TObject*)
{
    if (shown_ || source_ == nullptr) return;
    shown_ = true;
    TgkDBRichEdit& e = *editor_;
    // Automatic is the editor's font colour.
    ui::TMenuItem* colorItems = Get<ui::TPopupMenu>("PopupMenu1")->Items();
    // The last popup item ("Automatic") is retagged with the editor's current font colour, so
    // choosing it applies that colour.
    colorItems->Items(colorItems->Count() - 1)->SetTag(static_cast<int>(e.Font()->Color()));
    savedHint_ = ui::Application().OnHint;
    ui::Application().OnHint = [this](classes::TObject*) {
        Get<ui::TStatusBar>("StatusBar")->Panels()->Items(0)->SetText(ui::Application().Hint());
    };
    TgkCustomRichEdit::CopyRichText(*source_, e);
    e.SetGutterWidth(6);
    auto* names = Get<TgkDBComboBox>("FontNameCombo");
    names->Items()->Assign(ui::Screen().Fonts());
    const bool readOnly = e.GetReadOnly();
    options_ = gkEditorOptionsKept(e.EditorOptions(), readOnly, HasSpellChecker(e));
    ApplyLayout();
    ShowUserButtons();
    // Modified is cleared after the copy and layout. Execute and FormCloseQuery then react only to
    // the user's own edits, not to loading the text.
    e.SetModified(false);
    UpdateSelection();
    UpdateLockPanels();
    source_->DoInitDialog(this);
    FormResize(this);
    if (e.CanFocus()) e.SetFocus();
    SetActiveControl(&e);
}

// Shows or hides each menu item and control by the flags from gkEditorLayout. It then sets flat or
// raised buttons, hint texts, menu captions and the lock panel widths, and finally lays the
// toolbar out around the buttons still visible.
void TgkRichEditForm::ApplyLayout()
{
    const bool readOnly = editor_->GetReadOnly();
    const TgkEditorLayout l = gkEditorLayout(options_, readOnly, true);
    // A name is looked up as a control first. Anything else is fetched as a menu item, so one
    // table can mix both.
    const auto show = [this](const char* name, bool on) {
        if (auto* c = dynamic_cast<ui::TControl*>(FindComponent(name)))
            c->SetVisible(on);
        else
            Get<ui::TMenuItem>(name)->SetVisible(on);
    };
    const std::pair<const char*, bool> parts[] = {
        {"Load1", l.load}, {"LoadButton1", l.load}, {"SaveAs1", l.saveAs}, {"SaveAsButton", l.saveAs},
        {"Print1", l.print}, {"PrintButton", l.print}, {"SaveExit1", l.saveExit}, {"PageSetup1", l.pageSetup},
        {"FileSep1", l.fileSep1}, {"FileSep2", l.fileSep2}, {"Spelling1", l.spellCheck}, {"Tools1", l.spellCheck},
        {"SpellButton", l.spellCheck}, {"JustifyButton", l.justify}, {"Insert1", l.insertMenu},
        {"InsertObject1", l.insertObject}, {"StatusBar", l.statusBar}, {"FormatBar", l.formatBar},
        {"FormatBarBevel", l.formatBar}, {"Toolbar", l.toolBar}, {"ToolBarBevel", l.toolBar},
        {"RulerBevel", l.ruler}, {"View1", l.viewMenu}, {"Format1", l.formatMenu}, {"NewButton", l.newButton},
    };
    for (const auto& [name, on] : parts) show(name, on);
    ruler_->SetVisible(l.ruler);
    // The View menu's check marks start out matching the bars' visibility. BarToggleClick flips
    // them from there.
    Get<ui::TMenuItem>("Toolbar1")->SetChecked(l.toolBar);
    Get<ui::TMenuItem>("FormatBar1")->SetChecked(l.formatBar);
    Get<ui::TMenuItem>("StatusBar1")->SetChecked(l.statusBar);
    Get<ui::TMenuItem>("Ruler1")->SetChecked(l.ruler);

    // Flat buttons, or raised ones without the bars' bevels.
    const bool flat = options_.Contains(reoFlatButtons);
    for (const char* bar : {"Toolbar", "FormatBar"}) {
        auto* panel = Get<ui::TPanel>(bar);
        for (int i = 0; i < panel->ControlCount(); ++i) {
            if (auto* b = dynamic_cast<ui::TSpeedButton*>(panel->Controls(i))) b->SetFlat(flat);
            if (auto* bevel = dynamic_cast<ui::TShape*>(panel->Controls(i)); bevel != nullptr && !flat)
                bevel->SetVisible(false);
        }
    }
    // Hints and captions.
    const gkshared::TgkDBRichEditIntl& t = RichEditTexts();
    // With hints off, each hint is set to an empty string as well as turning ShowHint off.
    const bool hints = options_.Contains(reoShowHints);
    SetShowHint(hints);
    const std::pair<const char*, const std::string*> hintTexts[] = {
        {"FontNameCombo", &t.FontNameComboHint}, {"FontSizeCombo", &t.FontSizeComboHint},
        {"NewButton", &t.NewButtonHint},         {"LoadButton1", &t.LoadButtonHint},
        {"SaveAsButton", &t.SaveAsButtonHint},   {"PrintButton", &t.PrintButtonHint},
        {"FindButton", &t.FindButtonHint},       {"CutButton", &t.CutButtonHint},
        {"CopyButton", &t.CopyButtonHint},       {"UndoButton", &t.UndoButtonHint},
        {"PasteButton", &t.PasteButtonHint},     {"BoldButton", &t.BoldButtonHint},
        {"ItalicButton", &t.ItalicButtonHint},   {"UnderlineButton", &t.UnderlineButtonHint},
        {"ColorButton", &t.ColorButtonHint},     {"HighlightButton", &t.HighlightButtonHint},
        {"LeftButton", &t.LeftButtonHint},       {"CenterButton", &t.CenterButtonHint},
        {"RightButton", &t.RightButtonHint},     {"JustifyButton", &t.JustifyButtonHint},
        {"BulletButton", &t.BulletButtonHint},   {"SpellButton", &t.SpellCheckHint},
    };
    for (const auto& [name, text] : hintTexts)
        Get<ui::TControl>(name)->SetHint(hints ? *text : std::string());
    // The Redo hint, and the Redo, Ruler and Insert captions below, go through OrDefault with
    // built-in English text.
    Get<ui::TControl>("RedoButton")->SetHint(hints ? OrDefault(t.RedoButtonHint, "Redo | Reverses the last undo action") : "");
    const gkshared::TgkRichEditMenuLabelsIntl& m = t.MenuLabels;
    const std::pair<const char*, std::string> captions[] = {
        {"File1", m.FileCaption},        {"Load1", m.LoadCaption},         {"SaveAs1", m.SaveAsCaption},
        {"SaveExit1", m.SaveAndExitCaption}, {"Print1", m.PrintCaption},   {"PageSetup1", m.PageSetupCaption},
        {"Exit1", m.ExitCaption},        {"Edit1", m.EditCaption},         {"Undo1", m.UndoCaption},
        {"Redo1", OrDefault(m.RedoCaption, "&Redo")}, {"Cut1", m.CutCaption}, {"Copy1", m.CopyCaption},
        {"Paste1", m.PasteCaption},      {"Clear1", m.ClearCaption},       {"SelectAll1", m.SelectAllCaption},
        {"Find1", m.FindCaption},        {"FindNext1", m.FindNextCaption}, {"Replace1", m.ReplaceCaption},
        {"View1", m.ViewCaption},        {"Toolbar1", m.ToolbarCaption},   {"FormatBar1", m.FormatBarCaption},
        {"StatusBar1", m.StatusBarCaption}, {"Ruler1", OrDefault(m.RulerCaption, "&Ruler")},
        {"Options1", m.OptionsCaption},  {"Insert1", OrDefault(m.InsertCaption, "&Insert")},
        {"InsertObject1", m.InsertObjectCaption}, {"Format1", m.FormatCaption}, {"Font1", m.FontCaption},
        {"BulletStyle1", m.BulletStyleCaption}, {"Paragraph1", m.ParagraphCaption}, {"Tabs1", m.TabsCaption},
        {"Tools1", m.ToolsCaption},      {"Spelling1", m.SpellCheckCaption}, {"Help1", m.HelpCaption},
    };
    for (const auto& [name, caption] : captions) Get<ui::TMenuItem>(name)->SetCaption(caption);
    // Without this option the main menu drops ImageList1, so the icons MakeImages attached are not
    // drawn.
    if (!options_.Contains(reoShowMainMenuIcons)) Get<ui::TMainMenu>("MainMenu1")->SetImages(nullptr);
    auto* panels = Get<ui::TStatusBar>("StatusBar")->Panels();
    // Only panels 1 and 2 get a width here. Panel 0 is sized in FormResize from whatever width
    // remains.
    panels->Items(1)->SetWidth(Scaled(kStatusLockWidth));
    panels->Items(2)->SetWidth(Scaled(kStatusLockWidth));
    LayToolbar();
}

// Packs visible buttons left to right from x = 4. After each group that has at least one visible
// button, it places the group's bevel 2 pixels past the last button and advances 5 pixels plus the
// bevel width. For example, two 23-pixel buttons take x from 4 to 50, the bevel goes at 52, and
// with a 2-pixel bevel the next group starts at 57. A group with no visible button hides its bevel
// and takes no room.
void TgkRichEditForm::LayToolbar()
{
    // Groups left to right, hidden buttons skipped, a bevel and 5 pixels between groups.
    const std::vector<std::pair<std::vector<const char*>, const char*>> groups = {
        {{"NewButton", "LoadButton1", "SaveAsButton", "PrintButton", "FindButton"}, "ToolbarBevel1"},
        {{"CutButton", "CopyButton", "PasteButton"}, "Bevel1"},
        {{"UndoButton", "RedoButton"}, "Bevel2"},
        {{"SpellButton"}, "UserButtonBevel"},
    };
    int x = 4;
    for (const auto& [buttons, bevel] : groups) {
        bool any = false;
        for (const char* name : buttons) {
            auto* b = Get<ui::TSpeedButton>(name);
            if (!b->Visible()) continue;
            b->SetLeft(x);
            x += b->Width();
            any = true;
        }
        auto* line = Get<ui::TShape>(bevel);
        // The toolbar's group bevels show only in flat mode and only after a group that has
        // buttons.
        line->SetVisible(any && options_.Contains(reoFlatButtons));
        if (any) {
            line->SetLeft(x + 2);
            x += 5 + line->Width();
        }
    }
    // The format bar: combos, the style buttons, colours, alignment, bullets.
    const std::vector<std::pair<std::vector<const char*>, const char*>> formatGroups = {
        {{"BoldButton", "ItalicButton", "UnderlineButton", "ColorButton", "HighlightButton"}, "Bevel3"},
        {{"LeftButton", "CenterButton", "RightButton", "JustifyButton"}, "Bevel4"},
        {{"BulletButton"}, nullptr},
    };
    auto* sizes = Get<ui::TControl>("FontSizeCombo");
    // The format bar starts 5 pixels right of the font size combo. Unlike the toolbar, its bevels
    // always get a place, even after a group whose buttons are all hidden, and their visibility is
    // left as ApplyLayout set it.
    x = sizes->Left() + sizes->Width() + 5;
    for (const auto& [buttons, bevel] : formatGroups) {
        for (const char* name : buttons) {
            auto* b = Get<ui::TSpeedButton>(name);
            if (!b->Visible()) continue;
            b->SetLeft(x);
            x += b->Width();
        }
        if (bevel != nullptr) {
            auto* line = Get<ui::TShape>(bevel);
            line->SetLeft(x + 2);
            x += 5 + line->Width();
        }
    }
}

// Refreshes everything that depends on the caret or selection. This covers the style and alignment
// button states, the font combos, enabled commands and the ruler markers. Every command and every
// editor change ends up here.
void TgkRichEditForm::UpdateSelection()
{
    TgkDBRichEdit& e = *editor_;
    const bool readOnly = e.GetReadOnly();
    const bool selection = e.SelLength() > 0;
    // Style indexes 0, 1 and 2 are bold, italic and underline, the same numbering StyleButtonClick
    // passes to ToggleStyle.
    Get<ui::TSpeedButton>("BoldButton")->SetDown(e.SelectionHasStyle(0));
    Get<ui::TSpeedButton>("ItalicButton")->SetDown(e.SelectionHasStyle(1));
    Get<ui::TSpeedButton>("UnderlineButton")->SetDown(e.SelectionHasStyle(2));
    const ui::TRichCharState chars = e.Document().CharsAt(e.SelStart(), e.SelLength());
    auto* names = Get<TgkDBComboBox>("FontNameCombo");
    names->SetText(chars.fontName);
    // A font name that is not in the list of screen fonts loaded in FormShow is shown in red. An
    // empty name keeps the normal text colour.
    names->Font()->SetColor(chars.fontName.empty() || names->Items()->IndexOf(chars.fontName) >= 0 ? rtl::clWindowText
                                                                                                    : rtl::clRed);
    // Half-points are halved with integer division, so 21 half-points shows as "10". A value of 0
    // or less leaves the combo blank.
    Get<TgkDBComboBox>("FontSizeCombo")->SetText(chars.halfPoints > 0 ? std::to_string(chars.halfPoints / 2) : "");
    const ui::rtf::ParaFormat para = e.Document().ParagraphFormat(e.SelStart());
    Get<ui::TSpeedButton>("BulletButton")->SetDown(para.bullet);
    // The highlight button is down only when the selection has a background other than clWindow
    // and the editor does not act as version 1.
    Get<ui::TSpeedButton>("HighlightButton")->SetDown(e.SelBackground() != rtl::clWindow && !e.ActsAsVersion1());
    Get<ui::TSpeedButton>("LeftButton")->SetDown(para.alignment == ui::rtf::Alignment::Left);
    Get<ui::TSpeedButton>("CenterButton")->SetDown(para.alignment == ui::rtf::Alignment::Center);
    Get<ui::TSpeedButton>("RightButton")->SetDown(para.alignment == ui::rtf::Alignment::Right);
    Get<ui::TSpeedButton>("JustifyButton")->SetDown(para.alignment == ui::rtf::Alignment::Justify);
    const bool canPaste = e.CanPaste() && !readOnly;
    const bool hasText = e.Document().Length() > 0;
    const std::pair<const char*, bool> enabling[] = {
        {"Paste1", canPaste},          {"PasteButton", canPaste},
        {"Undo1", e.Document().CanUndo()}, {"UndoButton", e.Document().CanUndo()},
        {"Redo1", e.Document().CanRedo()}, {"RedoButton", e.Document().CanRedo()},
        {"Cut1", selection && !readOnly}, {"CutButton", selection && !readOnly},
        {"Clear1", selection && !readOnly}, {"Copy1", selection}, {"CopyButton", selection},
        {"SelectAll1", hasText},       {"Find1", hasText}, {"FindButton", hasText},
        {"FindNext1", e.Finder() != nullptr && !e.Finder()->FindText().empty()},
        {"Replace1", hasText && !readOnly},
    };
    // Same control-or-menu-item lookup as in ApplyLayout, applied to the enabled state.
    for (const auto& [name, on] : enabling) {
        if (auto* c = dynamic_cast<ui::TControl*>(FindComponent(name)))
            c->SetEnabled(on);
        else
            Get<ui::TMenuItem>(name)->SetEnabled(on);
    }
    // Runs last, so the ruler follows the paragraph at the caret after every change.
    PlaceMarkers();
}

TgkRulerGeometry TgkRichEditForm::Geometry() const
{
    // Gathers the measurements the marker conversions need. The minimum and width come from the
    // ruler's left marker and the widths from the editor, which is why PlaceMarkers gives the
    // markers their bounds before reading this.
    TgkRulerGeometry g;
    g.pixelsPerInch = ruler_->PixelsPerInch();
    g.leftMin = ruler_->LeftMarker()->MinValue();
    g.markerWidth = ruler_->LeftMarker()->Width();
    g.editorWidth = editor_->Width();
    g.gutterWidth = editor_->GutterWidth();
    return g;
}

void TgkRichEditForm::PlaceMarkers()
{
    const ui::rtf::ParaFormat p = editor_->Document().ParagraphFormat(editor_->SelStart());
    ruler_->PlaceMarkers({});  // the markers' bounds first: the geometry reads them
    // The left marker sits at the left indent. The first-line marker sits at the left indent plus
    // the first-line indent, which is relative to it. For example, leftIndent 720 with firstIndent
    // -360 puts the first-line marker at 360.
    ruler_->PlaceMarkers(gkMarkersForParagraph(p.leftIndent, p.leftIndent + p.firstIndent, p.rightIndent, Geometry()));
}

// Maps the dragged marker to its enum value, with anything unrecognised taken as the left marker.
// It pushes the markers apart where gkKeepMarkersApart needs to, converts their positions into
// paragraph settings, and applies them to the paragraph at the caret.
void TgkRichEditForm::MarkerEndDrag(classes::TObject* sender)
{
    const TgkMarker dragged = sender == ruler_->RightMarker() ? TgkMarker::Right
                              : sender == ruler_->FirstMarker() ? TgkMarker::First
                                                                : TgkMarker::Left;
    const TgkMarkerPositions kept = gkKeepMarkersApart(ruler_->Markers(), dragged);
    editor_->SetParagraph(gkMarkerParagraph(kept, dragged, Geometry()));
    editor_->Change();
    Command();
}

// The shared tail of most commands: it refreshes the selection-dependent state and returns focus
// to the editor when it can take it.
void TgkRichEditForm::Command()
{
    UpdateSelection();
    if (editor_->CanFocus()) editor_->SetFocus();
}

void TgkRichEditForm::FormResize(classes::TObject*)
{
    // Returns early until the constructor has created both the ruler and the editor.
    if (editor_ == nullptr || ruler_ == nullptr) return;
    const int width = ClientWidth();
    ruler_->SetWidth(width);
    for (const char* name : {"Toolbar", "FormatBar", "ToolBarBevel", "FormatBarBevel", "RulerBevel"})
        Get<ui::TControl>(name)->SetWidth(width);
    auto* status = Get<ui::TStatusBar>("StatusBar");
    // Panel 0 takes whatever the two lock panels leave, never below 0. For example, a 600-pixel
    // client at 96 pixels per inch leaves 500.
    status->Panels()->Items(0)->SetWidth(std::max(0, width - 2 * Scaled(kStatusLockWidth)));
    // The visible bars stack from the top; the editor takes the rest.
    int top = 0;
    for (ui::TControl* bar : {Get<ui::TControl>("Toolbar"), Get<ui::TControl>("FormatBar"),
                              static_cast<ui::TControl*>(ruler_)}) {
        if (!bar->Visible()) continue;
        bar->SetTop(top);
        top += bar->Height() + 2;
    }
    // Each bevel is moved under its bar even when hidden, so it is already in place if the bar is
    // turned back on.
    Get<ui::TControl>("ToolBarBevel")->SetTop(Get<ui::TControl>("Toolbar")->Top() + Get<ui::TControl>("Toolbar")->Height());
    Get<ui::TControl>("FormatBarBevel")->SetTop(Get<ui::TControl>("FormatBar")->Top() + Get<ui::TControl>("FormatBar")->Height());
    Get<ui::TControl>("RulerBevel")->SetTop(ruler_->Top() + ruler_->Height());
    const int statusHeight = status->Visible() ? status->Height() : 0;
    // The editor keeps a 4-pixel margin on each side and never shrinks below 10 by 10, even in a
    // very small window.
    editor_->SetBounds(4, top, std::max(width - 8, 10), std::max(ClientHeight() - top - statusHeight, 10));
    PlaceMarkers();
}

// ---- Closing ----------------------------------------------------------------------------------

void TgkRichEditForm::FormCloseQuery(classes::TObject*, bool& canClose)
{
    // Every close goes through here. cancelCommand_ is read and reset each time so that only the
    // close that Exit or Escape started counts as a command.
    canClose = true;
    const bool command = cancelCommand_;
    cancelCommand_ = false;
    // mrOk comes from Save & Exit or an earlier Yes, and closes at once without asking.
    if (ModalResult() == ui::mrOk) return;
    if (options_.Contains(reoNoConfirmation)) {
        // Only the close box saves without asking: Exit and Escape stay Cancel.
        if (!command) SetModalResult(ui::mrOk);
        return;
    }
    // Unmodified or read-only text closes without a question and with whatever result is already
    // set.
    if (!editor_->Modified() || editor_->GetReadOnly()) return;
    switch (ui::MessageDlg(gkshared::gkIntlDefault().UserMessages.RichEditExitWarning, ui::mtConfirmation,
                           {ui::mbYes, ui::mbNo, ui::mbCancel})) {
    // Yes closes and keeps the edits, and No closes and discards them. Cancel or any other answer
    // sets canClose to false and keeps the window open.
    case ui::mrYes: SetModalResult(ui::mrOk); break;
    case ui::mrNo: SetModalResult(ui::mrCancel); break;
    default: canClose = false; break;
    }
}

void TgkRichEditForm::ExitClick(classes::TObject*)
{
    // Setting cancelCommand_ tells FormCloseQuery this close is a command. Under reoNoConfirmation
    // it then stays a Cancel.
    cancelCommand_ = true;
    SetModalResult(ui::mrCancel);
}

void TgkRichEditForm::SaveExitClick(classes::TObject*)
{
    bool done = true;
    // The source's hook can set done to false to keep the window open, for example after handling
    // the save itself.
    source_->OnMenuSaveAndExitClick(this, editor_, done);
    if (done) SetModalResult(ui::mrOk);
}

void TgkRichEditForm::FormKeyDown(classes::TObject*, ui::TKey& key, ui::TShiftState shift)
{
    if (key == ui::VK_ESCAPE) {
        // Zeroing the key stops the editor from also handling Escape.
        key = 0;
        // Escape closes as Cancel when the option is on or the text is read-only. Otherwise it
        // undoes the last change, which leaves the window open.
        if (options_.Contains(reoCloseOnEscape) || editor_->GetReadOnly()) {
            cancelCommand_ = true;
            SetModalResult(ui::mrCancel);
        } else {
            UndoClick(this);
        }
        return;
    }
    if (!shift.Contains(ui::ssCtrl) || editor_->GetReadOnly()) return;
    const char* button = key == 'B' ? "BoldButton" : key == 'U' ? "UnderlineButton" : key == 'I' ? "ItalicButton" : nullptr;
    if (button == nullptr) return;
    key = 0;
    Get<ui::TSpeedButton>(button)->Click();
}

void TgkRichEditForm::FormKeyUp(classes::TObject*, ui::TKey&, ui::TShiftState) { UpdateLockPanels(); }

void TgkRichEditForm::UpdateLockPanels()
{
    const gkshared::TgkDBRichEditIntl& t = RichEditTexts();
    auto* panels = Get<ui::TStatusBar>("StatusBar")->Panels();
    // Bit 0 of each key state decides whether its caption shows. This runs when the form is shown
    // and after every key release, so the panels follow the lock keys.
    panels->Items(1)->SetText((ui::GetKeyState(kNumLock) & 1) != 0 ? t.NUMLockCaption : std::string());
    panels->Items(2)->SetText((ui::GetKeyState(kCapsLock) & 1) != 0 ? t.CAPLockCaption : std::string());
}

// ---- File commands ----------------------------------------------------------------------------

void TgkRichEditForm::NewClick(classes::TObject*)
{
    // Only an OK answer clears the text. The clear itself is an ordinary change, followed by the
    // usual refresh.
    if (ui::MessageDlg(gkshared::gkIntlDefault().UserMessages.RichEditClearWarning, ui::mtConfirmation,
                       {ui::mbOK, ui::mbCancel}) != ui::mrOk)
        return;
    editor_->SetPlainTextContent("");
    editor_->Change();
    Command();
}

// Reads the whole file before touching the editor. A read error is logged and shown, returns
// false, and leaves the current text unchanged.
bool TgkRichEditForm::LoadFromFile(const std::string& path)
{
    std::string data;
    try {
        data = rtl::ReadFileToString(path);
    } catch (const std::exception& e) {
        rtl::LogCurrentException("rich-text editor load");
        ui::MessageDlg(e.what(), ui::mtError, {ui::mbOK});
        return false;
    }
    editor_->StreamIn(data);
    editor_->Change();
    return true;
}

void TgkRichEditForm::SaveToFile(const std::string& path, bool plain)
{
    // The plain flag picks plain text over RTF. Errors are not caught here, so the caller must
    // handle them.
    rtl::SaveFileAtomically(path, plain ? editor_->PlainTextContent() : editor_->SaveRtf());
}

void TgkRichEditForm::LoadClick(classes::TObject*)
{
    bool done = true;
    // The source's hook runs first, and setting done to false skips the open dialog. Command still
    // runs either way.
    source_->OnMenuLoadClick(this, editor_, done);
    auto* dialog = Get<ui::TOpenDialog>("OpenDialog1");
    if (done && dialog->Execute()) LoadFromFile(dialog->FileName());
    Command();
}

void TgkRichEditForm::SaveAsClick(classes::TObject*)
{
    bool done = true;
    source_->OnMenuSaveAsClick(this, editor_, done);
    auto* dialog = Get<ui::TSaveDialog>("SaveDialog1");
    if (!done || !dialog->Execute()) return;
    const std::string path = dialog->FileName();
    if (rtl::FileExists(path)) {
        char question[1024];
        // The question is cut to fit the 1024-byte buffer when the path is very long.
        std::snprintf(question, sizeof question, "OK to overwrite %s", path.c_str());
        // Only Yes overwrites an existing file. No and Cancel both abandon the save.
        if (ui::MessageDlg(question, ui::mtConfirmation, {ui::mbYes, ui::mbNo, ui::mbCancel}) != ui::mrYes) return;
    }
    try {
        // The second filter in the save dialog writes plain text, and every other filter writes
        // RTF.
        SaveToFile(path, dialog->FilterIndex() == 2);
    } catch (const std::exception& e) {
        rtl::LogCurrentException("rich-text editor save");
        ui::MessageDlg(e.what(), ui::mtError, {ui::mbOK});
    }
}

void TgkRichEditForm::PrintClick(classes::TObject*)
{
    bool done = true;
    // The source's hook runs first. done set to false, or a cancelled print dialog, prints
    // nothing.
    source_->OnMenuPrintClick(this, editor_, done);
    ui::TPrintDialog dialog(nullptr);
    if (!done || !dialog.Execute()) return;
    try {
        // A print failure is logged and shown in a message box instead of leaving the handler.
        editor_->Print(source_->PrintJobName());
    } catch (const std::exception& e) {
        rtl::LogCurrentException("rich-text editor print");
        ui::MessageDlg(e.what(), ui::mtError, {ui::mbOK});
    }
}

void TgkRichEditForm::PageSetupClick(classes::TObject*)
{
    TgkPageSetupDialog dialog(nullptr);
    dialog.SetRichEdit(editor_);
    // An accepted page setup re-runs FormResize, which also re-places the ruler markers.
    if (dialog.Execute()) FormResize(this);
}

// ---- Edit commands ----------------------------------------------------------------------------

void TgkRichEditForm::UndoClick(classes::TObject*)
{
    // Undo is tried only when the document reports it can undo. Either way Command refreshes the
    // buttons.
    if (editor_->Document().CanUndo()) editor_->Document().Undo();
    Command();
}

void TgkRichEditForm::RedoClick(classes::TObject*)
{
    if (editor_->Document().CanRedo()) editor_->Document().Redo();
    Command();
}

void TgkRichEditForm::CutClick(classes::TObject*)
{
    editor_->CutToClipboard();
    Command();
}

void TgkRichEditForm::CopyClick(classes::TObject*)
{
    editor_->CopyToClipboard();
    Command();
}

void TgkRichEditForm::PasteClick(classes::TObject*)
{
    editor_->PasteFromClipboard();
    Command();
}

void TgkRichEditForm::ClearClick(classes::TObject*)
{
    // Nothing happens in read-only mode or without a selection.
    if (editor_->GetReadOnly() || editor_->SelLength() <= 0) return;
    // Replaces the selection with nothing and puts the caret, with an empty selection, at the
    // position ReplaceText returns.
    editor_->SetSel(editor_->Document().ReplaceText(editor_->SelStart(), editor_->SelLength(), ""), 0);
    editor_->Change();
    Command();
}

void TgkRichEditForm::SelectAllClick(classes::TObject*)
{
    // Selecting all changes no text, so unlike the editing commands it is allowed in read-only
    // mode.
    editor_->SetSel(0, editor_->Document().Length());
    Command();
}

void TgkRichEditForm::FindClick(classes::TObject*) { editor_->FindDialog(); }

void TgkRichEditForm::FindNextClick(classes::TObject*)
{
    // Searches again only when a finder exists and holds a non-empty search text, with default
    // options.
    if (editor_->Finder() != nullptr && !editor_->Finder()->FindText().empty())
        editor_->FindNext(editor_->Finder()->FindText(), {});
    Command();
}

void TgkRichEditForm::ReplaceClick(classes::TObject*) { editor_->ReplaceDialog(); }

void TgkRichEditForm::BarToggleClick(classes::TObject* sender)
{
    // This one handler serves the Ruler, Toolbar, Format Bar and Status Bar menu items. The item's
    // name picks the bar, and any other sender is ignored.
    auto* item = dynamic_cast<ui::TMenuItem*>(sender);
    if (item == nullptr) return;
    const std::string& name = item->Name();
    // The check mark flips first and then drives the bar's visibility. FormResize then restacks
    // the bars and the editor.
    const bool on = !item->Checked();
    item->SetChecked(on);
    if (name == "Ruler1") {
        ruler_->SetVisible(on);
        Get<ui::TControl>("RulerBevel")->SetVisible(on);
    } else if (name == "Toolbar1") {
        Get<ui::TControl>("Toolbar")->SetVisible(on);
        Get<ui::TControl>("ToolBarBevel")->SetVisible(on);
    } else if (name == "FormatBar1") {
        Get<ui::TControl>("FormatBar")->SetVisible(on);
        Get<ui::TControl>("FormatBarBevel")->SetVisible(on);
    } else if (name == "StatusBar1") {
        Get<ui::TControl>("StatusBar")->SetVisible(on);
    }
    FormResize(this);
}

void TgkRichEditForm::DateTimeClick(classes::TObject*)
{
    if (editor_->GetReadOnly()) return;
    // The current date and time replace the selection, and the caret goes to the position
    // ReplaceText returns.
    const std::string now = rtl::FormatDateTime("c", rtl::Now());
    editor_->SetSel(editor_->Document().ReplaceText(editor_->SelStart(), editor_->SelLength(), now), 0);
    editor_->Change();
    Command();
}

void TgkRichEditForm::InsertObjectClick(classes::TObject*) { editor_->InsertObject(); }

void TgkRichEditForm::FontClick(classes::TObject*)
{
    editor_->FontDialog();
    Command();
}

void TgkRichEditForm::BulletClick(classes::TObject*)
{
    // The toggle depends on the paragraph at the caret: a bulleted one loses its bullet and any
    // other gains one.
    editor_->SetBullet(!editor_->Document().ParagraphFormat(editor_->SelStart()).bullet);
    editor_->Change();
    Command();
}

void TgkRichEditForm::ParagraphClick(classes::TObject*)
{
    editor_->ParagraphDialog();
    Command();
}

void TgkRichEditForm::TabsClick(classes::TObject*)
{
    editor_->TabDialog();
    Command();
}

void TgkRichEditForm::SpellingClick(classes::TObject*) { editor_->SpellCheck(); }

// ---- Format commands --------------------------------------------------------------------------

void TgkRichEditForm::StyleButtonClick(classes::TObject* sender)
{
    if (editor_->GetReadOnly()) return;
    // The sender is compared against the three named buttons. An unknown sender, or read-only
    // text, changes nothing.
    const int style = sender == FindComponent("BoldButton")       ? 0
                      : sender == FindComponent("ItalicButton")   ? 1
                      : sender == FindComponent("UnderlineButton") ? 2
                                                                  : -1;
    if (style < 0) return;
    editor_->ToggleStyle(style);
    editor_->Change();
    Command();
}

void TgkRichEditForm::AlignButtonClick(classes::TObject* sender)
{
    if (editor_->GetReadOnly()) return;
    const gkshared::TgkRichEditParagraphDialogIntl& t = RichEditTexts().ParagraphDialog;
    TgkCustomRichEdit::ParagraphSettings s;
    // Only mask bit 0 is set, so SetParagraph changes just the alignment and keeps the indents.
    s.mask = 1u << 0;
    // CenterButton is the fallback: any sender that is not Left, Right or Justify applies centre.
    s.alignment = sender == FindComponent("LeftButton")      ? t.AlignLeft
                  : sender == FindComponent("RightButton")   ? t.AlignRight
                  : sender == FindComponent("JustifyButton") ? t.AlignJustify
                                                             : t.AlignCenter;
    editor_->SetParagraph(s);
    editor_->Change();
    Command();
}

void TgkRichEditForm::ColorButtonClick(classes::TObject*)
{
    auto* button = Get<ui::TControl>("ColorButton");
    // Client point (0, Height) is the button's bottom-left corner, so the popup opens just below
    // it.
    const ui::TPoint at = button->ClientToScreen({0, button->Height()});
    Get<ui::TPopupMenu>("PopupMenu1")->Popup(at.X, at.Y);
}

void TgkRichEditForm::ColorItemClick(classes::TObject* sender)
{
    auto* item = dynamic_cast<ui::TMenuItem*>(sender);
    if (item == nullptr || editor_->GetReadOnly()) return;
    ui::TRichCharChange change;
    // ColorToRGB resolves system colours such as clWindowText first.
    const auto rgb = static_cast<std::uint32_t>(rtl::ColorToRGB(item->Tag()));
    // Swaps the low and high bytes of the colour and keeps the middle one. For example, 0x00112233
    // becomes 0x00332211.
    change.color = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    editor_->Document().ApplyChars(editor_->SelStart(), editor_->SelLength(), change);
    editor_->Change();
    Command();
}

void TgkRichEditForm::HighlightButtonClick(classes::TObject*)
{
    if (editor_->GetReadOnly()) return;
    // Reads the button's Down state as it is when this handler runs. Down applies the control's
    // HighlightColor, and up removes the background with nullopt.
    const bool down = Get<ui::TSpeedButton>("HighlightButton")->Down();
    editor_->SetSelBackground(down ? std::optional<rtl::TColor>(editor_->HighlightColor()) : std::nullopt);
    editor_->Change();
    Command();
}

void TgkRichEditForm::FontNameCloseUp(classes::TObject*, bool accepted)
{
    auto* names = Get<TgkDBComboBox>("FontNameCombo");
    const std::string face = names->Text();
    if (!accepted || face.empty() || editor_->GetReadOnly()) return;
    // Picking the face the selection already has records no change.
    if (face == editor_->Document().CharsAt(editor_->SelStart(), editor_->SelLength()).fontName) return;
    ui::TRichCharChange change;
    change.fontName = face;
    editor_->Document().ApplyChars(editor_->SelStart(), editor_->SelLength(), change);
    editor_->Change();
    Command();
}

void TgkRichEditForm::FontSizeCloseUp(classes::TObject*, bool accepted)
{
    const std::string text = Get<TgkDBComboBox>("FontSizeCombo")->Text();
    int points = 0;
    // Only a whole number from 1 to 1638 is applied. Text that does not parse is ignored and
    // leaves the document unchanged.
    if (!accepted || text.empty() || editor_->GetReadOnly() || !rtl::TryStrToInt(text, points) || points <= 0 ||
        points > 1638)
        return;
    ui::TRichCharChange change;
    // Sizes are stored in half-points, so 12 points becomes 24.
    change.halfPoints = points * 2;
    editor_->Document().ApplyChars(editor_->SelStart(), editor_->SelLength(), change);
    editor_->Change();
    Command();
}

// ---- Execute ----------------------------------------------------------------------------------

bool TgkCustomRichEdit::Execute()
{
    // Runs the editor modally on a form that lives only for this call. editorForm_ points at it
    // while it exists. The scope guard clears that pointer and restores the cursor on every exit,
    // including exceptions. The hourglass shows only while the field loads and Setup runs.
    TgkRichEditForm form(nullptr);
    editorForm_ = &form;
    const ui::TCursor saved = ui::Screen().Cursor();
    ui::Screen().SetCursor(ui::crHourGlass);
    rtl::TScopeExit end([&] {
        editorForm_ = nullptr;
        ui::Screen().SetCursor(saved);
    });
    LoadField();
    form.Setup(*this);
    ui::Screen().SetCursor(saved);
    DoCreateDialog(&form);
    const bool ok = form.ShowModal() == ui::mrOk;
    TgkDBRichEdit& editor = *form.Editor();
    // Edits are written back only when the form closed with OK and the editor's text was modified.
    // A blob field bound to this control receives RTF, and any other control gets the rich text
    // copied straight back.
    if (ok && editor.Modified()) {
        DoEdit();
        auto* bound = dynamic_cast<TgkDBRichEdit*>(this);
        db::TField* field = bound != nullptr ? bound->Field() : nullptr;
        if (field != nullptr && field->IsBlob()) {
            field->SetAsString(editor.SaveRtf());
        } else {
            CopyRichText(editor, *this);
        }
        DoCloseDialog(&form);
        SetModified(true);
    } else {
        DoCloseDialog(&form);
    }
    // Print margins and page size come back on any OK close, even when the text was not changed.
    if (ok) {
        PrintMargins()->Assign(*editor.PrintMargins());
        SetPrintPageSize(editor.PrintPageSize());
    }
    // The editor's content is emptied before the form is destroyed at the end of this scope.
    editor.SetPlainTextContent("");
    return ok;
}

void TgkCustomRichEdit::SetUserSpeedButton(int index, ui::TSpeedButton* button)
{
    // The index is not range-checked here and must select an existing slot.
    ui::SetReference(*this, userButtons_[index], button);
    // At run time the button stays hidden until ShowUserButtons moves it onto the editor's
    // toolbar. At design time it stays visible.
    if (button != nullptr && !ComponentState().Contains(classes::csDesigning)) button->SetVisible(false);
}

void TgkCustomRichEdit::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TCustomRichEdit::Notification(component, operation);
    // Only removals matter: a destroyed button's slot is set to null, so the array holds no
    // pointer to a freed button.
    if (operation != classes::opRemove) return;
    for (ui::TSpeedButton*& b : userButtons_)
        if (b == component) b = nullptr;
}

}  // namespace editctrls

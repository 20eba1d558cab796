// The rich-text edit control: its document, Lines view, stored form, formatting, searching,
// links, clipboard and context-menu state.

#include "editctrls/gkRichEdit.h"
#include "editctrls/gkRichPrint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "gkshared/StringRoutines.h"
#include "platform/classes/Errors.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Font.h"
#include "platform/rtl/Formatting.h"
#include "platform/rtl/Process.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace rtf = ui::rtf;

namespace {

// A stored Data block that counts more bytes than this (64 MiB, 67,108,864) is refused by ReadData
// before anything is read.
constexpr int kMaxDataBytes = 64 * 1024 * 1024;  // a stored text larger than this is refused

// The format is registered on the first call only, and the static keeps the same id for every
// later copy, paste and CanPaste check.
ui::TClipboardFormat RtfFormat()
{
    static const ui::TClipboardFormat format = ui::RegisterClipboardFormat("Rich Text Format");
    return format;
}

// One opener serves the whole process and is shared by every rich edit. SetURLOpener swaps it, and
// ClickLink falls back to the desktop when it is empty.
TgkCustomRichEdit::TOpener& Opener()
{
    static TgkCustomRichEdit::TOpener opener;
    return opener;
}

// Swaps the lowest and the third byte of the colour's RGB value, so 0x00112233 becomes 0x00332211.
// SelBackground and FontDialog undo this by passing the high byte first.
std::uint32_t ToRgb(rtl::TColor c)
{
    const auto v = static_cast<std::uint32_t>(rtl::ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// Characters a document counts for `text` (supplementary planes count two).
int CharCount(std::string_view text)
{
    // Selection lengths and search positions are in these units, so FindNext, Replace and
    // FindReplace measure with this rather than with the byte size.
    return static_cast<int>(rtl::Utf16Length(text));
}

}  // namespace

// Each table is built once on first use and then shared by every control.
const classes::TEnumInfo& RichEditPopupOptionInfo()
{
    static const classes::TEnumInfo info{
        "TgkRichEditPopupOptions",
        {"rpoPopupEdit", "rpoPopupCut", "rpoPopupCopy", "rpoPopupPaste", "rpoPopupBold", "rpoPopupItalic",
         "rpoPopupUnderline", "rpoPopupFont", "rpoPopupBullet", "rpoPopupParagraph", "rpoPopupTabs",
         "rpoPopupFind", "rpoPopupReplace", "rpoPopupInsertObject", "rpoPopupMSWordSpellCheck"}};
    return info;
}

const classes::TEnumInfo& RichEditOleOptionInfo()
{
    static const classes::TEnumInfo info{"TgkRichEditOleOptions", {"reoAdjustPopupMenu", "reoDisableOLE"}};
    return info;
}

const classes::TEnumInfo& MeasurementUnitsInfo()
{
    static const classes::TEnumInfo info{"TgkMeasurementUnits", {"muInches", "muCentimeters"}};
    return info;
}

const classes::TEnumInfo& RichEditWidthInfo()
{
    static const classes::TEnumInfo info{"TgkRichEditWidth", {"rewWindowSize", "rewPrinterSize"}};
    return info;
}

const classes::TEnumInfo& RichEditOptionInfo()
{
    static const classes::TEnumInfo info{
        "TgkRichEditOptions",
        {"reoShowLoad", "reoShowSaveAs", "reoShowSaveExit", "reoShowPrint", "reoShowPageSetup", "reoShowFormatBar",
         "reoShowToolBar", "reoShowStatusBar", "reoShowHints", "reoShowRuler", "reoShowInsertObject",
         "reoCloseOnEscape", "reoFlatButtons", "reoShowSpellCheck", "reoShowMainMenuIcons", "reoShowJustifyButton",
         "reoUseBackColor", "reoNoConfirmation"}};
    return info;
}

// ---- Lines -----------------------------------------------------------------------------------

std::string TgkRichEditStrings::Get(int index) const
{
    // An index out of range goes to IndexError. Because GetCount leaves out a trailing empty
    // paragraph, that paragraph cannot be read as a line.
    if (index < 0 || index >= GetCount()) IndexError(index);
    return edit_.Document().Paragraph(index);
}

int TgkRichEditStrings::GetCount() const
{
    ui::IRichDocument& doc = edit_.Document();
    const int paragraphs = doc.ParagraphCount();
    // A trailing empty paragraph is not a line: "a", "b", "" in three paragraphs gives 2, and "a",
    // "b" in two paragraphs also gives 2.
    return doc.Paragraph(paragraphs - 1).empty() ? paragraphs - 1 : paragraphs;
}

void TgkRichEditStrings::Put(int index, const std::string& s)
{
    ui::IRichDocument& doc = edit_.Document();
    const int start = doc.ParagraphStart(index);
    // The span stops one character short of the next paragraph's start, so the paragraph's end
    // mark stays and only its text is replaced.
    const int length = doc.ParagraphStart(index + 1) - 1 - start;
    // DoEdit runs before the document changes, as it does ahead of every ReplaceText, ApplyChars
    // and ApplyParagraphs in this control.
    edit_.DoEdit();
    doc.ReplaceText(start, length, s);
}

void TgkRichEditStrings::Insert(int index, const std::string& s)
{
    ui::IRichDocument& doc = edit_.Document();
    edit_.DoEdit();
    const int count = GetCount();
    // There are three cases. Before an existing line, the text goes in with a new break after it.
    // At the end, an empty last paragraph takes it. Otherwise a break is appended first, so lines
    // "a", "b" with no empty end and Insert(2, "c") append "\r\nc".
    if (index < count) {
        doc.ReplaceText(doc.ParagraphStart(index), 0, s + "\r\n");
    } else if (count < doc.ParagraphCount()) {
        // An empty last paragraph takes the line.
        doc.ReplaceText(doc.ParagraphStart(count), 0, s);
    } else {
        doc.ReplaceText(doc.Length(), 0, "\r\n" + s);
    }
}

void TgkRichEditStrings::Delete(int index)
{
    ui::IRichDocument& doc = edit_.Document();
    // An index out of range is ignored quietly here, while Get raises for it.
    if (index < 0 || index >= GetCount()) return;
    edit_.DoEdit();
    const int start = doc.ParagraphStart(index);
    const int next = doc.ParagraphStart(index + 1);
    // When next lies within the length, a break follows the paragraph, and the text goes together
    // with its break.
    if (next <= doc.Length()) doc.ReplaceText(start, next - start, "");
    else if (start > 0) doc.ReplaceText(start - 1, next - start, "");  // the last: with the end before it
    else doc.ReplaceText(0, doc.Length(), "");
}

// SetText goes through SetPlainTextContent, but clearing runs neither TextReplaced nor
// DocumentChanged.
void TgkRichEditStrings::Clear() { edit_.Document().Load(edit_.PlainTextModel("")); }

void TgkRichEditStrings::SetText(std::string_view text) { edit_.SetPlainTextContent(std::string(text)); }

// ---- The control -----------------------------------------------------------------------------

// The control publishes its scroll bars and lines; everything else it declares here is for its
// published descendant to publish.
GW_IMPLEMENT_CLASS(TgkCustomRichEdit, ui::TCustomRichEdit)
{
    using C = TgkCustomRichEdit;
    // The property reader gets a const control and Lines() is not const, so the cast hands the
    // stream the live list.
    p.Strings("Lines", [](const C& e) { return const_cast<C&>(e).Lines(); });
    p.Boolean("AutoURLDetect", &C::AutoURLDetect, &C::SetAutoURLDetect, false);
    // This default matches the bits the constructor gives popupOptions_, so a control left as
    // constructed equals its published default. The two values must stay equal.
    p.Set("PopupOptions", RichEditPopupOptionInfo(), &C::PopupOptions, &C::SetPopupOptions,
          TgkRichEditPopupOptions::FromBits(0x7F8F));
    p.Set("EditorOptions", RichEditOptionInfo(), &C::EditorOptions, &C::SetEditorOptions,
          TgkRichEditOptions::FromBits(0x7FFC));
    p.String("EditorCaption", &C::EditorCaption, &C::SetEditorCaption, "Edit Rich Text");
    p.Object("EditorPosition", [](const C& c) { return &const_cast<C&>(c).EditorPosition(); });
    p.Enumeration("MeasurementUnits", MeasurementUnitsInfo(), &C::MeasurementUnits, &C::SetMeasurementUnits, muInches);
    p.Object("PrintMargins", [](const C& c) { return c.PrintMargins(); });
    p.Integer("PrintPageSize", &C::PrintPageSize, &C::SetPrintPageSize, 1);
    p.String("PrintJobName", &C::PrintJobName, &C::SetPrintJobName);
    p.Enumeration("EditWidth", RichEditWidthInfo(), &C::EditWidth, &C::SetEditWidth, rewWindowSize);
    p.Set("OleOptions", RichEditOleOptionInfo(), &C::OleOptions, &C::SetOleOptions, TgkRichEditOleOptions{});
    p.Color("HighlightColor", &C::HighlightColor, &C::SetHighlightColor, rtl::clYellow);
    p.Integer("GutterWidth", &C::GutterWidth, &C::SetGutterWidth, 3);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    p.String("Title", &C::Title, &C::SetTitle);
    p.Component<ui::TSpeedButton>("UserSpeedButton1", &C::UserSpeedButton1, &C::SetUserSpeedButton1);
    p.Component<ui::TSpeedButton>("UserSpeedButton2", &C::UserSpeedButton2, &C::SetUserSpeedButton2);
    p.Boolean("WantReturns", &C::WantReturns, &C::SetWantReturns, true);
    p.Event("OnURLOpen", &C::OnURLOpen);
    p.Event("OnInitDialog", &C::OnInitDialog);
    p.Event("OnCloseDialog", &C::OnCloseDialog);
    p.Event("OnCreateDialog", &C::OnCreateDialog);
    p.Event("OnMenuLoadClick", &C::OnMenuLoadClick);
    p.Event("OnMenuPrintClick", &C::OnMenuPrintClick);
    p.Event("OnMenuSaveAsClick", &C::OnMenuSaveAsClick);
    p.Event("OnMenuSaveAndExitClick", &C::OnMenuSaveAndExitClick);
    p.PublishOnly({"ScrollBars", "Lines"});
}

TgkCustomRichEdit::TgkCustomRichEdit(classes::TComponent* owner) : TCustomRichEdit(owner)
{
    // These are the same bits as the published PopupOptions default.
    popupOptions_ = TgkRichEditPopupOptions::FromBits(0x7F8F);
    printMargins_ = std::make_unique<TgkPrintMargins>();
    // The print job carries the application's title until PrintJobName is set.
    printJobName_ = ui::Application().Title();
    // Every frame change goes through FrameChanged, which places the text again and repaints.
    frame_.OnChange = [this](classes::TObject*) { FrameChanged(); };
    // Creates the search dialogs first and then the popup menu, whose Find and Replace items open
    // those dialogs.
    CreateDialogs();
}

void TgkCustomRichEdit::CreateDialogs()
{
    // Maps a dialog's options to the control's search types. Only case and whole-word carry over;
    // all other options are dropped.
    const auto searchTypes = [](ui::TFindOptions o) {
        TgkSearchTypes types;
        if (o.Contains(ui::frMatchCase)) types.Include(stMatchCase);
        if (o.Contains(ui::frWholeWord)) types.Include(stWholeWord);
        return types;
    };
    finder_ = new ui::TFindDialog(this);
    // Both dialogs hide the case and whole-word choices, so the user cannot set them in the
    // dialog.
    finder_->SetOptions({ui::frDown, ui::frHideMatchCase, ui::frHideWholeWord, ui::frHideUpDown});
    finder_->OnFind = [this, searchTypes](classes::TObject*) {
        // The text is kept in lastSearch_, which prefills the next dialog when no single-line
        // selection is there.
        lastSearch_ = finder_->FindText();
        FindNext(lastSearch_, searchTypes(finder_->Options()));
    };
    replacer_ = new ui::TReplaceDialog(this);
    replacer_->SetOptions({ui::frDown, ui::frHideMatchCase, ui::frHideWholeWord});
    replacer_->OnFind = [this, searchTypes](classes::TObject*) {
        lastSearch_ = replacer_->FindText();
        FindNext(lastSearch_, searchTypes(replacer_->Options()));
    };
    replacer_->OnReplace = [this, searchTypes](classes::TObject*) {
        lastSearch_ = replacer_->FindText();
        // With frReplaceAll set, Replace loops until no match is left. Otherwise it replaces the
        // current match and moves on to the next one.
        Replace(lastSearch_, replacer_->ReplaceText(), searchTypes(replacer_->Options()),
                replacer_->Options().Contains(ui::frReplaceAll));
    };
    // The found text shows while a search dialog is open; HideSelection returns when the
    // last one closes.
    const auto closed = [this](classes::TObject* sender) {
        // If one dialog closes while the other still shows, HideSelection stays off. Only the last
        // close restores it.
        const bool otherOpen = (sender != finder_ && finder_->Showing()) || (sender != replacer_ && replacer_->Showing());
        // When nothing is saved, OpenSearchDialog never switched HideSelection off, so there is
        // nothing to give back.
        if (!savedHideSelection_ || otherOpen) return;
        SetHideSelection(*savedHideSelection_);
        savedHideSelection_.reset();
    };
    finder_->OnClose = closed;
    replacer_->OnClose = closed;
    CreatePopupMenu();
}

void TgkCustomRichEdit::CreatePopupMenu()
{
    // Items are added in the order PopupItems returns them, and UpdatePopupMenu later matches them
    // by position. That shared order is what links the two methods.
    menu_ = new ui::TPopupMenu(this);
    for (const TgkRichEditMenuItem& entry : PopupItems()) {
        auto* item = new ui::TMenuItem(menu_);
        item->SetCaption(entry.caption);
        if (entry.option) {
            switch (*entry.option) {
            case rpoPopupCut: item->OnClick = [this](classes::TObject*) { CutToClipboard(); }; break;
            case rpoPopupCopy: item->OnClick = [this](classes::TObject*) { CopyToClipboard(); }; break;
            case rpoPopupPaste: item->OnClick = [this](classes::TObject*) { PasteFromClipboard(); }; break;
            case rpoPopupBold:
            case rpoPopupItalic:
            case rpoPopupUnderline: {
                // Bold, italic and underline follow each other in the option enum, so the distance
                // from rpoPopupBold gives ToggleStyle's index 0, 1 or 2.
                const int style = static_cast<int>(*entry.option) - rpoPopupBold;
                item->OnClick = [this, style](classes::TObject*) { ToggleStyle(style); };
                break;
            }
            case rpoPopupFont: item->OnClick = [this](classes::TObject*) { FontDialog(); }; break;
            case rpoPopupBullet:
                // The bullet flips according to the paragraph that holds the selection start.
                item->OnClick = [this](classes::TObject*) { SetBullet(!Document().ParagraphFormat(SelStart()).bullet); };
                break;
            case rpoPopupFind: item->OnClick = [this](classes::TObject*) { FindDialog(); }; break;
            case rpoPopupEdit: item->OnClick = [this](classes::TObject*) { Execute(); }; break;
            case rpoPopupParagraph: item->OnClick = [this](classes::TObject*) { ParagraphDialog(); }; break;
            case rpoPopupTabs: item->OnClick = [this](classes::TObject*) { TabDialog(); }; break;
            case rpoPopupReplace: item->OnClick = [this](classes::TObject*) { ReplaceDialog(); }; break;
            // Separators and the insert-object and spell-check items get no handler, and
            // PopupItems keeps those last two hidden as well.
            default: break;  // no embedded objects, no spelling checker
            }
        }
        menu_->Items()->Add(item);
    }
    menu_->OnPopup = [this](classes::TObject*) { UpdatePopupMenu(); };
    // The built menu becomes the control's popup only when none was assigned before; a menu set
    // earlier keeps its place.
    if (PopupMenu() == nullptr) SetPopupMenu(menu_);
}

void TgkCustomRichEdit::UpdatePopupMenu()
{
    const std::vector<TgkRichEditMenuItem> items = PopupItems();
    ui::TMenuItem* root = menu_->Items();
    // Pairs menu items with states by index and stops at the end of the shorter list.
    for (int i = 0; i < root->Count() && static_cast<std::size_t>(i) < items.size(); ++i) {
        const TgkRichEditMenuItem& state = items[static_cast<std::size_t>(i)];
        ui::TMenuItem* item = root->Items(i);
        item->SetCaption(state.caption);
        item->SetVisible(state.visible);
        item->SetEnabled(state.enabled);
        item->SetChecked(state.checked);
    }
}

TgkCustomRichEdit::~TgkCustomRichEdit() = default;

std::string TgkCustomRichEdit::PlainTextContent() { return Document().Text(); }

void TgkCustomRichEdit::SetPlainTextContent(const std::string& text)
{
    // The document is loaded first, then TextReplaced runs, then DocumentChanged marks links when
    // AutoURLDetect is on.
    Document().Load(PlainTextModel(text));
    TextReplaced();
    DocumentChanged();
}

std::string TgkCustomRichEdit::SaveRtf() { return rtf::WriteRtf(Document().Save()); }

void TgkCustomRichEdit::StreamIn(std::string_view data, bool selectionOnly)
{
    // plainText_ decides how the incoming bytes are read: as lines of text or as RTF.
    const rtf::Document model = plainText_ ? PlainTextModel(data) : rtf::ReadRtf(data);
    if (selectionOnly) {
        // Only the selection is replaced. The caret goes to the position ReplaceRange returns,
        // with nothing selected.
        SetSel(Document().ReplaceRange(SelStart(), SelLength(), model), 0);
    } else {
        Document().Load(model);
        TextReplaced();
    }
    // Both paths end here, so pasted text and loaded text alike get their links marked.
    DocumentChanged();
}

void TgkCustomRichEdit::CopyRichText(TgkCustomRichEdit& source, TgkCustomRichEdit& target)
{
    // The source is brought up to date from its field before its content is read.
    source.LoadField();
    // Plain text goes through memory too: a temporary file that could not be made used to
    // leave the target empty.
    if (source.PlainText()) {
        target.SetPlainTextContent(source.PlainTextContent());
        return;
    }
    const bool plain = target.plainText_;
    // RTF from the source must be read as RTF even by a plain-text target. The scope guard
    // restores the flag even when StreamIn throws.
    target.plainText_ = false;
    rtl::TScopeExit restore([&] { target.plainText_ = plain; });
    target.StreamIn(source.SaveRtf());
}

std::string TgkCustomRichEdit::SelectionRtf() { return rtf::WriteRtf(Document().SaveRange(SelStart(), SelLength())); }

void TgkCustomRichEdit::SetRichEditVersion(int version)
{
    // Any value other than 1 becomes 2, so both 0 and 3 give 2.
    const int wanted = version == 1 ? 1 : 2;
    if (wanted == version_) return;
    version_ = wanted;
    // Without a window only the number changes, and the window created later uses it.
    if (!HandleAllocated()) return;
    // The window is made again for the other version. The text is the control's document,
    // not the window's, so it stays as it is, and so do the selection and the modified flag.
    const bool focused = Focused();
    // Rebuilding the window loses the focus, so the focus is taken back afterwards when the
    // control can still have it.
    DestroyPeers();
    CreatePeers();
    if (focused && CanFocus()) SetFocus();
}

void TgkCustomRichEdit::DefineProperties(classes::TFiler& filer)
{
    TCustomRichEdit::DefineProperties(filer);
    filer.DefineProperty(
        "RichEditVersion",
        [this](classes::TReader& r) {
            // Reading goes through SetRichEditVersion, so an unexpected stored number still ends
            // as 1 or 2. versionRead_ tells Loaded that the form held a version.
            SetRichEditVersion(static_cast<int>(r.ReadInteger()));
            versionRead_ = true;
        },
        [this](classes::TWriter& w) {
            // Writing always stores 2 and also switches the control to 2, so it matches what was
            // written.
            version_ = 2;
            w.WriteInteger(2);
        },
        true);
    filer.DefineBinaryProperty(
        "Data", [this](std::string_view bytes) { ReadData(bytes); },
        [this] {
            // Data is a 4-byte little-endian byte count followed by the RTF. For example, 300
            // bytes of RTF are written as 2C 01 00 00 and then the text.
            const std::string rtf = SaveRtf();
            const auto n = static_cast<std::uint32_t>(rtf.size());
            std::string out(4, '\0');
            for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
            return out + rtf;
        },
        !DataBound());
}

void TgkCustomRichEdit::ReadData(std::string_view bytes)
{
    // Fewer than 4 bytes cannot hold the count.
    if (bytes.size() < 4) throw rtl::EStreamError("Error reading " + Name() + ".Data: the byte count is missing");
    std::uint32_t n = 0;
    // Rebuilds the little-endian count from byte 3 down to byte 0, so the bytes 2C 01 00 00 give
    // 300.
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    // The count must fit within the bytes that follow and stay within kMaxDataBytes. Any bytes
    // after the counted ones are ignored.
    if (n > bytes.size() - 4 || n > static_cast<std::uint32_t>(kMaxDataBytes))
        throw rtl::EStreamError("Error reading " + Name() + ".Data: " + std::to_string(n) + " bytes counted, " +
                                  std::to_string(bytes.size() - 4) + " present");
    // This is set before the early return so that Loaded, seeing Data was read, leaves Lines alone
    // even when the control is bound or the data is empty.
    dataRead_ = true;
    if (DataBound() || n == 0) return;
    const bool plain = plainText_;
    // Stored Data is RTF whatever PlainText says, so the flag is off while it streams in.
    plainText_ = false;
    StreamIn(bytes.substr(4, n));
    plainText_ = plain;
}

void TgkCustomRichEdit::Loaded()
{
    TCustomRichEdit::Loaded();
    // A form that stored no RichEditVersion acts as version 1. The field is set directly, so no
    // window is rebuilt here.
    if (!versionRead_) version_ = 1;
    // Without Data the form's text is plain lines: read as RTF when it is RTF.
    if (!dataRead_ && !DataBound()) {
        const std::string text = PlainTextContent();
        // Only text that IsRtf accepts is read again; any other text stays as plain lines.
        if (rtf::IsRtf(text)) StreamIn(text);
    }
    // Both flags are cleared so the next load starts fresh.
    versionRead_ = dataRead_ = false;
    UpdateEditRect();  // the frame read with the form places the text
}

std::string TgkCustomRichEdit::SelText() { return Document().TextRange(SelStart(), SelLength()); }

TgkSelectionTypes TgkCustomRichEdit::SelectionType()
{
    TgkSelectionTypes types;
    const int length = SelLength();
    // An empty or negative length selects nothing and gives no types.
    if (length <= 0) return types;
    int objects = 0;
    // Each embedded object counts as one character of the selection, and the rest count as text.
    // For example, a 5-character selection holding one object gives 4 characters and 1 object:
    // text, multi-character and object are set, but not multi-object.
    for (const rtf::Paragraph& p : Document().SaveRange(SelStart(), length).paragraphs)
        for (const rtf::Run& r : p.runs)
            if (!r.object.empty() && rtf::KindOfItem(r.object) == rtf::ItemKind::Object) ++objects;
    const int characters = length - objects;
    if (characters > 0) types.Include(sltText);
    if (characters > 1) types.Include(sltMultiChar);
    if (objects > 0) types.Include(sltObject);
    if (objects > 1) types.Include(sltMultiObject);
    return types;
}

void TgkCustomRichEdit::DocumentChanged()
{
    // This only marks links. Turning them off is left to SetAutoURLDetect.
    if (autoURLDetect_) Document().MarkLinks(true);
}

bool TgkCustomRichEdit::MayChange(int start, int length)
{
    // A refused change beeps, and each caller then leaves the document unchanged.
    if (ChangeAllowed(start, length)) return true;
    ui::Beep();
    return false;
}

void TgkCustomRichEdit::SetSelBackground(std::optional<rtl::TColor> color)
{
    // Version 1 leaves the background alone and does not beep.
    if (ActsAsVersion1()) return;  // version 1 windows have no background
    if (!MayChange(SelStart(), SelLength())) return;
    ui::TRichCharChange change;
    // No colour removes the background; a colour is stored byte-swapped by ToRgb.
    change.background = color ? std::optional<std::uint32_t>(ToRgb(*color)) : std::nullopt;
    DoEdit();
    Document().ApplyChars(SelStart(), SelLength(), change);
}

rtl::TColor TgkCustomRichEdit::SelBackground()
{
    // Version 1 reports white, and a selection with no background set reports clWindow.
    if (ActsAsVersion1()) return rtl::clWhite;
    const std::optional<std::uint32_t> rgb = Document().CharsAt(SelStart(), SelLength()).background;
    if (!rgb) return rtl::clWindow;
    // The byte that ToRgb moved up is passed first, so 0x00FF8000 comes back as RGB(0xFF, 0x80,
    // 0x00).
    return rtl::RGB(static_cast<std::uint8_t>(*rgb >> 16), static_cast<std::uint8_t>(*rgb >> 8),
                    static_cast<std::uint8_t>(*rgb));
}

void TgkCustomRichEdit::RemoveHighlight() { SetSelBackground(std::nullopt); }

void TgkCustomRichEdit::ToggleStyle(int index)
{
    // The new state is the opposite of what SelectionHasStyle reports, and it is applied to the
    // whole selection.
    const bool on = !SelectionHasStyle(index);
    ui::TRichCharChange change;
    switch (index) {
    case 0: change.bold = on; break;
    case 1: change.italic = on; break;
    case 2: change.underline = on; break;
    case 3: change.strike = on; break;
    // An unknown index returns before MayChange, so it neither beeps nor edits.
    default: return;
    }
    if (!MayChange(SelStart(), SelLength())) return;
    DoEdit();
    Document().ApplyChars(SelStart(), SelLength(), change);
}

bool TgkCustomRichEdit::SelectionHasStyle(int index)
{
    const ui::TRichCharState s = Document().CharsAt(SelStart(), SelLength());
    // Indexes 0 to 3 match ToggleStyle's order: bold, italic, underline and strike.
    switch (index) {
    case 0: return s.bold;
    case 1: return s.italic;
    case 2: return s.underline;
    case 3: return s.strike;
    default: return false;
    }
}

ui::TRichParaChange TgkCustomRichEdit::ParagraphChange(const ParagraphSettings& s)
{
    // Alignment arrives as the dialog's localized caption and is matched against those same texts.
    // Text that matches none of them becomes centred.
    const gkshared::TgkRichEditParagraphDialogIntl& texts = gkshared::gkIntlDefault().RichEdit.ParagraphDialog;
    ui::TRichParaChange c;
    // Each mask bit from 0 to 8 allows one setting. A clear bit leaves that setting of the
    // paragraphs unchanged.
    const auto has = [&](int bit) { return (s.mask & (1u << bit)) != 0; };
    if (has(0)) {
        c.alignment = s.alignment == texts.AlignLeft      ? rtf::Alignment::Left
                      : s.alignment == texts.AlignRight   ? rtf::Alignment::Right
                      : s.alignment == texts.AlignJustify ? rtf::Alignment::Justify
                                                          : rtf::Alignment::Center;
    }
    if (has(1)) c.bullet = s.bullet;
    // offset makes a hanging indent. With startIndent 0 and offset 720, leftIndent becomes 720 and
    // firstIndent -720, so the first line starts at 0 and the others at 720.
    if (has(2)) c.firstIndent = -s.offset;
    if (has(3)) c.rightIndent = s.rightIndent;
    if (has(4)) c.leftIndent = s.startIndent + s.offset;
    if (has(5)) {
        // At most rtf::kMaxTabs stops are taken, and any further ones are dropped.
        std::vector<int> tabs(s.tabs.begin(), s.tabs.begin() + std::min<std::size_t>(s.tabs.size(), rtf::kMaxTabs));
        c.tabs = std::move(tabs);
    }
    if (has(6)) c.spaceBefore = s.spaceBefore;
    if (has(7)) c.spaceAfter = s.spaceAfter;
    if (has(8)) {
        // Rules 1 and 2 are 1.5 and double spacing, in 240ths of a line; 3 and 4 at least and
        // exactly (twips), 5 a multiple (240ths); 0 single.
        switch (s.rule) {
        // For example, rule 5 with spacing 30 gives 360, the same as rule 1.
        case 1: c.lineSpacing = 360; c.lineMultiple = true; break;
        case 2: c.lineSpacing = 480; c.lineMultiple = true; break;
        case 3: c.lineSpacing = std::abs(s.spacing); break;
        case 4: c.lineSpacing = -std::abs(s.spacing); break;
        // Rule 5 counts twentieths of a line (20 = single).
        case 5: c.lineSpacing = s.spacing * 12; c.lineMultiple = true; break;
        default: c.lineSpacing = 0; break;
        }
    }
    return c;
}

void TgkCustomRichEdit::SetParagraph(const ParagraphSettings& settings)
{
    ParagraphSettings taken = settings;
    // A version 1 paragraph has no spacing: space before, space after and line spacing go.
    if (ActsAsVersion1()) taken.mask &= ~((1u << 6) | (1u << 7) | (1u << 8));
    DoEdit();
    Document().ApplyParagraphs(SelStart(), SelLength(), ParagraphChange(taken));
}

void TgkCustomRichEdit::SetBullet(bool on)
{
    ParagraphSettings s;
    // Turning bullets on also sets the hanging indent through bits 2 and 4. Turning them off
    // touches only the bullet bit, so the indents stay.
    s.mask = on ? (1u << 1) | (1u << 2) | (1u << 4) : (1u << 1);
    s.bullet = on;
    s.offset = 720;
    // The start indent is where the first line of the paragraph at the selection start begins,
    // left plus first indent, so bulleted text keeps that line's place. Left 0 and first 0 give
    // left 720 and first -720.
    s.startIndent = Document().ParagraphFormat(SelStart()).leftIndent + Document().ParagraphFormat(SelStart()).firstIndent;
    // Turning bullets off skips SetParagraph and goes straight to the document. Its only bit is
    // not one that version 1 strips.
    if (!on) {
        DoEdit();
        Document().ApplyParagraphs(SelStart(), SelLength(), ParagraphChange(s));
        return;
    }
    SetParagraph(s);
}

bool TgkCustomRichEdit::FontDialog()
{
    const ui::TRichCharState state = Document().CharsAt(SelStart(), SelLength());
    const auto toColor = [](std::uint32_t rgb) {
        return rtl::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb));
    };
    classes::TFont font;
    font.SetName(state.fontName);
    // Half points are halved and an odd half is dropped, so 21 gives 10 points.
    if (state.halfPoints > 0) font.SetSize(state.halfPoints / 2);
    font.SetColor(toColor(state.color));
    classes::TFontStyles styles;
    if (state.bold) styles.Include(classes::fsBold);
    if (state.italic) styles.Include(classes::fsItalic);
    if (state.underline) styles.Include(classes::fsUnderline);
    if (state.strike) styles.Include(classes::fsStrikeOut);
    font.SetStyle(styles);
    if (!ui::DialogService().FontDialog(font)) return false;
    ui::TRichCharChange change;
    change.fontName = font.Name();
    // Written back doubled, so 12 points become 24 half points.
    change.halfPoints = font.Size() * 2;
    // All four styles are written for the whole selection, whatever the selection held before.
    change.bold = font.Style().Contains(classes::fsBold);
    change.italic = font.Style().Contains(classes::fsItalic);
    change.underline = font.Style().Contains(classes::fsUnderline);
    change.strike = font.Style().Contains(classes::fsStrikeOut);
    // The colour is written only when the user changed it, so a selection keeps its colours when
    // only the font or size changed.
    if (rtl::ColorToRGB(font.Color()) != toColor(state.color)) change.color = ToRgb(font.Color());
    // This check comes after the dialog, so a refused edit still shows the dialog, then beeps and
    // returns false.
    if (!MayChange(SelStart(), SelLength())) return false;
    DoEdit();
    Document().ApplyChars(SelStart(), SelLength(), change);
    Change();
    return true;
}

// ---- Searching -------------------------------------------------------------------------------

int TgkCustomRichEdit::FindTextEx(const std::string& text, int start, TgkSearchTypes options, int length)
{
    // A negative length searches to the end, passed as -1; otherwise the search stops at start
    // plus length.
    const int end = length < 0 ? -1 : start + length;
    return Document().Find(text, start, end, options.Contains(stMatchCase), options.Contains(stWholeWord));
}

void TgkCustomRichEdit::BeginSearch()
{
    // The caret becomes the wrap limit. After one wrap, matches from this point on are not taken
    // again.
    searchStart_ = Caret();
    searchWrapped_ = false;
}

bool TgkCustomRichEdit::FindNext(const std::string& text, TgkSearchTypes options)
{
    // With a match selected, the search starts one past it so the same match is not found again.
    const int from = SelLength() > 0 ? SelStart() + 1 : SelStart();
    int found = FindTextEx(text, from, options, -1);
    // After wrapping, anything at or past the start position has already been seen.
    if (searchWrapped_ && found >= searchStart_) found = -1;  // past the start once wrapped
    // Wraps only once, from 0 up to the limit; a search that began at 0 has already covered
    // everything. For example, with limit 50 and nothing found from 51 on, the range 0 to 50 is
    // searched.
    if (found < 0 && !searchWrapped_ && from > 0) {
        searchWrapped_ = true;
        found = FindTextEx(text, 0, options, searchStart_);
    }
    if (found < 0) {
        ui::MessageDlg(gkshared::gkIntlDefault().UserMessages.LocateNoMoreMatches, ui::mtInformation, {ui::mbOK});
        // Resets the search so the next one starts over from the caret.
        BeginSearch();
        return false;
    }
    // The selection length counts UTF-16 units, hence CharCount rather than the byte size.
    SetSel(found, CharCount(text));
    return true;
}

int TgkCustomRichEdit::Replace(const std::string& text, const std::string& replacement, TgkSearchTypes options, bool all)
{
    int replaced = 0;
    const bool matchCase = options.Contains(stMatchCase);
    for (;;) {
        const std::string selected = SelText();
        // Only a selection equal to the search text is replaced, ignoring case unless stMatchCase
        // is set. Whole-word is not checked against the selection itself.
        if (SelLength() > 0 && (matchCase ? selected == text : rtl::AnsiSameText(selected, text)) &&
            MayChange(SelStart(), SelLength())) {
            DoEdit();
            const int end = Document().ReplaceText(SelStart(), SelLength(), replacement);
            // The wrap limit moves with the text before it.
            if (searchWrapped_) searchStart_ += CharCount(replacement) - SelLength();
            // The caret goes after the replacement, so the next FindNext starts beyond it.
            SetSel(end, 0);
            ++replaced;
            Change();
        }
        // Replace-all loops until FindNext finds nothing, and FindNext then shows its message. A
        // single replace stops after moving to the next match.
        if (!FindNext(text, options) || !all) break;
    }
    return replaced;
}

bool TgkCustomRichEdit::FindReplace(const std::string& text, const std::string& replacement, TgkSearchTypes options)
{
    // Searches from the caret to the end only, with no wrapping and no wrap limit.
    const int found = FindTextEx(text, Caret(), options, -1);
    if (found < 0) return false;
    // A refused change still counts as found, so true comes back with nothing replaced.
    if (!MayChange(found, CharCount(text))) return true;
    DoEdit();
    SetSel(Document().ReplaceText(found, CharCount(text), replacement), 0);
    Change();
    return true;
}

void TgkCustomRichEdit::OpenSearchDialog(ui::TFindDialog& dialog)
{
    const std::string selected = SelText();
    // A selection that contains a line break never prefills the dialog; lastSearch_ does instead.
    const bool oneLine = selected.find_first_of("\r\n") == std::string::npos;
    dialog.SetFindText(!selected.empty() && oneLine ? selected : lastSearch_);
    BeginSearch();
    // Only the first dialog to open saves the original HideSelection, so opening the other one
    // does not overwrite it with false.
    if (!savedHideSelection_) savedHideSelection_ = HideSelection();
    SetHideSelection(false);
    dialog.Execute();
}

void TgkCustomRichEdit::FindDialog() { OpenSearchDialog(*finder_); }

void TgkCustomRichEdit::ReplaceDialog() { OpenSearchDialog(*replacer_); }

// ---- Edit rectangle and switches ------------------------------------------------------------

void TgkCustomRichEdit::SetEditWidth(TgkRichEditWidth width)
{
    editWidth_ = width;
    UpdateEditRect();
}

bool TgkCustomRichEdit::PrinterSizeEditing() const
{
    // Printer-size editing needs a printer; with none installed, the window width decides.
    return editWidth_ == rewPrinterSize && !ui::Printer().Printers().empty();
}

ui::TRect TgkCustomRichEdit::EditRect() const
{
    if (PrinterSizeEditing()) {
        const ui::TPrinterMetrics m = ui::Printer().Metrics();
        // Margins are in MeasurementUnits, and centimetres are turned into inches by dividing by
        // 2.54.
        const double inchesPer = units_ == muCentimeters ? 1 / 2.54 : 1.0;
        const int screen = ui::ScreenPixelsPerInch();
        const double pageInches = m.pixelsPerInchX > 0 ? static_cast<double>(m.physicalSize.X) / m.pixelsPerInchX : 0;
        const double textInches = pageInches - (printMargins_->Left() + printMargins_->Right()) * inchesPer;
        // The page height is scaled to screen pixels. A printer that reports no vertical
        // resolution leaves the control's own height.
        const int bottom = m.pixelsPerInchY > 0 ? m.pageSize.Y * screen / m.pixelsPerInchY : Height();
        // For example, a page 5100 printer pixels wide at 600 per inch is 8.5 inches. One-inch
        // margins leave 6.5 inches, which is 624 pixels at 96 per inch, so with GutterWidth 3 the
        // rectangle runs from 13 to 631.
        return {gutterWidth_ + 10, 0, static_cast<int>(textInches * screen) + gutterWidth_ + 4, bottom};
    }
    // The other cases start from the client width less 2 and the full height, then adjust for
    // where the control sits: in a data inspector, in a grid, without a frame, or with a frame.
    ui::TRect r{0, 0, ClientWidth() - 2, Height()};
    const bool borderless = BorderStyle() == ui::bsNone;
    if (borderless && gkshared::gkIsInDataInspector(this)) {
        r.Left = gutterWidth_ - 2;
    } else if (borderless && gkshared::gkIsInGrid(this)) {
        r.Top = 1;
        r.Left = gutterWidth_ - 1;
    } else if (!frame_.IsFrameEnabled()) {
        r.Top = 2;
        r.Left = gutterWidth_ - 2;
        r.Bottom -= 2;
    } else {
        frame_.GetEditRectMargins(r);
        r.Left += gutterWidth_ - 2;
        r.Bottom -= 2;
        // A transparent window gives the text one more pixel at the top.
        if (gkIsWindowTransparent(*this)) --r.Top;
    }
    return r;
}

void TgkCustomRichEdit::UpdateEditRect()
{
    // With no window system there is no document to place yet, so nothing changes.
    if (ui::WindowSystem() == nullptr) return;  // no document to place yet
    const ui::TRect r = EditRect();
    // The window keeps the frame's ring around its text area: the margins count from inside it.
    const int ring = FrameRingWidth();
    if (PrinterSizeEditing()) {
        // The page's width, not the window's, decides where lines break.
        Document().SetMargins(r.Left - ring, r.Top - ring, 0, 0);
        SetWrapWidth(r.Right - ring);
        return;
    }
    // A wrap width of 0 lets the window's own width break the lines again.
    SetWrapWidth(0);
    // Each margin is the distance between the rectangle and the control's edge, less the frame
    // ring on that side.
    Document().SetMargins(r.Left - ring, r.Top - ring, ClientWidth() - r.Right - ring, Height() - r.Bottom - ring);
}

void TgkCustomRichEdit::FrameChanged()
{
    UpdateEditRect();
    Changed();
    Invalidate();
}

// The ring is 2 pixels with a frame and 0 without one; the margins in UpdateEditRect count from
// inside it.
int TgkCustomRichEdit::FrameRingWidth() const { return frame_.IsFrameEnabled() ? 2 : 0; }

bool TgkCustomRichEdit::PaintsOver() const { return frame_.IsFrameEnabled(); }

void TgkCustomRichEdit::PaintOver(ui::TCanvas& canvas)
{
    // With MouseEnterSameAsFocus set, the frame also looks focused while the mouse is over the
    // control.
    gkPaintNonClientFrame(frame_, Focused() || (frame_.MouseEnterSameAsFocus && mouseOver_), false, canvas);
}

void TgkCustomRichEdit::Dispatch(ui::TMessage& message)
{
    TCustomRichEdit::Dispatch(message);
    // Shown inside a parent that has no room yet, the control has its parent lay it out
    // again, unless switch 2 says not to.
    if (message.Msg == ui::CM_SHOWINGCHANGED && Showing() && !Switch(2)) {
        const ui::TWinControl* parent = Parent();
        if (parent != nullptr && parent->Visible() && (parent->Width() == 0 || parent->Height() == 0)) RequestAlign();
    }
    if (message.Msg != ui::CM_MOUSEENTER && message.Msg != ui::CM_MOUSELEAVE) return;
    // mouseOver_ follows only the enter and leave messages; every other message has already
    // returned.
    mouseOver_ = message.Msg == ui::CM_MOUSEENTER;
    // Only the unfocused look follows the mouse.
    if (frame_.IsFrameEnabled() && !Focused() && frame_.MouseEnterSameAsFocus) Invalidate();
}

void TgkCustomRichEdit::SetPrintPageSize(int code)
{
    // The code is always kept, but the printer's paper changes only while printer-size editing is
    // on.
    printPageSize_ = code;
    if (!PrinterSizeEditing()) return;
    ui::Printer().SetPaperSize(code);
    UpdateEditRect();
}

void TgkCustomRichEdit::SetGutterWidth(int w)
{
    gutterWidth_ = w;
    UpdateEditRect();
}

bool TgkCustomRichEdit::WantsKey(ui::TKey key) const
{
    // Return goes to the control when WantReturns is set; otherwise the base class decides.
    return (key == ui::VK_RETURN && wantReturns_) || TCustomRichEdit::WantsKey(key);
}

void TgkCustomRichEdit::Resize()
{
    // In printer size the page fixes the rectangle, so resizing leaves it as it is.
    if (!PrinterSizeEditing()) UpdateEditRect();
    TCustomRichEdit::Resize();
}

void TgkCustomRichEdit::ShowNonFocusColor(bool show)
{
    // A paint copy never swaps colours.
    if (ControlState().Contains(csPaintCopy)) return;
    if (!show) {
        // clNone in savedColor_ means no colour was swapped, so there is nothing to restore.
        if (savedColor_ == rtl::clNone) return;
        const rtl::TColor kept = savedColor_;
        savedColor_ = rtl::clNone;
        SetColor(kept);
        return;
    }
    // A transparent control shows its parent, not a colour of its own.
    if (!frame_.IsFrameEnabled() || frame_.Transparent() || frame_.NonFocusColor == rtl::clNone ||
        savedColor_ != rtl::clNone)
        return;
    // The control's own colour is saved only once. A second call while swapped does nothing, so
    // the saved colour is never the non-focus colour.
    savedColor_ = Color();
    SetColor(frame_.NonFocusColor);
}

void TgkCustomRichEdit::CreatePeers()
{
    TCustomRichEdit::CreatePeers();
    // A new window that is not focused starts in the non-focus colour.
    if (HandleAllocated() && !Focused()) ShowNonFocusColor(true);
}

void TgkCustomRichEdit::DoEnter()
{
    // The control's own colour comes back before the base class handles entering.
    ShowNonFocusColor(false);
    // A transparent window is opaque while it has the focus; the text moves with that.
    if (frame_.Transparent() && frame_.IsFrameEnabled() && !gkshared::gkIsDesigning(this)) frame_.CreateTransparent = false;
    UpdateEditRect();
    if (frame_.IsFrameEnabled()) Invalidate();  // the focused frame
    TCustomRichEdit::DoEnter();
}

void TgkCustomRichEdit::DoExit()
{
    // The base class handles leaving first, and only then do the non-focus colour and transparency
    // come back.
    TCustomRichEdit::DoExit();
    ShowNonFocusColor(true);
    if (frame_.Transparent() && frame_.IsFrameEnabled() && !gkshared::gkIsDesigning(this)) frame_.CreateTransparent = true;
    UpdateEditRect();
    if (frame_.IsFrameEnabled()) Invalidate();  // the unfocused frame
}

void TgkCustomRichEdit::SetParent(ui::TWinControl* parent)
{
    TCustomRichEdit::SetParent(parent);
    UpdateEditRect();  // a grid places the text otherwise
}

bool TgkCustomRichEdit::Switch(int index) const
{
    // An index out of range reads as off.
    if (index < 0 || static_cast<std::size_t>(index) >= switches_.size()) return false;
    const db::TVariant& v = switches_[static_cast<std::size_t>(index)];
    // Only a Boolean holding true turns a switch on. Any other type, such as an integer 1, leaves
    // it off.
    return v.Type() == db::TVarType::Boolean && v.AsBoolean();
}

// ---- Links -----------------------------------------------------------------------------------

void TgkCustomRichEdit::SetAutoURLDetect(bool on)
{
    // Setting the current state again does nothing.
    if (on == autoURLDetect_) return;
    autoURLDetect_ = on;
    // Turning detection off also unmarks the links the document holds.
    Document().MarkLinks(on);
}

std::string TgkCustomRichEdit::LinkAt(int position)
{
    ui::IRichDocument& doc = Document();
    // A hyperlink's result goes where its field says, not to what it shows.
    if (const std::optional<std::string> target = ui::rtf::FieldHyperlink(doc.FieldAt(position));
        target && !target->empty())
        return *target;
    // Otherwise web addresses are looked up in the text of the paragraph that holds the position,
    // using the position's offset within that paragraph.
    const int paragraph = doc.ParagraphAt(position);
    const int offset = position - doc.ParagraphStart(paragraph);
    for (const ui::TWebAddressRange& r : ui::FindWebAddresses(doc.Paragraph(paragraph)))
        if (offset >= r.start && offset < r.start + r.length) return r.address;
    // An empty result means there is no link at the position.
    return {};
}

bool TgkCustomRichEdit::ClickLink(int position)
{
    // Links open only while AutoURLDetect is on.
    if (!autoURLDetect_) return false;
    const std::string address = LinkAt(position);
    if (address.empty()) return false;
    bool openDefault = true;
    // OnURLOpen may clear openDefault to handle the address itself. Nothing else then opens it,
    // and false comes back.
    DoURLOpen(address, openDefault);
    if (!openDefault) return false;
    const std::optional<std::string> target = ui::LinkTarget(address);
    // An address that LinkTarget cannot turn into a target is not opened.
    if (!target) return false;
    const TOpener& opener = Opener();
    // A process-wide opener takes precedence; without one, the desktop opens the target.
    return opener ? opener(*target) : rtl::OpenWithDesktop(*target);
}

TgkCustomRichEdit::TOpener TgkCustomRichEdit::SetURLOpener(TOpener opener)
{
    // The previous opener is handed back so a caller can restore it later. Passing an empty opener
    // sends links to the desktop again.
    TOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

void TgkCustomRichEdit::DoURLOpen(const std::string& url, bool& openDefault) { OnURLOpen(this, url, openDefault); }

// ---- Clipboard -------------------------------------------------------------------------------

void TgkCustomRichEdit::CopyToClipboard()
{
    // With nothing selected, the clipboard is left as it was.
    if (SelLength() <= 0) return;
    ui::TClipboard& clipboard = ui::Clipboard();
    clipboard.Open();
    // The clipboard is closed when the method leaves, even if SetData throws.
    rtl::TScopeExit close([&] { clipboard.Close(); });
    // RTF and plain text go into the same clipboard session, so a reader can take whichever format
    // it understands.
    clipboard.SetData(RtfFormat(), SelectionRtf());
    clipboard.SetAsText(SelText());
    NoteCopied(SelText());
}

void TgkCustomRichEdit::CutToClipboard()
{
    // The change is checked before copying, so a refused cut copies nothing.
    if (GetReadOnly() || SelLength() <= 0 || !MayChange(SelStart(), SelLength())) return;
    CopyToClipboard();
    DoEdit();
    // The caret stays where the cut text began.
    SetSel(Document().ReplaceText(SelStart(), SelLength(), ""), 0);
    Change();
}

bool TgkCustomRichEdit::CanPaste()
{
    ui::TClipboard& clipboard = ui::Clipboard();
    // Either format counts; these are the two that PasteFromClipboard accepts.
    return clipboard.HasFormat(RtfFormat()) || clipboard.HasFormat(ui::CF_TEXT);
}

void TgkCustomRichEdit::PasteFromClipboard()
{
    // A read-only control or a refused change pastes nothing.
    if (GetReadOnly() || !MayChange(SelStart(), SelLength())) return;
    ui::TClipboard& clipboard = ui::Clipboard();
    // RTF first, then text; HTML never (a page's markup is not this control's format).
    std::optional<std::string> data = clipboard.GetData(RtfFormat());
    if (!data || !rtf::IsRtf(*data)) {
        if (!clipboard.HasFormat(ui::CF_TEXT)) return;
        // Plain text is wrapped as RTF so both kinds go through one StreamIn path.
        data = rtf::WriteRtf(rtf::PlainTextDocument(clipboard.AsText()));
    }
    DoEdit();
    const bool plain = plainText_;
    // Clipboard data is always RTF at this point, even in a plain-text control.
    plainText_ = false;
    const int start = SelStart();
    StreamIn(*data, true);
    plainText_ = plain;
    // What lies beyond MaxLength is taken off the pasted text's end (never off what was there).
    if (const int over = MaxLength() > 0 ? Document().Length() - MaxLength() : 0; over > 0) {
        // SelStart is now the end of the pasted text. For example, with MaxLength 100 and 105
        // after pasting 3 characters, over is 5, but only the 3 pasted can go, so 102 remain.
        const int end = SelStart();
        const int cut = std::min(over, end - start);
        if (cut > 0) SetSel(Document().ReplaceText(end - cut, cut, ""), 0);
        ui::Beep();
    }
    Change();
}

// ---- Context menu ----------------------------------------------------------------------------

std::vector<TgkRichEditMenuItem> TgkCustomRichEdit::PopupItems()
{
    const gkshared::TgkRichEditPopupMenuLabelsIntl& l = gkshared::gkIntlDefault().RichEdit.PopupMenuLabels;
    const bool readOnly = GetReadOnly();
    const bool selection = SelLength() > 0;
    struct Entry {
        std::optional<TgkRichEditPopupOption> option;
        std::string caption;
    };
    // The order here is the menu's order: CreatePopupMenu builds its items from it and
    // UpdatePopupMenu matches them by index. The "-" entries are separators.
    const Entry entries[] = {
        {rpoPopupEdit, readOnly ? l.ViewCaption : l.EditCaption}, {std::nullopt, "-"},
        {rpoPopupCut, l.CutCaption}, {rpoPopupCopy, l.CopyCaption}, {rpoPopupPaste, l.PasteCaption}, {std::nullopt, "-"},
        {rpoPopupBold, l.BoldCaption}, {rpoPopupItalic, l.ItalicCaption}, {rpoPopupUnderline, l.UnderlineCaption},
        {std::nullopt, "-"},
        {rpoPopupFont, l.FontCaption}, {rpoPopupBullet, l.BulletStyleCaption}, {rpoPopupParagraph, l.ParagraphCaption},
        {rpoPopupTabs, l.TabsCaption}, {std::nullopt, "-"},
        {rpoPopupFind, l.FindCaption}, {rpoPopupReplace, l.ReplaceCaption}, {std::nullopt, "-"},
        {rpoPopupInsertObject, l.InsertObjectCaption}, {rpoPopupMSWordSpellCheck, l.SpellCheckCaption},
    };
    // A read-only control keeps only these items, so formatting and replacing are hidden.
    static const TgkRichEditPopupOptions kReadOnlyKept{rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFind};
    std::vector<TgkRichEditMenuItem> items;
    for (const Entry& e : entries) {
        // Separators start hidden, and the pass below shows the ones that are needed.
        TgkRichEditMenuItem item{e.option, false, true, false, e.caption};
        if (e.option) {
            const TgkRichEditPopupOption o = *e.option;
            item.visible = popupOptions_.Contains(o) && (!readOnly || kReadOnlyKept.Contains(o));
            // Embedded objects cannot be inserted here, nor is there a spelling checker.
            if (o == rpoPopupInsertObject || o == rpoPopupMSWordSpellCheck) item.visible = false;
            if (o == rpoPopupCut) item.enabled = selection && !readOnly;
            if (o == rpoPopupCopy) item.enabled = selection;
            // CanPaste reads the clipboard each time the menu is updated.
            if (o == rpoPopupPaste) item.enabled = !readOnly && CanPaste();
            if (o >= rpoPopupBold && o <= rpoPopupUnderline) item.checked = SelectionHasStyle(static_cast<int>(o) - rpoPopupBold);
            if (o == rpoPopupBullet) item.checked = Document().ParagraphFormat(SelStart()).bullet;
        }
        items.push_back(std::move(item));
    }
    // A separator shows between two shown items, once.
    bool itemBefore = false;
    TgkRichEditMenuItem* separator = nullptr;
    // Only the first separator after a shown item is held pending, and it shows once another shown
    // item follows. For example, with Edit shown, Cut to Paste hidden and Bold shown, the
    // separator after Edit shows and the one after Paste stays hidden.
    for (TgkRichEditMenuItem& item : items) {
        if (!item.option) {
            if (itemBefore && separator == nullptr) separator = &item;
            continue;
        }
        if (!item.visible) continue;
        if (separator != nullptr) separator->visible = true;
        separator = nullptr;
        itemBefore = true;
    }
    return items;
}

// ---- Measurement -----------------------------------------------------------------------------

std::string TgkCustomRichEdit::MeasurementText(int twips, TgkMeasurementUnits units)
{
    // 1440 twips make an inch. For example, 1000 twips are 0.694 inches, shown as 0.69''; in
    // centimetres that is 1.764, shown as 1.76 cm.
    double value = twips / 1440.0;
    if (units == muCentimeters) value *= 2.54;
    value = std::round(value * 100) / 100;
    return rtl::FloatToStr(value) + (units == muInches ? "''" : " cm");
}

int TgkCustomRichEdit::MeasurementTwips(const std::string& text, TgkMeasurementUnits units)
{
    std::string number = text;
    // Trailing spaces, apostrophes and the letters c, m, C and M are removed, which strips either
    // suffix.
    gkshared::gkStripTrailing(number, " 'CMcm");
    double value = rtl::StrToFloat(number) * 1440;
    if (units == muCentimeters) value /= 2.54;
    // The value is truncated, not rounded: "1.76 cm" gives 997.8 and so 997, while "0.5''" gives
    // 720.
    return static_cast<int>(std::trunc(value));
}

}  // namespace editctrls

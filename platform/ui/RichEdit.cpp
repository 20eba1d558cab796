// The layer's rich-text edit: its document and selection.

#include "platform/ui/RichEdit.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Clipbrd.h"

namespace ui {

namespace {

// Bytes and document characters of the character starting `text[i]`: a CR LF, CR or LF is one
// paragraph end, a character beyond the basic plane counts two (as the documents count).
std::pair<std::size_t, int> NextChar(std::string_view text, std::size_t i)
{
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return {2, 1};
    const std::size_t bytes = rtl::Utf8CharLen(text, i);
    return {bytes, static_cast<int>(rtl::Utf16Length(text.substr(i, bytes)))};
}

// Sums document characters: "a\r\nb" counts 3 and a character beyond the basic plane counts 2.
int CharCount(std::string_view text)
{
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [bytes, chars] = NextChar(text, i);
        i += bytes;
        count += chars;
    }
    return count;
}

// Lets clipboard text be compared with copied text whether its paragraphs end in CR LF or LF.
std::string WithoutCR(std::string text)
{
    std::erase(text, '\r');
    return text;
}

rtf::Alignment ParagraphAlignment(TAlignment a)
{
    // Any value other than right or centre aligns left.
    return a == taRightJustify ? rtf::Alignment::Right : a == taCenter ? rtf::Alignment::Center : rtf::Alignment::Left;
}

}  // namespace

GW_IMPLEMENT_CLASS(TCustomRichEdit, TWinControl)
{
    using C = TCustomRichEdit;
    // Color is stored only while it is not taken from the parent.
    p.Color("Color", &C::Color, &C::SetColor, rtl::clWindow).Stored([](const C& c) { return !c.ParentColor(); });
    p.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
    p.Enumeration("Alignment", AlignmentInfo(), &C::Alignment, &C::SetAlignment, taLeftJustify);
    p.Boolean("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, false);
    p.Enumeration("BorderStyle", BorderStyleInfo(), &C::BorderStyle, &C::SetBorderStyle, bsSingle);
    p.Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0);
    p.Boolean("HideSelection", &C::HideSelection, &C::SetHideSelection, true);
    p.Boolean("HideScrollBars", &C::HideScrollBars, &C::SetHideScrollBars, true);
    p.Integer("MaxLength", &C::MaxLength, &C::SetMaxLength, 0);
    p.Enumeration("ScrollBars", ScrollStyleInfo(), &C::ScrollBars, &C::SetScrollBars, ssNone);
    p.Boolean("WantTabs", &C::WantTabs, &C::SetWantTabs, false);
    p.Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, true);
    p.Event("OnChange", &C::OnChange);
    p.Event("OnResizeRequest", &C::OnResizeRequest);
    p.Event("OnSelectionChange", &C::OnSelectionChange);
    p.Event("OnProtectChange", &C::OnProtectChange);
    p.Event("OnSaveClipboard", &C::OnSaveClipboard);
}

TCustomRichEdit::TCustomRichEdit(classes::TComponent* owner) : TWinControl(owner)
{
    SetColor(rtl::clWindow);
    SetTabStop(true);
}

TCustomRichEdit::~TCustomRichEdit() = default;

IRichDocument& TCustomRichEdit::Document()
{
    // Made on first call; throws when there is no window system or it makes no document, and
    // starts as one empty plain paragraph so Length and the rest work at once.
    if (!document_) {
        IWindowSystem* ws = WindowSystem();
        document_ = ws != nullptr ? ws->CreateRichDocument() : nullptr;
        if (!document_) throw rtl::Exception("Rich text needs a window system");
        document_->Load(rtf::PlainTextDocument(""));
    }
    return *document_;
}

void TCustomRichEdit::SetSel(int start, int length)
{
    const int size = Document().Length();
    // Both ends stay inside the text: with Length 10, SetSel(8, 5) gives start 8, length 2 and
    // SetSel(-3, 4) gives start 0, length 4.
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    // The serial bump tells the window to apply this selection once.
    ++selSerial_;
    Changed();
}

int RichDropEffect(bool ctrl, int allowed)
{
    const int wanted = ctrl ? deCopy : deMove;
    // Ctrl false with only deCopy allowed gives 1 & 2 == 0, so deNone.
    return (allowed & wanted) != 0 ? wanted : deNone;
}

void TCustomRichEdit::SetSelectionByUser(int start, int length)
{
    // Clamped like SetSel, but the serial is not bumped and Changed is not called, since the
    // window already shows this selection.
    const int size = Document().Length();
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    OnSelectionChange(this);
}

void TCustomRichEdit::SetReadOnly(bool v)
{
    // Setters here return early on an equal value so Changed runs only on a real change.
    if (v == readOnly_) return;
    readOnly_ = v;
    Changed();
}

void TCustomRichEdit::SetWordWrap(bool v)
{
    if (v == wordWrap_) return;
    wordWrap_ = v;
    Changed();
}

void TCustomRichEdit::SetHideSelection(bool v)
{
    if (v == hideSelection_) return;
    hideSelection_ = v;
    Changed();
}

void TCustomRichEdit::SetWrapWidth(int pixels)
{
    pixels = std::max(pixels, 0);
    if (pixels == wrapWidth_) return;
    wrapWidth_ = pixels;
    Changed();
}

void TCustomRichEdit::Change()
{
    // Set before OnChange so the handler already sees Modified() true.
    modified_ = true;
    OnChange(this);
}

bool TCustomRichEdit::ChangeAllowed(int start, int length)
{
    if (!Document().Protected(start, length)) return true;
    bool allow = false;
    // EndPos is never before StartPos: start 5, length -2 reports 5 to 5; allow starts false, so
    // without a handler the change is refused.
    OnProtectChange(this, start, start + std::max(length, 0), allow);
    return allow;
}

void TCustomRichEdit::TextReplaced()
{
    // Start and length both drop to 0 with a serial bump so the window puts the caret at the
    // start.
    selStart_ = selLength_ = 0;
    ++selSerial_;
    Changed();
}

// ---- The window ------------------------------------------------------------------------------

void TCustomRichEdit::SetScrollBars(TScrollStyle s)
{
    if (s == scrollBars_) return;
    scrollBars_ = s;
    Changed();
}

void TCustomRichEdit::SetHideScrollBars(bool v)
{
    if (v == hideScrollBars_) return;
    hideScrollBars_ = v;
    Changed();
}

void TCustomRichEdit::SetBorderStyle(TFormBorderStyle s)
{
    // Any style other than bsNone becomes bsSingle.
    s = s == bsNone ? bsNone : bsSingle;
    if (s == borderStyle_) return;
    borderStyle_ = s;
    Changed();
}

void TCustomRichEdit::SetBorderWidth(int w)
{
    w = std::max(w, 0);
    if (w == borderWidth_) return;
    borderWidth_ = w;
    Changed();
}

void TCustomRichEdit::SetWantTabs(bool v)
{
    if (v == wantTabs_) return;
    wantTabs_ = v;
    Changed();
}

bool TCustomRichEdit::WantsKey(TKey key) const { return key == VK_TAB ? wantTabs_ : TWinControl::WantsKey(key); }

void TCustomRichEdit::DoEnter()
{
    TWinControl::DoEnter();
    // Runs after the base DoEnter so the whole text is selected once the control has been entered.
    if (autoSelect_) SetSel(0, Document().Length());
}

void TCustomRichEdit::SetAlignment(TAlignment a)
{
    if (a == alignment_) return;
    alignment_ = a;
    IRichDocument& doc = Document();
    TRichParaChange change;
    change.alignment = ParagraphAlignment(a);
    // Realigns every paragraph currently in the document, creating it if needed.
    doc.ApplyParagraphs(0, doc.Length(), change);
    Changed();
}

rtf::Document TCustomRichEdit::PlainTextModel(std::string_view text) const
{
    rtf::Document model = rtf::PlainTextDocument(text);
    for (rtf::Paragraph& paragraph : model.paragraphs) paragraph.format.alignment = ParagraphAlignment(alignment_);
    return model;
}

void TCustomRichEdit::SetMaxLength(int n)
{
    n = std::max(n, 0);
    if (n == maxLength_) return;
    maxLength_ = n;
    Changed();
}

std::string TCustomRichEdit::FitInsertion(std::string_view text, int replaced)
{
    if (maxLength_ <= 0) return std::string(text);
    const int length = Document().Length();
    // room is what may remain after the replaced characters go: MaxLength 10, Length 8, replaced 2
    // gives room 4, so "abcdef" yields "abcd".
    int room = maxLength_ - (length - std::clamp(replaced, 0, length));
    std::size_t end = 0;
    while (end < text.size()) {
        const auto [bytes, chars] = NextChar(text, end);
        // Stops before a character that no longer fits, so a two-count character never gets half
        // in; with negative room nothing is taken.
        if (chars > room) break;
        end += bytes;
        room -= chars;
    }
    return std::string(text.substr(0, end));
}

void TCustomRichEdit::NoteCopied(const std::string& text)
{
    // Nothing to ask about later once an empty text was copied.
    if (text.empty())
        copied_.reset();
    else
        copied_ = text;
}

void TCustomRichEdit::DestroyPeers()
{
    if (HandleAllocated() && copied_) {
        // The clipboard took the text when it was copied; the question left is whether it
        // may stay once the window that copied it is gone.
        const std::string copied = *std::exchange(copied_, std::nullopt);
        try {
            TClipboard& clipboard = Clipboard();
            if (clipboard.HasFormat(CF_TEXT) && WithoutCR(clipboard.AsText()) == WithoutCR(copied)) {
                bool keep = true;
                // NumObjects is always 0 here; keep starts true, so the clipboard is emptied only
                // when the handler sets it false.
                OnSaveClipboard(this, 0, CharCount(copied), keep);
                if (!keep) clipboard.Clear();
            }
        } catch (...) {
            // Windows go while their parents are destroyed: nothing may leave from here.
            rtl::LogCurrentException("TCustomRichEdit OnSaveClipboard");
        }
    }
    // Runs whether or not the clipboard question was asked or threw.
    TWinControl::DestroyPeers();
}

void TCustomRichEdit::RequestSize(const TRect& rect) { OnResizeRequest(this, rect); }

}  // namespace ui

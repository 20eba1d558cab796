// The window side of TTextMemo: the message handling with its change receivers, the window's
// coming and going, the default popup menu, style ranges and the case-folded text cache.

#include "editor/TextMemo.h"

#include "editor/MemoMessages.h"

#include "platform/rtl/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"

#include <algorithm>

namespace editor {

namespace {

// The window's fonts: the control's font for the plain styles, AltFont (at the control
// font's size) with the alternative font bit, each with the bold, italic and underline bits
// of the style.
class TControlStyleMeasure : public IStyleMeasure {
public:
    // Keeps references, not copies: the control's Font and altFont_ must outlive this measure,
    // which CreateWnd makes and DestroyWnd releases.
    TControlStyleMeasure(const classes::TFont& font, const classes::TFont& altFont) : font_(font), altFont_(altFont) {}

    // Each call rebuilds the one work_ font. It starts from the chosen face's own style and adds
    // the bold, italic and underline bits. Any other bit of `style` leaves the font as it is.
    ui::IFontMeasure& FontOfStyle(std::uint8_t style) override
    {
        work_.Assign((style & fsAltFont) ? altFont_ : font_);
        work_.SetSize(font_.Size());  // AltFont gives the face; every run has the line's height
        classes::TFontStyles s = work_.Style();
        if (style & fsBold) s.Include(classes::fsBold);
        if (style & fsItalic) s.Include(classes::fsItalic);
        if (style & fsUnderline) s.Include(classes::fsUnderline);
        work_.SetStyle(s);
        return ui::MeasureFont(work_);
    }

private:
    const classes::TFont& font_;
    const classes::TFont& altFont_;
    // The single font reused by every FontOfStyle call.
    classes::TFont work_;
};

// "-" entries are separators. OnPopupMenu and OnPopupItem address the items by these positions (0,
// 1, 3, 4, 5, 7), so reordering the captions means changing both.
const char* const kPopupCaptions[] = {"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "-", "&Select all"};

}  // namespace

// ---- Messages -----------------------------------------------------------------------------

void TTextMemo::AddReceiver(ITextMemoReceiver* receiver)
{
    // A null pointer or a receiver already listed is ignored, so each receiver sees each message
    // once.
    if (receiver && std::find(receivers_.begin(), receivers_.end(), receiver) == receivers_.end())
        receivers_.push_back(receiver);
}

// The entry is nulled, not erased, so it can run from inside a receiver's TextMemoMessage without
// shifting the indices Dispatch is walking.
void TTextMemo::RemoveReceiver(ITextMemoReceiver* receiver) noexcept
{
    for (ITextMemoReceiver*& r : receivers_)
        if (r == receiver) r = nullptr;
}

// The copy to lastMessage_ comes first so receivers can read LastMessage. Receivers get `m` by
// reference, so a change they make reaches messages_->Handle.
void TTextMemo::Dispatch(ui::TMessage& m)
{
    lastMessage_ = m;
    bool emptied = false;
    // Indexing and re-reading size() let a receiver be appended during the loop; it also sees the
    // current message.
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        if (receivers_[i] == nullptr) {
            emptied = true;
            continue;
        }
        receivers_[i]->TextMemoMessage(*this, m);
    }
    // Packing waits until the loop is done so no index moves while receivers run.
    if (emptied) std::erase(receivers_, nullptr);

    messages_->Handle(m);
}

bool TTextMemo::WantsKey(ui::TKey key) const
{
    // Every key stays in the editor (Enter breaks a paragraph), but Tab only as the answer
    // says: without WantTabs it moves the focus on.
    if (key == ui::VK_TAB) return (const_cast<TTextMemo*>(this)->Perform(ui::WM_GETDLGCODE) & ui::DLGC_WANTTAB) != 0;
    return ui::TCustomControl::WantsKey(key);
}

void TTextMemo::HandleSetFocus()
{
    // A display-only editor gets no caret. The caret's size is taken from CaretWidthNow and
    // lineHeight_ as they stand now.
    if (!displayOnly_) {
        ui::CreateCaret(this, CaretWidthNow(), lineHeight_);
        caretCreated_ = true;
        UpdateCaret();
        ui::SetCaretPos(CaretX(), caretY_);
        ui::ShowCaret(this);
    }
    // The selection's look depends on focus only with hideSelection_, so only then is it
    // repainted, and not while an update is open.
    if (hideSelection_ && selLength_ != 0 && updateCount_ == 0) InvalidateSelection();
}

void TTextMemo::HandleKillFocus()
{
    // The caret is destroyed only if this control owns it; another control may already hold it.
    // caretCreated_ is cleared either way.
    if (!displayOnly_ && ui::Caret().Owner == this) ui::DestroyCaret();
    caretCreated_ = false;
    if (hideSelection_ && selLength_ != 0) InvalidateSelection();
}

void TTextMemo::Change()
{
    // Only performed when receivers are attached, so without them a change costs just the OnChange
    // event.
    if (!receivers_.empty()) Perform(ui::CM_TEXTCHANGED, 0, 0);
    OnChange(this);
}

// ---- The window ---------------------------------------------------------------------------

void TTextMemo::CreatePeers()
{
    ui::TCustomControl::CreatePeers();
    // The peerMeasure_ test keeps a second CreatePeers from attaching the window twice.
    if (HandleAllocated() && !peerMeasure_) CreateWnd();
}

void TTextMemo::DestroyPeers()
{
    // The window is detached before the inherited peers go.
    if (peerMeasure_) DestroyWnd();
    ui::TCustomControl::DestroyPeers();
}

void TTextMemo::CreateWnd()
{
    // The measure must exist before AttachWindow, which holds it by reference.
    peerMeasure_ = std::make_unique<TControlStyleMeasure>(*Font(), altFont_);
    // Positions remembered in pixels under an earlier window are dropped.
    virtualBlanks_ = 0;
    rememberedX_ = -1;
    AttachWindow(*peerMeasure_, ui::TControl::ClientWidth(), ui::TControl::ClientHeight(), ui::PostQueue());
    // The font change runs after attaching, so it measures with the new window.
    try {
        Perform(ui::CM_FONTCHANGED);
    } catch (...) {
        // A control always gets its window; the metrics stay as they were.
        rtl::LogCurrentException("TTextMemo::CreateWnd font change");
    }
}

void TTextMemo::DestroyWnd()
{
    if (ui::Caret().Owner == this) ui::DestroyCaret();
    caretCreated_ = false;
    // DetachWindow must come before the reset: the editor holds a reference to *peerMeasure_ until
    // it is detached.
    DetachWindow();
    peerMeasure_.reset();
}

// ---- Popup menu ---------------------------------------------------------------------------

ui::TPopupMenu* TTextMemo::DefaultPopupMenu()
{
    // The menu is made once; it is owned by the editor and its items by the menu.
    if (defaultPopup_) return defaultPopup_;
    defaultPopup_ = new ui::TPopupMenu(this);
    // Before each showing, the handler sets which items are enabled.
    defaultPopup_->OnPopup = [this](classes::TObject* sender) { OnPopupMenu(sender); };
    for (const char* caption : kPopupCaptions) {
        auto* item = new ui::TMenuItem(defaultPopup_);
        item->SetCaption(caption);
        item->OnClick = [this](classes::TObject* sender) { OnPopupItem(sender); };
        defaultPopup_->Items()->Add(item);
    }
    return defaultPopup_;
}

ui::TPopupMenu* TTextMemo::ActivePopupMenu()
{
    // An assigned PopupMenu wins, then tmoNoDefaultPopup suppresses the default one.
    if (PopupMenu()) return PopupMenu();
    if (options_[tmoNoDefaultPopup]) return nullptr;
    return DefaultPopupMenu();
}

bool TTextMemo::PopupContextMenu(int x, int y)
{
    // Otherwise the default menu pops up at the click, converted from client to screen
    // coordinates, and true reports the click handled.
    if (PopupMenu() || options_[tmoNoDefaultPopup]) return ui::TCustomControl::PopupContextMenu(x, y);
    ui::TPopupMenu* menu = DefaultPopupMenu();
    const ui::TPoint p = ClientToScreen({x, y});
    menu->SetPopupComponent(this);
    menu->Popup(p.X, p.Y);
    return true;
}

// Undo and Redo change the text as Cut and Paste do: none of them in an editor the user
// may only read.
void TTextMemo::OnPopupMenu(classes::TObject*)
{
    ui::TMenuItem* items = defaultPopup_->Items();
    const bool writable = !readOnly_ && !displayOnly_;
    // Indices 2 and 6 are separators and are left alone. Copy and Select all are allowed in a
    // read-only editor; the others need a writable one.
    items->Items(0)->SetEnabled(CanUndo() && writable);
    items->Items(1)->SetEnabled(CanRedo() && writable);
    items->Items(3)->SetEnabled(selLength_ != 0 && writable);
    items->Items(4)->SetEnabled(selLength_ != 0);
    items->Items(5)->SetEnabled(ui::Clipboard().HasFormat(ui::CF_TEXT) && writable);
    items->Items(7)->SetEnabled(true);
}

void TTextMemo::OnPopupItem(classes::TObject* sender)
{
    // A sender that is not a menu item is ignored; separator indices fall to the default case.
    auto* item = dynamic_cast<ui::TMenuItem*>(sender);
    if (!item) return;
    switch (item->MenuIndex()) {
    case 0: Undo(); break;
    case 1: Redo(); break;
    case 3: CutToClipboard(); break;
    case 4: CopyToClipboard(); break;
    case 5: PasteFromClipboard(); break;
    case 7: SelectAll(); break;
    default: break;
    }
}

// ---- Style ranges -------------------------------------------------------------------------

void TTextMemo::SetStyleRange(int from, int to, bool repaint, bool context, TStyleRec record)
{
    // For example, from 50 and to 10 in a 30-character text become from 10 and to 30.
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0, textLength_);
    to = std::clamp(to, 0, textLength_);
    const int pa = ParagraphOfOffset(from), pb = ParagraphOfOffset(to);
    if (repaint) MarkChanged(pa, 0, pb);
    TParagraphRec& A = paragraphs_[pa];
    // Both end states are read before any records are erased.
    const TStyleRec before = A.StyleAt(from - A.Start);
    const TStyleRec endState = paragraphs_[pb].StyleAt(to - paragraphs_[pb].Start);
    // Without `context`, every flag the caller passed is dropped.
    if (context)
        record.Flags |= srContext;
    else
        record.Flags = 0;
    TStyleRec shared = record;
    shared.Offset = 0;
    // The paragraphs after the first share this one start state.
    const TStyleState start = std::make_shared<TStyleRec>(shared);
    for (int p = pa; p <= pb; ++p) {
        TParagraphRec& rec = paragraphs_[p];
        rec.Formatted = false;
        // Records at absolute positions in [from, to) go; a record standing exactly at `to` stays.
        std::erase_if(rec.Styles, [&](const TStyleRec& r) {
            const int at = rec.Start + r.Offset;
            return at >= from && at < to;
        });
        if (p > pa) rec.StartState = start;
    }
    auto insert = [](TParagraphRec& rec, TStyleRec r) {
        // upper_bound places the new record after any record with the same offset, so Styles stays
        // sorted.
        auto at = std::upper_bound(rec.Styles.begin(), rec.Styles.end(), r.Offset,
                                   [](int o, const TStyleRec& s) { return o < s.Offset; });
        rec.Styles.insert(at, r);
    };
    // If neither `context` is set nor a context is in force at `from`, nothing is inserted and the
    // call only clears records.
    if (context || (before.Flags & srContext)) {
        record.Offset = from - A.Start;
        insert(A, record);
    }
    // At the text's end there is nothing after the range, so no restoring record is needed.
    if (to < textLength_ && (context || (endState.Flags & srContext))) {
        TStyleRec back = endState;
        back.Offset = to - paragraphs_[pb].Start;
        insert(paragraphs_[pb], back);
    }
    // The styles moved, so every navigator's cached state is dropped.
    for (TTextNavigator* n : navigators_) n->DropCaches();
}

// ---- Case-folded text ---------------------------------------------------------------------

std::string_view TTextMemo::FoldedText(int paragraph, int start, int length)
{
    const std::string& text = paragraphs_[paragraph].Text;
    const int size = static_cast<int>(text.size());
    // Clamped to the paragraph: with size 10, start 12 becomes 10 and length 0.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    const int end = start + length;
    const int cachedEnd = foldStart_ + static_cast<int>(foldText_.size());
    auto folded = [&](int a, int b) {
        std::string part = text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        FoldCase(upperCaseType_, part);
        return part;
    };
    // The cache grows when the request is in the same paragraph and touches or overlaps it. For
    // example, cache [4,8) and request [2,10) fold only [2,4) and [8,10), and the cache becomes
    // [2,10). A request inside the cache folds nothing.
    if (foldParagraph_ == paragraph && start <= cachedEnd && end >= foldStart_) {
        std::string wide;
        if (start < foldStart_) wide = folded(start, foldStart_);
        wide += foldText_;
        if (end > cachedEnd) wide += folded(cachedEnd, end);
        foldStart_ = std::min(start, foldStart_);
        foldText_ = std::move(wide);
    } else {
        // A request that does not touch the cache replaces it.
        foldParagraph_ = paragraph;
        foldStart_ = start;
        foldText_ = folded(start, end);
    }
    // The view points into foldText_, so the next call may invalidate it.
    return std::string_view(foldText_).substr(static_cast<std::size_t>(start - foldStart_), static_cast<std::size_t>(length));
}

}  // namespace editor

// The keyboard side of TTextMemo (see MemoKeyboard.h). Every one-character step is one UTF-8
// sequence (or a whole paragraph break).

#include "editor/MemoKeyboard.h"

#include "editor/MemoMouse.h"
#include "editor/TextMemo.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"

#include <algorithm>

namespace editor {

namespace {

// Blanks and tabs are the only characters treated as trailing space, both when a step skips
// trailing blanks and when a step back stops before them.
bool IsBlankOrTab(char c) noexcept { return c == ' ' || c == kTab; }

}  // namespace

using enum TMemoAction;

// Run scans this table in order and calls the handler of the first matching action. kNone has no
// entry, so a key decoded to kNone makes Run return false and the key stays with the caller. Any
// new TMemoAction needs an entry here, or its key will never be consumed.
const TMemoKeyboard::TActionEntry TMemoKeyboard::kActions[] = {
    {kIgnore, &TMemoKeyboard::Ignore},
    {kViewHome, &TMemoKeyboard::ViewHome},       {kViewEnd, &TMemoKeyboard::ViewEnd},
    {kViewTop, &TMemoKeyboard::ViewTop},         {kViewPageUp, &TMemoKeyboard::ViewPageUp},
    {kViewBottom, &TMemoKeyboard::ViewBottom},   {kViewPageDown, &TMemoKeyboard::ViewPageDown},
    {kViewLineUp, &TMemoKeyboard::ViewLineUp},   {kViewLineDown, &TMemoKeyboard::ViewLineDown},
    {kViewLeft, &TMemoKeyboard::ViewLeft},       {kViewRight, &TMemoKeyboard::ViewRight},
    {kBold, &TMemoKeyboard::Bold},               {kItalic, &TMemoKeyboard::Italic},
    {kUnderline, &TMemoKeyboard::Underline},     {kHighlight, &TMemoKeyboard::Highlight},
    {kAltFont, &TMemoKeyboard::AltFont},         {kInsertTab, &TMemoKeyboard::InsertTab},
    {kPageBreak, &TMemoKeyboard::PageBreak},     {kUndo, &TMemoKeyboard::Undo},
    {kRedo, &TMemoKeyboard::Redo},
    {kBlockLeft, &TMemoKeyboard::BlockLeft},     {kBlockRight, &TMemoKeyboard::BlockRight},
    {kBlockUp, &TMemoKeyboard::BlockUp},         {kBlockDown, &TMemoKeyboard::BlockDown},
    {kCharLeft, &TMemoKeyboard::CharLeft},       {kWordLeft, &TMemoKeyboard::WordLeft},
    {kCharRight, &TMemoKeyboard::CharRight},     {kWordRight, &TMemoKeyboard::WordRight},
    {kLineUp, &TMemoKeyboard::LineUp},           {kLineDown, &TMemoKeyboard::LineDown},
    {kLineStart, &TMemoKeyboard::LineStart},     {kLineEnd, &TMemoKeyboard::LineEnd},
    {kTextStart, &TMemoKeyboard::TextStart},     {kTextEnd, &TMemoKeyboard::TextEnd},
    {kPageUp, &TMemoKeyboard::PageUp},           {kPageDown, &TMemoKeyboard::PageDown},
    {kTypeTab, &TMemoKeyboard::TypeTab},         {kBackspace, &TMemoKeyboard::Backspace},
    {kDelete, &TMemoKeyboard::Delete},           {kCopy, &TMemoKeyboard::Copy},
    {kPaste, &TMemoKeyboard::Paste},             {kToggleOverwrite, &TMemoKeyboard::ToggleOverwrite},
};

// ---- Decoding ---------------------------------------------------------------------------------

void TMemoKeyboard::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // A key already set to 0 has been consumed. While updateCount_ is above zero, keys are
    // ignored.
    TTextMemo& m = memo_;
    if (key == 0 || m.updateCount_ > 0) return;
    // During a text drag the only key that matters is Ctrl, which switches the cursor to the copy
    // form. KeyUp switches it back.
    if (m.mouse_->TextDragging()) {
        if (key == ui::VK_CONTROL) m.ShowCursorNow(crTextMemoDragCopy);
        return;
    }
    // The handlers read these flags after decoding. CharLeft and the other moves extend the
    // selection with shift_, PageUp and PageDown skip scrolling with ctrl_, and DeleteKey chooses
    // between cut, word and line deletion with them.
    ctrl_ = shift.Contains(ui::ssCtrl);
    shift_ = shift.Contains(ui::ssShift);
    alt_ = shift.Contains(ui::ssAlt);
    // A display-only memo decodes only the view-scrolling table. Setting key to 0 tells the caller
    // the key was used.
    if (m.displayOnly_) {
        if (Run(DecodeKey(TMemoKeyMode::DisplayOnly, key, shift))) key = 0;
        return;
    }
    // If the hot-key table decodes to kNone (a Ctrl key it does not list), Run returns false and
    // the key falls through to the editing tables below.
    if (HotKeysApply() && Run(DecodeKey(TMemoKeyMode::HotKeys, key, shift))) {
        key = 0;
        m.ScrollCaretIntoView();
        return;
    }
    // Codes from 48 up are left to the caller. Every key the editing and column-block tables
    // decode must therefore have a smaller code.
    if (key >= 48) return;
    // The caret's paragraph is formatted first, so that SelLine and the handlers find valid line
    // records (FirstLine, TLinesList).
    paragraph_ = m.SelPar();
    if (!m.paragraphs_[paragraph_].Formatted) m.FormatRange(paragraph_, paragraph_);
    const bool arrow = key == ui::VK_LEFT || key == ui::VK_RIGHT || key == ui::VK_UP || key == ui::VK_DOWN;
    // Only arrows can reach the column-block table. With Shift up, Alt+arrow decodes there to the
    // plain moves.
    const TMemoKeyMode mode = arrow && BlockKeysApply() ? TMemoKeyMode::ColumnBlock : TMemoKeyMode::Editing;
    caretLine_ = m.SelLine();
    // An unconsumed key returns before Finish, so the caret and view stay untouched.
    if (!Run(DecodeKey(mode, key, shift))) return;
    key = 0;
    Finish();
}

// Finds the handler for the action and returns its result, which is true when the key is consumed.
// An action with no table entry returns false.
bool TMemoKeyboard::Run(TMemoAction action)
{
    for (const TActionEntry& e : kActions)
        if (e.action == action) return (this->*e.run)();
    return false;
}

// Ctrl without Alt, hot keys enabled and the memo writable. All the formatting hot keys are
// therefore blocked in read-only mode.
bool TMemoKeyboard::HotKeysApply() const noexcept { return ctrl_ && !alt_ && memo_.enableHotKeys_ && !memo_.readOnly_; }

// Shift+Alt+arrows open or stretch a column block (its moving corner follows the keys);
// inside a block Alt+arrows move as the arrows do (which ends the block).
bool TMemoKeyboard::BlockKeysApply() const noexcept
{
    // Column blocks need unwrapped text. Shift opens a block, and without Shift the keys apply
    // only while a block exists.
    return alt_ && !ctrl_ && (shift_ || memo_.columnBlock_) && memo_.options_[tmoBlockSelection] && !memo_.wordWrap_;
}

// The caret is placed before scrolling, because ScrollCaretIntoView works from its position.
// Update repaints at once, and only when a window handle exists.
void TMemoKeyboard::Finish()
{
    memo_.UpdateCaret();
    memo_.ScrollCaretIntoView();
    if (memo_.HandleAllocated()) memo_.Update();
}

// Releasing Ctrl while a drag is still over the control restores the plain drag cursor set aside
// in KeyDown.
void TMemoKeyboard::KeyUp(ui::TKey key)
{
    if (memo_.mouse_->TextDragging() && key == ui::VK_CONTROL && !memo_.mouse_->DragOutside()) memo_.ShowCursorNow(ui::crDrag);
}

// ---- Display only: the view scrolls ------------------------------------------------------------

int TMemoKeyboard::WidestEnd() const noexcept { return std::max(0, memo_.widest_ - memo_.clientWidth_ + memo_.rightMargin_); }

// Scrolls fully left. The caret does not move.
bool TMemoKeyboard::ViewHome()
{
    memo_.ScrollToHorizontal(0);
    return true;
}

// WidestEnd is never negative, so a text narrower than the client area keeps offset 0.
bool TMemoKeyboard::ViewEnd()
{
    memo_.ScrollToHorizontal(WidestEnd());
    return true;
}

// Scrolls to the first line.
bool TMemoKeyboard::ViewTop()
{
    memo_.ScrollToLine(0);
    return true;
}

bool TMemoKeyboard::ViewPageUp()
{
    memo_.ScrollToLine(std::max(0, memo_.TopLine() - memo_.VisibleLines() + 1));
    return true;
}

// The last top line that still shows the end. For example, 100 lines with 10 visible gives 91.
bool TMemoKeyboard::ViewBottom()
{
    memo_.ScrollToLine(std::max(0, memo_.lineCount_ - memo_.VisibleLines() + 1));
    return true;
}

// One page down, but never past the bottom limit of ViewBottom. For example, T=85, V=10, N=100
// gives min(94, 91) = 91.
bool TMemoKeyboard::ViewPageDown()
{
    const int T = memo_.TopLine(), V = memo_.VisibleLines();
    memo_.ScrollToLine(std::min(T + V - 1, std::max(0, memo_.lineCount_ - V + 1)));
    return true;
}

// One line up, stopping at 0.
bool TMemoKeyboard::ViewLineUp()
{
    memo_.ScrollToLine(std::max(0, memo_.TopLine() - 1));
    return true;
}

// One line down, capped at the same bottom limit as ViewBottom.
bool TMemoKeyboard::ViewLineDown()
{
    const int T = memo_.TopLine(), V = memo_.VisibleLines();
    memo_.ScrollToLine(std::min(T + 1, std::max(0, memo_.lineCount_ - V + 1)));
    return true;
}

// Steps a fifth of the client width plus one pixel. For example, width 500 moves 101 pixels,
// clamped at 0.
bool TMemoKeyboard::ViewLeft()
{
    memo_.ScrollToHorizontal(std::max(0, memo_.HorizontalOffset() - memo_.clientWidth_ / 5 - 1));
    return true;
}

// The same step to the right, clamped at WidestEnd.
bool TMemoKeyboard::ViewRight()
{
    memo_.ScrollToHorizontal(std::min(memo_.HorizontalOffset() + memo_.clientWidth_ / 5 + 1, WidestEnd()));
    return true;
}

// ---- Hot keys ---------------------------------------------------------------------------------

bool TMemoKeyboard::Bold()
{
    // Applies the style through the memo. KeyDown then scrolls the caret into view.
    memo_.SetBold();
    return true;
}

bool TMemoKeyboard::Italic()
{
    // Applies the italic style through the memo.
    memo_.SetItalic();
    return true;
}

bool TMemoKeyboard::Underline()
{
    // Applies the underline style through the memo.
    memo_.SetUnderline();
    return true;
}

bool TMemoKeyboard::Highlight()
{
    // Applies the highlight style through the memo.
    memo_.SetHighlight();
    return true;
}

bool TMemoKeyboard::AltFont()
{
    // Applies the alternate font through the memo.
    memo_.SetAltFont();
    return true;
}

bool TMemoKeyboard::InsertTab()
{
    // Inserts a tab through SetSelText, replacing any selection.
    memo_.SetSelText("\t");
    return true;
}

bool TMemoKeyboard::PageBreak()
{
    // Inserts a paragraph made of that single control character, with a break on each side.
    memo_.SetSelText("\r\n\x10\r\n");
    return true;
}

bool TMemoKeyboard::Undo()
{
    // Undoes through the memo.
    memo_.Undo();
    return true;
}

bool TMemoKeyboard::Redo()
{
    // Redoes through the memo.
    memo_.Redo();
    return true;
}

// ---- Column blocks ----------------------------------------------------------------------------

bool TMemoKeyboard::BlockLeft()
{
    // Moves the block corner one column left. MoveBlockCorner stops it at column 0.
    MoveBlockCorner(-1, 0);
    return true;
}

bool TMemoKeyboard::BlockRight()
{
    // Moves the block corner one column right.
    MoveBlockCorner(1, 0);
    return true;
}

bool TMemoKeyboard::BlockUp()
{
    // Moves the block corner one paragraph up, clamped to the first paragraph.
    MoveBlockCorner(0, -1);
    return true;
}

bool TMemoKeyboard::BlockDown()
{
    // Moves the block corner one paragraph down, clamped to the last paragraph.
    MoveBlockCorner(0, 1);
    return true;
}

// The moving corner goes one column or paragraph; without a block one opens at the caret.
void TMemoKeyboard::MoveBlockCorner(int columnStep, int paragraphStep)
{
    // The moving corner sits in paragraph_, the caret's paragraph. With an existing block, the
    // anchor is taken from the selection's far end and blockCol1_, and the moving column from
    // blockCol2_.
    TTextMemo& m = memo_;
    const int p = paragraph_;
    int anchorPar = p, anchorCol, col;
    if (m.columnBlock_) {
        anchorPar = m.ParagraphOfOffset(m.selStart_ + m.selLength_);
        anchorCol = m.blockCol1_;
        col = m.blockCol2_;
    } else {
        // A new block anchors at the caret's column, counting virtual blanks, so a caret placed
        // past the text end opens the block there.
        anchorCol = col = m.OffsetToColumn(p, m.selStart_ - m.paragraphs_[p].Start) + m.virtualBlanks_;
    }
    // Columns stop at 0 and paragraphs stay within the list. A step beyond either edge leaves that
    // coordinate unchanged.
    col = std::max(0, col + columnStep);
    const int par = std::clamp(p + paragraphStep, 0, m.paragraphs_.Count() - 1);
    m.SelectColumnBlock(anchorPar, anchorCol, par, col);
    // ColumnToOffset reports in `beyond` how far the column lies past the paragraph's text.
    // Storing that in virtualBlanks_ lets the caret be drawn at the column even where the text is
    // shorter.
    int beyond = 0;
    m.ColumnToOffset(par, col, &beyond);
    m.virtualBlanks_ = beyond;
    m.UpdateCaret();
    m.ScrollCaretIntoView();
}

// ---- Moves ------------------------------------------------------------------------------------

bool TMemoKeyboard::Ignore() { return true; }

// Breaks and separators both end a word.
bool TMemoKeyboard::IsWordBreak(int offset) const
{
    const char c = memo_.CharAt(offset);
    return c == '\r' || c == '\n' || memo_.IsSeparator(static_cast<unsigned char>(c));
}

// Left and Right step from the caret, a selection emptied first (the caret is one of its ends).
bool TMemoKeyboard::CharLeft()
{
    // Clears rememberedX_, the remembered horizontal position used for vertical moves.
    TTextMemo& m = memo_;
    m.rememberedX_ = -1;
    // Read before the selection is collapsed, so that collapsing a selection at offset 0 still
    // counts as using the key.
    const bool hadSelection = m.selLength_ != 0 || m.columnBlock_;
    if (!shift_) m.MoveCaretTo(m.selStart_, false);
    // Virtual blanks are removed before any real character is passed.
    if (m.virtualBlanks_ > 0) {
        --m.virtualBlanks_;
        return true;
    }
    // At offset 0 the key is consumed only if it just cleared a selection. Otherwise returning
    // false leaves it to the caller and skips Finish.
    if (m.selStart_ == 0) return hadSelection && !shift_;  // nowhere to go: the key stays the caller's
    m.MoveCaretTo(StepBack(m.selStart_), shift_);
    return true;
}

// Style codes are recognised only in staticFormat_ text.
bool TMemoKeyboard::IsCodeAt(int offset) const
{
    return memo_.staticFormat_ && IsStyleCode(static_cast<unsigned char>(memo_.CharAt(offset)));
}

// One character back within the paragraph (over style codes with PassOverCodes); a step
// that ends on a style code is no step, and without one the caret goes over the break to
// the previous paragraph's end (before its trailing blanks with tmoDiscardTrailingSpaces).
int TMemoKeyboard::StepBack(int from) const
{
    // If stepping over codes reaches the paragraph start and that start is itself a code, the loop
    // falls through to the paragraph change below.
    const TTextMemo& m = memo_;
    const int p = m.ParagraphOfOffset(from);
    const TParagraphRec& rec = m.paragraphs_[p];
    if (from > rec.Start) {
        int pos = m.PrevCharOffset(from);
        if (!m.passOverCodes_) return pos;
        while (pos > rec.Start && IsCodeAt(pos)) pos = m.PrevCharOffset(pos);
        if (!IsCodeAt(pos)) return pos;
    }
    // Inside a column block, or in the first paragraph, the caret does not cross to the previous
    // paragraph.
    if (m.columnBlock_ || p == 0) return from;
    const TParagraphRec& prev = m.paragraphs_[p - 1];
    // Steps to the end of the previous paragraph's text. For example, with that option set, "ab  "
    // is entered at offset Start+2, before the two blanks.
    int pos = prev.Start + prev.Length();
    if (m.options_[tmoDiscardTrailingSpaces])
        while (pos > prev.Start && IsBlankOrTab(m.CharAt(pos - 1))) --pos;
    return pos;
}

// Returns false only at offset 0 with no virtual blanks, leaving the key to the caller.
bool TMemoKeyboard::WordLeft()
{
    TTextMemo& m = memo_;
    m.rememberedX_ = -1;
    if (m.selStart_ == 0 && m.virtualBlanks_ == 0) return false;
    m.virtualBlanks_ = 0;
    m.MoveCaretTo(PrevWordStart(m.selStart_), shift_);
    return true;
}

// Back over separators to the start of the word before them; at a paragraph start to the
// end of the previous paragraph.
int TMemoKeyboard::PrevWordStart(int from) const
{
    // Goes back over separators first. Landing on '\n' steps one further to the '\r' offset, so
    // from a paragraph start the caret lands at the end of the previous text.
    const TTextMemo& m = memo_;
    int pos = m.PrevCharOffset(from);
    while (pos > 0 && m.IsSeparator(static_cast<unsigned char>(m.CharAt(pos)))) pos = m.PrevCharOffset(pos);
    if (m.CharAt(pos) == '\n') return std::max(0, pos - 1);
    if (m.CharAt(pos) == '\r') return pos;
    while (pos > 0 && !IsWordBreak(m.PrevCharOffset(pos))) pos = m.PrevCharOffset(pos);
    return pos;
}

// Unlike CharLeft, the key is consumed even at the end of the text.
bool TMemoKeyboard::CharRight()
{
    TTextMemo& m = memo_;
    m.rememberedX_ = -1;
    if (!shift_) m.MoveCaretTo(m.selStart_, false);
    const TParagraphRec& rec = m.paragraphs_[paragraph_];
    const bool atParEnd = m.selStart_ == rec.Start + rec.Length();
    // At a paragraph end, keeping the column without caret wrapping, or inside a block, the caret
    // moves right into virtual space instead of crossing the break.
    if (atParEnd && ((m.options_[tmoKeepColumnPos] && !m.options_[tmoWrapCaret]) || m.columnBlock_)) {
        ++m.virtualBlanks_;
        return true;
    }
    m.virtualBlanks_ = 0;
    if (m.selStart_ >= m.textLength_) return true;
    m.MoveCaretTo(StepForward(m.selStart_), shift_);
    return true;
}

// Over style codes (PassOverCodes), over trailing blanks to the paragraph end
// (tmoDiscardTrailingSpaces, outside a block), then one character or the whole break.
int TMemoKeyboard::StepForward(int from) const
{
    // With both checks off, this is one NextCharOffset step.
    const TTextMemo& m = memo_;
    int pos = from;
    if (m.passOverCodes_)
        while (pos < m.textLength_ && IsCodeAt(pos)) pos = m.NextCharOffset(pos);
    // If only blanks lie ahead to the text end, the step goes straight to the end. If blanks run
    // up to a '\r', the step is taken from that '\r'. For example, in "ab  \r\ncd" from offset 2,
    // the next step is taken from offset 4.
    if (m.options_[tmoDiscardTrailingSpaces] && !m.columnBlock_) {
        int q = pos;
        while (q < m.textLength_ && IsBlankOrTab(m.CharAt(q))) ++q;
        if (q >= m.textLength_) return m.textLength_;
        if (m.CharAt(q) == '\r') pos = q;
    }
    return m.NextCharOffset(pos);
}

// Virtual blanks are dropped. At the text end the key is still consumed.
bool TMemoKeyboard::WordRight()
{
    TTextMemo& m = memo_;
    m.rememberedX_ = -1;
    m.virtualBlanks_ = 0;
    if (m.selStart_ >= m.textLength_) return true;
    m.MoveCaretTo(NextWordStart(m.selStart_), shift_);
    return true;
}

// Over the word and the separators after it; standing on a break, over the break.
int TMemoKeyboard::NextWordStart(int from) const
{
    // Standing on a '\r', the whole word step is just the step over the break.
    const TTextMemo& m = memo_;
    if (m.CharAt(from) == '\r') return m.NextCharOffset(from);
    int pos = from;
    while (pos < m.textLength_ && !IsWordBreak(pos)) pos = m.NextCharOffset(pos);
    if (pos == from && m.CharAt(pos) == '\r') return m.NextCharOffset(pos);
    // Skips separators after the word but stops at a '\r', so one step never carries a word move
    // into the next paragraph.
    while (pos < m.textLength_ && m.CharAt(pos) != '\r' && m.IsSeparator(static_cast<unsigned char>(m.CharAt(pos))))
        pos = m.NextCharOffset(pos);
    return pos;
}

bool TMemoKeyboard::LineUp()
{
    TTextMemo& m = memo_;
    if (caretLine_ == 0) return false;
    const int p = paragraph_;
    // On the paragraph's first line, the paragraph above is formatted so its lines exist. The
    // caret's line is read again through SelLine after that formatting instead of using
    // caretLine_.
    if (caretLine_ == m.paragraphs_[p].FirstLine && p > 0 && !m.paragraphs_[p - 1].Formatted) m.FormatRange(p - 1, p - 1);
    m.FinishVerticalMove(m.SelLine() - 1, shift_);
    return true;
}

// Formats the next paragraph before checking lineCount_. On the last line the key is consumed
// without moving.
bool TMemoKeyboard::LineDown()
{
    TTextMemo& m = memo_;
    const int p = paragraph_;
    if (p + 1 < m.paragraphs_.Count() && !m.paragraphs_[p + 1].Formatted) m.FormatRange(p + 1, p + 1);
    if (caretLine_ < m.lineCount_ - 1) m.FinishVerticalMove(caretLine_ + 1, shift_);
    return true;
}

// Home and End moves end any column block, drop virtual blanks and forget the remembered x before
// placing the caret.
void TMemoKeyboard::HomeEndMove(int position)
{
    memo_.columnBlock_ = false;
    memo_.virtualBlanks_ = 0;
    memo_.rememberedX_ = -1;
    memo_.MoveCaretTo(position, shift_);
}

// Line offsets in TLinesList are relative to the paragraph. The clamp keeps a stale caretLine_
// inside this paragraph's lines.
bool TMemoKeyboard::LineStart()
{
    TParagraphRec& rec = memo_.paragraphs_[paragraph_];
    TLinesList lines(rec);
    const int j = std::clamp(caretLine_ - rec.FirstLine, 0, lines.Count() - 1);
    HomeEndMove(rec.Start + lines[j].Start);
    return true;
}

// On the last display line, End goes to the paragraph's end.
bool TMemoKeyboard::LineEnd()
{
    TParagraphRec& rec = memo_.paragraphs_[paragraph_];
    TLinesList lines(rec);
    const int j = std::clamp(caretLine_ - rec.FirstLine, 0, lines.Count() - 1);
    if (j == lines.Count() - 1) {
        HomeEndMove(rec.Start + rec.Length());
    } else {
        // The end of a wrapped line is the next line's start: stop before its last
        // character (the blank it broke at).
        const auto last = static_cast<std::size_t>(std::max(lines[j].Start, lines[j].Stop - 1));
        // Utf8CharStartAt backs up to the start of the UTF-8 sequence holding that byte, so the
        // caret never sits inside a character. For example, Start 0 and Stop 10 puts the caret
        // before byte 9's character.
        HomeEndMove(rec.Start + static_cast<int>(rtl::Utf8CharStartAt(rec.Text, last)));
    }
    return true;
}

bool TMemoKeyboard::TextStart()
{
    HomeEndMove(0);
    return true;
}

bool TMemoKeyboard::TextEnd()
{
    HomeEndMove(memo_.textLength_);
    return true;
}

bool TMemoKeyboard::PageUp()
{
    TTextMemo& m = memo_;
    const int lh = std::max(1, m.lineHeight_);
    const int V = m.VisibleLines();
    const int target = std::max(0, caretLine_ - V + 1);
    m.FormatRange(m.ParagraphOfLine(target), paragraph_);
    // Ctrl keeps the view still and moves only the caret. Otherwise the view scrolls (V-1) line
    // heights, for example 19 × 16 = 304 pixels, clamped at 0.
    if (!ctrl_) m.ScrollToTopPixel(std::max(0, m.TopPixel() - (V - 1) * lh));
    m.FinishVerticalMove(std::max(0, m.SelLine() - V + 1), shift_);
    return true;
}

// The height is kept as long long so that (N-1)*lh and TopPixel plus a page cannot overflow int
// before the clamp.
bool TMemoKeyboard::PageDown()
{
    TTextMemo& m = memo_;
    const long long lh = std::max(1, m.lineHeight_);
    const int V = m.VisibleLines();
    // Formats two pages ahead, so lineCount_ covers both the caret's target and the scroll target
    // before N is read.
    m.FormatUpToLine(caretLine_ + 2 * V);
    const int N = m.lineCount_;
    if (!ctrl_) m.ScrollToTopPixel(static_cast<int>(std::min<long long>((N - 1) * lh, static_cast<long long>(m.TopPixel()) + (V - 1) * lh)));
    m.FinishVerticalMove(std::min(caretLine_ + V - 1, N - 1), shift_);
    return true;
}

// ---- Edits and the clipboard ------------------------------------------------------------------

bool TMemoKeyboard::TypeTab()
{
    // In read-only mode Tab is still consumed, but nothing is typed.
    if (!memo_.readOnly_) memo_.SetSelText("\t");
    return true;
}

bool TMemoKeyboard::Backspace()
{
    // Backspace goes through DeleteKey, which checks read-only and the modifiers.
    DeleteKey(true);
    return true;
}

bool TMemoKeyboard::Delete()
{
    // Delete goes through DeleteKey with the forward flag.
    DeleteKey(false);
    return true;
}

bool TMemoKeyboard::Copy()
{
    // Copying is allowed even in read-only mode.
    memo_.CopyToClipboard();
    return true;
}

bool TMemoKeyboard::Paste()
{
    // Pasting is blocked in read-only mode, but the key is still consumed.
    if (!memo_.readOnly_) memo_.PasteFromClipboard();
    return true;
}

// Without tmoInsertKeyActive the key is consumed and the mode stays. After a toggle, OnStyleChange
// is called with the memo.
bool TMemoKeyboard::ToggleOverwrite()
{
    if (memo_.options_[tmoInsertKeyActive]) {
        memo_.SetOverwrite(!memo_.overwrite_);
        memo_.OnStyleChange(&memo_);
    }
    return true;
}

// ---- Deletion ---------------------------------------------------------------------------------

void TMemoKeyboard::DeleteKey(bool backspace)
{
    // In read-only mode the key is consumed but nothing changes.
    TTextMemo& m = memo_;
    if (m.readOnly_) return;
    // Shift+Delete cuts a selection. With no selection it deletes the character before the caret
    // instead. Ctrl+Shift+Delete does not come here and goes on to line deletion.
    if (!backspace && shift_ && !ctrl_) {
        if (m.selLength_ != 0) {
            m.CutToClipboard();
            return;
        }
        backspace = true;  // the character before the caret goes
    }
    if (!backspace && ctrl_) {
        DeleteToLineEnd();
        return;
    }
    // With no selection, a one-character or word range is selected first, and an empty result
    // means there is nothing to delete. Keeping the column applies only to these deletions, not to
    // an existing selection.
    if (m.selLength_ == 0) {
        if (backspace)
            SelectBackward();
        else
            SelectForward();
        if (m.selLength_ == 0) return;
        if (m.options_[tmoKeepColumnPos]) {
            DeleteKeepingColumn(backspace);
            return;
        }
    }
    m.ReplaceSelection("");
}

// Keeping columns, the caret stays where it stood on the screen: what the deletion pulled
// from under it becomes virtual blanks.
void TMemoKeyboard::DeleteKeepingColumn(bool backspace)
{
    // Backspace compares character columns, measured at SelFrom() before and at the caret after.
    // For example, 8 before and 6 after leaves 2 virtual blanks.
    TTextMemo& m = memo_;
    if (backspace) {
        const int before = ColumnInLine(m.SelFrom());
        m.ReplaceSelection("");
        m.virtualBlanks_ = std::max(0, before - ColumnInLine(m.selStart_));
        return;
    }
    // Forward deletion compares pixel x and converts with integer division. For example, 120 − 100
    // with blankWidth_ 7 gives 2 blanks.
    const int xBefore = m.CaretX();
    m.ReplaceSelection("");
    const int xAfter = m.CaretX();
    if (xBefore > xAfter) m.virtualBlanks_ = (xBefore - xAfter) / std::max(1, m.blankWidth_);
}

// Characters from the start of the display line holding `offset` to it.
int TMemoKeyboard::ColumnInLine(int offset)
{
    // Counts UTF-8 characters, not bytes. The line start is clamped to [0, in], so the substring
    // is never negative.
    TTextMemo& m = memo_;
    TParagraphRec& rec = m.paragraphs_[m.ParagraphOfOffset(offset)];
    const int in = offset - rec.Start;
    const int start = std::clamp(TLinesList(rec)[rec.LineOfOffset(in)].Start, 0, in);
    return static_cast<int>(rtl::Utf8CharCount(std::string_view(rec.Text).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(in - start))));
}

// A selection within one display line reaches to that line's end first.
void TMemoKeyboard::DeleteToLineEnd()
{
    // lineEnd is the display line's Stop, or the paragraph end on its last line. An empty
    // selection lies inside the line, so Ctrl+Delete removes from the caret to the line end.
    TTextMemo& m = memo_;
    const int p = m.SelPar();
    TParagraphRec& rec = m.paragraphs_[p];
    const int line = m.SelLine();
    TLinesList lines(rec);
    const int j = std::clamp(line - rec.FirstLine, 0, lines.Count() - 1);
    const int lineEnd = rec.Start + (j == lines.Count() - 1 ? rec.Length() : lines[j].Stop);
    if (m.ParagraphOfOffset(m.SelTo()) == p && m.SelTo() <= lineEnd && m.SelFrom() >= rec.Start + lines[j].Start) {
        const int from = m.SelFrom();
        m.MoveCaretTo(from, false);
        m.selLength_ = lineEnd - from;
    }
    m.ReplaceSelection("");
}

// A virtual blank is removed instead of text. That leaves the selection empty, so DeleteKey stops
// there.
void TMemoKeyboard::SelectBackward()
{
    TTextMemo& m = memo_;
    if (m.virtualBlanks_ > 0) {
        --m.virtualBlanks_;
        return;
    }
    // At offset 0 there is nothing before the caret to select.
    if (m.selStart_ == 0) return;
    if (ctrl_)
        SelectWordBackward();
    else
        SelectCharBackward();
}

// Stays within the caret's paragraph. The backward loops skip separators, then word characters. A
// negative selLength_ means the selection runs back from the caret. For example, "foo bar|" gives
// −3.
void TMemoKeyboard::SelectWordBackward()
{
    TTextMemo& m = memo_;
    const int start = m.paragraphs_[m.SelPar()].Start;
    auto separatorBefore = [&m](int o) { return m.IsSeparator(static_cast<unsigned char>(m.CharAt(m.PrevCharOffset(o)))); };
    int pos = m.selStart_;
    while (pos > start && separatorBefore(pos)) pos = m.PrevCharOffset(pos);
    while (pos > start && !separatorBefore(pos)) pos = m.PrevCharOffset(pos);
    m.selLength_ = pos - m.selStart_;
}

// Style codes just before the character are selected along with it.
void TMemoKeyboard::SelectCharBackward()
{
    TTextMemo& m = memo_;
    int pos = m.PrevCharOffset(m.selStart_);
    while (pos > 0 && m.staticFormat_ && IsStyleCode(static_cast<unsigned char>(m.CharAt(pos)))) pos = m.PrevCharOffset(pos);
    m.selLength_ = pos - m.selStart_;
    // BackIndent may replace this one-character selection with a wider one.
    if (m.options_[tmoBackIndent]) BackIndent();
}

// Back-indent: at the end of a line's indent, back to the indent of the nearest line above
// that is indented less.
void TMemoKeyboard::BackIndent()
{
    // Applies only when the caret column equals the line's leading blank count. For example,
    // indent 8 with a line above indented 4 selects 4 back. With no shallower line, the whole
    // indent goes.
    TTextMemo& m = memo_;
    const int col = m.selStart_ > m.paragraphs_[m.SelPar()].Start ? m.SelCol() : 0;
    if (col <= 0) return;
    const int line = m.SelLine();
    if (LeadingBlanks(line) != col) return;
    int target = 0;
    for (int l = line - 1; l >= 0; --l) {
        const int c = LeadingBlanks(l);
        if (c < col) {
            target = c;
            break;
        }
    }
    m.selLength_ = target - col;
}

int TMemoKeyboard::LeadingBlanks(int line) const
{
    TParagraphRec& r = memo_.paragraphs_[memo_.ParagraphOfLine(line)];
    TLinesList lines(r);
    const TLineRec& ln = lines[std::clamp(line - r.FirstLine, 0, lines.Count() - 1)];
    int n = 0;
    while (ln.Start + n < r.Length() && (r.Text[static_cast<std::size_t>(ln.Start + n)] == ' ' || r.Text[static_cast<std::size_t>(ln.Start + n)] == '\t'))
        ++n;
    return n;
}

// The style codes after the caret go with the character after them.
void TMemoKeyboard::SelectForward()
{
    // At the text end the selection stays empty, so Delete does nothing.
    TTextMemo& m = memo_;
    if (m.selStart_ >= m.textLength_) return;
    int pos = m.selStart_;
    if (m.staticFormat_)
        while (pos < m.textLength_ && IsStyleCode(static_cast<unsigned char>(m.CharAt(pos)))) pos = m.NextCharOffset(pos);
    m.selLength_ = m.NextCharOffset(pos) - m.selStart_;
}

// ---- Characters -------------------------------------------------------------------------------

void TMemoKeyboard::TypeCharacter(char32_t c)
{
    // Input is ignored while updates are held, during a drag, and in display-only mode.
    TTextMemo& m = memo_;
    if (m.updateCount_ > 0 || m.mouse_->TextDragging() || m.displayOnly_) return;
    // Read-only mode lets only code 3 through, which ControlCharacter maps to copying.
    if (m.readOnly_ && c != 3) return;
    if (c < 31 || c == 127) {
        ControlCharacter(c);
    } else {
        // A code point no text can hold (a lone surrogate, past U+10FFFF) types nothing.
        if (!rtl::IsUnicodeScalar(c)) return;
        // One code point becomes one UTF-8 sequence. The next line reads the caret's paragraph for
        // the end check.
        const std::string text = rtl::Utf8Of(c);
        const TParagraphRec& rec = m.paragraphs_[m.SelPar()];
        const bool atEnd = m.selLength_ == 0 && m.selStart_ == rec.Start + rec.Length();
        // A space at the paragraph end becomes a virtual blank instead of stored text, so no
        // trailing blank is written.
        if (c == ' ' && atEnd && m.options_[tmoDiscardTrailingSpaces] && m.options_[tmoKeepColumnPos]) {
            ++m.virtualBlanks_;
            m.UpdateCaret();
            m.ScrollCaretIntoView();
            return;
        }
        // Overwrite selects the next UTF-8 sequence so typing replaces it. At the paragraph end it
        // inserts instead of eating the break.
        if (m.overwrite_ && m.selLength_ == 0 && m.selStart_ < rec.Start + rec.Length()) m.selLength_ = m.NextCharOffset(m.selStart_) - m.selStart_;
        TypeText(text);
    }
    // Auto-repeat (no key-up since the last press) shows every character at once.
    if (!keyReleased_ && m.HandleAllocated()) m.Update();
    // Cleared after each typed character.
    keyReleased_ = false;
}

// Codes 3, 22 and 24 copy, paste and cut. Code 13 is Enter. Code 5 repaints and runs
// CheckConsistency. Any other control code does nothing.
void TMemoKeyboard::ControlCharacter(char32_t c)
{
    TTextMemo& m = memo_;
    switch (c) {
    case 3: m.CopyToClipboard(); break;
    case 5:
        if (m.HandleAllocated()) m.Repaint();
        m.CheckConsistency();
        break;
    case 22: m.PasteFromClipboard(); break;
    case 24: m.CutToClipboard(); break;
    case 13: Enter(); break;
    default: break;
    }
}

// Overwrite with no selection moves to the next line instead of splitting.
void TMemoKeyboard::Enter()
{
    TTextMemo& m = memo_;
    if (m.overwrite_ && m.selLength_ == 0) {
        EnterOverwrite();
        return;
    }
    // Auto-indent applies only when no selection is being replaced.
    const std::string indent = m.options_[tmoAutoIndent] && m.selLength_ == 0 ? AutoIndent() : std::string();
    const TParagraphRec& here = m.paragraphs_[m.SelPar()];
    // The indent is typed as text unless the caret is at the end of its paragraph with
    // tmoDiscardTrailingSpaces set.
    if (indent.empty() || !m.options_[tmoDiscardTrailingSpaces] || m.selLength_ != 0 || m.selStart_ != here.Start + here.Length()) {
        TypeText("\r\n" + indent);
        return;
    }
    // A blank line keeps no blanks: the indent waits as virtual blanks.
    int blanks = 0;
    // Each tab counts as tabStops_ blanks (at least 1), whatever its position. For example, "\t  "
    // with tabStops_ 4 gives 6.
    for (const char ch : indent) blanks += ch == '\t' ? std::max(1, m.tabStops_) : 1;
    TypeText("\r\n");
    m.virtualBlanks_ = blanks;
    m.UpdateCaret();
    m.ScrollCaretIntoView();
}

// Below the last line, the caret moves down without changing text. On the last line it goes to the
// text end and appends a break.
void TMemoKeyboard::EnterOverwrite()
{
    TTextMemo& m = memo_;
    const int line = m.SelLine();
    if (line < m.lineCount_ - 1) {
        m.SetSelLine(line + 1);
        m.ScrollCaretIntoView();
    } else {
        m.SetSelStart(m.textLength_);
        TypeText("\r\n");
    }
}

// The leading blanks of the nearest non-empty line at or above the caret, at most as many as
// the caret's column.
std::string TMemoKeyboard::AutoIndent()
{
    // Empty display lines are skipped. The indent copies at most col bytes. For example, caret
    // column 2 above "    x" gives two blanks.
    TTextMemo& m = memo_;
    std::string indent;
    const int col = m.SelCol();
    for (int line = m.SelLine(); line >= 0; --line) {
        TParagraphRec& rec = m.paragraphs_[m.ParagraphOfLine(line)];
        TLinesList lines(rec);
        const TLineRec& ln = lines[std::clamp(line - rec.FirstLine, 0, lines.Count() - 1)];
        const int end = line - rec.FirstLine == lines.Count() - 1 ? rec.Length() : ln.Stop;
        if (end <= ln.Start) continue;
        for (int i = ln.Start; i < end && static_cast<int>(indent.size()) < col; ++i) {
            const char ch = rec.Text[static_cast<std::size_t>(i)];
            if (ch != ' ' && ch != '\t') break;
            indent += ch;
        }
        break;
    }
    return indent;
}

// Replaces the selection, then places the caret and scrolls it into view.
void TMemoKeyboard::TypeText(const std::string& text)
{
    memo_.SetSelText(text);
    memo_.UpdateCaret();
    memo_.ScrollCaretIntoView();
}

}  // namespace editor

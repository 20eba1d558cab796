/*
 * Customises the data grid's in-place editor. The constructor and UpdateContents set word wrap
 * from the grid's options and the current column's cached control type. ApplyStyle turns that into
 * the multi-line and scroll flags. When the editor gains focus, LoadPicture reads the current
 * field's picture mask. KeyPress sends each printable key through PictureKeyPress, which builds
 * the resulting text, checks it against the mask and reports the result to the grid's
 * OnCheckValue. KeyDown, KeyUp and KeyPress pass Enter, Ctrl+Delete and right-to-left edge arrows
 * on to the grid.
 */
#include "grid/InplaceEdit.h"

#include <algorithm>

#include "grid/DBGrid.h"
#include "gkshared/GridRoutines.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Screen.h"

namespace grid {

using namespace gkshared;

GW_IMPLEMENT_CLASS(TgkInplaceEdit, ui::TInplaceEdit) {}

TgkInplaceEdit::TgkInplaceEdit(classes::TComponent* owner)
    : ui::TInplaceEdit(owner), grid_(dynamic_cast<TgkCustomDBGrid*>(owner))
{
    // The first word-wrap value comes from the owning grid; without a grid owner the editor does
    // not wrap. UpdateContents sets it again for each cell shown.
    wordWrap_ = grid_ != nullptr && grid_->Options().Contains(dgWordWrap);
    ApplyStyle();
}

void TgkInplaceEdit::ApplyStyle()
{
    // Return is never the editor's; a grid cell has no border, so the edit is multi-line.
    SetWantReturns(false);
    // With no border the edit is always multi-line. Wrapping then picks the scroll direction:
    // wrapped text scrolls vertically, unwrapped text scrolls horizontally.
    multiLine_ = !HasBorder || wordWrap_;
    autoVScroll_ = multiLine_ && wordWrap_;
    autoHScroll_ = !(multiLine_ && wordWrap_);
    TMemo::SetWordWrap(wordWrap_);
    ++styleApplications_;
}

void TgkInplaceEdit::SetWordWrap(bool wrap)
{
    // An unchanged value returns early, so the style is not applied again and StyleApplications
    // does not count it.
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    ApplyStyle();
}

ui::TRect TgkInplaceEdit::FormattingRect() const
{
    const int w = ClientWidth(), h = ClientHeight();
    // Right is one pixel short of the client width; the bottom is the full client height.
    return HasBorder ? ui::TRect{0, 0, w - 1, h} : ui::TRect{2, 2, w - 1, h};
}

void TgkInplaceEdit::ApplyFormattingRect(const ui::TRect& rect)
{
    // The rectangle becomes margins measured from each edge, clamped at zero. Example: client
    // 100x20 with rect {2,2,99,20} gives margins 2, 2, 1, 0.
    SetTextMargins({rect.Left, rect.Top, std::max(0, ClientWidth() - rect.Right),
                    std::max(0, ClientHeight() - rect.Bottom)});
}

void TgkInplaceEdit::FontChanged()
{
    ui::TInplaceEdit::FontChanged();
    ApplyFormattingRect(FormattingRect());
}

void TgkInplaceEdit::SetBounds(int left, int top, int width, int height)
{
    if (grid_ != nullptr && grid_->Col() < grid_->LeftCol() &&
        !grid_->Options().Contains(dgColLinesDisableFixed))
        width -= grid_->Options().Contains(dgColLines) ? 1 : 2;
    ui::TInplaceEdit::SetBounds(left, top, width, height);
    ui::TRect rect = FormattingRect();
    // Only the left edge is overridden; the top keeps FormattingRect's value, which is 2 without a
    // border.
    rect.Left = 1;
    ApplyFormattingRect(rect);
    ScrollCaret();  // a narrower or lower editor must not hide where the user types
}

void TgkInplaceEdit::FireCheckValue(bool passes)
{
    if (grid_ != nullptr && grid_->OnCheckValue) grid_->OnCheckValue(this, passes);
}

bool TgkInplaceEdit::CheckValue(const std::string& text)
{
    bool result = true;
    // Empty text passes without a check, so an empty cell never fails its mask.
    if (!text.empty() && HasPictureMask()) {
        TgkPictureValidator validator(Picture.PictureMask, Picture.AutoFill);
        // The validator takes the text by reference, so it works on a copy. Passing false judges
        // the text as it stands, with no literals filled in.
        std::string copy = text;
        result = validator.Picture(copy, false) == prComplete;
    }
    FireCheckValue(result);
    return result;
}

std::string TgkInplaceEdit::TextAfterKey(char key) const
{
    const std::string text = Text();
    // Offsets are byte positions in the UTF-8 text.
    const std::size_t start = static_cast<std::size_t>(SelStart());
    const std::size_t end = start + static_cast<std::size_t>(SelLength());
    if (key == '\b') {
        if (text.empty()) return text;
        // The one character before the caret, whole.
        const std::size_t caret = std::min(end, text.size());
        if (caret == 0) return text;
        // Steps back to the start of the UTF-8 character, so a multi-byte character goes whole.
        // Example: "aé" with caret 3 gives from = 1 and the result "a".
        const std::size_t from = rtl::Utf8PrevCharStart(text, caret);
        return text.substr(0, from) + text.substr(caret);
    }
    // Replaces the selection with the key; min guards an end past the text. Example: "abcd" with
    // SelStart 1 and SelLength 2, key 'x', gives "axd".
    return text.substr(0, start) + std::string(1, key) + text.substr(std::min(end, text.size()));
}

void TgkInplaceEdit::LoadPicture()
{
    // With no grid or an inactive link, the picture settings already loaded are kept.
    if (grid_ == nullptr || !grid_->DataLink().Active()) return;
    db::TField* field = grid_->SelectedField();
    if (field == nullptr) return;
    bool autoFill = true, use = true;
    std::string mask;
    // The entry is looked up by field name in the source gkGetPictureMaskSource picks for this
    // grid and data set.
    gkGetPictureMaskEntry(gkGetPictureMaskSource(grid_, grid_->DataLink().DataSet()), field->FieldName(), autoFill,
                          use, mask);
    UsePictureMask = use;
    Picture.PictureMask = mask;
    Picture.AutoFill = autoFill;
    Picture.AllowInvalidExit = false;
    // Checks the stored text, so OnCheckValue hears at focus time whether the value already there
    // fits the mask.
    CheckValue(field->Text());
}

void TgkInplaceEdit::UpdateContents()
{
    ui::TInplaceEdit::UpdateContents();
    if (grid_ == nullptr) return;
    bool wrap = grid_->Options().Contains(dgWordWrap);
    const int col = grid_->Col();
    const auto& cache = grid_->ColInfoCache();
    // The cache is indexed by grid column, indicator included; the bounds check skips columns that
    // have no cache entry.
    if (col >= 0 && col < static_cast<int>(cache.size()) && cache[static_cast<std::size_t>(col)].ControlType == "URL-Link")
        wrap = false;
    SetWordWrap(wrap);
}

void TgkInplaceEdit::Dispatch(ui::TMessage& m)
{
    ui::TInplaceEdit::Dispatch(m);
    // Runs after the base has handled the message, so the mask is reloaded for the current field
    // each time the editor gains focus.
    if (m.Msg == ui::WM_SETFOCUS) LoadPicture();
}

void TgkInplaceEdit::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    if (grid_ != nullptr) {
        const bool ctrl = shift.Contains(ui::ssCtrl);
        const bool always = grid_->Options().Contains(dgAlwaysShowEditor);
        const int length = static_cast<int>(Text().size());
        const int start = SelStart(), end = SelStart() + SelLength();
        // Right-to-left with dgAlwaysShowEditor: an arrow pressed with Ctrl, or at the text's
        // edge, moves between cells instead of moving the caret. Example: length 5, caret 0, no
        // selection, VK_LEFT goes to the grid.
        if (grid_->UseRightToLeftGrid()) {
            const bool left = key == ui::VK_LEFT && always &&
                              (ctrl || (start == 0 && (start == end || end == length)));
            const bool right = key == ui::VK_RIGHT && always &&
                               (ctrl || (end == length && (start == end || start == 0)));
            if (left || right) {
                grid_->KeyDown(key, shift);
                key = 0;
                return;
            }
        }
        if ((key == ui::VK_RETURN && grid_->KeyOptions().Contains(dgEnterToTab)) ||
            (key == ui::VK_DELETE && ctrl)) {
            // The grid takes focus first, so it handles the key as its own; zeroing the key stops
            // the editor from handling it too.
            grid_->SetFocus();
            grid_->KeyDown(key, shift);
            key = 0;
            return;
        }
    }
    ui::TInplaceEdit::KeyDown(key, shift);
}

void TgkInplaceEdit::KeyUp(ui::TKey& key, ui::TShiftState shift)
{
    const bool del = key == ui::VK_DELETE;
    // Enter becomes Tab on key-up as well, to match KeyDown and KeyPress.
    if (key == ui::VK_RETURN && grid_ != nullptr && grid_->KeyOptions().Contains(dgEnterToTab)) key = ui::VK_TAB;
    ui::TInplaceEdit::KeyUp(key, shift);
    // The check runs after the base has handled the key, so it sees the text with the deletion
    // applied.
    if (del && grid_ != nullptr && grid_->OnCheckValue) CheckValue(Text());
}

void TgkInplaceEdit::KeyPress(char& key)
{
    // Enter as Tab also applies to the character, so no carriage return reaches the text.
    if (key == '\r' && grid_ != nullptr && grid_->KeyOptions().Contains(dgEnterToTab)) key = '\t';
    ui::TInplaceEdit::KeyPress(key);
    if (key == 0 || grid_ == nullptr) return;
    // On a float field the line-feed character is dropped, so it never enters the number.
    if (key == '\n' && dynamic_cast<db::TFloatField*>(grid_->SelectedField()) != nullptr) {
        key = 0;
        return;
    }
    if (!HasPictureMask()) return;
    // Backspace is left to the base to carry out; here only the text it will leave is checked, and
    // only when someone listens.
    if (key == '\b') {
        if (grid_->OnCheckValue) CheckValue(TextAfterKey('\b'));
        return;
    }
    // Control characters below 32 skip the mask.
    if (static_cast<unsigned char>(key) >= 32) PictureKeyPress(key);
}

// The text a key makes under the picture mask and how it fits the mask.
TPicResult TgkInplaceEdit::PictureText(char key, std::string& newText) const
{
    TgkPictureValidator validator(Picture.PictureMask, Picture.AutoFill);
    // The validator may rewrite newText, filling in the mask's literals when AutoFill is on.
    TPicResult r = validator.Picture(newText, Picture.AutoFill);
    if (!Picture.AutoFill || r != prError) return r;
    // Typing over a blank literal of the mask: the blank first, then the key.
    std::string blank = TextAfterKey(' ');
    // When even the blank breaks the mask, the first result stands.
    if (validator.Picture(blank, Picture.AutoFill) == prError) return r;
    blank += key;
    newText = blank;
    return validator.Picture(newText, Picture.AutoFill);
}

// A printable key under a picture mask: the editor takes the text the mask makes of it.
void TgkInplaceEdit::PictureKeyPress(char& key)
{
    const std::string oldText = Text();
    // Whole-text selection is only counted for non-empty text; it puts the caret at the end after
    // the edit.
    const bool allSelected = SelStart() == 0 && SelLength() == static_cast<int>(oldText.size()) && !oldText.empty();
    std::string newText = TextAfterKey(key);
    // Text longer than MaxLength is left alone, with no check fired.
    if (MaxLength() > 0 && static_cast<int>(newText.size()) > MaxLength()) return;
    const TPicResult r = PictureText(key, newText);
    const int caret = SelStart();
    // growth counts literals the mask filled in as well as the key. Example: "12" becoming "123-"
    // gives growth 2.
    const int growth = static_cast<int>(newText.size()) - static_cast<int>(oldText.size());
    bool passes = true;
    switch (r) {
    case prIncomplete:
    case prComplete: {
        SetText(newText);
        int at;
        // Caret placement. With the caret at 2 in "12" and the key '3', "123" is incomplete: 2 + 1
        // = 3. Typing '5' over a selected "2" in "12" gives "15", complete with growth 0: the
        // caret goes to 1 + 1 = 2.
        if (allSelected)
            at = static_cast<int>(newText.size());
        else if (r == prComplete && growth <= 0)
            at = caret + 1;
        else
            at = caret + growth;
        SetSelectionByUser(std::clamp(at, 0, static_cast<int>(newText.size())), 0);
        key = 0;
        passes = r == prComplete;
        break;
    }
    case prError:
        // A selection reaching the end of the old text means the key would land at the end: it is
        // consumed with a beep, and no check is reported.
        if (SelStart() + SelLength() >= static_cast<int>(oldText.size())) {
            key = 0;
            ui::Beep();
            return;
        }
        // Inside the text the key is left unconsumed, and OnCheckValue hears false.
        passes = false;
        break;
    default: break;
    }
    FireCheckValue(passes);
}

}  // namespace grid

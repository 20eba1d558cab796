/*
 * Provides a framed combo box that adds case-insensitive prefix search and completion to the
 * platform combo box, plus a colour-picking combo built on it. Typed characters arrive through
 * Dispatch's WM_CHAR. An editable combo edits and completes its text through EditChar and
 * AutoComplete. A list-only combo builds a search string through SearchChar, and a timer clears
 * that string. Both paths share searchText_ and the settingOwnText_ guard, which tells the
 * text-changed handler which changes the control made itself. The colour combo fills its items
 * with colours carried as item objects, and TFcColorNames renames those items in place.
 */
#include "framedctrls/FcCmboBx.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"

namespace framedctrls {

namespace {

// A message the combo posts to itself: Enter was taken, move the focus as Tab does.
constexpr unsigned kComboTabOnEnter = ui::WM_USER + 0x0F02;

// Control character codes as they arrive in WM_CHAR's WParam; SearchChar and EditChar test for
// them before the Printable check.
constexpr char32_t kBackspace = 8;
constexpr char32_t kEnter = 13;
constexpr char32_t kEscape = 27;

// True from space upward except DEL, and only for Unicode scalar values; Backspace, Enter and
// Escape all fail it, which is why they get their own branches first.
bool Printable(char32_t c) { return c >= 32 && c != 127 && rtl::IsUnicodeScalar(c); }

// The text without its last character (a whole UTF-8 sequence).
std::string DropLastChar(const std::string& s) { return s.substr(0, rtl::Utf8PrevCharStart(s, s.size())); }

// Raises `flag` until the scope ends, then gives it back the value it had.
auto RaisedFor(bool& flag)
{
    // The old value is captured by value, so nested raises unwind correctly: an inner scope ending
    // restores true, and only the outermost restores the original. The flag is captured by
    // reference and must outlive the returned guard.
    const bool was = std::exchange(flag, true);
    return rtl::TScopeExit([&flag, was] { flag = was; });
}

}  // namespace

// ---- TFcCustomComboBox ---------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TFcCustomComboBox, ui::TComboBox)
{
    using C = TFcCustomComboBox;
    // Frame appearance properties take FrameStored as their stored predicate, so that predicate,
    // not only the default value, decides whether they are written out.
    p.Color("Color", &C::ComboColor, &C::SetComboColor, rtl::clWindow).Stored(&C::FrameStored);
    p.Boolean("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey, true);
    p.Integer("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth, 0);
    p.Boolean("FlatButtons", &C::FlatButtons, &C::SetFlatButtons, true).Stored(&C::FrameStored);
    p.Color("FrameColor", &C::FrameColor, &C::SetFrameColor, rtl::clBtnShadow).Stored(&C::FrameStored);
    p.Component<TFcFrameController>("FrameController", &C::FrameController, &C::SetFrameController);
    p.Boolean("FrameFlat", &C::FrameFlat, &C::SetFrameFlat, false).Stored(&C::FrameStored);
    p.Enumeration("FrameFlatStyle", FrameStyleInfo(), &C::FrameFlatStyle, &C::SetFrameFlatStyle, fsStatus)
        .Stored(&C::FrameStored);
    p.Enumeration("FrameFocusStyle", FrameStyleInfo(), &C::FrameFocusStyle, &C::SetFrameFocusStyle, fsLowered)
        .Stored(&C::FrameStored);
    p.Set("FrameSides", SideInfo(), &C::FrameSides, &C::SetFrameSides, kAllSides).Stored(&C::FrameStored);
    p.Enumeration("FrameStyle", FrameStyleInfo(), &C::FrameStyle, &C::SetFrameStyle, fsFlat).Stored(&C::FrameStored);
    // FrameVisible has no default and its own stored predicate, so writing it depends on
    // FrameVisibleStored alone.
    p.Boolean("FrameVisible", &C::FrameVisible, &C::SetFrameVisible, false).NoDefault().Stored(&C::FrameVisibleStored);
    p.Boolean("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter, false);
    p.Boolean("UseFrameController", &C::UseFrameController, &C::SetUseFrameController, true);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    ui::PublishStored(p, ui::TStoredProp::Ctl3D);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::DragKind);
}

TFcCustomComboBox::TFcCustomComboBox(classes::TComponent* owner) : ui::TComboBox(owner) {}

// Stops the search timer and leaves the frame controller. Notification nulls frameController_ if
// the controller was removed first, so a controller that is already gone is not called.
TFcCustomComboBox::~TFcCustomComboBox()
{
    KillTimer(kSearchTimer);
    if (frameController_ != nullptr) frameController_->RemoveControl(this);
}

// mouseChange picks which flag value sets. The frame tracks as active while either flag holds, so
// the mouse leaving a focused combo keeps it active. A repaint is forced only when flat buttons or
// a flat frame are in use.
void TFcCustomComboBox::UpdateFrameState(bool mouseChange, bool value)
{
    if (mouseChange)
        mouseOver_ = value;
    else
        focused_ = value;
    frame_.Track(focused_ || mouseOver_);
    if (flatButtons_ || frame_.flat) Repaint();
}

void TFcCustomComboBox::InvalidKey()
{
    if (beepOnInvalidKey_) ui::Beep();
}

// Returns the first item whose upper-cased text starts with the upper-cased s, or -1. An empty s
// matches item 0 whenever the list has items. Example: items "Apple" and "apricot" with s "AP"
// give 0.
int TFcCustomComboBox::FindItem(const std::string& s) const
{
    const std::string key = rtl::AnsiUpperCase(s);
    // Items() is non-const; the list is only read here.
    auto* items = const_cast<TFcCustomComboBox*>(this)->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (rtl::AnsiUpperCase(items->Get(i)).starts_with(key)) return i;
    return -1;
}

// Offers the character to the overridable KeyPress, so handlers can change it or cancel it by
// setting it to 0. Callers test the returned value with Printable; a cancelled key comes back as
// 0.
char32_t TFcCustomComboBox::DoKeyPress(char32_t key)
{
    // Key press handlers take a byte: characters beyond ASCII pass untouched.
    if (key >= 128) return key;
    char c = static_cast<char>(key);
    KeyPress(c);
    return static_cast<unsigned char>(c);
}

// With settingOwnText_ raised, the CM_TEXTCHANGED handler TextSetFromOutside returns at once, so
// the control's own writes never restart completion.
void TFcCustomComboBox::SetOwnText(const std::string& text)
{
    const auto own = RaisedFor(settingOwnText_);
    SetText(text);
}

// Runs after every text change the control did not make itself, and only in drop-down style with
// the list closed and not at design time. It refreshes the search text, selects the first item
// starting with it, and selects the completed tail.
void TFcCustomComboBox::TextSetFromOutside()
{
    if (settingOwnText_ || ComponentState().Contains(classes::csDesigning) || DroppedDown()) return;
    if (Style() != ui::csDropDown) return;
    // Enter's own text change (the item taken over) leaves the search as it was.
    if (enterPressed_)
        enterPressed_ = false;
    else
        searchText_ = Text();
    // A text that is the chosen item's own came with choosing it: nothing to complete.
    if (ItemIndex() >= 0 && Items()->Get(ItemIndex()) == Text()) return;
    const int index = FindItem(searchText_);
    if (index < 0) return;
    {
        const auto own = RaisedFor(settingOwnText_);
        if (ItemIndex() != index) SetItemIndex(index);
    }
    // The tail beyond the typed prefix is selected, so further typing replaces it. Example: search
    // "re" and item "Red" give start 2 and length 1. The min keeps start inside a text shorter
    // than the search.
    const int start = static_cast<int>(std::min(searchText_.size(), Text().size()));
    SetEditSel(start, static_cast<int>(Text().size()) - start);
}

// Selects under the own-text guard so the resulting text change is not taken for outside input.
// Click and OnChange fire even when the index was already selected.
void TFcCustomComboBox::SelectAndNotify(int index)
{
    {
        const auto own = RaisedFor(settingOwnText_);
        if (ItemIndex() != index) SetItemIndex(index);
    }
    Click();
    OnChange(this);
}

// On a miss the key is rejected through InvalidKey and searchText_ keeps its old value. On a hit
// the search becomes s, and the key is still offered to KeyPress handlers.
void TFcCustomComboBox::FindAndSelect(const std::string& s, char32_t key)
{
    const int index = FindItem(s);
    if (index < 0) {
        InvalidKey();
        return;
    }
    searchText_ = s;
    SelectAndNotify(index);
    DoKeyPress(key);
}

// Unlike FindAndSelect, a miss neither beeps nor touches searchText_ and returns false, so the
// caller writes the text itself. On a hit the item's tail beyond s is left selected.
bool TFcCustomComboBox::AutoComplete(const std::string& s, char32_t key)
{
    const int index = FindItem(s);
    if (index < 0) return false;
    SelectAndNotify(index);
    DoKeyPress(key);
    const int start = static_cast<int>(std::min(s.size(), Text().size()));
    SetEditSel(start, static_cast<int>(Text().size()) - start);
    return true;
}

// Positions outside 0..65535 raise ERangeError; otherwise the caret moves there with an empty
// selection.
void TFcCustomComboBox::SetSelStart(int p)
{
    if (p < 0 || p >= 65536) throw rtl::ERangeError("Range check error");
    SetEditSel(p, 0);
}

// Both the length and the end SelStart()+l are checked; an end of 65536 or more raises
// ERangeError.
void TFcCustomComboBox::SetSelLength(int l)
{
    if (l < 0 || SelStart() + l >= 65536) throw rtl::ERangeError("Range check error");
    SetEditSel(SelStart(), l);
}

// Killing before setting restarts the countdown, so the search is cleared only kSearchMs after the
// last typed character.
void TFcCustomComboBox::RestartSearchTimer()
{
    KillTimer(kSearchTimer);
    SetTimer(kSearchTimer, kSearchMs);
}

// Search for a list that cannot be edited. Backspace drops one UTF-8 character from the search,
// Escape returns to item 0, and a printable character extends the search. Anything else is
// ignored.
void TFcCustomComboBox::SearchChar(char32_t c)
{
    if (c == kBackspace) {
        if (!searchText_.empty()) {
            searchText_ = DropLastChar(searchText_);
            // A search emptied by Backspace selects item 0 directly instead of searching.
            if (searchText_.empty()) {
                SelectAndNotify(0);
                DoKeyPress(c);
                return;
            }
        } else {
            // Backspace on an empty search beeps, then still goes to FindAndSelect below with the
            // empty search.
            InvalidKey();
        }
        // An empty search finds the first item, as every item begins with it.
        FindAndSelect(searchText_, c);
        return;
    }
    if (c == kEscape) {
        SelectAndNotify(0);
        return;
    }
    if (Printable(c)) {
        // While searching_ is raised, the WM_TIMER branch in Dispatch leaves searchText_ alone.
        searching_ = true;
        // Example: search "b" and key 'l' look for "bl"; a miss beeps and the search stays "b".
        FindAndSelect(searchText_ + rtl::Utf8Of(c), c);
        RestartSearchTimer();
        searching_ = false;
    }
}

// Handles a character in an editable combo. Returning true consumes it; returning false passes it
// on to the base WM_CHAR handling. Each edit is worked out on a copy of the text with the current
// selection removed, which mirrors what the edit part would show.
bool TFcCustomComboBox::EditChar(char32_t c)
{
    const std::string& text = Text();
    const int start = SelStart();
    const int length = SelLength();
    // Escape clears both the selection and the search, notifies, then offers the key to handlers.
    if (c == kEscape) {
        SetItemIndex(-1);
        searchText_.clear();
        Click();
        OnChange(this);
        DoKeyPress(c);
        return true;
    }
    // Enter goes to the base control. The flag tells TextSetFromOutside that the text change Enter
    // causes must not replace the search text.
    if (c == kEnter) {
        enterPressed_ = true;
        return false;
    }
    if (c == kBackspace) {
        if (searchText_.empty()) {
            // Nothing to shorten: the text part deletes as it always does.
            InvalidKey();
            return false;
        }
        // The search text follows the text part: the selection, or the character before
        // the caret, goes.
        std::string s = text;
        int caret = start;
        if (length > 0) {
            s.erase(start, length);
        } else if (start > 0) {
            // Without a selection, the whole UTF-8 sequence before the caret goes. Example: "café"
            // with the caret at byte 5, after the two-byte é, gives caret 3 and "caf".
            caret = static_cast<int>(rtl::Utf8PrevCharStart(s, start));
            s.erase(caret, start - caret);
        }
        searchText_ = s;
        OnChange(this);
        // Emptying the text deselects and notifies instead of completing.
        if (searchText_.empty()) {
            SetItemIndex(-1);
            Click();
            OnChange(this);
            DoKeyPress(c);
        }
        // A non-empty text is completed when an item starts with it. Otherwise the shortened text
        // is written under the guard, with the caret where the deletion happened.
        if (!searchText_.empty() && AutoComplete(searchText_, c)) return true;
        SetOwnText(s);
        SetEditSel(caret, 0);
        return true;
    }
    // Other control characters go to the base handler.
    if (!Printable(c)) return false;
    c = DoKeyPress(c);
    // A handler that cancelled the key leaves 0, which is not printable: the key is consumed with
    // no edit.
    if (!Printable(c)) return true;
    std::string s = text;
    if (length > 0) s.erase(start, length);
    // The insertion point is clamped to the text length. Example: text "ab" with byte 1 selected
    // becomes "a", 'x' goes in at 1 to give "ax", and the caret ends at 2.
    s.insert(std::min<std::size_t>(start, s.size()), rtl::Utf8Of(c));
    const int caret = start + static_cast<int>(rtl::Utf8Of(c).size());
    searchText_ = s;
    // AutoComplete gets key 0 because DoKeyPress already offered this character to handlers.
    if (AutoComplete(s, 0)) return true;
    // Typed as it is: the text with the character, the caret after it.
    SetOwnText(s);
    SetEditSel(caret, 0);
    OnChange(this);
    return true;
}

// A negative delta steps down the list, a positive one up, clamped to both ends. With no selection
// (-1), either direction selects item 0: -1+1 is 0 and max(-2,0) is 0.
void TFcCustomComboBox::Wheel(int delta)
{
    if (delta == 0 || Items()->Count() == 0) return;
    const int next = delta < 0 ? std::min(ItemIndex() + 1, Items()->Count() - 1) : std::max(ItemIndex() - 1, 0);
    SelectAndNotify(next);
}

// Frame state is updated before the base handles CM_ENTER but after it handles exit and mouse
// messages.
void TFcCustomComboBox::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    case ui::CM_ENTER:
        UpdateFrameState(false, true);
        TComboBox::Dispatch(m);
        return;
    // On exit the search ends. A drop-down combo whose text matches an item apart from letter case
    // selects the first such item.
    case ui::CM_EXIT:
        TComboBox::Dispatch(m);
        searchText_.clear();
        if (Style() == ui::csDropDown && !Text().empty()) {
            // What was typed becomes the item that reads the same, letter case ignored.
            for (int i = 0; i < Items()->Count(); ++i)
                if (rtl::AnsiSameText(Items()->Get(i), Text())) {
                    SetItemIndex(i);
                    break;
                }
        }
        UpdateFrameState(false, false);
        return;
    case ui::CM_MOUSEENTER:
        TComboBox::Dispatch(m);
        UpdateFrameState(true, true);
        OnMouseEnter(this);
        return;
    case ui::CM_MOUSELEAVE:
        TComboBox::Dispatch(m);
        UpdateFrameState(true, false);
        OnMouseLeave(this);
        return;
    case ui::WM_SIZE:
        TComboBox::Dispatch(m);
        if (frame_.visible) Invalidate();
        return;
    // Text changes that arrive by message are checked for completion after the base has applied
    // them.
    case ui::CM_TEXTCHANGED:
        TComboBox::Dispatch(m);
        TextSetFromOutside();
        return;
    // Editable combos route the character through EditChar and fall back to the base when it
    // declines. Non-editable ones always consume it through SearchChar.
    case ui::WM_CHAR: {
        const auto c = static_cast<char32_t>(m.WParam);
        if (Editable()) {
            if (EditChar(c)) {
                m.Result = 1;
                return;
            }
        } else {
            SearchChar(c);
            m.Result = 1;
            return;
        }
        TComboBox::Dispatch(m);
        return;
    }
    // The search timer fires once in effect: it is killed and the search cleared unless a search
    // is in progress. Its message never reaches the base.
    case ui::WM_TIMER:
        if (static_cast<unsigned>(m.WParam) == kSearchTimer) {
            if (!searching_) {
                KillTimer(kSearchTimer);
                searchText_.clear();
            }
            return;
        }
        TComboBox::Dispatch(m);
        return;
    case ui::WM_MOUSEWHEEL:
        // The open list scrolls by itself; a closed one steps through the items.
        if (!DroppedDown()) {
            // The high word of WParam is taken as a signed delta; Wheel looks only at its sign, so
            // each message moves one item.
            Wheel(ui::SignedHiWord(m.WParam));
            m.Result = 1;
        }
        return;
    // Posted by PostTab. tabPending_ makes extra posted copies do nothing. Focus moves on through
    // the parent form's SelectNext, and nothing happens without a parent form.
    case kComboTabOnEnter:
        if (tabPending_) {
            tabPending_ = false;
            if (ui::TCustomForm* form = ui::GetParentForm(this)) form->SelectNext(this, true, true);
        }
        return;
    default: TComboBox::Dispatch(m);
    }
}

// The focus change is posted rather than made at once, so it happens only after the current key
// message has been handled.
void TFcCustomComboBox::PostTab()
{
    tabPending_ = true;
    PostMessage(kComboTabOnEnter);
}

// Navigation keys reset or refresh the search before the base sees them. Shift+Insert, Ctrl+V and
// Ctrl+X mark a paste or cut for SetTextByUser. With TabOnEnter and the list closed, Enter is
// swallowed (key set to 0) and becomes a tab.
void TFcCustomComboBox::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    using namespace ui;
    switch (key) {
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: SearchAfterMoveKey(key); break;
    case VK_DELETE:
        if (Editable()) SearchAfterDelete();
        break;
    case VK_INSERT:
        if (shift.Contains(ssShift)) pasting_ = true;
        break;
    case 'V':
    case 'X':
        if (shift.Contains(ssCtrl)) pasting_ = true;
        break;
    case VK_RETURN:
        if (tabOnEnter_ && !DroppedDown()) {
            key = 0;
            PostTab();
            return;
        }
        break;
    default: break;
    }
    TComboBox::KeyDown(key, shift);
}

// A move in an editable text keeps its text as the search text when it stays in the line
// (Home, End, Left, Right) and starts the search afresh otherwise; Esc leaves it. A list
// that cannot be edited starts afresh on every one.
void TFcCustomComboBox::SearchAfterMoveKey(ui::TKey key)
{
    using namespace ui;
    if (!Editable())
        searchText_.clear();
    else if (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT)
        searchText_ = Text();
    else if (key != VK_ESCAPE)
        searchText_.clear();
}

// The search text is the text as Delete leaves it: without the selection, or without the
// character after the caret.
void TFcCustomComboBox::SearchAfterDelete()
{
    // Example: text "abc" with the caret at 1 and no selection removes byte range 1..2, leaving
    // the search "ac".
    std::string s = Text();
    const int start = std::min<int>(SelStart(), static_cast<int>(s.size()));
    const int end = SelLength() > 0 ? start + SelLength() : static_cast<int>(rtl::Utf8NextCharStart(s, start));
    s.erase(start, end - start);
    searchText_ = s;
}

// Enter can also arrive as a character. With TabOnEnter and the list closed it is cancelled and
// turned into a tab, as in KeyDown.
void TFcCustomComboBox::KeyPress(char& key)
{
    if (tabOnEnter_ && key == '\r' && !DroppedDown()) {
        key = 0;
        PostTab();
        return;
    }
    // A printable key beeps and is cancelled when a drop-down combo already holds MaxLength
    // characters (counted as UTF-8 characters, not bytes) and nothing is selected to replace. A
    // MaxLength below 1 sets no limit here.
    if (Style() == ui::csDropDown && MaxLength() >= 1 && static_cast<unsigned char>(key) >= 32 &&
        static_cast<int>(rtl::Utf8CharCount(Text())) >= MaxLength() && SelLength() == 0) {
        ui::Beep();
        key = 0;
        return;
    }
    TComboBox::KeyPress(key);
}

// With TabOnEnter set, Enter is added to the keys the base control wants.
bool TFcCustomComboBox::WantsKey(ui::TKey key) const
{
    return (tabOnEnter_ && key == ui::VK_RETURN) || TComboBox::WantsKey(key);
}

// A left click in drop-down style restarts the search from the text shown.
void TFcCustomComboBox::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (button == ui::mbLeft && Style() == ui::csDropDown) searchText_ = Text();
    TComboBox::MouseDown(button, shift, x, y);
}

// The base call runs under the guard, so its text change does not reach TextSetFromOutside. Only a
// change marked by KeyDown as a paste or cut is completed afterwards, and the mark is used up.
void TFcCustomComboBox::SetTextByUser(const std::string& text)
{
    {
        // Typed or pasted by the user: completed below (a paste) or by the key itself.
        const auto own = RaisedFor(settingOwnText_);
        TComboBox::SetTextByUser(text);
    }
    if (pasting_) {
        // A paste or a cut: complete from what the text part holds now.
        pasting_ = false;
        searchText_ = Text();
        AutoComplete(searchText_, 0);
    }
}

// Drawn over the base painting, and only while the frame is visible. First a bevel in the control
// colour. Then, when the flat button is shown, a filled button area of scroll-bar width with a
// downward triangle. Last, flat sides in the frame colour or a styled frame.
void TFcCustomComboBox::PaintOver(ui::TCanvas& canvas)
{
    if (!frame_.visible) return;
    const ui::TRect r{0, 0, Width(), Height()};
    ui::TRect inner;
    DrawBevel(canvas, r, Color(), inner, kAllSides, 2, Color());
    if (FlatButtonShown()) {
        const int bar = ui::ScrollBarExtent();
        const ui::TRect button{Width() - bar - 2, 2, Width() - 2, Height() - 2};
        canvas.Brush()->SetColor(Color());
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.FillRect(button);
        // The triangle's apex sits at (x, y), with its 10-pixel-wide base 5 pixels above. Example:
        // bar 17 and Height 21 put the apex 7 pixels into the button at y 12.
        const int x = button.Left + bar / 2 - 1;
        const int y = 2 + Height() / 2;
        canvas.Pen()->SetColor(rtl::clBlack);
        canvas.Brush()->SetColor(rtl::clBlack);
        canvas.Polygon({{x, y}, {x - 5, y - 5}, {x + 5, y - 5}});
    }
    if (frame_.style == fsFlat)
        DrawSides(canvas, r, frame_.color, inner, frame_.sides, frame_.color);
    else
        DrawFrame(canvas, r, frame_.style, inner, frame_.sides);
}

// Like the frame setters below, this repaints only when the value actually changed; each frame_
// setter reports whether it did.
void TFcCustomComboBox::SetFlatButtons(bool v)
{
    if (v == flatButtons_) return;
    flatButtons_ = v;
    Invalidate();
}

void TFcCustomComboBox::SetComboColor(rtl::TColor c)
{
    if (c == Color()) return;
    SetColor(c);
}

void TFcCustomComboBox::SetFrameColor(rtl::TColor v)
{
    if (frame_.SetColor(v)) Invalidate();
}

void TFcCustomComboBox::SetFrameController(TFcFrameController* c) { AttachFrameController(*this, frameController_, c); }

// frame_.SetFlat decides, given whether the control is loading, whether to call back to make the
// frame visible.
void TFcCustomComboBox::SetFrameFlat(bool v)
{
    if (frame_.SetFlat(v, Loading(), [this] { SetFrameVisible(true); })) Invalidate();
}

void TFcCustomComboBox::SetFrameFlatStyle(TFrameStyle v)
{
    if (frame_.SetFlatStyle(v)) Invalidate();
}

void TFcCustomComboBox::SetFrameFocusStyle(TFrameStyle v)
{
    if (frame_.SetFocusStyle(v)) Invalidate();
}

void TFcCustomComboBox::SetFrameSides(TSides v)
{
    if (frame_.SetSides(v)) Invalidate();
}

void TFcCustomComboBox::SetFrameStyle(TFrameStyle v)
{
    if (frame_.SetStyle(v)) Invalidate();
}

void TFcCustomComboBox::SetFrameVisible(bool v)
{
    if (!frame_.SetVisible(v)) return;
    Changed();
    Invalidate();
}

// Nulls the pointer when the attached controller goes away, so the destructor and later calls
// leave it alone.
void TFcCustomComboBox::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TComboBox::Notification(component, operation);
    if (operation == classes::opRemove && component == frameController_) frameController_ = nullptr;
}

}  // namespace framedctrls

// ---- TFcColorNames ---------------------------------------------------------------------------

namespace framedctrls {

// Runs parallel to BasicColors: entry i names colour i, and RecreateList adds both in this order.
const std::array<const char*, 16>& TFcColorComboBox::BasicNames()
{
    static const std::array<const char*, 16> names{"Black", "Maroon", "Green",  "Olive", "Navy", "Purple",
                                                   "Teal",  "Gray",   "Silver", "Red",   "Lime", "Yellow",
                                                   "Blue",  "Fuchsia", "Aqua",  "White"};
    return names;
}

const std::array<rtl::TColor, 16>& TFcColorComboBox::BasicColors()
{
    static const std::array<rtl::TColor, 16> colors{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return colors;
}

// RecreateList adds entry i as the item carrying colour value 0x80000000 + i, so this order fixes
// each name's colour.
const std::array<const char*, 25>& TFcColorComboBox::SystemNames()
{
    static const std::array<const char*, 25> names{
        "ScrollBar",  "Background",    "ActiveCaption", "InactiveCaption", "Menu",
        "Window",     "WindowFrame",   "MenuText",      "WindowText",      "CaptionText",
        "ActiveBorder", "InactiveBorder", "AppWorkSpace", "Highlight",     "HighlightText",
        "BtnFace",    "BtnShadow",     "GrayText",      "BtnText",         "InactiveCaptionText",
        "BtnHighlight", "3DDkShadow",  "3DLight",       "InfoText",        "InfoBk"};
    return names;
}

namespace {

// The published names of the system colours ("3DDkShadow" is published as DkShadow3D).
const std::array<const char*, 25>& SystemPropertyNames()
{
    // Differs from SystemNames only in the two entries that begin with a digit.
    static const std::array<const char*, 25> names{
        "ScrollBar",  "Background",    "ActiveCaption", "InactiveCaption", "Menu",
        "Window",     "WindowFrame",   "MenuText",      "WindowText",      "CaptionText",
        "ActiveBorder", "InactiveBorder", "AppWorkSpace", "Highlight",     "HighlightText",
        "BtnFace",    "BtnShadow",     "GrayText",      "BtnText",         "InactiveCaptionText",
        "BtnHighlight", "DkShadow3D",  "Light3D",       "InfoText",        "InfoBk"};
    return names;
}

}  // namespace

// Registers Default, Custom, and one string property per basic and system colour, each lambda
// capturing its slot index. Property names come from SystemPropertyNames and defaults from
// SystemNames, so the property DkShadow3D defaults to "3DDkShadow".
GW_IMPLEMENT_CLASS(TFcColorNames, classes::TPersistent)
{
    using C = TFcColorNames;
    p.String("Default", &C::Default, &C::SetDefault, "Default");
    p.String("Custom", &C::Custom, &C::SetCustom, "Custom");
    for (int i = 0; i < 16; ++i)
        p.String(
            TFcColorComboBox::BasicNames()[i], [i](const C& n) { return n.Basic(i); },
            [i](C& n, const std::string& s) { n.SetBasic(i, s); }, TFcColorComboBox::BasicNames()[i]);
    for (int i = 0; i < 25; ++i)
        p.String(
            SystemPropertyNames()[i], [i](const C& n) { return n.System(i); },
            [i](C& n, const std::string& s) { n.SetSystem(i, s); }, TFcColorComboBox::SystemNames()[i]);
}

// owner may be null, as for the snapshot RecreateList makes; each setter then only stores the
// name.
TFcColorNames::TFcColorNames(TFcColorComboBox* owner) : owner_(owner)
{
    default_ = "Default";
    custom_ = "Custom";
    for (int i = 0; i < 16; ++i) basic_[i] = TFcColorComboBox::BasicNames()[i];
    for (int i = 0; i < 25; ++i) system_[i] = TFcColorComboBox::SystemNames()[i];
}

namespace {

// Renames item `index` keeping the selection.
void Rename(TFcColorComboBox& combo, int index, const std::string& text)
{
    // The colour object is read before Put and written back after, and the selection is reapplied.
    // Whatever Put does to them, the item keeps its colour and the combo its selection.
    if (index < 0 || index >= combo.Items()->Count() || combo.Items()->Get(index) == text) return;
    const int selected = combo.ItemIndex();
    const std::any color = combo.Items()->GetObject(index);
    combo.Items()->Put(index, text);
    combo.Items()->PutObject(index, color);
    combo.SetItemIndex(selected);
}

}  // namespace

// Each setter stores the name, renames the matching item when it is shown, and marks names changed
// unless the owner is building. Only edits made outside a rebuild therefore count as renamings.
void TFcColorNames::SetDefault(const std::string& s)
{
    default_ = s;
    if (owner_ == nullptr) return;
    if (owner_->ShowDefaultColor()) Rename(*owner_, 0, s);
    if (!owner_->building_) owner_->namesChanged_ = true;
}

void TFcColorNames::SetBasic(int i, const std::string& s)
{
    basic_.at(i) = s;
    if (owner_ == nullptr) return;
    // Basic colour i sits at item i, or i+1 behind a Default item; example: i 9 with Default shown
    // renames item 10.
    Rename(*owner_, i + (owner_->ShowDefaultColor() ? 1 : 0), s);
    if (!owner_->building_) owner_->namesChanged_ = true;
}

void TFcColorNames::SetSystem(int i, const std::string& s)
{
    system_.at(i) = s;
    if (owner_ == nullptr) return;
    // System colour i follows the 16 basic ones; example: i 0 with Default shown renames item 17.
    if (owner_->ShowSysColors()) Rename(*owner_, 16 + i + (owner_->ShowDefaultColor() ? 1 : 0), s);
    if (!owner_->building_) owner_->namesChanged_ = true;
}

void TFcColorNames::SetCustom(const std::string& s)
{
    custom_ = s;
    if (owner_ == nullptr) return;
    // When shown, Custom is always the last item.
    if (owner_->ShowCustomColor()) Rename(*owner_, owner_->Items()->Count() - 1, s);
    if (!owner_->building_) owner_->namesChanged_ = true;
}

// Copies through the setters, so the owner's items are renamed too. The Show flags tested here are
// this object's own, copied from the owner in RecreateList. Names of items not shown are skipped,
// while basic names are always copied. Other sources go to the base Assign.
void TFcColorNames::Assign(const classes::TPersistent& source)
{
    const auto* other = dynamic_cast<const TFcColorNames*>(&source);
    if (other == nullptr) {
        classes::TPersistent::Assign(source);
        return;
    }
    if (ShowDefaultColor) SetDefault(other->default_);
    for (int i = 0; i < 16; ++i) SetBasic(i, other->basic_[i]);
    if (ShowSysColors)
        for (int i = 0; i < 25; ++i) SetSystem(i, other->system_[i]);
    if (ShowCustomColor) SetCustom(other->custom_);
}

// ---- TFcColorComboBox ------------------------------------------------------------------------

namespace {

// ColorNames is written out only once a name was changed outside a rebuild.
bool NamesStored(const TFcColorComboBox& c) { return c.NamesChanged(); }

}  // namespace

GW_IMPLEMENT_CLASS(TFcColorComboBox, TFcCustomComboBox)
{
    using C = TFcColorComboBox;
    p.Color("DefaultColor", &C::DefaultColor, &C::SetDefaultColor, 0);
    p.Color("CustomColor", &C::CustomColor, &C::SetCustomColor, 0);
    p.Object("ColorNames", [](const C& c) { return c.ColorNames(); }).Stored(&NamesStored);
    p.Boolean("ShowSysColors", &C::ShowSysColors, &C::SetShowSysColors, true);
    p.Boolean("ShowColorNames", &C::ShowColorNames, &C::SetShowColorNames, true);
    p.Boolean("ShowDefaultColor", &C::ShowDefaultColor, &C::SetShowDefaultColor, true);
    p.Boolean("ShowCustomColor", &C::ShowCustomColor, &C::SetShowCustomColor, true);
    p.Set("ColorDlgOptions", ui::ColorDialogOptionInfo(), &C::ColorDlgOptions, &C::SetColorDlgOptions,
          ui::TColorDialogOptions{ui::cdFullOpen});
    p.Strings("CustomColors", [](const C& c) { return c.CustomColors(); });
    p.Color("SelectedColor", &C::GetSelectedColor, &C::SetSelectedColor, 0);
    p.PublishOnly({// its own
                   "DefaultColor", "CustomColor", "ColorNames", "ShowSysColors", "ShowColorNames", "ShowDefaultColor",
                   "ShowCustomColor", "ColorDlgOptions", "CustomColors", "SelectedColor",
                   // the framed combo's
                   "BeepOnInvalidKey", "DropDownCount", "DropDownWidth", "FlatButtons", "FrameColor", "FrameFlat",
                   "FrameFlatStyle", "FrameFocusStyle", "FrameSides", "FrameStyle", "FrameVisible", "FrameController",
                   "ItemHeight", "TabOnEnter", "UseFrameController", "OnCloseUp", "OnMouseEnter", "OnMouseLeave",
                   // the usual control properties
                   "Align", "Anchors", "BiDiMode", "Color", "Constraints", "Ctl3D", "DragCursor", "DragKind",
                   "DragMode", "Enabled", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont",
                   "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                   // and events
                   "OnChange", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnKeyDown",
                   "OnKeyPress", "OnKeyUp", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEndDock",
                   "OnStartDock", "OnEnter", "OnExit", "OnContextPopup"});
}

// Items are owner-drawn with heights from MeasureItem. Editing the custom colour list normalises
// it unless a rebuild or assignment is under way. The items are built at once.
TFcColorComboBox::TFcColorComboBox(classes::TComponent* owner)
    : TFcCustomComboBox(owner), names_(std::make_unique<TFcColorNames>(this))
{
    SetStyle(ui::csOwnerDrawVariable);
    customColors_.OnChange = [this](rtl::TStringList&) {
        if (!building_) NormalizeCustomColors();
    };
    RecreateList();
}

TFcColorComboBox::~TFcColorComboBox() = default;

// An index outside the list answers the default colour; an item whose object holds no TColor
// answers 0.
rtl::TColor TFcColorComboBox::GetItemColor(int index) const
{
    auto* items = const_cast<TFcColorComboBox*>(this)->Items();
    if (index < 0 || index >= items->Count()) return defaultColor_;
    const std::any object = items->GetObject(index);
    if (const auto* c = std::any_cast<rtl::TColor>(&object)) return *c;
    return 0;
}

void TFcColorComboBox::SetItemColor(int index, rtl::TColor c)
{
    if (index >= 0 && index < Items()->Count()) Items()->PutObject(index, std::any(c));
}

// Rebuild order: snapshot renamed names, raise building_, refill the items, and reset names to the
// built-in texts. After building_ drops, the snapshot is reapplied through Assign, which renames
// the items and marks names changed again. Item 0 is then selected.
void TFcColorComboBox::RecreateList()
{
    // Names renamed after creation survive the rebuild.
    std::unique_ptr<TFcColorNames> kept;
    // A snapshot is taken only when names were changed; its null owner makes its setters store
    // only.
    if (Items()->Count() > 0 && namesChanged_) {
        kept = std::make_unique<TFcColorNames>(nullptr);
        kept->default_ = names_->default_;
        kept->custom_ = names_->custom_;
        kept->basic_ = names_->basic_;
        kept->system_ = names_->system_;
    }
    building_ = true;
    names_->ShowSysColors = showSysColors_;
    names_->ShowDefaultColor = showDefaultColor_;
    names_->ShowCustomColor = showCustomColor_;
    Items()->BeginUpdate();
    Items()->Clear();
    // Layout is [Default], 16 basic, [25 system], [Custom]: with everything shown that is 43
    // items, with Custom at 42; with none of the optional parts it is 16.
    if (showDefaultColor_) Items()->AddObject("Default", std::any(defaultColor_));
    for (int i = 0; i < 16; ++i) Items()->AddObject(BasicNames()[i], std::any(BasicColors()[i]));
    if (showSysColors_)
        for (int i = 0; i < 25; ++i)
            Items()->AddObject(SystemNames()[i], std::any(static_cast<rtl::TColor>(0x80000000u + i)));
    if (showCustomColor_) Items()->AddObject("Custom", std::any(customColor_));
    Items()->EndUpdate();
    // Brings names_ in line with the texts just added, under building_ so no change is marked.
    SetDefaultNames();
    building_ = false;
    if (kept) names_->Assign(*kept);
    SetItemIndex(0);
}

// building_ returns to its previous value, so this works both inside RecreateList and alone.
void TFcColorComboBox::SetDefaultNames()
{
    const bool wasBuilding = building_;
    building_ = true;
    // The defaults are what the items were built with; keep a renamed set's flag as it is.
    names_->SetDefault("Default");
    for (int i = 0; i < 16; ++i) names_->SetBasic(i, BasicNames()[i]);
    for (int i = 0; i < 25; ++i) names_->SetSystem(i, SystemNames()[i]);
    names_->SetCustom("Custom");
    building_ = wasBuilding;
}

// Rewrites each "name=value" entry with its value parsed as hex, masked to the low 24 bits and
// printed as six lowercase digits; entries without '=' stay as they are. Example: "A=FF" becomes
// "A=0000ff". building_ keeps Put from re-entering through OnChange and is lowered even when
// parsing throws.
void TFcColorComboBox::NormalizeCustomColors()
{
    building_ = true;
    try {
        for (int i = 0; i < customColors_.Count(); ++i) {
            const std::string entry = customColors_.Get(i);
            const auto eq = entry.find('=');
            if (eq == std::string::npos) continue;
            const std::string value = entry.substr(eq + 1);
            const int n = rtl::HexToInt(value);  // EConvertError names the value
            const std::string hex = rtl::LowerCase(rtl::IntToHex(n & 0xFFFFFF, 6));
            customColors_.Put(i, entry.substr(0, eq + 1) + hex);
        }
    } catch (...) {
        building_ = false;
        throw;
    }
    building_ = false;
}

// The whole list is assigned without per-change normalising, then normalised once.
void TFcColorComboBox::SetCustomColors(const rtl::TStrings& colors)
{
    building_ = true;
    customColors_.Assign(colors);
    building_ = false;
    NormalizeCustomColors();
}

// Stores the colour, and when Default is shown also updates item 0.
void TFcColorComboBox::SetDefaultColor(rtl::TColor c)
{
    defaultColor_ = c;
    if (showDefaultColor_) SetItemColor(0, c);
    Invalidate();
}

void TFcColorComboBox::SetCustomColor(rtl::TColor c)
{
    customColor_ = c;
    // Custom is the last item when shown; otherwise only the stored colour changes.
    if (showCustomColor_) SetItemColor(Items()->Count() - 1, c);
    Invalidate();
}

// Changing which items are present rebuilds the list, which reselects item 0.
void TFcColorComboBox::SetShowCustomColor(bool v)
{
    if (v == showCustomColor_) return;
    showCustomColor_ = v;
    RecreateList();
}

void TFcColorComboBox::SetShowDefaultColor(bool v)
{
    if (v == showDefaultColor_) return;
    showDefaultColor_ = v;
    RecreateList();
}

void TFcColorComboBox::SetShowSysColors(bool v)
{
    if (v == showSysColors_) return;
    showSysColors_ = v;
    RecreateList();
}

void TFcColorComboBox::SetShowColorNames(bool v)
{
    if (v == showColorNames_) return;
    showColorNames_ = v;
    Invalidate();
}

// With nothing selected, the default colour is answered.
rtl::TColor TFcColorComboBox::GetSelectedColor() const
{
    return ItemIndex() >= 0 ? GetItemColor(ItemIndex()) : defaultColor_;
}

// The first item holding the colour wins, so a Default item with the same colour as a basic one is
// picked over it. On a miss the colour is stored as the custom colour even when Custom is hidden.
// OnChange fires except while loading.
void TFcColorComboBox::SetSelectedColor(rtl::TColor c)
{
    int found = -1;
    for (int i = 0; i < Items()->Count(); ++i)
        if (GetItemColor(i) == c) {
            found = i;
            break;
        }
    if (found < 0) {
        // Only a shown "Custom" item can hold a colour that no other item has; without it
        // no item is selected (the last item would read back as another colour).
        SetCustomColor(c);
        found = showCustomColor_ ? CustomIndex() : -1;
    }
    SetItemIndex(found);
    if (!Loading()) OnChange(this);
}

// The selected colour is read before the change and reselected by value after it, except while
// loading.
void TFcColorComboBox::SetFrameVisible(bool v)
{
    const rtl::TColor selected = GetSelectedColor();
    TFcCustomComboBox::SetFrameVisible(v);
    if (!Loading()) SetSelectedColor(selected);
}

// After loading, a list that has items but no selection selects item 0.
void TFcColorComboBox::Loaded()
{
    TFcCustomComboBox::Loaded();
    if (ItemIndex() < 0 && Items()->Count() > 0) SetItemIndex(0);
}

void TFcColorComboBox::Dispatch(ui::TMessage& m)
{
    if (m.Msg == ui::CM_FONTCHANGED) {
        // Item heights follow the font.
        TFcCustomComboBox::Dispatch(m);
        Changed();
        return;
    }
    TFcCustomComboBox::Dispatch(m);
}

// An index below 0 gets the bare font height; items get 4 pixels more.
void TFcColorComboBox::MeasureItem(int index, int& height)
{
    height = GetFontHeight(*Font()) + (index >= 0 ? 4 : 0);
}

// List rows shown with names hand the base a rectangle starting 24 pixels further right; DrawItem
// moves the left edge back by the same 24.
void TFcColorComboBox::PaintItem(int index, const ui::TRect& rect, ui::TOwnerDrawState state)
{
    ui::TRect r = rect;
    // Rows keep a strip for the swatch left of the name.
    if (showColorNames_ && !state.Contains(ui::odComboBoxEdit)) r.Left += 24;
    TFcCustomComboBox::PaintItem(index, r, state);
}

// Paints one row: background, a swatch in the item's colour with a shadow pen and an outline, an
// ellipsis for Custom, then the name right of the swatch when names are shown. An index outside
// the list gets only the background.
void TFcColorComboBox::DrawItem(int index, const ui::TRect& rect, ui::TOwnerDrawState state)
{
    ui::TCanvas& canvas = *Canvas();
    ui::TRect r = rect;
    if (showColorNames_ && !state.Contains(ui::odComboBoxEdit)) r.Left -= 24;
    canvas.FillRect(r);
    if (index < 0 || index >= Items()->Count()) return;
    const bool field = state.Contains(ui::odComboBoxEdit);
    const bool isCustom = showCustomColor_ && index == Items()->Count() - 1;
    const int inset = field ? 2 : 4;
    // The swatch is inset 2 pixels in the edit field and 4 in list rows. With names it is 14 wide;
    // without names it spans the row, less 20 on Custom for the ellipsis.
    ui::TRect swatch{r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
    if (showColorNames_)
        swatch.Right = swatch.Left + 14;
    else if (isCustom)
        swatch.Right -= 20;
    const rtl::TColor color = GetItemColor(index);
    canvas.Brush()->SetColor(color);
    canvas.Pen()->SetColor(rtl::clBtnShadow);
    canvas.Rectangle(swatch);
    const rtl::TColor rgb = rtl::ColorToRGB(color);
    // Dark means every RGB byte is at most 0x80 after system colours are resolved. Example:
    // 0x808080 counts as dark and gets a black outline, while 0xC0C0C0 gets a 0x808080 one.
    const bool dark = (rgb & 0xFF) <= 0x80 && ((rgb >> 8) & 0xFF) <= 0x80 && ((rgb >> 16) & 0xFF) <= 0x80;
    ui::TRect inner;
    const rtl::TColor outline = dark ? rtl::clBlack : rtl::TColor{0x808080};
    DrawSides(canvas, swatch, outline, inner, kAllSides, outline);
    if (state.Contains(ui::odSelected)) {
        canvas.Brush()->SetColor(rtl::clHighlight);
        canvas.Pen()->SetColor(rtl::clHighlightText);
    } else {
        canvas.Brush()->SetColor(Color());
        canvas.Pen()->SetColor(Enabled() ? rtl::clBlack : rtl::clGrayText);
    }
    // Three 2-by-3 rectangles, 16, 12 and 8 pixels in from the right edge and 4 to 7 pixels above
    // the bottom, in the highlight or normal pen and brush chosen above.
    if (isCustom) {
        // An ellipsis mark: the item opens a dialog.
        for (int x : {16, 12, 8}) canvas.Rectangle(r.Right - x, r.Bottom - 7, r.Right - x + 2, r.Bottom - 4);
    }
    if (showColorNames_) {
        if (!Enabled()) canvas.Font()->SetColor(rtl::clGrayText);
        // The name is centred vertically using the height of "Yy".
        const int h = canvas.TextHeight("Yy");
        const int left = showColorNames_ ? swatch.Right + 6 : r.Left + 2;
        canvas.TextOut(left, r.Top + ((r.Bottom - r.Top) - h) / 2, Items()->Get(index));
    }
}

// When the list closes with Custom accepted, a colour dialog opens, seeded with the current
// colour, the custom colour list and the options. On OK the list comes back normalised, Custom
// takes the chosen colour and OnChange fires. On Cancel nothing changes.
void TFcColorComboBox::CloseUp(bool accepted)
{
    TFcCustomComboBox::CloseUp(accepted);
    if (!accepted || !showCustomColor_ || ItemIndex() != CustomIndex() || ItemIndex() < 0) return;
    ui::TColorDialog dialog(nullptr);
    dialog.SetColor(GetSelectedColor());
    dialog.CustomColors()->Assign(customColors_);
    dialog.SetOptions(colorDlgOptions_);
    if (!dialog.Execute()) return;
    SetCustomColors(*dialog.CustomColors());
    SetCustomColor(dialog.Color());
    OnChange(this);
}

}  // namespace framedctrls

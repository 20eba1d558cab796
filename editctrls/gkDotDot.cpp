/*
 * A data-aware edit with a button at its right edge that opens a dialog through OnButtonDialog.
 * The constructor puts the button inside its own child window (host_), and LayoutButton sizes that
 * window, narrows the text area to stop before it, and redraws the glyph. RefreshGlyph paints the
 * button face through DrawButton into a bitmap and loads it as the button's glyph. A left press on
 * the button reaches ButtonPress, or a click reaches ButtonClick, depending on Switches[2]; keys
 * and mouse clicks on the text go through ToggleDropDown to DropDown or CloseUp.
 */
#include "editctrls/gkDotDot.h"

#include <algorithm>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/CellEditorHost.h"
#include "gkshared/GridRoutines.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace editctrls {

namespace dotdot {

GW_IMPLEMENT_CLASS(TBtnWinControl, ui::TWinControl) {}

// combo_ is only read to ask its ControlState before painting, and a null combo_ is tolerated.
TBtnWinControl::TBtnWinControl(classes::TComponent* owner, TgkDBCustomCombo* combo)
    : ui::TWinControl(owner), combo_(combo)
{
}

void TBtnWinControl::Dispatch(ui::TMessage& m)
{
    // A copy in a grid cell has no button.
    if (m.Msg == ui::WM_PAINT && combo_ != nullptr && gkshared::gkIsPaintCopy(combo_->ControlState())) return;
    ui::TWinControl::Dispatch(m);
}

GW_IMPLEMENT_CLASS(TgkComboDlgButton, ui::TSpeedButton) {}

TgkComboDlgButton::TgkComboDlgButton(classes::TComponent* owner, TgkDBCustomCombo* combo)
    : ui::TSpeedButton(owner), combo_(combo)
{
}

void TgkComboDlgButton::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    ui::TSpeedButton::MouseDown(button, shift, x, y);
    // This path runs only while Switches[2] is off; the OnClick handler set in the combo's
    // constructor runs only while it is on, so one left click never takes both paths.
    if (button == ui::mbLeft && combo_ != nullptr && !combo_->Switches[2]) combo_->ButtonPress();
}

void TgkComboDlgButton::Dispatch(ui::TMessage& m)
{
    // Same rule as the host window: when the combo is painted as a copy, the button skips its
    // paint as well.
    if (m.Msg == ui::WM_PAINT && combo_ != nullptr && gkshared::gkIsPaintCopy(combo_->ControlState())) return;
    ui::TSpeedButton::Dispatch(m);
}

GW_IMPLEMENT_CLASS(TgkComboButtonEffects, TgkButtonEffects) {}

void TgkComboButtonEffects::Refresh()
{
    // Effects can belong to other control types; only a combo gets its glyph redrawn (it depends
    // on Flat and Transparent) and its button laid out again.
    if (auto* combo = dynamic_cast<TgkDBCustomCombo*>(Control())) {
        combo->RefreshGlyph();
        combo->LayoutButton();
    }
}

}  // namespace dotdot

namespace {

// The arrow a flat or transparent drop-down button shows: a small black triangle pointing
// down on the button's face.
void LoadDropDownGlyph(ui::TPicture& glyph)
{
    ui::TBitmap arrow(7, 4);
    arrow.Fill(rtl::clBtnFace);
    // Row r fills columns r to 6-r, so the rows are 7, 5, 3 and 1 pixels wide, which gives a
    // triangle pointing down.
    for (int row = 0; row < 4; ++row)
        for (int x = row; x < 7 - row; ++x) arrow.SetPixel(x, row, rtl::clBlack);
    glyph.LoadFromBytes(ui::EncodeBmp(arrow));
}

}  // namespace

GW_IMPLEMENT_CLASS(TgkDBCustomCombo, TgkDBCustomEdit) {}

TgkDBCustomCombo::TgkDBCustomCombo(classes::TComponent* owner) : TgkDBCustomEdit(owner)
{
    host_ = new dotdot::TBtnWinControl(this, this);
    host_->SetParent(this);
    // The width is at least 17 (for example 20 when the scroll bar extent is 16); the height of 17
    // holds only until LayoutButton sizes the host to the client height.
    host_->SetBounds(0, 0, std::max(ui::ScrollBarExtent() + 4, 17), 17);
    button_ = new dotdot::TgkComboDlgButton(this, this);
    button_->SetParent(host_);
    button_->SetBounds(0, 0, AutoButtonWidth(), 17);
    button_->OnClick = [this](classes::TObject*) {
        // Clicks react only with Switches[2] set; otherwise the button's MouseDown calls
        // ButtonPress instead.
        if (Switches[2]) ButtonClick();
    };
    // The effects object exists before the first RefreshGlyph, so the first glyph already follows
    // its Flat and Transparent settings.
    effects_ = std::make_unique<dotdot::TgkComboButtonEffects>(this, button_);
    RefreshGlyph();
}

TgkDBCustomCombo::~TgkDBCustomCombo() = default;

// The scroll bar width, but never below 15 pixels.
int TgkDBCustomCombo::AutoButtonWidth() { return std::max(ui::ScrollBarExtent(), 15); }

// A host not yet created counts as hidden.
bool TgkDBCustomCombo::ShowButton() const { return host_ != nullptr && host_->Visible(); }

void TgkDBCustomCombo::SetShowButton(bool v)
{
    if (v == ShowButton()) return;
    host_->SetVisible(v);
    // While loading, the text area is left alone; Loaded calls LayoutButton, which sets it once.
    if (!Loading()) SetEditRect();
    Invalidate();
}

void TgkDBCustomCombo::SetButtonStyle(TgkComboButtonStyle v)
{
    if (v == buttonStyle_) return;
    buttonStyle_ = v;
    RefreshGlyph();
    button_->Invalidate();
}

void TgkDBCustomCombo::SetButtonWidth(int v)
{
    if (v == buttonWidth_) return;
    buttonWidth_ = v;
    // A width of 0 stays stored as 0 and means the automatic width, which Loaded applies again.
    button_->SetWidth(v == 0 ? AutoButtonWidth() : v);
    LayoutButton();
}

ui::TPicture* TgkDBCustomCombo::ButtonGlyph() const { return button_->Glyph(); }

void TgkDBCustomCombo::SetLimitEditRect(bool v)
{
    limitEditRect_ = v;
    SetEditRect();
}

ui::TRect TgkDBCustomCombo::EditRect() const
{
    ui::TRect r = TgkDBCustomEdit::EditRect();
    // The text stops 2 pixels short of the button window, or of the client edge when the button is
    // hidden.
    r.Right = (ShowButton() ? host_->Left() : ClientWidth()) - 2;
    return r;
}

int TgkDBCustomCombo::ReservedButtonWidth() const { return host_->Width(); }

int TgkDBCustomCombo::TextRightEdge() const
{
    return ShowButton() ? host_->Left() - 1 : ClientWidth() - 1;
}

// With TextEntryMode at 1 the text counts as editable only while dropped down; with any other
// value it always counts as editable.
bool TgkDBCustomCombo::IsEditable() const { return TextEntryMode != 1 || IsDroppedDown(); }

void TgkDBCustomCombo::LayoutButton()
{
    if (host_ == nullptr) return;
    // A frame takes 2 pixels off the top and bottom of the button window.
    const int inset = frame_.IsFrameEnabled() ? 2 : 0;
    const int w = button_->Width();
    const int ch = ClientHeight();
    if (borderStyle_ == ui::bsSingle && !frame_.IsFrameEnabled() && !InGrid()) {
        // Single border, no frame and not in a grid: the button window sits 4 pixels in from the
        // right (Width 120, w 17 gives Left 99) and takes the full client height.
        host_->SetBounds(Width() - w - 4, inset, w, std::max(0, ch - inset));
        button_->SetBounds(0, 0, w, host_->Height());
    } else {
        host_->SetBounds(Width() - w - inset - FrameRingWidth(), inset, w, std::max(0, ch - 2 * inset));
        // Here the button starts one pixel above its window and is one pixel taller, so its top
        // edge row is clipped by the window.
        button_->SetBounds(0, -1, w, host_->Height() + 1);
    }
    // The text area follows the new button position, and the glyph is redrawn because its bitmap
    // size follows the button size.
    SetEditRect();
    RefreshGlyph();
}

void TgkDBCustomCombo::Resize()
{
    TgkDBCustomEdit::Resize();
    LayoutButton();
}

void TgkDBCustomCombo::Loaded()
{
    // The automatic width must be set before the layout, since LayoutButton reads the button's
    // width.
    if (buttonWidth_ == 0) button_->SetWidth(AutoButtonWidth());
    LayoutButton();
    TgkDBCustomEdit::Loaded();
}

// ---- Button face --------------------------------------------------------------------------------

void TgkDBCustomCombo::DrawButton(ui::TCanvas& canvas, const ui::TRect& rect, bool& defaultPaint)
{
    // A custom style leaves defaultPaint as given, so the caller keeps the button's own painting.
    if (buttonStyle_ == cbsCustom) return;
    defaultPaint = false;
    const bool down = button_->Down();
    const bool readOnly = ui::TEdit::ReadOnly();
    if (buttonStyle_ == cbsDownArrow) {
        gkshared::gkDrawDropDownButton(canvas, rect, down, false, Enabled());
        return;
    }
    // A flat button drops its edges unless the mouse is over it or the text is read-only.
    const bool noEdge = button_->Flat() && !MouseOver() && !readOnly;
    gkshared::gkDrawEllipsisButton(canvas, rect, down, false, effects_ != nullptr && effects_->Transparent(), noEdge);
}

void TgkDBCustomCombo::RefreshGlyph()
{
    if (button_ == nullptr || buttonStyle_ == cbsCustom) return;
    ui::TPicture& glyph = *button_->Glyph();
    const bool look = effects_ != nullptr && (effects_->Flat() || effects_->Transparent());
    if (buttonStyle_ == cbsDownArrow && look) {
        LoadDropDownGlyph(glyph);
        return;
    }
    const int w = button_->Width(), h = button_->Height();
    // The face bitmap is 4 pixels smaller each way, so there is nothing to draw for a button of 4
    // pixels or less.
    if (w <= 4 || h <= 4) return;
    // The window's own button draws its face and edges: it shows what lies inside them, the
    // face drawn over the button's whole size around a picture of its inside.
    ui::TBitmap face(w - 4, h - 4);
    face.Fill(rtl::clBtnFace);
    bool defaultPaint = true;
    // The rectangle starts at -2, so the edges fall outside the bitmap; for a 17 by 17 button, the
    // 13 by 13 bitmap receives the part of {-2,-2,15,15} inside them.
    DrawButton(*face.Canvas(), {-2, -2, w - 2, h - 2}, defaultPaint);
    // DrawButton left defaultPaint set, so nothing was drawn and the glyph stays as it is.
    if (defaultPaint) return;
    glyph.LoadFromBytes(ui::EncodeBmp(face));
    button_->Invalidate();
}

// ---- Opening and closing --------------------------------------------------------------------------

void TgkDBCustomCombo::DropDown()
{
    // Without a handler nothing happens, and dialogActive_ is never set.
    if (!OnButtonDialog) return;
    dialogActive_ = true;
    // A handler that raises leaves the control closed all the same.
    const rtl::TScopeExit closed([this] {
        dialogActive_ = false;
        Invalidate();
    });
    Invalidate();
    // With editOnDropDown_ and a dataset, editing is prepared before the handler runs.
    if (editOnDropDown_ && DataSource() != nullptr && DataSource()->DataSet() != nullptr) EditCanModify();
    OnButtonDialog(this);
    // After the dialog, a text that may not be typed into hides its caret.
    if (!IsEditable()) SetCaretHidden(true);
}

void TgkDBCustomCombo::CloseUp(bool accept)
{
    // Only accepting marks the text modified; closing without accepting changes nothing here.
    if (accept) SetModified(true);
}

void TgkDBCustomCombo::ToggleDropDown()
{
    if (IsDroppedDown())
        CloseUp(true);
    else
        DropDown();
}

void TgkDBCustomCombo::ButtonClick()
{
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    // The dialog opens only if the control holds the focus after this, or in an MDI child whose
    // form names this control as its active control.
    if (CanFocus() && !Focused()) SetFocus();
    const ui::TCustomForm* form = ui::GetParentForm(this);
    const bool mdiChild = form != nullptr && form->FormStyle() == ui::fsMDIChild;
    if (Focused() || (mdiChild && form->ActiveControl() == this)) DropDown();
}

void TgkDBCustomCombo::ButtonPress()
{
    // A press while dropped down but unfocused first takes the focus; if focus is refused, the
    // drop-down is not closed.
    if (IsDroppedDown() && !Focused()) {
        SetFocus();
        if (!Focused()) return;
    }
    ToggleDropDown();
}

// ---- Keys and mouse -------------------------------------------------------------------------------

bool TgkDBCustomCombo::WantsKey(ui::TKey key) const
{
    // While dropped down, Return and Escape are kept, so KeyDown can close with them.
    if (IsDroppedDown() && (key == ui::VK_RETURN || key == ui::VK_ESCAPE)) return true;
    return TgkDBCustomEdit::WantsKey(key);
}

void TgkDBCustomCombo::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // The Alt state is read from the keyboard as well, in case shift does not carry it.
    if (ui::IsKeyDown(ui::VK_MENU)) shift.Include(ui::ssAlt);
    const bool alt = shift.Contains(ui::ssAlt);
    if ((alt && (key == ui::VK_UP || key == ui::VK_DOWN)) || (key == ui::VK_F4 && !alt)) {
        // The key is consumed even when a binding without a field blocks the toggle.
        if (!BoundWithoutField()) ToggleDropDown();
        key = 0;
        return;
    }
    if ((key == ui::VK_RETURN || key == ui::VK_ESCAPE) && IsDroppedDown() && !alt) {
        // Return accepts; Escape closes without marking the text modified.
        CloseUp(key == ui::VK_RETURN);
        key = 0;
        return;
    }
    TgkDBCustomEdit::KeyDown(key, shift);
    // Characters go on to KeyPress, which decides what a text that may not be typed into
    // makes of them; Delete has no character and stops here.
    if (key == ui::VK_DELETE && !IsEditable()) key = 0;
}

void TgkDBCustomCombo::KeyPress(char& key)
{
    // With an edit mask, Tab is swallowed here.
    if (key == '\t' && !EditMask.empty()) {
        key = 0;
        return;
    }
    TgkDBCustomEdit::KeyPress(key);
}

void TgkDBCustomCombo::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (button == ui::mbLeft && !IsTextEditable() && !BoundWithoutField()) {
        // A left click on a text that can't be typed into toggles the dialog; the focus is taken
        // first only outside a grid cell editor.
        if (gkshared::gkCellEditorHost(this) == nullptr && CanFocus() && !Focused()) SetFocus();
        ToggleDropDown();
    }
    TgkDBCustomEdit::MouseDown(button, shift, x, y);
}

void TgkDBCustomCombo::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    case ui::WM_SIZE:
        TgkDBCustomEdit::Dispatch(m);
        // The base class handles the message first, so the layout reads the new size.
        LayoutButton();
        return;
    case ui::CM_ENABLEDCHANGED:
        TgkDBCustomEdit::Dispatch(m);
        // The glyph is redrawn because DrawButton draws the arrow with Enabled().
        button_->SetEnabled(Enabled());
        RefreshGlyph();
        return;
    case ui::CM_ENTER:
    case ui::CM_EXIT:
        TgkDBCustomEdit::Dispatch(m);
        // Only a flat button changes its look on focus, so only then is it laid out and repainted.
        if (effects_->Flat()) {
            LayoutButton();
            button_->Invalidate();
        }
        return;
    default: break;
    }
    TgkDBCustomEdit::Dispatch(m);
}

}  // namespace editctrls

/*
 * Implements a radio group whose checked button stands for a string value, kept in step with a
 * database field, along with the radio button it is built from and its published properties. The
 * group keeps caption (Items) and value (Values) lists and makes one TGroupButton per item,
 * placing them with gkLayoutRadioButtons. A user's choice goes from a button's Toggle to
 * ButtonClicked, then SetItemIndex, CheckButtons and Click, and on to SetValue, OnChange and the
 * link's modified flag; ExitGroup writes the record when focus leaves the group. Field changes
 * come back through DataChange, SetValue, CheckValue and SetItemIndex, with the updating_ and
 * checking_ flags stopping re-entry along the way.
 */
#include "editctrls/gkRadioGroup.h"

#include <algorithm>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/CellEditorHost.h"
#include "gkshared/GridRoutines.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Grids.h"

namespace editctrls {

// Places the buttons column by column: with Count 5 and Columns 2, rows is 3, so items 0 to 2 fill
// column 0 and items 3 and 4 fill column 1. For Width 200 with Border and no ButtonFrame, w is
// 200-7-4=189, and without NoSpacing or GroupFrame the column width is (189-1)/2-1=93.
std::vector<ui::TRect> gkLayoutRadioButtons(const TgkRadioLayout& g)
{
    std::vector<ui::TRect> rects;
    // No items gives an empty list; LayoutButtons also returns early when there are no buttons.
    if (g.Count <= 0) return rects;
    // Same 1..16 range as SetColumns, which also keeps the divisions below from dividing by zero.
    const int columns = std::clamp(g.Columns, 1, 16);
    // Rounds up, so a partly filled last column still gets its own row count.
    const int rows = (g.Count + columns - 1) / columns;
    int w = g.Width;
    if (g.Border) w -= 7;
    if (!g.ButtonFrame) w -= 4;
    // NoSpacing lets the columns share the whole width; otherwise each column loses one pixel as a
    // gap.
    const int columnWidth =
        g.NoSpacing ? (w - (g.GroupFrame ? 2 : 0)) / columns : (w - 1) / columns - 1 - (g.GroupFrame ? 2 : 0);
    int a = 0, top0 = 0;
    // a is the height left for the rows, and top0 centres the leftover pixels below the caption:
    // Height 100 with TextHeight 13 gives a=82, then 3 rows give itemHeight 27, remainder 1, and
    // top0=0+13+1=14.
    if (g.Border && g.Caption) {
        a = g.Height - g.TextHeight - 5;
        top0 = (a % rows) / 2 + g.TextHeight + 1;
    } else if (g.Border) {
        a = g.Height - 5;
        top0 = (a % rows) / 2 + 2;
    } else {
        a = g.Height - (g.NoSpacing ? 0 : 3) - (g.GroupFrame ? 2 : 0);
        top0 = 2;
    }
    const int itemHeight = a / rows;
    for (int i = 0; i < g.Count; ++i) {
        // Column-major order, matching the rows count above; keyboard navigation uses the same
        // index order.
        const int column = i / rows, row = i % rows;
        // The net left offset is 5 with Border and ButtonFrame, 9 with Border alone, 2 with
        // ButtonFrame alone, and 5 with neither.
        int left = column * columnWidth + 9;
        if (!g.Border && g.ButtonFrame) ++left;
        if (g.ButtonFrame) left -= 4;
        if (!g.Border) left -= 4;
        int width = columnWidth;
        // With NoSpacing the last used column takes whatever width division left over.
        if (g.NoSpacing && column == (g.Count - 1) / rows) width = w - column * columnWidth;
        int height = itemHeight;
        // With NoSpacing the bottom item of each column stretches to the end of a, taking up the
        // remainder of the integer division.
        if (g.NoSpacing && (row == rows - 1 || i == g.Count - 1)) height = a - row * itemHeight;
        // The mirror uses columnWidth, not the stretched width, so every column keeps its slot.
        if (g.RightToLeft) left = g.ClientWidth - left - columnWidth;
        const int top = row * itemHeight + top0;
        rects.push_back({left, top, left + width, top + height});
    }
    return rects;
}

// ---- Frames --------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkRGEditFrame, TgkEditFrame)
{
    // The buttons' frame starts with no sides drawn: a side set the edit frame's way must
    // still be written.
    using C = TgkRGEditFrame;
    p.Set("NonFocusBorders", EditFrameEnabledInfo(), &C::NonFocusBorders, &C::SetNonFocusBorders,
          TgkEditFrameEnabledSet{});
    p.Set("FocusBorders", EditFrameEnabledInfo(), &C::FocusBorders, &C::SetFocusBorders, TgkEditFrameEnabledSet{});
}

// Clears both border sets so a new frame matches the empty default published for them.
TgkRGEditFrame::TgkRGEditFrame(classes::TPersistent* owner) : TgkEditFrame(owner)
{
    SetFocusBorders({});
    SetNonFocusBorders({});
}

// ---- The radio button ----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkCustomRadioButton, TgkCustomCheckBox) {}

TgkCustomRadioButton::TgkCustomRadioButton(classes::TComponent* owner) : TgkCustomCheckBox(owner)
{
    // Keeps the position and sets a default size; the button starts off the tab order, and
    // SetCheckedByProgram decides it from there.
    SetBounds(Left(), Top(), 113, 17);
    SetTabStop(false);
}

// Reports the radio-button frame-control style as the glyph kind.
unsigned TgkCustomRadioButton::GlyphKind() const { return ui::DFCS_BUTTONRADIO; }

void TgkCustomRadioButton::SetGlyphImages(ui::TImageList* images)
{
    // Repaints so the image beside the glyph appears or disappears at once.
    gkReferTo(*this, glyphImages_, images);
    Invalidate();
}

void TgkCustomRadioButton::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomCheckBox::Notification(component, operation);
    // Drops the pointer when the image list is destroyed, so TextShift and DrawBesideGlyph never
    // touch a freed list.
    if (operation == classes::opRemove && component == glyphImages_) glyphImages_ = nullptr;
}

int TgkCustomRadioButton::TextShift() const
{
    // Text moves only when the list holds an image at the button's index: Width 16 with Count 3 at
    // index 2 gives 18, while Count 2 gives 0.
    const int i = ButtonIndex();
    return glyphImages_ != nullptr && glyphImages_->Count() > i ? glyphImages_->Width() + 2 : 0;
}

void TgkCustomRadioButton::DrawBesideGlyph(ui::TCanvas& canvas, const ui::TRect& glyph)
{
    const int i = ButtonIndex();
    if (glyphImages_ == nullptr || glyphImages_->Count() <= i) return;
    ui::TBitmap image(glyphImages_->Width(), glyphImages_->Height());
    image.Pixels() = glyphImages_->Image(i);
    // GlyphPosition 1 puts the image after the glyph, any other value before it; it is centred
    // vertically in the client area.
    const int x = GlyphPosition() == 1 ? glyph.Right + 2 : glyph.Left - 2 - image.Width();
    canvas.Draw(x, (ClientHeight() - image.Height()) / 2, image);
}

// Already in the wanted state: nothing happens, which also ends the recursion through the
// siblings.
void TgkCustomRadioButton::SetCheckedByProgram(bool v)
{
    if (v == Checked()) return;
    // Quietly: the owner of the change tells its listeners itself.
    auto saved = OnClick;
    OnClick = nullptr;
    // OnClick comes back on scope exit, even if SetChecked throws.
    const rtl::TScopeExit back([&] { OnClick = saved; });
    SetChecked(v);
    // Checking one button unchecks every sibling radio button under the same parent, each of them
    // quietly as well.
    if (v && Parent() != nullptr) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TgkCustomRadioButton*>(Parent()->Controls(i));
            if (other != nullptr && other != this) other->SetCheckedByProgram(false);
        }
    }
    // Inside a radio group, a button that becomes checked is taken off the tab order.
    if (v && dynamic_cast<TgkCustomRadioGroup*>(Parent()) != nullptr) SetTabStop(false);
}

void TgkCustomRadioButton::Toggle()
{
    // Read-only or already-checked buttons ignore the toggle; otherwise the state is set before
    // CheckedByUser and Click run, so they see it.
    if (ReadOnly() || Checked()) return;
    SetCheckedByProgram(true);
    CheckedByUser();
    Click();
}

// ---- The group's buttons -----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TGroupButton, TgkRadioButton) {}

TGroupButton::TGroupButton(TgkCustomRadioGroup* group, int index) : TgkRadioButton(group), group_(group), index_(index)
{
}

// While the group paints a copy of itself (csPaintCopy), the buttons show the field's value
// instead of their own state.
bool TGroupButton::PaintingCopy() const { return group_->ControlState().Contains(csPaintCopy); }

bool TGroupButton::IsChecked()
{
    // Items {"Yes","No"} with a field text of "No" shows button 1 checked in the copy, whatever
    // Checked says.
    if (PaintingCopy()) return group_->FieldText() == group_->GetItemValue(index_);
    return Checked();
}

rtl::TColor TGroupButton::HeldBackground() const { return group_->HeldBrush(); }

// Goes through the group, so read-only and data-set checks apply and the group's index changes.
void TGroupButton::Toggle()
{
    if (Checked()) return;
    group_->ButtonClicked(index_);
}

// Asking the group may put the data set into edit mode as a side effect.
bool TGroupButton::EnterEdit() { return group_->CanModify(); }

void TGroupButton::ResetLink() { group_->DataLink()->Reset(); }

void TGroupButton::ExitControl() { group_->ExitGroup(*this); }

// In a grid cell, Return (and F2 for a TgkDBGrid) goes back to the grid: the key is zeroed so the
// button ignores it, then it is sent again to the grid.
void TGroupButton::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    gkshared::IgkCellEditorHost* host = gkshared::gkCellEditorHost(group_);
    ui::TCustomGrid* g = host != nullptr ? &host->HostGrid() : nullptr;
    const bool arrow = key == ui::VK_UP || key == ui::VK_DOWN || key == ui::VK_LEFT || key == ui::VK_RIGHT;
    if (g != nullptr && (key == ui::VK_RETURN || (key == ui::VK_F2 && g->InheritsFrom("TgkDBGrid")))) {
        const ui::TKey k = key;
        key = 0;
        g->SetFocus();
        g->Perform(ui::WM_KEYDOWN, k, static_cast<std::intptr_t>(shift.Bits()));
        return;
    }
    if (arrow) {
        const bool back = key == ui::VK_UP || key == ui::VK_LEFT;
        // Up and Left step back, Down and Right step forward; from index 0, Up gives -1, which is
        // out of range.
        const int next = index_ + (back ? -1 : 1);
        if (next >= 0 && next < group_->ButtonCount()) {
            key = 0;
            TGroupButton* b = group_->Buttons(next);
            // Focus moves first, then Toggle checks the neighbour through the group's
            // ButtonClicked.
            b->SetFocus();
            b->Toggle();
            return;
        }
        // Past the first or last button: in a grid cell the grid moves on.
        if (g != nullptr) {
            const ui::TKey k = key;
            key = 0;
            g->SetFocus();
            g->Perform(ui::WM_KEYDOWN, k, static_cast<std::intptr_t>(shift.Bits()));
            return;
        }
    }
    // Other keys, and arrows past either end outside a grid, get the usual radio-button handling.
    TgkRadioButton::KeyDown(key, shift);
}

void TGroupButton::Dispatch(ui::TMessage& m)
{
    TgkRadioButton::Dispatch(m);
    // The group shows its focus state.
    if (m.Msg == ui::CM_ENTER || m.Msg == ui::CM_EXIT) group_->Invalidate();
}

// ---- The group ---------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkCustomRadioGroup, TgkCustomTransparentGroupBox) {}

// Wires the lists and the link: a change to Items rebuilds the buttons and reads the field again,
// a change to Values only reads it again, and a change to Indents rebuilds and repaints a grid
// parent.
TgkCustomRadioGroup::TgkCustomRadioGroup(classes::TComponent* owner)
    : TgkCustomTransparentGroupBox(owner),
      frame_(this),
      buttonFrame_(this),
      indents_(this),
      link_(std::make_unique<db::TFieldDataLink>())
{
    items_.OnChange = [this](rtl::TStringList&) {
        RebuildButtons();
        ReadFieldAgain();
    };
    values_.OnChange = [this](rtl::TStringList&) { ReadFieldAgain(); };
    indents_.OnChange = [this] {
        RebuildButtons();
        if (gkshared::gkIsInGrid(this)) Parent()->Invalidate();
    };
    link_->SetControl(this);
    link_->OnDataChange = [this](db::TFieldDataLink*) { DataChange(); };
    link_->OnUpdateData = [this](db::TFieldDataLink*) {
        // The field receives the held value string, not the caption shown.
        if (db::TField* f = Field()) f->SetAsString(value_);
    };
}

TgkCustomRadioGroup::~TgkCustomRadioGroup()
{
    // Handlers are detached first, so the teardown below can't set off a rebuild or a field read.
    items_.OnChange = nullptr;
    values_.OnChange = nullptr;
    if (DataSource() != nullptr) DataSource()->RemoveFreeNotification(this);
    link_->SetDataSource(nullptr);
    // Each button tells the group it goes (Notification); the list is let go first.
    const std::vector<TGroupButton*> buttons = std::move(buttons_);
    buttons_.clear();
    // Deleting runs through the moved-out copy, so Notification's erase works on the emptied
    // buttons_ and can't disturb this loop.
    for (TGroupButton* b : buttons) delete b;
}

// Shared setter for the layout options; an unchanged value does neither a layout nor a repaint.
void TgkCustomRadioGroup::SetOption(bool& field, bool v)
{
    if (field == v) return;
    field = v;
    LayoutButtons();
    Invalidate();
}

void TgkCustomRadioGroup::SetAlignment(classes::TAlignment a)
{
    // Lays the buttons out again even when the value is unchanged.
    alignment_ = a;
    LayoutButtons();
}

void TgkCustomRadioGroup::SetImages(ui::TImageList* images)
{
    gkReferTo(*this, images_, images);
    LayoutButtons();
}

void TgkCustomRadioGroup::SetGlyphImages(ui::TImageList* images)
{
    gkReferTo(*this, glyphImages_, images);
    LayoutButtons();
}

void TgkCustomRadioGroup::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomTransparentGroupBox::Notification(component, operation);
    if (operation != classes::opRemove) return;
    if (component == images_) images_ = nullptr;
    if (component == glyphImages_) glyphImages_ = nullptr;
    if (component == DataSource()) link_->SetDataSource(nullptr);
    if (component == images_ || component == glyphImages_) return;
    // A destroyed button is nulled and then erased, keeping buttons_ in step with the child
    // controls.
    for (TGroupButton*& b : buttons_)
        if (b == component) b = nullptr;
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), nullptr), buttons_.end());
}

// A non-empty Values entry wins, then the caption, else an empty string: Items {"Yes","No"} with
// Values {"Y",""} gives "Y" for 0, "No" for 1 and "" for 2 or -1.
std::string TgkCustomRadioGroup::GetItemValue(int index) const
{
    if (index < 0) return {};
    if (index < values_.Count() && !values_.Strings(index).empty()) return values_.Strings(index);
    if (index < items_.Count()) return items_.Strings(index);
    return {};
}

std::string TgkCustomRadioGroup::GetCaptionForValue(const std::string& value) const
{
    // The first matching item wins when values repeat; no match gives an empty caption.
    for (int i = 0; i < items_.Count(); ++i)
        if (GetItemValue(i) == value) return items_.Strings(i);
    return {};
}

std::optional<std::string> TgkCustomRadioGroup::GridCellText(const db::TField& field) const
{
    // Grid cells show the caption for the stored value, or nothing when no item matches.
    return GetCaptionForValue(field.AsString());
}

void TgkCustomRadioGroup::SetValue(const std::string& value)
{
    // An unchanged value fires no OnChange and leaves the buttons as they are.
    if (value == value_) return;
    CheckValue(value);
    value_ = value;
    if (OnChange) OnChange(this);
}

void TgkCustomRadioGroup::CheckValue(const std::string& value)
{
    // updating_ makes Click return at once, so showing a value doesn't feed back into SetValue or
    // mark the record modified.
    updating_ = true;
    const rtl::TScopeExit done([this] { updating_ = false; });
    int index = -1;
    // The first match is taken; no match leaves index at -1, which unchecks every button.
    for (int i = 0; i < items_.Count() && index < 0; ++i)
        if (GetItemValue(i) == value) index = i;
    SetItemIndex(index);
}

void TgkCustomRadioGroup::SetItemIndex(int index)
{
    // During loading the raw index is kept unclamped, since buttons may not exist yet; Loaded
    // applies it.
    if (Loading()) {
        itemIndex_ = index;
        return;
    }
    // With 3 buttons, 7 becomes 2 and -5 becomes -1; an index equal to the current one fires no
    // Click.
    index = std::clamp(index, -1, ButtonCount() - 1);
    if (index == itemIndex_) return;
    itemIndex_ = index;
    CheckButtons();
    Click();
}

void TgkCustomRadioGroup::CheckButtons()
{
    checking_ = true;
    const rtl::TScopeExit done([this] { checking_ = false; });
    // checking_ makes ButtonClicked ignore anything the buttons set off while they are being set.
    for (int i = 0; i < ButtonCount(); ++i) buttons_[static_cast<std::size_t>(i)]->SetCheckedByProgram(i == itemIndex_);
}

void TgkCustomRadioGroup::SetColumns(int n)
{
    n = std::clamp(n, 1, 16);
    if (n == columns_) return;
    columns_ = n;
    LayoutButtons();
    Invalidate();
}

void TgkCustomRadioGroup::Click()
{
    // Click from CheckValue or RebuildButtons is silent; an index of -1 runs the base Click but
    // leaves the value unchanged.
    if (updating_) return;
    TgkCustomTransparentGroupBox::Click();
    if (itemIndex_ >= 0) {
        SetValue(GetItemValue(itemIndex_));
        if (link_->Editing()) link_->SetModified();
    }
}

// A read-only group refuses; with a data set, the link must allow changes and its Edit must
// succeed, which can switch the data set into edit mode; without a data set, changes are always
// allowed.
bool TgkCustomRadioGroup::CanModify()
{
    if (readOnly_) return false;
    if (link_->DataSource() != nullptr && link_->DataSource()->DataSet() != nullptr)
        return link_->CanModify() && link_->Edit();
    return true;
}

void TgkCustomRadioGroup::ButtonClicked(int index)
{
    if (checking_ || !CanModify()) return;
    SetItemIndex(index);
    // A transparent group repaints so the old checked button's background is redrawn.
    if (Transparent()) Invalidate();
}

void TgkCustomRadioGroup::ExitGroup(TGroupButton& button)
{
    // The focus may move to a sibling button: the group is left only when it goes elsewhere.
    const ui::TWinControl* to = nullptr;
    if (const ui::TCustomForm* form = ui::GetParentForm(this)) to = form->ActiveControl();
    if (to != nullptr && to->Parent() == this) return;
    // Nothing to write unless a click marked the link modified.
    if (!link_->Modified()) return;
    try {
        link_->UpdateRecord();
    } catch (...) {
        // If writing fails, focus goes back to the button and the exception travels on.
        button.SetFocus();
        throw;
    }
}

bool TgkCustomRadioGroup::Focused() const
{
    // The group counts as focused when any of its buttons has focus.
    for (const TGroupButton* b : buttons_)
        if (b->Focused()) return true;
    return ui::TCustomControl::Focused();
}

db::TDataSource* TgkCustomRadioGroup::DataSource() const { return link_->DataSource(); }

void TgkCustomRadioGroup::SetDataSource(db::TDataSource* source)
{
    if (source == DataSource()) return;
    gkSetLinkSource(*this, *link_, source);
    // Shows the new source's field value at once.
    DataChange();
}

const std::string& TgkCustomRadioGroup::DataField() const { return link_->FieldName(); }

void TgkCustomRadioGroup::SetDataField(const std::string& name)
{
    link_->SetFieldName(name);
    // Reads the newly named field straight away.
    DataChange();
}

db::TField* TgkCustomRadioGroup::Field() const { return link_->Field(); }

std::string TgkCustomRadioGroup::FieldText() const
{
    const db::TField* f = Field();
    return f != nullptr ? f->AsString() : std::string();
}

void TgkCustomRadioGroup::DataChange()
{
    if (Loading()) return;
    // With no source and no field name the group is unbound, and its value is left alone.
    if (link_->DataSource() == nullptr && link_->FieldName().empty()) return;
    SetValue(FieldText());
}

void TgkCustomRadioGroup::ReadFieldAgain()
{
    if (Loading()) return;
    if (link_->DataSource() == nullptr && link_->FieldName().empty()) return;
    // SetValue does nothing for an equal value, so CheckValue is used then to re-check the buttons
    // without firing OnChange.
    const std::string value = FieldText();
    // The value held may be the field's still while another button (or now one at all)
    // stands for it.
    if (value == value_)
        CheckValue(value);
    else
        SetValue(value);
}

void TgkCustomRadioGroup::Loaded()
{
    TgkCustomTransparentGroupBox::Loaded();
    // itemIndex_ is reset so SetItemIndex's equality test can't skip the stored index once buttons
    // exist; a bound field's value then overrides it.
    const int index = itemIndex_;
    itemIndex_ = -1;
    RebuildButtons();
    SetItemIndex(index);
    DataChange();
}

void TgkCustomRadioGroup::RebuildButtons()
{
    if (Loading()) return;
    // New buttons start hidden and become visible in LayoutButtons once they have bounds; the list
    // only grows or shrinks at its end.
    while (ButtonCount() < items_.Count()) {
        auto* b = new TGroupButton(this, ButtonCount());
        b->SetVisible(false);
        b->SetEnabled(Enabled());
        b->SetParentShowHint(false);
        b->SetParent(this);
        buttons_.push_back(b);
    }
    while (ButtonCount() > items_.Count()) {
        TGroupButton* b = buttons_.back();
        // Popped before delete, so the group's Notification finds nothing to erase.
        buttons_.pop_back();
        delete b;
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        buttons_[static_cast<std::size_t>(i)]->SetIndex(i);
        buttons_[static_cast<std::size_t>(i)]->SetCaption(items_.Strings(i));
    }
    // Removing items can leave the index past the end; it is clamped and applied with Click
    // suppressed.
    itemIndex_ = std::clamp(itemIndex_, -1, ButtonCount() - 1);
    {
        updating_ = true;
        const rtl::TScopeExit done([this] { updating_ = false; });
        CheckButtons();
    }
    LayoutButtons();
    Invalidate();
}

void TgkCustomRadioGroup::Resize()
{
    TgkCustomTransparentGroupBox::Resize();
    LayoutButtons();
}

// Skipped while loading or with no buttons; Loaded and RebuildButtons call it again later.
void TgkCustomRadioGroup::LayoutButtons()
{
    if (Loading() || buttons_.empty()) return;
    const bool inGrid = gkshared::gkIsInGrid(this);
    TgkRadioLayout layout;
    layout.Width = Width();
    layout.Height = Height();
    layout.ClientWidth = ClientWidth();
    layout.Count = ButtonCount();
    layout.Columns = columns_;
    layout.TextHeight = ui::MeasureFont(*Font()).Metrics().Height;
    // Inside a grid the border is never laid out, matching PaintGroup, which draws none there.
    layout.Border = showBorder_ && !inGrid;
    layout.Caption = showGroupCaption_;
    layout.NoSpacing = noSpacing_;
    layout.GroupFrame = frame_.Enabled();
    layout.ButtonFrame = buttonFrame_.Enabled();
    layout.RightToLeft = BiDiMode != ui::bdLeftToRight;
    const std::vector<ui::TRect> rects = gkLayoutRadioButtons(layout);
    // One update for all the buttons, with painting suspended meanwhile.
    Perform(ui::WM_SETREDRAW, 0);
    // Painting resumes and the group repaints even if a button setter throws.
    const rtl::TScopeExit resume([this] {
        Perform(ui::WM_SETREDRAW, 1);
        Invalidate();
    });
    for (int i = 0; i < ButtonCount(); ++i) {
        TGroupButton* b = buttons_[static_cast<std::size_t>(i)];
        const ui::TRect& r = rects[static_cast<std::size_t>(i)];
        b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        b->Frame()->AssignFrame(buttonFrame_, true);
        b->SetWordWrap(wordWrap_);
        b->SetShowText(showText_);
        b->SetAlignment(alignment_);
        b->SetImages(images_);
        b->SetGlyphImages(glyphImages_);
        b->SetShowFocusRect(showFocusRect_);
        b->Indents()->Assign(indents_);
        // A button stays transparent only when the group is transparent and TransparentActiveItem
        // is set.
        b->AlwaysTransparent = transparentActiveItem_ && Transparent();
        b->Frame()->SetEnabled(inGrid || Transparent());
        if (!inGrid && Transparent()) b->Frame()->SetTransparent(true);
        b->SetColor(Color());
        b->SetVisible(true);
        // Runs on every layout pass for each button after the group's settings are applied, so
        // changes made in the handler override them.
        OnCreateRadioButton(this, b);
    }
}

void TgkCustomRadioGroup::Dispatch(ui::TMessage& m)
{
    if (m.Msg == CM_GETDATALINK) {
        // Hands out the group's data link to whoever asks with this message.
        m.Result = reinterpret_cast<std::intptr_t>(link_.get());
        return;
    }
    if (m.Msg == ui::WM_KEYDOWN) {
        const auto key = static_cast<ui::TKey>(m.WParam);
        // Backspace or Space asks CanModify, which may put the data set into edit; Escape resets
        // the link's value.
        if (key == ui::VK_BACK || key == ui::VK_SPACE) CanModify();
        if (key == ui::VK_ESCAPE) link_->Reset();
    }
    TgkCustomTransparentGroupBox::Dispatch(m);
}

rtl::TColor TgkCustomRadioGroup::CellBrush(ui::TCanvas& canvas, gkshared::IgkCellEditorHost& grid)
{
    // Unless this group is the grid's placed, focused editor, the cell uses the group's own
    // colour.
    if (grid.PlacedControl() != this || !grid.HasFocus()) return Color();
    canvas.Font()->SetColor(rtl::clHighlightText);
    canvas.Brush()->SetColor(rtl::clHighlight);
    // The grid's cell colours have the last word over a field's highlighted cell.
    if (db::TField* field = Field())
        grid.CalcCellColors(field, ui::TGridDrawState{ui::gdSelected, ui::gdFocused}, true, canvas.Font(),
                            canvas.Brush());
    return canvas.Brush()->Color();
}

void TgkCustomRadioGroup::PaintGroup(ui::TCanvas& canvas)
{
    auto saved = canvas.SaveScope();
    const ui::TRect client = ClientRect();
    const bool focused = Focused();
    // Reset on each paint; the buttons read it through HeldBackground to match the cell fill.
    heldBrush_ = rtl::clNone;
    auto* dbGrid = gkshared::gkCellEditorHost(this);
    if (dbGrid != nullptr && !ControlState().Contains(csPaintCopy) && focused) {
        canvas.Brush()->SetStyle(ui::bsSolid);
        const rtl::TColor brush = CellBrush(canvas, *dbGrid);
        canvas.Brush()->SetColor(brush);
        canvas.FillRect(client);
        heldBrush_ = brush;
        if (dbGrid->PlacedControl() == this && dbGrid->HasFocus()) gkshared::gkDrawFocusFrame(canvas, client);
    }
    // An unfocused, non-transparent group with a frame fills in the frame's non-focus colour when
    // one is set.
    if (frame_.Enabled() && !IsTransparent() && !focused && frame_.NonFocusColor != rtl::clNone) {
        canvas.Brush()->SetStyle(ui::bsSolid);
        canvas.Brush()->SetColor(frame_.NonFocusColor);
        canvas.FillRect(client);
    }
    // No border option, or inside a grid: no group frame or caption is drawn.
    if (!showBorder_ || gkshared::gkIsInGrid(this)) return;
    canvas.SetFont(*Font());
    const int band = showGroupCaption_ ? canvas.TextHeight("0") : 2;
    // The frame's top sits mid-caption: TextHeight 13 gives Top+5, while without a caption the
    // band of 2 gives Top+0.
    const ui::TRect frame{client.Left, client.Top + band / 2 - 1, client.Right, client.Bottom};
    const std::string caption = showGroupCaption_ ? Caption() : std::string();
    const int width = caption.empty() ? 0 : canvas.TextWidth(caption);
    const bool rtl = BiDiMode != ui::bdLeftToRight;
    // The caption starts 8 pixels in from the reading side; with width 40 the frame's gap runs
    // from 6 to 50.
    const int x = rtl ? client.Right - 8 - width : 8;
    gkDrawGroupFrame(canvas, frame, x - 2, caption.empty() ? x - 2 : x + width + 2, Ctl3D);
    if (!caption.empty()) {
        canvas.Brush()->SetStyle(ui::bsClear);
        canvas.Font()->SetColor(Enabled() ? Font()->Color() : rtl::clGrayText);
        canvas.TextOut(x, 0, caption);
    }
}

// ---- Published ---------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkRadioButton, TgkCustomRadioButton)
{
    using C = TgkRadioButton;
    // Published properties of the standalone radio button; Checked is set through
    // SetCheckedByProgram, so a loaded value fires no OnClick.
    p.Boolean(
        "AlwaysTransparent", [](const C& c) { return c.AlwaysTransparent; }, [](C& c, bool v) { c.AlwaysTransparent = v; },
        false);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    p.String("ValueChecked", &C::ValueChecked, &C::SetValueChecked, "True");
    p.String("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked, "False");
    p.Boolean("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect, true);
    p.Object("Indents", [](const C& c) { return const_cast<C&>(c).Indents(); });
    p.Component<ui::TImageList>("Images", &C::Images, &C::SetImages);
    p.Component<ui::TImageList>("GlyphImages", &C::GlyphImages, &C::SetGlyphImages);
    p.Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
    p.String("Caption", &C::Caption, &C::SetCaption);
    p.Boolean("Checked", &C::Checked, &C::SetCheckedByProgram, false);
    p.Enumeration("Alignment", LeftRightInfo(), &C::Alignment, &C::SetAlignment, classes::taRightJustify);
    // A radio button starts off the tab order (the checked one of a group joins it).
    p.Boolean("TabStop", &C::TabStop, &C::SetTabStop, false);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    // Its own fields, then the usual control properties as the check box lists them.
    p.PublishOnly({"Frame", "Indents", "AlwaysTransparent", "ValueChecked", "ValueUnchecked", "ShowFocusRect",
                   "Images", "GlyphImages", "WordWrap", "OnMouseEnter", "OnMouseLeave", "Action", "Alignment",
                   "Anchors", "BiDiMode", "Caption", "Checked", "Color", "Constraints", "Ctl3D", "DragCursor",
                   "DragKind", "DragMode", "Enabled", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D",
                   "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                   "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                   "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                   "OnStartDock", "OnStartDrag"});
}

GW_IMPLEMENT_CLASS(TgkRadioGroup, TgkCustomRadioGroup)
{
    using C = TgkRadioGroup;
    // Published properties of the group; ItemIndex defaults to -1, no button checked.
    p.Integer("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1);
    p.Boolean("TransparentActiveItem", &C::TransparentActiveItem, &C::SetTransparentActiveItem, false);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    p.Object("ButtonFrame", [](const C& c) { return static_cast<TgkEditFrame*>(const_cast<C&>(c).ButtonFrame()); });
    p.Object("Indents", [](const C& c) { return const_cast<C&>(c).Indents(); });
    p.Component<ui::TImageList>("Images", &C::Images, &C::SetImages);
    p.Component<ui::TImageList>("GlyphImages", &C::GlyphImages, &C::SetGlyphImages);
    p.Boolean("ShowBorder", &C::ShowBorder, &C::SetShowBorder, true);
    p.Boolean("ShowGroupCaption", &C::ShowGroupCaption, &C::SetShowGroupCaption, true);
    p.Boolean("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect, true);
    p.Boolean("Transparent", &C::Transparent, &C::SetTransparent, false);
    p.Boolean("ShowText", &C::ShowText, &C::SetShowText, true);
    p.Boolean("NoSpacing", &C::NoSpacing, &C::SetNoSpacing, false);
    // BiDiMode and Ctl3D are the group's own (the layout mirrors, the frame draws flat); their
    // Parent... partners are stored only.
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    // BiDiMode is read directly by LayoutButtons and PaintGroup to mirror the buttons and the
    // caption.
    p.Enumeration(
        "BiDiMode", ui::BiDiModeInfo(), [](const C& c) { return c.BiDiMode; }, [](C& c, ui::TBiDiMode v) { c.BiDiMode = v; },
        ui::bdLeftToRight);
    p.String("Caption", &C::Caption, &C::SetCaption);
    p.Integer("Columns", &C::Columns, &C::SetColumns, 1);
    ui::PublishStored(p, ui::TStoredProp::Ctl3D);
    p.Boolean(
        "Ctl3D", [](const C& c) { return c.Ctl3D; },
        [](C& c, bool v) {
            // Repaints so gkDrawGroupFrame draws the frame in the new style.
            c.Ctl3D = v;
            c.Invalidate();
        },
        true);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::DragKind);
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Strings("Items", [](const C& c) { return const_cast<C&>(c).Items(); });
    p.Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
    p.Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
    p.Enumeration("Alignment", LeftRightInfo(), &C::Alignment, &C::SetAlignment, classes::taRightJustify);
    p.Strings("Values", [](const C& c) { return const_cast<C&>(c).Values(); });
    p.Event("OnChange", &C::OnChange);
    p.Event("OnCreateRadioButton", &C::OnCreateRadioButton);
    // Only the listed names are exposed, so inherited properties left out of the list stay
    // unpublished.
    p.PublishOnly({"ItemIndex", "TransparentActiveItem", "Frame", "ButtonFrame", "Indents", "Images", "GlyphImages",
                   "ShowBorder", "ShowGroupCaption", "ShowFocusRect", "Transparent", "ShowText", "NoSpacing", "Align",
                   "Anchors", "BiDiMode", "Caption", "Color", "Columns", "Constraints", "Ctl3D", "DataField",
                   "DataSource", "DragCursor", "DragKind", "DragMode", "Enabled", "Font", "Items", "ParentBiDiMode",
                   "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly", "ShowHint",
                   "TabOrder", "TabStop", "WordWrap", "Alignment", "Values", "Visible", "OnChange", "OnClick",
                   "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter", "OnExit",
                   "OnStartDock", "OnStartDrag", "OnCreateRadioButton"});
}

}  // namespace editctrls

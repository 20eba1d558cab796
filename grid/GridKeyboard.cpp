/*
 * Keyboard handling for the data grid. KeyDown first runs PrepareKey, which fires the grid's own
 * OnKeyDown, checks the data set, takes the focus and mirrors Left and Right. It then decodes the
 * key and shift state through the key table into a TgkGridKeyAction, and Run calls the one action
 * method for it, which moves the data set or the column. A key that was handled is set to 0. The
 * Filter methods look at keys meant for controls inside a grid; navigation keys among them are
 * posted to the target grid as WM_KEYDOWN, so that they come back through KeyDown.
 */
#include "grid/GridKeyboard.h"

#include <array>

#include "grid/DBGrid.h"
#include "gkshared/StringRoutines.h"
#include "gkshared/GridRoutines.h"
#include "grid/InplaceEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyTable.h"
#include "platform/ui/StdCtrls.h"

namespace grid {

using namespace gkshared;

namespace {

using enum TgkGridKeyAction;

// After the key, each entry below gives the need for Ctrl, Shift and Alt, in that order; for
// example, Left with Ctrl down is FirstColumn and Tab with Shift down is PriorCell.
constexpr ui::TKeyNeed A = ui::TKeyNeed::Any, D = ui::TKeyNeed::Down, U = ui::TKeyNeed::Up;

// Tab with Alt is the window manager's; Shift+Tab goes back a cell.
constexpr ui::TKeyEntry<TgkGridKeyAction> kKeyTable[] = {
    {ui::VK_PRIOR, D, A, A, FirstShown},    {ui::VK_UP, D, A, A, FirstShown},
    {ui::VK_NEXT, D, A, A, LastShown},      {ui::VK_DOWN, D, A, A, LastShown},
    {ui::VK_HOME, D, A, A, FirstRecord},    {ui::VK_END, D, A, A, LastRecord},
    {ui::VK_LEFT, D, A, A, FirstColumn},    {ui::VK_RIGHT, D, A, A, LastColumn},
    {ui::VK_DELETE, D, A, A, DeleteRecord}, {ui::VK_HOME, U, A, A, HomeKey},
    {ui::VK_END, U, A, A, EndKey},          {ui::VK_PRIOR, U, A, A, PageUp},
    {ui::VK_NEXT, U, A, A, PageDown},       {ui::VK_TAB, U, A, D, None},
    {ui::VK_TAB, U, D, A, PriorCell},       {ui::VK_TAB, U, A, A, NextCell},
    {ui::VK_RETURN, U, A, A, EnterKey},     {ui::VK_ESCAPE, U, A, A, CancelEdit},
    {ui::VK_UP, U, A, A, PriorRow},         {ui::VK_DOWN, U, A, A, NextRow},
    {ui::VK_LEFT, U, A, A, LeftKey},        {ui::VK_RIGHT, U, A, A, RightKey},
    {ui::VK_INSERT, U, A, A, InsertRecord}, {ui::VK_F2, U, A, A, ShowEditor},
};

bool IsArrow(ui::TKey key)
{
    return key == ui::VK_LEFT || key == ui::VK_UP || key == ui::VK_RIGHT || key == ui::VK_DOWN;
}

// Posted, not sent: the grid gets the key later from its message queue, after the filter has
// returned.
void PostKey(TgkCustomDBGrid* g, ui::TKey key) { g->PostMessage(ui::WM_KEYDOWN, key, 0); }

}  // namespace

TgkGridKeyAction gkDecodeGridKey(ui::TKey key, ui::TShiftState shift)
{
    // None, the default passed here, stands for a key and shift state that no entry maps to an
    // action.
    return ui::DecodeKey<TgkGridKeyAction>(kKeyTable, key, shift, None);
}

// ---- Key down ----------------------------------------------------------------------------------------------

// The steps before any action: the grid's own OnKeyDown, the data set, the placed control
// moved out of sight for a vertical move, and Left and Right mirrored right to left.
bool TgkGridKeyboard::PrepareKey(ui::TKey& key, ui::TShiftState shift)
{
    // A focused control placed over the cell keeps its own keys, and the grid does nothing with
    // them.
    if (g_.PlacedControlHasFocus()) return false;
    // The base KeyDown fires the grid's OnKeyDown; a handler that sets the key to 0 stops the
    // grid's handling at the next line.
    g_.ui::TCustomControl::KeyDown(key, shift);
    if (key == 0) return false;
    TgkGridDataLink& link = g_.DataLink();
    if (!link.Active() || link.DataSet() == nullptr || !g_.CanGridAcceptKey(key, shift)) return false;
    const bool vertical = key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_UP || key == ui::VK_DOWN;
    if (vertical) {
        // Putting the placed control past the right edge of the client area hides it while the row
        // changes under it.
        if (ui::TWinControl* placed = g_.PlacedControl()) placed->SetLeft(g_.ClientWidth() + 10);
        // Without the focus, no vertical move happens.
        if (!g_.AcquireFocus()) return false;
    }
    // In a right-to-left grid, Left and Right swap so they move in the screen's direction; with
    // Ctrl they keep their meaning (closing and opening details).
    if (!shift.Contains(ui::ssCtrl) && g_.UseRightToLeftGrid()) {
        if (key == ui::VK_LEFT)
            key = ui::VK_RIGHT;
        else if (key == ui::VK_RIGHT)
            key = ui::VK_LEFT;
    }
    if (!shift.Contains(ui::ssCtrl)) TakeFocusBack(key);
    return true;
}

// A navigation key that reached the grid while the control over the cell still holds the
// application's focus: the grid takes the focus back, so the move leaves the control.
void TgkGridKeyboard::TakeFocusBack(ui::TKey key)
{
    // The keys from VK_PRIOR to VK_DOWN are, in the usual key code order, the page, End, Home and
    // arrow keys.
    const bool navigation = key == ui::VK_TAB || key == ui::VK_RETURN || key == ui::VK_INSERT ||
                            key == ui::VK_DELETE || (key >= ui::VK_PRIOR && key <= ui::VK_DOWN);
    ui::TWinControl* placed = g_.PlacedControl();
    if (!navigation || placed == nullptr) return;
    ui::TWinControl* active = ui::Screen().ActiveControl();
    // The focus is taken back only when it is in the placed control or one of its children and the
    // grid can take it.
    if (active != nullptr && (active == placed || placed->ContainsControl(active)) && g_.CanFocus()) g_.SetFocus();
}

void TgkGridKeyboard::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    if (!PrepareKey(key, shift)) return;
    // A key without Ctrl needs the focus again here; vertical keys already got it in PrepareKey.
    if (!shift.Contains(ui::ssCtrl) && !g_.AcquireFocus()) return;
    const TgkGridKeyAction action = gkDecodeGridKey(key, shift);
    // Zeroing the key marks it as handled; an action that returns false, such as EnterKey without
    // dgEnterToTab, leaves the key as it was.
    if (action != None && Run(action, *g_.DataLink().DataSet())) key = 0;
}

bool TgkGridKeyboard::Run(TgkGridKeyAction action, db::TDataSet& ds)
{
    using TAction = bool (TgkGridKeyboard::*)(db::TDataSet&);
    // In the order of TgkGridKeyAction (None has no function).
    static constexpr std::array<TAction, 21> kActions{
        &TgkGridKeyboard::FirstShown, &TgkGridKeyboard::LastShown,    &TgkGridKeyboard::FirstRecord,
        &TgkGridKeyboard::LastRecord, &TgkGridKeyboard::FirstColumn,  &TgkGridKeyboard::LastColumn,
        &TgkGridKeyboard::DeleteRecord, &TgkGridKeyboard::HomeKey,    &TgkGridKeyboard::EndKey,
        &TgkGridKeyboard::PageUp,     &TgkGridKeyboard::PageDown,     &TgkGridKeyboard::NextCell,
        &TgkGridKeyboard::PriorCell,  &TgkGridKeyboard::EnterKey,     &TgkGridKeyboard::CancelEdit,
        &TgkGridKeyboard::PriorRow,   &TgkGridKeyboard::NextRow,      &TgkGridKeyboard::LeftKey,
        &TgkGridKeyboard::RightKey,   &TgkGridKeyboard::InsertRecord, &TgkGridKeyboard::ShowEditor};
    if (action == None) return false;
    // The table is indexed by the action minus one, because None comes first and has no function.
    // A new action needs its method at the same position and a larger array size.
    return (this->*kActions[static_cast<std::size_t>(action) - 1])(ds);
}

// ---- Actions ------------------------------------------------------------------------------------------------

bool TgkGridKeyboard::FirstShown(db::TDataSet& ds)
{
    // This moves to the first shown record; with the active record at buffer row 3, MoveBy(-3)
    // lands on row 0.
    ds.MoveBy(-g_.DataLink().ActiveRecord());
    return true;
}

bool TgkGridKeyboard::LastShown(db::TDataSet& ds)
{
    TgkGridDataLink& link = g_.DataLink();
    // This moves to the last shown record; with 10 buffered records and row 3 active, MoveBy(10 -
    // 3 - 1 = 6) lands on row 9.
    ds.MoveBy(link.BufferCount() - link.ActiveRecord() - 1);
    return true;
}

bool TgkGridKeyboard::FirstRecord(db::TDataSet& ds)
{
    ds.First();
    return true;
}

bool TgkGridKeyboard::LastRecord(db::TDataSet& ds)
{
    ds.Last();
    return true;
}

bool TgkGridKeyboard::FirstColumn(db::TDataSet&)
{
    // Over an open detail grid, Ctrl+Left closes it (the outer grid's button when this grid is
    // itself a detail).
    if (auto* outer = dynamic_cast<TgkCustomDBGrid*>(g_.Parent()); outer != nullptr && outer->InheritsFrom("TgkDBGrid"))
        outer->CollapseExpandButtons();
    else if (dynamic_cast<IgkExpandControl*>(g_.PlacedControl()) != nullptr)
        g_.CollapseExpandButtons();
    else
        g_.MoveCol(0);
    return true;
}

bool TgkGridKeyboard::LastColumn(db::TDataSet&)
{
    // Ctrl+Right on an expand button opens the detail if it is closed; on an open one the key is
    // still taken, so the column stays.
    if (auto* button = dynamic_cast<IgkExpandControl*>(g_.PlacedControl())) {
        if (!g_.PlacedExpandButtonExpanded()) button->ExpandDetail();
        return true;
    }
    // Otherwise Ctrl+Right goes to the last column.
    g_.MoveCol(g_.DataLink().FieldCount() - 1);
    return true;
}

bool TgkGridKeyboard::DeleteRecord(db::TDataSet& ds)
{
    // The key never reaches the base grid, deleted or not.
    if (g_.KeyOptions().Contains(dgAllowDelete) && !g_.ReadOnly() && ds.CanModify() &&
        g_.Options().Contains(dgEditing) && g_.ConfirmDelete()) {
        // ConfirmDelete comes last in the condition, so the user is only asked once every
        // permission holds.
        ds.Delete();
        g_.HideEditor();
    }
    return true;
}

bool TgkGridKeyboard::MovesByRecord() const
{
    // With one field there is no other column to go to, and row select does not visit columns, so
    // Home and End go to the first and last record instead.
    return g_.DataLink().FieldCount() == 1 || g_.Options().Contains(dgRowSelect);
}

bool TgkGridKeyboard::HomeKey(db::TDataSet& ds)
{
    if (MovesByRecord())
        ds.First();
    else
        g_.MoveCol(0);
    return true;
}

bool TgkGridKeyboard::EndKey(db::TDataSet& ds)
{
    if (MovesByRecord())
        ds.Last();
    else
        g_.MoveCol(g_.DataLink().FieldCount() - 1);
    return true;
}

bool TgkGridKeyboard::PageUp(db::TDataSet& ds)
{
    // A page is the number of visible rows.
    ds.MoveBy(-g_.VisibleRowCount());
    return true;
}

bool TgkGridKeyboard::PageDown(db::TDataSet& ds)
{
    ds.MoveBy(g_.VisibleRowCount());
    return true;
}

bool TgkGridKeyboard::NextCell(db::TDataSet&)
{
    g_.TabCell(true);
    return true;
}

bool TgkGridKeyboard::PriorCell(db::TDataSet&)
{
    g_.TabCell(false);
    return true;
}

bool TgkGridKeyboard::EnterKey(db::TDataSet&)
{
    // Without dgEnterToTab the action reports the key as unhandled, and Enter keeps its key code.
    if (!g_.KeyOptions().Contains(dgEnterToTab)) return false;
    g_.TabCell(true);
    return true;
}

bool TgkGridKeyboard::CancelEdit(db::TDataSet&)
{
    g_.DataLink().Reset();
    // With dgAlwaysShowEditor the editor stays open, and its current text is checked again when an
    // OnCheckValue handler is set.
    if (!g_.Options().Contains(dgAlwaysShowEditor)) {
        g_.HideEditor();
    } else if (auto* editor = dynamic_cast<TgkInplaceEdit*>(g_.InplaceEditor()); editor != nullptr && g_.OnCheckValue) {
        editor->CheckValue(editor->Text());
    }
    return true;
}

bool TgkGridKeyboard::PriorRow(db::TDataSet&)
{
    g_.PriorRow();
    return true;
}

bool TgkGridKeyboard::NextRow(db::TDataSet&)
{
    g_.NextRow();
    return true;
}

bool TgkGridKeyboard::LeftKey(db::TDataSet&)
{
    if (g_.Options().Contains(dgRowSelect))
        g_.PriorRow();
    else
        g_.MoveCol(g_.SelectedIndex() - 1);
    return true;
}

bool TgkGridKeyboard::RightKey(db::TDataSet&)
{
    if (g_.Options().Contains(dgRowSelect))
        g_.NextRow();
    else
        g_.MoveCol(g_.SelectedIndex() + 1);
    return true;
}

bool TgkGridKeyboard::InsertRecord(db::TDataSet& ds)
{
    // A record is inserted only in an editable grid that allows inserting; the key is taken either
    // way.
    if (!g_.ReadOnly() && g_.Options().Contains(dgEditing) && g_.KeyOptions().Contains(dgAllowInsert)) ds.Insert();
    return true;
}

bool TgkGridKeyboard::ShowEditor(db::TDataSet&)
{
    db::TField* field = g_.SelectedField();
    // F2 opens the editor only for a selected field that is not a blob, in a cell that is not
    // custom.
    if (field != nullptr && dynamic_cast<db::TBlobField*>(field) == nullptr && !g_.IsCustomCell(g_.Col(), g_.Row()))
        g_.SetEditorMode(true);
    return true;
}

// ---- The key filter ---------------------------------------------------------------------------------------

bool TgkGridKeyboard::Filter(ui::TWinControl* c, ui::TKey key, ui::TShiftState shift, bool down)
{
    if (c == nullptr) return false;
    const bool ctrl = shift.Contains(ui::ssCtrl), alt = shift.Contains(ui::ssAlt);
    // Enter and Tab without Ctrl or Alt go one way, other keys with Ctrl another, and plain keys a
    // third; any other key with Alt is left alone.
    if ((key == ui::VK_RETURN || key == ui::VK_TAB) && !ctrl && !alt) return FilterTabOrEnter(c, key, down);
    if (ctrl) return FilterCtrlKey(c, key, down);
    if (!alt) return FilterPlainKey(c, key, down);
    return false;
}

bool TgkGridKeyboard::FilterTabOrEnter(ui::TWinControl* c, ui::TKey key, bool down)
{
    TgkCustomDBGrid* g = TgkCustomDBGrid::FindTargetGrid(c);
    // On release, the result only says whether there is a target grid.
    if (!down) return g != nullptr;
    // Enter goes to the grid only with dgEnterToTab; Tab always does.
    if (g == nullptr || (!g->KeyOptions().Contains(dgEnterToTab) && key != ui::VK_TAB)) return false;
    PostKey(g, key);
    return true;
}

bool TgkGridKeyboard::FilterCtrlKey(ui::TWinControl* c, ui::TKey key, bool down)
{
    if (!down) return false;
    if (key == ui::VK_LEFT) {
        TgkCustomDBGrid* g = TgkCustomDBGrid::FindParentGrid(c);
        // Ctrl+Left inside the placed control gives the grid the focus but does not take the key.
        if (g != nullptr && g->PlacedControl() != nullptr && g->PlacedControl()->ContainsControl(c)) g->SetFocus();
        return false;
    }
    const bool moves = IsArrow(key) || key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END ||
                       key == ui::VK_HOME || key == ui::VK_DELETE;
    // Keys from a child outside the grid's client area are not passed on.
    if (!moves || gkChildOutsideClient(c)) return false;
    TgkCustomDBGrid* g = TgkCustomDBGrid::FindTargetGrid(c);
    // The grid's own keys are not posted back to it, since it already gets them.
    if (g == nullptr || g == c) return false;
    PostKey(g, key);
    return true;
}

bool TgkGridKeyboard::FilterPlainKey(ui::TWinControl* c, ui::TKey key, bool down)
{
    const bool arrow = IsArrow(key);
    if (!arrow && key != ui::VK_PRIOR && key != ui::VK_NEXT && key != ui::VK_INSERT) return false;
    if (gkChildOutsideClient(c) || !down) return false;
    TgkCustomDBGrid* g = TgkCustomDBGrid::FindTargetGrid(c);
    if (g == nullptr || !g->ContainsControl(c)) return false;
    // An arrow from a control other than the grid is taken only when that control sits directly in
    // a grid, as an editor in a cell does; other controls keep their arrows.
    if (arrow && c != g && !gkIsClass(c->Parent(), "TCustomGrid")) return false;
    if (dynamic_cast<ui::TCustomEdit*>(c) != nullptr) {
        // In an edit, Left and Right move the caret until it reaches the start or end of the text;
        // only then do they go to the grid.
        if (key == ui::VK_LEFT && !TgkCustomDBGrid::CaretAtStart(*c)) return false;
        if (key == ui::VK_RIGHT && !TgkCustomDBGrid::CaretAtEnd(*c)) return false;
    }
    // The grid's own key goes its normal way.
    if (c == g) return false;
    PostKey(g, key);
    return true;
}

}  // namespace grid

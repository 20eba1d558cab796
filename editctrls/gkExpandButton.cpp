/*
 * A check box that sits in a data grid and, when checked, shows a detail grid under its row.
 * gkExpandShift works out, from grid sizes alone, how many rows the records must scroll so the
 * detail fits below the current row. Toggle runs the before and after events and flips the state.
 * Click does the work: Expand shrinks the detail, plans the scroll, moves the button, places the
 * detail, grows the row and any outer grid's row. Collapse undoes all this, and UndoExpansion does
 * so when an EgkExpandError rises. The flags toggling_, busy_ and suppress_ stop these paths from
 * re-entering each other.
 */
#include "editctrls/gkExpandButton.h"

#include <algorithm>

#include "editctrls/gkRadioGroup.h"
#include "gkshared/CellEditorHost.h"
#include "gkshared/GridRoutines.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Messages.h"

namespace editctrls {

TgkExpandShift gkExpandShift(const TgkExpandShiftInput& in)
{
    TgkExpandShift out;
    out.DesiredRow = in.DesiredRow;
    // free is the space below the current cell. need is what the detail lacks from it. Shift is
    // whole rows, rounded up past need. For example, client height 300 and cell bottom 250 leave
    // 50; a 120 pixel detail needs 69; rows of 20 plus a 1 pixel line give step 21, and 69/21+1
    // gives 4 rows.
    const int free = in.ClientHeight - in.CellBottom;
    // A detail with expand buttons of its own is measured at its initial height, not its current
    // one.
    const int detail = in.DetailHasButtons ? in.DetailInitialHeight : in.DetailHeight;
    const int need = detail - 1 - free;
    // The step is at least 1, so a zero row height can't divide by zero.
    const int step = std::max(1, in.RowHeight + in.LineWidth);
    out.Shift = need > 0 ? need / step + 1 : 0;
    if (in.Titles && in.AutoShrink && in.DetailHasButtons && in.RowHeight > 0) {
        // How many rows fit above a detail of initial height, the button and the title row; the
        // desired row may be at most one more than that.
        const int rows =
            (in.ClientHeight - (in.DetailInitialHeight + in.ButtonHeight + 1) - (in.TitleRowHeight + 2)) / in.RowHeight;
        out.DesiredRow = out.DesiredRow >= 0 ? std::min(out.DesiredRow, rows + 1)
                                             : std::min(rows + 1, in.CurrentRow - out.Shift);
    }
    // A desired row is also kept at least Shift rows above the current row.
    if (out.DesiredRow >= 0 && out.Shift >= 1) out.DesiredRow = std::min(out.DesiredRow, in.CurrentRow - out.Shift);
    // A desired row is placed later by PlaceAtDesiredRow, so no shift is returned with it;
    // otherwise the shift is capped at the data rows above the current row.
    if (out.DesiredRow >= 0)
        out.Shift = 0;
    else
        out.Shift = std::min(out.Shift, in.ActiveRow);
    return out;
}

std::vector<std::uint32_t> gkExpandGlyph(bool collapse)
{
    // The pixels are a 9 by 9 grid stored row by row, so pixel (x, y) is at index y*9+x.
    constexpr int kSide = 9;
    // White is transparent: alpha 0.
    std::vector<std::uint32_t> pixels(kSide * kSide, 0x00FFFFFFu);
    for (int i = 2; i <= 6; ++i) {
        // Row 4, columns 2 to 6 form the bar of a minus; the expand glyph adds column 4, rows 2 to
        // 6, making a plus.
        pixels[4 * kSide + i] = 0xFF000000u;
        if (!collapse) pixels[i * kSide + 4] = 0xFF000000u;
    }
    return pixels;
}

unsigned gkExpandDropDownMessage()
{
    // The message number is registered once, on the first call, and reused.
    static const unsigned msg = ui::RegisterWindowMessage("GKEXPANDBUTTONDROPDOWN");
    return msg;
}

GW_IMPLEMENT_CLASS(TgkExpandGridIndents, classes::TPersistent)
{
    p.Integer(
        "X", [](const TgkExpandGridIndents& g) { return g.X; }, [](TgkExpandGridIndents& g, int v) { g.X = v; }, 0);
    p.Integer(
        "Y", [](const TgkExpandGridIndents& g) { return g.Y; }, [](TgkExpandGridIndents& g, int v) { g.Y = v; }, 0);
}

void TgkExpandGridIndents::Assign(const classes::TPersistent& source)
{
    // Only another indents object copies X and Y; any other source goes to the base class.
    if (const auto* other = dynamic_cast<const TgkExpandGridIndents*>(&source)) {
        X = other->X;
        Y = other->Y;
        return;
    }
    classes::TPersistent::Assign(source);
}

namespace {

gkshared::IgkCellEditorHost* AsDBGrid(ui::TControl* control) { return gkshared::gkAsCellEditorHost(control); }

// The checked expand buttons among a grid's children.
std::vector<TgkExpandButton*> ExpandedButtonsIn(ui::TWinControl* grid)
{
    std::vector<TgkExpandButton*> found;
    if (grid == nullptr) return found;
    for (int i = 0; i < grid->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TgkExpandButton*>(grid->Controls(i)); b != nullptr && b->Checked()) found.push_back(b);
    return found;
}

// A data grid standing as a detail has no 3D look (its stored Ctl3D off).
void SwitchCtl3DOff(ui::TCustomGrid& detail)
{
    // The property is set by name, and only on a grid whose class inherits TgkDBGrid.
    if (detail.InheritsFrom("TgkDBGrid")) classes::SetPropValue(detail, "Ctl3D", classes::TPropValue(false));
}

// Any expand button child counts, checked or not.
bool HoldsExpandButtons(const ui::TWinControl* grid)
{
    if (grid == nullptr) return false;
    for (int i = 0; i < grid->ControlCount(); ++i)
        if (dynamic_cast<TgkExpandButton*>(grid->Controls(i)) != nullptr) return true;
    return false;
}

}  // namespace

// ---- The button ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkExpandButton, TgkDBCustomCheckBox)
{
    using C = TgkExpandButton;
    p.Component<ui::TCustomGrid>("Grid", &C::Grid, &C::SetGrid);
    p.Boolean(
        "AutoShrink", [](const C& c) { return c.AutoShrink; }, [](C& c, bool v) { c.AutoShrink = v; }, true);
    p.Boolean(
        "AutoHideExpand", [](const C& c) { return c.AutoHideExpand; }, [](C& c, bool v) { c.AutoHideExpand = v; },
        false);
    p.Boolean("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect, true);
    p.Event("OnBeforeExpand", &C::OnBeforeExpand);
    p.Event("OnBeforeCollapse", &C::OnBeforeCollapse);
    p.Event("OnAfterExpand", &C::OnAfterExpand);
    p.Event("OnAfterCollapse", &C::OnAfterCollapse);
    p.Object("GridIndents", [](const C& c) { return const_cast<C&>(c).GridIndents(); });
    p.String("Caption", &C::Caption, &C::SetCaption);
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Component<ui::TImageList>("Images", &C::Images, &C::SetImages);
    p.Object("Indents", [](const C& c) { return const_cast<C&>(c).Indents(); });
    p.Boolean("ShowAsButton", &C::ShowAsButton, &C::SetShowAsButton, false);
    p.Boolean("ShowText", &C::ShowText, &C::SetShowText, false);
    p.Enumeration("ButtonAlignment", classes::AlignmentInfo(), &C::ButtonAlignment, &C::SetButtonAlignment,
                  classes::taLeftJustify);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
    p.Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
    p.PublishOnly({"Grid", "AutoShrink", "AutoHideExpand", "ShowFocusRect", "OnBeforeExpand", "OnBeforeCollapse",
                   "OnAfterExpand", "OnAfterCollapse", "GridIndents", "BiDiMode", "Caption", "Color", "Constraints",
                   "DataField", "DataSource", "Enabled", "Font", "Images", "ParentBiDiMode", "ParentColor", "Indents",
                   "ShowAsButton", "ShowText", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
                   "TabStop", "Visible", "ButtonAlignment", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown",
                   "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter", "OnMouseLeave",
                   "ReadOnly"});
}

TgkExpandButton::TgkExpandButton(classes::TComponent* owner)
    : TgkDBCustomCheckBox(owner), glyphs_(std::make_unique<ui::TImageList>(nullptr))
{
    SetShowText(false);
    framedGlyph_ = true;
    glyphs_->SetWidth(9);
    glyphs_->SetHeight(9);
    glyphs_->AddPixels(gkExpandGlyph(false));  // "GKEXPAND"
    glyphs_->AddPixels(gkExpandGlyph(true));   // "GKCOLLAPSE"
}

TgkExpandButton::~TgkExpandButton()
{
    // The detail grid is no longer asked to report its removal to this button.
    if (grid_ != nullptr) grid_->RemoveFreeNotification(this);
}

void TgkExpandButton::SetButtonAlignment(classes::TAlignment a)
{
    buttonAlignment_ = a;
    Invalidate();
}

int TgkExpandButton::GlyphPosition() const
{
    // Center maps to 2, right to 0, and any other alignment to 1.
    switch (buttonAlignment_) {
    case classes::taCenter: return 2;
    case classes::taRightJustify: return 0;
    default: return 1;
    }
}

void TgkExpandButton::SetGrid(ui::TCustomGrid* grid)
{
    if (grid == grid_) return;
    gkReferTo(*this, grid_, grid);
    if (grid_ == nullptr) return;
    // A newly set detail grid stays hidden until expanded and loses its 3D look; initialHeight_ is
    // reset so the next ShrinkDetail records this grid's height.
    grid_->SetVisible(false);
    SwitchCtl3DOff(*grid_);
    initialHeight_ = 0;
}

void TgkExpandButton::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkDBCustomCheckBox::Notification(component, operation);
    // Clearing grid_ makes later clicks return early in Click.
    if (operation == classes::opRemove && component == grid_) grid_ = nullptr;
}

ui::TImageList* TgkExpandButton::GetImages() const { return Images() != nullptr ? Images() : glyphs_.get(); }

bool TgkExpandButton::DetailShown() const { return grid_ != nullptr && grid_->Visible(); }

void TgkExpandButton::SetExpanded(bool v)
{
    if (v == Checked()) return;
    if (v)
        if (gkshared::IgkCellEditorHost* g = AsDBGrid(Parent())) g->PlaceCellControl();
    Toggle();
}

void TgkExpandButton::CollapseDetail()
{
    if (Checked()) Toggle();
}

void TgkExpandButton::DoBeforeExpand()
{
    if (OnBeforeExpand) OnBeforeExpand(this);
}
void TgkExpandButton::DoBeforeCollapse()
{
    if (OnBeforeCollapse) OnBeforeCollapse(this);
}
void TgkExpandButton::DoAfterExpand()
{
    if (OnAfterExpand) OnAfterExpand(this);
}
void TgkExpandButton::DoAfterCollapse()
{
    if (OnAfterCollapse) OnAfterCollapse(this);
}

void TgkExpandButton::Toggle()
{
    // Handlers called below may toggle again; such nested calls return here at once.
    if (toggling_) return;
    gkshared::IgkCellEditorHost* owner = AsDBGrid(Parent());
    // Both guards are released however the toggle ends.
    toggling_ = true;
    if (owner != nullptr) owner->SetExpanding(true);
    const rtl::TScopeExit release([this, owner] {
        toggling_ = false;
        if (owner != nullptr) owner->SetExpanding(false);
    });
    const TCheckBoxState before = State();
    if (before == ui::cbChecked)
        DoBeforeCollapse();
    else
        DoBeforeExpand();
    // A before handler may set the state itself; the state is flipped only if it was left
    // unchanged.
    if (State() == before) {
        // A row-height change by the mouse is undone before the row grows under a detail.
        if (before == ui::cbUnchecked && !AllowGrayed() && owner != nullptr && owner->HostGrid().InheritsFrom("TgkDBGrid") &&
            owner->RowHeightPercent() != owner->SavedRowHeightPercent())
            owner->RestoreRowHeightPercent();
        switch (before) {
        // Unchecked goes to grayed when grayed is allowed, and grayed always goes on to checked.
        case ui::cbUnchecked: SetState(AllowGrayed() ? ui::cbGrayed : ui::cbChecked); break;
        case ui::cbChecked: SetState(ui::cbUnchecked); break;
        case ui::cbGrayed: SetState(ui::cbChecked); break;
        }
    }
    // The after event follows the resulting state, not the state before.
    if (Checked())
        DoAfterExpand();
    else
        DoAfterCollapse();
}

void TgkExpandButton::Click()
{
    // Nothing runs while a click is in progress, while the state is being reset quietly, or
    // without a detail grid.
    if (busy_ || suppress_ || grid_ == nullptr) return;
    TgkDBCustomCheckBox::Click();
    // Outside a data grid host, the click changes only the state.
    if (AsDBGrid(Parent()) == nullptr) return;
    busy_ = true;
    const rtl::TScopeExit done([this] {
        busy_ = false;
        // DesiredRow holds for one click only and is reset to -1 however the click ends.
        DesiredRow = -1;
    });
    if (Checked()) {
        try {
            Expand();
        } catch (const EgkExpandError&) {
            // A failed expansion is rolled back before the error goes on to the caller.
            UndoExpansion();
            throw;
        }
    } else {
        Collapse();
    }
}

void TgkExpandButton::UndoExpansion()
{
    {
        // Unchecked quietly: nothing more is to be collapsed.
        suppress_ = true;
        const rtl::TScopeExit back([this] { suppress_ = false; });
        SetState(ui::cbUnchecked);
    }
    if (grid_ != nullptr) grid_->SetVisible(false);
    if (gkshared::IgkCellEditorHost* host = AsDBGrid(Parent())) {
        ui::TCustomGrid* g = &host->HostGrid();
        // The row is reset only if it still exists in the grid.
        if (expandedRow_ >= 0 && expandedRow_ < g->RowCount()) g->SetRowHeights(expandedRow_, g->DefaultRowHeight());
        host->SetRecordOffset(0);
    }
    expandedRow_ = -1;
}

void TgkExpandButton::ShrinkDetail(gkshared::IgkCellEditorHost& g, ui::TCustomGrid& d)
{
    rememberedOuterHeight_ = 0;
    // The first expansion records the detail's height; later ones shrink from that recorded
    // height, not the shrunken one.
    if (initialHeight_ == 0) initialHeight_ = d.Height();
    d.SetParent(&g.HostGrid());
    auto* dbDetail = AsDBGrid(&d);
    if (dbDetail != nullptr && AutoShrink) {
        // A horizontal scroll range is cleared before the detail is shrunk to its rows.
        if (d.ScrollBars() == ui::ssHorizontal || d.ScrollBars() == ui::ssBoth) d.SetScrollRange(ui::sbHorizontal, 0, 0);
        d.SetHeight(initialHeight_);
        dbDetail->UpdateRowCount();
        dbDetail->ShrinkHeightToRows();
    }
}

TgkExpandShift TgkExpandButton::PlanShift(gkshared::IgkCellEditorHost& host, const ui::TCustomGrid& d) const
{
    ui::TCustomGrid& g = host.HostGrid();
    const ui::TRect cell = g.CellRect(0, g.Row());
    TgkExpandShiftInput in;
    in.ClientHeight = g.ClientHeight();
    in.CellBottom = cell.Bottom;
    in.DetailHeight = d.Height();
    in.DetailInitialHeight = initialHeight_;
    in.DetailHasButtons = HoldsExpandButtons(&d);
    in.RowHeight = g.DefaultRowHeight();
    // Row lines add one pixel to each row's step.
    in.LineWidth = host.RowLinesOption() ? 1 : 0;
    in.Titles = host.TitlesOption();
    in.AutoShrink = AutoShrink;
    in.ButtonHeight = Height();
    in.TitleRowHeight = g.RowCount() > 0 ? g.RowHeights(0) : 0;
    in.CurrentRow = g.Row();
    in.ActiveRow = g.Row() - host.TitleOffset();
    in.DesiredRow = DesiredRow;
    return gkExpandShift(in);
}

int TgkExpandButton::PlaceAtDesiredRow(gkshared::IgkCellEditorHost& host, int shift, int desired)
{
    const int active = host.ActiveRecord();
    if (active != desired) {
        db::TDataSet* ds = host.LinkedDataSet();
        const int wanted = active - desired;
        // Moving by wanted and back again tests how far the dataset can move; moved is how far it
        // did.
        const int moved = ds->MoveBy(wanted);
        ds->MoveBy(-moved);
        if (moved != wanted) {
            const int newActive = host.ActiveRecord();
            // The dataset could not move far enough, so the shift is taken from the active record
            // read after moving back: active record 5 and desired row 2 give a shift of 4. A
            // negative result stops the expansion with EgkExpandError.
            shift = (newActive + 1) - desired;
            if (shift < 0)
                throw EgkExpandError("Shift Amount: " + std::to_string(shift) + "\r" +
                                     "True Scroll Amount: " + std::to_string(moved) + "\r" +
                                     "OrigActiveRecord: " + std::to_string(active) + "\r" +
                                     "DesiredRow: " + std::to_string(desired) + "\r" +
                                     "OrigDesiredRow: " + std::to_string(DesiredRow) + "\r");
        }
    }
    // Title rows come before data rows, so the grid row is the desired data row plus the title
    // offset; the button then moves to that row's top.
    expandedRow_ = desired + host.TitleOffset();
    ui::TCustomGrid& g = host.HostGrid();
    const ui::TRect at = g.CellRect(g.Col(), expandedRow_);
    SetBounds(Left(), at.Top, Width(), Height());
    SetVisible(true);
    return shift;
}

void TgkExpandButton::GrowOuterRow(gkshared::IgkCellEditorHost& host, const ui::TCustomGrid& d)
{
    ui::TCustomGrid& g = host.HostGrid();
    gkshared::IgkCellEditorHost* outerHost = AsDBGrid(g.Parent());
    // This applies only when the owning grid itself sits as a detail inside a data grid whose
    // active expand button shrinks automatically.
    if (outerHost == nullptr || !outerHost->HostGrid().InheritsFrom("TgkDBGrid")) return;
    auto* outerButton = dynamic_cast<TgkExpandButton*>(outerHost->GetActiveExpandButton());
    if (outerButton == nullptr || !outerButton->AutoShrink) return;
    ui::TCustomGrid* outer = &outerHost->HostGrid();
    // The outer button remembers this grid's height and its own row height, for Collapse to
    // restore.
    outerButton->rememberedOuterHeight_ = g.Height();
    outerButton->rememberedOuterRowHeight_ = outer->RowHeights(outer->Row());
    // The grid grows by the detail's height but never past the outer button's initial height. For
    // example, 80 plus 150 is capped at 200, and the outer row becomes its default height plus
    // 199.
    g.SetHeight(std::min(outerButton->initialHeight_, g.Height() + d.Height()));
    outer->SetRowHeights(outer->Row(), outer->DefaultRowHeight() + g.Height() - 1);
}

void TgkExpandButton::Expand()
{
    // Click calls this only with a data grid as parent, so the host exists.
    gkshared::IgkCellEditorHost& host = *AsDBGrid(Parent());
    ui::TCustomGrid& g = host.HostGrid();
    ui::TCustomGrid& d = *grid_;
    // 1. The detail, shrunk to its rows.
    ShrinkDetail(host, d);
    // 2-7. How far the owner scrolls, and the button on its row.
    const TgkExpandShift plan = PlanShift(host, d);
    const int desired = plan.DesiredRow;
    int shift = plan.Shift;
    if (desired >= 0)
        shift = PlaceAtDesiredRow(host, shift, desired);
    else
        SetBounds(Left(), Top() - shift * (g.DefaultRowHeight() + (host.RowLinesOption() ? 1 : 0)),
                  Width(), Height());
    // 8. The detail, flat, under the button.
    SwitchCtl3DOff(d);
    // The detail is placed 11 pixels right of the button plus the X indent, and just below the
    // button plus the Y indent.
    d.SetBounds(Left() + 11 + gridIndents_.X, Top() + Height() + gridIndents_.Y, d.Width(), d.Height());
    d.SetVisible(true);
    if (d.CanFocus()) d.SetFocus();
    // 9. A detail inside another grid grows that grid's row.
    GrowOuterRow(host, d);
    // 10-11. Records shifted, the row grown under the detail.
    host.SetRecordOffset(shift);
    // The row was already set when PlaceAtDesiredRow placed the button.
    if (desired < 0) expandedRow_ = host.ActiveRecord() - shift + host.TitleOffset();
    host.DisableRedraw();
    // Redrawing stays off while the row grows and moves, and is switched back on however this
    // ends.
    const rtl::TScopeExit redraw([&host] { host.EnableRedraw(true); });
    const int left = Left();
    // The row grows by the detail's height less one pixel.
    g.SetRowHeights(expandedRow_, g.RowHeights(expandedRow_) + d.Height() - 1);
    if (g.Row() != expandedRow_) g.MoveColRow(g.Col(), expandedRow_, false, false);
    // The Left read before the row change is put back, with the button's current Top.
    SetBounds(left, Top(), Width(), Height());
}

void TgkExpandButton::Collapse()
{
    gkshared::IgkCellEditorHost& host = *AsDBGrid(Parent());
    ui::TCustomGrid& g = host.HostGrid();
    // 1. Inner details first.
    for (TgkExpandButton* inner : ExpandedButtonsIn(grid_)) inner->Toggle();
    // 2. The detail goes; the owner takes the focus.
    grid_->SetVisible(false);
    if (g.CanFocus()) g.SetFocus();
    // 3-4. The row and the records back in place.
    if (expandedRow_ >= 0 && g.RowCount() > expandedRow_) g.SetRowHeights(expandedRow_, g.DefaultRowHeight());
    host.SetRecordOffset(0);
    // With the offset back at 0, the active record gives the grid row, which the grid then moves
    // to.
    const int row = host.ActiveRecord() + host.TitleOffset();
    if (row < g.RowCount() && g.Row() != row) g.MoveColRow(g.Col(), row, false, false);
    expandedRow_ = -1;
    // 5-6. Inside another grid: that grid repaints where this one stands, and gets its
    // height back.
    if (gkshared::IgkCellEditorHost* outerHost = AsDBGrid(g.Parent())) {
        ui::TCustomGrid* outer = &outerHost->HostGrid();
        ui::TRect r = g.BoundsRect();
        // With titles, the title row and 2 pixels are left out of the repainted area.
        if (host.TitlesOption()) r.Top += g.RowHeights(0) + 2;
        outer->InvalidateRect(r);
        auto* outerButton = dynamic_cast<TgkExpandButton*>(outerHost->GetActiveExpandButton());
        // Only heights saved by GrowOuterRow (above 0) are restored, and the saved height is then
        // cleared so it is restored once.
        if (outerButton != nullptr && outerButton->rememberedOuterHeight_ > 0) {
            g.SetHeight(outerButton->rememberedOuterHeight_);
            outer->SetRowHeights(outer->Row(), outerButton->rememberedOuterRowHeight_);
            outerButton->rememberedOuterHeight_ = 0;
        }
    }
}

TCheckBoxState TgkExpandButton::GetState()
{
    if (!PaintingCopy()) return State();
    // A painted copy shows checked only for the current cell in a grid while the detail is
    // visible; every other copy shows unchecked.
    return PaintingCurrentCell && gkshared::gkIsInGrid(this) && grid_ != nullptr && grid_->Visible() ? ui::cbChecked
                                                                                                 : ui::cbUnchecked;
}

std::string TgkExpandButton::GetDisplayText()
{
    const db::TField* f = GetField();
    // Without a field or an active dataset, the text is empty.
    return f != nullptr && f->DataSet() != nullptr && f->DataSet()->Active() ? f->DisplayText() : std::string();
}

bool TgkExpandButton::IsGlyphHidden()
{
    if (!AutoHideExpand || gkshared::gkIsDesigning(this)) return false;
    const db::TField* f = GetField();
    // The glyph can hide only when AutoHideExpand is set, outside design, for a non-null field
    // whose text is exactly "0".
    if (f == nullptr || f->DataSet() == nullptr || !f->DataSet()->Active() || f->IsNull() || f->AsString() != "0")
        return false;
    // Even then it hides only in painted copies, or while the detail is hidden.
    return PaintingCopy() || (grid_ != nullptr && !grid_->Visible());
}

void TgkExpandButton::DataChange()
{
    // A record change closes the open detail; the state itself follows no field.
    const db::TDataSource* source = DataSource();
    // Only in browse state, outside a click or quiet reset, and while checked.
    if (source != nullptr && source->State() == db::dsBrowse && !busy_ && !suppress_ && Checked()) Toggle();
}

void TgkExpandButton::Dispatch(ui::TMessage& m)
{
    if (m.Msg == gkExpandDropDownMessage()) {
        // The registered drop-down message expands the button and is not passed on.
        SetExpanded(true);
        return;
    }
    if (m.Msg == ui::CM_EXIT)
        if (gkshared::IgkCellEditorHost* host = AsDBGrid(Parent())) {
            ui::TCustomGrid& g = host->HostGrid();
            // Losing focus repaints the owning grid's current cell.
            g.InvalidateCell(g.Col(), g.Row());
        }
    TgkDBCustomCheckBox::Dispatch(m);
}

}  // namespace editctrls

namespace editctrls {

void RegisterCheckBoxClasses()
{
    // Registers the check box, radio button, radio group and expand button classes together.
    classes::RegisterClasses<TgkCheckBox, TgkRadioButton, TgkRadioGroup, TgkExpandButton>();
}

}  // namespace editctrls

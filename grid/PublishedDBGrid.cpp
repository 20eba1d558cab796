/*
 * Implements the published data grid. It registers its stored properties and adds a fixed-column
 * count on top of the indicator. It shows per-cell controls: column controls from the control
 * info, and a date-time picker made on first need for date-time fields. It also opens memo fields
 * in a dialog, keeps a bookmark list for multi-record selection, and lets the fixed columns be
 * resized by dragging their title edges. Link activation, layout changes, moves and selection
 * changes all end in UpdateCellControl, which picks and places the current cell's control.
 * DrawCell, Paint and ShowCustomControl then show it, and HideCellControl removes it, all through
 * the shared PlacedControl.
 */
#include "grid/PublishedDBGrid.h"

#include <algorithm>

#include "gkshared/CellControls.h"
#include "gkshared/GridRoutines.h"
#include "grid/IndicatorButton.h"
#include "gkshared/StringRoutines.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"

namespace grid {

using namespace gkshared;

namespace {

TgkDateTimePickerCreator& PickerCreator()
{
    // A process-wide factory; while it is empty, the class registry supplies the picker.
    static TgkDateTimePickerCreator creator;
    return creator;
}

// Stops at the first calculated field.
bool HasCalculatedField(const db::TDataSet& ds)
{
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (ds.Fields()[i]->FieldKind() == db::fkCalculated) return true;
    return false;
}

}  // namespace

TgkDateTimePickerCreator SetDateTimePickerCreator(TgkDateTimePickerCreator creator)
{
    // Swaps in the new factory and returns the old one, so a caller can restore it.
    TgkDateTimePickerCreator previous = std::move(PickerCreator());
    PickerCreator() = std::move(creator);
    return previous;
}

GW_IMPLEMENT_CLASS(TgkDBGrid, TgkCustomDBGrid)
{
    using G = TgkDBGrid;
    p.Set("MemoAttributes", MemoAttributeInfo(), &G::MemoAttributes, &G::SetMemoAttributes,
          TgkMemoAttributes{mSizeable, mWordWrap});
    p.Object("IniAttributes", [](const G& g) { return g.IniAttributes(); });
    p.Object("ExportOptions", [](const G& g) { return g.ExportOptions(); });
    // The form's value always goes with it, as the title colour's does.
    p.Integer("FixedCols", &G::GkFixedCols, &G::SetGkFixedCols, 0).AlwaysStored();
    p.Boolean("LoadAllRTF", &G::LoadAllRTF, &G::SetLoadAllRTF, false);
    p.Enumeration("BorderStyle", ui::BorderStyleInfo(), &G::BorderStyle, &G::SetBorderStyle, ui::bsNone);
    p.Integer("DragCursor", &G::DragCursor, &G::SetDragCursor, ui::crDrag).Idents(ui::CursorIdents());
    ui::PublishStored(p, ui::TStoredProp::BiDiMode);
    ui::PublishStored(p, ui::TStoredProp::Ctl3D);
    ui::PublishStored(p, ui::TStoredProp::ImeMode);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    p.Event("OnExportField", &G::OnExportField);
    p.Event("OnMemoOpen", &G::OnMemoOpen);
    p.Event("OnMemoClose", &G::OnMemoClose);
    p.Event("OnMultiSelectAllRecords", &G::OnMultiSelectAllRecords);
    p.Event("OnMultiSelectRecord", &G::OnMultiSelectRecord);
    p.Event("OnCreateDateTimePicker", &G::OnCreateDateTimePicker);
    // Only the names listed here are published from the grid and its base.
    p.PublishOnly({// its own and those of the core it publishes
                   "LineStyle", "ControlInfoInDataset", "ControlType", "PictureMaskFromDataSet", "PictureMasks",
                   "Selected", "MemoAttributes", "IniAttributes", "ExportOptions", "TitleColor", "FixedCols",
                   "ShowHorzScrollBar", "ShowVertScrollBar", "EditControlOptions", "KeyOptions", "MultiSelectOptions",
                   "Options", "ReadOnly", "UseTFields", "EditCalculated", "DefaultDrawing", "RowHeightPercent",
                   "DragVertOffset", "PadColumnStyle", "HideAllLines", "LoadAllRTF", "IndicatorColor",
                   "IndicatorIconColor", "FooterColor", "FooterCellColor", "FooterHeight", "IndicatorButton",
                   "ImageList", "TitleImageList", "LineColors", "PaintOptions", "TitleAlignment", "TitleFont",
                   "TitleLines", "TitleButtons",
                   // the events it introduces
                   "OnExportField", "OnMemoOpen", "OnMemoClose", "OnMultiSelectAllRecords", "OnMultiSelectRecord",
                   "OnCreateDateTimePicker", "OnURLOpen",
                   // the core's events
                   "OnCalcCellColors", "OnCalcTitleAttributes", "OnColWidthChanged", "OnDrawGroupHeaderCell",
                   "OnTitleButtonClick", "OnColEnter", "OnColExit", "OnDrawDataCell", "OnCreateHintWindow",
                   "OnCheckValue", "OnColumnMoved", "OnTopRowChanged", "OnCalcTitleImage", "OnDrawFooterCell",
                   "OnDrawTitleCell", "OnFieldChanged", "OnUpdateFooter", "OnBeforePaint", "OnLeftColChanged",
                   "OnRowChanged", "OnCellChanged",
                   // the control events
                   "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEnter", "OnExit",
                   "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                   // the usual control properties
                   "Align", "Anchors", "BiDiMode", "BorderStyle", "Color", "Constraints", "Ctl3D", "DataSource",
                   "DragCursor", "DragMode", "Enabled", "Font", "ImeMode", "ImeName", "ParentBiDiMode", "ParentColor",
                   "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop",
                   "Visible"});
}

TgkDBGrid::TgkDBGrid(classes::TComponent* owner) : TgkCustomDBGrid(owner)
{
    iniAttributes_ = std::make_unique<TgkIniAttributes>(this);
    exportOptions_ = std::make_unique<TgkExportOptions>(this);
    // Every changed flag starts as false; RecordChanged sets the first one.
    for (db::TVariant& v : changedFlags_) v = db::TVariant(false);
}

TgkDBGrid::~TgkDBGrid()
{
    // Settings are saved once, before the controls go. Bookmarks are freed last, while the data
    // link can still give the data set that owns them.
    destroying_ = true;
    SaveSettingsOnce();
    SetPlacedControl(nullptr);
    delete picker_;
    picker_ = nullptr;
    FreeSelectedRecords();
}

void TgkDBGrid::FreeSelectedRecords()
{
    db::TDataSet* ds = DataLink().DataSet();
    for (db::TBookmark& b : selectedRecords_)
        if (ds != nullptr) ds->FreeBookmark(b);
    selectedRecords_.clear();
}

void TgkDBGrid::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomDBGrid::Notification(component, operation);
    if (operation != classes::opRemove) return;
    // A removed picker, rich-text reader or placed control is forgotten, so the grid never reaches
    // it through a stale pointer.
    if (component == picker_) picker_ = nullptr;
    if (component == richTextReader_) richTextReader_ = nullptr;
    if (component == PlacedControl()) SetPlacedControl(nullptr);
}

// ---- Properties -------------------------------------------------------------------------------------------

void TgkDBGrid::SetMemoAttributes(TgkMemoAttributes v)
{
    memoAttributes_ = v;
    // While a form is read the link is not active yet; it activates later.
    if (DataLink().Active()) LinkActivated();
}

void TgkDBGrid::SetGkFixedCols(int value)
{
    // Checked only at design time and not while loading. At least one non-fixed column must
    // remain. Example: indicator on and ColCount 5: 4 is refused, since 1 + 4 = 5, but 3 is
    // accepted.
    if (gkIsDesigning(this) && !Loading()) {
        const int indicator = Options().Contains(dgIndicator) ? 1 : 0;
        if (value < 0 || (IsActiveDataSet() && indicator + value >= ColCount())) {
            ui::MessageDlg("Invalid value for FixedCols", ui::mtWarning, {ui::mbOK});
            return;
        }
    }
    if (value == fixedCols_) return;
    fixedCols_ = value;
    LayoutChanged();
}

void TgkDBGrid::UpdateFixedCols()
{
    if (!IsActiveDataSet()) return;
    // The base grid's fixed count is indicator plus FixedCols. Example: indicator with 2 gives 3,
    // applied only while it is below ColCount.
    const int wanted = (Options().Contains(dgIndicator) ? 1 : 0) + fixedCols_;
    if (fixedCols_ >= 0 && wanted != FixedCols() && wanted < ColCount()) {
        SetFixedCols(wanted);
        if (Options().Contains(dgFixedEditable) && LeftCol() == FixedCols()) SetLeftCol(FixedCols());
    }
    // Fixed columns are never tab stops.
    for (int col = 0; col < FixedCols(); ++col) SetTabStops(col, false);
}

// ---- Life cycle ---------------------------------------------------------------------------------------------

void TgkDBGrid::Loaded()
{
    // The form's name is set before the base loads, so the ini settings know which form they
    // belong to.
    if (const ui::TCustomForm* form = ui::GetParentForm(this)) iniAttributes_->ParentFormName = form->Name();
    TgkCustomDBGrid::Loaded();
    // Prepared once; ApplySelected clears the flag to prepare again.
    if (!customControlsPrepared_) PrepareCustomControls();
}

void TgkDBGrid::PrepareCustomControls()
{
    // Marked as done even without a window handle. LayoutChanged binds the controls later, once
    // the handle exists.
    customControlsPrepared_ = true;
    if (!HandleAllocated()) return;
    RefreshColInfoCache();
    BindColumnControls();
}

void TgkDBGrid::BindColumnControls()
{
    const auto& cache = ColInfoCache();
    // The cache is indexed by grid column; subtracting IndicatorOffset gives the data column.
    for (int col = IndicatorOffset(); col < static_cast<int>(cache.size()); ++col) {
        auto* control = dynamic_cast<ui::TWinControl*>(cache[static_cast<std::size_t>(col)].Control);
        const db::TField* field = GetColField(col - IndicatorOffset());
        if (control != nullptr && field != nullptr) BindCellControl(*control, *field);
    }
}

void TgkDBGrid::BindCellControl(ui::TWinControl& control, const db::TField& field)
{
    const std::string bound = gkGetDataField(&control);
    if (gkEqualText(bound, field.FieldName())) {
        // Already on the field: only a differing data source is set, followed by a repaint.
        if (gkGetDataSource(&control) == DataSource()) return;
        gkSetDataSource(&control, DataSource());
        Invalidate();
        return;
    }
    // A control bound to a field that none of its columns shows was bound for a purpose of its
    // own (an expand button to its detail count): it keeps that field.
    if (!bound.empty()) {
        // True when some column that uses this control shows the field it is bound to. Such a
        // shared control is moved to the new field. Example: a control used by columns A and B and
        // bound to A is rebound to B when B is current.
        bool servesBound = false;
        const auto& cache = ColInfoCache();
        for (int col = IndicatorOffset(); col < static_cast<int>(cache.size()) && !servesBound; ++col) {
            const db::TField* shown = GetColField(col - IndicatorOffset());
            servesBound = cache[static_cast<std::size_t>(col)].Control == &control && shown != nullptr &&
                          gkEqualText(shown->FieldName(), bound);
        }
        if (!servesBound) return;
    }
    if (gkGetDataSource(&control) != DataSource()) gkSetDataSource(&control, DataSource());
    gkSetDataField(&control, field.FieldName());
    // The copies the control paints into its column's other cells show the new field.
    Invalidate();
}

// ---- The column list ----------------------------------------------------------------------------------------

void TgkDBGrid::ApplySelected()
{
    // Column state is reset before the list is applied. With UseTFields the list is written into
    // the fields; otherwise the controls are looked up again.
    ResetColumnState();
    if (UseTFields()) {
        db::TDataSource* source = DataSource();
        db::TDataSet* ds = source != nullptr ? source->DataSet() : nullptr;
        if (ds == nullptr) return;
        gkApplySelectedToFields(*ds, *Selected());
        if (Selected()->Count() > 0) LayoutChanged();
    } else {
        customControlsPrepared_ = false;
        PrepareCustomControls();
        LayoutChanged();
    }
    UpdateCellControl();
}

void TgkDBGrid::LinkActivated()
{
    // Not re-entered; the scope exit clears the guard even if something raises.
    if (linkActivating_) return;
    db::TDataSource* source = DataSource();
    db::TDataSet* ds = source != nullptr ? source->DataSet() : nullptr;
    if (ds == nullptr) return;
    linkActivating_ = true;
    const rtl::TScopeExit done([this] { linkActivating_ = false; });
    ResetColumnState();
    if (Options().Contains(dgProportionalColResize)) LayoutChanged();
    PrepareCustomControls();
    {
        // The controls come back also when applying the list fails.
        ds->DisableControls();
        const rtl::TScopeExit enable([ds] { ds->EnableControls(); });
        SetPlacedControl(nullptr);
        // Removes control entries that no longer fit the data set, checked against its lookup
        // fields and links.
        if (ControlInfoInDataset())
            gkRemoveStaleControlInfo(*ds, gkGetLookupFields(ds), gkGetLookupLinks(ds), gkGetControlTypeList(ds));
        // Selected is applied at design time, or at run time only when the data set has no
        // calculated field.
        if (Selected()->Count() > 0 && (gkIsDesigning(this) || !HasCalculatedField(*ds))) ApplySelected();
    }
}

void TgkDBGrid::LinkActive(bool value)
{
    // A data set going away with the form takes the shown fields with it: save them now.
    if (!value && IsDestroying()) SaveSettingsOnce();
    // The picker lets go of its field before the link changes state.
    if (picker_ != nullptr) gkSetDataField(picker_, std::string());
    TgkCustomDBGrid::LinkActive(value);
    if (value) LinkActivated();
}

void TgkDBGrid::LayoutChanged()
{
    // Selected is not rewritten from the shown fields: that serves a form designer, and forms
    // are not designed in this program, so the list stays as the program filled it.
    UpdateFixedCols();
    TgkCustomDBGrid::LayoutChanged();
    // The core keeps the fixed count it had; a count that was out of range before the
    // columns existed applies now.
    UpdateFixedCols();
    if (!DataLink().Active() || !HandleAllocated()) return;
    // The columns' controls, looked up again, show their columns' fields.
    BindColumnControls();
    const auto& cache = ColInfoCache();
    // Cells that a control handles are tab stops: calculated fields with a control, a check box on
    // a field named "selected" in any case, and Bitmap and ImageIndex cells.
    for (int col = IndicatorOffset(); col < ColCount(); ++col) {
        const db::TField* field = GetColField(col - IndicatorOffset());
        if (field == nullptr) continue;
        const std::string type =
            col < static_cast<int>(cache.size()) ? cache[static_cast<std::size_t>(col)].ControlType : std::string();
        const bool calculatedWithControl =
            field->FieldKind() == db::fkCalculated && col < static_cast<int>(cache.size()) &&
            cache[static_cast<std::size_t>(col)].Control != nullptr;
        const bool selectedCheck =
            gkEqualText(type, "CheckBox") && rtl::AnsiLowerCase(field->FieldName()) == "selected";
        if (calculatedWithControl || selectedCheck || type == "Bitmap" || type == "ImageIndex")
            SetTabStops(col, true);
    }
    UpdateCellControl();
}

void TgkDBGrid::GetControlInfo(const std::string& fieldName, std::string& controlType, std::string& parameters)
{
    TgkCustomDBGrid::GetControlInfo(fieldName, controlType, parameters);
    // With custom controls disabled, a custom edit type is reported as none, so the cell is
    // treated as an ordinary one.
    if (EditControlOptions().Contains(ecoDisableCustomControls) && gkIsCustomEditType(controlType))
        controlType.clear();
}

void TgkDBGrid::RecordMoved()
{
    TgkCustomDBGrid::RecordMoved();
    // The current cell's control follows the new record.
    UpdateCellControl();
}

void TgkDBGrid::SelectionMoved(const ui::TGridRect& oldSelection)
{
    TgkCustomDBGrid::SelectionMoved(oldSelection);
    // The control of the cell left goes; the new cell's is placed.
    HideCellControl();
    UpdateCellControl();
}

void TgkDBGrid::TopLeftChanged()
{
    if (Options().Contains(dgRowSelect) && TopRow() != TitleOffset() && TitleOffset() < RowCount()) {
        // Setting it comes back here, and that call does the rest.
        SetTopRow(TitleOffset());
        return;
    }
    TgkCustomDBGrid::TopLeftChanged();
    // The placed control is hidden when its cell has scrolled out of view (zero size) or moved.
    // The grid is repainted so that no stale image of it stays on screen.
    if (ui::TWinControl* control = PlacedControl(); control != nullptr && control->Visible()) {
        const ui::TRect cell = CellRect(Col(), Row());
        if (cell.Width() <= 0 || cell.Height() <= 0) {
            HideCellControl();
        } else if (control->BoundsRect() != cell) {
            HideCellControl();
            Invalidate();
        }
    }
    UpdateCellControl();
}

void TgkDBGrid::RecordChanged(db::TField* field)
{
    const db::TDataSet* ds = DataLink().DataSet();
    // Records that a field changed while editing or inserting; a notice with no field does not
    // count.
    if (field != nullptr && ds != nullptr && (ds->State() == db::dsEdit || ds->State() == db::dsInsert))
        changedFlags_[0] = db::TVariant(true);
    TgkCustomDBGrid::RecordChanged(field);
}

// ---- Cells ----------------------------------------------------------------------------------------------------

bool TgkDBGrid::IsControlCell(int col, int row)
{
    // Title rows (negative data row) and columns without a field are never control cells.
    if (GetDataRow(row) < 0) return false;
    db::TField* field = GetColField(GetDataColumn(col));
    if (field == nullptr) return false;
    std::string type, parameters;
    GetControlInfo(field->FieldName(), type, parameters);
    if (type == "Bitmap" || type == "ImageIndex" || gkEqualText(type, "CheckBox")) return true;
    if (gkIsCustomEditType(type)) {
        ui::TWinControl* control = nullptr;
        // A custom edit type counts only when a control other than the picker is found for the
        // cell.
        if (FindCellControl(col, row, control) && control != picker_) return true;
    }
    // Otherwise any date-time field counts, unless the picker is disabled.
    return !EditControlOptions().Contains(ecoDisableDateTimePicker) &&
           dynamic_cast<db::TDateTimeField*>(field) != nullptr;
}

bool TgkDBGrid::IsCustomCell(int col, int row)
{
    ui::TWinControl* control = nullptr;
    if (!FindCellControl(col, row, control)) return false;
    // The picker counts only while PickerMayShow allows it.
    return control != picker_ || PickerMayShow();
}

std::string TgkDBGrid::GetFieldValue(int dataCol)
{
    bool fromEdit = false;
    std::string text = CellText(CellTextSource(dataCol), fromEdit);
    // Text supplied by an edit control is noted through NoteCellTextFromControl.
    if (fromEdit) NoteCellTextFromControl();
    return text;
}

TgkCellTextSource TgkDBGrid::CellTextSource(int dataCol)
{
    using TKind = TgkCellTextSource::TKind;
    TgkCellTextSource source;
    db::TField* field = GetColField(dataCol);
    if (field == nullptr) return source;
    source.field = field;
    if ((source.richText = RichTextReaderFor(*field)) != nullptr) {
        source.kind = TKind::RichText;
        return source;
    }
    if (field->DataType() == db::ftMemo || field->DataType() == db::ftOraClob) {
        source.kind = TKind::Memo;
        return source;
    }
    const auto& cache = ColInfoCache();
    const auto col = static_cast<std::size_t>(dataCol + IndicatorOffset());
    if (col < cache.size() && cache[col].ControlType == "URL-Link") {
        source.kind = TKind::Url;
        return source;
    }
    source.kind = TKind::Field;
    source.texts.emplace(*field);
    ui::TWinControl* control = nullptr;
    // The control is looked up at the first data row, TitleOffset, so it is the column's control
    // whichever row is painted.
    if (FindCellControl(dataCol + IndicatorOffset(), TitleOffset(), control) && control != picker_) {
        if ((source.control = dynamic_cast<const IgkGridCellControl*>(control)) != nullptr) source.kind = TKind::Control;
    }
    return source;
}

std::string TgkDBGrid::CellText(const TgkCellTextSource& source)
{
    bool fromEdit = false;
    return CellText(source, fromEdit);
}

std::string TgkDBGrid::CellText(const TgkCellTextSource& source, bool& fromEdit)
{
    using TKind = TgkCellTextSource::TKind;
    switch (source.kind) {
    case TKind::None: return {};
    case TKind::RichText: return source.richText->PlainTextOf(*source.field, loadAllRTF_);
    case TKind::Memo: {
        const db::TDataSet* ds = source.field->DataSet();
        // An empty data set (Bof and Eof, not inserting) shows nothing. Otherwise mGridShow shows
        // the text and anything else shows "(Memo)".
        if (ds != nullptr && ds->Bof() && ds->Eof() && ds->State() != db::dsInsert) return {};
        return memoAttributes_.Contains(mGridShow) ? source.field->AsString() : std::string("(Memo)");
    }
    case TKind::Url: return URLDisplayText(source.field->Text());
    case TKind::Control:
        // A control that returns no text leaves the field's own text to be shown.
        if (std::optional<std::string> text = source.control->GridCellText(*source.field)) {
            fromEdit = dynamic_cast<const ui::TCustomEdit*>(source.control) != nullptr;
            return std::move(*text);
        }
        break;
    case TKind::Field: break;
    }
    return source.texts->Text();
}

IgkRichTextReader* TgkDBGrid::RichTextReaderFor(db::TField& field)
{
    // Only blob fields whose control type is RichEdit use the reader. It is made on first need
    // with the grid as owner, and Notification forgets it when it is removed.
    if (dynamic_cast<db::TBlobField*>(&field) == nullptr) return nullptr;
    std::string type, parameters;
    GetControlInfo(field.FieldName(), type, parameters);
    if (!gkEqualText(type, "RichEdit")) return nullptr;
    if (richTextReader_ == nullptr) richTextReader_ = gkCreateRichTextReader(this);
    return dynamic_cast<IgkRichTextReader*>(richTextReader_);
}

rtl::TColor TgkDBGrid::GetGridColor(int col) const
{
    // The base grid's fixed count is the indicator plus FixedCols once they apply.
    return col >= FixedCols() ? Color() : TitleColor();
}

bool TgkDBGrid::CanEditShow()
{
    // Memo and control cells never show the in-place editor.
    if (IsMemoCell(Col(), Row()) || IsControlCell(Col(), Row())) return false;
    // With the editor always shown, a hidden editor does not come back while the grid lacks focus.
    if (Options().Contains(dgAlwaysShowEditor) && InplaceEditor() != nullptr && !InplaceEditor()->Visible() &&
        !Focused())
        return false;
    return TgkCustomDBGrid::CanEditShow();
}

void TgkDBGrid::UpdateData()
{
    TgkCustomDBGrid::UpdateData();
    ui::TWinControl* control = PlacedControl();
    // After the base has written its data, a visible placed control is sent CM_EXIT so it writes
    // its own value. The guard stops this from running again while the control's handler runs.
    if (control == nullptr || !control->Visible() || tellingControlExit_) return;
    // Skipped while focus is moving into the control; Dispatch sets focusGoingTo_ during CM_EXIT.
    if (focusGoingTo_ != nullptr && (focusGoingTo_ == control || control->ContainsControl(focusGoingTo_))) return;
    tellingControlExit_ = true;
    const rtl::TScopeExit done([this] { tellingControlExit_ = false; });
    control->Perform(ui::CM_EXIT);
}

bool TgkDBGrid::PickerMayShow()
{
    // The picker may show only when custom controls are enabled, the grid can edit or
    // ShowControlsAlways is set, the grid is not being designed, and rows are not selected whole.
    return !EditControlOptions().Contains(ecoDisableCustomControls) && (CanEdit() || ShowControlsAlways) &&
           !gkIsDesigning(this) && !Options().Contains(dgRowSelect);
}

ui::TWinControl* TgkDBGrid::CreateDateTimePicker()
{
    classes::TComponent* made = nullptr;
    // The installed factory comes first; otherwise a registered TgkDBDateTimePicker class is
    // created.
    if (PickerCreator()) {
        made = PickerCreator()(*this);
    } else if (const classes::TClassInfo* info = classes::FindClassInfo("TgkDBDateTimePicker");
               info != nullptr && info->CanCreateComponent()) {
        made = info->CreateComponent(this);
    }
    if (made == nullptr) return nullptr;
    auto* picker = dynamic_cast<ui::TWinControl*>(made);
    // The binding code needs a windowed control with ReadOnly, DataSource and DataField. Anything
    // else is deleted and the call raises.
    if (picker == nullptr || classes::FindProperty(*picker, "ReadOnly") == nullptr ||
        classes::FindProperty(*picker, "DataSource") == nullptr ||
        classes::FindProperty(*picker, "DataField") == nullptr) {
        delete made;
        throw rtl::EInvalidOperation(
            "The date-time picker must be a windowed control with ReadOnly, DataSource and DataField");
    }
    // The grid becomes the picker's owner, so removing it reaches Notification.
    if (picker->Owner() != this) {
        if (picker->Owner() != nullptr) picker->Owner()->RemoveComponent(picker);
        InsertComponent(picker);
    }
    return picker;
}

void TgkDBGrid::DoCreateDateTimePicker()
{
    // picker_ goes to the handler, which may replace it or set it to null.
    if (OnCreateDateTimePicker) OnCreateDateTimePicker(this, picker_);
}

// The grid's date-time picker made (once) and bound to `field`, read-only when the cell
// is; False when no picker can be made.
bool TgkDBGrid::PreparePicker(db::TField& field)
{
    if (picker_ == nullptr) {
        picker_ = CreateDateTimePicker();
        if (picker_ == nullptr) return false;
        DoCreateDateTimePicker();
        if (picker_ == nullptr) return false;
    }
    // Kept hidden while it is rebound. Parent, data source and field are set only when they
    // differ; the border is always turned off.
    picker_->SetVisible(false);
    if (picker_->Parent() != this) picker_->SetParent(this);
    if (gkGetDataSource(picker_) != DataSource()) gkSetDataSource(picker_, DataSource());
    if (!gkEqualText(gkGetDataField(picker_), field.FieldName())) gkSetDataField(picker_, field.FieldName());
    gkSetBorderStyle(picker_, false);
    // Read-only also whenever the grid cannot edit: a picker shown over a read-only grid
    // (the always-show flag) would otherwise write dates into it.
    const bool readOnly = field.ReadOnly() || ColumnEntryPart(field.FieldName(), 3) == "T" || !CanEdit();
    classes::SetPropValue(*picker_, "ReadOnly", classes::TPropValue(readOnly));
    return true;
}

// The picker placed over the current cell.
void TgkDBGrid::PlacePicker()
{
    SetPlacedControl(picker_);
    ui::TRect r = CellRect(Col(), Row());
    // Mirrored for right-to-left. Example: ClientWidth 500 and a cell from 100 to 180 (80 wide)
    // gives left 321 and right 401.
    if (UseRightToLeftGrid()) {
        const int width = r.Width();
        r.Left = ClientWidth() - r.Right + 1;
        r.Right = r.Left + width;
    }
    // Bounds are set only when they differ, which avoids a needless resize.
    if (picker_->Left() != r.Left || picker_->Top() != r.Top || picker_->Width() != r.Width() ||
        picker_->Height() != r.Height())
        picker_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TgkDBGrid::UpdateCellControl()
{
    // Nothing is placed at design time, with row select, or while the link is inactive.
    if (gkIsDesigning(this) || Options().Contains(dgRowSelect) || !DataLink().Active()) return;
    ui::TWinControl* control = nullptr;
    if (FindCellControl(Col(), Row(), control) && control != picker_ &&
        (CustomControlsShown() || control->InheritsFrom("TgkExpandButton"))) {
        if (const db::TField* field = SelectedField()) BindCellControl(*control, *field);
        TgkCustomDBGrid::PlaceCellControl();
        return;
    }
    if (EditControlOptions().Contains(ecoDisableDateTimePicker)) return;
    db::TField* field = SelectedField();
    if (dynamic_cast<db::TDateTimeField*>(field) == nullptr) return;
    if (!PreparePicker(*field)) return;
    if (PickerMayShow()) PlacePicker();
    // Window peers are made once the grid has a handle; WM_SIZE makes the picker lay itself out
    // for its new bounds.
    if (!picker_->HandleAllocated() && HandleAllocated()) picker_->CreatePeers();
    picker_->Perform(ui::WM_SIZE, 0, 0);
}

void TgkDBGrid::PlaceCellControl()
{
    ui::TWinControl* control = nullptr;
    // A picker cell goes through UpdateCellControl, so the picker is prepared and bound before it
    // is placed.
    if (FindCellControl(Col(), Row(), control) && control == picker_) {
        UpdateCellControl();
        return;
    }
    TgkCustomDBGrid::PlaceCellControl();
}

void TgkDBGrid::HideCellControl()
{
    ui::TWinControl* control = PlacedControl();
    // The placed control is forgotten first, even when it is not hidden below.
    SetPlacedControl(nullptr);
    placedByPaint_ = false;
    // Only a visible control parented to the grid is hidden, and the guard stops re-entry.
    if (control == nullptr || !control->Visible() || control->Parent() != this || hidingControl_) return;
    hidingControl_ = true;
    const rtl::TScopeExit done([this] { hidingControl_ = false; });
    const ui::TWinControl* active = ui::Screen().ActiveControl();
    // A control holding focus, or containing the active control, is moved past the client area's
    // right edge. Focus then returns to the grid before the control is hidden.
    if (control->Focused() || (active != nullptr && active != control && control->ContainsControl(active))) {
        control->SetLeft(ClientWidth() + 10);
        if (CanFocus()) SetFocus();
    }
    control->SetVisible(false);
}

void TgkDBGrid::ShowCustomControl()
{
    // Controls show only while the grid has focus, or when ShowControlsAlways is set.
    if (!(Focused() || HasFocus() || ShowControlsAlways)) return;
    const bool alwaysEdit = Options().Contains(dgAlwaysShowEditor);
    if (alwaysEdit && !IsMemoCell(Col(), Row()) && !IsCustomCell(Col(), Row())) {
        // A cell the grid edits itself: its own editor, no control.
        SetPlacedControl(nullptr);
        placedByPaint_ = false;
        if (InplaceEditor() != nullptr && InplaceEditor()->Visible())
            InplaceEditor()->UpdateContents();
        else if (Focused() && CanEditShow())
            ShowCellEditor();
        return;
    }
    ui::TWinControl* control = PlacedControl();
    if (control == nullptr) return;
    if (control == picker_ && !PickerMayShow()) return;
    if (!control->Visible()) {
        // A control the paint did not lay over the cell is put there first; over a cell out
        // of view it waits hidden until the cell shows again.
        if (!placedByPaint_) PlaceCellControl();
        const ui::TRect cell = CellRect(Col(), Row());
        if (control->Parent() == this && (cell.Width() <= 0 || cell.Height() <= 0)) return;
        control->SetVisible(true);
    }
    // Always editing: the control takes the keys at once, unless the grid's own editor is open.
    if (alwaysEdit && !EditorMode() && Focused() && control->CanFocus()) {
        const ui::TCustomForm* form = ui::GetParentForm(this);
        // Focus is taken only when the grid's form is the active form.
        if (form != nullptr && form == ui::Screen().ActiveForm()) control->SetFocus();
    }
    control->BringToFront();
}

void TgkDBGrid::DrawCell(int col, int row, const ui::TRect& rect, ui::TGridDrawState state)
{
    // Only the current cell is handled here, with the link active and not re-entered; every other
    // cell is drawn by the base.
    if (drawingCell_ || col != Col() || row != Row() || !DataLink().Active()) {
        TgkCustomDBGrid::DrawCell(col, row, rect, state);
        return;
    }
    drawingCell_ = true;
    const rtl::TScopeExit done([this] { drawingCell_ = false; });
    ui::TWinControl* control = nullptr;
    if (FindCellControl(col, row, control) && control != picker_ &&
        (CustomControlsShown() || control->InheritsFrom("TgkExpandButton"))) {
        SetPlacedControl(control);
        placedByPaint_ = true;
        const ui::TCustomForm* form = ui::GetParentForm(this);
        const ui::TWinControl* active = form != nullptr ? form->ActiveControl() : nullptr;
        // A selected cell whose control is already parented and active has the control placed over
        // it, and is then drawn as well.
        if (state.Contains(ui::gdSelected) && !gkIsDesigning(this) && control->Parent() == this &&
            active == control) {
            TgkCustomDBGrid::PlaceCellControl();
        } else if (active == this) {
            CoverCellWithControl(*control, row);
            return;
        }
    }
    TgkCustomDBGrid::DrawCell(col, row, rect, state);
}

void TgkDBGrid::CoverCellWithControl(ui::TWinControl& control, int row)
{
    const int dataCol = GetDataColumn(Col());
    if (const db::TField* field = GetColField(dataCol)) BindCellControl(control, *field);
    auto* edit = dynamic_cast<ui::TCustomEdit*>(&control);
    // A bound edit shows its field through its own link (and keeps what was typed into it
    // until it writes it there): only a plain one is given the cell's text.
    const bool bound = edit != nullptr && !gkGetDataField(edit).empty();
    if (edit != nullptr && !bound && !control.InheritsFrom("TCustomRichEdit")) {
        // The text of the painted row's record, which need not be the link's active one now.
        TgkGridDataLink& link = DataLink();
        // The link's active record is switched to the painted row for the read, and the scope exit
        // switches it back.
        const int saved = link.ActiveRecord();
        const int dataRow = GetDataRow(row);
        if (dataRow >= 0 && dataRow != saved) link.SetActiveRecord(dataRow);
        const rtl::TScopeExit back([&] {
            if (dataRow >= 0 && dataRow != saved) link.SetActiveRecord(saved);
        });
        const std::string text = GetFieldValue(dataCol);
        if (edit->Text() != text) edit->SetText(text);
    }
    // Parent, flat look and border are set once, when the control is first parented to the grid.
    if (control.Parent() != this) {
        control.SetParent(this);
        // Flat inside the cell: no 3D look, no border.
        classes::SetPropValue(control, "Ctl3D", classes::TPropValue(false));
        gkSetBorderStyle(&control, false);
    }
    TgkCustomDBGrid::PlaceCellControl();
}

void TgkDBGrid::Paint()
{
    // A placed control whose field is no longer shown is hidden. With UseTFields the field must
    // exist and be visible; otherwise its name must be in Selected.
    ui::TWinControl* control = PlacedControl();
    if (control != nullptr && control->Visible()) {
        const std::string name = gkGetDataField(control);
        if (!name.empty()) {
            bool keep = false;
            if (UseTFields()) {
                const db::TDataSet* ds = DataLink().DataSet();
                const db::TField* field = ds != nullptr ? ds->FindField(name) : nullptr;
                keep = field != nullptr && field->Visible();
            } else {
                int index = -1;
                keep = gkFindSelected(Selected(), name, index);
            }
            if (!keep) HideCellControl();
        }
    }
    TgkCustomDBGrid::Paint();
    // After painting, the control is shown over the current cell.
    ShowCustomControl();
}

// ---- The memo dialog ----------------------------------------------------------------------------------------

void TgkDBGrid::ExecuteMemoDialog()
{
    if (memoAttributes_.Contains(mDisableDialog)) return;
    db::TField* field = SelectedField();
    if (field == nullptr) return;
    auto dialog = std::make_unique<TgkMemoDialog>(this);
    // The cell is repainted and editor mode is left on every exit; the scope exit runs before the
    // dialog is destroyed.
    const rtl::TScopeExit after([this] {
        InvalidateCell(Col(), Row());
        SetEditorMode(false);
    });
    dialog->SetDataSource(DataSource());
    dialog->SetDataField(field->FieldName());
    TgkMemoAttributes attributes = memoAttributes_;
    // A '~' in the label becomes a space in the caption.
    dialog->Caption = gkReplaceChar(field->DisplayLabel(), '~', ' ');
    dialog->Font()->Assign(*Font());
    // A negative left, with the dialog's top at 0, sets no designed position, and the form keeps
    // its own size and position.
    dialog->DlgLeft = -1;
    // The column's read-only flag holds here as it does for the picker.
    if (!CanEdit() || field->ReadOnly() || ColumnEntryPart(field->FieldName(), 3) == "T")
        attributes.Include(mViewOnly);
    dialog->SetMemoAttributes(attributes);
    // OnMemoOpen can change the dialog before it runs.
    if (OnMemoOpen) OnMemoOpen(this, dialog.get());
    const bool ok = dialog->Execute();
    // OnMemoClose receives true when the dialog was cancelled.
    if (OnMemoClose) OnMemoClose(this, !ok);
}

void TgkDBGrid::Dispatch(ui::TMessage& m)
{
    if (m.Msg == ui::WM_LBUTTONDBLCLK && DataLink().Active()) {
        DoubleClick(m);
        return;
    }
    if (m.Msg == ui::WM_CHAR && (IsMemoCell(Col(), Row()) || IsControlCell(Col(), Row()))) {
        // A character typed on a cell that a control edits goes to that control.
        ui::TWinControl* control = nullptr;
        // The character is posted to the control only when the grid can edit and the cell shows a
        // custom control; otherwise the grid handles it as usual.
        if (CanEdit() && FindCellControl(Col(), Row(), control) && IsCustomCell(Col(), Row())) {
            control->PostMessage(ui::WM_CHAR, m.WParam, m.LParam);
            return;
        }
    }
    if (m.Msg == ui::CM_EXIT) {
        const ui::TCustomForm* form = ui::GetParentForm(this);
        // The control taking focus is recorded during the base's CM_EXIT handling for UpdateData,
        // and cleared afterwards by the scope exit.
        focusGoingTo_ = form != nullptr ? form->ActiveControl() : nullptr;
    }
    {
        const rtl::TScopeExit done([this] { focusGoingTo_ = nullptr; });
        TgkCustomDBGrid::Dispatch(m);
    }
    // Shown again (itself or a parent), the grid lays itself out for what it now measures.
    if (m.Msg == ui::CM_SHOWINGCHANGED && Showing()) LayoutChanged();
    if (m.Msg == ui::CM_EXIT && PlacedControl() != nullptr) {
        // The focus went elsewhere than into the control over the cell: the control goes.
        const ui::TCustomForm* form = ui::GetParentForm(this);
        const ui::TWinControl* next = form != nullptr ? form->ActiveControl() : nullptr;
        // The control stays when focus went to the grid, to the control itself or into it.
        if (next != this && next != PlacedControl() && !(next != nullptr && PlacedControl()->ContainsControl(next)))
            HideCellControl();
    }
}

void TgkDBGrid::DoubleClick(ui::TMessage& m)
{
    // The cell and its kind are taken before the base handles the click. The memo dialog opens
    // only if that cell is current afterwards.
    const ui::TGridCoord cell = MouseCoord(ui::SignedLoWord(m.LParam), ui::SignedHiWord(m.LParam));
    const bool inCells = cell.X >= 0 && cell.Y >= 0;
    ui::TWinControl* richEdit = inCells ? RichEditControl(cell.X, cell.Y) : nullptr;
    const bool memo = inCells && richEdit == nullptr && IsMemoCell(cell.X, cell.Y);
    TgkCustomDBGrid::Dispatch(m);
    // The rich-text control opens its own editor on F2.
    if (richEdit != nullptr)
        richEdit->Perform(ui::WM_KEYDOWN, ui::VK_F2, 0);
    else if (memo && cell.X == Col() && cell.Y == Row())
        ExecuteMemoDialog();
}

void TgkDBGrid::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    // Alt+Down on a visible placed control gives it focus and posts the key to it with Alt held.
    if (key == ui::VK_DOWN && shift.Contains(ui::ssAlt) && PlacedControl() != nullptr && PlacedControl()->Visible()) {
        ui::TWinControl* control = PlacedControl();
        control->SetFocus();
        gkPostKeyWithShift(*control, key, ui::VK_MENU);
        key = 0;
        return;
    }
    const ui::TKey pressed = key;
    // Whether the grid accepts the key is decided before the base moves anything.
    const bool accepted = DataLink().Active() && CanGridAcceptKey(pressed, shift);
    TgkCustomDBGrid::KeyDown(key, shift);
    // Keys are left alone when the placed control has focus.
    if (!accepted || PlacedControlHasFocus()) return;
    // With row select, Space toggles the current record in the multi-selection.
    if (Options().Contains(dgRowSelect) && pressed == ui::VK_SPACE) {
        if (IsActiveRecordSelected())
            UnselectRecord();
        else
            SelectRecord();
        key = 0;
        return;
    }
    if (CellKey(pressed)) key = 0;
}

// The keys of the current cell's kind: Space on a check box, F2 on rich text and memos, F2
// and editing keys on a custom control, Delete for the editor. True when the key was used.
bool TgkDBGrid::CellKey(ui::TKey pressed)
{
    const bool memo = IsMemoCell(Col(), Row());
    // Nothing happens unless the cell is a memo, the grid can edit, or the column is the selection
    // check box.
    if (!memo && !CanEdit() && !IsSelectedCheckColumn(Col())) return false;
    if (pressed == ui::VK_SPACE && ToggleCurrentCheckBox()) return true;
    if (ui::TWinControl* richEdit = RichEditControl(Col(), Row())) {
        if (pressed != ui::VK_F2) return false;
        richEdit->Perform(ui::WM_KEYDOWN, ui::VK_F2, 0);
        InvalidateCell(Col(), Row());
        return true;
    }
    if (memo) {
        if (pressed != ui::VK_F2) return false;
        ExecuteMemoDialog();
        return true;
    }
    ui::TWinControl* control = nullptr;
    if (FindCellControl(Col(), Row(), control) && IsCustomCell(Col(), Row())) {
        // F2 or an editing key places the control and focuses it; editing keys are then passed on
        // to it.
        if (pressed != ui::VK_F2 && !gkIsEditKey(pressed)) return false;
        PlaceCellControl();
        if (control->CanFocus()) control->SetFocus();
        if (pressed != ui::VK_F2) control->Perform(ui::WM_KEYDOWN, pressed, 0);
        return true;
    }
    // Delete is passed to a visible editor, but false is returned, so the grid's key is kept.
    if (pressed == ui::VK_DELETE && InplaceEditor() != nullptr && InplaceEditor()->Visible())
        InplaceEditor()->Perform(ui::WM_KEYDOWN, ui::VK_DELETE, 0);
    return false;
}

ui::TWinControl* TgkDBGrid::RichEditControl(int col, int row)
{
    // Returns null for title rows, fields that are not RichEdit, and the picker.
    const db::TField* field = GetDataRow(row) >= 0 ? GetColField(GetDataColumn(col)) : nullptr;
    if (field == nullptr) return nullptr;
    std::string type, parameters;
    GetControlInfo(field->FieldName(), type, parameters);
    ui::TWinControl* control = nullptr;
    if (!gkEqualText(type, "RichEdit") || !FindCellControl(col, row, control) || control == picker_) return nullptr;
    return control;
}

bool TgkDBGrid::ToggleCurrentCheckBox()
{
    if (!DataLink().Active() || (!CanEdit() && !IsSelectedCheckColumn(Col()))) return false;
    std::string checkedValue, uncheckedValue;
    // No check-box values for the cell means no toggle.
    if (!GetCheckBoxValues(Col(), Row(), checkedValue, uncheckedValue)) return false;
    ToggleCheckBox(checkedValue, uncheckedValue);
    return true;
}

void TgkDBGrid::ToggleCheckBox(const std::string& checkedValue, const std::string& uncheckedValue)
{
    db::TField* field = SelectedField();
    if (field == nullptr || field->ReadOnly() || ColumnEntryPart(field->FieldName(), 3) == "T") return;
    // A calculated field named "selected" toggles the multi-selection instead of being written.
    if (field->FieldKind() == db::fkCalculated && rtl::AnsiLowerCase(field->FieldName()) == "selected") {
        if (IsActiveRecordSelected())
            UnselectRecord();
        else
            SelectRecord();
        return;
    }
    // The value is left alone when the link cannot enter edit state.
    if (!DataLink().Edit()) return;
    // Compared without case; any value other than the checked one becomes checked. Example: with
    // "Y"/"N", "y" becomes "N" and "" becomes "Y".
    field->SetAsString(gkEqualText(field->AsString(), checkedValue) ? uncheckedValue : checkedValue);
    InvalidateCell(Col(), Row());
}

// ---- Multi-record selection ----------------------------------------------------------------------------------

bool TgkDBGrid::AcceptRecord(bool selecting)
{
    bool accept = true;
    // OnMultiSelectRecord may refuse the change; with no handler the change is accepted.
    if (OnMultiSelectRecord) OnMultiSelectRecord(this, selecting, accept);
    return accept;
}

int TgkDBGrid::FindSelectedBookmark(const db::TBookmark& bookmark) const
{
    // A linear search by CompareBookmarks; an empty bookmark or no data set gives -1.
    const db::TDataSet* ds = const_cast<TgkDBGrid*>(this)->DataLink().DataSet();
    if (ds == nullptr || bookmark.empty()) return -1;
    for (std::size_t i = 0; i < selectedRecords_.size(); ++i)
        if (ds->CompareBookmarks(selectedRecords_[i], bookmark) == 0) return static_cast<int>(i);
    return -1;
}

void TgkDBGrid::SelectRecord()
{
    db::TDataSet* ds = DataLink().DataSet();
    if (ds == nullptr || !ds->Active()) return;
    db::TBookmark bookmark = ds->GetBookmark();
    // Records already in the list are skipped without asking the event.
    if (bookmark.empty() || FindSelectedBookmark(bookmark) >= 0) return;
    if (!AcceptRecord(true)) return;
    selectedRecords_.push_back(std::move(bookmark));
    InvalidateRow(Row());
}

void TgkDBGrid::UnselectRecord()
{
    db::TDataSet* ds = DataLink().DataSet();
    if (ds == nullptr || !ds->Active()) return;
    UnselectBookmark(ds->GetBookmark());
    InvalidateRow(Row());
}

void TgkDBGrid::UnselectBookmark(const db::TBookmark& bookmark)
{
    db::TDataSet* ds = DataLink().DataSet();
    if (ds == nullptr || bookmark.empty()) return;
    // Removes every matching entry the event accepts, freeing each; i is not advanced after an
    // erase.
    for (std::size_t i = 0; i < selectedRecords_.size();) {
        if (ds->CompareBookmarks(selectedRecords_[i], bookmark) == 0 && AcceptRecord(false)) {
            ds->FreeBookmark(selectedRecords_[i]);
            selectedRecords_.erase(selectedRecords_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void TgkDBGrid::UnselectAll()
{
    bool accept = true;
    // The event can veto clearing the whole list.
    if (OnMultiSelectAllRecords) OnMultiSelectAllRecords(this, false, accept);
    if (!accept) return;
    FreeSelectedRecords();
    Invalidate();
}

void TgkDBGrid::SelectRecordRange(const db::TBookmark& from, const db::TBookmark& to)
{
    db::TDataSet* ds = DataLink().DataSet();
    if (ds == nullptr || !ds->Active() || from.empty() || to.empty()) return;
    if (!ds->BookmarkValid(from) || !ds->BookmarkValid(to)) return;
    // The walk runs forward from the earlier of the two records, whichever end the range
    // was started from.
    const bool upward = ds->CompareBookmarks(from, to) > 0;
    const db::TBookmark& first = upward ? to : from;
    const db::TBookmark& last = upward ? from : to;
    // The scope exit restores the current record and re-enables controls, also when the walk
    // raises.
    const db::TBookmark current = ds->GetBookmark();
    ds->DisableControls();
    const rtl::TScopeExit back([ds, &current] {
        if (!current.empty() && ds->BookmarkValid(current)) ds->GotoBookmark(current);
        ds->EnableControls();
    });
    ds->GotoBookmark(first);
    while (!ds->Eof()) {
        db::TBookmark bookmark = ds->GetBookmark();
        // atEnd is computed before adding, so the last record is included. Example: from row 7 to
        // row 3 walks 3 to 7; the walk also ends at Eof.
        const bool atEnd = ds->CompareBookmarks(bookmark, last) >= 0;
        if (FindSelectedBookmark(bookmark) < 0 && AcceptRecord(true)) selectedRecords_.push_back(std::move(bookmark));
        if (atEnd) break;
        ds->Next();
    }
    Invalidate();
}

bool TgkDBGrid::IsSelectedRecord(int dataRow)
{
    if (selectedRecords_.empty()) return false;
    TgkGridDataLink& link = DataLink();
    db::TDataSet* ds = link.DataSet();
    // Only buffered rows from 0 to RecordCount - 1 can be checked.
    if (!link.Active() || ds == nullptr || dataRow < 0 || dataRow >= link.RecordCount()) return false;
    const int saved = link.ActiveRecord();
    // The link's active record is switched to read that row's bookmark, and switched back by the
    // scope exit.
    if (saved != dataRow) link.SetActiveRecord(dataRow);
    const rtl::TScopeExit back([&] {
        if (saved != dataRow) link.SetActiveRecord(saved);
    });
    return FindSelectedBookmark(ds->GetBookmark()) >= 0;
}

bool TgkDBGrid::IsActiveRecordSelected()
{
    if (!DataLink().Active()) return false;
    return IsSelectedRecord(DataLink().ActiveRecord());
}

void TgkDBGrid::RefreshSelectedRows() { Invalidate(); }

void TgkDBGrid::SortSelectedRecords()
{
    const db::TDataSet* ds = DataLink().DataSet();
    if (ds == nullptr) return;
    // Puts the bookmarks in data-set order.
    std::sort(selectedRecords_.begin(), selectedRecords_.end(),
              [ds](const db::TBookmark& a, const db::TBookmark& b) { return ds->CompareBookmarks(a, b) < 0; });
}

void TgkDBGrid::DoExportField(db::TField* field, bool& accept)
{
    if (OnExportField) OnExportField(this, field, accept);
}

// ---- Sizing fixed columns --------------------------------------------------------------------------------------

void TgkDBGrid::DrawFixedSizingLine(ui::TCanvas& canvas, int pos)
{
    const auto restore = canvas.SaveScope();
    ui::TPen* pen = canvas.Pen();
    pen->SetColor(rtl::clWhite);
    pen->SetStyle(ui::psDot);
    // XOR drawing: drawing the same line twice erases it, so MouseMove and MouseUp first redraw
    // the old position.
    pen->SetMode(ui::pmXor);
    pen->SetWidth(1);
    canvas.MoveTo(pos, 0);
    canvas.LineTo(pos, ClientHeight());
}

int TgkDBGrid::FixedColumnEdgeAt(int x, int y)
{
    // Needs both dgFixedResizable and dgColumnResize, and a point within the title rows.
    if (!Options().Contains(dgFixedResizable) || !Options().Contains(dgColumnResize)) return -1;
    int titleBottom = 0;
    for (int row = 0; row < FixedRows(); ++row) titleBottom += RowHeights(row) + GridLineWidth();
    if (y < 0 || y >= titleBottom) return -1;
    int edge = 0;
    for (int col = 0; col < FixedCols(); ++col) {
        edge += ColWidths(col);
        if (edge > ClientWidth()) break;
        if (col >= IndicatorOffset() && std::abs(x - edge) <= 2) return col;
        edge += GridLineWidth();
    }
    return -1;
}

void TgkDBGrid::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    fixedSizingCol_ = -1;
    if (button == ui::mbLeft && !shift.Contains(ui::ssDouble)) {
        // Right-to-left: x is mirrored, so edges are measured from the right side.
        const int mx = UseRightToLeftGrid() ? ClientWidth() - x : x;
        const int col = FixedColumnEdgeAt(mx, y);
        if (col >= 0) {
            int edge = 0;
            for (int c = 0; c <= col; ++c) edge += ColWidths(c) + (c < col ? GridLineWidth() : 0);
            fixedSizingCol_ = col;
            // The offset keeps the line on the edge rather than jumping to the cursor; capture
            // keeps the moves coming to the grid.
            fixedSizingOffset_ = mx - edge;
            fixedSizingPos_ = edge;
            ui::SetCaptureControl(this);
            if (HandleAllocated()) {
                DrawFixedSizingLine(*Canvas(), fixedSizingPos_);
                fixedSizingLineShown_ = true;
            }
            return;
        }
    }
    const ui::TGridCoord pressed = MouseCoord(x, y);
    // Taken before the base moves the current cell.
    const bool wasCurrent = pressed.X == Col() && pressed.Y == Row();
    TgkCustomDBGrid::MouseDown(button, shift, x, y);
    // A click toggles a check box of the cell that was already current (any cell with
    // ecoCheckboxSingleClick), under the rule Space follows.
    if (button == ui::mbLeft && !shift.Contains(ui::ssDouble) && pressed.X == Col() && pressed.Y == Row() &&
        (wasCurrent || EditControlOptions().Contains(ecoCheckboxSingleClick)))
        ToggleCurrentCheckBox();
}

void TgkDBGrid::MouseMove(ui::TShiftState shift, int x, int y)
{
    if (fixedSizingCol_ < 0) {
        TgkCustomDBGrid::MouseMove(shift, x, y);
        return;
    }
    const int mx = UseRightToLeftGrid() ? ClientWidth() - x : x;
    if (fixedSizingLineShown_) DrawFixedSizingLine(*Canvas(), fixedSizingPos_);
    // The new position is the cursor less the grab offset.
    fixedSizingPos_ = mx - fixedSizingOffset_;
    if (HandleAllocated()) {
        DrawFixedSizingLine(*Canvas(), fixedSizingPos_);
        fixedSizingLineShown_ = true;
    }
}

void TgkDBGrid::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    if (fixedSizingCol_ >= 0) {
        const int col = fixedSizingCol_;
        fixedSizingCol_ = -1;
        if (ui::GetCaptureControl() == this) ui::ReleaseCapture();
        const int mx = UseRightToLeftGrid() ? ClientWidth() - x : x;
        const int pos = mx - fixedSizingOffset_;
        int left = 0;
        for (int c = 0; c < col; ++c) left += ColWidths(c) + GridLineWidth();
        // The width runs from the column's left edge to the released position. Example: left 12
        // and position 100 give 88.
        const int width = pos - left;
        if (fixedSizingLineShown_) {
            DrawFixedSizingLine(*Canvas(), fixedSizingPos_);
            fixedSizingLineShown_ = false;
        }
        // A width of 1 or less is ignored.
        if (width > 1) {
            SetColWidths(col, width);
            gkNotifyDesigner(this);
        }
        // The press never reached the data grid's own handling, so the release goes straight to
        // the control's handler.
        ui::TCustomControl::MouseUp(button, shift, x, y);
        return;
    }
    TgkCustomDBGrid::MouseUp(button, shift, x, y);
}

void RegisterPublishedGridClasses()
{
    // Registration happens only on the first call.
    static const bool done = [] {
        RegisterDBGridClasses();
        // The indicator button is stored with the grid it sits on.
        RegisterIndicatorButtonClass();
        classes::RegisterClasses<TgkDBGrid>();
        // A form may hold a memo dialog of its own next to its grid.
        classes::RegisterClasses<TgkMemoDialog>();
        return true;
    }();
    (void)done;
}

}  // namespace grid

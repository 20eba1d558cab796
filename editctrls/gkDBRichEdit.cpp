// The data-aware rich-text edit: loading and writing its field, keys, and its stored form.

#include "editctrls/gkDBRichEdit.h"
#include "editctrls/gkPageSetupDlg.h"
#include "editctrls/gkRichPrint.h"

#include "editctrls/gkDBComb.h"
#include "editctrls/gkRichEditRuler.h"

#include <span>
#include <utility>

#include "gkshared/GridRoutines.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Input.h"
#include "platform/ui/KeyTable.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/StoredControlProps.h"

namespace editctrls {

namespace rtf = ui::rtf;

// The control's own list: the rich edit's properties and events in their order, the usual
// control properties and events, then the data binding.
GW_IMPLEMENT_CLASS(TgkDBRichEdit, TgkCustomRichEdit)
{
    using C = TgkDBRichEdit;
    p.Set("OleOptions", RichEditOleOptionInfo(), &C::OleOptions, &C::SetOleOptions,
          TgkRichEditOleOptions{reoAdjustPopupMenu});
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Boolean("AutoDisplay", &C::AutoDisplay, &C::SetAutoDisplay, true);
    p.Boolean("ReadOnly", &C::DBReadOnly, &C::SetDBReadOnly, false);
    ui::PublishStored(p, ui::TStoredProp::Constraints);
    ui::PublishStored(p, ui::TStoredProp::Ctl3D);
    ui::PublishStored(p, ui::TStoredProp::ImeMode);
    p.PublishOnly({
        // The rich edit's own.
        "ScrollBars", "Lines", "AutoURLDetect", "PopupOptions", "EditorOptions", "EditorCaption", "EditorPosition",
        "MeasurementUnits", "PrintMargins", "PrintPageSize", "PrintJobName", "EditWidth", "OleOptions",
        "HighlightColor", "GutterWidth", "Frame", "Title", "UserSpeedButton1", "UserSpeedButton2", "WordWrap",
        "OnURLOpen", "OnInitDialog", "OnCloseDialog", "OnCreateDialog", "OnMenuLoadClick", "OnMenuPrintClick",
        "OnMenuSaveAsClick", "OnMenuSaveAndExitClick",
        // The usual control properties.
        "Align", "Alignment", "Anchors", "AutoSelect", "BorderStyle", "BorderWidth", "Color", "Constraints", "Ctl3D",
        "DragCursor", "DragMode", "Enabled", "Font", "HideSelection", "HideScrollBars", "ImeMode", "ImeName",
        "MaxLength", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
        "TabOrder", "TabStop", "Visible", "WantReturns", "WantTabs",
        // The usual events.
        "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
        "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResizeRequest",
        "OnSelectionChange", "OnProtectChange", "OnSaveClipboard", "OnStartDrag",
        // The data binding.
        "DataSource", "DataField", "AutoDisplay", "ReadOnly",
    });
}

void RegisterRichEditClasses()
{
    // The editor window's forms hold combo boxes of ours.
    RegisterComboClasses();
    classes::RegisterClasses<TgkDBRichEdit, TgkTrackIcon, TgkPageSetupDlg, TgkPageSetupDialog>();
}

TgkDBRichEdit::TgkDBRichEdit(classes::TComponent* owner)
    : TgkCustomRichEdit(owner), link_(std::make_unique<db::TFieldDataLink>())
{
    SetOleOptions(TgkRichEditOleOptions{reoAdjustPopupMenu});
    Switches().assign({false, false, false, false, false, 0, false});
    link_->SetControl(this);
    link_->OnDataChange = [this](db::TFieldDataLink*) { DataChange(); };
    link_->OnEditingChange = [this](db::TFieldDataLink*) { EditingChange(); };
    link_->OnUpdateData = [this](db::TFieldDataLink*) { UpdateData(); };
}

TgkDBRichEdit::~TgkDBRichEdit()
{
    link_->OnDataChange.Clear();
    link_->OnEditingChange.Clear();
    link_->OnUpdateData.Clear();
    link_->SetDataSource(nullptr);
}

db::TDataSource* TgkDBRichEdit::DataSource() const { return link_->DataSource(); }

void TgkDBRichEdit::SetDataSource(db::TDataSource* source)
{
    link_->SetDataSource(source);
    if (source != nullptr) source->FreeNotification(this);
}

std::string TgkDBRichEdit::DataField() const { return link_->FieldName(); }

void TgkDBRichEdit::SetDataField(const std::string& name)
{
    try {
        link_->SetFieldName(name);
    } catch (const std::exception&) {
        // A name the data set does not hold: bound by name to nothing, empty and read-only.
        rtl::LogCurrentException("TgkDBRichEdit DataField");
        SetPlainTextContent({});
        loaded_ = false;
    }
}

db::TField* TgkDBRichEdit::Field() const { return link_->Field(); }

bool TgkDBRichEdit::DataBound() const { return !link_->FieldName().empty(); }

bool TgkDBRichEdit::IsBlobField() const { return Field() != nullptr && Field()->IsBlob(); }

bool TgkDBRichEdit::InGrid() const { return gkshared::gkIsInGrid(this); }


bool TgkDBRichEdit::ExecuteAction(classes::TBasicAction* action)
{
    return TgkCustomRichEdit::ExecuteAction(action) || link_->ExecuteAction(action);
}

bool TgkDBRichEdit::UpdateAction(classes::TBasicAction* action)
{
    return TgkCustomRichEdit::UpdateAction(action) || link_->UpdateAction(action);
}

void TgkDBRichEdit::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomRichEdit::Notification(component, operation);
    if (operation == classes::opRemove && component == DataSource()) link_->SetDataSource(nullptr);
}

bool TgkDBRichEdit::GetReadOnly() const
{
    if (Field() == nullptr && DataField().empty()) return TgkCustomRichEdit::GetReadOnly();
    if (link_->ReadOnly() || dbReadOnly_) return true;
    if (Field() == nullptr || link_->DataSet() == nullptr) return true;  // a missing field is read-only
    if (!link_->DataSet()->CanModify()) return true;
    return Field()->ReadOnly() || !loaded_;
}

void TgkDBRichEdit::SetDBReadOnly(bool v)
{
    dbReadOnly_ = v;
    link_->SetReadOnly(v);
    if (!DataBound()) SetReadOnly(v);
}

void TgkDBRichEdit::SetAutoDisplay(bool on)
{
    if (on == autoDisplay_) return;
    autoDisplay_ = on;
    if (on && IsBlobField()) LoadMemo();
}

void TgkDBRichEdit::DataChange()
{
    // What the field shows is no edit of the user's: a shown window reports the text it is
    // given as changed, and taken as typing that would put the record into edit state (and,
    // the edit state changing the data again, load the text a second time inside the first).
    const bool wasLoading = std::exchange(loading_, true);
    rtl::TScopeExit done([&] { loading_ = wasLoading; });
    db::TField* field = Field();
    if (field == nullptr) {
        SetPlainTextContent(gkshared::gkIsDesigning(this) ? Name() : std::string());
        loaded_ = false;
        return;
    }
    if (field->IsBlob()) {
        if (!autoDisplay_) {
            if (!link_->Editing() || !loaded_) {
                SetPlainTextContent("(" + field->DisplayLabel() + ")");
                loaded_ = false;
            }
            return;
        }
        if (memoText_ && *memoText_ == field->AsString()) return;
        loaded_ = false;
        if (Visible()) LoadMemo();
        return;
    }
    loaded_ = true;
    // The same text again (the record entering edit state) keeps the caret where it is.
    const std::string text = Focused() && field->CanModify() ? field->Text() : field->DisplayText();
    if (text != PlainTextContent()) SetPlainTextContent(text);
    SetModified(false);
}

void TgkDBRichEdit::EditingChange()
{
    // The remembered text only tells this edit's own record apart; kept, a later record
    // holding the same text would go on showing this one.
    if (!link_->Editing()) memoText_.reset();
}

void TgkDBRichEdit::UpdateData()
{
    db::TField* field = Field();
    if (field == nullptr || !Modified() || !loaded_) return;
    field->SetAsString(field->IsBlob() ? SaveRtf() : PlainTextContent());
    SetModified(false);
}

void TgkDBRichEdit::LoadFromField(db::TField& field)
{
    const bool plain = PlainText();
    SetPlainText(false);
    rtl::TScopeExit restore([&] { SetPlainText(plain); });
    StreamIn(field.AsString());
}

std::string TgkDBRichEdit::PlainTextOf(db::TField& field, bool loadAll)
{
    if (loadAll)
        LoadFromField(field);
    else
        LoadFromBlobStream(field);
    return PlainTextContent();
}

void TgkDBRichEdit::LoadFromBlobStream(db::TField& field)
{
    db::TDataSet* data = field.DataSet();
    if (data == nullptr) return LoadFromField(field);
    const std::unique_ptr<db::TBlobStream> stream = data->CreateBlobStream(&field, db::bmRead);
    const bool plain = PlainText();
    SetPlainText(false);
    rtl::TScopeExit restore([&] { SetPlainText(plain); });
    StreamIn(stream ? stream->ReadAll() : std::string());
}

void TgkDBRichEdit::PaintCopy(ui::TCanvas& canvas, const ui::TRect& cell)
{
    db::TField* field = Field();
    if (field == nullptr) return;
    if (!painter_) {
        ui::IWindowSystem* ws = ui::WindowSystem();
        painter_ = ws != nullptr ? ws->CreateRichDocument() : nullptr;
        if (!painter_) return;
    }
    const std::string value = field->IsBlob() ? field->AsString() : field->DisplayText();
    painter_->Load(field->IsBlob() ? rtf::ReadRtf(value) : rtf::PlainTextDocument(value));
    // Inside a grid cell the text starts one pixel below the top, the gutter less one in.
    const ui::TRect inner{cell.Left + GutterWidth() - 1, cell.Top + 1, cell.Right - 1, cell.Bottom};
    canvas.DrawRichText(inner, *painter_);
}

void TgkDBRichEdit::Dispatch(ui::TMessage& m)
{
    if (m.Msg == ui::WM_PAINT && m.WParam != 0 && ControlState().Contains(csPaintCopy)) {
        PaintCopy(*reinterpret_cast<ui::TCanvas*>(m.WParam), ui::TRect{0, 0, Width(), Height()});
        return;
    }
    TgkCustomRichEdit::Dispatch(m);
    // A field that changed while the control was hidden (a grid binds it to a cell's field
    // before it shows it there) is loaded before the control first shows it.
    if (m.Msg == ui::CM_SHOWINGCHANGED && Showing() && autoDisplay_ && !loaded_ && IsBlobField()) LoadMemo();
}

void TgkDBRichEdit::LoadMemo()
{
    db::TField* field = Field();
    if (field == nullptr || loaded_ || !field->IsBlob()) return;
    // The field's text replaces whatever the control protects: a handler allowing every
    // change stands in for the program's meanwhile.
    const ui::TRichEditProtectChangeEvent protect = OnProtectChange;
    OnProtectChange = [](classes::TObject*, int, int, bool& allow) { allow = true; };
    loaded_ = true;
    const bool wasLoading = std::exchange(loading_, true);
    rtl::TScopeExit done([&] {
        loading_ = wasLoading;
        OnProtectChange = protect;
    });
    OnLoading(this);
    LoadFromField(*field);
    if (field->AsString().empty()) {
        // An empty text starts plain: left-aligned, no bullets, in the font's colour.
        ui::TRichParaChange plain;
        plain.alignment = ui::rtf::Alignment::Left;
        plain.bullet = false;
        Document().ApplyParagraphs(0, 0, plain);
    }
    SetModified(false);
}

void TgkDBRichEdit::DoEdit()
{
    db::TField* field = Field();
    if (field == nullptr || link_->Editing()) return;
    if (field->IsBlob()) memoText_ = field->AsString();
    db::TDataSource* source = link_->DataSource();
    if (source != nullptr && source->State() == db::dsBrowse && source->AutoEdit()) link_->Edit();
    if (InGrid() && link_->Editing() && !GetReadOnly()) link_->SetModified();
}

void TgkDBRichEdit::Change()
{
    if (Field() != nullptr && loaded_ && !loading_ && !GetReadOnly()) {
        DoEdit();
        link_->SetModified();
    }
    TgkCustomRichEdit::Change();
}

void TgkDBRichEdit::DoExit()
{
    if (Field() != nullptr) link_->UpdateRecord();
    TgkCustomRichEdit::DoExit();
}

void TgkDBRichEdit::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y)
{
    pressDoubleClicked_ = false;
    TgkCustomRichEdit::MouseDown(button, shift, x, y);
    if (button != ui::mbLeft || !gridPressTime_) return;
    const std::int64_t since = ui::GetMessageTime() - *gridPressTime_;
    gridPressTime_.reset();
    const ui::TWinControl* parent = Parent();
    if (shift.Contains(ui::ssDouble) || parent == nullptr || !parent->InheritsFrom("TgkDBGrid") ||
        gkshared::gkIsDesigning(this) || since > ui::GetDoubleClickTime())
        return;
    DblClick();
    pressDoubleClicked_ = true;
}

void TgkDBRichEdit::DblClick()
{
    if (std::exchange(pressDoubleClicked_, false)) return;
    if (Field() != nullptr && !loaded_) {
        LoadMemo();
        return;
    }
    TgkCustomRichEdit::DblClick();
}

namespace {

using TRichKeyEntry = ui::TKeyEntry<TgkRichEditKeyAction>;

constexpr ui::TKeyNeed A = ui::TKeyNeed::Any, D = ui::TKeyNeed::Down, U = ui::TKeyNeed::Up;

// Inside a grid, before the edit's own handling: the keys that move between the grid's
// records. Alt+Up and Alt+Down stay in the edit.
constexpr TRichKeyEntry kGridKeys[] = {
    {ui::VK_ESCAPE, A, A, A, TgkRichEditKeyAction::EscapeToGrid},
    {ui::VK_PRIOR, A, A, A, TgkRichEditKeyAction::ToGrid},
    {ui::VK_NEXT, A, A, A, TgkRichEditKeyAction::ToGrid},
    {ui::VK_UP, A, A, U, TgkRichEditKeyAction::ToGrid},
    {ui::VK_DOWN, A, A, U, TgkRichEditKeyAction::ToGrid},
    {ui::VK_HOME, D, A, A, TgkRichEditKeyAction::ToGrid},
    {ui::VK_END, D, A, A, TgkRichEditKeyAction::ToGrid},
};

// After the edit's own handling: the keys that open the editor, paste or change the text.
constexpr TRichKeyEntry kEditKeys[] = {
    {ui::VK_F2, A, A, A, TgkRichEditKeyAction::PopupEdit},
    {ui::VK_INSERT, A, D, A, TgkRichEditKeyAction::Paste},
    {'V', D, A, A, TgkRichEditKeyAction::Paste},
    {ui::VK_DELETE, A, A, A, TgkRichEditKeyAction::Edit},
    {ui::VK_BACK, A, A, A, TgkRichEditKeyAction::Edit},
    {'X', D, A, A, TgkRichEditKeyAction::Edit},
    {ui::VK_RETURN, A, A, A, TgkRichEditKeyAction::Return},
};

TgkRichEditKeyAction Decode(std::span<const TRichKeyEntry> table, ui::TKey key, ui::TShiftState shift) noexcept
{
    return ui::DecodeKey(table, key, shift, TgkRichEditKeyAction::None);
}

}  // namespace

void TgkDBRichEdit::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    if (InGrid() && RunKey(Decode(kGridKeys, key, shift), key, shift)) return;
    TgkCustomRichEdit::KeyDown(key, shift);
    RunKey(Decode(kEditKeys, key, shift), key, shift);
}

bool TgkDBRichEdit::RunKey(TgkRichEditKeyAction action, ui::TKey& key, ui::TShiftState shift)
{
    switch (action) {
    case TgkRichEditKeyAction::ToGrid: return KeyToGrid(key, shift);
    case TgkRichEditKeyAction::EscapeToGrid: return EscapeToGrid(key, shift);
    case TgkRichEditKeyAction::PopupEdit: return PopupEditKey(key);
    case TgkRichEditKeyAction::Paste: return PasteKey(key);
    case TgkRichEditKeyAction::Edit: return EditKey();
    case TgkRichEditKeyAction::Return: return ReturnKey(key);
    case TgkRichEditKeyAction::None: break;
    }
    return false;
}

// The grid takes the focus and the key when it can; the edit drops the key either way.
bool TgkDBRichEdit::KeyToGrid(ui::TKey& key, ui::TShiftState shift)
{
    if (auto* grid = Parent(); grid != nullptr && grid->CanFocus()) {
        grid->SetFocus();
        grid->KeyDown(key, shift);
    }
    key = 0;
    return true;
}

// A changed text keeps Esc: it cancels the change in the edit.
bool TgkDBRichEdit::EscapeToGrid(ui::TKey& key, ui::TShiftState shift)
{
    return !Modified() && KeyToGrid(key, shift);
}

bool TgkDBRichEdit::PopupEditKey(ui::TKey& key)
{
    if (!PopupOptions().Contains(rpoPopupEdit)) return false;
    key = 0;
    Execute();
    return true;
}

// Nothing to paste: the key is dropped. Else pasting is an edit of the field.
bool TgkDBRichEdit::PasteKey(ui::TKey& key)
{
    if (!CanPaste()) {
        key = 0;
        return true;
    }
    return EditKey();
}

// A key that changes the text puts a loaded field's record into edit state.
bool TgkDBRichEdit::EditKey()
{
    if (Field() == nullptr || !loaded_) return false;
    DoEdit();
    return true;
}

// With WantReturns Enter makes a paragraph, an edit of the field; without it the key is
// dropped and the caret goes to the start.
bool TgkDBRichEdit::ReturnKey(ui::TKey& key)
{
    if (Field() == nullptr || !loaded_) return false;
    if (WantReturns()) {
        DoEdit();
    } else {
        SetSel(0, 0);
        key = 0;
    }
    return true;
}

bool TgkDBRichEdit::WantsKey(ui::TKey key) const
{
    if (key == ui::VK_TAB && InGrid()) return true;
    return TgkCustomRichEdit::WantsKey(key);
}

void TgkDBRichEdit::KeyPress(char& key)
{
    TgkCustomRichEdit::KeyPress(key);
    if (key == '\t' && !WantTabs()) {
        key = 0;
        return;
    }
    if (!DataBound()) return;
    db::TField* field = Field();
    if (field == nullptr || !loaded_) {
        if (key == '\r' && field != nullptr) LoadMemo();
        else if (static_cast<unsigned char>(key) >= 32) ui::Beep();  // nothing to edit
        key = 0;
        return;
    }
    const auto c = static_cast<unsigned char>(key);
    if (c == 27) {
        link_->Reset();
        key = 0;
    } else if (c >= 32 && (!field->IsValidChar(c) || GetReadOnly())) {
        ui::Beep();
        key = 0;
    } else if (c < 32 && c != 8 && c != 9 && c != 10 && c != 13 && c != 22 && c != 24) {
        key = 0;
    } else {
        DoEdit();
    }
}

}  // namespace editctrls

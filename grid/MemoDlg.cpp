/*
 * Provides a memo-editing dialog. TgkMemoDialog is a stored component holding the target (a data
 * field through its field link, or its own Lines), the look and placement settings and the events.
 * Execute calls gkExecuteMemoDlg. That function builds a TgkMemoDlg form on the stack and links it
 * and the dialog to each other for the duration of the call. It loads the text and shows the form
 * modally, then writes the memo back to the field or to Lines only on OK when editing is allowed.
 * The form lays itself out on show and resize, handles Ctrl+Enter, F2 and Escape, and asks before
 * discarding unsaved edits.
 */
#include "grid/MemoDlg.h"

#include <algorithm>

#include "grid/DialogButton.h"
#include "gkshared/Intl.h"
#include "platform/db/Fields.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"

namespace grid {

using namespace gkshared;

// ---- TgkMemoDialog -------------------------------------------------------------------------

const classes::TEnumInfo& MemoAttributeInfo()
{
    // Names used to store MemoAttributes; the grid's MemoAttributes property uses the same table.
    static const classes::TEnumInfo info{"TgkMemoAttribute",
                                         {"mSizeable", "mWordWrap", "mGridShow", "mViewOnly", "mDisableDialog"}};
    return info;
}


// Stored properties and defaults. An unset size means 561x396 at left 0, top 0.
GW_IMPLEMENT_CLASS(TgkMemoDialog, classes::TComponent)
{
    using D = TgkMemoDialog;
    p.Component<db::TDataSource>("DataSource", &D::DataSource, &D::SetDataSource);
    p.String("DataField", &D::DataField, &D::SetDataField);
    p.Object("Font", [](const D& d) { return &d.font_; });
    p.Set("MemoAttributes", MemoAttributeInfo(), &D::MemoAttributes, &D::SetMemoAttributes,
          TgkMemoAttributes{mSizeable, mWordWrap});
    p.String(
        "Caption", [](const D& d) { return d.Caption; }, [](D& d, const std::string& v) { d.Caption = v; });
    p.Strings("Lines", [](const D& d) { return &d.lines_; });
    p.Integer(
        "DlgLeft", [](const D& d) { return d.DlgLeft; }, [](D& d, int v) { d.DlgLeft = v; }, 0);
    p.Integer(
        "DlgTop", [](const D& d) { return d.DlgTop; }, [](D& d, int v) { d.DlgTop = v; }, 0);
    p.Integer(
        "DlgWidth", [](const D& d) { return d.DlgWidth; }, [](D& d, int v) { d.DlgWidth = v; }, 561);
    p.Integer(
        "DlgHeight", [](const D& d) { return d.DlgHeight; }, [](D& d, int v) { d.DlgHeight = v; }, 396);
    p.Event("OnInitDialog", &D::OnInitDialog);
    p.Event("OnCloseDialog", &D::OnCloseDialog);
    p.Event("OnUserButton1Click", &D::OnUserButton1Click);
    p.Event("OnUserButton2Click", &D::OnUserButton2Click);
    p.String(
        "UserButton1Caption", [](const D& d) { return d.UserButton1Caption; },
        [](D& d, const std::string& v) { d.UserButton1Caption = v; });
    p.String(
        "UserButton2Caption", [](const D& d) { return d.UserButton2Caption; },
        [](D& d, const std::string& v) { d.UserButton2Caption = v; });
}

TgkMemoDialog::TgkMemoDialog(classes::TComponent* owner)
    : TComponent(owner), link_(std::make_unique<db::TFieldDataLink>())
{
    // DataSource and DataField are kept only on this link.
    link_->SetControl(this);
}

TgkMemoDialog::~TgkMemoDialog() = default;

db::TDataSource* TgkMemoDialog::DataSource() const { return link_->DataSource(); }
void TgkMemoDialog::SetDataSource(db::TDataSource* source) { link_->SetDataSource(source); }
std::string TgkMemoDialog::DataField() const { return link_->FieldName(); }
void TgkMemoDialog::SetDataField(const std::string& name) { link_->SetFieldName(name); }

bool TgkMemoDialog::Execute()
{
    // The active form is the caller. mViewOnly turns editing off before the field is checked.
    return gkExecuteMemoDlg(ui::Screen().ActiveForm(), *this, !attributes_.Contains(mViewOnly));
}

void TgkMemoDialog::DoInitDialog()
{
    // form_ is set only while gkExecuteMemoDlg runs, so handlers receive the open form.
    if (OnInitDialog) OnInitDialog(form_);
}

void TgkMemoDialog::DoCloseDialog()
{
    if (OnCloseDialog) OnCloseDialog(form_);
}

// ---- TgkMemoDlg ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkMemoDlg, ui::TForm) {}

TgkMemoDlg::TgkMemoDlg(classes::TComponent* owner) : TForm(owner)
{
    // Handlers are registered under names before the form description is loaded, so the
    // description can refer to them.
    RegisterHandler("FormShow", this, &TgkMemoDlg::FormShow);
    RegisterHandler("ResizeControls", this, &TgkMemoDlg::ResizeControls);
    RegisterHandler("FormCloseQuery", this, &TgkMemoDlg::FormCloseQuery);
    RegisterHandler("MemoKeyDown", this, &TgkMemoDlg::MemoKeyDown);
    RegisterHandler("UserButton1Click", this, &TgkMemoDlg::UserButton1Click);
    RegisterHandler("UserButton2Click", this, &TgkMemoDlg::UserButton2Click);
    LoadDescription("gkMemoDlg");
    memo_ = Get<ui::TMemo>("Memo");
    // OK and Cancel are created in code. OK's click only records okPressed_; the modal result does
    // the closing.
    ok_ = gkCreateDialogButton(*this, TgkDialogButtonKind::OK);
    ok_->SetTabOrder(1);
    ok_->OnClick = [this](classes::TObject* s) { OKBtnClick(s); };
    cancel_ = gkCreateDialogButton(*this, TgkDialogButtonKind::Cancel);
    cancel_->SetTabOrder(2);
    // Lays the form out once for its initial size, before any dialog settings exist.
    ResizeControls(this);
}

void TgkMemoDlg::FormShow(classes::TObject*)
{
    // The setup runs only the first time the form is shown.
    if (shown_) return;
    shown_ = true;
    memo_->Font()->Assign(font_);
    SetCaption(caption_);
    // bounds_ holds the dialog's Dlg values as a rectangle. With the defaults (0, 0, 561, 396),
    // the second branch sizes the form to 561x396 and leaves its position alone.
    const int width = bounds_.Right - bounds_.Left, height = bounds_.Bottom - bounds_.Top;
    if (dialog_ == nullptr || width <= 0 || height <= 0) {
        // Shown without a dialog's settings: the form's own size.
    } else if (bounds_.Left == 0 && bounds_.Top == 0) {
        SetBounds(Left(), Top(), width, height);
    } else if (bounds_.Left > 0 || bounds_.Top >= 1) {
        SetBounds(bounds_.Left, bounds_.Top, width, height);
    }
    // Otherwise (a negative left with top 0, as the grid asks) the form's own size, centred.
    if (dialog_ != nullptr && (!dialog_->UserButton1Caption.empty() || !dialog_->UserButton2Caption.empty())) {
        auto* panel = Get<ui::TPanel>("UserButtonPanel");
        panel->SetTop(memo_->Top() + memo_->Height() + 2);
        panel->SetLeft(memo_->Left() - 1);
        int right = 0;
        for (const auto& [name, caption] : {std::pair{"UserButton1", dialog_->UserButton1Caption},
                                            std::pair{"UserButton2", dialog_->UserButton2Caption}}) {
            if (caption.empty()) continue;
            auto* button = Get<ui::TButton>(name);
            // Buttons run left to right. The first visible one starts at 10 (UserButton1) or 15
            // (UserButton2 alone); the next starts 15 past the previous right edge. With both
            // buttons 75 wide: 10 to 85, then 100 to 175, and the panel is 185 wide.
            button->SetLeft(right == 0 ? (std::string(name) == "UserButton1" ? 10 : 15) : right + 15);
            button->SetVisible(true);
            right = button->Left() + button->Width();
        }
        panel->SetWidth(right + 10);
        panel->SetVisible(true);
    }
    Font()->SetStyle(gkIntlDefault().DialogFontStyle);
    // OnInitDialog runs after the text and layout are ready and before Modified is cleared. Edits
    // a handler makes to the memo therefore do not count as user changes.
    if (dialog_ != nullptr) dialog_->DoInitDialog();
    memo_->SetModified(false);
    // Only a change made from here on enables OK.
    memo_->OnChange = [this](classes::TObject* s) { MemoChange(s); };
    // Laid out again now that the read-only state and user buttons are known.
    ResizeControls(this);
}

void TgkMemoDlg::ResizeControls(classes::TObject*)
{
    if (memo_ == nullptr || ok_ == nullptr || cancel_ == nullptr) return;
    // The client area's height stands for the form's less its frame and caption.
    memo_->SetBounds(6, 6, std::max(ClientWidth() - 12, 10), std::max(ClientHeight() - 53, 10));
    const int buttonsTop = memo_->Height() + 17;
    ok_->SetTop(buttonsTop);
    cancel_->SetTop(buttonsTop);
    auto* panel = Get<ui::TPanel>("UserButtonPanel");
    if (panel->Visible()) panel->SetTop(memo_->Top() + memo_->Height() + 2);
    const bool userButtons = dialog_ != nullptr && (!dialog_->UserButton1Caption.empty() || !dialog_->UserButton2Caption.empty());
    if (memo_->ReadOnly()) {
        // A read-only memo shows OK alone: centred under the memo, or near its right end when user
        // buttons take the left.
        ok_->SetLeft(userButtons ? memo_->Left() + memo_->Width() - ok_->Width() - 25
                                 : memo_->Left() + (memo_->Width() - ok_->Width()) / 2);
        cancel_->SetVisible(false);
    } else {
        // Editable: OK and Cancel sit at the right. With a memo 388 wide and OK 75 wide, OK is at
        // 198 and Cancel at 293.
        ok_->SetLeft(memo_->Width() - 2 * (ok_->Width() + 20));
        cancel_->SetLeft(memo_->Width() - (ok_->Width() + 20));
        cancel_->SetVisible(true);
    }
    ok_->SetVisible(true);
}

// OK starts disabled when editing (gkExecuteMemoDlg) and is enabled by the first change.
void TgkMemoDlg::MemoChange(classes::TObject*) { ok_->SetEnabled(true); }

void TgkMemoDlg::MemoKeyDown(classes::TObject*, ui::TKey& key, ui::TShiftState shift)
{
    // Ctrl+Enter or F2 closes with OK and records okPressed_, so the close query does not ask
    // about discarding.
    if ((key == ui::VK_RETURN && shift.Contains(ui::ssCtrl)) || key == ui::VK_F2) {
        SetModalResult(ui::mrOk);
        OKBtnClick(this);
    } else if (key == ui::VK_ESCAPE) {
        // Escape closes with Cancel; the close query then asks about discarding if the memo was
        // modified.
        SetModalResult(ui::mrCancel);
    }
}

void TgkMemoDlg::KeyPress(char& key)
{
    // Escape closes the dialog through the memo's key-down; its character is not passed on.
    if (key == '\x1b') {
        key = 0;
        return;
    }
    TForm::KeyPress(key);
}

void TgkMemoDlg::OKBtnClick(classes::TObject*) { okPressed_ = true; }

void TgkMemoDlg::FormCloseQuery(classes::TObject*, bool& canClose)
{
    canClose = true;
    // Only unsaved edits closed without OK bring the question. Answering No keeps the dialog open.
    if (memo_->Modified() && !okPressed_) {
        if (ui::MessageDlg(gkIntlDefault().UserMessages.MemoChangesWarning, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) ==
            ui::mrYes) {
            SetModalResult(ui::mrCancel);
            memo_->SetModified(false);  // the changes are dropped: no second question
        } else {
            canClose = false;
        }
    }
    // Reset on every query, so a later close without OK asks again.
    okPressed_ = false;
}

void TgkMemoDlg::UserButton1Click(classes::TObject*)
{
    // User-button events receive the form and its memo.
    if (dialog_ != nullptr && dialog_->OnUserButton1Click) dialog_->OnUserButton1Click(this, memo_);
}

void TgkMemoDlg::UserButton2Click(classes::TObject*)
{
    if (dialog_ != nullptr && dialog_->OnUserButton2Click) dialog_->OnUserButton2Click(this, memo_);
}

// ---- gkExecuteMemoDlg ----------------------------------------------------------------------

bool gkExecuteMemoDlg(ui::TCustomForm* caller, TgkMemoDialog& dialog, bool canEdit)
{
    // The field first: a name that is no field raises before anything is made.
    db::TField* field = nullptr;
    // With no data source, no data set or an empty DataField, field stays null and the dialog
    // edits its own Lines.
    db::TDataSet* ds = dialog.DataSource() != nullptr ? dialog.DataSource()->DataSet() : nullptr;
    if (ds != nullptr && !dialog.DataField().empty()) field = ds->FieldByName(dialog.DataField());

    TgkMemoDlg form(nullptr);
    // The dialog is stay-on-top when the caller is, so a stay-on-top caller cannot cover it.
    if (caller != nullptr && caller->FormStyle() == ui::fsStayOnTop) form.SetFormStyle(ui::fsStayOnTop);
    form.dialog_ = &dialog;
    dialog.form_ = &form;
    // Clears form_ on every exit, exceptions included, so the dialog never keeps a pointer to the
    // destroyed local form.
    struct TRelease {
        TgkMemoDialog& d;
        ~TRelease() { d.form_ = nullptr; }
    } release{dialog};

    ui::TMemo* memo = form.Memo();
    if (field != nullptr) {
        if (dynamic_cast<db::TBlobField*>(field) != nullptr)
            memo->Lines()->SetText(field->AsString());
        else
            memo->SetText(field->AsString());
        // A field that cannot take the text (read-only, calculated, or of a data set that
        // cannot change) is only shown: typed text would be refused on OK and lost.
        if (!field->CanModify()) canEdit = false;
    } else {
        memo->Lines()->Assign(dialog.lines_);
    }
    memo->SetWordWrap(dialog.attributes_.Contains(mWordWrap));
    form.SetBorderStyle(dialog.attributes_.Contains(mSizeable) ? ui::bsSizeable : ui::bsDialog);
    form.font_.Assign(dialog.font_);
    form.caption_ = dialog.Caption;
    // The rectangle's right and bottom are left plus width and top plus height.
    form.bounds_ = {dialog.DlgLeft, dialog.DlgTop, dialog.DlgLeft + dialog.DlgWidth, dialog.DlgTop + dialog.DlgHeight};
    if (!canEdit) {
        // A view-only dialog hides Cancel and makes the memo read-only; ResizeControls then
        // centres OK.
        form.CancelButton()->SetVisible(false);
        memo->SetReadOnly(true);
    }
    if (dialog.DlgLeft >= 1 || dialog.DlgTop >= 1) form.SetPosition(ui::poDesigned);
    form.Get<ui::TButton>("UserButton1")->SetCaption(dialog.UserButton1Caption);
    form.Get<ui::TButton>("UserButton2")->SetCaption(dialog.UserButton2Caption);
    if (canEdit) form.OKButton()->SetEnabled(false);
    const bool ok = form.ShowModal() == ui::mrOk;
    // The close event runs whatever the result, while form_ still points at the form.
    dialog.DoCloseDialog();
    if (ok && canEdit) {
        if (field != nullptr) {
            // The data set is put into edit state before the field is written; the post is left to
            // the data set's owner.
            ds->Edit();
            if (dynamic_cast<db::TBlobField*>(field) != nullptr)
                field->SetAsString(memo->Lines()->Text());
            else
                field->SetAsString(memo->Text());
        } else {
            // Without a field, the memo's lines replace the dialog's own Lines.
            dialog.lines_.Assign(*memo->Lines());
        }
    }
    return ok;
}

}  // namespace grid

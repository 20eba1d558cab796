/*
 * Lets the user edit an ordered list of name/value parameters in a list view, one row per
 * parameter, with the name as the caption and the value as the first sub-item. SetParams and
 * SetParamLines fill the list, and Params and ParamLines read it back, with lines split and joined
 * at an '='. The add, modify, remove, clear and move commands each end in UpdateParamActions, so
 * the row actions stay enabled only when the selection allows them. Add and modify open a modal
 * TFrmParamValue to edit one parameter.
 */
#include "designer/FParams.h"
#include "designer/HtmlText.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace designer {

TLinkParam SplitParamLine(const std::string& line)
{
    // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c".
    const std::size_t eq = line.find('=');
    // A line without '=' becomes a name with an empty value, and JoinParamLine writes it back as
    // "x=".
    if (eq == std::string::npos) return {line, {}};
    return {line.substr(0, eq), line.substr(eq + 1)};
}

std::string JoinParamLine(const TLinkParam& param) { return param.name + "=" + param.value; }

GW_IMPLEMENT_CLASS(TFrmParamValue, ui::TForm) {}
GW_IMPLEMENT_CLASS(TFrmParams, ui::TForm) {}

TFrmParamValue::TFrmParamValue(classes::TComponent* owner) : TForm(owner) { LoadDescription("FrmParamValue"); }

TFrmParams::TFrmParams(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("lv_paramsClick", this, &TFrmParams::lv_paramsClick);
    RegisterHandler("cmd_addExecute", this, &TFrmParams::cmd_addExecute);
    RegisterHandler("cmd_modifyExecute", this, &TFrmParams::cmd_modifyExecute);
    RegisterHandler("cmd_removeExecute", this, &TFrmParams::cmd_removeExecute);
    RegisterHandler("cmd_clearExecute", this, &TFrmParams::cmd_clearExecute);
    RegisterHandler("cmd_moveupExecute", this, &TFrmParams::cmd_moveupExecute);
    RegisterHandler("cmd_movedownExecute", this, &TFrmParams::cmd_movedownExecute);
    LoadDescription("FrmParams");
    // Every method below works through list_, which is looked up once here.
    list_ = Get<ui::TListView>("lv_params");
    // A selection made with the keyboard changes the enabling too, not only a click.
    list_->OnSelectItem = [this](classes::TObject*, ui::TListItem*, bool) { UpdateParamActions(); };
}

void TFrmParams::SetParams(const std::vector<TLinkParam>& params)
{
    ui::TListItems* items = list_->Items();
    // The batch update keeps the list from redrawing once per added row.
    items->BeginUpdate();
    items->Clear();
    for (const TLinkParam& p : params) {
        ui::TListItem* item = items->Add();
        item->SetCaption(p.name);
        item->SubItems()->Add(p.value);
    }
    items->EndUpdate();
    UpdateParamActions();
}

std::vector<TLinkParam> TFrmParams::Params() const
{
    std::vector<TLinkParam> out;
    ui::TListItems* items = list_->Items();
    for (int i = 0; i < items->Count(); ++i) {
        ui::TListItem* item = items->Item(i);
        // A row without a sub-item reads as an empty value instead of failing.
        out.push_back({item->Caption(), item->SubItems()->Count() > 0 ? item->SubItems()->Strings(0) : std::string()});
    }
    return out;
}

void TFrmParams::SetParamLines(const std::vector<std::string>& lines)
{
    std::vector<TLinkParam> params;
    params.reserve(lines.size());
    for (const std::string& line : lines) params.push_back(SplitParamLine(line));
    SetParams(params);
}

std::vector<std::string> TFrmParams::ParamLines() const
{
    std::vector<std::string> out;
    for (const TLinkParam& p : Params()) out.push_back(JoinParamLine(p));
    return out;
}

void TFrmParams::UpdateParamActions()
{
    // An index of -1 means nothing is selected. With three rows and index 2, last is 2, so move up
    // is enabled and move down is not; an empty list disables all four actions.
    const int index = list_->Selected() != nullptr ? list_->Selected()->Index() : -1;
    const int last = list_->Items()->Count() - 1;
    const bool any = index >= 0;
    Get<ui::TAction>("cmd_moveup")->SetEnabled(any && index >= 1);
    Get<ui::TAction>("cmd_movedown")->SetEnabled(any && index < last);
    Get<ui::TAction>("cmd_modify")->SetEnabled(any);
    Get<ui::TAction>("cmd_remove")->SetEnabled(any);
}

void TFrmParams::lv_paramsClick(classes::TObject*) { UpdateParamActions(); }

bool TFrmParams::EditParam(const std::string& caption, TLinkParam& param)
{
    // The dialog has no owner and lives on the stack, so it is destroyed when this returns.
    TFrmParamValue dialog(nullptr);
    dialog.SetCaption(caption);
    auto* values = dialog.Get<ui::TComboBox>("cb_value");
    values->Items()->Clear();
    // The combo lists one field tag for each entry of fieldNames_, and its text starts as the
    // current value.
    for (const std::string& name : fieldNames_) values->Items()->Add(FieldTag(name));
    dialog.Get<ui::TEdit>("Ename")->SetText(param.name);
    values->SetText(param.value);
    // On cancel, param keeps the values it came in with.
    if (dialog.ShowModal() != ui::mrOk) return false;
    param.name = dialog.Get<ui::TEdit>("Ename")->Text();
    param.value = values->Text();
    return true;
}

void TFrmParams::cmd_addExecute(classes::TObject*)
{
    TLinkParam param;
    if (!EditParam("Add Param", param)) return;
    // A new row always goes to the end, whatever is selected.
    ui::TListItem* item = list_->Items()->Add();
    item->SetCaption(param.name);
    item->SubItems()->Add(param.value);
    UpdateParamActions();
}

void TFrmParams::cmd_modifyExecute(classes::TObject*)
{
    ui::TListItem* item = list_->Selected();
    if (item == nullptr) return;
    TLinkParam param{item->Caption(), item->SubItems()->Count() > 0 ? item->SubItems()->Strings(0) : std::string()};
    if (!EditParam("Modify Param", param)) return;
    item->SetCaption(param.name);
    // Put replaces the existing value; a row without a sub-item gets one added.
    if (item->SubItems()->Count() > 0)
        item->SubItems()->Put(0, param.value);
    else
        item->SubItems()->Add(param.value);
    UpdateParamActions();
}

void TFrmParams::cmd_removeExecute(classes::TObject*)
{
    ui::TListItem* item = list_->Selected();
    if (item == nullptr) return;
    list_->Items()->Delete(item->Index());
    UpdateParamActions();
}

void TFrmParams::cmd_clearExecute(classes::TObject*)
{
    list_->Items()->Clear();
    UpdateParamActions();
}

void TFrmParams::Move(int delta)
{
    ui::TListItem* item = list_->Selected();
    if (item == nullptr) return;
    const int from = item->Index(), to = from + delta;
    // For example, with the first row selected, moving up gives to = -1 and nothing changes.
    if (to < 0 || to >= list_->Items()->Count()) return;
    list_->Items()->Exchange(from, to);
    // The moved row is selected again, so repeated moves carry it on and the enabling follows its
    // new index.
    list_->SetSelected(list_->Items()->Item(to));
    UpdateParamActions();
}

void TFrmParams::cmd_moveupExecute(classes::TObject*) { Move(-1); }
void TFrmParams::cmd_movedownExecute(classes::TObject*) { Move(+1); }

}  // namespace designer

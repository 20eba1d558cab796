/*
 * Dialogs for the visual query: the sort order, a field's filters, a join's operator and type, a
 * read-only SQL viewer, table picking, and per-driver SQL settings. The Sort and Filter-list
 * dialogs apply each edit to the query at once, but first copy the query's sort list or criteria,
 * and put that copy back when the dialog ends with anything but OK. The Filter-list dialog uses
 * ShowFilterDialog to get one operator and literal at a time. ShowJoinProperties writes the chosen
 * operator and join type straight into the join. The settings dialog reads and writes each
 * driver's values in its own section under one registry root, and remembers the driver used last.
 */
#include "vquery/Dialogs.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/db/ConnectionString.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Scope.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "vquery/Glyphs.h"
#include "vquery/VQuery.h"
#include "platform/rtl/Log.h"

namespace vquery {

// ---- TfrmVSort -------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TfrmVSort, ui::TForm) {}

TfrmVSort::TfrmVSort(TmfVQuery* query) : TForm(query), query_(query)
{
    RegisterHandler("lbVSortsDrawItem", this, &TfrmVSort::lbVSortsDrawItem);
    RegisterHandler("lbVSortsMouseDown", this, &TfrmVSort::lbVSortsMouseDown);
    RegisterHandler("lbVSortsDragOver", this, &TfrmVSort::lbVSortsDragOver);
    RegisterHandler("lbVSortsDragDrop", this, &TfrmVSort::lbVSortsDragDrop);
    RegisterHandler("lbVSortsDblClick", this, &TfrmVSort::lbVSortsDblClick);
    LoadDescription("TfrmVSort");
    list_ = Get<ui::TListBox>("lbVSorts");
}

// Direction 2 picks the descending glyph; any other value, 1 or 0 alike, picks the ascending one.
const ui::TPicture& TfrmVSort::Glyph(int direction)
{
    // Loaded once: every Sort dialog shows the same pair, and rows may still be drawn while
    // a closing dialog takes its list down.
    static const auto load = [](const char* resource) {
        auto picture = std::make_unique<ui::TPicture>();
        picture->LoadFromBytes(GlyphBitmap(resource));
        return picture;
    };
    static const std::unique_ptr<ui::TPicture> asc = load("CSSORTASC_BMP"), desc = load("CSSORTDESC_BMP");
    return direction == 2 ? *desc : *asc;
}

// Each item's text is "alias.field" and its object is the field. Moves made in the dialog change
// the query at once through MoveSortField, so only the copy taken here can undo them.
int TfrmVSort::Execute()
{
    const std::vector<TmfVQueryField*> opened = query_->SortList();
    list_->Items()->Clear();
    for (TmfVQueryField* f : opened) list_->Items()->AddObject(f->Table->Alias() + "." + f->FieldName, f);
    const int result = ShowModal();
    if (result != ui::mrOk) query_->RestoreSortOrder(opened);
    return result;
}

// The row is filled first so that nothing from an earlier paint stays. Then the glyph goes at the
// left, the 1-based slot at 17 pixels and the item text at 25 pixels. For example, index 0 is
// drawn as "1".
void TfrmVSort::lbVSortsDrawItem(ui::TWinControl*, int index, const ui::TRect& rect, ui::TOwnerDrawState)
{
    ui::TCanvas& c = *list_->Canvas();
    c.FillRect(rect);
    auto* f = list_->Items()->ObjectAs<TmfVQueryField*>(index);
    if (f != nullptr)
        DrawGlyph(c, rect.Left, rect.Top, Glyph(f->SortDirection));
    c.TextOut(rect.Left + 17, rect.Top + 2, std::to_string(index + 1));
    c.TextOut(rect.Left + 25, rect.Top + 2, list_->Items()->Strings(index));
}

// With true as its second argument, ItemAtPos gives -1 below the last item, so a press on empty
// space records -1, and the drop handler then refuses to move anything.
void TfrmVSort::lbVSortsMouseDown(classes::TObject*, ui::TMouseButton, ui::TShiftState, int x, int y)
{
    dragSource_ = list_->ItemAtPos({x, y}, true);
}

// Fields dragged from a table's list box are accepted here too, but the drop handler acts only on
// drags from this list.
void TfrmVSort::lbVSortsDragOver(classes::TObject*, classes::TObject* source, int, int, ui::TDragState, bool& accept)
{
    accept = source == list_ || dynamic_cast<TmfVQueryListBox*>(source) != nullptr;
}

void TfrmVSort::lbVSortsDragDrop(classes::TObject*, classes::TObject* source, int x, int y)
{
    // Only a drag that started in this list moves an entry.
    if (source != list_) return;
    const int target = list_->ItemAtPos({x, y}, true);
    const int n = list_->Items()->Count();
    // A target of -1 means a drop below the last item.
    if (dragSource_ < 0 || target < 0 || dragSource_ >= n || dragSource_ == target) return;
    list_->Items()->Move(dragSource_, target);
    // The query's sort list is moved the same way as the rows, so that slot k on screen stays slot
    // k in the query. For example, with rows A B C, dragging 0 onto 2 gives B C A in both.
    query_->MoveSortField(dragSource_, target);
    list_->SetItemIndex(target);
    // The source then follows the moved entry, so it still names the row that was dragged.
    dragSource_ = target;
    list_->Invalidate();
}

// Double-clicking a sort entry does nothing.
void TfrmVSort::lbVSortsDblClick(classes::TObject*) {}

}  // namespace vquery

namespace vquery {

namespace {

// The operators in the order of the Filter dialog's items.
const char* const kFilterOperators[] = {"=", "<>", "<", ">", "<=", ">="};

}  // namespace

// ---- TfrmFilter ------------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TfrmFilter, ui::TForm) {}

TfrmFilter::TfrmFilter(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("btnOKClick", this, &TfrmFilter::btnOKClick);
    LoadDescription("TfrmFilter");
}

// With an empty literal no modal result is set, so the dialog stays open for another try.
void TfrmFilter::btnOKClick(classes::TObject*)
{
    if (Get<ui::TEdit>("edtDestLiteral")->Text().empty()) {
        ui::MessageDlg("No literal value", ui::mtWarning, {ui::mbOK});
        return;
    }
    SetModalResult(ui::mrOk);
}

// `op` and `literal` are read to preselect the dialog and are written back only on OK. On cancel
// they stay as they were and false is returned.
bool ShowFilterDialog(const std::string& title, std::string& op, std::string& literal)
{
    TfrmFilter form(&ui::Application());
    form.Get<ui::TLabel>("lblFieldName")->SetCaption(title);
    auto* compare = form.Get<ui::TRadioGroup>("rdoCompare");
    // An operator not in the table preselects item 0, "="; for example, "<=" preselects item 4.
    int item = 0;
    for (int i = 0; i < 6; ++i)
        if (op == kFilterOperators[i]) item = i;
    compare->SetItemIndex(item);
    form.Get<ui::TEdit>("edtDestLiteral")->SetText(literal);
    if (form.ShowModal() != ui::mrOk) return false;
    const int chosen = compare->ItemIndex();
    // A radio index outside 0..5, such as -1 when nothing is chosen, gives an empty operator.
    op = chosen >= 0 && chosen < 6 ? kFilterOperators[chosen] : "";
    literal = form.Get<ui::TEdit>("edtDestLiteral")->Text();
    return true;
}

// ---- Tfrmcriteria ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(Tfrmcriteria, ui::TForm) {}

Tfrmcriteria::Tfrmcriteria(classes::TComponent* owner, TmfVQueryField* field, TmfVQueryCriterias& criterias)
    : TForm(owner), field_(field), criterias_(criterias)
{
    RegisterHandler("sb_addClick", this, &Tfrmcriteria::sb_addClick);
    RegisterHandler("sb_editClick", this, &Tfrmcriteria::sb_editClick);
    RegisterHandler("sb_deleteClick", this, &Tfrmcriteria::sb_deleteClick);
    RegisterHandler("lbFilterMouseDown", this, &Tfrmcriteria::lbFilterMouseDown);
    RegisterHandler("lbFilterDragOver", this, &Tfrmcriteria::lbFilterDragOver);
    RegisterHandler("lbFilterDragDrop", this, &Tfrmcriteria::lbFilterDragDrop);
    LoadDescription("Tfrmcriteria");
    list_ = Get<ui::TListBox>("lbFilter");
}

// This gives, for example, "Price > 10". A criterion with no source field is shown under this
// dialog's field.
std::string Tfrmcriteria::ItemText(const TmfVQueryCriteria& c) const
{
    const std::string name = c.SourceField() != nullptr ? c.SourceField()->DisplayName : field_->DisplayName;
    return name + " " + c.Operator + " " + c.Literal();
}

// Edit and Delete are usable only while the list has entries.
void Tfrmcriteria::UpdateButtons()
{
    const bool any = list_->Items()->Count() > 0;
    Get<ui::TSpeedButton>("sb_edit")->SetEnabled(any);
    Get<ui::TSpeedButton>("sb_delete")->SetEnabled(any);
}

int Tfrmcriteria::Execute()
{
    Get<ui::TLabel>("lblFieldName")->SetCaption(field_->Table->Alias() + "." + field_->DisplayName);
    // The snapshot holds every criterion, not only this field's; any result but OK puts all of
    // them back.
    const std::vector<TmfVQueryCriteria> copy = criterias_.Snapshot();
    list_->Items()->Clear();
    for (int i = 0; i < criterias_.Count(); ++i) {
        TmfVQueryCriteria* c = criterias_.Items(i);
        // Only this field's criteria are listed. Each row's object is the live criterion, so edits
        // change it directly.
        if (c->SourceField() == field_) list_->Items()->AddObject(ItemText(*c), c);
    }
    UpdateButtons();
    const int result = ShowModal();
    if (result != ui::mrOk) criterias_.Restore(copy);
    return result;
}

void Tfrmcriteria::sb_addClick(classes::TObject*)
{
    std::string op, literal;
    if (!ShowFilterDialog(field_->Table->Alias() + "." + field_->DisplayName, op, literal)) return;
    // The criterion joins the query's collection before the dialog is closed, and stays there
    // unless the dialog is cancelled.
    TmfVQueryCriteria* c = criterias_.Add(field_);
    if (c == nullptr) return;  // refused, with its message
    c->Operator = op;
    c->SetLiteral(literal);
    list_->Items()->AddObject(ItemText(*c), c);
    UpdateButtons();
}

void Tfrmcriteria::sb_editClick(classes::TObject*)
{
    const int index = list_->ItemIndex();
    if (index < 0) return;
    auto* c = list_->Items()->ObjectAs<TmfVQueryCriteria*>(index);
    std::string op = c->Operator, literal = c->Literal();
    if (!ShowFilterDialog(field_->Table->Alias() + "." + field_->DisplayName, op, literal)) return;
    // The source field is set again, so an edited criterion always belongs to this dialog's field.
    c->SetSourceField(field_);
    c->Operator = op;
    c->SetLiteral(literal);
    list_->Items()->Put(index, ItemText(*c));
}

void Tfrmcriteria::sb_deleteClick(classes::TObject*)
{
    const int index = list_->ItemIndex();
    if (index < 0) return;
    auto* c = list_->Items()->ObjectAs<TmfVQueryCriteria*>(index);
    list_->Items()->Delete(index);
    // The row is removed even when its criterion is no longer in the collection; only a found one
    // is deleted.
    const int at = criterias_.IndexOf(c);
    if (at >= 0) criterias_.Delete(at);
    UpdateButtons();
}

void Tfrmcriteria::lbFilterMouseDown(classes::TObject*, ui::TMouseButton button, ui::TShiftState, int x, int y)
{
    const int index = list_->ItemAtPos({x, y}, true);
    // A right click selects the item under the pointer, enables Edit and Delete only over an item,
    // and opens the menu at the matching screen point, without touching the drag source.
    if (button == ui::mbRight) {
        if (index >= 0) list_->SetItemIndex(index);
        Get<ui::TMenuItem>("mnu_edit")->SetEnabled(index >= 0);
        Get<ui::TMenuItem>("mnu_delete")->SetEnabled(index >= 0);
        const ui::TPoint screen = list_->ClientToScreen({x, y});
        Get<ui::TPopupMenu>("filter_popup")->Popup(screen.X, screen.Y);
        return;
    }
    dragSource_ = index;
    // BeginDrag(false) starts the drag only once the mouse has moved a little, so a plain click
    // still just selects.
    if (button == ui::mbLeft && index >= 0) list_->BeginDrag(false);
}

void Tfrmcriteria::lbFilterDragOver(classes::TObject*, classes::TObject* source, int x, int y, ui::TDragState,
                                    bool& accept)
{
    // Drops are accepted only over an existing row; dropping below the last row is refused.
    accept = dynamic_cast<ui::TListBox*>(source) != nullptr && list_->ItemAtPos({x, y}, true) >= 0;
}

void Tfrmcriteria::lbFilterDragDrop(classes::TObject*, classes::TObject* source, int x, int y)
{
    if (source != list_) return;
    SwapItems(dragSource_, list_->ItemAtPos({x, y}, true));
}

// The two criteria swap their field, operator and literal, not their places. Each row keeps its
// object and the row texts swap with the contents. For example, rows "A = 1" and "A > 2" swapped
// leave the first criterion holding "> 2". Out-of-range or equal indices do nothing.
void Tfrmcriteria::SwapItems(int source, int target)
{
    const int n = list_->Items()->Count();
    if (source < 0 || target < 0 || source >= n || target >= n || source == target) return;
    auto* s = list_->Items()->ObjectAs<TmfVQueryCriteria*>(source);
    auto* t = list_->Items()->ObjectAs<TmfVQueryCriteria*>(target);
    TmfVQueryField* sField = s->SourceField();
    const std::string sOp = s->Operator, sLiteral = s->Literal();
    s->SetSourceField(t->SourceField());
    s->Operator = t->Operator;
    s->SetLiteral(t->Literal());
    t->SetSourceField(sField);
    t->Operator = sOp;
    t->SetLiteral(sLiteral);
    const std::string text = list_->Items()->Strings(source);
    list_->Items()->Put(source, list_->Items()->Strings(target));
    list_->Items()->Put(target, text);
}

// A null field, or one without a field or display name, is refused with a message. Otherwise true
// is returned whether the dialog ends with OK or cancel.
bool ShowCriteriaDialog(TmfVQueryField* field, TmfVQueryCriterias& criterias)
{
    if (field == nullptr || field->FieldName.empty() || field->DisplayName.empty()) {
        ui::MessageDlg("No Field Selected", ui::mtWarning, {ui::mbOK});
        return false;
    }
    Tfrmcriteria form(criterias.Query(), field, criterias);
    form.Execute();
    return true;
}

}  // namespace vquery

namespace vquery {

// ---- TfrmCompare -----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TfrmCompare, ui::TForm) {}

TfrmCompare::TfrmCompare(classes::TComponent* owner, const std::string& sourceAlias, const std::string& destAlias,
                         const std::string& sourceName, const std::string& destName)
    : TForm(owner), sourceAlias_(sourceAlias), destAlias_(destAlias), sourceName_(sourceName), destName_(destName)
{
    RegisterHandler("FormShow", this, &TfrmCompare::FormShow);
    RegisterHandler("rdoCompareClick", this, &TfrmCompare::rdoCompareClick);
    LoadDescription("TfrmCompare");
}

// This maps an operator to its radio item. The one-character operators are also accepted with a
// trailing space, as a two-character cut of an item's text may leave one. Unknown text gives item
// 0; for example, "<=" gives 4.
int TfrmCompare::OperatorItem(const std::string& op)
{
    if (op == "=" || op == "= ") return 0;
    if (op == "<>") return 1;
    if (op == "<" || op == "< ") return 2;
    if (op == ">" || op == "> ") return 3;
    if (op == "<=") return 4;
    if (op == ">=") return 5;
    return 0;
}

void TfrmCompare::UpdateTexts()
{
    Get<ui::TPanel>("Ltable")->SetCaption(sourceAlias_);
    Get<ui::TPanel>("Lfield")->SetCaption(sourceName_);
    Get<ui::TPanel>("Rfield")->SetCaption(destName_);
    Get<ui::TPanel>("Rtable")->SetCaption(destAlias_);
    auto* compare = Get<ui::TRadioGroup>("rdoCompare");
    // With no item chosen, item 0 is used.
    const int item = compare->ItemIndex() < 0 ? 0 : compare->ItemIndex();
    const std::string op = compare->Items()->Strings(item).substr(0, 2);
    const std::string source = sourceAlias_ + "." + sourceName_, dest = destAlias_ + "." + destName_;
    // The operator is the item's first two characters; for example, "<>" makes the left text end
    // "where 'o.id <> c.id'.".
    const std::string where = "' where '" + source + " " + op + " " + dest + "'.";
    Get<ui::TLabel>("lb_inner")->SetCaption("Only include rows where the joined columns from both tables are equal.");
    Get<ui::TLabel>("lb_left")->SetCaption("Include ALL records from '" + source + "' and only those records from '" + dest +
                                           where);
    Get<ui::TLabel>("lb_right")->SetCaption("Include ALL records from '" + dest + "' and only those records from '" +
                                            source + where);
}

void TfrmCompare::FormShow(classes::TObject*) { UpdateTexts(); }
void TfrmCompare::rdoCompareClick(classes::TObject*) { UpdateTexts(); }

bool ShowJoinProperties(TmfVQueryJoin& join)
{
    if (join.SourceField == nullptr || join.DestField == nullptr) return false;
    TmfVQuery* query = join.SourceField->Query;
    TfrmCompare form(query, join.SourceTable()->Alias(), join.DestTable()->Alias(), join.SourceField->DisplayName,
                     join.DestField->DisplayName);
    form.Get<ui::TRadioGroup>("rdoCompare")->SetItemIndex(TfrmCompare::OperatorItem(join.CompareOperator));
    ui::TRadioButton* types[] = {form.Get<ui::TRadioButton>("rb_inner"), form.Get<ui::TRadioButton>("rb_left"),
                                 form.Get<ui::TRadioButton>("rb_right")};
    // The saved join type is used only when AdvanceJoin is on and the type is 0..2; otherwise the
    // inner button is checked.
    const int type = query->AdvanceJoin && join.JoinType >= 0 && join.JoinType <= 2 ? join.JoinType : 0;
    types[type]->SetChecked(true);
    if (!query->AdvanceJoin)
        for (ui::TRadioButton* b : types) b->SetEnabled(false);
    form.UpdateTexts();
    const bool ok = form.ShowModal() == ui::mrOk;
    if (ok) {
        auto* compare = form.Get<ui::TRadioGroup>("rdoCompare");
        const int item = compare->ItemIndex() < 0 ? 0 : compare->ItemIndex();
        // The two-character cut loses its trailing spaces, so "= " is stored as "=".
        std::string op = compare->Items()->Strings(item).substr(0, 2);
        while (!op.empty() && op.back() == ' ') op.pop_back();
        join.CompareOperator = op;
        // Without AdvanceJoin the type is always 0; otherwise left gives 1, right gives 2, and
        // anything else gives inner, 0.
        join.JoinType = !query->AdvanceJoin ? 0 : types[1]->Checked() ? 1 : types[2]->Checked() ? 2 : 0;
    }
    // The join layer is repainted whether the dialog was confirmed or cancelled.
    query->JoinLayer()->Invalidate();
    return ok;
}

}  // namespace vquery

namespace vquery {

// ---- TFrmSqlviewer ---------------------------------------------------------------------------

namespace {
// This is the viewer last opened by ShowSqlViewer. Its own close and its destructor clear it, so
// it is not left pointing at that form.
TFrmSqlviewer* currentViewer = nullptr;
}  // namespace

GW_IMPLEMENT_CLASS(TFrmSqlviewer, ui::TForm) {}

TFrmSqlviewer::TFrmSqlviewer(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormResize", this, &TFrmSqlviewer::FormResize);
    RegisterHandler("FormClose", this, &TFrmSqlviewer::FormClose);
    RegisterHandler("okbtnClick", this, &TFrmSqlviewer::okbtnClick);
    LoadDescription("TFrmSqlviewer");
    // The OK button is placed for the starting width.
    FormResize(this);
}

TFrmSqlviewer::~TFrmSqlviewer()
{
    if (currentViewer == this) currentViewer = nullptr;
}

TFrmSqlviewer* TFrmSqlviewer::Current() { return currentViewer; }

void TFrmSqlviewer::FormResize(classes::TObject*)
{
    if (Width() < 90) {
        SetWidth(90);
        return;  // the new width comes back here
    }
    // The button is centred on the width less 8: for a width of 300, round(146) - 35 gives a left
    // of 111.
    Get<ui::TButton>("okbtn")->SetLeft(static_cast<int>(std::lround((Width() - 8) / 2.0)) - 35);
}

void TFrmSqlviewer::FormClose(classes::TObject*, ui::TCloseAction& action)
{
    action = ui::caFree;
    // It is freed later; its name is free at once for the next viewer of the same owner.
    SetName("");
    // The pointer is cleared at close, not only at destruction, so a new viewer can be recorded
    // before this one is freed.
    if (currentViewer == this) currentViewer = nullptr;
}

void TFrmSqlviewer::okbtnClick(classes::TObject*) { Close(); }

TFrmSqlviewer* ShowSqlViewer(classes::TComponent* owner, const std::string& sql)
{
    // The previous viewer is closed, and frees itself through caFree, before a new one is made.
    // Only the newest viewer is recorded.
    if (currentViewer != nullptr) currentViewer->Close();
    currentViewer = new TFrmSqlviewer(owner);
    currentViewer->Get<ui::TMemo>("Sql_memo")->SetText(sql);
    currentViewer->Show();
    return currentViewer;
}

}  // namespace vquery

namespace vquery {

// ---- TfrmAddTable ----------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TfrmAddTable, ui::TForm) {}

TfrmAddTable::TfrmAddTable(classes::TComponent* owner) : TForm(owner)
{
    RegisterHandler("lbTableListDblClick", this, &TfrmAddTable::lbTableListDblClick);
    LoadDescription("TfrmAddTable");
    list_ = Get<ui::TListBox>("lbTableList");
}

// A double-click on a table accepts the dialog as OK does.
void TfrmAddTable::lbTableListDblClick(classes::TObject*) { SetModalResult(ui::mrOk); }

// ---- TfrmSettings ----------------------------------------------------------------------------

namespace {
// Under this root, section "DriverName", key "Last" holds the driver used last. Each driver's
// comment and quote values sit in a section named after that driver.
constexpr const char* kSettingsRoot = "SQL Generator Global";
constexpr const char* kDoubleQuote = "\"";
}  // namespace

GW_IMPLEMENT_CLASS(TfrmSettings, ui::TForm) {}

TfrmSettings::TfrmSettings(classes::TComponent* owner, std::string driver) : TForm(owner), driver_(std::move(driver))
{
    // Without a connection's own driver, the one used last.
    if (driver_.empty()) {
        try {
            // A failed registry read is logged and falls back to "STANDARD", so the dialog still
            // opens.
            driver_ = rtl::TRegIniFile(kSettingsRoot).ReadString("DriverName", "Last", "STANDARD");
        } catch (const std::exception& e) {
            rtl::LogLine("TfrmSettings: reading the last driver name", e.what());
            driver_ = "STANDARD";
        }
    }
    RegisterHandler("FormShow", this, &TfrmSettings::FormShow);
    RegisterHandler("cboDriversChange", this, &TfrmSettings::cboDriversChange);
    RegisterHandler("SettingChange", this, &TfrmSettings::SettingChange);
    RegisterHandler("rdoSchemaQuoteClick", this, &TfrmSettings::rdoSchemaQuoteClick);
    RegisterHandler("btnOKClick", this, &TfrmSettings::btnOKClick);
    LoadDescription("TfrmSettings");
    // The data layer's providers, named as their registry sections are.
    auto* drivers = Get<ui::TComboBox>("cboDrivers");
    for (const db::TProviderInfo& p : db::InstalledProviders()) drivers->Items()->Add(SettingsSection(p.name));
}

// Cancel gives no settings. On OK, btnOKClick has already written them to the registry.
std::optional<TSQLSettings> TfrmSettings::Execute()
{
    if (ShowModal() != ui::mrOk) return std::nullopt;
    return TSQLSettings{Get<ui::TEdit>("edtCommentBegin")->Text(), Get<ui::TEdit>("edtCommentEnd")->Text(), QuoteChars()};
}

std::string TfrmSettings::QuoteChars() const
{
    // Item 0 is a single quote and item 1 a double quote. Any other index, 2 or none, takes the
    // edit's own text.
    switch (Get<ui::TRadioGroup>("rdoSchemaQuote")->ItemIndex()) {
    case 0: return "'";
    case 1: return kDoubleQuote;
    default: return Get<ui::TEdit>("edtQuoteChar")->Text();
    }
}

void TfrmSettings::FormShow(classes::TObject*)
{
    auto* drivers = Get<ui::TComboBox>("cboDrivers");
    const int index = drivers->Items()->IndexOf(driver_);
    // A driver missing from the list is still shown by its name, and its values are loaded.
    if (index >= 0)
        drivers->SetItemIndex(index);
    else
        drivers->SetText(driver_);
    LoadDriver(driver_);
}

void TfrmSettings::LoadDriver(const std::string& driver)
{
    // While loading_ is set, the change events fired by the edits below do not count as user
    // changes. The scope guard clears it even when an exception leaves early.
    loading_ = true;
    const rtl::TScopeExit done([this] { loading_ = false; });
    // A value the registry cannot give leaves the edit as it is.
    const rtl::TRegIniFile ini(kSettingsRoot);
    for (const auto& [edit, ident] : {std::pair{"edtCommentBegin", "CommentStart"}, std::pair{"edtCommentEnd", "CommentEnd"},
                                      std::pair{"edtQuoteChar", "QuoteChar"}}) {
        auto* e = Get<ui::TEdit>(edit);
        try {
            e->SetText(ini.ReadString(driver, ident, e->Text()));
        } catch (const std::exception& ex) {
            rtl::LogLine("TfrmSettings: reading " + std::string(ident) + " of " + driver, ex.what());
        }
    }
    const std::string quote = Get<ui::TEdit>("edtQuoteChar")->Text();
    // The radio follows the loaded quote text: "'" gives 0, a double quote gives 1, and anything
    // else gives 2 with the edit enabled.
    Get<ui::TRadioGroup>("rdoSchemaQuote")->SetItemIndex(quote == "'" ? 0 : quote == kDoubleQuote ? 1 : 2);
    Get<ui::TEdit>("edtQuoteChar")->SetEnabled(Get<ui::TRadioGroup>("rdoSchemaQuote")->ItemIndex() == 2);
    // Freshly loaded values are not changes.
    modified_ = false;
}

void TfrmSettings::SaveDriver(const std::string& driver)
{
    rtl::TRegIniFile ini(kSettingsRoot);
    // Saving a driver also records it as the one used last.
    ini.WriteString("DriverName", "Last", driver);
    ini.WriteString(driver, "CommentStart", Get<ui::TEdit>("edtCommentBegin")->Text());
    ini.WriteString(driver, "CommentEnd", Get<ui::TEdit>("edtCommentEnd")->Text());
    ini.WriteString(driver, "QuoteChar", QuoteChars());
}

void TfrmSettings::cboDriversChange(classes::TObject*)
{
    const std::string chosen = Get<ui::TComboBox>("cboDrivers")->Text();
    if (chosen == driver_) return;
    // Unsaved changes of the current driver are offered for saving before the switch; answering No
    // discards them.
    if (modified_ && ui::MessageDlg("Save changes to " + driver_ + "?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) ==
                         ui::mrYes)
        SaveDriver(driver_);
    driver_ = chosen;
    LoadDriver(driver_);
}

void TfrmSettings::SettingChange(classes::TObject*)
{
    if (!loading_) modified_ = true;
}

void TfrmSettings::rdoSchemaQuoteClick(classes::TObject*)
{
    Get<ui::TEdit>("edtQuoteChar")->SetEnabled(Get<ui::TRadioGroup>("rdoSchemaQuote")->ItemIndex() == 2);
    if (!loading_) modified_ = true;
}

// OK saves the current driver's values even when nothing changed, and makes it the driver used
// last.
void TfrmSettings::btnOKClick(classes::TObject*)
{
    SaveDriver(driver_);
    modified_ = false;
    SetModalResult(ui::mrOk);
}

}  // namespace vquery

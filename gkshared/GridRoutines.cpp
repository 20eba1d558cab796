/*
 * Helpers shared by the data-aware controls and grids. Most of them read or write a published
 * property by name through run-time type info, so they work on any class that publishes that name
 * and do nothing, or return an empty value, on one that does not. Column, control-type and
 * picture-mask settings are kept as text lists, one entry per field. Their parts are split by tabs
 * or semicolons, and the read and write helpers here must agree on that layout. The rest covers
 * class and placement tests, drawing cell text and buttons, checking picture masks, and finding
 * folders for QBE answer tables.
 */
#include "gkshared/GridRoutines.h"

#include "gkshared/FindMatch.h"
#include "gkshared/Intl.h"
#include "gkshared/PictureValidator.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DataLinks.h"
#include "platform/db/DbErrors.h"
#include "platform/db/QbeEngine.h"

#include <algorithm>
#include <vector>

#include "gkshared/StringRoutines.h"
#include "gkshared/gkLookups.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FrameControls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"

namespace gkshared {

namespace {

// Finds the property only when its kind also matches, so the callers' std::get reads a value of
// the kind they asked for. A nil object gives nil.
const classes::TPropInfo* FindProp(const classes::TPersistent* object, std::string_view name, classes::TPropKind kind)
{
    if (object == nullptr) return nullptr;
    const classes::TPropInfo* p = object->ClassInfo().FindProperty(name);
    return p != nullptr && p->Kind() == kind ? p : nullptr;
}

// The parts of `text` between `separator`s (a trailing separator gives no empty last part).
std::vector<std::string> Parts(std::string_view text, char separator)
{
    // Always returns at least one part, so callers may read parts[0]. For example, "a\t\tb" gives
    // {"a", "", "b"}, "a\tb\t" gives {"a", "b"}, and "" gives {""}.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            if (start < text.size() || out.empty()) out.emplace_back(text.substr(start));
            break;
        }
        out.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

}  // namespace

// ---- Classes and placement -------------------------------------------------------------------

bool gkIsClass(const classes::TObject* object, std::string_view className)
{
    // Matches by class name through the inheritance chain, so subclasses count too. Nil is never
    // of any class.
    return object != nullptr && object->InheritsFrom(className);
}

bool gkIsInGrid(const ui::TControl* control)
{
    // Looks only at the direct parent, not at ancestors further up.
    return control != nullptr && gkIsClass(control->Parent(), "TCustomGrid");
}

bool gkIsInDataInspector(const ui::TControl* control)
{
    return control != nullptr && gkIsClass(control->Parent(), "TgkDataInspector");
}

bool gkIsPaintCopyInDataInspector(const ui::TControl*) { return false; }

bool gkIsPaintCopy(ui::TControl::TControlState state) { return state.Contains(ui::TControl::csPaintCopy); }

bool gkIsPaintCopyInGrid(const ui::TControl* control)
{
    return gkIsInGrid(control) && gkIsPaintCopy(control->ControlState());
}

// A control placed on a form takes the form's designing state; a control without a form uses its
// own.
bool gkIsDesigning(const ui::TControl* control)
{
    if (control == nullptr) return false;
    const ui::TCustomForm* form = ui::GetParentForm(control);
    const classes::TComponent* subject = form != nullptr ? static_cast<const classes::TComponent*>(form) : control;
    return subject->ComponentState().Contains(classes::csDesigning);
}

// Follows the Owner chain, not the Parent chain. It starts with the component itself and returns
// the first form or frame it finds.
classes::TComponent* gkGetOwnerForm(classes::TComponent* component)
{
    for (classes::TComponent* c = component; c != nullptr; c = c->Owner())
        if (gkIsClass(c, "TCustomForm") || gkIsClass(c, "TCustomFrame")) return c;
    return nullptr;
}

// Looks only at visible windowed children, and only tests whether each child's top-left corner
// lies inside the client area.
bool gkChildOutsideClient(const ui::TWinControl* control)
{
    if (control == nullptr) return false;
    const ui::TRect client = control->ClientRect();
    for (int i = 0; i < control->ControlCount(); ++i) {
        const auto* child = dynamic_cast<const ui::TWinControl*>(control->Controls(i));
        if (child != nullptr && child->Visible() && !client.Contains({child->Left(), child->Top()})) return true;
    }
    return false;
}

bool gkIsCustomEditType(std::string_view controlType)
{
    for (std::string_view t : {"CustomEdit", "LookupCombo", "Combo", "RichEdit"})
        if (rtl::SameText(controlType, t)) return true;
    return false;
}

bool gkIsCalcOrLookupField(const db::TField* field)
{
    return field != nullptr && (field->FieldKind() == db::fkCalculated || field->FieldKind() == db::fkLookup);
}

// Also true for a field with no data set, since nil is not a TBDEDataSet.
bool gkIsCalcLookupOrNonBDEField(const db::TField* field)
{
    if (field == nullptr) return false;
    return gkIsCalcOrLookupField(field) || !gkIsClass(field->DataSet(), "TBDEDataSet");
}

bool gkIsPictureField(const db::TField& field)
{
    switch (field.DataType()) {
    case db::ftBlob: case db::ftGraphic: case db::ftTypedBinary: case db::ftOraBlob: case db::ftBytes:
    case db::ftVarBytes: case db::ftParadoxOle: case db::ftDBaseOle: return true;
    default: return false;
    }
}

// Returns false only when the field's type cannot hold a picture; the output is then empty. A
// lookup field whose lookup succeeds yields the bytes of the field it found.
bool gkGetFieldPicture(db::TField& field, std::string& bytes)
{
    bytes.clear();
    if (!gkIsPictureField(field)) return false;
    db::TVariant key;
    db::TField* looked = nullptr;
    if (field.FieldKind() == db::fkLookup && gkFindLookupValue(field, key, looked)) {
        bytes = looked->AsString();
        return true;
    }
    // A lookup that found nothing holds null; one its data set filled itself holds its value.
    bytes = field.AsString();
    return true;
}

// For example, 47 and 145 are not edit keys, but 48 and 146 are.
bool gkIsEditKey(int key) { return key == 8 || key == 32 || key == 46 || (key >= 48 && key <= 111) || key > 145; }

// ---- Published lists and references by name ---------------------------------------------------

rtl::TStrings* gkGetControlTypeList(classes::TPersistent* object)
{
    // Nil when the object is nil or publishes no string list named ControlType. The list returned
    // is the object's own, not a copy.
    const classes::TPropInfo* p = FindProp(object, "ControlType", classes::TPropKind::Strings);
    return p != nullptr ? std::get<rtl::TStrings*>(p->Get(*object)) : nullptr;
}

rtl::TStrings* gkGetPictureMasks(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "PictureMasks", classes::TPropKind::Strings);
    return p != nullptr ? std::get<rtl::TStrings*>(p->Get(*object)) : nullptr;
}

namespace {
db::TDataSource* SourceProperty(classes::TPersistent* object, std::string_view name)
{
    const classes::TPropInfo* p = FindProp(object, name, classes::TPropKind::Component);
    if (p == nullptr) return nullptr;
    return dynamic_cast<db::TDataSource*>(std::get<classes::TPersistent*>(p->Get(*object)));
}
}  // namespace

db::TDataSource* gkGetDataSource(classes::TPersistent* object) { return SourceProperty(object, "DataSource"); }

db::TDataSource* gkGetMasterSource(classes::TPersistent* object) { return SourceProperty(object, "MasterSource"); }

// Writes ordinal 1 for a border and 0 for none. Returns false when no enumeration property named
// BorderStyle is published.
bool gkSetBorderStyle(classes::TPersistent* control, bool hasBorder)
{
    const classes::TPropInfo* p = FindProp(control, "BorderStyle", classes::TPropKind::Enumeration);
    if (p == nullptr) return false;
    p->Set(*control, classes::TPropValue(std::int64_t{hasBorder ? 1 : 0}));
    return true;
}

bool gkGetBorderStyle(classes::TPersistent* control)
{
    const classes::TPropInfo* p = FindProp(control, "BorderStyle", classes::TPropKind::Enumeration);
    return p != nullptr && std::get<std::int64_t>(p->Get(*control)) != 0;
}

classes::TEventValue gkGetOnInvalidValue(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "OnInvalidValue", classes::TPropKind::Event);
    return p != nullptr ? std::get<classes::TEventValue>(p->Get(*object)) : classes::TEventValue{};
}

// Only TgkTable descendants count, and only when their Query list holds at least one line.
bool gkTableHasQuery(classes::TPersistent* dataSet)
{
    if (!gkIsClass(dataSet, "TgkTable")) return false;
    const classes::TPropInfo* p = FindProp(dataSet, "Query", classes::TPropKind::Strings);
    const rtl::TStrings* query = p != nullptr ? std::get<rtl::TStrings*>(p->Get(*dataSet)) : nullptr;
    return query != nullptr && query->Count() > 0;
}

// A control that does not publish this switch counts as taking its masks from the data set.
bool gkGetPictureMaskFromDataSet(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "PictureMaskFromDataSet", classes::TPropKind::Boolean);
    return p == nullptr || std::get<bool>(p->Get(*object));
}

rtl::TStrings* gkGetLookupFields(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "LookupFields", classes::TPropKind::Strings);
    return p != nullptr ? std::get<rtl::TStrings*>(p->Get(*object)) : nullptr;
}

rtl::TStrings* gkGetLookupLinks(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "LookupLinks", classes::TPropKind::Strings);
    return p != nullptr ? std::get<rtl::TStrings*>(p->Get(*object)) : nullptr;
}

std::string gkGetDatabaseName(classes::TPersistent* object)
{
    const classes::TPropInfo* p = FindProp(object, "DatabaseName", classes::TPropKind::String);
    return p != nullptr ? std::get<std::string>(p->Get(*object)) : std::string();
}

bool gkGetWantReturns(classes::TPersistent* control)
{
    const classes::TPropInfo* p = FindProp(control, "WantReturns", classes::TPropKind::Boolean);
    return p != nullptr && std::get<bool>(p->Get(*control));
}

const classes::TEnumInfo& gkFilterOptionInfo()
{
    static const classes::TEnumInfo info{"TgkFilterOption", {"ofoEnabled", "ofoShowHourGlass", "ofoCancelOnEscape"}};
    return info;
}

// A data set without OnFilterOptions reports only ofoEnabled, and only when Filtered is set.
TgkFilterOptions gkGetFilterOptions(db::TDataSet* dataSet)
{
    if (dataSet == nullptr) return {};
    const classes::TPropInfo* p = FindProp(dataSet, "OnFilterOptions", classes::TPropKind::Set);
    if (p == nullptr) return dataSet->Filtered() ? TgkFilterOptions{ofoEnabled} : TgkFilterOptions{};
    return TgkFilterOptions::FromBits(std::get<classes::TSetBits>(p->Get(*dataSet)).bits);
}

// Reads the current set, changes only ofoEnabled and writes the whole set back, so the other
// options survive. Without the property nothing happens, and Filtered is left alone.
void gkSetFilterEnabled(db::TDataSet* dataSet, bool enabled)
{
    const classes::TPropInfo* p = FindProp(dataSet, "OnFilterOptions", classes::TPropKind::Set);
    if (p == nullptr) return;
    TgkFilterOptions options = gkGetFilterOptions(dataSet);
    if (enabled)
        options.Include(ofoEnabled);
    else
        options.Exclude(ofoEnabled);
    p->Set(*dataSet, classes::TPropValue(classes::TSetBits{options.Bits()}));
}

// Takes a waiting Escape press, if any, and turns the filter off. It returns false without
// touching the filter when no Escape is waiting.
bool gkCheckFilterEscape(db::TDataSet* dataSet)
{
    if (!ui::TakeWaitingKeyPress(ui::VK_ESCAPE)) return false;
    gkSetFilterEnabled(dataSet, false);
    return true;
}

// Non-windowed controls and controls without a published DataSource both give false.
bool gkSetDataSource(ui::TControl* control, db::TDataSource* source)
{
    if (dynamic_cast<ui::TWinControl*>(control) == nullptr) return false;
    const classes::TPropInfo* p = FindProp(control, "DataSource", classes::TPropKind::Component);
    if (p == nullptr) return false;
    p->Set(*control, classes::TPropValue(static_cast<classes::TPersistent*>(source)));
    return true;
}

bool gkSetDataField(ui::TControl* control, const std::string& fieldName)
{
    if (dynamic_cast<ui::TWinControl*>(control) == nullptr) return false;
    const classes::TPropInfo* p = FindProp(control, "DataField", classes::TPropKind::String);
    if (p == nullptr) return false;
    p->Set(*control, classes::TPropValue(fieldName));
    return true;
}

std::string gkGetDataField(ui::TControl* control)
{
    if (dynamic_cast<ui::TWinControl*>(control) == nullptr) return {};
    const classes::TPropInfo* p = FindProp(control, "DataField", classes::TPropKind::String);
    return p != nullptr ? std::get<std::string>(p->Get(*control)) : std::string();
}

// When no data set is given, the one behind the control's DataSource is used. The masks come from
// the data set only when the control allows it and the data set publishes PictureMasks; otherwise
// they come from the control.
classes::TPersistent* gkGetPictureMaskSource(classes::TPersistent* control, db::TDataSet* dataSet)
{
    if (dataSet == nullptr)
        if (db::TDataSource* source = gkGetDataSource(control)) dataSet = source->DataSet();
    if (!gkGetPictureMaskFromDataSet(control)) return control;
    if (dataSet != nullptr && gkGetPictureMasks(dataSet) != nullptr) return dataSet;
    return control;
}

// ---- Column lists and control types --------------------------------------------------------------

bool gkFindSelected(const rtl::TStrings* list, std::string_view fieldName, int& index)
{
    if (list == nullptr) return false;
    const std::string wanted = rtl::AnsiUpperCase(fieldName);
    for (int i = 0; i < list->Count(); ++i) {
        const std::string entry = list->Strings(i);
        const std::string name = entry.substr(0, entry.find('\t'));
        if (rtl::AnsiUpperCase(name) == wanted) {
            index = i;
            return true;
        }
    }
    return false;
}

// Entries are "field;type;parameters", and the field name must match exactly, case included. The
// loop does not stop at a match, so the last matching entry wins. For example, "Amount;Combo;A,B"
// gives "Combo" and "A,B"; "Amount;Combo" gives empty parameters; "Amount" alone is skipped.
void gkGetControlTypeFromList(const rtl::TStrings* list, std::string_view fieldName, std::string& controlType,
                              std::string& parameters)
{
    controlType.clear();
    parameters.clear();
    if (list == nullptr) return;
    for (int i = 0; i < list->Count(); ++i) {
        const std::string entry = list->Strings(i);
        const std::size_t first = entry.find(';');
        if (entry.substr(0, first) != fieldName || first == std::string::npos) continue;
        const std::size_t second = entry.find(';', first + 1);
        controlType = entry.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        parameters.clear();
        if (second != std::string::npos) {
            std::string rest = entry.substr(second + 1);
            // Parameters longer than 255 bytes are cut at the start of the character containing
            // byte 255, so no multi-byte character is split.
            if (rest.size() > 255) rest.resize(rtl::Utf8CharStartAt(rest, 255));
            parameters = std::move(rest);
        }
    }
}

void gkGetControlType(classes::TPersistent* dataSet, std::string_view fieldName, std::string& controlType,
                      std::string& parameters)
{
    gkGetControlTypeFromList(gkGetControlTypeList(dataSet), fieldName, controlType, parameters);
}

bool gkDataSetHasField(const db::TDataSet* dataSet, std::string_view name)
{
    if (dataSet == nullptr) return false;
    const std::string wanted = rtl::AnsiUpperCase(name);
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (rtl::AnsiUpperCase(dataSet->Fields()[i]->FieldName()) == wanted) return true;
    return false;
}

// Writes the "name\twidth\tlabel" layout that gkApplySelectedToFields and gkFindSelected read, and
// lists visible fields only.
void gkFieldsToSelected(db::TDataSet& dataSet, rtl::TStrings& list)
{
    list.Clear();
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const db::TField* f = dataSet.Fields()[i];
        if (!f->Visible()) continue;
        list.Add(f->FieldName() + "\t" + std::to_string(f->DisplayWidth()) + "\t" + f->DisplayLabel());
    }
}

void gkApplySelectedToFields(db::TDataSet& dataSet, const rtl::TStrings& selected)
{
    // Every entry is read before any field changes: a bad entry part-way would otherwise leave
    // fields hidden.
    struct TEntry {
        db::TField* field;
        int width;
        std::string label;
    };
    std::vector<TEntry> entries;
    for (int i = 0; i < selected.Count(); ++i) {
        // Both a bad width (StrToInt) and a short entry raise here, before any field has changed.
        const std::vector<std::string> parts = Parts(selected.Strings(i), '\t');
        db::TField* field = nullptr;
        const std::string wanted = rtl::AnsiUpperCase(parts[0]);
        for (int f = 0; f < dataSet.FieldCount() && field == nullptr; ++f)
            if (rtl::AnsiUpperCase(dataSet.Fields()[f]->FieldName()) == wanted) field = dataSet.Fields()[f];
        // An unknown name still takes a slot, so later entries keep their list positions as field
        // order. For example, with "X" unknown in slot 0, the field in slot 1 gets index 1.
        if (field == nullptr) {
            entries.push_back({nullptr, 0, {}});
            continue;
        }
        if (parts.size() < 3) throw rtl::EListError("List index out of bounds (" + std::to_string(parts.size()) + ")");
        entries.push_back({field, rtl::StrToInt(parts[1]), parts[2]});
    }
    // Controls are re-enabled on every way out, even when a setter raises part-way.
    dataSet.DisableControls();
    const rtl::TScopeExit enable([&dataSet] { dataSet.EnableControls(); });
    // Hides every field, then shows only the listed ones, in list order. SetIndex is clamped to
    // the last position.
    for (int i = 0; i < dataSet.FieldCount(); ++i) dataSet.Fields()[i]->SetVisible(false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TEntry& e = entries[i];
        if (e.field == nullptr) continue;
        e.field->SetDisplayWidth(e.width);
        e.field->SetDisplayLabel(e.label);
        e.field->SetIndex(std::min(static_cast<int>(i), dataSet.FieldCount() - 1));
        e.field->SetVisible(true);
    }
}

// An entry is stale when the text before its first ';' names no field of the data set. The loops
// walk backwards so a deletion never shifts an entry not yet visited.
void gkRemoveStaleControlInfo(const db::TDataSet& dataSet, rtl::TStrings* lookupFields, rtl::TStrings* lookupLinks,
                              rtl::TStrings* controlType)
{
    const auto stale = [&dataSet](const std::string& entry) {
        return dataSet.FindField(entry.substr(0, entry.find(';'))) == nullptr;
    };
    if (lookupFields != nullptr)
        for (int i = lookupFields->Count() - 1; i >= 0; --i)
            if (stale(lookupFields->Strings(i))) {
                lookupFields->Delete(i);
                // LookupLinks is kept parallel to LookupFields by deleting the same position from
                // both.
                if (lookupLinks != nullptr && i < lookupLinks->Count()) lookupLinks->Delete(i);
            }
    if (controlType != nullptr)
        for (int i = controlType->Count() - 1; i >= 0; --i)
            if (stale(controlType->Strings(i))) controlType->Delete(i);
}

namespace {
int FindMaskEntry(const rtl::TStrings& list, std::string_view fieldName)
{
    const std::string wanted = rtl::AnsiLowerCase(fieldName);
    for (int i = 0; i < list.Count(); ++i) {
        const std::string entry = list.Strings(i);
        if (rtl::AnsiLowerCase(entry.substr(0, entry.find('\t'))) == wanted) return i;
    }
    return -1;
}
}  // namespace

// Defaults when there is no list or no entry: both flags true and an empty mask. Entries are
// "field\tmask\tT\tF", and any flag text other than "T" reads as false.
void gkGetPictureMaskEntry(classes::TPersistent* source, std::string_view fieldName, bool& autoFill, bool& second,
                           std::string& mask)
{
    autoFill = true;
    second = true;
    mask.clear();
    const rtl::TStrings* list = gkGetPictureMasks(source);
    if (list == nullptr) return;
    const int at = FindMaskEntry(*list, fieldName);
    if (at < 0) return;
    const std::vector<std::string> parts = Parts(list->Strings(at), '\t');
    if (parts.size() > 1) mask = parts[1];
    if (parts.size() > 2) autoFill = parts[2] == "T";
    if (parts.size() > 3) second = parts[3] == "T";
}

// An empty mask removes the field's entry. With `keepFlags` and an existing entry, the stored
// flags replace the ones passed in. The field name is compared without case but written as given.
void gkSetPictureMaskEntry(classes::TPersistent* source, std::string_view fieldName, const std::string& mask,
                           bool keepFlags, bool autoFill, bool second)
{
    rtl::TStrings* list = gkGetPictureMasks(source);
    if (list == nullptr) return;
    const int at = FindMaskEntry(*list, fieldName);
    if (mask.empty()) {
        if (at >= 0) list->Delete(at);
        return;
    }
    if (keepFlags && at >= 0) {
        std::string oldMask;
        gkGetPictureMaskEntry(source, fieldName, autoFill, second, oldMask);
    }
    const std::string entry =
        std::string(fieldName) + "\t" + mask + "\t" + gkBoolToTF(autoFill) + "\t" + gkBoolToTF(second);
    // An existing entry is replaced in place, keeping its position; a new one is appended.
    if (at >= 0)
        list->Put(at, entry);
    else
        list->Add(entry);
}

// Only blob fields qualify. A ControlType entry starting with "<field>;RichEdit" decides at once,
// and the prefix test is case-sensitive. Otherwise, with `checkData` and an active data set, the
// value's first five characters, padded with blanks, are compared with the rich-text header.
bool gkIsRichTextField(db::TField* field, bool checkData)
{
    if (dynamic_cast<db::TBlobField*>(field) == nullptr) return false;
    if (const rtl::TStrings* types = gkGetControlTypeList(field->DataSet())) {
        const std::string prefix = field->FieldName() + ";RichEdit";
        for (int i = 0; i < types->Count(); ++i)
            if (types->Strings(i).rfind(prefix, 0) == 0) return true;
    }
    if (!checkData || field->DataSet() == nullptr || !field->DataSet()->Active()) return false;
    std::string head = field->AsString().substr(0, 5);
    head.resize(5, ' ');
    return head == "{\\rtf";
}

std::string gkStringsToText(const rtl::TStrings& list, bool blankSeparated)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) text += blankSeparated ? " " : "\r\n";
        text += list.Strings(i);
    }
    return text;
}

// Falls back to the whole screen when there is no window system to ask.
ui::TRect gkGetWorkArea()
{
    if (ui::IWindowSystem* ws = ui::WindowSystem()) return ws->WorkArea();
    return {0, 0, ui::Screen().Width(), ui::Screen().Height()};
}

// The key and the chosen shift key are set down while the two messages are posted, then returned
// to their earlier states. Only Shift, Control and Alt become shift bits; any other shift key adds
// none.
void gkPostKeyWithShift(ui::TControl& control, ui::TKey key, ui::TKey shiftKey)
{
    const bool keyWasDown = ui::IsKeyDown(key), shiftWasDown = ui::IsKeyDown(shiftKey);
    ui::SetKeyState(key, true);
    ui::SetKeyState(shiftKey, true);
    ui::TShiftState shift;
    if (shiftKey == ui::VK_SHIFT) shift.Include(ui::ssShift);
    if (shiftKey == ui::VK_CONTROL) shift.Include(ui::ssCtrl);
    if (shiftKey == ui::VK_MENU) shift.Include(ui::ssAlt);
    const auto bits = static_cast<std::intptr_t>(shift.Bits());
    control.PostMessage(ui::WM_KEYDOWN, key, bits);
    control.PostMessage(ui::WM_KEYUP, key, bits);
    ui::SetKeyState(key, keyWasDown);
    ui::SetKeyState(shiftKey, shiftWasDown);
}

std::string gkBoolToTF(bool value) { return value ? "T" : "F"; }

// Cuts at the first dot, not the last. For example, "a.b.txt" gives "a".
std::string gkStripExtension(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// An unknown field returns false here without a warning. gkFindMatchInField succeeds at once when
// the current record already holds the value.
bool gkLocateIfChanged(db::TDataSet& dataSet, const std::string& fieldName, const std::string& value,
                       bool caseSensitive, bool partial)
{
    const db::TField* field = dataSet.FindField(fieldName);
    if (field == nullptr) return false;
    return gkFindMatchInField(dataSet, value, fieldName, caseSensitive, partial ? mtPartialMatchStart : mtExactMatch);
}

int gkCompareBookmarks(const db::TDataSet& dataSet, const std::vector<std::uint8_t>& a,
                       const std::vector<std::uint8_t>& b)
{
    return dataSet.CompareBookmarks(a, b);
}

// Reads the part numbered `selector` from the first entry whose first part equals `fieldName`. A
// missing part gives "F" for part 3 and empty text for any other. `value` is left as it was when
// no entry matches.
void GetColumnEntryPart(const rtl::TStrings& list, std::string_view fieldName, int selector, std::string& value)
{
    for (int i = 0; i < list.Count(); ++i) {
        const std::vector<std::string> parts = Parts(list.Strings(i), '\t');
        if (!gkEqualText(parts[0], fieldName)) continue;
        if (selector >= 0 && static_cast<std::size_t>(selector) < parts.size())
            value = parts[static_cast<std::size_t>(selector)];
        else
            value = selector == 3 ? "F" : "";
        return;
    }
}

// An index of -1 means look the entry up by name. Only parts 1 to 4 can be written, never the
// name. The entry is padded to five parts, part 3 defaults to "F", and the fifth part is written
// back only when it is not empty. For example, "Name\t10" with selector 2 and "Label" becomes
// "Name\t10\tLabel\tF".
void SetColumnEntryPart(rtl::TStrings& list, std::string_view fieldName, const std::string& value, int index,
                        int selector)
{
    if (index == -1) {
        for (int i = 0; i < list.Count() && index == -1; ++i) {
            const std::string entry = list.Strings(i);
            if (gkEqualText(entry.substr(0, entry.find('\t')), fieldName)) index = i;
        }
        if (index == -1) return;
    }
    if (index < 0 || index >= list.Count() || selector < 1 || selector > 4) return;
    std::vector<std::string> parts = Parts(list.Strings(index), '\t');
    parts.resize(std::max<std::size_t>(parts.size(), 5));
    if (parts[3].empty()) parts[3] = "F";
    parts[static_cast<std::size_t>(selector)] = value;
    std::string entry = parts[0] + "\t" + parts[1] + "\t" + parts[2] + "\t" + parts[3];
    if (!parts[4].empty()) entry += "\t" + parts[4];
    list.Put(index, entry);
}

// ---- Drawing ---------------------------------------------------------------------------------------

unsigned gkAlignmentFlags(classes::TAlignment alignment)
{
    // Any alignment other than right or centre draws left-aligned.
    const unsigned base = ui::DT_NOPREFIX | ui::DT_EXPANDTABS;
    switch (alignment) {
    case classes::taRightJustify: return base | ui::DT_RIGHT;
    case classes::taCenter: return base | ui::DT_CENTER;
    default: return base | ui::DT_LEFT;
    }
}

// Measures one blank line at the rect's width (at least 1) and adds 5 pixels. A rect no taller
// than that holds only one line. For example, a 13-pixel line gives 18, so an 18-high rect counts
// as single-line.
bool gkIsSingleLineRect(ui::TCanvas& canvas, const ui::TRect& rect, unsigned flags)
{
    ui::TRect measure{0, 0, std::max(rect.Right - rect.Left, 1), 0};
    canvas.DrawText(" ", measure, flags | ui::DT_CALCRECT);
    const int line = measure.Bottom - measure.Top + 3 + 2;
    return rect.Bottom - rect.Top <= line;
}

void gkDrawControlText(ui::TCanvas& canvas, const ui::TRect& rect, int dx, int options,
                       classes::TAlignment alignment, std::string_view text, int dy, bool rightToLeft)
{
    // In right-to-left mode, left and right alignment swap before the layout below.
    if (rightToLeft) {
        if (alignment == classes::taLeftJustify)
            alignment = classes::taRightJustify;
        else if (alignment == classes::taRightJustify)
            alignment = classes::taLeftJustify;
    }
    const int width = rect.Right - rect.Left;
    const int height = rect.Bottom - rect.Top;
    ui::TRect r;
    // The text box is first built relative to the cell, then moved by the cell's origin.
    // Right-aligned text keeps 2 pixels from the right edge. Centred text starts at 0 when dx is
    // below 3, else at 2. Every box stops 1 pixel above the bottom.
    switch (alignment) {
    case classes::taRightJustify: r = {dx, dy, width - 2, height - 1}; break;
    case classes::taCenter: r = {dx < 3 ? 0 : 2, dy, width, height - 1}; break;
    default: r = {dx, dy, width, height - 1}; break;
    }
    r = {r.Left + rect.Left, r.Top + rect.Top, r.Right + rect.Left, r.Bottom + rect.Top};
    canvas.Brush()->SetStyle(ui::bsSolid);
    if (!(options & gkdtKeepBackground)) canvas.FillRect(rect);
    canvas.Brush()->SetStyle(ui::bsClear);  // the text leaves the background as it is
    unsigned flags = gkAlignmentFlags(alignment);
    if (options & gkdtAllowPrefix) flags &= ~ui::DT_NOPREFIX;
    if (rightToLeft) {
        // The text is measured and placed from the other edge.
        ui::TRect m = r;
        canvas.DrawText(text, m, flags | ui::DT_CALCRECT);
        const int w = m.Right - m.Left;
        if (alignment == classes::taRightJustify) {
            r.Left = rect.Right - w - dx;
            r.Right = rect.Right;
        } else if (alignment == classes::taLeftJustify) {
            r.Left = rect.Left + 2;
            r.Right = std::min(r.Left + w, rect.Right - 2);
        }
    }
    if (options & gkdtWordWrap) flags |= ui::DT_WORDBREAK;
    // Word wrapping is dropped when an end ellipsis is asked for, or when the box holds only one
    // line.
    if ((options & gkdtEndEllipsis) || ((flags & ui::DT_WORDBREAK) && gkIsSingleLineRect(canvas, r, flags)))
        flags &= ~ui::DT_WORDBREAK;
    if (options & gkdtSingleLineVCenter) flags |= ui::DT_SINGLELINE | ui::DT_VCENTER;
    if (options & gkdtEndEllipsis) flags |= ui::DT_END_ELLIPSIS;
    if (!rightToLeft && alignment != classes::taLeftJustify) {
        // A right-aligned or centred text wider than its room would lose its first characters
        // (a number its leading digits): it starts at the left edge and is cut at its end.
        ui::TRect m = r;
        canvas.DrawText(text, m, flags | ui::DT_CALCRECT);
        if (m.Right - m.Left > r.Right - r.Left) flags = (flags & ~(ui::DT_RIGHT | ui::DT_CENTER)) | ui::DT_LEFT;
    }
    canvas.DrawText(text, r, flags);
    canvas.Brush()->SetStyle(ui::bsSolid);
}

// Draws three black squares with side max(1, (width + 1) / 8) and centres 2 * side apart. They sit
// 1 pixel up and left when the button is not down. For example, a 16-wide button gives side 2 and
// step 4. The raised edge turns flat while the button is down, except in a paint copy.
void gkDrawEllipsisButton(ui::TCanvas& canvas, const ui::TRect& rect, bool down, bool paintCopy, bool transparent,
                          bool noEdge)
{
    if (!noEdge) {
        ui::TRect r = rect;
        unsigned flags = ui::BF_RECT;
        if (!transparent) flags |= ui::BF_MIDDLE;
        if (down && !paintCopy) flags |= ui::BF_FLAT;
        ui::DrawEdge(canvas, r, ui::EDGE_RAISED, flags);
    }
    const int side = std::max(1, (rect.Right - rect.Left + 1) / 8);
    const int shift = down ? 0 : 1;
    const int cx = (rect.Left + rect.Right) / 2 - shift;
    const int cy = (rect.Top + rect.Bottom) / 2 - shift;
    const int step = 2 * side;
    for (int i = -1; i <= 1; ++i) {
        const int x = cx + i * step - side / 2;
        canvas.PatBlt({x, cy - side / 2, x + side, cy - side / 2 + side}, ui::cmBlackness);
    }
}

// The pushed look needs the button enabled, pressed and not a paint copy. A disabled button always
// draws inactive.
void gkDrawDropDownButton(ui::TCanvas& canvas, const ui::TRect& rect, bool pressed, bool paintCopy, bool enabled)
{
    unsigned state = ui::DFCS_SCROLLCOMBOBOX;
    if (!enabled) state |= ui::DFCS_INACTIVE;
    if (enabled && pressed && !paintCopy) state |= ui::DFCS_FLAT | ui::DFCS_PUSHED;
    ui::DrawFrameControl(canvas, rect, ui::DFC_SCROLL, state);
}

// Brush style and pen colour are restored before the focus rectangle is drawn. The font colour
// stays at clHighlight for anything drawn after.
void gkDrawFocusFrame(ui::TCanvas& canvas, const ui::TRect& rect, bool rightToLeft)
{
    ui::TRect r = rect;
    if (rightToLeft) std::swap(r.Left, r.Right);
    const ui::TBrushStyle style = canvas.Brush()->Style();
    const rtl::TColor pen = canvas.Pen()->Color();
    canvas.Brush()->SetStyle(ui::bsClear);
    canvas.Pen()->SetColor(rtl::clHighlight);
    canvas.Rectangle(r);
    canvas.Font()->SetColor(rtl::clHighlight);
    canvas.Brush()->SetStyle(style);
    canvas.Pen()->SetColor(pen);
    canvas.DrawFocusRect(r);
}

bool gkIsCompatibleDataSet(const db::TDataSet* dataSet) { return dataSet != nullptr; }

// An empty picture matches any text.
bool gkMatchesPicture(const std::string& text, const std::string& picture)
{
    if (picture.empty()) return true;
    TgkPictureValidator validator(picture, false);
    return validator.IsValid(text);
}

// Each field's mask is read from the data set's own PictureMasks. The first field whose text fails
// its mask gets focus, unless it is read-only. The callback is then called, and an EDatabaseError
// naming the field is raised, so no later field is checked.
void gkValidatePictureMasks(db::TDataSet& dataSet, const TgkValidateCallback& callback)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        db::TField* field = dataSet.Fields()[i];
        bool autoFill = true, second = true;
        std::string mask;
        gkGetPictureMaskEntry(&dataSet, field->FieldName(), autoFill, second, mask);
        if (mask.empty() || gkMatchesPicture(field->AsString(), mask)) continue;
        if (!field->ReadOnly()) field->FocusControl();
        if (callback) callback(dataSet, *field);
        throw db::EDatabaseError(gkIntlDefault().UserMessages.PictureValidateError + field->DisplayName());
    }
}

bool gkIsPaintCopyInDBGrid(const ui::TControl* control)
{
    return control != nullptr && gkIsClass(control->Parent(), "TgkCustomDBGrid") && gkIsPaintCopy(control->ControlState());
}

// Forms are not designed inside the program, so there is no designer to tell.
void gkNotifyDesigner(classes::TComponent*) {}

// Child windows never paint over their parent here: nothing to clear.
void gkClearClipChildren(ui::TControl*) {}

std::string gkStringsToPChar(const rtl::TStrings& list, bool blankSeparated) { return gkStringsToText(list, blankSeparated); }

// Returns empty text for an invalid link name, an unreadable link, or a connection string that
// cannot be parsed. It also does so for any driver other than SQLite and for a database path that
// is not absolute. For example, Database "/data/shop.db" gives "/data".
std::string gkGetAliasPath(const std::string& alias)
{
    if (!db::IsValidLinkName(alias)) return {};
    std::string init;
    if (db::LoadStringFromStorage(db::DataLinkFileName(alias), init) != db::S_OK) return {};
    db::TConnectionParams params;
    try {
        params = db::ParseOdbcString(db::OleDbToOdbc(init));
    } catch (const std::exception&) {
        // A link through another provider names no folder of ours.
        rtl::LogCurrentException("gkGetAliasPath: reading the data link " + alias);
        return {};
    }
    const std::string driver = rtl::UpperCase(db::FindParam(params, "DRIVER").value_or(""));
    const std::string database = db::FindParam(params, "Database").value_or("");
    // The embedded database keeps a database in one file; a relative path would depend on the
    // working folder of whoever opens it.
    if (driver.find("SQLITE") == std::string::npos || database.empty() || database.front() != '/') return {};
    return rtl::ExcludeTrailingPathDelimiter(rtl::ExtractFilePath(database));
}

// An empty answer name needs no table. A plain name is created in the QBE private folder;
// ":alias:table" uses the alias's folder instead. For example, ":Shop:answer" with the alias
// folder "/data" gives "/data/answer". Each failure shows an error dialog and returns false.
bool gkPrepareQBEAnswer(db::TQbeCursor& cursor, const std::string& answerTable)
{
    if (answerTable.empty()) return true;
    std::string folder = db::QbePrivateDir();
    std::string table = answerTable;
    // ":alias:table"
    if (const std::size_t end = answerTable.find(':', 1); answerTable.front() == ':' && end != std::string::npos) {
        folder = gkGetAliasPath(answerTable.substr(1, end - 1));
        if (folder.empty()) {
            ui::MessageDlg("Invalid Alias in QBE", ui::mtError, {ui::mbOK});
            return false;
        }
        table = answerTable.substr(end + 1);
    }
    // A table name is a plain file name, as a link name is: nothing it holds leads out of
    // the folder.
    if (!db::IsValidLinkName(table) ||
        cursor.MakeAnswerTable(rtl::IncludeTrailingPathDelimiter(folder) + table, "PARADOX") != db::kQbeOk) {
        ui::MessageDlg("Unable to create answer table (" + answerTable + ")", ui::mtError, {ui::mbOK});
        return false;
    }
    return true;
}

// Unlike Parts, a trailing tab keeps an empty last part. For example, "a\t" gives {"a", ""}.
std::vector<std::string> gkSplitTabs(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('\t', start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace gkshared

/*
 * Runs the TgkQBE data set's query-by-example text through the installed engine and shows the
 * answer. MakeAnswer fills in the tilde variables (gkPrepareQBEText) and runs the text through
 * RunQBE. RunQBE repeats RunStatement after lock conflicts for as long as the user picks Retry,
 * and RunStatement reports each failure to OnError. The answer's rows become the data set's
 * recordset. A held recordset is the shared state: while it is held, MakeAnswer does not run the
 * text again, and InputsChanged drops it while the data set is closed. gkRunQBEStatement makes one
 * engine round trip and frees its statement every time.
 */
#include "gkshared/gkQBE.h"

#include <cctype>
#include <vector>

#include "gkshared/GridRoutines.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace gkshared {

const char* const gkQBELocalFilterWarning = "Local Filtering is not supported on this QBE.";

namespace {

bool IsNameChar(char c)
{
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '#';
}

// Upper-cased without moving a byte, so that positions in it are positions in `text`.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    // Because the length is kept, an index found in `folded` is the same index in `line`.
    rtl::AnsiUpperCaseSameLength(folded);
    return folded;
}

std::string PrepareLine(const std::string& line, const std::vector<std::string>& names, const rtl::TStrings& values)
{
    const std::string folded = Folded(line);
    std::string out;
    out.reserve(line.size());
    std::size_t at = 0;
    // `at` marks the first byte of `line` not yet consumed. Each pass copies the text up to the
    // tilde and then consumes the tilde and any name after it.
    for (std::size_t tilde = line.find('~'); tilde != std::string::npos; tilde = line.find('~', at)) {
        out.append(line, at, tilde - at);
        at = tilde + 1;
        int found = -1;
        // Searching from the last name means later names win. With names "A" and "AB", "~AB1"
        // matches "AB" and leaves "1"; with "AB" and "A", it matches "A" and leaves "B1".
        for (int i = static_cast<int>(names.size()) - 1; i >= 0 && found < 0; --i) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            if (!name.empty() && folded.compare(at, name.size(), name) == 0) found = i;
        }
        if (found >= 0) {
            // A name with no value at its index is still consumed but adds nothing.
            if (found < values.Count()) out += values.Get(found);
            at += names[static_cast<std::size_t>(found)].size();
        } else {
            while (at < line.size() && IsNameChar(line[at])) ++at;
            out += ' ';
        }
    }
    // Output goes to `out` and scanning continues in `line`, so values written into `out` are
    // never searched for tildes.
    out.append(line, at);
    return out;
}

// The question the session asks on a lock conflict: True to run the statement again.
bool AskLockRetry(int code)
{
    // Only Retry gives True; Cancel, or closing the dialog, gives False.
    return ui::MessageDlg(db::QbeEngine().ErrorText(code), ui::mtWarning, {ui::mbRetry, ui::mbCancel}) == ui::mrRetry;
}

}  // namespace

std::string gkPrepareQBEText(const rtl::TStrings& qbe, const rtl::TStrings& names, const rtl::TStrings& values)
{
    std::vector<std::string> folded;
    folded.reserve(static_cast<std::size_t>(names.Count()));
    // The names are folded once here, so each comparison against a folded line ignores letter
    // case.
    for (int i = 0; i < names.Count(); ++i) folded.push_back(Folded(names.Get(i)));
    rtl::TStringList lines;
    for (int i = 0; i < qbe.Count(); ++i) {
        const std::string line = qbe.Get(i);
        lines.Add(line.find('~') == std::string::npos ? line : PrepareLine(line, folded, values));
    }
    return gkStringsToPChar(lines, false);
}

// Declares the published properties and their defaults; PublishOnly limits the published list to
// the base's set plus these names.
GW_IMPLEMENT_CLASS(TgkQBE, db::TCustomADODataSet)
{
    p.Strings("ControlType", &TgkQBE::ControlType);
    p.Strings("LookupFields", &TgkQBE::LookupFields);
    p.Strings("LookupLinks", &TgkQBE::LookupLinks);
    p.Strings("QBE", &TgkQBE::QBE);
    p.String("AnswerTable", &TgkQBE::AnswerTable, &TgkQBE::SetAnswerTable);
    p.Boolean("AuxiliaryTables", &TgkQBE::AuxiliaryTables, &TgkQBE::SetAuxiliaryTables, true);
    p.Boolean("BlankAsZero", &TgkQBE::BlankAsZero, &TgkQBE::SetBlankAsZero, true);
    p.Strings("PictureMasks", &TgkQBE::PictureMasks);
    p.Component<db::TDataSetUpdateObject>("UpdateObject", &TgkQBE::UpdateObject, &TgkQBE::SetUpdateObject);
    p.Event("OnFilter", &TgkQBE::onFilter_);
    p.Event("OnFilterEscape", &TgkQBE::OnFilterEscape);
    p.Set("OnFilterOptions", gkFilterOptionInfo(), &TgkQBE::OnFilterOptions, &TgkQBE::SetOnFilterOptions,
          TgkFilterOptions{ofoEnabled, ofoShowHourGlass});
    p.Event("OnInvalidValue", &TgkQBE::OnInvalidValue);
    p.Event("OnError", &TgkQBE::OnError);
    p.PublishOnly({GK_ADO_DATA_SET_PUBLISHED,
                   // the library's
                   "ControlType", "LookupFields", "LookupLinks", "QBE", "AnswerTable", "AuxiliaryTables",
                   "BlankAsZero", "PictureMasks", "UpdateObject", "OnFilter", "OnFilterEscape", "OnFilterOptions",
                   "OnInvalidValue", "OnError"});
}

TgkQBE::TgkQBE(classes::TComponent* owner) : TgkDataSetExtras(owner)
{
    // A changed text on an open data set is run again by reopening; on a closed one the held
    // answer is only dropped.
    qbe_->OnChange = [this](rtl::TStringList&) {
        if (!Active()) {
            InputsChanged();
            return;
        }
        Close();
        Open();
    };
    // Tilde lists changed while the data set is open leave its answer as it is, until the next
    // open.
    tildeNames_->OnChange = [this](rtl::TStringList&) { InputsChanged(); };
    tildeValues_->OnChange = [this](rtl::TStringList&) { InputsChanged(); };
}

TgkQBE::~TgkQBE()
{
    CloseOnDestroy();
    // Clearing the update object removes the free notification, so it no longer points back at
    // this data set.
    SetUpdateObject(nullptr);
}

void TgkQBE::SetAnswerTable(const std::string& name)
{
    answerTable_ = name;
    InputsChanged();
}

void TgkQBE::SetAuxiliaryTables(bool on)
{
    auxiliaryTables_ = on;
    InputsChanged();
}

void TgkQBE::SetBlankAsZero(bool on)
{
    blankAsZero_ = on;
    InputsChanged();
}

void TgkQBE::SetUpdateObject(db::TDataSetUpdateObject* object)
{
    if (object == updateObject_) return;
    if (updateObject_ != nullptr) RemoveFreeNotification(updateObject_);
    updateObject_ = object;
    if (object != nullptr) FreeNotification(object);
}

void TgkQBE::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkDataSetExtras::Notification(component, operation);
    // Forgets an update object that is being freed, so the pointer never outlives it.
    if (operation == classes::opRemove && component == updateObject_) updateObject_ = nullptr;
}

void TgkQBE::InputsChanged()
{
    // An open data set shows the answer it has until it opens again.
    if (Active() || IsCursorOpen()) return;
    // Dropping the recordset makes MakeAnswer run the text again, and unmarking the field
    // definitions makes them be read again.
    SetRecordset(nullptr);
    FieldDefs().SetUpdated(false);
}

void TgkQBE::InternalOpen()
{
    // The answer must be in place before the base open reads its rows.
    MakeAnswer();
    TgkDataSetExtras::InternalOpen();
}

void TgkQBE::InternalInitFieldDefs()
{
    // While closed the answer is made to learn its fields, and kept for the open that follows:
    // a text that changes data must not run twice.
    if (!IsCursorOpen()) MakeAnswer();
    TgkDataSetExtras::InternalInitFieldDefs();
}

void TgkQBE::MakeAnswer()
{
    // A held answer from reading field definitions is reused as it is; an empty text leaves the
    // base to open without one.
    if (Rows() != nullptr || qbe_->Count() == 0 || qbe_->Get(0).empty()) return;
    noAnswer_ = false;
    std::unique_ptr<db::TQbeCursor> answer = RunQBE(gkPrepareQBEText(*qbe_, *tildeNames_, *tildeValues_));
    if (!answer) {
        // Abort raises a silent exception, so the open ends with the data set closed and
        // NoAnswer() reporting why.
        noAnswer_ = true;
        rtl::Abort();
    }
    gkPrepareQBEAnswer(*answer, answerTable_);
    std::unique_ptr<db::TRecordset> rows = answer->TakeRows();
    // An answer that hands out no rows raises a database error naming this data set.
    if (!rows) db::DatabaseError("The query-by-example engine handed out an answer without rows", this);
    SetRecordset(std::move(rows));
}

std::unique_ptr<db::TQbeCursor> TgkQBE::RunQBE(const std::string& text)
{
    // Each Retry runs a new statement from the start.
    for (;;) {
        std::unique_ptr<db::TQbeCursor> answer;
        const int code = RunStatement(text, answer);
        if (code == db::kQbeOk) return answer;
        // Any failure other than a lock conflict raises here, so only lock conflicts reach the
        // question.
        if (!db::IsQbeLockConflict(code)) db::QbeCheck(code);
        if (!AskLockRetry(code)) return nullptr;
    }
}

int gkRunQBEStatement(db::TADOConnection* database, const std::string& text, bool auxiliaryTables, bool blankAsZero,
                      std::unique_ptr<db::TQbeCursor>& answer)
{
    std::unique_ptr<db::TQbeStatement> statement;
    db::QbeCheck(db::QbeEngine().AllocStatement(database, statement));
    if (!statement) db::DatabaseError("The query-by-example engine made no statement");
    db::QbeCheck(statement->SetProperty(db::qspAuxiliaryTables, auxiliaryTables));
    // Blanks-as-zero is only ever switched on; with BlankAsZero off the property is never set.
    if (blankAsZero) db::QbeCheck(statement->SetProperty(db::qspBlankAsZero, true));
    // A failed prepare skips execution, but the statement is still freed below.
    int code = statement->Prepare(text);
    if (code == db::kQbeOk) {
        ui::Screen().SetCursor(ui::crHourGlass);
        // The scope guard restores the default cursor even when Execute raises.
        const rtl::TScopeExit restore([] { ui::Screen().SetCursor(ui::crDefault); });
        code = statement->Execute(answer);
    }
    db::QbeCheck(statement->Free());
    // After a failed prepare or execution, the caller never sees a partial answer.
    if (code != db::kQbeOk) answer.reset();
    return code;
}

int TgkQBE::RunStatement(const std::string& text, std::unique_ptr<db::TQbeCursor>& answer)
{
    const int code = gkRunQBEStatement(Connection(), text, auxiliaryTables_, blankAsZero_, answer);
    // OnError hears the code first; RunQBE then decides whether to raise, ask or give up.
    if (code != db::kQbeOk) OnError(this, code);
    return code;
}

}  // namespace gkshared

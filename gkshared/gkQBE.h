#pragma once
// The library's query-by-example data set: it runs the query-by-example text in QBE through
// the installed engine (platform/db/QbeEngine.h) on its Connection and shows the answer, with
// the per-field lists, the OnFilter event and the lookup fields of the library's other data
// sets (gkDataSets.h).
//
// Published after its base's properties, in this order: ControlType, LookupFields,
// LookupLinks, QBE (the text's lines), AnswerTable (empty), AuxiliaryTables (True),
// BlankAsZero (True), PictureMasks, UpdateObject, OnFilter, OnFilterEscape, OnFilterOptions
// ([ofoEnabled, ofoShowHourGlass]), OnInvalidValue, OnError. There is no ValidateWithMask:
// nothing is checked against picture masks before a post.
//
// Opening:
// 1. An answer already made while the data set was closed (reading its field definitions)
//    is the one shown. A QBE whose first line is empty (or that has none) opens as the
//    base data set does, which has no statement of its own and says so.
// 2. The text given to the engine is gkPrepareQBEText of QBE and the tilde variables.
// 3. A statement is made on Connection; its auxiliary-tables property is set as
//    AuxiliaryTables says, and blanks-as-zero switched on when BlankAsZero is set (a new
//    statement has it off); it is prepared, executed under the hourglass (the default cursor
//    afterwards) and freed. A failed allocation, property or free raises db::EDBEngineError at
//    once; a failed prepare or execution first gives its code to OnError.
// 4. A lock conflict (db::IsQbeLockConflict) asks, as a warning with the engine's text and
//    the buttons Retry and Cancel, whether to run the statement again; Cancel gives no
//    answer.
// 5. Any other failure raises db::EDBEngineError. An answer is made the AnswerTable table
//    (gkPrepareQBEAnswer) and shown. With no answer (Cancel, or a text that only changes
//    data) NoAnswer() is True and the open ends silently (rtl::EAbort): the data set stays
//    closed.
// With no engine installed the prepare answers db::kQbeNoEngine: OnError hears it, then
// db::EDBEngineError says that no query-by-example engine is installed.
//
// Changing QBE while open closes and opens the data set again; changing any of the inputs
// (QBE, the tilde lists, AnswerTable, AuxiliaryTables, BlankAsZero) while closed drops an
// answer made while closed, so the next open runs the text as it stands.
//
// OnFilter works as the library query's (gkFilterEvent.h); set on an open data set where it
// cannot go on, it warns "Local Filtering is not supported on this QBE.".

#include <memory>
#include <string>

#include "gkshared/gkDataSets.h"
#include "platform/db/AdoDataSet.h"
#include "platform/db/QbeEngine.h"
#include "platform/db/UpdateObject.h"
#include "platform/rtl/StringList.h"

namespace gkshared {

// Runs `text` as one statement of the installed engine on `database`: the statement's
// auxiliary-tables property set as `auxiliaryTables` says, blanks-as-zero switched on when
// `blankAsZero` is set (a new statement has it off), prepared, executed under the hourglass
// (the default cursor afterwards) and freed. A failed allocation, property or free raises
// db::EDBEngineError at once; a failed prepare or execution is answered as its code, with
// `answer` empty. 0: `answer` holds the answer, or nothing for a text that only changes data.
// The library's query-by-example data set and its table opened from a query-by-example text
// both run their texts through it.
int gkRunQBEStatement(db::TADOConnection* database, const std::string& text, bool auxiliaryTables, bool blankAsZero,
                      std::unique_ptr<db::TQbeCursor>& answer);

// The warning shown when the filter cannot be installed on an open TgkQBE.
extern const char* const gkQBELocalFilterWarning;

// The text of a query-by-example with its tilde variables filled in, its lines joined by
// CR LF. On every line holding "~", at each "~" the variables are tried from the last to the
// first: the first whose name follows the "~" (letter case ignored) is replaced by its value
// (the line at the same index of `values`; empty when there is none). A "~" no variable
// follows is replaced, together with the name characters after it (ASCII letters, digits,
// "_", "#"), by one blank. Values go in as they are written, never read for variables
// themselves; empty names name no variable. Texts are UTF-8 as the database's own.
std::string gkPrepareQBEText(const rtl::TStrings& qbe, const rtl::TStrings& names, const rtl::TStrings& values);

class TgkQBE : public TgkDataSetExtras<db::TCustomADODataSet, TgkQBE, TgkFilterEvent::TSteps::Full> {
    GW_CLASS(TgkQBE)

public:
    using TErrorEvent = classes::TEvent<TgkQBE*, int>;

    explicit TgkQBE(classes::TComponent* owner);
    ~TgkQBE() override;

    rtl::TStringList* QBE() const noexcept { return qbe_.get(); }
    const std::string& AnswerTable() const noexcept { return answerTable_; }
    void SetAnswerTable(const std::string& name);
    bool AuxiliaryTables() const noexcept { return auxiliaryTables_; }
    void SetAuxiliaryTables(bool on);
    bool BlankAsZero() const noexcept { return blankAsZero_; }
    void SetBlankAsZero(bool on);
    db::TDataSetUpdateObject* UpdateObject() const noexcept { return updateObject_; }
    void SetUpdateObject(db::TDataSetUpdateObject* object);

    // The tilde variables: names, and at the same index their values; filled by the user.
    rtl::TStringList* TildeNames() const noexcept { return tildeNames_.get(); }
    rtl::TStringList* TildeValues() const noexcept { return tildeValues_.get(); }
    // True when the last run gave no answer.
    bool NoAnswer() const noexcept { return noAnswer_; }

    // Receives the failed prepare's or execution's code before the failure goes on.
    TErrorEvent OnError;

    void Notification(classes::TComponent* component, classes::TOperation operation) override;

protected:
    const char* LocalFilterWarning() const override { return gkQBELocalFilterWarning; }
    void InternalOpen() override;
    void InternalInitFieldDefs() override;
    // No picture-mask check: the base's step only.
    void DoBeforePost() override { db::TCustomADODataSet::DoBeforePost(); }

private:
    using TgkDataSetExtras::SetValidateWithMask;
    using TgkDataSetExtras::ValidateWithMask;

    // Runs the text unless an answer is held already; leaves the answer's rows held.
    void MakeAnswer();
    // Steps 3 to 5 for `text`: the answer, or nullptr when there is none.
    std::unique_ptr<db::TQbeCursor> RunQBE(const std::string& text);
    // One statement: 0 with the answer (or none), else the code OnError was given.
    int RunStatement(const std::string& text, std::unique_ptr<db::TQbeCursor>& answer);
    void InputsChanged();

    std::unique_ptr<rtl::TStringList> qbe_ = std::make_unique<rtl::TStringList>();
    std::unique_ptr<rtl::TStringList> tildeNames_ = std::make_unique<rtl::TStringList>();
    std::unique_ptr<rtl::TStringList> tildeValues_ = std::make_unique<rtl::TStringList>();
    std::string answerTable_;
    bool auxiliaryTables_ = true;
    bool blankAsZero_ = true;
    bool noAnswer_ = false;
    db::TDataSetUpdateObject* updateObject_ = nullptr;
};

using TgkQBEFilterEvent = TgkQBE::TFilterEvent;
using TgkQBEErrorEvent = TgkQBE::TErrorEvent;

}  // namespace gkshared

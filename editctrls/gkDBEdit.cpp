/*
 * Implements a data-aware single-line edit with an optional picture mask and a space-key fill that
 * types the current date or time part by part. The mask lives either in the control or in the data
 * set's per-field mask store. TgkDBPicture reads and writes the mask through its owning edit's
 * data source when that data set holds masks, and otherwise uses its own fields. TgkDBCustomEdit
 * reaches the record through a field data link: DataChange loads the field's text, keys and pastes
 * put the data set into edit mode and mark the link modified, and UpdateData writes the text back
 * through StoreText. Typed characters pass through KeyPress in a fixed order of checks, inside a
 * grid some keys are handed to the grid, and a refused exit posts a registered message that takes
 * the focus back.
 */
#include "editctrls/gkDBEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "editctrls/gkDBDateTimePicker.h"
#include "gkshared/CellEditorHost.h"
#include "gkshared/GridRoutines.h"
#include "gkshared/Intl.h"
#include "gkshared/Scanning.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Log.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

namespace editctrls {

// The UnboundDataType property streams its value through these names. The table is built once, on
// first use.
const classes::TEnumInfo& EditDataTypeInfo()
{
    static const classes::TEnumInfo info{"TgkEditDataType", {"gkDefault", "gkEdtDate", "gkEdtTime", "gkEdtDateTime"}};
    return info;
}

// ---- The date fill --------------------------------------------------------------------------

namespace {

// Formats v in decimal, zero-padded to two digits when twoDigits is set. With padding 7 gives "07"
// and 12 gives "12"; without padding 7 gives "7".
std::string TwoDigits(int v, bool twoDigits)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", v);
    return buffer;
}

// A 12-hour clock is assumed when the lowercased long time format contains "ampm" or "am/pm". Any
// other format counts as 24-hour.
bool TwelveHourClock(const rtl::TFormatSettings& settings)
{
    const std::string format = rtl::LowerCase(settings.LongTimeFormat);
    return format.find("ampm") != std::string::npos || format.find("am/pm") != std::string::npos;
}

// Joins hour, minute and second with the locale's time separator; minutes and seconds are padded,
// the hour is not. On a 12-hour clock hour 0 shows as 12 and hour 13 as 1, followed by a space and
// the AM or PM string, chosen by whether the hour is below 12.
std::string TimeText(rtl::TDateTime now, const rtl::TFormatSettings& settings)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    rtl::DecodeTime(now, hour, minute, second, msec);
    const bool twelve = TwelveHourClock(settings);
    int shown = hour;
    if (twelve) {
        shown = hour % 12;
        if (shown == 0) shown = 12;
    }
    std::string text = std::to_string(shown) + settings.TimeSeparator + TwoDigits(minute, true) +
                       settings.TimeSeparator + TwoDigits(second, true);
    if (twelve) text += " " + (hour < 12 ? settings.TimeAMString : settings.TimePMString);
    return text;
}

// Counts non-overlapping matches by searching on from just past each one. An empty part returns 0
// at once, since find would match it at every position without end.
int CountOf(const std::string& text, const std::string& part)
{
    if (part.empty()) return 0;
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// Returns what one space-key press appends, given the text typed so far. A time edit fills only
// when empty. Otherwise the count of date separators tells which date part comes next, in the
// order taken from the short date format. With separator "/" and month-day-year order: "7" yields
// "/5/" (the month is closed, then today's day follows). "7/5/" yields the year. "7/5/25" is
// whole, so a date edit gets nothing and a date-time edit gets a space and the time.
std::string gkDateFillStep(const std::string& text, TgkEditDataType kind, rtl::TDateTime now,
                           const rtl::TFormatSettings& settings)
{
    if (kind == gkEdtTime) return text.empty() ? TimeText(now, settings) : std::string();
    const std::string& sep = settings.DateSeparator;
    int typed = CountOf(text, sep);
    std::string step;
    // A part typed by hand is closed first.
    if (!text.empty() && !text.ends_with(sep) && typed < 2) {
        step = sep;
        ++typed;
    }
    // More than two separators, or two with a final part typed and no separator just added, leaves
    // nothing to fill in the date.
    if (typed > 2 || (typed == 2 && !text.ends_with(sep) && step.empty())) {
        // The date is whole: a date-time edit goes on with the time.
        const bool hasTime = text.find(settings.TimeSeparator) != std::string::npos;
        return kind == gkEdtDateTime && !hasTime ? " " + TimeText(now, settings) : std::string();
    }
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(now, year, month, day);
    const std::string format = rtl::LowerCase(settings.ShortDateFormat);
    // Day and month are padded only when the format has "dd" or "mm". The year is four digits when
    // the format has "yyyy", otherwise its last two digits, padded.
    const auto part = [&](char letter) {
        switch (letter) {
        case 'd': return TwoDigits(day, format.find("dd") != std::string::npos);
        case 'm': return TwoDigits(month, format.find("mm") != std::string::npos);
        default:
            return format.find("yyyy") != std::string::npos ? std::to_string(year) : TwoDigits(year % 100, true);
        }
    };
    static const char* const kOrders[] = {"mdy", "dmy", "ymd"};
    // The index from gkGetDateOrder selects one of the three letter sequences; order[typed] is the
    // part that follows the separators already present.
    const char* order = kOrders[gkshared::gkGetDateOrder(settings.ShortDateFormat)];
    step += part(order[typed]);
    // No separator after the last part: the text reads back as a date as it stands.
    if (typed < 2) step += sep;
    return step;
}

// ---- TgkDBPicture -------------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDBPicture, classes::TPersistent)
{
    using C = TgkDBPicture;
    // These accessors route through Source, so while the data set holds masks the published values
    // are read from and written to that data set's entry.
    p.Boolean("PictureMaskFromDataSet", &C::PictureMaskFromDataSet, &C::SetPictureMaskFromDataSet, true);
    p.String("PictureMask", &C::PictureMask, &C::SetPictureMask);
    p.Boolean("AutoFill", &C::AutoFill, &C::SetAutoFill, true);
    p.Boolean("AllowInvalidExit", &C::AllowInvalidExit, &C::SetAllowInvalidExit, false);
}

// Returns the data set whose mask store holds this field's mask, or null. A data set is returned
// only if the flag is set, the owner names a data field, its data source has a data set, and that
// data set has a mask store. On null, every other accessor falls back to its local field.
db::TDataSet* TgkDBPicture::Source() const
{
    if (!fromDataSet_ || owner_ == nullptr || owner_->DataField().empty()) return nullptr;
    db::TDataSource* source = owner_->DataSource();
    db::TDataSet* ds = source != nullptr ? source->DataSet() : nullptr;
    return ds != nullptr && gkshared::gkGetPictureMasks(ds) != nullptr ? ds : nullptr;
}

bool TgkDBPicture::MaskFromDataSet() const { return Source() != nullptr; }

// From the data set, the mask is read from the field's entry; the auto-fill and second flags read
// along with it are dropped.
std::string TgkDBPicture::PictureMask() const
{
    db::TDataSet* ds = Source();
    if (ds == nullptr) return mask_;
    bool autoFill = true, second = true;
    std::string mask;
    gkshared::gkGetPictureMaskEntry(ds, owner_->DataField(), autoFill, second, mask);
    return mask;
}

// Rewrites the field's entry with the given mask and auto-fill flag, carrying over the existing
// entry's second flag. It then notifies the owner's designer. Does nothing when masks come from
// the control.
void TgkDBPicture::WriteEntry(const std::string& mask, bool autoFill)
{
    db::TDataSet* ds = Source();
    if (ds == nullptr) return;
    bool oldFill = true, second = true;
    std::string old;
    gkshared::gkGetPictureMaskEntry(ds, owner_->DataField(), oldFill, second, old);
    gkshared::gkSetPictureMaskEntry(ds, owner_->DataField(), mask, false, autoFill, second);
    gkshared::gkNotifyDesigner(owner_);
}

// A mask the table already defines for the field is not replaced: the user is warned and nothing
// changes. Otherwise the local copy is set and, with a data set source, the entry is rewritten
// with the current auto-fill setting.
void TgkDBPicture::SetPictureMask(const std::string& mask)
{
    if (db::TDataSet* ds = Source()) {
        if (!gkshared::gkGetTablePictureMask(ds, owner_->DataField()).empty()) {
            ui::MessageDlg("Picture mask already defined in the table. ", ui::mtWarning, {ui::mbOK});
            return;
        }
        mask_ = mask;
        WriteEntry(mask, AutoFill());
        return;
    }
    mask_ = mask;
}

bool TgkDBPicture::AutoFill() const
{
    db::TDataSet* ds = Source();
    if (ds == nullptr) return autoFill_;
    bool autoFill = true, second = true;
    std::string mask;
    gkshared::gkGetPictureMaskEntry(ds, owner_->DataField(), autoFill, second, mask);
    return autoFill;
}

// The local flag is always kept, so it still holds if the data set later stops supplying masks.
// With a data set source, the entry is rewritten with the current mask.
void TgkDBPicture::SetAutoFill(bool v)
{
    autoFill_ = v;
    if (MaskFromDataSet()) WriteEntry(PictureMask(), v);
}

// Invalid exits are never allowed while the mask comes from the data set. The setter ignores
// changes then, so the local flag keeps its earlier value.
bool TgkDBPicture::AllowInvalidExit() const { return !MaskFromDataSet() && allowInvalidExit_; }

void TgkDBPicture::SetAllowInvalidExit(bool v)
{
    if (!MaskFromDataSet()) allowInvalidExit_ = v;
}

// The mask is set before AutoFill because SetAutoFill writes the data set entry using the current
// PictureMask. Sources of another class go to the base class Assign.
void TgkDBPicture::Assign(const classes::TPersistent& source)
{
    const auto* other = dynamic_cast<const TgkDBPicture*>(&source);
    if (other == nullptr) return TPersistent::Assign(source);
    SetPictureMask(other->PictureMask());
    SetAutoFill(other->AutoFill());
}

// ---- TgkCustomMaskEdit ----------------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkCustomMaskEdit, ui::TEdit) {}

TgkCustomMaskEdit::TgkCustomMaskEdit(classes::TComponent* owner) : ui::TEdit(owner), frame_(this) {}

// The text margins depend on the border style, so any change recomputes them.
void TgkCustomMaskEdit::SetBorderStyle(ui::TFormBorderStyle v)
{
    if (v == borderStyle_) return;
    borderStyle_ = v;
    SetEditRect();
    Changed();
}

// Inside a grid the cell supplies the border, so the edit never shows its own there.
bool TgkCustomMaskEdit::ShowsBorder() const { return borderStyle_ != ui::bsNone && !InGrid(); }

bool TgkCustomMaskEdit::InGrid() const { return dynamic_cast<const ui::TCustomGrid*>(Parent()) != nullptr; }

// Only a borderless, auto-sized edit outside a grid has its height set by the frame. This happens
// after the base class has created the window, and the margins are recomputed for the new size.
void TgkCustomMaskEdit::CreatePeers()
{
    ui::TEdit::CreatePeers();
    if (borderStyle_ != ui::bsNone || !AutoSize() || InGrid()) return;
    frame_.AdjustHeight();
    SetEditRect();
}

void TgkCustomMaskEdit::DoCheckValue(bool passesPictureTest) { OnCheckValue(this, passesPictureTest); }

// Only Left and Right are used by SetEditRect. Right starts one pixel inside the client width, so
// a client width of 100 gives a right margin of 1 unless the frame changes it. In a borderless
// grid cell the text starts 2 pixels in, and 1 or 2 down depending on whether the host grid draws
// row lines.
ui::TRect TgkCustomMaskEdit::EditRect() const
{
    ui::TRect r{0, 0, ClientWidth() - 1, ClientHeight() + 1};
    if (InGrid() && borderStyle_ == ui::bsNone) {
        const auto* g = gkshared::gkCellEditorHost(this);
        r.Left = 2;
        r.Top = g != nullptr && !g->RowLinesShown() ? 1 : 2;
    } else if (frame_.IsFrameEnabled()) {
        frame_.GetEditRectMargins(r);
    } else if (borderStyle_ != ui::bsNone) {
        r.Left = r.Top = 0;
    } else {
        r.Left = r.Top = 1;
    }
    return r;
}

// Turns the rectangle into horizontal text margins. The right margin is clamped at zero when the
// rectangle reaches past the client width.
void TgkCustomMaskEdit::SetEditRect()
{
    const ui::TRect r = EditRect();
    SetTextMargins({r.Left, 0, std::max(0, ClientWidth() - r.Right), 0});
}

// ---- TgkDBCustomEdit: binding ---------------------------------------------------------------

GW_IMPLEMENT_CLASS(TgkDBCustomEdit, TgkCustomMaskEdit)
{
    using C = TgkDBCustomEdit;
    p.Component<db::TDataSource>("DataSource", &C::DataSource, &C::SetDataSource);
    p.String("DataField", &C::DataField, &C::SetDataField);
    p.Boolean("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
    // Picture is not const because it first copies the data set's values into the picture, hence
    // the casts. Whether it is stored is decided by the picture itself.
    p.Object("Picture", [](const C& c) { return const_cast<C&>(c).Picture(); }).Stored([](const C& c) {
        return const_cast<C&>(c).Picture()->IsStored();
    });
    p.Boolean("UsePictureMask", &C::UsePictureMask, &C::SetUsePictureMask, true);
    p.Boolean("AutoFillDate", &C::AutoFillDate, &C::SetAutoFillDate, true);
    p.Enumeration("UnboundDataType", EditDataTypeInfo(), &C::UnboundDataType, &C::SetUnboundDataType, gkDefault);
    p.Enumeration("UnboundAlignment", classes::AlignmentInfo(), &C::UnboundAlignment, &C::SetUnboundAlignment,
                  classes::taLeftJustify);
    p.Enumeration("BorderStyle", ui::BorderStyleInfo(), &C::BorderStyle, &C::SetBorderStyle, ui::bsSingle);
    p.Object("Frame", [](const C& c) { return const_cast<C&>(c).Frame(); });
    p.String(
        "EditMask", [](const C& c) { return c.EditMask; }, [](C& c, const std::string& v) { c.EditMask = v; });
    p.Event("OnCheckValue", &C::OnCheckValue);
    p.Event("OnMouseEnter", &C::OnMouseEnter);
    p.Event("OnMouseLeave", &C::OnMouseLeave);
}

// The link is owned by the edit; its data-change, update and editing-change notices are forwarded
// to this edit's handlers.
TgkDBCustomEdit::TgkDBCustomEdit(classes::TComponent* owner)
    : TgkCustomMaskEdit(owner), link_(std::make_unique<db::TFieldDataLink>())
{
    link_->SetControl(this);
    link_->OnDataChange = [this](db::TFieldDataLink*) { DataChange(); };
    link_->OnUpdateData = [this](db::TFieldDataLink*) { UpdateData(); };
    link_->OnEditingChange = [this](db::TFieldDataLink*) { EditingChange(); };
    // Read-only until the data link says otherwise (an unbound edit is made editable once
    // loaded).
    ui::TEdit::SetReadOnly(true);
    SetAutoSize(true);
}

TgkDBCustomEdit::~TgkDBCustomEdit()
{
    // The link goes first: nothing may reach the data set while the edit goes.
    link_->SetDataSource(nullptr);
}

// Returns the field's raw string only when the edit shows its own text in a grid; otherwise the
// result is empty.
std::optional<std::string> TgkDBCustomEdit::GridCellText(const db::TField& field) const
{
    if (!ShowsOwnTextInGrid()) return std::nullopt;
    return field.AsString();
}

// Free notification moves from the old source to the new one, so Notification can unbind the link
// if the source is destroyed. Once fully unbound (no source and no field name), the window's
// read-only state follows the link's ReadOnly.
void TgkDBCustomEdit::SetDataSource(db::TDataSource* source)
{
    if (source == DataSource()) return;
    if (DataSource() != nullptr) DataSource()->RemoveFreeNotification(this);
    link_->SetDataSource(source);
    if (source != nullptr) source->FreeNotification(this);
    if (source == nullptr && DataField().empty()) ui::TEdit::SetReadOnly(link_->ReadOnly());
}

// An unknown name makes the link throw. The error is logged rather than passed on, and the text is
// cleared without changing the modified flag.
void TgkDBCustomEdit::SetDataField(const std::string& name)
{
    try {
        link_->SetFieldName(name);
    } catch (const std::exception&) {
        // A name the data set does not hold: the edit stays bound by name to nothing.
        rtl::LogCurrentException("TgkDBCustomEdit DataField");
        SetTextQuietly({});
    }
}

// The property itself is kept on the link. The window is also read-only while a field is bound and
// the link is not editing, so typing first goes through PrepareTyping, which starts editing.
void TgkDBCustomEdit::SetReadOnly(bool v)
{
    link_->SetReadOnly(v);
    ui::TEdit::SetReadOnly(v || (Field() != nullptr && !link_->Editing()));
}

// True when a field name is set and the data set is open, but the name matches no field. Typing,
// Delete, Shift+Insert, cut and paste are then refused.
bool TgkDBCustomEdit::BoundWithoutField() const
{
    return !DataField().empty() && DataSource() != nullptr && DataSource()->DataSet() != nullptr &&
           DataSource()->DataSet()->Active() && Field() == nullptr;
}


// The edit's own handling is tried first, then the data link's; true means one of them took the
// action.
bool TgkDBCustomEdit::ExecuteAction(classes::TBasicAction* action)
{
    return TgkCustomMaskEdit::ExecuteAction(action) || link_->ExecuteAction(action);
}

bool TgkDBCustomEdit::UpdateAction(classes::TBasicAction* action)
{
    return TgkCustomMaskEdit::UpdateAction(action) || link_->UpdateAction(action);
}

// Unbinds the link when its data source is destroyed. This is the counterpart of FreeNotification
// in SetDataSource.
void TgkDBCustomEdit::Notification(classes::TComponent* component, classes::TOperation operation)
{
    TgkCustomMaskEdit::Notification(component, operation);
    if (operation == classes::opRemove && component == DataSource()) link_->SetDataSource(nullptr);
}

// A MaxLength equal to a string field's size is reset to 0, so DataChange, which sets it only from
// 0, takes it from the field again. An unbound edit that is not read-only becomes typable here,
// undoing the constructor's read-only state.
void TgkDBCustomEdit::Loaded()
{
    TgkCustomMaskEdit::Loaded();
    if (db::TField* f = Field(); f != nullptr && dynamic_cast<db::TStringField*>(f) != nullptr && MaxLength() == f->Size())
        SetMaxLength(0);
    if (DataSource() == nullptr && DataField().empty() && !link_->ReadOnly()) ui::TEdit::SetReadOnly(false);
    SetEditRect();
}

// The value is always stored, but applied only while no field is bound. A bound edit takes the
// field's alignment in DataChange.
void TgkDBCustomEdit::SetUnboundAlignment(classes::TAlignment v)
{
    unboundAlignment_ = v;
    if (Field() == nullptr) SetAlignment(v);
}

// Skips unchanged text; otherwise sets it and restores the Modified flag to its previous value.
void TgkDBCustomEdit::SetTextQuietly(const std::string& text)
{
    if (text == Text()) return;
    const bool modified = Modified();
    SetText(text);
    SetModified(modified);
}

// True when a source is set that does not enter edit mode by itself and is neither editing nor
// inserting. Keys that would change the record are then refused.
bool TgkDBCustomEdit::DataSourceRefusesEdit() const
{
    const db::TDataSource* source = DataSource();
    return source != nullptr && !source->AutoEdit() && source->State() != db::dsEdit && source->State() != db::dsInsert;
}

// With a field bound, the field's class decides; unbound, the UnboundDataType property decides.
bool TgkDBCustomEdit::IsDateEdit() const
{
    const db::TField* f = Field();
    if (f != nullptr) return dynamic_cast<const db::TDateField*>(f) != nullptr;
    return unboundDataType_ == gkEdtDate;
}

bool TgkDBCustomEdit::IsTimeEdit() const
{
    const db::TField* f = Field();
    if (f != nullptr) return dynamic_cast<const db::TTimeField*>(f) != nullptr;
    return unboundDataType_ == gkEdtTime;
}

// The extra tests keep a field that also counts as a date or time field out of this case, so at
// most one of the three checks holds for a field.
bool TgkDBCustomEdit::IsDateTimeEdit() const
{
    const db::TField* f = Field();
    if (f != nullptr)
        return dynamic_cast<const db::TDateTimeField*>(f) != nullptr && !IsDateEdit() && !IsTimeEdit();
    return unboundDataType_ == gkEdtDateTime;
}

bool TgkDBCustomEdit::IsMemoEdit() const
{
    // Null or any non-memo field gives false.
    const auto* blob = dynamic_cast<const db::TBlobField*>(Field());
    return blob != nullptr && blob->BlobType() == db::ftMemo;
}

// The client area less the reserved button width, and one pixel less when the frame is on;
// TextArea clips text to its right edge.
ui::TRect TgkDBCustomEdit::GetClientEditRect() const
{
    ui::TRect r = ClientRect();
    if (HasButton()) r.Right -= ReservedButtonWidth();
    if (frame_.IsFrameEnabled()) --r.Right;
    return r;
}

// ---- Data link notices ----------------------------------------------------------------------

void TgkDBCustomEdit::DataChange()
{
    // Without a field the edit uses the unbound alignment and clears its text, or shows the
    // component name while designing.
    db::TField* f = Field();
    if (f == nullptr) {
        SetAlignment(unboundAlignment_);
        SetTextQuietly(gkshared::gkIsDesigning(this) ? Name() : std::string());
        return;
    }
    // The text is cleared before the alignment changes, so old text is never drawn with the new
    // alignment. fieldAlignment_ caches the last alignment applied.
    if (f->Alignment() != fieldAlignment_) {
        SetTextQuietly({});
        fieldAlignment_ = f->Alignment();
        SetAlignment(fieldAlignment_);
    }
    // At run time a string field's size becomes the maximum length, unless one is already set.
    if (!gkshared::gkIsDesigning(this) && dynamic_cast<db::TStringField*>(f) != nullptr && MaxLength() == 0)
        SetMaxLength(f->Size());
    // Memo fields use their full string; other fields use their edit text, which DisplayTextOf may
    // replace.
    std::string text = IsMemoEdit() ? f->AsString() : f->Text();
    if (std::string shown; !IsMemoEdit() && DisplayTextOf(text, shown)) text = shown;
    SetText(text);
    // Loaded text is not a user change, so Modified and both picture-key flags are cleared.
    SetModified(false);
    settingText_ = pictureKeyHandled_ = false;
    Invalidate();
}

// The window is writable only while the link is editing and not read-only.
void TgkDBCustomEdit::EditingChange() { ui::TEdit::SetReadOnly(link_->ReadOnly() || !link_->Editing()); }

// Writes the text into the field. Read-only and unbound edits store nothing.
void TgkDBCustomEdit::UpdateData()
{
    if (ReadOnly()) return;
    db::TField* f = Field();
    if (f == nullptr) return;
    // A mask that cannot be read still reports its failed check, and holds nothing back.
    if (HasPictureMask() && !CheckValue(Text()) && HasValidPictureMask()) {
        db::TDataSet* ds = f->DataSet();
        // The data set's own invalid-value handler, if set, is called with the data set and field;
        // otherwise the locale helper reports the error. The code then goes on to store the text
        // unless the reporting throws.
        const classes::TEventValue handler = gkshared::gkGetOnInvalidValue(ds);
        if (handler.handler.has_value()) {
            using Handler = std::function<void(classes::TObject*, db::TField*)>;
            // A stored handler of any other type is skipped.
            if (const auto* call = std::any_cast<Handler>(&handler.handler)) (*call)(ds, f);
        } else {
            InvalidValue(f);
        }
    }
    // Unchanged text is never written back.
    if (!TextModified()) return;
    if (IsMemoEdit()) {
        f->SetAsString(Text());
        return;
    }
    // Non-memo text is written only while editing or when the field accepts changes.
    if (!link_->Editing() && !f->CanModify()) return;
    StoreText(*f);
}

// Converts the shown text with StoredValueOf and writes it; empty text clears the field. A
// date-time field other than a time field gets the date scanned with the default epoch plus the
// time of day from a full parse, so a time typed after the date is kept. A numeric field with a
// display format is parsed by that format. An integer field gets the value rounded half away from
// zero, so 2.5 becomes 3.
void TgkDBCustomEdit::StoreText(db::TField& field)
{
    const std::string text = StoredValueOf(Text());
    if (text.empty()) {
        field.Clear();
        return;
    }
    // A failed parse throws EConvertError naming the text and the expected kind.
    const auto refuse = [&](const char* what) {
        throw rtl::EConvertError("'" + text + "' is not a valid " + what);
    };
    if (dynamic_cast<db::TDateTimeField*>(&field) != nullptr && dynamic_cast<db::TTimeField*>(&field) == nullptr) {
        rtl::TDateTime date = 0;
        if (!gkshared::gkScanDateWithEpoch(text, gkshared::gkDefaultEpoch, date)) refuse("date");
        field.SetAsDateTime(date + rtl::TimeOf(gkshared::gkStrToDateTime(text)));
        return;
    }
    if (const auto* number = dynamic_cast<db::TNumericField*>(&field); number != nullptr && !number->DisplayFormat().empty()) {
        double value = 0;
        if (!gkshared::gkStrToFloatDisplay(text, number->DisplayFormat(), value)) refuse("floating point value");
        if (dynamic_cast<db::TIntegerField*>(&field) != nullptr)
            field.SetAsLargeInt(std::llround(value));
        else
            field.SetAsFloat(value);
        return;
    }
    field.SetText(text);
}

void TgkDBCustomEdit::InvalidValue(db::TField* field) { gkshared::gkIntlDefault().ValidationErrorUsingMask(this, field); }

// ---- Picture mask ---------------------------------------------------------------------------

TgkDBPicture* TgkDBCustomEdit::Picture()
{
    // Before the picture is handed out, its local fields are overwritten with the data set's
    // values and invalid exits are switched off, so streaming or Assign sees what the data set
    // holds.
    if (picture_.MaskFromDataSet()) {
        picture_.mask_ = picture_.PictureMask();
        picture_.autoFill_ = picture_.AutoFill();
        picture_.allowInvalidExit_ = false;
    }
    return &picture_;
}

// UsePictureMask switches the mask off without clearing it.
bool TgkDBCustomEdit::HasPictureMask() const { return usePictureMask_ && !picture_.PictureMask().empty(); }

bool TgkDBCustomEdit::HasValidPictureMask() const
{
    // A mask counts as valid when a validator built from it reports status 0. ExitCheck and
    // UpdateData hold nothing back for a mask that fails this test.
    return HasPictureMask() && gkshared::TgkPictureValidator(picture_.PictureMask(), picture_.AutoFill()).Status() == 0;
}

// Empty text or an empty mask passes. The validator may rewrite its input, so it works on a copy
// without auto-fill, and only a complete match passes; an incomplete one fails. OnCheckValue hears
// the result every time.
bool TgkDBCustomEdit::CheckValue(const std::string& text)
{
    bool result = true;
    const std::string mask = picture_.PictureMask();
    if (!text.empty() && !mask.empty()) {
        gkshared::TgkPictureValidator validator(mask, picture_.AutoFill());
        std::string copy = text;
        result = validator.Picture(copy, false) == gkshared::prComplete;
    }
    DoCheckValue(result);
    return result;
}

// The validator rewrites the current text, filling literals when AutoFill is set, and the result
// is shown.
void TgkDBCustomEdit::ApplyPictureFill()
{
    gkshared::TgkPictureValidator validator(picture_.PictureMask(), picture_.AutoFill());
    std::string text = Text();
    validator.Picture(text, picture_.AutoFill());
    SetText(text);
}

// Unbound, the text may change unless a named field is missing. Bound, the link, the field and the
// field's permission must all allow it; the link is then asked to enter edit mode, and its answer
// is the result.
bool TgkDBCustomEdit::EditCanModify()
{
    db::TField* f = Field();
    if (f == nullptr) return !BoundWithoutField();
    if (link_->ReadOnly() || !f->CanModify() || f->ReadOnly()) return false;
    return link_->Edit();
}

// A bound edit reloads the record's value through the link; an unbound one returns to the text
// captured when the focus arrived.
void TgkDBCustomEdit::Reset()
{
    if (Field() != nullptr)
        link_->Reset();
    else
        SetText(entryText_);
    SelectAll();
    SetModified(false);
    settingText_ = pictureKeyHandled_ = false;
    // The restored text is checked again only if someone listens.
    if (OnCheckValue) CheckValue(Text());
}

// ---- Focus ----------------------------------------------------------------------------------

void TgkDBCustomEdit::DoEnterEdit()
{
    SetEditRect();
    // An edit bound to nothing is typed into as it is (the window takes pastes too).
    if (DataSource() == nullptr && DataField().empty() && !link_->ReadOnly()) ui::TEdit::SetReadOnly(false);
    // focused_ stays set after a refused exit, so taking the focus back neither overwrites the
    // entry text nor reloads the record.
    if (!focused_) {
        focused_ = true;
        if (Field() == nullptr)
            entryText_ = Text();
        else
            link_->Reset();
    }
    // A mouse click in progress keeps its caret position instead of selecting all.
    if (AutoSelect() && !ui::IsKeyDown(ui::VK_LBUTTON)) SelectAll();
    // A transparent framed edit is drawn opaque while focused; DoExitEdit turns transparency back
    // on.
    if (frame_.Transparent() && frame_.IsFrameEnabled() && !gkshared::gkIsDesigning(this)) frame_.CreateTransparent = false;
    Invalidate();
}

namespace {

// Posted to an edit whose exit was refused: it takes the focus back once the window system
// has finished moving it away.
unsigned RefocusMessage()
{
    // Registered once, on first use; the exit path posts this number and Dispatch recognizes it.
    static const unsigned msg = ui::RegisterWindowMessage("GKDBEDITREFOCUS");
    return msg;
}

}  // namespace

// Returns false to keep the focus. With a mask and changed text, text that fails the check blocks
// the exit unless invalid exits are allowed or the mask itself is invalid. A blocked exit selects
// the text, keeps it modified, beeps, posts the refocus message, and sets invalidExit_ so Dispatch
// skips the base exit handling.
bool TgkDBCustomEdit::ExitCheck()
{
    if (!HasPictureMask() || !TextModified()) return true;
    const bool passes = CheckValue(Text());
    // A mask that cannot be read holds nobody back.
    if (passes || picture_.AllowInvalidExit() || !HasValidPictureMask()) return true;
    SelectAll();
    PostMessage(RefocusMessage());
    SetModified(true);
    ui::Beep();
    invalidExit_ = true;
    return false;
}

void TgkDBCustomEdit::DoExitEdit()
{
    // Cleared first so an earlier refusal does not swallow this exit.
    invalidExit_ = false;
    if (!ExitCheck()) return;
    if (Field() != nullptr && TextModified()) {
        // The link is marked modified before UpdateRecord so the changed text counts as pending
        // for the record.
        link_->SetModified();
        try {
            link_->UpdateRecord();
        } catch (...) {
            // The text stays for the user to mend.
            SelectAll();
            invalidExit_ = true;
            PostMessage(RefocusMessage());
            SetModified(true);
            // The error still propagates once the refocus is arranged.
            throw;
        }
    }
    focused_ = false;
    // Transparency comes back on leaving, and transparent parents are repainted so the background
    // shows through.
    if (frame_.Transparent() && frame_.IsFrameEnabled() && !gkshared::gkIsDesigning(this)) {
        frame_.CreateTransparent = true;
        gkInvalidateTransparentParents(*this);
    }
    Invalidate();
}

// A repaint is needed only for a frame that shows the focused look on hover, and only while
// unfocused.
void TgkDBCustomEdit::DoMouseEnter()
{
    mouseOver_ = true;
    OnMouseEnter(this);
    if (frame_.IsFrameEnabled() && !focused_ && frame_.MouseEnterSameAsFocus) Invalidate();
}

void TgkDBCustomEdit::DoMouseLeave()
{
    mouseOver_ = false;
    OnMouseLeave(this);
    if (frame_.IsFrameEnabled() && !focused_ && frame_.MouseEnterSameAsFocus) Invalidate();
}

// User edits to a bound field mark the link modified at once, not only on exit.
void TgkDBCustomEdit::Change()
{
    ui::TEdit::Change();
    if (Field() != nullptr && TextModified()) link_->SetModified();
}

// The margins depend on the client width, so they are recomputed after every resize.
void TgkDBCustomEdit::Resize()
{
    TgkCustomMaskEdit::Resize();
    SetEditRect();
}

// Messages not handled and returned early reach the base class at the end.
void TgkDBCustomEdit::Dispatch(ui::TMessage& m)
{
    switch (m.Msg) {
    case ui::WM_PAINT:
        // A paint with a canvas in WParam draws this control onto that canvas, as a paint copy
        // when csPaintCopy is set.
        if (m.WParam != 0) {
            PaintSelf(*reinterpret_cast<ui::TCanvas*>(m.WParam), ControlState().Contains(csPaintCopy));
            return;
        }
        break;
    case ui::CM_ENTER:
        TgkCustomMaskEdit::Dispatch(m);
        DoEnterEdit();
        return;
    case ui::CM_EXIT:
        DoExitEdit();
        // A refused exit never reaches the base class.
        if (!invalidExit_) TgkCustomMaskEdit::Dispatch(m);
        return;
    case ui::CM_MOUSEENTER:
        TgkCustomMaskEdit::Dispatch(m);
        DoMouseEnter();
        return;
    case ui::CM_MOUSELEAVE:
        TgkCustomMaskEdit::Dispatch(m);
        DoMouseLeave();
        return;
    // Answers a request for the data link with the link's address.
    case CM_GETDATALINK: m.Result = reinterpret_cast<std::intptr_t>(link_.get()); return;
    case ui::CM_FONTCHANGED:
        TgkCustomMaskEdit::Dispatch(m);
        // The margins follow the font, except while loading, when Loaded sets them.
        if (!Loading()) SetEditRect();
        return;
    case ui::WM_CUT:
    case ui::WM_PASTE:
        // Cut and paste are dropped when the record may not change. Paste goes through Paste so
        // the mask fill applies, while cut falls through to the base class.
        if (!EditCanModify()) return;
        if (m.Msg == ui::WM_PASTE) {
            Paste();
            return;
        }
        break;
    default:
        // The posted refocus message takes the focus back when the control can focus, and selects
        // all.
        if (m.Msg == RefocusMessage()) {
            if (CanFocus()) SetFocus();
            SelectAll();
            return;
        }
        break;
    }
    TgkCustomMaskEdit::Dispatch(m);
}

// ---- Keys -----------------------------------------------------------------------------------

bool TgkDBCustomEdit::WantsKey(ui::TKey key) const
{
    // Inside a grid the edit asks for Return and Tab, so they reach KeyDown and can be passed on
    // to the grid.
    if (InGrid() && (key == ui::VK_RETURN || key == ui::VK_TAB)) return true;
    return TgkCustomMaskEdit::WantsKey(key);
}

// Decides whether a key in a grid cell belongs to the grid. A memo with the caret before its end
// keeps every key. Escape goes to the grid only when nothing was changed, so a first Escape resets
// the text. Horizontal keys go to the grid when the text is not editable, or when the grid always
// shows its editor and Ctrl is held or the selection touches that end. With "abc" and the caret at
// 3, Right moves to the next cell.
bool TgkDBCustomEdit::GridTakesKey(ui::TKey key, ui::TShiftState shift) const
{
    if (IsMemoEdit() && Field() != nullptr && SelStart() < static_cast<int>(Text().size())) return false;
    const bool ctrl = shift.Contains(ui::ssCtrl);
    const int size = static_cast<int>(Text().size());
    const auto* dbGrid = gkshared::gkCellEditorHost(this);
    const bool always = dbGrid != nullptr && dbGrid->AlwaysShowEditorOption();
    const bool atEnd = SelStart() + SelLength() >= size;
    const bool atStart = SelStart() == 0;
    switch (key) {
    case ui::VK_RETURN:
    case ui::VK_TAB: return true;
    case ui::VK_INSERT: return !shift.Contains(ui::ssShift);
    case ui::VK_UP:
    case ui::VK_DOWN:
    case ui::VK_PRIOR:
    case ui::VK_NEXT: return !shift.Contains(ui::ssAlt);
    case ui::VK_ESCAPE: return !TextModified();
    case ui::VK_DELETE: return ctrl;
    case ui::VK_RIGHT:
    case ui::VK_END: return !IsEditable() || (always && (ctrl || atEnd));
    case ui::VK_LEFT:
    case ui::VK_HOME: return !IsEditable() || (always && (ctrl || atStart));
    default: return false;
    }
}

// The key is zeroed here and the grid takes the focus. Only if the grid gets the focus does it
// receive the key, as a fresh WM_KEYDOWN with the shift bits.
bool TgkDBCustomEdit::HandKeyToGrid(ui::TKey& key, ui::TShiftState shift)
{
    auto* g = dynamic_cast<ui::TCustomGrid*>(Parent());
    if (g == nullptr || !GridTakesKey(key, shift)) return false;
    const ui::TKey k = key;
    key = 0;
    g->SetFocus();
    if (g->Focused()) g->Perform(ui::WM_KEYDOWN, k, static_cast<std::intptr_t>(shift.Bits()));
    return true;
}

// The grid gets the first chance at a key, then the base class. Keys that become no character are
// then routed: Backspace and Escape to KeyPress, Ctrl+V/X to the cut and paste rules, and Delete
// or Shift+Insert on a bound field to the edit checks.
void TgkDBCustomEdit::KeyDown(ui::TKey& key, ui::TShiftState shift)
{
    if (HandKeyToGrid(key, shift) || GridHandlerTookKey(key, shift)) return;
    TgkCustomMaskEdit::KeyDown(key, shift);
    if (key == 0) return;
    const bool plain = !shift.Contains(ui::ssCtrl) && !shift.Contains(ui::ssAlt);
    if ((key == ui::VK_BACK && plain) || key == ui::VK_ESCAPE) {
        CharacterKey(key);
    } else if (shift.Contains(ui::ssCtrl) && (key == 'V' || key == 'X')) {
        CutOrPasteKey(key);
    } else if ((key == ui::VK_DELETE || (key == ui::VK_INSERT && shift.Contains(ui::ssShift))) && Field() != nullptr) {
        DeleteOrInsertKey(key);
    }
}

// Inside a grid: F2 puts the caret at the end, and the grid's own handler hears the keys its
// cell control keeps. True when the handler took the key.
bool TgkDBCustomEdit::GridHandlerTookKey(ui::TKey& key, ui::TShiftState shift)
{
    auto* g = dynamic_cast<ui::TCustomGrid*>(Parent());
    if (g == nullptr) return false;
    // F2 puts the caret at the end of editable text before the grid's handler sees the key.
    if (key == ui::VK_F2 && IsEditable()) SetSel(static_cast<int>(Text().size()), 0);
    g->OnKeyDown(g, key, shift);
    return key == 0;
}

// Keys the window turns into no character of its own reach the character handling here.
void TgkDBCustomEdit::CharacterKey(ui::TKey& key)
{
    // Only Backspace and Escape arrive here; when the character handling zeroes the character, the
    // key is stopped too.
    char c = key == ui::VK_BACK ? '\b' : '\x1b';
    KeyPress(c);
    if (c == 0) key = 0;
}

// Ctrl+X and Ctrl+V change the text only where it may change; the edit pastes itself.
void TgkDBCustomEdit::CutOrPasteKey(ui::TKey& key)
{
    // A refused cut or paste is dropped. Ctrl+X marks the text modified and is left to the window;
    // Ctrl+V is pasted here and consumed.
    if (!EditCanModify() || !IsEditable()) {
        key = 0;
        return;
    }
    SetModified(true);
    if (key == 'V') {
        Paste();
        key = 0;
    }
}

// Delete and Shift+Insert on a bound field: refused unless the record may be edited.
void TgkDBCustomEdit::DeleteOrInsertKey(ui::TKey& key)
{
    if (DataSourceRefusesEdit() || BoundWithoutField() || !EditCanModify()) {
        key = 0;
        return;
    }
    // An allowed key marks the text modified before the window deletes or pastes.
    SetModified(true);
}

void TgkDBCustomEdit::KeyUp(ui::TKey& key, ui::TShiftState shift)
{
    TgkCustomMaskEdit::KeyUp(key, shift);
    // After Delete has removed text, the new text is checked if anyone listens.
    if (key == ui::VK_DELETE && OnCheckValue) CheckValue(Text());
}

// Replaces the selection with the clipboard text, with positions clamped to the text length.
// "abcd" with selection start 1 and length 2, and clipboard "XY", gives "aXYd" with the caret at
// 3. A mask fill may change the length, so the caret is clamped to the result.
void TgkDBCustomEdit::Paste()
{
    const std::string clip = ui::Clipboard().AsText();
    const std::string text = Text();
    const std::size_t start = std::min(static_cast<std::size_t>(SelStart()), text.size());
    const std::size_t end = std::min(start + static_cast<std::size_t>(SelLength()), text.size());
    SetText(text.substr(0, start) + clip + text.substr(end));
    SetModified(true);
    if (HasPictureMask()) ApplyPictureFill();
    SetSel(static_cast<int>(std::min(Text().size(), start + clip.size())), 0);
}

// Predicts the text a key would leave, without changing anything. A printable key replaces the
// selection. Backspace removes the selection, or else the one UTF-8 character before the caret,
// and does nothing at the start: "abc" with the caret at 3 gives "ab".
std::string TgkDBCustomEdit::TextAfterKey(char key) const
{
    const std::string text = Text();
    const std::size_t start = std::min(static_cast<std::size_t>(SelStart()), text.size());
    const std::size_t end = std::min(start + static_cast<std::size_t>(SelLength()), text.size());
    if (key != '\b') return text.substr(0, start) + key + text.substr(end);
    if (end > start) return text.substr(0, start) + text.substr(end);
    if (start == 0) return text;
    return text.substr(0, rtl::Utf8PrevCharStart(text, start)) + text.substr(start);
}

// Every character passes these steps in order; any step that zeroes the key ends the chain. Tab is
// never typed.
void TgkDBCustomEdit::KeyPress(char& key)
{
    if (key == '\t') key = 0;
    if (key == 0) return;
    if (!PrepareTyping(key)) return;
    if (key == ' ' && DateFill(key)) return;
    OnKeyPress(this, key);
    if (key == 0) return;
    if (HasPictureMask()) PictureKey(key);
    if (key == 0) return;
    // The numeric filter applies only to printable characters, and only after the mask has handled
    // them.
    if (static_cast<unsigned char>(key) >= 32 && NumericKeyRefused(key)) {
        ui::Beep();
        key = 0;
        return;
    }
    FinishKey(key);
}

// Step 2 of a key: whether the edit may be typed into now (false: the key is done).
bool TgkDBCustomEdit::PrepareTyping(char& key)
{
    // Control characters other than Backspace, such as Return and Escape, skip the edit checks.
    const bool typing = static_cast<unsigned char>(key) >= 32 || key == '\b';
    if (!typing) return true;
    if (BoundWithoutField()) {
        key = 0;
        return false;
    }
    db::TField* f = Field();
    if (DataSource() != nullptr && f != nullptr && DataSourceRefusesEdit()) {
        key = 0;
        return false;
    }
    // Space in a read-only date edit is a date fill refused.
    const bool dateSpace = key == ' ' && autoFillDate_ && (IsDateEdit() || IsTimeEdit() || IsDateTimeEdit());
    // Unbound: a read-only edit drops the key, beeping for a date-fill space; otherwise the window
    // is made writable.
    if (f == nullptr) {
        if (ReadOnly()) {
            if (dateSpace) ui::Beep();
            key = 0;
            return false;
        }
        ui::TEdit::SetReadOnly(false);
        return true;
    }
    // Entering edit mode shows the record again: the user's selection is what the key acts on.
    const int selStart = SelStart(), selLength = SelLength();
    const bool wasEditing = link_->Editing();
    // Starting edit mode can fail; the key is then dropped.
    if (link_->ReadOnly() || f->ReadOnly() || !f->CanModify() || !link_->Edit()) {
        if (dateSpace) ui::Beep();
        key = 0;
        return false;
    }
    ui::TEdit::SetReadOnly(false);
    // The selection is restored only when this key started editing.
    if (!wasEditing) SetSel(selStart, selLength);
    return true;
}

// Handles a space in a date, time or date-time edit. It acts only when the whole text is selected
// (the fill then starts from empty) or when the caret is at the end. Holding Ctrl, or a mask that
// fills itself, leaves the space alone. Once the fill acts, the space is consumed even when there
// is nothing to add.
bool TgkDBCustomEdit::DateFill(char& key)
{
    if (!autoFillDate_ || ui::IsKeyDown(ui::VK_CONTROL) || (HasPictureMask() && picture_.AutoFill())) return false;
    const TgkEditDataType kind = IsDateEdit() ? gkEdtDate : IsTimeEdit() ? gkEdtTime : IsDateTimeEdit() ? gkEdtDateTime : gkDefault;
    if (kind == gkDefault) return false;
    const std::string text = Text();
    const bool wholeSelected = !text.empty() && SelStart() == 0 && SelLength() == static_cast<int>(text.size());
    const bool atEnd = SelStart() >= static_cast<int>(text.size());
    if (!wholeSelected && !atEnd) return false;
    key = 0;
    // The window's own read-only state is checked here; PrepareTyping cleared it when typing was
    // allowed.
    if (ui::TEdit::ReadOnly()) {
        ui::Beep();
        return true;
    }
    const std::string base = wholeSelected ? std::string() : text;
    const std::string step = gkDateFillStep(base, kind, rtl::Now(), rtl::FormatSettings());
    if (step.empty()) return true;
    SetText(base + step);
    SetSel(static_cast<int>(Text().size()), 0);
    SetModified(true);
    if (Field() != nullptr) link_->SetModified();
    if (OnCheckValue) CheckValue(Text());
    return true;
}

// Applies the picture mask to one character. Backspace is only checked, against the text it would
// leave. Return is swallowed and other control characters pass through. A key that would push the
// text past MaxLength is left to the later steps.
void TgkDBCustomEdit::PictureKey(char& key)
{
    if (key == '\b') {
        if (OnCheckValue && !ui::TEdit::ReadOnly()) CheckValue(TextAfterKey('\b'));
        return;
    }
    if (key == '\r') {
        key = 0;
        return;
    }
    if (static_cast<unsigned char>(key) < 32) return;
    const std::string old = Text();
    std::string text = TextAfterKey(key);
    if (MaxLength() > 0 && static_cast<int>(text.size()) > MaxLength() && text.size() > old.size()) return;
    gkshared::TgkPictureValidator validator(picture_.PictureMask(), picture_.AutoFill());
    gkshared::TPicResult r = validator.Picture(text, picture_.AutoFill());
    if (r == gkshared::prError && !Switches[0]) {
        // A blank at the caret may stand for the next literal; the key goes after it.
        std::string blank = TextAfterKey(' ');
        if (validator.Picture(blank, picture_.AutoFill()) != gkshared::prError) {
            blank += key;
            text = blank;
            r = validator.Picture(text, picture_.AutoFill());
        }
    }
    const bool atEnd = SelStart() + SelLength() >= static_cast<int>(old.size());
    if (r == gkshared::prComplete || r == gkshared::prIncomplete) {
        if (Field() != nullptr) link_->Edit();
        if (!ui::TEdit::ReadOnly()) {
            // The caret lands after the key: start plus new length, minus the old length outside
            // the selection. Old "12" with the caret at 1 becoming "152" gives 1 + 3 - 2 = 2. At
            // the end of the text the caret goes to the end instead, after any literals the fill
            // added.
            const int caret = SelStart() + static_cast<int>(text.size()) - (static_cast<int>(old.size()) - SelLength());
            // settingText_ marks the change as the mask's own while SetText runs.
            settingText_ = true;
            SetText(text);
            settingText_ = false;
            pictureKeyHandled_ = true;
            SetModified(true);
            if (Field() != nullptr) link_->SetModified();
            SetSel(atEnd ? static_cast<int>(text.size()) : std::clamp(caret, 0, static_cast<int>(text.size())), 0);
            DoCheckValue(r == gkshared::prComplete);
        }
        key = 0;
    } else if (r == gkshared::prError && atEnd) {
        ui::Beep();
        key = 0;
    }
}

// On an integer or float field with a display format, only digits and signs are allowed, plus E, e
// and the decimal separator for floats, since StoreText parses by that format. Other bound fields
// use the field's own character test; unbound edits accept every key.
bool TgkDBCustomEdit::NumericKeyRefused(char key) const
{
    const db::TField* f = Field();
    if (f == nullptr) return false;
    const auto* number = dynamic_cast<const db::TNumericField*>(f);
    const bool isInt = dynamic_cast<const db::TIntegerField*>(f) != nullptr;
    const bool isFloat = dynamic_cast<const db::TFloatField*>(f) != nullptr;
    if (number != nullptr && (isInt || isFloat) && !number->DisplayFormat().empty()) {
        // The display format's own characters (currency, grouping) are not typed.
        if (key == '+' || key == '-' || (key >= '0' && key <= '9')) return false;
        if (isFloat && (key == 'E' || key == 'e' || std::string(1, key) == rtl::FormatSettings().DecimalSeparator))
            return false;
        return true;
    }
    return !f->IsValidChar(static_cast<unsigned char>(key));
}

void TgkDBCustomEdit::FinishKey(char& key)
{
    // Printable characters, Backspace, and the Ctrl+V and Ctrl+X control characters count as
    // changes. A bound field is put into edit mode and marked modified, and a non-editable window
    // drops the key.
    const bool change = static_cast<unsigned char>(key) >= 32 || key == '\b' || key == 0x16 || key == 0x18;
    if (change) {
        if (Field() != nullptr && link_->Edit()) link_->SetModified();
        SetModified(true);
        if (!IsEditable()) key = 0;
        return;
    }
    // Escape undoes the edit and hands the focus back to a parent grid.
    if (key == '\x1b') {
        Reset();
        Invalidate();
        key = 0;
        if (auto* g = dynamic_cast<ui::TCustomGrid*>(Parent())) g->SetFocus();
        return;
    }
    // Return and Tab are never typed into a grid cell.
    if (InGrid() && (key == '\r' || key == '\t')) key = 0;
}

// ---- Painting -------------------------------------------------------------------------------

int TgkDBCustomEdit::FrameRingWidth() const { return frame_.IsFrameEnabled() ? 2 : 0; }

// True when the control draws its text itself rather than leaving it to the window. It always does
// so for paint copies, non-editable text, a focused host grid, and when disabled. Otherwise the
// window draws while focused, or while unfocused and left-aligned without a frame.
bool TgkDBCustomEdit::PaintsItself() const
{
    if (gkshared::gkIsPaintCopy(ControlState()) || !IsEditable()) return true;
    const auto* dbGrid = gkshared::gkCellEditorHost(this);
    if (dbGrid != nullptr && dbGrid->HostGrid().Focused()) return true;
    const bool leftWithoutFrame = Alignment() == classes::taLeftJustify && !frame_.IsFrameEnabled();
    return !(focused_ || leftWithoutFrame) || !Enabled();
}

// The control paints over the window whenever it has a frame or draws its own text.
bool TgkDBCustomEdit::PaintsOver() const { return frame_.IsFrameEnabled() || PaintsItself(); }

// Either the full self-paint, or only the frame around the window's text. The frame takes the
// focused look when focused, or when hovered with MouseEnterSameAsFocus.
void TgkDBCustomEdit::PaintOver(ui::TCanvas& canvas)
{
    if (PaintsItself()) {
        PaintSelf(canvas, false);
        return;
    }
    const bool focusedLook = focused_ || (frame_.MouseEnterSameAsFocus && mouseOver_);
    gkPaintNonClientFrame(frame_, focusedLook, false, canvas);
}

void TgkDBCustomEdit::PaintFrame(ui::TCanvas& canvas) { gkDrawFrame(*this, frame_, canvas, focused_); }

void TgkDBCustomEdit::DrawText(ui::TCanvas& canvas, const ui::TRect& rect, int x, int y, const std::string& s)
{
    canvas.TextRect(rect, x, y, s);
}

// A paint copy of a bound edit shows the field's display text, which DisplayTextOf may replace;
// otherwise the current text is shown. A password character stands for each UTF-8 character, not
// each byte.
std::string TgkDBCustomEdit::PaintedText(bool paintCopy) const
{
    std::string text;
    const db::TField* f = Field();
    if (paintCopy && f != nullptr) {
        text = IsMemoEdit() ? f->AsString() : f->DisplayText();
        if (std::string shown; !IsMemoEdit() && DisplayTextOf(f->Text(), shown)) text = shown;
    } else
        text = Text();
    if (PasswordChar() != 0) text.assign(rtl::Utf8CharCount(text), PasswordChar());
    return text;
}

// Paints font, background, aligned text, then the frame. The brush is cleared for the text so the
// background stays, and set solid again afterwards.
void TgkDBCustomEdit::PaintSelf(ui::TCanvas& canvas, bool paintCopy)
{
    const bool transparent = frame_.Transparent() && frame_.IsFrameEnabled() && !focused_;
    SetPaintFont(canvas, paintCopy, transparent);
    const ui::TRect client = ClientRect();
    // Over the window's own edit the border it draws stays.
    const int inset = !paintCopy && ShowsBorder() && !frame_.IsFrameEnabled() ? 2 : 0;
    // A client of 0,0,100,20 with an inset of 2 gives an inner rectangle of 2,2,98,18.
    const ui::TRect inner{client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset};
    PaintBackground(canvas, paintCopy, transparent, inner);
    const std::string text = PaintedText(paintCopy);
    ui::TPoint at = TextOrigin(inset);
    const ui::TRect area = TextArea(inner, paintCopy);
    at.X = AlignedTextLeft(area, canvas.TextWidth(text), at.X);
    canvas.Brush()->SetStyle(ui::bsClear);
    DrawText(canvas, area, at.X, at.Y, text);
    canvas.Brush()->SetStyle(ui::bsSolid);
    if (frame_.IsFrameEnabled() && !paintCopy) PaintFrame(canvas);
}

// Disabled text is gray, and a grid's paint copy takes the grid's font color. An unfocused frame
// can override either with its non-focus color for the transparent or opaque case; clNone means no
// override.
void TgkDBCustomEdit::SetPaintFont(ui::TCanvas& canvas, bool paintCopy, bool transparent) const
{
    canvas.Font()->Assign(*Font());
    if (!Enabled()) {
        canvas.Font()->SetColor(rtl::clGrayText);
    } else if (paintCopy && InGrid()) {
        if (const auto* g = dynamic_cast<const ui::TCustomGrid*>(Parent())) canvas.Font()->SetColor(g->Font()->Color());
    }
    if (frame_.IsFrameEnabled() && !focused_) {
        if (transparent && frame_.NonFocusTransparentFontColor != rtl::clNone)
            canvas.Font()->SetColor(frame_.NonFocusTransparentFontColor);
        else if (!transparent && frame_.NonFocusFontColor != rtl::clNone)
            canvas.Font()->SetColor(frame_.NonFocusFontColor);
    }
}

// The background color is chosen here, but paint copies leave it unfilled.
void TgkDBCustomEdit::PaintBackground(ui::TCanvas& canvas, bool paintCopy, bool transparent,
                                      const ui::TRect& inner) const
{
    rtl::TColor back = Color();
    if (frame_.IsFrameEnabled() && !focused_ && frame_.NonFocusColor != rtl::clNone) back = frame_.NonFocusColor;
    // A transparent edit shows what lies under it: its parent's face.
    if (transparent && Parent() != nullptr) back = Parent()->Color();
    canvas.Brush()->SetColor(back);
    if (!paintCopy) canvas.FillRect(inner);
}

// Mirrors EditRect: in a grid the origin is 2 across and 1 or 2 down. With a frame, the frame
// supplies offsets for the focus state; otherwise the origin is 1 plus the border inset.
ui::TPoint TgkDBCustomEdit::TextOrigin(int inset) const
{
    int x = 1, y = 1;
    if (InGrid()) {
        const auto* g = gkshared::gkCellEditorHost(this);
        x = 2;
        y = g != nullptr && !g->RowLinesShown() ? 1 : 2;
    } else if (frame_.IsFrameEnabled()) {
        frame_.GetTextOffsets(x, y, focused_);
    } else {
        x += inset;
        y += inset;
    }
    return {x, y};
}

// The right edge stops at the client edit rectangle, one pixel further in when a button shows. A
// paint copy uses the whole inner width.
ui::TRect TgkDBCustomEdit::TextArea(const ui::TRect& inner, bool paintCopy) const
{
    ui::TRect area = inner;
    area.Right = std::min(area.Right, GetClientEditRect().Right - (HasButton() && !paintCopy ? 1 : 0));
    if (paintCopy) area.Right = inner.Right;
    return area;
}

// Right alignment leaves 2 pixels at the right: area right 100 and text width 40 give 58.
// Centering gives (left + right - width) / 2, which is 30 for left 0. Left alignment keeps the
// given origin.
int TgkDBCustomEdit::AlignedTextLeft(const ui::TRect& area, int width, int left) const
{
    if (Alignment() == classes::taRightJustify) return area.Right - width - 2;
    if (Alignment() == classes::taCenter) return (area.Left + area.Right - width) / 2;
    return left;
}

}  // namespace editctrls

#pragma once
// A data-aware edit as a library user writes one, for grids that place it over their cells: it
// publishes DataSource and DataField, shows its field's text, puts the record into edit mode
// when a character is typed, and writes its text to the field when it is left (CM_EXIT) or
// when the data set updates the record. Painted as a copy into a grid cell it writes its
// field's text there.
//
// The class is defined here (GW_IMPLEMENT_CLASS): include this header from one source file
// of a test executable only.

#include <string>
#include <vector>

#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

namespace gridtest {

class TStandInDataEdit : public ui::TEdit {
    GW_CLASS(TStandInDataEdit)

public:
    explicit TStandInDataEdit(classes::TComponent* owner) : ui::TEdit(owner)
    {
        link_.SetControl(this);
        link_.OnDataChange = [this](db::TFieldDataLink*) {
            const db::TField* field = link_.Field();
            SetModified(false);
            SetText(field != nullptr ? field->Text() : std::string());
        };
        link_.OnUpdateData = [this](db::TFieldDataLink*) {
            if (db::TField* field = link_.Field()) field->SetText(Text());
        };
    }

    db::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(db::TDataSource* source) { link_.SetDataSource(source); }
    std::string DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    db::TField* Field() const { return link_.Field(); }

    // How often it was told it is left; the texts it painted as copies into grid cells.
    int exits = 0;
    std::vector<std::string> painted;

    // A character typed: the record goes into edit mode first, then the text takes it.
    void Type(const std::string& text)
    {
        for (char c : text) {
            char key = c;
            KeyPress(key);
            SetTextByUser(Text() + key);
        }
    }

protected:
    void KeyPress(char& key) override
    {
        ui::TEdit::KeyPress(key);
        if (key >= ' ' && link_.Field() != nullptr) link_.Edit();
    }
    void Change() override
    {
        ui::TEdit::Change();
        if (Modified() && link_.Field() != nullptr) link_.SetModified();
    }
    void Dispatch(ui::TMessage& m) override
    {
        if (m.Msg == ui::CM_EXIT) {
            ++exits;
            if (Modified()) link_.SetModified();
            link_.UpdateRecord();
        }
        if (m.Msg == ui::WM_PAINT && m.WParam != 0 && ControlState().Contains(csPaintCopy)) {
            auto& canvas = *reinterpret_cast<ui::TCanvas*>(m.WParam);
            const db::TField* field = link_.Field();
            painted.push_back(field != nullptr ? field->Text() : std::string());
            canvas.TextOut(1, 1, painted.back());
            return;
        }
        ui::TEdit::Dispatch(m);
    }

private:
    db::TFieldDataLink link_;
};

GW_IMPLEMENT_CLASS(TStandInDataEdit, ui::TEdit)
{
    p.Component<db::TDataSource>("DataSource", &TStandInDataEdit::DataSource, &TStandInDataEdit::SetDataSource);
    p.String("DataField", &TStandInDataEdit::DataField, &TStandInDataEdit::SetDataField);
}

}  // namespace gridtest

#pragma once
// What a control placed over a data grid's cells asks of the grid that holds it: how the grid
// draws its rows, whether it has the focus and which control it placed, the cell colours of
// a highlighted cell, and, for an expand button, the row model it shifts while a detail opens
// under the current row. The grid implements this interface; the edit controls reach their
// parent grid only through it, so they link the shared code and not the grid control.
//
// Promises:
// - gkCellEditorHost answers the host of a control's parent, nil when the parent is no data
//   grid (a plain grid, a form, a panel).
// - HostGrid is the same object as the host, seen as the base grid (rows, columns, focus,
//   repainting).

#include "platform/classes/Font.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Grids.h"

namespace gkshared {

class IgkExpandControl;
class TgkGridPaintOptions;

class IgkCellEditorHost {
public:
    virtual ~IgkCellEditorHost() = default;

    // ---- The grid as every grid is ---------------------------------------------------------
    virtual ui::TCustomGrid& HostGrid() = 0;
    virtual const ui::TCustomGrid& HostGrid() const = 0;

    // ---- How its cells are drawn -----------------------------------------------------------
    // Lines between the data rows are asked for (the row-lines option).
    virtual bool RowLinesOption() const = 0;
    // The title row is shown (the titles option).
    virtual bool TitlesOption() const = 0;
    // The editor shows all the time (the always-show-editor option).
    virtual bool AlwaysShowEditorOption() const = 0;
    // Row lines are drawn, the fixed rows' switch included.
    virtual bool RowLinesShown() const = 0;
    virtual const TgkGridPaintOptions* PaintOptions() const = 0;
    // The grid's cell colours (its event included) for `field` in a cell of `state`; True
    // when the event handled them.
    virtual bool CalcCellColors(db::TField* field, ui::TGridDrawState state, bool highlight, classes::TFont* font,
                                ui::TBrush* brush) = 0;

    // ---- Focus and the placed control ------------------------------------------------------
    // The grid or its editor has the focus.
    virtual bool HasFocus() const = 0;
    // The custom control placed over the current cell (nil when none).
    virtual ui::TWinControl* PlacedControl() const = 0;
    // Finds the current cell's control and places it over the cell when controls show.
    virtual void PlaceCellControl() = 0;

    // ---- Rows under an expanded detail -----------------------------------------------------
    virtual int TitleOffset() const = 0;
    // The data link's active record (its row among the buffered records) and its data set.
    virtual int ActiveRecord() const = 0;
    virtual db::TDataSet* LinkedDataSet() const = 0;
    // Rows the records are shifted by under an open detail.
    virtual void SetRecordOffset(int value) = 0;
    virtual int RowHeightPercent() const = 0;
    // The RowHeightPercent last set as a property, and going back to it.
    virtual int SavedRowHeightPercent() const = 0;
    virtual void RestoreRowHeightPercent() = 0;
    virtual void UpdateRowCount() = 0;
    // The height shrinks to the rows; True when it changed.
    virtual bool ShrinkHeightToRows() = 0;
    // Suspends redrawing, nested.
    virtual void DisableRedraw() = 0;
    virtual void EnableRedraw(bool repaint) = 0;
    // The child expand button whose detail shows, else the placed one; nil when none.
    virtual IgkExpandControl* GetActiveExpandButton() const = 0;
    // Told by an expand button while it opens or closes its detail; meanwhile the grid keeps
    // its cell control over the cell when the data changes.
    virtual void SetExpanding(bool expanding) = 0;
};

// The data grid that `control` stands in (its parent), nil when there is none.
inline IgkCellEditorHost* gkCellEditorHost(ui::TControl* control)
{
    return control != nullptr ? dynamic_cast<IgkCellEditorHost*>(control->Parent()) : nullptr;
}
inline const IgkCellEditorHost* gkCellEditorHost(const ui::TControl* control)
{
    return control != nullptr ? dynamic_cast<const IgkCellEditorHost*>(control->Parent()) : nullptr;
}
// The host seen as a data grid among other controls (`control` itself, not its parent).
inline IgkCellEditorHost* gkAsCellEditorHost(ui::TControl* control)
{
    return dynamic_cast<IgkCellEditorHost*>(control);
}

}  // namespace gkshared

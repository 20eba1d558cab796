/*
 * Builds the name tables that published properties use for this layer's enumerations and cursor
 * constants, and raises the shared list index error. Each table is a function-local static, built
 * on its first call and returned by reference, so every caller reads the same object. The
 * enumeration tables list their names in the order the enumerators are declared in the header.
 */
#include "platform/ui/Types.h"

#include <string>

#include "platform/rtl/Exceptions.h"

namespace ui {

void ListIndexError(int index)
{
    // The index goes into the message as a decimal number: index 5 gives "List index out of bounds
    // (5)".
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

const classes::TEnumInfo& AlignInfo()
{
    static const classes::TEnumInfo info{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
    return info;
}

const classes::TIntegerIdents& CursorIdents()
{
    // Names are paired with their values because the cursor numbers run 0, -1, -2 down to -22
    // rather than counting up from zero.
    static const classes::TIntegerIdents idents{{
        {"crDefault", crDefault},     {"crNone", crNone},         {"crArrow", crArrow},
        {"crCross", crCross},         {"crIBeam", crIBeam},       {"crSize", crSize},
        {"crSizeNESW", crSizeNESW},   {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE},
        {"crSizeWE", crSizeWE},       {"crUpArrow", crUpArrow},   {"crHourGlass", crHourGlass},
        {"crDrag", crDrag},           {"crNoDrop", crNoDrop},     {"crHSplit", crHSplit},
        {"crVSplit", crVSplit},       {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait},
        {"crNo", crNo},               {"crAppStart", crAppStart}, {"crHelp", crHelp},
        {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},
    }};
    return idents;
}

const classes::TEnumInfo& AnchorInfo()
{
    static const classes::TEnumInfo info{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
    return info;
}

const classes::TEnumInfo& TextLayoutInfo()
{
    static const classes::TEnumInfo info{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
    return info;
}

const classes::TEnumInfo& BiDiModeInfo()
{
    static const classes::TEnumInfo info{
        "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};
    return info;
}

const classes::TEnumInfo& ImeModeInfo()
{
    static const classes::TEnumInfo info{"TImeMode",
                                         {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha",
                                          "imHira", "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"}};
    return info;
}

const classes::TEnumInfo& DragKindInfo()
{
    static const classes::TEnumInfo info{"TDragKind", {"dkDrag", "dkDock"}};
    return info;
}

}  // namespace ui

// What the editor's classes publish, name by name and in order, and that every value the
// editor publishes is written to a form and read back as it was.

#include <gtest/gtest.h>

#include "editor/Keywords.h"
#include "editor/TextHighlighter.h"
#include "editor/TextMemo.h"
#include "platform/classes/ClassRegistry.h"
#include "tests/support/PublishedList.h"

namespace editor::test {
namespace {

class EditorPublishedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::RegisterUiClasses();
        classes::RegisterClasses<TTextMemo, TTextHighlighter>();
    }
};

TEST_F(EditorPublishedLists, TextMemo)
{
    gwtest::ExpectPublishes(
        TTextMemo::StaticClassInfo(),
        {// inherited
         "Align", "Anchors", "BiDiMode", "Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode",
         "Enabled", "Font", "ParentBiDiMode", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
         "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
         // the standard mouse, key, drag, dock, enter, exit and context-popup events
         "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnKeyDown", "OnKeyPress", "OnKeyUp",
         "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEndDock", "OnStartDock", "OnEnter", "OnExit",
         "OnContextPopup",
         // its own
         "Alignment", "AltFont", "ApplyKeyWords", "ApplyStartStopKeys", "BackgroundBmp", "BorderStyle", "CaretWidth",
         "ColumnWrap", "DisplayOnly", "EnableHotKeys", "EndOfTextMark", "HideSelection", "HighlightBackgnd",
         "HighlightColor", "Highlighter", "Justified", "Keywords", "LeftMargin", "LineBreak", "LineHeight", "Lines",
         "MouseWheelFactor", "NullReplacement", "Options", "Overwrite", "PassOverCodes", "ReadOnly", "RightLinePen",
         "RightLinePos", "RightMargin", "ScrollBars", "SelBackColor", "SelTextColor", "Separators",
         "ShowEndParSelected", "SpecUnderline", "StartStopKeys", "StaticFormat", "TabStops", "UndoMaxLevel",
         "UndoMaxSpace", "UpdateMode", "UpperCaseType", "WantTabs", "WordWrap",
         // its events
         "OnChange", "OnStyleChange", "OnSelMove", "OnHScroll", "OnVScroll", "OnProgress", "OnParse", "OnContext",
         "OnBeforeChange", "OnAfterMouseDown"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TTextMemo(o); });
}

// The keyword lists are stored through their own "Strings" and "Keys"; the highlighter is a
// plain component.
TEST_F(EditorPublishedLists, KeywordListsAndHighlighterPublishNothingOfTheirOwn)
{
    gwtest::ExpectPublishes(TKeywordList::StaticClassInfo(), {});
    gwtest::ExpectPublishes(TStartStopKeyList::StaticClassInfo(), {});
    gwtest::ExpectPublishes(TTextHighlighter::StaticClassInfo(), {});
}

}  // namespace
}  // namespace editor::test

// What the visual query publishes, name by name and in order, and that every value it
// publishes is written to a form and read back as it was.

#include <gtest/gtest.h>

#include "VQueryTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "tests/support/PublishedList.h"
#include "vquery/VQuery.h"

namespace {

using vquery::TmfVQuery;

class VQueryPublishedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::RegisterUiClasses();
        classes::RegisterClasses<TmfVQuery>();
    }
    // The unjoined-query warning and any other box are answered, never shown.
    ui::TScriptedDialogs dialogs;
    ui::TDialogServiceScope scope{dialogs};
};

TEST_F(VQueryPublishedLists, VisualQuery)
{
    gwtest::ExpectPublishes(
        TmfVQuery::StaticClassInfo(),
        {"ConnectionType", "ADOConnection", "Database", "DBTableListBox", "LoadTableListBox", "SortListBox",
         "AllowDuplicateJoins", "AutoSizeTable", "JoinDefaultColor", "JoinDefaultSelColor", "LogicalSQLNames",
         "SelectDistinct", "ShowJoinCaptions", "ShowJoinComment", "AdvanceJoin", "ShowSystemTables", "ShowSynonyms",
         "ShowSystemViews", "ShowViews", "SQLCommentStartChars", "SQLCommentEndChars", "UseDefaultQuoteChars",
         "CustomQuoteChars", "UseDefaultFilterDialog", "UseDefaultSqlViewerDialog", "FilterPic", "SortASCPic",
         "SortDESCPic", "SQL", "OnVJoinClick", "OnVTableAdd", "OnVTableMove", "OnVTableRemove", "OnVTableSelect",
         "OnVTableShowFilterDlg",
         // inherited
         "Align", "BorderStyle", "Color", "Font", "PopupMenu", "BevelInner", "BevelOuter", "BorderWidth", "OnDragDrop",
         "OnDragOver", "OnMouseDown", "OnMouseUp", "OnResize"});
    // SQL is the statement made afresh from the canvas on every read: nothing to store.
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TmfVQuery(o); }, {"SQL"});
}

}  // namespace

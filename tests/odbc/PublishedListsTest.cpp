// What the ODBC components publish, name by name and in order, and that every value the
// database publishes is written to a form and read back as it was.

#include <gtest/gtest.h>

#include "odbc/Database.h"
#include "odbc/Params.h"
#include "odbc/Query.h"
#include "odbc/Session.h"
#include "platform/classes/ClassRegistry.h"
#include "tests/support/PublishedList.h"

namespace {

using namespace odbc;

class OdbcPublishedLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui::RegisterUiClasses();
        classes::RegisterClasses<TdbDataBase, TdbSession>();
    }
};

TEST_F(OdbcPublishedLists, DataBase)
{
    gwtest::ExpectPublishes(TdbDataBase::StaticClassInfo(),
                            {"DataBaseName", "DriverCompletion", "OdbcCursors", "OnConnect", "Params", "Session",
                             "TransIsolation", "WaitCursor", "ShowWaitCursor"});
    gwtest::ExpectStoredAndReadBack([](classes::TComponent* o) { return new TdbDataBase(o); });
}

// The session, the query data set and a parameter publish nothing beyond a component's
// name and tag.
TEST_F(OdbcPublishedLists, SessionQueryAndParameterPublishNothingOfTheirOwn)
{
    gwtest::ExpectPublishes(TdbSession::StaticClassInfo(), {});
    gwtest::ExpectPublishes(TdbCustomQuery::StaticClassInfo(), {});
    gwtest::ExpectPublishes(TdbParam::StaticClassInfo(), {});
}

}  // namespace

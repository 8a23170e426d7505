// The bridges of the host database: made when its opening ends, handed to
// the engine and to the SQL side, answering for that database, and gone
// when it goes so that no engine thread reaches a closed database.
#include <gtest/gtest.h>

#include "database/services/VComponentBridgeDB8Z.h"
#include "database/services/VComponentBridgeSQL.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/engine/DB8ZApplicationIntf.h"

namespace ovak {
namespace {

TEST(DatabaseBridges, TheEngineGetsTheBridgesOfTheOpenDatabaseUntilItGoes)
{
    ASSERT_EQ(DB8ZGetApplicationIntf(), nullptr);
    auto structure = AdoptRef(new VFile(VFilePath(VString("/base/Project/base.8ZProject"))));
    auto database = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, true, false));
    InstallDatabaseBridges(database.Get());

    VComponentBridgeDB8Z* engine = GetEngineCallbacksBridge();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(DB8ZGetApplicationIntf(), engine);
    EXPECT_EQ(DB8ZGetGraphicsIntf(), engine);
    ASSERT_NE(GetSQLServerBridge(), nullptr);
    EXPECT_EQ(CB8ZMethodExecutor::GetDatabase(), database.Get());

    // The SQL side answers for that database.
    VFilePath path;
    EXPECT_EQ(GetSQLServerBridge()->GetDBStructurePath(path), VE_OK);
    EXPECT_EQ(path.GetPath().ToStdString(), "/base/Project/base.8ZProject");
    GetSQLServerBridge()->EnableAllTriggers(false);
    EXPECT_FALSE(database->AreAllTriggersEnabled());

    // Nothing REST is open: no web server, so no login.
    EXPECT_FALSE(DB8ZGetApplicationIntf()->AcceptRestConnection(VString("a"), VString("b"), VUUID(),
                                                                VString("::ffff:10.0.0.1"), false, nullptr));

    // Another database leaves them alone; this one's end takes them away.
    auto other = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    UninstallDatabaseBridges(other.Get());
    EXPECT_EQ(DB8ZGetApplicationIntf(), engine);
    database = nullptr;
    EXPECT_EQ(DB8ZGetApplicationIntf(), nullptr);
    EXPECT_EQ(DB8ZGetGraphicsIntf(), nullptr);
    EXPECT_EQ(GetB8ZSQLHost(), nullptr);
    EXPECT_EQ(GetSQLServerBridge(), nullptr);
    // Queued SQL calls no longer name the closed database.
    EXPECT_EQ(CB8ZMethodExecutor::GetDatabase(), nullptr);
}

}  // namespace
}  // namespace ovak

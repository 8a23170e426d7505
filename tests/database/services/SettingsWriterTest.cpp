// Writing the database settings back to their files: the writer hands out
// the most specific layer of the application database (a throw-away one for
// any other database) and writes the changed layers when it ends; a file
// that cannot be written leaves the layer changed and the old file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>
#include <string>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "app/detail/V8ZCoreApplication.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "app/startup/detail/V8ZAppClosing.h"
#include "database/V8ZUserLockManager.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/services/V8ZDatabaseBridges.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZSettingsWriter.h"
#include "platform/core/VError.h"
#include "security/VSecurityManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {
namespace {

std::string ReadText(const std::string& inPath)
{
    std::ifstream in(inPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A project on disk: <root>/Project/base.8ZProject and <root>/Data/base.8ZD,
// opened as the application database with three settings layers.
class SettingsWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        std::string root = (std::filesystem::temp_directory_path() / "settings_writerXXXXXX").string();
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        fRoot = root;
        ASSERT_EQ(mkdir((fRoot + "/Project").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((fRoot + "/Data").c_str(), 0755), 0);
        auto structure = AdoptRef(new VFile(VFilePath(VString((fRoot + "/Project/base.8ZProject").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot + "/Data/base.8ZD").c_str()))));
        fApp = AdoptRef(new V8ZDatabase_application(structure.Get(), data.Get(), true, false));
        VOpeningSettings& s = fApp->GetSettings();
        s.fStructure = AdoptRef(new VPreferences);
        s.fUser = AdoptRef(new VPreferences(s.fStructure.Get()));
        s.fUserData = AdoptRef(new VPreferences(s.fUser.Get()));
        SetHostDatabase(fApp.Get());
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        fApp = nullptr;
        std::string command = "rm -rf '" + fRoot + "'";
        (void)std::system(command.c_str());
        VErrorContext::Current().Clear();
    }
    std::string DataSettings() const { return fRoot + "/Data/Settings/settings.8ZSettings"; }
    std::string UserSettings() const { return fRoot + "/Settings/settings.8ZSettings"; }
    std::string StructureSettings() const { return fRoot + "/Project/Sources/settings.8ZSettings"; }
    int32_t StoredPort(const std::string& inPath) const
    {
        auto layer = AdoptRef(new VPreferences);
        EXPECT_EQ(layer->LoadFromFile(VFilePath(VString(inPath.c_str()))), VE_OK);
        return layer->GetValue(SettingsWebOnRemote::port_number);
    }

    std::string fRoot;
    VRefPtr<V8ZDatabase_application> fApp;
};

TEST_F(SettingsWriterTest, ChangesGoToTheMostSpecificLayerAndOnlyChangedLayersAreWritten)
{
    {
        V8ZSettingsWriter writer(fApp.Get());
        ASSERT_EQ(writer.GetSettings(), fApp->GetSettings().fUserData.Get());
        writer.GetSettings()->SetValue(SettingsWebOnRemote::port_number, 8123);
        // Nothing is written while the writer is in use.
        EXPECT_NE(access(DataSettings().c_str(), F_OK), 0);
    }
    EXPECT_EQ(StoredPort(DataSettings()), 8123);
    EXPECT_FALSE(fApp->GetSettings().fUserData->IsModified());
    EXPECT_NE(access(UserSettings().c_str(), F_OK), 0);
    EXPECT_NE(access(StructureSettings().c_str(), F_OK), 0);

    // Without a data-file layer the user layer takes the change.
    fApp->GetSettings().fUserData = nullptr;
    {
        V8ZSettingsWriter writer(fApp.Get());
        ASSERT_EQ(writer.GetSettings(), fApp->GetSettings().fUser.Get());
        writer.GetSettings()->SetValue(SettingsWebOnRemote::port_number, 9000);
    }
    EXPECT_EQ(StoredPort(UserSettings()), 9000);

    // A changed structure layer goes to the project's Sources folder.
    fApp->GetSettings().fStructure->SetValue(SettingsWebOnRemote::port_number, 77);
    EXPECT_TRUE(opening_FlushDatabaseSettings(fApp.Get()));
    EXPECT_EQ(StoredPort(StructureSettings()), 77);
}

TEST_F(SettingsWriterTest, AnotherDatabaseWritesIntoAThrowAwayLayer)
{
    auto other = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    {
        V8ZSettingsWriter writer(other.Get());
        VPreferences* layer = writer.GetSettings();
        ASSERT_NE(layer, nullptr);
        EXPECT_NE(layer, fApp->GetSettings().fUserData.Get());
        layer->SetValue(SettingsWebOnRemote::port_number, 1);
    }
    EXPECT_FALSE(fApp->GetSettings().fUserData->IsModified());
    EXPECT_NE(access(DataSettings().c_str(), F_OK), 0);
    V8ZSettingsWriter none(nullptr);
    EXPECT_NE(none.GetSettings(), nullptr);
}

TEST_F(SettingsWriterTest, AWriterWaitsWhileAnotherHolderHasTheSettingsAndSharesItsOwnWithAnInnerWriter)
{
    V8ZUserLockManager* manager = fApp->GetUserLockManager();
    ASSERT_NE(manager, nullptr);
    // Someone else (another process, an editor of the settings) holds them.
    VRefPtr<V8ZUserLock> held =
        AdoptRef(manager->AcquireDatabaseSettings(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    std::atomic<bool> writing{false};
    std::thread writer([&] {
        V8ZSettingsWriter settings(fApp.Get());
        writing = true;
        settings.GetSettings()->SetValue(SettingsWebOnRemote::port_number, 7001);
        // A writer inside it neither waits for its own task's lock nor
        // takes a second one.
        V8ZSettingsWriter inner(fApp.Get());
        inner.GetSettings()->SetValue(SettingsWebOnRemote::port_number, 7002);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(writing.load());
    EXPECT_NE(access(DataSettings().c_str(), F_OK), 0);
    held = nullptr;   // given back
    writer.join();
    EXPECT_TRUE(writing.load());
    EXPECT_EQ(StoredPort(DataSettings()), 7002);
    // Every lock went with its writer.
    VRefPtr<V8ZUserLock> again =
        AdoptRef(manager->AcquireDatabaseSettings(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    EXPECT_TRUE(again);
}

TEST_F(SettingsWriterTest, UsersAndGroupsAreLockedThroughTheDatabasesUserLocks)
{
    V8ZUserLockManager* manager = fApp->GetUserLockManager();
    ASSERT_NE(manager, nullptr);
    auto security = AdoptRef(new VSecurityManager(fApp.Get()));
    // Held by someone else: another process cannot take them.
    VRefPtr<V8ZUserLock> held =
        AdoptRef(manager->AcquireUsersGroups(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    ASSERT_TRUE(held);
    bool refused = false;
    std::thread other([&] {
        VRefPtr<V8ZUserLock> lock = AdoptRef(security->Lock(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
        refused = !lock;
    });
    other.join();
    EXPECT_TRUE(refused);
    held = nullptr;
    // Given back: the manager takes them, and gives them back in turn.
    VRefPtr<V8ZUserLock> mine = AdoptRef(security->Lock(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    EXPECT_TRUE(mine);
    mine = nullptr;
    VRefPtr<V8ZUserLock> again =
        AdoptRef(manager->AcquireUsersGroups(V8ZUserLockManager::kLockOption_OneAttempt, nullptr));
    EXPECT_TRUE(again);
    // Without a database there is no lock to take.
    auto alone = AdoptRef(new VSecurityManager(true));
    EXPECT_EQ(alone->Lock(V8ZUserLockManager::kLockOption_OneAttempt, nullptr), nullptr);
}

TEST_F(SettingsWriterTest, AFileThatCannotBeWrittenKeepsTheOldOneAndTheChange)
{
    // The user layer's file exists; the data-file layer cannot be written
    // (its folder's name is taken by a file).
    fApp->GetSettings().fUser->SetValue(SettingsWebOnRemote::port_number, 1111);
    ASSERT_TRUE(opening_FlushDatabaseSettings(fApp.Get()));
    const std::string before = ReadText(UserSettings());
    ASSERT_FALSE(before.empty());
    {
        std::ofstream blocker(fRoot + "/Data/Settings");
        blocker << "not a folder";
    }
    fApp->GetSettings().fUserData->SetValue(SettingsWebOnRemote::port_number, 2222);
    fApp->GetSettings().fUser->SetValue(SettingsWebOnRemote::port_number, 3333);

    EXPECT_FALSE(opening_FlushDatabaseSettings(fApp.Get()));
    EXPECT_FALSE(VErrorContext::Current().IsEmpty());
    EXPECT_TRUE(fApp->GetSettings().fUserData->IsModified());
    // The layers after the failed one are not written either: the files
    // stay a consistent set.
    EXPECT_TRUE(fApp->GetSettings().fUser->IsModified());
    EXPECT_EQ(ReadText(UserSettings()), before);
    EXPECT_EQ(ReadText(fRoot + "/Data/Settings"), "not a folder");

    // Once the way is clear, the next flush writes both.
    ASSERT_EQ(unlink((fRoot + "/Data/Settings").c_str()), 0);
    EXPECT_TRUE(opening_FlushDatabaseSettings(fApp.Get()));
    EXPECT_EQ(StoredPort(DataSettings()), 2222);
    EXPECT_EQ(StoredPort(UserSettings()), 3333);
}

TEST_F(SettingsWriterTest, APackedProjectKeepsItsStructureSettingsInItsArchive)
{
    VFilePath path;
    VFile packed(VFilePath(VString((fRoot + "/base.8ZZ").c_str())));
    EXPECT_FALSE(opening_GetSettingsLayerPath(eSettingsLayer_Structure, &packed, nullptr, path));
    EXPECT_FALSE(opening_GetSettingsLayerPath(eSettingsLayer_UserData, &packed, nullptr, path));
    EXPECT_TRUE(opening_GetSettingsLayerPath(eSettingsLayer_User, &packed, nullptr, path));
    EXPECT_EQ(path.GetPath().ToStdString(), fRoot + "/Settings/settings.8ZSettings");
}

TEST_F(SettingsWriterTest, ADatabaseParameterChangeIsSavedAtOnce)
{
    interp_test::Harness harness;
    VDBParamRequest request;
    request.fSelector = 22;   // the web port of remote clients
    request.fSet = true;
    request.fValue = 8088;
    request.fDatabase = fApp.Get();
    request.fContext = &harness.Context();
    (void)GetSetDBParam(request, nullptr);
    EXPECT_EQ(StoredPort(DataSettings()), 8088);
}

TEST_F(SettingsWriterTest, ClosingTheDatabaseSavesItsSettingsAndTakesItsBridgesAway)
{
    InstallDatabaseBridges(fApp.Get());
    ASSERT_NE(DB8ZGetApplicationIntf(), nullptr);
    fApp->GetSettings().fUserData->SetValue(SettingsWebOnRemote::port_number, 4444);
    fApp->SetStartupStatus(kStartupMethod_None);   // no exit method to run
    application = true;
    EXPECT_TRUE(CloseApplicationDatabase());
    EXPECT_EQ(gDatabase_application, nullptr);
    EXPECT_EQ(StoredPort(DataSettings()), 4444);
    EXPECT_EQ(DB8ZGetApplicationIntf(), nullptr);
    EXPECT_EQ(GetSQLServerBridge(), nullptr);
    // The quit flags the closing raised are the application's, not this test's.
    quitglobal = false;
    quit = false;
    fermepourquit = false;
    okkillpremieretache = false;
}

}  // namespace
}  // namespace ovak

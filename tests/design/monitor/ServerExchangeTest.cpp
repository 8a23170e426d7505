// The update request of remote administration over a real server on
// 127.0.0.1: a client at version 0 gets the server model's full snapshot
// and rebuilds the same model; after a console row is added and another
// removed, asking with its version brings exactly the changes; a client
// from the future gets a full snapshot again; once the Designer has a
// password, a client that did not log in is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "tests/clientserver/support/ClientConnections.h"

namespace ovak {
namespace {

// The texts of a model's console rows, in order.
std::vector<std::string> ConsoleTexts(const V8ZServerDataController& inModel)
{
    std::vector<std::string> texts;
    for (const VObjectController* row : inModel.GetConsoleArray()->GetObjects())
        texts.push_back(row->GetValues()[0]->GetName().ToStdString());
    return texts;
}

class ServerExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        monitor_RegisterServerRequests();
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        fServer.SetSecurityManager(fUsers.Get());
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());
        fModel = new V8ZServerDataController;
        fModel->SetClock([this] { return fNow; });
        fModel->SetRemoteForTest(false);
        ASSERT_TRUE(fModel->Init());
        V8ZMonitor::Get()->AdoptDataController(fModel);
        AddConsoleRow("first");
        ASSERT_EQ(cstest::ConnectClient(fClient, "127.0.0.1:" + std::to_string(fServer.GetPort()), fConnections), 0);
    }
    void TearDown() override
    {
        for (void* connection : fConnections)
            (void)closecomm(connection);
        fServer.Stop();
        V8ZMonitor::Get()->AdoptDataController(nullptr);
        SetHostDatabase(nullptr);
    }
    void AddConsoleRow(const char* inText)
    {
        auto row = AdoptRef(new VObjectController_Console);
        for (EValueControllerType type : {83, 84, 85}) {
            VRefPtr<VValueController> cell = AdoptRef(VValueController::Factory(type));
            cell->_SetName(VString(inText));
            row->_AddValue(cell.Get());
        }
        fModel->GetConsoleArray()->AddObject(row.Get(), fModel->GetVersion() + 1);
        fRows.push_back(row.Get());
        fNow += 1000;
    }
    // Sends the update request with the remote model's state and applies
    // the reply to it; the request's error, else the reader's.
    VError Update(V8ZServerDataController& ioRemote, int64_t inVersion)
    {
        SetHostDatabase(fClient.Get());
        St8ZRequest request(fClient.Get(), fClient->GetSharedConnection(), kRequest_MonitorUpdate, false, false);
        VStream* out = request->GetOutputStream();
        out->PutLong8(inVersion);
        out->PutLong(int32_t(ioRemote.GetTimeOfLastChange()));
        out->PutLong8(inVersion);
        if (VError err = request->Send(); err != VE_OK)
            return err;
        return ioRemote.ReadFromStream(request->GetInputStream());
    }
    VRefPtr<V8ZServerDataController> Remote()
    {
        auto remote = AdoptRef(new V8ZServerDataController);
        remote->SetRemoteForTest(true);
        EXPECT_TRUE(remote->Init());
        return remote;
    }

    V8ZServer fServer;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServerDataController* fModel = nullptr;   // the monitor's
    uint32_t fNow = 1000;
    VRefPtr<V8ZDatabase_application> fClient;
    std::vector<void*> fConnections;
    std::vector<VObjectController*> fRows;
};

TEST_F(ServerExchange, ASnapshotThenTheChangesBringTheClientToTheServersModel)
{
    VRefPtr<V8ZServerDataController> remote = Remote();
    ASSERT_EQ(Update(*remote, 0), VE_OK);
    EXPECT_EQ(remote->GetVersion(), fModel->GetVersion());
    ASSERT_EQ(remote->GetValues().size(), fModel->GetValues().size());
    for (size_t i = 0; i < fModel->GetValues().size(); ++i)
        EXPECT_EQ(remote->GetValues()[i]->GetName().ToStdString(), fModel->GetValues()[i]->GetName().ToStdString())
            << i;
    EXPECT_EQ(ConsoleTexts(*remote), std::vector<std::string>{"first"});

    // A row added, the first deleted: the next request brings both.
    AddConsoleRow("second");
    fModel->GetConsoleArray()->DeleteObjectWithID(fRows[0]->GetID(), fModel->GetVersion() + 1);
    const int64_t known = remote->GetVersion();
    ASSERT_EQ(Update(*remote, known), VE_OK);
    EXPECT_GT(remote->GetVersion(), known);
    EXPECT_EQ(remote->GetVersion(), fModel->GetVersion());
    EXPECT_EQ(ConsoleTexts(*remote), std::vector<std::string>{"second"});

    // A version the server never had: a fresh model gets everything.
    VRefPtr<V8ZServerDataController> fresh = Remote();
    ASSERT_EQ(Update(*fresh, fModel->GetVersion() + 1000), VE_OK);
    EXPECT_EQ(fresh->GetValues().size(), fModel->GetValues().size());
    EXPECT_EQ(ConsoleTexts(*fresh), std::vector<std::string>{"second"});
}

TEST_F(ServerExchange, OnlyTheAdministrationWatchesTheServer)
{
    // No longer free access: a client that did not log in is refused.
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("secret")));
    VRefPtr<V8ZServerDataController> remote = Remote();
    EXPECT_NE(Update(*remote, 0), VE_OK);
    EXPECT_EQ(remote->GetVersion(), 0);
    EXPECT_TRUE(remote->GetValues().empty());
}

}   // namespace
}   // namespace ovak

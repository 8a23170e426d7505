// User rows over a real server registry: a connected user gets a row at a
// new version with its names, address and login time (a user without a
// client connection gets none), a detached user's row goes in the next
// cycle, the rows travel in the array record, and the processor time of
// the tasks that serve a user is totalled in its row and taken back when
// the task's row goes.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VObjectController_User.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "tests/design/monitor/MonitorTestSupport.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;

// Adds users straight to a local server object, starts real tasks that use a set amount of
// processor time, and checks the rows the data model makes of them. Nothing happens on its own
// time: a test changes users or tasks, calls Cycle() to move the clock and update the model, then
// reads the rows through Users() and Processes(). The server is registered before the model starts
// and unregistered after it has stopped, so the model can find it during its whole run. Tests get
// raw pointers, while the fixture holds the references behind them.
class UserRows : public monitortest::ModelOverTasks {
protected:
    void SetUp() override
    {
        TaskTest::SetUp();
        clientserver_SetApplicationServer(&fServer);
        StartModel();
    }
    void TearDown() override
    {
        StopTasksAndModel();
        // A test may have detached a user already, as the first one does with ann, so detaching
        // has to accept a user that is no longer attached.
        for (auto& user : fUsers)
            fServer._DetachServerUser(user.Get());
        // Users go before connections because each user was built over a raw connection pointer.
        fUsers.clear();
        fConnections.clear();
        clientserver_SetApplicationServer(nullptr);
        TaskTest::TearDown();
    }
    // A user of the server; with a client connection unless inLocal.
    V8ZServerUser* AddUser(const char* inLogin, const char* inHost, const char* inIP, bool inLocal = false)
    {
        auto info = AdoptRef(new VValueBag);
        info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_name), VString(inHost));
        info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::host_ip), VString(inIP));
        info->SetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name),
                        VString(("sys-" + std::string(inLogin)).c_str()));
        V8ZConnection* connection = nullptr;
        if (!inLocal) {
            // The fixture's reference keeps the connection alive; the user is given only the plain
            // pointer. A local user keeps the null from above.
            fConnections.push_back(AdoptRef(new V8ZConnection(nullptr)));
            connection = fConnections.back().Get();
        }
        auto user = AdoptRef(new V8ZServerUser(&fServer, connection, info.Get()));
        user->SetLoginUserName(VString(inLogin));
        fServer._AddServerUser(user.Get());
        fUsers.push_back(user);
        // The pointer is borrowed from fUsers and stays valid after _DetachServerUser, until
        // TearDown clears the list.
        return user.Get();
    }
    int64_t Cycle()
    {
        // The clock moves before the update, so values with an interval shorter than 2000 ms are
        // due again without any real waiting.
        fNow += 2000;
        fModel->UpdateValuesIfNeeded();
        return fModel->GetVersion();
    }
    VObjectsArrayController_Users* Users() const
    {
        // The cast is unchecked: it relies on the model creating its users array with this type.
        return static_cast<VObjectsArrayController_Users*>(fModel->GetUsersArray());
    }
    VObjectsArrayController_Processes* Processes() const
    {
        return static_cast<VObjectsArrayController_Processes*>(fModel->GetProcessesArray());
    }
    static std::string TextOf(VObjectController* inRow, const char* inColumn)
    {
        VString text;
        // The lookup result is used directly, so inColumn must name a column the row has.
        inRow->GetValueControllerWithName(VString(inColumn))->GetFormattedString(text);
        return text.ToStdString();
    }
    // A task that burns inMs of processor time, then waits to be killed.
    VTask* StartSpinner(int32_t inMs)
    {
        // Shared by value with the task, because the task goes on running after this function has
        // returned.
        auto done = std::make_shared<std::atomic<bool>>(false);
        VRefPtr<VTask> task = StartTask(eTaskStylePreemptive, [done, inMs](VTask* self) {
            timespec start{}, now{};
            // This clock counts only the processor time of the calling thread, so waiting or a
            // busy machine does not shorten the burn.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            // volatile keeps the compiler from removing the loop that does the work.
            volatile uint64_t sink = 0;
            do {
                for (int i = 0; i < 100000; ++i)
                    sink = sink + uint64_t(i);
                // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives
                // 1000 - 800 = 200 ms.
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < inMs);
            done->store(true);
            // The task stays alive after its burn so that its row remains to be read; it looks for
            // a kill between waits of 20 ms.
            while (!self->IsDying())
                (void)VTask::WaitAndExecuteMessages(20);
            return 0;
        });
        fTasks.push_back(task);
        // Returning only after the burn means that a following Cycle() sees the full time. EXPECT
        // is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(testing_ipc::ServeUntil([&] { return done->load(); }, 20000));
        return task.Get();
    }

    V8ZServer fServer;
    // Declared after fServer, so both lists are destroyed before it.
    std::vector<VRefPtr<V8ZServerUser>> fUsers;
    std::vector<VRefPtr<V8ZConnection>> fConnections;
};

TEST_F(UserRows, AConnectedUserHasARowUntilItDetaches)
{
    // Taken before the users exist, to ask later for the changes since then.
    const int64_t before = fModel->GetVersion();
    V8ZServerUser* ann = AddUser("ann", "ann-laptop", "10.0.0.5");
    AddUser("local", "here", "127.0.0.1", true);
    const int64_t addedAt = Cycle();
    EXPECT_GT(addedAt, before);
    ASSERT_EQ(Users()->GetObjectCount(), 1u);
    VObjectController* row = Users()->GetObjects()[0];
    ASSERT_EQ(row->GetValues().size(), 9u);
    // The order matters as well as the names: the loop compares by position.
    const char* names[] = {"Name",      "MachineName",    "SessionName",     "MachineType_L", "IPAdress",
                           "LoginDate", "ConnectionType", "ProcessorTime_L", "RTActivity"};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(row->GetValues()[i]->GetName().ToStdString(), names[i]);
    EXPECT_EQ(TextOf(row, "Name"), "ann");
    EXPECT_EQ(TextOf(row, "MachineName"), "ann-laptop");
    EXPECT_EQ(TextOf(row, "SessionName"), "sys-ann");
    EXPECT_EQ(TextOf(row, "IPAdress"), "10.0.0.5");
    EXPECT_EQ(TextOf(row, "ConnectionType"), "-");
    EXPECT_EQ(row->GetValueControllerWithName(VString("MachineType_L"))->GetLong(), 2);
    auto* login = static_cast<VValueController_UserProxy*>(row->GetValueControllerWithName(VString("LoginDate")));
    EXPECT_TRUE(login->IsLoginTimeKnown());
    VTime time;
    login->GetTime(time);
    EXPECT_EQ(time.GetStamp(), ann->GetLoginTime().GetStamp());

    // The call returns a reference that the caller must release, so AdoptRef takes it over.
    VRefPtr<VObjectController_User> found = AdoptRef(Users()->RetainVOCUserForV8ZServerUser(ann));
    EXPECT_EQ(found.Get(), row);
    // The local user has no row, and so the answer is null, as it is for a null user.
    EXPECT_EQ(Users()->RetainVOCUserForV8ZServerUser(fUsers[1].Get()), nullptr);
    EXPECT_EQ(Users()->RetainVOCUserForV8ZServerUser(nullptr), nullptr);

    // The rows travel in the array record with their columns.
    VPtrStream out;
    ASSERT_EQ(out.OpenWriting(), VE_OK);
    ASSERT_EQ(Users()->WriteToStream(&out), VE_OK);
    // A new array without rows, so whatever it holds afterwards came from the stream.
    auto back = AdoptRef(new VObjectsArrayController_Users);
    VConstPtrStream in(out.GetDataPtr(), out.GetDataSize());
    ASSERT_EQ(in.OpenReading(), VE_OK);
    ASSERT_EQ(back->ReadFromStream(&in), VE_OK);
    ASSERT_EQ(back->GetObjectCount(), 1u);
    VObjectController* read = back->GetObjects()[0];
    for (const char* name : names) {
        EXPECT_EQ(TextOf(read, name), TextOf(row, name)) << name;
        EXPECT_EQ(read->GetValueControllerWithName(VString(name))->GetLong(),
                  row->GetValueControllerWithName(VString(name))->GetLong())
            << name;
    }
    auto* readLogin = static_cast<VValueController_UserProxy*>(read->GetValueControllerWithName(VString("LoginDate")));
    EXPECT_TRUE(readLogin->IsLoginTimeKnown());
    VTime readTime;
    readLogin->GetTime(readTime);
    EXPECT_EQ(readTime.GetStamp(), time.GetStamp());

    // Detached: flagged by the look at the removed users, gone in that
    // cycle at its version; a reader from before sees neither event.
    fServer._DetachServerUser(ann);
    const int64_t deletedAt = Cycle();
    EXPECT_EQ(Users()->GetObjectCount(), 0u);
    std::map<int32_t, int64_t> added, deleted;
    // With versions 5 before, 6 added and 7 deleted, asking since 6 gives only the deletion, while
    // asking since 5 finds both events, which cancel out.
    fModel->GetAddedAndDeletedObjectsWithNoIntersectionSince(addedAt, added, deleted);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted.begin()->second, deletedAt);
    // Emptied so that the first answer cannot be mistaken for part of the second.
    added.clear();
    deleted.clear();
    fModel->GetAddedAndDeletedObjectsWithNoIntersectionSince(before, added, deleted);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(deleted.empty());
}

TEST_F(UserRows, TheProcessorTimeOfTheUsersTasksIsTotalledInItsRow)
{
    V8ZServerUser* ann = AddUser("ann", "ann-laptop", "10.0.0.5");
    V8ZServerUser* bob = AddUser("bob", "bob-desk", "10.0.0.6");
    VTask* first = StartSpinner(300);
    VTask* second = StartSpinner(1200);
    VTask* other = StartSpinner(50);
    // The task called other is given to no user, so its time must show up in neither row.
    ann->AddServedTaskID(first->GetID());
    ann->AddServedTaskID(second->GetID());
    Cycle();
    Cycle();
    ASSERT_EQ(Processes()->GetObjectCount(), 3u);
    auto cpuOf = [](VObjectController* inRow, const char* inColumn) {
        return inRow->GetValueControllerWithName(VString(inColumn))->GetLong();
    };
    // Gives null when the task has no row, which the last checks use.
    auto rowOf = [this](VTask* inTask) {
        return static_cast<VObjectController_Process*>(Processes()->GetVOCForVTask(inTask));
    };
    VRefPtr<VObjectController_User> annRow = AdoptRef(Users()->RetainVOCUserForV8ZServerUser(ann));
    VRefPtr<VObjectController_User> bobRow = AdoptRef(Users()->RetainVOCUserForV8ZServerUser(bob));
    ASSERT_TRUE(annRow && bobRow);
    EXPECT_EQ(rowOf(first)->GetVOCUser(), annRow.Get());
    EXPECT_EQ(rowOf(other)->GetVOCUser(), nullptr);
    // Both shares are read while both rows exist; the second cannot be read once its task is gone.
    const int32_t firstCPU = cpuOf(rowOf(first), "CPUTime_L");
    const int32_t secondCPU = cpuOf(rowOf(second), "CPUTime_L");
    // A share above zero makes sure that taking it back changes the total.
    EXPECT_GE(secondCPU, 2);
    EXPECT_EQ(cpuOf(annRow.Get(), "ProcessorTime_L"), firstCPU + secondCPU);
    // The tasks of nobody are charged to nobody.
    EXPECT_EQ(cpuOf(bobRow.Get(), "ProcessorTime_L"), 0);

    // The second task ends: its row goes and takes its share back.
    second->Kill();
    // The task must really be dead before the next cycle looks at the tasks. The pointer stays
    // usable because fTasks still holds a reference.
    ASSERT_TRUE(second->WaitForDeath(5000));
    Cycle();
    Cycle();
    EXPECT_EQ(rowOf(second), nullptr);
    // Compared with the share read earlier, which works because the first task has only been
    // waiting since its burn.
    EXPECT_EQ(cpuOf(annRow.Get(), "ProcessorTime_L"), firstCPU);
}

}   // namespace
}   // namespace ovak

// A remote client's reading of the server's shutdown notices: the last user
// alone restarts, others quit at once near the deadline or on an immediate
// notice, a countdown shows the server's message (or the localized text),
// and a cancelled shutdown ends the countdown without a quit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/VShutdownProgressIndicator.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/VShutdownAgent.h"
#include "database/VDBStructureNotices.h"
#include "designlists/VDesignLists.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFile.h"
#include "platform/ipc/VTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "resources/CPseudoResManager.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// The fixture registers this id as the application's own server user, so a notice whose last user
// is kMe speaks of this client, and one with kOther of someone else.
const char kMe[] = "0123456789ABCDEF0123456789ABCDEF";
const char kOther[] = "FEDCBA9876543210FEDCBA9876543210";

// Checks with EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot stand
// in a function that returns one; a malformed text fails the test but the id is still returned.
VUUID UUID(const char* inText)
{
    VUUID id;
    EXPECT_TRUE(id.FromHexString(VString(inText)));
    return id;
}

// Holds the state the decision needs: an application that counts as remote, knows its own user id
// and has startup parameters, plus one fixed instant. The tests build their notices with Notice()
// and vary only what the notice says.
class ShutdownNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        fApp = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        fApp->SetRemote(true);
        // The application learns its own user id from this bag; the cases that name kMe or kOther
        // as last user depend on it.
        auto info = AdoptRef(new VValueBag());
        (void)info->SetString(StPackedDictionaryKey("server_user_uuid"), VString(kMe));
        fApp->_SetServerInformation(info.Get());
        // The restart case reads the server name "Shop" back from the parameters it is given, so
        // the name has to be set here.
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Shop"), VString("127.0.0.1:19813"), nullptr);
        fApp->SetStartupParameters(params.Get());
        // Taken once and handed to DecideServerShutdown as the current time, so "2 s left" is
        // exactly 2000 ms however slowly the test runs.
        fNow = VTime::Now();
    }
    // A notice with a deadline in seconds from now (none: no deadline).
    VRefPtr<VValueBag> Notice(int32_t inUsers, const char* inLastUser, bool inAlone, const int* inSecondsLeft)
    {
        auto bag = AdoptRef(new VValueBag());
        (void)bag->SetString(StPackedDictionaryKey("kind"), VString("server_shutdown"));
        (void)bag->SetLong(StPackedDictionaryKey("user_count"), inUsers);
        // A null last user leaves both keys out of the bag, and inAlone is then ignored. This
        // differs from naming another user, which the table covers in a row of its own.
        if (inLastUser != nullptr) {
            (void)bag->SetAttribute(StPackedDictionaryKey("last_user_uuid"), UUID(inLastUser));
            (void)bag->SetBool(StPackedDictionaryKey("last_user_is_alone"), inAlone);
        }
        // Null means the key is absent, not a deadline of zero, which is how a notice that only
        // waits for the clients is built.
        if (inSecondsLeft != nullptr) {
            // Stamps count milliseconds: 3 seconds left gives fNow + 3000. The cast comes before
            // the multiplication, so the product is computed in 64 bits.
            VTime when(fNow.GetStamp() + int64_t(*inSecondsLeft) * 1000);
            (void)bag->SetAttribute(StPackedDictionaryKey("shutdown_time"), when);
        }
        return bag;
    }
    VRefPtr<V8ZDatabase_application> fApp;
    VTime fNow;
};

}   // namespace

TEST_F(ShutdownNotice, WhoQuitsRestartsOrStays)
{
    // Named constants because Notice takes the seconds by address, with null for no deadline; it
    // reads them only during the call.
    const int two = 2, three = 3, sixty = 60;
    // fShutdownNow is input, added to the notice in the loop; the three flags after it are the
    // expected decision.
    struct Case {
        const char* fName;
        VRefPtr<VValueBag> fNotice;
        bool fShutdownNow;
        bool fQuit;
        bool fRestart;
        bool fProgress;
    };
    // The rows pin the edge of the countdown: with 2 s left an ordinary client quits, with 3 s it
    // still shows progress. Being the last user shifts this: at 2 s such a client keeps counting
    // down, and on an immediate notice, while others remain, it neither quits nor shows progress.
    // Alone, it quits and restarts even with 60 s left.
    std::vector<Case> cases = {
        {"last user alone, now", Notice(1, kMe, true, nullptr), true, true, true, false},
        {"last user not alone, now", Notice(2, kMe, false, nullptr), true, false, false, false},
        {"another is the last user, now", Notice(2, kOther, false, nullptr), true, true, false, false},
        {"no last user, now", Notice(2, nullptr, false, nullptr), true, true, false, false},
        {"2 s left", Notice(3, nullptr, false, &two), false, true, false, false},
        {"3 s left", Notice(3, nullptr, false, &three), false, false, false, true},
        {"last user, 2 s left", Notice(2, kMe, false, &two), false, false, false, true},
        {"last user alone, deadline", Notice(1, kMe, true, &sixty), false, true, true, false},
        {"waiting for the clients", Notice(3, nullptr, false, nullptr), false, false, false, true},
    };
    for (Case& c : cases) {
        // The key is written only for the immediate rows; the others are decided without it in the
        // bag.
        if (c.fShutdownNow)
            (void)c.fNotice->SetBool(StPackedDictionaryKey("shutdown_now"), true);
        const VServerShutdownDecision d = DecideServerShutdown(*fApp, *c.fNotice, fNow);
        EXPECT_EQ(d.fQuit, c.fQuit) << c.fName;
        EXPECT_EQ(d.fRestart != nullptr, c.fRestart) << c.fName;
        EXPECT_EQ(d.fShowProgress, c.fProgress) << c.fName;
        EXPECT_FALSE(d.fCanceled) << c.fName;
        // Entered just for the rows where the last user is alone, as the check above ties fRestart
        // to the expected flag.
        if (d.fRestart) {
            VString name;
            d.fRestart->GetServerName(name);
            EXPECT_EQ(name.ToStdString(), "Shop");   // the same server again
            // The restart gets a parameters object of its own, not the one the application holds.
            EXPECT_NE(d.fRestart.Get(), fApp->GetStartupParameters());
        }
    }
}

TEST_F(ShutdownNotice, TheCountdownTextFallsBackFromClientMessageToMessageToTheLocalizedText)
{
    // A minute is far from the 2 s edge, so the decision stays with the countdown and its text.
    const int sixty = 60;
    // One bag serves the three text checks; setting a key again replaces its text. An empty
    // client_message counts like a missing one, which lets "Back at noon" through.
    VRefPtr<VValueBag> notice = Notice(3, nullptr, false, &sixty);
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString(""));
    (void)notice->SetString(StPackedDictionaryKey("message"), VString("Back at noon"));
    VServerShutdownDecision d = DecideServerShutdown(*fApp, *notice, fNow);
    EXPECT_EQ(d.fText.ToStdString(), "Back at noon");
    EXPECT_EQ(d.fUserCount, 3);
    // Compared in whole seconds, so a deadline that lost its milliseconds on the way through the
    // bag would still match.
    EXPECT_EQ(d.fShutdownTime.GetStamp() / 1000, (fNow.GetStamp() + 60000) / 1000);
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString("Save your work"));
    EXPECT_EQ(DecideServerShutdown(*fApp, *notice, fNow).fText.ToStdString(), "Save your work");
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString(""));
    (void)notice->SetString(StPackedDictionaryKey("message"), VString(""));
    // Looks for the name of the localized text within the result instead of comparing a full
    // sentence. With a deadline it is TheServerWillShutDown; the notice below, without one, gets
    // TheServerIsShuttingDown.
    EXPECT_NE(DecideServerShutdown(*fApp, *notice, fNow).fText.ToStdString().find("TheServerWillShutDown"),
              std::string::npos);
    VRefPtr<VValueBag> waiting = Notice(3, nullptr, false, nullptr);
    EXPECT_NE(DecideServerShutdown(*fApp, *waiting, fNow).fText.ToStdString().find("TheServerIsShuttingDown"),
              std::string::npos);
}

namespace {

// Writes each call as a short text into one list, so a single comparison checks which actions ran,
// with what arguments and in which order.
class RecordingActions : public IServerShutdownActions {
public:
    void TerminateProgress() override { fSteps.push_back("terminate"); }
    void ShowProgress(const VTime&, int32_t, const VString& inText) override
    {
        fSteps.push_back("progress " + inText.ToStdString());
    }
    // A null ioQuit means there is no quit to decide, so nothing may be written through it.
    // Otherwise the receiver can set it to false to keep the application running, which fKeep
    // switches on.
    void SignalServerShutdown(const VValueBag&, VDatabaseStartupParameters* inRestart, bool* ioQuit) override
    {
        fSteps.push_back(std::string("signal") + (ioQuit == nullptr ? " without quit" : " quit") +
                         (inRestart != nullptr ? " restart" : ""));
        if (ioQuit != nullptr && fKeep)
            *ioQuit = false;
    }
    // The same call ends the application with or without a restart; null parameters are recorded
    // as a plain "quit".
    void RestartAsynchronously(VDatabaseStartupParameters* inRestart) override
    {
        fSteps.push_back(inRestart != nullptr ? "restart" : "quit");
    }
    std::vector<std::string> fSteps;
    bool fKeep = false;
};

}   // namespace

TEST_F(ShutdownNotice, TheApplicationActsOnTheDecision)
{
    RecordingActions actions;
    // The handler works through this registered pointer to a local object, so it is set back to
    // null before the test returns.
    clientserver_SetServerShutdownActions(&actions);
    auto canceled = AdoptRef(new VValueBag());
    (void)canceled->SetBool(StPackedDictionaryKey("canceled"), true);
    clientserver_HandleServerShutdown(fApp.Get(), *canceled);
    VRefPtr<VValueBag> now = Notice(1, kMe, true, nullptr);
    (void)now->SetBool(StPackedDictionaryKey("shutdown_now"), true);
    clientserver_HandleServerShutdown(fApp.Get(), *now);
    // A receiver of the signal may keep the application running.
    actions.fKeep = true;
    VRefPtr<VValueBag> other = Notice(2, nullptr, false, nullptr);
    (void)other->SetBool(StPackedDictionaryKey("shutdown_now"), true);
    clientserver_HandleServerShutdown(fApp.Get(), *other);
    clientserver_SetServerShutdownActions(nullptr);
    // The cancelled notice gives the first two steps, the lone last user the next two. The third
    // notice stops after "signal quit": fKeep answered false, so no "quit" step follows.
    EXPECT_EQ(actions.fSteps, (std::vector<std::string>{"terminate", "signal without quit", "signal quit restart",
                                                        "restart", "signal quit"}));
}

// The controller's handler of a remote database's notices: a shutdown
// notice goes to the decision, a structure notice of any category is
// passed on to the structure task's mail once the controller acted.
class MailCounter : public VObject {
public:
    // Unpacks the notice the way a receiver would and keeps just its kind, so the test also shows
    // that the kind survives the trip through the bag.
    void OnMail(V8ZDatabase*, VRefPtr<VValueBag> inBag)
    {
        VStructInfo info;
        info.FromValueBag(*inBag);
        fKinds.push_back(info.fAction);
    }
    std::vector<int32_t> fKinds;
};

TEST_F(ShutdownNotice, TheControllersHandlersDecideAndPassStructureNoticesOn)
{
    RecordingActions actions;
    clientserver_SetServerShutdownActions(&actions);
    auto controller = AdoptRef(new V8ZControllerTask());
    VRefPtr<VValueBag> now = Notice(2, nullptr, false, nullptr);
    (void)now->SetBool(StPackedDictionaryKey("shutdown_now"), true);
    controller->_ServerShutdownNotificationHandler(fApp.Get(), now);
    clientserver_SetServerShutdownActions(nullptr);
    // Two users and no last user named: the client quits without a restart. As fKeep is false
    // here, the "quit" step does follow the signal, unlike in the test before.
    EXPECT_EQ(actions.fSteps, (std::vector<std::string>{"signal quit", "quit"}));

    (void)VTaskMgr::Init();   // once per process; later calls answer false
    // Lives on the stack while the signal holds its address, hence the Disconnect at the end of
    // the test.
    MailCounter counter;
    // The current task is named as the receiver, so the test runs that task's messages before it
    // looks at fKinds.
    fApp->CreateSignalMail(VString("info_struct_for_structure_task"))
        ->Connect(&counter, VTask::GetCurrent(), &MailCounter::OnMail);
    // A parameters reload (4, sub-type 3) and a category 7 kind that no
    // reload knows: both reach the structure task.
    for (const int32_t kind : {0x40003, 0x70009}) {
        auto bag = AdoptRef(new VValueBag());
        // The kind packs the category in the upper 16 bits and the sub-type in the lower: 0x40003
        // is category 4, sub-type 3, and 0x70009 category 7, sub-type 9.
        VStructInfo(kind, 0, 0, 0, 0).ToValueBag(*bag);
        controller->_RemoteInfoStructHandler(fApp.Get(), bag);
    }
    (void)VTask::ExecuteMessages();
    EXPECT_EQ(counter.fKinds, (std::vector<int32_t>{0x40003, 0x70009}));
    fApp->GetSignalMail(VString("info_struct_for_structure_task"))->Disconnect(&counter);
}

namespace {

// A resource store in memory, standing for the server's resources that a
// remote binary database reads its design lists from.
class MemoryStore : public CPseudoResContainer {
public:
    explicit MemoryStore(CPseudoResManager* inManager) : CPseudoResContainer(nullptr, false, inManager) {}
    bool FindID(uint32_t inType, int32_t inID) override { return fData.count({inType, inID}) != 0; }
    // A missing resource returns kPseudoRes_NotFound and leaves the blob untouched, though
    // outSwap, when given, has already been set to false.
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fData.find({inType, inID});
        if (it == fData.end())
            return kPseudoRes_NotFound;
        // The cast is unchecked: callers have to pass a blob that really is a VBlobWithPtr.
        static_cast<VBlobWithPtr&>(ioBlob) = VBlobWithPtr(it->second.data(), it->second.size());
        return 0;
    }
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo*,
                       uint32_t*, bool) override
    {
        // Copies by length, so zero bytes inside the data are kept; adding the same type and id
        // again replaces the earlier data.
        fData[{inType, inID}] = std::string(static_cast<const char*>(inData), size_t(inSize));
        return 0;
    }
    std::map<std::pair<uint32_t, int32_t>, std::string> fData;
};

}   // namespace

// A notice of changed choice lists makes the controller read the lists of
// a remote database again; a kind of category 7 that names no list leaves
// them as they were.
TEST_F(ShutdownNotice, AChoiceListsNoticeReadsTheListsAgain)
{
    CPseudoResManager manager;
    MemoryStore store(&manager);
    // The store is attached before the design managers are set up, and at the end the lists are
    // dropped before it is detached; it is a local object and must not stay attached.
    fApp->SetFirstResourceContainer(&store);
    InitDesignManagers(fApp.Get());
    // A manager apart from the one the application uses: it puts "Sizes" into the store, while the
    // application's own lists do not show it until they are read again.
    VRefPtr<VEnumManager_resource> writer = AdoptRef(VEnumManager_resource::Create(fApp.Get()));
    ASSERT_TRUE(writer);
    VTree sizes(fApp.Get());
    sizes.NewChild(VString("Small"), 0, nullptr);
    ASSERT_EQ(writer->SaveByName(&sizes, VString("Sizes"), nullptr, nullptr), 0);
    auto controller = AdoptRef(new V8ZControllerTask());
    // Retains the manager afresh on each call, so a manager exchanged by the reload is the one
    // asked. No manager counts as the list not being known.
    auto known = [&] {
        VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(fApp.Get()));
        int id = 0;
        return lists && lists->FindByName(VString("Sizes"), &id);
    };
    // The order matters: once 0x70004 has brought "Sizes" in, the check that 0x70009 leaves it
    // unseen could no longer hold.
    for (const auto& [kind, seen] : {std::pair{0x70009, false}, std::pair{0x70004, true}}) {
        auto bag = AdoptRef(new VValueBag());
        VStructInfo(kind, 0, 0, 0, 0).ToValueBag(*bag);
        controller->_RemoteInfoStructHandler(fApp.Get(), bag);
        EXPECT_EQ(known(), seen) << std::hex << kind;
    }
    DropDesignLists(fApp.Get());
    fApp->SetFirstResourceContainer(nullptr);
}

TEST(ShutdownCountdown, ShowsTheSecondsLeftAndEndsWithTheShutdown)
{
    VShutdownProgressIndicator countdown;
    VTime when = VTime::Now();
    when.AddSeconds(30);
    ASSERT_TRUE(countdown.Progress(when, 2, VString("Maintenance")));
    // ASSERT, not EXPECT, because the next lines call through the window.
    ASSERT_NE(countdown.GetWindow(), nullptr);
    VProgressSessionInfo info;
    ASSERT_TRUE(countdown.GetWindow()->GetSessionInfo(info));
    // Time passes between setting the deadline and reading the level, so up to two of the 30
    // seconds may be gone.
    EXPECT_GE(info.fLevels[0].fValue, 28);
    EXPECT_LE(info.fLevels[0].fValue, 30);
    EXPECT_EQ(countdown.GetWindow()->GetTitle().ToStdString(), "Shutting Down Server");
    // Without a shutdown time the given count is shown; the message follows.
    ASSERT_TRUE(countdown.Progress(VTime(), 2, VString("Later")));
    ASSERT_TRUE(countdown.GetWindow()->GetSessionInfo(info));
    EXPECT_EQ(info.fLevels[0].fValue, 2);
    EXPECT_EQ(countdown.GetMessage().ToStdString(), "Later");
    EXPECT_EQ(countdown.GetWindow()->GetLevelCount(), 1);   // one session however many notices
    countdown.Terminate();
    EXPECT_EQ(countdown.GetWindow(), nullptr);
    EXPECT_TRUE(countdown.GetMessage().IsEmpty());
}

TEST(ServerRelaunch, CarriesTheStartupParametersAndTheDataFileToSwap)
{
    V8ZServer server;
    // Without start-up parameters nothing happens.
    server.TryRelaunchDatabase(false, nullptr, nullptr);
    EXPECT_EQ(server.RetainShutdownAgent(), nullptr);
    V8ZServedDatabase served;
    served.fName = VString("Shop");
    // With parameters present, the relaunch calls below can act; the first call, made before
    // SetDatabase, had none.
    served.fParameters = AdoptRef(new VDatabaseStartupParameters());
    auto structure = AdoptRef(new VFile(VFilePath(VString("/tmp/shop/Shop.8ZB"))));
    served.fParameters->SetStructureFileToOpen(structure.Get(), false);
    server.SetDatabase(served);
    const VFile file(VFilePath(VString("/tmp/shop/new.8ZD")));
    server.TryRelaunchDatabaseWithNewDataFile(false, nullptr, nullptr, nullptr);
    EXPECT_EQ(server.RetainShutdownAgent(), nullptr);   // no file: nothing
    const int32_t seconds = 60;
    const VString message("Swap");
    server.TryRelaunchDatabaseWithNewDataFile(false, &seconds, &file, &message);
    // RetainShutdownAgent hands over a reference; false keeps the pointer from adding a second
    // one, as AdoptRef does further down.
    VRefPtr<VShutdownAgent> agent(server.RetainShutdownAgent(), false);
    ASSERT_TRUE(agent);
    EXPECT_FALSE(agent->GetShutdownTime().IsNullDate());
    ASSERT_NE(agent->GetStartupParameters(), nullptr);
    // The swap travels in the extra bag of the agent's startup parameters: one key names the
    // operation, the other the path of the new data file.
    const VValueBag* extra = agent->GetStartupParameters()->GetExtraBagIfAny();
    ASSERT_NE(extra, nullptr);
    VString which, path;
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("which_operation"), which));
    EXPECT_TRUE(extra->GetString(StPackedDictionaryKey("new_data_file"), path));
    EXPECT_EQ(which.ToStdString(), "SwapDataFiles");
    EXPECT_EQ(path.ToStdString(), "/tmp/shop/new.8ZD");
    // The plain relaunch: no deadline without seconds.
    server.TryRelaunchDatabase(false, nullptr, &message);
    // Fetched again, so the checks read the agent that the plain relaunch left, not the one with
    // the 60 s deadline.
    agent = AdoptRef(server.RetainShutdownAgent());
    ASSERT_TRUE(agent);
    EXPECT_TRUE(agent->GetShutdownTime().IsNullDate());
    EXPECT_NE(agent->GetStartupParameters(), nullptr);
}

// A remote client's reading of the server's shutdown notices: the last user
// alone restarts, others quit at once near the deadline or on an immediate
// notice, a countdown shows the server's message (or the localized text),
// and a cancelled shutdown ends the countdown without a quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientserver/V8ZServerShutdownHandler.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

const char kMe[] = "0123456789ABCDEF0123456789ABCDEF";
const char kOther[] = "FEDCBA9876543210FEDCBA9876543210";

VUUID UUID(const char* inText)
{
    VUUID id;
    EXPECT_TRUE(id.FromHexString(VString(inText)));
    return id;
}

class ShutdownNotice : public ::testing::Test {
protected:
    void SetUp() override
    {
        fApp = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        fApp->SetRemote(true);
        auto info = AdoptRef(new VValueBag());
        (void)info->SetString(StPackedDictionaryKey("server_user_uuid"), VString(kMe));
        fApp->_SetServerInformation(info.Get());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Shop"), VString("127.0.0.1:19813"), nullptr);
        fApp->SetStartupParameters(params.Get());
        fNow = VTime::Now();
    }
    // A notice with a deadline in seconds from now (none: no deadline).
    VRefPtr<VValueBag> Notice(int32_t inUsers, const char* inLastUser, bool inAlone, const int* inSecondsLeft)
    {
        auto bag = AdoptRef(new VValueBag());
        (void)bag->SetString(StPackedDictionaryKey("kind"), VString("server_shutdown"));
        (void)bag->SetLong(StPackedDictionaryKey("user_count"), inUsers);
        if (inLastUser != nullptr) {
            (void)bag->SetAttribute(StPackedDictionaryKey("last_user_uuid"), UUID(inLastUser));
            (void)bag->SetBool(StPackedDictionaryKey("last_user_is_alone"), inAlone);
        }
        if (inSecondsLeft != nullptr) {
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
    const int two = 2, three = 3, sixty = 60;
    struct Case {
        const char* fName;
        VRefPtr<VValueBag> fNotice;
        bool fShutdownNow;
        bool fQuit;
        bool fRestart;
        bool fProgress;
    };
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
        if (c.fShutdownNow)
            (void)c.fNotice->SetBool(StPackedDictionaryKey("shutdown_now"), true);
        const VServerShutdownDecision d = DecideServerShutdown(*fApp, *c.fNotice, fNow);
        EXPECT_EQ(d.fQuit, c.fQuit) << c.fName;
        EXPECT_EQ(d.fRestart != nullptr, c.fRestart) << c.fName;
        EXPECT_EQ(d.fShowProgress, c.fProgress) << c.fName;
        EXPECT_FALSE(d.fCanceled) << c.fName;
        if (d.fRestart) {
            VString name;
            d.fRestart->GetServerName(name);
            EXPECT_EQ(name.ToStdString(), "Shop");   // the same server again
            EXPECT_NE(d.fRestart.Get(), fApp->GetStartupParameters());
        }
    }
}

TEST_F(ShutdownNotice, TheCountdownTextFallsBackFromClientMessageToMessageToTheLocalizedText)
{
    const int sixty = 60;
    VRefPtr<VValueBag> notice = Notice(3, nullptr, false, &sixty);
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString(""));
    (void)notice->SetString(StPackedDictionaryKey("message"), VString("Back at noon"));
    VServerShutdownDecision d = DecideServerShutdown(*fApp, *notice, fNow);
    EXPECT_EQ(d.fText.ToStdString(), "Back at noon");
    EXPECT_EQ(d.fUserCount, 3);
    EXPECT_EQ(d.fShutdownTime.GetStamp() / 1000, (fNow.GetStamp() + 60000) / 1000);
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString("Save your work"));
    EXPECT_EQ(DecideServerShutdown(*fApp, *notice, fNow).fText.ToStdString(), "Save your work");
    (void)notice->SetString(StPackedDictionaryKey("client_message"), VString(""));
    (void)notice->SetString(StPackedDictionaryKey("message"), VString(""));
    EXPECT_NE(DecideServerShutdown(*fApp, *notice, fNow).fText.ToStdString().find("TheServerWillShutDown"),
              std::string::npos);
    VRefPtr<VValueBag> waiting = Notice(3, nullptr, false, nullptr);
    EXPECT_NE(DecideServerShutdown(*fApp, *waiting, fNow).fText.ToStdString().find("TheServerIsShuttingDown"),
              std::string::npos);
}

namespace {

class RecordingActions : public IServerShutdownActions {
public:
    void TerminateProgress() override { fSteps.push_back("terminate"); }
    void ShowProgress(const VTime&, int32_t, const VString& inText) override
    {
        fSteps.push_back("progress " + inText.ToStdString());
    }
    void SignalServerShutdown(const VValueBag&, VDatabaseStartupParameters* inRestart, bool* ioQuit) override
    {
        fSteps.push_back(std::string("signal") + (ioQuit == nullptr ? " without quit" : " quit") +
                         (inRestart != nullptr ? " restart" : ""));
        if (ioQuit != nullptr && fKeep)
            *ioQuit = false;
    }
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
    EXPECT_EQ(actions.fSteps, (std::vector<std::string>{"terminate", "signal without quit", "signal quit restart",
                                                        "restart", "signal quit"}));
}

// The client's handler of server shutdown notices (see
// V8ZServerShutdownHandler.h).
#include "clientserver/V8ZServerShutdownHandler.h"

#include <atomic>
#include <mutex>

#include "clientserver/V8ZNetLog.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

std::atomic<IServerShutdownActions*> sActions{nullptr};

bool BoolOf(const VValueBag& inBag, const char* inKey)
{
    const VValueSingle* value = inBag.GetAttribute(StPackedDictionaryKey(inKey));
    return value != nullptr && value->GetBoolean();
}

VString NonEmpty(const VValueBag& inBag, const char* inKey)
{
    VString text;
    (void)inBag.GetString(StPackedDictionaryKey(inKey), text);
    return text;
}

// Receives the database's "server_shutdown" mails.

}   // namespace

VServerShutdownDecision DecideServerShutdown(const V8ZDatabase_application& inApp, const VValueBag& inNotice,
                                             const VTime& inNow)
{
    VServerShutdownDecision decision;
    if (BoolOf(inNotice, "canceled")) {
        decision.fCanceled = true;
        return decision;
    }
    int32_t userCount = 0, sleeping = 0;
    (void)inNotice.GetLong(StPackedDictionaryKey("user_count"), userCount);
    (void)inNotice.GetLong(StPackedDictionaryKey("sleeping_user_count"), sleeping);
    decision.fUserCount = userCount;
    VUUID lastUser;
    const VValueSingle* last = inNotice.GetAttribute(StPackedDictionaryKey("last_user_uuid"));
    if (last != nullptr)
        last->GetUUID(lastUser);
    const bool isLastUser = last != nullptr && !lastUser.IsNullUUID() && lastUser == inApp.GetServerUserUUID();
    if (isLastUser && userCount == 1 && BoolOf(inNotice, "last_user_is_alone") &&
        inApp.GetStartupParameters() != nullptr)
        decision.fRestart = AdoptRef(inApp.GetStartupParameters()->CloneForRestart());
    const bool restart = isLastUser && userCount == 1 && BoolOf(inNotice, "last_user_is_alone");
    if (BoolOf(inNotice, "shutdown_now")) {
        decision.fQuit = restart || !isLastUser;
        return decision;
    }
    const VValueSingle* when = inNotice.GetAttribute(StPackedDictionaryKey("shutdown_time"));
    if (when != nullptr) {
        VTime serverTime;
        when->GetTime(serverTime);
        // The server's clock runs ahead of ours by the delta.
        decision.fShutdownTime = VTime(serverTime.GetStamp() - inApp.GetServerTimeDelta());
        const int64_t leftMs = decision.fShutdownTime.GetStamp() - inNow.GetStamp();
        decision.fQuit = restart || (!isLastUser && leftMs <= 2000);
    } else {
        decision.fQuit = restart;
    }
    if (decision.fQuit)
        return decision;
    VString text = NonEmpty(inNotice, "client_message");
    if (text.IsEmpty())
        text = NonEmpty(inNotice, "message");
    if (text.IsEmpty()) {
        const char* key = "TheServerIsShuttingDown";
        if (when != nullptr) {
            if (userCount == 1)
                key = sleeping != 0 ? "TheServerWillShutDownOneClientWithSleeping" : "TheServerWillShutDownOneClient";
            else
                key = sleeping != 0 ? "TheServerWillShutDownWithSleeping" : "TheServerWillShutDown";
        }
        Localize8ZString(key, text);
        FormatLocalizedParameter(text, VString("user_count"), userCount);
        FormatLocalizedParameter(text, VString("sleeping_user_count"), sleeping);
    }
    decision.fText = text;
    decision.fShowProgress = true;
    return decision;
}

void clientserver_SetServerShutdownActions(IServerShutdownActions* inActions) { sActions.store(inActions); }

void clientserver_RestartApplication(VDatabaseStartupParameters* inParams, bool inQuit)
{
    IServerShutdownActions* actions = sActions.load();
    if (actions == nullptr)
        return;
    if (inQuit)
        actions->RestartAsynchronously(nullptr);
    else
        actions->Restart(inParams);
}

namespace {
std::mutex sObserverLock;
ServerShutdownObserver sObserver;   // under sObserverLock

void sh_TellObserver(bool* ioQuit)
{
    ServerShutdownObserver observer;
    {
        std::lock_guard<std::mutex> lock(sObserverLock);
        observer = sObserver;
    }
    if (observer)
        observer(ioQuit);
}
}   // namespace

void clientserver_SetServerShutdownObserver(ServerShutdownObserver inObserver)
{
    std::lock_guard<std::mutex> lock(sObserverLock);
    sObserver = std::move(inObserver);
}

void clientserver_HandleServerShutdown(V8ZDatabase_application* inApp, const VValueBag& inNotice)
{
    if (inApp == nullptr)
        return;
    const VServerShutdownDecision decision = DecideServerShutdown(*inApp, inNotice, VTime::Now());
    if (decision.fCanceled) {
        sh_TellObserver(nullptr);
    } else if (decision.fQuit) {
        // The observer may keep the application running (it cancels the
        // shutdown it asked for to run something else on the server).
        bool quit = true;
        sh_TellObserver(&quit);
        if (!quit)
            return;
    }
    IServerShutdownActions* actions = sActions.load();
    if (actions == nullptr) {
        LogNetMessage(VString("8Z client, server shutdown notice without an application to act"), nullptr, nullptr, 4);
        return;
    }
    if (decision.fCanceled) {
        actions->TerminateProgress();
        actions->SignalServerShutdown(inNotice, nullptr, nullptr);
        return;
    }
    if (decision.fShowProgress)
        actions->ShowProgress(decision.fShutdownTime, decision.fUserCount, decision.fText);
    if (!decision.fQuit)
        return;
    bool quit = true;
    actions->SignalServerShutdown(inNotice, decision.fRestart.Get(), &quit);
    if (quit)
        actions->RestartAsynchronously(decision.fRestart.Get());
}

}   // namespace ovak

// The server administration commands of a serving application: messages to
// client sessions, dropping a session, aborting a process by its unique ID,
// stopping or resuming the acceptance of new client connections, and the
// administration window (opened through the application's hooks; logged
// by the language headless). They act on the application's server
// (clientserver_SetApplicationServer); without one the session and
// connection commands do nothing.
#include <atomic>

#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/Runtime8zLink.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

std::atomic<V8ZServer*> sApplicationServer{nullptr};
std::atomic<bool (*)()> sMayAdminister{nullptr};
std::atomic<void (*)(bool)> sOpenAdministration{nullptr};

// A remote client's user who may not administer its server: the error and
// its message.
constexpr int32_t kNotAuthorizedError = -9991;
constexpr int16_t kNotAuthorizedMessage = 129;

// The longest session identifier text accepted for dropping a session: the
// hexadecimal form without hyphens.
constexpr VIndex kSessionIDLength = 32;

// The server user of a session identifier text (retained), or null.
V8ZServerUser* sa_RetainSession(V8ZServer* inServer, const VString& inText)
{
    VUUID id;
    if (!id.FromHexString(inText))
        return nullptr;
    return inServer->RetainServerUserByUID(id);
}

// Message; {session}: to that session only, else to every session.
void do_SendMessageToUserSession(runtime8zLink* inLink)
{
    VString message;
    if (inLink->fParameterCount < 1 || !GetStringParam(inLink, 1, message) || message.IsEmpty())
        return;
    V8ZServer* server = sApplicationServer.load();
    if (server == nullptr)
        return;
    auto bag = AdoptRef(new VValueBag());
    (void)bag->SetString(StPackedDictionaryKey("kind"), VString("server_message"));
    (void)bag->SetString(StPackedDictionaryKey("message"), message);
    if (inLink->fParameterCount < 2) {
        server->BroadcastMessage(bag.Get(), nullptr);
        return;
    }
    VString session;
    if (!GetStringParam(inLink, 2, session))
        return;
    if (VRefPtr<V8ZServerUser> user = AdoptRef(sa_RetainSession(server, session)))
        user->PostMessage(bag.Get());
}

// Session: disconnected at once.
void do_DropUserSession(runtime8zLink* inLink)
{
    VString session;
    if (inLink->fParameterCount < 1 || !GetStringParam(inLink, 1, session) || session.GetLength() > kSessionIDLength)
        return;
    V8ZServer* server = sApplicationServer.load();
    if (server == nullptr)
        return;
    if (VRefPtr<V8ZServerUser> user = AdoptRef(sa_RetainSession(server, session))) {
        // The client is told (through its service connection) and its
        // connections end now.
        server->ShutdownUserNow(user.Get(), 1);
        server->DisconnectUser(user.Get());
    }
}

// Unique process ID: the process is asked to end, without waiting for it.
void do_AbortProcess(runtime8zLink* inLink)
{
    if (gUseLegacyNetworkComponent || inLink->fParameterCount < 1)
        return;
    const uint32_t id = uint32_t(GetLongParam(inLink, 1));
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTaskByUniqueID(id));
    if (task && task->GetType() > 0)
        (void)aborttask_async(task->GetNumber());
}

// True: the server stops listening and publishing; false: it publishes again.
void do_RejectNewRemoteConnections(runtime8zLink* inLink)
{
    if (inLink->fParameterCount < 1)
        return;
    const bool reject = GetBoolParam(inLink, 1);
    V8ZServer* server = sApplicationServer.load();
    if (server == nullptr)
        return;
    if (reject)
        server->Unpublish();
    else if (!server->IsPublished())
        server->Publish();
}

// The administration window: for a serving application or a remote client
// whose user may administer the server, opened by the application. (A
// command that needs a display: headless, the language logs it instead of
// calling this.) A stand-alone database has none: OK is 0.
void do_OpenAdministrationWindow(runtime8zLink* inLink)
{
    V8ZDatabase_application* app = gDatabase_application;
    if (app == nullptr)
        return;
    auto setOK = [inLink](bool inOK) {
        if (auto* c = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
            c->SetOKVariable(inOK);
    };
    const bool remote = app->IsRemote();
    if (!remote && sApplicationServer.load() == nullptr) {
        setOK(false);
        return;
    }
    if (remote) {
        bool (*const mayAdminister)() = sMayAdminister.load();
        if (mayAdminister == nullptr || !mayAdminister()) {
            setOK(false);
            (void)procerr7(inLink->fBlock, kNotAuthorizedMessage, kNotAuthorizedError);
            return;
        }
    }
    if (void (*const open)(bool) = sOpenAdministration.load())
        open(remote);
}

}   // namespace

void clientserver_SetApplicationServer(V8ZServer* inServer) { sApplicationServer.store(inServer); }

void clientserver_SetAdministrationWindowHooks(const VAdministrationWindowHooks& inHooks)
{
    sMayAdminister.store(inHooks.fMayAdminister);
    sOpenAdministration.store(inHooks.fOpen);
}

V8ZServer* clientserver_GetApplicationServer() { return sApplicationServer.load(); }

void clientserver_InstallServerCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OpenAdministrationWindow, &do_OpenAdministrationWindow},
        {kCmd_SendMessageToUserSession, &do_SendMessageToUserSession},
        {kCmd_DropUserSession, &do_DropUserSession},
        {kCmd_AbortProcess, &do_AbortProcess},
        {kCmd_RejectNewRemoteConnections, &do_RejectNewRemoteConnections},
    };
    AddCommandHandlers(kHandlers);
}

}   // namespace ovak

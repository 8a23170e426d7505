// A remote client application for the client/server tests, run as a process
// of its own: it connects to the server at the address given, as the
// database user given, and answers one command a line on its standard input,
// printing what happened on its standard output:
//   acquire <kind> <id> <options>   -> "granted" or "refused"
//   cantest <kind> <id>             -> "free" or "held"
//   release                         -> "released <n>" (every lock it holds)
//   time                            -> "time" (a request, so waiting boxes come)
//   service                         -> "service" (its service connection registered)
//   users                           -> "users <n>" (a copy of the server's users,
//                                      kept in step by its messages; n users)
//   login <password>                -> "login" or "login-failed <code>" (a process
//                                      connection as the Designer)
//   password <user> <password>      -> "sent" or "kept" (a password change of the copy)
//   check <user> <password>         -> "check yes" or "check no", after a request
//                                      that brings what the server posted (the
//                                      server checks it: the copy has no digests)
//   create <user>                   -> "sent" or "kept" (a new user in the copy)
//   count                           -> "count <n>" (the copy's users, after a
//                                      request that brings what the server posted)
//   controller                      -> "controller" (the controller task runs with
//                                      its service connection: what the server
//                                      posts comes while the client waits)
//   register <name>                 -> "registered" or "register-failed" (for calls
//                                      from other clients, over this tool's methods)
//   unregister                      -> "unregistered" or "unregister-failed"
//   press <object>                  -> "pressed" (a button of the dialog shown last)
//   call <client> <method> <text> <number>
//                                   -> "called" or "call-failed <code>" (on the
//                                      process connection once logged in)
//   park                            -> "parked <n>" (its idle connections parked
//                                      now, as the end points' session manager does)
//   idle <ms>                       -> "idled" or "idle-failed" (the main
//                                      connection's idle time-out set, then the
//                                      controller's turns until it parked it)
//   sleep                           -> "slept" (the machine's sleep notification,
//                                      handled)
//   wake                            -> "awake" (the wake-up notification, handled)
//   state                           -> "state <active> <sleeping> <service postponed>"
// A method run for another client prints "ran <text> <number>"; the line
// logged for it prints "log <line>".
// A shown lock dialog prints "dialog|<mess0>|<retry shown>", then
// "dialog-waiting" and reads its answer ("retry" or "cancel") from the next
// line; an alert shown without waiting prints its "dialog|..." line only.
// A "server_shutdown" or "info_struct" notice prints "notice <text>"
// and the notice's message, client message, user count, " deadline" when it
// has a shutdown time and " now" for an immediate one; what the client then
// does prints "progress <text>", "quit", "restart" or "countdown-ended".
// End of input closes the connection and ends the process.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZClientProcessManager.h"
#include "clientserver/V8ZConnection.h"
#include "platform/ipc/VSleepNotifier.h"
#include "platform/network/VTCPEndPoint.h"
#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/VClientToClientRemote.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "platform/core/VLog.h"
#include "database/V8ZUserLockManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/ipc/VTask.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VValues.h"
#include "values/Conversions.h"
#include "values/VariableBuffer.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

void Say(const std::string& inLine) { std::cout << inLine << std::endl; }

// The next line of the standard input; while none is complete, the
// processes of this client (its controller, its polling process) get their
// turns. False at the end of the input.
bool ReadLine(std::string& outLine)
{
    static std::string sBuffer;
    for (;;) {
        const size_t end = sBuffer.find('\n');
        if (end != std::string::npos) {
            outLine = sBuffer.substr(0, end);
            sBuffer.erase(0, end + 1);
            return true;
        }
        pollfd p{0, POLLIN, 0};
        const bool turning = V8ZScheduler::Get() != nullptr;
        if (::poll(&p, 1, turning ? 10 : -1) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            sBuffer.append(chunk, size_t(n));
            continue;
        }
        if (turning)
            scanprocess(false, true);
    }
}

// Prints the lines logged for client-to-client calls.
class CallLogOutput : public ILogOutput {
public:
    CallLogOutput() : ILogOutput(kLOG_MASK_ALL) {}
    void Write(const VLogEntry& inEntry, const std::string&) override
    {
        const std::string text = inEntry.fMessage.ToStdString();
        if (text.rfind("Executing Method", 0) == 0 || text.rfind("Client-to-client", 0) == 0)
            Say("log " + text);
    }
};

// Waits at most ten seconds for a condition, the processes turning.
template <class F>
bool TurnUntil(F inCondition)
{
    for (int i = 0; i < 1000 && !inCondition(); ++i) {
        scanprocess(false, true);
        ::usleep(10000);
    }
    return inCondition();
}

// Shows the dialog by printing it, and lets the test driver answer it.
class LinePresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString& inText) override
    {
        Say("intercepted " + inText.ToStdString());
        return true;
    }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fLastShown = inDialog;
        VString message;
        (void)inDialog->GetString(VString("mess0"), message);
        Say("dialog|" + message.ToStdString() + "|" + (inDialog->GetVisible(VString("bRetry"), false) ? "1" : "0"));
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        Say("dialog-waiting");
        std::string answer;
        if (!ReadLine(answer) || answer != "retry") {
            inDialog->Cancel();
            return true;
        }
        inDialog->DoObjectAction(VString("bRetry"));
        return true;
    }
    V8ZDialog* fLastShown = nullptr;   // not retained: its owner keeps it
};

class NoticeReceiver : public VObject {
public:
    void OnMail(V8ZDatabase*, VRefPtr<VValueBag> inBag)
    {
        VString text;
        (void)inBag->GetString(StPackedDictionaryKey("text"), text);
        std::string line = "notice " + text.ToStdString();
        for (const char* key : {"message", "client_message"}) {
            VString value;
            if (inBag->GetString(StPackedDictionaryKey(key), value))
                line += std::string(" ") + key + "=" + value.ToStdString();
        }
        int32_t count = 0;
        if (inBag->GetLong(StPackedDictionaryKey("user_count"), count))
            line += " user_count=" + std::to_string(count);
        if (inBag->GetAttribute(StPackedDictionaryKey("shutdown_time")) != nullptr)
            line += " deadline";
        if (inBag->GetAttribute(StPackedDictionaryKey("shutdown_now")) != nullptr)
            line += " now";
        Say(line);
    }
};

class ShutdownInThisTask : public VObject {
public:
    void OnMail(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
    {
        if (auto* app = dynamic_cast<V8ZDatabase_application*>(inDatabase); app != nullptr && inBag)
            clientserver_HandleServerShutdown(app, *inBag);
    }
};

// The application's part in a server shutdown, printed.
class PrintedShutdownActions : public IServerShutdownActions {
public:
    void TerminateProgress() override { Say("countdown-ended"); }
    void ShowProgress(const VTime&, int32_t, const VString& inText) override
    {
        Say("progress " + inText.ToStdString());
    }
    void SignalServerShutdown(const VValueBag&, VDatabaseStartupParameters*, bool*) override {}
    void RestartAsynchronously(VDatabaseStartupParameters* inRestart) override
    {
        Say(inRestart != nullptr ? "restart" : "quit");
    }
    void Restart(VDatabaseStartupParameters* inParams) override
    {
        Say(inParams != nullptr ? "restart" : "restart-without-parameters");
    }
};

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: cs_client <address> <user> <resources folder>\n");
        return 2;
    }
    const std::string address = argv[1];
    const std::string user = argv[2];
    (void)VTaskMgr::Init();
    gUseLegacyNetworkComponent = false;
    clientserver_Install();
    V8ZUserLockManager::SetCurrentUserNameProvider([user](VString& outName) { outName = VString(user.c_str()); });
    auto logger = AdoptRef(new VLogger());
    logger->AddOutput(AdoptRef(new CallLogOutput()).Get());
    static VLogger* sLogger = logger.Get();
    SetApplicationLoggerGetter([]() -> ILogger* { return sLogger; });
    // The methods other clients ask this one to run.
    interp_test::Harness methods;
    methods.AddMethod("c2cMethod", "LOG EVENT(6;\"ran \"+$1+\" \"+Value to text($2)+Character of code(10))");
    VDBLanguageRoot::SetHostRootProvider([&methods] { return &methods.Root(); });

    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(argv[3]))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    gDatabase_dial8z = dialogs.Get();
    LinePresenter presenter;
    I8ZDialogPresenter::Current() = &presenter;

    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    db->SetRemote(true);
    SetHostDatabase(db.Get());
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
    void* where = nullptr;
    VValueBag* info = nullptr;
    void* connection = nullptr;
    if (connect8ZServer(params.Get(), &where, nullptr, &info, &connection, nullptr, VString(), true) != 0) {
        Say("connect-failed");
        return 1;
    }
    freefindAddrPtr(where);
    if (info != nullptr) {
        db->_SetServerInformation(info);
        info->Release();
    }
    db->SetRemoteServerAddress(VString(address.c_str()));
    db->SetSharedConnection(connection);
    NoticeReceiver notices;
    for (const char* kind : {"server_shutdown", "info_struct"})
        db->CreateSignalMail(VString(kind))->Connect(&notices, VTask::GetCurrent(), &NoticeReceiver::OnMail);
    PrintedShutdownActions shutdownActions;
    clientserver_SetServerShutdownActions(&shutdownActions);
    // Without a controller the notices are handled in this task, as the
    // controller does once it runs.
    ShutdownInThisTask shutdownHere;
    V8ZDatabase::SignalMail* shutdownMail = db->CreateSignalMail(VString("server_shutdown"));
    shutdownMail->Connect(&shutdownHere, VTask::GetCurrent(), &ShutdownInThisTask::OnMail);
    VSleepNotifier::RegisterSleepHandler(V8ZClientProcessManager::Get());
    Say("connected");

    V8ZUserLockManager* manager = db->GetUserLockManager();
    std::vector<VRefPtr<V8ZUserLock>> held;
    VRefPtr<VSecurityManager> users;
    void* process_connection = nullptr;
    std::string line;
    while (ReadLine(line)) {
        std::istringstream words(line);
        std::string command, kind;
        int32_t id = 0;
        uint32_t options = 0;
        words >> command >> kind >> id >> options;
        if (command == "acquire") {
            VRefPtr<V8ZUserLock> lock = AdoptRef(manager->AcquireOneObject(
                kind.c_str(), id, nullptr, "LOCKED_CS_Method", "LOCKED_CS_ExplainCantEdit", nullptr, options));
            Say(lock ? "granted" : "refused");
            if (lock)
                held.push_back(lock);
        } else if (command == "cantest") {
            Say(manager->IsLocked({kind, id}) ? "held" : "free");
        } else if (command == "release") {
            const size_t n = held.size();
            held.clear();
            Say("released " + std::to_string(n));
        } else if (command == "service") {
            // The service connection: its own connection, registered with 15.
            void* where = nullptr;
            void* service = nullptr;
            bool ok = findAddrComm(VString(address.c_str()), &where, false) == 0 &&
                      opencomm(where, &service, nullptr, false, 0, true, 0, VUUID()) == 0 &&
                      (!gServerUseSSL || promoteToSSL(service) == 0);
            freefindAddrPtr(where);
            if (ok) {
                St8ZRequest request(db.Get(), service, kRequest_ServiceConnection, false, true);
                ok = request->Send() == VE_OK;
            }
            Say(ok ? "service" : "service-failed");
        } else if (command == "users") {
            if (!users) {
                users = AdoptRef(new VSecurityManager(true, true));
                users->ListenToServer(db.Get());
                SetSecurityManager(users.Get());
            }
            users->Sync();
            Say("users " + std::to_string(users->GetUsersCount()));
        } else if (command == "login" && users) {
            VRefPtr<VSecurityToken> token = AdoptRef(users->RetainToken(1, VString(kind.c_str()), false));
            VUUID process;
            process.Regenerate();
            const int16_t err = token ? openconnection(db.Get(), token.Get(), &process_connection, process, 0) : -50;
            Say(err == 0 ? "login" : "login-failed " + std::to_string(err));
        } else if ((command == "password" || command == "check") && users) {
            std::string password;
            std::istringstream again(line);
            again >> command >> kind >> password;
            if (command == "check") {
                St8ZRequest request(db.Get(), kRequest_ServerTime);
                (void)request->Send();
                (void)VTask::ExecuteMessages();
            }
            const int32_t id = users->FindUserByName(VString(kind.c_str()));
            if (command == "check") {
                const bool valid = id != 0 && users->ValidateUserPassword(id, false, VString(password.c_str()), false);
                Say(valid ? "check yes" : "check no");
            } else {
                if (id != 0)
                    (void)users->ChangeUserPassword(id, VString(password.c_str()));
                users->Validate(false);
                Say(users->GetChangeSet() == nullptr ? "sent" : "kept");
            }
        } else if (command == "create" && users) {
            (void)users->CreateUser(eSMR_Design, VString(kind.c_str()));
            users->Validate(false);
            Say(users->GetChangeSet() == nullptr ? "sent" : "kept");
        } else if (command == "count" && users) {
            St8ZRequest request(db.Get(), kRequest_ServerTime);
            (void)request->Send();
            (void)VTask::ExecuteMessages();
            Say("count " + std::to_string(users->GetUsersCount()));
        } else if (command == "controller") {
            shutdownMail->Disconnect(&shutdownHere);
            clientserver_StartController(db.Get());
            const bool ok = TurnUntil([] {
                V8ZControllerTask* task = V8ZControllerTask::Get();
                return task != nullptr && task->HasServiceConnection();
            });
            Say(ok ? "controller" : "controller-failed");
        } else if (command == "press") {
            // A button of the dialog shown last (a modeless one: the alert).
            if (presenter.fLastShown != nullptr)
                presenter.fLastShown->DoObjectAction(VString(kind.c_str()));
            Say("pressed");
        } else if (command == "debuglog") {
            // The database's debug log, in the folder named.
            static std::string sLogs;
            sLogs = kind;
            VDebugLogger::SetLogsFolderFinder([](V8ZDatabase*, std::string& outFolder) {
                outFolder = sLogs;
                return !outFolder.empty() && (::mkdir(outFolder.c_str(), 0700) == 0 || errno == EEXIST);
            });
            VDebugLogger::GlobalStartLog(&methods.Root(), 1);
            Say("debuglog");
        } else if (command == "register") {
            const VString name(kind.c_str());
            Say(VClientToClientRemote::Get()->Register(&name, false) ? "registered" : "register-failed");
        } else if (command == "unregister") {
            Say(VClientToClientRemote::Get()->Unregister() ? "unregistered" : "unregister-failed");
        } else if (command == "call") {
            std::string method, text;
            int32_t number = 0;
            std::istringstream again(line);
            again >> command >> kind >> method >> text >> number;
            // Two values in a value buffer, as the language command writes them.
            CBufferTemp values(db->ClientNeedsByteSwap() ? 1 : 0, 1);
            for (int i = 0; i < 2; ++i) {
                champvar_template<256> cell;
                std::memset(&cell, 0, sizeof cell);
                const VString textValue(text.c_str());
                if (i == 0)
                    (void)VStringToCV(textValue, &cell);
                else
                    (void)VValueToCV(VLong(number), &cell);
                vardef anonymous;
                std::memset(&anonymous, 0, sizeof anonymous);
                anonymous.index1 = -1;
                anonymous.index2 = -1;
                anonymous.scope = 3;
                (void)AddVarToBuff(values.GetBuffer(), &anonymous, &cell, nullptr);
                DisposeCV(&cell);
            }
            buffertemp* b = values.GetBuffer();
            St8ZRequest request(db.Get(), process_connection, kRequest_ExecuteOnClient);
            VStream* out = request->GetOutputStream();
            (void)VString(kind.c_str()).WriteToStream(out);
            (void)VString(method.c_str()).WriteToStream(out);
            (void)out->PutLong(2);
            (void)out->PutLong(b->length);
            (void)out->PutData(*b->handle, VSize(b->length));
            (void)VString((user + "@here").c_str()).WriteToStream(out);
            (void)VString("127.0.0.1").WriteToStream(out);
            const VError err = request->Send();
            Say(err == VE_OK ? "called" : "call-failed " + std::to_string(request->GetError8Z()));
            VErrorContext::Current().Clear();
        } else if (command == "park") {
            int parked = 0;
            for (void* c : {connection, process_connection}) {
                auto* conn = static_cast<V8ZConnection*>(c);
                if (conn == nullptr || conn->IsPostponed())
                    continue;
                VTCPEndPoint* endPoint = conn->_ExclusiveGetEndPoint(true);
                if (endPoint != nullptr && VTCPSessionManager::ForcePostpone(endPoint) == 0)
                    ++parked;
                conn->_ExclusiveUnUseAndRestoreEndPoint();
            }
            Say("parked " + std::to_string(parked));
        } else if (command == "idle") {
            auto* conn = static_cast<V8ZConnection*>(connection);
            conn->SetIdleTimeout(uint32_t(std::stoul(kind)));
            Say(TurnUntil([conn] { return conn->IsPostponed(); }) ? "idled" : "idle-failed");
        } else if (command == "sleep" || command == "wake") {
            const uint32_t before = VSleepNotifier::GetHandledCount();
            const bool ok = VSleepNotifier::Notify(command == "sleep") &&
                            TurnUntil([before] { return VSleepNotifier::GetHandledCount() > before; });
            Say(ok ? (command == "sleep" ? "slept" : "awake") : command + "-failed");
        } else if (command == "state") {
            V8ZControllerTask* task = V8ZControllerTask::Get();
            Say("state " + std::to_string(V8ZConnection::GetActiveCount()) + " " +
                std::to_string(V8ZClientProcessManager::Get()->IsSleeping() ? 1 : 0) + " " +
                std::to_string(task != nullptr && task->IsServiceConnectionPostponed() ? 1 : 0));
        } else if (command == "time") {
            St8ZRequest request(db.Get(), kRequest_ServerTime);
            (void)request->Send();
            (void)VTask::ExecuteMessages();
            Say("time");
        }
    }
    VSleepNotifier::UnregisterSleepHandler(V8ZClientProcessManager::Get());
    if (VClientToClientRemote::Get()->GetPollingProcess() != -1)
        (void)VClientToClientRemote::Get()->Unregister();
    clientserver_StopController();
    V8ZControllerTask::KillTask(5000);
    // Quitting keeps the locks: the server gives them back when it sees the
    // client go. They stay listed until the process ends, never released.
    static auto* sKept = new std::vector<VRefPtr<V8ZUserLock>>;
    sKept->swap(held);
    if (process_connection != nullptr)
        closecomm(process_connection);
    SetSecurityManager(nullptr);
    users = nullptr;   // stops listening before the database goes
    closecomm(connection);
    SetHostDatabase(nullptr);
    return 0;
}

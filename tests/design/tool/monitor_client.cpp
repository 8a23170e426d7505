// A remote administration client for the monitor tests, run as a process
// of its own: it connects to the server at the address given, runs its
// monitor (a requester of both row families, updated
// every 200 ms; its monitor task is this program's main task, which turns
// its idle steps while it waits for input; what the server posts comes in
// front of the replies to its update requests) and answers one command a line on its standard input:
//   model                 -> "model <version> <values> <users> <processes>"
//   kill <ids>            -> "posted" (the processes of those rows killed)
//   message <ids> <text>  -> "posted" (a message to the users of those rows)
//   verify                -> "posted" (the records and indexes of the server's
//                            data file verified there)
//   verifylog             -> "posted"; once the log is copied, "log <path>"
//   requestlog            -> "posted" (the server's request log started, or
//                            stopped when it runs)
//   fetchlogs             -> "posted" (the server's request logs copied into
//                            the log folder)
//   compact               -> "posted" (the restart request, then the
//                            handshake with the server's shutdown notices)
//   stage                 -> "stage <n>" (the compaction handshake's stage)
//   window                -> "window <remote> <page>": the administration
//                            window opened over the application's built-in
//                            dialogs (its refresh then runs while the
//                            client waits for input)
//   page <n>              -> "page <n> <users requested> <processes requested>"
//   rows                  -> "rows <page> <rows> <new rows> <hidden rows>"
//                            of the list the page shows
//   names                 -> "names <ok> <sets> <selections>": how many
//                            interprocess sets and named selections the
//                            server lists (requests 39 and 25)
// What the server posts prints "server_message <text>" (what its dialog shows),
// "do_on_remote <kind> <path>", "shutdown notice" and "shutdown canceled".
// End of input ends the process. With "watch" after the log folder it
// reads no input: it prints its model's line every 200 ms until the model
// holds values, a user and processes ("caught-up"), 30 s at most.
// With "controller <users>" it reads no input either, and its monitor runs
// where a remote client's runs: in the timer process of the client's
// controller, beside the controller's service connection. It prints its
// model's line until the model holds values, that many users and
// processes ("caught-up"), 30 s at most.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZControllerTask.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZProcessServerRequests.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "database/V8ZDatabaseAccess.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZMonitorDialog.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "values/calling/VDialogPresenter.h"
#include "design/monitor/detail/V8ZMonitorRemoteDelegate.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

using namespace ovak;

namespace {

void Say(const std::string& inLine) { std::cout << inLine << std::endl; }

// The next input line; the monitor's idle steps run while none is complete.
bool ReadLine(std::string& outLine)
{
    static std::string sBuffer;
    for (;;) {
        (void)VTask::ExecuteMessages();
        V8ZMonitor::Idle();
        if (V8ZMonitorDialog* window = V8ZMonitorDialog::sInstance)
            window->Idle();
        const size_t end = sBuffer.find('\n');
        if (end != std::string::npos) {
            outLine = sBuffer.substr(0, end);
            sBuffer.erase(0, end + 1);
            return true;
        }
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char chunk[4096];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            sBuffer.append(chunk, size_t(n));
        }
    }
}

class Printer : public VObject, public IMessageable {
public:
    Printer() : IMessageable(VTask::GetCurrentID()) {}
    void OnMail(V8ZDatabase*, VRefPtr<VValueBag> inBag)
    {
        VString kind, text;
        (void)inBag->GetString(StPackedDictionaryKey("kind"), kind);
        int32_t what = 0;
        (void)inBag->GetLong(StPackedDictionaryKey("monitor_MessageKind"), what);
        (void)inBag->GetString(StPackedDictionaryKey("new_data_file_path"), text);
        Say("do_on_remote " + std::to_string(what) + " " + text.ToStdString());
    }
    void OnLog(VString inPath) { Say("log " + inPath.ToStdString()); }
    // The server's shutdown notices, decided here as the controller would.
    void OnShutdown(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
    {
        bool canceled = false;
        (void)inBag->GetBool(StPackedDictionaryKey("canceled"), canceled);
        Say(canceled ? "shutdown canceled" : "shutdown notice");
        if (auto* app = dynamic_cast<V8ZDatabase_application*>(inDatabase))
            clientserver_HandleServerShutdown(app, *inBag);
    }
};

// The administration window's presenter: windows open, nothing is drawn,
// modal questions end cancelled.
// A server's message shows in its dialog, whose text is printed.
class WindowPresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        if (inDialog->GetFormName().ToStdString() == "attention2") {
            // Printed, and not kept open: nobody would close its window.
            VString text;
            (void)inDialog->GetString(VString("mess1"), text);
            Say("server_message " + text.ToStdString());
            return false;
        }
        return true;
    }
};

// The rows of the list a page shows: IDs, then new and hidden elements.
std::string ListLine(V8ZMonitorDialog* inWindow)
{
    static const char* const kArrays[][3] = {
        {"_Moni_US_User_ID", "_Moni_US_User_IsNew", "_Moni_US_User_Hidden"},
        {"_Moni_PS_Process_ID", "_Moni_PS_Process_IsNew", "_Moni_PS_Process_Hidden"},
        {"_Moni_CO_Console_ID", "_Moni_CO_Console_IsNew", "_Moni_CO_Console_Hidden"},
    };
    const int32_t page = inWindow->GetCurrentPage();
    V8ZDialog* dialog = inWindow->GetPageDialog();
    if (dialog == nullptr || page < 2 || page > 4)
        return "rows " + std::to_string(page) + " 0 0 0";
    const auto& names = kArrays[page - 2];
    const int32_t rows = std::max(0, dialog->GetArraySize(VString(names[0])));
    auto count = [&](const char* inArray) {
        int32_t n = 0;
        for (int32_t i = 1; i <= rows; ++i) {
            VJSONValue v;
            if (dialog->GetArrayElement(VString(inArray), i, v) && v.IsTrue())
                ++n;
        }
        return n;
    };
    return "rows " + std::to_string(page) + " " + std::to_string(rows) + " " + std::to_string(count(names[1])) + " " +
           std::to_string(count(names[2]));
}

size_t RowCount(VObjectsArrayController* inArray) { return inArray != nullptr ? inArray->GetObjects().size() : 0; }

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: monitor_client <address> <log folder> [watch]\n");
        return 2;
    }
    const std::string address = argv[1];
    const std::string logs = argv[2];
    (void)VTaskMgr::Init();
    gUseLegacyNetworkComponent = false;
    clientserver_Install();
    clientserver_SetClientFolderResolver([logs](int32_t, bool inCreate) -> VFolder* {
        auto* folder = new VFolder(VFilePath(VString((logs + "/").c_str())));
        if (inCreate)
            (void)folder->CreateRecursive();
        return folder;
    });

    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    db->SetRemote(true);
    SetHostDatabase(db.Get());
    db_SetHostDatabase(db.Get());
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
    db->SetOpenStatus(0);
    // The process requests go to the server, as the connector sets them up.
    clientserver_InstallProcessRequests(true);
    Printer printer;
    db->CreateSignalMail(VString("monitor_DoOnRemote"))->Connect(&printer, &Printer::OnMail);
    // The built-in dialogs, where a server's message shows.
    WindowPresenter presenter;
    I8ZDialogPresenter::Current() = &presenter;
    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_APP_RESOURCES))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    gDatabase_dial8z = dialogs.Get();
    db->CreateSignalMail(VString("server_shutdown"))->Connect(&printer, &Printer::OnShutdown);

    const bool inController = argc > 4 && std::string(argv[3]) == "controller";
    // The monitor runs on this task (its first idle step is here), or in
    // the controller's timer process.
    V8ZMonitor::Init(db.Get());
    V8ZMonitor* monitor = V8ZMonitor::Get();
    monitor->SetRemoteUpdateInterval(200);
    monitor->GetSignal_WantsToOpenLogFile().Connect(&printer, &Printer::OnLog);
    if (inController) {
        clientserver_StartController(db.Get());
        for (int turn = 0; turn < 3000 && (!monitor->IsInited() || monitor->GetDelegate() == nullptr); ++turn) {
            scanprocess(false, true);
            (void)VTask::ExecuteMessages();
            ::usleep(10000);
        }
    } else {
        V8ZMonitor::Idle();
    }
    if (!monitor->IsInited() || monitor->GetDelegate() == nullptr) {
        Say("monitor-failed");
        return 1;
    }
    monitor->AddRequester(VUUID());
    monitor->AddDataFamilyRequester(VUUID(), kMonitorFamily_Both);
    Say("connected");

    const auto modelLine = [&] {
        V8ZServerDataController* model = monitor->GetDataController();
        if (model == nullptr)
            return std::string("model-none");
        StLocker lock(model->GetLock());
        return "model " + std::to_string(model->GetVersion()) + " " + std::to_string(model->GetValues().size()) + " " +
               std::to_string(RowCount(model->GetUsersArray())) + " " +
               std::to_string(RowCount(model->GetProcessesArray()));
    };
    if (inController || (argc > 3 && std::string(argv[3]) == "watch")) {
        const size_t users = inController ? size_t(std::max(1, std::atoi(argv[4]))) : 1;
        int exitCode = 1;
        for (int turn = 0; turn < 3000; ++turn) {
            (void)VTask::ExecuteMessages();
            if (inController)
                scanprocess(false, true);
            else
                V8ZMonitor::Idle();
            if (turn % 20 == 0) {
                Say(modelLine());
                V8ZServerDataController* model = monitor->GetDataController();
                StLocker lock(model->GetLock());
                if (!model->GetValues().empty() && RowCount(model->GetUsersArray()) >= users &&
                    RowCount(model->GetProcessesArray()) >= 1) {
                    Say("caught-up");
                    exitCode = 0;
                    break;
                }
            }
            ::usleep(10000);
        }
        monitor->RemoveRequester(VUUID());
        if (inController) {
            clientserver_StopController();
            (void)KillAll8ZTasks(5000);
        }
        (void)V8ZMonitor::DeInit();
        clientserver_InstallProcessRequests(false);
        closecomm(connection);
        db_SetHostDatabase(nullptr);
        // It clears the host pointer and lets go of the hold it took.
        SetHostDatabase(nullptr);
        return exitCode;
    }

    auto requested = [monitor](E8ZMonitorDataFamily inFamily) {
        const std::vector<VUUID> ids = monitor->GetDataFamilyRequesters(inFamily);
        return std::count(ids.begin(), ids.end(), monitor->GetOwnUUID()) > 0 ? 1 : 0;
    };
    std::string line;
    while (ReadLine(line)) {
        std::istringstream words(line);
        std::string command, ids;
        words >> command;
        VValueBag bag;
        if (command == "model") {
            Say(modelLine());
        } else if (command == "kill" || command == "message") {
            std::getline(words, ids);
            std::string text;
            if (command == "message") {
                const size_t bar = ids.find('|');
                text = bar == std::string::npos ? std::string() : ids.substr(bar + 1);
                ids = ids.substr(0, bar);
                (void)bag.SetString(StPackedDictionaryKey("message"), VString(text.c_str()));
            }
            (void)bag.SetString(StPackedDictionaryKey("IDs"), VString(ids.c_str()));
            const int32_t action = command == "kill" ? kMonitorAction_KillProcesses : kMonitorAction_UserSendMessage;
            (void)monitor->TriggerAction(action, V8ZMonitor::kOwnSourceID, bag, nullptr);
            Say("posted");
        } else if (command == "verify" || command == "requestlog" || command == "fetchlogs") {
            const int32_t action = command == "verify"       ? kMonitorAction_VerifyRecordsAndIndexes
                                   : command == "requestlog" ? kMonitorAction_StartStopRequestLog
                                                             : kMonitorAction_FetchRequestLogs;
            (void)monitor->TriggerAction(action, V8ZMonitor::kOwnSourceID, bag, nullptr);
            Say("posted");
        } else if (command == "verifylog") {
            (void)monitor->TriggerAction(kMonitorAction_OpenVerifyLog, V8ZMonitor::kOwnSourceID, bag, nullptr);
            Say("posted");
        } else if (command == "compact") {
            (void)monitor->TriggerAction(kMonitorAction_CompactData, V8ZMonitor::kOwnSourceID, bag, nullptr);
            Say("posted");
        } else if (command == "window") {
            // The client asked for both row families itself: only the
            // window's requests count from here.
            monitor->RemoveDataFamilyRequester(VUUID(), kMonitorFamily_Both);
            auto* window = new V8ZMonitorDialog(monitor);
            (void)window->Show(true);
            bool remote = false;
            if (window->GetPageDialog() != nullptr)
                (void)window->GetPageDialog()->GetBool(VString("Moni_C_Context_Remote"), remote);
            Say("window " + std::to_string(remote ? 1 : 0) + " " + std::to_string(window->GetCurrentPage()));
        } else if (command == "page" && V8ZMonitorDialog::sInstance != nullptr) {
            int32_t page = 0;
            words >> page;
            V8ZMonitorDialog::sInstance->GoToDialogNumber(page);
            Say("page " + std::to_string(V8ZMonitorDialog::sInstance->GetCurrentPage()) + " " +
                std::to_string(requested(kMonitorFamily_Users)) + " " +
                std::to_string(requested(kMonitorFamily_Processes)));
        } else if (command == "rows" && V8ZMonitorDialog::sInstance != nullptr) {
            Say(ListLine(V8ZMonitorDialog::sInstance));
        } else if (command == "names") {
            std::vector<VString> sets, selections;
            IProcessServerRequests* server = GetProcessServerRequests();
            const bool ok = server != nullptr && server->GetInterprocessNamesOnServer(false, sets) &&
                            server->GetInterprocessNamesOnServer(true, selections);
            Say("names " + std::to_string(ok ? 1 : 0) + " " + std::to_string(sets.size()) + " " +
                std::to_string(selections.size()));
        } else if (command == "stage") {
            auto* remote = dynamic_cast<V8ZMonitorRemoteDelegate*>(monitor->GetDelegate());
            Say("stage " + std::to_string(remote != nullptr ? remote->GetCompactionStage() : -1));
        }
    }
    delete V8ZMonitorDialog::sInstance;
    I8ZDialogPresenter::Current() = nullptr;
    gDatabase_dial8z = nullptr;
    monitor->RemoveRequester(VUUID());
    (void)V8ZMonitor::DeInit();
    clientserver_InstallProcessRequests(false);
    closecomm(connection);
    db_SetHostDatabase(nullptr);
    SetHostDatabase(nullptr);
    return 0;
}

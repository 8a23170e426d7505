// The remote delegate of the monitor (see V8ZMonitorRemoteDelegate.h).
#include "design/monitor/detail/V8ZMonitorRemoteDelegate.h"

#include <algorithm>
#include <string>

#include "clientserver/V8ZRequest.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/VRequestLogger.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

namespace ovak {

// Carries the monitor's actions from a client to its server and copies the server's logs back. An
// action goes out as a code, a source ID and a bag flag, and rd_Send takes it as done when the
// reply's leading error is 0. Compaction needs several steps: a restart request, a cancelled
// shutdown, then the compact action, with fCompactionStage shared between CompactData, the
// shutdown handler and the steps posted to the monitor's idle time. Log names sent by the server
// pass the plain-name test before a file is fetched under them.
bool monitor_IsPlainFileName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    // The name is later joined to a folder path, so one separator, colon or ".." anywhere refuses
    // it: "log_1.txt" passes, while "../log_1.txt", "C:log" and "a..b" do not. A zero character
    // inside is refused because a C-style path call would stop there and use a shorter name than
    // the one tested.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Entries are numbered from 1, each field under its own key: fileName1, modTime1, dataForkSize1.
// An entry with a refused name is dropped without shifting the others, so three entries with a bad
// second name give two infos, from 1 and 3.
std::vector<VRemoteFileInfo> monitor_ReadDescribedFiles(const VValueBag& inBag)
{
    std::vector<VRemoteFileInfo> files;
    int32_t count = 0;
    (void)inBag.GetLong(StPackedDictionaryKey("fileCount"), count);
    // The count comes from the reply, so the cap bounds the loop and the list. A zero or negative
    // count gives an empty list.
    count = std::min(count, kMaxDescribedFiles);
    for (int32_t i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        VRemoteFileInfo info;
        (void)inBag.GetString(StPackedDictionaryKey(("fileName" + n).c_str()), info.fName);
        if (!monitor_IsPlainFileName(info.fName))
            continue;
        info.fModification = monitor_ReadModTime(inBag, ("modTime" + n).c_str());
        // A time of 0 is taken as no time at all, and the flag records that.
        info.fHasModification = info.fModification != 0;
        (void)inBag.GetLong8(StPackedDictionaryKey(("dataForkSize" + n).c_str()), info.fDataForkSize);
        files.push_back(info);
    }
    return files;
}

// CompactData hands its handler in here; a null function takes it away once the exchange has ended
// or failed.
void monitor_SetClientQuitFromServerHandler(std::function<void(bool* ioMayQuit)> inHandler)
{
    clientserver_SetServerShutdownObserver(std::move(inHandler));
}

VError monitor_SendCancelShutdownServerRequest(V8ZDatabase_application* inApp)
{
    // Only a client has a server to ask, so a null or local application is refused before a
    // request is built.
    if (inApp == nullptr || !inApp->IsRemote())
        return VE_UNIMPLEMENTED;
    St8ZRequest request(inApp, kServerRequest_CancelShutdown);
    VError err = VE_OK;
    {
        // The lock covers the sending alone and is dropped before the reply is examined. rd_Send
        // uses the same lock, so requests from both places go out one after the other.
        std::unique_lock<std::mutex> lock = monitor_LockRemoteRequests();
        err = request->Send();
    }
    // Send can succeed while the reply carries an error of its own. That error is folded into one
    // code, so the caller learns of the failure but not its number.
    if (err == VE_OK && request->GetError8Z() != 0)
        err = VE_UNKNOWN_ERROR;
    return err;
}

V8ZMonitorRemoteDelegate::V8ZMonitorRemoteDelegate(V8ZMonitor* inMonitor) { SetMonitor(inMonitor); }

// Gives back the reference that the constructor or a later SetMonitor took.
V8ZMonitorRemoteDelegate::~V8ZMonitorRemoteDelegate() { SetMonitor(nullptr); }

void V8ZMonitorRemoteDelegate::SetMonitor(V8ZMonitor* inMonitor)
{
    if (inMonitor == fMonitor)
        return;
    // The new monitor is retained before the old one is released, so it stays alive even if the
    // old one held the last other reference to it.
    if (inMonitor != nullptr)
        inMonitor->Retain();
    if (fMonitor != nullptr)
        fMonitor->Release();
    fMonitor = inMonitor;
}

// Yields 0 when the monitor, its model or the indicator is missing; the action is then still sent,
// with 0 as its source.
int32_t V8ZMonitorRemoteDelegate::_ProgressSourceID() const
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    VValueController_ProgressIndicator* progress = model != nullptr ? model->GetSharedProgressIndicatorVC() : nullptr;
    return progress != nullptr ? progress->GetSourceID() : 0;
}

namespace {

// Sends request 85; the reply's stream after its leading error, or null.
VStream* rd_Send(V8ZDatabase_application* inApp, St8ZRequest& ioRequest, bool& outOK)
{
    // Stays false on each early return, where the stream is null, so callers test it before they
    // read.
    outOK = false;
    VError sent = VE_OK;
    {
        std::unique_lock<std::mutex> lock = monitor_LockRemoteRequests();
        sent = ioRequest->Send();
    }
    if (sent != VE_OK || ioRequest->GetError8Z() != 0)
        return nullptr;
    VStream* in = ioRequest->GetInputStream();
    // ActionReply writes this error as eight bytes at the head of the reply. The stream's own
    // error is tested with it, so that a reply too short to hold it does not pass for a success.
    const uint64_t error = uint64_t(in->GetLong8());
    if (in->GetLastError() != VE_OK || error != 0)
        return nullptr;
    outOK = true;
    (void)inApp;
    // The stream now stands at the action's own values. It comes from the request, so callers read
    // it while their request is in scope.
    return in;
}

}   // namespace

// The three longs follow the order in which MonitorAction reads them: action, source, bag flag.
// Without outReply the result tells only whether the action succeeded; with it, a missing or
// unreadable reply bag also gives false.
bool V8ZMonitorRemoteDelegate::_SendActionToServerWithNoValueBag(int32_t inAction, int32_t inSourceID,
                                                                 VValueBag* outReply) const
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_MonitorAction);
    VStream* out = request->GetOutputStream();
    (void)out->PutLong(inAction);
    (void)out->PutLong(inSourceID);
    (void)out->PutLong(0);
    bool ok = false;
    VStream* in = rd_Send(app, request, ok);
    if (!ok || outReply == nullptr)
        return ok;
    // The describe actions put a byte 1 in front of their bag; without it there is no bag to read.
    const uint8_t flag = in->GetByte();
    if (in->GetLastError() != VE_OK || flag == 0)
        return false;
    return outReply->ReadFromStream(in) == VE_OK;
}

// The flag of 1 makes MonitorAction read a bag right behind the three longs, so the bag must be
// written last.
bool V8ZMonitorRemoteDelegate::_SendActionToServerWithValueBag(int32_t inAction, const VValueBag& inBag) const
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_MonitorAction);
    VStream* out = request->GetOutputStream();
    (void)out->PutLong(inAction);
    (void)out->PutLong(V8ZMonitor::GetNewID());
    (void)out->PutLong(1);
    // Returning here sends nothing, where the server would otherwise get an announced bag that it
    // cannot read.
    if (inBag.WriteToStream(out) != VE_OK)
        return false;
    bool ok = false;
    (void)rd_Send(app, request, ok);
    return ok;
}

bool V8ZMonitorRemoteDelegate::_SendActionRequest(int32_t inAction) const
{
    return _SendActionToServerWithNoValueBag(inAction, _ProgressSourceID());
}

// The arguments of these calls are not sent: the server gets the action code and the shared
// indicator's source ID. The result is dropped, so the caller is not told of a failed request.
void V8ZMonitorRemoteDelegate::StartStopPublish8ZServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_StartStopPublish);
}
void V8ZMonitorRemoteDelegate::StartStopHTTPServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_StartStopHTTPServer);
}
void V8ZMonitorRemoteDelegate::AcceptRejectWebRequests(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_AcceptRejectWebRequests);
}
void V8ZMonitorRemoteDelegate::AcceptRejectSOAPRequests(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_AcceptRejectSOAPRequests);
}
void V8ZMonitorRemoteDelegate::ClearWebCache(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_ClearWebCache);
}
void V8ZMonitorRemoteDelegate::StartSQLServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_StartStopSQLServer);
}
// The two verifications send 0 as their source, not the shared indicator's ID.
void V8ZMonitorRemoteDelegate::VerifyRecordsAndIndexes(VTask*)
{
    (void)_SendActionToServerWithNoValueBag(kMonitorAction_VerifyRecordsAndIndexes, 0);
}
void V8ZMonitorRemoteDelegate::VerifyApplication(VTask*)
{
    (void)_SendActionToServerWithNoValueBag(kMonitorAction_VerifyApplication, 0);
}
void V8ZMonitorRemoteDelegate::LaunchBackup(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_LaunchBackup);
}
void V8ZMonitorRemoteDelegate::StartStopRequestLog(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)_SendActionRequest(kMonitorAction_StartStopRequestLog);
}
// The actions on users and processes need to say which ones are meant, so these five send the
// caller's bag along.
void V8ZMonitorRemoteDelegate::UserSendMessage(V8ZServer*, VValueBag& ioBag)
{
    (void)_SendActionToServerWithValueBag(kMonitorAction_UserSendMessage, ioBag);
}
void V8ZMonitorRemoteDelegate::UserDisconnect(V8ZServer*, VValueBag& ioBag)
{
    (void)_SendActionToServerWithValueBag(kMonitorAction_UserDisconnect, ioBag);
}
void V8ZMonitorRemoteDelegate::KillProcesses(V8ZServer*, VValueBag& ioBag)
{
    (void)_SendActionToServerWithValueBag(kMonitorAction_KillProcesses, ioBag);
}
void V8ZMonitorRemoteDelegate::PauseProcesses(V8ZServer*, VValueBag& ioBag)
{
    (void)_SendActionToServerWithValueBag(kMonitorAction_PauseProcesses, ioBag);
}
void V8ZMonitorRemoteDelegate::RunProcesses(V8ZServer*, VValueBag& ioBag)
{
    (void)_SendActionToServerWithValueBag(kMonitorAction_RunProcesses, ioBag);
}

// False means either that nothing runs or that the server could not be asked; outAction is 0 after
// a failure.
bool V8ZMonitorRemoteDelegate::GetSimpleMultiTaskBlocker(int32_t* outAction) const
{
    if (outAction != nullptr)
        *outAction = 0;
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_MonitorAction);
    VStream* out = request->GetOutputStream();
    (void)out->PutLong(kMonitorAction_GetRunningMaintenance);
    (void)out->PutLong(V8ZMonitor::GetNewID());
    (void)out->PutLong(0);
    bool ok = false;
    VStream* in = rd_Send(app, request, ok);
    if (!ok)
        return false;
    // The server writes both values even when nothing runs, with 0 as the action, so both are read
    // before the stream is tested once.
    const uint8_t running = in->GetByte();
    const int32_t action = in->GetLong();
    if (in->GetLastError() != VE_OK)
        return false;
    if (outAction != nullptr)
        *outAction = action;
    return running != 0;
}

void V8ZMonitorRemoteDelegate::HandleUserCanceledProgressIndicator() const
{
    (void)_SendActionToServerWithNoValueBag(kMonitorAction_UserCanceledProgress, V8ZMonitor::GetNewID());
}

void V8ZMonitorRemoteDelegate::RestartDatabase(V8ZServer*, VValueBag& ioBag)
{
    if (V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr)
        (void)app->SendRestartServerRequest(&ioBag, true);
}

// Stage 1 means the restart was asked for, 2 that the server's shutdown was cancelled, 3 that the
// compact action is being sent, and 0 that no compaction is under way.
void V8ZMonitorRemoteDelegate::CompactData(VTask*, VValueBag& ioBag)
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return;
    // Has to be in place before the restart request goes out, since the notice may be read while
    // that request still waits for its reply.
    monitor_SetClientQuitFromServerHandler([this](bool* ioMayQuit) { _Signaled_QuitFromServer(ioMayQuit); });
    // The shutdown notice may come in front of the request's reply.
    fCompactionStage.store(1);
    if (app->SendRestartServerRequest(&ioBag, true) != VE_OK) {
        // Without a restart no notice is due, so the stage and the handler are both taken back.
        fCompactionStage.store(0);
        monitor_SetClientQuitFromServerHandler(nullptr);
    }
}

void V8ZMonitorRemoteDelegate::_Signaled_QuitFromServer(bool* ioMayQuit)
{
    // The answers go at once; the requests wait for the monitor's next idle
    // step (the notice may be read in front of another request's reply).
    if (ioMayQuit != nullptr) {
        *ioMayQuit = false;
        // Only stage 1 starts a cancel. In another stage the client is still told not to quit, but
        // no second cancel is posted.
        if (fCompactionStage.load() != 1 || fMonitor == nullptr)
            return;
        // The posted step copies this reference, which keeps the delegate alive until the step has
        // run.
        VRefPtr<V8ZMonitorRemoteDelegate> self(this);
        fMonitor->_PostToIdle([self] {
            V8ZDatabase_application* app =
                self->fMonitor != nullptr ? self->fMonitor->Get8ZDatabaseApplication() : nullptr;
            if (app != nullptr && monitor_SendCancelShutdownServerRequest(app) == VE_OK) {
                // The handler stays installed, because the later call with a null pointer looks
                // for this stage.
                self->fCompactionStage.store(2);
                return;
            }
            self->fCompactionStage.store(0);
            monitor_SetClientQuitFromServerHandler(nullptr);
        });
        return;
    }
    // The call with a null pointer ends the exchange, so the handler goes before the last step is
    // posted.
    monitor_SetClientQuitFromServerHandler(nullptr);
    if (fMonitor == nullptr) {
        fCompactionStage.store(0);
        return;
    }
    VRefPtr<V8ZMonitorRemoteDelegate> self(this);
    fMonitor->_PostToIdle([self] {
        // Compaction is sent only after a cancel that succeeded; from any other stage the step
        // just returns to 0.
        if (self->fCompactionStage.load() == 2) {
            self->fCompactionStage.store(3);
            (void)self->_SendActionToServerWithNoValueBag(kMonitorAction_CompactData, 0);
        }
        self->fCompactionStage.store(0);
    });
}

void V8ZMonitorRemoteDelegate::OpenVerifyLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile)
{
    _OpenLog(1, outFile);
}

void V8ZMonitorRemoteDelegate::OpenCompactLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile)
{
    _OpenLog(2, outFile);
}

// Kind 1 is the verification log, any other kind the compaction log. The server describes the
// file, the client fetches it into its own logs folder, and outFile is set only if the copy exists
// there afterwards.
void V8ZMonitorRemoteDelegate::_OpenLog(int32_t inKind, VFile** outFile)
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return;
    VValueBag reply;
    const int32_t action = inKind == 1 ? kMonitorAction_DescribeVerifyLog : kMonitorAction_DescribeCompactLog;
    if (!_SendActionToServerWithNoValueBag(action, _ProgressSourceID(), &reply))
        return;
    VRemoteFileInfo info;
    (void)reply.GetString(StPackedDictionaryKey("fileName"), info.fName);
    // The server names a file of its log folder: nothing else is copied.
    if (!monitor_IsPlainFileName(info.fName))
        return;
    (void)reply.GetLong8(StPackedDictionaryKey("dataFork"), info.fDataForkSize);
    (void)reply.GetLong8(StPackedDictionaryKey("resourceFork"), info.fResourceForkSize);
    info.fModification = monitor_ReadModTime(reply, "modTime");
    info.fHasModification = info.fModification != 0;
    if (GetOneFileFromServer(app, eFolder_Logs, info, nullptr, nullptr) != VE_OK)
        return;
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainClientFolder(eFolder_Logs, false));
    // The copy has been fetched by now even if the caller passed no outFile.
    if (!folder || outFile == nullptr)
        return;
    VFilePath path = folder->GetPath();
    path.ToSubFile(info.fName);
    auto file = AdoptRef(new VFile(path));
    // Forget hands the reference to the caller, who has to release the file.
    if (file->Exists())
        *outFile = file.Forget();
}

void V8ZMonitorRemoteDelegate::FetchRequestLogs(bool, VValueController_ProgressIndicator*, VTask*)
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    if (app == nullptr)
        return;
    VValueBag reply;
    if (!_SendActionToServerWithNoValueBag(kMonitorAction_DescribeRequestLogs, _ProgressSourceID(), &reply))
        return;
    const std::vector<VRemoteFileInfo> server = monitor_ReadDescribedFiles(reply);
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainClientFolder(eFolder_Logs, true));
    std::vector<VRemoteFileInfo> local;
    // Without a local folder the list stays empty, so the logs count as missing and are requested.
    if (folder) {
        VRequestLogger lister(nullptr, folder->GetPath().GetPath());
        lister.GetLogsFileInfos(local, 1);
    }
    // Fewer than two local logs always lead to a fetch, even if the server's single log matches
    // one of them.
    bool allThere = local.size() >= 2;
    for (size_t i = 0; allThere && i < server.size(); ++i) {
        bool found = false;
        for (const VRemoteFileInfo& mine : local)
            found = found || server[i].Match(mine);
        allThere = found;
    }
    if (allThere)
        return;
    // One missing or changed log is enough to fetch the whole list again; a failed file does not
    // stop the rest.
    for (const VRemoteFileInfo& info : server)
        (void)GetOneFileFromServer(app, eFolder_Logs, info, nullptr, nullptr);
}

}   // namespace ovak

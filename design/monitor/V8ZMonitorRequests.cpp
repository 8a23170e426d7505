// The update request of remote administration, served from the watched
// database's data model.
#include "design/monitor/V8ZMonitorRequests.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "interpreter/processes/V8ZTask.h"
#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

// A reply of this version tells the client that nothing changes.
constexpr int64_t kNothingToSend = INT64_MAX;

int16_t MonitorUpdate(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int64_t version = inBody.GetLong8();
    const uint32_t since = uint32_t(inBody.GetLong());
    const int64_t canCleanUntil = inBody.GetLong8();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    // What the model shows (users, their machines, processes, the server's
    // state) is for the administration only.
    if (!server_IsDesignerOrAdministrator(ioSession) || !ioSession.fUser)
        return server_Fail(outReply, Make8ZLanguageError(-9937),
                           "Only the Designer or the Administrator may watch the server.");
    V8ZServerDataController* model = V8ZMonitor::Exists(false) ? V8ZMonitor::Get()->GetDataController() : nullptr;
    if (model == nullptr) {
        (void)outReply.PutLong8(kNothingToSend);
        return kReplyStatus_OK;
    }
    // Without a monitor task (no timer process runs the monitor's cycle)
    // the request samples what is due itself.
    V8ZMonitor* monitor = V8ZMonitor::Get();
    if (monitor->GetMonitorTaskID() == 0)
        model->UpdateValuesIfNeeded();
    // A requester whose server user has gone is forgotten when the user
    // detaches; this one is filed (and makes the monitor run).
    const int64_t least = monitor->FileRequesterVersion(ioSession.fUser->GetUserUUID(), canCleanUntil);
    model->SetCanCleanUntilVersion(std::min(least, model->GetVersion()));
    model->CleanupAddedAndDeletedObjects();
    // A client that knows nothing, claims a version the server never had
    // or sends a negative one gets everything.
    const bool full = version <= 0 || version > model->GetVersion() || canCleanUntil < 0;
    // Written aside first, so that a failure sends the error alone, never
    // half a stream followed by it.
    VPtrStream data;
    VError err = data.OpenWriting();
    if (err == VE_OK)
        err = full ? model->WriteSnapshotToStream(&data) : model->WriteChangesToStream(version, since, &data);
    if (err != VE_OK)
        return server_Fail(outReply, err, "The server's administration data could not be written.");
    (void)outReply.PutData(data.GetDataPtr(), data.GetDataSize());
    return kReplyStatus_OK;
}

// The leading error of an action's reply.
int16_t ActionReply(VStream& outReply, VError inError)
{
    (void)outReply.PutLong8(int64_t(inError));
    return kReplyStatus_OK;
}

int16_t MonitorAction(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int32_t action = inBody.GetLong();
    const int32_t source = inBody.GetLong();
    const int32_t bagFlag = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    if (!server_IsDesignerOrAdministrator(ioSession) || !ioSession.fUser)
        return server_Fail(outReply, Make8ZLanguageError(-9937),
                           "Only the Designer or the Administrator may administer the server.");
    if (action < kMonitorAction_StartStopPublish || action > kMonitorAction_DebugProcesses || action == 29)
        return ActionReply(outReply, VE_UNIMPLEMENTED);
    // A bag that is announced and missing, or does not read, runs nothing.
    auto bag = AdoptRef(new VValueBag);
    if (bagFlag != 0 && bag->ReadFromStream(&inBody) != VE_OK)
        return ActionReply(outReply, VE_STREAM_BAD_DATA);
    if (!V8ZMonitor::Exists(false))
        return ActionReply(outReply, VE_UNIMPLEMENTED);
    V8ZMonitor* monitor = V8ZMonitor::Get();
    const VUUID user = ioSession.fUser->GetUserUUID();
    auto readValue = [&inBody](int32_t& outValue) {
        outValue = inBody.GetLong();
        return inBody.GetLastError() == VE_OK;
    };
    int32_t a = 0, b = 0, c = 0;
    switch (action) {
        case kMonitorAction_AddRequester:
            monitor->AddRequester(user);
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_RemoveRequester:
            monitor->RemoveRequester(user);
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_AddDataFamilyRequester:
        case kMonitorAction_RemoveDataFamilyRequester:
            if (!readValue(a))
                return kCloseSession;
            if (action == kMonitorAction_AddDataFamilyRequester)
                monitor->AddDataFamilyRequester(user, E8ZMonitorDataFamily(a));
            else
                monitor->RemoveDataFamilyRequester(user, E8ZMonitorDataFamily(a));
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_GetLocalUpdateInterval:
            (void)ActionReply(outReply, VE_OK);
            (void)outReply.PutLong(monitor->GetLocalUpdateInterval());
            return kReplyStatus_OK;
        case kMonitorAction_SetLocalUpdateInterval:
        case kMonitorAction_SetLocalCleanupFrequency:
            if (!readValue(a))
                return kCloseSession;
            if (action == kMonitorAction_SetLocalUpdateInterval)
                monitor->SetLocalUpdateInterval(a);
            else
                monitor->SetLocalCleanupFrequency(a);
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_SetUpdateIntervalAndHistoryDuration:
            if (!readValue(a) || !readValue(b) || !readValue(c))
                return kCloseSession;
            monitor->SetUpdateIntervalAndHistoryDuration(a, c, b);
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_GetRunningMaintenance: {
            int32_t running = 0;
            I8ZMonitorDelegate* delegate = monitor->GetDelegate();
            const bool busy = delegate != nullptr && delegate->GetSimpleMultiTaskBlocker(&running);
            (void)ActionReply(outReply, VE_OK);
            (void)outReply.PutByte(busy ? 1 : 0);
            (void)outReply.PutLong(busy ? running : 0);
            return kReplyStatus_OK;
        }
        case kMonitorAction_UserCanceledProgress:
            return ActionReply(outReply, VE_OK);
        case kMonitorAction_DescribeVerifyLog:
        case kMonitorAction_DescribeCompactLog:
        case kMonitorAction_DescribeRequestLogs: {
            VValueBag reply;
            const VError err = monitor->TriggerAction(action, source, *bag, &reply);
            (void)ActionReply(outReply, err);
            if (err == VE_OK) {
                (void)outReply.PutByte(1);
                (void)reply.WriteToStream(&outReply);
            }
            return kReplyStatus_OK;
        }
        case kMonitorAction_CompactData:
            // The server's delegate tells this client when it is done.
            (void)bag->SetBool(StPackedDictionaryKey(kMonitorKey_IsRemoteAction), true);
            (void)bag->SetAttribute(StPackedDictionaryKey(kMonitorKey_RemoteUserUUID), user);
            break;
        default:
            break;
    }
    return ActionReply(outReply, monitor->TriggerAction(action, source, *bag, nullptr));
}

}   // namespace

void monitor_RegisterServerRequests()
{
    static std::once_flag sRegistered;
    std::call_once(sRegistered, [] {
        V8ZServer::RegisterRequestHandler(kRequest_MonitorUpdate, &MonitorUpdate);
        V8ZServer::RegisterRequestHandler(kRequest_MonitorAction, &MonitorAction);
    });
}

void monitor_Install() { monitor_RegisterServerRequests(); }

}   // namespace ovak

// The update request of remote administration, served from the watched
// database's data model.
#include "design/monitor/V8ZMonitorRequests.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <string>

#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZServerDataController.h"
#include "interpreter/V8ZTask.h"
#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"

namespace ovak {

namespace {

// A reply of this version tells the client that nothing changes.
constexpr int64_t kNothingToSend = INT64_MAX;

// The version up to which each remote monitor (by its server user) no
// longer needs change records; records are pruned up to the least of them.
std::mutex sRequestersLock;
std::map<std::string, int64_t> sRequesters;   // by the user's UUID text

// Files the requester's version, forgets the requesters whose server user
// has gone, and answers the least version every requester acknowledged.
int64_t FileRequester(V8ZServer& inServer, const VUUID& inUser, int64_t inCanCleanUntil)
{
    VString key;
    inUser.GetString(key);
    std::lock_guard<std::mutex> lock(sRequestersLock);
    sRequesters[key.ToStdString()] = std::max<int64_t>(0, inCanCleanUntil);
    int64_t least = INT64_MAX;
    for (auto it = sRequesters.begin(); it != sRequesters.end();) {
        VUUID uuid;
        const bool known = uuid.FromHexString(VString(it->first.c_str()));
        VRefPtr<V8ZServerUser> user = known ? AdoptRef(inServer.RetainServerUserByUID(uuid)) : VRefPtr<V8ZServerUser>();
        if (!user) {
            it = sRequesters.erase(it);
            continue;
        }
        least = std::min(least, it->second);
        ++it;
    }
    return least == INT64_MAX ? 0 : least;
}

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
    // The request samples what is due, so that the answer is current
    // whether or not the monitor's own cycle runs.
    model->UpdateValuesIfNeeded();
    const int64_t least = FileRequester(*ioSession.fServer, ioSession.fUser->GetUserUUID(), canCleanUntil);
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

}   // namespace

void monitor_RegisterServerRequests()
{
    static std::once_flag sRegistered;
    std::call_once(sRegistered, [] { V8ZServer::RegisterRequestHandler(kRequest_MonitorUpdate, &MonitorUpdate); });
}

}   // namespace ovak

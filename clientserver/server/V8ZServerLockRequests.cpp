// Requests 86 and 87 (see V8ZServerLockRequests.h).
#include "clientserver/server/detail/V8ZServerLockRequests.h"

#include "clientserver/detail/V8ZUserLockProxy.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

// Answers a client's requests to try, take or give back a user lock. A granted lock's ID is
// recorded with the session's user, and giving back looks there first, so an ID not on that user's
// list never reaches the lock manager. A body that cannot be read closes the session instead of
// getting a reply.
int16_t AcquireUserLock(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const uint8_t acquire = inBody.GetByte();
    auto info = AdoptRef(new VValueBag());
    if (inBody.GetLastError() != VE_OK || info->ReadFromStream(&inBody) != VE_OK || acquire > 1)
        return kCloseSession;
    V8ZUserLockManager* manager = ioSession.fServer->GetUserLockManager();
    VValueBag* found = nullptr;
    VUUID id;
    // 1 takes the lock, 0 only asks whether it could be taken; larger values were turned away
    // above.
    const bool granted =
        acquire == 1 ? manager->DoAcquire(info.Get(), &found, id) : manager->DoCanAcquire(info.Get(), &found, id);
    VRefPtr<VValueBag> holder = AdoptRef(found);
    if (granted && acquire == 1)
        ioSession.fUser->AddLockID(id);
    // Not granted splits in two: with a holder's bag the lock is Held, without one the request was
    // Refused.
    const int32_t status = granted ? kUserLockStatus_Granted : holder ? kUserLockStatus_Held : kUserLockStatus_Refused;
    (void)outReply.PutLong(status);
    (void)id.WriteToStream(&outReply);
    // The bag follows only a Held status, so a reader must look at the status first.
    if (status == kUserLockStatus_Held)
        (void)holder->WriteToStream(&outReply);
    (void)outReply.PutLong(ioSession.fUser->GetBoxNumberBeforeNextReply());
    return outReply.GetLastError() == VE_OK ? int16_t(0) : kCloseSession;
}

int16_t RelinquishUserLock(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VUUID id;
    if (id.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    // A client gives back only what was granted to it.
    const bool released =
        ioSession.fUser->RemoveLockID(id) && ioSession.fServer->GetUserLockManager()->DoRelinquish(id);
    (void)outReply.PutLong(released ? 0 : -1);
    return 0;
}

}   // namespace

void server_RegisterLockRequestHandlers()
{
    V8ZServer::RegisterRequestHandler(kRequest_AcquireUserLock, &AcquireUserLock);
    V8ZServer::RegisterRequestHandler(kRequest_RelinquishUserLock, &RelinquishUserLock);
}

}   // namespace ovak

// The engine's request kinds (see V8ZServerEngineRequests.h).
#include "clientserver/server/detail/V8ZServerEngineRequests.h"

#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/V8ZStructureUpdate.h"
#include "clientserver/server/V8ZServer.h"
#include "database/VDBStructureNotices.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZRemote.h"
#include "security/VSecurityManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

int16_t ServeEngineRequest(int16_t inKind, V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    // The dispatch serves these only to a session that made its handshake;
    // they also need a user whose password was checked on it (the identity
    // request, or a process login), unless the users give free access (any
    // password would be taken). The opening hands out a copy of the data
    // file: never to a peer that only greeted the server.
    if (!server_HasLoggedIn(ioSession))
        return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                           "The connection's user has not logged in.");
    if (!ioSession.fEngine) {
        CDB8ZBase* base = ioSession.fServer->GetDatabase().fBase.Get();
        if (base == nullptr)
            return server_Fail(outReply, Make8ZLanguageError(-1), "The server serves no engine base.");
        ioSession.fEngine = std::make_shared<CDB8ZRemoteSession>(base);
    }
    // A copy of the base, or its structure, brings the client up to the
    // served structure as it is now.
    CDB8ZBase* base = ioSession.fServer->GetDatabase().fBase.Get();
    if ((inKind == kDB8ZRequest_OpenBase || inKind == kDB8ZRequest_Structure) && ioSession.fUser && base != nullptr)
        (void)ioSession.fUser->ExchangeKnownStructureStamp(base->GetStructureStamp());
    return ioSession.fEngine->Serve(inKind, inBody, outReply) ? int16_t(kReplyStatus_OK) : kCloseSession;
}

// Request 89: whether the served structure moved since the client's last
// copy of it. Every client behind it gets a structure notice in its box;
// the asking one learns whether it got one and the box that brings it
// (written in front of this very reply).
int16_t CheckStructureUpdate(V8ZServerSession& ioSession, VStream& /*inBody*/, VStream& outReply)
{
    bool posted = false;
    CDB8ZBase* base = ioSession.fServer->GetDatabase().fBase.Get();
    if (base != nullptr && ioSession.fUser) {
        const int32_t stamp = base->GetStructureStamp();
        VRefPtr<VValueBag> notice = AdoptRef(new VValueBag());
        VStructInfo(VStructInfo::kActionStructureChanged, 0, 0, 0, 0).ToValueBag(*notice);
        std::vector<VUUID> users;
        ioSession.fServer->GetServerUsersUIDs(users, 0);
        for (const VUUID& id : users) {
            VRefPtr<V8ZServerUser> user(ioSession.fServer->RetainServerUserByUID(id), false);
            if (!user || user->ExchangeKnownStructureStamp(stamp) == stamp)
                continue;
            user->PostMessage(notice.Get());
            posted = posted || user.Get() == ioSession.fUser.Get();
        }
    }
    (void)outReply.PutByte(posted ? 1 : 0);
    (void)outReply.PutLong(ioSession.fUser ? ioSession.fUser->GetBoxNumberBeforeNextReply() : 0);
    return outReply.GetLastError() == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
}

// Request 70: a client's design notice (five 32-bit numbers). The served
// database's own handlers take it (its "info_struct" mail, when this is the
// application's server), and every other client gets it in its box; the
// sender already made the change it tells.
int16_t PassOnStructureNotice(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VStructInfo info;
    if (info.ReadFromStream(inBody) != VE_OK)
        return server_Fail(outReply, VE_STREAM_BAD_DATA, "The design notice is not whole.");
    VRefPtr<VValueBag> notice = AdoptRef(new VValueBag());
    info.ToValueBag(*notice);
    if (clientserver_GetApplicationServer() == ioSession.fServer)
        if (V8ZDatabase_application* served = gDatabase_application; served != nullptr && !served->IsRemote())
            (void)served->PostSignalMail(notice.Get());
    ioSession.fServer->BroadcastMessage(notice.Get(), ioSession.fUser.Get());
    return kReplyStatus_OK;
}

}   // namespace

void server_RegisterEngineRequestHandlers()
{
    for (int16_t kind : {kDB8ZRequest_OpenBase, kDB8ZRequest_Apply, kDB8ZRequest_Transaction, kDB8ZRequest_EndContext,
                         kDB8ZRequest_Sequence, kDB8ZRequest_Structure, kDB8ZRequest_Lock, kDB8ZRequest_Changes,
                         kDB8ZRequest_Select}) {
        V8ZServer::RegisterRequestHandler(kind,
                                          [kind](V8ZServerSession& ioSession, VStream& inBody, VStream& outReply) {
                                              return ServeEngineRequest(kind, ioSession, inBody, outReply);
                                          });
    }
    V8ZServer::RegisterRequestHandler(kRequest_StructureUpdateCheck, &CheckStructureUpdate);
    V8ZServer::RegisterRequestHandler(int16_t(VStructInfo::kRequestNumber), &PassOnStructureNotice);
}

}   // namespace ovak

// The engine's request kinds (see V8ZServerEngineRequests.h).
#include "clientserver/server/V8ZServerEngineRequests.h"

#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "platform/engine/DB8ZRemote.h"
#include "security/VSecurityManager.h"
#include "toolbox/VRefPtr.h"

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
    return ioSession.fEngine->Serve(inKind, inBody, outReply) ? int16_t(kReplyStatus_OK) : kCloseSession;
}

}   // namespace

void server_RegisterEngineRequestHandlers()
{
    for (int16_t kind : {kDB8ZRequest_OpenBase, kDB8ZRequest_Apply, kDB8ZRequest_Transaction, kDB8ZRequest_EndContext,
                         kDB8ZRequest_Sequence, kDB8ZRequest_Structure}) {
        V8ZServer::RegisterRequestHandler(kind,
                                          [kind](V8ZServerSession& ioSession, VStream& inBody, VStream& outReply) {
                                              return ServeEngineRequest(kind, ioSession, inBody, outReply);
                                          });
    }
}

}   // namespace ovak

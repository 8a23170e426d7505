// fuzz-libs: clientserver
// Reads hostile bytes as the body of one request a connected client sends
// to the serving side: the first byte picks the kind among the engine,
// file, lock, process, users, backup and client call requests of the
// dispatch table (its high bit whether the session's user logged in), the
// rest is the body. Every handler must answer or close the session from
// the bytes it is given, whatever lengths, counts and names they claim.
// The server serves no database and its home and XDG folders are the
// run's own, so a request that names files finds nothing of the machine's.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "FuzzScratch.h"

using namespace ovak;

namespace {

// The kinds of the requests' handlers: the layer's own greeting, logins,
// parking and restart are left out (their sessions need a socket).
std::vector<int16_t> FuzzedRequestKinds()
{
    std::vector<int16_t> kinds = V8ZServer::GetRequestKinds();
    const int16_t own[] = {
        kRequest_Handshake, kRequest_OpenProcessConnection, kRequest_ServiceConnection,  kRequest_ServerTime,
        kRequest_Postpone,  kRequest_PostponeSleeping,      kServerRequest_RestartServer};
    kinds.erase(
        std::remove_if(kinds.begin(), kinds.end(),
                       [&](int16_t k) { return std::find(std::begin(own), std::end(own), k) != std::end(own); }),
        kinds.end());
    return kinds;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static V8ZServer* sServer = [] {
        // The folders a request may name (the application's, the user's)
        // are made under a folder of the run's own.
        std::string folder = (ovak_fuzz::Scratch() / "server-requests-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        ::setenv("HOME", folder.c_str(), 1);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::setenv(name, (folder + "/" + name).c_str(), 1);
        return new V8ZServer();
    }();
    static const std::vector<int16_t> sKinds = FuzzedRequestKinds();
    if (size < 1 || size > (1u << 20) || sKinds.empty())
        return 0;
    const int16_t kind = sKinds[(data[0] & 0x7F) % sKinds.size()];
    VRefPtr<V8ZConnection> connection = AdoptRef(new V8ZConnection(nullptr));
    V8ZServerSession session;
    session.fServer = sServer;
    session.fConnection = connection.Get();
    session.fUser = AdoptRef(new V8ZServerUser(sServer, nullptr, nullptr));
    session.fIdentified = (data[0] & 0x80) != 0;
    VPtrStream body;
    (void)body.OpenWriting();
    (void)body.PutData(data + 1, size - 1);
    (void)body.CloseWriting();
    if (body.OpenReading() != VE_OK)
        return 0;
    VPtrStream reply;
    (void)reply.OpenWriting();
    if (V8ZRequestHandler handler = V8ZServer::GetRequestHandler(kind))
        (void)handler(session, body, reply);
    (void)reply.CloseWriting();
    (void)body.CloseReading();
    // A handler that left work for after its reply gets no connection to run it on.
    session.fAfterReply = nullptr;
    if (session.fUser)
        sServer->_DetachServerUser(session.fUser.Get());
    VErrorContext::Current().Clear();
    return 0;
}

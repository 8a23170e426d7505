// Requests 74 to 78 on the serving side (see V8ZServerClientCalls.h).
#include "clientserver/server/detail/V8ZServerClientCalls.h"

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerProcessRequests.h"
#include "clientserver/server/V8ZServerUser.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

// What one registered client may have waiting: past it, calls are refused.
constexpr size_t kMaxCallsWaiting = 10000;
constexpr size_t kMaxBytesWaiting = 64u * 1024u * 1024u;
constexpr int32_t kMaxCallBlock = 16 * 1024 * 1024;

size_t cc_BytesWaiting(const std::deque<V8ZClientCall>& inCalls)
{
    size_t bytes = 0;
    for (const V8ZClientCall& call : inCalls)
        bytes += call.fBlock.size();
    return bytes;
}

bool cc_ReadIdentity(VStream& inBody, VString& outLogin, VString& outName, VString& outHost)
{
    return outLogin.ReadFromStream(&inBody) == VE_OK && outName.ReadFromStream(&inBody) == VE_OK &&
           outHost.ReadFromStream(&inBody) == VE_OK;
}

int16_t RegisterClient(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString login, name, host;
    if (!cc_ReadIdentity(inBody, login, name, host))
        return kCloseSession;
    if (name.IsEmpty())
        return server_Fail(outReply, Make8ZLanguageError(-1), "A client registers under a name.");
    if (!ioSession.fServer->GetClientCalls().Register(name, ioSession.fUser.Get())) {
        VString message("Another client is registered as \"");
        message += name;
        message += VString("\".");
        return server_Fail(outReply, Make8ZLanguageError(-1), message);
    }
    return kReplyStatus_OK;
}

int16_t UnregisterClient(V8ZServerSession& ioSession, VStream&, VStream&)
{
    ioSession.fServer->GetClientCalls().UnregisterUser(ioSession.fUser.Get());
    return kReplyStatus_OK;
}

int16_t RegisteredClients(V8ZServerSession& ioSession, VStream&, VStream& outReply)
{
    for (const auto& [name, count] : ioSession.fServer->GetClientCalls().List()) {
        (void)outReply.PutByte(1);
        (void)name.WriteToStream(&outReply);
        (void)outReply.PutLong(count);
    }
    return outReply.GetLastError() == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
}

// Target name, method name, parameter count, block size, block, sender and
// the sender's address.
int16_t ExecuteOnClient(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString target;
    V8ZClientCall call;
    if (target.ReadFromStream(&inBody) != VE_OK || call.fMethod.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    call.fCount = inBody.GetLong();
    const int32_t size = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || call.fCount < 0 || size < 0 || size > kMaxCallBlock)
        return kCloseSession;
    call.fBlock.resize(size_t(size));
    if (size > 0 && inBody.GetData(call.fBlock.data(), VSize(size)) != VE_OK)
        return kCloseSession;
    if (call.fOrigin.ReadFromStream(&inBody) != VE_OK || call.fAddress.ReadFromStream(&inBody) != VE_OK)
        return kCloseSession;
    // Only a user whose password was checked has another client run code.
    if (!server_HasLoggedIn(ioSession))
        return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                           "The connection's user has not logged in.");
    call.fConnection = ioSession.fConnection->GetConnectionUUID();
    VRefPtr<V8ZServerUser> user(ioSession.fServer->GetClientCalls().Queue(target, std::move(call)), false);
    if (!user) {
        VString message("No client is registered as \"");
        message += target;
        message += VString("\", or it has too many calls waiting.");
        return server_Fail(outReply, Make8ZLanguageError(-1), message);
    }
    auto notice = AdoptRef(new VValueBag());
    (void)notice->SetString(StPackedDictionaryKey("kind"), VString("c2c_notifyHasMethodToExecute"));
    user->PostMessage(notice.Get());
    return kReplyStatus_OK;
}

int16_t NextClientMethod(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    VString login, name, host;
    if (!cc_ReadIdentity(inBody, login, name, host))
        return kCloseSession;
    V8ZClientCall call;
    if (!ioSession.fServer->GetClientCalls().TakeNext(name, ioSession.fUser.Get(), call)) {
        (void)outReply.PutByte(0);
        return kReplyStatus_OK;
    }
    (void)outReply.PutByte(1);
    (void)call.fMethod.WriteToStream(&outReply);
    (void)outReply.PutLong(call.fCount);
    (void)outReply.PutLong(int32_t(call.fBlock.size()));
    if (!call.fBlock.empty())
        (void)outReply.PutData(call.fBlock.data(), VSize(call.fBlock.size()));
    (void)call.fConnection.WriteToStream(&outReply);
    (void)call.fOrigin.WriteToStream(&outReply);
    (void)call.fAddress.WriteToStream(&outReply);
    return outReply.GetLastError() == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
}

}   // namespace

bool V8ZServerClientCalls::Register(const VString& inName, V8ZServerUser* inUser)
{
    if (inUser == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(fLock);
    Client& client = fClients[inName.ToStdString()];
    if (client.fUser && client.fUser.Get() != inUser && client.fUser->IsAttached())
        return false;
    if (client.fUser.Get() != inUser)
        client.fCalls.clear();
    client.fUser = inUser;
    return true;
}

void V8ZServerClientCalls::UnregisterUser(const V8ZServerUser* inUser)
{
    std::lock_guard<std::mutex> lock(fLock);
    for (auto it = fClients.begin(); it != fClients.end();)
        it = it->second.fUser.Get() == inUser ? fClients.erase(it) : std::next(it);
}

std::vector<std::pair<VString, int32_t>> V8ZServerClientCalls::List() const
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<std::pair<VString, int32_t>> list;
    for (const auto& [name, client] : fClients)
        if (client.fUser && client.fUser->IsAttached())
            list.emplace_back(VString(name.c_str()), int32_t(client.fCalls.size()));
    return list;
}

V8ZServerUser* V8ZServerClientCalls::Queue(const VString& inName, V8ZClientCall&& inCall)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fClients.find(inName.ToStdString());
    if (it == fClients.end() || !it->second.fUser || !it->second.fUser->IsAttached())
        return nullptr;
    std::deque<V8ZClientCall>& calls = it->second.fCalls;
    if (calls.size() >= kMaxCallsWaiting || cc_BytesWaiting(calls) + inCall.fBlock.size() > kMaxBytesWaiting)
        return nullptr;
    calls.push_back(std::move(inCall));
    return RetainRefCountable(it->second.fUser.Get());
}

bool V8ZServerClientCalls::TakeNext(const VString& inName, const V8ZServerUser* inUser, V8ZClientCall& outCall)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fClients.find(inName.ToStdString());
    if (it == fClients.end() || it->second.fUser.Get() != inUser || it->second.fCalls.empty())
        return false;
    outCall = std::move(it->second.fCalls.front());
    it->second.fCalls.pop_front();
    return true;
}

void server_RegisterClientCallRequestHandlers()
{
    V8ZServer::RegisterRequestHandler(kRequest_ServerRegisterClient, &RegisterClient);
    V8ZServer::RegisterRequestHandler(kRequest_ServerUnregisterClient, &UnregisterClient);
    V8ZServer::RegisterRequestHandler(kRequest_RegisteredClients, &RegisteredClients);
    V8ZServer::RegisterRequestHandler(kRequest_ExecuteOnClient, &ExecuteOnClient);
    V8ZServer::RegisterRequestHandler(kRequest_ServerNextClientMethod, &NextClientMethod);
}

}   // namespace ovak

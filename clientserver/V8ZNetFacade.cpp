// The network facade (see V8ZNetFacade.h).
#include "clientserver/V8ZNetFacade.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "clientserver/V8ZClientProcessManager.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/detail/V8ZLegacyCalls.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/Network/NC/COMMON/detail/NCDispatcher.h"
#include "clientserver/detail/VLegacyNetComponent.h"
#include "clientserver/server/V8ZServer.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacRoman.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/security/VSecurityLibrary.h"
#include "values/VLocalizedStrings.h"
#include "prefs/V8ZSettingsServerKeys.h"

namespace ovak {

namespace {

// The component is single-threaded: every call goes through this lock.
std::recursive_mutex sCommLock;
// Read and written under sCommLock. It turns true only once the component's start call has
// returned 0, and deinitcomm turns it back.
bool sNCInitialized = false;

// Callers waiting for a block's result wait on this condition: every call
// into the component may end requests (whichever thread makes it), and
// wakes them to look.
std::mutex sCompletionMutex;
std::condition_variable sCompletion;

// Wakes all waiters, not one: each watches the fResult of its own block, and only the waiter can
// tell whether its request has ended.
void NotifyCompletions()
{
    // Taken and let go so that a waiter between its look at the result and
    // its wait cannot miss the notification.
    std::unique_lock<std::mutex> lock(sCompletionMutex);
    lock.unlock();
    sCompletion.notify_all();
}

}   // namespace

std::recursive_mutex& net_CommLock() { return sCommLock; }

// The way into the component for the rest of this code: sets the kind, makes the call under the
// lock, then wakes the waiters. The returned value is that of the call; a request that goes on
// afterwards is followed through ioBlock.fResult, which is above 0 while it is pending.
int32_t net_CallComp(nc::CommPB& ioBlock, int32_t inKind)
{
    int32_t result = 0;
    {
        // The lock has to be recursive: initcommcode, deinitcomm, idlecomm and the abort in
        // net_WaitCallCommCompletion already hold it when they come here.
        std::lock_guard<std::recursive_mutex> lock(sCommLock);
        ioBlock.fKind = inKind;
        result = nc::Net_Comp(&ioBlock);
    }
    NotifyCompletions();
    return result;
}

// Drives the component with idlecomm until ioBlock.fResult is 0 or less. A time-out ends only a
// read (kind 9), and inStop ends a read or a write (kind 10); other kinds wait as long as their
// result stays positive. An inTimeoutMs of 0 or less sets no limit.
void net_WaitCallCommCompletion(nc::CommPB& ioBlock, int32_t inTimeoutMs, const std::atomic<bool>* inStop)
{
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(inTimeoutMs);
    while (ioBlock.fResult > 0) {
        bool pending = false;
        (void)idlecomm(&pending);
        // The turn just given may have ended the request; looking here avoids aborting or sleeping
        // for one that is done.
        if (ioBlock.fResult <= 0)
            break;
        const bool stop = inStop != nullptr && inStop->load();
        const bool timedOut = inTimeoutMs > 0 && std::chrono::steady_clock::now() >= until;
        if ((ioBlock.fKind == 9 && (stop || timedOut)) || (ioBlock.fKind == 10 && stop)) {
            std::lock_guard<std::recursive_mutex> lock(sCommLock);
            // Looked at again under the lock, since another thread may have ended the request
            // after the test above, and the abort names the channel, not this one block.
            if (ioBlock.fResult > 0) {
                nc::CommPB abort;
                abort.fChannel = ioBlock.fChannel;
                (void)net_CallComp(abort, 32);
            }
            // No further waiting after an abort: the caller takes the outcome from fResult.
            break;
        }
        // Until the component, run by this thread or another, ends the
        // request, or the time comes to drive it again; a long wait (a
        // session waiting for its client's next request) drives it less
        // often. A cooperative task lets the others run meanwhile (the run
        // token is taken back after the completion lock is let go).
        const auto drive = std::chrono::milliseconds(
            std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100) ? 1 : 5);
        // Must stay declared before the lock. Locals are destroyed in reverse order, so the mutex
        // is free before this task waits for its token; the other way round, a thread in
        // NotifyCompletions could be held up by a task that is waiting for its turn.
        StReleaseRunToken released;
        std::unique_lock<std::mutex> lock(sCompletionMutex);
        (void)sCompletion.wait_for(lock, drive, [&ioBlock] { return ioBlock.fResult <= 0; });
    }
}

// Names the block to the component by its address, in a second block, so that the fields of the
// first stay as the request left them for the caller, who still reads fResult and the buffer after
// this call.
void net_ForgetCommPB(nc::CommPB& ioBlock)
{
    nc::CommPB forget;
    forget.fChannel = ioBlock.fChannel;
    forget.fBuffer = &ioBlock;
    (void)net_CallComp(forget, 38);
}

// Starts the component on first use and returns true at once afterwards. A failed start leaves the
// flag false, so the next caller tries again.
bool initcommcode()
{
    std::lock_guard<std::recursive_mutex> lock(sCommLock);
    if (sNCInitialized)
        return true;
    nc::CommPB init;
    if (net_CallComp(init, 0) != 0)
        return false;
    // From here on the component reports its disconnections to Comm8zErrorProc, which queues them
    // until idlecomm has them printed.
    nc::CommPB callback;
    callback.fBuffer = reinterpret_cast<void*>(&Comm8zErrorProc);
    (void)net_CallComp(callback, 33);
    sNCInitialized = true;
    return true;
}

// Does nothing when the component was not started. Clearing the flag lets a later initcommcode
// start it anew.
void deinitcomm()
{
    std::lock_guard<std::recursive_mutex> lock(sCommLock);
    if (!sNCInitialized)
        return;
    nc::CommPB end;
    (void)net_CallComp(end, 2);
    sNCInitialized = false;
}

// Gives the component one turn without ever waiting for the lock. Returns 2 when there was
// activity or another thread holds the lock, and 1 when nothing happened or the component is not
// started.
int16_t idlecomm(bool* outNewChannelsPending)
{
    if (outNewChannelsPending != nullptr)
        *outNewChannelsPending = false;
    // A thread that holds the lock is already at work with the component, so this turn can be
    // skipped. The same thread gets through even if it holds the lock, as the mutex is recursive.
    std::unique_lock<std::recursive_mutex> lock(sCommLock, std::try_to_lock);
    if (!lock.owns_lock())
        return 2;
    if (!sNCInitialized)
        return 1;
    // Prints what earlier calls have queued; errors reported during the idle call below come out
    // on a later turn.
    ReportCommErrors();
    nc::CommPB idle;
    (void)net_CallComp(idle, 1);
    if (outNewChannelsPending != nullptr)
        *outNewChannelsPending = idle.fNewChannelsPending;
    return idle.fActivity == 1 ? 2 : 1;
}

// Entry for callers that hold the block as a plain pointer, which must point to a nc::CommPB. The
// component is started if needed, and the result is narrowed to 16 bits.
int16_t Net_Comp(int16_t inKind, void* ioBlock)
{
    if (ioBlock == nullptr || !initcommcode())
        return kLegacyNetUnavailable;
    auto* block = static_cast<nc::CommPB*>(ioBlock);
    return int16_t(net_CallComp(*block, inKind));
}

VAllowDenyTable VAllowDenyTable::sInstance;

// Folds the errors of the current layer into three codes. A missing end point, a connection not
// made and one closed by the peer all become kNetErr_NoConnection; anything else, a time-out for
// example, becomes kNetErr_Failed.
int16_t net_MapError(VError inError)
{
    if (inError == VE_OK)
        return 0;
    if (inError == kConnError_NoEndPoint || inError == MakeServerNetError(EServerNetCode::kNotConnected) ||
        inError == MakeServerNetError(EServerNetCode::kClosedByPeer))
        return kNetErr_NoConnection;
    return kNetErr_Failed;
}

namespace {

// Connections cross this interface as void*. The cast checks nothing, so a handle must come from
// opencomm or be a V8ZConnection by other means; null stays null, and callers test for it.
V8ZConnection* net_Connection(void* inConnection) { return static_cast<V8ZConnection*>(inConnection); }

}   // namespace

namespace {

// Guards the map returned by net_Secrets, which takes no lock itself: its callers hold this one
// for as long as they use an entry.
std::mutex sSecretsLock;
std::map<std::string, std::vector<uint8_t>>& net_Secrets()
{
    // Built on first use, so it does not depend on the order in which globals are initialised.
    static std::map<std::string, std::vector<uint8_t>> sSecrets;
    return sSecrets;
}

// This text is the key of the secrets map and also part of the proved message, so a change of its
// form would affect both.
std::string net_UUIDText(const VUUID& inUUID)
{
    VString text;
    inUUID.GetString(text);
    return text.ToStdString();
}

// The longest reply to a proof a client reads (a status and its error bag).
constexpr uint32_t kMaxProofReply = 65536;
// Given to each step of the exchange separately: writing the proof, reading the reply's header and
// reading its body.
constexpr int32_t kProofTimeOutMs = 30000;

}   // namespace

// Builds the bytes the proof is computed over: the nonce, the client's UUID as text, then the
// connection's, with no separator. Both ends must build them identically, so the order and the
// text form cannot change on one side alone. inNonce must give kGreetingNonceSize bytes.
std::vector<uint8_t> clientserver_ProofMessage(const uint8_t* inNonce, const VUUID& inClientUUID,
                                               const VUUID& inConnectionUUID)
{
    std::vector<uint8_t> message(inNonce, inNonce + V8ZConnection::kGreetingNonceSize);
    const std::string client = net_UUIDText(inClientUUID);
    const std::string connection = net_UUIDText(inConnectionUUID);
    message.insert(message.end(), client.begin(), client.end());
    message.insert(message.end(), connection.begin(), connection.end());
    return message;
}

// Keeps a copy of the secret under the client's UUID and replaces an earlier one.
void net_SetClientSecret(const VUUID& inClientUUID, const uint8_t* inSecret, size_t inSize)
{
    std::lock_guard<std::mutex> lock(sSecretsLock);
    std::vector<uint8_t>& kept = net_Secrets()[net_UUIDText(inClientUUID)];
    // Wiped before the assignment, which may move to a larger allocation and free the old one with
    // its bytes still in it.
    if (!kept.empty())
        OPENSSL_cleanse(kept.data(), kept.size());
    kept.assign(inSecret, inSecret + inSize);
}

void net_ForgetClientSecret(const VUUID& inClientUUID)
{
    std::lock_guard<std::mutex> lock(sSecretsLock);
    auto it = net_Secrets().find(net_UUIDText(inClientUUID));
    if (it == net_Secrets().end())
        return;
    // Erasing frees the memory without clearing it, so the wipe has to come first.
    OPENSSL_cleanse(it->second.data(), it->second.size());
    net_Secrets().erase(it);
}

bool net_HasClientSecret(const VUUID& inClientUUID)
{
    std::lock_guard<std::mutex> lock(sSecretsLock);
    return net_Secrets().count(net_UUIDText(inClientUUID)) != 0;
}

// Client side of the proof: sends an HMAC-SHA256 over the proof message, keyed with the client's
// stored secret, and succeeds only on a reply with status 0. It has to run after _WriteClientUUID,
// which puts the nonce and both UUIDs on the connection.
VError net_ProveClient(V8ZConnection* inConnection)
{
    if (inConnection == nullptr)
        return kConnError_NoEndPoint;
    // The legacy component's channels belong to their physical connection.
    if (inConnection->IsLegacy())
        return VE_OK;
    const std::vector<uint8_t> message = clientserver_ProofMessage(
        inConnection->GetGreetingNonce(), inConnection->GetClientUUID(), inConnection->GetConnectionUUID());
    // Header and proof share one buffer and leave in one write: the kind at offset 0 in 2 bytes,
    // the length at offset 2 in 4 bytes, both in the machine's byte order, and the proof after
    // kRequestHeaderSize bytes.
    uint8_t frame[kRequestHeaderSize + kClientSecretSize] = {};
    {
        // Held while HMAC reads the secret in place in the map, and let go before the network is
        // used, so that a slow server does not block other users of the secrets.
        std::lock_guard<std::mutex> lock(sSecretsLock);
        auto it = net_Secrets().find(net_UUIDText(inConnection->GetClientUUID()));
        if (it == net_Secrets().end()) {
            LogNetMessage(VString("8Z connection, no secret of its client to prove it with"), inConnection, nullptr, 6);
            return kConnError_Failed;
        }
        // HMAC writes the digest's length here. It must equal kClientSecretSize, the room kept in
        // the frame and the length its header announces.
        unsigned int size = 0;
        if (HMAC(EVP_sha256(), it->second.data(), int(it->second.size()), message.data(), message.size(),
                 frame + kRequestHeaderSize, &size) == nullptr ||
            size != kClientSecretSize)
            return kConnError_Failed;
    }
    const int16_t kind = kRequest_ProveClient;
    const uint32_t length = uint32_t(kClientSecretSize);
    std::memcpy(frame, &kind, 2);
    std::memcpy(frame + 2, &length, 4);
    VError err = inConnection->WriteExactly(frame, sizeof frame, kProofTimeOutMs);
    // Done whether or not the write succeeded, before any return, so that the proof does not stay
    // on the stack.
    OPENSSL_cleanse(frame, sizeof frame);
    uint8_t reply[kRequestHeaderSize];
    if (err == VE_OK)
        err = inConnection->ReadExactly(reply, sizeof reply, kProofTimeOutMs);
    if (err != VE_OK)
        return err;
    int16_t status = 0;
    uint32_t bodyLength = 0;
    std::memcpy(&status, reply, 2);
    std::memcpy(&bodyLength, reply + 2, 4);
    // The length comes from the peer and is checked before anything is allocated: a reply
    // announcing 65537 bytes is refused here.
    if (bodyLength > kMaxProofReply)
        return kConnError_Failed;
    // The body is read even though its content is not used, because bytes left behind would be
    // taken for the start of the next reply.
    std::vector<uint8_t> body(bodyLength);
    if (bodyLength > 0 && inConnection->ReadExactly(body.data(), bodyLength, kProofTimeOutMs) != VE_OK)
        return kConnError_Failed;
    if (status != 0) {
        LogNetMessage(VString("8Z connection, the server refused the connection's proof"), inConnection, nullptr, 6);
        return kConnError_Failed;
    }
    return VE_OK;
}

// Introduces a new connection to the server: reads the greeting, sends the first packet, then
// sends the two UUIDs. The steps follow the exchange with the server and cannot be reordered. A
// failure is logged and returned, and the connection stays the caller's to release.
VError _WriteClientUUID(V8ZConnection* inConnection, const VUUID& inClientUUID, const VUUID& inConnectionUUID)
{
    if (inConnection == nullptr)
        return kConnError_NoEndPoint;
    if (inConnection->IsLegacy())
        return VE_OK;
    uint8_t greeting[kServerGreetingSize];
    VError err = inConnection->ReadExactly(greeting, sizeof greeting, 30000);
    if (err != VE_OK) {
        LogNetMessage(VString("Write client UUID, failed to read base info"), inConnection, nullptr, 6, err);
        return err;
    }
    // Kept on the connection for net_ProveClient, which computes its proof over it.
    inConnection->SetGreetingNonce(greeting + kServerGreetingNonceOffset);
    // Stays all zeros when the caller passes a null connection UUID, as opencomm does.
    uint8_t first[kClientFirstPacketSize] = {};
    if (!inConnection->GetConnectionUUID().IsNullUUID() && !inConnectionUUID.IsNullUUID())
        first[0] = 8;
    else if (!inConnectionUUID.IsNullUUID())
        first[0] = 8;
    err = inConnection->WriteExactly(first, sizeof first, 30000);
    if (err != VE_OK) {
        LogNetMessage(VString("Write client UUID, failed to write the first packet"), inConnection, nullptr, 6, err);
        return err;
    }
    // The client chooses the connection's identity: without one from the caller a new UUID is made
    // here, and the server learns it from the packet below.
    VUUID connectionUUID = inConnectionUUID;
    if (connectionUUID.IsNullUUID())
        connectionUUID.Regenerate();
    VString clientText;
    VString connectionText;
    inClientUUID.GetString(clientText);
    connectionUUID.GetString(connectionText);
    const std::string client = clientText.ToStdString();
    const std::string connection = connectionText.ToStdString();
    std::vector<uint8_t> packet;
    // Appends the value with its highest byte first, whatever the machine's own order: 0x01020304
    // goes out as 01 02 03 04.
    auto putBig = [&packet](uint32_t inValue) {
        for (int shift = 24; shift >= 0; shift -= 8)
            packet.push_back(uint8_t(inValue >> shift));
    };
    // The packet holds the tag, the length of the client's text, then the client's text and the
    // connection's one after the other.
    putBig(uint32_t(kClientUUIDTag));
    putBig(uint32_t(client.size()));
    packet.insert(packet.end(), client.begin(), client.end());
    packet.insert(packet.end(), connection.begin(), connection.end());
    // The connection must remember exactly the UUIDs that are sent, as net_ProveClient later reads
    // them back from it to build its message.
    inConnection->SetUUID(inClientUUID, connectionUUID);
    err = inConnection->WriteExactly(packet.data(), uint32_t(packet.size()), 0);
    if (err != VE_OK)
        LogNetMessage(VString("Write client UUID, failed to write connection and client ID"), inConnection, nullptr, 6,
                      err);
    return err;
}

// Opens a connection to an address from findAddrComm, through the legacy component or over TCP. On
// success it returns 0 and the caller gives the connection back with closecomm; on failure the
// outputs stay null.
int16_t opencomm(void* inAddress, void** outConnection, void** outPhysical, bool inSecure, int32_t inTimeoutMs,
                 bool inIsServiceConnection, uint32_t inIdleTimeout, const VUUID& inClientUUID)
{
    *outConnection = nullptr;
    if (outPhysical != nullptr)
        *outPhysical = nullptr;
    if (gUseLegacyNetworkComponent) {
        if (inAddress == nullptr || !initcommcode())
            return kNetErr_NoConnection;
        nc::CommPB open;
        open.fAddress = inAddress;
        open.fSecure = inSecure ? 1 : 0;
        (void)net_CallComp(open, 7);
        // An open request has no time-out on this path: inTimeoutMs counts only for TCP below.
        net_WaitCallCommCompletion(open);
        if (open.fResult != 0) {
            // A failed open may still have left a channel behind, which nobody else would close.
            if (open.fChannel != nullptr) {
                // A channel given up closes at once.
                nc::CommPB close;
                close.fChannel = open.fChannel;
                (void)net_CallComp(close, 8);
                net_WaitCallCommCompletion(close);
            }
            return int16_t(open.fResult);
        }
        net_ForgetCommPB(open);
        // Requests run on the channel as on a socket of the current layer.
        *outConnection = V8ZConnection::CreateOnLegacyChannel(open.fChannel, open.fConnection);
        if (outPhysical != nullptr)
            *outPhysical = open.fConnection;
        return 0;
    }
    int32_t timeout = inTimeoutMs;
    // The caller's time-out wins when positive, then the configured one unless it is 0, then 30
    // seconds.
    if (timeout <= 0)
        timeout = V8ZConnection::fConnectionTimeoutMS.load() != 0 ? V8ZConnection::fConnectionTimeoutMS.load() : 30000;
    // A user process's connection comes after the controller's service
    // connection, rebuilt first when the process has none active.
    static std::atomic<bool> sOpenedBefore{false};
    // exchange returns the former value, so the first user connection only sets the flag and each
    // later one restores the service connection first. For a service connection the test stops
    // before the exchange and leaves the flag alone.
    if (!inIsServiceConnection && sOpenedBefore.exchange(true))
        (void)V8ZConnection::RestoreControllerTaskConnection();
    if (inIsServiceConnection) {
        // Replaces whatever time-out the caller asked for, and holds for each attempt below.
        timeout = 3000;
        // The server takes the client's other connections first.
        if (V8ZClientProcessManager::Get()->HasConnections())
            VTask::Sleep(2000);
    }
    // This first value is what remains when inAddress is null, so that case ends as
    // kNetErr_NoConnection.
    VError err = kConnError_NoEndPoint;
    VTCPEndPoint* endPoint = nullptr;
    if (auto* address = static_cast<VNetAddress*>(inAddress)) {
        endPoint = VTCPEndPointFactory::CreateClientConnection(address->GetIP(), address->GetPort(), timeout,
                                                               VTCPSelectIOPool::GetShared(), err);
        // A service connection tries a few more times before it gives up.
        for (int attempt = 0; endPoint == nullptr && inIsServiceConnection && attempt < 3; ++attempt) {
            // Drops the errors of the attempt before, so that a late success leaves none behind.
            // With the first try there are at most four, and the errors of the last one are kept.
            VErrorContext::Current().Clear();
            endPoint = VTCPEndPointFactory::CreateClientConnection(address->GetIP(), address->GetPort(), timeout,
                                                                   VTCPSelectIOPool::GetShared(), err);
        }
    }
    if (endPoint == nullptr) {
        if (inIsServiceConnection)
            LogNetMessage(VString("Client connection, create"), nullptr, nullptr, 6, err);
        const int16_t code = err == kConnError_NoEndPoint || err == MakeServerNetError(EServerNetCode::kNotConnected)
                                 ? kNetErr_NoConnection
                                 : kNetErr_Failed;
        return code;
    }
    auto* connection = new V8ZConnection(endPoint, true);
    connection->SetIdleTimeout(inIdleTimeout);
    // A caller without a client UUID gets the application's, if there is an application database.
    VUUID clientUUID = inClientUUID;
    if (clientUUID.IsNullUUID() && gDatabase_application != nullptr)
        clientUUID = gDatabase_application->GetClientUUID();
    err = _WriteClientUUID(connection, clientUUID, VUUID());
    if (uint16_t(err) != 0) {
        // Releasing is enough here, as the connection is not yet known to the process manager or
        // to the process.
        connection->Release();
        return int16_t(uint16_t(err));
    }
    // Registered only once the server has been sent the UUIDs, so a connection that failed on the
    // way never appears in the manager. _CloseClientConnection undoes this.
    V8ZClientProcessManager::Get()->Register(connection);
    // A service connection carries the server's notices and keep-alives
    // only: it never becomes the way of the process that opened it (the
    // controller's) to send its own requests, which the server would take
    // for the end of the service connection.
    if (V8ZTaskConcrete* process = GetCurrent8ZTask(); process != nullptr && !inIsServiceConnection)
        process->SetClientConnectionID(connection);
    *outConnection = connection;
    if (outPhysical != nullptr)
        *outPhysical = connection;
    return 0;
}

int16_t promoteToSSL(void* inConnection)
{
    if (inConnection == nullptr)
        return kNetErr_NoConnection;
    return net_MapError(net_Connection(inConnection)->PromoteToSSL());
}

// Closes a TCP connection and takes it out of the process manager, but keeps the reference, which
// closecomm releases. A legacy connection is left untouched with result 0; closecomm closes that
// one itself.
int16_t _CloseClientConnection(void* inConnection)
{
    if (inConnection == nullptr)
        return kNetErr_NoConnection;
    V8ZConnection* connection = net_Connection(inConnection);
    if (connection->IsLegacy())
        return 0;
    // A parked session comes back first, so that the server sees it end.
    if (connection->IsPostponed())
        (void)connection->WriteExactly(nullptr, 0, 0);
    // The result is kept until after Unregister, so a close that fails still takes the connection
    // off the list.
    const int16_t result = net_MapError(connection->Close());
    V8ZClientProcessManager::Get()->Unregister(connection);
    return result;
}

// Ends a connection from opencomm: closes it, takes it off the current process and releases the
// reference. The handle must not be used afterwards, whatever the result. Null gives 0, as there
// is nothing to close.
int16_t closecomm(void* inConnection)
{
    if (inConnection == nullptr)
        return 0;
    const int16_t result = net_Connection(inConnection)->IsLegacy()
                               ? net_MapError(net_Connection(inConnection)->Close())
                               : _CloseClientConnection(inConnection);
    if (V8ZTaskConcrete* process = GetCurrent8ZTask();
        process != nullptr && process->GetClientConnectionID() == inConnection)
        process->SetClientConnectionID(nullptr);
    // Comes last, since it may destroy the connection: the process has dropped its pointer by now,
    // provided it was this one.
    net_Connection(inConnection)->Release();
    return result;
}

// Reads exactly inLength bytes, or only looks at them with inPeek. The two report errors
// differently: a peek tells a lost connection from another failure, while a read turns every
// error, a time-out included, into kNetErr_NoConnection.
int16_t readcomm(void* inConnection, void* outBuffer, size_t inLength, int32_t inTimeoutMs, bool inPeek)
{
    if (inConnection == nullptr)
        return kNetErr_NoConnection;
    V8ZConnection* connection = net_Connection(inConnection);
    if (inPeek) {
        const uint32_t length = uint32_t(inLength);
        const VError err = connection->PeekExactly(outBuffer, &length);
        if (err == kConnError_NoEndPoint || err == MakeServerNetError(EServerNetCode::kNotConnected) ||
            err == MakeServerNetError(EServerNetCode::kClosedByPeer))
            return kNetErr_NoConnection;
        if (err != VE_OK)
            return kNetErr_Failed;
        return length != 0 ? 0 : kNetErr_NoConnection;
    }
    // A time-out of -1 is passed on as 0; other values go through unchanged.
    const VError err = connection->ReadExactly(outBuffer, uint32_t(inLength), inTimeoutMs == -1 ? 0 : inTimeoutMs);
    return err != VE_OK ? kNetErr_NoConnection : 0;
}

int16_t writecomm(void* inConnection, const void* inData, size_t inLength, int32_t inTimeoutMs)
{
    if (inConnection == nullptr)
        return kNetErr_NoConnection;
    return net_MapError(net_Connection(inConnection)->WriteExactly(inData, uint32_t(inLength), inTimeoutMs));
}

int16_t writeBegin(void* inConnection, const void* inData, size_t inLength)
{
    // On a legacy connection the prefix goes as a message of its own with
    // the next write (see V8ZLegacyChannel).
    if (inConnection == nullptr)
        return kNetErr_NoConnection;
    V8ZConnection* connection = net_Connection(inConnection);
    // Reset first, so that the new prefix does not follow one left by an earlier call whose write
    // never came.
    connection->ResetBuffer();
    return connection->WriteInBuffer(inData, uint32_t(inLength)) ? 0 : kNetErr_Failed;
}

// A legacy connection gives a null UUID, while a null handle leaves outUUID as it was.
void GetPeerUUID(void* inConnection, VUUID& outUUID)
{
    if (inConnection != nullptr && net_Connection(inConnection)->IsLegacy()) {
        outUUID = VUUID();
        return;
    }
    if (inConnection != nullptr)
        outUUID = net_Connection(inConnection)->GetConnectionUUID();
}

// Turns a server's name or address text into an address for opencomm, to be freed with
// freefindAddrPtr. The result is 0 or kNetErr_AddressNotFound, whatever went wrong, and
// *outAddress is null unless the result is 0.
int16_t findAddrComm(const VString& inName, void** outAddress, bool inForceLegacy)
{
    *outAddress = nullptr;
    std::string name = inName.ToStdString();
    if (name.empty())
        return kNetErr_AddressNotFound;
    // Takes off the mark that Publishcomm puts before the name of a secured server; it is no part
    // of the name to look up.
    if (name[0] == '^')
        name.erase(0, 1);
    if (gUseLegacyNetworkComponent || inForceLegacy) {
        if (!initcommcode())
            return kNetErr_AddressNotFound;
        nc::CommPB find;
        find.fName = name.data();
        if (net_CallComp(find, 6) != 0 || find.fAddress == nullptr)
            return kNetErr_AddressNotFound;
        *outAddress = find.fAddress;
        return 0;
    }
    // A comma may also separate the port: "host,8000" becomes "host:8000". Text that starts with a
    // bracket, as IPv6 addresses with a port do, is left alone.
    if (name.empty() || name[0] != '[')
        for (char& c : name)
            if (c == ',')
                c = ':';
    VString host;
    int32_t port = 0;
    // A name without a port gets kDefaultServerPort.
    if (!ServerNetTools::ParseTransportAddress(VString(name.c_str()), host, port, kDefaultServerPort))
        return kNetErr_AddressNotFound;
    // Only the first address the name resolves to is used; the others are not tried.
    const VString ip = ServerNetTools::GetFirstResolvedAddress(host);
    if (ip.IsEmpty())
        return kNetErr_AddressNotFound;
    *outAddress = new VNetAddress(ip, port);
    return 0;
}

// Null is accepted on either path, as both free and delete ignore it.
void freefindAddrPtr(void* inAddress)
{
    // The address is the component's record while the legacy component is
    // selected, as when it was found.
    if (gUseLegacyNetworkComponent) {
        std::free(inAddress);
        return;
    }
    delete static_cast<VNetAddress*>(inAddress);
}

namespace {
// Declared ahead because Publishcomm needs it before its definition further down.
void net_GiveAllowDenyTableToComponent();
}

// Announces the server's name through the legacy component. The current layer has nothing to do
// here and reports success.
int16_t Publishcomm(const VString& inName)
{
    if (!gUseLegacyNetworkComponent)
        return 0;
    if (!initcommcode())
        return kLegacyNetUnavailable;
    // The server's address filter holds on this layer too.
    net_GiveAllowDenyTableToComponent();
    // A Pascal string: the length in name[0], then at most 255 characters.
    unsigned char name[256] = {0};
    (void)VStringToMacPString(inName, name, sizeof name);
    nc::CommPB publish;
    // A server that expects secured connections is published as "^" and its
    // name: the clients' address lookup takes the mark off and connects
    // securely.
    if (SecurityStub::GetSecurityForServerState() && SecurityStub::SecurityLibraryInitialized()) {
        // One character less than the 255 a length byte can count, to leave room for the mark.
        // "Shop" has length 4, moves up by one and ends as length 5 with "^Shop".
        const size_t length = std::min<size_t>(name[0], 254);
        // The two ranges overlap, so memcpy would not do.
        std::memmove(name + 2, name + 1, length);
        name[1] = '^';
        name[0] = uint8_t(length + 1);
        publish.fSecure = 1;
    }
    publish.fText = name;
    return int16_t(net_CallComp(publish, 3));
}

int16_t unPublishcomm()
{
    if (!gUseLegacyNetworkComponent)
        return 0;
    if (!initcommcode())
        return kLegacyNetUnavailable;
    nc::CommPB unpublish;
    return int16_t(net_CallComp(unpublish, 4));
}

int16_t SetServerPortNumber(int32_t inPort)
{
    if (!gUseLegacyNetworkComponent)
        return 0;
    if (!initcommcode())
        return kLegacyNetUnavailable;
    // Settings go to the component with kind 11 under a four-character selector and are read back
    // with kind 12; this selector must match the one in GetServerPortNumber.
    nc::CommPB port;
    port.fSelector = int64_t(FourCC("port"));
    port.fValue = inPort;
    return int16_t(net_CallComp(port, 11));
}

// Writes *outPort on every path: from the legacy component (0 if it fails), from the running
// server, or from the client's startup address.
int16_t GetServerPortNumber(int32_t* outPort)
{
    if (gUseLegacyNetworkComponent) {
        *outPort = 0;
        if (!initcommcode())
            return kLegacyNetUnavailable;
        nc::CommPB port;
        port.fSelector = int64_t(FourCC("port"));
        const int16_t result = int16_t(net_CallComp(port, 12));
        if (result == 0)
            *outPort = int32_t(port.fValue);
        return result;
    }
    // The application that serves: the port it listens on (the settings or
    // the command line may name another than the default).
    if (V8ZServer* server = clientserver_GetApplicationServer(); server != nullptr && server->GetPort() > 0) {
        *outPort = server->GetPort();
        return 0;
    }
    // A client: the port of the server address the database is opened with,
    // else the default publication port.
    VString address;
    if (V8ZDatabase_application* app = gDatabase_application)
        if (VDatabaseStartupParameters* params = app->GetStartupParameters())
            address = params->GetServerPath();
    VString host;
    // Here -1 stands for "no port named". It is also the default handed to the parser, so an
    // address without a port falls through to the default publication port instead of passing for
    // a real one.
    int32_t port = -1;
    if (address.IsEmpty() || !ServerNetTools::ParseTransportAddress(address, host, port, -1) || port == -1)
        port = SettingsServer::publication_port.GetDefault();
    *outPort = port;
    return 0;
}

// Replaces the content of outIPs. When addresses resolve to IPv6, a single localised entry stands
// for all the interfaces.
void FillIPAddressList(std::vector<VString>& outIPs)
{
    outIPs.clear();
    if (ServerNetTools::ResolveToV6()) {
        VString any;
        Localize8ZString("IPany", any);
        outIPs.push_back(any);
        return;
    }
    (void)GetInetInterfaceInfo(&outIPs);
}

// systemd sets this variable for the services it starts. Its presence is enough; the value is not
// looked at.
bool IsStartedAsService() { return std::getenv("INVOCATION_ID") != nullptr; }

// Appends to ioText without clearing it. With IPv6 resolution on, a single IPv6 address in the
// list is enough to show one localised text in place of the whole list; otherwise the addresses
// are joined with ", ".
void GetIPAddressStringFromList(const std::vector<VString>& inIPs, VString& ioText)
{
    if (ServerNetTools::ResolveToV6() &&
        std::any_of(inIPs.begin(), inIPs.end(), [](const VString& ip) { return ServerNetTools::IsIPv6(ip); })) {
        VString any;
        Localize8ZString("IPany", any);
        ioText.AppendString(any);
        return;
    }
    for (size_t i = 0; i < inIPs.size(); ++i) {
        if (i > 0)
            ioText.AppendString(VString(", "));
        ioText.AppendString(inIPs[i]);
    }
}

namespace {

// Whether the pattern covers the whole text, "*" standing for any run of
// characters (none included) and "?" for exactly one.
bool net_Match(const char* inPattern, const char* inText)
{
    // The last "*" met in the pattern, and the place in the text where what follows it was last
    // tried.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*inText != 0) {
        // Tested before the plain comparison, so that a "*" in the text does not use up the star
        // as an ordinary character.
        if (*inPattern == '*') {
            star = inPattern++;
            resume = inText;
        } else if (*inPattern == '?' || *inPattern == *inText) {
            ++inPattern;
            ++inText;
        } else if (star != nullptr) {
            // Lets the last star take one more character and tries again behind it. With "a*bc"
            // and "abbc", the first "b" fits but "c" then meets the second "b"; the star takes the
            // first "b" and the rest matches. Going back to the last star alone is enough, so no
            // recursion is needed.
            inPattern = star + 1;
            inText = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up, and stars left over may stand for nothing: "ab**" covers "ab".
    while (*inPattern == '*')
        ++inPattern;
    return *inPattern == 0;
}

}   // namespace

// Replaces the table. An entry is "+" or "-" followed by a pattern, so "-10.*" becomes the pattern
// "10.*" with fAllow false; null entries and those without a sign are skipped. The order is kept,
// because Accept depends on it.
void VAllowDenyTable::Init(const char* const* inEntries, int32_t inCount)
{
    std::lock_guard<std::mutex> lock(fLock);
    fEntries.clear();
    if (inEntries == nullptr)
        return;
    for (int32_t i = 0; i < inCount; ++i) {
        const char* entry = inEntries[i];
        if (entry == nullptr || (entry[0] != '+' && entry[0] != '-'))
            continue;
        fEntries.push_back({std::string(entry + 1), entry[0] != '-'});
    }
}

// The first pattern that matches decides, so narrow entries must come before wide ones. An empty
// table accepts everyone, but once there is an entry, an address that matches none is refused: a
// table holding just "-10.*" lets nobody in unless "+*" follows it.
bool VAllowDenyTable::Accept(const VString& inAddress) const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fEntries.empty())
        return true;
    const std::string text = inAddress.ToStdString();
    for (const Entry& e : fEntries)
        if (net_Match(e.fPattern.c_str(), text.c_str()))
            return e.fAllow;
    return false;
}

namespace {

// One report of the component, kept until it can be printed; fPeer is an IPv4 address as a number.
struct CommErrorDescriptor {
    int fKind;
    int fError;
    uint32_t fPeer;
};
// Guards the queue alone and is held just for a push or a swap, so reporting an error never waits
// for output.
std::mutex sCommErrorsLock;
std::deque<CommErrorDescriptor> sCommErrors;

// The disconnection messages by kind; %S is the peer, %ld the error.
struct CommErrorText {
    int fKind;
    const char* fText;
};
constexpr CommErrorText kCommErrorTexts[] = {
    {1, "Disconnecting because peer %S is not responding."},
    {2, "Disconnecting because peer %S has disconnected."},
    {3, "Disconnecting because got error %ld while accepting a new connection."},
    {4, "Disconnecting because got error %ld while initiating a connection."},
    {5, "Disconnecting because got error %ld while initiating a connecting (step 2)."},
    {6, "Disconnecting because got error %ld while reading from the network from %S."},
    {7, "Disconnecting because got error %ld while initiating a connecting (step 3)"},
    {8, "Disconnecting because got error %ld while writing to the network to %S."},
    {9, "Disconnecting because got error %ld while writing to check if peer %S is responding."},
    {10, "Disconnecting because of an internal network state mismatch with %S."},
};
constexpr const char* kCommClosedByPeerText =
    "Disconnecting because the connection has been detected as closed by peer while reading from %S.";

}   // namespace

// Called by the component in the middle of its own work, so it only queues the report and leaves
// formatting and printing to ReportCommErrors.
int Comm8zErrorProc(void*, void*, int inKind, int inError, uint32_t inPeer)
{
    std::lock_guard<std::mutex> lock(sCommErrorsLock);
    sCommErrors.push_back({inKind, inError, inPeer});
    return 0;
}

// Builds the text for one report, with the peer and error number put in. A kind that is not in the
// table gives an empty string, which ReportCommErrors skips.
std::string CommErrorMessage(int inKind, int inError, uint32_t inPeer)
{
    const char* text = nullptr;
    for (const CommErrorText& t : kCommErrorTexts)
        if (t.fKind == inKind)
            text = t.fText;
    // A read that ends with error 0 means that the peer closed, so the usual text of kind 6, which
    // quotes an error number, is replaced.
    if (inKind == 6 && inError == 0)
        text = kCommClosedByPeerText;
    if (text == nullptr)
        return {};
    const std::string peer = ServerNetTools::GetStringFromIP4(inPeer).ToStdString();
    std::string out;
    // Expanded by hand, as printf would take %S for a wide string. Kind 8 with error 32 gives "got
    // error 32 while writing to the network to" and the peer. Looking ahead stays within the text:
    // the terminating zero fails the comparison before the character after it is read.
    for (const char* c = text; *c != 0; ++c) {
        if (c[0] == '%' && c[1] == 'S') {
            out += peer;
            ++c;
        } else if (c[0] == '%' && c[1] == 'l' && c[2] == 'd') {
            out += std::to_string(inError);
            c += 2;
        } else {
            out += *c;
        }
    }
    if (out.size() > 512)
        out.resize(512);
    return out;
}

// Prints the queued reports to stderr in the order they came in.
void ReportCommErrors()
{
    std::deque<CommErrorDescriptor> pending;
    {
        std::lock_guard<std::mutex> lock(sCommErrorsLock);
        // Takes the whole queue at once, so the lock is free during the slow part and new reports
        // go to an empty queue.
        pending.swap(sCommErrors);
    }
    for (const CommErrorDescriptor& e : pending) {
        const std::string message = CommErrorMessage(e.fKind, e.fError, e.fPeer);
        if (!message.empty())
            std::fputs(message.c_str(), stderr);
    }
}

namespace {

// The entries last set, which the legacy component gets a copy of: it
// checks the addresses itself when it accepts.
std::mutex sAllowDenyEntriesLock;
// Own copies with their signs, so they outlive the caller's array and can be handed over later,
// when Publishcomm has started the component.
std::vector<std::string> sAllowDenyEntries;

// Does nothing before the component is started; Publishcomm calls it again after the start.
// sCommLock is taken before sAllowDenyEntriesLock, and any code needing both must keep that order
// to avoid a deadlock.
void net_GiveAllowDenyTableToComponent()
{
    std::lock_guard<std::recursive_mutex> component(sCommLock);
    if (!sNCInitialized)
        return;
    std::vector<char*> entries;
    std::lock_guard<std::mutex> lock(sAllowDenyEntriesLock);
    // These pointers lead into the kept strings, so the entries lock has to stay held until the
    // call below has returned.
    for (std::string& e : sAllowDenyEntries)
        entries.push_back(e.data());
    nc::CommPB table;
    table.fSelector = nc::FourCharCode("IPTa");
    table.fBuffer = entries.empty() ? nullptr : entries.data();
    table.fLength = int32_t(entries.size());
    (void)net_CallComp(table, 11);
}

}   // namespace

// Sets the filter for both layers: the parsed table that Accept uses, and the raw entries for the
// component. The raw list keeps entries without a sign, which Init skips.
void SetAllowDenyTable(const char* const* inEntries, int32_t inCount)
{
    VAllowDenyTable::sInstance.Init(inEntries, inCount);
    {
        std::lock_guard<std::mutex> lock(sAllowDenyEntriesLock);
        sAllowDenyEntries.clear();
        for (int32_t i = 0; inEntries != nullptr && i < inCount; ++i)
            if (inEntries[i] != nullptr)
                sAllowDenyEntries.emplace_back(inEntries[i]);
    }
    // Called after the block above has let its lock go, since this function takes sCommLock first.
    net_GiveAllowDenyTableToComponent();
}

bool CheckAllowDenyTable(const VString& inAddress)
{
    if (gUseLegacyNetworkComponent)
        return false;
    VString text = inAddress;
    const std::string raw = text.ToStdString();
    // An IPv4 client on an IPv6 socket shows up with "::ffff:" before its dotted address. Cutting
    // these 7 characters lets patterns written for IPv4 match it.
    if (ServerNetTools::WithV4MappedV6() && VNetAddress(text, 0).IsV4MappedV6() && raw.rfind("::ffff:", 0) == 0)
        text = VString(raw.substr(7).c_str());
    return VAllowDenyTable::sInstance.Accept(text);
}

// ---------------------------------------------------------------- discovery

namespace {

// Differs from net_MapError in that VE_UNIMPLEMENTED also counts as no connection, while a missing
// end point or a closing peer is a plain failure here.
int16_t net_MapDiscoveryError(VError inError)
{
    if (inError == VE_OK)
        return 0;
    if (inError == VE_UNIMPLEMENTED || inError == MakeServerNetError(EServerNetCode::kNotConnected))
        return kNetErr_NoConnection;
    return kNetErr_Failed;
}

// The legacy answers: per server three strings, each a length byte and its
// bytes (database name, machine name, IP address).
void net_ReadLegacyAnswers(const uint8_t* inAnswers, int32_t inCount, int32_t inPort,
                           std::vector<VRefPtr<VServerInfo>>& ioServers)
{
    const uint8_t* p = inAnswers;
    for (int32_t i = 0; i < inCount && p != nullptr; ++i) {
        VString fields[3];
        for (VString& field : fields) {
            const int length = *p;
            (void)MacStringToVString(p + 1, length, field);
            // Steps over the length byte and the text: a field of 5 characters takes 6 bytes, and
            // an empty one still takes 1.
            p += 1 + length;
        }
        // The answers hold no port, so every server found gets the one passed in.
        const std::string address = fields[2].ToStdString() + ":" + std::to_string(inPort);
        VRefPtr<VServerInfo> info = AdoptRef(new VServerInfo(fields[0], fields[1], VString(address.c_str()), false));
        // A server that answers more than once is listed once; the search also covers entries
        // already in the list.
        if (std::find_if(ioServers.begin(), ioServers.end(), FindServerInfoFunctor(info.Get())) == ioServers.end())
            ioServers.push_back(info);
    }
}

}   // namespace

// The component receives the number as it is; on the current layer any value but 0 turns discovery
// on.
int16_t SetBroadcastOption(int32_t inOption)
{
    if (gUseLegacyNetworkComponent) {
        if (!initcommcode())
            return kLegacyNetUnavailable;
        nc::CommPB option;
        option.fSelector = int64_t(FourCC("brst"));
        option.fValue = inOption;
        return int16_t(net_CallComp(option, 11));
    }
    V8ZServerDiscoveryServiceManager::sInstance.SetDiscoveryEnabled(inOption != 0);
    return 0;
}

// Starts a search for servers. The handle is the component's record or a
// V8ZServerDiscoveryServiceClient, depending on the selected layer, so the same layer must be in
// use when it reaches the other broadcast functions. inName counts only for the component, inPort
// only for the current layer.
int16_t OpenBroadcast(void** outHandle, const char* inName, int32_t inPort)
{
    *outHandle = nullptr;
    if (gUseLegacyNetworkComponent) {
        if (!initcommcode())
            return kLegacyNetUnavailable;
        nc::CommPB open;
        open.fBuffer = const_cast<char*>(inName);
        const int16_t result = int16_t(net_CallComp(open, 24));
        *outHandle = open.fAddress;
        return result;
    }
    *outHandle = new V8ZServerDiscoveryServiceClient(inPort > 0 ? inPort : kDefaultServerPort);
    return 0;
}

int16_t DoBroadcast(void* inHandle)
{
    if (gUseLegacyNetworkComponent) {
        nc::CommPB send;
        send.fAddress = inHandle;
        return int16_t(net_CallComp(send, 26));
    }
    // No search is open: nothing is sent, and that is no error.
    if (inHandle == nullptr)
        return 0;
    StErrorDrop quiet;
    return net_MapDiscoveryError(static_cast<V8ZServerDiscoveryServiceClient*>(inHandle)->SendQuery());
}

// Collects the answers that have come in since the query. The list is emptied first, so a null
// handle, or a component read that fails or brings nothing, leaves it empty.
int16_t ReadBroadcast(void* inHandle, std::vector<VRefPtr<VServerInfo>>& outServers)
{
    outServers.clear();
    if (gUseLegacyNetworkComponent) {
        nc::CommPB read;
        read.fAddress = inHandle;
        const int16_t result = int16_t(net_CallComp(read, 27));
        if (result == 0 && read.fLength > 0 && read.fBuffer != nullptr) {
            // The port for the answers comes from the component's own setting; if that cannot be
            // read, it is 0.
            int32_t portValue = 0;
            (void)GetServerPortNumber(&portValue);
            // Here fLength is the number of servers that answered, not a size in bytes.
            net_ReadLegacyAnswers(static_cast<const uint8_t*>(read.fBuffer), read.fLength, portValue, outServers);
        }
        return result;
    }
    if (inHandle == nullptr)
        return 0;
    StErrorDrop quiet;
    return net_MapDiscoveryError(static_cast<V8ZServerDiscoveryServiceClient*>(inHandle)->ReceiveAnswers(outServers));
}

// Ends the search and gives up the handle. Only the local pointer is passed on for release, so the
// caller's copy keeps its value and must not be used again.
int16_t CloseBroadcast(void* inHandle)
{
    if (gUseLegacyNetworkComponent) {
        nc::CommPB close;
        close.fAddress = inHandle;
        return int16_t(net_CallComp(close, 25));
    }
    auto* client = static_cast<V8ZServerDiscoveryServiceClient*>(inHandle);
    ReleaseRefCountable(&client);
    return 0;
}

}   // namespace ovak

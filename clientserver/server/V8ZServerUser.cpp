// Server users (see V8ZServerUser.h).
#include "clientserver/server/V8ZServerUser.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace ovak {

namespace {

// Keeps the server's state for one connected client: its identity and secret, tasks, messages,
// sleep and postponed flags, and the locks and semaphore owners it holds. Most of that state is
// guarded by fLock, while the silence clock and the count of running requests are atomics. Posted
// messages gather in fBox, wake threads in WaitForMessages and leave through
// WriteMessagesToConnection. Calls into the server and the registered callbacks are made after
// fLock is released. The clock here is steady, so a change of the system time cannot make a client
// look silent.
int64_t user_SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}   // namespace

V8ZServerUser::V8ZServerUser(V8ZServer* inServer, V8ZConnection* inClientConnection, VValueBag* inClientInfo)
    : fServer(inServer), fClientConnection(inClientConnection), fClientInfo(inClientInfo),
      fBox(AdoptRef(new VServerMessageBox(1)))
{
    // Each object gets a fresh user UUID, whereas the client UUID comes from the connection and is
    // the key for resuming or removing the client's sessions.
    fUserUUID.Regenerate();
    VTime::Now(fLoginTime);
    if (inClientConnection != nullptr)
        fClientUUID = inClientConnection->GetClientUUID();
    // If the random generator fails, fHasSecret stays false: no secret is handed out and
    // CheckProof refuses every proof.
    fHasSecret = RAND_bytes(fSecret.data(), int(fSecret.size())) == 1;
    // Silence counts from creation; without this a new user would be measured from whatever
    // fHeardMs held before.
    fHeardMs.store(user_SteadyMs());
}

// Hands the secret out once. The test and the mark share one lock, so of two simultaneous callers
// only one gets it; later calls return false and leave outSecret untouched.
bool V8ZServerUser::TakeSecretForClient(Secret& outSecret)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fHasSecret || fSecretGiven)
        return false;
    fSecretGiven = true;
    outSecret = fSecret;
    return true;
}

// A proof is the HMAC-SHA256 of the message under the user's secret, hence exactly 32 bytes; any
// other length is refused before computing.
bool V8ZServerUser::CheckProof(const uint8_t* inProof, size_t inLength, const uint8_t* inMessage,
                               size_t inMessageLength) const
{
    if (!fHasSecret || inProof == nullptr || inLength != 32)
        return false;
    uint8_t expected[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), fSecret.data(), int(fSecret.size()), inMessage, inMessageLength, expected, &size) ==
            nullptr ||
        size != inLength)
        return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the timing does not tell how
    // much of a proof matched.
    return CRYPTO_memcmp(expected, inProof, inLength) == 0;
}

void V8ZServerUser::Heard() { fHeardMs.store(user_SteadyMs()); }

void V8ZServerUser::BeginRequest()
{
    fRequestsInFlight.fetch_add(1);
    Heard();
}

void V8ZServerUser::EndRequest()
{
    // The time is renewed before the count drops. In the other order, after a request of 60
    // seconds IsSilentFor could see no request running and a time 60 seconds old.
    Heard();
    fRequestsInFlight.fetch_sub(1);
}

int64_t V8ZServerUser::GetSilenceMs() const { return user_SteadyMs() - fHeardMs.load(); }

// True only beyond the limit: with inMs 30000, a silence of 30000 is not enough but 30001 is. A
// running request rules silence out, however long it takes.
bool V8ZServerUser::IsSilentFor(int64_t inMs) const
{
    if (fRequestsInFlight.load() > 0 || GetSilenceMs() <= inMs)
        return false;
    // A client that parked idle connections still sends its keep-alives;
    // one whose machine sleeps parked them all and is silent by right.
    std::lock_guard<std::mutex> lock(fLock);
    return fAttached && !fSleeping;
}

V8ZServerUser::~V8ZServerUser() = default;

bool V8ZServerUser::IsAttached() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fAttached;
}

void V8ZServerUser::GetHostIP(VString& outIP) const
{
    outIP.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::host_ip), outIP);
}

void V8ZServerUser::GetHostName(VString& outName) const
{
    outName.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::host_name), outName);
}

int32_t V8ZServerUser::GetHostType() const
{
    // Without client info the host type is 2.
    int32_t type = 2;
    if (fClientInfo)
        (void)fClientInfo->GetLong(StPackedDictionaryKey(ClientInfoBagKeys::host_type), type);
    return type;
}

void V8ZServerUser::GetSystemLoginUserName(VString& outName) const
{
    outName.Clear();
    if (fClientInfo)
        (void)fClientInfo->GetString(StPackedDictionaryKey(ClientInfoBagKeys::user_name), outName);
}

// The preferred name is given only when asked for and not empty; otherwise the login name, which
// is itself empty before login.
void V8ZServerUser::Get8ZLoginUserName(VString& outName, bool inPreferPreferred) const
{
    std::lock_guard<std::mutex> lock(fLock);
    outName = inPreferPreferred && !fPreferredUserName.IsEmpty() ? fPreferredUserName : fLoginUserName;
}

void V8ZServerUser::SetLoginUserName(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fLock);
    fLoginUserName = inName;
}

bool V8ZServerUser::HasLoggedIn() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return !fLoginUserName.IsEmpty();
}

void V8ZServerUser::SetPreferredUserName(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fLock);
    fPreferredUserName = inName;
}

void V8ZServerUser::AddTaskInfo(V8ZServerTaskInfo* inInfo)
{
    std::lock_guard<std::mutex> lock(fLock);
    fTaskInfos.emplace_back(inInfo);
}

// Entries are matched by pointer, not content; an info that is not listed changes nothing.
void V8ZServerUser::RemoveTaskInfo(V8ZServerTaskInfo* inInfo)
{
    std::lock_guard<std::mutex> lock(fLock);
    fTaskInfos.erase(std::remove_if(fTaskInfos.begin(), fTaskInfos.end(),
                                    [inInfo](const VRefPtr<V8ZServerTaskInfo>& i) { return i.Get() == inInfo; }),
                     fTaskInfos.end());
}

VTime V8ZServerUser::GetLoginTime() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fLoginTime;
}

void V8ZServerUser::AddServedTaskID(int32_t inTaskID)
{
    std::lock_guard<std::mutex> lock(fLock);
    // An ID is listed once however often it is added, so a single removal is enough.
    if (std::find(fServedTaskIDs.begin(), fServedTaskIDs.end(), inTaskID) == fServedTaskIDs.end())
        fServedTaskIDs.push_back(inTaskID);
}

void V8ZServerUser::RemoveServedTaskID(int32_t inTaskID)
{
    std::lock_guard<std::mutex> lock(fLock);
    std::erase(fServedTaskIDs, inTaskID);
}

bool V8ZServerUser::ServesTask(int32_t inTaskID) const
{
    std::lock_guard<std::mutex> lock(fLock);
    return std::find(fServedTaskIDs.begin(), fServedTaskIDs.end(), inTaskID) != fServedTaskIDs.end();
}

// Returns a copy made under the lock, so callers can walk it while other threads add or remove
// tasks.
std::vector<VRefPtr<V8ZServerTaskInfo>> V8ZServerUser::GetTaskInfos() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fTaskInfos;
}

void V8ZServerUser::SetServiceConnection(V8ZConnection* inConnection)
{
    std::lock_guard<std::mutex> lock(fLock);
    fServiceConnection = inConnection;
}

V8ZConnection* V8ZServerUser::GetServiceConnection() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fServiceConnection;
}

void V8ZServerUser::_Log(const char* inStep) const
{
    VString ip;
    GetHostIP(ip);
    char text[200];
    std::snprintf(text, sizeof text, "%s, user (%p), ip (%s)", inStep, static_cast<const void*>(this),
                  ip.ToStdString().c_str());
    LogNetMessage(VString(text), nullptr, nullptr, 4);
}

namespace {
// Both callbacks are shared by all users and may be set while users detach, hence the atomics;
// null means that step is skipped.
std::atomic<V8ZServerUser::SQLConnectionsCloser> sSQLConnectionsCloser{nullptr};
}

void V8ZServerUser::SetSQLConnectionsCloser(SQLConnectionsCloser inCloser) { sSQLConnectionsCloser.store(inCloser); }

namespace {
std::atomic<V8ZServerUser::DetachObserver> sDetachObserver{nullptr};
}   // namespace

void V8ZServerUser::SetDetachObserver(DetachObserver inObserver) { sDetachObserver.store(inObserver); }

// Ends the user's time on the server: state is cleared first, then waiting threads are woken, then
// the SQL closer, the session removal and the observer run in that order.
void V8ZServerUser::WillDetachFromServer(V8ZServer* inServer)
{
    _Log("8Z server user, will detach");
    {
        // The lock covers only this block, so the callbacks below may call the user's locking
        // methods without blocking on fLock.
        std::lock_guard<std::mutex> lock(fLock);
        fTaskInfos.clear();
        fServiceConnection = nullptr;
        fAttached = false;
    }
    // Threads in WaitForMessages now find fAttached false and return false at once instead of
    // waiting out their timeout.
    fMessagesPosted.notify_all();
    if (SQLConnectionsCloser closer = sSQLConnectionsCloser.load(); closer != nullptr) {
        closer(fUserUUID);
        _Log("8Z server user, detach, SQL connections");
    }
    if (inServer != nullptr && IsRemote())
        inServer->RemoveClientSessions(fClientUUID);
    if (DetachObserver observer = sDetachObserver.load(); observer != nullptr)
        observer(fUserUUID);
    _Log("8Z server user, detached");
}

void V8ZServerUser::PostMessage(const VValueBag* inBag)
{
    if (inBag != nullptr)
        PostServerMessage(VServerMessage(inBag));
}

void V8ZServerUser::PostServerMessage(const VServerMessage& inMessage)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (fBox)
            fBox->AddMessage(inMessage);
        // A client is resumed only if it is postponed, awake and has a service connection. The
        // decision is taken under the lock, the call to the server made after it.
        wake = fBox && fServiceConnection != nullptr && !fSleeping && fPostponed;
    }
    fMessagesPosted.notify_all();
    if (wake && fServer != nullptr)
        (void)fServer->ResumeClient(fClientUUID, kPostponeStatus_MessagePending, true);
}

// True only when the user is attached, awake and has a message. A detach also ends the wait, but
// with false.
bool V8ZServerUser::WaitForMessages(int32_t inTimeoutMs)
{
    std::unique_lock<std::mutex> lock(fLock);
    const auto ready = [this] { return !fAttached || (!fSleeping && fBox && !fBox->IsEmpty()); };
    (void)fMessagesPosted.wait_for(lock, std::chrono::milliseconds(inTimeoutMs), ready);
    // Evaluated again because the wait may have ended by timeout or by a detach; the lock is held
    // again here.
    return fAttached && ready();
}

// Empties the box into one block and sends it. Nothing to send counts as success (0); only a
// failed write gives kNetErr_Failed.
int16_t V8ZServerUser::WriteMessagesToConnection(V8ZConnection* inConnection, int32_t inTimeoutMs)
{
    VPtrStream data;
    {
        // The lock is dropped before the write, which may last up to inTimeoutMs, so a slow client
        // does not hold up threads posting messages.
        std::lock_guard<std::mutex> lock(fLock);
        if (inConnection == nullptr || fSleeping || !fBox || fBox->IsEmpty())
            return 0;
        (void)data.OpenWriting();
        const VError err = fBox->RetreiveMessages(&data);
        (void)data.CloseWriting();
        if (err != VE_OK || data.GetLastError() != VE_OK)
            return 0;   // the messages are gone
    }
    std::vector<uint8_t> block(kRequestHeaderSize + data.GetDataSize());
    const int16_t status = kReplyStatus_MessageBox;
    const uint32_t length = uint32_t(data.GetDataSize());
    // The header is the status in bytes 0 to 1 and the data length in bytes 2 to 5, copied in the
    // machine's own byte order; the length leaves out the header.
    std::memcpy(block.data(), &status, 2);
    std::memcpy(block.data() + 2, &length, 4);
    std::memcpy(block.data() + kRequestHeaderSize, data.GetDataPtr(), length);
    return inConnection->WriteExactly(block.data(), uint32_t(block.size()), inTimeoutMs) == VE_OK
               ? int16_t(0)
               : int16_t(kNetErr_Failed);
}

int32_t V8ZServerUser::GetBoxNumberBeforeNextReply() const
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!fBox)
        return 0;
    // With box number 5, the answer is 5 if messages are waiting and the user is awake, else 4, as
    // box 5 is not due to be sent yet.
    return fBox->IsEmpty() || fSleeping ? fBox->GetNumber() - 1 : fBox->GetNumber();
}

void V8ZServerUser::SetSleeping(bool inSleeping)
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        // Only the change from awake to asleep sets the time; a repeated call keeps the start of
        // the sleep.
        if (inSleeping && !fSleeping)
            fSleepTimeStamp = VTime::Now();
        fSleeping = inSleeping;
    }
    // Messages posted during sleep do not satisfy WaitForMessages, so waking must notify its
    // waiters to look again.
    fMessagesPosted.notify_all();
}

// Reads and replaces in one step. If 7 is known and two requests bring 8, the first gets 7 and the
// second 8, so only one sees the change.
int32_t V8ZServerUser::ExchangeKnownStructureStamp(int32_t inStamp)
{
    std::lock_guard<std::mutex> lock(fLock);
    return std::exchange(fKnownStructureStamp, inStamp);
}

void V8ZServerUser::SetPostponed(bool inPostponed)
{
    std::lock_guard<std::mutex> lock(fLock);
    fPostponed = inPostponed;
}

bool V8ZServerUser::IsPostponedFlagSet() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fPostponed;
}

// Judges by the tasks' connections, not by fPostponed. No connection at all, or none active, is
// true; one active gives inAllowOneActive; two or more give false.
bool V8ZServerUser::IsPostponed(bool inAllowOneActive) const
{
    int32_t active = 0;
    bool any = false;
    // GetTaskInfos takes fLock itself, so this method must not hold it; the connections are then
    // asked without the lock.
    for (const VRefPtr<V8ZServerTaskInfo>& info : GetTaskInfos()) {
        V8ZConnection* connection = info->GetConnection();
        if (connection == nullptr)
            continue;
        any = true;
        if (!connection->IsPostponed())
            ++active;
    }
    if (!any || active == 0)
        return true;
    return active == 1 ? inAllowOneActive : false;
}

void V8ZServerUser::ResumeAndKillAllPostponedTasks()
{
    char text[96];
    std::snprintf(text, sizeof text, "8Z server user (%p), resume all postponed tasks", static_cast<const void*>(this));
    LogNetMessage(VString(text), nullptr, nullptr, 4);
    // The client's sessions are parked under the client UUID of its
    // connections (the service connection's too).
    if (fServer != nullptr)
        (void)fServer->ResumeClient(fClientUUID, kPostponeStatus_End, false);
}

bool V8ZServerUser::IsSleeping() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fSleeping;
}

VTime V8ZServerUser::GetSleepTimeStamp() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fSleepTimeStamp;
}

void V8ZServerUser::DisconnectUserWhileSleeping()
{
    std::lock_guard<std::mutex> lock(fLock);
    // Only the time is reset; fSleeping and fAttached stay as they are.
    fSleepTimeStamp = VTime();
}

void V8ZServerUser::AddLockID(const VUUID& inLockID)
{
    std::lock_guard<std::mutex> lock(fLock);
    fLockIDs.push_back(inLockID);
}

// Removes one entry and tells whether it was there; RelinquishUserLock goes on to the lock manager
// only on true.
bool V8ZServerUser::RemoveLockID(const VUUID& inLockID)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = std::find(fLockIDs.begin(), fLockIDs.end(), inLockID);
    if (it == fLockIDs.end())
        return false;
    fLockIDs.erase(it);
    return true;
}

std::vector<VUUID> V8ZServerUser::TakeLockIDs()
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<VUUID> ids;
    // The swap leaves the user's list empty, so a second call returns nothing and no ID is handed
    // out twice.
    ids.swap(fLockIDs);
    return ids;
}

namespace {

// Owners of client processes count down from -2: server processes have
// positive numbers, 0 means "not set" and -1 is the Signal object's.
std::atomic<int32_t> sNextSemaphoreOwner{-2};

}   // namespace

// A client process keeps its number once given. The counter is shared by all users: if one user's
// processes 1 and 5 get -2 and -3, another user's process 1 gets -4, so equal process numbers of
// two clients never share an owner.
int32_t V8ZServerUser::GetSemaphoreOwner(int32_t inClientProcess)
{
    std::lock_guard<std::mutex> lock(fLock);
    auto it = fSemaphoreOwners.find(inClientProcess);
    if (it != fSemaphoreOwners.end())
        return it->second;
    const int32_t owner = sNextSemaphoreOwner.fetch_sub(1);
    fSemaphoreOwners.emplace(inClientProcess, owner);
    return owner;
}

std::vector<int32_t> V8ZServerUser::TakeSemaphoreOwners()
{
    std::lock_guard<std::mutex> lock(fLock);
    std::vector<int32_t> owners;
    for (const auto& [process, owner] : fSemaphoreOwners)
        owners.push_back(owner);
    // Once cleared, a process that asks again gets a new number, not its former one.
    fSemaphoreOwners.clear();
    return owners;
}

}   // namespace ovak

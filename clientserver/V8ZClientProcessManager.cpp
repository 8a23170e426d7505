// The client process manager and the postpone delegate (see
// V8ZClientProcessManager.h).
#include "clientserver/V8ZClientProcessManager.h"

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VString.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/security/VSecurityLibrary.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// How long a reconnection may take.
constexpr int32_t kRestoreConnectMs = 30000;
// The error a restore answers while no host database can take the connection.
constexpr VError kRestoreRefused = MakeError(FourCC("srvr"), 24);

// True when there is no host database or its network has failed for good. Restore asks twice,
// because rebuilding the controller's connection takes time and the answer can change meanwhile.
bool pm_HostCannotResume()
{
    V8ZDatabase_application* app = gDatabase_application;
    return app == nullptr || app->HasNetworkFatalError();
}

}   // namespace

// Sends the server one request before the end point is parked, then lets the connection do its own
// part in OnPostpone, whose result is the answer. A failed request returns early, so OnPostpone
// never runs for a server that was not told.
uint64_t V8ZClientPostponeDelegate::Postpone(VTCPEndPoint& inEndPoint)
{
    V8ZDatabase_application* app = gDatabase_application;
    // The kind follows the manager's sleeping flag, which OnSleepNotification raises before it
    // puts any connection to sleep. Parking for idleness happens with the flag down and sends
    // kRequest_Postpone.
    const int16_t kind = V8ZClientProcessManager::Get()->IsSleeping() ? kRequest_PostponeSleeping : kRequest_Postpone;
    fConnection->SetControllerMode(true);
    VError err = VE_OK;
    int16_t err8Z = 0;
    {
        // The inner block ends the request's life before the controller mode is put back, so both
        // errors are copied out to variables that outlive it.
        St8ZRequest request(app, fConnection, kind, app != nullptr && app->ClientNeedsByteSwap(), false);
        err = request->Send();
        err8Z = request->GetError8Z();
    }
    fConnection->SetControllerMode(fConnection->IsController());
    // Two failures count here: err when the exchange itself fails, err8Z when the request carries
    // an error number. The second has no VError, so with err at VE_OK and err8Z at -1, for
    // example, the caller gets kConnError_Failed.
    if (err != VE_OK || err8Z != 0) {
        LogNetMessage(VString("8Z client session, failed to postpone connection"), fConnection, &inEndPoint, 6, err);
        return err != VE_OK ? err : kConnError_Failed;
    }
    LogNetMessage(VString("8Z client session, postponed connection"), fConnection, &inEndPoint, 4);
    return fConnection->OnPostpone(false);
}

// Builds a new socket to the same host and port, names the waiting session with the old UUIDs,
// brings TLS back if it was on, and proves the client. The result is a new end point that the
// caller takes over, or null with outError set.
VTCPEndPoint* V8ZClientPostponeDelegate::Restore(VTCPEndPoint& inEndPoint, uint64_t& outError)
{
    const std::string host = inEndPoint.GetHost();
    const int port = inEndPoint.GetPort();
    outError = VE_OK;
    if (pm_HostCannotResume()) {
        outError = kRestoreRefused;
        return nullptr;
    }
    // The service connection comes back first, so that what the server
    // posts meanwhile reaches the client; the controller's own connection
    // is rebuilt by the controller and never restored here.
    if (!fConnection->IsController()) {
        (void)V8ZConnection::RestoreControllerTaskConnection();
        // Asked again because the host may have gone, or met a fatal network error, while the
        // controller's connection was being rebuilt.
        if (pm_HostCannotResume()) {
            outError = kRestoreRefused;
            return nullptr;
        }
    }
    VError err = VE_OK;
    VTCPEndPoint* fresh = VTCPEndPointFactory::CreateClientConnection(VString(host.c_str()), port, kRestoreConnectMs,
                                                                      inEndPoint.GetPool(), err);
    LogNetMessage(VString("8Z application, resume connection"), fConnection, fresh, 4);
    if (fresh == nullptr || err != VE_OK) {
        LogNetMessage(VString("8Z client session, restore, failed to create connection"), fConnection, nullptr, 6, err);
        // Covers both an end point that came with an error and none at all, since deleting null
        // does nothing. An absent end point without an error is reported as kConnError_Failed.
        delete fresh;
        outError = err != VE_OK ? err : kConnError_Failed;
        return nullptr;
    }
    // The same UUIDs tell the server which waiting session the socket is for.
    auto* temporary = new V8ZConnection(fresh);
    (void)fConnection->OnResume();
    outError = _WriteClientUUID(temporary, fConnection->GetClientUUID(), fConnection->GetConnectionUUID());
    // The nonce belongs to the temporary connection and is needed again for the proof, which uses
    // another connection object. It must be copied before the Release below.
    uint8_t temporaryNonce[V8ZConnection::kGreetingNonceSize];
    std::memcpy(temporaryNonce, temporary->GetGreetingNonce(), sizeof temporaryNonce);
    (void)temporary->DetachEndPoint();
    // The end point was detached first, so letting the wrapper go leaves the socket open and still
    // owned by this function.
    temporary->Release();
    // TLS is started only if the old end point had it, and before the proof, so the proof travels
    // over the secured socket. A failed UUID exchange skips both steps.
    if (outError == VE_OK && inEndPoint.WasSecureBeforePostpone()) {
        std::string why;
        // This wait has its own 30000 ms on top of the connect's 30000 ms, so the two together can
        // take 60000 ms.
        if (!fresh->StartTLS(kRestoreConnectMs, why, SecurityStub::GetSSLCipherList())) {
            LogNetMessage(VString(("8Z client session, restore, failed to promote to SSL: " + why).c_str()),
                          fConnection, fresh, 6);
            outError = MakeServerNetError(EServerNetCode::kTLSFailed);
        }
    }
    // The server hands the socket to the waiting session only once it
    // proved it is the client's.
    if (outError == VE_OK) {
        auto* proving = new V8ZConnection(fresh);
        proving->SetUUID(fConnection->GetClientUUID(), fConnection->GetConnectionUUID());
        proving->SetGreetingNonce(temporaryNonce);
        outError = net_ProveClient(proving);
        (void)proving->DetachEndPoint();
        proving->Release();
    }
    // The common exit for a failed UUID exchange, TLS start or proof. Both wrappers have given the
    // end point up by now, so it is deleted here exactly once.
    if (outError != VE_OK) {
        delete fresh;
        return nullptr;
    }
    return fresh;
}

V8ZClientProcessManager* V8ZClientProcessManager::Get()
{
    // Never destroyed: connections held by static objects (a built
    // client's connector) unregister while the statics go, in any order.
    static V8ZClientProcessManager* const sManager = new V8ZClientProcessManager;
    // A process's client address is the peer of its own connection, which
    // this manager holds.
    static const bool sReaderInstalled = [] {
        // The reader calls Get when an address is asked for, not while it is being installed, so
        // it does not re-enter the initialisation of these statics.
        V8ZTask::SetClientIPReader([](void* inConnection, VString& outIP) {
            return V8ZClientProcessManager::Get()->GetPeerIP(inConnection, outIP);
        });
        return true;
    }();
    (void)sReaderInstalled;
    return sManager;
}

// Null is ignored. Duplicates are not checked: a connection registered twice has two entries and
// two references, and needs two Unregister calls.
void V8ZClientProcessManager::Register(V8ZConnection* inConnection)
{
    if (inConnection == nullptr)
        return;
    std::lock_guard<std::mutex> lock(fLock);
    inConnection->Retain();
    fConnections.push_back(inConnection);
}

void V8ZClientProcessManager::Unregister(V8ZConnection* inConnection)
{
    V8ZConnection* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        for (auto it = fConnections.begin(); it != fConnections.end(); ++it) {
            if (*it == inConnection) {
                found = *it;
                fConnections.erase(it);
                break;
            }
        }
    }
    // Released after the lock is dropped, so that a destructor run by the last reference does not
    // execute under fLock. An unknown connection releases nothing.
    if (found != nullptr)
        found->Release();
}

bool V8ZClientProcessManager::HasConnections() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return !fConnections.empty();
}

int32_t V8ZClientProcessManager::ParkIdleConnections()
{
    if (gUseLegacyNetworkComponent || IsSleeping())
        return 0;
    // Works on a retained copy of the list: parking can involve an exchange with the server, which
    // must not happen under fLock, and the references keep each connection alive if it is
    // unregistered meanwhile.
    std::vector<VRefPtr<V8ZConnection>> connections;
    {
        std::lock_guard<std::mutex> lock(fLock);
        for (V8ZConnection* c : fConnections)
            connections.emplace_back(c);
    }
    int32_t parked = 0;
    for (const VRefPtr<V8ZConnection>& c : connections)
        if (c->ParkIfIdle())
            ++parked;
    return parked;
}

// The pointer is only compared with the entries and never followed unless it matches, so a stale
// one is harmless. On false, outIP is left as it was.
bool V8ZClientProcessManager::GetPeerIP(const void* inConnection, VString& outIP) const
{
    std::lock_guard<std::mutex> lock(fLock);
    for (V8ZConnection* c : fConnections) {
        if (c == inConnection) {
            c->GetPeerIP(outIP);
            return true;
        }
    }
    return false;
}

void V8ZClientProcessManager::OnSleepNotification()
{
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->OnSystemSleep();
    // Counted on every notification, even when the application is not remote and the rest is
    // skipped. A missing application is treated like a remote one.
    ++fSleepCount;
    V8ZDatabase_application* app = gDatabase_application;
    if (app != nullptr && !app->IsRemote())
        return;
    LogNetMessage(VString("8Z application on sleep notification"), nullptr, nullptr, 4);
    fSleeping.store(true);
    V8ZControllerTask* controller = V8ZControllerTask::Get();
    if (controller != nullptr)
        controller->SetSystemSleeping(true);
    V8ZConnection* last = nullptr;
    int32_t putToSleep = 0;
    {
        std::lock_guard<std::mutex> lock(fLock);
        for (V8ZConnection* connection : fConnections) {
            if (connection->IsController())
                continue;
            // Set before the postponed test, so it names the last connection that is not the
            // controller's, parked or not. With A and B both parked, last is B and putToSleep
            // stays 0, so B is the one resumed below.
            last = connection;
            if (!connection->IsPostponed()) {
                (void)connection->OnSleep();
                ++putToSleep;
            }
        }
        // Retained while the lock still protects the list, because another task may unregister the
        // connection as soon as the lock goes.
        if (last != nullptr)
            last->Retain();
    }
    // Every connection was parked already: one comes back for a moment so
    // that the server learns that the client sleeps.
    if (last != nullptr && putToSleep == 0 && last->Resume() == VE_OK) {
        (void)last->OnSleep();
        LogNetMessage(VString("8Z client manager, resumed and postponed to notify server"), last, nullptr, 4);
    }
    if (last != nullptr)
        last->Release();
    if (controller != nullptr)
        controller->PostponeConnectionAsync();
}

void V8ZClientProcessManager::OnWakeUp()
{
    if (V8ZScheduler* scheduler = V8ZScheduler::Get())
        scheduler->OnSystemWakeUp();
    V8ZDatabase_application* app = gDatabase_application;
    if (app != nullptr && !app->IsRemote())
        return;
    LogNetMessage(VString("8Z application on wake up notification"), nullptr, nullptr, 4);
    // Lowered before anything is restored, so that later postpones use the ordinary request and
    // ParkIdleConnections works again.
    fSleeping.store(false);
    VTask::Sleep(1000);
    (void)V8ZConnection::RestoreControllerTaskConnection();
    // Taken only after the pause and the controller's restoration, so neither of them blocks tasks
    // that register or unregister.
    std::lock_guard<std::mutex> lock(fLock);
    for (V8ZConnection* connection : fConnections)
        if (!connection->IsController())
            connection->OnWakeUp();
}

}   // namespace ovak

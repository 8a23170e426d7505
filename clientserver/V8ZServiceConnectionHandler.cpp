// The service connection (see V8ZServiceConnectionHandler.h).
#include "clientserver/detail/V8ZServiceConnectionHandler.h"

#include <chrono>
#include <cstring>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {

V8ZServiceConnectionHandler* V8ZServiceConnectionHandler::Create(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr || !inApp->IsRemote())
        return nullptr;
    void* where = nullptr;
    if (findAddrComm(inApp->GetRemoteServerAddress(), &where, false) != 0)
        return nullptr;
    void* connection = nullptr;
    // Over the legacy component, a channel secured as the main connection is.
    const int16_t opened = opencomm(where, &connection, nullptr, gUseLegacyNetworkComponent && gServerLegacySecure, 0,
                                    true, V8ZConnection::GetUserProcessIdleTimeOut(), VUUID());
    freefindAddrPtr(where);
    if (opened != 0 || connection == nullptr) {
        if (connection != nullptr)
            (void)closecomm(connection);
        return nullptr;
    }
    if (gServerUseSSL && promoteToSSL(connection) != 0) {
        (void)closecomm(connection);
        return nullptr;
    }
    // The server serves a connection of its client only once it proved
    // it is the client's.
    if (net_ProveClient(static_cast<V8ZConnection*>(connection)) != VE_OK) {
        (void)closecomm(connection);
        return nullptr;
    }
    static_cast<V8ZConnection*>(connection)->SetIsController(true);
    auto* handler = new V8ZServiceConnectionHandler(inApp, connection);
    if (!handler->_Init()) {
        delete handler;
        return nullptr;
    }
    handler->_StartKeepAlive();
    return handler;
}

V8ZServiceConnectionHandler::V8ZServiceConnectionHandler(V8ZDatabase_application* inApp, void* inConnection)
    : fApp(inApp), fConnection(inConnection), fNeedSwap(inApp->ClientNeedsByteSwap())
{}

V8ZServiceConnectionHandler::~V8ZServiceConnectionHandler()
{
    if (fKeepAlive.joinable()) {
        {
            std::lock_guard<std::mutex> lock(fKeepAliveLock);
            fStopKeepAlive = true;
        }
        fKeepAliveEvent.notify_all();
        fKeepAlive.join();
    }
    if (fConnection != nullptr)
        (void)closecomm(fConnection);
}

bool V8ZServiceConnectionHandler::_Init()
{
    // Registered without an application: a box the server could send in
    // front of this one reply is not the client's business yet.
    St8ZRequest request(nullptr, fConnection, kRequest_ServiceConnection, false, true);
    return request->Send() == VE_OK;
}

void V8ZServiceConnectionHandler::_StartKeepAlive()
{
    const VValueBag* server = fApp->GetServerInformation();
    int32_t period = 0;
    if (server == nullptr || !server->GetLong(StPackedDictionaryKey(ServerInfoBagKeys::keep_alive_ms), period) ||
        period <= 0 || static_cast<V8ZConnection*>(fConnection)->IsLegacy())
        return;
    fKeepAlive = std::thread([this, period] { _KeepAliveLoop(period); });
}

void V8ZServiceConnectionHandler::_KeepAliveLoop(int32_t inPeriodMs)
{
    uint16_t kind = uint16_t(kRequest_KeepAlive);
    if (fNeedSwap)
        kind = uint16_t((kind >> 8) | (kind << 8));
    uint8_t header[kRequestHeaderSize] = {};
    std::memcpy(header, &kind, 2);
    auto* connection = static_cast<V8ZConnection*>(fConnection);
    for (;;) {
        // The first one at once: the server watches from the first on.
        // A parked connection sends nothing (a write would restore it);
        // a write that fails is the controller's peek's to report.
        if (!connection->IsPostponed())
            (void)connection->WriteExactly(header, sizeof header, inPeriodMs);
        std::unique_lock<std::mutex> lock(fKeepAliveLock);
        if (fKeepAliveEvent.wait_for(lock, std::chrono::milliseconds(inPeriodMs), [this] { return fStopKeepAlive; }))
            return;
    }
}

bool V8ZServiceConnectionHandler::PeekNextRequest(bool inPostponeAsked)
{
    bool result = false;
    if (fHeaderPending) {
        fHeaderPending = false;
        result = true;
        uint16_t status = 0;
        uint32_t length = 0;
        std::memcpy(&status, fHeader, 2);
        std::memcpy(&length, fHeader + 2, 4);
        if (fNeedSwap) {
            status = uint16_t((status >> 8) | (status << 8));
            length = __builtin_bswap32(length);
        }
        // Any other status is dropped: the server sends nothing else here.
        if (int16_t(status) == kReplyStatus_MessageBox) {
            (void)HandleMessages(fApp, fConnection, length);
            fLastMessageTime = uint32_t(VTaskMgr::GetMilliseconds());
        }
    }
    if (IsPostponed())
        return result;
    std::memset(fHeader, 0, sizeof fHeader);
    const int16_t err = readcomm(fConnection, fHeader, sizeof fHeader, 0, true);
    if (err != 0) {
        if (!inPostponeAsked) {
            char text[64];
            std::snprintf(text, sizeof text, "Service connection, peek next, 8Z error %d", int(err));
            LogNetMessage(VString(text), static_cast<V8ZConnection*>(fConnection), nullptr, 6);
            SignalCriticalNetworkError(fApp, kConnError_Failed);
        }
        return result;
    }
    uint32_t length = 0;
    int16_t status = 0;
    std::memcpy(&status, fHeader, 2);
    std::memcpy(&length, fHeader + 2, 4);
    if (status != 0 || length != 0) {
        fHeaderPending = true;
        fLastMessageTime = uint32_t(VTaskMgr::GetMilliseconds());
        return true;
    }
    return result;
}

bool V8ZServiceConnectionHandler::Postpone(VError& outError)
{
    outError = kConnError_Failed;
    // A legacy connection is not parked.
    if (fConnection == nullptr || static_cast<V8ZConnection*>(fConnection)->IsLegacy())
        return false;
    return static_cast<V8ZConnection*>(fConnection)->PostponeIfAlone(outError);
}

bool V8ZServiceConnectionHandler::IsPostponed() const
{
    return fConnection != nullptr && static_cast<V8ZConnection*>(fConnection)->IsPostponed();
}

void V8ZServiceConnectionHandler::SetIdleTimeOut(uint32_t inTimeout)
{
    if (fConnection != nullptr)
        static_cast<V8ZConnection*>(fConnection)->SetIdleTimeout(inTimeout);
}

}   // namespace ovak

// A remote client's side of machine sleep and connection parking.
// V8ZClientProcessManager (one for the process) keeps the open client
// connections and, on the machine's sleep notification, parks them after
// telling the server (the controller's service connection is parked by the
// controller itself); on wake-up it rebuilds the controller's connection
// and releases the connections' I/O. V8ZClientPostponeDelegate is one
// connection's postpone delegate: it tells the server before the end point
// is parked (request 97, or 98 while the machine sleeps) and reconnects it
// afterwards with the same client and connection UUIDs, so that the server
// hands the waiting session the new socket without a new login.
// Thread rule: any task may register and unregister; the notifications
// come on the sleep notifier's task; the list lock is held only while the
// list is walked, never across a network exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"
#include "platform/ipc/VSleepNotifier.h"
#include "platform/network/VTCPEndPoint.h"

namespace ovak {

class V8ZConnection;

class V8ZClientPostponeDelegate : public IPostponeDelegate, public VObject {
public:
    // The connection owns the delegate.
    explicit V8ZClientPostponeDelegate(V8ZConnection* inConnection) : fConnection(inConnection) {}
    uint64_t Postpone(VTCPEndPoint& inEndPoint) override;
    VTCPEndPoint* Restore(VTCPEndPoint& inEndPoint, uint64_t& outError) override;

private:
    V8ZConnection* fConnection;   // not retained: the owner
};

class V8ZClientProcessManager : public VObject, public VSleepNotifier::ISleepHandler {
public:
    // The process's one manager.
    static V8ZClientProcessManager* Get();

    // Retains and appends the connection (a connection the facade opened).
    void Register(V8ZConnection* inConnection);
    // Removes and releases the first entry of the connection.
    void Unregister(V8ZConnection* inConnection);
    bool HasConnections() const;
    // Parks each connection idle past its idle time-out (one pass, run by
    // the controller between its events); the number parked.
    int32_t ParkIdleConnections();
    // The peer address of a connection it holds; false for any other.
    bool GetPeerIP(const void* inConnection, VString& outIP) const;

    void OnSleepNotification() override;
    void OnWakeUp() override;
    static const char* GetInfoTag() { return "V8ZClientProcessManager"; }

    bool IsSleeping() const { return fSleeping.load(); }
    uint32_t GetSleepCount() const { return fSleepCount.load(); }

private:
    mutable std::mutex fLock;
    std::vector<V8ZConnection*> fConnections;   // each retained, in registration order
    std::atomic<bool> fSleeping{false};
    std::atomic<uint32_t> fSleepCount{0};
};

}   // namespace ovak

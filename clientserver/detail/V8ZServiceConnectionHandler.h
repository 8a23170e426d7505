// A remote client's service connection: an extra connection, registered
// with the server (request 15), on which the client sends nothing more and
// watches for the message boxes the server pushes while the client is
// otherwise idle. The controller task creates the handler and peeks it in
// its idle passes; each whole box goes to the application's receiver
// (HandleMessages), which processes boxes in the order of their numbers.
// When the server's handshake bag gives "keep_alive_ms", a thread of the
// handler sends a keep-alive on the connection that often, whatever the
// language processes do, so that the server tells a stopped client from
// a busy one.
// Thread rule: one task (the controller task) uses a handler; its
// keep-alive thread only writes through the connection's exclusive use,
// and ends with the handler.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"

namespace ovak {

class V8ZDatabase_application;

class V8ZServiceConnectionHandler : public VObject {
public:
    // Null unless the database is remote and the connection could be
    // opened (with TLS when the server asks for it) and registered.
    static V8ZServiceConnectionHandler* Create(V8ZDatabase_application* inApp);
    ~V8ZServiceConnectionHandler() override;
    V8ZServiceConnectionHandler(const V8ZServiceConnectionHandler&) = delete;
    V8ZServiceConnectionHandler& operator=(const V8ZServiceConnectionHandler&) = delete;

    // Handles the header found by the last peek (a message box is read and
    // delivered), then peeks for the next one. True when a header was
    // handled or found waiting. A peek error is logged and signalled as a
    // critical network error, unless the controller asked for the
    // connection to be postponed (inPostponeAsked).
    bool PeekNextRequest(bool inPostponeAsked = false);
    void SetIdleTimeOut(uint32_t inTimeout);
    // Parks the connection when it is the process's last active one.
    [[nodiscard]] bool Postpone(VError& outError);
    bool IsPostponed() const;
    void* GetConnection() const { return fConnection; }
    uint32_t GetLastMessageTime() const { return fLastMessageTime; }

private:
    V8ZServiceConnectionHandler(V8ZDatabase_application* inApp, void* inConnection);
    [[nodiscard]] bool _Init();
    void _StartKeepAlive();
    void _KeepAliveLoop(int32_t inPeriodMs);

    V8ZDatabase_application* fApp;
    void* fConnection;
    uint8_t fHeader[6] = {0};
    bool fNeedSwap;
    bool fHeaderPending = false;
    uint32_t fLastMessageTime = 0;
    std::thread fKeepAlive;
    std::mutex fKeepAliveLock;
    std::condition_variable fKeepAliveEvent;   // with fKeepAliveLock
    bool fStopKeepAlive = false;               // under fKeepAliveLock
};

}   // namespace ovak

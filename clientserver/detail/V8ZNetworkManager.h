// The engine's way to the server: requests of the engine's own kinds on the
// connection of the calling process (its own, else the application's shared
// one; only the shared one for a database whose processes hold connections
// to another server), the server's address and version, for one host
// database.
#pragma once

#include <memory>

#include "platform/engine/DB8ZRemote.h"

namespace ovak {

class V8ZDatabase_application;

class V8ZNetworkManager : public DB8ZNetworkManager {
public:
    explicit V8ZNetworkManager(V8ZDatabase_application* inApp, bool inSharedOnly = false)
        : fApp(inApp), fSharedOnly(inSharedOnly)
    {}
    std::unique_ptr<IDB8ZStreamRequest> CreateRequest(CDB8ZBaseContext* inContext, int16_t inKind) override;
    int32_t GetType() const override { return 1; }
    void GetServerAddressAndPort(VString& outAddress, int32_t* outPort) const override;
    int32_t GetServerVersion() const override;
    V8ZDatabase_application* GetApplication() const { return fApp; }

private:
    V8ZDatabase_application* fApp;
    bool fSharedOnly;
};

}   // namespace ovak

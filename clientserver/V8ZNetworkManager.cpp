/*
 * Gives the database engine its way to the server: stream requests built on the application's
 * connection, and the server's address, port and version. A wrapper passes the engine's stream
 * calls straight on to a V8ZRequest and holds it for as long as the engine keeps the wrapper. The
 * queries have fallback answers when there is no application.
 */
#include "clientserver/detail/V8ZNetworkManager.h"

#include "clientserver/V8ZRequest.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/network/VServerNetTools.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

class V8ZEngineRequest : public IDB8ZStreamRequest {
public:
    explicit V8ZEngineRequest(V8ZRequest* inRequest) : fRequest(inRequest, false) {}
    VStream* GetOutputStream() override { return fRequest->GetOutputStream(); }
    VError Send() override { return fRequest->Send(); }
    VStream* GetInputStream() override { return fRequest->GetInputStream(); }

private:
    VRefPtr<V8ZRequest> fRequest;
};

}   // namespace

std::unique_ptr<IDB8ZStreamRequest> V8ZNetworkManager::CreateRequest(CDB8ZBaseContext*, int16_t inKind)
{
    V8ZRequest* request = nullptr;
    if (fApp != nullptr && fSharedOnly)
        request = new V8ZRequest(fApp, fApp->ClientNeedsByteSwap(), inKind);
    else if (fApp != nullptr)
        request = V8ZRequest::Create(fApp, inKind);
    // Reached with no application, or when Create gave nothing; the error is thrown here and the
    // caller gets null.
    if (request == nullptr) {
        (void)vThrowError(VE_UNIMPLEMENTED, VString("The database server cannot be reached."));
        return nullptr;
    }
    return std::make_unique<V8ZEngineRequest>(request);
}

void V8ZNetworkManager::GetServerAddressAndPort(VString& outAddress, int32_t* outPort) const
{
    outAddress.Clear();
    int32_t port = -1;
    if (fApp != nullptr) {
        VString host;
        // The address stays empty unless parsing succeeds; without an application the port is -1.
        if (ServerNetTools::ParseTransportAddress(fApp->GetRemoteServerAddress(), host, port, -1))
            outAddress = host;
    }
    if (outPort != nullptr)
        *outPort = port;
}

int32_t V8ZNetworkManager::GetServerVersion() const { return fApp != nullptr ? int32_t(fApp->GetServerVersion()) : 0; }

}   // namespace ovak

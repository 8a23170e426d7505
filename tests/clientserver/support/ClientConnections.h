// Test support for tests that connect clients of this process to a server:
// a remote application connected with its handshake, and a request that
// lets what the server posted come in front of its reply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace cstest {

// A client connected to the server at inAddress ("host:port") with its
// handshake; 0 when it connected, and its connection is added to
// ioConnections. It is the host database of this process from now on.
inline int16_t ConnectClient(ovak::VRefPtr<ovak::V8ZDatabase_application>& outClient, const std::string& inAddress,
                             std::vector<void*>& ioConnections)
{
    using namespace ovak;
    outClient = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    outClient->SetRemote(true);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetServerToConnect(VString("Srv"), VString(inAddress.c_str()), nullptr);
    void* resolved = nullptr;
    VValueBag* info = nullptr;
    void* connection = nullptr;
    SetHostDatabase(outClient.Get());
    const int16_t code =
        connect8ZServer(params.Get(), &resolved, nullptr, &info, &connection, nullptr, VString(), true);
    freefindAddrPtr(resolved);
    if (info != nullptr) {
        outClient->_SetServerInformation(info);
        info->Release();
    }
    if (code == 0) {
        outClient->SetSharedConnection(connection);
        ioConnections.push_back(connection);
    }
    return code;
}

// A request of the client (the server time), so that what the server
// posted comes in front of its reply.
inline ovak::VError AskServerTime(ovak::V8ZDatabase_application* inClient)
{
    using namespace ovak;
    SetHostDatabase(inClient);
    St8ZRequest request(inClient, inClient->GetSharedConnection(), kRequest_ServerTime, false, false);
    return request->Send();
}

}   // namespace cstest

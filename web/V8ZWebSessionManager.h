// The web sessions of one web server and the web processes that serve
// their requests. Until web processes exist, every request that needs one
// is answered "Service Unavailable" (HTTP 503): no session is found or
// created and nothing runs.
// Thread rule: any task.
#pragma once

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"
#include "platform/network/IHTTPServer.h"

namespace ovak {

class V8ZWebSession;
class VWebServer;

class V8ZWebSessionManager : public VObject {
public:
    static V8ZWebSessionManager* Create(VWebServer* inServer) { return new V8ZWebSessionManager(inServer); }
    void Init() {}
    void DeInit(bool) {}
    void PurgeSessions() {}
    // The session of the request (retained), or null and the error.
    VError RetainSession(IHTTPResponse* inResponse, V8ZWebSession** outSession)
    {
        (void)inResponse;
        if (outSession != nullptr)
            *outSession = nullptr;
        return MakeHTTPError(503);
    }

private:
    explicit V8ZWebSessionManager(VWebServer* inServer) : fServer(inServer) {}
    VWebServer* fServer;
};

}  // namespace ovak

// The web request a language context serves: the HTTP response the
// language's web commands write to, the web session ID and its expiry.
// Whoever hands a request to a process installs them on the process's
// language context for the time of the request (StWebRequest) and the
// previous ones come back when it ends, so a nested request cannot leave
// its response behind.
// Thread rule: any task; one lock guards the table of contexts.
#pragma once

#include "platform/core/VString.h"
#include "platform/core/VTime.h"

class VDBLanguageContext;

namespace ovak {

class IHTTPResponse;
class VUUID;

// The response installed on the context, or null.
IHTTPResponse* GetHTTPResponse(const VDBLanguageContext* inContext);
// True when the context serves a web session (the ID is not empty).
bool GetWebSessionID(const VDBLanguageContext* inContext, VString& outID);
// True when the session has an expiry.
bool GetWebSessionExpires(const VDBLanguageContext* inContext, VTime& outExpires);

class StWebRequest {
public:
    // A null response keeps the current one; a null session keeps the
    // current session, the null UUID clears it; a null expiry keeps it.
    StWebRequest(const VDBLanguageContext* inContext, IHTTPResponse* inResponse, const VUUID* inSession = nullptr,
                 const VTime* inExpires = nullptr);
    ~StWebRequest();
    StWebRequest(const StWebRequest&) = delete;
    StWebRequest& operator=(const StWebRequest&) = delete;

    struct State {
        IHTTPResponse* fResponse = nullptr;
        VString fSessionID;
        VTime fExpires;
        bool fHasExpires = false;
    };

private:
    const VDBLanguageContext* fContext;
    State fPrevious;
    bool fHadPrevious = false;
};

}  // namespace ovak

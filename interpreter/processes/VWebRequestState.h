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
class V8ZTaskConcrete;
class VUUID;

// The response installed on the context, or null.
IHTTPResponse* GetHTTPResponse(const VDBLanguageContext* inContext);
// True when the context serves a web session (the ID is not empty).
bool GetWebSessionID(const VDBLanguageContext* inContext, VString& outID);
// True when the session has an expiry.
bool GetWebSessionExpires(const VDBLanguageContext* inContext, VTime& outExpires);

// The same for the language context of the calling process (null, empty or
// false outside a process or a request).
IHTTPResponse* GetCurrentHTTPResponse();
bool GetCurrentWebSessionID(VString& outID);
bool GetCurrentWebSessionExpires(VTime& outExpires);

// The web session a web process keeps for its whole life: its ID (and
// expiry) stay on the context between requests, until ClearWebSession.
void SetWebSession(const VDBLanguageContext* inContext, const VString& inID, const VTime* inExpires);
void ClearWebSession(const VDBLanguageContext* inContext);

// Whether the web authentication method of the last action call of the
// context refused the request (the SOAP server reads it).
void SetWebAuthenticationRefused(const VDBLanguageContext* inContext, bool inRefused);
bool GetWebAuthenticationRefused(const VDBLanguageContext* inContext);

// The URL of the request the context serves, read under the store's lock
// (so the response cannot end meanwhile). With inSOAPAction, a non-empty
// "SoapAction" header follows after a slash, its outer quotes removed.
// False when the context serves no request or the URL is empty.
bool GetWebRequestURL(const VDBLanguageContext* inContext, bool inSOAPAction, VString& outURL);
// The URL of the request a web process (type -3, or -33 for SOAP) is
// serving; false for other processes and between requests.
bool GetCurrentRequestURLFromWebProcess(V8ZTaskConcrete* inProcess, VString& outURL);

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
        bool fAuthenticationRefused = false;
        bool fKept = false;   // kept by SetWebSession beyond the request scopes
    };

private:
    const VDBLanguageContext* fContext;
    State fPrevious;
    bool fHadPrevious = false;
};

}   // namespace ovak

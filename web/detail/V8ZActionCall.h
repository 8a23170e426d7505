// The action call: a project method of the database run from a URL
// ("/<prefix>/<method>/<rest>") inside the web process that serves the
// request, after the database's web authentication method has accepted the
// request and after the method's own checks: it must allow calls from the
// web and the logged-in user must be allowed to run it. The action URLs,
// the action and script tags of pages and the tags parser's method loops
// all run their methods through here. The result comes back as text, or as
// an HTML comment naming the URL and the reason when the method could not
// run.
// Thread rule: runs in the language process that serves the request, on its
// own language context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

namespace ovak {

class IHTTPResponse;
class V8ZTaskConcrete;
class VSecurityToken;

// The outcome of an action call whose method cannot be run from the URL.
constexpr int16_t kActionCall_NotRunnable = -43;

// Why an action call did not run its method (0: it did, or no reason is
// told).
enum EActionCallReason : int {
    eActionReason_None = 0,
    eActionReason_NotRunnable = 4,   // unknown, trashed, "@" in the name, not allowed for the web
    eActionReason_Refused = 5,       // refused by the web authentication or by the user check
};

struct VActionCallOutcome {
    int32_t fCode = 0;   // 0 or kActionCall_NotRunnable
    int fReason = eActionReason_None;
    int32_t fLanguageError = 0;   // the error the method's run ended on
};

// Runs the action URL inURL in the context. With a result text, it receives
// the method's $0 as text, or the error comment when the method could not
// run; with a result kind, the kind of $0. A null process means the current
// one. Answers the outcome code (0 or kActionCall_NotRunnable).
int32_t Call8ZAction(VDBLanguageContext* inContext, const VString& inURL, unsigned char* outResultKind,
                     VString* ioResultText, V8ZTaskConcrete* inProcess);
// The same; with inAuthenticate false the caller has already run the web
// authentication of the request (the action URLs do, with the request's
// body), and the call only checks and runs the method.
VActionCallOutcome RunActionCall(VDBLanguageContext* inContext, const VString& inURL, bool inAuthenticate,
                                 unsigned char* outResultKind, VString* ioResultText, V8ZTaskConcrete* inProcess);

// The web authentication method with its six parameters in ioCells ($0 to
// $6; null: none, the method is not given any). The credentials are checked
// against the database's users first when the web settings ask for it.
// Answers whether the request is accepted; outToken, when given, receives
// the token to log in with (retained for the caller, or null).
bool CallWebAuthentification(VDBLanguageContext* inContext, const VString& inUser, const VString& inPassword,
                             champvar_template<256>* ioCells, int inCount, VSecurityToken** outToken);

// The seven cells of the web authentication method for a URL: $0 False,
// $1 the URL, $2 the request line and headers, $3 the client's address, $4
// the server's, $5 and $6 empty. With inBody, $2 also holds the start of a
// text body. The caller disposes of the cells.
void PrepareWebMethParams(IHTTPResponse* inResponse, const VString& inURL, bool inBody,
                          std::vector<champvar_template<256>>& outCells);

// The user name and password of the request's credentials (empty when it
// has none), without the tags parser's raw marker.
void WebRequestCredentials(IHTTPResponse* inResponse, VString& outUser, VString& outPassword);

// Fills a cell from a text by the cell's current kind.
void WebVStringtoCv(const VString& inText, champvar_template<256>* ioCell);

// The next path segment of the URL after the 0-based position (−1 on the
// first call), which it moves to the slash that ends the segment (or the
// URL's length).
VString URL_GetNextToken(const VString& inURL, int32_t& ioPosition);

// Runs the project method "compiler_web" when the database has one.
void CallCompilerWeb(VDBLanguageContext* inContext);

// The login of the current process while it lives: made with the given
// token (none: the login stays as it is), and the one before put back at
// the end, never left empty (an empty login would stand for the user of
// the application's first process).
class StWebLogin {
public:
    explicit StWebLogin(VSecurityToken* inToken);
    ~StWebLogin();
    StWebLogin(const StWebLogin&) = delete;
    StWebLogin& operator=(const StWebLogin&) = delete;
    bool LoggedIn() const { return fLoggedIn; }

private:
    V8ZTaskConcrete* fProcess = nullptr;
    IRefCountable* fPrevious = nullptr;   // retained
    bool fLoggedIn = false;
};

}   // namespace ovak

/*
 * Guards the service URLs of the web server: it decides whether a request may go on and writes the
 * challenge when it may not. CheckAndValidateAuthentication lets other paths through at once. For
 * a service path it reads the settings, checks digest credentials, then a password, and last runs
 * the database's web authentication method in the request's session; a refusal at one step keeps
 * the later ones from running. The path test uses plain comparisons for printable ASCII and falls
 * back on the matchers built in the constructor. SetAuthorizationHeader adds a challenge unless
 * the response already carries one.
 */
#include "web/detail/V8ZAuthenticationManager.h"

#include <arpa/inet.h>

#include <optional>

#include "database/V8ZDatabase.h"
#include "platform/core/VRegexMatcher.h"
#include "platform/network/HTTPServerTools.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "web/V8ZWebSessionManager.h"
#include "web/detail/VDigestAuthentification.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

constexpr VError kWebErr_NoSecurityManager = MakeHTTPError(1002);

VString TextOfUTF8(const std::string& inUTF8)
{
    VString text;
    text.FromStdString(inUTF8);
    return text;
}

// 127.0.0.0/8, ::1 and IPv4 loopback carried in IPv6 form.
bool IsLoopback(const std::string& inAddress)
{
    std::string address = inAddress;
    if (address.rfind("::ffff:", 0) == 0)
        address = address.substr(7);
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return address == "::1";
}

}   // namespace

void VDigestAuthentification::CalcDigestPasswordForUser(
    const VString& inUser, const VString& inPassword, const std::string& inRealm, const std::string& inNonce,
    const std::string& inURI, const std::string& inQop, const std::string& inNonceCount,
    const std::string& inClientNonce, const std::string& inAlgorithm, const std::string& inMethod, VString& outResponse)
{
    outResponse.FromStdString(CalcDigestPasswordChallenge(inUser.ToStdString(), inPassword.ToStdString(), inRealm,
                                                          inNonce, inURI, inQop, inNonceCount, inClientNonce,
                                                          inAlgorithm, inMethod));
}

V8ZAuthenticationManager::V8ZAuthenticationManager(VWebServer* inServer) : fServer(inServer)
{
    // IsServicePathInASCII repeats these two patterns by hand and answers first, so a new page
    // name must be added in both places. A pattern that cannot be compiled is left out of the
    // list.
    for (const char* pattern : {"(?i)^/8z(webtest|blank|stats|htmlstats|cacheclear)$", "(?i)^/8z(sync|sqlauth)/.*"})
        if (VRegexMatcher* matcher = VRegexMatcher::Create(VString(pattern)))
            fMatchers.push_back(AdoptRef(matcher));
}

V8ZAuthenticationManager::~V8ZAuthenticationManager() = default;

namespace {

// Whether a path of printable ASCII characters is a service URL: what the
// manager's patterns give for it, without running them. Any other path
// (a control character, a line end before the pattern's end anchor, a
// character that case-folds to a letter of the names) is left to the
// patterns: the answer is then unknown (nullopt).
std::optional<bool> IsServicePathInASCII(const std::string& inURLPath)
{
    std::string lower;
    lower.reserve(inURLPath.size());
    for (char c : inURLPath) {
        // Read as unsigned, so that bytes above 0x7F fail the range test on platforms where char
        // is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E)
            return std::nullopt;
        lower.push_back(byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : c);
    }
    for (const char* page : {"/8zwebtest", "/8zblank", "/8zstats", "/8zhtmlstats", "/8zcacheclear"})
        if (lower == page)
            return true;
    // The slash after the name is required, as in the pattern: "/8zsync/" is a service path,
    // "/8zsync" is not.
    return lower.starts_with("/8zsync/") || lower.starts_with("/8zsqlauth/");
}

}   // namespace

bool V8ZAuthenticationManager::_NeedAuthentication(const std::string& inURLPath) const
{
    if (const std::optional<bool> service = IsServicePathInASCII(inURLPath))
        return *service;
    return _NeedAuthenticationByPatterns(inURLPath);
}

bool V8ZAuthenticationManager::_NeedAuthenticationByPatterns(const std::string& inURLPath) const
{
    // Held for the whole search, so two threads do not run the shared matchers at the same time.
    std::lock_guard<std::mutex> lock(fLock);
    const VString path = TextOfUTF8(inURLPath);
    for (const auto& matcher : fMatchers) {
        std::vector<int32_t> starts, lengths;
        if (matcher->Find(path, 0, 0, starts, lengths))
            return true;
    }
    return false;
}

VError V8ZAuthenticationManager::CheckAndValidateAuthentication(IHTTPResponse* ioResponse)
{
    if (ioResponse == nullptr || fServer == nullptr)
        return VE_OK;
    const IHTTPRequest& request = ioResponse->GetRequest();
    if (!_NeedAuthentication(request.GetURLPath()))
        return VE_OK;
    VWebSettings& settings = fServer->GetSettings();
    const int32_t method = settings.GetAuthentificationMethod();
    const bool useDatabaseUsers = settings.GetUse8ZPasswords();
    // Without authentication the service pages answer this machine only.
    if (method == 0)
        return IsLoopback(request.GetPeerIP()) ? VE_OK : MakeHTTPError(403);
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    if (!security)
        return kWebErr_NoSecurityManager;
    const IHTTPAuthenticationInfo* credentials = request.GetAuthenticationInfo();
    const VString user = credentials != nullptr ? TextOfUTF8(credentials->GetUserName()) : VString();
    const VString password = credentials != nullptr ? TextOfUTF8(credentials->GetPassword()) : VString();
    V8ZDatabase* database = fServer->GetDatabase();
    const bool hasMethod =
        database != nullptr && WebIsDatabaseMethodDefined(database, kDatabaseMethod_OnWebAuthentication);
    const bool digest = credentials != nullptr && credentials->GetMethod() == AUTH_DIGEST;
    // A digest carries a hash in place of the password, so there is no password to hand to
    // RetainToken and this check is skipped for it.
    const bool checkPasswords = useDatabaseUsers && !security->IsFreeAccess() && !digest;
    if (!hasMethod && user.IsEmpty())
        return useDatabaseUsers && !checkPasswords ? VE_OK : MakeHTTPError(401);
    // Digest credentials reach the web authentication method only with a
    // nonce of ours that has not expired; an expired one is challenged again
    // as stale, so the browser answers without asking the user.
    if (digest) {
        const EHTTPDigestCheck state =
            HTTPCheckDigestFields(*credentials, request.GetRawURL(), credentials->GetUserName());
        // The challenge is set before returning because SetAuthorizationHeader leaves an existing
        // WWW-Authenticate header alone; otherwise it would send one without the stale flag.
        if (state == EHTTPDigestCheck::kStale)
            ioResponse->SetAuthenticationChallenge(AUTH_DIGEST, _GetRealm(), true);
        if (state != EHTTPDigestCheck::kValid)
            return MakeHTTPError(401);
    }
    VError result = VE_OK;
    VRefPtr<VSecurityToken> token;
    if (checkPasswords) {
        token = AdoptRef(security->RetainToken(user, password, false, nullptr));
        // A known user with a wrong password is refused here and the web authentication method is
        // not asked. An unknown name goes on, so that the method, if there is one, can decide.
        if (!token && security->FindUserByName(user) != 0)
            result = MakeHTTPError(401);
    }
    if (!token && !hasMethod)
        result = MakeHTTPError(401);
    if (!token && result == VE_OK)
        token = AdoptRef(security->RetainTokenForWebUser());
    if (hasMethod && result == VE_OK) {
        // The web authentication method runs in the request's session.
        V8ZWebSessionManager* manager = fServer->GetSessionManager();
        VError err = VE_OK;
        V8ZWebSession* session = manager != nullptr ? manager->RetainSession(ioResponse, err) : nullptr;
        // The session's own error is passed on when it gave one; a missing session without an
        // error becomes 503.
        if (session == nullptr)
            return err != VE_OK ? err : MakeHTTPError(503);
        auto message = AdoptRef(new VWebMessage_Call8ZDBMethod(ioResponse, kDatabaseMethod_OnWebAuthentication));
        result = session->DoSendMessage(message.Get());
        // Reached whatever the method answered: there is no return between retaining the session
        // and this line, and a new one would keep the session retained.
        manager->ReleaseSession(session, ioResponse);
    }
    return result;
}

std::string V8ZAuthenticationManager::_GetRealm() const
{
    VString realm;
    if (fServer != nullptr && fServer->GetDatabase() != nullptr)
        fServer->GetDatabase()->GetName(realm, true);
    // The challenge needs a realm name, so a missing database or an empty database name falls back
    // on a fixed one.
    if (realm.IsEmpty())
        realm = VString("8Z");
    return realm.ToStdString();
}

void V8ZAuthenticationManager::SetAuthorizationHeader(IHTTPResponse* ioResponse)
{
    if (ioResponse == nullptr || ioResponse->IsHeaderSetByName("WWW-Authenticate"))
        return;
    const int32_t method = fServer != nullptr ? fServer->GetSettings().GetAuthentificationMethod() : 0;
    // Method 1 asks for Basic; other values, 0 and a missing server included, ask for Digest.
    ioResponse->SetAuthenticationChallenge(method == 1 ? AUTH_BASIC : AUTH_DIGEST, _GetRealm());
    ioResponse->SetCloseConnection(true);
}

}   // namespace ovak

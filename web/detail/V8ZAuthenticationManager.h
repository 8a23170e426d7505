// The authentication manager of the web server: before any handler runs,
// it checks the credentials of the service URLs (test, blank and statistics
// pages, cache clearing, synchronisation, SQL authentication) and completes
// a 401 answer with its challenge. Every other URL passes unchecked: the
// web messages check credentials in the web process before a method runs.
// Thread rule: the HTTP server's request threads, several at once; the
// matchers are read under the manager's lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/network/IHTTPServer.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VRegexMatcher;
class VWebServer;

class V8ZAuthenticationManager : public VObject, public IAuthenticationManager {
public:
    explicit V8ZAuthenticationManager(VWebServer* inServer);
    ~V8ZAuthenticationManager() override;

    // Whether the path is a service URL, whose credentials the manager checks.
    bool _NeedAuthentication(const std::string& inURLPath) const;
    // The same, always through the manager's patterns (under its lock).
    bool _NeedAuthenticationByPatterns(const std::string& inURLPath) const;
    [[nodiscard]] VError CheckAndValidateAuthentication(IHTTPResponse* ioResponse) override;
    void SetAuthorizationHeader(IHTTPResponse* ioResponse) override;

private:
    // The realm of the challenges: the database's name.
    std::string _GetRealm() const;

    VWebServer* fServer;
    mutable std::mutex fLock;
    std::vector<VRefPtr<VRegexMatcher>> fMatchers;
};

}   // namespace ovak

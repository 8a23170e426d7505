// The proxies the system's settings name for web loads: the usual
// environment variables of this platform ("http_proxy" for http: — the
// lower-case name only, since a CGI environment puts a request's own
// "Proxy:" header into HTTP_PROXY —, "https_proxy" or "HTTPS_PROXY" for
// https:, "all_proxy" or "ALL_PROXY" for both when the own one is unset),
// and the hosts that go direct: those of "no_proxy" / "NO_PROXY" (a name
// matches itself and its sub-domains, "*" matches every host) and always
// the loopback ones, as the desktop's proxy settings leave them out.
// Proxy URLs may carry credentials: they are handed to the HTTP client
// only, never written out.
// Thread rule: a VProxyInfos is a value; CreateProxyInfos reads the
// environment once per call.
#pragma once

#include <string>
#include <vector>

namespace ovak {

class VURL;

struct VProxyInfos {
    std::string fHTTP;
    std::string fHTTPS;
    std::vector<std::string> fBypass;   // lower case, no leading dot

    bool IsEmpty() const { return fHTTP.empty() && fHTTPS.empty(); }
    // The proxy for a URL (empty: direct).
    std::string GetProxyForURL(const std::string& inURL) const;
    // Whether a host (lower or mixed case, without port) goes direct.
    bool BypassesHost(const std::string& inHost) const;
};

class VProxyManager {
public:
    // The proxies of the current settings (empty infos when none is set).
    static VProxyInfos CreateProxyInfos();
    // The host part of a URL ("" when it has none): lower case, without
    // user information, port or IPv6 brackets.
    static std::string HostOfURL(const std::string& inURL);
    // The same for a URL already read.
    static std::string HostOf(const VURL& inURL);
};

}   // namespace ovak

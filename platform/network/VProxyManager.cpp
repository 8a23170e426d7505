// The system's proxy settings (see the header).
#include "platform/network/VProxyManager.h"

#include "platform/core/VURL.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

namespace ovak {

namespace {

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return inText;
}

std::string Variable(const char* inName)
{
    const char* value = std::getenv(inName);
    return value != nullptr ? std::string(value) : std::string();
}

std::string FirstSet(std::initializer_list<const char*> inNames)
{
    for (const char* name : inNames)
        if (std::string value = Variable(name); !value.empty())
            return value;
    return {};
}

std::string Trim(const std::string& inText)
{
    const size_t begin = inText.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = inText.find_last_not_of(" \t");
    return inText.substr(begin, end - begin + 1);
}

bool IsLoopback(const std::string& inHost)
{
    return inHost == "localhost" || inHost == "::1" || inHost.rfind("127.", 0) == 0 ||
           (inHost.size() > 10 && inHost.compare(inHost.size() - 10, 10, ".localhost") == 0);
}

}   // namespace

VProxyInfos VProxyManager::CreateProxyInfos()
{
    VProxyInfos infos;
    const std::string all = FirstSet({"all_proxy", "ALL_PROXY"});
    infos.fHTTP = FirstSet({"http_proxy"});
    if (infos.fHTTP.empty())
        infos.fHTTP = all;
    infos.fHTTPS = FirstSet({"https_proxy", "HTTPS_PROXY"});
    if (infos.fHTTPS.empty())
        infos.fHTTPS = all;
    const std::string bypass = FirstSet({"no_proxy", "NO_PROXY"});
    size_t start = 0;
    while (start <= bypass.size()) {
        const size_t comma = bypass.find(',', start);
        std::string entry =
            Lower(Trim(bypass.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        while (!entry.empty() && entry.front() == '.')
            entry.erase(0, 1);
        if (!entry.empty())
            infos.fBypass.push_back(entry);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return infos;
}

std::string VProxyManager::HostOfURL(const std::string& inURL) { return HostOf(VURL(inURL, true)); }

std::string VProxyManager::HostOf(const VURL& inURL)
{
    // The host the transfer reaches: escapes decoded, an IPv6 literal
    // without its brackets; none for a URL that the transfer would refuse.
    if (!inURL.IsValid() || !inURL.HasAuthority())
        return {};
    const std::string& host = inURL.GetHost();
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return Lower(host.substr(1, host.size() - 2));
    return Lower(host);
}

bool VProxyInfos::BypassesHost(const std::string& inHost) const
{
    const std::string host = Lower(inHost);
    if (host.empty() || IsLoopback(host))
        return true;
    for (const std::string& entry : fBypass) {
        if (entry == "*" || entry == host)
            return true;
        if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
            host[host.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

std::string VProxyInfos::GetProxyForURL(const std::string& inURL) const
{
    const VURL url(inURL, true);
    const std::string* proxy = nullptr;
    if (url.GetScheme() == "https")
        proxy = &fHTTPS;
    else if (url.GetScheme() == "http")
        proxy = &fHTTP;
    if (proxy == nullptr || proxy->empty() || BypassesHost(VProxyManager::HostOf(url)))
        return {};
    return *proxy;
}

}   // namespace ovak

// The client/server layer's side of a remote opening: the installed
// connector, the network component switch and the server address parser.
#include "opening/chain/V8ZServerConnection.h"

#include <atomic>
#include <string>

namespace ovak {

bool gUseLegacyNetworkComponent = false;

namespace {
std::atomic<IV8ZServerConnector*> sConnector{nullptr};
}  // namespace

IV8ZServerConnector* opening_GetServerConnector() { return sConnector.load(); }

void opening_SetServerConnector(IV8ZServerConnector* inConnector) { sConnector.store(inConnector); }

bool opening_ParseServerAddress(const VString& inAddress, VString& outHost, int32_t& outPort)
{
    outHost.Clear();
    outPort = -1;
    const std::string text = inAddress.ToStdString();
    std::string host, port;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':')
                return false;
            port = text.substr(close + 2);
            if (port.empty())
                return false;
        }
    } else {
        const size_t colon = text.find(':');
        // More than one colon: a bare IPv6 address without a port.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            if (port.empty())
                return false;
        } else {
            host = text;
        }
    }
    if (host.empty())
        return false;
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int32_t value = std::stoi(port);
        if (value < 1 || value > 65535)
            return false;
        outPort = value;
    }
    outHost = VString(host.c_str());
    return true;
}

bool opening_IsPlainFileName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace ovak

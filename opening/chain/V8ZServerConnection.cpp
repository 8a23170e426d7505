// The client/server layer's side of a remote opening: the installed
// connector, the network component switch and the server address parser.
#include "opening/chain/V8ZServerConnection.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/network/VServerNetTools.h"

namespace ovak {

// Holds the process-wide state of remote openings, the network switch and the connector pointer,
// and checks the addresses, names and folders that come with a server. Both globals are atomic
// because several threads use them; the connector is stored as a bare pointer, so its owner must
// keep it alive while it is installed. Marking a folder and testing for the mark build the path
// with the same helper, so the two agree.
std::atomic<bool> gUseLegacyNetworkComponent{false};

namespace {
std::atomic<IV8ZServerConnector*> sConnector{nullptr};
}  // namespace

IV8ZServerConnector* opening_GetServerConnector() { return sConnector.load(); }

void opening_SetServerConnector(IV8ZServerConnector* inConnector) { sConnector.store(inConnector); }

bool opening_ParseServerAddress(const VString& inAddress, VString& outHost, int32_t& outPort)
{
    // The outputs are reset before parsing, so a refused address leaves an empty host and -1.
    outHost.Clear();
    outPort = -1;
    VString host;
    int32_t port = -1;
    if (!ServerNetTools::ParseTransportAddress(inAddress, host, port, -1))
        return false;
    outHost = host;
    outPort = port;
    return true;
}

bool opening_IsPlainFileName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace ovak

namespace ovak {

namespace {

std::string DownloadMarkOf(const VFilePath& inFolder)
{
    // Trailing slashes are cut so that the mark lands beside the folder: "/a/Plugins/" gives
    // "/a/Plugins.8zdownloaded".
    std::string path = inFolder.GetPath().ToStdString();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path + ".8zdownloaded";
}

}   // namespace

void opening_MarkDownloadedCodeFolder(const VFilePath& inFolder)
{
    if (!inFolder.IsValid())
        return;
    std::ofstream mark(DownloadMarkOf(inFolder), std::ios::binary | std::ios::trunc);
    mark << "downloaded from a server\n";
}

bool opening_IsDownloadedCodeFolder(const VFilePath& inFolder)
{
    std::error_code ec;
    return inFolder.IsValid() && std::filesystem::exists(DownloadMarkOf(inFolder), ec);
}

bool opening_IsCodeFolderKind(int32_t inKind)
{
    return inKind == 19 || inKind == 20 || inKind == 22 || inKind == 30 || inKind == 32;
}

}   // namespace ovak

// What the opening of a database served by a server asks of the
// client/server layer: the network component in use, the client's server
// port, the connection that answers the server information, and the engine
// base that mirrors the served database. Until that layer exists no
// connector is installed and every remote opening is refused with an error
// naming the database.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VUUID.h"

namespace ovak {

class CDB8ZBase;
class VDatabaseStartupParameters;
class VFolder;
class VProgressIndicator;
class VValueBag;

// True while the legacy network component is selected. A client's opening
// and a server's publishing choose it, from their own threads, while other
// threads read it: it is atomic.
extern std::atomic<bool> gUseLegacyNetworkComponent;

// Connection codes of a first attempt that is retried with the current
// network component; the last one and kServerConnectCancelled also drop the
// errors they leave.
constexpr int32_t kServerConnectCancelled = -30000;
constexpr int32_t kServerConnectRetryCodes[] = {-10030, -10002, -10001, -19191};

// The answer of a folder synchronisation that asks to be tried again.
constexpr VError kServerSyncTryAgain = MakeError(kCOMPONENT_TOOLBOX, 5);
// Folder kinds mirrored from the server, in their order: the database's
// legacy plug-in folder, the application's plug-ins, the database's
// "Plugins", "Extras", "Components", the application's components; then
// the database's "Resources", tried again while it answers kServerSyncTryAgain.
constexpr int32_t kServerSyncFolderKinds[] = {19, 22, 20, 24, 32, 30};
constexpr int32_t kServerSyncResourcesKind = 40;

// Folders of code mirrored from a server (the plug-in and component kinds)
// carry a mark beside them, "<folder name>.8zdownloaded", so that whoever
// loads code from a folder can tell that it came over the network and must
// not be loaded unless the connection was secure and a setting allows it.
// The mark is beside the folder, not in it, so the mirror stays equal to
// the server's folder.
void opening_MarkDownloadedCodeFolder(const VFilePath& inFolder);
bool opening_IsDownloadedCodeFolder(const VFilePath& inFolder);
// The kinds whose mirrors are marked: 19, 20, 22, 30, 32.
bool opening_IsCodeFolderKind(int32_t inKind);

// The request that asks the server to restart with the settings of a bag.
constexpr int16_t kServerRequest_RestartServer = 91;
// A client cancels the server's shutdown in progress.
constexpr int16_t kServerRequest_CancelShutdown = 94;

// What plug-ins ask of a server: the request a remote client sends once its
// plug-ins are loaded (no data), a file of the plug-ins (one byte back: it
// exists), and the plug-ins' data blocks, named by three numbers (a 32-bit
// one and two 16-bit ones; a write adds a 32-bit length and the bytes, a
// read's reply is the length and the bytes). The plug-ins' named files go
// through ReadServerFile and WriteServerFile with kServerPluginFilesKind:
// plain file names in a folder of the server's own beside the database.
constexpr int16_t kRequest_PluginsLoaded = 16;
constexpr int16_t kRequest_PluginReadDataBlock = 44;
constexpr int16_t kRequest_PluginWriteDataBlock = 45;
constexpr int16_t kRequest_PluginFileExists = 53;
constexpr int32_t kServerPluginFilesKind = 3;

class IV8ZServerConnector {
public:
    virtual ~IV8ZServerConnector() = default;
    // The client's current server port; false when it has none.
    [[nodiscard]] virtual bool GetServerPortNumber(int32_t& outPort) = 0;
    // Whether the main connection runs over TLS with the server's
    // certificate checked (code the server sends may then be trusted as
    // the server's own).
    [[nodiscard]] virtual bool IsMainConnectionSecure() const { return false; }
    virtual void SetServerPortNumber(int32_t inPort) = 0;
    // Connects to the parameters' server; 0 with the server information
    // filled, or the connection's code. inRetry: a second attempt with the
    // current network component.
    virtual int32_t Connect(VDatabaseStartupParameters& ioParams, const VString& inClientFolderName,
                            VValueBag& outServerInfo, bool inRetry) = 0;
    // The progress the next connections show (not owned; null: none).
    virtual void SetConnectProgress(VProgressIndicator* /*inProgress*/) {}
    // Brings the client folder's copy of a file the server describes (an
    // element "structure_file_info" or "structure_resource_file_info" of
    // the server information) up to date, downloading it when it is
    // missing or differs; false when that failed.
    [[nodiscard]] virtual bool UpdateFileFromServer(const VValueBag& inDescription, const VFolder& inClientFolder)
    {
        return true;
    }
    // Mirrors one folder kind of the server into the client; VE_OK or the
    // error.
    [[nodiscard]] virtual VError SynchronizeFolder(int32_t inFolderKind) { return VE_OK; }
    // One small file of a server folder kind, read or written in one piece
    // over the main connection; VE_OK or the error (VE_UNIMPLEMENTED when
    // the connector cannot reach files of the server).
    [[nodiscard]] virtual VError ReadServerFile(int32_t inFolderKind, const VString& inName, std::string& outContent)
    {
        return VE_UNIMPLEMENTED;
    }
    [[nodiscard]] virtual VError WriteServerFile(int32_t inFolderKind, const VString& inName,
                                                 const std::string& inContent)
    {
        return VE_UNIMPLEMENTED;
    }
    // Sends a request of that kind with the body over the host database's
    // connection; VE_OK once the server answered without error
    // (VE_UNIMPLEMENTED when the connector cannot send requests).
    [[nodiscard]] virtual VError SendRequest(int16_t inKind, const void* inBody, size_t inSize)
    {
        return VE_UNIMPLEMENTED;
    }
    // The same with the reply: outReply is its body as it came, and
    // outSwapped says that the server's byte order is not the client's.
    [[nodiscard]] virtual VError ExchangeRequest(int16_t inKind, const void* inBody, size_t inSize,
                                                 std::string& outReply, bool& outSwapped)
    {
        outReply.clear();
        outSwapped = false;
        return VE_UNIMPLEMENTED;
    }
    // Gives the calling process its twin process on the server for SQL:
    // its own connection to the server, opened when it has none and may
    // have one (nothing is sent).
    virtual void StartCooperativeTwin() {}
    // The engine base of the served database (retained by the caller's
    // reference), null when it cannot be opened.
    virtual CDB8ZBase* OpenRemoteBase(const VUUID& inDatabaseUUID, const VFolder* inClientFolder) = 0;
};

// The connector in use; null while none is installed. Not owned.
IV8ZServerConnector* opening_GetServerConnector();
void opening_SetServerConnector(IV8ZServerConnector* inConnector);

// Splits a server address ("host", "host:port", "[v6 address]:port") into
// host and port; the port is -1 when none is given. False for an empty
// host or a port that is not a number from 1 to 65535.
[[nodiscard]] bool opening_ParseServerAddress(const VString& inAddress, VString& outHost, int32_t& outPort);

// Whether a name the server sends is a plain file name (no folder part, not
// "." or ".."), so that it cannot lead outside the client folder.
bool opening_IsPlainFileName(const VString& inName);

}  // namespace ovak

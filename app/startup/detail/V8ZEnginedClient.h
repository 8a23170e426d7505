// The built-client roles of the start-up: a client finds its server from its
// start-up options, the link file of its bundle ("EnginedServer.8Zlink"), a
// broadcast search or, read-only, the last server of the user
// ("lastServer.xml"); it remembers servers and logins (".mdp" files, user
// and digest only) for the next start. The network layer is reached through
// IClientServerServices so that the rules run on any implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/detail/V8ZApplication.h"
#include "clientserver/V8ZNetFacade.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VJSONValue.h"
#include "platform/network/VServerDiscovery.h"

namespace ovak {

class V8ZDatabase_application;

constexpr int32_t kErrNoServerAddress = -10021;

// What the start-up needs of the client/server layer. The default one
// resolves addresses by their text (host and port), searches the network
// for servers through the network facade's discovery on the server port
// number (UDP) and shows the connect-to-server dialog.
struct VEnginedClientInputs;

class IClientServerServices {
public:
    // "host[:port]", a leading "^" dropped; 0 and the resolved address, or
    // kErrNoServerAddress.
    [[nodiscard]] virtual int32_t FindAddrComm(const VString& inAddress, VString& outResolved);
    virtual void SetServerPortNumber(int32_t inPort) { fPort = inPort; }
    int32_t GetServerPortNumber() const { return fPort; }
    virtual ~IClientServerServices();
    // Discovery: false when no channel can be opened.
    [[nodiscard]] virtual bool OpenBroadcast();
    virtual void DoBroadcast();
    virtual void ReadBroadcast(VServerInfoList& outServers);
    virtual void CloseBroadcast();
    // The connection dialog ("AssistantOpenClient", on the available
    // servers at once with inGoToAvailable); false when cancelled.
    [[nodiscard]] virtual bool ShowConnectionDialog(bool inGoToAvailable, VString& ioName, VString& ioAddress,
                                                    bool* outClearCache);
    virtual bool IsOptionKeyDown() const { return false; }
    // Offers another server after a failed connection: true for "Select",
    // false for "Quit". Headless the question is logged and reads as Quit.
    [[nodiscard]] virtual bool AskSelectAlternateServer(const VString& inText, const VEnginedClientInputs& inInputs);
    // The alert that ends the application (logged when headless).
    virtual void AlertQuit(const VString& inText, const VEnginedClientInputs& inInputs);

private:
    int32_t fPort = kDefaultServerPort;
    void* fSearch = nullptr;   // the facade's handle while a search is open
};

IClientServerServices& GetClientServerServices();
// Installs another implementation (null restores the default); the caller
// keeps ownership.
void SetClientServerServices(IClientServerServices* inServices);

// Splits "host[:port]" (spaces trimmed, a leading "^" kept in the host);
// outPort is 0 when none is written; false when the port is not a number
// from 1 to 65535.
[[nodiscard]] bool ParseTransportAddress(const VString& inAddress, VString& outHost, int32_t& outPort);

// Where a client keeps what it remembers, and who it is.
struct VEnginedClientInputs {
    EnginedServerSignature fSignature;
    bool fIsClient = false;
    bool fReadOnly = false;
    VFilePath fLinkFile;         // <contents>/Database/EnginedServer.8Zlink
    VFilePath fLastServerFile;   // <user product folder>/lastServer.xml
    VFilePath fRemoteFolder;     // the favorites' "Remote" folder
    const VJSONObject* fOptions = nullptr;
    // What the client asks of the application: to log a dialog it
    // intercepted (true: a fatal one), to quit, whether a quit is under way,
    // and to restart on new parameters. Unset: nothing is logged or done,
    // and no quit is under way.
    std::function<void(const VString&, bool)> fLogInterceptedDialog;
    std::function<void()> fQuit;
    std::function<bool()> fIsQuitting;
    std::function<void(VDatabaseStartupParameters*)> fRestart;
};
// The inputs of the running application; false without one.
[[nodiscard]] bool GetEnginedClientInputs(VEnginedClientInputs& outInputs);

// Start-up options of a client: structure (or project), data, dataless,
// create-data, opening-mode, user-param. True when the parameters name a
// server or a structure.
bool GetSystemStartupDatabase(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams);
// The "opening-mode" option ("interpreted" or "compiled") into the
// parameters' structure opening mode; another value, or none, leaves it.
void ApplyOpeningModeOption(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams);

bool GetParamsEnginedClient(const VEnginedClientInputs& inInputs, VString& outAddress, VString& outName,
                            VString* outUser, VString* outPassword, VString* outDigest);
bool LoadParamsEnginedClient(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters& outParams);
void SetParamsEnginedClient(const VEnginedClientInputs& inInputs, const VString& inName, const VString& inAddress,
                            const VString* inUser, const VString* inPassword, const VString* inDigest,
                            const bool* inLoginOnly);
void SaveParamsEnginedClientToPrefs(const VEnginedClientInputs& inInputs, const VString& inName,
                                    const VString& inAddress, const VString* inUser, const VString* inPassword,
                                    const VString* inDigest, const bool* inLoginOnly);
bool FindBroadcastEnginedServer(const VEnginedClientInputs& inInputs, VString& outName, VString& outAddress);

// The connection dialog until it is cancelled (false) or gives an address
// that resolves; a client that is not read-only remembers the server.
[[nodiscard]] bool SelectDatabase_remote(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters* ioParams,
                                         bool inFlag);

// The server selection on fresh parameters, then a restart on them.
bool SelectRemoteDatabaseAndRelaunch(bool inFlag);

// The opening loop of a read-only client: the remembered server first
// (unless the start-up mode is 3), then, when it fails, another server
// chosen by the user while that is allowed, else the failure alert and a
// quit request. inOpen opens the parameters (TryOpenFile in the first
// process). Null with *ioQuit false for any other application.
V8ZDatabase_application*
TryInitMergedClientDbApp(const VEnginedClientInputs& inInputs, int32_t inStartupMode, bool inServerSelectionAllowed,
                         VDatabaseStartupParameters* ioParams, bool* ioQuit,
                         const std::function<V8ZDatabase_application*(VDatabaseStartupParameters*, bool*)>& inOpen);

[[nodiscard]] bool GetEngineClientDataBase(const VEnginedClientInputs& inInputs, VDatabaseStartupParameters* ioParams);
[[nodiscard]] bool GetEngineClientDataBase_ReadOnly(const VEnginedClientInputs& inInputs,
                                                    VDatabaseStartupParameters* ioParams);

}   // namespace ovak

// The remote opening's connector over the current network layer: connects
// and makes the handshake, keeps the connection, the server's address and
// its bag for the host database; and the security manager's request channel
// to the server over the same connection.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "clientserver/detail/V8ZNetworkManager.h"
#include "opening/chain/V8ZServerConnection.h"
#include "security/VSecurityManager.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZClientConnector : public IV8ZServerConnector {
public:
    ~V8ZClientConnector() override;
    [[nodiscard]] bool GetServerPortNumber(int32_t& outPort) override;
    void SetServerPortNumber(int32_t inPort) override;
    [[nodiscard]] bool IsMainConnectionSecure() const override;
    int32_t Connect(VDatabaseStartupParameters& ioParams, const VString& inClientFolderName, VValueBag& outServerInfo,
                    bool inRetry) override;
    void SetConnectProgress(VProgressIndicator* inProgress) override { fProgress = inProgress; }
    // The served engine base: a copy of the server's base in the client
    // folder whose changes go to the server (CDB8ZManager::OpenRemoteBase).
    CDB8ZBase* OpenRemoteBase(const VUUID& inDatabaseUUID, const VFolder* inClientFolder) override;
    // The packed project the server describes, fetched into the client
    // folder (folder kind 3) unless the copy there matches it.
    [[nodiscard]] bool UpdateFileFromServer(const VValueBag& inDescription, const VFolder& inClientFolder) override;
    // Mirrors a server folder kind into the client's folder of that kind
    // over the main connection (Synchronize8ZFolder).
    [[nodiscard]] VError SynchronizeFolder(int32_t inFolderKind) override;
    // Small files of the server's folders (the file requests 42 and 43).
    [[nodiscard]] VError ReadServerFile(int32_t inFolderKind, const VString& inName, std::string& outContent) override;
    [[nodiscard]] VError WriteServerFile(int32_t inFolderKind, const VString& inName,
                                         const std::string& inContent) override;
    // Any request over the host database's shared connection.
    [[nodiscard]] VError SendRequest(int16_t inKind, const void* inBody, size_t inSize) override;
    [[nodiscard]] VError ExchangeRequest(int16_t inKind, const void* inBody, size_t inSize, std::string& outReply,
                                         bool& outSwapped) override;
    void StartCooperativeTwin() override;

    // The main connection of the last successful Connect (null: none).
    void* GetConnection() const { return fConnection; }
    // Closes the main connection.
    void Disconnect();

private:
    int32_t fPort = 19813;
    void* fConnection = nullptr;
    VProgressIndicator* fProgress = nullptr;   // the opening's, while it connects
    // The engine's network managers, one per host database that opened a
    // served base; kept while the connector lives, since the bases keep them.
    std::vector<std::unique_ptr<V8ZNetworkManager>> fNetworkManagers;
};

class V8ZSecurityServerChannel : public ISecurityServerChannel {
public:
    int32_t Send(int32_t inRequest, const std::vector<uint8_t>& inBody, std::vector<uint8_t>& outReply,
                 bool& outReplyNeedsSwap) override;
};

// Installs the connector and the security channel (start-up).
void clientserver_Install();

}   // namespace ovak

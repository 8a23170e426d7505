// A remote client's process requests: what the process, semaphore and
// client-to-client commands ask the server, sent on the current process's
// connection (or the application's shared one). The connector installs it
// once connected and removes it at disconnection.
#pragma once

#include "Sources/CoreRuntime/VProcessServerRequests.h"

namespace ovak {

class V8ZProcessServerRequests : public IProcessServerRequests {
public:
    bool FindServerProcess(const VString& inName, int16_t& outNumber) override;
    bool CountServerUserProcesses(int16_t& outCount) override;
    bool CountConnectedUsers(int32_t& outCount) override;
    bool GetInterprocessNamesOnServer(bool inSelections, std::vector<VString>& outNames) override;
    bool GetServerActivity(VString& outJSON, VError& outError) override;
    bool SwapsBytes() const override;
    bool RunOnServer(const VString& inMethod, const VString& inProcessName, int32_t inStackSize, int16_t inCount,
                     bool inUnique, const void* inValues, int32_t inSize, int32_t& outNumber) override;
    bool SemaphoreOnServer(const VString& inName, uint8_t inOperation, int32_t inTimeout, int32_t& outAnswer) override;
    bool ProcessVariablesOnServer(bool inReading, const VString& inDatabaseID, const void* inRequest, int32_t inSize,
                                  std::vector<char>& outAnswer) override;
    bool GetRegisteredClients(std::vector<std::pair<VString, int32_t>>& outClients) override;
    bool ExecuteOnClient(const VString& inClient, const VString& inMethod, int32_t inCount, const void* inValues,
                         int32_t inSize, const VString& inSender) override;
    void SetRegisterPolling(int32_t inTicks) override;
    bool RegisterClient(const VString& inName, bool inLocal) override;
    bool UnregisterClient() override;
};

// Installs the client's requests (true) or removes them.
void clientserver_InstallProcessRequests(bool inInstall);

}   // namespace ovak

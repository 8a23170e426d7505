// What the process, semaphore and client-to-client commands ask the server
// when the application is a remote client: the client/server layer installs
// an implementation once connected, and removes it at disconnection; it
// sends each request on the current process's connection. Without one (or
// with a host database that is not remote) the commands answer for the
// local processes and semaphores. A request that is not implemented fails.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

class VDBLanguageRoot;

namespace ovak {

class IProcessServerRequests {
public:
    virtual ~IProcessServerRequests() = default;
    // The number of the server process whose name matches (0 when none);
    // false when the request failed.
    [[nodiscard]] virtual bool FindServerProcess(const VString& inName, int16_t& outNumber) = 0;
    // The count of user processes on the server.
    [[nodiscard]] virtual bool CountServerUserProcesses(int16_t& outCount) = 0;
    // The count of users connected to the server.
    [[nodiscard]] virtual bool CountConnectedUsers(int32_t& outCount) = 0;

    // Whether the values buffers of the requests are byte-swapped.
    virtual bool SwapsBytes() const { return false; }
    // Starts the method in a new process on the server. inCount is the
    // number of values in inValues (a value buffer), -1 when there is none;
    // the answer is the server's process number.
    [[nodiscard]] virtual bool RunOnServer(const VString& /*inMethod*/, const VString& /*inProcessName*/,
                                           int32_t /*inStackSize*/, int16_t /*inCount*/, bool /*inUnique*/,
                                           const void* /*inValues*/, int32_t /*inSize*/, int32_t& /*outNumber*/)
    {
        return false;
    }
    // The semaphore operation on the server (0 set, 1 set with time-out,
    // 2 get owner, 3 clear) and its answer.
    [[nodiscard]] virtual bool SemaphoreOnServer(const VString& /*inName*/, uint8_t /*inOperation*/,
                                                 int32_t /*inTimeout*/, int32_t& /*outAnswer*/)
    {
        return false;
    }
    // Client-to-client calls: the polling period of the registration (in
    // ticks), registering this client under a name (local mark: "$" in
    // front, a local polling process), unregistering it, the registered
    // clients with their values, and a method call for another client (the
    // connection adds the sender's network address).
    // Variables of a server process: the request buffer (the server process
    // number, the count of pairs, then each remote variable's definition,
    // with the value to store when writing), sent with the database's ID
    // (empty for the host database). Reading answers the bytes the server
    // sent back: a 16-bit error code, then one value per pair.
    [[nodiscard]] virtual bool ProcessVariablesOnServer(bool /*inReading*/, const VString& /*inDatabaseID*/,
                                                        const void* /*inRequest*/, int32_t /*inSize*/,
                                                        std::vector<char>& /*outAnswer*/)
    {
        return false;
    }
    // The long operations running on the server, as the JSON text the
    // server sends (a reply that does not read gives an empty text); false
    // with the request's error when it failed.
    [[nodiscard]] virtual bool GetServerActivity(VString& outJSON, VError& outError)
    {
        outJSON.Clear();
        outError = VE_UNIMPLEMENTED;
        return false;
    }
    // The names of the server's interprocess sets (inSelections: named
    // selections), as the server gives them.
    [[nodiscard]] virtual bool GetInterprocessNamesOnServer(bool /*inSelections*/, std::vector<VString>& outNames)
    {
        outNames.clear();
        return false;
    }
    virtual void SetRegisterPolling(int32_t /*inTicks*/) {}
    [[nodiscard]] virtual bool RegisterClient(const VString& /*inName*/, bool /*inLocal*/) { return false; }
    [[nodiscard]] virtual bool UnregisterClient() { return false; }
    [[nodiscard]] virtual bool GetRegisteredClients(std::vector<std::pair<VString, int32_t>>& /*outClients*/)
    {
        return false;
    }
    [[nodiscard]] virtual bool ExecuteOnClient(const VString& /*inClient*/, const VString& /*inMethod*/,
                                               int32_t /*inCount*/, const void* /*inValues*/, int32_t /*inSize*/,
                                               const VString& /*inSender*/)
    {
        return false;
    }
};

// The serving side of "Execute on server": starts a project method of the
// root in a new process, with the inCount values of a value buffer (in its
// byte order, inSwap) as its parameters; with inUnique and a process of
// that name already running, that process's number. The new process's
// number, or 0 with outError set: 21 when the root has no such method,
// -9991 when the method may not run in a process, -108 when the values
// cannot be read or the process cannot start.
int32_t StartMethodProcessForClient(VDBLanguageRoot* inRoot, const VString& inMethod, const VString& inProcessName,
                                    int32_t inStackSize, bool inUnique, int16_t inCount, const void* inValues,
                                    int32_t inSize, bool inSwap, int32_t& outError);

// The serving side of the process variable requests: the request buffer
// of ProcessVariablesOnServer (in its byte order, inSwap) names a server
// process whose variables the main task copies while it holds the run
// token (waiting at most inTimeoutMs for its turn). Reading answers a 16-bit error code (0)
// and one value per pair. False with outError set: -1 when the buffer
// does not read, -9 when no such process runs (or it did not answer in
// time), -2 when a pair's variable cannot be bound or copied.
bool ServeProcessVariablesForClient(bool inReading, const void* inRequest, int32_t inSize, bool inSwap,
                                    int32_t inTimeoutMs, std::vector<char>& outAnswer, int32_t& outError);

// Who asks another client to run a method: the login user name and the
// machine's host name joined by an at sign.
VString GetClientCallSender();

// Not owned; null removes it.
void SetProcessServerRequests(IProcessServerRequests* inRequests);
// The installed requests while the host database is a remote one, else null.
IProcessServerRequests* GetProcessServerRequests();

}  // namespace ovak

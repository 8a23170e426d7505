// Client-to-client calls on a remote client: the client registers on the
// server under a name (request 74, from a polling process of its own, of
// process type -14); other clients ask the server to have it run a project
// method; the server queues the calls and tells the registered client
// through its message box ("c2c_notifyHasMethodToExecute"); the polling
// process then asks for the calls one by one (request 78) and runs each
// method with the parameters that came with it. Unregistering sends 75.
// Thread rule: the count, the process number and the flag are shared
// under the instance's lock; the polling process is woken through its
// toolbox message queue.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageRoot;

namespace ovak {

class V8ZTaskConcrete;

enum : int16_t {
    kRequest_RegisterClient = 74,
    kRequest_UnregisterClient = 75,
    kRequest_NextClientMethod = 78,
};
constexpr int32_t kClientPollingTaskType = -14;
// The largest parameter block of one call, on both sides.
constexpr int32_t kClientCallMaxBlockSize = 16 * 1024 * 1024;

// The n values of a call's parameter block (variables written by
// AddVarToBuff, in the byte order inSwap says): cells 1 to n of outCells
// (cell 0, the result, stays undefined). False, and no cell defined, when
// the count or the size is out of bounds or a variable does not decode.
[[nodiscard]] bool c2c_DecodeParameters(const void* inBlock, int32_t inSize, int32_t inCount, bool inSwap,
                                        std::vector<champvar_template<256>>& outCells);
// Frees cells that c2c_DecodeParameters filled.
void c2c_DisposeCells(std::vector<champvar_template<256>>& ioCells);

class VClientToClientRemote : public VObject {
public:
    // The process-wide instance (made on first use, never destroyed).
    static VClientToClientRemote* Get();

    // Registers this client under the name (null: the system's login
    // name; "$" in front when local) and starts the polling process.
    // False for an empty name, when already registered, without login
    // name, without language root or when the process cannot start.
    [[nodiscard]] bool Register(const VString* inClientRef, bool inLocal);
    // Asks the polling process to unregister and end, and waits for its
    // end; false when not registered.
    [[nodiscard]] bool Unregister(bool inUnused = false);
    // A call waits on the server: counted, and the polling process woken.
    void Signaled_HasMethodToExecute();
    int32_t GetPollingProcess() const;

private:
    VClientToClientRemote() = default;
    static void PollingTask(V8ZTaskConcrete* inProcess, IRefCountable* inParams);
    void _Run(V8ZTaskConcrete* inProcess);
    bool _HasToUnregister() const;
    bool _HasAMethodToExecute() const;
    void _DecrementCountOfMethodsToExecute();
    // Sends 78 and runs what comes; false when the request failed.
    bool _ExecuteNext(V8ZTaskConcrete* inProcess, const VString& inLogin, const VString& inRef, const VString& inHost);

    mutable std::mutex fLock;
    int16_t fCountOfMethodsToExecute = 0;
    int32_t fPollingProcess = -1;
    bool fHasToUnregister = false;
};

}   // namespace ovak

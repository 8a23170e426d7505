// The server monitor singleton and the identifiers of the administration
// data model: one monitor per application, created on first use, and the
// counter every value controller, row, array and remote request takes its
// identifier from (positive on the machine that runs the database,
// negative on a remote client, so that the two sides never share one).
// Thread rule: the class operations from any task; Get and Destroy take
// sCriticalSection. The rest of the monitor (its update cycle, requesters
// and actions) is built on top of these.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"

namespace ovak {

class V8ZDatabase_application;
class V8ZServerDataController;

class V8ZMonitor : public VObject, public IRefCountable {
public:
    // States of the monitor.
    enum EState : int32_t { kState_Stopped = 1, kState_Running = 2, kState_Paused = 3, kState_Closing = 4 };

    // The singleton, created on the first call (not retained).
    static V8ZMonitor* Get();
    // Whether the singleton exists; with inRunning, whether it also runs.
    static bool Exists(bool inRunning);
    // Clears the singleton and releases it (when the application quits).
    static void Destroy();
    // A new identifier of the data model.
    static int32_t GetNewID();

    // The global lock: the singleton, initialisation and the requesters.
    static VCriticalSection sCriticalSection;

    ~V8ZMonitor() override;

    // The host database the monitor watches (not retained), or null.
    V8ZDatabase_application* Get8ZDatabaseApplication() const { return fDatabaseApplication.load(); }
    // Setting a database takes the time it opened (now); null clears it.
    void Set8ZDatabaseApplication(V8ZDatabase_application* inDatabase);
    // The stamp (VTime's) of the time the watched database opened, 0 when
    // none is watched.
    int64_t GetOpeningStamp() const { return fOpeningStamp.load(); }
    bool IsInited() const { return fInited.load(); }
    // The data model, null unless initialised.
    V8ZServerDataController* GetDataController() const { return fInited.load() ? fDataController : nullptr; }
    int32_t GetState() const { return fState.load(); }
    void SetState(int32_t inState) { fState.store(inState); }
    // Makes the data model the monitor's (it takes the reference) and marks
    // the monitor initialised; null drops the model.
    void AdoptDataController(V8ZServerDataController* inController);

    // The database that opened gets its data model, built at once; the
    // one that closes loses it (before the host database goes).
    static void StartDataModel(V8ZDatabase_application* inDatabase);
    static void StopDataModel();

    // Tests only: the identifier counter and its context back at the start.
    static void ResetIDsForTest();

private:
    V8ZMonitor() = default;

    V8ZServerDataController* fDataController = nullptr;   // owned
    std::atomic<int32_t> fState{kState_Stopped};
    std::atomic<bool> fInited{false};
    std::atomic<V8ZDatabase_application*> fDatabaseApplication{nullptr};
    std::atomic<int64_t> fOpeningStamp{0};

    static V8ZMonitor* sMonitor;
    // The counter moves by one step per call; the step and the context
    // memory (255 unknown, 1 local, 0 remote) are read and changed in one
    // atomic exchange, so that two tasks never get the same identifier.
    static std::atomic<uint64_t> sIDState;
};

}   // namespace ovak

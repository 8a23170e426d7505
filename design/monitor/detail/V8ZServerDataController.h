// The root of the server administration data model: the values that stand
// alone and the arrays of rows, their lookups by type and identifier,
// forced updates, the change records by version and the switches that make
// user and process rows sample only while someone looks at them (and for
// 10 seconds after the last one stops).
// Thread rule: the lock (re-entrant) is taken before any array's lock,
// never after; the lookups, forced updates and the version take it, the
// counts do not. The row switches have a lock of their own, under which
// nothing else is taken. What the lookups hand out is retained.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"

namespace ovak {

class VObjectController;
class VObjectsArrayController;
class VStream;
class VString;
class VValueController;
class VValueController_ProgressIndicator;

class V8ZServerDataController : public VObject, public IRefCountable {
public:
    // The data-model clock: milliseconds, modulo 2^32 (VSystem's by default).
    using Clock = std::function<uint32_t()>;

    V8ZServerDataController();
    ~V8ZServerDataController() override;

    // Builds the model: the three arrays and, on the machine that runs the
    // database, the standalone values; true. Nothing on a second call.
    bool Init();
    // Releases the values and arrays; true.
    bool DeInit();
    bool IsInited() const { return fInited; }

    // One update cycle: samples what is due, and when anything changed the
    // version grows by one and each changed value keeps one record, at it.
    void UpdateValuesIfNeeded();
    // The IDs of the values changed after inVersion (standalone ones newest
    // first, then the rows' values) and of the rows holding changed values.
    void GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& outValues,
                                           std::vector<int32_t>* outRows) const;
    // The values changed after inVersion, retained, each row holding one
    // retained too; the current version. Release with the next one.
    int64_t RetainUpdatedVVCsAndTheirVOCsSince(int64_t inVersion, std::vector<VValueController*>& outValues) const;
    static void ReleaseUpdatedVVCsAndTheirVOCs(const std::vector<VValueController*>& inValues);
    static void ReleaseVVCList(std::vector<VValueController*>& ioValues);
    void GetAddedAndDeletedObjectsWithNoIntersectionSince(int64_t inVersion, std::map<int32_t, int64_t>& outAdded,
                                                          std::map<int32_t, int64_t>& outDeleted) const;
    // Prunes the records up to the version every reader acknowledged.
    void SetCanCleanUntilVersion(int64_t inVersion) { fCanCleanUntilVersion = inVersion; }
    void CleanupAddedAndDeletedObjects();
    std::vector<VString> GetDeletedVariableNamesWithID(int32_t inID) const;
    void UpdateSiblingsWithIDs(bool inForce);
    // Applies one monitor data stream (a full snapshot or the changes since
    // the version the client sent). Unknown codes, indexes and IDs, and
    // counts the bytes cannot hold, stop it with a stream error.
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);
    // A full snapshot as ReadFromStream reads it: the header and every
    // value with the version of its change, then the three arrays with
    // their rows (a snapshot may end after either part).
    [[nodiscard]] VError WriteSnapshotValuesToStream(VStream* ioStream) const;
    [[nodiscard]] VError WriteSnapshotArraysToStream(VStream* ioStream) const;
    [[nodiscard]] VError WriteSnapshotToStream(VStream* ioStream) const;
    // The changes since the version a client knows, as ReadFromStream reads
    // them: the rows added and deleted, the values changed with their
    // history points after the data-model time inSince, the processes'
    // stamp, count and sibling links, and the main SQL row.
    [[nodiscard]] VError WriteChangesToStream(int64_t inVersion, uint32_t inSince, VStream* ioStream) const;

    VObjectsArrayController* GetUsersArray() const { return fUsers; }
    VObjectsArrayController* GetProcessesArray() const { return fProcesses; }
    VObjectsArrayController* GetConsoleArray() const { return fConsole; }
    VValueController_ProgressIndicator* GetSharedProgressIndicatorVC() const { return fProgressIndicator; }
    uint32_t GetTimeOfLastChange() const { return fTimeOfLastChange; }
    // The version records of the values (one per value), and the version
    // of one value's record (-1 when it has none).
    size_t GetChangeRecordCount() const;
    int64_t GetVersionOfChange(int32_t inValueID) const;
    // The host database is remote (a client): Init builds the arrays only.
    void SetRemoteForTest(bool inRemote) { fRemoteForTest = inRemote ? 1 : 0; }

    // Takes over the caller's reference. A version that is not negative
    // records the value's change at that version.
    void _AddValueController(VValueController* inValue, int32_t inVersion);
    void _AddObjectsArrayController(VObjectsArrayController* inArray);

    // ForceNextUpdate(false) on every standalone value, on the values of
    // the given codes (-1 skipped), or on the value of one code.
    void ForceValuesUpdate();
    void ForceValuesUpdate(const std::vector<int32_t>& inTypes);
    void ForceValueUpdate(int32_t inType);

    VValueController* RetainValueControllerWithType(int32_t inType) const;
    VValueController* RetainValueControllerWithID(int32_t inID) const;
    VObjectController* RetainObjectWithID(int32_t inID) const;
    VObjectsArrayController* RetainObjectsArrayControllerWithID(int32_t inID) const;
    int32_t GetTotalCountOfVVCs() const;
    const std::vector<VValueController*>& GetValues() const { return fValues; }

    // User and process rows sample while their switch is on and for 10000 ms
    // after it is switched off.
    void SetDoUpdateUsersVVCs(bool inOn) { _Switch(fUpdateUsers, fUsersDeadline, fUsersDeadlineSet, inOn); }
    bool DoUpdateUsersVVCs() { return _IsOn(fUpdateUsers, fUsersDeadline, fUsersDeadlineSet); }
    void SetDoUpdateProcessesVVCs(bool inOn)
    {
        _Switch(fUpdateProcesses, fProcessesDeadline, fProcessesDeadlineSet, inOn);
    }
    bool DoUpdateProcessesVVCs() { return _IsOn(fUpdateProcesses, fProcessesDeadline, fProcessesDeadlineSet); }

    // The system clock the deadlines and the data-model time read; tests
    // install their own.
    void SetClock(Clock inClock) { fClock = std::move(inClock); }
    uint32_t GetSystemTime() const { return fClock(); }

    // Under the lock: the session tasks read it while the monitor task
    // samples.
    int64_t GetVersion() const
    {
        StLocker lock(&fLock);
        return fVersion;
    }
    VCriticalSection* GetLock() const { return &fLock; }

    static constexpr uint32_t kRowsTailMilliseconds = 10000;

private:
    // Replaces the value's record by one at inVersion.
    void _RecordChange(int32_t inID, int64_t inVersion);
    void _MakeArrays();
    void _ReleaseArrays();
    [[nodiscard]] VError _ReadSnapshot(VStream* ioStream);
    [[nodiscard]] VError _ReadChanges(VStream* ioStream);
    bool _IsRemote() const;
    void _Switch(bool& ioFlag, uint32_t& ioDeadline, bool& ioDeadlineSet, bool inOn);
    bool _IsOn(const bool& inFlag, uint32_t& ioDeadline, bool& ioDeadlineSet);

    bool fInited = false;
    std::vector<VValueController*> fValues;          // each holds one reference
    std::vector<VObjectsArrayController*> fArrays;   // each holds one reference
    std::map<int32_t, VValueController*> fValuesByID;
    std::map<int32_t, VObjectsArrayController*> fArraysByID;
    std::multimap<int64_t, int32_t> fChangesByVersion;             // one record per changed value
    std::multimap<int64_t, int32_t> fStandaloneChangesByVersion;   // the records of fValues only
    std::map<int32_t, int64_t> fVersionOfChange;
    uint32_t fStartTime = 0;
    uint32_t fTimeOfLastChange = 0;
    int64_t fVersion = 0;
    int64_t fCanCleanUntilVersion = 0;
    int64_t fCleanedUntilVersion = 0;
    // The deadlines are times of the clock, compared across its wrap; a
    // flag says whether one is set (any time, 0 included, can be one).
    bool fUpdateUsers = false;
    uint32_t fUsersDeadline = 0;
    bool fUsersDeadlineSet = false;
    bool fUpdateProcesses = false;
    uint32_t fProcessesDeadline = 0;
    bool fProcessesDeadlineSet = false;
    bool fSiblingsNeedUpdate = false;
    mutable VCriticalSection fLock;
    // The row switches and their deadlines.
    std::mutex fSwitchLock;
    VValueController* fLocalTime = nullptr;                             // in fValues
    VValueController_ProgressIndicator* fProgressIndicator = nullptr;   // in fValues
    VObjectsArrayController* fUsers = nullptr;                          // owned until registered, then in fArrays
    VObjectsArrayController* fProcesses = nullptr;
    VObjectsArrayController* fConsole = nullptr;
    bool fArraysRegistered = false;
    int32_t fRemoteForTest = -1;   // -1: ask the host database
    Clock fClock;
};

}   // namespace ovak

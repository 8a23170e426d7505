// The root of the server administration data model: the values that stand
// alone and the arrays of rows, their lookups by type and identifier,
// forced updates, the change records by version and the switches that make
// user and process rows sample only while someone looks at them (and for
// 10 seconds after the last one stops).
// Thread rule: the lock (re-entrant) is taken before any array's lock,
// never after; the lookups and forced updates take it, the row switches
// and counts do not. What the lookups hand out is retained.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"

namespace ovak {

class VObjectController;
class VObjectsArrayController;
class VValueController;

class V8ZServerDataController : public VObject, public IRefCountable {
public:
    // The data-model clock: milliseconds, modulo 2^32 (VSystem's by default).
    using Clock = std::function<uint32_t()>;

    V8ZServerDataController();
    ~V8ZServerDataController() override;

    // Releases the values and arrays; true.
    bool DeInit();
    bool IsInited() const { return fInited; }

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

    int64_t GetVersion() const { return fVersion; }
    VCriticalSection* GetLock() const { return &fLock; }

    static constexpr uint32_t kRowsTailMilliseconds = 10000;

private:
    void _Switch(bool& ioFlag, uint32_t& ioDeadline, bool& ioDeadlineSet, bool inOn);
    bool _IsOn(bool inFlag, uint32_t& ioDeadline, bool& ioDeadlineSet);

    bool fInited = false;
    std::vector<VValueController*> fValues;          // each holds one reference
    std::vector<VObjectsArrayController*> fArrays;   // each holds one reference
    std::map<int32_t, VValueController*> fValuesByID;
    std::map<int32_t, VObjectsArrayController*> fArraysByID;
    std::multimap<int64_t, int32_t> fChangesByVersion;   // one record per changed value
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
    Clock fClock;
};

}   // namespace ovak

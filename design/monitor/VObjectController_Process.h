// The process rows of the data model: one row per live toolbox task, made
// by the processes array's scan of the task manager (only when the task
// manager's stamp moved since the last scan), deleted in the cycle after
// its task dies or takes another request (its request stamp moved), with
// eight typed columns: type, state, number, name, processor time,
// activity, session and client type.
// A process served for a connected user charges its processor time and
// activity to that user's row.
// This form has no sibling rows or spare processes yet.
// Thread rule: under the processes array's lock inside the data model's.
#pragma once

#include <cstdint>
#include <set>

#include "design/monitor/VObjectController.h"
#include "design/monitor/VValueController.h"

namespace ovak {

class VTask;
class VObjectController_User;
class VObjectsArrayController_Users;

// Types 22 to 29, one column of a process row.
class VValueController_ProcessProxy : public VValueController {
public:
    // inTask is retained (null on a remote client).
    VValueController_ProcessProxy(EValueControllerType inType, VTask* inTask);
    ~VValueController_ProcessProxy() override;

    EValueControllerType GetControllerType() const override { return fType; }
    int32_t GetValueType() const override;
    int32_t GetLong() const override;
    double GetReal() const override { return fType == 27 ? fActivity : 0; }
    void GetFormattedString(VString& outText) const override;
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override { return fType == 27 ? 100 : -1; }
    void GetHistoryUnity(VString& outUnit) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    // The process type code of a task (see the source's table).
    static int32_t ProcessTypeOf(VTask* inTask);
    static bool IsUserProcessType(int32_t inCode);
    static bool Is8ZProcessType(int32_t inCode);
    static bool IsSQLProcessType(int32_t inCode);

protected:
    void _Init() override;

private:
    EValueControllerType fType;
    VTask* fTask;   // retained
    bool fLanguageProcess = false;
    int32_t fProcessType = 0;
    int32_t fState = -101;
    int32_t fNumber = 0;
    VString fName;
    int32_t fCPUTime = 0;
    double fActivity = 0;
    uint32_t fLastSampleTime = 0;
    double fLastCPUSeconds = 0;
    bool fSampledOnce = false;
    bool fUserLookedUp = false;
    VString fSessionName;
    VString fSessionText;
    VString fClientType;
    int32_t fMergedCPUTime = 0;
    double fMergedActivity = 0;
    int32_t fMergedState = -1234;
};

class VObjectController_Process : public VObjectController {
public:
    // An empty row, filled by a stream.
    VObjectController_Process();
    // A row for a live task (retained), with its eight columns.
    explicit VObjectController_Process(VTask* inTask);
    ~VObjectController_Process() override;

    EObjectControllerType GetControllerType() const override { return kObjectType_Process; }
    int32_t GetCountOfVVCsInOneRow() const override { return 8; }
    bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion) override;
    void AutoCheckNeedsTobeDeleted() override;

    VTask* GetTask() const { return fTask; }

    // Looks up the row of the user the task serves (none with inClear or
    // for a spare process), after taking back what was charged to the
    // previous one.
    void UpdateVOCUser(bool inClear);
    VObjectController_User* GetVOCUser() const { return fUserRow; }
    // Takes back from the user row what this row charged to it.
    void CleanupVOCUserStats();
    void AddToVOCUserTotalCPUTime(int32_t inSeconds);
    void AddToVOCUserTotalCPUActivity(double inPercent);
    // The task's processor times, read once per cycle (of data-model time
    // inTime) for the columns that show them; false when unreadable.
    bool GetTaskCPUTimes(uint32_t inTime, double& outUserSeconds, double& outSystemSeconds);

private:
    VTask* fTask = nullptr;                       // retained
    VObjectController_User* fUserRow = nullptr;   // retained
    // What this row added to its user row's totals.
    int32_t fChargedCPUTime = 0;
    double fChargedActivity = 0;
    bool fStampKnown = false;
    uint32_t fTaskStamp = 0;
    bool fCPUTimesRead = false;
    bool fCPUTimesKnown = false;
    uint32_t fCPUTimesAt = 0;
    double fUserSeconds = 0;
    double fSystemSeconds = 0;
};

class VObjectsArrayController_Processes : public VObjectsArrayController {
public:
    EObjectControllerType GetControllerType() const override { return kObjectType_Process; }
    // Scans the task manager when its stamp moved, then updates the rows.
    bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion) override;
    void WillReleaseObjectController(VObjectController* inRow) override;

    // The first row of a task (not retained), null when flagged or none.
    VObjectController* GetVOCForVTask(VTask* inTask) const;
    void SetServerLastVTaskManagerStamp(uint32_t inStamp) { fTaskManagerStamp = inStamp; }
    // Forces a scan at the next update.
    void ResetServerLastVTaskManagerStamp()
    {
        fTaskManagerStamp = 0;
        fScanForced = true;
    }
    uint32_t GetServerLastVTaskManagerStamp() const { return fTaskManagerStamp; }
    int32_t GetProcessCount() const { return fProcessCount; }
    void SetProcessCount(int32_t inCount) { fProcessCount = inCount; }
    // The users array whose rows the processes are charged to (not owned).
    void SetUsersArray(VObjectsArrayController_Users* inUsers) { fUsers = inUsers; }
    VObjectsArrayController_Users* GetUsersArray() const { return fUsers; }

private:
    VObjectsArrayController_Users* fUsers = nullptr;
    std::set<int32_t> fKnownTaskIDs;
    uint32_t fTaskManagerStamp = 0;
    // A stamp of 0 is a real stamp too: a scan is forced by this flag.
    bool fScanForced = true;
    int32_t fProcessCount = 0;
};

}   // namespace ovak

// The process rows of the data model: one row per live toolbox task, made
// by the processes array's scan of the task manager (only when the task
// manager's stamp moved since the last scan), deleted in the cycle after
// its task dies or takes another request (its request stamp moved), with
// eight typed columns: type, state, number, name, processor time,
// activity, session and client type.
// A process served for a connected user charges its processor time and
// activity to that user's row. The rows of the SQL processes link with one
// main SQL row, so that the window can show them merged: the main row's
// processor time column then carries the merged time, activity and state
// of the group. A process that becomes spare (a pooled worker) shows
// "Spare" and stops polling until it is reused.
// Thread rule: under the processes array's lock inside the data model's.
#pragma once

#include <cstdint>
#include <set>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VValueController.h"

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
    double GetReal() const override;
    void GetFormattedString(VString& outText) const override;
    double GetHistoryMinimumLimit() const override { return 0; }
    double GetHistoryMaximumLimit() const override { return fType == 27 ? 100 : -1; }
    void GetHistoryUnity(VString& outUnit) const override;
    [[nodiscard]] VError ReadValueFromStream(VStream* ioStream) override;
    [[nodiscard]] VError WriteValueToStream(VStream* ioStream) const override;
    bool _UpdateValue(uint32_t inTime) override;

    // The process type code of a task (see the source's table).
    static int32_t ProcessTypeOf(VTask* inTask);
    // Marks the column spare (its values reset, polling stopped) or reused
    // (initialised again, sampled at the next update).
    void SetIsSpare(bool inSpare);
    bool IsSpare() const { return fSpareState != 0; }
    // The merged value of the group this column belongs to, read from the
    // end of its main-brother chain (types 23, 26 and 27).
    int32_t _GetMainBrotherLong(int32_t inKind) const;
    double _GetMainBrotherReal(int32_t inKind) const;
    static bool IsUserProcessType(int32_t inCode);
    static bool Is8ZProcessType(int32_t inCode);
    static bool IsSQLProcessType(int32_t inCode);

protected:
    void _Init() override;

private:
    // Carries this column's change into the merged values of its group.
    void _UpdateMainBrotherValues(int32_t inOldCPU, double inOldActivity);
    VValueController_ProcessProxy* _MergedHolder() const;
    class VObjectController_Process* _Row() const;

    EValueControllerType fType;
    VTask* fTask;              // retained
    uint8_t fSpareState = 0;   // 0 not spare, 2 just became spare, 1 spare and reported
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

    void SetMainBrother(VObjectController* inMain, bool inLeaveGroupsAlone) override;
    void CheckAndUpdateMainBrotherWithID() override;
    // Links this row with its siblings once its process type is known: an
    // SQL process with the main SQL row of its array.
    void UpdateSiblings();
    // Points the processor time, activity and state columns of both rows
    // at the main row's processor time column; or drops those links.
    static void UpdateProxySiblings(VObjectController_Process* inMain, VObjectController_Process* inSibling);
    void RemoveProxySiblings();
    // Leaves the row's group; with inStopSampling its columns are sampled
    // no more, else they sample again at the next update.
    void ReleaseRefToMainBrother(bool inStopSampling);
    void HandleIsBecomingSpare();
    void HandleSpareIsReused();
    bool IsSpareProcess() const;
    bool IsSQLProcess() const;
    VValueController_ProcessProxy* Column(int32_t inType) const;

protected:
    void _WillDropMainBrotherWithoutID() override { RemoveProxySiblings(); }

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
    // The main row of the SQL processes (not retained), or null. With
    // inRelink the old group is dissolved and every SQL process row joins
    // the new one.
    VObjectController_Process* GetMainSQLVOC() const { return fMainSQLRow; }
    void SetMainSQLVOC(VObjectController_Process* inRow, bool inRelink);
    // Switches the merged display of the sibling groups on or off.
    void _DoMergeSiblings(bool inMerge);
    // The users array whose rows the processes are charged to (not owned).
    void SetUsersArray(VObjectsArrayController_Users* inUsers) { fUsers = inUsers; }
    VObjectsArrayController_Users* GetUsersArray() const { return fUsers; }

private:
    VObjectsArrayController_Users* fUsers = nullptr;
    VObjectController_Process* fMainSQLRow = nullptr;   // not retained
    std::set<int32_t> fKnownTaskIDs;
    uint32_t fTaskManagerStamp = 0;
    // A stamp of 0 is a real stamp too: a scan is forced by this flag.
    bool fScanForced = true;
    int32_t fProcessCount = 0;
};

}   // namespace ovak

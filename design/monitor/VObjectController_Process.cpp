// Process rows: the scan of the task manager, the columns of one process
// (type, state, number, name, processor time and activity from the task's
// own thread, session and client type), the deletion of a row whose task
// died or took another request, and their value parts in the stream.
#include "design/monitor/detail/VObjectController_Process.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_User.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/core/VStream.h"
#include "platform/gui/VSystem.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// A task of this kind carries its language process's number in GetKindData, which
// RetainLanguageProcess uses to find the process.
constexpr OsType kLanguageProcessKind = FourCC("8zut");

// The process type codes of the tasks that are not language processes.
struct KindCode {
    OsType fKind;
    int32_t fCode;
};
// ProcessTypeOf searches this table for tasks of other kinds, so several kinds may share one code:
// SQLL and SQLS both give 10. A kind that is not listed gets 28 there.
constexpr KindCode kKindCodes[] = {
    {FourCC("WKPL"), 0},  {FourCC("SQLN"), 2},  {FourCC("DB8C"), 3},  {FourCC("DB8F"), 3},  {FourCC("DB8G"), 3},
    {FourCC("DB8I"), 3},  {FourCC("DB8L"), 3},  {FourCC("DB8M"), 3},  {FourCC("HTLS"), 4},  {FourCC("DB8U"), 8},
    {FourCC("WKPS"), 9},  {FourCC("SQLL"), 10}, {FourCC("SQLS"), 10}, {FourCC("HTTP"), 13}, {FourCC("LOGG"), 25},
    {FourCC("SNET"), 26}, {FourCC("SNSM"), 27},
};

// The columns of a process row, in order.
struct ProcessColumn {
    const char* fName;
    // This number selects the branch in the switches of VValueController_ProcessProxy, so it
    // decides what the column samples, returns and streams.
    int32_t fType;
};
// The types must run on without a gap from 22, in this order, because Column() finds a column at
// index type - 22. CPUTime_L, type 26, is therefore at index 4; a column inserted in the middle
// would shift every lookup after it.
constexpr ProcessColumn kColumns[] = {
    {"Type_L", 22},    {"State_L", 23},    {"Num", 24},         {"Name", 25},
    {"CPUTime_L", 26}, {"RTActivity", 27}, {"SessionName", 28}, {"ClientType", 29},
};

// The language process of a task, retained, or null.
V8ZTaskConcrete* RetainLanguageProcess(VTask* inTask)
{
    // Other kinds are turned away first because their kind data is not looked up as a process
    // number.
    if (inTask == nullptr || inTask->GetKind() != kLanguageProcessKind)
        return nullptr;
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    return manager != nullptr ? manager->GetTask(int32_t(inTask->GetKindData())) : nullptr;
}

// Whether the data model samples process rows now (a model that is not the
// monitor's, as in tests, always does).
bool ProcessesAreSampled()
{
    if (!V8ZMonitor::Exists(false))
        return true;
    V8ZServerDataController* model = V8ZMonitor::Get()->GetDataController();
    // A monitor that has no data model yet counts as sampling; otherwise the model decides.
    return model == nullptr || model->DoUpdateProcessesVVCs();
}

}   // namespace

// ================================================================ columns

VValueController_ProcessProxy::VValueController_ProcessProxy(EValueControllerType inType, VTask* inTask)
    : fType(inType), fTask(RetainRefCountable(inTask))
{
    // AdoptRef takes over the reference that RetainLanguageProcess returned, so the process is
    // held for this block only. What later updates need of it is looked up again through the task.
    if (VRefPtr<V8ZTaskConcrete> process = AdoptRef(RetainLanguageProcess(inTask))) {
        fLanguageProcess = true;
        fNumber = process->GetNumber();
    }
    // This must come after fLanguageProcess is set, since _Init chooses the update interval from
    // it.
    _Init();
}

VValueController_ProcessProxy::~VValueController_ProcessProxy()
{
    if (fTask != nullptr)
        fTask->Release();
}

// Puts the sampled values back to their starting point and sets the update interval. It runs at
// construction and again when a spare process is reused, so it must also undo what SetIsSpare
// wrote.
void VValueController_ProcessProxy::_Init()
{
    switch (fType) {
        case 23:
            // -101 is not a state that _UpdateValue derives (it gives 7 and up, -1 or -100), so
            // the first sample differs from it and is reported.
            fState = fMergedState = -101;
            break;
        case 26:
            fCPUTime = fMergedCPUTime = 0;
            break;
        case 27:
            fActivity = fMergedActivity = 0;
            // With this flag down the next sample gives an activity of 0, because there is no
            // earlier processor time to subtract.
            fSampledOnce = false;
            fLastCPUSeconds = 0;
            break;
        case 28:
            fSessionName = fSessionText = VString("-");
            break;
        case 29:
            fClientType = VString("-");
            break;
        default:
            break;
    }
    // A language process's kind and name do not change; its session is
    // read once.
    const bool once = fLanguageProcess && (fType == 22 || fType == 25 || fType == 28);
    // An interval of -1 takes the column out of periodic sampling; an update must then be forced
    // to have it read again.
    SetMinimumIntervalUpdate(once ? -1 : 1000);
}

int32_t VValueController_ProcessProxy::GetValueType() const
{
    switch (fType) {
        case 25:
        case 28:
        case 29:
            return kValueType_String;
        case 27:
            return kValueType_Real;
        default:
            return kValueType_Long;
    }
}

int32_t VValueController_ProcessProxy::GetLong() const
{
    switch (fType) {
        case 22:
            return fProcessType;
        // In a merged display the state and the processor time come from the group's holder
        // instead of this row. The type and the number stay those of the row itself.
        case 23:
            return MustReturnMergedValues() ? _GetMainBrotherLong(23) : fState;
        case 24:
            return fNumber;
        case 26:
            return MustReturnMergedValues() ? _GetMainBrotherLong(26) : fCPUTime;
        default:
            return 0;
    }
}

double VValueController_ProcessProxy::GetReal() const
{
    if (fType != 27)
        return 0;
    if (!MustReturnMergedValues())
        return fActivity;
    const double merged = _GetMainBrotherReal(27);
    // The merged activity is a running sum of differences between doubles, so a small remainder
    // can stay when the group is idle: 0.1 + 0.2 - 0.3 leaves about 5.6e-17. Anything under 0.01,
    // negative remainders included, is returned as 0.
    return merged < 0.01 ? 0 : merged;
}

VObjectController_Process* VValueController_ProcessProxy::_Row() const
{
    return dynamic_cast<VObjectController_Process*>(GetParentObjectController());
}

// Follows the links that UpdateProxySiblings makes. The activity column of a sibling leads to the
// main row's processor time column, which is its own main brother, so the walk ends at the second
// step. A column without a link gives null.
VValueController_ProcessProxy* VValueController_ProcessProxy::_MergedHolder() const
{
    // The end of the main-brother chain: the column that is its own main
    // brother holds the merged values (a short chain; bounded all the same).
    const VValueController* value = this;
    for (int step = 0; step < 8 && value != nullptr; ++step) {
        const VValueController* brother = value->GetMainBrother();
        if (brother == value)
            return const_cast<VValueController_ProcessProxy*>(
                dynamic_cast<const VValueController_ProcessProxy*>(value));
        if (brother == nullptr)
            return nullptr;
        value = brother;
    }
    // Reached when eight steps found no column linked to itself, for example in a loop of two
    // columns; callers then fall back on their own value.
    return nullptr;
}

int32_t VValueController_ProcessProxy::_GetMainBrotherLong(int32_t inKind) const
{
    if (const VValueController_ProcessProxy* holder = _MergedHolder()) {
        if (inKind == 23)
            return holder->fMergedState;
        if (inKind == 26)
            return holder->fMergedCPUTime;
        return 0;
    }
    // Without a holder the column is in no group and its own value stands for the merged one.
    if (inKind == 23)
        return fState;
    return inKind == 26 ? fCPUTime : 0;
}

double VValueController_ProcessProxy::_GetMainBrotherReal(int32_t inKind) const
{
    if (inKind != 27)
        return 0;
    const VValueController_ProcessProxy* holder = _MergedHolder();
    return holder != nullptr ? holder->fMergedActivity : fActivity;
}

// Carries a change of this column into the group's merged value, without visiting the other
// siblings. The caller passes the value from before the change; the argument that does not concern
// its column is 0.
void VValueController_ProcessProxy::_UpdateMainBrotherValues(int32_t inOldCPU, double inOldActivity)
{
    // The link must lead straight to a holder, a column that is its own main brother; otherwise
    // there is no merged value to keep.
    auto* brother = dynamic_cast<VValueController_ProcessProxy*>(GetMainBrother());
    if (brother == nullptr || brother->GetMainBrother() != brother)
        return;
    switch (fType) {
        case 23:
            // States cannot be added up, so the group shows the state of the sibling that changed
            // last.
            if (brother->fMergedState == fState)
                return;
            brother->fMergedState = fState;
            break;
        case 26:
            // Adding the difference keeps the sum right: with siblings at 3 and 5 seconds the
            // merged value is 8, and when the first goes to 4 it becomes 8 + 4 - 3 = 9.
            brother->fMergedCPUTime += fCPUTime - inOldCPU;
            break;
        case 27:
            brother->fMergedActivity += fActivity - inOldActivity;
            break;
        default:
            return;
    }
    // The holder is the processor time column even for a merged state or activity, so that column
    // is the one to mark as changed.
    brother->SetPendingChange();
}

// Switches a column between in use and spare. fSpareState is 0 in use, 2 when spare with the reset
// still to be reported, and 1 once _UpdateValue has reported it. Asking for the state the column
// is already in does nothing, so the report is not repeated.
void VValueController_ProcessProxy::SetIsSpare(bool inSpare)
{
    if ((fSpareState != 0) == inSpare)
        return;
    fSpareState = inSpare ? 2 : 0;
    // The type column must go on being sampled, since it is the one that notices when the spare
    // process is taken up again.
    if (fType == 22)
        return;
    if (!inSpare) {
        // _Init also brings back the periodic interval that becoming spare had switched off; the
        // forced update then fetches fresh values without waiting for it.
        _Init();
        ForceNextUpdate(false);
        return;
    }
    CancelForceNextUpdate();
    SetMinimumIntervalUpdate(-1);
    switch (fType) {
        case 23:
            // 4 lies outside the states that _UpdateValue derives from a task, so a spare row can
            // be told from a live one by its state.
            fState = 4;
            break;
        case 24:
            fNumber = 0;
            break;
        case 25:
            fName = VString("Spare");
            break;
        case 26:
            fCPUTime = fMergedCPUTime = 0;
            break;
        case 27:
            fActivity = fMergedActivity = 0;
            break;
        case 28:
            fSessionName = fSessionText = VString("-");
            break;
        case 29:
            fClientType = VString("-");
            break;
        default:
            break;
    }
    // Not sampled any more: the reset is reported by the next update.
    SetPendingChange();
}

// Gives the text of the string columns; for the numeric columns outText is left as the caller
// passed it.
void VValueController_ProcessProxy::GetFormattedString(VString& outText) const
{
    switch (fType) {
        case 25: {
            VObjectController_Process* row = _Row();
            auto* array = row != nullptr
                              ? dynamic_cast<VObjectsArrayController_Processes*>(row->GetParentArrayController())
                              : nullptr;
            // When siblings are merged, the main SQL row stands for the whole group and shows a
            // localized group name. Its siblings, and the same row in an unmerged list, show the
            // task's own name.
            if (array != nullptr && row->IsSQLProcess() && array->GetMainSQLVOC() == row && array->GetMergeSiblings())
                Localize8ZString("MONI_PROCESS_MergedSQLName", outText);
            else
                outText = fName;
            break;
        }
        case 28:
            outText = fSessionText;
            break;
        case 29:
            outText = fClientType;
            break;
        default:
            break;
    }
}

void VValueController_ProcessProxy::GetHistoryUnity(VString& outUnit) const
{
    if (fType == 27)
        outUnit = VString("%");
}

// Derives the type code from the live task, not from the last sample. A null task, or a language
// process that the task manager cannot find, gives 0, which UpdateSiblings takes as not yet known.
int32_t VValueController_ProcessProxy::ProcessTypeOf(VTask* inTask)
{
    if (inTask == nullptr)
        return 0;
    const OsType kind = inTask->GetKind();
    if (kind == kLanguageProcessKind) {
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(RetainLanguageProcess(inTask));
        if (!process)
            return 0;
        const bool preemptive = inTask->IsPreemptive();
        // The client address is tested before the process type and wins over it: a cooperative
        // process of type 5 gives 21 if it has an address and 29 if it has none.
        if (!process->GetClientIP().IsEmpty())
            return preemptive ? 31 : 21;
        switch (process->GetType()) {
            case -3:
                return preemptive ? 33 : 23;
            case -33:
                return preemptive ? 40 : 24;
            case -32:
                // 9 is the code the rows treat as spare; a task of kind WKPS gets the same code
                // from the table.
                return 9;
            case 5:
                return preemptive ? 39 : 29;
            default:
                return 1;
        }
    }
    for (const KindCode& entry : kKindCodes)
        if (entry.fKind == kind)
            return entry.fCode;
    return 28;
}

// This set and the one in Is8ZProcessType do not overlap, but they are not complements either: 0
// and 28 are in neither, so a false answer here does not imply a true one there.
bool VValueController_ProcessProxy::IsUserProcessType(int32_t inCode)
{
    static constexpr int32_t kCodes[] = {6, 7, 8, 21, 22, 23, 24, 29, 32, 33, 39, 40};
    return std::find(std::begin(kCodes), std::end(kCodes), inCode) != std::end(kCodes);
}

bool VValueController_ProcessProxy::Is8ZProcessType(int32_t inCode)
{
    static constexpr int32_t kCodes[] = {1, 2, 3, 4, 5, 9, 10, 13, 25, 26, 27};
    return std::find(std::begin(kCodes), std::end(kCodes), inCode) != std::end(kCodes);
}

bool VValueController_ProcessProxy::IsSQLProcessType(int32_t inCode) { return inCode == 2 || inCode == 10; }

// Samples one column and returns whether it has something to report. Along the way it passes
// differences on to the user's row and to the group, so the old value must be used before it is
// overwritten.
bool VValueController_ProcessProxy::_UpdateValue(uint32_t inTime)
{
    // A column without a task has nothing to sample and keeps the value it holds, such as one read
    // from a stream.
    if (fTask == nullptr)
        return false;
    // A spare column reports its reset once, then waits to be reused.
    if (fType != 22 && fSpareState != 0) {
        const bool report = fSpareState == 2;
        fSpareState = 1;
        return report;
    }
    switch (fType) {
        case 22: {
            const int32_t type = ProcessTypeOf(fTask);
            if (type == fProcessType)
                return false;
            const int32_t old = fProcessType;
            // The new type must be stored before the row is called, because UpdateSiblings reads
            // it back through Column(22).
            fProcessType = type;
            if (VObjectController_Process* row = _Row()) {
                if (type == 9) {
                    row->HandleIsBecomingSpare();
                    // The row's handlers switch columns 23 to 29, so the type column keeps its own
                    // flag here.
                    fSpareState = 1;
                } else {
                    // Reuse comes before UpdateSiblings: HandleSpareIsReused clears the settled
                    // mark that would otherwise make UpdateSiblings return at once.
                    if (old == 9) {
                        row->HandleSpareIsReused();
                        fSpareState = 0;
                    }
                    row->UpdateSiblings();
                }
                row->UpdateVOCUser(false);
            }
            return true;
        }
        case 23: {
            // The toolbox states 0 to 3 show as 7 to 10, a dead task as -1;
            // a language process whose task went as -100.
            const int32_t toolbox = fTask->GetState();
            // A toolbox state of 2, for instance, becomes 9. The offset keeps live states clear of
            // the 4 that a spare row shows.
            int32_t state = toolbox >= TS_DEAD ? -1 : 7 + toolbox;
            if (fLanguageProcess && toolbox >= TS_DEAD)
                state = -100;
            if (state == fState)
                return false;
            fState = state;
            _UpdateMainBrotherValues(0, 0);
            return true;
        }
        case 24:
            // Read once: a process keeps its number.
            SetMinimumIntervalUpdate(-1);
            return true;
        case 25: {
            VString name;
            fTask->GetName(name);
            const bool changed = !name.EqualToStringRaw(fName);
            fName = name;
            return changed;
        }
        case 26: {
            auto* row = dynamic_cast<VObjectController_Process*>(GetParentObjectController());
            // The user is looked up before the first seconds are charged, since
            // AddToVOCUserTotalCPUTime drops them while the row has no user. The flag belongs to
            // the column, so the activity column makes its own first lookup.
            if (!fUserLookedUp && row != nullptr) {
                fUserLookedUp = true;
                row->UpdateVOCUser(false);
            }
            double user = 0, system = 0;
            const bool known =
                row != nullptr ? row->GetTaskCPUTimes(inTime, user, system) : fTask->GetCPUTimes(user, system);
            // Part of a second counts as a whole one: 0.2 user and 0.1 system seconds show as 1.
            // When the times cannot be read the value falls to 0, and the negative difference
            // below takes the seconds back from the user.
            const int32_t seconds = known ? int32_t(std::ceil(user + system)) : 0;
            if (seconds == fCPUTime)
                return false;
            // The charge uses the difference from the old fCPUTime, so it has to come before the
            // assignment.
            if (row != nullptr)
                row->AddToVOCUserTotalCPUTime(seconds - fCPUTime);
            const int32_t old = fCPUTime;
            fCPUTime = seconds;
            _UpdateMainBrotherValues(old, 0);
            return true;
        }
        case 27: {
            auto* row = dynamic_cast<VObjectController_Process*>(GetParentObjectController());
            if (!fUserLookedUp && row != nullptr) {
                fUserLookedUp = true;
                row->UpdateVOCUser(false);
            }
            double user = 0, system = 0;
            const bool known =
                row != nullptr ? row->GetTaskCPUTimes(inTime, user, system) : fTask->GetCPUTimes(user, system);
            const double total = known ? user + system : 0;
            const uint32_t now = VSystem::GetCurrentTime();
            // Unsigned subtraction gives the right interval even when the clock wraps: from
            // 0xFFFFFF00 to 0x100 it yields 512.
            const uint32_t elapsed = now - fLastSampleTime;
            // Seconds of processor time times 1000, over the milliseconds elapsed, give the share
            // of one processor: 0.5 seconds within 1000 ms is 0.5, shown as 50. The first sample
            // gives 0, and two samples in the same millisecond give 1, which avoids a division by
            // zero.
            const double ratio =
                !fSampledOnce ? 0 : (elapsed == 0 ? 1 : (total - fLastCPUSeconds) * 1000 / double(elapsed));
            fSampledOnce = true;
            fLastSampleTime = now;
            fLastCPUSeconds = total;
            // If the times become unreadable, total drops to 0 and the ratio turns negative; the
            // activity is then held at 0.
            const double activity = std::max(0.0, ratio * 100);
            const bool changed = activity != fActivity;
            if (changed && row != nullptr)
                row->AddToVOCUserTotalCPUActivity(activity - fActivity);
            const double old = fActivity;
            fActivity = activity;
            // This must follow the assignment of fActivity, because the group's sum is moved by
            // the new value less the old one.
            if (changed)
                _UpdateMainBrotherValues(0, old);
            // While the history is active a point is added at each sample, so the column reports a
            // change even if the activity stayed the same.
            if (IsHistoryActive()) {
                InsertNewValueInHistoryNow(now, fActivity, false, false);
                // The main row of a group also keeps the group's history.
                if (row != nullptr && row->GetMainBrother() == row && GetMainBrother() != nullptr)
                    InsertNewValueInHistoryNow(now, _GetMainBrotherReal(27), true, false);
                return true;
            }
            return changed;
        }
        default:
            return false;
    }
}

// The values go out without a tag for the column type, so ReadValueFromStream must take the same
// fields in the same order, on a column of the same type.
VError VValueController_ProcessProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 22:
            return ioStream->PutLong(fProcessType);
        case 23:
            return ioStream->PutLong(fState);
        case 24:
            return ioStream->PutLong(fNumber);
        case 25:
            return ioStream->PutValue(fName);
        case 26:
            // The merged activity and state travel with the processor time because the main row's
            // processor time column holds them for the group.
            ioStream->PutLong(fCPUTime);
            ioStream->PutLong(fMergedCPUTime);
            ioStream->PutReal(fMergedActivity);
            return ioStream->PutLong(fMergedState);
        case 27:
            return ioStream->PutReal(fActivity);
        case 28:
            ioStream->PutValue(fSessionName);
            return ioStream->PutValue(fSessionText);
        case 29:
            return ioStream->PutValue(fClientType);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_ProcessProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 22:
            fProcessType = ioStream->GetLong();
            return ioStream->GetLastError();
        case 23:
            fState = ioStream->GetLong();
            return ioStream->GetLastError();
        case 24:
            fNumber = ioStream->GetLong();
            return ioStream->GetLastError();
        case 25:
            return fName.ReadFromStream(ioStream);
        case 26:
            fCPUTime = ioStream->GetLong();
            fMergedCPUTime = ioStream->GetLong();
            fMergedActivity = ioStream->GetReal();
            fMergedState = ioStream->GetLong();
            return ioStream->GetLastError();
        case 27:
            fActivity = ioStream->GetReal();
            return ioStream->GetLastError();
        case 28:
            // The text follows the name in the stream, so it is not read once the name has failed.
            if (fSessionName.ReadFromStream(ioStream) != VE_OK)
                return ioStream->GetLastError();
            return fSessionText.ReadFromStream(ioStream);
        case 29:
            return fClientType.ReadFromStream(ioStream);
        default:
            return ioStream->GetLastError();
    }
}

// ================================================================ rows

VObjectController_Process::VObjectController_Process() : VObjectController(VString("Process")) {}

// Builds the row's columns in table order, each holding its own reference to the task. A row made
// by the default constructor has neither task nor columns here.
VObjectController_Process::VObjectController_Process(VTask* inTask)
    : VObjectController(VString("Process")), fTask(RetainRefCountable(inTask))
{
    for (const ProcessColumn& column : kColumns) {
        auto* value = new VValueController_ProcessProxy(column.fType, inTask);
        value->_SetName(VString(column.fName));
        // The activity is the one column that keeps a history of its values.
        if (column.fType == 27)
            value->ActivateValuesHistory(60000);
        _AddValue(value);
        // Gives up the creating reference; the row's list of values keeps the column from here on.
        value->Release();
    }
}

VObjectController_Process::~VObjectController_Process()
{
    // The columns are unlinked from the group first. The user's totals are then corrected while
    // fUserRow is still held, which is why the release comes last.
    RemoveProxySiblings();
    CleanupVOCUserStats();
    if (fUserRow != nullptr)
        fUserRow->Release();
    if (fTask != nullptr)
        fTask->Release();
}

// Marks the row without removing it. The row's reference keeps the task object readable after the
// task has begun to die.
void VObjectController_Process::AutoCheckNeedsTobeDeleted()
{
    if (fTask != nullptr && !GetObjectNeedsToBeDeleted() && fTask->IsDying())
        SetObjectNeedsToBeDeleted(true);
}

// Checks whether the row still stands for the same work before it samples the columns. A row
// marked for deletion, earlier or during this call, samples nothing more.
bool VObjectController_Process::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                               int64_t inVersion)
{
    if (GetObjectNeedsToBeDeleted() || !ProcessesAreSampled())
        return false;
    AutoCheckNeedsTobeDeleted();
    if (fTask != nullptr && !GetObjectNeedsToBeDeleted()) {
        // A task that takes another request or connection is another
        // process for the window: this row goes, the next scan makes a new
        // one for the same task.
        const uint32_t stamp = fTask->GetRequestStamp();
        // The first stamp is merely recorded: there is nothing to compare it with, and it must not
        // count as a change.
        if (!fStampKnown) {
            fStampKnown = true;
            fTaskStamp = stamp;
        } else if (stamp != fTaskStamp) {
            ReleaseRefToMainBrother(true);
            // The mark must be set before WillReleaseObjectController, which forgets the task's ID
            // only if GetVOCForVTask finds no live row for it. With the ID still known, the scan
            // would make no new row.
            SetObjectNeedsToBeDeleted(true);
            if (auto* array = dynamic_cast<VObjectsArrayController_Processes*>(GetParentArrayController())) {
                array->WillReleaseObjectController(this);
                // The array scans only when forced or when the task manager's stamp differs from
                // the one it remembers, so the remembered stamp is reset here.
                array->ResetServerLastVTaskManagerStamp();
            }
        }
    }
    if (GetObjectNeedsToBeDeleted())
        return false;
    return VObjectController::UpdateIfNeeded(inTime, ioChanged, inVersion);
}

// Reads the thread's times once per inTime, so the processor time and activity columns of one pass
// work from the same reading. If the times are unknown both results are 0 and the return value is
// false.
bool VObjectController_Process::GetTaskCPUTimes(uint32_t inTime, double& outUserSeconds, double& outSystemSeconds)
{
    // The separate flag is needed because the first inTime could happen to equal the initial
    // fCPUTimesAt.
    if (!fCPUTimesRead || fCPUTimesAt != inTime) {
        fCPUTimesRead = true;
        fCPUTimesAt = inTime;
        fCPUTimesKnown = fTask != nullptr && fTask->GetCPUTimes(fUserSeconds, fSystemSeconds);
    }
    outUserSeconds = fCPUTimesKnown ? fUserSeconds : 0;
    outSystemSeconds = fCPUTimesKnown ? fSystemSeconds : 0;
    return fCPUTimesKnown;
}

// Turns a column type into a position in the row: 27 gives index 5. A type outside the range, or a
// row without columns, gives null, so callers test the result.
VValueController_ProcessProxy* VObjectController_Process::Column(int32_t inType) const
{
    const std::vector<VValueController*>& columns = GetValues();
    const size_t index = size_t(inType - 22);
    // For a type below 22 the index has already wrapped to a huge number, and the first test
    // rejects it.
    if (inType < 22 || index >= columns.size())
        return nullptr;
    return dynamic_cast<VValueController_ProcessProxy*>(columns[index]);
}

bool VObjectController_Process::IsSpareProcess() const
{
    const VValueController_ProcessProxy* type = Column(22);
    // Answers from the last sampled type, whereas UpdateVOCUser asks the task itself.
    return type != nullptr && type->GetLong() == 9;
}

bool VObjectController_Process::IsSQLProcess() const
{
    const VValueController_ProcessProxy* type = Column(22);
    return type != nullptr && VValueController_ProcessProxy::IsSQLProcessType(type->GetLong());
}

// Links the state, processor time and activity columns of both rows to the main row's processor
// time column. That column is linked to itself, which is how _MergedHolder recognizes it. Passing
// the same row twice gives the same links.
void VObjectController_Process::UpdateProxySiblings(VObjectController_Process* inMain,
                                                    VObjectController_Process* inSibling)
{
    if (inMain == nullptr || inSibling == nullptr)
        return;
    VValueController_ProcessProxy* cpu = inMain->Column(26);
    if (cpu == nullptr)
        return;
    cpu->SetMainBrother(cpu);
    for (int32_t type : {27, 23})
        if (VValueController_ProcessProxy* column = inMain->Column(type))
            column->SetMainBrother(cpu);
    for (int32_t type : {26, 27, 23})
        if (VValueController_ProcessProxy* column = inSibling->Column(type))
            column->SetMainBrother(cpu);
}

void VObjectController_Process::RemoveProxySiblings()
{
    for (int32_t type : {26, 27, 23})
        if (VValueController_ProcessProxy* column = Column(type))
            column->ReleaseRefToMainBrother();
}

// The column links follow the row's link, so both are changed here together. The main brother is
// read again after the base call, and the columns follow what was really set.
void VObjectController_Process::SetMainBrother(VObjectController* inMain, bool inLeaveGroupsAlone)
{
    if (inMain == GetMainBrother())
        return;
    VObjectController::SetMainBrother(inMain, inLeaveGroupsAlone);
    if (auto* main = dynamic_cast<VObjectController_Process*>(GetMainBrother()))
        UpdateProxySiblings(main, this);
    else
        RemoveProxySiblings();
}

void VObjectController_Process::CheckAndUpdateMainBrotherWithID()
{
    VObjectController::CheckAndUpdateMainBrotherWithID();
    auto* main = dynamic_cast<VObjectController_Process*>(GetMainBrother());
    // A row that is its own main brother takes neither branch and keeps its column links, since
    // its processor time column is the group's holder.
    if (main != nullptr && main != this)
        UpdateProxySiblings(main, this);
    else if (main == nullptr)
        RemoveProxySiblings();
}

// Puts the row into its group once its type is known. It does nothing for a row that is already
// linked or settled, and a type of 0 returns without settling, so a later call can try again.
void VObjectController_Process::UpdateSiblings()
{
    auto* array = dynamic_cast<VObjectsArrayController_Processes*>(GetParentArrayController());
    const VValueController_ProcessProxy* type = Column(22);
    if (array == nullptr || type == nullptr || GetMainBrother() != nullptr || GetSiblingsSettled())
        return;
    if (clientserver_GetApplicationServer() == nullptr || type->GetLong() == 0)
        return;
    bool linked = false;
    if (type->GetLong() == 2) {
        // The first SQL process seen becomes the main row of all of them.
        if (array->GetMainSQLVOC() == nullptr)
            array->SetMainSQLVOC(this, false);
        VObjectController_Process* main = array->GetMainSQLVOC();
        SetMainBrother(main, false);
        UpdateProxySiblings(main, this);
        linked = true;
    }
    // A row that joined no group stays unsettled, so a later change of type can still link it.
    SetSiblingsSettled(linked);
    ForceNextUpdate(true);
}

// Takes the row and its columns out of their group. With inStopSampling the columns also stop
// being sampled, as for a row that is going; otherwise they are updated again, now with values of
// their own.
void VObjectController_Process::ReleaseRefToMainBrother(bool inStopSampling)
{
    VObjectsArrayController* array = GetParentArrayController();
    // The array's group has to be changed while the main brother is still known. A main row
    // removes the group under itself, a sibling just its own entry.
    if (VObjectController* main = GetMainBrother()) {
        if (array != nullptr) {
            if (main == this)
                array->RemoveSibling(this);
            else
                array->RemoveFromSibling(main, this);
        }
    }
    // Noted before the link is cleared below, so that a change is flagged only if there was a link
    // or an ID to lose.
    const bool linked = GetMainBrother() != nullptr || GetMainBrotherID() != 0;
    for (VValueController* column : GetValues()) {
        column->ReleaseRefToMainBrother();
        if (inStopSampling) {
            column->CancelForceNextUpdate();
            column->SetMinimumIntervalUpdate(-1);
        } else {
            column->ForceNextUpdate(false);
        }
    }
    // The base version is called directly, with the groups left alone, because the array's groups
    // and the column links were dealt with above.
    VObjectController::SetMainBrother(nullptr, true);
    SetMainBrotherChanged(linked);
}

void VObjectController_Process::HandleIsBecomingSpare()
{
    ReleaseRefToMainBrother(false);
    SetReadValuesInMainBrother(false);
    // Settled here means that UpdateSiblings will not put the spare row back into a group;
    // HandleSpareIsReused lifts it.
    SetSiblingsSettled(true);
    RemoveProxySiblings();
    // A spare process serves nobody: what it charged goes back.
    UpdateVOCUser(true);
    // This comes after ReleaseRefToMainBrother, which forces an update of the columns; SetIsSpare
    // cancels that and ends their sampling.
    for (int32_t type = 23; type <= 29; ++type)
        if (VValueController_ProcessProxy* column = Column(type))
            column->SetIsSpare(true);
}

void VObjectController_Process::HandleSpareIsReused()
{
    for (int32_t type = 23; type <= 29; ++type)
        if (VValueController_ProcessProxy* column = Column(type))
            column->SetIsSpare(false);
    SetSiblingsSettled(false);
}

// Finds the user row that the task now works for and moves the charge when it differs. With
// inClear, for a spare task, or without a server or users array, the result is null, which
// detaches the row from its user.
void VObjectController_Process::UpdateVOCUser(bool inClear)
{
    VRefPtr<VObjectController_User> found;
    auto* array = dynamic_cast<VObjectsArrayController_Processes*>(GetParentArrayController());
    V8ZServer* server = clientserver_GetApplicationServer();
    VObjectsArrayController_Users* users = array != nullptr ? array->GetUsersArray() : nullptr;
    const bool spare = fTask != nullptr && VValueController_ProcessProxy::ProcessTypeOf(fTask) == 9;
    if (!inClear && !spare && fTask != nullptr && server != nullptr && users != nullptr) {
        VRefPtr<V8ZServerUser> user(server->RetainServerUserByTask(fTask->GetID()), false);
        found = AdoptRef(users->RetainVOCUserForV8ZServerUser(user.Get()));
    }
    // The same user keeps the charge made so far; taking it back here would lose seconds that are
    // not charged a second time.
    if (found.Get() == fUserRow)
        return;
    // The old user gets the charge back before its row is released, and the new one starts with
    // nothing charged. If 12 seconds were charged to the old user, its total falls by 12.
    CleanupVOCUserStats();
    if (fUserRow != nullptr)
        fUserRow->Release();
    // A reference of its own is needed, as found drops the one it holds on return.
    fUserRow = RetainRefCountable(found.Get());
}

// Subtracts exactly what this row added, as kept in the two charge fields. Zeroing them afterwards
// makes a second call harmless to the totals.
void VObjectController_Process::CleanupVOCUserStats()
{
    if (fUserRow != nullptr) {
        fUserRow->AddToCPUTime(-fChargedCPUTime);
        fUserRow->AddToCPUActivity(-fChargedActivity);
    }
    fChargedCPUTime = 0;
    fChargedActivity = 0;
}

// inSeconds is a difference and may be negative. The user's total and fChargedCPUTime must move
// together, or CleanupVOCUserStats would give back the wrong amount.
void VObjectController_Process::AddToVOCUserTotalCPUTime(int32_t inSeconds)
{
    if (fUserRow == nullptr)
        return;
    fUserRow->AddToCPUTime(inSeconds);
    fChargedCPUTime += inSeconds;
}

void VObjectController_Process::AddToVOCUserTotalCPUActivity(double inPercent)
{
    if (fUserRow == nullptr)
        return;
    fUserRow->AddToCPUActivity(inPercent);
    fChargedActivity += inPercent;
}

// ================================================================ array

bool VObjectsArrayController_Processes::UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged,
                                                       int64_t inVersion)
{
    // The count is refreshed even while the rows are not sampled.
    fProcessCount = int32_t(VTaskMgr::GetTaskCount(true)) - 1;
    if (!ProcessesAreSampled())
        return false;
    bool added = false;
    // The stamp is read before the task list. If it moves during the scan, the older value is
    // remembered and the next pass scans again.
    const uint32_t stamp = VTaskMgr::GetStamp();
    if (fScanForced || stamp != fTaskManagerStamp) {
        StLocker lock(GetLock());
        std::vector<VRefPtr<VTask>> tasks;
        VTaskMgr::GetTasks(tasks);
        std::set<int32_t> seen;
        for (const VRefPtr<VTask>& task : tasks) {
            // A task skipped here is not entered in seen either, so it still gets a row if a later
            // scan finds it running.
            if (task->IsMain() || task->GetState() > TS_RUNNING)
                continue;
            if (fKnownTaskIDs.count(task->GetID()) == 0) {
                auto* row = new VObjectController_Process(task.Get());
                AddObject(row, inVersion);
                row->Release();
                added = true;
            }
            seen.insert(task->GetID());
        }
        // The tasks of this scan replace the known ones, so IDs of tasks that are gone drop out
        // and a task that later bears such an ID gets a row.
        fKnownTaskIDs.swap(seen);
        fTaskManagerStamp = stamp;
        fScanForced = false;
    }
    // Kept in a variable so that the rows are updated even when added is already true; inside the
    // expression below, the call would be skipped.
    const bool changed = VObjectsArrayController::UpdateIfNeeded(inTime, ioChanged, inVersion);
    return added || changed;
}

void VObjectsArrayController_Processes::WillReleaseObjectController(VObjectController* inRow)
{
    auto* row = dynamic_cast<VObjectController_Process*>(inRow);
    if (row == nullptr)
        return;
    // A row that leaves the list takes its share out of its user's totals
    // at once, whoever still holds it, and leaves its group; the group of
    // a main SQL row that goes is dissolved.
    row->UpdateVOCUser(true);
    // The siblings are released before fMainSQLRow is cleared. With it null, the next SQL process
    // that UpdateSiblings links becomes the main row.
    if (row == fMainSQLRow) {
        StLocker lock(GetLock());
        for (VObjectController* sibling : GetSiblings(row))
            if (sibling != row)
                sibling->SetMainBrother(nullptr, false);
        fMainSQLRow = nullptr;
    }
    row->ReleaseRefToMainBrother(true);
    if (row->GetTask() == nullptr)
        return;
    StLocker lock(GetLock());
    // A row that goes after a new row of the same task was made (a task
    // that took another request) leaves the task known.
    if (GetVOCForVTask(row->GetTask()) == nullptr)
        fKnownTaskIDs.erase(row->GetTask()->GetID());
}

// Without inRelink this just records the row. With it, the old group is dissolved first and the
// SQL rows in the list, those of types 2 and 10, are then linked to the new main row; a null inRow
// leaves them ungrouped.
void VObjectsArrayController_Processes::SetMainSQLVOC(VObjectController_Process* inRow, bool inRelink)
{
    if (inRow == fMainSQLRow)
        return;
    if (inRelink) {
        StLocker lock(GetLock());
        if (fMainSQLRow != nullptr)
            for (VObjectController* sibling : GetSiblings(fMainSQLRow))
                if (auto* process = dynamic_cast<VObjectController_Process*>(sibling)) {
                    process->SetMainBrother(nullptr, false);
                    process->RemoveProxySiblings();
                }
        if (inRow != nullptr)
            for (VObjectController* row : GetObjects())
                if (auto* process = dynamic_cast<VObjectController_Process*>(row); process && process->IsSQLProcess()) {
                    process->SetMainBrother(inRow, false);
                    if (process != inRow)
                        VObjectController_Process::UpdateProxySiblings(inRow, process);
                }
    }
    // Set last, because the relinking above still needs the old main row to find its siblings.
    fMainSQLRow = inRow;
}

void VObjectsArrayController_Processes::_DoMergeSiblings(bool inMerge)
{
    StLocker lock(GetLock());
    // Links kept as IDs are resolved first, for rows and then for columns, since the test for a
    // group below relies on them.
    UpdateVOCSiblingsWithIDs(false);
    UpdateVVCSiblingsWithIDs(false);
    // Rows that belong to no group are passed over, so the merge setting does not touch how they
    // read their values.
    for (VObjectController* row : GetObjects())
        if (HasSiblingGroup(row) || (row->GetMainBrother() != nullptr && HasSiblingGroup(row->GetMainBrother())))
            row->SetReadValuesInMainBrother(inMerge);
    SetMergeSiblings(inMerge);
}

VObjectController* VObjectsArrayController_Processes::GetVOCForVTask(VTask* inTask) const
{
    for (VObjectController* row : GetObjects()) {
        auto* process = dynamic_cast<VObjectController_Process*>(row);
        // A row already marked for deletion counts as no row, which lets
        // WillReleaseObjectController forget the task's ID so that the next scan can make a new
        // row.
        if (process != nullptr && process->GetTask() == inTask)
            return process->GetObjectNeedsToBeDeleted() ? nullptr : process;
    }
    return nullptr;
}

}   // namespace ovak

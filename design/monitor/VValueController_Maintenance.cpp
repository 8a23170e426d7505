// The maintenance facts of the watched database and their value parts in
// the stream.
#include "design/monitor/detail/VValueController_Maintenance.h"

#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Database.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VDataTools.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VStream.h"

namespace ovak {

namespace {

// An interval with this value means that the value is not read periodically: it is read again only
// when something forces it, such as ForceMaintenanceUpdate.
constexpr int32_t kMaintenanceNone = -1;

V8ZDatabase_application* MaintainedDatabase()
{
    // A missing monitor and a monitor without a database both give null, so callers need a single
    // test.
    return V8ZMonitor::Exists(false) ? V8ZMonitor::Get()->Get8ZDatabaseApplication() : nullptr;
}

// Makes the values of these types read again at the next cycle (only while
// the monitor and its model exist).
void ForceMaintenanceUpdate(const std::vector<int32_t>& inTypes)
{
    if (!V8ZMonitor::Exists(false))
        return;
    if (V8ZServerDataController* model = V8ZMonitor::Get()->GetDataController())
        model->ForceValuesUpdate(inTypes);
}

// The settings in use of the host database's backups when they hold a
// schedule, else null.
VBackupPref* ScheduledBackupPref()
{
    VBackupDatabaseState* state = xBackupGetHostState();
    VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
    // A non-null result also implies that the host state exists, since the settings were taken
    // from it. The code for type 94 relies on this when it reads the backup history.
    if (pref == nullptr || pref->GetValues().fFrequency == kBackupFrequency_Never)
        return nullptr;
    return pref;
}

IRequestLogControl* RequestLogOf(V8ZDatabase_application* inDatabase)
{
    // Accepts null, so the result of MaintainedDatabase can be passed straight in, and one null
    // test on the logger covers both cases.
    return inDatabase != nullptr ? inDatabase->GetRequestLogger() : nullptr;
}

// Both arguments must have exactly the same type for T to be deduced, which is why callers cast
// codes to int32_t first. The result becomes the "changed" answer of the update methods.
template <typename T>
bool StoreIfChanged(T& ioStored, const T& inValue)
{
    if (ioStored == inValue)
        return false;
    ioStored = inValue;
    return true;
}

}   // namespace

VValueController_MaintenanceInfoProxy::VValueController_MaintenanceInfoProxy(EValueControllerType inType)
    : fType(inType)
{
    // The interval depends on fType, which the initialiser list has already set when this body
    // runs.
    _ResetUpdateIntervals();
}

VValueController_MaintenanceInfoProxy::VValueController_MaintenanceInfoProxy(const VString& inName,
                                                                             EValueControllerType inType)
    : VValueController(inName), fType(inType)
{
    _ResetUpdateIntervals();
}

void VValueController_MaintenanceInfoProxy::_Init()
{
    // Besides this flag only the intervals are reset; the stored times, statuses and sizes stay.
    // Types 86, 87 and 98, which stop their own polling once read, are polled again after this.
    fRequestLogOn = false;
    _ResetUpdateIntervals();
}

void VValueController_MaintenanceInfoProxy::_ResetUpdateIntervals()
{
    // These are starting intervals. The verification types, and type 98 once its status is known,
    // switch themselves to kMaintenanceNone after reading. Types 91 and 93 keep polling, because
    // their changes are what make 92, 94 and 95 read again.
    switch (fType) {
        case 88:
        case 89:
        case 92:
        case 94:
        case 95:
            SetMinimumIntervalUpdate(kMaintenanceNone);
            break;
        case 91:
        case 93:
            SetMinimumIntervalUpdate(10000);
            break;
        case 98:
            SetMinimumIntervalUpdate(3000);
            break;
        default:   // 86, 87, 90, 96, 97
            SetMinimumIntervalUpdate(1000);
            break;
    }
}

int32_t VValueController_MaintenanceInfoProxy::GetValueType() const
{
    switch (fType) {
        case 86:
        case 88:
        case 91:
        case 93:
            return kValueType_DateAndTime;
        case 94:
        case 95:
            // The two backup sizes are 64-bit byte counts passed as reals, since a Long would
            // overflow beyond 2147483647.
            return kValueType_Real;
        case 87:
        case 89:
        case 90:
        case 92:
        case 96:
        case 97:
        case 98:
            return kValueType_Long;
        default:
            return kValueType_None;
    }
}

void VValueController_MaintenanceInfoProxy::GetTime(VTime& outTime) const
{
    // For a type that holds no time, the caller's variable is left untouched, so the caller should
    // check GetValueType first.
    switch (fType) {
        case 86:
            outTime = fLastVerification;
            break;
        case 88:
            outTime = fLastCompaction;
            break;
        case 91:
            outTime = fLastBackup;
            break;
        case 93:
            outTime = fNextBackup;
            break;
        default:
            break;
    }
}

int32_t VValueController_MaintenanceInfoProxy::GetLong() const
{
    switch (fType) {
        case 87:
            return fLastVerificationStatus;
        case 89:
            return fLastCompactionStatus;
        case 92:
            return fLastBackupStatus;
        case 90:
            return int32_t(fUptime.ConvertToSeconds());
        case 96:
            return fRequestLogOn ? 1 : 0;
        case 97:
            // The division comes before the narrowing cast: as 32-bit milliseconds the uptime
            // would overflow after about 24 days. Fractions are dropped, so 59999 milliseconds
            // give 59 seconds.
            return int32_t(fRequestLogUptime.ConvertToMilliseconds() / 1000);
        case 98:
            return fRequestLogStatus;
        default:
            return 0;
    }
}

double VValueController_MaintenanceInfoProxy::GetReal() const
{
    switch (fType) {
        case 94:
            return fBackupNeededSpace;
        case 95:
            return fBackupAvailableSpace;
        default:
            return 0;
    }
}

bool VValueController_MaintenanceInfoProxy::_UpdateValue(uint32_t)
{
    // Types that share a source share an update method, but each controller stores only the member
    // for its own fType. Two columns, such as the time and the status of a verification, are
    // therefore two objects that each read the source.
    switch (fType) {
        case 86:
        case 87:
            return _UpdateVerification();
        case 88:
        case 89:
            return _UpdateCompaction();
        case 90:
            // Without a database the last uptime is kept and no change is reported.
            if (MaintainedDatabase() == nullptr)
                return false;
            monitor_ReadDatabaseUptime(*this, fUptime);
            return true;
        case 91:
        case 92:
        case 93:
        case 94:
        case 95:
            return _UpdateBackup();
        case 96:
        case 97:
        case 98:
            return _UpdateRequestLog();
        default:
            return false;
    }
}

bool VValueController_MaintenanceInfoProxy::_UpdateVerification()
{
    int32_t status = 0;
    VTime time;
    VerifyDataTools::GetCurrentDBLastOperationInfos(status, time, false);
    // A forced update reports a change even for the same outcome; then the
    // value waits for the next forced update.
    const bool forced = _ConsumeForceChange();
    const bool changed =
        fType == 86 ? StoreIfChanged(fLastVerification, time) : StoreIfChanged(fLastVerificationStatus, status);
    // Types 86 and 87 start with an interval of 1000, so the first read comes soon; this line then
    // ends the polling.
    SetMinimumIntervalUpdate(kMaintenanceNone);
    return changed || forced;
}

bool VValueController_MaintenanceInfoProxy::_UpdateCompaction()
{
    int32_t status = 0;
    VTime time;
    CompactDataTools::GetCurrentDBLastOperationInfos(status, time, true);
    // These types never poll, so unlike the verification there is no interval to switch off here.
    // Only a different time or status counts as a change.
    return fType == 88 ? StoreIfChanged(fLastCompaction, time) : StoreIfChanged(fLastCompactionStatus, status);
}

bool VValueController_MaintenanceInfoProxy::_UpdateBackup()
{
    // The last backup error does not depend on the watched database, so it is handled before the
    // test for one. Type 92 is read again when type 91 sees a new backup time.
    if (fType == 92) {
        const bool changed = StoreIfChanged(fLastBackupStatus, int32_t(xBackupGetLastError()));
        (void)_ConsumeForceChange();
        SetMinimumIntervalUpdate(kMaintenanceNone);
        return changed;
    }
    if (MaintainedDatabase() == nullptr)
        return false;
    switch (fType) {
        case 91: {
            VBackupDatabaseState* state = xBackupGetHostState();
            // Without a host state the time is a default VTime. If a time was stored before,
            // losing the state counts as a change.
            const VTime last = state != nullptr ? state->fHistory->GetLastBackupTime() : VTime();
            if (!StoreIfChanged(fLastBackup, last))
                return false;
            // A new backup time means that a backup has been recorded, so its status may differ
            // too. Type 92 does not poll and would keep the old status without this.
            ForceMaintenanceUpdate({92});
            return true;
        }
        case 93: {
            // Stays at the default time when there is no schedule or no scheduler. Removing the
            // schedule is therefore also a change, and makes the two sizes below read again.
            VTime next;
            VBackupPref* pref = ScheduledBackupPref();
            if (VBackupScheduler* scheduler = xBackupGetScheduler(); pref != nullptr && scheduler != nullptr)
                next = scheduler->ComputeNextScheduledBackup(pref->GetValues());
            if (!StoreIfChanged(fNextBackup, next))
                return false;
            // The needed and the available space both depend on the backup settings, and neither
            // polls.
            ForceMaintenanceUpdate({94, 95});
            return true;
        }
        case 94: {
            double needed = 0;
            if (VBackupPref* pref = ScheduledBackupPref()) {
                // Not tested for null, because ScheduledBackupPref returns settings only after it
                // has found this host state. The size of the last backup is the input for
                // estimating the next one.
                VBackupDatabaseState* state = xBackupGetHostState();
                needed = double(pref->EvaluateNextBackupSize(state->fHistory->GetLastBackupSize()));
            }
            const bool changed = StoreIfChanged(fBackupNeededSpace, needed);
            (void)_ConsumeForceChange();
            // From here the size waits to be forced, either by type 93 when the next backup time
            // changes or by the disk gauge when the database size changes.
            SetMinimumIntervalUpdate(kMaintenanceNone);
            return changed;
        }
        case 95: {
            double available = 0;
            if (VBackupPref* pref = ScheduledBackupPref()) {
                VFilePath destination;
                pref->ComputeBackupFullyQualifiedPath(pref->GetValues().fDestinationFolder, destination);
                int64_t free = 0;
                // The folder must exist before its volume is asked. A destination that is missing,
                // or whose volume cannot be queried, shows 0 available, the same figure as when no
                // backup is scheduled.
                if (VFolder(destination).Exists() && vGetVolumeSpace(destination, &free, nullptr, true) == VE_OK)
                    available = double(free);
            }
            const bool changed = StoreIfChanged(fBackupAvailableSpace, available);
            (void)_ConsumeForceChange();
            SetMinimumIntervalUpdate(kMaintenanceNone);
            return changed;
        }
        default:
            return false;
    }
}

bool VValueController_MaintenanceInfoProxy::_UpdateRequestLog()
{
    IRequestLogControl* log = RequestLogOf(MaintainedDatabase());
    switch (fType) {
        case 96: {
            // A missing database or logger counts as logging switched off, so losing either one is
            // reported like a stop.
            const bool on = log != nullptr && log->IsLogging();
            bool changed = false;
            if (StoreIfChanged(fRequestLogOn, on)) {
                // Starting or stopping the log can change whether log files exist, and type 98 may
                // already have stopped polling.
                ForceMaintenanceUpdate({98});
                changed = true;
            }
            // The uptime and the status push their changes here, so that
            // the request log's dirty variable follows them.
            if (_ConsumeForceChange())
                changed = true;
            return changed;
        }
        case 97: {
            // Stays at zero unless the log is running with a known start. With a start stamp of
            // 940000 and a present stamp of 1000000, the uptime is 60000 milliseconds and GetLong
            // gives 60. Stopping the log brings it back to zero, which counts as a change.
            VDuration uptime;
            if (log != nullptr && log->IsLogging() && log->GetStartStamp() > 0)
                uptime.FromNbMilliseconds(VTime::Now().GetStamp() - log->GetStartStamp());
            if (!StoreIfChanged(fRequestLogUptime, uptime))
                return false;
            if (VValueController* dirty = GetAssociatedDirtyDial8ZVarController())
                dirty->ForceNextUpdate(true);
            return true;
        }
        case 98: {
            // Starting from the stored status means that a missing logger changes nothing: a
            // status of -1 stays -1 and the polling goes on.
            int32_t status = fRequestLogStatus;
            if (log != nullptr)
                status = log->HasLogsFiles(1) ? 1 : 0;
            const bool changed = StoreIfChanged(fRequestLogStatus, status);
            if (changed)
                if (VValueController* dirty = GetAssociatedDirtyDial8ZVarController())
                    dirty->ForceNextUpdate(true);
            // -1 stands for a status not yet known. As soon as it is 0 or 1 the polling at 3000
            // ends, and type 96 forces a new read when logging is switched.
            if (fRequestLogStatus != -1)
                SetMinimumIntervalUpdate(kMaintenanceNone);
            return changed;
        }
        default:
            return false;
    }
}

VError VValueController_MaintenanceInfoProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 86:
        case 88:
        case 91:
        case 93: {
            VTime time;
            // GetTime picks the member that belongs to fType, so the four time types share one
            // case here, while the reader needs one case for each member.
            GetTime(time);
            return ioStream->PutValue(time);
        }
        case 87:
        case 89:
        case 92:
        case 98:
            return ioStream->PutLong(GetLong());
        case 90:
            // The durations travel whole, not as the seconds that GetLong gives, so the reader
            // keeps their full precision.
            return ioStream->PutValue(fUptime);
        case 97:
            return ioStream->PutValue(fRequestLogUptime);
        case 94:
        case 95:
            return ioStream->PutReal(GetReal());
        case 96:
            return ioStream->PutByte(fRequestLogOn ? 1 : 0);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_MaintenanceInfoProxy::ReadValueFromStream(VStream* ioStream)
{
    // Each case must read exactly what WriteValueToStream wrote for that type. The type is not in
    // the stream, so both ends must agree on it beforehand.
    switch (fType) {
        case 86:
            return fLastVerification.ReadFromStream(ioStream);
        case 88:
            return fLastCompaction.ReadFromStream(ioStream);
        case 91:
            return fLastBackup.ReadFromStream(ioStream);
        case 93:
            return fNextBackup.ReadFromStream(ioStream);
        case 87:
            fLastVerificationStatus = ioStream->GetLong();
            break;
        case 89:
            fLastCompactionStatus = ioStream->GetLong();
            break;
        case 92:
            fLastBackupStatus = ioStream->GetLong();
            break;
        case 98:
            fRequestLogStatus = ioStream->GetLong();
            break;
        case 90:
            return fUptime.ReadFromStream(ioStream);
        case 97:
            return fRequestLogUptime.ReadFromStream(ioStream);
        case 94:
            fBackupNeededSpace = ioStream->GetReal();
            break;
        case 95:
            fBackupAvailableSpace = ioStream->GetReal();
            break;
        case 96:
            fRequestLogOn = ioStream->GetByte() == 1;
            break;
        default:
            break;
    }
    // Reached by the cases that read plain numbers or a byte; their getters return the value
    // itself, so a failed read shows only in the stream's last error.
    return ioStream->GetLastError();
}

}   // namespace ovak

// The facts of the watched database (files, opening time and uptime,
// addresses, port, TLS, publication, version, compiled mode, cache) and of
// its SQL server (state, start time, uptime, connections, launch at
// start-up, addresses, port, TLS), and their value parts in the stream.
#include "design/monitor/detail/VValueController_Database.h"

#include <algorithm>
#include <cstdio>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/server/V8ZServer.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/ipc/VTask.h"
#include "platform/security/VSecurityLibrary.h"
#include "sql/VSQLBlocks.h"
#include "sql/remote/VSQLService.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// Gathers facts about the watched database and its SQL server into typed values, answers for them
// through getters and passes them through a stream. Each value has one type, given at
// construction, and most methods switch on it, so a new type needs a case in several of them.
// _UpdateValue fills the fields from the live objects; ReadValueFromStream fills the same fields
// from what WriteValueToStream sent, so the getters work alike after either. The SQL values also
// hold a running flag that the service's signals switch under the data model's lock. Uptime values
// change their own polling interval as they go.
constexpr int32_t kDatabaseNone = -1;

// Flags travel as one byte, 1 or 0.
void PutInfoFlag(VStream* ioStream, bool inFlag) { ioStream->PutByte(inFlag ? 1 : 0); }

// Looked up on the first call and kept for the life of the process, so later changes to the
// localized strings do not reach it.
const VString& DatabaseByteUnit()
{
    static const VString sUnit = [] {
        VString unit;
        Localize8ZString("Byte_Unity_Abbreviation", unit);
        return unit;
    }();
    return sUnit;
}

// Null when no monitor exists as well as when the monitor has no database, so callers must test
// the result.
V8ZDatabase_application* WatchedDatabase()
{
    return V8ZMonitor::Exists(false) ? V8ZMonitor::Get()->Get8ZDatabaseApplication() : nullptr;
}

// The opening time of the watched database, null when none is watched or
// it is not open yet.
VTime WatchedOpeningTime()
{
    VTime time;
    // Stays null when no database is watched; callers take a stamp of 0 or less as not open.
    time.SetNullDate();
    if (V8ZDatabase_application* database = WatchedDatabase())
        database->GetOpeningTime(time, nullptr);
    return time;
}

// The caller must rule out a null time first, or the result is the whole span since stamp zero
// rather than an uptime.
int64_t MillisecondsSince(const VTime& inTime) { return VTime::Now().GetStamp() - inTime.GetStamp(); }

}   // namespace

// Writes the count, then the texts, which is the order monitor_GetAddressList reads. An empty list
// is just a count of 0.
VError monitor_PutAddressList(VStream* ioStream, const std::vector<VString>& inList)
{
    ioStream->PutLong(int32_t(inList.size()));
    for (const VString& address : inList)
        ioStream->PutValue(address);
    return ioStream->GetLastError();
}

VError monitor_GetAddressList(VStream* ioStream, std::vector<VString>& outList)
{
    outList.clear();
    // The count comes from the stream, so it is checked before the loop relies on it. With 40
    // bytes left at most 10 texts can follow, and a count of 11 is refused.
    const int32_t count = ioStream->GetLong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Each text takes at least its 4-byte length.
    if (count < 0 || count > ioStream->GetRemaining() / 4)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    for (int32_t i = 0; i < count; ++i) {
        VString address;
        // On failure the addresses read so far stay in outList, so the caller must go by the
        // returned error and not by the list.
        if (address.ReadFromStream(ioStream) != VE_OK)
            return ioStream->GetLastError();
        outList.push_back(address);
    }
    return VE_OK;
}

// Drops a value to one look a minute once the uptime has passed a second. At an interval of 1000,
// an uptime of 500 changes nothing and one of 2000 sets 60000; later calls then find 60000 and
// leave it. An interval below 1, such as -1, is not touched.
void monitor_SlowDownUptime(VValueController& ioValue, int64_t inUptimeMs)
{
    const int32_t interval = ioValue.GetMinimumIntervalUpdate();
    if (interval >= 1 && interval < 60000 && inUptimeMs > 1000)
        ioValue.SetMinimumIntervalUpdate(60000);
}

void monitor_ReadDatabaseUptime(VValueController& ioValue, VDuration& outUptime)
{
    const VTime opened = WatchedOpeningTime();
    if (opened.GetStamp() <= 0) {
        // Not open yet: look again each second until it is.
        outUptime.Clear();
        // Undoes the slowing to 60000 after the database has closed. An interval of -1 is not
        // above 1000 and stays as it is.
        if (ioValue.GetMinimumIntervalUpdate() > 1000)
            ioValue.SetMinimumIntervalUpdate(1000);
        return;
    }
    const int64_t uptime = MillisecondsSince(opened);
    outUptime.FromNbMilliseconds(uptime);
    monitor_SlowDownUptime(ioValue, uptime);
}

// ================================================================ database

VValueController_DatabaseInfoProxy::VValueController_DatabaseInfoProxy(EValueControllerType inType) : fType(inType)
{
    _Init();
}

void VValueController_DatabaseInfoProxy::_Init()
{
    int32_t interval = kDatabaseNone;
    switch (fType) {
        case 41:
        case 42:
        case 43:
            // Shown until a name is known. For type 43 it also differs from any real journal name,
            // so the first one found counts as a change.
            fFileName = VString("-");
            interval = fType == 43 ? 1000 : kDatabaseNone;
            break;
        case 45:
        case 50:
            interval = 1000;
            break;
        case 47:
            fPort = 0;
            break;
        case 48:
        case 54:
            fFlag = false;
            break;
        case 49:
            fFlag = true;
            break;
        case 55:
            ClearHistory();
            SetHistoryAutoUpdateInfos(true);
            fCacheUsed = fCacheTotal = 0;
            interval = 1000;
            break;
        default:
            break;
    }
    // Type 50 shares its interval case with type 45, so its flag is set apart here. It starts as
    // published and keeps that until a server object can be asked.
    if (fType == 50)
        fFlag = true;
    SetMinimumIntervalUpdate(interval);
}

// Must agree with the getters: flags and the uptime in seconds are given as Long through GetLong,
// names and address lists as String through GetFormattedString.
int32_t VValueController_DatabaseInfoProxy::GetValueType() const
{
    switch (fType) {
        case 41:
        case 42:
        case 43:
        case 46:
        case 53:
            return kValueType_String;
        case 44:
            return kValueType_DateAndTime;
        case 55:
            return kValueType_RealList;
        case 45:
        case 47:
        case 48:
        case 49:
        case 50:
        case 54:
            return kValueType_Long;
        default:
            return kValueType_None;
    }
}

int32_t VValueController_DatabaseInfoProxy::GetLong() const
{
    switch (fType) {
        case 45:
            return int32_t(fUptime.ConvertToSeconds());
        case 47:
            return fPort;
        case 48:
        case 49:
        case 50:
        case 54:
            return fFlag ? 1 : 0;
        default:
            return 0;
    }
}

void VValueController_DatabaseInfoProxy::GetTime(VTime& outTime) const
{
    // For other types outTime is left untouched, unlike GetFormattedString, which clears its text
    // first.
    if (fType == 44)
        outTime = fOpeningTime;
}

void VValueController_DatabaseInfoProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    if (fType == 41 || fType == 42 || fType == 43)
        outText = fFileName;
    else if (fType == 46)
        GetIPAddressStringFromList(fAddresses, outText);
    else if (fType == 53)
        outText = fVersion;
}

void VValueController_DatabaseInfoProxy::GetRealList(std::vector<double>& outList) const
{
    if (fType != 55)
        return;
    // Used comes first, then total. Both are appended, so whatever the list already held stays in
    // front.
    outList.push_back(fCacheUsed);
    outList.push_back(fCacheTotal);
}

void VValueController_DatabaseInfoProxy::GetHistoryUnity(VString& outUnit) const
{
    if (fType == 55)
        outUnit = DatabaseByteUnit();
}

// The result tells whether there is something to report. Some types return true on each look,
// while the journal name and the cache compare with what they held before.
bool VValueController_DatabaseInfoProxy::_UpdateValue(uint32_t inTime)
{
    V8ZDatabase_application* database = WatchedDatabase();
    switch (fType) {
        case 41:
        case 42: {
            VFile* file =
                database == nullptr ? nullptr : (fType == 41 ? database->GetStructureFile() : database->GetDataFile());
            // Without a database or file the last name stays and no change is reported.
            if (file == nullptr)
                return false;
            VString name;
            file->GetName(name);
            fFileName = name;
            return true;
        }
        case 43: {
            // The journal the engine records the data operations in (a
            // backup may have started a new one since the last look).
            CDB8ZBase* base = database != nullptr ? database->GetDB8ZBase() : nullptr;
            if (base == nullptr || !base->HasJournal())
                return false;
            VString name;
            VFilePath(base->GetJournalPath()).GetFileName(name);
            // This type looks each second, so an unchanged name must return false or it would be
            // reported every time.
            if (name.IsEmpty() || name == fFileName)
                return false;
            fFileName = name;
            return true;
        }
        case 44:
            fOpeningTime = WatchedOpeningTime();
            return fOpeningTime.GetStamp() > 0;
        case 45:
            monitor_ReadDatabaseUptime(*this, fUptime);
            return true;
        case 46:
            FillIPAddressList(fAddresses);
            return true;
        case 47: {
            int32_t port = 0;
            // A result of 0 means the port was obtained; otherwise the port from before is kept.
            if (GetServerPortNumber(&port) == 0)
                fPort = port;
            return true;
        }
        case 48:
            fFlag = SecurityStub::GetSecurityForServerState();
            return true;
        case 49:
            fFlag = true;
            return true;
        case 50:
            // With no server object the flag keeps its last state.
            if (V8ZServer* server = clientserver_GetApplicationServer())
                fFlag = server->IsPublished();
            return true;
        case 53: {
            // No change-list number is kept for this build: it shows 0.
            char text[64];
            // The version is padded to eight hexadecimal digits: 0x1234 would show as "00001234
            // build 0 (64-bit)". snprintf cuts the text to the buffer, so it cannot overrun.
            std::snprintf(text, sizeof(text), "%08X build %d (64-bit)", unsigned(progvers), 0);
            fVersion = VString(text);
            return true;
        }
        case 54:
            if (database == nullptr)
                return false;
            fFlag = database->IsCompiledMode();
            return true;
        case 55: {
            // Used: the page cache the engine's connections hold; total: the
            // size asked for, or what they hold when none was asked.
            const double used = double(CDB8ZManager::GetCacheSize());
            // The larger of the two, so used never exceeds total. A setting of 0 with 300 held
            // gives 300; a setting of 400 gives 400.
            const double total = std::max(double(CDB8ZManager::GetCacheSetting()), used);
            if (IsHistoryActive())
                InsertNewValueInHistoryNow(inTime, used, false, true);
            // An active history has just received a point, so this counts as a change even when
            // both figures are the same as before.
            const bool changed = used != fCacheUsed || total != fCacheTotal || IsHistoryActive();
            fCacheUsed = used;
            fCacheTotal = total;
            return changed;
        }
        default:
            return false;
    }
}

// ReadValueFromStream must mirror this case by case. The type itself is not written here, so both
// ends must already agree on it.
VError VValueController_DatabaseInfoProxy::WriteValueToStream(VStream* ioStream) const
{
    switch (fType) {
        case 41:
        case 42:
        case 43:
            return ioStream->PutValue(fFileName);
        case 53:
            return ioStream->PutValue(fVersion);
        case 44:
            return ioStream->PutValue(fOpeningTime);
        case 45:
            return ioStream->PutValue(fUptime);
        case 46:
            return monitor_PutAddressList(ioStream, fAddresses);
        case 47:
            return ioStream->PutLong(fPort);
        case 48:
        case 49:
        case 50:
        case 54:
            PutInfoFlag(ioStream, fFlag);
            return ioStream->GetLastError();
        case 55:
            // Used before total; swapped on one side only, the two figures would change places
            // without any error.
            ioStream->PutReal(fCacheUsed);
            return ioStream->PutReal(fCacheTotal);
        default:
            return ioStream->GetLastError();
    }
}

VError VValueController_DatabaseInfoProxy::ReadValueFromStream(VStream* ioStream)
{
    switch (fType) {
        case 41:
        case 42:
        case 43:
            return fFileName.ReadFromStream(ioStream);
        case 53:
            return fVersion.ReadFromStream(ioStream);
        case 44:
            return fOpeningTime.ReadFromStream(ioStream);
        case 45:
            return fUptime.ReadFromStream(ioStream);
        case 46:
            return monitor_GetAddressList(ioStream, fAddresses);
        case 47:
            fPort = ioStream->GetLong();
            return ioStream->GetLastError();
        case 48:
        case 49:
        case 50:
        case 54:
            // Only the byte 1 reads as true, matching what PutInfoFlag writes.
            fFlag = ioStream->GetByte() == 1;
            return ioStream->GetLastError();
        case 55:
            fCacheUsed = ioStream->GetReal();
            fCacheTotal = ioStream->GetReal();
            return ioStream->GetLastError();
        default:
            return ioStream->GetLastError();
    }
}

// ================================================================ SQL server

VValueController_SQLInfoProxy::VValueController_SQLInfoProxy(EValueControllerType inType) : fType(inType) { _Init(); }

// Leaves the service's signals so that they no longer call a value that is gone. A value that
// never connected has nothing to undo.
VValueController_SQLInfoProxy::~VValueController_SQLInfoProxy()
{
    if (!fConnected)
        return;
    sqlremote::VSQLService& service = sqlremote::GetSQLService();
    service.GetSignal_DidStart().Disconnect(this);
    service.GetSignal_DidStop().Disconnect(this);
}

void VValueController_SQLInfoProxy::_Init()
{
    sqlremote::VSQLService& service = sqlremote::GetSQLService();
    // fConnected keeps a second _Init from connecting twice. Where there is no SQL server the
    // value stays unconnected, and its running state comes from the stream.
    if (sql_GetSQLServer() != nullptr && !fConnected) {
        // The service's starts and stops reach the value in the task that
        // made it.
        service.GetSignal_DidStart().Connect(this, VTask::GetCurrent(),
                                             &VValueController_SQLInfoProxy::SQLServerDidStart_Message);
        service.GetSignal_DidStop().Connect(this, VTask::GetCurrent(),
                                            &VValueController_SQLInfoProxy::SQLServerDidStop_Message);
        fConnected = true;
    }
    // The signals only tell of later changes, so the present state is read here. Reading after
    // connecting means a start or stop in between still arrives as a signal.
    fRunning = sql_GetSQLServer() != nullptr && service.IsRunning();
    _ResetUpdateIntervals();
}

void VValueController_SQLInfoProxy::_ResetUpdateIntervals()
{
    // The uptime and the connections poll while the server runs; the
    // other columns read again when it starts or stops.
    if (fType == 58 || fType == 59)
        SetMinimumIntervalUpdate(fRunning ? 1000 : kDatabaseNone);
    else
        SetMinimumIntervalUpdate(kDatabaseNone);
}

void VValueController_SQLInfoProxy::SQLServerDidStart_Message()
{
    // The flag is set before the intervals because _ResetUpdateIntervals reads it: types 58 and 59
    // then go to 1000.
    monitor_ServerSwitched(*this, [this] {
        fRunning = true;
        _ResetUpdateIntervals();
    });
}

void VValueController_SQLInfoProxy::SQLServerDidStop_Message()
{
    // With the flag down, types 58 and 59 go back to -1 and stop polling. This also undoes the
    // minute interval of a long uptime, so the next start begins at 1000 again.
    monitor_ServerSwitched(*this, [this] {
        fRunning = false;
        _ResetUpdateIntervals();
    });
}

// Runs the switch and forces the next update under the data model's lock, so another holder of
// that lock does not see one without the other. With no monitor or no model there is no lock to
// take, and the switch still runs.
void monitor_ServerSwitched(VValueController& ioValue, const std::function<void()>& inSwitch)
{
    V8ZServerDataController* model = V8ZMonitor::Exists(false) ? V8ZMonitor::Get()->GetDataController() : nullptr;
    VCriticalSection* lock = model != nullptr ? model->GetLock() : nullptr;
    if (lock != nullptr)
        (void)lock->Lock();
    inSwitch();
    ioValue.ForceNextUpdate(false);
    if (lock != nullptr)
        (void)lock->Unlock();
}

int32_t VValueController_SQLInfoProxy::GetValueType() const
{
    switch (fType) {
        case 57:
            return kValueType_DateAndTime;
        case 62:
            return kValueType_String;
        case 56:
        case 58:
        case 59:
        case 61:
        case 63:
        case 64:
            return kValueType_Long;
        default:
            return kValueType_None;
    }
}

int32_t VValueController_SQLInfoProxy::GetLong() const
{
    switch (fType) {
        case 56:
            return fRunning ? 1 : 0;
        case 58:
            // fUptime may still hold the last run's figure after a stop, so the running flag
            // decides and a stopped server gives 0.
            return fRunning ? int32_t(fUptime.ConvertToSeconds()) : 0;
        case 59:
            return fConnections;
        case 61:
        case 64:
            return fFlag ? 1 : 0;
        case 63:
            return fPort;
        default:
            return 0;
    }
}

void VValueController_SQLInfoProxy::GetTime(VTime& outTime) const
{
    if (fType != 57)
        return;
    // As with the uptime, the stored start time can outlast a stop; the null date hides it.
    if (fRunning)
        outTime = fStartTime;
    else
        outTime.SetNullDate();
}

void VValueController_SQLInfoProxy::GetFormattedString(VString& outText) const
{
    outText.Clear();
    if (fType == 62)
        GetIPAddressStringFromList(fAddresses, outText);
}

bool VValueController_SQLInfoProxy::_UpdateValue(uint32_t)
{
    CSQLServer* component = sql_GetSQLServer();
    sqlremote::VSQLService& service = sqlremote::GetSQLService();
    // The running state is the one the service's signals brought.
    switch (fType) {
        case 56:
            return true;
        case 57:
            if (component == nullptr)
                return false;
            fStartTime.FromStamp(service.GetStartStamp());
            return true;
        case 58: {
            // A start stamp of 0 or less means there is no run to measure. The old figures are
            // cleared so they do not linger, and the interval is left alone.
            if (component == nullptr || service.GetStartStamp() <= 0) {
                fStartTime.SetNullDate();
                fUptime.Clear();
                return false;
            }
            fStartTime.FromStamp(service.GetStartStamp());
            const int64_t uptime = MillisecondsSince(fStartTime);
            fUptime.FromNbMilliseconds(uptime);
            // After the first second of a run the polling falls from 1000 to 60000; the next start
            // or stop signal sets it anew.
            monitor_SlowDownUptime(*this, uptime);
            return true;
        }
        case 59: {
            // The service is asked only while it runs; a stop therefore brings the count to 0,
            // reported as a change if it was not 0 already.
            const int32_t count = fRunning ? service.CountConnections() : 0;
            const bool changed = count != fConnections;
            fConnections = count;
            return changed;
        }
        case 61:
        case 63:
        case 64:
            if (component != nullptr) {
                // Launch at start-up is read from these settings in either state. The port and
                // fSSL come from the service while it runs, since those are the values in force,
                // and from the settings when it is stopped.
                const SQLSSettings settings = component->GetSettings();
                if (fType == 61)
                    fFlag = settings.fLaunchAtStartup;
                else if (fType == 64)
                    fFlag = fRunning ? service.GetSettings().fSSL : settings.fSSL;
                else
                    fPort = fRunning ? service.GetPort() : settings.fPort;
            }
            return true;
        case 62:
            // Cleared first, so the list ends empty rather than stale when there is no SQL server
            // component.
            fAddresses.clear();
            if (component != nullptr)
                FillIPAddressList(fAddresses);
            return true;
        default:
            return false;
    }
}

VError VValueController_SQLInfoProxy::WriteValueToStream(VStream* ioStream) const
{
    // The running flag leads for every type, because the uptime and start time getters depend on
    // it. Type 56 has no case below, as this byte is all its data.
    PutInfoFlag(ioStream, fRunning);
    switch (fType) {
        case 57:
            ioStream->PutValue(fStartTime);
            break;
        case 58:
            ioStream->PutValue(fUptime);
            break;
        case 59:
            ioStream->PutLong(fConnections);
            break;
        case 61:
        case 64:
            PutInfoFlag(ioStream, fFlag);
            break;
        case 62:
            (void)monitor_PutAddressList(ioStream, fAddresses);
            break;
        case 63:
            ioStream->PutLong(fPort);
            break;
        default:
            break;
    }
    // Closes the value for every type, including those without a case above. The reader has to
    // take it off the stream as well.
    return ioStream->PutValue(VString("Detrompeur"));
}

VError VValueController_SQLInfoProxy::ReadValueFromStream(VStream* ioStream)
{
    fRunning = ioStream->GetByte() > 0;
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Two kinds of failure are gathered: the object reads return theirs here, while GetLong and
    // GetByte leave theirs in the stream.
    VError error = VE_OK;
    switch (fType) {
        case 57:
            error = fStartTime.ReadFromStream(ioStream);
            break;
        case 58:
            error = fUptime.ReadFromStream(ioStream);
            break;
        case 59:
            fConnections = ioStream->GetLong();
            break;
        case 61:
        case 64:
            fFlag = ioStream->GetByte() >= 1;
            break;
        case 62:
            error = monitor_GetAddressList(ioStream, fAddresses);
            break;
        case 63:
            fPort = ioStream->GetLong();
            break;
        default:
            break;
    }
    // The stream's own error wins when both are set; otherwise the one the object read returned is
    // passed on.
    if (error != VE_OK || ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError() : error;
    // Taken off the stream so that the next value starts at its own data. The text is not compared
    // with what was written; only a failed read is reported.
    VString marker;
    return marker.ReadFromStream(ioStream);
}

}   // namespace ovak

// The registry of the data model's root: values and arrays, lookups by
// type and by identifier, forced updates and the row switches with their
// 10-second tail.
#include "design/monitor/detail/V8ZServerDataController.h"

#include <cstdint>

#include "design/monitor/detail/VObjectController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VObjectController_User.h"
#include "design/monitor/detail/VValueController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VDefended.h"
#include "platform/gui/VSystem.h"

namespace ovak {

namespace {

// The standalone values Init makes, in their order: name, code, whether
// the window keeps a dirty variable, whether a 60000 ms history runs.
struct ValueRow {
    const char* fName;
    // Factory chooses the value by this code and lookups by type compare it, so it has to be
    // unique in the table. Init also gives codes 0, 1 and 96 to 98 a treatment of their own.
    int32_t fType;
    bool fDirty;
    bool fHistory;
};
// The order of the rows becomes the order of fValues, in which the values are updated and
// searched. The codes need not ascend: 72 stands behind 81.
constexpr ValueRow kValueTable[] = {
    {"Moni_LocalTime", 0, false, false},
    {"", 1, false, false},
    {"Moni_C_Machine", 2, false, false},
    {"Moni_C_System", 3, false, false},
    {"Moni_C_Processor", 4, false, false},
    {"Moni_C_IPaddress", 5, false, false},
    {"Moni_W_Administrator", 13, true, false},
    {"MONI_W_VolumeShadowCopy", 16, true, false},
    {"MONI_W_S8ZInfo_Service", 15, true, false},
    {"_Moni_C_HardDriveTable", 17, true, false},
    {"_Moni_C_MemoryTable", 18, true, true},
    {"_Moni_C_VirtualMemory", 19, true, true},
    {"_Moni_C_ProcessorsTable", 20, true, true},
    {"_Moni_C_NetworkTable", 21, true, true},
    {"Moni_C_S8ZInfo_Structure", 41, true, false},
    {"Moni_C_S8ZInfo_Data", 42, false, false},
    {"Moni_C_S8ZInfo_Log", 43, false, false},
    {"Moni_W_S8ZInfo_StartingDate", 44, true, false},
    {"Moni_W_S8ZInfo_Uptime", 45, true, false},
    {"Moni_C_S8ZInfo_IP", 46, false, false},
    {"Moni_C_S8ZInfo_Port", 47, false, false},
    {"Moni_W_S8ZInfo_SSLEnabled", 48, false, false},
    {"Moni_W_S8ZInfo_State", 49, false, false},
    {"Moni_W_S8ZInfo_PublishState", 50, true, false},
    {"Moni_C_Info_Version", 53, true, false},
    {"_Moni_C_S8ZInfo_CacheMemory", 55, true, true},
    {"Moni_C_Context_Compiled", 54, false, false},
    {"Moni_W_SQLInfo_State", 56, true, false},
    {"Moni_W_SQLInfo_StartingDate", 57, true, false},
    {"Moni_W_SQLInfo_Uptime", 58, true, false},
    {"Moni_W_SQLInfo_ConnectCount", 59, true, false},
    {"Moni_W_SQLInfo_LaunchAtStart", 61, false, false},
    {"Moni_C_SQLInfo_IP", 62, false, false},
    {"Moni_C_SQLInfo_Port", 63, false, false},
    {"Moni_W_SQLInfo_SSLEnabled", 64, false, false},
    {"Moni_W_HTTPInfo_State", 65, true, false},
    {"Moni_W_HTTPInfo_StartingDate", 66, true, false},
    {"Moni_W_HTTPInfo_Uptime", 67, true, false},
    {"Moni_C_HTTPInfo_TotalHTTPHits", 70, false, false},
    {"Moni_C_WEBInfo_TotalWebSHits", 71, false, false},
    {"Moni_C_HTTPInfo_CacheMemory", 73, false, false},
    {"Moni_C_HTTPInfo_LogFile", 74, false, false},
    {"Moni_C_HTTPInfo_LogFormat", 75, false, false},
    {"Moni_W_HTTPInfo_NextLogBackup", 76, true, false},
    {"Moni_W_HTTPInfo_LaunchAtStart", 77, true, false},
    {"Moni_C_HTTPInfo_IP", 78, false, false},
    {"Moni_C_HTTPInfo_Port", 79, false, false},
    {"Moni_W_HTTPInfo_SSLEnabled", 80, true, false},
    {"Moni_C_HTTPInfo_HTTPSPort", 81, false, false},
    {"Moni_C_HTTPInfo_Processes", 72, false, false},
    {"Moni_W_SOAPInfo_State", 82, true, false},
    {"Moni_W_MNTCE_LastVerification", 86, true, false},
    {"Moni_W_MNTCE_LastVerifStatus", 87, false, false},
    {"Moni_W_MNTCE_LastCompacting", 88, true, false},
    {"Moni_W_MNTCE_LastCompactStatus", 89, false, false},
    {"Moni_W_MNTCE_Uptime", 90, true, false},
    {"Moni_W_MNTCE_LastBackup", 91, true, false},
    {"Moni_W_MNTCE_LastBackupStatus", 92, false, false},
    {"Moni_W_MNTCE_NextBackup", 93, true, false},
    {"Moni_W_MNTCE_BackupNeededSpace", 94, false, false},
    {"Moni_W_MNTCE_BackupAvailSpace", 95, false, false},
    {"Moni_W_MNTCE_RequestLog", 96, true, false},
    {"Moni_W_MNTCE_RequestLogUptime", 97, false, false},
    {"Moni_W_MNTCE_RequestLogStatus", 98, false, false},
};

// The arrays: name, global update variable, sort-is-needed variable; in
// the stream an array is named by its index here.
constexpr const char* kArrayNames[3][3] = {
    {"_Moni_US", "Moni_X_User_List_U", "Moni_X_User_Sort_U"},
    {"_Moni_PS", "Moni_X_Process_List_U", "Moni_X_Process_Sort_U"},
    {"_Moni_CO", "Moni_X_Console_List_U", "Moni_X_Console_Sort_U"},
};

}   // namespace

// Times in this class are read through fClock, so the start time, the updates and the deadlines of
// the switches share one clock.
V8ZServerDataController::V8ZServerDataController() : fClock(&VSystem::GetCurrentTime) {}

// DeInit releases the registered arrays and clears their pointers, so _ReleaseArrays finds
// something to release only where the arrays were never registered, as on a client.
V8ZServerDataController::~V8ZServerDataController()
{
    (void)DeInit();
    _ReleaseArrays();
}

bool V8ZServerDataController::_IsRemote() const
{
    // A negative value leaves the question to the application. From 0 up the value decides alone:
    // 1 is remote, anything else is local.
    if (fRemoteForTest >= 0)
        return fRemoteForTest == 1;
    // With no application the model counts as local and fills itself.
    return gDatabase_application != nullptr && gDatabase_application->IsRemote();
}

// The position in the local list must match kArrayNames: users, processes, console. The controller
// holds the one reference each new array starts with, until registration passes it to fArrays.
void V8ZServerDataController::_MakeArrays()
{
    auto* users = new VObjectsArrayController_Users;
    auto* processes = new VObjectsArrayController_Processes;
    // The processes get the users array here, before either one is registered and can be updated.
    processes->SetUsersArray(users);
    VObjectsArrayController* arrays[3] = {users, processes, new VObjectsArrayController_Console};
    for (int i = 0; i < 3; ++i) {
        arrays[i]->SetName(VString(kArrayNames[i][0]));
        arrays[i]->SetGlobalUpdateVariableName(VString(kArrayNames[i][1]));
        arrays[i]->SetSortIsNeededVariableName(VString(kArrayNames[i][2]));
    }
    fUsers = arrays[0];
    fProcesses = arrays[1];
    fConsole = arrays[2];
    fArraysRegistered = false;
}

void V8ZServerDataController::_ReleaseArrays()
{
    // Registered arrays went with DeInit; unregistered ones are still ours.
    if (!fArraysRegistered) {
        for (VObjectsArrayController* array : {fUsers, fProcesses, fConsole})
            if (array != nullptr)
                array->Release();
    }
    fUsers = fProcesses = fConsole = nullptr;
    fArraysRegistered = false;
}

// A second call changes nothing. A remote model gets its three arrays but neither registers them
// nor makes the standalone values, so its lists start empty.
bool V8ZServerDataController::Init()
{
    // Methods called from here take fLock again on the same thread, so the lock has to stay
    // recursive.
    StLocker lock(&fLock);
    if (fInited)
        return true;
    _MakeArrays();
    if (!_IsRemote()) {
        // The console lists what the application logs from now on.
        static_cast<VObjectsArrayController_Console*>(fConsole)->SetFeed(VServerConsoleFeed::Get());
        for (VObjectsArrayController* array : {fUsers, fProcesses, fConsole})
            _AddObjectsArrayController(array);
        fArraysRegistered = true;
        // The zero point for the times that UpdateValuesIfNeeded hands to the values and arrays.
        fStartTime = fClock();
        for (const ValueRow& row : kValueTable) {
            VValueController* value = VValueController::Factory(row.fType);
            // A code that Factory does not know costs its own row only; the rest of the table is
            // still made.
            if (OVAK_NEVER(value == nullptr))
                continue;
            value->_SetName(VString(row.fName));
            if (row.fDirty)
                value->SetNeedsIsDirty8ZVariable(true);
            if (row.fHistory)
                value->ActivateValuesHistory(60000);
            // Version 0 puts the value on record without making it a change: a query for changes
            // since 0 wants versions above 0. A client at version 0 is sent a full snapshot
            // instead.
            _AddValueController(value, 0);
            // This pointer and the progress indicator's are borrowed from fValues, which holds the
            // reference; DeInit clears them together with the list.
            if (row.fType == 0)
                fLocalTime = value;
            if (row.fType == 1)
                fProgressIndicator = static_cast<VValueController_ProgressIndicator*>(value);
        }
        // A change of the request log's uptime or status refreshes the
        // request log's own dirty variable.
        if (VValueController* log = RetainValueControllerWithType(96)) {
            // Each lookup returns a reference of its own, given back as soon as the link is made.
            for (int32_t type : {97, 98})
                if (VValueController* value = RetainValueControllerWithType(type)) {
                    value->SetAssociatedDirtyDial8ZVarController(log);
                    value->Release();
                }
            log->Release();
        }
    }
    fInited = true;
    return true;
}

// The lists are swapped out under the lock and released after it, so that no destructor of a value
// or array runs while fLock is held. A second call finds empty lists and releases nothing.
bool V8ZServerDataController::DeInit()
{
    std::vector<VValueController*> values;
    std::vector<VObjectsArrayController*> arrays;
    {
        StLocker lock(&fLock);
        values.swap(fValues);
        arrays.swap(fArrays);
        fValuesByID.clear();
        fArraysByID.clear();
        fChangesByVersion.clear();
        fStandaloneChangesByVersion.clear();
        fVersionOfChange.clear();
        fLocalTime = nullptr;
        fProgressIndicator = nullptr;
        fInited = false;
        // Registered arrays are released through the swapped list, so these pointers would dangle.
        // Unregistered ones keep their reference for _ReleaseArrays.
        if (fArraysRegistered)
            fUsers = fProcesses = fConsole = nullptr;
        fArraysRegistered = false;
    }
    for (VValueController* value : values)
        value->Release();
    for (VObjectsArrayController* array : arrays)
        array->Release();
    return true;
}

// Takes over the caller's reference: nothing is retained here, and DeInit releases it. A negative
// version adds the value without a change record.
void V8ZServerDataController::_AddValueController(VValueController* inValue, int32_t inVersion)
{
    if (OVAK_NEVER(inValue == nullptr))
        return;
    StLocker lock(&fLock);
    fValues.push_back(inValue);
    // Has to come before _RecordChange, which tells a standalone value from a row's value by this
    // map.
    fValuesByID[inValue->GetID()] = inValue;
    if (inVersion >= 0)
        _RecordChange(inValue->GetID(), inVersion);
}

// Keeps at most one record per ID. If ID 7 is on record at version 3 and changes at 5, the pair
// (3, 7) is removed, (5, 7) is added and fVersionOfChange[7] becomes 5. Callers hold fLock.
void V8ZServerDataController::_RecordChange(int32_t inID, int64_t inVersion)
{
    // The stand-alone values' records are also kept on their own, so that
    // a refresh finds them without walking the records of every row value.
    const bool standalone = fValuesByID.count(inID) != 0;
    auto eraseRecord = [inID](std::multimap<int64_t, int32_t>& ioRecords, int64_t inOld) {
        // Several IDs can share a version, so the range is searched for this one.
        const auto range = ioRecords.equal_range(inOld);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == inID) {
                ioRecords.erase(it);
                // The erased iterator must not be advanced, and an ID has no second record to look
                // for.
                break;
            }
        }
    };
    if (const auto old = fVersionOfChange.find(inID); old != fVersionOfChange.end()) {
        eraseRecord(fChangesByVersion, old->second);
        if (standalone)
            eraseRecord(fStandaloneChangesByVersion, old->second);
    }
    fChangesByVersion.emplace(inVersion, inID);
    if (standalone)
        fStandaloneChangesByVersion.emplace(inVersion, inID);
    fVersionOfChange[inID] = inVersion;
}

size_t V8ZServerDataController::GetChangeRecordCount() const
{
    StLocker lock(&fLock);
    return fChangesByVersion.size();
}

// Returns -1 for an ID without a record, which includes a row's value whose record has been
// cleaned up.
int64_t V8ZServerDataController::GetVersionOfChange(int32_t inValueID) const
{
    StLocker lock(&fLock);
    const auto found = fVersionOfChange.find(inValueID);
    return found == fVersionOfChange.end() ? -1 : found->second;
}

// One pass gives all its changes the same new version. At version 12, three changed values are all
// recorded at 13; if nothing changes, the version stays 12 and the time of last change stays as it
// was.
void V8ZServerDataController::UpdateValuesIfNeeded()
{
    // For example, a start at 4294967000 and a clock now at 500 give 796 ms.
    StLocker lock(&fLock);
    // Milliseconds since Init, modulo 2^32: right across the clock's wrap.
    const uint32_t time = fClock() - fStartTime;
    // Only a candidate: the values and arrays are given the number before it is known whether the
    // pass changes anything.
    const int64_t candidate = fVersion + 1;
    std::vector<VValueController*> changed;
    bool any = false;
    for (VValueController* value : fValues) {
        if (!value->UpdateIfNeeded(time, candidate))
            continue;
        // Paired with the release in the last loop. That loop releases each entry of the list, so
        // a value that an array adds has to be retained as well.
        value->Retain();
        changed.push_back(value);
        any = true;
    }
    // The arrays run after the standalone values and get the list of those already changed.
    for (VObjectsArrayController* array : fArrays)
        if (array->UpdateIfNeeded(time, changed, candidate))
            any = true;
    // An array that reports a change raises the version even when no value is in the list.
    if (any || !changed.empty()) {
        fVersion = candidate;
        fTimeOfLastChange = time;
    }
    for (VValueController* value : changed) {
        _RecordChange(value->GetID(), fVersion);
        value->Release();
    }
}

// Walks the records from the newest back and stops at the first one not above inVersion: with
// records at 3, 5 and 8, a query since 5 yields only the one at 8. The results are appended to
// what the lists already hold.
void V8ZServerDataController::GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& outValues,
                                                                std::vector<int32_t>* outRows) const
{
    StLocker lock(&fLock);
    for (auto it = fChangesByVersion.rbegin(); it != fChangesByVersion.rend() && it->first > inVersion; ++it)
        outValues.push_back(it->second);
    // The arrays need a list for their rows in any case, so a local one is filled and copied only
    // if the caller asked for it.
    std::vector<int32_t> rows;
    for (const VObjectsArrayController* array : fArrays)
        array->GetUpdatedValueControllerIDsSince(inVersion, outValues, rows);
    if (outRows != nullptr)
        outRows->insert(outRows->end(), rows.begin(), rows.end());
}

// The returned version is read under the same lock as the list, so a caller can pass it back next
// time without losing a change in between. The values come with references that
// ReleaseUpdatedVVCsAndTheirVOCs has to give back.
int64_t V8ZServerDataController::RetainUpdatedVVCsAndTheirVOCsSince(int64_t inVersion,
                                                                    std::vector<VValueController*>& outValues) const
{
    StLocker lock(&fLock);
    // Nothing is newer, or the caller is ahead of this model: the list stays as it was.
    if (inVersion >= fVersion)
        return fVersion;
    // The stand-alone values by their own change records, the rows' values
    // in one walk of the arrays: looking each changed ID up again would walk
    // every row once per change.
    for (auto it = fStandaloneChangesByVersion.rbegin();
         it != fStandaloneChangesByVersion.rend() && it->first > inVersion; ++it)
        if (const auto found = fValuesByID.find(it->second); found != fValuesByID.end()) {
            // The row is held along with its value, so that it outlasts the caller's use of the
            // value outside the lock.
            if (VObjectController* row = found->second->GetParentObjectController())
                row->Retain();   // released with the value
            outValues.push_back(RetainRefCountable(found->second));
        }
    for (const VObjectsArrayController* array : fArrays)
        array->RetainUpdatedValuesSince(inVersion, outValues);
    return fVersion;
}

// Undoes both references for each entry; null entries are skipped. The list itself is not cleared,
// so its pointers must not be used afterwards.
void V8ZServerDataController::ReleaseUpdatedVVCsAndTheirVOCs(const std::vector<VValueController*>& inValues)
{
    for (VValueController* value : inValues) {
        if (value == nullptr)
            continue;
        // The row is asked for while the value is still held, because the value's own release may
        // be the last.
        if (VObjectController* row = value->GetParentObjectController())
            row->Release();
        value->Release();
    }
}

void V8ZServerDataController::ReleaseVVCList(std::vector<VValueController*>& ioValues)
{
    FunctorForVVC release(1);
    for (VValueController*& value : ioValues)
        release(value);
}

void V8ZServerDataController::GetAddedAndDeletedObjectsWithNoIntersectionSince(
    int64_t inVersion, std::map<int32_t, int64_t>& outAdded, std::map<int32_t, int64_t>& outDeleted) const
{
    StLocker lock(&fLock);
    // A caller at or ahead of the current version gets nothing added to its maps.
    if (inVersion >= fVersion)
        return;
    for (const VObjectsArrayController* array : fArrays) {
        // Each array fills fresh maps, so added and deleted rows are set against each other within
        // that array before the results are merged.
        std::map<int32_t, int64_t> added, deleted;
        array->GetAddedAndDeletedObjectsWithNoIntersectionSince(inVersion, added, deleted);
        outAdded.insert(added.begin(), added.end());
        outDeleted.insert(deleted.begin(), deleted.end());
    }
}

// Drops history that no client needs any more, up to the limit MonitorUpdate sets, which it keeps
// at or below the current version. Clients still behind that limit would miss changes, so the
// limit must not run ahead of them.
void V8ZServerDataController::CleanupAddedAndDeletedObjects()
{
    StLocker lock(&fLock);
    // Already cleaned up to the limit, so calls repeated with the same limit cost nothing.
    if (fCleanedUntilVersion >= fCanCleanUntilVersion)
        return;
    for (VObjectsArrayController* array : fArrays)
        array->CleanupAddedAndDeletedObjects(fCanCleanUntilVersion);
    // Row values lose their records up to there; standalone values keep theirs.
    for (auto it = fChangesByVersion.begin(); it != fChangesByVersion.end() && it->first <= fCanCleanUntilVersion;) {
        // With a limit of 4 and records at 2 for a row's value, 3 for a standalone value and 6 for
        // a row's value, only the one at 2 goes.
        if (fValuesByID.count(it->second) != 0) {
            ++it;
            continue;
        }
        // Both maps lose the record together, or _RecordChange would later search for one that is
        // gone. The ID is read before the iterator is erased.
        fVersionOfChange.erase(it->second);
        it = fChangesByVersion.erase(it);
    }
    fCleanedUntilVersion = fCanCleanUntilVersion;
}

// The first array that knows names for the ID answers; an empty result means that none does.
std::vector<VString> V8ZServerDataController::GetDeletedVariableNamesWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    for (const VObjectsArrayController* array : fArrays) {
        std::vector<VString> names = array->GetDeletedVariableNamesWithID(inID);
        if (!names.empty())
            return names;
    }
    return {};
}

void V8ZServerDataController::UpdateSiblingsWithIDs(bool inForce)
{
    StLocker lock(&fLock);
    for (VObjectsArrayController* array : fArrays) {
        array->UpdateVOCSiblingsWithIDs(inForce);
        array->UpdateVVCSiblingsWithIDs(inForce);
    }
}

// Takes over the caller's reference, which DeInit releases; the map by ID only borrows the
// pointer.
void V8ZServerDataController::_AddObjectsArrayController(VObjectsArrayController* inArray)
{
    if (OVAK_NEVER(inArray == nullptr))
        return;
    StLocker lock(&fLock);
    fArrays.push_back(inArray);
    fArraysByID[inArray->GetID()] = inArray;
}

// Reaches the standalone values only; the values inside the arrays' rows are not walked.
void V8ZServerDataController::ForceValuesUpdate()
{
    StLocker lock(&fLock);
    for (VValueController* value : fValues)
        value->ForceNextUpdate(false);
}

// The lock is held over the whole list, so no update pass on another thread falls between two of
// the types. An entry of -1 is passed over.
void V8ZServerDataController::ForceValuesUpdate(const std::vector<int32_t>& inTypes)
{
    StLocker lock(&fLock);
    for (int32_t type : inTypes)
        if (type != -1)
            ForceValueUpdate(type);
}

// Acts on the first value found with the type, and an unknown type does nothing.
void V8ZServerDataController::ForceValueUpdate(int32_t inType)
{
    StLocker lock(&fLock);
    if (VValueController* value = RetainValueControllerWithType(inType)) {
        value->ForceNextUpdate(false);
        value->Release();
    }
}

// Standalone values are searched before the arrays, and the first match wins. The caller has to
// release the result; null means no value has the type.
VValueController* V8ZServerDataController::RetainValueControllerWithType(int32_t inType) const
{
    StLocker lock(&fLock);
    for (VValueController* value : fValues)
        if (value->GetControllerType() == inType)
            return RetainRefCountable(value);
    for (const VObjectsArrayController* array : fArrays)
        if (VValueController* value = array->RetainValueControllerWithType(inType))
            return value;
    return nullptr;
}

// Standalone values are found through the map, while a row's value takes a search of the arrays in
// turn. A value found comes with a reference for the caller.
VValueController* V8ZServerDataController::RetainValueControllerWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    if (const auto found = fValuesByID.find(inID); found != fValuesByID.end())
        return RetainRefCountable(found->second);
    for (const VObjectsArrayController* array : fArrays)
        if (VValueController* value = array->RetainValueControllerWithID(inID))
            return value;
    return nullptr;
}

// Asks the arrays in the order they were added; the caller releases the row it gets.
VObjectController* V8ZServerDataController::RetainObjectWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    for (const VObjectsArrayController* array : fArrays)
        if (VObjectController* row = array->RetainObjectWithID(inID))
            return row;
    return nullptr;
}

VObjectsArrayController* V8ZServerDataController::RetainObjectsArrayControllerWithID(int32_t inID) const
{
    StLocker lock(&fLock);
    const auto found = fArraysByID.find(inID);
    // Retained while the lock is held, so a DeInit on another thread cannot free the array before
    // the caller has its reference.
    return found == fArraysByID.end() ? nullptr : RetainRefCountable(found->second);
}

int32_t V8ZServerDataController::GetTotalCountOfVVCs() const
{
    int32_t count = int32_t(fValues.size());
    for (const VObjectsArrayController* array : fArrays)
        count += array->GetCoutOfVVCs();
    return count;
}

// The switches are set by the session tasks that file requesters and read
// by the monitor task and the rows: both under the switches' own lock.
void V8ZServerDataController::_Switch(bool& ioFlag, uint32_t& ioDeadline, bool& ioDeadlineSet, bool inOn)
{
    std::lock_guard<std::mutex> lock(fSwitchLock);
    // Setting the same state again returns here, so a repeated switch-off does not push the
    // deadline back.
    if (ioFlag == inOn)
        return;
    ioFlag = inOn;
    ioDeadlineSet = !inOn;
    // Switching off starts the tail. With a tail of 10000 ms, a switch-off at clock 5000 sets the
    // deadline to 15000, and one at 4294960000 wraps to 2704.
    ioDeadline = inOn ? 0 : fClock() + kRowsTailMilliseconds;
}

// A switch counts as on while its flag is set and, after that, until its deadline has passed;
// without a deadline it is off at once.
bool V8ZServerDataController::_IsOn(const bool& inFlag, uint32_t& ioDeadline, bool& ioDeadlineSet)
{
    std::lock_guard<std::mutex> lock(fSwitchLock);
    if (inFlag)
        return true;
    // Until the deadline, compared across the clock's wrap.
    if (ioDeadlineSet && !monitor_TimeIsAfter(fClock(), ioDeadline))
        return true;
    // The passed deadline is forgotten, so that it cannot look like a future one again once the
    // clock has run on far enough to wrap.
    ioDeadlineSet = false;
    ioDeadline = 0;
    return false;
}

}   // namespace ovak

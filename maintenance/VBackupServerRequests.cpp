// The backup requests of a remote client: the copies it keeps of its
// server's settings, history and restore time, and the server's answers.
#include "maintenance/VBackupServerRequests.h"

#include <atomic>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/VBackupRun.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

std::atomic<IBackupServerRequests*> sRequests{nullptr};
// Set while this thread answers a client: an answer never asks a server.
thread_local bool tServing = false;

struct StServing {
    StServing() { tServing = true; }
    ~StServing() { tServing = false; }
};

// The longest a served backup is waited for before the server answers.
constexpr int64_t kServedBackupWaitMs = 6 * 3600 * 1000;

VBackupPref* PrefOfKind(VBackupDatabaseState& ioState, int32_t inKind)
{
    if (inKind == VBackupPref::kDataSide)
        return ioState.fDataSide.get();
    if (inKind == VBackupPref::kStructureSide)
        return ioState.fStructureSide.get();
    return nullptr;
}

// A backup of the served database, asked by a client: the scheduler's
// periodic check starts it (the backup process belongs to the server's
// application); the answer is its last error once it has ended.
int16_t ServeBackup()
{
    VBackupScheduler* scheduler = xBackupGetScheduler();
    if (scheduler == nullptr)
        return kBackup_CannotLock;
    scheduler->SetForceBackup(true);
    const int64_t deadline = VTaskMgr::GetMilliseconds() + kServedBackupWaitMs;
    bool started = false;
    while (VTaskMgr::GetMilliseconds() < deadline) {
        const bool running = xBackupIsBackupProcessRunning();
        started = started || running || !scheduler->GetForceBackup();
        if (started && !running && !scheduler->GetForceBackup())
            return xBackupGetLastError();
        VTask::Sleep(50);
    }
    return kBackup_Running;
}

}   // namespace

IBackupServerRequests* xBackupGetServerRequests()
{
    V8ZDatabase* host = db_GetHostDatabase();
    return !tServing && host != nullptr && db_IsRemote(host) ? sRequests.load() : nullptr;
}

void xBackupSetServerRequests(IBackupServerRequests* inRequests) { sRequests.store(inRequests); }

void xBackupGetServerBKinfo()
{
    IBackupServerRequests* requests = xBackupGetServerRequests();
    VBackupDatabaseState* state = xBackupGetHostState();
    if (requests == nullptr || state == nullptr)
        return;
    VBackupPref* pref = GetBackupPref(*state);
    VString unused;
    VBackupPrefValues values = pref->GetValues();
    if (requests->GetSettings(pref->GetKind(), false, unused, values))
        pref->GetValues() = values;
    VString history;
    if (requests->GetHistory(history))
        (void)state->fHistory->FromJSONText(history);
}

void xBackupGetServerRTinfo()
{
    IBackupServerRequests* requests = xBackupGetServerRequests();
    VTime time;
    if (requests != nullptr && requests->GetLastRestoreTime(time))
        xBackupSetLastRestoreTime(time);
}

int32_t xBackupGetSettingsUsed()
{
    IBackupServerRequests* requests = xBackupGetServerRequests();
    int32_t kind = 2;
    if (requests == nullptr || !requests->GetSettingsUsed(kind))
        return 2;
    return kind;
}

bool xBackupServeRequest(int16_t inKind, const VFilePath& inStructure, const VFilePath& inData, VStream& inBody,
                         VStream& outReply)
{
    StServing serving;
    if (inKind == kBackupRequest_LaunchBackup) {
        (void)outReply.PutWord(ServeBackup());
        return true;
    }
    if (inKind == kBackupRequest_LastRestore) {
        (void)outReply.PutLong8(xBackupGetLastRestoreTime().GetStamp());
        return true;
    }
    if (inStructure.IsEmpty())
        return false;
    VBackupDatabaseState& state = xBackupGetState(inStructure, inData);
    switch (inKind) {
        case kBackupRequest_GetSettings: {
            const uint8_t asText = inBody.GetByte();
            VBackupPref* pref = PrefOfKind(state, inBody.GetByte());
            if (inBody.GetLastError() != VE_OK || asText > 1 || pref == nullptr)
                return false;
            if (asText == 1) {
                VString text;
                pref->ToString(text);
                (void)text.WriteToStream(&outReply);
            } else {
                (void)pref->GetValues().ToStream(outReply);
            }
            return true;
        }
        case kBackupRequest_PutSettings: {
            const uint8_t asText = inBody.GetByte();
            VBackupPref* pref = PrefOfKind(state, inBody.GetByte());
            if (inBody.GetLastError() != VE_OK || asText > 1 || pref == nullptr)
                return false;
            VError err = VE_OK;
            if (asText == 1) {
                // The text as a toolbox value: its kind (a text), then the text.
                VString text;
                if (inBody.GetWord() != 10 || text.ReadFromStream(&inBody) != VE_OK)
                    return false;
                err = pref->FromString(text);
            } else {
                VBackupPrefValues values = pref->GetValues();
                if (values.FromStream(inBody) != VE_OK)
                    return false;
                pref->GetValues() = values;
                err = pref->Save();
            }
            (void)outReply.PutLong8(int64_t(err));
            return true;
        }
        case kBackupRequest_JournalPath: {
            VString path;
            V8ZDatabase* host = db_GetHostDatabase();
            CDB8ZBase* base = host != nullptr && !db_IsRemote(host) ? host->GetDB8ZBase() : nullptr;
            if (base != nullptr && base->HasJournal() &&
                VFilePath(VString(std::string_view(base->_GetDataPath()))) == inData)
                path = base->GetJournalPath();
            (void)path.WriteToStream(&outReply);
            return true;
        }
        case kBackupRequest_History:
            (void)state.fHistory->ToJSONText().WriteToStream(&outReply);
            return true;
        case kBackupRequest_DeleteSettings: {
            VBackupPref* pref = PrefOfKind(state, inBody.GetByte());
            if (inBody.GetLastError() != VE_OK || pref == nullptr)
                return false;
            (void)pref->Delete();
            UpdateBackupPref(state);
            return true;
        }
        case kBackupRequest_SettingsUsed:
            (void)outReply.PutLong(int32_t(GetBackupPref(state)->GetKind()));
            return true;
        default:
            return false;
    }
}

}   // namespace ovak

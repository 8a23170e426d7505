// What a remote client asks its server about backups, and what the server
// answers. The client/server layer implements the client's requests
// (47-51 and 104-106) and installs them; the backup code sends them only
// when the host database is a remote one. The server's answers are made
// here, from the backup state of the database the server serves.
// Thread rule: the client's requests run on the calling process; the
// server's answers on the session's task, under the settings' own lock.
#pragma once

#include <cstdint>

#include "maintenance/VBackupPref.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class VStream;

enum EBackupRequest : int16_t {
    kBackupRequest_LaunchBackup = 47,
    kBackupRequest_GetSettings = 48,
    kBackupRequest_PutSettings = 49,
    kBackupRequest_LastRestore = 50,
    kBackupRequest_JournalPath = 51,
    kBackupRequest_History = 104,
    kBackupRequest_DeleteSettings = 105,
    kBackupRequest_SettingsUsed = 106
};

// Each answers false when the request could not be made or its answer read;
// the caller then keeps what it had.
class IBackupServerRequests {
public:
    virtual ~IBackupServerRequests() = default;
    // The server's last backup error once its backup has ended.
    [[nodiscard]] virtual bool LaunchBackup(int16_t& outError) = 0;
    // The settings of that kind as XML text (inAsText), else their values.
    [[nodiscard]] virtual bool GetSettings(int32_t inKind, bool inAsText, VString& outText,
                                           VBackupPrefValues& outValues) = 0;
    // Stores the settings of that kind: the XML text when given, else the values.
    [[nodiscard]] virtual bool PutSettings(int32_t inKind, const VString* inText, const VBackupPrefValues& inValues,
                                           uint64_t& outError) = 0;
    [[nodiscard]] virtual bool GetLastRestoreTime(VTime& outTime) = 0;
    [[nodiscard]] virtual bool GetJournalPath(VString& outPath) = 0;
    // The history as the JSON text of its entries.
    [[nodiscard]] virtual bool GetHistory(VString& outText) = 0;
    [[nodiscard]] virtual bool DeleteSettings(int32_t inKind) = 0;
    [[nodiscard]] virtual bool GetSettingsUsed(int32_t& outKind) = 0;
};

// The requests in use; null unless they are installed and the host
// database is remote.
IBackupServerRequests* xBackupGetServerRequests();
void xBackupSetServerRequests(IBackupServerRequests* inRequests);

// The client's copies: each fetches from the server when it is remote and
// leaves the local copy as it was when the request fails.
// 888: the server's settings in use and history into the host's state.
void xBackupGetServerBKinfo();
// 889: the server's last restore time becomes the application's.
void xBackupGetServerRTinfo();
// Which settings the server uses (0 structure, 1 data file), 2 when the
// request fails.
int32_t xBackupGetSettingsUsed();

// The server's answers for the database of these files. Each reads the
// request's body and writes the reply; false when the body is malformed.
[[nodiscard]] bool xBackupServeRequest(int16_t inKind, const VFilePath& inStructure, const VFilePath& inData,
                                       VStream& inBody, VStream& outReply);

}   // namespace ovak

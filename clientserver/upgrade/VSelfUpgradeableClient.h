// A client that replaces itself when its server serves only newer built
// clients: it fetches the description "info.json" and the archive it names
// from the server's client-upgrade folder (kind 16) into its local upgrade
// folder (kind 17), unpacks the archive into "Client MAC/a" there, hands
// over to the updater tool the application installs and quits.
//
// What is downloaded is code: an upgrade is taken only over a connection
// whose server certificate was verified (TLS of the current network layer),
// only when the archive's SHA-256 equals the digest "info.json" carries
// ("sha256", hexadecimal) and the archive's name is a plain file name, and
// it is unpacked only inside the destination folder (no stored path or link
// leaves it). Anything else refuses the upgrade with its error and a text
// that says why; the running client stays and the upgrade folder goes.
// Thread rule: the connecting task; sCadran belongs to the running upgrade.
#pragma once

#include <cstdint>

#include "maintenance/archive/VArchiveStream.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFolder;
class VProgressIndicator;
class V8ZProgressIndicator;

// The description's file name and the property that names the archive.
extern const char* const NOM_INFO_BUILD_JSON;
extern const char* const MAC_UPDATE_ARCHIVE_PROPERTY_NAME;
// The property of the description that holds the archive's SHA-256.
extern const char* const UPGRADE_ARCHIVE_DIGEST_PROPERTY_NAME;

// What the application does to replace the running client, installed at
// start; without it an upgrade is refused before anything is unpacked.
class IClientUpgradeHandOver {
public:
    enum EHandOver { kHandOver_Ready, kHandOver_NotReady, kHandOver_NotStarted };

    virtual ~IClientUpgradeHandOver() = default;
    // Brings the application's updater tool up to date; false when it cannot.
    virtual bool UpgradeUpdaterTool() = 0;
    // Starts the updater on the unpacked client (inNewClient) with the
    // description, and waits until it is ready for the client to quit.
    virtual EHandOver HandOver(const VFilePath& inNewClient, const VFilePath& inClientInfo,
                               VProgressIndicator* inProgress) = 0;
    // Asks the application to quit once the updater took over.
    virtual void Quit() = 0;
};
void clientserver_SetClientUpgradeHandOver(IClientUpgradeHandOver* inHandOver);

class VSelfUpgradeableClient {
public:
    // Fetches "info.json" into the emptied local upgrade folder; outAvailable
    // says whether it came. "ovak" 650 without the folder, "ovak" 600 when
    // the description cannot be fetched (the folder is deleted then).
    [[nodiscard]] static VError CheckUpgradeAvailability(void* inConnection, bool& outAvailable);
    // The user's consent (the "UpgradeClient" dialog); headless runs accept
    // and log it.
    static bool ConfirmUpgradeClient();
    // Deletes "$Tempo8ZClient" of the application's base folder and the
    // local upgrade folder when they exist.
    static bool DeleteTemporaryUpdateFolder();
    // Downloads, checks, unpacks and hands over; inMode 1 after the user
    // accepted, 2 when the built application says not to ask. Errors are
    // raised on the task's stack; on success the application quits.
    static void LoadNewClient(void* inConnection, int32_t inMode);
    static void ExpandingProgressBarCallBack(VProgressIndicator* inIndicator, eCallBackAction inAction,
                                             uint64_t inValue, uint64_t inMaximum, bool& outStop);

    static V8ZProgressIndicator* sCadran;

    // The archive's name from the description, checked against its digest
    // once downloaded; the error raised, or 0.
    [[nodiscard]] static VError _DownloadNewClient(VFolder* inFolder, void* inConnection,
                                                   VProgressIndicator* inProgress, VString& outArchiveName);
};

}   // namespace ovak

// What the opening asks of the maintenance services (backup, restore and
// journal) when a data file may be damaged. Until those services exist the
// default answers that there is no backup to restore and no journal to
// integrate; the opening installs another through SetMaintenanceServices.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/chain/GenericDataTools.h"
#include "platform/core/VString.h"

namespace ovak {

class VFile;

class IV8ZMaintenanceServices {
public:
    virtual ~IV8ZMaintenanceServices() = default;
    // Replaces the damaged data file by its last backup; true when done.
    [[nodiscard]] virtual bool RestoreLastBackup(VFile* inDataFile) = 0;
    // Rebuilds the data from the journal beside the data file; true when done.
    [[nodiscard]] virtual bool IntegrateJournal(VFile* inDataFile) = 0;
    // The data file has opened: the backup settings, the backup history and
    // the backup journal of the database are set up for its place.
    virtual void InitBackupAtOpening(const VFile& /*inStructure*/, const VFile& /*inDataFile*/, bool /*inIsNew*/) {}
};

// The services in use (never null). Not owned; null restores the default.
IV8ZMaintenanceServices* opening_GetMaintenanceServices();
void opening_SetMaintenanceServices(IV8ZMaintenanceServices* inServices);

}  // namespace ovak

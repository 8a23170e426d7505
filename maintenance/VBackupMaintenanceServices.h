// The maintenance services the opening asks when a data file may be
// damaged: the last backup of that data file restored in its place.
#pragma once

#include "opening/chain/V8ZMaintenanceServices.h"
#include "platform/core/VFilePath.h"

namespace ovak {

class VBackupMaintenanceServices : public IV8ZMaintenanceServices {
public:
    // inUserFolder holds "lastBackupHistory.json"; empty: the product's
    // user folder, asked at each call.
    explicit VBackupMaintenanceServices(const VFilePath& inUserFolder = VFilePath());

    // The archive of the last backup that holds this data file is
    // extracted beside it and its data file takes the damaged one's place;
    // the damaged file is kept under a dated name.
    bool RestoreLastBackup(VFile* inDataFile) override;
    // Journals are not opened by the product yet: nothing to integrate.
    bool IntegrateJournal(VFile* inDataFile) override;

    // The archive of the last backup of a data file, from the histories
    // that "lastBackupHistory.json" names; empty when there is none.
    VFilePath FindLastBackup(const VFilePath& inDataFile) const;

private:
    VFilePath _UserFolder() const;

    VFilePath fUserFolder;
};

}   // namespace ovak

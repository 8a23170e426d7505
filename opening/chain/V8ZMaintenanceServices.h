// What the opening asks of the maintenance services (backup, restore and
// journal) when a data file may be damaged. Until those services exist the
// default answers that there is no backup to restore and no journal to
// integrate; the opening installs another through SetMaintenanceServices.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/chain/GenericDataTools.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;
class VFile;

class IV8ZMaintenanceServices {
public:
    virtual ~IV8ZMaintenanceServices() = default;
    // Replaces the damaged data file by its last backup; true when done.
    [[nodiscard]] virtual bool RestoreLastBackup(VFile* inDataFile) = 0;
    // Rebuilds the data from the journal beside the data file; true when done.
    [[nodiscard]] virtual bool IntegrateJournal(VFile* inDataFile) = 0;
    // Before a data file opens: restores into its folder that a killed
    // process stopped midway are finished or undone.
    virtual void FinishInterruptedRestores(const VFile& /*inDataFile*/) {}
    // The data file has opened: the backup settings, the backup history and
    // the backup journal of the database are set up for its place.
    virtual void InitBackupAtOpening(const VFile& /*inStructure*/, const VFile& /*inDataFile*/, bool /*inIsNew*/) {}

    // The journal of the data file cannot be used (missing, another data
    // file's, damaged): the user picks an existing journal (1, outPath),
    // names a new one (2, outPath), goes on without a journal (3) or gives
    // up (0). The default has nobody to ask: 0.
    virtual int32_t ChooseJournal(const VFilePath& /*inData*/, VFilePath& outPath)
    {
        outPath.Clear();
        return 0;
    }
    // The engine writes no journal any more and the structure stops asking
    // for one; true when done.
    [[nodiscard]] virtual bool DisableJournal(V8ZDatabase& /*ioDatabase*/) { return false; }
    // inJournal becomes the journal from the next backup on (a file
    // already there is kept aside under a dated name); with
    // inBackUpSoon the backup journal and settings are set up and the next
    // check of the scheduler backs up.
    virtual void UseNextJournal(V8ZDatabase& /*ioDatabase*/, const VFilePath& /*inData*/,
                                const VFilePath& /*inJournal*/, bool /*inBackUpSoon*/)
    {}
    // The journal holds operations the data file lacks: they are
    // integrated (or, as the user chooses, the journal is put aside under a
    // dated name and a new one starts). VE_OK when integrated and the
    // journal is open again; the default cannot integrate.
    [[nodiscard]] virtual VError IntegrateJournalAtOpening(V8ZDatabase& /*ioDatabase*/, const VFilePath& /*inData*/,
                                                           const VFilePath& /*inJournal*/)
    {
        return VE_UNKNOWN_ERROR;
    }
};

// The services in use (never null). Not owned; null restores the default.
IV8ZMaintenanceServices* opening_GetMaintenanceServices();
void opening_SetMaintenanceServices(IV8ZMaintenanceServices* inServices);

}  // namespace ovak

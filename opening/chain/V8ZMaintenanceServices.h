// What the opening asks of the maintenance services (backup, restore and
// journal) when a data file may be damaged. Until those services exist the
// default answers that there is no backup to restore and no journal to
// integrate; the opening installs another through SetMaintenanceServices.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VFile;

// The maintenance tools (verify, repair, compact) when they open a database
// of their own: whether its structure may be opened read-write, and the
// problems the opening finds, as items of a localized list with their
// values (the report of a failed step carries its name).
class GenericDataTools {
public:
    enum EProblemKind : int32_t { kProblem_Warning = 0, kProblem_Error = 1 };
    // Kind of the report of a failed opening step (error 8011).
    static constexpr int32_t kOpeningStepKind = 11;

    virtual ~GenericDataTools() = default;
    virtual bool OpenStructReadWrite() const { return true; }
    virtual void ReportProblem(EProblemKind inKind, int32_t inList, int32_t inItem,
                               const std::vector<VString>& inValues) = 0;
};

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

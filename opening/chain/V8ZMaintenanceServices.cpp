// The default maintenance services of the opening: nothing to restore.
#include "opening/chain/V8ZMaintenanceServices.h"

namespace ovak {

namespace {

class VNoMaintenanceServices : public IV8ZMaintenanceServices {
public:
    bool RestoreLastBackup(VFile*) override { return false; }
    bool IntegrateJournal(VFile*) override { return false; }
};

VNoMaintenanceServices sNoServices;
IV8ZMaintenanceServices* sServices = nullptr;

}  // namespace

IV8ZMaintenanceServices* opening_GetMaintenanceServices() { return sServices != nullptr ? sServices : &sNoServices; }

void opening_SetMaintenanceServices(IV8ZMaintenanceServices* inServices) { sServices = inServices; }

}  // namespace ovak

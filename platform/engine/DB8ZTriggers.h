// Table triggers as the engine sees them: the manager that the application
// installs into a base, which the engine asks whether a table has a trigger
// for an event and asks to run it, before a record is saved (new or
// existing) or deleted. A trigger that answers an error stops the change.
// Thread rule: any task may install, look up or call; the manager is
// called in the task that writes the record and must outlive its install.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VError.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZRecord;
class CDB8ZTable;

enum DB8Z_TriggerType : int32_t {
    DB8Z_Trigger_SaveNew = 1,
    DB8Z_Trigger_SaveExisting = 2,
    DB8Z_Trigger_Delete = 3,
};

class DB8ZTriggerManager {
public:
    DB8ZTriggerManager();
    DB8ZTriggerManager(const DB8ZTriggerManager&) = delete;
    DB8ZTriggerManager& operator=(const DB8ZTriggerManager&) = delete;
    virtual ~DB8ZTriggerManager();
    // Runs the trigger of the record's table; VE_OK lets the change go on.
    [[nodiscard]] virtual VError CallTrigger(DB8Z_TriggerType inType, CDB8ZRecord* inRecord,
                                             CDB8ZBaseContext* inContext) = 0;
    virtual bool IsTriggerExisting(DB8Z_TriggerType inType, int16_t inTableNumber) = 0;
};

// Installs the manager of a base (null: none) and returns the one installed
// before, which the caller disposes of. Not owned by the engine.
DB8ZTriggerManager* DB8ZSetTriggerManager(CDB8ZBase* inBase, DB8ZTriggerManager* inManager);
DB8ZTriggerManager* DB8ZGetTriggerManager(const CDB8ZBase* inBase);

// Engine internals: the calls of the save and delete paths. Each answers
// VE_OK at once when no manager is installed in any base.
[[nodiscard]] VError db8z_RunSaveTrigger(CDB8ZRecord* inRecord, CDB8ZBaseContext* inContext);
[[nodiscard]] VError db8z_RunDeleteTrigger(CDB8ZTable* inTable, int32_t inRecordID, CDB8ZBaseContext* inContext);
// Forgets the manager of a base that goes away.
void db8z_ForgetTriggerManager(const CDB8ZBase* inBase);
// The trigger manager objects alive in the process (installed or not):
// whoever installs one must dispose of it, and this shows when nobody did.
size_t db8z_CountLiveTriggerManagers();

}  // namespace ovak

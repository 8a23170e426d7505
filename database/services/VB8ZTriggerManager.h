// The application's trigger manager: installed into the engine base of a
// database, it tells the engine which tables have a trigger for an event
// and runs the trigger method of a table in the process that owns the
// engine context, with the record made current; a trigger that ends with
// an error (or answers a non-zero $0) refuses the change. It also serves
// as the trigger services of that process's database context.
// Thread rule: the engine calls it from the task that writes the record;
// it keeps no state besides the database.
#pragma once

#include <cstdint>

#include "database/VDBBaseContext.h"
#include "platform/core/VObject.h"
#include "platform/engine/DB8ZTriggers.h"

namespace ovak {

class V8ZDatabase;

class VB8ZTriggerManager : public VObject, public DB8ZTriggerManager, public IDBTriggerServices {
public:
    // inDatabase: the database whose engine base the manager serves (not owned).
    explicit VB8ZTriggerManager(V8ZDatabase* inDatabase) : fDatabase(inDatabase) {}

    // The engine's side.
    [[nodiscard]] VError CallTrigger(DB8Z_TriggerType inType, CDB8ZRecord* inRecord,
                                     CDB8ZBaseContext* inContext) override;
    bool IsTriggerExisting(DB8Z_TriggerType inType, int16_t inTableNumber) override;
    // Runs the trigger in the current task with that language context: error
    // 3 of "ovak" when the context's database context does not hold the
    // engine context; otherwise the trigger's error as a "8ZRT" code.
    [[nodiscard]] VError CallTriggerInCurrentTask(VDBLanguageContext* inContext, DB8Z_TriggerType inType,
                                                  CDB8ZRecord* inRecord, CDB8ZBaseContext* inEngineContext);
    // The same in the web process bound to the engine context, with that
    // process's language context (called in the web process).
    [[nodiscard]] VError CallTriggerInWebProcess(DB8Z_TriggerType inType, CDB8ZRecord* inRecord,
                                                 CDB8ZBaseContext* inEngineContext);

    // The database context's side.
    bool IsTriggerDefined(VDB8ZTableProxy* inTable, uint8_t inAction) override;
    bool AreAllTriggersEnabled() override;
    [[nodiscard]] int32_t ExecuteTrigger(VDBLanguageContext* inContext, VDB8ZTableProxy* inTable, uint8_t inAction,
                                         int32_t inOption, champvar_template<256>* ioResult) override;

    V8ZDatabase* GetDatabase() const { return fDatabase; }

    // The name under which the trigger method of a table is registered with
    // the language root: the method path of the table's trigger.
    static void GetTriggerMethodName(VDB8ZTableProxy* inTable, VString& outName);

    // What says whether all triggers are enabled (the host application
    // database's switch); null: they are. Returns the previous one.
    using AllTriggersEnabledQuery = bool (*)();
    static AllTriggersEnabledQuery SetAllTriggersEnabledQuery(AllTriggersEnabledQuery inQuery);

private:
    V8ZDatabase* fDatabase;
};

// Installs a new manager into the database's engine base (a manager of
// ours installed before is deleted); nothing without an engine base.
void InstallTriggerManager(V8ZDatabase* inDatabase);
// Installs none and deletes the previous one when it is ours.
void UninstallTriggerManager(V8ZDatabase* inDatabase);

}  // namespace ovak

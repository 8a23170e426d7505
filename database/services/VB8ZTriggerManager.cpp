// The trigger manager: where the engine's trigger calls land, how the
// process that may run the trigger is chosen, and the run of the table's
// trigger method with the record made current in the process's table
// context. A refusal travels back to the engine as a "8ZRT" error code.
#include "database/services/VB8ZTriggerManager.h"

#include <atomic>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBDatabaseContext.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "project/VMethodPath.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VMessageCall.h"
#include "values/Conversions.h"

namespace ovak {

namespace {

std::atomic<VB8ZTriggerManager::AllTriggersEnabledQuery> sAllTriggersEnabled{nullptr};

// Thread-safety kind of a trigger method that may run preemptively.
constexpr int32_t kTriggerThreadSafety = 2;
// How long a trigger waits for the web process of its engine context (s).
constexpr int32_t kTriggerWebTimeOut = 3600;

VDBLanguageContext* trg_AttachedLanguageContext(CDB8ZBaseContext* inContext)
{
    return inContext != nullptr ? static_cast<VDBLanguageContext*>(inContext->GetAttachedData()) : nullptr;
}

}  // namespace

VB8ZTriggerManager::AllTriggersEnabledQuery VB8ZTriggerManager::SetAllTriggersEnabledQuery(
    AllTriggersEnabledQuery inQuery)
{
    return sAllTriggersEnabled.exchange(inQuery);
}

bool VB8ZTriggerManager::AreAllTriggersEnabled()
{
    AllTriggersEnabledQuery query = sAllTriggersEnabled.load();
    return query == nullptr || query();
}

bool VB8ZTriggerManager::IsTriggerExisting(DB8Z_TriggerType inType, int16_t inTableNumber)
{
    VDB8ZTableProxy* proxy = fDatabase != nullptr ? db_GetTableProxy(fDatabase, inTableNumber) : nullptr;
    if (proxy == nullptr || !proxy->AreTriggersEnabled() || !AreAllTriggersEnabled())
        return false;
    switch (inType) {
        case DB8Z_Trigger_SaveNew: return proxy->IsTriggerOnSaveNew();
        case DB8Z_Trigger_SaveExisting: return proxy->IsTriggerOnSaveExisting();
        case DB8Z_Trigger_Delete: return proxy->IsTriggerOnDelete();
    }
    return false;
}

bool VB8ZTriggerManager::IsTriggerDefined(VDB8ZTableProxy* inTable, uint8_t inAction)
{
    if (inTable == nullptr)
        return false;
    switch (inAction) {
        case kDBTrigger_SaveNew: return inTable->IsTriggerOnSaveNew();
        case kDBTrigger_SaveExisting: return inTable->IsTriggerOnSaveExisting();
        case kDBTrigger_Delete: return inTable->IsTriggerOnDelete();
        case kDBTrigger_Load: return inTable->IsTriggerOnLoad();
        default: return false;
    }
}

void VB8ZTriggerManager::GetTriggerMethodName(VDB8ZTableProxy* inTable, VString& outName)
{
    VString table;
    VDB8ZTableProxy::GetName(inTable, table);
    VMethodPath path;
    path.InitFromTriggerMethod(table);
    path.GetPath(outName);
}

VError VB8ZTriggerManager::CallTrigger(DB8Z_TriggerType inType, CDB8ZRecord* inRecord, CDB8ZBaseContext* inContext)
{
    VDBLanguageContext* context = trg_AttachedLanguageContext(inContext);
    if (fDatabase == nullptr || context == nullptr || inRecord == nullptr || inRecord->GetTable() == nullptr)
        return VE_OK;
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    // A thread that runs no process of ours runs the code of the context
    // that the engine context names (a test or a tool driving the base).
    if (current == nullptr)
        return CallTriggerInCurrentTask(context, inType, inRecord, inContext);
    VDBLanguageContext* own = current->GetLanguageContext();
    bool sameProcess = own != nullptr && own->GetParentOwner() == context->GetParentOwner();
    if (sameProcess) {
        VTask* task = current->GetTask();
        VDB8ZTableProxy* proxy = db_GetTableProxy(fDatabase, inRecord->GetTable()->GetNum());
        if (task == nullptr || !task->IsPreemptive() ||
            ShouldLaunchCodeInPreemptiveThread(fDatabase, db_GetTriggerMethodID(fDatabase, proxy), kTriggerThreadSafety))
            return CallTriggerInCurrentTask(context, inType, inRecord, inContext);
    }
    // Otherwise the web process bound to the engine context runs it, and
    // this thread waits for its answer; without a web server or such a
    // process nothing runs and the change goes on.
    VB8ZWebServices* web = GetB8ZWebServices();
    V8ZTaskConcrete* process =
        web != nullptr ? web->RetainWebProcessWithDBZ8ContextUUID(DB8ZGetContextID(inContext), kTriggerWebTimeOut,
                                                                  VString("REST"), VUUID())
                       : nullptr;
    if (process == nullptr)
        return VE_OK;
    VError result = VE_OK;
    if (process->GetTask() != nullptr) {
        VMessageCallFunctor<VError, VB8ZTriggerManager, decltype(&VB8ZTriggerManager::CallTriggerInWebProcess)> call(
            this, &VB8ZTriggerManager::CallTriggerInWebProcess, process->GetTask());
        result = call(inType, inRecord, inContext);
    }
    web->ReleaseWebProcess(process);
    return result;
}

VError VB8ZTriggerManager::CallTriggerInWebProcess(DB8Z_TriggerType inType, CDB8ZRecord* inRecord,
                                                   CDB8ZBaseContext* inEngineContext)
{
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    return CallTriggerInCurrentTask(current != nullptr ? current->GetLanguageContext() : nullptr, inType, inRecord,
                                    inEngineContext);
}

VError VB8ZTriggerManager::CallTriggerInCurrentTask(VDBLanguageContext* inContext, DB8Z_TriggerType inType,
                                                    CDB8ZRecord* inRecord, CDB8ZBaseContext* inEngineContext)
{
    VDBBaseContext* base = inContext != nullptr ? db_GetBaseContext(inContext->GetParentOwner()) : nullptr;
    if (base == nullptr || inEngineContext == nullptr || base->GetDB8ZBaseContext() != inEngineContext)
        return vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
    uint8_t action = (inType >= DB8Z_Trigger_SaveNew && inType <= DB8Z_Trigger_Delete) ? uint8_t(inType) : 0;
    VDBTableContext* table = base->GetTableContext(inRecord->GetTable()->GetNum(), true);
    if (table == nullptr)
        return vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
    // The database context runs its trigger through us for this call;
    // nested calls put back what they found.
    IDBTriggerServices* previous = base->GetTriggerServices();
    base->SetTriggerServices(this);
    int16_t result = 0;
    {
        VRefPtr<VDBRecord_db8z> wrapper(new VDBRecord_db8z(table, inRecord), false);
        result = base->CallTrigger(inContext->GetParentOwner(), wrapper.Get(), action);
    }
    base->SetTriggerServices(previous);
    if (result == 0)
        return VE_OK;
    // The refusal goes on the error stack as the trigger's language error
    // (not displayed) and back to the engine with the language component.
    VError code = LanguageErrorCode(result);
    VErrorContext::Current().Push(new VErrorBase(code));
    return code;
}

int32_t VB8ZTriggerManager::ExecuteTrigger(VDBLanguageContext* inContext, VDB8ZTableProxy* inTable, uint8_t inAction,
                                           int32_t /*inOption*/, champvar_template<256>* ioResult)
{
    VDBLanguageContext_interpreted* interpreted = VDBLanguageContext_interpreted::From(inContext);
    VDBLanguageRoot* root = interpreted != nullptr ? interpreted->GetRoot() : nullptr;
    if (root == nullptr || inTable == nullptr)
        return 0;
    VString name;
    GetTriggerMethodName(inTable, name);
    VRefPtr<V8ZTokens> tokens(root->RetainMethod(name), false);
    if (!tokens)
        return 0;   // the table's flags name a trigger that has no code: nothing refuses
    champvar_template<256> cells[1];
    BuildEmptyCV(CV_Undefined, 0, &cells[0]);
    // The trigger runs as its table's trigger code, so that break points
    // set in it (kept by its method identifier) stop it.
    VRefPtr<VTriggerMethodDesc> code(new VTriggerMethodDesc(inTable), false);
    int32_t err = interpreted->ExecuteTokens(tokens.Get(), name, 0, cells, code.Get());
    if (err == 0 && ioResult != nullptr) {
        effcv(ioResult);
        *ioResult = cells[0];
    } else {
        effcv(&cells[0]);
    }
    return err;
}

void InstallTriggerManager(V8ZDatabase* inDatabase)
{
    CDB8ZBase* base = inDatabase != nullptr ? db_GetEngineBase(inDatabase) : nullptr;
    if (base == nullptr)
        return;
    DB8ZTriggerManager* previous = DB8ZSetTriggerManager(base, new VB8ZTriggerManager(inDatabase));
    delete dynamic_cast<VB8ZTriggerManager*>(previous);
}

void UninstallTriggerManager(V8ZDatabase* inDatabase)
{
    CDB8ZBase* base = inDatabase != nullptr ? db_GetEngineBase(inDatabase) : nullptr;
    if (base == nullptr)
        return;
    DB8ZTriggerManager* previous = DB8ZSetTriggerManager(base, nullptr);
    delete dynamic_cast<VB8ZTriggerManager*>(previous);
}

}  // namespace ovak

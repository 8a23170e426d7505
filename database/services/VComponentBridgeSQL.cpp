// The SQL server bridge: method calls go to the caller's own language
// process, to the shared runner process through the queue, or to the
// cooperative process of the engine context; the caller waits for the
// result. Users are checked by the installed login rules only.
#include "database/services/VComponentBridgeSQL.h"

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "interpreter/V8ZTask.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

VComponentBridgeSQL::VComponentBridgeSQL(V8ZDatabase* inDatabase)
    : fQueue(new CB8ZMethodCallQueue), fCooperative(AdoptRef(new VCooperativeExecutor)), fDatabase(inDatabase)
{
    CB8ZMethodExecutor::SetSharedQueue(fQueue.get());
    CB8ZMethodExecutor::SetRunnerProcess(CB8ZMethodExecutor::kNoRunner);
    if (inDatabase != nullptr)
        CB8ZMethodExecutor::SetDatabase(inDatabase);
}

VComponentBridgeSQL::~VComponentBridgeSQL()
{
    fCooperative->Stop();
    if (CB8ZMethodExecutor::GetSharedQueue() == fQueue.get())
        CB8ZMethodExecutor::SetSharedQueue(nullptr);
    if (fMainBase != nullptr)
        fMainBase->Release();
}

VError VComponentBridgeSQL::StartProcessing(CDB8ZBase* inBase)
{
    if (inBase != nullptr)
        inBase->Retain();
    if (fMainBase != nullptr)
        fMainBase->Release();
    fMainBase = inBase;
    return Start8ZMethodExecutor();
}

VError VComponentBridgeSQL::StopProcessing()
{
    if (fMainBase != nullptr)
        fMainBase->Release();
    fMainBase = nullptr;
    fCooperative->Stop();
    return VE_OK;
}

CDB8ZBase* VComponentBridgeSQL::RetainMainDB(const char*) const
{
    if (fMainBase != nullptr)
        fMainBase->Retain();
    return fMainBase;
}

VError VComponentBridgeSQL::Authenticate(VString& ioUser, VString& ioPassword, bool inFlag, int32_t* outUserID)
{
    auto message = AdoptRef(new VCooperativeMessage(ioUser, ioPassword, inFlag, outUserID));
    return message->Run() ? VE_OK : kBridgeErr_LoginRefused;
}

VError VComponentBridgeSQL::ExecuteCooperatively(ICooperativeAction* inAction, CDB8ZBaseContext* inContext)
{
    if (inAction == nullptr)
        return VE_OK;
    return fCooperative->Execute(inAction, inContext);
}

VValueSingle* VComponentBridgeSQL::Execute8ZMethod(const VString* inDatabaseID, const VString& inName,
                                                   uint16_t inResultType, const std::vector<VValueSingle*>* inParams,
                                                   CDB8ZBaseContext* inContext, const VString& inUser,
                                                   const VString& inPassword, bool inFlag, VError& outError,
                                                   const VUUID& inID)
{
    outError = VE_OK;
    CB8ZMethodCall call;
    call.fDatabaseID = inDatabaseID;
    call.fMethodName = &inName;
    call.fResultType = inResultType;
    call.fParameters = inParams;
    call.fBaseContext = inContext;
    call.fUserName = &inUser;
    call.fPassword = &inPassword;
    call.fPasswordFlag = inFlag;
    call.fCallUUID = inID;
    if (CB8ZMethodExecutor::CanExecuteDirectly()) {
        CB8ZMethodExecutor::Execute(&call, 0);
    } else {
        fQueue->Push(&call);
        if (!CB8ZMethodExecutor::Start()) {
            // No runner: take the call back unless a runner already has it.
            if (fQueue->Remove(&call)) {
                outError = kBridgeErr_NoLanguageProcess;
                return nullptr;
            }
        }
        (void)call.fCompletion->Lock();
    }
    outError = call.fError;
    return call.TakeResult();
}

VValueSingle* VComponentBridgeSQL::Execute8ZDBMethod(const VString* inDatabaseID, CDB8ZBaseContext* inContext,
                                                     int16_t inMethod, uint16_t inResultType,
                                                     const std::vector<VValueSingle*>* inParams,
                                                     const VString& inUser, const VString& inPassword, bool inFlag,
                                                     VError& outError, int32_t* outUserID, const VUUID& inID)
{
    outError = VE_OK;
    std::unique_ptr<VB8ZMethodRunner> probe(NewB8ZMethodRunner());
    if (!probe || !probe->IsDatabaseMethodDefined(inMethod)) {
        outError = kBridgeErr_MethodNotFound;
        return nullptr;
    }
    probe.reset();
    CB8ZMethodCall call;
    call.fDatabaseID = inDatabaseID;
    call.fDatabaseMethod = inMethod;
    call.fResultType = inResultType;
    call.fParameters = inParams;
    call.fUserName = &inUser;
    call.fPassword = &inPassword;
    call.fPasswordFlag = inFlag;
    call.fCallUUID = inID;
    if (inContext != nullptr) {
        DBMethodAction action(&call, inID);
        outError = ExecuteCooperatively(&action, inContext);
    } else if (CB8ZMethodExecutor::CanExecuteDirectly()) {
        CB8ZMethodExecutor::Execute(&call, 0);
        outError = call.fError;
    } else {
        outError = kBridgeErr_NoLanguageProcess;
    }
    if (outUserID != nullptr)
        *outUserID = call.fUserNumber;
    return call.TakeResult();
}

bool VComponentBridgeSQL::AreTriggersEnabled(const VString& inTable) const
{
    if (fDatabase == nullptr)
        return false;
    short number = fDatabase->FindTableNoByName(inTable);
    VDB8ZTableProxy* proxy = number > 0 ? fDatabase->GetCritHandle(number) : nullptr;
    return proxy != nullptr && proxy->AreTriggersEnabled();
}

VError VComponentBridgeSQL::EnableTriggers(const VString& inTable, bool inEnabled)
{
    short number = fDatabase != nullptr ? fDatabase->FindTableNoByName(inTable) : 0;
    VDB8ZTableProxy* proxy = number > 0 ? fDatabase->GetCritHandle(number) : nullptr;
    if (proxy == nullptr)
        return kBridgeErr_NoTable;
    proxy->SetTriggersEnabled(inEnabled);
    return VE_OK;
}

bool VComponentBridgeSQL::CurrentTaskHasLanguageContext() const
{
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    return current != nullptr && current->GetLanguageContext() != nullptr;
}

}  // namespace ovak

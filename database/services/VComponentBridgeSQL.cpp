// The SQL server bridge: method calls go to the caller's own language
// process, to the shared runner process through the queue, or to the
// cooperative process of the engine context; the caller waits for the
// result. Users are checked by the installed login rules only; schemas and
// their permissions go to the security manager's side, paths and the
// all-triggers switch to the application database's host side.
#include "database/services/VComponentBridgeSQL.h"

#include <atomic>
#include <memory>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/services/detail/VB8ZSchemaSecurity.h"
#include "interpreter/processes/V8ZTask.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/run/VSQLErrors.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VPictureValue.h"
#include "platform/engine/DB8Z.h"
#include "values/PictureFiles8Z.h"

namespace ovak {

namespace {
// Not owned. Each method loads this pointer once into a local and tests that copy, so a swap to
// null by another thread cannot fall between test and call. Whoever installs a host must keep it
// alive until calls that already loaded it have returned.
std::atomic<VB8ZSQLHost*> sSQLHost{nullptr};
std::atomic<VB8ZSchemaSecurity*> sSchemaSecurity{nullptr};

// The toolbox's error for a database without a resources folder.
constexpr VError kNoResourcesFolder = MakeError(kCOMPONENT_TOOLBOX, 650);
}  // namespace

VB8ZSQLHost* SetB8ZSQLHost(VB8ZSQLHost* inHost) { return sSQLHost.exchange(inHost); }
VB8ZSQLHost* GetB8ZSQLHost() { return sSQLHost.load(); }
VB8ZSchemaSecurity* SetB8ZSchemaSecurity(VB8ZSchemaSecurity* inSecurity) { return sSchemaSecurity.exchange(inSecurity); }
VB8ZSchemaSecurity* GetB8ZSchemaSecurity() { return sSchemaSecurity.load(); }

VComponentBridgeSQL::VComponentBridgeSQL(V8ZDatabase* inDatabase)
    : fQueue(new CB8ZMethodCallQueue), fCooperative(AdoptRef(new VCooperativeExecutor)), fDatabase(inDatabase)
{
    // The executor gets a bare pointer while fQueue keeps ownership, so the destructor has to
    // withdraw it.
    CB8ZMethodExecutor::SetSharedQueue(fQueue.get());
    CB8ZMethodExecutor::SetRunnerProcess(CB8ZMethodExecutor::kNoRunner);
    // A null database leaves whatever the executor already has instead of clearing it.
    if (inDatabase != nullptr)
        CB8ZMethodExecutor::SetDatabase(inDatabase);
}

VComponentBridgeSQL::~VComponentBridgeSQL()
{
    // Stopping comes first, while all members still exist: callers waiting for a cooperative
    // process are answered and the processes are told to end.
    fCooperative->Stop();
    // Withdrawn only if it is still this bridge's queue, since another bridge constructed later
    // will have put its own in place.
    if (CB8ZMethodExecutor::GetSharedQueue() == fQueue.get())
        CB8ZMethodExecutor::SetSharedQueue(nullptr);
    // The database may go away after the bridge: calls must not reach it.
    if (fDatabase != nullptr && CB8ZMethodExecutor::GetDatabase() == fDatabase)
        CB8ZMethodExecutor::SetDatabase(nullptr);
    if (fMainBase != nullptr)
        fMainBase->Release();
}

VError VComponentBridgeSQL::StartProcessing(CDB8ZBase* inBase)
{
    // The new base is retained before the old one is released, because both may be the same
    // object. With one reference held, the count goes 1, 2, 1; the other order would reach 0 and
    // could destroy the base about to be stored.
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
    // Cleared so that neither the destructor nor a later StartProcessing releases the same
    // reference again.
    fMainBase = nullptr;
    // This empties the executor's list but does not close it: a later cooperative call creates a
    // fresh process for its context.
    fCooperative->Stop();
    return VE_OK;
}

// The caller must release a non-null result. It is null before StartProcessing and after
// StopProcessing, and the name argument is ignored.
CDB8ZBase* VComponentBridgeSQL::RetainMainDB(const char*) const
{
    if (fMainBase != nullptr)
        fMainBase->Retain();
    return fMainBase;
}

VError VComponentBridgeSQL::Authenticate(VString& ioUser, VString& ioPassword, bool inFlag, int32_t* outUserID)
{
    // The message checks the login in the main task when the caller is preemptive, waiting up to
    // 30000 ms, and in place otherwise. A time-out and a refusal both come back as false and so
    // give the same error. The user number is written only on acceptance.
    auto message = AdoptRef(new VCooperativeMessage(ioUser, ioPassword, inFlag, outUserID));
    return message->Run() ? VE_OK : kBridgeErr_LoginRefused;
}

VError VComponentBridgeSQL::ExecuteCooperatively(ICooperativeAction* inAction, CDB8ZBaseContext* inContext)
{
    // Nothing to do counts as success here; the executor itself would answer a null action with
    // the missing-value error. A null context with a real action still gets that error.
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
    // The call lives on this stack frame and stores pointers to the caller's arguments. The
    // function may therefore return only when no runner can still reach it: after running in
    // place, after taking it back from the queue, or after the completion event.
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
    // A caller that can run language code itself bypasses the queue, so it does not wait for the
    // shared runner.
    if (CB8ZMethodExecutor::CanExecuteDirectly()) {
        CB8ZMethodExecutor::Execute(&call, 0);
    } else {
        // Queued before the runner is started, so that a runner coming up finds the call already
        // there.
        fQueue->Push(&call);
        if (!CB8ZMethodExecutor::Start()) {
            // No runner: take the call back unless a runner already has it.
            if (fQueue->Remove(&call)) {
                // Remove succeeded, so no runner holds the call and leaving the frame is allowed.
                // Had it failed, a runner would already own the work and control would fall
                // through to the wait.
                outError = kBridgeErr_NoLanguageProcess;
                return nullptr;
            }
        }
        (void)call.fCompletion->Lock();
    }
    outError = call.fError;
    // Ownership of the value passes to the caller before the local call is destroyed.
    return call.TakeResult();
}

VValueSingle* VComponentBridgeSQL::Execute8ZDBMethod(const VString* inDatabaseID, CDB8ZBaseContext* inContext,
                                                     int16_t inMethod, uint16_t inResultType,
                                                     const std::vector<VValueSingle*>* inParams,
                                                     const VString& inUser, const VString& inPassword, bool inFlag,
                                                     VError& outError, int32_t* outUserID, const VUUID& inID)
{
    outError = VE_OK;
    // This runner is only asked whether the method is defined and is dropped before the real call.
    // If none can be made, the method counts as not found, and outUserID stays unwritten on that
    // return.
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
    // An engine context selects its cooperative process even if the caller could run the method
    // directly. The action executes the call there and returns the call's error, which becomes
    // outError.
    if (inContext != nullptr) {
        DBMethodAction action(&call, inID);
        outError = ExecuteCooperatively(&action, inContext);
    } else if (CB8ZMethodExecutor::CanExecuteDirectly()) {
        CB8ZMethodExecutor::Execute(&call, 0);
        outError = call.fError;
    } else {
        // Unlike Execute8ZMethod, this path never queues the call or starts the shared runner:
        // without a context, the caller must be able to run it in place.
        outError = kBridgeErr_NoLanguageProcess;
    }
    // Past the probe this is written on failure as well, so outError has to be checked before the
    // number is used.
    if (outUserID != nullptr)
        *outUserID = call.fUserNumber;
    return call.TakeResult();
}

bool VComponentBridgeSQL::AreTriggersEnabled(const VString& inTable) const
{
    // False therefore means either switched off or not found; the two are not told apart here.
    if (fDatabase == nullptr)
        return false;
    short number = fDatabase->FindTableNoByName(inTable);
    VDB8ZTableProxy* proxy = number > 0 ? fDatabase->GetCritHandle(number) : nullptr;
    return proxy != nullptr && proxy->AreTriggersEnabled();
}

VError VComponentBridgeSQL::EnableTriggers(const VString& inTable, bool inEnabled)
{
    // Without a database the number is 0, which fails the test for a positive table number below
    // and ends in the same error as an unknown name.
    short number = fDatabase != nullptr ? fDatabase->FindTableNoByName(inTable) : 0;
    VDB8ZTableProxy* proxy = number > 0 ? fDatabase->GetCritHandle(number) : nullptr;
    if (proxy == nullptr)
        return kBridgeErr_NoTable;
    proxy->SetTriggersEnabled(inEnabled);
    return VE_OK;
}

VError VComponentBridgeSQL::GetDBResourcePath(VFilePath& outPath) const
{
    VB8ZSQLHost* host = sSQLHost.load();
    VFilePath folder;
    // No host, a refusal by the host and an empty path all give one error. The local folder keeps
    // outPath untouched in each case.
    if (host == nullptr || !host->GetResourcesFolder(folder) || folder.GetPath().IsEmpty())
        return kNoResourcesFolder;
    outPath = folder;
    return VE_OK;
}

VError VComponentBridgeSQL::GetDBStructurePath(VFilePath& outPath) const
{
    VB8ZSQLHost* host = sSQLHost.load();
    // Filled in a local first, so a host that writes to it and then answers false cannot alter
    // outPath. The result is VE_OK either way, so only the path tells the caller whether a file
    // was found.
    VFilePath file;
    if (host != nullptr && host->GetStructureFile(file))
        outPath = file;
    return VE_OK;
}

VPicture* VComponentBridgeSQL::LoadPictureFromFile(VFile& inFile) const
{
    VMemoryBuffer<> content;
    if (inFile.GetContent(content) != VE_OK || content.GetDataSize() == 0)
        return nullptr;
    // The kind is derived from the bytes, not from the file's name, so a wrong extension does not
    // matter.
    VString kind = GetPictureKindOfData(content.GetDataPtr(), content.GetDataSize());
    if (kind.IsEmpty())
        return nullptr;
    // Held by a smart pointer so that a failed decode frees the picture; release() then hands it
    // to the caller.
    auto picture = std::make_unique<VPicture>();
    if (picture->FromPtr(content.GetDataPtr(), content.GetDataSize(), kind) != VE_OK)
        return nullptr;
    return picture.release();
}

VError VComponentBridgeSQL::ConvertImageToPreferredFormat(VValueSingle& ioPicture,
                                                          const std::vector<VString*>& inFormats) const
{
    // The leading :: is required: the plain name would find this member function and call it again
    // without end.
    VError err = ::ConvertImageToPreferredFormat(ioPicture, inFormats);
    return err == VE_UNIMPLEMENTED ? kBridgeErr_NoLanguageProcess : err;
}

bool VComponentBridgeSQL::AccessIsGranted(int32_t inSchema, const std::set<int32_t>& inRead,
                                          const std::set<int32_t>& inWrite, const std::set<int32_t>& inAll) const
{
    VB8ZSchemaSecurity* security = sSchemaSecurity.load();
    // Without a security manager, access is denied.
    return security != nullptr && security->SQLSchemaAreGranted(inSchema, inRead, inWrite, inAll);
}

namespace {

// The security manager's side when the named schema exists, else null
// with 1111 in outError.
VB8ZSchemaSecurity* sqlb_ExistingSchema(const VString& inName, VError& outError)
{
    VB8ZSchemaSecurity* security = sSchemaSecurity.load();
    // A missing security manager is reported just like a missing schema.
    outError = security != nullptr && security->SchemaExists(inName) ? VE_OK : kBridgeErr_NoSchema;
    return outError == VE_OK ? security : nullptr;
}

// The schema change is made while the caller evaluates inError, so it has already happened on
// entry. Validate runs only if it succeeded.
VError sqlb_Validated(VB8ZSchemaSecurity* inSecurity, VError inError)
{
    if (inError != VE_OK)
        return inError;
    inSecurity->Validate();
    return VE_OK;
}

}  // namespace

VError VComponentBridgeSQL::CreateSchema(const VString& inName, int32_t inSchema)
{
    VB8ZSchemaSecurity* security = sSchemaSecurity.load();
    if (security == nullptr)
        return kBridgeErr_NoSchema;
    if (security->SchemaExists(inName))
        return kBridgeErr_SchemaExists;
    // Everyone may read and write a new schema; nobody has all rights.
    VError err = security->SQLSchemaCreate(inSchema, inName);
    // Each step runs only if the one before succeeded; the first error skips the rest, and
    // Validate too, and is returned.
    if (err == VE_OK)
        err = security->SQLSchemaGrant(kSchemaPermission_Read, inSchema, kSchemaGroup_Everybody);
    if (err == VE_OK)
        err = security->SQLSchemaGrant(kSchemaPermission_Write, inSchema, kSchemaGroup_Everybody);
    if (err == VE_OK)
        err = security->SQLSchemaGrant(kSchemaPermission_All, inSchema, kSchemaGroup_Nobody);
    return sqlb_Validated(security, err);
}

VError VComponentBridgeSQL::DropSchema(const VString& inName, int32_t inSchema)
{
    VError err;
    VB8ZSchemaSecurity* security = sqlb_ExistingSchema(inName, err);
    // The name only proves existence, while the number selects what is deleted. The caller must
    // pass a pair that belongs to the same schema; renaming, granting and revoking rely on this
    // too.
    return security == nullptr ? err : sqlb_Validated(security, security->SQLSchemaDelete(inSchema));
}

VError VComponentBridgeSQL::RenameSchema(const VString& inName, int32_t inSchema, const VString& inNewName)
{
    VError err;
    VB8ZSchemaSecurity* security = sqlb_ExistingSchema(inName, err);
    return security == nullptr ? err : sqlb_Validated(security, security->SQLSchemaRename(inSchema, inNewName));
}

VError VComponentBridgeSQL::GrantPermissionsForSchema(const VString& inName, int32_t inSchema, int32_t inPermission,
                                                      const VString& inGroup)
{
    VError err;
    VB8ZSchemaSecurity* security = sqlb_ExistingSchema(inName, err);
    if (security == nullptr)
        return err;
    int32_t group = security->FindGroupByName(inGroup);
    // Group number 0 means not found. The schema is checked earlier, so if both names are unknown
    // the schema error wins.
    if (group == 0)
        return kBridgeErr_NoGroup;
    return sqlb_Validated(security, security->SQLSchemaGrant(inPermission, inSchema, group));
}

VError VComponentBridgeSQL::RevokePermissionsForSchema(const VString& inName, int32_t inSchema, int32_t inPermission)
{
    VError err;
    VB8ZSchemaSecurity* security = sqlb_ExistingSchema(inName, err);
    // No group is passed: the permission is revoked by its kind and the schema number alone.
    return security == nullptr ? err : sqlb_Validated(security, security->SQLSchemaRevoke(inPermission, inSchema));
}

bool VComponentBridgeSQL::DisplaySQLErrorDialog(VError inError, const VString& inText, const VString* inDetails,
                                                int32_t inStart, int32_t inEnd)
{
    // In a language process the error is raised in its running code: the
    // process's error-catching method gets it (the code goes on), or it is
    // shown and the code stops. Elsewhere it waits on the task's stack.
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VDBLanguageContext* context = current != nullptr ? current->GetLanguageContext() : nullptr;
    // A bridge without a database takes this branch even inside a language process, and the caller
    // is told to go on.
    if (fDatabase == nullptr || context == nullptr) {
        (void)procerrBeginEndSQL(nullptr, inError, inText, inDetails, inStart, inEnd, false);
        return false;
    }
    // The block ties the error to the running context and must live until it has been raised; only
    // then is the context asked whether its code has to stop.
    calcblock block(context);
    (void)procerrBeginEndSQL(&block, inError, inText, inDetails, inStart, inEnd, true);
    return sql_MustStopRunningCode(context);
}

bool VComponentBridgeSQL::AreAllTriggersEnabled() const
{
    VB8ZSQLHost* host = sSQLHost.load();
    return host == nullptr || host->AreAllTriggersEnabled();
}

void VComponentBridgeSQL::EnableAllTriggers(bool inEnabled)
{
    // Without a host the request is dropped, and AreAllTriggersEnabled goes on answering true.
    if (VB8ZSQLHost* host = sSQLHost.load())
        host->EnableAllTriggers(inEnabled);
}

bool VComponentBridgeSQL::CurrentTaskHasLanguageContext() const
{
    // A task may exist without a language context, so both are tested, as in
    // DisplaySQLErrorDialog.
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    return current != nullptr && current->GetLanguageContext() != nullptr;
}

}  // namespace ovak

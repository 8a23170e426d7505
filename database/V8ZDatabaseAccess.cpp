// The free accessors of a database (V8ZDatabaseAccess.h): each forwards to
// the member of the same name.
#include "database/V8ZDatabaseAccess.h"

#include <atomic>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"

namespace ovak {

VDB8ZTableProxy* db_GetTableProxy(const V8ZDatabase* inDatabase, short inTable)
{
    return inDatabase->GetCritHandle(inTable);
}

short db_GetLastTableNo(const V8ZDatabase* inDatabase)
{
    return inDatabase->GetLastTableNo();
}

short db_FindTableNoByName(const V8ZDatabase* inDatabase, const VString& inName)
{
    return inDatabase->FindTableNoByName(inName);
}

bool db_IsRemote(const V8ZDatabase* inDatabase)
{
    return inDatabase->IsRemote();
}

void db_GetID(const V8ZDatabase* inDatabase, VString& outID)
{
    inDatabase->GetID(outID);
}

::VVirtualStructure* db_GetVirtualStructure(const V8ZDatabase* inDatabase, bool inSecond)
{
    return inDatabase->GetVirtualStructure(inSecond);
}

bool db_LocalizeStrSharpCode(const V8ZDatabase* inDatabase, int inList, int inIndex, VString& outText)
{
    return inDatabase->LocalizeStrSharpCode(inList, inIndex, outText);
}

CDB8ZBase* db_GetEngineBase(const V8ZDatabase* inDatabase)
{
    return inDatabase->GetDB8ZBase();
}

void db_GetComponents(const V8ZDatabase* inDatabase, std::vector<V8ZDatabase*>& outComponents)
{
    inDatabase->GetComponents(outComponents);
}

VFolder* db_RetainResourcesFolder(const V8ZDatabase* inDatabase)
{
    return inDatabase->RetainResourcesFolder();
}

int32_t db_GetTriggerMethodID(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    return inDatabase->GetTriggerMethodID(inTable);
}

bool db_WithDotSyntax(const V8ZDatabase* inDatabase)
{
    return inDatabase->WithDotSyntax();
}

VMethodList* db_GetProjectMethodList(const V8ZDatabase* inDatabase)
{
    return inDatabase->GetProjectMethodList();
}

int32_t db_GetDatabaseTypeFromBag(const VValueBag* inBag, ECompilerLastOpeningMode* outMode)
{
    return V8ZDatabase::GetDatabaseTypeFromBag(inBag, outMode);
}

void db_ReloadParam(V8ZDatabase* ioDatabase)
{
    ioDatabase->ReloadParam();
}

void db_GetName(const V8ZDatabase* inDatabase, VString& outName, bool inWithoutExtension)
{
    inDatabase->GetName(outName, inWithoutExtension);
}

VFormList* db_GetFormList(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    return inTable != nullptr ? inDatabase->GetTableFormList(inTable) : inDatabase->GetProjectFormList();
}

VJSONObject* db_RetainStorageObject(const V8ZDatabase* inDatabase)
{
    return inDatabase->RetainStorageObject();
}

bool db_IsComponent(const V8ZDatabase* inDatabase)
{
    return inDatabase->IsComponent();
}

bool db_IsUnrestrictedAccessToHostFromCommands(const V8ZDatabase* inDatabase)
{
    return inDatabase->IsUnrestrictedAccessToHostFromCommands();
}

int32_t db_GetMethodIDFromName(const V8ZDatabase* inDatabase, const VString& inName)
{
    return inDatabase->GetMethodIDFromName(inName);
}

VMethodInfo* db_RetainMethodInfo(const V8ZDatabase* inDatabase, int32_t inMethodID)
{
    return inDatabase->RetainMethodInfo(inMethodID);
}

int32_t db_ExecuteDatabaseMethod(V8ZDatabase* inDatabase, VDBLanguageContext* inContext, short inIndex,
                                 int32_t inCount, champvar_template<256>* ioCells)
{
    return inDatabase->ExecuteDatabaseMethod(inContext, inIndex, inCount, ioCells);
}

bool db_IsDatabaseMethodDefined(const V8ZDatabase* inDatabase, short inIndex)
{
    return inDatabase->IsDatabaseMethodDefined(inIndex);
}

namespace {
std::atomic<db_RemoteStructureCheck> sRemoteStructureCheck{nullptr};
}   // namespace

void db_SetRemoteStructureCheck(db_RemoteStructureCheck inCheck) { sRemoteStructureCheck.store(inCheck); }

void db_CheckForStructureUpdate()
{
    auto* host = dynamic_cast<V8ZDatabase_engine*>(db_GetHostDatabase());
    if (host == nullptr)
        return;
    if (host->IsRemote()) {
        if (db_RemoteStructureCheck check = sRemoteStructureCheck.load())
            check(host);
        return;
    }
    host->SynchronizeFromDB8ZStructure(false, nullptr);
}

}  // namespace ovak

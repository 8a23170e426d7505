// The interpreter's database calls answered by the field access of the
// current records, the table proxies and the host database with its
// components.
#include "database/VInterpreterDatabaseCalls.h"

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldAccess.h"
#include "database/VDBTableContext.h"
#include "interpreter/VDatabaseCalls.h"

namespace ovak {

namespace {

static_assert(kFieldCall_OK == kDBRec_OK && kFieldCall_NoTable == kDBRec_NoSuchField &&
                  kFieldCall_BadKind == kDBRec_BadKind && kFieldCall_BlobRefused == kDBRec_BlobRefused &&
                  kFieldCall_OutOfRange == kDBRec_OutOfRange,
              "the field calls answer the records' codes");

int dbic_ReadField(VDB8ZTableProxy* inTable, short inField, champvar_template<256>* ioCell,
                   VDBLanguageContext* inContext)
{
    return movecrit(inTable, inField, ioCell, inContext, false);
}

VDB8ZTableProxy* dbic_TableOfContext(VDBLanguageContext* inContext, int16_t inTable)
{
    return GetCritHandle(dbfield::DatabaseOf(inContext), inTable);
}

const V8ZPluginList* dbic_PluginListOf(const V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? inDatabase->GetPluginList() : nullptr;
}

void dbic_GetDatabaseID(const V8ZDatabase* inDatabase, VString& outID)
{
    outID.Clear();
    if (inDatabase != nullptr)
        inDatabase->GetID(outID);
}

V8ZDatabase* dbic_FindOpenDatabase(const VString& inID)
{
    V8ZDatabase* host = db_GetHostDatabase();
    if (inID.IsEmpty() || host == nullptr)
        return host;
    VString hostID;
    host->GetID(hostID);
    if (hostID == inID)
        return host;
    return host->GetComponent(inID);
}

VMethodInfo* dbic_RetainHostMethodInfo(const VString& inName)
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr ? host->RetainRunnableMethodInfo(inName) : nullptr;
}

V8ZDatabaseCalls dbic_Calls()
{
    V8ZDatabaseCalls calls;
    calls.fResolveFieldToken = &dbfield::ResolveFieldToken;
    calls.fReadField = &dbic_ReadField;
    calls.fWriteField = &setcrit;
    calls.fWriteFieldCharacter = &setcritchar;
    calls.fTableOfContext = &dbic_TableOfContext;
    calls.fPluginListOf = &dbic_PluginListOf;
    calls.fGetDatabaseID = &dbic_GetDatabaseID;
    calls.fFindOpenDatabase = &dbic_FindOpenDatabase;
    calls.fRetainHostMethodInfo = &dbic_RetainHostMethodInfo;
    return calls;
}

}  // namespace

void db_InstallInterpreterCalls()
{
    static const V8ZDatabaseCalls sCalls = dbic_Calls();
    SetDatabaseCalls(&sCalls);
}

}  // namespace ovak

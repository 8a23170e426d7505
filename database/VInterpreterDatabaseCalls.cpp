// The interpreter's database calls answered by the field access of the
// current records, the table proxies, the form lists and the host database
// with its components; the code descriptors' calls with them.
#include "database/VInterpreterDatabaseCalls.h"

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseFromID.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBFieldAccess.h"
#include "database/VDBTableContext.h"
#include "database/VFormList.h"
#include "database/VInterpretedDatabaseRunner.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDatabaseCalls.h"

namespace ovak {

namespace {

// The interpreter's codes and the records' are two enumerations: compared as
// the numbers they both are.
static_assert(int(kFieldCall_OK) == int(kDBRec_OK) && int(kFieldCall_NoTable) == int(kDBRec_NoSuchField) &&
                  int(kFieldCall_BadKind) == int(kDBRec_BadKind) &&
                  int(kFieldCall_BlobRefused) == int(kDBRec_BlobRefused) &&
                  int(kFieldCall_OutOfRange) == int(kDBRec_OutOfRange),
              "the field calls answer the records' codes");

// Adapts movecrit to the read slot's signature by fixing its last argument to false. The write
// slots need no such adapter and take setcrit and setcritchar directly.
int dbic_ReadField(VDB8ZTableProxy* inTable, short inField, champvar_template<256>* ioCell,
                   VDBLanguageContext* inContext)
{
    return movecrit(inTable, inField, ioCell, inContext, false);
}

// The table number is resolved in the database the context belongs to, so the same number can give
// different tables in a component and in its host.
VDB8ZTableProxy* dbic_TableOfContext(VDBLanguageContext* inContext, int16_t inTable)
{
    return GetCritHandle(dbfield::DatabaseOf(inContext), inTable);
}

const V8ZPluginList* dbic_PluginListOf(const V8ZDatabase* inDatabase)
{
    return inDatabase != nullptr ? inDatabase->GetPluginList() : nullptr;
}

// Clears first, so that a null database gives an empty identifier and not whatever outID held
// before.
void dbic_GetDatabaseID(const V8ZDatabase* inDatabase, VString& outID)
{
    outID.Clear();
    if (inDatabase != nullptr)
        inDatabase->GetID(outID);
}

V8ZDatabase* dbic_FindOpenDatabase(const VString& inID) { return db_GetDatabaseFromID(inID); }

// The result is retained for the caller, who must release it; it is null when no host database is
// open.
VMethodInfo* dbic_RetainHostMethodInfo(const VString& inName)
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr ? host->RetainRunnableMethodInfo(inName) : nullptr;
}

// Picks the database in order: the process's own, then the host, then a neutral object, so that
// the error-catching method can run even with no database open.
void dbic_RunOnErrorCallback(VDBLanguageContext* inContext, V8ZDatabase* inProcessDatabase, int16_t inError)
{
    V8ZDatabase* database = inProcessDatabase != nullptr ? inProcessDatabase : db_GetHostDatabase();
    // Built on the first call, whether it is needed or not, and kept until the program ends.
    static V8ZDatabase sNeutralDatabase;
    if (database == nullptr)
        database = &sNeutralDatabase;
    // Must come before the callback: the database object runs its code through the installed
    // runner. It leaves a runner that is already there in place.
    InstallInterpretedDatabaseRunner();
    database->ExecuteOnErrorCallback(inContext, inError);
}

// Fills the table that the interpreter calls through. A call added to V8ZDatabaseCalls needs its
// entry here as well.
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
    calls.fRunOnErrorCallback = &dbic_RunOnErrorCallback;
    return calls;
}

// The code descriptors' calls.
VCodeDescDatabaseCalls dbic_CodeDescCalls()
{
    // The functions below capture nothing, so they hold no state and depend only on their
    // arguments. Except for the table of fFormList, they test no pointer themselves: those that
    // call a member need a non-null database, list or table from the caller.
    VCodeDescDatabaseCalls calls;
    calls.fHostDatabase = &db_GetHostDatabase;
    calls.fGetComponents = [](const V8ZDatabase* inHost, std::vector<V8ZDatabase*>& outComponents) {
        inHost->GetComponents(outComponents);
    };
    calls.fGetID = [](const V8ZDatabase* inDatabase, VString& outID) { inDatabase->GetID(outID); };
    calls.fGetName = [](const V8ZDatabase* inDatabase, VString& outName) { inDatabase->GetName(outName, true); };
    calls.fLocalizationManager = [](const V8ZDatabase* inDatabase) { return inDatabase->GetLocalizationManager(); };
    calls.fFileSystemNamespace = [](const V8ZDatabase* inDatabase) { return inDatabase->GetFileSystemNamespace(); };
    // The last two arguments of IsObjectEditable are fixed at 0 and null, so callers of this entry
    // can vary only the kind and the identifier.
    calls.fIsObjectEditable = [](const V8ZDatabase* inDatabase, uint32_t inKind, int32_t inID) {
        return inDatabase->IsObjectEditable(inKind, inID, 0, nullptr);
    };
    // Passes on a retained info, which the caller must release.
    calls.fRetainMethodInfo = [](const V8ZDatabase* inDatabase, int32_t inMethodID) {
        return inDatabase->RetainMethodInfo(inMethodID);
    };
    calls.fMethodIDFromName = [](const V8ZDatabase* inDatabase, const VString& inName) {
        return inDatabase->GetMethodIDFromName(inName);
    };
    calls.fDatabaseMethodID = [](const V8ZDatabase* inDatabase, int16_t inKind) {
        return inDatabase->GetDatabaseMethodID(inKind);
    };
    calls.fTriggerMethodID = [](const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable) {
        return inDatabase->GetTriggerMethodID(inTable);
    };
    // A null table is a valid request here and selects the project forms; a table selects its own
    // forms. The list returned is what fFormNameFromID and fFormIDFromName take.
    calls.fFormList = [](const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable) {
        return inTable != nullptr ? inDatabase->GetTableFormList(inTable) : inDatabase->GetProjectFormList();
    };
    calls.fFormNameFromID = [](const VFormList* inList, int32_t inFormID, VString& outName) {
        return inList->GetFormNameFromID(inFormID, outName);
    };
    calls.fFormIDFromName = [](const VFormList* inList, const VString& inName) {
        return inList->GetFormIDFromName(inName);
    };
    // Asks the database's own member, while fCheckedTable below goes through the free
    // GetCritHandle, the lookup dbic_TableOfContext also uses. Keep the two entries apart, since
    // they are different functions.
    calls.fDatabaseTable = [](const V8ZDatabase* inDatabase, short inTable) {
        return inDatabase->GetCritHandle(inTable);
    };
    calls.fCheckedTable = [](V8ZDatabase* inDatabase, short inTable) { return GetCritHandle(inDatabase, inTable); };
    calls.fLastTableNo = [](V8ZDatabase* inDatabase) { return GetLastTableNo(inDatabase); };
    // Uses the free GetTableNo, while fProxyTableNo calls the proxy's member directly and so needs
    // a non-null table.
    calls.fTableNo = [](VDB8ZTableProxy* inTable) { return GetTableNo(inTable); };
    calls.fProxyTableNo = [](const VDB8ZTableProxy* inTable) { return inTable->GetTableNo(); };
    calls.fTableName = [](const VDB8ZTableProxy* inTable, VString& outName) {
        VDB8ZTableProxy::GetName(inTable, outName);
    };
    calls.fTableDatabase = [](const VDB8ZTableProxy* inTable) { return inTable->GetDatabase(); };
    return calls;
}

}  // namespace

void db_InstallInterpreterCalls()
{
    // Both tables are built once, on the first call, and are static because only their addresses
    // are installed: they must stay valid as long as the interpreter may call. Later calls install
    // the same addresses again, so every new database object can call this.
    static const V8ZDatabaseCalls sCalls = dbic_Calls();
    static const VCodeDescDatabaseCalls sCodeDescCalls = dbic_CodeDescCalls();
    SetDatabaseCalls(&sCalls);
    SetCodeDescDatabaseCalls(&sCodeDescCalls);
}

}  // namespace ovak

// The answers of a database that most of its users need, as free functions
// over a pointer, so that those users need not include the class itself
// (V8ZDatabase.h), and the host database that the table functions without a
// database argument work on. Each call is the member of the same name, on
// a database that is not null.
// Thread rule: as V8ZDatabase's own members.
#pragma once

#include <cstdint>
#include <vector>

#include "prefs/V8ZPrefsEnums.h"

class VDBLanguageContext;
class VVirtualStructure;
template <int N>
struct champvar_template;

namespace ovak {

class CDB8ZBase;
class V8ZDatabase;
class VDB8ZTableProxy;
class VFolder;
class VFormList;
class VJSONObject;
class VMethodInfo;
class VMethodList;
class VString;
class VValueBag;

// The table proxy of a table number (null when there is none).
[[nodiscard]] VDB8ZTableProxy* db_GetTableProxy(const V8ZDatabase* inDatabase, short inTable);
[[nodiscard]] short db_GetLastTableNo(const V8ZDatabase* inDatabase);
[[nodiscard]] short db_FindTableNoByName(const V8ZDatabase* inDatabase, const VString& inName);
[[nodiscard]] bool db_IsRemote(const V8ZDatabase* inDatabase);
void db_GetID(const V8ZDatabase* inDatabase, VString& outID);
[[nodiscard]] ::VVirtualStructure* db_GetVirtualStructure(const V8ZDatabase* inDatabase, bool inSecond);
[[nodiscard]] bool db_LocalizeStrSharpCode(const V8ZDatabase* inDatabase, int inList, int inIndex, VString& outText);
// The engine base under the database (null when it has none).
[[nodiscard]] CDB8ZBase* db_GetEngineBase(const V8ZDatabase* inDatabase);
// The components the database loaded, in load order.
void db_GetComponents(const V8ZDatabase* inDatabase, std::vector<V8ZDatabase*>& outComponents);
// The database's resources folder, retained for the caller (or null).
[[nodiscard]] VFolder* db_RetainResourcesFolder(const V8ZDatabase* inDatabase);
// The method ID of a table's trigger (0 when it has none).
[[nodiscard]] int32_t db_GetTriggerMethodID(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
[[nodiscard]] bool db_WithDotSyntax(const V8ZDatabase* inDatabase);
// The project method list (null when there is none).
[[nodiscard]] VMethodList* db_GetProjectMethodList(const V8ZDatabase* inDatabase);
// The kind of database that a structure's extra properties name
// (V8ZDatabase::GetDatabaseTypeFromBag).
[[nodiscard]] int32_t db_GetDatabaseTypeFromBag(const VValueBag* inBag, ECompilerLastOpeningMode* outMode);
// Reads the parameters record again.
void db_ReloadParam(V8ZDatabase* ioDatabase);

// The host database that the table functions without a database argument
// work on (GetCritHandle(short), GetLastTableNo(), FindTableNoByName...);
// null while none is open. The application database registers itself when
// its structure is mirrored and unregisters before it closes. Not retained.
// The database's name (without its file extension when asked).
void db_GetName(const V8ZDatabase* inDatabase, VString& outName, bool inWithoutExtension);
// The form list of a table, or of the project forms for a null table.
[[nodiscard]] VFormList* db_GetFormList(const V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
// The database's storage object, retained for the caller (or null).
[[nodiscard]] VJSONObject* db_RetainStorageObject(const V8ZDatabase* inDatabase);
[[nodiscard]] bool db_IsComponent(const V8ZDatabase* inDatabase);
// A component whose commands may reach the host database's tables.
[[nodiscard]] bool db_IsUnrestrictedAccessToHostFromCommands(const V8ZDatabase* inDatabase);
// A project method's ID by name (0 when none), and its attributes by ID,
// retained for the caller (null when none).
[[nodiscard]] int32_t db_GetMethodIDFromName(const V8ZDatabase* inDatabase, const VString& inName);
[[nodiscard]] VMethodInfo* db_RetainMethodInfo(const V8ZDatabase* inDatabase, int32_t inMethodID);
// Runs the database method of that index (1 to 18) with the cells as its
// parameters; 0, or 0 and nothing done when it is not defined.
int32_t db_ExecuteDatabaseMethod(V8ZDatabase* inDatabase, VDBLanguageContext* inContext, short inIndex,
                                 int32_t inCount, champvar_template<256>* ioCells);
// Whether the database method of that index (1 to 18) has code.
[[nodiscard]] bool db_IsDatabaseMethodDefined(const V8ZDatabase* inDatabase, short inIndex);
V8ZDatabase* db_GetHostDatabase();
void db_SetHostDatabase(V8ZDatabase* inDatabase);
// Makes the host database take up the changes that were made to its engine
// structure outside it (SQL statements, for one): the proxies of tables and
// fields added, dropped or redefined. Nothing without a host database. A
// remote client's structure comes from its server: the client/server layer
// installs the check that asks it (nothing while none is installed).
void db_CheckForStructureUpdate();
using db_RemoteStructureCheck = void (*)(V8ZDatabase* inHost);
void db_SetRemoteStructureCheck(db_RemoteStructureCheck inCheck);

}  // namespace ovak

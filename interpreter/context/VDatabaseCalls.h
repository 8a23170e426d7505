// What the evaluator, the plug-in calls, the processes and formula objects
// ask of the database layer: field tokens resolved in a context's database,
// field values read and stored on the current record, a context's table by
// number, a database's plug-in list and identifier, the open database of an
// identifier, the host database's runnable methods and the error-handling
// method's run. The database installs these when its first database object
// is made, and the language commands of processes when they are installed;
// until then no database exists, so nothing resolves, no table is found
// and no database is open.
// Thread rule: the table is installed with an atomic store and never
// changed; each call runs on the task of the process that asks.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

class VDBLanguageContext;

namespace ovak {

class V8ZDatabase;
class V8ZPluginList;
class VDB8ZTableProxy;
class VMethodInfo;
class VString;

// The answers of the field reads and stores (the database's record codes).
enum : int {
    kFieldCall_OK = 0,
    kFieldCall_NoTable = -1,       // no table, field or context
    kFieldCall_BadKind = -2,       // the field takes no such value
    kFieldCall_BlobRefused = -3,   // a BLOB too large for memory
    kFieldCall_OutOfRange = -7,    // a position outside the value
};

struct V8ZDatabaseCalls {
    // A field token (field at +2, table at +4, path count at +6, path from
    // +8) resolved against the default table number (0: none) of the
    // context's database; false when the table or the path does not resolve.
    bool (*fResolveFieldToken)(const uint8_t* inToken, int16_t inDefaultTable, VDBLanguageContext* inContext,
                               VDB8ZTableProxy** outTable, short* outField) = nullptr;
    // The field of the current record into ioCell (numbers as reals, short
    // strings as texts); a field call answer.
    int (*fReadField)(VDB8ZTableProxy* inTable, short inField, champvar_template<256>* ioCell,
                      VDBLanguageContext* inContext) = nullptr;
    // Stores a value, or one character at a 1-based position, into the
    // field of the current record; a field call answer.
    int (*fWriteField)(VDB8ZTableProxy* inTable, short inField, const champvar_template<256>* inCell,
                       VDBLanguageContext* inContext) = nullptr;
    int (*fWriteFieldCharacter)(VDB8ZTableProxy* inTable, short inField, int32_t inPosition,
                                const champvar_template<256>& inValue, VDBLanguageContext* inContext) = nullptr;
    // The table of that number in the context's database, or null.
    VDB8ZTableProxy* (*fTableOfContext)(VDBLanguageContext* inContext, int16_t inTable) = nullptr;
    // The loaded plug-ins of a database, or null.
    const V8ZPluginList* (*fPluginListOf)(const V8ZDatabase* inDatabase) = nullptr;
    // The identifier of a database.
    void (*fGetDatabaseID)(const V8ZDatabase* inDatabase, VString& outID) = nullptr;
    // The open database of an identifier: the empty one gives the host,
    // another the host's component of that name; null when none.
    V8ZDatabase* (*fFindOpenDatabase)(const VString& inID) = nullptr;
    // The host database's runnable method of that name (retained), or null
    // when there is no host database or it has no such method.
    VMethodInfo* (*fRetainHostMethodInfo)(const VString& inName) = nullptr;
    // Runs the context's error-handling method through the database
    // object's entry point, which sets the error variables, keeps the
    // handler from being re-entered and reports a handler that fails. The
    // database is the process's (null: none), else the host; code outside
    // any database gets a neutral one, whose runnable methods are those of
    // the context's language root.
    void (*fRunOnErrorCallback)(VDBLanguageContext* inContext, V8ZDatabase* inProcessDatabase,
                                int16_t inError) = nullptr;
};
// Installs the calls: inCalls lives as long as the program (null puts back
// the empty table).
void SetDatabaseCalls(const V8ZDatabaseCalls* inCalls);
// The installed calls (all null until the database installs them).
const V8ZDatabaseCalls& GetDatabaseCalls();

}   // namespace ovak

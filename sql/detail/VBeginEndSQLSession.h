// The SQL session of a process: what a Begin SQL/End SQL block keeps across
// its three command calls and across blocks (the SQL server component's
// session, a pending refusal of a nested block, the pass-through string of
// an ODBC session), kept in the process slots of the outermost language
// context so that nested contexts share it; and the process's current SQL
// base after a statement that switched databases.
// Thread rule: used by the process that owns the language context; the
// count may be taken from another task (the sleep handler).
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VDBLanguageContext;
class CSQL8ZConnection;

namespace ovak {
class CDB8ZBase;
class CDB8ZBaseContext;
}   // namespace ovak

class VBeginEndSQLSession : public ovak::VObject, public ovak::IRefCountable {
public:
    // Identifiers of sessions that stand for no component session.
    static constexpr int64_t kRemoteOrPassThrough = -200;
    static constexpr int64_t kExternalSQL = -100;

    explicit VBeginEndSQLSession(int64_t inSessionID) : fSessionID(inSessionID) {}
    ~VBeginEndSQLSession() override;

    int64_t GetSessionID() const { return fSessionID; }
    ovak::VError GetPendingError() const { return fPendingError; }
    void SetPendingError(ovak::VError inError) { fPendingError = inError; }
    const ovak::VString& GetPassThroughDNS() const { return fPassThrough; }
    void SetPassThroughDNS(const ovak::VString& inText) { fPassThrough = inText; }
    // A pass-through session sends its statements to the process's ODBC
    // connection.
    bool IsPassThrough() const { return fPassThrough.GetLength() > 0; }
    // The connection to a server's SQL service (held: set retains the new
    // one and releases the old).
    CSQL8ZConnection* GetConnection() const { return fConnection; }
    void SetConnection(CSQL8ZConnection* inConnection);
    int32_t OnSleep() { return 0; }
    int32_t OnWakeUp() { return 0; }

private:
    int64_t fSessionID;
    ovak::VError fPendingError = 0;
    ovak::VString fPassThrough;
    CSQL8ZConnection* fConnection = nullptr;
};

// The two session slots of the process (blocks, query by SQL): retained
// or null; setting retains the new one and releases the old.
VBeginEndSQLSession* sql_RetainBeginEndSQLSession(VDBLanguageContext* inContext);
void sql_SetBeginEndSQLSession(VDBLanguageContext* inContext, VBeginEndSQLSession* inSession);
VBeginEndSQLSession* sql_RetainQueryBySQLSession(VDBLanguageContext* inContext);
void sql_SetQueryBySQLSession(VDBLanguageContext* inContext, VBeginEndSQLSession* inSession);
// The process's current SQL base and its context (null: the application's own).
ovak::CDB8ZBase* sql_GetCurrentSQLBase(VDBLanguageContext* inContext);
ovak::CDB8ZBaseContext* sql_GetCurrentSQLBaseContext(VDBLanguageContext* inContext);
void sql_SetCurrentSQLBase(VDBLanguageContext* inContext, ovak::CDB8ZBase* inBase,
                           ovak::CDB8ZBaseContext* inBaseContext);

// The SQL connection commands on an engine SQL login (";DB8Z_SQL_LOCAL;",
// "IP:" or "8Z:" names): the login session kept by the process (its
// component session, its remote connection, the bound targets and
// parameters, the open statement's counts and its last error), login and
// logout, and the statement commands execute, end of results, load, set
// parameter and cancel. A handler answers false, doing nothing, when the
// process holds no engine login: the command then goes to ODBC.
// Thread rule: a session belongs to the process that logged in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "sql/detail/VSQLBindings.h"
#include "platform/core/VRefPtr.h"

class CSQL8ZConnection;
class VDBLanguageContext;
class VDataSource;
class VSQL8ZResultSet;
class calcblock;

namespace ovak {
class CDB8ZBase;
class VValueSingle;
struct runtime8zLink;
}   // namespace ovak

// A parameter given by the set-parameter command: a value (a copy made at
// the command), an array variable or a field of a table (read at execution).
struct ODBC_SQL_ExecuteParameter {
    std::unique_ptr<ovak::VValueSingle> fValue;
    // An array variable, or a field (the value of the current record).
    ovak::VRefPtr<VDataSource> fSource;
    bool fArray = false;
};

class VODBC_SQL_BindingsForExecute : public ovak::VObject {
public:
    explicit VODBC_SQL_BindingsForExecute(VDBLanguageContext* inContext);
    ~VODBC_SQL_BindingsForExecute() override;

    // Back to no open statement: targets, parameters, counts and the last
    // error cleared, the remote result closed.
    void Reset();
    // Retains the new connection and releases the old.
    void SetConnection(CSQL8ZConnection* inConnection);
    CSQL8ZConnection* GetConnection() const { return fConnection; }

    VDBLanguageContext* fContext;
    int64_t fSessionID = -1;
    ovak::VString fName;
    bool fNotLocal = false;
    bool fEmbedded = false;
    bool fPassThrough = false;
    std::unique_ptr<VSQL8ZResultSet> fResultSet;
    // The targets of the open statement: variables (all arrays or all
    // scalars) or fields of one table (fTable set).
    sqlbind::Binding fInto;
    int16_t fColumnTable = -1;
    int64_t fCurrentRow = -1;
    int64_t fRowCount = -1;
    int64_t fColumnCount = 0;
    int32_t fParameterTable = -1;
    std::vector<std::unique_ptr<ODBC_SQL_ExecuteParameter>> fParameters;
    ovak::VError fLastError = 0;

private:
    CSQL8ZConnection* fConnection = nullptr;
};

// The process's engine SQL login, or null.
VODBC_SQL_BindingsForExecute* sql_GetSQLLoginSession(VDBLanguageContext* inContext);

// Raises an error of the connection commands on an engine login (language
// error inCode, the engine's inSQLError); with a session, the error becomes
// its last error, which refuses later statement commands until logout.
void ODBC_SQL_HandleError(calcblock* inBlock, int32_t inCode, ovak::VError inSQLError,
                          VODBC_SQL_BindingsForExecute* inSession, const ovak::VString& inDescription);

// Login: with inFromCommand, the command's parameters give the name, user
// and password (none: the login dialog chooses them, copied into the
// outputs); otherwise the given values are used. Answers whether the name
// was an engine name and the login handled (OK set).
bool do_ODBC_SQL_Login(ovak::runtime8zLink* inLink, bool inFromCommand, ovak::VString& ioName, ovak::VString& ioUser,
                       ovak::VString& ioPassword);
bool do_ODBC_SQL_Logout(ovak::runtime8zLink* inLink);
bool do_ODBC_SQL_Execute(ovak::runtime8zLink* inLink);
bool do_ODBC_SQL_SetParameter(ovak::runtime8zLink* inLink);
bool do_ODBC_SQL_IsEOF(ovak::runtime8zLink* inLink);
bool do_ODBC_SQL_CancelLoad(ovak::runtime8zLink* inLink);
bool do_ODBC_SQL_LoadRecord(ovak::runtime8zLink* inLink, int32_t inRows);

// Column targets of a remote statement become its INTO clause: trailing
// semicolons and blanks removed, then " INTO :[T].[F1], :[T].[F2]".
[[nodiscard]] ovak::VError AppendINTOToSQLStatement(ovak::VString& ioStatement,
                                                    const VODBC_SQL_BindingsForExecute& inSession,
                                                    ovak::CDB8ZBase* inBase);

// The SQL connection commands on an engine SQL login.
#include "sql/detail/VSQLLoginSession.h"
#include "sql/detail/VSQLCommandLinks.h"

#include <algorithm>
#include <cstring>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/run/VSQLErrors.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "security/VSecurityToken.h"
#include "sql/detail/VBeginEndSQLSession.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/detail/VSQLConnectDelegate.h"
#include "sql/detail/VSQLReplication.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/SQLTokenizerINTO.h"
#include "sql/remote/detail/VSQLRemoteNames.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParams.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSource.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

// Language error used by Fail when its caller names no other code.
constexpr int32_t kSQLError = 9918;

// Two error families are used below: this one for the engine's SQL server and the login session,
// and SQCO for the connector to another server.
VError SQLS(uint32_t inNumber) { return MakeSQLSError(inNumber); }
VError SQCO(uint32_t inNumber) { return MakeError(sqlremote::kSQLConnectorSignature, inNumber); }

using sqlcmd::ContextOf;
calcblock* BlockOf(runtime8zLink* inLink) { return inLink != nullptr ? inLink->fBlock : nullptr; }

using sqlcmd::SetOK;

using sqlcmd::Slots;

// Emptying the slot destroys the session, whose destructor closes the component session and the
// connection. Pointers to the session are invalid afterwards.
void DeleteSession(VDBLanguageContext* inContext)
{
    if (auto* slots = Slots(inContext))
        slots->fSQLLoginSession.reset();
}

// An error of the session: raised, OK 0.
void Fail(runtime8zLink* inLink, VODBC_SQL_BindingsForExecute* inSession, VError inSQLError, const char* inText,
          int32_t inCode = kSQLError)
{
    // With a null session the error is raised but stored nowhere, so it blocks no later command.
    // An empty text is replaced by a default one in ODBC_SQL_HandleError.
    ODBC_SQL_HandleError(BlockOf(inLink), inCode, inSQLError, inSession, VString(inText));
    SetOK(inLink, false);
}

// A session whose last error is set refuses every statement command.
bool Blocked(runtime8zLink* inLink, VODBC_SQL_BindingsForExecute* inSession, bool inIsEOF = false)
{
    if (inSession->fLastError == 0)
        return false;
    // Fail stores 1408 as the new last error, so the code that first blocked the session is
    // replaced.
    Fail(inLink, inSession, SQLS(1408),
         inIsEOF ? "Could not recover from previos errors." : "Could not recover from previous errors.");
    return true;
}

// The session of a statement command, or null when the command goes to ODBC.
VODBC_SQL_BindingsForExecute* StatementSession(runtime8zLink* inLink)
{
    // Both a missing component and a process that is not logged in give null. The statement
    // commands then return false before they change anything.
    if (sql_GetSQLServer() == nullptr)
        return nullptr;
    return sql_GetSQLLoginSession(ContextOf(inLink));
}

// The user of the process's login token, 0 without one.
uint32_t LoginUserID()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    VRefPtr<IRefCountable> token = AdoptRef(task != nullptr ? task->GetLoginToken() : nullptr);
    auto* user = dynamic_cast<VSecurityToken*>(token.Get());
    return user != nullptr ? uint32_t(user->GetUserID()) : 0;
}

bool IsPointerKind(uint8_t inKind) { return inKind == CV_LegacyPtr || inKind == CV_Pointer; }

// What parameter inNumber designates, a pointer followed; null when it is
// neither a variable nor a field.
VRefPtr<VDataSource> SourceOf(runtime8zLink* inLink, int inNumber, bool& outField)
{
    VRefPtr<VDataSource> source(CreateDataSource(inLink, inNumber, false), false);
    outField = dynamic_cast<VDataSource_field*>(source.Get()) != nullptr;
    if (!source || outField)
        return source;
    if (dynamic_cast<VDataSource_variable*>(source.Get()) == nullptr &&
        dynamic_cast<VDataSource_parameter*>(source.Get()) == nullptr)
        return nullptr;
    // The pointer test is made on variables and parameters only; a field has already been returned
    // above.
    int16_t length = 0;
    if (IsPointerKind(source->GetValueKind(length))) {
        VRefPtr<V8ZPointer> pointer;
        // A pointer that is nil or cannot be read counts as an unknown entity, which the callers
        // report as 1404.
        if (source->GetPointer(pointer) != kDS_OK || !pointer)
            return nullptr;
        source =
            VRefPtr<VDataSource>(CreateDataSourceFromPointer(pointer.Get(), ContextOf(inLink), kDSOpt_Convert), false);
        // The flag is worked out again because the pointer may lead to a field. One level is
        // followed: a pointer that leads to another pointer is returned as it is.
        outField = dynamic_cast<VDataSource_field*>(source.Get()) != nullptr;
    }
    return source;
}

// Gives -1 for a source that is not a field and for a field without table context.
int16_t TableOf(VDataSource* inField)
{
    auto* field = dynamic_cast<VDataSource_field*>(inField);
    return field != nullptr && field->GetTableContext() != nullptr ? field->GetTableContext()->GetTableNumber()
                                                                   : int16_t(-1);
}

// The field number of a field source (its pointer's record: the field at
// offset 0 of the name bytes), -1 when it has none.
int16_t FieldOf(VDataSource* inField)
{
    VRefPtr<V8ZPointer> pointer(inField != nullptr ? inField->RetainSourcePointer() : nullptr, false);
    if (!pointer || pointer->IsVariablePointer())
        return -1;
    pointeurrec record{};
    pointer->GetLegacyPointer(record);
    int16_t number = -1;
    // Copies the two bytes instead of casting the name buffer, which avoids alignment and aliasing
    // trouble.
    std::memcpy(&number, record.fName, sizeof number);
    return number;
}

// The targets of an execution (parameters 2 to n): all variables, all
// arrays or all scalars, or fields of one table. 0, or the SQL code with
// the language error in outLanguageError.
VError ValidateBindsForExecute(runtime8zLink* inLink, sqlbind::Binding& outInto, int32_t& outLanguageError)
{
    // Preset for a target that cannot be resolved. The two conflicts below replace it: 9909 for
    // fields of different tables, 9910 for mixed kinds.
    outLanguageError = 9921;
    outInto = sqlbind::Binding();
    const int32_t count = inLink != nullptr ? inLink->fParameterCount : 0;
    bool fields = false, arrays = false, scalars = false;
    // Parameter 1 is the statement text, so targets start at 2. With none given the binding stays
    // empty, which is no error.
    for (int32_t i = 2; i <= count; ++i) {
        bool field = false;
        VRefPtr<VDataSource> source = SourceOf(inLink, i, field);
        if (!source)
            return SQLS(1404);
        sqlbind::Bound b;
        b.fSource = source;
        b.fKind = source->GetValueKind(b.fLength);
        // Only a non-field can count as an array here, so each target sets exactly one of the
        // three flags.
        b.fArray = !field && IsArrayKind(b.fKind);
        if (field) {
            const int16_t table = TableOf(source.Get());
            // The first field fixes the table and later ones must match it: a field of table 3
            // followed by one of table 5 fails with 9909.
            if (fields && table != outInto.fTable) {
                outLanguageError = 9909;
                return SQLS(1405);
            }
            fields = true;
            outInto.fTable = table;
            b.fField = FieldOf(source.Get());
        } else if (b.fArray) {
            arrays = true;
        } else {
            scalars = true;
        }
        // Tested after every target, so the loop stops at the first one that breaks the rule, for
        // example a scalar following an array.
        if ((arrays && scalars) || (fields && (arrays || scalars))) {
            outLanguageError = 9910;
            return SQLS(1405);
        }
        outInto.fBound.push_back(std::move(b));
    }
    outInto.fArrays = arrays;
    outInto.fScalars = scalars;
    return VE_OK;
}

// The parameters of a statement: each name bound to what it designates,
// each marker without name to the next parameter given by the set-parameter
// command (an array, a value as it was given, a field's current value).
// Arrays of one size, never with scalars; fields of one table only.
VError BindParameters(runtime8zLink* inLink, const VODBC_SQL_BindingsForExecute& inSession,
                      const std::vector<VString>& inNames, sqlbind::Binding& outBinding, VString& ioText)
{
    // Only markers without a name advance this index. With the names "", "x", "" the first and
    // third markers take set parameters 0 and 1, and "x" takes none.
    size_t next = 0;
    bool columns = false;
    for (const VString& name : inNames) {
        if (!name.IsEmpty()) {
            // Each name is validated in a binding of its own, then compared here with what was
            // bound before it. This lets named and unnamed parameters follow the same rules.
            sqlbind::Binding one;
            VError err = sqlbind::Validate(inLink, {name}, false, one, ioText);
            if (err != VE_OK)
                return err;
            sqlbind::Bound& b = one.fBound.front();
            if (b.fField >= 0) {
                // Named fields must share one table, because the statement is repeated per record
                // of that table.
                if (columns && b.fTable != outBinding.fTable)
                    return SQLS(1414);
                columns = true;
                outBinding.fTable = b.fTable;
            } else if (b.fArray) {
                // A size of -1 means no array has been seen yet, so 0 is a real size that a second
                // array has to match.
                if (outBinding.fArraySize >= 0 && b.fCount != outBinding.fArraySize)
                    return SQLS(1414);
                outBinding.fArraySize = b.fCount;
                outBinding.fArrays = true;
            } else {
                outBinding.fScalars = true;
            }
            outBinding.fBound.push_back(std::move(b));
            continue;
        }
        // Fewer set parameters than markers is an error; surplus ones are simply not looked at.
        if (next >= inSession.fParameters.size())
            return SQLS(1415);
        const auto& p = inSession.fParameters[next++];
        sqlbind::Bound b;
        if (p->fValue) {
            // Bound as a copy, because the session keeps its own value: the parameters stay until
            // Reset and can serve another execution.
            b.fValue = std::shared_ptr<const VValueSingle>(p->fValue->Clone());
            outBinding.fScalars = true;
        } else if (p->fArray) {
            b.fSource = p->fSource;
            b.fArray = true;
            // The count is taken at execution, not when the parameter was set, so an array resized
            // in between is bound with its present size.
            VDataSource_array array(p->fSource.Get());
            b.fCount = array.GetCount();
            if (outBinding.fArraySize >= 0 && b.fCount != outBinding.fArraySize)
                return SQLS(1414);
            outBinding.fArraySize = b.fCount;
            outBinding.fArrays = true;
        } else {
            // A field: read from the current record of its table.
            b.fSource = p->fSource;
            // Counted as a scalar, unlike a field named in the statement. It can therefore stand
            // beside plain values but not beside arrays.
            outBinding.fScalars = true;
        }
        outBinding.fBound.push_back(std::move(b));
    }
    // Made after the loop, since the order of the names does not matter: an array of 3 elements
    // together with one scalar gives 1414 whichever comes first.
    if ((outBinding.fArrays && outBinding.fScalars) || (columns && (outBinding.fArrays || outBinding.fScalars)))
        return SQLS(1414);
    return VE_OK;
}

// Where the statement runs: true for the server of the login.
bool RunsRemotely(runtime8zLink* inLink, const VODBC_SQL_BindingsForExecute& inSession, int16_t inKind)
{
    // When the host database is not remote, only a pass-through login sends its statements out.
    if (inLink == nullptr || !inLink->IsHostDatabaseRemote())
        return inSession.fPassThrough;
    // On a remote client the server is the normal place. A statement stays here only if the login
    // was made without the star and either its kind is local to the client or the process has a
    // current SQL base.
    const bool local =
        !inSession.fEmbedded && (inKind == SQLS_Kind_LocalOnClient || inKind == SQLS_Kind_LocalOnClient2 ||
                                 sql_GetCurrentSQLBase(ContextOf(inLink)) != nullptr);
    return !local;
}

// Rows read from the open statement, from row inFirst on.
sqlbind::ValueAt RowsFrom(CSQLServer* inServer, const VODBC_SQL_BindingsForExecute& inSession, int64_t inFirst)
{
    // A stored result set means the rows came from another server; otherwise they are read from
    // statement 0 of the login's own component session.
    sqlbind::ValueAt all = inSession.fResultSet ? sqlbind::FromResultSet(*inSession.fResultSet)
                                                : sqlbind::FromServer(inServer, inSession.fSessionID, 0);
    // Shifts row numbers so that callers count from 0: with inFirst 4, row 0 reads row 4 of the
    // result.
    return [all, inFirst](int32_t inRow, int32_t inColumn, std::unique_ptr<VValueSingle>& outValue) {
        return all(int32_t(inFirst + inRow), inColumn, outValue);
    };
}

}   // namespace

// --- The session ----------------------------------------------------------------

VODBC_SQL_BindingsForExecute::VODBC_SQL_BindingsForExecute(VDBLanguageContext* inContext) : fContext(inContext) {}

VODBC_SQL_BindingsForExecute::~VODBC_SQL_BindingsForExecute()
{
    // Drops the result set and the targets first, while the connection they may have come from is
    // still open.
    Reset();
    // A process that ends logged in leaves no component session behind.
    CSQLServer* server = sql_GetSQLServer();
    // The component can be gone by now, and the logout command or a failed login may already have
    // closed the session, hence both tests before closing.
    if (server != nullptr && fSessionID >= 0 && server->HasSession(fSessionID))
        server->CloseSession(fSessionID);
    if (fConnection != nullptr)
        fConnection->Close();
    // Releases the reference that SetConnection took; it comes after Close, which still needs the
    // object.
    SetConnection(nullptr);
}

// Clears what belongs to a statement: targets, parameters, counts, result and last error. The
// login itself (name, component session, connection, flags) stays.
void VODBC_SQL_BindingsForExecute::Reset()
{
    fInto = sqlbind::Binding();
    fColumnTable = -1;
    fCurrentRow = -1;
    // A row count of -1 means that no statement is open. Execute refuses a count of 0 or more,
    // while the load, end test and cancel commands need one.
    fRowCount = -1;
    fColumnCount = 0;
    fParameterTable = -1;
    fParameters.clear();
    fLastError = 0;
    fResultSet.reset();
}

void VODBC_SQL_BindingsForExecute::SetConnection(CSQL8ZConnection* inConnection)
{
    if (inConnection == fConnection)
        return;
    // The new connection is retained before the old one is released, and the session owns one
    // reference as long as it holds the pointer.
    if (inConnection != nullptr)
        inConnection->Retain();
    if (fConnection != nullptr)
        fConnection->Release();
    fConnection = inConnection;
}

VODBC_SQL_BindingsForExecute* sql_GetSQLLoginSession(VDBLanguageContext* inContext)
{
    auto* slots = Slots(inContext);
    // The cast is unchecked: it relies on this slot being filled only with this session type, as
    // the login does.
    return slots != nullptr ? static_cast<VODBC_SQL_BindingsForExecute*>(slots->fSQLLoginSession.get()) : nullptr;
}

void ODBC_SQL_HandleError(calcblock* inBlock, int32_t inCode, VError inSQLError,
                          VODBC_SQL_BindingsForExecute* inSession, const VString& inDescription)
{
    // Recording the error is what makes Blocked refuse later commands. Callers that want the
    // session to stay usable set the field back to 0 after this call.
    if (inSession != nullptr)
        inSession->fLastError = inSQLError;
    const char* text = inCode == 9921 || inCode == 9922 ? "Generic ODBC error"
                       : inCode == kSQLError            ? "Generic SQL error"
                                                        : "SQL error description is not available";
    VString description = inDescription;
    // Only an empty description gets a default text, chosen by SQL code; a text given by the
    // caller is passed on as it is.
    if (description.IsEmpty()) {
        description = VString(inSQLError == SQLS(1403)   ? "Session does not exist"
                              : inSQLError == SQLS(1402) ? "Already logged in"
                                                         : "DB8Z SQL error description is not available");
    }
    (void)procerrSQLODBCCmdLang(inBlock, inCode, VString(text), inSQLError, description);
}

// --- Login and logout ----------------------------------------------------------

bool do_ODBC_SQL_Login(runtime8zLink* inLink, bool inFromCommand, VString& ioName, VString& ioUser, VString& ioPassword)
{
    // The star counts only as the last parameter and is then left out of the count: name, user and
    // star give a count of 2, so the password stays empty.
    const bool star = inLink != nullptr && inLink->fParameterCount >= 1 && IsStarParam(inLink, inLink->fParameterCount);
    VString name, user, password;
    if (inFromCommand) {
        const int32_t count = inLink != nullptr ? inLink->fParameterCount - (star ? 1 : 0) : 0;
        if (count <= 0) {
            // The dialog chooses; cancelled, nothing more happens.
            if (SQLConnectDelegate::Show(inLink, ioName, ioUser, ioPassword, true) != 0)
                return true;
            // The dialog's choice also stays in the three io strings, so the caller has it if this
            // function returns false. Values given as command parameters are not copied there.
            name = ioName;
            user = ioUser;
            password = ioPassword;
        } else {
            if (!GetStringParam(inLink, 1, name))
                return true;
            if (count >= 2 && !GetStringParam(inLink, 2, user))
                return true;
            if (count >= 3 && !GetStringParam(inLink, 3, password))
                return true;
        }
    } else {
        name = ioName;
        user = ioUser;
        password = ioPassword;
    }
    // Done before the two name tests, on the local copy only; the caller's string keeps its case.
    name.ToUpperCase();
    const bool passThrough = sqlremote::IsNativePassThroughDSN(name);
    const bool local = sqlremote::IsLocalSQLServerName(name);
    // A name of neither kind is not handled here: false is returned before any session state is
    // touched.
    if (!passThrough && !local)
        return false;
    VDBLanguageContext* context = ContextOf(inLink);
    CSQLServer* server = sql_GetSQLServer();
    if (server == nullptr) {
        Fail(inLink, nullptr, SQLS(1401), "DB8Z SQL server is not available");
        return true;
    }
    auto* slots = Slots(context);
    if (slots == nullptr) {
        Fail(inLink, nullptr, SQLS(1403), "");
        return true;
    }
    if (slots->fSQLLoginSession) {
        // The null session is deliberate in effect: the existing login does not receive this error
        // as its last one and goes on working.
        Fail(inLink, nullptr, SQLS(1402), "Already logged in.");
        return true;
    }
    auto session = std::make_unique<VODBC_SQL_BindingsForExecute>(context);
    VODBC_SQL_BindingsForExecute* s = session.get();
    s->fName = name;
    s->fEmbedded = star;
    // Remembered for the logout, which must then also drop the session that the SQL blocks keep
    // for the other server.
    s->fNotLocal = star && !local;
    if (star)
        sql_SetCurrentSQLBase(context, nullptr, nullptr);
    // Ownership moves to the process's slot but the object stays where it is, so s remains valid
    // until DeleteSession.
    slots->fSQLLoginSession = std::move(session);

    CDB8ZBaseContext* own = sqlbind::ProcessBaseContext(inLink);
    // A failure is only noted at this point, because a pass-through connection made below can
    // still turn the login into a success.
    VError err = own != nullptr ? server->OpenSession(own->GetBase(), own, true, LoginUserID(), s->fSessionID)
                                : SQLS(SQLS_ERR_NO_SESSION);
    VString message;
    if (err != VE_OK)
        message = VString("Failed to create SQL Server session.");
    // A pass-through login tries to connect even when the local session failed. On a remote client
    // a local name connects only if that session was opened.
    if (passThrough || (inLink != nullptr && inLink->IsHostDatabaseRemote() && err == VE_OK)) {
        ODBCCommands* odbc = ODBCCommands::Get(context, false);
        // 15000 stands in when the process has no ODBC command state to take the time-out from;
        // the lookup does not create one.
        const uint32_t timeOut = odbc != nullptr ? uint32_t(odbc->GetConnectionTimeOut()) : 15000;
        VError connectError = VE_OK;
        VRefPtr<CSQL8ZConnection> connection(
            sqlremote::ConnectToRemote8ZSQL(inLink, name, user, password, timeOut, connectError), false);
        if (!connection) {
            if (!message.IsEmpty())
                message += VString(" ");
            // Both failures can be reported together: "Failed to create SQL Server session. Failed
            // to connect to the remote server."
            message += VString("Failed to connect to the remote server.");
            // Guarantees an error code even if the connector returned neither a connection nor a
            // reason; without it the login could pass as successful.
            err = connectError != VE_OK ? connectError : SQCO(sqlremote::SQCO_ERR_BAD_NAME);
        } else {
            // The remote connection decides: a pass-through login stands
            // even where no local session could be made.
            s->SetConnection(connection.Get());
            s->fPassThrough = passThrough;
            err = VE_OK;
        }
    }
    // Nothing of the password is kept.
    password.Clear();
    if (err != VE_OK) {
        // The cause is thrown first, then the general 1006 with the collected text is raised. The
        // session passed is null because it is about to be deleted.
        vThrowError(err);
        if (s->fSessionID >= 0)
            server->CloseSession(s->fSessionID);
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, SQCO(1006), nullptr, message);
        DeleteSession(context);
        SetOK(inLink, false);
        return true;
    }
    SetOK(inLink, true);
    return true;
}

// Returns false without a login on the engine, so that the command can go to ODBC. OK is then left
// alone.
bool do_ODBC_SQL_Logout(runtime8zLink* inLink)
{
    VDBLanguageContext* context = ContextOf(inLink);
    CSQLServer* server = sql_GetSQLServer();
    VODBC_SQL_BindingsForExecute* s = sql_GetSQLLoginSession(context);
    if (server == nullptr || s == nullptr)
        return false;
    if (s->fSessionID >= 0 && server->HasSession(s->fSessionID))
        server->CloseSession(s->fSessionID);
    if (s->fEmbedded) {
        // Only a star login changed the current SQL base, so only such a login resets it.
        sql_SetCurrentSQLBase(context, nullptr, nullptr);
        // The session the blocks kept for the login's server goes with it:
        // the next block runs on the engine here again.
        VRefPtr<VBeginEndSQLSession> blocks(sql_RetainBeginEndSQLSession(context), false);
        // The blocks' session is dropped only if it came from this login: a star login to another
        // server, not pass-through, without a local component session, and not on a remote client,
        // where blocks have their own reason to run on the server.
        if (blocks && s->fNotLocal && !blocks->IsPassThrough() &&
            blocks->GetSessionID() == VBeginEndSQLSession::kRemoteOrPassThrough &&
            (inLink == nullptr || !inLink->IsHostDatabaseRemote()))
            sql_SetBeginEndSQLSession(context, nullptr);
    }
    // Must follow the last use of s, which the call destroys.
    DeleteSession(context);
    SetOK(inLink, true);
    return true;
}

// --- Statements ----------------------------------------------------------------

VError AppendINTOToSQLStatement(VString& ioStatement, const VODBC_SQL_BindingsForExecute& inSession, CDB8ZBase* inBase)
{
    // No field targets means nothing to append, and the statement is returned unchanged with no
    // error.
    if (inSession.fInto.fTable < 0)
        return VE_OK;
    if (inSession.fInto.fBound.empty() || inBase == nullptr)
        return SQLS(1002);
    VRefPtr<CDB8ZTable> table(inBase->RetainTable(inSession.fInto.fTable), false);
    if (!table)
        return SQLS(1002);
    // Removes what trails the statement so that the clause directly follows its last token.
    sqlremote::SQLTokenizerINTO::RightTrim(ioStatement);
    ioStatement += VString(" INTO ");
    const VString& tableName = table->GetName();
    bool first = true;
    for (const sqlbind::Bound& b : inSession.fInto.fBound) {
        // Field numbers start at 1; 0 or the -1 of FieldOf gives no field and ends in 1002. The
        // text is already partly extended by then, so a caller must not run it after an error.
        VRefPtr<CDB8ZField> field(b.fField > 0 ? table->RetainField(b.fField) : nullptr, false);
        if (!field)
            return SQLS(1002);
        const VString& fieldName = field->GetName();
        if (!first)
            ioStatement += VString(", ");
        first = false;
        // For table People with targets Name and Age the statement ends in " INTO
        // :[People].[Name], :[People].[Age]".
        ioStatement += VString(":[");
        ioStatement += tableName;
        ioStatement += VString("].[");
        ioStatement += fieldName;
        ioStatement += VString("]");
    }
    return VE_OK;
}

// Works in a fixed order: check the targets, parse, describe, bind the parameters, then run on the
// login's server or here. False means the command belongs to ODBC; true means it was handled, with
// OK telling the outcome.
bool do_ODBC_SQL_Execute(runtime8zLink* inLink)
{
    VODBC_SQL_BindingsForExecute* s = StatementSession(inLink);
    if (s == nullptr)
        return false;
    if (Blocked(inLink, s))
        return true;
    // A count of 0 also means open, so a statement without rows blocks the next execution just as
    // one with rows does.
    if (s->fRowCount >= 0) {
        Fail(inLink, s, SQLS(1412), "Statement already opened.");
        return true;
    }
    // Kept local until the statement is about to run or has run, so an error in the checks leaves
    // the session's targets alone.
    sqlbind::Binding into;
    int32_t languageError = 0;
    VError err = ValidateBindsForExecute(inLink, into, languageError);
    if (err != VE_OK) {
        Fail(inLink, s, err, "Validation of execution binds failed.", languageError);
        return true;
    }
    VString statement;
    if (inLink != nullptr && inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, statement))
        return true;

    // The analysis: on the login's session, or where it has none (a login
    // to another server) on a session that only parses.
    CSQLServer* server = sql_GetSQLServer();
    int64_t parser = s->fSessionID;
    const bool ownParser = parser < 0 || !server->HasSession(parser);
    // The parsing session has no base and no context, so it can analyse text but cannot serve the
    // local run further down.
    if (ownParser && server->OpenSession(nullptr, nullptr, false, 0, parser) != VE_OK) {
        Fail(inLink, s, SQLS(SQLS_ERR_NO_SESSION), "Failed to create SQL Server session.");
        return true;
    }
    // Closes the temporary session on every return path below. The login's own session is never
    // closed by it, as fOwn is then false.
    struct CloseParser {
        CSQLServer* fServer;
        int64_t fID;
        bool fOwn;
        ~CloseParser()
        {
            if (fOwn)
                fServer->CloseSession(fID);
        }
    } closeParser{server, parser, ownParser};
    SQLSDescription parsed;
    parsed.fParameterNames.reserve(100);
    err = server->ParseStatements(parser, statement, parsed);
    if (err != VE_OK) {
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, parsed.fErrorText);
        SetOK(inLink, false);
        return true;
    }
    // Several statements are refused because the rest of the session works with a single one:
    // index 0 is described, executed, read and closed.
    if (parsed.fCount > 1) {
        Fail(inLink, s, SQLS(1211), "Only one command at a time can be executed.");
        return true;
    }
    SQLSDescription d;
    if ((err = server->DescribeStatement(parser, 0, d)) != VE_OK) {
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, d.fErrorText);
        SetOK(inLink, false);
        return true;
    }
    // The statement's own INTO variables stand for targets when the command
    // names none.
    VString text;
    // A replication's INTO names may be fields of the table its records go
    // to or come from.
    const bool replication = d.fKind == SQLS_Kind_ReplicateSelect || d.fKind == SQLS_Kind_Synchronize;
    // Targets of the command win over the names in the statement. An ordinary INTO that lists
    // fields of a table is not turned into targets here; for a replication it is.
    if (into.fBound.empty() && (d.fIntoTable == -1 || replication) && !d.fIntoNames.empty() &&
        (err = sqlbind::Validate(inLink, d.fIntoNames, true, into, text)) != VE_OK) {
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, text);
        SetOK(inLink, false);
        return true;
    }
    sqlbind::Binding parameters;
    err = BindParameters(inLink, *s, d.fParameterNames, parameters, text);
    if (err != VE_OK) {
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, VString("Validation of command parameters failed."));
        SetOK(inLink, false);
        return true;
    }
    // Kept in the session as the table of the named field parameters; it is -1 when there are
    // none.
    s->fParameterTable = parameters.fTable;

    if (RunsRemotely(inLink, *s, d.fKind)) {
        CSQL8ZConnection* connection = s->GetConnection();
        if (connection == nullptr) {
            Fail(inLink, s, SQCO(1006), "Not logged in.");
            return true;
        }
        // Stored before the run because AppendINTOToSQLStatement reads the targets from the
        // session.
        s->fInto = std::move(into);
        // A replication delivers many records, so scalar targets, or none at all, are refused
        // before anything is sent.
        if (replication && !s->fInto.fArrays && s->fInto.fTable < 0) {
            s->fInto = sqlbind::Binding();
            Fail(inLink, s, SQLS(kSQLSReplicationTargets), "Replication targets must be arrays or fields of a table.");
            return true;
        }
        // Field targets of the command become the INTO clause (a
        // replication's own INTO fields stay as written).
        if (s->fInto.fTable >= 0 && !(replication && !d.fIntoNames.empty())) {
            // The text can hold one INTO clause only, so field targets cannot be added to a
            // statement that already has its own.
            if (d.fIntoTable != -1 || !d.fIntoNames.empty()) {
                Fail(inLink, s, SQLS(1405),
                     "Column references are not allowed as output parameters if INTO clause is present.");
                return true;
            }
            // Field names are looked up in the process's own base; without one the append fails
            // with 1002.
            CDB8ZBaseContext* own = sqlbind::ProcessBaseContext(inLink);
            if ((err = AppendINTOToSQLStatement(statement, *s, own != nullptr ? own->GetBase() : nullptr)) != VE_OK) {
                Fail(inLink, s, err, "Failed to store bind defintions.");
                return true;
            }
        }
        // Has to come before Execute: the statement may need this process's counterpart on the
        // server.
        sql_StartCooperativeTwinIfNeeded(inLink);
        std::vector<sqlremote::Parameter> values;
        // The other server cannot see the variables of this process, so their values are gathered
        // here and sent with the statement.
        if ((err = sqlbind::RemoteParameters(parameters, values)) != VE_OK) {
            Fail(inLink, s, err, "Failed to get parameter values.");
            return true;
        }
        std::unique_ptr<VSQL8ZResultSet> result;
        VString errorText;
        err = connection->Execute(statement, values, result, errorText);
        if (err != VE_OK) {
            // A failure on the other server does not block the session.
            ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, errorText);
            s->fLastError = 0;
            // The targets go too, while the row count is still -1, so the next execution starts as
            // if this one had not been tried.
            s->fInto = sqlbind::Binding();
            SetOK(inLink, false);
            return true;
        }
        // A remote client takes up what its server's SQL changed of the
        // structure.
        if (d.fKind == SQLS_Kind_StructureChange && inLink->IsHostDatabaseRemote())
            db_CheckForStructureUpdate();
        // A statement without a result set still counts as open, with 0 rows.
        s->fRowCount = result ? result->GetRowCount() : 0;
        s->fColumnCount = result ? result->GetColumnCount() : 0;
        s->fCurrentRow = -1;
        if (replication && result) {
            err = SQL_RunReplication(inLink, d, s->fInto, *result);
            // A replication from the source leaves no statement open.
            if (d.fKind == SQLS_Kind_ReplicateSelect) {
                // With the result gone and the count back at -1, another statement can follow
                // without a cancel.
                result.reset();
                s->fRowCount = -1;
                s->fColumnCount = 0;
                s->fInto = sqlbind::Binding();
            }
        }
        s->fResultSet = std::move(result);
        if (err != VE_OK) {
            ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, errorText);
            // ODBC_SQL_HandleError has just set this field; clearing it keeps a failed replication
            // from blocking the session.
            s->fLastError = 0;
            SetOK(inLink, false);
            return true;
        }
        SetOK(inLink, true);
        return true;
    }

    // Local run: once, per array element or per record of the parameter
    // table, on the login's own session.
    if (ownParser) {
        Fail(inLink, s, SQLS(SQLS_ERR_NO_SESSION), "Not logged in.");
        return true;
    }
    int32_t rows = 0, columns = 0;
    // Empty arrays mean zero repetitions. Rows and columns stay 0, the statement counts as open,
    // and the end test is true at once.
    if (parameters.fArrays && parameters.fArraySize == 0) {
        // Nothing to execute: a statement of 0 rows.
    } else if ((err = sqlbind::Execute(inLink, server, s->fSessionID, 0, parameters, false, rows, columns, text)) !=
               VE_OK) {
        ODBC_SQL_HandleError(BlockOf(inLink), kSQLError, err, s, text);
        SetOK(inLink, false);
        return true;
    }
    if (d.fKind == SQLS_Kind_StructureChange)
        db_CheckForStructureUpdate();
    // Reached only after a successful run, so a failed local execution keeps the earlier targets.
    s->fInto = std::move(into);
    // A negative count is raised to 0, since -1 in this field would mean that no statement is
    // open.
    s->fRowCount = std::max(rows, 0);
    s->fColumnCount = columns;
    s->fCurrentRow = -1;
    // Fields as targets: each loaded row becomes a new record of their
    // table, whose selection starts empty.
    if (s->fInto.fTable >= 0 && !s->fInto.fBound.empty()) {
        // Looking at the first target is enough, because validation made sure that all field
        // targets share one table.
        auto* field = dynamic_cast<VDataSource_field*>(s->fInto.fBound.front().fSource.Get());
        if (field != nullptr && field->GetTableContext() != nullptr)
            field->GetTableContext()->ReduceCurrentSelection(0);
    }
    SetOK(inLink, true);
    return true;
}

// Adds one parameter to the session's list. Scalars are copied now, whereas arrays and fields are
// kept as sources and read when the statement is executed, so later changes to them count.
bool do_ODBC_SQL_SetParameter(runtime8zLink* inLink)
{
    VODBC_SQL_BindingsForExecute* s = StatementSession(inLink);
    if (s == nullptr)
        return false;
    if (Blocked(inLink, s))
        return true;
    bool field = false;
    VRefPtr<VDataSource> source = SourceOf(inLink, 1, field);
    if (!source) {
        Fail(inLink, s, SQLS(1404), "Unknown bind entity.");
        return true;
    }
    auto p = std::make_unique<ODBC_SQL_ExecuteParameter>();
    int16_t length = 0;
    const uint8_t kind = source->GetValueKind(length);
    if (field || IsArrayKind(kind)) {
        p->fSource = source;
        // A source with this flag off is a field; BindParameters tells the three cases apart by
        // fValue first and this flag second.
        p->fArray = !field;
    } else {
        VValueSingle* value = nullptr;
        if (source->GetVValue(value) != kDS_OK || value == nullptr) {
            Fail(inLink, s, SQLS(1413), "Unknown bind entity.");
            return true;
        }
        // The value obtained from the source is owned by the parameter from here on.
        p->fValue.reset(value);
    }
    // The order of the calls is the order of the unnamed markers. The list lasts over executions
    // until Reset empties it.
    s->fParameters.push_back(std::move(p));
    SetOK(inLink, true);
    return true;
}

bool do_ODBC_SQL_IsEOF(runtime8zLink* inLink)
{
    VODBC_SQL_BindingsForExecute* s = StatementSession(inLink);
    if (s == nullptr)
        return false;
    if (Blocked(inLink, s, true)) {
        // Errors answer true, so a loop that loads until the end stops instead of running forever.
        returnBool(inLink, true);
        return true;
    }
    if (s->fRowCount < 0) {
        Fail(inLink, s, SQLS(1409), "Statement has not been executed yet.");
        returnBool(inLink, true);
        return true;
    }
    // The current row is the last one loaded. With 3 rows it goes from -1 to 2, and the test turns
    // true at 2; with 0 rows it is true from the start, as -1 >= -1.
    returnBool(inLink, s->fCurrentRow >= s->fRowCount - 1);
    SetOK(inLink, true);
    return true;
}

bool do_ODBC_SQL_CancelLoad(runtime8zLink* inLink)
{
    VODBC_SQL_BindingsForExecute* s = StatementSession(inLink);
    if (s == nullptr)
        return false;
    if (Blocked(inLink, s))
        return true;
    if (s->fRowCount < 0) {
        Fail(inLink, s, SQLS(1409), "Statement has not been executed yet.");
        return true;
    }
    // Closes the results of statement 0 but keeps the component session, so the login survives the
    // cancel.
    if (s->fSessionID >= 0 && sql_GetSQLServer()->HasSession(s->fSessionID))
        sql_GetSQLServer()->CloseResults(s->fSessionID, 0);
    // Also drops the parameters set so far, which must be given again for the next statement.
    s->Reset();
    SetOK(inLink, true);
    return true;
}

// Loads the next rows into the targets chosen at execution and moves the current row behind them.
// Fields become new records, arrays take a group of rows, scalars take one row.
bool do_ODBC_SQL_LoadRecord(runtime8zLink* inLink, int32_t inRows)
{
    VODBC_SQL_BindingsForExecute* s = StatementSession(inLink);
    if (s == nullptr)
        return false;
    if (Blocked(inLink, s))
        return true;
    if (s->fRowCount < 0) {
        Fail(inLink, s, SQLS(1409), "Statement has not been executed yet.");
        return true;
    }
    // Without targets there is nothing to fill: OK is set and the position does not move. As this
    // test comes before the end test, such a call does not fail at the end either.
    if (s->fInto.fBound.empty()) {
        SetOK(inLink, true);
        return true;
    }
    // Loading past the last row is an error, not a silent stop, so a loop should ask the end test
    // first.
    if (s->fCurrentRow >= s->fRowCount - 1) {
        Fail(inLink, s, SQLS(1410), "Reached result's EOF.");
        return true;
    }
    if (inRows == 0) {
        // Nothing asked: the targets keep what they hold.
        SetOK(inLink, true);
        return true;
    }
    CSQLServer* server = sql_GetSQLServer();
    // With 10 rows and current row 3, 6 rows remain and the next one to read is row 4.
    const int64_t remaining = s->fRowCount - 1 - s->fCurrentRow;
    const int64_t first = s->fCurrentRow + 1;
    const int32_t columns = int32_t(s->fColumnCount);
    const sqlbind::ValueAt rows = RowsFrom(server, *s, first);
    VError err = VE_OK;
    if (s->fInto.fTable >= 0) {
        // Fields: the asked rows into new records (not from another server).
        auto* field = dynamic_cast<VDataSource_field*>(s->fInto.fBound.front().fSource.Get());
        VDBTableContext* table = field != nullptr ? field->GetTableContext() : nullptr;
        // A negative request means all remaining rows, and a larger one is limited: with 6
        // remaining, both -1 and 20 give 6.
        const int64_t n = inRows < 0 || inRows > remaining ? remaining : inRows;
        if (s->fResultSet || table == nullptr) {
            s->fCurrentRow += n;
        } else {
            for (int64_t r = 0; r < n && err == VE_OK; ++r) {
                if (!table->CreateRecord(0)) {
                    err = SQLS(1413);
                    break;
                }
                // LoadScalars takes no row number, so each record gets a reader that starts at its
                // own row.
                const sqlbind::ValueAt row = RowsFrom(server, *s, first + r);
                err = sqlbind::LoadScalars(row, s->fInto, columns);
                if (err == VE_OK && !table->SaveCurrentRecord(1))
                    err = SQLS(1413);
                // Moves only after the record was saved, so after a failure the position stands on
                // the last row that became a record.
                if (err == VE_OK)
                    ++s->fCurrentRow;
            }
        }
    } else if (s->fInto.fArrays) {
        const int64_t n = inRows < 0 || inRows > remaining ? remaining : inRows;
        // The group is loaded in one call, and the position moves by n only on success.
        err = sqlbind::LoadArrays(rows, s->fInto, int32_t(n), columns);
        if (err == VE_OK)
            s->fCurrentRow += n;
    } else {
        // Scalars hold one row, so one is loaded per call whatever positive or negative number was
        // asked for.
        err = sqlbind::LoadScalars(rows, s->fInto, columns);
        if (err == VE_OK)
            ++s->fCurrentRow;
    }
    if (err != VE_OK) {
        // This also stores the error in the session, so later statement commands are refused by
        // Blocked.
        Fail(inLink, s, err, "Failed to update bound entities.");
        return true;
    }
    SetOK(inLink, true);
    return true;
}

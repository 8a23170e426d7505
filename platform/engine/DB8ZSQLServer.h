// The engine's SQL server component "SQLS": SQL sessions on an engine base
// and base context, statements parsed with their language references (":"
// or "<<" ">>") and INTO targets, executed with bound values over the
// engine's SQLite files, and results kept by session and statement.
// Reads run on the base context's own connection; writes go through the
// engine's records (triggers, locks, sequence numbers, the data-operation
// point); DDL becomes engine structure operations.
// Thread rule: any task may call the component; one session is used by one
// task at a time (the process that opened it). The session table is guarded
// by the component's mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZSelection;
class CDB8ZTable;
class VProgressIndicator;
class VStream;

// What the SQL server asks of the application: the project methods that
// statements call with "{fn Name(arguments) AS type}". The call runs in
// the calling process; the result is a new value (the caller's), or null
// with outError set when the method was not run or failed.
class ISQL_ApplicationIntf {
public:
    virtual ~ISQL_ApplicationIntf() = default;
    virtual VValueSingle* Execute8ZMethod(const VString& inName, uint16_t inResultType,
                                          const std::vector<VValueSingle*>& inParams, VError& outError) = 0;
};
// Installs the application's side (not owned; null: none) and returns the
// one installed before. Without one a method call fails with
// SQLS_ERR_METHOD_CALL.
ISQL_ApplicationIntf* DB8ZSetSQLApplicationIntf(ISQL_ApplicationIntf* inIntf);

constexpr OsType kSQLServerSignature = FourCC("SQLS");
[[nodiscard]] constexpr VError MakeSQLSError(uint32_t inNumber) { return MakeError(kSQLServerSignature, inNumber); }

// Error numbers of the component (the messages are in one table,
// DB8ZSQLServer.cpp). 1413 to 1433 belong to the binding layer.
enum : uint32_t {
    SQLS_ERR_RECORD_NOT_LOADED = 1002,
    SQLS_ERR_NOT_AVAILABLE = 1007,
    SQLS_ERR_NO_SESSION = 1008,
    SQLS_ERR_TABLE_NOT_FOUND = 1101,
    SQLS_ERR_FIELD_NOT_FOUND = 1102,
    SQLS_ERR_EXECUTION = 1250,
    SQLS_ERR_CONSTRAINT = 1251,
    SQLS_ERR_BUSY = 1252,
    SQLS_ERR_RECORD_LOCKED = 1253,
    SQLS_ERR_READ_ONLY = 1254,
    SQLS_ERR_IO = 1255,
    SQLS_ERR_MEMORY = 1256,
    SQLS_ERR_MISMATCH = 1257,
    SQLS_ERR_PARAMETER_COUNT = 1258,
    SQLS_ERR_STATEMENT_INDEX = 1259,
    SQLS_ERR_RESULT_RANGE = 1260,
    SQLS_ERR_SYNTAX = 1301,
    SQLS_ERR_UNSUPPORTED = 1302,
    SQLS_ERR_BAD_TYPE = 1303,
    SQLS_ERR_NESTED = 1427,
    SQLS_ERR_METHOD_CALL = 1304,
    SQLS_ERR_NOTHING_TO_RUN = 1417,
    SQLS_ERR_NOTHING_TO_RUN_EMPTY = 1607,
};

// The message of an error number, or null.
const char* sqls_ErrorMessage(uint32_t inNumber);

// Statement kinds that callers act on; the other kinds tell the component's
// own statement classes apart.
enum SQLSStatementKind : int16_t {
    SQLS_Kind_ExecuteImmediate = 0,
    SQLS_Kind_ReplicateSelect = 1,   // REPLICATE: records from a remote source
    SQLS_Kind_Synchronize = 2,       // SYNCHRONIZE: records both ways with it
    SQLS_Kind_LocalOnClient = 3,     // kept for remote servers: never made here
    SQLS_Kind_LocalOnClient2 = 4,    // idem
    SQLS_Kind_StructureChange = 5,
    SQLS_Kind_Initial = 6,
    SQLS_Kind_Select = 7,
    SQLS_Kind_Insert = 8,
    SQLS_Kind_Update = 9,
    SQLS_Kind_Delete = 10,
    SQLS_Kind_Transaction = 11,
    SQLS_Kind_UseDatabase = 12,
};

// What parsing or describing tells about statements: references by name in
// the language's notation ("v", "$v", "<>v", "[Table]Field"), the table of
// field references (-1 when none) and the statement's kind.
struct SQLSDescription {
    std::vector<VString> fParameterNames;
    int16_t fParameterTable = -1;
    std::vector<VString> fIntoNames;
    int16_t fIntoTable = -1;
    int16_t fKind = SQLS_Kind_Initial;
    VString fText;        // the statement as written (describing only)
    int32_t fCount = 0;   // statements (parsing only)
    VString fErrorText;
    int32_t fLine = 0;
    int32_t fColumn = 0;
    // Replications (kinds 1 and 2): the references after "REMOTE STAMP" and
    // "LOCAL STAMP", or these marks when the statement names none.
    VString fRemoteStampName;
    VString fLocalStampName;
};
constexpr const char* kNoRemoteStamp = "-1001";
constexpr const char* kNoLocalStamp = "-1002";

// What one execution gives back.
struct SQLSExecution {
    int32_t fRowCount = 0;
    int32_t fColumnCount = 0;
    VString fErrorText;
    std::vector<VString>* fColumnNames = nullptr;   // filled when given
    // Set when the statement changed the session's current database (each
    // retained for the caller): the application's own base when it went back.
    CDB8ZBase* fNewBase = nullptr;
    CDB8ZBaseContext* fNewContext = nullptr;
};

// The component's settings, kept for the server commands.
struct SQLSSettings {
    bool fLaunchAtStartup = false;
    int32_t fPort = 19812;
    VString fAddress;
    bool fSSL = false;
    bool fAutoCommit = false;
    bool fCaseSensitive = false;
};

namespace sqls {
struct Session;
struct Result;
}   // namespace sqls

// A session authenticated by an outside SQL client over HTTP: the user, the
// salt and ticket it was given, and the engine context it was made for (the
// password is not kept).
struct SQLSAuthenticatedSession {
    VString fUser;
    int32_t fUserID = -1;
    VString fSalt;
    VString fTicket;
    VRefPtr<CDB8ZBaseContext> fContext;
};

class CSQLServer : public VObject, public IRefCountable {
public:
    // The component, retained by kind "SQLS" (null for another kind).
    static CSQLServer* RetainComponent(OsType inKind);

    CSQLServer();
    ~CSQLServer() override;

    // Sessions. inApplicationBase tells whether the base is the application's
    // own; inUserID is the process's login user (0 without one). Without a
    // base and context the session only parses and describes statements.
    [[nodiscard]] VError OpenSession(CDB8ZBase* inBase, CDB8ZBaseContext* inContext, bool inApplicationBase,
                                     uint32_t inUserID, int64_t& outSession);
    void CloseSession(int64_t inSession);
    bool HasSession(int64_t inSession) const;
    // An SQL login's session was moved to another database (or back to the
    // application's own, inApplicationBase).
    [[nodiscard]] VError SetSessionDatabase(int64_t inSession, CDB8ZBase* inBase, CDB8ZBaseContext* inContext,
                                            bool inApplicationBase);
    // The bases a "USE DATABASE" statement may name (by the name of their
    // structure file without extension), besides the session's own.
    void RegisterDatabase(const VString& inName, CDB8ZBase* inBase);
    void UnregisterDatabase(CDB8ZBase* inBase);
    // The application's own base ("USE DATABASE DEFAULT" goes back to it).
    void SetApplicationBase(CDB8ZBase* inBase);

    // Parses a text into the session's statements (they replace those it
    // held). 1417 (blank text) and 1607 (nothing but comments and
    // semicolons) mean nothing to run. References of every statement, in
    // order, are in the description.
    [[nodiscard]] VError ParseStatements(int64_t inSession, const VString& inText, SQLSDescription& outDescription);
    [[nodiscard]] VError DescribeStatement(int64_t inSession, int32_t inIndex, SQLSDescription& outDescription);
    // Parses one statement text without keeping it (the outputs of Describe).
    [[nodiscard]] VError AnalyzeStatement(int64_t inSession, const VString& inText, SQLSDescription& outDescription,
                                          bool* ioCooperativeTwin);
    // Replaces statement inIndex by the statements of a text; their count in
    // outCount (EXECUTE IMMEDIATE).
    [[nodiscard]] VError ReplaceStatement(int64_t inSession, int32_t inIndex, const VString& inText,
                                          int32_t& outCount, SQLSDescription& outDescription,
                                          bool* ioCooperativeTwin);

    // Runs statement inIndex once with one row of values (one per parameter
    // reference, in order; null or a null value binds SQL NULL).
    [[nodiscard]] VError ExecuteStatement(int64_t inSession, int32_t inIndex,
                                          const std::vector<const VValueSingle*>& inValues,
                                          const VString& inDatabaseID, int16_t inParameterTable,
                                          int32_t inRecordID, bool inExecutionFlag, bool inQueryBySQL,
                                          VProgressIndicator* inProgress, SQLSExecution& ioExecution);
    // Runs statement inIndex once for each of inRows rows, as that many
    // ExecuteStatement calls without a parameter table would: inValues(r,
    // row) fills row r's values (one per parameter reference), then the
    // statement runs with them, then inDone(r, execution) takes that
    // execution's outputs. The first error (of either function or of an
    // execution, whose text ioExecution then holds) ends the run; the
    // executions before it stay done. The session and statement are found
    // once, and an INSERT of one row of references adds every row through
    // its one plan and record, without the steps of a call for each.
    using RowValues = std::function<VError(int32_t inRow, std::vector<const VValueSingle*>& ioValues)>;
    using RowDone = std::function<VError(int32_t inRow, SQLSExecution& ioExecution)>;
    [[nodiscard]] VError ExecuteStatementRows(int64_t inSession, int32_t inIndex, int32_t inRows,
                                              const RowValues& inValues, const RowDone& inDone, bool inExecutionFlag,
                                              bool inQueryBySQL, VProgressIndicator* inProgress,
                                              SQLSExecution& ioExecution);
    // The default of the execution flag (database parameter 52).
    bool GetDefaultExecutionFlag() const { return false; }

    // Results of the last execution of a statement.
    [[nodiscard]] VError PrepareReading(int64_t inSession, int32_t inIndex);
    // A new value for the caller (null for SQL NULL), row and column from 0.
    [[nodiscard]] VError GetValue(int64_t inSession, int32_t inIndex, int32_t inRow, int32_t inColumn,
                                  VValueSingle*& outValue);
    // Reads a value into an existing one without allocating: a null value
    // is cleared and set null.
    [[nodiscard]] VError ReadValue(int64_t inSession, int32_t inIndex, int32_t inRow, int32_t inColumn,
                                   VValueSingle& ioValue, bool& outNull);
    // What a one-pass read of a result column hands each row to: SQL NULL,
    // a value as GetValue would make it (lent for the call only), or, for
    // the common cells, the same value unboxed: a Longint, a 64-bit integer
    // or a Real of the column's own kind, or a text's units. The plain
    // calls default to the boxed one, so a sink needs only Value and Null.
    class IColumnSink {
    public:
        virtual ~IColumnSink() = default;
        virtual VError Null(int32_t inRow) = 0;
        virtual VError Value(int32_t inRow, const VValueSingle& inValue) = 0;
        virtual VError Long(int32_t inRow, int32_t inValue);
        virtual VError Long8(int32_t inRow, int64_t inValue);
        virtual VError Real(int32_t inRow, double inValue);
        virtual VError Text(int32_t inRow, const UniChar* inUnits, VIndex inCount);
    };
    // Reads a result column in one pass, row 0 first, into the sink. The
    // first failure ends the pass and is returned.
    [[nodiscard]] VError ReadColumn(int64_t inSession, int32_t inIndex, int32_t inColumn, IColumnSink& ioSink);
    // Reads every cell of a result in one pass, row by row (row 0 first),
    // each row's cells in column order, into the sink as ReadColumn hands
    // them; the first failure ends the pass and is returned.
    [[nodiscard]] VError ReadRows(int64_t inSession, int32_t inIndex, IColumnSink& ioSink);
    // The value kind of a result column (VK_EMPTY when it varies by row).
    int16_t GetColumnKind(int64_t inSession, int32_t inIndex, int32_t inColumn) const;
    // The value kinds of every result column, as GetColumnKind gives them,
    // in one look-up (empty without such a result).
    void GetColumnKinds(int64_t inSession, int32_t inIndex, std::vector<int16_t>& outKinds) const;
    // Each result row becomes a new record of the table, columns in field
    // order (inFields: field numbers, empty for 1..n). Saved through the
    // engine, all or nothing.
    [[nodiscard]] VError LoadRowsIntoNewRecords(int64_t inSession, int32_t inIndex, CDB8ZTable* inTable,
                                                const std::vector<int16_t>& inFields, VString& outErrorText);
    void CloseResults(int64_t inSession, int32_t inIndex);
    // The selection that the session holds (query by SQL), retained; null
    // when none.
    CDB8ZSelection* RetainSessionSelection(int64_t inSession) const;

    // Sessions of outside clients authenticated over HTTP, found again by
    // their ticket. The oldest are forgotten beyond a bound.
    [[nodiscard]] VError RegisterAuthenticatedSession(CDB8ZBaseContext* inContext, const VString& inUser,
                                                      const VString& inPassword, int32_t inUserID,
                                                      const VString& inSalt, const VString& inTicket);
    bool FindAuthenticatedSession(const VString& inTicket, SQLSAuthenticatedSession& outSession) const;
    // The replicated tables of a base: their numbers, names and stamps (the
    // stamp their next change gets).
    [[nodiscard]] VError GetReplicationCatalog(CDB8ZBase* inBase, std::vector<int16_t>& outTables,
                                               std::vector<VString>& outNames, std::vector<int64_t>& outStamps);
    // Writes the records of fields of a replicated table changed and deleted
    // from a stamp on (CDB8ZTable::WriteChanges), in JSON form when the
    // formats hold ".json" (null: none), else in binary form. SQLS 1101 for
    // an unknown table, 1102 for an unknown field, 1302 when the table is
    // not replicated.
    [[nodiscard]] VError ReplicateTable(CDB8ZBase* inBase, int16_t inTable, const std::vector<int16_t>& inFields,
                                        int64_t inStamp, VStream& outStream, int64_t inSkip, int64_t inTop,
                                        const std::vector<VString>* inFormats);

    // Runs the statements of a script text, in order, on a session of its
    // own over the base and context. inErrorAction 0 stops at the first
    // failing statement; any other value runs the rest. The first failure's
    // code and text, or 0 (a text with nothing to run is 0). Statements
    // with references fail: a script has no values to give them.
    [[nodiscard]] VError RunScript(const VString& inText, CDB8ZBase* inBase, CDB8ZBaseContext* inContext,
                                   uint32_t inUserID, int32_t inErrorAction, VProgressIndicator* inProgress,
                                   VString& outErrorText);

    // Server settings.
    SQLSSettings GetSettings() const;
    void SetSettings(const SQLSSettings& inSettings);

private:
    std::shared_ptr<sqls::Session> _Find(int64_t inSession) const;
    // The session inSession into outSession when it has a result inIndex:
    // 0, else the number of the error (no such session, no such result).
    uint32_t _FindResult(int64_t inSession, int32_t inIndex, std::shared_ptr<sqls::Session>& outSession) const;
    // ExecuteStatement on a session found.
    VError _ExecuteInSession(sqls::Session& ioSession, int32_t inIndex,
                             const std::vector<const VValueSingle*>& inValues, bool inQueryBySQL,
                             VProgressIndicator* inProgress, SQLSExecution& ioExecution);

    mutable std::mutex fMutex;
    std::map<int64_t, std::shared_ptr<sqls::Session>> fSessions;
    // The emptied results of the last closed session, their memory kept for
    // the next session's statements (a block opens one at each run).
    std::shared_ptr<std::vector<sqls::Result>> fKeptResults;
    std::vector<std::pair<VString, VRefPtr<CDB8ZBase>>> fDatabases;
    VRefPtr<CDB8ZBase> fApplicationBase;
    int64_t fNextSession = 1;
    SQLSSettings fSettings;
    std::vector<SQLSAuthenticatedSession> fAuthenticated;   // oldest first
};

}  // namespace ovak

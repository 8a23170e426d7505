// The SQL connection commands on an ODBC data source: the process's command
// session (its connection, pending options, result column and parameter
// bindings, parameter arrays, field targets), the bindings of language
// variables, arrays and fields to columns and parameters, the type choice
// of parameters, and the command handlers (login, options, execute, end of
// results, load, parameters, cancel, last error, logout).
// Thread rule: a session belongs to the process that created it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VString.h"

class VDataSource;
class VDataSource_array;
class VDBLanguageContext;
class VDBTableContext;
class VODBCConnection;
class VODBCDatablock;
class VODBCParameter;
class VStmtPreprocessor;

namespace ovak {
class ISQLListBoxLoader;
class VValueSingle;
struct runtime8zLink;
}   // namespace ovak

// The ODBC types of a parameter bound to a value of a language kind.
struct ODBCToolBox {
    static int16_t EightZToSQL(bool inWide, uint8_t inKind);
    static int16_t EightZToCType(bool inWide, uint8_t inKind);
    static int32_t GetPrecision(int16_t inSQLType, uint8_t inKind);
    // Writes the value into element inElement of the parameter; 0 on success.
    static int16_t CVToColumn(VODBCParameter& ioParameter, const ovak::VValueSingle& inValue, int32_t inElement,
                              uint32_t inCharset);
    // The value a parameter's buffer holds after execution (element 1), as
    // a value of that language kind; null for kinds it cannot read (0).
    static int16_t ColumnToCV(VODBCDatablock& inBlock, uint8_t inKind, uint32_t inCharset,
                              std::unique_ptr<ovak::VValueSingle>& outValue);
};

// One result column or parameter tied to a variable, an array or a field.
class VODBCBind {
public:
    // inSource: retained by the bind.
    VODBCBind(VODBCConnection* inConnection, VDataSource* inSource, int16_t inParameterType);
    virtual ~VODBCBind();

    int32_t ArraySize();
    void ResetArray();
    int32_t GetPrecision(int32_t inRow);
    uint8_t GetKind();
    bool IsArray();
    int16_t GetParameterType() const { return fParameterType; }
    VDBTableContext* GetTableContext() const;
    // A fetched value (null for SQL NULL) into the target.
    int16_t UpdateVar(const ovak::VValueSingle* inValue);
    // An output parameter's buffer into the target: a scalar takes the
    // value, an array gets it appended (one element per execution).
    int16_t UpdateVar(VODBCDatablock& inBlock);
    // The target (element inRow of an array) into the parameter's buffer.
    int16_t UpdateBuffer(VODBCParameter& ioParameter, int32_t inRow);
    // The value of the target, element inRow of an array; owned by the caller.
    ovak::VValueSingle* RetainValue(int32_t inRow);
    // Writes the rows appended to an array target back into its variable.
    void Flush();

private:
    VODBCConnection* fConnection;
    ovak::VRefPtr<VDataSource> fSource;
    int16_t fParameterType;
    // The array target while rows are appended to it in one load.
    std::unique_ptr<VDataSource_array> fArray;
};

class ODBCCommands : public ovak::VObject {
public:
    explicit ODBCCommands(VDBLanguageContext* inContext);
    ~ODBCCommands() override;

    // The process's session (created on demand with inCreate) or null.
    static ODBCCommands* Get(VDBLanguageContext* inContext, bool inCreate);
    static void Delete(VDBLanguageContext* inContext);
    // Raises an ODBC command error: the connection's diagnostics first.
    static void Procerr(int32_t inCode, VODBCConnection* inConnection);

    VODBCConnection* GetConnection() const { return fConnection.get(); }
    // The login asked that Begin SQL/End SQL blocks use the connection.
    bool IsEmbedded() const { return fEmbedded; }
    int16_t Login(const ovak::VString& inName, const ovak::VString& inUser, const ovak::VString& inPassword,
                  bool inEmbedded);
    void Logout();
    bool HasErrors() const;
    void FlushErrors();

    void AddOptions(int32_t inNumber, const ovak::VString& inText);
    int16_t SetOption(int32_t inNumber, const ovak::VString& inText);
    int16_t ForceSetOptions();
    void GetOptions(int32_t inNumber, ovak::VString& outText);
    int32_t GetConnectionTimeOut() const;
    const std::map<int32_t, ovak::VString>& GetPendingOptions() const { return fPendingOptions; }

    struct Target {
        ovak::VRefPtr<VDataSource> fSource;   // null: neither variable nor field
        bool fField = false;
    };
    int16_t Execute(ovak::runtime8zLink* inLink, const ovak::VString& inStatement, std::vector<Target>& inTargets);
    // One row into the targets, or into the list box when one is given.
    int16_t LoadRow(ovak::ISQLListBoxLoader* inListBox = nullptr);
    bool IsEOF() const;
    void CancelLoadRow();
    // A parameter set by command 823 (type 1 input, 2 input/output, 4 output).
    void AddParam(ovak::runtime8zLink* inLink, const Target& inTarget, int16_t inType);
    void DropColumns();
    void DropParams(bool inAll);
    // Writes what the last load appended to array targets back.
    void FlushTargets();
    // The array list box of the calling code's form that shows the single
    // target of the last execution, or null.
    std::unique_ptr<ovak::ISQLListBoxLoader> GetListbox(ovak::runtime8zLink* inLink);

private:
    int16_t Bindcol(int16_t inColumn, const Target& inTarget);
    int16_t _AddParam(const Target& inTarget, int16_t inType);
    int16_t ExecuteWrapper();
    // Whether the parameter arrays can go to the driver many rows at a time:
    // a statement that writes rows, with input arrays of numbers, Booleans
    // and texts only.
    bool CanSendRowsAtOnce();
    // The rows of the parameter arrays in executions of kRowsAtOnce rows:
    // 0, 1 after a failure (raised), -1 when the driver takes no arrays
    // (nothing sent).
    int16_t ExecuteRowsAtOnce();
    int16_t BindParam(int32_t inRow);
    int16_t UpdateParam(bool inInput, int32_t inRow);
    void BeforeWriteRecords();
    void InitRec();
    void WriteRec();

    std::map<int32_t, ovak::VString> fPendingOptions;
    std::map<int32_t, std::unique_ptr<VODBCBind>> fColumnBinds;
    std::map<int32_t, std::unique_ptr<VODBCBind>> fParameterBinds;
    std::unique_ptr<VODBCConnection> fConnection;
    // Element counts of parameter arrays: as wide as an array's length, so
    // that no count wraps.
    int32_t fArraySize = 0;
    bool fParametersUsed = false;
    int32_t fRemainingRows = 0;
    int32_t fParameterCounter = 0;
    int32_t fFieldTargetCount = 0;
    int16_t fFieldTable = 0;
    VDBTableContext* fFieldTableContext = nullptr;
    // The variable of the single target when it names an array list box:
    // rows then go to the list box, no column is bound.
    ovak::VRefPtr<VDataSource> fListBoxSource;
    int32_t fListBoxColumns = 0;
    int32_t fListBoxRows = 0;
    VDBLanguageContext* fContext;
    bool fEmbedded = false;
    std::map<int32_t, std::pair<Target, int16_t>> fPendingParameters;
    uint8_t fPutDataCache = 0;
    // The statement writes rows (INSERT, UPDATE, DELETE): one result per row
    // of its parameter arrays is none the code reads, so its rows may go to
    // the driver many at a time.
    bool fWritesRows = false;
};

// The login and logout steps of the connection commands, for the commands
// that switch blocks to an ODBC source: OK set, errors raised; the login
// answers whether a connection was made.
bool sql_ODBCLoginHandler(ovak::runtime8zLink* inLink, const ovak::VString& inName, const ovak::VString& inUser,
                          const ovak::VString& inPassword, bool inEmbedded);
void sql_ODBCLogoutHandler(ovak::runtime8zLink* inLink);
// One statement of a pass-through block on the process's ODBC connection:
// executed with its INTO targets, all rows loaded into them when there are
// targets, then its results closed. 0, or the failure (raised by the ODBC
// commands themselves).
int16_t sql_ODBCPassThroughStatement(ovak::runtime8zLink* inLink, const ovak::VString& inStatement,
                                     std::vector<ODBCCommands::Target>& inTargets);

// Installs the handlers of the connection commands.
void sql_InstallODBCCommands();

// The one statement of an ODBC connection: prepared or executed directly,
// its parameters bound (long data sent in pieces when the driver asks),
// results without columns skipped, rows fetched one by one under a progress
// the user can stop, the affected-row count given as one pseudo-row, and
// column values read into toolbox values.
// Thread rule: used by the process that owns the connection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"
#include "platform/core/VString.h"

namespace ovak {
class VValueSingle;
class VProgressIndicator;
}   // namespace ovak

class VODBCConnection;
class VODBCParameter;

class VODBCRecordSet : public ovak::VObject {
public:
    explicit VODBCRecordSet(VODBCConnection* inConnection);
    ~VODBCRecordSet() override;

    int16_t AllocateStmt();
    int16_t PrepareSQL(const ovak::VString& inText);
    virtual int16_t Execute();
    virtual int16_t OnAfterPrepare() { return 0; }
    int16_t GetNumResultColumn();
    void GetName(ovak::VString& outName, int16_t inColumn);
    int16_t MoveNext();
    int16_t MoreResults();
    bool IsEOF() const { return fEndOfData; }
    bool IsExecuted() const { return fExecuted; }
    bool HasResultColumns() const { return fHasColumns; }
    int16_t Close();
    void DropAllBinds();
    // With inRows above 1 the parameter holds that many rows (element e is
    // row e) and is bound by ExecuteRows, not here.
    int16_t BindParam(int16_t inNumber, int16_t inIOKind, int16_t inCType, int16_t inSQLType, int32_t inColumnSize,
                      int16_t inDigits, int16_t inMode, int16_t inRows = 1);
    // Executes the prepared statement once for inRows rows of input
    // parameters bound with that many rows: 0 when the driver took every
    // row, 1 when it refused the statement or a row (diagnostics pushed),
    // -1 when it takes no parameter arrays (nothing was sent).
    int16_t ExecuteRows(int16_t inRows);
    VODBCParameter* GetParam(int16_t inNumber);
    int16_t RebindIfNull(int16_t inNumber);
    void SetDirectExecution(bool inDirect) { fDirect = inDirect; }
    void* GetHandle() const { return fStatement; }
    VODBCConnection* GetConnection() const { return fConnection; }
    bool GetDateFallback() const { return fDateFallback; }
    void SetDateFallback() { fDateFallback = true; }
    int64_t GetRowCount() const { return fRowCount; }

    void ProgressStart(const ovak::VString& inMessage, int32_t inSteps);
    bool ProgressRun();
    void ProgressStop();
    // The message of the last progress session begun.
    const ovak::VString& GetProgressMessage() const { return fProgressMessage; }

    int16_t SetQueryTimeout(int32_t inSeconds);
    // The query time-out last set successfully, -1 when unknown.
    int32_t GetQueryTimeoutSet() const { return fQueryTimeout; }
    int16_t GetQueryTimeout(int32_t& outSeconds);
    int16_t SetMaxRows(int32_t inRows);
    int16_t GetMaxRows(int32_t& outRows);
    int16_t SetMaxDataLength(int32_t inBytes);
    int16_t GetMaxDataLength(int32_t& outBytes);
    int16_t xSetAsyncAttr(bool inOn);
    int16_t GetAsynchronous(bool& outOn);

    // A new value of column inColumn (1-based) of the current row, owned by
    // the caller; null for no value. With inPicture binary data become a
    // picture.
    ovak::VValueSingle* CreateVValue(int16_t inColumn, bool inPicture);
    // The C type read for a column of that SQL type.
    static int16_t CTypeForSQLType(int16_t inSQLType);
    // The piece size for a connection packet size (inRead false: unknown).
    static int32_t PieceSizeFor(bool inRead, int64_t inPacketSize);
    // The largest long value read (bytes, 256 MB at start); larger ones are
    // refused with error 9922 and give no value.
    static int64_t GetMaxLongData();
    static void SetMaxLongData(int64_t inBytes);

private:
    char* _GrowGetDataBufferIfNeeded(size_t inSize);
    int16_t SetIntAttr(int32_t inAttribute, int64_t inValue, bool inPush);
    int16_t GetIntAttr(int32_t inAttribute, int32_t& outValue);

    VODBCConnection* fConnection;
    void* fStatement = nullptr;
    bool fDirect = false;
    int16_t fBoundCount = 0;
    std::map<int32_t, std::unique_ptr<VODBCParameter>> fParameters;
    std::string fText;
    bool fExecuted = false;
    bool fHasColumns = false;
    bool fPseudoRowGiven = true;
    int64_t fRowCount = 0;
    bool fPrepared = false;
    bool fEndOfData = true;
    int32_t fQueryTimeout = -1;
    int32_t fPieceSize = 131072;
    bool fDateFallback = false;
    int16_t fLastAnswer = 0;
    std::vector<char> fValue;
    bool fHasValueBuffer = false;
    ovak::VRefPtr<ovak::VProgressIndicator> fProgress;
    ovak::VString fProgressMessage;
    std::map<int32_t, int16_t> fColumnTypes;
    // The rows of the last ExecuteRows, side by side, where the driver's
    // bindings point until the parameters are bound again.
    std::vector<char> fParameterRows;
};

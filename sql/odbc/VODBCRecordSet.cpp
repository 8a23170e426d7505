// The ODBC statement: prepare or direct execution, parameters and data at
// execution, result sets, the fetch under a progress, and column values.
#include "sql/odbc/detail/VODBCRecordSet.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VBlob.h"
#include "platform/core/VDefended.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/odbc/detail/VODBCParameter.h"
#include "values/context/VLanguageErrors.h"

using namespace ovak;

namespace {

// Runs one ODBC statement from its SQL text to its column values. PrepareSQL creates the handle if
// needed, Execute supplies data at execution and passes over results without columns, MoveNext
// fetches, and CreateVValue turns a column of the current row into a value object. With fDirect
// set, the text already runs in PrepareSQL and Execute takes up the stored answer, so parameters
// must be bound before that. A statement without columns offers one row holding its row count.
// Close, which MoveNext also calls after the last row, drops parameters, flags, buffers and
// handle.
constexpr size_t kValueBufferSize = 1032;
// A value buffer that has grown to this size or more is freed after use, so that one long text
// does not hold memory for the rest of the fetch.
constexpr size_t kKeptValueBuffer = 2064;

void Push(VODBCConnection* inConnection)
{
    if (inConnection != nullptr)
        inConnection->PushODBCStackedErrorsOn8ZErrorsStack();
}

// One cap for all record sets of the process, 256 MiB at the start. It is atomic because it can be
// changed while another thread reads a value.
std::atomic<int64_t> sMaxLongData{int64_t(256) * 1024 * 1024};

}   // namespace

int64_t VODBCRecordSet::GetMaxLongData() { return sMaxLongData.load(); }
// CreateVValue compares against the cap only after the first read proved too short, so a value
// that fits the value buffer passes whatever is set here.
void VODBCRecordSet::SetMaxLongData(int64_t inBytes) { sMaxLongData.store(inBytes); }

VODBCRecordSet::VODBCRecordSet(VODBCConnection* inConnection) : fConnection(inConnection) {}

VODBCRecordSet::~VODBCRecordSet() { Close(); }

// Returns 0 without creating anything if a statement exists or there is no open connection.
// Success therefore does not promise a handle, and callers test fStatement afterwards.
int16_t VODBCRecordSet::AllocateStmt()
{
    if (fStatement != nullptr || fConnection == nullptr || !fConnection->IsConnected())
        return 0;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    const int16_t rc = SQLAllocHandle(SQL_HANDLE_STMT, fConnection->GetHandle(), &statement);
    if (ODBC_Succeeded(rc))
        fStatement = statement;
    else
        Push(fConnection);
    return ODBC_Succeeded(rc) ? 0 : rc;
}

// Returns 2 if the text cannot be converted to the connection's character set, and 1 if the driver
// refuses it.
int16_t VODBCRecordSet::PrepareSQL(const VString& inText)
{
    if (fStatement == nullptr) {
        if (int16_t rc = AllocateStmt(); rc != 0)
            return rc;
        if (fStatement == nullptr)
            return 1;
    }
    fText.clear();
    if (!inText.ToBlock(fText, CharSet(fConnection->GetCharset())))
        return 2;
    const int16_t rc =
        fDirect
            ? ODBC_Wait([&] { return SQLExecDirect(fStatement, reinterpret_cast<SQLCHAR*>(fText.data()), SQL_NTS); })
            : ODBC_Wait([&] { return SQLPrepare(fStatement, reinterpret_cast<SQLCHAR*>(fText.data()), SQL_NTS); });
    // SQL_NO_DATA is no failure: a direct update or delete that touches no row answers with it.
    if (ODBC_Succeeded(rc) || rc == SQL_NO_DATA) {
        fPrepared = true;
        fEndOfData = false;
        // Execute continues from this answer when fDirect is set, as the statement must not run a
        // second time.
        fLastAnswer = rc;
        return OnAfterPrepare();
    }
    Push(fConnection);
    fPrepared = false;
    return 1;
}

// Needs a successful PrepareSQL. A prepared statement may be executed repeatedly with new
// parameter values.
int16_t VODBCRecordSet::Execute()
{
    if (!fPrepared)
        return 1;
    int16_t rc = SQL_SUCCESS;
    if (fDirect) {
        rc = fLastAnswer;
    } else {
        // Again with the next parameter row: the last results are closed.
        if (fExecuted)
            (void)SQLFreeStmt(fStatement, SQL_CLOSE);
        rc = ODBC_Wait([&] { return SQLExecute(fStatement); });
        if (rc == SQL_NEED_DATA) {
            for (;;) {
                SQLPOINTER token = nullptr;
                // Each SQL_NEED_DATA names one parameter that was bound at execution. When all
                // have been sent, the same call returns the outcome of the execution itself.
                rc = ODBC_Wait([&] { return SQLParamData(fStatement, &token); });
                if (rc != SQL_NEED_DATA)
                    break;
                // The token is the parameter number that Bind passed in place of an address.
                if (VODBCParameter* p = GetParam(int16_t(reinterpret_cast<intptr_t>(token))))
                    (void)p->Fixup(fStatement);
            }
            if (rc >= 2 && rc != SQL_NO_DATA) {
                Push(fConnection);
                return 1;
            }
        } else if (!ODBC_Succeeded(rc) && rc != SQL_NO_DATA) {
            Push(fConnection);
            return 1;
        }
    }
    fExecuted = true;
    fHasColumns = GetNumResultColumn() > 0;
    // Results without columns (counts of a batch's writes) are skipped; the
    // count of the last one is read before moving past it, since drivers
    // forget it once there is no further result.
    int64_t count = 0;
    // An update of 3 rows followed by a delete of 5 ends with count 5. A result with columns stops
    // the loop and stays current for MoveNext.
    while (ODBC_Succeeded(rc) && !fHasColumns) {
        SQLLEN n = 0;
        if (ODBC_Succeeded(ODBC_Wait([&] { return SQLRowCount(fStatement, &n); })))
            count = n;
        rc = ODBC_Wait([&] { return SQLMoreResults(fStatement); });
        if (!ODBC_Succeeded(rc))
            break;
        fHasColumns = GetNumResultColumn() > 0;
    }
    // No result has columns: MoveNext will offer a single made-up row, and CreateVValue returns
    // fRowCount as its value.
    if (rc == SQL_NO_DATA) {
        fPseudoRowGiven = false;
        fRowCount = count;
    } else if (ODBC_Succeeded(rc) && fHasColumns) {
        // Long binary values are read in pieces of the connection's packet
        // size, read once per execution.
        SQLUINTEGER packet = 0;
        const bool read =
            fConnection != nullptr && ODBC_Succeeded(SQLGetConnectAttr(fConnection->GetHandle(), SQL_ATTR_PACKET_SIZE,
                                                                       &packet, SQL_IS_UINTEGER, nullptr));
        fPieceSize = PieceSizeFor(read, packet);
        // Zero steps mean the number of rows is not known. MoveNext advances this progress with
        // each fetch.
        ProgressStart(VString("Please wait during fetch..."), 0);
    }
    return 0;
}

// Also refreshes fHasColumns, but only if the driver answers; a failed call returns 0 and leaves
// the flag as it was.
int16_t VODBCRecordSet::GetNumResultColumn()
{
    if (fStatement == nullptr)
        return 0;
    SQLSMALLINT count = 0;
    if (!ODBC_Succeeded(ODBC_Wait([&] { return SQLNumResultCols(fStatement, &count); })))
        return 0;
    fHasColumns = count != 0;
    return count;
}

// Any failure leaves the name empty, and no error is pushed.
void VODBCRecordSet::GetName(VString& outName, int16_t inColumn)
{
    outName.Clear();
    if (fStatement == nullptr)
        return;
    // The name only, through the wide call: 256 characters, longer names
    // are cut to 255.
    SQLWCHAR name[257] = {0};
    SQLSMALLINT length = 0;
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const int16_t rc = ODBC_Wait([&] {
        return SQLDescribeColW(fStatement, SQLUSMALLINT(inColumn), name, 256, &length, &type, &size, &digits,
                               &nullable);
    });
    if (!ODBC_Succeeded(rc))
        return;
    outName = ODBC_FromWide(name, 256);
    if (outName.GetLength() > 255)
        outName = VString(outName.GetCPointer(), 255);
}

// Unknown packet size gives 131072, 2000 gives 1032, 8192 is used as it is, and 2000000 is held to
// 1048576.
int32_t VODBCRecordSet::PieceSizeFor(bool inRead, int64_t inPacketSize)
{
    if (!inRead)
        return 131072;
    if (inPacketSize < 4096)
        return 1032;
    return int32_t(std::min<int64_t>(inPacketSize, 1048576));
}

// 0 means either a row or the end, so the caller must look at fEndOfData; 1 is a fetch error. At
// the end everything is closed, and more rows need a new PrepareSQL.
int16_t VODBCRecordSet::MoveNext()
{
    int16_t answer = 0;
    if (fHasColumns) {
        const int16_t rc = ODBC_Wait([&] { return SQLFetch(fStatement); });
        // Asked after each fetch. If the user cancels, ProgressRun has already raised the error,
        // and the row just fetched is given up as though the data had ended.
        if (!ProgressRun()) {
            answer = 0;
        } else if (ODBC_Succeeded(rc)) {
            fEndOfData = false;
            return 0;
        } else if (rc != SQL_NO_DATA) {
            Push(fConnection);
            answer = 1;
        }
    } else if (!fPseudoRowGiven) {
        // The made-up row is given once; the next call falls through to Close.
        fPseudoRowGiven = true;
        fEndOfData = false;
        return 0;
    }
    Close();
    fEndOfData = true;
    return answer;
}

// As in MoveNext, 0 covers both cases and fEndOfData tells them apart. Unlike MoveNext, this keeps
// the statement open at the end.
int16_t VODBCRecordSet::MoreResults()
{
    if (fStatement == nullptr)
        return 0;
    const int16_t rc = ODBC_Wait([&] { return SQLMoreResults(fStatement); });
    if (ODBC_Succeeded(rc)) {
        fEndOfData = false;
        fHasColumns = GetNumResultColumn() > 0;
        return 0;
    }
    fEndOfData = true;
    if (rc == SQL_NO_DATA)
        return 0;
    Push(fConnection);
    return 1;
}

// Can be called at any time and repeatedly, also without a statement. It returns 1 if the driver
// fails to free the handle, but the record set lets go of it all the same.
int16_t VODBCRecordSet::Close()
{
    DropAllBinds();
    fText.clear();
    fPrepared = false;
    fEndOfData = true;
    fExecuted = false;
    fHasColumns = false;
    // Marked as given, so that MoveNext on a closed record set reports the end instead of a row.
    fPseudoRowGiven = true;
    fRowCount = 0;
    // The direct mode and the timeout do not outlive a statement and must be set anew for the next
    // one.
    fDirect = false;
    fQueryTimeout = -1;
    int16_t result = 0;
    if (fStatement != nullptr) {
        if (!ODBC_Succeeded(SQLFreeHandle(SQL_HANDLE_STMT, fStatement)))
            result = 1;
        fStatement = nullptr;
    }
    fValue.clear();
    fValue.shrink_to_fit();
    fHasValueBuffer = false;
    ProgressStop();
    return result;
}

// The column types go as well, since they describe the result of the old statement.
void VODBCRecordSet::DropAllBinds()
{
    fParameters.clear();
    fBoundCount = 0;
    fColumnTypes.clear();
}

// Creates the parameter with zeroed buffers and replaces an earlier one of the same number. The
// binding can be made before the value is filled in, because the driver reads it at execution.
// Numbers start at 1.
int16_t VODBCRecordSet::BindParam(int16_t inNumber, int16_t inIOKind, int16_t inCType, int16_t inSQLType,
                                  int32_t inColumnSize, int16_t /*inDigits*/, int16_t inMode, int16_t inRows)
{
    auto p = std::make_unique<VODBCParameter>(this, inNumber, inCType, inSQLType, inColumnSize, inIOKind,
                                              std::max<int16_t>(inRows, 1));
    if (p->AllocateBuffer() != 0) {
        (void)ThrowErrorAndRelease(nullptr, new VError8Z_generic(9914));
        return 1;
    }
    // Kept because p gives up its object to the map, and Bind is still to be called on it.
    VODBCParameter* raw = p.get();
    if (inNumber <= 0)
        return 1;
    fParameters[inNumber] = std::move(p);
    if (fStatement == nullptr && AllocateStmt() != 0)
        return 1;
    // With several rows only the buffers are prepared; ExecuteRows lays them out and binds them.
    if (inRows > 1)
        return 0;
    const int16_t rc = raw->Bind(fStatement, inMode);
    // Counts afresh over the whole map. Parameters waiting for data at execution are not bound and
    // are left out.
    fBoundCount = int16_t(
        std::count_if(fParameters.begin(), fParameters.end(), [](const auto& e) { return e.second->IsBound(); }));
    return rc;
}

namespace {

// Rounds up to a multiple of 8: 11 gives 16, and 16 stays 16. The length indicators are eight
// bytes wide and are read in place by the driver.
size_t Aligned(size_t inOffset) { return (inOffset + 7) & ~size_t(7); }

}   // namespace

// Sends several parameter rows with one execution. Returns -1 if the driver refuses the row
// attributes, at which point nothing has been bound or sent, and 1 for other failures. Afterwards
// the parameters still point into fParameterRows and need a new bind for single rows.
int16_t VODBCRecordSet::ExecuteRows(int16_t inRows)
{
    if (!fPrepared || fDirect || fStatement == nullptr || inRows < 1 || fParameters.empty())
        return 1;
    // Rows bound row-wise: each row holds every parameter's value, then its
    // length indicator (drivers read character arrays bound column-wise
    // from the wrong places).
    struct Slot {
        VODBCParameter* fParameter;
        size_t fValue;
        size_t fLength;
    };
    std::vector<Slot> slots;
    size_t row = 0;
    for (auto& [number, p] : fParameters) {
        if (OVAK_NEVER(p->GetBuffer().GetCount() < inRows))
            return 1;
        Slot slot{p.get(), Aligned(row), 0};
        // An 11-byte text lies at 0 with its length at 16, so the row has reached 24. A 4-byte
        // integer then lies at 24 with its length at 32, which makes a row of 40 bytes.
        slot.fLength = Aligned(slot.fValue + size_t(std::max(p->GetBuffer().GetElementSize(), 1)));
        row = slot.fLength + sizeof(SQLLEN);
        slots.push_back(slot);
    }
    row = Aligned(row);
    try {
        // A member and not a local, since the bound addresses point into it. Assigning again may
        // move it, so the slots are bound after this.
        fParameterRows.assign(row * size_t(inRows), '\0');
    } catch (const std::bad_alloc&) {
        (void)ThrowErrorAndRelease(nullptr, new VError8Z_generic(9914));
        return 1;
    }
    for (int16_t r = 0; r < inRows; ++r) {
        char* at = fParameterRows.data() + row * size_t(r);
        for (const Slot& slot : slots) {
            VODBCVariant& buffer = slot.fParameter->GetBuffer();
            // GetElement counts from 1, the rows and the length array from 0.
            std::memcpy(at + slot.fValue, buffer.GetElement(r + 1), size_t(std::max(buffer.GetElementSize(), 0)));
            const SQLLEN length = SQLLEN(buffer.GetLengths()[r]);
            std::memcpy(at + slot.fLength, &length, sizeof length);
        }
    }
    std::vector<SQLUSMALLINT> status(size_t(inRows), SQL_PARAM_UNUSED);
    // The driver writes into status and processed, which are locals. Each way out after the
    // attributes are set must go through reset, or the statement would keep addresses of a
    // finished call.
    SQLULEN processed = 0;
    auto reset = [&] {
        // Later statements run one row at a time again.
        (void)SQLSetStmtAttr(fStatement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)),
                             0);
        (void)SQLSetStmtAttr(fStatement, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
        (void)SQLSetStmtAttr(fStatement, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
        (void)SQLSetStmtAttr(fStatement, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    };
    // Passing the row size as bind type selects row-wise binding and tells the driver how far
    // apart the rows lie.
    if (!ODBC_Succeeded(SQLSetStmtAttr(fStatement, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(row), 0)) ||
        !ODBC_Succeeded(SQLSetStmtAttr(fStatement, SQL_ATTR_PARAMSET_SIZE,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(inRows)), 0)) ||
        !ODBC_Succeeded(SQLSetStmtAttr(fStatement, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0)) ||
        !ODBC_Succeeded(SQLSetStmtAttr(fStatement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0))) {
        reset();
        return -1;
    }
    for (const Slot& slot : slots) {
        if (slot.fParameter->BindRows(fStatement, fParameterRows.data() + slot.fValue,
                                      reinterpret_cast<int64_t*>(fParameterRows.data() + slot.fLength)) != 0) {
            reset();
            return 1;
        }
    }
    int16_t result = Execute();
    // Every row must have been taken: a row the driver refused, or rows it
    // never reached, fail the whole execution.
    const bool refused = std::any_of(status.begin(), status.end(), [](SQLUSMALLINT e) { return e == SQL_PARAM_ERROR; });
    // Both tests are needed: with 5 rows of which the driver reached 3, the last two stay
    // SQL_PARAM_UNUSED and only processed shows the gap.
    if (result == 0 && (refused || processed < static_cast<SQLULEN>(inRows))) {
        Push(fConnection);
        result = 1;
    }
    reset();
    return result;
}

VODBCParameter* VODBCRecordSet::GetParam(int16_t inNumber)
{
    if (inNumber <= 0)
        return nullptr;
    auto it = fParameters.find(inNumber);
    return it != fParameters.end() ? it->second.get() : nullptr;
}

// To be called after the value has been stored, because Bind decides by the buffer's content
// whether it is NULL. An unknown number gives 1.
int16_t VODBCRecordSet::RebindIfNull(int16_t inNumber)
{
    VODBCParameter* p = GetParam(inNumber);
    return p != nullptr ? p->Bind(fStatement, VODBCParameter::kBindNull) : 1;
}

void VODBCRecordSet::ProgressStart(const VString& inMessage, int32_t inSteps)
{
    // Ends a session still running from an earlier result, so each BeginSession gets its
    // EndSession.
    ProgressStop();
    fProgressMessage = inMessage;
    fProgress = AdoptRef<VProgressIndicator>(
        new V8ZProgressIndicator(VString(kProgressDialog_StdProgress), VString(), 255, 32));
    fProgress->BeginSession(inSteps > 0 ? inSteps : -1, inMessage, true);
}

// True means carry on, also when no progress is shown. A cancel raises error 9919 and ends the
// session, so the false answer comes once and the next call returns true again.
bool VODBCRecordSet::ProgressRun()
{
    if (!fProgress)
        return true;
    if (fProgress->Increment(1))
        return true;
    (void)ThrowErrorAndRelease(nullptr, new VError8Z_generic(9919));
    ProgressStop();
    return false;
}

void VODBCRecordSet::ProgressStop()
{
    if (fProgress) {
        fProgress->EndSession();
        fProgress = nullptr;
    }
}

// Creates the statement if needed, so attributes can be set before PrepareSQL. They belong to the
// handle and are lost when Close frees it.
int16_t VODBCRecordSet::SetIntAttr(int32_t inAttribute, int64_t inValue, bool inPush)
{
    // AllocateStmt returns 0 without an open connection, hence the second look at fStatement.
    if ((fStatement == nullptr && AllocateStmt() != 0) || fStatement == nullptr)
        return 1;
    if (ODBC_Succeeded(
            SQLSetStmtAttr(fStatement, inAttribute, reinterpret_cast<SQLPOINTER>(intptr_t(inValue)), SQL_IS_INTEGER)))
        return 0;
    if (inPush)
        Push(fConnection);
    return 1;
}

int16_t VODBCRecordSet::GetIntAttr(int32_t inAttribute, int32_t& outValue)
{
    if ((fStatement == nullptr && AllocateStmt() != 0) || fStatement == nullptr)
        return 1;
    // Read into the wide SQLULEN that ODBC uses for these attributes, then narrowed. On failure
    // outValue is not touched.
    SQLULEN value = 0;
    if (!ODBC_Succeeded(SQLGetStmtAttr(fStatement, inAttribute, &value, SQL_IS_INTEGER, nullptr))) {
        Push(fConnection);
        return 1;
    }
    outValue = int32_t(value);
    return 0;
}

int16_t VODBCRecordSet::SetQueryTimeout(int32_t inSeconds)
{
    const int16_t rc = SetIntAttr(SQL_ATTR_QUERY_TIMEOUT, inSeconds, true);
    // -1 records that no timeout is known to be in force, the same value Close sets.
    fQueryTimeout = rc == 0 ? inSeconds : -1;
    return rc;
}

int16_t VODBCRecordSet::GetQueryTimeout(int32_t& outSeconds) { return GetIntAttr(SQL_ATTR_QUERY_TIMEOUT, outSeconds); }

int16_t VODBCRecordSet::SetMaxRows(int32_t inRows) { return SetIntAttr(SQL_ATTR_MAX_ROWS, inRows, true); }

int16_t VODBCRecordSet::GetMaxRows(int32_t& outRows) { return GetIntAttr(SQL_ATTR_MAX_ROWS, outRows); }

int16_t VODBCRecordSet::SetMaxDataLength(int32_t inBytes) { return SetIntAttr(SQL_ATTR_MAX_LENGTH, inBytes, true); }

int16_t VODBCRecordSet::GetMaxDataLength(int32_t& outBytes) { return GetIntAttr(SQL_ATTR_MAX_LENGTH, outBytes); }

// A refusal is returned but not pushed as an error, unlike for the other attributes.
int16_t VODBCRecordSet::xSetAsyncAttr(bool inOn) { return SetIntAttr(SQL_ATTR_ASYNC_ENABLE, inOn ? 1 : 0, false); }

int16_t VODBCRecordSet::GetAsynchronous(bool& outOn)
{
    // Starts at 0, so outOn is false if the attribute cannot be read.
    int32_t v = 0;
    const int16_t rc = GetIntAttr(SQL_ATTR_ASYNC_ENABLE, v);
    outOn = v != 0;
    return rc;
}

// --- Column values ---------------------------------------------------------

int16_t VODBCRecordSet::CTypeForSQLType(int16_t inSQLType)
{
    // Wide text and GUIDs are fetched as single-byte text, and decimals as double, which holds
    // about 15 digits. Types not listed keep their number, which works where the SQL and C codes
    // agree, as with SQL_INTEGER and SQL_C_LONG.
    switch (inSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_GUID:
            return SQL_C_CHAR;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return SQL_C_BINARY;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
            return SQL_C_DOUBLE;
        // 64-bit integers are read whole: a 32-bit read loses values above
        // 2^31.
        case SQL_BIGINT:
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return SQL_C_SBIGINT;
        default:
            return inSQLType;
    }
}

// Ensures the buffer exists and tries to bring it to inSize; it never shrinks it. The call that
// creates the buffer returns null, so CreateVValue ignores the result and uses fValue directly.
char* VODBCRecordSet::_GrowGetDataBufferIfNeeded(size_t inSize)
{
    if (!fHasValueBuffer) {
        fValue.assign(std::max(inSize, kValueBufferSize), '\0');
        fHasValueBuffer = true;
        return nullptr;
    }
    if (fValue.size() >= inSize)
        return fValue.data();
    try {
        // If memory is short the old size stays. Reading still works, because each SQLGetData is
        // told the real size and simply takes more rounds.
        fValue.resize(inSize, '\0');
    } catch (const std::bad_alloc&) {
    }
    return fValue.data();
}

// Returns a new object, or null for a NULL text or binary value and for a failed read. Without
// result columns the value is the row count.
VValueSingle* VODBCRecordSet::CreateVValue(int16_t inColumn, bool /*inPicture*/)
{
    if (!fHasColumns)
        return new VLong(int32_t(fRowCount));
    // Clears what the previous value left, so that a shorter one cannot pick up its bytes.
    if (fHasValueBuffer)
        std::fill(fValue.begin(), fValue.end(), '\0');
    else
        (void)_GrowGetDataBufferIfNeeded(kValueBufferSize);
    auto it = fColumnTypes.find(inColumn);
    if (it == fColumnTypes.end()) {
        SQLLEN sqlType = SQL_CHAR;
        const bool described = ODBC_Succeeded(ODBC_Wait([&] {
            return SQLColAttribute(fStatement, SQLUSMALLINT(inColumn), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr,
                                   &sqlType);
        }));
        // The type is asked for once per column and then kept. If the driver cannot tell, this
        // call gives null, and later calls read the column as text.
        it = fColumnTypes.emplace(inColumn, CTypeForSQLType(described ? int16_t(sqlType) : SQL_CHAR)).first;
        if (!described)
            return nullptr;
    }
    const int16_t cType = it->second;
    SQLLEN length = 0;
    int16_t rc;
    // Short values come whole in the first read; longer ones tell their
    // length and come in further parts.
    rc = ODBC_Wait([&] {
        return SQLGetData(fStatement, SQLUSMALLINT(inColumn), cType, fValue.data(), SQLLEN(fValue.size()), &length);
    });
    if (!ODBC_Succeeded(rc)) {
        // SQL_NO_DATA means the column has already been read to its end; that gives null without
        // an error.
        if (rc != SQL_NO_DATA)
            Push(fConnection);
        return nullptr;
    }
    // Only text and binary return null for NULL. Other types are built from zero bytes, so a NULL
    // integer becomes 0.
    if (length == SQL_NULL_DATA) {
        if (cType == SQL_C_CHAR || cType == SQL_C_BINARY)
            return nullptr;
        std::fill(fValue.begin(), fValue.end(), '\0');
    }
    auto refuseLong = [&] {
        VString detail("A long value is larger than the data cap.");
        (void)ThrowErrorAndRelease(nullptr, new VError8Z_generic(9922, VString("HY001"), detail));
    };
    VValueSingle* value = nullptr;
    const char* b = fValue.data();
    switch (cType) {
        case SQL_C_CHAR: {
            auto part = [](SQLLEN inGot, size_t inCapacity) {
                // The last byte of a full buffer is the terminator: a text of 5000 bytes read into
                // 1032 yields 1031.
                return (inGot == SQL_NO_TOTAL || inGot >= SQLLEN(inCapacity)) ? inCapacity - 1 : size_t(inGot);
            };
            std::string bytes(fValue.data(), part(length, fValue.size()));
            if (rc == SQL_SUCCESS_WITH_INFO && (length == SQL_NO_TOTAL || length >= SQLLEN(fValue.size()))) {
                // A length known in advance is checked before more is fetched; an unknown one can
                // only be checked as the parts add up.
                if (length != SQL_NO_TOTAL && int64_t(length) > GetMaxLongData()) {
                    refuseLong();
                    return nullptr;
                }
                // Makes room for the rest in one read: of 5000 bytes 1031 are here, so 3970 hold
                // the other 3969 and the terminator.
                if (length != SQL_NO_TOTAL)
                    (void)_GrowGetDataBufferIfNeeded(size_t(length) - bytes.size() + 1);
                for (;;) {
                    SQLLEN got = 0;
                    rc = ODBC_Wait([&] {
                        return SQLGetData(fStatement, SQLUSMALLINT(inColumn), SQL_C_CHAR, fValue.data(),
                                          SQLLEN(fValue.size()), &got);
                    });
                    if (rc == SQL_NO_DATA)
                        break;
                    if (!ODBC_Succeeded(rc)) {
                        Push(fConnection);
                        break;
                    }
                    bytes.append(fValue.data(), part(got, fValue.size()));
                    if (int64_t(bytes.size()) > GetMaxLongData()) {
                        refuseLong();
                        return nullptr;
                    }
                    // Plain success marks the last part; SQL_SUCCESS_WITH_INFO means more is
                    // waiting.
                    if (rc == SQL_SUCCESS)
                        break;
                }
            }
            auto* text = new VString();
            text->FromBlock(bytes.data(), bytes.size(), CharSet(fConnection->GetCharset()));
            // The buffer that held a long text is not kept.
            if (fValue.size() >= kKeptValueBuffer) {
                fValue.clear();
                fValue.shrink_to_fit();
                fHasValueBuffer = false;
            }
            return text;
        }
        case SQL_C_BINARY: {
            std::string bytes;
            // Binary data has no terminator, so a full buffer counts whole and a length equal to
            // the buffer size is complete. That is why this tests > where text tests >=.
            const size_t first =
                (length == SQL_NO_TOTAL || length > SQLLEN(fValue.size())) ? fValue.size() : size_t(length);
            bytes.assign(fValue.data(), first);
            if (rc == SQL_SUCCESS_WITH_INFO && (length == SQL_NO_TOTAL || length > SQLLEN(fValue.size()))) {
                if (length != SQL_NO_TOTAL && int64_t(length) > GetMaxLongData()) {
                    refuseLong();
                    return nullptr;
                }
                for (;;) {
                    SQLLEN got = 0;
                    // The size was fixed in Execute from the connection's packet size. With 4096,
                    // the 3968 bytes left of a 5000-byte value come in one piece.
                    std::vector<char> piece(static_cast<size_t>(fPieceSize));
                    rc = ODBC_Wait([&] {
                        return SQLGetData(fStatement, SQLUSMALLINT(inColumn), SQL_C_BINARY, piece.data(),
                                          SQLLEN(piece.size()), &got);
                    });
                    if (rc == SQL_NO_DATA)
                        break;
                    if (!ODBC_Succeeded(rc)) {
                        Push(fConnection);
                        return nullptr;
                    }
                    const size_t n = (got == SQL_NO_TOTAL || got > SQLLEN(piece.size())) ? piece.size() : size_t(got);
                    bytes.append(piece.data(), n);
                    if (int64_t(bytes.size()) > GetMaxLongData()) {
                        refuseLong();
                        return nullptr;
                    }
                    if (rc == SQL_SUCCESS)
                        break;
                }
            }
            value = new VBlobWithPtr(bytes.data(), bytes.size());
            break;
        }
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
            value = new VByte(uint8_t(b[0]));
            break;
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG: {
            int32_t v;
            std::memcpy(&v, b, 4);
            value = new VLong(v);
            break;
        }
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT: {
            int16_t v;
            std::memcpy(&v, b, 2);
            // Widened with its sign, so -5 stays -5.
            value = new VLong(int32_t(v));
            break;
        }
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT: {
            int64_t v;
            std::memcpy(&v, b, 8);
            value = new VLong8(v);
            break;
        }
        case SQL_C_FLOAT: {
            float v;
            std::memcpy(&v, b, 4);
            value = new VFloat(v);
            break;
        }
        case SQL_C_DOUBLE: {
            double v;
            std::memcpy(&v, b, 8);
            value = new VReal(v);
            break;
        }
        case SQL_C_BIT:
            value = new VBoolean(b[0] != 0);
            break;
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE: {
            DATE_STRUCT d;
            std::memcpy(&d, b, sizeof d);
            auto* t = new VTime();
            t->FromUTCTime(d.year, d.month, d.day);
            value = t;
            break;
        }
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME: {
            TIME_STRUCT d;
            std::memcpy(&d, b, sizeof d);
            // Milliseconds since midnight: 01:02:03 is 3723 seconds and gives 3723000.
            value = new VDuration((int64_t(d.hour) * 3600 + d.minute * 60 + d.second) * 1000);
            break;
        }
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP: {
            TIMESTAMP_STRUCT d;
            std::memcpy(&d, b, sizeof d);
            auto* t = new VTime();
            // The fraction arrives in billionths of a second and is cut to milliseconds: 123456789
            // gives 123.
            t->FromUTCTime(d.year, d.month, d.day, d.hour, d.minute, d.second, int32_t(d.fraction / 1000000));
            value = t;
            break;
        }
        default:
            if (cType >= SQL_C_INTERVAL_YEAR && cType <= SQL_C_INTERVAL_MINUTE_TO_SECOND) {
                SQL_INTERVAL_STRUCT iv;
                std::memcpy(&iv, b, sizeof iv);
                const auto& ds = iv.intval.day_second;
                // One day and 2:03:04 are 1563 minutes and 4 seconds, or 93784000 milliseconds.
                // The parts are unsigned, and the sign comes from interval_sign.
                int64_t ms = ((int64_t(ds.day) * 24 + ds.hour) * 60 + ds.minute) * 60000 + int64_t(ds.second) * 1000 +
                             ds.fraction / 1000000;
                value = new VDuration(iv.interval_sign == SQL_TRUE ? -ms : ms);
            }
            // A type without a case leaves value null.
            break;
    }
    // Text frees its large buffer before returning. One left behind by a text refused for its
    // length is freed here, by the next value of another type that gets this far.
    if (fValue.size() >= kKeptValueBuffer) {
        fValue.clear();
        fValue.shrink_to_fit();
        fHasValueBuffer = false;
    }
    return value;
}

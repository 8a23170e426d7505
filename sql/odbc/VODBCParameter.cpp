// Parameter buffers and their bindings on the statement handle.
#include "sql/odbc/detail/VODBCParameter.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "sql/odbc/detail/VODBCConnection.h"
#include "sql/odbc/detail/VODBCRecordSet.h"

// Keeps parameter values in flat byte buffers and binds them to an ODBC statement. A buffer holds
// fCount elements of one size, numbered from 1, and a parallel array of lengths that double as
// ODBC indicators, so SQL_NULL_DATA there marks a NULL. The datablock's setters fill both arrays;
// the variant's readers convert what the driver wrote back. A bind hands the driver the addresses
// of the arrays, and they are read at execution, so they must stay in place until then. Long
// values can be bound by parameter number instead, and Fixup sends them in pieces while the
// statement executes.
int32_t ODBC_ComputeBufferSize(int32_t inColumnSize, int16_t inCType)
{
    switch (inCType) {
        case SQL_C_CHAR:
            // One byte more for the terminator: a column of 10 takes 11 bytes.
            return inColumnSize + 1;
        case SQL_C_WCHAR:
            // Wide characters take four bytes each, terminator included: a column of 10 gives 44
            // bytes. AsVString and NarrowText step through wide data by the same four bytes.
            return inColumnSize * 4 + 4;
        case SQL_C_BINARY:
            return inColumnSize;
        case SQL_C_BIT:
            return 1;
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return 2;
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
        case SQL_C_FLOAT:
            return 4;
        case SQL_C_DOUBLE:
        case SQL_BIGINT:
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return 8;
        case SQL_C_DATE:
        case SQL_C_TIME:
        case SQL_C_TYPE_DATE:
        case SQL_C_TYPE_TIME:
            return 6;
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
            return 16;
        default:
            // With an element size of 0, AllocateBuffer makes an empty data block, while the
            // length array still gets its fCount entries.
            return 0;
    }
}

// Zero-fills both arrays, so an element that was never set has length 0 and is not NULL. A
// negative size or count is taken as 0. The result is 1 when memory runs out.
int16_t VODBCBuffer::AllocateBuffer()
{
    try {
        fData.assign(size_t(std::max(fElementSize, 0)) * size_t(std::max(fCount, 0)), '\0');
        fLengths.assign(size_t(std::max(fCount, 0)), 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// Gives the elements a new size, with room for at least one. The data may move in memory, so an
// address bound on a statement before this call must be bound again.
int16_t VODBCBuffer::ResizeBuffer(int32_t inSize)
{
    try {
        fData.resize(size_t(inSize) * size_t(std::max(fCount, 1)));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // Set only once the resize has succeeded: after a failure GetElement still calculates with the
    // size the data really has.
    fElementSize = inSize;
    return 0;
}

// With 3 elements of 16 bytes, element 3 passes because 3 * 16 = 48 bytes are there, and it starts
// at offset 32; 0 and 4 give null. The last test also catches a data block smaller than count and
// size call for.
char* VODBCBuffer::GetElement(int32_t inElement)
{
    if (inElement < 1 || inElement > fCount || size_t(inElement) * size_t(fElementSize) > fData.size())
        return nullptr;
    return fData.data() + size_t(inElement - 1) * size_t(fElementSize);
}

// --- Readers of values written back by the driver --------------------------

const char* VODBCVariant::Element(int32_t inElement, int64_t& outLength)
{
    // Null with length 0 is the answer for a NULL value and for an element that does not exist, so
    // the readers built on this method treat both alike.
    outLength = 0;
    const char* e = GetElement(inElement);
    if (e == nullptr || fLengths.size() < size_t(inElement))
        return nullptr;
    const int64_t n = fLengths[size_t(inElement - 1)];
    if (n == SQL_NULL_DATA)
        return nullptr;
    // A length the driver could not give, or one past the element, reads
    // the element up to its end.
    outLength = n < 0 || n > fElementSize ? fElementSize : n;
    return e;
}

// Clears outText first, so a NULL leaves it empty. Only character, wide and bit elements yield
// text; inCharset matters for the character case alone.
void VODBCVariant::AsVString(int32_t inElement, ovak::VString& outText, uint32_t inCharset)
{
    outText.Clear();
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr)
        return;
    switch (fCType) {
        case SQL_C_CHAR: {
            // Up to the terminator the driver wrote, within the length.
            const size_t end = std::string_view(e, size_t(n)).find('\0');
            (void)outText.FromBlock(e, end == std::string_view::npos ? size_t(n) : end, ovak::CharSet(inCharset));
            break;
        }
        case SQL_C_WCHAR: {
            // 44 bytes hold 11 units. If they begin with "abc" and a zero unit, the loop cuts
            // units to 3, and 12 bytes are converted.
            size_t units = size_t(n) / 4;
            for (size_t k = 0; k < units; ++k) {
                uint32_t c;
                // Copied out, since a byte buffer need not be aligned for a uint32_t.
                std::memcpy(&c, e + k * 4, 4);
                if (c == 0) {
                    units = k;
                    break;
                }
            }
            (void)outText.FromBlock(e, units * 4, ovak::VTC_UTF_32);
            break;
        }
        case SQL_C_BIT:
            outText = ovak::VString(e[0] != 0 ? "1" : "0");
            break;
        default:
            break;
    }
}

namespace {

// The text of a character or wide element, narrowed to single bytes.
std::string NarrowText(int16_t inCType, const char* inBytes, int64_t inLength)
{
    std::string text;
    if (inCType == SQL_C_CHAR) {
        text.assign(inBytes, size_t(inLength));
    } else {
        // Wide text is capped at 255 characters, single-byte text is not. Characters outside ASCII
        // become '?', at which strtoll and strtod stop reading.
        for (int64_t k = 0; k + 4 <= inLength && text.size() < 255; k += 4) {
            uint32_t c;
            std::memcpy(&c, inBytes + k, 4);
            if (c == 0)
                break;
            text.push_back(char(c < 0x80 ? c : '?'));
        }
    }
    // Cuts single-byte text at the driver's terminator, which may lie inside the given length. The
    // wide loop has already stopped at its own.
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

// Copies no more than the length covers and leaves the rest of the result zero. A DATE_STRUCT read
// with length 0 therefore comes out as all zeros.
template <typename T>
T Read(const char* inBytes, int64_t inLength)
{
    T v{};
    std::memcpy(&v, inBytes, std::min<size_t>(sizeof v, size_t(inLength)));
    return v;
}

}   // namespace

// NULL and zero length read as false. Text is judged by its first character and by case: "1" and
// "True" are true, "true" and "yes" are false.
bool VODBCVariant::AsBool(int32_t inElement)
{
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr || n == 0)
        return false;
    if (fCType == SQL_C_CHAR || fCType == SQL_C_WCHAR) {
        const std::string text = NarrowText(fCType, e, n);
        return !text.empty() && (text[0] == '1' || text[0] == 'T');
    }
    return e[0] != 0;
}

// Text is read as far as it forms a decimal integer: "12.7" gives 12, "abc" gives 0. NULL also
// gives 0.
int64_t VODBCVariant::AsBigint(int32_t inElement)
{
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr || n == 0)
        return 0;
    switch (fCType) {
        case SQL_C_CHAR:
        case SQL_C_WCHAR:
            return std::strtoll(NarrowText(fCType, e, n).c_str(), nullptr, 10);
        case SQL_C_BIT:
            return e[0] != 0 ? 1 : 0;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            return Read<int16_t>(e, n);
        case SQL_C_SLONG:
        case SQL_C_LONG:
            return Read<int32_t>(e, n);
        case SQL_C_DOUBLE:
            // The cast cuts the fraction off towards zero: -2.9 gives -2.
            return int64_t(Read<double>(e, n));
        default:
            return Read<int64_t>(e, n);
    }
}

double VODBCVariant::AsDouble(int32_t inElement)
{
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr || n == 0)
        return 0;
    switch (fCType) {
        case SQL_C_CHAR:
        case SQL_C_WCHAR:
            return std::strtod(NarrowText(fCType, e, n).c_str(), nullptr);
        case SQL_C_DOUBLE:
            return Read<double>(e, n);
        default:
            // Integer and bit elements are widened by AsBigint first, which knows their sizes.
            // Integers beyond 2^53 may lose their lowest digits in a double.
            return double(AsBigint(inElement));
    }
}

// The outputs are zeroed before the first test, so they are 0 whenever the result is false. A
// timestamp gives its date part; text is not parsed and returns false.
bool VODBCVariant::AsDate(int32_t inElement, int16_t& outYear, int16_t& outMonth, int16_t& outDay)
{
    outYear = outMonth = outDay = 0;
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr)
        return false;
    if (fCType == SQL_C_DATE || fCType == SQL_C_TYPE_DATE) {
        const auto d = Read<DATE_STRUCT>(e, n);
        outYear = d.year, outMonth = int16_t(d.month), outDay = int16_t(d.day);
        return true;
    }
    if (fCType == SQL_C_TIMESTAMP || fCType == SQL_C_TYPE_TIMESTAMP) {
        const auto t = Read<TIMESTAMP_STRUCT>(e, n);
        outYear = t.year, outMonth = int16_t(t.month), outDay = int16_t(t.day);
        return true;
    }
    return false;
}

// Works like AsDate for the time of day. From a timestamp the fraction of a second is dropped.
bool VODBCVariant::AsTime(int32_t inElement, int16_t& outHour, int16_t& outMinute, int16_t& outSecond)
{
    outHour = outMinute = outSecond = 0;
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr)
        return false;
    if (fCType == SQL_C_TYPE_TIME || fCType == SQL_C_TIME) {
        const auto t = Read<TIME_STRUCT>(e, n);
        outHour = int16_t(t.hour), outMinute = int16_t(t.minute), outSecond = int16_t(t.second);
        return true;
    }
    if (fCType == SQL_C_TIMESTAMP || fCType == SQL_C_TYPE_TIMESTAMP) {
        const auto t = Read<TIMESTAMP_STRUCT>(e, n);
        outHour = int16_t(t.hour), outMinute = int16_t(t.minute), outSecond = int16_t(t.second);
        return true;
    }
    return false;
}

// Serves only buffers with exactly one element. The result is a view into the buffer, not a copy,
// and must not be used after the buffer is resized or destroyed. Bytes are not cut at a
// terminator, and NULL gives the same empty view as an empty value.
std::string_view VODBCVariant::AsBinary(int32_t inElement)
{
    if (inElement != 1 || fCount != 1)
        return {};
    int64_t n = 0;
    const char* e = Element(inElement, n);
    if (e == nullptr || (fCType != SQL_C_CHAR && fCType != SQL_C_WCHAR && fCType != SQL_C_BINARY))
        return {};
    return std::string_view(e, size_t(n));
}

// The element size is derived from column size and C type. The C type is also handed to the
// buffer, whose readers choose their conversion by it, while the setters and binds use this
// object's fCType.
VODBCDatablock::VODBCDatablock(VODBCRecordSet* inRecordSet, int16_t inNumber, int16_t inCType, int16_t inSQLType,
                               int32_t inColumnSize, int16_t inCount)
    : fRecordSet(inRecordSet), fNumber(inNumber),
      fBuffer(ODBC_ComputeBufferSize(inColumnSize, inCType), inCount, inCType), fSQLType(inSQLType), fCType(inCType),
      fColumnSize(inColumnSize)
{}

// An element number outside the buffer is silently ignored.
void VODBCDatablock::SetLength(int32_t inElement, int64_t inLength)
{
    if (inElement >= 1 && inElement <= fBuffer.GetCount())
        fBuffer.GetLengths()[inElement - 1] = inLength;
}

// The date 0-0-0 is stored as zero bytes, which Bind can later recognise and send as NULL. If just
// the month or day is 0, the whole date is replaced: 2020-0-15 is stored as 1753-1-1.
int16_t VODBCDatablock::SetDate(int16_t inYear, int16_t inMonth, int16_t inDay, int32_t inElement)
{
    char* e = fBuffer.GetElement(inElement);
    if ((fCType != SQL_C_TYPE_DATE && fCType != SQL_C_DATE) || e == nullptr)
        return 1;
    DATE_STRUCT d{};
    if (inYear == 0 && inMonth == 0 && inDay == 0) {
        // the zero date stays all zeros
    } else if (inMonth == 0 || inDay == 0) {
        d.year = 1753;
        d.month = 1;
        d.day = 1;
    } else {
        d.year = inYear;
        d.month = SQLUSMALLINT(inMonth);
        d.day = SQLUSMALLINT(inDay);
    }
    std::memcpy(e, &d, sizeof d);
    SetLength(inElement, sizeof d);
    return 0;
}

// Stores the parts as given, without SetDate's treatment of zeros. The fraction counts billionths
// of a second, so half a second is 500000000.
int16_t VODBCDatablock::SetTimestamp(int16_t inYear, int16_t inMonth, int16_t inDay, int16_t inHour, int16_t inMinute,
                                     int16_t inSecond, uint32_t inFraction, int32_t inElement)
{
    char* e = fBuffer.GetElement(inElement);
    if ((fCType != SQL_C_TYPE_TIMESTAMP && fCType != SQL_C_TIMESTAMP) || e == nullptr)
        return 1;
    TIMESTAMP_STRUCT t{};
    t.year = inYear;
    t.month = SQLUSMALLINT(inMonth);
    t.day = SQLUSMALLINT(inDay);
    t.hour = SQLUSMALLINT(inHour);
    t.minute = SQLUSMALLINT(inMinute);
    t.second = SQLUSMALLINT(inSecond);
    t.fraction = inFraction;
    std::memcpy(e, &t, sizeof t);
    SetLength(inElement, sizeof t);
    return 0;
}

int16_t VODBCDatablock::SetTime(int16_t inHour, int16_t inMinute, int16_t inSecond, int32_t inElement)
{
    char* e = fBuffer.GetElement(inElement);
    if (fCType != SQL_C_TYPE_TIME || e == nullptr)
        return 1;
    // The initializers follow the field order of TIME_STRUCT: hour, minute, second.
    TIME_STRUCT t{SQLUSMALLINT(inHour), SQLUSMALLINT(inMinute), SQLUSMALLINT(inSecond)};
    std::memcpy(e, &t, sizeof t);
    SetLength(inElement, sizeof t);
    return 0;
}

// With inResize the element becomes exactly as long as the value. Without it the C type must be
// character, wide or binary, and a value that is too long is cut rather than refused.
int16_t VODBCDatablock::SetBytes(const void* inBytes, int32_t inLength, int32_t inElement, bool inResize)
{
    if (inElement < 1 || inElement > fBuffer.GetCount())
        return 1;
    int32_t n = inLength;
    if (inResize) {
        if (int16_t rc = fBuffer.ResizeBuffer(inLength); rc != 0)
            return rc;
    } else {
        if (fCType != SQL_C_CHAR && fCType != SQL_C_WCHAR && fCType != SQL_C_BINARY)
            return 1;
        if (inBytes == nullptr && inLength > 0)
            return 1;
        // 20 bytes for an element of 11 store 11. A length of -1 stays -1: nothing is copied, and
        // the value recorded below equals SQL_NULL_DATA, so the element becomes NULL.
        n = std::min(inLength, fBuffer.GetElementSize());
    }
    if (n > 0)
        std::memcpy(fBuffer.GetElement(inElement), inBytes, size_t(n));
    SetLength(inElement, n);
    return 0;
}

// Refuses a value larger than the element instead of cutting it as SetBytes does, since part of a
// number or struct would be another value.
int16_t VODBCDatablock::SetFixed(const void* inBytes, int32_t inLength, int32_t inElement)
{
    char* e = fBuffer.GetElement(inElement);
    if (e == nullptr || inLength > fBuffer.GetElementSize())
        return 1;
    std::memcpy(e, inBytes, size_t(inLength));
    SetLength(inElement, inLength);
    return 0;
}

// inValue and inIndicator are not read here: the driver keeps the addresses and uses them at
// execution, so both must outlive this call.
int16_t VODBCParameter::DoBind(void* inStatement, int16_t inSQLType, uint64_t inColumnSize, int16_t inDigits,
                               void* inValue, int64_t inBufferLength, int64_t* inIndicator, int32_t inIOKind)
{
    // The length arrays hold int64_t but are passed to the driver as SQLLEN pointers, which works
    // only while both have the same size.
    static_assert(sizeof(SQLLEN) == sizeof(int64_t));
    return SQLBindParameter(inStatement, SQLUSMALLINT(fNumber), SQLSMALLINT(inIOKind), fCType, inSQLType,
                            static_cast<SQLULEN>(inColumnSize), inDigits, inValue, static_cast<SQLLEN>(inBufferLength),
                            reinterpret_cast<SQLLEN*>(inIndicator));
}

int16_t VODBCParameter::Bind(void* inStatement, int16_t inMode)
{
    // kBindNull follows an earlier bind and may return without binding, so it must leave the state
    // of that bind alone.
    if (inMode != kBindNull)
        fBound = false;
    // Only long elements are worth sending in pieces. A character column of 7999 makes an element
    // of 8000 and is bound directly; one of 8000 makes 8001 and stays at execution.
    if (inMode == kBindAtExecution && fBuffer.GetElementSize() < 8001)
        inMode = kBindDirect;
    VODBCConnection* connection = fRecordSet->GetConnection();
    auto fail = [&] {
        if (connection != nullptr)
            connection->PushODBCStackedErrorsOn8ZErrorsStack();
        return int16_t(1);
    };
    switch (inMode) {
        case kBindDirect: {
            // An input value of unknown type is sent as characters. The change is stored in the
            // members, so later binds of this parameter use it too.
            if ((fIOKind == SQL_PARAM_INPUT || fIOKind == SQL_PARAM_INPUT_OUTPUT) && fSQLType == SQL_UNKNOWN_TYPE) {
                fSQLType = SQL_CHAR;
                fCType = SQL_C_CHAR;
            }
            const bool date = fSQLType == SQL_DATE;
            // Once the record set has noted the fallback, dates are declared as wide text at once,
            // without trying SQL_DATE first. The C type stays the same, which leaves the
            // conversion to the driver.
            const int16_t sqlType = date && fRecordSet->GetDateFallback() ? int16_t(SQL_WVARCHAR) : fSQLType;
            int16_t rc = DoBind(inStatement, sqlType, uint64_t(std::max(fColumnSize, 0)), fDecimalDigits,
                                fBuffer.GetData(), fBuffer.GetElementSize(), fBuffer.GetLengths(), fIOKind);
            // Retried only if SQL_DATE was really tried. When the retry works, the error of the
            // first attempt is not reported.
            if (date && sqlType == SQL_DATE && !ODBC_Succeeded(rc)) {
                rc = DoBind(inStatement, SQL_WVARCHAR, uint64_t(std::max(fColumnSize, 0)), fDecimalDigits,
                            fBuffer.GetData(), fBuffer.GetElementSize(), fBuffer.GetLengths(), fIOKind);
                if (!ODBC_Succeeded(rc))
                    return fail();
                fRecordSet->SetDateFallback();
                fBound = true;
                return 0;
            }
            if (!ODBC_Succeeded(rc))
                return fail();
            fBound = true;
            return 0;
        }
        case kBindAtExecution: {
            fAtExecutionLength = SQL_DATA_AT_EXEC;
            int16_t sqlType = fSQLType;
            if (fSQLType == SQL_WCHAR || fSQLType == SQL_WVARCHAR)
                sqlType = SQL_WLONGVARCHAR;
            else if (fSQLType == SQL_VARCHAR || fSQLType == SQL_CHAR)
                sqlType = SQL_LONGVARCHAR;
            // The parameter number is the token the driver hands back.
            int16_t rc = DoBind(inStatement, sqlType, uint64_t(std::max(fColumnSize, 0)), 0,
                                reinterpret_cast<void*>(intptr_t(fNumber)), 0, &fAtExecutionLength, fIOKind);
            // fBound stays false here, and that matters: Fixup sends data only for an unbound
            // parameter, and SetAtExecutionLength also skips a bound one.
            if (ODBC_Succeeded(rc))
                return 0;
            if (fSQLType != SQL_CHAR)
                return 0;
            // This attempt binds the buffer itself, so the parameter counts as bound and Fixup has
            // nothing to send for it.
            rc = DoBind(inStatement, SQL_WLONGVARCHAR, uint64_t(fBuffer.GetElementSize()), fDecimalDigits,
                        fBuffer.GetData(), fBuffer.GetElementSize(), fBuffer.GetLengths(), fIOKind);
            if (!ODBC_Succeeded(rc))
                return fail();
            fBound = true;
            return 0;
        }
        case kBindNull: {
            if (fIOKind != SQL_PARAM_INPUT)
                return 0;
            if (!fBuffer.GetLengths() || fBuffer.GetCount() < 1)
                return 0;
            if (!fBuffer.GetData() || fBuffer.GetElementSize() == 0) {
                // no data block: nothing to tell apart
            } else {
                // A value that is present keeps its binding, with one exception: an SQL_C_DATE
                // element of nothing but zero bytes, as SetDate stores for 0-0-0, goes on to
                // become NULL.
                const char* e = fBuffer.GetElement(1);
                const bool zero =
                    e != nullptr && std::all_of(e, e + fBuffer.GetElementSize(), [](char c) { return c == 0; });
                if (fCType != SQL_C_DATE || !zero)
                    return 0;
            }
            // The indicator is what makes the value NULL. The two binds below differ in the buffer
            // length, -1 and then 0 if the driver refuses the first.
            fBuffer.GetLengths()[0] = SQL_NULL_DATA;
            int16_t rc = DoBind(inStatement, fSQLType, uint64_t(std::max(fColumnSize, 0)), fDecimalDigits,
                                fBuffer.GetData(), -1, fBuffer.GetLengths(), SQL_PARAM_INPUT);
            if (!ODBC_Succeeded(rc))
                rc = DoBind(inStatement, fSQLType, uint64_t(std::max(fColumnSize, 0)), fDecimalDigits,
                            fBuffer.GetData(), 0, fBuffer.GetLengths(), fIOKind);
            if (!ODBC_Succeeded(rc))
                return fail();
            fBound = true;
            return 0;
        }
        default:
            return 0;
    }
}

// Takes the addresses of the first row only; the driver finds the other rows by adding the row
// size that ExecuteRows has set. Date columns get no second attempt as wide text here.
int16_t VODBCParameter::BindRows(void* inStatement, void* inValue, int64_t* inIndicator)
{
    fBound = false;
    if (fSQLType == SQL_UNKNOWN_TYPE) {
        fSQLType = SQL_CHAR;
        fCType = SQL_C_CHAR;
    }
    if (!ODBC_Succeeded(DoBind(inStatement, fSQLType, uint64_t(std::max(fColumnSize, 0)), fDecimalDigits, inValue,
                               fBuffer.GetElementSize(), inIndicator, fIOKind))) {
        if (VODBCConnection* connection = fRecordSet->GetConnection())
            connection->PushODBCStackedErrorsOn8ZErrorsStack();
        return 1;
    }
    fBound = true;
    return 0;
}

// Replaces the plain marker with one that carries the total length: 5000 bytes become -5100. That
// is still below SQL_DATA_AT_EXEC (-2), so a later call can update it. The driver reads the member
// through the bound address, so no new bind is needed.
void VODBCParameter::SetAtExecutionLength()
{
    if (!fBound && fAtExecutionLength <= SQL_DATA_AT_EXEC)
        fAtExecutionLength = SQL_LEN_DATA_AT_EXEC(std::max<int64_t>(fBuffer.GetLengths()[0], 0));
}

// Puts the odd remainder first and full pieces after it: with a piece size P, 2P + 10 bytes give
// 10, P, P, and exactly 2P give P, P. An empty value still yields one piece of 0, so that
// SQLPutData is called once for it.
std::vector<int32_t> VODBCParameter::PieceSizes(int64_t inLength)
{
    std::vector<int32_t> pieces;
    if (inLength <= 0) {
        pieces.push_back(0);
        return pieces;
    }
    int64_t first = inLength % kPieceSize;
    if (first == 0)
        first = kPieceSize;
    pieces.push_back(int32_t(first));
    for (int64_t sent = first; sent < inLength; sent += kPieceSize)
        pieces.push_back(kPieceSize);
    return pieces;
}

// Called from Execute when the driver asks for this parameter by its number. The pieces must go
// out in order, as the driver joins them into one value; the first failure ends the sending.
int16_t VODBCParameter::Fixup(void* inStatement)
{
    if (fBound)
        return 1;
    const char* data = fBuffer.GetData();
    const int64_t length = fBuffer.GetLengths() != nullptr ? fBuffer.GetLengths()[0] : 0;
    int64_t offset = 0;
    for (int32_t piece : PieceSizes(length)) {
        const int16_t rc =
            ODBC_Wait([&] { return SQLPutData(inStatement, const_cast<char*>(data) + offset, SQLLEN(piece)); });
        if (!ODBC_Succeeded(rc)) {
            if (VODBCConnection* c = fRecordSet->GetConnection())
                c->PushODBCStackedErrorsOn8ZErrorsStack();
            return 1;
        }
        offset += piece;
    }
    return 0;
}

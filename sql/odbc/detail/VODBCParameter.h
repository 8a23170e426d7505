// The buffer of one ODBC statement parameter and its binding: the element
// size by C type, the stores of dates, times, texts and binary data, the
// three ways of binding (directly, data sent at execution, as null), and
// the sending of long data in pieces of 8000 bytes.
// Thread rule: used by the process that owns the statement.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class VODBCRecordSet;

// The element size of a parameter of that C type and column size.
int32_t ODBC_ComputeBufferSize(int32_t inColumnSize, int16_t inCType);

// Data of one or more elements and their length indicators.
class VODBCBuffer : public ovak::VObject {
public:
    VODBCBuffer(int32_t inElementSize, int32_t inCount) : fElementSize(inElementSize), fCount(inCount) {}
    ~VODBCBuffer() override = default;

    virtual int16_t AllocateBuffer();
    // Gives the data block inSize bytes (one element).
    int16_t ResizeBuffer(int32_t inSize);
    // The address of element inElement (1-based), null outside.
    char* GetElement(int32_t inElement);
    int64_t* GetLengths() { return fLengths.data(); }
    char* GetData() { return fData.data(); }
    int32_t GetElementSize() const { return fElementSize; }
    int32_t GetCount() const { return fCount; }

protected:
    std::vector<char> fData;
    std::vector<int64_t> fLengths;
    int32_t fElementSize;
    int32_t fCount;
};

class VODBCVariant : public VODBCBuffer {
public:
    VODBCVariant(int32_t inElementSize, int32_t inCount, int16_t inCType)
        : VODBCBuffer(inElementSize, inCount), fCType(inCType)
    {}
    int16_t GetCType() const { return fCType; }

    // The readers of element inElement (1-based), for values the driver
    // wrote back: a null element (length -1) or one outside the count gives
    // 0, false, an empty text or no bytes.
    void AsVString(int32_t inElement, ovak::VString& outText, uint32_t inCharset);
    bool AsBool(int32_t inElement);
    int16_t AsShort(int32_t inElement) { return int16_t(AsBigint(inElement)); }
    int32_t AsLong(int32_t inElement) { return int32_t(AsBigint(inElement)); }
    int64_t AsBigint(int32_t inElement);
    double AsDouble(int32_t inElement);
    // False (and zeros) when the buffer holds no date or time.
    bool AsDate(int32_t inElement, int16_t& outYear, int16_t& outMonth, int16_t& outDay);
    bool AsTime(int32_t inElement, int16_t& outHour, int16_t& outMinute, int16_t& outSecond);
    // Element 1 of a one-element character or binary buffer.
    std::string_view AsBinary(int32_t inElement);

private:
    // The element's bytes and their length, or null for a null element.
    const char* Element(int32_t inElement, int64_t& outLength);
    int16_t fCType;
};

class VODBCDatablock : public ovak::VObject {
public:
    VODBCDatablock(VODBCRecordSet* inRecordSet, int16_t inNumber, int16_t inCType, int16_t inSQLType,
                   int32_t inColumnSize, int16_t inCount);
    ~VODBCDatablock() override = default;

    int32_t GetArraySize() const { return fBuffer.GetCount(); }
    int16_t AllocateBuffer() { return fBuffer.AllocateBuffer(); }
    VODBCVariant& GetBuffer() { return fBuffer; }
    int16_t GetNumber() const { return fNumber; }
    int16_t GetCType() const { return fCType; }
    int16_t GetSQLType() const { return fSQLType; }
    bool IsBound() const { return fBound; }

    // Stores of element inElement (1-based); 0 on success.
    int16_t SetDate(int16_t inYear, int16_t inMonth, int16_t inDay, int32_t inElement);
    int16_t SetTimestamp(int16_t inYear, int16_t inMonth, int16_t inDay, int16_t inHour, int16_t inMinute,
                         int16_t inSecond, uint32_t inFraction, int32_t inElement);
    int16_t SetTime(int16_t inHour, int16_t inMinute, int16_t inSecond, int32_t inElement);
    // Text (already converted) or binary bytes; with inResize the element
    // takes the whole value, else the value is cut to the element.
    int16_t SetBytes(const void* inBytes, int32_t inLength, int32_t inElement, bool inResize);
    // A fixed-size value (numbers) copied into the element.
    int16_t SetFixed(const void* inBytes, int32_t inLength, int32_t inElement);
    // The element's length indicator (-1 for null).
    void SetLength(int32_t inElement, int64_t inLength);

    virtual int16_t Fixup(void* inStatement) { return 1; }
    virtual int16_t Bind(void* inStatement, int16_t inMode) = 0;

protected:
    VODBCRecordSet* fRecordSet;
    int16_t fNumber;
    VODBCVariant fBuffer;
    int16_t fSQLType;
    int16_t fCType;
    int32_t fColumnSize;
    bool fBound = false;
};

class VODBCParameter : public VODBCDatablock {
public:
    enum EBindOperation : int16_t { kBindDirect = 0, kBindAtExecution = 1, kBindNull = 2 };
    // Long data go to the driver in pieces of this many bytes.
    static constexpr int32_t kPieceSize = 8000;

    // inCount elements: one per row of a parameter array sent at once.
    VODBCParameter(VODBCRecordSet* inRecordSet, int16_t inNumber, int16_t inCType, int16_t inSQLType,
                   int32_t inColumnSize, int32_t inIOKind, int16_t inCount = 1)
        : VODBCDatablock(inRecordSet, inNumber, inCType, inSQLType, inColumnSize, inCount), fIOKind(inIOKind)
    {}

    int16_t Fixup(void* inStatement) override;
    int16_t Bind(void* inStatement, int16_t inMode) override;
    // Binds the parameter to the first row of rows laid out by the record
    // set (its value at inValue, its length at inIndicator, rows a bind
    // type apart); 0 on success, the driver's diagnostics pushed otherwise.
    int16_t BindRows(void* inStatement, void* inValue, int64_t* inIndicator);
    int32_t GetIOKind() const { return fIOKind; }
    // Once the buffer holds the value: a parameter sent at execution tells
    // the driver its whole length, which drivers need to take it in pieces.
    void SetAtExecutionLength();

    // The sizes of the pieces a value of inLength bytes is sent in.
    static std::vector<int32_t> PieceSizes(int64_t inLength);

private:
    int16_t DoBind(void* inStatement, int16_t inSQLType, uint64_t inColumnSize, int16_t inDigits, void* inValue,
                   int64_t inBufferLength, int64_t* inIndicator, int32_t inIOKind);
    int16_t fDecimalDigits = 0;
    int32_t fIOKind;
    int64_t fAtExecutionLength = 0;
};

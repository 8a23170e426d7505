// The variable buffer: a growable byte buffer in one relocatable handle with
// a read position, a sticky error and a byte-order switch, and the writers
// and readers that put value cells, variables and JSON values into it. It
// carries values between a client and its server, binary import/export
// records and packed lists, so both sides use these exact bytes.
// Thread rule: a buffer belongs to one task.
#pragma once

#include <cstdint>
#include <vector>

#include "values/context/VarDef.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "toolbox/VInlineString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

class VDBLanguageContext;
class V8ZPointer;

struct buffertemp {
    char** handle;            // null when allocation failed or after release
    uint32_t capacity;        // bytes allocated in the handle
    int32_t length;           // bytes written
    int32_t position;         // next byte to read
    unsigned char swap;       // nonzero: multi-byte numbers byte-swapped
    unsigned char mainHeap;   // nonzero: nouvhandle / sethsize, else the second entry points
    int16_t error;            // sticky: once set, every write and read does nothing
};

// Results besides the sticky error.
constexpr int16_t kBuffNoData = -1;
constexpr int16_t kBuffCannotWrite = 59;

// Management.
void InitBufTempForWrite(buffertemp* outBuffer, unsigned char inSwap, unsigned char inMainHeap);
void InitBufTempForRead(buffertemp* outBuffer, unsigned char inSwap, char** inHandle);
void InitBufTempForReadFrom(buffertemp* outBuffer, unsigned char inSwap, char** inHandle, int inPosition);
[[nodiscard]] bool BuffPrepareEnoughRoom(buffertemp* ioBuffer, int inBytes);
char* GetBuffPtr(buffertemp* inBuffer);
int GetBuffLen(buffertemp* inBuffer);
int GetBuffPos(buffertemp* inBuffer);
void BuffUnlock(buffertemp* inBuffer);
// Trims the handle to the length; the buffer keeps it.
char** GetBuffHandle(buffertemp* ioBuffer);
// Trims the handle and hands it over to the caller.
char** GrabHandle(buffertemp* ioBuffer);
void KillBuff(buffertemp* ioBuffer);

// Writers: the sticky error (0 when fine).
short AddToBuff(buffertemp* ioBuffer, const void* inBytes, int inLength);
short AddShortToBuff(buffertemp* ioBuffer, short inValue);
short AddLongToBuff(buffertemp* ioBuffer, int32_t inValue);
short AddLong8ToBuff(buffertemp* ioBuffer, int64_t inValue);
short AddCStrToBuff(buffertemp* ioBuffer, const char* inString);
short AddVStringToBuff(buffertemp* ioBuffer, const ovak::VString& inString);
short AddVStringToBuff_unicode(buffertemp* ioBuffer, const ovak::VInlineString& inString);
// 0, the sticky error, -1 from a JSON value that could not be encoded, or
// 59 (sticky error untouched) for a value without stored form.
short AddChampVarToBuff(buffertemp* ioBuffer, const champvar_template<256>* inValue, VDBLanguageContext* inContext);
// The writer of parameter lists sent to another machine: a variable pointer
// travels as a placeholder variable named "p" and a number, followed by the
// pointed value the first time that variable is met in the list (an
// undefined value afterwards). ioPointers, one entry per value written, is
// kept by the caller for the whole list and keeps the pointers alive.
short AddChampVarToBuff_WithResolvedPointer(buffertemp* ioBuffer, const champvar_template<256>* inValue,
                                            VDBLanguageContext* inContext,
                                            std::vector<ovak::VRefPtr<V8ZPointer>>& ioPointers);
short AddJSONValueToBuff(buffertemp* ioBuffer, const ovak::VJSONValue& inValue, VDBLanguageContext* inContext);
short AddVarToBuff(buffertemp* ioBuffer, vardef* inVariable, champvar_template<256>* inValue,
                   VDBLanguageContext* inContext);

// Readers: the sticky error becomes -1 when fewer bytes remain than needed.
short GetFromBuf(buffertemp* ioBuffer, void* outBytes, int inLength);
short GetShortFromBuf(buffertemp* ioBuffer, short* outError);
int32_t GetLongFromBuf(buffertemp* ioBuffer, short* outError);
int64_t GetLong8FromBuf(buffertemp* ioBuffer, short* outError);
// A Pascal string into a 256-byte buffer.
short GetStrFromBuf(buffertemp* ioBuffer, unsigned char* outString);
short GetVStringFromBuff_unicode(buffertemp* ioBuffer, ovak::VInlineString& outString, short* outError);
// Fills a cell that owns nothing; on error the cell owns nothing and is undefined.
short GetChampVarFromBuff(buffertemp* ioBuffer, champvar_template<256>* outValue, VDBLanguageContext* inContext);
short GetJSONValueFromBuff(buffertemp* ioBuffer, ovak::VJSONValue& outValue);
short GetVarFromBuff(buffertemp* ioBuffer, vardef* outVariable, champvar_template<256>* outValue,
                     VDBLanguageContext* inContext);

// A write buffer that frees its handle when destroyed.
class CBufferTemp : public ovak::VObject {
public:
    CBufferTemp(unsigned char inSwap, unsigned char inMainHeap) { InitBufTempForWrite(&fBuffer, inSwap, inMainHeap); }
    ~CBufferTemp() override { KillBuff(&fBuffer); }
    CBufferTemp(const CBufferTemp&) = delete;
    CBufferTemp& operator=(const CBufferTemp&) = delete;

    buffertemp* GetBuffer() { return &fBuffer; }
    char** GrabHandle() { return ::GrabHandle(&fBuffer); }

private:
    buffertemp fBuffer;
};

// Reads a handle that it does not own.
class CReadBufferHandle : public ovak::VObject {
public:
    CReadBufferHandle(char** inHandle, unsigned char inSwap) { InitBufTempForRead(&fBuffer, inSwap, inHandle); }
    ~CReadBufferHandle() override = default;

    short ReadShort();
    int32_t ReadLong();
    // The number of bytes asked, or 0 on error.
    int Read(void* outBytes, int inLength);
    void Swap(unsigned char inSwap) { fBuffer.swap = inSwap; }
    buffertemp* GetBuffer() { return &fBuffer; }

private:
    buffertemp fBuffer;
};

// An output stream appending to a buffer it does not own (open for writing
// from construction). A failed append gives the toolbox error 216.
class BufferTempOutputStream : public ovak::VStream {
public:
    explicit BufferTempOutputStream(buffertemp* inBuffer);
    ~BufferTempOutputStream() override;

protected:
    ovak::VError DoPutData(const void* inBuffer, ovak::VSize inLength) override;
    ovak::VError DoGetData(void* outBuffer, ovak::VSize& ioCount) override;
    int64_t DoGetSize() const override { return INT64_MAX; }

private:
    buffertemp* fBuffer;
};

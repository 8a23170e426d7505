// The variable buffer: handle management with growth in whole 4096-byte
// steps, the sticky error, typed writers and readers in the buffer's byte
// order, and the value, JSON and variable forms through the shared coder.
#include "values/VariableBuffer.h"

#include <cstring>
#include <string>

#include "values/Conversions.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VDBLanguageContext.h"
#include "values/datasources/VDataSources.h"
#include "platform/mac/MacHandles.h"
#include "values/detail/CellSlots.h"
#include "values/detail/FormatCodec.h"

namespace {

// Keeps bytes, numbers, texts and language values in one growable handle and reads them back at a
// moving position. Every append ends in AddToBuff, which grows the handle on demand, and reads go
// through GetFromBuf, except that GetVarFromBuff parses a name directly in the handle. Values and
// JSON reach those two through BuffSink and BuffSource, adapters handed to the vfmt coder, whose
// status is turned into a buffer result by WriteResult or ReadResult. Because the error is sticky,
// a caller can chain several calls and test only the last result.
constexpr int32_t kBuffStep = 4096;

// Used by both the number writers and the number readers: swapping twice restores the value, so a
// buffer reads back correctly only with the same swap setting it was written with.
template <class T>
T BuffSwap(const buffertemp* inBuffer, T inValue)
{
    return inBuffer->swap == 0 ? inValue : ovak::ByteSwapValue(inValue);
}

// Grows the handle to hold inBytes more; false with the error recorded.
bool Grow(buffertemp* ioBuffer, int inBytes)
{
    // Counted from the capacity, not the length, in 64 bits so the sum cannot overflow. As length
    // stays within capacity, the request always fits.
    int64_t wanted = int64_t(ioBuffer->capacity) + inBytes;
    // Rounds up to a whole step: with capacity 4096 and 10 more bytes, wanted is 4106 and rounded
    // is 8192. After a trim to 100 bytes, the same request gives 110 and so 4096.
    int64_t rounded = (wanted + kBuffStep - 1) / kBuffStep * kBuffStep;
    if (rounded > INT32_MAX) {
        ioBuffer->error = kMacMemFullErr;
        return false;
    }
    // The resize call must belong to the same family as the one that allocated the handle, so
    // mainHeap must not change during the buffer's life.
    int16_t err = ioBuffer->mainHeap != 0 ? sethsize(ioBuffer->handle, int32_t(rounded))
                                          : set2hsize(ioBuffer->handle, int32_t(rounded));
    if (err != 0) {
        // On failure the capacity keeps its old value, which still describes the handle; the bytes
        // already written stay readable through GetBuffPtr.
        ioBuffer->error = err;
        return false;
    }
    ioBuffer->capacity = uint32_t(rounded);
    return true;
}

// Shrinks the handle to the bytes in use. A failed resize is not recorded as an error: the
// capacity then simply stays at the larger size, and the length still tells how much is valid.
void Trim(buffertemp* ioBuffer)
{
    if (ioBuffer->handle == nullptr)
        return;
    int16_t err = ioBuffer->mainHeap != 0 ? sethsize(ioBuffer->handle, ioBuffer->length)
                                          : set2hsize(ioBuffer->handle, ioBuffer->length);
    if (err == 0)
        ioBuffer->capacity = uint32_t(ioBuffer->length);
}

class BuffSink : public vfmt::Sink {
public:
    explicit BuffSink(buffertemp* inBuffer) : Sink(inBuffer->swap != 0), fBuffer(inBuffer) {}
    bool PutBytes(const void* inBytes, size_t inLength) override
    {
        // Checked before narrowing to int: a huge length could turn negative, and AddToBuff
        // answers lengths of zero or less without writing, which would look like success.
        if (inLength > size_t(INT32_MAX)) {
            fBuffer->error = kMacMemFullErr;
            return false;
        }
        return AddToBuff(fBuffer, inBytes, int(inLength)) == 0;
    }

private:
    buffertemp* fBuffer;
};

class BuffSource : public vfmt::Source {
public:
    explicit BuffSource(buffertemp* inBuffer) : Source(inBuffer->swap != 0), fBuffer(inBuffer) {}
    bool GetBytes(void* outBytes, size_t inLength) override
    {
        // The same narrowing guard as in the sink; GetFromBuf reports success for a negative
        // length and would leave outBytes unfilled.
        if (inLength > size_t(INT32_MAX)) {
            if (fBuffer->error == 0)
                fBuffer->error = kBuffNoData;
            return false;
        }
        return GetFromBuf(fBuffer, outBytes, int(inLength)) == 0;
    }
    // A buffer in error counts as empty, and so does one whose start position lies past the end,
    // where the difference is negative.
    int64_t Remaining() const override
    {
        if (fBuffer->error != 0 || fBuffer->handle == nullptr)
            return 0;
        int64_t r = int64_t(fBuffer->length) - fBuffer->position;
        return r < 0 ? 0 : r;
    }
    // Looks ahead without moving the position or setting an error. The pointer goes straight into
    // the relocatable block, so it must not be kept across anything that may resize the handle.
    const uint8_t* Peek(size_t inLength) override
    {
        if (int64_t(inLength) > Remaining())
            return nullptr;
        return reinterpret_cast<const uint8_t*>(*fBuffer->handle) + fBuffer->position;
    }

private:
    buffertemp* fBuffer;
};

// The reader's status as the buffer's error (sticky).
short ReadResult(buffertemp* ioBuffer, vfmt::St inStatus)
{
    if (inStatus == vfmt::St::OK)
        return ioBuffer->error;
    // The first error wins: a failure met in GetFromBuf is already recorded by now and is not
    // replaced by the coder's less direct status.
    if (ioBuffer->error == 0)
        ioBuffer->error = inStatus == vfmt::St::NoMemory ? kMacMemFullErr : kBuffNoData;
    return ioBuffer->error;
}

// Unlike ReadResult, records only a lack of memory. The other failures are returned for this one
// value while the buffer stays usable, so a caller that ignores the result will not find them in
// the sticky error later.
short WriteResult(buffertemp* ioBuffer, vfmt::St inStatus)
{
    switch (inStatus) {
        case vfmt::St::OK:
            return ioBuffer->error;
        case vfmt::St::Unsupported:
        case vfmt::St::Unresolved:
            return ioBuffer->error != 0 ? ioBuffer->error : kBuffCannotWrite;
        case vfmt::St::BadData:
            return ioBuffer->error != 0 ? ioBuffer->error : kBuffNoData;
        case vfmt::St::NoMemory:
            if (ioBuffer->error == 0)
                ioBuffer->error = kMacMemFullErr;
            return ioBuffer->error;
        default:
            return ioBuffer->error != 0 ? ioBuffer->error : kBuffNoData;
    }
}

// Shared by AddChampVarToBuff and GetChampVarFromBuff so that writing and reading follow identical
// rules; a change here alters both directions at once.
vfmt::Rules BuffRules(VDBLanguageContext* inContext)
{
    vfmt::Rules rules;
    rules.context = inContext;
    rules.buffer = true;
    return rules;
}

}  // namespace

void InitBufTempForWrite(buffertemp* outBuffer, unsigned char inSwap, unsigned char inMainHeap)
{
    outBuffer->handle = inMainHeap != 0 ? nouvhandle(kBuffStep) : nouv2handle(kBuffStep);
    outBuffer->capacity = outBuffer->handle != nullptr ? kBuffStep : 0;
    outBuffer->length = 0;
    outBuffer->position = 0;
    outBuffer->swap = inSwap;
    outBuffer->mainHeap = inMainHeap;
    // Takes over the global status as it stands after the allocation, so this line must come after
    // the nouvhandle or nouv2handle call. If it is nonzero, the buffer starts in error and refuses
    // all writes.
    outBuffer->error = erreure;
}

// The whole handle counts as written data. No copy is made, so the caller's handle must outlive
// the reads, and KillBuff on this buffer would free it.
void InitBufTempForRead(buffertemp* outBuffer, unsigned char inSwap, char** inHandle)
{
    int32_t size = GetHandleSize(inHandle);
    outBuffer->handle = inHandle;
    outBuffer->capacity = uint32_t(size);
    outBuffer->length = size;
    outBuffer->position = 0;
    outBuffer->swap = inSwap;
    outBuffer->mainHeap = 1;
    outBuffer->error = 0;
}

void InitBufTempForReadFrom(buffertemp* outBuffer, unsigned char inSwap, char** inHandle, int inPosition)
{
    InitBufTempForRead(outBuffer, inSwap, inHandle);
    // The position is not checked here; GetFromBuf refuses a negative one or one past the end at
    // the first read.
    outBuffer->position = inPosition;
}

// Reserves space without changing the length, so that following appends up to inBytes need no
// resize. Also true when there is nothing to reserve or no handle, so true alone does not prove
// that a block exists.
bool BuffPrepareEnoughRoom(buffertemp* ioBuffer, int inBytes)
{
    if (ioBuffer->error != 0)
        return false;
    if (inBytes <= 0 || ioBuffer->handle == nullptr ||
        int64_t(ioBuffer->capacity) >= int64_t(ioBuffer->length) + inBytes)
        return true;
    return Grow(ioBuffer, inBytes);
}

// The address holds only until the handle is next resized; fetch it again after any append or
// trim.
char* GetBuffPtr(buffertemp* inBuffer) { return inBuffer->handle != nullptr ? *inBuffer->handle : nullptr; }
int GetBuffLen(buffertemp* inBuffer) { return inBuffer->length; }
int GetBuffPos(buffertemp* inBuffer) { return inBuffer->position; }
void BuffUnlock(buffertemp*) {}

char** GetBuffHandle(buffertemp* ioBuffer)
{
    Trim(ioBuffer);
    return ioBuffer->handle;
}

// Trimming has to come first, since it needs the handle and length that are cleared next. With the
// handle null, a later KillBuff has no block of the caller's to free, and later appends write
// nothing.
char** GrabHandle(buffertemp* ioBuffer)
{
    Trim(ioBuffer);
    char** h = ioBuffer->handle;
    ioBuffer->handle = nullptr;
    ioBuffer->capacity = 0;
    ioBuffer->length = 0;
    ioBuffer->position = 0;
    return h;
}

// The sticky error, swap and mainHeap are left as they were, so the error can still be examined.
// Using the structure again takes a new Init call.
void KillBuff(buffertemp* ioBuffer)
{
    effhandle(ioBuffer->handle);
    ioBuffer->handle = nullptr;
    ioBuffer->capacity = 0;
    ioBuffer->length = 0;
    ioBuffer->position = 0;
}

short AddToBuff(buffertemp* ioBuffer, const void* inBytes, int inLength)
{
    if (ioBuffer->error != 0 || inLength <= 0 || ioBuffer->handle == nullptr)
        return ioBuffer->error;
    if (int64_t(ioBuffer->capacity) < int64_t(ioBuffer->length) + inLength && !Grow(ioBuffer, inLength))
        return ioBuffer->error;
    // The handle is dereferenced only after Grow, because resizing may move the block.
    std::memcpy(*ioBuffer->handle + ioBuffer->length, inBytes, size_t(inLength));
    ioBuffer->length += inLength;
    return 0;
}

short AddShortToBuff(buffertemp* ioBuffer, short inValue)
{
    int16_t v = BuffSwap<int16_t>(ioBuffer, inValue);
    return AddToBuff(ioBuffer, &v, 2);
}

short AddLongToBuff(buffertemp* ioBuffer, int32_t inValue)
{
    int32_t v = BuffSwap(ioBuffer, inValue);
    return AddToBuff(ioBuffer, &v, 4);
}

short AddLong8ToBuff(buffertemp* ioBuffer, int64_t inValue)
{
    int64_t v = BuffSwap(ioBuffer, inValue);
    return AddToBuff(ioBuffer, &v, 8);
}

short AddCStrToBuff(buffertemp* ioBuffer, const char* inString)
{
    if (inString == nullptr)
        return ioBuffer->error;
    // Neither the terminating zero nor a length is written, so a reader must know the size by
    // other means.
    return AddToBuff(ioBuffer, inString, int(std::strlen(inString)));
}

short AddVStringToBuff(buffertemp* ioBuffer, const ovak::VString& inString)
{
    // Reserves three UTF-8 bytes per character before converting, so 5 characters ask for 15. Only
    // the bytes really produced are then added to the length.
    int64_t room = int64_t(inString.GetLength()) * 3;
    if (room > INT32_MAX || !BuffPrepareEnoughRoom(ioBuffer, int(room)))
        return 0;   // the failure shows in the sticky error
    std::string utf8 = ovak::ToUTF8(inString);
    (void)AddToBuff(ioBuffer, utf8.data(), int(utf8.size()));
    return 0;
}

short AddVStringToBuff_unicode(buffertemp* ioBuffer, const ovak::VInlineString& inString)
{
    BuffSink sink(ioBuffer);
    return WriteResult(ioBuffer, vfmt::WriteUnicode(sink, inString.GetCPointer(), inString.GetLength()));
}

short AddChampVarToBuff(buffertemp* ioBuffer, const champvar_template<256>* inValue, VDBLanguageContext* inContext)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    BuffSink sink(ioBuffer);
    return WriteResult(ioBuffer, vfmt::WriteValue(sink, *inValue, BuffRules(inContext)));
}

short AddChampVarToBuff_WithResolvedPointer(buffertemp* ioBuffer, const champvar_template<256>* inValue,
                                            VDBLanguageContext* inContext,
                                            std::vector<ovak::VRefPtr<V8ZPointer>>& ioPointers)
{
    const uint8_t undefinedKind = CV_Undefined;
    ovak::VRefPtr<V8ZPointer> pointer;
    if (!CVToPointer(*inValue, pointer))
        pointer = nullptr;
    // Everything but a variable pointer is written in its normal form. The empty entry keeps the
    // list in step with the values, because placeholder numbers are list positions.
    if (pointer == nullptr || !pointer->IsVariablePointer()) {
        ioPointers.emplace_back();
        short err = AddChampVarToBuff(ioBuffer, inValue, inContext);
        // A pointer that designates no variable: an undefined value stands
        // for the value it would have carried.
        if (inValue->fKind == CV_LegacyPtr || inValue->fKind == CV_Pointer)
            err = AddToBuff(ioBuffer, &undefinedKind, 1);
        return err;
    }
    // The same variable twice in a list travels once: later mentions name
    // the placeholder of the first.
    int32_t number = 0;
    bool withValue = true;
    for (size_t k = 0; k < ioPointers.size(); ++k) {
        // Empty entries are skipped; they stand for plain values and repeated mentions. For the
        // list A, text, A, B the entries become A, empty, empty, B, and the names written are p1,
        // p1 and p4.
        if (ioPointers[k] != nullptr && V8ZPointer::Equal(inContext, ioPointers[k].Get(), pointer.Get())) {
            number = int32_t(k + 1);
            withValue = false;
            break;
        }
    }
    if (withValue) {
        ioPointers.push_back(pointer);
        number = int32_t(ioPointers.size());
    } else {
        ioPointers.emplace_back();
    }
    const std::string name = "p" + std::to_string(number);
    // The placeholder is laid out by hand in the stored form of a pointer. For "p1" the third long
    // is 4: one scope byte, one name length byte and two characters, 18 bytes in all from the kind
    // byte on.
    const uint8_t head[2] = {CV_Pointer, 1};
    const uint8_t scope = 0;
    const uint8_t nameLength = uint8_t(name.size());
    (void)AddToBuff(ioBuffer, head, 2);
    (void)AddLongToBuff(ioBuffer, -1);
    (void)AddLongToBuff(ioBuffer, -1);
    (void)AddLongToBuff(ioBuffer, int32_t(name.size() + 2));
    (void)AddToBuff(ioBuffer, &scope, 1);
    (void)AddToBuff(ioBuffer, &nameLength, 1);
    // Results of the appends above can be dropped because the sticky error makes this last one
    // fail too.
    short err = AddToBuff(ioBuffer, name.data(), int(name.size()));
    if (err != 0)
        return err;
    if (!withValue)
        return AddToBuff(ioBuffer, &undefinedKind, 1);
    VDataSource_variable source(inContext, pointer.Get(), kDSOpt_Convert);
    champvar_template<256> value;   // a view of the variable's value: not disposed here
    std::memset(&value, 0, sizeof value);
    value.fKind = CV_Undefined;
    // An unreadable variable still gets a kind byte: the receiving side expects a value after
    // every placeholder.
    if (source.GetValue(value) != kDS_OK)
        return AddToBuff(ioBuffer, &undefinedKind, 1);
    return AddChampVarToBuff(ioBuffer, &value, inContext);
}

short AddJSONValueToBuff(buffertemp* ioBuffer, const ovak::VJSONValue& inValue, VDBLanguageContext*)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    BuffSink sink(ioBuffer);
    return WriteResult(ioBuffer, vfmt::WriteJSON(sink, inValue, true));
}

short AddVarToBuff(buffertemp* ioBuffer, vardef* inVariable, champvar_template<256>* inValue,
                   VDBLanguageContext* inContext)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    // Name flattening is a context method, so a default context serves when the caller has none;
    // the value below still gets inContext as passed.
    VDBLanguageContext base;
    const VDBLanguageContext* context = inContext != nullptr ? inContext : &base;
    unsigned char flat[512];
    int length = context->FlattenVariableName(inVariable->scope, inVariable->name, ioBuffer->swap != 0, flat, 512);
    // Nothing has been written yet at this point, and the sticky error is left untouched.
    if (length < 0)
        return kBuffNoData;
    (void)AddToBuff(ioBuffer, flat, length);
    (void)AddToBuff(ioBuffer, &inVariable->flags, 1);
    (void)AddLongToBuff(ioBuffer, inVariable->index1);
    short err = AddLongToBuff(ioBuffer, inVariable->index2);
    if (inValue != nullptr && err == 0)
        err = AddChampVarToBuff(ioBuffer, inValue, inContext);
    return err;
}

short GetFromBuf(buffertemp* ioBuffer, void* outBytes, int inLength)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    if (inLength <= 0)
        return 0;
    // All or nothing: a read that does not fit copies no bytes and leaves the position where it
    // was. The sum is taken in 64 bits so a large length cannot wrap.
    if (ioBuffer->handle == nullptr || ioBuffer->position < 0 ||
        int64_t(ioBuffer->position) + inLength > int64_t(ioBuffer->length)) {
        ioBuffer->error = kBuffNoData;
        return ioBuffer->error;
    }
    std::memcpy(outBytes, *ioBuffer->handle + ioBuffer->position, size_t(inLength));
    ioBuffer->position += inLength;
    return 0;
}

short GetShortFromBuf(buffertemp* ioBuffer, short* outError)
{
    int16_t v = 0;
    *outError = GetFromBuf(ioBuffer, &v, 2);
    // A failed read gives 0, which is also a valid value, so only outError tells them apart.
    return *outError == 0 ? BuffSwap(ioBuffer, v) : 0;
}

int32_t GetLongFromBuf(buffertemp* ioBuffer, short* outError)
{
    int32_t v = 0;
    *outError = GetFromBuf(ioBuffer, &v, 4);
    return *outError == 0 ? BuffSwap(ioBuffer, v) : 0;
}

int64_t GetLong8FromBuf(buffertemp* ioBuffer, short* outError)
{
    int64_t v = 0;
    *outError = GetFromBuf(ioBuffer, &v, 8);
    return *outError == 0 ? BuffSwap(ioBuffer, v) : 0;
}

short GetStrFromBuf(buffertemp* ioBuffer, unsigned char* outString)
{
    outString[0] = 0;
    unsigned char length = 0;
    // The length byte is at most 255, so with its own byte the string fits 256 bytes. It is stored
    // only once the characters have arrived, which leaves an empty string on failure.
    if (GetFromBuf(ioBuffer, &length, 1) != 0 || GetFromBuf(ioBuffer, outString + 1, length) != 0) {
        outString[0] = 0;
        return ioBuffer->error;
    }
    outString[0] = length;
    return 0;
}

short GetVStringFromBuff_unicode(buffertemp* ioBuffer, ovak::VInlineString& outString, short* outError)
{
    cvdetail::InitEmptyInline(&outString);
    BuffSource source(ioBuffer);
    *outError = ReadResult(ioBuffer, vfmt::ReadUnicode(source, outString, false));
    return *outError;
}

short GetChampVarFromBuff(buffertemp* ioBuffer, champvar_template<256>* outValue, VDBLanguageContext* inContext)
{
    // Set before anything can fail, so the early return also leaves a defined cell. Any content
    // the cell owned would be lost here, not released.
    outValue->fKind = CV_Undefined;
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    BuffSource source(ioBuffer);
    return ReadResult(ioBuffer, vfmt::ReadValue(source, *outValue, BuffRules(inContext)));
}

short GetJSONValueFromBuff(buffertemp* ioBuffer, ovak::VJSONValue& outValue)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    BuffSource source(ioBuffer);
    return ReadResult(ioBuffer, vfmt::ReadJSON(source, outValue));
}

short GetVarFromBuff(buffertemp* ioBuffer, vardef* outVariable, champvar_template<256>* outValue,
                     VDBLanguageContext* inContext)
{
    if (ioBuffer->error != 0)
        return ioBuffer->error;
    VDBLanguageContext base;
    const VDBLanguageContext* context = inContext != nullptr ? inContext : &base;
    int32_t rest = ioBuffer->handle != nullptr ? ioBuffer->length - ioBuffer->position : 0;
    int used = 0;
    uint8_t scope = 0;
    unsigned char name[256] = {0};
    // The name is parsed in place, limited to the unread bytes, and the position moves only after
    // success. The used count is checked again so that the position cannot pass the end.
    if (rest <= 0 ||
        !context->UnflattenVariableName(reinterpret_cast<const unsigned char*>(*ioBuffer->handle) + ioBuffer->position,
                                        rest, ioBuffer->swap != 0, &used, &scope, name) ||
        used > rest) {
        ioBuffer->error = kBuffNoData;
        return ioBuffer->error;
    }
    ioBuffer->position += used;
    outVariable->scope = scope;
    std::memcpy(outVariable->name, name, size_t(name[0]) + 1);
    short err = GetFromBuf(ioBuffer, &outVariable->flags, 1);
    // Overwriting err loses nothing: after a failed read the sticky error makes the next ones
    // return the same code, and the indexes become 0.
    outVariable->index1 = GetLongFromBuf(ioBuffer, &err);
    outVariable->index2 = GetLongFromBuf(ioBuffer, &err);
    if (outValue != nullptr) {
        if (err != 0) {
            outValue->fKind = CV_Undefined;
            return err;
        }
        err = GetChampVarFromBuff(ioBuffer, outValue, inContext);
    }
    return err;
}

short CReadBufferHandle::ReadShort()
{
    // The code is dropped here; a caller that must tell a real 0 from a failure looks at the error
    // field through GetBuffer.
    short err = 0;
    return GetShortFromBuf(&fBuffer, &err);
}

int32_t CReadBufferHandle::ReadLong()
{
    short err = 0;
    return GetLongFromBuf(&fBuffer, &err);
}

int CReadBufferHandle::Read(void* outBytes, int inLength)
{
    return GetFromBuf(&fBuffer, outBytes, inLength) == 0 ? inLength : 0;
}

BufferTempOutputStream::BufferTempOutputStream(buffertemp* inBuffer) : fBuffer(inBuffer)
{
    (void)OpenWriting();
}

BufferTempOutputStream::~BufferTempOutputStream() = default;

ovak::VError BufferTempOutputStream::DoPutData(const void* inBuffer, ovak::VSize inLength)
{
    if (inLength > ovak::VSize(INT32_MAX) || AddToBuff(fBuffer, inBuffer, int(inLength)) != 0)
        return ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 216);
    return ovak::VE_OK;
}

ovak::VError BufferTempOutputStream::DoGetData(void*, ovak::VSize& ioCount)
{
    // Reading is not offered: a request succeeds with zero bytes delivered.
    ioCount = 0;
    return ovak::VE_OK;
}

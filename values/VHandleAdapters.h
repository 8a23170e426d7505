// Adapters between legacy relocatable handles (`char**`) and the toolbox's
// own types: a stream over a handle, a BLOB value stored in a handle, the
// allocator through which the picture library keeps picture data in
// handles, a counted holder of a string or a BLOB handle, Base64 from handle
// to handle, and a base class whose objects start zero-filled.
// Thread rule: no locking; each object is used by one task at a time.
#pragma once

#include "platform/core/VBlob.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/graphics/VMacHandleAllocatorBase.h"

#include <cstddef>
#include <cstdint>

// A stream that reads and writes a handle it owns (until ForgetHandle).
class VMacHandleStream : public ovak::VStream {
public:
    VMacHandleStream() = default;
    ~VMacHandleStream() override;
    VMacHandleStream(const VMacHandleStream&) = delete;
    VMacHandleStream& operator=(const VMacHandleStream&) = delete;

    // Hands the handle over to the caller; the stream is left without one.
    char** ForgetHandle();

    // When inTrim is set, cuts the handle to the bytes written. Closing
    // through CloseWriting trims.
    [[nodiscard]] ovak::VError DoCloseWriting(bool inTrim);
    // Resizes the handle; the stream then holds inSize bytes.
    [[nodiscard]] ovak::VError DoSetSize(int64_t inSize);

    int64_t GetAllocatedSize() const { return fAllocatedSize; }

protected:
    ovak::VError DoOpenReading() override;
    ovak::VError DoOpenWriting() override;
    ovak::VError DoCloseWriting() override { return DoCloseWriting(true); }
    ovak::VError DoPutData(const void* inBuffer, ovak::VSize inLength) override;
    ovak::VError DoGetData(void* outBuffer, ovak::VSize& ioCount) override;
    int64_t DoGetSize() const override { return fLogicalSize; }
    ovak::VError DoSetPos(int64_t inPos) override;

private:
    [[nodiscard]] ovak::VError _GrowFor(int64_t inEnd);

    char** fHandle = nullptr;
    int64_t fLogicalSize = 0;
    int64_t fAllocatedSize = 0;
};

// A BLOB value whose bytes are one owned handle (or none).
class VBlobWithMacHandle : public ovak::VBlob {
public:
    explicit VBlobWithMacHandle(char** inHandle = nullptr);
    VBlobWithMacHandle(const VBlobWithMacHandle& inOther);
    VBlobWithMacHandle& operator=(const VBlobWithMacHandle&) = delete;
    ~VBlobWithMacHandle() override;

    char** GetHandle() const { return fHandle; }

    void FromValueSameKind(const ovak::VValueSingle& inValue) override;
    // Memory form: a 32-bit length in the processor's order (never swapped),
    // then the bytes; inMax, when given, bounds the bytes read.
    const void* LoadFromPtr(const void* inPtr, bool inSwap = false, ovak::VSize inMax = 0) override;
    void* WriteToPtr(void* ioPtr, bool inSwap = false, ovak::VSize inMax = 0) const override;
    ovak::VSize GetSpace(ovak::VSize inMax = 0) const override { return GetSize() + 4; }
    ovak::VError ReadFromStream(ovak::VStream* ioStream, uint32_t inParam = 0) override;
    ovak::VError WriteToStream(ovak::VStream* ioStream, uint32_t inParam = 0) const override;
    ovak::VValueSingle* Clone() const override;
    void GetValue(ovak::VValueSingle&) const override {}
    void FromValue(const ovak::VValueSingle&) override {}
    const ovak::VValueInfo* GetValueInfo() const override;

    ovak::VSize GetSize() const override;
    ovak::VError SetSize(ovak::VSize inNewSize) override;
    // Copies what there is from inOffset; VE_STREAM_EOF when fewer than
    // inSize bytes were copied.
    ovak::VError GetData(void* outData, ovak::VSize inSize, ovak::VSize inOffset = 0,
                         ovak::VSize* outCopied = nullptr) const override;
    ovak::VError PutData(const void* inData, ovak::VSize inSize, ovak::VSize inOffset = 0) override;

private:
    char** fHandle;
};

// The allocator given to the picture library: picture data in handles, with
// a count of the handles it handed out and not yet freed (plain integer).
class VMacHandleAllocator : public ovak::VMacHandleAllocatorBase {
public:
    VMacHandleAllocator() = default;
    ~VMacHandleAllocator() override = default;

    char** Allocate(int32_t inSize) override;
    char** AllocateFromBuffer(const void* inSource, int32_t inSize) override;
    char** Duplicate(char** inHandle) override;
    void Free(char** inHandle) override;
    bool SetSize(char** inHandle, int32_t inSize) override;
    int32_t GetSize(char** inHandle) override;
    void Lock(char** inHandle) override;
    void Unlock(char** inHandle) override;
    bool CheckBlock(char** inHandle) override;
    ovak::VMemoryBuffer<>* ToMemoryBuffer(char** inHandle) override;
    void* ToVPtr(char** inHandle, int32_t& outSize) override;
    bool IsLocked(char** inHandle) override;
    int16_t MemError() override;

    int32_t GetCount() const { return fCount; }

private:
    int32_t fCount = 0;
};

// A counted holder of either a string or a BLOB handle (SOAP bodies). A new
// holder holds the empty string.
class VStringOrBlob : public ovak::VObject, public ovak::IRefCountable {
public:
    VStringOrBlob() = default;
    ~VStringOrBlob() override;
    VStringOrBlob(const VStringOrBlob&) = delete;
    VStringOrBlob& operator=(const VStringOrBlob&) = delete;

    void Clear();
    bool IsString() const { return !fIsBlob; }
    void GetString(ovak::VString& outString) const;
    void SetString(const ovak::VString& inString);
    void AppendString(const ovak::VString& inString);
    // The holder's own handle (it keeps ownership).
    void GetBlob(char**& outHandle) const;
    void SetBlob(char** inHandle);
    // Disposes of ioHandle, then gives the caller a copy that it owns and
    // clears the holder, when the holder holds a BLOB.
    void GrabBlob(char**& ioHandle);

private:
    ovak::VString fString;
    char** fBlob = nullptr;
    bool fIsBlob = false;
};

// Base64 from handle to handle: a new handle (an empty one for a null or
// empty source), or null when encoding fails or memory is short.
char** Base64Encode(char** inHandle, bool inIgnored = false);
char** Base64Decode(char** inHandle);

// Objects of derived classes start with every byte zero.
class VObjectCleared {
public:
    static void* operator new(std::size_t inSize);
    static void operator delete(void* inBlock) noexcept;
    virtual ~VObjectCleared() = default;
};

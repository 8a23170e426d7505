// Byte streams: VStream gives positions, a byte order (a swap flag set when
// the stream's order is not the machine's), a sticky error (the first one
// wins until ResetLastError) and typed reads and writes; subclasses do the
// real transfer in DoPutData / DoGetData. VPtrStream keeps its bytes in a
// growable memory buffer, VConstPtrStream reads memory that the caller
// owns, VFileStream reads and writes a file.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class VFile;
class VValueSingle;

// Thread rule: a stream belongs to one task at a time.
class VStream : public VObject {
public:
    VStream();
    ~VStream() override;

    // Opening. A stream is open for reading or for writing, not both; each
    // opening puts the position at 0 and clears the error.
    [[nodiscard]] VError OpenReading();
    [[nodiscard]] VError OpenWriting();
    [[nodiscard]] VError CloseReading();
    [[nodiscard]] VError CloseWriting();
    bool IsReading() const { return fIsReading; }
    bool IsWriting() const { return fIsWriting; }
    void SetReadOnly(bool inReadOnly) { fIsReadOnly = inReadOnly; }
    bool IsReadOnly() const { return fIsReadOnly; }

    // Positions, in bytes from the start.
    int64_t GetPos() const { return fPos; }
    [[nodiscard]] VError SetPos(int64_t inPos);
    [[nodiscard]] VError SetPosByOffset(int64_t inOffset);
    int64_t GetSize() const;
    // Bytes between the position and the end (0 when past it).
    int64_t GetRemaining() const;

    // Byte order. The machine's order is the default.
    void SetLittleEndian() { fNeedSwap = (std::endian::native != std::endian::little); }
    void SetBigEndian() { fNeedSwap = (std::endian::native != std::endian::big); }
    void SetNeedSwap(bool inSwap) { fNeedSwap = inSwap; }
    bool NeedSwap() const { return fNeedSwap; }
    bool IsLittleEndian() const { return (std::endian::native == std::endian::little) != fNeedSwap; }

    // The current error: 0 when none. The first error sticks; later
    // transfers do nothing and return it.
    [[nodiscard]] VError GetLastError() const { return fError; }
    void ResetLastError() { fError = VE_OK; }
    VError SetError(VError inError);

    // Raw transfer. A read of more than remains gives what remains, sets
    // VE_STREAM_EOF and reports the count (when asked for).
    virtual VError PutData(const void* inBuffer, VSize inLength);
    virtual VError GetData(void* outBuffer, VSize inLength, VSize* outCount = nullptr);

    // Typed writes in the stream's byte order.
    template <class T>
    VError Put(T inValue)
    {
        static_assert(std::is_arithmetic_v<T>, "Put writes numbers");
        _Swap(&inValue, sizeof(T));
        return PutData(&inValue, sizeof(T));
    }
    VError PutByte(uint8_t inValue) { return Put(inValue); }
    VError PutWord(int16_t inValue) { return Put(inValue); }
    VError PutLong(int32_t inValue) { return Put(inValue); }
    VError PutLong8(int64_t inValue) { return Put(inValue); }
    VError PutReal(double inValue) { return Put(inValue); }
    VError PutFloat(float inValue) { return Put(inValue); }

    // Typed reads returning the value: 0 when the bytes are not there; the
    // error stays in the stream.
    uint8_t GetByte() { return _GetValue<uint8_t>(); }
    int16_t GetWord() { return _GetValue<int16_t>(); }
    uint16_t GetUWord() { return _GetValue<uint16_t>(); }
    int32_t GetLong() { return _GetValue<int32_t>(); }
    uint32_t GetULong() { return _GetValue<uint32_t>(); }
    int64_t GetLong8() { return _GetValue<int64_t>(); }
    double GetReal() { return _GetValue<double>(); }
    float GetFloat() { return _GetValue<float>(); }

    // Typed reads into the caller's variable, returning the stream's error.
    // The variable is not zeroed first; when the bytes are not all there it
    // is left as it was.
    template <class T>
    VError Get(T* outValue)
    {
        static_assert(std::is_arithmetic_v<T>, "Get reads numbers");
        T value;
        VSize count = 0;
        GetData(&value, sizeof(T), &count);
        if (count == sizeof(T)) {
            _Swap(&value, sizeof(T));
            *outValue = value;
        }
        return fError;
    }
    VError GetLong8(int64_t& outValue) { return Get(&outValue); }
    VError GetLong8(uint64_t& outValue) { return Get(&outValue); }
    VError GetReal(double& outValue) { return Get(&outValue); }

    // Strings: a 32-bit count of UTF-16 units, then the units, both in the
    // stream's order. A count that is negative or larger than what remains
    // is refused with VE_STREAM_BAD_DATA (nothing is allocated for it).
    VError PutString(const VString& inString);
    VError GetString(VString& outString);

    // A value in its own stream form, without its kind in front: both ends
    // know the kind. A text is PutString's form, a time or a duration its
    // signed 64-bit count of milliseconds. The value's ReadFromStream reads
    // it back.
    VError PutValue(const VValueSingle& inValue);

protected:
    // Subclasses: transfer at the current position (the base moves it).
    // DoGetData sets ioCount to what it could read (up to the asked count).
    [[nodiscard]] virtual VError DoOpenReading() { return VE_OK; }
    [[nodiscard]] virtual VError DoOpenWriting() { return VE_OK; }
    [[nodiscard]] virtual VError DoCloseReading() { return VE_OK; }
    [[nodiscard]] virtual VError DoCloseWriting() { return VE_OK; }
    [[nodiscard]] virtual VError DoPutData(const void* inBuffer, VSize inLength) = 0;
    [[nodiscard]] virtual VError DoGetData(void* outBuffer, VSize& ioCount) = 0;
    [[nodiscard]] virtual VError DoSetPos(int64_t inPos) { return VE_OK; }
    virtual int64_t DoGetSize() const = 0;

private:
    template <class T>
    T _GetValue()
    {
        T value{};
        VSize count = 0;
        GetData(&value, sizeof(T), &count);
        if (count != sizeof(T))
            return T{};
        _Swap(&value, sizeof(T));
        return value;
    }
    void _Swap(void* ioData, VSize inSize) const
    {
        if (!fNeedSwap || inSize < 2)
            return;
        auto* p = static_cast<unsigned char*>(ioData);
        for (VSize i = 0, j = inSize - 1; i < j; ++i, --j) {
            unsigned char t = p[i];
            p[i] = p[j];
            p[j] = t;
        }
    }

    int64_t fPos = 0;
    VError fError = VE_OK;
    bool fNeedSwap = false;
    bool fIsReading = false;
    bool fIsWriting = false;
    bool fIsReadOnly = false;
};

// A stream over an owned memory buffer; writes past the end grow it.
class VPtrStream : public VStream {
public:
    VPtrStream();
    ~VPtrStream() override;

    const void* GetDataPtr() const { return fBuffer.GetDataPtr(); }
    VSize GetDataSize() const { return fBuffer.GetDataSize(); }
    // Hands the bytes over to outBuffer (its old bytes are freed); the
    // stream is left empty at position 0.
    void StealBuffer(VMemoryBuffer<>& outBuffer);
    // Replaces the content with a copy of the bytes; false when out of memory.
    [[nodiscard]] bool SetData(const void* inData, VSize inSize);
    void Clear();

protected:
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    int64_t DoGetSize() const override { return int64_t(fBuffer.GetDataSize()); }

private:
    VMemoryBuffer<> fBuffer;
};

// A read-only stream over memory that the caller keeps alive; nothing is copied.
class VConstPtrStream : public VStream {
public:
    VConstPtrStream(const void* inData, VSize inSize);
    ~VConstPtrStream() override;

    const void* GetDataPtr() const { return fData; }
    VSize GetDataSize() const { return fSize; }

protected:
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    int64_t DoGetSize() const override { return int64_t(fSize); }

private:
    const void* fData;
    VSize fSize;
};

// Options of VFileStream.
enum FileStreamOptions : uint32_t {
    FSO_Default = 0,
    FSO_Truncate = 1,   // opening for writing empties the file first
    FSO_Private = 2,    // a file created by the stream gets mode 0600
};

// A stream over a file: opening for reading opens the file read-only,
// opening for writing creates it when missing (under the umask).
class VFileStream : public VStream {
public:
    explicit VFileStream(const VFile* inFile, uint32_t inOptions = FSO_Default);
    ~VFileStream() override;

    const VFilePath& GetPath() const { return fPath; }

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    int64_t DoGetSize() const override;

private:
    VFilePath fPath;
    uint32_t fOptions;
    int fFD = -1;
};

}  // namespace ovak

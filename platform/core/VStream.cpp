// The stream base (opening, positions, the sticky error, strings) and the
// memory, constant-memory and file streams.
#include "platform/core/VStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VValue.h"

namespace ovak {

VStream::VStream() = default;

VStream::~VStream() = default;

// The stored error wins over the new one, so the result can differ from the argument: with
// VE_STREAM_EOF held, passing VE_MEMORY_FULL still returns VE_STREAM_EOF.
VError VStream::SetError(VError inError)
{
    if (fError == VE_OK)
        fError = inError;
    return fError;
}

VError VStream::OpenReading()
{
    if (fIsReading || fIsWriting)
        return SetError(VE_STREAM_CANNOT_READ);
    // The old error and position go before the hook runs, but the reading flag is set only after
    // it succeeds, so a failed opening leaves the stream closed.
    fError = VE_OK;
    fPos = 0;
    VError err = DoOpenReading();
    if (err != VE_OK)
        return SetError(err);
    fIsReading = true;
    return VE_OK;
}

VError VStream::OpenWriting()
{
    if (fIsReadOnly)
        return SetError(VE_STREAM_READ_ONLY);
    if (fIsReading || fIsWriting)
        return SetError(VE_STREAM_CANNOT_WRITE);
    fError = VE_OK;
    fPos = 0;
    VError err = DoOpenWriting();
    if (err != VE_OK)
        return SetError(err);
    fIsWriting = true;
    return VE_OK;
}

VError VStream::CloseReading()
{
    if (!fIsReading)
        return SetError(VE_STREAM_NOT_OPENED);
    // The flag drops before the hook, so the stream counts as closed even when the hook fails.
    fIsReading = false;
    VError err = DoCloseReading();
    // A close that works still returns an error left by an earlier transfer, so a caller may make
    // a run of reads and check once here.
    return err != VE_OK ? SetError(err) : fError;
}

VError VStream::CloseWriting()
{
    if (!fIsWriting)
        return SetError(VE_STREAM_NOT_OPENED);
    fIsWriting = false;
    VError err = DoCloseWriting();
    return err != VE_OK ? SetError(err) : fError;
}

VError VStream::SetPos(int64_t inPos)
{
    if (fError != VE_OK)
        return fError;
    if (inPos < 0)
        return SetError(VE_INVALID_PARAMETER);
    VError err = DoSetPos(inPos);
    if (err != VE_OK)
        return SetError(err);
    // The base accepts a position past the end; GetRemaining then gives 0 and a read there ends in
    // VE_STREAM_EOF.
    fPos = inPos;
    return VE_OK;
}

VError VStream::SetPosByOffset(int64_t inOffset)
{
    // Only a positive offset can overflow, because fPos is never negative. A negative one may at
    // worst give a sum below 0, which SetPos refuses.
    if (inOffset > 0 && fPos > std::numeric_limits<int64_t>::max() - inOffset)
        return SetError(VE_INVALID_PARAMETER);
    return SetPos(fPos + inOffset);
}

int64_t VStream::GetSize() const { return DoGetSize(); }

int64_t VStream::GetRemaining() const
{
    int64_t size = DoGetSize();
    return size > fPos ? size - fPos : 0;
}

VError VStream::PutData(const void* inBuffer, VSize inLength)
{
    if (fError != VE_OK)
        return fError;
    if (fIsReadOnly)
        return SetError(VE_STREAM_READ_ONLY);
    if (!fIsWriting)
        return SetError(VE_STREAM_NOT_OPENED);
    if (inLength == 0)
        return VE_OK;
    // The limit is written as a subtraction so that the test itself cannot overflow; it keeps the
    // later fPos += inLength inside 64 bits.
    if (inBuffer == nullptr || inLength > VSize(std::numeric_limits<int64_t>::max() - fPos))
        return SetError(VE_INVALID_PARAMETER);
    VError err = DoPutData(inBuffer, inLength);
    if (err != VE_OK)
        return SetError(err);
    fPos += int64_t(inLength);
    return VE_OK;
}

VError VStream::GetData(void* outBuffer, VSize inLength, VSize* outCount)
{
    // Zeroed ahead of the early returns, so the count can be trusted after a refused read too.
    if (outCount != nullptr)
        *outCount = 0;
    if (fError != VE_OK)
        return fError;
    if (!fIsReading)
        return SetError(VE_STREAM_NOT_OPENED);
    if (inLength == 0)
        return VE_OK;
    if (outBuffer == nullptr)
        return SetError(VE_INVALID_PARAMETER);
    VSize count = inLength;
    // The request is cut to what is left: 10 bytes asked at position 6 of 8 become 2, which are
    // delivered before VE_STREAM_EOF is set below.
    int64_t remaining = GetRemaining();
    if (uint64_t(remaining) < count)
        count = VSize(remaining);
    VSize wanted = count;
    if (count > 0) {
        VError err = DoGetData(outBuffer, count);
        if (count > wanted)
            count = wanted;   // defended: a subclass never reports more than asked
        // The position moves by what arrived even when the transfer failed, so it stays in step
        // with the count reported to the caller.
        fPos += int64_t(count);
        if (outCount != nullptr)
            *outCount = count;
        if (err != VE_OK)
            return SetError(err);
    }
    if (count < inLength)
        return SetError(VE_STREAM_EOF);
    return VE_OK;
}

VError VStream::PutString(const VString& inString)
{
    VIndex n = inString.GetLength();
    if (VError err = PutLong(n); err != VE_OK)
        return err;
    // Units already in the stream's order go out in one transfer; otherwise each one passes
    // through Put to be swapped.
    if (!fNeedSwap)
        return PutData(inString.GetCPointer(), VSize(n) * sizeof(UniChar));
    for (VIndex i = 0; i < n && fError == VE_OK; ++i)
        Put<uint16_t>(inString[i]);
    return fError;
}

VError VStream::PutValue(const VValueSingle& inValue)
{
    if (fError != VE_OK)
        return fError;
    // The value's error may not have come through this stream, so it is recorded here to make
    // later transfers stop as well.
    const VError err = inValue.WriteToStream(this);
    return err != VE_OK ? SetError(err) : fError;
}

VError VStream::GetString(VString& outString)
{
    outString.Clear();
    VSize count = 0;
    int32_t n = 0;
    // Read raw rather than with GetLong, which returns 0 both for a missing count and for a real
    // empty text.
    GetData(&n, sizeof n, &count);
    if (count != sizeof n)
        return fError;
    _Swap(&n, sizeof n);
    // Multiplied in 64 bits, since a hostile or damaged count such as 0x7FFFFFFF would overflow 32
    // bits when doubled and slip past the test.
    if (n < 0 || int64_t(n) * 2 > GetRemaining())
        return SetError(VE_STREAM_BAD_DATA);
    if (n == 0)
        return VE_OK;
    UniChar* units = outString.GetCPointerForWrite(n);
    if (units == nullptr)
        return SetError(VE_MEMORY_FULL);
    GetData(units, VSize(n) * 2, &count);
    if (count != VSize(n) * 2) {
        outString.Clear();
        return fError;
    }
    if (fNeedSwap)
        for (int32_t i = 0; i < n; ++i)
            units[i] = UniChar((units[i] >> 8) | (units[i] << 8));
    // Filling the buffer does not change the string's length; Validate sets it and writes the
    // terminator.
    if (!outString.Validate(n)) {
        outString.Clear();
        return SetError(VE_MEMORY_FULL);
    }
    return VE_OK;
}

// ---- VPtrStream

VPtrStream::VPtrStream() = default;

VPtrStream::~VPtrStream() = default;

void VPtrStream::StealBuffer(VMemoryBuffer<>& outBuffer)
{
    // Emptied before the swap, so that the buffer this stream gets back holds no old bytes.
    outBuffer.Clear();
    outBuffer.Swap(fBuffer);
    (void)SetPos(0);
}

bool VPtrStream::SetData(const void* inData, VSize inSize)
{
    // The copy is built aside: when memory runs out the old content is still whole. The position
    // is not moved.
    VMemoryBuffer<> copy;
    if (!copy.AddData(inData, inSize))
        return false;
    fBuffer.Swap(copy);
    return true;
}

void VPtrStream::Clear()
{
    fBuffer.Clear();
    (void)SetPos(0);
}

VError VPtrStream::DoPutData(const void* inBuffer, VSize inLength)
{
    if (!fBuffer.PutDataAt(VSize(GetPos()), inBuffer, inLength))
        return VE_MEMORY_FULL;
    return VE_OK;
}

VError VPtrStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    // No bounds test is needed here: GetData has already cut ioCount to what remains past the
    // position and does not call with 0.
    std::memcpy(outBuffer, static_cast<const char*>(fBuffer.GetDataPtr()) + GetPos(), ioCount);
    return VE_OK;
}

// ---- VConstPtrStream

VConstPtrStream::VConstPtrStream(const void* inData, VSize inSize)
    : fData(inData), fSize(inData != nullptr ? inSize : 0)
{
    // Makes OpenWriting and PutData refuse before any subclass hook is reached.
    SetReadOnly(true);
}

VConstPtrStream::~VConstPtrStream() = default;

VError VConstPtrStream::DoPutData(const void*, VSize) { return VE_STREAM_READ_ONLY; }

VError VConstPtrStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    std::memcpy(outBuffer, static_cast<const char*>(fData) + GetPos(), ioCount);
    return VE_OK;
}

// ---- VFileStream

VFileStream::VFileStream(const VFile* inFile, uint32_t inOptions)
    : fPath(inFile != nullptr ? inFile->GetPath() : VFilePath()), fOptions(inOptions)
{
}

VFileStream::~VFileStream()
{
    if (fFD >= 0)
        ::close(fFD);
}

VError VFileStream::DoOpenReading()
{
    if (!fPath.IsFile())
        return vThrowFileError(fPath, VE_STREAM_NOT_OPENED);
    fFD = ::open(fPath.GetPath().ToStdString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fFD < 0)
        return vThrowFileError(fPath, errno == ENOENT ? VE_FILE_NOT_FOUND : VE_FILE_CANNOT_OPEN, errno);
    return VE_OK;
}

VError VFileStream::DoOpenWriting()
{
    if (!fPath.IsFile())
        return vThrowFileError(fPath, VE_STREAM_NOT_OPENED);
    // Without FSO_Truncate the old bytes stay until overwritten: 3 bytes written to a file of 10
    // leave the last 7 in place.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | ((fOptions & FSO_Truncate) ? O_TRUNC : 0);
    fFD = ::open(fPath.GetPath().ToStdString().c_str(), flags, (fOptions & FSO_Private) ? 0600 : 0664);   // never world-writable
    if (fFD < 0)
        return vThrowFileError(fPath, VE_FILE_CANNOT_OPEN, errno);
    return VE_OK;
}

VError VFileStream::DoCloseReading()
{
    if (fFD >= 0)
        ::close(fFD);
    fFD = -1;
    return VE_OK;
}

VError VFileStream::DoCloseWriting()
{
    if (fFD < 0)
        return VE_OK;
    // Synced before closing, so that a write failure the system had put off is reported here and
    // not lost.
    int rc = ::fsync(fFD);
    int e = errno;
    rc |= ::close(fFD);
    // Forgotten whatever close returned; otherwise the destructor could close a number that now
    // belongs to another file.
    fFD = -1;
    if (rc != 0)
        return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE, e);
    return VE_OK;
}

VError VFileStream::DoPutData(const void* inBuffer, VSize inLength)
{
    const char* p = static_cast<const char*>(inBuffer);
    off_t at = off_t(GetPos());
    // pwrite may take fewer bytes than asked, so the loop goes on with the rest. It writes at an
    // explicit offset, so fPos alone decides where data goes.
    while (inLength > 0) {
        ssize_t n = ::pwrite(fFD, p, inLength, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE, errno);
        p += n;
        at += n;
        inLength -= VSize(n);
    }
    return VE_OK;
}

VError VFileStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    char* p = static_cast<char*>(outBuffer);
    VSize done = 0;
    off_t at = off_t(GetPos());
    while (done < ioCount) {
        ssize_t n = ::pread(fFD, p + done, ioCount - done, at + off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The bytes read before the failure are still reported, and GetData moves the position
            // over them.
            ioCount = done;
            return vThrowFileError(fPath, VE_FILE_CANNOT_READ, errno);
        }
        if (n == 0)
            break;   // the file got shorter since its size was read
        done += VSize(n);
    }
    ioCount = done;
    return VE_OK;
}

int64_t VFileStream::DoGetSize() const
{
    // An open descriptor is asked first, so the size follows the file in use even if its path was
    // renamed; a file that cannot be examined counts as 0 bytes.
    struct stat st;
    if (fFD >= 0 && ::fstat(fFD, &st) == 0)
        return int64_t(st.st_size);
    if (::stat(fPath.GetPath().ToStdString().c_str(), &st) == 0)
        return int64_t(st.st_size);
    return 0;
}

}  // namespace ovak

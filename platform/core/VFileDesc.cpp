// Open files over pread/pwrite: the descriptor keeps its own position, so
// a file's offset in the kernel never matters.
#include "platform/core/VFileDesc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"

namespace ovak {

namespace {

// Serves reads and writes of one open regular file from an offset kept in the object, which moves
// on with the bytes transferred. Open checks the request, opens the file and builds the object
// that owns the descriptor; the destructor closes it. Reads and writes loop over short transfers
// and interrupted calls. Failures become a toolbox code that is pushed with the path and returned,
// while resizing and writing first check the access kept from Open.
VError filedesc_CodeOf(int inErrno, VError inDefault)
{
    switch (inErrno) {
    case ENOENT:
    case ENOTDIR:
        return VE_FILE_NOT_FOUND;
    case ENOMEM:
        return VE_MEMORY_FULL;
    default:
        return inDefault;
    }
}

std::string filedesc_Native(const VFilePath& inPath)
{
    std::string s = inPath.GetPath().ToStdString();
    // The final '/' goes only when something remains: "/a/" becomes "/a", but "/" stays the root.
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

VError VFileDesc::Open(const VFile& inFile, int32_t inAccess, uint32_t inOptions, VFileDesc** outDesc)
{
    *outDesc = nullptr;
    if (!inFile.IsValid())
        return vThrowFileError(inFile.GetPath(), VE_INVALID_PARAMETER);
    const bool write = inAccess == FA_READ_WRITE;
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // FO_OpenExisting wins over FO_CreateIfNotFound: with both set, O_CREAT stays off and a
    // missing file ends as VE_FILE_NOT_FOUND.
    if (!(inOptions & FO_OpenExisting) && (inOptions & FO_CreateIfNotFound))
        flags |= O_CREAT;
    // FO_Overwrite counts only with write access, so a read-only open leaves the contents alone.
    if (write && (inOptions & FO_Overwrite))
        flags |= O_TRUNC;
    const int fd = ::open(filedesc_Native(inFile.GetPath()).c_str(), flags, mode_t(0664));
    if (fd < 0)
        return vThrowFileError(inFile.GetPath(), filedesc_CodeOf(errno, VE_FILE_CANNOT_OPEN), errno);
    struct stat st {};
    // A folder can be opened for reading too, so the kind is checked on the descriptor. No object
    // owns the descriptor yet, which is why it is closed by hand here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return vThrowFileError(inFile.GetPath(), VE_FILE_CANNOT_OPEN);
    }
    *outDesc = new VFileDesc(inFile.GetPath(), fd, write ? FA_READ_WRITE : FA_READ);
    return VE_OK;
}

VFileDesc::VFileDesc(const VFilePath& inPath, int inFD, FileAccess inAccess)
    : fPath(inPath), fFD(inFD), fAccess(inAccess)
{
}

VFileDesc::~VFileDesc()
{
    if (fFD >= 0)
        ::close(fFD);
}

VError VFileDesc::GetSize(int64_t& outSize) const
{
    struct stat st {};
    if (::fstat(fFD, &st) != 0) {
        outSize = 0;
        return vThrowFileError(fPath, filedesc_CodeOf(errno, VE_FILE_CANNOT_READ), errno);
    }
    outSize = int64_t(st.st_size);
    return VE_OK;
}

int64_t VFileDesc::GetSize() const
{
    struct stat st {};
    return ::fstat(fFD, &st) == 0 ? int64_t(st.st_size) : 0;
}

VError VFileDesc::SetSize(int64_t inSize)
{
    if (inSize < 0)
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (fAccess != FA_READ_WRITE)
        return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE, EBADF);
    if (::ftruncate(fFD, off_t(inSize)) != 0)
        return vThrowFileError(fPath, filedesc_CodeOf(errno, VE_FILE_CANNOT_WRITE), errno);
    return VE_OK;
}

VError VFileDesc::SetPos(int64_t inPos)
{
    if (inPos < 0)
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    // The position is not compared with the size: a read beyond the end gives 0 bytes, and a write
    // there leaves a gap that reads as zeros.
    fPos = inPos;
    return VE_OK;
}

VError VFileDesc::GetData(void* outData, VSize inCount, VSize& outRead)
{
    outRead = 0;
    char* p = static_cast<char*>(outData);
    while (outRead < inCount) {
        // pread may give fewer bytes than asked. A request for 100 that yields 60 and then 0 ends
        // with outRead 60, fPos 60 further on and VE_OK.
        const ssize_t n = ::pread(fFD, p + outRead, inCount - outRead, off_t(fPos));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return vThrowFileError(fPath, filedesc_CodeOf(errno, VE_FILE_CANNOT_READ), errno);
        }
        if (n == 0)
            break;
        outRead += VSize(n);
        fPos += n;
    }
    return VE_OK;
}

VError VFileDesc::PutData(const void* inData, VSize inCount)
{
    if (fAccess != FA_READ_WRITE)
        return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE, EBADF);
    const char* p = static_cast<const char*>(inData);
    VSize done = 0;
    while (done < inCount) {
        const ssize_t n = ::pwrite(fFD, p + done, inCount - done, off_t(fPos));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Earlier rounds may already have written bytes; fPos then stands just after them, the
            // only trace of how far the write got.
            return vThrowFileError(fPath, filedesc_CodeOf(errno, VE_FILE_CANNOT_WRITE), errno);
        }
        done += VSize(n);
        fPos += n;
    }
    return VE_OK;
}

VError VFileDesc::Flush()
{
    // EINVAL means that the file does not support syncing, which is not treated as a failure.
    if (fAccess == FA_READ_WRITE && ::fdatasync(fFD) != 0 && errno != EINVAL)
        return vThrowFileError(fPath, VE_FILE_CANNOT_WRITE, errno);
    return VE_OK;
}

}  // namespace ovak

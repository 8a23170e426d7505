// The split-part stream of folder archives (see the header).
#include "clientserver/files/detail/VFileStreamCutter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "platform/core/VFilePath.h"

namespace ovak {

namespace {

using files_detail::ErrnoError;
using files_detail::SwapLong;

// Writes and reads one archive stream cut into a chain of part files, each opening with a tag, an
// archive ID and its part number. DoPutData fills the current part, then closes it and opens the
// next; DoGetData checks each header and follows the chain until no next file is found. Both rest
// on fBytesInPart, the offset in the current part, where 0 means that the header is still to be
// written or read. fState is 0 when closed, 1 for reading and 2 for writing. The last closed path
// and direction let a reopened part go on where it stopped.
bool WriteAll(int inDescriptor, const void* inData, size_t inLength)
{
    const auto* p = static_cast<const char*>(inData);
    while (inLength > 0) {
        const ssize_t n = ::write(inDescriptor, p, inLength);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        inLength -= size_t(n);
    }
    return true;
}

// Reads exactly inLength bytes unless the file ends first; the count read.
ssize_t ReadAll(int inDescriptor, void* outData, size_t inLength)
{
    // A single read may return less than asked, so the loop goes on until the count is met; only 0
    // bytes means the end of the file. An error answers -1 even when earlier rounds read
    // something.
    auto* p = static_cast<char*>(outData);
    size_t done = 0;
    while (done < inLength) {
        const ssize_t n = ::read(inDescriptor, p + done, inLength - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return ssize_t(done);
}

}   // namespace

VFileStreamCutter::VFileStreamCutter(VFile* inFile, uint32_t inPartSize)
    : fPartSize(inPartSize == 0 ? kDefaultPartSize : inPartSize)
{
    // A part must hold its header and at least one byte.
    if (fPartSize <= kPartHeaderSize)
        fPartSize = kPartHeaderSize + 1;
    std::random_device device;
    // One random number goes into the header of every part written, so a reader can tell a part of
    // this chain from one left by another archive under the same name.
    fArchiveID = uint32_t(device());
    // Without a valid file or a parent folder the constructor leaves before fHasFile is set; both
    // open methods test that flag and answer VE_FARCH_MISSING.
    if (inFile == nullptr || !inFile->IsValid())
        return;
    VFilePath parent;
    if (!inFile->GetPath().GetParent(parent))
        return;
    fHasFile = true;
    fFolder = parent.GetPath().ToStdString();
    VString base;
    VString extension;
    inFile->GetPath().GetFileName(base, false);
    (void)inFile->GetPath().GetExtension(extension);
    fBaseName = base.ToStdString();
    fExtension = extension.ToStdString();
    fFirstPartPath = inFile->GetPath().GetPath().ToStdString();
    fCurrentPath = fFirstPartPath;
}

VFileStreamCutter::~VFileStreamCutter() { _ClosePart(); }

// Part 2 of "Plugins.8zarchive" becomes "Plugins.part002.8zarchive" in the same folder. fFolder
// must end with its separator, as none is added here. Three digits are a minimum: part 1000 gives
// ".part1000", and the largest 32-bit number still fits the 16 bytes with its final zero.
std::string VFileStreamCutter::_PartPath(uint32_t inNumber) const
{
    char number[16];
    std::snprintf(number, sizeof number, ".part%03u", inNumber);
    std::string path = fFolder + fBaseName + number;
    if (!fExtension.empty())
        path += "." + fExtension;
    return path;
}

void VFileStreamCutter::_GetArchiveName(VString& outName, bool inRenamedFirst) const
{
    if (fPartNumber == 1) {
        std::string name = inRenamedFirst ? _PartPath(1).substr(fFolder.size()) : fCurrentPath;
        outName.FromStdString(name);
        return;
    }
    outName.FromStdString(_PartPath(fPartNumber));
}

void VFileStreamCutter::_ClosePart()
{
    // The reset to -1 makes a second call harmless, so the destructor may follow any of the error
    // paths that already closed the part.
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    fDescriptor = -1;
}

VError VFileStreamCutter::_OpenPartForWriting(bool inContinue)
{
    // Going on with a part appends and does not create it, so the file must still exist; a new
    // part is created or emptied. O_NOFOLLOW makes the open fail when the last path component is a
    // symbolic link.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (inContinue ? O_APPEND : (O_CREAT | O_TRUNC));
    fDescriptor = ::open(fCurrentPath.c_str(), flags, 0664);
    if (fDescriptor < 0)
        return ErrnoError();
    // Mac file types and creators have no place on this platform: kept for the owner only.
    return VE_OK;
}

VError VFileStreamCutter::DoOpenWriting()
{
    if (fState != 0)
        return VE_FARCH_ALREADY_OPEN;
    if (!fHasFile)
        return VE_FARCH_MISSING;
    // Direction 2 stands for writing. When the same part was last closed by DoCloseWriting,
    // fBytesInPart keeps its count, so the size limit still holds and no second header is written.
    const bool resume = fCurrentPath == fLastClosedPath && fLastClosedDirection == 2;
    if (VError err = _OpenPartForWriting(resume); err != VE_OK)
        return err;
    if (!resume)
        fBytesInPart = 0;
    fState = 2;
    return VE_OK;
}

VError VFileStreamCutter::DoCloseWriting()
{
    if (fState == 0)
        return VE_FARCH_NOT_OPEN;
    if (fState == 1)
        return VE_FARCH_OPEN_FOR_READING;
    fLastClosedPath = fCurrentPath;
    fLastClosedDirection = 2;
    // Closed here and not through _ClosePart because close can report a late write error, which
    // the caller must see. The state goes back to 0 even then.
    const bool ok = fDescriptor < 0 || ::close(fDescriptor) == 0;
    fDescriptor = -1;
    fState = 0;
    return ok ? VE_OK : ErrnoError();
}

VError VFileStreamCutter::DoOpenReading()
{
    if (fState != 0)
        return VE_FARCH_ALREADY_OPEN;
    if (!fHasFile)
        return VE_FARCH_MISSING;
    // A chain whose first part was renamed is found under that name.
    if (fPartNumber == 1 && ::access(fCurrentPath.c_str(), F_OK) != 0 && ::access(_PartPath(1).c_str(), F_OK) == 0)
        fCurrentPath = _PartPath(1);
    fDescriptor = ::open(fCurrentPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fDescriptor < 0)
        return errno == ENOENT ? VE_FARCH_MISSING : ErrnoError();
    struct stat info {};
    if (::fstat(fDescriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        _ClosePart();
        return VE_FARCH_MISSING;
    }
    fCurrentPartSize = uint64_t(info.st_size);
    // Direction 1 stands for reading: the same part opened again continues at the old offset, past
    // its header. Any other case starts at 0, which makes DoGetData check the header first.
    if (fCurrentPath == fLastClosedPath && fLastClosedDirection == 1) {
        if (::lseek(fDescriptor, off_t(fBytesInPart), SEEK_SET) < 0) {
            _ClosePart();
            return ErrnoError();
        }
    } else {
        fBytesInPart = 0;
    }
    fState = 1;
    return VE_OK;
}

VError VFileStreamCutter::DoCloseReading()
{
    if (fState == 0)
        return VE_FARCH_NOT_OPEN;
    if (fState == 2)
        return VE_FARCH_BAD_FORMAT;
    fLastClosedPath = fCurrentPath;
    fLastClosedDirection = 1;
    _ClosePart();
    fState = 0;
    return VE_OK;
}

VError VFileStreamCutter::DoPutData(const void* inBuffer, VSize inLength)
{
    if (fState != 2)
        return VE_OK;
    const auto* data = static_cast<const char*>(inBuffer);
    while (inLength > 0) {
        // The header is written only when data arrives for the part, so opening alone writes
        // nothing. It counts towards the part size.
        if (fBytesInPart == 0) {
            const uint32_t header[3] = {kPartTag, fArchiveID, fPartNumber};
            if (!WriteAll(fDescriptor, header, sizeof header))
                return ErrnoError();
            fBytesInPart = kPartHeaderSize;
        }
        // With a part size of 100 and 95 bytes used, 20 more do not fit: 5 fill this part and 15
        // go to the next, after its header. Data that exactly fills the part also takes the path
        // below and opens the next one.
        if (fBytesInPart + inLength < fPartSize) {
            if (!WriteAll(fDescriptor, data, inLength))
                return ErrnoError();
            fBytesInPart += inLength;
            return VE_OK;
        }
        const VSize fill = VSize(fPartSize - fBytesInPart);
        if (!WriteAll(fDescriptor, data, fill))
            return ErrnoError();
        data += fill;
        inLength -= fill;
        _ClosePart();
        // The first part gets its ".part001" name only once a second part is needed, so an archive
        // that fits in one part keeps the name it was given.
        if (fPartNumber == 1) {
            const std::string renamed = _PartPath(1);
            (void)::unlink(renamed.c_str());   // a stale part of that name goes first
            if (::rename(fCurrentPath.c_str(), renamed.c_str()) != 0) {
                fState = 0;
                return errno == ENOENT ? VE_FARCH_NO_PARENT : ErrnoError();
            }
            fFirstPartPath = renamed;
        }
        ++fPartNumber;
        fCurrentPath = _PartPath(fPartNumber);
        if (VError err = _OpenPartForWriting(false); err != VE_OK) {
            --fPartNumber;
            fState = 0;
            return err;
        }
        fBytesInPart = 0;
    }
    return VE_OK;
}

VError VFileStreamCutter::_ReadPartHeader()
{
    uint32_t header[3] = {};
    const ssize_t n = ReadAll(fDescriptor, header, sizeof header);
    if (n < 0)
        return ErrnoError();
    if (n != ssize_t(sizeof header))
        return VE_FARCH_FOREIGN_PART;
    fBytesInPart = kPartHeaderSize;
    if (header[0] != kPartTag && SwapLong(header[0]) != kPartTag)
        return VE_FARCH_FOREIGN_PART;
    // Part 1 sets the archive ID that all later parts must carry; it replaces the random one from
    // the constructor. The part number must match too, so a part copied under another number is
    // refused.
    if (fPartNumber == 1)
        fArchiveID = header[1];
    else if (header[1] != fArchiveID)
        return VE_FARCH_FOREIGN_PART;
    if (header[2] != fPartNumber)
        return VE_FARCH_FOREIGN_PART;
    return VE_OK;
}

// ioCount holds the bytes wanted on entry and the bytes delivered on return, also when an error is
// returned, so the caller can still use what came before it.
VError VFileStreamCutter::DoGetData(void* outBuffer, VSize& ioCount)
{
    if (fState != 1) {
        ioCount = 0;
        return VE_OK;
    }
    auto* out = static_cast<char*>(outBuffer);
    const VSize wanted = ioCount;
    VSize done = 0;
    while (done < wanted) {
        if (fBytesInPart == 0) {
            if (VError err = _ReadPartHeader(); err != VE_OK) {
                ioCount = done;
                return err;
            }
        }
        // The test keeps the unsigned subtraction from wrapping when the offset is already at or
        // past the size taken at opening.
        const uint64_t rest = fCurrentPartSize > fBytesInPart ? fCurrentPartSize - fBytesInPart : 0;
        const VSize take = VSize(std::min<uint64_t>(rest, wanted - done));
        if (take > 0) {
            const ssize_t n = ReadAll(fDescriptor, out + done, take);
            if (n < 0) {
                ioCount = done;
                return ErrnoError();
            }
            done += VSize(n);
            fBytesInPart += uint64_t(n);
            if (VSize(n) < take)
                break;   // the part shrank under us: what there was
        }
        // Tested before the next part is looked for, so a read that ends exactly at a part's end
        // leaves that part open; the following call moves on.
        if (done == wanted)
            break;
        // The part is used up: the next one, when the chain has one.
        const std::string next = _PartPath(fPartNumber + 1);
        if (::access(next.c_str(), F_OK) != 0) {
            ioCount = done;
            return VE_OK;   // the end of the chain: the caller sees the short count
        }
        _ClosePart();
        ++fPartNumber;
        fCurrentPath = next;
        fDescriptor = ::open(fCurrentPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fDescriptor < 0 || ::fstat(fDescriptor, &info) != 0) {
            ioCount = done;
            return VE_FARCH_MISSING;
        }
        fCurrentPartSize = uint64_t(info.st_size);
        // Makes the next round check the new part's header before any of its data is handed out.
        fBytesInPart = 0;
    }
    ioCount = done;
    return VE_OK;
}

VError VFileStreamCutter::DoSetPos(int64_t inPos)
{
    // Opening sets the position to 0 through here: only that is allowed.
    return inPos == GetPos() ? VE_OK : VE_FARCH_CANNOT_POSITION;
}

// While reading, the total is not known before the end of the chain is met, so the largest value
// stands for "no known limit".
int64_t VFileStreamCutter::DoGetSize() const { return fState == 1 ? std::numeric_limits<int64_t>::max() : GetPos(); }

}   // namespace ovak

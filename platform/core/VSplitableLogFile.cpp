// Numbered log pieces (see VSplitableLogFile.h).
#include "platform/core/VSplitableLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovak {

std::atomic<uint32_t> VSplitableLogFile::sDefaultMaxToKeep{0};

VSplitableLogFile::VSplitableLogFile(const std::string& inFolder, const std::string& inBaseName, int32_t inNumber)
    : fFolder(inFolder), fBaseName(inBaseName), fNumber(inNumber)
{
    // An empty folder stays empty, which makes the paths relative to the current directory instead
    // of the root.
    if (!fFolder.empty() && fFolder.back() != '/')
        fFolder += '/';
}

VSplitableLogFile::~VSplitableLogFile() { Close(); }

std::string VSplitableLogFile::BuildFileName(const std::string& inBaseName, int32_t inNumber)
{
    return inBaseName + "_" + std::to_string(inNumber) + ".txt";
}

std::string VSplitableLogFile::_PathOf(int32_t inNumber) const { return fFolder + BuildFileName(fBaseName, inNumber); }

bool VSplitableLogFile::Open()
{
    if (fFile != nullptr)
        return true;
    if (fOwnerOnly) {
        const int fd = ::open(_PathOf(fNumber).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        (void)::fchmod(fd, 0600);   // a piece left by an older run; the log goes on if it cannot be changed
        // On success the stream owns the descriptor and fclose closes it; on failure it must be
        // closed here.
        fFile = ::fdopen(fd, "a");
        if (fFile == nullptr) {
            ::close(fd);
            return false;
        }
    } else {
        fFile = std::fopen(_PathOf(fNumber).c_str(), "a");
    }
    if (fFile == nullptr)
        return false;
    struct stat info {};
    // Opening appends, so the size starts from what the piece already holds, and earlier content
    // counts towards the split.
    fSize = ::fstat(::fileno(fFile), &info) == 0 ? uint64_t(info.st_size) : 0;
    return true;
}

void VSplitableLogFile::Close()
{
    if (fFile == nullptr)
        return;
    std::fclose(fFile);
    fFile = nullptr;
}

void VSplitableLogFile::Write(const char* inText, size_t inLength)
{
    if (fFile == nullptr || inLength == 0)
        return;
    // Adds the bytes fwrite accepted, which may be fewer than inLength.
    fSize += std::fwrite(inText, 1, inLength, fFile);
}

void VSplitableLogFile::Flush()
{
    if (fFile != nullptr)
        std::fflush(fFile);
}

bool VSplitableLogFile::CheckSplit()
{
    // The size is tested between writes, so a piece may pass fMaxSize but no single write is cut
    // in two.
    if (fFile == nullptr || fSize < fMaxSize)
        return false;
    // Open returns at once while a file is set, so the old piece must be closed first.
    Close();
    ++fNumber;
    // One piece goes per split: keeping 3, the move to number 5 deletes 2 and leaves 3, 4 and 5. A
    // limit of 0 deletes nothing.
    if (fMaxToKeep > 0 && fNumber - int32_t(fMaxToKeep) >= 1)
        (void)::unlink(_PathOf(fNumber - int32_t(fMaxToKeep)).c_str());
    fSize = 0;
    return Open();
}

}   // namespace ovak

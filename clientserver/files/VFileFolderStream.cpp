// The folder archive writer and reader (see the header).
#include "clientserver/files/detail/VFileFolderStream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>

#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileStreamCutter.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "maintenance/archive/VArchiveFilters.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

constexpr size_t kWriteChunk = 65536;
constexpr size_t kReadChunk = 32768;

bool IsTag(uint32_t inValue, uint32_t inTag) { return inValue == inTag || files_detail::SwapLong(inValue) == inTag; }

using files_detail::ErrnoError;

std::string FolderForm(std::string inPath)
{
    if (!inPath.empty() && inPath.back() != '/')
        inPath += '/';
    return inPath;
}

bool StartsWith(const std::string& inText, const std::string& inPrefix)
{
    return inText.size() >= inPrefix.size() && inText.compare(0, inPrefix.size(), inPrefix) == 0;
}

std::string LastComponent(const std::string& inPath)
{
    const size_t slash = inPath.find_last_of('/');
    return slash == std::string::npos ? inPath : inPath.substr(slash + 1);
}

std::string ParentFolder(const std::string& inFolder)   // "/a/b/" -> "/a/"
{
    std::string path = inFolder;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

VError PutArchiveString(VStream& ioStream, const VString& inText)
{
    const int32_t length = inText.GetLength();
    ioStream.PutLong(length);
    if (length == 0)
        return ioStream.GetLastError();
    ioStream.PutLong(2);
    for (int32_t i = 0; i < length; ++i)
        ioStream.Put<uint16_t>(inText[i]);
    return ioStream.Put<uint16_t>(0);
}

// Paths are at most this many code units: a longer one is not a path of ours.
constexpr int32_t kMaxPathUnits = 4096;

VError GetArchiveString(VStream& ioStream, VString& outText)
{
    outText.Clear();
    const int32_t length = ioStream.GetLong();
    if (ioStream.GetLastError() != VE_OK)
        return ioStream.GetLastError();
    if (length == 0)
        return VE_OK;
    if (length < 0 || length > kMaxPathUnits || ioStream.GetLong() != 2)
        return ioStream.GetLastError() != VE_OK ? ioStream.GetLastError() : VE_FARCH_BAD_FORMAT;
    std::vector<UniChar> units(size_t(length) + 1);
    if (ioStream.GetData(units.data(), units.size() * sizeof(UniChar)) != VE_OK)
        return ioStream.GetLastError();
    if (ioStream.NeedSwap())
        for (UniChar& unit : units)
            unit = UniChar((unit >> 8) | (unit << 8));
    outText.FromUniString(units.data(), length);
    return VE_OK;
}

// A "./" relative path whose components are plain names: nothing absolute,
// no "." or ".." and no empty component.
bool IsSafeEntryPath(const std::string& inPath, std::string& outRelative)
{
    if (!StartsWith(inPath, "./"))
        return false;
    outRelative = inPath.substr(2);
    return files_detail::IsPlainRelativePath(outRelative);
}

// Makes the folders of a relative path below inRoot, refusing to go through
// anything that is not a real folder (a symbolic link above all).
VError MakeParentFolders(const std::string& inRoot, const std::string& inRelative)
{
    std::string path = inRoot;
    size_t start = 0;
    for (size_t slash = inRelative.find('/'); slash != std::string::npos; slash = inRelative.find('/', start)) {
        path += inRelative.substr(start, slash - start);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return VE_FARCH_BAD_FORMAT;
        } else if (::mkdir(path.c_str(), 0775) != 0 && errno != EEXIST) {
            return ErrnoError();
        }
        path += '/';
        start = slash + 1;
    }
    return VE_OK;
}

struct ListedFile {
    std::string fRealPath;
    std::string fEntryPath;
};

// Regular files of a tree, the folder's files first, then each sub-folder in
// turn; links are never followed, and a folder met again is skipped.
void ListFolder(const std::string& inFolder, std::set<std::string>& ioSeen, std::vector<ListedFile>& outFiles,
                size_t& ioItems)
{
    char resolved[PATH_MAX];
    if (::realpath(inFolder.c_str(), resolved) == nullptr || !ioSeen.insert(resolved).second)
        return;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (DIR* dir = ::opendir(inFolder.c_str()); dir != nullptr) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            if (::lstat((inFolder + name).c_str(), &info) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                files.push_back(name);
            else if (S_ISDIR(info.st_mode))
                folders.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const std::string& name : files) {
        if (name.find(".DS_Store") == std::string::npos)
            outFiles.push_back({inFolder + name, inFolder + name});
        if (++ioItems % 256 == 0)
            VTaskMgr::Yield();
    }
    for (const std::string& name : folders)
        ListFolder(inFolder + name + "/", ioSeen, outFiles, ioItems);
}

}   // namespace

void unstream_GiveTime(void* inUserData, ProgressCallBackAction, unsigned long long, unsigned long long, bool& ioStop)
{
    if (inUserData != nullptr && static_cast<VProgressIndicator*>(inUserData)->IsInterruptionRequested())
        ioStop = true;
    if (VTask* task = VTask::GetCurrent(); task != nullptr && task->IsDying())
        ioStop = true;
    VTaskMgr::Yield();
}

// ---------------------------------------------------------------------------
// Writer

VFileFolderStream::VFileFolderStream() = default;
VFileFolderStream::~VFileFolderStream() = default;

void VFileFolderStream::SetProgressCallBack(VFolderStreamProgressCallBack inCallBack, void* inUserData)
{
    fCallBack = inCallBack;
    fUserData = inUserData;
}

VError VFileFolderStream::SetDestinationArchive(const VString& inPath)
{
    fDestination = inPath.ToStdString();
    const std::string parent = fDestination.substr(0, fDestination.find_last_of('/') + 1);
    if (parent.empty() || fDestination.back() == '/')
        return VE_FARCH_NO_PARENT;
    VFolder folder{VFilePath(VString(parent))};
    return folder.Exists() ? VE_OK : folder.CreateRecursive();
}

void VFileFolderStream::SetRelativePath(const VString& inFolderPath)
{
    fBaseFolder = inFolderPath.IsEmpty() ? std::string() : FolderForm(inFolderPath.ToStdString());
}

VError VFileFolderStream::AddFile(const VString& inPath)
{
    const std::string path = inPath.ToStdString();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return VE_FARCH_MISSING;
    fSources.push_back(path);
    fEntryPaths.push_back(path);
    return VE_OK;
}

VError VFileFolderStream::AddFolder(const VString& inPath)
{
    const std::string folder = FolderForm(inPath.ToStdString());
    std::set<std::string> seen;
    std::vector<ListedFile> files;
    size_t items = 0;
    ListFolder(folder, seen, files, items);
    fAddedFolders.push_back(folder);
    for (const ListedFile& file : files) {
        fSources.push_back(file.fRealPath);
        fEntryPaths.push_back(file.fEntryPath);
    }
    return VE_OK;
}

void VFileFolderStream::SetCompressionMode(unsigned int inMode, bool inChecksums)
{
    fCompressionMode = inMode;
    fChecksums = inChecksums;
}

std::string VFileFolderStream::_EntryPath(size_t inIndex) const
{
    const std::string& path = fEntryPaths[inIndex];
    if (!fBaseFolder.empty() && StartsWith(path, fBaseFolder))
        return "./" + path.substr(fBaseFolder.size());
    for (auto it = fAddedFolders.rbegin(); it != fAddedFolders.rend(); ++it) {
        const std::string parent = ParentFolder(*it);
        if (!parent.empty() && StartsWith(path, *it))
            return "./" + path.substr(parent.size());
    }
    return "./" + LastComponent(path);
}

VError VFileFolderStream::Proceed()
{
    bool stop = false;
    if (fCallBack != nullptr)
        fCallBack(fUserData, kProgressAction_Start, 0, 0, stop);
    VFile archive{VFilePath(VString(fDestination))};
    VFileStreamCutter parts(&archive, fPartSize);
    VError status = VE_OK;
    {
        // Blocks name their codec by its archive code (0 LZH, 1 LZ3A).
        VCompressStream catalogue(&parts, true, 2, fChecksums);
        if (VError err = catalogue.OpenWriting(); err != VE_OK)
            return err;
        catalogue.Put<uint32_t>(kFolderArchiveTag);
        catalogue.PutLong(fVersion);
        catalogue.PutByte(fCompressionMode != 0 ? 1 : 0);
        catalogue.PutLong(0);   // no redundancy filter
        catalogue.PutLong(0);   // no interlacing filter
        catalogue.PutLong(int32_t(fSources.size()));
        fTotal = 0;
        for (size_t i = 0; i < fSources.size() && status == VE_OK; ++i) {
            struct stat info {};
            if (::stat(fSources[i].c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                status = VE_FARCH_MISSING;
                break;
            }
            // The format's sizes are 32-bit: a larger file cannot be archived.
            if (info.st_size >= int64_t(0x80000000LL)) {
                status = VE_FARCH_BAD_MODE;
                break;
            }
            (void)PutArchiveString(catalogue, VString(std::string_view(_EntryPath(i))));
            catalogue.Put<uint32_t>(kFolderArchiveNoCode);   // no creator on this platform
            catalogue.Put<uint32_t>(kFolderArchiveNoCode);   // no file type either
            catalogue.PutLong(int32_t(info.st_size));
            catalogue.PutLong(0);   // no resource forks here
            fTotal += uint64_t(info.st_size);
            status = catalogue.GetLastError();
        }
        const VError closed = catalogue.CloseWriting();
        if (status == VE_OK)
            status = closed;
    }
    if (status != VE_OK)
        return status;
    if (fCompressionMode != 1 && fCompressionMode != 2)
        return vThrowError(VE_FARCH_BAD_MODE);
    VCompressStream data(&parts, true, int32_t(fCompressionMode), fChecksums);
    if (VError err = data.OpenWriting(); err != VE_OK)
        return err;
    std::vector<char> buffer(kWriteChunk);
    fDone = 0;
    for (size_t i = 0; i < fSources.size() && status == VE_OK; ++i) {
        const int fd = ::open(fSources[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            status = ErrnoError();
            break;
        }
        data.Put<uint32_t>(kFolderArchiveFileTag);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                status = ErrnoError();
                break;
            }
            if (n == 0)
                break;
            if ((status = data.PutData(buffer.data(), VSize(n))) != VE_OK)
                break;
            fDone += uint64_t(n);
            if (fCallBack != nullptr) {
                fCallBack(fUserData, kProgressAction_Chunk, fDone, fTotal, stop);
                if (stop) {
                    status = VE_FARCH_STOPPED;
                    break;
                }
            }
        }
        ::close(fd);
    }
    const VError closed = data.CloseWriting();
    return status != VE_OK ? status : closed;
}

// ---------------------------------------------------------------------------
// Reader

VFileFolderUnStream::VFileFolderUnStream(bool) {}
VFileFolderUnStream::~VFileFolderUnStream() = default;

void VFileFolderUnStream::SetProgressCallBack(VFolderStreamProgressCallBack inCallBack, void* inUserData)
{
    fCallBack = inCallBack;
    fUserData = inUserData;
}

VError VFileFolderUnStream::SetDestinationFolder(const VString& inFolderPath)
{
    if (inFolderPath.IsEmpty()) {
        fDestination.clear();
        return VE_OK;
    }
    const std::string path = inFolderPath.ToStdString();
    if (path.back() != '/')
        return VE_FARCH_MISSING;
    VFolder folder{VFilePath(inFolderPath)};
    if (!folder.Exists())
        if (VError err = folder.CreateRecursive(); err != VE_OK)
            return err;
    fDestination = path;
    return VE_OK;
}

VError VFileFolderUnStream::SetInputFile(const VString& inPath, bool inMustExist)
{
    fInput = inPath.ToStdString();
    if (fInput.empty() || fInput.back() == '/')
        return VE_FARCH_MISSING;
    struct stat info {};
    if (inMustExist && (::stat(fInput.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        return VE_FARCH_MISSING;
    return VE_OK;
}

bool VFileFolderUnStream::_Report(ProgressCallBackAction inAction)
{
    if (fCallBack != nullptr)
        fCallBack(fUserData, inAction, fDone, fTotal, fStop);
    return !fStop;
}

VError VFileFolderUnStream::Proceed(bool)
{
    struct stat info {};
    if (fInput.empty() || ::stat(fInput.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return VE_FARCH_MISSING;
    VFile input{VFilePath(VString(fInput))};
    VFileStreamCutter parts(&input, 0);
    if (VError err = _ProceedFileList(parts); err != VE_OK)
        return err;
    return _ProceedSelectedFile(parts);
}

VError VFileFolderUnStream::_ProceedFileList(VStream& ioParts)
{
    VCompressStream catalogue(&ioParts, true, 2, false);
    if (VError err = catalogue.OpenReading(); err != VE_OK)
        return err;
    VError status = VE_OK;
    const uint32_t tag = catalogue.GetULong();
    const int32_t version = catalogue.GetLong();
    if (!IsTag(tag, kFolderArchiveTag) || version != kFolderArchiveVersion)
        status = VE_FARCH_BAD_FORMAT;
    fCompressed = catalogue.GetByte() != 0;
    fRedundancy = catalogue.GetLong();
    fInterlacing = catalogue.GetLong();
    fEntryCount = catalogue.GetLong();
    if (status == VE_OK && catalogue.GetLastError() != VE_OK)
        status = catalogue.GetLastError();
    if (status == VE_OK && fEntryCount < 0)
        status = VE_FARCH_BAD_FORMAT;
    // Entries are read one by one; a count larger than the catalogue ends
    // with the stream's end, nothing is allocated from it.
    for (int32_t e = 0; status == VE_OK && e < fEntryCount; ++e) {
        VString path;
        if ((status = GetArchiveString(catalogue, path)) != VE_OK)
            break;
        if (path.IsEmpty()) {
            fEntryPaths.emplace_back();
            fCreators.push_back(0);
            fTypes.push_back(0);
            fDataSizes.push_back(0);
            fResourceSizes.push_back(0);
            continue;
        }
        std::string text = path.ToStdString();
        if (size_t cut = text.find(":::"); cut != std::string::npos)
            text.resize(cut);
        else if (size_t cut2 = text.find("::"); cut2 != std::string::npos)
            text.resize(cut2);
        std::string relative;
        if (!IsSafeEntryPath(text, relative)) {
            status = VE_FARCH_BAD_FORMAT;
            break;
        }
        fEntryPaths.push_back(relative);
        fCreators.push_back(catalogue.GetULong());
        fTypes.push_back(catalogue.GetULong());
        const int32_t dataSize = catalogue.GetLong();
        const int32_t resourceSize = catalogue.GetLong();
        if ((status = catalogue.GetLastError()) != VE_OK)
            break;
        if (dataSize < 0 || resourceSize < 0) {
            status = VE_FARCH_BAD_FORMAT;
            break;
        }
        fDataSizes.push_back(dataSize);
        fResourceSizes.push_back(resourceSize);
        fTotal += uint64_t(dataSize);
    }
    const VError closed = catalogue.CloseReading();
    (void)closed;   // the catalogue's own status decides
    return status;
}

VError VFileFolderUnStream::_Skip(VStream& ioData, uint64_t inLength, std::vector<char>& ioBuffer)
{
    while (inLength > 0) {
        const VSize n = VSize(std::min<uint64_t>(inLength, ioBuffer.size()));
        if (VError err = ioData.GetData(ioBuffer.data(), n); err != VE_OK)
            return err;
        inLength -= n;
        fDone += n;
        if (!_Report(kProgressAction_Chunk))
            return VE_FARCH_STOPPED;
    }
    return VE_OK;
}

VError VFileFolderUnStream::_WriteEntry(VStream& ioData, size_t inIndex, std::vector<char>& ioBuffer)
{
    const std::string& relative = fEntryPaths[inIndex];
    const uint64_t size = uint64_t(fDataSizes[inIndex]);
    if (fDestination.empty() || relative.empty())
        return _Skip(ioData, size, ioBuffer);
    if (VError err = MakeParentFolders(fDestination, relative); err != VE_OK)
        return err;
    const std::string target = fDestination + relative;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        const VError skipped = _Skip(ioData, size, ioBuffer);
        return skipped == VE_FARCH_STOPPED ? skipped : VE_FARCH_BAD_FORMAT;
    }
    // Written beside its place and moved in once whole: a cut archive never
    // leaves a half file under the entry's name.
    std::string temporary = target + ".part~";
    (void)::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0)
        return _Skip(ioData, size, ioBuffer);   // read through, as when a file cannot be opened
    VError status = VE_OK;
    uint64_t left = size;
    while (left > 0 && status == VE_OK) {
        const VSize n = VSize(std::min<uint64_t>(left, ioBuffer.size()));
        if ((status = ioData.GetData(ioBuffer.data(), n)) != VE_OK)
            break;
        for (size_t off = 0; off < n;) {
            const ssize_t w = ::write(fd, ioBuffer.data() + off, n - off);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                status = ErrnoError();
                break;
            }
            off += size_t(w);
        }
        left -= n;
        fDone += n;
        if (status == VE_OK && !_Report(kProgressAction_Chunk))
            status = VE_FARCH_STOPPED;
    }
    if (::close(fd) != 0 && status == VE_OK)
        status = ErrnoError();
    if (status == VE_OK && ::rename(temporary.c_str(), target.c_str()) != 0)
        status = ErrnoError();
    if (status != VE_OK)
        (void)::unlink(temporary.c_str());
    return status;
}

VError VFileFolderUnStream::_ProceedSelectedFile(VStream& ioParts)
{
    std::vector<std::unique_ptr<VStream>> chain;
    VStream* top = &ioParts;
    if (fInterlacing != 0) {
        chain.push_back(std::make_unique<VInterlacingStream>(top, uint32_t(fInterlacing)));
        top = chain.back().get();
    }
    if (fRedundancy != 0) {
        chain.push_back(std::make_unique<VRedundancyStream>(top, uint32_t(fRedundancy)));
        top = chain.back().get();
    }
    if (fCompressed) {
        chain.push_back(std::make_unique<VCompressStream>(top, true, 1, false));
        top = chain.back().get();
    }
    if (!_Report(kProgressAction_Start))
        return VE_FARCH_STOPPED;
    if (VError err = top->OpenReading(); err != VE_OK)
        return err;
    std::vector<char> buffer(kReadChunk);
    VError status = VE_OK;
    for (size_t e = 0; e < fEntryPaths.size() && !fStop; ++e) {
        const uint32_t tag = top->GetULong();
        if (!IsTag(tag, kFolderArchiveFileTag)) {
            status = top->GetLastError() != VE_OK ? top->GetLastError() : VE_FARCH_BAD_FORMAT;
            continue;
        }
        status = _WriteEntry(*top, e, buffer);
        if (status == VE_OK && fResourceSizes[e] != 0) {
            // Resource forks have no place here: checked and read through.
            if (!IsTag(top->GetULong(), kFolderArchiveFileTag))
                status = VE_FARCH_BAD_FORMAT;
            else
                status = _Skip(*top, uint64_t(fResourceSizes[e]), buffer);
        }
        if (status == VE_FARCH_STOPPED)
            break;
    }
    (void)top->CloseReading();   // the entries' statuses decide
    _Report(kProgressAction_End);
    return fStop ? VE_FARCH_STOPPED : status;
}

// ---------------------------------------------------------------------------
// Deletion helpers

namespace FileTransferStreamUtils {

VError DeletePossiblyReadOnlyFile(const VFile& inFile)
{
    const std::string path = inFile.GetPath().GetPath().ToStdString();
    if (::unlink(path.c_str()) == 0)
        return VE_OK;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
        (void)::chmod(path.c_str(), 0666);
    return ::unlink(path.c_str()) == 0 ? VE_OK : ErrnoError();
}

VError DeleteFolderAndReadOnlyContent(const VFolder& inFolder)
{
    const std::string folder = FolderForm(inFolder.GetPath().GetPath().ToStdString());
    (void)::chmod(folder.c_str(), 0775);   // a read-only folder keeps its entries otherwise
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (DIR* dir = ::opendir(folder.c_str()); dir != nullptr) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat info {};
            if (::lstat((folder + name).c_str(), &info) != 0)
                continue;
            (S_ISDIR(info.st_mode) ? folders : files).push_back(name);
        }
        ::closedir(dir);
    }
    for (const std::string& name : folders) {
        if (VError err = DeleteFolderAndReadOnlyContent(VFolder(VFilePath(VString(folder + name + "/")))); err != VE_OK)
            return err;
        VTaskMgr::Yield();
    }
    for (const std::string& name : files) {
        if (VError err = DeletePossiblyReadOnlyFile(VFile(VFilePath(VString(folder + name)))); err != VE_OK)
            return err;
        VTaskMgr::Yield();
    }
    std::string path = folder;
    path.pop_back();
    return ::rmdir(path.c_str()) == 0 ? VE_OK : ErrnoError();
}

}   // namespace FileTransferStreamUtils

}   // namespace ovak

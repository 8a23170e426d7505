// The client side of the file requests (see the header).
#include "clientserver/files/V8ZRemoteFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileFolderStream.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

constexpr int64_t kMatchWindowMs = 10000;

files_detail::FolderResolverSlot sClientFolders;

using files_detail::ErrnoError;

}   // namespace

// ---------------------------------------------------------------------------
// VRemoteFileInfo

VRemoteFileInfo::VRemoteFileInfo(const VFile* inFile)
{
    if (inFile == nullptr)
        return;
    inFile->GetName(fName);
    if (inFile->IsAliasFile()) {
        fAliasName = fName;
        VFilePath target;
        if (inFile->ResolveAlias(target) == VE_OK)
            target.GetName(fName);
    }
    int64_t size = 0;
    if (inFile->GetSize(size) == VE_OK)
        fDataForkSize = size;
    VFileTimes times;
    if (inFile->GetTimeAttributes(times) == VE_OK) {
        fModification = times.fModification;
        fHasModification = true;
    }
}

VError VRemoteFileInfo::ReadFromStream(VStream* inStream)
{
    if (inStream->GetString(fName) != VE_OK || inStream->GetString(fAliasName) != VE_OK)
        return inStream->GetLastError();
    fHasModification = inStream->GetByte() != 0;
    fModification = inStream->GetLong8();
    fDataForkSize = inStream->GetLong8();
    fResourceForkSize = inStream->GetLong8();
    return inStream->GetLastError();
}

VError VRemoteFileInfo::WriteToStream(VStream* outStream) const
{
    outStream->PutString(fName);
    outStream->PutString(fAliasName);
    outStream->PutByte(fHasModification ? 1 : 0);
    outStream->PutLong8(fModification);
    outStream->PutLong8(fDataForkSize);
    return outStream->PutLong8(fResourceForkSize);
}

void VRemoteFileInfo::LoadFromBag(const VValueBag& inBag)
{
    if (!inBag.GetString(StPackedDictionaryKey("name"), fName))
        fName.Clear();
    if (!inBag.GetString(StPackedDictionaryKey("alias_name"), fAliasName))
        fAliasName.Clear();
    fHasModification = inBag.GetLong8(StPackedDictionaryKey("modification_time"), fModification);
    if (!fHasModification)
        fModification = 0;
    if (!inBag.GetLong8(StPackedDictionaryKey("data_fork_size"), fDataForkSize))
        fDataForkSize = 0;
    if (!inBag.GetLong8(StPackedDictionaryKey("resource_fork_size"), fResourceForkSize))
        fResourceForkSize = 0;
}

void VRemoteFileInfo::SaveToBag(VValueBag& ioBag) const
{
    ioBag.SetString(StPackedDictionaryKey("name"), fName);
    ioBag.SetString(StPackedDictionaryKey("alias_name"), fAliasName);
    if (fHasModification)
        ioBag.SetLong8(StPackedDictionaryKey("modification_time"), fModification);
    ioBag.SetLong8(StPackedDictionaryKey("data_fork_size"), fDataForkSize);
    ioBag.SetLong8(StPackedDictionaryKey("resource_fork_size"), fResourceForkSize);
}

bool VRemoteFileInfo::Match(const VFile* inFile) const
{
    if (inFile == nullptr || !inFile->Exists())
        return false;
    VString name;
    inFile->GetName(name);
    int64_t size = -1;
    VFileTimes times;
    if (!name.EqualToStringRaw(fName) || inFile->GetSize(size) != VE_OK || size != fDataForkSize ||
        fResourceForkSize != 0 || inFile->GetTimeAttributes(times) != VE_OK)
        return false;
    const int64_t gap = times.fModification - fModification;
    return fHasModification && gap > -kMatchWindowMs && gap < kMatchWindowMs;
}

bool VRemoteFileInfo::Match(const VRemoteFileInfo& inOther) const
{
    return fName.EqualToStringRaw(inOther.fName) && fAliasName.EqualToStringRaw(inOther.fAliasName) &&
           fHasModification == inOther.fHasModification && fModification == inOther.fModification &&
           fDataForkSize == inOther.fDataForkSize && fResourceForkSize == inOther.fResourceForkSize;
}

// ---------------------------------------------------------------------------
// Folders of the client

void clientserver_SetClientFolderResolver(V8ZClientFolderResolver inResolver)
{
    sClientFolders.Set(std::move(inResolver));
}

VFolder* clientserver_RetainClientFolder(int32_t inKind, bool inCreate)
{
    return sClientFolders.Retain(inKind, inCreate, [](int32_t inK, bool inC) {
        return Retain8ZFolder(Kind8ZFolder(inK), inC, Get8ZApplicationFolderDatabase());
    });
}

// ---------------------------------------------------------------------------
// Requests

VError GetServerFolderContents(V8ZDatabase_application* inApp, int32_t inKind, void* inConnection,
                               VRemoteFileMap& outFiles, VRemoteFileNames& outNames)
{
    St8ZRequest request(inApp, inConnection, kRequest_ListFolder);
    request->GetOutputStream()->PutLong(inKind);
    VError err = request->Send();
    if (err != VE_OK)
        return err;
    VStream* in = request->GetInputStream();
    for (;;) {
        VRemoteFileInfo info;
        if ((err = info.ReadFromStream(in)) != VE_OK || info.fName.IsEmpty())
            break;
        const std::string name = info.fName.ToStdString();
        outFiles[name] = info;
        outNames.insert(name);
    }
    return err;
}

VError GetOneFileForkFromServer(V8ZDatabase_application* inApp, const VFile& inLocalFile, int32_t inKind,
                                const VString& inServerName, bool inResourceFork, VProgressIndicator* inProgress,
                                void* inConnection)
{
    const std::string path = inLocalFile.GetPath().GetPath().ToStdString();
    // Resource forks have no place on this platform: asked for, read and dropped.
    const int fd =
        inResourceFork ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (!inResourceFork && fd < 0)
        return ErrnoError();
    St8ZRequest request(inApp, inConnection, kRequest_DownloadFork);
    VStream* out = request->GetOutputStream();
    out->PutLong(inKind);
    out->PutString(inServerName);
    out->PutByte(inResourceFork ? 1 : 0);
    VError err = request->Send();
    int64_t total = 0;
    if (err == VE_OK)
        err = request->GetInputStream()->GetLong8(total);
    if (err == VE_OK && inProgress != nullptr) {
        inProgress->BeginSession(total, VString("AppCommonDownloadingBytes"), false);
    }
    int64_t received = 0;
    while (err == VE_OK) {
        VPtrStream chunk;
        if ((err = request->ReadInputStream(chunk)) != VE_OK)
            break;
        const VSize size = chunk.GetDataSize();
        if (size == 0)
            break;   // the end of the fork
        received += int64_t(size);
        if (received > total) {
            err = VE_FARCH_BAD_FORMAT;   // more than announced: the stream is not ours
            break;
        }
        if (inProgress != nullptr)
            (void)inProgress->Progress(received);
        if (fd >= 0) {
            const auto* p = static_cast<const char*>(chunk.GetDataPtr());
            for (VSize off = 0; off < size;) {
                const ssize_t w = ::write(fd, p + off, size - off);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    err = ErrnoError();
                    break;
                }
                off += VSize(w);
            }
        }
        VTaskMgr::Yield();
    }
    if (err == VE_OK && received != total)
        err = VE_FARCH_END_OF_DATA;
    if (inProgress != nullptr && total >= 0)
        inProgress->EndSession();
    if (fd >= 0 && ::close(fd) != 0 && err == VE_OK)
        err = ErrnoError();
    return err;
}

VError GetOneFileFromServer(V8ZDatabase_application* inApp, int32_t inKind, const VRemoteFileInfo& inInfo,
                            VProgressIndicator* inProgress, void* inConnection)
{
    // Names come from the server: only plain file names of the folder.
    if (!opening_IsPlainFileName(inInfo.fName) ||
        (!inInfo.fAliasName.IsEmpty() && !opening_IsPlainFileName(inInfo.fAliasName)))
        return VE_FARCH_BAD_FORMAT;
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainClientFolder(inKind, true));
    if (!folder)
        return VE_OK;
    VFile local(*folder, inInfo.fName);
    if (local.Exists() || local.IsAliasFile())
        (void)FileTransferStreamUtils::DeletePossiblyReadOnlyFile(local);   // a failure shows in the download
    const VString& serverName = inInfo.fAliasName.IsEmpty() ? inInfo.fName : inInfo.fAliasName;
    VError err = GetOneFileForkFromServer(inApp, local, inKind, serverName, false, inProgress, inConnection);
    if (err == VE_OK && inInfo.fResourceForkSize != 0)
        err = GetOneFileForkFromServer(inApp, local, inKind, serverName, true, inProgress, inConnection);
    if (err == VE_OK && inInfo.fHasModification)
        err = local.SetTimeAttributes(inInfo.fModification, 0);
    if (err != VE_OK)
        (void)FileTransferStreamUtils::DeletePossiblyReadOnlyFile(local);   // no half file stays
    return err;
}

VError GetOneFileFromServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inServerName,
                            const VFile* inLocalFile, VProgressIndicator* inProgress, void* inConnection)
{
    if (inLocalFile == nullptr)
        return VE_OK;
    if (inLocalFile->Exists())
        (void)FileTransferStreamUtils::DeletePossiblyReadOnlyFile(*inLocalFile);
    VError err = GetOneFileForkFromServer(inApp, *inLocalFile, inKind, inServerName, false, inProgress, inConnection);
    if (err == VE_OK)
        err = GetOneFileForkFromServer(inApp, *inLocalFile, inKind, inServerName, true, inProgress, inConnection);
    return err;
}

VError DownloadFiles(V8ZDatabase_application* inApp, int32_t inKind, const VRemoteFileMap& inFiles,
                     const VRemoteFileNames& inNames, VProgressIndicator* inProgress, void* inConnection)
{
    const bool session = inProgress != nullptr && inNames.size() >= 2;
    if (session)
        inProgress->BeginSession(int64_t(inNames.size()), VString("AppCommonDownloadingFiles"));
    VError err = VE_OK;
    for (const std::string& name : inNames) {   // ascending order
        if (session)
            inProgress->SetMessage(VString(std::string_view(name)));
        const auto found = inFiles.find(name);
        if (found == inFiles.end())
            continue;
        err = GetOneFileFromServer(inApp, inKind, found->second, session ? nullptr : inProgress, inConnection);
        if (session)
            (void)inProgress->Increment();
        if (err != VE_OK)
            break;
    }
    if (session)
        inProgress->EndSession();
    return err;
}

VError PutOneFileForkOnServer(V8ZDatabase_application* inApp, const VFile& inLocalFile, int32_t inKind,
                              const VString& inRelativePath, bool, VProgressIndicator* inProgress, void* inConnection)
{
    const std::string path = inLocalFile.GetPath().GetPath().ToStdString();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoError();
    struct stat info {};
    (void)::fstat(fd, &info);
    VFileTimes times;
    (void)inLocalFile.GetTimeAttributes(times);   // unknown times go as 0
    const uint64_t dataSize = uint64_t(info.st_size);
    St8ZRequest request(inApp, inConnection, kRequest_UploadFile);
    VStream* out = request->GetOutputStream();
    out->PutLong(inKind);
    out->PutString(inRelativePath);
    out->PutLong(int32_t(info.st_mode & 07777));
    out->PutLong8(times.fModification);
    out->PutLong8(times.fCreation);
    out->Put<uint64_t>(dataSize);
    out->Put<uint64_t>(0);   // no resource fork here
    out->PutLong(kUploadChunkSize);
    VError err = request->Send();
    request->CloseStreams();
    if (err != VE_OK || dataSize == 0) {
        ::close(fd);
        return err;
    }
    void* connection = request->GetConnection();
    std::vector<char> buffer(kUploadChunkSize);
    if (inProgress != nullptr) {
        VString name;
        inLocalFile.GetName(name);
        VString text("AppCommonUploading");
        text.AppendString(name);
        text.AppendString(VString(" {curValue} / {maxValue}"));
        inProgress->BeginSession(int64_t(dataSize), text);
    }
    uint64_t left = dataSize;
    uint64_t sent = 0;
    bool stopped = false;
    auto writeHeader = [&](uint16_t inFork, int32_t inLength) {
        uint8_t header[kUploadChunkHeaderSize];
        std::memcpy(header, &inFork, 2);
        std::memcpy(header + 2, &inLength, 4);
        return writecomm(connection, header, sizeof header, -1);
    };
    while (err == VE_OK && left > 0 && !stopped) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
        if (n <= 0) {
            (void)writeHeader(kUploadStop, 0);
            err = n < 0 ? ErrnoError() : VE_FARCH_END_OF_DATA;
            break;
        }
        sent += uint64_t(n);
        if (inProgress != nullptr && !inProgress->Progress(int64_t(sent)))
            stopped = true;
        if (inProgress != nullptr && inProgress->IsInterruptionRequested())
            stopped = true;
        int16_t code = stopped ? writeHeader(kUploadStop, 0) : writeHeader(kUploadDataFork, int32_t(n));
        if (code == 0 && !stopped)
            code = writecomm(connection, buffer.data(), size_t(n), -1);
        if (code != 0) {
            err = MakeError(FourCC("8ZRT"), uint32_t(uint16_t(code)));
            break;
        }
        if (stopped)
            break;
        VPtrStream ack;
        err = request->ReadInputStream(ack);
        request->CloseStreams();
        left -= uint64_t(n);
        VTaskMgr::Yield();
    }
    ::close(fd);
    if (inProgress != nullptr)
        inProgress->EndSession();
    return stopped ? VE_OK : err;
}

VError PutOneFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inRelativePath,
                          const VFile& inLocalFile, VProgressIndicator* inProgress, void* inConnection)
{
    return PutOneFileForkOnServer(inApp, inLocalFile, inKind, inRelativePath, true, inProgress, inConnection);
}

namespace {

VError SendPathRequest(V8ZDatabase_application* inApp, void* inConnection, int16_t inKind, int32_t inFolderKind,
                       const VString& inPath, const VString* inNewName, const int32_t* inFlag)
{
    St8ZRequest request(inApp, inConnection, inKind);
    VStream* out = request->GetOutputStream();
    out->PutLong(inFolderKind);
    out->PutString(inPath);
    if (inFlag != nullptr)
        out->PutLong(*inFlag);
    if (inNewName != nullptr)
        out->PutString(*inNewName);
    return request->Send();
}

}   // namespace

VError CreateFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath, void* inConnection)
{
    return SendPathRequest(inApp, inConnection, kRequest_CreateFolder, inKind, inPath, nullptr, nullptr);
}

VError DeleteFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath, int32_t inFlag,
                            void* inConnection)
{
    return SendPathRequest(inApp, inConnection, kRequest_DeleteFolder, inKind, inPath, nullptr, &inFlag);
}

VError DeleteFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath, void* inConnection)
{
    return SendPathRequest(inApp, inConnection, kRequest_DeleteFile, inKind, inPath, nullptr, nullptr);
}

VError RenameFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                          const VString& inNewName, void* inConnection)
{
    return SendPathRequest(inApp, inConnection, kRequest_RenameFile, inKind, inPath, &inNewName, nullptr);
}

VError RenameFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                            const VString& inNewName, void* inConnection)
{
    return SendPathRequest(inApp, inConnection, kRequest_RenameFolder, inKind, inPath, &inNewName, nullptr);
}

VError WriteFileOnServer(int32_t inKind, const VString& inName, const void* inData, unsigned long inSize)
{
    if (inSize >= 0x80000000ul)
        return vThrowError(VE_FARCH_TOO_BIG);
    St8ZRequest request(kRequest_WriteFile);
    VStream* out = request->GetOutputStream();
    out->PutString(inName);
    out->PutLong(inKind);
    out->PutLong(int32_t(inSize));
    out->PutData(inData, VSize(inSize));
    return request->Send();
}

VError ReadFileOnServer(int32_t inKind, const VString& inName, VMemoryBuffer<>& outData)
{
    St8ZRequest request(kRequest_ReadFile);
    VStream* out = request->GetOutputStream();
    out->PutString(inName);
    out->PutLong(inKind);
    VError err = request->Send();
    VStream* in = request->GetInputStream();
    const int32_t size = err == VE_OK ? in->GetLong() : 0;
    if (err == VE_OK && (err = in->GetLastError()) == VE_OK) {
        if (size < 0 || int64_t(size) > in->GetRemaining())
            err = VE_FARCH_BAD_FORMAT;   // a size the reply cannot hold
        else if (!outData.SetSize(VSize(size)))
            err = vThrowError(VE_FARCH_NO_PARENT);
        else
            err = in->GetData(outData.GetDataPtr(), VSize(size));
    }
    if (err != VE_OK)
        (void)outData.SetSize(0);
    return err;
}

}   // namespace ovak

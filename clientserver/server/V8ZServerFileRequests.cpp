// The serving side of the file requests (see the header).
#include "clientserver/server/detail/V8ZServerFileRequests.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZErrorBag.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/files/detail/VClientServerCache.h"
#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileFolderStream.h"
#include "clientserver/files/VResourceFolderChangeNotification.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

constexpr int32_t kExchangeMs = 30000;
constexpr uint32_t kDownloadChunk = 65536;
constexpr int32_t kMaxUploadChunk = 65536;
constexpr int32_t kMaxOnePieceFile = 16 * 1024 * 1024;

files_detail::FolderResolverSlot sServerFolders;
std::mutex sCacheLock;

// Kinds a client may read, and the fewer it may change.
constexpr int32_t kReadableKinds[] = {16, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 36, 40, 41, 42, 44, 51};
constexpr int32_t kWritableKinds[] = {36, 40, 42, 51};
// The database's folder: only its packed project is read, by its name.
constexpr int32_t kStructureFolderKind = 3;
// The client-upgrade folder: what a built client fetches before it may log
// in, when it is older than the clients the server serves.
constexpr int32_t kClientUpgradeFolderKind = 16;

bool IsIn(const int32_t* inBegin, const int32_t* inEnd, int32_t inKind)
{
    return std::find(inBegin, inEnd, inKind) != inEnd;
}
bool IsReadable(int32_t inKind) { return IsIn(std::begin(kReadableKinds), std::end(kReadableKinds), inKind); }
bool IsWritable(int32_t inKind) { return IsIn(std::begin(kWritableKinds), std::end(kWritableKinds), inKind); }

int16_t Fail(VStream& outReply, VError inCode, const char* inMessage)
{
    (void)outReply.PutLong8(int64_t(inCode));
    auto bag = AdoptRef(new VValueBag());
    V8ZErrorBag_Add(*bag, inCode, VString(inMessage));
    (void)bag->WriteToStream(&outReply);
    return kReplyStatus_ErrorWithBag;
}

using files_detail::ErrnoError;
using files_detail::FolderText;

// The full path of a relative path inside the kind's folder, or empty when
// the path is not a plain relative path or a component on the way is a
// symbolic link (the last component may not exist yet).
std::string ResolveInside(int32_t inKind, const VString& inRelative, bool inCreate, bool inForWriting)
{
    if (!(inForWriting ? IsWritable(inKind) : IsReadable(inKind)))
        return {};
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainServerFolder(inKind, inCreate));
    if (!folder)
        return {};
    const std::string relative = inRelative.ToStdString();
    if (!files_detail::IsPlainRelativePath(relative))
        return {};
    std::string path = FolderText(*folder);
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        path += relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return {};
        if (slash == std::string::npos)
            return path;
        path += '/';
        start = slash + 1;
    }
}

// The verification, compaction and repair logs of the database are kept in
// its log folder of the system (its Logs folder may be beside a read-only
// data file): a plain file name the Logs folder lacks is read from there.
std::string WithSystemLogFallback(const std::string& inPath, const VString& inName)
{
    struct stat info {};
    if (!inPath.empty() && ::lstat(inPath.c_str(), &info) == 0)
        return inPath;
    const std::string name = inName.ToStdString();
    if (!files_detail::IsPlainRelativePath(name) || name.find('/') != std::string::npos)
        return inPath;
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainServerFolder(eFolder_SystemLogs, false));
    if (!folder)
        return inPath;
    const std::string path = FolderText(*folder) + name;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return inPath;
    return path;
}

// The plug-ins' files are kept in folders of their own beside the database
// (in the folder of kind 3, which also holds the data file): one for the
// named files, one for the data blocks. Only a plain file name is served
// there, and neither folder may be a symbolic link, so no request reaches
// the database's own files or anything outside these folders.
constexpr char kPluginFilesFolder[] = "Plugin Files";
constexpr char kPluginBlocksFolder[] = "Plugin Data Blocks";

std::string PluginFolderPath(const char* inFolderName, bool inCreate)
{
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainServerFolder(kServerPluginFilesKind, false));
    if (!folder)
        return {};
    const std::string path = FolderText(*folder) + inFolderName;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? path + '/' : std::string();
    if (!inCreate || ::mkdir(path.c_str(), 0777) != 0)
        return {};
    return path + '/';
}

std::string PluginFilePath(const VString& inName, bool inCreate)
{
    const std::string name = inName.ToStdString();
    if (name.find('/') != std::string::npos || !files_detail::IsPlainRelativePath(name))
        return {};
    const std::string folder = PluginFolderPath(kPluginFilesFolder, inCreate);
    if (folder.empty())
        return {};
    struct stat info {};
    if (::lstat((folder + name).c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return {};
    return folder + name;
}

// A data block is named by its three numbers.
std::string PluginBlockPath(int32_t inType, int16_t inID, int16_t inIndex, bool inCreate)
{
    const std::string folder = PluginFolderPath(kPluginBlocksFolder, inCreate);
    if (folder.empty())
        return {};
    char name[48];
    (void)std::snprintf(name, sizeof name, "%08X-%d-%d", uint32_t(inType), int(inID), int(inIndex));
    return folder + name;
}

// A client opens the packed project and mirrors the project's shared
// folders (through their caches) to reach its login, and an older built
// client fetches its replacement: before the login those are all it lists
// and downloads.
bool MayReadBeforeLogin(V8ZServerSession& ioSession, int32_t inKind)
{
    if (server_ConnectionHasLoggedIn(ioSession) || inKind == kStructureFolderKind || inKind == kClientUpgradeFolderKind)
        return true;
    const int32_t shared = GetSharedKindOfCache(inKind);
    const int32_t folder = shared >= 0 ? shared : inKind;
    if (folder == kServerSyncResourcesKind)
        return true;
    return std::find(std::begin(kServerSyncFolderKinds), std::end(kServerSyncFolderKinds), folder) !=
           std::end(kServerSyncFolderKinds);
}

int16_t ServeListFolder(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int32_t kind = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    if (!MayReadBeforeLogin(ioSession, kind))
        return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                           "The connection's user has not logged in.");
    if (!IsReadable(kind))
        return Fail(outReply, VE_FARCH_MISSING, "folder kind not served");
    // A cache is brought up to date before it is listed; the resources'
    // cache is built only when no other build runs, else the client asks again.
    if (const int32_t shared = GetSharedKindOfCache(kind); shared >= 0) {
        if (!BuildCacheFile(shared, CacheKeepsEmptyFolders(shared), kind == 41))
            return Fail(outReply, VE_FARCH_TRY_AGAIN, "cache being built");
    }
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainServerFolder(kind, false));
    if (folder) {
        const std::string path = FolderText(*folder);
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path.c_str()); dir != nullptr) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                struct stat info {};
                if (name.empty() || name[0] == '.' || ::lstat((path + name).c_str(), &info) != 0 ||
                    !S_ISREG(info.st_mode))
                    continue;
                names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            VFile file{VFilePath(VString(std::string_view(path + name)))};
            (void)VRemoteFileInfo(&file).WriteToStream(&outReply);
        }
    }
    (void)VRemoteFileInfo().WriteToStream(&outReply);   // the end record
    return kReplyStatus_OK;
}

int16_t DownloadFork(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int32_t kind = inBody.GetLong();
    VString name;
    (void)inBody.GetString(name);
    const uint8_t fork = inBody.GetByte();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    if (!MayReadBeforeLogin(ioSession, kind))
        return server_Fail(outReply, Make8ZLanguageError(kNetErr_LoginRefused),
                           "The connection's user has not logged in.");
    std::string path;
    if (kind == kStructureFolderKind) {
        // Of the database's folder (which holds the data file) a client reads
        // only the packed project the handshake described.
        const V8ZServedDatabase& db = ioSession.fServer->GetDatabase();
        if (!db.fClientProjectPath.IsEmpty() && !name.IsEmpty() && name == db.fStructureFileName)
            path = db.fClientProjectPath.GetPath().ToStdString();
    } else {
        path = ResolveInside(kind, name, false, false);
        if (kind == eFolder_Logs)
            path = WithSystemLogFallback(path, name);
    }
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return Fail(outReply, VE_FARCH_MISSING, "no such file");
    const int fd = fork == 0 ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (fork == 0 && fd < 0)
        return Fail(outReply, ErrnoError(), "file cannot be opened");
    // A resource fork does not exist here: its size is 0.
    const int64_t total = fork == 0 ? int64_t(info.st_size) : 0;
    (void)outReply.PutLong8(total);
    // The descriptor closes with the exchange, or with the session when the
    // exchange never runs.
    auto file = std::shared_ptr<int>(new int(fd), [](int* inFd) {
        if (*inFd >= 0)
            ::close(*inFd);
        delete inFd;
    });
    ioSession.fAfterReply = [file, total](V8ZConnection& ioConnection) {
        const int fd = *file;
        std::vector<uint8_t> block(kRequestHeaderSize + kDownloadChunk);
        int64_t left = total;
        bool ok = true;
        while (ok && left > 0) {
            const ssize_t n =
                ::read(fd, block.data() + kRequestHeaderSize, size_t(std::min<int64_t>(left, kDownloadChunk)));
            if (n <= 0)
                break;   // the file shrank: the client sees the short total
            const int16_t status = kReplyStatus_OK;
            const uint32_t length = uint32_t(n);
            std::memcpy(block.data(), &status, 2);
            std::memcpy(block.data() + 2, &length, 4);
            ok =
                ioConnection.WriteExactly(block.data(), uint32_t(kRequestHeaderSize + size_t(n)), kExchangeMs) == VE_OK;
            left -= n;
        }
        const uint8_t end[kRequestHeaderSize] = {};   // an empty chunk ends the fork
        return ok && ioConnection.WriteExactly(end, sizeof end, kExchangeMs) == VE_OK;
    };
    return kReplyStatus_OK;
}

// The temporary file of an upload: put in place by Finish(true), removed
// otherwise (also when the session ends before the exchange runs).
struct UploadTarget {
    UploadTarget(int inFd, std::string inPath, std::string inTemporary, int64_t inModification)
        : fFd(inFd), fPath(std::move(inPath)), fTemporary(std::move(inTemporary)), fModification(inModification)
    {}
    ~UploadTarget()
    {
        if (!fDone)
            (void)Finish(false);
    }
    bool Finish(bool inKeep)
    {
        fDone = true;
        const bool closed = ::close(fFd) == 0;
        if (inKeep && closed && ::rename(fTemporary.c_str(), fPath.c_str()) == 0) {
            VFile file{VFilePath(VString(std::string_view(fPath)))};
            (void)file.SetTimeAttributes(fModification, 0);   // the times are a courtesy
            return true;
        }
        (void)::unlink(fTemporary.c_str());
        return false;
    }
    int fFd;
    std::string fPath;
    std::string fTemporary;
    int64_t fModification;
    bool fDone = false;
};

int16_t UploadFile(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int32_t kind = inBody.GetLong();
    VString relative;
    (void)inBody.GetString(relative);
    const int32_t attributes = inBody.GetLong();
    const int64_t modification = inBody.GetLong8();
    (void)inBody.GetLong8();   // creation: not settable here
    uint64_t dataSize = 0;
    uint64_t resourceSize = 0;
    (void)inBody.Get(&dataSize);
    (void)inBody.Get(&resourceSize);
    const int32_t chunk = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    (void)attributes;
    const std::string path = ResolveInside(kind, relative, true, true);
    if (path.empty() || chunk <= 0 || chunk > kMaxUploadChunk)
        return Fail(outReply, VE_FARCH_BAD_FORMAT, "path refused");
    const std::string parent = path.substr(0, path.find_last_of('/') + 1);
    if (VFolder folder{VFilePath(VString(std::string_view(parent)))};
        !folder.Exists() && folder.CreateRecursive() != VE_OK)
        return Fail(outReply, VE_FARCH_MISSING, "no folder");
    // Written beside its place and moved in once whole.
    const std::string temporary = path + ".upload~";
    (void)::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0)
        return Fail(outReply, ErrnoError(), "file cannot be created");
    const uint64_t total = dataSize + resourceSize;
    // The file is put in place before the answer that ends the exchange (the
    // reply itself for an empty file, the last acknowledgement otherwise), so
    // a client that got its answer finds the file there.
    auto upload = std::make_shared<UploadTarget>(fd, path, temporary, modification);
    if (total == 0) {
        if (!upload->Finish(true))
            return Fail(outReply, VE_FARCH_MISSING, "file cannot be put in place");
        return kReplyStatus_OK;
    }
    ioSession.fAfterReply = [upload, total, chunk](V8ZConnection& ioConnection) {
        const int fd = upload->fFd;
        uint64_t received = 0;
        bool ok = true;
        bool finished = false;
        std::vector<char> buffer(static_cast<size_t>(chunk));
        while (ok && received < total) {
            uint8_t header[kUploadChunkHeaderSize];
            if (ioConnection.ReadExactly(header, sizeof header, kExchangeMs) != VE_OK) {
                ok = false;
                break;
            }
            uint16_t fork = 0;
            int32_t length = 0;
            std::memcpy(&fork, header, 2);
            std::memcpy(&length, header + 2, 4);
            if (fork == kUploadStop)
                break;   // the user stopped: nothing is kept
            // A chunk beyond what was announced, or larger than agreed, ends the session.
            if ((fork != kUploadDataFork && fork != kUploadResourceFork) || length < 0 || length > chunk ||
                received + uint64_t(length) > total) {
                ok = false;
                break;
            }
            if (ioConnection.ReadExactly(buffer.data(), uint32_t(length), kExchangeMs) != VE_OK) {
                ok = false;
                break;
            }
            if (fork == kUploadDataFork && ::write(fd, buffer.data(), size_t(length)) != ssize_t(length))
                ok = false;
            received += uint64_t(length);
            if (ok && received == total) {
                (void)upload->Finish(true);   // a file that cannot be put in place is simply missing
                finished = true;
            }
            const uint8_t ack[kRequestHeaderSize] = {};
            if (ok && ioConnection.WriteExactly(ack, sizeof ack, kExchangeMs) != VE_OK)
                ok = false;
        }
        if (!finished)
            (void)upload->Finish(false);
        return ok;
    };
    return kReplyStatus_OK;
}

int16_t PathOperation(int16_t inRequest, VStream& inBody, VStream& outReply)
{
    const int32_t kind = inBody.GetLong();
    VString relative;
    (void)inBody.GetString(relative);
    int32_t flag = 0;
    VString newName;
    if (inRequest == kRequest_DeleteFolder)
        flag = inBody.GetLong();
    if (inRequest == kRequest_RenameFile || inRequest == kRequest_RenameFolder)
        (void)inBody.GetString(newName);
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    const std::string path = ResolveInside(kind, relative, true, true);
    if (path.empty())
        return Fail(outReply, VE_FARCH_BAD_FORMAT, "path refused");
    const std::string name = newName.ToStdString();
    const bool renaming = inRequest == kRequest_RenameFile || inRequest == kRequest_RenameFolder;
    if (renaming && (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos))
        return Fail(outReply, VE_FARCH_BAD_FORMAT, "name refused");
    int result = 0;
    switch (inRequest) {
        case kRequest_DeleteFile:
            result = ::unlink(path.c_str());
            break;
        case kRequest_CreateFolder:
            result = VFolder(VFilePath(VString(std::string_view(path + "/")))).CreateRecursive() == VE_OK ? 0 : -1;
            break;
        case kRequest_DeleteFolder: {
            VFolder folder{VFilePath(VString(std::string_view(path + "/")))};
            result = (flag != 0 ? FileTransferStreamUtils::DeleteFolderAndReadOnlyContent(folder)
                                : folder.Delete(false)) == VE_OK
                         ? 0
                         : -1;
            break;
        }
        default:
            result = ::rename(path.c_str(), (path.substr(0, path.find_last_of('/') + 1) + name).c_str());
            break;
    }
    if (result != 0)
        return Fail(outReply, errno != 0 ? ErrnoError() : VE_FARCH_MISSING, "file operation failed");
    return kReplyStatus_OK;
}

int16_t ReadFile(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    VString name;
    (void)inBody.GetString(name);
    const int32_t kind = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    const std::string path =
        kind == kServerPluginFilesKind ? PluginFilePath(name, false) : ResolveInside(kind, name, false, false);
    VFile file{VFilePath(VString(std::string_view(path)))};
    VMemoryBuffer<> content;
    if (path.empty() || !file.Exists() || file.GetContent(content) != VE_OK)
        return Fail(outReply, VE_FARCH_MISSING, "no such file");
    (void)outReply.PutLong(int32_t(content.GetDataSize()));
    (void)outReply.PutData(content.GetDataPtr(), content.GetDataSize());
    return kReplyStatus_OK;
}

int16_t WriteFile(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    VString name;
    (void)inBody.GetString(name);
    const int32_t kind = inBody.GetLong();
    const int32_t size = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || size < 0 || int64_t(size) > inBody.GetRemaining())
        return kCloseSession;
    const std::string path =
        kind == kServerPluginFilesKind ? PluginFilePath(name, true) : ResolveInside(kind, name, true, true);
    if (path.empty() || size > kMaxOnePieceFile)
        return Fail(outReply, VE_FARCH_BAD_FORMAT, "path refused");
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && inBody.GetData(data.data(), VSize(size)) != VE_OK)
        return kCloseSession;
    VFile file{VFilePath(VString(std::string_view(path)))};
    if (VError err = file.SetContent(data.data(), data.size()); err != VE_OK)
        return Fail(outReply, err, "file cannot be written");
    return kReplyStatus_OK;
}

// 53: whether a plug-in's file exists; the reply is one byte.
int16_t ServeFileExists(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    VString name;
    (void)inBody.GetString(name);
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    const std::string path = PluginFilePath(name, false);
    struct stat info {};
    const bool exists = !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    (void)outReply.PutByte(exists ? 1 : 0);
    return kReplyStatus_OK;
}

// 44: a data block a plug-in stored; a block never stored is empty.
int16_t ServeReadDataBlock(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    const int32_t type = inBody.GetLong();
    const int16_t id = inBody.GetWord();
    const int16_t index = inBody.GetWord();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    const std::string path = PluginBlockPath(type, id, index, false);
    VMemoryBuffer<> content;
    VFile file{VFilePath(VString(std::string_view(path)))};
    if (!path.empty() && file.Exists() && file.GetContent(content) != VE_OK)
        return Fail(outReply, VE_FARCH_MISSING, "data block cannot be read");
    (void)outReply.PutLong(int32_t(content.GetDataSize()));
    (void)outReply.PutData(content.GetDataPtr(), content.GetDataSize());
    return kReplyStatus_OK;
}

// 45: stores a plug-in's data block, replacing the one of the same numbers.
int16_t ServeWriteDataBlock(V8ZServerSession&, VStream& inBody, VStream& outReply)
{
    const int32_t type = inBody.GetLong();
    const int16_t id = inBody.GetWord();
    const int16_t index = inBody.GetWord();
    const int32_t size = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK || size < 0 || int64_t(size) > inBody.GetRemaining())
        return kCloseSession;
    if (size > kMaxOnePieceFile)
        return Fail(outReply, VE_FARCH_TOO_BIG, "data block too big");
    const std::string path = PluginBlockPath(type, id, index, true);
    if (path.empty())
        return Fail(outReply, VE_FARCH_MISSING, "no folder for data blocks");
    std::vector<char> data(static_cast<size_t>(size));
    if (size > 0 && inBody.GetData(data.data(), VSize(size)) != VE_OK)
        return kCloseSession;
    VFile file{VFilePath(VString(std::string_view(path)))};
    if (VError err = file.SetContent(data.data(), data.size()); err != VE_OK)
        return Fail(outReply, err, "data block cannot be written");
    return kReplyStatus_OK;
}

// A client changed the resources: the other clients hear of it with their
// next reply.
int16_t ResourceFolderChanged(V8ZServerSession& ioSession, VStream& inBody, VStream& outReply)
{
    const int32_t kind = inBody.GetLong();
    uint64_t value = 0;
    (void)inBody.Get(&value);
    const int32_t force = inBody.GetLong();
    if (inBody.GetLastError() != VE_OK)
        return kCloseSession;
    if (!ioSession.fUser)
        return Fail(outReply, VE_FARCH_MISSING, "no client");
    auto bag = AdoptRef(new VValueBag());
    (void)bag->SetString(StPackedDictionaryKey("kind"),
                         VString(force != 0 ? kSignal_ResourceFolderForceSync : kSignal_ResourceFolderChange));
    (void)bag->SetLong(StPackedDictionaryKey("folder_kind"), kind);
    ioSession.fServer->BroadcastMessage(bag.Get(), ioSession.fUser.Get());
    return kReplyStatus_OK;
}

}   // namespace

void clientserver_SetServerFolderResolver(V8ZServerFolderResolver inResolver)
{
    sServerFolders.Set(std::move(inResolver));
}

VFolder* clientserver_RetainServerFolder(int32_t inKind, bool inCreate)
{
    return sServerFolders.Retain(inKind, inCreate, [](int32_t inK, bool inC) -> VFolder* {
        // The caches the server builds of the database's shared folders go
        // to its own folder of the product's cache, not into the user's
        // folders beside the database.
        const St8ZFolderDatabase* database = Get8ZApplicationFolderDatabase();
        const char* cache = inK == eFolder_DatabasePluginsCache      ? "Plugins"
                            : inK == eFolder_ExtrasCache             ? "Extras"
                            : inK == eFolder_DatabaseComponentsCache ? "Components"
                            : inK == eFolder_DatabaseResourcesCache  ? "Resources"
                                                                     : nullptr;
        if (cache != nullptr && database != nullptr && !database->fIsRemote && database->fStructureFile)
            return server_RetainServedCacheFolder(database->fStructureFile->GetPath(), cache, inC);
        return Retain8ZFolder(Kind8ZFolder(inK), inC, database);
    });
}

bool BuildCacheFile(int32_t inSharedKind, bool inWithEmptyFolders, bool inTryOnly)
{
    std::unique_lock<std::mutex> lock(sCacheLock, std::defer_lock);
    if (inTryOnly) {
        if (!lock.try_lock())
            return false;
    } else {
        lock.lock();
    }
    // A shared folder the database does not have gets no cache either.
    VRefPtr<VFolder> shared = AdoptRef(clientserver_RetainServerFolder(inSharedKind, false));
    if (!shared || !shared->Exists())
        return true;
    VRefPtr<VFolder> cache = AdoptRef(clientserver_RetainServerFolder(GetCacheFolderKind(inSharedKind), true));
    if (!cache)
        return true;
    return BuildCacheFolder(*shared, *cache, inWithEmptyFolders, nullptr);
}

void server_RegisterFileRequestHandlers()
{
    V8ZServer::RegisterRequestHandler(kRequest_ListFolder, &ServeListFolder);
    V8ZServer::RegisterRequestHandler(kRequest_DownloadFork, &DownloadFork);
    V8ZServer::RegisterRequestHandler(kRequest_UploadFile, &UploadFile);
    V8ZServer::RegisterRequestHandler(kRequest_ReadFile, &ReadFile);
    V8ZServer::RegisterRequestHandler(kRequest_WriteFile, &WriteFile);
    V8ZServer::RegisterRequestHandler(kRequest_PluginFileExists, &ServeFileExists);
    V8ZServer::RegisterRequestHandler(kRequest_PluginReadDataBlock, &ServeReadDataBlock);
    V8ZServer::RegisterRequestHandler(kRequest_PluginWriteDataBlock, &ServeWriteDataBlock);
    V8ZServer::RegisterRequestHandler(kRequest_ResourceFolderChange, &ResourceFolderChanged);
    for (int16_t kind : {kRequest_DeleteFile, kRequest_DeleteFolder, kRequest_CreateFolder, kRequest_RenameFolder,
                         kRequest_RenameFile})
        V8ZServer::RegisterRequestHandler(kind, [kind](V8ZServerSession&, VStream& inBody, VStream& outReply) {
            return PathOperation(kind, inBody, outReply);
        });
}

}   // namespace ovak

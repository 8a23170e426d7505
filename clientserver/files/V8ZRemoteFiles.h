// A remote client's file requests on the server's folders: list a folder,
// download and upload files chunk by chunk, create, delete and rename files
// and folders, read or write a small file in one piece. Each request names
// a folder by its kind and a path relative to it; the server resolves the
// kind to its own folder (clientserver/server/V8ZServerFileRequests).
// VRemoteFileInfo describes one file of a listing and tells whether a local
// file is the same as the server's.
// Thread rule: every call runs in the calling task on its request's
// connection; nothing is shared between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VValueBag.h"
#include "clientserver/files/detail/VFilesDetail.h"

namespace ovak {

class V8ZDatabase_application;
class VFile;
class VFolder;
class VProgressIndicator;

// Request kinds of the file operations.
enum : int16_t {
    kRequest_ReadFile = 42,
    kRequest_WriteFile = 43,
    kRequest_ListFolder = 54,
    kRequest_UploadFile = 55,
    kRequest_DeleteFile = 56,
    kRequest_DeleteFolder = 57,
    kRequest_DownloadFork = 58,
    kRequest_CreateFolder = 59,
    kRequest_RenameFolder = 60,
    kRequest_RenameFile = 61,
};
constexpr int32_t kUploadChunkSize = 8142;
constexpr uint16_t kUploadDataFork = 1;
constexpr uint16_t kUploadResourceFork = 2;
constexpr uint16_t kUploadStop = 0xFFFF;
constexpr size_t kUploadChunkHeaderSize = 6;

class VRemoteFileInfo : public VObject {
public:
    VRemoteFileInfo() = default;
    explicit VRemoteFileInfo(const VFile* inFile);

    [[nodiscard]] VError ReadFromStream(VStream* inStream);
    [[nodiscard]] VError WriteToStream(VStream* outStream) const;
    void LoadFromBag(const VValueBag& inBag);
    void SaveToBag(VValueBag& ioBag) const;
    // Same name and sizes, modification times less than 10 seconds apart.
    bool Match(const VFile* inFile) const;
    bool Match(const VRemoteFileInfo& inOther) const;

    VString fName;
    VString fAliasName;
    int64_t fModification = 0;   // milliseconds since 1970
    bool fHasModification = false;
    int64_t fDataForkSize = 0;
    int64_t fResourceForkSize = 0;
};

using VRemoteFileMap = std::map<std::string, VRemoteFileInfo>;   // by UTF-8 name
using VRemoteFileNames = std::set<std::string>;

// Where the client side finds its own folder of a kind (retained, created
// when asked); by default the folders of the application's database.
using V8ZClientFolderResolver = V8ZFolderResolver;
void clientserver_SetClientFolderResolver(V8ZClientFolderResolver inResolver);
VFolder* clientserver_RetainClientFolder(int32_t inKind, bool inCreate);

[[nodiscard]] VError GetServerFolderContents(V8ZDatabase_application* inApp, int32_t inKind, void* inConnection,
                                             VRemoteFileMap& outFiles, VRemoteFileNames& outNames);
[[nodiscard]] VError GetOneFileFromServer(V8ZDatabase_application* inApp, int32_t inKind, const VRemoteFileInfo& inInfo,
                                          VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError GetOneFileFromServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inServerName,
                                          const VFile* inLocalFile, VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError GetOneFileForkFromServer(V8ZDatabase_application* inApp, const VFile& inLocalFile, int32_t inKind,
                                              const VString& inServerName, bool inResourceFork,
                                              VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError DownloadFiles(V8ZDatabase_application* inApp, int32_t inKind, const VRemoteFileMap& inFiles,
                                   const VRemoteFileNames& inNames, VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError PutOneFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inRelativePath,
                                        const VFile& inLocalFile, VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError PutOneFileForkOnServer(V8ZDatabase_application* inApp, const VFile& inLocalFile, int32_t inKind,
                                            const VString& inRelativePath, bool inResourceFork,
                                            VProgressIndicator* inProgress, void* inConnection);
[[nodiscard]] VError CreateFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                                          void* inConnection);
[[nodiscard]] VError DeleteFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                                          int32_t inFlag, void* inConnection);
[[nodiscard]] VError DeleteFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                                        void* inConnection);
[[nodiscard]] VError RenameFileOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                                        const VString& inNewName, void* inConnection);
[[nodiscard]] VError RenameFolderOnServer(V8ZDatabase_application* inApp, int32_t inKind, const VString& inPath,
                                          const VString& inNewName, void* inConnection);
// One small file in one piece, on the application's connection.
[[nodiscard]] VError WriteFileOnServer(int32_t inKind, const VString& inName, const void* inData, unsigned long inSize);
[[nodiscard]] VError ReadFileOnServer(int32_t inKind, const VString& inName, VMemoryBuffer<>& outData);

}   // namespace ovak

// Shared folder synchronisation (see the header).
#include "clientserver/files/detail/V8ZSynchronizeFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/files/detail/VClientServerCache.h"
#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileFolderStream.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VValueBag.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

std::mutex sAlertLock;
V8ZSyncAlert sAlert;

void ShowAlert(const VString& inMessage)
{
    V8ZSyncAlert alert;
    {
        std::lock_guard<std::mutex> lock(sAlertLock);
        alert = sAlert;
    }
    if (alert)
        alert(inMessage);
    else
        attention(inMessage, nullptr);
}

using files_detail::FolderText;

VString Localized(int inList, int inIndex, const char* inDefault)
{
    VString text;
    Localize8ZString(inList, inIndex, text);
    // A list without the entry answers its key ("STR# list,index"): the default then.
    const bool missing = text.IsEmpty() || text.ToStdString().rfind("STR# ", 0) == 0;
    return missing ? VString(inDefault) : text;
}

std::vector<std::string> ListFiles(const std::string& inFolder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(inFolder.c_str()); dir != nullptr) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            struct stat info {};
            if (name == "." || name == ".." || ::lstat((inFolder + name).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
                continue;
            names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int IndexOf(const std::vector<VString>& inList, const std::string& inText)
{
    const VString text(std::string_view{inText});
    for (size_t i = 0; i < inList.size(); ++i)
        if (inList[i].EqualToStringRaw(text))
            return int(i);
    return -1;
}

bool EndsWith(const std::string& inText, const char* inEnd)
{
    const size_t n = std::strlen(inEnd);
    return inText.size() >= n && inText.compare(inText.size() - n, n, inEnd) == 0;
}

// An item name of the catalogue names one entry of the local folder.
bool IsPlainName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

VError Unpack(const std::string& inArchive, const std::string* inDestination, VProgressIndicator* inProgress)
{
    VFileFolderUnStream reader;
    reader.SetProgressCallBack(&unstream_GiveTime, inProgress);
    if (inDestination != nullptr)
        if (VError err = reader.SetDestinationFolder(VString(std::string_view(*inDestination))); err != VE_OK)
            return err;
    if (VError err = reader.SetInputFile(VString(std::string_view(inArchive)), true); err != VE_OK)
        return err;
    return reader.Proceed(false);
}

VError SyncFileByFile(V8ZDatabase_application* inApp, int32_t inKind, VProgressIndicator* inProgress,
                      void* inConnection)
{
    VRemoteFileMap files;
    VRemoteFileNames names;
    if (GetServerFolderContents(inApp, inKind, inConnection, files, names) != VE_OK)
        return VE_FARCH_GENERIC;
    VRefPtr<VFolder> local = AdoptRef(clientserver_RetainClientFolder(inKind, true));
    if (!local)
        return VE_OK;   // this client keeps no folder of the kind: nothing to mirror
    const std::string folder = FolderText(*local);
    for (const std::string& name : ListFiles(folder)) {
        VFile file{VFilePath(VString(std::string_view(folder + name)))};
        const auto found = files.find(name);
        if (found != files.end() && found->second.Match(&file)) {
            names.erase(name);
            continue;
        }
        if (FileTransferStreamUtils::DeletePossiblyReadOnlyFile(file) != VE_OK)
            return VE_FARCH_GENERIC;
    }
    if (!names.empty() && DownloadFiles(inApp, inKind, files, names, inProgress, inConnection) != VE_OK)
        return VE_FARCH_GENERIC;
    return VE_OK;
}

void ReadCatalogue(const VFolder& inCache, VCacheLists& outLists, std::vector<VXmlCSCacheDirectoryNode>* outFolders,
                   bool& outHasOne)
{
    outLists = VCacheLists();
    if (outFolders != nullptr)
        outFolders->clear();
    std::unique_ptr<VClientServerCache> catalogue = InitXmlCSCacheFile(inCache);
    outHasOne = catalogue != nullptr && ::access((FolderText(inCache) + kXMLCacheFile).c_str(), F_OK) == 0;
    if (outHasOne)
        catalogue->GetCacheXMLInfo(outLists, outFolders);
}

VError SyncArchived(V8ZDatabase_application* inApp, int32_t inKind, int32_t inCacheKind, VProgressIndicator* inProgress,
                    void* inConnection)
{
    VRemoteFileMap files;
    VRemoteFileNames names;
    if (VError err = GetServerFolderContents(inApp, inCacheKind, inConnection, files, names); err != VE_OK)
        return err;
    VRefPtr<VFolder> cacheFolder = AdoptRef(clientserver_RetainClientFolder(inCacheKind, true));
    if (!cacheFolder)
        return VE_OK;   // this client keeps no folder of the kind: nothing to mirror
    VCacheLists local;
    bool hasCatalogue = false;
    ReadCatalogue(*cacheFolder, local, nullptr, hasCatalogue);
    VRefPtr<VFolder> folder = AdoptRef(clientserver_RetainClientFolder(inKind, false));
    // Without a usable catalogue nothing tells what the local folder holds: it starts again.
    if (folder && folder->Exists() && (!hasCatalogue || local.GetCount() == 0)) {
        if (FileTransferStreamUtils::DeleteFolderAndReadOnlyContent(*folder) != VE_OK)
            return VE_FARCH_GENERIC;
        folder = nullptr;
    }
    const std::string cache = FolderText(*cacheFolder);
    const std::string target = folder ? FolderText(*folder) : std::string();
    for (const std::string& name : ListFiles(cache)) {
        VFile file{VFilePath(VString(std::string_view(cache + name)))};
        const auto found = files.find(name);
        const int entry = IndexOf(local.fArchiveNames, name);
        if (found == files.end() || !found->second.Match(&file)) {
            // The archive changed or went: its item goes from the local folder.
            if (folder && entry >= 0 && IsPlainName(local.fNames[size_t(entry)])) {
                const std::string item = target + local.fNames[size_t(entry)].ToStdString();
                struct stat info {};
                if (::lstat(item.c_str(), &info) == 0) {
                    const VError err = S_ISDIR(info.st_mode)
                                           ? FileTransferStreamUtils::DeleteFolderAndReadOnlyContent(
                                                 VFolder(VFilePath(VString(std::string_view(item + "/")))))
                                           : FileTransferStreamUtils::DeletePossiblyReadOnlyFile(
                                                 VFile(VFilePath(VString(std::string_view(item)))));
                    if (err != VE_OK)
                        return VE_FARCH_GENERIC;
                }
            }
            continue;
        }
        names.erase(name);
        if (!EndsWith(name, kArchiveExtension))
            continue;
        bool present = false;
        const bool listed = folder && entry >= 0;
        if (listed && IsPlainName(local.fNames[size_t(entry)])) {
            struct stat info {};
            const std::string item = target + local.fNames[size_t(entry)].ToStdString();
            const bool isFile = local.fTypes[size_t(entry)].EqualToStringRaw(VString("File"));
            present = ::lstat(item.c_str(), &info) == 0 && (isFile ? S_ISREG(info.st_mode) : S_ISDIR(info.st_mode));
        }
        if (present)
            continue;
        if (inProgress != nullptr)
            inProgress->SetMessage(VString(std::string_view("decompressing " + name)));
        if (Unpack(cache + name, listed ? &target : nullptr, inProgress) != VE_OK)
            return VE_FARCH_GENERIC;
    }
    const VRemoteFileNames downloaded = names;
    if (!names.empty())
        if (VError err = DownloadFiles(inApp, inCacheKind, files, names, inProgress, inConnection); err != VE_OK)
            return err;
    std::vector<VXmlCSCacheDirectoryNode> emptyFolders;
    ReadCatalogue(*cacheFolder, local, &emptyFolders, hasCatalogue);
    if (hasCatalogue) {
        if (!emptyFolders.empty()) {
            folder = AdoptRef(clientserver_RetainClientFolder(inKind, true));
            if (!folder)
                return VE_FARCH_GENERIC;
            for (const VXmlCSCacheDirectoryNode& node : emptyFolders)
                (void)node.UpdateFolder(*folder);   // a refused record makes nothing
        }
        bool missing = false;
        for (size_t i = local.GetCount(); i-- > 0;) {
            if (!local.fArchiveNames[i].IsEmpty())
                continue;
            VString message = Localized(306, 3, "The #1 #2 could not be archived by the server for the #3 folder.");
            const bool isFile = local.fTypes[i].EqualToStringRaw(VString("File"));
            VString word = isFile ? Localized(306, 4, "file") : Localized(306, 5, "folder");
            VString folderWord;
            switch (inCacheKind) {
                case 21:
                case 23:
                    folderWord = VString("\"Plugins\"");
                    break;
                case 31:
                case 33:
                    folderWord = VString("\"Components\"");
                    break;
                case 25:
                    folderWord = VString("\"Extras\"");
                    break;
                default:
                    break;
            }
            std::string text = message.ToStdString();
            auto replace = [&text](const std::string& inKey, const std::string& inValue) {
                if (const size_t at = text.find(inKey); at != std::string::npos)
                    text.replace(at, inKey.size(), inValue);
            };
            replace("#1", word.ToStdString());
            replace("#2", local.fNames[i].ToStdString());
            replace("#3", folderWord.ToStdString());
            ShowAlert(VString(std::string_view(text)));
            missing = true;
        }
        if (missing)
            return VE_FARCH_GENERIC;
    }
    if (downloaded.empty())
        return VE_OK;
    folder = AdoptRef(clientserver_RetainClientFolder(inKind, true));
    const std::string destination = folder ? FolderText(*folder) : std::string();
    if (inProgress != nullptr)
        inProgress->BeginSession(int64_t(downloaded.size()), VString("AppCommonDecompressingFiles"));
    VError status = VE_OK;
    for (const std::string& name : downloaded) {
        if (!EndsWith(name, kArchiveExtension)) {
            if (inProgress != nullptr)
                (void)inProgress->Increment();
            continue;
        }
        if (inProgress != nullptr) {
            inProgress->SetMessage(VString(std::string_view("decompressing " + name)));
            (void)inProgress->Increment();
        }
        if ((status = Unpack(cache + name, folder ? &destination : nullptr, inProgress)) != VE_OK)
            break;
    }
    if (inProgress != nullptr)
        inProgress->EndSession();
    return status == VE_OK ? VE_OK : VE_FARCH_GENERIC;
}

}   // namespace

void clientserver_SetSyncAlert(V8ZSyncAlert inAlert)
{
    std::lock_guard<std::mutex> lock(sAlertLock);
    sAlert = std::move(inAlert);
}

VString GetSyncFolderName(int32_t inKind)
{
    switch (inKind) {
        case 19:
            return Localized(10135, 1, "Mac8ZX");
        case 20:
        case 21:
        case 22:
        case 23:
            return VString("Plugins");
        case 24:
        case 25:
            return Localized(10135, 15, "Extras");
        case 30:
        case 31:
        case 32:
        case 33:
            return VString("Components");
        case 40:
        case 41:
            return VString("Resources");
        case 2:
            return VString("Data");
        case 3:
            return VString("Structure");
        case 16:
            return VString("Upgrade8ZClient");
        case 42:
            return VString("Settings");
        case 45:
            return VString("Cache");
        case 46:
            return VString("php executable");
        case 0:
        case 1:
            return VString("Application");
        default:
            return VString();
    }
}

VError Synchronize8ZFolder(V8ZDatabase_application* inApp, int32_t inKind, VProgressIndicator* inProgress,
                           void* inConnection)
{
    const int32_t cacheKind = GetCacheFolderKind(inKind);
    const VError err = cacheKind < 0 ? SyncFileByFile(inApp, inKind, inProgress, inConnection)
                                     : SyncArchived(inApp, inKind, cacheKind, inProgress, inConnection);
    // Code that came from the server says so, whatever of it arrived.
    if (opening_IsCodeFolderKind(inKind))
        if (VRefPtr<VFolder> local = AdoptRef(clientserver_RetainClientFolder(inKind, false)))
            opening_MarkDownloadedCodeFolder(local->GetPath());
    if (err != VE_OK && !(err == VE_FARCH_TRY_AGAIN && cacheKind == 41)) {
        auto parameters = AdoptRef(new VValueBag());
        parameters->SetString(StPackedDictionaryKey("folder_name"), GetSyncFolderName(inKind));
        (void)ThrowError8Z(nullptr, kSyncFolderError, *parameters);
    }
    return err;
}

}   // namespace ovak

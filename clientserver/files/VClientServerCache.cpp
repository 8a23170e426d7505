// The client/server cache of shared folders (see the header).
#include "clientserver/files/detail/VClientServerCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utime.h>

#include "clientserver/files/detail/VFileArchiveErrors.h"
#include "clientserver/files/detail/VFileFolderStream.h"
#include "clientserver/files/detail/VFilesDetail.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

using files_detail::FolderText;

int64_t Millis(const struct timespec& inTime) { return int64_t(inTime.tv_sec) * 1000 + inTime.tv_nsec / 1000000; }

struct DirEntries {
    std::vector<std::string> fFiles;
    std::vector<std::string> fFolders;
};

// The regular files and real folders of a folder (no links), sorted;
// hidden names (leading ".") left out.
DirEntries ListEntries(const std::string& inFolder)
{
    DirEntries entries;
    if (DIR* dir = ::opendir(inFolder.c_str()); dir != nullptr) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.')
                continue;
            struct stat info {};
            if (::lstat((inFolder + name).c_str(), &info) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                entries.fFiles.push_back(name);
            else if (S_ISDIR(info.st_mode))
                entries.fFolders.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(entries.fFiles.begin(), entries.fFiles.end());
    std::sort(entries.fFolders.begin(), entries.fFolders.end());
    return entries;
}

uint64_t NameHash(const std::string& inName) { return uint64_t(VString(std::string_view(inName)).GetHashValue()); }

void SumFolder(const std::string& inFolder, bool inDeep, uint64_t& ioModification, uint64_t& ioCreation,
               uint64_t& ioSizes)
{
    const DirEntries entries = ListEntries(inFolder);
    for (const std::string& name : entries.fFiles) {
        struct stat info {};
        if (::lstat((inFolder + name).c_str(), &info) != 0)
            continue;
        ioModification += uint64_t(Millis(info.st_mtim));
        ioCreation += uint64_t(Millis(info.st_ctim));
        ioSizes += uint64_t(info.st_size);
    }
    for (const std::string& name : entries.fFolders) {
        const std::string sub = inFolder + name + "/";
        struct stat info {};
        if (::lstat(sub.c_str(), &info) != 0)
            continue;
        ioModification += uint64_t(Millis(info.st_mtim));
        ioCreation += uint64_t(Millis(info.st_ctim));
        ioSizes += NameHash(name);
        if (inDeep)
            SumFolder(sub, true, ioModification, ioCreation, ioSizes);
    }
}

void CollectEmptyFolders(const std::string& inShared, const std::string& inFolder,
                         std::vector<VXmlCSCacheDirectoryNode>& outNodes)
{
    for (const std::string& name : ListEntries(inFolder).fFolders) {
        const std::string sub = inFolder + name + "/";
        VFolder folder{VFilePath(VString(std::string_view(sub)))};
        if (folder.IsEmpty())
            outNodes.emplace_back(VFolder(VFilePath(VString(std::string_view(inShared)))), folder);
        else
            CollectEmptyFolders(inShared, sub, outNodes);
    }
}

std::string Lower(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return inText;
}

bool Contains(const std::vector<VString>& inList, const VString& inText)
{
    return std::any_of(inList.begin(), inList.end(), [&](const VString& s) { return s.EqualToStringRaw(inText); });
}

int IndexOf(const std::vector<VString>& inList, const VString& inText)
{
    for (size_t i = 0; i < inList.size(); ++i)
        if (inList[i].EqualToStringRaw(inText))
            return int(i);
    return -1;
}

std::string RemoveColons(std::string inName)
{
    inName.erase(std::remove(inName.begin(), inName.end(), ':'), inName.end());
    return inName;
}

VError CompressItem(VFileFolderStream& ioWriter, bool inIsFile, const std::string& inCache, const std::string& inPath,
                    const std::string& inShared, const VString& inSignature, const VCacheLists& inOld,
                    VCacheLists& ioNew, VProgressIndicator* inProgress)
{
    ioWriter.SetProgressCallBack(&unstream_GiveTime, inProgress);
    ioWriter.SetRelativePath(VString(std::string_view(inShared)));
    std::string itemPath = inPath;
    while (!itemPath.empty() && itemPath.back() == '/')
        itemPath.pop_back();
    std::string name = itemPath.substr(itemPath.find_last_of('/') + 1);
    if (inProgress != nullptr) {
        inProgress->SetMessage(VString(std::string_view("compressing " + name)));
        (void)inProgress->Increment();
        VTaskMgr::Yield();
    }
    name = RemoveColons(name);
    const VString itemName(std::string_view{name});
    const int old = IndexOf(inOld.fNames, itemName);
    if (old >= 0 && inOld.fSignatures[old].EqualToStringRaw(inSignature) && !inOld.fArchiveNames[old].IsEmpty() &&
        ::access((inCache + inOld.fArchiveNames[old].ToStdString()).c_str(), F_OK) == 0) {
        ioNew.Append(inOld.fArchiveNames[old], inOld.fNames[old], inOld.fTypes[old], inSignature);
        return VE_OK;
    }
    const VString archive = old < 0 || inOld.fArchiveNames[old].IsEmpty()
                                ? ComputeNextFreeArchiveName(inOld, ioNew, inPath)
                                : inOld.fArchiveNames[old];
    ioNew.Append(archive, itemName, VString(inIsFile ? "File" : "Folder"), inSignature);
    const std::string archivePath = inCache + archive.ToStdString();
    VError err = ioWriter.SetDestinationArchive(VString(std::string_view(archivePath)));
    if (err == VE_OK) {
        ioWriter.SetCompressionMode(1, false);
        err = ioWriter.Proceed();
    }
    if (err != VE_OK) {
        (void)::unlink(archivePath.c_str());
        const size_t last = ioNew.GetCount() - 1;
        ioNew.fArchiveNames[last].Clear();
        ioNew.fSignatures[last].Clear();
    }
    return err;
}

}   // namespace

// ---------------------------------------------------------------------------

void VCacheLists::Append(const VString& inArchive, const VString& inName, const VString& inType,
                         const VString& inSignature)
{
    fArchiveNames.push_back(inArchive);
    fNames.push_back(inName);
    fTypes.push_back(inType);
    fSignatures.push_back(inSignature);
}

void VCacheLists::Erase(size_t inIndex)
{
    fArchiveNames.erase(fArchiveNames.begin() + long(inIndex));
    fNames.erase(fNames.begin() + long(inIndex));
    fTypes.erase(fTypes.begin() + long(inIndex));
    fSignatures.erase(fSignatures.begin() + long(inIndex));
}

VXmlCSCacheDirectoryNode::VXmlCSCacheDirectoryNode(const VFolder& inShared, const VFolder& inFolder)
{
    const std::string shared = FolderText(inShared);
    std::string path = FolderText(inFolder);
    if (path.compare(0, shared.size(), shared) == 0)
        path = path.substr(shared.size());
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    fPath.FromStdString("/" + path);
    struct stat info {};
    if (::stat(FolderText(inFolder).c_str(), &info) == 0) {
        fCreation = Millis(info.st_ctim);
        fModification = Millis(info.st_mtim);
    }
}

VError VXmlCSCacheDirectoryNode::UpdateFolder(const VFolder& inRoot) const
{
    std::string relative = fPath.ToStdString();
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    // The record comes from the server: a plain relative path, nothing more.
    if (!files_detail::IsPlainRelativePath(relative))
        return VE_FARCH_BAD_FORMAT;
    size_t start = 0;
    std::string path = FolderText(inRoot);
    for (;;) {
        const size_t slash = relative.find('/', start);
        path += relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return VE_FARCH_BAD_FORMAT;
        } else if (::mkdir(path.c_str(), 0775) != 0 && errno != EEXIST) {
            return MakeError(FourCC("errn"), uint32_t(errno));
        }
        if (slash == std::string::npos)
            break;
        path += '/';
        start = slash + 1;
    }
    if (fModification != 0) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = time_t(fModification / 1000);
        times[1].tv_nsec = long(fModification % 1000) * 1000000;
        (void)::utimensat(AT_FDCWD, path.c_str(), times, 0);   // the times are a courtesy
    }
    return VE_OK;
}

void VClientServerCache::SetCacheXMLInfo(const VCacheLists& inLists,
                                         const std::vector<VXmlCSCacheDirectoryNode>* inFolders)
{
    fPrefs.Clear();
    for (size_t i = 0; i < inLists.GetCount(); ++i) {
        const std::string base = "/CacheFiles/File[" + std::to_string(i + 1) + "]/";
        auto at = [&](const char* inField) { return VString(std::string_view(base + inField)); };
        (void)fPrefs.SetNodeText(at("ArchiveName"), inLists.fArchiveNames[i]);
        (void)fPrefs.SetNodeText(at("Name"), inLists.fNames[i]);
        (void)fPrefs.SetNodeText(at("Type"), inLists.fTypes[i]);
        (void)fPrefs.SetNodeText(at("Contents"), inLists.fSignatures[i]);
    }
    (void)fPrefs.SetNodeLong(VString("/CacheFiles/version"), kCacheFileVersion);
    if (inFolders == nullptr)
        return;
    for (size_t i = 0; i < inFolders->size(); ++i) {
        const std::string base = "/CacheFiles/Folder[" + std::to_string(i + 1) + "]/";
        const VXmlCSCacheDirectoryNode& node = (*inFolders)[i];
        (void)fPrefs.SetNodeText(VString(std::string_view(base + "Path")), node.fPath);
        (void)fPrefs.SetNodeText(VString(std::string_view(base + "Creation")),
                                 VString(std::string_view(std::to_string(node.fCreation))));
        (void)fPrefs.SetNodeText(VString(std::string_view(base + "Modification")),
                                 VString(std::string_view(std::to_string(node.fModification))));
    }
}

void VClientServerCache::GetCacheXMLInfo(VCacheLists& ioLists, std::vector<VXmlCSCacheDirectoryNode>* ioFolders) const
{
    for (size_t i = 1;; ++i) {
        const std::string base = "/CacheFiles/File[" + std::to_string(i) + "]/";
        VString archive, name, type, signature;
        if (!fPrefs.GetNodeText(VString(std::string_view(base + "Type")), type) || type.IsEmpty())
            break;
        (void)fPrefs.GetNodeText(VString(std::string_view(base + "ArchiveName")), archive);
        (void)fPrefs.GetNodeText(VString(std::string_view(base + "Name")), name);
        (void)fPrefs.GetNodeText(VString(std::string_view(base + "Contents")), signature);
        ioLists.Append(archive, name, type, signature);
    }
    if (ioFolders == nullptr)
        return;
    for (size_t i = 1;; ++i) {
        const std::string base = "/CacheFiles/Folder[" + std::to_string(i) + "]/";
        VXmlCSCacheDirectoryNode node;
        VString creation, modification;
        if (!fPrefs.GetNodeText(VString(std::string_view(base + "Path")), node.fPath) || node.fPath.IsEmpty())
            break;
        (void)fPrefs.GetNodeText(VString(std::string_view(base + "Creation")), creation);
        (void)fPrefs.GetNodeText(VString(std::string_view(base + "Modification")), modification);
        node.fCreation = std::strtoll(creation.ToStdString().c_str(), nullptr, 10);
        node.fModification = std::strtoll(modification.ToStdString().c_str(), nullptr, 10);
        ioFolders->push_back(node);
    }
}

bool VClientServerCache::GetVersion(int32_t& outVersion) const
{
    return fPrefs.GetNodeLong(VString("/CacheFiles/version"), outVersion);
}

std::unique_ptr<VClientServerCache> InitXmlCSCacheFile(const VFolder& inCacheFolder)
{
    if (!inCacheFolder.Exists())
        return nullptr;
    auto cache = std::make_unique<VClientServerCache>();
    const std::string path = FolderText(inCacheFolder) + kXMLCacheFile;
    cache->SetFile(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return cache;
    if (!cache->Load())
        return nullptr;
    int32_t version = 0;
    if (!cache->GetVersion(version) || version != kCacheFileVersion) {
        (void)::unlink(path.c_str());
        return nullptr;
    }
    return cache;
}

bool CacheKeepsEmptyFolders(int32_t inSharedKind) { return inSharedKind == 20 || inSharedKind == 40; }

int32_t GetSharedKindOfCache(int32_t inCacheKind)
{
    switch (inCacheKind) {
        case 21:
            return 20;
        case 23:
            return 22;
        case 25:
            return 24;
        case 31:
            return 30;
        case 33:
            return 32;
        case 41:
            return 40;
        default:
            return -1;
    }
}

VString ComputeItemSignature(const std::string& inPath, bool inIsFolder, bool inDeep)
{
    struct stat info {};
    if (::lstat(inPath.c_str(), &info) != 0)
        return VString();
    if (!inIsFolder)
        return VString(std::string_view(std::to_string(Millis(info.st_mtim)) + std::to_string(Millis(info.st_ctim)) +
                                        std::to_string(int64_t(info.st_size))));
    std::string folder = inPath;
    if (folder.back() != '/')
        folder += '/';
    uint64_t modification = uint64_t(Millis(info.st_mtim));
    uint64_t creation = uint64_t(Millis(info.st_ctim));
    std::string name = folder.substr(0, folder.size() - 1);
    uint64_t sizes = NameHash(name.substr(name.find_last_of('/') + 1));
    SumFolder(folder, inDeep, modification, creation, sizes);
    return VString(std::string_view(std::to_string(modification) + std::to_string(creation) + std::to_string(sizes)));
}

VString ComputeNextFreeArchiveName(const VCacheLists& inOld, const VCacheLists& inNew, const std::string& inItemPath)
{
    std::string path = inItemPath;
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    base.erase(0, base.find_first_not_of('.') == std::string::npos ? base.size() : base.find_first_not_of('.'));
    base.erase(std::remove_if(base.begin(), base.end(), [](unsigned char c) { return c < 0x20; }), base.end());
    // Archive names are file names of the cache folder: no folder separator.
    std::replace(base.begin(), base.end(), '/', '_');
    for (int n = 0;; ++n) {
        const VString name(
            std::string_view(n == 0 ? base + kArchiveExtension : base + "_" + std::to_string(n) + kArchiveExtension));
        if (!Contains(inOld.fArchiveNames, name) && !Contains(inNew.fArchiveNames, name))
            return name;
    }
}

bool BuildCacheFolder(const VFolder& inShared, const VFolder& inCache, bool inWithEmptyFolders,
                      VProgressIndicator* inProgress)
{
    const std::string shared = FolderText(inShared);
    const std::string cache = FolderText(inCache);
    const bool sharedExists = inShared.Exists();
    std::unique_ptr<VClientServerCache> catalogue = InitXmlCSCacheFile(inCache);
    std::vector<VXmlCSCacheDirectoryNode> emptyFolders;
    if (sharedExists && inWithEmptyFolders)
        CollectEmptyFolders(shared, shared, emptyFolders);
    VCacheLists old;
    const bool hadCatalogue = catalogue != nullptr && ::access((cache + kXMLCacheFile).c_str(), F_OK) == 0;
    if (!hadCatalogue) {
        if (inCache.Exists())
            (void)inCache.DeleteContents();   // what is left is found again below
    } else {
        catalogue->GetCacheXMLInfo(old, nullptr);
        for (const std::string& file : ListEntries(cache).fFiles) {
            if (Lower(file) == Lower(kXMLCacheFile))
                continue;
            const VString name(std::string_view{file});
            const int index = IndexOf(old.fArchiveNames, name);
            if (index < 0) {
                (void)::unlink((cache + file).c_str());
                continue;
            }
            if (!sharedExists)
                continue;
            const std::string item = shared + old.fNames[index].ToStdString();
            struct stat info {};
            const bool present =
                ::lstat(item.c_str(), &info) == 0 &&
                (old.fTypes[index].EqualToStringRaw(VString("Folder")) ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
            if (!present) {
                (void)::unlink((cache + file).c_str());
                old.Erase(size_t(index));
            }
        }
    }
    if (!sharedExists)
        return true;
    DirEntries top = ListEntries(shared);
    top.fFolders.erase(std::remove_if(top.fFolders.begin(), top.fFolders.end(),
                                      [&](const std::string& f) { return shared + f + "/" == cache; }),
                       top.fFolders.end());
    if (top.fFiles.empty() && top.fFolders.empty()) {
        if (inCache.Exists())
            (void)inCache.DeleteContents();
        return true;
    }
    if (!inCache.Exists() && inCache.CreateRecursive() != VE_OK)
        return true;
    catalogue = InitXmlCSCacheFile(inCache);
    if (catalogue == nullptr)
        return true;
    VCacheLists fresh;
    VError err = VE_OK;
    const bool deep = inWithEmptyFolders;
    if (!top.fFolders.empty() && inProgress != nullptr)
        inProgress->BeginSession(int64_t(top.fFolders.size()), VString("AppCommonCheckingFolders"));
    for (auto it = top.fFolders.rbegin(); it != top.fFolders.rend() && err == VE_OK; ++it) {
        const std::string path = shared + *it + "/";
        const VString signature = ComputeItemSignature(path, true, deep);
        VFileFolderStream writer;
        (void)writer.AddFolder(VString(std::string_view(path)));
        err = CompressItem(writer, false, cache, path, shared, signature, old, fresh, inProgress);
    }
    if (!top.fFolders.empty() && inProgress != nullptr)
        inProgress->EndSession();
    if (err == VE_OK && !top.fFiles.empty()) {
        if (inProgress != nullptr)
            inProgress->BeginSession(int64_t(top.fFiles.size()), VString("AppCommonCheckingFiles"));
        for (auto it = top.fFiles.rbegin(); it != top.fFiles.rend() && err == VE_OK; ++it) {
            const std::string path = shared + *it;
            const VString signature = ComputeItemSignature(path, false, deep);
            VFileFolderStream writer;
            if ((err = writer.AddFile(VString(std::string_view(path)))) == VE_OK)
                err = CompressItem(writer, true, cache, path, shared, signature, old, fresh, inProgress);
        }
        if (inProgress != nullptr)
            inProgress->EndSession();
    }
    if (err != VE_OK)
        return true;
    catalogue->SetCacheXMLInfo(fresh, inWithEmptyFolders ? &emptyFolders : nullptr);
    (void)catalogue->SaveOnDisk();   // a failed save leaves the old catalogue, rebuilt next time
    return true;
}

}   // namespace ovak

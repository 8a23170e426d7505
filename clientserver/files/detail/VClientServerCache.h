// The client/server cache of a shared folder (Plug-ins, Extras, Components,
// Resources): one folder archive per top-level item of the folder and the
// catalogue "Cache.xml", which names the archive of each item with a change
// signature, and records the empty folders of the kinds that keep them.
// The server builds a cache before it lists it; a client reads its copy of
// the catalogue to know what its archives hold.
// Thread rule: builds are serialised by one lock (see BuildCacheFile); a
// catalogue object is used by one task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/xml/VXMLDom.h"

namespace ovak {

class VFolder;
class VProgressIndicator;

constexpr const char* kXMLCacheFile = "Cache.xml";
constexpr int32_t kCacheFileVersion = 11;
constexpr const char* kArchiveExtension = ".8zarchive";

// One empty folder of a shared folder, as the catalogue records it.
struct VXmlCSCacheDirectoryNode {
    VXmlCSCacheDirectoryNode() = default;
    // inShared: the shared folder; inFolder: the empty folder inside it.
    VXmlCSCacheDirectoryNode(const VFolder& inShared, const VFolder& inFolder);
    // The client side: makes the folder below inRoot (a path leading
    // outside it is refused) and gives it the recorded times.
    [[nodiscard]] VError UpdateFolder(const VFolder& inRoot) const;

    VString fPath;   // "/" then the POSIX path relative to the shared folder
    int64_t fCreation = 0;
    int64_t fModification = 0;
};

struct VCacheLists {
    std::vector<VString> fArchiveNames;
    std::vector<VString> fNames;
    std::vector<VString> fTypes;
    std::vector<VString> fSignatures;
    size_t GetCount() const { return fArchiveNames.size(); }
    void Append(const VString& inArchive, const VString& inName, const VString& inType, const VString& inSignature);
    void Erase(size_t inIndex);
};

class VClientServerCache {
public:
    VClientServerCache() = default;
    void SetFile(const std::string& inPath) { fPrefs.SetFile(VFilePath(VString(std::string_view(inPath)))); }
    [[nodiscard]] bool Load() { return fPrefs.InitFromXmlFile(false); }
    void SetCacheXMLInfo(const VCacheLists& inLists, const std::vector<VXmlCSCacheDirectoryNode>* inFolders);
    void GetCacheXMLInfo(VCacheLists& ioLists, std::vector<VXmlCSCacheDirectoryNode>* ioFolders) const;
    [[nodiscard]] bool GetVersion(int32_t& outVersion) const;
    [[nodiscard]] bool SaveOnDisk() { return fPrefs.SaveOnDisk(); }

private:
    VXmlPrefs fPrefs;
};

// The catalogue of a cache folder: null when the folder does not exist or
// its catalogue cannot be parsed; a catalogue of another version is deleted
// and answers null; a missing one gives an empty catalogue.
std::unique_ptr<VClientServerCache> InitXmlCSCacheFile(const VFolder& inCacheFolder);

// Builds the cache C of the shared folder S (always true: a failure keeps
// the old catalogue).
bool BuildCacheFolder(const VFolder& inShared, const VFolder& inCache, bool inWithEmptyFolders,
                      VProgressIndicator* inProgress);
// Whether the kind's cache keeps empty-folder records (20 and 40).
bool CacheKeepsEmptyFolders(int32_t inSharedKind);
// The shared kind a cache kind mirrors, -1 for none.
int32_t GetSharedKindOfCache(int32_t inCacheKind);

// The change signature of a file or a folder (deep: the whole tree).
VString ComputeItemSignature(const std::string& inPath, bool inIsFolder, bool inDeep);
// The first archive name free in both lists for an item.
VString ComputeNextFreeArchiveName(const VCacheLists& inOld, const VCacheLists& inNew, const std::string& inItemPath);

}   // namespace ovak

// The store of localized texts of one dialect: the strings of XLIFF files
// indexed three ways, by key (the resname of a trans-unit), by string list
// and index (a group whose restype is "x-STR#" or "x-8z-strlist" and whose
// resname is the list number; its units' resnames are the indexes), and by
// group name (the units of any other named group, in file order). The
// localization manager keeps one store per dialect it answers for.
// Thread rule: lookups from any task; loading and reloading take the
// store's lock exclusively.
#pragma once

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VXliffStore : public VObject, public IRefCountable {
public:
    explicit VXliffStore(uint32_t inDialect) : fDialect(inDialect) {}

    uint32_t GetDialect() const { return fDialect; }

    // With the filter on, the strings of a file element whose language
    // (its target language, else its source language) is not the language
    // of this store's dialect are left out; elements that name no language
    // are read. Off by default: a language folder holds its own language.
    void SetLanguageFilter(bool inFilter) { fLanguageFilter = inFilter; }

    // Adds the strings of one XLIFF document held in memory; false (error
    // on the task's stack) when it does not parse. Texts already known keep
    // their first value.
    [[nodiscard]] bool AddDocument(const void* inBytes, size_t inLength);
    // Reads and adds one file, remembered for UpdateIfNeeded.
    [[nodiscard]] bool LoadFile(const std::string& inPosixPath);
    // Adds every ".xlf" file of a folder, in name order; false when the
    // folder cannot be read or a file does not parse.
    [[nodiscard]] bool LoadFolder(const std::string& inPosixFolder);
    // Adds every ".xlf" file of a folder, as LoadFolder, and remembers the
    // folder: UpdateIfNeeded also reloads when files came or went in it.
    [[nodiscard]] bool ScanFolder(const std::string& inPosixFolder);
    // Loads the language folders ("<name>.lproj") of a resources folder
    // that hold this store's dialect; false when there is none.
    [[nodiscard]] bool LoadDefaultLocalizationFolders(const std::string& inResourcesFolder);
    // Reloads every file when one of them changed on disk since it was
    // read, or when a scanned folder gained or lost a file; false when a
    // reload failed (a file that went away is no failure).
    [[nodiscard]] bool UpdateIfNeeded();

    bool GetStringWithKey(const VString& inKey, VString& outText) const;
    bool GetListItem(int inList, int inIndex, VString& outText) const;
    // Every item of a list in index order; false when none.
    bool GetList(int inList, std::vector<VString>& outStrings) const;
    // The units of a named group in file order; false when none.
    bool GetGroup(const VString& inName, std::vector<VString>& outStrings) const;
    // The groups of a resource type kept whole ("x-8ZK#": the constant
    // files), in load order, each as a bag: the group's attributes, and one
    // "trans-unit" element per unit with the unit's attributes and the
    // unit's text as "target" (its target, else its source). Their units
    // are not in the other indexes. False when there is none.
    bool GetGroupBags(const VString& inResType, std::vector<VRefPtr<VValueBag>>& outBags) const;

private:
    bool _AddDocumentLocked(const void* inBytes, size_t inLength);
    bool _LoadFileLocked(const std::string& inPosixPath);
    bool _LoadFolderLocked(const std::string& inPosixFolder, bool& outReadable);

    struct FileStamp {
        std::string fPath;
        int64_t fModified = 0;
        int64_t fSize = 0;
        bool fFromFolder = false;   // read by a folder scan
    };
    struct ScannedFolder {
        std::string fPath;
        std::vector<std::string> fNames;   // its ".xlf" files when scanned
    };

    const uint32_t fDialect;
    mutable std::shared_mutex fLock;
    std::map<std::pair<int, int>, VString> fLists;
    std::map<std::u16string, VString> fKeys;
    std::map<std::u16string, std::vector<VString>> fGroups;
    std::vector<std::pair<VString, VRefPtr<VValueBag>>> fGroupBags;
    std::vector<FileStamp> fFiles;
    std::vector<ScannedFolder> fScanned;
    bool fLanguageFilter = false;
};

}   // namespace ovak

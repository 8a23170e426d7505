// The project kind of the method catalogue: built from the method files of
// the project's methods folder and trashed methods folder, with the
// attributes of their first line, and a cache file ("methodAttributes.json"
// in the derived data folder) that saves reading unchanged files again.
// Attribute changes are written back into the method files' first line.
// Thread rule: lookups take no lock; edits come from the design process and
// go through the editing gate (refused when the list is not editable).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "database/VMethodList.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZProject;
class V8ZRepository_file;

// The decoding rules of the attributes object; null gives the defaults.
namespace VMethodInfoKeys {
uint8_t GetThreadSafety(const VJSONObject* inAttributes);
uint8_t GetRESTMode(const VJSONObject* inAttributes);
VString GetRESTTable(const VJSONObject* inAttributes);
}  // namespace VMethodInfoKeys

// The REST scope names of "published8ZMobile" ("none", "table",
// "currentRecord", "currentSelection") and the modes 0 to 3: false for any
// other name or mode (the output is then left as it was).
bool RESTScopeAttributeToRESTMode(const VString& inScope, uint8_t& outMode);
bool RESTModeToRESTScopeAttribute(uint8_t inMode, VString& outScope);

class VMethodInfo_json : public VMethodInfo {
public:
    VMethodInfo_json(VMethodList* inList, VJSONObject* inAttributes, int32_t inID, const VString& inName,
                     bool inTrashed);
    ~VMethodInfo_json() override;

    void GetName(VString& outName) const override { outName = fName; }
    bool IsVisible(bool inIgnoreInvisibleFlag) const override;
    bool Is8ZActionAllowed() const override;
    int32_t GetID() const override { return fID; }
    bool GetInvisibleFlag() const override;
    bool IsTrashed() const override { return fTrashed; }
    bool IsWebService() const override;
    bool IsPublishedInWSDL() const override;
    bool IsExported() const override;
    bool IsSQLCallable() const override;
    bool IsRemote() const override;
    uint8_t GetRESTMode() const override;
    int16_t GetRESTTable() const override;
    uint8_t GetThreadSafety() const override;
    VJSONObject* RetainAttributes() const override;

    // Whether the info was made of these very attributes (the object, not
    // a copy), ID, name and trash state.
    bool IsMadeOf(const VJSONObject* inAttributes, int32_t inID, const VString& inName, bool inTrashed) const
    {
        return fAttributes == inAttributes && fID == inID && fTrashed == inTrashed && fName.EqualToStringRaw(inName);
    }

private:
    bool _Flag(const VString& inKey) const;
    VJSONObject* fAttributes;
    int32_t fID;
    VString fName;
    bool fTrashed;
};

class VMethodList_json : public VMethodList {
public:
    struct Desc {
        int32_t fID = 0;
        VString fName;
        VString fTimeStamp;
        VJSONObject* fAttributes = nullptr;
        size_t fArrayPosition = 0;   // 1-based, 0 for none
        bool fTrashed = false;
        bool fDirty = false;
    };

    // Builds and loads the catalogue of the repository's project; with
    // inCacheOnly (compiled mode) only the cache file is read.
    static VMethodList_json* Create(V8ZRepository_file* inRepository, bool inCacheOnly);
    ~VMethodList_json() override;

    VMethodInfo* RetainMethodInfo(int32_t inID) const override;
    VMethodInfo* RetainMethodInfo(const VString& inName) const override;
    int32_t GetMethodIDFromName(const VString& inName) const override;
    int32_t GetCount() const override { return int32_t(fDescs.size()); }
    [[nodiscard]] bool Remove(int32_t inID, V8ZUserLock* inLock) override;
    bool GetMethodName(int32_t inID, VString& outName) const override;
    [[nodiscard]] bool SetMethodName(int32_t inID, const VString& inName, V8ZUserLock* inLock) override;
    [[nodiscard]] bool AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes,
                                 V8ZUserLock* inLock) override;
    [[nodiscard]] bool SetMethodAttributes(int32_t inID, VJSONObject* inAttributes, V8ZUserLock* inLock) override;
    [[nodiscard]] bool SetMethodTrashed(int32_t inID, const VString& inName, bool inTrashed,
                                        V8ZUserLock* inLock) override;
    void GetCompilerMethods(std::vector<int32_t>& outIDs) const override;
    // Follows the methods folder after another program changed it: method
    // files written there since the list was read join it, and listed
    // methods whose files went leave it, each told to the design lists;
    // true when the list changed. (A changed file is for its editor to tell.)
    bool Reload() override;
    bool ApplyFlagsToAllMethodsStartingWith(int32_t inFlag, bool inValue, const VString& inPattern,
                                            std::vector<int32_t>* outIDs) override;
    bool HasAtLeastOneExportedMethod() const override;
    void GetRemoteMethods(std::vector<int32_t>& outIDs) const override;
    void GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const override;
    bool ClearRESTForTable(int16_t inTable) override;
    void _Save() override;
    VMethodInfo* RetainNthMethodInfo(int32_t inN) const override;
    VMethodInfo* RetainExportedMethodInfo(int32_t& ioN) const override;

    void GetTrashedMethods(std::vector<int32_t>& outIDs) const;
    // The live attributes object of a method (retained), or null.
    VJSONObject* RetainMethodAttributesByID(int32_t inID) const;

    // How often the REST exposure changed and compiled code went stale
    // (what the engine and the compiled code would be told).
    int32_t GetRESTChangeCount() const { return fRESTChanges; }

private:
    struct NameLess {
        bool operator()(const VString& inA, const VString& inB) const;
    };
    // The names as written, looked up without the collation's comparisons.
    struct ExactNameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view inName) const { return std::hash<std::u16string_view>()(inName); }
    };
    struct ExactNameEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view inA, std::u16string_view inB) const { return inA == inB; }
    };
    using FileList = std::vector<std::pair<VString, VRefPtr<VFile>>>;

    VMethodList_json(V8ZRepository_file* inRepository);
    // AddMethod; with inFileStamp the attributes were read from the method's
    // file (of that time stamp), which is then not written.
    bool _AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes, V8ZUserLock* inLock,
                    const VString* inFileStamp);
    void _LoadFromDisk(bool inCacheOnly);
    void _LoadFolder(const VFolder* inFolder, FileList& outFiles) const;
    void _LoadFiles(const FileList& inFiles, const VJSONObject* inCache, bool inTrashed, std::vector<Desc>& ioDescs,
                    VJSONArray* ioArray);
    void _RebuildIndexes(std::vector<Desc>& ioDescs, VJSONArray* inArray);
    bool _BeginEdition(V8ZUserLock* inLock) const;
    void _EndEdition(bool inRESTChanged, bool inCompiledCodeStale);
    void _UpdateMethodAttribute(Desc& ioDesc, VJSONObject* inAttributes, bool& ioRESTChanged, bool& ioThreadChanged);
    bool _SetMethodName(int32_t inID, const VString& inName, const bool* inTrashed, V8ZUserLock* inLock);
    VMethodInfo* _MakeInfo(const Desc& inDesc) const;
    const Desc* _FindByID(int32_t inID) const;
    // The position the name index gives for the name, or npos.
    size_t _FindByName(const VString& inName) const;
    // Each method's own name, with the position the name index gives it:
    // made again whenever that index changes.
    void _RebuildExactNames();
    bool _RESTTableIs(const Desc& inDesc, int16_t inTable) const;

    V8ZRepository_file* fRepository;
    bool fCompiled = false;
    VRefPtr<VJSONArray> fArray;
    std::vector<Desc> fDescs;
    std::map<VString, size_t, NameLess> fByName;
    std::unordered_map<std::u16string, size_t, ExactNameHash, ExactNameEqual> fByExactName;
    // Names as written that the name index does not hold (asked again at
    // each request, "compiler_web" for one), dropped whenever it changes.
    // Lookups come from several processes: its own lock.
    mutable std::mutex fMissingLock;
    mutable std::unordered_set<std::u16string, ExactNameHash, ExactNameEqual> fMissingNames;
    uint64_t fNamesGeneration = 0;   // under fMissingLock: a name found missing before a change is not kept
    std::map<int32_t, size_t> fByID;
    int32_t fRESTChanges = 0;
    // The info last made of each method, given again while the method
    // keeps the attributes object, name and trash state it was made of (an
    // edit replaces the object; the web asks several times a request).
    // Asked from several processes: its own lock.
    mutable std::mutex fInfoLock;
    mutable std::unordered_map<int32_t, VRefPtr<VMethodInfo_json>> fInfos;
};

}  // namespace ovak

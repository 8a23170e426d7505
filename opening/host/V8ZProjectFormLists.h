// The form lists of an opened project: the project forms and the forms of
// each table, found in the project's form folders and in its trash (a form
// is a sub-folder holding "form.8ZForm"). Every form gets an identifier of
// the process-wide counter, in name order within each folder, for as long
// as the process runs; identifiers are never stored. Each form's
// destination and shared flag are kept with its file's time in
// "formAttributes.json" of the project's derived data, so that opening a
// project parses only the form files that changed; descriptors are kept
// while the files they were built from are unchanged. Binary databases keep
// the form list resources their structure mirror gives them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/VFormList.h"

namespace ovak {

class IFile;
class V8ZDatabase;
class V8ZUserLock;
class VJSONObject;

// The descriptors of one project list, each kept with the files it was
// built from and their stamp: trusted while the stamp made again equals it.
// Thread rule: that of its list.
class VFormInfoCache {
public:
    VFormInfoCache() = default;
    ~VFormInfoCache();
    VFormInfoCache(const VFormInfoCache&) = delete;
    VFormInfoCache& operator=(const VFormInfoCache&) = delete;

    // The kept descriptor of the form (retained), or null; an entry whose
    // files changed goes.
    VFormInfo* RetainFormInfo(int32_t inID);
    // Keeps the descriptor (retained) in place of any of its form number;
    // nothing is kept when the files give no stamp.
    void PutFormInfo(VFormInfo* inInfo, const std::vector<VRefPtr<IFile>>& inFiles);
    void Remove(int32_t inID);
    // The RFC 3339 texts of the files' modification times, in order; empty
    // when one cannot be read (a file gone).
    static VString ComputeStamp(const std::vector<VRefPtr<IFile>>& inFiles);

private:
    struct Entry {
        const VFormInfo* fInfo = nullptr;   // retained
        std::vector<VRefPtr<IFile>> fFiles;
        VString fStamp;
    };
    std::unordered_map<int32_t, Entry> fEntries;
};

// Thread rule: built at opening; changed by the design operations below,
// which take the project's form list lock (one lock number for all form
// lists of a project); the language processes and design windows that read
// it take turns.
class VFormList_json : public VFormList {
public:
    // The counter shared by every project form list of the process: the
    // first identifier is 1.
    static std::atomic<int32_t> sID_seed;

    // The forms of a table of the database's project (0: the project forms),
    // found at once; an empty list without project or folders.
    VFormList_json(V8ZDatabase* inDatabase, int16_t inTable);
    static VFormList_json* Create(V8ZDatabase* inDatabase, int16_t inTable);

    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    // Built from the form file (kept while its files are unchanged); null
    // for a form not listed or whose file does not load.
    VFormInfo* RetainFormInfo(int32_t inID) const override;
    VFormInfo* RetainFormInfo(const VString& inName) const override;
    // Forms whose descriptor cannot be built are passed over.
    VFormInfo* IterateNext(int32_t* ioPosition) const override;
    // By the name map: names compare with diacritics off, no wildcard.
    int32_t GetFormIDFromName(const VString& inName) const override;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override;
    // Trashed forms included.
    int32_t GetCount() const override { return int32_t(fForms.size()); }
    bool IsFormTrashed(int32_t inID) const override;
    // The forms in list order (trash last), filtered by kFormInfos_* flags;
    // the kind is the form's destination. Access groups are not checked for
    // project forms.
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const override;
    // Appends the identifiers of the trashed forms.
    void GetTrashedForms(std::vector<int32_t>& outIDs) const;

    // Registers a form whose files the caller writes; false (and *outID 0)
    // when the name is listed already or the lock cannot be taken.
    [[nodiscard]] bool AddForm(const VString& inName, int16_t inDestination, int32_t* outID, V8ZUserLock* inLock);
    // Moves the form's folder under the new name (reserved file characters
    // encoded) into the forms folder or the trash. False, with nothing moved,
    // without lock, for a form not listed, for its current name and state,
    // when the target exists or the move fails.
    [[nodiscard]] bool SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock) override;
    [[nodiscard]] bool SetFormTrashed(int32_t inID, const VString& inName, bool inTrashed,
                                      V8ZUserLock* inLock) override;
    // Follows the forms folder after another program changed it: a form
    // whose folder (or form file) went leaves the list, a folder with a
    // form file that the list does not know joins it under a new
    // identifier. The identifiers of the forms that went or came; the
    // trashed forms are left as they are.
    std::vector<int32_t> FollowFolder();
    // A form's file was saved with this root object: the listed form takes
    // its "shared" (when present) and destination, and its kept descriptor
    // goes. Nothing for a null root or a name not listed.
    void FormDidChanged(const VString& inName, const VJSONObject* inRoot);

    struct Desc {
        VString fName;
        VString fStamp;   // RFC 3339 text of the form file's modification time, empty when not known
        int32_t fID = 0;
        int16_t fDestination = 0;
        uint8_t fTrashed = 0;
        uint8_t fShared = 0;
    };

private:
    struct NameLess {
        bool operator()(const VString& a, const VString& b) const;
    };
    // inCache: the "forms" object of the attributes file, or null.
    void _Discover(bool inTrashed, const VJSONObject* inCache);
    void _RebuildMaps();
    // Rewrites the attributes file when the project may be written and
    // its text differs from inStored, the text read at the opening.
    void _WriteAttributes(const std::string& inStored) const;
    const Desc* _Find(int32_t inID) const;

    V8ZDatabase* fDatabase = nullptr;
    int16_t fTable = 0;
    std::vector<Desc> fForms;
    std::map<VString, size_t, NameLess> fByName;
    std::map<int32_t, size_t> fByID;
    mutable VFormInfoCache fInfos;
};

}  // namespace ovak

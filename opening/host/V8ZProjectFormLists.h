// The form lists of an opened project: the project forms and the forms of
// each table, found in the project's form folders and in its trash (a form
// is a sub-folder holding "form.8ZForm"). Every form gets an identifier of
// the process-wide counter, in name order within each folder, for as long
// as the process runs; identifiers are never stored. Binary databases keep
// the form list resources their structure mirror gives them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "database/VFormList.h"

namespace ovak {

class V8ZDatabase;
class V8ZUserLock;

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

    int32_t GetFormIDFromName(const VString& inName) const override;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override;
    // Trashed forms included.
    int32_t GetCount() const { return int32_t(fForms.size()); }
    bool IsFormTrashed(int32_t inID) const;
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
    [[nodiscard]] bool SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock);
    [[nodiscard]] bool SetFormTrashed(int32_t inID, const VString& inName, bool inTrashed, V8ZUserLock* inLock);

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
    void _Discover(bool inTrashed);
    void _RebuildMaps();
    const Desc* _Find(int32_t inID) const;

    V8ZDatabase* fDatabase = nullptr;
    int16_t fTable = 0;
    std::vector<Desc> fForms;
    std::map<VString, size_t, NameLess> fByName;
    std::map<int32_t, size_t> fByID;
};

}  // namespace ovak

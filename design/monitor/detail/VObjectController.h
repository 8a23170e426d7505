// The rows of the administration data model and the lists that hold them.
// A row (VObjectController) is a named group of value controllers, one per
// column: a connected user, a process, a console entry. An array
// (VObjectsArrayController) holds the rows of one list and records, by
// data-model version, which rows were added and which deleted
// (VVersionToIDMultimap), so that a reader that knows version v learns what
// appeared and disappeared since; it keeps the window variable names of
// deleted rows, the sibling groups (rows standing for the same activity,
// linked to a main row whose values may be merged) and the stream forms.
// Thread rule: an array's lock (re-entrant) guards its rows, maps, records
// and groups; it is taken inside the server data controller's lock, never
// around it. Rows take no lock of their own.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VObjectsArrayController;
class VStream;
class VValueController;

// The type code of a row and of its array.
using EObjectControllerType = int32_t;
enum : int32_t { kObjectType_User = 0, kObjectType_Process = 1, kObjectType_Console = 2, kObjectType_Base = 100 };

class VObjectController : public VObject, public IRefCountable {
public:
    // A new empty row of that type holding one reference, or null.
    static VObjectController* Factory(EObjectControllerType inType);

    explicit VObjectController(const VString& inName);
    ~VObjectController() override;

    // Slots, in order.
    // Samples every value; each that changed is retained and appended.
    virtual bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion);
    virtual void AutoCheckNeedsTobeDeleted() {}
    virtual void SetMainBrother(VObjectController* inMain, bool inLeaveGroupsAlone);
    virtual void CheckAndUpdateMainBrotherWithID();
    virtual EObjectControllerType GetControllerType() const = 0;
    virtual int32_t GetCountOfVVCsInOneRow() const = 0;
    [[nodiscard]] virtual VError ReadFromStream(VStream* ioStream, int32_t inParam = 0);
    [[nodiscard]] virtual VError WriteToStream(VStream* ioStream, int32_t inParam = 0) const;

    // Adds a column (the row retains it); a controller without a name is
    // not added.
    virtual void _AddValue(VValueController* inValue);
    void _RemoveAllValues();
    VValueController* RetainValueControllerWithID(int32_t inID) const;
    VValueController* RetainValueControllerWithType(int32_t inType) const;
    VValueController* GetValueControllerWithName(const VString& inName) const;
    void GetAllValueControllers(std::vector<VValueController*>& outValues, bool inRetain) const;
    const std::vector<VValueController*>& GetValues() const { return fValues; }
    void ForceNextUpdate(bool inAlsoReportChange);
    void GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& ioIDs, bool* outAny) const;

    bool GetObjectNeedsToBeDeleted() const { return fNeedsToBeDeleted; }
    void SetObjectNeedsToBeDeleted(bool inNeeds);
    void SetParentArrayController(VObjectsArrayController* inArray);
    VObjectsArrayController* GetParentArrayController() const { return fParentArray; }

    const VString& GetName() const { return fName; }
    int32_t GetID() const { return fID; }
    const VString& GetVariableName() const;
    const VString& GetIDVariableName() const;
    void GetValueVariableNames(std::vector<VString>& outNames) const;

    void SetMainBrotherForID(int32_t inID);
    VObjectController* GetMainBrother() const { return fMainBrother; }
    int32_t GetMainBrotherID() const { return fMainBrotherID; }
    bool GetMainBrotherChanged() const { return fMainBrotherChanged; }
    void SetMainBrotherChanged(bool inChanged) { fMainBrotherChanged = inChanged; }
    bool GetSiblingsSettled() const { return fSiblingsSettled; }
    void SetSiblingsSettled(bool inSettled) { fSiblingsSettled = inSettled; }
    void SetReadValuesInMainBrother(bool inRead);
    bool GetReadValuesInMainBrother() const { return fReadValuesInMainBrother; }
    bool ShouldBeAlwaysHidden() const;
    void UpdateVVCSiblingsWithIDs(bool inForce);
    bool IsUpdatedOnce() const { return fUpdatedOnce; }
    // The newest change version of the row's values, and of each value by
    // its place in GetValues() (told by each value as it changes): a refresh
    // finds the changed values of a row without reading every value.
    void NoteValueChange(const VValueController* inValue, int64_t inVersion)
    {
        if (inVersion > fLastValueChange)
            fLastValueChange = inVersion;
        for (size_t i = 0; i < fValues.size(); ++i)
            if (fValues[i] == inValue)
                fValueVersions[i] = inVersion;
    }
    int64_t GetLastValueChangeVersion() const { return fLastValueChange; }
    const std::vector<int64_t>& GetValueChangeVersions() const { return fValueVersions; }

protected:
    // Drops the sibling links of the values before the row loses its main
    // brother (process rows); nothing here.
    virtual void _WillDropMainBrotherWithoutID() {}
    void _SetID(int32_t inID) { fID = inID; }

private:
    void _ReleaseBrother();

    // What the refresh reads of every row, kept together at the head of
    // the object, next to its reference count.
    int32_t fID = 0;
    int64_t fLastValueChange = 0;
    VObjectsArrayController* fParentArray = nullptr;   // not retained
    VString fName;
    mutable VString fVariableName;
    mutable VString fIDVariableName;
    mutable bool fVariableNameStale = true;
    std::unordered_map<VString, VValueController*, hash_VString, hash_VString::equal_to> fValuesByName{10};
    std::map<int32_t, VValueController*> fValuesByID;
    std::vector<VValueController*> fValues;   // each holds one reference
    std::vector<int64_t> fValueVersions;      // the change version of each of fValues
    bool fNeedsToBeDeleted = false;
    VObjectController* fMainBrother = nullptr;   // retained unless this
    int32_t fMainBrotherID = 0;
    bool fSiblingsSettled = false;
    bool fMainBrotherChanged = false;
    bool fReadValuesInMainBrother = true;
    bool fUpdatedOnce = false;
};

// Versions at which rows were added or deleted: (version, row ID), ordered
// by version, equal versions in order of insertion.
class VVersionToIDMultimap {
public:
    void clear();
    void Insert(int64_t inVersion, int32_t inID);
    // The IDs entered after inVersion, each with its newest version.
    void GetIDsSinceVersion(int64_t inVersion, std::map<int32_t, int64_t>& ioIDs) const;
    // For each entry of this map at a version not above inVersion, in
    // version order: erases the first (or every) entry of the same ID in
    // ioOther and, when one was erased, this entry too, collecting the ID.
    void RemoveMatchingValues(int64_t inVersion, VVersionToIDMultimap& ioOther, std::vector<int32_t>& outRemoved,
                              bool inFirstOnly);
    bool EraseValue(int32_t inID, bool inFirstOnly);
    [[nodiscard]] VError ReadFromStream(VStream* ioStream, int32_t inParam = 0);
    [[nodiscard]] VError WriteToStream(VStream* ioStream, int32_t inParam = 0) const;

    int32_t GetCount() const { return int32_t(fEntries.size()); }
    bool IsChanged() const { return fChanged; }
    void SetChanged(bool inChanged) { fChanged = inChanged; }
    const std::multimap<int64_t, int32_t>& GetEntries() const { return fEntries; }

private:
    std::multimap<int64_t, int32_t> fEntries;
    bool fChanged = false;
};

class VObjectsArrayController : public VObject, public IRefCountable {
public:
    VObjectsArrayController();
    ~VObjectsArrayController() override;

    // Slots, in order.
    virtual EObjectControllerType GetControllerType() const { return kObjectType_Base; }
    virtual bool UpdateIfNeeded(uint32_t inTime, std::vector<VValueController*>& ioChanged, int64_t inVersion);
    [[nodiscard]] virtual VError ReadFromStream(VStream* ioStream, int32_t inParam = 0);
    [[nodiscard]] virtual VError WriteToStream(VStream* ioStream, int32_t inParam = 0) const;
    [[nodiscard]] virtual VError ReadModifiedSiblingsFromStream(VStream* ioStream);
    [[nodiscard]] virtual VError WriteModifiedSiblingsToStream(VStream* ioStream, int64_t inVersion) const;
    virtual void WillReleaseObjectController(VObjectController*) {}

    // A version of 0 or a null row adds nothing; a negative version adds
    // without recording (rows read from a full stream).
    void AddObject(VObjectController* inRow, int64_t inVersion);
    void DeleteObjectWithID(int32_t inID, int64_t inVersion);
    void _DeleteAllObjects();
    bool _CleanUnneededObjects(int64_t inVersion);
    void CleanupAddedAndDeletedObjects(int64_t inVersion);
    void GetAddedAndDeletedObjectsWithNoIntersectionSince(int64_t inVersion, std::map<int32_t, int64_t>& outAdded,
                                                          std::map<int32_t, int64_t>& outDeleted) const;
    void GetUpdatedValueControllerIDsSince(int64_t inVersion, std::vector<int32_t>& ioValueIDs,
                                           std::vector<int32_t>& ioRowIDs) const;
    // Each value of a row changed after inVersion, retained with its row.
    void RetainUpdatedValuesSince(int64_t inVersion, std::vector<VValueController*>& ioValues) const;
    VObjectController* GetObjectWithID(int32_t inID) const;
    VObjectController* RetainObjectWithID(int32_t inID) const;
    VValueController* RetainValueControllerWithID(int32_t inID) const;
    VValueController* RetainValueControllerWithType(int32_t inType) const;
    std::vector<VString> GetDeletedVariableNamesWithID(int32_t inID) const;
    void AddObjectToDeletionList(VObjectController* inRow);
    void RemoveObjectFromDeletionList(VObjectController* inRow);
    void AddToSibling(VObjectController* inMain, VObjectController* inSibling);
    void RemoveFromSibling(VObjectController* inMain, VObjectController* inSibling);
    void RemoveSibling(VObjectController* inMain);
    std::vector<VObjectController*> GetSiblings(VObjectController* inMain) const;
    bool HasSiblingGroup(VObjectController* inMain) const;
    void UpdateVOCSiblingsWithIDs(bool inForce);
    void UpdateVVCSiblingsWithIDs(bool inForce);
    int32_t GetCoutOfVVCs() const;
    void GetRetainedVVCList(std::vector<VValueController*>& outList) const;
    // The rows, in order of addition (under the lock, not retained).
    std::vector<VObjectController*> GetObjects() const;
    size_t GetObjectCount() const;

    void SetName(const VString& inName);
    const VString& GetName() const { return fName; }
    int32_t GetID() const { return fID; }
    void SetGlobalUpdateVariableName(const VString& inName);
    VString GetGlobalUpdateVariableName() const;
    void SetSortIsNeededVariableName(const VString& inName);
    VString GetSortIsNeededVariableName() const;
    bool GetMergeSiblings() const { return fMergeSiblings; }
    void SetMergeSiblings(bool inMerge) { fMergeSiblings = inMerge; }
    const VVersionToIDMultimap& GetDeletedRows() const { return fDeletedRows; }
    const VVersionToIDMultimap& GetAddedRows() const { return fAddedRows; }

    VCriticalSection* GetLock() const { return &fLock; }

private:
    VString fName;
    int32_t fID = 0;
    std::vector<VObjectController*> fRows;   // each holds one reference
    std::map<int32_t, VObjectController*> fRowsByID;
    std::map<int32_t, std::vector<VString>> fDeletedVariableNames;
    VVersionToIDMultimap fDeletedRows;
    VVersionToIDMultimap fAddedRows;
    std::vector<VObjectController*> fDeletionList;   // not retained
    std::map<VObjectController*, std::vector<VObjectController*>> fSiblingGroups;
    VString fGlobalUpdateVariableName;
    VString fSortIsNeededVariableName;
    bool fMergeSiblings = true;
    mutable VCriticalSection fLock;
};

}   // namespace ovak

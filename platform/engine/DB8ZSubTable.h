// The subtable value (kind 15) of a record's subtable field: its key, the
// subrecords that share it (records of the subtable's engine table whose
// subtable-relation source field holds the key) and its own selection of
// them. A master record holds one per subtable field; the subrecords are
// read on first use and their changes are written when the master is saved.
#pragma once

#include <vector>

#include "platform/core/VValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZField;
class CDB8ZRecord;
class CDB8ZSortingCriteria;
class CDB8ZTable;

class CDB8ZSubTable final : public VValueSingle {
public:
    CDB8ZSubTable() = default;
    explicit CDB8ZSubTable(int64_t inKey) : fKey(inKey) {}
    CDB8ZSubTable(const CDB8ZSubTable& inOther);
    CDB8ZSubTable& operator=(const CDB8ZSubTable&) = delete;
    ~CDB8ZSubTable() override;

    static const VValueInfo* GetInfo();
    const VValueInfo* GetValueInfo() const override { return GetInfo(); }

    // The key that joins the subrecords to the master (0: none yet). Setting
    // it forgets the subrecords read so far and their unsaved changes.
    int64_t GetLong8() const override { return fKey; }
    double GetReal() const override { return double(fKey); }
    void FromLong8(int64_t inValue) override;
    void FromValueSameKind(const VValueSingle& inValue) override { FromLong8(inValue.GetLong8()); }
    void Clear() override;
    // A copy holds the key only: it belongs to no record.
    VValueSingle* Clone() const override { return new CDB8ZSubTable(*this); }
    CompareResult CompareToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override;
    VSize GetSpace(VSize inMax = 0) const override { return 8; }
    void* WriteToPtr(void* ioPtr, bool inRefOnly = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool inRefOnly = false, VSize inMax = 0) override;

    // ---- the subrecords. Positions are 1-based, among all subrecords (in
    // the order they were read or added) or among the selected ones. A value
    // that belongs to no record has no subrecords and refuses changes.
    bool IsAttached() const { return fMaster != nullptr; }
    int32_t CountSubRecords(bool inSelectedOnly, VError& outError);
    // The subrecord at a position (not retained); null, with no error,
    // outside the range.
    CDB8ZRecord* GetSubRecord(int32_t inPos, bool inAmongSelected, VError& outError);
    // Takes the selected subrecord at a position out of the value; it is
    // deleted from the data file when the master is saved.
    [[nodiscard]] VError DeleteSelectedSubRecord(int32_t inPos);
    // A new subrecord appended to all and to the selection (not retained).
    CDB8ZRecord* AddSubRecord(VError& outError);
    [[nodiscard]] VError SelectAll();
    // The selection becomes the subrecords at these positions among all, in
    // this order (a position may repeat); a position out of range refuses
    // the whole list. Deleting a subrecord takes all its entries out.
    [[nodiscard]] VError SetSelection(const std::vector<int32_t>& inPositions);
    // Sorts the selection by the values the subrecords hold in memory
    // (stable). The criteria must be of the subtable's table.
    [[nodiscard]] VError SortSelection(const CDB8ZSortingCriteria* inCriteria);
    // Subrecords added, taken out or changed since the master was saved.
    bool IsModified() const;
    // The subtable's engine table and the field of it that holds the key
    // (not retained; null when the structure has no subtable relation).
    CDB8ZTable* GetSubTable() const;

    // ---- the engine's side
    void _Attach(CDB8ZRecord* inMaster, int16_t inField) { fMaster = inMaster; fField = inField; }
    // Writes the pending changes after the master was written (the caller
    // holds a transaction and rolls it back on failure). A new key is taken
    // first when subrecords need one (_PrepareKey), before the master row.
    [[nodiscard]] VError _PrepareKey(bool& outKeyChanged);
    [[nodiscard]] VError _SaveSubRecords();
    // Snapshot of the in-memory state before a save, put back when the save
    // is rolled back.
    void _KeepState();
    void _RestoreState();
    void _ForgetState() { fKept.clear(); }
    bool _NeedsSave() const;

private:
    CDB8ZField* _GetSourceField() const;
    [[nodiscard]] VError _Load();
    void _Forget();

    struct Kept {
        CDB8ZRecord* fRecord;
        int32_t fID;
        int32_t fStamp;
        bool fLocked;
        std::vector<uint8_t> fModified;
    };

    int64_t fKey = 0;
    CDB8ZRecord* fMaster = nullptr;   // not retained: the master owns this value
    int16_t fField = 0;
    bool fLoaded = false;
    bool fChanged = false;                        // added or taken out since the last save
    std::vector<VRefPtr<CDB8ZRecord>> fRecords;   // all subrecords
    std::vector<CDB8ZRecord*> fSelection;         // among fRecords
    std::vector<VRefPtr<CDB8ZRecord>> fDeleted;   // taken out, deleted at the next save
    int64_t fKeptKey = 0;
    bool fKeptNull = false;
    bool fKeptChanged = false;
    std::vector<Kept> fKept;
};

}  // namespace ovak

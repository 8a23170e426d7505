// Named selections: one engine selection of a table kept under a name with
// the position that was current when it was stored and a modification
// stamp; a selection moved out of its table is handed back, not copied,
// when used. The list holds the named selections of a process or a root.
// Thread rule: every operation of a named selection and of a list holds the
// object's own lock, so interprocess selections serve several processes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "database/VDBNamedSets.h"

namespace ovak {
class VDB8ZTableProxy;
}

class VNamedSelection : public ovak::VObject, public ovak::IRefCountable {
public:
    ~VNamedSelection() override;

    // A named selection over the selection (retained); null for a null selection.
    static ovak::VRefPtr<VNamedSelection> Create(short inTable, const ovak::VString& inName,
                                                 ovak::CDB8ZSelection* inSelection, int inPosition, bool inMoved);

    short GetTableNumber() const { return fTableNumber; }
    ovak::VDB8ZTableProxy* GetTable() const { return fTable; }
    const ovak::VString& GetName() const { return fName; }
    int GetCurrentPosition() const { return fPosition; }
    bool IsMoved() const { return fMoved; }
    unsigned GetStamp() const;
    void _SetStamp(unsigned inStamp);

    int Count() const;
    // The record number at a position counted from 0; -1 outside the selection.
    int GetRecordNumber(int inPosition, VDBBaseContext* inContext) const;
    // Hands the engine selection over and keeps a new empty one; null (the
    // old one kept) when no new one can be made.
    ovak::CDB8ZSelection* ForgetDB8ZSelection();
    ovak::CDB8ZSelection* CloneDB8ZSelection(unsigned long long* outError) const;
    // Engine sets, owned by the caller: the records between two positions
    // (from 0), or all of them.
    ovak::CDB8ZSet* GenerateSetFromRecordID(VDBBaseContext* inContext, int inFrom, int inTo,
                                            unsigned long long* outError) const;
    ovak::CDB8ZSet* ConvertToSet(unsigned long long* outError) const;
    void FillArray(VDBBaseContext* inContext, int* outArray, int inCount) const;
    [[nodiscard]] ovak::VError ToServer(ovak::VStream* ioStream, VDBBaseContext* inContext) const;

private:
    VNamedSelection(short inTable, const ovak::VString& inName, ovak::CDB8ZSelection* inSelection, int inPosition,
                    bool inMoved);

    ovak::VDB8ZTableProxy* fTable;
    short fTableNumber;
    ovak::VString fName;
    ovak::CDB8ZSelection* fSelection;   // one reference
    int fPosition;
    unsigned fStamp;
    bool fMoved;
    mutable ovak::VCriticalSection fLock;
};

class VNamedSelectionList : public ovak::VObject, public ovak::IRefCountable {
public:
    ovak::VRefPtr<VNamedSelection> GetNamedSelection(const ovak::VString& inName) const;
    void SetNamedSelection(const ovak::VRefPtr<VNamedSelection>& inSelection);
    // True when an entry was removed; the flag has no effect.
    bool DeleteNamedSelection(const ovak::VString& inName, bool inFlag);
    // Appends the names, in order, after what the vector holds.
    void GetNames(std::vector<ovak::VString>& ioNames) const;
    uint32_t GetChangeCounter() const;

private:
    std::map<ovak::VString, ovak::VRefPtr<VNamedSelection>, VDBNameLess> fSelections;
    uint32_t fChanges = 0;
    mutable ovak::VCriticalSection fLock;
};

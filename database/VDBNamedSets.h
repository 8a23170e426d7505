// Named sets: one engine set of a table kept under a name, with the record
// that was current when it was made and a modification stamp that readers
// (list forms, watch lists) compare; the user set of a list form; and the
// list of the named sets of one process or, shared, of one language root.
// Thread rule: a set of a process list is used by its process only and has
// no lock; sets of a thread-safe list carry their own lock, and two-set
// operations lock the receiver before the argument.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VRefPtr.h"

class VDBBaseContext;
class VDBLanguageContext;
namespace ovak {
class CDB8ZBaseContext;
class CDB8ZSelection;
class CDB8ZSet;
class VStream;
}  // namespace ovak

// The order of names in the lists: the toolbox's text order.
struct VDBNameLess {
    bool operator()(const ovak::VString& a, const ovak::VString& b) const
    {
        return a.CompareToString(b, false) == ovak::CR_SMALLER;
    }
};

class VNamedSet : public ovak::VObject, public ovak::IRefCountable {
public:
    ~VNamedSet() override;

    // A set over a new empty engine set of the table; null when none can be made.
    static ovak::VRefPtr<VNamedSet> Create(short inTable, const ovak::VString& inName);
    // A set over the given engine set (retained); null for a null set.
    static ovak::VRefPtr<VNamedSet> Create(short inTable, const ovak::VString& inName, ovak::CDB8ZSet* inSet,
                                           int inRecord, int inPosition);
    static ovak::VRefPtr<VNamedSet> Create(short inTable, const ovak::VString& inName, ovak::CDB8ZSet* inSet,
                                           int inRecord, int inPosition, unsigned inStamp);

    // A copy of the records under another name, with a new stamp; null
    // when the engine cannot copy.
    ovak::VRefPtr<VNamedSet> Clone(const ovak::VString& inName) const;
    void MakeThreadSafe();
    bool IsThreadSafe() const { return fLock != nullptr; }

    short GetTableNumber() const { return fTable; }
    const ovak::VString& GetName() const { return fName; }
    int GetCurrentRecord() const { return fRecord; }
    int GetCurrentPosition() const { return fPosition; }
    unsigned GetStamp() const;

    int Count() const;
    bool IsSelected(int inRecord) const;
    void Set(int inRecord);
    void Unset(int inRecord);
    void UnsetAll();
    // A new empty engine set replaces the current one (emptied when none can be made).
    void DeAllocate();
    // Hands the engine set to the caller and keeps a new empty one; null
    // (the old set kept) when no new set can be made.
    ovak::CDB8ZSet* ForgetDB8ZSet();
    ovak::CDB8ZSet* CloneDB8ZSet(unsigned long long* outError) const;
    // The records as a selection (owned by the caller) and, when asked, the
    // position of the set's current record in it (-1 when it has none).
    ovak::CDB8ZSelection* CreateSelection(ovak::CDB8ZBaseContext* inContext, int* outPosition) const;
    void SetAllFromCurrentSelection(VDBBaseContext* inContext);
    [[nodiscard]] bool CopyToCurrentSelection(VDBBaseContext* inContext) const;
    int Next(int inRecord) const;
    void SetRange(VDBBaseContext* inContext, int inFrom, int inTo);
    void SetRange(VDBBaseContext* inContext, ovak::CDB8ZSelection* inSelection, int inFrom, int inTo);

    [[nodiscard]] ovak::VError And(const VNamedSet* inOther);
    [[nodiscard]] ovak::VError Or(const VNamedSet* inOther);
    [[nodiscard]] ovak::VError Or(ovak::CDB8ZSet* inOther);
    [[nodiscard]] ovak::VError Minus(const VNamedSet* inOther);
    [[nodiscard]] ovak::VError InvertedMinus(const VNamedSet* inOther);
    [[nodiscard]] bool CopyFromNamedSet(VNamedSet* inOther);

    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream& ioStream) const;
    [[nodiscard]] ovak::VError ToServer(ovak::VStream* ioStream, VDBBaseContext* inContext, bool inWithRecords) const;
    void FillArrayOfLongs(int* outArray, int inCount) const;
    void FillArrayOfBits(void* outBits, int inCount) const;
    // Stores a copy under a decorated name, in that name's range.
    [[nodiscard]] short CopyToNamedSet(VDBLanguageContext* inContext, const ovak::VString& inDecoratedName) const;

    // The engine set (not retained); for the functions of the ranges.
    ovak::CDB8ZSet* _GetDB8ZSet() const { return fSet; }
    void _SetCurrentRecord(int inRecord) { fRecord = inRecord; }

protected:
    VNamedSet(short inTable, const ovak::VString& inName, ovak::CDB8ZSet* inSet, int inRecord, int inPosition);

private:
    class Locker;
    enum class Combination { kAnd, kOr, kMinus, kInvertedMinus };
    [[nodiscard]] ovak::VError _Combine(Combination inOperation, const VNamedSet* inOther);
    void _ReplaceSet(ovak::CDB8ZSet* inSet);   // adopts inSet
    static unsigned _NewStamp();

    short fTable;
    ovak::VString fName;
    ovak::CDB8ZSet* fSet;   // one reference
    int fRecord;
    int fPosition;
    std::unique_ptr<ovak::VCriticalSection> fLock;
    unsigned fStamp;
};

// The records a user highlights in a list form.
class VUserSet : public VNamedSet {
public:
    static const ovak::VString& Name();   // "UserSet"
    static ovak::VRefPtr<VUserSet> Create(short inTable);
    bool IsUserSet() const { return fUserSet; }

private:
    VUserSet(short inTable, ovak::CDB8ZSet* inSet) : VNamedSet(inTable, Name(), inSet, -1, -1) {}
    bool fUserSet = true;
};

class VNamedSetList : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VNamedSetList(bool inThreadSafe);

    ovak::VRefPtr<VNamedSet> GetNamedSet(const ovak::VString& inName) const;
    void SetNamedSet(const ovak::VRefPtr<VNamedSet>& inSet);
    bool DeleteNamedSet(const ovak::VString& inName);
    short GetServerSetTableNo(const ovak::VString& inName) const;
    void SetServerSetTableNo(const ovak::VString& inName, short inTable);
    void GetNames(std::vector<ovak::VString>& outNames) const;
    uint32_t GetChangeCounter() const;
    bool IsThreadSafe() const { return fLock != nullptr; }

private:
    class Locker;
    std::map<ovak::VString, ovak::VRefPtr<VNamedSet>, VDBNameLess> fSets;
    std::map<ovak::VString, short, VDBNameLess> fServerTables;
    uint32_t fChanges = 0;
    std::unique_ptr<ovak::VCriticalSection> fLock;
};

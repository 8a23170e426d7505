// Packed attribute dictionaries: many small named values kept in three flat
// buffers (name bytes, slots, a store of 16-bit units holding the values in
// packed form), found through a hash hint map once six or more names exist,
// turned into live value objects only when asked. Value bags keep their
// attributes here; the stream form is how bags travel and are stored.
#pragma once

#include <cstring>
#include <vector>

#include "platform/core/VTypes.h"
#include "platform/core/VValue.h"

namespace ovak {

class VString;
class VStream;

// The name of one attribute: UTF-8 bytes that the key does not own (keys are
// built from literals or from text that outlives the call), their length,
// a UTF-16 copy made on demand, and the hash code of the bytes.
class StPackedDictionaryKey {
public:
    explicit StPackedDictionaryKey(const char* inUTF8Name)
        : StPackedDictionaryKey(inUTF8Name, inUTF8Name == nullptr ? 0 : std::strlen(inUTF8Name))
    {
    }
    StPackedDictionaryKey(const char* inUTF8Name, size_t inLength)
        : fName(inUTF8Name), fLength(inLength), fHashCode(GetHashCode(inUTF8Name, inLength))
    {
    }
    StPackedDictionaryKey(const StPackedDictionaryKey& inOther) { CopyFrom(inOther); }
    StPackedDictionaryKey& operator=(const StPackedDictionaryKey& inOther)
    {
        if (this != &inOther) {
            _FreeUniName();
            CopyFrom(inOther);
        }
        return *this;
    }
    ~StPackedDictionaryKey() { _FreeUniName(); }

    const char* GetKeyUTF8() const { return fName; }
    size_t GetKeyLength() const { return fLength; }
    uint32_t GetHashCode() const { return fHashCode; }
    // The name as a toolbox string (decoded once, kept with the key).
    const VString& GetKeyString() const;

    bool EqualToBytes(const char* inBytes, size_t inLength) const
    {
        return inLength == fLength && (fLength == 0 || std::memcmp(inBytes, fName, fLength) == 0);
    }

    // The hash of a name's UTF-8 bytes (32-bit FNV-1a: stable across runs
    // and machines, since hash hint maps are stored in streams).
    static uint32_t GetHashCode(const char* inBytes, size_t inLength);

private:
    void CopyFrom(const StPackedDictionaryKey& inOther)
    {
        fName = inOther.fName;
        fLength = inOther.fLength;
        fUniName = nullptr;   // made again on demand
        fHashCode = inOther.fHashCode;
    }
    void _FreeUniName();

    const char* fName = nullptr;
    size_t fLength = 0;
    mutable VString* fUniName = nullptr;
    uint32_t fHashCode = 0;
};

// The hash hint map: buckets of 32-bit slot indexes, tag_empty where no name
// hangs. A bucket keeps the first slot put there; other names of the same
// bucket are found by the scan that follows a hint.
class _VHashKeyMap {
public:
    static constexpr uint32_t tag_empty = 0xFFFFFFFFu;

    bool IsEmpty() const { return fBuckets.empty(); }
    size_t GetBucketCount() const { return fBuckets.size(); }
    void Clear()
    {
        fBuckets.clear();
        fUsed = 0;
    }
    // Empties the map and sizes it for inCount names; false when memory runs out.
    [[nodiscard]] bool Rebuild(size_t inCount);
    // Puts a slot index under a hash; false when the map is full (the
    // caller rebuilds it for more names).
    [[nodiscard]] bool Put(uint32_t inHash, uint32_t inSlotIndex);
    uint32_t Get(uint32_t inHash) const
    {
        return fBuckets.empty() ? tag_empty : fBuckets[inHash % fBuckets.size()];
    }

    // Stream form: bucket count, used count, then every bucket (32-bit
    // integers in the stream's order).
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    // Reads the stream form for a dictionary of inSlotCount names. A map
    // whose sizes or indexes do not fit that count is refused
    // (VE_STREAM_BAD_DATA) and the map is left empty.
    [[nodiscard]] VError Rebuild(VStream* ioStream, size_t inSlotCount);

private:
    std::vector<uint32_t> fBuckets;
    size_t fUsed = 0;
};

// One attribute of a dictionary with value store.
struct _VPackedDictionary_with_backstore_slot {
    uint64_t fKeyOffset = 0;     // offset of the name's length byte in the key bytes
    uint64_t fValueOffset = 0;   // offset of the packed value, in 16-bit units
    VValueSingle* fValue = nullptr;   // live value object (owned), or null
};

// Names and slots; the value part is the derived class's.
// Thread rule: no lock; the owner serializes every access (reads included,
// since a read may attach a live value object).
template <class Slot>
class VPackedDictionary_base {
public:
    using iterator = typename std::vector<Slot>::iterator;
    using const_iterator = typename std::vector<Slot>::const_iterator;

    VPackedDictionary_base() = default;
    VPackedDictionary_base(const VPackedDictionary_base&) = default;
    VPackedDictionary_base& operator=(const VPackedDictionary_base&) = default;
    virtual ~VPackedDictionary_base() = default;

    VIndex GetCount() const { return VIndex(fSlots.size()); }
    bool IsEmpty() const { return fSlots.empty(); }
    iterator end() { return fSlots.end(); }
    bool HasHashKeyMap() const { return !fMap.IsEmpty(); }

    // The name of the slot at inPos as stored (UTF-8 bytes and length).
    const char* _GetKeyBytes(const_iterator inPos, size_t* outLength) const
    {
        const uint8_t* p = fKeys.data() + inPos->fKeyOffset;
        *outLength = *p;
        return reinterpret_cast<const char*>(p + 1);
    }

    iterator _Find(const StPackedDictionaryKey& inKey)
    {
        if (BuildHashKeyMapIfNecessary())
            return _FindWithMap(inKey);
        for (auto it = fSlots.begin(); it != fSlots.end(); ++it)
            if (_Matches(it, inKey))
                return it;
        return fSlots.end();
    }

    // Slot number inN counted from 1; the end and an emptied name outside 1..count.
    iterator _FindNth(VIndex inN, VString* outName);

    iterator _AppendKeyAndSlot(const StPackedDictionaryKey& inKey, const Slot& inSlot)
    {
        if (inKey.GetKeyLength() > 255)   // the length must fit its one byte
            return fSlots.end();
        size_t oldKeys = fKeys.size();
        try {
            Slot slot = inSlot;
            slot.fKeyOffset = oldKeys;
            fKeys.push_back(uint8_t(inKey.GetKeyLength()));
            fKeys.insert(fKeys.end(), inKey.GetKeyUTF8(), inKey.GetKeyUTF8() + inKey.GetKeyLength());
            fSlots.push_back(slot);
        } catch (...) {
            fKeys.resize(oldKeys);
            return fSlots.end();
        }
        if (!fMap.IsEmpty() && !fMap.Put(inKey.GetHashCode(), uint32_t(fSlots.size() - 1)))
            _RefillMap();
        return fSlots.end() - 1;
    }

    void _Clear(iterator inPos)
    {
        size_t keyOffset = inPos->fKeyOffset;
        size_t removed = size_t(fKeys[keyOffset]) + 1;
        fKeys.erase(fKeys.begin() + keyOffset, fKeys.begin() + keyOffset + removed);
        for (auto it = inPos + 1; it != fSlots.end(); ++it)
            it->fKeyOffset -= removed;
        fSlots.erase(inPos);
        fMap.Clear();
    }

    bool BuildHashKeyMapIfNecessary()
    {
        if (fMap.IsEmpty() && fSlots.size() >= 6)
            _RefillMap();
        return !fMap.IsEmpty();
    }

    [[nodiscard]] VError _WriteKeysToStream(VStream* ioStream, bool inWithHashMap);
    [[nodiscard]] VError _ReadKeysFromStream(VStream* ioStream);

protected:
    void _ClearKeys()
    {
        fKeys.clear();
        fSlots.clear();
        fMap.Clear();
    }

    bool _Matches(const_iterator inPos, const StPackedDictionaryKey& inKey) const
    {
        size_t len;
        const char* bytes = _GetKeyBytes(inPos, &len);
        return inKey.EqualToBytes(bytes, len);
    }

    iterator _FindWithMap(const StPackedDictionaryKey& inKey)
    {
        uint32_t hint = fMap.Get(inKey.GetHashCode());
        if (hint == _VHashKeyMap::tag_empty || hint >= fSlots.size())
            return fSlots.end();
        for (size_t i = hint; i < fSlots.size(); ++i)
            if (_Matches(fSlots.begin() + i, inKey))
                return fSlots.begin() + i;
        for (size_t i = 0; i < hint; ++i)
            if (_Matches(fSlots.begin() + i, inKey))
                return fSlots.begin() + i;
        return fSlots.end();
    }

    // Sizes the map for the current count and puts every name in it; on
    // memory exhaustion the map stays empty (searches then scan).
    void _RefillMap()
    {
        if (!fMap.Rebuild(fSlots.size()))
            return;
        for (size_t i = 0; i < fSlots.size(); ++i) {
            size_t len;
            const char* bytes = _GetKeyBytes(fSlots.begin() + i, &len);
            if (!fMap.Put(StPackedDictionaryKey::GetHashCode(bytes, len), uint32_t(i))) {
                fMap.Clear();
                return;
            }
        }
    }

    std::vector<uint8_t> fKeys;
    std::vector<Slot> fSlots;
    _VHashKeyMap fMap;
};

using _VPackedDictionary_base_with_backstore = VPackedDictionary_base<_VPackedDictionary_with_backstore_slot>;

// The packed form of one toolbox value: a 16-bit kind unit, then the data
// as the value class writes it to memory.
class VPackedValue_VValueSingle {
public:
    // Bytes a packed value occupies, kind included, read from its kind and
    // data (inMax bounds the bytes available from inPacked, kind included).
    // Kinds the library does not know occupy the 2 bytes of their kind.
    static VSize GetAllocatedBytes(const void* inPacked, VSize inMax);
    // Bytes that the value takes once packed (its space plus the kind).
    static VSize GetPackedSize(const VValueSingle& inValue) { return inValue.GetSpace(0) + 2; }
    // Writes kind and data at ioPacked (GetPackedSize bytes).
    static void Write(void* ioPacked, const VValueSingle& inValue);
    static ValueKind GetKind(const void* inPacked)
    {
        uint16_t k;
        std::memcpy(&k, inPacked, 2);
        return ValueKind(k);
    }
    // A new value of the stored kind read from the packed bytes, or null for
    // an unknown kind (caller owns it).
    static VValueSingle* CreateValue(const void* inPacked, VSize inMax);
    // Swaps a packed value between byte orders in place (kind unit, then
    // data as its kind swaps it). inFromNative: the bytes are native now.
    static void ByteSwap(void* ioPacked, VSize inMax, bool inFromNative);
};

template <class PackedValue>
class VPackedDictionary_with_backstore;

// The dictionary of value bags: names, slots and a store of packed values.
// Thread rule: as the base (no lock; the owner serializes every access).
template <>
class VPackedDictionary_with_backstore<VPackedValue_VValueSingle> : public _VPackedDictionary_base_with_backstore {
public:
    VPackedDictionary_with_backstore() = default;
    VPackedDictionary_with_backstore(const VPackedDictionary_with_backstore& inOther);
    VPackedDictionary_with_backstore& operator=(const VPackedDictionary_with_backstore& inOther);
    ~VPackedDictionary_with_backstore() override;

    // Fills ioValue from the named value (converting between kinds); false
    // when the name is absent.
    bool GetValue(const StPackedDictionaryKey& inKey, VValueSingle& ioValue);
    // The live value object of the name (made on first use), or null when
    // absent or of an unknown kind. Marks the dictionary dirty.
    VValueSingle* GetValue(const StPackedDictionaryKey& inKey);
    // Same, by slot number from 1; outName receives the name.
    VValueSingle* GetNthValue(VIndex inN, VString* outName);
    bool HasKey(const StPackedDictionaryKey& inKey) { return _Find(inKey) != end(); }

    // Stores a copy of the value; false when nothing could be stored (out
    // of memory, or a name longer than 255 bytes).
    [[nodiscard]] bool SetValue(const StPackedDictionaryKey& inKey, const VValueSingle& inValue);
    // Adopts the value object (even when false is returned, it is owned and
    // destroyed by the dictionary).
    [[nodiscard]] bool SetValue(const StPackedDictionaryKey& inKey, VValueSingle* inAdoptedValue);

    void Clear(const StPackedDictionaryKey& inKey);
    void Clear();

    bool IsDirty() const { return fDirty; }
    // Writes the live objects back into the store (see the stream form).
    void _Pack();

    [[nodiscard]] VError WriteToStream(VStream* ioStream, bool inWithHashMap = false);
    // Reads the stream form; on any failure the dictionary is left empty
    // and the error returned (VE_STREAM_BAD_DATA for bytes that do not fit).
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);

    // The store in 16-bit units (for tests and diagnostics).
    size_t GetStoreUnitCount() const { return fStore.size(); }

private:
    // Packed bytes of a slot: distance to the next slot's value (or to the
    // end of the store), in bytes.
    size_t _PackedBytes(const_iterator inPos) const;
    // Bytes the slot's packed value allocates (0 for a slot without space).
    size_t _AllocatedBytes(const_iterator inPos) const;
    uint8_t* _PackedPtr(const_iterator inPos) { return reinterpret_cast<uint8_t*>(fStore.data() + inPos->fValueOffset); }
    VValueSingle* _MakeLive(iterator inPos);
    void _DestroyLiveObjects();
    void _CopyFrom(const VPackedDictionary_with_backstore& inOther);
    [[nodiscard]] bool _ReadValues(VStream* ioStream);

    std::vector<uint16_t> fStore;
    bool fDirty = false;
};

}  // namespace ovak

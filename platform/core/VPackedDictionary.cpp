// Packed attribute dictionaries: the key hash, the hash hint map, the value
// part of the dictionary with value store (live objects, in-place rewrites,
// packing) and the stream form. Reading checks every count and size against
// the bytes actually delivered, so hostile streams are refused, never trusted.
#include "platform/core/VPackedDictionary.h"

#include <algorithm>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"

namespace ovak {

namespace {

// Reads inLength bytes into outBytes in bounded steps, so that a length the
// stream claims but does not hold never turns into one large allocation.
VError vpd_ReadBytes(VStream* ioStream, size_t inLength, std::vector<uint8_t>& outBytes)
{
    constexpr size_t kStep = 64 * 1024;
    outBytes.clear();
    while (outBytes.size() < inLength) {
        size_t chunk = std::min(kStep, inLength - outBytes.size());
        size_t old = outBytes.size();
        // Grows by at most 64 KiB at a time: a claimed 200000 bytes takes three full steps and
        // then 3392 bytes, and a short stream stops at the first step it cannot fill.
        outBytes.resize(old + chunk);
        VSize got = 0;
        ioStream->GetData(outBytes.data() + old, chunk, &got);
        if (got != chunk) {
            outBytes.clear();
            // An error the stream already holds wins; VE_STREAM_EOF is set only when the data ran
            // short without one.
            return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError()
                                                     : ioStream->SetError(VE_STREAM_EOF);
        }
    }
    return ioStream->GetLastError();
}

// Same for 16-bit units (read as bytes, swapped by the caller if needed).
VError vpd_ReadUnits(VStream* ioStream, size_t inCount, std::vector<uint16_t>& outUnits)
{
    // The step counts units, not bytes, so it is again 64 KiB, and the lengths passed to GetData
    // are doubled.
    constexpr size_t kStep = 32 * 1024;
    outUnits.clear();
    while (outUnits.size() < inCount) {
        size_t chunk = std::min(kStep, inCount - outUnits.size());
        size_t old = outUnits.size();
        outUnits.resize(old + chunk);
        VSize got = 0;
        ioStream->GetData(outUnits.data() + old, chunk * 2, &got);
        if (got != chunk * 2) {
            outUnits.clear();
            return ioStream->GetLastError() != VE_OK ? ioStream->GetLastError()
                                                     : ioStream->SetError(VE_STREAM_EOF);
        }
    }
    return ioStream->GetLastError();
}

// Values start on 16-bit units, so an odd size is padded: 7 bytes take 4 units, 6 bytes take 3.
size_t vpd_RoundToUnits(size_t inBytes) { return (inBytes + 1) / 2; }

}  // namespace

// ---------------------------------------------------------------------------
// Key

uint32_t StPackedDictionaryKey::GetHashCode(const char* inBytes, size_t inLength)
{
    // This is the 32-bit FNV-1a hash. Bucket positions in written maps depend on it, so another
    // hash would make the hints of existing streams useless. The uint8_t cast keeps bytes from
    // 0x80 up from being sign-extended.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < inLength; ++i) {
        h ^= uint8_t(inBytes[i]);
        h *= 16777619u;
    }
    return h;
}

// Builds the text on first use and keeps it in the key; the reference is good until _FreeUniName
// deletes it.
const VString& StPackedDictionaryKey::GetKeyString() const
{
    if (fUniName == nullptr)
        fUniName = new VString(fName == nullptr ? "" : fName, fLength, VTC_UTF_8);
    return *fUniName;
}

void StPackedDictionaryKey::_FreeUniName()
{
    delete fUniName;
    fUniName = nullptr;
}

// ---------------------------------------------------------------------------
// Hash hint map

bool _VHashKeyMap::Rebuild(size_t inCount)
{
    Clear();
    // About twice as many buckets as names, odd so that the modulo mixes.
    size_t buckets = inCount * 2 + 1;
    // Small maps are raised to 13 buckets: 5 names would give 11, while 10 names give 21.
    if (buckets < 13)
        buckets = 13;
    try {
        fBuckets.assign(buckets, tag_empty);
    } catch (...) {
        // Put refuses an empty bucket list, so after a failed rebuild the map takes no names.
        fBuckets.clear();
        return false;
    }
    return true;
}

// Records a slot under its hash; false means it was not recorded. With 13 buckets nine names fit,
// since 36 is not above 39, and the tenth is refused, since 40 is.
bool _VHashKeyMap::Put(uint32_t inHash, uint32_t inSlotIndex)
{
    if (fBuckets.empty() || (fUsed + 1) * 4 > fBuckets.size() * 3)
        return false;   // keep a quarter free; the owner rebuilds for more names
    uint32_t& bucket = fBuckets[inHash % fBuckets.size()];
    // Names are counted, not filled buckets. On a collision the earlier slot keeps the bucket and
    // the later one is not stored, so a bucket is only a hint about where a name may be.
    ++fUsed;
    if (bucket == tag_empty)
        bucket = inSlotIndex;
    return true;
}

VError _VHashKeyMap::WriteToStream(VStream* ioStream) const
{
    ioStream->Put<uint32_t>(uint32_t(fBuckets.size()));
    ioStream->Put<uint32_t>(uint32_t(fUsed));
    for (uint32_t b : fBuckets)
        ioStream->Put<uint32_t>(b);
    return ioStream->GetLastError();
}

// Loads what WriteToStream wrote. The slots must be known first, because inSlotCount bounds both
// header numbers and the bucket contents. The 16 extra buckets in the limit let the smallest map,
// with 13, pass for an empty dictionary.
VError _VHashKeyMap::Rebuild(VStream* ioStream, size_t inSlotCount)
{
    Clear();
    uint32_t buckets = ioStream->GetULong();
    uint32_t used = ioStream->GetULong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // A map never has more buckets than a few per name, nor more names than slots.
    if (buckets == 0 || buckets > inSlotCount * 4 + 16 || used > inSlotCount)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    std::vector<uint8_t> bytes;
    if (VError err = vpd_ReadBytes(ioStream, size_t(buckets) * 4, bytes); err != VE_OK)
        return err;
    try {
        fBuckets.resize(buckets);
    } catch (...) {
        return ioStream->SetError(VE_MEMORY_FULL);
    }
    std::memcpy(fBuckets.data(), bytes.data(), bytes.size());
    for (uint32_t& b : fBuckets) {
        if (ioStream->NeedSwap())
            b = __builtin_bswap32(b);
        // Tested after the swap, when the index is in native order. An index past the last slot
        // would lead a lookup outside the slot table, so one bad bucket rejects the whole map.
        if (b != tag_empty && b >= inSlotCount) {
            Clear();
            return ioStream->SetError(VE_STREAM_BAD_DATA);
        }
    }
    fUsed = used;
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Base: the parts of the template that are not inline

template <class Slot>
typename VPackedDictionary_base<Slot>::iterator VPackedDictionary_base<Slot>::_FindNth(VIndex inN, VString* outName)
{
    // Positions count from 1: position 1 is fSlots[0], while 0 or a position past GetCount() gives
    // end() and an empty name.
    if (inN < 1 || inN > GetCount()) {
        if (outName != nullptr)
            outName->Clear();
        return fSlots.end();
    }
    auto it = fSlots.begin() + (inN - 1);
    if (outName != nullptr) {
        size_t len;
        const char* bytes = _GetKeyBytes(it, &len);
        outName->FromUTF8(bytes, len);
    }
    return it;
}

// The order is slot count, key byte count, key bytes, a flag byte and, when the flag is 1, the
// hash map. _ReadKeysFromStream expects exactly this, so the two must change together.
template <class Slot>
VError VPackedDictionary_base<Slot>::_WriteKeysToStream(VStream* ioStream, bool inWithHashMap)
{
    ioStream->Put<uint32_t>(uint32_t(fSlots.size()));
    ioStream->Put<uint32_t>(uint32_t(fKeys.size()));
    if (!fKeys.empty())
        ioStream->PutData(fKeys.data(), fKeys.size());
    // A map that cannot be built is no failure: the flag becomes 0 and the reader builds its own.
    bool withMap = inWithHashMap && BuildHashKeyMapIfNecessary();
    ioStream->Put<uint8_t>(withMap ? 1 : 0);
    if (withMap)
        (void)fMap.WriteToStream(ioStream);   // the error stays in the stream
    return ioStream->GetLastError();
}

template <class Slot>
VError VPackedDictionary_base<Slot>::_ReadKeysFromStream(VStream* ioStream)
{
    _ClearKeys();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    uint32_t count = ioStream->GetULong();
    uint32_t keysLength = ioStream->GetULong();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // Every name takes at least its length byte.
    if (count > keysLength)
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    if (VError err = vpd_ReadBytes(ioStream, keysLength, fKeys); err != VE_OK) {
        _ClearKeys();
        return err;
    }
    try {
        // The count is at most keysLength here, and that many key bytes have arrived, so a short
        // stream cannot ask for a huge slot table.
        fSlots.resize(count);
    } catch (...) {
        _ClearKeys();
        return ioStream->SetError(VE_MEMORY_FULL);
    }
    // Walk the names: each one must lie inside the key bytes, and together
    // they must cover them exactly.
    size_t offset = 0;
    for (auto& slot : fSlots) {
        // The first test protects the reading of the length byte in the second. For the bytes 2
        // 'a' 'b' 1 'c' and two slots, the offsets are 0 and 3 and the walk ends at 5, the size.
        if (offset >= fKeys.size() || offset + 1 + fKeys[offset] > fKeys.size()) {
            _ClearKeys();
            return ioStream->SetError(VE_STREAM_BAD_DATA);
        }
        slot = Slot();
        slot.fKeyOffset = offset;
        offset += size_t(fKeys[offset]) + 1;
    }
    if (offset != fKeys.size()) {
        _ClearKeys();
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    }
    uint8_t flag = ioStream->GetByte();
    if (ioStream->GetLastError() != VE_OK) {
        _ClearKeys();
        return ioStream->GetLastError();
    }
    // With flag 0 the map is built here and the result is dropped, because the names are complete
    // without it. Flags other than 0 and 1 are refused.
    if (flag == 1) {
        if (VError err = fMap.Rebuild(ioStream, fSlots.size()); err != VE_OK) {
            _ClearKeys();
            return err;
        }
    } else if (flag == 0) {
        BuildHashKeyMapIfNecessary();
    } else {
        _ClearKeys();
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    }
    return VE_OK;
}

// The member templates above are defined in a source file, so other units can link to them only
// for the slot type instantiated here.
template class VPackedDictionary_base<_VPackedDictionary_with_backstore_slot>;

// ---------------------------------------------------------------------------
// Packed values

VSize VPackedValue_VValueSingle::GetAllocatedBytes(const void* inPacked, VSize inMax)
{
    // A packed value is a 2-byte kind followed by the data of that kind. A result of 2 means that
    // no data was measured, as for a kind without a value info. The result can exceed inMax, so
    // callers compare it with their own bound.
    if (inMax < 2)
        return 2;
    const VValueInfo* info = VValueInfo::Get(GetKind(inPacked));
    if (info == nullptr)
        return 2;
    const uint8_t* data = static_cast<const uint8_t*>(inPacked) + 2;
    VSize dataMax = inMax - 2;
    // A bound of 0 means "trust the data" to the value infos: with no data
    // bytes at all there is nothing that may be measured.
    if (dataMax == 0)
        return 2;
    return 2 + info->GetSizeOfValueDataPtr(data, dataMax);
}

void VPackedValue_VValueSingle::Write(void* ioPacked, const VValueSingle& inValue)
{
    // The caller must provide room for 2 bytes of kind plus GetSpace(0) bytes of data; nothing
    // here checks it.
    uint16_t kind = uint16_t(inValue.GetValueKind());
    std::memcpy(ioPacked, &kind, 2);
    VSize space = inValue.GetSpace(0);
    if (space > 0)
        inValue.WriteToPtr(static_cast<uint8_t*>(ioPacked) + 2, false, space);
}

// The new object belongs to the caller. Null stands for too few bytes, a kind without a value
// info, or an object that could not be made.
VValueSingle* VPackedValue_VValueSingle::CreateValue(const void* inPacked, VSize inMax)
{
    if (inMax < 2)
        return nullptr;
    const VValueInfo* info = VValueInfo::Get(GetKind(inPacked));
    if (info == nullptr)
        return nullptr;
    VValueSingle* value = nullptr;
    try {
        value = info->Generate();
    } catch (...) {
        vThrowError(VE_MEMORY_FULL);
        return nullptr;
    }
    // Without data bytes the object stays as Generate made it, because a bound of 0 would not
    // limit the reading.
    if (value != nullptr && inMax > 2)
        value->LoadFromPtr(static_cast<const uint8_t*>(inPacked) + 2, false, inMax - 2);
    return value;
}

// Swaps the kind and its data in either direction. The value info can only be looked up by a
// native kind: kind 5 from a foreign stream reads as 0x0500 and is swapped to 5 before the lookup,
// while a native kind is looked up first and stored swapped at the end.
void VPackedValue_VValueSingle::ByteSwap(void* ioPacked, VSize inMax, bool inFromNative)
{
    if (inMax < 2)
        return;
    auto* kindPtr = static_cast<uint16_t*>(ioPacked);
    uint16_t kind;
    std::memcpy(&kind, kindPtr, 2);
    if (!inFromNative)
        kind = __builtin_bswap16(kind);
    const VValueInfo* info = VValueInfo::Get(ValueKind(kind));
    if (info != nullptr && inMax > 2)
        info->ByteSwapPtr(static_cast<uint8_t*>(ioPacked) + 2, inMax - 2, inFromNative);
    uint16_t swapped = __builtin_bswap16(kind);
    if (inFromNative)
        std::memcpy(kindPtr, &swapped, 2);
    else
        std::memcpy(kindPtr, &kind, 2);
}

// ---------------------------------------------------------------------------
// Dictionary with value store

using VPackedDict = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;

VPackedDict::VPackedDictionary_with_backstore(const VPackedDictionary_with_backstore& inOther)
    : _VPackedDictionary_base_with_backstore()
{
    _CopyFrom(inOther);
}

VPackedDict& VPackedDict::operator=(const VPackedDictionary_with_backstore& inOther)
{
    // Without this test, assigning a dictionary to itself would clear the source before copying
    // it.
    if (this != &inOther) {
        Clear();
        _CopyFrom(inOther);
    }
    return *this;
}

VPackedDict::~VPackedDictionary_with_backstore() { _DestroyLiveObjects(); }

void VPackedDict::_CopyFrom(const VPackedDictionary_with_backstore& inOther)
{
    // Packing goes through the const_cast, so copying a dirty dictionary changes the store of its
    // source and must not overlap with other use of that source.
    auto& source = const_cast<VPackedDictionary_with_backstore&>(inOther);
    if (source.fDirty)
        source._Pack();
    try {
        fKeys = source.fKeys;
        fSlots = source.fSlots;
        fStore = source.fStore;
    } catch (...) {
        _ClearKeys();
        fStore.clear();
        fDirty = false;
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    fDirty = false;
    for (size_t i = 0; i < fSlots.size(); ++i) {
        // The copied slot still points to the source's object, and two owners would delete it
        // twice. When packing succeeded the copied store already holds the value, so no clone is
        // needed.
        fSlots[i].fValue = nullptr;
        // Packing failed for lack of memory: keep the source's live values.
        if (source.fDirty && source.fSlots[i].fValue != nullptr) {
            fSlots[i].fValue = source.fSlots[i].fValue->Clone();
            fDirty = true;
        }
    }
}

// Changes in live objects that were not packed are lost here. The pointers are reset so that a
// second call finds nothing to delete.
void VPackedDict::_DestroyLiveObjects()
{
    for (auto& slot : fSlots) {
        delete slot.fValue;
        slot.fValue = nullptr;
    }
}

// A slot's room ends where the next one begins, so offsets must never decrease in slot order. With
// offsets 0 and 3 in a store of 5 units, the slots have 6 and 4 bytes. An adopted value that was
// never packed has 0.
size_t VPackedDict::_PackedBytes(const_iterator inPos) const
{
    size_t end = (inPos + 1 == fSlots.cend()) ? fStore.size() : size_t((inPos + 1)->fValueOffset);
    return (end - size_t(inPos->fValueOffset)) * 2;
}

// Measures the value without its padding: a value of 5 bytes sits in 3 units, so the room is 6 and
// the result 5. The minimum keeps a wrongly measured size inside the room.
size_t VPackedDict::_AllocatedBytes(const_iterator inPos) const
{
    size_t packed = _PackedBytes(inPos);
    if (packed == 0)
        return 0;
    auto* p = reinterpret_cast<const uint8_t*>(fStore.data() + inPos->fValueOffset);
    return std::min(packed, size_t(VPackedValue_VValueSingle::GetAllocatedBytes(p, packed)));
}

// Turns packed bytes into an object that the slot then owns. It leaves fDirty alone, because the
// new object still equals its packed form; callers that hand the pointer out set the flag.
VValueSingle* VPackedDict::_MakeLive(iterator inPos)
{
    if (inPos->fValue != nullptr)
        return inPos->fValue;
    size_t packed = _PackedBytes(inPos);
    if (packed < 2)
        return nullptr;
    inPos->fValue = VPackedValue_VValueSingle::CreateValue(_PackedPtr(inPos), packed);
    return inPos->fValue;
}

// False means only that the key is missing. True can also come with ioValue unchanged, when the
// stored value cannot be read.
bool VPackedDict::GetValue(const StPackedDictionaryKey& inKey, VValueSingle& ioValue)
{
    auto it = _Find(inKey);
    if (it == end())
        return false;
    // A live object comes first, because the packed bytes may be out of date until the next
    // packing.
    if (it->fValue != nullptr) {
        // A value of the same kind is copied as such: the conversion between
        // kinds does not carry every kind (a BLOB's bytes among them).
        if (ioValue.GetValueKind() == it->fValue->GetValueKind())
            ioValue.FromValueSameKind(*it->fValue);
        else
            it->fValue->GetValue(ioValue);
        return true;
    }
    size_t packed = _PackedBytes(it);
    if (packed < 2)
        return true;
    const uint8_t* p = _PackedPtr(it);
    ValueKind kind = VPackedValue_VValueSingle::GetKind(p);
    if (VValueInfo::Get(kind) == nullptr)
        return true;   // a kind this library does not know: the value stays as it was
    // The same kind is loaded straight from the store, without creating an object.
    if (ioValue.GetValueKind() == kind) {
        if (packed > 2)
            ioValue.LoadFromPtr(p + 2, false, packed - 2);
        return true;
    }
    // Converting between kinds needs an object. It stays in the slot for later calls and was only
    // read, so the dictionary does not become dirty.
    if (VValueSingle* live = _MakeLive(it))
        live->GetValue(ioValue);
    return true;
}

// The dictionary keeps ownership of the result. The caller may change the value through the
// pointer unnoticed, so the dictionary counts as dirty from here on, even if the caller only
// reads.
VValueSingle* VPackedDict::GetValue(const StPackedDictionaryKey& inKey)
{
    auto it = _Find(inKey);
    if (it == end())
        return nullptr;
    VValueSingle* live = _MakeLive(it);
    if (live != nullptr)
        fDirty = true;
    return live;
}

VValueSingle* VPackedDict::GetNthValue(VIndex inN, VString* outName)
{
    auto it = _FindNth(inN, outName);
    if (it == end())
        return nullptr;
    VValueSingle* live = _MakeLive(it);
    if (live != nullptr)
        fDirty = true;
    return live;
}

bool VPackedDict::SetValue(const StPackedDictionaryKey& inKey, const VValueSingle& inValue)
{
    size_t packedSize = VPackedValue_VValueSingle::GetPackedSize(inValue);
    auto it = _Find(inKey);
    if (it != end()) {
        // With no live object and an equal size, the store is rewritten directly and stays
        // current, so fDirty is not set. The kind may differ, since Write stores it too.
        if (it->fValue == nullptr && packedSize == _AllocatedBytes(it)) {
            VPackedValue_VValueSingle::Write(_PackedPtr(it), inValue);
            return true;
        }
        // Updating the object in place keeps pointers handed out earlier valid.
        if (it->fValue != nullptr && it->fValue->GetValueKind() == inValue.GetValueKind()) {
            it->fValue->FromValueSameKind(inValue);
        } else {
            VValueSingle* clone = nullptr;
            try {
                clone = inValue.Clone();
            } catch (...) {
            }
            if (clone == nullptr) {
                vThrowError(VE_MEMORY_FULL);
                return false;
            }
            // The old value is deleted only once the clone exists, so a failed clone leaves the
            // entry as it was. The old packed bytes stay until _Pack replaces them.
            delete it->fValue;
            it->fValue = clone;
        }
        fDirty = true;
        return true;
    }
    size_t oldUnits = fStore.size();
    try {
        // The new value goes at the end of the store, matching its slot at the end of the table,
        // which keeps the offsets in order. Zero filling also sets the pad byte of an odd size.
        fStore.resize(oldUnits + vpd_RoundToUnits(packedSize), 0);
    } catch (...) {
        vThrowError(VE_MEMORY_FULL);
        return false;
    }
    _VPackedDictionary_with_backstore_slot slot;
    slot.fValueOffset = oldUnits;
    auto pos = _AppendKeyAndSlot(inKey, slot);
    if (pos == end()) {
        // Takes the reserved units back; otherwise they would count as room of the last slot.
        fStore.resize(oldUnits);
        return false;
    }
    VPackedValue_VValueSingle::Write(_PackedPtr(pos), inValue);
    return true;
}

// Takes over the object, and deletes it if the key cannot be added. A null pointer changes
// nothing.
bool VPackedDict::SetValue(const StPackedDictionaryKey& inKey, VValueSingle* inAdoptedValue)
{
    if (inAdoptedValue == nullptr)
        return false;
    auto it = _Find(inKey);
    if (it == end()) {
        _VPackedDictionary_with_backstore_slot slot;
        slot.fValueOffset = fStore.size();   // no packed space until packing
        it = _AppendKeyAndSlot(inKey, slot);
        if (it == end()) {
            delete inAdoptedValue;
            return false;
        }
    }
    // Setting the object the slot already holds must not delete it.
    if (it->fValue != inAdoptedValue) {
        delete it->fValue;
        it->fValue = inAdoptedValue;
    }
    fDirty = true;
    return true;
}

void VPackedDict::Clear(const StPackedDictionaryKey& inKey)
{
    auto it = _Find(inKey);
    if (it == end())
        return;
    delete it->fValue;
    it->fValue = nullptr;
    size_t units = _PackedBytes(it) / 2;
    // Closes the gap in the store: with offsets 0, 3 and 5, clearing the second entry erases 2
    // units and moves the third to 3.
    if (units > 0) {
        fStore.erase(fStore.begin() + it->fValueOffset, fStore.begin() + it->fValueOffset + units);
        for (auto later = it + 1; later != end(); ++later)
            later->fValueOffset -= units;
    }
    // The slot goes last, because the size and the shifting above are worked out from it and the
    // slots after it.
    _Clear(it);
}

void VPackedDict::Clear()
{
    // The objects must go before the slots, which hold the only owning pointers to them.
    _DestroyLiveObjects();
    _ClearKeys();
    fStore.clear();
    fDirty = false;
}

// Brings the store up to date with the live objects. Values are rewritten in place as long as
// their sizes match; the first mismatch, such as a text grown from 6 to 10 bytes, leads to a
// rebuild of the whole store.
void VPackedDict::_Pack()
{
    if (!fDirty)
        return;
    auto it = fSlots.begin();
    for (; it != fSlots.end(); ++it) {
        if (it->fValue == nullptr)
            continue;
        if (VPackedValue_VValueSingle::GetPackedSize(*it->fValue) != _AllocatedBytes(it))
            break;
        VPackedValue_VValueSingle::Write(_PackedPtr(it), *it->fValue);
    }
    if (it != fSlots.end()) {
        std::vector<uint16_t> store;
        // New offsets are collected apart, because copying from the old store still needs the old
        // ones in the slots.
        std::vector<uint64_t> offsets;
        try {
            offsets.reserve(fSlots.size());
            for (auto s = fSlots.cbegin(); s != fSlots.cend(); ++s) {
                size_t at = store.size();
                offsets.push_back(at);
                if (s->fValue != nullptr) {
                    size_t bytes = VPackedValue_VValueSingle::GetPackedSize(*s->fValue);
                    store.resize(at + vpd_RoundToUnits(bytes), 0);
                    VPackedValue_VValueSingle::Write(store.data() + at, *s->fValue);
                } else {
                    size_t units = vpd_RoundToUnits(_AllocatedBytes(s));
                    store.insert(store.end(), fStore.begin() + s->fValueOffset,
                                 fStore.begin() + s->fValueOffset + units);
                }
            }
        } catch (...) {
            return;   // out of memory: the old packed form stays, still dirty
        }
        // Nothing was replaced until here, and neither the swap nor the offset loop allocates, so
        // store and offsets change together or not at all.
        fStore.swap(store);
        for (size_t i = 0; i < fSlots.size(); ++i)
            fSlots[i].fValueOffset = offsets[i];
    }
    // Live objects survive packing, but the flag is now clear. A change through a pointer obtained
    // earlier would go unnoticed, so the value must be fetched again before it is changed.
    fDirty = false;
}

VError VPackedDict::WriteToStream(VStream* ioStream, bool inWithHashMap)
{
    if (fDirty)
        _Pack();
    if (fDirty)   // packing ran out of memory: the store does not hold every value
        return ioStream->SetError(VE_MEMORY_FULL);
    if (VError err = _WriteKeysToStream(ioStream, inWithHashMap); err != VE_OK)
        return err;
    // The length is in units, so 5 stands for 10 bytes; _ReadValues relies on that.
    ioStream->Put<uint32_t>(uint32_t(fStore.size()));
    if (fStore.empty())
        return ioStream->GetLastError();
    if (!ioStream->NeedSwap()) {
        ioStream->PutData(fStore.data(), fStore.size() * 2);
        return ioStream->GetLastError();
    }
    // Swap every value in place, write, and swap back.
    for (auto it = fSlots.cbegin(); it != fSlots.cend(); ++it)
        VPackedValue_VValueSingle::ByteSwap(_PackedPtr(it), _PackedBytes(it), true);
    // A write error is not returned at once, because the store must first be swapped back to
    // native order for later lookups.
    ioStream->PutData(fStore.data(), fStore.size() * 2);
    for (auto it = fSlots.cbegin(); it != fSlots.cend(); ++it)
        VPackedValue_VValueSingle::ByteSwap(_PackedPtr(it), _PackedBytes(it), false);
    return ioStream->GetLastError();
}

bool VPackedDict::_ReadValues(VStream* ioStream)
{
    uint32_t units = ioStream->GetULong();
    if (ioStream->GetLastError() != VE_OK)
        return false;
    if (vpd_ReadUnits(ioStream, units, fStore) != VE_OK)
        return false;
    // Values follow one another in slot order; each must fit in the store.
    size_t offset = 0;   // in units
    for (auto it = fSlots.begin(); it != fSlots.end(); ++it) {
        it->fValue = nullptr;
        it->fValueOffset = offset;
        // The offset never passes the end of the store, so this subtraction cannot wrap.
        size_t remaining = (fStore.size() - offset) * 2;
        if (remaining < 2) {
            ioStream->SetError(VE_STREAM_BAD_DATA);
            return false;
        }
        uint8_t* p = reinterpret_cast<uint8_t*>(fStore.data() + offset);
        // The next values are not placed yet: bound the swap and the size by
        // what remains of the store.
        if (ioStream->NeedSwap())
            VPackedValue_VValueSingle::ByteSwap(p, remaining, false);
        // Measuring comes after the swap, because the kind and data must be in native order to be
        // understood.
        size_t allocated = VPackedValue_VValueSingle::GetAllocatedBytes(p, remaining);
        // Value infos report a size that does not fit either as more than
        // the bound or as no data at all; only the empty kind has no data.
        ValueKind kind = VPackedValue_VValueSingle::GetKind(p);
        bool known = VValueInfo::Get(kind) != nullptr;
        if (allocated < 2 || allocated > remaining || (known && kind != VK_EMPTY && allocated == 2)) {
            ioStream->SetError(VE_STREAM_BAD_DATA);
            return false;
        }
        // A value of 7 bytes moves the offset by 4 units. The remaining byte count is even, so
        // rounding up an accepted size cannot go beyond it.
        offset += vpd_RoundToUnits(allocated);
    }
    return true;
}

// Replaces the contents; the old ones are gone even if the stream had already failed.
VError VPackedDict::ReadFromStream(VStream* ioStream)
{
    Clear();
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    bool ok = false;
    try {
        // Keys come first, because _ReadValues places one value for each slot they create.
        ok = _ReadKeysFromStream(ioStream) == VE_OK && _ReadValues(ioStream);
    } catch (...) {
        ok = false;
        if (ioStream->GetLastError() == VE_OK)
            ioStream->SetError(VE_MEMORY_FULL);
    }
    if (!ok) {
        // A failure part way leaves an empty dictionary, not names without their values.
        Clear();
        VError err = ioStream->GetLastError();
        // The fallback error ensures that a failed read is not reported as VE_OK.
        return err != VE_OK ? err : ioStream->SetError(VE_STREAM_BAD_DATA);
    }
    return VE_OK;
}

}  // namespace ovak

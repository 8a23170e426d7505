// The variable table: names are folded to ASCII lower case so that "vA" and
// "va" are one variable, as the language treats identifiers.
#include "interpreter/context/VVariableTable.h"

#include <cstring>
#include <mutex>
#include <new>

uint64_t ComputeConstStringPtrHash(const unsigned char* inName)
{
    if (inName == nullptr || inName[0] == 0)
        return 0;
    const unsigned n = inName[0];
    uint64_t h = n;
    if (n <= 16) {
        for (unsigned i = 1; i <= n; ++i)
            h = h * 257 + inName[i];
    } else {
        for (unsigned i = 1; i <= 8; ++i)
            h = h * 257 + inName[i];
        for (unsigned i = n - 7; i <= n; ++i)
            h = h * 257 + inName[i];
    }
    return h + (h << (n & 31));
}

std::string V8ZVariables::Key(const unsigned char* inName)
{
    std::string key;
    if (inName == nullptr)
        return key;
    key.reserve(inName[0]);
    for (int i = 1; i <= inName[0]; ++i) {
        char c = char(inName[i]);
        key.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    return key;
}

namespace {

// The cache slot of a name, from its length and its first two and last
// two bytes with the case bit set (names the same but for ASCII case share
// it): every copy of a name, at whatever address, has one slot, so the name
// buffers of data sources made and dropped at each access never evict the
// names they copy. The hit is decided by the whole name.
inline size_t vt_Slot(const unsigned char* inName)
{
    const unsigned n = inName[0];
    if (n < 2)
        return n == 0 ? 0 : size_t(inName[1] | 0x20u);
    uint16_t first = 0, last = 0;
    std::memcpy(&first, inName + 1, 2);
    std::memcpy(&last, inName + n - 1, 2);
    const uint32_t h = (uint32_t(first | 0x2020u) * 31u) ^ (uint32_t(last | 0x2020u) << 1) ^ (n * 0x9Du);
    return size_t(h ^ (h >> 6) ^ (h >> 12));
}

// True when the length-prefixed name folds to the key.
bool vt_SameName(const unsigned char* inName, const std::string& inKey)
{
    if (inName[0] != inKey.size())
        return false;
    for (size_t i = 0; i < inKey.size(); ++i) {
        unsigned char c = inName[i + 1];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c + 32);
        if (char(c) != inKey[i])
            return false;
    }
    return true;
}

}   // namespace

V8ZVariables::Entry* V8ZVariables::CacheLookup(const unsigned char* inName) const
{
    // The slot and the hit both come from the name's bytes.
    const CacheSlot& slot = fCache[vt_Slot(inName) % kCacheSize];
    if (slot.fKey != nullptr && vt_SameName(inName, *slot.fKey))
        return slot.fEntry;
    return nullptr;
}

void V8ZVariables::CacheStore(const unsigned char* inName, const std::string* inKey, Entry* inEntry)
{
    CacheSlot& slot = fCache[vt_Slot(inName) % kCacheSize];
    slot.fKey = inKey;
    slot.fEntry = inEntry;
}

V8ZVariables::Entry* V8ZVariables::Find(const unsigned char* inName)
{
    if (inName == nullptr)
        return nullptr;
    if (Entry* cached = CacheLookup(inName))
        return cached;
    auto it = fEntries.find(Key(inName));
    if (it == fEntries.end())
        return nullptr;
    CacheStore(inName, &it->first, &it->second);
    return &it->second;
}

V8ZVariables::Entry* V8ZVariables::FindOrCreate(const unsigned char* inName)
{
    if (inName == nullptr || inName[0] == 0)
        return nullptr;
    if (Entry* cached = CacheLookup(inName))
        return cached;
    auto [it, added] = fEntries.try_emplace(Key(inName));
    if (added) {
        it->second.fValue.fKind = CV_Undefined;
        it->second.fValue.fSpare = 0;
        try {
            fNames.push_back(
                NamedEntry{std::string(reinterpret_cast<const char*>(inName + 1), size_t(inName[0])), &it->second});
        } catch (const std::bad_alloc&) {
            // The variable works; only the debugger's list misses its name.
        }
    }
    CacheStore(inName, &it->first, &it->second);
    return &it->second;
}

uint32_t V8ZVariables::NameID(const unsigned char* inName)
{
    if (inName == nullptr || inName[0] == 0)
        return 0;
    // Names are numbered when a line is decoded, not while it runs.
    static std::mutex sMutex;
    static std::unordered_map<std::string, uint32_t>* sIDs = new std::unordered_map<std::string, uint32_t>();
    std::lock_guard<std::mutex> lock(sMutex);
    try {
        auto [it, added] = sIDs->try_emplace(Key(inName), uint32_t(sIDs->size() + 1));
        return it->second;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

V8ZVariables::Entry* V8ZVariables::FindByIDSlow(uint32_t inID, const unsigned char* inName, bool inCreate)
{
    Entry* e = inCreate ? FindOrCreate(inName) : Find(inName);
    if (e == nullptr || inID == 0)
        return e;
    try {
        if (inID >= fByID.size()) {
            fByID.resize(size_t(inID) + 1 + (size_t(inID) >> 2), nullptr);
            fByIDData = fByID.data();
            fByIDCount = uint32_t(fByID.size());
        }
        fIDsSet.push_back(inID);
        fByID[inID] = e;
    } catch (const std::bad_alloc&) {
        // Found by name again next time.
    }
    return e;
}

bool V8ZVariables::Remove(const unsigned char* inName)
{
    if (inName == nullptr || inName[0] == 0)
        return false;
    auto it = fEntries.find(Key(inName));
    if (it == fEntries.end())
        return false;
    Entry* entry = &it->second;
    for (CacheSlot& slot : fCache)
        if (slot.fEntry == entry)
            slot = CacheSlot{};
    for (uint32_t id : fIDsSet)
        if (fByID[id] == entry)
            fByID[id] = nullptr;
    ++*fRemovals;
    DisposeCV(&entry->fValue);
    fEntries.erase(it);
    for (auto n = fNames.begin(); n != fNames.end(); ++n)
        if (n->fEntry == entry) {
            fNames.erase(n);
            break;
        }
    return true;
}

void V8ZVariables::Clear()
{
    for (uint32_t id : fIDsSet)
        fByID[id] = nullptr;
    fIDsSet.clear();
    // An empty table has an empty cache (Remove clears the slots it empties).
    if (!fEntries.empty())
        fCache.fill(CacheSlot{});
    if (fEntries.empty())
        return;   // nothing to dispose, and no buckets to wipe
    ++*fRemovals;
    for (auto& [name, entry] : fEntries)
        DisposeCV(&entry.fValue);
    fEntries.clear();
    fNames.clear();
}

void V8ZVariables::GetVariableNames(std::vector<ovak::VString>& outNames) const
{
    outNames.reserve(outNames.size() + fNames.size());
    for (const NamedEntry& named : fNames)
        outNames.push_back(ovak::VString(named.fName.data(), named.fName.size(), ovak::VTC_UTF_8));
}

void V8ZVariables::GetVariableEntries(std::vector<std::pair<ovak::VString, Entry*>>& outEntries) const
{
    outEntries.reserve(outEntries.size() + fNames.size());
    for (const NamedEntry& named : fNames)
        outEntries.emplace_back(ovak::VString(named.fName.data(), named.fName.size(), ovak::VTC_UTF_8), named.fEntry);
}

uint64_t V8ZVariables::GetStampSum() const
{
    uint64_t sum = 0;
    for (const auto& [name, entry] : fEntries)
        sum += entry.fStamp;
    return sum;
}

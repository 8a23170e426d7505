// The variable table: names are folded to ASCII lower case so that "vA" and
// "va" are one variable, as the language treats identifiers.
#include "interpreter/VVariableTable.h"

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

size_t vt_Slot(const unsigned char* inName)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(inName);
    return size_t((a >> 3) ^ (a >> 9));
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

}  // namespace

V8ZVariables::Entry* V8ZVariables::CacheLookup(const unsigned char* inName) const
{
    const CacheSlot& slot = fCache[vt_Slot(inName) % kCacheSize];
    if (slot.fName == inName && slot.fKey != nullptr && vt_SameName(inName, *slot.fKey))
        return slot.fEntry;
    return nullptr;
}

void V8ZVariables::CacheStore(const unsigned char* inName, const std::string* inKey, Entry* inEntry)
{
    CacheSlot& slot = fCache[vt_Slot(inName) % kCacheSize];
    slot.fName = inName;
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
    }
    CacheStore(inName, &it->first, &it->second);
    return &it->second;
}

void V8ZVariables::Clear()
{
    // Entries are only ever removed here, so an empty table has an empty cache.
    if (!fEntries.empty())
        fCache.fill(CacheSlot{});
    for (auto& [name, entry] : fEntries)
        DisposeCV(&entry.fValue);
    fEntries.clear();
}

/*
 * Converts each distinct length-prefixed token string to a VString once and returns the stored
 * string for repeats. The bytes sit in one growing buffer, and an entry in the set holds an offset
 * into it plus an index into the converted strings. Hashing and comparing read the bytes back
 * through the map, so a lookup needs them in the buffer first.
 */
#include "interpreter/context/detail/V8ZTokenStringMap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "interpreter/context/VVariableTable.h"
#include "values/tokens/TokenFormat.h"

V8ZTokenStringMap::V8ZTokenStringMap() : fEntries(16, Hash{this}, Equal{this}) { fEntries.max_load_factor(1.0f); }

V8ZTokenStringMap::~V8ZTokenStringMap() { std::free(fBuffer); }

size_t V8ZTokenStringMap::Hash::operator()(const Entry& inEntry) const
{
    return size_t(ComputeConstStringPtrHash(fMap->At(inEntry.fOffset)));
}

bool V8ZTokenStringMap::Equal::operator()(const Entry& inLeft, const Entry& inRight) const
{
    const unsigned char* l = fMap->At(inLeft.fOffset);
    const unsigned char* r = fMap->At(inRight.fOffset);
    return l[0] == r[0] && std::memcmp(l + 1, r + 1, l[0]) == 0;
}

const ovak::VString& V8ZTokenStringMap::GetString(const unsigned char* inTokenString)
{
    static const unsigned char kEmpty[1] = {0};
    if (inTokenString == nullptr)
        inTokenString = kEmpty;
    const size_t size = size_t(inTokenString[0]) + 1;
    // The bytes go to the free end of the buffer first: looked up there,
    // they stay only when they are new.
    if (fCapacity - fUsed < size) {
        // Entries hold offsets rather than pointers, so they survive a realloc that moves the
        // buffer.
        void* grown = std::realloc(fBuffer, fCapacity + kGrowth);
        if (grown == nullptr) {
            TokenStringToVString(inTokenString, fScratch);
            return fScratch;
        }
        fBuffer = static_cast<unsigned char*>(grown);
        fCapacity += kGrowth;
    }
    std::memcpy(fBuffer + fUsed, inTokenString, size);
    const Entry probe{uint32_t(fUsed), uint32_t(fStrings.size())};
    if (auto found = fEntries.find(probe); found != fEntries.end())
        return fStrings[found->fIndex];
    try {
        fStrings.emplace_back();
        TokenStringToVString(inTokenString, fStrings.back());
        fEntries.insert(probe);
    } catch (const std::bad_alloc&) {
        // The insert can throw after the string was added; removing it keeps the next index equal
        // to the string count.
        if (fStrings.size() > probe.fIndex)
            fStrings.pop_back();
        TokenStringToVString(inTokenString, fScratch);
        return fScratch;
    }
    // Until this line the copied bytes count as free space, so the next call overwrites them.
    fUsed += size;
    return fStrings.back();
}

// The texts of string tokens, converted once per language context: method
// lines hold their string literals as length-prefixed legacy Mac texts, and
// a line run again finds the Unicode text of each literal here instead of
// converting it again.
// Thread rule: one map per interpreted language context, used by its task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class V8ZTokenStringMap : public ovak::VObject {
public:
    V8ZTokenStringMap();
    ~V8ZTokenStringMap() override;
    V8ZTokenStringMap(const V8ZTokenStringMap&) = delete;
    V8ZTokenStringMap& operator=(const V8ZTokenStringMap&) = delete;

    // The Unicode text of a length-prefixed token string, converted on the
    // first request for those bytes. The reference stays valid until the
    // next conversion by this map: callers take what they need at once. When
    // the map cannot grow, the text is converted into a scratch string that
    // is not kept.
    const ovak::VString& GetString(const unsigned char* inTokenString);
    // The number of distinct token strings converted so far.
    size_t GetCount() const { return fStrings.size(); }

private:
    // Token strings are copied into one buffer that grows by kGrowth bytes;
    // the set keys are their offsets (the buffer moves when it grows), and
    // each offset's entry also gives the index of its converted text.
    static constexpr size_t kGrowth = 8192;
    struct Entry {
        uint32_t fOffset;
        uint32_t fIndex;
    };
    struct Hash {
        const V8ZTokenStringMap* fMap;
        size_t operator()(const Entry& inEntry) const;
    };
    struct Equal {
        const V8ZTokenStringMap* fMap;
        bool operator()(const Entry& inLeft, const Entry& inRight) const;
    };
    const unsigned char* At(uint32_t inOffset) const { return fBuffer + inOffset; }

    unsigned char* fBuffer = nullptr;
    size_t fUsed = 0;
    size_t fCapacity = 0;
    std::vector<ovak::VString> fStrings;
    std::unordered_set<Entry, Hash, Equal> fEntries;
    ovak::VString fScratch;
};

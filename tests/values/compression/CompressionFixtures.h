// Sample data shared by the codec and container tests: word-like text that
// compresses well, random bytes that do not, and handles built from bytes.
#pragma once

#include "platform/mac/MacHandles.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace codectest {

// The generator is seeded from inSeed alone, so equal arguments give equal bytes and a test can
// build the same text again for comparison. The result has no terminating zero.
inline std::vector<char> MakeText(size_t inSize, uint32_t inSeed = 7)
{
    static const char* const kWords[] = {"select", "records", "table", "field", "the", "of", "value",
                                         "method", "form", "array", "string", "blob", "query", "and",
                                         "process", "window", "\n", "if", "end", "for", "(", ")", ";"};
    std::mt19937 rng(inSeed);
    std::vector<char> out;
    out.reserve(inSize);
    while (out.size() < inSize) {
        const char* w = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
        // The size is tested per character, so the last word may be cut short, and the result is
        // exactly inSize bytes long.
        for (const char* p = w; *p && out.size() < inSize; p++)
            out.push_back(*p);
        if (out.size() < inSize)
            out.push_back(' ');
    }
    return out;
}

// Takes one draw per byte and keeps its low 8 bits.
inline std::vector<char> MakeRandom(size_t inSize, uint32_t inSeed = 11)
{
    std::mt19937 rng(inSeed);
    std::vector<char> out(inSize);
    for (char& c : out)
        c = char(rng());
    return out;
}

inline char** MakeHandle(const std::vector<char>& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    // An empty vector may have a null data pointer, so the copy is skipped; a failed allocation is
    // returned as null.
    if (h != nullptr && !inBytes.empty())
        std::memcpy(*h, inBytes.data(), inBytes.size());
    return h;
}

// Returns a separate copy that stays valid when the handle is later resized. A null handle and an
// empty one give the same empty vector.
inline std::vector<char> HandleBytes(char** inHandle)
{
    if (inHandle == nullptr)
        return {};
    return std::vector<char>(*inHandle, *inHandle + GetHandleSize(inHandle));
}

// Owns a handle for the length of a test.
struct StHandle {
    char** fHandle;
    explicit StHandle(char** inHandle) : fHandle(inHandle) {}
    ~StHandle() { effhandle(fHandle); }
    // A copy would release the same handle a second time.
    StHandle(const StHandle&) = delete;
    StHandle& operator=(const StHandle&) = delete;
};

}   // namespace codectest

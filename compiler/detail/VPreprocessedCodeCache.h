// What the compiler's reading of a method's code made of it, kept from one
// compile to the next: the packed tokens with object syntax rewritten as
// commands, and the syntax errors the parse found, for each method of the
// last few databases compiled. An entry serves only while the method's code
// is the one it was made from (the code key: the revision of the
// repository's tokens, or the stamp of a binary database's code resource)
// and while the database's structure and constants are as they were (the
// context key); otherwise the method is parsed again and its entry
// replaced.
// Thread rule: any task; the cache locks itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase;

struct VPreprocessedCode {
    struct Error {
        int fLine = 0;
        VString fMessage;
    };
    std::vector<uint8_t> fBytes;
    std::vector<Error> fErrors;
};

struct VPreprocessedCodeKey {
    // Where fCode comes from: a resource stamp and a tokens revision are
    // never compared with each other.
    bool fFromResource = false;
    uint64_t fCode = 0;
    int32_t fStructureStamp = 0;
    size_t fConstantLists = 0;
    bool operator==(const VPreprocessedCodeKey&) const = default;
};

class VPreprocessedCodeCache {
public:
    // The application's cache.
    static VPreprocessedCodeCache& Get();

    // The structure and constants part of a key for the database.
    static void GetContext(const V8ZDatabase* inDatabase, VPreprocessedCodeKey& ioKey);

    // The entry of a method made from that key, or null.
    std::shared_ptr<const VPreprocessedCode> Find(uint64_t inDatabaseSerial, int32_t inID,
                                                  const VPreprocessedCodeKey& inKey);
    void Store(uint64_t inDatabaseSerial, int32_t inID, const VPreprocessedCodeKey& inKey,
               std::shared_ptr<const VPreprocessedCode> inCode);
    // Forgets every entry.
    void Clear();

    // The databases whose entries are kept; the one used longest ago goes.
    static constexpr size_t kDatabases = 4;

private:
    struct Entry {
        VPreprocessedCodeKey fKey;
        std::shared_ptr<const VPreprocessedCode> fCode;
    };
    struct Methods {
        uint64_t fSerial = 0;
        std::unordered_map<int32_t, Entry> fByID;
    };
    // Moves the database's methods to the front, made when asked.
    Methods* _Use(uint64_t inSerial, bool inCreate);

    std::mutex fLock;
    std::list<Methods> fDatabases;   // the one used last first
};

}   // namespace ovak

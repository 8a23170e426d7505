/*
 * Keeps preprocessed method code per database, so that a method whose key has not changed need not
 * be preprocessed again. Databases are told apart by their serial and stand in a list with the
 * most recently used first; within one, entries are found by method ID. A caller fills the key's
 * context with GetContext, adds the code's own stamp or revision, then calls Find and, after a
 * miss, Store. Find, Store and Clear take the lock themselves.
 */
#include "compiler/detail/VPreprocessedCodeCache.h"

#include "database/V8ZDatabase.h"
#include "language/definition/V8ZConstantsManager.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

VPreprocessedCodeCache& VPreprocessedCodeCache::Get()
{
    static VPreprocessedCodeCache sCache;
    return sCache;
}

// Both fields are zeroed first, so a missing database, base or constants manager gives a defined
// key instead of leftovers from the caller.
void VPreprocessedCodeCache::GetContext(const V8ZDatabase* inDatabase, VPreprocessedCodeKey& ioKey)
{
    ioKey.fStructureStamp = 0;
    ioKey.fConstantLists = 0;
    if (inDatabase == nullptr)
        return;
    if (const CDB8ZBase* base = inDatabase->GetDB8ZBase())
        ioKey.fStructureStamp = base->GetStructureStamp();
    if (const V8ZConstantsManager* constants = inDatabase->GetConstantsManager())
        ioKey.fConstantLists = constants->GetListCount();
}

// Must be called with fLock held, since even a lookup reorders the list. The pointer returned is
// valid while that lock is kept.
VPreprocessedCodeCache::Methods* VPreprocessedCodeCache::_Use(uint64_t inSerial, bool inCreate)
{
    for (auto it = fDatabases.begin(); it != fDatabases.end(); ++it) {
        if (it->fSerial == inSerial) {
            // Splicing relinks the node without copying its methods.
            if (it != fDatabases.begin())
                fDatabases.splice(fDatabases.begin(), fDatabases, it);
            return &fDatabases.front();
        }
    }
    if (!inCreate)
        return nullptr;
    // The last node is the database unused for longest, so it makes room before the new one is
    // added.
    if (fDatabases.size() >= kDatabases)
        fDatabases.pop_back();
    fDatabases.emplace_front();
    fDatabases.front().fSerial = inSerial;
    return &fDatabases.front();
}

std::shared_ptr<const VPreprocessedCode> VPreprocessedCodeCache::Find(uint64_t inDatabaseSerial, int32_t inID,
                                                                      const VPreprocessedCodeKey& inKey)
{
    std::lock_guard<std::mutex> lock(fLock);
    Methods* methods = _Use(inDatabaseSerial, false);
    if (methods == nullptr)
        return nullptr;
    auto it = methods->fByID.find(inID);
    // A stale entry is left in place; the Store that follows a new preprocessing overwrites it.
    if (it == methods->fByID.end() || !(it->second.fKey == inKey))
        return nullptr;
    return it->second.fCode;
}

void VPreprocessedCodeCache::Store(uint64_t inDatabaseSerial, int32_t inID, const VPreprocessedCodeKey& inKey,
                                   std::shared_ptr<const VPreprocessedCode> inCode)
{
    std::lock_guard<std::mutex> lock(fLock);
    Methods* methods = _Use(inDatabaseSerial, true);
    // Storing null removes the method's entry.
    if (inCode == nullptr) {
        methods->fByID.erase(inID);
        return;
    }
    Entry& entry = methods->fByID[inID];
    entry.fKey = inKey;
    entry.fCode = std::move(inCode);
}

void VPreprocessedCodeCache::Clear()
{
    std::lock_guard<std::mutex> lock(fLock);
    fDatabases.clear();
}

}   // namespace ovak

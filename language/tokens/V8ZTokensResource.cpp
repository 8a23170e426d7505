// Storing a tokenized method as a resource of a binary database: the
// installed store (the methods layer's resource repository) packs and
// writes it, so that there is one packer and one writer of method
// resources.
#include <atomic>

#include "language/tokens/V8ZTokens.h"

using namespace ovak;

namespace {

constexpr int16_t kTokRes_NoStore = -38;

std::atomic<const VTokensResourceStore*> sStore{nullptr};

}  // namespace

void SetTokensResourceStore(const VTokensResourceStore* inStore) { sStore.store(inStore, std::memory_order_release); }

int16_t V8ZTokens::WriteResource(V8ZDatabase* inDatabase, int inID) const
{
    const VTokensResourceStore* store = sStore.load(std::memory_order_acquire);
    if (store == nullptr || inDatabase == nullptr)
        return kTokRes_NoStore;
    return store->WriteMethod(inDatabase, inID, *this);
}

int16_t V8ZTokens::AddResource(V8ZDatabase* inDatabase, int* outID) const
{
    if (outID != nullptr)
        *outID = 0;
    const VTokensResourceStore* store = sStore.load(std::memory_order_acquire);
    if (store == nullptr || inDatabase == nullptr)
        return kTokRes_NoStore;
    return store->AddMethod(inDatabase, *this, outID);
}

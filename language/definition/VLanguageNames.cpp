// The installed language names and method catalogue walker, with the
// neutral answers used while no database layer has installed its own.
#include "language/definition/VLanguageNames.h"

#include <atomic>

namespace ovak {

namespace {

const VLanguageNames sNeutralNames;
std::atomic<const VLanguageNames*> sNames{nullptr};
std::atomic<VMethodCatalogueWalker> sWalker{nullptr};

}  // namespace

const VLanguageNames& GetLanguageNames()
{
    const VLanguageNames* names = sNames.load(std::memory_order_acquire);
    return names != nullptr ? *names : sNeutralNames;
}

void SetLanguageNames(const VLanguageNames* inNames) { sNames.store(inNames, std::memory_order_release); }

void SetMethodCatalogueWalker(VMethodCatalogueWalker inWalker) { sWalker.store(inWalker, std::memory_order_release); }

bool WalkMethodCatalogue(const V8ZDatabase& inDatabase, const VMethodNameVisitor& inVisit)
{
    VMethodCatalogueWalker walker = sWalker.load(std::memory_order_acquire);
    return walker != nullptr && walker(inDatabase, inVisit);
}

}  // namespace ovak

// The set of the components present.
#include "platform/core/VComponentManager.h"

#include <mutex>
#include <set>
#include <string>

namespace ovak {

namespace {

// Answers whether a component kind is present from one process-wide set of strings, with each
// look-up or change made under the same mutex.
std::mutex& ComponentsMutex()
{
    static std::mutex sMutex;
    return sMutex;
}

std::set<std::string>& PresentComponents()
{
    // Built at first use, so the starting entry is inserted once and a later removal of it lasts.
    static std::set<std::string> sPresent{VComponentManager::kWebViewKind};
    return sPresent;
}

}   // namespace

bool VComponentManager::IsComponentAvailable(const VString& inKind)
{
    std::lock_guard<std::mutex> guard(ComponentsMutex());
    return PresentComponents().count(inKind.ToStdString()) != 0;
}

void VComponentManager::SetComponentAvailable(const VString& inKind, bool inAvailable)
{
    std::lock_guard<std::mutex> guard(ComponentsMutex());
    if (inAvailable)
        PresentComponents().insert(inKind.ToStdString());
    else
        PresentComponents().erase(inKind.ToStdString());
}

}   // namespace ovak

// The registered settings appliers.
#include "opening/VSettingsAppliers.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {
std::mutex sLock;
std::vector<SettingsApplier>& Appliers()
{
    static std::vector<SettingsApplier> sAppliers;
    return sAppliers;
}
}   // namespace

void AddApplicationSettingsApplier(SettingsApplier inApplier)
{
    std::lock_guard<std::mutex> g(sLock);
    auto& all = Appliers();
    if (inApplier != nullptr && std::find(all.begin(), all.end(), inApplier) == all.end())
        all.push_back(inApplier);
}

void CallApplicationSettingsAppliers(ovak::VPreferences* inSettings)
{
    // The list is copied under the lock and the appliers run after it is released, so an applier
    // may itself call AddApplicationSettingsApplier without blocking on sLock; one added that way
    // is first called on the next round.
    std::vector<SettingsApplier> copy;
    {
        std::lock_guard<std::mutex> g(sLock);
        copy = Appliers();
    }
    for (SettingsApplier a : copy)
        a(inSettings);
}

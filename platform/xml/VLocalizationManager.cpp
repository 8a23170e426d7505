// The localization manager's folder list.
#include "platform/core/VLocalizationManager.h"

namespace ovak {

VLocalizationManager::VLocalizationManager() = default;
VLocalizationManager::~VLocalizationManager() = default;

VFolder* VLocalizationManager::GetLocalizationFolder() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fFolders.empty() ? nullptr : fFolders.front().Get();
}

void VLocalizationManager::AppendLocalizationFolder(VFolder* inFolder)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fFolders.emplace_back(inFolder);
}

std::vector<VRefPtr<VFolder>> VLocalizationManager::GetLocalizationFolders() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fFolders;
}

void VLocalizationManager::ClearLocalizationFolders()
{
    std::lock_guard<std::mutex> lock(fMutex);
    fFolders.clear();
}

}  // namespace ovak

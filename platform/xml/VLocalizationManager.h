// The localization manager's list of localization folders (the folders
// holding the localized string files, in search order). The reading of the
// localized files builds on this list.
// Thread rule: filled at start-up on the main task; read from any task
// afterwards (the list is guarded by a lock).
#pragma once

#include <mutex>
#include <vector>

#include "platform/core/VFolder.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VLocalizationManager : public VObject, public IRefCountable {
public:
    VLocalizationManager();
    ~VLocalizationManager() override;

    // The first localization folder, or null when the list is empty or its
    // first entry is null. No count is added: retain it to keep it.
    VFolder* GetLocalizationFolder() const;
    // Adds a folder at the end of the list (a null entry is kept as given).
    void AppendLocalizationFolder(VFolder* inFolder);
    std::vector<VRefPtr<VFolder>> GetLocalizationFolders() const;
    void ClearLocalizationFolders();

private:
    mutable std::mutex fMutex;
    std::vector<VRefPtr<VFolder>> fFolders;
};

}  // namespace ovak

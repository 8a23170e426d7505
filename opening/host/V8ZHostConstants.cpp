// The constants step of the host database's opening: a new constants
// manager that chains the built-in dialogs' lists and then the database's
// own list, read from the XLIFF files of its resources folder and, for a
// binary database, the "8ZK#" resources of its resource store.
#include <memory>
#include <utility>
#include <vector>

#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VSmartConstants.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/host/detail/V8ZDatabaseConstants.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "project/V8ZProductFolders.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace {

// The constants the smart constants of a database read: the host's, else
// the built-in dialogs'.
const V8ZConstantsManager* ConstantsFor(V8ZDatabase_application* inDatabase)
{
    if (inDatabase != nullptr && inDatabase->GetConstantsManager() != nullptr)
        return inDatabase->GetConstantsManager();
    return gDatabase_dial8z != nullptr ? gDatabase_dial8z->GetConstantsManager() : nullptr;
}

bool GroupConstants(V8ZDatabase_application* inDatabase, int32_t inGroup,
                    std::vector<std::pair<int32_t, int32_t>>& outEntries)
{
    const V8ZConstantsManager* constants = ConstantsFor(inDatabase);
    const V8ZConstantGroup* group =
        constants != nullptr ? constants->GetFirstGroupContentsByResourceID(int16_t(inGroup)) : nullptr;
    if (group == nullptr)
        return false;
    for (const V8ZConstant* c : *group)
        outEntries.emplace_back(c->GetGroup(), c->GetIndex());
    return true;
}

bool ConstantName(V8ZDatabase_application* inDatabase, int32_t inGroup, int32_t inIndex, VString& outName)
{
    const V8ZConstantsManager* constants = ConstantsFor(inDatabase);
    return constants != nullptr && constants->GetName(int16_t(inGroup), int16_t(inIndex), outName);
}

// The application's own constants when no built-in dialogs base holds them:
// one list from the "x-8ZK#" groups of the application's resources folder,
// read once and kept for the life of the program.
const V8ZConstantsManager* ApplicationConstants()
{
    static const V8ZConstantsManager* sConstants = [] {
        auto* constants = new V8ZConstantsManager;
        VFilePath resources;
        if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
            return constants;
        resources.ToFolder();
        VRefPtr<VFolder> folder = AdoptRef(new VFolder(resources));
        VRefPtr<V8ZLocalizationManager> strings = AdoptRef(V8ZLocalizationManager::Create(
            nullptr, V8ZLocalizationManager::GetApplicationDefaultDialect(), folder.Get()));
        VRefPtr<V8ZConstantList> list = AdoptRef(V8ZConstantList::Create(strings.Get(), nullptr, nullptr));
        constants->Register(list.Get());
        return constants;
    }();
    return sConstants;
}

}  // namespace

void opening_InstallSmartConstantsHost()
{
    VSmartConstantsHost host;
    host.fGetGroupConstants = &GroupConstants;
    host.fGetConstantName = &ConstantName;
    VSmartConstants_SetHost(host);
}

std::unique_ptr<V8ZConstantsManager> opening_NewDatabaseConstants(VFolder* inResources, CPseudoResContainer* inStore,
                                                                  VRefPtr<V8ZLocalizationManager>& outLocalization)
{
    auto constants = std::make_unique<V8ZConstantsManager>();
    if (gDatabase_dial8z != nullptr && gDatabase_dial8z->GetConstantsManager() != nullptr)
        constants->RegisterAll(*gDatabase_dial8z->GetConstantsManager());
    else
        constants->RegisterAll(*ApplicationConstants());

    // A constant file that does not parse leaves one error, naming the
    // file, on the task's stack; the other files are read all the same.
    // Every database holds a localization manager; without a Resources
    // folder it has no texts of its own.
    outLocalization = AdoptRef(
        V8ZLocalizationManager::Create(nullptr, V8ZLocalizationManager::GetApplicationDefaultDialect(),
                                       inResources != nullptr && inResources->Exists() ? inResources : nullptr));
    VRefPtr<V8ZConstantList> own = AdoptRef(V8ZConstantList::Create(outLocalization.Get(), nullptr, inStore));
    constants->Register(own.Get());
    return constants;
}

bool V8ZDatabase_application::_Init_Constants(bool inWithResources)
{
    VRefPtr<VFolder> resources = AdoptRef(RetainResourcesFolder());
    fConstants = opening_NewDatabaseConstants(
        resources.Get(),
        inWithResources ? (fResourceStore != nullptr ? fResourceStore : GetFirstResourceContainer()) : nullptr,
        fConstantsLocalization);
    opening_InstallSmartConstantsHost();
    return true;
}

}  // namespace ovak

// The settings writer and the flush of the settings layers. The layer files
// are the ones the opening reads: "settings.8ZSettings" in the project's
// "Sources" folder (or a binary structure's "Settings" folder), in the
// database package's "Settings" folder, and in the "Settings" folder beside
// the data file. A missing folder is made; each file is written through a
// temporary file renamed over it. A binary structure's own layer is its
// settings resource.
#include "opening/folders/V8ZSettingsWriter.h"

#include <mutex>

#include "database/V8ZUserLockManager.h"
#include "resources/VDBSettingsDelegate.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/host/V8ZOpeningSettings.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

const char kSettingsFileName[] = "settings.8ZSettings";
const char kSettingsFolderName[] = "Settings";

std::recursive_mutex& SettingsWriterLock()
{
    static std::recursive_mutex sLock;
    return sLock;
}

[[nodiscard]] bool SaveLayer(VPreferences* inLayer, const VFilePath& inPath)
{
    VFilePath folder;
    if (!inPath.GetFolder(folder))
        return false;
    VFolder parent(folder);
    if (!parent.Exists() && parent.CreateRecursive() != VE_OK)
        return false;
    return inLayer->SaveToFile(inPath) == VE_OK;
}

[[nodiscard]] bool SaveResourceLayer(VPreferences* inLayer, CPseudoResContainer* inStore)
{
    VRefPtr<VValueBag> bag = AdoptRef(inLayer->RetainBagCopy());
    if (!bag || !VDBSettingsDelegate::WritePreferences(inStore, *bag)) {
        vThrowError(VE_FILE_CANNOT_WRITE, VString("The settings of the structure cannot be written."));
        return false;
    }
    inLayer->SetModified(false);
    return true;
}

// The innermost writer of the current task, whose lock a writer made
// inside it shares (the settings lock is not re-entrant).
thread_local V8ZSettingsWriter* tCurrentWriter = nullptr;

}  // namespace

bool opening_GetSettingsLayerPath(E8ZSettingsLayer inLayer, const VFile* inStructure, const VFile* inDataFile,
                                  VFilePath& outPath)
{
    switch (inLayer) {
        case eSettingsLayer_Structure: {
            if (inStructure == nullptr)
                return false;
            const VFilePath& spath = inStructure->GetPath();
            if (!spath.MatchExtension(VString("8ZProject")) || !spath.GetFolder(outPath))
                return false;
            outPath.ToSubFolder(VString("Sources"));
            outPath.ToSubFile(VString(kSettingsFileName));
            return true;
        }
        case eSettingsLayer_User:
            if (inStructure == nullptr || !opening_GetPackageFolder(*inStructure, outPath))
                return false;
            outPath.ToSubFolder(VString(kSettingsFolderName)).ToSubFile(VString(kSettingsFileName));
            return true;
        case eSettingsLayer_UserData:
            if (inDataFile == nullptr || !inDataFile->GetPath().GetFolder(outPath))
                return false;
            outPath.ToSubFolder(VString(kSettingsFolderName)).ToSubFile(VString(kSettingsFileName));
            return true;
    }
    return false;
}

bool opening_FlushDatabaseSettings(VOpeningSettings& ioSettings, const VFile* inStructure, const VFile* inDataFile,
                                   CPseudoResContainer* inStore)
{
    std::lock_guard<std::recursive_mutex> lock(SettingsWriterLock());
    const struct {
        E8ZSettingsLayer fLayer;
        VPreferences* fSettings;
        IPreferencesDelegate* fDelegate;
    } layers[] = {
        {eSettingsLayer_UserData, ioSettings.fUserData.Get(), ioSettings.fUserDataDelegate.Get()},
        {eSettingsLayer_User, ioSettings.fUser.Get(), ioSettings.fUserDelegate.Get()},
        {eSettingsLayer_Structure, ioSettings.fStructure.Get(), nullptr},
    };
    for (const auto& layer : layers) {
        if (layer.fSettings == nullptr || !layer.fSettings->IsModified())
            continue;
        // A layer kept elsewhere (a remote client's, on the server) goes
        // through its delegate; a refused write keeps it modified.
        if (layer.fDelegate != nullptr) {
            VRefPtr<VValueBag> bag = AdoptRef(layer.fSettings->RetainBagCopy());
            if (!bag || !layer.fDelegate->DoWritePreferences(*bag)) {
                vThrowError(VE_FILE_CANNOT_WRITE, VString("The settings could not be saved on the server."));
                return false;
            }
            layer.fSettings->SetModified(false);
            continue;
        }
        if (layer.fLayer == eSettingsLayer_Structure && inStructure != nullptr &&
            opening_IsBinaryStructure(inStructure->GetPath())) {
            if (inStore != nullptr && !SaveResourceLayer(layer.fSettings, inStore))
                return false;
            continue;
        }
        VFilePath path;
        // A layer without a file of its own keeps its changes in memory.
        if (!opening_GetSettingsLayerPath(layer.fLayer, inStructure, inDataFile, path))
            continue;
        if (!SaveLayer(layer.fSettings, path))
            return false;
    }
    return true;
}

bool opening_FlushDatabaseSettings(V8ZDatabase_application* inDatabase)
{
    if (inDatabase == nullptr)
        return true;
    const bool settings = opening_FlushDatabaseSettings(inDatabase->GetSettings(), inDatabase->GetStructureFile(),
                                                        inDatabase->GetDataFile(),
                                                        inDatabase->GetFirstResourceContainer());
    // The user's preferences of the database go with them.
    return inDatabase->_SaveUserPreferences() && settings;
}

V8ZSettingsWriter::V8ZSettingsWriter(V8ZDatabase* inDatabase, V8ZUserLock* inLock)
{
    if (inDatabase != nullptr && inDatabase == gDatabase_application)
        fHost = gDatabase_application;
    fOuter = tCurrentWriter;
    tCurrentWriter = this;
    if (fHost == nullptr) {
        // Another database's changes go into a layer of nobody's: lost when
        // the writer ends, and no lock is needed for them.
        fSettings = AdoptRef(new VPreferences);
        return;
    }
    if (inLock == nullptr && fOuter != nullptr)
        inLock = fOuter->fLock.Get();
    // Waits while another process or user holds the settings; without a
    // manager or an answer from it the change still goes ahead.
    if (V8ZUserLockManager* manager = fHost->GetUserLockManager())
        fLock = AdoptRef(manager->AcquireDatabaseSettings(V8ZUserLockManager::kLockOption_Retry, inLock));
    VPreferences* layer = fHost->GetDatabaseSettings();
    if (layer != nullptr)
        fSettings = layer;
    else
        fSettings = AdoptRef(new VPreferences);
}

V8ZSettingsWriter::~V8ZSettingsWriter()
{
    // A file that cannot be written leaves its layer changed for the next
    // flush; the error stays on the task's stack.
    if (fHost != nullptr)
        (void)opening_FlushDatabaseSettings(fHost);
    fSettings = nullptr;
    fLock = nullptr;
    tCurrentWriter = fOuter;
}

}  // namespace ovak

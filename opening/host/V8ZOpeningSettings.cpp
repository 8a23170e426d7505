// Reading the settings layers of the host database at opening; a settings
// file (or a binary structure's settings resource) that exists but cannot
// be read stops the opening with its path and the database's name.
#include "opening/host/V8ZOpeningSettings.h"

#include <string>

#include "resources/VDBSettingsDelegate.h"
#include "opening/chain/V8ZOpeningChain.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VBagKey.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

const char kSettingsFileName[] = "settings.8ZSettings";
const char kSettingsFolderName[] = "Settings";

// Same key as the database settings' "allow_user_settings".
const StBagKeyWithDefault<bool, VBoolean>& AllowUserSettingsKey()
{
    // The default is false: user settings stay off unless a setting turns them on.
    static const StBagKeyWithDefault<bool, VBoolean> sKey("kestrune/general", "allow_user_settings", false);
    return sKey;
}

// Pushes the one error that callers leave behind for an unreadable layer. inPath is display text
// rather than a real path for packed and binary structures, where the entry or resource is added
// after a colon.
void PushSettingsError(const VString& inPath, const VString& inDatabaseName)
{
    VString message("The settings file \"");
    (message += inPath) += "\" cannot be read.";
    auto* err = new VErrorBase(VE_STREAM_BAD_DATA);
    err->SetMessage(message);
    err->SetString("path", inPath);
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
}

// A layer from a file: empty when the file is missing, false when it cannot
// be read.
bool LoadLayer(const VFilePath& inPath, VPreferences* inParent, const VString& inDatabaseName,
               VRefPtr<VPreferences>& outLayer)
{
    // The layer is made before the file is looked for, so a missing file still gives an empty
    // layer linked to inParent, and callers can use it as the parent of the next one.
    outLayer = AdoptRef(new VPreferences(inParent));
    VFile file(inPath);
    if (!file.Exists())
        return true;
    StErrorMark errorMark;
    VError err = outLayer->LoadFromFile(inPath);
    // The loader's errors go before the error naming the database is pushed; in the other order
    // that one would be dropped too.
    errorMark.Drop();
    if (err != VE_OK) {
        PushSettingsError(inPath.GetPath(), inDatabaseName);
        return false;
    }
    return true;
}

// The size is compared first because the subtraction is unsigned: with a 3-character text and a
// 5-character end it would wrap to a huge position.
bool openingsettings_EndsWith(const std::string& inText, const std::string& inEnd)
{
    return inText.size() >= inEnd.size() && inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// The settings entry of a packed project: 1 read, 0 absent, -1 unreadable.
int ReadPackedSettings(const VFilePath& inArchive, std::string& outText)
{
    StErrorDrop drop;   // an unreadable archive is an answer here
    VRefPtr<VZipArchive> zip = AdoptRef(VZipArchive::Open(inArchive, VString()));
    if (zip == nullptr)
        return -1;
    // The first matching entry wins, at the root of the archive or below a folder. The slash in
    // the compared end keeps out a name such as "MySources/settings.8ZSettings".
    for (const VZipEntryInfo& e : zip->GetEntries()) {
        const std::string entry = e.fName.ToStdString();
        if (e.fIsFolder || (entry != "Sources/settings.8ZSettings" &&
                            !openingsettings_EndsWith(entry, "/Sources/settings.8ZSettings")))
            continue;
        // The CRC-32 is checked as the entry is read.
        VMemoryBuffer<> content;
        // A damaged entry gives -1 and not 0, so that it stops the opening instead of passing for
        // a project without settings.
        if (zip->ReadEntry(e, content, uint64_t(64) << 20) != VE_OK)
            return -1;
        outText.assign(static_cast<const char*>(content.GetDataPtr()), content.GetDataSize());
        return 1;
    }
    return 0;
}

// The structure layer of a binary structure: the settings resource of its
// store (an empty layer without a store or without the resource).
bool LoadResourceLayer(CPseudoResContainer* inStore, const VFilePath& inStructure, VPreferences* inParent,
                       const VString& inDatabaseName, VRefPtr<VPreferences>& outLayer)
{
    // As in LoadLayer, the layer exists even when there is nothing to read, and its values then
    // come from inParent.
    outLayer = AdoptRef(new VPreferences(inParent));
    if (inStore == nullptr)
        return true;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    StErrorMark errorMark;
    const bool read = VDBSettingsDelegate::ReadPreferences(inStore, *bag);
    errorMark.Drop();
    if (!read) {
        VString where(inStructure.GetPath());
        where += ":DBSt 0";
        PushSettingsError(where, inDatabaseName);
        return false;
    }
    outLayer->SetBag(*bag);
    // Cleared after the bag is set, so that a layer just read does not count as changed.
    outLayer->SetModified(false);
    return true;
}

}  // namespace

// Whatever has neither of the two extensions counts as binary, a file without extension included.
bool opening_IsBinaryStructure(const VFilePath& inStructure)
{
    return !inStructure.MatchExtension(VString("8ZZ")) && !inStructure.MatchExtension(VString("8ZProject"));
}

// The most specific layer in use answers: user data, then user, then structure. A user data layer
// may be loaded and still be passed over, when fUserDataCurrent is false. The pointer is still
// owned by this object, and is null before the structure settings are read.
VPreferences* VOpeningSettings::GetDatabaseSettings() const
{
    if (fUserData && fUserDataCurrent)
        return fUserData.Get();
    if (fUser)
        return fUser.Get();
    return fStructure.Get();
}

// The structure layer alone decides, so a user file cannot turn user settings on or off. False
// while there is no structure layer.
bool VOpeningSettings::AllowsUserSettings() const
{
    return fStructure && fStructure->GetValue(AllowUserSettingsKey());
}

// A project file lies one folder below its package: "/Base/Project/Base.8ZProject" gives "/Base/",
// while "/Base/Base.8ZZ" gives its own folder "/Base/". After a false result outFolder may already
// be changed.
bool opening_GetPackageFolder(const VFile& inStructure, VFilePath& outFolder)
{
    if (!inStructure.GetPath().GetFolder(outFolder))
        return false;
    if (inStructure.GetPath().MatchExtension(VString("8ZProject"))) {
        VFilePath parent;
        if (!outFolder.GetParent(parent))
            return false;
        outFolder = parent;
    }
    return true;
}

// The structure layer is read first: it decides whether the user layer is read, and is that
// layer's parent. inStore is used for a binary structure only. On failure ioSettings may already
// hold new layers, so the caller must not go on with it.
bool opening_ReadStructureSettings(const VFile& inStructure, VPreferences* inDefaults, const VString& inDatabaseName,
                                   VOpeningSettings& ioSettings, CPseudoResContainer* inStore)
{
    const VFilePath& spath = inStructure.GetPath();
    if (opening_IsBinaryStructure(spath)) {
        if (!LoadResourceLayer(inStore, spath, inDefaults, inDatabaseName, ioSettings.fStructure))
            return false;
    } else if (spath.MatchExtension(VString("8ZZ"))) {
        ioSettings.fStructure = AdoptRef(new VPreferences(inDefaults));
        std::string text;
        // 0 (no settings entry) keeps the layer empty and is no failure; -1, or text that is not
        // valid XML, is one.
        int read = ReadPackedSettings(spath, text);
        if (read < 0 || (read > 0 && ioSettings.fStructure->LoadFromXML(text.data(), text.size()) != VE_OK)) {
            VString where(spath.GetPath());
            where += ":Sources/settings.8ZSettings";
            PushSettingsError(where, inDatabaseName);
            return false;
        }
    } else {
        VFilePath path;
        if (!spath.GetFolder(path))
            return false;
        // The settings lie beside the project file: "/Base/Project/Base.8ZProject" reads
        // "/Base/Project/Sources/settings.8ZSettings".
        path.ToSubFolder(VString("Sources")).ToSubFile(VString(kSettingsFileName));
        if (!LoadLayer(path, inDefaults, inDatabaseName, ioSettings.fStructure))
            return false;
    }
    // Emptied first, so that a user layer from an earlier reading does not outlive user settings
    // being turned off.
    ioSettings.fUser = nullptr;
    if (ioSettings.AllowsUserSettings()) {
        VFilePath path;
        if (opening_GetPackageFolder(inStructure, path)) {
            path.ToSubFolder(VString(kSettingsFolderName)).ToSubFile(VString(kSettingsFileName));
            if (!LoadLayer(path, ioSettings.fStructure.Get(), inDatabaseName, ioSettings.fUser))
                return false;
        }
    }
    return true;
}

namespace {

// Replaces what the failed file operation pushed since inDepth by the one
// error that names the database.
void PushConversionError(const VFilePath& inPath, const VString& inDatabaseName, StErrorMark& ioMark)
{
    // Dropping comes before pushing, or the new error would be lost with the old ones.
    ioMark.Drop();
    VString message("The settings folder \"");
    (message += inPath.GetPath()) += "\" cannot be converted.";
    auto* err = new VErrorBase(VE_FILE_CANNOT_WRITE);
    err->SetMessage(message);
    err->SetString("path", inPath.GetPath());
    err->SetString("database_name", inDatabaseName);
    _PushRetainedError(err);
}

// In inParent: "Preferences" becomes "Settings" when only the former exists.
bool RenamePreferencesFolder(const VFilePath& inParent, const VString& inDatabaseName)
{
    VFilePath settings = inParent, preferences = inParent;
    settings.ToSubFolder(VString(kSettingsFolderName));
    preferences.ToSubFolder(VString("Preferences"));
    // When both folders exist nothing is merged: "Settings" is used and "Preferences" stays
    // untouched.
    if (VFolder(settings).Exists() || !VFolder(preferences).Exists())
        return true;
    StErrorMark errorMark;
    if (VFolder(preferences).Rename(VString(kSettingsFolderName)) != VE_OK) {
        PushConversionError(preferences, inDatabaseName, errorMark);
        return false;
    }
    return true;
}

// In the "Settings" folder: <inSub>/<inOldFile> becomes <inNewFile>, and
// the emptied sub-folder goes.
bool MoveOldSettingsFile(const VFilePath& inSettings, const char* inSub, const char* inOldFile, const char* inNewFile,
                         const VString& inDatabaseName)
{
    VFilePath sub = inSettings;
    sub.ToSubFolder(VString(inSub));
    VFilePath old = sub;
    old.ToSubFile(VString(inOldFile));
    StErrorMark errorMark;
    // A missing old file is no error; the sub-folder may still be there from an earlier run and is
    // handled below.
    if (VFile(old).Exists()) {
        VFilePath target = inSettings;
        target.ToSubFile(VString(inNewFile));
        if (VFile(old).Move(target) != VE_OK) {
            PushConversionError(old, inDatabaseName, errorMark);
            return false;
        }
    }
    VFolder folder(sub);
    // Delete is reached only for an existing, empty folder, so a sub-folder holding other files is
    // kept and does not count as a failure.
    if (folder.Exists() && folder.IsEmpty() && folder.Delete() != VE_OK) {
        PushConversionError(sub, inDatabaseName, errorMark);
        return false;
    }
    return true;
}

}  // namespace

// Can run at each opening: once converted, there is nothing left to rename or move. A failure
// stops at that step and the earlier ones are not undone, so the next run goes on from there.
bool opening_ConvertSettingsFolders(const VFile& inStructure, const VFile* inDataFile, const VString& inDatabaseName)
{
    VFilePath package;
    if (!opening_GetPackageFolder(inStructure, package))
        return true;
    // The renaming comes first because the moves below look in "Settings" only, where the old
    // files of "Preferences" then are.
    if (!RenamePreferencesFolder(package, inDatabaseName))
        return false;
    VFilePath settings = package;
    settings.ToSubFolder(VString(kSettingsFolderName));
    // "Settings/Backup/Backup.xml" becomes "Settings/backup.8ZSettings", and likewise for
    // BuildApp. If the first move fails, the second is not tried.
    if (VFolder(settings).Exists() &&
        (!MoveOldSettingsFile(settings, "Backup", "Backup.xml", "backup.8ZSettings", inDatabaseName) ||
         !MoveOldSettingsFile(settings, "BuildApp", "BuildApp.xml", "buildApp.8ZSettings", inDatabaseName)))
        return false;
    VFilePath dataFolder;
    if (inDataFile != nullptr && inDataFile->GetPath().GetFolder(dataFolder)) {
        VFilePath dataSettings = dataFolder;
        dataSettings.ToSubFolder(VString(kSettingsFolderName));
        // A data file directly in the package folder shares the folder treated above, so it is
        // skipped. In a data folder only the folder's name is converted.
        if (dataSettings.GetPath() != settings.GetPath() && !RenamePreferencesFolder(dataFolder, inDatabaseName))
            return false;
    }
    return true;
}

// The data folder is compared with the package folder, not with the structure file's own: for
// "/Base/Project/Base.8ZProject", data in "/Base/" is at the same location, data in
// "/Base/Project/" is not. False when a file or folder is missing.
bool opening_StructureAndDataFilesHaveSameLocation(const VFile* inStructure, const VFile* inDataFile)
{
    VFilePath structureFolder, dataFolder;
    if (inStructure == nullptr || inDataFile == nullptr || !opening_GetPackageFolder(*inStructure, structureFolder) ||
        !inDataFile->GetPath().GetFolder(dataFolder))
        return false;
    return structureFolder.GetPath() == dataFolder.GetPath();
}

// Needs the structure settings read before, as they give the permission and the parent layer.
// Without a data file or permission there is no user data layer, and that is a success.
bool opening_ReadUserDataSettings(const VFile* inStructure, const VFile* inDataFile, const VString& inDatabaseName,
                                  VOpeningSettings& ioSettings)
{
    // Rebuilt for each data file: the layer of an earlier one goes.
    ioSettings.fUserData = nullptr;
    // Stays false until the layer is loaded, so after a failed load GetDatabaseSettings still
    // gives the user or structure layer.
    ioSettings.fUserDataCurrent = false;
    if (inDataFile == nullptr || !ioSettings.AllowsUserSettings())
        return true;
    VFilePath path;
    if (!inDataFile->GetPath().GetFolder(path))
        return true;
    path.ToSubFolder(VString(kSettingsFolderName)).ToSubFile(VString(kSettingsFileName));
    // A value missing beside the data is looked up in the user layer first, or directly in the
    // structure's when there is no user layer.
    VPreferences* parent = ioSettings.fUser ? ioSettings.fUser.Get() : ioSettings.fStructure.Get();
    if (!LoadLayer(path, parent, inDatabaseName, ioSettings.fUserData))
        return false;
    // Beside the structure, the user settings stay the database's.
    ioSettings.fUserDataCurrent = !opening_StructureAndDataFilesHaveSameLocation(inStructure, inDataFile);
    return true;
}

}  // namespace ovak

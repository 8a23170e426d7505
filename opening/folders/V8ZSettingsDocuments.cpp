// Settings documents: bags as XML documents, the default settings file,
// data file links, stored relative paths and the default data file.
#include "opening/folders/V8ZSettingsDocuments.h"

#include "prefs/V8ZSettingsDatabaseKeys.h"
#include "project/V8ZFileExtensions.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/detail/FolderSupport.h"
#include "platform/core/VError.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"

#include <cstring>

namespace ovak {

namespace {

// A stored relative path in the ':' syntax (folder names between ':', an
// empty name going up one folder), resolved against a folder.
bool settings_ResolveColonPath(const VFilePath& inFolder, const VString& inRelative, VFilePath& outPath)
{
    // Empty parts have to survive the split, since they carry the upward steps. With the leading
    // ':' already removed, "Data:Shop.8ZD" gives a subfolder and a file, while ":Shop.8ZD" gives
    // an empty part, so the path climbs one folder before adding the file.
    std::vector<VString> parts;
    inRelative.GetSubStrings(':', parts, true);
    VFilePath path(inFolder);
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        if (parts[i].IsEmpty()) {
            if (last)
                break;                // a trailing ':' names a folder
            VFilePath parent;
            // Climbing above the top fails the whole resolution and leaves outPath unwritten.
            if (!path.GetParent(parent))   // "::" goes up one folder
                return false;
            path = parent;
            continue;
        }
        // Only the last part becomes a file. In "Data:" the last part is empty, so "Data" is added
        // as a folder and the path ends there.
        if (last)
            path.ToSubFile(parts[i]);
        else
            path.ToSubFolder(parts[i]);
    }
    outPath = path;
    return true;
}

}  // namespace

void MakeBagXMLDocument(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID,
                        std::string& outUTF8)
{
    outUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!inDTDSystemID.IsEmpty()) {
        // The DOCTYPE must name the same element that DumpXML writes as root, hence the shared
        // inRootName.
        outUTF8 += "<!DOCTYPE " + inRootName.ToStdString() + " SYSTEM \"" + inDTDSystemID.ToStdString() + "\" >\n";
    }
    std::string body;
    inBag.DumpXML(body, inRootName, false);
    outUTF8 += body;
}

bool SaveBagToXSLTransformedFile(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID,
                                 const VFile* inStyleSheet, VFile* inFile)
{
    // Tested before anything is written, so a refused call leaves an existing file as it was.
    if (inFile == nullptr || inStyleSheet != nullptr)
        return false;
    std::string text;
    MakeBagXMLDocument(inBag, inRootName, inDTDSystemID, text);
    return inFile->SetContent(text.data(), VSize(text.size()), true) == VE_OK;
}

bool SaveBagToXMLFile(const VValueBag& inBag, const VString& inRootName, const VString& inDTDSystemID, VFile* inFile)
{
    // The null style sheet is what lets the call through; both save functions thus produce the
    // same text.
    return SaveBagToXSLTransformedFile(inBag, inRootName, inDTDSystemID, nullptr, inFile);
}

VValueBag* CreateBagFromXML(const VString& inXML, const VString& inRootName)
{
    const std::string bytes = inXML.ToStdString();
    auto* bag = new VValueBag();
    VString root;
    // The bag is held by a plain pointer, so each failing path has to release it before returning
    // null.
    if (bag->LoadFromXML(bytes.data(), bytes.size(), &root) != VE_OK) {
        bag->Release();
        return nullptr;
    }
    // An empty inRootName accepts any root element. A mismatch raises an error of its own, because
    // the text parsed well and the loader had nothing to report.
    if (!inRootName.IsEmpty() && !root.EqualToStringRaw(inRootName)) {
        VString message("unexpected root element: ");
        message.AppendString(root);
        vThrowError(VE_XML_PARSE, message);
        bag->Release();
        return nullptr;
    }
    return bag;
}

VFile* RetainDefaultDBSettingsFile()
{
    VFilePath resources;
    if (!GetToolboxFolderPath(FourCC("RSRC"), resources))
        return nullptr;
    VString name("default.");
    name.AppendString(k8ZSettingsExtension);
    auto* file = new VFile(VFilePath(resources, name));
    // The file object can be made for a path with nothing behind it, so existence is tested here
    // and callers can read null as no default settings.
    if (!file->Exists()) {
        file->Release();
        return nullptr;
    }
    return file;
}

void SetStructPathToData(VPreferences* ioUserPreferences, const VString& inDataPath)
{
    if (ioUserPreferences == nullptr)
        return;
    // The value is set before the change is announced, so anyone reacting to the announcement
    // finds the new path.
    ioUserPreferences->SetValue(SettingsDataStorage::data_path, inDataPath);
    ioUserPreferences->TellPrefsHaveChanged();
}

void GetStructPathToData(const VPreferences* inUserPreferences, VString& outDataPath)
{
    outDataPath.Clear();
    // Clearing again after a failed lookup guarantees an empty result whatever the lookup left in
    // the string.
    if (inUserPreferences != nullptr && !inUserPreferences->GetValue(SettingsDataStorage::data_path, outDataPath))
        outDataPath.Clear();
}

void ResolveStoredRelativPath(const VFilePath& inBaseFile, const VString& inStoredPath, VFilePath& outPath)
{
    outPath.Clear();
    if (inStoredPath.IsEmpty())
        return;
    VString stored(inStoredPath);
    // Only a leading '\\' triggers the conversion: "\\Data\\Shop.8ZD" becomes ":Data:Shop.8ZD",
    // while a full path such as "C:\\Data\\Shop.8ZD" keeps its separators and goes to
    // FromFullPath. Reading the first character relies on the empty test above.
    if (stored[0] == '\\')
        stored.ExchangeAll(UniChar('\\'), UniChar(':'));
    if (stored[0] != ':') {
        outPath.FromFullPath(stored);
        return;
    }
    // Remove counts from 1, so this drops the leading ':' marker. Left in place, it would split
    // into an empty first part and climb one folder too far.
    stored.Remove(1, 1);
    VFilePath folder;
    if (!inBaseFile.GetFolder(folder))
        return;
    if (!settings_ResolveColonPath(folder, stored, outPath))
        outPath.Clear();
}

VFile* RetainResolvedStoredRelativPath(const VFilePath& inBaseFile, const VString& inStoredPath)
{
    VFilePath path;
    ResolveStoredRelativPath(inBaseFile, inStoredPath, path);
    // A stored path that ends in ':' resolves to a folder and therefore gives no file object.
    // Existence on disk is not tested by this function.
    return path.IsFile() ? new VFile(path) : nullptr;
}

void ResolveStoredRelativePosixPath(const VFilePath& inBaseFile, const VString& inStoredPath, VFilePath& outPath)
{
    outPath.Clear();
    if (inStoredPath.IsEmpty())
        return;
    VFilePath folder;
    if (!inBaseFile.GetFolder(folder))
        return;
    // No leading marker is looked for and no conversion is made; the text goes as it stands to the
    // path constructor with the folder as base.
    outPath = VFilePath(folder, inStoredPath, FPS_POSIX);
}

VFile* RetainResolvedStoredRelativePosixPath(const VFilePath& inBaseFile, const VString& inStoredPath)
{
    VFilePath path;
    ResolveStoredRelativePosixPath(inBaseFile, inStoredPath, path);
    return path.IsFile() ? new VFile(path) : nullptr;
}

void GetDefaultReadOnlyDataFilePath(const VFilePath& inStructureFile, VFilePath& outPath)
{
    outPath.Clear();
    VFilePath folder;
    if (!inStructureFile.GetFolder(folder))
        return;
    // Works on a local copy, and outPath is filled only once the folder of the structure is known;
    // otherwise it stays empty.
    folder.ToSubFolder(k8ZDefaultDataFolderName);
    VString name(k8ZDefaultDataFileName);
    name.AppendUniChar('.').AppendString(k8ZDataFileExtension);
    outPath = folder;
    outPath.ToSubFile(name);
}

namespace {

const StBagKeyWithDefault<int, VLong>* settings_SchedulerKey(int32_t inKind)
{
    // Negative kinds are replaced before the switch, so they always end on a real key; null is
    // left for 0 and for numbers above 3.
    if (inKind < 0) {
        const St8ZFolderDatabase* application = Get8ZApplicationFolderDatabase();
        inKind = application != nullptr && application->fIsRemote ? 3 : 1;
    }
    switch (inKind) {
        case 1: return &SettingsCPU::for_mono;
        case 2: return &SettingsCPU::for_server;
        case 3: return &SettingsCPU::for_remote;
        default: return nullptr;
    }
}

}  // namespace

void LoadSchedulerValues(int32_t inKind, int16_t& outA, int16_t& outB, int16_t& outC, const VPreferences* inSettings)
{
    // Loaded first so that the three outputs are set on every path, including no settings and an
    // unknown kind.
    SchedulerValues values = GetStdSchedulerValues(1);
    const StBagKeyWithDefault<int, VLong>* key = inSettings != nullptr ? settings_SchedulerKey(inKind) : nullptr;
    if (key != nullptr)
        values = ConvertSettingToSchedulerValues(inSettings->GetValue(*key), values.fBusyWait);
    outA = values.fBusyMinimum;
    outB = values.fBusyWait;
    outC = values.fIdleMaximum;
}

void SaveSchedulerValues(int32_t inKind, int16_t inA, int16_t inB, int16_t inC, VPreferences* ioSettings)
{
    // Null settings and an unknown kind both end as a null key, and nothing is saved.
    const StBagKeyWithDefault<int, VLong>* key = ioSettings != nullptr ? settings_SchedulerKey(inKind) : nullptr;
    if (key == nullptr)
        return;
    ioSettings->SetValue(*key, int(ConvertSchedulerValuesToSetting(inA, inB, inC)));
}

void ConvertSchedulerValuesToV12(CPseudoResContainer* inContainer, VPreferences* ioSettings)
{
    if (ioSettings == nullptr)
        return;
    // The id serves both as resource number and as use kind, so resource 2 ends up in the server
    // setting.
    for (int32_t id = 1; id <= 3; ++id) {
        int16_t error = 0;
        char** handle = inContainer != nullptr ? inContainer->GetRes(FourCC("schd"), id, &error) : nullptr;
        // Kept when the container is null, the resource is absent or it is too short, so all three
        // settings are written in every case.
        int setting = -2;
        // Three int16 values take 6 bytes; the size is checked before any is copied.
        if (handle != nullptr && GetHandleSize(handle) >= 6) {
            int16_t a = 0, c = 0, b = 0;
            std::memcpy(&a, *handle, 2);
            std::memcpy(&c, *handle + 2, 2);
            std::memcpy(&b, *handle + 4, 2);
            // The resource holds the wait and the idle maximum in units 256 times larger than
            // those used here: a stored 2 becomes 512. The busy minimum is passed on unscaled.
            setting = int(ConvertSchedulerValuesToSetting(a, int16_t(b * 256), int16_t(c * 256)));
        }
        // The key can be dereferenced without a test because ids 1 to 3 each have one.
        ioSettings->SetValue(*settings_SchedulerKey(id), setting);
    }
}

}  // namespace ovak

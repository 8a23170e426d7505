// The read-only structure confirmation and the report of duplicate
// resources of a binary structure: the settings come from the store's
// "DBSt" resource, the question goes through the opening host, and the
// reports go to the maintenance tools.
#include "opening/host/detail/V8ZStructureChecks.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "resources/VDBSettingsDelegate.h"
#include "project/V8ZFileExtensions.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/chain/V8ZMaintenanceServices.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VTypes.h"
#include "platform/core/VValueBag.h"

namespace ovak {

namespace {

constexpr int32_t kReadOnlyStructureList = 1017;
constexpr int32_t kReadOnlyStructureItem = 39;
const char kReadOnlyStructureText[] =
    "The structure file can only be opened read-only: changes to the structure cannot be saved. Open it anyway?";

VString ReadOnlyStructureQuestion()
{
    VString text;
    V8ZLocalizationManager* localization = GetDialogsLocalizationManager();
    if (localization == nullptr ||
        !localization->LocalizeStrSharpCode(kReadOnlyStructureList, kReadOnlyStructureItem, text) || text.IsEmpty())
        text = VString(kReadOnlyStructureText);
    return text;
}

}  // namespace

bool opening_ConfirmReadOnlyStructure(CPseudoResContainer* inStore)
{
    VValueBag settings;
    if (inStore != nullptr && VDBSettingsDelegate::ReadPreferences(inStore, settings)) {
        bool found = false;
        const bool allowed = SettingsDevelopper::allow_read_only_structure.GetUsingPath(&settings, &found);
        if (found && allowed)
            return true;
    }
    return opening_Confirm(ReadOnlyStructureQuestion());
}

VString opening_ResourceTypeText(uint32_t inType)
{
    char chars[4] = {char(inType >> 24), char(inType >> 16), char(inType >> 8), char(inType)};
    bool printable = true;
    for (char c : chars)
        printable = printable && c >= 0x20 && c < 0x7F;
    if (printable)
        return VString(chars, 4);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", unsigned(inType));
    return VString(hex);
}

bool opening_ReportResourceDuplicates(const std::vector<std::pair<uint32_t, int32_t>>& inDuplicates,
                                      bool inReadOnlyStore, GenericDataTools* inTools)
{
    bool passed = true;
    for (const auto& [type, id] : inDuplicates) {
        int32_t item = kDuplicateDeletedWarning;
        GenericDataTools::EProblemKind kind = GenericDataTools::kProblem_Warning;
        if (inReadOnlyStore) {
            item = kDuplicateReadOnlyError;
            kind = GenericDataTools::kProblem_Error;
            passed = false;
        } else if (type == FourCC("CC8Z") || type == FourCC("FO8Z")) {
            item = kDuplicateRenumberedWarning;
        }
        if (inTools != nullptr)
            inTools->ReportProblem(kind, kDataToolsReportList, item,
                                   {opening_ResourceTypeText(type), VString(std::to_string(id).c_str())});
    }
    return passed;
}

namespace {

// The files of a folder whose extension is inExtension (compared without
// regard to case).
std::vector<std::string> FilesWithExtension(const std::filesystem::path& inFolder, const VString& inExtension)
{
    std::vector<std::string> names;
    std::error_code ec;
    const std::string wanted = "." + inExtension.ToStdString();
    for (std::filesystem::directory_iterator it(inFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string ext = it->path().extension().string();
        if (VString(ext.c_str()).EqualToString(VString(wanted.c_str()), false))
            names.push_back(it->path().filename().string());
    }
    return names;
}

VString PackageMismatchText(const VString& inStructurePath)
{
    VString text;
    V8ZLocalizationManager* localization = GetDialogsLocalizationManager();
    if (localization == nullptr ||
        !localization->LocalizeStringWithKey(VString("Warning. Package name and file name don't match."), text) ||
        text.IsEmpty())
        text = VString("Warning. Package name and file name don't match.");
    // The placeholder names the structure file; a text without it gets the
    // name appended.
    VString placeholder("{8zbFile}");
    if (text.Find(placeholder) > 0) {
        text.ExchangeAll(placeholder, inStructurePath);
    } else {
        text.AppendString(VString(" "));
        text.AppendString(inStructurePath);
    }
    return text;
}

}  // namespace

void opening_CheckDatabaseName(CDB8ZBase* inBase, const VFile& inStructure)
{
    if (inBase == nullptr || !inStructure.Exists())
        return;
    VFilePath folderPath;
    if (!inStructure.GetPath().GetFolder(folderPath))
        return;
    VString packageName;
    folderPath.GetName(packageName);
    const VIndex dot = packageName.Find(VString("."));
    if (dot >= 2)
        packageName.Truncate(dot - 1);
    if (packageName.IsEmpty())
        return;
    VString structureName;
    inStructure.GetNameWithoutExtension(structureName);

    VRefPtr<VValueBag> stored = AdoptRef(inBase->RetainExtraProperties());
    VString storedPackage, storedStructure, dataPath;
    const bool hasNames = stored && stored->GetString(StPackedDictionaryKey("package_name"), storedPackage) &&
                          stored->GetString(StPackedDictionaryKey("structure_file_name"), storedStructure);
    VString newDataPath;
    if (hasNames) {
        if (storedPackage.EqualToString(packageName, true) && storedStructure.EqualToString(structureName, true))
            return;
        const std::filesystem::path folder(folderPath.GetPath().ToStdString());
        VString extension;
        inStructure.GetPath().GetExtension(extension);
        if (!packageName.EqualToString(structureName, true) && FilesWithExtension(folder, extension).size() >= 2)
            opening_Alert(PackageMismatchText(inStructure.GetPath().GetPath()));
        if (stored->GetString(StPackedDictionaryKey("data_file_path"), dataPath) && !dataPath.IsEmpty()) {
            VFilePath data;
            VFilePath dataFolder;
            if (data.FromRelativePath(folderPath, dataPath, FPS_LEGACY) && data.GetFolder(dataFolder) &&
                dataFolder.GetPath().EqualToString(folderPath.GetPath(), true) && !VFile(data).Exists()) {
                const std::vector<std::string> candidates = FilesWithExtension(folder, k8ZDataFileExtension);
                if (candidates.size() == 1)
                    newDataPath = VString((":" + candidates[0]).c_str());
            }
        }
    }
    VRefPtr<VValueBag> updated = stored ? AdoptRef(new VValueBag(*stored)) : AdoptRef(new VValueBag());
    (void)updated->SetString(StPackedDictionaryKey("package_name"), packageName);
    (void)updated->SetString(StPackedDictionaryKey("structure_file_name"), structureName);
    if (!newDataPath.IsEmpty())
        (void)updated->SetString(StPackedDictionaryKey("data_file_path"), newDataPath);
    (void)inBase->SetExtraProperties(updated.Get());
}

}  // namespace ovak

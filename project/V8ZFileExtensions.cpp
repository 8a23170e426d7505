// The extension and document kind constants, and their registration as
// file kinds: each kind with the extensions that mark it and the kinds it
// conforms to. Type and creator codes are not used: a file's kind comes
// from its extension.
#include "project/V8ZFileExtensions.h"

#include <mutex>
#include <vector>

#include "platform/core/VFileKind.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

const VString k8ZPackageExtension("8zbase");
const VString k8ZStructureFileExtension("8ZB");
const VString k8ZCompiledStructureFileExtension("8ZC");
const VString k8ZPackedProjectExtension("8ZZ");
const VString k8ZDataFileExtension("8ZD");
const VString k8ZStructureIndexFileExtension("8ZIndy");
const VString k8ZDataIndexFileExtension("8ZIndx");
const VString k8ZAlternateStructureFileExtension("8ZA");
const VString k8ZLibraryPackageExtension("8ZLibrary");
const VString k8ZLibraryFileExtension("8QL");
const VString k8ZJournalFileExtension("journal");
const VString k8ZFormulaFileExtension("8fr");
const VString k8ZQueryFileExtension("8df");
const VString k8ZLabelFileExtension("8lb");
const VString k8ZLinkFileExtension("8ZLink");
const VString k8ZPreferencesExtension("8ZPreferences");
const VString k8ZSettingsExtension("8ZSettings");
const VString k8ZProjectExtension("8ZProject");
const VString k8ZFormExtension("8ZForm");
const VString k8ZUserGroupExtension("8UG");
const VString k8ZCatalogExtension("8ZCatalog");
const VString k8ZSyncHeaderExtension("8ZSyncHeader");
const VString k8ZSyncDataExtension("8ZSyncData");
const VString k8ZMethodExtension("8zm");

const VString k8ZPackageFileKind("kestrune.8z.database-package");
const VString k8ZStructureFileKind("kestrune.8z.structure-file");
const VString k8ZInterpretedStructureFileKind("kestrune.8z.interpreted-structure-file");
const VString k8ZCompiledStructureFileKind("kestrune.8z.compiled-structure-file");
const VString k8ZPackedProjectFileKind("kestrune.8z.packed-project");
const VString k8ZDataFileKind("kestrune.8z.data-file");
const VString k8ZLibraryPackageFileKind("kestrune.8z.objectLibrary-package");
const VString k8ZLibraryFileKind("kestrune.8z.objectLibrary");
const VString k8ZJournalFileKind("kestrune.8z.journalFile");
const VString k8ZMethodFileKind("kestrune.8z.methodFile");
const VString k8ZMethodKind("kestrune.8z.method");
const VString k8ZFormMethodFileKind("kestrune.8z.formMethodFile");
const VString k8ZFormulaFileKind("kestrune.8z.formula");
const VString k8ZQueryFileKind("kestrune.8z.queryFile");
const VString k8ZLabelFileKind("kestrune.8z.labelFile");
const VString k8ZLinkFileKind("kestrune.8z.database-shortcut");
const VString k8ZPreferencesFileKind("kestrune.8z.preferences");
const VString k8ZImportExportSettingsFileKind("kestrune.8z.ie-settings");
const VString k8ZSettingsFileKind("kestrune.8z.settings");
const VString k8ZSolutionFileKind("kestrune.8z.solution");
const VString k8ZProjectFileKind("kestrune.8z.project");
const VString k8ZCatalogKind("kestrune.8z.catalog");
const VString k8ZFormFileKind("kestrune.8z.form");
const VString k8ZListFileKind("kestrune.8z.list");
const VString k8ZUserGroupFileKind("kestrune.8z.userGroup");
const VString k8ZSQLScriptKind("public.sql");

const VString k8ZLogFolderName("Logs");
const VString k8ZDefaultDataFolderName("Default Data");
const VString k8ZDefaultDataFileName("Default");

namespace {

struct KindEntry {
    const VString* fID;
    const char* fDescription;
    std::vector<const VString*> fExtensions;
    std::vector<const VString*> fParents;
};

// Kinds without an extension of their own are only recognised by
// identifier (dragged methods, solutions, lists, import/export settings).
// A structure file is known through the two kinds that conform to it.
std::vector<KindEntry> sv8zKindTable()
{
    return {
        {&k8ZPackageFileKind, "database package", {&k8ZPackageExtension}, {}},
        {&k8ZStructureFileKind, "structure file", {}, {}},
        {&k8ZInterpretedStructureFileKind,
         "interpreted structure file",
         {&k8ZStructureFileExtension},
         {&k8ZStructureFileKind}},
        {&k8ZCompiledStructureFileKind,
         "compiled structure file",
         {&k8ZCompiledStructureFileExtension},
         {&k8ZStructureFileKind}},
        {&k8ZPackedProjectFileKind, "packed project", {&k8ZPackedProjectExtension}, {}},
        {&k8ZDataFileKind, "data file", {&k8ZDataFileExtension}, {}},
        {&k8ZLibraryPackageFileKind, "object library package", {&k8ZLibraryPackageExtension}, {}},
        {&k8ZLibraryFileKind, "object library file", {&k8ZLibraryFileExtension}, {}},
        {&k8ZJournalFileKind, "journal file", {&k8ZJournalFileExtension}, {}},
        {&k8ZMethodFileKind, "method file", {&k8ZMethodExtension}, {}},
        {&k8ZMethodKind, "method", {}, {}},
        {&k8ZFormMethodFileKind, "form method file", {}, {&k8ZMethodFileKind}},
        {&k8ZFormulaFileKind, "formula file", {&k8ZFormulaFileExtension}, {}},
        {&k8ZQueryFileKind, "query file", {&k8ZQueryFileExtension}, {}},
        {&k8ZLabelFileKind, "label file", {&k8ZLabelFileExtension}, {}},
        {&k8ZLinkFileKind, "database shortcut", {&k8ZLinkFileExtension}, {}},
        {&k8ZPreferencesFileKind, "preferences file", {&k8ZPreferencesExtension}, {}},
        {&k8ZImportExportSettingsFileKind, "import/export settings", {}, {}},
        {&k8ZSettingsFileKind, "settings file", {&k8ZSettingsExtension}, {}},
        {&k8ZSolutionFileKind, "solution", {}, {}},
        {&k8ZProjectFileKind, "project file", {&k8ZProjectExtension}, {}},
        {&k8ZCatalogKind, "catalog", {&k8ZCatalogExtension}, {}},
        {&k8ZFormFileKind, "form file", {&k8ZFormExtension}, {}},
        {&k8ZListFileKind, "list", {}, {}},
        {&k8ZUserGroupFileKind, "users and groups", {&k8ZUserGroupExtension}, {}},
    };
}

}  // namespace

void V8ZRegisterDocumentKinds()
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        for (const KindEntry& entry : sv8zKindTable()) {
            std::vector<VString> extensions;
            for (const VString* ext : entry.fExtensions)
                extensions.push_back(*ext);
            std::vector<VString> parents;
            for (const VString* parent : entry.fParents)
                parents.push_back(*parent);
            VRefPtr<VFileKind> kind =
                AdoptRef(new VFileKind(*entry.fID, VString(entry.fDescription), extensions, parents));
            // An identifier already registered (by the platform) is kept.
            VRefPtr<VFileKind> existing = AdoptRef(VFileKind::RetainKind(*entry.fID));
            if (!existing)
                VFileKind::RegisterKind(kind.Get());
        }
    });
}

}  // namespace ovak

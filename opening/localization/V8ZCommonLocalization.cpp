// The application's common strings that every database reads beside its
// own: "Common<language>.xlf" in the language folders of the application's
// resources, for the database's dialect or, failing that, the language
// found in the database's resources, or US English.
#include "opening/localization/detail/V8ZCommonLocalization.h"

#include <filesystem>
#include <string>
#include <vector>

#include "database/V8ZDatabaseAccess.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/xml/VDialects.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {
// An empty list stands for no dialect as well as for a dialect without folders, so the caller
// falls back the same way for both.
std::vector<std::string> dbl10n_Folders(const std::string& inResources, uint32_t inDialect)
{
    if (inDialect == kDialect_None)
        return {};
    return l10n_detail::LanguageFoldersForDialect(inResources, inDialect);
}
}  // namespace

void LoadCommonLocalizationFile(const V8ZDatabase& inDatabase, V8ZLocalizationManager* ioManager, uint32_t inDialect)
{
    if (ioManager == nullptr)
        return;
    VRefPtr<VFolder> resources = AdoptRef(V8ZLocalizationManager::RetainApplicationResourcesFolder());
    if (!resources)
        return;
    const std::string root = resources->GetPath().GetPath().ToStdString();
    uint32_t language = inDialect;
    std::vector<std::string> folders = dbl10n_Folders(root, language);
    // Detection gets kDialect_None as its default here, where CreateDatabaseLocalization passes
    // the application's default dialect: an undetected language stays none and reaches the US
    // English step below.
    if (language == kDialect_None || folders.empty()) {
        VRefPtr<VFolder> own = AdoptRef(db_RetainResourcesFolder(&inDatabase));
        uint32_t detected = kDialect_None;
        if (!V8ZLocalizationManager::DetectDatabaseLanguage(own.Get(), kDialect_None, detected))
            detected = kDialect_None;
        language = detected;
        folders = dbl10n_Folders(root, language);
    }
    // Tested again because the detected language may have no folder in the application's
    // resources. If US English has none either, the loop below does not run and no common file is
    // loaded.
    if (language == kDialect_None || folders.empty()) {
        language = kDialect_USEnglish;
        folders = dbl10n_Folders(root, language);
    }
    // "fr_CA": the ISO 639-1 code "fr", the RFC 3066bis code "fr-CA".
    const std::string code = l10n_detail::LanguageCodeOfDialect(language);
    // Without an underscore, find gives npos and substr keeps the whole code: "de" makes both tags
    // "de".
    const std::string iso = code.substr(0, code.find('_'));
    std::string rfc = code;
    for (char& c : rfc)
        if (c == '_')
            c = '-';
    for (const std::string& folder : folders) {
        const std::filesystem::path base = std::filesystem::path(root) / folder;
        // The short tag goes first and the break ends the search of this folder: with
        // "Commonfr.xlf" and "Commonfr-CA.xlf" side by side only the former is read, even if
        // loading it fails. The next folders are still searched.
        for (const std::string& tag : {iso, rfc}) {
            const std::filesystem::path candidate = base / ("Common" + tag + ".xlf");
            // With an error code, a path that cannot be examined is skipped instead of throwing.
            std::error_code ec;
            if (tag.empty() || !std::filesystem::is_regular_file(candidate, ec))
                continue;
            VFile file(VFilePath(VString(candidate.string().c_str())));
            (void)ioManager->LoadFile(file, false);
            break;
        }
    }
}

// The caller owns the result (the library adopts it) and must accept null, as when the resources
// folder is absent or no language is detected.
V8ZLocalizationManager* CreateDatabaseLocalization(const V8ZDatabase& inDatabase, CPseudoResContainer* inStore)
{
    VRefPtr<VFolder> resources = AdoptRef(db_RetainResourcesFolder(&inDatabase));
    uint32_t dialect = 0;
    if (!resources || !resources->Exists() ||
        !V8ZLocalizationManager::DetectDatabaseLanguage(
            resources.Get(), V8ZLocalizationManager::GetApplicationDefaultDialect(), dialect))
        return nullptr;
    V8ZLocalizationManager* manager = V8ZLocalizationManager::Create(inStore, dialect, resources.Get());
    if (manager != nullptr)
        LoadCommonLocalizationFile(inDatabase, manager, dialect);
    return manager;
}

}  // namespace ovak

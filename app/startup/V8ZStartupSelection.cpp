// The single-user start-up selection, step by step as the settings of a
// built application, the command line and the structure decide it.
#include "app/startup/detail/V8ZStartupSelection.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/detail/V8ZAppFolders.h"
#include "app/detail/V8ZApplication.h"
#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "database/V8ZDatabaseAccess.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace startup_detail {

const VString kDataExtension("8ZD");

bool IsProjectFile(const VFilePath& inPath)
{
    return inPath.MatchExtension(VString("8ZZ")) || inPath.MatchExtension(VString("8ZProject"));
}

bool HasChar(const VString& inText, UniChar inChar)
{
    for (VIndex i = 0; i < inText.GetLength(); ++i)
        if (inText[i] == inChar)
            return true;
    return false;
}

}  // namespace startup_detail

VError GetStructPathToData(const VFile* inStructure, VString& outPathText)
{
    outPathText.Clear();
    if (inStructure == nullptr || !startup_detail::IsProjectFile(inStructure->GetPath()))
        return VE_OK;
    // The package folder: beside a packed project; the parent of the
    // "Project" folder of a project file.
    VFilePath package;
    if (!inStructure->GetPath().GetFolder(package))
        return VE_OK;
    if (inStructure->GetPath().MatchExtension(VString("8ZProject"))) {
        VFilePath parent;
        if (package.GetParent(parent))
            package = parent;
    }
    package.ToSubFolder(VString("Data")).ToSubFile(VString("data.8ZD"));
    outPathText = package.GetPath();
    return VE_OK;
}

bool GetDatabaseFileProperties(const VFile* inFile, VUUID* outUUID, int32_t* outKind, uint64_t* outVersion,
                               VRefPtr<const VValueBag>* outBag)
{
    if (outKind != nullptr)
        *outKind = 3;
    if (outVersion != nullptr)
        *outVersion = 0;
    if (outBag != nullptr)
        *outBag = nullptr;
    if (inFile == nullptr)
        return false;
    StErrorDrop dropped;
    const StPackedDictionaryKey kExtra("base_extra");
    bool ok = false;
    if (!startup_detail::IsProjectFile(inFile->GetPath())) {
        VUUID id;
        uint64_t format = 0;
        VValueBag description;
        ok = CDB8ZManager::Get()->GetFileInformation(inFile->GetPath().GetPath(), id, format, &description) == VE_OK;
        if (ok) {
            if (outUUID != nullptr)
                *outUUID = id;
            int64_t engine = 0;
            if (outVersion != nullptr && description.GetLong8(StPackedDictionaryKey("engine_version"), engine))
                *outVersion = uint64_t(engine);
            VRefPtr<const VValueBag> extra = AdoptRef<const VValueBag>(description.RetainUniqueElement(kExtra));
            if (outKind != nullptr)
                *outKind = extra ? db_GetDatabaseTypeFromBag(extra.Get(), nullptr)
                         : inFile->GetPath().MatchExtension(k8ZCompiledStructureFileExtension) ? 1 : 3;
            if (outBag != nullptr)
                *outBag = extra;
        }
    } else {
        auto project = AdoptRef(V8ZProject::Create(inFile, nullptr));
        if (project) {
            ok = true;
            if (outKind != nullptr)
                *outKind = project->GetCompiledMode();
            if (outUUID != nullptr || outBag != nullptr) {
                auto catalog = AdoptRef(project->RetainCatalogFile(eCheckExists));
                auto definition = AdoptRef(catalog ? CreateBagFromFromXMLDefinitionFile(catalog.Get()) : nullptr);
                VString uuid;
                if (definition && outUUID != nullptr && definition->GetString(StPackedDictionaryKey("uuid"), uuid))
                    (void)outUUID->FromHexString(uuid);
                if (definition && outBag != nullptr)
                    *outBag = AdoptRef<const VValueBag>(definition->RetainUniqueElement(kExtra));
            }
        }
    }
    return ok;
}

// A data file found where it is looked for keeps the "create-data" choice:
// an empty one is opened as a new data file only when it was asked.
bool GetDefaultDataFileForStructure(const VFile* inStructure, VDatabaseStartupParameters* ioParams)
{
    if (inStructure == nullptr || ioParams == nullptr)
        return false;
    VFilePath path(inStructure->GetPath());
    path.SetExtension(startup_detail::kDataExtension);
    auto file = AdoptRef(new VFile(path));
    if (!file->Exists())
        return false;
    ioParams->SetDataFileToOpen(file.Get(), ioParams->GetCreateDataFile());
    return true;
}

bool GetProvisionedDefaultDataFileForStructure(const VFile* inStructure, VDatabaseStartupParameters* ioParams)
{
    if (inStructure == nullptr || ioParams == nullptr)
        return false;
    VFilePath path;
    if (!inStructure->GetPath().GetFolder(path))
        return false;
    path.ToSubFolder(VString("Default Data")).ToSubFile(VString("Default.8ZD"));
    auto file = AdoptRef(new VFile(path));
    if (!file->Exists())
        return false;
    ioParams->SetDataFileToOpen(file.Get(), ioParams->GetCreateDataFile());
    return true;
}

bool GetEngineDataBaseFor(const VStartupSelectionInputs& inInputs, VDatabaseStartupParameters* ioParams)
{
    using namespace startup_detail;
    if (ioParams == nullptr)
        return false;
    VFilePath bin, contents;
    if (!inInputs.fExecutable.GetParent(bin) || !bin.GetParent(contents))
        return false;

    // 1. Data conversion mode, from the bundle's information list.
    int64_t conversion = 0;
    int32_t mode = 0;
    if (inInputs.fInfoList != nullptr && inInputs.fInfoList->GetLong("DataFileConversionMode", conversion))
        mode = (conversion == 1 || conversion == 2) ? int32_t(conversion) : 0;

    // 2. The embedded structure: <exe>.8ZZ, else <exe>.8ZC.
    VString exeName;
    inInputs.fExecutable.GetName(exeName);
    VFilePath database(contents);
    database.ToSubFolder(VString("Database"));
    VRefPtr<VFile> structure;
    for (const char* extension : {".8ZZ", ".8ZC"}) {
        VFilePath candidate(database);
        candidate.ToSubFile(VString(exeName) += extension);
        auto file = AdoptRef(new VFile(candidate));
        if (file->Exists()) {
            structure = file;
            break;
        }
    }
    if (!structure)
        return false;
    ioParams->SetDataConversionMode(mode);
    ioParams->SetStructureFileToOpen(structure.Get(), false);

    // 3. The start-up options.
    bool dataChosen = false;
    if (const VJSONObject* options = inInputs.fOptions) {
        VString userParam, data;
        if (options->GetPropertyAsString("user-param", userParam))
            ioParams->SetUserParam(userParam);
        VString keyFile;
        if (options->GetPropertyAsString("data-key-file", keyFile) && !keyFile.IsEmpty())
            ioParams->SetDataKeyFile(AdoptRef(new VFile(VFilePath(keyFile))).Get());
        // Compiled mode asked for opens the embedded database compiled, or
        // says why it cannot.
        ApplyOpeningModeOption(options, ioParams);
        bool create = ioParams->GetCreateDataFile();
        (void)options->GetPropertyAsBool("create-data", create);
        (void)options->GetPropertyAsString("data", data);
        // A shortcut file named on the command line brings its login: the
        // embedded structure still is the one opened.
        VString shortcut;
        if (options->GetPropertyAsString("shortcut", shortcut) ||
            (options->GetPropertyAsString("structure", shortcut) &&
             VFilePath(shortcut).MatchExtension(k8ZLinkFileExtension))) {
            auto file = AdoptRef(new VFile(VFilePath(shortcut)));
            auto linked = AdoptRef(new VDatabaseStartupParameters());
            VString user, password, digest;
            if (linked->LoadFromFile(file.Get()))
                linked->GetLoginUser(user, password, digest);
            if (!user.IsEmpty())
                ioParams->SetLoginUser(user, password, digest);
            password.Clear();
        }
        if (data.IsEmpty()) {
            if (create && !ioParams->GetCreateDataFile())
                ioParams->SetCreateDataFile(true);
        } else {
            VFilePath path(data);
            if (path.IsFile() && path.MatchExtension(kDataExtension)) {
                auto file = AdoptRef(new VFile(path));
                ioParams->SetDataFileToOpen(file.Get(), create);
                dataChosen = true;
            }
        }
    }

    // 4. Without a data file from the options.
    if (!dataChosen) {
        bool dataless = false;
        if (inInputs.fInfoList != nullptr && inInputs.fInfoList->GetBool("kestrune.BuildApp.dataless", dataless)
            && dataless) {
            ioParams->SetDataless(true);
        } else {
            VString pathText;
            bool hasBuildPath = inInputs.fInfoList != nullptr && inInputs.fInfoList->GetText("BuildDataPath", pathText);
            if (!hasBuildPath && inInputs.fLookupMode == 0) {
                StErrorDrop dropped;
                if (GetStructPathToData(structure.Get(), pathText) != VE_OK)
                    pathText.Clear();
            }
            bool found = false;
            if (!pathText.IsEmpty()) {
                VFilePath resolved;
                if (!HasChar(pathText, ':') && !HasChar(pathText, '\\') && pathText[0] != '/') {
                    VFilePath folder;
                    if (structure->GetPath().GetFolder(folder))
                        resolved = VFilePath(folder, pathText);
                } else {
                    ResolveStoredRelativPath(structure->GetPath(), pathText, resolved);
                }
                auto file = AdoptRef(new VFile(resolved));
                if (resolved.IsFile() && file->Exists()) {
                    ioParams->SetDataFileToOpen(file.Get(), ioParams->GetCreateDataFile());
                    found = true;
                }
            }
            if (!found && !GetProvisionedDefaultDataFileForStructure(structure.Get(), ioParams))
                (void)GetDefaultDataFileForStructure(structure.Get(), ioParams);
        }
    }

    // 5. A data file that is an alias opens its target.
    if (VFile* data = ioParams->GetDataFile(); data != nullptr && data->IsAliasFile()) {
        StErrorDrop dropped;
        VFilePath target;
        if (data->ResolveAlias(target) == VE_OK) {
            auto file = AdoptRef(new VFile(target));
            if (file->Exists())
                ioParams->SetDataFileToOpen(file.Get(), ioParams->GetCreateDataFile());
        }
    }
    return true;
}

bool HoldsEmbeddedDatabase()
{
    VFilePath executable, database;
    if (!V8ZAppFolders::GetExecutablePath(executable) || !V8ZAppFolders::GetBundleFolder(FourCC("8ZDB"), database))
        return false;
    VString name;
    executable.GetName(name);
    for (const char* extension : {".8ZZ", ".8ZC"}) {
        VFilePath candidate(database);
        candidate.ToSubFile(VString(name) += extension);
        if (VFile(candidate).Exists())
            return true;
    }
    return false;
}

VString GetNamedStartupDatabase(const VJSONObject* inOptions)
{
    VString named;
    if (inOptions == nullptr)
        return named;
    if (!inOptions->GetPropertyAsString("structure", named) || named.IsEmpty())
        (void)inOptions->GetPropertyAsString("project", named);
    if (!named.IsEmpty() && VFilePath(named).MatchExtension(k8ZLinkFileExtension))
        named.Clear();
    return named;
}

bool GetNamedDataBase(const VJSONObject* inOptions, VDatabaseStartupParameters* ioParams, VString& outMessage)
{
    outMessage.Clear();
    const VString named = GetNamedStartupDatabase(inOptions);
    if (ioParams == nullptr || named.IsEmpty())
        return false;
    const std::string path = VFilePath(named).GetPath().ToStdString();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) {
        std::string text = GetStartupText("headless_invalid_structure").ToStdString();
        const size_t at = text.find("{path}");
        if (at != std::string::npos)
            text.replace(at, 6, path);
        outMessage = VString(text.c_str());
        return false;
    }
    // The project, structure or package folder goes through the path rules,
    // with the data file and options given beside it.
    StErrorDrop dropped;
    if (GetSystemStartupDatabase(inOptions, ioParams) && ioParams->GetStructureFile() != nullptr)
        return true;
    const std::string text = "\"" + path +
                             "\" is not a database: name a project file (.8ZProject), a packed project (.8ZZ), a "
                             "structure file (.8ZB, .8ZC) or a package folder (.8zbase)";
    outMessage = VString(text.c_str());
    return false;
}

bool GetCommandLineShortcut(const VJSONObject* inOptions, VRefPtr<VDatabaseStartupParameters>& outLink,
                            VString& outMessage)
{
    outLink = nullptr;
    outMessage.Clear();
    VString named;
    if (inOptions == nullptr || !inOptions->GetPropertyAsString("shortcut", named) || named.IsEmpty())
        return true;
    const std::string path = VFilePath(named).GetPath().ToStdString();
    auto file = AdoptRef(new VFile(VFilePath(named)));
    auto link = AdoptRef(new VDatabaseStartupParameters());
    if (!file->Exists() || !link->LoadFromFile(file.Get())) {
        outMessage = VString(("the shortcut file \"" + path + "\" cannot be read").c_str());
        return false;
    }
    VString user, password, digest;
    link->GetLoginUser(user, password, digest);
    const bool secret = !password.IsEmpty() || !digest.IsEmpty();
    password.Clear();
    struct stat status {};
    if (secret && (::stat(path.c_str(), &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        outMessage = VString(("the shortcut file \"" + path + "\" holds a password and others may read it (mode " +
                              mode + "): make it readable by its owner only (chmod 600)")
                                 .c_str());
        return false;
    }
    outLink = link;
    return true;
}

bool GetEngineDataBase(VDatabaseStartupParameters* ioParams)
{
    V8ZApplication* app = V8ZApplication::sSingleton;
    VStartupSelectionInputs inputs;
    if (!V8ZAppFolders::GetExecutablePath(inputs.fExecutable))
        return false;
    if (app != nullptr) {
        inputs.fOptions = app->GetStartupOptions();
        inputs.fInfoList = app->GetInfoList();
        inputs.fLookupMode = app->GetDataFileLookupMode();
        inputs.fIsClient = app->IsBuiltClient();
    }
    bool ok = GetEngineDataBaseFor(inputs, ioParams);
    if (!ok) {
        VString text("The application holds no database: ");
        VFilePath contents;
        if (V8ZAppFolders::GetBundleFolder(FourCC("8ZDB"), contents))
            text += contents.GetPath();
        text += " (name one with --project, --structure or as the first file)";
        vThrowError(VE_FILE_NOT_FOUND, text);
    }
    return ok;
}

}  // namespace ovak

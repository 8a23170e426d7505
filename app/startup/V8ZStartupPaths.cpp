// Path and URL rules of the start-up selection. Package folders are searched
// in a fixed order (packed project, structure named after the package, any
// structure, compiled structure by name then any, project in "Project").
#include "app/startup/detail/V8ZStartupPaths.h"

#include <cctype>
#include <string>
#include <vector>

#include "app/detail/V8ZApplication.h"
#include "project/V8ZFileExtensions.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupSelection.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "platform/core/VError.h"
#include "platform/core/VPercentDecoding.h"
#include "platform/core/VURL.h"
#include "platform/mac/ShellServices.h"
#include "values/calling/VLanguageFileDialog.h"

namespace ovak {

namespace {

std::vector<VRefPtr<VFile>> FilesOf(const VFolder& inFolder)
{
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    StErrorDrop dropped;
    if (!inFolder.Exists() || inFolder.GetContents(files, folders) != VE_OK)
        files.clear();
    return files;
}

VFile* FirstWithExtension(const std::vector<VRefPtr<VFile>>& inFiles, const VString& inExtension)
{
    for (const auto& file : inFiles)
        if (file->MatchExtension(inExtension))
            return VRefPtr<VFile>(file).Forget();
    return nullptr;
}

VFile* NamedIfExists(const VFolder& inFolder, const VString& inBase, const VString& inExtension)
{
    VString name(inBase);
    name += ".";
    name += inExtension;
    auto file = AdoptRef(new VFile(inFolder, name));
    return file->Exists() ? file.Forget() : nullptr;
}

bool IsStructureKind(const VFile& inFile)
{
    return inFile.MatchExtension(k8ZStructureFileExtension) || inFile.MatchExtension(k8ZCompiledStructureFileExtension) ||
           inFile.MatchExtension(k8ZPackedProjectExtension) || inFile.MatchExtension(k8ZProjectExtension);
}

}  // namespace

VFile* RetainStructureFileFromPackageFolder(const VFolder* inFolder)
{
    if (inFolder == nullptr || !inFolder->Exists() || !inFolder->GetPath().MatchExtension(k8ZPackageExtension))
        return nullptr;
    VString base;
    inFolder->GetName(base);
    VFilePath basePath(VString("/x/"));
    basePath.ToSubFile(base);
    basePath.GetFileName(base, false);
    const std::vector<VRefPtr<VFile>> files = FilesOf(*inFolder);
    if (VFile* f = FirstWithExtension(files, k8ZPackedProjectExtension))
        return f;
    if (VFile* f = NamedIfExists(*inFolder, base, k8ZStructureFileExtension))
        return f;
    if (VFile* f = FirstWithExtension(files, k8ZStructureFileExtension))
        return f;
    if (VFile* f = NamedIfExists(*inFolder, base, k8ZCompiledStructureFileExtension))
        return f;
    if (VFile* f = FirstWithExtension(files, k8ZCompiledStructureFileExtension))
        return f;
    VFilePath project(inFolder->GetPath());
    project.ToSubFolder(VString("Project"));
    return FirstWithExtension(FilesOf(VFolder(project)), k8ZProjectExtension);
}

bool GetStartupParametersForStructureFileWithDefaultDataFileInDefaultMode(VFile* inStructure,
                                                                          VDatabaseStartupParameters* ioParams)
{
    if (inStructure == nullptr || ioParams == nullptr || !inStructure->Exists() || !IsStructureKind(*inStructure))
        return false;
    VString recorded;
    StErrorMark errorMark;
    const bool ok = GetStructPathToData(inStructure, recorded) == VE_OK;
    errorMark.Drop();
    if (!ok)
        return false;
    ioParams->SetStructureFileToOpen(inStructure, false);
    // Only a compiled structure has no source to interpret.
    ioParams->SetStructureOpeningMode(inStructure->MatchExtension(k8ZCompiledStructureFileExtension) ? 2 : 1);
    VFilePath dataPath(recorded);
    if (!recorded.IsEmpty() && dataPath.IsFile()) {
        auto data = AdoptRef(new VFile(dataPath));
        ioParams->SetDataFileToOpen(data.Get(), false);
    }
    return true;
}

bool GetStartupParametersForFilePath(const VFilePath& inPath, VDatabaseStartupParameters* ioParams)
{
    if (ioParams == nullptr || inPath.GetPath().IsEmpty() || !inPath.IsValid())
        return false;
    VRefPtr<VFile> file;
    VFilePath path(inPath);
    if (!path.IsFolder()) {
        // A folder named without its final slash is still a folder.
        VString text = path.GetPath();
        text += "/";
        VFilePath asFolder(text);
        if (VFolder(asFolder).Exists())
            path = asFolder;
    }
    if (path.IsFolder()) {
        VFolder folder(path);
        file = AdoptRef(RetainStructureFileFromPackageFolder(&folder));
        if (!file)
            return false;
    } else {
        file = AdoptRef(new VFile(path));
    }
    if (!file->Exists()) {
        std::string text = GetStartupText("headless_invalid_structure").ToStdString();
        const std::string path = file->GetPath().GetPath().ToStdString();
        size_t at = text.find("{path}");
        if (at != std::string::npos)
            text.replace(at, 6, path);
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->LogInterceptedDialog(nullptr, VString(text.c_str()), true);
        return false;
    }
    if (file->MatchExtension(k8ZLinkFileExtension))
        return ioParams->LoadFromFile(file.Get());
    return GetStartupParametersForStructureFileWithDefaultDataFileInDefaultMode(file.Get(), ioParams);
}

bool GetStartupParametersForURL(const VString& inURL, VDatabaseStartupParameters* ioParams)
{
    if (ioParams == nullptr)
        return false;
    // "8z" begins with a digit, so no such URL is well formed: the parts
    // are read all the same, with a host.
    const VURL url(inURL.ToStdString(), true);
    if (!url.HasAuthority())
        return false;
    if (url.GetScheme() == "file") {
        // "file:///path" or "file://localhost/path".
        std::string path;
        if (!url.GetFilePath(path))
            return false;
        return GetStartupParametersForFilePath(VFilePath(VString(path.c_str())), ioParams);
    }
    if (url.GetScheme() != "8z" || url.GetHost().empty())
        return false;
    std::string user, password;
    if (!vPercentDecode(url.GetUser(), user, true) || !vPercentDecode(url.GetPassword(), password, true))
        return false;
    // The port is read but only the host name is the server's address.
    const VString server(url.GetHost().c_str());
    ioParams->SetServerToConnect(server, server, nullptr);
    ioParams->SetLoginUser(VString(user.c_str()), VString(password.c_str()), VString());
    return true;
}

bool SelectLocationToCreateProject(VDatabaseStartupParameters* ioParams)
{
    if (ioParams == nullptr)
        return false;
    VLanguageFileDialogRequest request;
    request.fSave = true;
    request.fOptions = 0x01 | 0x40;
    VFilePath chosen;
    if (!RunLanguageFileDialog(request, chosen) || !chosen.IsValid())
        return false;
    // The dialog asked to replace what is there; without a trash it stays.
    if (chosen.IsFile()) {
        if (VFile(chosen).Exists())
            return false;
        VString text = chosen.GetPath();
        text += "/";
        chosen = VFilePath(text);
    }
    if (VFolder(chosen).Exists())
        return false;
    VString name;
    chosen.GetFolderName(name);
    VFilePath project(chosen);
    project.ToSubFolder(VString("Project"));
    name += ".";
    name += k8ZProjectExtension;
    project.ToSubFile(name);
    auto file = AdoptRef(new VFile(project));
    ioParams->SetStructureFileToOpen(file.Get(), true);
    ioParams->SetDataFileToOpen(nullptr, true);
    return true;
}

VFile* SelectStructureFile()
{
    VLanguageFileDialogRequest request;
    request.fFileKind = VString("8ZB;8ZC");
    VFilePath chosen;
    if (!RunLanguageFileDialog(request, chosen) || !chosen.IsFile())
        return nullptr;
    return new VFile(chosen);
}

bool SelectDatabaseAndDataFile(VDatabaseStartupParameters* ioParams, DatabaseDialogChoice, bool)
{
    if (ioParams == nullptr)
        return false;
    ioParams->SetStructureFileToOpen(nullptr, false);
    ioParams->SetDataFileToOpen(nullptr, false);
    ioParams->SetCreateDataFile(false);
    return ioParams->IsRemote();
}

VStartupRestart GetApplicationRestart()
{
    return [](VDatabaseStartupParameters* inParams) {
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->RestartAsynchronously(nullptr, inParams);
    };
}

bool SelectDatabaseAndDataFileAndRelaunch(DatabaseDialogChoice inChoice)
{
    auto params = AdoptRef(new VDatabaseStartupParameters());
    if (!SelectDatabaseAndDataFile(params.Get(), inChoice, false))
        return false;
    GetApplicationRestart()(params.Get());
    return true;
}

bool SelectDatabaseToOpenAndRelaunch()
{
    VLanguageFileDialogRequest request;
    request.fFileKind = k8ZProjectExtension;
    request.fFileKind += ";8ZB;8ZC";
    VFilePath chosen;
    if (!RunLanguageFileDialog(request, chosen) || !chosen.IsFile())
        return false;
    return OpenRecentDatabasePath(chosen, false, GetApplicationRestart());
}

bool OpenRecentDatabasePath(const VFilePath& inPath, bool inReveal, const VStartupRestart& inRestart)
{
    auto params = AdoptRef(new VDatabaseStartupParameters());
    if (!GetStartupParametersForFilePath(inPath, params.Get()))
        return false;
    VFile* structure = params->GetStructureFile();
    if (structure == nullptr) {
        if (inReveal) {
            VFile file(inPath);
            if (file.Exists())
                (void)DoOpenFileInBrowser(VFilePath(file.GetPath().GetPath()), nullptr);
            return false;
        }
        if (inRestart)
            inRestart(params.Get());
        return true;
    }
    if (!structure->Exists()) {
        std::string text = "Database not found at path: " + structure->GetPath().GetPath().ToStdString();
        if (V8ZApplication::sSingleton != nullptr)
            V8ZApplication::sSingleton->LogInterceptedDialog(nullptr, VString(text.c_str()), true);
        return false;
    }
    if (inReveal) {
        VFilePath folder(structure->GetPath());
        folder.ToParent();
        (void)DoOpenFileInBrowser(folder, nullptr);
        return false;
    }
    // A project records no version (0); the parameters keep what it gives.
    params->SetStructureVersion(0);
    if (inRestart)
        inRestart(params.Get());
    return true;
}

bool OpenDroppedFilePath(const VFilePath& inPath, const VStartupRestart& inRestart)
{
    // With a database open, a dropped object library (a ".8QL" file or a
    // ".8ZLibrary" package) opens read-only in its window instead.
    if (VObjectLibManager::Get() != nullptr) {
        VString path;
        inPath.GetPosixPath(path);
        bool package = false;
        std::string text = path.ToStdString();
        while (text.size() > 1 && text.back() == '/')
            text.pop_back();
        const VFilePath file{VString(text.c_str())};
        if (VObjectLibManager::IsValidLibrary(path, package) &&
            (package || file.MatchExtension(k8ZLibraryFileExtension))) {
            (void)VObjectLibManager::Open(path, true);   // a library that does not open shows its alert
            return true;
        }
    }
    auto params = AdoptRef(new VDatabaseStartupParameters());
    if (!GetStartupParametersForFilePath(inPath, params.Get()))
        return false;
    if (inRestart)
        inRestart(params.Get());
    return true;
}

bool OpenDroppedURL(const VString& inURL, const VStartupRestart& inRestart)
{
    auto params = AdoptRef(new VDatabaseStartupParameters());
    if (!GetStartupParametersForURL(inURL, params.Get()))
        return false;
    if (inRestart)
        inRestart(params.Get());
    return true;
}

}  // namespace ovak

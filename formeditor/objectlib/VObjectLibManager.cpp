// The object library manager: valid library paths (files, packages and
// project files), the "PR8Z" check of libraries of the older resource-file
// generation, opening in the window, and the registry of open libraries.
// Noted change: library paths are compared as canonical POSIX paths,
// exactly, so two spellings of one file find one library and two files
// that differ only by case stay two libraries.
#include "formeditor/objectlib/VObjectLibManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "project/V8ZFileExtensions.h"
#include "formeditor/objectlib/VObjectLibConversion.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/VObjectLibWindowDelegate.h"
#include "opening/chain/V8ZOpeningServices.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VUUID.h"
#include "platform/core/VXMLEscape.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VFileDialog.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResFile.h"
#include "resources/CPseudoResManager.h"
#include "resources/VSwapResource.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

VObjectLibManager* VObjectLibManager::fInstance = nullptr;
std::vector<VRefPtr<VObjectLibDoc>> VObjectLibManager::fLibraries;

namespace {

namespace fs = std::filesystem;

constexpr int kObjLibMgrStrings = 600;
constexpr int kObjLibMgrString_CannotOpen = 10;
constexpr int kObjLibMgrString_OfferConversion = 11;
const VString kObjLibPackageExtension("8ZLibrary");

bool HasExtension(const fs::path& inPath, const VString& inExtension)
{
    std::string ext = inPath.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    return VString(ext.c_str()).EqualToString(inExtension, false);
}

fs::path WithoutTrailingSeparator(const VString& inPath)
{
    std::string text = inPath.ToStdString();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

}   // namespace

VObjectLibManager::~VObjectLibManager() { fLibraries.clear(); }

void VObjectLibManager::Init()
{
    VObjectLibWindowDelegate::Install();
    if (fInstance == nullptr)
        fInstance = new VObjectLibManager;
}

void VObjectLibManager::Deinit()
{
    // Each window closes its library; what has no window goes with the
    // registry.
    std::vector<VRefPtr<VObjectLibDoc>> open = fLibraries;
    for (const auto& doc : open)
        if (V8ZDialog* window = doc->GetWindow())
            window->Close(false);
    delete fInstance;
    fInstance = nullptr;
}

void VObjectLibManager::InstallOpeningHooks()
{
    VOpeningServices services = opening_GetServices();
    services.fInitObjectLibraries = &VObjectLibManager::Init;
    services.fCloseObjectLibraries = &VObjectLibManager::Deinit;
    opening_SetServices(services);
}

void VObjectLibManager::GetStandardLibraryPath(VFilePath& ioPath)
{
    VRefPtr<VFolder> resources = AdoptRef(Retain8ZFolder(eFolder_ApplicationResources, false, nullptr));
    if (!resources)
        return;
    VString folder;
    resources->GetPath().GetPosixPath(folder);
    const St8ZFolderDatabase* host = Get8ZApplicationFolderDatabase();
    // A binary host keeps the binary form of the standard library.
    const bool binaryHost = host != nullptr && !host->IsProject();
    fs::path path =
        fs::path(folder.ToStdString()) / "ObjectLib.8ZLibrary" / (binaryHost ? "ObjectLib.8QL" : "ObjectLib.8ZZ");
    ioPath = VFilePath(VString(path.string().c_str()));
}

VString VObjectLibManager::CanonicalLibraryPath(const VString& inPath)
{
    const fs::path path = WithoutTrailingSeparator(inPath);
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return VString((error ? path : canonical).string().c_str());
}

bool VObjectLibManager::IsValidLibrary(const VString& inPath, bool& outIsPackage)
{
    outIsPackage = false;
    if (inPath.IsEmpty())
        return false;
    const fs::path path = WithoutTrailingSeparator(inPath);
    std::error_code error;
    const bool isFolder = fs::is_directory(path, error);
    outIsPackage = isFolder && HasExtension(path, kObjLibPackageExtension);
    if (outIsPackage)
        return true;
    // A folder that is no package is no library.
    if (isFolder)
        return false;
    return HasExtension(path, k8ZLibraryFileExtension) || HasExtension(path, k8ZPackedProjectExtension) ||
           HasExtension(path, k8ZProjectExtension);
}

VString VObjectLibManager::ResolveLibraryPath(const VString& inPath)
{
    bool package = false;
    if (!IsValidLibrary(inPath, package))
        return VString();
    fs::path path = WithoutTrailingSeparator(inPath);
    if (package) {
        // A package X.8ZLibrary holds X.8QL, or the packed project X.8ZZ.
        const std::string stem = path.stem().string();
        fs::path binary = path / (stem + ".8QL");
        fs::path packed = path / (stem + ".8ZZ");
        std::error_code error;
        path = fs::exists(binary, error) || !fs::exists(packed, error) ? binary : packed;
    }
    return VString(path.string().c_str());
}

bool VObjectLibManager::CheckLibrary(const VString& inPath)
{
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(inPath)));
    if (!file->Exists())
        return true;
    // Only a resource-map file can be of the older generation.
    auto store = std::make_unique<CPseudoResFile>(file.Get(), true, nullptr);
    // The parameters of an older library are of the older layout: they are
    // converted from a big-endian file by its rules, as the conversion reads
    // them.
    store->SetSwapProc(&SwapResource_60);
    if (store->Init(false, true) != 0)
        return true;
    int16_t error = 0;
    char** handle = store->GetRes(FourCC("PR8Z"), 0, &error);
    bool needsConversion = false;
    if (handle != nullptr && *handle != nullptr && GetHandleSize(handle) >= 78) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*handle);
        uint16_t mark = 0;
        std::memcpy(&mark, bytes + 10, sizeof mark);
        needsConversion = mark == 4444 && bytes[4] != 25;
    }
    // The store closes its file as it goes (it was never in a chain).
    return !needsConversion;
}

bool VObjectLibManager::ConvertLibrary(const VString& inPath, VString& outNewPath)
{
    VRefPtr<VFile> source = AdoptRef(new VFile(VFilePath(inPath)));
    VFile* converted = nullptr;
    const VObjectLibConversion& conversion = objectlib_GetConversion();
    if (conversion.fConvertOlderLibrary == nullptr || !conversion.fConvertOlderLibrary(source.Get(), converted) ||
        converted == nullptr)
        return false;
    converted->GetPath().GetPosixPath(outNewPath);
    converted->Release();
    return true;
}

namespace {

// A new project library at that folder: the project file, an empty
// catalogue named after the library and its forms folder; the project
// file's path, empty when it could not be written (nothing is left then).
fs::path MakeProjectLibrary(const fs::path& inFolder)
{
    const std::string name = inFolder.filename().string();
    const fs::path project = inFolder / "Project";
    const fs::path file = project / (name + "." + k8ZProjectExtension.ToStdString());
    std::error_code error;
    std::string catalog = "<base name=\"";
    AppendXMLEscaped(name, catalog, true);
    catalog += "\"></base>\n";
    const auto write = [&](const fs::path& inPath, const std::string& inText) {
        std::ofstream out(inPath, std::ios::binary | std::ios::trunc);
        out << inText;
        out.close();
        return bool(out);
    };
    if (!fs::create_directories(project / "Sources/Forms", error) || !write(file, "{}\n") ||
        !write(project / "Sources" / ("catalog." + k8ZCatalogExtension.ToStdString()), catalog)) {
        fs::remove_all(inFolder, error);
        return fs::path();
    }
    return file;
}

}   // namespace

bool VObjectLibManager::NewLibrary()
{
    if (fInstance == nullptr)
        return false;
    const auto say = [](const char* inKey) {
        VString text;
        Localize8ZString(inKey, text);
        attention(text, nullptr);
    };
    // A project keeps its library as a project, whose forms take the
    // project editor's objects; a binary database a binary one.
    const St8ZFolderDatabase* host = Get8ZApplicationFolderDatabase();
    const bool project = host != nullptr && host->IsProject();
    for (;;) {
        VPutFileDialog dialog;
        VString title, name;
        Localize8ZString("OL_NewLibraryTitle", title);
        Localize8ZString("OL_NewLibraryName", name);
        dialog.SetTitle(title);
        const VString& extension = project ? k8ZProjectExtension : k8ZLibraryFileExtension;
        name.AppendString(VString("."));
        name.AppendString(extension);
        dialog.SetDefaultFileName(name);
        VFilePath chosen;
        if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFile())
            return false;
        chosen.SetExtension(extension);
        // A project library is the folder of the chosen name, without its
        // extension, that holds the project.
        fs::path path(chosen.GetPath().ToStdString());
        if (project)
            path.replace_extension();
        std::error_code error;
        // The library is made beside nothing: a file of its name, or of its
        // resource store, is another's.
        if (fs::exists(path, error) || fs::exists(path.string() + "-resources", error)) {
            say("OL_NewLibraryExists");
            continue;
        }
        if (!fs::is_directory(path.parent_path(), error) || ::access(path.parent_path().c_str(), W_OK) != 0) {
            say("OL_NewLibraryFolderNotWritable");
            continue;
        }
        if (project) {
            const fs::path file = MakeProjectLibrary(path);
            if (file.empty()) {
                say("OL_NewLibraryFailed");
                return false;
            }
            return OpenLibrary(VString(file.c_str()), false) == 0;
        }
        VRefPtr<VFile> file = AdoptRef(new VFile(chosen));
        if (!CreateDatabaseStructureFromDefinition(file.Get(), nullptr, nullptr, false)) {
            for (const char* suffix : {"", "-resources", "-resources-data"})
                fs::remove(path.string() + suffix, error);
            say("OL_NewLibraryFailed");
            return false;
        }
        return OpenLibrary(VString(path.c_str()), false) == 0;
    }
}

bool VObjectLibManager::CanOpenLib(const VString& inPath)
{
    if (fInstance == nullptr)
        return false;
    const VString resolved = ResolveLibraryPath(inPath);
    return !resolved.IsEmpty() && Find(resolved) == nullptr;
}

bool VObjectLibManager::Open(const VString& inPath, bool inReadOnly)
{
    if (fInstance == nullptr)
        return false;
    const VString path = ResolveLibraryPath(inPath);
    if (!path.IsEmpty()) {
        if (VObjectLibDoc* open = Find(path)) {
            (void)open->ShowWindow();
            return true;
        }
        if (CheckLibrary(path)) {
            if (OpenLibrary(path, inReadOnly) == 0)
                return true;
        } else {
            VString question;
            gs(question, kObjLibMgrStrings, kObjLibMgrString_OfferConversion);
            VString converted;
            // Declined or failed: nothing opens and nothing more is said.
            if (daccord(nullptr, question, VString()) && ConvertLibrary(path, converted))
                (void)OpenLibrary(converted, inReadOnly);
            return true;
        }
    }
    VString message;
    gs(message, kObjLibMgrStrings, kObjLibMgrString_CannotOpen);
    attention(message, nullptr);
    return false;
}

int16_t VObjectLibManager::OpenLibrary(const VString& inPath, bool inReadOnly)
{
    std::error_code error;
    if (!fs::is_regular_file(WithoutTrailingSeparator(inPath), error))
        return kLibraryFileNotFound;
    VObjectLibDoc* document = Find(inPath);
    if (document == nullptr) {
        VFile file{VFilePath(CanonicalLibraryPath(inPath))};
        VRefPtr<VObjectLibDoc> created = AdoptRef(new VObjectLibDoc(&file, inReadOnly));
        fLibraries.push_back(created);
        document = created.Get();
    }
    (void)document->ShowWindow();   // a library that does not read stays registered, unshown
    return 0;
}

VObjectLibDoc* VObjectLibManager::Find(const VString& inPath)
{
    const VString canonical = CanonicalLibraryPath(inPath);
    for (const auto& doc : fLibraries)
        if (doc->GetPath().EqualToStringRaw(canonical))
            return doc.Get();
    return nullptr;
}

VObjectLibDoc* VObjectLibManager::_Find(const VFile& inFile)
{
    VString path;
    inFile.GetPath().GetPosixPath(path);
    return Find(path);
}

VObjectLibDoc* VObjectLibManager::FindUsingDatabaseUUID(const VUUID& inUUID)
{
    for (const auto& doc : fLibraries) {
        V8ZDatabase_Library* database = doc->GetDatabase();
        if (database != nullptr && database->GetDB8ZBase() != nullptr &&
            std::equal(inUUID.GetBuffer(), inUUID.GetBuffer() + VUUID::kSize,
                       database->GetDB8ZBase()->GetUUID().GetBuffer()))
            return doc.Get();
    }
    return nullptr;
}

void VObjectLibManager::Close(const VString& inPath)
{
    VObjectLibDoc* document = Find(inPath);
    if (document == nullptr)
        return;
    if (V8ZDialog* window = document->GetWindow()) {
        window->Close(false);
        return;
    }
    CloseLibrary(document);
}

void VObjectLibManager::CloseLibrary(VObjectLibDoc* inDocument)
{
    auto it = std::find_if(fLibraries.begin(), fLibraries.end(),
                           [inDocument](const VRefPtr<VObjectLibDoc>& inDoc) { return inDoc.Get() == inDocument; });
    if (it != fLibraries.end())
        fLibraries.erase(it);
}

void objectlib_Install() { VObjectLibManager::InstallOpeningHooks(); }

namespace {
VObjectLibConversion sConversion;
}   // namespace

void objectlib_SetConversion(const VObjectLibConversion& inConversion) { sConversion = inConversion; }

const VObjectLibConversion& objectlib_GetConversion() { return sConversion; }

}   // namespace ovak

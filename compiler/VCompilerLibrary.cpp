// Finding and loading the compiler library in the application's components,
// and the services through which the compiler reaches the forms.
#include "compiler/VCompilerLibrary.h"

#include "compiler/VCompilerFormServices.h"

#include <mutex>

#include "opening/VXliffLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VLibrary.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

namespace {

const char* const kCompilerBundleName = "8Z Compiler.bundle";
const char* const kCompilerExecutableName = "8Z Compiler.so";

struct CompilerLibraryCache {
    std::mutex fMutex;
    VRefPtr<VLibrary> fLibrary;
    VRefPtr<V8ZLocalizationManager> fLocalizer;
    bool fLocalizerMade = false;
};

CompilerLibraryCache& complib_Cache()
{
    static CompilerLibraryCache cache;
    return cache;
}

}   // namespace

VLibrary* compiler_RetainLibrary()
{
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    if (cache.fLibrary == nullptr) {
        StErrorSilence silent;
        VRefPtr<VFolder> components = AdoptRef(Retain8ZFolder(eFolder_NCMP, false, nullptr));
        if (components == nullptr)
            return nullptr;
        VRefPtr<VFolder> bundle = AdoptRef(new VFolder(*components, VString(kCompilerBundleName)));
        if (!bundle->Exists())
            return nullptr;
        VRefPtr<VLibrary> library = AdoptRef(new VLibrary(bundle->GetPath(), VString(kCompilerExecutableName)));
        // A library that the loader refuses counts as missing.
        if (!library->Load())
            return nullptr;
        cache.fLibrary = library;
    }
    return cache.fLibrary.Retain();
}

V8ZLocalizationManager* compiler_RetainLocalizer()
{
    VRefPtr<VLibrary> library = AdoptRef(compiler_RetainLibrary());
    if (library == nullptr)
        return nullptr;
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    if (!cache.fLocalizerMade) {
        cache.fLocalizerMade = true;
        // English is the language every library ships; the application's
        // own localization is English too (its XLIFF files).
        VFilePath folder = library->GetResourcesFolder();
        folder.ToSubFolder(VString("en.lproj"));
        StErrorSilence silent;
        cache.fLocalizer =
            AdoptRef<V8ZLocalizationManager>(VXliffLocalizationManager::Create(folder.GetPath().ToStdString()));
    }
    return cache.fLocalizer.Retain();
}

namespace {

VCompilerFormServices& complib_FormServices()
{
    static VCompilerFormServices sServices;
    return sServices;
}

}   // namespace

void compiler_SetFormServices(const VCompilerFormServices& inServices) { complib_FormServices() = inServices; }

const VCompilerFormServices& compiler_GetFormServices() { return complib_FormServices(); }

void compiler_ForgetLibrary()
{
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    cache.fLibrary = nullptr;
    cache.fLocalizer = nullptr;
    cache.fLocalizerMade = false;
}

}   // namespace ovak

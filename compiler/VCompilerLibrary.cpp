// Finding and loading the compiler library in the application's components,
// and the services through which the compiler reaches the forms.
#include "compiler/VCompilerLibrary.h"

#include "compiler/VCompilerFormServices.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "opening/VXliffLocalizationManager.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/core/VLibrary.h"
#include "platform/xml/VDialects.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

const char* const kCompilerBundleName = "8Z Compiler.bundle";
const char* const kCompilerExecutableName = "8Z Compiler.so";

// One mutex guards the three fields after it. fLocalizerMade is kept apart from fLocalizer so that
// an attempt which gave no localizer still counts as done and is not repeated on the next request.
struct CompilerLibraryCache {
    std::mutex fMutex;
    VRefPtr<VLibrary> fLibrary;
    VRefPtr<V8ZLocalizationManager> fLocalizer;
    bool fLocalizerMade = false;
};

// The function-local static is built on first use, and C++ makes that first use safe between
// threads, so nothing depends on the order in which static objects of different files are
// initialised.
CompilerLibraryCache& complib_Cache()
{
    static CompilerLibraryCache cache;
    return cache;
}

}   // namespace

// The lock is held through the whole search and load, so two tasks that ask at the same moment
// load one library: the second waits, then finds fLibrary filled. The failure paths return before
// the cache is written, which is why a later call searches again. The caller owns one reference on
// the result and must release it.
VLibrary* compiler_RetainLibrary(std::string* outProblem)
{
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    if (cache.fLibrary == nullptr) {
        StErrorSilence silent;
        VRefPtr<VFolder> components = AdoptRef(Retain8ZFolder(eFolder_NCMP, false, nullptr));
        if (components == nullptr) {
            if (outProblem != nullptr)
                *outProblem = std::string("the compiler library \"") + kCompilerBundleName + "/" +
                              kCompilerExecutableName + "\" is missing: the application has no components folder";
            return nullptr;
        }
        VRefPtr<VFolder> bundle = AdoptRef(new VFolder(*components, VString(kCompilerBundleName)));
        // The path is composed before the bundle is tested because the messages of both later
        // failures name it.
        const std::string where =
            VFilePath(bundle->GetPath(), VString(kCompilerExecutableName)).GetPath().ToStdString();
        if (!bundle->Exists()) {
            if (outProblem != nullptr)
                *outProblem = "the compiler library \"" + where + "\" is missing";
            return nullptr;
        }
        VRefPtr<VLibrary> library = AdoptRef(new VLibrary(bundle->GetPath(), VString(kCompilerExecutableName)));
        // The new library stays in a local reference until it has loaded; on failure that
        // reference is dropped on return and the cache stays empty.
        if (!library->Load()) {
            if (outProblem != nullptr) {
                // A shared object that is not there is missing; one the
                // loader refuses says why.
                std::error_code error;
                // The overload with an error_code does not throw. If the file's state cannot be
                // read it answers false, and the problem is then told as missing.
                if (!std::filesystem::exists(where, error))
                    *outProblem = "the compiler library \"" + where + "\" is missing";
                else
                    *outProblem = "the compiler library \"" + where +
                                  "\" was refused by the dynamic loader: " + library->GetLoadError().ToStdString();
            }
            return nullptr;
        }
        cache.fLibrary = library;
    }
    // The caller's reference is separate from the cache's own, so compiler_ForgetLibrary can drop
    // the cached one while a caller still uses the library.
    return cache.fLibrary.Retain();
}

V8ZLocalizationManager* compiler_RetainLocalizer()
{
    // This must come before the lock below: compiler_RetainLibrary locks the same mutex, which is
    // not recursive, so calling it with the lock held would block the task on itself.
    VRefPtr<VLibrary> library = AdoptRef(compiler_RetainLibrary());
    if (library == nullptr)
        return nullptr;
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    if (!cache.fLocalizerMade) {
        // Set before the work starts, so creation is tried once until compiler_ForgetLibrary
        // resets the flag.
        cache.fLocalizerMade = true;
        // The language of the application's localization, in the library's
        // folder of that language when it has one; English, which every
        // library ships, otherwise.
        V8ZLocalizationManager* application = GetApplicationLocalizationManager();
        const uint32_t dialect = application != nullptr ? application->GetDialect() : kDialect_USEnglish;
        const std::string resources = library->GetResourcesFolder().GetPath().ToStdString();
        const std::vector<std::string> languages = l10n_detail::LanguageFoldersForDialect(resources, dialect);
        VFilePath folder = library->GetResourcesFolder();
        // The folder and the dialect given to Create go together: with an empty list they are
        // en.lproj and US English, otherwise the first folder found and the application's dialect.
        // Changing one choice without the other would pair texts with the wrong language.
        folder.ToSubFolder(VString(languages.empty() ? "en.lproj" : languages.front().c_str()));
        StErrorSilence silent;
        cache.fLocalizer = AdoptRef<V8ZLocalizationManager>(VXliffLocalizationManager::Create(
            folder.GetPath().ToStdString(), languages.empty() ? kDialect_USEnglish : dialect));
    }
    return cache.fLocalizer.Retain();
}

namespace {

// No lock protects this structure; it relies on being installed before a compile can read it.
VCompilerFormServices& complib_FormServices()
{
    static VCompilerFormServices sServices;
    return sServices;
}

// The pointer is atomic, so installing the hook and calling it from another task do not race.
std::atomic<void (*)(V8ZDatabase*)>& complib_CodeGeneratedHook()
{
    static std::atomic<void (*)(V8ZDatabase*)> sHook{nullptr};
    return sHook;
}

using VSettingsOpener = void (*)(V8ZDatabase*, const char*, int);

std::atomic<VSettingsOpener>& complib_SettingsOpener()
{
    static std::atomic<VSettingsOpener> sOpener{nullptr};
    return sOpener;
}

}   // namespace

void compiler_SetSettingsOpener(VSettingsOpener inOpener) { complib_SettingsOpener().store(inOpener); }

void compiler_OpenSettings(V8ZDatabase* inDatabase, const char* inPath, int inKind)
{
    // The pointer is loaded once into a local, so the value tested is the value called even if
    // another task replaces it in between.
    if (VSettingsOpener opener = complib_SettingsOpener().load())
        opener(inDatabase, inPath, inKind);
}

void compiler_SetFormServices(const VCompilerFormServices& inServices) { complib_FormServices() = inServices; }

void compiler_SetCodeGeneratedHook(void (*inHook)(V8ZDatabase*)) { complib_CodeGeneratedHook().store(inHook); }

void compiler_CodeGenerated(V8ZDatabase* inDatabase)
{
    if (void (*hook)(V8ZDatabase*) = complib_CodeGeneratedHook().load())
        hook(inDatabase);
}

const VCompilerFormServices& compiler_GetFormServices() { return complib_FormServices(); }

// Drops the cache's references and not those of callers. Resetting fLocalizerMade as well matters:
// otherwise the next library would be used with a localizer that stays null.
void compiler_ForgetLibrary()
{
    CompilerLibraryCache& cache = complib_Cache();
    std::lock_guard<std::mutex> lock(cache.fMutex);
    cache.fLibrary = nullptr;
    cache.fLocalizer = nullptr;
    cache.fLocalizerMade = false;
}

}   // namespace ovak

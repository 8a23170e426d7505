// Native libraries of bundles through the dynamic loader (dlopen/dlsym).
#include "platform/core/VLibrary.h"

#include <dlfcn.h>

namespace ovak {

// Opens one shared object from a bundle folder and resolves its symbols. Load must succeed before
// GetProcAddress can return anything but null. The handle stays open until destruction, so
// addresses obtained from it must not be used after this object is gone.
VLibrary::VLibrary(const VFilePath& inBundleFolder, const VString& inExecutableName)
    : fBundleFolder(inBundleFolder), fExecutableName(inExecutableName)
{
    fBundleFolder.ToFolder();
    fBundleRef = fBundleFolder.GetPath().ToStdString();
}

VLibrary::~VLibrary()
{
    // Every user of the library holds this object, so none of its code
    // runs any more.
    if (fHandle != nullptr)
        ::dlclose(fHandle);
    fHandle = nullptr;
}

bool VLibrary::Load()
{
    if (fHandle != nullptr)
        return true;
    VFilePath file(fBundleFolder, fExecutableName);
    // Checked before dlopen, because loading already runs the library's initializers in this
    // process.
    if (!file.IsFile() || !file.IsInside(fBundleFolder)) {
        fLoadError = VString("the library's name leaves its bundle");
        return false;
    }
    const std::string path = file.GetPath().ToStdString();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the symbols from serving libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        fLoadError = VString(error != nullptr ? error : "the dynamic loader refused the library");
        return false;
    }
    fLoadError.Clear();
    fHandle = handle;
    return true;
}

void* VLibrary::GetProcAddress(const VString& inName) const
{
    if (fHandle == nullptr)
        return nullptr;
    const std::string name = inName.ToStdString();
    return ::dlsym(fHandle, name.c_str());
}

VFilePath VLibrary::GetResourcesFolder() const
{
    VFilePath folder(fBundleFolder);
    folder.ToSubFolder(VString("Resources"));
    return folder;
}

}   // namespace ovak

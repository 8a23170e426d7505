// A native library loaded from a bundle folder: the shared object inside
// the bundle is opened with the dynamic loader once, its entry points are
// looked up by name, and the bundle folder is handed to the library as an
// opaque reference so that it finds its own resources.
// Thread rule: loading happens once, before the library is shared; lookups
// may then come from any task.
#pragma once

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VLibrary : public VObject, public IRefCountable {
public:
    // The bundle folder and the name of the shared object inside it.
    VLibrary(const VFilePath& inBundleFolder, const VString& inExecutableName);
    // Unloads the shared object.
    ~VLibrary() override;
    VLibrary(const VLibrary&) = delete;
    VLibrary& operator=(const VLibrary&) = delete;

    // Opens the shared object (once); false when it is missing or the
    // loader refuses it (GetLoadError then says why).
    [[nodiscard]] bool Load();
    bool IsLoaded() const { return fHandle != nullptr; }
    const VString& GetLoadError() const { return fLoadError; }

    // The address of an exported symbol, or null.
    void* GetProcAddress(const VString& inName) const;
    // The bundle as the library sees it: the bundle folder's POSIX path as
    // a NUL-terminated UTF-8 text, valid while this object lives.
    void* MAC_GetBundleRef() const { return const_cast<char*>(fBundleRef.c_str()); }

    const VFilePath& GetBundleFolder() const { return fBundleFolder; }
    // The shared object inside the bundle.
    VFilePath GetExecutableFile() const { return VFilePath(fBundleFolder, fExecutableName); }
    // "<bundle>/Resources/" (the library's localization folders).
    VFilePath GetResourcesFolder() const;

private:
    VFilePath fBundleFolder;
    VString fExecutableName;
    std::string fBundleRef;
    VString fLoadError;
    void* fHandle = nullptr;
};

}   // namespace ovak

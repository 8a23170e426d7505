// A plug-in bundle on Linux: a folder with "Contents/Info.plist" (an XML
// property list naming the executable, its package type, version and name)
// and the executable, an ELF shared object "Contents/Linux/<executable>",
// loaded with dlopen and searched for the plug-in's entry point.
// Thread rule: loading and closing run on the main task while the database
// opens or closes; a loaded executable is then only read.
#pragma once

#include <memory>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

// What the property list of a bundle says; fPresent false when the bundle
// has no list or one that is not well formed.
struct V8ZBundleDescription {
    bool fPresent = false;
    VString fExecutable;    // "CFBundleExecutable"
    VString fPackageType;   // "CFBundlePackageType"
    VString fVersion;       // "CFBundleShortVersionString"
    VString fName;          // "CFBundleName"
    VString fInfoText;      // "NSHumanReadableCopyright", else "CFBundleGetInfoString"

    // The package types of plug-ins: "BNDL" and "8ZCB".
    bool IsPluginPackage() const;
};

// Reads "Contents/Info.plist" of a bundle folder; pushes no error.
V8ZBundleDescription plugins_ReadBundleDescription(const VFilePath& inBundle);

// The path of the executable of a bundle: "Contents/Linux/<name>". False
// when the name is empty or is not a plain file name (a "/" or a name of
// "." or ".."), so that a property list cannot point outside its bundle.
[[nodiscard]] bool plugins_GetExecutablePath(const VFilePath& inBundle, const VString& inName, VFilePath& outPath);

// The resource file of a bundle, "Contents/Resources/<executable>.rsrc",
// when the property list names a plain executable name and the file exists.
[[nodiscard]] bool LocateBundlePluginResourceFile_MacOS(const VFilePath& inBundle, VFilePath& outFile);

// The resource files of the legacy Windows layout of a bundle. The first:
// the last "rsr" file of "Contents/Windows", else of "Contents/Windows64"
// (the second folder is looked at only when the first holds no "8zx" and no
// "rsr" file). The second: "Contents/Resources/<name>.rsrc" for the "8zx"
// file of the same folder, when that file exists.
[[nodiscard]] bool LocateBundlePluginResourceFile_Windows_Content(const VFilePath& inBundle, VFilePath& outFile);
[[nodiscard]] bool LocateBundlePluginResourceFile_Windows_Content_Resources(const VFilePath& inBundle,
                                                                            VFilePath& outFile);
// The resource file of a plug-in that is a single file: the same path with
// the extension "rsr", else "rsrc", when such a file exists; else the file.
VFilePath LocateFilePluginResourceFile(const VFilePath& inFile);

// A loaded executable; closed when destroyed.
class V8ZPluginExecutable {
public:
    ~V8ZPluginExecutable();
    V8ZPluginExecutable(const V8ZPluginExecutable&) = delete;
    V8ZPluginExecutable& operator=(const V8ZPluginExecutable&) = delete;

    // The file loaded (RTLD_NOW | RTLD_LOCAL), or null with the reason in
    // outWhy: a file that is missing, is not an ELF object, or that the
    // dynamic loader refuses.
    static std::unique_ptr<V8ZPluginExecutable> Load(const VFilePath& inFile, VString& outWhy);
    // An exported symbol, or null.
    void* Find(const char* inSymbol) const;

private:
    explicit V8ZPluginExecutable(void* inHandle) : fHandle(inHandle) {}
    void* fHandle;
};

}   // namespace ovak

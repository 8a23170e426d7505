// Reading a plug-in bundle's property list and loading its executable
// through the dynamic loader.
#include "plugins/detail/V8ZPluginBundle.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/xml/VXmlPrefsFile.h"

namespace ovak {

// Describes a plug-in bundle from its property list, finds its executable and resource files in
// the several folder layouts, and loads the executable. The description supplies the executable's
// name, from which the Linux and Contents/Resources paths are built; the Windows layout is instead
// searched by file extension. Names become paths only through one helper that accepts plain file
// names. A loaded executable is owned by an object that closes the loader's handle when destroyed.
bool V8ZBundleDescription::IsPluginPackage() const
{
    return fPackageType.EqualToStringRaw(VString("BNDL")) || fPackageType.EqualToStringRaw(VString("8ZCB"));
}

V8ZBundleDescription plugins_ReadBundleDescription(const VFilePath& inBundle)
{
    V8ZBundleDescription description;
    VFilePath folder(inBundle);
    folder.ToFolder();
    VXmlPrefsFile plist(VFilePath(folder, VString("Contents/Info.plist")));
    {
        // A missing or broken list counts as absent: the bundle may still
        // be described by its manifest.
        StErrorSilence silent;
        if (plist.InitFromXmlFile() != VE_OK)
            return description;
    }
    // Set as soon as the list reads, whatever keys it holds: a missing key is ignored, so fPresent
    // doesn't promise an executable name.
    description.fPresent = true;
    (void)plist.GetText(VString("CFBundleExecutable"), description.fExecutable);
    (void)plist.GetText(VString("CFBundlePackageType"), description.fPackageType);
    (void)plist.GetText(VString("CFBundleShortVersionString"), description.fVersion);
    (void)plist.GetText(VString("CFBundleName"), description.fName);
    // The second key is used when the first is missing and also when it is present but empty.
    if (!plist.GetText(VString("NSHumanReadableCopyright"), description.fInfoText) || description.fInfoText.IsEmpty())
        (void)plist.GetText(VString("CFBundleGetInfoString"), description.fInfoText);
    return description;
}

namespace {

// "<bundle>/<inFolder><name><inSuffix>" for a plain file name only.
bool BundleFileOfName(const VFilePath& inBundle, const VString& inName, const char* inFolder, const char* inSuffix,
                      VFilePath& outPath)
{
    // Refusing separators and dot names keeps the result directly inside inFolder: "Foo" with
    // "Contents/Linux/" gives "Contents/Linux/Foo" under the bundle, while "../Foo" is refused. A
    // NUL is refused because c_str() below would cut the path there.
    const std::string name = inName.ToStdString();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    VFilePath folder(inBundle);
    folder.ToFolder();
    outPath = VFilePath(folder, VString((inFolder + name + inSuffix).c_str()));
    return true;
}

}   // namespace

// Only builds the path; whether the file exists shows when Load opens it.
bool plugins_GetExecutablePath(const VFilePath& inBundle, const VString& inName, VFilePath& outPath)
{
    return BundleFileOfName(inBundle, inName, "Contents/Linux/", "", outPath);
}

bool LocateBundlePluginResourceFile_MacOS(const VFilePath& inBundle, VFilePath& outFile)
{
    const V8ZBundleDescription description = plugins_ReadBundleDescription(inBundle);
    if (!description.fPresent ||
        !BundleFileOfName(inBundle, description.fExecutable, "Contents/Resources/", ".rsrc", outFile))
        return false;
    // outFile is already set here, so it holds the expected path even when the result is false.
    return VFile(outFile).Exists();
}

namespace {

// The regular files of a folder of the bundle, in name order.
std::vector<std::filesystem::path> BundleFilesIn(const VFilePath& inBundle, const char* inFolder)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // The error code overloads keep a missing or unreadable folder from throwing; the loop then
    // ends and the files found so far, perhaps none, are returned.
    std::error_code ec;
    const fs::path folder = fs::path(inBundle.GetPath().ToStdString()) / inFolder;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the choice among several matching files the
    // same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

bool HasExtension(const std::filesystem::path& inFile, const char* inExtension)
{
    std::string extension = inFile.extension().string();
    // Lower-casing lets ".RSR" match ".rsr", so inExtension must be given in lower case with its
    // dot. The unsigned char parameter matters because tolower is undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == inExtension;
}

// The name of the "8zx" file of the Windows layout's folder ("Windows",
// else "Windows64"), and the last "rsr" file of the same folder.
struct WindowsLayoutFiles {
    std::string fLibraryName;
    std::filesystem::path fResourceFile;
};

WindowsLayoutFiles ScanWindowsLayout(const VFilePath& inBundle)
{
    WindowsLayoutFiles found;
    for (const char* folder : {"Contents/Windows", "Contents/Windows64"}) {
        for (const std::filesystem::path& file : BundleFilesIn(inBundle, folder)) {
            // A later match replaces an earlier one: of "a.8zx" and "b.8zx", the second is kept.
            if (HasExtension(file, ".8zx"))
                found.fLibraryName = file.filename().string();
            else if (HasExtension(file, ".rsr"))
                found.fResourceFile = file;
        }
        // Either kind of file ends the search, so the results never mix the two folders. A first
        // folder with only a resource file leaves fLibraryName empty.
        if (!found.fLibraryName.empty() || !found.fResourceFile.empty())
            break;
    }
    return found;
}

}   // namespace

bool LocateBundlePluginResourceFile_Windows_Content(const VFilePath& inBundle, VFilePath& outFile)
{
    const WindowsLayoutFiles found = ScanWindowsLayout(inBundle);
    if (found.fResourceFile.empty())
        return false;
    outFile = VFilePath(VString(found.fResourceFile.string().c_str()));
    return true;
}

bool LocateBundlePluginResourceFile_Windows_Content_Resources(const VFilePath& inBundle, VFilePath& outFile)
{
    const WindowsLayoutFiles found = ScanWindowsLayout(inBundle);
    if (found.fLibraryName.empty())
        return false;
    // The resource file is named after the library: "Foo.8zx" leads to
    // "Contents/Resources/Foo.rsrc".
    const std::string stem = std::filesystem::path(found.fLibraryName).stem().string();
    if (!BundleFileOfName(inBundle, VString(stem.c_str()), "Contents/Resources/", ".rsrc", outFile))
        return false;
    return VFile(outFile).Exists();
}

VFilePath LocateFilePluginResourceFile(const VFilePath& inFile)
{
    namespace fs = std::filesystem;
    const fs::path file(inFile.GetPath().ToStdString());
    // For "Foo.8zx" this tries "Foo.rsr", then "Foo.rsrc" beside it; with neither, the plug-in
    // file itself is returned as the place of its resources.
    for (const char* extension : {".rsr", ".rsrc"}) {
        fs::path candidate = file;
        candidate.replace_extension(extension);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return VFilePath(VString(candidate.string().c_str()));
    }
    return inFile;
}

// Addresses obtained from Find must not be used after this, since closing the handle may unmap the
// code.
V8ZPluginExecutable::~V8ZPluginExecutable()
{
    if (fHandle != nullptr)
        (void)::dlclose(fHandle);   // nothing to do if the loader refuses: the process keeps the code
}

// Returns null with the reason in outWhy on failure; outWhy is left untouched on success.
std::unique_ptr<V8ZPluginExecutable> V8ZPluginExecutable::Load(const VFilePath& inFile, VString& outWhy)
{
    const std::string path = inFile.GetPath().ToStdString();
    // The dynamic loader is given only ELF objects: anything else (a
    // script, a linker script, text) is refused before it sees the file.
    unsigned char magic[4] = {};
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        const size_t read = std::fread(magic, 1, sizeof magic, file);
        std::fclose(file);
        // A file shorter than four bytes is refused as well. The literal is split because a
        // hexadecimal escape takes every hex digit that follows, and the E would otherwise be read
        // as part of it.
        if (read != sizeof magic || std::memcmp(magic,
                                                "\x7f"
                                                "ELF",
                                                4) != 0) {
            outWhy = VString("not an ELF shared object");
            return nullptr;
        }
    } else {
        outWhy = VString("the executable is missing");
        return nullptr;
    }
    // RTLD_NOW resolves all symbols here, so a missing one fails the load instead of a later call.
    // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded afterwards, so plug-ins
    // may export the same entry names.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* error = ::dlerror();
        outWhy = VString(error != nullptr ? error : "the dynamic loader refused it");
        return nullptr;
    }
    return std::unique_ptr<V8ZPluginExecutable>(new V8ZPluginExecutable(handle));
}

// Null when the executable has no such symbol.
void* V8ZPluginExecutable::Find(const char* inSymbol) const
{
    return fHandle != nullptr ? ::dlsym(fHandle, inSymbol) : nullptr;
}

}   // namespace ovak

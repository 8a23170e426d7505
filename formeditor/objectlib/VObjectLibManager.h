// The object library manager: the standard library's path, what counts as
// a library file or package, the check and conversion of libraries of the
// older resource-file generation, opening a library in its window, and the
// registry of open libraries (by canonical path and by database UUID).
// It exists from the end of the host database's opening to its closing.
// Thread rule: the task of the user interface (the Design process).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;
class VFilePath;
class VUUID;
class VObjectLibDoc;

class VObjectLibManager : public VObject {
public:
    // What OpenLibrary answers for a file that does not exist.
    static constexpr int16_t kLibraryFileNotFound = -38;

    // Init makes the manager (the library windows show through the chooser
    // window); Deinit closes every library and deletes it.
    static void Init();
    static void Deinit();
    // Makes the host database's opening start and stop the manager.
    static void InstallOpeningHooks();
    static VObjectLibManager* Get() { return fInstance; }

    // The standard library ("ObjectLib.8ZLibrary/ObjectLib.8ZZ" in the
    // application's resources for a project host, else ".8QL"); unchanged
    // when the resources folder cannot be had.
    static void GetStandardLibraryPath(VFilePath& ioPath);

    // Checks, converts when the user agrees, opens and shows a library.
    // True when it is shown or the user declined or the conversion failed;
    // false (with the alert of string 10 of list 600) for an invalid path
    // or a library that does not open.
    static bool Open(const VString& inPath, bool inReadOnly);
    // 0 when shown, kLibraryFileNotFound without such a file.
    static int16_t OpenLibrary(const VString& inPath, bool inReadOnly);
    // False when the file is a library of the older resource-file
    // generation ("PR8Z" 0 with the old version mark) that needs converting.
    static bool CheckLibrary(const VString& inPath);
    static bool ConvertLibrary(const VString& inPath, VString& outNewPath);
    // Asks for the file of a new library in the save-file dialog (the
    // library extension is added), makes an empty binary library there and
    // opens it, modifiable, in its window. A file already there, or a
    // folder that cannot be written, is said and the dialog asked again;
    // false when the user cancels or the library could not be made
    // (nothing is left of it then).
    static bool NewLibrary();
    // Whether the path names a library file or package (not a folder).
    static bool IsValidLibrary(const VString& inPath, bool& outIsPackage);
    static bool CanOpenLib(const VString& inPath);

    // The open library of that path (canonical POSIX paths compared
    // exactly), or null.
    static VObjectLibDoc* Find(const VString& inPath);
    static VObjectLibDoc* _Find(const VFile& inFile);
    static VObjectLibDoc* FindUsingDatabaseUUID(const VUUID& inUUID);
    // Closes the window of the open library of that path (which closes the
    // library); without a window, the library is closed directly.
    static void Close(const VString& inPath);
    // Removes the document from the registry.
    static void CloseLibrary(VObjectLibDoc* inDocument);

    // The path a library is known by: the canonical form of an existing
    // file, else the path as given, without a trailing separator.
    static VString CanonicalLibraryPath(const VString& inPath);
    // The path of the library file a valid library path names (a package
    // gives the file inside it); empty for an invalid path.
    static VString ResolveLibraryPath(const VString& inPath);

    static const std::vector<VRefPtr<VObjectLibDoc>>& GetLibraries() { return fLibraries; }

    ~VObjectLibManager() override;

private:
    VObjectLibManager() = default;

    static VObjectLibManager* fInstance;
    static std::vector<VRefPtr<VObjectLibDoc>> fLibraries;
};

// The folder's install at start-up: the libraries' opening hooks.
void objectlib_Install();

}   // namespace ovak

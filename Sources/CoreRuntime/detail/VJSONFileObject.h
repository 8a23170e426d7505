// File and Folder objects: language objects over a file or a folder, either
// of the file system (kind 0, possibly inside a named file system of a
// database) or of an opened ZIP archive (kind 1, read-only). Their
// properties are computed at each read; their member functions act on the
// item. The ZIP commands (cmd_zip.cpp) build them over archive entries.
// Thread rule: the objects may be shared between processes; they keep no
// state but the item they designate.
#pragma once

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/Runtime8zLink.h"

namespace ovak {

class V8ZDatabase;
class VPicture;
class VFileSystem;

namespace FileObject {

enum FILE_TYPE : int32_t {
    kFileSystemItem = 0,   // a document or folder on a disk
    kArchiveEntry = 1,     // an entry of an opened ZIP archive
};

}   // namespace FileObject

// Errors of the File and Folder objects (component "FiFo").
constexpr OsType kFileObjectComponent = FourCC("FiFo");
constexpr VError VE_FIFO_NOT_A_FOLDER_OBJECT = MakeError(kFileObjectComponent, 1);
constexpr VError VE_FIFO_NO_FOLDER = MakeError(kFileObjectComponent, 2);
constexpr VError VE_FIFO_BAD_POSIX_PATH = MakeError(kFileObjectComponent, 3);
constexpr VError VE_FIFO_NOT_A_FILE_OBJECT = MakeError(kFileObjectComponent, 5);
constexpr VError VE_FIFO_BAD_SYSTEM_PATH = MakeError(kFileObjectComponent, 6);

namespace fileobject {

// A File or Folder object value over the item (null for a null item). A
// null database stands for the host database.
VJSONValue BuildFileValue(IFile* inFile, FileObject::FILE_TYPE inKind, V8ZDatabase* inDatabase);
VJSONValue BuildFolderValue(IFolder* inFolder, FileObject::FILE_TYPE inKind, V8ZDatabase* inDatabase);

// The item behind a File or Folder object (not retained), or null.
IFile* GetFileOfObject(const VJSONObject* inObject, FileObject::FILE_TYPE* outKind = nullptr);
IFolder* GetFolderOfObject(const VJSONObject* inObject, FileObject::FILE_TYPE* outKind = nullptr);
V8ZDatabase* GetDatabaseOfObject(const VJSONObject* inObject);

// The destination of a copy, move or alias: a Folder object of kind 0
// gives its path (true); one of kind 1 gives nothing (false, no error);
// any other object raises "FiFo" 1 (false).
bool GetPathFromObject(const VJSONObject* inObject, VFilePath& outPath);

// Copies a folder into a new folder at inTarget, never following a symbolic
// link (links are copied as links); an existing target is refused unless
// inOverwrite.
[[nodiscard]] VError CopyFolderTree(const VFolder& inSource, const VFilePath& inTarget, bool inOverwrite);

// The character set of parameter n (inDefault without it) and the
// line-ending mode of parameter n + 1 (the toolbox's mode 3 without it);
// false after raising the unknown character set error (-10512, message 129).
bool GetTextParameters(runtime8zLink* inLink, int inNumber, CharSet inDefault, CharSet& outSet,
                       ECarriageReturnMode& outMode);

// The icon of a file or folder at inSize pixels square (0: the default
// side): the generic folder, the icon of the file's kind when its extension
// names a registered kind, else the generic document.
[[nodiscard]] VError DrawItemIcon(const VFilePath& inPath, bool inFolder, int32_t inSize, VPicture& outPicture);

}   // namespace fileobject

}   // namespace ovak

// Documents and folders named by the language: its path syntax (':' between
// folder names, a name without ':' or a text starting with ':' relative to
// the database folder, a final ':' for a folder, a text starting with '/'
// a POSIX full path), its resolution into files and folders, and the
// parameter readers of the document commands (with open and save dialogs
// for an empty name, and the Document variable set to the file chosen).
// Thread rule: runs in the language process that called the command.
#pragma once

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VLanguageFileDialog.h"

namespace ovak {

struct St8ZFolderDatabase;

// The database whose folder relative paths use: null means the application
// database (the host) throughout.

// True when the text is relative by the language rule: it starts with ':'
// or holds no ':' (a POSIX full path, starting with '/', is never relative).
bool Is8ZLanguageRelativePath(const VString& inPath);

// Resolution, without language errors. outPath stays empty for an empty
// text, or for a relative one when the database folder is unknown.
void GetVFilePathFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath, VFilePath& outPath,
                                  bool inAsFolder);
// A new file object (the file need not exist), or null when the text does
// not resolve to a file path.
VFile* CreateVFileFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath);
// A new folder object (it need not exist), or null.
VFolder* CreateVFolderFromLanguagePath(const St8ZFolderDatabase* inDatabase, const VString& inPath,
                                       bool inIsFullPath);
// An existing folder, else an existing file, designated by the text; one
// trailing '.' may be dropped from ioPath (then searched again when the
// text no longer ends with '.'). The found object is retained for the caller.
bool RetainVFileOrVFolderFrom8ZLanguagePath(const St8ZFolderDatabase* inDatabase, VString& ioPath, VFile*& outFile,
                                            VFolder*& outFolder);

// Parameter readers (a parameter that is not text raises error 8). The file
// or folder given is retained for the caller, also after a not-found error.
bool RetainVFileParam(runtime8zLink* inLink, int inNumber, bool inMustExist, VFile*& outFile);
bool RetainVFolderParam(runtime8zLink* inLink, int inNumber, bool inCheckVolumes, bool inMustExist,
                        VFolder*& outFolder);
bool RetainVFileParam_WithGetDialog(runtime8zLink* inLink, int inNumber, const VString& inFileKind,
                                    bool inMustExist, VFile*& outFile, bool inOptional, bool inPathMode);
bool RetainVFileParam_WithGetDialog(runtime8zLink* inLink, const VString& inName, const VString& inFileKind,
                                    bool inMustExist, VFile*& outFile, bool inPathMode);
bool RetainVFileParam_WithPutDialog(runtime8zLink* inLink, int inNumber, const VString& inFileKind,
                                    bool inAddExtension, VFile*& outFile);
// An existing file named by a path or a "file://" URL; otherwise no file
// and the whole text as the URL.
void RetainVFileOrURLParam(runtime8zLink* inLink, int inNumber, VString& outURL, VFile*& outFile);

// The preferred extension of a file kind: the kind names an extension
// ("txt" or ".txt", the first of a ';' list); empty for no kind.
VString GetPreferredExtensionOfFileKind(const VString& inFileKind);

}  // namespace ovak

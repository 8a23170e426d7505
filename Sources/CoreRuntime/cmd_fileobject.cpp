// File and Folder objects: the commands that make them from a path or a
// selector, their computed properties (read at each access, silently), their
// member functions, and their binary form "JFil"/"JFol" (kind, POSIX path
// and database identifier) through which they travel in BLOBs, fields and
// variables documents. Items of kind 1 are entries of an opened ZIP archive
// (platform/zip) and are read-only.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/VNativeFunction.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/services/VComponentBridgeDB8Z.h"
#include "database/V8ZDatabase.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFileKindManager.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONBinary.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VTime.h"
#include "platform/ipc/VTask.h"
#include "platform/graphics/VDocumentIcons.h"
#include "platform/zip/VZipArchive.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VJSONFunctionContexts.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace FileObject {

// Property and function names.
const char* const PROPERTY_FULLNAME = "fullName";
const char* const PROPERTY_NAME = "name";
const char* const PROPERTY_EXTENSION = "extension";
const char* const PROPERTY_PATH = "path";
const char* const PROPERTY_PLATFORM_PATH = "platformPath";
const char* const PROPERTY_ORIGINAL = "original";
const char* const PROPERTY_IS_ALIAS = "isAlias";
const char* const PROPERTY_IS_FOLDER = "isFolder";
const char* const PROPERTY_IS_FILE = "isFile";
const char* const PROPERTY_IS_PACKAGE = "isPackage";
const char* const PROPERTY_PARENT = "parent";
const char* const PROPERTY_LAST_MODIFICATION_DATE = "modificationDate";
const char* const PROPERTY_LAST_MODIFICATION_TIME = "modificationTime";
const char* const PROPERTY_CREATION_DATE = "creationDate";
const char* const PROPERTY_CREATION_TIME = "creationTime";
const char* const PROPERTY_SIZE = "size";
const char* const PROPERTY_IS_EXIST = "exists";
const char* const PROPERTY_IS_WRITABLE = "isWritable";
const char* const PROPERTY_HIDDEN = "hidden";
const char* const FUNCTION_COPYTO = "copyTo";
const char* const FUNCTION_ERASE = "delete";
const char* const FUNCTION_MOVETO = "moveTo";
const char* const FUNCTION_GET_CONTENT = "getContent";
const char* const FUNCTION_SET_CONTENT = "setContent";
const char* const FUNCTION_GET_TEXT = "getText";
const char* const FUNCTION_SET_TEXT = "setText";
const char* const FUNCTION_GET_ICON = "getIcon";
const char* const FUNCTION_CREATE_ALIAS = "createAlias";
const char* const FUNCTION_RENAME = "rename";
const char* const FUNCTION_CREATE = "create";
const char* const FUNCTION_GET_FILE = "file";
const char* const FUNCTION_GET_FOLDER = "folder";
const char* const FUNCTION_FILES = "files";
const char* const FUNCTION_FOLDERS = "folders";

}   // namespace FileObject

namespace coreruntime {

namespace {

using namespace FileObject;

// Both signatures are written by IJSON_GetBinarySignature and registered again in
// InstallCommands_fileobject. A changed value would leave objects already stored in BLOBs or
// fields without a factory to read them back.
constexpr uint32_t kFileSignature = FourCC("JFil");
constexpr uint32_t kFolderSignature = FourCC("JFol");
constexpr int32_t kErrNoObject = -10729;
constexpr int32_t kErrReadOnly = -10702;
constexpr int32_t kErrUnknownCharset = -10512;
constexpr int16_t kMsgCharset = 129;
constexpr int16_t kMsgCopy = 110;
constexpr int16_t kMsgMove = 109;
constexpr int16_t kMsgCreateFile = 76;
constexpr int16_t kMsgCreateFolder = 103;
// Kinds of folder that count as packages (a folder shown as one document).
const char* const kPackageKind = "com.8z.package";

// The listed property names, in their order.
const char* const kFileNames[] = {
    PROPERTY_FULLNAME,
    PROPERTY_NAME,
    PROPERTY_EXTENSION,
    PROPERTY_PATH,
    PROPERTY_PLATFORM_PATH,
    PROPERTY_ORIGINAL,
    PROPERTY_IS_ALIAS,
    PROPERTY_IS_FOLDER,
    PROPERTY_IS_FILE,
    PROPERTY_PARENT,
    PROPERTY_LAST_MODIFICATION_DATE,
    PROPERTY_LAST_MODIFICATION_TIME,
    PROPERTY_CREATION_DATE,
    PROPERTY_CREATION_TIME,
    PROPERTY_SIZE,
    PROPERTY_IS_EXIST,
    PROPERTY_IS_WRITABLE,
    PROPERTY_HIDDEN,
};
// A Folder object answers "isAlias" as well, though the name is not listed here. "size" and
// "isWritable" are absent because _GetFolderProperty does not handle them.
const char* const kFolderNames[] = {
    PROPERTY_FULLNAME,
    PROPERTY_NAME,
    PROPERTY_EXTENSION,
    PROPERTY_PATH,
    PROPERTY_PLATFORM_PATH,
    PROPERTY_IS_FOLDER,
    PROPERTY_IS_FILE,
    PROPERTY_PARENT,
    PROPERTY_LAST_MODIFICATION_DATE,
    PROPERTY_LAST_MODIFICATION_TIME,
    PROPERTY_CREATION_DATE,
    PROPERTY_CREATION_TIME,
    PROPERTY_IS_EXIST,
    PROPERTY_HIDDEN,
    PROPERTY_ORIGINAL,
    PROPERTY_IS_PACKAGE,
};

bool fo_Is(const VString& inName, const char* inConstant) { return inName.EqualToStringRaw(VString(inConstant)); }

// ---------------------------------------------------------------- times

struct fo_Times {
    // While this is false the two numbers below mean nothing: fo_LocalDate then gives a JSON null
    // and fo_LocalSeconds gives 0, so an unknown time is never shown as a day in 1970.
    bool fKnown = false;
    int64_t fModification = 0;   // seconds since 1970 (UTC)
    int64_t fCreation = 0;
};

// Uses stat and not lstat, so the path of a symbolic link gives the times of what it points at. A
// missing or unreachable item returns with fKnown still false, and no error is raised.
fo_Times fo_StatTimes(const VFilePath& inPath)
{
    fo_Times out;
    struct stat st {};
    if (::stat(inPath.GetPath().ToStdString().c_str(), &st) != 0)
        return out;
    out.fKnown = true;
    out.fModification = int64_t(st.st_mtim.tv_sec);
    // Linux keeps no creation time everywhere: the status change stands for it.
    out.fCreation = int64_t(st.st_ctim.tv_sec);
    return out;
}

// A VTime stamp counts milliseconds from its own origin, so the stamp of 1 January 1970 is added
// as an offset. For 90 seconds the result is the stamp of that day plus 90000.
VTime fo_TimeOf(int64_t inUnixSeconds)
{
    VTime epoch;
    epoch.FromUTCTime(1970, 1, 1);
    VTime t;
    t.FromStamp(epoch.GetStamp() + inUnixSeconds * 1000);
    return t;
}

// The local date of a time, as the language reads a JSON date (its UTC day).
VJSONValue fo_LocalDate(int64_t inUnixSeconds, bool inKnown)
{
    if (!inKnown)
        return VJSONValue(JSON_null);
    const VTime t = fo_TimeOf(inUnixSeconds);
    int32_t y, m, d, hh, mm, ss, ms;
    // The day is taken in local time and then stored as if it were a UTC day. For 82800 seconds
    // (23:00 UTC on 1 January 1970) in a zone two hours ahead, local time is 01:00 on 2 January,
    // so the value is 2 January in UTC. Storing the instant itself would show the day before.
    t.GetLocalTime(y, m, d, hh, mm, ss, ms);
    VTime day;
    day.FromUTCTime(y, m, d);
    return VJSONValue(day);
}

// Gives the local time of day as seconds since midnight, the partner of fo_LocalDate for the same
// instant. With 82800 seconds and a zone two hours ahead, local time is 01:00:00 and the result is
// 3600. Milliseconds are dropped.
VJSONValue fo_LocalSeconds(int64_t inUnixSeconds, bool inKnown)
{
    if (!inKnown)
        return VJSONValue(0.0);
    const VTime t = fo_TimeOf(inUnixSeconds);
    int32_t y, m, d, hh, mm, ss, ms;
    t.GetLocalTime(y, m, d, hh, mm, ss, ms);
    return VJSONValue(double(hh * 3600 + mm * 60 + ss));
}

// ---------------------------------------------------------------- names

void fo_SplitName(const VString& inFullName, bool inIsFolder, VString& outName, VString& outExtension)
{
    const std::string full = inFullName.ToStdString();
    // The last dot decides, so "archive.tar.gz" splits into "archive.tar" and ".gz". The extension
    // keeps its dot, and name plus extension always gives the full name back.
    const size_t dot = full.rfind('.');
    outExtension.Clear();
    // The whole name is the answer unless a split is found below: "readme", ".profile" and
    // "notes." all keep their full text as name and have an empty extension.
    outName = inFullName;
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == full.size())
        return;
    (void)inIsFolder;
    outName = VString(full.substr(0, dot));
    outExtension = VString(full.substr(dot));
}

// Looks at the name alone. Whether the item exists is checked by _IsHidden, the caller.
bool fo_IsHiddenName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    return !name.empty() && name[0] == '.';
}

// A folder is a package when its extension belongs to a file kind that conforms to kPackageKind.
// The tests without a kind lookup come first, so a folder with no extension, or one that does not
// exist, is answered at once.
bool fo_IsPackage(const VFolder& inFolder)
{
    VString name, base, extension;
    inFolder.GetName(name);
    fo_SplitName(name, true, base, extension);
    if (extension.IsEmpty() || !inFolder.Exists())
        return false;
    // The lookup hands over a retained object, so AdoptRef takes that reference without adding
    // one; a plain VRefPtr would leak it. No matching kind gives null, which means not a package.
    VRefPtr<VFileKind> kind = AdoptRef(VFileKindManager::RetainFirstFileKindMatchingWithExtension(extension));
    return kind != nullptr && kind->ConformsTo(VString(kPackageKind));
}

// ---------------------------------------------------------------- the implementations

// A member function: runs its handler on the object it is called on.
using fo_Handler = NativeFunctionHandler;

// One row of the function tables. With fOnlyKind0 set, fo_MakeHolder leaves the function out for
// archive entries, so on such an object the name is simply not found as a function.
struct fo_FunctionRow {
    const char* fName;
    fo_Handler fHandler;
    bool fOnlyKind0;
};

// The functions holder of a class and kind: made once, shared by every
// object (the functions keep no state).
VJSONObject* fo_MakeHolder(const fo_FunctionRow* inRows, size_t inCount, FILE_TYPE inKind)
{
    // Builds a plain object whose properties are the native functions. If one function cannot be
    // made the whole holder is released and null is returned, so a half-filled table is never
    // shared. IJSON_GetProperty accepts a null holder and goes on to the computed properties.
    auto* holder = new (std::nothrow) VJSONObject;
    if (holder == nullptr)
        return nullptr;
    for (size_t i = 0; i < inCount; ++i) {
        if (inRows[i].fOnlyKind0 && inKind != kFileSystemItem)
            continue;
        VRefPtr<VJSONObject> function = AdoptRef(VNativeFunction::Make(inRows[i].fHandler));
        if (function == nullptr || !holder->SetProperty(VString(inRows[i].fName), VJSONValue(function.Get()))) {
            holder->Release();
            return nullptr;
        }
    }
    return holder;
}

// Declared ahead because fo_ItemImpl calls these two, while their definitions need the handler
// tables, and the handlers in turn need the complete class.
const VJSONObject* fo_FileFunctions(FILE_TYPE inKind);
const VJSONObject* fo_FolderFunctions(FILE_TYPE inKind);

// The implementation of both classes: a File object holds a file, a Folder
// object a folder, each of the file system (kind 0) or of an archive (kind 1).
// The class, its property names, its member functions and its binary
// signature follow from which of the two it holds.
class fo_ItemImpl : public IJSONObject, public IJSONBinaryObject {
public:
    // The two constructors set either fFile or fFolder and leave the other null. The reference
    // held here is the object's own: callers pass the pointer of a local VRefPtr and let that one
    // go afterwards.
    fo_ItemImpl(IFile* inFile, FILE_TYPE inKind, V8ZDatabase* inDatabase)
        : fKind(inKind), fDatabase(inDatabase), fFile(inFile)
    {}
    fo_ItemImpl(IFolder* inFolder, FILE_TYPE inKind, V8ZDatabase* inDatabase)
        : fKind(inKind), fDatabase(inDatabase), fFolder(inFolder)
    {}

    FILE_TYPE GetKind() const { return fKind; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    // The class of the object is decided by which pointer is set, there is no separate flag.
    // BuildFileValue and BuildFolderValue refuse a null item, and that is what makes this test
    // reliable.
    bool IsFolderImpl() const { return fFolder != nullptr; }
    // Reads fFile without a check when there is no folder, so it depends on one of the two
    // pointers being set.
    const VFilePath& GetItemPath() const { return fFolder != nullptr ? fFolder->GetPath() : fFile->GetPath(); }

    // The item of a File object (null for a Folder object), then its file of
    // the file system (kind 0) or its archive entry (kind 1).
    IFile* GetFile() const { return fFile.Get(); }
    // Null for an archive entry as well as for a Folder object. The handlers that change a file
    // start from this call, so a null here is how they turn both cases away.
    VFile* GetVFile() const { return fKind == kFileSystemItem ? dynamic_cast<VFile*>(fFile.Get()) : nullptr; }
    // Needs no test of fKind: the cast gives null for a VFile and for a null pointer. Callers can
    // therefore try the disk file first and this second.
    VZipEntryFile* GetFileEntry() const { return dynamic_cast<VZipEntryFile*>(fFile.Get()); }
    // The same for a Folder object (null for a File object).
    IFolder* GetFolder() const { return fFolder.Get(); }
    // The folder counterpart of GetVFile: null for an archive folder and for a File object.
    VFolder* GetVFolder() const { return fKind == kFileSystemItem ? dynamic_cast<VFolder*>(fFolder.Get()) : nullptr; }
    VZipEntryFolder* GetFolderEntry() const { return dynamic_cast<VZipEntryFolder*>(fFolder.Get()); }

    // The quotes are part of the text because it goes into the JSON output as it stands, where it
    // must be a complete string value.
    int IJSON_Stringify(const VJSONObject*, VJSONWriter&, VString& outText, VError& outError) const override
    {
        outText = VString(IsFolderImpl() ? "\"[object Folder]\"" : "\"[object File]\"");
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    bool IJSON_GetClassName(VString& outName) const override
    {
        outName = VString(IsFolderImpl() ? "Folder" : "File");
        return true;
    }
    // The kind, database and item are set by the constructor and no member function changes them,
    // not even IJSON_SetProperty.
    bool IJSON_IsSharable() const override { return true; }
    // The list depends on the class and not on the kind, so an archive entry lists the same names
    // as a file on disk.
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        outNames.clear();
        if (IsFolderImpl())
            for (const char* name : kFolderNames)
                outNames.emplace_back(name);
        else
            for (const char* name : kFileNames)
                outNames.emplace_back(name);
        return true;
    }
    int IJSON_GetDescription(const VJSONObject*, VString& outText) const override
    {
        outText = VString(IsFolderImpl() ? "Folder: " : "File: ");
        outText += GetItemPath().GetPath();
        return kJSONImpl_Handled;
    }
    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override;
    int IJSON_SetProperty(VJSONObject*, const VString& inName, const VJSONValue& inValue) override;
    int IJSON_Clone(const VJSONObject* inObject, VJSONCloner& inCloner, VJSONValue& outClone,
                    VError& outError) const override;

    // The signature is what later tells fo_CreateFromBinary whether to build a file or a folder,
    // since the written body does not say it.
    uint32_t IJSON_GetBinarySignature() const override { return IsFolderImpl() ? kFolderSignature : kFileSignature; }
    // Kind 0 only: kind, path and database identifier (native byte order);
    // an archive entry writes nothing.
    int IJSON_WriteToBuffer(std::string& ioBuffer, VError& outError) const override;

private:
    // The properties both classes compute alike (kJSONImpl_NotHandled for
    // the others), then those of one class only.
    int _GetCommonProperty(const VString& inName, VJSONValue& outValue) const;
    int _GetFileProperty(const VString& inName, VJSONValue& outValue) const;
    int _GetFolderProperty(const VString& inName, VJSONValue& outValue) const;
    // The item itself: whether it exists, its parent (retained, or null),
    // its times and whether it is invisible.
    bool _Exists() const;
    IFolder* _RetainParent() const;
    fo_Times _GetTimes() const;
    bool _IsHidden(const VString& inFullName) const;
    // A new object for the same item.
    VJSONValue _BuildValue() const;

    // Chooses the function table, decides whether the item may be written in binary form, and is
    // handed on to the objects made for the parent, the original and a clone.
    FILE_TYPE fKind;
    V8ZDatabase* fDatabase;   // not retained: databases outlive the objects that name them
    // Exactly one of these two pointers is set for the life of the object.
    VRefPtr<IFile> fFile;
    VRefPtr<IFolder> fFolder;
};

void fo_PutRaw(std::string& ioOut, const void* inBytes, size_t inSize)
{
    ioOut.append(static_cast<const char*>(inBytes), inSize);
}

// Writes an 8-byte length and then the body: kind, path count, path units, identifier count,
// identifier units. Counts are in UTF-16 units, not bytes. For the path "/a" and an identifier of
// count 0 the body takes 4 + 4 + 4 + 4 = 16 bytes and the buffer grows by 24. fo_CreateFromBinary
// must read the fields in the same order.
int fo_ItemImpl::IJSON_WriteToBuffer(std::string& ioBuffer, VError& outError) const
{
    outError = VE_OK;
    if (fKind != kFileSystemItem)
        return kJSONImpl_Handled;
    const VString& path = GetItemPath().GetPath();
    // Stays empty when the object has no database or the identifier service is not installed. It
    // is then written with a count of 0, so the field is present in the body either way.
    VString id;
    if (fDatabase != nullptr && GetDatabaseCalls().fGetDatabaseID != nullptr)
        GetDatabaseCalls().fGetDatabaseID(fDatabase, id);
    std::string body;
    const int32_t kind = 0;
    const int32_t pathLength = int32_t(path.GetLength());
    const int32_t idLength = int32_t(id.GetLength());
    fo_PutRaw(body, &kind, 4);
    fo_PutRaw(body, &pathLength, 4);
    fo_PutRaw(body, path.GetCPointer(), size_t(pathLength) * 2);
    fo_PutRaw(body, &idLength, 4);
    fo_PutRaw(body, id.GetCPointer(), size_t(idLength) * 2);
    // The body is built apart because its length has to stand in front of it.
    const uint64_t length = body.size();
    fo_PutRaw(ioBuffer, &length, 8);
    ioBuffer += body;
    return kJSONImpl_Handled;
}

// The lookup is a service that may not be installed, so the answer can be null. BuildFileValue and
// BuildFolderValue use this database when the caller names none, which means an object can still
// end up without a database.
V8ZDatabase* fo_HostDatabase()
{
    const V8ZDatabaseCalls& calls = GetDatabaseCalls();
    return calls.fFindOpenDatabase != nullptr ? calls.fFindOpenDatabase(VString()) : nullptr;
}

// ---------------------------------------------------------------- properties

bool fo_IsTimeName(const VString& inName)
{
    return fo_Is(inName, PROPERTY_LAST_MODIFICATION_DATE) || fo_Is(inName, PROPERTY_LAST_MODIFICATION_TIME) ||
           fo_Is(inName, PROPERTY_CREATION_DATE) || fo_Is(inName, PROPERTY_CREATION_TIME);
}

// Handles the properties that need no knowledge of file or folder beyond what the private helpers
// hide. Values are worked out anew at each call, nothing is cached, so two reads of "exists" can
// differ. Unknown names return kJSONImpl_NotHandled, which sends IJSON_GetProperty on to the
// class's own properties.
int fo_ItemImpl::_GetCommonProperty(const VString& inName, VJSONValue& outValue) const
{
    if (fo_Is(inName, "_attributes")) {
        outValue.SetUndefined();
        return kJSONImpl_Handled;
    }
    const bool folder = IsFolderImpl();
    VString fullName;
    GetItemPath().GetName(fullName);
    if (fo_Is(inName, PROPERTY_IS_FOLDER)) {
        outValue = VJSONValue::Bool(folder);
    } else if (fo_Is(inName, PROPERTY_IS_FILE)) {
        outValue = VJSONValue::Bool(!folder);
    } else if (fo_Is(inName, PROPERTY_IS_EXIST)) {
        outValue = VJSONValue::Bool(_Exists());
    } else if (fo_Is(inName, PROPERTY_PARENT)) {
        // _RetainParent gives a reference that must be adopted. Without a parent the pointer is
        // null, and BuildFolderValue turns that into a JSON null. The kind is passed on, so the
        // parent of an archive entry is again an archive folder.
        VRefPtr<IFolder> parent = AdoptRef(_RetainParent());
        outValue = fileobject::BuildFolderValue(parent.Get(), fKind, fDatabase);
    } else if (fo_Is(inName, PROPERTY_PATH) || fo_Is(inName, PROPERTY_PLATFORM_PATH)) {
        VString path;
        // The same path in two spellings: POSIX for "path", the system form for "platformPath".
        GetItemPath().GetPath(path, fo_Is(inName, PROPERTY_PATH) ? FPS_POSIX : FPS_SYSTEM);
        outValue = VJSONValue(path);
    } else if (fo_Is(inName, PROPERTY_FULLNAME)) {
        outValue = VJSONValue(fullName);
    } else if (fo_Is(inName, PROPERTY_NAME) || fo_Is(inName, PROPERTY_EXTENSION)) {
        VString name, extension;
        fo_SplitName(fullName, folder, name, extension);
        outValue = VJSONValue(fo_Is(inName, PROPERTY_NAME) ? name : extension);
    } else if (fo_IsTimeName(inName)) {
        // The four time names share one query. Two questions then pick the value: modification or
        // creation, date or seconds. "creationTime", for instance, takes fCreation and goes
        // through fo_LocalSeconds.
        const fo_Times times = _GetTimes();
        const bool modification =
            fo_Is(inName, PROPERTY_LAST_MODIFICATION_DATE) || fo_Is(inName, PROPERTY_LAST_MODIFICATION_TIME);
        const int64_t when = modification ? times.fModification : times.fCreation;
        const bool isDate = fo_Is(inName, PROPERTY_LAST_MODIFICATION_DATE) || fo_Is(inName, PROPERTY_CREATION_DATE);
        outValue = isDate ? fo_LocalDate(when, times.fKnown) : fo_LocalSeconds(when, times.fKnown);
    } else if (fo_Is(inName, PROPERTY_HIDDEN)) {
        // Linux marks an invisible item by its name only.
        outValue = VJSONValue::Bool(_IsHidden(fullName));
    } else {
        return kJSONImpl_NotHandled;
    }
    return kJSONImpl_Handled;
}

// Folders of both kinds answer for themselves. A file entry of an archive counts as existing only
// when its fExplicit flag is set, so an object for an entry name that the archive does not hold
// can be built and asked.
bool fo_ItemImpl::_Exists() const
{
    if (fFolder != nullptr)
        return fFolder->Exists();
    VZipEntryFile* entry = GetFileEntry();
    return entry != nullptr ? entry->GetEntry().fExplicit : fFile->Exists();
}

// Tries the four possible item types in turn; at most one of the casts succeeds. The reference
// returned belongs to the caller.
IFolder* fo_ItemImpl::_RetainParent() const
{
    if (VFile* file = GetVFile())
        return file->RetainParentFolder();
    if (VZipEntryFile* entry = GetFileEntry())
        return entry->RetainParentFolder();
    if (VFolder* folder = GetVFolder())
        return folder->RetainParentFolder();
    if (VZipEntryFolder* entry = GetFolderEntry())
        return entry->RetainParentFolder();
    return nullptr;
}

// Disk items are asked through stat. Archive items have a single time, which serves as both
// modification and creation. An entry that is not explicit matches no branch and leaves fKnown
// false, so its dates read as null and its times as 0.
fo_Times fo_ItemImpl::_GetTimes() const
{
    fo_Times times;
    if (VFile* file = GetVFile()) {
        times = fo_StatTimes(file->GetPath());
    } else if (VFolder* folder = GetVFolder()) {
        times = fo_StatTimes(folder->GetPath());
    } else if (VZipEntryFile* entry = GetFileEntry(); entry != nullptr && entry->GetEntry().fExplicit) {
        times.fKnown = true;
        times.fModification = times.fCreation = int64_t(entry->GetEntry().fModification);
    } else if (VZipEntryFolder* folderEntry = GetFolderEntry()) {
        time_t when = 0;
        times.fKnown = folderEntry->GetModification(when);
        times.fModification = times.fCreation = int64_t(when);
    }
    return times;
}

// Archive entries judge by their own rule. On disk the item must also exist: an object for a
// missing ".profile" answers false.
bool fo_ItemImpl::_IsHidden(const VString& inFullName) const
{
    if (VZipEntryFile* entry = GetFileEntry())
        return entry->IsHidden();
    if (VZipEntryFolder* entry = GetFolderEntry())
        return entry->IsHidden();
    return _Exists() && fo_IsHiddenName(inFullName);
}

VJSONValue fo_ItemImpl::_BuildValue() const
{
    return fFolder != nullptr ? fileobject::BuildFolderValue(fFolder.Get(), fKind, fDatabase)
                              : fileobject::BuildFileValue(fFile.Get(), fKind, fDatabase);
}

// The functions are looked up before the properties, so a function name would win over a property
// of the same name. A name that none of the three steps knows returns kJSONImpl_NotHandled.
int fo_ItemImpl::IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const
{
    if (const VJSONObject* functions = IsFolderImpl() ? fo_FolderFunctions(fKind) : fo_FileFunctions(fKind))
        if (functions->GetProperty(inName, outValue))
            return kJSONImpl_Handled;
    // A failing query answers its default and raises nothing.
    StErrorSilence silence;
    if (_GetCommonProperty(inName, outValue) == kJSONImpl_Handled)
        return kJSONImpl_Handled;
    return IsFolderImpl() ? _GetFolderProperty(inName, outValue) : _GetFileProperty(inName, outValue);
}

int fo_ItemImpl::_GetFileProperty(const VString& inName, VJSONValue& outValue) const
{
    // Null for an archive entry, which is why "isWritable" and "isAlias" are false there and
    // "original" gives the entry itself.
    VFile* file = GetVFile();
    if (fo_Is(inName, PROPERTY_SIZE)) {
        // A missing file, or one whose size cannot be read, answers 0. The existence test comes
        // first so that GetSize is not asked about a missing file.
        int64_t size = 0;
        if (fFile->Exists() && fFile->GetSize(size) != VE_OK)
            size = 0;
        // JSON numbers are doubles, which hold whole numbers exactly up to 2 to the power 53, far
        // above usual file sizes.
        outValue = VJSONValue(double(size));
    } else if (fo_Is(inName, PROPERTY_IS_WRITABLE)) {
        outValue = VJSONValue::Bool(file != nullptr && file->Exists() &&
                                    ::access(file->GetPath().GetPath().ToStdString().c_str(), W_OK) == 0);
    } else if (fo_Is(inName, PROPERTY_IS_ALIAS)) {
        outValue = VJSONValue::Bool(file != nullptr && file->IsAliasFile());
    } else if (fo_Is(inName, PROPERTY_ORIGINAL)) {
        // Null is set first and stays the answer for an alias whose target cannot be resolved. A
        // file that is not an alias gives a new object for itself.
        outValue.SetNull();
        if (file != nullptr && file->IsAliasFile()) {
            VFilePath target;
            if (file->ResolveAlias(target) == VE_OK && target.IsValid()) {
                struct stat st {};
                // The target path alone may not show that it is a folder, so stat looks at the
                // item. The test of the path form on the next line covers a target that is written
                // as a folder but does not exist.
                const bool isDir = ::stat(target.GetPath().ToStdString().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                if (isDir || target.IsFolder()) {
                    VFilePath folderPath(target);
                    // The path has to be in folder form before a VFolder is made of it.
                    folderPath.ToFolder();
                    VRefPtr<VFolder> folder = AdoptRef(new (std::nothrow) VFolder(folderPath));
                    outValue = fileobject::BuildFolderValue(folder.Get(), fKind, fDatabase);
                } else {
                    VRefPtr<VFile> resolved = AdoptRef(new (std::nothrow) VFile(target));
                    outValue = fileobject::BuildFileValue(resolved.Get(), fKind, fDatabase);
                }
            }
        } else {
            outValue = _BuildValue();
        }
    } else {
        return kJSONImpl_NotHandled;
    }
    return kJSONImpl_Handled;
}

// "original" gives a new object for the same folder and "isAlias" is false, since no folder object
// is treated as a link here. An archive folder is never a package, because GetVFolder gives null
// for it.
int fo_ItemImpl::_GetFolderProperty(const VString& inName, VJSONValue& outValue) const
{
    if (fo_Is(inName, PROPERTY_IS_ALIAS)) {
        outValue = VJSONValue::Bool(false);
    } else if (fo_Is(inName, PROPERTY_IS_PACKAGE)) {
        VFolder* folder = GetVFolder();
        outValue = VJSONValue::Bool(folder != nullptr && fo_IsPackage(*folder));
    } else if (fo_Is(inName, PROPERTY_ORIGINAL)) {
        outValue = _BuildValue();
    } else {
        return kJSONImpl_NotHandled;
    }
    return kJSONImpl_Handled;
}

// Only "hidden" of a file-system item may be written. Linux has no
// invisible flag apart from the name, and renaming would change what the
// object designates: the write is accepted and changes nothing.
int fo_ItemImpl::IJSON_SetProperty(VJSONObject*, const VString& inName, const VJSONValue&)
{
    // Any other name, and "hidden" on an archive entry, raises the read-only error and returns
    // kJSONImpl_Error.
    if (fKind == kFileSystemItem && fo_Is(inName, PROPERTY_HIDDEN))
        return kJSONImpl_Handled;
    (void)vThrowError(LanguageErrorCode(kErrReadOnly));
    return kJSONImpl_Error;
}

// A new object for the same item, with the source's ordinary properties.
int fo_ItemImpl::IJSON_Clone(const VJSONObject* inObject, VJSONCloner&, VJSONValue& outClone, VError& outError) const
{
    // The item in this object is never null, so a missing object in the built value means that
    // memory ran out.
    VJSONValue value = _BuildValue();
    VJSONObject* clone = value.GetObject();
    if (clone == nullptr) {
        outError = VE_MEMORY_FULL;
        return kJSONImpl_Error;
    }
    VJSONCloner cloner;
    outError = inObject != nullptr ? cloner.CloneProperties(inObject, clone) : VE_OK;
    if (outError != VE_OK)
        return kJSONImpl_Error;
    // Set last, so outClone is left as it was when the properties could not be copied.
    outClone = value;
    return kJSONImpl_Handled;
}

// ---------------------------------------------------------------- binary form

bool fo_ReadInt32(const uint8_t*& ioAt, const uint8_t* inEnd, int32_t& outValue)
{
    // Checks the room left before reading and moves the position only on success. The bytes are
    // copied with memcpy because the data may start at any address, where reading through an
    // int32_t pointer is not allowed.
    if (inEnd - ioAt < 4)
        return false;
    std::memcpy(&outValue, ioAt, 4);
    ioAt += 4;
    return true;
}

// UTF-16 units of a counted text; the count is checked against what is left.
bool fo_ReadUnits(const uint8_t*& ioAt, const uint8_t* inEnd, VString& outText)
{
    int32_t count = 0;
    // The bytes left are divided by 2, and the count is not multiplied, so a huge count cannot
    // overflow. With 10 bytes left at most 5 units are accepted. A negative count is refused
    // before it is turned into a size.
    if (!fo_ReadInt32(ioAt, inEnd, count) || count < 0 || (inEnd - ioAt) / 2 < count)
        return false;
    std::vector<UniChar> units(static_cast<size_t>(count));
    // An empty vector may have a null data pointer, which must not be given to memcpy.
    if (count > 0)
        std::memcpy(units.data(), ioAt, size_t(count) * 2);
    ioAt += size_t(count) * 2;
    outText = VString(units.data(), VIndex(count));
    return true;
}

// The item of a POSIX path, inside the database's file system that holds it
// when there is one.
VFilePath fo_PathInDatabase(V8ZDatabase* inDatabase, const VString& inPosix)
{
    if (inDatabase != nullptr && !inPosix.IsEmpty()) {
        if (VFileSystemNamespace* names = inDatabase->GetFileSystemNamespace()) {
            // A failed lookup is a normal case here, as the path may belong to none of the
            // database's file systems. It is kept silent and the plain POSIX path below is used.
            StErrorSilence silence;
            VFilePath inside;
            VRefPtr<VFileSystem> fs =
                AdoptRef(names->ParsePathWithFileSystem(inPosix, inside, FSN_LookInParents | FSN_AllowRelative));
            if (fs != nullptr && inside.IsValid())
                return inside;
        }
    }
    return VFilePath(inPosix, FPS_POSIX);
}

// Rebuilds an object from the body written by IJSON_WriteToBuffer, starting at the kind and not at
// the length. The result is a retained object or null. Broken data gives null with
// VE_STREAM_BAD_DATA; a kind other than 0 or an invalid file path gives null with VE_OK, so
// callers have to test both.
VJSONObject* fo_CreateFromBinary(uint32_t inSignature, const void* inData, VSize inSize, VError& outError)
{
    outError = VE_OK;
    const auto* at = static_cast<const uint8_t*>(inData);
    const uint8_t* end = at + inSize;
    int32_t kind = -1;
    VString path, id;
    // The fields are read in the order they were written, and the first one that does not fit ends
    // the reading. Bytes after the identifier are ignored.
    if (!fo_ReadInt32(at, end, kind) || !fo_ReadUnits(at, end, path) || !fo_ReadUnits(at, end, id)) {
        outError = VE_STREAM_BAD_DATA;
        return nullptr;
    }
    if (kind != kFileSystemItem)
        return nullptr;
    // The identifier finds the database among those open now. With the service missing the pointer
    // stays null, and BuildFileValue or BuildFolderValue then falls back to the host database.
    V8ZDatabase* database =
        GetDatabaseCalls().fFindOpenDatabase != nullptr ? GetDatabaseCalls().fFindOpenDatabase(id) : nullptr;
    const VFilePath itemPath = fo_PathInDatabase(database, path);
    VJSONValue value;
    // One factory is registered for both signatures; this is where they part.
    if (inSignature == kFolderSignature) {
        VFilePath folderPath(itemPath);
        folderPath.ToFolder();
        VRefPtr<VFolder> folder = AdoptRef(new (std::nothrow) VFolder(folderPath));
        value = fileobject::BuildFolderValue(folder.Get(), kFileSystemItem, database);
    } else {
        VRefPtr<VFile> file = AdoptRef(new (std::nothrow) VFile(itemPath));
        if (file == nullptr || !file->IsValid())
            return nullptr;
        value = fileobject::BuildFileValue(file.Get(), kFileSystemItem, database);
    }
    VJSONObject* object = value.GetObject();
    // The object belongs to the local value, which drops its reference at the end of this
    // function. The extra reference is the one the caller receives.
    if (object != nullptr)
        object->Retain();
    return object;
}

// ---------------------------------------------------------------- member functions

// The implementation of the object a member function is called on when it
// is of the class asked (a folder or a file), else null.
fo_ItemImpl* fo_ItemOf(VJSONObject* inThis, runtime8zLink* inLink, bool inFolder)
{
    // A call without an object, or on an object with no implementation, raises an error. An object
    // of another class gives a silent null, and each handler then returns its own empty result.
    if (inThis == nullptr || inThis->GetImpl() == nullptr) {
        (void)ThrowError8Z(inLink->fBlock, kErrNoObject);
        return nullptr;
    }
    auto* impl = dynamic_cast<fo_ItemImpl*>(inThis->GetImpl());
    return impl != nullptr && impl->IsFolderImpl() == inFolder ? impl : nullptr;
}

fo_ItemImpl* fo_FileOf(VJSONObject* inThis, runtime8zLink* inLink) { return fo_ItemOf(inThis, inLink, false); }
fo_ItemImpl* fo_FolderOf(VJSONObject* inThis, runtime8zLink* inLink) { return fo_ItemOf(inThis, inLink, true); }

// The implementation of an object of the class asked, or null.
fo_ItemImpl* fo_ImplOfObject(const VJSONObject* inObject, bool inFolder)
{
    // Like fo_ItemOf, but raises nothing in any case; a caller that needs an error raises it
    // itself, as GetPathFromObject does.
    auto* impl = inObject != nullptr ? dynamic_cast<fo_ItemImpl*>(inObject->GetImpl()) : nullptr;
    return impl != nullptr && impl->IsFolderImpl() == inFolder ? impl : nullptr;
}

// A value that holds no object, such as the JSON null from BuildFileValue, reaches the language as
// a null object.
void fo_ReturnValue(runtime8zLink* inLink, const VJSONValue& inValue) { returnJSONObject(inLink, inValue.GetObject()); }

VString fo_PathText(const VFilePath& inPath) { return inPath.GetPath(); }

// The destination of parameter 1 (a Folder object); false when there is none.
bool fo_DestinationParam(runtime8zLink* inLink, VFilePath& outPath)
{
    // GetPathFromObject raises the error for a parameter that is not a Folder object. A folder
    // inside an archive is refused too, but without an error, because nothing can be written
    // there.
    VRefPtr<VJSONObject> destination = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
    return fileobject::GetPathFromObject(destination.Get(), outPath);
}

bool fo_IsTextParam(runtime8zLink* inLink, int inNumber)
{
    // Lets fo_NameAndOption tell a new name from an option when both could stand at position 2.
    const uint8_t kind = GetParamKind(inLink, inNumber);
    return kind == CV_StrUnicode || kind == CV_Text || kind == CV_Alpha || kind == CV_StrVar;
}

// The optional new name (parameter 2 when it is a text) and the option that
// follows it (or follows the destination directly).
void fo_NameAndOption(runtime8zLink* inLink, VString& outName, int32_t& outOption)
{
    // Both results are reset first, so an early return leaves an empty name, which the callers
    // replace by the item's own name, and option 0, which does not overwrite.
    outName.Clear();
    outOption = 0;
    // With the parameters (folder; 4) the second is a number, so the name stays empty and the
    // option is 4. With (folder; "b.txt"; 4) the second is a text, optionAt becomes 3 and the
    // option is again 4.
    int optionAt = 2;
    if (inLink->fParameterCount >= 2 && fo_IsTextParam(inLink, 2)) {
        if (!GetStringParam(inLink, 2, outName))
            return;
        optionAt = 3;
    }
    if (inLink->fParameterCount >= optionAt)
        outOption = GetLongParam(inLink, optionAt);
}

// Works for disk files and archive entries alike, through the IFile interface. A failed read
// clears the buffer, so a partial content is never returned; the result is then an empty BLOB, as
// for a wrong object.
void do_file_get_content(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VMemoryBuffer<> content;
    if (impl != nullptr && impl->GetFile()->GetContent(content) != VE_OK)
        content.Clear();
    returnBlob(inLink, content.GetDataPtr(), int64_t(content.GetDataSize()));
}

// Success is told by the returned boolean alone; the silence keeps a failed write from raising an
// error as well. The BLOB is read before the silence starts, so an error in the parameter itself
// is not hidden.
void do_file_set_content(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VMemoryBuffer<> content;
    bool written = false;
    if (impl != nullptr && GetBlobParam(inLink, 1, content)) {
        StErrorSilence silence;
        written = impl->GetFile()->SetContent(content.GetDataPtr(), content.GetDataSize(), true) == VE_OK;
    }
    returnBool(inLink, written);
}

bool fo_TextParams(runtime8zLink* inLink, int inNumber, CharSet& outSet, ECarriageReturnMode& outMode)
{
    return fileobject::GetTextParameters(inLink, inNumber, VTC_UTF_8, outSet, outMode);
}

}   // namespace

}   // namespace coreruntime

// Reads two neighbouring optional parameters: the character set at inNumber and the line-ending
// mode right after it. Missing ones leave the caller's default set and line feeds. On false the
// caller must not use the outputs, as the set may be VTC_UNKNOWN.
bool fileobject::GetTextParameters(runtime8zLink* inLink, int inNumber, CharSet inDefault, CharSet& outSet,
                                   ECarriageReturnMode& outMode)
{
    using namespace coreruntime;
    outSet = inDefault;
    outMode = eCRM_LF;
    if (inLink->fParameterCount >= inNumber) {
        if (!GetCharsetParameter(inLink, inNumber, outSet))
            return false;
        // GetCharsetParameter can succeed and still give an unknown set, so this is a second check
        // with an error of its own.
        if (outSet == VTC_UNKNOWN) {
            (void)procerr(inLink->fBlock, kMsgCharset, kErrUnknownCharset);
            return false;
        }
    }
    if (inLink->fParameterCount >= inNumber + 1)
        outMode = ECarriageReturnMode(GetCarriageReturnModeParameter(inLink, inNumber + 1));
    return true;
}

namespace coreruntime {

namespace {

// The set and mode have no value until fo_TextParams has filled them, so its place before the read
// in the condition matters. A wrong object, a bad character set or a failed read returns an empty
// text.
void do_file_get_text(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VString text;
    CharSet set;
    ECarriageReturnMode mode;
    if (impl != nullptr && fo_TextParams(inLink, 1, set, mode) &&
        impl->GetFile()->GetContentAsString(text, set, mode) != VE_OK)
        text.Clear();
    returnString(inLink, text);
}

// Parameter 1 is the text, 2 the character set and 3 the line-ending mode. They are read outside
// the silence, so a bad character set still raises its error, while a failed write shows only as
// false.
void do_file_set_text(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VString text;
    CharSet set;
    ECarriageReturnMode mode;
    bool written = false;
    if (impl != nullptr && GetStringParam(inLink, 1, text) && fo_TextParams(inLink, 2, set, mode)) {
        StErrorSilence silence;
        written = impl->GetFile()->SetContentAsString(text, set, mode, true) == VE_OK;
    }
    returnBool(inLink, written);
}

// The item's icon at the size of parameter 1 (pixels; 0 or none gives the
// default side); an item that cannot be drawn gives an empty picture.
void do_get_icon(VJSONObject* inThis, runtime8zLink* inLink)
{
    // This function is in the tables of both classes, so the cast is made here directly and not
    // through fo_ItemOf, which accepts one class at a time.
    auto* impl = inThis != nullptr ? dynamic_cast<fo_ItemImpl*>(inThis->GetImpl()) : nullptr;
    if (impl == nullptr) {
        (void)ThrowError8Z(inLink->fBlock, kErrNoObject);
        returnVPicture(inLink, VPicture());
        return;
    }
    int32_t size = 0;
    (void)GetLongOptParam(inLink, 1, size);
    VPicture icon;
    {
        StErrorSilence silence;   // no icon is an empty picture, not an error
        // A picture left half drawn by a failure is replaced by an empty one.
        if (fileobject::DrawItemIcon(impl->GetItemPath(), impl->IsFolderImpl(), size, icon) != VE_OK)
            icon = VPicture();
    }
    returnVPicture(inLink, icon);
}

// Copies a file, or extracts an archive entry, into the Folder object of parameter 1. The new name
// and the option are both optional. The result is a disk File object in both cases, since the copy
// lies on disk even when the source is in an archive.
void do_file_copy_to(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VFilePath destination;
    if (impl == nullptr || !fo_DestinationParam(inLink, destination)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VString name;
    int32_t option = 0;
    fo_NameAndOption(inLink, name, option);
    if (name.IsEmpty())
        impl->GetFile()->GetName(name);
    // Option 4 is the one value that allows replacing an existing file; all other values leave it
    // alone.
    const bool overwrite = option == 4;
    VFilePath target(destination);
    target.ToSubFile(name);
    // The name is text from the caller and could lead elsewhere. A target that is not a file path,
    // or does not lie inside the destination, gives null before anything is written.
    if (!target.IsFile() || !target.IsInside(destination, false)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VError err = VE_OK;
    if (VFile* file = impl->GetVFile()) {
        // A disk file takes the complete target path, whereas an entry takes the folder and the
        // name and reports where it wrote. The object returned is built from the target path in
        // both cases.
        err = file->CopyTo(target, nullptr, overwrite);
    } else if (VZipEntryFile* entry = impl->GetFileEntry()) {
        VFilePath written;
        err = entry->CopyTo(destination, name, overwrite, written);
    }
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, err, fo_PathText(impl->GetItemPath()));
    // The object names the target whether or not the copy succeeded; after a failure the error has
    // been passed on above, and "exists" shows what is really there.
    VRefPtr<VFile> copy = AdoptRef(new (std::nothrow) VFile(target));
    fo_ReturnValue(inLink, fileobject::BuildFileValue(copy.Get(), kFileSystemItem, impl->GetDatabase()));
}

void do_file_move_to(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VFilePath destination;
    // Archive entries give null here and so cannot be moved. A null file also covers an object of
    // the wrong class.
    VFile* file = impl != nullptr ? impl->GetVFile() : nullptr;
    if (file == nullptr || !fo_DestinationParam(inLink, destination)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VString name;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
        return;
    if (name.IsEmpty())
        file->GetName(name);
    VFilePath target(destination);
    target.ToSubFile(name);
    if (!target.IsFile()) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VFile* moved = nullptr;
    if (VError err = file->Move(target, &moved, false); err != VE_OK) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgMove, err, fo_PathText(file->GetPath()));
        returnJSONObject(inLink, nullptr);
        return;
    }
    // Move may hand back a retained object for the new place, which is adopted. When it gives
    // none, an object is made from the target path.
    VRefPtr<VFile> result = AdoptRef(moved != nullptr ? moved : new (std::nothrow) VFile(target));
    fo_ReturnValue(inLink, fileobject::BuildFileValue(result.Get(), kFileSystemItem, impl->GetDatabase()));
}

// A failure is silent and shows as a null result. The object called on keeps its old path, so
// after a success the caller should go on with the returned one.
void do_file_rename(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VFile* file = impl != nullptr ? impl->GetVFile() : nullptr;
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    VFile* renamed = nullptr;
    {
        StErrorSilence silence;
        // Null again after any failure, so that the AdoptRef below never takes over a pointer from
        // a rename that did not succeed.
        if (file == nullptr || file->Rename(name, &renamed) != VE_OK)
            renamed = nullptr;
    }
    VRefPtr<VFile> result = AdoptRef(renamed);
    fo_ReturnValue(inLink, fileobject::BuildFileValue(result.Get(), impl != nullptr ? impl->GetKind() : kFileSystemItem,
                                                      impl != nullptr ? impl->GetDatabase() : nullptr));
}

// Has no result, so a failure has to be told by an error. A wrong object returns without deleting
// anything.
void do_file_erase(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VFile* file = impl != nullptr ? impl->GetVFile() : nullptr;
    if (file == nullptr)
        return;
    bool failed = false;
    {
        // The file layer's own errors are dropped and one language error takes their place. The
        // inner block ends before procerr5 is called, so that the new error is raised outside the
        // drop.
        StErrorDrop drop;
        failed = file->Delete() != VE_OK;
    }
    if (failed)
        (void)procerr5(inLink->fBlock, kMsgCopy, -47, fo_PathText(file->GetPath()));
}

// Returns true only when this call made the file. A file that is already there gives false and
// keeps its content.
void do_file_create(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FileOf(inThis, inLink);
    VFile* file = impl != nullptr ? impl->GetVFile() : nullptr;
    if (file == nullptr || file->Exists()) {
        returnBool(inLink, false);
        return;
    }
    {
        // Missing parents first; their failure shows in the creation.
        StErrorSilence silence;
        VRefPtr<VFolder> parent = AdoptRef(file->RetainParentFolder());
        if (parent != nullptr)
            (void)parent->CreateRecursive();
    }
    // Runs outside the silence above, so a parent folder that could not be made is reported here
    // as the failure of the file.
    if (VError err = file->Create(); err != VE_OK) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCreateFile, err, fo_PathText(file->GetPath()));
        returnBool(inLink, false);
        return;
    }
    returnBool(inLink, true);
}

// An alias of the item: a symbolic link (Linux has no other kind, so both
// alias kinds make one) named after the item unless a name is given.
void fo_CreateAlias(fo_ItemImpl* inImpl, runtime8zLink* inLink)
{
    // An item of an archive has no path on disk that a link could name, so it gives null like a
    // missing destination.
    VFilePath destination;
    if (inImpl == nullptr || inImpl->GetKind() != kFileSystemItem || !fo_DestinationParam(inLink, destination)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VString name;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
        return;
    if (name.IsEmpty())
        inImpl->GetItemPath().GetName(name);
    VFilePath aliasPath(destination);
    aliasPath.ToSubFile(name);
    // The same check as for a copy: the link must lie inside the destination folder, whatever the
    // name given says.
    if (!aliasPath.IsFile() || !aliasPath.IsInside(destination, false)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VFilePath target(inImpl->GetItemPath());
    // The target is named in file form, without the folder ending. The root has no such form and
    // is left as it is.
    if (target.IsFolder() && !target.IsRoot())
        target.ToFile();
    VRefPtr<VFile> alias = AdoptRef(new (std::nothrow) VFile(aliasPath));
    if (alias != nullptr) {
        StErrorSilence silence;   // the outcome shows in the object's properties
        (void)alias->CreateAlias(target);
    }
    // The result is a File object even when the link points at a folder, because the link itself
    // is the item made. It is returned also when the link could not be created; "exists" or
    // "isAlias" then tells.
    fo_ReturnValue(inLink, fileobject::BuildFileValue(alias.Get(), inImpl->GetKind(), fo_HostDatabase()));
}

void do_file_create_alias(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_CreateAlias(fo_FileOf(inThis, inLink), inLink);
}

void do_folder_create_alias(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_CreateAlias(fo_FolderOf(inThis, inLink), inLink);
}

// "file" and "folder": an item at a relative POSIX path below the folder.
void fo_RelativeItem(VJSONObject* inThis, runtime8zLink* inLink, bool inFolder)
{
    // Builds an object for a place, whether or not something exists there. The value stays
    // undefined when the path does not fit the kind asked, and the caller then receives a null
    // object.
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VString path;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, path))
        return;
    if (impl == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    const std::string text = path.ToStdString();
    // Only relative paths are taken: an absolute path would ignore the folder the function is
    // called on.
    if (text.empty() || text[0] == '/') {
        (void)vThrowError(VE_FIFO_BAD_POSIX_PATH);
        returnJSONObject(inLink, nullptr);
        return;
    }
    // A folder path has to end with a slash to be read as one: "docs" becomes "docs/". The
    // variable text keeps the original spelling, which the test for files further down relies on.
    if (inFolder && text.back() != '/')
        path += VString("/");
    VJSONValue value;
    if (VFolder* folder = impl->GetVFolder()) {
        VFilePath itemPath(folder->GetPath(), path, FPS_POSIX);
        // Removes "." and ".." steps, after which the path may have become invalid or a folder
        // path; both are tested before an object is made.
        itemPath.Normalize();
        if (itemPath.IsValid()) {
            if (inFolder) {
                VRefPtr<VFolder> item = AdoptRef(new (std::nothrow) VFolder(itemPath));
                value = fileobject::BuildFolderValue(item.Get(), impl->GetKind(), impl->GetDatabase());
            } else if (itemPath.IsFile()) {
                VRefPtr<VFile> item = AdoptRef(new (std::nothrow) VFile(itemPath));
                value = fileobject::BuildFileValue(item.Get(), impl->GetKind(), impl->GetDatabase());
            }
        }
    } else if (VZipEntryFolder* entry = impl->GetFolderEntry()) {
        if (inFolder) {
            VRefPtr<VZipEntryFolder> item = AdoptRef(entry->RetainFolder(path));
            // file("docs/") names a folder, so it gets no File object; the disk branch reaches the
            // same answer through IsFile.
            value = fileobject::BuildFolderValue(item.Get(), impl->GetKind(), impl->GetDatabase());
        } else if (text.back() != '/') {
            VRefPtr<VZipEntryFile> item = AdoptRef(entry->RetainFile(path));
            value = fileobject::BuildFileValue(item.Get(), impl->GetKind(), impl->GetDatabase());
        }
    }
    fo_ReturnValue(inLink, value);
}

void do_folder_get_file(VJSONObject* inThis, runtime8zLink* inLink) { fo_RelativeItem(inThis, inLink, false); }
void do_folder_get_folder(VJSONObject* inThis, runtime8zLink* inLink) { fo_RelativeItem(inThis, inLink, true); }

// Pre-order listing of a folder of the file system: each sub-folder, then
// its own content when recursive; the files of a folder after all of that.
void fo_ListFolder(const VFolder& inFolder, bool inFiles, bool inFolders, bool inRecursive, bool inWithInvisible,
                   V8ZDatabase* inDatabase, VJSONArray& ioOut)
{
    // A folder that cannot be read adds nothing and raises nothing, while the listing of its
    // neighbours goes on. For a folder with a sub-folder "a" holding "x.txt" and a file "y.txt" of
    // its own, the recursive list of files is x.txt, then y.txt.
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    {
        StErrorSilence silence;
        if (inFolder.GetContents(files, folders, !inWithInvisible) != VE_OK)
            return;
    }
    for (const VRefPtr<VFolder>& sub : folders) {
        // A link to a folder is listed but never entered (no loops).
        struct stat st {};
        // With a slash at its end a path makes lstat follow the link and describe the folder
        // behind it. The file form makes it describe the link itself.
        VFilePath linkPath(sub->GetPath());
        linkPath.ToFile();
        const bool isLink = ::lstat(linkPath.GetPath().ToStdString().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (inFolders)
            (void)ioOut.Push(fileobject::BuildFolderValue(sub.Get(), kFileSystemItem, inDatabase));
        if (inRecursive && !isLink) {
            fo_ListFolder(*sub, inFiles, inFolders, inRecursive, inWithInvisible, inDatabase, ioOut);
            // Gives other tasks a turn after each sub-folder that was entered, since a deep tree
            // can take long.
            VTaskMgr::Yield();
        }
    }
    if (inFiles)
        for (const VRefPtr<VFile>& file : files)
            (void)ioOut.Push(fileobject::BuildFileValue(file.Get(), kFileSystemItem, inDatabase));
}

// Serves both "files" and "folders"; inFiles chooses which of the two goes into the list. A wrong
// object gives a null collection, an unreadable or empty folder an empty one.
void fo_List(VJSONObject* inThis, runtime8zLink* inLink, bool inFiles)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    if (impl == nullptr) {
        returnJSONArray(inLink, nullptr);
        return;
    }
    int32_t options = 0;
    (void)GetLongOptParam(inLink, 1, options);
    // Bit 1 asks for recursion and bit 8 leaves invisible items out. Option 0 gives direct items
    // including invisible ones; option 9 is 8 + 1 and gives a recursive list without them.
    const bool recursive = (options & 1) != 0;
    const bool withInvisible = (options & 8) == 0;
    VRefPtr<VJSONArray> out = AdoptRef(new (std::nothrow) VJSONArray);
    if (out == nullptr) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    if (VFolder* folder = impl->GetVFolder()) {
        fo_ListFolder(*folder, inFiles, !inFiles, recursive, withInvisible, impl->GetDatabase(), *out);
    } else if (VZipEntryFolder* entry = impl->GetFolderEntry()) {
        // The archive layer has its own flags, and its visibility flag works the other way round:
        // it is set to include invisible entries, while bit 8 of the options excludes them.
        const uint32_t zipOptions = (recursive ? kZipList_Recursive : 0u) | (withInvisible ? kZipList_Invisible : 0u);
        if (inFiles) {
            std::vector<VRefPtr<VZipEntryFile>> files;
            entry->GetFiles(zipOptions | kZipList_Files, files);
            // The items are marked as archive entries, so they get the reduced function table and
            // stay read-only.
            for (const auto& file : files)
                (void)out->Push(fileobject::BuildFileValue(file.Get(), kArchiveEntry, impl->GetDatabase()));
        } else {
            std::vector<VRefPtr<VZipEntryFolder>> folders;
            entry->GetFolders(zipOptions | kZipList_Folders, folders);
            for (const auto& sub : folders)
                (void)out->Push(fileobject::BuildFolderValue(sub.Get(), kArchiveEntry, impl->GetDatabase()));
        }
    }
    returnJSONArray(inLink, out.Get());
}

void do_folder_files(VJSONObject* inThis, runtime8zLink* inLink) { fo_List(inThis, inLink, true); }
void do_folder_folders(VJSONObject* inThis, runtime8zLink* inLink) { fo_List(inThis, inLink, false); }

// A folder name that stays where it is put: not empty, ".", ".." nor with '/'.
bool fo_IsPlainName(const VString& inName)
{
    // Used where a name must stay one step below a folder. It is applied to names taken from the
    // item as well as to names given by the caller.
    const std::string name = inName.ToStdString();
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Two ways to the same result. A disk folder goes through CopyFolderTree and stops at its first
// error. An archive folder is extracted entry by entry: folders first, then files, and an entry
// that fails is reported or noted while the others still come out.
void do_folder_copy_to(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VFilePath destination;
    if (impl == nullptr || !fo_DestinationParam(inLink, destination)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VString name;
    int32_t option = 0;
    fo_NameAndOption(inLink, name, option);
    const bool overwrite = option == 4;
    if (name.IsEmpty()) {
        VString fullName, extension;
        impl->GetFolder()->GetName(fullName);
        // An archive folder loses its extension when no name is given: a folder named "site.v2" is
        // extracted into "site". A disk folder keeps its full name.
        if (impl->GetKind() == kArchiveEntry)
            fo_SplitName(fullName, true, name, extension);
        else
            name = fullName;
    }
    // Tested before the target path is built, so a name such as "a/b" or ".." creates nothing. The
    // error names the destination.
    if (!fo_IsPlainName(name)) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, vThrowFileError(destination, VE_ZIP_ENTRY_OUTSIDE),
                                          fo_PathText(destination));
        returnJSONObject(inLink, nullptr);
        return;
    }
    VFilePath target(destination);
    target.ToSubFolder(name);
    if (VFolder* folder = impl->GetVFolder()) {
        if (VError err = fileobject::CopyFolderTree(*folder, target, overwrite); err != VE_OK) {
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, err, fo_PathText(destination));
            returnJSONObject(inLink, nullptr);
            return;
        }
        VRefPtr<VFolder> copy = AdoptRef(new (std::nothrow) VFolder(target));
        fo_ReturnValue(inLink, fileobject::BuildFolderValue(copy.Get(), kFileSystemItem, impl->GetDatabase()));
        return;
    }
    VZipEntryFolder* entry = impl->GetFolderEntry();
    if (entry == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    // Extraction: every entry's place is checked to stay inside the target.
    VFolder targetFolder(target);
    // Overwriting an archive extraction empties the old target first, so no files of an earlier
    // content remain. The test that the target lies inside the destination keeps the destination
    // folder itself from being deleted.
    if (overwrite && targetFolder.Exists() && target.IsInside(destination, false)) {
        StErrorSilence silence;
        (void)targetFolder.Delete(true);
    }
    // Keeps the latest error only. It does not stop the loops below, which try every entry.
    VError last = VE_OK;
    if (VError err = targetFolder.CreateRecursive(); err != VE_OK) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, err, fo_PathText(target));
        returnJSONObject(inLink, nullptr);
        return;
    }
    std::vector<VRefPtr<VZipEntryFile>> files;
    // Invisible entries are asked for as well, otherwise an extracted folder would lack its dot
    // files.
    entry->GetFiles(kZipList_Files | kZipList_Recursive | kZipList_Invisible, files);
    std::vector<VRefPtr<VZipEntryFolder>> folders;
    entry->GetFolders(kZipList_Folders | kZipList_Recursive | kZipList_Invisible, folders);
    const std::string base = entry->GetEntryName().ToStdString();
    // Entry names are counted from the root of the archive and are cut down to the part below this
    // folder. With the base "docs", the name "docs/img/a.png" loses 5 characters and becomes
    // "img/a.png". An empty base is the archive's root and cuts nothing.
    auto relative = [&base](const VString& inName) {
        const std::string name = inName.ToStdString();
        return base.empty() ? name : name.substr(base.size() + 1);
    };
    // Folders come before files so that empty ones are made too; no file would cause them to
    // exist.
    for (const auto& sub : folders) {
        VFilePath place(target, VString(relative(sub->GetEntryName()) + "/"), FPS_POSIX);
        // Must come before the IsInside test: the ".." steps have to be resolved for the
        // comparison to mean anything. With the base "docs", an entry "docs/../../x" leaves the
        // target, is reported and is skipped.
        place.Normalize();
        if (!place.IsInside(target, true)) {
            last = vThrowFileError(place, VE_ZIP_ENTRY_OUTSIDE);
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, last, fo_PathText(place));
            continue;
        }
        // The error is only noted here; it is passed on after the loops, together with the
        // target's path.
        if (VError err = VFolder(place).CreateRecursive(); err != VE_OK)
            last = err;
    }
    for (const auto& file : files) {
        VFilePath place(target, VString(relative(file->GetEntry().fName)), FPS_POSIX);
        place.Normalize();
        // The file is written through its parent folder and its last name. An archive need not
        // list the folders of its files, so the parent is created below even after the loop over
        // the folders.
        VFilePath parent;
        VString leaf;
        place.GetName(leaf);
        if (!place.IsInside(target, true) || !place.GetParent(parent)) {
            last = vThrowFileError(place, VE_ZIP_ENTRY_OUTSIDE);
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, last, fo_PathText(place));
            continue;
        }
        (void)VFolder(parent).CreateRecursive();
        VFilePath written;
        if (VError err = file->CopyTo(parent, leaf, overwrite, written); err != VE_OK) {
            last = err;
            (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, err, fo_PathText(place));
        }
    }
    // Passes the last error on for the whole extraction. For a folder that could not be created,
    // this is the first time it reaches ThrowFileError8ZIfNecessary.
    if (last != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCopy, last, fo_PathText(target));
    // The Folder object is returned also when some entries failed, since the others have been
    // written.
    VRefPtr<VFolder> copy = AdoptRef(new (std::nothrow) VFolder(target));
    fo_ReturnValue(inLink, fileobject::BuildFolderValue(copy.Get(), kFileSystemItem, impl->GetDatabase()));
}

// Moves the folder, then renames it in its new place when another name is asked, because Move
// takes a destination folder and no name. Early refusals give a null object or no result; from the
// move on, a Folder object is returned.
void do_folder_move_to(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VFolder* folder = impl != nullptr ? impl->GetVFolder() : nullptr;
    VFilePath destination;
    if (folder == nullptr || !fo_DestinationParam(inLink, destination)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VString name;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, name))
        return;
    if (name.IsEmpty())
        folder->GetName(name);
    VFolder destinationFolder(destination);
    // The destination stands in as the result until a moved folder replaces it, so after a failed
    // move the object returned is the destination folder.
    VRefPtr<VFolder> result = AdoptRef(new (std::nothrow) VFolder(destination));
    VFolder* moved = nullptr;
    VError err = VE_OK;
    VString ownName;
    folder->GetName(ownName);
    // The same name, given or defaulted, needs the move alone and no name check.
    if (name.EqualToStringRaw(ownName)) {
        err = folder->Move(destinationFolder, &moved);
    } else if (!fo_IsPlainName(name)) {
        // Refused before the move, so that a bad name cannot leave the folder moved but not
        // renamed.
        err = vThrowFileError(destination, VE_INVALID_PARAMETER);
    } else {
        // Under a new name: moved in, then renamed there.
        err = folder->Move(destinationFolder, &moved);
        if (err == VE_OK && moved != nullptr) {
            VFolder* renamed = nullptr;
            // If the rename fails, the pointer moved still holds the folder under its old name in
            // the new place. The result then describes where the folder really is, and the error
            // is raised below.
            err = moved->Rename(name, &renamed);
            if (err == VE_OK) {
                // The object for the old name is no longer needed; its reference is given back
                // before the pointer is replaced.
                moved->Release();
                moved = renamed;
            }
        }
    }
    if (moved != nullptr)
        result = AdoptRef(moved);
    if (err != VE_OK)
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgMove, err, fo_PathText(folder->GetPath()));
    fo_ReturnValue(inLink, fileobject::BuildFolderValue(result.Get(), impl->GetKind(), impl->GetDatabase()));
}

// Like the rename of a file: silent, with a null object for a failure. A folder that does not
// exist is not tried at all.
void do_folder_rename(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VFolder* folder = impl != nullptr ? impl->GetVFolder() : nullptr;
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    VFolder* renamed = nullptr;
    if (folder != nullptr && folder->Exists()) {
        StErrorSilence silence;
        if (folder->Rename(name, &renamed) != VE_OK)
            renamed = nullptr;
    }
    VRefPtr<VFolder> result = AdoptRef(renamed);
    fo_ReturnValue(inLink, fileobject::BuildFolderValue(result.Get(), kFileSystemItem,
                                                        impl != nullptr ? impl->GetDatabase() : nullptr));
}

// Deleting with all content removes links, never what they point at.
void do_folder_erase(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VFolder* folder = impl != nullptr ? impl->GetVFolder() : nullptr;
    if (folder == nullptr) {
        returnBool(inLink, false);
        return;
    }
    // Only option 1 deletes a folder together with its content. Without a parameter the option
    // stays 0 and Delete is called with false.
    int32_t option = 0;
    (void)GetLongOptParam(inLink, 1, option);
    // A folder that is already gone counts as deleted, so deleting twice returns true both times.
    if (!folder->Exists()) {
        returnBool(inLink, true);
        return;
    }
    StErrorSilence silence;
    returnBool(inLink, folder->Delete(option == 1) == VE_OK);
}

// Makes missing parents as well. A folder that already exists gives false without an error, so
// false alone does not mean that the folder is absent.
void do_folder_create(VJSONObject* inThis, runtime8zLink* inLink)
{
    fo_ItemImpl* impl = fo_FolderOf(inThis, inLink);
    VFolder* folder = impl != nullptr ? impl->GetVFolder() : nullptr;
    if (folder == nullptr || folder->Exists()) {
        returnBool(inLink, false);
        return;
    }
    if (VError err = folder->CreateRecursive(); err != VE_OK) {
        (void)ThrowFileError8ZIfNecessary(inLink->fBlock, kMsgCreateFolder, err, fo_PathText(folder->GetPath()));
        returnBool(inLink, false);
        return;
    }
    returnBool(inLink, true);
}

// Rows marked true need a disk file and are left out for archive entries. Copying stays available
// to both kinds because it reads the source and writes to disk. A new function that changes its
// file belongs in the second group.
const fo_FunctionRow kFileFunctionRows[] = {
    {FUNCTION_GET_CONTENT, &do_file_get_content, false},
    {FUNCTION_COPYTO, &do_file_copy_to, false},
    {FUNCTION_GET_TEXT, &do_file_get_text, false},
    {FUNCTION_GET_ICON, &do_get_icon, false},
    {FUNCTION_ERASE, &do_file_erase, true},
    {FUNCTION_MOVETO, &do_file_move_to, true},
    {FUNCTION_CREATE_ALIAS, &do_file_create_alias, true},
    {FUNCTION_SET_CONTENT, &do_file_set_content, true},
    {FUNCTION_RENAME, &do_file_rename, true},
    {FUNCTION_SET_TEXT, &do_file_set_text, true},
    {FUNCTION_CREATE, &do_file_create, true},
};

// Listing, reaching items, copying and the icon work in an archive too; the other rows change the
// folder or link to it and are for the disk only. The two tables use the same function names, so
// each handler checks the class of its object.
const fo_FunctionRow kFolderFunctionRows[] = {
    {FUNCTION_GET_FILE, &do_folder_get_file, false},
    {FUNCTION_GET_FOLDER, &do_folder_get_folder, false},
    {FUNCTION_FILES, &do_folder_files, false},
    {FUNCTION_FOLDERS, &do_folder_folders, false},
    {FUNCTION_COPYTO, &do_folder_copy_to, false},
    {FUNCTION_GET_ICON, &do_get_icon, false},
    {FUNCTION_ERASE, &do_folder_erase, true},
    {FUNCTION_MOVETO, &do_folder_move_to, true},
    {FUNCTION_RENAME, &do_folder_rename, true},
    {FUNCTION_CREATE, &do_folder_create, true},
    {FUNCTION_CREATE_ALIAS, &do_folder_create_alias, true},
};

// Made on first use and kept for the life of the application.
const VJSONObject* fo_FileFunctions(FILE_TYPE inKind)
{
    // C++ runs the setup of a local static once, even when several threads arrive together. The
    // holders are never released; if one could not be made, the null is kept too.
    static VJSONObject* const sHolders[2] = {
        fo_MakeHolder(kFileFunctionRows, std::size(kFileFunctionRows), kFileSystemItem),
        fo_MakeHolder(kFileFunctionRows, std::size(kFileFunctionRows), kArchiveEntry)};
    // Any kind other than kArchiveEntry gets the table for disk files.
    return sHolders[inKind == kArchiveEntry ? 1 : 0];
}

const VJSONObject* fo_FolderFunctions(FILE_TYPE inKind)
{
    // Separate from the holders of the File class, since these are made from the folder rows.
    static VJSONObject* const sHolders[2] = {
        fo_MakeHolder(kFolderFunctionRows, std::size(kFolderFunctionRows), kFileSystemItem),
        fo_MakeHolder(kFolderFunctionRows, std::size(kFolderFunctionRows), kArchiveEntry)};
    return sHolders[inKind == kArchiveEntry ? 1 : 0];
}

// ---------------------------------------------------------------- commands

// The database the objects belong to: the calling code's, or with `*` its host.
V8ZDatabase* fo_CommandDatabase(runtime8zLink* inLink, bool inHost)
{
    return inHost ? inLink->GetHostDatabase() : tableparams::Database(inLink);
}

// The item of a path text: POSIX (inside a named file system of the
// database when it names one) or, for path type 1, a language system path.
VFilePath fo_PathOfText(runtime8zLink* inLink, V8ZDatabase* inDatabase, const VString& inText, bool inSystem,
                        bool inFolder)
{
    // Gives an invalid path for a text it cannot accept and raises nothing itself;
    // fo_ObjectCommand tests the result and chooses the error.
    VString text = inText;
    const std::string raw = text.ToStdString();
    // A folder text is completed with the separator of its own syntax: "/tmp/data" becomes
    // "/tmp/data/", and "Disk:data" becomes "Disk:data:". An empty text is left empty, so that it
    // does not turn into the root.
    if (inFolder && !raw.empty() && raw.back() != (inSystem ? ':' : '/'))
        text += VString(inSystem ? ":" : "/");
    if (inSystem) {
        VFilePath path;
        GetVFilePathFromLanguagePath(nullptr, text, path, inFolder);
        (void)inLink;
        return path;
    }
    // A POSIX text must be absolute, as there is no folder here that a relative one could start
    // from.
    if (text.IsEmpty() || text.ToStdString()[0] != '/')
        return VFilePath();
    VFilePath path = fo_PathInDatabase(inDatabase, text);
    return path;
}

// Shared by the File and Folder commands. A text is a path, a number is a selector of a known
// place, and any other kind of parameter gives null without an error. Both ways end in one path,
// from which an object is made without asking whether the item exists.
void fo_ObjectCommand(runtime8zLink* inLink, bool inFolder)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    const bool isText = kind == CV_StrUnicode || kind == CV_Text || kind == CV_Alpha || kind == CV_StrVar;
    const bool isNumber = kind == CV_Real || kind == CV_Long || kind == CV_Word || kind == CV_Long8;
    if (!isText && !isNumber) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    const int count = inLink->fParameterCount;
    // The star is the last parameter, after the path type when there is one, so it is looked for
    // at position count.
    const bool host = count >= 2 && valuecmds::IsStarParam(inLink, count);
    V8ZDatabase* database = fo_CommandDatabase(inLink, host);
    VFilePath path;
    if (isText) {
        VString text;
        if (!GetStringParam(inLink, 1, text))
            return;
        int32_t pathType = 0;
        // Position 2 may hold the star in place of a path type. With ("/a/b"; *) the type stays 0
        // and the text is read as POSIX.
        if (count >= 2 && !valuecmds::IsStarParam(inLink, 2))
            pathType = GetLongParam(inLink, 2);
        const bool system = pathType == 1;
        path = fo_PathOfText(inLink, database, text, system, inFolder);
        // The form of the path must match the class: a text ending with a separator, such as
        // "/a/b/", is refused for a File object.
        if (!path.IsValid() || (inFolder ? !path.IsFolder() : !path.IsFile())) {
            (void)vThrowError(system ? VE_FIFO_BAD_SYSTEM_PATH : VE_FIFO_BAD_POSIX_PATH);
            returnJSONObject(inLink, nullptr);
            return;
        }
    } else {
        const int32_t selector = GetLongParam(inLink, 1);
        VString text, fileSystem;
        if (!inFolder) {
            if (database == nullptr) {
                (void)procerr5(inLink->fBlock, 104, -43, VString());
                returnJSONObject(inLink, nullptr);
                return;
            }
            uint64_t error = 0;
            if (!Get8ZFile(nullptr, selector, text, error, &fileSystem)) {
                (void)ThrowError8Z(inLink->fBlock, -9851);
                returnJSONObject(inLink, nullptr);
                return;
            }
        } else if (selector < 100) {
            // Selectors of 100 and more are not looked up. Their text stays empty and the test
            // below raises the error.
            Get8ZFolderPathFromLanguageSelector(nullptr, text, selector, false, &fileSystem);
        }
        if (text.IsEmpty()) {
            if (inFolder)
                (void)vThrowError(VE_FIFO_NO_FOLDER);
            returnJSONObject(inLink, nullptr);
            return;
        }
        // The selector lookups give POSIX text. A folder's path is turned into folder form
        // afterwards, since its text need not end with a slash.
        path = VFilePath(text, FPS_POSIX);
        if (inFolder)
            path.ToFolder();
    }
    VJSONValue value;
    if (inFolder) {
        VRefPtr<VFolder> folder = AdoptRef(new (std::nothrow) VFolder(path));
        value = fileobject::BuildFolderValue(folder.Get(), kFileSystemItem, database);
    } else {
        VRefPtr<VFile> file = AdoptRef(new (std::nothrow) VFile(path));
        value = fileobject::BuildFileValue(file.Get(), kFileSystemItem, database);
    }
    fo_ReturnValue(inLink, value);
}

void do_FileObject(runtime8zLink* inLink) { fo_ObjectCommand(inLink, false); }
void do_FolderObject(runtime8zLink* inLink) { fo_ObjectCommand(inLink, true); }

}   // namespace

}   // namespace coreruntime

namespace fileobject {

using namespace coreruntime;

// Copies a folder of the file system into a destination, never following a
// symbolic link: links are copied as links.
VError CopyFolderTree(const VFolder& inSource, const VFilePath& inTarget, bool inOverwrite)
{
    // Copies depth first and stops at the first error; what has been copied by then stays in
    // place. With overwriting, an existing target is merged into and not emptied, so files that
    // the source lacks remain there.
    const VFolder target(inTarget);
    if (target.Exists() && !inOverwrite)
        return vThrowFileError(inTarget, VE_FILE_ALREADY_EXISTS);
    if (VError err = target.CreateRecursive(); err != VE_OK)
        return err;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    // The last argument asks for invisible items too, which fo_ListFolder passes as the opposite
    // of its own flag. A copy without them would be incomplete.
    if (VError err = inSource.GetContents(files, folders, false); err != VE_OK)
        return err;
    // Makes a new link with the same text as the old one. The text is not adapted, so a relative
    // link points from its new place.
    auto copyLink = [&](const VFilePath& inLink, const VString& inName) -> VError {
        VFilePath linkPath(inLink);
        // The folder form of the path would make the call follow the link, so its file form is
        // used.
        if (linkPath.IsFolder())
            linkPath.ToFile();
        char buffer[4096];
        // readlink does not end the text with a zero, so one byte of the buffer is kept free for
        // the one set below.
        const ssize_t n = ::readlink(linkPath.GetPath().ToStdString().c_str(), buffer, sizeof buffer - 1);
        if (n < 0)
            return vThrowFileError(linkPath, VE_FILE_NOT_FOUND, errno);
        buffer[n] = '\0';
        VFilePath made(inTarget);
        made.ToSubFile(inName);
        const std::string madeText = made.GetPath().ToStdString();
        // symlink fails when its name is already taken, so when overwriting the old item is
        // removed first. The outcome is ignored: having nothing to remove is normal, and an item
        // that could not be removed makes symlink fail.
        if (inOverwrite)
            (void)::unlink(madeText.c_str());
        if (::symlink(buffer, madeText.c_str()) != 0)
            return vThrowFileError(made, VE_FILE_ALREADY_EXISTS, errno);
        return VE_OK;
    };
    // lstat describes the link and not its target, but only for a path without a slash at its end,
    // hence the file form.
    auto isLink = [](const VFilePath& inPath) {
        VFilePath p(inPath);
        if (p.IsFolder())
            p.ToFile();
        struct stat st {};
        return ::lstat(p.GetPath().ToStdString().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    for (const VRefPtr<VFolder>& sub : folders) {
        VString name;
        sub->GetName(name);
        // Tested before going down. A link to a folder is made again as a link and never entered,
        // so links that form a circle cannot keep the copy running.
        if (isLink(sub->GetPath())) {
            if (VError err = copyLink(sub->GetPath(), name); err != VE_OK)
                return err;
            continue;
        }
        VFilePath subTarget(inTarget);
        subTarget.ToSubFolder(name);
        if (VError err = CopyFolderTree(*sub, subTarget, inOverwrite); err != VE_OK)
            return err;
    }
    for (const VRefPtr<VFile>& file : files) {
        VString name;
        file->GetName(name);
        if (isLink(file->GetPath())) {
            if (VError err = copyLink(file->GetPath(), name); err != VE_OK)
                return err;
            continue;
        }
        VFilePath fileTarget(inTarget);
        fileTarget.ToSubFile(name);
        // Each file follows the same overwrite rule as the whole copy.
        if (VError err = file->CopyTo(fileTarget, nullptr, inOverwrite); err != VE_OK)
            return err;
    }
    return VE_OK;
}

// Works from the name in the path alone, so an item that does not exist gets an icon too. A folder
// has no label, and size 0 is passed on as it is.
VError DrawItemIcon(const VFilePath& inPath, bool inFolder, int32_t inSize, VPicture& outPicture)
{
    if (inFolder)
        return DrawDocumentIcon(EDocumentIconKind::kFolder, VString(), inSize, outPicture);
    VString fullName, name, extension, label;
    inPath.GetName(fullName);
    coreruntime::fo_SplitName(fullName, false, name, extension);
    if (!extension.IsEmpty()) {
        VRefPtr<VFileKind> kind = AdoptRef(VFileKindManager::RetainFirstFileKindMatchingWithExtension(extension));
        // The label is shown only for an extension that belongs to a known file kind: for "a.txt"
        // it is "txt". An unknown extension gives the plain document icon.
        if (kind != nullptr)
            label = VString(extension.ToStdString().substr(1));   // without its dot
    }
    return DrawDocumentIcon(EDocumentIconKind::kDocument, label, inSize, outPicture);
}

// The way every File object here is made. A null file gives a JSON null, so callers can pass a
// failed lookup or a failed allocation without testing it.
VJSONValue BuildFileValue(IFile* inFile, FileObject::FILE_TYPE inKind, V8ZDatabase* inDatabase)
{
    if (inFile == nullptr)
        return VJSONValue(JSON_null);
    V8ZDatabase* database = inDatabase != nullptr ? inDatabase : fo_HostDatabase();
    // The new implementation and the object around it are each adopted by a local VRefPtr, which
    // drops its reference at the end. If the implementation cannot be allocated, no object is made
    // and the value is built from a null pointer.
    VRefPtr<fo_ItemImpl> impl = AdoptRef(new (std::nothrow) fo_ItemImpl(inFile, inKind, database));
    VRefPtr<VJSONObject> object = AdoptRef(impl != nullptr ? new (std::nothrow) VJSONObject(impl.Get()) : nullptr);
    return VJSONValue(object.Get());
}

// The counterpart for folders, with the same rules for a null item and a missing database.
VJSONValue BuildFolderValue(IFolder* inFolder, FileObject::FILE_TYPE inKind, V8ZDatabase* inDatabase)
{
    if (inFolder == nullptr)
        return VJSONValue(JSON_null);
    V8ZDatabase* database = inDatabase != nullptr ? inDatabase : fo_HostDatabase();
    VRefPtr<fo_ItemImpl> impl = AdoptRef(new (std::nothrow) fo_ItemImpl(inFolder, inKind, database));
    VRefPtr<VJSONObject> object = AdoptRef(impl != nullptr ? new (std::nothrow) VJSONObject(impl.Get()) : nullptr);
    return VJSONValue(object.Get());
}

// The pointer returned is borrowed: no reference is added, so it is good only as long as the
// object lives. outKind is written only when the object is a File object.
IFile* GetFileOfObject(const VJSONObject* inObject, FileObject::FILE_TYPE* outKind)
{
    fo_ItemImpl* impl = fo_ImplOfObject(inObject, false);
    if (impl != nullptr && outKind != nullptr)
        *outKind = impl->GetKind();
    return impl != nullptr ? impl->GetFile() : nullptr;
}

// Borrowed in the same way as the file above. A File object gives null here and raises nothing.
IFolder* GetFolderOfObject(const VJSONObject* inObject, FileObject::FILE_TYPE* outKind)
{
    fo_ItemImpl* impl = fo_ImplOfObject(inObject, true);
    if (impl != nullptr && outKind != nullptr)
        *outKind = impl->GetKind();
    return impl != nullptr ? impl->GetFolder() : nullptr;
}

// Accepts both classes, so it casts directly and does not go through fo_ImplOfObject.
V8ZDatabase* GetDatabaseOfObject(const VJSONObject* inObject)
{
    auto* impl = inObject != nullptr ? dynamic_cast<fo_ItemImpl*>(inObject->GetImpl()) : nullptr;
    return impl != nullptr ? impl->GetDatabase() : nullptr;
}

bool GetPathFromObject(const VJSONObject* inObject, VFilePath& outPath)
{
    // Cleared first, so that no old path is left behind when the answer is false.
    outPath.Clear();
    fo_ItemImpl* impl = fo_ImplOfObject(inObject, true);
    if (impl == nullptr) {
        (void)vThrowError(VE_FIFO_NOT_A_FOLDER_OBJECT);
        return false;
    }
    // An archive folder is a real Folder object but has no place on disk. It gives false without
    // an error, and the calling functions return null.
    if (impl->GetKind() != kFileSystemItem)
        return false;
    outPath = impl->GetItemPath();
    return outPath.IsFolder();
}

}   // namespace fileobject

namespace coreruntime {

// Connects this code to the rest of the runtime in three ways: the two commands, the binary form
// and the access for the engine.
void InstallCommands_fileobject()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_FileObject, &do_FileObject},
        {kCmd_FolderObject, &do_FolderObject},
    };
    AddCommandHandlers(kHandlers);
    // File and Folder objects travel in the JSON binary form as themselves.
    RegisterJSONBinaryObjectFactory(kFileSignature, &fo_CreateFromBinary);
    // Both signatures share one factory, which looks at the signature to choose between a file and
    // a folder.
    RegisterJSONBinaryObjectFactory(kFolderSignature, &fo_CreateFromBinary);
    // The engine reaches the file or folder behind these objects.
    VB8ZFileObjectServices services;
    // The lambdas leave out the optional second parameter, since a function pointer carries no
    // default arguments. The engine receives the same borrowed pointers as other callers.
    services.fFileOfObject = [](const VJSONObject* inObject) { return fileobject::GetFileOfObject(inObject); };
    services.fFolderOfObject = [](const VJSONObject* inObject) { return fileobject::GetFolderOfObject(inObject); };
    SetB8ZFileObjectServices(services);
}

}   // namespace coreruntime

}   // namespace ovak

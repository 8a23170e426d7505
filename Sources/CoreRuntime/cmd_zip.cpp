// The ZIP archive commands: reading an archive into a ZipArchive object
// whose "root" is a Folder object over its entries, creating one from a File
// or Folder object or from a description (entries, password, encryption,
// compression, progress callback), and comparing two archives by their
// entries' names, sizes and CRC-32 values. The format is the ZIP
// component's (platform/zip).
#include <cstring>
#include <new>
#include <string>

#include "Sources/CoreRuntime/detail/VJSONFileObject.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "interpreter/run/VFormulaObject.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/core/VFileError.h"
#include "platform/core/VJSONValue.h"
#include "platform/ipc/VTask.h"
#include "platform/zip/VZipArchive.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace ZipOption {
// The names below are the property keys looked up with exactly this spelling in the description
// object or in its entries, so renaming one changes what callers have to write.
const char* const files = "files";
const char* const password = "password";
const char* const encryption = "encryption";
const char* const compression = "compression";
const char* const callback = "callback";
const char* const source = "source";
const char* const destination = "destination";
// Unlike password, encryption, compression, callback and files, this key is read from one entry of
// the files array, next to source and destination.
const char* const optionPerFile = "option";
}   // namespace ZipOption

namespace ZipArchiveObject {
// The one property name the archive object answers itself; writing to it is refused.
const char* const root = "root";
}   // namespace ZipArchiveObject

namespace coreruntime {

namespace {

// Errors of the writer's sources (toolbox errors carrying the path).
constexpr VError VE_ZIPCMD_MISSING_FILE = MakeError(kCOMPONENT_TOOLBOX, 600);
// Also reported for a Folder object taken from an opened archive, because it has no folder on disk
// to read.
constexpr VError VE_ZIPCMD_MISSING_FOLDER = MakeError(kCOMPONENT_TOOLBOX, 650);
// Covers both a description without a files array and a first parameter that is no object.
constexpr VError VE_ZIPCMD_BAD_SOURCE = MakeError(kCOMPONENT_TOOLBOX, 3);
// Passed to AddFolder as its flags, and replaced by 0 when an entry asks to leave invisible items
// out.
constexpr int kZipCallThroughFlags = 8;   // folder flags: invisible items included
// Tested as a bit of an entry's option, so other bits may be set beside it: 8 and 12 both turn the
// folder flags to 0. The sense is the reverse of the folder flag above, although the number is the
// same.
constexpr uint32_t kZipEntryOptionNoInvisible = 8;
// Compared with the whole option of the command, not as a bit, so 4 selects it and 12 does not.
constexpr int kZipOptionContentAtTop = 4;

// The ZipArchive object: the open archive behind a "root" made at each read.
class zip_ArchiveImpl : public IJSONObject {
public:
    // The caller keeps its own reference to the archive, and the object takes another through its
    // counted pointer. The database is stored as a plain pointer and has to outlive the object.
    zip_ArchiveImpl(VZipArchive* inArchive, V8ZDatabase* inDatabase) : fArchive(inArchive), fDatabase(inDatabase) {}

    int IJSON_GetProperty(const VJSONObject*, const VString& inName, VJSONValue& outValue) const override
    {
        // Stored properties are looked at first, so one named root would hide the archive's
        // folder.
        if (fProperties.GetProperty(inName, outValue))
            return kJSONImpl_Handled;
        if (!inName.EqualToStringRaw(VString(ZipArchiveObject::root)))
            return kJSONImpl_NotHandled;
        // RetainRootFolder gives a reference that belongs to this call; AdoptRef takes it over
        // without counting again, so it is released on return.
        VRefPtr<VZipEntryFolder> root = AdoptRef(fArchive->RetainRootFolder());
        // The kind kArchiveEntry marks the value as lying inside an archive. zip_PathOfFileObject
        // and zip_AddItem test this kind to keep archive entries apart from items on disk.
        outValue = fileobject::BuildFolderValue(root.Get(), FileObject::kArchiveEntry, fDatabase);
        return kJSONImpl_Handled;
    }
    // Refuses root with a language error and reports other names as not handled, leaving them to
    // the caller of this hook.
    int IJSON_SetProperty(VJSONObject*, const VString& inName, const VJSONValue&) override
    {
        if (!inName.EqualToStringRaw(VString(ZipArchiveObject::root)))
            return kJSONImpl_NotHandled;
        (void)vThrowError(LanguageErrorCode(-10702));
        return kJSONImpl_Error;
    }
    int IJSON_Stringify(const VJSONObject*, VJSONWriter&, VString& outText, VError& outError) const override
    {
        // The quotes are part of the text, which makes the result a complete JSON string.
        outText = VString("\"[object Zip]\"");
        outError = VE_OK;
        return kJSONImpl_Handled;
    }
    bool IJSON_GetClassName(VString& outName) const override
    {
        outName = VString("ZipArchive");
        return true;
    }
    bool IJSON_GetPropertyNames(std::vector<VString>& outNames) const override
    {
        // assign replaces whatever the vector held, so names from an earlier call do not remain.
        outNames.assign(1, VString(ZipArchiveObject::root));
        return true;
    }
    int IJSON_GetDescription(const VJSONObject*, VString& outText) const override
    {
        outText = VString("Zip: ");
        outText += fArchive->GetArchivePath().GetPath();
        return kJSONImpl_Handled;
    }
    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext&) override { return kJSONImpl_Error; }

private:
    // Keeps the archive referenced for as long as the script holds the ZipArchive object, since
    // the root folder is asked from it at each read.
    VRefPtr<VZipArchive> fArchive;
    V8ZDatabase* fDatabase;
    VJSONObject fProperties;
};

// Decides between a path given as text and another kind of value, both when reading an archive and
// when comparing two.
bool zip_IsText(uint8_t inKind)
{
    return inKind == CV_StrUnicode || inKind == CV_Text || inKind == CV_Alpha || inKind == CV_StrVar;
}

// The path of a File object of the file system (kind 0); empty otherwise.
VFilePath zip_PathOfFileObject(const VJSONObject* inObject)
{
    // Starts with the kind that is refused, so the result stays an empty path unless the lookup
    // reports an item of the file system.
    FileObject::FILE_TYPE kind = FileObject::kArchiveEntry;
    IFile* file = fileobject::GetFileOfObject(inObject, &kind);
    return file != nullptr && kind == FileObject::kFileSystemItem ? file->GetPath() : VFilePath();
}

// Turns the first parameter, a text path or a File object, into a path, opens the archive with the
// optional password and answers a ZipArchive object. An archive that cannot be opened gives null,
// while a parameter that cannot be read ends the command with no result set.
void do_ReadArchive(runtime8zLink* inLink)
{
    VFilePath path;
    if (zip_IsText(GetParamKind(inLink, 1))) {
        VString text;
        if (!GetStringParam(inLink, 1, text))
            return;
        VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, text));
        // A text that gives no file leaves the path empty, and the IsFile test below then leads to
        // the null answer.
        if (file != nullptr)
            path = file->GetPath();
    } else {
        VRefPtr<VJSONObject> object = AdoptRef(RetainJSONObjectParam(inLink, 1, true));
        path = zip_PathOfFileObject(object.Get());
    }
    VString password;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, password))
        return;
    VRefPtr<VZipArchive> archive;
    if (VZipComponent::Get() != nullptr && path.IsFile()) {
        StErrorSilence silence;   // an archive that cannot be opened is answered by null
        archive = AdoptRef(VZipArchive::Open(path, password));
    }
    if (archive == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    // The implementation takes its own reference to the archive, so the local one may go at the
    // end of the command.
    VRefPtr<zip_ArchiveImpl> impl =
        AdoptRef(new (std::nothrow) zip_ArchiveImpl(archive.Get(), tableparams::Database(inLink)));
    // A failed allocation of either object ends in a null object here, so one test covers both.
    VRefPtr<VJSONObject> object = AdoptRef(impl != nullptr ? new (std::nothrow) VJSONObject(impl.Get()) : nullptr);
    if (object == nullptr)
        (void)vThrowError(VE_MEMORY_FULL);
    returnJSONObject(inLink, object.Get());
}

// Adds a File or Folder object; false when the object is neither.
bool zip_AddItem(VZipWriter& ioWriter, const VJSONObject* inObject, const VString& inName, int32_t inLevel,
                 uint32_t inFolderFlags, bool inContentAtTop, VError& outError)
{
    // The return value tells whether the object was a File or Folder, and outError whether adding
    // it worked. A missing file therefore gives true with an error, and callers have to look at
    // both.
    FileObject::FILE_TYPE kind = FileObject::kFileSystemItem;
    if (IFile* file = fileobject::GetFileOfObject(inObject, &kind)) {
        // A file inside an opened archive has another kind, stays null here and is reported as
        // missing.
        auto* vfile = kind == FileObject::kFileSystemItem ? dynamic_cast<VFile*>(file) : nullptr;
        if (vfile == nullptr || !vfile->Exists())
            outError = vThrowFileError(file->GetPath(), VE_ZIPCMD_MISSING_FILE);
        else
            outError = ioWriter.AddFile(*vfile, inName, inLevel);
        return true;
    }
    if (IFolder* folder = fileobject::GetFolderOfObject(inObject, &kind)) {
        auto* vfolder = kind == FileObject::kFileSystemItem ? dynamic_cast<VFolder*>(folder) : nullptr;
        if (vfolder == nullptr || !vfolder->Exists()) {
            outError = vThrowFileError(folder->GetPath(), VE_ZIPCMD_MISSING_FOLDER);
        } else {
            // For a folder called docs, an empty inName stores it as docs and a given name
            // replaces that. With inContentAtTop the name is emptied even when one was given, so
            // no folder name is put before the content.
            VString name = inName;
            if (inContentAtTop)
                name.Clear();
            else if (name.IsEmpty())
                vfolder->GetName(name);
            outError = ioWriter.AddFolder(*vfolder, name, inLevel, inFolderFlags);
        }
        return true;
    }
    // Neither a file nor a folder: outError is left as it was, and CreateZip goes on to read the
    // object as an entry with its own source.
    return false;
}

// Packs one File or Folder object without password or encryption at the default level -1. Option 4
// puts a folder's content at the top of the archive.
VError CreateSimpleZip(const VJSONObject* inObject, const VFilePath& inArchive, int32_t inOption, VString& outText)
{
    VZipWriter writer(inArchive, VString(), eZipEncrypt_None);
    VError err = VE_OK;
    (void)zip_AddItem(writer, inObject, VString(), -1, kZipCallThroughFlags, inOption == kZipOptionContentAtTop, err);
    // Finish runs even after a failed add. If both fail, the error of the add is returned, as it
    // came first.
    const VError finished = writer.Finish();
    outText = writer.GetLastErrorText();
    return err != VE_OK ? err : finished;
}

// Runs the description's callback in the calling process with the
// progress in percent, the description as This.
void zip_CallProgress(runtime8zLink* inLink, VJSONObject* inDescription, const VJSONObject* inCallback,
                      double inFraction)
{
    // A callback object that is no formula is passed over without an error, and the archive is
    // written without progress calls.
    const VFormulaObject* formula = VFormulaObject::From(inCallback);
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    if (formula == nullptr || context == nullptr)
        return;
    champvar_template<256> cells[2];
    // Both cells are cleared before their kinds are set, so that no leftover bytes are taken for a
    // value when they are run or disposed.
    std::memset(cells, 0, sizeof cells);
    cells[0].fKind = CV_Undefined;
    cells[1].fKind = CV_Real;
    // The writer reports a fraction and the callback gets a percentage: 0.25 is passed as 25.0.
    cv_Set<double>(cells[1], kCVOffPayload, inFraction * 100.0);
    (void)formula->Execute(context, cells, 2, VJSONValue(inDescription));
    DisposeCV(&cells[0]);
    DisposeCV(&cells[1]);
}

// Reads the settings of the description first, then adds the entries of files one by one and stops
// at the first error. The writer's text for a failure goes to outText, the error itself is
// returned.
VError CreateZip(runtime8zLink* inLink, VJSONObject* inDescription, const VFilePath& inArchive, VString& outText)
{
    VString password;
    (void)inDescription->GetPropertyAsString(VString(ZipOption::password), password);
    const VJSONValue encryptionValue = inDescription->GetProperty(VString(ZipOption::encryption));
    // A missing or non-numeric encryption counts as 0 and is then judged by the range test like
    // any other number.
    const int32_t asked = encryptionValue.IsNumber() ? detail::JSONTruncToInt32(encryptionValue.GetNumber()) : 0;
    int32_t encryption = asked;
    // A number inside the AES range is taken as it is. Anything outside it depends on the
    // password: AES256 with one, no encryption without.
    if (asked < eZipEncrypt_AES128 || asked > eZipEncrypt_AES256)
        encryption = password.IsEmpty() ? eZipEncrypt_None : eZipEncrypt_AES256;
    const VJSONValue compression = inDescription->GetProperty(VString(ZipOption::compression));
    // Exactly 1 selects level 0; a missing value, a text or another number such as 2 keeps the
    // default -1.
    const int32_t level = compression.IsNumber() && compression.GetNumber() == 1 ? 0 : -1;
    VJSONValue callback = inDescription->GetProperty(VString(ZipOption::callback));
    VJSONArray* files = inDescription->GetProperty(VString(ZipOption::files)).GetArray();
    if (files == nullptr)
        return vThrowError(VE_ZIPCMD_BAD_SOURCE);
    // Progress callbacks and the yield below let other code run while the loop is going. This
    // reference keeps the array alive even if the description's files property is replaced
    // meanwhile.
    VRefPtr<VJSONArray> heldFiles(files);

    VZipWriter writer(inArchive, password, encryption);
    // The progress function captures a plain pointer to the formula. It stays valid because
    // callback is declared before the writer and so is destroyed after it.
    if (const VJSONObject* formula = callback.GetObject()) {
        writer.SetProgress([inLink, inDescription, formula](double inFraction) {
            zip_CallProgress(inLink, inDescription, formula, inFraction);
        });
    }
    // A writer that could not start already has an error here, which skips the loop and is
    // returned at the end.
    VError last = writer.GetLastError();
    for (size_t i = 0; last == VE_OK && i < heldFiles->GetCount(); ++i) {
        const VJSONValue entry = heldFiles->GetAt(i);
        const VJSONObject* object = entry.GetObject();
        // Entries that are no objects, such as texts or numbers, are skipped without an error.
        if (object == nullptr)
            continue;
        VError err = VE_OK;
        // An entry that is itself a File or Folder object is added directly under its own name.
        // Otherwise it is read as an object with source, destination and option.
        if (!zip_AddItem(writer, object, VString(), level, kZipCallThroughFlags, false, err)) {
            const VJSONObject* source = object->GetProperty(VString(ZipOption::source)).GetObject();
            VString destination;
            (void)object->GetPropertyAsString(VString(ZipOption::destination), destination);
            int32_t option = 0;
            (void)object->GetPropertyAsNumber(VString(ZipOption::optionPerFile), option);
            // An option of 8 gives flags 0, and an option of 0 keeps the flag for invisible items.
            const uint32_t flags = (uint32_t(option) & kZipEntryOptionNoInvisible) != 0 ? 0 : kZipCallThroughFlags;
            // A File source keeps the default level: the description's
            // compression is for its File and Folder objects.
            const bool isFile = fileobject::GetFileOfObject(source) != nullptr;
            (void)zip_AddItem(writer, source, destination, isFile ? -1 : level, flags, false, err);
        }
        if (err != VE_OK) {
            last = err;
            // The text is taken before Finish runs, so that a later failure there cannot replace
            // the message of the entry that stopped the loop.
            outText = writer.GetLastErrorText();
            break;
        }
        // Lets other tasks run between two entries of a long archive.
        VTaskMgr::Yield();
    }
    const VError finished = writer.Finish();
    // Reached with an empty text when no entry failed or the writer had no message for the
    // failure; Finish may have given one since.
    if (outText.IsEmpty())
        outText = writer.GetLastErrorText();
    return last != VE_OK ? last : finished;
}

// Chooses by the first parameter: a File or Folder object goes to CreateSimpleZip, another object
// is read as a description by CreateZip. Once the target is accepted, failures are answered as
// success false with a statusText.
void do_CreateArchive(runtime8zLink* inLink)
{
    VJSONValue what;
    GetParamJSONValue(inLink, 1, what);
    VRefPtr<VJSONObject> target = AdoptRef(RetainJSONObjectParam(inLink, 2, true));
    // The target has to be a File object of the file system. One that lies inside an archive gives
    // an empty path and is refused.
    const VFilePath archive = zip_PathOfFileObject(target.Get());
    if (!archive.IsFile()) {
        (void)vThrowError(VE_FIFO_NOT_A_FILE_OBJECT);
        // This error is raised and gives no result object, because it comes before the error mark
        // is set.
        return;
    }
    // Read for both kinds of source but used by the simple one alone; entries of a description
    // carry their own option.
    int32_t option = 0;
    (void)GetLongOptParam(inLink, 3, option);
    VError err = VE_OK;
    VString text;
    // Set before any work is done, so that the first error pushed after it can be found for the
    // text and the errors since then can be dropped.
    StErrorMark errorMark;
    VJSONObject* object = what.GetObject();
    if (VZipComponent::Get() == nullptr)
        err = vThrowError(VE_ZIP_CANNOT_WRITE);
    else if (object != nullptr &&
             (fileobject::GetFileOfObject(object) != nullptr || fileobject::GetFolderOfObject(object) != nullptr))
        err = CreateSimpleZip(object, archive, option, text);
    else if (object != nullptr)
        err = CreateZip(inLink, object, archive, text);
    else
        err = vThrowError(VE_ZIPCMD_BAD_SOURCE);
    if (err != VE_OK && text.IsEmpty()) {
        // The first error the command pushed.
        if (VErrorBase* error = errorMark.GetFirstPushed())
            error->GetErrorDescription(text);
    }
    // The failure is answered in the result object, not raised.
    errorMark.Drop();
    // statusText is the word success when there is no error; otherwise it is the writer's text or,
    // failing that, the description of the first pushed error.
    VRefPtr<VJSONObject> result = AdoptRef(new (std::nothrow) VJSONObject);
    if (result == nullptr || !result->SetPropertyAsBool(VString("success"), err == VE_OK) ||
        !result->SetPropertyAsString(VString("statusText"), err == VE_OK ? VString("success") : text)) {
        (void)vThrowError(VE_MEMORY_FULL);
        return;
    }
    returnJSONObject(inLink, result.Get());
}

// Parameter n as an existing document (a text path) or as a BLOB's bytes.
bool _getFileOrBlob(runtime8zLink* inLink, int inNumber, VMemoryBuffer<>& outBuffer, VRefPtr<VFile>& outFile)
{
    outFile = nullptr;
    const uint8_t kind = GetParamKind(inLink, inNumber);
    if (zip_IsText(kind)) {
        VFile* file = nullptr;
        const bool found = RetainVFileParam(inLink, inNumber, true, file);
        // The reference is adopted before the result is returned, so a file handed back along with
        // a failure is released too.
        outFile = AdoptRef(file);
        return found;
    }
    // For a BLOB outFile stays null, and do_ZIPCompare uses that to choose between opening a file
    // and opening bytes.
    if (kind == CV_Blob)
        return GetBlobParam(inLink, inNumber, outBuffer);
    return false;
}

// Answers false when a parameter cannot be used, the ZIP component is absent or an archive does
// not open, so false does not by itself mean that two readable archives differ.
void do_ZIPCompare(runtime8zLink* inLink)
{
    VMemoryBuffer<> bytes1, bytes2;
    VRefPtr<VFile> file1, file2;
    if (!_getFileOrBlob(inLink, 1, bytes1, file1) || !_getFileOrBlob(inLink, 2, bytes2, file2) ||
        VZipComponent::Get() == nullptr) {
        returnBool(inLink, false);
        return;
    }
    StErrorSilence silence;
    // Held until both archives are gone; the matching Release is at the end.
    VZipComponent::Retain();
    // Opens without a password. The byte buffers belong to the command and outlive both archives.
    auto open = [](const VRefPtr<VFile>& inFile, const VMemoryBuffer<>& inBytes) {
        return AdoptRef(inFile != nullptr
                            ? VZipArchive::Open(inFile->GetPath(), VString())
                            : VZipArchive::OpenFromBytes(inBytes.GetDataPtr(), inBytes.GetDataSize(), VString()));
    };
    VRefPtr<VZipArchive> first = open(file1, bytes1);
    // The second archive is opened only if the first one was, since the answer is false already
    // otherwise.
    VRefPtr<VZipArchive> second = first != nullptr ? open(file2, bytes2) : VRefPtr<VZipArchive>();
    const bool equal = first != nullptr && second != nullptr && first->IsEqualTo(*second);
    // Both archives are dropped before the component is released, so that neither is closed after
    // its component may have gone.
    first = nullptr;
    second = nullptr;
    VZipComponent::Release();
    returnBool(inLink, equal);
}

}   // namespace

// Registers the two public commands and, through a table of its own, the private comparison. The
// tables are static and so stay valid after the call.
void InstallCommands_zip()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ReadArchive, &do_ReadArchive},
        {kCmd_CreateArchive, &do_CreateArchive},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_ZipCompare, &do_ZIPCompare},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

}   // namespace coreruntime

}   // namespace ovak

// The files an editor object of a JSON form owns in its form's folder: its
// method file (read, renamed, deleted, copied with the object) and the
// pictures pasted into it, saved in "Images".
#include <filesystem>
#include <fstream>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONForm.h"
#include "methods/VDatabaseMethods.h"
#include "methods/VFileMethodRepository.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VFolder.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VScrap.h"
#include "platform/core/VRefPtr.h"
#include "values/IntegerText8Z.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

// Keeps the files of a form object in step with its properties: the method reference held in a
// slot and the picture paths taken from the scrap. Most method calls start from
// GetObjectMethodInfo, whose kind and bits decide whether a file may be renamed, deleted or
// copied; paths are then resolved through fDocument. A pasted picture goes from
// PicturePathFromScrap either straight to BuildPictureURL or first through decoding and
// SavePictureToLocalFolder, which ends in BuildPictureURL too. Files are changed before the
// property that names them, so a failed move or copy leaves the old reference in place.
constexpr VError kErrGeneric = MakeError(kCOMPONENT_TOOLBOX, 1);
constexpr VError kErrNotPlainFile = MakeError(kCOMPONENT_TOOLBOX, 9);
constexpr VError kErrFileExists = MakeError(kCOMPONENT_TOOLBOX, 616);
constexpr VError kErrNoFileReference = MakeError(kCOMPONENT_TOOLBOX, 682);

VFileMethodRepository* MethodFilesOf(V8ZDatabase* inDatabase)
{
    IDatabaseMethods* methods = inDatabase != nullptr ? GetDatabaseMethods(inDatabase) : nullptr;
    return methods != nullptr ? methods->GetMethodFiles() : nullptr;
}

VString FromStd(const std::string& inText) { return VString(inText.c_str()); }

}   // namespace

// ---- Object methods

int VJsonLayoutObject::GetObjectMethodInfo(VLayoutMethodInfo* outInfo) const
{
    // The document does the classification. Without one the info is reset and -1 returned, which
    // is neither kind 1 nor kind 2, so the callers below treat the object as having no method
    // file.
    if (fDocument != nullptr)
        return fDocument->GetObjectMethodInfo(outInfo, this);
    if (outInfo != nullptr)
        *outInfo = VLayoutMethodInfo();
    return -1;
}

// True means that the object has a method slot, not that a method is set: a slot whose value is no
// string gives true with an empty path. GetObjectMethodID therefore tests the text as well.
bool VJsonLayoutObject::GetObjectMethod(VString& outPath) const
{
    outPath.Clear();
    const VJSONLayoutProp_VString* slot = GetMethodSlot();
    if (slot == nullptr)
        return false;
    VJSONValue value;
    slot->GetKeyValue(value);
    if (value.IsString())
        value.GetString(outPath);
    return true;
}

// Reads the reference straight from the slot, while GetNumProc asks for it through GetProperty and
// requires IsScriptable. 0 stands for no method, also for an empty text or an object without a
// document.
int VJsonLayoutObject::GetObjectMethodID() const
{
    VString text;
    if (!GetObjectMethod(text) || text.IsEmpty() || fDocument == nullptr)
        return 0;
    // The false makes the smart pointer take over the reference created by new without adding one,
    // so the folder is released on return.
    VRefPtr<VFolder> folder(new VFolder(fDocument->GetFormFolder()), false);
    VString name;
    return VJSONForm::GetMethodID(fDocument->GetDatabase(), folder.Get(), text, name, nullptr);
}

int VJsonLayoutObject::GetNumProc()
{
    if (!IsScriptable())
        return 0;
    VJSONLayoutCommand command(kProp_Method);
    GetProperty(kProp_Method, &command);
    if (command.GetString().IsEmpty() || fDocument == nullptr)
        return 0;
    VRefPtr<VFolder> folder(new VFolder(fDocument->GetFormFolder()), false);
    VString name;
    return VJSONForm::GetMethodID(fDocument->GetDatabase(), folder.Get(), command.GetString(), name, nullptr);
}

// The path is derived from the object name alone, so two objects of one name would share a method
// file. Duplicate settles the new name before it calls this.
bool VJsonLayoutObject::MakeStdObjectMethodPath(const VString& inName, VString& outPath)
{
    if (inName.IsEmpty()) {
        outPath.Clear();
        return false;
    }
    outPath = V8ZProject::GetFormObjectMethodFileName(inName);
    return true;
}

void VJsonLayoutObject::PropSet_ObjectMethod(const VString& inPath)
{
    if (VJSONLayoutProp_VString* slot = GetMethodSlot())
        slot->Set(inPath, fAccessor, nullptr);
}

void VJsonLayoutObject::PropReset_ObjectMethod()
{
    if (VJSONLayoutProp_VString* slot = GetMethodSlot())
        slot->Default(fAccessor);
}

// Only kind 1 yields a file. The caller receives a new VFile to release; whether anything exists
// at the path is not tested here.
VFile* VJsonLayoutObject::GetObjectMethodFile() const
{
    VLayoutMethodInfo info;
    if (GetObjectMethodInfo(&info) != 1)
        return nullptr;
    VFilePath path;
    if (!fDocument->ResolveFormPath(info.fText, path))
        return nullptr;
    return new VFile(path);
}

// Deletes the file and leaves the property alone. Kind 1 is handled whatever the flag says; kind 2
// needs both the flag and the kInObjectMethods bit, so kind 2 with the flag false returns VE_OK
// with nothing done.
VError VJsonLayoutObject::DeleteObjectMethod(bool inIncludeSharedStandardFolder)
{
    VLayoutMethodInfo info;
    const int kind = GetObjectMethodInfo(&info);
    const bool acts = kind == 1 || (kind == 2 && inIncludeSharedStandardFolder &&
                                    (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0);
    if (!acts)
        return VE_OK;
    // Only a plain method file inside the form's folder is ever deleted: a
    // reference naming a folder, a link or a place outside the sources is
    // refused before the repository is asked.
    VFilePath resolved;
    std::error_code ec;
    if (VJSONLayoutDocument::CheckMethodReference(info.fText) != VE_OK ||
        !fDocument->ResolveFormPath(info.fText, resolved))
        return MakeError(kCOMPONENT_TOOLBOX, 619);
    // symlink_status looks at the link itself, where status would follow it: a link to a regular
    // file is reported as a link and refused below. A missing file passes and is left to the
    // repository.
    const fs::file_status status = fs::symlink_status(resolved.GetPath().ToStdString(), ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return kErrNotPlainFile;
    VRefPtr<VFolder> folder(new VFolder(fDocument->GetFormFolder()), false);
    VString name;
    bool isName = false;
    const int id = VJSONForm::GetMethodID(fDocument->GetDatabase(), folder.Get(), info.fText, name, &isName);
    VFileMethodRepository* files = MethodFilesOf(fDocument->GetDatabase());
    // The repository deletes by ID, so a text that gives 0 or is flagged through isName stops
    // here. Without a repository there is no fallback to the plain file, unlike in
    // RenameObjectMethod.
    if (id == 0 || isName || files == nullptr)
        return kErrGeneric;
    return files->Delete(id);
}

VError VJsonLayoutObject::RenameObjectMethod(const VString& inNewName)
{
    VLayoutMethodInfo info;
    if (GetObjectMethodInfo(&info) != 1)
        return kErrNotPlainFile;
    VString newPath;
    VFilePath file;
    if (!MakeStdObjectMethodPath(inNewName, newPath) || !fDocument->ResolveFormPath(newPath, file))
        return kErrNoFileReference;
    std::error_code ec;
    const fs::path target(file.GetPath().ToStdString());
    // A regular file at the target and anything else there, such as a folder, give different
    // errors. Both tests come before the move, because fs::rename can replace an existing file.
    if (fs::is_regular_file(target, ec))
        return kErrFileExists;
    if (fs::exists(target, ec))
        return kErrNotPlainFile;
    if ((info.fBits & VLayoutMethodInfo::kFileExists) != 0) {
        // The ID is looked up while the property still holds the old path; after
        // PropSet_ObjectMethod the lookup would start from the new one.
        const int id = GetNumProc();
        VFileMethodRepository* files = MethodFilesOf(fDocument->GetDatabase());
        if (id != 0 && files != nullptr) {
            VFile destination(file);
            VError err = files->Move(id, &destination);
            if (err != VE_OK)
                return err;
        } else {
            // No repository knows the file (no database): it moves as a
            // file, so that the method is not left behind its new name.
            VFilePath old;
            if (!fDocument->ResolveFormPath(info.fText, old))
                return kErrNoFileReference;
            fs::rename(old.GetPath().ToStdString(), target, ec);
            if (ec)
                return kErrNotPlainFile;
        }
    }
    // Reached only when the move succeeded or there was no file to move, so an error above leaves
    // the property naming the old file.
    PropSet_ObjectMethod(newPath);
    return VE_OK;
}

// ---- Duplication

VJsonLayoutObject* VJsonLayoutObject::Duplicate(bool inWithUndo, UserActionRequestCtx& ioContext, VError* outError)
{
    // A null result means that no copy was made. A non-null result can still come with an error in
    // outError, when the object was created but its method file could not be duplicated.
    if (outError != nullptr)
        *outError = VE_OK;
    UpdateJsonObject();
    VRefPtr<VJSONObject> copy(fAccessor.CloneLoadedSettings(), false);
    if (!copy)
        return nullptr;
    VString name = fName;
    VLayoutMethodInfo info;
    const int kind = GetObjectMethodInfo(&info);
    // Kind 1 is duplicated without asking. Kind 2 asks only if the kInObjectMethods bit is set,
    // and answer 1 means duplicate; otherwise the copy keeps the method text cloned from the
    // original.
    bool duplicateMethod = kind == 1;
    if (kind == 2 && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0 && fDocument != nullptr) {
        fDocument->RequestUserAction_UseOrDuplicate(name, info.fText, ioContext);
        duplicateMethod = ioContext.fAnswer == 1;
    }
    VJsonLayoutObject* result = nullptr;
    if (!CreateFromJSON(name, VJSONValue(copy.Get()), fDocument, result))
        return nullptr;
    if (inWithUndo && fDocument != nullptr)
        fDocument->AddUndoCommand(new VJSONUndo_CreateWidgetCmd(fDocument, result));
    if (fSelected)
        result->SelectObject(nullptr, true);
    // The name is settled before SetName and the method path use it. A path built from the
    // original's name could point at the original's own method file.
    if (fDocument != nullptr)
        fDocument->MakeUniqueObjectName(name, true, nullptr);
    result->SetName(name);
    VString newPath;
    if (duplicateMethod && fDocument != nullptr && MakeStdObjectMethodPath(name, newPath)) {
        if (inWithUndo)
            fDocument->AddUndoCommand(new VJSONUndo_File(fDocument, newPath));
        VError err = fDocument->DuplicateMethod(info.fText, newPath);
        if (err != VE_OK) {
            // The copy keeps the method text it was made with.
            if (outError != nullptr)
                *outError = err;
            return result;
        }
        result->PropSet_ObjectMethod(newPath);
    }
    return result;
}

// ---- Pictures

bool VJsonLayoutObject::BuildPictureURL(const VString& inURL, VString& outPath) const
{
    // Turns a proxy URL into the text a form stores. A resource file becomes "/RESOURCES/" plus
    // the rest. A path is kept if the database's file systems recognise it, otherwise it is made
    // relative to the form's folder. Other kinds, and unrecognised paths outside that folder, fail
    // with outPath empty.
    outPath.Clear();
    if (!V8ZPictureProxy::IsProxyURL(inURL))
        return false;
    short prefix = 0;
    const int kind = V8ZPictureProxy::GetProxyKindFromURL(inURL, prefix);
    VString rest = inURL;
    if (!V8ZPictureProxy::RemoveURLTag(rest))
        return false;
    switch (kind) {
        case V8ZPictureProxy::kKind_Path: {
            if (fDocument == nullptr)
                return false;
            V8ZDatabase* database = fDocument->GetDatabase();
            VFileSystemNamespace* names = database != nullptr ? database->GetFileSystemNamespace() : nullptr;
            if (names != nullptr) {
                VFilePath parsed;
                VRefPtr<VFileSystem> root(names->ParsePathWithFileSystem(rest, parsed), false);
                if (root) {
                    outPath = rest;
                    return true;
                }
            }
            VFilePath full(rest);
            full.Normalize();
            VString relative;
            if (!full.IsInside(fDocument->GetFormFolder(), false) ||
                !full.GetRelativePosixPath(fDocument->GetFormFolder(), relative))
                return false;
            outPath = relative;
            return true;
        }
        case V8ZPictureProxy::kKind_ResourceFile:
            outPath = VString("/RESOURCES/");
            outPath.AppendString(rest);
            return true;
        default:
            return false;
    }
}

// Goes the other way from BuildPictureURL: "Images/a.png" becomes "path:/FORM/Images/a.png" and
// "/RESOURCES/a.png" becomes "path:/RESOURCES/a.png". A text that is a proxy URL already gets no
// second tag.
VString VJsonLayoutObject::CreatePictureProxyURL(const VString& inPath) const
{
    if (inPath.IsEmpty() || fDocument == nullptr)
        return VString();
    if (V8ZPictureProxy::IsProxyURL(inPath))
        return inPath;
    VString url(inPath.BeginsWith(VString("/"), true) ? "path:" : "path:/FORM/");
    url.AppendString(inPath);
    return url;
}

// Does not return null: an empty path, no document or a failed creation gives a default proxy.
V8ZPictureProxy* VJsonLayoutObject::CreatePictureProxy(const VString& inPath) const
{
    V8ZPictureProxy* proxy = nullptr;
    if (!inPath.IsEmpty() && fDocument != nullptr) {
        VRefPtr<VFolder> folder(new VFolder(fDocument->GetFormFolder()), false);
        proxy = VJSONForm::CreatePictureProxyFromJSON(inPath, folder.Get(), fDocument->GetDatabase());
    }
    return proxy != nullptr ? proxy : new V8ZPictureProxy();
}

bool VJsonLayoutObject::GetPictureFile(const VString& inPath, VFilePath& outFile) const
{
    if (inPath.IsEmpty() || fDocument == nullptr || fDocument->GetDatabase() == nullptr)
        return false;
    VRefPtr<VFileSystemNamespace> names(fDocument->GetDatabase()->GetFileSystemNamespace());
    if (!names)
        return false;
    VRefPtr<VFolder> folder(new VFolder(fDocument->GetFormFolder()), false);
    VRefPtr<VFile> file(names->RetainFileInsideRoots(inPath, folder.Get()), false);
    if (!file)
        return false;
    outFile = file->GetPath();
    return true;
}

bool VJsonLayoutObject::ScrapHasPicture(const VScrap& inScrap)
{
    return inScrap.IsDataAvailable(VString(SCRAP_KIND_VPICTURE_PROXY)) || inScrap.IsPictureAvailable();
}

bool VJsonLayoutObject::PicturePathFromScrap(const VScrap& inScrap, bool inAllowFileSystems, VString& outPath,
                                             V8ZPictureProxy** outProxy) const
{
    outPath.Clear();
    if (outProxy != nullptr)
        *outProxy = nullptr;
    if (!ScrapHasPicture(inScrap))
        return false;
    VRefPtr<V8ZPictureProxy> proxy(
        V8ZPictureProxy::CreateFromScrap(inScrap, fDocument != nullptr ? fDocument->GetDatabase() : nullptr,
                                         inAllowFileSystems),
        false);
    if (proxy.Get() == nullptr)
        return false;
    bool made = false;
    // Resource and path proxies refer to a picture that has a place, so only the text is
    // translated and no file is written. A picture proxy is saved as a new file named after the
    // object; other kinds leave made false.
    if (proxy->GetKind() == V8ZPictureProxy::kKind_ResourceFile || proxy->GetKind() == V8ZPictureProxy::kKind_Path)
        made = BuildPictureURL(proxy->GetURL(), outPath);
    else if (proxy->GetKind() == V8ZPictureProxy::kKind_Picture)
        made = CreateLocalPictureFromScrap(inScrap, GetName(), outPath);
    if (!made || outPath.IsEmpty()) {
        outPath.Clear();
        return false;   // neither a path of the form nor a saved file
    }
    // The local smart pointer drops its reference on return, so the caller is given one of its own
    // and must release it. On failure outProxy stays null.
    if (outProxy != nullptr)
        *outProxy = RetainRefCountable(proxy.Get());
    return true;
}

bool VJsonLayoutObject::CreateLocalPictureFromScrap(const VScrap& inScrap, const VString& inName,
                                                    VString& outPath) const
{
    outPath.Clear();
    // The representation kept when the scrap has several: vectors first.
    static const char* const kPreferred[] = {SCRAP_KIND_SVG,  SCRAP_KIND_PDF,  SCRAP_KIND_PNG,
                                             SCRAP_KIND_TIFF, SCRAP_KIND_JPEG, SCRAP_KIND_BMP};
    VString kind;
    std::vector<uint8_t> bytes;
    bool found = false;
    // The first kind present wins, in table order: a scrap with PNG and PDF gives PDF. The match
    // stays in kind, from which the MIME type for decoding is derived.
    for (const char* preferred : kPreferred) {
        kind = VString(preferred);
        if (inScrap.GetData(kind, bytes)) {
            found = true;
            break;
        }
    }
    if (!found && !inScrap.GetPictureData(kind, bytes))
        return false;
    if (bytes.empty())
        return false;
    VPicture picture;
    if (picture.FromPtr(bytes.data(), VSize(bytes.size()), VScrap::MimeOfPictureKind(kind)) != VE_OK ||
        picture.IsPictEmpty())
        return false;
    return SavePictureToLocalFolder(picture, inName, outPath, false, false);
}

bool VJsonLayoutObject::SavePictureToLocalFolder(const VPicture& inPicture, const VString& inName, VString& outPath,
                                                 bool inKeepName, bool inReplace) const
{
    outPath.Clear();
    if (inPicture.IsPictEmpty() || fDocument == nullptr || !fDocument->GetFormFolder().IsValid())
        return false;
    VString base = EncodeReservedFileCharacters(inName);
    (void)inKeepName;   // a picture value carries no file name of its own
    if (base.IsEmpty())
        return false;
    // The picture's own format; a picture no codec reads is refused.
    const VPictureCodec* codec = VPictureCodecFactory::Get().FindCodec(
        inPicture.GetDataPtr(), size_t(inPicture.GetDataSize()), inPicture.GetKindText());
    if (codec == nullptr || codec->GetIdentifier().IsEmpty())
        return false;
    VString extension;
    codec->GetNthExtension(0, extension);
    std::string ext = extension.IsEmpty() ? std::string() : "." + extension.ToStdString();

    VRefPtr<VPictureData> data, encoded;
    if (VPictureData::CreateFromPicture(inPicture, data) != VE_OK || !data ||
        data->Encode(codec->GetIdentifier(), nullptr, encoded) != VE_OK || !encoded)
        return false;

    std::error_code ec;
    const fs::path folder = fs::path(fDocument->GetFormFolder().GetPath().ToStdString()) / "Images";
    const std::string baseText = base.ToStdString();
    fs::path target;
    if (!fs::is_directory(folder, ec)) {
        // create_directories also returns false when the folder exists, but that case was ruled
        // out just above, so false is a failure here. A new folder holds no names yet, so the
        // search below is skipped.
        if (!fs::create_directories(folder, ec) || ec)
            return false;
        target = folder / (baseText + ext);
    } else {
        std::string stem = baseText;
        int32_t n = -1;   // the base name itself first
        // With base "Logo3" and extension ".png", Logo3.png is tried first. If it is taken and the
        // extraction gives 3 and "Logo", then Logo4.png and Logo5.png follow until a name is free.
        for (;;) {
            fs::path candidate = folder / (n < 0 ? baseText + ext : stem + std::to_string(n) + ext);
            if (!fs::exists(candidate, ec)) {
                target = candidate;
                break;
            }
            // With inReplace the loop ends at the base name: what is there is removed and its name
            // reused, so no number is tried.
            if (inReplace) {
                if (!fs::remove(candidate, ec) || ec)
                    return false;
                target = candidate;
                break;
            }
            if (n < 0) {
                VString without;
                n = ExtractLastNumericValueFromString(base, without, nullptr) + 1;
                stem = without.ToStdString();
            } else {
                ++n;
            }
        }
    }
    {
        // The stream is closed before it is tested, because buffered bytes may be written only on
        // close and a full disk can show up just then. Some platforms also refuse to remove a file
        // that is still open.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(encoded->GetDataPtr()), std::streamsize(encoded->GetDataSize()));
        out.close();
        if (!out) {
            // No half-written picture stays under the name.
            fs::remove(target, ec);
            return false;
        }
    }
    VString url("path:");
    url.AppendString(FromStd(target.string()));
    return BuildPictureURL(url, outPath);
}

}   // namespace ovak

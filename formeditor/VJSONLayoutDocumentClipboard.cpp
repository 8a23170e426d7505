// The form document's clipboard: copying objects with their method texts,
// the files they reference and their groups, and pasting them back into
// this form, another form or a form of another database as one undo step.
// What comes from the pasteboard is outside input: every reference is
// resolved inside the destination form's folder (or a root of the
// database) before anything is read or written, sizes are checked against
// the bytes there are, and nothing existing is overwritten.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutClipboard.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/shared/detail/VLayoutNames.h"
#include "platform/core/VError.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VPictureValue.h"
#include "plugins/V8ZPluginCalls.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VScrap.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;

// The title of a paste's undo step.
constexpr VUndoLayout::UndoSTRID kPasteUndoID = 4;
// Thrown by _PasteDependencies when a file that travelled with the objects could not be written;
// the paste itself goes on.
constexpr VError kErrClipboardFile = MakeError(kCOMPONENT_TOOLBOX, 9);
constexpr int kStaticPictureKind = 5;

// The bytes of a file, none past the cap (false then, and for a file that
// cannot be read).
bool clip_ReadFile(const VFilePath& inFile, size_t inCap, std::vector<uint8_t>& outBytes)
{
    // Emptied before the checks, so a false return leaves no bytes of an earlier read behind.
    outBytes.clear();
    std::error_code ec;
    const fs::path path(inFile.GetPath().ToStdString());
    // Folders, pipes and devices are refused here, and a missing file gives false too. The
    // error_code form reports a failure through the result instead of throwing.
    if (!fs::is_regular_file(path, ec))
        return false;
    const uintmax_t size = fs::file_size(path, ec);
    // The size is compared with the cap before the buffer is resized, so an oversized file costs
    // no memory. ec is tested first because the size means nothing when file_size failed.
    if (ec || size > inCap)
        return false;
    std::ifstream in(path, std::ios::binary);
    outBytes.resize(size_t(size));
    // An empty file skips the read: the stream stays good, gcount() is 0 and equals the size, and
    // the result is true with no bytes.
    if (size > 0)
        in.read(reinterpret_cast<char*>(outBytes.data()), std::streamsize(size));
    // A file that shrank after its size was taken fails here: with 100 bytes expected and 60 read,
    // gcount() is 60 and the partial bytes are thrown away rather than returned.
    if (!in || size_t(in.gcount()) != size_t(size)) {
        outBytes.clear();
        return false;
    }
    return true;
}

// Writes a new file (never one that exists) with those bytes; the folders
// it needs are made first.
bool clip_WriteNewFile(const VFilePath& inFile, const uint8_t* inBytes, size_t inLength)
{
    const fs::path path(inFile.GetPath().ToStdString());
    std::error_code ec;
    // The result is not looked at: when the folders could not be made, the open below fails and
    // reports it.
    fs::create_directories(path.parent_path(), ec);
    // O_CREAT with O_EXCL makes the test for an existing name and the creation one step, so a file
    // that appears after the caller's own check still makes the open fail. A symbolic link under
    // that name, even a dangling one, counts as existing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < inLength) {
        // write may take fewer bytes than it was given, so each round goes on from what is done:
        // if 4096 of 10000 bytes went out, the next call starts at 4096 and asks for 5904.
        const ssize_t count = ::write(fd, inBytes + written, inLength - written);
        // A signal interrupted the call before a byte was written; the same range is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        // Another error, or no progress, ends the loop with written below inLength, which the test
        // after close turns into a failure.
        if (count <= 0)
            break;
        written += size_t(count);
    }
    // close comes first in the condition so that it runs even after a short write. It can itself
    // report a late write error, and that counts as a failure too.
    const bool ok = ::close(fd) == 0 && written == inLength;
    // The half-written file is removed. It is certain to be the one made here, since O_EXCL would
    // have failed on an existing one.
    if (!ok)
        fs::remove(path, ec);
    return ok;
}

// The clipboard document of a scrap: its JSON kind read as UTF-16 units up
// to the first zero unit, parsed. Undefined when absent, empty, too long or
// not JSON.
VJSONValue clip_ReadDocument(const VScrap& inScrap)
{
    const VString kind(kLayoutScrapKindObjectJSON);
    const size_t size = inScrap.GetDataSize(kind);
    // Fewer than two bytes cannot hold one UTF-16 unit. The upper limit is checked on the
    // announced size, before the data is copied out of the scrap.
    if (size < 2 || size > kLayoutClipboardMaxJSON)
        return VJSONValue();
    std::vector<uint8_t> bytes;
    if (!inScrap.GetData(kind, bytes))
        return VJSONValue();
    // An odd last byte is dropped: 7 bytes give 3 units. The bytes are copied into a UniChar
    // vector rather than cast, which keeps the alignment right.
    std::vector<UniChar> units(bytes.size() / 2);
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    // _CopyLayoutObjects ends its text with a zero unit, and the search stops there. Data without
    // a zero unit is taken whole.
    const auto end = std::find(units.begin(), units.end(), UniChar(0));
    if (end == units.begin())
        return VJSONValue();
    VString text(units.data(), VIndex(end - units.begin()));
    VJSONValue document;
    if (VJSONImporter::ParseString(text, document) != VE_OK)
        return VJSONValue();
    return document;
}

// A null object gives null, as does a missing member, so calls can be nested: DoPaste reaches
// "groups" through "editor" without testing the step between.
VJSONObject* clip_ObjectMember(const VJSONObject* inObject, const char* inKey)
{
    if (inObject == nullptr)
        return nullptr;
    VJSONValue value;
    if (!inObject->GetProperty(VString(inKey), value))
        return nullptr;
    return value.GetObject();
}

// The control characters (below 32, and 127) taken out of a name.
VString clip_WithoutControls(const VString& inName)
{
    VString result;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        const UniChar unit = inName.GetCPointer()[i];
        // A tab (9) goes, a space (32) stays: "a", tab, "b" becomes "ab".
        if (unit >= 32 && unit != 127)
            result.AppendUniChar(unit);
    }
    return result;
}

// The object and the objects it holds (sub-objects), depth first.
void clip_CollectObjects(VJsonLayoutObject* inObject, std::vector<VJsonLayoutObject*>& ioObjects)
{
    // Null is expected here: the dynamic_cast below yields it for a child of another class, which
    // is then passed over with what it holds.
    if (inObject == nullptr)
        return;
    // The container goes in before its children, so callers that name the parts one after the
    // other name the container first.
    ioObjects.push_back(inObject);
    if (!inObject->CanContainSubObject())
        return;
    for (::LayoutObject* child = inObject->GetFirst(); child != nullptr; child = child->GetNextObject())
        clip_CollectObjects(dynamic_cast<VJsonLayoutObject*>(child), ioObjects);
}

// A reference's folder part, up to and including its last '/'.
VString clip_FolderPart(const VString& inReference)
{
    const std::string text = inReference.ToStdString();
    // "images/icons/ok.png" gives "images/icons/", and "ok.png" gives an empty folder part, so a
    // new file name can simply be appended to the result.
    const size_t slash = text.rfind('/');
    VString folder;
    if (slash != std::string::npos)
        folder.FromStdString(text.substr(0, slash + 1));
    return folder;
}

// An implicit entry order follows the z-order by itself: only a page's
// explicit order lists what is added.
void clip_AppendToExplicitOrder(VJSONLayoutDocument& ioDocument, VJsonLayoutObject* inObject)
{
    // Both paste roads call this after AddObjectToPage, once the object is on its page. A page
    // without an entry order is left alone.
    VJSONLayoutEntryOrder* order = ioDocument.GetEntryOrder(-1);
    if (order != nullptr && order->IsExplicit())
        ioDocument.AppendToEntryOrder(inObject);
}

}   // namespace

// ---- Identity and names

VString VJSONLayoutDocument::GetDatabaseIdentity() const
{
    // Stays empty when there is no database or nothing names it. DoPaste refuses an empty source,
    // so two documents without an identity do not pass for the same database.
    VString identity;
    if (fDatabase == nullptr)
        return identity;
    // The base's UUID comes first; the path of the project file serves only when there is no base.
    // The text is compared raw on paste, so both ends must derive it in this same way.
    if (CDB8ZBase* base = fDatabase->GetDB8ZBase()) {
        base->GetUUID().GetString(identity);
        return identity;
    }
    if (V8ZProject* project = fDatabase->GetProject())
        if (VFile* file = project->GetProjectFile())
            identity = file->GetPath().GetPath();
    return identity;
}

// Finds a name that is free at this moment and reserves nothing: the exclusive create in
// clip_WriteNewFile decides in the end.
void VJSONLayoutDocument::FindUniqueFileName(const VFilePath& inFolder, const VString& inName, VString& outName)
{
    std::error_code ec;
    const fs::path folder(inFolder.GetPath().ToStdString());
    const std::string name = inName.ToStdString();
    // exists() follows links and answers false for a dangling one, so is_symlink is asked as well;
    // otherwise such a name would be handed out as free.
    if (!fs::exists(folder / name, ec) && !fs::is_symlink(folder / name, ec)) {
        outName = inName;
        return;
    }
    const size_t dot = name.rfind('.');
    // A dot in first place does not start an extension: ".profile" is tried next as ".profile_1".
    // Only the last dot counts, so "a.tar.gz" becomes "a.tar_1.gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    for (uint64_t n = 1;; ++n) {
        // Built from the base each time, so the numbers do not pile up: with "logo.png" and
        // "logo_1.png" present the result is "logo_2.png", not "logo_1_1.png".
        const std::string candidate = base + "_" + std::to_string(n) + extension;
        if (!fs::exists(folder / candidate, ec) && !fs::is_symlink(folder / candidate, ec)) {
            outName.FromStdString(candidate);
            return;
        }
    }
}

// Makes a name that no object and no other group of the form uses, sets it on inGroup when there
// is one and hands it back in ioName. inNames holds further names the caller wants avoided; it may
// be null.
void VJSONLayoutDocument::AcceptGroupName(VString& ioName, VLayoutNamedSelection* inGroup,
                                          std::vector<VString>* inNames)
{
    VString candidate = clip_WithoutControls(ioName);
    const VString base = candidate;
    auto taken = [&](const VString& inCandidate) {
        // A group name must differ from object names as well as group names, on every page. The
        // loop runs up to and including GetCount(): with a count of 3 it looks at pages 0, 1, 2
        // and 3.
        if (fPages) {
            for (int page = 0; page <= fPages->GetCount(); ++page) {
                VJsonLayoutObjectIterator it(fPages->GetFirst(page), false, true, true);
                for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
                    if (object->GetName().EqualToString(inCandidate, false))
                        return true;
                // inGroup itself is skipped, so a group that is already on a page does not collide
                // with its own name.
                for (const VLayoutNamedSelectionMgr::Group& group : fPages->GetNamedSelections(page).GetGroups())
                    if (group.get() != inGroup && group->GetName().EqualToString(inCandidate, false))
                        return true;
            }
        }
        // The objects in fPostInit are asked apart from the pages, and the list may hold null
        // entries.
        for (const VJsonLayoutObject* pending : fPostInit)
            if (pending != nullptr && pending->GetName().EqualToString(inCandidate, false))
                return true;
        if (inNames != nullptr)
            for (const VString& name : *inNames)
                if (name.EqualToString(inCandidate, false))
                    return true;
        return false;
    };
    for (int n = 1; taken(candidate); ++n) {
        // Numbering restarts from the cleaned name in each round, so MakeNewName gets the base and
        // not the candidate that has just been refused.
        candidate = base;
        MakeNewName(candidate, n);
    }
    if (inGroup != nullptr)
        inGroup->SetName(candidate);
    ioName = candidate;
}

// ---- File references

bool VJSONLayoutDocument::_ResolveClipboardReference(const VString& inReference, VFilePath& outFile,
                                                     bool& outInForm) const
{
    // The one place that turns a pasteboard reference into a path for file contents, used by copy,
    // paste and GetFileContent alike. outInForm becomes true only for a file in the form's folder,
    // and _PasteDependencies writes only then.
    outFile.Clear();
    outInForm = false;
    if (inReference.IsEmpty())
        return false;
    // A leading "/" marks a path through a named root; everything else is taken as relative and
    // left to ResolveFormPath.
    if (inReference.BeginsWith(VString("/"), true)) {
        // Only a root the database names: any other full path is refused.
        VFileSystemNamespace* names = fDatabase != nullptr ? fDatabase->GetFileSystemNamespace() : nullptr;
        // Without a database there are no named roots, so a full path cannot be accepted.
        if (names == nullptr)
            return false;
        VFilePath path;
        // A reference leaving its root is an answer here, not an error.
        StErrorContextInstaller quiet(false, false);
        VRefPtr<VFileSystem> root(names->ParsePathWithFileSystem(inReference, path), false);
        // Three things must hold: a root was recognised, the path names a file and not a folder,
        // and the parsed path still lies inside that root. outFile is set only after this test.
        if (!root || !path.IsFile() || !path.IsInside(root->GetRoot(), true))
            return false;
        outFile = path;
        return true;
    }
    if (!ResolveFormPath(inReference, outFile))
        return false;
    outInForm = true;
    return true;
}

// ---- Method and file contents

VError VJSONLayoutDocument::CreateStdObjectMethodFile(const VString& inName, const VString& inText,
                                                      VString& outReference, bool inOverwrite) const
{
    outReference.Clear();
    // A name from which no method path can be made is not an error: the result is VE_OK with an
    // empty outReference. A caller that needs the file must look at the reference as well as the
    // error.
    if (!VJsonLayoutObject::MakeStdObjectMethodPath(inName, outReference) || outReference.IsEmpty())
        return VE_OK;
    return CreateMethodFile(outReference, inText, inOverwrite);
}

// Three outcomes: an error for an empty, refused or unreadable reference, VE_OK with outFound
// false for a file that is not there, and VE_OK with outFound true and the bytes.
VError VJSONLayoutDocument::GetFileContent(const VString& inReference, std::vector<uint8_t>& outBytes,
                                           bool& outFound) const
{
    outBytes.clear();
    outFound = false;
    if (inReference.IsEmpty())
        return MakeError(kCOMPONENT_TOOLBOX, 1);
    VFilePath file;
    bool inForm = false;
    if (!_ResolveClipboardReference(inReference, file, inForm))
        return MakeError(kCOMPONENT_TOOLBOX, 682);
    std::error_code ec;
    // Tested apart from the read because clip_ReadFile answers false for a missing file and a
    // failed read alike, and here only the second is an error.
    if (!fs::exists(file.GetPath().ToStdString(), ec))
        return VE_OK;
    if (!clip_ReadFile(file, kLayoutClipboardMaxFile, outBytes))
        return MakeError(kCOMPONENT_TOOLBOX, 1);
    outFound = true;
    return VE_OK;
}

VError VJSONLayoutDocument::GetMethodContent(const VString& inReference, VString& outText, bool& outFound) const
{
    outText.Clear();
    std::vector<uint8_t> bytes;
    // outFound is set by this call. When the file is missing, the error is VE_OK and outText stays
    // empty, so a caller needs outFound to tell that from an empty method.
    VError err = GetFileContent(inReference, bytes, outFound);
    if (err == VE_OK && outFound)
        outText.FromUTF8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return err;
}

// Adds the methods of the object and its sub-objects to ioMethods, keyed by reference. A text
// means the file was read; a null means a method of kind 1 whose file is not there.
void VJSONLayoutDocument::CollectObjectMethods(VJsonLayoutObject* inObject, VJSONObject& ioMethods) const
{
    std::vector<VJsonLayoutObject*> withMethods;
    clip_CollectObjects(inObject, withMethods);
    for (VJsonLayoutObject* each : withMethods) {
        VLayoutMethodInfo info;
        const int kind = GetObjectMethodInfo(&info, each);
        if (kind != 1 && kind != 2)
            continue;
        VFilePath file;
        const bool inFolder = ResolveFormPath(info.fText, file);
        const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
        // An object of kind 2 is recorded only when its file exists in the form's folder. For kind
        // 1 the entry is made even without a file, as a null.
        if (kind == 2 && !(inFolder && exists))
            continue;
        VJSONValue present;
        // Objects sharing one method file meet here: the first one's entry stays and the file is
        // not read again.
        if (ioMethods.GetProperty(info.fText, present))
            continue;
        VString text;
        bool found = false;
        // _PasteObjectMethod counts only a string as a carried text, so a null makes no file on
        // paste. When the read returns an error, no entry is made at all.
        if (!inFolder || !exists)
            (void)ioMethods.SetProperty(info.fText, VJSONValue(JSON_null));
        else if (GetMethodContent(info.fText, text, found) == VE_OK)
            (void)ioMethods.SetProperty(info.fText, found ? VJSONValue(text) : VJSONValue(JSON_null));
    }
}

// ---- Copy

bool VJSONLayoutDocument::CopyLayoutObjectToScrap(VScrap* inScrap, bool inSelectedOnly)
{
    if (!fPages)
        return false;
    // With nothing selected the copy ends here, before the public scrap is cleared, so the user
    // keeps what was on the pasteboard.
    if (inSelectedOnly) {
        bool any = false;
        for (::LayoutObject* object = GetFirstObject(); object != nullptr && !any; object = object->GetNextObject())
            any = object->IsSelected();
        if (!any)
            return false;
    }
    // Null stands for the public scrap, and only that one is cleared. A scrap passed in by the
    // caller keeps what it holds and gets these kinds added.
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    if (inScrap == nullptr)
        scrap.ClearAllData();
    // DoPaste reads the source database back from this bag to decide whether the objects come from
    // the same database, and so whether existing files of the same form may be reused.
    VRefPtr<VValueBag> bag(new VValueBag(), false);
    // The application's version and this running copy of it, as every
    // transfer of design objects tells them.
    (void)bag->SetLong(VValueBag::StKey("application_version"), kPluginApplicationVersion);
    (void)bag->SetLong(VValueBag::StKey("application_system_id"), int32_t(::getpid()));
    (void)bag->SetString(VValueBag::StKey("source_database_uuid"), GetDatabaseIdentity());
    (void)bag->SetString(VValueBag::StKey("form_json_filepath"), fFormFile.GetPath());
    (void)scrap.PutBag(VString(kLayoutScrapKindEditor), *bag);
    const bool copied = _CopyLayoutObjects(scrap, inSelectedOnly);
    // A picture of what was copied, for other applications: a static
    // picture copied alone gives its own picture, anything else a preview.
    VJsonLayoutObject* alone = nullptr;
    // Counting stops at 2, which is enough to know the object is not alone. For a copy of the
    // whole page it stays 0, so a preview is made even if the page holds a single picture.
    int selected = 0;
    if (inSelectedOnly)
        for (::LayoutObject* object = GetFirstObject(); object != nullptr && selected < 2;
             object = object->GetNextObject())
            if (object->IsSelected() && ++selected == 1)
                alone = dynamic_cast<VJsonLayoutObject*>(object);
    VPicture picture;
    // A static picture that has no picture of its own to give falls through to the preview.
    if (copied && selected == 1 && alone != nullptr && alone->GetObjectKind() == kStaticPictureKind &&
        alone->GetOwnPicture(picture))
        (void)scrap.PutPicture(picture);
    else if (copied && BuildPreview(inSelectedOnly, -1, false, true, nullptr, 0, picture))
        (void)scrap.PutPicture(picture);
    return copied;
}

// Builds one JSON document with "objects", "methods", "externalData" and, for a selection,
// "editor". The bytes of the files travel beside it in a separate kind, joined without separators,
// and only the sizes listed in "externalData" tell them apart.
bool VJSONLayoutDocument::_CopyLayoutObjects(VScrap& ioScrap, bool inSelectedOnly)
{
    VRefPtr<VJSONObject> root(new VJSONObject(), false);
    VRefPtr<VJSONObject> objects(new VJSONObject(), false);
    VRefPtr<VJSONObject> methods(new VJSONObject(), false);
    VRefPtr<VJSONObject> external(new VJSONObject(), false);
    if (inSelectedOnly) {
        VRefPtr<VJSONObject> groups(new VJSONObject(), false);
        // Groups are written only for a copy of the selection. When there is nothing to save, the
        // "editor" member is left out, which the paste reads as no groups.
        if (GetNamedSelections(-1) != nullptr && GetNamedSelections(-1)->SaveToJSON(*groups, true)) {
            VRefPtr<VJSONObject> editor(new VJSONObject(), false);
            (void)editor->SetProperty(VString("groups"), VJSONValue(groups.Get()));
            (void)root->SetProperty(VString("editor"), VJSONValue(editor.Get()));
        }
    }
    // Reference -> the names of the objects using it, sorted by reference.
    std::map<std::string, std::pair<VString, std::vector<VString>>> references;
    size_t copied = 0;
    for (::LayoutObject* item = GetFirstObject(); item != nullptr; item = item->GetNextObject()) {
        auto* object = dynamic_cast<VJsonLayoutObject*>(item);
        if (object == nullptr || (inSelectedOnly && !object->IsSelected()))
            continue;
        VJSONValue definition;
        VJSONCloner cloner;
        // A copy of the definition goes into the document, not the object's own JSON. An object
        // that cannot be cloned is left out and not counted.
        if (cloner.CloneValue(object->GetJson(), definition) != VE_OK || !definition.IsObject())
            continue;
        (void)objects->SetProperty(object->GetName(), definition);
        ++copied;
        std::vector<VString> files;
        // Two buttons using "images/ok.png" share one entry with both names as its targets, so the
        // bytes travel once.
        object->GetListExternalDependencies(files);
        for (const VString& file : files) {
            if (file.IsEmpty())
                continue;
            auto& entry = references[file.ToStdString()];
            entry.first = file;
            // An object that lists the same file twice is still named once as its user.
            if (std::find_if(entry.second.begin(), entry.second.end(), [&](const VString& inName) {
                    return inName.EqualToStringRaw(object->GetName());
                }) == entry.second.end())
                entry.second.push_back(object->GetName());
        }
        CollectObjectMethods(object, *methods);
    }
    // The files, in reference order; what cannot be read travels empty.
    std::vector<uint8_t> blob;
    VRefPtr<VJSONObject> info(new VJSONObject(), false);
    (void)info->SetProperty(VString("formName"), VJSONValue(fName));
    VRefPtr<VJSONArray> data(new VJSONArray(), false);
    // The map's order fixes both the order of the "data" entries and the order of the bytes in the
    // blob. The paste walks the two in step, so they must be built in this one loop.
    for (const auto& [key, entry] : references) {
        VRefPtr<VJSONObject> element(new VJSONObject(), false);
        VFilePath file;
        bool inForm = false;
        std::vector<uint8_t> bytes;
        size_t size = 0;
        // The cap is the smaller of the limit for one file and the room left in the blob. Because
        // of it the blob never exceeds its limit, and so the subtraction cannot go below zero.
        if (_ResolveClipboardReference(entry.first, file, inForm) &&
            clip_ReadFile(file, std::min(kLayoutClipboardMaxFile, kLayoutClipboardMaxBlob - blob.size()), bytes)) {
            blob.insert(blob.end(), bytes.begin(), bytes.end());
            // Set only when bytes were appended, so the sizes add up exactly to the blob's length.
            // A file that was not read keeps its entry with size 0.
            size = bytes.size();
        }
        VRefPtr<VJSONArray> targets(new VJSONArray(), false);
        for (const VString& name : entry.second)
            (void)targets->Push(VJSONValue(name));
        (void)element->SetProperty(VString("path"), VJSONValue(entry.first));
        (void)element->SetProperty(VString("size"), VJSONValue(double(size)));
        (void)element->SetProperty(VString("targets"), VJSONValue(targets.Get()));
        (void)data->Push(VJSONValue(element.Get()));
    }
    (void)external->SetProperty(VString("info"), VJSONValue(info.Get()));
    (void)external->SetProperty(VString("data"), VJSONValue(data.Get()));
    (void)root->SetProperty(VString("objects"), VJSONValue(objects.Get()));
    (void)root->SetProperty(VString("methods"), VJSONValue(methods.Get()));
    (void)root->SetProperty(VString("externalData"), VJSONValue(external.Get()));
    // Nothing has been put by this method so far, so a copy without objects adds no document to
    // the scrap.
    if (copied == 0)
        return false;
    VString text;
    VJSONWriter writer;
    if (writer.StringifyObject(root.Get(), text) != VE_OK)
        return false;
    // One more unit than the text, left at zero, closes it for the reader: a text of 2 units takes
    // 6 bytes.
    std::vector<uint8_t> units(size_t(text.GetLength() + 1) * 2, 0);
    std::memcpy(units.data(), text.GetCPointer(), size_t(text.GetLength()) * 2);
    // The same units go out a second time as plain text, for programs that only take text. Whether
    // that worked does not change the result.
    bool put = ioScrap.PutData(VString(kLayoutScrapKindObjectJSON), units);
    (void)ioScrap.PutData(VString(SCRAP_KIND_UTF16_TEXT), units);
    // The kind is left out when no file was read; DoPaste then sees a size of 0 and skips the
    // files. PutData stands before the && so that it is called even if the first put failed.
    if (!blob.empty())
        put = ioScrap.PutData(VString(kLayoutScrapKindResources), blob) && put;
    return put;
}

// ---- Paste

void VJSONLayoutDocument::_PasteDependencies(const VJSONObject* inExternalData, const std::vector<uint8_t>& inBlob,
                                             bool inSameDatabase, std::vector<std::unique_ptr<VUndoCmd>>& ioUndo,
                                             VPasteRenameMap& ioRenames)
{
    const VJSONObject* info = clip_ObjectMember(inExternalData, "info");
    VString formName;
    // Same database and same form name: a file already there is taken to be the one the objects
    // used, and is shared instead of being copied under a new name.
    const bool sameForm = inSameDatabase && info != nullptr &&
                          info->GetPropertyAsString(VString("formName"), formName) &&
                          formName.EqualToString(fName, false);
    VJSONValue dataValue;
    if (inExternalData == nullptr || !inExternalData->GetProperty(VString("data"), dataValue) ||
        dataValue.GetArray() == nullptr)
        return;
    const VJSONArray& data = *dataValue.GetArray();
    // Where the next entry's bytes start. It never passes the blob's size, so inBlob.size() -
    // offset cannot wrap: sizes 40 and 60 in a blob of 100 give the offsets 0, 40 and 100.
    size_t offset = 0;
    for (size_t i = 0; i < data.GetCount(); ++i) {
        const VJSONValue element = data.GetAt(i);
        const VJSONObject* entry = element.GetObject();
        if (entry == nullptr)
            continue;
        // An entry without a path leaves the reference empty, which does not resolve: nothing is
        // written, but its bytes are still stepped over.
        VString oldReference;
        (void)entry->GetPropertyAsString(VString("path"), oldReference);
        VString newReference = oldReference;
        // The bytes the entry takes from the blob: a whole number, not
        // negative, within what the blob holds. Past that the offsets of
        // the later entries mean nothing: none of them is written.
        VJSONValue sizeValue;
        // An entry without a size counts as 0 and takes nothing from the blob.
        size_t size = 0;
        if (entry->GetProperty(VString("size"), sizeValue)) {
            const double number = sizeValue.IsNumber() ? sizeValue.GetNumber() : -1;
            // Written as !(number >= 0) so that NaN is caught along with negatives; floor catches
            // 2.5. At offset 40 in a blob of 100, 60 passes and 61 stops the loop. The test is
            // made on the double because converting one that is out of range to size_t is
            // undefined.
            if (!(number >= 0) || std::floor(number) != number || number > double(inBlob.size() - offset))
                break;
            size = size_t(number);
        }
        bool write = true;
        VFilePath file;
        bool inForm = false;
        const bool resolved = _ResolveClipboardReference(oldReference, file, inForm);
        std::error_code ec;
        if (!resolved || !inForm) {
            // Files outside the form's folder (the resources and the like)
            // are used as they are, never written.
            write = false;
        } else if (fs::exists(file.GetPath().ToStdString(), ec) || fs::is_symlink(file.GetPath().ToStdString(), ec)) {
            // The file in place is reused, and the objects keep their reference to it.
            if (sameForm) {
                write = false;
            } else {
                VFilePath folder;
                VString fileName, freeName;
                (void)file.GetParent(folder);
                file.GetFileName(fileName, true);
                FindUniqueFileName(folder, fileName, freeName);
                // The folder stays and only the name changes: with "images/logo.png" taken, the
                // folder part "images/" and the free name "logo_1.png" make "images/logo_1.png".
                newReference = clip_FolderPart(oldReference);
                newReference.AppendString(freeName);
                if (!ResolveFormPath(newReference, file))
                    write = false;
            }
        }
        if (size > 0) {
            if (write) {
                // The undo record is made before the file because a refused record must stop the
                // write: a file is not made unless undo can take it back.
                auto record = std::make_unique<VJSONUndo_ExternalDependency>(this, newReference);
                if (!record->IsRefused() && clip_WriteNewFile(file, inBlob.data() + offset, size)) {
                    // Only a file that was really written gets a record, so undoing the paste does
                    // not touch files that were there before.
                    ioUndo.push_back(std::move(record));
                } else {
                    // Not written: the objects keep the reference they came with.
                    (void)vThrowError(kErrClipboardFile, newReference);
                    newReference = oldReference;
                }
            }
            // Moves on even when the file was not written; otherwise the next entry would be given
            // this one's bytes.
            offset += size;
        } else if (write) {
            // Nothing travelled for the file: it is not made, and the
            // objects keep their reference.
            newReference = oldReference;
        }
        if (newReference.EqualToStringRaw(oldReference))
            continue;
        VJSONValue targets;
        if (!entry->GetProperty(VString("targets"), targets) || targets.GetArray() == nullptr)
            continue;
        for (size_t t = 0; t < targets.GetArray()->GetCount(); ++t) {
            // A copy of the element: its text lives as long as it does.
            const VJSONValue target = targets.GetArray()->GetAt(t);
            // Keyed by the object's name on the clipboard, since the object does not exist yet.
            // One object can gather several pairs, one for each file that was renamed.
            if (const VString* name = target.GetStringPtr())
                ioRenames[name->ToStdString()].emplace_back(oldReference, newReference);
        }
    }
}

// Works in a fixed order: decide whether the object gets a method file of its own, give it its
// name, then derive the reference from that name and write the text. An error is put on the stack
// and returned, but the object keeps its new name.
VError VJSONLayoutDocument::_PasteObjectMethod(VJsonLayoutObject* inObject, const VJSONObject* inMethods,
                                               VPasteMethodsState& ioState,
                                               std::vector<std::unique_ptr<VUndoCmd>>& ioUndo)
{
    VLayoutMethodInfo info;
    const int kind = GetObjectMethodInfo(&info, inObject);
    const VString reference = info.fText;
    VJSONValue text;
    // False for a null entry in "methods" as well as for a missing one. The object may then still
    // be given a reference, but no file is written for it.
    const bool carried =
        (kind == 1 || kind == 2) && inMethods != nullptr && inMethods->GetProperty(reference, text) && text.IsString();
    // Asks whether this paste wrote the file itself. If so, a later object with the same reference
    // shares it without the user being asked.
    const auto writtenHere = [&](const VString& inReference) {
        return std::find_if(ioState.fWritten.begin(), ioState.fWritten.end(), [&](const VString& inDone) {
                   return inDone.EqualToString(inReference, false);
               }) != ioState.fWritten.end();
    };
    VError err = VE_OK;
    bool paste = false;
    bool keepReference = false;
    if (kind == 1) {
        // For kind 1 the reference is derived again from the object's new name, so a renamed
        // object does not point to the method of the object it was copied from.
        paste = true;
    } else if (kind == 2) {
        VFilePath file;
        std::error_code ec;
        if (!ResolveFormPath(reference, file)) {
            // A method that came with the object and has no place in this
            // form's folder is lost: said, not dropped in silence.
            if (carried) {
                err = CheckMethodReference(reference);
                if (err == VE_OK)
                    err = MakeError(kCOMPONENT_TOOLBOX, 619);
            }
        } else if (!fs::exists(file.GetPath().ToStdString(), ec)) {
            // The place is free, so the object keeps its reference and the text is written under
            // it.
            paste = true;
            keepReference = true;
        } else if (!writtenHere(reference)) {
            // The file of an object that keeps its reference is there
            // already: shared or copied, as the user answers. A file this
            // paste wrote for an earlier object is shared as it was where
            // the objects came from.
            RequestUserAction_UseOrDuplicate(inObject->GetName(), reference, ioState.fContext);
            // Only the answer 1 gives the object its own file, under a reference made from its
            // name since keepReference is still false. With another answer it keeps sharing the
            // existing file. The context lives in ioState and is handed on from object to object.
            paste = ioState.fContext.fAnswer == 1;
        }
    }
    // The name has to be settled before the method path, which is made from it. fGiven holds the
    // names this paste gave out earlier; those objects are not on a page yet and have to be passed
    // along.
    VString name = inObject->GetName();
    (void)MakeUniqueObjectName(name, paste, &ioState.fGiven);
    inObject->SetName(name);
    VString newReference = reference;
    if (paste) {
        // When no path can be made from the name, the reference is cleared, and neither the
        // property is set nor a file written.
        if (!keepReference && !VJsonLayoutObject::MakeStdObjectMethodPath(name, newReference))
            newReference.Clear();
        if (!newReference.IsEmpty()) {
            inObject->PropSet_ObjectMethod(newReference);
            if (carried) {
                auto record = std::make_unique<VJSONUndo_File>(this, newReference);
                VString made;
                // Both ways of writing pass false for overwriting. A refused record stops the
                // write, as with the referenced files.
                err = record->IsRefused() ? MakeError(kCOMPONENT_TOOLBOX, 619)
                      : keepReference     ? CreateMethodFile(newReference, *text.GetStringPtr(), false)
                                          : CreateStdObjectMethodFile(name, *text.GetStringPtr(), made, false);
                // After a failed write there is no record to run on undo, and the reference is not
                // listed as written by this paste.
                if (err == VE_OK) {
                    ioUndo.push_back(std::move(record));
                    ioState.fWritten.push_back(newReference);
                }
            }
        }
    }
    // Noted even after an error, because the object is pasted all the same and its name is in use.
    ioState.fGiven.push_back(name);
    if (err != VE_OK)
        (void)vThrowError(err, newReference.IsEmpty() ? reference : newReference);
    return err;
}

VError VJSONLayoutDocument::PasteObjectMethods(VJsonLayoutObject* inObject, const VJSONObject* inMethods,
                                               VPasteMethodsState& ioState,
                                               std::vector<std::unique_ptr<VUndoCmd>>& ioUndo)
{
    std::vector<VJsonLayoutObject*> each;
    clip_CollectObjects(inObject, each);
    // One failure does not stop the others: each part is still named and given its method, and the
    // first error is the one returned.
    VError first = VE_OK;
    for (VJsonLayoutObject* part : each)
        if (VError err = _PasteObjectMethod(part, inMethods, ioState, ioUndo); err != VE_OK && first == VE_OK)
            first = err;
    return first;
}

// Works in two halves: files are written and objects made first, with their undo records held
// locally, and only then is the page changed and the undo step opened. False means the scrap held
// no readable document; true can also mean that nothing was pasted.
bool VJSONLayoutDocument::DoPaste(VScrap* inScrap, std::vector<VJsonLayoutObject*>* outPasted)
{
    if (outPasted != nullptr)
        outPasted->clear();
    const VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    VRefPtr<VValueBag> bag(new VValueBag(), false);
    VString source;
    // The source must be present and not empty. A scrap without the bag counts as coming from
    // another database, so existing files are then not shared but copied under free names.
    const bool sameDatabase = scrap.GetBag(VString(kLayoutScrapKindEditor), *bag) &&
                              bag->GetString(VValueBag::StKey("source_database_uuid"), source) && !source.IsEmpty() &&
                              source.EqualToStringRaw(GetDatabaseIdentity());
    // Kept for the whole method: the member pointers taken from it below are used up to the groups
    // at the end.
    const VJSONValue document = clip_ReadDocument(scrap);
    const VJSONObject* root = document.GetObject();
    if (root == nullptr)
        return false;
    // The scrap did hold form objects, so the answer is true although this form takes no changes.
    if (!fPages || !fEditable)
        return true;
    const VJSONObject* objects = clip_ObjectMember(root, "objects");
    const VJSONObject* methods = clip_ObjectMember(root, "methods");
    const VJSONObject* external = clip_ObjectMember(root, "externalData");
    const VJSONObject* groups = clip_ObjectMember(clip_ObjectMember(root, "editor"), "groups");
    const bool withGroups = groups != nullptr && groups->GetCount() > 0;
    if (objects == nullptr)
        return true;

    // Collected here and not in fUndo, so that a paste that makes no object can be rolled back
    // without leaving an empty step behind.
    std::vector<std::unique_ptr<VUndoCmd>> undo;
    VPasteRenameMap renames;
    const VString resourcesKind(kLayoutScrapKindResources);
    const size_t blobSize = scrap.GetDataSize(resourcesKind);
    // Without a blob, or with one over the limit, no file is written and no reference renamed: the
    // objects keep the references they came with.
    if (blobSize > 0 && blobSize <= kLayoutClipboardMaxBlob) {
        std::vector<uint8_t> blob;
        if (scrap.GetData(resourcesKind, blob))
            _PasteDependencies(external, blob, sameDatabase, undo, renames);
    }

    VPasteMethodsState methodsState;
    // The groups list their members by the names on the clipboard, but pasting may rename the
    // objects. This map leads from the old name to the new object.
    std::map<std::string, VJsonLayoutObject*> byClipboardName;
    std::vector<VJsonLayoutObject*> pasted;
    for (VIndex i = 0; i < objects->GetCount(); ++i) {
        const VString* name = objects->GetNthName(i);
        const VJSONValue* definition = objects->GetNthValue(i);
        if (name == nullptr || definition == nullptr || !definition->IsObject())
            continue;
        VJSONValue copy;
        VJSONCloner cloner;
        VJsonLayoutObject* object = nullptr;
        if (cloner.CloneValue(*definition, copy) != VE_OK ||
            !VJsonLayoutObject::CreateFromJSON(*name, copy, this, object) || object == nullptr)
            continue;
        if (withGroups)
            byClipboardName[name->ToStdString()] = object;
        // Looked up by the name on the clipboard, which is how the targets were recorded, and not
        // by the name the object will get.
        if (auto found = renames.find(name->ToStdString()); found != renames.end()) {
            std::vector<VString> files;
            object->GetListExternalDependencies(files);
            for (VString& file : files)
                for (const auto& [from, to] : found->second)
                    if (file.EqualToStringRaw(from)) {
                        // Only the text changes; the list keeps its length and order when it goes
                        // back to UpdateExternalDependencies. The break keeps a reference just
                        // replaced from being matched again by a later pair.
                        file = to;
                        break;
                    }
            object->UpdateExternalDependencies(files);
        }
        // A method file that cannot be written is said (on the error
        // stack); the object is pasted all the same.
        (void)PasteObjectMethods(object, methods, methodsState, undo);
        // Follows the records of the object's files and methods, so the list is in the order in
        // which things were made.
        undo.push_back(std::make_unique<VJSONUndo_CreateWidgetCmd>(this, object));
        pasted.push_back(object);
    }
    // The files the pasteboard brought for objects none of which could be
    // made go again: a paste that pastes no object leaves the project as
    // it was.
    if (pasted.empty()) {
        // Run backwards, last made first undone. What Run returns is deleted at once, as this
        // paste will not be redone.
        for (auto record = undo.rbegin(); record != undo.rend(); ++record)
            delete (*record)->Run();
        return true;
    }

    fUndo.StartCmd(kPasteUndoID);
    // The z-order, the entry order and the groups are recorded before the page is touched below,
    // while they still show the state to return to.
    fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
    fUndo.AddCmd(new VJSONUndo_EntryOrder(this));
    if (withGroups)
        fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
    // release() hands the record over to the undo step; the emptied pointers left in the vector
    // delete nothing.
    for (std::unique_ptr<VUndoCmd>& record : undo)
        fUndo.AddCmd(record.release());

    // The old selection goes first, so that only the pasted objects and groups are selected at the
    // end.
    DeselectAll();
    if (VLayoutNamedSelectionMgr* manager = GetNamedSelections(-1))
        manager->Deselect();
    // Comes before the groups because AcceptGroupName looks for taken names on the pages: a group
    // that shares its name with an object just pasted gets a number.
    for (VJsonLayoutObject* object : pasted)
        AddObjectToPage(object, fCurrentPage);
    if (withGroups) {
        VLayoutNamedSelectionMgr* manager = GetNamedSelections(-1);
        for (VIndex i = 0; manager != nullptr && i < groups->GetCount(); ++i) {
            const VString* groupName = groups->GetNthName(i);
            const VJSONValue* members = groups->GetNthValue(i);
            if (groupName == nullptr || members == nullptr || members->GetArray() == nullptr ||
                members->GetArray()->GetCount() == 0)
                continue;
            auto group = std::make_shared<VLayoutNamedSelection>(*groupName);
            // AcceptGroupName also sets the name on the group. The group joins the manager only
            // further down, but those accepted before it are already there and are checked
            // against.
            VString accepted = *groupName;
            AcceptGroupName(accepted, group.get(), nullptr);
            for (size_t m = 0; m < members->GetArray()->GetCount(); ++m) {
                const VJSONValue element = members->GetArray()->GetAt(m);
                const VString* member = element.GetStringPtr();
                auto found = member != nullptr ? byClipboardName.find(member->ToStdString()) : byClipboardName.end();
                // A name that matches no pasted object is ignored, and so is an object that
                // already belongs to a group.
                if (found != byClipboardName.end() && found->second->GetNamedSelection() == nullptr)
                    group->Add(found->second);
            }
            // None of the members was pasted: the group is dropped instead of being added empty.
            if (group->GetMembers().empty())
                continue;
            group->SetSelected(true);
            manager->Add(group);
        }
    }
    // Selecting and listing in the entry order follow the clipboard's order, in which outPasted is
    // filled too.
    for (VJsonLayoutObject* object : pasted) {
        object->SelectObject(nullptr, true);
        clip_AppendToExplicitOrder(*this, object);
        if (outPasted != nullptr)
            outPasted->push_back(object);
    }
    TouchGeometryStamp();
    ++fRedrawCount;
    fDirty = true;
    return true;
}

// ---- The drop road

::LayoutObject* VJSONLayoutDocument::GetLayoutObjectsFromScrap(const VScrap& inScrap)
{
    // Takes only the objects: the files, method texts and groups in the scrap are not used on this
    // road, and nothing is written to disk.
    const VJSONValue document = clip_ReadDocument(inScrap);
    const VJSONObject* objects = clip_ObjectMember(document.GetObject(), "objects");
    if (objects == nullptr)
        return nullptr;
    // The document was parsed for this call alone, so the definitions need no further clone.
    return GetLayoutObjectsFromJSON(objects, true, false);
}

::LayoutObject* VJSONLayoutDocument::GetLayoutObjectsFromJSON(const VJSONObject* inObjects, bool inAcceptNames,
                                                              bool inClone)
{
    if (inObjects == nullptr)
        return nullptr;
    // Declared outside the block because inObjects points into it for the rest of the method once
    // it has been cloned.
    VJSONValue cloned;
    if (inClone) {
        VJSONCloner cloner;
        if (cloner.CloneValue(VJSONValue(const_cast<VJSONObject*>(inObjects)), cloned) != VE_OK ||
            cloned.GetObject() == nullptr)
            return nullptr;
        inObjects = cloned.GetObject();
    }
    ::LayoutObject* first = nullptr;
    ::LayoutObject* last = nullptr;
    // The new objects are not on a page, so a search there would not find their names. Each
    // accepted name is listed here, which keeps two objects of one drop from getting the same one.
    std::vector<VString> accepted;
    for (VIndex i = 0; i < inObjects->GetCount(); ++i) {
        const VString* name = inObjects->GetNthName(i);
        const VJSONValue* definition = inObjects->GetNthValue(i);
        VJsonLayoutObject* object = nullptr;
        if (name == nullptr || definition == nullptr || !definition->IsObject() ||
            !VJsonLayoutObject::CreateFromJSON(*name, *definition, this, object) || object == nullptr)
            continue;
        if (inAcceptNames) {
            std::vector<VJsonLayoutObject*> each;
            clip_CollectObjects(object, each);
            for (VJsonLayoutObject* part : each) {
                VString partName = part->GetName();
                AcceptObjectName(partName, part, &accepted);
                accepted.push_back(partName);
            }
        }
        // Links the objects into a chain in JSON order: for A, B and C, first is A, A's next is B,
        // B's previous is A, and C's next is null. Definitions that make no object leave no gap,
        // and null is returned when none was made.
        object->SetPreviousObject(last);
        object->SetNextObject(nullptr);
        if (last != nullptr)
            last->SetNextObject(object);
        else
            first = object;
        last = object;
    }
    return first;
}

void VJSONLayoutDocument::PasteLayoutObjects(::LayoutObject* inFirst, bool)
{
    if (inFirst == nullptr || !fPages)
        return;
    fUndo.StartCmd(kPasteUndoID);
    fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
    fUndo.AddCmd(new VJSONUndo_EntryOrder(this));
    DeselectAll();
    // Gathered into a vector before the first object joins the page, so that the loop below does
    // not rely on the chain's links after AddObjectToPage.
    std::vector<VJsonLayoutObject*> chain;
    for (::LayoutObject* object = inFirst; object != nullptr; object = object->GetNextObject())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
            chain.push_back(json);
    for (VJsonLayoutObject* object : chain) {
        AddObjectToPage(object, fCurrentPage);
        object->SelectObject(nullptr, true);
        std::vector<VJsonLayoutObject*> each;
        clip_CollectObjects(object, each);
        for (VJsonLayoutObject* part : each) {
            VString name = part->GetName();
            // Passes no extra names, unlike GetLayoutObjectsFromJSON: each object is already on
            // the page when its names are checked, so the ones added before it are found there.
            AcceptObjectName(name, part, nullptr);
        }
        // Recorded after the object was placed and its parts were named.
        fUndo.AddCmd(new VJSONUndo_CreateWidgetCmd(this, object));
        clip_AppendToExplicitOrder(*this, object);
    }
    TouchGeometryStamp();
    ++fRedrawCount;
    fDirty = true;
}

}   // namespace ovak

// The table of open documents and the commands that open, close, size and
// position documents by reference number, the folder dialog that remembers
// its folders by number, and the translation of the language's document
// types into dialog filters.
#include "Sources/CoreRuntime/V8ZFileManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "Sources/CoreRuntime/params/VWindowParams.h"
#include "interpreter/context/V8ZFileManagerHold.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFileKindManager.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VFileDialog.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VLanguageFileDialog.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

// Stamps are drawn from one count for every table, so that a table made
// where another was never repeats one of its stamps.
uint64_t filemgr_NextStamp()
{
    // fetch_add gives back the count before the addition, so the first stamp handed out is 1 and 0
    // is not used. Relaxed order is enough because the stamps only have to differ; no other data
    // is published through them.
    static std::atomic<uint64_t> sStamps{0};
    return sStamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

}   // namespace

// A new table takes a stamp even while empty, so a stamp kept from an earlier table cannot match
// it.
V8ZFileManager::V8ZFileManager() : fChangeStamp(filemgr_NextStamp()) {}

V8ZFileManager::~V8ZFileManager()
{
    for (auto& [id, desc] : fFiles)
        delete desc;
    fFiles.clear();
    fFolders.clear();
}

// A descriptor already present returns its old number and leaves the stamp alone, so adding twice
// neither duplicates ownership nor invalidates what callers have cached. Null gives 0, which is
// never a document number because numbering starts at 1.
int32_t V8ZFileManager::AddFile(VFileDesc* inDesc)
{
    if (inDesc == nullptr)
        return 0;
    int32_t next = 1;
    for (const auto& [id, desc] : fFiles) {
        if (desc == inDesc)
            return id;
    }
    // The keys are ordered: the first gap from 1 is the lowest free number.
    for (const auto& [id, desc] : fFiles) {
        // With keys 1, 2 and 4, next goes from 1 to 3, the key 4 differs from it, and 3 is handed
        // out. With keys 1, 2 and 3 the loop runs out and next is 4.
        if (id != next)
            break;
        ++next;
    }
    fFiles.emplace(next, inDesc);
    fChangeStamp = filemgr_NextStamp();
    return next;
}

VFileDesc* V8ZFileManager::GetFileByID(int32_t inID) const
{
    auto found = fFiles.find(inID);
    return found != fFiles.end() ? found->second : nullptr;
}

// Deleting the descriptor closes the document, so pointers obtained from GetFileByID for this
// number dangle afterwards.
void V8ZFileManager::RemoveFileByID(int32_t inID)
{
    auto found = fFiles.find(inID);
    if (found == fFiles.end())
        return;
    VFileDesc* desc = found->second;
    // The entry leaves the map and the stamp moves before the delete, so the table never holds a
    // pointer to a destroyed descriptor.
    fFiles.erase(found);
    fChangeStamp = filemgr_NextStamp();
    delete desc;
}

// Folder numbers live in their own map: folder 1 and document 1 are unrelated, and the change
// stamp does not move here. The path is stored unchecked; RetainFolderByID tests it when it is
// read.
void V8ZFileManager::UpdatePath(int32_t inID, const VFilePath& inFolder) { fFolders[inID] = inFolder; }

VFolder* V8ZFileManager::RetainFolderByID(int32_t inID) const
{
    auto found = fFolders.find(inID);
    if (found == fFolders.end() || !found->second.IsFolder())
        return nullptr;
    return new VFolder(found->second);
}

V8ZFileManager* V8ZFileManager::Of(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context =
        VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink));
    return Get8ZFileManager(context);
}

namespace {

// A plain pointer without synchronisation, which is why it has to be set before processes run.
// Null means that closing a document has nobody to notify.
V8ZFileManager::ClosingHook sClosingHook = nullptr;

V8ZFileManager* filemgr_Create() { return new V8ZFileManager; }
void filemgr_Release(V8ZFileManager* inManager)
{
    // The table is reference counted, so the holder gives up its reference rather than deleting
    // the object.
    if (inManager != nullptr)
        inManager->Release();
}

}  // namespace

void V8ZFileManager::InstallMaker() { V8ZFileManagerHold::SetFunctions(&filemgr_Create, &filemgr_Release); }

void V8ZFileManager::SetClosingHook(ClosingHook inHook) { sClosingHook = inHook; }

// Each item is tried as a Mac OS type, then as an extension, then as a kind identifier; the first
// lookup that answers wins. What no lookup knows becomes a transient kind. Kinds already in the
// filter stay, so calls add up.
void SetFileDialogFilterFrom8ZLanguageKind(VFileDialogFilter& ioFilter, const VString& inTypes)
{
    const std::string types = inTypes.ToStdString();
    size_t start = 0;
    // The test is <= so that an empty list still makes one pass, with an empty item that is
    // skipped. After the last item end equals the size, start becomes size + 1 and the loop stops.
    while (start <= types.size()) {
        size_t end = types.find(';', start);
        if (end == std::string::npos)
            end = types.size();
        std::string item = types.substr(start, end - start);
        start = end + 1;
        // A list made only of stars or empty items leaves the filter as it was.
        // filemgr_AskForDocument then sees a count of 0 and sets no filter on the dialog.
        if (item.empty() || item == "*" || item == ".*" || item == "*.*")
            continue;
        if (item == "TEXT")
            item = "txt";
        VRefPtr<VFileKind> kind;
        if (item.size() == 4) {
            // The four bytes are packed with the first one highest: "PICT" becomes 0x50494354. The
            // uint8_t casts keep bytes above 127 from being sign-extended over the others. A
            // four-letter extension such as "jpeg" also passes here first and goes on to the
            // extension lookup when no type matches.
            const OsType type = (OsType(uint8_t(item[0])) << 24) | (OsType(uint8_t(item[1])) << 16) |
                                (OsType(uint8_t(item[2])) << 8) | OsType(uint8_t(item[3]));
            kind = AdoptRef(VFileKindManager::RetainFirstFileKindMatchingWithOsKind(type));
        }
        if (!kind)
            kind = AdoptRef(VFileKindManager::RetainFirstFileKindMatchingWithExtension(VString(item.c_str())));
        if (!kind)
            kind = AdoptRef(VFileKindManager::RetainFileKind(VString(item.c_str())));
        if (kind) {
            // Kinds are compared by pointer and counted from 1. When two items lead to the same
            // kind object, the second adds nothing.
            bool present = false;
            for (size_t i = 1; i <= ioFilter.GetCount(); ++i)
                present = present || ioFilter.GetNthKind(i) == kind.Get();
            if (!present)
                ioFilter.AddFileKind(kind.Get());
            continue;
        }
        // Only a leading dot is dropped, and a lone "." stays as it is. The item ".abc" is shown
        // under that name but filters on "abc", so a later "abc" finds the extension present and
        // is not added again.
        std::string extension = item;
        if (extension.size() > 1 && extension.front() == '.')
            extension.erase(extension.begin());
        // A known extension without a registered kind also ends here.
        bool present = false;
        for (size_t i = 1; i <= ioFilter.GetCount(); ++i)
            present = present || ioFilter.GetNthKind(i)->HasExtension(VString(extension.c_str()));
        if (!present)
            ioFilter.AddTransientFileKind(VString(item.c_str()), VString(), {VString(extension.c_str())});
    }
}

namespace coreruntime {

namespace {

// Messages of the document commands in the action list.
constexpr int16_t filemgr_kMsgOpen = 56;
constexpr int16_t filemgr_kMsgSize = 75;
constexpr int16_t filemgr_kMsgPath = 104;

// Open modes of the language.
constexpr int32_t filemgr_kModeFindOnly = 3;

// Several commands accept either a number or a text in the same position; this test chooses the
// reading. Times count as numbers because document references are handed out as times.
bool filemgr_IsNumber(uint8_t inKind)
{
    return inKind == CV_Long || inKind == CV_Real || inKind == CV_Word || inKind == CV_Long8 || inKind == CV_Time ||
           inKind == CV_Float;
}

void filemgr_SetDocument(runtime8zLink* inLink, const VString& inPath)
{
    if (auto* context = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink)))
        context->SetDocumentVariable(inPath);
}

// A reference operand (a time, or any number) names an open document.
int32_t filemgr_Reference(runtime8zLink* inLink, int inNumber)
{
    // do_opendoc returns references with returnTime, so a reference kept by the running code
    // usually arrives as a time. Other numeric kinds are read as a long and name the same
    // document.
    if (GetParamKind(inLink, inNumber) == CV_Time)
        return GetTimeParam(inLink, inNumber);
    return GetLongParam(inLink, inNumber);
}

// Null means either that there is no table or that the number is unknown; callers treat both
// alike. The table keeps ownership, so the pointer must not be deleted and lasts only until the
// number is removed.
VFileDesc* filemgr_Desc(runtime8zLink* inLink, int inNumber)
{
    V8ZFileManager* manager = V8ZFileManager::Of(inLink);
    return manager != nullptr ? manager->GetFileByID(filemgr_Reference(inLink, inNumber)) : nullptr;
}

// The document chosen in the open or save dialog of 264-266, or null.
VFile* filemgr_AskForDocument(runtime8zLink* inLink, bool inSave, const VString& inTypes)
{
    std::unique_ptr<VFileDialog> dialog;
    if (inSave)
        dialog = std::make_unique<VPutFileDialog>();
    else
        dialog = std::make_unique<VGetFileDialog>();
    VRefPtr<VFileDialogFilter> filter = AdoptRef(new VFileDialogFilter);
    // A save dialog without types falls back to "TEXT", which becomes the "txt" kind. An open
    // dialog without types gets an empty filter, hence none at all.
    SetFileDialogFilterFrom8ZLanguageKind(*filter, inSave && inTypes.IsEmpty() ? VString("TEXT") : inTypes);
    if (filter->GetCount() > 0)
        dialog->SetFilter(filter.Get());
    const VWindow parent = GetParentWindowForSheetWindow(runtime8zLink::LanguageContextOf(inLink));
    if (parent)
        dialog->SetParentWindow(parent);
    VFilePath chosen;
    // Cancelling and choosing something that is not a file both end as null, which do_opendoc
    // turns into OK false without raising an error.
    if (!dialog->RunAndGetFilePath(chosen) || !chosen.IsFile())
        return nullptr;
    if (!inSave) {
        VString extension;
        VRefPtr<VFileKind> kind = AdoptRef(filter->GetChosenFileKind());
        if (kind && !chosen.GetExtension(extension)) {
            kind->GetPreferredExtension(extension);
            if (!extension.IsEmpty()) {
                VString path = chosen.GetPath();
                path += ".";
                path += extension;
                chosen = VFilePath(path);
            }
        }
    }
    return new VFile(chosen);
}

// 264 open, 265 append, 266 create.
void do_opendoc(runtime8zLink* inLink)
{
    // Three commands share this handler and are told apart by number. The second parameter may be
    // the mode or the type list, depending on its kind; with three parameters the third is the
    // mode. If a text parameter cannot be read, the handler leaves at once, with Document, the
    // result and OK untouched.
    const int32_t command = inLink->GetCommandNumber();
    const int count = inLink->fParameterCount;
    int32_t mode = 0;
    VString types;
    if (count >= 2) {
        if (filemgr_IsNumber(GetParamKind(inLink, 2)))
            mode = GetLongParam(inLink, 2);
        else if (!GetStringParam(inLink, 2, types))
            return;
    }
    if (count == 3)
        mode = GetLongParam(inLink, 3);
    VString pathText;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, pathText))
        return;

    VRefPtr<VFile> file;
    bool ok = true;
    // An empty or absent path opens the dialog; a given path never does.
    if (!pathText.IsEmpty()) {
        file = AdoptRef(CreateVFileFromLanguagePath(nullptr, pathText));
    } else {
        file = AdoptRef(filemgr_AskForDocument(inLink, command == kCmd_CreateDocumentFile, types));
        ok = file.Get() != nullptr;
    }

    int32_t reference = 0;
    // With mode 3 nothing is opened: the path still reaches the Document variable, the reference
    // stays 0 and a file picked in the dialog leaves OK true.
    if (file && mode != filemgr_kModeFindOnly) {
        // Modes 0 and 1 open for reading and writing; every other mode that gets here opens for
        // reading only.
        const int32_t access = (mode == 0 || mode == 1) ? FA_READ_WRITE : FA_READ;
        const uint32_t options =
            command == kCmd_CreateDocumentFile ? (FO_CreateIfNotFound | FO_Overwrite) : FO_OpenExisting;
        VFileDesc* desc = nullptr;
        VError err = VFileDesc::Open(*file, access, options, &desc);
        if (err == VE_OK) {
            V8ZFileManager* manager = V8ZFileManager::Of(inLink);
            if (manager != nullptr) {
                // From here the table owns the descriptor. Without a table nobody would, so the
                // other branch deletes it and sets an error, which leads to the common error path
                // below.
                reference = manager->AddFile(desc);
            } else {
                delete desc;
                desc = nullptr;
                err = vThrowError(VE_UNIMPLEMENTED);
            }
            if (desc != nullptr && command == kCmd_AppendToDocumentFile)
                err = desc->SetPos(desc->GetSize());
            // Linux keeps no creator or type: the extension says the kind.
        }
        if (err != VE_OK) {
            // A return of 0 means that no language error was raised for this code; -36 is then
            // reported so that a failed opening does not pass silently.
            if (ThrowFileError8ZIfNecessary(inLink->fBlock, filemgr_kMsgOpen, err, file->GetPath().GetPath()) == 0)
                procerr5(inLink->fBlock, filemgr_kMsgOpen, -36, file->GetPath().GetPath());
            ok = false;
        }
    }
    // This runs after a cancelled dialog too, and then empties the variable.
    filemgr_SetDocument(inLink, file ? file->GetPath().GetPath() : VString());
    returnTime(inLink, reference);
    valuecmds::SetOK(inLink, ok);
}

void do_closedocument(runtime8zLink* inLink)
{
    const int32_t reference = filemgr_Reference(inLink, 1);
    // A SAX document bound to the number is ended by the XML commands.
    if (sClosingHook != nullptr)
        sClosingHook(inLink, reference);
    if (V8ZFileManager* manager = V8ZFileManager::Of(inLink))
        manager->RemoveFileByID(reference);
}

void do_AddFileFilter(runtime8zLink* inLink)
{
    VString type;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, type))
        return;
    // Nothing is stored: the only effect is syntax error 65 for a type that is not four characters
    // long. A missing parameter leaves the text empty and therefore also raises it.
    if (type.GetLength() != 4)
        zsyntax(65, inLink);
}

void do_GetFileSize(runtime8zLink* inLink)
{
    // The first parameter is an open document's reference or a path. An unknown reference answers
    // 0 with OK false and no error, whereas a path to a missing file also raises -43. Sizes go
    // back as reals, exact up to 2^53, because a long would overflow from 2 GB.
    if (filemgr_IsNumber(GetParamKind(inLink, 1))) {
        VFileDesc* desc = filemgr_Desc(inLink, 1);
        returnReal(inLink, desc != nullptr ? double(desc->GetSize()) : 0.0);
        valuecmds::SetOK(inLink, desc != nullptr);
        return;
    }
    VString pathText;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, pathText))
        return;
    VRefPtr<VFile> file = AdoptRef(CreateVFileFromLanguagePath(nullptr, pathText));
    if (!file || !file->Exists()) {
        procerr5(inLink->fBlock, filemgr_kMsgPath, -43, file ? file->GetPath().GetPath() : pathText);
        returnReal(inLink, 0);
        valuecmds::SetOK(inLink, false);
        return;
    }
    int64_t size = 0;
    const bool resourceFork = inLink->fParameterCount >= 2 && valuecmds::IsStarParam(inLink, 2);
    if (!resourceFork) {   // Linux files have no resource fork: its size is 0
        const VError err = file->GetSize(size);
        if (err != VE_OK) {
            ThrowFileError8ZIfNecessary(inLink->fBlock, filemgr_kMsgSize, err, file->GetPath().GetPath());
            returnReal(inLink, 0);
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    returnReal(inLink, double(size));
    valuecmds::SetOK(inLink, true);
}

void do_SetFileSize(runtime8zLink* inLink)
{
    VFileDesc* desc = filemgr_Desc(inLink, 1);
    if (desc == nullptr) {
        ThrowError8Z(inLink->fBlock, -51);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const double size = GetRealParam(inLink, 2);
    VError err = VE_OK;
    // Written as !(size >= 0) so that NaN is refused along with negative sizes. The upper bound
    // lies just under the largest int64_t, about 9.22e18, which keeps the cast below defined; a
    // fraction is cut, so 10.7 sets 10.
    if (!(size >= 0) || size > 9.2e18)
        err = vThrowFileError(desc->GetPath(), VE_INVALID_PARAMETER);
    else
        err = desc->SetSize(int64_t(size));
    if (err != VE_OK) {
        // A translation of 0 means there is no language error to raise; OK still becomes false.
        const int16_t number = CurrentTaskErrorToError8Z(err);
        if (number != 0)
            ThrowError8Z(inLink->fBlock, number);
    }
    valuecmds::SetOK(inLink, err == VE_OK);
}

void do_GetFilePosition(runtime8zLink* inLink)
{
    VFileDesc* desc = filemgr_Desc(inLink, 1);
    if (desc == nullptr) {
        erreure = -46;
        // The answer is -1 because 0 is a valid position, the start of the document.
        returnReal(inLink, -1);
        valuecmds::SetOK(inLink, false);
        return;
    }
    returnReal(inLink, double(desc->GetPos()));
    valuecmds::SetOK(inLink, true);
}

void do_SetFilePosition(runtime8zLink* inLink)
{
    VFileDesc* desc = filemgr_Desc(inLink, 1);
    if (desc == nullptr) {
        erreure = -46;
        valuecmds::SetOK(inLink, false);
        return;
    }
    double offset = GetRealParam(inLink, 2);
    // Only NaN differs from itself. It has to go before std::clamp, which would pass it through to
    // an undefined integer cast.
    if (!(offset == offset))
        offset = 0;
    const int32_t origin = inLink->fParameterCount >= 3 ? GetLongParam(inLink, 3) : 1;
    const double size = double(desc->GetSize());
    double target = 0;
    // Origins 0 and 1 count from the start, 2 from the end and 3 from the current position. In a
    // document of 100 bytes, origin 2 with offset -10 goes to 90. Another origin leaves the
    // position alone and sets OK to false.
    switch (origin) {
    case 0:
    case 1:
        target = offset;
        break;
    case 2:
        target = size + offset;
        break;
    case 3:
        target = double(desc->GetPos()) + offset;
        break;
    default:
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The position stays within the document, so this command never moves past the end: at 95 of
    // 100 bytes, origin 3 with offset 20 gives 115 and is brought back to 100.
    target = std::clamp(target, 0.0, size);
    valuecmds::SetOK(inLink, desc->SetPos(int64_t(target)) == VE_OK);
}

// The documents folder stands for the system folder of kind 1.
VFilePath filemgr_DocumentsFolder()
{
    const char* home = std::getenv("HOME");
    // A HOME that is missing, empty or relative gives an empty path. Otherwise a final "/" is
    // ensured, as in "/home/user/", since that ending marks a folder path.
    if (home == nullptr || *home != '/')
        return VFilePath();
    std::string path(home);
    if (path.back() != '/')
        path += '/';
    return VFilePath(VString(path.c_str()));
}

void do_selectfolder(runtime8zLink* inLink)
{
    const int count = inLink->fParameterCount;
    VString prompt;
    if (count >= 1 && !GetStringParam(inLink, 1, prompt))
        return;
    V8ZFileManager* manager = V8ZFileManager::Of(inLink);
    int32_t number = 0;
    VRefPtr<VFolder> start;
    if (count >= 2) {
        // A number selects a remembered folder and will also receive the new choice; a text names
        // the start folder directly and leaves number at 0, so nothing is remembered.
        if (filemgr_IsNumber(GetParamKind(inLink, 2))) {
            number = GetLongParam(inLink, 2);
            if (number != 0 && manager != nullptr)
                start = AdoptRef(manager->RetainFolderByID(number));
        } else {
            VFolder* folder = nullptr;
            (void)RetainVFolderParam(inLink, 2, true, false, folder);
            start = AdoptRef(folder);
        }
    }
    const int32_t options = count >= 3 ? GetLongParam(inLink, 3) : 0;
    VGetFolderDialog dialog;
    dialog.SetMessage(prompt);
    // Without a start folder, a number below 1 or a text that gave no folder starts in the
    // documents folder. A positive number not remembered yet, say 7 on its first use, sets no
    // start folder and leaves the choice to the dialog.
    if (start)
        dialog.SetStartFolder(start->GetPath());
    else if (count >= 2 && number < 1)
        dialog.SetStartFolder(filemgr_DocumentsFolder());
    uint32_t dialogOptions = 0;
    if (options & 2)
        dialogOptions |= 0x10000u | 0x400000u;
    dialog.SetOptions(dialogOptions);
    if (options & 16) {
        const VWindow parent = GetParentWindowForSheetWindow(runtime8zLink::LanguageContextOf(inLink));
        if (parent)
            dialog.SetParentWindow(parent);
    }
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen) || !chosen.IsFolder()) {
        returnString(inLink, VString());
        valuecmds::SetOK(inLink, false);
        return;
    }
    // The folder is stored only after a confirmed choice, so cancelling keeps the earlier one. The
    // next call with the same number starts here.
    if (number != 0 && manager != nullptr)
        manager->UpdatePath(number, chosen);
    // Paths of the language are full POSIX paths here; a folder ends with "/".
    returnString(inLink, chosen.GetPath());
    valuecmds::SetOK(inLink, true);
}

}  // namespace

void InstallCommands_filemanager()
{
    // The create and release functions are registered before the handlers, because the handlers
    // reach their table through Get8ZFileManager.
    V8ZFileManager::InstallMaker();
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_OpenDocumentFile, &do_opendoc},        {kCmd_AppendToDocumentFile, &do_opendoc},
        {kCmd_CreateDocumentFile, &do_opendoc},      {kCmd_CloseDocumentFile, &do_closedocument},
        {kCmd_AddFileFilter, &do_AddFileFilter},     {kCmd_GetFileSize, &do_GetFileSize},
        {kCmd_SetFileSize, &do_SetFileSize},         {kCmd_GetFilePosition, &do_GetFilePosition},
        {kCmd_SetFilePosition, &do_SetFilePosition}, {kCmd_ChooseFolder, &do_selectfolder},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

namespace {

// A value-layer dialog request as a toolbox dialog: its extensions (";"
// separated) become the filter.
bool filemgr_RunLanguageFileDialog(const VLanguageFileDialogRequest& inRequest, VFilePath& outPath)
{
    std::unique_ptr<VFileDialog> dialog;
    if (inRequest.fSave)
        dialog = std::make_unique<VPutFileDialog>();
    else
        dialog = std::make_unique<VGetFileDialog>();
    dialog->SetOptions(inRequest.fOptions);
    if (inRequest.fStartFolder.IsValid())
        dialog->SetStartFolder(inRequest.fStartFolder);
    if (inRequest.fParentWindow)
        dialog->SetParentWindow(inRequest.fParentWindow);
    // Each extension becomes a transient kind that uses it as name and label too. Registered kinds
    // are not looked up here, unlike in SetFileDialogFilterFrom8ZLanguageKind. If the list yields
    // nothing, the dialog gets no filter.
    if (!inRequest.fFileKind.IsEmpty()) {
        VRefPtr<VFileDialogFilter> filter = AdoptRef(new VFileDialogFilter);
        std::vector<VString> extensions;
        inRequest.fFileKind.GetSubStrings(';', extensions, false);
        for (const VString& extension : extensions)
            filter->AddTransientFileKind(extension, extension, {extension});
        if (filter->GetCount() > 0)
            dialog->SetFilter(filter.Get());
    }
    return dialog->RunAndGetFilePath(outPath);
}

}   // namespace

void filemgr_InstallLanguageFileDialogRunner() { SetLanguageFileDialogRunner(&filemgr_RunLanguageFileDialog); }

}  // namespace ovak

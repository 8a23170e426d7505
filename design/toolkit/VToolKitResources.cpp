// The Resources page of the toolbox: the Resources folder's folders in a
// hierarchical list, the files of the selected folder and of its
// subfolders in a list box bound to the page's arrays, and the folder and
// file actions the form asks for by their codes, carried out by the folder
// model (server first on a remote client).
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "design/toolkit/detail/ToolKitParams.h"
#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/framed/VTreeTools.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "platform/graphics/VDocumentIcons.h"
#include "platform/graphics/VPictureCodec.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VFileDialog.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrap.h"
#include "Sources/CoreRuntime/params/VDragContext.h"
#include "values/VTree.h"

namespace ovak {

using namespace toolkit_detail;

namespace {

// The arrays of the list box, in their order.
constexpr const char* kResNames = "BAT_RES_File_Names";
// The eight arrays from the names to the modification stamps are parallel: one row is one file, so
// an index read in one of them is valid in the others. FillListView sets them together, and a new
// array has to be filled there and emptied where the dialog loads and closes.
constexpr const char* kResModification = "BAT_RES_Modification";
constexpr const char* kResType = "BAT_RES_Type";
// A row finds its file again by two references, the folder's in the parent array and the file's in
// this one. _GetFileSelection looks up the folder first and then searches that folder's own files.
constexpr const char* kResIDs = "BAT_RES_IDs";
constexpr const char* kResParentIDs = "BAT_RES_ParentIDs";
constexpr const char* kResSize = "BAT_RES_SIZE";
// The file size in bytes, as a number, beside the rounded kilobyte text of the size array.
constexpr const char* kResOctets = "BAT_RES_OCTETS";
constexpr const char* kResModif = "BAT_RES_MODIF";
// The list box's row selection (a boolean array of its name).
constexpr const char* kResListBox = "fileListbox";
constexpr const char* kResFolderList = "File.list.zLock";
// The buttons of the form that show the files as thumbnails or as a list.
constexpr const char* kResThumbnailsButton = "bat_RES_bThumbnails";
constexpr const char* kResListButton = "bat_RES_bList";
constexpr const char* kResAddFileButton = "bat_RES_bAddFile";

// The pasteboard kinds of the page's own files.
constexpr const char* kResSenderKind = "ulvenstad.private.resourceupdateur_uuid";
// The data of this kind is a bag with one "file" element per file, holding its full path and, as
// "parid", the reference of its folder.
constexpr const char* kResSelectionKind = "ulvenstad.private.resourceupdateur_file_selection";
// The data of this kind is the folder's int32_t reference as raw bytes in the machine's own order,
// so a reader must take it back as the same type.
constexpr const char* kResFolderKind = "ulvenstad.private.resourceupdateur_folder_id";

// Milliseconds from the toolbox's first instant to the Unix epoch.
constexpr int64_t kResUnixEpochStamp = int64_t(719162) * 86400000;

// The names of folders, files and form objects on this page are compared through here, by the
// default international manager or, when there is none, by the string's own comparison.
bool SameResName(const VString& inA, const VString& inB)
{
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    return intl != nullptr ? intl->EqualString(inA, inB, false) : inA.EqualToString(inB, false);
}

// The files of a folder, then of each subfolder, depth first.
void ForEachResourceFile(VResourceFolderItem* inFolder, bool inWithSubfolders,
                         const std::function<void(VResourceFolderItem&, VResourceFileItem&)>& inVisit)
{
    // A null folder visits nothing, so callers may pass the result of a failed lookup. The visitor
    // gets references into the live tree and must not add or remove files or folders during the
    // walk.
    if (inFolder == nullptr)
        return;
    for (VResourceFileItem& file : inFolder->fFiles)
        inVisit(*inFolder, file);
    // A folder's own files come before those of its subfolders. With A holding a.txt and a child
    // B, and B holding b.txt, the order is a.txt, b.txt, then the files of A's next child.
    if (inWithSubfolders)
        for (const auto& child : inFolder->fChildren)
            ForEachResourceFile(child.get(), true, inVisit);
}

// Searches the folder itself before its children, depth first, and stops at the first match. The
// first test also returns a null start folder as null.
VResourceFolderItem* FindResourceFolder(VResourceFolderItem* inFolder, int32_t inRef)
{
    if (inFolder == nullptr || inFolder->fRef == inRef)
        return inFolder;
    for (const auto& child : inFolder->fChildren)
        if (VResourceFolderItem* found = FindResourceFolder(child.get(), inRef))
            return found;
    return nullptr;
}

// The unit after the sizes in kilobytes.
VString ResourceKilobyteUnit()
{
    VString unit;
    // The localized unit is used when there is a manager and it yields text; without a manager, or
    // with an empty result, the unit is "KB".
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        (void)manager->LocalizeStrSharpCode(8001, 37, unit);
    return unit.IsEmpty() ? VString("KB") : unit;
}

}   // namespace

// The thumbnail cells and pictures of the chooser.
constexpr int16_t kResCellWidth = 116, kResCellHeight = 133;

ToolKitResourceUpdater::ToolKitResourceUpdater() : fOwnChooser(std::make_unique<VAdvancedChooser>())
{
    // Two identities are made per page: fSenderID marks files that leave the page and fPageID
    // marks a dragged folder, so that a receiver can tell the two apart.
    fSenderID.Regenerate();
    fPageID.Regenerate();
    _UseChooser(fOwnChooser.get());
}

// The chooser holds pointers to this page and to its item list, and it may belong to a window
// rather than to the page. It is therefore detached before the items are deleted, and the model's
// signal is disconnected before the model goes.
ToolKitResourceUpdater::~ToolKitResourceUpdater()
{
    if (fChooser != nullptr) {
        fChooser->SetList(nullptr);
        fChooser->SetDataProvider(nullptr);
        fChooser->SetScrapDragInterface(nullptr);
    }
    _DeleteChooserItems();
    if (fModel)
        fModel->DisconnectFolderSignal();
}

// ---- Thumbnails

VResourceFileItem* xResUpdateurChooserItem::GetFile() const
{
    if (fFolder == nullptr)
        return nullptr;
    // The item keeps a reference number, not a pointer to the file, because the entries of fFiles
    // can move or vanish when the folder's content changes. A file that is gone gives null. The
    // folder itself is kept by pointer, so the items must be rebuilt when the folder objects are
    // replaced.
    for (VResourceFileItem& file : fFolder->fFiles)
        if (file.fRef == fFileRef)
            return &file;
    return nullptr;
}

// The picture is cached in the model's file entry and not in the item, so it outlives a rebuild of
// the item list. The caller receives a reference of its own, which it has to release.
VPictureData* xResUpdateurChooserItem::DoGetThumbnail(int32_t inWidth, int32_t inHeight, bool& outCacheable)
{
    outCacheable = true;
    VResourceFileItem* file = GetFile();
    if (file == nullptr)
        return nullptr;
    // Made once per file, until the file is marked dirty.
    if (!file->fThumbDirty)
        return VRefPtr<VPictureData>(file->fThumbnail).Forget();
    const std::filesystem::path path = fFolder->fPath / fName.ToStdString();
    // The extension loses its dot: "photo.png" gives ".png" and then "png". The test for an empty
    // extension is needed because substr(1) on an empty string throws.
    const std::string extension =
        path.extension().string().empty() ? std::string() : path.extension().string().substr(1);
    VRefPtr<VPictureData> picture;
    const VColor white(0xFF, 0xFF, 0xFF);
    if (VPictureCodecFactory::Get().FindByExtension(VString(extension.c_str())) != nullptr) {
        // A picture that does not read shows no thumbnail, and says nothing.
        std::ifstream in(path, std::ios::binary);
        // The whole file is read into memory, and the shared buffer is handed to the picture. A
        // file that cannot be opened gives an empty buffer, which then goes through the same
        // failure path as an unreadable picture.
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                            std::istreambuf_iterator<char>());
        VRefPtr<VPictureData> read;
        // The installer stays in force to the end of this branch, so it covers the scaling as well
        // as the reading.
        StErrorContextInstaller silent(false);
        if (VPictureData::Create(bytes, VString(extension.c_str()), read) == VE_OK && read) {
            VRefPtr<VPictureData> thumbnail;
            if (BuildThumbnail(*read, inWidth, inHeight, 4, white, thumbnail) == VE_OK && thumbnail)
                picture = thumbnail;
        }
    } else {
        // A form file shows the form; any other file its document icon with
        // its extension.
        VPicture icon;
        VRefPtr<VPictureData> data;
        const VFilePath file{VString(path.string().c_str())};
        // The tests run in this order so that the costlier ones are reached only for a "json"
        // extension. A JSON file that is no form, or whose preview fails, leaves this false and
        // gets a document icon instead.
        const bool form = extension == "json" && VFormEditorMgr_JSON::IsJSONForm(file) &&
                          VJSONLayoutDocument::BuildFormPreview(ToolKit::GetHost(), file, true, icon);
        // When the form preview succeeded, the icon is not drawn, so it cannot replace the preview
        // held in the same variable.
        if ((form || DrawDocumentIcon(EDocumentIconKind::kDocument, VString(extension.c_str()), 128, icon) == VE_OK) &&
            VPictureData::CreateFromPicture(icon, data) == VE_OK && data) {
            VRefPtr<VPictureData> thumbnail;
            // A form preview is only ever scaled down: 600 by 400 is scaled for a 116 by 133 cell,
            // while 100 by 80 is used as it is. The icon is drawn at 128, so it is scaled when
            // either side asked for is below that, as 116 is. If scaling fails, the unscaled
            // picture is used.
            const bool larger =
                form ? data->GetWidth() > inWidth || data->GetHeight() > inHeight : inWidth < 128 || inHeight < 128;
            if (larger && BuildThumbnail(*data, inWidth, inHeight, 4, white, thumbnail) == VE_OK && thumbnail)
                picture = thumbnail;
            else
                picture = data;
        }
    }
    // A null result is stored too, so a picture that could not be read is not read again at each
    // redraw, but only after DoSetDirty has marked the file.
    file->fThumbnail = picture;
    file->fThumbDirty = false;
    // The file entry holds its own reference by now; Forget passes the local one to the caller
    // without releasing it.
    return picture.Forget();
}

bool xResUpdateurChooserItem::DoSetDirty()
{
    // Only the mark is set here. The old picture stays in the entry until DoGetThumbnail is next
    // asked for it and builds a new one.
    if (VResourceFileItem* file = GetFile())
        file->fThumbDirty = true;
    return true;
}

// Moves the page from one chooser to another: the old one is detached first, then the new one gets
// the settings, the page as its provider and the shared item list. Null, or the chooser already in
// use, changes nothing, so a repeated call keeps the selection.
void ToolKitResourceUpdater::_UseChooser(VAdvancedChooser* inChooser)
{
    if (inChooser == nullptr || inChooser == fChooser)
        return;
    if (fChooser != nullptr) {
        fChooser->DeselectAll();
        fChooser->SetList(nullptr);
        fChooser->SetDataProvider(nullptr);
        fChooser->SetScrapDragInterface(nullptr);
    }
    fChooser = inChooser;
    fChooser->SetCellSize(kResCellWidth, kResCellHeight);
    fChooser->SetImagetteSize(kResCellWidth, kResCellHeight);
    fChooser->SetDisplayMode(VAdvancedChooser::kMode_Thumbnails);
    fChooser->SetMultipleSelection(true);
    fChooser->SetTipsEnable(true);
    fChooser->SetBackgroundColor(1, VColor(0xFF, 0xFF, 0xFF));
    fChooser->SetDataProvider(this);
    fChooser->SetScrapDragInterface(this);
    // The chooser gets the address of the page's own vector, not its content. Code that deletes
    // the items has to take the list off the chooser first and set it again afterwards.
    fChooser->SetList(&fChooserItems);
}

// The page owns the items through plain pointers. Clearing the vector after the deletes makes a
// second call harmless, which matters because both closing the dialog and destroying the page end
// up here.
void ToolKitResourceUpdater::_DeleteChooserItems()
{
    for (VAdvancedChooserItem* item : fChooserItems)
        delete item;
    fChooserItems.clear();
}

void ToolKitResourceUpdater::_BuildChooserItemList(VResourceFolderItem* inFolder)
{
    // The order matters: the selection and the list are dropped before the items are deleted, so
    // the chooser has no pointer to a deleted item, and the list returns only when it is complete.
    // A null folder leaves an empty list.
    fChooser->DeselectAll();
    fChooser->SetList(nullptr);
    _DeleteChooserItems();
    ForEachResourceFile(inFolder, true, [&](VResourceFolderItem& inParent, VResourceFileItem& inFile) {
        fChooserItems.push_back(new xResUpdateurChooserItem(&inParent, inFile.fRef, inFile.fName));
    });
    fChooser->SetList(&fChooserItems);
}

void ToolKitResourceUpdater::DoWindowObjectOpened(V8ZDialog*, const VString& inObjectName, VFormObject* inObject)
{
    auto* object = dynamic_cast<VFormObject_Chooser*>(inObject);
    if (object == nullptr || !SameResName(inObjectName, VString("ext_ListFile")))
        return;
    // The form's own area replaces the page's chooser once the window has made it. The remembered
    // folder is forgotten because this area has shown nothing yet, and it is filled at once only
    // in thumbnail mode; otherwise SetDisplayMode fills it on the switch.
    _UseChooser(object->GetChooser());
    fChooserFolder = nullptr;
    if (fViewMode == 2)
        UpdateFileList(nullptr, true);
}

VString ToolKitResourceUpdater::IAdvancedChooser_GetTitle(VAdvancedChooser*, VAdvancedChooserItem* inItem)
{
    return inItem != nullptr ? inItem->DoGetTitle() : VString();
}

VPictureData* ToolKitResourceUpdater::IAdvancedChooser_GetThumbnail(VAdvancedChooser*, VAdvancedChooserItem* inItem,
                                                                    int32_t inWidth, int32_t inHeight,
                                                                    bool& outCacheable)
{
    outCacheable = false;
    return inItem != nullptr ? inItem->DoGetThumbnail(inWidth, inHeight, outCacheable) : nullptr;
}

void ToolKitResourceUpdater::IAdvancedChooser_ChooserDestroyed(VAdvancedChooser* inChooser)
{
    // The window's area goes with its window: the page keeps its own.
    if (inChooser == fChooser && inChooser != fOwnChooser.get()) {
        // The pointer is cleared first so that _UseChooser finds no old chooser to detach and
        // makes no call on the one being destroyed. The items are untouched, and the page's own
        // chooser takes over the same list.
        fChooser = nullptr;
        _UseChooser(fOwnChooser.get());
    }
}

// Builds the tip as five parts separated by carriage returns: folder, file name, description,
// modification date and size. It is empty when the file has left its folder or there is no model.
VString ToolKitResourceUpdater::GetTipOf(const xResUpdateurChooserItem& inItem) const
{
    VString tip;
    const VResourceFileItem* file = inItem.GetFile();
    if (file == nullptr || !fModel)
        return tip;
    std::error_code ec;
    std::filesystem::path folder = inItem.GetFolder()->fPath;
    // The folder is shown relative to the Resources folder, but that folder itself keeps its full
    // path, since its path relative to itself would be just ".". The error code form is used so
    // that a failure does not throw.
    if (folder != fModel->GetResourcesPath())
        folder = std::filesystem::relative(folder, fModel->GetResourcesPath(), ec);
    VString date;
    // fLastModif counts milliseconds from the Unix epoch, while VTime is given a count from its
    // own earlier start, hence the offset. A value of 0 comes out as the first instant of 1970.
    VTime(kResUnixEpochStamp + file->fLastModif).GetString(date);
    VString size;
    // The size is in whole kilobytes, rounded down but at least 1: 300 bytes give 1, 5000 give 4.
    // Even the largest 32-bit size divided by 1024 fits in int32_t.
    size.FromLong(int32_t(std::max<uint32_t>(file->fSize, 1024) / 1024));
    tip = VString(folder.string().c_str());
    for (const VString& part : {inItem.GetName(), file->fDesc, date, size}) {
        tip.AppendUniChar(u'\r');
        tip.AppendString(part);
    }
    return tip;
}

void ToolKitResourceUpdater::IAdvancedChooser_PutSelectionToScrap(VAdvancedChooser*,
                                                                  const std::vector<VAdvancedChooserItem*>& inSelection,
                                                                  VScrap* ioScrap)
{
    std::vector<std::pair<VResourceFolderItem*, VString>> files;
    // Items of another class are left out. Folder and name are enough to describe a file here,
    // because PutFileSelectionToScrap builds the full path from them.
    for (VAdvancedChooserItem* item : inSelection)
        if (auto* file = dynamic_cast<xResUpdateurChooserItem*>(item))
            files.emplace_back(file->GetFolder(), file->GetName());
    PutFileSelectionToScrap(files, ioScrap != nullptr ? *ioScrap : VScrap::GetPublicScrap(), fSenderID);
}

// Takes the first file of the selection that already has a thumbnail and builds none itself, so
// starting a drag reads no file. If none has been made yet, the picture stays null.
void ToolKitResourceUpdater::BuildDragImage(const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles,
                                            VRefPtr<VPictureData>& outPicture)
{
    outPicture = nullptr;
    for (const auto& [folder, name] : inFiles) {
        if (folder == nullptr)
            continue;
        for (const VResourceFileItem& file : folder->fFiles)
            if (file.fName.EqualToString(name, true) && file.fThumbnail) {
                outPicture = file.fThumbnail;
                return;
            }
    }
}

void ToolKitResourceUpdater::IAdvancedChooser_BuildDragImage(VAdvancedChooser*,
                                                             const std::vector<VAdvancedChooserItem*>& inSelection,
                                                             VRefPtr<VPictureData>& outPicture)
{
    std::vector<std::pair<VResourceFolderItem*, VString>> files;
    for (VAdvancedChooserItem* item : inSelection)
        if (auto* file = dynamic_cast<xResUpdateurChooserItem*>(item))
            files.emplace_back(file->GetFolder(), file->GetName());
    BuildDragImage(files, outPicture);
}

bool ToolKitResourceUpdater::IAdvancedChooser_AcceptDrop(VAdvancedChooser*, const VScrap& inScrap)
{
    if (!inScrap.IsFileAvailable())
        return false;
    std::vector<uint8_t> sender;
    // Files without the sender mark come from outside the page and are accepted.
    if (!inScrap.GetData(VString(kResSenderKind), sender))
        return true;
    // Files dragged out of this page do not come back into it.
    VString own;
    fSenderID.GetString(own);
    // The mark is the text form of the identifier, exactly as PutFileSelectionToScrap writes it,
    // so the two have to keep the same form.
    return std::string(sender.begin(), sender.end()) != own.ToStdString();
}

void ToolKitResourceUpdater::IAdvancedChooser_DoPaste(VAdvancedChooser*, VScrap* inScrap)
{
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    VResourceFolderItem* folder = fChooserFolder;
    const std::vector<VFilePath> paths = scrap.GetFilePaths();
    if (folder == nullptr || paths.empty() || folder->fPath.empty() || !fModel)
        return;
    // Only the reference is kept through the copying. The folder is looked up by it for each file
    // and once more at the end, so a tree rebuilt by the model meanwhile leaves no stale pointer
    // in use.
    const int32_t folderRef = folder->fRef;
    VRefPtr<V8ZProgressIndicator> progress = AdoptRef(V8ZProgressIndicator::CreateStdProgress(29, 96));
    // While this count is above zero UpdateFileList returns at once, so the list is not rebuilt
    // for each file copied. It has to be back down before the final update, or that one would be
    // skipped as well.
    ++fSuspended;
    if (progress)
        progress->BeginSession(int64_t(paths.size()), VString("Copy"));
    VError err = VE_OK;
    bool copied = false;
    for (const VFilePath& path : paths) {
        err = fModel->_CopyFileOrFolder(std::filesystem::path(path.GetPath().ToStdString()), FolderOfRef(folderRef),
                                        progress.Get());
        if (err != VE_OK)
            break;
        copied = true;
        // The progress is advanced after the copy, so a stop by the user keeps the file just
        // copied and leaves the rest undone.
        if (progress && !progress->Increment()) {
            err = VE_RESOURCES_STOPPED;
            break;
        }
    }
    --fSuspended;
    (void)copied;
    // The view is refreshed after an error or a stop too, because the files copied before it are
    // already in the folder. Nothing is shown if the folder itself no longer exists.
    if (VResourceFolderItem* shown = FolderOfRef(folderRef)) {
        SelectFolderInTree(shown);
        UpdateFileList(shown, true);
    }
    if (progress)
        progress->EndSession();
}

void ToolKitResourceUpdater::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    auto* host = dynamic_cast<V8ZDatabase_application*>(GetHost());
    fModel = std::make_unique<VResourceFolderModel>(host);
    // The folder changed elsewhere (another client): the page shows it anew.
    fModel->SetRebuildListener([this] {
        // The remembered folders belong to the tree before the rebuild, so they are dropped before
        // anything can compare with them. The folder list is then made from the new tree, the root
        // is selected, and the files are forced to load.
        fListFolder = fChooserFolder = nullptr;
        fSelectedRef = 0;
        _BuildFolderList();
        ExpandRootFolder();
        UpdateFileList(nullptr, true);
    });
    // The variables the form exchanges with the page start at zero, which means no action pending,
    // no file selected and no list yet.
    for (const char* name : {"bat_bDel", "bat_bNew", "bat_RES_lst_File", "bat_RES_Folder_Action", "bat_RES_File_Number",
                             "bat_RES_File_ParentID", "bat_RES_File_Action", "BAT_RES_Nb_Files"})
        inDialog->SetLong(VString(name), 0);
    inDialog->SetString(VString("bat_RES_Folder_Name"), VString(), false);
    inDialog->SetString(VString("bat_RES_File_Name"), VString(), false);
    for (const char* name : {kResNames, kResModification, kResSize, kResType})
        inDialog->SetTextArray(VString(name), {});
    for (const char* name : {kResIDs, kResParentIDs, kResOctets, kResModif, kResListBox})
        inDialog->SetNumberArray(VString(name), {});
    // The form's methods reach the page through these two commands. Their functions get no page as
    // an argument and find it with CurrentPage.
    RegisterPrivateCommands(
        {{"C_NAME_IS_VALID", &C_NAME_IS_VALID_Patch}, {"C_RES_UPDATE_SEL_INFOS", &C_RES_UPDATE_SEL_INFOS_Patch}});
}

void ToolKitResourceUpdater::DoDialogWillShow(V8ZDialog* inDialog)
{
    if (!fModel)
        return;
    // The steps depend on each other: the model reads the folders, the list is made from the
    // model, and only then is there a list whose reference the form can be given. The signal is
    // connected last, when a rebuild would find all of this in place.
    fModel->BuildFolderTree();
    _BuildFolderList();
    inDialog->SetLong(VString("bat_RES_lst_File"), fFolderTree ? fFolderTree->GetTreeRef() : 0);
    inDialog->SetLong(VString("bat_RES_View_Mode"), 2);
    // The folder list and the list box start drags of their folder and files.
    inDialog->SetObjectDraggable(VString(kResFolderList), true);
    inDialog->SetObjectDraggable(VString(kResListBox), true);
    SetDisplayMode(2);
    ExpandRootFolder();
    if (fModel->IsRemote())
        fModel->ConnectFolderSignal();
}

void ToolKitResourceUpdater::DoDialogWillClose(V8ZDialog* inDialog)
{
    // The signal goes first, so that a change made by another client does not start a rebuild
    // while the lists are being emptied.
    if (fModel)
        fModel->DisconnectFolderSignal();
    fListFolder = fChooserFolder = nullptr;
    // The chooser is given the vector again once it is empty, so it stays usable if the dialog is
    // shown another time.
    fChooser->SetList(nullptr);
    _DeleteChooserItems();
    fChooser->SetList(&fChooserItems);
    if (fFolderTree)
        fFolderTree->MakeEmpty();
    fFolderTree = nullptr;
    for (const char* name : {kResNames, kResModification, kResSize, kResType})
        inDialog->SetTextArray(VString(name), {});
    for (const char* name : {kResIDs, kResParentIDs, kResOctets, kResModif, kResListBox})
        inDialog->SetNumberArray(VString(name), {});
    // The variable held the reference of the list just released, so it is set back to zero with
    // it.
    inDialog->SetLong(VString("bat_RES_lst_File"), 0);
}

// The folder list mirrors the model's tree: one item per folder, its
// reference the folder's, its path kept with it.
void ToolKitResourceUpdater::_BuildFolderList()
{
    VResourceFolderItem* root = fModel ? fModel->GetRoot() : nullptr;
    // The list object is made once and then only emptied and refilled. The form holds its
    // reference in bat_RES_lst_File, set when the dialog is shown, and a new object on each
    // rebuild would leave that reference pointing to the old list.
    if (!fFolderTree)
        fFolderTree = AdoptRef(new VTree());
    fFolderTree->MakeEmpty();
    if (root == nullptr)
        return;
    // The lambda is held in a std::function so that it can call itself for the subfolders.
    std::function<void(VTree&, VResourceFolderItem&)> add = [&](VTree& ioList, VResourceFolderItem& inFolder) {
        // The top item reads "Resources" whatever the name of the model's root; the others carry
        // their folder's name.
        VTreeItem* item = ioList.NewChild(inFolder.fRef == root->fRef ? VString("Resources") : inFolder.fName,
                                          inFolder.fRef, nullptr);
        item->SetTreeItemRef(inFolder.fRef);
        (void)item->GetOrCreateCustomData()->SetString(VValueBag::StKey("path"),
                                                       VString(inFolder.fPath.string().c_str()));
        if (inFolder.fChildren.empty())
            return;
        // A sublist is made only for a folder that has children. It is filled before it is
        // attached, and the Release after SetChildren gives up the reference that new created.
        auto* children = new VTree(ioList.GetDatabase());
        for (const auto& child : inFolder.fChildren)
            add(*children, *child);
        (void)item->SetChildren(children);
        children->Release();
    };
    add(*fFolderTree, *root);
}

// Turns a reference back into the folder of the current tree, or into null when it is gone. Code
// that calls the model in between should keep the reference and come back through here, since a
// folder pointer may not survive the change.
VResourceFolderItem* ToolKitResourceUpdater::FolderOfRef(int32_t inRef) const
{
    return fModel ? FindResourceFolder(fModel->GetRoot(), inRef) : nullptr;
}

VResourceFolderItem* ToolKitResourceUpdater::_SelectedFolder() const
{
    if (!fFolderTree)
        return nullptr;
    // The list's view tells; without a view (headless), the folder last
    // selected through the page.
    if (const VTreeItem* item = VTreeTools::DD_GetNthSelectedItem(fFolderTree.Get(), 1, false, nullptr))
        return FolderOfRef(item->GetTreeItemRef());
    return FolderOfRef(fSelectedRef);
}

void ToolKitResourceUpdater::SetDisplayMode(int32_t inMode)
{
    if (inMode == fViewMode && fViewMode != -1)
        return;
    // Only 1, the list, and 2, the thumbnails, are modes. Other values, which can come from the
    // form's variable, leave the view as it is.
    if (inMode != 1 && inMode != 2)
        return;
    // The mode is set before the update because UpdateFileList uses it to choose which of the two
    // views to fill.
    fViewMode = inMode;
    // The thumbnails stand on the form's first page, the list box on its second.
    if (V8ZDialog* dialog = GetDialog()) {
        dialog->SetLong(VString("bat_RES_View_Mode"), inMode);
        dialog->GotoPage(inMode == 2 ? 1 : 2);
    }
    // Both views are built anew, even for the same folder.
    fListFolder = fChooserFolder = nullptr;
    UpdateFileList(nullptr, true);
}

// Shows a folder's files in the current view. A null folder means the selected one and, failing
// that, the root. It does nothing while updates are suspended or before the dialog and the model
// exist.
void ToolKitResourceUpdater::UpdateFileList(VResourceFolderItem* inFolder, bool inForce)
{
    V8ZDialog* dialog = GetDialog();
    if (fSuspended > 0 || dialog == nullptr || !fModel)
        return;
    VResourceFolderItem* folder = inFolder != nullptr ? inFolder : _SelectedFolder();
    if (folder == nullptr)
        folder = fModel->GetRoot();
    if (folder == nullptr)
        return;
    if (fViewMode == 2) {
        // Each view remembers its own last folder, so a second click on the same folder costs
        // nothing. After the folder's files have changed, the caller must force the update or
        // clear the remembered folder first.
        if (folder == fChooserFolder && !inForce)
            return;
        fChooserFolder = folder;
        _BuildChooserItemList(folder);
        dialog->SetLong(VString("BAT_RES_Nb_Files"), int32_t(fChooserItems.size()));
    } else {
        if (folder == fListFolder && !inForce)
            return;
        fListFolder = folder;
        dialog->SetLong(VString("BAT_RES_Nb_Files"), FillListView(folder, true));
    }
    dialog->AskSynchronize();
}

// Collects one value per file in each vector and then replaces the arrays, so the rows stay
// aligned. It returns the number of rows, which is also the file count the form shows.
int32_t ToolKitResourceUpdater::FillListView(VResourceFolderItem* inFolder, bool inWithSubfolders)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return 0;
    std::vector<VString> names, modifications, types, sizes;
    std::vector<double> ids, parents, octets, modifs;
    const VString unit = ResourceKilobyteUnit();
    ForEachResourceFile(inFolder, inWithSubfolders, [&](VResourceFolderItem& inParent, VResourceFileItem& inFile) {
        names.push_back(inFile.fName);
        types.push_back(inFile.fDesc);
        VString size;
        // An empty file and one of 1536 bytes both read "1 KB", one of 2048 bytes "2 KB". The
        // exact size stays available in the octets array.
        size.FromLong(int32_t(std::max<uint32_t>(inFile.fSize, 1024) / 1024));
        size.AppendUniChar(u' ');
        size.AppendString(unit);
        sizes.push_back(size);
        VTime modified(kResUnixEpochStamp + inFile.fLastModif);
        VString text;
        modified.GetString(text);
        modifications.push_back(text);
        // References are stored as real numbers because the number arrays hold doubles; a double
        // keeps any 32-bit integer exactly, so casting back on reading loses nothing.
        parents.push_back(inParent.fRef);
        ids.push_back(inFile.fRef);
        octets.push_back(double(inFile.fSize));
        modifs.push_back(modified.GetReal());
    });
    dialog->SetTextArray(VString(kResNames), names);
    dialog->SetTextArray(VString(kResModification), modifications);
    dialog->SetTextArray(VString(kResType), types);
    dialog->SetNumberArray(VString(kResIDs), ids);
    dialog->SetNumberArray(VString(kResParentIDs), parents);
    dialog->SetTextArray(VString(kResSize), sizes);
    dialog->SetNumberArray(VString(kResOctets), octets);
    dialog->SetNumberArray(VString(kResModif), modifs);
    // The rows' selection starts empty.
    dialog->SetNumberArray(VString(kResListBox), std::vector<double>(names.size(), 0));
    return int32_t(names.size());
}

void ToolKitResourceUpdater::ExpandRootFolder()
{
    if (!fFolderTree || fFolderTree->GetChildCount() == 0)
        return;
    // _BuildFolderList puts a single item at the top level, so child 0 is the root whenever the
    // list has content.
    VTreeItem* root = fFolderTree->GetChildAt(0);
    VTreeTools::DD_SetItemCollapsed(fFolderTree.Get(), root, false, false, nullptr);
    SelectFolderInTree(fModel->GetRoot());
}

void ToolKitResourceUpdater::SelectFolderInTree(VResourceFolderItem* inFolder)
{
    if (!fFolderTree || inFolder == nullptr)
        return;
    // The reference is recorded even if the list has no item for it, because _SelectedFolder falls
    // back on it when no view reports a selection.
    fSelectedRef = inFolder->fRef;
    if (VTreeItem* item = VTreeTools::ND_GetItemByTreeItemRef(fFolderTree.Get(), inFolder->fRef)) {
        // The folder list is used with one selected folder, so the earlier selection is removed
        // before the new item is selected.
        VTreeTools::DD_DeSelectAllItems(fFolderTree.Get(), false, nullptr);
        VTreeTools::DD_SelectItem(fFolderTree.Get(), item, false, nullptr, true);
    }
}

void ToolKitResourceUpdater::ShowFolderInTree(VResourceFolderItem* inFolder, bool inRefresh)
{
    if (inFolder == nullptr || !fFolderTree)
        return;
    if (VTreeItem* item = VTreeTools::ND_GetItemByTreeItemRef(fFolderTree.Get(), inFolder->fRef))
        VTreeTools::ND_MakeItemVisible(fFolderTree.Get(), item);
    SelectFolderInTree(inFolder);
    if (GetDialog() != nullptr)
        GetDialog()->AskSynchronize();
    // The update is not forced: if the folder is already the one shown, its files are left as they
    // are.
    if (inRefresh)
        UpdateFileList(nullptr, false);
}

// Gives the selected files as pairs of folder and name, from the chooser or from the list box
// arrays depending on the mode. The folders are pointers into the current tree, so the pairs
// should be used before the tree is rebuilt.
int32_t ToolKitResourceUpdater::_GetFileSelection(std::vector<std::pair<VResourceFolderItem*, VString>>& outFiles)
{
    outFiles.clear();
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return 0;
    if (fViewMode == 2) {
        std::vector<VAdvancedChooserItem*> items;
        (void)fChooser->BuildSelection(items);
        for (VAdvancedChooserItem* item : items)
            if (auto* file = dynamic_cast<xResUpdateurChooserItem*>(item);
                file != nullptr && file->GetFile() != nullptr)
                outFiles.emplace_back(file->GetFolder(), file->GetName());
        return int32_t(outFiles.size());
    }
    std::vector<double> selected, parents, ids;
    (void)dialog->GetNumberArray(VString(kResListBox), selected);
    (void)dialog->GetNumberArray(VString(kResParentIDs), parents);
    (void)dialog->GetNumberArray(VString(kResIDs), ids);
    // The loop ends at the shortest of the three arrays, so arrays of unequal length cannot be
    // read past their end.
    for (size_t row = 0; row < selected.size() && row < parents.size() && row < ids.size(); ++row) {
        if (selected[row] == 0)
            continue;
        VResourceFolderItem* folder = FolderOfRef(int32_t(parents[row]));
        if (folder == nullptr)
            continue;
        // The name comes from the model and not from the row, and a row whose file or folder is
        // gone is left out. The count can thus be lower than the number of selected rows.
        for (const VResourceFileItem& file : folder->fFiles)
            if (file.fRef == int32_t(ids[row]))
                outFiles.emplace_back(folder, file.fName);
    }
    return int32_t(outFiles.size());
}

void ToolKitResourceUpdater::_UpdateFileSelState(int32_t& outCount)
{
    std::vector<std::pair<VResourceFolderItem*, VString>> files;
    outCount = _GetFileSelection(files);
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    // The form gets a name and a folder only for exactly one file. With three files selected it
    // sees the number 3, an empty name and a parent of 0.
    dialog->SetLong(VString("bat_RES_File_Number"), outCount);
    dialog->SetString(VString("bat_RES_File_Name"), outCount == 1 ? files[0].second : VString(), false);
    dialog->SetLong(VString("bat_RES_File_ParentID"), outCount == 1 ? files[0].first->fRef : 0);
}

// Carries out the form's folder codes: 1 makes a folder, 2 renames, 3 deletes, 5 synchronizes and
// 6 rebuilds on a remote client. True asks the caller to update the file list; the last two codes
// return false.
bool ToolKitResourceUpdater::FolderAction(int32_t inCode)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || !fModel)
        return false;
    VString name;
    (void)dialog->GetString(VString("bat_RES_Folder_Name"), name);
    VResourceFolderItem* selected = _SelectedFolder();
    bool refresh = false;
    switch (inCode) {
        case 1: {
            // Without a selection the new folder goes directly into the root.
            VResourceFolderItem* parent = selected != nullptr ? selected : fModel->GetRoot();
            if (name.IsEmpty() || parent == nullptr)
                return false;
            if (fModel->_NewFolder(parent, name) == VE_OK) {
                _BuildFolderList();
                // _NewFolder reports only an error code, so the new folder is found again by its
                // name in its parent before it is shown and selected.
                if (VResourceFolderItem* made = fModel->_FindFolder(FolderOfRef(parent->fRef), name))
                    ShowFolderInTree(made, false);
            }
            refresh = true;
            break;
        }
        case 2:
            if (selected == nullptr || name.IsEmpty())
                return false;
            if (fModel->_RenameFolder(selected, name) == VE_OK) {
                const int32_t ref = selected->fRef;
                _BuildFolderList();
                SelectFolderInTree(FolderOfRef(ref));
            }
            refresh = true;
            break;
        case 3: {
            if (selected == nullptr)
                return false;
            VResourceFolderItem* parent = selected->fParent;
            // The parent's reference is read before the deletion, after which the selected folder
            // must not be touched. Zero stands for no parent and leads to the root being selected.
            const int32_t parentRef = parent != nullptr ? parent->fRef : 0;
            // The remembered folders may be the one about to be deleted or lie below it, so they
            // are dropped before the model removes it.
            fListFolder = fChooserFolder = nullptr;
            if (fModel->_DeleteFolder(selected) == VE_OK) {
                _BuildFolderList();
                SelectFolderInTree(parentRef != 0 ? FolderOfRef(parentRef) : fModel->GetRoot());
            }
            refresh = true;
            break;
        }
        case 5:
            fModel->SyncFolder();
            return false;
        case 6:
            if (fModel->IsRemote())
                fModel->Rebuild();
            return false;
        default:
            return false;
    }
    if (refresh)
        fListFolder = fChooserFolder = nullptr;   // the files of the shown folder may have moved
    return refresh;
}

// Carries out the form's file codes on the current selection: 2 renames, 3 copies to the
// pasteboard, 5 deletes, 6 shows the file's folder and 12 switches the view.
void ToolKitResourceUpdater::FileAction(int32_t inCode)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || !fModel)
        return;
    std::vector<std::pair<VResourceFolderItem*, VString>> files;
    const int32_t count = _GetFileSelection(files);
    switch (inCode) {
        case 2: {
            VString name;
            (void)dialog->GetString(VString("bat_RES_File_Name"), name);
            // Renaming needs exactly one file, since the form has a single name field.
            if (count != 1 || name.IsEmpty())
                return;
            if (fModel->_RenameFile(files[0].first, files[0].second, name) == VE_OK)
                UpdateFileList(nullptr, true);
            return;
        }
        case 3:
            PutFileSelectionToScrap(files, VScrap::GetPublicScrap(), fSenderID);
            return;
        case 5:
            if (fModel->_DeleteFiles(files))
                UpdateFileList(nullptr, true);
            return;
        case 6:
            // The list also holds files of subfolders, so this can move the folder selection down
            // to where the file really lies and narrow the list to that folder.
            if (count == 1)
                ShowFolderInTree(files[0].first, true);
            return;
        case 12:
            SetDisplayMode(dialog->GetLong(VString("bat_RES_View_Mode")));
            return;
        default:
            return;
    }
}

bool ToolKitResourceUpdater::AddFileFromChooser()
{
    if (GetDialog() == nullptr || !fModel)
        return false;
    // In thumbnail mode the target is the folder whose files are shown, otherwise the selected
    // one, and the root when there is neither.
    VResourceFolderItem* folder = fViewMode == 2 && fChooserFolder != nullptr ? fChooserFolder : _SelectedFolder();
    if (folder == nullptr)
        folder = fModel->GetRoot();
    if (folder == nullptr)
        return false;
    const int32_t folderRef = folder->fRef;
    VGetFileDialog chooser;
    VFilePath path;
    if (!chooser.RunAndGetFilePath(path))
        return false;
    // Copied as a file pasted into the shown folder is.
    ++fSuspended;
    const VError err = fModel->_CopyFileOrFolder(std::filesystem::path(path.GetPath().ToStdString()), folder, nullptr);
    --fSuspended;
    // The shown files are refreshed even when the copy failed, before the errors are displayed.
    if (VResourceFolderItem* shown = FolderOfRef(folderRef)) {
        SelectFolderInTree(shown);
        UpdateFileList(shown, true);
    }
    if (err != VE_OK)
        ShowErrors();
    return err == VE_OK;
}

void ToolKitResourceUpdater::PutFileSelectionToScrap(
    const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles, VScrap& ioScrap, const VUUID& inSender)
{
    // The old content is cleared before the test for an empty selection, so with no files the
    // pasteboard ends up empty rather than keeping earlier data.
    ioScrap.ClearAllData();
    if (inFiles.empty())
        return;
    VValueBag selection;
    std::vector<VFilePath> paths;
    for (const auto& [folder, name] : inFiles) {
        const std::string path = (folder->fPath / name.ToStdString()).string();
        VRefPtr<VValueBag> file = AdoptRef(new VValueBag);
        (void)file->SetString(VValueBag::StKey("path"), VString(path.c_str()));
        (void)file->SetLong(VValueBag::StKey("parid"), folder->fRef);
        (void)selection.AddElement(VValueBag::StKey("file"), file.Get());
        paths.emplace_back(VString(path.c_str()));
    }
    VString sender;
    inSender.GetString(sender);
    const std::string senderText = sender.ToStdString();
    (void)ioScrap.PutData(VString(kResSenderKind), senderText.data(), senderText.size());
    (void)ioScrap.PutFilePaths(paths);
    (void)ioScrap.PutBag(VString(kResSelectionKind), selection);
}

void ToolKitResourceUpdater::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    // A button's action is its name.
    const VString& object = inActionName;
    auto is = [](const VString& inText, const char* inName) { return SameResName(inText, VString(inName)); };
    if (is(inActionName, "bat_RES_File_ListBox")) {
        int32_t count = 0;
        // The selection variables are updated first, so the form sees the current files even when
        // no action is pending.
        _UpdateFileSelState(count);
        if (const int32_t action = inDialog->GetLong(VString("bat_RES_File_Action")); action != 0) {
            FileAction(action);
            // The code is reset after use, so that a later click in the list box does not run the
            // same action again.
            inDialog->SetLong(VString("bat_RES_File_Action"), 0);
        }
        return;
    }
    if (is(object, "0.action.button")) {
        // The update is not forced, yet it rebuilds after a change because FolderAction clears the
        // remembered folders before it returns true.
        if (FolderAction(inDialog->GetLong(VString("bat_RES_Folder_Action"))))
            UpdateFileList(nullptr, false);
        inDialog->SetLong(VString("bat_RES_Folder_Action"), 0);
        return;
    }
    if (is(inActionName, "bAction_2")) {
        FileAction(inDialog->GetLong(VString("bat_RES_File_Action")));
        inDialog->SetLong(VString("bat_RES_File_Action"), 0);
        return;
    }
    if (is(object, "0.delete.button") || is(object, "0.new.button")) {
        if (FolderAction(inDialog->GetLong(VString("bat_RES_Folder_Action"))))
            UpdateFileList(nullptr, false);
        return;
    }
    if (is(object, kResAddFileButton)) {
        (void)AddFileFromChooser();
        return;
    }
    // The form's view buttons set the view mode they name and switch the
    // view as file action 12 does.
    if (is(object, kResThumbnailsButton) || is(object, kResListButton)) {
        // The variable has to be set before the call, because action 12 reads the wanted mode from
        // it.
        inDialog->SetLong(VString("bat_RES_View_Mode"), is(object, kResThumbnailsButton) ? 2 : 1);
        FileAction(12);
        return;
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

void ToolKitResourceUpdater::DoObjectMouseEvent(V8ZDialog*, VFormObject* inObject, VMouseEvent& inEvent)
{
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    // Only the first click counts, so the second click of a double click does not start another
    // update.
    if (object == nullptr || inEvent.GetClickCount() != 1)
        return;
    if (SameResName(object->GetName(), VString(kResFolderList)) && !inEvent.IsContextualClick())
        UpdateFileList(nullptr, false);
}

void ToolKitResourceUpdater::DoObjectBeginDrag(V8ZDialog*, VFormObject* inObject, const VMouseEvent&)
{
    VDragContext* drag = GetApplicationDragContext();
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    if (drag == nullptr || object == nullptr || !fModel)
        return;
    VScrap& scrap = drag->GetScrap();
    if (SameResName(object->GetName(), VString(kResFolderList))) {
        VResourceFolderItem* folder = _SelectedFolder();
        std::error_code ec;
        // A folder that has disappeared from the disk starts no drag. The error code form keeps a
        // failing disk check from throwing.
        if (folder == nullptr || folder->fPath.empty() || !std::filesystem::is_directory(folder->fPath, ec))
            return;
        scrap.ClearAllData();
        VString sender;
        // A dragged folder carries the page's identifier, not the sender identifier used for
        // files, so IAdvancedChooser_AcceptDrop does not take it for the page's own files.
        fPageID.GetString(sender);
        const std::string senderText = sender.ToStdString();
        const int32_t ref = folder->fRef;
        (void)scrap.PutData(VString(kResSenderKind), senderText.data(), senderText.size());
        (void)scrap.PutFilePath(VFilePath(VString(folder->fPath.string().c_str())));
        (void)scrap.PutData(VString(kResFolderKind), &ref, sizeof(ref));
        return;
    }
    if (SameResName(object->GetName(), VString(kResListBox))) {
        std::vector<std::pair<VResourceFolderItem*, VString>> files;
        // With no file selected, the drag's pasteboard is left as it was.
        if (_GetFileSelection(files) > 0)
            PutFileSelectionToScrap(files, scrap, fSenderID);
    }
}

// Tells the form whether a name is taken directly inside a folder: -1 by a file, -2 by a
// subfolder, 0 otherwise. If the folder holds logo.png and a subfolder img, "logo.png" gives -1,
// "img" gives -2 and "new" gives 0. An unknown folder, or no current page, also gives 0.
void ToolKitResourceUpdater::C_NAME_IS_VALID_Patch(runtime8zLink* ioLink)
{
    auto* page = CurrentPage<ToolKitResourceUpdater>(kToolKitPage_Resources);
    VResourceFolderItem* folder = page != nullptr ? page->FolderOfRef(LongParam(ioLink, 1)) : nullptr;
    if (folder == nullptr) {
        ReturnLong(ioLink, 0);
        return;
    }
    const VString name = TextParam(ioLink, 2);
    int32_t answer = 0;
    if (std::any_of(folder->fFiles.begin(), folder->fFiles.end(),
                    [&](const VResourceFileItem& inFile) { return SameResName(inFile.fName, name); }))
        answer = -1;
    else if (std::any_of(folder->fChildren.begin(), folder->fChildren.end(),
                         [&](const auto& inChild) { return SameResName(inChild->fName, name); }))
        answer = -2;
    ReturnLong(ioLink, answer);
}

void ToolKitResourceUpdater::C_RES_UPDATE_SEL_INFOS_Patch(runtime8zLink* ioLink)
{
    auto* page = CurrentPage<ToolKitResourceUpdater>(kToolKitPage_Resources);
    if (page == nullptr) {
        ReturnLong(ioLink, 0);
        return;
    }
    int32_t count = 0;
    // The count itself goes to the form through bat_RES_File_Number. The command's own result only
    // says whether the page was there, 1 or 0.
    page->_UpdateFileSelState(count);
    ReturnLong(ioLink, 1);
}

}   // namespace ovak

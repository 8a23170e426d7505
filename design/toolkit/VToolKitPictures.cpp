// The picture library page of the toolbox: the list of the library's
// pictures and the preview of the current one, pictures added from files
// through the new picture dialog, their settings edited, their contents
// replaced, deleted, copied, and dropped pictures taken; the library's
// change signal refreshes the page.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/params/VDragContext.h"
#include "database/V8ZDatabase.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "design/toolkit/detail/ToolKitParams.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VFile.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VScrap.h"
#include "platform/ipc/VTask.h"
#include "toolbox/tasks/VSignal.h"
#include "platform/core/VMemoryBuffer.h"
#include "values/PictureFiles8Z.h"

namespace ovak {

using namespace toolkit_detail;

// Connects the page to the host database's "PictureLibrary" signal, the
// deliveries running in the page's task.
class ToolKitPictLibSignalHandler1 : public VObject {
public:
    // The constructor connects at once, so a handler made for a page is already listening. With a
    // null database it returns early and fSignal stays null, which the destructor relies on to
    // skip disconnecting.
    ToolKitPictLibSignalHandler1(ToolKitPictureLibrary* inPage, V8ZDatabase* inDatabase)
        : fPage(inPage), fDatabase(inDatabase)
    {
        if (fDatabase == nullptr)
            return;
        // The signal is looked up by name, and delivery is tied to the task current at this
        // moment. The handler must therefore be made in the page's own task.
        fSignal = fDatabase->CreateSignalMail(VString("PictureLibrary"));
        if (fSignal != nullptr)
            fSignal->Connect(this, VTask::GetCurrent(), &ToolKitPictLibSignalHandler1::Signaled_PictLibChange);
    }
    ~ToolKitPictLibSignalHandler1() override
    {
        // Disconnecting here ties the connection to the handler's lifetime: resetting the page's
        // fHandler is all it takes to stop deliveries.
        if (fSignal != nullptr)
            fSignal->Disconnect(this);
    }
    void Signaled_PictLibChange(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
    {
        if (fPage != nullptr)
            fPage->Signaled_PictLibChange(inDatabase, inBag);
    }

private:
    // Plain back pointer. The page holds this handler in fHandler and resets it first in its
    // destructor, so the pointer stays valid while signals can arrive.
    ToolKitPictureLibrary* fPage;
    V8ZDatabase* fDatabase;
    V8ZDatabase::SignalMail* fSignal = nullptr;
};

// Set by the page's constructor and cleared by its destructor. The command handlers have no page
// argument and find theirs through it, by way of PicturePage().
ToolKitPictureLibrary* ToolKitPictureLibrary::sToolKitPictLib1 = nullptr;
// The pasteboard kind under which a page stores the text of its fPageID beside a copied or dragged
// picture. DropPicture reads it back to recognise the page's own drag.
const char* const ToolKitPictureLibrary::kScrapKind = "kestrune.8z.private.picturelibuuid";

namespace {

// The first three name parallel arrays in the dialog: row n of the list is index n - 1 in each.
// With IDs {7, 9, 12} and chosen flags {0, 1, 0}, row 2 is selected and picture 9 is current. Code
// that adds or removes a row has to keep IDs and names in step.
const VString kIDs("BAT_PICTLIB_ID"), kNames("BAT_PICTLIB_NAME"), kChosen("BAT_PICTLIB_SEL"), kView("BAT_PICTLIB_VIEW"),
    kMessage("bat_vPICT_Message");

// The page of the private commands: the current picture page while it is
// the current toolbox.
ToolKitPictureLibrary* PicturePage()
{
    // Both tests matter: the static pointer says a page exists, the comparison says it is also the
    // toolbox's current one. The callers take null as a reason to do nothing.
    ToolKitPictureLibrary* page = ToolKitPictureLibrary::sToolKitPictLib1;
    return page != nullptr && ToolKit::CurrentPage<ToolKitPictureLibrary>(kToolKitPage_PictureLibrary) == page
               ? page
               : nullptr;
}

// A picture read from a file the user chooses; false when cancelled, or
// with the reason in outWhy when the file holds no picture this
// application reads (ending with inKept, what the refusal leaves).
bool ChoosePictureFile(VPicture& outPicture, VString& outWhy, const char* inKept = "nothing was added.")
{
    // Clearing first lets callers tell the two false results apart: an empty reason means the user
    // cancelled, a filled one means the file was refused.
    outWhy.Clear();
    VFilePath refused;
    VRefPtr<VFile> file = AdoptRef(GetVPictureFile(nullptr, &refused));
    // Builds the full sentence and returns false, so each failure below can end with a single
    // return. inKept closes the sentence because adding and replacing leave different things
    // behind.
    const auto refuse = [&outWhy, inKept](const VFilePath& inPath) {
        VString name;
        inPath.GetFileName(name, true);
        outWhy = VString("The file \"");
        outWhy += name;
        outWhy += VString("\" is not a picture this application can read: ");
        outWhy += VString(inKept);
        return false;
    };
    // No file has two causes. An empty refused path is a cancelled dialog and stays silent; a path
    // set there names a file that was turned down, and that is reported.
    if (!file)
        return refused.IsEmpty() ? false : refuse(refused);
    VMemoryBuffer<> bytes;
    if (file->GetContent(bytes) != VE_OK)
        return refuse(file->GetPath());
    VString extension;
    (void)file->GetPath().GetExtension(extension);
    // The picture kind is the extension with its dot, so a file ending in png gives ".png". A file
    // without an extension leaves just ".".
    VString kind(".");
    kind += extension;
    if (outPicture.FromPtr(bytes.GetDataPtr(), bytes.GetDataSize(), kind) != VE_OK || outPicture.IsPictEmpty())
        return refuse(file->GetPath());
    // Accepting the bytes in FromPtr is not enough; the picture must also yield picture data. The
    // decoded object itself is dropped, as only the success counts.
    VRefPtr<VPictureData> decoded;
    if (VPictureData::CreateFromPicture(outPicture, decoded) != VE_OK || !decoded)
        return refuse(file->GetPath());   // bytes of no known picture format add nothing
    VString name;
    file->GetPath().GetFileName(name, false);
    // The name travels inside the picture, and AddPictureFromFile later takes it as the proposed
    // name in the new picture dialog.
    outPicture.SetSourceFileName(name);
    return true;
}

// Decides whether an edited name counts as a rename. The comparison follows the international
// manager's rules, with the string's own comparison as fallback when there is no manager.
bool SamePictureName(const VString& inA, const VString& inB)
{
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    return intl != nullptr ? intl->EqualString(inA, inB, false) : inA.EqualToString(inB, false);
}

}   // namespace

// The page just built becomes the one the command handlers reach, replacing any earlier pointer.
ToolKitPictureLibrary::ToolKitPictureLibrary() : fPageID(true), fPreview(std::make_unique<VPicture>())
{
    sToolKitPictLib1 = this;
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(GetHost()));
    // The manager reference is local and goes away with this constructor, so the page takes its
    // own reference on the library. The destructor's Release balances it. Without a manager
    // fLibrary stays null, which the methods using it check for.
    fLibrary = manager ? RetainRefCountable(manager->GetPictureLibrary()) : nullptr;
}

ToolKitPictureLibrary::~ToolKitPictureLibrary()
{
    // The order counts: the handler goes first so that no signal reaches a page being torn down,
    // then the picture lock, and the library they depend on last.
    fHandler.reset();
    fPictureLock = nullptr;
    if (fLibrary != nullptr)
        fLibrary->Release();
    // A newer page may have taken the pointer over; clearing it without this test would cut that
    // page off from its commands.
    if (sToolKitPictLib1 == this)
        sToolKitPictLib1 = nullptr;
}

const VPicture& ToolKitPictureLibrary::GetPreview() const { return *fPreview; }

void ToolKitPictureLibrary::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    // The arrays start empty so that the form has them from the start; BuildList fills them when
    // the dialog is about to show.
    inDialog->SetNumberArray(kIDs, {});
    inDialog->SetTextArray(kNames, {});
    RegisterPrivateCommands({{"C_PICTURE_VIEW", &C_PICTURE_VIEW},
                             {"C_PICTURES_NEW", &C_PICTURES_NEW},
                             {"C_PICTURES_PROPERTIES", &C_PICTURES_PROPERTIES},
                             {"C_BAT_DELETE", &C_BAT_DELETE},
                             {"C_PICTURES_OPEN", &C_PICTURES_OPEN},
                             {"C_PICTURES_COPY", &C_PICTURES_COPY},
                             // What a paste on this page should do is not
                             // settled: the form's paste copies.
                             {"C_PICTURES_PASTE", &C_PICTURES_COPY},
                             {"C_ON_DRAG", &C_ON_DRAG},
                             {"C_ON_DROP", &C_ON_DROP}});
}

// Each button runs its operation and then writes the reason to the message field, even when it is
// empty, so that a success or a cancel wipes the previous message. All actions but bCancel go on
// to the base class.
void ToolKitPictureLibrary::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("bat_bPICT_Add"), true)) {
        VString why;
        (void)AddPictureFromFile(why);
        inDialog->SetString(kMessage, why, true);
    } else if (inActionName.EqualToString(VString("bat_bPICT_Settings"), true)) {
        VString why;
        (void)EditSettings(fCurrent, why);
        inDialog->SetString(kMessage, why, true);
    } else if (inActionName.EqualToString(VString("bat_bPICT_Replace"), true)) {
        VString why;
        (void)ReplaceFromFile(fCurrent, why);
        inDialog->SetString(kMessage, why, true);
    } else if (inActionName.EqualToString(VString("bat_bPICT_Delete"), true)) {
        VString why;
        (void)DeletePicture(fCurrent, why);
        inDialog->SetString(kMessage, why, true);
    } else if (inActionName.EqualToString(VString("pict.list"), true)) {
        std::vector<double> chosen, ids;
        (void)inDialog->GetNumberArray(kChosen, chosen);
        (void)inDialog->GetNumberArray(kIDs, ids);
        // The first row flagged 1 wins. With flags {0, 0, 1} and IDs {7, 9, 12}, index 2 gives
        // picture 12. The size test covers a flag array longer than the ID array.
        const auto at = std::find(chosen.begin(), chosen.end(), 1.0);
        if (at != chosen.end() && size_t(at - chosen.begin()) < ids.size())
            SetCurrent(int32_t(ids[size_t(at - chosen.begin())]), true);
    } else if (inActionName.EqualToString(VString("bCancel"), true)) {
        // Closing changes nothing: the page is not marked modified.
        inDialog->Cancel();
        return;
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

bool ToolKitPictureLibrary::AddPictureFromFile(VString& outWhy)
{
    outWhy.Clear();
    if (fLibrary == nullptr)
        return false;
    // The lock is taken before the file dialog, so the user is not asked for a file that could not
    // be added. It is held until the method returns and is handed to AddNewPicture.
    VRefPtr<V8ZUserLock> lock = AdoptRef(fLibrary->Lock(nullptr));
    if (!lock) {
        outWhy = VString("The picture library is being edited elsewhere: try again later.");
        return false;
    }
    VPicture picture;
    if (!ChoosePictureFile(picture, outWhy))
        return false;
    pictsetting settings;
    settings.fName = picture.GetSourceFileName();
    // The dialog fills in settings; when it is not confirmed, the && keeps AddNewPicture from
    // running and the result is false with no reason given.
    return VDU_NewPicture::Show(settings, fLibrary, &picture, nullptr, false) &&
           AddNewPicture(lock.Get(), settings, picture);
}

void ToolKitPictureLibrary::DoDialogWillShow(V8ZDialog*)
{
    // The list is built before the handler connects, so fSeen already holds a snapshot to compare
    // with when the first signal arrives.
    BuildList();
    fHandler = std::make_unique<ToolKitPictLibSignalHandler1>(this, GetHost());
}

void ToolKitPictureLibrary::DoDialogWillClose(V8ZDialog*) { fHandler.reset(); }

// A snapshot of ID and name pairs in library order. Kept in fSeen, it lets the signal handler tell
// a changed list from changed picture contents.
std::vector<std::pair<int32_t, VString>> ToolKitPictureLibrary::_Entries() const
{
    std::vector<std::pair<int32_t, VString>> entries;
    if (fLibrary != nullptr)
        for (const VRefPtr<VPictureLibraryEntry>& entry : fLibrary->GetEntryList())
            entries.emplace_back(entry->GetID(), entry->GetName());
    return entries;
}

void ToolKitPictureLibrary::_FlushRows(const std::vector<int32_t>& inIDs, const std::vector<VString>& inNames)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    dialog->SetNumberArray(kIDs, std::vector<double>(inIDs.begin(), inIDs.end()));
    dialog->SetTextArray(kNames, inNames);
    // New rows come with cleared flags, one per name, so the caller has to select a row again
    // afterwards.
    dialog->SetNumberArray(kChosen, std::vector<double>(inNames.size(), 0));
}

// Gives the 1-based row of a picture as the dialog shows it, and 0 when it is not listed or there
// is no dialog. With IDs {7, 9, 12}, picture 9 gives 2. Callers subtract 1 to index an array.
int32_t ToolKitPictureLibrary::_RowOf(int32_t inID) const
{
    std::vector<double> ids;
    if (GetDialog() == nullptr || !GetDialog()->GetNumberArray(kIDs, ids))
        return 0;
    for (size_t i = 0; i < ids.size(); ++i)
        if (int32_t(ids[i]) == inID)
            return int32_t(i + 1);
    return 0;
}

void ToolKitPictureLibrary::BuildList()
{
    fSeen = _Entries();
    std::vector<int32_t> ids;
    std::vector<VString> names;
    for (const auto& [id, name] : fSeen) {
        ids.push_back(id);
        names.push_back(name);
    }
    _FlushRows(ids, names);
    // The current picture survives a rebuild if it is still listed; otherwise the first row is
    // taken, or -1 for an empty list.
    int32_t current = ids.empty() ? -1 : ids.front();
    if (fCurrent != -1 && std::find(ids.begin(), ids.end(), fCurrent) != ids.end())
        current = fCurrent;
    // SetCurrent leaves fCurrent alone when it finds no row. Resetting it here means that such a
    // case ends with no current picture rather than a stale one.
    fCurrent = -1;
    if (current == -1)
        UpdatePictureView(-1);
    else
        SetCurrent(current, true);
}

// Opens the picture library page on one given picture. It works just for the host database, and
// not when the host is a project. The picture is looked up before the page is shown, so an unknown
// ID does not bring up the toolbox.
bool toolkit_EditLibraryPicture(V8ZDatabase* inDatabase, int32_t inPicture)
{
    V8ZDatabase* host = ToolKit::GetHost();
    if (inDatabase == nullptr || inDatabase != host || ToolKit::HostIsProject())
        return false;
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(host));
    VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
    VPicture picture;
    if (library == nullptr || !library->GetPicture(inPicture, picture))
        return false;
    // A page already shown comes forward without a new dialog.
    VRefPtr<V8ZDialog> dialog = AdoptRef(ToolKit::Show(kToolKitPage_PictureLibrary, nullptr));
    ToolKitPictureLibrary* page = PicturePage();
    if (page == nullptr)
        return false;
    page->SetCurrent(inPicture, true);
    // SetCurrent has no result and ignores an unlisted ID, so reading the current picture back is
    // how success is found out.
    return page->GetCurrent() == inPicture;
}

// Makes a picture current: -1 means none, and an ID with no row leaves the present choice
// untouched. Passing false for inUpdateView moves the selection without fetching the picture
// again.
void ToolKitPictureLibrary::SetCurrent(int32_t inID, bool inUpdateView)
{
    if (inID == -1) {
        fCurrent = -1;
        if (inUpdateView)
            UpdatePictureView(-1);
        return;
    }
    const int32_t row = _RowOf(inID);
    if (row == 0)
        return;
    fCurrent = inID;
    GetDialog()->SetArraySelection(kIDs, row);
    GetDialog()->SetArraySelection(kNames, row);
    std::vector<double> chosen;
    (void)GetDialog()->GetNumberArray(kChosen, chosen);
    // Zeroes the old flags and makes sure the chosen row fits. With 3 flags and row 5 the array
    // becomes 5 zeros, and index 4 is then set to 1.
    chosen.assign(std::max(chosen.size(), size_t(row)), 0);
    chosen[size_t(row - 1)] = 1;
    GetDialog()->SetNumberArray(kChosen, chosen);
    if (inUpdateView)
        UpdatePictureView(inID);
}

void ToolKitPictureLibrary::UpdatePictureView(int32_t inID)
{
    // Clearing first keeps the previous picture from staying in view when there is no current one.
    // The same fPreview object is what GetPreview hands out.
    fPreview->Clear();
    if (inID != -1 && fLibrary != nullptr)
        (void)fLibrary->GetPicture(inID, *fPreview);
    if (GetDialog() != nullptr)
        GetDialog()->SetPicture(kView, *fPreview);
}

// When IDs and names match fSeen, at most a picture's contents changed, so refreshing the preview
// is enough and the selection stays. The page's own add, rename and delete retake fSeen, so a
// signal handled after them also takes this short way.
void ToolKitPictureLibrary::Signaled_PictLibChange(V8ZDatabase*, VRefPtr<VValueBag>)
{
    if (_Entries() == fSeen) {
        UpdatePictureView(fCurrent);
        return;
    }
    BuildList();
}

// Stores the picture, appends its row and makes it current. The caller's lock is passed on to
// Lock, and a refusal there ends the call before anything is stored. The dialog must be up, as the
// rows are read from it and written back.
bool ToolKitPictureLibrary::AddNewPicture(V8ZUserLock* inLock, const pictsetting& inSettings, const VPicture& inPicture)
{
    if (fLibrary == nullptr)
        return false;
    VRefPtr<V8ZUserLock> lock = AdoptRef(fLibrary->Lock(inLock));
    if (!lock)
        return false;
    int32_t id = inSettings.fID;
    // Works on a copy, so the split information does not end up on the caller's picture.
    VPicture picture(inPicture);
    if (inSettings.fSplit)
        picture.SetSplitInfo(true, inSettings.fRows, inSettings.fColumns);
    if (fLibrary->AddPicture(lock.Get(), id, inSettings.fName, picture, 0) != VE_OK)
        return false;
    std::vector<double> ids;
    std::vector<VString> names;
    (void)GetDialog()->GetNumberArray(kIDs, ids);
    (void)GetDialog()->GetTextArray(kNames, names);
    ids.push_back(id);
    names.push_back(inSettings.fName);
    GetDialog()->SetNumberArray(kIDs, ids);
    GetDialog()->SetTextArray(kNames, names);
    GetDialog()->SetNumberArray(kChosen, std::vector<double>(names.size(), 0));
    // Retaken before returning, so that the library's signal for this addition does not look like
    // a foreign change and rebuild the list.
    fSeen = _Entries();
    SetCurrent(id, true);
    return true;
}

// Takes a dropped picture: with -1 it becomes a new library picture through the dialog, with an ID
// it replaces that picture's contents. Pasteboards that carry no picture are ignored.
void ToolKitPictureLibrary::DropPicture(int32_t inID, const VScrap& inPasteboard)
{
    std::vector<uint8_t> mark;
    VString own;
    fPageID.GetString(own);
    // The mark is compared by value with this page's own ID, so a drag from a different page, or
    // one with no mark, is still accepted.
    if (inPasteboard.GetData(VString(kScrapKind), mark) && std::string(mark.begin(), mark.end()) == own.ToStdString())
        return;   // the page's own drag dropped on itself
    VPicture dropped;
    if (!inPasteboard.GetPicture(dropped) || dropped.IsPictEmpty() || fLibrary == nullptr)
        return;
    VRefPtr<V8ZUserLock> lock = AdoptRef(fLibrary->Lock(nullptr));
    if (!lock)
        return;
    if (inID == -1) {
        pictsetting settings;
        settings.fName = dropped.GetSourceFileName();
        if (VDU_NewPicture::Show(settings, fLibrary, &dropped, nullptr, false))
            (void)AddNewPicture(lock.Get(), settings, dropped);
        return;
    }
    // Replacing needs the picture's own lock on top of the library lock; if it is refused, the
    // stored picture stays as it was.
    VRefPtr<V8ZUserLock> pictureLock = AdoptRef(fLibrary->LockPicture(inID, nullptr));
    if (pictureLock && fLibrary->UpdatePicture(pictureLock.Get(), inID, dropped) == VE_OK)
        UpdatePictureView(inID);
}

void ToolKitPictureLibrary::C_PICTURE_VIEW(runtime8zLink* ioLink)
{
    if (ToolKitPictureLibrary* page = PicturePage())
        page->SetCurrent(LongParam(ioLink, 1), true);
}

void ToolKitPictureLibrary::C_PICTURES_NEW(runtime8zLink* ioLink)
{
    // The result is set before any check, so the form gets a value on the early return as well.
    // C_BAT_DELETE, C_PICTURES_OPEN and C_PICTURES_COPY do the same.
    ReturnLong(ioLink, 1);
    ToolKitPictureLibrary* page = PicturePage();
    if (page == nullptr || page->fLibrary == nullptr)
        return;
    VString why;
    (void)page->AddPictureFromFile(why);
    if (page->GetDialog() != nullptr)
        page->GetDialog()->SetString(kMessage, why, true);
}

void ToolKitPictureLibrary::C_PICTURES_PROPERTIES(runtime8zLink* ioLink)
{
    ToolKitPictureLibrary* page = PicturePage();
    VString why;
    if (page != nullptr)
        (void)page->EditSettings(LongParam(ioLink, 1), why);
}

// Shows the dialog with the stored settings and writes back just what differs: the name under the
// library lock, the split under the picture lock. The result tells whether a rename was stored.
bool ToolKitPictureLibrary::EditSettings(int32_t inID, VString& outWhy)
{
    outWhy.Clear();
    const int32_t id = inID;
    if (fLibrary == nullptr || id == -1 || _RowOf(id) == 0) {
        outWhy = VString("Choose the picture in the list first.");
        return false;
    }
    ToolKitPictureLibrary* page = this;
    VPictureLibrary* library = fLibrary;
    VRefPtr<V8ZUserLock> lock = AdoptRef(library->Lock(nullptr));
    if (!lock) {
        outWhy = VString("The picture library is being edited elsewhere: try again later.");
        return false;
    }
    pictsetting stored;
    stored.fID = id;
    (void)library->GetPictureName(id, stored.fName);
    VPicture picture;
    if (library->GetPicture(id, picture)) {
        VRefPtr<VPictureData> data;
        if (VPictureData::CreateFromPicture(picture, data) == VE_OK && data) {
            stored.fWidth = int16_t(data->GetWidth());
            stored.fHeight = int16_t(data->GetHeight());
        }
        stored.fSplit = picture.IsSplited(stored.fRows, stored.fColumns);
    }
    // A refused picture lock does not stop the dialog. Its absence is passed as the last argument
    // of Show, and the split is then left unwritten below.
    page->fPictureLock = AdoptRef(library->LockPicture(id, page->fPictureLock.Get()));
    pictsetting edited;
    bool renamed = false;
    if (VDU_NewPicture::Show(edited, library, &picture, &stored, !page->fPictureLock)) {
        if (!SamePictureName(edited.fName, stored.fName)) {
            if (library->RenamePicture(lock.Get(), id, edited.fName, true) == VE_OK) {
                std::vector<VString> names;
                (void)page->GetDialog()->GetTextArray(kNames, names);
                // The row is looked up again after the dialog, and the name is replaced in place,
                // so a renamed picture keeps its position in the list.
                if (const int32_t row = page->_RowOf(id); row > 0 && size_t(row) <= names.size()) {
                    names[size_t(row - 1)] = edited.fName;
                    page->GetDialog()->SetTextArray(kNames, names);
                }
                page->fSeen = page->_Entries();
                // The picture itself did not change, so the selection is set again without
                // refreshing the preview.
                SetCurrent(id, false);
                renamed = true;
            } else {
                outWhy = VString("The picture could not be renamed.");
            }
        }
        // A new split, or other rows or columns of a kept one, is stored
        // with the picture.
        const bool same = edited.fSplit == stored.fSplit &&
                          (!edited.fSplit || (edited.fRows == stored.fRows && edited.fColumns == stored.fColumns));
        // Rows and columns count just while the picture is split. A 2 by 3 split changed to 2 by 4
        // is stored; two unsplit settings are the same whatever their rows and columns hold.
        if (!same && page->fPictureLock) {
            picture.SetSplitInfo(edited.fSplit, edited.fRows, edited.fColumns);
            (void)library->UpdatePicture(page->fPictureLock.Get(), id, picture);
        }
    }
    // The lock sits in a member, so it has to be let go here; otherwise the picture would stay
    // locked for as long as the page lives.
    page->fPictureLock = nullptr;
    return renamed;
}

void ToolKitPictureLibrary::C_BAT_DELETE(runtime8zLink* ioLink)
{
    ReturnLong(ioLink, 1);
    ToolKitPictureLibrary* page = PicturePage();
    VString why;
    if (page != nullptr)
        (void)page->DeletePicture(LongParam(ioLink, 1), why);
}

// Refusals come with a reason, except when the user declines the question, which returns false
// with outWhy empty. On success the row is removed and a neighbour becomes current.
bool ToolKitPictureLibrary::DeletePicture(int32_t inID, VString& outWhy)
{
    outWhy.Clear();
    ToolKitPictureLibrary* page = this;
    const int32_t id = inID;
    if (fLibrary == nullptr || id == -1 || _RowOf(id) == 0) {
        outWhy = VString("Choose the picture in the list first.");
        return false;
    }
    if (!fLibrary->CanDeletePicture(id)) {
        outWhy = VString("This picture may not be deleted.");
        return false;
    }
    VPictureLibrary* library = fLibrary;
    VRefPtr<V8ZUserLock> lock = AdoptRef(library->Lock(nullptr));
    // The picture lock is tried only once the library lock is held. Both are taken before the
    // question, so a confirmed deletion does not then fail for want of a lock.
    VRefPtr<V8ZUserLock> pictureLock = lock ? AdoptRef(library->LockPicture(id, nullptr)) : nullptr;
    if (!lock || !pictureLock) {
        outWhy = VString("The picture library is being edited elsewhere: try again later.");
        return false;
    }
    VString question("Do you want to delete the selected picture?");
    // The English text is the fallback; a localized one replaces it only if it is found and not
    // empty.
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStringWithKey(VString("DelSelectedPicture"), found) && !found.IsEmpty())
            question = found;
    }
    if (!ToolKit::ConfirmDeletion(question))
        return false;
    // Read after the question rather than before it, since the list may have been rebuilt while
    // the question was up.
    const int32_t row = page->_RowOf(id);
    if (library->DeletePicture(lock.Get(), pictureLock.Get(), id) != VE_OK || row == 0) {
        outWhy = VString("The picture could not be deleted.");
        return false;
    }
    std::vector<double> ids;
    std::vector<VString> names;
    (void)page->GetDialog()->GetNumberArray(kIDs, ids);
    (void)page->GetDialog()->GetTextArray(kNames, names);
    ids.erase(ids.begin() + (row - 1));
    if (size_t(row) <= names.size())
        names.erase(names.begin() + (row - 1));
    page->GetDialog()->SetNumberArray(kIDs, ids);
    page->GetDialog()->SetTextArray(kNames, names);
    page->fSeen = page->_Entries();
    if (ids.empty()) {
        page->SetCurrent(-1, true);
        return true;
    }
    // Picks the row that moved into the gap, or the new last one. Deleting row 2 of 5 leaves 4 IDs
    // and min(2, 4) selects the former row 3; deleting row 5 gives min(5, 4), the former row 4.
    const size_t next = std::min(size_t(row), ids.size());
    page->SetCurrent(int32_t(ids[next - 1]), true);
    return true;
}

void ToolKitPictureLibrary::C_PICTURES_OPEN(runtime8zLink* ioLink)
{
    ReturnLong(ioLink, 0);
    ToolKitPictureLibrary* page = PicturePage();
    VString why;
    if (page != nullptr) {
        (void)page->ReplaceFromFile(LongParam(ioLink, 1), why);
        if (page->GetDialog() != nullptr)
            page->GetDialog()->SetString(kMessage, why, true);
    }
}

// Swaps the contents of a listed picture for those of a chosen file. ID and name stay, so the rows
// and fSeen need no update and refreshing the preview is enough.
bool ToolKitPictureLibrary::ReplaceFromFile(int32_t inID, VString& outWhy)
{
    outWhy.Clear();
    if (fLibrary == nullptr || inID == -1 || _RowOf(inID) == 0) {
        outWhy = VString("Choose the picture in the list first.");
        return false;
    }
    // As when adding, locks come before the file dialog, and both are released on each return
    // path.
    VRefPtr<V8ZUserLock> lock = AdoptRef(fLibrary->Lock(nullptr));
    VRefPtr<V8ZUserLock> pictureLock = lock ? AdoptRef(fLibrary->LockPicture(inID, nullptr)) : nullptr;
    if (!lock || !pictureLock) {
        outWhy = VString("The picture library is being edited elsewhere: try again later.");
        return false;
    }
    VPicture picture;
    if (!ChoosePictureFile(picture, outWhy, "the picture was left as it was."))
        return false;
    if (fLibrary->UpdatePicture(pictureLock.Get(), inID, picture) != VE_OK) {
        outWhy = VString("The picture could not be replaced.");
        return false;
    }
    UpdatePictureView(inID);
    return true;
}

void ToolKitPictureLibrary::C_PICTURES_COPY(runtime8zLink* ioLink)
{
    ReturnLong(ioLink, 0);
    ToolKitPictureLibrary* page = PicturePage();
    const int32_t id = LongParam(ioLink, 1);
    VPicture picture;
    if (page == nullptr || page->fLibrary == nullptr || !page->fLibrary->GetPicture(id, picture))
        return;
    VScrap& clipboard = VScrap::GetPublicScrap();
    // Emptied first, so that the clipboard does not keep data of other kinds from an earlier copy
    // next to this picture.
    clipboard.ClearAllData();
    (void)clipboard.PutPicture(picture);
    VString mark;
    page->fPageID.GetString(mark);
    const std::string bytes = mark.ToStdString();
    (void)clipboard.PutData(VString(kScrapKind), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ToolKitPictureLibrary::C_ON_DRAG(runtime8zLink*)
{
    // The drag the form is starting carries the current picture and the
    // page's mark.
    ToolKitPictureLibrary* page = PicturePage();
    VDragContext* drag = GetApplicationDragContext();
    VPicture picture;
    if (page == nullptr || drag == nullptr || page->fLibrary == nullptr || page->fCurrent == -1 ||
        !page->fLibrary->GetPicture(page->fCurrent, picture))
        return;
    // The form has already started the drag, so the data goes into that drag's pasteboard, not the
    // public one. The mark added below lets DropPicture ignore a drop back onto this page.
    VScrap& pasteboard = drag->GetScrap();
    (void)pasteboard.PutPicture(picture);
    VString mark;
    page->fPageID.GetString(mark);
    const std::string bytes = mark.ToStdString();
    (void)pasteboard.PutData(VString(kScrapKind), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void ToolKitPictureLibrary::C_ON_DROP(runtime8zLink* ioLink)
{
    // The pasteboard of the drop the form is taking.
    ToolKitPictureLibrary* page = PicturePage();
    VDragContext* drag = GetApplicationDragContext();
    // A drop without a parameter is passed on as -1 and adds a new picture; a parameter of 12
    // replaces the contents of picture 12.
    if (page != nullptr && drag != nullptr)
        page->DropPicture(ParamCount(ioLink) >= 1 ? LongParam(ioLink, 1) : -1, drag->GetScrap());
}

}   // namespace ovak

// The object library window: the chooser of the library's items with
// their categories, thumbnails built one per timer tick, the pasteboard
// and drag of items, the edit commands, keys, renaming and the context
// menu's two project methods.
#include "formeditor/objectlib/VObjectLibWindowDelegate.h"

#include <algorithm>

#include "database/V8ZDatabase.h"
#include "formeditor/objectlib/VObjectLibConversion.h"
#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/detail/VObjectLibForms.h"
#include "formeditor/objectlib/VObjectLibManager.h"
#include "forms/objects/framed/VFormObject_Chooser.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/library/V8ZDatabase_Library.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPopUpList.h"
#include "platform/gui/VScrap.h"
#include "values/VLocalizedStrings.h"
#include "values/calling/VCommandParams.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

const VString kObjWin_DialogName("ObjectLibrary_User");
// The name is matched twice: when the window opens its objects, to find the chooser to take over,
// and in DoUserAction, to recognise a click in it.
const VString kObjWin_Chooser("C_ObjectList_Chooser#");
const VString kObjWin_Categories("C_CategoryList");
// Names under which CreateAndShow registers the two menu methods with the dialog database; the
// destructor of the last open window takes them out again.
const VString kObjWin_InfosMethod("C_OL_GET_CHOOSER_INFOS");
const VString kObjWin_ExecuteMethod("C_OL_EXECUTE_METHOD");
constexpr uint32_t kObjWin_WindowOptions = 64;
constexpr int kObjWin_Strings = 600;
constexpr int kObjWin_String_RenamePrompt = 8;

// A chooser item carrying one library item (retained).
class objwin_ChooserItem : public VAdvancedChooserItem {
public:
    // The base class gets no data of its own; the library item is kept in fItem, so it lives at
    // least as long as this chooser item.
    explicit objwin_ChooserItem(VObjectLibItem* inItem) : VAdvancedChooserItem(nullptr)
    {
        SetRefCountableUserData(inItem);
    }
    // Retains the new data and releases the old one; the same data twice
    // changes nothing.
    void SetRefCountableUserData(VObjectLibItem* inItem)
    {
        if (inItem == fItem.Get())
            return;
        fItem = inItem;
    }
    // The pointer is borrowed. A caller that goes on using the item after this chooser item is
    // deleted must take its own reference.
    VObjectLibItem* GetItem() const { return fItem.Get(); }

private:
    VRefPtr<VObjectLibItem> fItem;
};

// Null for a null pointer as well as for a chooser item of another class, so callers test the
// result and need no check before the call.
VObjectLibItem* objwin_ItemOf(VAdvancedChooserItem* inItem)
{
    auto* item = dynamic_cast<objwin_ChooserItem*>(inItem);
    return item != nullptr ? item->GetItem() : nullptr;
}

// The library windows open now, the last shown first: the context menu's
// methods act on the front one.
std::vector<VObjectLibWindowDelegate*>& objwin_Windows()
{
    // The pointers are not owned. A delegate enters the list in CreateAndShow and is taken out by
    // its destructor, so no entry outlives its object.
    static std::vector<VObjectLibWindowDelegate*> windows;
    return windows;
}

// A document has one window at most: an existing one is shown again and moved to the front of the
// list, otherwise one is created. For an existing window the answer is true whatever Show returns.
bool objwin_ShowWindow(VObjectLibDoc* ioDocument)
{
    if (V8ZDialog* window = ioDocument->GetWindow()) {
        (void)window->Show();
        auto& windows = objwin_Windows();
        if (auto* delegate = VObjectLibWindowDelegate::FromDialog(window)) {
            // Erasing before inserting keeps a delegate in the list once, so the destructor's test
            // for the last window stays right.
            windows.erase(std::remove(windows.begin(), windows.end(), delegate), windows.end());
            windows.insert(windows.begin(), delegate);
        }
        return true;
    }
    return VObjectLibWindowDelegate::CreateAndShow(ioDocument) != nullptr;
}

// Writes through pointer parameter inNumber; a failed write reports the
// error of the kind it stands for (inKind). False when there is no such
// parameter or the write failed.
bool objwin_WritePointer(runtime8zLink* ioLink, int inNumber, uint8_t inKind,
                         const std::function<EDataSourceError(VDataSource&)>& inSet)
{
    // Parameters count from 1: with two given, number 3 is refused here, and that false ends the
    // chain of writes in GetContextualMenuInfos.
    if (ioLink->fParameterCount < inNumber)
        return false;
    // The created data source comes with a reference that AdoptRef takes over, so it is released
    // on return. A null one counts as a failed write.
    VRefPtr<VDataSource> target = AdoptRef(CreateDataSourceFromPointerParam(ioLink, inNumber));
    return target && ReportDataSourceError(ioLink->fBlock, inSet(*target), inKind);
}

}   // namespace

// The one test for usable pasteboard data, shared by drop, paste, the edit command status and the
// context menu, so that they agree on what can be added.
bool IsDataAvailableForScraping(const V8ZDatabase* inDatabase, const VScrap& inScrap)
{
    return objlib_detail::ScrapHasFormObjects(inDatabase, inScrap);
}

// Order of the shown list. Chooser items without a library item come first and two of them count
// as equal, which keeps the order strict. Full names are compared when both items have one,
// otherwise the raw names.
bool VChooserItem_CompareProc1(VAdvancedChooserItem* const& inA, VAdvancedChooserItem* const& inB)
{
    const VObjectLibItem* a = objwin_ItemOf(inA);
    const VObjectLibItem* b = objwin_ItemOf(inB);
    if (a == nullptr || b == nullptr)
        return a == nullptr && b != nullptr;
    if (!a->GetFullName().IsEmpty() && !b->GetFullName().IsEmpty())
        return a->GetFullName().CompareToString(b->GetFullName(), false) == CR_SMALLER;
    return a->GetRawName().CompareToString(b->GetRawName(), false) == CR_SMALLER;
}

// A temporary chooser with the window's cell size works out the thumbnail size, so the result is
// the same as in a window though none need be open.
void VObjectLibWindowDelegate::GetDefaultThumbSizes(int32_t& outWidth, int32_t& outHeight)
{
    VAdvancedChooser chooser;
    chooser.SetCellSize(kCellWidth, kCellHeight);
    chooser.GetThumbSizes(outWidth, outHeight);
}

// Until this has run, the document class does not have objwin_ShowWindow as its way to show a
// library.
void VObjectLibWindowDelegate::Install() { VObjectLibDoc::SetWindowPresenter(&objwin_ShowWindow); }

// The delegate starts on a chooser of its own, so fChooser is never null: it points to this one
// or, while the window has its object open, to the window's.
VObjectLibWindowDelegate::VObjectLibWindowDelegate(VObjectLibDoc* inDocument)
    : fDocument(inDocument), fOwnChooser(std::make_unique<VAdvancedChooser>()), fChooser(fOwnChooser.get())
{}

// Removing itself from the list must come before the test for an empty list, or the last window
// would still count itself and leave the menu methods registered.
VObjectLibWindowDelegate::~VObjectLibWindowDelegate()
{
    auto& windows = objwin_Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    // The context menu's methods go with the last library window.
    if (windows.empty() && gDatabase_dial8z != nullptr) {
        gDatabase_dial8z->RegisterProjectMethodPatch(kObjWin_InfosMethod, nullptr);
        gDatabase_dial8z->RegisterProjectMethodPatch(kObjWin_ExecuteMethod, nullptr);
    }
    // No chooser keeps anything of the delegate: the window's is left, and
    // the own one goes without telling it.
    _UseChooser(fOwnChooser.get());
    // The chooser holds the address of fList, so it is detached before the items are deleted.
    fChooser->SetList(nullptr);
    fChooser->SetDataProvider(nullptr);
    _DeleteList();
}

// Called on each change of chooser and again before the window shows. It sets values only, so
// repeating it does no harm.
void VObjectLibWindowDelegate::_SetUpChooser()
{
    fChooser->SetTipsEnable(true);
    fChooser->SetDisplayMode(VAdvancedChooser::kMode_Thumbnails);
    fChooser->SetMultipleSelection(true);
    // These three calls make the chooser call back into this delegate. _UseChooser takes them back
    // from the chooser it leaves.
    fChooser->SetDataProvider(this);
    fChooser->SetScrapDragInterface(this);
    fChooser->SetUserInteractionInterface(this);
    fChooser->SetBackgroundColor(1, VColor(0xFF, 0xFF, 0xFF));
    fChooser->SetCellSize(kCellWidth, kCellHeight);
}

// Moves the list, the selection and the current item from one chooser to another. The items
// themselves stay in fList, so the saved pointers remain valid across the move. A null chooser or
// the one already in use changes nothing.
void VObjectLibWindowDelegate::_UseChooser(VAdvancedChooser* inChooser)
{
    if (inChooser == nullptr || inChooser == fChooser)
        return;
    // Selection and current position are read first, because DeselectAll and the detached list
    // below would lose them.
    std::vector<VAdvancedChooserItem*> selection;
    (void)fChooser->BuildSelection(selection);
    const int32_t current = fChooser->GetCurrent();
    VAdvancedChooser* left = fChooser;
    // The chooser left behind may live on or be destroyed later. Without list and interfaces it
    // can no longer reach this delegate or its items.
    left->DeselectAll();
    left->SetList(nullptr);
    left->SetDataProvider(nullptr);
    left->SetScrapDragInterface(nullptr);
    left->SetUserInteractionInterface(nullptr);
    fChooser = inChooser;
    _SetUpChooser();
    fChooser->SetList(&fList);
    for (VAdvancedChooserItem* item : selection)
        if (const int32_t at = fChooser->FindPos(item); at >= 0)
            fChooser->SetCurrentByIndex(at, false);
    // The current item is set after the selection, and only if the position still exists; an empty
    // list or a position of -1 leaves none set here.
    if (current >= 0 && current < fChooser->GetCount())
        fChooser->SetCurrentByIndex(current, true);
}

// The chooser is already going, so unlike in _UseChooser no call is made on it and its selection
// is not carried over. The delegate's own chooser takes the list again; notice of that one's own
// end is ignored.
void VObjectLibWindowDelegate::IAdvancedChooser_ChooserDestroyed(VAdvancedChooser* inChooser)
{
    if (inChooser != fChooser || inChooser == fOwnChooser.get())
        return;
    fChooser = fOwnChooser.get();
    _SetUpChooser();
    fChooser->SetList(&fList);
}

// The window's chooser exists only once the form object is opened. From here on the list is shown
// by it; an object of another name or class leaves the present chooser in use.
void VObjectLibWindowDelegate::DoWindowObjectOpened(V8ZDialog*, const VString& inObjectName, VFormObject* inObject)
{
    auto* object = dynamic_cast<VFormObject_Chooser*>(inObject);
    if (object != nullptr && inObjectName.EqualToString(kObjWin_Chooser, true))
        _UseChooser(object->GetChooser());
}

// Deletes the chooser items, which release their library items; the document's own references are
// untouched. No chooser may still use the list when this is called.
void VObjectLibWindowDelegate::_DeleteList()
{
    for (VAdvancedChooserItem* item : fList)
        delete item;
    fList.clear();
}

// Null for a null dialog and for a dialog whose delegate is of another class.
VObjectLibWindowDelegate* VObjectLibWindowDelegate::FromDialog(V8ZDialog* inDialog)
{
    return inDialog != nullptr ? dynamic_cast<VObjectLibWindowDelegate*>(inDialog->GetDelegate()) : nullptr;
}

// Creates the dialog and its delegate, links both with the document and shows the window. Once the
// dialog exists, the delegate belongs to it and deletes itself in DoDialogDestroyed.
V8ZDialog* VObjectLibWindowDelegate::CreateAndShow(VObjectLibDoc* inDocument)
{
    if (inDocument == nullptr || gDatabase_dial8z == nullptr)
        return nullptr;
    auto* delegate = new VObjectLibWindowDelegate(inDocument);
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, kObjWin_DialogName, delegate, nullptr);
    if (dialog == nullptr) {
        // Without a dialog no DoDialogDestroyed will come, so the delegate is deleted by hand.
        delete delegate;
        return nullptr;
    }
    delegate->fDialog = dialog;
    inDocument->SetWindow(dialog);
    // Placed in front before Show, so the menu methods find this delegate as soon as the window is
    // up.
    objwin_Windows().insert(objwin_Windows().begin(), delegate);
    gDatabase_dial8z->RegisterProjectMethodPatch(kObjWin_InfosMethod, &GetContextualMenuInfos);
    gDatabase_dial8z->RegisterProjectMethodPatch(kObjWin_ExecuteMethod, &CallSelectedMethodFromContextualMenu);
    const bool shown = dialog->Show(V8ZDialog::kWindow_Editor, kObjWin_WindowOptions);
    // The window holds the dialog while it shows.
    dialog->Release();
    if (!shown) {
        // The release above may already have destroyed dialog and delegate, so only the document
        // is touched here: it must not keep a pointer to the dialog.
        inDocument->SetWindow(nullptr);
        return nullptr;
    }
    return dialog;
}

// ---- Dialog events

void VObjectLibWindowDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    // The list stays empty for a library without categories. Otherwise "All objects" comes first:
    // two categories give three rows.
    std::vector<VString> categories;
    if (fDocument != nullptr && !fDocument->GetCategories().empty()) {
        categories.push_back(gs("OL_AllObjects", "All objects"));
        for (const VString& category : fDocument->GetCategories())
            categories.push_back(category);
    }
    inDialog->SetTextArray(kObjWin_Categories, categories);
    // Rows count from 1, so this selects "All objects", which matches the unfiltered list that
    // DoDialogWillShow builds.
    if (!categories.empty())
        inDialog->SetArraySelection(kObjWin_Categories, 1);
    inDialog->StartTimer(1, 0);
}

// The empty category passed here matches no filter, so the window opens with the whole library.
void VObjectLibWindowDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    _SetUpChooser();
    _FilterListByCategory(inDialog, VString());
    VString title = gs("OL_ObjectLibrary", "Object Library");
    // Only a library that is not the standard one adds its database's name, as in "Object Library
    // : Shapes" for a database named Shapes.
    if (fDocument != nullptr && !fDocument->IsStandard() && fDocument->GetDatabase() != nullptr) {
        VString name;
        fDocument->GetDatabase()->GetName(name, true);
        title.AppendCString(" : ");
        title.AppendString(name);
    }
    inDialog->SetWindowTitle(title);
}

void VObjectLibWindowDelegate::DoDialogWillClose(V8ZDialog* inDialog)
{
    inDialog->SetSaveWindowBounds(true);
    // The window's chooser goes with the window, which closes first.
    _UseChooser(fOwnChooser.get());
}

// The chooser lets go of the list before the items are deleted. The delegate itself lives on until
// DoDialogDestroyed, with a null fDocument that the other methods test for.
void VObjectLibWindowDelegate::DoDialogClosed(V8ZDialog*)
{
    _UseChooser(fOwnChooser.get());
    fChooser->SetList(nullptr);
    if (fDocument != nullptr) {
        // CloseLibrary takes the document out of the registry and with it the registry's
        // reference, so the window is unset before that call and the document is not used after
        // it.
        fDocument->SetWindow(nullptr);
        VObjectLibManager::CloseLibrary(fDocument);
    }
    fDocument = nullptr;
    _DeleteList();
}

// Nothing may use the delegate after this call; its destructor also takes it off the list of open
// windows.
void VObjectLibWindowDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

// Builds one thumbnail per tick to keep the window responsive. From -1, a list of three is worked
// at positions 0, 1 and 2; the fourth tick finds 3 out of range, stops the timer and goes back to
// -1 for the next run.
void VObjectLibWindowDelegate::DoDialogTimer(V8ZDialog* inDialog)
{
    if (fList.empty()) {
        inDialog->StopTimer();
        fCurrentChooserItem = -1;
        return;
    }
    ++fCurrentChooserItem;
    if (fCurrentChooserItem < 0 || size_t(fCurrentChooserItem) >= fList.size() ||
        fList[size_t(fCurrentChooserItem)] == nullptr) {
        inDialog->StopTimer();
        fCurrentChooserItem = -1;
        return;
    }
    VAdvancedChooserItem* item = fList[size_t(fCurrentChooserItem)];
    int32_t width = 0, height = 0;
    fChooser->GetThumbSizes(width, height);
    bool valid = false;
    // The picture comes with a reference to be released by the receiver, hence AdoptRef.
    VRefPtr<VPictureData> thumbnail = AdoptRef(IAdvancedChooser_GetThumbnail(fChooser, item, width, height, valid));
    // An item whose picture could not be built keeps what it had, and the run goes on with the
    // next one.
    if (valid)
        item->SetCachedThumbnail(thumbnail.Get());
}

void VObjectLibWindowDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    // The category is passed on as text. "All objects" is not normally a category of the document,
    // so the filter finds no match and shows the whole list.
    if (inActionName == kObjWin_Categories) {
        std::vector<VString> categories;
        const int32_t current = inDialog->GetArraySelection(kObjWin_Categories);
        VString category;
        // Rows count from 1 and the array from 0: row 3 reads categories[2], the library's second
        // category. No chosen row leaves the category empty.
        if (inDialog->GetTextArray(kObjWin_Categories, categories) && current >= 1 &&
            size_t(current) <= categories.size())
            category = categories[size_t(current - 1)];
        _FilterListByCategory(inDialog, category);
        return;
    }
    if (inActionName == kObjWin_Chooser)
        (void)_UpdateInfos(inDialog, fChooser->GetCurrent());
}

// ---- Filtering

void VObjectLibWindowDelegate::_FilterListByCategory(V8ZDialog* inDialog, const VString& inCategory)
{
    // The category list is disabled while the items are replaced and enabled again at the end.
    if (inDialog != nullptr)
        inDialog->SetEnabled(kObjWin_Categories, false, false);
    int32_t width = 0, height = 0;
    fChooser->GetThumbSizes(width, height);
    fChooser->DeselectAll();
    // The chooser must drop its selection and list before _DeleteList below frees the old items,
    // or it would hold freed pointers.
    fChooser->SetList(nullptr);
    // Takes the document's own spelling of the category. A name the document does not have leaves
    // the filter empty, which means no filtering.
    VString filter;
    if (fDocument != nullptr)
        for (const VString& category : fDocument->GetCategories())
            if (category.EqualToString(inCategory, false))
                filter = category;
    fCurrentCategory = filter;
    std::vector<VAdvancedChooserItem*> list;
    if (fDocument != nullptr) {
        for (const auto& item : fDocument->GetItems()) {
            if (!filter.IsEmpty() && !item->GetCategory().EqualToString(filter, false))
                continue;
            // Chooser items are made anew on each filtering; only the library item with its
            // thumbnail lasts from one list to the next.
            auto* chooserItem = new objwin_ChooserItem(item.Get());
            // A thumbnail of another size is built again.
            VPictureData* cached = item->GetCachedThumbnail();
            if (cached == nullptr || cached->GetWidth() != width || cached->GetHeight() != height) {
                item->SetThumbnailDirty();
                chooserItem->SetCachedThumbnail(nullptr);
            }
            list.push_back(chooserItem);
        }
    }
    _DeleteList();
    std::stable_sort(list.begin(), list.end(), VChooserItem_CompareProc1);
    // The contents move but fList keeps its address, which is what the chooser is given.
    fList = std::move(list);
    fChooser->SetList(&fList);
    // The next tick starts again at position 0, since the old position belonged to the replaced
    // list.
    fCurrentChooserItem = -1;
    if (inDialog != nullptr)
        inDialog->StartTimer(1, 0);
    (void)_UpdateInfos(inDialog, 0);
    if (inDialog != nullptr)
        inDialog->SetEnabled(kObjWin_Categories, false, true);
}

// False only when the chooser has no list. An index outside the list, such as 0 in an empty one,
// leaves the current item alone but still asks the dialog to synchronize.
bool VObjectLibWindowDelegate::_UpdateInfos(V8ZDialog* inDialog, int32_t inIndex)
{
    if (fChooser->GetList() == nullptr)
        return false;
    // -1: behind the last item, which leaves the current one.
    if (inIndex >= 0 && inIndex < fChooser->GetCount())
        fChooser->SetCurrentByIndex(inIndex, true);
    if (inDialog != nullptr)
        inDialog->AskSynchronize();
    return true;
}

// ---- Data provider

VString VObjectLibWindowDelegate::IAdvancedChooser_GetTitle(VAdvancedChooser*, VAdvancedChooserItem* inItem)
{
    const VObjectLibItem* item = objwin_ItemOf(inItem);
    return item != nullptr ? item->GetDisplayName() : VString();
}

VString VObjectLibWindowDelegate::IAdvancedChooser_GetTipsString(VAdvancedChooserItem* inItem) const
{
    const VObjectLibItem* item = objwin_ItemOf(inItem);
    if (item == nullptr)
        return VString();
    // An item without a tip of its own shows its display name instead.
    return item->GetTip().IsEmpty() ? item->GetDisplayName() : item->GetTip();
}

// Compares raw names only, unlike VChooserItem_CompareProc1, which orders the list and prefers
// full names. Items without a library item count as equal to any other.
int VObjectLibWindowDelegate::IAdvancedChooser_Compare(VAdvancedChooserItem* inA, VAdvancedChooserItem* inB) const
{
    const VObjectLibItem* a = objwin_ItemOf(inA);
    const VObjectLibItem* b = objwin_ItemOf(inB);
    if (a == nullptr || b == nullptr)
        return 0;
    switch (a->GetRawName().CompareToString(b->GetRawName(), false)) {
        case CR_SMALLER:
            return -1;
        case CR_BIGGER:
            return 1;
        default:
            return 0;
    }
}

// The caller receives a reference of its own and must release it. outValid is false without a
// library item; for a newly built picture GetThumbnail can change it.
VPictureData* VObjectLibWindowDelegate::IAdvancedChooser_GetThumbnail(VAdvancedChooser*, VAdvancedChooserItem* inItem,
                                                                      int32_t inWidth, int32_t inHeight, bool& outValid)
{
    outValid = false;
    VObjectLibItem* item = objwin_ItemOf(inItem);
    if (item == nullptr)
        return nullptr;
    outValid = true;
    // A cached picture is reused unless it is marked dirty. Its size is not compared here: the
    // filtering marks pictures of another size dirty beforehand.
    VRefPtr<VPictureData> thumbnail = item->GetCachedThumbnail() == nullptr || item->IsThumbnailDirty()
                                          ? item->GetThumbnail(inWidth, inHeight, outValid)
                                          : VRefPtr<VPictureData>(item->GetCachedThumbnail());
    return thumbnail.Forget();
}

bool VObjectLibWindowDelegate::IAdvancedChooser_SetDirty(VAdvancedChooserItem* inItem)
{
    VObjectLibItem* item = objwin_ItemOf(inItem);
    if (item == nullptr)
        return false;
    // The mark is on the library item, so the next request for its thumbnail builds the picture
    // again instead of using the cached one.
    item->SetThumbnailDirty();
    return true;
}

// ---- Pasteboard and drag

void VObjectLibWindowDelegate::IAdvancedChooser_PutSelectionToScrap(
    VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>& inSelection, VScrap* ioScrap)
{
    // A null scrap stands for the public pasteboard, which is how the menu's copy and cut call
    // this.
    VScrap& scrap = ioScrap != nullptr ? *ioScrap : VScrap::GetPublicScrap();
    // Cleared once before the loop, because the chosen items each add their data to the same
    // scrap.
    scrap.ClearAllData();
    if (fDocument != nullptr) {
        // The database's UUID goes along with the items, so that a reader can tell which library
        // they come from.
        const VString uuid = objlib_detail::DatabaseUUIDText(fDocument->GetDatabase());
        const std::string text = uuid.ToStdString();
        (void)scrap.PutData(VString(kObjLibScrapKind_ObjectLibrary), text.data(), text.size());   // checked by readers
    }
    for (VAdvancedChooserItem* chosen : inSelection)
        if (const VObjectLibItem* item = objwin_ItemOf(chosen))
            (void)item->CopyToScrap(scrap);
}

void VObjectLibWindowDelegate::IAdvancedChooser_BuildDragImage(VAdvancedChooser*,
                                                               const std::vector<VAdvancedChooserItem*>& inSelection,
                                                               VRefPtr<VPictureData>& outPicture)
{
    // The first chosen item that has a cached thumbnail gives the image, even for several items.
    // The picture stays null when none of them has been built yet.
    outPicture = nullptr;
    for (VAdvancedChooserItem* chosen : inSelection)
        if (const VObjectLibItem* item = objwin_ItemOf(chosen); item != nullptr && item->GetCachedThumbnail()) {
            outPicture = item->GetCachedThumbnail();
            return;
        }
}

// A drop needs a modifiable library, form objects in the scrap and the layout editor's bag, from
// which the origin is judged.
bool VObjectLibWindowDelegate::IAdvancedChooser_AcceptDrop(VAdvancedChooser*, const VScrap& inScrap)
{
    if (fDocument == nullptr || !fDocument->IsModifiable() ||
        !IsDataAvailableForScraping(fDocument->GetDatabase(), inScrap))
        return false;
    VValueBag source;
    if (!inScrap.GetBag(VString(kObjLibScrapKind_LayoutEditor), source))
        return false;
    // Objects of the library itself are not dropped back on it.
    const VObjectLibConversion& conversion = objectlib_GetConversion();
    // When no function for this test is set, the origin is not checked and the drop is accepted.
    return conversion.fIsFromDatabase == nullptr || !conversion.fIsFromDatabase(fDocument->GetDatabase(), source);
}

uint32_t
VObjectLibWindowDelegate::IAdvancedChooser_GetEditCommandsStatus(VAdvancedChooser*,
                                                                 const std::vector<VAdvancedChooserItem*>& inSelection)
{
    // True only with a document, so the paste test below can use fDocument without checking it
    // again.
    const bool modifiable = fDocument != nullptr && fDocument->IsModifiable();
    uint32_t status = 0;
    // For example, a read-only library with a selection offers Copy alone; a modifiable one
    // without a selection offers at most Paste.
    if (!inSelection.empty()) {
        status |= VAdvancedChooser::kStatus_Copy;
        if (modifiable)
            status |= VAdvancedChooser::kStatus_Cut | VAdvancedChooser::kStatus_Clear;
    }
    if (modifiable && IsDataAvailableForScraping(fDocument->GetDatabase(), VScrap::GetPublicScrap()))
        status |= VAdvancedChooser::kStatus_Paste;
    return status;
}

// Deletes the chooser items of the selection, so the caller must not use those pointers
// afterwards. It asks no question itself; the Delete key does that before calling.
void VObjectLibWindowDelegate::IAdvancedChooser_DoClear(VAdvancedChooser*,
                                                        const std::vector<VAdvancedChooserItem*>& inSelection)
{
    if (fDocument == nullptr || !fDocument->IsModifiable())
        return;
    for (VAdvancedChooserItem* chosen : inSelection) {
        if (VObjectLibItem* item = objwin_ItemOf(chosen)) {
            // Holds the library item through its removal, even when the document gives up its own
            // reference.
            VRefPtr<VObjectLibItem> keep(item);
            (void)fDocument->RemoveEntry(*item);
        }
        // The item leaves the chooser first, then fList, and is deleted last, so neither is left
        // with a freed pointer.
        fChooser->Delete(chosen, false);
        fList.erase(std::remove(fList.begin(), fList.end(), chosen), fList.end());
        delete chosen;
        (void)_UpdateInfos(fDialog, -1);
    }
    fChooser->SetList(&fList);
    fChooser->DeselectAll();
}

void VObjectLibWindowDelegate::IAdvancedChooser_DoPaste(VAdvancedChooser*, VScrap* inScrap)
{
    VScrap& scrap = inScrap != nullptr ? *inScrap : VScrap::GetPublicScrap();
    if (fDocument == nullptr || !fDocument->IsModifiable() ||
        !IsDataAvailableForScraping(fDocument->GetDatabase(), scrap))
        return;
    VRefPtr<VObjectLibItem> item;
    // Set before AddEntry, so that an error it raises can be told from a plain refusal, which ends
    // without a message.
    StErrorMark mark;
    // Success needs both a true answer and an item, since the code below builds a chooser item
    // from it.
    if (!fDocument->AddEntry(&scrap, &item) || !item) {
        // A refusal with a reason (an object's method file that could not
        // be written) is said to the user.
        if (mark.HasErrors()) {
            VString message = gs("OL_ObjectsNotAdded", "The objects could not be added to the library.");
            const VErrorBase* last = VErrorContext::Current().GetLast();
            // The reason follows in brackets and quotes, as in: The objects could not be added to
            // the library. ("Disk full").
            if (last != nullptr && !last->GetMessage().IsEmpty()) {
                message.AppendString(VString(" (\""));
                message.AppendString(last->GetMessage());
                message.AppendString(VString("\")"));
            }
            // The text has been copied into the message by now; the error object is not used after
            // the errors are dropped.
            mark.Drop();
            attention(message, nullptr);
        }
        return;
    }
    auto* chooserItem = new objwin_ChooserItem(item.Get());
    fList.push_back(chooserItem);
    std::stable_sort(fList.begin(), fList.end(), VChooserItem_CompareProc1);
    fChooser->SetList(&fList);
    // Looked up only after sorting, because the item appended at the end may have moved anywhere
    // in the list.
    const int32_t position = fChooser->FindPos(chooserItem);
    fChooser->SetCurrentByIndex(position, true);
    (void)_UpdateInfos(fDialog, position);
    // Starts the ticks again, as the timer stops once the list is worked through and the new item
    // has no thumbnail in the window yet.
    if (fDialog != nullptr)
        fDialog->StartTimer(1, 0);
}

bool VObjectLibWindowDelegate::IAdvancedChooser_DoKey(VAdvancedChooser*, uint16_t inKeyCode, uint32_t inModifiers)
{
    // Both keys remove the selection after a question. The answer is false in any case, even when
    // items were removed or the library is read-only.
    if (inKeyCode == _VChooser::kKey_Delete || inKeyCode == _VChooser::kKey_Backspace) {
        std::vector<VAdvancedChooserItem*> selection;
        if (fDocument != nullptr && fDocument->IsModifiable() && fChooser->BuildSelection(selection) > 0) {
            const VString question = gs("DelObjectFromObjectsLibrary", "Remove the selected objects?");
            if (daccord(nullptr, question, VString()))
                IAdvancedChooser_DoClear(fChooser, selection);
        }
        return false;
    }
    // The chooser handles the key first, so GetCurrent below gives the position after the move.
    const bool handled = fChooser->DoChooserKey(inKeyCode, inModifiers);
    // Home and the four arrows (codes 0x24 to 0x28) move the current item.
    if (inKeyCode >= _VChooser::kKey_Home && inKeyCode <= _VChooser::kKey_Down)
        (void)_UpdateInfos(fDialog, fChooser->GetCurrent());
    return handled;
}

// ---- Renaming and the context menu

void VObjectLibWindowDelegate::DoRenameSelectedItem()
{
    std::vector<VAdvancedChooserItem*> selection;
    if (fDocument == nullptr || !fDocument->IsModifiable() || fChooser->BuildSelection(selection) == 0)
        return;
    VObjectLibItem* item = objwin_ItemOf(selection.front());
    if (item == nullptr)
        return;
    VString prompt;
    gs(prompt, kObjWin_Strings, kObjWin_String_RenamePrompt);
    // The present name is offered for editing. Cancelling or emptying it leaves the item as it
    // was.
    VString answer = item->GetDisplayName();
    if (!Ask(prompt, VString(), answer, nullptr) || answer.IsEmpty())
        return;
    if (!fDocument->RenameEntry(*item, answer))
        return;
    // Applies the typed name exactly when the renaming left the display name different from it.
    if (!answer.EqualToStringRaw(item->GetDisplayName()))
        item->SetDisplayName(answer);
}

// Shared by the context menu and the project method, so both act alike. An unknown command does
// nothing.
void VObjectLibWindowDelegate::ExecuteMenuCommand(const VString& inCommand)
{
    std::vector<VAdvancedChooserItem*> selection;
    (void)fChooser->BuildSelection(selection);
    if (inCommand == VString("copy_current_item")) {
        IAdvancedChooser_PutSelectionToScrap(fChooser, selection, nullptr);
    } else if (inCommand == VString("cut_current_item")) {
        // Copying must come first, since clearing deletes the chooser items the selection points
        // to.
        IAdvancedChooser_PutSelectionToScrap(fChooser, selection, nullptr);
        IAdvancedChooser_DoClear(fChooser, selection);
    } else if (inCommand == VString("clear_current_item")) {
        IAdvancedChooser_DoClear(fChooser, selection);
    } else if (inCommand == VString("paste_clipboard")) {
        IAdvancedChooser_DoPaste(fChooser, nullptr);
    } else if (inCommand == VString("rename_current_item")) {
        DoRenameSelectedItem();
    } else if (inCommand.BeginsWith(VString("cat_")) && fDialog != nullptr) {
        VString number;
        // Positions count from 1, so the number starts at 5, after "cat_". For "cat_3" the length
        // is 5 - 4 = 1, the number 3, and the row categories[2]. Numbers outside the rows do
        // nothing.
        inCommand.GetSubString(5, inCommand.GetLength() - 4, number);
        std::vector<VString> categories;
        const int32_t n = number.GetLong();
        if (fDialog->GetTextArray(kObjWin_Categories, categories) && n >= 1 && size_t(n) <= categories.size())
            _FilterListByCategory(fDialog, categories[size_t(n - 1)]);
    }
}

void VObjectLibWindowDelegate::DoObjectMouseEvent(V8ZDialog*, VFormObject*, VMouseEvent& ioEvent)
{
    if (ioEvent.IsContextualClick())
        DoContextMenu(&ioEvent.GetPosition());
}

// Builds the menu, lets the user choose and passes the command on. Entries that do not apply are
// shown disabled rather than left out.
void VObjectLibWindowDelegate::DoContextMenu(const VPoint* inWhere)
{
    if (fDocument == nullptr)
        return;
    const bool modifiable = fDocument->IsModifiable();
    const bool pasteable = IsDataAvailableForScraping(fDocument->GetDatabase(), VScrap::GetPublicScrap());
    const bool selected = fChooser->GetSelectedCount() > 0;
    struct Entry {
        const char* command;
        const char* title;
        bool enabled;
    };
    const Entry edits[] = {
        {"copy_current_item", "Copy", selected},
        {"cut_current_item", "Cut", selected && modifiable},
        {"clear_current_item", "Clear", selected && modifiable},
        {"paste_clipboard", "Paste", modifiable && pasteable},
        {"rename_current_item", "Rename", selected && modifiable},
    };
    // Items and commands run in parallel: the index chosen in one is used in the other, so
    // whatever is added to one needs an entry in the other.
    std::vector<VPopUpListItem> items;
    std::vector<VString> commands;
    for (const Entry& e : edits) {
        items.push_back({VString(e.title), e.enabled, false, false});
        commands.emplace_back(e.command);
    }
    std::vector<VString> categories;
    if (fDialog != nullptr && fDialog->GetTextArray(kObjWin_Categories, categories) && !categories.empty()) {
        items.push_back({VString(), false, false, true});
        // The separator gets an empty command to keep both lists in step. With five edit entries
        // at 0 to 4 it is 5, and "All objects" is 6 with the command "cat_1".
        commands.emplace_back();
        for (size_t i = 0; i < categories.size(); ++i) {
            // Row 0 is "All objects", marked when no filter is set; the other rows are marked when
            // they match the current category.
            const bool current = i == 0 ? fCurrentCategory.IsEmpty() : categories[i].EqualToString(fCurrentCategory);
            items.push_back({categories[i], true, current, false});
            VString command("cat_");
            command.AppendLong(int32_t(i + 1));
            commands.push_back(command);
        }
    }
    int32_t chosen = -1;
    VRect anchor;
    if (fDialog != nullptr && inWhere != nullptr) {
        const VPoint local = fDialog->GetAttachedWindow().GlobalToLocal(*inWhere);
        anchor = VRect{local.x, local.y, 0, 0};
    }
    // Without a dialog, or when the popup could not be tracked, the same choices go out as a
    // scripted question. Separators are included there, so the answer's index fits the items.
    if (fDialog == nullptr || !TrackPopUpList(fDialog->GetAttachedWindow(), anchor, items, -1, chosen)) {
        VScriptedQuestion question;
        question.fKind = EQuestionKind::kMenu;
        question.fTitle = gs("OL_ObjectLibrary", "Object Library");
        for (const VPopUpListItem& item : items)
            question.fChoices.push_back(item.fTitle);
        const VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
        chosen = answer.fCancel ? -1 : answer.fIndex;
    }
    // Checked here for both ways of choosing, since a scripted answer may name a disabled entry,
    // the separator or a row that does not exist.
    if (chosen < 0 || size_t(chosen) >= items.size() || !items[size_t(chosen)].fEnabled ||
        items[size_t(chosen)].fSeparator)
        return;
    ExecuteMenuCommand(commands[size_t(chosen)]);
}

// The link is not looked at: the methods act on the library window last shown, or on none when the
// list is empty.
VObjectLibWindowDelegate* VObjectLibWindowDelegate::_FromLink(runtime8zLink*)
{
    const auto& windows = objwin_Windows();
    return windows.empty() ? nullptr : windows.front();
}

// Fills up to five pointers: modifiable, pasteable, number of selected items, current category and
// the title for the categories. Without a library window or its document nothing is written.
void VObjectLibWindowDelegate::GetContextualMenuInfos(runtime8zLink* ioLink)
{
    VObjectLibWindowDelegate* delegate = _FromLink(ioLink);
    if (delegate == nullptr || delegate->fDocument == nullptr)
        return;
    VObjectLibDoc* doc = delegate->fDocument;
    const int32_t modifiable = doc->IsModifiable() ? 1 : 0;
    const int32_t usable = IsDataAvailableForScraping(doc->GetDatabase(), VScrap::GetPublicScrap()) ? 1 : 0;
    // A count, not a flag: three selected items give 3.
    const int32_t selected = delegate->fChooser->GetSelectedCount();
    // In order, up to the last pointer given; the first failed write ends
    // it with its error.
    const VString title = gs("OL_Categories", "Categories");
    (void)(objwin_WritePointer(ioLink, 1, CV_Long,
                               [&](VDataSource& ioTarget) { return ioTarget.SetLong(modifiable); }) &&
           objwin_WritePointer(ioLink, 2, CV_Long, [&](VDataSource& ioTarget) { return ioTarget.SetLong(usable); }) &&
           objwin_WritePointer(ioLink, 3, CV_Long, [&](VDataSource& ioTarget) { return ioTarget.SetLong(selected); }) &&
           objwin_WritePointer(ioLink, 4, CV_Text,
                               [&](VDataSource& ioTarget) { return ioTarget.SetString(delegate->fCurrentCategory); }) &&
           objwin_WritePointer(ioLink, 5, CV_Text, [&](VDataSource& ioTarget) { return ioTarget.SetString(title); }));
}

// Runs the command named by the first parameter. The menu's enabled marks are not consulted on
// this way, so clearing, pasting and renaming each check for themselves that the library is
// modifiable.
void VObjectLibWindowDelegate::CallSelectedMethodFromContextualMenu(runtime8zLink* ioLink)
{
    VObjectLibWindowDelegate* delegate = _FromLink(ioLink);
    VString command;
    if (delegate == nullptr || ioLink->fParameterCount < 1 || !GetStringParam(ioLink, 1, command))
        return;
    delegate->ExecuteMenuCommand(command);
}

}   // namespace ovak

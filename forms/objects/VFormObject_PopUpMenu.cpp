// The hierarchical pop-up menu object: the list named by its value, the
// selected item shown as its title, the menu with sub-menus popped up by a
// click, and the events of a choice.
#include <string>
#include "forms/objects/VFormEventCodes.h"

#include "forms/actions/VTreeCommands.h"
#include "forms/drawing/VIObj.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/objects/framed/VTreeTools.h"
#include "platform/gui/VTickClock.h"
#include "values/EntryAttributes8Z.h"
#include "values/context/VFormContext.h"
#include "forms/objects/VFormObjectKindList.h"
#include "forms/records/VControlKinds.h"

using namespace ovak;

namespace {

using formevent::kEvent_AfterEdit;
using formevent::kEvent_Click;
using formevent::kEvent_DataChange;
using formevent::kEvent_DoubleClick;

}   // namespace

VFormObject_PopUpMenu::~VFormObject_PopUpMenu() = default;

VWindow VFormObject_PopUpMenu::IDDL_GetParentWindow()
{
    // Without an entry context the result is a null window, which DoMouseDown checks before
    // converting coordinates.
    saisierec* entry = GetZ();
    return entry != nullptr ? entry->GetWindow() : VWindow();
}

// The object's value is a list reference number, not a pointer, so the list is looked up at each
// call. The result is borrowed: callers must not release it, and should ask again after anything
// that may change the value.
VTree* VFormObject_PopUpMenu::GetList() const
{
    int32_t reference = 0;
    if (!const_cast<VFormObject_PopUpMenu*>(this)->GetLongValue(reference) || reference == 0)
        return nullptr;
    VFormContext* context = GetFormContext();
    VTree* list = VTree::GetVTree(reference, context != nullptr ? context->GetDatabase() : nullptr);
    // A reference not found with the form's database is tried once more without one.
    if (list == nullptr)
        list = VTree::GetVTree(reference, nullptr);
    if (list != nullptr)
        list->Release();   // the registry keeps it alive while its reference is valid
    return list;
}

bool VFormObject_PopUpMenu::SetPopUpMenuSelectedItem(const VTreeItem* inItem, int32_t inPosition)
{
    // Only the position is compared, so the same position reports no change. Clearing is done with
    // a null item and -1: "none" is stored as 0, so -1 gets past this test and the clearing takes
    // effect, whereas 0 would return early when nothing is selected.
    if (inPosition == fSelectedPosition)
        return false;
    fSelectedPosition = inItem != nullptr ? inPosition : 0;
    // The serial is kept beside the position so that GetPopUpMenuSelectedItem can tell whether the
    // same item still stands there.
    fSelectedSerial = inItem != nullptr ? inItem->fSerial.Get() : 0;
    Inval(false, true);
    return true;
}

// The position counts only while the item found there has the remembered serial. If position 3 was
// chosen and an item is then inserted above it, another serial stands at 3 and the answer is 0
// with a null item. The stored fields are not changed here; DoSynchronize clears them.
int32_t VFormObject_PopUpMenu::GetPopUpMenuSelectedItem(const VTreeItem** outItem) const
{
    const VTreeItem* item = nullptr;
    if (fSelectedPosition > 0)
        if (VTree* list = GetList()) {
            item = VTreeTools::ND_GetItemByPosition(list, fSelectedPosition, false);
            // The list changed under the position: look for the item itself.
            if (item != nullptr && item->fSerial.Get() != fSelectedSerial)
                item = nullptr;
        }
    if (outItem != nullptr)
        *outItem = item;
    return item != nullptr ? fSelectedPosition : 0;
}

void VFormObject_PopUpMenu::GetTitle(VString& outTitle) const
{
    const VTreeItem* item = nullptr;
    (void)GetPopUpMenuSelectedItem(&item);
    outTitle = item != nullptr ? item->GetText() : VString();
}

// Finds the list in a fixed order: a tree built with the form, a numbered choice list, the list
// the value already names, and last one generated from the standard action. Then it applies a
// selection that was waiting in the list.
void VFormObject_PopUpMenu::SetupObject()
{
    lienobj* record = GetActiveRecord();
    saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    if (attributes != nullptr && attributes->choiceTree != nullptr) {
        // The list the form built becomes the value's: the object keeps its count.
        fOwnedList = AdoptRef(attributes->choiceTree);
        // The object has just taken over the attributes' count, so their pointer must be emptied;
        // otherwise the same count would be adopted again at the next call.
        attributes->choiceTree = nullptr;
        (void)SetLongValue(fOwnedList->GetTreeRef());
    } else if (attributes != nullptr && attributes->hasChoiceList != 0 && attributes->choiceList != 0 &&
               attributes->choiceList != -1) {
        // A choice list known only by its number: a new list of it.
        int32_t reference = 0;
        VTreeCommands::Command8Z_LoadListByID(attributes->choiceList, reference, GetDatabase());
        (void)SetLongValue(reference);
    }
    // The list is read back through the value, so one that was already named there is used in the
    // same way as one stored just above.
    VTree* list = GetList();
    if (list == nullptr) {
        // Without a list, a standard action offers its values.
        VTree* generated = CreateStdActionsTree(*this);
        // No list and no generated values leave the object empty, and its title with it.
        if (generated == nullptr)
            return;
        fOwnedList = AdoptRef(generated);
        (void)SetLongValue(generated->GetTreeRef());
        return;
    }
    // A selection the language asked for before the list was shown.
    std::vector<int32_t>& byRef = list->GetPendingSelectionByRef();
    // Both names refer to the list's own vectors, so clearing them below removes the request
    // itself. A request by reference wins over one by position, and a first entry of -1 is passed
    // over.
    std::vector<int32_t>& byPosition = list->GetPendingSelectionByPosition();
    if (!byRef.empty() && byRef.front() != -1) {
        if (const VTreeItem* item = VTreeTools::ND_GetItemByTreeItemRef(list, byRef.front()))
            (void)SetPopUpMenuSelectedItem(item, VTreeTools::ND_GetItemPosition(list, item, false));
        fListRefSeen = list->GetTreeRef();
    } else if (!byPosition.empty() && byPosition.front() != -1) {
        if (const VTreeItem* item = VTreeTools::ND_GetItemByPosition(list, byPosition.front(), false))
            (void)SetPopUpMenuSelectedItem(item, byPosition.front());
    }
    // Both requests are dropped even if only one was used or its item wasn't found, so an old
    // request can't override a later choice.
    byRef.clear();
    byPosition.clear();
}

void VFormObject_PopUpMenu::ChoiceListChanged()
{
    lienobj* record = GetActiveRecord();
    saisieatt* attributes =
        record != nullptr && record->entryAttributes != nullptr ? *record->entryAttributes : nullptr;
    // Unlike SetupObject, this leaves choiceTree in place and takes a count of its own. A null
    // tree is valid and sets the value to 0.
    VTree* list = attributes != nullptr ? attributes->choiceTree : nullptr;
    (void)SetPopUpMenuSelectedItem(nullptr, -1);
    // The attributes keep their count (the list commands read it there).
    fOwnedList = VRefPtr<VTree>(list);
    const int32_t reference = list != nullptr ? list->GetTreeRef() : 0;
    (void)SetLongValue(reference);
    // Noting the new non-zero reference keeps the next DoSynchronize from treating this list as
    // another change and setting it up again.
    fListRefSeen = reference;
    RequestInval();
}

void VFormObject_PopUpMenu::DoFormLoaded(bool inNewRecord)
{
    (void)inNewRecord;
    // This comes before the value is read, since it may store a new list reference there.
    SetupObject();
    int32_t reference = 0;
    (void)GetLongValue(reference);
    fListRefSeen = reference;
}

bool VFormObject_PopUpMenu::DoSynchronize(bool inPending)
{
    (void)inPending;
    VDSCell cell{};
    cell.fKind = CV_Undefined;
    const bool read = GetValue(cell, nullptr, true);
    // The cell serves only to learn whether the value can be read; it is disposed of at once, on
    // failure too.
    DisposeCV(&cell);
    const bool changed = IsDirty(true);
    // The selected item's list emptied: nothing is selected any more.
    if (fSelectedPosition > 0 && GetPopUpMenuSelectedItem(nullptr) == 0)
        (void)SetPopUpMenuSelectedItem(nullptr, -1);
    // A selection cleared just above has already asked for its own repaint, so returning false
    // here doesn't lose it.
    if (!read || !changed)
        return false;
    int32_t reference = 0;
    (void)GetLongValue(reference);
    // The same non-zero reference means the same list, and the selection survives. Any other value
    // leads to a new set-up.
    if (reference == 0 || reference != fListRefSeen) {
        // When no list was seen before, a selection already made is kept.
        if (fListRefSeen != 0)
            (void)SetPopUpMenuSelectedItem(nullptr, -1);
        SetupObject();
    }
    fListRefSeen = reference;
    Inval(false, true);
    return true;
}

bool VFormObject_PopUpMenu::DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem)
{
    (void)inIndex;
    // Only the choice is noted here; DoMouseDown reports it once the menu has closed. The position
    // comes from the command ID, as inIndex is not used.
    if (inItem != nullptr)
        fChosenPosition = int32_t(inItem->GetCommandID().GetLong());
    return true;
}

bool VFormObject_PopUpMenu::DoMouseDown(const VPoint& inLocal, bool inDoubleClick, bool inSecondaryButton)
{
    (void)inLocal;
    // CountClick stands first so that it sees every click, even when inDoubleClick is already
    // true.
    const bool doubleClick = CountClick(VTickClock::GetTicks()) || inDoubleClick;
    // The event is remembered for _ReportChoice, which runs later and also serves IDDL_Select.
    fPendingClickEvent = doubleClick ? kEvent_DoubleClick : kEvent_Click;
    if (inSecondaryButton)
        return true;
    fMenu = nullptr;
    VTree* list = GetList();
    if (list == nullptr || IsDimmed())
        return true;
    // One item with children is enough to make the list hierarchical, which decides below where
    // the menu opens.
    bool flat = true;
    for (const VTreeItem& item : list->GetItems())
        flat = flat && !item.HasChildren();
    const lienobj* record = GetActiveRecord();
    const VRect view = GetViewRect(-1);
    const VWindow window = IDDL_GetParentWindow();
    const VPoint origin = window.IsNull() ? VPoint{view.x, view.y} : window.LocalToGlobal(VPoint{view.x, view.y});
    const VRect global{origin.x, origin.y, view.width, view.height};
    // The reset keeps an earlier choice from being reported again when this menu is closed without
    // one.
    fChosenPosition = -1;
    fMenu =
        AdoptRef(VTreeTools::CreateVMenuFromVTree(list, record != nullptr ? record->font.GetFontName() : VString(),
                                                  record != nullptr ? record->font.GetSize() : 0, VString(), this, -1));
    VIObj description(*this);
    VColor fore, back;
    description.VIGetColor(fore, back);
    fMenu->SetTextColor(fore);
    const int32_t justification = record != nullptr ? record->font.GetJustification() : 0;
    fMenu->SetAlignment(justification == 9 ? 2 : justification == 11 ? 1 : 0);
    fMenu->SetExcludedRect(global);
    fMenu->SetMinimumWidth(global.width);
    // A flat list opens over the object with the selected item at it; a
    // hierarchical one opens below the object.
    VRefPtr<VMenu> menu = fMenu;
    // The local reference keeps the menu alive during tracking even if DoListWindowIdle empties
    // fMenu meanwhile. Positions count from 1 and the argument from 0: position 3 passes 2, and no
    // selection passes -1.
    if (flat)
        (void)menu->TrackPopUp(VPoint{global.x, global.y}, window, fSelectedPosition - 1);
    else
        (void)menu->TrackPopUp(VPoint{global.x, global.y + global.height}, window, -1);
    if (fChosenPosition > 0)
        _ReportChoice(fChosenPosition);
    Inval(false, true);
    return true;
}

// The selection is stored before any event runs, so the object's method already sees the new item.
// The order is click or double click, then after edit, then data change.
void VFormObject_PopUpMenu::_ReportChoice(int32_t inPosition)
{
    VTree* list = GetList();
    if (list == nullptr)
        return;
    const VTreeItem* item = VTreeTools::ND_GetItemByPosition(list, inPosition, false);
    const bool changed = SetPopUpMenuSelectedItem(item, inPosition);
    const lienobj* record = GetActiveRecord();
    const VString own = record != nullptr ? record->action : VString();
    VString action;
    bool hasAction = false;
    VString stored;
    // The item's own action replaces the object's only if it begins with it: an object with
    // "gotoPage" and an item with "gotoPage?value=2" run the latter. Otherwise null is passed to
    // Invoke.
    if (!own.IsEmpty() && item != nullptr && item->GetCustomData() != nullptr &&
        item->GetCustomData()->GetString(VValueBag::StKey("8Z_standard_action_name"), stored) && !stored.IsEmpty() &&
        stored.BeginsWith(own, false)) {
        action = stored;
        hasAction = true;
    }
    Invoke(fPendingClickEvent, hasAction ? &action : nullptr);
    // The standard action runs once, with the click.
    (void)CallCycle(kEvent_AfterEdit);
    // Choosing the selected item again still sends the click and the after-edit event, but no data
    // change.
    if (changed)
        (void)CallCycle(kEvent_DataChange);
}

bool VFormObject_PopUpMenu::DoKey(uint16_t inKeyCode, const VString& inText)
{
    (void)inKeyCode;
    (void)inText;
    return false;   // no list window is attached to a pop-up menu
}

void VFormObject_PopUpMenu::DoListWindowIdle()
{
    fMenu = nullptr;   // the menu of the last click
    // IDDL_Select and IDDL_Cancel only raise the request; the list window is destroyed here, so it
    // doesn't disappear while one of those calls is still running.
    if (fDropDown && fDestroyRequest) {
        fDropDown.reset();
        fDestroyRequest = false;
    }
}

void VFormObject_PopUpMenu::IDDL_Select(int32_t inIndex)
{
    fDestroyRequest = true;
    if (VTree* list = GetList()) {
        // inIndex counts the top-level items from 0, while _ReportChoice wants a position in the
        // list, hence the conversion through the item.
        const VTreeItem* item = list->GetChildAt(size_t(inIndex));
        if (item != nullptr)
            _ReportChoice(VTreeTools::ND_GetItemPosition(list, item, false));
    }
}

void VFormObject_PopUpMenu::IDDL_Cancel() { fDestroyRequest = true; }

VFormObject_runtime* VFormObject_PopUpMenu::DoDuplicate(VDuplicateFromObjectParam& ioParams, obj** inRecord)
{
    // A source that isn't accepted ends the duplication with null before any copy is made.
    if (!AcceptsDuplicateSource(ioParams.fDataSource.Get(), false))
        return nullptr;
    VFormObject_runtime* copy = VFormObject_Control::DoDuplicate(ioParams, inRecord);
    // The cast also covers a null copy. The selection and the reference seen are carried over, so
    // the copy shows the same title, and the list is shared by count rather than cloned.
    if (auto* menu = dynamic_cast<VFormObject_PopUpMenu*>(copy)) {
        menu->fListRefSeen = fListRefSeen;
        menu->fSelectedPosition = fSelectedPosition;
        menu->fSelectedSerial = fSelectedSerial;
        menu->fOwnedList = fOwnedList;
        // A copy on a variable of its own names the same list.
        int32_t reference = 0;
        // Only a copy without a given data source gets the reference written; with one, the value
        // is left to that source.
        if (!ioParams.fDataSource && GetLongValue(reference) && reference != 0)
            (void)menu->SetLongValue(reference);
    }
    return copy;
}

void VFormObject_PopUpMenu::DoPaint(VGraphicContext* inContext, bool inPrinting)
{
    (void)inPrinting;
    if (inContext == nullptr || GetActiveRecord() == nullptr)
        return;
    VIObj description(*this);
    VString title;
    GetTitle(title);
    // The title is set in a temporary description, so painting doesn't alter the object or its
    // record.
    description.fTitle = title;
    description.VIDraw(inContext, 0, GetLookHandler());
    DrawAppearance(inContext);
}

void ovak::formkind_DropDownHierarchy()
{
    // The two nulls stand where the picture controls pass a JSON name and a record builder; only
    // the maker for this control kind is supplied.
    VFormObjectKinds::Register("DropDownHierarchy", nullptr, nullptr, {kControlKind_DropDownHierarchy},
                               &MakeFormObject<VFormObject_PopUpMenu>);
}

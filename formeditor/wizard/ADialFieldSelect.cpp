// The field selection dialog and the wizard's list fillers.
#include "formeditor/wizard/detail/ADialFieldSelect.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/runtime/VDial8Z.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

VString fs_String(int inList, int inIndex, const char* inDefault)
{
    VString text;
    gs(text, inList, inIndex);
    return text.IsEmpty() ? VString(inDefault) : text;
}

int32_t fs_NextRef()
{
    // Far above the references the structure lists number from 1.
    static std::atomic<int32_t> sNext{0x40000000};
    // The counter is shared by all dialogs and atomic, so two processes filling lists at once do
    // not draw the same reference.
    return sNext.fetch_add(1);
}

// Where an item lives: its list and its index there.
struct Slot {
    VTree* list = nullptr;
    size_t index = 0;
    bool topLevel = true;
};

// Searches depth first and compares addresses only, so the wanted item itself is not read. The
// slot describes the list at this moment: adding or removing an item can make its index stale,
// which is why MoveItem searches twice.
bool fs_FindSlot(VTree* inList, const VTreeItem* inItem, Slot& outSlot, bool inTopLevel = true)
{
    if (inList == nullptr)
        return false;
    for (size_t i = 0; i < inList->GetChildCount(); ++i) {
        const VTreeItem* item = inList->GetChildAt(i);
        if (item == inItem) {
            outSlot = Slot{inList, i, inTopLevel};
            return true;
        }
        if (item->GetChildren() != nullptr && fs_FindSlot(item->GetChildren(), inItem, outSlot, false))
            return true;
    }
    return false;
}

// Positions count rows from the top, children right after their parent, and the one counter runs
// through all levels. In A, G(B, C), D, position 4 counts 3 at A, 2 at G, 1 at B and 0 at C, so C
// is found. Children of a collapsed item count too.
VTreeItem* fs_AtPosition(VTree* inList, int32_t& ioRemaining)
{
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
        VTreeItem* item = inList->GetChildAt(i);
        if (--ioRemaining == 0)
            return item;
        if (VTreeItem* found = fs_AtPosition(item->GetChildren(), ioRemaining))
            return found;
    }
    return nullptr;
}

// Copies what a field row needs but not its children. The custom data is duplicated, so the copy
// does not share its bag with the source, and the copy gets a reference of its own, because the
// same field may be chosen more than once.
VTreeItem fs_CopyField(const VTreeItem& inItem)
{
    VTreeItem copy;
    copy.fText = inItem.fText;
    copy.fIdentifier = inItem.fIdentifier;
    copy.fObject = inItem.fObject;
    copy.fFontStyle = inItem.fFontStyle;
    if (inItem.fCustomData)
        copy.fCustomData = VRefPtr<VValueBag>(new VValueBag(*inItem.fCustomData), false);
    copy.SetTreeItemRef(fs_NextRef());
    return copy;
}

// Inserts the item at the position (see wInsertFieldItemInTree); the item
// inserted.
VTreeItem* fs_InsertAt(VTree* ioTree, int32_t inPosition, VTreeItem inItem)
{
    VTreeItem* target = inPosition >= 1 ? wizard::ItemAtPosition(ioTree, inPosition) : nullptr;
    VTree* owner = ioTree;
    // The default place is the end of the top level. It holds when the position is below 1 or past
    // the last row.
    size_t index = ioTree->GetChildCount();
    Slot slot;
    // A field aimed at a group goes inside it, to the start, and a group without a child list gets
    // one first. Otherwise the new item takes the target's place in the target's own list, which
    // may be inside a group, and pushes the target down.
    if (target != nullptr && wizard::IsGroupItem(*target) && wizard::IsFieldItem(inItem)) {
        if (target->GetChildren() == nullptr) {
            VRefPtr<VTree> children(new VTree(ioTree->GetDatabase()), false);
            (void)target->SetChildren(children.Get());
        }
        owner = target->GetChildren();
        index = 0;
    } else if (target != nullptr && fs_FindSlot(ioTree, target, slot)) {
        owner = slot.list;
        index = slot.index;
    }
    auto* inserted = new VTreeItem(std::move(inItem));
    // The index counts from 0 and AddChild gets a position from 1, hence the plus one.
    owner->AddChild(inserted, int32_t(index + 1));
    return inserted;
}

}   // namespace

// ---------------------------------------------------------------------------
// List helpers

namespace wizard {

VTreeItem* FirstSelected(VTree* inList)
{
    return inList != nullptr ? VTreeTools::GetFirstSelectedItem(inList) : nullptr;
}

void DeselectAll(VTree* inList)
{
    if (inList == nullptr)
        return;
    VTreeTools::DD_DeSelectAllItems(inList, false, nullptr);
    inList->ResetPendingSelection();
}

void SelectOnly(VTree* inList, const VTreeItem* inItem)
{
    // The old selection goes even when there is no item to select, so a null item simply clears
    // the list.
    DeselectAll(inList);
    if (inList != nullptr && inItem != nullptr)
        VTreeTools::DD_SelectItem(inList, inItem, false, nullptr, true);
}

VTreeItem* ItemAtPosition(VTree* inList, int32_t inPosition)
{
    if (inPosition < 1)
        return nullptr;
    int32_t remaining = inPosition;
    // The search counts its argument down to zero, so it works on a copy.
    return fs_AtPosition(inList, remaining);
}

int32_t CountItems(VTree* inList)
{
    int32_t count = 0;
    // Children count as well, so the result is also the last position ItemAtPosition can find: 5
    // for A, G(B, C), D.
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i)
        count += 1 + CountItems(inList->GetChildAt(i)->GetChildren());
    return count;
}

void NumberItems(VTree* inList)
{
    for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
        VTreeItem* item = inList->GetChildAt(i);
        // Items that already have a reference keep it, so the dialog may call this again on a list
        // that was numbered before.
        if (item->GetTreeItemRef() == 0)
            item->SetTreeItemRef(fs_NextRef());
        NumberItems(item->GetChildren());
    }
}

bool RemoveItem(VTree* inList, const VTreeItem* inItem)
{
    Slot slot;
    if (inItem == nullptr || !fs_FindSlot(inList, inItem, slot))
        return false;
    // The slot gives a writable pointer to the item the caller named through a const one. Its
    // children are taken off before it leaves the list.
    VTreeItem* item = slot.list->GetChildAt(slot.index);
    (void)item->SetChildren(nullptr);
    slot.list->DetachChild(item, true);
    return true;
}

bool MoveItem(VTree* inList, const VTreeItem* inItem, int32_t inPosition)
{
    Slot from;
    if (inItem == nullptr || !fs_FindSlot(inList, inItem, from))
        return false;
    // The target is looked up while the moved item is still in place, because the position counts
    // the rows as the user saw them at the drop.
    VTreeItem* target = ItemAtPosition(inList, inPosition);
    // Dropped on itself, the item stays where it is, and this counts as success.
    if (target == inItem)
        return true;
    Slot to;
    const bool group = IsGroupItem(*inItem);
    if (target != nullptr && !fs_FindSlot(inList, target, to))
        return false;
    // Groups do not nest: a group stays at the top level, and a field
    // dropped on a group goes into it.
    if (group && target != nullptr && !to.topLevel)
        return false;
    // The item itself moves (its views keep it): out of its list, the
    // count now ours, and into its new place, which takes the count.
    VTreeItem* moved = from.list->GetChildAt(from.index);
    from.list->DetachChild(moved, false);
    // A position without a row, such as 0 or one past the end, moves the item to the end of the
    // top level.
    if (target == nullptr) {
        inList->AddChild(moved, 0);
        return true;
    }
    // The target may have moved up by the removal.
    if (!fs_FindSlot(inList, target, to)) {
        moved->Release();
        return false;
    }
    VTree* owner = to.list;
    size_t index = to.index;
    // A group dropped on another group is put in front of it, since only fields go inside.
    if (!group && IsGroupItem(*target)) {
        if (target->GetChildren() == nullptr) {
            VRefPtr<VTree> children(new VTree(inList->GetDatabase()), false);
            (void)target->SetChildren(children.Get());
        }
        owner = target->GetChildren();
        index = 0;
    }
    owner->AddChild(moved, int32_t(index + 1));
    return true;
}

bool IsFieldItem(const VTreeItem& inItem)
{
    // The object is the field's table and the custom number is the field number. An item with an
    // object but number 0 is neither a field nor a group, and xRebuildGroups passes over it.
    return inItem.GetObject() != nullptr && VTreeCustomData::GetCustomDataX(&inItem) != 0;
}

bool IsGroupItem(const VTreeItem& inItem) { return inItem.GetObject() == nullptr; }

}   // namespace wizard

// ---------------------------------------------------------------------------
// Inserting fields

void wInsertFieldItemInTree(VTree* ioTree, VDB8ZTableProxy*, const VTreeItem* inItem, int32_t inPosition, bool inSelect,
                            ADial8Z*)
{
    if (ioTree == nullptr || inItem == nullptr)
        return;
    // The source item stays in its list and a copy is inserted. An item that is not a field stands
    // for its direct children: those that are fields are copied, deeper levels are not, and
    // inSelect has no effect.
    if (wizard::IsFieldItem(*inItem)) {
        VTreeItem* inserted = fs_InsertAt(ioTree, inPosition, fs_CopyField(*inItem));
        if (inSelect)
            wizard::SelectOnly(ioTree, inserted);
        return;
    }
    VTree* children = inItem->GetChildren();
    if (children == nullptr)
        return;
    VTreeItem* target = inPosition >= 1 ? wizard::ItemAtPosition(ioTree, inPosition) : nullptr;
    if (target != nullptr && wizard::IsGroupItem(*target)) {
        // Each goes to the start of the group: backwards, they keep their order.
        for (size_t i = children->GetChildCount(); i-- > 0;)
            if (wizard::IsFieldItem(*children->GetChildAt(i)))
                (void)fs_InsertAt(ioTree, inPosition, fs_CopyField(*children->GetChildAt(i)));
        return;
    }
    // A position without a row becomes 0, so that each copy is appended and the order is kept.
    int32_t position = target != nullptr ? inPosition : 0;
    for (size_t i = 0; i < children->GetChildCount(); ++i) {
        if (!wizard::IsFieldItem(*children->GetChildAt(i)))
            continue;
        (void)fs_InsertAt(ioTree, position, fs_CopyField(*children->GetChildAt(i)));
        // Each copy takes the target's row and pushes the target down by one, so the next copy has
        // to aim one row lower. Fields a and b dropped on row 2 end up in rows 2 and 3, with the
        // old row 2 after them.
        if (position >= 1)
            ++position;
    }
}

// ---------------------------------------------------------------------------
// The dialog

ADialFieldSelect::ADialFieldSelect(const char* inFormName, VDB8ZTableProxy* inTable, VTree* inAvailable,
                                   VTree* inChosen, eFieldListKind inKind, AFieldGroupArray* inGroups)
    : ADial8Z(inFormName, 0), fTable(inTable), fAvailable(inAvailable), fChosen(inChosen), fGroups(inGroups),
      fKind(inTable == nullptr ? eFieldListKind_AllTables : inKind)
{}

void ADialFieldSelect::xFillAvailable()
{
    if (fAvailable == nullptr)
        return;
    // The filler numbers its items from 1, and NumberItems then gives the items still at 0 a
    // reference from the high range.
    int next = 1;
    wFillFieldTree(fTable, fKind, kFieldList_SortByName | kFieldList_NoSubTables | kFieldList_NoBlobs, fAvailable,
                   next);
    wizard::NumberItems(fAvailable);
}

void ADialFieldSelect::_aInitBefore()
{
    if (fRecord == nullptr)
        return;
    const VString kinds("tListKind");
    Dial8ZNewArrayString(fRecord, kinds);
    static const char* const kKindNames[] = {"Fields of the table", "Structure of the table", "All tables",
                                             "Related tables"};
    // The entries stand in the order of eFieldListKind, so the popup's number can be used directly
    // as fKind and back; keep the two in step.
    for (int i = 0; i < 4; ++i) {
        const std::string key = "FieldListKind_" + std::to_string(i + 1);
        Dial8ZSetArrayString(fRecord, kinds, -1, gs(key.c_str(), kKindNames[i]));
    }
    Dial8ZSetLong(fRecord, kinds, int32_t(fKind));
    // A list the caller has already filled is kept as it is.
    if (fAvailable != nullptr && fAvailable->GetChildCount() == 0)
        xFillAvailable();
    // Both lists are numbered before their references are handed to the form variables.
    wizard::NumberItems(fAvailable);
    wizard::NumberItems(fChosen);
    if (fAvailable != nullptr)
        Dial8ZSetLong(fRecord, VString("tFields"), fAvailable->GetTreeRef());
    if (fChosen != nullptr)
        Dial8ZSetLong(fRecord, VString("tGroups"), fChosen->GetTreeRef());
}

void ADialFieldSelect::_aInitAfter()
{
    if (fRecord == nullptr)
        return;
    Dial8ZSetEnable(fRecord, VString("bNewGroup"), aIsFieldGroupAllowed());
    // Without a table the kind is fixed to all tables, so there is nothing to choose and the popup
    // is hidden.
    Dial8ZShowHideVar(fRecord, VString("tListKind"), fTable != nullptr);
    xEnableButtons();
}

void ADialFieldSelect::xEnableButtons()
{
    if (fRecord == nullptr)
        return;
    // The buttons for one item follow the selection, those for all items follow the content. Code
    // that changes either has to call this again.
    Dial8ZSetEnable(fRecord, VString("bRemoveOne"), wizard::FirstSelected(fChosen) != nullptr);
    Dial8ZSetEnable(fRecord, VString("bRemoveAll"), fChosen != nullptr && fChosen->GetChildCount() > 0);
    Dial8ZSetEnable(fRecord, VString("bOne"), wizard::FirstSelected(fAvailable) != nullptr);
    Dial8ZSetEnable(fRecord, VString("bAll"), fAvailable != nullptr && fAvailable->GetChildCount() > 0);
}

bool ADialFieldSelect::xHandleFieldSelection(VTree* inAvailable, VTree* inChosen, const VString& inVariable)
{
    if (inAvailable == nullptr || inChosen == nullptr)
        return false;
    auto is = [&](const char* inName) { return inVariable.EqualToString(VString(inName), true); };
    bool acted = true;
    // Position 0 appends to the chosen list. The available item stays, and nothing checks for
    // duplicates, so a second click on the same field adds it again.
    if (is("bOne")) {
        VTreeItem* item = wizard::FirstSelected(inAvailable);
        if (item == nullptr)
            return false;
        const bool field = wizard::IsFieldItem(*item);
        wInsertFieldItemInTree(inChosen, fTable, item, 0, true, this);
        if (field) {
            // The next item of the first list is ready for the next click.
            Slot slot;
            VTreeItem* next = nullptr;
            // Looks for the next item in the same list only. After the last child of a table
            // nothing is selected, and bOne goes grey until the user picks an item.
            if (fs_FindSlot(inAvailable, item, slot) && slot.index + 1 < slot.list->GetChildCount())
                next = slot.list->GetChildAt(slot.index + 1);
            wizard::SelectOnly(inAvailable, next);
        } else {
            wizard::DeselectAll(inAvailable);
        }
    } else if (is("bAll")) {
        for (size_t i = 0; i < inAvailable->GetChildCount(); ++i)
            wInsertFieldItemInTree(inChosen, fTable, inAvailable->GetChildAt(i), 0, false, this);
    } else if (is("bNewGroup") && aIsFieldGroupAllowed()) {
        VTreeItem* group = inChosen->NewChild(fs_String(852, 18, "Group"), 0, nullptr);
        // The new group gets its reference, its editable name and an empty child list at once, so
        // fields can be dropped on it right away.
        group->SetTreeItemRef(fs_NextRef());
        group->fEditable = true;
        group->SetCollapsedByDefault(false);
        VRefPtr<VTree> children(new VTree(inChosen->GetDatabase()), false);
        (void)group->SetChildren(children.Get());
        wizard::SelectOnly(inChosen, group);
    } else if (is("bRemoveOne")) {
        // Editing a group's name in place has to stop before the item being edited is removed.
        if (fRecord != nullptr)
            Dial8ZStopEditInList(fRecord, VString("tGroups"));
        // With nothing selected RemoveItem gets null and answers false, so the click does not
        // count as a change.
        acted = wizard::RemoveItem(inChosen, wizard::FirstSelected(inChosen));
        wizard::DeselectAll(inChosen);
    } else if (is("bRemoveAll")) {
        wizard::DeselectAll(inChosen);
        inChosen->MakeEmpty();
    } else {
        acted = false;
    }
    xEnableButtons();
    return acted;
}

void ADialFieldSelect::xRebuildGroups()
{
    if (fGroups == nullptr || fChosen == nullptr)
        return;
    // The groups are made afresh from the chosen list each time, so the list is the one source.
    // Pointers to the old groups must not be kept across this call.
    fGroups->DeleteAll();
    AFieldGroup* current = nullptr;
    // Table 0 marks a field of the dialog's own table; another table is given by its number. The
    // cast relies on field items carrying their table as object.
    auto pairOf = [&](const VTreeItem& inItem, int16_t& outTable, int16_t& outField) {
        auto* table = static_cast<VDB8ZTableProxy*>(inItem.GetObject());
        outTable = table == fTable || table == nullptr ? 0 : table->GetTableNumber();
        outField = int16_t(VTreeCustomData::GetCustomDataX(&inItem));
    };
    // Neighbouring top-level fields share one unnamed group, and a named group ends it. A, B,
    // G(C), D becomes an unnamed group with A and B, the group G with C, and another unnamed group
    // with D. A named group without fields is kept, empty.
    for (size_t i = 0; i < fChosen->GetChildCount(); ++i) {
        const VTreeItem& item = *fChosen->GetChildAt(i);
        int16_t table = 0, field = 0;
        if (wizard::IsFieldItem(item)) {
            if (current == nullptr)
                current = fGroups->Add(std::make_unique<AFieldGroup>(fTable));
            pairOf(item, table, field);
            current->AddFileField(table, field);
        } else if (wizard::IsGroupItem(item)) {
            AFieldGroup* named = fGroups->Add(std::make_unique<AFieldGroup>(fTable, item.GetText()));
            for (size_t c = 0; item.GetChildren() != nullptr && c < item.GetChildren()->GetChildCount(); ++c) {
                const VTreeItem& child = *item.GetChildren()->GetChildAt(c);
                if (!wizard::IsFieldItem(child))
                    continue;
                pairOf(child, table, field);
                named->AddFileField(table, field);
            }
            current = nullptr;   // the next field starts a new unnamed group
        }
    }
}

bool ADialFieldSelect::xFieldCycle(const VString& inVariable)
{
    // Buttons come first, the popup after; tListKind is not a button, so acted is false for it. A
    // new kind refills the available list but leaves the chosen fields alone.
    const bool acted = xHandleFieldSelection(fAvailable, fChosen, inVariable);
    if (inVariable.EqualToString(VString("tListKind"), true) && fRecord != nullptr) {
        const int32_t kind = Dial8ZGetLong(fRecord, inVariable);
        if (kind >= 1 && kind <= 4 && fTable != nullptr) {
            fKind = eFieldListKind(kind);
            xFillAvailable();
            wizard::DeselectAll(fAvailable);
        }
    }
    // fChanged carries changes made by events between cycles. A key press can make aRun skip the
    // cycle, so the flag waits here until the next one; when the dialog ends the cycle runs
    // regardless, and the groups are brought up to date.
    const bool changed = acted || fChanged;
    if (changed) {
        xRebuildGroups();
        fChanged = false;
        if (fRecord != nullptr)
            fRecord->Redisplay();
    }
    xEnableButtons();
    return changed;
}

int32_t ADialFieldSelect::_aCycle(int32_t, const VString& inVariable, bool, bool&)
{
    (void)xFieldCycle(inVariable);
    // This is the result for a dialog that was accepted; aRun replaces it with 0 on cancel. ioDone
    // is left alone, so the dialog's own loop decides when it ends.
    return 1;
}

bool ADialFieldSelect::xFieldEvent(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode)
{
    int32_t position = 0;
    bool fromSecond = false;
    if (xDblListSelection(inEvent, inVariable, inEventCode, VString("tFields"), VString("tGroups"), position,
                          fromSecond)) {
        // A drag or double-click from the first list copies a field into the second. Within the
        // second list, a drop moves the item and a delete key removes it.
        if (!fromSecond) {
            VTreeItem* item = wizard::FirstSelected(fAvailable);
            if (item == nullptr)
                return false;
            // The -1 of a double-click turns into 0, which appends.
            wInsertFieldItemInTree(fChosen, fTable, item, position < 0 ? 0 : position, true, this);
        } else {
            VTreeItem* item = wizard::FirstSelected(fChosen);
            if (item == nullptr)
                return false;
            // -2 has to be tested before MoveItem, which would take it as a position without a row
            // and move the item to the end.
            if (position == -2) {
                (void)wizard::RemoveItem(fChosen, item);
                wizard::DeselectAll(fChosen);
            } else if (!wizard::MoveItem(fChosen, item, position)) {
                return false;
            }
        }
        if (fRecord != nullptr)
            fRecord->Redisplay();
        // The groups are not rebuilt here, inside the event; the flag leaves that to the next
        // xFieldCycle.
        fChanged = true;
        return true;
    }
    // A group renamed in place.
    if (inEventCode == kDialEvent_DataChange && inVariable.EqualToString(VString("tGroups"), true))
        fChanged = true;
    return false;
}

bool ADialFieldSelect::_aCycleHandler(Event8ZRecord* inEvent, const VString& inVariable, int32_t inEventCode,
                                      bool inFlag)
{
    (void)ADial8Z::_aCycleHandler(inEvent, inVariable, inEventCode, inFlag);
    (void)xFieldEvent(inEvent, inVariable, inEventCode);
    return true;
}

void ADialFieldSelect::_aFileChanged(VDB8ZTableProxy* inTable)
{
    // The same table again only refreshes the buttons, so the user's chosen fields survive.
    if (inTable != fTable) {
        fTable = inTable;
        if (fTable == nullptr) {
            fKind = eFieldListKind_AllTables;
            // 3 is the popup's "All tables" entry, so the hidden popup agrees with fKind.
            if (fRecord != nullptr)
                Dial8ZSetLong(fRecord, VString("tListKind"), 3);
        } else if (fRecord != nullptr) {
            const int32_t kind = Dial8ZGetLong(fRecord, VString("tListKind"));
            // The popup keeps its value while a table is set, so the user's kind carries over to
            // the new table; a value outside 1 to 4 falls back to the single table.
            fKind = kind >= 1 && kind <= 4 ? eFieldListKind(kind) : eFieldListKind_OneTable;
        }
        if (fRecord != nullptr)
            Dial8ZShowHideVar(fRecord, VString("tListKind"), fTable != nullptr);
        xFillAvailable();
        wizard::DeselectAll(fAvailable);
        // The chosen fields and groups belong to the old table, and a pair with table 0 would now
        // point at a field of the new one, so both are emptied.
        if (fChosen != nullptr) {
            wizard::DeselectAll(fChosen);
            fChosen->MakeEmpty();
        }
        if (fGroups != nullptr)
            fGroups->DeleteAll();
    }
    xEnableButtons();
}

// ---------------------------------------------------------------------------
// List fillers

int32_t wFillForms(ADial8Z* inDialog, const VString& inVariable, VDB8ZTableProxy* inTable, int16_t inFormType,
                   int32_t inCurrentID)
{
    Dial8ZRec* record = inDialog != nullptr ? inDialog->GetRecord() : nullptr;
    if (record == nullptr)
        return 0;
    Dial8ZNewArrayString(record, inVariable);
    V8ZDatabase* database = wizard::HostDatabase();
    auto* list = database != nullptr && inTable != nullptr
                     ? dynamic_cast<VFormList_resource*>(database->GetTableFormList(inTable))
                     : nullptr;
    // count numbers the entries actually listed, not the positions in the form list. With forms 5,
    // 9 and 12 listed and 9 current, the popup is set to 2; an ID that is not listed selects the
    // first entry.
    int32_t count = 0, current = 1;
    for (int32_t position = 1; list != nullptr && position <= list->GetCount(); ++position) {
        rform entry{};
        if (!list->GetNthLegacyInfo(position, entry) || entry.trashed != 0)
            continue;
        // A form of kind 0 is listed for either type asked for.
        if (entry.formKind != inFormType && entry.formKind != 0)
            continue;
        Dial8ZSetArrayString(record, inVariable, -1, VFormList_resource::GetLegacyName(entry));
        ++count;
        if (entry.formID == inCurrentID)
            current = count;
    }
    // An empty popup is set to 0, since there is no first entry to select.
    Dial8ZSetLong(record, inVariable, count > 0 ? current : 0);
    return count;
}

int16_t loadSamplesPopup(ADial8Z* inDialog, const VString& inVariable, int16_t inKind, int16_t inDefaultID,
                         VWordArray& outIDs)
{
    outIDs.clear();
    // The map sorts the samples by name and keeps the first of two with the same name.
    std::map<std::string, int16_t> byName;
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    int16_t id = 0;
    VString name;
    for (int16_t ordinal = 1; catalogue != nullptr && catalogue->aGetSampleInfo(inKind, ordinal, id, name); ++ordinal) {
        // The ID is compared as unsigned, so 0 to 699 are left out while a negative ID counts as a
        // large number and stays: -1 becomes 65535.
        if (uint16_t(id) < 700)
            continue;
        (void)byName.emplace(name.ToStdString(), id);
    }
    Dial8ZRec* record = inDialog != nullptr ? inDialog->GetRecord() : nullptr;
    if (record != nullptr)
        Dial8ZNewArrayString(record, inVariable);
    int32_t current = 0;
    for (const auto& [text, sample] : byName) {
        // IDs and popup entries are added in step, so popup entry n belongs to outIDs[n - 1]. The
        // IDs are collected even without a dialog.
        outIDs.push_back(sample);
        if (record != nullptr)
            Dial8ZSetArrayString(record, inVariable, -1, VString(text.c_str()));
        if (sample == inDefaultID)
            current = int32_t(outIDs.size());
    }
    int16_t result = inDefaultID;
    // If the default sample is not listed, the first entry is selected and its ID returned, so
    // popup and result agree. With no samples at all, the default comes back and the popup is set
    // to 0.
    if (current == 0 && !outIDs.empty()) {
        result = outIDs.front();
        current = 1;
    }
    if (record != nullptr)
        Dial8ZSetLong(record, inVariable, current);
    return result;
}

}   // namespace ovak

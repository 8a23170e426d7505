// The hierarchical list back end (see VTreeCommands.h); where the commands
// meet the form objects that show lists, the objects implement them
// (forms/objects/VTreeCommandsObjects.cpp).
#include "forms/actions/VTreeCommands.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "database/V8ZDatabaseAccess.h"
#include "database/VDesignNotices.h"
#include "designlists/VDesignLists.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VWildcard.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSource.h"

namespace ovak {

namespace {

// Lists nest at most this deep in every walk (a list that holds itself
// through a sublist ends there).
constexpr int kMaxWalkDepth = 256;

// Walks the items depth first; inVisit answers true to stop. With
// inAllItems false, the children of an item collapsed by default are
// skipped.
bool Walk(VTree* inTree, bool inAllItems, const std::function<bool(VTreeItem&, VTree&, size_t)>& inVisit,
          int inDepth = 0)
{
    // The root is at depth 0, so items are visited down to depth 256 and a deeper list counts as
    // empty.
    if (inTree == nullptr || inDepth > kMaxWalkDepth)
        return false;
    VTreeItems& items = inTree->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // An item is visited before its children, which gives the order in which an expanded list
        // reads from top to bottom. Positions and counts in the commands below rest on this order.
        if (inVisit(items[i], *inTree, i))
            return true;
        VTreeItem& item = items[i];
        if (item.GetChildren() != nullptr && (inAllItems || !item.IsCollapsedByDefault()) &&
            Walk(item.GetChildren(), inAllItems, inVisit, inDepth + 1))
            return true;
    }
    // False tells the caller one level up to go on with its next item; true travels up through the
    // levels and ends the whole walk.
    return false;
}

// An item of inTree (or of one of its sublists) shows otherwise: the list
// holding it tells its displays.
void AnnounceItemChange(VTree* inTree, VTreeItem* inItem)
{
    // The notice goes to the list that directly holds the item, which may be a sublist of inTree.
    // An item in no list has no display to tell.
    if (inTree != nullptr && inItem != nullptr && inItem->GetParent() != nullptr)
        inItem->GetParent()->SourceModified(inItem, kTreeMod_PropertiesChanged);
}

// Attaches the registered sublist to the item; false when the sublist
// holds the item's own list (a loop), which the item refuses.
bool AttachSublist(VTreeItem& ioItem, int32_t inSublistRef)
{
    // RetainVTree hands over a count, and the false argument makes the pointer take it without
    // adding another. It is given back on return, so the sublist must by then be held by the item
    // or by someone else.
    VRefPtr<VTree> sublist(VTreeCommands::RetainVTree(inSublistRef), false);
    return ioItem.SetChildren(sublist.Get());
}

}   // namespace

// ---------------------------------------------------------------------------
// Registry

VRefPtr<VTree> VTreeCommands::ListOf(int32_t inRef, const VString& inObjectName, VFormContext* inContext)
{
    // A name wins over the reference, which is then not looked at. GetVTree lends its list, so the
    // pointer adds a count here, while the count from RetainVTree is taken over as it is. Either
    // way the caller holds one count, or a null pointer when there is no such list.
    if (!inObjectName.IsEmpty()) {
        VTree* named = GetVTree(inObjectName, inContext);
        return VRefPtr<VTree>(named);
    }
    return VRefPtr<VTree>(RetainVTree(inRef), false);
}

int32_t VTreeCommands::NewVTree(V8ZDatabase* inDatabase)
{
    auto* tree = new VTree(inDatabase);   // the count is the language's
    tree->SetLanguageOwned(true);
    return tree->GetTreeRef();
}

int32_t VTreeCommands::FindOrRegisterIfNeededExistingVTree(const VTree* inTree)
{
    // A list has its reference from the moment it is made, so nothing is registered here. A null
    // list gives 0, the value the commands use for no list.
    return inTree != nullptr ? inTree->GetTreeRef() : 0;
}

// The caller owns the count it gets and must release it; in this code that is done by wrapping the
// result in a VRefPtr with false. An unknown reference gives null.
VTree* VTreeCommands::RetainVTree(int32_t inRef) { return VTree::GetVTree(inRef, nullptr); }

namespace {

bool IsDialogDatabase(const V8ZDatabase* inDatabase)
{
    // The dialogs' database is told by its class. A null database gives false, so a list made
    // without one counts as an ordinary list.
    return dynamic_cast<const V8ZDatabase_dial8z*>(inDatabase) != nullptr;
}

}   // namespace

bool VTreeCommands::IsTreeRefValid(int32_t inRef, V8ZDatabase* inDatabase)
{
    // The pointer keeps the list alive while it is tested. A reference that names no list is
    // invalid for everyone, the dialogs' code included.
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return false;
    // The host and its components share their lists; the built-in dialogs'
    // code sees every list, and its own lists are lists for it alone.
    if (inDatabase == nullptr || IsDialogDatabase(inDatabase))
        return true;
    // This test must follow the early answer above, which lets the dialogs' code see its own
    // lists.
    if (IsDialogDatabase(tree->GetDatabase()))
        return false;
    // Menus are trees in the same registry, so their references resolve too. They are refused as
    // lists here, for ordinary code.
    return !tree->IsMenu();
}

bool VTreeCommandsIterator::Next(VString& outObjectName)
{
    // Past the last name the answer is false and outObjectName keeps the name given before.
    if (fNext >= fNames.size())
        return false;
    outObjectName = fNames[fNext++];
    return true;
}

// ---------------------------------------------------------------------------
// Items

VTreeItem* VTreeCommands::FindItemByRef(VTree* inTree, int32_t inItemRef, VTree** outOwner, size_t* outIndex)
{
    // The search goes through all sublists, collapsed ones included, and ends at the first match.
    // References need not be unique: if item 5 has a child 7 and a later top item is also 7, the
    // child is found. The out parameters are written on a match alone, and the item returned is
    // lent, valid while its list keeps it.
    VTreeItem* found = nullptr;
    (void)Walk(inTree, true, [&](VTreeItem& inItem, VTree& inOwner, size_t inIndex) {
        if (inItem.GetTreeItemRef() != inItemRef)
            return false;
        found = &inItem;
        if (outOwner != nullptr)
            *outOwner = &inOwner;
        if (outIndex != nullptr)
            *outIndex = inIndex;
        return true;
    });
    return found;
}

VTreeItem* VTreeCommands::GetItemAtPosition(VTree* inTree, int32_t inPosition, bool inAllItems)
{
    // Positions start at 1, so 0 and negative numbers name no item.
    if (inPosition < 1)
        return nullptr;
    VTreeItem* found = nullptr;
    // Take Fruits with the children Apple and Pear, followed by Nuts. With all items counted, Nuts
    // is at position 4; with Fruits collapsed and inAllItems false, it is at position 2. A
    // position past the end gives null.
    int32_t position = 0;
    (void)Walk(inTree, inAllItems, [&](VTreeItem& inItem, VTree&, size_t) {
        if (++position != inPosition)
            return false;
        found = &inItem;
        return true;
    });
    return found;
}

int32_t VTreeCommands::GetItemPosition(VTree* inTree, const VTreeItem* inItem, bool inAllItems)
{
    // This is the inverse of GetItemAtPosition when both get the same inAllItems. Items are
    // compared by address, since references may repeat. The answer is 0 for an item outside the
    // list, and also for one under a collapsed parent when inAllItems is false.
    int32_t position = 0;
    const bool found = Walk(inTree, inAllItems, [&](VTreeItem& inCandidate, VTree&, size_t) {
        ++position;
        return &inCandidate == inItem;
    });
    return found ? position : 0;
}

int32_t VTreeCommands::CountItems(const VTree* inTree, bool inAllItems)
{
    // The visitor never stops the walk, so the count covers each item reached. The const_cast
    // serves Walk, which takes a list it could change; this visitor changes nothing.
    int32_t count = 0;
    (void)Walk(const_cast<VTree*>(inTree), inAllItems, [&](VTreeItem&, VTree&, size_t) {
        ++count;
        return false;
    });
    return count;
}

namespace {

// Whether the item is in the list or below it, found by going up from the
// item (a list may be the sublist of several items).
bool IsWithin(const VTree* inTree, const VTreeItem* inItem, int inDepth = 0)
{
    const VTree* list = inItem->GetParent();
    // An item in no list is within nothing. The depth limit ends the climb where lists hold each
    // other in a loop.
    if (list == nullptr || inDepth > kMaxWalkDepth)
        return false;
    if (list == inTree)
        return true;
    // Parents are numbered from 1. A sublist shared by several items has several ways up, and one
    // that reaches inTree is enough.
    for (size_t n = 1; n <= list->GetParentsCount(); ++n)
        if (IsWithin(inTree, list->GetParentNth(n), inDepth + 1))
            return true;
    return false;
}

}   // namespace

VTreeItem* VTreeCommands::FindParentItem(VTree* inTree, const VTreeItem* inItem)
{
    // Null stands both for an item at the top level and for one that has no list, so callers can
    // climb until they get null.
    const VTree* list = inItem != nullptr ? inItem->GetParent() : nullptr;
    if (inTree == nullptr || list == nullptr || list == inTree)
        return nullptr;
    // The same sublist may also hang under items of other lists. IsWithin picks a parent that
    // leads back to inTree; when several do, the first is taken.
    for (size_t n = 1; n <= list->GetParentsCount(); ++n)
        if (VTreeItem* parent = list->GetParentNth(n); IsWithin(inTree, parent))
            return parent;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Structure

bool VTreeCommands::Command8Z_AppendToList(int32_t inRef, const VString& inText, int32_t inItemRef,
                                           int32_t inSublistRef, bool inExpanded)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return false;
    // The tree makes the item and keeps it; the pointer is lent for the settings that follow.
    VTreeItem* item = tree->NewChild(inText, 0, nullptr);
    item->SetTreeItemRef(inItemRef);
    item->fEditable = true;
    // The mark names an item of this list, so it has to be dropped when that item goes:
    // Command8Z_DeleteListItem clears it, and Command8Z_SortList does so as well.
    tree->SetLastAddedItem(item);
    // A list given as its own sublist is treated like no sublist, so the command succeeds with a
    // plain item and the direct loop is not tried.
    if (inSublistRef == 0 || inSublistRef == inRef)
        return true;
    // An unknown sublist reference is not an error either: the item is already in the list and
    // stays there without children.
    if (VRefPtr<VTree>(RetainVTree(inSublistRef), false).IsNull())
        return true;
    // A refused loop answers false, but the item has been appended by then and stays.
    if (!AttachSublist(*item, inSublistRef))
        return false;
    // The expanded state is set for an item that has just received a sublist; the earlier returns
    // leave it at its default.
    item->SetCollapsedByDefault(!inExpanded);
    return true;
}

bool VTreeCommands::Command8Z_InsertListItem(int32_t inRef, const VString& inObjectName, bool inCurrent,
                                             int32_t inBeforeRef, const VString& inText, int32_t inNewItemRef,
                                             VFormContext* inContext, int32_t inSublistRef, bool inExpanded)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    // The target may be an item of a sublist. A missing list or item gives no target, and nothing
    // has been made yet at that point.
    VTreeItem* target = GetTreeItemByRefWithStarParam(tree.Get(), inObjectName, inBeforeRef, inCurrent, inContext);
    if (target == nullptr)
        return false;
    // The new item becomes a sibling of the target, so it goes into the list that holds the
    // target, which need not be the list addressed.
    VTree* owner = target->GetParent() != nullptr ? target->GetParent() : tree.Get();
    auto* made = new VTreeItem;
    made->fText = inText;
    made->SetTreeItemRef(inNewItemRef);
    // The target's own index puts the new item just before it: with the target at index 2, the new
    // item takes 2 and the target moves to 3. The index is read before the insertion, which
    // changes it.
    owner->AddChild(made, int32_t(owner->GetIndexOf(target)));
    // The mark is kept on the list addressed, even when the item went into a sublist, because the
    // delete command looks for it there.
    tree->SetLastAddedItem(made);
    VTreeItem& inserted = *made;
    // The comparison uses the list's own reference and not inRef, since a list addressed by object
    // name may come with an inRef that says nothing about it.
    if (inSublistRef == 0 || inSublistRef == tree->GetTreeRef() ||
        VRefPtr<VTree>(RetainVTree(inSublistRef), false).IsNull())
        return true;
    if (!AttachSublist(inserted, inSublistRef))
        return false;
    inserted.SetCollapsedByDefault(!inExpanded);
    return true;
}

void VTreeCommands::Command8Z_ClearList(int32_t inRef, bool inWithSublists, V8ZDatabase* inDatabase)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return;
    // A list of the built-in dialogs is cleared only by their own code.
    if (inDatabase != nullptr && IsDialogDatabase(tree->GetDatabase()) && tree->GetDatabase() != inDatabase)
        return;
    // Sublists are cleared while the items still lead to them; MakeEmpty would cut that path. Each
    // is cleared through its reference, so the nested call holds a count of its own during its
    // work. The test against the list itself stops a direct loop.
    if (inWithSublists) {
        for (VTreeItem& item : tree->GetItems())
            if (VTree* children = item.GetChildren(); children != nullptr && children != tree.Get())
                Command8Z_ClearList(children->GetTreeRef(), true, inDatabase);
    }
    tree->ResetPendingSelection();
    tree->MakeEmpty();
    // The flag records that the language holds one count, and it is dropped together with that
    // count. A sublist shared by two items is cleared twice in a recursive clear: the second pass
    // finds the flag off and releases nothing, where a second release would take a count that
    // belongs to someone else.
    if (tree->IsLanguageOwned()) {
        tree->SetLanguageOwned(false);
        tree->Release();   // the language's count; ours keeps it until the end of the call
    }
}

void VTreeCommands::Command8Z_DeleteListItem(int32_t inRef, const VString& inObjectName, bool inCurrent,
                                             int32_t inItemRef, bool inWithSublist, VFormContext* inContext)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    // The item is resolved before anything is changed, so an unknown reference leaves the list as
    // it was.
    VTreeItem* item = GetTreeItemByRefWithStarParam(tree.Get(), inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return;
    if (VTree* children = item->GetChildren()) {
        if (inWithSublist) {
            // The null database skips the test that protects the dialogs' lists. The sublist is
            // emptied for every item that shares it, not just for the one deleted here.
            Command8Z_ClearList(children->GetTreeRef(), true, nullptr);
        } else if (!children->IsLanguageOwned()) {
            // The sublist stays usable through its reference after the item goes.
            children->Retain();
            children->SetLanguageOwned(true);
        }
    }
    VTree* owner = item->GetParent();
    if (owner == nullptr)
        return;
    // This comes before the item is detached, or the list would keep a pointer to an item that may
    // no longer exist.
    if (item == tree->GetLastAddedItem())
        tree->ClearLastAddedItem();
    // By now the sublist has either been cleared or has a language count to live on, so the item
    // can let go of it.
    item->SetChildren(nullptr);
    owner->DetachChild(item, true);
}

void VTreeCommands::Command8Z_SortList(int32_t inRef, bool inAscending)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return;
    tree->ClearLastAddedItem();   // a sort ends what the last addition named
    tree->SortChildren(inAscending);
}

void VTreeCommands::Command8Z_CopyList(int32_t inRef, int32_t& outRef)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree) {
        outRef = 0;
        return;
    }
    // The copy belongs to the same database but has its own reference. Its first count goes to the
    // language, and Command8Z_ClearList gives it back.
    auto* copy = new VTree(*tree, tree->GetDatabase());
    copy->SetLanguageOwned(true);
    outRef = copy->GetTreeRef();
}

bool VTreeCommands::Command8Z_GetListItem(int32_t inRef, const VString& inObjectName, int32_t inPosition,
                                          bool inCurrent, int32_t& outItemRef, VString& outText, int32_t* outSublistRef,
                                          bool* outExpanded, VFormContext* inContext)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    if (!tree)
        return false;
    VTreeItem* item = nullptr;
    const bool named = !inObjectName.IsEmpty();
    // For the current item the position is ignored. Otherwise a list addressed by reference counts
    // what its default expansion shows, and one addressed by name counts its collapsed items'
    // children too.
    if (inCurrent) {
        item = GetTreeItemByRefWithStarParam(tree.Get(), inObjectName, 0, true, inContext);
    } else {
        // A tab control or pop-up menu counts all its items.
        item = GetItemAtPosition(tree.Get(), inPosition, named);
    }
    // On failure none of the out parameters has been written.
    if (item == nullptr)
        return false;
    outItemRef = item->GetTreeItemRef();
    outText = item->GetText();
    // An item without children reports sublist 0, the same value that removes a sublist in
    // Command8Z_SetListItem.
    if (outSublistRef != nullptr)
        *outSublistRef = item->GetChildren() != nullptr ? item->GetChildren()->GetTreeRef() : 0;
    if (outExpanded != nullptr)
        *outExpanded = !item->IsCollapsedByDefault();
    return true;
}

bool VTreeCommands::Command8Z_SetListItem(int32_t inRef, const VString& inObjectName, int32_t inItemRef, bool inCurrent,
                                          const VString& inText, int32_t inNewItemRef, int32_t inSublistRef,
                                          const bool* inExpanded, VFormContext* inContext)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    // A missing list is the failure here; a list that lacks the item answers true further down and
    // changes nothing.
    if (!tree)
        return false;
    VTreeItem* item = nullptr;
    VTree* owner = tree.Get();
    if (inCurrent) {
        item = GetTreeItemByRefWithStarParam(tree.Get(), inObjectName, 0, true, inContext);
    } else if (inItemRef == 0) {
        // Reference 0 means the last item of the top level, not the last one of an expanded
        // sublist. An empty list gives no item. It follows that an item whose reference is 0
        // cannot be addressed by it here.
        item = tree->GetChildCount() > 0 ? tree->GetChildAt(tree->GetChildCount() - 1) : nullptr;
    } else {
        item = FindItemByRef(tree.Get(), inItemRef, &owner);
    }
    if (item == nullptr)
        return true;
    item->fText = inText;
    item->SetTreeItemRef(inNewItemRef);
    bool result = true;
    // 0 takes the sublist away, -1 keeps the present one, and any other value attaches the list of
    // that reference. A refused loop makes the answer false while the new text and reference stay.
    if (inSublistRef == 0)
        item->SetChildren(nullptr);
    else if (inSublistRef != -1)
        result = AttachSublist(*item, inSublistRef);
    // A null pointer leaves the expanded state as it is.
    if (inExpanded != nullptr)
        item->SetCollapsedByDefault(!*inExpanded);
    // Sent whatever the result, since the text and reference have changed even when the sublist
    // was refused.
    AnnounceItemChange(tree.Get(), item);
    return result;
}

void VTreeCommands::Command8Z_ListItemPosition(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                               int32_t& outPosition, VFormContext* inContext)
{
    // Set first, so that a missing list or item answers 0, which is no valid position.
    outPosition = 0;
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    VTreeItem* item = tree ? FindItemByRef(tree.Get(), inItemRef) : nullptr;
    if (item == nullptr)
        return;
    // The item is made visible: its parents are expanded by default.
    for (VTreeItem* parent = FindParentItem(tree.Get(), item); parent != nullptr;
         parent = FindParentItem(tree.Get(), parent))
        parent->SetCollapsedByDefault(false);
    // The count follows the expansion because GetItemPosition skips the children of collapsed
    // items. With Fruits collapsed over Apple and Pear, asking for Pear expands Fruits and gives
    // 3; counted before, it would give 0.
    outPosition = GetItemPosition(tree.Get(), item, false);
}

void VTreeCommands::Command8Z_ListItemParent(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                             bool inCurrent, int32_t& outParentRef, VFormContext* inContext)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    if (!tree)
        return;
    VTreeItem* item = inCurrent ? GetTreeItemByRefWithStarParam(tree.Get(), inObjectName, 0, true, inContext)
                                : FindItemByRef(tree.Get(), inItemRef);
    if (item == nullptr)
        return;
    // For a top item, as for a missing one, outParentRef keeps its value, so the caller sets it
    // beforehand to what should stand for no parent.
    if (VTreeItem* parent = FindParentItem(tree.Get(), item))
        outParentRef = parent->GetTreeItemRef();
}

void VTreeCommands::Command8Z_FindInList(int32_t inRef, const VString& inObjectName, const VString& inValue,
                                         int32_t inScope, std::vector<int32_t>* outResults, bool inByRef,
                                         int32_t& outFound, VFormContext* inContext)
{
    VRefPtr<VTree> tree = ListOf(inRef, inObjectName, inContext);
    if (!tree)
        return;
    // Scope 1 searches the sublists too; any other value searches the top level alone.
    const bool deep = inScope == 1;
    int32_t position = 0;
    // The search is its own recursion and not a Walk, because the items it matches and the items
    // it counts differ with the scope. A std::function lets the lambda call itself.
    std::function<bool(VTree*, int)> search = [&](VTree* inList, int inDepth) -> bool {
        if (inList == nullptr || inDepth > kMaxWalkDepth)
            return false;
        for (VTreeItem& item : inList->GetItems()) {
            ++position;
            if (MatchWildcard(item.GetText(), inValue)) {
                const int32_t result = inByRef ? item.GetTreeItemRef() : position;
                // The first match is kept, provided outFound came in as 0; a value left from an
                // earlier search would block it.
                if (outFound == 0)
                    outFound = result;
                // Without a vector for the results the first match ends the search at all levels;
                // with one, the search runs to the end and gathers each match.
                if (outResults == nullptr)
                    return true;
                outResults->push_back(result);
            }
            // Positions count what is shown: a collapsed item hides its children.
            if (deep && item.GetChildren() != nullptr && (inByRef || !item.IsCollapsedByDefault()) &&
                search(item.GetChildren(), inDepth + 1))
                return true;
            // A top-level search still counts the visible items it passes over, so that its
            // positions agree with those of the other commands. With Fruits expanded over Apple
            // and Pear, followed by Nuts, Fruits is 1, its children add 2, and Nuts is found at 4.
            if (!deep && item.GetChildren() != nullptr && !item.IsCollapsedByDefault())
                position += CountItems(item.GetChildren(), false);
        }
        return false;
    };
    (void)search(tree.Get(), 0);
}

bool VTreeCommands::Command8Z_ArrayToList(const std::vector<VString>& inTexts, int32_t inRef,
                                          const std::vector<int32_t>* inRefs)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return false;
    // The array replaces the content; nothing of the former items is kept.
    tree->MakeEmpty();
    for (size_t i = 0; i < inTexts.size(); ++i) {
        VTreeItem* item = tree->NewChild(inTexts[i], 0, nullptr);
        item->fEditable = true;
        // Where the references run out, the item's number counted from 1 takes their place: three
        // texts with the references 10 and 20 give 10, 20 and 3.
        item->SetTreeItemRef(inRefs != nullptr && i < inRefs->size() ? (*inRefs)[i] : int32_t(i + 1));
    }
    return true;
}

VTree* VTreeCommands::Command8Z_LoadListByName(const VString& inName, V8ZDatabase* inDatabase)
{
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    int id = 0;
    // The caller owns the count of the list returned. Null stands for a missing manager, an
    // unknown name or a list that could not be made.
    if (!lists || !lists->FindByName(inName, &id))
        return nullptr;
    return lists->CreateVTreeFromEnum(id);
}

void VTreeCommands::Command8Z_LoadListByName(const VString& inName, int32_t& outRef, V8ZDatabase* inDatabase)
{
    VTree* tree = Command8Z_LoadListByName(inName, inDatabase);
    // An unknown name leaves outRef as it came in, unlike the load by number, which sets it to 0
    // first.
    if (tree == nullptr)
        return;
    tree->SetLanguageOwned(true);   // the count it came with is the language's
    outRef = tree->GetTreeRef();
}

VTree* VTreeCommands::Command8Z_LoadListByID(int32_t inID, V8ZDatabase* inDatabase)
{
    // These two numbers stand for no list, so they give null and not the empty list that other
    // unreadable numbers get.
    if (inID == 0 || inID == -1)
        return nullptr;
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    VTree* tree = lists ? lists->CreateVTreeFromEnum(inID) : nullptr;
    // A number whose list cannot be read still gives a list, empty.
    if (tree == nullptr)
        tree = new VTree(inDatabase);
    tree->SetLanguageOwned(true);   // the count it came with is the language's
    return tree;
}

void VTreeCommands::Command8Z_LoadListByID(int32_t inID, int32_t& outRef, V8ZDatabase* inDatabase)
{
    outRef = 0;
    VTree* tree = Command8Z_LoadListByID(inID, inDatabase);
    if (tree == nullptr)
        return;
    // The list carries the number it was loaded from.
    tree->SetCustomData(inID);
    outRef = tree->GetTreeRef();
}

bool VTreeCommands::Command8Z_SaveListByID(const VTree* inList, int32_t inID, V8ZDatabase* inDatabase,
                                           V8ZUserLock* inLock)
{
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    VString name;
    // The name is read to learn whether the number exists: saving replaces a known list and does
    // not create one.
    if (inList == nullptr || !lists || !lists->FindByID(inID, name))
        return false;
    // The list of that number gets the new content (its name and number
    // stay); the manager's stamp tells the design lists that show it.
    const int32_t stamp = lists->GetStamp();
    // Success needs both a zero result and a stamp that has moved. The stamp therefore has to be
    // read before the save, and a save that left it unchanged is reported as failed.
    if (lists->SaveByID(inList, inID, inLock) != 0 || lists->GetStamp() == stamp)
        return false;
    // The design lists are refreshed for the host database alone; a save into another database
    // skips this.
    if (inDatabase != nullptr && inDatabase == db_GetHostDatabase())
        UpdateListsInList(inID, false);
    return true;
}

bool VTreeCommands::Command8Z_SaveListByName(int32_t inRef, const VString& inName, V8ZDatabase* inDatabase)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree || inName.IsEmpty())
        return false;
    return SaveChoiceList(inDatabase, inName, *tree);
}

bool VTreeCommands::Command8Z_ArrayToList(const std::vector<VString>& inTexts, const VString& inName,
                                          const std::vector<int32_t>* inRefs, V8ZDatabase* inDatabase)
{
    if (inName.IsEmpty())
        return false;
    // An existing list is loaded and refilled; an unknown name starts from an empty one. The list
    // is not marked as the language's, so the count taken here is the one that ends with this
    // call.
    VRefPtr<VTree> tree = AdoptRef(Command8Z_LoadListByName(inName, inDatabase));
    if (!tree)
        tree = AdoptRef(new VTree(inDatabase));
    // Every list has its reference while it lives: the same refill serves.
    const bool filled = Command8Z_ArrayToList(inTexts, tree->GetTreeRef(), inRefs);
    // A failed refill keeps the stored list from being overwritten.
    return filled && SaveChoiceList(inDatabase, inName, *tree);
}

bool VTreeCommands::Command8Z_ListToArray(const VString& inName, std::vector<VString>& outTexts,
                                          std::vector<int32_t>* outRefs, V8ZDatabase* inDatabase)
{
    VRefPtr<VTree> tree = AdoptRef(Command8Z_LoadListByName(inName, inDatabase));
    if (!tree)
        return false;
    // The overload finds the list again through its reference, so the local pointer has to keep it
    // alive until that call returns.
    return Command8Z_ListToArray(tree->GetTreeRef(), outTexts, outRefs);
}

bool VTreeCommands::Command8Z_ListToArray(int32_t inRef, std::vector<VString>& outTexts, std::vector<int32_t>* outRefs)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return false;
    // Cleared once the list is known to exist, so an invalid reference leaves the caller's arrays
    // untouched.
    outTexts.clear();
    if (outRefs != nullptr)
        outRefs->clear();
    // The top level alone is copied; sublists are not entered. The two arrays stay parallel, one
    // entry in each per item.
    for (const VTreeItem& item : tree->GetItems()) {
        outTexts.push_back(item.GetText());
        if (outRefs != nullptr)
            outRefs->push_back(item.GetTreeItemRef());
    }
    return true;
}

void VTreeCommands::Command8Z_SetListProperties(int32_t inRef, int32_t inAppearance, const int32_t* inIcon,
                                                const int32_t* inLineHeight, const bool* inDoubleClick,
                                                const bool* inMultiple, const bool* inEditable)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return;
    // A reference to the list's own properties, so each assignment takes effect at once. Each
    // value has a flag that tells a property that was set from one left at its default, and the
    // two are written together.
    VTree::Properties& p = tree->GetProperties();
    p.fAppearance = inAppearance;
    p.fAppearanceSet = true;
    // A null pointer means the argument was not given: neither the value nor its flag changes, and
    // an earlier setting stays in force.
    if (inIcon != nullptr) {
        p.fIcon = *inIcon;
        p.fIconSet = true;
    }
    // A height of 0 counts as not given, so it cannot undo an earlier one.
    if (inLineHeight != nullptr && *inLineHeight != 0) {
        p.fLineHeight = *inLineHeight;
        p.fLineHeightSet = true;
    }
    if (inDoubleClick != nullptr) {
        p.fDoubleClickExpands = *inDoubleClick;
        p.fDoubleClickSet = true;
    }
    if (inMultiple != nullptr) {
        p.fMultipleSelection = *inMultiple;
        p.fMultipleSet = true;
    }
    if (inEditable != nullptr) {
        p.fEditable = *inEditable;
        p.fEditableSet = true;
    }
    // The views showing the list take the new properties.
    tree->DoSetPropertiesDone();
}

// ---------------------------------------------------------------------------
// Item properties and parameters

namespace {

VTreeItem* AddressedItem(VRefPtr<VTree>& outTree, int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                         bool inCurrent, VFormContext* inContext)
{
    // The item is lent by its list, so the caller's outTree keeps the list alive and must last as
    // long as the item is used. When the answer is null, outTree may still hold a list whose item
    // was not found.
    outTree = VTreeCommands::ListOf(inRef, inObjectName, inContext);
    return outTree ? VTreeCommands::GetTreeItemByRefWithStarParam(outTree.Get(), inObjectName, inItemRef, inCurrent,
                                                                  inContext)
                   : nullptr;
}

}   // namespace

bool VTreeCommands::Command8Z_SetListItemProperties(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                    bool inCurrent, bool inEnterable, int32_t inStyles, int32_t inIcon,
                                                    const int32_t* inColor, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    item->fEditable = inEnterable;
    item->SetFontStyle(inStyles);
    // The icon number is resolved in the database of the list, not in that of the caller.
    item->SetIconID(inIcon, tree->GetDatabase());
    if (inColor != nullptr)
        item->fColor = *inColor;
    VTree::Touch();
    // The notice comes after all the fields are set, so a display that reads the item in response
    // finds it complete.
    AnnounceItemChange(tree.Get(), item);
    return true;
}

bool VTreeCommands::Command8Z_GetListItemProperties(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                    bool inCurrent, bool& outEnterable, int32_t& outStyles,
                                                    int32_t& outIcon, int32_t& outColor, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    const VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    outEnterable = item->fEditable;
    outStyles = item->GetFontStyle();
    outIcon = item->GetPictureIcon();
    outColor = item->fColor;
    return true;
}

bool VTreeCommands::Command8Z_SetListItemIcon(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                              bool inCurrent, const VPicture& inPicture, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    // Copies of a picture share its bytes: every item given it holds one.
    if (inPicture.IsPictEmpty())
        item->SetPictureIcon(0);
    else
        item->SetPictureIcon(std::make_shared<const VPicture>(inPicture));
    VTree::Touch();
    AnnounceItemChange(tree.Get(), item);
    return true;
}

bool VTreeCommands::Command8Z_GetListItemIcon(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                              bool inCurrent, VPicture& outPicture, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    const VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    // An item without a picture is a success with an empty picture; clearing it keeps the caller's
    // former picture from passing for the item's.
    if (const VPicture* picture = item->GetIconPicture())
        outPicture = *picture;
    else
        outPicture.Clear();
    return true;
}

bool VTreeCommands::Command8Z_SetListItemFont(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                              bool inCurrent, int16_t inLegacyFont, const VString* inFontName,
                                              VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    // The name takes precedence: a legacy number is read when no name was given at all, and an
    // empty name still counts as given.
    if (inFontName != nullptr) {
        // An empty name gives the item the list's font back.
        item->fFontName = *inFontName;
    } else {
        // A legacy font number names its font, at the item's own size and
        // in its own style when it has them.
        VString name;
        // An item without its own size is looked up at 11; one set to 14 is looked up at 14. The
        // size serves the lookup and is not stored in the item.
        const int16_t size = item->fFontSize > 0 ? int16_t(item->fFontSize) : int16_t(11);
        VOldFontUtils::GetQuickDrawFontName(inLegacyFont, size, int16_t(item->GetFontStyle()), name);
        item->fFontName = name;
    }
    // The flag follows the name stored just above, so an empty one, given or found, takes the mark
    // of a font of its own away again.
    item->SetFlag(VTree::kItemFlag_FontDefined, !item->fFontName.IsEmpty());
    VTree::Touch();
    AnnounceItemChange(tree.Get(), item);
    return true;
}

bool VTreeCommands::Command8Z_GetListItemFont(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                              bool inCurrent, VString& outFontName, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    const VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    outFontName.Clear();
    // Without a font of its own, the item shows in its area's.
    if (!item->fFontName.IsEmpty())
        outFontName = item->fFontName;
    else
        (void)GetShowingAreaFontName(tree.Get(), inObjectName, inContext, outFontName);
    return true;
}

bool VTreeCommands::Command8Z_SetListItemParameter(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                   bool inCurrent, const VString& inSelector,
                                                   const VTreeItemParameter& inValue, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr || inSelector.IsEmpty())
        return false;
    // The text is kept in a named variable so that it outlives the key made from its characters.
    const std::string selector = inSelector.ToStdString();
    const VValueBag::StKey key(selector.c_str());
    // The bag is made once the item and selector are accepted, so a refused call does not leave an
    // empty one behind.
    VValueBag* data = item->GetOrCreateCustomData();
    switch (inValue.fKind) {
        case VTreeItemParameter::kLong:
            (void)data->SetLong(key, inValue.fLong);
            break;
        case VTreeItemParameter::kReal:
            (void)data->SetReal(key, inValue.fReal);
            break;
        case VTreeItemParameter::kBool:
            (void)data->SetBool(key, inValue.fBool);
            break;
        case VTreeItemParameter::kText:
            (void)data->SetString(key, inValue.fText);
            break;
    }
    return true;
}

bool VTreeCommands::Command8Z_GetListItemParameter(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                   bool inCurrent, const VString& inSelector,
                                                   VTreeItemParameter& ioValue, VFormContext* inContext)
{
    VRefPtr<VTree> tree;
    const VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    const std::string selector = inSelector.ToStdString();
    // Reading does not create the bag: an item that has none simply has no value.
    const VValueSingle* value = item->GetCustomData() != nullptr
                                    ? item->GetCustomData()->GetAttribute(VValueBag::StKey(selector.c_str()))
                                    : nullptr;
    // The kind is input: the caller sets it to say which type it wants, and the stored value is
    // read as that type whatever it was stored as. The other fields of ioValue are left alone.
    switch (ioValue.fKind) {
        case VTreeItemParameter::kLong:
            ioValue.fLong = value != nullptr ? value->GetLong() : 0;
            break;
        case VTreeItemParameter::kReal:
            ioValue.fReal = value != nullptr ? value->GetReal() : 0;
            break;
        case VTreeItemParameter::kBool:
            ioValue.fBool = value != nullptr && value->GetBoolean();
            break;
        case VTreeItemParameter::kText:
            ioValue.fText.Clear();
            if (value != nullptr)
                value->GetString(ioValue.fText);
            break;
    }
    // A selector never stored leaves the neutral value and answers false.
    return value != nullptr;
}

bool VTreeCommands::Command8Z_GetListItemParameters(int32_t inRef, const VString& inObjectName, int32_t inItemRef,
                                                    bool inCurrent, std::vector<VString>& outSelectors,
                                                    std::vector<VString>& outValues, VFormContext* inContext)
{
    // Cleared before the item is looked up, so a failed call gives empty vectors, not the caller's
    // old content.
    outSelectors.clear();
    outValues.clear();
    VRefPtr<VTree> tree;
    const VTreeItem* item = AddressedItem(tree, inRef, inObjectName, inItemRef, inCurrent, inContext);
    if (item == nullptr)
        return false;
    const VValueBag* data = item->GetCustomData();
    // Attributes are numbered from 1. An item without a bag skips the loop and answers true with
    // nothing in the vectors.
    for (VIndex i = 1; data != nullptr && i <= data->GetAttributesCount(); ++i) {
        VString name, text;
        // An attribute without a value is left out of both vectors, which keeps each selector at
        // the index of its value.
        if (const VValueSingle* value = data->GetNthAttribute(i, &name)) {
            value->GetString(text);
            outSelectors.push_back(name);
            outValues.push_back(text);
        }
    }
    return true;
}

bool VTreeCommands::Command8Z_GetListProperties(int32_t inRef, VTree::Properties& outProperties)
{
    VRefPtr<VTree> tree(RetainVTree(inRef), false);
    if (!tree)
        return false;
    // The caller gets a copy with the flags that tell which properties were set; changing it does
    // not touch the list.
    outProperties = tree->GetProperties();
    return true;
}

}   // namespace ovak

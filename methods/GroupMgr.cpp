// The Explorer groups of a database (see GroupMgr.h): the objects, their
// lists, grouping and the manager's loading and lists. Storage and the
// trash are in GroupMgrStorage.cpp and GroupMgrTrash.cpp.
#include "methods/GroupMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBStructureNotices.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "database/dbdefinition.h"
#include "methods/detail/MethodFileSupport.h"
#include "resources/CPseudoResContainer.h"
#include "values/VLocalizedStrings.h"
#include "values/VTree.h"
#include "values/context/VMethodInfo.h"
#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

// The list of a kind of design object among a holder's four lists; null for
// any other kind (subforms are forms).
Object8ZList* ListOfKind(int32_t inKind, Object8ZList& ioTables, Object8ZList& ioMethods, Object8ZList& ioGroups,
                         Object8ZList& ioForms)
{
    // The result is the address of one of the caller's own lists, so whatever is added or removed
    // through it changes that holder. Object8ZGroup::GetList and GroupMgr::GetList both come here,
    // which keeps groups and manager agreed on where a kind is kept.
    switch (inKind) {
        case eGroupObj_Table:
            return &ioTables;
        case eGroupObj_Method:
            return &ioMethods;
        case eGroupObj_Group:
            return &ioGroups;
        case eGroupObj_Form:
        case eGroupObj_SubForm:
            return &ioForms;
        default:
            return nullptr;
    }
}

}   // namespace

namespace {

// Shared by the managers of all databases. While it is null, GroupMgr::Confirm takes the answer as
// a cancel, so nothing is replaced or renamed without someone being asked.
GroupMgr::ConfirmProc sConfirmProc = nullptr;
// Also shared by all managers. While it is null, ReBuildHTree returns at once and the groups live
// without any tree being drawn.
GroupMgr::TreesProc sTreesProc = nullptr;

// Guards the map of Kept(). It is not recursive, so InitGroupMgr must not hold it while calling
// DestroyGroupMgr, which locks it too.
std::mutex& KeptMutex()
{
    static std::mutex sMutex;
    return sMutex;
}
// The manager of each open database, entered by InitGroupMgr. The map holds plain pointers:
// DestroyGroupMgr takes the entry out and deletes the manager itself.
std::unordered_map<const V8ZDatabase*, GroupMgr*>& Kept()
{
    static std::unordered_map<const V8ZDatabase*, GroupMgr*> sKept;
    return sKept;
}

// Removes every run from "(" to ")" inclusive, or only the parentheses.
VString grp_StripParentheses(const VString& inText, bool inRuns)
{
    VString out;
    // Counts the parentheses open at this point, so nested runs go as a whole: with inRuns, "A
    // (b(c)d)" becomes "A". Without inRuns only the signs go, giving "A bcd". A "(" that is not
    // closed drops the rest of the text when runs are removed.
    int depth = 0;
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        const UniChar c = inText[i];
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            // A ")" without its "(" must not take the depth below zero: in "a)b(c)" the later "("
            // would then only bring it back to 0, and the "c" would be kept.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (inRuns && depth > 0)
            continue;
        out.AppendUniChar(c);
    }
    if (inRuns) {
        // "Trash (something)" leaves a trailing space.
        while (out.GetLength() > 0 && out[out.GetLength() - 1] == ' ')
            out.Truncate(out.GetLength() - 1);
    }
    return out;
}

}   // namespace

// ---------------------------------------------------------------------------
// Object8Z

void Object8Z::GetTrashedName(const VString& inName, VString& outName, int32_t inN)
{
    outName = VString("(");
    outName += inName;
    // A number of 0 means no suffix: "Form1" becomes "(Form1)" with 0 and "(Form1_2)" with 2. The
    // number goes inside the parentheses, so GetRestoredName gives "Form1_2" back, suffix
    // included.
    if (inN != 0) {
        outName += "_";
        outName += VString(std::to_string(inN).c_str());
    }
    outName += ")";
}

bool Object8Z::GetRestoredName(const VString& inName, VString& outName)
{
    const VIndex length = inName.GetLength();
    // The length is tested first, since an empty name has no first or last character to read. A
    // name not wrapped in parentheses is handed back unchanged, with false telling the caller that
    // nothing was taken off.
    if (length < 2 || inName[0] != '(' || inName[length - 1] != ')') {
        outName = inName;
        return false;
    }
    // GetSubString counts from 1 while the index operator counts from 0. For "(Form1)", of length
    // 7, it takes 5 characters from the second one, which is "Form1".
    inName.GetSubString(2, length - 2, outName);
    return true;
}

bool Object8Z::AllowGroup(const Object8Z* inTarget) const
{
    // Moving an object into itself or into the group it is already in is refused. Object8ZGroup
    // adds the test that the target does not lie below the group moved.
    return inTarget != nullptr && inTarget != this && inTarget != fParent;
}

// Changes the one trash bit and leaves the other style bits alone. The name is not touched here;
// that is the work of SetTrashed.
void Object8Z::SetTrashStyle(bool inTrashed)
{
    if (inTrashed)
        fStyle = uint8_t(fStyle | kTrashedStyle);
    else
        fStyle = uint8_t(fStyle & ~kTrashedStyle);
}

void Object8Z::BuildTreeItem(VTree* ioTree)
{
    if (ioTree == nullptr)
        return;
    // The new item goes to the end of the tree's children. The overrides for forms and groups
    // count on this: they call this method first, then complete the last child.
    VTree::Item* item = ioTree->NewChild(GetName(), GetObjType(), this);
    item->SetPictureIcon(GetIconId());
    item->fEditable = GetNameEditable();
    item->SetFontStyle(fStyle);
    // Bit 0 of the display flags means open: flags of 0 give an item collapsed by default, flags
    // of 1 an expanded one.
    item->SetCollapsedByDefault((fDisplayFlags & 1) == 0);
}

// ---------------------------------------------------------------------------
// Object8ZList

Object8ZList::~Object8ZList()
{
    // A list that does not own its objects just forgets them; deleting them here as well would
    // destroy them twice.
    if (fOwns)
        DeleteAll();
}

// Objects are keyed by identifier, one for each. Adding the same object again changes nothing,
// while another object with the same identifier takes the place of the former one.
void Object8ZList::Add(Object8Z* inObject)
{
    if (inObject == nullptr)
        return;
    auto [it, added] = fObjects.emplace(inObject->GetID(), inObject);
    if (added || it->second == inObject)
        return;
    Object8Z* former = it->second;
    // The newcomer takes the slot before the former object is destroyed, so the list does not hold
    // a dead pointer at any moment.
    it->second = inObject;
    if (fOwns) {
        // The former object must leave its group before it is deleted, or the group's own list
        // would keep pointing at it. The group is not written at this point.
        if (Object8ZGroup* parent = former->GetParent())
            parent->UnGroup(former, true);
        delete former;
    }
}

void Object8ZList::Remove(Object8Z* inObject)
{
    if (inObject == nullptr)
        return;
    // The pointer is compared as well as the identifier: when another object has taken the slot
    // since, removing the old one must not throw the new one out.
    auto it = fObjects.find(inObject->GetID());
    if (it != fObjects.end() && it->second == inObject)
        fObjects.erase(it);
}

void Object8ZList::DeleteByID(int32_t inID)
{
    auto it = fObjects.find(inID);
    if (it == fObjects.end())
        return;
    Object8Z* object = it->second;
    // The order matters: the object leaves this list, then its group, which writes itself without
    // it, and is deleted last, when neither list refers to it any longer.
    fObjects.erase(it);
    if (Object8ZGroup* parent = object->GetParent())
        parent->UnGroup(object, false);
    if (fOwns)
        delete object;
}

Object8Z* Object8ZList::FindByID(int32_t inID) const
{
    auto it = fObjects.find(inID);
    return it != fObjects.end() ? it->second : nullptr;
}

void Object8ZList::DeleteAll()
{
    // The map is emptied by the swap before any destructor runs, so a lookup made during the
    // deletion finds an empty list and not half-destroyed objects. Parents are not told, so groups
    // holding these objects have to be cleared beforehand, as GroupMgr::_Clear does.
    std::map<int32_t, Object8Z*> objects;
    objects.swap(fObjects);
    if (fOwns)
        for (auto& [id, object] : objects)
            delete object;
}

// Lets the members go without deleting them, writing the group or changing their trash style,
// unlike Object8ZGroup::UnGroup, which handles one member and does the last two.
void Object8ZList::UnGroup()
{
    for (auto& [id, object] : fObjects)
        object->_SetParent(nullptr);
    fObjects.clear();
}

// Fills a copy of the pointers in ascending order of identifier. Callers walk this copy while they
// group or ungroup, which would break an iteration over the map itself.
void Object8ZList::GetObjects(std::vector<Object8Z*>& outObjects) const
{
    outObjects.clear();
    outObjects.reserve(fObjects.size());
    for (const auto& [id, object] : fObjects)
        outObjects.push_back(object);
}

void Object8ZList::GetObjectsSortedByName(std::vector<std::pair<VString, Object8Z*>>& outObjects) const
{
    outObjects.clear();
    outObjects.reserve(fObjects.size());
    // The names are fetched once and sorted along with the objects. GetName looks the name up in
    // the database's lists, which would be costly inside the comparison.
    for (const auto& [id, object] : fObjects)
        outObjects.emplace_back(object->GetName(), object);
    // The sort is stable, so objects of equal names keep the order of their identifiers and do not
    // change places from one rebuild of the tree to the next.
    std::stable_sort(outObjects.begin(), outObjects.end(), [](const auto& inA, const auto& inB) {
        return inA.first.CompareToString(inB.first, true) == CR_SMALLER;
    });
}

// The vector must be sorted by name, as GetObjectsSortedByName leaves it, because the search
// halves the range at each step.
Object8Z* Object8ZList::GetByName(const std::vector<std::pair<VString, Object8Z*>>& inSorted, const VString& inName)
{
    auto it = std::lower_bound(inSorted.begin(), inSorted.end(), inName, [](const auto& inEntry, const VString& inKey) {
        return inEntry.first.CompareToString(inKey, false) == CR_SMALLER;
    });
    // The search stops at the first entry not smaller than the name, which may be the end or just
    // the next larger name, hence both tests before the object is returned.
    return it != inSorted.end() && it->first.EqualToString(inName, false) ? it->second : nullptr;
}

bool Object8ZList::FindByName(const std::vector<std::pair<VString, Object8Z*>>& inSorted, const VString& inName)
{
    return GetByName(inSorted, inName) != nullptr;
}

// ---------------------------------------------------------------------------
// Tables, methods, forms

VDB8ZTableProxy* Object8ZTable::GetCritHandle() const
{
    V8ZDatabase* database = fOwner != nullptr ? fOwner->GetDatabase() : nullptr;
    // The table number is the low 16 bits of the identifier. Without an owner or a database, as
    // for a manager made from a project alone, there is no table and the result is null.
    return database != nullptr ? database->GetCritHandle(short(fID & 0xFFFF)) : nullptr;
}

VString Object8ZTable::GetName() const
{
    VString name;
    VDB8ZTableProxy::GetName(GetCritHandle(), name);
    return name;
}

VString Object8ZMethod::GetName() const
{
    // The object keeps no name of its own: each call asks the method list by identifier, so a
    // renamed method shows its new name without any update here. A failed lookup gives an empty
    // name.
    V8ZDatabase* database = fOwner != nullptr ? fOwner->GetDatabase() : nullptr;
    VMethodList* list = database != nullptr ? database->GetProjectMethodList() : nullptr;
    VString name;
    if (list == nullptr || !list->GetMethodName(fID, name))
        name.Clear();
    return name;
}

int32_t Object8ZMethod::GetIconId() const
{
    V8ZDatabase* database = fOwner != nullptr ? fOwner->GetDatabase() : nullptr;
    // RetainMethodInfo hands over a reference; AdoptRef takes it without adding one, so it is
    // given back when the function returns. A method without information has icon 0.
    VRefPtr<VMethodInfo> info = AdoptRef(database != nullptr ? database->RetainMethodInfo(fID) : nullptr);
    return info != nullptr ? info->GetIconID() : 0;
}

// The table pointer decides what kind of form this is: with a table its own list is asked, and a
// null table means a project form, found in the database's list.
VFormList* Object8ZForm::GetFormList() const
{
    if (fTable != nullptr)
        return fTable->GetFormList();
    V8ZDatabase* database = fOwner != nullptr ? fOwner->GetDatabase() : nullptr;
    return database != nullptr ? database->GetProjectFormList() : nullptr;
}

VString Object8ZForm::GetFormName() const
{
    VString name;
    const VFormList* list = GetFormList();
    if (list == nullptr || !list->GetFormNameFromID(fID, name))
        name.Clear();
    return name;
}

VString Object8ZForm::GetTableName() const
{
    VString name;
    VDB8ZTableProxy::GetName(fTable, name);
    return name;
}

VString Object8ZForm::GetName() const
{
    if (fTable == nullptr)
        return GetFormName();
    // A form "Input" of the table "Invoices" reads "[Invoices]Input", while a project form "Main"
    // is plain "Main". Since the table's name is part of it, renaming a table changes the names of
    // its forms too.
    VString name("[");
    name += GetTableName();
    name += "]";
    name += GetFormName();
    return name;
}

// For a subtable in the field "Children" of the table "People" this gives "[People]Children",
// brackets included.
VString Object8ZSubForm::GetTableName() const
{
    VString table;
    VString field;
    VDB8ZTableProxy::GetName(fMaster, table);
    VDB8ZTableProxy::GetFieldName(fMaster, fField, field);
    VString name("[");
    name += table;
    name += "]";
    name += field;
    return name;
}

// Gives "[People]Children'List" for the form "List". The inherited version would put a second pair
// of brackets around the table name, which already carries its own.
VString Object8ZSubForm::GetName() const
{
    VString name = GetTableName();
    name += "'";
    name += GetFormName();
    return name;
}

// The menu is allocated here and handed to the caller. It starts from a named menu chosen by kind,
// and the calls below adjust single entries. The unnamed parameters have no effect, and inMainMenu
// counts only for objects that are neither methods nor forms.
VContextualMenu* Object8Z::GetExplorerContextualMenu(bool, bool, bool, bool, bool inPasteable, bool inMainMenu) const
{
    const int32_t kind = GetObjType();
    const bool method = kind == eGroupObj_Method;
    const bool form = kind == eGroupObj_Form || kind == eGroupObj_SubForm;
    const char* name = method ? "ContextualMenuHomeExplorerMethods"
                       : form
                           ? "ContextualMenuHomeExplorerForms"
                           : (inMainMenu ? "ContextualMenuHomeExplorerDefault" : "ContextualMenuHomeExplorerDefault2");
    auto* menu = new VContextualMenu(VString(name));
    if (!method && !form)
        return menu;
    V8ZDatabase* database = fOwner != nullptr ? fOwner->GetDatabase() : nullptr;
    const bool project = database != nullptr && database->IsProject();
    // In a project copy and paste are hidden whatever inPasteable says; elsewhere paste is greyed
    // when there is nothing to paste, and otherwise left as the named menu has it.
    if (project) {
        menu->AddHiddenItem(VString("exploPaste"));
        menu->AddHiddenItem(VString("exploCopy"));
    } else if (!inPasteable) {
        menu->AddDisabledItem(VString("exploPaste"));
    }
    if (!form)
        return menu;
    // The table's input and output forms: a table form of a structure that
    // may change shows which one it is.
    VDB8ZTableProxy* table = kind == eGroupObj_Form ? GetCritHandle() : nullptr;
    if (table != nullptr && database != nullptr && database->IsStructureWritable()) {
        // The cast holds because the table is non-null only for the plain form kind. A subform
        // arrives here with a null table and has both entries hidden below.
        const VString own = static_cast<const Object8ZForm*>(this)->GetFormName();
        if (own.EqualToStringRaw(GetTableDefaultFormName(table, true)))
            menu->AddCheckedItem(VString("exploInput"));
        if (own.EqualToStringRaw(GetTableDefaultFormName(table, false)))
            menu->AddCheckedItem(VString("exploOutput"));
    } else {
        menu->AddHiddenItem(VString("exploInput"));
        menu->AddHiddenItem(VString("exploOutput"));
    }
    return menu;
}

// A trashed form cannot be deleted again, and a table's current input or output form is kept, as
// the table still refers to it by name. A project form has no such tie.
bool Object8ZForm::Deletable() const
{
    if (IsTrashed())
        return false;
    if (fTable == nullptr)
        return true;
    const VString name = GetFormName();
    return !name.EqualToStringRaw(GetTableDefaultFormName(fTable, true)) &&
           !name.EqualToStringRaw(GetTableDefaultFormName(fTable, false));
}

void Object8ZForm::BuildTreeItem(VTree* ioTree)
{
    Object8Z::BuildTreeItem(ioTree);
    // The base method has just appended this form's item, so it is the last child of the tree.
    // Project forms have no default role and stop here.
    if (ioTree == nullptr || fTable == nullptr || ioTree->GetChildCount() == 0)
        return;
    // The default forms carry the first letter of their label.
    const VString name = GetFormName();
    const bool input = name.EqualToStringRaw(GetTableDefaultFormName(fTable, true));
    const bool output = name.EqualToStringRaw(GetTableDefaultFormName(fTable, false));
    // Chooses the entry of string list 19: 17 when the form is both the input and the output form,
    // 2 for input alone, 1 for output alone, and 0 for neither, which adds no letter.
    const int index = input && output ? 17 : input ? 2 : output ? 1 : 0;
    if (index == 0)
        return;
    VString label;
    Localize8ZString(19, index, label);
    if (label.GetLength() > 0)
        (void)ioTree->GetChildAt(ioTree->GetChildCount() - 1)
            ->GetOrCreateCustomData()
            ->SetString(VValueBag::StKey("additionalText"), VString(label.GetCPointer(), 1));
}

// ---------------------------------------------------------------------------
// Groups

Object8ZGroup::Object8ZGroup(GroupMgr* inOwner, int32_t inID, const VString& inName)
    : Object8Z(inOwner, inID), fName(inName)
{}

Object8ZGroup::~Object8ZGroup()
{
    // The members stay in the master lists, ungrouped.
    ClearGroup();
}

Object8ZList* Object8ZGroup::GetList(int32_t inKind) { return ListOfKind(inKind, fTables, fMethods, fGroups, fForms); }

const Object8ZList* Object8ZGroup::GetList(int32_t inKind) const
{
    // Dropping the const is harmless here: the other version merely picks the address of a list,
    // and the result is const again on return.
    return const_cast<Object8ZGroup*>(this)->GetList(inKind);
}

size_t Object8ZGroup::GetCount() const
{
    return fTables.GetCount() + fForms.GetCount() + fMethods.GetCount() + fGroups.GetCount();
}

// True when the object is a group lying below this one, at whatever depth. If A holds B and B
// holds C, then A answers true for C, C answers false for A, and A answers false for itself.
// Members of other kinds are not looked at.
bool Object8ZGroup::IsAncestry(const Object8Z* inObject) const
{
    // Groups form a tree, so the walk ends; the depth bound defends it.
    std::vector<const Object8ZGroup*> pending{this};
    // Groups still to be visited wait on the stack. The bound counts the groups taken from it, and
    // when it is reached the answer is false.
    for (size_t steps = 0; !pending.empty() && steps < 100000; ++steps) {
        const Object8ZGroup* group = pending.back();
        pending.pop_back();
        std::vector<Object8Z*> subs;
        group->fGroups.GetObjects(subs);
        for (Object8Z* sub : subs) {
            if (sub == inObject)
                return true;
            pending.push_back(static_cast<Object8ZGroup*>(sub));
        }
    }
    return false;
}

bool Object8ZGroup::AllowGroup(const Object8Z* inTarget) const
{
    // Without the second test a group could be moved under its own descendant, and both would drop
    // out of the tree as a closed loop.
    return Object8Z::AllowGroup(inTarget) && !IsAncestry(inTarget);
}

bool Object8ZGroup::Deletable() const
{
    if (IsTrashed())
        return false;
    // One member that must stay, such as a table's default form, keeps the whole group out of the
    // trash, since trashing a group takes its members along. Sub-groups answer for their own
    // members in turn; an empty group is deletable.
    for (const Object8ZList* list : {&fTables, &fForms, &fMethods, &fGroups}) {
        std::vector<Object8Z*> members;
        list->GetObjects(members);
        for (const Object8Z* member : members)
            if (!member->Deletable())
                return false;
    }
    return true;
}

bool Object8ZGroup::HasMethodsOrForms() const
{
    // Tables count here as well. A group holding nothing but empty sub-groups answers false, since
    // each sub-group is asked the same question.
    if (fMethods.GetCount() > 0 || fForms.GetCount() > 0 || fTables.GetCount() > 0)
        return true;
    std::vector<Object8Z*> subs;
    fGroups.GetObjects(subs);
    return std::any_of(subs.begin(), subs.end(), [](const Object8Z* inSub) { return inSub->HasMethodsOrForms(); });
}

void Object8ZGroup::SetTrashStyle(bool inTrashed)
{
    // The style goes down to the members, and through sub-groups to theirs, so an object deep
    // inside a trashed group also reports itself as trashed.
    for (Object8ZList* list : {&fTables, &fForms, &fMethods, &fGroups}) {
        std::vector<Object8Z*> members;
        list->GetObjects(members);
        for (Object8Z* member : members)
            member->SetTrashStyle(inTrashed);
    }
    Object8Z::SetTrashStyle(inTrashed);
}

void Object8ZGroup::GetMemberNames(int32_t inKind, std::vector<VString>& outNames) const
{
    outNames.clear();
    const Object8ZList* list = GetList(inKind);
    if (list == nullptr)
        return;
    std::vector<std::pair<VString, Object8Z*>> sorted;
    list->GetObjectsSortedByName(sorted);
    // Forms and subforms share one list. Asking for subforms filters them out of it, while asking
    // for forms returns both.
    for (auto& [name, object] : sorted)
        if (inKind != eGroupObj_SubForm || object->GetObjType() == inKind)
            outNames.push_back(name);
}

void Object8ZGroup::Group(Object8Z* inObject)
{
    if (inObject == nullptr || inObject->GetParent() == this)
        return;
    Object8ZList* list = GetList(inObject->GetObjType());
    if (list == nullptr)
        return;
    // Sets the two halves of the link together: the member's parent and the group's list. A former
    // parent is not told, so the caller must have ungrouped the object first, or two lists would
    // hold it. Nothing is written here either.
    inObject->_SetParent(this);
    list->Add(inObject);
}

void Object8ZGroup::UnGroup(Object8Z* inObject, bool inNoWrite)
{
    Object8ZList* list = inObject != nullptr ? GetList(inObject->GetObjType()) : nullptr;
    // An object of another group is left alone; clearing its parent here would leave that group
    // listing a member that no longer points back to it.
    if (list == nullptr || inObject->GetParent() != this)
        return;
    list->Remove(inObject);
    inObject->_SetParent(nullptr);
    // Leaving the trash takes the trash style off but does not restore the name. GroupMgr calls
    // SetTrashed for that before it comes here, and _Group puts the style back when the object
    // stays within the trash.
    if (IsTrash())
        inObject->SetTrashStyle(false);
    if (!inNoWrite)
        WriteGroup(true);
}

namespace {

void grp_Note(const char* inWhat, const VString& inMember, const VString& inGroup)
{
    std::fprintf(stderr, "Explorer groups: %s \"%s\" kept out of group \"%s\"\n", inWhat,
                 inMember.ToStdString().c_str(), inGroup.ToStdString().c_str());
}

}   // namespace

// Stored forms may name an object a second time: it stays in the group that
// took it first (with one line on the standard error), so no two lists hold
// it and none points at an object another one destroyed.
void Object8ZGroup::GroupRead(Object8Z* inObject)
{
    if (inObject == nullptr || inObject->GetParent() == this)
        return;
    if (inObject->GetParent() != nullptr) {
        grp_Note("member", inObject->GetName(), fName);
        return;
    }
    Group(inObject);
    // The member takes the state of its group: trashed when the group is the trash or lies in it,
    // and cleared of the trash style otherwise.
    inObject->SetTrashStyle(IsTrashed() || IsTrash());
}

namespace {

void grp_GroupMember(Object8ZGroup* ioGroup, int32_t inKind, int32_t inID)
{
    GroupMgr* owner = ioGroup->GetOwner();
    Object8ZList* master = owner != nullptr ? owner->GetList(inKind) : nullptr;
    // A stored identifier that no longer names an object gives null, which GroupRead ignores, so
    // leftovers of deleted objects drop out on loading.
    ioGroup->GroupRead(master != nullptr ? master->FindByID(inID) : nullptr);
}

}   // namespace

void Object8ZGroup::GroupTable(int32_t inID) { grp_GroupMember(this, eGroupObj_Table, inID); }
void Object8ZGroup::GroupMethod(int32_t inID) { grp_GroupMember(this, eGroupObj_Method, inID); }
void Object8ZGroup::GroupForm(int32_t inID) { grp_GroupMember(this, eGroupObj_Form, inID); }

void Object8ZGroup::GroupGroup(int32_t inID)
{
    GroupMgr* owner = GetOwner();
    Object8ZGroup* group = owner != nullptr ? owner->GetGroup(inID) : nullptr;
    if (group != nullptr && group != this) {
        // A group with a group already, or one this group lies in, would
        // make a second parent or a loop.
        if (group->GetParent() != nullptr || group->IsAncestry(this))
            grp_Note("sub-group", group->GetName(), fName);
        else
            Group(group);
    }
    // Spreads this group's state over the whole branch, including the sub-group just taken in. The
    // trash itself counts as trashed, so what is read into it gets the style.
    SetTrashStyle(IsTrash() || IsTrashed());
}

void Object8ZGroup::ClearGroup()
{
    fTables.UnGroup();
    fMethods.UnGroup();
    fForms.UnGroup();
    fGroups.UnGroup();
}

void Object8ZGroup::BuildTreeItem(VTree* ioTree)
{
    Object8Z::BuildTreeItem(ioTree);
    if (ioTree == nullptr || ioTree->GetChildCount() == 0 || fOwner == nullptr)
        return;
    VTree* children = new VTree(ioTree->GetDatabase());
    // Members are added with the ungrouped filter off: each has this group as its parent, so the
    // filter would drop them all. Sub-groups come back to this method and build their own branch
    // the same way.
    for (int32_t kind : {eGroupObj_Table, eGroupObj_Form, eGroupObj_Method, eGroupObj_Group})
        fOwner->AddToTree(*GetList(kind), children, false);
    (void)ioTree->GetChildAt(ioTree->GetChildCount() - 1)->SetChildren(children);
    // Gives up the reference held since the tree was created; from here on the parent item is what
    // keeps the children.
    children->Release();
}

void Object8ZGroup::ImportGroups(const VJSONArray* inNames)
{
    if (inNames == nullptr || fOwner == nullptr)
        return;
    for (size_t i = 0; i < inNames->GetCount(); ++i) {
        const VJSONValue* value = inNames->GetAtPtr(i);
        const VString* name = value != nullptr ? value->GetStringPtr() : nullptr;
        Object8ZGroup* group = name != nullptr ? fOwner->FindGroupByName(*name) : nullptr;
        // Neither itself nor one of its ancestors: no loop.
        if (group == nullptr || group == this || group->IsAncestry(this) || group->GetParent() == this)
            continue;
        // The former parent is written at once, so its stored form no longer names the group. This
        // group is not written here: GroupMgr::ImportGroups does that once, after the whole list
        // of names.
        if (Object8ZGroup* former = group->GetParent())
            former->UnGroup(group, false);
        Group(group);
    }
}

// ---------------------------------------------------------------------------
// The manager

void GroupMgr::SetConfirmProc(ConfirmProc inProc) { sConfirmProc = inProc; }
void GroupMgr::SetTreesProc(TreesProc inProc) { sTreesProc = inProc; }

// The constructor loads everything, but the manager is not yet in Kept(), so any ReBuildHTree
// during the load finds that it is not the database's manager and draws nothing.
GroupMgr::GroupMgr(V8ZDatabase* inDatabase) : fDatabase(inDatabase) { Init(); }

// Without a database there are no tables, forms or methods to list, and Init goes straight to the
// groups of the folders file. The file must therefore be set before Init is called.
GroupMgr::GroupMgr(const V8ZProject* inProject)
{
    if (inProject != nullptr)
        fFile = AdoptRef(inProject->RetainFoldersDefinitionFile(eCheckNone));
    Init();
}

// Nothing is saved here: DestroyGroupMgr writes pending changes before it deletes the manager.
GroupMgr::~GroupMgr() { _Clear(); }

GroupMgr::StMoveUnderWay::~StMoveUnderWay()
{
    // Guards nest, as when Group calls _Group, and only the outermost one, bringing the count back
    // to 0, may run a reload that was put off. Earlier, the callers would still be using objects
    // the reload destroys.
    if (--fManager.fBusy == 0 && fManager.fReloadPending) {
        // The flag must be cleared before the call: Reload has a guard of its own whose end comes
        // back here, and a flag still set would start the reload again without end.
        fManager.fReloadPending = false;
        fManager.Reload();
    }
}

void GroupMgr::Reload()
{
    if (fBusy > 0) {
        // Several requests during one operation merge into this single flag, and so into one
        // reload.
        fReloadPending = true;
        return;
    }
    StMoveUnderWay busy(*this);
    (void)_Flush();
    _Clear();
    fGroupCounter = 0;
    // The target groups have just been destroyed. Left as they were, the next AddMethod or
    // AddTable would group its object into freed memory. The targets are not found again after a
    // reload and have to be set anew.
    fTargetTables = fTargetMethods = fTargetForms = fTargetDefault = nullptr;
    Init();
    ReBuildHTree();
}

void GroupMgr::_Clear()
{
    // Groups first: their lists refer to the objects of the other lists.
    if (fTrash != nullptr)
        fTrash->ClearGroup();
    // Every group is emptied before the first is deleted. Groups are deleted in order of
    // identifier, and a group's destructor resets the parent of its members: with group 1 inside
    // group 2, deleting 1 first would make 2 write into a destroyed object.
    std::vector<Object8Z*> groups;
    fGroups.GetObjects(groups);
    for (Object8Z* group : groups)
        static_cast<Object8ZGroup*>(group)->ClearGroup();
    fGroups.DeleteAll();
    // The trash is not in the list of groups, so it is deleted on its own; the null pointer that
    // follows makes Init create a new one.
    delete fTrash;
    fTrash = nullptr;
    fTables.DeleteAll();
    fForms.DeleteAll();
    fMethods.DeleteAll();
}

GroupMgr* GroupMgr::InitGroupMgr(V8ZDatabase* inDatabase, bool inCreating, const VFile* inGroupsFile)
{
    if (inDatabase == nullptr)
        return nullptr;
    // A manager already kept for this database is saved and destroyed first, so the new one reads
    // what the old one had still to write.
    DestroyGroupMgr(inDatabase);
    auto* manager = new GroupMgr(inDatabase);
    // Groups are filled in only for a database being created, and only when loading found none. A
    // groups file that cannot be read, or does not hold a JSON object, falls back to the standard
    // groups.
    if (inCreating && manager->fGroups.GetCount() == 0) {
        VJSONValue value;
        if (inGroupsFile != nullptr && mrepo::ReadJSONFile(*inGroupsFile, value) && value.GetObject() != nullptr)
            (void)manager->ImportGroups(value.GetObject());
        else
            manager->NewRootGroups();
        (void)manager->SaveGroupsToJSONIfNecessary();
    }
    std::lock_guard<std::mutex> hold(KeptMutex());
    // The manager is entered last, once it is filled, so nobody can get it from GetGroupManager
    // while it is half built.
    Kept()[inDatabase] = manager;
    return manager;
}

// The lock covers the lookup alone. The pointer returned is good until DestroyGroupMgr runs for
// the same database, directly or through InitGroupMgr.
GroupMgr* GroupMgr::GetGroupManager(const V8ZDatabase* inDatabase)
{
    std::lock_guard<std::mutex> hold(KeptMutex());
    auto it = Kept().find(inDatabase);
    return it != Kept().end() ? it->second : nullptr;
}

void GroupMgr::DestroyGroupMgr(const V8ZDatabase* inDatabase)
{
    GroupMgr* manager = nullptr;
    {
        std::lock_guard<std::mutex> hold(KeptMutex());
        auto it = Kept().find(inDatabase);
        if (it == Kept().end())
            return;
        manager = it->second;
        // The entry goes first and the lock ends with this block. Saving and deleting then run
        // with the mutex free, and a GetGroupManager call made meanwhile gets null instead of a
        // manager on its way out.
        Kept().erase(it);
    }
    (void)manager->SaveGroupsToJSONIfNecessary();
    delete manager;
}

// The forms of a table's subtables: (subtable field, form identifier).
static std::vector<std::pair<int16_t, int32_t>> SubTableForms(const VDB8ZTableProxy* inTable)
{
    std::vector<std::pair<int16_t, int32_t>> out;
    // Fields are numbered from 1, and a null table ends the loop before it starts. If field 4 is a
    // subtable with the forms 12 and 15, the result is (4, 12) and (4, 15).
    for (short field = 1; inTable != nullptr && field <= inTable->GetFieldCount(); ++field) {
        const VDB8ZTableProxy* subTable = inTable->IsFieldSubTable(field) ? inTable->GetSubTable(field) : nullptr;
        const VFormList* forms = subTable != nullptr ? subTable->GetFormList() : nullptr;
        if (forms == nullptr)
            continue;
        std::vector<VFormInfoMinimal> infos;
        forms->GetFormInfos(infos, kFormInfos_WithTrashed);
        for (const VFormInfoMinimal& info : infos)
            out.emplace_back(field, info.fID);
    }
    return out;
}

// The order is trash, design objects, then groups: stored groups name their members by identifier,
// and grp_GroupMember can only find those already in the manager's lists.
void GroupMgr::Init()
{
    if (fTrash == nullptr) {
        VString name;
        GetObjectName(33, name, true);
        fTrash = new Object8ZTrash(this, name);
    }
    if (fDatabase != nullptr) {
        if (VFormList* project = fDatabase->GetProjectFormList()) {
            std::vector<VFormInfoMinimal> infos;
            project->GetFormInfos(infos, kFormInfos_WithTrashed);
            for (const VFormInfoMinimal& info : infos)
                fForms.Add(new Object8ZForm(this, nullptr, info.fID));
        }
        for (short n = 1; n <= fDatabase->GetLastTableNo(); ++n) {
            VDB8ZTableProxy* table = fDatabase->GetCritHandle(n);
            // Table numbers may have gaps, so a number without a table is passed over and does not
            // end the loop.
            if (table == nullptr)
                continue;
            fTables.Add(new Object8ZTable(this, n));
            if (const VFormList* forms = table->GetFormList()) {
                std::vector<VFormInfoMinimal> infos;
                forms->GetFormInfos(infos, kFormInfos_WithTrashed);
                for (const VFormInfoMinimal& info : infos)
                    fForms.Add(new Object8ZForm(this, table, info.fID));
            }
        }
        if (VMethodList* methods = fDatabase->GetProjectMethodList())
            for (int32_t n = 1; n <= methods->GetCount(); ++n) {
                VRefPtr<VMethodInfo> info = AdoptRef(methods->RetainNthMethodInfo(n));
                if (info != nullptr)
                    fMethods.Add(new Object8ZMethod(this, info->GetID()));
            }
        // Chooses where the groups are kept: a project uses its folders file, any other database
        // its first resource container. The container being set is what sends the load, and later
        // NextGroupID, down the resource path.
        if (fDatabase->IsProject()) {
            if (const V8ZProject* project = fDatabase->GetProject())
                fFile = AdoptRef(project->RetainFoldersDefinitionFile(eCheckNone));
        } else if (fDatabase->GetFirstResourceContainer() != nullptr) {
            fStore = fDatabase->GetFirstResourceContainer();
        }
    }
    if (fStore != nullptr)
        _InitFromResources();
    else
        _InitFromJSON();
    // What has just been read matches what is stored, so anything the load marked as modified is
    // cleared and does not cause a save.
    fGroupsModified = false;
}

Object8ZList* GroupMgr::GetList(int32_t inKind) { return ListOfKind(inKind, fTables, fMethods, fGroups, fForms); }

Object8Z* GroupMgr::GetObjFromObjType(int32_t inKind, int32_t inID) const
{
    Object8ZList* list = const_cast<GroupMgr*>(this)->GetList(inKind);
    return list != nullptr ? list->FindByID(inID) : nullptr;
}

Object8ZMethod* GroupMgr::GetMethod(int32_t inID) const
{
    return static_cast<Object8ZMethod*>(fMethods.FindByID(inID));
}

Object8ZGroup* GroupMgr::GetGroup(int32_t inID) const { return static_cast<Object8ZGroup*>(fGroups.FindByID(inID)); }

// Holds groups of every depth, since the manager's list is flat, in ascending order of identifier.
// The trash is not among them.
std::vector<Object8ZGroup*> GroupMgr::GetGroups() const
{
    std::vector<Object8Z*> objects;
    fGroups.GetObjects(objects);
    std::vector<Object8ZGroup*> groups;
    groups.reserve(objects.size());
    for (Object8Z* object : objects)
        groups.push_back(static_cast<Object8ZGroup*>(object));
    return groups;
}

Object8ZGroup* GroupMgr::FindGroupByName(const VString& inName) const
{
    // Nested groups are found as well as top-level ones. If two names match, the group with the
    // lower identifier wins.
    for (Object8ZGroup* group : GetGroups())
        if (group->GetName().EqualToString(inName, false))
            return group;
    return nullptr;
}

// The first object of that kind bearing the name, or null. GetUniqueName relies on it to tell
// whether a name is still free.
Object8Z* GroupMgr::GetDoublon(int32_t inKind, const VString& inName) const
{
    Object8ZList* list = const_cast<GroupMgr*>(this)->GetList(inKind);
    if (list == nullptr)
        return nullptr;
    std::vector<Object8Z*> objects;
    list->GetObjects(objects);
    for (Object8Z* object : objects)
        if (object->GetName().EqualToString(inName, false))
            return object;
    return nullptr;
}

// An ungrouped method, or one lying directly in the trash, does not count and the search goes on,
// so another method of the same name can still give its group.
Object8ZGroup* GroupMgr::FindGroupOfMethod(const VString& inMethod) const
{
    std::vector<Object8Z*> methods;
    fMethods.GetObjects(methods);
    for (Object8Z* method : methods)
        if (method->GetParent() != nullptr && !method->GetParent()->IsTrash() &&
            method->GetName().EqualToString(inMethod, false))
            return method->GetParent();
    return nullptr;
}

bool GroupMgr::IsRemote() const { return fDatabase != nullptr && fDatabase->IsRemote(); }

namespace {

// The form-trashed listeners by number; the user interface's task only.
std::map<int32_t, GroupMgr::FormTrashedListener>& grmg_TrashListeners()
{
    static std::map<int32_t, GroupMgr::FormTrashedListener> sListeners;
    return sListeners;
}
// Numbers are raised before use, so the first listener gets 1 and 0 stays free as the answer for
// an empty listener. Numbers are not reused after a removal.
int32_t sLastTrashListener = 0;

}   // namespace

int32_t GroupMgr::AddFormTrashedListener(FormTrashedListener inListener)
{
    if (!inListener)
        return 0;
    grmg_TrashListeners()[++sLastTrashListener] = std::move(inListener);
    return sLastTrashListener;
}

void GroupMgr::RemoveFormTrashedListener(int32_t inID) { grmg_TrashListeners().erase(inID); }

void GroupMgr::NotifyFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID)
{
    // A listener may remove itself (its window closes): the copy is walked.
    const std::map<int32_t, FormTrashedListener> listeners = grmg_TrashListeners();
    // The live map is asked again before each call: a listener removed by an earlier one in this
    // round must not be called any more. One added during the round waits for the next notice.
    for (const auto& [id, listener] : listeners)
        if (grmg_TrashListeners().count(id) != 0)
            listener(inDatabase, inTable, inFormID);
}

void GroupMgr::SendNotice(int32_t inAction, int32_t inID, int32_t inGroupID, int32_t inTableID,
                          int32_t inParameter) const
{
    // Notices leave a remote database only; for a local one the call does nothing.
    if (IsRemote())
        (void)VStructInfo(inAction, inID, inGroupID, inTableID, inParameter).Send();
}

void GroupMgr::MarkChanged(int32_t inKind)
{
    switch (inKind) {
        case eGroupObj_Table:
            // The forms are marked too, because the names of table forms contain the table's name.
            fTablesChanged = true;
            fFormsChanged = true;
            break;
        case eGroupObj_Method:
            fMethodsChanged = true;
            break;
        case eGroupObj_Form:
        case eGroupObj_SubForm:
            fFormsChanged = true;
            break;
        default:
            break;
    }
}

// The method is listed, announced, then put into the target group if there is one. Without a
// target it stays ungrouped, and the notice carries -1 as its group.
void GroupMgr::AddMethod(int32_t inID, bool inNotify)
{
    StMoveUnderWay busy(*this);
    auto* method = new Object8ZMethod(this, inID);
    fMethods.Add(method);
    if (inNotify)
        SendNotice(0x60001, inID, fTargetMethods != nullptr ? fTargetMethods->GetID() : -1, 0, 0);
    if (fTargetMethods != nullptr)
        (void)Group(method, fTargetMethods, true, false, false);
    fMethodsChanged = true;
}

void GroupMgr::_AddForm(VDB8ZTableProxy* inTable, int32_t inID, bool inNotify)
{
    StMoveUnderWay busy(*this);
    auto* form = new Object8ZForm(this, inTable, inID);
    fForms.Add(form);
    fFormsChanged = true;
    // A project form is announced with table number 0.
    if (inNotify)
        SendNotice(0x60002, inID, fTargetForms != nullptr ? fTargetForms->GetID() : -1,
                   inTable != nullptr ? inTable->GetTableNo() : 0, 0);
    if (fTargetForms != nullptr)
        (void)Group(form, fTargetForms, true, false, false);
}

void GroupMgr::AddProjectForm(int32_t inID, bool inNotify) { _AddForm(nullptr, inID, inNotify); }
void GroupMgr::AddTableForm(VDB8ZTableProxy* inTable, int32_t inID, bool inNotify)
{
    _AddForm(inTable, inID, inNotify);
}

void GroupMgr::AddSubForm(VDB8ZTableProxy* inTable, int16_t inField, int32_t inID, bool inNotify)
{
    StMoveUnderWay busy(*this);
    VDB8ZTableProxy* subTable = inTable != nullptr ? inTable->GetSubTable(inField) : nullptr;
    if (subTable == nullptr)
        return;
    // A subtable's forms are those of the table it was converted into: one
    // of them already listed is that same form, and keeps its group.
    if (auto* listed = dynamic_cast<Object8ZForm*>(fForms.FindByID(inID));
        listed != nullptr && listed->GetFormList() == subTable->GetFormList())
        return;
    auto* form = new Object8ZSubForm(this, inTable, inField, subTable, inID);
    fForms.Add(form);
    fFormsChanged = true;
    if (inNotify)
        SendNotice(0x60003, inID, fTargetForms != nullptr ? fTargetForms->GetID() : -1, 0, 0);
    if (fTargetForms != nullptr)
        (void)Group(form, fTargetForms, true, false, false);
}

void GroupMgr::AddTable(int16_t inTable)
{
    StMoveUnderWay busy(*this);
    auto* table = new Object8ZTable(this, inTable);
    fTables.Add(table);
    if (VDB8ZTableProxy* proxy = table->GetCritHandle()) {
        if (const VFormList* forms = proxy->GetFormList()) {
            std::vector<VFormInfoMinimal> infos;
            forms->GetFormInfos(infos, kFormInfos_WithTrashed);
            for (const VFormInfoMinimal& info : infos)
                fForms.Add(new Object8ZForm(this, proxy, info.fID));
        }
        // AddSubForm opens a guard inside the one held here, so a reload asked for meanwhile waits
        // until the whole table is in.
        for (const auto& [field, id] : SubTableForms(proxy))
            AddSubForm(proxy, field, id, false);
    }
    fTablesChanged = fFormsChanged = true;
    if (fTargetTables != nullptr)
        (void)Group(table, fTargetTables, true, false, false);
}

void GroupMgr::DelMethod(int32_t inID)
{
    // DeleteByID also takes the method out of its group and has that group written, so the flush
    // that follows has the group's new content.
    fMethods.DeleteByID(inID);
    fMethodsChanged = true;
    (void)_Flush();
}

void GroupMgr::DelForm(int32_t inID)
{
    fForms.DeleteByID(inID);
    fFormsChanged = true;
    (void)_Flush();
}

void GroupMgr::DelTable(int16_t inTable)
{
    fTables.DeleteByID(inTable);
    fTablesRemoved = fTablesChanged = fFormsChanged = true;
    (void)_Flush();
}

// Groups, and kinds without a target of their own, share the default target.
Object8ZGroup* GroupMgr::GetTargetGroup(int32_t inKind) const
{
    switch (inKind) {
        case eGroupObj_Table:
            return fTargetTables;
        case eGroupObj_Method:
            return fTargetMethods;
        case eGroupObj_Form:
        case eGroupObj_SubForm:
            return fTargetForms;
        default:
            return fTargetDefault;
    }
}

// A null group clears the target, and objects added later stay ungrouped. The pointer is not
// owned.
void GroupMgr::SetTargetGroup(Object8ZGroup* inGroup, int32_t inKind)
{
    switch (inKind) {
        case eGroupObj_Table:
            fTargetTables = inGroup;
            break;
        case eGroupObj_Method:
            fTargetMethods = inGroup;
            break;
        case eGroupObj_Form:
        case eGroupObj_SubForm:
            fTargetForms = inGroup;
            break;
        default:
            fTargetDefault = inGroup;
            break;
    }
}

// The step shared by moves, which changes state but writes no group and rebuilds no tree. Group
// and NewRootGroups do that afterwards, so a batch of moves costs one write for each group.
bool GroupMgr::_Group(Object8Z* inObject, Object8ZGroup* inGroup, bool inForce)
{
    StMoveUnderWay busy(*this);
    // The trash goes nowhere.
    if (inObject == nullptr || inGroup == nullptr || inObject == fTrash)
        return false;
    // A group inside the trash is the trash too: what goes into it is
    // trashed, and what moves inside the trash is not restored on the way.
    const bool toTrash = inGroup->IsTrash() || inGroup->IsTrashed();
    if (inObject->IsTrashed() && !toTrash) {
        // The object is restored while it is still in the trash: if that fails, it has not moved
        // and the caller gets false.
        if (!inObject->SetTrashed(false, true))
            return false;
        MarkChanged(inObject->GetObjType());
    }
    // Only an object entering the trash has to be deletable; one already trashed may move about
    // inside it. inForce skips the test.
    if (toTrash && !inForce && !inObject->IsTrashed() && !inObject->Deletable())
        return false;
    // Read before the object leaves its parent, because ungrouping from the trash takes the trash
    // style off.
    const bool wasTrashed = inObject->IsTrashed();
    if (Object8ZGroup* parent = inObject->GetParent())
        parent->UnGroup(inObject, true);
    // Leaving the trash for a group inside it keeps the trashed names.
    if (toTrash && wasTrashed)
        inObject->SetTrashStyle(true);
    // Reached with an untrashed object only when it comes from outside the trash. Objects moved
    // within it had their style put back just above, so their names are not wrapped a second time.
    if (toTrash && !inObject->IsTrashed()) {
        const bool trashed = inObject->SetTrashed(true, true);
        MarkChanged(inObject->GetObjType());
        if (!trashed)
            return false;
    }
    inGroup->Group(inObject);
    return true;
}

bool GroupMgr::Group(Object8Z* inObject, Object8ZGroup* inGroup, bool inRebuildTree, bool inForce, bool inNoWrite)
{
    StMoveUnderWay busy(*this);
    // A group never goes into itself or one of its descendants.
    if (inObject != nullptr && inObject->GetObjType() == eGroupObj_Group &&
        (inObject == inGroup || static_cast<Object8ZGroup*>(inObject)->IsAncestry(inGroup)))
        return false;
    // Has to be read now, since _Group replaces the parent. Afterwards both groups are written,
    // the former without the object and the new one with it.
    Object8ZGroup* former = inObject != nullptr ? inObject->GetParent() : nullptr;
    if (!_Group(inObject, inGroup, inForce))
        return false;
    if (!inNoWrite) {
        if (former != nullptr && former != inGroup)
            former->WriteGroup(true);
        inGroup->WriteGroup(true);
    }
    if (inRebuildTree)
        ReBuildHTree();
    // The result is that of the flush: false here can also mean that saving failed after the
    // object had moved.
    return _Flush();
}

bool GroupMgr::UnGroup(Object8Z* inObject, bool inRebuildTree, bool inNoWrite)
{
    StMoveUnderWay busy(*this);
    if (inObject == nullptr)
        return false;
    if (inObject->IsTrashed()) {
        // Restoring comes first and may be refused; the object then keeps its place in the trash.
        if (!inObject->SetTrashed(false, true))
            return false;
        MarkChanged(inObject->GetObjType());
    }
    if (Object8ZGroup* parent = inObject->GetParent())
        parent->UnGroup(inObject, inNoWrite);
    if (inRebuildTree)
        ReBuildHTree();
    return _Flush();
}

bool GroupMgr::MoveToTrash(Object8Z* inObject)
{
    // Answers given "for all" hold for one command, so each move to the trash or back starts with
    // none remembered.
    ClearRememberedAnswers();
    return Group(inObject, fTrash, true, false, false);
}

bool GroupMgr::RestoreFromTrash(Object8Z* inObject, Object8ZGroup* inGroup)
{
    ClearRememberedAnswers();
    // With a group the object is restored on its way there by _Group; without one it is restored
    // and left at the top level.
    if (inGroup != nullptr)
        return Group(inObject, inGroup, true, false, false);
    return UnGroup(inObject, true, false);
}

// Gives 0 when no identifier could be had, which NewGroup takes as failure. A resource store hands
// out an identifier free among its resources, while the file-based groups use a counter whose
// first value after a reset is 1.
int32_t GroupMgr::NextGroupID()
{
    if (fStore != nullptr) {
        int16_t error = 0;
        const int32_t id = fStore->UniqueID32(kGroupResourceType, &error);
        return error == 0 && id > 0 ? id : 0;
    }
    return ++fGroupCounter;
}

Object8ZGroup* GroupMgr::NewGroup(const VString& inName, bool inRebuildTree)
{
    const int32_t id = NextGroupID();
    if (id == 0)
        return nullptr;
    // The name is settled before the group enters the list, or the group would find itself as a
    // duplicate. The new group has no parent and so stands at the top level.
    VString name;
    (void)GetUniqueName(eGroupObj_Group, inName, name);
    auto* group = new Object8ZGroup(this, id, name);
    fGroups.Add(group);
    group->WriteGroup(true);
    if (inRebuildTree)
        ReBuildHTree();
    return group;
}

bool GroupMgr::GetUniqueName(int32_t inKind, const VString& inName, VString& outName) const
{
    outName = inName;
    if (GetDoublon(inKind, inName) == nullptr)
        return false;
    // The suffix is put on the original name each time: with "Sales" and "Sales_1" taken, the
    // result is "Sales_2" and not "Sales_1_1". True tells the caller that the name was changed.
    for (int32_t n = 1;; ++n) {
        outName = inName;
        outName += "_";
        outName += VString(std::to_string(n).c_str());
        if (GetDoublon(inKind, outName) == nullptr)
            return true;
    }
}

void GroupMgr::GetObjectName(int32_t inKind, VString& outName, bool inWithoutParenthesizedParts)
{
    VString text;
    Localize8ZString(437, inKind, text);
    // With true, "Trash (x)" gives "Trash"; with false only the parentheses go and "Trash x"
    // remains.
    outName = grp_StripParentheses(text, inWithoutParenthesizedParts);
}

void GroupMgr::NewRootGroups()
{
    StMoveUnderWay busy(*this);
    VString name;
    GetObjectName(32, name, false);
    Object8ZGroup* root = NewGroup(name, false);
    Object8ZGroup* groups[3] = {};
    const int32_t kinds[3] = {34, 35, 36};
    for (int i = 0; i < 3; ++i) {
        GetObjectName(kinds[i], name, false);
        groups[i] = NewGroup(name, false);
    }
    if (root == nullptr || groups[0] == nullptr || groups[1] == nullptr || groups[2] == nullptr)
        return;
    // The new groups have no parent and are not trashed, so they are linked directly, without the
    // checks of the manager's Group.
    for (Object8ZGroup* group : groups)
        root->Group(group);
    root->WriteGroup(true);
    const std::pair<Object8ZList*, Object8ZGroup*> fills[] = {
        {&fTables, groups[0]}, {&fForms, groups[1]}, {&fMethods, groups[2]}};
    for (const auto& [list, group] : fills) {
        std::vector<Object8Z*> objects;
        list->GetObjects(objects);
        // Trashed objects are left out, as _Group would restore them on the way. The group is
        // written once after its objects, not for each one.
        for (Object8Z* object : objects)
            if (!object->IsTrashed())
                (void)_Group(object, group, false);
        group->WriteGroup(true);
    }
}

void GroupMgr::ReBuildHTree()
{
    // Only the manager registered for the database may draw, since the trees shown belong to that
    // one. Either tree may come back null and is then skipped.
    if (sTreesProc == nullptr || fDatabase == nullptr || GetGroupManager(fDatabase) != this)
        return;
    VTree* groups = nullptr;
    VTree* trash = nullptr;
    sTreesProc(fDatabase, groups, trash);
    if (groups != nullptr)
        UpdateGroupesTree(groups);
    if (trash != nullptr)
        UpdateTrashTree(trash);
    SetTrashIcon();
}

void GroupMgr::UpdateGroupesTree(VTree* ioTree)
{
    if (ioTree == nullptr)
        return;
    ioTree->MakeEmpty();
    // Only ungrouped objects are added at this level. Grouped ones appear below their group, which
    // builds its own branch in BuildTreeItem.
    for (Object8ZList* list : {&fTables, &fForms, &fMethods, &fGroups})
        AddToTree(*list, ioTree, true);
}

void GroupMgr::UpdateTrashTree(VTree* ioTree)
{
    if (ioTree == nullptr || fTrash == nullptr)
        return;
    ioTree->MakeEmpty();
    // Members of the trash have it as their parent, so the ungrouped filter must be off here.
    for (int32_t kind : {eGroupObj_Table, eGroupObj_Form, eGroupObj_Method, eGroupObj_Group})
        AddToTree(*fTrash->GetList(kind), ioTree, false);
}

void GroupMgr::AddToTree(const Object8ZList& inList, VTree* ioTree, bool inOnlyUngrouped)
{
    std::vector<Object8Z*> objects;
    inList.GetObjects(objects);
    // Information is fetched for the whole list before names are read and items built, and
    // released for the same objects at the end. The copied vector keeps the two calls paired, also
    // for objects the filter leaves out.
    for (Object8Z* object : objects)
        (void)object->FetchInfo();
    std::vector<std::pair<VString, Object8Z*>> sorted;
    inList.GetObjectsSortedByName(sorted);
    for (auto& [name, object] : sorted)
        if (!inOnlyUngrouped || object->GetParent() == nullptr)
            object->BuildTreeItem(ioTree);
    for (Object8Z* object : objects)
        object->ReleaseInfo();
}

bool GroupMgr::MoveMethod(const VString& inMethod, const VString& inFolder)
{
    StMoveUnderWay busy(*this);
    Object8ZGroup* target = nullptr;
    // An empty folder name means the top level, while an unknown folder is refused before anything
    // moves. Further down a null target can therefore only mean the top level.
    if (!inFolder.IsEmpty()) {
        target = FindGroupByName(inFolder);
        if (target == nullptr)
            return false;
    }
    if (fFile == nullptr && fStore == nullptr)
        return false;
    Object8Z* method = GetDoublon(eGroupObj_Method, inMethod);
    if (method == nullptr)
        return false;
    if (target == nullptr)
        return UnGroup(method, true, false);
    return Group(method, target, true, false, false);
}

// Writes the names of the groups and how they nest, not their other members. With B inside A the
// result holds "folders": ["A", "B"] and "groups": {"A": ["B"]}. Groups without sub-groups have no
// entry in the second part. The caller receives the reference.
VJSONObject* GroupMgr::ExportGroups() const
{
    VRefPtr<VJSONObject> out = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> folders = AdoptRef(new VJSONArray);
    VRefPtr<VJSONObject> nesting = AdoptRef(new VJSONObject);
    for (const Object8ZGroup* group : GetGroups()) {
        if (group->IsTrashed())
            continue;
        if (!folders->Push(VJSONValue(group->GetName())))
            return nullptr;
        std::vector<Object8Z*> subs;
        group->GetList(eGroupObj_Group)->GetObjects(subs);
        if (subs.empty())
            continue;
        VRefPtr<VJSONArray> names = AdoptRef(new VJSONArray);
        for (const Object8Z* sub : subs)
            if (!names->Push(VJSONValue(sub->GetName())))
                return nullptr;
        if (!nesting->SetProperty(group->GetName(), VJSONValue(names.Get())))
            return nullptr;
    }
    if (!out->SetProperty(VString("folders"), VJSONValue(folders.Get())) ||
        !out->SetProperty(VString("groups"), VJSONValue(nesting.Get())))
        return nullptr;
    return out.Forget();
}

bool GroupMgr::ImportGroups(const VJSONObject* inGroups)
{
    StMoveUnderWay busy(*this);
    if (inGroups == nullptr || (fFile == nullptr && fStore == nullptr))
        return false;
    // All groups are created before any nesting is read, so a parent may name a group listed after
    // it. Names that exist already are passed over, and importing the same object twice adds no
    // group.
    if (const VJSONArray* folders = inGroups->GetProperty(VString("folders")).GetArray())
        for (size_t i = 0; i < folders->GetCount(); ++i) {
            const VString* name = folders->GetAtPtr(i) != nullptr ? folders->GetAtPtr(i)->GetStringPtr() : nullptr;
            if (name == nullptr || name->IsEmpty() || FindGroupByName(*name) != nullptr)
                continue;
            if (NewGroup(*name, false) == nullptr)
                return false;
        }
    if (const VJSONObject* nesting = inGroups->GetProperty(VString("groups")).GetObject())
        for (VIndex i = 0; i < nesting->GetCount(); ++i) {
            Object8ZGroup* parent = FindGroupByName(*nesting->GetNthName(i));
            const VJSONArray* names = nesting->GetNthValue(i)->GetArray();
            // An entry with an unknown parent, or whose value is not an array, is skipped and the
            // rest is still read.
            if (parent == nullptr || names == nullptr)
                continue;
            parent->ImportGroups(names);
            parent->WriteGroup(true);
        }
    ReBuildHTree();
    return _Flush();
}

VString GroupMgr::MakeMessage(const VString& inMessage, const std::vector<VString>& inArguments)
{
    VString out;
    size_t next = 0;
    for (VIndex i = 0; i < inMessage.GetLength(); ++i) {
        const UniChar c = inMessage[i];
        // Arguments are used in order: "Replace ^ by ^?" with "A" and "B" gives "Replace A by B?".
        // Once they run out, a further "^" stays as it is, and surplus arguments are ignored.
        if (c == '^' && next < inArguments.size()) {
            // The inserted text is not searched again: a "^" it holds stays.
            out += inArguments[next++];
            continue;
        }
        out.AppendUniChar(c);
    }
    return out;
}

void GroupMgr::ClearRememberedAnswers() { fNoForAll = fYesForAllReplace = fYesForAllRename = false; }

bool GroupMgr::Confirm(const VString& inMessage, bool inReplacing)
{
    // A "yes to all" is remembered separately for replacing and for renaming, and is tested before
    // "no to all": after yes to all renames, a later no to all still lets renames through and
    // stops replacements.
    if (inReplacing ? fYesForAllReplace : fYesForAllRename)
        return true;
    // "No to all" holds for the rest of the batch (a group's members put
    // back together): the developer is not asked again.
    if (fNoForAll)
        return false;
    const int32_t answer = sConfirmProc != nullptr ? sConfirmProc(inMessage) : kConfirm_Cancel;
    // A cancel, or any answer not listed, counts as no for this one question and is not
    // remembered.
    switch (answer) {
        case kConfirm_OK:
            return true;
        case kConfirm_NoForAll:
            fNoForAll = true;
            return false;
        case kConfirm_YesForAll:
            (inReplacing ? fYesForAllReplace : fYesForAllRename) = true;
            return true;
        default:
            return false;
    }
}

}   // namespace ovak

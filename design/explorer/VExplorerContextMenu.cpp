// The Explorer's context menus: their definitions (methods, forms, and the
// other objects of the home and trash pages), the states set from the
// selected object and the Explorer's enabling before the menu shows, and
// what the chosen item does: copy, paste and duplicate through the
// Explorer's transfer, the table's input or output form, and moving into
// or out of the trash.
#include <utility>
#include <vector>

#include "conversion/transfer/VDBMover.h"
#include "database/V8ZDatabase.h"
#include "database/VDesignNotices.h"
#include "database/dbdefinition.h"
#include "design/explorer/VExplorer.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "methods/GroupMgr.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

constexpr const char* kExpm_Edit = "exploEdit";
constexpr const char* kExpm_Copy = "exploCopy";
constexpr const char* kExpm_Paste = "exploPaste";
constexpr const char* kExpm_Duplicate = "exploDuplicate";
constexpr const char* kExpm_Input = "exploInput";
constexpr const char* kExpm_Output = "exploOutput";
constexpr const char* kExpm_Trash = "exploTrash";

using MenuItems = std::initializer_list<std::pair<const char*, const char*>>;

// The definitions: titles and item identifiers ("-" a separator).
void expm_Register(const char* inName, MenuItems inItems)
{
    VRefPtr<VMenu> existing = AdoptRef(VMenuManager::RetainDefinition(VString(inName)));
    if (existing)
        return;
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(inName)));
    for (const auto& [title, id] : inItems)
        menu->Append(VMenuItem(VString(title))).SetCommandID(VString(id));
    VMenuManager::RegisterDefinition(VString(inName), menu.Get());
}

}   // namespace

void VExplorer::RegisterContextMenus()
{
    expm_Register("ContextualMenuHomeExplorerMethods", {{"Copy", kExpm_Copy},
                                                        {"Paste", kExpm_Paste},
                                                        {"Duplicate", kExpm_Duplicate},
                                                        {"-", ""},
                                                        {"Move to Trash", kExpm_Trash}});
    expm_Register("ContextualMenuHomeExplorerForms", {{"Edit...", kExpm_Edit},
                                                      {"-", ""},
                                                      {"Copy", kExpm_Copy},
                                                      {"Paste", kExpm_Paste},
                                                      {"Duplicate", kExpm_Duplicate},
                                                      {"-", ""},
                                                      {"Input Form", kExpm_Input},
                                                      {"Output Form", kExpm_Output},
                                                      {"-", ""},
                                                      {"Move to Trash", kExpm_Trash}});
    expm_Register("ContextualMenuHomeExplorerDefault", {{"Move to Trash", kExpm_Trash}});
    expm_Register("ContextualMenuHomeExplorerDefault2", {{"Put Back", kExpm_Trash}});
}

void VExplorerWindowDelegate::DoObjectMouseEvent(V8ZDialog*, VFormObject*, VMouseEvent& ioEvent)
{
    if (!ioEvent.IsContextualClick())
        return;
    if (VExplorer* explorer = VExplorer::Get())
        (void)explorer->DoContextMenu(ioEvent);
}

void VExplorerWindowDelegate::DoUserAction(V8ZDialog*, VFormObject*, const VString& inActionName)
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr)
        return;
    if (inActionName.EqualToString(VString(explo::kDelete), true)) {
        (void)explorer->DeleteSelectedItem();   // cancelled or refused: nothing moved
        return;
    }
    if (!inActionName.EqualToString(VString(explo::kNew), true))
        return;
    if (explorer->GetPage() == kExplorerPage_Forms)
        (void)explorer->NewForm();   // a refusal was told
}

bool VExplorer::DeleteSelectedItem()
{
    if (fDialog == nullptr || fHost == nullptr || !fHost->IsStructureWritable())
        return false;
    GroupMgr* groups = GroupMgr::GetGroupManager(fHost);
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    if (groups == nullptr || item == nullptr)
        return false;
    const int32_t x = VTreeCustomData::GetCustomDataX(item);
    const bool formRow = item->fPictureIcon == objicon::kForm || item->fPictureIcon == objicon::kFormInMethods;
    if (fPage == kExplorerPage_Methods && formRow && x > 0)
        return _DeleteFormMethod(item);
    if (fPage == kExplorerPage_Methods && item->fObject != nullptr)
        return _DeleteDatabaseMethodOrTrigger(item);
    Object8Z* object = nullptr;
    const char* kind = nullptr;
    if (fPage == kExplorerPage_Methods && item->fObject == nullptr && x > 0 &&
        VTreeCustomData::GetCustomDataXl(item) == 0 && item->fPictureIcon != objicon::kForm) {
        // A project method of the host (the rows the Delete button is
        // enabled for; the other kinds of method have no trash).
        object = groups->GetMethod(x);
        kind = "method";
    } else if (fPage == kExplorerPage_Forms && x > 0) {
        object = groups->GetObjFromObjType(eGroupObj_Form, x);
        kind = "form";
    }
    if (object == nullptr || object->IsTrashed() || !object->Deletable())
        return false;
    VAlertDescription ask;
    ask.fMessage = VString("Move the ");
    ask.fMessage.AppendString(VString(kind));
    ask.fMessage.AppendString(VString(" \u201C"));
    ask.fMessage.AppendString(item->fText);
    ask.fMessage.AppendString(VString("\u201D to the Trash?"));
    ask.fDetail = VString("The Trash page of the Explorer puts it back.");
    ask.fButtons = {VString("Move to Trash"), VString("Cancel")};
    ask.fCancelButton = 1;
    if (VAlert::Run(ask) != 0)
        return false;
    const int32_t id = object->GetID();
    VDB8ZTableProxy* table =
        fPage == kExplorerPage_Forms ? static_cast<Object8ZForm*>(object)->GetCritHandle() : nullptr;
    if (!groups->MoveToTrash(object))
        return false;   // one that cannot go stays where it is
    // The page's list loses the row, the next one selected.
    if (fPage == kExplorerPage_Forms)
        UpdateFormInList(table, id, false, true, true);
    else
        UpdateProcInList(id, false, true, true);
    EnableButtonsExplorer();
    return true;
}

bool VExplorer::_DeleteDatabaseMethodOrTrigger(VTreeItem* inItem)
{
    // The database methods' folder holds its items by number; a trigger is
    // its table's row (X 0). Neither has a trash: confirmed, the method is
    // deleted.
    auto* host = dynamic_cast<V8ZDatabase_application*>(fHost);
    const int32_t x = VTreeCustomData::GetCustomDataX(inItem);
    const bool databaseMethod = reinterpret_cast<intptr_t>(inItem->fObject) == -1;
    VDB8ZTableProxy* table = !databaseMethod && x == 0 && inItem->fPictureIcon == objicon::kTable
                                 ? static_cast<VDB8ZTableProxy*>(inItem->fObject)
                                 : nullptr;
    if (host == nullptr)
        return false;
    int32_t id = 0;
    if (databaseMethod && x >= 1 && x <= 18 && host->IsDatabaseMethodDefined(short(x)))
        id = host->GetDatabaseMethodID(short(x));
    else if (table != nullptr && table->GetMaster() == nullptr)
        id = host->GetTriggerMethodID(table);
    if (id == 0)
        return false;
    VAlertDescription ask;
    ask.fMessage =
        VString(databaseMethod ? "Delete the database method \u201C" : "Delete the trigger of the table \u201C");
    ask.fMessage.AppendString(inItem->fText);
    ask.fMessage.AppendString(VString("\u201D?"));
    ask.fDetail = VString("It does not go to the Trash: it cannot be put back.");
    ask.fButtons = {VString("Delete"), VString("Cancel")};
    ask.fCancelButton = 1;
    if (VAlert::Run(ask) != 0)
        return false;
    if (databaseMethod)
        (void)host->DeleteDatabaseMethod(short(x), nullptr);
    else
        (void)host->DeleteTrigger(table, nullptr);
    // A method that another user holds stays: the lock manager said so.
    const bool gone = databaseMethod ? !host->IsDatabaseMethodDefined(short(x)) : host->GetTriggerMethodID(table) == 0;
    UpdateProcInList(id, false, true, true);
    EnableButtonsExplorer();
    return gone;
}

bool VExplorer::_DeleteFormMethod(VTreeItem* inItem)
{
    // A form's row of the form methods' folder (X the form's number, its
    // table's mirror for a table form). Only a binary database's form
    // method is deleted from here: a project's is a file of its form, which
    // the form's editor keeps. It has no trash: confirmed, it is deleted.
    auto* host = dynamic_cast<V8ZDatabase_application*>(fHost);
    if (host == nullptr || host->IsProject())
        return false;
    const int32_t formID = VTreeCustomData::GetCustomDataX(inItem);
    const intptr_t marker = reinterpret_cast<intptr_t>(inItem->fObject);
    VDB8ZTableProxy* table = marker < 0 ? nullptr : static_cast<VDB8ZTableProxy*>(inItem->fObject);
    VAlertDescription ask;
    ask.fMessage = VString("Delete the form method of \u201C");
    if (table != nullptr) {
        VString name;
        VDB8ZTableProxy::GetName(table, name);
        ask.fMessage.AppendString(VString("["));
        ask.fMessage.AppendString(name);
        ask.fMessage.AppendString(VString("]"));
    }
    ask.fMessage.AppendString(inItem->fText);
    ask.fMessage.AppendString(VString("\u201D?"));
    ask.fDetail = VString("It does not go to the Trash: it cannot be put back.");
    ask.fButtons = {VString("Delete"), VString("Cancel")};
    ask.fCancelButton = 1;
    if (VAlert::Run(ask) != 0)
        return false;
    // A method that another user holds stays: the lock manager said so.
    const bool gone = host->DeleteFormMethod(table, formID);
    UpdateProcInList(0, true, false, true);
    EnableButtonsExplorer();
    return gone;
}

IListViewDelegate* VExplorerWindowDelegate::GetListViewDelegate(V8ZDialog*, const VString& inObject,
                                                                uint32_t& outOptions)
{
    // The page whose list the object shows (the objects take their
    // variables' names).
    for (int32_t page = kExplorerPage_Tables; page <= kExplorerPage_Trash; ++page) {
        const char* name = explo::ListVariableOfPage(page);
        if (name == nullptr || !inObject.EqualToString(VString(name), true))
            continue;
        outOptions = kTVStyle_Selectable;
        std::unique_ptr<VExplorerListView>& view = fListViews[page];
        if (!view)
            view = std::make_unique<VExplorerListView>(page);
        return view.get();
    }
    return nullptr;
}

bool VExplorer::DoContextMenu(const VMouseEvent& inEvent)
{
    if (fDialog == nullptr || fHost == nullptr)
        return false;
    if (fPage == kExplorerPage_Forms)
        return _DoFormsPageContextMenu(inEvent);
    if (fPage != kExplorerPage_Home && fPage != kExplorerPage_Trash)
        return false;
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    Object8Z* object = item != nullptr ? static_cast<Object8Z*>(item->fObject) : nullptr;
    if (object == nullptr)
        return false;
    RegisterContextMenus();
    bool copy = false, paste = false, duplicate = false, clear = false;
    _CanCopyPaste(copy, paste, duplicate, clear);
    const bool home = fPage == kExplorerPage_Home;
    const bool pasteable = !fHost->IsProject() && VDBMover::HasTransfer(nullptr);
    VRefPtr<VContextualMenu> menu =
        AdoptRef(object->GetExplorerContextualMenu(false, false, false, false, pasteable, home));
    if (!copy)
        menu->AddDisabledItem(VString(kExpm_Copy));
    if (!duplicate)
        menu->AddDisabledItem(VString(kExpm_Duplicate));
    const bool writable = fHost->IsStructureWritable();
    // Home: what may be deleted goes to the trash; trash: anything comes
    // back, with a structure open for writing.
    if (!home)
        menu->SetAlternateTitle(VString(kExpm_Trash), VString("Put Back"));
    if (!writable || (home && !object->Deletable()))
        menu->AddDisabledItem(VString(kExpm_Trash));
    if (!writable || !home) {
        menu->AddDisabledItem(VString(kExpm_Input));
        menu->AddDisabledItem(VString(kExpm_Output));
    }
    // A trashed form is put back before it is edited.
    if (!home)
        menu->AddDisabledItem(VString(kExpm_Edit));
    if (menu->Show(inEvent))
        DoContextMenuItem(object, menu->GetSelectedCommandID());
    return true;
}

void VExplorer::DoContextMenuItem(Object8Z* inObject, const VString& inCommandID)
{
    if (inObject == nullptr || fHost == nullptr)
        return;
    auto is = [&inCommandID](const char* inID) { return inCommandID.EqualToString(VString(inID), true); };
    GroupMgr* groups = inObject->GetOwner();
    if (is(kExpm_Edit)) {
        (void)EditSelectedForm();   // a form that cannot open was told
    } else if (is(kExpm_Copy)) {
        CopyItems();
    } else if (is(kExpm_Paste)) {
        PasteItems();
    } else if (is(kExpm_Duplicate)) {
        DuplicateItems();
    } else if (is(kExpm_Input) || is(kExpm_Output)) {
        if (inObject->GetObjType() != eGroupObj_Form || !fHost->IsStructureWritable())
            return;
        auto* form = static_cast<Object8ZForm*>(inObject);
        VDB8ZTableProxy* table = form->GetCritHandle();
        const VString name = form->GetFormName();
        if (table == nullptr || name.IsEmpty())
            return;
        const bool input = is(kExpm_Input);
        if (!SetTableDefaultFormNames(table, input ? nullptr : &name, input ? &name : nullptr))
            return;
        // The default forms' marks on the home page, the form still selected.
        VTree* home = GetPageList(kExplorerPage_Home);
        listsel selection;
        StoreListSelME(home, this, &selection);
        if (groups != nullptr)
            groups->ReBuildHTree();
        RestoreListSelME(home, this, &selection);
        EnableButtonsExplorer();
    } else if (is(kExpm_Trash)) {
        if (groups == nullptr || !fHost->IsStructureWritable())
            return;
        bool moved = false;
        if (inObject->IsTrashed())
            moved = groups->RestoreFromTrash(inObject, nullptr);   // a refusal leaves it in the trash
        else if (inObject->Deletable())
            moved = groups->MoveToTrash(inObject);   // one that cannot go stays where it is
        if (moved)
            _FollowTrashMove(inObject);
        EnableButtonsExplorer();
    }
}

void VExplorer::_FollowTrashMove(Object8Z* inObject)
{
    // The group pages were rebuilt by the move; the forms and methods pages
    // gain the rows of what came back and lose those of what went (a
    // group's members with it). The shared lists are told directly: the
    // groups stay as the move left them (reloading them would make their
    // objects anew under the caller).
    struct Moved {
        VDB8ZTableProxy* fTable;
        int32_t fID;
        bool fForm;
    };
    std::vector<Moved> moved;
    std::vector<Object8Z*> pending{inObject};
    while (!pending.empty()) {
        Object8Z* object = pending.back();
        pending.pop_back();
        if (object == nullptr)
            continue;
        if (object->GetObjType() == eGroupObj_Form)
            moved.push_back({static_cast<Object8ZForm*>(object)->GetCritHandle(), object->GetID(), true});
        else if (object->GetObjType() == eGroupObj_Method)
            moved.push_back({nullptr, object->GetID(), false});
        else if (object->GetObjType() == eGroupObj_Group)
            for (int32_t kind : {eGroupObj_Form, eGroupObj_Method, eGroupObj_Group})
                if (const Object8ZList* list = static_cast<Object8ZGroup*>(object)->GetList(kind)) {
                    std::vector<Object8Z*> members;
                    list->GetObjects(members);
                    pending.insert(pending.end(), members.begin(), members.end());
                }
    }
    VObjectsLists* lists = VObjectsLists::Get();
    if (lists == nullptr)
        return;
    for (const Moved& m : moved) {
        if (m.fForm)
            lists->UpdateFormInList(m.fTable, m.fID);
        else
            lists->UpdateProcInList(m.fID);
    }
}

bool VExplorer::_DoFormsPageContextMenu(const VMouseEvent& inEvent)
{
    // The rows of the forms page are the tables' forms, with no group
    // object: the menu offers what applies to a form there (editing, copy
    // and duplicate); the trash and the default forms are on the home page.
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    // Tables' rows have no number and sub-tables' a negative one.
    if (item == nullptr || VTreeCustomData::GetCustomDataX(item) <= 0)
        return false;
    RegisterContextMenus();
    bool copy = false, paste = false, duplicate = false, clear = false;
    _CanCopyPaste(copy, paste, duplicate, clear);
    VRefPtr<VContextualMenu> menu = AdoptRef(new VContextualMenu(VString("ContextualMenuHomeExplorerForms")));
    for (const char* hidden : {kExpm_Paste, kExpm_Input, kExpm_Output, kExpm_Trash})
        menu->AddHiddenItem(VString(hidden));
    if (!copy)
        menu->AddDisabledItem(VString(kExpm_Copy));
    if (!duplicate)
        menu->AddDisabledItem(VString(kExpm_Duplicate));
    if (!menu->Show(inEvent))
        return true;
    const VString chosen = menu->GetSelectedCommandID();
    if (chosen.EqualToString(VString(kExpm_Edit), true))
        (void)EditSelectedForm();   // a form that cannot open was told
    else if (chosen.EqualToString(VString(kExpm_Copy), true))
        CopyItems();
    else if (chosen.EqualToString(VString(kExpm_Duplicate), true))
        DuplicateItems();
    return true;
}

}   // namespace ovak

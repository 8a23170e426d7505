// The Explorer window's state: pages and their lists, the selection of the
// list objects, the enabling of its buttons and detail area, the menu
// command of each page, the standard actions with copy and duplicate, and
// closing with its preferences.
#include "design/explorer/VExplorer.h"

#include <algorithm>

#include "prefs/V8ZIUPrefsKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/dbdefinition.h"
#include "conversion/transfer/VDBMover.h"
#include "project/VMethodPath.h"
#include "design/debugger/VMethodEditor.h"
#include "design/explorer/VExplorerUpdates.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VFormFileOpening.h"
#include "project/V8ZProject.h"
#include "platform/core/VFile.h"
#include "platform/gui/VAlert.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/runtime/VDial8Z.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository.h"
#include "methods/VCommentManager.h"
#include "methods/VFileMethodRepository.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "language/definition/V8ZConstantsManager.h"
#include "language/definition/VLegacyLanguage.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

// Runs the Explorer window through one current VExplorer. Open binds the page lists, publishes
// their references as dialog variables and restores the stored page; page and selection changes
// then end in EnableButtonsExplorer and UpdatePreview. A row's kind is read from fObject (a table,
// a group object or a negative marker), the custom data X and Xl, and its icon, and the questions,
// transfers and editors decode that same scheme. Selections are kept per list as item serials and
// looked up again at each use. Close stores the preferences, and Destroy calls it before deleting
// an open Explorer.
const char* const VEXPLORER_ITEM_COLLECTION = "dur.8i.private.explorer.collection";

namespace {

// At most one Explorer exists at a time. Create and Destroy manage this pointer, and the free
// functions below reach the window through it by way of Get().
VExplorer* sExplorer = nullptr;
// Borrowed, not owned: it is set by SetPreferences and not deleted here.
VPreferences* sPreferences = nullptr;
VExplorer::PreferencesProc sPreferencesProc = nullptr;

// These values sit in a row's fObject in place of a pointer, so a row must pass IsMarker before
// its fObject is cast to a table and used.
constexpr int32_t kMarkerDatabaseMethods = -1;
constexpr int32_t kMarkerFolder = -2;
constexpr int32_t kMarkerComponentMethod = -3;
constexpr int32_t kMarkerObjectMethod = -4;   // a form object's method, under its form

// A null fListVariable means that Open publishes no list for the page, and a null fCommand that
// the page has no menu command. Pages 6 and 10 have neither; page 11 shares the command of page 1
// but has no list.
struct PageInfo {
    int32_t fPage;
    const char* fListVariable;
    const char* fCommand;
    const char* fName;
};
// The pages: list variable, menu command and the name the window shows
// (the title of its item in Design > Explorer Pages).
constexpr PageInfo kPages[] = {
    {1, "explo_lh_file", "EXPT", "Tables"},
    {2, "explo_lh_form", "EXPF", "Forms"},
    {3, "explo_lh_method", "EXPM", "Methods"},
    {4, "explo_lh_constant", "EXPO", "Constants"},
    {5, "explo_lh_command", "EXPC", "Commands"},
    {6, nullptr, nullptr, ""},
    {7, "explo_lh_component", "EXPP", "Components"},
    {8, "explo_lh_group", "EXPH", "Home"},
    {9, "explo_lh_trash", "EXPA", "Trash"},
    {10, nullptr, nullptr, ""},
    {11, nullptr, "EXPT", ""},
};

// Null for a number outside the table, which Open and SetPage use as their test of a page: 11 is
// found, 0 and 12 are not.
const PageInfo* PageOf(int32_t inPage)
{
    for (const PageInfo& page : kPages)
        if (page.fPage == inPage)
            return &page;
    return nullptr;
}

// Reads fObject as a number. A null item gives 0, as does an item with a null fObject, so 0 means
// "no marker" in both cases.
intptr_t Marker(const VTreeItem* inItem) { return inItem != nullptr ? reinterpret_cast<intptr_t>(inItem->fObject) : 0; }

bool IsMarker(const VTreeItem* inItem)
{
    const intptr_t m = Marker(inItem);
    return m == kMarkerDatabaseMethods || m == kMarkerFolder || m == kMarkerComponentMethod || m == kMarkerObjectMethod;
}

// The item's table mirror (null for none or a marker).
VDB8ZTableProxy* TableOf(const VTreeItem* inItem)
{
    // The marker test must come before the cast: a database method's row holds -1, which would
    // otherwise be handed out as a table pointer and crash at its first use.
    return inItem != nullptr && !IsMarker(inItem) ? static_cast<VDB8ZTableProxy*>(inItem->fObject) : nullptr;
}

// What X holds depends on the row: a form or method ID, a command number, a constant's position,
// or 0 for a table's row on the methods page.
int32_t XOf(const VTreeItem* inItem) { return VTreeCustomData::GetCustomDataX(inItem); }

// The groups' object of an item of the home or trash page (the groups
// manager builds every item of those lists with its object).
Object8Z* GroupObjectOf(const VTreeItem* inItem)
{
    return inItem != nullptr ? static_cast<Object8Z*>(inItem->fObject) : nullptr;
}

// The object of the first selected item of the home or trash page.
Object8Z* SelectedGroupObject(const VExplorer& inExplorer, int32_t inPage)
{
    // The page is checked because fObject is a group object only on the home and trash pages;
    // elsewhere it is a table or a marker, and the cast would be wrong.
    if (inExplorer.GetPage() != inPage)
        return nullptr;
    return GroupObjectOf(inExplorer.GetSelectedItem(inExplorer.GetPageList(inPage)));
}

// Callers pass the object's ID on to the transfer, so an object with ID 0 is refused even when its
// type fits.
bool IsFormOrMethod(const Object8Z* inObject)
{
    return inObject != nullptr && inObject->GetID() != 0 &&
           (inObject->GetObjType() == eGroupObj_Form || inObject->GetObjType() == eGroupObj_Method);
}
// Xl is the component's number for a component method, and the table number for a form object's
// method, where 0 means a project form. A plain project method has 0, which the copy, duplicate
// and edit code tests for.
int32_t XlOf(const VTreeItem* inItem) { return VTreeCustomData::GetCustomDataXl(inItem); }
int32_t IconOf(const VTreeItem* inItem) { return inItem != nullptr ? inItem->fPictureIcon : 0; }

bool StructureWritable(const V8ZDatabase* inHost) { return inHost != nullptr && inHost->IsStructureWritable(); }

// The form list of a table item (the project's for none).
VFormList* FormsOf(const V8ZDatabase* inHost, VDB8ZTableProxy* inTable)
{
    // A null table is a meaningful argument here, as it selects the project forms. A caller whose
    // table lookup failed must not pass that null on, or it would search the wrong list.
    if (inHost == nullptr)
        return nullptr;
    return inTable != nullptr ? inHost->GetTableFormList(inTable) : inHost->GetProjectFormList();
}

// Whether a form has a form method: the form exists and has its method
// (the shared lists tell, as they list it).
bool FormHasMethod(const V8ZDatabase* inHost, VDB8ZTableProxy* inTable, int32_t inFormID)
{
    VFormList* forms = FormsOf(inHost, inTable);
    VObjectsLists* lists = VObjectsLists::Get();
    VString name;
    // The name is looked up first because HasFormMethod takes it along with the ID. An unknown
    // form ID, or shared lists that do not exist yet, give false.
    return forms != nullptr && lists != nullptr && forms->GetFormNameFromID(inFormID, name) &&
           lists->HasFormMethod(inTable, inFormID, name);
}

VString S(const char* inText) { return VString(inText); }

// Packs four characters with the first in the highest byte: "EXPT" (0x45, 0x58, 0x50, 0x54)
// becomes 0x45585054. The uint8_t casts keep a character above 0x7F from spreading its sign into
// the other bytes. The text must have at least four characters.
OsType CodeOf(const char* inCode)
{
    return (OsType(uint8_t(inCode[0])) << 24) | (OsType(uint8_t(inCode[1])) << 16) | (OsType(uint8_t(inCode[2])) << 8) |
           OsType(uint8_t(inCode[3]));
}

// Searches the whole tree with a stack of lists still to visit instead of recursion. The result
// points into the tree, so it should not be kept across a rebuild of the list.
VTreeItem* FindBySerial(VTree* inList, uint64_t inSerial)
{
    if (inList == nullptr)
        return nullptr;
    std::vector<VTree*> pending{inList};
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        for (VTreeItem& item : list->GetItems()) {
            if (item.fSerial.Get() == inSerial)
                return &item;
            if (item.fSublist != nullptr)
                pending.push_back(item.fSublist);
        }
    }
    return nullptr;
}

// The item after inItem in its own list, or null.
VTreeItem* NextItem(VTree* inList, const VTreeItem* inItem)
{
    std::vector<VTree*> pending{inList};
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        VTreeItems& items = list->GetItems();
        for (size_t i = 0; i < items.size(); ++i) {
            // Compares addresses, so inItem must come from this very tree. The last item of a
            // sublist gives null and not the item after its parent: in a folder holding A and B, A
            // gives B and B gives null.
            if (&items[i] == inItem)
                return i + 1 < items.size() ? &items[i + 1] : nullptr;
            if (items[i].fSublist != nullptr)
                pending.push_back(items[i].fSublist);
        }
    }
    return nullptr;
}

}   // namespace

// Null stands both for an unknown page and for a page without a list, such as 6 or 11.
const char* explo::ListVariableOfPage(int32_t inPage)
{
    const PageInfo* page = PageOf(inPage);
    return page != nullptr ? page->fListVariable : nullptr;
}

// ---------------------------------------------------------------------------
// The object

VExplorer::VExplorer() = default;

VExplorer::~VExplorer() { _ReleaseComment(); }

VExplorer* VExplorer::Get() { return sExplorer; }

// Destroys the previous Explorer first, closing its window if it is open, so a pointer got earlier
// from Get() must not be used after this call. The host is borrowed, and Close may still ask it
// for preferences. Nothing is bound to a dialog until Open.
VExplorer* VExplorer::Create(V8ZDatabase* inHost)
{
    Destroy();
    sExplorer = new VExplorer();
    sExplorer->fHost = inHost;
    return sExplorer;
}

// Close runs while sExplorer still points to the object, because free functions such as
// EnableButtonsExplorer find it through Get(). The pointer is cleared before the delete, so
// nothing called from the destructor can reach a half-destroyed Explorer. With no Explorer at all,
// deleting null does nothing.
void VExplorer::Destroy()
{
    VExplorer* explorer = sExplorer;
    // An open window goes with its Explorer (its comment saved).
    if (explorer != nullptr && !explorer->IsClosed())
        explorer->Close();
    sExplorer = nullptr;
    delete explorer;
}

void VExplorer::SetPreferences(VPreferences* inPreferences) { sPreferences = inPreferences; }

void VExplorer::SetPreferencesProc(PreferencesProc inProc) { sPreferencesProc = inProc; }

// Tries three sources in order: the preferences set directly, those the procedure supplies, then
// the host's user preferences. The result can be null, and callers test for it. It is worked out
// at each call, so a source set later takes effect.
VPreferences* VExplorer::GetPreferences() const
{
    if (sPreferences != nullptr)
        return sPreferences;
    if (VPreferences* application = sPreferencesProc != nullptr ? sPreferencesProc() : nullptr)
        return application;
    return fHost != nullptr ? fHost->GetUserPreferences() : nullptr;
}

void VExplorer::_BindLists()
{
    VObjectsLists* lists = VObjectsLists::Get();
    if (lists == nullptr)
        return;
    // AdoptRef treats the tree as already counted for this caller, while the VRefPtr built from
    // the shared tree below adds a reference of its own. Exchanging the two would upset the
    // reference counts.
    fTablesList = AdoptRef(lists->GetTablesFieldsTree());
    // The forms and methods pages show the shared lists too; asking for
    // them marks them used so that they are rebuilt from now on.
    auto use = [lists](int32_t inKind) {
        SharedTree* shared = lists->GetSharedTree(inKind);
        if (shared == nullptr)
            return VRefPtr<VTree>();
        // Read before the count goes up, since afterwards it could no longer be 0. The first user
        // triggers the rebuild; later ones take the tree as it stands.
        const bool first = shared->GetUseCount() == 0;
        shared->IncrementUseCount();
        if (first)
            lists->ReBuildListe(shared);
        return VRefPtr<VTree>(shared->GetTree());
    };
    fFormsList = use(kObjectsList_TablesForms);
    fMethodsList = use(kObjectsList_Methods);
    // These lists are made once. When the same Explorer is opened again they are kept, and the
    // HasChildren tests below stop the constants and commands from being added a second time.
    for (VRefPtr<VTree>* list : {&fConstantsList, &fCommandsList, &fComponentsList, &fGroupsList, &fTrashList})
        if (!*list)
            *list = AdoptRef(new VTree(lists->GetSharedTree(kObjectsList_None)->GetTree()->GetDatabase()));
    if (!fConstantsList->HasChildren())
        _BuildConstantsList();
    if (!fCommandsList->HasChildren())
        _BuildCommandsList();
    // The home and trash pages show the host's groups and trash.
    if (GroupMgr* groups = GroupMgr::GetGroupManager(fHost)) {
        groups->UpdateGroupesTree(fGroupsList.Get());
        groups->UpdateTrashTree(fTrashList.Get());
    }
}

// The constants by group: a folder item per group, its constants below
// (X: their position from 1, 0 for a folder).
void VExplorer::_BuildConstantsList()
{
    const V8ZConstantsManager* constants = fHost != nullptr ? fHost->GetConstantsManager() : nullptr;
    if (constants == nullptr)
        return;
    std::vector<VString> groups;
    constants->GetGroupNames(groups);
    for (const VString& group : groups) {
        const V8ZConstantGroup* contents = constants->GetGroupContents(group);
        // Skipped before the folder is made, so that a group without constants leaves no empty
        // folder behind.
        if (contents == nullptr || contents->empty())
            continue;
        VTreeItem* folder = fConstantsList->NewChild(group, 0, nullptr);
        VTree* children = new VTree(fConstantsList->GetDatabase());
        // Restarts for each group, so X alone does not identify a constant: the third constant of
        // two different groups has X 3 in both.
        int32_t position = 0;
        for (const V8ZConstant* constant : *contents) {
            VTreeItem* item = children->NewChild(constant->GetName(), 0, nullptr);
            VTreeCustomData::SetCustomDataX(item, ++position);
        }
        (void)folder->SetChildren(children);
        // Gives up the reference held since new; without this the sublist would never be freed.
        children->Release();
    }
}

// The language commands by theme (X: the command number); hidden
// commands and numbers without a command are left out.
void VExplorer::_BuildCommandsList()
{
    VLegacyLanguage* language = VLegacyLanguage::GetCurrent();
    if (language == nullptr)
        return;
    // The ordered map lists the folders by ascending theme number. A theme whose commands were all
    // left out gets no entry, and so no folder.
    std::map<uint64_t, std::vector<int>> byTheme;
    for (int number = 1; number <= language->GetCommandCount(); ++number) {
        V8ZLanguageCommand* command = language->GetCommand(number);
        if (command == nullptr || command->IsHidden() || command->fName.IsEmpty())
            continue;
        byTheme[command->fTheme].push_back(number);
    }
    for (const auto& [theme, numbers] : byTheme) {
        VString name;
        language->GetThemaNameByID(int(theme), name);
        VTreeItem* folder = fCommandsList->NewChild(name, 0, nullptr);
        VTree* children = new VTree(fCommandsList->GetDatabase());
        for (int number : numbers) {
            VString command;
            language->GetCommandName(number, command);
            VTreeItem* item = children->NewChild(command, 0, nullptr);
            VTreeCustomData::SetCustomDataX(item, number);
        }
        // Sorted after X has been set on each item, so a command keeps its own number whatever row
        // it ends up in.
        children->SortFirstLevelChildren(true);
        (void)folder->SetChildren(children);
        children->Release();
    }
}

// Null for pages without a list (6, 10 and 11) and for lists that are not bound yet. The null may
// go straight into GetSelectedItem, which then finds nothing, because SelectItem never records a
// selection for a null list.
VTree* VExplorer::GetPageList(int32_t inPage) const
{
    switch (inPage) {
        case kExplorerPage_Tables:
            return fTablesList.Get();
        case kExplorerPage_Forms:
            return fFormsList.Get();
        case kExplorerPage_Methods:
            return fMethodsList.Get();
        case kExplorerPage_Constants:
            return fConstantsList.Get();
        case kExplorerPage_Commands:
            return fCommandsList.Get();
        case kExplorerPage_Components:
            return fComponentsList.Get();
        case kExplorerPage_Home:
            return fGroupsList.Get();
        case kExplorerPage_Trash:
            return fTrashList.Get();
        default:
            return nullptr;
    }
}

int32_t VExplorer::GetListReference(int32_t inPage) const
{
    // 0 until Open has filled the map, and again once Close has emptied it.
    auto found = fListRefs.find(inPage);
    return found != fListRefs.end() ? found->second : 0;
}

// The order counts: the lists are bound before their references go into the dialog's variables,
// and the page is settled before the buttons and the preview are worked out from it. A null dialog
// changes nothing.
void VExplorer::Open(Dial8ZRec* inDialog)
{
    if (inDialog == nullptr)
        return;
    fDialog = inDialog;
    fClosed = false;
    fPreviewPending = true;
    // Its right-clicks come here.
    if (V8ZDialog* dialog = fDialog->GetDialog(); dialog != nullptr && dialog->GetDelegate() == nullptr)
        dialog->SetDelegate(&fWindowDelegate);
    _BindLists();
    for (const PageInfo& page : kPages) {
        VTree* list = GetPageList(page.fPage);
        if (list == nullptr || page.fListVariable == nullptr)
            continue;
        fListRefs[page.fPage] = list->GetTreeRef();
        Dial8ZSetLong(fDialog, S(page.fListVariable), list->GetTreeRef());
    }
    if (VPreferences* prefs = GetPreferences()) {
        // A stored page is taken only if it is in the table and is not 6 or 10, the entries with
        // neither list nor command. With 6 or 42 stored, fPage keeps the value it had.
        const int32_t page = prefs->GetValue(IUPrefs::Explorer::default_page);
        if (PageOf(page) != nullptr && page != 6 && page != 10)
            fPage = page;
        Dial8ZSetLong(fDialog, S(explo::kExpanded), prefs->GetValue(IUPrefs::Explorer::expanded) ? 1 : 0);
    }
    fCurrentList = GetPageList(fPage);
    if (fPage >= 1)
        Dial8ZGotoPage(fDialog, fPage);
    _ShowPageName();
    EnableButtonsExplorer();
    UpdatePreview(true, 0);
}

void VExplorer::SetPage(int32_t inPage)
{
    if (PageOf(inPage) == nullptr)
        return;
    // Done before fPage and fCurrentList move on, while the page that the comment belongs to is
    // still the current one.
    SaveCurrentComment(true);
    fPage = inPage;
    fCurrentList = GetPageList(inPage);
    fPreviewPending = true;
    if (fDialog != nullptr)
        Dial8ZGotoPage(fDialog, inPage);
    _ShowPageName();
    EnableButtonsExplorer();
    UpdatePreview(true, 0);
}

void VExplorer::_ShowPageName()
{
    const PageInfo* page = PageOf(fPage);
    if (fDialog != nullptr)
        Dial8ZSetString(fDialog, S(explo::kPageName), VString(page != nullptr ? page->fName : ""));
}

// ---------------------------------------------------------------------------
// Selection

void VExplorer::SelectItem(VTree* inList, const VTreeItem* inItem, bool inExtend)
{
    if (inList == nullptr)
        return;
    // Serials are kept instead of item pointers, so a stored selection cannot point at a row freed
    // by a rebuild. Without inExtend the old selection goes first, and a null item then leaves
    // nothing selected. A serial already in the selection is not added twice.
    std::vector<uint64_t>& selection = fSelection[inList];
    if (!inExtend)
        selection.clear();
    if (inItem != nullptr && std::find(selection.begin(), selection.end(), inItem->fSerial.Get()) == selection.end())
        selection.push_back(inItem->fSerial.Get());
}

void VExplorer::DeselectAll(VTree* inList) { fSelection.erase(inList); }

std::vector<VTreeItem*> VExplorer::GetSelectedItems(VTree* inList) const
{
    std::vector<VTreeItem*> items;
    auto found = fSelection.find(inList);
    if (found == fSelection.end())
        return items;
    // A serial whose row is gone is left out of the result but stays stored. The result follows
    // the order of selection, not the order of the rows.
    for (uint64_t serial : found->second)
        if (VTreeItem* item = FindBySerial(inList, serial))
            items.push_back(item);
    return items;
}

// "First" means first selected: with row 5 chosen and row 2 added to it, row 5 is the answer.
VTreeItem* VExplorer::GetSelectedItem(VTree* inList) const
{
    std::vector<VTreeItem*> items = GetSelectedItems(inList);
    return items.empty() ? nullptr : items.front();
}

// Selects in the current page's list, so the item must belong to that list; an item of another
// tree would be stored but not found again.
void VExplorer::UserSelected(const VTreeItem* inItem)
{
    SelectItem(fCurrentList.Get(), inItem);
    fPreviewPending = true;
    EnableButtonsExplorer();
    UpdatePreview(true, 0);
}

// ---------------------------------------------------------------------------
// Questions

bool IsMethodSelected()
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr)
        return false;
    V8ZDatabase* host = explorer->GetHost();
    // Recognising a method depends on the page: the methods page decodes X, the marker and the
    // icon, while home and trash ask the group object for its type.
    switch (explorer->GetPage()) {
        case kExplorerPage_Methods: {
            VTreeItem* item = explorer->GetSelectedItem(explorer->GetPageList(kExplorerPage_Methods));
            if (item == nullptr || host == nullptr)
                return false;
            const int32_t x = XOf(item);
            const intptr_t marker = Marker(item);
            if (x != 0) {
                // X is the method's ID inside the component and Xl the component's number. Such a
                // method counts only if it is exported, visible and not a compiler method; a
                // component that is not found leaves info null and gives false.
                if (marker == kMarkerComponentMethod) {
                    V8ZDatabase* component = host->GetNthComponent(XlOf(item));
                    VRefPtr<VMethodInfo> info =
                        AdoptRef(component != nullptr ? component->RetainMethodInfo(x) : nullptr);
                    return info && info->IsExported() && !info->IsCompilerMethod() && info->IsVisible(false);
                }
                // These rows are accepted without a lookup. What is left for the tests below are
                // database methods and rows that belong to a table or a folder.
                if (item->fObject == nullptr || marker == kMarkerObjectMethod)
                    return true;
                // The range is checked before the cast to short, so a large X cannot wrap round to
                // a valid number. A database method that is not defined yet does not count.
                if (marker == kMarkerDatabaseMethods)
                    return x >= 1 && x <= 18 && host->IsDatabaseMethodDefined(short(x));
                const int32_t icon = IconOf(item);
                // TableOf also gives null for a folder marker, so a form row carrying that marker
                // is looked up among the project forms.
                if (icon == objicon::kForm || icon == objicon::kFormInMethods)
                    return FormHasMethod(host, TableOf(item), x);
                return false;
            }
            // With X 0 the row may be a table, which counts as a method when it has a trigger. A
            // table with a master is a subtable and is left out.
            VDB8ZTableProxy* table = TableOf(item);
            return table != nullptr && table->GetMaster() == nullptr && host->GetTriggerMethodID(table) != 0;
        }
        case kExplorerPage_Home: {
            const Object8Z* object = SelectedGroupObject(*explorer, kExplorerPage_Home);
            return object != nullptr && object->GetObjType() == eGroupObj_Method && object->Editable();
        }
        case kExplorerPage_Trash: {
            const Object8Z* object = SelectedGroupObject(*explorer, kExplorerPage_Trash);
            return object != nullptr && object->GetObjType() == eGroupObj_Method;
        }
        default:
            return false;
    }
}

bool IsTableSelected()
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr)
        return false;
    if (explorer->GetPage() == kExplorerPage_Home || explorer->GetPage() == kExplorerPage_Trash) {
        const Object8Z* object = SelectedGroupObject(*explorer, explorer->GetPage());
        return object != nullptr && object->GetObjType() == eGroupObj_Table;
    }
    if (explorer->GetPage() != kExplorerPage_Tables)
        return false;
    VTreeItem* item = explorer->GetSelectedItem(explorer->GetPageList(kExplorerPage_Tables));
    // The icon decides, because a subtable has an icon of its own and must not pass for a table.
    return item != nullptr && IconOf(item) == objicon::kTable;
}

// Without an Explorer or a host the answer is EXPT, while an open page that has no command gives
// 0. Pages 1 and 11 both give EXPT.
OsType Get8ZCommandForExplorerMenu()
{
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr || explorer->GetHost() == nullptr)
        return FourCC("EXPT");
    const PageInfo* page = PageOf(explorer->GetPage());
    if (page == nullptr || page->fCommand == nullptr)
        return 0;
    return CodeOf(page->fCommand);
}

// ---------------------------------------------------------------------------
// Enabling

void EnableButtonsExplorer()
{
    // Works out three flags from the page and the first selected item, applies them to the
    // buttons, and then shows the detail area that fits. Does nothing until a dialog is attached.
    VExplorer* explorer = VExplorer::Get();
    if (explorer == nullptr || explorer->GetDialog() == nullptr)
        return;
    Dial8ZRec* dialog = explorer->GetDialog();
    V8ZDatabase* host = explorer->GetHost();
    // Paired with Dial8ZRestoreVar at the end. There is no return between the two, and one added
    // there would leave the pair open.
    Dial8ZMarkVar(dialog);
    Dial8ZSetString(dialog, S(explo::kItemVisible), VString());
    const int32_t page = explorer->GetPage();
    const bool applicable = explorer->IsPreviewApplicable();
    VTreeItem* item = explorer->GetSelectedItem(explorer->GetPageList(page));
    bool canNew = false, canDelete = false, toggles = false;
    switch (page) {
        case kExplorerPage_Tables:
            // Tables are not made from the Explorer: New stays off rather
            // than offer what it cannot do.
            toggles = applicable;
            break;
        case kExplorerPage_Forms:
            canNew = true;
            if (item == nullptr || IconOf(item) == objicon::kSubTable || Marker(item) == kMarkerFolder ||
                XOf(item) == 0)
                break;
            toggles = applicable;
            {
                VDB8ZTableProxy* table = TableOf(item);
                const VString& name = item->fText;
                // A table's two default forms cannot be deleted: if they are called Input and
                // Output, Delete is offered for the table's other forms. A project form has no
                // table, so this limit does not apply to it.
                canDelete = table == nullptr || (!name.EqualToString(GetTableDefaultFormName(table, true), false) &&
                                                 !name.EqualToString(GetTableDefaultFormName(table, false), false));
            }
            break;
        case kExplorerPage_Methods: {
            // Methods are not made from the Explorer either: New stays off.
            if (item == nullptr)
                break;
            const int32_t x = XOf(item), xl = XlOf(item), icon = IconOf(item);
            const intptr_t marker = Marker(item);
            // The order of these tests matters, as several kinds of row have a null fObject. Plain
            // project methods are taken first (X set, Xl 0, no form icon), then rows with an Xl
            // and component methods, which can be shown but not deleted, then project forms.
            if (item->fObject == nullptr && x != 0 && xl == 0 && icon != objicon::kForm) {
                canDelete = true;
                toggles = applicable;
            } else if ((item->fObject == nullptr && xl != 0) || marker == kMarkerComponentMethod) {
                toggles = applicable;
            } else if (item->fObject == nullptr && icon == objicon::kForm) {
                // On this page Delete depends on the form's method: it is offered in a binary
                // database when the form has one, and not in a project.
                canDelete = host != nullptr && !host->IsProject() && FormHasMethod(host, nullptr, x);
                toggles = applicable;
            } else if (marker == kMarkerDatabaseMethods && x != 0) {
                const bool defined = x >= 1 && x <= 18 && host != nullptr && host->IsDatabaseMethodDefined(short(x));
                canDelete = defined;
                // Within 1 to 18 the toggles follow whether the method is defined: number 3, if
                // undefined, gets neither Delete nor toggles. Other values of X fall back on the
                // general answer.
                toggles = (x >= 1 && x <= 18) ? defined : applicable;
            } else if ((TableOf(item) != nullptr || marker == kMarkerFolder) && x != 0) {
                if (icon == objicon::kForm || icon == objicon::kFormInMethods) {
                    canDelete = host != nullptr && !host->IsProject() && FormHasMethod(host, TableOf(item), x);
                    toggles = applicable;
                }
            } else if (VDB8ZTableProxy* table = TableOf(item); table != nullptr && x == 0) {
                // A subtable leaves both flags off. For a table, Delete depends on its having a
                // trigger.
                if (table->GetMaster() != nullptr)
                    break;
                toggles = applicable;
                if (icon == objicon::kTable)
                    canDelete = host != nullptr && host->GetTriggerMethodID(table) != 0;
            }
            break;
        }
        case kExplorerPage_Components:
            toggles = item != nullptr && XOf(item) > 0 && IconOf(item) != objicon::kComponentEntry &&
                      IconOf(item) != objicon::kComponent && IconOf(item) != objicon::kPlugin;
            break;
        case kExplorerPage_Trash:
            toggles = item != nullptr && applicable;
            break;
        default:
            break;
    }
    // Comes after the switch, so that a structure which cannot be written overrides whatever the
    // page allowed.
    if (!StructureWritable(host)) {
        canNew = false;
        canDelete = false;
        if (page == kExplorerPage_Forms)
            Dial8ZSetEnable(dialog, S(explo::kAction), false);
    }
    Dial8ZSetEnable(dialog, S(explo::kNew), canNew);
    Dial8ZSetEnable(dialog, S(explo::kDelete), canDelete);
    Dial8ZShowHideObj(dialog, S(explo::kShowComment), toggles);
    Dial8ZShowHideObj(dialog, S(explo::kShowPreview), toggles);
    if (toggles) {
        // Returns to the user's own choice after a row that forced Preview. With Comment chosen, a
        // row without toggles switches to Preview and the next row with toggles goes back to
        // Comment. This works because SetPreviewMode leaves fChosenPreviewMode alone.
        if (explorer->GetChosenPreviewMode() != explorer->GetPreviewMode() &&
            explorer->GetChosenPreviewMode() != VExplorer::kMode_None)
            explorer->SetPreviewMode(VExplorer::VExplorerPreviewMode(explorer->GetChosenPreviewMode()), false);
    } else {
        // Without toggles the user could not leave the comment area, so Preview is forced. The
        // call also sets the kShowPreview variable read further down, and so has to come before
        // it.
        explorer->SetPreviewMode(VExplorer::kMode_Preview, false);
    }
    // All four areas are hidden first, so that each branch below needs to show only its own.
    for (const char* detail : {explo::kMethodEditor, explo::kPreview, explo::kComment, explo::kTablePreview})
        Dial8ZShowHideObj(dialog, S(detail), false);
    if (page == kExplorerPage_Commands) {
        Dial8ZShowHideObj(dialog, S(explo::kPreview), true);
        Dial8ZSetString(dialog, S(explo::kItemVisible), S(explo::kPreview));
    } else if (Dial8ZGetLong(dialog, S(explo::kShowPreview)) == 1) {
        if (IsMethodSelected()) {
            // In a window that is not expanded the editor stays hidden, yet kItemVisible still
            // names it as the current area.
            if (Dial8ZGetLong(dialog, S(explo::kExpanded)) != 0)
                Dial8ZShowHideObj(dialog, S(explo::kMethodEditor), true);
            Dial8ZSetString(dialog, S(explo::kItemVisible), S(explo::kMethodEditor));
        } else {
            if (page != kExplorerPage_Components)
                Dial8ZShowHideObj(dialog, S(explo::kPreview), true);
            Dial8ZSetString(dialog, S(explo::kItemVisible), S(explo::kPreview));
            // The table preview appears in addition to the ordinary preview, not in place of it.
            if (IsTableSelected())
                Dial8ZShowHideObj(dialog, S(explo::kTablePreview), true);
        }
    } else {
        Dial8ZShowHideObj(dialog, S(explo::kComment), true);
        Dial8ZSetString(dialog, S(explo::kItemVisible), S(explo::kComment));
    }
    Dial8ZRestoreVar(dialog);
}

void VExplorer::SetPreviewMode(VExplorerPreviewMode inMode, bool inForce)
{
    // EnableButtonsExplorer calls this method on its runs, and the early return keeps an unchanged
    // mode from refreshing the preview again. inForce gets past it.
    if (inMode == fPreviewMode && !inForce)
        return;
    fPreviewMode = inMode;
    if (fDialog != nullptr) {
        // Both variables are written together, so at most one of them is 1.
        Dial8ZSetLong(fDialog, S(explo::kShowPreview), inMode == kMode_Preview ? 1 : 0);
        Dial8ZSetLong(fDialog, S(explo::kShowComment), inMode == kMode_Comment ? 1 : 0);
    }
    fPreviewPending = true;
    UpdatePreview(false, 0);
}

void VExplorer::ChoosePreviewMode(VExplorerPreviewMode inMode)
{
    // Stored before the buttons are worked out: EnableButtonsExplorer compares the current mode
    // with the chosen one, and would otherwise switch back to the earlier choice.
    fChosenPreviewMode = inMode;
    SetPreviewMode(inMode, false);
    EnableButtonsExplorer();
}

// ---------------------------------------------------------------------------
// Copy, duplicate and the standard actions

void VExplorer::_CanCopyPaste(bool& outCopy, bool& outPaste, bool& outDuplicate, bool& outClear) const
{
    // Everything starts as false, so an early return leaves the actions not yet decided switched
    // off.
    outCopy = outPaste = outDuplicate = outClear = false;
    const bool project = fHost != nullptr && fHost->IsProject();
    // Settled before the selection is looked at, because pasting needs no selected item.
    outPaste = fHost != nullptr && !project &&
               (fPage == kExplorerPage_Tables || fPage == kExplorerPage_Forms || fPage == kExplorerPage_Methods ||
                fPage == kExplorerPage_Home) &&
               VDBMover::HasTransfer(nullptr);
    // Only the first selected item decides here, while CopyItems and DuplicateItems test each one
    // again. With a mixed selection, Copy can be enabled and still pass over some of the rows.
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    if (item == nullptr)
        return;
    const int32_t x = XOf(item);
    switch (fPage) {
        case kExplorerPage_Tables: {
            // A table (not a subtable) of a binary host travels with its
            // definition and trigger.
            VDB8ZTableProxy* table = IconOf(item) == objicon::kTable ? TableOf(item) : nullptr;
            outCopy = !project && table != nullptr && table->GetMaster() == nullptr;
            return;
        }
        case kExplorerPage_Forms:
            if (IconOf(item) == objicon::kSubTable || Marker(item) == kMarkerFolder || x == 0)
                return;
            // Copying is for binary databases only. Duplicating works for both kinds of host, as
            // DuplicateItems has a way for each.
            outCopy = !project;
            outDuplicate = true;
            outClear = StructureWritable(fHost);
            return;
        case kExplorerPage_Methods:
            if (x == 0 || IconOf(item) == objicon::kForm || item->fObject != nullptr || XlOf(item) != 0)
                return;
            outCopy = !project;
            outDuplicate = true;
            outClear = StructureWritable(fHost);
            return;
        case kExplorerPage_Home: {
            const Object8Z* object = GroupObjectOf(item);
            // A group counts as a folder only with an ID above 0. It can be copied but not
            // duplicated.
            const bool folder = object != nullptr && object->GetObjType() == eGroupObj_Group && object->GetID() > 0;
            outCopy = !project && (IsFormOrMethod(object) || folder);
            outDuplicate = IsFormOrMethod(object);
            outClear = StructureWritable(fHost);
            return;
        }
        default:
            return;
    }
}

void VExplorer::CopyItems()
{
    if (fHost == nullptr || fHost->IsProject())
        return;
    // Entry i of each list describes the same object, so a branch must add to all three lists or
    // to none.
    std::vector<VString> kinds;
    std::vector<int32_t> ids;
    std::vector<V8ZDatabase*> databases;
    for (VTreeItem* item : GetSelectedItems(GetPageList(fPage))) {
        const int32_t x = XOf(item);
        // Used only by the Tables branch below; on the home page fObject holds a group object and
        // not a table.
        VDB8ZTableProxy* table = IconOf(item) == objicon::kTable ? TableOf(item) : nullptr;
        if (fPage == kExplorerPage_Home) {
            const Object8Z* object = GroupObjectOf(item);
            // A folder goes with what it holds.
            if (object != nullptr && object->GetObjType() == eGroupObj_Group && object->GetID() > 0) {
                kinds.emplace_back(DBMOVER_SCRAP_KIND_FOLDER);
                ids.push_back(object->GetID());
                databases.push_back(fHost);
                continue;
            }
            if (!IsFormOrMethod(object))
                continue;
            kinds.emplace_back(object->GetObjType() == eGroupObj_Form ? DBMOVER_SCRAP_KIND_EDITOR_FORM
                                                                      : DBMOVER_SCRAP_KIND_EDITOR_METHOD);
            ids.push_back(object->GetID());
            databases.push_back(fHost);
        } else if (fPage == kExplorerPage_Tables && table != nullptr && table->GetMaster() == nullptr) {
            kinds.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_STRUCTURE);
            // A table is named by its table number, whereas forms and methods go by their ID.
            ids.push_back(table->GetTableNumber());
            databases.push_back(fHost);
        } else if (fPage == kExplorerPage_Forms && x > 0 && Marker(item) != kMarkerFolder &&
                   IconOf(item) != objicon::kSubTable) {
            // A form (a table's folder row carries its table, not a form).
            kinds.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_FORM);
            ids.push_back(x);
            databases.push_back(fHost);
        } else if (fPage == kExplorerPage_Methods && item->fObject == nullptr && x >= 1 &&
                   IconOf(item) != objicon::kForm && XlOf(item) == 0) {
            kinds.emplace_back(DBMOVER_SCRAP_KIND_EDITOR_METHOD);
            ids.push_back(x);
            databases.push_back(fHost);
        }
    }
    // If no selected row qualified, the mover is not called at all.
    if (!ids.empty())
        (void)VDBMover::DoCopyObjects(databases, kinds, ids);
}

void VExplorer::DuplicateItems()
{
    if (fHost == nullptr)
        return;
    std::vector<VTreeItem*> items = GetSelectedItems(GetPageList(fPage));
    if (fHost->IsProject()) {
        // A project duplicates its objects one by one through the file repository. With another
        // kind of repository the cast gives null and nothing is done. A binary host skips this
        // part and gathers lists for a single call to the mover.
        auto* repository = dynamic_cast<V8ZRepository_file*>(fHost->GetRepository());
        if (repository == nullptr)
            return;
        bool duplicated = false;
        for (VTreeItem* item : items) {
            const int32_t x = XOf(item);
            bool done = false;
            const Object8Z* object = fPage == kExplorerPage_Home ? GroupObjectOf(item) : nullptr;
            if (object != nullptr && IsFormOrMethod(object) && object->GetObjType() == eGroupObj_Form) {
                const auto* form = static_cast<const Object8ZForm*>(object);
                VDB8ZTableProxy* table = form->GetCritHandle();
                // Table number 0 stands for a project form, which is why a null table becomes 0.
                done = repository->DuplicateForm(table != nullptr ? table->GetTableNumber() : 0, form->GetFormName(),
                                                 nullptr);
            } else if (object != nullptr && IsFormOrMethod(object)) {
                done = repository->DuplicateProjectMethod(object->GetName(), nullptr);
            } else if (fPage == kExplorerPage_Forms && x > 0 && IconOf(item) != objicon::kSubTable) {
                VDB8ZTableProxy* table = TableOf(item);
                done = repository->DuplicateForm(table != nullptr ? table->GetTableNumber() : 0, item->fText, nullptr);
            } else if (fPage == kExplorerPage_Methods && item->fObject == nullptr && x >= 1 && XlOf(item) == 0) {
                done = repository->DuplicateProjectMethod(item->fText, nullptr);
            } else {
                // A row of another kind is passed over and the loop goes on, unlike a failed
                // duplication, which ends it.
                continue;
            }
            // With three methods selected and the second one failing, the first copy stays, the
            // third is not tried, and the lists are still refreshed.
            if (!done)
                break;
            duplicated = true;
        }
        if (duplicated) {
            // One command serves the whole batch. A process number of -1 means there is no design
            // process to post to.
            const int32_t design = db_GetDesignProcessNumber();
            if (design != -1)
                (void)Post8ZCommand(design, FourCC("XLIF"), 0, 0);
        }
        return;
    }
    std::vector<VString> kinds;
    std::vector<int32_t> ids;
    std::vector<V8ZDatabase*> databases;
    for (VTreeItem* item : items) {
        const int32_t x = XOf(item);
        if (fPage == kExplorerPage_Home) {
            const Object8Z* object = GroupObjectOf(item);
            if (!IsFormOrMethod(object))
                continue;
            kinds.emplace_back(object->GetObjType() == eGroupObj_Form ? DBMOVER_SCRAP_KIND_EDITOR_FORM
                                                                      : DBMOVER_SCRAP_KIND_EDITOR_METHOD);
            ids.push_back(object->GetID());
            databases.push_back(fHost);
            continue;
        }
        // X goes out as the object's ID, so it has to be above 0; pages other than forms and
        // methods contribute nothing here.
        if (x <= 0 || (fPage != kExplorerPage_Forms && fPage != kExplorerPage_Methods))
            continue;
        if (fPage == kExplorerPage_Forms && (Marker(item) == kMarkerFolder || IconOf(item) == objicon::kSubTable))
            continue;
        if (fPage == kExplorerPage_Methods &&
            (item->fObject != nullptr || IconOf(item) == objicon::kForm || XlOf(item) != 0))
            continue;
        kinds.emplace_back(fPage == kExplorerPage_Forms ? DBMOVER_SCRAP_KIND_EDITOR_FORM
                                                        : DBMOVER_SCRAP_KIND_EDITOR_METHOD);
        ids.push_back(x);
        databases.push_back(fHost);
    }
    if (!ids.empty())
        if (VDBMover::DoDuplicateObjects(databases, kinds, ids))
            RefreshAfterTransfer();
}

void VExplorer::PasteItems()
{
    // A binary host takes the design objects copied from another database
    // (or from itself); a project keeps its design as files.
    if (fHost == nullptr || fHost->IsProject() || !VDBMover::HasTransfer(nullptr))
        return;
    if (VDBMover::DoPasteObjects(fHost))
        RefreshAfterTransfer();
}

// Posts a command instead of rebuilding on the spot, so the lists may still be the old ones when
// this returns.
void VExplorer::RefreshAfterTransfer()
{
    // The design process rebuilds the Explorer's lists.
    const int32_t design = db_GetDesignProcessNumber();
    if (design != -1)
        (void)Post8ZCommand(design, FourCC("XLIF"), 0, 0);
}

// ---------------------------------------------------------------------------
// Forms in their editors

bool VExplorer::EditForm(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName)
{
    // The name is required in both cases, although a binary database opens the form by its ID.
    if (fHost == nullptr || inName.IsEmpty())
        return false;
    if (!fHost->IsProject()) {
        if (!VFormEditorMgr_JSON::Init(true))
            return false;
        const bool opened = VFormEditorMgr_JSON::Get()->EditBinaryForm(fHost, inFormID);
        VFormEditorMgr_JSON::DeInit();   // an open window holds the manager
        return opened;
    }
    const V8ZProject* project = fHost->GetProject();
    // RetainFormFile hands over a reference that AdoptRef takes without counting it again. Table
    // number 0 asks for a project form.
    VRefPtr<VFile> file = AdoptRef(
        project != nullptr ? project->RetainFormFile(inTable != nullptr ? inTable->GetTableNumber() : int16_t(0),
                                                     inName, eCheckNone, false)
                           : nullptr);
    if (!file) {
        VAlert::Alert(VString("The form could not be opened."), inName);
        return false;
    }
    return OpenFormFileInEditor(fHost, file->GetPath());
}

// Finds the method's file in one of two ways: an ID that the repository turns into a file, or a
// method path resolved by FileOfMethodPath. A row that fits no branch sets neither, and the answer
// is false. A host without a file repository is turned away at the start.
bool VExplorer::EditSelectedMethod()
{
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    auto* repository = fHost != nullptr ? dynamic_cast<V8ZRepository_file*>(fHost->GetRepository()) : nullptr;
    if (item == nullptr || repository == nullptr || !IsMethodSelected())
        return false;
    int32_t id = 0;
    VFilePath file;
    if (fPage == kExplorerPage_Home) {
        const Object8Z* object = GroupObjectOf(item);
        id = object != nullptr && object->GetObjType() == eGroupObj_Method ? object->GetID() : 0;
    } else {
        const int32_t x = XOf(item);
        const int32_t icon = IconOf(item);
        VDB8ZTableProxy* table = TableOf(item);
        if (x == 0) {
            id = table != nullptr ? fHost->GetTriggerMethodID(table) : 0;   // a table's trigger
        } else if (Marker(item) == kMarkerDatabaseMethods) {
            // Here X is the method's position, from 1 to 18 as IsMethodSelected has checked, and
            // must be translated into an ID.
            id = repository->GetDatabaseMethodID(x);
        } else if (Marker(item) == kMarkerObjectMethod) {
            // A form object's method: the row names the object, X the form,
            // Xl the form's table (0 for a project form).
            VDB8ZTableProxy* owner = XlOf(item) != 0 ? fHost->GetCritHandle(short(XlOf(item))) : nullptr;
            // If Xl names a table that cannot be found, forms has to stay null. Passing the null
            // owner to FormsOf would give the project forms, where the same ID could belong to an
            // unrelated form. With Xl 5 and no table 5, nothing is opened.
            VFormList* forms = XlOf(item) == 0 || owner != nullptr ? FormsOf(fHost, owner) : nullptr;
            VString name;
            VMethodPath path;
            if (forms != nullptr && forms->GetFormNameFromID(x, name)) {
                if (owner != nullptr) {
                    VString tableName;
                    VDB8ZTableProxy::GetName(owner, tableName);
                    path.InitFromTableFormObjectMethod(tableName, name, item->fText);
                } else {
                    path.InitFromProjectFormObjectMethod(name, item->fText);
                }
                VString text;
                path.GetPath(text);
                (void)methodeditor::FileOfMethodPath(fHost, text, file);
            }
        } else if (icon == objicon::kForm || icon == objicon::kFormInMethods) {
            // A form's method: a project form's, or a table form's (the row's
            // object is its table).
            VFormList* forms = FormsOf(fHost, table);
            VString name;
            VMethodPath path;
            if (forms != nullptr && forms->GetFormNameFromID(x, name)) {
                if (table != nullptr) {
                    VString tableName;
                    VDB8ZTableProxy::GetName(table, tableName);
                    path.InitFromTableFormMethod(tableName, name);
                } else {
                    path.InitFromProjectFormMethod(name);
                }
                VString text;
                path.GetPath(text);
                (void)methodeditor::FileOfMethodPath(fHost, text, file);
            }
        } else if (item->fObject == nullptr && XlOf(item) == 0) {
            id = x;   // a project method
        }
    }
    // For form and object methods id is still 0, and file keeps the path resolved above.
    if (id != 0) {
        VRefPtr<VFile> found = AdoptRef(repository->GetMethodFileRepository()->RetainMethodFile(id));
        if (found)
            file = found->GetPath();
    }
    return file.IsValid() && RequestMethodEditor(fHost, file, 0);
}

bool VExplorer::EditSelectedForm()
{
    VTreeItem* item = GetSelectedItem(GetPageList(fPage));
    if (item == nullptr)
        return false;
    // The rows of this page open a method's text, and that includes its form rows.
    if (fPage == kExplorerPage_Methods)
        return EditSelectedMethod();
    if (fPage == kExplorerPage_Forms) {
        // A form's row (not a table's folder or a sub-table's).
        if (XOf(item) <= 0 || Marker(item) == kMarkerFolder || IconOf(item) == objicon::kSubTable)
            return false;
        return EditForm(TableOf(item), XOf(item), item->fText);
    }
    if (fPage == kExplorerPage_Home) {
        Object8Z* object = GroupObjectOf(item);
        if (object != nullptr && object->GetObjType() == eGroupObj_Method)
            return EditSelectedMethod();
        if (object == nullptr || object->GetObjType() != eGroupObj_Form || object->GetID() == 0)
            return false;
        // The downcast is valid because the object's type was checked just above.
        auto* form = static_cast<Object8ZForm*>(object);
        return EditForm(form->GetCritHandle(), form->GetID(), form->GetFormName());
    }
    return false;
}

bool VExplorer::NewForm()
{
    VString name;
    VFilePath file;
    if (!CreateProjectForm(fHost, name, file))
        return false;   // the user was told why
    // The home page lists the new form with the other design objects.
    explorer_ReloadGroups(fHost);
    // The groups are reloaded before the tree is filled again from them. fGroupsList is null until
    // the lists have been bound, hence the test.
    if (GroupMgr* groups = GroupMgr::GetGroupManager(fHost); groups != nullptr && fGroupsList)
        groups->UpdateGroupesTree(fGroupsList.Get());
    return OpenFormFileInEditor(fHost, file);
}

void VExplorer::IAH_GetExposedActions(V8ZActionUIStateCollection&) {}

bool VExplorer::IAH_InvokeAction(const VString& inAction)
{
    if (inAction.EqualToString(S(V8ZActionNames::copy))) {
        CopyItems();
        return true;
    }
    if (inAction.EqualToString(S(V8ZActionNames::duplicate))) {
        DuplicateItems();
        return true;
    }
    if (inAction.EqualToString(S(V8ZActionNames::paste))) {
        PasteItems();
        return true;
    }
    return inAction.EqualToString(S(V8ZActionNames::clear));
}

bool VExplorer::IAH_UpdateExposedActions(const V8ZActionUIStateCollection&) { return false; }

void VExplorer::IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions)
{
    bool copy = false, paste = false, duplicate = false, clear = false;
    _CanCopyPaste(copy, paste, duplicate, clear);
    const std::pair<const char*, bool> states[] = {{V8ZActionNames::copy, copy},
                                                   {V8ZActionNames::paste, paste},
                                                   {V8ZActionNames::duplicate, duplicate},
                                                   {V8ZActionNames::clear, clear}};
    // An action that is missing from the collection is passed over and not added to it.
    for (const auto& [name, on] : states)
        if (ioActions.Find(S(name)) != ioActions.End())
            ioActions.SetActionStateEnabled(S(name), on);
}

void VExplorer::GetFieldType_method(runtime8zLink* ioLink)
{
    const int32_t table = GetLongParam(ioLink, 1);
    const int32_t field = GetLongParam(ioLink, 2);
    V8ZDatabase* host = sExplorer != nullptr ? sExplorer->GetHost() : nullptr;
    // The range is checked before the cast to short: 65537 would otherwise wrap round to table 1.
    VDB8ZTableProxy* proxy =
        host != nullptr && table >= 1 && table <= 32767 ? host->GetCritHandle(short(table)) : nullptr;
    // Without an Explorer, a host or a table of that number the method answers 5.
    if (proxy == nullptr) {
        returnLong(ioLink, 5);
        return;
    }
    returnLong(ioLink, VDB8ZTableProxy::GetFieldKind(proxy, short(field), nullptr, false));
}

// ---------------------------------------------------------------------------
// Closing

void VExplorer::Close()
{
    // Stored even when there is no dialog. A second Close repeats this and the resets at the end,
    // and skips the dialog part.
    if (VPreferences* prefs = GetPreferences())
        prefs->SetValue(IUPrefs::Explorer::default_page, int(fPage));
    // Whatever needs the dialog comes before CloseDial8Z: the expanded state is one of its
    // variables, and the comment is saved while the window still exists.
    if (fDialog != nullptr) {
        if (VPreferences* prefs = GetPreferences())
            prefs->SetValue(IUPrefs::Explorer::expanded, Dial8ZGetLong(fDialog, S(explo::kExpanded)) != 0);
        SaveCurrentComment(true);
        // Only the Explorer's own delegate is detached; one that was there before Open stays in
        // place.
        if (V8ZDialog* dialog = fDialog->GetDialog(); dialog != nullptr && dialog->GetDelegate() == &fWindowDelegate)
            dialog->DetachDelegate();
        DelDial8ZPalette(fDialog);
        CloseDial8Z(fDialog, false);
        fDialog = nullptr;
    }
    // Tells Destroy that there is nothing left to close. References and selections go with the
    // window, while the lists themselves stay bound.
    fClosed = true;
    fListRefs.clear();
    fSelection.clear();
    fMethodEditorExists = false;
}

// ---------------------------------------------------------------------------
// Selection memory

void StoreListSelME(VTree* inList, VExplorer* inExplorer, listsel* outSel)
{
    if (inList == nullptr || inExplorer == nullptr || outSel == nullptr)
        return;
    // Keeps the object and X, the pair by which RestoreListSelME looks for the row again. With
    // nothing selected, outSel keeps what it held.
    if (VTreeItem* item = inExplorer->GetSelectedItem(inList)) {
        outSel->fObject = item->fObject;
        outSel->fX = XOf(item);
    }
}

void StoreListNextSelME(VTree* inList, VExplorer* inExplorer, listsel* outSel)
{
    if (inList == nullptr || inExplorer == nullptr || outSel == nullptr)
        return;
    VTreeItem* item = inExplorer->GetSelectedItem(inList);
    // Lets a caller remember the neighbour of the selected row, for instance before that row goes
    // away. If the row is the last of its own list, outSel is left as it was.
    VTreeItem* next = item != nullptr ? NextItem(inList, item) : nullptr;
    if (next != nullptr) {
        outSel->fObject = next->fObject;
        outSel->fX = XOf(next);
    }
}

void RestoreListSelME(VTree* inList, VExplorer* inExplorer, listsel* inSel)
{
    if (inList == nullptr || inExplorer == nullptr || inSel == nullptr)
        return;
    // Searched for before the selection is touched, so a row that no longer exists leaves the
    // current selection in place.
    VTreeItem* item = objlist::FindItem(inList, inSel->fObject, inSel->fX, false);
    if (item == nullptr)
        return;
    inExplorer->DeselectAll(inList);
    inExplorer->SelectItem(inList, item);
}

}   // namespace ovak

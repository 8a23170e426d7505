// The menus page of the toolbox: the bar list and the menu list shown to
// the form (their items renumbered so that no item number equals a menu
// number), saving what the form's code touched (a binary database's
// resources by the status arrays, a project's menus file), the reload, and
// the shortcut texts and the shortcut dialog.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VMethodList.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "design/toolkit/detail/VToolKitPages.h"
#include "design/toolkit/detail/ToolKitParams.h"
#include "forms/model/VKeyNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "formeditor/VFormEditorMgr.h"
#include "forms/actions/V8ZActionManager.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "resources/CPseudoResContainer.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

using namespace toolkit_detail;

// Property under which a number is stored on list entries and on menu items. For an entry of fBars
// it is the bar's number, for one of fMenus the menu's number. ItemWithNumber finds entries by it
// during the save, so an entry without it can't be matched with the status arrays.
const char* const ToolKitMenus::kUniqueNumber = "8Z_unique_number";

namespace {

// Properties set on the entries of the two lists, next to the unique number. The save methods read
// the number and name of a bar or menu back from them, so the spelling must stay the same on both
// sides.
constexpr const char* kBarID = "8Z_id";
constexpr const char* kBarPicture = "8Z_menu_bar_picture";
constexpr const char* kDistantName = "DistantName";
constexpr const char* kDistantID = "DistantID";
constexpr uint32_t kMenuBarResourceType = 0x4241385A;   // 'BA8Z'

// The language's modifier values and the shortcut modifiers.
struct ModifierPair {
    int32_t fLanguage;
    uint16_t fShortcut;
};
// Each pair ties one language bit to one shortcut bit. A bit without a pair, such as 1024, is
// dropped in both directions.
constexpr ModifierPair kModifierPairs[] = {{256, 1}, {512, 2}, {2048, 8}, {4096, 16}};

// Tests the pairs one by one and collects the matching bits: 768 holds 256 and 512, so the result
// is 1 | 2 = 3.
uint16_t ShortcutModifiers(int32_t inLanguage)
{
    uint16_t out = 0;
    for (const ModifierPair& pair : kModifierPairs)
        if ((inLanguage & pair.fLanguage) != 0)
            out |= pair.fShortcut;
    return out;
}

// The inverse of ShortcutModifiers over the same table: 3 gives 256 | 512 = 768.
int32_t LanguageModifiers(uint16_t inShortcut)
{
    int32_t out = 0;
    for (const ModifierPair& pair : kModifierPairs)
        if ((inShortcut & pair.fShortcut) != 0)
            out |= pair.fLanguage;
    return out;
}

// New unique item numbers, as the form's code asks for them.
int64_t& ItemCounter()
{
    // The counter is raised before its value is returned, so the first number handed out is
    // 100001. _FillMenus numbers items from 1, so the two ranges stay apart as long as its own
    // count remains below that. The counter lives as long as the program and a reload doesn't
    // reset it.
    static int64_t sCounter = 100000;
    return sCounter;
}

// A key given as text: a navigation key name gives its code and no
// character, anything else the character and no code.
void SplitKey(const VString& inText, VString& outCharacter, uint32_t& outCode)
{
    // Both outputs are reset first, so that a caller reusing its variables gets no value left from
    // an earlier key. At most one of the two is filled afterwards.
    outCharacter.Clear();
    outCode = 0;
    if (IsNavigationKey(inText))
        outCode = VStringToKeyCode(inText);
    else
        outCharacter = inText;
}

// The item of a list whose unique number is inNumber and that has a
// sub-menu; null when none.
VTreeMenuItem* ItemWithNumber(VTreeMenu* inList, int64_t inNumber)
{
    if (inList == nullptr)
        return nullptr;
    // Menu items are counted from 1 up to and including the count, here and in the other loops
    // over menus.
    for (int32_t i = 1; i <= inList->GetMenuItemCount(); ++i) {
        VTreeMenuItem* item = inList->GetMenuItemAt(i);
        // An entry without the property reads as -1. The sub-menu test matters to _SaveBinary,
        // which uses the sub-menu of the item found without testing it again.
        if (item != nullptr && item->HasSubMenu() && item->GetLong(ToolKitMenus::kUniqueNumber, -1) == inNumber)
            return item;
    }
    return nullptr;
}

// The menu bar a test process installs.
class TestBarParams : public VObject, public IRefCountable {
public:
    explicit TestBarParams(const VString& inName) : fName(inName) {}
    VString fName;
};

// The test processes of the bars, by bar number.
std::map<int32_t, int32_t>& TestProcesses()
{
    static std::map<int32_t, int32_t> sProcesses;
    return sProcesses;
}

// A process that shows the bar until it is asked to quit.
void TestMenuBarTask(V8ZTaskConcrete* inTask, IRefCountable* inParams)
{
    auto* params = dynamic_cast<TestBarParams*>(inParams);
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    // The process ends at once when the parameters are of another type, when there is no registry,
    // or when the bar can't be installed. The bar is installed under this task's own number.
    if (params == nullptr || registry == nullptr ||
        !registry->Command8Z_MenuBar(params->fName, 0, inTask->GetNumber(), false, ToolKit::GetHost()))
        return;
    V8ZCommand command;
    // Four things end the loop: an abort request for this task, either of the two global quit
    // flags, or a QUIT command. The flags are read again on every pass, so a pass that brings no
    // command still notices them.
    while (!inTask->IsAbortRequested() && !quit.load() && !quitglobal.load()) {
        if (RetainNext8ZEvent(200, command) && command.fCode == FourCC("QUIT"))
            break;
    }
}

}   // namespace

// Starts a process showing the bar and returns its number, or 0 when there is no menu list, no
// registry, no such bar, or when the process can't be started. The bar is looked up in the host's
// menu list and not in the page's own lists, which is why both callers save the page first.
int32_t testMenuWithNumber(int32_t inBarNumber)
{
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(ToolKit::GetHost()));
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    if (!list || registry == nullptr)
        return 0;
    VRefPtr<VTreeMenu> bar = AdoptRef(registry->GetVTreeMenu(list->GetTreeMenuRefFrom8ZID(inBarNumber)));
    if (!bar)
        return 0;
    // The distant name wins over the plain name, as in _FillMenus, so the name handed to the
    // process matches the title shown on the page.
    const VString barName = bar->GetMenuDistantName().IsEmpty() ? bar->GetName() : bar->GetMenuDistantName();
    V8ZTaskManager* tasks = V8ZTaskManager::Get();
    auto running = TestProcesses().find(inBarNumber);
    if (running != TestProcesses().end() && tasks != nullptr && tasks->IsValidPID(running->second))
        return running->second;   // already tested: that process stays
    // Used when there is no localization manager, or when it finds no text or an empty one.
    VString name("Test of #");
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager()) {
        VString found;
        if (manager->LocalizeStringWithKey(VString("MenuEditorTestTheMenuBar"), found) && !found.IsEmpty())
            name = found;
    }
    // The # stands for the bar's name: a bar named Main turns "Test of #" into "Test of Main". A
    // localized text without a # is used as it is.
    if (const VIndex at = name.FindUniChar(UniChar('#')); at > 0)
        name.Replace(barName, at, 1);
    VRefPtr<TestBarParams> params = AdoptRef(new TestBarParams(barName));
    int32_t number = 0;
    if (!New8ZTask(&TestMenuBarTask, 0, name, 0, nullptr, params.Get(), &number))
        return 0;
    // Recorded only once the process has started; this replaces the entry of an earlier test of
    // the same bar that has ended.
    TestProcesses()[inBarNumber] = number;
    return number;
}

ToolKitMenus::ToolKitMenus() : fBars(AdoptRef(new VTreeMenu)), fMenus(AdoptRef(new VTreeMenu)) {}

ToolKitMenus::~ToolKitMenus()
{
    // The registry knows the lists by reference, so both references are removed here. An empty
    // reference means that list was not registered.
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    if (registry != nullptr) {
        if (!fBarsReference.IsEmpty())
            registry->RemoveVTreeMenu(fBarsReference);
        if (!fMenusReference.IsEmpty())
            registry->RemoveVTreeMenu(fMenusReference);
    }
}

// Returns a borrowed pointer: the retain is given back before returning, so callers must not
// release it. It can be null, and callers test for that.
VMenuList* ToolKitMenus::_MenuList() const
{
    VMenuList* list = VMenuList::RetainMenuList(GetHost());
    if (list != nullptr)
        list->Release();   // the registry keeps it while the database lives
    return list;
}

// True when this page may edit, not when somebody else blocks it. A binary database needs only the
// lock tested by the base class; a project needs in addition that its menu list isn't marked as
// locked. The list's own IsLocked therefore has the opposite sense.
bool ToolKitMenus::IsLocked() const
{
    if (!ToolKit::IsLocked())
        return false;
    VMenuList* list = _MenuList();
    return !HostIsProject() || list == nullptr || !list->IsLocked();
}

// The order counts: LoadListeMenuBar takes the lock and fills both lists, and _PublishLists then
// registers them and builds the rows from their contents. Publishing first would show no rows.
void ToolKitMenus::DoDialogLoaded(V8ZDialog* inDialog)
{
    ToolKit::DoDialogLoaded(inDialog);
    MarkMenuCommand();
    LoadListeMenuBar(inDialog);
    RegisterPrivateCommands({{"C_TOUCH_METHOD", &C_TOUCH_METHOD},
                             {"C_METHOD_LIST", &C_METHOD_LIST},
                             {"C_MenuEditor_Get_Menu_ID", &C_MenuEditor_Get_Menu_ID},
                             {"C_MenuEditor_Get_Bar_ID", &C_MenuEditor_Get_Bar_ID},
                             {"C_MenuEditor_Get_MenuItem_UniqueID", &C_MenuEditor_Get_MenuItem_UniqueID},
                             {"C_MNU_RELOAD", &C_MNU_RELOAD},
                             {"TB_C_MNU_TestMenuBar", &TB_C_MNU_TestMenuBar},
                             {"C_GET_KEYS", &C_GET_KEYS},
                             {"C_GET_STANDARD_ACTIONS_NAMES", &toolkit_C_GET_STANDARD_ACTIONS_NAMES},
                             {"C_GET_SHORTCUT_STRING", &C_GET_SHORTCUT_STRING}});
    inDialog->SetBool(VString("with_feature_28711"), true, false);
    _PublishLists();
    // Starts at 0; DoDialogProcess8ZCommand sets it to 1 after a reload, so the form's code can
    // tell that the lists have changed.
    inDialog->SetLong(VString("TB_C_MNU_ReLoad"), 0);
}

// Registers the current fBars and fMenus under new references, hands these to the form's variables
// and rebuilds the rows. It has to run each time the two list objects are replaced, because the
// registry, the form and fRows would otherwise go on pointing at the old ones.
void ToolKitMenus::_PublishLists()
{
    // The form's code reaches the two lists through the menu registry.
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    if (registry != nullptr) {
        // The earlier references go first, so that replaced lists don't stay registered.
        if (!fBarsReference.IsEmpty())
            registry->RemoveVTreeMenu(fBarsReference);
        if (!fMenusReference.IsEmpty())
            registry->RemoveVTreeMenu(fMenusReference);
        fBarsReference = registry->FetchNewTreeMenuRef();
        fMenusReference = registry->FetchNewTreeMenuRef();
        fBars->SetReference(fBarsReference);
        fMenus->SetReference(fMenusReference);
        registry->SetVTreeMenu(fBarsReference, fBars.Get());
        registry->SetVTreeMenu(fMenusReference, fMenus.Get());
    }
    if (V8ZDialog* dialog = GetDialog()) {
        dialog->SetString(VString("TB_X_MNU_BarReferences"), fBarsReference, false);
        dialog->SetString(VString("TB_X_MNU_MenuReferences"), fMenusReference, false);
    }
    _FillRows();
}

// Finds the menu a title of a bar opens. outStored receives the number of the matching entry in
// fMenus, or stays -1 when there is none; in that case the result is the item's own sub-menu,
// which can be null.
VTreeMenu* ToolKitMenus::_MenuOfBarItem(VTreeMenuItem* inItem, int64_t& outStored) const
{
    // The stored menu that is this sub-menu, or that the item links to (a
    // binary database's bars link to their menus by number).
    outStored = -1;
    VTreeMenu* menu = inItem->GetSubMenu();
    for (int32_t m = 1; fMenus && m <= fMenus->GetMenuItemCount(); ++m) {
        VTreeMenuItem* storedItem = fMenus->GetMenuItemAt(m);
        // The link counts only when the item has no sub-menu of its own. For example, a title with
        // distant number 4 and no sub-menu gets the stored menu whose DistantID is 4, and
        // outStored becomes that entry's number.
        const bool linked = menu == nullptr && inItem->GetDistantMenuID() > 0 &&
                            storedItem->GetLong(kDistantID, 0) == inItem->GetDistantMenuID();
        if (linked || (menu != nullptr && storedItem->GetSubMenu() == menu)) {
            outStored = storedItem->GetLong(kUniqueNumber, -1);
            return storedItem->GetSubMenu();
        }
    }
    return menu;
}

// Flattens the tree into fRows and a parallel array of texts, so row n of the form is fRows[n -
// 1]. A bar Main with a menu File and an item Open gives "Main", "Main > File" and "Main > File >
// Open", at levels 0, 1 and 2. Rows hold plain pointers to their parent and the position in it, so
// they must be rebuilt after anything is inserted, removed or replaced.
void ToolKitMenus::_FillRows()
{
    // Each bar, its menus and their items, in order; the lists are made
    // anew after each save, and so are the rows.
    fRows.clear();
    std::vector<VString> texts;
    for (int32_t i = 1; fBars && i <= fBars->GetMenuItemCount(); ++i) {
        VTreeMenuItem* barItem = fBars->GetMenuItemAt(i);
        VTreeMenu* bar = barItem->GetSubMenu();
        // A bar's row has fMenu -1, as do the rows of its titles; _MarkChanged then marks the bar
        // alone.
        fRows.push_back({VRefPtr<VTreeMenuItem>(barItem), barItem->GetLong(kBarID, 0), -1, fBars.Get(), i, 0});
        texts.push_back(barItem->GetMenuItemTitle());
        for (int32_t j = 1; bar != nullptr && j <= bar->GetMenuItemCount(); ++j) {
            VTreeMenuItem* menuItem = bar->GetMenuItemAt(j);
            VString menuPath(barItem->GetMenuItemTitle());
            menuPath += VString(" > ");
            menuPath += menuItem->GetMenuItemTitle();
            fRows.push_back({VRefPtr<VTreeMenuItem>(menuItem), barItem->GetLong(kBarID, 0), -1, bar, j, 1});
            texts.push_back(menuPath);
            int64_t stored = -1;
            VTreeMenu* menu = _MenuOfBarItem(menuItem, stored);
            for (int32_t k = 1; menu != nullptr && k <= menu->GetMenuItemCount(); ++k) {
                VTreeMenuItem* item = menu->GetMenuItemAt(k);
                // Here fMenu is the number of the stored menu the item belongs to, or -1 when the
                // menu has no entry in fMenus. The level is left to its default, which marks an
                // item's row.
                fRows.push_back({VRefPtr<VTreeMenuItem>(item), barItem->GetLong(kBarID, 0), stored, menu, k});
                VString path(menuPath);
                path += VString(" > ");
                path += item->GetMenuItemTitle();
                texts.push_back(path);
            }
        }
    }
    if (V8ZDialog* dialog = GetDialog()) {
        dialog->SetTextArray(VString("bat_MNU_rows"), texts);
        // New rows start with nothing selected; callers that want a selection set it afterwards.
        dialog->SetNumberArray(VString("bat_MNU_rows_sel"), std::vector<double>(texts.size(), 0));
    }
}

// The common gate for edits: there must be a dialog, the form must not be in read-only mode and
// the page must hold the lock. outWhy is written only on refusal.
bool ToolKitMenus::_CanEdit(VString& outWhy) const
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || dialog->GetLong(VString("TB_C_MNU_ReadOnly")) != 0 || !IsLocked()) {
        outWhy = VString("The menus are read-only here: another user or process is editing them.");
        return false;
    }
    return true;
}

// Compares item pointers, not titles, so two entries with equal titles aren't confused. An item of
// a menu linked from two bars has two rows, and both are marked.
void ToolKitMenus::_SelectRowOf(const VTreeMenuItem* inItem)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    std::vector<double> selected(fRows.size(), 0);
    for (size_t i = 0; i < fRows.size(); ++i)
        if (fRows[i].fItem.Get() == inItem)
            selected[i] = 1;
    dialog->SetNumberArray(VString("bat_MNU_rows_sel"), selected);
}

// Rows are counted from 1. A row outside the list gives 0, which DoUserAction takes as no bar
// chosen.
int64_t ToolKitMenus::BarOfRow(int32_t inRow) const
{
    return inRow >= 1 && size_t(inRow) <= fRows.size() ? fRows[size_t(inRow - 1)].fBar : 0;
}

// Adds a bar, a menu at the end of the chosen row's bar, or an item after the chosen one. Each
// successful path inserts first, then marks the change, rebuilds the rows and selects the new
// entry. That order is needed because _SelectRowOf searches the rebuilt rows. A refusal returns
// false, with a reason in outWhy where there is one to show.
bool ToolKitMenus::AddRow(AddKind inKind, int32_t inRow, const VString& inTitle, VString& outWhy)
{
    outWhy.Clear();
    if (!_CanEdit(outWhy))
        return false;
    VString title(inTitle);
    title.TrimeSpaces();
    if (title.IsEmpty()) {
        outWhy = VString("Type the title of the new entry first.");
        return false;
    }
    // In a binary database only items can be added.
    if (inKind != AddKind::kItem && !HostIsProject()) {
        outWhy = VString("Menus and menu bars are added to a project's menus.");
        return false;
    }
    const bool chosen = inRow >= 1 && size_t(inRow) <= fRows.size();
    VMenuList* list = _MenuList();
    V8ZDialog* dialog = GetDialog();
    // A bar needs no chosen row, so this case comes before the test of the selection.
    if (inKind == AddKind::kBar) {
        if (list == nullptr)
            return false;
        const int32_t id = list->GetNewMenuBarId();
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(title));
        item->SetSubMenu(VRefPtr<VTreeMenu>(AdoptRef(new VTreeMenu(id))).Get());
        item->SetNamed(kBarID, int64_t(id));
        // InsertMenuItem inserts after the given position, so passing the current count appends
        // the entry.
        const int32_t position = fBars->InsertMenuItem(fBars->GetMenuItemCount(), item.Get());
        _MarkChanged(Row{item, id, -1, fBars.Get(), position, 0});
        _FillRows();
        _SelectRowOf(item.Get());
        return true;
    }
    if (!chosen) {
        outWhy = VString(inKind == AddKind::kItem ? "Select the menu or the item to add after first."
                                                  : "Select the bar to add the menu to first.");
        return false;
    }
    // A copy and not a reference, since _FillRows empties fRows before this method returns.
    const Row row = fRows[size_t(inRow - 1)];
    if (inKind == AddKind::kMenu) {
        VTreeMenu* bar = nullptr;
        // The bar is searched by its number, so a row of any level inside the bar can be the one
        // chosen.
        for (int32_t i = 1; i <= fBars->GetMenuItemCount() && bar == nullptr; ++i)
            if (fBars->GetMenuItemAt(i)->GetLong(kBarID, 0) == row.fBar)
                bar = fBars->GetMenuItemAt(i)->GetSubMenu();
        if (bar == nullptr)
            return false;
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(title));
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu);
        menu->SetName(title);
        item->SetSubMenu(menu.Get());
        const int32_t position = bar->InsertMenuItem(bar->GetMenuItemCount(), item.Get());
        // The new menu has no entry in fMenus, so -1 is passed as its stored number and only the
        // bar is marked.
        _MarkChanged(Row{item, row.fBar, -1, bar, position, 1});
        _FillRows();
        _SelectRowOf(item.Get());
        return true;
    }
    // An item: after the item chosen, or at the end of the menu chosen.
    VTreeMenu* menu = nullptr;
    int32_t after = 0;
    int64_t stored = row.fMenu;
    if (row.fLevel == 0) {
        outWhy = VString("Select the menu or the item to add after first.");
        return false;
    }
    // With a title chosen, the new item goes to the end of the menu it opens; _MenuOfBarItem also
    // supplies the stored number, so that menu is marked as changed too.
    if (row.fLevel == 1) {
        menu = _MenuOfBarItem(row.fItem.Get(), stored);
        // Only a title without a link gets a new menu. If it links to a menu that isn't in fMenus,
        // menu stays null and the addition is refused below.
        if (menu == nullptr && row.fItem->GetDistantMenuID() <= 0) {
            // A title of the bar that opened no menu opens its new items.
            VRefPtr<VTreeMenu> made = AdoptRef(new VTreeMenu);
            made->SetName(row.fItem->GetMenuItemTitle());
            row.fItem->SetSubMenu(made.Get());
            menu = made.Get();
        }
        after = menu != nullptr ? menu->GetMenuItemCount() : 0;
    } else {
        menu = row.fParent;
        // With the second of three items chosen, after is 2 and the new item goes between the
        // second and the third.
        after = row.fPosition;
    }
    if (menu == nullptr) {
        outWhy = VString("Select the menu or the item to add after first.");
        return false;
    }
    VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem(title));
    VString key, method;
    if (dialog != nullptr) {
        (void)dialog->GetString(VString("bat_vMNU_Shortcut"), key);
        (void)dialog->GetString(VString("bat_vMNU_Method"), method);
    }
    // Trimmed before the length test, so a key typed with spaces around it still counts as one
    // character. The test comes before the insertion, so a refused key adds no item.
    key.TrimeSpaces();
    method.TrimeSpaces();
    if (key.GetLength() > 1) {
        outWhy = VString("A shortcut is one key, taken with the command key.");
        return false;
    }
    // Both fields are optional; an empty one leaves the item without a shortcut or without a
    // method.
    if (!key.IsEmpty()) {
        item->SetMenuItemKey(key);
        item->SetMenuItemModifier(4);
    }
    if (!method.IsEmpty())
        item->SetNamed(kMenuItem_ProcName, method);
    const int32_t position = menu->InsertMenuItem(after, item.Get());
    _MarkChanged(Row{item, row.fBar, stored, menu, position});
    _FillRows();
    _SelectRowOf(item.Get());
    return true;
}

// Only rows of level 2, the items, take a shortcut. An empty key is accepted and removes the
// shortcut together with its modifier. The rows aren't rebuilt, because their texts don't contain
// shortcuts.
bool ToolKitMenus::SetShortcutOfRow(int32_t inRow, const VString& inKey, VString& outWhy)
{
    outWhy.Clear();
    if (!_CanEdit(outWhy))
        return false;
    VString key(inKey);
    key.TrimeSpaces();
    if (inRow < 1 || size_t(inRow) > fRows.size() || fRows[size_t(inRow - 1)].fLevel != 2) {
        outWhy = VString("Select the item to give the shortcut first.");
        return false;
    }
    if (key.GetLength() > 1) {
        outWhy = VString("A shortcut is one key, taken with the command key.");
        return false;
    }
    const Row& row = fRows[size_t(inRow - 1)];
    row.fItem->SetMenuItemKey(key);
    row.fItem->SetMenuItemModifier(key.IsEmpty() ? 0 : 4);
    _MarkChanged(row);
    return true;
}

// Changes the title on the item itself and marks the change, but leaves the texts of the rows as
// they were; the caller rebuilds them. For a bar's row, the save later copies this title into the
// bar's name.
bool ToolKitMenus::RenameRow(int32_t inRow, const VString& inTitle, VString& outWhy)
{
    outWhy.Clear();
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || dialog->GetLong(VString("TB_C_MNU_ReadOnly")) != 0 || !IsLocked()) {
        outWhy = VString("The menus are read-only here: another user or process is editing them.");
        return false;
    }
    if (inRow < 1 || size_t(inRow) > fRows.size()) {
        outWhy = VString("Select the item to rename first.");
        return false;
    }
    VString title(inTitle);
    title.TrimeSpaces();
    if (title.IsEmpty()) {
        outWhy = VString("Type the item's new title first.");
        return false;
    }
    const Row& row = fRows[size_t(inRow - 1)];
    row.fItem->SetMenuItemTitle(title);
    _MarkChanged(row);
    return true;
}

// Removes the entry from its parent after the user has confirmed. The positions of the rows behind
// it are then out of date, so the caller must call _FillRows before another row is used. When the
// user declines, the result is false and outWhy stays empty.
bool ToolKitMenus::DeleteRow(int32_t inRow, VString& outWhy)
{
    outWhy.Clear();
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr || dialog->GetLong(VString("TB_C_MNU_ReadOnly")) != 0 || !IsLocked()) {
        outWhy = VString("The menus are read-only here: another user or process is editing them.");
        return false;
    }
    if (inRow < 1 || size_t(inRow) > fRows.size() || fRows[size_t(inRow - 1)].fParent == nullptr) {
        outWhy = VString("Select the item to delete first.");
        return false;
    }
    // The copy keeps the item and its numbers at hand for _MarkChanged once the entry has left its
    // parent.
    const Row row = fRows[size_t(inRow - 1)];
    const bool barRow = row.fLevel == 0;
    if (barRow && !HostIsProject()) {
        outWhy = VString("Menu bars are deleted from a project's menus.");
        return false;
    }
    // Picks the word for the confirmation. A sub-menu together with fMenu -1 is what a title that
    // opens its own menu looks like; a title that only links to a menu has no sub-menu and is
    // called an item.
    const char* what = barRow                                                ? "the menu bar"
                       : row.fItem->GetSubMenu() != nullptr && row.fMenu < 0 ? "the menu"
                                                                             : "the item";
    if (!ConfirmDeletion(what, row.fItem->GetMenuItemTitle()))
        return false;
    // Removal goes by position, so it relies on the rows having been rebuilt since the last
    // insertion or deletion.
    row.fParent->RemoveMenuItemAt(row.fPosition);
    _MarkChanged(row);
    return true;
}

// Records an edit where the save looks for it: a general flag, without which SaveListeMenuBar
// writes nothing, and a status for the bar and, if known, for the stored menu.
void ToolKitMenus::_MarkChanged(const Row& inRow)
{
    V8ZDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return;
    const Row& row = inRow;
    // What the save reads: something changed, and in which bar.
    dialog->SetLong(VString("bat_X_MNU_Backup"), 1);
    // Keeps two parallel arrays of numbers and statuses. A number not yet listed is appended with
    // status 2; a listed one goes from 0 to 2, and another status is kept. With numbers 1, 3 and
    // statuses 1, 0, marking 3 gives 1, 2, while marking 1 changes nothing, so an entry still to
    // be added isn't turned into a mere change.
    const auto markChanged = [dialog](const char* inNumbers, const char* inStatuses, int64_t inNumber) {
        std::vector<double> numbers, statuses;
        (void)dialog->GetNumberArray(VString(inNumbers), numbers);
        (void)dialog->GetNumberArray(VString(inStatuses), statuses);
        // Pads a status array shorter than the numbers with 0, so that an index found in one is
        // valid in the other.
        statuses.resize(numbers.size(), 0);
        const auto at = std::find(numbers.begin(), numbers.end(), double(inNumber));
        if (at == numbers.end()) {
            numbers.push_back(double(inNumber));
            statuses.push_back(2);
        } else if (statuses[size_t(at - numbers.begin())] == 0) {
            statuses[size_t(at - numbers.begin())] = 2;
        }
        dialog->SetNumberArray(VString(inNumbers), numbers);
        dialog->SetNumberArray(VString(inStatuses), statuses);
    };
    markChanged("bat_R_MNU_Bar_References", "bat_X_MNU_Bar_Statuts", row.fBar);
    if (row.fMenu >= 0)
        markChanged("bat_R_MNU_Menu_References", "bat_X_MNU_Menu_Statuts", row.fMenu);
}

void ToolKitMenus::LoadListeMenuBar(V8ZDialog* inDialog)
{
    if (!fBars || !fMenus)
        return;
    // The lock must be set before IsLocked is asked, because the read-only state below follows
    // from it.
    SetPageLock(AdoptRef(LoadMenuList(GetHost(), false)).Get());
    bool editable = IsLocked();
    // For a binary database the lock isn't enough: its structure must be writable as well.
    if (!HostIsProject() && GetHost() != nullptr)
        editable = editable && GetHost()->IsStructureWritable();
    inDialog->SetLong(VString("TB_C_MNU_ReadOnly"), editable ? 0 : 1);
    _FillMenus();
}

// Appends the host's bars to fBars and its other menus to fMenus, then numbers the menus' items.
// It clears nothing, so a reload has to put new, empty lists in place first or the entries would
// appear twice.
void ToolKitMenus::_FillMenus()
{
    VMenuList* list = _MenuList();
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    if (list == nullptr || registry == nullptr)
        return;
    for (const VString& reference : list->GetMenuBarReferences()) {
        VRefPtr<VTreeMenu> bar = AdoptRef(registry->GetVTreeMenu(reference));
        if (!bar)
            continue;
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        item->SetSubMenu(bar.Get());
        item->SetMenuItemTitle(bar->GetMenuDistantName().IsEmpty() ? bar->GetName() : bar->GetMenuDistantName());
        item->SetNamed(kBarID, int64_t(bar->Get8ZID()));
        // The same number is stored twice because the two properties are read in different places:
        // the rows and the save take kBarID, ItemWithNumber takes kUniqueNumber.
        item->SetNamed(kUniqueNumber, int64_t(bar->Get8ZID()));
        if (!bar->GetMenuBarPictureURL().IsEmpty())
            item->SetNamed(kBarPicture, bar->GetMenuBarPictureURL());
        (void)fBars->InsertMenuItem(fBars->GetMenuItemCount(), item.Get());
    }
    std::set<int64_t> menuNumbers;
    const std::vector<VString> bars = list->GetMenuBarReferences();
    for (const VString& reference : list->GetMenuReferences()) {
        if (std::find(bars.begin(), bars.end(), reference) != bars.end())
            continue;   // the bars are listed above
        VRefPtr<VTreeMenu> menu = AdoptRef(registry->GetVTreeMenu(reference));
        if (!menu)
            continue;
        // A distant number other than 0 wins over the menu's own: distant 7 and own 12 give 7,
        // distant 0 and own 12 give 12. Links in the bars and the status arrays use this number.
        const int32_t number = menu->GetMenuDistantID() != 0 ? menu->GetMenuDistantID() : menu->Get8ZID();
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        item->SetSubMenu(menu.Get());
        item->SetDistantMenuID(number);
        item->SetNamed(kDistantName,
                       menu->GetMenuDistantName().IsEmpty() ? menu->GetName() : menu->GetMenuDistantName());
        item->SetNamed(kDistantID, int64_t(number));
        item->SetNamed(kUniqueNumber, int64_t(number));
        (void)fMenus->InsertMenuItem(fMenus->GetMenuItemCount(), item.Get());
        // Collected for all the menus before the first item is numbered, since a later menu may
        // have a low number.
        menuNumbers.insert(number);
    }
    // The items of the menus never take a menu's number.
    int64_t counter = 1;
    // The counter runs on from menu to menu, so items of different menus differ too. With menu
    // numbers 1 and 3, the first three items get 2, 4 and 5.
    for (int32_t i = 1; i <= fMenus->GetMenuItemCount(); ++i) {
        VTreeMenu* menu = fMenus->GetMenuItemAt(i)->GetSubMenu();
        for (int32_t j = 1; menu != nullptr && j <= menu->GetMenuItemCount(); ++j) {
            while (menuNumbers.count(counter) != 0)
                ++counter;
            menu->GetMenuItemAt(j)->SetNamed(kUniqueNumber, counter);
            ++counter;
        }
    }
}

// The lock may have changed hands while the page was inactive, so a project's read-only state is
// worked out again here.
void ToolKitMenus::DoDialogActivated(V8ZDialog* inDialog)
{
    ToolKit::DoDialogActivated(inDialog);
    if (HostIsProject())
        inDialog->SetLong(VString("TB_C_MNU_ReadOnly"), IsLocked() ? 0 : 1);
}

// Dispatches the form's buttons by name. Most edits follow one pattern: read the fields, call the
// method that does the work, then show its reason. That reason is empty on success, which clears
// an earlier message. The base class gets the action afterwards, also when it was handled here.
void ToolKitMenus::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName)
{
    if (inActionName.EqualToString(VString("readOnlyIcon"), true) && HostIsProject()) {
        // The read-only state is computed again after Unlock instead of being assumed, because the
        // page still needs its own lock.
        if (VMenuList* list = _MenuList())
            (void)list->Unlock();
        inDialog->SetLong(VString("TB_C_MNU_ReadOnly"), IsLocked() ? 0 : 1);
    } else if (inActionName.EqualToString(VString("bCancel"), true)) {
        inDialog->Cancel();
    } else if (inActionName.EqualToString(VString("bat_lbMNU"), true)) {
        // The row chosen: its title, to be edited.
        std::vector<double> selected;
        (void)inDialog->GetNumberArray(VString("bat_MNU_rows_sel"), selected);
        // The selection array holds 1 for a chosen row, and the first such entry counts. With 0,
        // 0, 1 the index is 2, that is fRows[2], which is row 3 for the methods that count from 1.
        const auto at = std::find(selected.begin(), selected.end(), 1.0);
        if (at != selected.end() && size_t(at - selected.begin()) < fRows.size())
            inDialog->SetString(VString("bat_vMNU_Title"),
                                fRows[size_t(at - selected.begin())].fItem->GetMenuItemTitle(), true);
        inDialog->SetString(VString("bat_vMNU_Message"), VString(), true);
    } else if (inActionName.EqualToString(VString("bat_bMNU_Rename"), true)) {
        std::vector<double> selected;
        (void)inDialog->GetNumberArray(VString("bat_MNU_rows_sel"), selected);
        const auto at = std::find(selected.begin(), selected.end(), 1.0);
        // 0 stands for no selection, and RenameRow refuses it with a message.
        const int32_t row = at == selected.end() ? 0 : int32_t(at - selected.begin()) + 1;
        VString title, why;
        (void)inDialog->GetString(VString("bat_vMNU_Title"), title);
        if (RenameRow(row, title, why)) {
            // Rebuilding shows the new title in the texts, also in the paths of the rows below,
            // but it clears the selection, hence the array set again below.
            _FillRows();
            // The renamed row stays selected.
            std::vector<double> again(fRows.size(), 0);
            if (size_t(row) <= again.size())
                again[size_t(row - 1)] = 1;
            inDialog->SetNumberArray(VString("bat_MNU_rows_sel"), again);
        }
        inDialog->SetString(VString("bat_vMNU_Message"), why, true);
    } else if (inActionName.EqualToString(VString("bat_bMNU_AddItem"), true) ||
               inActionName.EqualToString(VString("bat_bMNU_AddMenu"), true) ||
               inActionName.EqualToString(VString("bat_bMNU_AddBar"), true)) {
        const AddKind kind = inActionName.EqualToString(VString("bat_bMNU_AddItem"), true)   ? AddKind::kItem
                             : inActionName.EqualToString(VString("bat_bMNU_AddMenu"), true) ? AddKind::kMenu
                                                                                             : AddKind::kBar;
        VString title, why;
        (void)inDialog->GetString(VString("bat_vMNU_Title"), title);
        (void)AddRow(kind, ChosenRow("bat_MNU_rows_sel"), title, why);
        inDialog->SetString(VString("bat_vMNU_Message"), why, true);
    } else if (inActionName.EqualToString(VString("bat_bMNU_SetShortcut"), true)) {
        const int32_t row = ChosenRow("bat_MNU_rows_sel");
        VString key, why;
        (void)inDialog->GetString(VString("bat_vMNU_Shortcut"), key);
        (void)SetShortcutOfRow(row, key, why);
        inDialog->SetString(VString("bat_vMNU_Message"), why, true);
    } else if (inActionName.EqualToString(VString("bat_bMNU_TryBar"), true)) {
        // The bar runs as the database's own, saved first.
        const int64_t bar = BarOfRow(ChosenRow("bat_MNU_rows_sel"));
        if (bar <= 0) {
            inDialog->SetString(VString("bat_vMNU_Message"), VString("Select a row of the bar to try first."), true);
        } else {
            SaveListeMenuBar();
            (void)testMenuWithNumber(int32_t(bar));
        }
    } else if (inActionName.EqualToString(VString("bat_bMNU_Delete"), true)) {
        VString why;
        if (DeleteRow(ChosenRow("bat_MNU_rows_sel"), why)) {
            // Needed after DeleteRow, which leaves the rows as they were before the removal.
            _FillRows();
            inDialog->SetString(VString("bat_vMNU_Title"), VString(), true);
        }
        inDialog->SetString(VString("bat_vMNU_Message"), why, true);
    }
    ToolKit::DoUserAction(inDialog, inObject, inActionName);
}

// Leaving the page is enough to save; nothing is written when the change flag is 0.
void ToolKitMenus::DoDialogDeactivated(V8ZDialog*) { SaveListeMenuBar(); }

void ToolKitMenus::DoDialogWillClose(V8ZDialog*)
{
    // The save comes first, so that the update of the server finds the edits already written.
    SaveListeMenuBar();
    DoUpdateServer();
}

// Writes pending edits, lets the host reread its menus and starts over with fresh lists. Pointers
// to rows, items or menus obtained before this call must not be used after it.
void ToolKitMenus::SaveListeMenuBar()
{
    V8ZDialog* dialog = GetDialog();
    if (!fBars || dialog == nullptr)
        return;
    (void)dialog->DoCycle(kFormEvent_OutsideCall);
    // The form's code has just run a cycle and could still set this flag, so it is read only now.
    // 0 means there is nothing to save, and the lists stay as they are.
    if (dialog->GetLong(VString("bat_X_MNU_Backup")) == 0)
        return;
    VFormEditorMgr::Set_MenuBarsHaveChanged(true);
    if (!HostIsProject())
        _SaveBinary();
    else if (IsLocked())
        (void)SaveToJSON();
    dialog->SetLong(VString("bat_X_MNU_Backup"), 0);
    // The host database reads its menus again from what was saved; the
    // page keeps editing them under the lock it holds.
    if (ReloadMenuBars(GetHost())) {
        // The host's list is marked as locked again according to this page's lock. While the page
        // holds its lock, SetLocked gets false in both kinds of database, which keeps the page
        // editable.
        if (VMenuList* list = _MenuList())
            list->SetLocked(HostIsProject() ? !ToolKit::IsLocked() && list->IsLocked() : !ToolKit::IsLocked());
        // New objects, since _FillMenus only appends. _PublishLists must follow it, so that the
        // registry, the form and the rows change over to them.
        fBars = AdoptRef(new VTreeMenu);
        fMenus = AdoptRef(new VTreeMenu);
        _FillMenus();
        _PublishLists();
    }
    if (VObjectsLists* lists = VObjectsLists::Get())
        lists->UpdateMenusInList(0);
}

// Writes the entries marked in the form's status arrays: -1 deletes, 1 adds, another value except
// 0 rewrites, and 0 leaves the resource alone. Bars and menus go through the same steps. The
// caller has already checked that the dialog exists.
void ToolKitMenus::_SaveBinary()
{
    V8ZDialog* dialog = GetDialog();
    VMenuList* list = _MenuList();
    VTreeMenuManager* registry = VTreeMenuManager::GetTreeMenuManager();
    if (list == nullptr || registry == nullptr || !IsLocked())
        return;
    CPseudoResContainer* store = GetHost() != nullptr ? GetHost()->GetFirstResourceContainer() : nullptr;
    // One pass per pair of arrays; entries deleted leave both arrays.
    auto pass = [&](const char* inNumbers, const char* inStatuses, bool inBars) {
        std::vector<double> numbers, statuses;
        (void)dialog->GetNumberArray(VString(inNumbers), numbers);
        (void)dialog->GetNumberArray(VString(inStatuses), statuses);
        statuses.resize(numbers.size(), 0);
        std::vector<double> keptNumbers, keptStatuses;
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int32_t number = int32_t(numbers[i]);
            const int32_t status = int32_t(statuses[i]);
            // A deleted entry is no longer expected in the page's list, so its reference comes
            // from the host's menu list by number. For the others it is that of the sub-menu being
            // edited.
            VTreeMenuItem* item = status == -1 ? nullptr : ItemWithNumber(inBars ? fBars.Get() : fMenus.Get(), number);
            VString reference;
            if (status == -1)
                reference = inBars ? list->GetTreeMenuRefFrom8ZID(number) : list->GetTreeMenuRefFromDistantID(number);
            else if (item != nullptr)
                reference = item->GetSubMenu()->GetReference();
            // A marked entry for which no reference is found keeps its status and isn't reported
            // as written.
            int32_t kept = status;
            if (status != 0 && !reference.IsEmpty()) {
                if (status == -1) {
                    if (inBars)
                        list->DeleteMenuBarResource(reference);
                    else
                        list->DeleteMenuResource(reference);
                } else {
                    // The status drops to 0, so the next save doesn't add or write the entry a
                    // second time.
                    kept = 0;
                    VTreeMenu* menu = item->GetSubMenu();
                    if (inBars) {
                        menu->Set8ZID(int32_t(item->GetLong(kBarID, 0)));
                        menu->SetName(item->GetMenuItemTitle());
                        menu->SetMenuDistantName(item->GetMenuItemTitle());
                        // A bar without a resource number gets a free one from the store before it
                        // is written; one that has a number keeps it.
                        if (menu->GetResourceID() == 0 && store != nullptr) {
                            int16_t err = 0;
                            menu->SetResourceID(store->UniqueID32(kMenuBarResourceType, &err));
                        }
                        if (status == 1)
                            list->AddMenuBarResource(reference, 0);
                        else
                            list->WriteMenuBarResource(reference);
                        // The bar's resource is named after the item's title.
                        if (store != nullptr)
                            (void)store->SetResName(kMenuBarResourceType, menu->GetResourceID(),
                                                    item->GetMenuItemTitle());
                    } else {
                        const int64_t distant = item->GetLong(kDistantID, 0);
                        menu->SetMenuDistantName(item->GetText(kDistantName));
                        // 0 and -1 both count as no distant number, and the entry's unique number
                        // takes its place: DistantID 0 with unique number 7 gives 7.
                        menu->SetMenuDistantID(
                            int32_t(distant == 0 || distant == -1 ? item->GetLong(kUniqueNumber, 0) : distant));
                        if (status == 1)
                            list->AddMenuResource(reference);
                        else
                            list->WriteMenuResource(reference);
                    }
                }
            }
            if (status == -1)
                continue;
            keptNumbers.push_back(number);
            keptStatuses.push_back(kept);
        }
        dialog->SetNumberArray(VString(inNumbers), keptNumbers);
        dialog->SetNumberArray(VString(inStatuses), keptStatuses);
    };
    pass("bat_R_MNU_Bar_References", "bat_X_MNU_Bar_Statuts", true);
    pass("bat_R_MNU_Menu_References", "bat_X_MNU_Menu_Statuts", false);
}

// A project's menus are written as a whole, so the status arrays play no part here. The titles,
// names and numbers edited on the list entries are first copied into the menus themselves, because
// the menus are what is handed to the menu list.
bool ToolKitMenus::SaveToJSON()
{
    VMenuList* list = _MenuList();
    if (list == nullptr)
        return false;
    std::vector<VRefPtr<VTreeMenu>> bars, menus;
    for (int32_t i = 1; i <= fBars->GetMenuItemCount(); ++i) {
        VTreeMenuItem* item = fBars->GetMenuItemAt(i);
        VTreeMenu* bar = item->GetSubMenu();
        if (bar == nullptr)
            continue;
        // This is how a renamed bar reaches the file: the edit changed only the entry's title.
        bar->SetName(item->GetMenuItemTitle());
        bar->SetMenuDistantName(item->GetMenuItemTitle());
        bar->Set8ZID(int32_t(item->GetLong(kBarID, 0)));
        bars.emplace_back(bar);
    }
    for (int32_t i = 1; i <= fMenus->GetMenuItemCount(); ++i) {
        VTreeMenuItem* item = fMenus->GetMenuItemAt(i);
        VTreeMenu* menu = item->GetSubMenu();
        if (menu == nullptr)
            continue;
        menu->SetName(item->GetText(kDistantName));
        const int64_t distant = item->GetLong(kDistantID, 0);
        // 0 and -1 mean that no number was given; the menu then keeps the one it has.
        if (distant != 0 && distant != -1)
            menu->SetMenuDistantID(int32_t(distant));
        menus.emplace_back(menu);
    }
    return list->SaveToJSON(bars, menus);
}

// Answers the reload command and returns false for other commands. Edits not yet saved are
// dropped, since the lists are replaced without a save. The host's list must be reread before
// _FillMenus, which would otherwise show the old contents again.
bool ToolKitMenus::DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand)
{
    if (inCommand == nullptr || inCommand->fCode != FourCC("ReLE"))
        return false;
    fBars = AdoptRef(new VTreeMenu);
    fMenus = AdoptRef(new VTreeMenu);
    VRefPtr<V8ZUserLock> reread = AdoptRef(ReloadMenuList(GetHost(), 1));
    _FillMenus();
    _PublishLists();
    // Set before the cycle, so that the form's code finds the flag and the new references when it
    // runs.
    inDialog->SetLong(VString("TB_C_MNU_ReLoad"), 1);
    (void)inDialog->DoCycle(kFormEvent_OutsideCall);
    return true;
}

// Rereads the menus only while the page can't edit; a page that can edit keeps its lists and its
// unsaved work. The result tells whether editing is possible now, and C_MNU_RELOAD passes it on as
// 1 or 0.
bool ToolKitMenus::ReloadMenus()
{
    if (!IsLocked()) {
        VRefPtr<V8ZUserLock> reread = AdoptRef(ReloadMenuList(GetHost(), 1));
    }
    return IsLocked();
}

void toolkit_C_GET_STANDARD_ACTIONS_NAMES(runtime8zLink* ioLink)
{
    if (ParamCount(ioLink) < 2)
        return;
    // Both arrays are read before either is written, so a parameter that can't be read leaves both
    // as they were. The names are appended to what the arrays already hold, and an index in one
    // matches the same index in the other only if they started with equal lengths.
    std::vector<VString> shown, names;
    if (!GetPointedTexts(ioLink, 1, shown) || !GetPointedTexts(ioLink, 2, names))
        return;
    std::vector<VString> actions, display;
    V8ZActionManager::Get().GetActionListAndDisplayNames(actions, display, -1);
    for (size_t i = 0; i < actions.size() && i < display.size(); ++i) {
        shown.push_back(display[i]);
        names.push_back(actions[i]);
    }
    (void)SetPointedTexts(ioLink, 1, shown);
    (void)SetPointedTexts(ioLink, 2, names);
}

void ToolKitMenus::C_TOUCH_METHOD(runtime8zLink*) {}

void ToolKitMenus::C_METHOD_LIST(runtime8zLink* ioLink)
{
    // The project methods the form offers for a menu item.
    if (CurrentPage<ToolKitMenus>(kToolKitPage_Menus) == nullptr)
        return;
    std::vector<VString> names;
    VMethodList* methods = GetHost() != nullptr ? GetHost()->GetProjectMethodList() : nullptr;
    // The list counts from 1, and a null list simply gives an empty array. Methods that aren't
    // visible are left out.
    for (int32_t n = 1; methods != nullptr && n <= methods->GetCount(); ++n) {
        VRefPtr<VMethodInfo> info = AdoptRef(methods->RetainNthMethodInfo(n));
        if (!info || !info->IsVisible(false))
            continue;
        VString name;
        info->GetName(name);
        names.push_back(name);
    }
    (void)SetPointedTexts(ioLink, 1, names);
}

void ToolKitMenus::C_MenuEditor_Get_Menu_ID(runtime8zLink* ioLink)
{
    ToolKitMenus* page = CurrentPage<ToolKitMenus>(kToolKitPage_Menus);
    VMenuList* list = page != nullptr ? page->_MenuList() : nullptr;
    // -1 tells the form's code that no number could be given, because the menus page isn't current
    // or the host has no menu list.
    ReturnLong(ioLink, list != nullptr ? list->GetNewMenuId() : -1);
}

void ToolKitMenus::C_MenuEditor_Get_Bar_ID(runtime8zLink* ioLink)
{
    ToolKitMenus* page = CurrentPage<ToolKitMenus>(kToolKitPage_Menus);
    VMenuList* list = page != nullptr ? page->_MenuList() : nullptr;
    ReturnLong(ioLink, list != nullptr ? list->GetNewMenuBarId() : -1);
}

void ToolKitMenus::C_MenuEditor_Get_MenuItem_UniqueID(runtime8zLink* ioLink)
{
    // Raises the shared counter first, so two calls in a row return different numbers.
    ReturnLong(ioLink, int32_t(++ItemCounter()));
}

void ToolKitMenus::C_MNU_RELOAD(runtime8zLink* ioLink)
{
    ToolKitMenus* page = CurrentPage<ToolKitMenus>(kToolKitPage_Menus);
    ReturnLong(ioLink, page != nullptr && page->ReloadMenus() ? 1 : 0);
}

void ToolKitMenus::TB_C_MNU_TestMenuBar(runtime8zLink* ioLink)
{
    ToolKitMenus* page = CurrentPage<ToolKitMenus>(kToolKitPage_Menus);
    if (page == nullptr)
        return;
    // The test shows the host's menus, so pending edits must be saved before the process starts.
    page->SaveListeMenuBar();
    (void)testMenuWithNumber(LongParam(ioLink, 1));
}

// Opens the host's shortcut dialog with the key and modifiers held in the two variables, then
// writes the choice back. The values are converted to the dialog's form on the way in and to the
// language's on the way out.
void ToolKitMenus::C_GET_KEYS(runtime8zLink* ioLink)
{
    if (CurrentPage<ToolKitMenus>(kToolKitPage_Menus) == nullptr)
        return;
    VString text;
    (void)GetPointedText(ioLink, 1, text);
    int32_t modifiers = 0;
    (void)GetPointedLong(ioLink, 2, modifiers);
    VString character;
    uint32_t code = 0;
    SplitKey(text, character, code);
    uint16_t shortcut = ShortcutModifiers(modifiers);
    const VToolKitServices& services = toolkit_GetServices();
    // Without a dialog service the command behaves as if the user had cancelled.
    if (services.fGetKeys == nullptr || !services.fGetKeys(character, code, shortcut))
        return;   // cancelled: both variables stay
    // A navigation key goes back as its name, the form in which SplitKey accepts it, so the result
    // can be passed in again.
    VString key = character;
    if (code != 0 && IsNavigationKeyCode(code))
        KeyCodeToVString(code, key);
    (void)SetPointedText(ioLink, 1, key);
    (void)SetPointedLong(ioLink, 2, LanguageModifiers(shortcut));
}

// Gives the text to show for a key and its modifiers, leaving conversion and formatting to the
// same helpers as the dialog command.
void ToolKitMenus::C_GET_SHORTCUT_STRING(runtime8zLink* ioLink)
{
    VString character;
    uint32_t code = 0;
    SplitKey(TextParam(ioLink, 1), character, code);
    int32_t modifiers = LongParam(ioLink, 2);
    // A character is shown with the modifier 256 even if the caller left it out: S with 512
    // becomes 768, which is 3 as shortcut modifiers. A navigation key is shown with just the
    // modifiers given.
    if (!character.IsEmpty())
        modifiers |= 256;
    VString text;
    GetDisplayStringFromShortcut(character, code, ShortcutModifiers(modifiers), text);
    // Without a place for the result, the text is dropped.
    if (ioLink != nullptr && ioLink->fResult != nullptr)
        returnString(ioLink, text);
}

}   // namespace ovak

// The menu commands: methods create menus, fill and change them item by
// item, install menu bars for processes, read what the user chose and show
// pop-up menus. The menus live in the menu model (VTreeMenuManager); a
// process's installed bar is shown through its menu bar controller as a
// toolbox menu bar built from the model, built again after every change.
#include <cstring>
#include <map>
#include <string>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "designlists/VTreeMenuBuilder.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/commands/VFormLanguageCommands.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/model/VKeyNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/menus/VMenuBarControllers.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "opening/windows/V8ZWindowServices.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/VWindowServer.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VFormContext.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/VMethodInfo.h"

using namespace ovak;

namespace {

constexpr int32_t kErrorMenuBar = 31;
constexpr int32_t kErrorWrongKind = 8;

VTreeMenuManager& Manager() { return *VTreeMenuManager::GetTreeMenuManager(); }

bool HasParam(runtime8zLink* inLink, int inNumber)
{
    return inNumber >= 1 && inNumber <= inLink->fParameterCount && GetParamKind(inLink, inNumber) != 5;
}

bool IsText(runtime8zLink* inLink, int inNumber)
{
    return HasParam(inLink, inNumber) && IsAlphaKind(GetParamKind(inLink, inNumber));
}

bool IsNumber(runtime8zLink* inLink, int inNumber)
{
    return HasParam(inLink, inNumber) && !IsStarParam(inLink, inNumber) &&
           IsNumericalKind(GetParamKind(inLink, inNumber));
}

int32_t CurrentProcess()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// -1 (or a missing number) is the current process.
int32_t ResolveProcess(int32_t inProcess) { return inProcess == -1 ? CurrentProcess() : inProcess; }

int32_t ProcessParam(runtime8zLink* inLink, int inNumber)
{
    return IsNumber(inLink, inNumber) ? ResolveProcess(GetLongParam(inLink, inNumber)) : CurrentProcess();
}

// A menu bar name of the calling code's database becomes its reference; a
// number is a design menu bar's id. False when the name could not be read
// (the read raised its error).
bool DesignBarReference(runtime8zLink* inLink, int inNumber, VString& outReference)
{
    VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(tableparams::Database(inLink)));
    outReference.Clear();
    if (IsNumber(inLink, inNumber)) {
        if (bars)
            outReference = bars->GetTreeMenuRefFrom8ZID(GetLongParam(inLink, inNumber));
        return true;
    }
    VString text;
    if (!GetStringParam(inLink, inNumber, text))
        return false;
    if (VRefPtr<VTreeMenu> kept = AdoptRef(Manager().GetVTreeMenu(text)))
        outReference = text;
    else if (bars)
        outReference = bars->FindMenuBar(text);
    return true;
}

// The menu of the first parameter: a text is a reference (number -1), a
// number a menu number of the process's bar.
VRefPtr<VTreeMenu> MenuParam(runtime8zLink* inLink, int32_t inProcess)
{
    VString reference;
    int32_t number = -1;
    if (IsText(inLink, 1)) {
        if (!GetStringParam(inLink, 1, reference))
            return {};
    } else {
        number = GetLongParam(inLink, 1);
    }
    return AdoptRef(Manager().GetTreeMenuFromParameters(reference, number, inProcess));
}

// The item of parameters 1 and 2, null when the menu or the number is out.
VTreeMenuItem* ItemParam(runtime8zLink* inLink, int inProcessParam, VRefPtr<VTreeMenu>* outMenu = nullptr)
{
    VRefPtr<VTreeMenu> menu = MenuParam(inLink, ProcessParam(inLink, inProcessParam));
    if (outMenu != nullptr)
        *outMenu = menu;
    if (!menu)
        return nullptr;
    return menu->GetMenuItemAt(VTreeMenuManager::GetMenuItemPos(*menu, GetLongParam(inLink, 2)));
}

// Runs the method of a chosen item, when the current user may run it: in
// a new process named "ML_" and the count of processes started from menus
// when the item asks for one, else in the calling process (when there is a
// calling language context). An item without method invokes its standard
// action unless it is the action named none.
void RunChosenItem(VTreeMenuItem& inItem, saisierec* inEntry, runtime8zLink* inLink)
{
    const VString method = inItem.GetText(kMenuItem_ProcName);
    if (!method.IsEmpty()) {
        VDBLanguageContext_interpreted* context =
            inLink != nullptr ? VDBLanguageContext_interpreted::From(inLink->GetLanguageContext()) : nullptr;
        if (context == nullptr)
            return;
        // The user's rights are asked for both roads, not only for a new
        // process: a menu must not run what the user could not start.
        VRefPtr<VMethodInfo> info = AdoptRef(RetainRootMethodInfo(context->GetRoot(), method));
        if (!info || !info->IsAllowed(nullptr))
            return;
        if (inItem.GetLong(kMenuItem_StartNewProcess) != 0) {
            const std::string name = "ML_" + std::to_string(++numprocessauto);
            (void)LaunchMethodTask(info.Get(), false, 0, VString(name.c_str()), 2, 15, nullptr, nullptr, nullptr,
                                   VUUID(), context->GetRoot());
            return;
        }
        champvar_template<256> result;
        std::memset(&result, 0, sizeof result);
        result.fKind = CV_Undefined;
        (void)context->ExecuteProjectMethod(method, 0, &result);
        DisposeCV(&result);
        return;
    }
    const VString action = GetMenuItemActionName(inItem);
    if (!action.IsEmpty() && !action.EqualToStringRaw(VString("none")))
        (void)V8ZActionManager::Get().InvokeAction(action, inEntry);
}

// The choices made on an installed bar: recorded as the process's last
// selection, then the item's method or action runs.
class VBarChoices : public IMenuDelegate {
public:
    static VBarChoices& Get()
    {
        static VBarChoices sChoices;
        return sChoices;
    }
    // The menus of the menu bar are numbered from 1, those of the extra
    // menu bar after inMainCount from 2049 (2048 plus their position).
    void Adopt(int32_t inProcess, VMenuBar& inView, VMenuBuilder&& inBuilder, int32_t inMainCount)
    {
        // The items of the process's previous view are gone.
        std::erase_if(fOwners, [&](const auto& inEntry) { return inEntry.second.fProcess == inProcess; });
        fBuilders[inProcess] = std::move(inBuilder);
        for (size_t i = 0; i < inView.GetCount(); ++i) {
            const int32_t position = int32_t(i + 1);
            SetDelegates(*inView.GetMenu(i), inProcess,
                         position <= inMainCount ? position : 2048 + position - inMainCount);
        }
    }
    bool DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem) override
    {
        auto found = fOwners.find(inItem);
        if (found == fOwners.end())
            return false;
        const Owner owner = found->second;
        VTreeMenu* model = fBuilders[owner.fProcess].ModelOf(owner.fMenu);
        VTreeMenuItem* item = model != nullptr ? model->GetMenuItemAt(inItem->GetValue()) : nullptr;
        if (item == nullptr)
            return false;
        VTreeMenuManager::Selection selection;
        selection.fMenuReference = model->GetReference();
        selection.fMenuPosition = owner.fPosition;
        selection.fItemPosition = inItem->GetValue();
        selection.fItemReference = item->GetText(kMenuItem_ItemRef);
        Manager().SetLastSelection(owner.fProcess, selection);
        // A method runs in the process whose bar it is: the item goes to
        // that process's custom menus loop.
        if (!item->GetText(kMenuItem_ProcName).IsEmpty()) {
            (void)Post8ZCommand(owner.fProcess, FourCC("MENU"), 0, (owner.fPosition << 16) | inItem->GetValue());
            return true;
        }
        RunChosenItem(*item, nullptr, nullptr);
        return true;
    }

private:
    struct Owner {
        int32_t fProcess;
        VMenu* fMenu;
        int32_t fPosition;
    };
    void SetDelegates(VMenu& inMenu, int32_t inProcess, int32_t inPosition)
    {
        for (size_t i = 0; i < inMenu.GetCount(); ++i) {
            VMenuItem* item = inMenu.GetItem(i);
            if (item->GetSubMenu() != nullptr) {
                SetDelegates(*item->GetSubMenu(), inProcess, inPosition);
            } else {
                item->SetDelegate(this);
                fOwners[item] = Owner{inProcess, &inMenu, inPosition};
            }
        }
    }
    std::map<int32_t, VMenuBuilder> fBuilders;
    std::map<VMenuItem*, Owner> fOwners;
};

bool UpdateMenuItemForSubMenuActions(VTreeMenuItem& ioItem, int inDepth = 0, VTreeMenuPath* ioPath = nullptr);

// The menus of one bar appended to the view, each top-level item a menu
// (an item without submenu an empty menu of its title).
void AppendBarMenus(VMenuBar& ioView, VTreeMenu& inBar, VMenuBuilder& ioBuilder)
{
    VTreeMenuPath path{&inBar};
    for (int32_t i = 1; i <= inBar.GetMenuItemCount(); ++i)
        (void)UpdateMenuItemForSubMenuActions(*inBar.GetMenuItemAt(i), 0, &path);
    for (int32_t i = 1; i <= inBar.GetMenuItemCount(); ++i) {
        VTreeMenuItem& item = *inBar.GetMenuItemAt(i);
        VRefPtr<VTreeMenu> sub(item.GetSubMenu());
        if (!sub) {
            sub = AdoptRef(new VTreeMenu(0));
            sub->SetName(item.GetMenuItemTitle());
        }
        VRefPtr<VMenu> menu = AdoptRef(ioBuilder.Build(*sub, 0, item.GetMenuItemTitle()));
        ioView.Append(menu.Get());
    }
}

// The bars a process's view was last built from and the latest change
// stamp they held then.
struct BuiltBars {
    std::vector<VString> fReferences;   // the menu bar's, the extra bar's
    int32_t fStamp = 0;
    bool fValid = false;
};
BuiltBars& BuiltBarsOf(int32_t inProcess)
{
    static std::map<int32_t, BuiltBars> sBuilt;
    return sBuilt[inProcess];
}

// The view of a process's bars as the models are now: the menus of its
// menu bar, then those of its extra menu bar. Items of action families
// get their choices first.
VMenuBar* BuildProcessBarView(VTaskMenuBarController& inController)
{
    VRefPtr<VMenuBar> view = AdoptRef(new VMenuBar);
    VMenuBuilder builder;
    int32_t mainCount = 0;
    if (auto* bar = dynamic_cast<VTreeMenu*>(inController.GetMenuBarModel())) {
        AppendBarMenus(*view, *bar, builder);
        mainCount = int32_t(view->GetCount());
    }
    if (auto* extra = dynamic_cast<VTreeMenu*>(inController.GetExtraMenuBarModel()))
        AppendBarMenus(*view, *extra, builder);
    VBarChoices::Get().Adopt(inController.GetProcess(), *view, std::move(builder), mainCount);
    // What the view was built from: the models are up to date in it.
    BuiltBars& built = BuiltBarsOf(inController.GetProcess());
    built = BuiltBars();
    for (auto* model : {dynamic_cast<VTreeMenu*>(inController.GetMenuBarModel()),
                        dynamic_cast<VTreeMenu*>(inController.GetExtraMenuBarModel())}) {
        built.fReferences.push_back(model != nullptr ? model->GetReference() : VString());
        if (model != nullptr) {
            built.fStamp = std::max(built.fStamp, model->GetLastModificationCount());
            model->SetNeedRebuild(false);
        }
    }
    built.fValid = true;
    return view.Forget();
}

// Whether the view of the process's bars shows their models as they are
// now: the same bars (by reference, never reused in a run) and no change
// stamped in them since the view was built.
bool IsBarViewCurrent(int32_t inProcess)
{
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
    const BuiltBars& built = BuiltBarsOf(inProcess);
    if (controller == nullptr || !built.fValid || built.fReferences.size() != 2)
        return false;
    size_t i = 0;
    for (auto* model : {dynamic_cast<VTreeMenu*>(controller->GetMenuBarModel()),
                        dynamic_cast<VTreeMenu*>(controller->GetExtraMenuBarModel())}) {
        const VString reference = model != nullptr ? model->GetReference() : VString();
        if ((model != nullptr && reference.IsEmpty()) || !reference.EqualToStringRaw(built.fReferences[i++]))
            return false;
        if (model != nullptr && model->GetLastModificationCount() > built.fStamp)
            return false;
    }
    return true;
}

// Shows the process's bars as the models are now, installed when the
// process is in front.
void ShowProcessBar(int32_t inProcess)
{
    VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(inProcess);
    if (controller == nullptr)
        return;
    controller->InvalidateView();
    VApplicationMenuBarController* app = GetApplicationMenuBarController();
    if (app != nullptr && app->GetFrontProcess() == inProcess)
        app->InstallProcessMenuBar(inProcess);
}

// After a change: the current process's bars show it.
void Changed()
{
    const int32_t process = CurrentProcess();
    // A change that stamped nothing the bars show leaves their view as it is.
    if ((!Manager().GetProcessMenuBarReference(process).IsEmpty() ||
         !Manager().GetProcessExtraMenuBarReference(process).IsEmpty()) &&
        !IsBarViewCurrent(process))
        ShowProcessBar(process);
}

// --- creating and filling ---------------------------------------------

void cmd_menu_CreateMenu(runtime8zLink* inLink)
{
    VString source;
    if (HasParam(inLink, 1) && !DesignBarReference(inLink, 1, source))
        return;
    returnString(inLink, Manager().Command8Z_CreateMenu(source));
}

// The optional tail of item insertion from parameter inFirst on; false when
// the submenu text could not be read (the read raised its error).
bool ReadInsertTail(runtime8zLink* inLink, int inFirst, VString& outSubMenu, int32_t& outProcess, bool& outMarks)
{
    const int n = inLink->fParameterCount - (inFirst - 1);
    outProcess = -1;
    outMarks = true;
    if (n == 1) {
        if (IsNumber(inLink, inFirst))
            outProcess = GetLongParam(inLink, inFirst);
        else if (IsStarParam(inLink, inFirst))
            outMarks = false;
        else if (!GetStringParam(inLink, inFirst, outSubMenu))
            return false;
    } else if (n == 2) {
        bool processTaken = false;
        if (IsText(inLink, inFirst)) {
            if (!GetStringParam(inLink, inFirst, outSubMenu))
                return false;
            if (IsNumber(inLink, inFirst + 1)) {
                outProcess = GetLongParam(inLink, inFirst + 1);
                processTaken = true;
            }
        } else if (IsNumber(inLink, inFirst)) {
            outProcess = GetLongParam(inLink, inFirst);
        }
        outMarks = processTaken || !IsStarParam(inLink, inFirst + 1);
    } else if (n >= 3) {
        if (!GetStringParam(inLink, inFirst, outSubMenu))
            return false;
        if (IsNumber(inLink, inFirst + 1))
            outProcess = GetLongParam(inLink, inFirst + 1);
        outMarks = !IsStarParam(inLink, inFirst + 2);
    }
    outProcess = ResolveProcess(outProcess);
    return true;
}

void InsertItems(runtime8zLink* inLink, bool inAppend)
{
    const int textParam = inAppend ? 2 : 3;
    VString text, subMenu;
    int32_t process = -1;
    bool marks = true;
    if (!GetStringParam(inLink, textParam, text))
        return;
    if (!ReadInsertTail(inLink, textParam + 1, subMenu, process, marks))
        return;
    VRefPtr<VTreeMenu> menu = MenuParam(inLink, process);
    if (!menu)
        return;
    const int32_t after = inAppend ? menu->GetMenuItemCount() : GetLongParam(inLink, 2);
    // Without "*" the text is several items with their marks.
    if (Manager().Command8Z_InsertMenuItem(menu.Get(), text, after, subMenu, marks, marks))
        Changed();
}

void cmd_menu_InsertMenuItem(runtime8zLink* inLink) { InsertItems(inLink, false); }
void cmd_menu_AppendMenuItem(runtime8zLink* inLink) { InsertItems(inLink, true); }

void cmd_menu_DeleteMenuItem(runtime8zLink* inLink)
{
    VRefPtr<VTreeMenu> menu = MenuParam(inLink, ProcessParam(inLink, 3));
    if (!menu)
        return;
    menu->RemoveMenuItemAt(VTreeMenuManager::GetMenuItemPos(*menu, GetLongParam(inLink, 2)));
    Changed();
}

void cmd_menu_CountMenuItems(runtime8zLink* inLink)
{
    VRefPtr<VTreeMenu> menu = MenuParam(inLink, ProcessParam(inLink, 2));
    returnLong(inLink, menu ? menu->GetMenuItemCount() : 0);
}

void cmd_menu_ReleaseMenu(runtime8zLink* inLink)
{
    VString reference;
    if (!GetStringParam(inLink, 1, reference))
        return;
    Manager().Command8Z_ReleaseMenu(reference);
}

// The title a menu list gives an item: its own, else the name of the
// stored menu it opens (found by its number in the database's design) or
// of its submenu; ":xliff:" texts localized by the database.
VString MenuListTitle(const VTreeMenuItem& inItem, V8ZDatabase* inDatabase)
{
    VString title = inItem.GetMenuItemTitle();
    if (title.IsEmpty() && inItem.GetDistantMenuID() >= 1) {
        VRefPtr<VMenuList> design = AdoptRef(VMenuList::RetainMenuList(inDatabase));
        const VString reference = design ? design->GetTreeMenuRefFromDistantID(inItem.GetDistantMenuID()) : VString();
        if (VRefPtr<VTreeMenu> stored =
                reference.IsEmpty() ? VRefPtr<VTreeMenu>() : AdoptRef(Manager().GetVTreeMenu(reference)))
            title = stored->GetMenuDistantName();
    }
    if (title.IsEmpty() && inItem.HasSubMenu()) {
        const VTreeMenu& sub = *inItem.GetSubMenu();
        title = sub.GetMenuDistantName().IsEmpty() ? sub.GetName() : sub.GetMenuDistantName();
    }
    if (V8ZLocalizationManager* localization = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr) {
        VString localized;
        if (localization->LocalizeString(title, nullptr, nullptr, localized))
            title = localized;
    }
    return title;
}

void cmd_menu_GetMenuList(runtime8zLink* inLink)
{
    const int n = inLink->fParameterCount;
    if (n < 2)
        return;
    const int titlesParam = n - 1, refsParam = n;
    VRefPtr<VTreeMenu> menu;
    VString temporary;
    if (n == 2) {
        menu = AdoptRef(Manager().GetTreeMenuFromParameters(VString(), -1, CurrentProcess()));
    } else if (IsNumber(inLink, 1)) {
        // A design bar: read through a temporary copy.
        VString source;
        if (!DesignBarReference(inLink, 1, source))
            return;
        if (!source.IsEmpty()) {
            temporary = Manager().Command8Z_CreateMenu(source);
            menu = AdoptRef(Manager().GetVTreeMenu(temporary));
        }
    } else {
        menu = MenuParam(inLink, CurrentProcess());
    }
    VDataSource_array_link titles(inLink, titlesParam, false), refs(inLink, refsParam, false);
    const int32_t count = menu ? menu->GetMenuItemCount() : 0;
    if (titles.GetTarget() != nullptr && refs.GetTarget() != nullptr &&
        titles.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) &&
        refs.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true)) {
        for (int32_t i = 1; i <= count; ++i) {
            VTreeMenuItem& item = *menu->GetMenuItemAt(i);
            (void)titles.AddString(MenuListTitle(item, tableparams::Database(inLink)));
            (void)refs.AddString(item.HasSubMenu() ? item.GetSubMenu()->GetReference() : VString());
        }
        (void)titles.Flush();
        (void)refs.Flush();
    }
    if (!temporary.IsEmpty())
        Manager().RemoveVTreeMenu(temporary);
}

// --- item attributes ---------------------------------------------------

void cmd_menu_GetMenuItemStyle(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 3);
    returnLong(inLink, item != nullptr ? int32_t(item->GetLong(kMenuItem_Style)) : 0);
}

void cmd_menu_SetMenuItemStyle(runtime8zLink* inLink)
{
    if (VTreeMenuItem* item = ItemParam(inLink, 4)) {
        item->SetNamed(kMenuItem_Style, int64_t(GetLongParam(inLink, 3)));
        Changed();
    }
}

void cmd_menu_GetMenuItemMark(runtime8zLink* inLink)
{
    VRefPtr<VTreeMenu> menu;
    VTreeMenuItem* item = ItemParam(inLink, 3, &menu);
    if (!menu)
        return;
    VString mark;
    if (item != nullptr) {
        if (item->GetCheckState() == 1)
            mark = item->GetText(kMenuItem_CheckedStr);
        else if (item->GetCheckState() == 2)
            mark = VString("-");
    }
    returnString(inLink, mark);
}

void cmd_menu_SetMenuItemMark(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 4);
    if (item == nullptr)
        return;
    VString mark;
    if (!GetStringParam(inLink, 3, mark))
        return;
    const bool mixed = mark.GetLength() == 1 && mark[0] == u'-';
    item->SetMark(mark.IsEmpty() ? 0 : (mixed ? 2 : 1), mark);
    Changed();
}

void EnableItem(runtime8zLink* inLink, bool inOn)
{
    if (VTreeMenuItem* item = ItemParam(inLink, 3)) {
        item->SetMenuItemEnable(inOn);
        Changed();
    }
}

void cmd_menu_EnableMenuItem(runtime8zLink* inLink) { EnableItem(inLink, true); }
void cmd_menu_DisableMenuItem(runtime8zLink* inLink) { EnableItem(inLink, false); }

void cmd_menu_GetMenuTitle(runtime8zLink* inLink)
{
    VRefPtr<VTreeMenu> menu = MenuParam(inLink, ProcessParam(inLink, 2));
    returnString(inLink, menu ? menu->GetName() : VString());
}

void cmd_menu_GetMenuItemTitle(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 3);
    VString title;
    if (item != nullptr) {
        title = item->IsSeparator() ? VString("-") : item->GetMenuItemTitle();
        if (title.IsEmpty() && item->HasSubMenu())
            title = item->GetSubMenu()->GetName();
    }
    returnString(inLink, title);
}

void cmd_menu_SetMenuItemTitle(runtime8zLink* inLink)
{
    int processParam = 0;
    bool marks = true;
    if (inLink->fParameterCount == 4) {
        if (IsNumber(inLink, 4))
            processParam = 4;
        else
            marks = !IsStarParam(inLink, 4);
    } else if (inLink->fParameterCount >= 5) {
        processParam = 4;
        marks = !IsStarParam(inLink, 5);
    }
    VTreeMenuItem* item = ItemParam(inLink, processParam);
    if (item == nullptr)
        return;
    VString title;
    if (!GetStringParam(inLink, 3, title))
        return;
    if (marks)
        item->SetMenuItemTitleWithMarks(title);
    else
        item->SetMenuItemTitle(title);
    Changed();
}

void cmd_menu_GetMenuItemKey(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 3);
    const VString key = item != nullptr ? item->GetMenuItemKey() : VString();
    // A named key (a navigation key) has no character code.
    returnLong(inLink, key.GetLength() == 1 ? int32_t(key[0]) : 0);
}

void cmd_menu_SetMenuItemKey(runtime8zLink* inLink)
{
    const bool byText = IsText(inLink, 3);
    VTreeMenuItem* item = ItemParam(inLink, byText ? 5 : 4);
    if (item == nullptr)
        return;
    VString key;
    int64_t modifiers = 4;
    if (byText) {
        if (!GetStringParam(inLink, 3, key))
            return;
        modifiers = HasParam(inLink, 4) ? GetLongParam(inLink, 4) : 0;
    } else if (const int32_t code = GetLongParam(inLink, 3); code > 0 && code < 0x10000) {
        const UniChar c = UniChar(code);
        key = VString(&c, 1);
    }
    if (key.IsEmpty()) {
        item->RemoveNamed(kMenuItem_Key);
        item->RemoveNamed(kMenuItem_LegacyKey);
        item->RemoveNamed(kMenuItem_Modifiers);
    } else {
        item->SetMenuItemKey(key);
        item->SetMenuItemModifier(int32_t(modifiers));
    }
    Changed();
}

// The language's modifier bits of an item's shortcut: Shift 512, Option
// 2048, and Command 256 only for a named navigation key (a letter with
// Command is the plain shortcut); Control is not reported.
int32_t LanguageModifiersOf(const VTreeMenuItem& inItem)
{
    const int64_t stored = inItem.GetLong(kMenuItem_Modifiers);
    int32_t modifiers = 0;
    if (stored & 1)
        modifiers |= 0x200;
    if (stored & 2)
        modifiers |= 0x800;
    if ((stored & 4) && IsNavigationKey(inItem.GetMenuItemKey()))
        modifiers |= 0x100;
    return modifiers;
}

void cmd_menu_GetMenuItemModifiers(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 3);
    returnLong(inLink, item != nullptr ? LanguageModifiersOf(*item) : 0);
}

void GetItemText(runtime8zLink* inLink, const char* inName)
{
    VTreeMenuItem* item = ItemParam(inLink, 3);
    returnString(inLink, item != nullptr ? item->GetText(inName) : VString());
}

void SetItemText(runtime8zLink* inLink, const char* inName)
{
    VTreeMenuItem* item = ItemParam(inLink, 4);
    if (item == nullptr)
        return;
    VString text;
    if (!GetStringParam(inLink, 3, text))
        return;
    item->SetNamed(inName, text);
    Changed();
}

void cmd_menu_GetMenuItemMethod(runtime8zLink* inLink) { GetItemText(inLink, kMenuItem_ProcName); }
void cmd_menu_SetMenuItemMethod(runtime8zLink* inLink) { SetItemText(inLink, kMenuItem_ProcName); }
void cmd_menu_GetMenuItemRef(runtime8zLink* inLink) { GetItemText(inLink, kMenuItem_ItemRef); }
void cmd_menu_SetMenuItemRef(runtime8zLink* inLink) { SetItemText(inLink, kMenuItem_ItemRef); }

// Icons are picture references kept as their URLs; a picture of the
// database's picture library is kept as its "pictlib:" URL.
VPictureLibrary* LibraryOf(runtime8zLink* inLink, VRefPtr<V8ZPictureManager>& outManager)
{
    outManager = AdoptRef(V8ZPictureManager::RetainManager(tableparams::Database(inLink)));
    return outManager ? outManager->GetPictureLibrary() : nullptr;
}

// The library picture number of a "pictlib:" URL; false for another URL.
bool LibraryNumber(const VString& inURL, int32_t& outNumber)
{
    short prefix = 0;
    if (V8ZPictureProxy::GetProxyKindFromURL(inURL, prefix) != V8ZPictureProxy::kKind_PictureLibrary)
        return false;
    const std::string digits = VString(inURL.GetCPointer() + prefix, inURL.GetLength() - prefix).ToStdString();
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return false;
    outNumber = int32_t(std::stol(digits));
    return true;
}

VString LibraryURL(int32_t inNumber)
{
    return V8ZPictureProxy::MakePictureProxyURL(V8ZPictureProxy::kKind_PictureLibrary, inNumber, false);
}

void cmd_menu_GetMenuItemIcon(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 4);
    const VString url = item != nullptr ? item->GetText(kMenuItem_Icon) : VString();
    if (IsNumericalKind(GetParamKind(inLink, 3))) {
        int32_t number = 0;
        SetLongParam(inLink, 3, LibraryNumber(url, number) ? number : 0);
    } else {
        SetStringParam(inLink, 3, url);
    }
}

// A number is a picture of the library, a text a picture URL or the name
// of a library picture; an icon that cannot be resolved (no library, no
// such picture or file, a variable's URL) clears the item's icon.
void cmd_menu_SetMenuItemIcon(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 4);
    if (item == nullptr)
        return;
    VRefPtr<V8ZPictureManager> manager;
    VPictureLibrary* library = LibraryOf(inLink, manager);
    VString icon;
    if (IsText(inLink, 3)) {
        VString text;
        if (!GetStringParam(inLink, 3, text))
            return;
        short prefix = 0;
        const int kind = text.IsEmpty() ? -1 : V8ZPictureProxy::GetProxyKindFromURL(text, prefix);
        int32_t number = 0;
        if (kind == 0) {
            if (library != nullptr && library->GetIDFromName(text, number))
                icon = LibraryURL(number);
        } else if (kind == V8ZPictureProxy::kKind_PictureLibrary) {
            if (library != nullptr && LibraryNumber(text, number) && library->Exist(number))
                icon = LibraryURL(number);
        } else if (kind == V8ZPictureProxy::kKind_ResourceFile || kind == V8ZPictureProxy::kKind_Path) {
            VRefPtr<V8ZPictureProxy> proxy =
                AdoptRef(V8ZPictureProxy::CreateFromPictureURL(tableparams::Database(inLink), nullptr, text));
            if (proxy)
                icon = text;
        } else if (kind > 0 && kind != V8ZPictureProxy::kKind_Variable) {
            // Stored pictures of older kinds are read where they are shown.
            icon = text;
        }
    } else {
        const int32_t number = GetLongParam(inLink, 3);
        if (library != nullptr && library->Exist(number))
            icon = LibraryURL(number);
    }
    if (icon.IsEmpty())
        item->RemoveNamed(kMenuItem_Icon);
    else
        item->SetNamed(kMenuItem_Icon, icon);
    Changed();
}

void cmd_menu_GetMenuItemProperty(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 5);
    if (item == nullptr)
        return;
    VString name;
    if (!GetStringParam(inLink, 3, name))
        return;
    const uint8_t kind = GetParamKind(inLink, 4);
    std::string key = name.ToStdString();
    const VTreeMenuItem::Value* value = item->FindNamed(key);
    if (kind == CV_Bool) {
        if (value != nullptr)
            SetBoolParam(inLink, 4, item->GetBool(key));
    } else if (kind == CV_Real) {
        SetRealParam(inLink, 4, item->GetReal(key));
    } else if (IsNumericalKind(kind)) {
        SetLongParam(inLink, 4, int32_t(item->GetLong(key)));
    } else {
        if (key == kMenuItem_StandardAction)
            key = kMenuItem_StandardActionName;
        SetStringParam(inLink, 4, item->GetText(key));
    }
}

void cmd_menu_SetMenuItemProperty(runtime8zLink* inLink)
{
    VTreeMenuItem* item = ItemParam(inLink, 5);
    if (item == nullptr)
        return;
    VString name;
    if (!GetStringParam(inLink, 3, name))
        return;
    const std::string key = name.ToStdString();
    const uint8_t kind = GetParamKind(inLink, 4);
    if (key == kMenuItem_StandardAction) {
        if (IsNumericalKind(kind)) {
            const int32_t code = GetLongParam(inLink, 4);
            item->SetNamed(key, int64_t(code));
            VString action;
            if (code >= 0 && code <= 255 && V8ZActionManager::MapCommandToAction(uint8_t(code), action))
                item->SetNamed(kMenuItem_StandardActionName, action);
        } else {
            VString action;
            if (!GetStringParam(inLink, 4, action))
                return;
            uint8_t code = 0;
            if (!V8ZActionManager::MapActionToCommand(action, code))
                code = 0;
            item->SetNamed(key, int64_t(code));
            item->SetNamed(kMenuItem_StandardActionName, action);
        }
    } else if (kind == CV_Bool) {
        item->SetNamed(key, GetBoolParam(inLink, 4));
    } else if (kind == CV_Real) {
        item->SetNamed(key, GetRealParam(inLink, 4));
    } else if (IsNumericalKind(kind)) {
        item->SetNamed(key, int64_t(GetLongParam(inLink, 4)));
    } else {
        VString text;
        if (!GetStringParam(inLink, 4, text))
            return;
        item->SetNamed(key, text);
    }
    Changed();
}

// --- menus and menu bars ----------------------------------------------

void cmd_menu_CountMenus(runtime8zLink* inLink)
{
    const int32_t process = ProcessParam(inLink, 1);
    VRefPtr<VTreeMenu> bar = AdoptRef(Manager().GetTreeMenuFromParameters(VString(), -1, process));
    returnLong(inLink, bar ? bar->GetMenuItemCount() : 0);
}

void cmd_menu_GetMenuBarReference(runtime8zLink* inLink)
{
    returnString(inLink, Manager().GetProcessMenuBarReference(ProcessParam(inLink, 1)));
}

// Menu bar(bar {; process}{; *}): a number is a menu bar of the calling
// code's database, a text a menu bar's name or a menu's reference; the star
// shows the database's running copy of the bar as it is instead of
// building it again from its design.
void cmd_menu_MenuBar(runtime8zLink* inLink)
{
    VString text;
    int32_t number = 0;
    if (IsNumber(inLink, 1))
        number = GetLongParam(inLink, 1);
    else if (!GetStringParam(inLink, 1, text))
        return;
    const int32_t process = IsNumber(inLink, 2) ? GetLongParam(inLink, 2) : -1;
    const bool keep = IsStarParam(inLink, 2) || IsStarParam(inLink, 3);
    if (!Manager().Command8Z_MenuBar(text, number, process, keep, tableparams::Database(inLink))) {
        (void)ThrowError8Z(inLink->fBlock, kErrorMenuBar);
        return;
    }
    ShowProcessBar(ResolveProcess(process));
}

void ShowMenuBar(bool inOn)
{
    if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
        app->SetVisible(inOn);
}

void cmd_menu_HideMenuBar(runtime8zLink*) { ShowMenuBar(false); }
void cmd_menu_ShowMenuBar(runtime8zLink*) { ShowMenuBar(true); }

// The About item's title goes to the application's bar.
void cmd_menu_SetAbout(runtime8zLink* inLink)
{
    VString title;
    if (!GetStringParam(inLink, 1, title))
        return;
    if (VApplicationMenuBarController* app = GetApplicationMenuBarController())
        app->SetAboutItemTitle(title);
}

// --- what the user chose ------------------------------------------------

void cmd_menu_GetMenuSelected(runtime8zLink* inLink)
{
    VTreeMenuManager::Selection selection;
    int32_t result = 0;
    const int32_t process = CurrentProcess();
    if (Manager().GetLastSelection(process, selection)) {
        // The chosen menu's place in the bars the process shows now: a
        // menu nested in another has none and answers its item alone; a
        // menu gone since answers the place it was chosen at.
        VRefPtr<VTreeMenu> menu = AdoptRef(Manager().GetVTreeMenu(selection.fMenuReference));
        VString itemReference, menuReference;
        const int32_t position =
            Manager().GetMenuSelectedInfo(process, menu.Get(), selection.fItemPosition, itemReference, menuReference);
        if (position > 0)
            result = position * 65536 + selection.fItemPosition;
        else if (menu)
            result = selection.fItemPosition;
        else
            result = selection.fMenuPosition * 65536 + selection.fItemPosition;
        if (HasParam(inLink, 1))
            SetStringParam(inLink, 1, menu ? menuReference : selection.fMenuReference);
    }
    returnLong(inLink, result);
}

void cmd_menu_GetSelectedMenuItemRef(runtime8zLink* inLink)
{
    VTreeMenuManager::Selection selection;
    returnString(inLink,
                 Manager().GetLastSelection(CurrentProcess(), selection) ? selection.fItemReference : VString());
}

// --- pop-up menus -------------------------------------------------------

struct PopUpResult {
    int32_t fPosition = 0;
    VRefPtr<VTreeMenuItem> fItem;
};

// A temporary menu of the contents: the parts at U+0001 taken literally
// when there are more of them than parts at ";" (carriage returns count as
// ";"), which have their marks read.
VRefPtr<VTreeMenu> MenuOfText(const VString& inContents)
{
    int32_t literal = 1, marked = 1;
    for (int32_t i = 0; i < inContents.GetLength(); ++i) {
        if (inContents[i] == 0x01)
            ++literal;
        else if (inContents[i] == u';' || inContents[i] == u'\r')
            ++marked;
    }
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    const bool takeLiteral = literal > marked;
    int32_t start = 0;
    for (int32_t i = 0; i <= inContents.GetLength(); ++i) {
        const bool end = i == inContents.GetLength();
        const UniChar c = end ? 0 : inContents[i];
        if (end || (takeLiteral ? c == 0x01 : (c == u';' || c == u'\r'))) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
            const VString part(inContents.GetCPointer() + start, i - start);
            if (takeLiteral)
                item->SetMenuItemTitle(part);
            else
                item->SetMenuItemTitleWithMarks(part);
            (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
            start = i + 1;
        }
    }
    return menu;
}

// The menu's items follow the states their standard actions have in the
// data entry (none: no action has a state and the items stay as they are),
// with the pop-up flag set; the caller clears it once the menu is shown.
void PrepareExposedActions(VTreeMenu& ioMenu, saisierec* inEntry)
{
    V8ZActionUIStateCollection states;
    VTreeMenuManager::_GetExposedActions(states, &ioMenu);
    if (inEntry != nullptr && !states.Empty())
        V8ZActionManager::Get().GetActionsStatus(states, inEntry);
    else
        states.Clear();
    Manager().SetPopUpUpdating(true);
    bool hasVisible = false;
    if (!states.Empty())
        (void)Manager()._UpdateExposedActions(&ioMenu, states, hasVisible);
}

// An item whose standard action stands for a family of choices (font
// sizes, colours, border styles...) gets them as its submenu and gives up
// its own action; an item with a submenu has its items expanded. True when
// a submenu of actions was made somewhere under the item.
bool UpdateMenuItemForSubMenuActions(VTreeMenuItem& ioItem, int inDepth, VTreeMenuPath* ioPath)
{
    if (inDepth > 32)
        return false;
    if (VTreeMenu* sub = ioItem.GetSubMenu()) {
        // A submenu leading back to one being walked is not walked again.
        VTreeMenuPath path;
        VTreeMenuPath& walking = ioPath != nullptr ? *ioPath : path;
        if (VTreeMenu::IsOnPath(walking, sub)) {
            VTreeMenu::LogCyclicLink(*sub, "menu actions");
            return false;
        }
        walking.push_back(sub);
        bool changed = false;
        for (int32_t i = 1; i <= sub->GetMenuItemCount(); ++i)
            changed = UpdateMenuItemForSubMenuActions(*sub->GetMenuItemAt(i), inDepth + 1, &walking) || changed;
        walking.pop_back();
        return changed;
    }
    const VString action = ioItem.GetText(kMenuItem_StandardActionName);
    if (action.IsEmpty())
        return false;
    VString title;
    VTEActionItems items;
    if (!V8ZActionManager::GetActionItems(action, title, items, nullptr, true) || items.empty())
        return false;
    if (ioItem.GetMenuItemTitle().EqualToString(VString(V8ZActionNames::Constants::_8Z_ActionTitle_Placeholder),
                                                false)) {
        VString name;
        if (V8ZActionManager::GetLocalizedActionName(action, name))
            ioItem.SetMenuItemTitle(name);
    }
    ioItem.SetNamed(kMenuItem_StandardActionName, VString());
    ioItem.SetMenuItemEnable(true);
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu());
    for (const VTEActionItem& choice : items) {
        VRefPtr<VTreeMenuItem> entry = AdoptRef(new VTreeMenuItem(choice.fDisplayName));
        if (choice.fDisplayName.IsEmpty()) {
            entry->SetMenuItemSeparatorFlag(true);
        } else {
            entry->SetNamed(kMenuItem_Style, int64_t(choice.fBold ? 1 : 0));
            entry->SetNamed(kMenuItem_StandardActionName, choice.fAction);
            if (!choice.fIconURL.IsEmpty())
                entry->SetNamed(kMenuItem_Icon, choice.fIconURL);
            // A choice with a list of its own nests ("textShadowOffset").
            (void)UpdateMenuItemForSubMenuActions(*entry, inDepth + 1);
        }
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), entry.Get());
    }
    ioItem.SetSubMenu(menu.Get());
    return true;
}

// Shows the model menu at the global point with the default item (by
// number, or the first item whose reference is inDefaultRef), then runs
// the chosen item's method or action.
PopUpResult ShowPopUp(VTreeMenu& inMenu, int32_t inDefault, const VString& inDefaultRef, const VPoint& inWhere,
                      runtime8zLink* inLink)
{
    PopUpResult result;
    int32_t current = inDefault;
    // The default by reference is the last item holding it.
    if (current == 0 && !inDefaultRef.IsEmpty())
        for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
            if (inMenu.GetMenuItemAt(i)->GetText(kMenuItem_ItemRef).EqualToString(inDefaultRef, true))
                current = i;
    VTreeMenuPath path{&inMenu};
    for (int32_t i = 1; i <= inMenu.GetMenuItemCount(); ++i)
        (void)UpdateMenuItemForSubMenuActions(*inMenu.GetMenuItemAt(i), 0, &path);
    VFormContext* form = inLink->fBlock != nullptr ? inLink->fBlock->GetFormContext() : nullptr;
    saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
    PrepareExposedActions(inMenu, entry);
    VMenuBuilder builder;
    VRefPtr<VMenu> shown = AdoptRef(builder.Build(inMenu));
    VMenu* holder = nullptr;
    VMenuItem* chosen = shown->TrackPopUp(inWhere, VWindow(), current >= 1 ? current - 1 : -1, &holder);
    Manager().SetPopUpUpdating(false);
    VTreeMenu* model = chosen != nullptr ? builder.ModelOf(holder) : nullptr;
    if (model == nullptr)
        return result;
    result.fPosition = chosen->GetValue();
    result.fItem = model->GetMenuItemAt(result.fPosition);
    if (result.fItem)
        RunChosenItem(*result.fItem, entry, inLink);
    return result;
}

// A point of the current form's window, 4 pixels lower; else the mouse.
VPoint PopUpPoint(runtime8zLink* inLink, int inX, bool inNumericXOnly)
{
    const bool hasX = HasParam(inLink, inX) && (!inNumericXOnly || IsNumber(inLink, inX));
    if (hasX && (!HasParam(inLink, inX + 1) || IsNumber(inLink, inX + 1))) {
        const double y = HasParam(inLink, inX + 1) ? GetRealParam(inLink, inX + 1) : 0;
        VFormContext* form = inLink->fBlock != nullptr ? inLink->fBlock->GetFormContext() : nullptr;
        saisierec* entry = form != nullptr ? form->GetZ() : nullptr;
        const VWindow window = entry != nullptr ? entry->GetWindow() : VWindow();
        const VPoint local{GetRealParam(inLink, inX), y};
        VPoint global = window ? window.LocalToGlobal(local) : local;
        global.y += 4;
        return global;
    }
    return VWindowServer::Get().GetMousePosition();
}

void cmd_menu_PopupMenu(runtime8zLink* inLink)
{
    VString contents;
    if (!GetStringParam(inLink, 1, contents))
        return;
    const int32_t defaultItem = IsNumber(inLink, 2) ? GetLongParam(inLink, 2) : 0;
    VRefPtr<VTreeMenu> menu = AdoptRef(Manager().GetVTreeMenu(contents));
    if (!menu)
        menu = MenuOfText(contents);
    const PopUpResult result = ShowPopUp(*menu, defaultItem, VString(), PopUpPoint(inLink, 3, true), inLink);
    returnLong(inLink, result.fItem ? result.fPosition : 0);
}

void cmd_menu_DynamicPopupMenu(runtime8zLink* inLink)
{
    VString reference, defaultRef;
    if (!GetStringParam(inLink, 1, reference)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (HasParam(inLink, 2)) {
        if (!IsText(inLink, 2)) {
            (void)ThrowError8Z(inLink->fBlock, kErrorWrongKind);
            valuecmds::SetOK(inLink, false);
            return;
        }
        if (!GetStringParam(inLink, 2, defaultRef)) {
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    VRefPtr<VTreeMenu> menu;
    const VString prefix("menubar:");
    if (reference.BeginsWith(prefix)) {
        VRefPtr<VMenuList> bars = AdoptRef(VMenuList::RetainMenuList(tableparams::Database(inLink)));
        VString id(reference.GetCPointer() + prefix.GetLength(), reference.GetLength() - prefix.GetLength());
        if (bars)
            menu = AdoptRef(
                Manager().GetVTreeMenu(bars->GetTreeMenuRefFrom8ZID(int(std::atoi(id.ToStdString().c_str())))));
    } else {
        menu = AdoptRef(Manager().GetVTreeMenu(reference));
    }
    VString chosen;
    if (menu) {
        const PopUpResult result = ShowPopUp(*menu, 0, defaultRef, PopUpPoint(inLink, 3, false), inLink);
        if (result.fItem)
            chosen = result.fItem->GetText(kMenuItem_ItemRef);
    }
    returnString(inLink, chosen);
    valuecmds::SetOK(inLink, true);
}

// --- private diagnostics -----------------------------------------------

// The installed bar: {"menus":[{"title","items":[{"title","enabled","checked"}]}]}.
VRefPtr<VJSONObject> DescribeMenu(VMenu& inMenu, int inDepth)
{
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    (void)object->SetPropertyAsString(VString("title"), inMenu.GetTitle());
    VRefPtr<VJSONArray> items = AdoptRef(new VJSONArray);
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        VMenuItem& item = *inMenu.GetItem(i);
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject);
        (void)entry->SetPropertyAsString(VString("title"), item.GetTitle());
        (void)entry->SetPropertyAsBool(VString("enabled"), item.IsEnabled());
        (void)entry->SetPropertyAsBool(VString("checked"), item.IsChecked());
        if (item.GetSubMenu() != nullptr && inDepth < 16)
            (void)entry->SetProperty(VString("menu"), VJSONValue(DescribeMenu(*item.GetSubMenu(), inDepth + 1).Get()));
        (void)items->Push(VJSONValue(entry.Get()));
    }
    (void)object->SetProperty(VString("items"), VJSONValue(items.Get()));
    return object;
}

void cmd_menu_Dump(runtime8zLink* inLink)
{
    VApplicationMenuBarController* app = GetApplicationMenuBarController();
    VMenuBar* bar = app != nullptr ? app->GetInstalledView() : nullptr;
    if (bar == nullptr) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> menus = AdoptRef(new VJSONArray);
    for (size_t i = 0; i < bar->GetCount(); ++i)
        (void)menus->Push(VJSONValue(DescribeMenu(*bar->GetMenu(i), 0).Get()));
    (void)object->SetProperty(VString("menus"), VJSONValue(menus.Get()));
    returnJSONObject(inLink, object.Get());
}

void do_GetVMenuBarCount(runtime8zLink* inLink) { returnLong(inLink, 0); }

// The menu of the reference as the pop-up commands prepare it before they
// show it, described as JSON; with an object name, that object of the form
// takes the focus first. None outside a data-entry state or for a
// reference that names no menu.
VJSONObject* Test_UpdatePopUpMenu_ForTest(VFormContext* inForm, const VString& inObjectName, const VString& inReference)
{
    saisierec* entry = inForm != nullptr ? inForm->GetZ() : nullptr;
    VRefPtr<VTreeMenu> menu = AdoptRef(Manager().GetVTreeMenu(inReference));
    if (entry == nullptr || !menu)
        return nullptr;
    if (auto* runtime = dynamic_cast<saisierec_runtime*>(entry); runtime != nullptr && !inObjectName.IsEmpty())
        if (auto* object = dynamic_cast<VFormObject_runtime*>(inForm->FindObjectByName(inObjectName)))
            (void)runtime->MoveFocus(object);
    PrepareExposedActions(*menu, entry);
    Manager().SetPopUpUpdating(false);
    return VTreeMenuManager::CreateJSONMenuObject(menu.Get());
}

void cmd_menu_Get_DynamicPopupMenu_ForUnitTest(runtime8zLink* inLink)
{
    VFormContext* form = inLink->fBlock != nullptr ? inLink->fBlock->GetFormContext() : nullptr;
    VString reference, objectName;
    if (!GetStringParam(inLink, 1, reference))
        return;
    if (!GetStringParam(inLink, 2, objectName))
        return;
    VRefPtr<VJSONObject> object = AdoptRef(Test_UpdatePopUpMenu_ForTest(form, objectName, reference));
    returnJSONObject(inLink, object.Get());
}

}   // namespace

bool InstallDesignMenuBarIfNone(V8ZDatabase* inDatabase, int32_t inBarNumber, int32_t inProcess)
{
    if (inProcess <= 0 || !Manager().GetProcessMenuBarReference(inProcess).IsEmpty())
        return false;
    if (!Manager().Command8Z_MenuBar(VString(), inBarNumber, inProcess, false, inDatabase) ||
        Manager().GetProcessMenuBarReference(inProcess).IsEmpty())
        return false;
    ShowProcessBar(inProcess);
    return true;
}

void InstallMenuCommands()
{
    VTaskMenuBarController::SetViewBuilder(&BuildProcessBarView);
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_CreateMenu, &cmd_menu_CreateMenu},
        {kCmd_InsertMenuItem, &cmd_menu_InsertMenuItem},
        {kCmd_AppendMenuItem, &cmd_menu_AppendMenuItem},
        {kCmd_DeleteMenuItem, &cmd_menu_DeleteMenuItem},
        {kCmd_CountMenuItems, &cmd_menu_CountMenuItems},
        {kCmd_GetMenuItemStyle, &cmd_menu_GetMenuItemStyle},
        {kCmd_SetMenuItemStyle, &cmd_menu_SetMenuItemStyle},
        {kCmd_GetMenuItemMark, &cmd_menu_GetMenuItemMark},
        {kCmd_SetMenuItemMark, &cmd_menu_SetMenuItemMark},
        {kCmd_EnableMenuItem, &cmd_menu_EnableMenuItem},
        {kCmd_DisableMenuItem, &cmd_menu_DisableMenuItem},
        {kCmd_GetMenuTitle, &cmd_menu_GetMenuTitle},
        {kCmd_GetMenuItemTitle, &cmd_menu_GetMenuItemTitle},
        {kCmd_SetMenuItemTitle, &cmd_menu_SetMenuItemTitle},
        {kCmd_CountMenus, &cmd_menu_CountMenus},
        {kCmd_HideMenuBar, &cmd_menu_HideMenuBar},
        {kCmd_ShowMenuBar, &cmd_menu_ShowMenuBar},
        {kCmd_SetAbout, &cmd_menu_SetAbout},
        {kCmd_GetMenuItemKey, &cmd_menu_GetMenuItemKey},
        {kCmd_SetMenuItemKey, &cmd_menu_SetMenuItemKey},
        {kCmd_GetMenuItemModifiers, &cmd_menu_GetMenuItemModifiers},
        {kCmd_GetMenuItemProperty, &cmd_menu_GetMenuItemProperty},
        {kCmd_SetMenuItemProperty, &cmd_menu_SetMenuItemProperty},
        {kCmd_PopupMenu, &cmd_menu_PopupMenu},
        {kCmd_DynamicPopupMenu, &cmd_menu_DynamicPopupMenu},
        {kCmd_MenuBar, &cmd_menu_MenuBar},
        {kCmd_ReleaseMenu, &cmd_menu_ReleaseMenu},
        {kCmd_GetMenuList, &cmd_menu_GetMenuList},
        {kCmd_GetMenuItemMethod, &cmd_menu_GetMenuItemMethod},
        {kCmd_SetMenuItemMethod, &cmd_menu_SetMenuItemMethod},
        {kCmd_GetMenuBarReference, &cmd_menu_GetMenuBarReference},
        {kCmd_GetMenuItemIcon, &cmd_menu_GetMenuItemIcon},
        {kCmd_SetMenuItemIcon, &cmd_menu_SetMenuItemIcon},
        {kCmd_GetMenuItemRef, &cmd_menu_GetMenuItemRef},
        {kCmd_SetMenuItemRef, &cmd_menu_SetMenuItemRef},
        {kCmd_GetSelectedMenuItemRef, &cmd_menu_GetSelectedMenuItemRef},
        {kCmd_GetMenuSelected, &cmd_menu_GetMenuSelected},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivateHandlers[] = {
        {kPrivateCmd_DumpMenuBar, &cmd_menu_Dump},
        {kPrivateCmd_CountVMenuBar, &do_GetVMenuBarCount},
        {kPrivateCmd_GenerateJsonMenu, &cmd_menu_Get_DynamicPopupMenu_ForUnitTest},
    };
    AddPrivateCommandHandlers(kPrivateHandlers);
}

// The menu manager's side of the application environment's custom menus:
// the items of the current process's menu bar, the host database's
// methods they run and the standard actions they invoke.
#include "app/startup/detail/V8ZCustomMenuItems.h"

#include <cstdint>
#include <string>

#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "designlists/VTreeMenu.h"
#include "forms/actions/V8ZActionManager.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZWorker.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The process whose menu bar the lookups below search; 0 when the calling thread runs no process.
int32_t CurrentProcessNumber()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// What choixmenu needs of one item of a bar.
void Describe(const VTreeMenuItem& inItem, int32_t inMenu, int32_t inPosition, VCustomMenuItem& outItem)
{
    // Reset first, since the action below is written only when there is one: FindEnabledItem may
    // fill the same structure twice, and an action from the first item would otherwise stay.
    outItem = VCustomMenuItem();
    // The menu goes in the high 16 bits and the position in the low 16, the form choixmenu takes
    // apart: menu 2, item 3 gives 131075.
    outItem.fLegacyItem = (inMenu << 16) | inPosition;
    const VString action = GetMenuItemActionName(inItem);
    if (!action.IsEmpty())
        outItem.fAction = action;
    outItem.fMethod = inItem.GetText(kMenuItem_ProcName);
    outItem.fNewProcess = inItem.GetLong(kMenuItem_StartNewProcess) != 0;
    // Group 0 leaves the item open to everyone, and ok2pass is then not called.
    const int64_t group = inItem.GetLong(kMenuItem_AccessGroup);
    outItem.fAccessGranted = group == 0 || ok2pass(int32_t(group), nullptr);
    outItem.fCommandID = inItem.GetText(kMenuItem_ItemRef);
    outItem.fShortcut = inItem.GetMenuItemKey();
    // A separator counts as disabled whatever its own flag says, so FindEnabledItem cannot return
    // one.
    outItem.fEnabled = inItem.IsEnabled() && !inItem.IsSeparator();
}

class VTreeMenuCustomItems : public ICustomMenuItems {
public:
    bool GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, bool inNotSystemCommand,
                              VCustomMenuItem& outItem) override
    {
        // Holds the menu until the method returns, so the reference outlasts the reading of the
        // bare item pointer in Describe.
        VRefPtr<VTreeMenu> menu;
        const VTreeMenuItem* item = VTreeMenuManager::GetTreeMenuManager()->GetMenuItemForMenuId(
            inMenu, inItem, CurrentProcessNumber(), &menu, inNotSystemCommand);
        // outItem is left as it was when there is no such item.
        if (item == nullptr)
            return false;
        Describe(*item, inMenu, inItem, outItem);
        return true;
    }
    bool FindItem(const VString& inCommandID, const VString& inShortcut, VCustomMenuItem& outItem) override
    {
        int32_t menu = 0, position = 0;
        if (!VTreeMenuManager::GetTreeMenuManager()->FindMenuBarItemForCommand(CurrentProcessNumber(), inCommandID,
                                                                               inShortcut, menu, position))
            return false;
        // The search yields only a menu and a position; reading the item again by these fills
        // outItem exactly as a direct lookup does, here as a system command.
        return GetMenuItemForMenuId(menu, position, false, outItem);
    }
    void InvokeAction(const VString& inAction) override
    {
        (void)V8ZActionManager::Get().InvokeAction(inAction, static_cast<saisierec*>(nullptr));
    }
    bool IsMethodAllowed(const VString& inMethod) override
    {
        VRefPtr<VMethodInfo> method = AdoptRef(RetainHostMethod(inMethod));
        // A name that gives no method is answered with false, so choixmenu stops before trying to
        // run it.
        return method && method->IsAllowed(nullptr);
    }
    void RunMethod(const VString& inMethod) override
    {
        if (gDatabase_application != nullptr)
            (void)RunHostProjectMethod(gDatabase_application, inMethod);
    }
    bool LaunchMethod(const VString& inMethod, const VString& inProcessName) override
    {
        VRefPtr<VMethodInfo> method = AdoptRef(RetainHostMethod(inMethod));
        if (!method || gDatabase_application == nullptr)
            return false;
        VDBLanguageRoot* root = PrepareHostLanguageRoot(gDatabase_application);
        // Only a positive result counts as a launch; the local reference to the method is released
        // on return either way.
        return LaunchMethodTask(method.Get(), false, 0, inProcessName, 2, 15, nullptr, nullptr, nullptr, VUUID(),
                                root) > 0;
    }

private:
    // Returns a reference the caller has to adopt, or null when no host database is open.
    static VMethodInfo* RetainHostMethod(const VString& inName)
    {
        if (gDatabase_application == nullptr)
            return nullptr;
        return RetainRootMethodInfo(PrepareHostLanguageRoot(gDatabase_application), inName);
    }
};

}   // namespace

void InstallTreeMenuCustomItems()
{
    // A static object, because SetCustomMenuItems keeps the bare pointer; calling this again
    // installs the same object.
    static VTreeMenuCustomItems sItems;
    SetCustomMenuItems(&sItems);
}

}   // namespace ovak

// The application's menus: start-up of the command map, shortcuts and menu
// bar, the toolbox commands turned into application commands, and the Open
// Recent menu filled from the recent databases.
#include "app/commands/detail/V8ZAppMenus.h"

#include <algorithm>

#include "app/detail/V8ZAppFolders.h"
#include "app/commands/detail/VAppCommandDispatch.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValueBag.h"

namespace ovak {

// Builds the application's one set of menus on first request and translates what a menu triggers
// into a VAppCommandRequest, which it fills in but does not carry out. Get hands the folders to
// _Init_Menus, which fills the command map, then the shortcuts, then the bar. The update methods
// later change that same bar, and SetStandardMenuBar ends by installing it in a process.
// DoCommandTriggered reads the map filled at start-up. VAppOpenRecentSource passes the favorites
// to the bar's Open Recent menu.
V8ZAppMenus& V8ZAppMenus::Get()
{
    // The lambda runs once, on the first call, and the object is not deleted, so it stays usable
    // while other statics are destroyed. Nothing called from the lambda may call Get again,
    // because the static would still be initializing.
    static V8ZAppMenus* sMenus = [] {
        auto* menus = new V8ZAppMenus();
        VFilePath resources, user;
        (void)V8ZAppFolders::GetBundleFolder(FourCC("RSRC"), resources);
        // The path is read before Release gives up the reference. A null folder leaves user empty,
        // and then no user shortcuts file is set.
        if (VFolder* folder = V8ZAppFolders::RetainProductSystemFolder(kProductFolder_User, false)) {
            user = folder->GetPath();
            folder->Release();
        }
        menus->_Init_Menus(resources, user);
        return menus;
    }();
    return *sMenus;
}

// _InitCommands must come first: a shortcut finds its command by identifier in the map, so with an
// empty map the rows of the shortcuts file would be dropped.
void V8ZAppMenus::_Init_Menus(const VFilePath& inResourcesFolder, const VFilePath& inUserFolder)
{
    fCommands._InitCommands();
    VFilePath user = inUserFolder.GetPath().IsEmpty()
                         ? VFilePath()
                         : VFilePath(inUserFolder, Get8ZShortcutsFileName());
    VFilePath def = inResourcesFolder.GetPath().IsEmpty() ? VFilePath()
                                                          : VFilePath(inResourcesFolder, VString("Shortcuts.xml"));
    // An empty path stands for "no such file"; _InitShortCuts tests both paths for that.
    fCommands.SetShortcutsFiles(user, def);
    fCommands._InitShortCuts();
    // The development application's bar offers only what it carries out.
    fMenuBar.SetCommandFilter(&IsCarriedOutMenuCommand);
    if (!inResourcesFolder.GetPath().IsEmpty()) {
        VString name = V8ZAppMenuBar::_DoGetMenuBarResourceName();
        name.AppendString(VString(".xml"));
        (void)fMenuBar._InitMenuBar(VFilePath(inResourcesFolder, name), false);
    }
}

void V8ZAppMenus::InstallDefaultMenuBar(VApplicationMenuBarController& ioController, int32_t inProcess)
{
    VMenuBar* bar = fMenuBar.GetMenuBar();
    if (bar == nullptr)
        return;
    VTaskMenuBarController* process = VTaskMenuBarController::ForProcess(inProcess);
    // A process that already shows this bar without a model is left alone; one with a model or
    // another bar is switched.
    if (process != nullptr && (!process->IsMenuBarWithoutModel() || process->GetMenuBarView() != bar))
        process->SetMenuBarWithoutModel(bar);
    // A help menu that is already set is kept.
    if (ioController.GetHelpMenu() == nullptr)
        ioController.SetHelpMenu(fMenuBar.GetMenuByCommandID(VString("HelpMenu")));
    ioController.SynchronizeView();
}

// Visibility and availability are settled before the bar is installed, because installing ends
// with SynchronizeView. Kind 6 shows Form and Object and hides Method, kind 3 does the reverse,
// and kind 0 hides the three of them.
void V8ZAppMenus::SetStandardMenuBar(VApplicationMenuBarController& ioController, int32_t inProcess, int32_t inKind)
{
    // The bar's editing menus show only in their editors' windows: Form and
    // Object in the form editors (2 binary, 6 project forms), Method in the
    // method editor (3).
    const bool formEditor = inKind == 2 || inKind == 6;
    for (const char* id : {"MenuForm", "MenuObject"})
        if (VMenu* menu = fMenuBar.GetMenuByCommandID(VString(id)))
            menu->SetVisible(formEditor);
    if (VMenu* menu = fMenuBar.GetMenuByCommandID(VString("MenuMethod")))
        menu->SetVisible(inKind == 3);
    // The dynamic menus (recent tables, help files) may have changed since.
    fMenuBar.DisableCommandsNotCarriedOut();
    InstallDefaultMenuBar(ioController, inProcess);
}

void V8ZAppMenus::UpdateWindowMenuCommands(bool inHasHostDatabase, size_t inListedWindows, OsType inFrontWindowKind)
{
    // The setters need this flag, but it is not reported here, unlike in UpdateSQLMenu.
    bool changed = false;
    // With a database open but no listed window, the four window commands are disabled.
    bool windows = inHasHostDatabase && inListedWindows > 0;
    for (OsType code : {FourCC("WMIN"), FourCC("WMIA"), FourCC("WBAF"), FourCC("WAIF")})
        fMenuBar.Set8ZCommandEnable(code, windows, changed);
    bool printable = inFrontWindowKind == FourCC("FORM") || inFrontWindowKind == FourCC("JSFO") ||
                     inFrontWindowKind == FourCC("PROC");
    fMenuBar.Set8ZCommandEnable(FourCC("PRNT"), printable, changed);
    fMenuBar.SetMenuCommandChecked(FourCC("REXP"), inFrontWindowKind == FourCC("RtEx"), changed);
    fMenuBar.SetMenuCommandChecked(FourCC("CPWD"), inFrontWindowKind == FourCC("CmpW"), changed);
}

// Returns true only if a state changed and the bar holds the item. Without a host database the
// item is disabled even when inIsRemote is set, and its check mark follows the local server.
bool V8ZAppMenus::UpdateSQLMenu(bool inHasHostDatabase, bool inIsRemote, bool inRemoteSQLRunning,
                                bool inLocalSQLStarted)
{
    bool changed = false;
    if (inHasHostDatabase && inIsRemote) {
        fMenuBar.Set8ZCommandEnable(FourCC("SQLS"), true, changed);
        fMenuBar.SetMenuCommandChecked(FourCC("SQLS"), inRemoteSQLRunning, changed);
    } else {
        fMenuBar.Set8ZCommandEnable(FourCC("SQLS"), inHasHostDatabase, changed);
        fMenuBar.SetMenuCommandChecked(FourCC("SQLS"), inLocalSQLStarted, changed);
    }
    return changed && fMenuBar.GetMenuBar() != nullptr &&
           fMenuBar.GetMenuBar()->FindItemByCommand(FourCC("SQLS")) != nullptr;
}

bool V8ZAppMenus::DoCommandTriggered(const VString& inCommand, int32_t inContextValue, const VValueBag* inContext,
                                     bool inShowsCustomBar, VAppCommandRequest& outRequest) const
{
    // Clearing first means that a false return leaves a blank request and that the branches set
    // only the fields they need.
    outRequest = VAppCommandRequest();
    if (inCommand == "CMD_HELP_PRODUCT") {
        outRequest.fCode = FourCC("HELP");
        outRequest.fParam1 = int16_t(inContextValue);
        return true;
    }
    if (inCommand == "CMD_QUIT") {
        outRequest.fCode = FourCC("QUIT");
        // The sign matters to AppProcess8ZCommand, which treats -1 and -2 differently from other
        // values; both survive the narrowing.
        outRequest.fParam1 = int16_t(inContextValue);
        return true;
    }
    if (inCommand == "CMD_ABOUT_PRODUCT") {
        outRequest.fCode = FourCC("fDAb");
        return true;
    }
    if (inCommand == "CMD_PREFS_PRODUCT") {
        outRequest.fCode = FourCC("PREF");
        return true;
    }
    if (inCommand != "CMD_MENU_SELECT")
        return false;
    bool helpMenu = false;
    if (inContext != nullptr)
        (void)inContext->GetBool(VValueBag::StKey("__help_menu__"), helpMenu);
    // While a custom bar shows, the standard mapping is tried only for items of the Help menu;
    // other choices go straight to "MENU".
    if (!inShowsCustomBar || helpMenu) {
        int16_t p1 = 0;
        int32_t p2 = 0;
        OsType code = fCommands.Get8ZCommandFromMenuCommand(inContextValue, inContext, p1, p2);
        if (code != 0) {
            outRequest.fCode = code;
            outRequest.fParam1 = p1;
            outRequest.fParam2 = p2;
            return true;
        }
    }
    // The database's own menus (or an item nothing maps) go to the custom
    // menu handling with the item as second parameter.
    outRequest.fCode = FourCC("MENU");
    // The item travels in the 32-bit parameter, where the "MENU" case of AppProcess8ZCommand reads
    // it.
    outRequest.fParam2 = inContextValue;
    return true;
}

// Capped at the number of entries the menu can show, so the result can be lower than the number of
// favorites.
int32_t VAppOpenRecentSource::GetLocalCount() const
{
    return int32_t(std::min(fFavorites.Count(V8ZFavoritesManager::kLocal), V8ZAppMenuBar::kMaxRecentDatabases));
}

int32_t VAppOpenRecentSource::GetRemoteCount() const
{
    return int32_t(std::min(fFavorites.Count(V8ZFavoritesManager::kRemote), V8ZAppMenuBar::kMaxRecentDatabases));
}

bool VAppOpenRecentSource::_GetNthFavoritePath(bool inRemote, int32_t inEntry, VFilePath& outPath) const
{
    return fFavorites._GetNthFavoritePath(inRemote ? V8ZFavoritesManager::kRemote : V8ZFavoritesManager::kLocal,
                                          inEntry, outPath);
}

void VAppOpenRecentSource::DoUpdateOpenRecentMenu()
{
    // Without the menu there is nothing to fill, so the favorites are not reloaded either.
    if (fBar.GetMenuByCommandID(VString("OpenRecent")) == nullptr)
        return;
    // Must precede the two name queries, which would otherwise return the names of the previous
    // load.
    fFavorites.ReloadFavorites();
    std::vector<VString> local, remote;
    fFavorites._GetFavoriteNames(V8ZFavoritesManager::kLocal, local);
    fFavorites._GetFavoriteNames(V8ZFavoritesManager::kRemote, remote);
    auto text = [](const char* inKey, const char* inDefault) {
        VString found;
        V8ZLocalizationManager* localization = GetDialogsLocalizationManager();
        // A missing manager, an unknown key and an empty translation all end in the default text.
        if (localization == nullptr || !localization->LocalizeStringWithKey(VString(inKey), found) || found.IsEmpty())
            found = VString(inDefault);
        return found;
    };
    fBar.DoUpdateOpenRecentMenu(local, remote, text("SMBnoRecentLocalDB", "No recent local database"),
                                text("SMBnoRecentRemoteDB", "No recent remote database"));
}

}  // namespace ovak

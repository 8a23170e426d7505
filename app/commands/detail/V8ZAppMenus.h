// The application's menus as one object: its command map with the
// shortcuts, its menu bar from the "EngineMenuBar" resource, and the
// mapping of toolbox commands (Quit, About, a chosen menu item) to the
// application commands posted to the front process; and the Open Recent
// menu over the recent databases.
// Thread rule: main task only.
#pragma once

#include "app/commands/detail/V8ZAppMenuBar.h"
#include "app/commands/detail/VAppCommandMap.h"
#include "opening/host/V8ZFavoritesManager.h"
#include "opening/menus/V8ZStandardMenus.h"
#include "opening/menus/VMenuBarControllers.h"

namespace ovak {

class V8ZAppMenus {
public:
    V8ZAppMenus() : fMenuBar(fCommands) {}

    // The application's menus, built on first use from the bundle's
    // resources and the user's folder.
    static V8ZAppMenus& Get();

    // Builds the command map, applies the shortcuts (the user's file in
    // inUserFolder, else the default one in inResourcesFolder) and loads the
    // menu bar; succeeds always (missing files leave what they would give).
    void _Init_Menus(const VFilePath& inResourcesFolder, const VFilePath& inUserFolder);

    VAppCommandMap& GetCommands() { return fCommands; }
    V8ZAppMenuBar& GetMenuBar() { return fMenuBar; }

    // The application command for a toolbox command ("CMD_QUIT", ...):
    // false when the toolbox handles it itself. For "CMD_MENU_SELECT",
    // inShowsCustomBar tells whether the front process shows a database
    // menu bar; inContext may carry "__help_menu__" and "__command_ID__".
    [[nodiscard]] bool DoCommandTriggered(const VString& inCommand, int32_t inContextValue, const VValueBag* inContext,
                                          bool inShowsCustomBar, VAppCommandRequest& outRequest) const;

    // Shows the application's bar in process inProcess (when that process's
    // controller does not show it yet), lets the application controller
    // install it, and keeps the Help menu on the controller (the bar's
    // "HelpMenu" when the controller has none).
    void InstallDefaultMenuBar(VApplicationMenuBarController& ioController, int32_t inProcess);
    // The application's standard bar of a kind in process inProcess: the
    // same bar, shown without a model, for every kind (1 is the design
    // windows' bar, such as the toolbox's), with its Form and Object menus
    // shown only for kinds 2 and 6 (the form editors) and its Method menu
    // only for kind 3; the application controller installs it when that
    // process is in front.
    void SetStandardMenuBar(VApplicationMenuBarController& ioController, int32_t inProcess, int32_t inKind);

    // The commands that follow the Window menu: the window commands are
    // enabled with a host database and at least one listed window; Print,
    // the runtime explorer and the compiler follow the front window's kind.
    void UpdateWindowMenuCommands(bool inHasHostDatabase, size_t inListedWindows, OsType inFrontWindowKind);
    // The SQL server command: for a remote client it follows the server's
    // SQL server, locally the SQL server component. True when the command
    // is on the menu bar.
    bool UpdateSQLMenu(bool inHasHostDatabase, bool inIsRemote, bool inRemoteSQLRunning, bool inLocalSQLStarted);

private:
    VAppCommandMap fCommands;
    V8ZAppMenuBar fMenuBar;
};

// The Open Recent menu as the recent databases give it: local entries first,
// then remote ones, each counted from 1 newest first. A rebuild reloads the
// lists and refills the bar's "OpenRecent" menu, with the placeholder texts
// "SMBnoRecentLocalDB" and "SMBnoRecentRemoteDB" for an empty list.
class VAppOpenRecentSource : public IOpenRecentSource {
public:
    VAppOpenRecentSource(V8ZFavoritesManager& ioFavorites, V8ZAppMenuBar& ioBar) : fFavorites(ioFavorites), fBar(ioBar)
    {}

    int32_t GetLocalCount() const override;
    int32_t GetRemoteCount() const override;
    [[nodiscard]] bool _GetNthFavoritePath(bool inRemote, int32_t inEntry, VFilePath& outPath) const override;
    void DoUpdateOpenRecentMenu() override;

private:
    V8ZFavoritesManager& fFavorites;
    V8ZAppMenuBar& fBar;
};

}   // namespace ovak

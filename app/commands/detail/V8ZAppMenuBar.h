// The application's own menu bar: loaded from the menu resource
// "EngineMenuBar" (an XML file of the application's resources), its items
// tied to the commands of the command map, and the enabled, checked and
// title states of those commands kept on the entry and on its item. In the
// headless menus an item is known by the command code it carries, so the
// menu item identifier of a connected command is its code.
// Thread rule: main task only.
#pragma once

#include "app/commands/detail/VAppCommandMap.h"
#include <map>
#include <utility>
#include <vector>

#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZAppMenuBar {
public:
    explicit V8ZAppMenuBar(VAppCommandMap& inCommands) : fCommands(inCommands) {}

    static VString _DoGetMenuBarResourceName() { return VString("EngineMenuBar"); }

    // Builds the bar from the resource file; false (nothing changed) when it
    // cannot be read or parsed. Without pseudo-resource export the
    // "ExportPseudoRes" item is left out.
    [[nodiscard]] bool _InitMenuBar(const VFilePath& inResourceFile, bool inExportPseudoResourcesEnabled);
    // Builds the bar from resource text (the same format).
    [[nodiscard]] bool LoadMenuBar(const void* inBytes, size_t inLength, bool inExportPseudoResourcesEnabled);
    // The command map's states and shortcuts onto the bar's items (each
    // item typed with Command, and Shift when the map says so; shortcuts
    // that are not one character, or with Option or Control, stay off the
    // items), then the filter's disabling.
    void _ConnectCommandsToMenuBar();

    // Which commands someone carries out: the items of the others are
    // disabled, and so is an item whose submenu has no item left to
    // choose. Null (the default): every command.
    using CommandFilter = bool (*)(OsType inCode);
    void SetCommandFilter(CommandFilter inFilter) { fFilter = inFilter; }
    // Applies the filter to the bar as it is now (its dynamic menus too).
    void DisableCommandsNotCarriedOut();

    VMenuBar* GetMenuBar() const { return fBar.Get(); }
    // A menu of the bar (at any depth) by the identifier the resource gives
    // it ("HelpMenu", "OpenRecent", ...); null when none.
    VMenu* GetMenuByCommandID(const VString& inID) const;

    // The command identifier of item inIndex of a menu of the bar; empty
    // when it has none.
    VString GetCommandIDOfItem(const VMenu* inMenu, size_t inIndex) const;

    // Rebuilds the recent databases of the "OpenRecent" menu: after the
    // disabled title "RecentLocalTitle" one item "RecentLocalDB<i>" per
    // local name (at most 15), or the disabled placeholder "RecentLocalDB"
    // titled inNoLocal; the same after "RecentRemoteTitle".
    static constexpr size_t kMaxRecentDatabases = 15;
    void DoUpdateOpenRecentMenu(const std::vector<VString>& inLocal, const std::vector<VString>& inRemote,
                                const VString& inNoLocal, const VString& inNoRemote);
    // Rebuilds the "LastUsedTables" menu: one item "SelectRecentTable<n>"
    // per table (its number and title), enabled with inEnabled, or the
    // disabled item "NoLastUsedTable" titled inNoTable.
    void DoUpdateRecentTablesMenu(const std::vector<std::pair<int16_t, VString>>& inTables, bool inEnabled,
                                  const VString& inNoTable);

    void SetMenuCommandChecked(OsType inCode, bool inChecked, bool& ioChanged);
    void SetMenuCommandTitle(OsType inCode, const VString& inTitle, bool& ioChanged);
    void Set8ZCommandEnable(OsType inCode, bool inEnabled, bool& ioChanged);

private:
    bool IsCarriedOut(OsType inCode) const { return fFilter == nullptr || inCode == 0 || fFilter(inCode); }

    VAppCommandMap& fCommands;
    CommandFilter fFilter = nullptr;
    VRefPtr<VMenuBar> fBar;
    std::vector<std::pair<VString, VRefPtr<VMenu>>> fMenusByID;
    std::map<const VMenu*, std::vector<VString>> fItemIDs;   // parallel to each menu's items
};

}   // namespace ovak

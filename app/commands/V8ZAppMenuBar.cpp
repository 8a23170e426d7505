// The application's menu bar: the reader of the "EngineMenuBar" resource
// (menus of items naming the command identifiers of the command map) and
// the command states mirrored on the bar's items.
#include "app/commands/detail/V8ZAppMenuBar.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/xml/VXMLReader.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

namespace appcmd_detail {

// <menu_bar> holds <menu title=.. id=..> elements; a menu holds <item
// title=.. command=.. /> elements, <separator/> and nested <menu> elements
// (an item carrying a submenu).
class MenuBarHandler : public VXMLEventHandler {
public:
    MenuBarHandler(const VAppCommandMap& inCommands, bool inExportPseudoRes)
        : fCommands(inCommands), fExportPseudoRes(inExportPseudoRes)
    {
    }

    // Nesting is followed with two stacks: fStack holds the open menus, the innermost last, and
    // fMenuDepths the depth at which each was opened. Items go to the innermost open menu.
    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        ++fDepth;
        VString title, command;
        for (const auto& [key, value] : inAttributes) {
            if (key == "title")
                title = value;
            else if (key == "command")
                command = value;
        }
        // Depth 1 is the root. With any other root name each later element is skipped, and
        // LoadMenuBar then refuses the result through fRootOK.
        if (fDepth == 1) {
            fRootOK = inName == "menu_bar";
            return;
        }
        if (!fRootOK)
            return;
        if (inName == "menu") {
            VRefPtr<VMenu> menu = AdoptRef(new VMenu(title));
            if (fStack.empty()) {
                fBar->Append(menu.Get());
            } else {
                // The submenu is attached while still empty; its children reach it later through
                // fStack. A nested menu is also an item of its parent, so it takes a place in the
                // parent's identifier list, which a menu of the bar does not.
                VMenuItem item(title, fCommands._FindCommandByCommandID(command));
                item.SetSubMenu(menu.Get());
                fStack.back()->Append(item);
                fItemIDs[fStack.back().Get()].push_back(command);
            }
            fStack.push_back(menu);
            fMenuDepths.push_back(fDepth);
            if (!command.IsEmpty())
                fMenusByID.emplace_back(command, menu);
            return;
        }
        if (fStack.empty())
            return;
        if (inName == "separator") {
            fStack.back()->Append(VMenuItem(VString("-")));
            // An empty identifier keeps the list in step with the menu: GetCommandIDOfItem relies
            // on entry i belonging to item i.
            fItemIDs[fStack.back().Get()].push_back(VString());
        } else if (inName == "item") {
            // Returns before both appends, so neither the menu nor its identifier list gets an
            // entry.
            if (command == "ExportPseudoRes" && !fExportPseudoRes)
                return;
            fStack.back()->Append(VMenuItem(title, fCommands._FindCommandByCommandID(command)));
            fItemIDs[fStack.back().Get()].push_back(command);
        }
    }
    void EndElement(const VString&) override
    {
        // Only the end of a menu pops the stacks. With a menu opened at depth 2, the end of an
        // item at depth 3 finds 2 on top and merely lowers fDepth; the menu's own end then matches
        // and pops.
        if (!fMenuDepths.empty() && fMenuDepths.back() == fDepth) {
            fMenuDepths.pop_back();
            fStack.pop_back();
        }
        --fDepth;
    }

    VRefPtr<VMenuBar> fBar = AdoptRef(new VMenuBar());
    std::vector<std::pair<VString, VRefPtr<VMenu>>> fMenusByID;
    // Keyed by the menu's address, without holding the menu; the entries stay valid after the move
    // into V8ZAppMenuBar because the menu objects remain the same.
    std::map<const VMenu*, std::vector<VString>> fItemIDs;
    bool fRootOK = false;

private:
    const VAppCommandMap& fCommands;
    bool fExportPseudoRes;
    int fDepth = 0;
    std::vector<VRefPtr<VMenu>> fStack;
    std::vector<int> fMenuDepths;
};

}  // namespace appcmd_detail

bool V8ZAppMenuBar::_InitMenuBar(const VFilePath& inResourceFile, bool inExportPseudoResourcesEnabled)
{
    VFile file(inResourceFile);
    if (!file.Exists())
        return false;
    VMemoryBuffer<> content;
    if (file.GetContent(content) != VE_OK)
        return false;
    return LoadMenuBar(content.GetDataPtr(), content.GetDataSize(), inExportPseudoResourcesEnabled);
}

bool V8ZAppMenuBar::LoadMenuBar(const void* inBytes, size_t inLength, bool inExportPseudoResourcesEnabled)
{
    appcmd_detail::MenuBarHandler handler(fCommands, inExportPseudoResourcesEnabled);
    // The members are replaced only once the whole text has parsed with the right root, so a
    // failed load leaves the former bar and its tables in place.
    if (VXMLReader::Parse(inBytes, inLength, handler) != VE_OK || !handler.fRootOK)
        return false;
    fBar = handler.fBar;
    fMenusByID = std::move(handler.fMenusByID);
    fItemIDs = std::move(handler.fItemIDs);
    // Must follow the assignments above, as it looks up the items in fBar.
    _ConnectCommandsToMenuBar();
    return true;
}

// The first menu registered under the identifier wins; the pointer is borrowed from fMenusByID.
VMenu* V8ZAppMenuBar::GetMenuByCommandID(const VString& inID) const
{
    for (const auto& [id, menu] : fMenusByID)
        if (id.EqualToStringRaw(inID))
            return menu.Get();
    return nullptr;
}

// An unknown menu or an index past the end gives an empty string, the same answer as for a
// separator.
VString V8ZAppMenuBar::GetCommandIDOfItem(const VMenu* inMenu, size_t inIndex) const
{
    auto it = fItemIDs.find(inMenu);
    if (it == fItemIDs.end() || inIndex >= it->second.size())
        return VString();
    return it->second[inIndex];
}

// Rebuilds the menu around its fixed items: the entries of the last update are dropped, and new
// ones are put right after each title item.
void V8ZAppMenuBar::DoUpdateOpenRecentMenu(const std::vector<VString>& inLocal, const std::vector<VString>& inRemote,
                                           const VString& inNoLocal, const VString& inNoRemote)
{
    VMenu* menu = GetMenuByCommandID(VString("OpenRecent"));
    if (menu == nullptr)
        return;
    std::vector<VString>& ids = fItemIDs[menu];
    std::vector<VMenuItem> items;
    std::vector<VString> newIDs;
    // Two local names give RecentLocalDB0 and RecentLocalDB1. All entries share one command, so
    // the number in the identifier tells them apart. An empty list gives one disabled item whose
    // identifier is the bare prefix, which lets the next update recognise and drop it too.
    auto addRecent = [&](const std::vector<VString>& inNames, const char* inPrefix, const VString& inNone) {
        size_t count = std::min<size_t>(inNames.size(), kMaxRecentDatabases);
        for (size_t i = 0; i < count; ++i) {
            items.emplace_back(inNames[i], FourCC("OpRt"));
            VString id(inPrefix);
            id.AppendLong(int32_t(i));
            newIDs.push_back(id);
        }
        if (count == 0) {
            items.emplace_back(inNone);
            items.back().SetEnabled(false);
            newIDs.push_back(VString(inPrefix));
        }
    };
    for (size_t i = 0; i < menu->GetCount() && i < ids.size(); ++i) {
        const VString& id = ids[i];
        if (id.BeginsWith(VString("RecentLocalDB"), true) || id.BeginsWith(VString("RecentRemoteDB"), true))
            continue;
        // Copied, because the Clear below empties the menu before the items are appended again.
        items.push_back(*menu->GetItem(i));
        newIDs.push_back(id);
        if (id == "RecentLocalTitle") {
            items.back().SetEnabled(false);
            addRecent(inLocal, "RecentLocalDB", inNoLocal);
        } else if (id == "RecentRemoteTitle") {
            items.back().SetEnabled(false);
            addRecent(inRemote, "RecentRemoteDB", inNoRemote);
        }
    }
    menu->Clear();
    for (const VMenuItem& item : items)
        menu->Append(item);
    // ids refers to the entry in fItemIDs, so this updates the table itself. It waits until here
    // because the loop above still reads the old identifiers.
    ids = std::move(newIDs);
}

// Nothing is kept from the former content. Table 12 gets the identifier SelectRecentTable12; with
// no table, a single disabled item shows inNoTable.
void V8ZAppMenuBar::DoUpdateRecentTablesMenu(const std::vector<std::pair<int16_t, VString>>& inTables, bool inEnabled,
                                             const VString& inNoTable)
{
    VMenu* menu = GetMenuByCommandID(VString("LastUsedTables"));
    if (menu == nullptr)
        return;
    std::vector<VString>& ids = fItemIDs[menu];
    ids.clear();
    menu->Clear();
    for (const auto& [table, title] : inTables) {
        VMenuItem item(title, FourCC("oFRM"));
        item.SetEnabled(inEnabled);
        menu->Append(item);
        VString id("SelectRecentTable");
        id.AppendLong(table);
        ids.push_back(id);
    }
    if (inTables.empty()) {
        VMenuItem none(inNoTable);
        none.SetEnabled(false);
        menu->Append(none);
        ids.push_back(VString("NoLastUsedTable"));
    }
}

void V8ZAppMenuBar::_ConnectCommandsToMenuBar()
{
    for (const auto& [code, entry] : fCommands.GetMap()) {
        VAppCommand* mine = fCommands.GetCommand(code);
        VMenuItem* item = fBar ? fBar->FindItemByCommand(code) : nullptr;
        // Zero marks a command that has no item on this bar.
        mine->fMenuItemID = item != nullptr ? int32_t(code) : 0;
        if (item == nullptr)
            continue;
        item->SetEnabled(mine->fEnabled != 0);
        item->SetChecked(mine->fChecked != 0);
        // Only a single character with Command, and without Option or Control, is shown as a
        // shortcut. S with Command and Shift sets S with the shift flag; S with Command and Option
        // clears the item's shortcut.
        const bool typed = mine->fShortcut.GetLength() == 1 && (mine->fModifiers & kAppModifier_Command) != 0 &&
                           (mine->fModifiers & (kAppModifier_Option | kAppModifier_Control)) == 0;
        item->SetShortcut(typed ? mine->fShortcut : VString(), typed && (mine->fModifiers & kAppModifier_Shift) != 0);
    }
    // Has to come last: the loop enables items from fEnabled alone, which would undo the filter.
    DisableCommandsNotCarriedOut();
}

namespace {

// Disables the menu's items of commands not carried out, and the items
// whose submenu has nothing left to choose; true when the menu still has
// an item to choose.
bool DisableInMenu(VMenu& ioMenu, bool (*inCarriedOut)(OsType), int inDepth)
{
    bool choosable = false;
    for (size_t i = 0; i < ioMenu.GetCount(); ++i) {
        VMenuItem* item = ioMenu.GetItem(i);
        if (item->IsSeparator())
            continue;
        // The depth limit ends the recursion; a submenu below it is treated like a plain item.
        if (VMenu* sub = item->GetSubMenu(); sub != nullptr && inDepth < 16) {
            // A submenu of its own (no command) follows what it holds: a
            // dynamic menu may have been filled since.
            const bool holds = DisableInMenu(*sub, inCarriedOut, inDepth + 1);
            // If both items of a submenu are disabled by the filter, the recursive call returns
            // false and the parent item is disabled as well. The way back is only for parents
            // without a command, since one with a command has a state of its own.
            if (!holds && item->IsEnabled())
                item->SetEnabled(false);
            else if (holds && !item->IsEnabled() && item->GetCommand() == 0)
                item->SetEnabled(true);
        } else if (item->GetCommand() != 0 && !inCarriedOut(item->GetCommand()) && item->IsEnabled()) {
            item->SetEnabled(false);
        }
        // Read after the changes above, so an item just disabled no longer counts; nor does a
        // hidden one.
        choosable = choosable || (item->IsEnabled() && item->IsVisible());
    }
    return choosable;
}

}   // namespace

void V8ZAppMenuBar::DisableCommandsNotCarriedOut()
{
    // Without a filter no item is disabled here.
    if (fFilter == nullptr || !fBar)
        return;
    for (size_t m = 0; m < fBar->GetCount(); ++m)
        (void)DisableInMenu(*fBar->GetMenu(m), fFilter, 0);
}

void V8ZAppMenuBar::SetMenuCommandChecked(OsType inCode, bool inChecked, bool& ioChanged)
{
    VAppCommand* entry = fCommands.GetCommand(inCode);
    if (entry == nullptr || !fBar)
        return;
    if (VMenuItem* item = fBar->FindItemByCommand(inCode))
        item->SetChecked(inChecked);
    entry->fChecked = inChecked ? 1 : 0;
    // The flag is only ever raised, so one variable can gather the outcome of several calls.
    ioChanged = true;
}

void V8ZAppMenuBar::SetMenuCommandTitle(OsType inCode, const VString& inTitle, bool& ioChanged)
{
    VAppCommand* entry = fCommands.GetCommand(inCode);
    // An unchanged title returns early and leaves ioChanged as it was.
    if (entry == nullptr || !fBar || entry->fTitle.EqualToStringRaw(inTitle))
        return;
    if (VMenuItem* item = fBar->FindItemByCommand(inCode))
        item->SetTitle(inTitle);
    entry->fTitle = inTitle;
    ioChanged = true;
}

void V8ZAppMenuBar::Set8ZCommandEnable(OsType inCode, bool inEnabled, bool& ioChanged)
{
    VAppCommand* entry = fCommands.GetCommand(inCode);
    if (entry == nullptr || !fBar)
        return;
    // The item also needs the command to be carried out, while fEnabled records the plain request.
    // Enabling a command that is not carried out thus stores 1 but leaves its item disabled.
    if (VMenuItem* item = fBar->FindItemByCommand(inCode))
        item->SetEnabled(inEnabled && IsCarriedOut(inCode));
    entry->fEnabled = inEnabled ? 1 : 0;
    ioChanged = true;
}

}  // namespace ovak

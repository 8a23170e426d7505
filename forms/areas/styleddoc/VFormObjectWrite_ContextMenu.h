// The context menu object of a styled-document area, built on the area,
// and the table of its items: each item number's command name,
// localization key and default title, kept in the text entries' shared
// tables, built once at the application's start-up. The area tells it
// when its page opens (the colour menus built late) and when it takes the
// focus (the items that depend on exact HTML rendering).
// Thread rule: used on the process that runs the area's form.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

#include "forms/objects/VFormObject_ContextMenu.h"

namespace ovak {
class VMenu;
class VMenuItem;
}   // namespace ovak

class VFormObject_Write;

class VFormObjectWrite_ContextMenu : public VFormObject_ContextMenu {
public:
    explicit VFormObjectWrite_ContextMenu(VFormObject_Write* inArea);
    ~VFormObjectWrite_ContextMenu() override;

    VFormObject_Write* GetArea() const { return fArea; }

    // The item table (once; the rows stay until the program ends).
    static void Init();
    static void DeInit();
    static bool IsInitDone();
    // The title shown for an item number: the list markers' titles as
    // they are, otherwise the localized key with its written "\r\n", "\n"
    // and "\r" made carriage returns (prompts below -1000000 excepted).
    static void __GetMenuItemName(int32_t inNumber, ovak::VString& outTitle);
    // The first three markers of a list style (its value in the list style
    // words), joined by spaces.
    static void _FormatMenuItemNameFromListStyleType(int32_t inStyle, ovak::VString& outTitle);
    // The item number of a command path, names shared by several items
    // told apart by their parent ("Background:Width" 115, "Border:Width"
    // 122); 0 for an unknown name.
    static int32_t _GetItemIDEx(const ovak::VString& inPath);
    // The number of the ancestor inLevels steps up; 0 when there is none.
    static int32_t _GetParentItemIDEx(const ovak::VString& inPath, int32_t inLevels);
    // The sides (left, top, right, bottom; 1 addressed) of a side item;
    // all clear for any other item.
    static void _GetRectFilterFromMenuID(int32_t inNumber, int32_t outSides[4]);
    // The colour menus are to be built again before the menu next shows.
    void _UpdateDeferredColorMenus() { ++fColorMenuBuilds; }
    // The menu's state follows the view's exact HTML rendering setting.
    void _UpdateMenu(bool inShowHTMLWysiwyg) { fShowHTMLWysiwyg = inShowHTMLWysiwyg; }
    uint32_t GetColorMenuBuilds() const { return fColorMenuBuilds; }
    bool GetShowHTMLWysiwyg() const { return fShowHTMLWysiwyg; }

    // Builds the menu, marks its items from the states of their actions and
    // shows it at the point (the area's window coordinates), or takes the
    // simulated command instead; the choice is then performed. Items whose
    // command is "#" and an action reach the area's actions through the
    // action manager. inReadOnly: no cut nor paste.
    void DoContextMenu(const ovak::VPoint& inWhere, bool inReadOnly) override;
    // With inOn and an identifier, the next DoContextMenu chooses that
    // identifier instead of showing the menu; otherwise clears it.
    void Simulate(bool inOn, const ovak::VString* inCommandID);
    // The menu as DoContextMenu shows it now, marked (one reference).
    [[nodiscard]] ovak::VMenu* RetainMenu(bool inReadOnly);
    // The items the last marking found mixed (their command identifiers).
    const std::vector<ovak::VString>& GetMixedItems() const { return fMixed; }
    // How many times the submenus every area shares were built (once, then
    // again only for another page mode or printer).
    static uint32_t GetSharedMenuBuilds();
    // Forgets the shared submenus (the application quits).
    static void _DeleteMenuCommon();

protected:
    // The area's own items and the shared submenus, added to the root.
    void _AddMenuItemsEx(ovak::VMenu* ioMenu);
    // The states of every "#" item of the menu, asked in one pass: enabled,
    // shown, checked, mixed and the titles only the document knows.
    void _UpdateMenuCommon(ovak::VMenu& ioMenu);
    void _OnSelectedMenuItemEx(const ovak::VString& inID, const ovak::VMenuItem* inItem);
    // The identifiers no item has: "SelectAll", "Undo" and "Redo"; any
    // other does nothing.
    void _doSpecialCommandID(const ovak::VString& inID);

private:
    VFormObject_Write* fArea;
    uint32_t fColorMenuBuilds = 0;
    bool fShowHTMLWysiwyg = false;
    ovak::VString fSimulatedCommand;
    std::vector<ovak::VString> fMixed;
};

// The context menu object of a styled-document area, built on the area,
// and the table of its items: each item number's command name,
// localization key and default title, kept in the text entries' shared
// tables, built once at the application's start-up. It shows nothing yet
// (the base's behaviour). The area tells it
// when its page opens (the colour menus built late) and when it takes the
// focus (the items that depend on exact HTML rendering).
// Thread rule: used on the process that runs the area's form.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

#include "forms/objects/VFormObject_ContextMenu.h"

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

private:
    VFormObject_Write* fArea;
    uint32_t fColorMenuBuilds = 0;
    bool fShowHTMLWysiwyg = false;
};

// The contextual menu of a text entry: cut, copy and paste, and for a
// focused, enterable multi-style text the font dialog, the last used
// fonts, the styles, sizes, text and background colours of the selection.
// The chosen item is applied to the object's view. Each item has a
// command identifier, the names of its menus and its own joined by ":"
// ("Size:12pt", "Style:Bold", "Color:Color?5", "LastUsedFonts:Font?2").
// The menu can also be driven without showing it: a simulated command
// identifier is chosen as if the user had picked it (an identifier no
// item has may still be a "#" standard action, "SelectAll",
// "SelectPendingNow", "Undo", "Redo" or "KeyDown:<key>"; anything else goes
// to _doSpecialCommandID).
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "forms/objects/detail/VFormObject_ContextMenu.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

class VFormObject_TextEdit;
namespace ovak {
class VMenu;
class VMenuItem;
class VStyledTextEditView;
}   // namespace ovak

class VFormObjectTextEdit_ContextMenu : public VFormObject_ContextMenu {
public:
    // The item numbers of the command names.
    enum : uint32_t {
        kItem_Cut = 1,
        kItem_Copy = 2,
        kItem_Paste = 3,
        kItem_Size = 4,
        kItem_Style = 5,
        kItem_Root = 6,
        kItem_Color = 7,
        kItem_BackgroundColor = 8,
        kItem_LastUsedFonts = 9,
        kItem_ShowFontDialog = 10,
        kItem_Bold = 11,
        kItem_Italic = 12,
        kItem_Underline = 13,
        kItem_LineThrough = 14,
        kItem_FirstSize = 15,     // "1pt" to "72pt": 15 to 38
        kItem_Font = 39,          // "Font?"
        kItem_ColorChoice = 40,   // "Color?"
        kItem_Last = 44,
    };

    explicit VFormObjectTextEdit_ContextMenu(VFormObject_TextEdit* inObject);
    ~VFormObjectTextEdit_ContextMenu() override;

    // The process-wide tables of names and titles (built once).
    static void Init();
    static void DeInit();
    // Rows another menu adds to the shared tables (after Init): an item
    // number (negative for prompts), its command name, localization key and
    // default title (each null for none). The names find their numbers
    // again, the later number of a shared name winning, except the names of
    // the numbers in inFirstOwners, which keep those numbers.
    struct MenuRow {
        int32_t fNumber;
        const char* fCommand;
        const char* fKey;
        const char* fDefault;
    };
    static void _AddMenuRows(const MenuRow* inRows, size_t inCount, const std::vector<int32_t>& inFirstOwners);
    // The key and default title of an item number (empty for none).
    static ovak::VString _GetMenuKey(int32_t inNumber);
    static ovak::VString _GetMenuDefaultTitle(int32_t inNumber);
    static void _SetMenuDefaultTitle(int32_t inNumber, const ovak::VString& inTitle);

    // Builds the menu, shows it at the point (the object's window
    // coordinates) or takes the simulated command, and performs the choice.
    // inReadOnly: no cut, paste nor style items.
    void DoContextMenu(const ovak::VPoint& inWhere, bool inReadOnly) override;
    // With inOn and a non-empty identifier, the next DoContextMenu chooses
    // that identifier instead of showing the menu; otherwise clears it.
    virtual void Simulate(bool inOn, const ovak::VString* inCommandID);
    // The menu as DoContextMenu would show it now (one reference).
    ovak::VMenu* RetainMenu(bool inReadOnly);

    // Identifiers.
    static ovak::VString _MakeCommandID(uint32_t inNumber);
    static ovak::VString _MakeCommandID2(uint32_t inA, uint32_t inB);
    static ovak::VString _MakeCommandID3(uint32_t inA, uint32_t inB, uint32_t inC);
    // The number of the last name of an identifier (cut after its last "?",
    // which stays), case ignored; 0 when it names nothing.
    static int32_t _GetItemID(const ovak::VString& inID);
    static ovak::VString _GetParentCommandID(const ovak::VString& inID);
    static int32_t _GetParentItemID(const ovak::VString& inID, int32_t inLevels);
    // The colour submenus, added to inMenu.
    static void _AddMenuColor(ovak::VMenu* ioMenu);
    static void _AddMenuBackColor(ovak::VMenu* ioMenu);

protected:
    // Hooks for derived menus; empty here.
    virtual void _AddMenuItemsEx(ovak::VMenu*) {}
    virtual void _OnSelectedMenuItemEx(const ovak::VString&, const ovak::VMenuItem*) {}
    virtual void _doSpecialCommandID(const ovak::VString&) {}
    virtual void _GetMenuItemName(uint32_t inNumber, ovak::VString& outTitle);

private:
    void _BuildMenu(ovak::VMenu& ioMenu, bool inReadOnly);
    // A simulated identifier that no item has; true when it named something.
    void _DoUnmatchedCommand(const ovak::VString& inID);
    void _Perform(const ovak::VString& inID, const ovak::VMenuItem* inItem);
    void _OnMenuColor(const ovak::VMenuItem* inItem, bool inBackground);
    void _OnMenuLastUsedFont(const ovak::VMenuItem* inItem);
    void _SendKey(const ovak::VString& inDescription);
    // Gives the focused object the selection its data entry holds pending
    // for it, then clears the pending selection.
    void _SelectPendingNow();

    VFormObject_TextEdit* fObject;
    ovak::VStyledTextEditView* fView = nullptr;
    bool fEditable = false;
    ovak::VString fSimulatedCommand;
};

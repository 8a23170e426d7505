// The context menu object of a styled-document area, built on the area,
// and the table of its items: each item number's command name,
// localization key and default title, kept in the text entries' shared
// tables, built once at the application's start-up. The area tells it
// when its page opens (the colour menus built late) and when it takes the
// focus (the items that depend on exact HTML rendering).
// Thread rule: used on the process that runs the area's form.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/VString.h"

#include "forms/objects/detail/VFormObject_ContextMenu.h"

namespace ovak {
class VDocText;
class VMenu;
class VMenuItem;
}   // namespace ovak

class VFormObject_Write;

class VFormObjectWrite_ContextMenu : public VFormObject_ContextMenu {
public:
    explicit VFormObjectWrite_ContextMenu(VFormObject_Write* inArea);
    ~VFormObjectWrite_ContextMenu() override;

    VFormObject_Write* GetArea() const { return fArea; }

    // The border scope (0 none, 1 inside, 2 outside) the colour panel was
    // last opened for on border sides.
    static int32_t gBordersInsideOutside;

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
    // A colour submenu of 18 swatches appended to ioMenu ("Color" for the
    // characters' colour, "BackgroundColor" for their background), its
    // items "Color:Color?1" to "Color:Color?18" with the colours as their
    // values (the last one, 1, opens the colour panel). With inIcons the
    // swatch pictures are attached now; otherwise the submenu waits in the
    // deferred lists until _UpdateDeferredColorMenus. A submenu of a menu
    // whose item has an identifier (inMenuID: "Style:Underline") takes it
    // before its own ("Style:Underline:Color", its items
    // "Style:Underline:Color:Color?1" ...).
    static void _AddMenuColor(ovak::VMenu* ioMenu, bool inIcons, const ovak::VString& inMenuID = ovak::VString());
    static void _AddMenuBackColor(ovak::VMenu* ioMenu, bool inIcons, const ovak::VString& inMenuID = ovak::VString());
    // Attaches the swatch pictures ("file:Images/Colors/FrontColor_<n>.png"
    // and "Color_<n>.png", read only from the application's Resources
    // folder) to every deferred colour submenu and empties both lists. A
    // picture that cannot be read is left out. Called when a form page
    // opens and after the shared submenus are built.
    static void _UpdateDeferredColorMenus();
    // How many colour submenus still wait for their swatches.
    static size_t GetDeferredColorMenuCount();
    // The submenus every area shares follow exact HTML rendering: when the
    // mode differs from the one they were built for, they are built again
    // for it (under their lock, released on every path; a menu an open
    // menu still holds lives on until it lets it go). Called at each
    // assembly and when an area takes the focus.
    static void _UpdateMenu(bool inShowHTMLWysiwyg);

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
    // The area's own items and the shared submenus, added to the root: the
    // document; the paragraph and a selected picture where they can be
    // changed; the section in the paged views; the pictures' refresh; then,
    // where the document can be changed, a new picture, the breaks (paged
    // views only) and the table actions that apply.
    void _AddMenuItemsEx(ovak::VMenu* ioMenu);
    // The characters' items that follow the area's own ones where they can
    // be changed: the last used fonts, the styles, the sizes, the text and
    // background colours.
    void _AddMenuTextItems(ovak::VMenu* ioMenu);
    // The style-sheet submenu of the paragraph menu (inNode 46) or of the
    // picture menu (47): the sheets to apply (through their actions) and to
    // delete, a new sheet and the update of the node's own one.
    void _AddMenuClass(ovak::VMenu& ioNode, int32_t inNode, ovak::VDocText* inDoc, int32_t inStart, int32_t inEnd);
    // The states of every "#" item of the menu, asked in one pass: enabled,
    // shown, checked, mixed and the titles only the document knows.
    void _UpdateMenuCommon(ovak::VMenu& ioMenu);
    // Bold and italic are disabled where a font of the characters the
    // menu examines has no such face.
    void _DisableMissingFaces(ovak::VMenu& ioMenu);
    // The kind of page (all, first, left, right) a body position of the
    // section is laid out on in the page view; all pages in the others.
    int32_t _PageKindAt(int32_t inPos, int32_t inSection);
    void _OnSelectedMenuItemEx(const ovak::VString& inID, const ovak::VMenuItem* inItem);
    // A swatch of the characters' colour or background: the first gives
    // black text or a transparent background, the last opens the colour
    // panel, the others colour the selection through its actions. A
    // swatch of the underline, line-through or shadow menu colours that
    // decoration: its first swatch gives an underline or line-through the
    // text's colour, a shadow grey; its last opens the panel for it.
    void _OnMenuColor(const ovak::VMenuItem* inItem);
    void _OnMenuBackColor(const ovak::VMenuItem* inItem);
    // A swatch of a border's or a background's colour (of the document, a
    // section, a paragraph or a picture): that node's colour through its
    // action; the first swatch gives a border none, a paragraph's or
    // picture's background none and the others white; the last opens the
    // colour panel for it. False for any other swatch.
    bool _OnMenuNodeColor(const ovak::VMenuItem* inItem);
    // A font of the last used fonts: given to the selection as one undo
    // step, and put first in the list of last used fonts.
    void _OnMenuLastUsedFont(const ovak::VMenuItem* inItem);
    // The style-sheet items of the paragraph and picture menus: a new sheet
    // from the styles at the selection (a picture's: its size) under a name
    // the user types (an invalid or taken name is refused with an alert),
    // the node's sheet made again from them once the user confirms, a
    // sheet deleted.
    void _OnMenuClassNew(bool inImage);
    void _OnMenuClassUpdate(bool inImage);
    void _OnMenuRemoveClass(const ovak::VMenuItem* inItem, bool inImage);
    // A length the user types, in whole points: false when the request is
    // cancelled, the answer is no whole number or its twips lie outside
    // [inMin, inMax]; true at once, nothing asked, unless ioTwips is
    // -1000000 (the custom entry).
    static bool _CondInputSizeCustom(int32_t& ioTwips, int32_t inMin, int32_t inMax);
    // The custom entry of a length submenu: the length asked, then the
    // action invoked with it.
    void _OnMenuSizeCustom(const char* inAction);
    // A picture file the user chooses replaces the selection, the
    // document keeping its bytes; a cancelled dialog changes nothing.
    void _InsertImage();
    // A bookmark of the document: its range is selected (also in an area
    // that cannot be entered).
    void _OnMenuBookmarks(const ovak::VMenuItem* inItem);
    // A page margin of the document menu given to every section (outside
    // the embedded view), one undo step; and the marks of those entries,
    // from the first section's page margins.
    void _OnMenuAllSectionsMargin(const ovak::VString& inID, const ovak::VMenuItem* inItem);
    void _UpdateAllSectionsMargins(ovak::VMenu& ioMenu);
    // The tab stops of the selection's paragraphs: their distance (a custom
    // one of at least a twip; none is half an inch) or their kind, one
    // undo step; and the marks of those entries, from the paragraph at the
    // selection start.
    void _OnMenuParaTab(const ovak::VString& inID, const ovak::VMenuItem* inItem);
    void _UpdateParaTabs(ovak::VMenu& ioMenu);
    // The start number of the selection's lists as the user types it (a
    // whole number up to 9999); a cancelled request changes nothing.
    void _OnMenuListStartNumber();
    // The section of the selection named as the user types it (on one
    // line, blanks around it dropped); an unchanged name or a cancelled
    // request changes nothing.
    void _OnMenuRenameSection();
    // The section's header or footer removed.
    void _OnMenuRemoveHeaderOrFooter(bool inHeader);
    // The identifiers no item has: "SelectAll", "Undo" and "Redo"; any
    // other does nothing.
    void _doSpecialCommandID(const ovak::VString& inID);
    // The view edits the header (1) or footer (2) of the caret's page.
    void _SetFocusToPageFlow(int32_t inFlow);

private:
    // A change of the area's document as one undo step of its view; the
    // area is marked edited when the view's stamp moved. False when
    // nothing changed.
    bool _ChangeDocument(const std::function<void(ovak::VDocText&)>& inChange);

    VFormObject_Write* fArea;
    // The menu being assembled is neither read-only nor for a dimmed area.
    bool fEditable = false;
    // The kind of page (ePageSection) of the selection's section the menu
    // was assembled for: its header and footer are those of that kind.
    int32_t fSectionPageKind = 0;
    ovak::VString fSimulatedCommand;
    std::vector<ovak::VString> fMixed;
};

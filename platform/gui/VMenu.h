// Menus and menu bars of the headless graphical layer, as objects in
// memory: items with a title, an application command code, a shortcut and
// enabled, checked and visible states; menus of items; a menu bar of
// menus, one of which the application shows; contextual menus built from
// a named definition. Showing a menu asks the scripted answers (a menu
// question) for the choice; a choice, scripted or real, takes one road
// (VMenuManager::PerformChoice): the item's or the menu's delegate, else
// the application's menu command dispatcher. Thread rule: main task only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VPictureData.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VMenu;
class VMenuItem;
class VMouseEvent;

// Counts the changes of every menu, item and menu bar (and the installed
// bar): a window system showing the menu bar compares it to know when to
// show the model again.
void TouchMenuModel();
uint64_t GetMenuModelStamp();

// Told of the item chosen in a menu it was given to; true when it took the
// choice (the command then goes no further).
class IMenuDelegate {
public:
    virtual ~IMenuDelegate() = default;
    virtual bool DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem) = 0;
};

// A chosen menu item as the application receives it.
struct VMenuCommand {
    OsType fCommand = 0;
    VString fCommandID;
    VString fTitle;
    int32_t fValue = 0;
    int32_t fIndex = -1;         // the item's index in its menu
    VMenu* fMenu = nullptr;      // valid during the call only
};

// The application's receiver of the menu commands that no delegate took.
class IMenuCommandDispatcher {
public:
    virtual ~IMenuCommandDispatcher() = default;
    virtual bool DispatchMenuCommand(const VMenuCommand& inCommand) = 0;
};

class VMenuItem {
public:
    VMenuItem(const VString& inTitle, OsType inCommand = 0, const VString& inShortcut = VString())
        : fTitle(inTitle), fCommand(inCommand), fShortcut(inShortcut)
    {
    }
    const VString& GetTitle() const { return fTitle; }
    void SetTitle(const VString& inTitle)
    {
        fTitle = inTitle;
        TouchMenuModel();
    }
    OsType GetCommand() const { return fCommand; }
    const VString& GetShortcut() const { return fShortcut; }
    // Whether the shortcut is typed with Shift as well as Command (an item
    // without it also answers Command+Shift when no item asks for Shift).
    bool IsShortcutShifted() const { return fShortcutShifted; }
    void SetShortcut(const VString& inShortcut, bool inShifted = false)
    {
        fShortcut = inShortcut;
        fShortcutShifted = inShifted;
        TouchMenuModel();
    }
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool inOn)
    {
        fEnabled = inOn;
        TouchMenuModel();
    }
    bool IsChecked() const { return fChecked; }
    void SetChecked(bool inOn)
    {
        fChecked = inOn;
        TouchMenuModel();
    }
    // A mark that the item's value holds for part of what the menu stands
    // for only (a selection of several values); shown beside the check.
    bool IsMixed() const { return fMixed; }
    void SetMixed(bool inOn)
    {
        fMixed = inOn;
        TouchMenuModel();
    }
    bool IsSeparator() const { return fTitle.GetLength() == 1 && fTitle[0] == u'-'; }
    VMenu* GetSubMenu() const { return fSubMenu.Get(); }
    void SetSubMenu(VMenu* inMenu);
    // A number the creator attaches to the item (e.g. a command number).
    int32_t GetValue() const { return fValue; }
    void SetValue(int32_t inValue)
    {
        fValue = inValue;
        TouchMenuModel();
    }
    // A text the creator attaches to the item (a font name, a class name).
    const VString& GetStringValue() const { return fStringValue; }
    void SetStringValue(const VString& inValue)
    {
        fStringValue = inValue;
        TouchMenuModel();
    }
    // The small picture shown before the title (null: none; retained).
    VPictureData* GetIcon() const { return fIcon.Get(); }
    void SetIcon(VPictureData* inIcon);
    // The command identifier of an item built by code (e.g. "field").
    const VString& GetCommandID() const { return fCommandID; }
    void SetCommandID(const VString& inID)
    {
        fCommandID = inID;
        TouchMenuModel();
    }
    // A hidden item is not shown and cannot be chosen.
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inOn)
    {
        fVisible = inOn;
        TouchMenuModel();
    }
    // The delegate told of this item's choice before the menu's (not owned).
    IMenuDelegate* GetDelegate() const { return fDelegate; }
    void SetDelegate(IMenuDelegate* inDelegate) { fDelegate = inDelegate; }
    // In a contextual menu definition: the tag the menu must hold for the
    // item to be shown (empty: always shown).
    const VString& GetTag() const { return fTag; }
    void SetTag(const VString& inTag) { fTag = inTag; }
    // Whether a user could choose it: enabled, visible, not a separator.
    bool IsChoosable() const { return fEnabled && fVisible && !IsSeparator(); }
    // The item's own style over the menu's font: bits 1 bold, 2 italic,
    // 4 underline (0: the menu's font as it is).
    int32_t GetFontStyle() const { return fFontStyle; }
    void SetFontStyle(int32_t inStyle)
    {
        fFontStyle = inStyle;
        TouchMenuModel();
    }
    // Item kinds: 0 a text item, 9 a picture item.
    enum : int32_t { kKind_Text = 0, kKind_Picture = 9 };
    int32_t GetKind() const { return fPictureCells > 0 ? kKind_Picture : kKind_Text; }
    // A picture item shows its picture (may be null) cut into rows ×
    // columns cells (each at least 1) with the margins around it; choosing
    // it chooses a cell: the delegates receive the cell's number, from 1,
    // row by row, as the index.
    void SetPictureGrid(VPictureData* inPicture, int32_t inRows, int32_t inColumns, int32_t inHorizontalMargin,
                        int32_t inVerticalMargin);
    VPictureData* GetPicture() const { return fPicture.Get(); }
    int32_t GetPictureRows() const { return fPictureRows; }
    int32_t GetPictureColumns() const { return fPictureColumns; }
    int32_t GetPictureCellCount() const { return fPictureCells; }
    int32_t GetHorizontalMargin() const { return fHorizontalMargin; }
    int32_t GetVerticalMargin() const { return fVerticalMargin; }

private:
    VString fTitle;
    OsType fCommand;
    VString fShortcut;
    bool fShortcutShifted = false;
    bool fEnabled = true;
    bool fChecked = false;
    bool fMixed = false;
    VRefPtr<VMenu> fSubMenu;
    int32_t fValue = 0;
    VString fStringValue;
    VRefPtr<VPictureData> fIcon;
    VString fCommandID;
    bool fVisible = true;
    IMenuDelegate* fDelegate = nullptr;
    VString fTag;
    int32_t fFontStyle = 0;
    VRefPtr<VPictureData> fPicture;
    int32_t fPictureRows = 0, fPictureColumns = 0, fPictureCells = 0;
    int32_t fHorizontalMargin = 0, fVerticalMargin = 0;
};

class VMenu : public VObject, public IRefCountable {
public:
    explicit VMenu(const VString& inTitle) : fTitle(inTitle) {}
    const VString& GetTitle() const { return fTitle; }
    size_t GetCount() const { return fItems.size(); }
    VMenuItem* GetItem(size_t inIndex) { return inIndex < fItems.size() ? &fItems[inIndex] : nullptr; }
    VMenuItem& Append(const VMenuItem& inItem);
    void Insert(size_t inIndex, const VMenuItem& inItem);   // past the end appends
    void Remove(size_t inIndex);                             // nothing past the end
    void Clear()
    {
        fItems.clear();
        TouchMenuModel();
    }
    // The first item of a command code, searching submenus too; null when none.
    VMenuItem* FindItemByCommand(OsType inCommand);
    // The first item of a command identifier, searching submenus too.
    VMenuItem* FindItemByCommandID(const VString& inID);
    // The index of the first item with that title in this menu, or -1.
    int32_t FindItemByTitle(const VString& inTitle) const;

    // The delegate told of choices in this menu (not owned; items may have their own).
    IMenuDelegate* GetDelegate() const { return fDelegate; }
    void SetDelegate(IMenuDelegate* inDelegate) { fDelegate = inDelegate; }

    // How a pop-up shows (kept for the window-system backend).
    void SetTextColor(const VColor& inColor) { fTextColor = inColor; }
    const VColor& GetTextColor() const { return fTextColor; }
    void SetAlignment(int32_t inAlignment) { fAlignment = inAlignment; }   // 0 left, 1 centre, 2 right
    int32_t GetAlignment() const { return fAlignment; }
    void SetExcludedRect(const VRect& inRect) { fExcludedRect = inRect; }   // global
    const VRect& GetExcludedRect() const { return fExcludedRect; }
    void SetMinimumWidth(double inWidth) { fMinimumWidth = inWidth; }
    double GetMinimumWidth() const { return fMinimumWidth; }
    // The font the items show in (empty name: the system's menu font).
    void SetFont(const VString& inName, double inSize)
    {
        fFontName = inName;
        fFontSize = inSize;
    }
    const VString& GetFontName() const { return fFontName; }
    double GetFontSize() const { return fFontSize; }
    // A hidden menu of a menu bar shows no title there and cannot be
    // opened (its items stay, so their commands keep their states).
    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inOn)
    {
        if (fVisible == inOn)
            return;
        fVisible = inOn;
        TouchMenuModel();
    }

    // Pops the menu up at a global point (inCurrentIndex: the item shown under
    // the point, -1 for none) and runs until the user chooses or cancels; the
    // choice takes the menu road before the call returns. Headless, the
    // choice is the next scripted menu answer (none: cancelled). A choice of
    // an item with a submenu shows the submenu in turn. The chosen item, or
    // null when cancelled; outMenu (optional) receives the menu that holds it.
    // The item is read again after the choice went its road: when the
    // delegate rebuilt the menu it is the item now at that place, or null.
    VMenuItem* TrackPopUp(const VPoint& inGlobal, const VWindow& inWindow = {}, int32_t inCurrentIndex = -1,
                          VMenu** outMenu = nullptr);

private:
    VString fTitle;
    std::vector<VMenuItem> fItems;
    IMenuDelegate* fDelegate = nullptr;
    VColor fTextColor;
    int32_t fAlignment = 0;
    VRect fExcludedRect;
    double fMinimumWidth = 0;
    VString fFontName;
    double fFontSize = 0;
    bool fVisible = true;
};

class VMenuBar : public VObject, public IRefCountable {
public:
    size_t GetCount() const { return fMenus.size(); }
    VMenu* GetMenu(size_t inIndex) const { return inIndex < fMenus.size() ? fMenus[inIndex].Get() : nullptr; }
    void Append(VMenu* inMenu);
    void Remove(size_t inIndex);
    void Clear()
    {
        fMenus.clear();
        TouchMenuModel();
    }
    VMenuItem* FindItemByCommand(OsType inCommand);
    VMenuItem* GetMenuItemByCommandID(const VString& inID);
    // The first menu whose title is inTitle (exactly), or null.
    VMenu* GetMenuByTitle(const VString& inTitle) const;

    // What a press on a menu title does: shows that menu (its index in the
    // bar) as a pop-up does and gives the chosen item, null when cancelled.
    VMenuItem* TrackMenu(size_t inIndex);

    // The menu bar shown by the application (retained), or null.
    static VMenuBar* GetInstalled();
    static void Install(VMenuBar* inBar);
    // The same, for a window (a window of its own menu bar is not kept
    // headless: every window shows the application's).
    static void SetCurrent(VMenuBar* inBar, const VWindow& /*inWindow*/) { Install(inBar); }

private:
    std::vector<VRefPtr<VMenu>> fMenus;
};

// A menu shown at a click, built from a named definition (a menu registered
// under that name with VMenuManager::RegisterDefinition; none: empty),
// adjusted by tags and by sets of item command identifiers before it shows:
// items whose tag neither the menu nor the menu manager holds are left out,
// hidden items are not shown,
// disabled ones cannot be chosen, checked ones are checked. Menus added
// under a placeholder identifier become the submenu of the item with that
// identifier, or are appended item by item when there is none.
class VContextualMenu : public VObject, public IRefCountable, private IMenuDelegate {
public:
    explicit VContextualMenu(const VString& inDefinitionName);
    ~VContextualMenu() override;

    const VString& GetName() const { return fName; }
    void AddTag(const VString& inTag) { fTags.insert(inTag.ToStdString()); }
    void RemoveTag(const VString& inTag) { fTags.erase(inTag.ToStdString()); }
    bool HasTag(const VString& inTag) const { return fTags.count(inTag.ToStdString()) != 0; }
    void AddDisabledItem(const VString& inID) { fDisabled.insert(inID.ToStdString()); }
    void AddCheckedItem(const VString& inID) { fChecked.insert(inID.ToStdString()); }
    void AddHiddenItem(const VString& inID) { fHidden.insert(inID.ToStdString()); }
    void AddMenu(const VString& inPlaceholderID, VMenu* inMenu);
    void SetAlternateTitle(const VString& inID, const VString& inTitle) { fTitles[inID.ToStdString()] = inTitle; }

    // The delegate to give to submenus built for this menu, so that their
    // choices end here too.
    IMenuDelegate* GetMenuDelegate() { return this; }
    // The menu as it would show now (a new menu, one reference).
    VMenu* CreateShownMenu() const;
    // Shows the menu at the event's point; true when an item was chosen.
    // inCurrentIndex: the item under the point (-1 none).
    bool Show(const VMouseEvent& inEvent, int32_t inCurrentIndex = -1);
    // The same at a global point.
    bool ShowAt(const VPoint& inGlobal, const VWindow& inWindow = {}, int32_t inCurrentIndex = -1);
    // The command identifier of the item chosen by the last Show; empty when none.
    const VString& GetSelectedCommandID() const { return fSelectedID; }
    // Its command code (0 when none or when it has none).
    OsType GetSelectedCommand() const { return fSelectedCommand; }

private:
    bool DoMenuItemSelected(int32_t inIndex, VMenuItem* inItem) override;
    void _Adjust(VMenu& ioMenu) const;
    VMenu* _CopyAdjusted(const VMenu& inMenu, int inDepth, int& ioBudget) const;

    VString fName;
    std::set<std::string> fTags;
    std::set<std::string> fDisabled;
    std::set<std::string> fChecked;
    std::set<std::string> fHidden;
    std::vector<std::pair<VString, VRefPtr<VMenu>>> fAdded;
    std::map<std::string, VString> fTitles;
    VString fSelectedID;
    OsType fSelectedCommand = 0;
};

// Application-wide menu services: the receiver of menu commands, the road
// of a choice, the menu tags that menu definitions test, contextual menu
// definitions by name, and unique menu numbers.
class VMenuManager {
public:
    static void SetCommandDispatcher(IMenuCommandDispatcher* inDispatcher);
    static IMenuCommandDispatcher* GetCommandDispatcher();

    // The road of a choice: the item's delegate, else the menu's, else the
    // command dispatcher (with the item's command). True when one took it.
    // A disabled, hidden or missing item goes nowhere (false). A picture
    // item goes only with one of its cells (from 1), which its delegates
    // receive as the index.
    static bool PerformChoice(VMenu& inMenu, int32_t inIndex, int32_t inCell = -1);

    static void AddTag(const VString& inTag);
    static void RemoveTag(const VString& inTag);
    static bool HasTag(const VString& inTag);

    // A menu registered under a name is copied by the contextual menus of
    // that name; null removes the name.
    static void RegisterDefinition(const VString& inName, VMenu* inMenu);
    static VMenu* RetainDefinition(const VString& inName);

    // A number no live menu has had (from 1).
    static int32_t FetchUniqueMenuID();

    // Forgets the dispatcher, the tags and the definitions (tests start here).
    static void Reset();
};

}  // namespace ovak

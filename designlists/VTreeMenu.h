// The menu model methods build and change: a VTreeMenu is a list of
// VTreeMenuItems, each with a title, an optional submenu and named typed
// values (its own attributes live in the same store under "8Z_" names);
// the VTreeMenuManager keeps menus by reference text (menus made by
// methods, the design's menu bars, their submenus) and the menu bar each
// process installed, and carries out the menu commands on them.
// Thread rule: the manager's tables are guarded by its lock; a menu is
// changed by the process that runs the command (the language's menus are
// changed from the main task's turn, one process at a time).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZActionUIStateCollection;
class V8ZDatabase;
class VJSONObject;
class VJSONValue;
class VMenuList;
class VTreeMenu;
class VValueBag;

// Names of the item attributes in the named store.
inline constexpr const char* kMenuItem_Checked = "8Z_checked";   // 0, 1, 2 (mixed)
inline constexpr const char* kMenuItem_Checkable = "8Z_checkable";
inline constexpr const char* kMenuItem_CheckedStr = "8Z_checkedStr";   // the mark character
inline constexpr const char* kMenuItem_Enable = "8Z_enable";
inline constexpr const char* kMenuItem_Style = "8Z_style";
inline constexpr const char* kMenuItem_Separator = "8Z_separator";
inline constexpr const char* kMenuItem_ProcName = "8Z_proc_name";
inline constexpr const char* kMenuItem_ItemRef = "8Z_item_ref";
// The shortcut as text; older items hold it as one UTF-16 code under
// kMenuItem_LegacyKey, read when the text is empty.
inline constexpr const char* kMenuItem_Key = "8Z_key_string";
inline constexpr const char* kMenuItem_LegacyKey = "8Z_key";
inline constexpr const char* kMenuItem_Modifiers = "8Z_modifiers";
inline constexpr const char* kMenuItem_Icon = "8Z_ItemIcon";
inline constexpr const char* kMenuItem_StandardAction = "8Z_standard_action";
inline constexpr const char* kMenuItem_StandardActionName = "8Z_standard_action_name";
// A number the program gives an item (the action it stands for).
inline constexpr const char* kMenuItem_CustomData = "8Z_custom_data_long";
// The item shows the system's font families as its submenu; the family
// named by the default is checked.
inline constexpr const char* kMenuItem_SystemFont = "8Z_system_font";
inline constexpr const char* kMenuItem_SystemFontDefault = "8Z_system_font_default";
inline constexpr const char* kMenuItem_ToolbarIconID = "8Z_ToolbarIconID";
inline constexpr const char* kMenuItem_AccessGroup = "8Z_access_group";
// The group allowed to change the item (older menus kept it per item).
inline constexpr const char* kMenuItem_Owner = "8Z_owner";
inline constexpr const char* kMenuItem_Visible = "8Z_visible";
// The item is drawn like its menu's other items (1, the default) rather
// than in a font of its own.
inline constexpr const char* kMenuItem_Uniform = "8Z_uniform";
inline constexpr const char* kMenuItem_StartNewProcess = "8Z_start_new_process";
inline constexpr const char* kMenuItem_ExecuteWithoutValidating = "8Z_execute_without_validating";
// The number of a stored menu the item opens as its submenu (0: none).
inline constexpr const char* kMenuItem_DistantChildrenID = "DistantChildrenID";
// On the shared items of a database's running menu list: the number of the
// stored menu the item stands for.
inline constexpr const char* kMenuItem_TempDistantID = "8z_tempdistantid";

// The menus a walk over submenus is inside, outermost first: a submenu
// already on the path links back and is not entered again.
using VTreeMenuPath = std::vector<const VTreeMenu*>;

// The deepest nesting of submenus the readers of the stored forms take;
// the levels above are kept.
inline constexpr int kTreeMenuMaxDepth = 256;

class VTreeMenuItem : public VObject, public IRefCountable {
public:
    using Value = std::variant<bool, int64_t, double, VString>;

    VTreeMenuItem() = default;
    explicit VTreeMenuItem(const VString& inTitle) : fTitle(inTitle) {}
    // A copy sharing the submenu.
    VTreeMenuItem* Clone() const;
    // A copy of the item; with inCopySubMenu its submenu is a copy of its
    // own at every depth (a submenu that opens a menu holding it is left
    // out, as are levels past kTreeMenuMaxDepth).
    static VTreeMenuItem* NewTreeMenuItem(const VTreeMenuItem& inSource, bool inCopySubMenu);
    static VTreeMenuItem* NewTreeMenuItem(const VTreeMenuItem& inSource, bool inCopySubMenu, VTreeMenuPath& ioPath);

    const VString& GetMenuItemTitle() const { return fTitle; }
    // A new title stamps the item when it differs from the old one.
    void SetMenuItemTitle(const VString& inTitle)
    {
        if (!fTitle.EqualToStringRaw(inTitle))
            Stamp();
        fTitle = inTitle;
    }
    // Sets the title from a text with the item marks, each found at its
    // first place (letters in any case) and taken out of the title: "<B",
    // "<I", "<U", "<O", "<S", "<C", "<E" add style bits 1 to 64; a title
    // that then begins with "-", or holds "(-", makes a separator; another
    // "(" disables the item; "!" and the character after it check the item
    // with the standard mark; "/K" before the last character gives the
    // shortcut K (Command). A title that begins with U+0001 is taken
    // literally, without that character.
    void SetMenuItemTitleWithMarks(const VString& inText);

    VTreeMenu* GetSubMenu() const { return fSubMenu.Get(); }
    void SetSubMenu(VTreeMenu* inMenu)
    {
        if (inMenu != fSubMenu.Get())
            Stamp();
        fSubMenu = inMenu;
    }
    bool HasSubMenu() const { return fSubMenu.Get() != nullptr; }

    // A property that shows in a platform menu stamps the item when it is
    // set (some whenever they are set, the others when their value
    // changes); other named values take no stamp.
    void SetNamed(std::string_view inName, Value inValue)
    {
        StampFor(inName, &inValue);
        fData[inName] = std::move(inValue);
    }
    const Value* FindNamed(std::string_view inName) const { return fData.find(inName); }
    void RemoveNamed(std::string_view inName)
    {
        StampFor(inName, nullptr);
        fData.erase(inName);
    }

    // Change stamps: a change that shows sets the need-rebuild flag and
    // takes the next number of the run. The item's last modification is
    // the larger of its own stamp and its submenu's (a submenu on ioPath,
    // one that holds the item, is not entered).
    bool GetNeedRebuild() const { return fNeedRebuild; }
    void SetNeedRebuild(bool inOn) { fNeedRebuild = inOn; }
    int32_t GetLastModificationCount() const;
    int32_t GetLastModificationCount(VTreeMenuPath& ioPath) const;
    void Stamp();
    int64_t GetLong(std::string_view inName, int64_t inDefault = 0) const;
    double GetReal(std::string_view inName, double inDefault = 0) const;
    bool GetBool(std::string_view inName, bool inDefault = false) const;
    VString GetText(std::string_view inName) const;

    // The item's properties. Flags are stored as the numbers 0 and 1 and
    // read as "is 1", so a flag of another value reads as off (and an
    // absent flag as its default).
    bool IsSeparator() const { return GetLong(kMenuItem_Separator) == 1; }
    bool IsEnabled() const { return GetLong(kMenuItem_Enable, 1) == 1; }
    void SetMenuItemEnable(bool inOn) { SetNamed(kMenuItem_Enable, int64_t(inOn ? 1 : 0)); }
    bool GetMenuItemCheckable() const { return GetLong(kMenuItem_Checkable) == 1; }
    int32_t GetCheckState() const { return int32_t(GetLong(kMenuItem_Checked)); }
    bool GetMenuItemVisible() const { return GetLong(kMenuItem_Visible, 1) == 1; }
    void SetMenuItemVisible(bool inOn) { SetNamed(kMenuItem_Visible, int64_t(inOn ? 1 : 0)); }
    bool GetMenuItemUniform() const { return GetLong(kMenuItem_Uniform, 1) == 1; }
    void SetMenuItemUniform(bool inOn) { SetNamed(kMenuItem_Uniform, int64_t(inOn ? 1 : 0)); }
    // The shortcut: the text form, else the character of the legacy code
    // (none for 0), else empty. Setting it writes the text form and clears
    // the legacy code.
    VString GetMenuItemKey() const;
    void SetMenuItemKey(const VString& inKey)
    {
        SetNamed(kMenuItem_Key, inKey);
        SetNamed(kMenuItem_LegacyKey, int64_t(0));
    }
    // Modifier bits of the shortcut: 1 shift, 2 option, 4 command, 8 control.
    int32_t GetMenuItemModifier() const { return int32_t(GetLong(kMenuItem_Modifiers)); }
    void SetMenuItemModifier(int32_t inBits) { SetNamed(kMenuItem_Modifiers, int64_t(inBits)); }
    // The group allowed to choose the item and the group that owns it.
    int32_t GetMenuItemCodePass() const { return int32_t(GetLong(kMenuItem_AccessGroup)); }
    void SetMenuItemCodePass(int32_t inGroup) { SetNamed(kMenuItem_AccessGroup, int64_t(inGroup)); }
    int32_t GetMenuItemModifPass() const { return int32_t(GetLong(kMenuItem_Owner)); }
    void SetMenuItemModifPass(int32_t inGroup) { SetNamed(kMenuItem_Owner, int64_t(inGroup)); }
    int32_t GetMenuItemIconID() const { return int32_t(GetLong(kMenuItem_ToolbarIconID)); }
    void SetMenuItemIconID(int32_t inIcon) { SetNamed(kMenuItem_ToolbarIconID, int64_t(inIcon)); }

    // The font of the item's text as the stored form of binary databases
    // keeps it (empty name and 0: the menu's).
    const VString& GetFontName() const { return fFontName; }
    int32_t GetFontSize() const { return fFontSize; }
    int32_t GetFontStyle() const { return fFontStyle; }
    void SetFont(const VString& inName, int32_t inSize, int32_t inStyle)
    {
        fFontName = inName;
        fFontSize = inSize;
        fFontStyle = inStyle;
    }
    // 0 none; 1 checked with the mark (U+0012 when empty); 2 mixed. Nothing
    // changes on a separator; a state other than 0 makes the item checkable.
    void SetMark(int32_t inState, const VString& inMark);

    void SetMenuItemCustomData(int64_t inData) { SetNamed(kMenuItem_CustomData, inData); }
    int64_t GetMenuItemCustomData() const { return GetLong(kMenuItem_CustomData); }
    void SetMenuItemCheckable(bool inOn) { SetNamed(kMenuItem_Checkable, int64_t(inOn ? 1 : 0)); }
    void SetMenuItemChecked(bool inOn) { SetNamed(kMenuItem_Checked, int64_t(inOn ? 1 : 0)); }
    void SetMenuItemSeparatorFlag(bool inOn) { SetNamed(kMenuItem_Separator, int64_t(inOn ? 1 : 0)); }
    void SetMenuItemSystemFontFlag(bool inOn) { SetNamed(kMenuItem_SystemFont, int64_t(inOn ? 1 : 0)); }
    bool GetMenuItemSystemFontFlag() const { return GetBool(kMenuItem_SystemFont); }
    void SetMenuItemSystemFontDefault(const VString& inName) { SetNamed(kMenuItem_SystemFontDefault, inName); }
    int32_t GetDistantMenuID() const { return int32_t(GetLong(kMenuItem_DistantChildrenID)); }
    void SetDistantMenuID(int32_t inID) { SetNamed(kMenuItem_DistantChildrenID, int64_t(inID)); }

    // Reads the stored form of an item (a "MenuItem" bag): its title, tool
    // bar icon, icon URL and the named values of its "CustomData" element,
    // and with inLoadSubMenus the submenu of its "Menu" element. Legacy
    // forms are brought up to date: a numeric shortcut becomes its
    // character, access groups up to 15000 move above it.
    // A "Menu" element nested deeper than kTreeMenuMaxDepth is not read
    // (the menu is logged as damaged).
    void LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus, int inDepth = 0);
    // Reads the JSON form of an item (a project's menus file): only the
    // keys present change the item. A "link" to a stored menu wins over
    // an inline "subMenu". A value that is not an object changes nothing.
    // A "subMenu" nested deeper than kTreeMenuMaxDepth is not read.
    void LoadFromJSON(const VJSONValue& inValue, int inDepth = 0);
    // Writes the stored form of the item: its title, tool bar icon and icon
    // URL, a "CustomData" element with its named values, and its submenu as
    // a "Menu" element unless the item links to a stored menu by number
    // (the link stands for the submenu). A submenu on ioPath (one that
    // holds the item) is left out and logged.
    void SaveToBag(VValueBag& ioBag) const;
    void SaveToBag(VValueBag& ioBag, VTreeMenuPath& ioPath) const;
    // Writes the JSON form of the item (an object holding only the keys
    // that differ from a new item), its submenu inline unless it links to
    // a stored menu; a submenu on ioPath is left out and logged.
    void SaveToJSON(VJSONValue& outValue) const;
    void SaveToJSON(VJSONValue& outValue, VTreeMenuPath& ioPath) const;

private:
    void StampFor(std::string_view inName, const Value* inNewValue);

    VString fTitle;
    bool fNeedRebuild = true;
    int32_t fStamp = 0;
    VString fFontName;
    int32_t fFontSize = 0;
    int32_t fFontStyle = 0;
    VRefPtr<VTreeMenu> fSubMenu;
    // The named values in the order of their names (the stored form writes
    // them so). An item has a dozen at most: a sorted vector takes one block
    // where a tree took one per value.
    class NamedValues {
    public:
        using Entry = std::pair<std::string, Value>;
        static constexpr size_t kTypicalCount = 6;
        const Value* find(std::string_view inName) const
        {
            auto found = _LowerBound(inName);
            return found != fEntries.end() && found->first == inName ? &found->second : nullptr;
        }
        Value& operator[](std::string_view inName)
        {
            auto found = _LowerBound(inName);
            if (found == fEntries.end() || found->first != inName) {
                if (fEntries.capacity() == 0) {
                    // Room for what most items hold, in one block.
                    fEntries.reserve(kTypicalCount);
                    found = _LowerBound(inName);
                }
                found = fEntries.emplace(found, std::string(inName), Value());
            }
            return found->second;
        }
        void erase(std::string_view inName)
        {
            auto found = _LowerBound(inName);
            if (found != fEntries.end() && found->first == inName)
                fEntries.erase(found);
        }
        void clear() { fEntries.clear(); }
        bool empty() const { return fEntries.empty(); }
        std::vector<Entry>::const_iterator begin() const { return fEntries.begin(); }
        std::vector<Entry>::const_iterator end() const { return fEntries.end(); }

    private:
        std::vector<Entry>::const_iterator _LowerBound(std::string_view inName) const
        {
            return std::lower_bound(fEntries.begin(), fEntries.end(), inName,
                                    [](const Entry& inEntry, std::string_view inKey) { return inEntry.first < inKey; });
        }
        std::vector<Entry>::iterator _LowerBound(std::string_view inName)
        {
            return std::lower_bound(fEntries.begin(), fEntries.end(), inName,
                                    [](const Entry& inEntry, std::string_view inKey) { return inEntry.first < inKey; });
        }
        std::vector<Entry> fEntries;
    };
    NamedValues fData;
};

class VTreeMenu : public VObject, public IRefCountable {
public:
    explicit VTreeMenu(int inID = 0) : fID(inID) {}
    // A menu that goes leaves the manager's registry with its reference.
    void DoOnRefCountZero() override;
    // A copy of the menu (its numbers, names and picture) with copies of
    // its items, their submenus copied too with inCopySubMenus. Not kept.
    static VTreeMenu* NewTreeMenu(const VTreeMenu& inSource, bool inCopySubMenus);
    static VTreeMenu* NewTreeMenu(const VTreeMenu& inSource, bool inCopySubMenus, VTreeMenuPath& ioPath);
    int Get8ZID() const { return fID; }
    void Set8ZID(int inID) { fID = inID; }
    // The reference the manager keeps the menu under (empty: not kept).
    const VString& GetReference() const { return fReference; }
    void SetReference(const VString& inReference) { fReference = inReference; }
    // The menu's shared name, its title.
    const VString& GetName() const { return fName; }
    // A new name stamps the menu (it titles the menu where its item has
    // no title).
    void SetName(const VString& inName)
    {
        if (!fName.EqualToStringRaw(inName))
            Stamp();
        fName = inName;
    }
    // A number the program gives the menu (what its items' numbers mean).
    void SetMenuCustomData(int64_t inData) { fCustomData = inData; }
    int64_t GetMenuCustomData() const { return fCustomData; }
    // The number and name of a stored menu, as items link to it.
    int32_t GetMenuDistantID() const { return fDistantID; }
    void SetMenuDistantID(int32_t inID) { fDistantID = inID; }
    const VString& GetMenuDistantName() const { return fDistantName; }
    void SetMenuDistantName(const VString& inName) { fDistantName = inName; }
    // The picture URL of a menu bar (empty when none).
    const VString& GetMenuBarPictureURL() const { return fPictureURL; }

    // Appends the items of the stored form of a menu (a menu's bag: its
    // custom integer, its "CustomData" element with its number, name and
    // picture, and one "MenuItem" element per item).
    void LoadFromBag(const VValueBag& inBag, bool inLoadSubMenus, int inDepth = 0);
    // Appends the items of the JSON form of a menu: a bar's "id" (read
    // only as a bar) and "name", a menu's "link" (its number as items link
    // to it) and "title", its "picture" and its "items".
    void LoadFromJSON(const VJSONValue& inValue, bool inIsBar, int inDepth = 0);
    // The stored form of the menu: its custom integer, a "CustomData"
    // element with its numbers, name and picture (when it has any), and one
    // "MenuItem" element per item.
    void SaveToBag(VValueBag& ioBag) const;
    void SaveToBag(VValueBag& ioBag, VTreeMenuPath& ioPath) const;
    // The JSON form of the menu, as a menu bar (its "id" and "name") or as
    // a menu (its "title"); "items" is always written.
    void SaveToJSON(VJSONValue& outValue, bool inIsBar) const;
    void SaveToJSON(VJSONValue& outValue, bool inIsBar, VTreeMenuPath& ioPath) const;

    // One log line for a submenu link that a walk found leading back to a
    // menu on its path (inWhat names the walk); the link is left
    // unresolved there. And one for a stored menu nested too deep.
    static void LogCyclicLink(const VTreeMenu& inMenu, const char* inWhat);
    static void LogDamagedMenu(const char* inWhat);
    // Whether the menu is on the path.
    static bool IsOnPath(const VTreeMenuPath& inPath, const VTreeMenu* inMenu)
    {
        for (const VTreeMenu* menu : inPath)
            if (menu == inMenu)
                return true;
        return false;
    }

    // The number of the resource that holds a stored menu bar (0: none
    // given; the bar's own number then stands for it).
    int32_t GetResourceID() const { return fResourceID != 0 ? fResourceID : fID; }
    void SetResourceID(int32_t inID) { fResourceID = inID; }

    int32_t GetMenuItemCount() const { return int32_t(fItems.size()); }
    // The item at a 1-based position, or null.
    VTreeMenuItem* GetMenuItemAt(int32_t inPosition) const
    {
        return inPosition >= 1 && inPosition <= GetMenuItemCount() ? fItems[size_t(inPosition - 1)].Get() : nullptr;
    }
    // Inserts after the item at inAfter (0: first; past the end: last); the
    // new item becomes the one added last. Its position.
    int32_t InsertMenuItem(int32_t inAfter, VTreeMenuItem* inItem);
    // Change stamps of the menu: adding, removing and replacing items stamp
    // it. Its last modification is the largest of its own stamp and its
    // items' (submenus included, each entered once on a path). Setting the
    // need-rebuild flag sets it on the menu, its items and their submenus.
    static int32_t GetAndIncrementModificationCount();
    int32_t GetLastModificationCount() const;
    int32_t GetLastModificationCount(VTreeMenuPath& ioPath) const;
    bool GetNeedRebuild() const { return fNeedRebuild; }
    void SetNeedRebuild(bool inOn);
    void SetNeedRebuild(bool inOn, VTreeMenuPath& ioPath);
    void RemoveMenuItemAt(int32_t inPosition);
    // Puts the item in place of the one at a position (nothing out of range).
    void ReplaceMenuItemAt(int32_t inPosition, VTreeMenuItem* inItem);
    int32_t GetLastAddedPosition() const { return fLastAdded; }
    // A copy with copies of the items (sharing their submenus), not kept.
    VTreeMenu* Clone() const;
    // A menu holding the very items of this one (its numbers, names and
    // picture copied), not kept.
    VTreeMenu* CloneSharingItems() const;

private:
    void Stamp()
    {
        fNeedRebuild = true;
        fStamp = GetAndIncrementModificationCount();
    }

    int fID;
    bool fNeedRebuild = true;
    int32_t fStamp = 0;
    VString fReference;
    VString fName;
    std::vector<VRefPtr<VTreeMenuItem>> fItems;
    int32_t fLastAdded = 0;
    int64_t fCustomData = 0;
    int32_t fDistantID = 0;
    VString fDistantName;
    VString fPictureURL;
    int32_t fResourceID = 0;
};

// The menus by reference and the menu bar of each process, one manager for
// the application. Every menu with a reference is registered under it
// while it exists; the kept menus are those held on behalf of methods and
// of the design lists (a menu made by a command lives while it is kept or
// while a process shows it).
class VTreeMenuManager {
public:
    static VTreeMenuManager* GetTreeMenuManager();
    ~VTreeMenuManager();
    // At quit: lets go of every kept menu, running menu list and last
    // selection while the application is still whole (a menu still held
    // elsewhere stays registered until it goes). The count of references
    // goes on, so none is handed out again; a second call finds nothing.
    void Dispose();

    // A new menu reference: "|MR|" and the next number of the run on twelve
    // digits; never handed out twice in a run.
    VString FetchNewTreeMenuRef();
    // Registers the menu under the reference and keeps it (null stops
    // keeping the menu of the reference).
    void SetVTreeMenu(const VString& inReference, VTreeMenu* inMenu);
    // Stops keeping the menu of the reference and takes the reference out
    // of the registry (a design list dropped: its references name nothing).
    void RemoveVTreeMenu(const VString& inReference);
    // Stops keeping the menu of the reference: it stays registered while
    // something else (a process's menu bar) holds it.
    void ForgetVTreeMenu(const VString& inReference);
    void Command8Z_ReleaseMenu(const VString& inReference) { ForgetVTreeMenu(inReference); }
    // The registered menu of a reference (retained), or null.
    VTreeMenu* GetVTreeMenu(const VString& inReference) const;
    // Called by a menu that goes: its reference is free again (unless
    // another menu took it meanwhile).
    void UnregisterMenu(const VTreeMenu* inMenu);

    // A new kept menu, empty or a copy of the menu of inSource (a
    // registered reference): with copies of its items, or with
    // inShareItems its very items. Its new reference, empty when the source
    // is unknown.
    VString Command8Z_CreateMenu(const VString& inSource, bool inShareItems = false);
    // The menu a (reference, number) pair designates for a process (a
    // process number of 1 or more): the kept menu of a non-empty reference;
    // else the process's menu bar (number below 0) or a menu of its bars:
    // 1 to N the N menus of the menu bar, N+1 to 2048 those of the extra
    // menu bar after them, 2049 on the extra menu bar's menus from its
    // first (2048 plus the position). Retained, or null.
    VTreeMenu* GetTreeMenuFromParameters(const VString& inReference, int32_t inNumber, int32_t inProcess) const;
    // The menu and item a choice names in the process's bars (the menu
    // number as above, the item's position in it): the menu chosen last
    // when the choice is the process's last selection (a nested menu),
    // else the menu of that number. Null when there is no such item. A
    // choice made by a shortcut or a system command (inNotFromShortcut
    // false) names a menu of the bar itself: the last selection is not
    // looked at.
    VTreeMenuItem* GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, int32_t inProcess,
                                        VRefPtr<VTreeMenu>* outMenu = nullptr, bool inNotFromShortcut = true) const;
    // The item of the process's menu bar (an item of one of its menus)
    // whose item reference is inCommandID; when there is none and
    // inShortcut is not empty, the item with that shortcut and the
    // standard modifiers. Its menu's and its own positions; false when
    // there is no such item.
    bool FindMenuBarItemForCommand(int32_t inProcess, const VString& inCommandID, const VString& inShortcut,
                                   int32_t& outMenu, int32_t& outItem) const;
    // -1 gives the position of the item added last (0 when none), other
    // numbers stay.
    static int32_t GetMenuItemPos(const VTreeMenu& inMenu, int32_t inNumber);
    // Inserts the text after the item inAfter: split at ";" into several
    // items (only the first receives the submenu) or as one item; with the
    // marks read or the titles taken as they are. False for an unknown menu.
    bool Command8Z_InsertMenuItem(VTreeMenu* inMenu, const VString& inText, int32_t inAfter,
                                  const VString& inSubMenuReference, bool inSplit, bool inWithMarks);
    // The menu bar a process installed: its reference, empty when none;
    // and the extra menu bar a form of the process added.
    VString GetProcessMenuBarReference(int32_t inProcess) const;
    VString GetProcessExtraMenuBarReference(int32_t inProcess) const;

    // Installs a menu bar in a process (-1: the current one). A number
    // above 0 is a menu bar of the database: without inKeep it is built
    // again from its design (so what commands changed in it is reset) and
    // every other process that shows it, or a menu it shares, gets the new
    // bar; with inKeep the database's running copy is shown as it is. With
    // number 0 the text is a menu bar's name in the design (then installed
    // by its number) or the reference of a menu. True also for a process
    // that does not exist (nothing changes); false when there is no such
    // menu bar.
    bool Command8Z_MenuBar(const VString& inText, int32_t inNumber, int32_t inProcess, bool inKeep,
                           V8ZDatabase* inDatabase);
    // The extra menu bar of a process (-1: the current one): the kept menu
    // of a non-empty reference, else the database's menu bar of that
    // number (built again from its design when forced); with an empty
    // reference and number 0 the extra menu bar is removed. Without
    // inForce a request for the extra menu bar the process already shows
    // changes nothing. True when the process's bars changed; the
    // application shows the front process's bars again.
    bool Command8Z_ExtraMenuBar(const VString& inReference, int32_t inNumber, bool inForce, int32_t inProcess,
                                V8ZDatabase* inDatabase);
    // Whether a process shows the menu bar of that number, as its menu bar
    // or its extra menu bar.
    bool IsExtramenuBarUsed(int32_t inNumber) const;

    // The running copy of a database's menus and menu bars, in which the
    // items of one linked menu are one item shared by every bar. Built
    // whole the first time; after that, without inKeepExisting, the bars
    // of that number are copied again from the design. Dropped with the
    // database's design lists.
    void BuildMenuList(V8ZDatabase* inDatabase, int32_t inNumber, bool inKeepExisting);
    VMenuList* RetainRuntimeMenuList(V8ZDatabase* inDatabase) const;
    void ReleaseMenuList(V8ZDatabase* inDatabase);
    // A bar just installed in inProcess under inNumber, carried to the
    // other live processes: those showing that number get the very same
    // menu; the others get its items in place of theirs that open the
    // same stored menu. And the processes whose extra menu bar has that
    // number get it installed again.
    void MAJOtherProcessMenuBar(VTreeMenu* inMenu, int32_t inNumber, int32_t inProcess, V8ZDatabase* inDatabase);
    void MAJOtherProcessExtraMenuBar(int32_t inNumber, int32_t inProcess, V8ZDatabase* inDatabase);
    void ForgetProcess(int32_t inProcess);

    // The item chosen last in a menu bar of the process (the bar's
    // reference, the menu's position in it and the item's position).
    struct Selection {
        VString fMenuReference;
        int32_t fMenuPosition = 0;
        int32_t fItemPosition = 0;
        VString fItemReference;
    };
    void SetLastSelection(int32_t inProcess, const Selection& inSelection);
    bool GetLastSelection(int32_t inProcess, Selection& outSelection) const;
    // Where a chosen menu sits in the process's bars: the position of the
    // first top-level item of its menu bar whose submenu is that very menu
    // (1 to N), else 2048 plus the position of such an item in its extra
    // menu bar, else 0 (a menu nested deeper, or one the bars do not show).
    // outMenuReference receives the menu's reference and, when a position
    // was found, outItemReference that of its item inItem. Without a menu
    // (null) the answer is 0 and the outputs stay as they are.
    int32_t GetMenuSelectedInfo(int32_t inProcess, const VTreeMenu* inMenu, int32_t inItem, VString& outItemReference,
                                VString& outMenuReference) const;

    // Pop-up menus follow the standard actions their items carry.
    // The action names of the menu's items and of their submenus at every
    // depth (empty names left out; a submenu leading back is not entered).
    static void _GetExposedActions(V8ZActionUIStateCollection& ioActions, const VTreeMenu* inMenu);
    // Brings each item of the menu and of its submenus in line with the
    // state of its action: enabled (unless the action is deactivable),
    // checked, visible, mixed and titled as the action says; an item whose
    // action has no state is left as it is. Separators show only between
    // visible items, a submenu's item only when the submenu shows an item.
    // "quit" and "databaseSettings" are hidden, and during a pop-up so is
    // every disabled item. True when an item changed; outHasVisible tells
    // whether an item of the menu shows.
    bool _UpdateExposedActions(VTreeMenu* inMenu, const V8ZActionUIStateCollection& inActions, bool& outHasVisible);
    // A new description of the menu (the caller owns it): {"type":"menu",
    // "nbitems", "items":[{"type":"menuitem","title","enabled","status",
    // "visible","action"[,"submenu"]}]}, a submenu described alike with
    // "type" "submenu"; none gives a menu without items.
    static VJSONObject* CreateJSONMenuObject(const VTreeMenu* inMenu);
    // True between the update of a pop-up menu and the return of the shown
    // menu.
    void SetPopUpUpdating(bool inOn) { fPopUpUpdating.store(inOn); }
    bool IsPopUpUpdating() const { return fPopUpUpdating.load(); }

private:
    bool _UpdateExposedActions(VTreeMenu* inMenu, const V8ZActionUIStateCollection& inActions, bool& outHasVisible,
                               VTreeMenuPath& ioPath);

    // Copies a design bar for the running list: each item that opens a
    // stored menu becomes the one item ioShared holds for that menu.
    VTreeMenu* CopyDesignBar(const VTreeMenu& inBar, std::map<int32_t, VRefPtr<VTreeMenuItem>>& ioShared,
                             bool inMarkShared) const;

    mutable std::mutex fMutex;
    std::map<std::string, VTreeMenu*> fRegistered;   // not owned
    // The references each menu was registered under (left when it goes).
    std::multimap<const VTreeMenu*, std::string> fKeysOf;
    std::map<std::string, VRefPtr<VTreeMenu>> fKept;
    std::map<V8ZDatabase*, VRefPtr<VMenuList>> fRuntimeLists;
    std::map<int32_t, Selection> fSelections;
    uint64_t fCounter = 0;
    std::atomic<bool> fPopUpUpdating{false};
};

}   // namespace ovak

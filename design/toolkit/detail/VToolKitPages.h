// The pages of the toolbox window, each the delegate of its built-in
// dialog: users and groups (with the export and import of all of them),
// menus, the picture library, help tips, choice lists, style sheets,
// entry filters and the Resources folder.
// Thread rule: as ToolKit (the process that opened the toolbox).
#pragma once

#include <cstdint>

#include "design/toolkit/VToolKit.h"
#include <memory>
#include <utility>
#include <vector>

#include "design/resourcefolder/VResourceFolderModel.h"
#include "forms/objects/VAdvancedChooser.h"
#include "opening/menus/V8ZShortcutModifiers.h"
#include "design/toolkit/detail/VNewPictureDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VUUID.h"

namespace ovak {

class VEnumManager;
class VFilterManager;
class VMenuList;
class VPicture;
class VPictureLibrary;
class VScrap;
class VValueBag;
class VMouseEvent;
class VSecurityManager;
class VStyleSheetManager_resource;
class VTipsManager;
class VTreeMenu;
class VTreeMenuItem;

// The change notices a remote client sends to its server, by page.
enum : int32_t {
    kToolKitNotice_Users = 0x70000,
    kToolKitNotice_Groups = 0x70001,
    kToolKitNotice_Menus = 0x70002,
    kToolKitNotice_StyleSheets = 0x70005,
    kToolKitNotice_Filters = 0x70006,
};

// Pages 1 and 2: the users and the groups. The page lock is the
// users-and-groups lock of the security manager, lent to the language
// context of the dialog's process while the dialog lives, so that the
// form's user and group commands may change them.
class ToolKitUsersGroups : public ToolKit {
public:
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

    // The exported file: the security manager's block of users and groups,
    // at the path given the extension "8UG", created readable by its owner
    // only (it holds password digests). False when nothing was written.
    [[nodiscard]] bool ExportTo(const VFilePath& inPath);
    // The users and groups of an exported file; false when it cannot be
    // read or its block is refused (nothing is then replaced).
    [[nodiscard]] bool ImportFrom(const VFilePath& inPath);

    // The read-only variable of the page.
    virtual const char* GetReadOnlyVariable() const = 0;

protected:
    void _SetReadOnly();
    void _Export();
    void _Import();
    // Whether a new user or group (inWhat) may be added under the name
    // given: the page editable, the current user the designer or an
    // administrator, the name not empty once trimmed (outName). outWhy
    // says why not.
    // Shows the users (or groups) of both sets in the page's name, number
    // and selection arrays.
    void _FillList(bool inGroups, const char* inNames, const char* inIDs, const char* inSelection);
    [[nodiscard]] bool _MayAdd(const VString& inName, const char* inWhat, VString& outName, VString& outWhy);
    // Whether users or groups (inWhat, plural) may be changed here: the
    // page editable and the current user the designer or an administrator.
    [[nodiscard]] bool _MayChange(const char* inWhat, VString& outWhy);

    VSecurityManager* fManager = nullptr;   // one reference while the page lives
    bool fLent = false;

public:
    ~ToolKitUsersGroups() override;
};

// The users page's form lists the users ("bat_users", their numbers in
// "bat_userIDs") and adds one from its name and password entries
// ("bat_bAddUser"); "bat_vMessage" says why an addition was refused.
class ToolKitUsers : public ToolKitUsersGroups {
public:
    int32_t GetToolKitPage() const override { return kToolKitPage_Users; }
    const char* GetReadOnlyVariable() const override { return "TB_C_USER_ReadOnly"; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoUpdateServer() override { SendChangeNotice(kToolKitNotice_Users); }

    // A new user of that name and password, saved with the users and
    // groups: its number, or 0 with the reason in outWhy (nothing changed)
    // when the page may not edit, the caller may not add users, or the name
    // is empty or taken.
    int32_t AddUser(const VString& inName, const VString& inPassword, VString& outWhy);
    // The row chosen ("bat_lbUsers") puts the user's name in the name entry
    // (never a password); "Save User" ("bat_bSaveUser") gives the user of
    // that row (from 1) the name typed and, when one is typed, a new
    // password (stored as its digest only); "Delete User"
    // ("bat_bDeleteUser") deletes the user once confirmed. The designer and
    // the administrator are never deleted, and a designer's user only by
    // the designer. False with the reason in outWhy (empty when declined)
    // when nothing changed.
    bool SaveUser(int32_t inRow, const VString& inName, const VString& inPassword, VString& outWhy);
    bool DeleteUser(int32_t inRow, VString& outWhy);

private:
    void _FillUserList();
};

// The groups page's form lists the groups ("bat_groups", their numbers in
// "bat_groupIDs") and adds one from its name entry ("bat_bAddGroup");
// "bat_vGroupMessage" says why an addition was refused.
class ToolKitGroups : public ToolKitUsersGroups {
public:
    int32_t GetToolKitPage() const override { return kToolKitPage_Groups; }
    const char* GetReadOnlyVariable() const override { return "TB_C_GROUP_ReadOnly"; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoUpdateServer() override { SendChangeNotice(kToolKitNotice_Groups); }

    // A new group of that name, saved with the users and groups: its
    // number, or 0 with the reason in outWhy (nothing changed) when the
    // page may not edit, the caller may not add groups, or the name is
    // empty or taken.
    int32_t AddGroup(const VString& inName, VString& outWhy);
    // The row chosen ("bat_lbGroups") shows the group's members
    // ("bat_members"); "Add Member" ("bat_bAddMember") and "Remove Member"
    // ("bat_bRemoveMember") put the user named in "bat_vMember" in the
    // group of that row (from 1) or take her out; "Delete Group"
    // ("bat_bDeleteGroup") deletes the group once confirmed (its members
    // stay users). False with the reason in outWhy (empty when declined)
    // when nothing changed.
    bool ChangeMembership(int32_t inRow, const VString& inUser, bool inAdd, VString& outWhy);
    bool DeleteGroup(int32_t inRow, VString& outWhy);

private:
    void _FillGroupList();
    void _FillMembers(int32_t inRow);
};

// Page 3: the menu bars and menus of the database. Two menu lists show
// them to the form: the bar list (an item per bar, its sub-menu the bar)
// and the menu list (an item per stored menu); the form's code edits the
// real menus through them and says what it touched in the status arrays,
// read when the page saves (at each deactivation and before closing).
class ToolKitMenus : public ToolKit {
public:
    ToolKitMenus();
    ~ToolKitMenus() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_Menus; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoDialogActivated(V8ZDialog* inDialog) override;
    void DoDialogDeactivated(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    VTreeMenu* GetMenuBarTree() override { return fBars.Get(); }
    void DoUpdateServer() override { SendChangeNotice(kToolKitNotice_Menus); }
    bool IsLocked() const override;

    VTreeMenu* GetMenuListTree() const { return fMenus.Get(); }
    // The named value that carries an item's unique number.
    static const char* const kUniqueNumber;

    void LoadListeMenuBar(V8ZDialog* inDialog);
    void _FillMenus();
    void SaveListeMenuBar();
    [[nodiscard]] bool SaveToJSON();
    // Reloads the menus from storage when the page may not edit; whether
    // the page may edit.
    bool ReloadMenus();

    static void C_TOUCH_METHOD(runtime8zLink* ioLink);
    static void C_METHOD_LIST(runtime8zLink* ioLink);
    static void C_MenuEditor_Get_Menu_ID(runtime8zLink* ioLink);
    static void C_MenuEditor_Get_Bar_ID(runtime8zLink* ioLink);
    static void C_MenuEditor_Get_MenuItem_UniqueID(runtime8zLink* ioLink);
    static void C_MNU_RELOAD(runtime8zLink* ioLink);
    static void TB_C_MNU_TestMenuBar(runtime8zLink* ioLink);
    static void C_GET_KEYS(runtime8zLink* ioLink);
    static void C_GET_SHORTCUT_STRING(runtime8zLink* ioLink);

    // The page's form shows the items of the bars' menus, one row each
    // ("bat_MNU_rows": bar, menu and item titles), and renames the row
    // selected ("bat_MNU_rows_sel") to the title typed ("bat_vMNU_Title",
    // action "bat_bMNU_Rename"); "bat_vMNU_Message" says why a rename was
    // refused. The rename marks the bar changed for the next save.
    // RenameRow (rows from 1) answers false with the reason in outWhy when
    // nothing was renamed.
    bool RenameRow(int32_t inRow, const VString& inTitle, VString& outWhy);
    // "Delete" ("bat_bMNU_Delete") takes the row selected (an item, or a
    // menu of a bar with its items) out of its menu once the developer
    // confirms, marked for the next save as a rename is; false with the
    // reason in outWhy (empty when declined) when nothing was deleted.
    bool DeleteRow(int32_t inRow, VString& outWhy);
    // "Add Item" ("bat_bMNU_AddItem") adds an item titled as typed after
    // the item selected, or at the end of the menu selected; "Add Menu"
    // ("bat_bMNU_AddMenu") a menu at the end of the selected row's bar;
    // "Add Bar" ("bat_bMNU_AddBar") a menu bar. A new item takes the
    // shortcut key typed ("bat_vMNU_Shortcut", with the command key) and
    // the project method named ("bat_vMNU_Method"). Menus and bars are
    // added in projects only. The new row is selected; false with the
    // reason in outWhy when nothing was added.
    enum class AddKind { kItem, kMenu, kBar };
    bool AddRow(AddKind inKind, int32_t inRow, const VString& inTitle, VString& outWhy);
    // "Set Shortcut" ("bat_bMNU_SetShortcut"): the selected item's shortcut
    // becomes the key typed (none when empty).
    bool SetShortcutOfRow(int32_t inRow, const VString& inKey, VString& outWhy);
    // The bar of a row (0: none).
    int64_t BarOfRow(int32_t inRow) const;

private:
    void _PublishLists();
    void _SaveBinary();
    VMenuList* _MenuList() const;
    void _FillRows();

    VRefPtr<VTreeMenu> fBars;
    VRefPtr<VTreeMenu> fMenus;
    VString fBarsReference, fMenusReference;
    // The item of each row, the number of its bar, and the number of the
    // stored menu that holds it (-1: the bar holds it).
    // A bar's own row has the bar list as its parent.
    struct Row {
        VRefPtr<VTreeMenuItem> fItem;
        int64_t fBar = 0;
        int64_t fMenu = -1;
        VTreeMenu* fParent = nullptr;   // the menu that holds the item (the lists own it)
        int32_t fPosition = 0;          // its place there, from 1
        int32_t fLevel = 2;             // 0 a bar, 1 a bar's menu, 2 an item
    };
    void _MarkChanged(const Row& inRow);
    bool _CanEdit(VString& outWhy) const;
    void _SelectRowOf(const VTreeMenuItem* inItem);
    // The stored menu a bar's item opens, or its own submenu (outStored:
    // the stored menu's number, -1 for none).
    VTreeMenu* _MenuOfBarItem(VTreeMenuItem* inItem, int64_t& outStored) const;
    std::vector<Row> fRows;
};

// "C_GET_STANDARD_ACTIONS_NAMES" of the menus and choice lists pages: the
// standard actions of every object kind appended pairwise, the display
// names to the first pointed array and the action names to the second
// (nothing when either pointer is missing).
void toolkit_C_GET_STANDARD_ACTIONS_NAMES(runtime8zLink* ioLink);
// Tests the host database's menu bar of that own number in a new process
// that shows it (named after the bar), or gives the process that already
// does; its number, 0 when no such bar exists.
int32_t testMenuWithNumber(int32_t inBarNumber);

// Page 4: the picture library of a binary database: a list of its
// pictures (ids and names in the dialog's arrays) with the preview of the
// current one; each change takes the library's locks for its time, and the
// library's "PictureLibrary" signal refreshes the list.
class ToolKitPictLibSignalHandler1;

class ToolKitPictureLibrary : public ToolKit {
public:
    ToolKitPictureLibrary();
    ~ToolKitPictureLibrary() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_PictureLibrary; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoObjectMouseEvent(V8ZDialog*, VFormObject*, VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    bool DoObjectCopy(V8ZDialog*, VFormObject*) override { return true; }
    bool DoObjectPaste(V8ZDialog*, VFormObject*) override { return true; }
    // The page's form lists the pictures in a list box ("pict.list", its
    // rows chosen in "BAT_PICTLIB_SEL"), a row chosen shows its picture in
    // "BAT_PICTLIB_VIEW"; "bat_bPICT_Add" adds a picture from a file and
    // "bat_vPICT_Message" says why a file was refused.
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

    // Adds a picture from a file the user chooses, through the new picture
    // dialog: true when added; false with the reason in outWhy when the
    // file holds no picture this application reads or the library is
    // locked elsewhere, false with outWhy empty when the user cancelled.
    // Nothing changes unless it was added.
    bool AddPictureFromFile(VString& outWhy);
    // The current picture's buttons: "bat_bPICT_Settings" edits its name
    // in the new picture dialog, "bat_bPICT_Replace" replaces its content
    // with a file the user chooses, "bat_bPICT_Delete" deletes it once the
    // user confirms. Each answers true when the picture changed; false
    // with the reason in outWhy (empty when the user cancelled or
    // declined), nothing changed: no picture chosen, the library or the
    // picture locked elsewhere, a file that holds no picture this
    // application reads.
    bool EditSettings(int32_t inID, VString& outWhy);
    bool ReplaceFromFile(int32_t inID, VString& outWhy);
    bool DeletePicture(int32_t inID, VString& outWhy);

    // The current picture page (the private commands reach it here).
    static ToolKitPictureLibrary* sToolKitPictLib1;
    // The pasteboard kind that marks what a page copied or dragged.
    static const char* const kScrapKind;

    int32_t GetCurrent() const { return fCurrent; }
    const VPicture& GetPreview() const;
    VPictureLibrary* GetLibrary() const { return fLibrary; }
    const VUUID& GetPageID() const { return fPageID; }

    void BuildList();
    void SetCurrent(int32_t inID, bool inUpdateView);
    void UpdatePictureView(int32_t inID);
    // The library changed somewhere: the list is built again unless only
    // the pictures' contents may have changed (the preview then follows).
    void Signaled_PictLibChange(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    // Adds a picture with the settings under the library lock; true when
    // it was added (its row appended and made current).
    bool AddNewPicture(V8ZUserLock* inLock, const pictsetting& inSettings, const VPicture& inPicture);
    // A picture dropped on the page (ioPasteboard the drag's): a new picture
    // for -1, the content of picture inID otherwise. A drag of this very
    // page, or one without a picture, does nothing.
    void DropPicture(int32_t inID, const VScrap& inPasteboard);

    static void C_PICTURE_VIEW(runtime8zLink* ioLink);
    static void C_PICTURES_NEW(runtime8zLink* ioLink);
    static void C_PICTURES_PROPERTIES(runtime8zLink* ioLink);
    static void C_BAT_DELETE(runtime8zLink* ioLink);
    static void C_PICTURES_OPEN(runtime8zLink* ioLink);
    static void C_PICTURES_COPY(runtime8zLink* ioLink);
    static void C_ON_DRAG(runtime8zLink* ioLink);
    static void C_ON_DROP(runtime8zLink* ioLink);

private:
    std::vector<std::pair<int32_t, VString>> _Entries() const;
    void _FlushRows(const std::vector<int32_t>& inIDs, const std::vector<VString>& inNames);
    int32_t _RowOf(int32_t inID) const;

    int32_t fCurrent = -1;
    VPictureLibrary* fLibrary = nullptr;   // one reference
    std::vector<std::pair<int32_t, VString>> fSeen;
    std::unique_ptr<ToolKitPictLibSignalHandler1> fHandler;
    VRefPtr<V8ZUserLock> fPictureLock;
    VUUID fPageID;
    std::unique_ptr<VPicture> fPreview;
};

// Page 5: the help tips, edited through the tips manager of the host.
class ToolKitTips : public ToolKit {
public:
    ToolKitTips();
    ~ToolKitTips() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_Tips; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogActivated(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoUpdateServer() override { ClearModified(); }
    bool IsLocked() const override;
    VTipsManager* GetTipsManager() const { return fTips; }

    // The page's form lists the tips ("_bat_tips_name" and their texts in
    // "_bat_tips_text", rows chosen in "_bat_tips_sel") and adds one named
    // in "bat_vTIP_Name" with the text of "bat_vTIP_Text" on the action
    // "bat_bTIP_Add"; "bat_vTIP_Message" says why an addition was refused.
    // AddTip answers the new tip's number, stored, or 0 with the reason in
    // outWhy (nothing stored).
    int32_t AddTip(const VString& inName, const VString& inText, VString& outWhy);
    // The row chosen in the list ("bat_lbTips") fills the entries; "Save
    // Tip" ("bat_bTIP_Save") gives the tip of that row (from 1) the name and
    // text typed, "Delete Tip" ("bat_bTIP_Delete") deletes it once the
    // developer confirms. False with the reason in outWhy (outWhy empty
    // when the developer declined) when nothing changed.
    bool SaveTip(int32_t inRow, const VString& inName, const VString& inText, VString& outWhy);
    bool DeleteTip(int32_t inRow, VString& outWhy);

    // The private commands.
    static void C_LIST_OF_TIPS(runtime8zLink* ioLink);
    static void C_SAVE_TIP(runtime8zLink* ioLink);
    static void C_BAT_DELETE(runtime8zLink* ioLink);

private:
    void _FillTipList();
    VTipsManager* fTips = nullptr;   // one reference
};

// Page 6: the choice lists; the Explorer's lists follow the saved changes.
class ToolKitEnums : public ToolKit {
public:
    ~ToolKitEnums() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_Lists; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogActivated(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    bool IsLocked() const override;
    int32_t GetChangeCount() const { return fChanges; }

    // The page's form lists the choice lists ("_bat_lists_name", their
    // numbers in "_bat_lists_id") and adds one named in "bat_vLST_Name"
    // with the items of "bat_vLST_Items" (separated by commas), on the
    // action "bat_bLST_Add"; "bat_vLST_Message" says why an addition was
    // refused. AddList answers the new list's number, or 0 with the reason
    // in outWhy (nothing stored).
    int32_t AddList(const VString& inName, const VString& inItems, VString& outWhy);
    // The row chosen ("bat_lbLists") fills the entries with the list's name
    // and items; "Save List" ("bat_bLST_Save") gives the list of that row
    // (from 1) the name and items typed (a list whose items hold sub-lists
    // is only renamed: its items are refused), "Delete List"
    // ("bat_bLST_Delete") deletes it once confirmed. False with the reason
    // in outWhy (empty when the developer declined) when nothing changed.
    bool SaveList(int32_t inRow, const VString& inName, const VString& inItems, VString& outWhy);
    bool DeleteList(int32_t inRow, VString& outWhy);
    // The items of a stored list as the entry shows them ("Red, Blue"),
    // and whether one of them holds a sub-list.
    VString ItemsText(int32_t inNumber, bool* outHasSubLists = nullptr) const;

    static void C_LOAD_LIST(runtime8zLink* ioLink);
    static void C_LIST_APPEND(runtime8zLink* ioLink);
    static void C_SAVE_LIST(runtime8zLink* ioLink);
    static void C_BAT_DELETE(runtime8zLink* ioLink);
    static void C_LIST_OF_CHOICE_LISTS(runtime8zLink* ioLink);

private:
    void _FillListNames();
    VEnumManager* _Manager() const { return fEnums; }
    VEnumManager* fEnums = nullptr;   // one reference
    int32_t fChanges = 0;
};

// Page 7: the style sheets of a binary database (a project's page is
// read-only).
class ToolKitStyles : public ToolKit {
public:
    ~ToolKitStyles() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_StyleSheets; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoUpdateServer() override { SendChangeNotice(kToolKitNotice_StyleSheets); }

    // The page's form lists the style sheets ("_bat_styles_name", their
    // numbers in "_bat_styles_id", rows chosen in "_bat_styles_sel") and
    // adds one named in "bat_vSTY_Name" with the font of "bat_vSTY_Font"
    // at the size of "bat_vSTY_Size" (on every platform) on the action
    // "bat_bSTY_Add"; "bat_vSTY_Message" says why an addition was refused.
    // AddStyleSheet answers the new sheet's number, saved, or -1 with the
    // reason in outWhy (nothing stored).
    int32_t AddStyleSheet(const VString& inName, const VString& inFont, int32_t inSize, VString& outWhy);
    // The row chosen ("bat_lbStyles") fills the entries with the sheet's
    // name and the font and size of this platform; "Save Style Sheet"
    // ("bat_bSTY_Save") gives the sheet of that row (from 1) the name, and
    // on every platform the font and size typed; "Delete Style Sheet"
    // ("bat_bSTY_Delete") deletes it once confirmed. False with the reason
    // in outWhy (empty when the developer declined) when nothing changed.
    bool SaveStyleSheet(int32_t inRow, const VString& inName, const VString& inFont, int32_t inSize, VString& outWhy);
    bool DeleteStyleSheet(int32_t inRow, VString& outWhy);

    static void C_LIST_OF_STYLES(runtime8zLink* ioLink);
    static void C_LOAD_STYLE(runtime8zLink* ioLink);
    static void C_STYLE_APPEND(runtime8zLink* ioLink);
    static void C_STYLE_RENAME(runtime8zLink* ioLink);
    static void C_STYLE_SAVE(runtime8zLink* ioLink);
    static void C_BAT_DELETE(runtime8zLink* ioLink);

private:
    void _FillFontArrays();
    void _FillStyleList();
    VStyleSheetManager_resource* fSheets = nullptr;   // one reference; null in a project
};

// Page 8: the entry filters, edited in a manager of the page's own and
// stored after each change.
class ToolKitFilters : public ToolKit {
public:
    ToolKitFilters();
    ~ToolKitFilters() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_Filters; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoObjectBeginDrag(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoObjectOnDrop(V8ZDialog*, VFormObject*, const VMouseEvent&) override {}
    void DoUpdateServer() override { SendChangeNotice(kToolKitNotice_Filters); }
    bool IsLocked() const override;
    VFilterManager* GetFilterManager() const { return fFilters; }

    // The page's form lists the filters ("_bat_filters_name" and their
    // formats in "_bat_filters_contents", rows chosen in
    // "_bat_filters_sel") and adds one named in "bat_vFLT_Name" with the
    // format of "bat_vFLT_Format" on the action "bat_bFLT_Add";
    // "bat_vFLT_Message" says why an addition was refused. AddFilter
    // answers the new filter's identifier, stored, or 0 with the reason in
    // outWhy (nothing stored).
    int32_t AddFilter(const VString& inName, const VString& inFormat, VString& outWhy);
    // The row chosen ("bat_lbFilters") fills the entries; "Save Filter"
    // ("bat_bFLT_Save") gives the filter of that row (from 1) the name and
    // format typed, "Delete Filter" ("bat_bFLT_Delete") deletes it once
    // confirmed. False with the reason in outWhy (empty when the developer
    // declined) when nothing changed.
    bool SaveFilter(int32_t inRow, const VString& inName, const VString& inFormat, VString& outWhy);
    bool DeleteFilter(int32_t inRow, VString& outWhy);

    static void C_BAT_APPEND(runtime8zLink* ioLink);
    static void C_BAT_DELETE(runtime8zLink* ioLink);
    static void C_BAT_DUPLICATE(runtime8zLink* ioLink);
    static void C_FILTERS_UPDATE(runtime8zLink* ioLink);

private:
    void _FillArrays(bool inFirst);
    void _Store(bool inSave);
    // The id and name of the filter at a position of the arrays (from 1);
    // false when there is none.
    bool _FilterAt(int32_t inIndex, int32_t& outID, VString& outName) const;

    int32_t fCurrent = -1;
    bool fNameRefused = false;
    VFilterManager* fFilters = nullptr;   // one reference
};

// Page 9: the Resources folder. The folder list "File.list.zLock" shows
// the folder tree ("bat_RES_lst_File"); the list box "fileListbox" shows,
// through its arrays, the files of the selected folder and of all its
// subfolders; names typed in "bat_RES_Folder_Name" and "bat_RES_File_Name"
// and the action codes in "bat_RES_Folder_Action" and "bat_RES_File_Action"
// create, rename and delete folders and files through the folder model.
// The form's code asks "C_NAME_IS_VALID" and "C_RES_UPDATE_SEL_INFOS".
// One file of the Resources page's thumbnails: its folder and its name;
// the thumbnail is the file's picture reduced, or its document icon.
class xResUpdateurChooserItem : public VAdvancedChooserItem {
public:
    xResUpdateurChooserItem(VResourceFolderItem* inFolder, int32_t inFileRef, const VString& inName)
        : fFolder(inFolder), fFileRef(inFileRef), fName(inName)
    {}
    VPictureData* DoGetThumbnail(int32_t inWidth, int32_t inHeight, bool& outCacheable) override;
    VString DoGetTitle() const override { return fName; }
    bool DoSetDirty() override;
    VResourceFolderItem* GetFolder() const { return fFolder; }
    const VString& GetName() const { return fName; }
    VResourceFileItem* GetFile() const;

private:
    VResourceFolderItem* fFolder;
    int32_t fFileRef;
    VString fName;
};

class ToolKitResourceUpdater : public ToolKit,
                               public IAdvancedChooserDataProvider,
                               public IAdvancedChooserScrapDragInterface {
public:
    ToolKitResourceUpdater();
    ~ToolKitResourceUpdater() override;
    int32_t GetToolKitPage() const override { return kToolKitPage_Resources; }
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, VMouseEvent& inEvent) override;
    // The window's thumbnail area ("ext_ListFile") takes over the view.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;
    // A drag from the folder list carries the selected folder (its path,
    // the page as sender and the folder's reference); one from the list box
    // the selected files, as copied.
    void DoObjectBeginDrag(V8ZDialog* inDialog, VFormObject* inObject, const VMouseEvent& inEvent) override;

    // The thumbnails: titles and pictures, the selection on the pasteboard,
    // and files and folders pasted or dropped into the shown folder.
    VString IAdvancedChooser_GetTitle(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem) override;
    VPictureData* IAdvancedChooser_GetThumbnail(VAdvancedChooser* inChooser, VAdvancedChooserItem* inItem,
                                                int32_t inWidth, int32_t inHeight, bool& outCacheable) override;
    void IAdvancedChooser_ChooserDestroyed(VAdvancedChooser* inChooser) override;
    void IAdvancedChooser_PutSelectionToScrap(VAdvancedChooser* inChooser,
                                              const std::vector<VAdvancedChooserItem*>& inSelection,
                                              VScrap* ioScrap) override;
    // A drag of thumbnails shows the first of their thumbnails made so far.
    void IAdvancedChooser_BuildDragImage(VAdvancedChooser* inChooser,
                                         const std::vector<VAdvancedChooserItem*>& inSelection,
                                         VRefPtr<VPictureData>& outPicture) override;
    void IAdvancedChooser_DoPaste(VAdvancedChooser* inChooser, VScrap* inScrap) override;
    void IAdvancedChooser_DoClear(VAdvancedChooser*, const std::vector<VAdvancedChooserItem*>&) override {}
    bool IAdvancedChooser_AcceptDrop(VAdvancedChooser* inChooser, const VScrap& inScrap) override;
    // The tip of a thumbnail: its folder, name, kind, date and size.
    VString GetTipOf(const xResUpdateurChooserItem& inItem) const;
    VAdvancedChooser* GetChooser() const { return fChooser; }
    VResourceFolderItem* GetChooserFolder() const { return fChooserFolder; }

    // The view: 1 the list; 2 thumbnails, which show as the list while the
    // form has no thumbnail area.
    void SetDisplayMode(int32_t inMode);
    // Shows the files of a folder (none: the selected one, else the root)
    // and of its subfolders; again for the same folder only with inForce.
    void UpdateFileList(VResourceFolderItem* inFolder, bool inForce);
    int32_t FillListView(VResourceFolderItem* inFolder, bool inWithSubfolders);
    void ExpandRootFolder();
    void ShowFolderInTree(VResourceFolderItem* inFolder, bool inRefresh);
    void SelectFolderInTree(VResourceFolderItem* inFolder);
    // The selected files (folder and name); their count.
    int32_t _GetFileSelection(std::vector<std::pair<VResourceFolderItem*, VString>>& outFiles);
    void _UpdateFileSelState(int32_t& outCount);
    // The form's "bat_RES_bAddFile": a file the user chooses is copied into
    // the shown folder (the selected one, else the root) as a pasted file
    // is; true when it was. A failed copy shows why.
    bool AddFileFromChooser();
    // True when the file display must be refreshed.
    bool FolderAction(int32_t inCode);
    void FileAction(int32_t inCode);

    VResourceFolderModel* GetModel() const { return fModel.get(); }
    VTree* GetFolderTree() const { return fFolderTree.Get(); }
    VResourceFolderItem* GetListFolder() const { return fListFolder; }
    // The folder item of an item reference (null when none).
    VResourceFolderItem* FolderOfRef(int32_t inRef) const;

    // Files on a pasteboard as the page gives them: the sender, their
    // paths, and a bag of "file" elements with "path" and "parid".
    static void PutFileSelectionToScrap(const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles,
                                        VScrap& ioScrap, const VUUID& inSender);
    // The picture of a drag of files: the first thumbnail the files have.
    static void BuildDragImage(const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles,
                               VRefPtr<VPictureData>& outPicture);
    const VUUID& GetSenderID() const { return fSenderID; }
    // The sender of the folders dragged from the folder list.
    const VUUID& GetPageID() const { return fPageID; }

    static void C_NAME_IS_VALID_Patch(runtime8zLink* ioLink);
    static void C_RES_UPDATE_SEL_INFOS_Patch(runtime8zLink* ioLink);

private:
    void _BuildFolderList();
    VResourceFolderItem* _SelectedFolder() const;
    void _UseChooser(VAdvancedChooser* inChooser);
    void _BuildChooserItemList(VResourceFolderItem* inFolder);
    void _DeleteChooserItems();

    std::unique_ptr<VResourceFolderModel> fModel;
    VRefPtr<VTree> fFolderTree;
    int32_t fViewMode = -1;
    VResourceFolderItem* fListFolder = nullptr;
    int32_t fSelectedRef = 0;
    int32_t fSuspended = 0;
    VUUID fSenderID;
    VUUID fPageID;
    std::unique_ptr<VAdvancedChooser> fOwnChooser;
    VAdvancedChooser* fChooser = nullptr;
    std::vector<VAdvancedChooserItem*> fChooserItems;
    VResourceFolderItem* fChooserFolder = nullptr;
};

}   // namespace ovak

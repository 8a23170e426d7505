// The Explorer: the design environment's browser of the host database's
// design objects, one internal dialog with a page per kind of object and a
// detail area showing a preview or the comment of the selected object. The
// VExplorer object keeps the window's state and answers its questions
// (which buttons are enabled, which menu command stands for the page,
// whether a method or a table is selected), computes the previews and
// loads and saves the comments, and carries out copy and duplicate.
// The page lists are the shared design-object lists; the selection of each
// list object is kept here by item identity, so it survives list updates.
// Thread rule: the window and its state belong to the Design process; the
// notices of other processes reach it through "UPFL" (VExplorerUpdates).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "design/explorer/detail/VExplorerListView.h"
#include "forms/actions/V8ZActionManager.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

class Dial8ZRec;

namespace ovak {

struct runtime8zLink;
class V8ZDatabase;
class Object8Z;
class VComment;
class VDB8ZTableProxy;
class VPreferences;
class VTreeTextStyle;

// The pages of the Explorer.
enum EExplorerPage : int32_t {
    kExplorerPage_Tables = 1,
    kExplorerPage_Forms = 2,
    kExplorerPage_Methods = 3,
    kExplorerPage_Constants = 4,
    kExplorerPage_Commands = 5,
    kExplorerPage_Components = 7,
    kExplorerPage_Home = 8,
    kExplorerPage_Trash = 9,
};

// The names of the Explorer form's objects and variables.
namespace explo {
inline constexpr const char* kNew = "b_C_New";
inline constexpr const char* kDelete = "b_C_Del";
inline constexpr const char* kAction = "b_C_Action";
inline constexpr const char* kShowPreview = "cShowb1";
inline constexpr const char* kShowComment = "cShowb2";
inline constexpr const char* kExpanded = "explo_expanded";
inline constexpr const char* kItemVisible = "explo_item_visible";
// The name of the page shown (text).
inline constexpr const char* kPageName = "explo_page_name";
inline constexpr const char* kPreview = "explo_preview";
inline constexpr const char* kComment = "explo_comment";
inline constexpr const char* kMethodEditor = "explo_me_editor";
inline constexpr const char* kTablePreview = "Table_Preview";
inline constexpr const char* kTrashState = "explo_etat_corbeille";
inline constexpr const char* kCommandNumber = "explo_num_command";
// The list variables by page (1 to 11; none for 6, 10 and 11).
const char* ListVariableOfPage(int32_t inPage);
}   // namespace explo

// The pasteboard kind of collections of Explorer items.
extern const char* const VEXPLORER_ITEM_COLLECTION;

// What the Explorer remembers of a selected item across a list update.
struct listsel {
    void* fObject = nullptr;
    int32_t fX = 0;
};

// The delegate of the Explorer's dialog: a contextual click on a page list
// shows the context menu of the selected object; in a window the page
// lists show as outlines of their lists (VExplorerListView).
class VExplorerWindowDelegate : public I8ZDialogDelegate {
public:
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, VMouseEvent& ioEvent) override;
    IListViewDelegate* GetListViewDelegate(V8ZDialog* inDialog, const VString& inObject, uint32_t& outOptions) override;
    // The New button of the forms page makes a new form and opens it.
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    std::map<int32_t, std::unique_ptr<VExplorerListView>> fListViews;   // by page
};

class VExplorer : public VObject, public I8ZActionHandler {
public:
    enum VExplorerPreviewMode : int32_t { kMode_Comment = 0, kMode_Preview = 1, kMode_None = -1 };

    VExplorer();
    ~VExplorer() override;

    // The Explorer of the open host database (made with its late
    // initialisation, gone at its closing); null when none.
    static VExplorer* Get();
    static VExplorer* Create(V8ZDatabase* inHost);
    static void Destroy();

    // The preferences the window's page and detail state are kept in: the
    // application's, through the answer it installs (the host's user
    // preferences when none is installed or it answers none).
    using PreferencesProc = VPreferences* (*)();
    static void SetPreferencesProc(PreferencesProc inProc);
    static void SetPreferences(VPreferences* inPreferences);
    VPreferences* GetPreferences() const;

    // Opening: attaches the dialog, binds the page lists to its list
    // variables, restores the page and the expanded state.
    void Open(Dial8ZRec* inDialog);
    void Close();
    Dial8ZRec* GetDialog() const { return fDialog; }
    // The delegate the Explorer's dialog takes.
    I8ZDialogDelegate* GetWindowDelegate() { return &fWindowDelegate; }
    bool IsClosed() const { return fClosed; }
    V8ZDatabase* GetHost() const { return fHost; }

    int32_t GetPage() const { return fPage; }
    // Changes the page: its list becomes the current list, and the
    // buttons and preview are recomputed.
    void SetPage(int32_t inPage);
    VTree* GetCurrentList() const { return fCurrentList.Get(); }
    VTree* GetPageList(int32_t inPage) const;
    int32_t GetListReference(int32_t inPage) const;

    // The selection of the page lists (what the list objects show
    // selected), by item identity.
    void SelectItem(VTree* inList, const VTreeItem* inItem, bool inExtend = false);
    void DeselectAll(VTree* inList);
    // The first selected item of a list (null for none).
    VTreeItem* GetSelectedItem(VTree* inList) const;
    std::vector<VTreeItem*> GetSelectedItems(VTree* inList) const;
    // The user picked an item on the current page: the comment being shown
    // is saved, the buttons and the preview follow.
    void UserSelected(const VTreeItem* inItem);

    // The detail area.
    void SetPreviewMode(VExplorerPreviewMode inMode, bool inForce);
    // The user picked preview (1) or comment (0) with the toggles.
    void ChoosePreviewMode(VExplorerPreviewMode inMode);
    int32_t GetPreviewMode() const { return fPreviewMode; }
    bool IsPreviewApplicable() const { return fPreviewApplicable; }
    void UpdatePreview(bool inForce, unsigned char inReload);
    // The picture the "explo_preview" object shows (empty when cleared).
    const VPicture& GetPreviewPicture() const { return fPreviewPicture; }
    void SetPreviewPicture(const VPicture& inPicture) { fPreviewPicture = inPicture; }
    void ClearPreviewPicture()
    {
        fPreviewPicture.Clear();
        fPreviewText.Clear();
    }
    // The description text the preview picture was drawn from (empty for
    // other previews).
    const VString& GetPreviewText() const { return fPreviewText; }
    void SetPreviewText(const VString& inText) { fPreviewText = inText; }

    // Comments.
    void LoadComment(V8ZDatabase* inDatabase, unsigned int inKind, int inID, unsigned char inReload);
    void LoadComment(VDB8ZTableProxy* inTable, int inField, unsigned char inReload);
    void SaveCurrentComment(bool inRelease);
    VComment* GetCurrentComment() const { return fComment.Get(); }
    // The Option key state the previews look at (the window sets it from
    // its events).
    void SetOptionKeyDown(bool inDown) { fOptionKeyDown = inDown; }
    bool IsOptionKeyDown() const { return fOptionKeyDown; }

    // The context menu of the selected object of the home or trash page:
    // its menu (Object8Z::GetExplorerContextualMenu) with copy and
    // duplicate as they are enabled, moving to the trash for what may be
    // deleted (putting back on the trash page) and the table's input and
    // output forms for a table form; the chosen item is done. False when
    // there is no such object.
    bool DoContextMenu(const VMouseEvent& inEvent);
    // What an item of that menu does to the object (its command identifier).
    void DoContextMenuItem(Object8Z* inObject, const VString& inCommandID);
    // The Delete button: the selected project method of the methods page,
    // or the selected form of the forms page, goes to the trash once the
    // developer confirms it (Cancel leaves it); a database method, a
    // trigger or a binary database's form method, which have no trash, is
    // deleted once confirmed. The lists
    // follow. False when nothing was moved or deleted.
    bool DeleteSelectedItem();
    // The context menus' definitions, registered once.
    static void RegisterContextMenus();

    // Forms in their editors: a project form's file in the project form
    // editor, a binary database's form in the binary form editor. A form
    // that cannot be opened tells the user which and why; false then.
    // EditSelectedForm opens the selected form of the forms or home page
    // (false, silently, when no form is selected); NewForm makes a new
    // project form, lists it and opens it.
    bool EditForm(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName);
    bool EditSelectedForm();
    // Opens the selected method of the methods or home page (a project or
    // database method, a trigger, a project form's method) in the method
    // editor; false when nothing opens.
    bool EditSelectedMethod();
    bool NewForm();

    // Copy and duplicate, and their enabling.
    void _CanCopyPaste(bool& outCopy, bool& outPaste, bool& outDuplicate, bool& outClear) const;
    void CopyItems();
    void DuplicateItems();
    // Pastes the design objects of the pasteboard into the host database.
    void PasteItems();
    void RefreshAfterTransfer();

    // I8ZActionHandler.
    void IAH_GetExposedActions(V8ZActionUIStateCollection& ioActions) override;
    bool IAH_InvokeAction(const VString& inAction) override;
    bool IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inActions) override;
    I8ZActionHandler* IAH_GetNextActionHandler() override { return nullptr; }
    void IAH_GetActionsStatus(V8ZActionUIStateCollection& ioActions) override;

    // The private method "C_NFE_GET_FIELD_TYPE"/"C_NQR_GET_FIELD_TYPE":
    // table and field numbers (and an unused third integer) give the
    // field's kind, 5 without such a table.
    static void GetFieldType_method(runtime8zLink* ioLink);

    int16_t GetRefreshHeld() const { return fRefreshHeld; }
    void HoldRefresh(bool inHold) { fRefreshHeld = int16_t(fRefreshHeld + (inHold ? 1 : -1)); }
    bool IsPreviewPending() const { return fPreviewPending; }
    void SetChosenPreviewMode(int32_t inMode) { fChosenPreviewMode = inMode; }
    int32_t GetChosenPreviewMode() const { return fChosenPreviewMode; }
    void SetPreviewApplicable(bool inOn) { fPreviewApplicable = inOn; }
    void SetPreviewModeOnly(int32_t inMode) { fPreviewMode = inMode; }
    bool AreCommentsEnabled() const { return fCommentsEnabled; }

private:
    bool _DoFormsPageContextMenu(const VMouseEvent& inEvent);
    bool _DeleteDatabaseMethodOrTrigger(VTreeItem* inItem);
    bool _DeleteFormMethod(VTreeItem* inItem);
    void _FollowTrashMove(Object8Z* inObject);
    void _BindLists();
    // The window names the page it shows.
    void _ShowPageName();
    void _BuildConstantsList();
    void _BuildCommandsList();
    void _ReleaseComment();
    void _ShowComment(VComment* inComment);
    bool _PreviewTablesPage(VTreeItem* inItem, unsigned char inReload);
    bool _PreviewFormsPage(VTreeItem* inItem, unsigned char inReload);
    bool _PreviewMethodsPage(VTreeItem* inItem, unsigned char inReload);
    bool _PreviewGroupObject(VTreeItem* inItem, unsigned char inReload);
    void _PreviewConstant(VTreeItem* inItem);
    void _PreviewCommand(VTreeItem* inItem);

    V8ZDatabase* fHost = nullptr;
    Dial8ZRec* fDialog = nullptr;
    VExplorerWindowDelegate fWindowDelegate;
    int32_t fPage = kExplorerPage_Forms;
    VRefPtr<VTree> fCurrentList;
    VRefPtr<VTree> fTablesList, fFormsList, fMethodsList, fConstantsList, fCommandsList, fComponentsList, fGroupsList,
        fTrashList;
    std::map<int32_t, int32_t> fListRefs;                       // by page
    std::map<const VTree*, std::vector<uint64_t>> fSelection;   // item serials, in selection order
    VRefPtr<VComment> fComment;
    bool fCommentsEnabled = true;
    uint8_t fCommentFontNumber = 0;
    VString fCommentFontName;
    int16_t fCommentFontSize = 12;
    uint8_t fCommentFontStyle = 0;
    VString fCommentText;   // the styled text "explo_comment" holds
    bool fMethodEditorExists = false;
    bool fPreviewPending = true;
    int32_t fPreviewMode = kMode_None;
    int32_t fChosenPreviewMode = kMode_None;
    bool fPreviewApplicable = false;
    bool fClosed = true;
    int16_t fRefreshHeld = 0;
    bool fOptionKeyDown = false;
    int32_t fPluginNumber = 0;
    VPicture fPreviewPicture;
    VString fPreviewText;
};

// The buttons and detail area of the host's Explorer.
void EnableButtonsExplorer();
bool IsMethodSelected();
bool IsTableSelected();
// The four-character command of the current page ("EXPT" without an
// Explorer, 0 for pages without a command).
OsType Get8ZCommandForExplorerMenu();

// The text style of description texts: the database's message font when
// it has one, else no font name and size 12; owned by the caller.
VTreeTextStyle* CreateDefaultTreeStyle(V8ZDatabase* inDatabase);

// Previews.
void SetupExplorerPreviewFromField(VExplorer* inExplorer, VDB8ZTableProxy* inTable, short inField);
void SetupExplorerPreviewFromForm(VExplorer* inExplorer, VDB8ZTableProxy* inTable, int inFormID);
void SetupExplorerPreviewFromMethod(VExplorer* inExplorer, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int inID,
                                    bool inIsForm);
// An object of the home or trash page: a table's preview area, a method's
// or a form's preview, a group's drawn summary.
void SetupExplorerPreviewFromObject8Z(VExplorer* inExplorer, Object8Z* inObject);
// A description text; inBold gives the ranges drawn in bold (start, end).
void SetupExplorerPreviewFromText(VExplorer* inExplorer, const VString& inText, VTreeTextStyle* inStyle,
                                  const std::vector<std::pair<int32_t, int32_t>>& inBold = {});
// inKind: 1 table (value: 0 or above the table, below 0 minus a field), 2
// method, 23 group, 24 form.
void SetupExplorerPreviewFromComment(VExplorer* inExplorer, VDB8ZTableProxy* inTable, int32_t inKind, int inValue,
                                     unsigned char inReload, V8ZDatabase* inDatabase);

// Selection memory of a list across an update.
void StoreListSelME(VTree* inList, VExplorer* inExplorer, listsel* outSel);
void StoreListNextSelME(VTree* inList, VExplorer* inExplorer, listsel* outSel);
void RestoreListSelME(VTree* inList, VExplorer* inExplorer, listsel* inSel);

}   // namespace ovak

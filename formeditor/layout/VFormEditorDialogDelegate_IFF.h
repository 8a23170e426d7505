// VFormEditorDialogDelegate_IFF: the window of one binary form in the
// editor, the delegate of the built-in dialog "Form_Editor" (a user form:
// "User_Form_Editor"). It reads the form ("FO8Z" of its number) from the
// database's resource store into a document; the dialog's object "editor"
// (VFormObject_LayoutEditor) owns the LayoutEditor that shows it and takes
// the mouse, the keys and the drops in the window. On closing a changed
// form is written back with the user's view settings. The tool bar's
// values are kept by name (the tool pop-ups "P1" to "P15", the
// arrangement pop-ups "P16" to "P19", the page indicator, the zoom pop-up
// "tZoom", the layer number, the lock indicator "P50", the view options)
// and follow the dialog's variables both ways: the dialog's buttons and
// pop-ups become editor calls, and after each event the tool bar follows
// the editor. The editor manager lists the open windows beside the
// project forms' ones. A user form (an end user's copy of a form, kept in
// the user store) opens in a window run modally, with fewer tools ("U1"
// to "U22"), the user forms' tool keys, and the object library the caller
// names. The windows open only on a language process (their dialogs show
// there).
// Thread rule: the process that runs the window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/shared/VEditorToolBarValues.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VWindow.h"

class VCurrentForm;
class VFormObject_LayoutEditor;
class VIFFLayoutContent;

namespace ovak {

class IDBResourceStore;
class LayoutEditor;
class V8ZDatabase;
class VWindowStack;

class VFormEditorDialogDelegate_IFF : public IFormEditorWindow,
                                      public I8ZDialogDelegate,
                                      public VEditorToolBarValues,
                                      public IColorPanelDelegate,
                                      public IFontPanelDelegate {
public:
    static constexpr int kToolButtons = 15;
    // The tools of each tool button (index 0 unused).
    static const std::vector<int16_t> sAllTools[kToolButtons + 1];
    // The badges of the "fe_visu_item" pop-up by item.
    static const uint32_t sShowOrder[11];
    // The factors of the zoom pop-up "tZoom", items 1 to 5.
    static const double sZoomItems[5];

    // The resource type of a stored binary form.
    static constexpr uint32_t kFormResourceType = 0x464F385A;   // "FO8Z"
    // The least (and first) size of the window.
    static constexpr double kMinDialogWidth = 666, kMinDialogHeight = 400;
    // The kind the application's windows know it by.
    static constexpr uint32_t kWindowKind = 0x464F524D;   // "FORM"
    // How near (pixels) a press must fall to a marker line to drag it.
    static constexpr int kMarkerSlop = 3;

    // Opens the database's form in a window, or brings forward the window
    // that edits it; false when the form is missing or does not read.
    static bool EditForm(V8ZDatabase* inDatabase, int32_t inFormID);
    // The same over a given store (the database's first one for EditForm)
    // and user; the window found or opened, null when the form does not
    // read.
    static VFormEditorDialogDelegate_IFF* OpenForm(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                                   uint32_t inUserID);
    // Makes the manager open binary forms through these windows, the
    // language's Edit form open user forms through them, and the built-in
    // dialogs' "editor" objects host a form's editor.
    static void Install();

    // ---- User forms
    // The errors of a user form's opening besides those of the user form
    // operations: other windows in the way, the object library not opened.
    static constexpr int32_t kErr_WindowsInTheWay = -9754;
    static constexpr int32_t kErr_LibraryNotOpened = -9759;
    static constexpr double kMinUserDialogHeight = 366;
    // The object libraries, opened and closed by the library manager that
    // stands above this window (none installed: no library opens).
    struct LibraryHooks {
        bool (*fCanOpen)(const VString& inPath) = nullptr;
        bool (*fOpen)(const VString& inPath, bool inReadOnly) = nullptr;
        void (*fClose)(const VString& inPath) = nullptr;
    };
    static void SetLibraryHooks(const LibraryHooks& inHooks);
    // Whether the application runs in its User environment, where the
    // form's run button runs the form (none installed: never).
    // Edits the user form of a form of the host database (the one its
    // user form name names, else the user's unnamed copy, made from the
    // form when missing) in a modal window, with the object library of
    // inLibraryPath open while it runs when one opens there. Returns once
    // the window closed: 0, with outModified telling whether an action
    // saved the form, or an error with nothing opened (-9750 not of the
    // host database, -9754 a window of the process in the way, -9757 no
    // such user form, -9756 no user store, -9752 the copy missing, the
    // store's error when the copy cannot be written back, -9759 the
    // library would not open).
    static int32_t EditUserForm(const VCurrentForm& inForm, const VFilePath& inLibraryPath, bool& outModified);
    // The window check of that opening over the calling process's window
    // stack: kErr_WindowsInTheWay when its front window (the top of the
    // stack) is a dialog (a level above 3) or not its only window, else 0.
    static int32_t CheckWindowsInTheWay(const VWindowStack* inStack);
    // The windows of user forms being edited, newest last (they are not in
    // the manager's list of design windows).
    static const std::vector<VFormEditorDialogDelegate_IFF*>& GetUserFormWindows();
    bool IsUserForm() const { return fUserForm; }
    // A user form window: an action saved the form.
    bool IsModified() const { return fModified; }
    const VFilePath& GetLibraryPath() const { return fLibraryPath; }

    ~VFormEditorDialogDelegate_IFF() override;

    LayoutEditor* GetLayoutEditor() const { return fEditor; }
    VIFFLayoutContent* GetDocument() const { return fDocument.get(); }
    const VWindow& GetWindow() const { return fWindow; }
    V8ZDialog* Get8ZDialog() const { return fDialog; }
    // A point of the editor's view in the window (the editing area's
    // place added).
    VPoint ViewToWindow(Point inViewPoint) const;

    // Writes the form back in the current format when it changed, with the
    // user's view settings; false when it could not be packed or written
    // (the form stays changed).
    bool Save();

    // The lock indicator was clicked: the editor asks for the lock again
    // (a lock newly obtained reads the stored form again).
    void LockClicked();
    // 2 not edit-unlocked, 1 not server-unlocked, 0 unlocked.
    int GetLockIndicator() const;

    // ---- The tool bar as named values (VEditorToolBarValues)
    // A tool key (Shift: inAdvance) chooses its tool and pins its button;
    // a key without a tool beeps and changes nothing (false).
    bool UpdateToolFromKeyboardEvent(char inKey, bool inAdvance);
    // The button and index of a tool, searched from the last button and
    // the last tool down; false when no button has it.
    static bool ToolToButton(int16_t inTool, int16_t& outButton, int16_t& outIndex);
    // The pinned tool button ("fe_tool_perm"), 0 for none; user form
    // windows pin none.
    int16_t GetPermanentTool() const { return fUserForm ? 0 : int16_t(GetLong("fe_tool_perm")); }
    void SetPermanentTool(int16_t inButton) { SetLong("fe_tool_perm", inButton); }
    // A click on an item of a tool button's pop-up: the button becomes the
    // selected one, unpinned, and its tool the editor's.
    void ClickToolButton(int16_t inButton, int16_t inIndex);
    // A click on a control ("P3", "T40", "tZoom", "vCurrentPage", ...);
    // names the tool bar does not have do nothing.
    void DoUserAction(const std::string& inName);
    // The tool bar follows the editor: the buttons that need a selection,
    // the view options, the page indicator, the layer, the lock and the
    // zoom.
    void UpdateFromSelection();
    void UpdatePage();
    void UpdateLayer();
    void UpdateLockStatus();
    void UpdateZoomFactor(double inFactor);
    void UpdateToolBar();
    // The window became key (the editor's lock is asked for at the first
    // activation) or stopped being key.
    void DoDialogActivated();
    void DoDialogDeactivated();
    // A form was put in the trash: when it is this window's, the window
    // closes without writing it.
    void DoFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID);
    // The subforms' check of their inner forms stops (the dialog's timer).
    void StopSubformTimer();

    // ---- Marker dragging (view coordinates)
    // A press: on a drawn marker line of an unlocked form, that marker is
    // taken. True when one was.
    bool BeginMarkerDrag(int16_t inViewV);
    void TrackMarkerDrag(int16_t inViewV);
    // The release: the marker moves there, one undo step. True when it
    // moved.
    bool EndMarkerDrag(int16_t inViewV);

    // ---- Application commands: the editor of the window in front takes
    // them first (true when it did); the menus then follow its state.
    static bool HandleFrontWindowCommand(uint32_t inCode, int inValue);
    static VFormEditorDialogDelegate_IFF* GetFrontWindow();
    bool Handle8ZCommand(uint32_t inCode, int inValue, int inExtra);

    // ---- The colour and font panels, while this window was the last
    // active: their colours go to the editor's selected object.
    void ICPD_ChangeColor(const VColor& inColor) override;
    void IFPD_ChangeFont(const VFont*) override {}
    void IFPD_ChangeForeColor(const VColor& inColor) override;
    void IFPD_ChangeDocumentBackColor(const VColor& inColor) override;

    // ---- IFormEditorWindow
    const VFilePath& GetFormFile() const override { return fNoFile; }
    const V8ZDatabase* GetBinaryFormDatabase() const override { return fDatabase; }
    int32_t GetBinaryFormID() const override { return fFormID; }
    void BringToFront() override;
    void CloseWindow() override;
    void RedrawEditor() override;

    // ---- The dialog's events (I8ZDialogDelegate)
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    // The editing area made by the window gets the form's editor.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoDialogActivated(V8ZDialog*) override { DoDialogActivated(); }
    void DoDialogDeactivated(V8ZDialog*) override { DoDialogDeactivated(); }
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    // The window is closing: a changed form is written, the user's view
    // settings are kept, the editor goes before its document, and the
    // window leaves the manager's list.
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    // The dialog is gone: so is this delegate.
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

private:
    VFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                  uint32_t inUserID);
    bool _Open();
    // The user form window's own actions ("U1" to "U22"); false for the
    // names that are the design window's.
    bool DoUserFormAction(char inKind, int inNumber);

    // Reads the stored form into the document; false, the document as it
    // was, when it is missing or does not read.
    bool ReadStoredForm();
    // The user's view settings of the form, with the window's place.
    void SaveViewSettings();
    // The marker drawn at that view position, -1 for none.
    int MarkerAt(int16_t inViewV) const;

    V8ZDatabase* fDatabase;
    IDBResourceStore* fStore;
    int32_t fFormID;
    uint32_t fUserID;
    VFilePath fNoFile;
    std::unique_ptr<VIFFLayoutContent> fDocument;
    // Owned by the editing area; null before the window made it and once
    // the window closed.
    LayoutEditor* fEditor = nullptr;
    VFormObject_LayoutEditor* fHost = nullptr;
    V8ZDialog* fDialog = nullptr;
    VWindow fWindow;
    // The tool bar's values as the dialog was last given them.
    std::map<std::string, int32_t> fShownValues;
    std::map<std::string, std::string> fShownTexts;
    std::map<std::string, bool> fShownEnabled;
    int fDraggedMarker = -1;
    bool fLockTaken = false;
    // Once a second while idle the subforms check their inner forms.
    bool fSubformTimer = false;
    int32_t fTrashListener = 0;
    bool fActive = false;
    // User form windows: the number of the form the copy is of, its name
    // for the title, the library path given and whether an action saved.
    bool fUserForm = false;
    int32_t fBaseFormID = 0;
    VString fFormName;
    VFilePath fLibraryPath;
    bool fModified = false;
    // A modal run: the closing tells it the window is gone and whether an
    // action saved the form (the delegate is deleted by then).
    struct ModalRun {
        bool fClosed = false;
        bool fModified = false;
    };
    ModalRun* fModalRun = nullptr;
    // Serves the process's events until the window of the run closed.
    void RunModalLoop(const ModalRun& inRun);
    // The dialog's variables follow the tool bar's values; a control's
    // value is read back from the dialog before its action.
    void ShowToolBar();
    void ReadControl(const std::string& inName);
    // The editor is handed back to the area, which deletes it.
    void ReleaseEditor();
};

}   // namespace ovak

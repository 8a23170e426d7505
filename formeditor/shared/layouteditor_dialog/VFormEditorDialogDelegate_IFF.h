// VFormEditorDialogDelegate_IFF: what the two windows of the binary form
// editor share: the window of one binary form, the delegate of a built-in
// dialog (design forms: "Form_Editor", VDesignFormEditorDialogDelegate_IFF;
// users' forms: "User_Form_Editor", VUserFormEditorDialogDelegate_IFF). It
// reads the form ("FO8Z" of its number) from a resource store into a
// document; the dialog's object "editor" (VFormObject_LayoutEditor) owns the
// LayoutEditor that shows it and takes the mouse, the keys and the drops in
// the window. The tool bar's values are kept by name (the tool pop-ups "P1"
// to "P15", the arrangement pop-ups "P16" to "P19", the page indicator, the
// zoom pop-up "tZoom", the layer number, the lock indicator "P50", the view
// options) and follow the dialog's variables both ways: the dialog's
// buttons and pop-ups become editor calls, and after each event the tool
// bar follows the editor. After a drop, and when the form's dirty state may
// have changed, the editor asks for the dialog's outside call, where the
// window brings itself up to date. Every window is listed by the manager
// (VFormEditorMgr_IFF) from its construction to its closing. The windows
// open only on a language process (their dialogs show there).
// Thread rule: the process that runs the window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "opening/windows/V8ZDesignWindows.h"
#include "formeditor/shared/VEditorToolBarValues.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VPanels.h"
#include "platform/gui/VWindow.h"

class VFormObject_LayoutEditor;
class VIFFLayoutContent;

namespace ovak {

class IDBResourceStore;
class LayoutEditor;
class V8ZDatabase;

class VFormEditorDialogDelegate_IFF : public VFormEditorDialogDelegate,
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

    ~VFormEditorDialogDelegate_IFF() override;

    // ---- VFormEditorDialogDelegate
    VDB8ZTableProxy* GetCritRoot() const override { return fTable; }
    int32_t GetID() const override { return fFormID; }
    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    V8ZDialog* Get8ZDialog() const override { return fDialog; }
    LayoutEditor* GetLayoutEditor() const override { return fEditor; }
    // The pinned tool button ("fe_tool_perm"), 0 for none.
    int16_t GetPermanentTool() const override { return int16_t(GetLong("fe_tool_perm")); }
    void SetPermanentTool(int16_t inButton) override { SetLong("fe_tool_perm", inButton); }

    VIFFLayoutContent* GetDocument() const { return fDocument.get(); }
    const VWindow& GetWindow() const { return fWindow; }
    const VFilePath& GetLibraryPath() const { return fLibraryPath; }
    // A point of the editor's view in the window (the editing area's
    // place added).
    VPoint ViewToWindow(Point inViewPoint) const;

    // Writes the form back in the current format when it changed; false
    // when it could not be packed or written (the form stays changed).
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

    // ---- What the manager asks of its windows
    void BringToFront();
    // Closes the window (a design form's changes are written).
    void CloseWindow();
    void RedrawEditor();

    // ---- The dialog's events (I8ZDialogDelegate)
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    // The editing area made by the window gets the form's editor.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    void DoDialogActivated(V8ZDialog*) override { DoDialogActivated(); }
    void DoDialogDeactivated(V8ZDialog*) override { DoDialogDeactivated(); }
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    // What the editor asked for: after a drop the tool bar, the properties
    // and the menus follow the form; the title bar's mark of unsaved
    // changes follows the document's dirty state. Each request is cleared.
    void DoDialogOutsideCall(V8ZDialog* inDialog) override;
    // The window is closing: the editor goes before its document, and the
    // window leaves the manager's list.
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    // The dialog is gone: so is this delegate.
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

protected:
    // Registers the window with the manager.
    VFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                  uint32_t inUserID);
    // Reads the form, makes and shows the dialog; false, nothing shown and
    // the window out of the manager's list, when any step fails.
    bool _Open();

    // ---- What the two kinds of windows do their own way
    // The built-in dialog of the window and its least height.
    virtual const char* GetDialogName() const = 0;
    virtual double GetLeastHeight() const = 0;
    // The table of the tool keys (VEditorToolBarValues::LoadKeyLayoutData).
    virtual int GetKeyLayout() const = 0;
    virtual VString GetWindowTitle() const = 0;
    // The form was read into the document.
    virtual void DoFormRead() {}
    // The window is about to show, was shown, and is about to go (also
    // when it did not open).
    virtual void DoWindowOpening() {}
    virtual void DoWindowShown() {}
    virtual void DoWindowGone() {}
    // The window became key: the application's menus follow.
    virtual void DoTakeMenuBar() {}
    // Whether the next-page button may add a page after the last one.
    virtual bool CanAddPages() const = 0;
    // An action of the window's own tools ("U" and a number); false for a
    // name it does not know.
    virtual bool DoOwnAction(char inKind, int inNumber)
    {
        (void)inKind;
        (void)inNumber;
        return false;
    }
    // The form was written back.
    virtual void DoFormSaved() {}
    // An action or a command ended; inWasDirty: the form had unsaved
    // changes before it.
    virtual void DoActionEnded(bool inWasDirty) { (void)inWasDirty; }

    // Reads the stored form into the document; false, the document as it
    // was, when it is missing or does not read.
    bool ReadStoredForm();
    // The editor is handed back to the area, which deletes it.
    void ReleaseEditor();

    V8ZDatabase* fDatabase;
    IDBResourceStore* fStore;
    VDB8ZTableProxy* fTable = nullptr;
    int32_t fFormID;
    uint32_t fUserID;
    std::unique_ptr<VIFFLayoutContent> fDocument;
    // Owned by the editing area; null before the window made it and once
    // the window closed.
    LayoutEditor* fEditor = nullptr;
    VFormObject_LayoutEditor* fHost = nullptr;
    V8ZDialog* fDialog = nullptr;
    VWindow fWindow;
    // The object library a user form's window was given (empty: none).
    VFilePath fLibraryPath;

private:
    // The marker drawn at that view position, -1 for none.
    int MarkerAt(int16_t inViewV) const;
    // The dialog's variables follow the tool bar's values; a control's
    // value is read back from the dialog before its action.
    void ShowToolBar();
    void ReadControl(const std::string& inName);
    // The window left the lists it was in.
    void _Unlist();

    // The tool bar's values as the dialog was last given them.
    std::map<std::string, int32_t> fShownValues;
    std::map<std::string, std::string> fShownTexts;
    std::map<std::string, bool> fShownEnabled;
    int fDraggedMarker = -1;
    bool fLockTaken = false;
    // Once a second while idle the subforms check their inner forms.
    bool fSubformTimer = false;
    bool fActive = false;
};

}   // namespace ovak

// VFormEditorDialogDelegate_JSONForm: the window of one project form in the
// editor, the delegate of the built-in dialog "OBJECT_FORM_EDITOR". It owns
// the form's document; the dialog's editing area "editor_json" owns the
// form's editor, which the delegate makes there once the window has built
// the area. The dialog's objects and variables are the window's controls:
// the tool palette groups "P1" to "P19", the lock indicator "P50", the page
// indicator, the zoom and badges pop-ups, the buttons whose state follows
// the selection. The delegate turns tool shortcuts and clicks on them into
// editor operations, and saves the window's place for the form when it
// closes. The editor manager lists the open windows.
// Thread rule: the language process that shows the window.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/shared/VEditorToolBarValues.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VWindow.h"

class VFormObject_LayoutEditor_JSONForm;

namespace ovak {

class V8ZDatabase;
class VJSONLayoutDocument;

class VFormEditorDialogDelegate_JSONForm : public I8ZDialogDelegate,
                                           public IFormEditorWindow,
                                           public ILayoutEditorHost_JSONForm,
                                           public VEditorToolBarValues {
public:
    // The built-in dialog of the window.
    static constexpr const char* kDialogName = "OBJECT_FORM_EDITOR";
    static constexpr int kToolGroups = 17;
    static constexpr uint32_t kWindowKind = 0x4A53464F;   // "JSFO"
    // The tools of each group (index 0 unused), and of the utility buttons
    // 1 to 7.
    static const std::vector<int32_t> sAllTools[kToolGroups + 1];
    static const int32_t sEditFormTools[7];
    // The badges of the "fe_visu_item" pop-up by position.
    static const uint32_t sShowOrder[9];
    // The window the editor opens in when no place was saved for the form.
    static constexpr double kMinDialogWidth = 640, kMinDialogHeight = 420;

    // Opens the form in a window, or brings forward the window that edits
    // it; false when the form does not read or no window can show (the
    // window opens on the current language process's next pass).
    static bool EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    static bool _EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    // Makes the manager open forms through these windows, and the built-in
    // dialogs build their "editor_json" objects as the editor's area.
    static void Install();

    ~VFormEditorDialogDelegate_JSONForm() override;

    // The editor, null until the window has built its editing area and
    // after the window closed.
    LayoutEditor_JSONForm* GetLayoutEditor() const { return fEditor; }
    VJSONLayoutDocument* GetDocument() const { return fDocument.get(); }
    // The window the dialog shows in (null until it opened).
    const VWindow& GetWindow() const { return fWindow; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    V8ZDialog* Get8ZDialog() const { return fDialog; }
    VFormObject_LayoutEditor_JSONForm* GetEditingArea() const { return fArea; }

    // ---- The window's controls: the dialog's variables and objects by
    // name (these stand for the named values of VEditorToolBarValues, of
    // which this window uses the tool keys). A pop-up's value is the
    // position of its choice from 0, the zoom pop-up's its item from 1; a
    // tool key's button is its palette group.
    int32_t GetLong(const std::string& inName) const;
    void SetLong(const std::string& inName, int32_t inValue);
    std::string GetText(const std::string& inName) const;
    bool IsEnabled(const std::string& inName) const;

    // ---- Tools
    // The shortcut of the key chooses its tool (the group's next one with
    // inCycle when the shortcut steps through its group); false, with a
    // beep, for a key without a shortcut.
    bool UpdateToolFromKeyboardEvent(char inKey, bool inCycle) override;
    // The palette group and index of a tool (the last match from group 17
    // down); false when no group has it.
    static bool ToolToButton(int32_t inTool, int16_t* outGroup, int16_t* outItem);
    int32_t GetPermanentTool() const { return GetLong("fe_tool_perm"); }
    void SetPermanentTool(int32_t inGroup) { SetLong("fe_tool_perm", inGroup); }
    // A click on a control ("P3", "U9", "T40", "tZoom", ...).
    void DoUserAction(const std::string& inName);

    // ---- Commands
    // The window that edits forms in front (the last one that became key
    // and did not resign since), null when none.
    static VFormEditorDialogDelegate_JSONForm* GetFrontWindow();
    // An application command for the form editor in front: true when its
    // editor took it (the property list is refreshed after it, unless the
    // command said not to).
    static bool HandleFrontWindowCommand(uint32_t inCode, int inValue);
    bool Handle8ZCommand(uint32_t inCode, int inValue, int inExtra);

    // ---- The dialog's events
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    // The window built its editing area: the editor of the form is made
    // there.
    void DoWindowObjectOpened(V8ZDialog* inDialog, const VString& inObjectName, VFormObject* inObject) override;
    // The window became active: at the first activation the form's lock is
    // asked, an outside change of the file asks the reload question, an
    // unwritable file makes the window read-only.
    void DoDialogActivated(V8ZDialog* inDialog) override;
    void DoDialogDeactivated(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    bool DoDialogProcess8ZCommand(V8ZDialog* inDialog, const V8ZCommand* inCommand) override;
    // The window's mark of unsaved changes follows the document.
    void DoDialogOutsideCall(V8ZDialog* inDialog) override;
    // The form's Run Form item: the tool bar's run button.
    void RunForm() override { DoUserAction("T22"); }
    // Before a run from the Design environment: true when the form's file
    // holds what the editor shows (saved now if the developer agrees).
    bool MaySaveBeforeRun();
    // The user closes the window: on a display, a form with unsaved
    // changes asks first whether to save them (Save writes the form and
    // closes, Don't Save closes without writing, Cancel keeps the window);
    // a headless close saves as the window goes.
    bool DoDialogMayClose(V8ZDialog* inDialog) override;
    // The window is closing: the editor saves a changed form and goes,
    // the window's place is kept, the window leaves the manager's list.
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    // The dialog goes: so does this delegate.
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

    // ---- What the editor tells the window
    void UpdateFromSelection() override;
    void InvalidateEditor(const Rect& inScreenRect) override;
    int AskReload() override;
    void UpdateLockStatus() override;
    void UpdateZoomFactor(double inFactor) override;
    void UpdatePage() override;
    VString GetWindowTitle() const override { return fWindow.GetTitle(); }
    void UpdateWindowDirtyState(bool inDirty) override;
    // The editing area's data entry runs the drag of the scrap.
    bool StartDrag(const VScrap& inScrap, Point inPressPoint) override;

    // ---- IFormEditorWindow
    const VFilePath& GetFormFile() const override { return fFormFile; }
    void BringToFront() override;
    void CloseWindow() override;
    void RedrawEditor() override;

    // A form was put in the trash (its database, table, 0 for a project
    // form, and number): when it is this window's, the window closes
    // without a question and without writing the form. A table going to
    // the trash takes its forms with it.
    void DoFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID);
    // The number of the project form the window edits, 0 when its file is
    // no project form's.
    int32_t GetProjectFormID() const { return fProjectFormID; }
    // The table and number of the table form the window edits, 0 when its
    // file is no table form's.
    int16_t GetTableFormTable() const { return fTableFormTable; }
    int32_t GetTableFormID() const { return fTableFormID; }

private:
    VFormEditorDialogDelegate_JSONForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    // The window's title for the form as saved.
    VString _TitleOfForm() const;
    // Reads the form and shows its dialog; outOwnedByDialog tells whether
    // the dialog was made (this delegate then goes with it).
    bool _Open(bool& outOwnedByDialog);
    // The steps of an activation once the editor exists.
    void _Activate();
    // The window is closed (by the dialog, or gone with its area): the
    // editor is saved and let go, the place kept, the manager told.
    void _Closed();
    // The editing area is going with its window, and its editor with it.
    void _AreaGone();
    void SetEnabled(const std::string& inName, bool inEnabled);
    void ZoomOnContentCorner(double inFactor);
    static void OpenObjectLibrary();

    V8ZDatabase* fDatabase;
    VFilePath fFormFile;
    std::unique_ptr<VJSONLayoutDocument> fDocument;
    V8ZDialog* fDialog = nullptr;
    // The dialog's editing area, which owns the editor.
    VFormObject_LayoutEditor_JSONForm* fArea = nullptr;
    LayoutEditor_JSONForm* fEditor = nullptr;
    VWindow fWindow;
    bool fOpen = true;
    bool fLockedOnce = false;
    // A place was kept for the form's window.
    bool fPlaceSaved = false;
    bool fActive = false;
    int32_t fProjectFormID = 0;
    int16_t fTableFormTable = 0;
    int32_t fTableFormID = 0;
    int32_t fTrashListener = 0;
};

}   // namespace ovak

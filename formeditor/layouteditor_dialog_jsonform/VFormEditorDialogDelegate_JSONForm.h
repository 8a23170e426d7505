// VFormEditorDialogDelegate_JSONForm: the window of one project form in the
// editor. It owns the form's document and editor, shows them in a window
// whose content is the editor's view, keeps the window's controls (tool
// palette groups "P1" to "P17", the lock indicator "P50", the page
// indicator, the zoom pop-up, the buttons whose state follows the
// selection) as named values, turns tool shortcuts and clicks on those
// controls into editor operations, and saves the window's place for the
// form when it closes. The editor manager lists the open windows.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formeditor/shared/VEditorToolBarValues.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "platform/core/VFilePath.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class V8ZDatabase;
class VJSONLayoutDocument;

class VFormEditorDialogDelegate_JSONForm : public IFormEditorWindow,
                                           public ILayoutEditorHost_JSONForm,
                                           public VEditorToolBarValues {
public:
    static constexpr int kToolGroups = 17;
    // The tools of each group (index 0 unused), and of the utility buttons
    // 1 to 7.
    static const std::vector<int32_t> sAllTools[kToolGroups + 1];
    static const int32_t sEditFormTools[7];
    // The badges of the "fe_visu_item" pop-up by position.
    static const uint32_t sShowOrder[9];
    // The window the editor opens in when no place was saved for the form.
    static constexpr double kMinDialogWidth = 640, kMinDialogHeight = 420;

    // Opens the form in a window, or brings forward the window that edits
    // it; false when the form does not read.
    static bool EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    static bool _EditForm(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    // Makes the manager open forms through these windows, and the built-in
    // dialogs build their "editor_json" objects as the editor's area.
    static void Install();

    ~VFormEditorDialogDelegate_JSONForm() override;

    LayoutEditor_JSONForm* GetLayoutEditor() const { return fEditor.get(); }
    VJSONLayoutDocument* GetDocument() const { return fDocument.get(); }
    const VWindow& GetWindow() const { return fWindow; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

    // ---- The window's controls as named values (VEditorToolBarValues);
    // a tool key's button is its palette group.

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
    void DoDialogDeactivated();

    // ---- What the editor tells the window
    void UpdateFromSelection() override;
    void InvalidateEditor(const Rect& inScreenRect) override;
    int AskReload() override;
    void UpdateLockStatus() override;
    void UpdateZoomFactor(double inFactor) override;
    void UpdatePage() override;
    VString GetWindowTitle() const override { return fWindow.GetTitle(); }
    void UpdateWindowDirtyState(bool inDirty) override;

    // ---- IFormEditorWindow
    const VFilePath& GetFormFile() const override { return fFormFile; }
    void BringToFront() override;
    void CloseWindow() override;
    void RedrawEditor() override;

    // The window is closing: the editor saves a changed form, the window's
    // place is kept, the window leaves the manager's list and this delegate
    // is deleted.
    void DoDialogWillClose();
    // The window became active: an outside change of the file asks the
    // reload question, an unwritable file makes the window read-only.
    void DoDialogActivated();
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
    bool _Open();
    void DoDialogWillShow();

    V8ZDatabase* fDatabase;
    VFilePath fFormFile;
    std::unique_ptr<VJSONLayoutDocument> fDocument;
    std::unique_ptr<LayoutEditor_JSONForm> fEditor;
    VWindow fWindow;
    bool fOpen = true;
    bool fLockedOnce = false;
    bool fActive = false;
    int32_t fProjectFormID = 0;
    int16_t fTableFormTable = 0;
    int32_t fTableFormID = 0;
    int32_t fTrashListener = 0;
};

}   // namespace ovak

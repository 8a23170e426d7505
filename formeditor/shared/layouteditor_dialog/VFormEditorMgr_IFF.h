// VFormEditorMgr_IFF: the one manager of the binary form editor's windows.
// It lists every open window (newest first), opens a form of a database in
// a design window or brings forward the window that edits it, opens a user
// form in its modal window and closes or redraws every window. It also
// keeps the property list windows the editor windows share: one for design
// forms ("New_Property_List"), one for user forms ("New_Property_List_EF"),
// and which of them is current; it is the property window the editor views
// know (ILayoutPropertyWindow).
// Thread rule: the user interface's process only; made on first use and
// kept to the end of the process.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "platform/core/VObject.h"

class VCurrentForm;

namespace ovak {

class LayoutEditor;
class PropertiesDelegate;
class V8ZDatabase;
class VDesignFormEditorDialogDelegate_IFF;
class VFilePath;
class VFormEditorDialogDelegate_IFF;
class VFormInfo;
class VJSONLayoutCommand;
class VLayoutCommandMgrImpl;

class VFormEditorMgr_IFF : public VObject, public ILayoutPropertyWindow {
public:
    static VFormEditorMgr_IFF* Get();
    // Makes the project editors' manager open binary forms, the language's
    // Edit form open user forms and the application's closing reach these
    // windows; the editor views show their lists in this manager's
    // property list windows.
    static void Install();

    // ---- The windows (newest first)
    void RegisterEditor(VFormEditorDialogDelegate_IFF* inWindow);
    void UnregisterEditor(VFormEditorDialogDelegate_IFF* inWindow);
    const std::vector<VFormEditorDialogDelegate_IFF*>& GetEditors() const { return fEditors; }
    // The design window that edits the form of that number of the database,
    // null for none (a user form's window edits no form of the database).
    VDesignFormEditorDialogDelegate_IFF* FindEditor(const V8ZDatabase* inDatabase, int32_t inFormID) const;
    // Brings that window forward; false when there is none.
    bool FindAndSelectEditor(int32_t inFormID, const V8ZDatabase* inDatabase);
    // Opens the form in a design window, or brings forward the window that
    // edits it. When the user may not change the form nothing opens, and
    // with inAlertIfDenied the user is told. False when nothing opened.
    bool EditForm(const VFormInfo* inFormInfo, bool inAlertIfDenied);
    // The same by the form's number in the database's list.
    bool EditForm(V8ZDatabase* inDatabase, int32_t inFormID, bool inAlertIfDenied);
    // Edits a user form in its modal window (VUserFormEditorDialogDelegate_IFF::EditForm).
    static int32_t EdidUserForm(const VCurrentForm& inForm, const VFilePath& inLibraryPath, bool& outModified);
    void RefreshAllEditors();
    // Closes every window (closing takes a window out of the list).
    void CloseAllEditors();

    // ---- The property list windows
    PropertiesDelegate* GetCurrentPropertyList() const { return fCurrentPropList; }
    PropertiesDelegate* GetDesignPropertyList() const { return fDesignPropList; }
    PropertiesDelegate* GetUserFormPropertyList() const { return fUserFormPropList; }
    bool GetShowPropertyList() const { return fShowPropertyList; }
    // Whether an editor coming forward shows its list: a list is open and
    // the user wants it.
    bool WantsPropertyList() const { return fShowPropertyList && fCurrentPropList != nullptr; }
    // Shows the editor's list in the property list of its form's kind,
    // made when there is none (inBringToFront: the list comes forward).
    void ShowPropertyList(LayoutEditor* inEditor, bool inBringToFront);
    // Closes the current list (the user does not want it any more), else
    // shows one.
    void ShowHidePropertyList(LayoutEditor* inEditor);
    // Closes the current list: a user form's list only while it shows that
    // editor. The list of the other kind becomes current.
    void ClosePropertyList(LayoutEditor* inEditor);
    // A list window closes: its slot is emptied and no list is current.
    void PropertyListClosed(PropertiesDelegate* inList);
    // Forwarded to the current list; nothing (false, null) without one.
    bool SetCurrentPropInPropertyList(::LayoutObject::ObjectProperty inProperty);
    VJSONLayoutCommand* FindPlugInCommand(::LayoutObject::ObjectProperty inProperty) const;
    VLayoutCommandMgrImpl* GetPropertyListCommandManager() const;
    void RedrawPropertyList();
    // The current list shows the editor's rows again.
    void UpdatePropertyListFromLayout(LayoutEditor* inEditor, bool inRebuild, bool inSelection);

    // ---- ILayoutPropertyWindow (what the editor views tell)
    void ShowList(LayoutEditor& inEditor) override;
    void ListChanged(LayoutEditor& inEditor) override;
    void ListClosed(LayoutEditor& inEditor) override;
    bool IsOpen() const override { return fCurrentPropList != nullptr; }
    void ShowHideList(LayoutEditor& inEditor) override { ShowHidePropertyList(&inEditor); }
    ::LayoutObject::ObjectProperty GetCurrentProperty(const LayoutEditor& inEditor) const override;

private:
    VFormEditorMgr_IFF() = default;
    ~VFormEditorMgr_IFF() override = default;

    PropertiesDelegate* fCurrentPropList = nullptr;
    PropertiesDelegate* fDesignPropList = nullptr;
    PropertiesDelegate* fUserFormPropList = nullptr;
    bool fShowPropertyList = true;
    // ShowPropertyList opening the editor's own list, which tells it back.
    bool fShowing = false;
    std::vector<VFormEditorDialogDelegate_IFF*> fEditors;
};

// The form editors' install at start-up, lowest first: the form document
// commands run by methods, the project forms' editor windows and their
// property list, the binary forms' editor manager, and the conversion of
// older binary forms through the editor's document.
void formeditor_Install();

}   // namespace ovak

// The binary form editor's manager: the list of its windows, opening and
// closing them, and the property list windows of design and user forms.
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"

#include <algorithm>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate.h"
#include "formeditor/layoutPropertyList_JSONForm/detail/PropertiesDelegate_JSONForm.h"
#include "formeditor/layouteditor_dialog_jsonform/VFormEditorDialogDelegate_JSONForm.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/cmd_layouteditor.h"
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"
#include "formeditor/shared/layouteditor_dialog/VUserFormEditorDialogDelegate_IFF.h"
#include "formeditor/vformobject_layouteditor/detail/VFormObject_LayoutEditor.h"
#include "forms/records/VFormInfo.h"
#include "forms/runtime/VMessageWindow.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The project editors' manager reaches these windows through these.
bool mgr_EditBinaryForm(V8ZDatabase* inDatabase, int32_t inFormID)
{
    // The hook has no flag for the alert, so it passes true: a form that may not be changed tells
    // the user so, and does not just return false.
    return VFormEditorMgr_IFF::Get()->EditForm(inDatabase, inFormID, true);
}
bool mgr_EditBinaryFormInfo(const VFormInfo* inFormInfo)
{
    return VFormEditorMgr_IFF::Get()->EditForm(inFormInfo, true);
}
void mgr_CloseAllBinaryEditors() { VFormEditorMgr_IFF::Get()->CloseAllEditors(); }
void mgr_RefreshAllBinaryEditors() { VFormEditorMgr_IFF::Get()->RefreshAllEditors(); }

}   // namespace

// The instance is never deleted, so a pointer handed out once, as Install does, stays good until
// the process ends, and no destructor runs at exit while windows might still be listed.
VFormEditorMgr_IFF* VFormEditorMgr_IFF::Get()
{
    // Made on first use, kept to the end of the process.
    static VFormEditorMgr_IFF* sFormEditorMgr = new VFormEditorMgr_IFF();
    return sFormEditorMgr;
}

void VFormEditorMgr_IFF::Install()
{
    // The four entries are matched by position. The last two have the same signature, so swapping
    // them would still compile and a refresh would close the windows.
    VFormEditorMgr_JSON::SetBinaryEditors(
        {&mgr_EditBinaryForm, &mgr_EditBinaryFormInfo, &mgr_CloseAllBinaryEditors, &mgr_RefreshAllBinaryEditors});
    SetUserFormEditor(&VFormEditorMgr_IFF::EdidUserForm);
    VFormObject_LayoutEditor::Install();
    // The manager itself is handed over as the property window, and this call makes it if nothing
    // has asked for it before.
    ILayoutPropertyWindow::Install(Get());
}

// ---- The windows

void VFormEditorMgr_IFF::RegisterEditor(VFormEditorDialogDelegate_IFF* inWindow)
{
    // A null or an already listed window changes nothing, so a window is in the list at most once.
    // New ones go in front: registering A, then B, gives B, A, and registering A again leaves that
    // order.
    if (inWindow != nullptr && std::find(fEditors.begin(), fEditors.end(), inWindow) == fEditors.end())
        fEditors.insert(fEditors.begin(), inWindow);
}

// Only the pointer leaves the list; the window is not deleted here, and one that is not listed
// does no harm.
void VFormEditorMgr_IFF::UnregisterEditor(VFormEditorDialogDelegate_IFF* inWindow) { std::erase(fEditors, inWindow); }

// Finds design form windows only: the cast drops users' form windows, even one with the same form
// number. Number and database must both match, so form 5 of one database is not taken for form 5
// of another.
VDesignFormEditorDialogDelegate_IFF* VFormEditorMgr_IFF::FindEditor(const V8ZDatabase* inDatabase,
                                                                    int32_t inFormID) const
{
    if (inFormID == 0)
        return nullptr;
    for (VFormEditorDialogDelegate_IFF* window : fEditors)
        if (auto* design = dynamic_cast<VDesignFormEditorDialogDelegate_IFF*>(window))
            if (design->GetID() == inFormID && design->GetDatabase() == inDatabase)
                return design;
    return nullptr;
}

bool VFormEditorMgr_IFF::FindAndSelectEditor(int32_t inFormID, const V8ZDatabase* inDatabase)
{
    VDesignFormEditorDialogDelegate_IFF* window = FindEditor(inDatabase, inFormID);
    if (window == nullptr)
        return false;
    window->BringToFront();
    return true;
}

bool VFormEditorMgr_IFF::EditForm(const VFormInfo* inFormInfo, bool inAlertIfDenied)
{
    if (inFormInfo == nullptr)
        return false;
    // An open window comes first, before the rights are asked for: a form already being edited is
    // brought to the front even if its descriptor would now refuse a new window.
    if (FindAndSelectEditor(inFormInfo->GetFormID(), inFormInfo->GetDatabase()))
        return true;
    if (inFormInfo->IsEditionAllowed(nullptr))
        return VDesignFormEditorDialogDelegate_IFF::EditForm(inFormInfo);
    // Only a refusal gets the message. A null descriptor returned false above, and the result of
    // an opening that was tried went straight back to the caller.
    if (inAlertIfDenied) {
        VString message;
        gs(message, 444, 2);
        attention(message, nullptr);
    }
    return false;
}

bool VFormEditorMgr_IFF::EditForm(V8ZDatabase* inDatabase, int32_t inFormID, bool inAlertIfDenied)
{
    if (inFormID == 0)
        return false;
    // Searched here already, so that an open form needs no descriptor. The other EditForm searches
    // again, which matters for callers that enter there.
    if (FindAndSelectEditor(inFormID, inDatabase))
        return true;
    // The form's descriptor tells who may change it; a form the database
    // does not list opens nothing.
    const VFormList* list = inDatabase != nullptr ? inDatabase->GetProjectFormList() : nullptr;
    // The smart pointer takes over the reference that RetainFormInfo returns and releases it on
    // leaving, so no release may be added by hand.
    VRefPtr<VFormInfo> info = AdoptRef(list != nullptr ? list->RetainFormInfo(inFormID) : nullptr);
    return info && EditForm(info.Get(), inAlertIfDenied);
}

int32_t VFormEditorMgr_IFF::EdidUserForm(const VCurrentForm& inForm, const VFilePath& inLibraryPath, bool& outModified)
{
    return VUserFormEditorDialogDelegate_IFF::EditForm(inForm, inLibraryPath, outModified);
}

void VFormEditorMgr_IFF::RefreshAllEditors()
{
    // The preferences changed: the editors' class-wide settings follow.
    if (VFormEditorMgr_JSON* manager = VFormEditorMgr_JSON::Get(); manager != nullptr)
        if (const VFormEditorPref* prefs = manager->GetPreferences(); prefs != nullptr)
            LayoutEditor::FollowPreferences(*prefs);
    // A window is listed from its construction on, but gets its editor only later and loses it
    // when closing, hence the test for null.
    for (VFormEditorDialogDelegate_IFF* window : fEditors)
        if (window->GetLayoutEditor() != nullptr)
            window->RedrawEditor();
}

void VFormEditorMgr_IFF::CloseAllEditors()
{
    // Closing a window takes it out of the list.
    const std::vector<VFormEditorDialogDelegate_IFF*> windows = fEditors;
    // Closing one window could take others with it, so each pointer of the copy is looked up in
    // the live list before it is used. The search compares addresses only and never touches a
    // window already gone.
    for (VFormEditorDialogDelegate_IFF* window : windows)
        if (std::find(fEditors.begin(), fEditors.end(), window) != fEditors.end())
            window->CloseWindow();
}

// ---- The property list windows

void VFormEditorMgr_IFF::ShowPropertyList(LayoutEditor* inEditor, bool inBringToFront)
{
    VIFFLayoutContent* document = inEditor != nullptr ? inEditor->GetDocument() : nullptr;
    if (document == nullptr)
        return;
    const bool userForm = document->IsUserFormMode();
    // A reference to the slot, not a copy: the assignment below fills the member itself, where
    // PropertyListClosed later finds and empties it.
    PropertiesDelegate*& wanted = userForm ? fUserFormPropList : fDesignPropList;
    fShowPropertyList = true;
    // The list of the form's kind becomes the current one, made when there
    // is none.
    if (wanted == nullptr)
        wanted = PropertiesDelegate::Create(VString(userForm ? "New_Property_List_EF" : "New_Property_List"),
                                            [this](PropertiesDelegate* inList) { PropertyListClosed(inList); });
    fCurrentPropList = wanted;
    if (fCurrentPropList == nullptr)
        return;
    if (inBringToFront)
        fCurrentPropList->BringToFront();
    // The editor reads its rows (it tells this manager back, which has
    // nothing more to do then).
    if (inEditor->GetPropertyList() == nullptr) {
        // ShowProperties leads back into ShowList, which would start this method again; the flag
        // makes that inner call do nothing.
        fShowing = true;
        inEditor->ShowProperties(true);
        fShowing = false;
    }
    // Tested again because a list closed during the call above has emptied this pointer through
    // PropertyListClosed.
    if (fCurrentPropList != nullptr)
        fCurrentPropList->Follow(inEditor);
}

void VFormEditorMgr_IFF::ShowHidePropertyList(LayoutEditor* inEditor)
{
    if (fCurrentPropList == nullptr) {
        ShowPropertyList(inEditor, true);
        return;
    }
    fShowPropertyList = false;
    ClosePropertyList(inEditor);
    // The menu service is optional; without it no check mark is changed.
    if (const auto check = formeditor_GetMenuServices().fSetChecked)
        check(FourCC("foPL"), false);
}

void VFormEditorMgr_IFF::ClosePropertyList(LayoutEditor* inEditor)
{
    VIFFLayoutContent* document = inEditor != nullptr ? inEditor->GetDocument() : nullptr;
    if (document == nullptr || fCurrentPropList == nullptr)
        return;
    // Closing calls back PropertyListClosed, which empties the slot.
    if (document->IsUserFormMode()) {
        // A user form's list is closed only on behalf of the editor it shows; a request from
        // another user form's editor leaves it open.
        if (fCurrentPropList->GetLayout() != inEditor)
            return;
        fCurrentPropList->CloseWindow();
        // Set after the closing, whose callback has emptied the current slot. With both kinds
        // open, the design forms' list becomes current; with none open, this stays null.
        fCurrentPropList = fDesignPropList;
    } else {
        fCurrentPropList->CloseWindow();
        fCurrentPropList = fUserFormPropList;
    }
}

void VFormEditorMgr_IFF::PropertyListClosed(PropertiesDelegate* inList)
{
    // A list can stand in its kind's slot and in the current one, so each is tested on its own;
    // one left behind would point to a closed window.
    if (fDesignPropList == inList)
        fDesignPropList = nullptr;
    if (fUserFormPropList == inList)
        fUserFormPropList = nullptr;
    // The other kind's window, still open, stays current.
    if (fCurrentPropList == inList)
        fCurrentPropList = nullptr;
}

bool VFormEditorMgr_IFF::SetCurrentPropInPropertyList(::LayoutObject::ObjectProperty inProperty)
{
    return fCurrentPropList != nullptr && fCurrentPropList->SetCurrentSelectedProp(inProperty);
}

VJSONLayoutCommand* VFormEditorMgr_IFF::FindPlugInCommand(::LayoutObject::ObjectProperty inProperty) const
{
    LayoutEditor* editor = fCurrentPropList != nullptr ? fCurrentPropList->GetLayout() : nullptr;
    const LayoutPropertyList* list = editor != nullptr ? editor->GetPropertyList() : nullptr;
    const LayoutPropertyList::Row* row = list != nullptr ? list->FindRow(inProperty) : nullptr;
    // The pointer leads into the row itself, which keeps ownership: writing through it changes the
    // row, and it must not outlive that row.
    return row != nullptr ? const_cast<VJSONLayoutCommand*>(&row->value) : nullptr;
}

VLayoutCommandMgrImpl* VFormEditorMgr_IFF::GetPropertyListCommandManager() const
{
    LayoutEditor* editor = fCurrentPropList != nullptr ? fCurrentPropList->GetLayout() : nullptr;
    const LayoutPropertyList* list = editor != nullptr ? editor->GetPropertyList() : nullptr;
    return list != nullptr ? list->GetCommandMgr() : nullptr;
}

void VFormEditorMgr_IFF::RedrawPropertyList()
{
    if (fCurrentPropList != nullptr && fShowPropertyList)
        fCurrentPropList->Redraw();
}

void VFormEditorMgr_IFF::UpdatePropertyListFromLayout(LayoutEditor* inEditor, bool, bool)
{
    if (fCurrentPropList != nullptr)
        fCurrentPropList->Follow(inEditor);
}

// ---- What the editor views tell

void VFormEditorMgr_IFF::ShowList(LayoutEditor& inEditor)
{
    if (!fShowing)
        ShowPropertyList(&inEditor, true);
}

void VFormEditorMgr_IFF::ListChanged(LayoutEditor& inEditor)
{
    // Both slots are searched, not just the current one, since the list showing this editor may be
    // the one that is not current.
    for (PropertiesDelegate* list : {fDesignPropList, fUserFormPropList})
        if (list != nullptr && list->GetLayout() == &inEditor)
            list->Refresh();
}

void VFormEditorMgr_IFF::ListClosed(LayoutEditor& inEditor)
{
    // The window is not closed, only told to follow no editor, so it does not keep a pointer to
    // one that is going away.
    for (PropertiesDelegate* list : {fDesignPropList, fUserFormPropList})
        if (list != nullptr && list->GetLayout() == &inEditor)
            list->Follow(nullptr);
}

::LayoutObject::ObjectProperty VFormEditorMgr_IFF::GetCurrentProperty(const LayoutEditor& inEditor) const
{
    for (PropertiesDelegate* list : {fDesignPropList, fUserFormPropList})
        if (list != nullptr && list->GetLayout() == &inEditor)
            return list->GetSelectedProperty();
    // No list shows this editor, so there is no selected property.
    return -1;
}

void formeditor_Install()
{
    InstallLayoutEditorCommands();
    VFormEditorDialogDelegate_JSONForm::Install();
    PropertiesDelegate_JSONForm::Install();
    VFormEditorMgr_IFF::Install();
    InstallBinaryFormDocument();
}

}   // namespace ovak

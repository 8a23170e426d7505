// The window of a binary form in Design mode: opening a form of the
// database's list, its title, the menus, the form-trashed signal and the
// closing that writes the form and the user's view back.
#include "formeditor/shared/layouteditor_dialog/detail/VDesignFormEditorDialogDelegate_IFF.h"

#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/dbdefinition.h"
#include "database/VFormList.h"
#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/shared/layouteditor_dialog/VFormEditorMgr_IFF.h"
#include "forms/records/VFormInfo.h"
#include "methods/GroupMgr.h"
#include "platform/gui/VAlert.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

bool VDesignFormEditorDialogDelegate_IFF::EditForm(const VFormInfo* inFormInfo)
{
    V8ZDatabase* database = inFormInfo != nullptr ? inFormInfo->GetDatabase() : nullptr;
    if (database == nullptr || database->GetFirstResourceStore() == nullptr)
        return false;
    // User 0 shares user 1's view settings.
    return OpenForm(database, database->GetFirstResourceStore(), inFormInfo->GetFormID(), 0, inFormInfo->GetTable()) !=
           nullptr;
}

VDesignFormEditorDialogDelegate_IFF* VDesignFormEditorDialogDelegate_IFF::OpenForm(V8ZDatabase* inDatabase,
                                                                                   IDBResourceStore* inStore,
                                                                                   int32_t inFormID, uint32_t inUserID,
                                                                                   VDB8ZTableProxy* inTable)
{
    if (inStore == nullptr || inFormID == 0)
        return nullptr;
    VFormEditorMgr_IFF* manager = VFormEditorMgr_IFF::Get();
    if (VDesignFormEditorDialogDelegate_IFF* window = manager->FindEditor(inDatabase, inFormID)) {
        window->BringToFront();
        return window;
    }
    auto* delegate = new VDesignFormEditorDialogDelegate_IFF(inDatabase, inStore, inFormID, inUserID, inTable);
    if (!delegate->_Open()) {
        delete delegate;
        return nullptr;
    }
    return delegate;
}

VDesignFormEditorDialogDelegate_IFF::VDesignFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase,
                                                                         IDBResourceStore* inStore, int32_t inFormID,
                                                                         uint32_t inUserID, VDB8ZTableProxy* inTable)
    : VFormEditorDialogDelegate_IFF(inDatabase, inStore, inFormID, inUserID)
{
    fTable = inTable;
}

VDesignFormEditorDialogDelegate_IFF::~VDesignFormEditorDialogDelegate_IFF()
{
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
}

VString VDesignFormEditorDialogDelegate_IFF::_ListedName() const
{
    // The form's name from its list: the table's for a table form.
    VString name;
    if (fDatabase != nullptr)
        for (VFormListIterator it(fDatabase, fTable, 0); it.IsValid(); ++it)
            if (it->fID == fFormID)
                name = it->fName;
    return name;
}

VString VDesignFormEditorDialogDelegate_IFF::_QualifiedName() const
{
    VString qualified;
    if (fTable != nullptr)
        GetDecoratedTableName(fTable, qualified);
    qualified.AppendString(_ListedName());
    return qualified;
}

VString VDesignFormEditorDialogDelegate_IFF::GetWindowTitle() const
{
    // Titled as the other form editors' windows: "Form: [Table]Name".
    VString title;
    VFormInfo::GetWindowTitle(fTable, _ListedName(), title, false);
    return title;
}

void VDesignFormEditorDialogDelegate_IFF::DoFormRead()
{
    // A form stored without its properties takes them from its list.
    if (fDocument->GetHeader().properties.infoVersion == 0)
        (void)fDocument->TakeFormListRecord();
}

void VDesignFormEditorDialogDelegate_IFF::DoWindowShown()
{
    // Trashing the form closes its window without a question.
    fTrashListener =
        GroupMgr::AddFormTrashedListener([this](const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID) {
            DoFormTrashed(inDatabase, inTable, inFormID);
        });
}

void VDesignFormEditorDialogDelegate_IFF::DoWindowGone()
{
    GroupMgr::RemoveFormTrashedListener(fTrashListener);
    fTrashListener = 0;
}

void VDesignFormEditorDialogDelegate_IFF::DoTakeMenuBar() { formeditor_AskStandardMenuBar(2); }

void VDesignFormEditorDialogDelegate_IFF::DoFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable,
                                                        int32_t inFormID)
{
    // The window edits a project form of its database.
    if (inDatabase != fDatabase || inTable != 0 || inFormID != fFormID || !fDocument)
        return;
    fDocument->SetDirty(false);
    CloseWindow();
}

void VDesignFormEditorDialogDelegate_IFF::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject,
                                                       const VString& inActionName)
{
    VFormEditorDialogDelegate_IFF::DoUserAction(inDialog, inObject, inActionName);
}

bool VDesignFormEditorDialogDelegate_IFF::DoDialogMayClose(V8ZDialog*)
{
    // Headless nobody answers: the closing writes the form as before.
    if (!fEditor || !fDocument || !VWindowServer::Get().IsOnDisplay())
        return true;
    // A text still typed in place is a change of the form too.
    fEditor->CloseEdit(false);
    if (!fDocument->IsDirty() || !fEditor->IsUnlocked())
        return true;
    VAlertDescription alert;
    alert.fTitle = fWindow.IsNull() ? VString() : fWindow.GetTitle();
    alert.fMessage = VString("Save the changes to the form \"");
    alert.fMessage.AppendString(_QualifiedName());
    alert.fMessage.AppendString(VString("\" before closing it?"));
    alert.fDetail = VString("Your changes are lost if you don't save them.");
    alert.fButtons = {VString("Save"), VString("Don't Save"), VString("Cancel")};
    alert.fCancelButton = 2;
    alert.fParent = fWindow;
    switch (VAlert::Run(alert)) {
        case 0:
            return Save();   // not written: the window stays with its changes
        case 1:
            fDocument->SetDirty(false);   // closing no longer writes the form
            return true;
        default:
            return false;
    }
}

void VDesignFormEditorDialogDelegate_IFF::DoDialogWillClose(V8ZDialog* inDialog)
{
    DoWindowGone();
    if (fEditor) {
        // A text still typed in place is the object's before the form is
        // written.
        fEditor->CloseEdit(false);
        (void)Save();   // a failed write keeps the store's form as it was
        SaveViewSettings();
    }
    VFormEditorDialogDelegate_IFF::DoDialogWillClose(inDialog);
}

void VDesignFormEditorDialogDelegate_IFF::SaveViewSettings()
{
    const VRect place = fWindow.GetContentRect();
    (void)fEditor->SavePrefTrav(
        Rect{int16_t(place.y), int16_t(place.x), int16_t(place.GetBottom()), int16_t(place.GetRight())});
}

}   // namespace ovak

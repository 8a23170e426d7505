// VDesignFormEditorDialogDelegate_IFF: the window of a binary form edited in
// Design mode (a table form or a project form), the delegate of the built-in
// dialog "Form_Editor": one window per form, opened without blocking. It
// takes the application's menu bar of the form editor when it becomes key,
// asks on a display before closing a changed form, writes a changed form
// back with the user's view settings when it closes,
// and closes without a question when its form is put in the trash.
// Thread rule: the process that runs the window.
#pragma once

#include "formeditor/shared/layouteditor_dialog/VFormEditorDialogDelegate_IFF.h"

namespace ovak {

class VFormInfo;

class VDesignFormEditorDialogDelegate_IFF : public VFormEditorDialogDelegate_IFF {
public:
    // Opens the form of its descriptor (its database's first store, user
    // 0's view settings shared with user 1) in a new window, or brings
    // forward the window that edits it; false when the descriptor is null,
    // its database has no store, or the form is missing or does not read.
    static bool EditForm(const VFormInfo* inFormInfo);
    // The same over a given store and user; the window found or opened,
    // null when the form does not read.
    static VDesignFormEditorDialogDelegate_IFF* OpenForm(V8ZDatabase* inDatabase, IDBResourceStore* inStore,
                                                         int32_t inFormID, uint32_t inUserID,
                                                         VDB8ZTableProxy* inTable = nullptr);

    ~VDesignFormEditorDialogDelegate_IFF() override;

    // A form was put in the trash: when it is this window's (a project form
    // of its database), the window closes without writing it.
    void DoFormTrashed(const V8ZDatabase* inDatabase, int16_t inTable, int32_t inFormID);

    using VFormEditorDialogDelegate_IFF::DoUserAction;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    // On a display, closing a form with unsaved changes asks first: Save
    // writes them (a failed write keeps the window), Don't Save drops them,
    // Cancel keeps the window.
    bool DoDialogMayClose(V8ZDialog* inDialog) override;
    // A text still typed in place goes to its object, and a changed form is
    // written with the user's view settings, before the common closing.
    void DoDialogWillClose(V8ZDialog* inDialog) override;

protected:
    const char* GetDialogName() const override { return "Form_Editor"; }
    double GetLeastHeight() const override { return kMinDialogHeight; }
    int GetKeyLayout() const override { return 10000; }
    VString GetWindowTitle() const override;
    void DoFormRead() override;
    void DoWindowShown() override;
    void DoWindowGone() override;
    void DoTakeMenuBar() override;
    bool CanAddPages() const override { return true; }
    void DoFormSaved() override { SaveViewSettings(); }

private:
    VDesignFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inStore, int32_t inFormID,
                                        uint32_t inUserID, VDB8ZTableProxy* inTable);
    // The user's view settings of the form, with the window's place.
    void SaveViewSettings();
    // The form's name in its list, and the same after its table's for a
    // table form ("[Table]Name").
    VString _ListedName() const;
    VString _QualifiedName() const;

    int32_t fTrashListener = 0;
};

}   // namespace ovak

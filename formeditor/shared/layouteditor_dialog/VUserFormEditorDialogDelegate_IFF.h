// VUserFormEditorDialogDelegate_IFF: the window of a user form (an end
// user's copy of a form, kept in the database's user store under a number
// of its own), the delegate of the built-in dialog "User_Form_Editor", run
// modally with fewer tools ("U1" to "U22"), the user forms' tool keys and
// the object library the caller names. No tool button is pinned in it, and
// it tells its caller whether an action saved the form.
// Thread rule: the process that runs the window.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/shared/layouteditor_dialog/VFormEditorDialogDelegate_IFF.h"

class VCurrentForm;

namespace ovak {

class IDBResourceStore;
class VWindowStack;

class VUserFormEditorDialogDelegate_IFF : public VFormEditorDialogDelegate_IFF {
public:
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
    static int32_t EditForm(const VCurrentForm& inForm, const VFilePath& inLibraryPath, bool& outModified);
    // The window check of that opening over the calling process's window
    // stack: kErr_WindowsInTheWay when its front window (the top of the
    // stack) is a dialog (a level above 3) or not its only window, else 0.
    static int32_t CheckWindowsInTheWay(const VWindowStack* inStack);
    // The windows of user forms being edited, newest last.
    static const std::vector<VUserFormEditorDialogDelegate_IFF*>& GetUserFormWindows();

    ~VUserFormEditorDialogDelegate_IFF() override;

    // An action saved the form.
    bool IsModified() const { return fModified; }
    // No tool button is pinned in a user form's window.
    int16_t GetPermanentTool() const override { return 0; }

    // The common action, then whether it saved the form.
    using VFormEditorDialogDelegate_IFF::DoUserAction;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;
    // A user form is written by its save only: closing without it leaves
    // the copy as stored.
    void DoDialogWillClose(V8ZDialog* inDialog) override;

protected:
    const char* GetDialogName() const override { return "User_Form_Editor"; }
    double GetLeastHeight() const override { return kMinUserDialogHeight; }
    int GetKeyLayout() const override { return 10001; }
    VString GetWindowTitle() const override;
    void DoFormRead() override;
    void DoWindowOpening() override;
    void DoWindowGone() override;
    bool CanAddPages() const override { return false; }
    bool DoOwnAction(char inKind, int inNumber) override;
    void DoActionEnded(bool inWasDirty) override;

private:
    VUserFormEditorDialogDelegate_IFF(V8ZDatabase* inDatabase, IDBResourceStore* inUserStore, int32_t inUserFormID);

    // A modal run: the closing tells it the window is gone and whether an
    // action saved the form (the delegate is deleted by then).
    struct ModalRun {
        bool fClosed = false;
        bool fModified = false;
    };
    // Serves the process's events until the window of the run closed.
    void RunModalLoop(const ModalRun& inRun);

    // The number of the form the copy is of, the form's name for the title
    // and whether an action saved (the copy's number and the store of user
    // forms are the editor's own).
    int32_t fBaseFormID = 0;
    VString fFormName;
    bool fModified = false;
    ModalRun* fModalRun = nullptr;
};

}   // namespace ovak

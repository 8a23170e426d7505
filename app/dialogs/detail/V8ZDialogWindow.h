// Built-in dialogs on a display: the dialog's form shown in a window of the
// calling process through the forms runtime's data entry, as project forms
// are shown by the dialog command. The form is laid out from the dialog's
// objects (texts, one-line entries with their titles beside them, check
// boxes, radio buttons, lists, picture variables, the accept and cancel buttons, and the
// message dialog's third button and option when its description asks for
// them); the entries and buttons show the dialog's variables and give the
// user's answer back; the buttons end the dialog through its own objects,
// so its delegate hears them, and a description that asks is told which
// button ended it ("action": 1 accept, 2 the third button) and the
// option's state ("optionValue").
// Thread rule: on the process (task) that runs the dialog.
#pragma once

#include "values/calling/VDialogPresenter.h"

class V8ZDialog;

namespace ovak {

// Whether the dialog can show in a window: the caller is a language
// process and the dialog's form has a button that accepts it.
bool CanShowBuiltInDialog(V8ZDialog* inDialog);

// Opens a window for the dialog on the calling process's window stack,
// sized for its form, and runs the form there until the user accepts or
// cancels it (Return and Escape as in any form); the window then closes.
// Accepted, the entries' texts go into the dialog's variables before its
// accept button fires; otherwise its cancel button fires. False when no
// window could show it (the dialog then reads as cancelled).
// inOwnButtons: the caller reads which button was hit (a loop of single
// steps), and the form's buttons of no action show too: one of them ends
// the run, fires its object and leaves the dialog going. Otherwise the
// titled ones among them show and fire their object in place: the window
// stays open, showing the dialog's values again, unless the dialog ends.
// The check boxes and radio buttons the user changed fire their objects
// as clicks once the window's values go into the dialog.
bool RunBuiltInDialogWindow(V8ZDialog* inDialog, bool inOwnButtons = false);

// Dialogs of the other window kinds (editor, floating, palette, ...):
// opens a window for the dialog on the calling process's window stack,
// which leaves the stack and runs there as a modeless form, driven by the
// process's event loop with its other windows. The form shows the
// dialog's buttons, radio buttons and check boxes in rows (each fires the
// dialog's object), its texts (those showing a variable follow it), its
// entries, its pop-up menus of a text array (the chosen element, and a
// button beside it whose menu chooses another and fires the dialog's
// object), its lists without a variable, its list boxes and its plug-in
// areas as list views when the dialog's delegate runs them (GetListViewDelegate: the
// user expands, edits, copies and drags their rows there), and for its
// other lists and plug-in areas the text the dialog's variable of the area's name holds, its picture
// variables (redrawn when they hold another picture); pages follow the
// dialog's page. Keys pressed while no entry has the focus go to the
// dialog's delegate first. The dialog's timers run at each idle pass; the
// user closing the window plays the dialog's close box. False when no window
// could be made. The window opens when the dialog first shows (once its
// delegate prepared it: SetBuiltInDialogWindowHidden(false)).
bool OpenBuiltInDialogWindow(V8ZDialog* inDialog);
// One turn of the calling process's events and idle pass for a dialog
// shown by OpenBuiltInDialogWindow (a loop that waits for the user);
// false when the dialog has no such window.
bool PlayBuiltInDialogWindowEvent(V8ZDialog* inDialog);
bool HasBuiltInDialogWindow(const V8ZDialog* inDialog);
void SetBuiltInDialogWindowHidden(V8ZDialog* inDialog, bool inHidden);
// Closes the window (at the next idle pass when it is busy with the
// event that closed the dialog).
void CloseBuiltInDialogWindow(V8ZDialog* inDialog);

// The window side of the presenter on a display: modal dialogs run in a
// window of their own until answered, the other kinds open their window
// and run with the process's loop. Nothing shows while ShowsOnDisplay is
// false.
class VDialogWindowPresenter : public I8ZDialogPresenter {
public:
    bool OpenWindow(V8ZDialog* inDialog) override;
    bool ShowsModalInItsLoop() const override { return ShowsOnDisplay(); }
    bool RunModal(V8ZDialog* inDialog) override;
    bool PlayNextEvent(V8ZDialog* inDialog) override;
    void SetWindowHidden(V8ZDialog* inDialog, bool inHidden) override;
    void CloseWindow(V8ZDialog* inDialog) override;
    bool GetFormSize(V8ZDialog* inDialog, bool inModal, double& outWidth, double& outHeight, double& outObjectsWidth,
                     double& outObjectsHeight) override;

protected:
    virtual bool ShowsOnDisplay() const = 0;
};

}   // namespace ovak

// Built-in dialogs on a display: the dialog's form shown in a window of the
// calling process through the forms runtime's data entry, as project forms
// are shown by the dialog command. The form is laid out from the dialog's
// objects (texts, one-line entries with their titles beside them, check
// boxes, radio buttons, lists, the accept and cancel buttons, and the
// message dialog's third button and option when its description asks for
// them); the entries and buttons show the dialog's variables and give the
// user's answer back; the buttons end the dialog through its own objects,
// so its delegate hears them, and a description that asks is told which
// button ended it ("action": 1 accept, 2 the third button) and the
// option's state ("optionValue").
// Thread rule: on the process (task) that runs the dialog.
#pragma once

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
bool RunBuiltInDialogWindow(V8ZDialog* inDialog);

}   // namespace ovak

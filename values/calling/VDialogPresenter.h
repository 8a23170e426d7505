// The window side of the built-in dialogs (opening/dialogs/V8ZDialog.h) as every
// layer reaches it: the presenter the application (or a test) installs
// shows dialogs, or, headless, intercepts them (logged, never shown).
// Thread rule: installed once at start-up; dialogs run on the task owning
// the user interface.
#pragma once

#include "platform/core/VString.h"

class V8ZDialog;
class I8ZDialogDelegate;

namespace ovak {
class VJSONObject;
}  // namespace ovak

// The window side of dialogs, installed by the application (tests install
// a scripted one). Headless, every dialog is intercepted: logged, never shown.
class I8ZDialogPresenter {
public:
    virtual ~I8ZDialogPresenter() = default;
    // A new dialog (released by the caller), or null when it cannot be made.
    virtual V8ZDialog* Create(const ovak::VString& inName, I8ZDialogDelegate* inDelegate,
                              ovak::VJSONObject* inDescription, bool inAlert) = 0;
    // True when the dialog was intercepted (logged, never shown): headless runs.
    virtual bool InterceptDialog(const ovak::VString& inDialogText) = 0;
    // The same for an error message (logged as an error).
    virtual bool InterceptDialog(const ovak::VString& inDialogText, bool /*inIsError*/)
    {
        return InterceptDialog(inDialogText);
    }
    // Whether dialogs are intercepted rather than shown.
    virtual bool IsHeadless() const { return false; }
    // Opens the dialog's window; false when none can be made.
    virtual bool OpenWindow(V8ZDialog* /*inDialog*/) { return false; }
    // Whether a shown modal dialog is on screen only while its event loop
    // runs (a window on a display): showing it alone opens nothing.
    virtual bool ShowsModalInItsLoop() const { return false; }
    // Runs the user's part of a modal dialog until it is done (the scripted
    // answers of tests); false when nobody can answer, the dialog is then
    // cancelled.
    virtual bool RunModal(V8ZDialog* /*inDialog*/) { return false; }
    // Plays the user's next event on a dialog whose caller reacts to each
    // of them (one click, one edit, a resize); false when nobody can
    // answer. A presenter that plays whole dialogs only runs it to its end.
    virtual bool PlayNextEvent(V8ZDialog* inDialog) { return RunModal(inDialog); }
    // The window of a dialog shown by OpenWindow hides or shows again, and
    // closes with the dialog.
    virtual void SetWindowHidden(V8ZDialog* /*inDialog*/, bool /*inHidden*/) {}
    virtual void CloseWindow(V8ZDialog* /*inDialog*/) {}
    // The size the dialog's form is laid out at in a modal window or in a
    // window of its own: the form's width and height (0 when it sets
    // none) and the extent of the objects of its current page. False when
    // the presenter lays out no window.
    virtual bool GetFormSize(V8ZDialog* /*inDialog*/, bool /*inModal*/, double& /*outWidth*/, double& /*outHeight*/,
                             double& /*outObjectsWidth*/, double& /*outObjectsHeight*/)
    {
        return false;
    }

    static I8ZDialogPresenter*& Current()
    {
        static I8ZDialogPresenter* sPresenter = nullptr;
        return sPresenter;
    }
};

// The least face of the built-in dialogs that callers need: a dialog made
// from a form of the built-in dialogs database (opened by name, reading a
// JSON description and writing the answers back into it), the events it
// sends to its delegate, and the presenter installed by the application
// that creates such dialogs. Without a presenter no dialog can be shown.
// Thread rule: a dialog runs on the task owning the user interface.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

class V8ZDialog;

class I8ZDialogDelegate {
public:
    virtual ~I8ZDialogDelegate() = default;
    virtual void DoDialogWillShow(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogClosed(V8ZDialog* /*inDialog*/) {}
    virtual void DoDialogPageOpened(V8ZDialog* /*inDialog*/) {}
};

class V8ZDialog {
public:
    virtual ~V8ZDialog() = default;
    virtual bool IsValidated() const = 0;
    virtual bool GetReal(const ovak::VString& inName, double& outValue) = 0;
    virtual bool GetString(const ovak::VString& inName, ovak::VString& outValue) = 0;
    virtual bool GetBool(const ovak::VString& inName, bool& outValue) = 0;
    virtual void SetReal(const ovak::VString& inName, double inValue, bool inNotify) = 0;
    virtual void SetString(const ovak::VString& inName, const ovak::VString& inValue, bool inNotify) = 0;
    virtual void SetBool(const ovak::VString& inName, bool inValue, bool inNotify) = 0;
    // Window kind, parent window (null: none) and option bits (0x20000: alert).
    virtual void Show(int inWindowKind, void* inParentWindow, uint32_t inOptions) = 0;
    virtual void RunEventLoop() = 0;
    virtual void Close() = 0;
    virtual void DetachDelegate() = 0;
    virtual void Release() = 0;
};

// Installed by the application; creates the dialogs of the built-in database.
class I8ZDialogPresenter {
public:
    virtual ~I8ZDialogPresenter() = default;
    // A new dialog (released by the caller), or null when it cannot be made.
    virtual V8ZDialog* Create(const ovak::VString& inName, I8ZDialogDelegate* inDelegate,
                              ovak::VJSONObject* inDescription, bool inAlert) = 0;
    // True when the dialog was intercepted (logged, never shown): headless runs.
    virtual bool InterceptDialog(const ovak::VString& inDialogText) = 0;

    static I8ZDialogPresenter*& Current()
    {
        static I8ZDialogPresenter* sPresenter = nullptr;
        return sPresenter;
    }
};

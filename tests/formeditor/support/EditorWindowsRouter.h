// A dialog presenter for tests whose other dialogs a presenter of their
// own answers (a scripted user): while it lives it is the current one,
// and it hands the form editors' windows ("Form_Editor",
// "User_Form_Editor") to the display's presenter, every other dialog to
// the test's.
#pragma once

#include "opening/dialogs/V8ZDialog.h"
#include "values/calling/VDialogPresenter.h"

class EditorWindowsRouter : public I8ZDialogPresenter {
public:
    EditorWindowsRouter(I8ZDialogPresenter& inDisplay, I8ZDialogPresenter& inOthers)
        : fDisplay(inDisplay), fOthers(inOthers), fPrevious(Current())
    {
        Current() = this;
    }
    ~EditorWindowsRouter() override { Current() = fPrevious; }
    EditorWindowsRouter(const EditorWindowsRouter&) = delete;
    EditorWindowsRouter& operator=(const EditorWindowsRouter&) = delete;

    static bool IsEditorWindow(const ovak::VString& inName)
    {
        return inName.EqualToString(ovak::VString("Form_Editor"), true) ||
               inName.EqualToString(ovak::VString("User_Form_Editor"), true);
    }

    V8ZDialog* Create(const ovak::VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inData,
                      bool inFlag) override
    {
        return (IsEditorWindow(inName) ? fDisplay : fOthers).Create(inName, inDelegate, inData, inFlag);
    }
    bool InterceptDialog(const ovak::VString& inText) override { return fOthers.InterceptDialog(inText); }
    bool InterceptDialog(const ovak::VString& inText, bool inIsError) override
    {
        return fOthers.InterceptDialog(inText, inIsError);
    }
    bool IsHeadless() const override { return fOthers.IsHeadless(); }
    bool OpenWindow(V8ZDialog* inDialog) override { return For(inDialog).OpenWindow(inDialog); }
    bool RunModal(V8ZDialog* inDialog) override { return For(inDialog).RunModal(inDialog); }
    bool PlayNextEvent(V8ZDialog* inDialog) override { return For(inDialog).PlayNextEvent(inDialog); }
    void SetWindowHidden(V8ZDialog* inDialog, bool inHidden) override
    {
        For(inDialog).SetWindowHidden(inDialog, inHidden);
    }
    void CloseWindow(V8ZDialog* inDialog) override { For(inDialog).CloseWindow(inDialog); }

private:
    I8ZDialogPresenter& For(const V8ZDialog* inDialog) const
    {
        return inDialog != nullptr && IsEditorWindow(inDialog->GetFormName()) ? fDisplay : fOthers;
    }

    I8ZDialogPresenter& fDisplay;
    I8ZDialogPresenter& fOthers;
    I8ZDialogPresenter* fPrevious;
};

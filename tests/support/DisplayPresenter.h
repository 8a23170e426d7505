// The dialog presenter of a display for tests: while it lives it is the
// current one, the built-in dialogs read from the application's resources
// (the source tree's by default) and every dialog shows in its window. It
// keeps the form names of the windows it opened other than modal ones,
// and a test may give it a step to run at each event turn of a dialog's
// loop (on the process that runs the dialog).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/detail/V8ZDialogWindow.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VRefPtr.h"

class DisplayPresenter : public ovak::VDialogWindowPresenter {
public:
    // inResources: the folder of the application's resources (a path
    // ending with '/').
    explicit DisplayPresenter(const std::string& inResources = std::string(OVAK_SOURCE_DIR) + "/app_resources/")
        : fPrevious(Current())
    {
        Current() = this;
        ovak::VRefPtr<ovak::VFolder> resources =
            ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(ovak::VString(inResources.c_str()))));
        fBase = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        fPreviousBase = ovak::gDatabase_dial8z;
        ovak::gDatabase_dial8z = fBase.Get();
    }
    ~DisplayPresenter() override
    {
        Current() = fPrevious;
        ovak::gDatabase_dial8z = fPreviousBase;
    }
    DisplayPresenter(const DisplayPresenter&) = delete;
    DisplayPresenter& operator=(const DisplayPresenter&) = delete;

    V8ZDialog* Create(const ovak::VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool) override
    {
        return V8ZDialog::Create(fBase.Get(), inName, inDelegate, inDescription);
    }
    bool InterceptDialog(const ovak::VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        const bool opened = VDialogWindowPresenter::OpenWindow(inDialog);
        if (opened && inDialog->GetWindowKind() != V8ZDialog::kWindow_Modal)
            fOpened.push_back(inDialog->GetFormName().ToStdString());
        return opened;
    }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        if (fEachTurn)
            fEachTurn();
        return VDialogWindowPresenter::PlayNextEvent(inDialog);
    }
    ovak::V8ZDatabase_dial8z* GetBase() const { return fBase.Get(); }

    std::vector<std::string> fOpened;
    // Run before each event turn of a dialog's loop.
    std::function<void()> fEachTurn;

protected:
    bool ShowsOnDisplay() const override { return true; }

private:
    I8ZDialogPresenter* fPrevious;
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fBase;
    ovak::V8ZDatabase_dial8z* fPreviousBase = nullptr;
};

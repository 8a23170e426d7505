// A dialog presenter for tests: while it lives it is the current one, and
// it opens every dialog in a window of its own (nothing is drawn), keeping
// each dialog it showed and its form name in order.
#pragma once

#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VDialogPresenter.h"

class WindowPresenter : public I8ZDialogPresenter {
public:
    WindowPresenter() : fPrevious(Current()) { Current() = this; }
    ~WindowPresenter() override { Current() = fPrevious; }
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    V8ZDialog* Create(const ovak::VString&, I8ZDialogDelegate*, ovak::VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const ovak::VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fWindows.push_back(inDialog->GetFormName().ToStdString());
        fShown.push_back(ovak::VRefPtr<V8ZDialog>(inDialog));
        return true;
    }

    std::vector<std::string> fWindows;              // the form names, in order
    std::vector<ovak::VRefPtr<V8ZDialog>> fShown;   // the dialogs, in order

private:
    I8ZDialogPresenter* fPrevious;
};

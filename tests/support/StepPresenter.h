// A dialog presenter for tests that plays the user: while it lives it is
// the current one; each event of a modal loop runs the next queued step on
// the dialog, and each window it opens is noted as the form's name, the
// text of vName and the number of elements of aItems. Not headless unless
// told.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "values/calling/VDialogPresenter.h"

class StepPresenter : public I8ZDialogPresenter {
public:
    StepPresenter() : fPrevious(Current()) { Current() = this; }
    ~StepPresenter() override { Current() = fPrevious; }
    StepPresenter(const StepPresenter&) = delete;
    StepPresenter& operator=(const StepPresenter&) = delete;

    V8ZDialog* Create(const ovak::VString&, I8ZDialogDelegate*, ovak::VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const ovak::VString&) override { return fHeadless; }
    bool IsHeadless() const override { return fHeadless; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        ovak::VString name;
        (void)inDialog->GetString(ovak::VString("vName"), name);
        std::vector<ovak::VString> items;
        (void)inDialog->GetTextArray(ovak::VString("aItems"), items);
        fOpened.push_back(inDialog->GetFormName().ToStdString() + " " + name.ToStdString() + " " +
                          std::to_string(items.size()));
        return true;
    }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        ++fPlayed;
        if (fSteps.empty())
            return false;
        auto step = std::move(fSteps.front());
        fSteps.pop_front();
        step(inDialog);
        return true;
    }

    // The form's size as a window would lay it out (0 and 0: none laid
    // out), its objects reaching fObjectsWidth x fObjectsHeight.
    bool GetFormSize(V8ZDialog*, bool inModal, double& outWidth, double& outHeight, double& outObjectsWidth,
                     double& outObjectsHeight) override
    {
        fLaidOutModal = inModal;
        outWidth = fFormWidth;
        outHeight = fFormHeight;
        outObjectsWidth = fObjectsWidth;
        outObjectsHeight = fObjectsHeight;
        return fFormWidth > 0 || fFormHeight > 0 || fObjectsWidth > 0 || fObjectsHeight > 0;
    }

    void Click(const char* inObject)
    {
        fSteps.push_back(
            [name = std::string(inObject)](V8ZDialog* d) { d->DoObjectAction(ovak::VString(name.c_str())); });
    }

    bool fHeadless = false;
    double fFormWidth = 0, fFormHeight = 0, fObjectsWidth = 0, fObjectsHeight = 0;
    bool fLaidOutModal = false;
    int fPlayed = 0;
    std::deque<std::function<void(V8ZDialog*)>> fSteps;
    std::vector<std::string> fOpened;

private:
    I8ZDialogPresenter* fPrevious;
};

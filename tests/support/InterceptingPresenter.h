// A dialog presenter for tests: while it lives it is the current one, and
// it records the text of every dialog a headless run intercepts (alerts,
// built-in dialogs by name) instead of showing it. Any task may show a
// dialog meanwhile; Texts() takes a copy.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "values/calling/VDialogPresenter.h"

class InterceptingPresenter : public I8ZDialogPresenter {
public:
    InterceptingPresenter() : fPrevious(Current()) { Current() = this; }
    ~InterceptingPresenter() override { Current() = fPrevious; }
    InterceptingPresenter(const InterceptingPresenter&) = delete;
    InterceptingPresenter& operator=(const InterceptingPresenter&) = delete;

    V8ZDialog* Create(const ovak::VString&, I8ZDialogDelegate*, ovak::VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const ovak::VString& inText) override
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fTexts.push_back(inText.ToStdString());
        return true;
    }
    bool IsHeadless() const override { return true; }
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> lock(fMutex);
        return fTexts;
    }

private:
    I8ZDialogPresenter* fPrevious;
    mutable std::mutex fMutex;
    std::vector<std::string> fTexts;
};

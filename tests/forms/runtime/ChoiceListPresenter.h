// A presenter of the choice list dialog for tests, shared by the tests of
// text entries that show lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak_test {

using namespace ovak;

// Plays the choice list dialog: records the items and the state of its
// two disabled objects, then double-clicks the item of the next answer
// (from 1; 0 cancels the dialog). Any other dialog is recorded by its name
// and cancelled.
class ChoiceListPresenter : public I8ZDialogPresenter {
public:
    ChoiceListPresenter() : fPrevious(Current()) { Current() = this; }
    ~ChoiceListPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        std::vector<VString> items;
        (void)inDialog->GetTextArray(VString("MyEnumList"), items);
        std::string shown = inDialog->GetFormName().ToStdString();
        for (const VString& item : items)
            shown += "|" + item.ToStdString();
        if (inDialog->GetEnabled(VString("bModify"), false) || inDialog->GetEnabled(VString("GetEnumList"), false))
            shown += "|editable";
        fShown.push_back(shown);
        // Other dialogs (alerts) are cancelled without taking an answer.
        if (inDialog->GetFormName() != VString("GetEnumList")) {
            inDialog->Cancel();
            return true;
        }
        const int32_t answer = fAnswers.empty() ? 0 : fAnswers.front();
        if (!fAnswers.empty())
            fAnswers.erase(fAnswers.begin());
        if (answer == 0) {
            inDialog->Cancel();
            return true;
        }
        inDialog->SetArraySelection(VString("MyEnumList"), answer);
        (void)inDialog->DoCycle(kFormEvent_DoubleClick, VString("MyEnumList"));
        return true;
    }
    std::vector<int32_t> fAnswers;
    std::vector<std::string> fShown;

private:
    I8ZDialogPresenter* fPrevious;
};

}   // namespace ovak_test

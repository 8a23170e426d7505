// A presenter of the choice list dialog for tests, shared by the tests of
// text entries that show lists.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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

// Plays the choice list dialogs one scripted step per user action (a step
// works on the dialog shown); with no step left the dialog is cancelled.
// Each dialog shown is recorded at opening: its form name, its lines, and
// the objects disabled among "bModify" and "bOk".
class EnumDialogsPresenter : public I8ZDialogPresenter {
public:
    using Step = std::function<void(V8ZDialog*)>;
    EnumDialogsPresenter() : fPrevious(Current()) { Current() = this; }
    ~EnumDialogsPresenter() override { Current() = fPrevious; }
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        std::string shown = inDialog->GetFormName().ToStdString();
        for (const VString& line : Lines(inDialog))
            shown += "|" + line.ToStdString();
        for (const char* button : {"bModify", "bOk"})
            if (inDialog->HasObject(VString(button)) && !inDialog->GetEnabled(VString(button), false))
                shown += std::string("|") + button + " disabled";
        fShown.push_back(shown);
        return true;
    }
    bool PlayNextEvent(V8ZDialog* inDialog) override
    {
        if (fSteps.empty()) {
            inDialog->Cancel();
            return true;
        }
        Step step = std::move(fSteps.front());
        fSteps.pop_front();
        step(inDialog);
        return true;
    }
    static std::vector<VString> Lines(V8ZDialog* inDialog)
    {
        std::vector<VString> lines;
        (void)inDialog->GetTextArray(VString("MyEnumList"), lines);
        return lines;
    }
    // The user's actions.
    void Click(const char* inObject)
    {
        fSteps.push_back([name = std::string(inObject)](V8ZDialog* d) { d->DoObjectAction(VString(name.c_str())); });
    }
    void Select(int32_t inLine)
    {
        fSteps.push_back([inLine](V8ZDialog* d) {
            d->SetArraySelection(VString("MyEnumList"), inLine);
            d->DoObjectAction(VString("MyEnumList"));
        });
    }
    void DoubleClick(int32_t inLine)
    {
        fSteps.push_back([inLine](V8ZDialog* d) {
            d->SetArraySelection(VString("MyEnumList"), inLine);
            (void)d->DoCycle(kFormEvent_DoubleClick, VString("MyEnumList"));
        });
    }
    // Types a text into the selected line, then does the next step in the
    // same action (typing alone ends no modal turn).
    void TypeThenClick(const char* inText, const char* inObject)
    {
        fSteps.push_back([text = std::string(inText), name = std::string(inObject)](V8ZDialog* d) {
            std::vector<VString> lines = Lines(d);
            const int32_t at = d->GetArraySelection(VString("MyEnumList"));
            if (at >= 1 && size_t(at) <= lines.size())
                lines[size_t(at) - 1] = VString(text.c_str());
            d->SetTextArray(VString("MyEnumList"), lines);
            d->SetArraySelection(VString("MyEnumList"), at);
            d->DoObjectAction(VString(name.c_str()));
        });
    }
    void Accept(const char* inButton) { Click(inButton); }

    std::deque<Step> fSteps;
    std::vector<std::string> fShown;

private:
    I8ZDialogPresenter* fPrevious;
};

}   // namespace ovak_test

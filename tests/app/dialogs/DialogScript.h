// The user of the application's dialogs in tests: a presenter that is not
// headless and answers each built-in dialog by its form name, in order,
// with the answers queued for it; alerts are read and acknowledged. File
// dialogs take their answers from the scripted answers.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "values/calling/VDialogPresenter.h"

namespace dialogtest {

using Step = std::function<void(V8ZDialog*)>;

class ScriptedUser : public I8ZDialogPresenter {
public:
    ScriptedUser() : fPrevious(Current())
    {
        Current() = this;
        ovak::VScriptedAnswers::Get().Reset();
        ovak::VRefPtr<ovak::VFolder> resources = ovak::AdoptRef(new ovak::VFolder(
            ovak::VFilePath(ovak::VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
        fBase = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        fPreviousBase = ovak::gDatabase_dial8z;
        ovak::gDatabase_dial8z = fBase.Get();
    }
    ~ScriptedUser() override
    {
        Current() = fPrevious;
        ovak::gDatabase_dial8z = fPreviousBase;
        ovak::VScriptedAnswers::Get().Reset();
    }

    // Queues what the user does the next time the form is on screen.
    void Then(const std::string& inForm, Step inStep) { fSteps[inForm].push_back(std::move(inStep)); }
    // Clicks an object of the form.
    void Click(const std::string& inForm, const std::string& inObject)
    {
        Then(inForm, [inObject](V8ZDialog* d) { d->DoObjectAction(ovak::VString(inObject.c_str())); });
    }

    V8ZDialog* Create(const ovak::VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool) override
    {
        return fBase ? V8ZDialog::Create(fBase.Get(), inName, inDelegate, inDescription) : nullptr;
    }
    bool InterceptDialog(const ovak::VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fShown.push_back(inDialog->GetFormName().ToStdString());
        fOpened.push_back(inDialog);
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        const std::string form = inDialog->GetFormName().ToStdString();
        if (form == "MESSAGE") {
            ovak::VJSONObject* data = inDialog->GetFormData();
            ovak::VString text;
            if (data != nullptr)
                (void)data->GetPropertyAsString(ovak::VString("main"), text);
            fAlerts.push_back(text.ToStdString());
            inDialog->DoObjectAction(ovak::VString("bOK"));
            return true;
        }
        // The user's steps until the dialog is done; with none left it ends
        // cancelled.
        auto queued = fSteps.find(form);
        if (queued == fSteps.end() || queued->second.empty())
            return false;
        while (!inDialog->IsDone() && !queued->second.empty()) {
            Step step = std::move(queued->second.front());
            queued->second.pop_front();
            step(inDialog);
        }
        return true;
    }
    size_t Pending(const std::string& inForm) const
    {
        auto it = fSteps.find(inForm);
        return it == fSteps.end() ? 0 : it->second.size();
    }

    std::vector<std::string> fShown;
    std::vector<V8ZDialog*> fOpened;   // each dialog given a window, in order (not retained)
    std::vector<std::string> fAlerts;
    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fBase;

private:
    std::map<std::string, std::deque<Step>> fSteps;
    I8ZDialogPresenter* fPrevious;
    ovak::V8ZDatabase_dial8z* fPreviousBase = nullptr;
};

}   // namespace dialogtest

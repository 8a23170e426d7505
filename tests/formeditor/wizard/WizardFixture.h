// A binary database of a temporary folder for the form generator's tests:
// three tables (People with a field of every kind, a subtable and a
// relation to Companies; Companies; Blobs, whose only usable field is a
// picture; and Hidden, holding only a BLOB), opened as the host database,
// with the wizard's catalogue and the built-in dialogs installed from the
// application's resources (the shipped files and those drawn at build time).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/rform.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/support/StepPresenter.h"

namespace ovak {
class V8ZDatabase_application;
class V8ZDatabase_dial8z;
class V8ZTaskConcrete;
class VDB8ZTableProxy;
class VFormList_resource;
}   // namespace ovak

namespace wizard_test {

constexpr int16_t kPeople = 1, kCompanies = 2, kBlobs = 3, kHidden = 4;

class WizardDatabase : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ovak::VDB8ZTableProxy* Table(int16_t inTable) const;
    ovak::VFormList_resource* FormList(int16_t inTable) const;
    // The stored form record of a form of the table (false when absent).
    bool Record(int16_t inTable, int32_t inFormID, rform& outRecord) const;
    // The stored bytes of a resource (empty when absent).
    std::vector<uint8_t> Resource(uint32_t inType, int32_t inID) const;

    std::filesystem::path fRoot;
    ovak::V8ZDatabase_application* fDatabase = nullptr;
    std::unique_ptr<interp_test::Harness> fProcess;
    ovak::V8ZTaskConcrete* fTask = nullptr;
    // The built-in dialogs' base of the application's resources (in
    // fShipped, with the drawn images).
    std::filesystem::path fShipped;
    ovak::V8ZDatabase_dial8z* fDialogs = nullptr;
    ovak::V8ZDatabase_dial8z* fPreviousDialogs = nullptr;
};

// The user of the wizard's dialogs: plays the queued steps, notes the
// message of each dialog it opens ("vMessage") and, headless, each dialog
// intercepted instead of shown.
class WizardUser : public StepPresenter {
public:
    bool InterceptDialog(const ovak::VString& inText) override
    {
        fIntercepted.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        ovak::VString message;
        (void)inDialog->GetString(ovak::VString("vMessage"), message);
        fMessages.push_back(inDialog->GetFormName().ToStdString() + ": " + message.ToStdString());
        return true;
    }
    // Gives a variable a value and reports the edit, as the user does.
    void Edit(const char* inObject, const char* inVariable, double inValue)
    {
        fSteps.push_back([object = std::string(inObject), variable = std::string(inVariable), inValue](V8ZDialog* d) {
            d->SetReal(ovak::VString(variable.c_str()), inValue, false);
            d->DoObjectEdited(ovak::VString(object.c_str()));
        });
    }
    void Choose(const char* inObject, const char* inVariable, int32_t inItem)
    {
        fSteps.push_back([object = std::string(inObject), variable = std::string(inVariable), inItem](V8ZDialog* d) {
            d->SetArraySelection(ovak::VString(variable.c_str()), inItem);
            d->DoObjectEdited(ovak::VString(object.c_str()));
        });
    }
    void Do(std::function<void(V8ZDialog*)> inStep) { fSteps.push_back(std::move(inStep)); }

    std::vector<std::string> fIntercepted;
    std::vector<std::string> fMessages;
};

}   // namespace wizard_test

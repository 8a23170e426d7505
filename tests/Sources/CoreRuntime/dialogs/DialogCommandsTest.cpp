// The alert, confirmation and request commands describe their dialogs
// themselves: a presenter that records each description shows what they
// ask for, and answers as the user would (accepting with a typed text, or
// cancelling). A headless presenter logs the dialog and nothing waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/VCoreRuntime.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "values/calling/VDialogPresenter.h"

using namespace ovak;

namespace {

// Records the name and description of each dialog; nothing is shown, so
// every dialog ends not validated.
class RecordingPresenter : public I8ZDialogPresenter {
public:
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate*, VJSONObject* inDescription, bool inAlert) override
    {
        VString json;
        if (inDescription != nullptr) {
            VJSONWriter writer;
            (void)writer.StringifyValue(VJSONValue(inDescription), json);
        }
        fShown.push_back(inName.ToStdString() + (inAlert ? " alert " : " ") + json.ToStdString());
        return nullptr;
    }
    bool InterceptDialog(const VString& inText) override
    {
        fIntercepted.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }

    bool fHeadless = false;
    std::vector<std::string> fShown, fIntercepted;
};

class DialogCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        interp_test::SetHeadlessLanguage(false);
        InstallCoreRuntimeCommands();
    }
    void SetUp() override
    {
        fPrevious = I8ZDialogPresenter::Current();
        I8ZDialogPresenter::Current() = &fPresenter;
    }
    void TearDown() override { I8ZDialogPresenter::Current() = fPrevious; }
    bool Shows(size_t inIndex, const std::string& inPart) const
    {
        return inIndex < fPresenter.fShown.size() && fPresenter.fShown[inIndex].find(inPart) != std::string::npos;
    }

    RecordingPresenter fPresenter;
    I8ZDialogPresenter* fPrevious = nullptr;
    interp_test::Harness fHarness;
};

}   // namespace

// Each command builds its own description: an alert without a title sends
// no buttons, a confirmation is an alert with a cancel button, a request
// keeps its default response and leaves out empty titles.
TEST_F(DialogCommands, EachCommandDescribesItsDialog)
{
    ASSERT_EQ(fHarness.Run("Show alert(\"Plain\")\nShow alert(\"Titled\";\"Fine\")\n"
                           "vOK1:=1\nAsk confirmation(\"Sure?\";\"Yes\")\nvOK1:=OK\n"
                           "vOK2:=1\nvAnswer:=Ask text(\"Name?\";\"Bob\";\"\";\"\")\nvOK2:=OK"),
              0);
    ASSERT_EQ(fPresenter.fShown.size(), 4u);
    EXPECT_TRUE(Shows(0, "MESSAGE alert")) << fPresenter.fShown[0];
    EXPECT_TRUE(Shows(0, "\"main\":\"Plain\""));
    EXPECT_FALSE(Shows(0, "buttons"));
    EXPECT_TRUE(Shows(1, "\"okTitle\":\"Fine\"")) << fPresenter.fShown[1];
    EXPECT_FALSE(Shows(1, "cancel"));
    EXPECT_TRUE(Shows(2, "MESSAGE alert")) << fPresenter.fShown[2];
    EXPECT_TRUE(Shows(2, "\"cancel\":true"));
    EXPECT_TRUE(Shows(2, "\"okTitle\":\"Yes\""));
    EXPECT_FALSE(Shows(2, "cancelTitle"));
    EXPECT_TRUE(Shows(3, "REQUEST")) << fPresenter.fShown[3];
    EXPECT_TRUE(Shows(3, "\"type\":\"request\""));
    EXPECT_TRUE(Shows(3, "\"response\":\"Bob\""));
    EXPECT_FALSE(Shows(3, "okTitle"));
    // Not validated: OK is 0 and the request gives "" despite its default.
    EXPECT_EQ(fHarness.Real("vOK1"), 0);
    EXPECT_EQ(fHarness.Real("vOK2"), 0);
    EXPECT_EQ(fHarness.Text("vAnswer"), "");
}

// Headless, each dialog is logged and answered at once as cancelled.
TEST_F(DialogCommands, HeadlessDialogsAreLoggedAndNeverWait)
{
    fPresenter.fHeadless = true;
    ASSERT_EQ(fHarness.Run("Show alert(\"One\")\nAsk confirmation(\"Two\")\nvOK:=OK\nvText:=Ask text(\"Three\";\"x\")"),
              0);
    EXPECT_EQ(fPresenter.fIntercepted, (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_TRUE(fPresenter.fShown.empty());
    EXPECT_EQ(fHarness.Real("vOK"), 0);
    EXPECT_EQ(fHarness.Text("vText"), "");
}

// Standard dialogs: the descriptions they build, answers read back from a
// validated dialog, and headless runs where every dialog is logged and
// answered as cancelled at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mac/MacHandles.h"
#include "opening/dialogs/VStandardDialogs.h"

namespace {

using ovak::VString;

// A dialog without form or window: Show and RunEventLoop call the delegate directly, in the order
// willShow then closed, and the outcome is fixed at construction by inValidate.
class FakeDialog : public V8ZDialog {
public:
    FakeDialog(I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription, bool inValidate,
               const char* inResponse)
        : fDelegate(inDelegate), fDescription(inDescription), fValidate(inValidate), fResponse(inResponse)
    {
    }
    bool IsValidated() const override { return fValidate; }
    // The comma operator assigns the output first and then returns true, so each read succeeds
    // with a fixed value.
    bool GetReal(const VString&, double& outValue) override { return outValue = 2, true; }
    bool GetString(const VString&, VString& outValue) override { return outValue = "typed", true; }
    bool GetBool(const VString&, bool& outValue) override { return outValue = true, true; }
    void SetReal(const VString&, double, bool) override {}
    void SetString(const VString&, const VString&, bool) override {}
    void SetBool(const VString&, bool, bool) override {}
    void Show(int, void*, uint32_t inOptions) override
    {
        fOptions = inOptions;
        fDelegate->DoDialogWillShow(this);
    }
    void RunEventLoop() override
    {
        // The answer goes into the description before the delegate hears of the closing, so it is
        // in place if the delegate reads it from there. A cancelled dialog leaves the description
        // unchanged.
        if (fValidate)
            (void)fDescription->SetProperty(MessageDialogKeys::response, ovak::VJSONValue(VString(fResponse)));
        fDelegate->DoDialogClosed(this);
    }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    // There is no reference count: the first Release destroys the object, so it must come from new
    // and not be used afterwards.
    void Release() override { delete this; }

    // Borrowed, like fDescription below. DetachDelegate clears it, after which Show and
    // RunEventLoop must not be called.
    I8ZDialogDelegate* fDelegate;
    ovak::VJSONObject* fDescription;
    bool fValidate;
    const char* fResponse;
    uint32_t fOptions = 0;
};

class FakePresenter : public I8ZDialogPresenter {
public:
    // The destructor sets the current presenter to null and does not restore a former one, so
    // these presenters must not be nested. It also leaves none in place for the test that needs
    // none.
    explicit FakePresenter(bool inHeadless) : fHeadless(inHeadless) { Current() = this; }
    ~FakePresenter() override { Current() = nullptr; }
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool inAlert) override
    {
        fNames.push_back(inName.ToStdString());
        fAlerts.push_back(inAlert);
        // Holds a reference to each description, so that tests can examine it after the dialog and
        // the function that built it are gone.
        fDescriptions.push_back(ovak::VRefPtr<ovak::VJSONObject>(inDescription));
        // fValidate is copied into the dialog, so changing it affects only dialogs created later.
        return new FakeDialog(inDelegate, inDescription, fValidate, "typed");
    }
    bool InterceptDialog(const VString& inText) override
    {
        // The text is logged without a prefix, and returning true stops the caller from creating a
        // dialog; fNames then stays empty.
        if (fHeadless)
            fLogged.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool fHeadless;
    bool fValidate = true;
    std::vector<std::string> fNames;
    std::vector<bool> fAlerts;
    std::vector<ovak::VRefPtr<ovak::VJSONObject>> fDescriptions;
    std::vector<std::string> fLogged;
};

bool Has(ovak::VJSONObject* inObject, const VString& inKey) { return inObject->HasProperty(inKey); }

}  // namespace

TEST(StandardDialogs, HeadlessDialogsAreLoggedAndCancelled)
{
    FakePresenter p(true);
    VString response("kept");
    EXPECT_FALSE(daccord(nullptr, VString("Delete?"), VString("")));
    EXPECT_FALSE(Ask(VString("Name?"), response, VString(""), VString(""), nullptr));
    attention(VString("Careful"), nullptr);
    AlertStack(nullptr);
    EXPECT_EQ(response.ToStdString(), "kept");
    EXPECT_TRUE(p.fNames.empty());   // nothing was shown, nothing waited for
    // One entry for each of the four calls above, in call order. The size is asserted first
    // because the lines below index the vector.
    ASSERT_EQ(p.fLogged.size(), 4u);
    EXPECT_EQ(p.fLogged[0], "Delete?");
    EXPECT_EQ(p.fLogged[2], "Careful");
    // rfind with position 0 can only match at the start, so this is a prefix test. What follows
    // "Process: " is left unchecked.
    EXPECT_EQ(p.fLogged[3].rfind("Not enough stack space to complete the current method. Method: n/a\nProcess: ", 0),
              0u);
    // AlertStack also leaves its code in the global erreure, which is put back to 0 so that later
    // tests do not see it.
    EXPECT_EQ(erreure, -9996);
    erreure = 0;
}

TEST(StandardDialogs, NoPresenterAnswersCancelled)
{
    VString response("kept");
    // In this overload the response is the third argument; in the other one it is the second,
    // followed by the button titles.
    EXPECT_FALSE(Ask(VString("Name?"), VString("more"), response, nullptr));
    EXPECT_EQ(response.ToStdString(), "kept");
}

TEST(StandardDialogs, DescriptionsAndAnswers)
{
    FakePresenter p(false);
    EXPECT_TRUE(daccord(nullptr, VString("Delete?"), VString("")));
    // Borrowed from the reference kept in fDescriptions, which stays alive as long as p does.
    ovak::VJSONObject* d = p.fDescriptions.back().Get();
    EXPECT_FALSE(Has(d, MessageDialogKeys::additional));
    EXPECT_TRUE(Has(d, MessageDialogKeys::fullKeyboardAccess));
    EXPECT_EQ(p.fNames.back(), "MESSAGE");

    VString response("start");
    EXPECT_TRUE(Ask(VString("Name?"), response, VString(""), VString(""), nullptr));
    EXPECT_EQ(response.ToStdString(), "typed");
    EXPECT_EQ(p.fNames.back(), "REQUEST");
    ovak::VJSONObject* buttons = p.fDescriptions.back()->GetProperty(MessageDialogKeys::buttons).GetObject();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->GetCount(), 1);
    EXPECT_TRUE(Has(buttons, MessageDialogKeys::cancel));

    attention(VString("Done"), nullptr);
    // attention asks for the dialog as an alert, which the presenter receives as the last argument
    // of Create.
    EXPECT_TRUE(p.fAlerts.back());

    // From here on dialogs end as cancelled. Ask must then answer false and leave "before" alone,
    // although the fake's GetString would still offer "typed".
    p.fValidate = false;
    response = "before";
    EXPECT_FALSE(Ask(VString("Name?"), VString(""), response, nullptr));
    EXPECT_EQ(response.ToStdString(), "before");
}

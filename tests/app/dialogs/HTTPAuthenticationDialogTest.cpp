// The HTTP authentication dialog: it shows the realm and the domain, will
// not validate without a user name, hands back what was typed, and leaves
// the credentials untouched when cancelled or when nobody can answer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "DialogPictures.h"
#include "DialogScript.h"
#include "app/dialogs/detail/V8ZHTTPAuthenticationDialog.h"
#include "platform/core/VAuthInfos.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VHTTPClient.h"

using namespace ovak;

namespace {

void Type(V8ZDialog* inDialog, const char* inName, const char* inPassword)
{
    inDialog->SetString(VString("vusername"), VString(inName), true);
    inDialog->SetString(VString("vpassword"), VString(inPassword), true);
}

TEST(HTTPAuthenticationDialog, HandsBackWhatWasTypedOnlyWithAUserName)
{
    dialogtest::ScriptedUser user;
    std::string realm, domain;
    user.Then("HTTPAuthentication", [&](V8ZDialog* d) {
        VString text;
        (void)d->GetString(VString("vrealm"), text);
        realm = text.ToStdString();
        (void)d->GetString(VString("vdomain"), text);
        domain = text.ToStdString();
        Type(d, "", "secret");
        d->DoObjectAction(VString("bOK"));   // refused: no user name
    });
    bool stayedOpen = false;
    user.Then("HTTPAuthentication", [&](V8ZDialog* d) {
        stayedOpen = !d->IsDone();
        Type(d, "ann", "pw:1");
        EXPECT_TRUE(dialogtest::IsPicture(dialogtest::SaveDialogPicture(d)));
        d->DoObjectAction(VString("bOK"));
    });
    VAuthInfos infos;
    infos.SetRealm(VString("Shop vault"));
    infos.SetDomain(VString("127.0.0.1"));
    ASSERT_TRUE(V8ZHTTPRequestAuthenticationDialogCallBack(infos, nullptr));
    EXPECT_EQ(realm, "Shop vault");
    EXPECT_EQ(domain, "127.0.0.1");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(infos.GetUserName().ToStdString(), "ann");
    EXPECT_EQ(infos.GetPassword().ToStdString(), "pw:1");
    EXPECT_EQ(user.fShown, std::vector<std::string>{"HTTPAuthentication"});

    // Cancelled: what the credentials held stays.
    user.Then("HTTPAuthentication", [](V8ZDialog* d) {
        Type(d, "bob", "other");
        d->DoObjectAction(VString("bCancel"));
    });
    EXPECT_FALSE(V8ZHTTPRequestAuthenticationDialogCallBack(infos, nullptr));
    EXPECT_EQ(infos.GetUserName().ToStdString(), "ann");
    EXPECT_EQ(infos.GetPassword().ToStdString(), "pw:1");
}

// The password is typed into a password object (shown as bullets), and no
// other object of the form shows the variable that holds it.
TEST(HTTPAuthenticationDialog, ThePasswordIsOnlyInAPasswordObject)
{
    dialogtest::ScriptedUser user;
    VRefPtr<VDialogFormInfo> form =
        AdoptRef(V8ZDialog::RetainFormInfo(user.fBase.Get(), VString("HTTPAuthentication")));
    ASSERT_TRUE(form);
    int shown = 0;
    for (const VDialogFormInfo::Object& o : form->GetObjects()) {
        if (o.fVariable.EqualToString(VString("vpassword"), true)) {
            ++shown;
            EXPECT_EQ(o.fType.ToStdString(), "password");
        }
    }
    EXPECT_EQ(shown, 1);
}

TEST(HTTPAuthenticationDialog, NobodyToAnswerGivesNoCredentials)
{
    dialogtest::ScriptedUser user;   // no steps: the dialog ends cancelled
    VAuthInfos infos;
    EXPECT_FALSE(V8ZHTTPRequestAuthenticationDialogCallBack(infos, nullptr));
    EXPECT_FALSE(infos.IsPresent());
    // Without the dialogs' base there is no dialog at all.
    gDatabase_dial8z = nullptr;
    EXPECT_FALSE(V8ZHTTPRequestAuthenticationDialogCallBack(infos, nullptr));
}

// A request of a free thread: the dialog is shown by the task of the user
// interface (here the main task) and the request waits until it closes.
TEST(HTTPAuthenticationDialog, AFreeThreadsRequestWaitsForTheDialogOfTheUserInterfaceTask)
{
    if (VTaskMgr::Get() == nullptr) {
        ASSERT_TRUE(VTaskMgr::Init());
    }
    dialogtest::ScriptedUser user;
    std::atomic<int> answered{-1};
    VAuthInfos infos;
    infos.SetRealm(VString("Shop vault"));
    VRefPtr<VTask> worker = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    worker->SetRunFunction([&](VTask*) {
        answered.store(V8ZHTTPRequestAuthenticationDialogCallBack(infos, nullptr) ? 1 : 0);
        return 0;
    });
    ASSERT_TRUE(worker->Run());
    const int64_t deadline = VTaskMgr::GetMilliseconds() + 20000;
    while (user.fOpened.empty() && VTaskMgr::GetMilliseconds() < deadline)
        (void)VTask::ExecuteMessagesWithTimeout(20);
    ASSERT_EQ(user.fShown, std::vector<std::string>{"HTTPAuthentication"});
    V8ZDialog* dialog = user.fOpened[0];
    EXPECT_EQ(VTask::GetCurrent(), VTaskMgr::GetMainTask());
    Type(dialog, "", "x");
    dialog->DoObjectAction(VString("bOK"));   // refused: no user name, still open
    (void)VTask::ExecuteMessagesWithTimeout(50);
    EXPECT_EQ(answered.load(), -1);   // the request still waits
    Type(dialog, "ann", "pw");
    dialog->DoObjectAction(VString("bOK"));
    ASSERT_TRUE(worker->WaitForDeath(20000));
    EXPECT_EQ(answered.load(), 1);
    EXPECT_EQ(infos.GetUserName().ToStdString(), "ann");
    EXPECT_EQ(infos.GetPassword().ToStdString(), "pw");

    // Headless, nobody answers: the request goes on at once without
    // credentials.
    user.fOpened.clear();
    struct Headless : dialogtest::ScriptedUser {
        bool IsHeadless() const override { return true; }
    };
    VAuthInfos other;
    VRefPtr<VTask> second = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    second->SetRunFunction([&](VTask*) {
        answered.store(V8ZHTTPRequestAuthenticationDialogCallBack(other, nullptr) ? 1 : 0);
        return 0;
    });
    {
        Headless nobody;
        ASSERT_TRUE(second->Run());
        ASSERT_TRUE(second->WaitForDeath(20000));
    }
    EXPECT_EQ(answered.load(), 0);
    EXPECT_FALSE(other.IsPresent());
}

}   // namespace

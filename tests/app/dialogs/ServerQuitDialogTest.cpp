// The dialog that asks how a served database stops: what it shows for the
// mode, the minutes and the message it opens with, and the result bag each
// choice gives (the delay in seconds, the message, the option), or none
// when cancelled.
#include <gtest/gtest.h>

#include <string>

#include "clientserver/VShutdownDialogDelegate.h"
#include "platform/core/VValueBag.h"
#include "tests/app/dialogs/DialogScript.h"

using namespace ovak;

namespace {

// The value counts only when GetLong reports success, so a missing key gives inAbsent even if the
// call changed its output. Callers need an inAbsent that no real entry can hold: the timeouts
// expected here are 1 or more, so -1 can only mean none.
int32_t Long(const VValueBag& inBag, const char* inKey, int32_t inAbsent)
{
    int32_t value = inAbsent;
    return inBag.GetLong(StPackedDictionaryKey(inKey), value) ? value : inAbsent;
}

std::string Text(const VValueBag& inBag, const char* inKey)
{
    VString value;
    return inBag.GetString(StPackedDictionaryKey(inKey), value) ? value.ToStdString() : "<none>";
}

}   // namespace

TEST(ServerQuitDialog, OpensOnTheModeWithTheMinutesAndTheMessage)
{
    dialogtest::ScriptedUser user;
    struct Case {
        EShutdownMode fMode;
        int32_t fMinutes;
        const char* fRadio;
        // The minutes expected in vTime: -1 shows as 10, while 3 and 0 show as given, so zero is a
        // real value and not a request for the default.
        int32_t fShown;
    } cases[] = {
        {eShutdown_AfterDelay, -1, "rDisconnect", 10},
        {eShutdown_WaitForClients, 3, "rWaitForDisc", 3},
        {eShutdown_Now, 0, "rDisconnectNow", 0},
    };
    const VString message("Maintenance");
    for (const Case& c : cases) {
        V8ZDialog* dialog = VShutdownDialogDelegate::Create(nullptr, c.fMinutes, c.fMode, &message);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetLong(VString("vTime")), c.fShown) << c.fRadio;
        // All four radios are read, so a second one left on fails the case as surely as the wrong
        // one.
        for (const char* radio : {"rDisconnect", "rWaitForDisc", "rWaitForDisc1", "rDisconnectNow"})
            EXPECT_EQ(dialog->GetLong(VString(radio)), std::string(radio) == c.fRadio ? 1 : 0) << c.fRadio << radio;
        VString shown;
        EXPECT_TRUE(dialog->GetString(VString("vMessage"), shown));
        EXPECT_EQ(shown.ToStdString(), "Maintenance");
        V8ZDialog::CloseAndRelease(dialog, false);
    }
    // An empty message leaves the field as the form has it.
    const VString empty;
    V8ZDialog* dialog = VShutdownDialogDelegate::Create(nullptr, 5, eShutdown_Now, &empty);
    ASSERT_NE(dialog, nullptr);
    // Starts non-empty so that the check below passes only if GetString really writes an empty
    // text; its return value is not tested.
    VString shown("stale");
    (void)dialog->GetString(VString("vMessage"), shown);
    EXPECT_TRUE(shown.IsEmpty());
    V8ZDialog::CloseAndRelease(dialog, false);
}

TEST(ServerQuitDialog, EachChoiceTellsHowToStop)
{
    dialogtest::ScriptedUser user;
    struct Case {
        const char* fRadio;
        int32_t fMinutes;
        // Seconds made from the minutes, 3 * 60 = 180 for rDisconnect; rDisconnectNow gives 1 even
        // with 3 minutes typed.
        int32_t fTimeout;   // -1: none
        const char* fMessage;
        const char* fOption;
    } cases[] = {
        {"rDisconnect", 3, 180, "Bye", "<none>"},
        {"rDisconnect", 0, 1, "Bye", "<none>"},   // no delay still gives the users a second
        {"rWaitForDisc", 3, -1, "Bye", "<none>"},
        {"rWaitForDisc1", 3, -1, "Bye", "rWaitForDisc1"},
        {"rDisconnectNow", 3, 1, "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fRadio) + " " + std::to_string(c.fMinutes));
        // Queued before the modal call, which returns only once the dialog has been answered.
        user.Then("ServerQuit", [c](V8ZDialog* inDialog) {
            // The dialog opens on eShutdown_Now, which turns rDisconnectNow on, so each radio is
            // written and just the case's own stays on.
            for (const char* radio : {"rDisconnect", "rWaitForDisc", "rWaitForDisc1", "rDisconnectNow"})
                inDialog->SetLong(VString(radio), std::string(radio) == c.fRadio ? 1 : 0);
            inDialog->SetLong(VString("vTime"), c.fMinutes);
            inDialog->SetString(VString("vMessage"), VString("Bye"), false);
            inDialog->DoObjectAction(VString("bOK"));
        });
        // The call hands over a reference the caller owns; AdoptRef takes it without adding
        // another, so the bag is released at the end of each pass.
        VRefPtr<VValueBag> result =
            AdoptRef(VShutdownDialogDelegate::ShowModalShutdownDialogAndRetainParameters(0, eShutdown_Now, nullptr));
        ASSERT_TRUE(result);
        EXPECT_EQ(Long(*result, "timeout", -1), c.fTimeout);
        EXPECT_EQ(Text(*result, "message"), c.fMessage);
        EXPECT_EQ(Text(*result, "option"), c.fOption);
    }
    user.Then("ServerQuit", [](V8ZDialog* inDialog) { inDialog->DoObjectAction(VString("bCancel")); });
    EXPECT_EQ(VShutdownDialogDelegate::ShowModalShutdownDialogAndRetainParameters(0, eShutdown_Now, nullptr), nullptr);
    // Nobody to answer: cancelled.
    EXPECT_EQ(VShutdownDialogDelegate::ShowModalShutdownDialogAndRetainParameters(0, eShutdown_Now, nullptr), nullptr);
}

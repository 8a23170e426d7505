// The connect-to-server dialog: without a recent-server shortcut it opens
// on the servers found on the network (a real server answering discovery
// on 127.0.0.1) and connects to the one chosen; with shortcuts it lists
// them, moves its selection within the list and deletes the selected one
// with the delete key; the typed address needs a name; the "always
// display" check box changes only the modes it owns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DialogScript.h"
#include "app/dialogs/detail/DBOpenClientInterface.h"
#include "prefs/V8ZPrefsKeys.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VEvent.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VServerNetTools.h"
#include "toolbox/tasks/VPreferences.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Copies a text array of the dialog for comparison. The call's result is ignored and the list
// starts empty, so a call that delivers nothing reads as an empty array.
std::vector<std::string> Texts(V8ZDialog* inDialog, const char* inArray)
{
    std::vector<VString> elements;
    (void)inDialog->GetTextArray(VString(inArray), elements);
    std::vector<std::string> texts;
    for (const VString& e : elements)
        texts.push_back(e.ToStdString());
    return texts;
}

// Gives each test a home folder of its own, so that the recent servers are just those the test
// adds.
class ConnectDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so it needs a writable string of
        // its own; fRoot takes the name only once the folder exists.
        std::string pattern = (std::filesystem::temp_directory_path() / "ovak-connect-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        ::setenv("HOME", fRoot.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot + "/.local/share").c_str(), 1);
        // Asked for after the environment variables are set, because the folder's place is derived
        // from them.
        VRefPtr<VFolder> recent = AdoptRef(Retain8ZFolder(eFolder_RemoteFavorites, true, nullptr));
        ASSERT_TRUE(recent);
        fRecent = recent->GetPath().GetPath().ToStdString();
        // Tests add and delete shortcuts in this folder. If it lay outside the temporary home they
        // would touch the user's own list, so the test stops here instead.
        ASSERT_EQ(fRecent.rfind(fRoot, 0), 0u) << fRecent;
        // Discovery queries go to the loopback only.
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VNetAddress::GetLoopbackIP(), VString("::1"));
    }
    // Runs after a failed test too, so the server never outlives its test. The query addresses and
    // the port are shared by the whole program and are set again here for the tests that follow.
    void TearDown() override
    {
        fServer.Stop();
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString(), VString());
        GetClientServerServices().SetServerPortNumber(kDefaultServerPort);
        std::error_code ignored;
        fs::remove_all(fRoot, ignored);
    }
    // Saves the connection parameters under the server's name in the recent folder, so inName must
    // also be valid as a file name: "Alpha" becomes Alpha.8ZLink.
    void AddShortcut(const char* inName, const char* inAddress)
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString(inName), VString(inAddress), nullptr);
        VFile file(VFilePath(VString((fRecent + "/" + inName + ".8ZLink").c_str())));
        ASSERT_EQ(params->SaveToFile(file), VE_OK);
    }

    std::string fRoot;
    std::string fRecent;
    // A member rather than a local, so that TearDown can stop it wherever the test ended.
    V8ZServer fServer;
};

}   // namespace

TEST_F(ConnectDialog, WithoutShortcutsItOpensOnTheServersFoundAndConnectsToTheChosenOne)
{
    V8ZServedDatabase served;
    served.fName = VString("Shop");
    fServer.SetDatabase(served);
    // Port 0 lets the system pick a free one, so tests do not compete for a fixed port. The real
    // numbers exist only after Publish(), which is why they are read further down.
    fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    fServer.SetBroadcastOption(true, 0);
    fServer.Publish();
    ASSERT_TRUE(fServer.IsPublished());
    // The client sends its queries to this port, so it must be the server's discovery port and be
    // set before the dialog opens. The address to connect to carries the other port, GetPort().
    GetClientServerServices().SetServerPortNumber(fServer.GetDiscoveryPort());
    const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());

    dialogtest::ScriptedUser user;
    user.Then("AssistantOpenClient", [&](V8ZDialog* d) {
        // With no shortcut to list, the dialog starts on page 2, and the tab must agree with the
        // page.
        EXPECT_EQ(d->GetPage(), 2);
        EXPECT_EQ(d->GetArraySelection(VString("fTab")), 2);
        EXPECT_FALSE(d->GetVisible(VString("chkUpdateClientResources"), false)) << "no service text";
        // The timer reads the answers; the server is listed once however
        // often it answers.
        for (int i = 0; i < 300 && Texts(d, "tIPList").empty(); ++i) {
            (void)d->DoCycle(kFormEvent_Timer);
            // Up to 300 turns of 10 ms: about three seconds for the first answer before the checks
            // below fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // More answers may arrive during these extra cycles; the list must still have one row
        // afterwards.
        for (int i = 0; i < 5; ++i)
            (void)d->DoCycle(kFormEvent_Timer);
        // The three arrays are columns of one list: row 1 is the name, the IP address and the
        // address with its port.
        EXPECT_EQ(Texts(d, "tIPList"), std::vector<std::string>{"Shop"});
        EXPECT_EQ(Texts(d, "tIPList2"), std::vector<std::string>{"127.0.0.1"});
        EXPECT_EQ(Texts(d, "tIPList3"), std::vector<std::string>{address});
        // Nothing is selected at first, so the first press selects row 1; the second finds no
        // further row.
        d->DoObjectAction(VString("bDown"));   // the first row
        d->DoObjectAction(VString("bDown"));   // the last row stays
        EXPECT_EQ(d->GetArraySelection(VString("tIPList")), 1);
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));
        d->DoObjectAction(VString("bOK"));
    });
    VString name, chosen;
    // Opens the dialog, which plays the queued step, and returns when it closes. True means that
    // name and chosen were filled in.
    ASSERT_TRUE(DBOpenClientInterface::Show(false, name, chosen, nullptr, nullptr));
    EXPECT_EQ(name.ToStdString(), "Shop");
    EXPECT_EQ(chosen.ToStdString(), address);
}

TEST_F(ConnectDialog, TheRecentServersAreListedMovedThroughAndDeleted)
{
    AddShortcut("Alpha", "10.0.0.1:19813");
    AddShortcut("Beta", "10.0.0.2:19813");
    ASSERT_NO_FATAL_FAILURE();
    dialogtest::ScriptedUser user;
    user.Then("AssistantOpenClient", [&](V8ZDialog* d) {
        // One shortcut is enough to make the dialog start on page 1 instead of the network page.
        EXPECT_EQ(d->GetPage(), 1);
        EXPECT_EQ(Texts(d, "tFavoris"), (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(Texts(d, "tFavoris3"), (std::vector<std::string>{"10.0.0.1:19813", "10.0.0.2:19813"}));
        EXPECT_FALSE(d->GetEnabled(VString("bOK"), false)) << "nothing chosen yet";
        // Down past the last row keeps the last row; up past the first, row 1.
        for (int i = 0; i < 3; ++i)
            d->DoObjectAction(VString("bDown"));
        // Three presses on two rows go from none to 1, 2 and 2.
        EXPECT_EQ(d->GetArraySelection(VString("tFavoris")), 2);
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));
        for (int i = 0; i < 3; ++i)
            d->DoObjectAction(VString("bUp"));
        // From row 2, three presses give 1, 1 and 1. This also puts the selection on Alpha, the
        // shortcut deleted next.
        EXPECT_EQ(d->GetArraySelection(VString("tFavoris")), 1);
        // The delete key removes the selected shortcut and its file.
        EXPECT_TRUE(d->DoKeyDown(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), 46, 0)));
        // Both columns must lose the same row, or a name would stand beside another server's
        // address.
        EXPECT_EQ(Texts(d, "tFavoris"), std::vector<std::string>{"Beta"});
        EXPECT_EQ(Texts(d, "tFavoris3"), std::vector<std::string>{"10.0.0.2:19813"});
        EXPECT_FALSE(fs::exists(fRecent + "/Alpha.8ZLink"));
        EXPECT_TRUE(fs::exists(fRecent + "/Beta.8ZLink"));
        // Pressed without selecting again: after the deletion the selection has to be on the
        // remaining row, as the result is Beta.
        d->DoObjectAction(VString("bOK"));
    });
    VString name, chosen;
    ASSERT_TRUE(DBOpenClientInterface::Show(false, name, chosen, "service", nullptr));
    EXPECT_EQ(name.ToStdString(), "Beta");
    EXPECT_EQ(chosen.ToStdString(), "10.0.0.2:19813");
}

TEST_F(ConnectDialog, ATypedAddressNeedsANameAndIsKeptAcrossPages)
{
    AddShortcut("Alpha", "10.0.0.1:19813");
    dialogtest::ScriptedUser user;
    user.Then("AssistantOpenClient", [&](V8ZDialog* d) {
        // A click on a tab is played in two steps: the selection is set, then the tab's action
        // runs and changes the page.
        d->SetArraySelection(VString("fTab"), 3);
        d->DoObjectAction(VString("fTab"));
        EXPECT_EQ(d->GetPage(), 3);
        d->SetString(VString("vAddress"), VString("10.0.0.9:19813"), false);
        d->DoObjectAction(VString("bOK"));
        // bOK was pressed with vBaseName still unfilled; the dialog must stay open so that the
        // step can go on.
        EXPECT_FALSE(d->IsDone()) << "an address without a name does not connect";
        // Back and forth: the typed address comes back with the page.
        d->SetArraySelection(VString("fTab"), 1);
        d->DoObjectAction(VString("fTab"));
        d->SetArraySelection(VString("fTab"), 3);
        d->DoObjectAction(VString("fTab"));
        VString typed;
        EXPECT_TRUE(d->GetString(VString("vAddress"), typed));
        EXPECT_EQ(typed.ToStdString(), "10.0.0.9:19813");
        // The name is the only thing added since the refused attempt, so the connection now
        // succeeds because of it.
        d->SetString(VString("vBaseName"), VString("Typed"), false);
        d->DoObjectAction(VString("bOK"));
    });
    VString name, chosen;
    ASSERT_TRUE(DBOpenClientInterface::Show(false, name, chosen, nullptr, nullptr));
    EXPECT_EQ(name.ToStdString(), "Typed");
    EXPECT_EQ(chosen.ToStdString(), "10.0.0.9:19813");
}

TEST_F(ConnectDialog, TheAlwaysDisplayBoxChangesOnlyTheModesItOwns)
{
    // One row: the startup mode stored beforehand, whether the box must show checked, the value
    // the user gives it, and the mode expected afterwards.
    struct Case {
        int32_t fMode;
        bool fShownChecked;
        int fTick;
        int32_t fAfter;
    };
    // The box stands for mode 3 only. Checking it stores 3 from any mode listed here (2, 0 or 3);
    // unchecking turns 3 into 0 but leaves 2 as it was.
    const Case kCases[] = {
        {2, false, 0, 2},   // unchecking leaves another mode alone
        {2, false, 1, 3}, {0, false, 1, 3}, {3, true, 0, 0}, {3, true, 1, 3},
    };
    AddShortcut("Alpha", "10.0.0.1:19813");
    for (const Case& c : kCases) {
        // New preferences for each case, so that no mode is carried over from the one before.
        auto prefs = AdoptRef(new VPreferences());
        prefs->SetValue(Prefs8Z::startup_mode, static_cast<E8ZStartupMode>(c.fMode));
        dialogtest::ScriptedUser user;
        user.Then("AssistantOpenClient", [&](V8ZDialog* d) {
            EXPECT_EQ(d->GetLong(VString("chkAlwaysDisplay")), c.fShownChecked ? 1 : 0) << c.fMode;
            d->SetLong(VString("chkAlwaysDisplay"), c.fTick);
            d->DoObjectAction(VString("chkAlwaysDisplay"));
        });
        VString name, chosen;
        // The step never presses bOK, so Show returns false; the mode must have changed all the
        // same, which means the box's own action stores it.
        EXPECT_FALSE(DBOpenClientInterface::Show(false, name, chosen, nullptr, nullptr, prefs.Get()));
        EXPECT_EQ(int32_t(prefs->GetValue(Prefs8Z::startup_mode)), c.fAfter) << c.fMode << " " << c.fTick;
    }
}

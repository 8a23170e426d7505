// Model menus on a real display: a bar of two menus built from a model menu
// bar shows through the GTK backend with its titles, states and shortcuts,
// and a contextual menu built from a model menu answers the scripted choice
// with the model item. Runs under a private Xvfb; skipped without Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "designlists/VTreeMenu.h"
#include "designlists/VTreeMenuBuilder.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

using namespace ovak;

namespace {

// Checks the menus that the GTK backend really shows, on an Xvfb server shared by the suite.
// VMenuBuilder turns model menus into platform menus, a menu bar made of them is installed, and
// the GTK query functions read back what is displayed. Such a reading needs events to have been
// served first, so the test waits through ServeUntil instead of looking straight away. Each test
// selects the GTK backend before resetting the window server; the end of the suite returns to the
// headless backend before the X server goes.
class TreeMenuGtkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without the program sServer stays null, and SetUp skips the tests instead of failing
        // them.
        if (xvfb::HasProgram("/usr/bin/Xvfb"))
            sServer = xvfb::StartForProcess();
    }
    static void TearDownTestSuite()
    {
        // The window server leaves the display while the X server is still running. Deleting the X
        // server first would leave the windows on a display that is gone.
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        delete sServer;
        sServer = nullptr;
    }
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        // Installed, the display must start: one that does not is a failure.
        ASSERT_TRUE(sServer != nullptr && sServer->IsRunning()) << "Xvfb did not start";
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        VWindowServer::Get().Reset();
        ASSERT_TRUE(VWindowServer::Get().IsOnDisplay()) << "the windows are not on the display";
        // The queue of answers is shared; one left over from elsewhere would answer this test's
        // menu.
        VScriptedAnswers::Get().Reset();
    }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }
    static bool ServeUntil(const std::function<bool()>& inCondition)
    {
        // At most 3000 rounds with 10 ms of sleep each, so about 30 seconds before giving up. The
        // condition is tried before the sleep, so one that already holds costs no waiting.
        for (int i = 0; i < 3000; ++i) {
            (void)VWindowServer::Get().ServePlatformEvents();
            SyncGtkDisplay();
            if (inCondition())
                return true;
            ::usleep(10000);
        }
        return false;
    }
    static VRefPtr<VTreeMenuItem> Item(VTreeMenu& ioMenu, const char* inTitle)
    {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem);
        // The title goes through the mark parser: "Open/O" becomes "Open" with the key O,
        // "(Locked" a disabled item and "-" a separator.
        item->SetMenuItemTitleWithMarks(VString(inTitle));
        (void)ioMenu.InsertMenuItem(ioMenu.GetMenuItemCount(), item.Get());
        return item;
    }

    static xvfb::Server* sServer;
};

xvfb::Server* TreeMenuGtkTest::sServer = nullptr;

}   // namespace

TEST_F(TreeMenuGtkTest, ABarAndAContextualMenuFromModelMenus)
{
    VRefPtr<VTreeMenu> file = AdoptRef(new VTreeMenu(0));
    (void)Item(*file, "Open/O");
    (void)Item(*file, "-");
    (void)Item(*file, "(Locked");
    Item(*file, "Marked")->SetMark(1, VString());
    VRefPtr<VTreeMenu> edit = AdoptRef(new VTreeMenu(0));
    (void)Item(*edit, "Copy/C");
    VRefPtr<VTreeMenu> model = AdoptRef(new VTreeMenu(1));
    Item(*model, "File")->SetSubMenu(file.Get());
    Item(*model, "Edit")->SetSubMenu(edit.Get());

    VMenuBuilder builder;
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar);
    for (int32_t i = 1; i <= model->GetMenuItemCount(); ++i) {
        // Model items count from 1, the menus of the bar and their rows below from 0.
        VTreeMenuItem& title = *model->GetMenuItemAt(i);
        // The title is passed separately: it belongs to the item that opens the submenu, not to
        // the submenu.
        VRefPtr<VMenu> menu = AdoptRef(builder.Build(*title.GetSubMenu(), 0, title.GetMenuItemTitle()));
        bar->Append(menu.Get());
    }
    VMenuBar::Install(bar.Get());
    VRect frame;
    // Waits for the frame of the second title as well as for the bar's window, so both menus have
    // been laid out before their items are read.
    ASSERT_TRUE(ServeUntil([&] { return GetGtkMenuBarXID() != 0 && GetGtkMenuTitleFrame(1, frame); }));
    VMenu& shownFile = *bar->GetMenu(0);
    EXPECT_EQ(shownFile.GetTitle().ToStdString(), "File");
    VGtkMenuItemState state;
    ASSERT_TRUE(GetGtkMenuItemState(shownFile, 0, state));
    EXPECT_EQ(state.fLabel, "Open");
    // The mark "/O" names only the key; the GTK menu shows it with Ctrl.
    EXPECT_EQ(state.fAccel, "Ctrl+O");
    EXPECT_TRUE(state.fSensitive);
    ASSERT_TRUE(GetGtkMenuItemState(shownFile, 1, state));
    EXPECT_TRUE(state.fSeparator);
    ASSERT_TRUE(GetGtkMenuItemState(shownFile, 2, state));
    EXPECT_FALSE(state.fSensitive);
    ASSERT_TRUE(GetGtkMenuItemState(shownFile, 3, state));
    EXPECT_TRUE(state.fChecked);
    ASSERT_TRUE(GetGtkMenuItemState(*bar->GetMenu(1), 0, state));
    EXPECT_EQ(state.fLabel, "Copy");

    // The contextual menu of the same model answers with the model's item.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("Marked")));
    VRefPtr<VTreeMenu> holder;
    // The answer pushed above stands for the user's choice and has to be in the queue before the
    // menu asks for it. The holder receives the menu the chosen item belongs to.
    VRefPtr<VTreeMenuItem> chosen = ShowContextualMenu(*file, VPoint{200, 200}, &holder);
    ASSERT_TRUE(chosen);
    // Compared as pointers: the answer is the model's own fourth item, not a copy with the same
    // title.
    EXPECT_EQ(chosen.Get(), file->GetMenuItemAt(4));
    EXPECT_EQ(holder.Get(), file.Get());

    // Taking the bar away also needs events to be served, so the test waits until the first
    // title's frame is gone.
    VMenuBar::Install(nullptr);
    ASSERT_TRUE(ServeUntil([&] { return !GetGtkMenuTitleFrame(0, frame); }));
}

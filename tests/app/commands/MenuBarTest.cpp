// The application's menu bar: the shipped resource loads with every item
// tied to a command, the pseudo-resource export item follows its setting,
// and command states reach the entry and its item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands/detail/V8ZAppMenuBar.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/commands/detail/VAppCommandDispatch.h"
#include "opening/menus/VMenuBarControllers.h"

using namespace ovak;

namespace {

VFilePath ResourceFile(const char* inName)
{
    return VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/" + inName).c_str()));
}

size_t CountItems(VMenu* inMenu)
{
    size_t n = 0;
    for (size_t i = 0; i < inMenu->GetCount(); ++i) {
        VMenuItem* item = inMenu->GetItem(i);
        if (item->GetSubMenu() != nullptr)
            n += CountItems(item->GetSubMenu());
        if (!item->IsSeparator())
            ++n;
    }
    return n;
}

}  // namespace

TEST(AppMenuBar, ShippedResourceAndShortcutsLoad)
{
    VAppCommandMap commands;
    commands._InitCommands();
    commands.SetShortcutsFiles(VFilePath(), ResourceFile("Shortcuts.xml"));
    commands._InitShortCuts();
    EXPECT_EQ(commands.GetCommand(FourCC("QUIT"))->fShortcut.ToStdString(), "Q");
    EXPECT_EQ(commands.GetCommand(FourCC("EXEM"))->fShortcut.ToStdString(), "[F5]");

    V8ZAppMenuBar bar(commands);
    ASSERT_TRUE(bar._InitMenuBar(ResourceFile("EngineMenuBar.xml"), false));
    ASSERT_NE(bar.GetMenuBar(), nullptr);
    EXPECT_EQ(bar.GetMenuBar()->FindItemByCommand(FourCC("EXPR")), nullptr);
    ASSERT_NE(bar.GetMenuBar()->FindItemByCommand(FourCC("QUIT")), nullptr);
    EXPECT_EQ(commands.GetCommand(FourCC("QUIT"))->fMenuItemID, int32_t(FourCC("QUIT")));
    EXPECT_EQ(commands._FindCommandByMenu(int32_t(FourCC("QUIT"))), FourCC("QUIT"));
    // A command without an item stays unconnected.
    EXPECT_EQ(commands.GetCommand(FourCC("oDMx"))->fMenuItemID, 0);

    VAppCommandMap again;
    again._InitCommands();
    V8ZAppMenuBar withExport(again);
    ASSERT_TRUE(withExport._InitMenuBar(ResourceFile("EngineMenuBar.xml"), true));
    EXPECT_NE(withExport.GetMenuBar()->FindItemByCommand(FourCC("EXPR")), nullptr);
    size_t total = 0;
    for (size_t i = 0; i < withExport.GetMenuBar()->GetCount(); ++i)
        total += CountItems(withExport.GetMenuBar()->GetMenu(i));
    EXPECT_GT(total, 40u);
}

TEST(AppMenuBar, CommandStates)
{
    VAppCommandMap commands;
    commands._InitCommands();
    V8ZAppMenuBar bar(commands);
    bool changed = false;
    bar.Set8ZCommandEnable(FourCC("PRNT"), false, changed);
    EXPECT_FALSE(changed);   // no menu bar yet

    const char* text = "<menu_bar><menu title='File'><item title='Print' command='Print'/>"
                       "<separator/><item title='Stray' command='NotACommand'/></menu></menu_bar>";
    ASSERT_TRUE(bar.LoadMenuBar(text, std::strlen(text), false));
    bar.Set8ZCommandEnable(FourCC("PRNT"), false, changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(bar.GetMenuBar()->FindItemByCommand(FourCC("PRNT"))->IsEnabled());
    EXPECT_EQ(commands.GetCommand(FourCC("PRNT"))->fEnabled, 0);

    changed = false;
    bar.SetMenuCommandChecked(FourCC("PRNT"), true, changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(bar.GetMenuBar()->FindItemByCommand(FourCC("PRNT"))->IsChecked());

    changed = false;
    bar.SetMenuCommandTitle(FourCC("PRNT"), VString("Print Form"), changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(bar.GetMenuBar()->FindItemByCommand(FourCC("PRNT"))->GetTitle().ToStdString(), "Print Form");
    changed = false;
    bar.SetMenuCommandTitle(FourCC("PRNT"), VString("Print Form"), changed);
    EXPECT_FALSE(changed);   // same title changes nothing

    // An unknown code changes nothing.
    bar.Set8ZCommandEnable(FourCC("ZZZZ"), false, changed);
    EXPECT_FALSE(changed);

    // A broken resource leaves the bar as it was.
    EXPECT_FALSE(bar.LoadMenuBar("<menu_bar>", 10, false));
    EXPECT_NE(bar.GetMenuBar()->FindItemByCommand(FourCC("PRNT")), nullptr);
}

TEST(AppMenuBar, OpenRecentMenuRebuilt)
{
    VAppCommandMap commands;
    commands._InitCommands();
    V8ZAppMenuBar bar(commands);
    ASSERT_TRUE(bar._InitMenuBar(ResourceFile("EngineMenuBar.xml"), false));
    VMenu* recent = bar.GetMenuByCommandID(VString("OpenRecent"));
    ASSERT_NE(recent, nullptr);
    auto describe = [&] {
        std::string out;
        for (size_t i = 0; i < recent->GetCount(); ++i) {
            VString id = bar.GetCommandIDOfItem(recent, i);
            out += (id.IsEmpty() ? std::string("-") : id.ToStdString()) +
                   (recent->GetItem(i)->IsEnabled() ? "" : "(off)") + " ";
        }
        return out;
    };
    std::vector<VString> local;
    for (int i = 0; i < 17; ++i)
        local.push_back(VString(("Base" + std::to_string(i)).c_str()));
    bar.DoUpdateOpenRecentMenu({VString("A"), VString("B")}, {}, VString("none local"), VString("none remote"));
    EXPECT_EQ(describe(), "RecentLocalTitle(off) RecentLocalDB0 RecentLocalDB1 RecentRemoteTitle(off) "
                          "RecentRemoteDB(off) - ClearOpenRecent ");
    EXPECT_EQ(recent->GetItem(1)->GetTitle().ToStdString(), "A");
    EXPECT_EQ(recent->GetItem(4)->GetTitle().ToStdString(), "none remote");

    // A second rebuild replaces the previous entries; at most 15 of a kind.
    bar.DoUpdateOpenRecentMenu({}, local, VString("none local"), VString("none remote"));
    EXPECT_EQ(recent->GetCount(), 1u + 1u + 1u + 15u + 2u);
    EXPECT_EQ(bar.GetCommandIDOfItem(recent, 1).ToStdString(), "RecentLocalDB");
    EXPECT_FALSE(recent->GetItem(1)->IsEnabled());
    EXPECT_EQ(bar.GetCommandIDOfItem(recent, 17).ToStdString(), "RecentRemoteDB14");

    // The identifier of a chosen item maps to the command.
    int16_t p1 = 0;
    int32_t p2 = 0;
    EXPECT_EQ(commands.Get8ZCommandFromCommandID(bar.GetCommandIDOfItem(recent, 4), p1, p2), FourCC("OpRt"));
    EXPECT_EQ(p1, 1);
}

// The standard bar a design window (the toolbox) asks for on activation is
// the application's bar, shown without a model in the asking process; the
// application controller installs it while that process is in front.
TEST(AppMenuBar, TheStandardBarShowsInTheAskingProcess)
{
    V8ZAppMenus& menus = V8ZAppMenus::Get();
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())),
                      VFilePath(VString("/nonexistent-user-folder/")));
    VMenuBar* bar = menus.GetMenuBar().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    VApplicationMenuBarController app;
    app.OnFrontProcessChanged(31);
    menus.SetStandardMenuBar(app, 31, 1);
    VTaskMenuBarController* process = VTaskMenuBarController::FindForProcess(31);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->IsMenuBarWithoutModel());
    EXPECT_EQ(process->GetMenuBarView(), bar);
    EXPECT_EQ(app.GetInstalledView(), bar);
    EXPECT_NE(app.GetHelpMenu(), nullptr) << "the bar's Help menu";

    // Each kind shows the editing menus of its windows only.
    V8ZAppMenuBar& appBar = menus.GetMenuBar();
    VMenu* form = appBar.GetMenuByCommandID(VString("MenuForm"));
    VMenu* object = appBar.GetMenuByCommandID(VString("MenuObject"));
    VMenu* method = appBar.GetMenuByCommandID(VString("MenuMethod"));
    VMenu* window = appBar.GetMenuByCommandID(VString("MenuWindow"));
    ASSERT_TRUE(form != nullptr && object != nullptr && method != nullptr && window != nullptr);
    struct Case {
        int32_t fKind;
        bool fForm, fMethod;
    };
    for (const Case& c : {Case{1, false, false}, Case{2, true, false}, Case{6, true, false}, Case{3, false, true},
                          Case{0, false, false}}) {
        menus.SetStandardMenuBar(app, 31, c.fKind);
        EXPECT_EQ(form->IsVisible(), c.fForm) << "kind " << c.fKind;
        EXPECT_EQ(object->IsVisible(), c.fForm) << "kind " << c.fKind;
        EXPECT_EQ(method->IsVisible(), c.fMethod) << "kind " << c.fKind;
        EXPECT_TRUE(window->IsVisible()) << "kind " << c.fKind;
    }
    menus.SetStandardMenuBar(app, 31, 2);

    VTaskMenuBarController::ForgetProcess(31);
    VMenuBar::Install(nullptr);
}

namespace {

// The item of a command anywhere on the bar; null when none.
VMenuItem* ItemOf(VMenuBar& inBar, OsType inCode) { return inBar.FindItemByCommand(inCode); }

}   // namespace

// The development application's bar: its items carry the shortcuts of
// "Shortcuts.xml" (typed with Command, Shift when the file says so, none
// for function keys or with Option), and the items of commands nothing
// carries out are disabled, not silent; dynamic menus follow what they hold.
TEST(AppMenuBar, TheBarCarriesItsShortcutsAndDisablesWhatNothingCarriesOut)
{
    V8ZAppMenus& menus = V8ZAppMenus::Get();
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())),
                      VFilePath(VString("/nonexistent-user-folder/")));
    VMenuBar* bar = menus.GetMenuBar().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    struct Shortcut {
        OsType fCode;
        const char* fKey;
        bool fShifted;
    };
    for (const Shortcut& s : {Shortcut{FourCC("QUIT"), "Q", false}, Shortcut{FourCC("UNDO"), "Z", false},
                              Shortcut{FourCC("REDO"), "Z", true}, Shortcut{FourCC("TSAP"), "R", false},
                              Shortcut{FourCC("PREF"), ",", false}, Shortcut{FourCC("EXEM"), "", false},
                              Shortcut{FourCC("mREP"), "", false}, Shortcut{FourCC("EXPL"), "", false}}) {
        VMenuItem* item = ItemOf(*bar, s.fCode);
        ASSERT_NE(item, nullptr) << s.fKey;
        EXPECT_EQ(item->GetShortcut().ToStdString(), s.fKey) << "command " << s.fCode;
        EXPECT_EQ(item->IsShortcutShifted(), s.fShifted) << "command " << s.fCode;
    }

    VApplicationMenuBarController app;
    app.OnFrontProcessChanged(31);
    menus.SetStandardMenuBar(app, 31, 1);
    // What the Design environment carries out stays enabled.
    for (OsType code : {FourCC("NPRO"), FourCC("CROL"), FourCC("OPOL"), FourCC("OPFM"), FourCC("EXPL"),
                        FourCC("TXST"), FourCC("TXUS"), FourCC("TXRE"), FourCC("CPWD"), FourCC("REXP"),
                        FourCC("OpMo"), FourCC("bckp"), FourCC("rsbk"), FourCC("EXDX"), FourCC("PREF"),
                        FourCC("QUIT"), FourCC("SAVE"), FourCC("REVT"), FourCC("CLOS"), FourCC("EXEM")}) {
        ASSERT_NE(ItemOf(*bar, code), nullptr) << code;
        EXPECT_TRUE(ItemOf(*bar, code)->IsEnabled()) << "command " << code;
    }
    // What nothing carries out is disabled: the structure window, remote
    // opening, building, the web and SQL servers, the User environment's
    // current table, online help, the Find menu, a new database (whose
    // choice opens only a server).
    for (OsType code : {FourCC("NWDB"), FourCC("STRC"), FourCC("OPNR"), FourCC("BDAP"), FourCC("WEBS"), FourCC("SQLS"),
                        FourCC("CuTb"), FourCC("ODOC"), FourCC("mFND"), FourCC("mRAL")}) {
        ASSERT_NE(ItemOf(*bar, code), nullptr) << code;
        EXPECT_FALSE(ItemOf(*bar, code)->IsEnabled()) << "command " << code;
    }
    // A state set later does not bring such an item back.
    bool changed = false;
    menus.GetMenuBar().Set8ZCommandEnable(FourCC("SQLS"), true, changed);
    EXPECT_FALSE(ItemOf(*bar, FourCC("SQLS"))->IsEnabled());
    menus.GetMenuBar().Set8ZCommandEnable(FourCC("REXP"), false, changed);
    EXPECT_FALSE(ItemOf(*bar, FourCC("REXP"))->IsEnabled());
    menus.GetMenuBar().Set8ZCommandEnable(FourCC("REXP"), true, changed);
    EXPECT_TRUE(ItemOf(*bar, FourCC("REXP"))->IsEnabled());
    // The Find menu and the empty Recent Tables menu hold nothing to
    // choose; Open Recent holds Clear Menu.
    V8ZAppMenuBar& appBar = menus.GetMenuBar();
    for (const char* id : {"MenuFind", "LastUsedTables", "OpenRecent"}) {
        VMenu* sub = appBar.GetMenuByCommandID(VString(id));
        ASSERT_NE(sub, nullptr) << id;
        const VMenuItem* holder = nullptr;
        for (size_t m = 0; m < bar->GetCount() && holder == nullptr; ++m)
            for (size_t i = 0; i < bar->GetMenu(m)->GetCount(); ++i)
                if (bar->GetMenu(m)->GetItem(i)->GetSubMenu() == sub)
                    holder = bar->GetMenu(m)->GetItem(i);
        ASSERT_NE(holder, nullptr) << id;
        EXPECT_EQ(holder->IsEnabled(), std::strcmp(id, "OpenRecent") == 0) << id;
    }
    // Every enabled item with a command is one the application carries out.
    std::vector<VMenu*> pending;
    for (size_t m = 0; m < bar->GetCount(); ++m)
        pending.push_back(bar->GetMenu(m));
    while (!pending.empty()) {
        VMenu* menu = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < menu->GetCount(); ++i) {
            VMenuItem* item = menu->GetItem(i);
            if (item->GetSubMenu() != nullptr)
                pending.push_back(item->GetSubMenu());
            else if (item->IsEnabled() && !item->IsSeparator() && item->GetCommand() != 0)
                EXPECT_TRUE(IsCarriedOutMenuCommand(item->GetCommand()))
                    << item->GetTitle().ToStdString() << " is enabled and nothing carries it out";
        }
    }
    VTaskMenuBarController::ForgetProcess(31);
    VMenuBar::Install(nullptr);
}

// Menu bar controllers: saved states that disable and restore items, the
// front process's bar installed only while the menu bar is visible, and
// the Help menu moving from bar to bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opening/menus/VMenuBarControllers.h"

using namespace ovak;

namespace {

VRefPtr<VMenuBar> MakeBar(const char* inMenuTitle)
{
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar());
    VRefPtr<VMenu> menu = AdoptRef(new VMenu(VString(inMenuTitle)));
    menu->Append(VMenuItem(VString("One"), FourCC("ONE ")));
    menu->Append(VMenuItem(VString("Two"), FourCC("TWO ")));
    VRefPtr<VMenu> sub = AdoptRef(new VMenu(VString("More")));
    sub->Append(VMenuItem(VString("Deep"), FourCC("DEEP")));
    VMenuItem carrier(VString("More"));
    carrier.SetSubMenu(sub.Get());
    menu->Append(carrier);
    bar->Append(menu.Get());
    return bar;
}

class ControllersTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int32_t p : {1, 2, 3})
            VTaskMenuBarController::ForgetProcess(p);
        VTaskMenuBarController::fHasDisabledStandardMenuBar = false;
        VMenuBar::Install(nullptr);
    }
};

}  // namespace

TEST_F(ControllersTest, PushDisableAndPopRestoreExactly)
{
    VTaskMenuBarController* c = VTaskMenuBarController::ForProcess(1);
    ASSERT_NE(c, nullptr);
    VRefPtr<VMenuBar> bar = MakeBar("File");
    bar->FindItemByCommand(FourCC("TWO "))->SetEnabled(false);
    c->SetMenuBarWithoutModel(bar.Get());

    c->PushMenuBarStateAndDisable();
    EXPECT_TRUE(c->HasDisabledStates());
    EXPECT_TRUE(VTaskMenuBarController::fHasDisabledStandardMenuBar);
    for (OsType code : {FourCC("ONE "), FourCC("TWO "), FourCC("DEEP")})
        EXPECT_FALSE(bar->FindItemByCommand(code)->IsEnabled());

    // A nested push with disable has nothing left to disable: the flag stays
    // set after its pop because the outer state still holds items.
    c->PushMenuBarStateAndDisable();
    c->PopMenuBarState();
    EXPECT_TRUE(c->HasDisabledStates());
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());

    c->PopMenuBarState();
    EXPECT_FALSE(c->HasDisabledStates());
    EXPECT_FALSE(VTaskMenuBarController::fHasDisabledStandardMenuBar);
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("DEEP"))->IsEnabled());
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("TWO "))->IsEnabled());   // was disabled before

    c->PopMenuBarState();   // nothing saved: nothing happens
    EXPECT_EQ(c->GetSavedStatesCount(), 0u);

    c->PushMenuBarState();
    EXPECT_FALSE(c->HasDisabledStates());
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());
}

TEST_F(ControllersTest, FrontProcessBarAndHelpMenu)
{
    VRefPtr<VMenuBar> bar1 = MakeBar("P1");
    VRefPtr<VMenuBar> bar2 = MakeBar("P2");
    VTaskMenuBarController::ForProcess(1)->SetMenuBarWithoutModel(bar1.Get());
    VTaskMenuBarController::ForProcess(2)->SetMenuBarWithoutModel(bar2.Get());
    VRefPtr<VMenu> help = AdoptRef(new VMenu(VString("Help")));
    help->Append(VMenuItem(VString("About"), FourCC("fDAb")));

    VApplicationMenuBarController app;
    app.SetHelpMenu(help.Get());
    app.OnFrontProcessChanged(1);
    EXPECT_EQ(app.GetInstalledView(), bar1.Get());
    EXPECT_EQ(VRefPtr<VMenuBar>(AdoptRef(VMenuBar::GetInstalled())).Get(), bar1.Get());
    ASSERT_EQ(bar1->GetCount(), 2u);
    EXPECT_EQ(bar1->GetMenu(1), help.Get());

    // Hidden: switching installs nothing until shown again.
    app.SetVisible(false);
    app.OnFrontProcessChanged(2);
    EXPECT_EQ(app.GetInstalledView(), bar1.Get());
    app.SetVisible(true);
    EXPECT_EQ(app.GetInstalledView(), bar2.Get());
    // The Help menu moved and is held once.
    EXPECT_EQ(bar1->GetCount(), 1u);
    ASSERT_EQ(bar2->GetCount(), 2u);
    EXPECT_EQ(bar2->GetMenu(1), help.Get());

    // Back to a bar that already holds it: not duplicated.
    bar1->Append(help.Get());
    app.OnFrontProcessChanged(1);
    EXPECT_EQ(bar1->GetCount(), 2u);

    app.SetAboutItemTitle(VString("About Sample"));
    EXPECT_EQ(help->FindItemByCommand(FourCC("fDAb"))->GetTitle().ToStdString(), "About Sample");

    // A process without a controller installs nothing.
    app.OnFrontProcessChanged(3);
    EXPECT_EQ(app.GetInstalledView(), bar1.Get());
}

TEST_F(ControllersTest, ItemsFollowTheirActionStates)
{
    VRefPtr<VMenuBar> bar = MakeBar("Edit");
    VTaskMenuBarController* c = VTaskMenuBarController::ForProcess(2);
    c->SetMenuBarWithoutModel(bar.Get());
    auto& queries = VActionNameQueries::Get();
    auto previous = queries.fGet8ZActionFromMenuCommand;
    queries.fGet8ZActionFromMenuCommand = [](OsType inCommand, VString& outAction) {
        if (inCommand == FourCC("ONE "))
            outAction = VString("copy");
        else if (inCommand == FourCC("DEEP"))
            outAction = VString("paste");
        else
            return false;
        return true;
    };
    V8ZActionUIStateCollection actions;
    c->IAH_GetExposedActions(actions);
    EXPECT_EQ(actions.GetCount(), 2u);
    EXPECT_FALSE(actions.GotAllStatuses());

    actions.Find(VString("copy"))->second.State().SetEnabled(false);
    actions.Find(VString("paste"))->second.State().SetEnabled(true);
    actions.Find(VString("paste"))->second.State().SetChecked(true);
    EXPECT_TRUE(actions.GotAllStatuses());
    EXPECT_TRUE(c->IAH_UpdateExposedActions(actions));
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("DEEP"))->IsChecked());
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("TWO "))->IsEnabled());   // no action: unchanged

    V8ZActionUIStateCollection unrelated;
    ASSERT_TRUE(unrelated.Insert(VString("quit")));
    EXPECT_FALSE(c->IAH_UpdateExposedActions(unrelated));
    queries.fGet8ZActionFromMenuCommand = previous;
}

// Quit keeps its own enabled state: a form that has the keyboard answers
// nothing for it, and its unanswered state leaves the item as it was,
// while an edit item without an answer is greyed.
TEST_F(ControllersTest, QuitKeepsItsOwnEnabledState)
{
    VRefPtr<VMenuBar> bar = MakeBar("File");
    VTaskMenuBarController* c = VTaskMenuBarController::ForProcess(2);
    c->SetMenuBarWithoutModel(bar.Get());
    auto& queries = VActionNameQueries::Get();
    const auto previousAction = queries.fGet8ZActionFromMenuCommand;
    const auto previousKeeps = queries.fIsActionDeactivable;
    queries.fGet8ZActionFromMenuCommand = [](OsType inCommand, VString& outAction) {
        if (inCommand == FourCC("ONE "))
            outAction = VString("quit");
        else if (inCommand == FourCC("TWO "))
            outAction = VString("copy");
        else
            return false;
        return true;
    };
    queries.fIsActionDeactivable = [](const VString& inName) { return inName.EqualToString(VString("quit"), true); };
    V8ZActionUIStateCollection actions;
    c->IAH_GetExposedActions(actions);
    ASSERT_EQ(actions.GetCount(), 2u);   // nobody answers: both unknown
    (void)c->IAH_UpdateExposedActions(actions);
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("TWO "))->IsEnabled());

    // Even an answer does not switch it off.
    actions.Find(VString("quit"))->second.State().SetEnabled(false);
    (void)c->IAH_UpdateExposedActions(actions);
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("ONE "))->IsEnabled());
    queries.fGet8ZActionFromMenuCommand = previousAction;
    queries.fIsActionDeactivable = previousKeeps;
}

namespace {

// A model is any counted object; the builder makes one menu per model,
// titled by the model's reference, and counts its builds.
struct CountedModel : IRefCountable {};
int gBuilds = 0;

VMenuBar* BuildFromReferences(VTaskMenuBarController& inController)
{
    ++gBuilds;
    VMenuBar* bar = new VMenuBar();
    for (const VString* reference : {&inController.GetMenuBarRef(), &inController.GetExtraMenuBarRef()})
        if (!reference->IsEmpty()) {
            VRefPtr<VMenu> menu = AdoptRef(new VMenu(*reference));
            menu->Append(VMenuItem(VString("Item"), FourCC("ITEM")));
            bar->Append(menu.Get());
        }
    return bar;
}

std::vector<std::string> MenuTitles(VMenuBar* inBar)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < inBar->GetCount(); ++i)
        titles.push_back(inBar->GetMenu(i)->GetTitle().ToStdString());
    return titles;
}

}   // namespace

// The view comes from the models: the extra menu bar's menus after the
// menu bar's; the same model with the same number keeps the view, another
// number builds it again; a saved state gives back the extra menu bar of
// its time, or none; items disabled by a saved state stay disabled in a
// view built meanwhile.
TEST_F(ControllersTest, ModelsMakeTheViewAndSavedStatesKeepTheExtraMenuBar)
{
    VTaskMenuBarController::SetViewBuilder(&BuildFromReferences);
    gBuilds = 0;
    VTaskMenuBarController* c = VTaskMenuBarController::ForProcess(2);
    VRefPtr<CountedModel> main = AdoptRef(new CountedModel), formBar = AdoptRef(new CountedModel),
                          inner = AdoptRef(new CountedModel);
    c->SetMenuBar(main.Get(), VString("Main"), 1);
    EXPECT_EQ(MenuTitles(c->GetMenuBarView()), (std::vector<std::string>{"Main"}));
    VMenuBar* first = c->GetMenuBarView();
    c->SetMenuBar(main.Get(), VString("Main"), 1);
    c->SetMenuBar(nullptr, VString("Other"), 4);
    EXPECT_EQ(c->GetMenuBarView(), first) << "nothing changed";
    EXPECT_EQ(gBuilds, 1);

    c->PushMenuBarState();
    c->SetExtraMenuBar(formBar.Get(), VString("Form"), 3);
    EXPECT_EQ(MenuTitles(c->GetMenuBarView()), (std::vector<std::string>{"Main", "Form"}));
    EXPECT_TRUE(VTaskMenuBarController::IsMenuBarNumberUsed(3));
    EXPECT_TRUE(VTaskMenuBarController::IsMenuBarNumberUsed(1));
    EXPECT_FALSE(VTaskMenuBarController::IsMenuBarNumberUsed(0));

    // A nested form's bar with disabled items, then a rebuild.
    c->PushMenuBarStateAndDisable();
    c->SetExtraMenuBar(inner.Get(), VString("Inner"), 5);
    VMenuBar* nested = c->GetMenuBarView();
    EXPECT_EQ(MenuTitles(nested), (std::vector<std::string>{"Main", "Inner"}));
    EXPECT_FALSE(nested->GetMenu(0)->GetItem(0)->IsEnabled()) << "still disabled by the saved state";
    c->PopMenuBarState();
    EXPECT_EQ(MenuTitles(c->GetMenuBarView()), (std::vector<std::string>{"Main", "Form"}));
    EXPECT_TRUE(c->GetMenuBarView()->GetMenu(0)->GetItem(0)->IsEnabled());
    EXPECT_EQ(c->GetExtraMenuBarNumber(), 3);

    c->PopMenuBarState();
    EXPECT_FALSE(c->HasExtraMenuBar());
    EXPECT_EQ(MenuTitles(c->GetMenuBarView()), (std::vector<std::string>{"Main"}));
    EXPECT_FALSE(VTaskMenuBarController::IsMenuBarNumberUsed(3));
    c->ClearExtraMenuBar();
    EXPECT_EQ(c->GetMenuBarNumber(), 1);

    // A bar given ready-made replaces the models.
    VRefPtr<VMenuBar> ready = MakeBar("Ready");
    c->SetMenuBarWithoutModel(ready.Get());
    EXPECT_EQ(c->GetMenuBarView(), ready.Get());
    EXPECT_TRUE(c->GetMenuBarRef().IsEmpty());
    VTaskMenuBarController::SetViewBuilder(nullptr);
}

// The process menu bar controllers (views, saved and disabled states) and
// the application's controller that installs the front process's bar.
#include "opening/menus/VMenuBarControllers.h"

#include <algorithm>
#include <map>
#include <memory>

namespace ovak {

bool VTaskMenuBarController::fHasDisabledStandardMenuBar = false;

namespace menus_detail {

VTaskMenuBarController::ViewBuilder sViewBuilder = nullptr;

// Owns the controllers, one per process number. A pointer handed out stays good while other
// processes come and go, until ForgetProcess erases its own entry.
std::map<int32_t, std::unique_ptr<VTaskMenuBarController>>& Controllers()
{
    static std::map<int32_t, std::unique_ptr<VTaskMenuBarController>> sControllers;
    return sControllers;
}

// Visits every item of a bar at any depth, in order; the visitor gets the
// item and its ordinal, which identifies it while the bar is unchanged.
template <class F>
void VisitItems(VMenu* inMenu, int32_t& ioOrdinal, F&& inVisit)
{
    // An item is numbered before the items of its submenu. A menu with A, B (submenu B1, B2) and C
    // gives 1, 2, 3, 4, 5. Every item counts, whether enabled or not, so disabling items does not
    // shift the ordinals that saved states keep.
    for (size_t i = 0; i < inMenu->GetCount(); ++i) {
        VMenuItem* item = inMenu->GetItem(i);
        inVisit(*item, ++ioOrdinal);
        if (item->GetSubMenu() != nullptr)
            VisitItems(item->GetSubMenu(), ioOrdinal, inVisit);
    }
}

template <class F>
void VisitItems(VMenuBar* inBar, F&& inVisit)
{
    // One counter runs through all menus of the bar, so an ordinal is unique in the bar and starts
    // at 1.
    int32_t ordinal = 0;
    for (size_t m = 0; m < inBar->GetCount(); ++m)
        VisitItems(inBar->GetMenu(m), ordinal, inVisit);
}

bool BarHoldsMenu(VMenuBar* inBar, VMenu* inMenu)
{
    for (size_t i = 0; i < inBar->GetCount(); ++i)
        if (inBar->GetMenu(i) == inMenu)
            return true;
    return false;
}

void RemoveMenu(VMenuBar* inBar, VMenu* inMenu)
{
    // Runs from the end so that a removal does not shift the menus still to be checked.
    for (size_t i = inBar->GetCount(); i-- > 0;)
        if (inBar->GetMenu(i) == inMenu)
            inBar->Remove(i);
}

}  // namespace menus_detail

VTaskMenuBarController* VTaskMenuBarController::ForProcess(int32_t inProcess)
{
    // Process numbers below 1 get no controller; any other number gets one made on demand.
    // FindForProcess is the lookup that creates nothing.
    if (inProcess < 1)
        return nullptr;
    auto& controllers = menus_detail::Controllers();
    auto it = controllers.find(inProcess);
    if (it == controllers.end())
        it = controllers.emplace(inProcess, std::make_unique<VTaskMenuBarController>(inProcess)).first;
    return it->second.get();
}

VTaskMenuBarController* VTaskMenuBarController::FindForProcess(int32_t inProcess)
{
    auto& controllers = menus_detail::Controllers();
    auto it = controllers.find(inProcess);
    return it == controllers.end() ? nullptr : it->second.get();
}

void VTaskMenuBarController::ForgetProcess(int32_t inProcess)
{
    menus_detail::Controllers().erase(inProcess);
}

std::vector<VTaskMenuBarController*> VTaskMenuBarController::GetControllers()
{
    std::vector<VTaskMenuBarController*> controllers;
    // The pointers are borrowed and come in ascending process order. Calling ForgetProcess while
    // going through the list leaves a dangling entry in it.
    for (auto& [process, controller] : menus_detail::Controllers())
        controllers.push_back(controller.get());
    return controllers;
}

void VTaskMenuBarController::SetMenuBarWithoutModel(VMenuBar* inBar)
{
    fMenuBar = Model();
    fExtraMenuBar = Model();
    // With both models gone the view could not be built again, so this flag makes InvalidateView
    // keep it.
    fWithoutModel = true;
    fView = inBar;
}

VMenuBar* VTaskMenuBarController::GetMenuBarView()
{
    // The view is built on first request after a change, not when a model is set, so several
    // changes in a row cost one build.
    if (!fView && !fWithoutModel && (fMenuBar.fModel || fExtraMenuBar.fModel) &&
        menus_detail::sViewBuilder != nullptr) {
        fView = AdoptRef(menus_detail::sViewBuilder(*this));
        // Items disabled by a saved state stay disabled in the new view.
        if (fView && fHasDisabledStates)
            menus_detail::VisitItems(fView.Get(), [&](VMenuItem& inItem, int32_t inOrdinal) {
                for (const SavedState& state : fSavedStates)
                    if (std::find(state.fDisabledItems.begin(), state.fDisabledItems.end(), inOrdinal) !=
                        state.fDisabledItems.end())
                        inItem.SetEnabled(false);
            });
    }
    // The empty bar stands in when there is no model, no builder or no built view, so callers walk
    // the result without a null test. It is kept like a real view until a model change drops it.
    if (!fView)
        fView = AdoptRef(new VMenuBar());
    return fView.Get();
}

bool VTaskMenuBarController::SetModel(Model& ioModel, IRefCountable* inModel, const VString& inReference,
                                      int32_t inNumber)
{
    if (inModel == nullptr)
        return false;
    // Reference and number identify a model; the pointer is not compared. Another object under the
    // same pair is ignored, and the false result tells the callers to keep their view.
    if (ioModel.fModel && ioModel.fReference.EqualToStringRaw(inReference) && ioModel.fNumber == inNumber)
        return false;
    ioModel.fModel = inModel;
    ioModel.fReference = inReference;
    ioModel.fNumber = inNumber;
    return true;
}

void VTaskMenuBarController::SetMenuBar(IRefCountable* inModel, const VString& inReference, int32_t inNumber)
{
    if (!SetModel(fMenuBar, inModel, inReference, inNumber))
        return;
    // Must come before InvalidateView, which would otherwise keep the ready-made bar and leave the
    // new model unseen.
    fWithoutModel = false;
    InvalidateView();
}

void VTaskMenuBarController::SetExtraMenuBar(IRefCountable* inModel, const VString& inReference, int32_t inNumber)
{
    if (!SetModel(fExtraMenuBar, inModel, inReference, inNumber))
        return;
    // Over a bar given ready-made, the extra menu bar shows alone.
    fWithoutModel = false;
    InvalidateView();
}

void VTaskMenuBarController::ClearExtraMenuBar()
{
    if (!fExtraMenuBar.fModel)
        return;
    fExtraMenuBar = Model();
    InvalidateView();
}

void VTaskMenuBarController::InvalidateView()
{
    // Only forgets the view. Putting the rebuilt one on screen is left to InstallProcessMenuBar,
    // which notices the different object.
    if (!fWithoutModel)
        fView = nullptr;
}

bool VTaskMenuBarController::IsMenuBarNumberUsed(int32_t inNumber)
{
    // 0 stands for no number; without this test, controllers lacking one of their models could
    // match.
    if (inNumber == 0)
        return false;
    for (const auto& [process, controller] : menus_detail::Controllers())
        if (controller->fMenuBar.fNumber == inNumber || controller->fExtraMenuBar.fNumber == inNumber)
            return true;
    return false;
}

// Views that already exist are not rebuilt; the new builder serves the next build.
void VTaskMenuBarController::SetViewBuilder(ViewBuilder inBuilder) { menus_detail::sViewBuilder = inBuilder; }

void VTaskMenuBarController::PushMenuBarState()
{
    SavedState state;
    // Only the extra menu bar is saved. A change of the main menu bar between push and pop
    // therefore survives the pop.
    state.fExtraMenuBar = fExtraMenuBar;
    fSavedStates.push_back(std::move(state));
}

void VTaskMenuBarController::PushMenuBarStateAndDisable()
{
    if (fWithoutModel)
        fHasDisabledStandardMenuBar = true;
    PushMenuBarState();
    // Refers into fSavedStates, so nothing that runs during the walk may push or pop a state.
    SavedState& state = fSavedStates.back();
    menus_detail::VisitItems(GetMenuBarView(), [&](VMenuItem& inItem, int32_t inOrdinal) {
        // Items already disabled are not recorded. If item 3 of 4 was disabled, the state holds 1,
        // 2 and 4, and the pop enables those and leaves 3 alone. Nested pushes likewise undo just
        // their own part.
        if (!inItem.IsEnabled())
            return;
        inItem.SetEnabled(false);
        state.fDisabledItems.push_back(inOrdinal);
    });
    if (!state.fDisabledItems.empty())
        fHasDisabledStates = true;
}

void VTaskMenuBarController::PopMenuBarState()
{
    if (fSavedStates.empty())
        return;
    // Taken off the stack before GetMenuBarView is called: a view built at that point applies the
    // remaining states only.
    SavedState state = std::move(fSavedStates.back());
    fSavedStates.pop_back();
    const std::vector<int32_t>& disabled = state.fDisabledItems;
    if (!disabled.empty()) {
        menus_detail::VisitItems(GetMenuBarView(), [&](VMenuItem& inItem, int32_t inOrdinal) {
            if (std::find(disabled.begin(), disabled.end(), inOrdinal) != disabled.end())
                inItem.SetEnabled(true);
        });
    }
    // If the saved extra bar is still the current one, SetExtraMenuBar changes nothing and the
    // view with its items just enabled stays. Otherwise the view is dropped and built anew on the
    // next request.
    if (state.fExtraMenuBar.fModel)
        SetExtraMenuBar(state.fExtraMenuBar.fModel.Get(), state.fExtraMenuBar.fReference, state.fExtraMenuBar.fNumber);
    else
        ClearExtraMenuBar();
    // Worked out from the states that remain rather than cleared, since an outer push may still
    // hold items disabled and a rebuilt view must honour it.
    fHasDisabledStates = std::any_of(fSavedStates.begin(), fSavedStates.end(),
                                     [](const SavedState& s) { return !s.fDisabledItems.empty(); });
    if (fWithoutModel)
        fHasDisabledStandardMenuBar = fHasDisabledStates;
}

void VTaskMenuBarController::IAH_GetExposedActions(V8ZActionUIStateCollection& ioActions)
{
    auto query = VActionNameQueries::Get().fGet8ZActionFromMenuCommand;
    if (query == nullptr)
        return;
    menus_detail::VisitItems(GetMenuBarView(), [&](VMenuItem& inItem, int32_t) {
        VString action;
        // Items that open a submenu expose no action. Several items may share one action; the
        // collection is keyed by action, so it holds one entry for them.
        if (inItem.GetSubMenu() == nullptr && query(inItem.GetCommand(), action) && !action.IsEmpty())
            (void)ioActions.Insert(action);
    });
}

bool VTaskMenuBarController::IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inActions)
{
    auto query = VActionNameQueries::Get().fGet8ZActionFromMenuCommand;
    if (query == nullptr)
        return false;
    bool matched = false;
    menus_detail::VisitItems(GetMenuBarView(), [&](VMenuItem& inItem, int32_t) {
        VString action;
        if (!query(inItem.GetCommand(), action))
            return;
        // Items whose action is not in the collection keep their enabled, checked and visible
        // states and their title.
        auto it = inActions.Find(action);
        if (it == inActions.End())
            return;
        // Headless items have no mixed state: the uniform state is not kept.
        // An item the handler hides goes; one whose title only the
        // document knows takes that title. Quit, the settings, Design and
        // the like keep their own enabled state: no form answers for them,
        // and their unanswered state would grey them out.
        if (!it->second.IsActionDeactivable())
            inItem.SetEnabled(it->second.State().IsEnabled());
        // Mark and visibility are taken even for actions that keep their own enabled state. An
        // unanswered entry holds 0x21 (visible and unknown), so its item stays shown and loses its
        // check mark.
        inItem.SetChecked(it->second.State().IsChecked());
        inItem.SetVisible(it->second.State().IsVisible());
        if (!it->second.GetDisplayName().IsEmpty())
            inItem.SetTitle(it->second.GetDisplayName());
        // Reports that an action was found, not that an item changed.
        matched = true;
    });
    return matched;
}

void VApplicationMenuBarController::OnFrontProcessChanged(int32_t inProcess)
{
    if (inProcess == fFrontProcess)
        return;
    // Stored before SynchronizeView, which reads it, and also while the bar is hidden, so that
    // SetVisible can catch up later.
    fFrontProcess = inProcess;
    SynchronizeView();
}

void VApplicationMenuBarController::SynchronizeView()
{
    if (fFrontProcess == -1 || !fVisible)
        return;
    if (GetProcessMenuBarController(fFrontProcess) != nullptr)
        InstallProcessMenuBar(fFrontProcess);
}

void VApplicationMenuBarController::InstallProcessMenuBar(int32_t inProcess)
{
    VTaskMenuBarController* controller = GetProcessMenuBarController(inProcess);
    if (controller == nullptr)
        return;
    VRefPtr<VMenuBar> view(controller->GetMenuBarView());
    // Comparing pointers is enough: a view rebuilt after InvalidateView is another object and gets
    // installed.
    if (view.Get() == fInstalled.Get())
        return;
    // The single help menu moves from bar to bar. Going from bar A to B takes it out of A and
    // appends it to B; going back does the reverse. The test keeps a bar that already holds it
    // from getting it twice.
    if (fHelpMenu && !menus_detail::BarHoldsMenu(view.Get(), fHelpMenu.Get())) {
        if (fInstalled)
            menus_detail::RemoveMenu(fInstalled.Get(), fHelpMenu.Get());
        view->Append(fHelpMenu.Get());
    }
    // Replaced only now, because the removal above needs the outgoing bar.
    fInstalled = view;
    VMenuBar::Install(view.Get());
}

void VApplicationMenuBarController::SetAboutItemTitle(const VString& inTitle)
{
    if (!fHelpMenu)
        return;
    if (VMenuItem* item = fHelpMenu->FindItemByCommand(FourCC("fDAb")))
        item->SetTitle(inTitle);
}

void VApplicationMenuBarController::SetVisible(bool inVisible)
{
    if (inVisible == fVisible)
        return;
    fVisible = inVisible;
    // Hiding removes no bar; it just stops SynchronizeView from installing one. Showing again
    // installs the bar of the process that is in front by then.
    if (fVisible)
        SynchronizeView();
}

}  // namespace ovak

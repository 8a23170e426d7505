// Menu bars per process and the one menu bar the application shows. Each
// language process has a VTaskMenuBarController holding its menu bar view
// and its saved menu states (pushed around modal work, optionally with
// every item disabled); the VApplicationMenuBarController installs the
// front process's bar as the application's menu bar and carries the Help
// menu over from bar to bar. A process shows either a bar given
// ready-made (without a menu model) or the bar built from its models: its
// menu bar and the extra menu bar a form adds while it is entered, whose
// menus come after the menu bar's. The models are the menu trees of the
// design layer, held here as counted objects with their reference texts;
// the layer that knows them gives the builder of the view.
// Thread rule: main task only (the process controllers are reached from
// their process while it holds the scheduler's turn).
#pragma once

#include <cstdint>
#include <vector>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VMenu.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VTaskMenuBarController : public VObject {
public:
    explicit VTaskMenuBarController(int32_t inProcess) : fProcess(inProcess) {}
    int32_t GetProcess() const { return fProcess; }

    // The controller of a process, made on first use; null for a process
    // number below 1. ForgetProcess drops it when the process ends.
    static VTaskMenuBarController* ForProcess(int32_t inProcess);
    static VTaskMenuBarController* FindForProcess(int32_t inProcess);
    static void ForgetProcess(int32_t inProcess);
    // Every controller, in process order.
    static std::vector<VTaskMenuBarController*> GetControllers();

    void SetMenuBarWithoutModel(VMenuBar* inBar);
    bool IsMenuBarWithoutModel() const { return fWithoutModel; }
    // The view, built from the models when it is missing, an empty bar
    // when there is nothing to build (no new reference).
    VMenuBar* GetMenuBarView();

    // The menu bar and the extra menu bar: nothing changes for a null
    // model, or for the model of the same reference with the same number;
    // otherwise the model is held with its reference and number (0: a bar
    // not numbered) and the view is built again on next use. Setting the
    // menu bar ends a bar given without model.
    void SetMenuBar(IRefCountable* inModel, const VString& inReference, int32_t inNumber);
    void SetExtraMenuBar(IRefCountable* inModel, const VString& inReference, int32_t inNumber);
    // Drops the extra menu bar (nothing when there is none).
    void ClearExtraMenuBar();
    IRefCountable* GetMenuBarModel() const { return fMenuBar.fModel.Get(); }
    IRefCountable* GetExtraMenuBarModel() const { return fExtraMenuBar.fModel.Get(); }
    const VString& GetMenuBarRef() const { return fMenuBar.fReference; }
    const VString& GetExtraMenuBarRef() const { return fExtraMenuBar.fReference; }
    int32_t GetMenuBarNumber() const { return fMenuBar.fNumber; }
    int32_t GetExtraMenuBarNumber() const { return fExtraMenuBar.fNumber; }
    bool HasExtraMenuBar() const { return fExtraMenuBar.fModel.Get() != nullptr; }
    // The models changed inside: the view is built again on next use.
    void InvalidateView();
    // Whether any process's menu bar or extra menu bar has that number.
    static bool IsMenuBarNumberUsed(int32_t inNumber);

    // Builds the view of a controller from its models (new reference);
    // given by the layer that knows the models.
    using ViewBuilder = VMenuBar* (*)(VTaskMenuBarController& inController);
    static void SetViewBuilder(ViewBuilder inBuilder);

    // A saved state keeps the extra menu bar of its time: popping sets it
    // again, or drops the extra menu bar when there was none.
    void PushMenuBarState();
    void PushMenuBarStateAndDisable();
    void PopMenuBarState();
    bool HasDisabledStates() const { return fHasDisabledStates; }
    size_t GetSavedStatesCount() const { return fSavedStates.size(); }

    // Action handler side: the actions of the view's items, and the items
    // updated from their actions' states (true when an item matched).
    void IAH_GetExposedActions(V8ZActionUIStateCollection& ioActions);
    bool IAH_UpdateExposedActions(const V8ZActionUIStateCollection& inActions);

    // Whether the standard bar (a bar without model) is disabled by a saved state.
    static bool fHasDisabledStandardMenuBar;

private:
    struct Model {
        VRefPtr<IRefCountable> fModel;
        VString fReference;
        int32_t fNumber = 0;
    };
    struct SavedState {
        std::vector<int32_t> fDisabledItems;
        Model fExtraMenuBar;
    };
    // False when the model of that reference and number is already held.
    static bool SetModel(Model& ioModel, IRefCountable* inModel, const VString& inReference, int32_t inNumber);

    int32_t fProcess;
    VRefPtr<VMenuBar> fView;
    Model fMenuBar;
    Model fExtraMenuBar;
    bool fWithoutModel = false;
    std::vector<SavedState> fSavedStates;
    bool fHasDisabledStates = false;
};

class VApplicationMenuBarController : public VObject {
public:
    void OnFrontProcessChanged(int32_t inProcess);
    int32_t GetFrontProcess() const { return fFrontProcess; }
    // Installs the front process's bar while the menu bar is visible.
    void SynchronizeView();
    VTaskMenuBarController* GetProcessMenuBarController(int32_t inProcess) const
    {
        return VTaskMenuBarController::FindForProcess(inProcess);
    }
    void InstallProcessMenuBar(int32_t inProcess);
    VMenuBar* GetInstalledView() const { return fInstalled.Get(); }

    void SetHelpMenu(VMenu* inMenu) { fHelpMenu = inMenu; }
    VMenu* GetHelpMenu() const { return fHelpMenu.Get(); }
    void SetAboutItemTitle(const VString& inTitle);

    void SetVisible(bool inVisible);
    bool IsVisible() const { return fVisible; }

private:
    int32_t fFrontProcess = -1;
    VRefPtr<VMenuBar> fInstalled;
    bool fVisible = true;
    VRefPtr<VMenu> fHelpMenu;
};

}  // namespace ovak

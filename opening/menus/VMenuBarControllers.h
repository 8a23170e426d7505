// Menu bars per process and the one menu bar the application shows. Each
// language process has a VTaskMenuBarController holding its menu bar view
// and its saved menu states (pushed around modal work, optionally with
// every item disabled); the VApplicationMenuBarController installs the
// front process's bar as the application's menu bar and carries the Help
// menu over from bar to bar. This build holds bars given ready-made
// (without a menu model).
// Thread rule: main task only (the process controllers are reached from
// their process while it holds the scheduler's turn).
#pragma once

#include <cstdint>
#include <vector>

#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VObject.h"
#include "platform/gui/VMenu.h"
#include "toolbox/VRefPtr.h"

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

    void SetMenuBarWithoutModel(VMenuBar* inBar);
    bool IsMenuBarWithoutModel() const { return fWithoutModel; }
    // The view, an empty bar when none was given (no new reference).
    VMenuBar* GetMenuBarView();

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
    struct SavedState {
        std::vector<int32_t> fDisabledItems;
    };

    int32_t fProcess;
    VRefPtr<VMenuBar> fView;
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

// The application's window manager: one record (`V8ZWindowState`) per
// platform window the application shows, with its owning process, level,
// kind, form, dirty region and focus and activation state; window numbers
// (generation << 16 | slot) that stay valid while their record lives; the
// application keyboard focus, which may differ from the platform's key
// window; the mouse capture window; and the focus notifications sent to
// the forms. One instance, installed for the application
// (`V8ZWindowManager::SetApplicationManager`); it listens to the window
// server's focus, activation and closing news.
// Thread rule: main task and cooperative processes (one at a time); no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"
#include "platform/gui/VWindowServer.h"
#include "platform/core/VRefPtr.h"

class saisierec;   // the data-entry context of a form (runtime forms)

namespace ovak {

class V8ZEvent;
class V8ZWindowManager;
class V8ZWorkerMessage;

using WindowLevel = int32_t;
enum : int32_t {
    kWindowLevel_None = 0,
    kWindowLevel_Document = 1,
    kWindowLevel_Toolbar = 2,
    kWindowLevel_Floating = 3,
    kWindowLevel_Modal = 4,
    kWindowLevel_Popup = 7,
};

// The error of registering the null window: toolbox error 3 of 'ovak'.
constexpr VError kWindowManagerError_NullWindow = MakeError(kCOMPONENT_TOOLBOX, 3);

// What the window manager and the window functions need of the forms shown
// in windows. The runtime forms install their implementation; the defaults
// are those of windows whose contexts do nothing.
class IV8ZWindowContextServices {
public:
    virtual ~IV8ZWindowContextServices() = default;
    // The context's own flag that it handles the menu bar.
    virtual bool IsMenuHandler(saisierec*) { return false; }
    // The decorated name of the context's form (activity tokens).
    virtual VString GetDecoratedFormName(saisierec*) { return VString(); }
    // Handles a focus notification at once (internal dialog palettes or
    // the form's event cycle).
    virtual void HandleFocusEvent(saisierec*, V8ZEvent*) {}
    // Takes the mouse capture away from the context's objects.
    virtual void ReleaseObjectCapture(saisierec*) {}
    // Raises the pending-call flag that the form's event cycle reads.
    virtual void SetPendingCall(saisierec*) {}
    virtual bool IsMessageDialog(saisierec*) { return false; }
    // Closes and deletes a message dialog context.
    virtual void CloseMessageDialog(saisierec*) {}
    // Queues a worker message (a method call) for the context's form and
    // wakes the window's process; the context retains what it keeps.
    virtual void PostWorkerMessage(saisierec*, V8ZWorkerMessage*) {}
    // Gives idle time to the modeless dialogs of the calling process and
    // closes those that asked to be closed (the windows' idle routine).
    virtual void IdleModelessDialogs() {}
};
IV8ZWindowContextServices* GetWindowContextServices();
// Installs an implementation (null: the defaults); returns the previous one.
IV8ZWindowContextServices* SetWindowContextServices(IV8ZWindowContextServices* inServices);

class V8ZWindowState : public VObject {
public:
    V8ZWindowState(V8ZWindowManager* inManager, const VWindow& inWindow, int32_t inProcess, WindowLevel inLevel,
                   const VWindow& inParent, int16_t inGeneration);
    ~V8ZWindowState() override;

    // Adds the region (window coordinates) when it meets the content.
    void InvalRegion(const VRegion& inRegion);
    void ClearDirtyRegion();
    void SetSizeConstraints(VValueBag* inConstraints);
    VValueBag* GetSizeConstraints() const { return fSizeConstraints.Get(); }
    void SwapKinds(OsType inKindA, OsType inKindB, bool inRestore);
    void UpdateActivityToken();

    // Fields, in the order of the record (the manager and the window
    // functions read and write them).
    int32_t fProcess;
    WindowLevel fLevel;
    saisierec* fContext = nullptr;
    int16_t fGeneration;
    int32_t fUpdateDisableCounter = 0;
    int16_t fDrawingCounter = 0;
    uint64_t fFrameCount = 0;   // how many times the form drew a region
    bool fHasFocus = false;
    bool fFocusable;
    bool fMustStayHidden = false;
    VWindow fParent;
    bool fActivated = false;
    bool fDeactivated = false;
    bool fFocusGained = false;
    bool fFocusLost = false;
    V8ZWindowManager* fManager;
    VWindow fWindow;
    VRegion fDirtyRegion;
    OsType fKind = 0;
    OsType fPaletteParentKind = 0;
    OsType fSavedKind = 0;
    VRefPtr<VValueBag> fSizeConstraints;
    std::optional<VString> fActivityToken;   // present while a form is shown
    int32_t fExternalAreaRef = 0;   // a plug-in area's external window: the area's reference
    // The content rectangle (global) the window had before methods zoomed
    // it; absent while it is not zoomed.
    std::optional<VRect> fUnzoomedContent;
};

class V8ZWindowManager : public VObject, public IWindowServerListener {
public:
    V8ZWindowManager();
    ~V8ZWindowManager() override;

    // The manager of the application, or null.
    static V8ZWindowManager* GetApplicationManager();
    // Installs the manager of the application (null: none) and makes it the
    // window server's listener.
    static void SetApplicationManager(V8ZWindowManager* inManager);

    // Registration and lookup.
    V8ZWindowState* AddState(VError& outError, const VWindow& inWindow, int32_t inProcess, WindowLevel inLevel,
                             const VWindow& inParent);
    void RemoveState(V8ZWindowState* inState);
    V8ZWindowState* FindState(const VWindow& inWindow) const;
    V8ZWindowState* FindState(const VWindow& inWindow, bool inCreate);
    int32_t Get8ZWindowID(const VWindow& inWindow) const;
    int32_t Get8ZWindowID(const V8ZWindowState* inState) const;
    V8ZWindowState* GetStateByID(int32_t inNumber) const;
    VWindow Find8ZWindowByID(int32_t inNumber) const;
    int32_t GetProcess8ZID(int32_t inNumber) const;
    int32_t GetProcess8ZID(const VWindow& inWindow) const;
    void SetProcess8ZID(const VWindow& inWindow, int32_t inProcess);
    WindowLevel GetWindowLevel(const VWindow& inWindow) const;
    void Find8ZWindowsByLevel(WindowLevel inLevel, std::vector<VWindow>& outWindows) const;
    V8ZWindowState* GetNextState(int32_t& ioIndex) const;
    VWindow GetSheetWindowParent(const VWindow& inWindow) const;
    saisierec* AssociateZwithWindow(saisierec* inContext, const VWindow& inWindow);
    saisierec* GetZFromWindow(const VWindow& inWindow) const;
    bool IsMenuHandler(const VWindow& inWindow) const;
    void SetWindowHidden(const VWindow& inWindow, bool inHidden);
    bool WindowMustStayHidden(const VWindow& inWindow) const;
    int32_t GetModificationStamp() const { return fStamp; }

    // Updates.
    void SetUpdateEventsEnabled(const VWindow& inWindow, bool inEnable);
    bool IsUpdateEventsEnabled(const VWindow& inWindow) const;
    int32_t SetUpdateEventsEnabledCounter(const VWindow& inWindow, int32_t inValue, bool inRelative);
    void WindowGotDirtyRegion(V8ZWindowState* inState);
    void WindowLostDirtyRegion(V8ZWindowState* inState);
    V8ZWindowState* GetFirstDirtyWindowState() const;
    V8ZWindowState* GetFirstDirtyWindowStateEligibleForUpdate(int32_t inProcess) const;

    // Keyboard focus.
    void SetKeyboardFocusable8Z(const VWindow& inWindow, bool inFocusable);
    bool GetKeyboardFocusable8Z(const VWindow& inWindow) const;
    [[nodiscard]] bool SetKeyboardFocus8Z(const VWindow& inWindow, bool inImmediate);
    VWindow GetKeyboardFocus8Z() const;
    bool HasKeyboardFocus8Z(const VWindow& inWindow) const;
    bool GetSystemFocus8Z(VWindow* outWindow) const;
    void CheckKeyboardFocus8Z(bool inRestricted);
    bool CanTakeKeyboardFocus(const VWindow& inWindow) const;

    // Platform notifications.
    void WindowDidTakeSystemFocus(const VWindow& inWindow);
    void WindowDidLoseSystemFocus(const VWindow& inWindow);
    void WindowDidSystemActivate(const VWindow& inWindow);
    void WindowDidSystemDeactivate(const VWindow& inWindow);

    // Mouse.
    void Capture8ZMouse(const VWindow& inWindow) { fCapture = inWindow; }
    VWindow GetCapture8ZMouse() const { return fCapture; }
    bool IsMouseCaptureWindow(const VWindow& inWindow) const { return !fCapture.IsNull() && fCapture == inWindow; }
    bool WantsMouseUp(const VWindow& inWindow, uint32_t inTicks);
    void UnregisterMouseUpWindow() { fMouseUpWindow = VWindow(); }
    VWindow GetWantsMouseUpWindow() const { return fMouseUpWindow; }
    void SetLastMouseUpTicksCount(uint32_t inTicks) { fLastMouseUpTicks = inTicks; }
    uint32_t GetLastMouseUpTicksCount() const { return fLastMouseUpTicks; }

    // Set while a window enters or leaves full screen.
    bool fFullScreenTransition = false;

    // IWindowServerListener
    void WindowDidBecomeKey(const VWindow& inWindow) override { WindowDidTakeSystemFocus(inWindow); }
    void WindowDidResignKey(const VWindow& inWindow) override { WindowDidLoseSystemFocus(inWindow); }
    void WindowDidBecomeMain(const VWindow& inWindow) override { WindowDidSystemActivate(inWindow); }
    void WindowDidResignMain(const VWindow& inWindow) override { WindowDidSystemDeactivate(inWindow); }
    void WindowWillClose(const VWindow& inWindow) override;

    const std::vector<V8ZWindowState*>& GetSlots() const { return fSlots; }

private:
    void _NotifyLosingFocus8Z(bool inImmediate);
    void _NotifyGettingFocus8Z(const VWindow& inWindow, bool inImmediate);
    void _SendFocusEvent(V8ZWindowState* inState, bool inImmediate);
    void _MakeKey(const VWindow& inWindow);

    std::vector<V8ZWindowState*> fSlots;
    std::vector<V8ZWindowState*> fDirtyList;
    VWindow fMouseUpWindow;
    uint32_t fLastMouseUpTicks = 0;
    VWindow fCapture;
    int32_t fFocusChangeDepth = 0;
    int32_t fStamp = 0;
    int16_t fLastGeneration = 0;
};

// The application manager's record of a window; null without a manager.
V8ZWindowState* Get8ZWindowState(const VWindow& inWindow);

// Walks the records of a manager in slot order.
class V8ZWindowStateIterator : public VObject {
public:
    explicit V8ZWindowStateIterator(const V8ZWindowManager* inManager);
    V8ZWindowState* GetState() const { return fState; }
    V8ZWindowState* GetNextState();   // advances; null at the end

private:
    const V8ZWindowManager* fManager;
    int32_t fIndex = 0;
    V8ZWindowState* fState = nullptr;
};

}  // namespace ovak

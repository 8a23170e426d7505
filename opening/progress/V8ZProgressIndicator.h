// Progress windows of long operations: V8ZProgressIndicator names the
// built-in dialog form that shows an indicator and how; the singleton
// V8ZProgressManager notices indicators whose outermost session began,
// opens one progress dialog for each (after a delay of 3 seconds with the
// delayed option), idles those dialogs and lets them close when their
// session is over; V8ZProgressIndicatorDelegate copies the indicator's
// levels into the form's variables once per timer period and turns the
// stop button into a stop request.
// Thread rule: sessions begin in any thread (registration takes the
// manager's lock); everything else runs in the one process that calls
// Idle (the background controller), which also owns the dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VValueBag;

using ProgressIndicatorType = int32_t;

// The built-in dialog of the standard progress window (a thermometer).
inline constexpr const char* kProgressDialog_StdProgress = "Cadran_1";

// Option bits of a progress indicator (also saved as "fFlags").
enum : uint32_t {
    kProgress_PlaceTopRight = 0x0001,
    kProgress_NotInterruptible = 0x0004,
    kProgress_Delayed = 0x0020,
    kProgress_ModalWindow = 0x0040,
    kProgress_PlaceBottomLeft = 0x0080,
    kProgress_NeverDisplayed = 0x0100,
    kProgress_OutsideCall = 0x0200,
    kProgress_PlaceTopLeft = 0x0800,
    kProgress_PlaceBottomRight = 0x1000,
    kProgress_HideFirst = 0x2000,
    kProgress_StopForAdminOnly = 0x4000,
};

class V8ZProgressIndicator : public VProgressIndicator {
public:
    V8ZProgressIndicator(const VString& inDialogName, const VString& inTitle, ProgressIndicatorType inType,
                         uint32_t inOptions);
    // An indicator received from a server: "fFlags", "fProgressType",
    // "fTitle", "fDialogName", "fDialogStartPage".
    V8ZProgressIndicator(const VUUID& inID, const VValueBag& inParams);
    ~V8ZProgressIndicator() override;

    // A standard progress ("Cadran_1", thermometer) titled after an action.
    static V8ZProgressIndicator* CreateStdProgress(int32_t inAction, uint32_t inOptions);
    // The localized title of an action; cleared for an unknown action.
    static void GetTitleFromAction(int32_t inAction, VString& outTitle);
    // The indicator of a long engine operation: in a language process whose
    // progress messages are on, the standard progress of the action shown
    // after a delay (and not interruptible without the user interface);
    // elsewhere a plain indicator with the action's title that shows
    // nothing. One reference for the caller.
    static VProgressIndicator* CreateProgressIndicator(int32_t inAction, bool inWithUI);

    [[nodiscard]] int32_t SaveProgressParamToBag(VValueBag& ioBag, VString& outElementName) const;

    bool IsManagerValid() const override;
    void SetTitle(const VString& inTitle) override { VProgressIndicator::SetTitle(inTitle); }

    const VString& GetDialogName() const { return fDialogName; }
    ProgressIndicatorType GetProgressType() const { return fType; }
    uint32_t GetOptions() const { return fOptions; }
    int16_t GetStartPage() const { return fStartPage; }
    void SetStartPage(int16_t inPage) { fStartPage = inPage; }
    int32_t GetBeginProcessNumber() const { return fBeginProcess; }
    int32_t GetCreatingProcessNumber() const { return fCreatingProcess; }

protected:
    void DoBeginSession(int inLevel) override;
    void DoEndSession(int) override {}

private:
    void _Init();

    VString fOriginalTitle;
    VString fDialogName;
    ProgressIndicatorType fType;
    uint32_t fOptions;
    int32_t fBeginProcess = 0;
    int32_t fCreatingProcess = 0;
    int32_t fBeginTask = 0;
    int32_t fCreatingTask = 0;
    int32_t fReserved = 0;
    int16_t fStartPage = 1;
};

class V8ZProgressIndicatorDelegate;

class V8ZProgressManager : public VObject {
public:
    static void Init();
    static void DeInit();
    static V8ZProgressManager* Get();

    // Stops taking registrations and forgets every pending one.
    void Disable();
    // Notices new sessions, opens the windows that are due, idles the
    // open ones. Does nothing without the built-in dialogs' base.
    void Idle();
    // Forgets pending sessions and closes every progress window.
    void Cleanup();
    void UnregisterV8ZDialog(V8ZDialog* inDialog);

    // Called when an indicator's outermost session begins (any thread).
    void Register(V8ZProgressIndicator* inIndicator);
    // The open progress dialogs (null entries are purged at each idle).
    size_t GetDialogCount() const;
    V8ZDialog* GetNthDialog(size_t inIndex) const;

    // The clock of the delays, in milliseconds; tests install their own.
    static void SetTimeSource(std::function<uint32_t()> inSource);
    static uint32_t GetCurrentTime();

private:
    struct RegisteredInfo {
        VRefPtr<V8ZProgressIndicator> fIndicator;
        int32_t fStamp = 0;
        uint32_t fTime = 0;
    };

    V8ZProgressManager() = default;
    ~V8ZProgressManager() override;
    void _IdleDialogs();
    void _CreateGUI(V8ZProgressIndicator* inIndicator, int32_t inStamp);

    mutable std::mutex fLock;
    std::vector<RegisteredInfo> fRegistered;
    std::vector<RegisteredInfo> fWaiting;
    std::vector<V8ZDialog*> fDialogs;   // each holds one count; null until purged
    bool fIdling = false;
    bool fEnabled = true;
};

class V8ZProgressIndicatorDelegate : public VObject, public I8ZDialogDelegate {
public:
    V8ZProgressIndicatorDelegate(V8ZProgressIndicator* inIndicator, int32_t inStamp);
    ~V8ZProgressIndicatorDelegate() override;

    V8ZProgressIndicator* GetIndicator() const { return fIndicator.Get(); }
    int32_t GetStamp() const { return fStamp; }

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogTimer(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;

    // The value and maximum a 32-bit display shows for 64-bit ones: from a
    // maximum of 2^31 up, both halved until the maximum fits in 32 bits,
    // then once more.
    static void ScaleForDisplay(int64_t inValue, int64_t inMax, int32_t& outValue, int32_t& outMax);

private:
    void _UpdateValues(V8ZDialog* inDialog);
    void _RedisplayLevel(V8ZDialog* inDialog, int inLevel, const VProgressLevelInfo& inInfo);
    void _UpdateStopButton(V8ZDialog* inDialog, bool inShow);

    ProgressIndicatorType fType;
    VRefPtr<V8ZProgressIndicator> fIndicator;
    VProgressSessionInfo fCached;
    bool fHasCached = false;
    int32_t fStamp;
    bool fOutsideCall;
    bool fAdmin = true;
};

}  // namespace ovak

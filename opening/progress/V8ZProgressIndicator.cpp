// Progress indicators of the application, the manager that opens their
// windows from the built-in dialogs' database, and the delegate of those
// windows.
#include "opening/progress/V8ZProgressIndicator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>

#include "interpreter/processes/V8ZTask.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/VLocalizedStrings.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace progress_detail {
namespace {

V8ZProgressManager* sManager = nullptr;
// Guards sTimeSource, which SetTimeSource may replace while GetCurrentTime reads it. sManager is
// not covered by it.
std::mutex sTimeMutex;
std::function<uint32_t()> sTimeSource;

constexpr uint32_t kDelayMs = 3000;
constexpr int32_t kTimerTicks = 60;

struct LevelNames {
    const char* fValue;
    const char* fThermometer;
    const char* fText;
    const char* fMessage;
    const char* fIcon;
};

// Indexed by level minus one: session level 2 uses kLevels[1]. Code that indexes it must stop at
// 2, as _UpdateValues and _RedisplayLevel do.
const LevelNames kLevels[3] = {
    {"Lon_Thermo", "0.1.Thermo", "Txt_Thermo", "Txt_Message", "Icon"},
    {"Lon_Thermo_1", "0.2.Thermo", "Txt_Thermo_1", "Txt_Message_1", "Icon_1"},
    {"Lon_Thermo_2", "0.3.Thermo", "Txt_Thermo_2", "Txt_Message_2", "Icon_2"},
};

struct ActionTitle {
    int32_t fAction, fList, fIndex;
};

// Action number, then the list and index handed to Localize8ZString. Action 7, for instance, takes
// string 5 of list 25. Actions 8 and 22 share one string.
const ActionTitle kActionTitles[] = {
    {6, 58, 1},   {7, 25, 5},    {8, 25, 6},   {10, 39, 7},   {12, 144, 1},  {15, 101, 9},
    {18, 138, 5}, {19, 138, 7},  {20, 171, 1}, {21, 178, 2},  {22, 25, 6},   {23, 175, 2},
    {24, 2000, 5}, {25, 25, 20}, {27, 25, 21}, {28, 901, 2},
};

// The task's own ID, or 0 when the caller runs outside a task; _Init relies on that 0 to skip the
// language process lookup.
int32_t CurrentProcessNumber()
{
    VTask* task = VTask::GetCurrent();
    return task != nullptr ? int32_t(task->GetID()) : 0;
}

int32_t CurrentLanguageProcessNumber()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

}  // namespace
}  // namespace progress_detail

using namespace progress_detail;

// ---------------------------------------------------------------- indicator

V8ZProgressIndicator::V8ZProgressIndicator(const VString& inDialogName, const VString& inTitle,
                                           ProgressIndicatorType inType, uint32_t inOptions)
    : fOriginalTitle(inTitle), fDialogName(inDialogName), fType(inType), fOptions(inOptions)
{
    // Runs after the initializer list because it reads fType and fOptions. The title goes to the
    // base class, while fOriginalTitle keeps the constructor's text for SaveProgressParamToBag.
    _Init();
    VProgressIndicator::SetTitle(inTitle);
}

// Rebuilds an indicator from the keys SaveProgressParamToBag writes. A missing key is no failure:
// the type stays 1, the options stay 0 and the start page keeps its default.
V8ZProgressIndicator::V8ZProgressIndicator(const VUUID& inID, const VValueBag& inParams)
    : VProgressIndicator(inID), fType(1), fOptions(0)
{
    int32_t flags = 0, type = 1, page = 1;
    if (inParams.GetLong(VValueBag::StKey("fFlags"), flags))
        fOptions = uint32_t(flags);
    if (inParams.GetLong(VValueBag::StKey("fProgressType"), type))
        fType = type;
    (void)inParams.GetString(VValueBag::StKey("fTitle"), fOriginalTitle);
    (void)inParams.GetString(VValueBag::StKey("fDialogName"), fDialogName);
    if (inParams.GetLong(VValueBag::StKey("fDialogStartPage"), page))
        fStartPage = int16_t(page);
    // Must follow the bag reads: the interruptible and display settings are derived from fOptions,
    // so an earlier call would derive them from 0.
    _Init();
    VProgressIndicator::SetTitle(fOriginalTitle);
}

V8ZProgressIndicator::~V8ZProgressIndicator() = default;

void V8ZProgressIndicator::_Init()
{
    // 255 is stored as type 1, so the later fType == 1 tests in the delegate treat both alike.
    if (fType == 255)
        fType = 1;
    fReserved = 0;
    fBeginProcess = 0;
    fBeginTask = 0;
    SetCanInterrupt((fOptions & kProgress_NotInterruptible) == 0);
    // A hidden indicator is stopped at DoBeginSession, which registers nothing for it, so the
    // manager gets no session to open a window for.
    if (fOptions & kProgress_NeverDisplayed)
        SetDisplay(false);
    fCreatingProcess = CurrentProcessNumber();
    if (fCreatingProcess > 0)
        fCreatingTask = CurrentLanguageProcessNumber();
}

// Returns a new indicator, or null when memory runs out. The options must be final before
// construction, since the constructor turns them into display and interrupt settings.
V8ZProgressIndicator* V8ZProgressIndicator::CreateStdProgress(int32_t inAction, uint32_t inOptions)
{
    VString title;
    GetTitleFromAction(inAction, title);
    // A process that turned its progress messages off runs its long
    // operations without the window.
    if (V8ZTaskConcrete* process = GetCurrent8ZTask(); process != nullptr && process->IsProgressHidden())
        inOptions |= kProgress_NeverDisplayed;
    return new (std::nothrow) V8ZProgressIndicator(VString(kProgressDialog_StdProgress), title, 1, inOptions);
}

// Inside a language process that shows progress, this gives a delayed standard indicator; inWithUI
// then decides only whether it can be interrupted. Otherwise it gives a plain base indicator with
// display off, which has the title but none of this class's window handling. Either result can be
// null.
VProgressIndicator* V8ZProgressIndicator::CreateProgressIndicator(int32_t inAction, bool inWithUI)
{
    V8ZTaskConcrete* process = GetCurrent8ZTask();
    if (process != nullptr && !process->IsProgressHidden())
        return CreateStdProgress(inAction, kProgress_Delayed | (inWithUI ? 0u : uint32_t(kProgress_NotInterruptible)));
    VString title;
    GetTitleFromAction(inAction, title);
    VProgressIndicator* plain = new (std::nothrow) VProgressIndicator;
    if (plain != nullptr) {
        plain->SetTitle(title);
        plain->SetDisplay(false);
    }
    return plain;
}

void V8ZProgressIndicator::GetTitleFromAction(int32_t inAction, VString& outTitle)
{
    // Cleared first so that an action absent from the table, such as 9, yields an empty title and
    // not the caller's old text.
    outTitle.Clear();
    for (const ActionTitle& a : kActionTitles) {
        if (a.fAction == inAction) {
            Localize8ZString(a.fList, a.fIndex, outTitle);
            return;
        }
    }
}

// The keys must match those read by the bag constructor. The options travel as a signed number and
// are cast back there, which keeps the bits. The title saved is the original one, so a later
// SetTitle on the indicator is not carried over.
int32_t V8ZProgressIndicator::SaveProgressParamToBag(VValueBag& ioBag, VString& outElementName) const
{
    (void)ioBag.SetLong(VValueBag::StKey("fFlags"), int32_t(fOptions));
    (void)ioBag.SetLong(VValueBag::StKey("fProgressType"), fType);
    (void)ioBag.SetString(VValueBag::StKey("fTitle"), fOriginalTitle);
    (void)ioBag.SetString(VValueBag::StKey("fDialogName"), fDialogName);
    (void)ioBag.SetLong(VValueBag::StKey("fDialogStartPage"), fStartPage);
    outElementName = "ProgressIndicatorParam";
    return 0;
}

bool V8ZProgressIndicator::IsManagerValid() const { return V8ZProgressManager::Get() != nullptr; }

// Only the outermost level registers, so nested sessions share one window. Nothing opens here: the
// session waits in the manager's list until Idle picks it up, which lets a session begin on a
// thread that must not create windows.
void V8ZProgressIndicator::DoBeginSession(int inLevel)
{
    if (inLevel != 1 || !IsDisplayed())
        return;
    fBeginProcess = CurrentProcessNumber();
    fBeginTask = CurrentLanguageProcessNumber();
    if (V8ZProgressManager* manager = V8ZProgressManager::Get())
        manager->Register(this);
}

// ---------------------------------------------------------------- manager

void V8ZProgressManager::Init()
{
    // A second call keeps the existing manager and its dialogs.
    if (sManager == nullptr)
        sManager = new (std::nothrow) V8ZProgressManager;
}

void V8ZProgressManager::DeInit()
{
    // The pointer is cleared only after the delete, so callbacks from dialogs closing in the
    // destructor still reach the manager through Get.
    delete sManager;
    sManager = nullptr;
}

V8ZProgressManager* V8ZProgressManager::Get() { return sManager; }

V8ZProgressManager::~V8ZProgressManager()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fRegistered.clear();
    }
    fWaiting.clear();
    for (V8ZDialog*& dialog : fDialogs) {
        V8ZDialog* d = dialog;
        // The slot is emptied before closing. If the close comes back through UnregisterV8ZDialog,
        // it finds no match and the list's reference is released once, here.
        dialog = nullptr;
        if (d != nullptr) {
            d->Close(false);
            d->Release();
        }
    }
}

void V8ZProgressManager::SetTimeSource(std::function<uint32_t()> inSource)
{
    std::lock_guard<std::mutex> lock(sTimeMutex);
    sTimeSource = std::move(inSource);
}

uint32_t V8ZProgressManager::GetCurrentTime()
{
    {
        std::lock_guard<std::mutex> lock(sTimeMutex);
        // The source runs with sTimeMutex held, and from Idle with fLock held too. It must
        // therefore not call SetTimeSource, GetCurrentTime or Register, which would lock the same
        // mutex again.
        if (sTimeSource)
            return sTimeSource();
    }
    using namespace std::chrono;
    // Cut to 32 bits, the count starts again from 0 about every 49.7 days, so a reading has
    // meaning only as a difference from another.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Drops sessions still awaiting a window and makes Register ignore new ones. Dialogs already open
// stay in fDialogs and go on being served by Idle.
void V8ZProgressManager::Disable()
{
    std::lock_guard<std::mutex> lock(fLock);
    fEnabled = false;
    fRegistered.clear();
    fWaiting.clear();
}

void V8ZProgressManager::Register(V8ZProgressIndicator* inIndicator)
{
    if (inIndicator == nullptr)
        return;
    std::lock_guard<std::mutex> lock(fLock);
    if (!fEnabled)
        return;
    RegisteredInfo info;
    // The counted reference keeps the indicator alive until Idle has dealt with it, even if its
    // owner lets go in the meantime.
    info.fIndicator = VRefPtr<V8ZProgressIndicator>(inIndicator);
    // The stamp identifies this session. A different stamp on the indicator later means the
    // session is over, even if the same indicator has begun another.
    info.fStamp = inIndicator->GetSessionStamp();
    fRegistered.push_back(info);
}

size_t V8ZProgressManager::GetDialogCount() const
{
    size_t count = 0;
    for (V8ZDialog* d : fDialogs)
        count += d != nullptr ? 1 : 0;
    return count;
}

V8ZDialog* V8ZProgressManager::GetNthDialog(size_t inIndex) const
{
    for (V8ZDialog* d : fDialogs) {
        // The index counts down on filled slots only, because the null test comes first. With
        // slots A, empty, B, index 1 drops to 0 at A, skips the gap and returns B.
        if (d != nullptr && inIndex-- == 0)
            return d;
    }
    return nullptr;
}

// The manager's regular turn: serve open dialogs, move new registrations to the waiting list, then
// open the windows that are due. Without the dialog database nothing moves, and registrations stay
// queued for a later call.
void V8ZProgressManager::Idle()
{
    if (gDatabase_dial8z == nullptr)
        return;
    if (!fDialogs.empty())
        _IdleDialogs();
    {
        // Held just for the transfer. Opening dialogs under fLock would stall threads calling
        // Register, and a Register from the opening itself would lock the mutex twice.
        std::lock_guard<std::mutex> lock(fLock);
        uint32_t now = GetCurrentTime();
        for (RegisteredInfo& info : fRegistered) {
            // The delay counts from this pickup, not from the moment the session began.
            info.fTime = now;
            fWaiting.push_back(info);
        }
        fRegistered.clear();
    }
    std::vector<RegisteredInfo> waiting;
    // Works on a swapped-out copy, so entries not yet due can be pushed back to fWaiting without
    // disturbing the loop.
    waiting.swap(fWaiting);
    for (RegisteredInfo& info : waiting) {
        int32_t stamp = info.fIndicator->GetSessionStamp();
        if (stamp != info.fStamp)
            continue;   // the session ended before its window opened
        if (info.fIndicator->GetOptions() & kProgress_Delayed) {
            // Picked up at 10000, a delayed session still waits at 12999 (2999 is below 3000) and
            // opens at 13000. One that ends sooner is dropped by the stamp test above without
            // showing a window.
            if (GetCurrentTime() - info.fTime < kDelayMs) {
                fWaiting.push_back(info);
                continue;
            }
        }
        _CreateGUI(info.fIndicator.Get(), info.fStamp);
    }
}

void V8ZProgressManager::_IdleDialogs()
{
    fIdling = true;
    // Goes by index with the size read again each turn, since idling a dialog may run code that
    // changes the list. UnregisterV8ZDialog only empties slots, so positions hold until the erase
    // at the end.
    for (size_t i = 0; i < fDialogs.size(); ++i) {
        V8ZDialog* dialog = fDialogs[i];
        if (dialog == nullptr)
            continue;
        // Cancel or Idle may close the dialog and release the list's reference; this one keeps the
        // object valid through both calls.
        VRefPtr<V8ZDialog> keep(dialog);
        auto* delegate = dynamic_cast<V8ZProgressIndicatorDelegate*>(dialog->GetDelegate());
        if (delegate != nullptr && delegate->GetStamp() != delegate->GetIndicator()->GetSessionStamp())
            dialog->Cancel();
        dialog->Idle();
    }
    fIdling = false;
    fDialogs.erase(std::remove(fDialogs.begin(), fDialogs.end(), nullptr), fDialogs.end());
}

// Opens the window of one session, unless that session has ended or already has a dialog. The same
// indicator with another stamp counts as a different session.
void V8ZProgressManager::_CreateGUI(V8ZProgressIndicator* inIndicator, int32_t inStamp)
{
    if (gDatabase_dial8z == nullptr || inIndicator->GetSessionStamp() != inStamp)
        return;
    for (V8ZDialog* d : fDialogs) {
        auto* delegate = d != nullptr ? dynamic_cast<V8ZProgressIndicatorDelegate*>(d->GetDelegate()) : nullptr;
        if (delegate != nullptr && delegate->GetIndicator() == inIndicator && delegate->GetStamp() == inStamp)
            return;
    }
    auto* delegate = new (std::nothrow) V8ZProgressIndicatorDelegate(inIndicator, inStamp);
    if (delegate == nullptr)
        return;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, inIndicator->GetDialogName(), delegate, nullptr);
    if (dialog == nullptr) {
        // A delegate normally deletes itself in DoDialogDestroyed; with no dialog to call that, it
        // is deleted here.
        delete delegate;
        return;
    }
    // Listed before Show, so a close during showing finds its slot in UnregisterV8ZDialog.
    fDialogs.push_back(dialog);   // the list keeps the creation count
    dialog->GotoPage(inIndicator->GetStartPage());
    bool modal = (inIndicator->GetOptions() & kProgress_ModalWindow) != 0;
    (void)dialog->Show(modal ? V8ZDialog::kWindow_Modal : V8ZDialog::kWindow_Floating, 0);
}

// Forgets the queued sessions and closes progress dialogs, leaving dialogs with another kind of
// delegate open. Unlike Disable, it lets later sessions register.
void V8ZProgressManager::Cleanup()
{
    {
        std::lock_guard<std::mutex> lock(fLock);
        fRegistered.clear();
    }
    fWaiting.clear();
    if (gDatabase_dial8z == nullptr)
        return;
    for (size_t i = 0; i < fDialogs.size(); ++i) {
        V8ZDialog* dialog = fDialogs[i];
        if (dialog == nullptr || dynamic_cast<V8ZProgressIndicatorDelegate*>(dialog->GetDelegate()) == nullptr)
            continue;
        // Emptied first for the same reason as in the destructor: a close callback must not
        // release the reference a second time.
        fDialogs[i] = nullptr;
        dialog->Close(false);
        dialog->Release();
    }
    fDialogs.erase(std::remove(fDialogs.begin(), fDialogs.end(), nullptr), fDialogs.end());
}

// Gives up the list's reference to a closed dialog. The slot is emptied, not erased, because a
// loop over fDialogs may be running; an unknown dialog is ignored.
void V8ZProgressManager::UnregisterV8ZDialog(V8ZDialog* inDialog)
{
    for (V8ZDialog*& d : fDialogs) {
        // The null test keeps a null argument from matching an empty slot and being released.
        if (d == inDialog && d != nullptr) {
            d = nullptr;
            inDialog->Release();
            return;
        }
    }
}

// ---------------------------------------------------------------- delegate

V8ZProgressIndicatorDelegate::V8ZProgressIndicatorDelegate(V8ZProgressIndicator* inIndicator, int32_t inStamp)
    : fType(inIndicator->GetProgressType()),
      fIndicator(inIndicator),
      fStamp(inStamp),
      fOutsideCall((inIndicator->GetOptions() & kProgress_OutsideCall) != 0)
{
}

V8ZProgressIndicatorDelegate::~V8ZProgressIndicatorDelegate() = default;

void V8ZProgressIndicatorDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    inDialog->SetLong(VString("bCancel"), 0);
    inDialog->SetLong(VString("cadran_W_Number"), 0);
    inDialog->SetLong(VString("cadran_W_Mode"), fType == 1 ? 1 : 2);
    inDialog->SetLong(VString("cadran_W_ShowButton"), fIndicator->CanInterrupt() ? 1 : 0);
}

void V8ZProgressIndicatorDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    for (const LevelNames& level : kLevels) {
        inDialog->SetString(VString(level.fText), VString(), true);
        inDialog->SetString(VString(level.fMessage), VString(), true);
        inDialog->SetLong(VString(level.fValue), 0);
    }
    // The indicator's current title is looked up in the dialogs' localization; without a manager
    // or a translation it is shown as it stands.
    VString title = fIndicator->GetTitle();
    V8ZLocalizationManager* localization = GetDialogsLocalizationManager();
    if (localization != nullptr) {
        VString localized;
        if (localization->LocalizeString(title, nullptr, nullptr, localized))
            title = localized;
    }
    inDialog->SetWindowTitle(title);
    // Follows the clearing above, which would otherwise wipe the first values. Nothing is cached
    // yet, so this call writes the levels without comparing.
    _UpdateValues(inDialog);
    inDialog->StartTimer(kTimerTicks, 0);
}

void V8ZProgressIndicatorDelegate::DoDialogTimer(V8ZDialog* inDialog)
{
    if (fIndicator->GetSessionStamp() == fStamp) {
        _UpdateValues(inDialog);
        if (fOutsideCall)
            inDialog->AskOutsideCall();
    } else {
        // The session ended: the timer is stopped before the cancel so that it does not fire again
        // on a dialog going away. _IdleDialogs makes the same stamp check, so whichever runs first
        // closes the window.
        inDialog->StopTimer();
        inDialog->Cancel();
    }
}

void V8ZProgressIndicatorDelegate::_UpdateStopButton(V8ZDialog* inDialog, bool inShow)
{
    bool show = inShow;
    // This option can only take the button away: a level that is not interruptible shows none,
    // even for an administrator.
    if (fIndicator->GetOptions() & kProgress_StopForAdminOnly)
        show = show && fAdmin;
    inDialog->SetLong(VString("cadran_W_ShowButton"), show ? 1 : 0);
}

// Copies the session's state into the dialog, writing only what differs from the last copy. An
// unchanged change stamp ends it at once, which keeps the repeated timer calls cheap.
void V8ZProgressIndicatorDelegate::_UpdateValues(V8ZDialog* inDialog)
{
    VProgressSessionInfo info;
    if (!fIndicator->GetSessionInfo(info))
        return;
    if (fHasCached && info.fChangeStamp == fCached.fChangeStamp)
        return;
    const bool hideFirst = (fIndicator->GetOptions() & kProgress_HideFirst) != 0;
    auto currentInterruptible = [](const VProgressSessionInfo& i) {
        // The range test comes first because the level is used as an index: level 0, or one above
        // 3, counts as not interruptible.
        return i.fCurrentLevel >= 1 && i.fCurrentLevel <= 3 && i.fLevels[i.fCurrentLevel - 1].fInterruptible;
    };
    bool countChanged = !fHasCached || info.fLevelCount != fCached.fLevelCount;
    // Compared only when the count is unchanged, which also means a cached copy exists. A new
    // count refreshes the button anyway.
    bool interruptChanged = !countChanged && info.fCurrentLevel != 0 &&
                            currentInterruptible(info) != currentInterruptible(fCached);
    if (countChanged || interruptChanged) {
        if (info.fLevelCount != 0)
            _UpdateStopButton(inDialog, currentInterruptible(info));
        inDialog->SetLong(VString("cadran_W_Number"), info.fLevelCount);
        inDialog->SetLong(VString("Cadran_W_HideFirst"), hideFirst ? 1 : 0);
        inDialog->AskOutsideCall();
    }
    for (int level = 0; level <= info.fLevelCount && level < 3; ++level) {
        const VProgressLevelInfo& now = info.fLevels[level];
        const VProgressLevelInfo& was = fCached.fLevels[level];
        // fHasCached is tested first, so the empty cache of the first call cannot pass for
        // unchanged values.
        if (fHasCached && now.fValue == was.fValue && now.fMax == was.fMax && now.fMessage == was.fMessage &&
            now.fInterruptible == was.fInterruptible)
            continue;
        _RedisplayLevel(inDialog, level, now);
    }
    fCached = info;
    fHasCached = true;
}

void V8ZProgressIndicatorDelegate::ScaleForDisplay(int64_t inValue, int64_t inMax, int32_t& outValue,
                                                   int32_t& outMax)
{
    // Too large for a signed 32-bit display: halve until the maximum fits
    // in 32 bits, then once more.
    if (inMax >= (int64_t(1) << 31)) {
        // Value and maximum are halved together to keep their ratio. For 3,000,000,000 of
        // 6,000,000,000, one turn gives 1,500,000,000 of 3,000,000,000, and the final halving
        // gives 750,000,000 of 1,500,000,000, which fits.
        while (inMax >= (int64_t(1) << 32)) {
            inMax >>= 1;
            inValue >>= 1;
        }
        inMax >>= 1;
        inValue >>= 1;
    }
    outMax = int32_t(inMax);
    // The value is clamped separately, since it may lie beyond its maximum and so still not fit
    // after the scaling.
    outValue = inValue > INT32_MAX ? INT32_MAX : inValue < INT32_MIN ? INT32_MIN : int32_t(inValue);
}

void V8ZProgressIndicatorDelegate::_RedisplayLevel(V8ZDialog* inDialog, int inLevel, const VProgressLevelInfo& inInfo)
{
    if (inLevel > 2)
        return;
    const LevelNames& names = kLevels[inLevel];
    int32_t value = 0, max = 0;
    ScaleForDisplay(inInfo.fValue, inInfo.fMax, value, max);
    if (fType == 1) {
        // With a maximum of -1, type 1 leaves the level's value untouched; other types write it as
        // text and number regardless. The message is written either way.
        if (max != -1)
            inDialog->SetLong(VString(names.fValue), value);
    } else {
        VString text;
        text.AppendLong(value);
        inDialog->SetString(VString(names.fText), text, true);
        inDialog->SetLong(VString(names.fValue), value);
    }
    inDialog->SetString(VString(names.fMessage), inInfo.fMessage, true);
}

// Only records a stop request, and only if the current level allows interruption. The window stays
// until the session stamp changes, so the running operation decides when it ends.
void V8ZProgressIndicatorDelegate::DoUserAction(V8ZDialog*, VFormObject*, const VString& inAction)
{
    if (!inAction.EqualToString(VString("bCancel"), false))
        return;
    VProgressSessionInfo info;
    if (!fIndicator->GetSessionInfo(info) || info.fCurrentLevel < 1 || info.fCurrentLevel > 3)
        return;
    if (info.fLevels[info.fCurrentLevel - 1].fInterruptible)
        (void)fIndicator->ExchangeStopRequest(1);
}

void V8ZProgressIndicatorDelegate::DoDialogClosed(V8ZDialog* inDialog)
{
    if (V8ZProgressManager* manager = V8ZProgressManager::Get())
        manager->UnregisterV8ZDialog(inDialog);
}

// The delegate must have been made with new, and nothing may use it after this call.
void V8ZProgressIndicatorDelegate::DoDialogDestroyed(V8ZDialog*) { delete this; }

}  // namespace ovak

// The reload prompt of a design file: the recorded modification stamp, the
// check before writing, and the modal and asynchronous alerts whose answers
// go on as application commands.
#include "designlists/VModalDelegate.h"

#include "database/VDBVirtualNames.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VFile.h"
#include "platform/gui/VAlert.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// 1970-01-01 as a toolbox time stamp (milliseconds since year 1).
constexpr int64_t kModalDelegateUnixEpoch = 62135596800000LL;
// The asynchronous alert's answers.
constexpr int32_t kModalDelegateAlertYes = 1;
constexpr int32_t kModalDelegateAlertNo = 2;

// The file's modification stamp; false when it cannot be read (no file, a
// missing one, an error of the file system).
bool ReadModificationStamp(const VFile* inFile, int64_t& outStamp)
{
    if (inFile == nullptr || !inFile->Exists())
        return false;
    VFileTimes times;
    if (inFile->GetTimeAttributes(times) != VE_OK)
        return false;
    outStamp = kModalDelegateUnixEpoch + times.fModification;
    return true;
}

int64_t StampOrMinusOne(const VFile* inFile)
{
    int64_t stamp = -1;
    if (!ReadModificationStamp(inFile, stamp))
        stamp = -1;
    return stamp;
}

void PostAnswerToWindow(int32_t inCommand, int32_t inWindowNumber)
{
    if (inCommand == VModalDelegate::kNoCommand)
        return;
    // A window that went away in the meantime drops the command.
    (void)Post8ZCommandTargetingWindow(inWindowNumber, OsType(inCommand), 1, 0, VString());
}

// The keyboard focus checked on the main task once an alert is gone.
class VMessage_CheckFocusAfterReloadAlert : public VMessage {
protected:
    void DoExecute() override { CheckKeyboardFocus8Z(true); }
};

}   // namespace

void VModalDelegate::UpdateTimeStamp(const VFile* inFile)
{
    if (inFile == nullptr)
        return;
    StErrorContextInstaller silent(false, false);
    int64_t stamp = 0;
    if (ReadModificationStamp(inFile, stamp))
        fTimeStamp = stamp;
}

bool VModalDelegate::HasTimeStampChanged(const VFile* inFile) const
{
    StErrorContextInstaller silent(false, false);
    int64_t stamp = 0;
    return ReadModificationStamp(inFile, stamp) && stamp != fTimeStamp;
}

bool VModalDelegate::CanOverwriteFile(const VFile* inFile)
{
    if (inFile == nullptr || !inFile->Exists() || !HasTimeStampChanged(inFile))
        return true;
    // Starts at Cancel: a prompt that returns without asking (an alert is
    // pending, or there are no texts) leaves a defined answer, which lets
    // the owner write.
    int32_t answer = 2;
    (void)OpenYesNoCancelModalForReload(inFile, answer, kNoCommand, kNoCommand, kNoCommand, false);
    if (answer != 1)
        return true;
    // The Design process takes the changed file from disk; without one
    // there is nobody to tell, and the file is still not overwritten.
    const int32_t design = db_GetDesignProcessNumber();
    if (design != -1)
        (void)Post8ZCommand(design, OsType(kReloadCommand), 0, 0);
    return false;
}

bool VModalDelegate::_MakeTexts(const VFile* inFile, VString& outTitle, VString& outMessage) const
{
    const VLocalizedStringSource* localizer = GetLocalizedStringSource();
    VString text;
    if (localizer == nullptr || !localizer->LocalizeStringWithKey(VString("Alert_Reload"), text) ||
        !localizer->LocalizeStringWithKey(VString("Alert_Reload_title"), outTitle))
        return false;
    text.ConvertCarriageReturns(eCRM_LF);
    outMessage.Clear();
    if (!fShownName.IsEmpty())
        outMessage = fShownName;
    else if (inFile != nullptr)
        inFile->GetName(outMessage);
    outMessage.AppendUniChar(10);
    outMessage.AppendString(text);
    return true;
}

bool VModalDelegate::OpenYesNoCancelModalForReload(const VFile* inFile, int32_t& ioAnswer, int32_t inYes, int32_t inNo,
                                                   int32_t inCancel, bool inForce)
{
    const int64_t stamp = StampOrMinusOne(inFile);
    if (fAlertPending)
        return true;
    if (stamp == fTimeStamp && !inForce)
        return false;
    VString title, message;
    if (!_MakeTexts(inFile, title, message))
        return false;
    ioAnswer = 2;
    VAlert::SaveChangesAlert(title, message, ioAnswer, fParentWindow);
    const int32_t command = ioAnswer == 1 ? inYes : ioAnswer == 0 ? inNo : inCancel;
    PostAnswerToWindow(command, Get8ZWindowID(fParentWindow));
    return fAlertPending;
}

bool VModalDelegate::OpenYesNoCancelAsynchronousModalForReload(const VFile* inFile, int32_t inYes, int32_t inNo,
                                                               int32_t inCancel, bool inForce)
{
    StErrorContextInstaller silent(false, false);
    const int64_t stamp = StampOrMinusOne(inFile);
    if (fAlertPending)
        return true;
    if (stamp == fTimeStamp && !inForce)
        return false;
    VString title, message;
    if (!_MakeTexts(inFile, title, message))
        return false;
    fAlertPending = true;
    const int32_t window = Get8ZWindowID(fParentWindow);
    VAlertDescription alert;
    alert.fTitle = title;
    alert.fMessage = message;
    alert.fParent = fParentWindow;
    alert.fButtons = {VString("Yes"), VString("No"), VString("Cancel")};
    alert.fCancelButton = 2;
    // The completion holds the delegate: its owner keeps it while the
    // alert may answer (headless, the alert completes before this returns).
    VAlert::AlertAsync(alert, [this, window, inYes, inNo, inCancel](int32_t inReturnCode) {
        _CompleteAsync(inReturnCode, window, inYes, inNo, inCancel);
    });
    return fAlertPending;
}

void VModalDelegate::_CompleteAsync(int32_t inReturnCode, int32_t inWindowNumber, int32_t inYes, int32_t inNo,
                                    int32_t inCancel)
{
    const int32_t command = inReturnCode == kModalDelegateAlertYes  ? inYes
                            : inReturnCode == kModalDelegateAlertNo ? inNo
                                                                    : inCancel;
    PostAnswerToWindow(command, inWindowNumber);
    fAlertPending = false;
    VTask* main = VTaskMgr::GetMainTask();
    VRefPtr<VMessage_CheckFocusAfterReloadAlert> check = AdoptRef(new VMessage_CheckFocusAfterReloadAlert);
    if (main != nullptr)
        (void)check->PostTo(main);
}

}   // namespace ovak

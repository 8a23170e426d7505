// Alerts over the scripted answers: the question carries the title, the
// message (with the detail) and the button titles.
#include "platform/gui/VAlert.h"

#include <atomic>

#include "platform/graphics/VScriptedAnswers.h"

namespace ovak {

namespace {

// Turns alerts into questions for the scripted answers and the answers into button indexes. The
// blocking helpers and AlertAsync fill in or pass on a description and go through Run, which
// limits the result to a real button or -1; each caller then maps that index to its own result.
// Attention requests are separate and just move an atomic counter.
std::atomic<int32_t> sAttentionRequests{0};

// The list is never empty, so index 0 names a button even when the description gives none.
std::vector<VString> ButtonsOf(const VAlertDescription& inAlert)
{
    return inAlert.fButtons.empty() ? std::vector<VString>{VString("OK")} : inAlert.fButtons;
}

}  // namespace

int32_t VAlert::Run(const VAlertDescription& inAlert)
{
    std::vector<VString> buttons = ButtonsOf(inAlert);
    VScriptedQuestion question;
    question.fKind = EQuestionKind::kAlert;
    question.fTitle = inAlert.fTitle;
    question.fMessage = inAlert.fMessage;
    question.fDetail = inAlert.fDetail;
    question.fChoices = buttons;
    // Serial 0 stands for no parent; the null test must come before the window data is read.
    question.fParentSerial = inAlert.fParent.IsNull() ? 0 : inAlert.fParent.GetData()->GetSerial();
    VScriptedAnswer answer = VScriptedAnswers::Get().Ask(question);
    // A cancel button outside the list becomes -1: 3 with two buttons, for example. Callers can
    // therefore use a result of 0 or more as an index.
    const int32_t cancel = inAlert.fCancelButton >= 0 && inAlert.fCancelButton < int32_t(buttons.size())
                               ? inAlert.fCancelButton
                               : -1;
    if (answer.fCancel || answer.fIndex < 0 || answer.fIndex >= int32_t(buttons.size()))
        return cancel;
    return answer.fIndex;
}

void VAlert::AlertAsync(const VAlertDescription& inAlert, std::function<void(int32_t)> inCompletion)
{
    int32_t button = Run(inAlert);
    // Shifts the index to a number from 1: -1 gives 0, and 2 gives 3. The completion runs before
    // AlertAsync returns, so the caller must be ready for it by then.
    if (inCompletion)
        inCompletion(button < 0 ? 0 : button + 1);
}

void VAlert::Alert(const VString& inMessage, const VString& inDetail, const VWindow& inParent)
{
    VAlertDescription alert;
    alert.fMessage = inMessage;
    alert.fDetail = inDetail;
    alert.fButtons = {VString("OK")};
    alert.fCancelButton = 0;
    alert.fParent = inParent;
    (void)Run(alert);
}

void VAlert::OkAlert(const VString& inTitle, const VString& inMessage, const VWindow& inParent)
{
    VAlertDescription alert;
    alert.fTitle = inTitle;
    alert.fMessage = inMessage;
    alert.fButtons = {VString("OK")};
    alert.fCancelButton = 0;
    alert.fParent = inParent;
    (void)Run(alert);
}

bool VAlert::YesNoAlert(const VString& inMessage, const VString& inDetail, const VWindow& inParent)
{
    VAlertDescription alert;
    alert.fMessage = inMessage;
    alert.fDetail = inDetail;
    alert.fButtons = {VString("Yes"), VString("No")};
    // Cancelling answers index 1, which the comparison below turns into false, the same as No.
    alert.fCancelButton = 1;
    alert.fParent = inParent;
    return Run(alert) == 0;
}

void VAlert::SaveChangesAlert(const VString& inTitle, const VString& inMessage, int32_t& ioAnswer,
                              const VWindow& inParent)
{
    VAlertDescription alert;
    alert.fTitle = inTitle;
    alert.fMessage = inMessage;
    alert.fButtons = {VString("Yes"), VString("No"), VString("Cancel")};
    alert.fCancelButton = 2;
    alert.fParent = inParent;
    // The answer codes do not follow the button order: Yes, index 0, becomes 1 and No, index 1,
    // becomes 0. The rest, cancelling included, becomes 2.
    switch (Run(alert)) {
        case 0: ioAnswer = 1; break;
        case 1: ioAnswer = 0; break;
        default: ioAnswer = 2; break;
    }
}

void VAlert::RequestUserAttention(bool /*inUrgent*/) { ++sAttentionRequests; }

int32_t VAlert::GetAttentionRequestCount() { return sAttentionRequests.load(); }

void VAlert::ResetAttentionRequests() { sAttentionRequests = 0; }

}  // namespace ovak

// The break point dialog: filled from the break point, its skip count kept
// in range at each click, the condition checked on request, and the break
// point changed and the list saved when the dialog is validated.
#include "design/debugger/detail/VBreakPointDialog.h"

#include <algorithm>

#include "design/debugger/ABreakManager.h"

using namespace ovak;

namespace {

const VString kBpLocation("vLocation"), kBpCondition("vCondition"), kBpSkipCount("vSkipCount"),
    kBpDisabled("bDisabled"), kBpCheck("bCheck"), kBpOK("bok");

}   // namespace

int16_t VBreakPointDialogDelegate::ClampSkipCount(V8ZDialog* inDialog)
{
    double typed = 0;
    (void)inDialog->GetReal(kBpSkipCount, typed);
    const int16_t count = int16_t(std::clamp(typed, 0.0, 1000.0));
    inDialog->SetLong(kBpSkipCount, count);
    return count;
}

void VBreakPointDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    const ABreakDesc* desc = fManager != nullptr ? fManager->FindBreak(fID) : nullptr;
    inDialog->SetLong(kBpDisabled, desc == nullptr || desc->IsDisabled() ? 1 : 0);
}

void VBreakPointDialogDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    (void)ClampSkipCount(inDialog);
    if (inActionName.EqualToString(kBpCheck, false)) {
        VString condition;
        (void)inDialog->GetString(kBpCondition, condition);
        // A text that does not tokenize stays as typed.
        if (ATraceDesc::NormalizeConditionText(condition))
            inDialog->SetString(kBpCondition, condition, true);
    } else if (inActionName.EqualToString(kBpOK, false)) {
        inDialog->Validate();
    }
}

void VBreakPointDialogDelegate::DoDialogWillClose(V8ZDialog* inDialog)
{
    if (!inDialog->IsValidated())
        return;
    fTaken = true;
    (void)inDialog->GetString(kBpCondition, fCondition);
    fSkipCount = ClampSkipCount(inDialog);
    fDisabled = inDialog->GetLong(kBpDisabled) != 0;
}

bool VBreakPointDialogDelegate::Apply()
{
    ABreakDesc* desc = fTaken && fManager != nullptr ? fManager->FindBreak(fID) : nullptr;
    if (desc == nullptr)
        return false;
    // A condition that does not tokenize leaves none.
    desc->SetCondition(fCondition);
    desc->SetDisabled(fDisabled);
    desc->SetSkipCount(fSkipCount);
    fManager->aSaveBreakList(fManager->GetDatabase());
    return true;
}

bool editBreak(ABreakManager* inManager, int32_t inID)
{
    ABreakDesc* desc = inManager != nullptr ? inManager->FindBreak(inID) : nullptr;
    if (desc == nullptr)
        return false;
    VBreakPointDialogDelegate delegate(inManager, inID);
    VString location, condition;
    desc->aGetLabelString(location);
    desc->GetConditionString(condition);
    const int16_t skips = desc->GetSkipCount();
    const V8ZDialog::EModalResult result =
        V8ZDialog::RunModal(VString("BreakPoint"), &delegate, nullptr, [&](V8ZDialog* inDialog) {
            inDialog->SetString(kBpLocation, location, false);
            inDialog->SetString(kBpCondition, condition, false);
            inDialog->SetLong(kBpSkipCount, skips);
        });
    if (result != V8ZDialog::kModal_Validated)
        return false;
    // The break point may have gone while the dialog was up: then nothing
    // changes, though the dialog was validated.
    (void)delegate.Apply();
    return true;
}

// The break point dialog ("BreakPoint"): one break point's condition, skip
// count and disabled flag, opened by the code editor for the break point
// under the cursor and by the debugger's lists. The skip count is kept in
// 0 to 1000 at every click; "bCheck" puts a condition that tokenizes into
// its normal form. A validated dialog changes the break point only when it
// still exists, and saves the list (which tells every listener).
// Thread rule: the task that shows the dialog.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"

class ABreakManager;

class VBreakPointDialogDelegate : public I8ZDialogDelegate {
public:
    VBreakPointDialogDelegate(ABreakManager* inManager, int32_t inID) : fManager(inManager), fID(inID) {}
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inActionName) override;
    // A validated dialog's fields are taken as it closes.
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    // Applies the fields taken to the break point, when it still exists,
    // and saves the list; false when there was nothing to apply.
    bool Apply();

    // The skip count field brought into 0..1000.
    static int16_t ClampSkipCount(V8ZDialog* inDialog);

private:
    ABreakManager* fManager;
    int32_t fID;
    bool fTaken = false;
    ovak::VString fCondition;
    int16_t fSkipCount = 0;
    bool fDisabled = false;
};

// Shows the dialog for the break point of that identifier; true when it
// was validated (false without such a break point or without a dialog).
bool editBreak(ABreakManager* inManager, int32_t inID);

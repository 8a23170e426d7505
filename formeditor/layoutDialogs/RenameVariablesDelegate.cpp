// The rename-variables dialog: its two numbers, taken as the 16-bit values
// the numbering counts with.
#include "formeditor/layoutDialogs/detail/RenameVariablesDelegate.h"

namespace ovak {

namespace {

// Asks for a first number and an increment. OK copies both controls into the delegate's fields and
// validates; Ask then hands them to the caller.
const VString kRvFirst("vFirst"), kRvIncrement("vInc");

}   // namespace

bool RenameVariablesDelegate::Ask(int16_t& outFirst, int16_t& outIncrement)
{
    RenameVariablesDelegate delegate;
    // Cancelling leaves both of the caller's numbers as they were.
    if (V8ZDialog::RunModal(VString("Increm_Var"), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    outFirst = delegate.fFirst;
    outIncrement = delegate.fIncrement;
    return true;
}

void RenameVariablesDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    inDialog->SetLong(kRvFirst, 1);
    inDialog->SetLong(kRvIncrement, 1);
}

void RenameVariablesDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    if (!inActionName.EqualToString(VString("bok"), false))
        return;
    // Keeps the low 16 bits, so larger entries wrap: 70000 becomes 4464 and 40000 becomes -25536.
    fFirst = int16_t(uint16_t(uint32_t(inDialog->GetLong(kRvFirst))));
    fIncrement = int16_t(uint16_t(uint32_t(inDialog->GetLong(kRvIncrement))));
    inDialog->Validate();
}

}   // namespace ovak

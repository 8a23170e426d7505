// The ruler-unit dialog: one radio button a unit, the current one checked;
// a click on one makes its unit the choice.
#include "formeditor/layoutDialogs/detail/RulerDelegate.h"

namespace ovak {

namespace {

const char* const kRuUnits[] = {"rpoints", "rcentimeters", "rinches"};

}   // namespace

bool RulerDelegate::Ask(int& ioUnit)
{
    RulerDelegate delegate(ioUnit >= kPoints && ioUnit <= kInches ? ioUnit : int(kPoints));
    if (V8ZDialog::RunModal(VString("defechelle"), &delegate) != V8ZDialog::kModal_Validated)
        return false;
    ioUnit = delegate.fUnit;
    return true;
}

void RulerDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    for (int unit = kPoints; unit <= kInches; ++unit)
        inDialog->SetLong(VString(kRuUnits[unit]), unit == fUnit ? 1 : 0);
}

void RulerDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    for (int unit = kPoints; unit <= kInches; ++unit)
        if (inActionName.EqualToString(VString(kRuUnits[unit]), true)) {
            fUnit = unit;
            return;
        }
    if (inActionName.EqualToString(VString("bok"), false))
        inDialog->Validate();
}

}   // namespace ovak

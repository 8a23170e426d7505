// RulerDelegate: the dialog ("defechelle") that chooses the unit the
// rulers of a form editor count in: points, centimetres or inches.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class RulerDelegate : public I8ZDialogDelegate {
public:
    enum : int { kPoints = 0, kCentimeters = 1, kInches = 2 };

    // Runs the dialog on the current unit; true when it was accepted, the
    // unit chosen then in ioUnit.
    static bool Ask(int& ioUnit);

    explicit RulerDelegate(int inUnit) : fUnit(inUnit) {}
    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    int fUnit;
};

}   // namespace ovak

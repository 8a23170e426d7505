// RenameVariablesDelegate: the dialog ("Increm_Var") that asks with which
// number the selected objects' variable names are numbered and by how much
// it grows from one object to the next (both 1 at first).
// Thread rule: the task of the form editor.
#pragma once

#include <algorithm>
#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class RenameVariablesDelegate : public I8ZDialogDelegate {
public:
    // Runs the dialog; true when it was accepted with its two numbers.
    static bool Ask(int16_t& outFirst, int16_t& outIncrement);
    // The number of the k-th object (from 0). Computed in 32 bits: in the
    // dialog's 16 bits a long selection wrapped to negative numbers, and
    // the names then read "Var-32768".
    static int32_t NumberOf(int16_t inFirst, int16_t inIncrement, int inIndex)
    {
        const int64_t number = int64_t(inFirst) + int64_t(inIncrement) * int64_t(inIndex);
        return int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    }

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    int16_t fFirst = 1, fIncrement = 1;
};

}   // namespace ovak

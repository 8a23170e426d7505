// RenameVariablesDelegate: the dialog ("Increm_Var") that asks with which
// number the selected objects' variable names are numbered and by how much
// it grows from one object to the next (both 1 at first).
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"

namespace ovak {

class RenameVariablesDelegate : public I8ZDialogDelegate {
public:
    // Runs the dialog; true when it was accepted with its two numbers.
    static bool Ask(int16_t& outFirst, int16_t& outIncrement);
    // The number of the k-th object (from 0), in the 16 bits of the
    // numbering.
    static int16_t NumberOf(int16_t inFirst, int16_t inIncrement, int inIndex)
    {
        return int16_t(uint16_t(inFirst) + uint16_t(inIncrement) * uint16_t(inIndex));
    }

    void DoDialogLoaded(V8ZDialog* inDialog) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inActionName) override;

private:
    int16_t fFirst = 1, fIncrement = 1;
};

}   // namespace ovak

// A language variable's entry as the interpreter's variable tables keep it
// (its value cell, change stamp, attributes and dimmed state), and an entry
// handed to a command with a parameter passed by reference, so that the
// command's accessors reach the variable without looking its name up again.
// Thread rule: used by the task that owns the variable's table.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

struct VVariableEntry {
    champvar_template<256> fValue;
    uint32_t fStamp = 0;
    uint16_t fAttributes = 0;
    bool fDimmed = false;

    // Runs inChange on the value cell where it lies. When the change says it
    // changed the cell, the cell is recorded as a stored value is (spare
    // byte cleared, stamp advanced). The change's result.
    int32_t ChangeInPlace(int32_t (*inChange)(champvar_template<256>&, void*, bool&), void* inUserData)
    {
        bool changed = false;
        const int32_t result = inChange(fValue, inUserData, changed);
        if (changed)
            MarkChanged();
        return result;
    }
    // Records a change made to the value cell where it lies, as a stored
    // value is recorded: the spare byte cleared, the stamp advanced.
    void MarkChanged()
    {
        fValue.fSpare = 0;
        ++fStamp;
    }
};

// The entry of a variable passed by reference, found when the call was
// bound, with the count of entry removals of the process's variable tables
// at that moment. The entry is used only while no entry of those tables has
// been removed since (a removal may have freed it); otherwise the variable
// is found again by its name. Trivial, so that arrays of them cost nothing
// until written; VBoundVariable{} binds nothing.
struct VBoundVariable {
    VVariableEntry* fEntry;
    const uint32_t* fRemovals;
    uint32_t fSeen;

    VVariableEntry* Get() const { return fEntry != nullptr && *fRemovals == fSeen ? fEntry : nullptr; }
};

// Helpers of the data command themes (records, transactions, structure):
// the process's database and table contexts, the states the themes keep
// per process, field pointers and errors. Table and field operands are
// read with the shared readers of values/calling/VTableParams.h.
// Thread rule: everything runs in the language process of the call.
#pragma once

#include <cstdint>

#include "database/VDBBaseContext.h"
#include "toolbox/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;
class VDBTableContext;
class V8ZPointer;

namespace ovak::datacmds {

// The database context of the calling process, or null.
VDBBaseContext* BaseContext(runtime8zLink* inLink);

// The keys of the command themes' states in a base context.
enum : int { kQueryCommandState = 1, kSelectionCommandState = 2 };

// The state a command theme keeps for the calling process in its database
// context (so that it ends with the process), made on first use; null when
// the process has no database context.
template <class State>
State* ProcessCommandState(runtime8zLink* inLink, int inKey)
{
    VDBBaseContext* base = BaseContext(inLink);
    if (base == nullptr)
        return nullptr;
    if (auto* state = static_cast<State*>(base->GetCommandState(inKey)))
        return state;
    VRefPtr<State> state(new State(), false);
    base->SetCommandState(inKey, state.Get());
    return state.Get();
}
// The process's context of a valid table (made on demand), or null.
VDBTableContext* TableContext(runtime8zLink* inLink, int16_t inTable);

// A new pointer (one count for the caller) to a field, or to a table with
// field 0; null when memory is short.
V8ZPointer* MakeFieldPointer(int16_t inTable, int16_t inField);

// Raises language error n on the call's block.
void RaiseError(runtime8zLink* inLink, int16_t inNumber);

}  // namespace ovak::datacmds

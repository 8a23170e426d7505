// Helpers of the data command themes (records, transactions, structure):
// the process's database context, the states the themes keep per process
// and errors. Table and field operands are read with the shared readers of
// values/calling/VTableParams.h, table contexts come from the call's link.
// Thread rule: everything runs in the language process of the call.
#pragma once

#include <cstdint>

#include "database/VDBBaseContext.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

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
// Raises language error n on the call's block.
void RaiseError(runtime8zLink* inLink, int16_t inNumber);

}  // namespace ovak::datacmds

// Helpers of the data command themes (records, transactions, structure):
// the table and field operands of a call, the default-table rule, the
// process's database and table contexts, and the default table of a
// process until the language context keeps it itself.
// Thread rule: everything runs in the language process of the call.
#pragma once

#include <cstdint>

#include "database/VDBBaseContext.h"
#include "toolbox/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;
class VDBTableContext;
class V8ZPointer;

namespace ovak {
class V8ZDatabase;
}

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
// The database of the call: the process's one, else the host database.
V8ZDatabase* Database(runtime8zLink* inLink);
// A table number with a table proxy in the call's database.
bool IsValidTable(runtime8zLink* inLink, int16_t inTable);

// Whether parameter n is a table reference (a field token of field 0) and
// its table number.
bool IsTableParam(runtime8zLink* inLink, int inNumber, int16_t* outTable);
// Whether parameter n is a field reference, with its table and field.
bool IsFieldParam(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField);

// The table in first position, or the process's default table; outNext is
// the position of the parameter that follows. With inRequired, no valid
// table raises error 5. 0 for no table.
int16_t ParseFirstTableParam(runtime8zLink* inLink, bool inRequired, int* outNext);
// A field parameter; with inRequired anything else raises error 2.
bool GetFieldParam(runtime8zLink* inLink, int inNumber, bool inRequired, int16_t* outTable, int16_t* outField);

// The process's context of a valid table (made on demand), or null.
VDBTableContext* TableContext(runtime8zLink* inLink, int16_t inTable);

// The default table of the process (0: none).
int16_t GetDefaultTable(runtime8zLink* inLink);
void SetDefaultTable(runtime8zLink* inLink, int16_t inTable);

// A new pointer (one count for the caller) to a field, or to a table with
// field 0; null when memory is short.
V8ZPointer* MakeFieldPointer(int16_t inTable, int16_t inField);

// Raises language error n on the call's block.
void RaiseError(runtime8zLink* inLink, int16_t inNumber);

}  // namespace ovak::datacmds

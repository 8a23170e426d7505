// The variable, array and pointer services of the callback entries
// (plugins/callbacks/V8ZPluginVariableCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works in the calling process, on the block it
// is given and on that process's variables.
#pragma once

struct parm;
struct parmex;

namespace ovak::plugins_detail {

// On the extended block.
void var_ServeVariable(int inSelector, parmex& ioBlock, bool inExtended);
void var_ServeCopyVariableValue(int inSelector, parmex& ioBlock, bool inExtended);

// On the short block (the sort block continues past it with its lines).
void var_ServeGetPointer(int inSelector, parm& ioBlock);
void var_ServeSortArrays(int inSelector, parm& ioBlock);
// The pointer services learn the entry's form from the dispatcher.
void var_ServePointerValue(int inSelector, parm& ioBlock);
void var_ServeFormVariable(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail

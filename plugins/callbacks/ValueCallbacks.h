// The short value services of the callback entries
// (plugins/callbacks/V8ZPluginValueCallbacks.cpp), named as the services
// tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works on the block and the plug-in's buffers
// it is given, in the calling process.
#pragma once

struct parm;

namespace ovak::plugins_detail {

void val_ServeConvertText(int inSelector, parm& ioBlock);
void val_ServeSetVariableKind(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail

// The short services of the structure, the automatic relations, sorting by
// lines and real sizes (plugins/callbacks/V8ZPluginStructureCallbacks.cpp),
// named as the services tables of V8ZPluginCallbacks.cpp list them.
// Thread rule: each service works in the calling process on the block it
// is given (the sort block continues past it with its lines).
#pragma once

struct parm;

namespace ovak::plugins_detail {

void str_ServeCountTables(int inSelector, parm& ioBlock);
void str_ServeCountFields(int inSelector, parm& ioBlock);
void str_ServeIsVirtualStructure(int inSelector, parm& ioBlock);
void str_ServeFieldRelationTarget(int inSelector, parm& ioBlock);
void str_ServeDefaultTable(int inSelector, parm& ioBlock);
void str_ServeAutoRelations(int inSelector, parm& ioBlock);
void str_ServeSort(int inSelector, parm& ioBlock);
void str_ServeRealSize(int inSelector, parm& ioBlock);
void str_ServeArrayReals(int inSelector, parm& ioBlock);

}   // namespace ovak::plugins_detail

// Automatic many-to-one loading of a table context's related records: for
// the current record of a many table, the one records its automatic
// relations point to become the current records (and one-record
// selections) of the one tables, following the one tables' own automatic
// relations in turn.
// Thread rule: used only by the task of the process that owns the contexts.
#pragma once

#include <set>

#include "database/VDBTableContext_db8z.h"

// The contexts reached through automatic many-to-one relations from the
// table, at any depth (the table itself and excluded contexts left out).
void dbrel_GetAutomaticManyToOneContexts(VDBTableContext_db8z* inTable, std::set<VDBTableContext*>& outContexts);

// Loads the one records of the table's current record through its
// automatic many-to-one relations, at any depth, and installs them. A
// relation whose value matches no record leaves its one table empty.
// False on an engine error.
[[nodiscard]] bool dbrel_ActivateManyToOneLinks(VDBTableContext_db8z* inTable);

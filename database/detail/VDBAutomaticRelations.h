// Automatic loading of a table context's related records: for the current
// record of a many table, the one records its automatic relations point to
// become the current records (and one-record selections) of the one
// tables, following the one tables' own automatic relations in turn; for
// the current record of a one table, the many records pointing to it
// become the selections of the many tables, their first record current.
// Thread rule: used only by the task of the process that owns the contexts.
#pragma once

#include <set>

#include "database/VDBTableContext_db8z.h"

// The contexts reached through automatic many-to-one relations from the
// table, at any depth (the table itself and excluded contexts left out).
void dbrel_GetAutomaticManyToOneContexts(VDBTableContext_db8z* inTable, std::set<VDBTableContext*>& outContexts);
// The same through automatic one-to-many relations (to the many tables).
void dbrel_GetAutomaticOneToManyContexts(VDBTableContext_db8z* inTable, std::set<VDBTableContext*>& outContexts);

// Loads the one records of the table's current record through its
// automatic many-to-one relations, at any depth, and installs them. A
// relation whose value matches no record leaves its one table empty.
// False on an engine error.
[[nodiscard]] bool dbrel_ActivateManyToOneLinks(VDBTableContext_db8z* inTable);

// Loads, for the table's current record, the many records of its
// automatic one-to-many relations (inField 0), or of every relation ending
// at field inField whatever its setting, into the many tables' contexts:
// the related records become the selection, the first one the current
// record (locked unless the many table is read-only). No current record:
// empty selections. Excluded contexts are left alone. False on an engine error.
[[nodiscard]] bool dbrel_ActivateOneToManyLinks(VDBTableContext_db8z* inTable, int16_t inField = 0);

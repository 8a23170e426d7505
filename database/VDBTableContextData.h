// Data operations of a process's engine table context that work on its
// whole selection: distinct values (with their counts, or at an attribute
// path of an object field), statistics, index scans, selections related
// through many-to-one relations in both directions, queries by a list of
// values (an array), deleting the records of a named set, and the table's
// user set. Results of the query-like operations are installed by the
// query installer, so destinations, modes and limits behave as for queries.
// Thread rule: used only by the task of the process that owns the contexts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "database/VDBTableContextQueries.h"
#include "platform/core/VValue.h"
#include "values/ArrayStats.h"
#include "values/ChampVar.h"

class VNamedSet;
class VDBLanguageContext;

namespace ovak {
class VDB8ZTableProxy;
}

// The distinct non-null values of a field over the current selection, in
// ascending order, into a language array (resized); with a counts array,
// the number of selected records holding each value. With a path (field
// of kind object), the distinct scalar values found at that attribute path
// ("a.b.c") of the selected records, numbers before texts. True with the
// arrays untouched when there is no current selection; false on an engine
// error or a field that does not exist.
[[nodiscard]] bool dbd_GetDistinctValues(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                         int16_t inField, champvar_template<256>* ioValues,
                                         champvar_template<256>* ioCounts, const ovak::VString* inPath);

// The distinct attribute paths of an object field over the current
// selection ("a", "a.b", ...; objects inside arrays are walked too), sorted,
// into a text array. True without a selection (array untouched).
[[nodiscard]] bool dbd_GetDistinctAttributePaths(VDBTableContext_db8z_Table* inTable, int16_t inField,
                                                 champvar_template<256>* ioPaths);

// The statistic of a field over a selection into outResult: 1 sum,
// 2 average, 3 maximum, 4 minimum, 5 sum of squares (reals; times for a
// time field), 8 count (a long integer). Standard deviation and variance
// (6, 7) and unknown functions give an undefined result and false. Without
// a selection the empty-selection rule of dbd_EmptySelectionStatistics.
[[nodiscard]] bool dbd_ComputeStatisticsOnSelection(VDBTableContext_db8z_Table* inTable, int16_t inField,
                                                    EStatisticalFunction inFunction,
                                                    const ovak::CDB8ZSelection* inSelection,
                                                    champvar_template<256>* outResult, const ovak::VString* inPath);

// The statistic of no records: count 0 (long integer) and true; for a
// numeric field functions 1 to 5 give 0.0 and true, other functions true
// with the result untouched; a time field a time of 0 and true; any other
// field an undefined result and false.
[[nodiscard]] bool dbd_EmptySelectionStatistics(VDBTableContext* inTable, int16_t inField,
                                                EStatisticalFunction inFunction, champvar_template<256>* outResult);

// The records of the table in the order of the field's index, ascending or
// descending, cut to the settings' limit (0: all), installed as a query
// result. True, with nothing done, when the field has no index or the mode
// cannot find anything.
[[nodiscard]] bool dbd_ScanIndex(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, int16_t inField,
                                 bool inAscending, const VDBQuerySettings& inSettings,
                                 VDBQueryOutcome* outOutcome = nullptr);

// This table is the one side: the records related to the current selection
// of table inManyTable through a many-to-one relation from it to this table
// (the first such relation), installed as a query result. No selection
// there, or no relation: an empty result is installed.
[[nodiscard]] bool dbd_RelateOneSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                          int16_t inManyTable, const VDBQuerySettings& inSettings,
                                          VDBQueryOutcome* outOutcome = nullptr);

// This table is the many side: the records whose field inField points to a
// record of the current selection of inOneTable (through the field's
// many-to-one relation), installed as a query result. False, after
// installing an empty result, when the field has no relation to that table.
[[nodiscard]] bool dbd_RelateManySelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                           int16_t inField, ovak::VDB8ZTableProxy* inOneTable,
                                           const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome = nullptr);

// The records whose field equals one element of the array (the wildcard
// works in texts as in queries), installed as a query result; an empty
// array finds nothing. False, after installing an empty result, when the
// field does not exist.
[[nodiscard]] bool dbd_QueryWithArray(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                      int16_t inField, const champvar_template<256>& inArray,
                                      const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome = nullptr);

// The same for values given by the caller (nulls are skipped).
[[nodiscard]] bool dbd_QueryWithValues(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                       int16_t inField, const std::vector<const ovak::VValueSingle*>& inValues,
                                       const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome = nullptr);

// Deletes the records of a named set of this table, the current record
// unloaded first. Records another process holds (every record, for a
// read-only table) are left, counted in outNotDeleted and put in
// "LockedSet"; afterwards the named set holds the records really deleted,
// and they have left the current selection. False for a set of another
// table or when the engine fails.
[[nodiscard]] bool dbd_DeleteRecordsInSet(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                          VNamedSet* ioSet, int32_t* outNotDeleted);

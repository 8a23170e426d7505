// Queries and sorts of a process's table context over the engine: engine
// queries combined with the current selection by mode (new, within, remove,
// add), their results installed as the current selection or counted, queries
// by formula converted for the engine when possible and otherwise evaluated
// record by record in the process, a formula applied to every selected
// record, and sorts of the current selection.
// Thread rule: used only by the task of the process that owns the context.
#pragma once

#include <cstdint>
#include <vector>

#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext_db8z.h"
#include "platform/core/VValue.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

// Where a query result went, for the caller: the count stored for
// destination 3 (the limit when the result exceeds it).
struct VDBQueryOutcome {
    int32_t fCount = 0;
    bool fRanSequentially = false;   // the formula was evaluated by the process
};

// Errors of query installation.
enum : int16_t {
    kDBQuery_OK = 0,
    kDBQuery_DestinationRefused = -1,   // an unknown destination
};

// Modes 1 (within) and 2 (remove) without a current selection find nothing
// and need no run.
bool dbq_QueryProducesEmptySelection(const VDBQuerySettings& inSettings, const ovak::CDB8ZSelection* inSelection);

// Runs an engine query with the options of the settings; filters the engine
// errors 1066 and 1093. The result (new reference) goes to outResult.
[[nodiscard]] bool dbq_RunEngineQuery(VDBTableContext_db8z_Table* inTable, ovak::CDB8ZQuery* inQuery,
                                      const VDBQuerySettings& inSettings, ovak::CDB8ZQueryResult** outResult);

// Combines a result with the current selection by mode and installs it by
// destination; "LockedSet" is replaced when the settings lock. 0 success.
[[nodiscard]] int16_t dbq_InstallQueryResult(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                             const VDBQuerySettings& inSettings, ovak::CDB8ZQueryResult* inResult,
                                             VDBQueryOutcome* outOutcome);

// Query by lines of criteria.
[[nodiscard]] bool dbq_Query(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                             const std::vector<VDBQueryLine>& inLines, const VDBQuerySettings& inSettings,
                             VDBQueryOutcome* outOutcome = nullptr);

// Query by formula: the records for which the formula is true. inCells are
// the parameter cells 0..inCount (cell 0 unused). A formula the engine
// cannot take is evaluated record by record with the same result.
[[nodiscard]] bool dbq_QueryByFormula(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                      calcrec** inFormula, int32_t inCount, champvar_template<256>* inCells,
                                      const VDBQuerySettings& inSettings, VDBQueryOutcome* outOutcome = nullptr);

// The sequential half of the query by formula, on its own (the engine is not
// asked); used when the formula must run in the process. The formula gets
// the parameter cells 1..inCount; while it runs over the records the
// formula-evaluation counter of the context's owner is raised (so is it
// while dbq_ApplyFormula runs).
[[nodiscard]] bool dbq_QueryByFormulaSequentially(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                                  calcrec** inFormula, const VDBQuerySettings& inSettings,
                                                  VDBQueryOutcome* outOutcome = nullptr, int32_t inCount = 0,
                                                  champvar_template<256>* inCells = nullptr);

// Sorts the current selection (true when there is none); fields and
// formulas, each ascending or descending, first line first.
[[nodiscard]] bool dbq_SortCurrentSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                            const std::vector<VDBSortLine>& inLines);

// Runs a formula once for every selected record, in selection order, and
// saves each record the formula leaves current; records another process
// holds are run read-only, not saved, and end in "LockedSet". False when an
// evaluation or a save fails or the formula changes the selection.
[[nodiscard]] bool dbq_ApplyFormula(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                    calcrec** inFormula);

// The first record whose field equals the value (within the current
// selection when asked; false without one): its number in outRecordNumber
// (-1 when none) and, when outValue is given, a copy of its field value.
[[nodiscard]] bool dbq_QuerySingle(VDBTableContext_db8z_Table* inTable, int16_t inField,
                                   const ovak::VValueSingle& inValue, bool inInSelection,
                                   ovak::VValueSingle** outValue, int32_t* outRecordNumber);

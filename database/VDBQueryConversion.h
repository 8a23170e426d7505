// Conversion of the language's queries and sorts into the engine's: query
// lines (field, comparison, value, conjunction), query formulas (each part
// of the shape field, comparison, value becomes a plain engine criterion,
// everything else a language expression the engine runs record by record),
// query settings into query options, and sort lines into sorting criteria.
// Every conversion answers null (or false) on its first failure and raises
// nothing: the callers then evaluate the query or sort themselves.
// Thread rule: runs in the task of the process that owns the contexts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

namespace ovak {
class VDB8ZTableProxy;
}

// Comparison bytes of query lines.
enum : uint8_t {
    kQueryLine_Equal = 1,
    kQueryLine_NotEqual = 2,
    kQueryLine_Greater = 3,
    kQueryLine_GreaterOrEqual = 4,
    kQueryLine_Less = 5,
    kQueryLine_LessOrEqual = 6,
    kQueryLine_Contains = 7,
    kQueryLine_NotContains = 8,
    kQueryLine_Keyword = 10,
};

// One query line as the query commands fill it. The value is the line's own
// (null: a null value).
struct VDBQueryLine {
    ovak::VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
    uint8_t fComparison = kQueryLine_Equal;
    uint8_t fConjunction = 0;   // 0 none, 1 and, 2 or, 3 except
    std::vector<ovak::VString> fPath;   // attribute path, empty for a plain field
    std::unique_ptr<ovak::VValueSingle> fValue;
};

// Query settings of the language.
struct VDBQuerySettings {
    int16_t fDestination = 0;   // 0 current selection, 1 set, 2 named selection, 3 a count
    int32_t fLimit = 0;
    bool fLock = false;
    int16_t fScope = 0;         // 0 the table, 1 the current selection, 2 and 3 combine with it
    ovak::VString fName;        // the set or named selection of destinations 1 and 2 (decorated name)
};

// One sort line: a field of a table, or a formula (owned by the caller).
struct VDBSortLine {
    ovak::VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
    calcrec** fFormula = nullptr;
    bool fAscending = true;
    std::vector<ovak::VString> fPath;   // an attribute path inside an object field; empty: the field
    // The parameter cells 0..fCount the formula reads (cell 0 unused),
    // borrowed for the sort; none when null.
    int32_t fCount = 0;
    champvar_template<256>* fCells = nullptr;
};

// Query lines to a new engine query, or null.
ovak::CDB8ZQuery* ConvertQueryLinesToDB8ZQuery(VDBLanguageContext* inContext, const std::vector<VDBQueryLine>& inLines,
                                               ovak::CDB8ZTable* inTable);
// A query formula to a new engine query, or null. inCells are the caller's
// parameter cells 0..inCount (cell 0 unused; may be null with a count of 0);
// expression criteria borrow them.
ovak::CDB8ZQuery* ConvertFormulaToDB8ZQuery(VDBLanguageContext* inContext, calcrec** inFormula, int32_t inCount,
                                            champvar_template<256>* inCells, ovak::CDB8ZTable* inTable);
// Adds the tokens between two positions of the formula to the query.
[[nodiscard]] bool ParseQueryFormula(ovak::CDB8ZQuery* ioQuery, VDBLanguageContext* inContext, calcrec** inFormula,
                                     int32_t inCount, champvar_template<256>* inCells, short inStart, short inEnd,
                                     ovak::CDB8ZTable* inTable);
// Adds one operand (no logical operator at its top level) to the query.
[[nodiscard]] bool AddQueryFormula(ovak::CDB8ZQuery* ioQuery, VDBLanguageContext* inContext, calcrec** inFormula,
                                   int32_t inCount, champvar_template<256>* inCells, short inStart, short inEnd,
                                   ovak::CDB8ZTable* inTable);
// The field of the field token at ioPosition (retained), the position moved
// past it; null and the position unchanged when there is none.
ovak::CDB8ZField* _RetainFieldFromFormula(calcrec** inFormula, short* ioPosition, short inEnd,
                                          ovak::CDB8ZTable* inTable);

// Query options.
ovak::DB8ZQueryOptions CreateStandardQueryOptions(bool inTableIsReadOnly);
ovak::DB8ZQueryOptions ConvertQuerySettingsToQueryOptions(const VDBQuerySettings& inSettings,
                                                          const ovak::CDB8ZSelection* inCurrentSelection,
                                                          bool inTableIsReadOnly);

// Sort lines to new engine sorting criteria, or null. outAllTokenized
// (optional) is false when a formula line's tokens are marked damaged.
ovak::CDB8ZSortingCriteria* ConvertSortLinesToDB8ZSortingCriteria(VDBLanguageContext* inContext,
                                                                  const std::vector<VDBSortLine>& inLines,
                                                                  ovak::VDB8ZTableProxy* inTable,
                                                                  bool* outAllTokenized);

// Automatic relation states: language 3 (automatic) is engine 1, 2 (manual)
// is 2, any other (the structure's setting) is 3; and back.
int16_t ConvertAutoLoadStateToEngine(int16_t inLanguageState);
int16_t ConvertAutoLoadStateFromEngine(int16_t inEngineState);
inline int32_t RecordIDToRecordNumber(int64_t inID) { return int32_t(uint32_t(uint64_t(inID))); }
inline int64_t RecordNumberToRecordID(int32_t inNumber) { return int64_t(inNumber); }
inline int32_t sLONG8TosLONG(int64_t inValue) { return int32_t(uint32_t(uint64_t(inValue))); }

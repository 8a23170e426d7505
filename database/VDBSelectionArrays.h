// Language arrays moved in one go between a process's table context and
// its current selection: a list of (array, field) pairs, all of the first
// pair's table, written into the selected records (new records past its
// end) or filled from a range of them.
// Thread rule: used only by the task of the process that owns the context.
#pragma once

#include <cstdint>
#include <vector>

#include "values/ChampVar.h"

class VDBBaseContext;

namespace ovak {
class VDB8ZTableProxy;
}

// One pair: the language array (the caller's cell), its table and field
// (0 for record numbers when filling arrays).
struct VDBArrayFieldPair {
    champvar_template<256>* fArray = nullptr;
    ovak::VDB8ZTableProxy* fTable = nullptr;
    int16_t fField = 0;
};

// Language error of arrays of unequal sizes.
constexpr int32_t kDBErr_ArraySizesDiffer = 74;

// Writes the arrays into the current selection of the first pair's table;
// pairs of other tables are skipped. Arrays of unequal sizes raise 74 and
// write nothing. False for an empty list or a failure.
[[nodiscard]] bool dbarr_ArraysToSelection(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs);

// The same, but every element goes into a new record, added to the current
// selection: the records already selected are left as they are.
[[nodiscard]] bool dbarr_ArraysToNewRecords(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs);

// The array kind that receives a field's values (a language type code and
// its alpha length): texts for every string kind (and pictures when
// inPictureAsText), reals for 64-bit integers; CV_Undefined when no array
// holds the kind.
uint8_t dbarr_ArrayKindForField(unsigned char inFieldKind, short inLength, bool inPictureAsText);

// Fills the arrays from the selected records at 0-based indexes inFrom to
// inTo (an index out of range: to the end; inFrom out of range: nothing).
[[nodiscard]] bool dbarr_SelectionToArrays(VDBBaseContext* inBase, const std::vector<VDBArrayFieldPair>& inPairs,
                                           int32_t inFrom, int32_t inTo);

// A ranged selection: a set of 0-based positions kept as sorted, disjoint
// runs, so that "everything from 1,000 to 900,000" costs one run. Used
// for the highlighted rows of lists over collections, whose positions are
// no record numbers. Every change that alters the set moves its stamp.
// Thread rule: one task at a time (no lock).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZRangedSelection : public VObject, public IRefCountable {
public:
    CDB8ZRangedSelection() = default;

    // A negative position or an empty range (to before from) does nothing.
    void Add(int64_t inPosition) { AddRange(inPosition, inPosition); }
    void AddRange(int64_t inFrom, int64_t inTo);
    void Remove(int64_t inPosition) { RemoveRange(inPosition, inPosition); }
    void RemoveRange(int64_t inFrom, int64_t inTo);
    void Clear();
    bool Contains(int64_t inPosition) const;
    int64_t Count() const;
    bool IsEmpty() const { return fRuns.empty(); }
    uint32_t GetStamp() const { return fStamp; }
    // The positions in ascending order.
    std::vector<int64_t> GetPositions() const;
    // Each position p held goes to inNewPositions[p] (a permutation of the
    // positions 0 to its size - 1; positions past it are dropped).
    void Permute(const std::vector<int64_t>& inNewPositions);

private:
    struct Run {
        int64_t fFrom, fTo;   // inclusive
    };
    std::vector<Run> fRuns;   // sorted, disjoint, not adjacent
    uint32_t fStamp = 1;
};

}   // namespace ovak

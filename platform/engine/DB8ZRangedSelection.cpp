// A ranged selection of positions (see the header).
#include "platform/engine/DB8ZRangedSelection.h"

#include <algorithm>

namespace ovak {

// Adding merges the runs a range meets, removing trims or splits them, and permuting rebuilds them
// from single positions. Each leaves the runs in ascending order with at least one free position
// between neighbours, which the binary searches and the merging depend on. Adding, removing or
// clearing without effect leaves the stamp as it was.
void CDB8ZRangedSelection::AddRange(int64_t inFrom, int64_t inTo)
{
    inFrom = std::max<int64_t>(inFrom, 0);
    if (inTo < inFrom)
        return;
    // Runs that touch or overlap [from, to] are merged into it.
    auto first =
        std::lower_bound(fRuns.begin(), fRuns.end(), inFrom, [](const Run& r, int64_t v) { return r.fTo + 1 < v; });
    // With runs 2-4 and 8-9, adding 5-7 starts at 2-4 (4 + 1 reaches 5), also takes 8-9 and leaves
    // 2-9.
    auto last = first;
    int64_t from = inFrom, to = inTo;
    while (last != fRuns.end() && last->fFrom <= inTo + 1) {
        from = std::min(from, last->fFrom);
        to = std::max(to, last->fTo);
        ++last;
    }
    if (last - first == 1 && first->fFrom == from && first->fTo == to)
        return;   // already held
    first = fRuns.erase(first, last);
    fRuns.insert(first, Run{from, to});
    ++fStamp;
}

void CDB8ZRangedSelection::RemoveRange(int64_t inFrom, int64_t inTo)
{
    inFrom = std::max<int64_t>(inFrom, 0);
    if (inTo < inFrom)
        return;
    std::vector<Run> kept;
    bool changed = false;
    for (const Run& r : fRuns) {
        if (r.fTo < inFrom || r.fFrom > inTo) {
            kept.push_back(r);
            continue;
        }
        // An overlapping run loses at least one position; taking 4-5 out of 2-9 keeps 2-3 and 6-9.
        changed = true;
        if (r.fFrom < inFrom)
            kept.push_back(Run{r.fFrom, inFrom - 1});
        if (r.fTo > inTo)
            kept.push_back(Run{inTo + 1, r.fTo});
    }
    if (changed) {
        fRuns = std::move(kept);
        ++fStamp;
    }
}

void CDB8ZRangedSelection::Clear()
{
    if (fRuns.empty())
        return;
    fRuns.clear();
    ++fStamp;
}

bool CDB8ZRangedSelection::Contains(int64_t inPosition) const
{
    // Run ends ascend too, so the first run ending at or after the position is the only candidate.
    auto it =
        std::lower_bound(fRuns.begin(), fRuns.end(), inPosition, [](const Run& r, int64_t v) { return r.fTo < v; });
    return it != fRuns.end() && it->fFrom <= inPosition;
}

int64_t CDB8ZRangedSelection::Count() const
{
    int64_t count = 0;
    for (const Run& r : fRuns)
        count += r.fTo - r.fFrom + 1;
    return count;
}

// The result grows with the positions held, not with the runs.
std::vector<int64_t> CDB8ZRangedSelection::GetPositions() const
{
    std::vector<int64_t> positions;
    for (const Run& r : fRuns)
        for (int64_t p = r.fFrom; p <= r.fTo; ++p)
            positions.push_back(p);
    return positions;
}

void CDB8ZRangedSelection::Permute(const std::vector<int64_t>& inNewPositions)
{
    std::vector<int64_t> moved;
    for (int64_t p : GetPositions())
        if (p < int64_t(inNewPositions.size()))
            moved.push_back(inNewPositions[size_t(p)]);
    // The loop below only extends the last run, so it needs ascending order: 5, 3, 4 becomes the
    // single run 3-5.
    std::sort(moved.begin(), moved.end());
    fRuns.clear();
    for (int64_t p : moved) {
        if (!fRuns.empty() && fRuns.back().fTo + 1 == p)
            fRuns.back().fTo = p;
        else
            fRuns.push_back(Run{p, p});
    }
    // Moves even when the permutation leaves the same set.
    ++fStamp;
}

}   // namespace ovak

// VBinaryTreeSum: a sequence of item sizes (the row heights of a grid whose
// rows differ in height) kept as an implicit binary tree of partial sums, so
// that the start of an item, the item at a coordinate and the change of one
// size cost one root-to-leaf walk. Insertions, deletions and moves are
// linear and rebuild the sums when asked.
// The class builds on nothing but the standard library and is all inline:
// the grid's row heights stand on it.
// Thread rule: a plain value; one task at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

class VBinaryTreeSum {
public:
    VBinaryTreeSum() = default;
    virtual ~VBinaryTreeSum() = default;

    uint64_t TotalSize() const { return fNodes.empty() ? 0 : fNodes[0]; }
    uint64_t NbItems() const { return fNodes.size() - fFirstLeaf; }
    bool IsValid() const { return fValid; }
    // The index of the first leaf (the number of internal nodes).
    uint64_t GetFirstLeaf() const { return fFirstLeaf; }

    // Rebuilds the internal sums from the leaves when they are out of date.
    void Update()
    {
        if (fValid)
            return;
        uint64_t n = NbItems();
        if (n == 0) {
            fNodes.clear();
            fFirstLeaf = 0;
        } else if (n == 1) {
            uint64_t size = fNodes[fFirstLeaf];
            fNodes.clear();
            fNodes.push_back(size);
            fFirstLeaf = 0;
        } else {
            _UpdateAllocatedSpace(n);
            for (uint64_t k = fFirstLeaf - 1; k >= 1; --k)
                fNodes[k] = Node(2 * k + 1) + Node(2 * k + 2);
            fNodes[0] = Node(1) + Node(2);
        }
        fValid = true;
    }

    // Inserts before inIndex (past the end: appends). A count that cannot
    // be held changes nothing.
    void Insert(uint64_t inIndex, uint64_t inCount, uint64_t inSize, bool inUpdate)
    {
        uint64_t at = fFirstLeaf + (inIndex < NbItems() ? inIndex : NbItems());
        if (!CanGrowBy(inCount))
            return;
        try {
            fNodes.insert(fNodes.begin() + std::ptrdiff_t(at), inCount, inSize);
        } catch (const std::bad_alloc&) {
            return;
        }
        fValid = false;
        if (inUpdate)
            Update();
    }

    void PushBack(uint64_t inSize, bool inUpdate)
    {
        // A path update keeps the sums right only while the new leaf still
        // fits under the internal nodes of a tree whose sums are right.
        if (!inUpdate || !fValid || NbItems() + 1 > fFirstLeaf + 1) {
            fNodes.push_back(inSize);
            fValid = false;
            if (inUpdate)
                Update();
            return;
        }
        fNodes.push_back(0);
        (void)_UpdateItem(NbItems() - 1, inSize);   // false only for a size of 0, already right
    }

    void Delete(uint64_t inIndex, uint64_t inCount, bool inUpdate)
    {
        uint64_t n = NbItems();
        if (inIndex >= n)
            return;
        uint64_t count = inCount < n - inIndex ? inCount : n - inIndex;
        auto from = fNodes.begin() + std::ptrdiff_t(fFirstLeaf + inIndex);
        fNodes.erase(from, from + std::ptrdiff_t(count));
        fValid = false;
        if (inUpdate)
            Update();
    }

    // A count that cannot be held changes nothing.
    void Resize(uint64_t inCount, uint64_t inSize, bool inUpdate)
    {
        if (inCount > NbItems() && !CanGrowBy(inCount - NbItems()))
            return;
        try {
            fNodes.resize(fFirstLeaf + inCount, inSize);
        } catch (const std::bad_alloc&) {
            return;
        }
        fValid = false;
        if (inUpdate)
            Update();
    }

    // Moves one item so that it ends before the item that stood at inTo.
    void Move(uint64_t inFrom, uint64_t inTo, bool /*inUpdate*/)
    {
        uint64_t n = NbItems();
        if (inFrom >= n)
            return;
        uint64_t size = GetItemSize(inFrom);
        fNodes.erase(fNodes.begin() + std::ptrdiff_t(fFirstLeaf + inFrom));
        uint64_t to = inTo > inFrom ? inTo - 1 : inTo;
        if (to > n - 1)
            to = n - 1;
        fNodes.insert(fNodes.begin() + std::ptrdiff_t(fFirstLeaf + to), size);
        fValid = false;
        Update();
    }

    uint64_t GetItemSize(uint64_t inIndex) const { return inIndex < NbItems() ? fNodes[fFirstLeaf + inIndex] : 0; }

    // True when the size changed.
    bool SetItemSize(uint64_t inIndex, uint64_t inSize, bool inUpdate)
    {
        if (inUpdate) {
            bool changed = _UpdateItem(inIndex, inSize - GetItemSize(inIndex));
            if (inIndex >= NbItems())
                changed = false;
            return changed;
        }
        if (inIndex >= NbItems())
            return false;
        bool changed = fNodes[fFirstLeaf + inIndex] != inSize;
        fNodes[fFirstLeaf + inIndex] = inSize;
        fValid = false;
        return changed;
    }

    // The sum of the sizes of the items before inIndex (0 while the sums
    // are out of date).
    uint64_t GetItemCoordinate(uint64_t inIndex) const
    {
        if (!fValid || fNodes.empty())
            return 0;
        if (inIndex >= NbItems())
            return TotalSize();
        uint64_t sum = 0;
        uint64_t a = fFirstLeaf + inIndex;
        while (((a + 1) & a) != 0) {
            if ((a & 1) == 0)
                sum += fNodes[a - 1];   // a left sibling comes before its node
            a = (a - 1) / 2;
        }
        return sum;
    }

    // The item holding the coordinate; NbItems() at or past the total. The
    // offset, when asked, is the coordinate's distance from the item's start.
    uint64_t GetIndexByCoordinate(uint64_t inCoordinate, uint64_t* outOffset = nullptr) const
    {
        if (outOffset != nullptr)
            *outOffset = 0;
        if (!fValid || fNodes.empty())
            return 0;
        if (inCoordinate >= TotalSize())
            return NbItems();
        if (fNodes.size() == 1) {
            if (outOffset != nullptr)
                *outOffset = inCoordinate;
            return 0;
        }
        uint64_t k = 0;
        uint64_t y = inCoordinate;
        while (k < fFirstLeaf) {
            uint64_t left = Node(2 * k + 1);
            if (y >= left) {
                y -= left;
                k = 2 * k + 2;
            } else {
                k = 2 * k + 1;
            }
        }
        if (outOffset != nullptr)
            *outOffset = y;
        // Sums that wrapped round 2^64 may lead past the last leaf.
        return std::min(k - fFirstLeaf, NbItems());
    }

    void Clear()
    {
        fNodes.clear();
        fFirstLeaf = 0;
        fValid = true;
    }

    // Adds a signed delta (modulo 2^64) along one leaf's path. False for a
    // delta of 0; an index past the end changes nothing.
    bool _UpdateItem(uint64_t inIndex, uint64_t inDelta)
    {
        if (inDelta == 0)
            return false;
        if (inIndex >= NbItems())
            return true;
        uint64_t a = fFirstLeaf + inIndex;
        while (a > 0) {
            fNodes[a] += inDelta;
            a = (a - 1) / 2;
        }
        fNodes[0] += inDelta;
        return true;
    }

    // Grows or shrinks the internal part to fit inCount leaves.
    void _UpdateAllocatedSpace(uint64_t inCount)
    {
        uint64_t c = 1;
        while (c < inCount)
            c <<= 1;
        uint64_t target = c - 1;
        if (fFirstLeaf < target)
            fNodes.insert(fNodes.begin(), target - fFirstLeaf, 0);
        else if (fFirstLeaf > target)
            fNodes.erase(fNodes.begin(), fNodes.begin() + std::ptrdiff_t(fFirstLeaf - target));
        fFirstLeaf = target;
    }

private:
    bool CanGrowBy(uint64_t inCount) const { return inCount <= fNodes.max_size() - fNodes.size(); }
    uint64_t Node(uint64_t inIndex) const { return inIndex < fNodes.size() ? fNodes[inIndex] : 0; }

    uint64_t fFirstLeaf = 0;
    // One array: the internal nodes, then the leaves. Growing the internal
    // part inserts at the front, which is linear as any rebuild is.
    std::vector<uint64_t> fNodes;
    bool fValid = true;
};

// bench-libs: forms
// The sum tree of row heights over 1,000,000 random heights, against a
// std::partial_sum prefix array searched with std::upper_bound, measured in
// the same run: the item at a coordinate and the start of an item (goal:
// within 2x of the prefix array per lookup), and one height change with its
// update against recomputing the prefix array (goal: at least 1,000x
// faster). The start of an item is also read straight from the prefix
// array, the cost a table without changes would have.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "listbox/VBinaryTreeSum.h"

namespace {

constexpr uint64_t kItems = 1000000;

struct Data {
    Data()
    {
        std::mt19937_64 random(105);
        heights.resize(kItems);
        for (uint64_t& h : heights)
            h = 10 + random() % 40;
        for (uint64_t h : heights)
            tree.PushBack(h, false);
        tree.Update();
        prefix.resize(kItems);
        std::partial_sum(heights.begin(), heights.end(), prefix.begin());
        total = prefix.back();
        coordinates.resize(4096);
        indexes.resize(4096);
        for (size_t i = 0; i < coordinates.size(); ++i) {
            coordinates[i] = random() % total;
            indexes[i] = random() % kItems;
        }
    }
    std::vector<uint64_t> heights;
    VBinaryTreeSum tree;
    std::vector<uint64_t> prefix;   // prefix[i]: the bottom of item i
    uint64_t total = 0;
    std::vector<uint64_t> coordinates, indexes;
};

Data& Shared()
{
    static Data data;
    return data;
}

void BM_TreeIndexByCoordinate(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.tree.GetIndexByCoordinate(d.coordinates[i++ & 4095]));
    }
}
BENCHMARK(BM_TreeIndexByCoordinate);

void BM_PrefixUpperBound(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        const uint64_t y = d.coordinates[i++ & 4095];
        benchmark::DoNotOptimize(std::upper_bound(d.prefix.begin(), d.prefix.end(), y) - d.prefix.begin());
    }
}
BENCHMARK(BM_PrefixUpperBound);

void BM_TreeItemCoordinate(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.tree.GetItemCoordinate(d.indexes[i++ & 4095]));
    }
}
BENCHMARK(BM_TreeItemCoordinate);

void BM_PrefixItemCoordinate(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        const uint64_t index = d.indexes[i++ & 4095];
        benchmark::DoNotOptimize(index == 0 ? 0 : d.prefix[index - 1]);
    }
}
BENCHMARK(BM_PrefixItemCoordinate);

void BM_TreeSetItemSize(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        const uint64_t index = d.indexes[i & 4095];
        // Each pass over the indexes gives them other heights, so that no
        // change is a no-op.
        benchmark::DoNotOptimize(d.tree.SetItemSize(index, 10 + ((i + (i >> 12)) & 31), true));
        ++i;
    }
}
BENCHMARK(BM_TreeSetItemSize);

void BM_PrefixRecomputeAfterChange(benchmark::State& state)
{
    Data& d = Shared();
    size_t i = 0;
    for (auto _ : state) {
        d.heights[d.indexes[i & 4095]] = 10 + ((i + (i >> 12)) & 31);
        std::partial_sum(d.heights.begin(), d.heights.end(), d.prefix.begin());
        benchmark::DoNotOptimize(d.prefix.back());
        ++i;
    }
}
BENCHMARK(BM_PrefixRecomputeAfterChange);

}   // namespace

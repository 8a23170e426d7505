// bench-libs: listbox values platform_gui platform_graphics platform_mac platform_core toolbox
// Row heights of a list box of 1,000,000 rows of different heights: one
// step is a height change, a row top and a row search. Against, in the same
// run, the same steps on a vector whose running sums (std::partial_sum) are
// computed again after every change, and on a textbook Fenwick tree. The
// last benchmark jumps into the list with automatic heights and reports
// the cell measurements per update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "listbox/VFormGrid.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridRowsHeights.h"
#include "listbox/VGridView.h"

namespace {

constexpr int32_t kRows = 1000000;

// A list box on arrays that answers nothing but the cell measurements.
class BenchController : public VFormGrid_Array {
public:
    using R = Region;
    using F = Frame;
    using S = Scrolled;
    using M = Mouse;
    using P = Point;
    int32_t DoPaintCellBackground(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintCellContent(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintColHeaderBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColHeaderContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColFooterBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintColFooterContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintForeColHeader(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintForeColFooter(R*, F*, int32_t, int32_t, Rect&, bool, int16_t) override { return 2; }
    int32_t DoPaintRowHeaderBackground(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoPaintRowHeaderContent(R*, F*, int32_t, int32_t, Rect&, int16_t) override { return 2; }
    int32_t DoMouseDownInCell(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInColHeader(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInRowHeader(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInColFooter(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t DoMouseDownInForeColFooter(S*, int32_t, int32_t, const M&, P&) override { return 2; }
    int32_t AllowsMultistyle(bool&) override { return 2; }
    int32_t DoFrameMessage(const ovak::VFrameMessage&) override { return 2; }
    int32_t GetVisibleGridViewRect(Rect&) override { return 2; }
    int32_t DoInsertColumns(int32_t, int32_t) override { return 2; }
    int32_t DoRemoveColumns(int32_t, int32_t) override { return 2; }
    int32_t DoMoveColumns(int32_t, int32_t) override { return 2; }
    int32_t ResolveStringResource(const ovak::VString&, ovak::VString&) const override { return 2; }
    int32_t GetStyleInfo(const VGridFont&, ovak::VString&, double&, int32_t&) override { return 2; }
    int32_t GetControllerDatabase(ovak::V8ZDatabase*&) override { return 2; }
    int32_t SetTransparentBack(bool) override { return 2; }
    int32_t DrawUpdateRegion() override { return 2; }
    int32_t InvalRegion() override { return 2; }
    VGridModel* GetGridModel() const override { return nullptr; }
    void SetGridModel(VGridModel*) override {}
    int32_t GetCellBestSize(int32_t, int32_t inRow, Rect& ioRect) const override
    {
        ++fMeasures;
        ioRect.height = 18 + inRow % 23;
        return 0;
    }
    mutable int64_t fMeasures = 0;
};

struct Grid {
    BenchController fController;
    VGridModel fModel{&fController};
    VGridView fView{&fController, &fModel};
    explicit Grid(int32_t inRows)
    {
        fView.SetRowCount(inRows);
        fModel.SetGridView(&fView);
    }
    VGridRowsHeights& H() { return *fModel.GetRowsHeights(); }
};

std::vector<int32_t> RandomHeights()
{
    std::mt19937 random(54);
    std::vector<int32_t> heights(kRows);
    for (int32_t& h : heights)
        h = 12 + int32_t(random() % 60);
    return heights;
}

// Random steps shared by the three forms: a row, a new height, a row whose
// top is asked and a position searched.
struct Steps {
    std::mt19937 fRandom{7};
    int32_t Row() { return int32_t(fRandom() % kRows); }
    int32_t Height() { return 12 + int32_t(fRandom() % 60); }
    int64_t Position(int64_t inTotal) { return int64_t(fRandom() % uint64_t(inTotal)); }
};

void BM_GridRowsHeights(benchmark::State& state)
{
    Grid grid(kRows);
    std::vector<int32_t> heights = RandomHeights();
    for (int32_t r = 0; r < kRows; ++r)
        (void)grid.H().SetDataRowHeight(r, heights[size_t(r)], true);
    Steps steps;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.H().SetDataRowHeight(steps.Row(), steps.Height(), true));
        benchmark::DoNotOptimize(grid.H().GetViewRowTop(steps.Row()));
        benchmark::DoNotOptimize(grid.H().FindViewRow(double(steps.Position(grid.H().GetBestHeight()))));
    }
}
BENCHMARK(BM_GridRowsHeights);

void BM_PartialSumPerChange(benchmark::State& state)
{
    std::vector<int32_t> heights = RandomHeights();
    std::vector<int64_t> sizes(heights.begin(), heights.end());
    std::vector<int64_t> tops(sizes.size() + 1, 0);
    std::partial_sum(sizes.begin(), sizes.end(), tops.begin() + 1);
    Steps steps;
    for (auto _ : state) {
        sizes[size_t(steps.Row())] = steps.Height();
        std::partial_sum(sizes.begin(), sizes.end(), tops.begin() + 1);
        benchmark::DoNotOptimize(tops[size_t(steps.Row())]);
        int64_t y = steps.Position(tops.back());
        benchmark::DoNotOptimize(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin() - 1);
    }
}
BENCHMARK(BM_PartialSumPerChange);

// The textbook binary indexed tree: point update, prefix sum, and the
// search that descends by powers of two.
class Fenwick {
public:
    explicit Fenwick(const std::vector<int32_t>& inSizes) : fTree(inSizes.size() + 1, 0), fSizes(inSizes)
    {
        for (size_t i = 1; i < fTree.size(); ++i) {
            fTree[i] += inSizes[i - 1];
            size_t parent = i + (i & (~i + 1));
            if (parent < fTree.size())
                fTree[parent] += fTree[i];
        }
        while (fTop * 2 < fTree.size())
            fTop *= 2;
    }
    void Set(size_t inIndex, int32_t inSize)
    {
        int64_t delta = int64_t(inSize) - fSizes[inIndex];
        fSizes[inIndex] = inSize;
        for (size_t i = inIndex + 1; i < fTree.size(); i += i & (~i + 1))
            fTree[i] += delta;
    }
    int64_t Top(size_t inIndex) const
    {
        int64_t sum = 0;
        for (size_t i = inIndex; i > 0; i -= i & (~i + 1))
            sum += fTree[i];
        return sum;
    }
    size_t Find(int64_t inY) const
    {
        size_t at = 0;
        for (size_t step = fTop; step > 0; step /= 2) {
            if (at + step < fTree.size() && fTree[at + step] <= inY) {
                at += step;
                inY -= fTree[at];
            }
        }
        return at;
    }
    int64_t Total() const { return Top(fSizes.size()); }

private:
    std::vector<int64_t> fTree;
    std::vector<int32_t> fSizes;
    size_t fTop = 1;
};

void BM_FenwickTree(benchmark::State& state)
{
    Fenwick tree(RandomHeights());
    Steps steps;
    for (auto _ : state) {
        tree.Set(size_t(steps.Row()), steps.Height());
        benchmark::DoNotOptimize(tree.Top(size_t(steps.Row())));
        benchmark::DoNotOptimize(tree.Find(steps.Position(tree.Total())));
    }
}
BENCHMARK(BM_FenwickTree);

// Automatic heights: each step jumps to another place of the list and
// updates; "measures_per_update" is the number of cells measured per jump
// and "visible_rows" what one frame height shows at the shortest row.
void BM_GridAutomaticJump(benchmark::State& state)
{
    Grid grid(kRows);
    grid.fView.InsertColumns(1, 1);
    grid.fView.GetColumn(1)->GetColumnModel()->SetAutomaticRowHeight(true);
    grid.fView.SetUserFrameSize(300, 400);
    grid.H().SetMinAutoRowHeight(18, kGridHeight_Pixels);
    // The first update turns the list to variable heights (one pass over
    // the rows); the jumps come after it.
    grid.H().GetAutomaticCache().UpdateRowsHeights();
    grid.fController.fMeasures = 0;
    Steps steps;
    int64_t updates = 0;
    for (auto _ : state) {
        grid.fView.SetVerticalScroll(double(steps.Position(grid.H().GetBestHeight() - 400)));
        grid.H().GetAutomaticCache().UpdateRowsHeights();
        ++updates;
    }
    state.counters["measures_per_update"] = double(grid.fController.fMeasures) / double(updates);
    state.counters["visible_rows"] = 400.0 / 18;
}
BENCHMARK(BM_GridAutomaticJump);

}  // namespace

// bench-libs: values platform_mac platform_core toolbox
// Writing and reading one million values through the variable stream: a
// mix of longints, reals and short Unicode texts, in machine order.
#include <benchmark/benchmark.h>

#include <vector>

#include "values/VariableStream.h"
#include "values/detail/CellSlots.h"

namespace {

std::vector<champvar_template<256>> MakeValues(int inCount)
{
    std::vector<champvar_template<256>> cells(static_cast<size_t>(inCount));
    const ovak::UniChar text[5] = {'h', 'e', 'l', 'l', 'o'};
    for (int i = 0; i < inCount; ++i) {
        auto& c = cells[size_t(i)];
        switch (i % 3) {
            case 0: c.fKind = CV_Long; cv_Set<int32_t>(c, kCVOffPayload, i); break;
            case 1: c.fKind = CV_Real; cv_Set<double>(c, kCVOffPayload, i * 0.5); break;
            default:
                c.fKind = CV_StrUnicode;
                // The inline text is set up as empty before it is filled. The count 5 is passed
                // because the array has no ending zero.
                cvdetail::InitEmptyInline(cvdetail::CellInline(c));
                (void)cvdetail::CellInline(c)->InitWithUniChars(text, 5);
        }
    }
    return cells;
}

void BM_WriteReadMillion(benchmark::State& state)
{
    auto cells = MakeValues(1000000);
    for (auto _ : state) {
        ovak::VPtrStream s;
        (void)s.OpenWriting();
        for (const auto& c : cells)
            (void)WriteChampVarToStream(&s, c, nullptr);
        (void)s.CloseWriting();
        // Reads the writer's data, so its address and size are taken only after writing has
        // closed.
        ovak::VConstPtrStream r(s.GetDataPtr(), s.GetDataSize());
        (void)r.OpenReading();
        for (size_t i = 0; i < cells.size(); ++i) {
            champvar_template<256> back;
            (void)ReadChampVarFromStream(&r, &back, nullptr);
            // Done for each value read, so its cost is part of the measured time.
            effcv(&back);
        }
        benchmark::DoNotOptimize(r.GetPos());
    }
    for (auto& c : cells)
        effcv(&c);
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_WriteReadMillion)->Unit(benchmark::kMillisecond);

}  // namespace

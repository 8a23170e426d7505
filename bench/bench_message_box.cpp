// bench-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// 10,000 bag messages put in server message boxes of 100 messages, written
// as blocks and read back, against the value bag stream writer and reader
// alone on the same bags in the same run. The "ratio" counter is our time
// divided by the anchor's (goal: at most 1.3).
// OVAK_BENCH_QUICK makes the count ten times smaller.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchTiming.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

namespace {

using namespace ovak;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

void BM_MessageBoxes(benchmark::State& state)
{
    const int count = Quick() ? 1000 : 10000;
    const int perBox = 100;
    std::vector<VRefPtr<VValueBag>> bags;
    for (int i = 0; i < count; ++i) {
        auto bag = AdoptRef(new VValueBag());
        (void)bag->SetString(StPackedDictionaryKey("kind"), VString("server_shutdown"));
        (void)bag->SetString(StPackedDictionaryKey("message"), VString("The server quits in five minutes."));
        (void)bag->SetLong(StPackedDictionaryKey("time"), i);
        bags.push_back(bag);
    }
    for (auto _ : state) {
        // The anchor: each bag written to a stream and read back.
        const auto anchorStart = Clock::now();
        for (int first = 0; first < count; first += perBox) {
            VPtrStream stream;
            (void)stream.OpenWriting();
            for (int i = first; i < first + perBox; ++i)
                (void)bags[size_t(i)]->WriteToStream(&stream);
            (void)stream.CloseWriting();
            (void)stream.OpenReading();
            for (int i = first; i < first + perBox; ++i) {
                auto read = AdoptRef(new VValueBag());
                benchmark::DoNotOptimize(read->ReadFromStream(&stream));
            }
        }
        const double anchor = Seconds(anchorStart);

        const auto oursStart = Clock::now();
        VServerMessageBox box(1);
        for (int first = 0; first < count; first += perBox) {
            for (int i = first; i < first + perBox; ++i)
                box.AddMessage(VServerMessage(bags[size_t(i)].Get()));
            VPtrStream stream;
            (void)stream.OpenWriting();
            (void)box.RetreiveMessages(&stream);
            (void)stream.CloseWriting();
            (void)stream.OpenReading();
            VRefPtr<VServerMessageBox> read = AdoptRef(VServerMessageBox::CreateFromStream(&stream));
            benchmark::DoNotOptimize(read->GetMessages().size());
        }
        const double ours = Seconds(oursStart);
        state.counters["ours_ms"] = ours * 1000;
        state.counters["anchor_ms"] = anchor * 1000;
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
    }
}
BENCHMARK(BM_MessageBoxes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

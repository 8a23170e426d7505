// bench-libs: values platform_mac platform_core toolbox
// Compressing and expanding 10 MB of text with each container method, and
// the raw codecs compressing and expanding one 32000-byte block.
#include <benchmark/benchmark.h>

#include "platform/mac/MacHandles.h"
#include "values/VBlobContainer.h"
#include "values/VCompression.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// The text is the same in each run: the seed is fixed and the C++ standard defines the output of
// mt19937. Taking a remainder avoids the library's distributions, whose results may differ between
// implementations.
std::vector<char> BenchText(size_t inSize)
{
    static const char* const kWords[] = {"select", "records", "table", "field", "the", "of", "value", "method",
                                         "form", "array", "string", "blob", "query", "and", "process", "window",
                                         "\n", "if", "end", "for", "customer", "invoice", "2024", ";"};
    std::mt19937 rng(42);
    std::vector<char> out;
    out.reserve(inSize);
    while (out.size() < inSize) {
        const char* w = kWords[rng() % (sizeof(kWords) / sizeof(kWords[0]))];
        for (const char* p = w; *p && out.size() < inSize; p++)
            out.push_back(*p);
        out.push_back(' ');
    }
    // The blank after the last word can go one past the size: for a size of 3 and the word "the",
    // four characters are cut back to three.
    out.resize(inSize);
    return out;
}

const std::vector<char>& TenMegabytes()
{
    static const std::vector<char> text = BenchText(10 * 1000 * 1000);
    return text;
}

// The bytes are at *h, one indirection below the handle. The caller owns the new handle and
// releases it with effhandle.
char** CopyToHandle(const std::vector<char>& inBytes)
{
    char** h = nouvhandle(int32_t(inBytes.size()));
    std::memcpy(*h, inBytes.data(), inBytes.size());
    return h;
}

void BM_CompacteHandle(benchmark::State& state)
{
    const std::vector<char>& text = TenMegabytes();
    int32_t packed = 0;
    for (auto _ : state) {
        // CompacteHandle replaces the content of the handle with the packed bytes, so each pass
        // needs a fresh copy. Making and freeing it stay outside the timing.
        state.PauseTiming();
        char** h = CopyToHandle(text);
        state.ResumeTiming();
        packed = CompacteHandle(short(state.range(0)), h);
        benchmark::DoNotOptimize(packed);
        state.PauseTiming();
        effhandle(h);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    // The packed size as a share of the original, so lower is better: 4,000,000 bytes left of
    // 10,000,000 gives 40.
    state.counters["ratio%"] = 100.0 * packed / double(text.size());
}

void BM_DeCompacteHandle(benchmark::State& state)
{
    const std::vector<char>& text = TenMegabytes();
    char** packed = CopyToHandle(text);
    if (CompacteHandle(short(state.range(0)), packed) <= 0) {
        state.SkipWithError("compression failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        char** h = nullptr;
        // Expansion also works in place, so each pass expands a copy and the packed original
        // serves them all.
        if (handletohandle(packed, &h) != 0) {
            state.SkipWithError("copy failed");
            break;
        }
        state.ResumeTiming();
        int32_t n = DeCompacteHandle(h);
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        // Only the full original length counts as success; the test runs while the timing is
        // paused.
        if (n != int32_t(text.size()))
            state.SkipWithError("expansion failed");
        effhandle(h);
        state.ResumeTiming();
    }
    effhandle(packed);
    // Counts the expanded size, so this rate can be compared directly with that of
    // BM_CompacteHandle.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The raw codecs on one block of the container's size. Argument: 1 or 2.
void BM_CodecBlock(benchmark::State& state)
{
    static const std::vector<char> block = BenchText(kBlobContainerBlockSize);
    const bool lz3a = state.range(0) == 2;
    // Twice the block size leaves room for a block that grows instead of shrinking.
    std::vector<char> packed(2 * kBlobContainerBlockSize);
    std::vector<char> out(kBlobContainerBlockSize);
    for (auto _ : state) {
        // Each pass times the round trip, and the packed length n tells the second call how much
        // to expand.
        int32_t n = lz3a ? compLZ3A(block.data(), packed.data(), kBlobContainerBlockSize, 0)
                         : ARCOMPACTE(block.data(), packed.data(), kBlobContainerBlockSize, 0);
        int32_t m = lz3a ? decompLZ3A(packed.data(), out.data(), kBlobContainerBlockSize, n)
                         : ARDECOMPACTE(packed.data(), out.data(), kBlobContainerBlockSize, n);
        benchmark::DoNotOptimize(m);
    }
    // The block counts once per pass although it is both packed and expanded, so the rate is that
    // of the round trip.
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlobContainerBlockSize);
}

}   // namespace

BENCHMARK(BM_CodecBlock)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// Argument: the method, 1 "LZSS" or 2 "LZ3a".
BENCHMARK(BM_CompacteHandle)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeCompacteHandle)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

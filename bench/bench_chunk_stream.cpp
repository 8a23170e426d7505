// bench-libs: formeditor platform_mac platform_core toolbox
// A 20 MB chunk stream with unknown sizes, written through CIFF_File into a
// memory stream (every size patched in when its chunk ends), saved with
// fwrite, read back with fread and walked chunk by chunk with every byte
// read, against a memcpy of the same bytes plus the same fwrite and fread
// (the "ratio" counter is our time divided by the anchor's).
// OVAK_BENCH_QUICK (scripts/bench.sh without --full) makes it 2 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "formeditor/iff/CIFF_File.h"
#include "platform/core/VStream.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

constexpr int32_t kChunkBytes = 4000;

size_t TotalBytes() { return Quick() ? (2u << 20) : (20u << 20); }

std::string FilePath()
{
    static const std::string path =
        (fs::temp_directory_path() / ("bench-chunks-" + std::to_string(::getpid()) + ".iff")).string();
    return path;
}

const std::vector<uint8_t>& Payload()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(kChunkBytes);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uint8_t(i * 31 + 7);
        return b;
    }();
    return bytes;
}

bool SaveAndLoad(const void* inData, size_t inSize, std::vector<uint8_t>& outBytes)
{
    FILE* out = std::fopen(FilePath().c_str(), "wb");
    if (out == nullptr)
        return false;
    bool ok = std::fwrite(inData, 1, inSize, out) == inSize;
    ok = std::fclose(out) == 0 && ok;
    FILE* in = std::fopen(FilePath().c_str(), "rb");
    if (in == nullptr)
        return false;
    outBytes.resize(inSize);
    ok = std::fread(outBytes.data(), 1, inSize, in) == inSize && ok;
    std::fclose(in);
    return ok;
}

// One FORM of unknown size holding LISTs of unknown size, each holding
// chunks of unknown size.
bool WriteDocument(ovak::VPtrStream& ioStream, size_t inTotal)
{
    if (ioStream.OpenWriting() != ovak::VE_OK)
        return false;
    CIFF_File file(&ioStream);
    _GroupContext whole, form, list;
    bool ok = file.OpenWIFF(&whole, kIFFSizeUnknown) == kIFFOkay &&
              file.StartWGroup(kIFF_FORM, kIFFSizeUnknown, IFF_MakeID("BNCH"), &form) == kIFFOkay;
    const size_t chunks = inTotal / kChunkBytes;
    for (size_t n = 0; ok && n < chunks; ++n) {
        if (n % 64 == 0)
            ok = file.StartWGroup(kIFF_LIST, kIFFSizeUnknown, IFF_MakeID("PART"), &list) == kIFFOkay;
        ok = ok && file.PutCkHdr(IFF_MakeID("DATA"), kIFFSizeUnknown) == kIFFOkay &&
             file.IFFWriteBytes(Payload().data(), kChunkBytes) == kIFFOkay && file.PutCkEnd() == kIFFOkay;
        if (ok && (n % 64 == 63 || n + 1 == chunks))
            ok = file.EndWGroup() == kIFFOkay;
    }
    ok = ok && file.EndWGroup() == kIFFOkay && file.CloseWGroup() == kIFFOkay;
    return ioStream.CloseWriting() == ovak::VE_OK && ok;
}

// Reads every data byte of every chunk; the count of data bytes read.
size_t ReadDocument(const std::vector<uint8_t>& inBytes)
{
    ovak::VConstPtrStream stream(inBytes.data(), inBytes.size());
    if (stream.OpenReading() != ovak::VE_OK)
        return 0;
    CIFF_File file(&stream);
    _GroupContext whole, form, list;
    std::vector<uint8_t> buffer(kChunkBytes);
    size_t read = 0;
    if (file.OpenRIFF(&whole) == kIFFOkay && file.GetChunkHdr() == kIFF_FORM && file.OpenRGroup(&form) == kIFFOkay) {
        while (file.GetChunkHdr() == kIFF_LIST && file.OpenRGroup(&list) == kIFFOkay) {
            while (file.GetChunkHdr() > 0) {
                const int32_t size = file.GetCurrent()->chunkSize;
                if (size > kChunkBytes || file.IFFReadBytes(buffer.data(), size) != kIFFOkay)
                    break;
                read += size_t(size);
            }
            file.CloseRGroup();
        }
        file.CloseRGroup();
    }
    file.CloseRGroup();
    (void)stream.CloseReading();   // a read-only stream: nothing to report
    return read;
}

// The mean seconds of one anchor pass.
double sAnchorSeconds = 0;

void BM_Memcpy_WriteRead(benchmark::State& state)
{
    const size_t total = TotalBytes();
    std::vector<uint8_t> source(total, 0x5A), copy(total), back;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::memcpy(copy.data(), source.data(), total);
        if (!SaveAndLoad(copy.data(), total, back)) {
            state.SkipWithError("the file could not be written or read");
            return;
        }
        benchmark::DoNotOptimize(back.data());
        seconds += Seconds(start);
    }
    sAnchorSeconds = seconds / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations() * total));
}
BENCHMARK(BM_Memcpy_WriteRead)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ChunkStream_WriteRead(benchmark::State& state)
{
    const size_t total = TotalBytes();
    std::vector<uint8_t> back;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ovak::VPtrStream stream;
        if (!WriteDocument(stream, total) || !SaveAndLoad(stream.GetDataPtr(), stream.GetDataSize(), back)) {
            state.SkipWithError("the document could not be written");
            return;
        }
        const size_t read = ReadDocument(back);
        seconds += Seconds(start);
        if (read != total / kChunkBytes * kChunkBytes) {
            state.SkipWithError("the document did not read back whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations() * total));
    if (sAnchorSeconds > 0)
        state.counters["ratio"] = seconds / double(state.iterations()) / sAnchorSeconds;
    std::error_code ec;
    fs::remove(FilePath(), ec);
}
BENCHMARK(BM_ChunkStream_WriteRead)->Unit(benchmark::kMillisecond)->Iterations(10);

}   // namespace

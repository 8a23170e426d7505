// bench-libs: platform_core toolbox
// The JSON text reader and writer against nlohmann-json on the same text in
// the same run: a document of about 50 MB (objects with numbers, texts and a
// nested array) and one of about 600 KB made of many small objects. Compare
// each Ours_* with its Nlohmann_* twin; bytes processed are the UTF-8 text.
// Each benchmark first runs once untimed, so that both sides are measured
// on a heap already grown to what they need (the side that ran first would
// otherwise pay for every fresh page of the process).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

namespace {

const std::string& LargeDocument()
{
    static const std::string sText = [] {
        std::string text = "[";
        for (size_t i = 0; text.size() < 50u * 1024 * 1024; ++i) {
            if (i != 0)
                text += ',';
            text += "{\"id\":" + std::to_string(i) + ",\"price\":" + std::to_string(double(i) * 1.25) +
                    ",\"label\":\"item number " + std::to_string(i) +
                    " with a \\\"quoted\\\" part\",\"tags\":[\"a\",\"b\",\"c\"],\"ok\":true,\"none\":null}";
        }
        text += "]";
        return text;
    }();
    return sText;
}

// Records as a web client sends them: small objects with short keys, a few
// with a nested object, numbers of every form, a non-ASCII text now and then.
const std::string& SmallObjectsDocument()
{
    static const std::string sText = [] {
        std::string text = "[";
        uint32_t seed = 4321;
        for (size_t i = 0; text.size() < 600u * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            if (i != 0)
                text += ',';
            text += "{\"id\":" + std::to_string(i) + ",\"n\":\"k" + std::to_string(seed % 997) + "\"";
            switch (seed % 5) {
                case 0:
                    text += ",\"x\":" + std::to_string(double(seed % 10007) / 8);
                    break;
                case 1:
                    text += ",\"on\":false,\"v\":null";
                    break;
                case 2:
                    text += ",\"p\":{\"x\":" + std::to_string(seed % 640) + ",\"y\":-3.5e-3}";
                    break;
                case 3:
                    text += ",\"t\":\"caf\xC3\xA9 \\u00e9\\n\"";
                    break;
                default:
                    text += ",\"a\":[1,2,3]";
                    break;
            }
            text += "}";
        }
        text += "]";
        return text;
    }();
    return sText;
}

// About 20 MB of small nested objects, as a client's records with their
// parts: each record an object of a few short keys holding one or two
// levels of small objects and an array of them.
const std::string& NestedObjectsDocument()
{
    static const std::string sText = [] {
        std::string text = "[";
        uint32_t seed = 8765;
        for (size_t i = 0; text.size() < 20u * 1024 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            if (i != 0)
                text += ',';
            text += "{\"id\":" + std::to_string(i) + ",\"k\":\"r" + std::to_string(seed % 9973) +
                    "\",\"at\":{\"x\":" + std::to_string(seed % 640) + ",\"y\":" + std::to_string(seed % 480) +
                    ",\"z\":{\"on\":" + (seed % 3 == 0 ? "true" : "false") +
                    ",\"w\":" + std::to_string(double(seed % 1000) / 4) +
                    "}},\"l\":[{\"a\":1,\"b\":\"x\"},{\"a\":2,\"b\":null}]";
            if (seed % 4 == 0)
                text += ",\"t\":\"caf\xC3\xA9\"";
            text += "}";
        }
        text += "]";
        return text;
    }();
    return sText;
}

void OursParse(benchmark::State& state, const std::string& inText)
{
    {
        VJSONValue warmUp;
        (void)VJSONImporter::ParseUTF8(inText.data(), inText.size(), warmUp);
    }
    for (auto _ : state) {
        VJSONValue v;
        if (VJSONImporter::ParseUTF8(inText.data(), inText.size(), v) != VE_OK)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inText.size()));
}

void TheirParse(benchmark::State& state, const std::string& inText)
{
    benchmark::DoNotOptimize(nlohmann::json::parse(inText));
    for (auto _ : state) {
        nlohmann::json v = nlohmann::json::parse(inText);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inText.size()));
}

void OursStringify(benchmark::State& state, const std::string& inText)
{
    VJSONValue v;
    if (VJSONImporter::ParseUTF8(inText.data(), inText.size(), v) != VE_OK)
        state.SkipWithError("parse failed");
    {
        VString warmUp;
        (void)VJSONWriter().StringifyValue(v, warmUp);
    }
    for (auto _ : state) {
        VJSONWriter writer;
        VString out;
        if (writer.StringifyValue(v, out) != VE_OK)
            state.SkipWithError("stringify failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inText.size()));
}

// The same text written as UTF-8 bytes, as nlohmann-json writes it.
void OursStringifyUTF8(benchmark::State& state, const std::string& inText)
{
    VJSONValue v;
    if (VJSONImporter::ParseUTF8(inText.data(), inText.size(), v) != VE_OK)
        state.SkipWithError("parse failed");
    {
        std::string warmUp;
        (void)VJSONWriter().StringifyValueUTF8(v, warmUp);
    }
    for (auto _ : state) {
        VJSONWriter writer;
        std::string out;
        if (writer.StringifyValueUTF8(v, out) != VE_OK)
            state.SkipWithError("stringify failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inText.size()));
}

void TheirStringify(benchmark::State& state, const std::string& inText)
{
    nlohmann::json v = nlohmann::json::parse(inText);
    benchmark::DoNotOptimize(v.dump());
    for (auto _ : state) {
        std::string out = v.dump();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inText.size()));
}

void Ours_Parse50MB(benchmark::State& state) { OursParse(state, LargeDocument()); }
void Nlohmann_Parse50MB(benchmark::State& state) { TheirParse(state, LargeDocument()); }
void Ours_Stringify50MB(benchmark::State& state) { OursStringify(state, LargeDocument()); }
void Nlohmann_Stringify50MB(benchmark::State& state) { TheirStringify(state, LargeDocument()); }
void Ours_ParseSmallObjects(benchmark::State& state) { OursParse(state, SmallObjectsDocument()); }
void Nlohmann_ParseSmallObjects(benchmark::State& state) { TheirParse(state, SmallObjectsDocument()); }
void Ours_StringifySmallObjects(benchmark::State& state) { OursStringify(state, SmallObjectsDocument()); }
void Nlohmann_StringifySmallObjects(benchmark::State& state) { TheirStringify(state, SmallObjectsDocument()); }

void Ours_ParseNested20MB(benchmark::State& state) { OursParse(state, NestedObjectsDocument()); }
void Nlohmann_ParseNested20MB(benchmark::State& state) { TheirParse(state, NestedObjectsDocument()); }
void Ours_StringifyNested20MB(benchmark::State& state) { OursStringify(state, NestedObjectsDocument()); }
void Nlohmann_StringifyNested20MB(benchmark::State& state) { TheirStringify(state, NestedObjectsDocument()); }
void Ours_StringifyNested20MBToUTF8(benchmark::State& state) { OursStringifyUTF8(state, NestedObjectsDocument()); }

BENCHMARK(Ours_Parse50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Nlohmann_Parse50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Ours_Stringify50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Nlohmann_Stringify50MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Ours_ParseSmallObjects)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(Nlohmann_ParseSmallObjects)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(Ours_StringifySmallObjects)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(Nlohmann_StringifySmallObjects)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(Ours_ParseNested20MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Nlohmann_ParseNested20MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Ours_StringifyNested20MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Ours_StringifyNested20MBToUTF8)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Nlohmann_StringifyNested20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

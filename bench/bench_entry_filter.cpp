// bench-libs: forms values platform_gui platform_core toolbox
// 1,000,000 keystrokes typed through an entry filter mask, against the
// anchor: std::regex_match of the same character class on each keystroke,
// measured in the same run. Two masks: a positional one ("&9###-##",
// digits typed into its positions, skipping the literal) and a free one
// whose class is a quoted list of 200 characters. The goal is at most the
// anchor's time ("goal_ratio" at or below 1 meets it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "forms/objects/detail/VFilter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

constexpr int kKeystrokes = 1000000;

// The keys typed: a repeating run that holds refused characters too.
std::vector<char> Keys(const std::string& inAlphabet)
{
    std::vector<char> keys;
    for (int i = 0; i < 97; ++i)
        keys.push_back(i % 7 == 3 ? '~' : inAlphabet[size_t(i * 31) % inAlphabet.size()]);
    return keys;
}

// The quoted list: 62 items of digits and letters with 6 ranges, 200
// characters between its quotes, and the regular class of the same set.
void QuotedList(std::string& outFilter, std::string& outClass, std::string& outAlphabet)
{
    std::string list;
    std::string chars;
    for (char c = '0'; c <= '9'; ++c)
        chars += c;
    for (char c = 'a'; c <= 'z'; ++c)
        chars += c;
    for (char c = 'A'; c <= 'Z'; ++c)
        chars += c;
    for (char c : chars) {
        if (!list.empty())
            list += ';';
        list += c;
    }
    const char* ranges[] = {"!-&", "(-+", "<->", "?-@", "[-^", "{-}"};
    for (const char* r : ranges)
        list += std::string(";") + r;
    while (list.size() < 200)
        list += ";.";
    list.resize(200);
    outFilter = "&\"" + list + "\"";
    outClass = "[0-9a-zA-Z!-&(-+<->?-@\\[-^{-}.]";
    outAlphabet = chars + "!#&+<?@[^{}.";
}

struct Run {
    double ours = 0, anchor = 0;
    uint64_t sink = 0;
};

// Our side: each keystroke typed through the mask into its text.
double TypeThroughMask(const VEntryFilterMask& inMask, const VString& inPlaceholder, const std::vector<char>& inKeys,
                       bool inPositional, uint64_t& ioSink)
{
    std::vector<VString> typed;
    for (char c : inKeys)
        typed.emplace_back(VString(std::string(1, c).c_str()));
    VString text = inPlaceholder;
    int32_t start = 0, end = inPositional ? 1 : 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kKeystrokes; ++i) {
        inMask.InsertText(text, start, end, typed[size_t(i) % typed.size()], 1);
        // A full entry starts again, as the next value typed would.
        if (inPositional ? start >= int32_t(text.GetLength()) : text.GetLength() >= 64) {
            ioSink += uint64_t(text[0]);
            text = inPlaceholder;
            start = 0;
            end = inPositional ? 1 : 0;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ioSink += uint64_t(text.GetLength());
    return seconds;
}

// The anchor: the same class tested on each keystroke by a regular
// expression compiled once.
double MatchEachKey(const std::regex& inClass, const std::vector<char>& inKeys, uint64_t& ioSink)
{
    std::vector<std::string> typed;
    for (char c : inKeys)
        typed.emplace_back(1, c);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kKeystrokes; ++i)
        ioSink += std::regex_match(typed[size_t(i) % typed.size()], inClass) ? 1 : 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Both sides in each iteration, so that load on the machine falls on
// both alike; the iteration time is ours.
template <class Ours, class Anchor>
void Measure(benchmark::State& ioState, Ours&& inOurs, Anchor&& inAnchor)
{
    Run run;
    for (auto _ : ioState) {
        run.anchor += inAnchor(run.sink);
        const double ours = inOurs(run.sink);
        run.ours += ours;
        ioState.SetIterationTime(ours);
    }
    const double iterations = double(ioState.iterations());
    const double ratio = run.anchor > 0 ? run.ours / run.anchor : 0;
    ioState.counters["ours_ms"] = benchmark::Counter(run.ours / iterations * 1e3);
    ioState.counters["anchor_ms"] = benchmark::Counter(run.anchor / iterations * 1e3);
    ioState.counters["ratio"] = ratio;
    ioState.counters["goal_ratio"] = ratio / 1.0;
    benchmark::DoNotOptimize(run.sink);
}

void BM_PositionalMaskKeystrokes(benchmark::State& state)
{
    VString placeholder;
    VRefPtr<VEntryFilterMask> mask = AdoptRef(VEntryFilterMask::Create(VString("&9###-##"), nullptr, placeholder, 2));
    const std::regex digits("[0-9]");
    const std::vector<char> keys = Keys("0123456789-");
    Measure(
        state, [&](uint64_t& ioSink) { return TypeThroughMask(*mask, placeholder, keys, true, ioSink); },
        [&](uint64_t& ioSink) { return MatchEachKey(digits, keys, ioSink); });
}
BENCHMARK(BM_PositionalMaskKeystrokes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FreeMaskQuotedListKeystrokes(benchmark::State& state)
{
    std::string filter, regexClass, alphabet;
    QuotedList(filter, regexClass, alphabet);
    VString placeholder;
    VRefPtr<VEntryFilterMask> mask =
        AdoptRef(VEntryFilterMask::Create(VString(filter.c_str()), nullptr, placeholder, 2));
    if (!mask->IsFree()) {
        state.SkipWithError("the quoted list did not compile to a free mask");
        return;
    }
    const std::regex listed(regexClass);
    const std::vector<char> keys = Keys(alphabet);
    Measure(
        state, [&](uint64_t& ioSink) { return TypeThroughMask(*mask, placeholder, keys, false, ioSink); },
        [&](uint64_t& ioSink) { return MatchEachKey(listed, keys, ioSink); });
}
BENCHMARK(BM_FreeMaskQuotedListKeystrokes)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}   // namespace

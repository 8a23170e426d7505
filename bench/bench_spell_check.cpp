// bench-libs: forms listbox database coreruntime interpreter language values opening methods resources platform_engine platform_gui platform_graphics platform_mac platform_core platform_ipc toolbox PkgConfig::SQLITE3 GTest::gtest hunspell-1.7 icuuc
// 1 MB of English text with 2% misspelled words checked with the en_US
// dictionary of hunspell-en-us: a method walks it with Spell check text,
// one call per misspelled word moving the position past it, against two
// anchors measured in the same run: a direct loop of Hunspell's C calls
// over the text's ICU word boundaries, and the `hunspell -l` program on the
// same text. Goals: at most 1.3 times the direct loop, and no slower than
// the program. Each row counts the misspelled words it found ("words").
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "platform/core/VJSONValue.h"
#include "platform/gui/VHunSpellCheckerClient.h"
#include "platform/gui/VSpellChecker.h"

void InstallFormRuntimeCommands();

namespace {

using namespace ovak;

constexpr const char* kDictionary = "/usr/share/hunspell/en_US";
constexpr size_t kTextBytes = 1 << 20;

// The text: common words, one in fifty misspelled by swapping two letters.
const std::string& Text()
{
    static const std::string text = [] {
        static const char* const kWords[] = {
            "the",      "quick",     "brown",     "fox",      "jumps",     "over",     "lazy",    "dog",     "and",
            "house",    "receive",   "garden",    "morning",  "evening",   "window",   "people",  "country", "between",
            "language", "database",  "record",    "method",   "window",    "letter",   "because", "through", "always",
            "question", "answer",    "number",    "picture",  "children",  "mountain", "river",   "weather", "kitchen",
            "yellow",   "beautiful", "important", "together", "different", "thought",  "around",  "should",  "family"};
        std::mt19937 random(7);
        std::string out;
        size_t count = 0;
        while (out.size() < kTextBytes) {
            std::string word = kWords[random() % (sizeof kWords / sizeof *kWords)];
            if (++count % 50 == 0 && word.size() > 3)
                std::swap(word[1], word[2]);   // "huose", "qiuck"
            out += word;
            out += count % 12 == 0 ? ".\n" : " ";   // sentences, one a line
        }
        return out;
    }();
    return text;
}

std::u16string Text16()
{
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(Text());
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), size_t(text.length()));
}

// The checker's folders: the system's dictionary as the application's.
struct BenchFolders : ISpellChecker_ApplicationIntf {
    BenchFolders()
    {
        fRoot = std::filesystem::temp_directory_path() / ("ovak-bench-spell-" + std::to_string(::getpid()));
        const auto folder = fRoot / "SpellCheck/Hunspell";
        std::filesystem::create_directories(folder);
        std::error_code err;
        std::filesystem::create_symlink(std::string(kDictionary) + ".aff", folder / "en_US.aff", err);
        std::filesystem::create_symlink(std::string(kDictionary) + ".dic", folder / "en_US.dic", err);
    }
    ~BenchFolders() override
    {
        std::error_code err;
        std::filesystem::remove_all(fRoot, err);
    }
    VString GetDBResourcePath() override { return VString(); }
    VString GetApplicationResourcePath() override { return VString(fRoot.c_str()); }
    VString GetUserFolderPath() override { return VString(); }
    std::filesystem::path fRoot;
};

void BM_SpellCheckText_Method(benchmark::State& state)
{
    InstallFormRuntimeCommands();
    BenchFolders folders;
    VSpellChecker& checker = VSpellChecker::Get();
    checker.Reset();
    checker.SetApplicationIntf(&folders);
    checker.SetHunSpellClientCreator(&VHunSpellCheckerClient::Create);
    if (!checker.SetDictionaryName(VString("en_US"))) {
        state.SkipWithError("the en_US dictionary of hunspell-en-us is missing");
        return;
    }
    interp_test::Harness harness;
    const std::u16string text = Text16();
    (void)harness.SetJSONValue("vText",
                               VJSONValue(VString(reinterpret_cast<const UniChar*>(text.data()), VIndex(text.size()))));
    const std::string walk =
        "vWords:=0\nvPos:=1\nvDone:=False\nWhile (Not(vDone))\n"
        "Spell check text(vText;vStart;vLength;vPos)\n"
        "If (OK=1)\nvDone:=True\nElse\nvWords:=vWords+1\nvPos:=vStart+vLength\nEnd if\nEnd while\n";
    double words = 0;
    for (auto _ : state) {
        // A new text each time: the engine checks it once, then walks it.
        (void)harness.Run("vText:=vText+\" \"\n");
        (void)harness.Run(walk);
        words = harness.Real("vWords");
    }
    state.counters["words"] = words;
    checker.Reset();
}
BENCHMARK(BM_SpellCheckText_Method)->Unit(benchmark::kMillisecond)->Iterations(3);
// The same walk again as the row compared with the program.
BENCHMARK(BM_SpellCheckText_Method)
    ->Name("BM_SpellCheckText_MethodVsProgram")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_DirectHunspell_Loop(benchmark::State& state)
{
    Hunhandle* handle =
        Hunspell_create((std::string(kDictionary) + ".aff").c_str(), (std::string(kDictionary) + ".dic").c_str());
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(Text());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(icu::Locale("en_US"), status));
    double found = 0;
    for (auto _ : state) {
        found = 0;
        words->setText(text);
        std::string word;
        for (int32_t start = words->first(), end = words->next(); end != icu::BreakIterator::DONE;
             start = end, end = words->next()) {
            if (words->getRuleStatus() < UBRK_WORD_LETTER)
                continue;   // spaces and punctuation
            word.clear();
            text.tempSubStringBetween(start, end).toUTF8String(word);
            if (Hunspell_spell(handle, word.c_str()) == 0)
                ++found;
        }
    }
    state.counters["words"] = found;
    Hunspell_destroy(handle);
}
BENCHMARK(BM_DirectHunspell_Loop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HunspellProgram(benchmark::State& state)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ovak-bench-spell-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << Text();
    const std::string command = "hunspell -l -d " + std::string(kDictionary) + " < " + file.string();
    double found = 0;
    for (auto _ : state) {
        found = 0;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("the hunspell program cannot be started");
            break;
        }
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
            ++found;
        if (::pclose(pipe) != 0) {
            state.SkipWithError("the hunspell program (Debian package hunspell) is missing");
            break;
        }
    }
    state.counters["words"] = found;
    std::error_code err;
    std::filesystem::remove(file, err);
}
BENCHMARK(BM_HunspellProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

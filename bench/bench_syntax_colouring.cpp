// bench-libs: methods opening database interpreter language values prefs project platform_engine platform_graphics platform_mac platform_core platform_ipc toolbox GTest::gtest
// Colouring a 10,000-line method in the headless method editor, once whole
// and then one changed line at a time, against the anchor: tokenizing the
// same lines with the line tokenizer alone (one tokenizer, reused).
// Goals: the whole colouring at most 1.5 times the anchor; one changed
// line under 1 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/methods/syntax/SyntaxTestSupport.cpp"
#include "language/tokenizer/VLineTokenizer.h"

namespace {

using namespace ovak;

constexpr int kLines = 10000;

// A method of blocks, assignments, calls, strings, comments and members.
std::vector<std::string> MethodLines()
{
    const char* const kinds[] = {
        "If ($count>10)",
        "  $total:=$total+[Employees]Number*2",
        "  // the running total of the invoice lines",
        "  $name:=Substring($text;1;Length($text)-1)+\"suffix\"",
        "  For ($i;1;$count)",
        "    $o.values.push($i)",
        "  End for",
        "Else",
        "  Select all records([Employees])",
        "End if",
    };
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i)
        lines.emplace_back(kinds[i % 10]);
    return lines;
}

std::string Joined(const std::vector<std::string>& inLines)
{
    std::string text;
    for (const std::string& line : inLines)
        text += line + "\n";
    return text;
}

syntax_test::TestDatabase& Database()
{
    static syntax_test::TestDatabase sDatabase;
    return sDatabase;
}

void BM_TokenizeLines(benchmark::State& state)
{
    const std::vector<std::string> lines = MethodLines();
    std::vector<VString> texts(lines.begin(), lines.end());
    for (VString& t : texts)
        t = VString(t.ToStdString().c_str());
    CParser parser(true, Database().Get(), false, VLegacyLanguage::GetCurrent(), CParser::kObjectSyntaxFromDatabase);
    for (auto _ : state) {
        int64_t tokens = 0;
        for (const VString& text : texts) {
            (void)parser.Parse(nullptr, text, false, nullptr);
            tokens += parser.CountTokens();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_TokenizeLines)->Unit(benchmark::kMillisecond);

void BM_ColourMethod(benchmark::State& state)
{
    const std::string text = Joined(MethodLines());
    VLegacyLanguageSyntax syntax;
    auto document = syntax_test::MakeDocument(syntax, Database().Get(), "");
    const VString method(text.c_str());
    for (auto _ : state)
        document->SetText(method);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ColourMethod)->Unit(benchmark::kMillisecond);

void BM_ColourOneChangedLine(benchmark::State& state)
{
    const std::string text = Joined(MethodLines());
    VLegacyLanguageSyntax syntax;
    auto document = syntax_test::MakeDocument(syntax, Database().Get(), text);
    const VString edits[2] = {VString("  $total:=$total+[Employees]Number*3"),
                              VString("  $total:=$total+[Employees]Number*2")};
    int n = 0;
    for (auto _ : state) {
        document->SetLineText(5001, edits[n & 1]);
        ++n;
    }
}
BENCHMARK(BM_ColourOneChangedLine)->Unit(benchmark::kMicrosecond);

}   // namespace

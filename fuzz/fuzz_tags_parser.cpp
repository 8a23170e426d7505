// fuzz-libs: ovak_interp_harness web coreruntime interpreter language opening values platform_core toolbox
// Random pages through the tags parser of a process of the interpreter
// harness: no crash, and never more than 65 passes. Tags that would run
// code or methods, and loop arguments (which may loop without end by
// design), are turned into harmless forms first: loops then run over a
// small array.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "web/V8ZTagsParser.h"

using namespace ovak;

namespace {

size_t FindNoCase(const std::string& inText, const std::string& inLowerPattern, size_t inFrom)
{
    for (size_t at = inFrom; at + inLowerPattern.size() <= inText.size(); ++at) {
        size_t k = 0;
        while (k < inLowerPattern.size() &&
               std::tolower(static_cast<unsigned char>(inText[at + k])) == inLowerPattern[k])
            ++k;
        if (k == inLowerPattern.size())
            return at;
    }
    return std::string::npos;
}

std::string Harmless(const uint8_t* inData, size_t inSize)
{
    std::string text(reinterpret_cast<const char*>(inData), inSize);
    // Tags of code and methods lose their names (letters in any case).
    for (const char* name : {"8zcode", "8zaction", "8zscript"})
        for (size_t at = 0; (at = FindNoCase(text, name, at)) != std::string::npos;)
            text[at++] = '_';
    // Every loop runs over the array aFuzz.
    for (size_t at = 0; (at = FindNoCase(text, "8zloop ", at)) != std::string::npos;) {
        at += 7;
        const size_t end = text.find("-->", at);
        text.replace(at, end == std::string::npos ? text.size() - at : end - at, "aFuzz");
    }
    return text;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    // One harness for every input, disposed at exit with the values of its
    // process: a value cell keeps its pointers at unaligned offsets, where
    // the leak check does not look, so a value left alive reads as a leak.
    static interp_test::Harness sHarnessObject;
    static interp_test::Harness* sHarness = [] {
        (void)sHarnessObject.Run("Declare longint array(aFuzz;3)\nvA:=\"<!--8ZVAR 1-->\"\nvB:=True");
        return &sHarnessObject;
    }();
    VString page;
    page.FromStdString(Harmless(inData, inSize));
    V8ZTagsParser parser(&sHarness->Context(), std::string(), false, nullptr);
    VString result;
    (void)parser.Parse(page, result);
    if (parser.GetPassCount() > V8ZTagsParser::kMaxPasses)
        std::abort();
    return 0;
}

// fuzz-libs: language database opening values platform_mac platform_core toolbox
// Feeds arbitrary UTF-16 lines (hidden blocks, unterminated constants and
// comments, stray operators) to the line tokenizer, renders the tokens back
// and tokenizes the rendered text again: nothing may read outside the line.
#include <cstddef>
#include <cstdint>

#include "database/V8ZDatabase.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    static ovak::V8ZDatabase database;
    BGString line;
    line.AssignCopy(int(inSize / 2), reinterpret_cast<const unsigned short*>(inData));
    CParser parser(true, &database, false, nullptr, CParser::kObjectSyntaxFromDatabase);
    (void)parser.Parse(nullptr, line, false, nullptr);
    calcrec** formula = parser.CreateFormula();
    CTokens2Text renderer(formula, nullptr, false, true, true, nullptr);
    ovak::VString text;
    renderer.GetText(text);
    (void)parser.Parse(nullptr, text, false, nullptr);
    DisposeFormula(formula);
    return 0;
}

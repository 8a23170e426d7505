// fuzz-libs: language database opening values platform_mac platform_core toolbox
// Parses hostile token lines: the bytes are read as a packed tokenized
// method and, failing that, as a stream of token kinds with small payloads;
// the grammar must end in a tree or a clean failure, and every tree is
// transformed and rendered back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "language/parser/V8ZObjectSyntaxTransform.h"
#include "language/parser/V8ZParser.h"
#include "language/tokens/V8ZTokens.h"

namespace {

void Exercise(V8ZParser* inParser, V8ZParseTreeNode* inRoot, unsigned long inLineCount)
{
    if (inRoot == nullptr)
        return;
    V8ZTokens* out = inParser->CreateTokens(inRoot, inLineCount);
    if (out != nullptr)
        out->Release();
    V8ZObjectSyntaxToCommandsTransform transform(inParser->GetConfig(), inLineCount);
    (void)transform(&inRoot);
    out = inParser->CreateTokens(inRoot, inLineCount);
    if (out != nullptr)
        out->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    V8ZParser* parser = V8ZParser::CreateParser(nullptr, false);
    short error = 0;
    if (V8ZTokens* method = V8ZTokens::CreateTokens(inData, inSize, &error)) {
        Exercise(parser, parser->Parse(method), (unsigned long)method->GetCount());
        method->Release();
    }
    // Each byte pair is a token: a kind (0 to 52) and a first payload byte.
    std::vector<champoper> tokens;
    for (size_t i = 0; i + 1 < inSize && tokens.size() < 4096; i += 2) {
        champoper t;
        std::memset(&t, 0, sizeof t);
        t.kind = uint8_t(inData[i] % 53);
        t.payload[0] = inData[i + 1];
        if (t.kind == tokenMember || t.kind == localvar)
            t.payload[0] = inData[i + 1] % 4;   // short names whose bytes are zero
        tokens.push_back(t);
    }
    champoper eol;
    std::memset(&eol, 0, sizeof eol);
    eol.kind = plusrien;
    tokens.push_back(eol);
    for (int start : {kTermStartMethod, kTermStartLine}) {
        auto* config = new V8ZParserConfig(tokens, nullptr, start);
        const int result = yyparse(config);
        if (result == 0 && config->fRoot != nullptr) {
            unsigned long position = 0;
            std::vector<champoper> out;
            V8ZParser::ToTokenList(config->fRoot, out, position, start == kTermStartLine, false, true, config);
        }
        delete config;
    }
    parser->SetDeleteOnRelease(true);
    parser->Release();
    return 0;
}

// A small tool: prints the tokens of each line given on the command line
// (or read from standard input) and the line rendered back, with the
// English-US language read from the application's prototype file.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "language/tokenizer/VTokensToText.h"
#include "opening/localization/V8ZLocalizationManager.h"

using namespace ovak;

namespace {

// Sends lines through a single parser and prints each stage: the parse result, the tokens with
// their ranges and kinds, then the text rebuilt from the formula made of those tokens. main
// installs the host callbacks before it creates and initialises the language, which the parser and
// the renderer then share. Lines come from the arguments if there are any, otherwise from standard
// input until it ends.
class Localization : public V8ZLocalizationManager {
public:
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        // List 4 gets 60 identical entries; another list comes back empty, and the return value
        // reports that as a failure.
        outStrings.assign(inList == 4 ? 60 : 0, VString("Theme"));
        return !outStrings.empty();
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        // Indexes count from 1 and the table from 0: index 1 reads entry 0, and kKeywordCount is
        // the last index accepted.
        if (inList != 34 || inIndex < 1 || inIndex > VLegacyLanguage::kKeywordCount)
            return false;
        outText = VLegacyLanguage::kEnglishKeywords[inIndex - 1];
        return true;
    }
};

Localization sLocalization;

void PrintLine(CParser& inParser, VLegacyLanguage* inLanguage, const std::string& inLine)
{
    int32_t result = inParser.Parse(nullptr, VString(inLine.c_str()), false, nullptr);
    std::printf("line: %s\nresult: %d\n", inLine.c_str(), result);
    for (int i = 0; i < inParser.CountTokens(); ++i) {
        const CToken* token = inParser.GetTokenByID(i);
        VString text;
        CTokens2Text::ChampOperToString(nullptr, token->fToken, text, 0, nullptr, inLanguage);
        std::printf("  [%d..%d) kind %d sub %d  %s\n", token->fStart, token->fEnd, token->fToken.kind,
                    token->fToken.subKind, text.ToStdString().c_str());
    }
    calcrec** formula = inParser.CreateFormula();
    CTokens2Text renderer(formula, nullptr, false, false, false, inLanguage);
    VString rendered;
    renderer.GetText(rendered);
    std::printf("rendered: %s\n", rendered.ToStdString().c_str());
    // The formula is released by hand, after GetText, because the renderer was built on it.
    DisposeFormula(formula);
}

}  // namespace

int main(int argc, char** argv)
{
    VLanguageHost host;
    host.fGetResourcesFolder = [](VFilePath& outPath) {
        outPath = VFilePath(VString(OVAK_TOOL_RESOURCES));
        return true;
    };
    host.fGetApplicationLocalizationManager = [] { return static_cast<ILanguageLocalization*>(&sLocalization); };
    VLanguage_SetHost(host);
    VLegacyLanguage language;
    // A failed load is just a warning: the lines are still parsed with the same language object.
    if (!language.Init(&sLocalization, true))
        std::fprintf(stderr, "the language definition did not load; names resolve as variables\n");
    V8ZDatabase database;
    CParser parser(true, &database, false, &language, CParser::kObjectSyntaxFromDatabase);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            PrintLine(parser, &language, argv[i]);
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line))
        PrintLine(parser, &language, line);
    return 0;
}

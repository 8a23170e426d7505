// Test support for the line tokenizer: the English-US language definition
// read from the application's prototype file, and a database fake with
// methods, plug-in commands and constants of its own (no tables).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/tokens/TokenFormat.h"

namespace tokz_test {

// The shared English-US definition, built once.
ovak::VLegacyLanguage* EnglishLanguage();
// The same definition in another dialect: dates, times and reals take the
// forms of the current international settings.
ovak::VLegacyLanguage* LocalLanguage();
// The string list of the line-check messages; the test localization answers
// "line error <index>".
constexpr int kLineErrorList = 872;

class FakeDatabase : public ovak::V8ZDatabase {
public:
    bool fDotSyntax = true;
    std::map<std::string, bool> fMethods;   // name -> visible
    bool WithDotSyntax() const override { return fDotSyntax; }
    ovak::VMethodInfo* RetainRunnableMethodInfo(const ovak::VString& inName) const override;
};

// Tokens of one line, read back from the formula the parser built.
std::vector<champoper> Tokenize(CParser& ioParser, const std::string& inLine, int32_t* outResult = nullptr,
                                ACommandEnabler* inFilter = nullptr);
std::string Render(const std::vector<champoper>& inTokens, bool inWithTokens = false);
std::string TokenText(const champoper& inToken, int inOffset);

}  // namespace tokz_test

// Test support for the line tokenizer: the English-US language definition
// read from the application's prototype file, and a database fake with
// methods, plug-in commands and constants of its own (no tables).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {
class V8ZDatabase;
}  // namespace ovak

namespace tokz_test {

// The shared English-US definition, built once.
ovak::VLegacyLanguage* EnglishLanguage();
// The same definition in another dialect: dates, times and reals take the
// forms of the current international settings.
ovak::VLegacyLanguage* LocalLanguage();
// The string list of the line-check messages; the test localization answers
// "line error <index>".
constexpr int kLineErrorList = 872;

// A database for the parser: the dot syntax on or off, and the project
// methods it knows with their visibility. The database object itself is
// defined in TokenizerTestSupport.cpp; Get gives it to the calls.
class FakeDatabase {
public:
    FakeDatabase();
    ~FakeDatabase();
    FakeDatabase(const FakeDatabase&) = delete;
    FakeDatabase& operator=(const FakeDatabase&) = delete;

    ovak::V8ZDatabase* Get() const;
    void SetDotSyntax(bool inDotSyntax);
    void SetMethods(std::map<std::string, bool> inMethods);   // name -> visible

private:
    class Object;
    std::unique_ptr<Object> fObject;
};

// Tokens of one line, read back from the formula the parser built.
std::vector<champoper> Tokenize(CParser& ioParser, const std::string& inLine, int32_t* outResult = nullptr,
                                ACommandEnabler* inFilter = nullptr);
std::string Render(const std::vector<champoper>& inTokens, bool inWithTokens = false);
std::string TokenText(const champoper& inToken, int inOffset);

}  // namespace tokz_test

// Helpers shared by the files of the syntax service: text helpers for
// statements split by the continuation character, and the service's
// tokenizers, kept between calls so that colouring a line does not build
// a tokenizer each time.
#pragma once

#include <memory>
#include <vector>

#include "language/tokenizer/VLineTokenizer.h"
#include "platform/core/VString.h"
#include "values/BGString.h"

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;

namespace syntax_detail {

BGString ToBG(const VString& inText);
bool EndsWithContinuation(const VString& inText);
VString WithoutContinuation(const VString& inText);
// Line kinds that head a foldable block.
bool IsBlockHead(int32_t inKind);
// Tokenizes a text as one line.
int32_t Parse(CParser& inParser, const VDB8ZTableProxy* inTable, const VString& inText);
// A 16-bit number of a token's payload (a command or parameter number).
int16_t TokenShort(const champoper& inToken, int inOffset);
// The name a variable, method or member token carries.
VString TokenName(const champoper& inToken);
// The tokens of one stored line, comments included.
std::vector<champoper> LineTokens(calcrec** inLine);

// One language tokenizer and one SQL tokenizer, rebuilt when the database
// or the current language changes. Each returns its tokenizer at block
// comment level 0.
class VParserCache {
public:
    VParserCache();
    ~VParserCache();
    VParserCache(const VParserCache&) = delete;
    VParserCache& operator=(const VParserCache&) = delete;

    CParser& Language(V8ZDatabase* inDatabase);
    CParser& SQL(V8ZDatabase* inDatabase);

private:
    std::unique_ptr<CParser> fLanguage;
    V8ZDatabase* fLanguageDatabase = nullptr;
    VLegacyLanguage* fLanguageOwner = nullptr;
    std::unique_ptr<CParser> fSQL;
    V8ZDatabase* fSQLDatabase = nullptr;
    VLegacyLanguage* fSQLOwner = nullptr;
};

}   // namespace syntax_detail
}   // namespace ovak

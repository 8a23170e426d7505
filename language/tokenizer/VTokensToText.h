// Tokens back to text: CTokens2Text renders one tokenized line as source
// text of the language (the inverse of the line tokenizer), with numbered
// forms on request and line continuations; the constant formatters give the
// text of literals, and Oper2Style the editor's syntax style of a token.
// Thread rule: a renderer is used by one thread; it only reads the shared
// language definition, the structure and the constants.
#pragma once

#include "values/tokens/TokenFormat.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VStr.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}  // namespace ovak

class CTokens2Text : public ovak::VObject {
public:
    enum : unsigned int {
        kOptionCommentWritten = 2,
        kOptionWithTokens = 4,
        kOptionVirtualStructure = 8,
        kOptionContinuations = 16,
    };

    CTokens2Text(calcrec** inFormula, const ovak::VDB8ZTableProxy* inTable, bool inUnused, bool inWithTokens,
                 bool inWithContinuations, ovak::VLegacyLanguage* inLanguage);
    ~CTokens2Text() override = default;

    void GetText(ovak::VString& outText);
    void Compute();
    void SetVirtualStructMode(bool inOn);
    void SetPrefix(const ovak::VString& inPrefix) { fPrefix = inPrefix; }
    void ChampOperToString(const champoper& inToken, const champoper& inPrevious);

    static void ChampOperToString(const ovak::VDB8ZTableProxy* inTable, const champoper& inToken, ovak::VString& ioOut,
                                  unsigned int inOptions, const champoper* inPrevious, ovak::VLegacyLanguage* inLanguage);
    static void InsertString(const unsigned char* inTokenString, ovak::VString& ioOut);
    static int Oper2Style(ovak::V8ZDatabase* inDatabase, const champoper& inToken, const champoper* inNext,
                          const champoper* inPrevious);

private:
    void InitFirstOper();

    ovak::VStr<255> fText;
    ovak::VStr<31> fPrefix;
    calcrec** fFormula;
    const ovak::VDB8ZTableProxy* fTable;
    unsigned int fOptions;
    bool fComputed = false;
    uint8_t fFirstKind = plusrien;
    ovak::VLegacyLanguage* fLanguage;
};

void FormatConstantData(const champoper& inToken, ovak::VString& outText, ovak::VLegacyLanguage* inLanguage);
void FormatConstantString(const unsigned char* inTokenString, ovak::VString& outText);
void GetFieldNameWithCy(const champoper* inToken, const ovak::VDB8ZTableProxy* inTable, ovak::VString& outName);
void GetVirtualFieldNameWithCy(const champoper* inToken, const ovak::VDB8ZTableProxy* inTable, ovak::VString& outName,
                               bool inForCode);

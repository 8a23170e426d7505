// The line tokenizer: CParser turns one line of source text of the language
// into tokens, read character by character through CLex, and hands every
// name to identifier resolution (VIdentifierResolver.cpp). Every token goes
// into a formula builder (the tokenized line) and into a token array that
// keeps where its text lies in the line. CSQLParser tokenizes the lines
// inside an SQL block.
// Thread rule: a parser, its reader and its tokens belong to one thread at
// a time; the language definition and the database are only read.
#pragma once

#include <deque>
#include <vector>

#include "values/tokens/TokenFormat.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VArray.h"
#include "toolbox/VArrayValue.h"
#include "values/BGString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}  // namespace ovak
class ACommandEnabler;

// The character reader of one Parse call.
class CLex : public ovak::VObject {
public:
    // inObjectSyntax: whether the dot (object) syntax is on for this line,
    // as the parser decides it (its override, else the database setting).
    CLex(const BGString& inText, ovak::V8ZDatabase* inDatabase, bool inObjectSyntax);
    ~CLex() override = default;

    // Contexts of the object syntax.
    enum : int32_t { kContextStringChar = 0, kContextSubscript = 1, kContextMember = 2 };

    int GetChar(unsigned short* outChar, int inSkip) const;
    bool NextChar(unsigned short* outChar);
    bool NextTokenChar(unsigned short* outChar);
    unsigned short ToMacTokenChar(unsigned short inChar);
    void Forward(int inCount);
    bool IsIdentifierSeparator(unsigned short inChar, int inOffset) const;
    int AcceptTableOrSbscript() const;

    int GetPosition() const { return fPosition; }
    void SetPosition(int inPosition) { fPosition = inPosition; }
    bool AtEnd() const;
    const BGString& GetText() const { return fText; }
    bool WithObjectSyntax() const { return fObjectSyntax; }
    bool WithUnicodeTokens() const { return fUnicodeTokens; }

    void PushContext(int32_t inContext) { fContexts.push_back(inContext); }
    void PopContext() { if (!fContexts.empty()) fContexts.pop_back(); }
    bool HasContext() const { return !fContexts.empty(); }
    int32_t TopContext() const { return fContexts.empty() ? -1 : fContexts.back(); }

    // The kinds of the last two stored tokens.
    void NoteKind(uint8_t inKind);
    uint8_t LastKind() const { return fLastKinds[fLastIndex]; }
    uint8_t KindBeforeLast() const { return fLastKinds[1 - fLastIndex]; }

private:
    BGString fText;
    int fPosition = 0;
    ovak::V8ZDatabase* fDatabase;
    std::deque<int32_t> fContexts;
    uint8_t fLastKinds[2] = {plusrien, plusrien};
    int fLastIndex = 0;
    bool fObjectSyntax;
    bool fUnicodeTokens;
};

class CToken : public ovak::VObject {
public:
    CToken(int32_t inStart, int32_t inEnd, int32_t inTrimmedEnd, const champoper& inToken)
        : fStart(inStart), fEnd(inEnd), fTrimmedEnd(inTrimmedEnd), fToken(inToken) {}
    ~CToken() override = default;

    int32_t fStart;
    int32_t fEnd;
    int32_t fTrimmedEnd;
    champoper fToken;
};

class CTokenArray : public ovak::VObject {
public:
    CTokenArray() = default;
    ~CTokenArray() override { Clear(); }
    CTokenArray(const CTokenArray&) = delete;
    CTokenArray& operator=(const CTokenArray&) = delete;

    void Clear();
    void Append(CToken* inToken) { fTokens.push_back(inToken); }
    int GetCount() const { return int(fTokens.size()); }
    CToken* Get(int inIndex) const
    {
        return inIndex >= 0 && inIndex < GetCount() ? fTokens[size_t(inIndex)] : nullptr;
    }

private:
    std::vector<CToken*> fTokens;
};

class CParser : public ovak::VObject {
public:
    enum OverrideObjectSyntax { kObjectSyntaxFromDatabase = 0, kObjectSyntaxOn = 1, kObjectSyntaxOff = 2 };
    // Result codes of Parse.
    // kParseLineTooLong: the tokens of the line pass what one stored line
    // holds; the line is then one error token, never a shortened line.
    enum : int32_t { kParseOK = 0, kParseBadTableReference = 2, kParseNameRefused = 3, kParseLineTooLong = 4 };

    CParser(bool inShowInvisibleMethods, ovak::V8ZDatabase* inDatabase, bool inVirtualStructure,
            ovak::VLegacyLanguage* inLanguage, OverrideObjectSyntax inOverride);
    ~CParser() override;
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    virtual void ForceFullyQualified() { fForceFullyQualified = true; }
    virtual int32_t Parse(const ovak::VDB8ZTableProxy* inTable, const ovak::VString& inLine, bool inOption,
                          ACommandEnabler* inFilter);
    virtual int32_t Parse(const ovak::VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption,
                          ACommandEnabler* inFilter);
    virtual int LevelChange(int inWhich) const;
    virtual int16_t CountTokens() const { return int16_t(fTokens.GetCount()); }
    virtual int GetTokenByPos(int inPosition, bool inExact) const;
    virtual const CTokenArray& GetTokenArray() const { return fTokens; }
    virtual void SetVirtualStructMode(bool inOn) { fVirtualStructure = inOn; }
    virtual bool ValidIdentifier(const BGString& inText);

    const CToken* GetTokenByID(int inIndex) const { return fTokens.Get(inIndex); }

    // The tokenized line of the last Parse (a new formula owned by the caller).
    calcrec** CreateFormula() const { return fBuilder.Create(); }
    const V8ZFormulaBuilder& GetFormulaBuilder() const { return fBuilder; }
    const ovak::VString& GetLineAsRead() const { return fLineAsRead; }
    int32_t GetResult() const { return fResult; }
    int32_t GetBlockCommentDepth() const { return fBlockCommentDepth; }
    // The depth a line starts with when a block comment goes on from the
    // line before (text-to-formula hands it from line to line).
    void SetBlockCommentDepth(int32_t inDepth) { fBlockCommentDepth = inDepth; }
    void SetActionMethodsOnly(bool inOn) { fActionMethodsOnly = inOn; }
    ovak::VLegacyLanguage* GetLanguage() const { return fLanguage; }

    // Line checks and line edits of the last parsed line (VLineChecks.cpp).
    // -1 when the line has no error, 0 when it has one; outText receives the
    // message, or with inWantPrototype the prototype help of the command
    // call open at inPosition.
    virtual int CheckLineError(ovak::VString* outText, int inPosition, bool* outIsPrototype, bool inWantPrototype);
    // The kind of the first token, plusrien for an empty line.
    virtual uint8_t FirstOperKind();
    // Whether the first token opens a block that can be folded.
    virtual bool CanExpand();
    // The line with the two sides of its first ":=" exchanged; outText is
    // left as it was when there is no ":=" or the line begins with it.
    virtual void SwapAssignment(ovak::VString& outText) const;
    // Marks the tokens after which a physical line ends and rebuilds the
    // formula; the number of indexes that repeat the valid one before.
    int SetLineBreaks(const ovak::VArrayWord& inIndexes);
    // The line as read, or with inRetokenize the text rendered from its tokens.
    virtual void Retokenise(ovak::VString& outText, int* inUnused, bool inRetokenize, bool inUnused2,
                            bool inWithTokens);

    // Token storing, shared by the tokenizer and identifier resolution.
    void StoreChampOper(const champoper* inToken);
    void StoreSingleOper(char inKind);
    void StoreOperation(unsigned char inCode);
    void StoreChampOperVString(unsigned char inKind, const ovak::VString& inText, bool inLineBreak,
                               bool inInBlockComment);
    void StoreSQL_Or_Comment(unsigned char inKind);

protected:
    // Prepares a Parse (step 1): returns false when no reader could be made.
    void _BeginParse(const ovak::VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption,
                     ACommandEnabler* inFilter);
    void _EndParse();
    // The object syntax of this parser's lines: its override, else the
    // database's setting (a parse without database keeps it on).
    bool _WithObjectSyntax() const;
    // Makes the line one error token when its tokens did not fit.
    void _RefuseLongLine();

    // Readers of this tokenizer.
    void StoreStringConstant();
    void StoreDateConstant();
    void StoreTimeConstant();
    void StoreExternal();
    void StoreObjectMember();
    bool TryParseEcmaId(unsigned short inFirst);
    int GetOperFromString(unsigned short inChar);
    void _CommentMode(unsigned short inFirst);
    void _StoreError(const ovak::VString& inText, int inMaxBytes);

    // Identifier resolution.
    void StoreIdentifier(unsigned short inFirst);
    void GuessIdentifier(const ovak::VString& inName, champoper* outToken);
    bool GetFieldReference(const ovak::VString& inName, short* outTable, short* outField);
    bool GetCurrentTableFieldReference(const ovak::VString& inName, short* outTable, short* outField);
    short FindCrit(const ovak::VString& inName, short inTable) const;
    short FindName(const ovak::VString& inName) const;
    bool IsSQLIdentifier(const ovak::VString& inName, unsigned char& outKind, short* outLength) const;
    bool ParseTokenInIdentifier(const ovak::VString& inName, champoper* outToken);
    bool _IsNumericStart(unsigned short inChar) const;

    ACommandEnabler* fFilter = nullptr;
    BGString fSourceLine;
    ovak::VString fLineAsRead;
    const ovak::VDB8ZTableProxy* fTable = nullptr;
    V8ZFormulaBuilder fBuilder;
    bool fOption = false;
    CLex* fLex = nullptr;
    int32_t fResult = 0;
    CTokenArray fTokens;
    int fTokenStart = 0;
    ovak::VLegacyLanguage* fLanguage;
    OverrideObjectSyntax fObjectSyntaxOverride;
    bool fUnicodeTokens;
    int32_t fBlockCommentDepth = 0;
    ovak::V8ZDatabase* fDatabase;
    bool fVirtualStructure;
    bool fShowInvisibleMethods;
    bool fForceFullyQualified = false;
    bool fActionMethodsOnly = false;
    bool fLineTooLong = false;   // a token of this line did not fit in the builder
};

class CSQLParser : public CParser {
public:
    CSQLParser(bool inShowInvisibleMethods, ovak::V8ZDatabase* inDatabase, ovak::VLegacyLanguage* inLanguage);
    int32_t Parse(const ovak::VDB8ZTableProxy* inTable, const ovak::VString& inLine, bool inOption,
                  ACommandEnabler* inFilter) override;
    int32_t Parse(const ovak::VDB8ZTableProxy* inTable, const BGString& inLine, bool inOption,
                  ACommandEnabler* inFilter) override;
};

// Whether a text is a number as names that begin with a digit are read.
bool ValidStringNumber(const ovak::VString& inText, bool inAllowHex);
// The same test on the open application database for callers without a parser.
bool ValidIdentifier(const ovak::VString& inText);

// The expression evaluator (calculLink): reads the tokens of one formula
// strictly from left to right — no operator precedence, only parentheses
// group — reading variables, array elements, characters of texts and
// parameters, calling commands and project methods, and combining each
// operand with the accumulated value through do_oper. Execute runs a whole
// statement line: an assignment or an expression evaluated for its effect.
// Thread rule: lives on the stack of the process that evaluates.
#pragma once

#include <cstdint>
#include <vector>

#include "interpreter/VCalcBlock.h"
#include "language/tokens/TokenFormat.h"
#include "values/ChampVar.h"

class VDBLanguageContext_interpreted;
struct cctLink;

class calculLink {
public:
    calculLink(cctLink* inLink, calcrec** inFormula, short inStart = 0);
    calculLink(VDBLanguageContext_interpreted* inContext, calcblock* inBlock, calcrec** inFormula);

    // Runs the formula as a statement; outResult (may be null) receives the
    // value of an expression statement.
    void Execute(champvar_template<256>* outResult);
    // Evaluates one expression from the current position up to ")", ";",
    // "}", "]]" or the end; the stopping token stays current.
    void calcul_subexpress(champvar_template<256>* outResult);

    short GetPosition() const { return fPosition; }
    const champoper* GetToken() const { return fToken; }

private:
    bool Failed() const;
    void syntax(int inNumber);
    void Next();
    uint8_t PeekKind() const;

    bool ReadOperand(champvar_template<256>* outValue);
    void ReadConstant(const champoper* inToken, champvar_template<256>* outValue);
    void ReadVariable(const champoper* inToken, champvar_template<256>* outValue);
    void ReadParameter(const champoper* inToken, champvar_template<256>* outValue);
    void ApplyCharacterReference(champvar_template<256>* ioValue);
    bool ReadIndex(int32_t* outIndex);
    void CallCommand(const champoper* inToken, champvar_template<256>* outResult);
    // Walks the command's prototype over the arguments after its token,
    // filling the slots (owned value cells or reference cells); false with
    // the syntax error raised when they do not fit.
    [[nodiscard]] bool BindCommandArguments(int16_t inNumber, std::vector<champvar_template<256>>& ioSlots,
                                            std::vector<bool>& ioOwned);
    // True when the next token is a method parameter usable as a reference
    // (copied into out); the position moves past it only then.
    [[nodiscard]] bool ParseParameter(int inCommand, champoper* out);
    // Raises error 59: no parameter type tried at this position fits.
    void errsyntax(const std::vector<uint8_t>& inTried);
    void CallProjectMethod(const champoper* inToken, champvar_template<256>* outResult);
    void Assign();

    VDBLanguageContext_interpreted* fContext;
    calcblock* fBlock;
    calcrec** fFormula;
    short fPosition;
    const champoper* fToken;
};

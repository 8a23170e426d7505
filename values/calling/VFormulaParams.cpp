// Formula parameters: the three positions a formula argument occupies and
// the copy of its tokens into a formula of its own.
#include "values/calling/VFormulaParams.h"

#include <cstring>

#include "language/tokens/V8ZFormulaBuilder.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

void MakeFormulaParam(calcrec** inCode, short inOffset, champvar_template<256>* outCode,
                      champvar_template<256>* outOffset)
{
    std::memset(outCode, 0, sizeof *outCode);
    outCode->fKind = kFormulaParamCodeKind;
    outCode->fSpare = kParamMode_Reference;
    std::memcpy(outCode->fPayload, &inCode, sizeof inCode);
    std::memset(outOffset, 0, sizeof *outOffset);
    outOffset->fKind = CV_Long;
    cv_Set(*outOffset, kCVOffPayload, int32_t(inOffset));
}

calcrec** ParseSubFormula(calcrec** inCode, short inOffset)
{
    if (inCode == nullptr || inOffset < 0)
        return nullptr;
    V8ZFormulaBuilder builder;
    short pos = inOffset;
    // Memory form (getchamp): the builder does not take packed constants.
    champoper token;
    const champoper* t = &token;
    int depth = 0;
    bool any = false;
    for (getchamp(inCode, &token, &pos); t->kind != plusrien; getchamp(inCode, &token, &pos)) {
        if (t->kind == pareng || t->kind == leftbracket || t->kind == leftstring || t->kind == tokenLeftSubscript) {
            ++depth;
        } else if (t->kind == parend || t->kind == rightbracket || t->kind == rightstring ||
                   t->kind == tokenRightSubscript) {
            if (depth == 0)
                break;
            --depth;
        } else if (t->kind == virgule && depth == 0) {
            break;
        }
        if (!builder.Put(*t))
            return nullptr;
        any = true;
    }
    return any ? builder.Create() : nullptr;
}

calcrec** ParseFormula(runtime8zLink* inLink, int inNumber, bool* outCompiled)
{
    if (outCompiled != nullptr)
        *outCompiled = false;
    if (inLink == nullptr || inNumber < 1 || inNumber + 1 > inLink->fParameterCount)
        return nullptr;
    const champvar_template<256>* code = inLink->fParameters[inNumber - 1];
    const champvar_template<256>* offset = inLink->fParameters[inNumber];
    if (code == nullptr || offset == nullptr || code->fKind != kFormulaParamCodeKind ||
        code->fSpare != kParamMode_Reference || offset->fKind != CV_Long)
        return nullptr;
    calcrec** formula = nullptr;
    std::memcpy(&formula, code->fPayload, sizeof formula);
    return ParseSubFormula(formula, short(cv_Get<int32_t>(*offset, kCVOffPayload)));
}

}  // namespace ovak

// The statement loop. Structures find their matching end through the
// method's executable form, which scans for it once and remembers it;
// loops keep one control record each on the run's control stack.
#include "interpreter/run/VInterpreterLoop.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VErrorDisplay.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/run/detail/VCellMoves.h"
#include "interpreter/run/detail/VLineCodeHelpers.h"
#include "interpreter/context/VDatabaseCalls.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VIterableObject.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/run/VMethodForm.h"
#include "interpreter/run/VOperators.h"
#include "values/VLocalizedStrings.h"
#include "language/tokenizer/VTokensToText.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/Conversions.h"
#include "values/tokens/TokenFormat.h"
#include "values/ArrayElements.h"
#include "values/JSONMapping.h"
#include "platform/ipc/VSliceWatch.h"
#include "toolbox/VJSONIter.h"
#include "toolbox/tasks/VLockers.h"
#include "platform/core/VRefPtr.h"

namespace {

using Cell = champvar_template<256>;

// For each over an object that iterates as a sequence (IV8ZIterable):
// positions as for collections (a negative start or end counts from the
// end), the count read again at each step.
struct lp_Sequence {
    ovak::VRefPtr<ovak::VJSONObject> fObject;
    ovak::IV8ZIterable* fIterable = nullptr;
    int64_t fPos = 0;
    int64_t fEnd = 0;
    bool fToEnd = true;

    lp_Sequence(ovak::VJSONObject* inObject, ovak::IV8ZIterable* inIterable, int32_t inStart, int32_t inEnd,
                bool inToEnd)
        : fObject(inObject), fIterable(inIterable), fPos(inStart), fEnd(inEnd), fToEnd(inToEnd)
    {
        const int64_t count = inIterable->IterableGetCount();
        if (fPos < 0)
            fPos = count + fPos < 0 ? 0 : count + fPos;
        if (!fToEnd && fEnd < 0)
            fEnd = count + fEnd < 0 ? 0 : count + fEnd;
    }
    bool NextValue(ovak::VJSONValue& outValue)
    {
        outValue.SetUndefined();
        const int64_t count = fIterable->IterableGetCount();
        const int64_t end = fToEnd ? count : (fEnd < count ? fEnd : count);
        if (fPos < 0 || fPos >= end || !fIterable->IterableGetAt(fPos, outValue))
            return false;
        ++fPos;
        return true;
    }
};

// Records own what they hold: the iterator of For each, its condition
// formula and the use of a shared value taken by Use (ended when the record
// goes, whatever the exit of the method).
struct ControlRecord {
    int32_t fStartLine = 0;
    // A length-prefixed name: only its length byte and characters are
    // ever set or read, so a new record (one each turn of a While loop)
    // clears the length alone.
    unsigned char fName[256];
    uint32_t fNameID = 0;
    uint8_t fScope = 0;
    bool fStarted = false;
    // fStep's longint (Num2Longint), which a longint counter adds at each
    // turn: found once, with the step (SetBounds).
    int32_t fLongStep = 1;
    double fStep = 1.0;
    double fEnd = 0.0;
    // A For's test, taken from its step and end (SetBounds): the loop goes
    // on while the counter times fDirection is at most fBound, that is up
    // to the end and a millionth with a step of 0 or more, down to the end
    // less a millionth with a negative step.
    double fDirection = 1.0;
    double fBound = 0.000001;
    // A For's counter of the process or the method as last found, while the
    // context's count of variable removals stays fEntrySeen.
    V8ZVariables::Entry* fEntry = nullptr;
    uint32_t fEntrySeen = 0;
    ovak::VRefPtr<ovak::VJSONIter> fIterator;
    std::unique_ptr<lp_Sequence> fSequence;
    calcrec** fCondition = nullptr;
    bool fWhile = true;
    // The record of a While loop (fStartLine its While line), which its
    // End while keeps for the next turn.
    bool fWhileLoop = false;
    ovak::VRefPtr<ovak::VJSONSharedLocker> fUsed;

    ControlRecord() { fName[0] = 0; }
    ControlRecord(const ControlRecord&) = delete;
    ControlRecord& operator=(const ControlRecord&) = delete;
    ControlRecord(ControlRecord&& inOther) noexcept { *this = std::move(inOther); }
    ControlRecord& operator=(ControlRecord&& inOther) noexcept
    {
        if (this != &inOther) {
            Release();
            fStartLine = inOther.fStartLine;
            std::memcpy(fName, inOther.fName, size_t(inOther.fName[0]) + 1);
            fNameID = inOther.fNameID;
            fScope = inOther.fScope;
            fStarted = inOther.fStarted;
            fLongStep = inOther.fLongStep;
            fStep = inOther.fStep;
            fEnd = inOther.fEnd;
            fDirection = inOther.fDirection;
            fBound = inOther.fBound;
            fEntry = inOther.fEntry;
            fEntrySeen = inOther.fEntrySeen;
            fIterator = std::move(inOther.fIterator);
            fSequence = std::move(inOther.fSequence);
            fCondition = inOther.fCondition;
            inOther.fCondition = nullptr;
            fWhile = inOther.fWhile;
            fWhileLoop = inOther.fWhileLoop;
            fUsed = std::move(inOther.fUsed);
        }
        return *this;
    }
    ~ControlRecord() { Release(); }
    // A For's end and step set: its test follows them. (The negated
    // counter against the negated lower bound gives the comparison of the
    // counter with that bound, exactly.)
    void SetBounds(double inEnd, double inStep)
    {
        fEnd = inEnd;
        fStep = inStep;
        fLongStep = Num2Longint(inStep);
        const bool up = inStep >= 0;
        fDirection = up ? 1.0 : -1.0;
        fBound = up ? inEnd + 0.000001 : -(inEnd - 0.000001);
    }
    // Whether a For's counter of value inValue goes on.
    bool GoesOn(double inValue) const { return inValue * fDirection <= fBound; }
    void Release()
    {
        fIterator = nullptr;
        fSequence.reset();
        if (fCondition != nullptr) {
            DisposeFormula(fCondition);
            fCondition = nullptr;
        }
        if (fUsed) {
            fUsed->EndUse();
            fUsed = nullptr;
        }
    }
};

calcrec** lp_Line(const cctLink& inLink, int32_t inLine)
{
    if (inLink.fLines == nullptr || inLine < 1 || inLine > inLink.fLineCount)
        return nullptr;
    return (*inLink.fLines)[inLine - 1];
}

bool lp_Failed(const cctLink& inLink) { return inLink.fContext->GetError() != 0; }

// Empties the line's value cell; cells of numbers, dates and booleans own
// nothing, so the common case costs no call.
inline void lp_ResetValue(Cell& ioValue)
{
    if (!interp_cells::cell_IsScalar(ioValue.fKind))
        DisposeCV(&ioValue);
    ioValue.fKind = CV_Undefined;
}

// Evaluates the current line into the link's value cell (inSites: where
// the line keeps what its command calls bound, or null).
void lp_Evaluate(cctLink& ioLink, std::atomic<VCommandSite*>* inSites = nullptr)
{
    lp_ResetValue(ioLink.fValue);
    calculLink eval(&ioLink, ioLink.fLine, ioLink.fPosition);
    eval.UseCommandSites(inSites);
    eval.calcul_subexpress(&ioLink.fValue);
    (void)ioLink.fContext->CheckErrorStack();
}

// Evaluates a condition line (If, While, Until, a case): 1 true, 0 false,
// -1 not a boolean (and undefined: -2).
// The answer of the condition held by the line's value cell.
inline int lp_ConditionValue(const cctLink& inLink)
{
    const Cell& v = inLink.fValue;
    if (v.fKind == CV_Bool)
        return v.fPayload[0] != 0 ? 1 : 0;
    return v.fKind == CV_Undefined ? -2 : -1;
}

// lp_CodeCondition once its numbers were tried: the condition in full.
int lp_FullCondition(cctLink& ioLink, const VLineCode* inCode)
{
    lp_ResetValue(ioLink.fValue);
    if (!inCode->EvaluateCondition(ioLink, &ioLink.fValue))
        (void)ioLink.fContext->CheckErrorStack();
    return lp_ConditionValue(ioLink);
}

// lp_Condition for a line with its decoded code.
inline int lp_CodeCondition(cctLink& ioLink, const VLineCode* inCode)
{
    // A boolean of numbers is the answer as it is; the line's value cell is
    // left to the next line.
    if (const int t = inCode->TestOnNumbers(ioLink); t >= 0)
        return t;
    return lp_FullCondition(ioLink, inCode);
}

// The real of an operand of a loop's test of two operands, its sign
// applied (a longint's as longints take it, then made a real, ioLongs
// counting it): false when it holds another kind, or a variable is not
// found by its first look (the condition's steps then compute it).
// (The context and the block come from the caller, read once for both
// operands: through the link, the compiler reads them again after each
// store it cannot tell apart from them.)
[[gnu::always_inline]] inline bool lp_TestOperand(VDBLanguageContext_interpreted* inContext, const calcblock* inBlock,
                                                  const VLineCode::OperandsTest::Operand& inOp, double& outValue,
                                                  int& ioLongs)
{
    const Cell* cell = nullptr;
    switch (inOp.fWhere) {
        case VLineCode::OperandsTest::kLocal:
            if (const V8ZVariables::Entry* e = inContext->FindVariableByIDFast(0, inOp.fNameID))
                cell = &e->fValue;
            break;
        case VLineCode::OperandsTest::kProcess:
            if (const V8ZVariables::Entry* e = inContext->FindProcessVariableByIDFast(inOp.fNameID))
                cell = &e->fValue;
            break;
        case VLineCode::OperandsTest::kParameter:
            cell = inBlock != nullptr ? inBlock->GetParameter(inOp.fParameter) : nullptr;
            break;
        case VLineCode::OperandsTest::kConstant:
            outValue = inOp.fConstant;
            return true;
        default:
            return false;
    }
    if (cell == nullptr)
        return false;
    if (cell->fKind == CV_Real) [[likely]] {
        const double value = cv_Get<double>(*cell, kCVOffPayload);
        outValue = inOp.fNegate ? -value : value;
        return true;
    }
    if (cell->fKind != CV_Long)
        return false;
    // A declared longint.
    int32_t whole = cv_Get<int32_t>(*cell, kCVOffPayload);
    if (inOp.fNegate)
        whole = int32_t(0u - uint32_t(whole));
    outValue = double(whole);
    ++ioLongs;
    return true;
}

// The condition of numbers of a loop's step (kWhile, kEndWhile, kUntil):
// its two operands compared here when it is of that shape and they hold
// reals, else its steps on numbers; 1 true, 0 false, -1 when it is not of
// numbers (nothing raised in any case).
[[gnu::always_inline]] inline int lp_StepTestOnNumbers(cctLink& ioLink, const VMethodForm::FlatStep& inStep)
{
    double l, r;
    int longs = 0;
    VDBLanguageContext_interpreted* const ctx = ioLink.fContext;
    const calcblock* const block = ioLink.fBlock;
    if (lp_TestOperand(ctx, block, inStep.fOperands.fLeft, l, longs) &&
        lp_TestOperand(ctx, block, inStep.fOperands.fRight, r, longs)) [[likely]] {
        // Two longints compare exactly; a real with a real or a longint
        // within the tolerance.
        if (longs == 2) [[unlikely]]
            return inStep.fOperands.fAnswers[(l < r ? -1 : l > r ? 1 : 0) + 1];
        const VDBLanguageRoot* root = ctx->GetRoot();
        const double tolerance = root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance;
        return inStep.fOperands.fAnswers[VLineCode::RealSign(l, r, tolerance) + 1];
    }
    return inStep.fCode->TestOnNumbers(ioLink);
}

// The condition of a loop's step, as lp_CodeCondition gives it.
inline int lp_StepCondition(cctLink& ioLink, const VMethodForm::FlatStep& inStep)
{
    if (const int t = lp_StepTestOnNumbers(ioLink, inStep); t >= 0)
        return t;
    return lp_FullCondition(ioLink, inStep.fCode);
}

// lp_Condition for a line the evaluator computes.
int lp_TokensCondition(cctLink& ioLink, int32_t inLine)
{
    ioLink.fPosition = 0;
    get2champ(ioLink.fLine, &ioLink.fToken, &ioLink.fPosition);   // the keyword
    lp_Evaluate(ioLink, ioLink.fForm->CommandSites(inLine));
    return lp_ConditionValue(ioLink);
}

int lp_Condition(cctLink& ioLink, int32_t inLine)
{
    ioLink.fLine = lp_Line(ioLink, inLine);
    if (const VLineCode* code = ioLink.fForm->Code(inLine, ioLink.fLine))
        return lp_CodeCondition(ioLink, code);
    return lp_TokensCondition(ioLink, inLine);
}

void testeditproc(cctLink& ioLink)
{
    if (ioLink.fContext->IsAborting())
        ioLink.fContext->SetError(ovak::kLangErr_Aborted);
}

[[gnu::noinline]] void lp_LineFailedOrAborted(cctLink& ioLink, int32_t inLine);

// The scan of a Case of: each case of its level is evaluated in turn until
// one is true (its branch runs); else the line after its Else or End case.
// A case runs as its own line: a value that is no Boolean raises the error
// of a condition there, and an error of the case goes to the error method
// for that line, after which the scan goes on with the next case. An error
// nothing catches ends the method.
int32_t lp_ScanCase(cctLink& ioLink, int32_t inFrom)
{
    int32_t step = ioLink.fForm->NextCaseStep(inFrom);
    while (step < 0) {
        const int32_t l = -step;
        ioLink.fCurrentLine = l;
        const int c = lp_Condition(ioLink, l);
        if (c == 1)
            return l + 1;
        if (c == -1 && !lp_Failed(ioLink))
            l_syntax(ovak::kLangErr_BadKindForCondition, l, ioLink);
        if (ioLink.fContext->FailingOrAborting()) [[unlikely]] {
            lp_LineFailedOrAborted(ioLink, l);
            if (lp_Failed(ioLink))
                return 0;
        }
        step = ioLink.fForm->NextCaseStep(l);
    }
    return step;
}

double lp_BoundAsReal(const Cell& inValue, double inDefault)
{
    switch (inValue.fKind) {
        case CV_Real:
            return cv_Get<double>(inValue, kCVOffPayload);
        case CV_Long:
        case CV_Time:
            return double(cv_Get<int32_t>(inValue, kCVOffPayload));
        case CV_Long8:
            return double(cv_Get<int64_t>(inValue, kCVOffPayload));
        default:
            return inDefault;
    }
}

void lp_For(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    ControlRecord& rec = ioStack.emplace_back();
    rec.fStartLine = inLine + 1;
    const champoper* t = nullptr;
    get2champ(ioLink.fLine, &t, &ioLink.fPosition);
    if (t->kind == pareng) {
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        if (t->kind != localvar && t->kind != variab && t->kind != globglobvar) {
            l_syntax(ovak::kLangErr_BadForParameter, inLine, ioLink);
            return;
        }
        rec.fScope = t->kind == localvar ? 0 : t->kind == variab ? 1 : 2;
        std::memcpy(rec.fName, t->payload, size_t(t->payload[0]) + 1);
        rec.fNameID = V8ZVariables::NameID(rec.fName);
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        ioLink.fToken = t;
        if (t->kind == leftbracket || t->kind == pointeur || t->kind == leftstring) {
            l_syntax(ovak::kLangErr_BadForParameter, inLine, ioLink);
            return;
        }
        if (t->kind == virgule) {
            Cell v;
            v.fKind = CV_Undefined;
            getprochaineval(&v, ioLink);
            if (lp_Failed(ioLink)) {
                DisposeCV(&v);
                return;
            }
            if (ioLink.fContext->SetVariable(rec.fScope, rec.fName, 0, &v, kCVSetHandOver | kCVSetConvert, nullptr,
                                             nullptr) != 0) {
                DisposeCV(&v);
                l_syntax(54, inLine, ioLink);
                return;
            }
            for (const bool end : {true, false}) {
                if (ioLink.fToken->kind != virgule)
                    break;
                Cell b;
                b.fKind = CV_Undefined;
                getprochaineval(&b, ioLink);
                if (end)
                    rec.SetBounds(lp_BoundAsReal(b, rec.fEnd), rec.fStep);
                else
                    rec.SetBounds(rec.fEnd, lp_BoundAsReal(b, rec.fStep));
                DisposeCV(&b);
                if (lp_Failed(ioLink))
                    return;
            }
        }
    }
    ioLink.fCurrentLine = ioLink.fForm->ForEndLine(inLine);
    if (ioLink.fCurrentLine == 0)
        l_syntax(ovak::kLangErr_ForWithoutEnd, inLine, ioLink);
}

// Copies the parenthesised condition that follows the current token into
// a new formula (real constants to double precision); null when empty.
calcrec** lp_CopyCondition(cctLink& ioLink)
{
    V8ZFormulaBuilder builder;
    const champoper* t = nullptr;
    get2champ(ioLink.fLine, &t, &ioLink.fPosition);
    if (t->kind != pareng)
        return nullptr;
    int depth = 0;
    for (;;) {
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        if (t->kind == plusrien)
            break;
        if (t->kind == pareng) {
            ++depth;
        } else if (t->kind == parend) {
            if (depth == 0)
                break;
            --depth;
        }
        if (t->kind == constante && t->payload[0] == kConstReal) {
            double d = 0;
            TokenReal10To8(reinterpret_cast<const uint8_t*>(t) + 4, &d);
            (void)builder.PutConstant(d);
        } else {
            champoper copy;
            std::memcpy(&copy, t, size_t(tok_detail::BoundedTokenSize(reinterpret_cast<const uint8_t*>(t), 262)));
            (void)builder.Put(copy);
        }
    }
    return builder.Create();
}

// Evaluates a For each condition: 1 true, 0 false, -1 not a boolean.
int lp_EvaluateCondition(cctLink& ioLink, calcrec** inFormula)
{
    Cell v;
    v.fKind = CV_Undefined;
    calculLink eval(&ioLink, inFormula);
    eval.calcul_subexpress(&v);
    (void)ioLink.fContext->CheckErrorStack();
    const int result = v.fKind == CV_Bool ? (v.fPayload[0] != 0 ? 1 : 0) : -1;
    DisposeCV(&v);
    return result;
}

int32_t lp_IndexOr(const Cell& inValue, int32_t inDefault)
{
    int32_t v = inDefault;
    if (inValue.fKind == CV_Undefined || !CVToLong(inValue, &v, false, nullptr))
        return inDefault;
    return v;
}

void lp_ForEach(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    constexpr int32_t kToEnd = -2000000000;
    ioStack.emplace_back();
    ControlRecord& rec = ioStack.back();
    rec.fStartLine = inLine + 1;
    const champoper* t = nullptr;
    get2champ(ioLink.fLine, &t, &ioLink.fPosition);
    if (t->kind == pareng) {
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        if (t->kind != localvar && t->kind != variab && t->kind != globglobvar) {
            l_syntax(ovak::kLangErr_BadForParameter, inLine, ioLink);
            return;
        }
        rec.fScope = t->kind == localvar ? 0 : t->kind == variab ? 1 : 2;
        std::memcpy(rec.fName, t->payload, size_t(t->payload[0]) + 1);
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        ioLink.fToken = t;
        if (t->kind != virgule) {
            l_syntax(ovak::kLangErr_BadForParameter, inLine, ioLink);
            return;
        }
        Cell container;
        container.fKind = CV_Undefined;
        getprochaineval(&container, ioLink);
        if (lp_Failed(ioLink)) {
            DisposeCV(&container);
            return;
        }
        int32_t begin = 0, end = kToEnd;
        for (int32_t* bound : {&begin, &end}) {
            if (ioLink.fToken->kind != virgule)
                break;
            Cell b;
            b.fKind = CV_Undefined;
            getprochaineval(&b, ioLink);
            *bound = lp_IndexOr(b, *bound);
            DisposeCV(&b);
            if (lp_Failed(ioLink)) {
                DisposeCV(&container);
                return;
            }
        }
        // An optional Until or While clause after the closing parenthesis.
        short p = ioLink.fPosition;
        get2champ(ioLink.fLine, &t, &p);
        if (t->kind == jusqua || t->kind == tantque) {
            ioLink.fPosition = p;
            rec.fWhile = t->kind == tantque;
            rec.fCondition = lp_CopyCondition(ioLink);
        }
        ovak::VJSONIter* iterator = nullptr;
        ovak::VJSONObject* object =
            container.fKind == CV_Object ? cv_Get<ovak::VJSONObject*>(container, kCVOffPayload) : nullptr;
        if (ovak::IV8ZIterable* iterable = ovak::GetIterable(object)) {
            rec.fSequence.reset(new (std::nothrow) lp_Sequence(object, iterable, begin, end, end == kToEnd));
            DisposeCV(&container);
            if (!rec.fSequence) {
                l_syntax(-108, inLine, ioLink);
                return;
            }
        } else if (object != nullptr)
            iterator = new (std::nothrow)
                ovak::VJSONIter(cv_Get<ovak::VJSONObject*>(container, kCVOffPayload), begin, end, end == kToEnd);
        else if (container.fKind == CV_Collection && cv_Get<ovak::VJSONArray*>(container, kCVOffPayload) != nullptr)
            iterator = new (std::nothrow)
                ovak::VJSONIter(cv_Get<ovak::VJSONArray*>(container, kCVOffPayload), begin, end, end == kToEnd);
        if (!rec.fSequence) {
            DisposeCV(&container);
            if (iterator == nullptr) {
                l_syntax(314, inLine, ioLink);
                return;
            }
            rec.fIterator = ovak::VRefPtr<ovak::VJSONIter>(iterator, false);
        }
    }
    ioLink.fCurrentLine = ioLink.fForm->ForEachEndLine(inLine);
    if (ioLink.fCurrentLine == 0)
        l_syntax(ovak::kLangErr_ForEachWithoutEnd, inLine, ioLink);
}

void lp_EndForEach(cctLink& ioLink, std::vector<ControlRecord>& ioStack)
{
    if (ioStack.empty()) {
        ioLink.fCurrentLine = 0;
        return;
    }
    ControlRecord& rec = ioStack.back();
    const int32_t line = ioLink.fCurrentLine;
    bool goOn = false;
    if (rec.fIterator || rec.fSequence) {
        goOn = true;
        if (rec.fCondition != nullptr && !rec.fWhile && rec.fStarted) {
            const int c = lp_EvaluateCondition(ioLink, rec.fCondition);
            if (c == -1 && !lp_Failed(ioLink))
                l_syntax(ovak::kLangErr_BadKindForCondition, line, ioLink);
            goOn = c == 0;
        }
        ovak::VJSONValue item;
        if (goOn && !lp_Failed(ioLink))
            goOn = rec.fSequence ? rec.fSequence->NextValue(item) : rec.fIterator->NextValue(item);
        if (goOn) {
            rec.fStarted = true;
            Cell value;
            value.fKind = CV_Undefined;
            bool owns = false;
            int err = VJSONValueToCV(item, value, ioLink.fContext->DefaultCVToJSONOptions(), &owns);
            if (err == 0)
                err = ioLink.fContext->SetVariable(rec.fScope, rec.fName, 0, &value, kCVSetHandOver | kCVSetConvert,
                                                   nullptr, nullptr);
            if (err != 0) {
                DisposeCV(&value);
                l_syntax(54, line, ioLink);
                goOn = false;
            }
        }
        if (goOn && rec.fCondition != nullptr && rec.fWhile) {
            const int c = lp_EvaluateCondition(ioLink, rec.fCondition);
            if (c == -1 && !lp_Failed(ioLink))
                l_syntax(ovak::kLangErr_BadKindForCondition, line, ioLink);
            goOn = c == 1;
        }
    }
    if (goOn && !lp_Failed(ioLink)) {
        ioLink.fCurrentLine = rec.fStartLine;
        return;
    }
    ioStack.pop_back();
    ioLink.fCurrentLine = line + 1;
}

// A failed "Use" or "End use" still moves to the next line: with an
// error-catching method installed the loop goes on from there instead of
// running the failing line again.
void lp_Use(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    lp_Evaluate(ioLink);
    if (lp_Failed(ioLink)) {
        ++ioLink.fCurrentLine;
        return;
    }
    Cell& v = ioLink.fValue;
    ovak::VJSONSharedLocker* locker = nullptr;
    if (v.fKind == CV_Object) {
        ovak::VJSONObject* o = cv_Get<ovak::VJSONObject*>(v, kCVOffPayload);
        if (o != nullptr && o->IsShared())
            locker = new (std::nothrow) ovak::VJSONSharedLocker(o);
    } else if (v.fKind == CV_Collection) {
        ovak::VJSONArray* a = cv_Get<ovak::VJSONArray*>(v, kCVOffPayload);
        if (a != nullptr && a->IsShared())
            locker = new (std::nothrow) ovak::VJSONSharedLocker(a);
    }
    DisposeCV(&v);
    v.fKind = CV_Undefined;
    if (locker == nullptr) {
        l_syntax(-10722, inLine, ioLink);
        ++ioLink.fCurrentLine;
        return;
    }
    ioStack.emplace_back();
    ioStack.back().fStartLine = inLine + 1;
    ioStack.back().fUsed = ovak::VRefPtr<ovak::VJSONSharedLocker>(locker, false);
    ++ioLink.fCurrentLine;
}

void lp_EndUse(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    if (ioStack.empty() || !ioStack.back().fUsed) {
        l_syntax(-10723, inLine, ioLink);
        ++ioLink.fCurrentLine;
        return;
    }
    ioStack.pop_back();   // the record ends the use
    ++ioLink.fCurrentLine;
}

// The counter of a For that holds another kind than a real: the step added
// (not at the first pass) as its kind adds it; its value as a real.
double lp_StepCounter(ControlRecord& ioRecord, V8ZVariables::Entry& ioEntry)
{
    const bool add = ioRecord.fStarted;
    ioRecord.fStarted = true;   // the first pass does not add the step
    if (add)
        ++ioEntry.fStamp;
    return StepForCounter(ioEntry.fValue, ioRecord.fStep, add);
}

// The End for at line inLine. True when the counter was a real or a
// longint: nothing
// was raised then, and an abort stays as it was. (The next line is written
// last, so that the loop reads it without going through memory.)
[[gnu::always_inline]] inline bool lp_EndFor(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    if (ioStack.empty()) {
        ioLink.fCurrentLine = 0;
        return false;
    }
    ControlRecord& rec = ioStack.back();
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const uint32_t removals = *ctx->VariableRemovalCount();
    V8ZVariables::Entry* e = rec.fEntry;
    if (e == nullptr || rec.fEntrySeen != removals) [[unlikely]] {
        e = rec.fScope == 1 ? ctx->FindProcessVariableByID(rec.fNameID, rec.fName, true)
                            : ctx->FindVariableByID(rec.fScope, rec.fNameID, rec.fName, true);
        if (e == nullptr) {
            ioLink.fCurrentLine = 0;
            return false;
        }
        // The tables of the process and of the method's frame count their
        // removals there; an interprocess variable is found each time.
        if (rec.fScope != 2) {
            rec.fEntry = e;
            rec.fEntrySeen = removals;
        }
    }
    Cell& v = e->fValue;
    double value;
    bool numbers = v.fKind == CV_Real;
    if (numbers) [[likely]] {
        // A real counter (a For's variable is one unless declared): the
        // step added and the value compared without reading its kind again.
        value = cv_Get<double>(v, kCVOffPayload);
        if (rec.fStarted) {
            value += rec.fStep;
            cv_Set(v, kCVOffPayload, value);
            ++e->fStamp;
        } else {
            rec.fStarted = true;
        }
    } else if (v.fKind == CV_Long) {
        // A declared longint counter: the step's longint added with the
        // wrap of longints, as lp_StepCounter adds it, which raises nothing
        // either.
        int32_t counter = cv_Get<int32_t>(v, kCVOffPayload);
        if (rec.fStarted) [[likely]] {
            counter = int32_t(uint32_t(counter) + uint32_t(rec.fLongStep));
            cv_Set(v, kCVOffPayload, counter);
            ++e->fStamp;
        } else {
            rec.fStarted = true;
        }
        value = double(counter);
        numbers = true;
    } else {
        value = lp_StepCounter(rec, *e);
    }
    int32_t next = inLine + 1;
    if (rec.GoesOn(value))
        next = rec.fStartLine;
    else
        ioStack.pop_back();
    ioLink.fCurrentLine = next;
    return numbers;
}
// The SQL statement being gathered between Begin SQL and End SQL: a call
// of the SQL text command whose one parameter is the lines joined by
// carriage returns.
struct SQLState {
    V8ZFormulaBuilder fBuilder;
    bool fHasLine = false;
    // A line did not fit in the statement's formula: the block is refused
    // at its end, never run with the statement cut.
    bool fTooLong = false;
};

constexpr int kCmdRunSQL = 947;
constexpr int kCmdBeginSQL = 948;
constexpr int kCmdEndSQL = 949;

void lp_RunFormula(cctLink& ioLink, calcrec** inFormula)
{
    if (inFormula == nullptr)
        return;
    Cell v;
    v.fKind = CV_Undefined;
    calculLink eval(&ioLink, inFormula);
    eval.calcul_subexpress(&v);
    DisposeCV(&v);
    (void)ioLink.fContext->CheckErrorStack();
}

void LaunchBeginOrEndSQL(bool inBegin, cctLink& ioLink)
{
    V8ZFormulaBuilder builder;
    (void)builder.PutCommand(inBegin ? kCmdBeginSQL : kCmdEndSQL);
    calcrec** formula = builder.Create();
    lp_RunFormula(ioLink, formula);
    DisposeFormula(formula);
}

void StartSQLCommand(V8ZFormulaBuilder& ioBuilder)
{
    ioBuilder.Clear();
    (void)ioBuilder.PutCommand(kCmdRunSQL);
    (void)ioBuilder.PutKeyword(pareng);
}

int LaunchSQLCommand(V8ZFormulaBuilder& ioBuilder, cctLink& ioLink)
{
    if (ioBuilder.GetSize() == 0)
        return 0;
    (void)ioBuilder.PutConstant(ovak::VString());
    (void)ioBuilder.PutKeyword(parend);
    calcrec** formula = ioBuilder.Create();
    lp_RunFormula(ioLink, formula);
    DisposeFormula(formula);
    ioBuilder.Clear();
    return 0;
}

// A line of SQL text: its text tokens are added to the statement.
void lp_SQLText(cctLink& ioLink, SQLState& ioSQL)
{
    if (ioSQL.fHasLine && !ioSQL.fTooLong) {
        if (!ioSQL.fBuilder.PutConstant(ovak::VString("\r")) || !ioSQL.fBuilder.PutOperation(stplus))
            ioSQL.fTooLong = true;
    }
    short p = 0;
    const champoper* t = nullptr;
    for (get2champWithComment(ioLink.fLine, &t, &p); t->kind != plusrien; get2champWithComment(ioLink.fLine, &t, &p)) {
        if (t->kind != codeSQL)
            continue;
        ovak::VString text;
        TokenStringToVString(reinterpret_cast<const uint8_t*>(t) + 4, text);
        if (!ioSQL.fTooLong && (!ioSQL.fBuilder.PutConstant(text) || !ioSQL.fBuilder.PutOperation(stplus)))
            ioSQL.fTooLong = true;
    }
    ioSQL.fHasLine = true;
}

// The SQL statement of the run, made by its first SQL line; null (error
// -108 raised) when memory runs out.
SQLState* lp_SQL(cctLink& ioLink, int32_t inLine, std::unique_ptr<SQLState>& ioState)
{
    if (!ioState) {
        ioState.reset(new (std::nothrow) SQLState);
        if (!ioState)
            l_syntax(-108, inLine, ioLink);
    }
    return ioState.get();
}

// The move of an If once its condition gave c: the next line when it
// holds, else inFalseTarget (the line after the matching Else or End if).
inline void lp_IfGoesOn(cctLink& ioLink, int32_t inLine, int c, int32_t inFalseTarget)
{
    testeditproc(ioLink);
    if (c == 1) {
        ++ioLink.fCurrentLine;
        return;
    }
    if (c == -1)
        l_syntax(ovak::kLangErr_BadKindForCondition, inLine, ioLink);
    ioLink.fCurrentLine = inFalseTarget;
}

void lp_If(cctLink& ioLink, int32_t inLine)
{
    const int c = lp_Condition(ioLink, inLine);
    lp_IfGoesOn(ioLink, inLine, c, ioLink.fForm->IfFalseTarget(inLine));
}

// The move of a While once its condition gave c: into the loop
// (remembering its line) or past End while (inFalseTarget).
void lp_WhileGoesOn(cctLink& ioLink, int32_t inLine, int c, int32_t inFalseTarget, std::vector<ControlRecord>& ioStack)
{
    testeditproc(ioLink);
    if (c == 1) {
        ControlRecord& rec = ioStack.emplace_back();
        rec.fStartLine = inLine;
        rec.fWhileLoop = true;
        ++ioLink.fCurrentLine;
        return;
    }
    if (c != 0)
        l_syntax(ovak::kLangErr_BadKindForCondition, inLine, ioLink);
    ioLink.fCurrentLine = inFalseTarget;
}

// While: enters the loop or leaves it past End while.
void lp_While(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    const int c = lp_Condition(ioLink, inLine);
    lp_WhileGoesOn(ioLink, inLine, c, ioLink.fForm->WhileFalseTarget(inLine), ioStack);
}

// End while: back to the While line, which tests its condition again.
void lp_EndWhile(cctLink& ioLink, std::vector<ControlRecord>& ioStack)
{
    if (ioStack.empty()) {
        ioLink.fCurrentLine = 0;
        return;
    }
    ioLink.fCurrentLine = ioStack.back().fStartLine;
    ioStack.pop_back();
}

void lp_Repeat(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack)
{
    ioStack.emplace_back().fStartLine = inLine;
    ++ioLink.fCurrentLine;
}

// Until: back to the line after Repeat while the condition is false
// (inCode: the line's decoded condition, or null to find it).
void lp_Until(cctLink& ioLink, int32_t inLine, std::vector<ControlRecord>& ioStack,
              const VMethodForm::FlatStep* inStep = nullptr)
{
    if (ioStack.empty()) {
        ioLink.fCurrentLine = 0;
        return;
    }
    const int c = inStep != nullptr ? lp_StepCondition(ioLink, *inStep) : lp_Condition(ioLink, inLine);
    testeditproc(ioLink);
    if (c == 0) {
        ioLink.fCurrentLine = ioStack.back().fStartLine + 1;
        return;
    }
    if (c != 1)
        l_syntax(ovak::kLangErr_BadKindForCondition, inLine, ioLink);
    ioStack.pop_back();
    ++ioLink.fCurrentLine;
}

// Begin SQL: starts the statement that the following SQL lines build.
void lp_BeginSQL(cctLink& ioLink, int32_t inLine, std::unique_ptr<SQLState>& ioSQLState)
{
    SQLState* sql = lp_SQL(ioLink, inLine, ioSQLState);
    if (sql == nullptr)
        return;
    LaunchBeginOrEndSQL(true, ioLink);
    StartSQLCommand(sql->fBuilder);
    sql->fHasLine = false;
    sql->fTooLong = false;
    ++ioLink.fCurrentLine;
}

// A line of SQL text between Begin SQL and End SQL.
void lp_SQLLine(cctLink& ioLink, int32_t inLine, std::unique_ptr<SQLState>& ioSQLState)
{
    SQLState* sql = lp_SQL(ioLink, inLine, ioSQLState);
    if (sql == nullptr)
        return;
    lp_SQLText(ioLink, *sql);
    ++ioLink.fCurrentLine;
}

// End SQL: runs the statement built (refused whole when it grew too long).
void lp_EndSQL(cctLink& ioLink, int32_t inLine, std::unique_ptr<SQLState>& ioSQLState)
{
    SQLState* sql = lp_SQL(ioLink, inLine, ioSQLState);
    if (sql == nullptr)
        return;
    if (sql->fTooLong) {
        sql->fBuilder.Clear();
        sql->fTooLong = false;
        l_syntax(ovak::kLangErr_UnexpectedToken, inLine, ioLink);
    } else {
        (void)LaunchSQLCommand(sql->fBuilder, ioLink);
    }
    sql->fHasLine = false;
    if (!lp_Failed(ioLink))
        LaunchBeginOrEndSQL(false, ioLink);
    ++ioLink.fCurrentLine;
}

// The End while of a While whose condition is one command call alone
// (lp_EndWhileCommandStep, its conditions met): the While line's turn run here,
// the link on the While line as the line loop would put it there. A true
// answer without an error or an abort goes back into the loop with the
// record kept (true); any other moves the loop as the While line moves it,
// its record gone first (false: the line loop then looks at the error, on
// the While line).
[[gnu::noinline]] bool lp_EndWhileCommandTurn(cctLink& ioLink, const VMethodForm::FlatStep& inStep,
                                              std::vector<ControlRecord>& ioStack)
{
    const int32_t whileLine = inStep.fTarget;
    ioLink.fCurrentLine = whileLine;
    ioLink.fLine = (*ioLink.fLines)[whileLine - 1];
    ioLink.fPosition = 0;
    ioLink.fToken = &sNullToken;
    const int c = lp_FullCondition(ioLink, inStep.fCode);
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if (c == 1 && !ctx->FailingOrAborting()) [[likely]] {
        ioLink.fCurrentLine = whileLine + 1;
        return true;
    }
    ioStack.pop_back();
    lp_WhileGoesOn(ioLink, whileLine, c, ioLink.fForm->WhileFalseTarget(whileLine), ioStack);
    return false;
}

// The End while of a While with its decoded condition (inStep): while the
// record on top is that While's, the run is neither aborted nor due for its
// checks and the condition is of numbers (which raises nothing), its answer
// moves the loop here, as the While line would: back into the loop with
// the same record, or past the End while with the record gone. True then;
// else the End while goes back to the While line, which tests it as any
// condition. inDue: whether the checks were due at the End while's own
// start, which stands for the While line's (nothing ran in between: a
// request come since is served at the next line, as one come a moment
// later would be). kClear: the caller has just seen the run neither aborted
// nor due, with nothing run since, and inDue is false: not read again.
template <bool kClear = false>
[[gnu::always_inline]] inline bool lp_EndWhileTurn(cctLink& ioLink, const VMethodForm::FlatStep& inStep,
                                                   std::vector<ControlRecord>& ioStack, bool inDue)
{
    if (!ioStack.empty() && ioStack.back().fWhileLoop && ioStack.back().fStartLine == inStep.fTarget &&
        (kClear || (!ioLink.fContext->IsAborting() && !inDue))) [[likely]] {
        const int c = lp_StepTestOnNumbers(ioLink, inStep);
        if (c == 1) [[likely]] {
            ioLink.fCurrentLine = inStep.fTarget + 1;
            return true;
        }
        if (c == 0) {
            ioStack.pop_back();
            ioLink.fCurrentLine = ioLink.fForm->WhileFalseTarget(inStep.fTarget);
            return true;
        }
    }
    lp_EndWhile(ioLink, ioStack);
    return false;
}

// The End while of a While whose condition is one command call (a
// kEndWhileCommand step), under the same conditions: its turn runs here
// (lp_EndWhileCommandTurn), 0 when the loop goes on in place, else the
// While line, where the line loop looks at the error. Else the End while
// goes back to the While line, which calls it as any condition: inLine, the
// End while's own.
[[gnu::noinline]] int32_t lp_EndWhileCommandStep(cctLink& ioLink, const VMethodForm::FlatStep& inStep,
                                                 std::vector<ControlRecord>& ioStack,
                                                 const VDBLanguageContext_interpreted::TaskChecks& inChecks,
                                                 int32_t inLine)
{
    if (!ioStack.empty() && ioStack.back().fWhileLoop && ioStack.back().fStartLine == inStep.fTarget &&
        !ioLink.fContext->IsAborting() && !inChecks.Due()) [[likely]]
        return lp_EndWhileCommandTurn(ioLink, inStep, ioStack) ? 0 : inStep.fTarget;
    lp_EndWhile(ioLink, ioStack);
    return inLine;
}

// A statement with its decoded code that reads an element into a variable
// (a kElementIntoVariable step), run as a statement with its code is: true
// when it raised nothing (the line loop goes straight on).
[[gnu::noinline]] bool lp_ElementStatement(cctLink& ioLink, int32_t inLine, const VLineCode* inCode)
{
    ioLink.fLine = (*ioLink.fLines)[inLine - 1];
    const bool plain = inCode->RunElementStatement(ioLink);
    if (!plain)
        (void)ioLink.fContext->CheckErrorStack();
    ++ioLink.fCurrentLine;
    return plain;
}

// A statement with its decoded code. Decoded statements compute into cells
// of their own: the line's value cell is emptied by the next line that uses
// it, or at the end.
inline void lp_CodeStatement(cctLink& ioLink, const VLineCode* inCode)
{
    if (!inCode->RunStatement(ioLink))
        (void)ioLink.fContext->CheckErrorStack();
    // The line loop checks for an abort after every line.
    ++ioLink.fCurrentLine;
}

// A statement the evaluator runs.
void lp_TokensStatement(cctLink& ioLink, int32_t inLine)
{
    lp_ResetValue(ioLink.fValue);
    calculLink eval(&ioLink, ioLink.fLine);
    eval.UseCommandSites(ioLink.fForm->CommandSites(inLine));
    eval.Execute(nullptr, ioLink.fForm->StatementShape(inLine));
    (void)ioLink.fContext->CheckErrorStack();
    ++ioLink.fCurrentLine;
}

// Any other line: a statement, run from its decoded form when it has one.
void lp_Statement(cctLink& ioLink, int32_t inLine)
{
    if (const VLineCode* code = ioLink.fForm->CodeInRange(inLine, ioLink.fLine))
        lp_CodeStatement(ioLink, code);
    else
        lp_TokensStatement(ioLink, inLine);
}

// Performs the action of the current line, whose first token is of kind
// inKind.
void lp_Action(cctLink& ioLink, uint8_t inKind, std::vector<ControlRecord>& ioStack,
               std::unique_ptr<SQLState>& ioSQLState)
{
    const int32_t line = ioLink.fCurrentLine;
    switch (inKind) {
        case plusrien:
        case comment:
        case finsi:
        case endcase:
            ++ioLink.fCurrentLine;
            return;
        case si:
            lp_If(ioLink, line);
            return;
        case sinon:
            ioLink.fCurrentLine = ioLink.fForm->ElseTarget(line);
            return;
        case caseof:
            ioLink.fCurrentLine = lp_ScanCase(ioLink, line);
            return;
        case deuxpoint:
            ioLink.fCurrentLine = ioLink.fForm->CaseBranchEndTarget(line);
            return;
        case tantque:
            lp_While(ioLink, line, ioStack);
            return;
        case fintant:
            lp_EndWhile(ioLink, ioStack);
            return;
        case repeter:
            lp_Repeat(ioLink, line, ioStack);
            return;
        case jusqua:
            lp_Until(ioLink, line, ioStack);
            return;
        case pour:
            get2champWithComment(ioLink.fLine, &ioLink.fToken, &ioLink.fPosition);
            lp_For(ioLink, line, ioStack);
            return;
        case finpour:
            (void)lp_EndFor(ioLink, line, ioStack);   // the loop checks every line
            return;
        case tokenForEach:
            get2champWithComment(ioLink.fLine, &ioLink.fToken, &ioLink.fPosition);
            lp_ForEach(ioLink, line, ioStack);
            return;
        case tokenEndForEach:
            lp_EndForEach(ioLink, ioStack);
            return;
        case tokenUse:
            get2champWithComment(ioLink.fLine, &ioLink.fToken, &ioLink.fPosition);
            lp_Use(ioLink, line, ioStack);
            return;
        case tokenEndUse:
            lp_EndUse(ioLink, line, ioStack);
            return;
        case beginSQL:
            lp_BeginSQL(ioLink, line, ioSQLState);
            return;
        case codeSQL:
            lp_SQLLine(ioLink, line, ioSQLState);
            return;
        case endSQL:
            lp_EndSQL(ioLink, line, ioSQLState);
            return;
        default:
            lp_Statement(ioLink, line);
            return;
    }
}

// The source text of line inLine of the run, as the method editor shows it
// (without its indentation); empty when the line cannot be read.
ovak::VString lp_StatementText(const cctLink& inLink, int32_t inLine)
{
    if (inLink.fLines == nullptr || inLine < 1 || inLine > inLink.fLineCount)
        return ovak::VString();
    calcrec** line = (*inLink.fLines)[inLine - 1];
    if (line == nullptr || *line == nullptr)
        return ovak::VString();
    VDBLanguageRoot* root = inLink.fContext->GetRoot();
    CTokens2Text renderer(line, nullptr, false, false, false, root != nullptr ? root->GetLanguage() : nullptr);
    ovak::VString text;
    renderer.GetText(text);
    std::string utf8 = text.ToStdString();
    const size_t first = utf8.find_first_not_of(" \t");
    const size_t last = utf8.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return ovak::VString();
    return ovak::VString(utf8.substr(first, last - first + 1).c_str());
}

// The method of the run's frame (the newest frame's without one).
ovak::VString lp_RunMethodName(const cctLink& inLink)
{
    const auto frames = inLink.fContext->GetFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->fLink == &inLink)
            return it->MethodName();
    return frames.empty() ? ovak::VString() : frames.back().MethodName();
}

}   // namespace

ovak::VString lp_CalledBy(const ovak::VString& inMethod, int32_t inLine)
{
    ovak::VString one = gs("LANG_CalledBy", "called by the method \"{method}\" at line {line}");
    FormatLocalizedParameter(one, ovak::VString("method"), inMethod);
    FormatLocalizedParameter(one, ovak::VString("line"), inLine);
    return one;
}

namespace {

// The calls that led to the run's line, innermost first: each outer frame
// with a run of its own, by its method and the line of the call ("called by
// the method "onStartup" at line 2"), the line its run is on.
ovak::VString lp_CallersText(const cctLink& inLink)
{
    const auto frames = inLink.fContext->GetFrames();
    size_t at = frames.size();
    while (at > 0 && frames[at - 1].fLink != &inLink)
        --at;
    ovak::VString callers;
    const cctLink* previous = &inLink;
    for (size_t i = at > 0 ? at - 1 : 0; i-- > 0;) {
        const cctLink* link = frames[i].fLink;
        if (link == nullptr || link == previous || link->fCurrentLine < 1)
            continue;
        previous = link;
        if (!callers.IsEmpty())
            callers += ", ";
        callers += lp_CalledBy(frames[i].MethodName(), link->fCurrentLine);
    }
    return callers;
}

// Tells the context where the error of the run arose: the method of the
// run's frame, the line and its statement.
void lp_NoteFailedLine(cctLink& ioLink, int32_t inLine)
{
    // The texts cost a walk of the frames: made only where they are kept.
    if (!ioLink.fContext->WouldNoteFailedLine())
        return;
    ioLink.fContext->NoteFailedLine(lp_RunMethodName(ioLink), inLine, lp_StatementText(ioLink, inLine),
                                    lp_CallersText(ioLink));
}

// Where a person can answer, the error of a line nothing catches is shown
// as the line fails: Abort (or Edit) ends the run with the error, Continue
// goes on where the line chose, Trace goes on in the debugger, which stops
// at the failing line again.
void lp_ShowLineError(cctLink& ioLink, int32_t inLine)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const int32_t error = ctx->GetError();
    ovak::VErrorContext::Current().Clear();
    ovak::_PushRetainedError(ctx->NewErrorReport(error, lp_RunMethodName(ioLink)));
    const int32_t chosen = ioLink.fCurrentLine;
    ioLink.fCurrentLine = inLine;
    int32_t action = ovak::kErrorAction_None;
    (void)ovak::DisplayErrorDialog(ctx, &action);
    ioLink.fCurrentLine = chosen;
    if (ctx->IsAborting() || (action != ovak::kErrorAction_Continue && action != ovak::kErrorAction_Trace))
        return;
    ctx->SetError(0);
    ctx->ClearErrorSite();
    if (action == ovak::kErrorAction_Trace)
        ioLink.fCurrentLine = inLine;
}

// After a line that failed or ran while the run is aborted: the error goes
// to the error-catching method when one is installed (the loop then goes on
// where the line chose), and an abort ends the line with its error.
[[gnu::noinline]] void lp_LineFailedOrAborted(cctLink& ioLink, int32_t inLine)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if (ctx->GetError() != 0)
        lp_NoteFailedLine(ioLink, inLine);
    if (ctx->GetError() != 0 && ctx->IsOnErrorCallbackEnabled() && !ctx->IsAborting()) {
        const int32_t chosen = ioLink.fCurrentLine;
        ioLink.fCurrentLine = inLine;
        lp_RunOnErrorCallback(ctx, ctx->GetError());
        ctx->SetError(0);
        // The error was handled: a later one is placed afresh.
        ctx->ClearErrorSite();
        ioLink.fCurrentLine = chosen;
    } else if (ctx->GetError() != 0 && !ctx->IsAborting() && ovak::HasErrorDialogShower()) {
        lp_ShowLineError(ioLink, inLine);
    }
    testeditproc(ioLink);
}

// The per-line chance of a process: CheckTaskThingsToDo is called only
// when it has something to do (the time slice is over, or another process
// asked this one something), known from two words. False when what it did
// left an error: the line then does not run. (Nothing else leaves an error
// between two lines: the loop ends on the error a line left.)
// The statement at the link's current line (or the end position) handed
// to the process's debug context, with its break stamp.
void lp_DebugStatement(cctLink& ioLink)
{
    IInterpDebugContext* debug = ioLink.fContext->GetDebugContext();
    if (debug == nullptr || debug->fSuspension != 0)
        return;
    const int32_t line = ioLink.fCurrentLine;
    if (line == ioLink.fLineCount + 1) {
        debug->CheckStatement(ioLink, ioLink.fEndStamp);
        return;
    }
    calcrec** handle = line >= 1 && line <= ioLink.fLineCount ? (*ioLink.fLines)[line - 1] : nullptr;
    if (handle == nullptr || *handle == nullptr) {
        int16_t none = 0;
        debug->CheckStatement(ioLink, none);
        return;
    }
    debug->CheckStatement(ioLink, (*handle)->breakMarker);
}

// Whether the process's debug context asks for every statement.
inline bool lp_DebugWanted(const cctLink& inLink)
{
    const IInterpDebugContext* debug = inLink.fContext->GetDebugContext();
    return debug != nullptr && debug->fCheckWord.load(std::memory_order_relaxed) != 0;
}

// The turn, the process's requests and the debugger (whose wish is a bit
// of the request word), out of the loop.
[[gnu::noinline]] bool lp_TurnOrDebug(cctLink& ioLink, const VDBLanguageContext_interpreted::TaskChecks& inChecks)
{
    VDBLanguageContext_interpreted::CheckTaskThingsToDo(inChecks);
    if (ioLink.fContext->GetError() != 0)
        return false;
    if (lp_DebugWanted(ioLink))
        lp_DebugStatement(ioLink);
    return !ioLink.fContext->FailingOrAborting();
}

[[gnu::always_inline]] inline bool lp_OfferTurn(cctLink& ioLink,
                                                const VDBLanguageContext_interpreted::TaskChecks& inChecks)
{
    if (inChecks.Due()) [[unlikely]]
        return lp_TurnOrDebug(ioLink, inChecks);
    return true;
}

// The debugger's view of a run: registered when it starts, checked once
// more at its end position (line count + 1, a stop position of its own)
// and unregistered when it ends. It keeps nothing but the link, so that the
// statement loop it wraps holds no more values than before.
class lp_DebugRun {
public:
    // A run that another function started with neither a debugger that
    // could stop it nor a debug log (cct_interpretedFlat's rest of a run):
    // nothing registered (its starter registers it with a debug context)
    // or logged; a debug context still learns its end.
    struct Unregistered {};
    lp_DebugRun(cctLink& ioLink, Unregistered) : fLink(ioLink) {}
    explicit lp_DebugRun(cctLink& ioLink) : fLink(ioLink)
    {
        ioLink.fEndStamp = 0;
        ioLink.fArmed = 0;
        ioLink.fStepOver = 0;
        ioLink.fCodeID = 0;
        VDBLanguageContext_interpreted* ctx = ioLink.fContext;
        const uint32_t notices = ctx->Notices();
        if ((notices & (VDBLanguageContext_interpreted::kNoticeDebugContext |
                        VDBLanguageContext_interpreted::kNoticeDebugLog)) != 0) [[unlikely]] {
            if (IInterpDebugContext* debug = ctx->GetDebugContext()) {
                if (debug->fSuspension == 0)
                    debug->EnterCode(ioLink);
            }
            // The method's begin line in the debug log, and its end line below.
            if ((notices & VDBLanguageContext_interpreted::kNoticeDebugLog) != 0)
                fLogged = VDebugLogger::GlobalLogBeginMethod(ctx);
        }
    }
    // The end position, for a run that ends cleanly.
    void AtEnd()
    {
        VDBLanguageContext_interpreted* ctx = fLink.fContext;
        if ((ctx->Notices() & VDBLanguageContext_interpreted::kNoticeDebugContext) == 0) [[likely]]
            return;
        IInterpDebugContext* debug = ctx->GetDebugContext();
        if (debug == nullptr || debug->fCheckWord.load(std::memory_order_relaxed) == 0 || ctx->FailingOrAborting())
            return;
        fLink.fCurrentLine = fLink.fLineCount + 1;
        lp_DebugStatement(fLink);
    }
    // (A run that was not registered, its context suspended, is unknown to
    // the manager, which ignores it.)
    ~lp_DebugRun()
    {
        if ((fLink.fContext->Notices() & VDBLanguageContext_interpreted::kNoticeDebugContext) != 0) [[unlikely]] {
            if (IInterpDebugContext* debug = fLink.fContext->GetDebugContext())
                debug->LeaveCode(fLink);
        }
        if (fLogged) [[unlikely]]
            VDebugLogger::GlobalEndLog(fLink.fContext);
    }
    lp_DebugRun(const lp_DebugRun&) = delete;
    lp_DebugRun& operator=(const lp_DebugRun&) = delete;

private:
    cctLink& fLink;
    bool fLogged = false;
};

// The tolerance of the comparisons of reals of the run.
inline double lp_Tolerance(const VDBLanguageContext_interpreted* inContext)
{
    const VDBLanguageRoot* root = inContext->GetRoot();
    return root != nullptr ? root->GetEpsilon() : kDefaultRealTolerance;
}

// An If whose condition compares a parameter with a real constant: the
// comparison computed here while the parameter holds a real (as the
// decoded condition would compute it), else the condition as any other.
// True when computed here: nothing raised, an abort as it was.
[[gnu::always_inline]] inline bool lp_IfParameter(cctLink& ioLink, int32_t inLine, const VMethodForm::FlatStep& inStep)
{
    if (ioLink.fBlock != nullptr) [[likely]] {
        // A true or false answer raises nothing; the loop's check after
        // the line ends an aborted run as lp_IfGoesOn would.
        const int32_t next =
            inStep.TestInPlace(*ioLink.fBlock, inLine, [&ioLink] { return lp_Tolerance(ioLink.fContext); });
        if (next != 0) [[likely]] {
            ioLink.fCurrentLine = next;
            return true;
        }
    }
    ioLink.fLine = (*ioLink.fLines)[inLine - 1];
    lp_IfGoesOn(ioLink, inLine, lp_CodeCondition(ioLink, inStep.fCode), inStep.fTarget);
    return false;
}

// Whether the loop goes on at its current line (1 to the count).
[[gnu::always_inline]] inline bool lp_InRange(const cctLink& inLink)
{
    return uint32_t(inLink.fCurrentLine - 1) < uint32_t(inLink.fLineCount);
}

// A parameter assigned to another, as it is or added to, less or times a
// real constant: a real computed where it lies, into a target that is not
// typed or holds a real, as the decoded statement computes it; any other
// value or target (a typed one converts the real) through the statement.
// True when computed in place, as for lp_IfParameter.
[[gnu::always_inline]] inline bool lp_MoveParameter(cctLink& ioLink, int32_t inLine,
                                                    const VMethodForm::FlatStep& inStep)
{
    if (ioLink.fBlock != nullptr && inStep.MoveInPlace(*ioLink.fBlock)) [[likely]] {
        ++ioLink.fCurrentLine;
        return true;
    }
    ioLink.fLine = (*ioLink.fLines)[inLine - 1];
    lp_CodeStatement(ioLink, inStep.fCode);
    return false;
}

// A real constant added to a variable or taken from it where it lies
// (kAddToVariable), as the decoded statement computes it: a real, or a
// declared longint given the rounded real. False, with nothing done, for
// a variable not found by its first look or of another kind, which the
// statement computes. Raises nothing.
[[gnu::always_inline]] inline bool lp_AddToVariable(VDBLanguageContext_interpreted* ioContext,
                                                    const VMethodForm::FlatStep& inStep)
{
    V8ZVariables::Entry* e = inStep.fVariableScope == 1 ? ioContext->FindProcessVariableByIDFast(inStep.fVariableNameID)
                                                        : ioContext->FindVariableByIDFast(0, inStep.fVariableNameID);
    if (e == nullptr) [[unlikely]]
        return false;
    Cell& v = e->fValue;
    const double c = inStep.fTest.fConstant;
    const bool add = inStep.fMoveOperation == VLineCode::kMoveAdd;
    if (v.fKind == CV_Real) [[likely]] {
        const double value = cv_Get<double>(v, kCVOffPayload);
        cv_Set(v, kCVOffPayload, add ? value + c : value - c);
        ++e->fStamp;
        return true;
    }
    if (v.fKind != CV_Long || (e->fAttributes & kVarAttr_KindFixed) == 0)
        return false;
    const int32_t whole = cv_Get<int32_t>(v, kCVOffPayload);
    int32_t result;
    if (!inStep.WholeStep(whole, result)) {
        const double value = double(whole);
        result = Num2LongintInline(add ? value + c : value - c);
    }
    VMethodForm::FlatStep::StoreLongint(v, result);
    ++e->fStamp;
    return true;
}

// inLeft added to, less or times inRight (VLineCode::Accumulation's
// operations but a group's).
[[gnu::always_inline]] inline double lp_Combined(uint8_t inOperation, double inLeft, double inRight)
{
    using A = VLineCode::Accumulation;
    if (inOperation == A::kAdd)
        return inLeft + inRight;
    return inOperation == A::kSubtract ? inLeft - inRight : inLeft * inRight;
}

// A statement that combines its target with one operand or a group of one
// and a constant (VLineCode::Accumulation), computed where the values lie
// with the operations of the reals steps in their order: true when done;
// false, with nothing done, for another statement, a value not found by its
// first look or of another kind, which RunPlainReals and the full road
// compute. Raises nothing.
[[gnu::always_inline]] inline bool lp_Accumulate(VDBLanguageContext_interpreted* ioContext, const calcblock* inBlock,
                                                 const VLineCode& inCode)
{
    using A = VLineCode::Accumulation;
    const A& a = inCode.GetAccumulation();
    if (a.fOperation == A::kNone)
        return false;
    V8ZVariables::Entry* target = a.fTargetScope == 1 ? ioContext->FindProcessVariableByIDFast(a.fTargetNameID)
                                                      : ioContext->FindVariableByIDFast(0, a.fTargetNameID);
    if (target == nullptr) [[unlikely]]
        return false;
    Cell& t = target->fValue;
    double acc;
    const bool targetLong = t.fKind != CV_Real;
    if (!targetLong) [[likely]] {
        acc = cv_Get<double>(t, kCVOffPayload);
    } else if (t.fKind == CV_Long && (target->fAttributes & kVarAttr_KindFixed) != 0) {
        acc = double(cv_Get<int32_t>(t, kCVOffPayload));   // a declared longint
    } else {
        return false;
    }
    const Cell* cell = nullptr;
    if (a.fWhere == A::kLocal) {
        if (const V8ZVariables::Entry* e = ioContext->FindVariableByIDFast(0, a.fNameID))
            cell = &e->fValue;
    } else if (a.fWhere == A::kProcess) {
        if (const V8ZVariables::Entry* e = ioContext->FindProcessVariableByIDFast(a.fNameID))
            cell = &e->fValue;
    } else if (inBlock != nullptr) {
        cell = inBlock->GetParameter(a.fParameter);
    }
    if (cell == nullptr) [[unlikely]]
        return false;
    double r;
    if (cell->fKind == CV_Real) [[likely]] {
        r = cv_Get<double>(*cell, kCVOffPayload);
        if (a.fNegate)
            r = -r;
    } else if (cell->fKind == CV_Long && a.fGroupOperation != A::kNone) {
        // A group takes a longint operand as the real it gives.
        int32_t whole = cv_Get<int32_t>(*cell, kCVOffPayload);
        if (a.fNegate)
            whole = int32_t(0u - uint32_t(whole));
        r = double(whole);
    } else {
        return false;
    }
    if (a.fGroupOperation != A::kNone) {
        switch (a.fGroupOperation) {
            case A::kAdd:
                r += a.fConstant;
                break;
            case A::kSubtract:
                r -= a.fConstant;
                break;
            case A::kMultiply:
                r *= a.fConstant;
                break;
            case A::kDivide:
                r /= a.fConstant;
                break;
            default: {
                // The remainder of the operand's longint: a real that is
                // no whole longint is left to the steps, which round it.
                int32_t whole;
                if (cell->fKind == CV_Long)
                    whole = int32_t(r);
                else if (!interp_lines::lc_WholeLongint(r, whole))
                    return false;
                r = double(interp_lines::lc_RemainderByMagic(whole, a.fModulusMagnitude, a.fModulusMagic));
                break;
            }
        }
        if (a.fGroupNegate)
            r = -r;
    }
    // The constant, if any: on the operand (the group of both, then its
    // sign) or on the combined value.
    const bool inside = a.fThen != A::kNone && a.fThenInside;
    if (inside) {
        r = lp_Combined(a.fThen, r, a.fThenConstant);
        if (a.fInsideNegate)
            r = -r;
    }
    acc = lp_Combined(a.fOperation, acc, r);
    if (a.fThen != A::kNone && !inside)
        acc = lp_Combined(a.fThen, acc, a.fThenConstant);
    if (!targetLong) [[likely]]
        cv_Set(t, kCVOffPayload, acc);
    else
        interp_cells::cell_SetLongintPayload(t, Num2LongintInline(acc));
    ++target->fStamp;
    return true;
}

// Parameters declared where they lie while the debug log does not follow
// the commands (it logs each call) and DeclareInPlace takes them; else the
// command runs. True when done in place, as for lp_IfParameter.
[[gnu::always_inline]] inline bool lp_DeclareParameters(cctLink& ioLink, int32_t inLine,
                                                        const VMethodForm::FlatStep& inStep)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if (ioLink.fBlock != nullptr && !ctx->HasActiveDebugLogger() &&
        inStep.DeclareInPlace(*ioLink.fBlock, ctx->GetRoot())) [[likely]] {
        ++ioLink.fCurrentLine;
        return true;
    }
    ioLink.fLine = (*ioLink.fLines)[inLine - 1];
    ioLink.fPosition = 0;
    ioLink.fToken = &sNullToken;
    lp_CodeStatement(ioLink, inStep.fCode);
    return false;
}

// What a run of steps keeps for its loops: none for a flat program; the
// stack of loops and the SQL statement being built for a program of loops.
struct lp_NoLoops {};
struct lp_Loops {
    std::vector<ControlRecord> fStack;
    std::unique_ptr<SQLState> fSQL;
};

// The lines of a method from its steps, the same as lp_Action takes for
// them, chosen once: those of its flat program (kLoops false: a method
// without loops, cases, Use or SQL blocks) or of its program of loops, whose
// End for steps in place and whose other keywords run through lp_Action.
// kEndAtLastLine (flat programs only): the run ends right after the last
// line that does something when nothing is due (the calls of methods run
// so; a run of the outermost method keeps each line).
template <bool kLoops, bool kEndAtLastLine = false>
[[gnu::always_inline]] inline void lp_RunSteps(cctLink& ioLink, const VMethodForm::FlatStep* inSteps,
                                               const VDBLanguageContext_interpreted::TaskChecks& inChecks)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    [[maybe_unused]] std::conditional_t<kLoops, lp_Loops, lp_NoLoops> loops;
    // The current line, as the link holds it: kept here as well, so that
    // the steps that move it in place go on without reading it back.
    int32_t line = ioLink.fCurrentLine;
    do {
        bool runs = true;
        const bool due = inChecks.Due();
        if (due) [[unlikely]] {
            runs = lp_TurnOrDebug(ioLink, inChecks);
            line = ioLink.fCurrentLine;   // the debugger may move it
        }
        const VMethodForm::FlatStep& step = inSteps[line - 1];
        if (runs) [[likely]] {
            // A statement with its code, the most common step, before the
            // others. The steps read the link's line only when they run its
            // code or its tokens (a command call reads its token there).
            // A line of plain numbers and a real counter's End for raise
            // nothing and leave an abort as it was: after them the error
            // is still 0 (the line ran), and only an abort from before
            // needs its check. (A process's abort comes from its own
            // requests, between lines.)
            if (step.fKind == VMethodForm::FlatStep::kAddToVariable && lp_AddToVariable(ctx, step)) {
                ioLink.fCurrentLine = line + 1;
                if (!ctx->IsAborting()) [[likely]] {
                    ++line;
                    // An End while right after it (the loop's counter moved
                    // on last) tests its turn at once, without a line start
                    // of its own: nothing ran in between that could make
                    // the checks due (one come since is served at the next
                    // line, as one come a moment later would be). When the
                    // turn does not go on in place, the End while went back
                    // to the While line and the line ends as its own would.
                    if constexpr (kLoops) {
                        if (!due && uint32_t(line - 1) < uint32_t(ioLink.fLineCount) &&
                            inSteps[line - 1].fKind == VMethodForm::FlatStep::kEndWhile) {
                            if (lp_EndWhileTurn<true>(ioLink, inSteps[line - 1], loops.fStack, false)) [[likely]] {
                                line = ioLink.fCurrentLine;
                                continue;
                            }
                        } else {
                            continue;
                        }
                    } else {
                        continue;
                    }
                }
            } else if (step.fKind == VMethodForm::FlatStep::kCode ||
                       step.fKind == VMethodForm::FlatStep::kAddToVariable) [[likely]] {
                // (A statement that combines its target with one operand
                // is one of reals into a plain target: the others test that
                // alone.)
                const VLineCode& code = *step.fCode;
                if (code.IsRealsIntoPlainTarget() &&
                    (lp_Accumulate(ctx, ioLink.fBlock, code) || code.RunRealsIntoPlainTarget(ioLink))) [[likely]] {
                    ioLink.fCurrentLine = line + 1;
                    if (!ctx->IsAborting()) [[likely]] {
                        ++line;
                        continue;
                    }
                } else {
                    ioLink.fLine = (*ioLink.fLines)[line - 1];
                    if (!step.fCode->RunStatementInFull(ioLink))
                        (void)ctx->CheckErrorStack();
                    ++ioLink.fCurrentLine;
                    // After the last line that does something, a clean run
                    // with no turn or request due ends here: the lines left
                    // (empty lines, End if, Else) would each only go on.
                    // (A method without loops: in a program of loops the
                    // statements that take this road run in its loops.)
                    if constexpr (!kLoops && kEndAtLastLine) {
                        if (step.fTarget > ioLink.fLineCount && ioLink.fCurrentLine == line + 1 &&
                            !ctx->FailingOrAborting() && !inChecks.Due()) {
                            ioLink.fCurrentLine = step.fTarget;
                            break;
                        }
                    }
                }
            } else if (kLoops && step.fKind == VMethodForm::FlatStep::kEndFor) [[likely]] {
                if constexpr (kLoops) {
                    if (lp_EndFor(ioLink, line, loops.fStack) && !ctx->IsAborting()) [[likely]] {
                        line = ioLink.fCurrentLine;
                        continue;
                    }
                }
            } else if (kLoops && step.fKind == VMethodForm::FlatStep::kEndWhile) [[likely]] {
                // A turn tested here raises nothing and met no abort.
                if constexpr (kLoops) {
                    if (lp_EndWhileTurn(ioLink, step, loops.fStack, due)) [[likely]] {
                        line = ioLink.fCurrentLine;
                        continue;
                    }
                }
            } else {
                // The steps that end in place raise nothing either.
                bool plain = true;
                switch (step.fKind) {
                    case VMethodForm::FlatStep::kNext:
                        ++ioLink.fCurrentLine;
                        break;
                    case VMethodForm::FlatStep::kElse:
                        ioLink.fCurrentLine = step.fTarget;
                        break;
                    case VMethodForm::FlatStep::kIfParameter:
                    case VMethodForm::FlatStep::kIfBaseCase:
                        plain = lp_IfParameter(ioLink, line, step);
                        break;
                    case VMethodForm::FlatStep::kMoveParameter:
                        plain = lp_MoveParameter(ioLink, line, step);
                        break;
                    case VMethodForm::FlatStep::kDeclareParameters:
                        plain = lp_DeclareParameters(ioLink, line, step);
                        break;
                    case VMethodForm::FlatStep::kElementIntoVariable:
                        plain = lp_ElementStatement(ioLink, line, step.fCode);
                        break;
                    case VMethodForm::FlatStep::kEndWhileCommand:
                        // Only in a program of loops. A turn that goes on
                        // in place met no error or abort; any other is
                        // looked at on the line it names.
                        if constexpr (kLoops) {
                            const int32_t at = lp_EndWhileCommandStep(ioLink, step, loops.fStack, inChecks, line);
                            plain = at == 0;
                            if (!plain)
                                line = at;
                        }
                        break;
                    default:
                        plain = false;
                        // The keywords and the evaluator read the line's
                        // tokens from its start.
                        ioLink.fLine = (*ioLink.fLines)[line - 1];
                        ioLink.fPosition = 0;
                        ioLink.fToken = &sNullToken;
                        switch (step.fKind) {
                            case VMethodForm::FlatStep::kCode:
                                lp_CodeStatement(ioLink, step.fCode);
                                break;
                            case VMethodForm::FlatStep::kStatement:
                                lp_TokensStatement(ioLink, line);
                                break;
                            case VMethodForm::FlatStep::kIfTokens:
                                lp_IfGoesOn(ioLink, line, lp_TokensCondition(ioLink, line), step.fTarget);
                                break;
                            case VMethodForm::FlatStep::kIf:
                                lp_IfGoesOn(ioLink, line, lp_CodeCondition(ioLink, step.fCode), step.fTarget);
                                break;
                            case VMethodForm::FlatStep::kWhile:
                                if constexpr (kLoops)
                                    lp_WhileGoesOn(ioLink, line, lp_StepCondition(ioLink, step), step.fTarget,
                                                   loops.fStack);
                                break;
                            case VMethodForm::FlatStep::kUntil:
                                if constexpr (kLoops)
                                    lp_Until(ioLink, line, loops.fStack, &step);
                                break;
                            default:   // kKeyword, only in a program of loops
                                if constexpr (kLoops)
                                    lp_Action(ioLink, ioLink.fForm->KindInRange(line), loops.fStack, loops.fSQL);
                                break;
                        }
                        break;
                }
                if (plain && !ctx->IsAborting()) [[likely]] {
                    line = ioLink.fCurrentLine;
                    continue;
                }
            }
        }
        // A clean line of a run that is not aborted goes straight on; after
        // another, the run ends on the error left.
        if (ctx->FailingOrAborting()) [[unlikely]] {
            lp_LineFailedOrAborted(ioLink, line);
            if (ctx->GetError() != 0)
                break;
        }
        line = ioLink.fCurrentLine;
    } while (uint32_t(line - 1) < uint32_t(ioLink.fLineCount));
}

}   // namespace

void l_syntax(int16_t inNumber, int32_t, cctLink& ioLink)
{
    ovak::RaiseLanguageError(inNumber);
    (void)ioLink.fContext->CheckErrorStack();
}

void getprochaineval(Cell* outValue, cctLink& ioLink)
{
    V8ZFormulaBuilder builder;
    int depth = 0;
    const champoper* t = nullptr;
    for (;;) {
        get2champ(ioLink.fLine, &t, &ioLink.fPosition);
        if (t->kind == plusrien)
            break;
        if (t->kind == pareng)
            ++depth;
        else if (t->kind == parend) {
            if (depth == 0)
                break;
            --depth;
        } else if (t->kind == virgule && depth == 0) {
            break;
        }
        if (t->kind == constante && t->payload[0] == kConstReal) {
            double d = 0;
            TokenReal10To8(reinterpret_cast<const uint8_t*>(t) + 4, &d);
            (void)builder.PutConstant(d);
        } else {
            // Packed tokens are copied as they are.
            champoper copy;
            std::memcpy(&copy, t, size_t(tok_detail::BoundedTokenSize(reinterpret_cast<const uint8_t*>(t), 262)));
            (void)builder.Put(copy);
        }
    }
    ioLink.fToken = t;
    calcrec** formula = builder.Create();
    if (formula == nullptr)
        return;
    DisposeCV(outValue);
    outValue->fKind = CV_Undefined;
    calculLink eval(&ioLink, formula);
    eval.calcul_subexpress(outValue);
    (void)ioLink.fContext->CheckErrorStack();
    DisposeFormula(formula);
}

// The error-handling method runs through the database object's entry
// point (see V8ZDatabaseCalls::fRunOnErrorCallback), in the process's
// database.
void lp_RunOnErrorCallback(VDBLanguageContext_interpreted* ioContext, int32_t inError)
{
    ovak::V8ZDatabase* database = nullptr;
    if (ovak::V8ZTaskConcrete* process = ovak::GetCurrent8ZTask(); process != nullptr && process->GetOptions())
        database = process->GetOptions()->GetDatabase();
    // Errors already on the stack belong to the failing line: the context
    // records them, so that the entry point's error display shows only
    // what the handler itself left.
    (void)ioContext->CheckErrorStack();
    if (const auto run = ovak::GetDatabaseCalls().fRunOnErrorCallback)
        run(ioContext, database, int16_t(inError));
}

namespace {

// The start of cct_interpretedFlat's rest of a run (after line inLine): as
// lp_RunSteps goes on after a statement with its code, the end after the
// last line that does something, else the line's error or abort; true when
// the lines left run.
[[gnu::noinline]] bool lp_GoesOnAfter(cctLink& ioLink, const VMethodForm::FlatStep* inSteps, int32_t inLine,
                                      const VDBLanguageContext_interpreted::TaskChecks& inChecks)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    if (inSteps[inLine - 1].fTarget > ioLink.fLineCount && ioLink.fCurrentLine == inLine + 1 &&
        !ctx->FailingOrAborting() && !inChecks.Due()) {
        ioLink.fCurrentLine = inSteps[inLine - 1].fTarget;
        return false;
    }
    if (ctx->FailingOrAborting()) {
        lp_LineFailedOrAborted(ioLink, inLine);
        if (ctx->GetError() != 0)
            return false;
    }
    return lp_InRange(ioLink);
}

}   // namespace

int32_t cct_interpretedFlat(cctLink& ioLink, const void* inSteps, int32_t inFirstLine, int32_t inAfterLine)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    const auto* const steps = static_cast<const VMethodForm::FlatStep*>(inSteps);
    const VDBLanguageContext_interpreted::TaskChecks& checks = ctx->GetRunChecks();
    if (inAfterLine == 0) [[likely]] {
        ctx->SetError(0);
        ioLink.fValue.fKind = CV_Undefined;
        ioLink.fValue.fSpare = 0;
        ioLink.fCurrentLine = inFirstLine;
    }
    // (The rest of a run started elsewhere registers nothing here: there
    // was no debug log and no debugger that could stop it at its start.)
    lp_DebugRun debugRun = inAfterLine == 0 ? lp_DebugRun(ioLink) : lp_DebugRun(ioLink, lp_DebugRun::Unregistered{});
    if (inAfterLine == 0 || lp_GoesOnAfter(ioLink, steps, inAfterLine, checks)) [[likely]]
        lp_RunSteps<false, true>(ioLink, steps, checks);
    debugRun.AtEnd();
    lp_ResetValue(ioLink.fValue);
    ioLink.fValue.fKind = CV_Undefined;
    return ctx->GetError();
}

int32_t cct_interpreted(cctLink& ioLink)
{
    VDBLanguageContext_interpreted* ctx = ioLink.fContext;
    ctx->SetError(0);
    ioLink.fValue.fKind = CV_Undefined;
    ioLink.fValue.fSpare = 0;
    if (ioLink.fLineCount <= 0 || ioLink.fLines == nullptr)
        return ctx->GetError();
    // A link made without the form of its tokens (or with a form of other
    // lines: the loop reads the form's lines by the link's numbers) runs
    // with a form of its own.
    ovak::VRefPtr<VMethodForm> ownForm;
    VMethodForm* const givenForm = ioLink.fForm;
    if (givenForm == nullptr || givenForm->GetLineCount() != ioLink.fLineCount) {
        ownForm = ovak::VRefPtr<VMethodForm>(VMethodForm::Create(ioLink.fLines, ioLink.fLineCount), false);
        if (!ownForm) {
            ctx->SetError(-108);
            return ctx->GetError();
        }
        ioLink.fForm = ownForm.Get();
    }
    struct FormGuard {
        cctLink& fLink;
        VMethodForm* fOwn;
        VMethodForm* fGiven;
        ~FormGuard()
        {
            if (fOwn != nullptr)
                fLink.fForm = fGiven;
        }
    } formGuard{ioLink, ownForm.Get(), givenForm};
    ioLink.fCurrentLine = 1;
    // Runs nested in another run of the context share its task and process.
    const VDBLanguageContext_interpreted::RunChecksScope checksScope(ctx);
    const VDBLanguageContext_interpreted::TaskChecks checks = ctx->GetRunChecks();
    lp_DebugRun debugRun(ioLink);
    // A form made for this run alone decodes only the lines it reaches.
    const VMethodForm::FlatStep* flat = ownForm ? nullptr : ioLink.fForm->FlatProgram(ioLink.fLines);
    const VMethodForm::FlatStep* loops =
        ownForm || flat != nullptr ? nullptr : ioLink.fForm->LoopProgram(ioLink.fLines);
    if (flat != nullptr) {
        lp_RunSteps<false>(ioLink, flat, checks);
    } else if (loops != nullptr) {
        lp_RunSteps<true>(ioLink, loops, checks);
    } else {
        // Any other method: each line by the kind of its first token.
        std::vector<ControlRecord> stack;
        std::unique_ptr<SQLState> sql;
        do {
            const bool runs = lp_OfferTurn(ioLink, checks);
            // The loop keeps the line within 1 and the count.
            const int32_t line = ioLink.fCurrentLine;
            ioLink.fLine = (*ioLink.fLines)[line - 1];
            // The form knows the first token's kind; the token itself is
            // read only by the keywords whose parameters follow it on the
            // line.
            const uint8_t kind = ioLink.fForm->KindInRange(line);
            ioLink.fPosition = 0;
            ioLink.fToken = &sNullToken;
            if (runs) [[likely]]
                lp_Action(ioLink, kind, stack, sql);
            // A clean line of a run that is not aborted goes straight on; after
            // another, the run ends on the error left.
            if (ctx->FailingOrAborting()) [[unlikely]] {
                lp_LineFailedOrAborted(ioLink, line);
                if (ctx->GetError() != 0)
                    break;
            }
        } while (lp_InRange(ioLink));
    }
    debugRun.AtEnd();
    lp_ResetValue(ioLink.fValue);
    ioLink.fValue.fKind = CV_Undefined;
    return ctx->GetError();
}

double StepForCounter(champvar_template<256>& ioCounter, double inStep, bool inAdd)
{
    if (inAdd) {
        switch (ioCounter.fKind) {
            case CV_Long:
            case CV_Time:
                cv_Set(ioCounter, kCVOffPayload,
                       int32_t(uint32_t(cv_Get<int32_t>(ioCounter, kCVOffPayload)) + uint32_t(Num2Longint(inStep))));
                break;
            case CV_Long8:
                cv_Set(ioCounter, kCVOffPayload, cv_Get<int64_t>(ioCounter, kCVOffPayload) + int64_t(inStep));
                break;
            default:
                break;
        }
    }
    switch (ioCounter.fKind) {
        case CV_Long8:
            return double(cv_Get<int64_t>(ioCounter, kCVOffPayload));
        case CV_Time:
            // Its seconds, which the step moves: read as 0 the loop would
            // never reach its end.
            return double(cv_Get<int32_t>(ioCounter, kCVOffPayload));
        default:
            return double(cv2long(&ioCounter));
    }
}

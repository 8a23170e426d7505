// Decoding of the common line shapes: a line's tokens read as the
// evaluator reads them into the steps of its expressions, the shapes the
// runs choose their roads by, and the layouts the line loop takes from a
// decoded line (its tests, moves, additions and declarations on
// parameters and variables). A line is decoded only where the evaluator
// would read every token the same way (no member by brackets, member call
// inside an expression, pointer or character reference).
#include "interpreter/run/detail/VLineCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "interpreter/run/detail/VLineCodeHelpers.h"

#include "interpreter/run/detail/VContextCalls.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VExpressionEvaluator.h"
#include "interpreter/run/detail/VInterpreterLink.h"
#include "values/context/VLanguageErrors.h"
#include "interpreter/run/VOperators.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "platform/core/VDefended.h"
#include "platform/core/VHotCode.h"
#include "values/datasources/VDataSources.h"
#include "platform/core/VJSONValue.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"
#include "values/tokens/TokenFormat.h"

namespace {

using namespace interp_cells;
using namespace interp_lines;

inline bool lc_IsComparison(uint8_t inOperator)
{
    switch (inOperator) {
        case stinf:
        case stsup:
        case stegal:
        case stdif:
        case stinfegal:
        case stsupegal:
            return true;
        default:
            return false;
    }
}

// The operators that numbers take (plain numbers computed apart).
inline bool lc_IsNumbersOperator(uint8_t inOperator)
{
    return inOperator <= stmultiplie || inOperator == stpower || inOperator == stdivent || inOperator == stmodulo ||
           lc_IsComparison(inOperator);
}

bool lc_IsVariable(uint8_t k) { return k == variab || k == localvar || k == globglobvar; }
uint8_t lc_Scope(uint8_t k) { return k == localvar ? 0 : k == variab ? 1 : 2; }

// A number, date or time constant as its value cell; false for the others.
bool lc_DecodeConstant(const champoper* inToken, uint8_t* outCell)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(inToken);
    Cell c;
    cell_Undefined(&c);
    switch (p[2]) {
        case kConstReal: {
            double d = 0;
            TokenReal10To8(p + 4, &d);
            c.fKind = CV_Real;
            cv_Set(c, kCVOffPayload, d);
            break;
        }
        case kConstDate: {
            datum d;
            std::memcpy(&d, p + 4, sizeof d);
            c.fKind = CV_Date;
            cv_Set(c, kCVOffPayload, d);
            break;
        }
        case kConstLong:
        case kConstTime: {
            int32_t v;
            std::memcpy(&v, p + 4, 4);
            c.fKind = p[2] == kConstLong ? CV_Long : CV_Time;
            cv_Set(c, kCVOffPayload, v);
            break;
        }
        case kConstLong8: {
            int64_t v;
            std::memcpy(&v, p + 4, 8);
            c.fKind = CV_Long8;
            cv_Set(c, kCVOffPayload, v);
            break;
        }
        default:
            return false;
    }
    std::memcpy(outCell, &c, 16);
    return true;
}

}   // namespace

// Reads the tokens of one line as the evaluator reads them (get2champ) and
// builds the steps; every refusal makes the whole line undecoded.
class VLineCode::Decoder {
public:
    enum class End { kLine, kGroup, kArgument, kIndex, kSubscript };

    Decoder(VLineCode& ioCode, calcrec** inLine) : fCode(ioCode), fLine(inLine) {}

    const champoper* Next()
    {
        const champoper* t = nullptr;
        get2champ(fLine, &t, &fPosition);
        return t;
    }
    uint8_t PeekKind() const
    {
        const champoper* t = nullptr;
        short p = fPosition;
        get2champ(fLine, &t, &p);
        return t->kind;
    }
    // Names are kept once each, 8 bytes apart at least: the variable tables
    // remember the entries of names by their address, in slots chosen from
    // the address bits above the third.
    uint32_t AddName(const unsigned char* inName)
    {
        const size_t size = size_t(inName[0]) + 1;
        std::vector<unsigned char>& names = fCode.fNames;
        // Only a kept name of the same length is compared: the new name's
        // length over a shorter one would read past it, and past the list
        // when it is the last.
        for (size_t at = 0; at < names.size(); at += (size_t(names[at]) + 1 + 7) & ~size_t(7))
            if (names[at] == inName[0] && std::memcmp(names.data() + at, inName, size) == 0)
                return uint32_t(at);
        const uint32_t at = uint32_t(names.size());
        names.insert(names.end(), inName, inName + size);
        names.resize((names.size() + 7) & ~size_t(7), 0);
        return at;
    }

    // One expression up to the token that ends it (kept in *outStop); its
    // index, or -1 when the expression is refused. inReserved: an index
    // already reserved for it.
    int32_t DecodeExpression(End inEnd, uint8_t* outStop, int32_t inReserved = -1)
    {
        std::vector<Step> steps;
        unsigned char pending = stmultiplie;
        bool negate = false;
        bool operatorExpected = false;
        for (;;) {
            const champoper* t = Next();
            const uint8_t k = t->kind;
            if (k == plusrien || k == comment || k == parend || k == virgule || k == rightbracket ||
                k == tokenRightSubscript) {
                const bool fits = inEnd == End::kLine        ? (k == plusrien || k == comment)
                                  : inEnd == End::kGroup     ? k == parend
                                  : inEnd == End::kIndex     ? k == rightbracket
                                  : inEnd == End::kSubscript ? k == tokenRightSubscript
                                                             : (k == parend || k == virgule);
                if (!fits)
                    return -1;
                *outStop = k;
                break;
            }
            if (k == operation) {
                const unsigned char op = t->payload[0];
                if (operatorExpected) {
                    pending = op;
                    operatorExpected = false;
                } else if (op == stmoins) {
                    negate = !negate;
                } else if (op != stmultiplie) {
                    return -1;
                }
                continue;
            }
            if (operatorExpected)
                return -1;
            Step s;
            s.fOperator = pending;
            s.fNegate = negate;
            if (lc_IsVariable(k)) {
                s.fKind = OperandKind::kVariable;
                s.fScope = lc_Scope(k);
                s.fName = AddName(t->payload);
                s.fNameID = V8ZVariables::NameID(t->payload);
                if (!Indexes(&s.fIndexCount, s.fIndexes))
                    return -1;
            } else if (k == parametre) {
                int16_t n;
                std::memcpy(&n, t->payload, 2);
                if (n < 0)
                    return -1;
                s.fKind = OperandKind::kParameter;
                s.fParameter = n;
            } else if (k == constante && reinterpret_cast<const uint8_t*>(t)[2] == kConstText) {
                // A text constant: its cell is made at each read (it owns its text).
                ovak::VString text;
                TokenStringToVString(reinterpret_cast<const uint8_t*>(t) + 4, text);
                s.fKind = OperandKind::kText;
                s.fIndex = uint32_t(fCode.fTexts.size());
                fCode.fTexts.push_back(text);
            } else if (k == constante) {
                if (!lc_DecodeConstant(t, s.fConstant))
                    return -1;
                s.fKind = OperandKind::kConstant;
            } else if (k == pareng) {
                uint8_t stop = 0;
                const int32_t e = DecodeExpression(End::kGroup, &stop);
                if (e < 0)
                    return -1;
                s.fKind = OperandKind::kGroup;
                s.fIndex = uint32_t(e);
            } else if (k == xproc) {
                s.fKind = OperandKind::kMethodCall;
                s.fName = AddName(t->payload);
                s.fNameHash = VDBLanguageContext_interpreted::CalledMethodHash(t->payload);
                s.fFrameName = uint32_t(fCode.fFrameNames.size());
                fCode.fFrameNames.push_back(VDBLanguageContext_interpreted::FrameNameOfToken(t->payload));
                if (!Arguments(&s.fIndex, &s.fCount))
                    return -1;
            } else if (k == fonction) {
                // A command: its arguments are bound as the evaluator binds
                // them (CallCommand); assertions, which skip the rest of
                // their line when disabled, stay with the evaluator.
                int16_t number;
                std::memcpy(&number, t->payload, 2);
                if (number == kAssertCommandNumber)
                    return -1;
                s.fKind = OperandKind::kCommandCall;
                s.fParameter = number;
                s.fToken = int32_t(reinterpret_cast<const uint8_t*>(t) -
                                   (reinterpret_cast<const uint8_t*>(*fLine) + kCalcHeaderSize));
                s.fAt = fPosition;
                if (!Arguments(&s.fIndex, &s.fCount))
                    return -1;
            } else if (k == extern8z) {
                // A plug-in command: bound as the evaluator binds it
                // (variables alone by reference), its value arguments
                // computed here. A field or a pointer followed among them
                // leaves the line to the evaluator.
                s.fKind = OperandKind::kPluginCall;
                s.fToken = int32_t(reinterpret_cast<const uint8_t*>(t) -
                                   (reinterpret_cast<const uint8_t*>(*fLine) + kCalcHeaderSize));
                s.fAt = fPosition;
                if (!Arguments(&s.fIndex, &s.fCount))
                    return -1;
            } else {
                return -1;
            }
            if (s.fKind != OperandKind::kConstant && s.fKind != OperandKind::kText &&
                !Members(&s.fMemberCount, &s.fMembers, &s.fLeadingNames))
                return -1;
            // What follows an operand must leave it as it is (no index,
            // member by brackets, pointer, call or character reference).
            const uint8_t following = PeekKind();
            if (following != operation && following != plusrien && following != comment && following != parend &&
                following != virgule && following != rightbracket && following != tokenRightSubscript)
                return -1;
            steps.push_back(s);
            pending = stmultiplie;
            negate = false;
            operatorExpected = true;
        }
        if (!operatorExpected)
            return -1;   // empty, or ending on an operator
        if (steps.size() == 1 && steps[0].fKind == OperandKind::kGroup && !steps[0].fNegate &&
            steps[0].fMemberCount == 0) {
            // A group alone ("(a<b)", the form of every condition) is its
            // inner expression: its value is the same.
            const VLineCode::Expression inner = fCode.fExpressions[steps[0].fIndex];
            if (inReserved >= 0) {
                fCode.fExpressions[size_t(inReserved)] = inner;
                return inReserved;
            }
            return int32_t(steps[0].fIndex);
        }
        VLineCode::Expression e;
        e.fFirst = uint32_t(fCode.fSteps.size());
        e.fCount = uint32_t(steps.size());
        e.fNumbers = true;
        for (const Step& s : steps)
            e.fNumbers = e.fNumbers && IsNumbersStep(s);
        if (e.fNumbers)
            e.fNumbers = LayNumbers(steps, e);
        fCode.fSteps.insert(fCode.fSteps.end(), steps.begin(), steps.end());
        if (inReserved >= 0) {
            fCode.fExpressions[size_t(inReserved)] = e;
            return inReserved;
        }
        fCode.fExpressions.push_back(e);
        return int32_t(fCode.fExpressions.size() - 1);
    }

    // The arguments in parentheses after a call, when they follow: their
    // expressions and first positions from *outFirst in fArguments and
    // fArgumentStarts, *outCount of them.
    bool Arguments(uint32_t* outFirst, uint32_t* outCount)
    {
        std::vector<uint32_t> arguments;
        std::vector<short> starts;
        if (PeekKind() == pareng) {
            (void)Next();
            if (PeekKind() == parend) {
                (void)Next();
            } else {
                for (uint8_t stop = virgule; stop == virgule;) {
                    starts.push_back(fPosition);
                    const int32_t e = DecodeExpression(End::kArgument, &stop);
                    if (e < 0)
                        return false;
                    arguments.push_back(uint32_t(e));
                }
            }
        }
        *outFirst = uint32_t(fCode.fArguments.size());
        *outCount = uint32_t(arguments.size());
        fCode.fArguments.insert(fCode.fArguments.end(), arguments.begin(), arguments.end());
        fCode.fArgumentStarts.insert(fCode.fArgumentStarts.end(), starts.begin(), starts.end());
        return true;
    }

    // A step that EvaluateNumbers can compute: an operator that numbers
    // take, on a plain variable or parameter, a number constant or a group
    // of such steps.
    bool IsNumbersStep(const Step& inStep) const
    {
        if (!lc_IsNumbersOperator(inStep.fOperator))
            return false;
        switch (inStep.fKind) {
            case OperandKind::kVariable:
                if (inStep.fMemberCount != 0)
                    return false;
                // An element by one index of numbers ("a{i}"): read there
                // from Longint and Real arrays.
                return inStep.fIndexCount == 0 ||
                       (inStep.fIndexCount == 1 && fCode.fExpressions[inStep.fIndexes[0]].fNumbers);
            case OperandKind::kParameter:
                return inStep.fMemberCount == 0;
            case OperandKind::kConstant:
                return inStep.fConstant[0] == CV_Real || inStep.fConstant[0] == CV_Long;
            case OperandKind::kGroup:
                return inStep.fMemberCount == 0 && fCode.fExpressions[inStep.fIndex].fNumbers;
            default:
                return false;
        }
    }

    // Lays the number steps of an expression flat (its groups' own flat
    // steps copied in place); false when its stack would grow too deep.
    bool LayNumbers(const std::vector<Step>& inSteps, VLineCode::Expression& ioExpression)
    {
        std::vector<NumberOp>& ops = fCode.fNumberOps;
        const size_t first = ops.size();
        uint32_t depth = 0, deepest = 0;
        for (size_t i = 0; i < inSteps.size(); ++i) {
            const Step& s = inSteps[i];
            NumberOp op;
            op.fOperator = s.fOperator;
            op.fFamily = s.fOperator == stplus || s.fOperator == stmoins || s.fOperator == stmultiplie
                             ? NumberOp::kAddSubtractMultiply
                         : s.fOperator == stdivise      ? NumberOp::kDivide
                         : s.fOperator == stmodulo      ? NumberOp::kModulo
                         : lc_IsComparison(s.fOperator) ? NumberOp::kCompare
                                                        : NumberOp::kOther;
            op.fApply = i != 0;
            op.fNegate = s.fNegate;
            switch (s.fKind) {
                case OperandKind::kVariable:
                    op.fCode = s.fIndexCount == 0 ? NumberOp::kVariable : NumberOp::kElement;
                    op.fIndex = s.fIndexes[0];
                    op.fScope = s.fScope;
                    op.fName = s.fName;
                    op.fNameID = s.fNameID;
                    break;
                case OperandKind::kParameter:
                    op.fCode = NumberOp::kParameter;
                    op.fParameter = s.fParameter;
                    break;
                case OperandKind::kConstant:
                    op.fCode = NumberOp::kConstant;
                    (void)lc_ReadNumber(*reinterpret_cast<const Cell*>(s.fConstant), op.fConstant.fKind,
                                        op.fConstant.fLong, op.fConstant.fReal);
                    break;
                case OperandKind::kGroup: {
                    const VLineCode::Expression inner = fCode.fExpressions[s.fIndex];
                    deepest = std::max(deepest, depth + inner.fDepth);
                    // Copied by index: the vector may grow while it is copied.
                    for (uint32_t k = 0; k < inner.fProgramCount; ++k)
                        ops.push_back(NumberOp(ops[inner.fProgram + k]));
                    op.fCode = NumberOp::kGroupEnd;
                    break;
                }
                default:
                    ops.resize(first);
                    return false;
            }
            ops.push_back(op);
            deepest = std::max(deepest, ++depth);
            if (op.fApply)
                --depth;
        }
        if (deepest > kMaxNumberDepth) {
            ops.resize(first);
            return false;
        }
        ioExpression.fReals = LayReals(ops.data() + first, ops.data() + ops.size());
        if (ioExpression.fReals)
            ioExpression.fRealProgram = LayRealProgram(first, ops.size());
        ioExpression.fOperandAgainstConstant =
            ioExpression.fReals && ops.size() - first == 2 &&
            (ops[first].fRealStep == NumberOp::kVariable * 8 + NumberOp::kRealPush ||
             ops[first].fRealStep == NumberOp::kRealProcessVariable * 8 + NumberOp::kRealPush ||
             ops[first].fRealStep == NumberOp::kParameter * 8 + NumberOp::kRealPush) &&
            ops[first + 1].fRealStep == NumberOp::kConstant * 8 + NumberOp::kRealCompare;
        ioExpression.fOperandWithConstant =
            ioExpression.fReals && ops.size() - first == 2 &&
            (ops[first].fRealStep == NumberOp::kVariable * 8 + NumberOp::kRealPush ||
             ops[first].fRealStep == NumberOp::kRealProcessVariable * 8 + NumberOp::kRealPush ||
             ops[first].fRealStep == NumberOp::kParameter * 8 + NumberOp::kRealPush) &&
            (ops[first + 1].fRealStep == NumberOp::kConstant * 8 + NumberOp::kRealAdd ||
             ops[first + 1].fRealStep == NumberOp::kConstant * 8 + NumberOp::kRealSubtract ||
             ops[first + 1].fRealStep == NumberOp::kConstant * 8 + NumberOp::kRealMultiply);
        ioExpression.fDepth = uint8_t(deepest);
        ioExpression.fProgram = uint32_t(first);
        ioExpression.fProgramCount = uint32_t(ops.size() - first);
        return true;
    }

    // Chooses the real operation of each flat step; false when one of them
    // needs more than reals (a longint constant, another operator, a
    // comparison whose result is operated on, an element by an index other
    // than a variable or a parameter alone).
    bool LayReals(NumberOp* inFirst, NumberOp* inEnd) const
    {
        for (NumberOp* op = inFirst; op != inEnd; ++op) {
            if (op->fCode == NumberOp::kElement) {
                const VLineCode::Expression& index = fCode.fExpressions[op->fIndex];
                if (!index.fNumbers || index.fProgramCount != 1)
                    return false;
                const NumberOp& at = fCode.fNumberOps[index.fProgram];
                if (at.fNegate || (at.fCode != NumberOp::kVariable && at.fCode != NumberOp::kParameter))
                    return false;
                op->fIndexWhere =
                    at.fCode == NumberOp::kParameter ? NumberOp::kIndexParameter : NumberOp::kIndexVariable;
                op->fIndexScope = at.fScope;
                op->fIndexParameter = at.fParameter;
                op->fIndexName = at.fName;
                op->fIndexNameID = at.fNameID;
            }
            if (op->fCode == NumberOp::kConstant) {
                if (op->fConstant.fKind != CV_Real)
                    return false;
                op->fRealConstant = op->fNegate ? -op->fConstant.fReal : op->fConstant.fReal;
            }
            NumberOp::RealOp real = NumberOp::kRealPush;
            if (op->fApply) {
                switch (op->fFamily) {
                    case NumberOp::kAddSubtractMultiply:
                        real = op->fOperator == stplus    ? NumberOp::kRealAdd
                               : op->fOperator == stmoins ? NumberOp::kRealSubtract
                                                          : NumberOp::kRealMultiply;
                        break;
                    case NumberOp::kDivide:
                        real = NumberOp::kRealDivide;
                        break;
                    case NumberOp::kModulo:
                        real = NumberOp::kRealModulo;
                        if (op->fCode == NumberOp::kConstant) {
                            real = NumberOp::kRealModuloLong;
                            op->fModulus = lc_Longint(op->fRealConstant);
                            op->fModulusMagnitude =
                                op->fModulus < 0 ? 0u - uint32_t(op->fModulus) : uint32_t(op->fModulus);
                            op->fModulusMagic = lc_RemainderMagic(op->fModulusMagnitude);
                        }
                        break;
                    case NumberOp::kCompare:
                        if (op + 1 != inEnd)
                            return false;
                        real = NumberOp::kRealCompare;
                        break;
                    case NumberOp::kOther:
                        return false;
                }
            }
            const uint8_t code = op->fCode == NumberOp::kVariable && op->fScope == 1 ? NumberOp::kRealProcessVariable
                                 : op->fCode == NumberOp::kElement                   ? NumberOp::kRealElement
                                                                                     : uint8_t(op->fCode);
            op->fRealStep = uint8_t(code * 8 + real);
        }
        return true;
    }

    // The reals program of the flat steps from inFirst to inEnd (their
    // real operations chosen), appended to fRealOps: the steps as they
    // are, but for each group of a variable or parameter and a constant
    // after the first step ("v+($1-1)", "(v%7)*3"), which becomes one step
    // of the group's codes, and a last step kRealEnd. (The first step stays
    // as it is: a statement whose target it reads starts after it.) Its
    // first step's place.
    uint32_t LayRealProgram(size_t inFirst, size_t inEnd)
    {
        const std::vector<NumberOp>& ops = fCode.fNumberOps;
        std::vector<NumberOp>& reals = fCode.fRealOps;
        const uint32_t start = uint32_t(reals.size());
        NumberOp last;
        last.fRealStep = inFirst == inEnd ? NumberOp::kRealFail : NumberOp::kRealEnd;
        for (size_t i = inFirst; i < inEnd; ++i) {
            const NumberOp& op = ops[i];
            // The end of a group without a sign that is the first operand
            // of the values around it ("(v%7)+1") takes the group's value
            // off the stack and pushes it back: it changes nothing.
            if (op.fRealStep == NumberOp::kGroupEnd * 8 + NumberOp::kRealPush && !op.fNegate)
                continue;
            reals.push_back(op);
            if (i + 1 >= inEnd || op.fRealStep % 8 != NumberOp::kRealPush)
                continue;
            const uint8_t code = op.fRealStep / 8;
            const int operand = code == NumberOp::kVariable              ? 0
                                : code == NumberOp::kParameter           ? 1
                                : code == NumberOp::kRealProcessVariable ? 2
                                                                         : -1;
            const NumberOp& constant = ops[i + 1];
            if (operand < 0 || constant.fRealStep / 8 != NumberOp::kConstant)
                continue;
            if (i == inFirst) {
                // The first step, a remainder by a constant ("v%500",
                // "(v%50)+1"), is one step pushed; its group's end, when it
                // has a sign, comes with it. (Any other first step stays as
                // it is: a statement whose target it reads starts after it.)
                if (constant.fRealStep % 8 != NumberOp::kRealModuloLong)
                    continue;
                const bool grouped = i + 2 < inEnd && ops[i + 2].fRealStep / 8 == NumberOp::kGroupEnd;
                NumberOp& group = reals.back();
                group.fRealConstant = constant.fRealConstant;
                group.fModulus = constant.fModulus;
                group.fModulusMagnitude = constant.fModulusMagnitude;
                group.fModulusMagic = constant.fModulusMagic;
                group.fGroupNegate = grouped && ops[i + 2].fNegate;
                group.fRealStep = uint8_t((NumberOp::kRealGroupOfOperand + operand * 5 + 4) * 8 + NumberOp::kRealPush);
                i += grouped ? 2 : 1;
                continue;
            }
            if (i + 2 >= inEnd)
                continue;
            const NumberOp& end = ops[i + 2];
            if (end.fRealStep / 8 != NumberOp::kGroupEnd)
                continue;
            int operation = -1;
            switch (constant.fRealStep % 8) {
                case NumberOp::kRealAdd:
                    operation = 0;
                    break;
                case NumberOp::kRealSubtract:
                    operation = 1;
                    break;
                case NumberOp::kRealMultiply:
                    operation = 2;
                    break;
                case NumberOp::kRealDivide:
                    operation = 3;
                    break;
                case NumberOp::kRealModuloLong:
                    operation = 4;
                    break;
                default:
                    break;
            }
            if (operation < 0)
                continue;
            // The operand's step keeps what reads it and its sign; the
            // constant's value and the group's end come with it.
            NumberOp& group = reals.back();
            group.fRealConstant = constant.fRealConstant;
            group.fModulus = constant.fModulus;
            group.fModulusMagnitude = constant.fModulusMagnitude;
            group.fModulusMagic = constant.fModulusMagic;
            group.fGroupNegate = end.fNegate;
            group.fOperator = end.fOperator;
            group.fApply = end.fApply;
            group.fRealStep =
                uint8_t((NumberOp::kRealGroupOfOperand + operand * 5 + operation) * 8 + end.fRealStep % 8);
            i += 2;
        }
        reals.push_back(last);
        return start;
    }

    // Up to two indexes in braces after a variable ("{i}" or "{i}{j}").
    bool Indexes(uint8_t* outCount, uint32_t* outExpressions)
    {
        *outCount = 0;
        while (*outCount < 2 && PeekKind() == leftbracket) {
            (void)Next();
            uint8_t stop = 0;
            const int32_t e = DecodeExpression(End::kIndex, &stop);
            if (e < 0)
                return false;
            outExpressions[(*outCount)++] = uint32_t(e);
        }
        return true;
    }

    // The members that follow, kept in order: by name (".a.b"), and with
    // outLeadingNames (an operand that is read, not a target) by brackets
    // as well ("[i]", its expression decoded), the members by name before
    // the first of those counted there. The members of one operand lie
    // together: those of a bracket's expression are kept before them.
    bool Members(uint8_t* outCount, uint32_t* outFirst, uint8_t* outLeadingNames = nullptr)
    {
        struct Member {
            ovak::VString fName;
            int32_t fSubscript = -1;
        };
        std::vector<Member> members;
        *outCount = 0;
        bool named = true;
        for (;;) {
            const uint8_t kind = PeekKind();
            if (kind != tokenMember && (kind != tokenLeftSubscript || outLeadingNames == nullptr))
                break;
            if (members.size() == 255)
                return false;
            const champoper* t = Next();
            Member m;
            if (kind == tokenMember) {
                TokenStringToVString(t->payload, m.fName);
            } else {
                uint8_t stop = 0;
                m.fSubscript = DecodeExpression(End::kSubscript, &stop);
                if (m.fSubscript < 0)
                    return false;
                named = false;
            }
            members.push_back(std::move(m));
            if (named && outLeadingNames != nullptr)
                *outLeadingNames = uint8_t(members.size());
        }
        *outFirst = uint32_t(fCode.fMemberKeys.size());
        for (Member& m : members) {
            fCode.fMemberKeys.emplace_back();
            cell_Undefined(&fCode.fMemberKeys.back());
            fCode.fMemberNames.emplace_back();
            fCode.fMemberSubscripts.push_back(m.fSubscript);
            if (m.fSubscript >= 0)
                continue;   // its key is computed at each read
            (void)VStringToCV(m.fName, &fCode.fMemberKeys.back());
            if (!CVToString(fCode.fMemberKeys.back(), fCode.fMemberNames.back()))
                return false;
        }
        *outCount = uint8_t(members.size());
        return true;
    }

    // The whole line from the current position as expression 0 (reserved
    // first when not yet).
    bool Line()
    {
        if (fCode.fExpressions.empty())
            fCode.fExpressions.emplace_back();
        uint8_t stop = 0;
        return DecodeExpression(End::kLine, &stop, 0) == 0;
    }

private:
    VLineCode& fCode;
    calcrec** fLine;
    short fPosition = 0;
};

VLineCode::~VLineCode()
{
    for (Cell& key : fMemberKeys)
        DisposeCV(&key);
}

uint64_t VLineCode::NextCallSites()
{
    static std::atomic<uint64_t> sCodes{0};
    return (sCodes.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

bool VLineCode::RunsNoCode(uint32_t inExpression) const
{
    const Expression& e = fExpressions[inExpression];
    for (uint32_t i = 0; i < e.fCount; ++i) {
        const Step& s = fSteps[e.fFirst + i];
        if (s.fMemberCount != 0)
            return false;
        switch (s.fKind) {
            case OperandKind::kVariable:
                for (uint8_t x = 0; x < s.fIndexCount; ++x)
                    if (!RunsNoCode(s.fIndexes[x]))
                        return false;
                break;
            case OperandKind::kParameter:
            case OperandKind::kConstant:
            case OperandKind::kText:
                break;
            case OperandKind::kGroup:
                if (!RunsNoCode(s.fIndex))
                    return false;
                break;
            case OperandKind::kMethodCall:
            case OperandKind::kCommandCall:
            case OperandKind::kPluginCall:
                return false;
        }
    }
    return true;
}

void VLineCode::ChooseShapes()
{
    for (Expression& e : fExpressions) {
        e.fSingle = Expression::Single::kNone;
        if (e.fCount != 1)
            continue;
        const Step& s = fSteps[e.fFirst];
        if (s.fNegate || s.fMemberCount != 0 || s.fIndexCount != 0 || s.fOperator != stmultiplie)
            continue;
        if (s.fKind == OperandKind::kVariable || s.fKind == OperandKind::kParameter ||
            s.fKind == OperandKind::kConstant)
            e.fSingle = Expression::Single::kPlainOperand;
        else if (s.fKind == OperandKind::kMethodCall)
            e.fSingle = Expression::Single::kCallAlone;
        else if (s.fKind == OperandKind::kCommandCall || s.fKind == OperandKind::kPluginCall)
            e.fSingle = Expression::Single::kCommandAlone;
        else if (s.fKind == OperandKind::kText)
            e.fSingle = Expression::Single::kTextAlone;
    }
    for (Expression& e : fExpressions) {
        // Two or more calls of methods, each without a sign or members,
        // added, subtracted or multiplied ("f($1-1)+f($1-2)").
        e.fCallsCombined = e.fCount >= 2;
        for (uint32_t i = 0; i < e.fCount && e.fCallsCombined; ++i) {
            const Step& s = fSteps[e.fFirst + i];
            e.fCallsCombined = s.fKind == OperandKind::kMethodCall && !s.fNegate && s.fMemberCount == 0 &&
                               s.fIndexCount == 0 &&
                               (i == 0 ? s.fOperator == stmultiplie
                                       : s.fOperator == stplus || s.fOperator == stmoins || s.fOperator == stmultiplie);
        }
    }
    for (Expression& e : fExpressions) {
        using Argument = Expression::Argument;
        e.fArgument = Argument::kOther;
        if (e.fSingle == Expression::Single::kPlainOperand) {
            const Step& s = fSteps[e.fFirst];
            if (s.fKind == OperandKind::kParameter) {
                e.fArgument = Argument::kParameter;
                e.fArgumentParameter = s.fParameter;
            } else if (s.fKind == OperandKind::kVariable && s.fScope == 1) {
                e.fArgument = Argument::kProcessVariable;
                e.fArgumentName = s.fName;
                e.fArgumentNameID = s.fNameID;
            } else if (s.fKind == OperandKind::kVariable && s.fScope == 0) {
                e.fArgument = Argument::kLocalVariable;
                e.fArgumentNameID = s.fNameID;
            }
        } else if (e.fOperandWithConstant && fNumberOps[e.fProgram].fCode == NumberOp::kParameter) {
            const NumberOp& operand = fNumberOps[e.fProgram];
            const NumberOp& constant = fNumberOps[e.fProgram + 1];
            const uint8_t op = constant.fRealStep % 8;
            e.fArgument = op == NumberOp::kRealAdd        ? Argument::kParameterAdd
                          : op == NumberOp::kRealSubtract ? Argument::kParameterSubtract
                                                          : Argument::kParameterMultiply;
            e.fArgumentParameter = operand.fParameter;
            e.fArgumentNegate = operand.fNegate;
            e.fArgumentConstant = constant.fRealConstant;
        }
    }
    for (Step& s : fSteps)
        s.fSubscriptInPlace = (s.fKind == OperandKind::kVariable || s.fKind == OperandKind::kParameter) &&
                              s.fIndexCount == 0 && s.fMemberCount != 0 && fMemberSubscripts[s.fMembers] >= 0 &&
                              RunsNoCode(uint32_t(fMemberSubscripts[s.fMembers]));
    for (Step& s : fSteps) {
        if (s.fKind != OperandKind::kMethodCall || s.fCount > uint32_t(VDBLanguageContext_interpreted::kFrameArguments))
            continue;
        s.fQuickArguments = true;
        for (uint32_t a = 0; a < s.fCount && s.fQuickArguments; ++a)
            s.fQuickArguments = RunsNoCode(fArguments[s.fIndex + a]);
    }
}

bool VLineCode::FirstOperandCombined(const NumberOp* inSteps)
{
    // The values of the steps' stack as they run them, a bit a value (the
    // last pushed lowest) telling whether it is the first operand alone;
    // the value below the first operand is the start's.
    bool top = true;
    uint32_t below = 0;
    uint32_t depth = 1;
    for (const NumberOp* op = inSteps + 1; op->fRealStep != NumberOp::kRealEnd; ++op) {
        if (op->fRealStep > NumberOp::kRealEnd || depth >= 32)
            return false;
        const bool push = op->fRealStep % 8 == NumberOp::kRealPush;
        if (op->fRealStep / 8 == NumberOp::kGroupEnd) {
            // The group's value on top, pushed as an operand over the value
            // below it (which stays there) or combined with it.
            if (!push) {
                if (depth == 0)
                    return false;
                below >>= 1;
                --depth;
                top = false;
            }
        } else if (push) {
            below = (below << 1) | uint32_t(top);
            ++depth;
            top = false;
        } else {
            top = false;
        }
    }
    return !top;
}

std::unique_ptr<VLineCode> VLineCode::DecodeStatement(calcrec** inLine, std::atomic<VCommandSite*>* ioSites)
{
    if (inLine == nullptr)
        return nullptr;
    std::unique_ptr<VLineCode> code(new (std::nothrow) VLineCode());
    if (!code)
        return nullptr;
    code->fSites = ioSites;
    code->fLineLimit = tok_detail::TokenLimit(inLine);
    try {
        Decoder d(*code, inLine);
        const champoper* target = d.Next();
        // Expression 0 is the right side: reserved before the indexes.
        code->fExpressions.emplace_back();
        Step base;
        base.fOperator = stmultiplie;
        if (target->kind == fonction) {
            // A command alone, called for its effect: the whole line is its
            // call, with nothing after it (a member read alone is no
            // statement: the evaluator raises that).
            Decoder whole(*code, inLine);
            if (!whole.Line())
                return nullptr;
            const Expression& e = code->fExpressions[0];
            if (e.fCount != 1)
                return nullptr;
            const Step& call = code->fSteps[e.fFirst];
            if (call.fKind != OperandKind::kCommandCall || call.fNegate || call.fMemberCount != 0)
                return nullptr;
            code->fForm = Form::kCommand;
            code->fCommandStep = e.fFirst;
            code->fCommandToken = call.fToken;
            code->fCommandAt = call.fAt;
            code->ChooseShapes();
            return code;
        }
        if (lc_IsVariable(target->kind)) {
            code->fTargetScope = lc_Scope(target->kind);
            code->fTargetName = d.AddName(target->payload);
            code->fTargetNameID = V8ZVariables::NameID(target->payload);
            if (!d.Indexes(&code->fTargetIndexCount, code->fTargetIndexes))
                return nullptr;
            base.fKind = OperandKind::kVariable;
            base.fScope = code->fTargetScope;
            base.fName = code->fTargetName;
            base.fNameID = code->fTargetNameID;
        } else if (target->kind == parametre) {
            int16_t n;
            std::memcpy(&n, target->payload, 2);
            if (n < 0)
                return nullptr;
            code->fTargetIsParameter = true;
            code->fTargetParameter = n;
            base.fKind = OperandKind::kParameter;
            base.fParameter = n;
        } else {
            return nullptr;
        }
        if (code->fTargetIndexCount == 0 && !d.Members(&code->fTargetMemberCount, &code->fTargetMembers))
            return nullptr;
        if (code->fTargetMemberCount != 0) {
            // The leading operand is read as an expression alone.
            code->fTargetBase = uint32_t(code->fExpressions.size());
            code->fExpressions.push_back(Expression{uint32_t(code->fSteps.size()), 1});
            code->fSteps.push_back(base);
            if (d.PeekKind() == pareng) {
                // A call of the last member, alone on its line.
                if (!d.Arguments(&code->fCallArguments, &code->fCallCount))
                    return nullptr;
                const uint8_t end = d.Next()->kind;
                if (end != plusrien && end != comment)
                    return nullptr;
                code->fForm = Form::kMemberCall;
                code->ChooseShapes();
                return code;
            }
        }
        if (code->fTargetMemberCount != 0)
            code->fForm = Form::kMemberAssignment;
        if (d.Next()->kind != assigne || !d.Line())
            return nullptr;
        code->fRealsIntoPlainTarget =
            code->fTargetIndexCount == 0 && code->fTargetMemberCount == 0 && code->fExpressions[0].fReals;
        if (code->fRealsIntoPlainTarget && !code->fTargetIsParameter) {
            const Expression& e = code->fExpressions[0];
            const NumberOp& first = code->fNumberOps[e.fProgram];
            code->fTargetIsFirstOperand = e.fProgramCount != 0 && first.fCode == NumberOp::kVariable &&
                                          first.fScope == code->fTargetScope && first.fNameID == code->fTargetNameID &&
                                          first.fRealStep % 8 == NumberOp::kRealPush &&
                                          code->fRealOps[e.fRealProgram].fRealStep / 8 < NumberOp::kRealGroupOfOperand;
        }
        // The steps are all made: their place is known for good.
        code->fStatementOps = code->fRealOps.data() + code->fExpressions[0].fRealProgram;
        if (code->fTargetIsFirstOperand)
            code->fFirstOperandCombined = FirstOperandCombined(code->fStatementOps);
        code->ChooseShapes();
        if (code->fForm == Form::kAssignment && code->fTargetIndexCount == 0 && code->fExpressions[0].fCallsCombined)
            code->fForm = Form::kCalls;
        // (A call is no step of numbers: the assignment would not try them.)
        if (code->fForm == Form::kAssignment && code->fTargetIndexCount == 0 && !code->fExpressions[0].fNumbers &&
            code->fExpressions[0].fSingle == Expression::Single::kCallAlone)
            code->fForm = Form::kCallAlone;
        if (code->fForm == Form::kCallAlone) {
            const Step& s = code->fSteps[code->fExpressions[0].fFirst];
            code->fCallInPlace =
                s.fQuickArguments && s.fCount == 1 &&
                code->fExpressions[code->fArguments[s.fIndex]].fArgument != Expression::Argument::kOther;
        }
        if (code->fForm == Form::kAssignment && code->fTargetIndexCount == 0 && !code->fExpressions[0].fNumbers &&
            code->fExpressions[0].fSingle == Expression::Single::kCommandAlone &&
            code->fSteps[code->fExpressions[0].fFirst].fKind == OperandKind::kCommandCall)
            code->fForm = Form::kCommandAlone;
        // "v:=w[key]": one operand read by brackets alone into a variable.
        if (code->fForm == Form::kAssignment && code->fTargetIndexCount == 0 && !code->fTargetIsParameter &&
            code->fExpressions[0].fCount == 1) {
            const Step& s = code->fSteps[code->fExpressions[0].fFirst];
            code->fElementIntoVariable = s.fSubscriptInPlace && s.fMemberCount == 1 && !s.fNegate &&
                                         s.fOperator == stmultiplie && !code->fExpressions[0].fNumbers;
        }
        code->ChooseAccumulation();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return code;
}

std::unique_ptr<VLineCode> VLineCode::DecodeCondition(calcrec** inLine, std::atomic<VCommandSite*>* ioSites)
{
    return DecodeExpressionLine(inLine, ioSites, true);
}

std::unique_ptr<VLineCode> VLineCode::DecodeFormula(calcrec** inFormula)
{
    return DecodeExpressionLine(inFormula, nullptr, false);
}

std::unique_ptr<VLineCode> VLineCode::DecodeExpressionLine(calcrec** inLine, std::atomic<VCommandSite*>* ioSites,
                                                           bool inKeyword)
{
    if (inLine == nullptr)
        return nullptr;
    std::unique_ptr<VLineCode> code(new (std::nothrow) VLineCode());
    if (!code)
        return nullptr;
    code->fSites = ioSites;
    code->fLineLimit = tok_detail::TokenLimit(inLine);
    try {
        Decoder d(*code, inLine);
        if (inKeyword)
            (void)d.Next();   // the keyword
        if (!d.Line())
            return nullptr;
        code->ChooseShapes();
        // A condition of one command call alone, not of numbers (which
        // TestOnNumbers computes), calls it straight (EvaluateCondition).
        if (const Expression& e = code->fExpressions[0]; inKeyword && e.fCount == 1 && !e.fNumbers) {
            const Step& call = code->fSteps[e.fFirst];
            if (call.fKind == OperandKind::kCommandCall && !call.fNegate && call.fMemberCount == 0) {
                code->fCommandCondition = true;
                code->fCommandStep = e.fFirst;
                code->fCommandToken = call.fToken;
                code->fCommandAt = call.fAt;
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return code;
}

bool VLineCode::GetParameterTest(ParameterTest& outTest) const
{
    const Expression& e = fExpressions[0];
    if (!e.fNumbers || !e.fOperandAgainstConstant || fNumberOps[e.fProgram].fCode != NumberOp::kParameter)
        return false;
    const NumberOp& a = fNumberOps[e.fProgram];
    const NumberOp& b = fNumberOps[e.fProgram + 1];
    outTest.fConstant = b.fRealConstant;
    outTest.fParameter = a.fParameter;
    outTest.fNegate = a.fNegate;
    for (int sign = -1; sign <= 1; ++sign)
        outTest.fAnswers[sign + 1] = uint8_t(lc_Compared(sign, b.fOperator));
    return true;
}

bool VLineCode::GetOperandsTest(OperandsTest& outTest) const
{
    const Expression& e = fExpressions[0];
    if (!e.fNumbers || !e.fReals || e.fProgramCount != 2)
        return false;
    // The steps on reals, from which the reals program was laid: the
    // operand pushed, then the operand compared.
    const auto operand = [](const NumberOp& inOp, OperandsTest::Operand& outOperand) {
        switch (inOp.fRealStep / 8) {
            case NumberOp::kVariable:
                if (inOp.fScope != 0)
                    return false;
                outOperand.fWhere = OperandsTest::kLocal;
                break;
            case NumberOp::kRealProcessVariable:
                outOperand.fWhere = OperandsTest::kProcess;
                break;
            case NumberOp::kParameter:
                outOperand.fWhere = OperandsTest::kParameter;
                break;
            case NumberOp::kConstant:
                outOperand.fWhere = OperandsTest::kConstant;
                outOperand.fConstant = inOp.fRealConstant;
                return true;
            default:
                return false;
        }
        outOperand.fNegate = inOp.fNegate;
        outOperand.fParameter = inOp.fParameter;
        outOperand.fNameID = inOp.fNameID;
        return true;
    };
    const NumberOp& a = fNumberOps[e.fProgram];
    const NumberOp& b = fNumberOps[e.fProgram + 1];
    if (a.fRealStep % 8 != NumberOp::kRealPush || b.fRealStep % 8 != NumberOp::kRealCompare ||
        a.fRealStep / 8 == NumberOp::kConstant || !operand(a, outTest.fLeft) || !operand(b, outTest.fRight))
        return false;
    for (int sign = -1; sign <= 1; ++sign)
        outTest.fAnswers[sign + 1] = uint8_t(lc_Compared(sign, b.fOperator));
    return true;
}

bool VLineCode::GetVariableAddition(uint8_t& outScope, uint32_t& outNameID, uint8_t& outOperation,
                                    double& outConstant) const
{
    if (fForm != Form::kAssignment || !fRealsIntoPlainTarget || !fTargetIsFirstOperand || fTargetScope > 1 ||
        fStatementOps == nullptr || fStatementOps[0].fNegate)
        return false;
    // The target pushed, then the constant's step, its sign applied.
    const NumberOp& c = fStatementOps[1];
    switch (c.fRealStep) {
        case NumberOp::kConstant * 8 + NumberOp::kRealAdd:
            outOperation = kMoveAdd;
            break;
        case NumberOp::kConstant * 8 + NumberOp::kRealSubtract:
            outOperation = kMoveSubtract;
            break;
        default:
            return false;
    }
    if (fStatementOps[2].fRealStep != NumberOp::kRealEnd)
        return false;
    outScope = fTargetScope;
    outNameID = fTargetNameID;
    outConstant = c.fRealConstant;
    return true;
}

void VLineCode::ChooseAccumulation()
{
    fAccumulation = Accumulation{};
    if (fForm != Form::kAssignment || !fRealsIntoPlainTarget || !fTargetIsFirstOperand || fTargetScope > 1 ||
        fStatementOps == nullptr || fStatementOps[0].fNegate || fStatementOps[1].fRealStep == NumberOp::kRealEnd)
        return;
    // The target pushed, then one step that combines it with its operand,
    // and perhaps one that combines the value with a constant; or the
    // operand pushed, a constant combined with it and the group's end that
    // combines the target with the group.
    const NumberOp& op = fStatementOps[1];
    Accumulation a;
    const NumberOp* outer = &op;
    if (op.fRealStep % 8 == NumberOp::kRealPush) {
        if (fStatementOps[2].fRealStep == NumberOp::kRealEnd || fStatementOps[3].fRealStep / 8 != NumberOp::kGroupEnd ||
            fStatementOps[3].fRealStep == NumberOp::kRealEnd || fStatementOps[4].fRealStep != NumberOp::kRealEnd)
            return;
        a.fThenInside = true;
        a.fInsideNegate = fStatementOps[3].fNegate;
        outer = &fStatementOps[3];
    }
    if (a.fThenInside || fStatementOps[2].fRealStep != NumberOp::kRealEnd) {
        const NumberOp& then = fStatementOps[2];
        if (!a.fThenInside && fStatementOps[3].fRealStep != NumberOp::kRealEnd)
            return;
        switch (then.fRealStep) {
            case NumberOp::kConstant * 8 + NumberOp::kRealAdd:
                a.fThen = Accumulation::kAdd;
                break;
            case NumberOp::kConstant * 8 + NumberOp::kRealSubtract:
                a.fThen = Accumulation::kSubtract;
                break;
            case NumberOp::kConstant * 8 + NumberOp::kRealMultiply:
                a.fThen = Accumulation::kMultiply;
                break;
            default:
                return;
        }
        a.fThenConstant = then.fRealConstant;
    }
    switch (outer->fRealStep % 8) {
        case NumberOp::kRealAdd:
            a.fOperation = Accumulation::kAdd;
            break;
        case NumberOp::kRealSubtract:
            a.fOperation = Accumulation::kSubtract;
            break;
        case NumberOp::kRealMultiply:
            a.fOperation = Accumulation::kMultiply;
            break;
        default:
            return;
    }
    const uint8_t code = op.fRealStep / 8;
    uint8_t operand;
    if (code == NumberOp::kVariable && op.fScope == 0) {
        operand = 0;
    } else if (code == NumberOp::kParameter) {
        operand = 1;
    } else if (code == NumberOp::kRealProcessVariable) {
        operand = 2;
    } else if (code >= NumberOp::kRealGroupOfOperand && code < NumberOp::kRealElement) {
        // A group: its operand (0 a variable, 1 a parameter, 2 a process
        // variable) and its operation (0 to 4: add, less, times, divided,
        // remainder).
        const uint8_t group = code - NumberOp::kRealGroupOfOperand;
        operand = group / 5;
        if (operand == 0 && op.fScope != 0)
            return;
        a.fGroupOperation = uint8_t(Accumulation::kAdd + group % 5);
        a.fGroupNegate = op.fGroupNegate;
        a.fConstant = op.fRealConstant;
        a.fModulusMagnitude = op.fModulusMagnitude;
        a.fModulusMagic = op.fModulusMagic;
    } else {
        return;
    }
    a.fWhere = operand == 0 ? Accumulation::kLocal : operand == 1 ? Accumulation::kParameter : Accumulation::kProcess;
    a.fNegate = op.fNegate;
    a.fParameter = op.fParameter;
    a.fNameID = op.fNameID;
    a.fTargetScope = fTargetScope;
    a.fTargetNameID = fTargetNameID;
    fAccumulation = a;
}

bool VLineCode::GetParameterDeclaration(int16_t& outCommand, int16_t* outParameters, uint8_t inMax,
                                        uint8_t& outCount) const
{
    if (fForm != Form::kCommand)
        return false;
    const Step& call = fSteps[fCommandStep];
    if (call.fKind != OperandKind::kCommandCall || call.fCount == 0 || call.fCount > inMax ||
        DeclaredKindOfCommand(call.fParameter) == 0)
        return false;
    for (uint32_t a = 0; a < call.fCount; ++a) {
        const Expression& e = fExpressions[fArguments[call.fIndex + a]];
        if (e.fCount != 1)
            return false;
        const Step& s = fSteps[e.fFirst];
        if (s.fKind != OperandKind::kParameter || s.fNegate || s.fMemberCount != 0 || s.fIndexCount != 0 ||
            s.fParameter < 0)
            return false;
        outParameters[a] = s.fParameter;
    }
    outCommand = call.fParameter;
    outCount = uint8_t(call.fCount);
    return true;
}

bool VLineCode::GetParameterMove(int16_t& outTarget, int16_t& outSource, uint8_t& outOperation,
                                 double& outConstant) const
{
    if (!fRealsIntoPlainTarget || !fTargetIsParameter || fForm != Form::kAssignment)
        return false;
    const Expression& e = fExpressions[0];
    if (e.fProgramCount != 1 && e.fProgramCount != 2)
        return false;
    const NumberOp& op = fNumberOps[e.fProgram];
    if (op.fRealStep != NumberOp::kParameter * 8 + NumberOp::kRealPush || op.fNegate)
        return false;
    outOperation = kMoveAsIs;
    outConstant = 0;
    if (e.fProgramCount == 2) {
        // The constant's step, its sign applied (fRealConstant).
        const NumberOp& c = fNumberOps[e.fProgram + 1];
        switch (c.fRealStep) {
            case NumberOp::kConstant * 8 + NumberOp::kRealAdd:
                outOperation = kMoveAdd;
                break;
            case NumberOp::kConstant * 8 + NumberOp::kRealSubtract:
                outOperation = kMoveSubtract;
                break;
            case NumberOp::kConstant * 8 + NumberOp::kRealMultiply:
                outOperation = kMoveMultiply;
                break;
            default:
                return false;
        }
        outConstant = c.fRealConstant;
    }
    outTarget = fTargetParameter;
    outSource = op.fParameter;
    return true;
}

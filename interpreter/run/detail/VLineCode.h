// The decoded code of one method line: an assignment to a variable, an
// array element, a parameter or a member of an object, a command or a
// member function of a variable's object called for its effect, or the
// condition of If, While, Until and a case, as (operator, operand) steps
// over variables, elements, parameters, constants, parentheses, method and
// command calls and members read by name, combined left to right through
// do_oper; lines of other shapes run through the evaluator.
// Thread rule: made once, then only read by every process running the line.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <atomic>
#include <vector>

#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/tokens/TokenFormat.h"

struct cctLink;
struct VCommandSite;

class VLineCode {
public:
    VLineCode() = default;
    VLineCode(const VLineCode&) = delete;
    VLineCode& operator=(const VLineCode&) = delete;
    ~VLineCode();

    // The code of a statement line, or null when the line is not of a shape
    // that is decoded.
    // ioSites: where the evaluator keeps the command sites of the line
    // (null: none kept), which its command calls bind from.
    static std::unique_ptr<VLineCode> DecodeStatement(calcrec** inLine, std::atomic<VCommandSite*>* ioSites = nullptr);
    // The code of a condition line (its keyword first), or null.
    static std::unique_ptr<VLineCode> DecodeCondition(calcrec** inLine, std::atomic<VCommandSite*>* ioSites = nullptr);
    // The code of a formula (an expression alone, evaluated for its value
    // as a condition is), or null.
    static std::unique_ptr<VLineCode> DecodeFormula(calcrec** inFormula);

    // Runs the assignment for the link's method (errors raised as the
    // evaluator raises them). True when it ran on plain numbers alone, where
    // nothing can be raised: the caller need not look at the error stack.
    bool RunStatement(cctLink& ioLink) const
    {
        // Reals into a plain variable or parameter, the most common line,
        // in a function of its own that keeps the full path's cells off the
        // stack: the result is written into its cell as the full path
        // writes it.
        return RunPlainReals(ioLink) || RunStatementInFull(ioLink);
    }
    // RunStatement's first road alone: true when the statement ran on reals
    // (or reals and longints: declared longint locals, longint results of
    // commands) into a plain target, which raises nothing, changes no abort
    // and reads nothing of the link but its context and block; false, with
    // nothing done, when it must run through RunStatementInFull.
    bool RunPlainReals(cctLink& ioLink) const
    {
        return fRealsIntoPlainTarget && RunRealsStatementAs<true, false>(ioLink);
    }
    // RunPlainReals in two: whether the statement is of that kind, and its
    // run once it is.
    bool IsRealsIntoPlainTarget() const { return fRealsIntoPlainTarget; }
    bool RunRealsIntoPlainTarget(cctLink& ioLink) const { return RunRealsStatementAs<true, false>(ioLink); }
    // RunStatement's other roads (the link's line set), once RunPlainReals
    // has failed: true as for RunStatement.
    bool RunStatementInFull(cctLink& ioLink) const
    {
        if (fForm != Form::kAssignment) {
            if (fForm == Form::kCallAlone)
                return RunCallAloneStatement(ioLink);
            if (fForm == Form::kCalls)
                return RunCallsStatement(ioLink);
            if (fForm == Form::kCommand) {
                RunCommandLine(ioLink);
                return false;
            }
            if (fForm == Form::kCommandAlone)
                return RunCommandAloneStatement(ioLink);
        }
        return RunOtherStatement(ioLink);
    }
    // Evaluates the condition into outValue (undefined first); true as for
    // RunStatement.
    bool EvaluateCondition(cctLink& ioLink, champvar_template<256>* outValue) const
    {
        // One command call alone: called straight, from its own site when
        // it has a plain one (TryNumbers and the steps would come to the
        // same call).
        if (fCommandCondition) {
            EvaluateCommandAlone(ioLink, fExpressions[0], outValue);
            return false;
        }
        return EvaluateOtherCondition(ioLink, outValue);
    }
    // The condition computed on numbers alone, where nothing can be raised:
    // 1 true, 0 false; -1 when it is not of numbers, an operand holds
    // another kind or the result is not a boolean (EvaluateCondition then
    // gives its value).
    int TestOnNumbers(cctLink& ioLink) const;
    // Whether the condition is one command call alone ("_8Z FORM
    // UNDO(vRef)"), which is never of numbers.
    bool IsCommandCondition() const { return fCommandCondition; }
    // Whether the statement assigns to a variable (no element) a variable
    // or a parameter read by one member by brackets whose key runs no
    // code, alone ("vName:=vNames[vI%500]"), which RunElementStatement
    // runs as RunStatement would.
    bool IsElementIntoVariable() const { return fElementIntoVariable; }
    // That statement: a text element of a collection read by its position
    // straight into the variable; any other key, operand or element through
    // the full statement. True as for RunStatement.
    bool RunElementStatement(cctLink& ioLink) const;

    // A condition that compares one parameter with a real constant ("$1<2",
    // "-$2#0.5"), laid out for the line loop, which computes it where it
    // runs when the parameter holds a real: the answer is fAnswers[1 +
    // RealSign(value, fConstant, tolerance)], the value negated first when
    // fNegate.
    struct ParameterTest {
        double fConstant = 0;   // its sign applied
        int16_t fParameter = 0;
        bool fNegate = false;
        uint8_t fAnswers[3] = {};   // for left < right, equal, left > right
    };
    // True with the test when the condition is of that shape.
    bool GetParameterTest(ParameterTest& outTest) const;
    // A condition that compares two operands, each a local or process
    // variable, a parameter or (the right one) a real constant ("$i<=$1",
    // "vN#$2"), laid out for the line loop: while both hold reals, the
    // answer is fAnswers[1 + RealSign(left, right, tolerance)], each value
    // with its sign applied, as the steps compute it.
    struct OperandsTest {
        enum Where : uint8_t { kNone, kLocal, kProcess, kParameter, kConstant };
        struct Operand {
            uint8_t fWhere = kNone;
            bool fNegate = false;
            int16_t fParameter = 0;
            uint32_t fNameID = 0;
            double fConstant = 0;   // its sign applied
        };
        Operand fLeft, fRight;
        uint8_t fAnswers[3] = {};   // for left < right, equal, left > right
    };
    // True with the test when the condition is of that shape.
    bool GetOperandsTest(OperandsTest& outTest) const;
    // A statement that assigns one parameter to another ("$0:=$1"), or the
    // other added to, less or times a real constant ("$0:=$1+1"): the
    // target's number, the source's, the operation (kMoveAsIs, kMoveAdd,
    // kMoveSubtract, kMoveMultiply) and the constant; false for any other
    // statement. The line loop computes a real where it lies, as
    // RunStatement computes it, and runs the statement for any other value.
    enum MoveOperation : uint8_t { kMoveAsIs, kMoveAdd, kMoveSubtract, kMoveMultiply };
    bool GetParameterMove(int16_t& outTarget, int16_t& outSource, uint8_t& outOperation, double& outConstant) const;
    // A statement that adds a real constant to a variable of the process
    // or the method, or takes one from it ("$i:=$i+1"): its scope, the
    // number of its name, the operation (kMoveAdd, kMoveSubtract) and the
    // constant; false for any other statement. The line loop computes a
    // real variable where it lies, as RunStatement computes it.
    bool GetVariableAddition(uint8_t& outScope, uint32_t& outNameID, uint8_t& outOperation, double& outConstant) const;
    // A statement that adds to its target, takes from it or multiplies it
    // by one variable or parameter, or by a group of one and a real
    // constant, then perhaps adds a real constant, takes it or multiplies
    // by it, or such an operand and constant in a group ("$s:=$s+($i*3)",
    // "vT:=vT-vX", "vS:=vS+(vI%7)*3", "$s:=$s+(($i%7)*3)"), the target a
    // variable of the process or the method read first: laid out for the
    // line loop, which computes it where the values lie while they hold
    // reals (the target a declared longint too, a group's operand a
    // longint), as RunStatement computes it; fOperation kNone for any
    // other statement.
    struct Accumulation {
        enum Operation : uint8_t { kNone, kAdd, kSubtract, kMultiply, kDivide, kRemainder };
        enum Where : uint8_t { kLocal, kProcess, kParameter };
        uint8_t fOperation = kNone;
        // The group's operation with fConstant (kNone: no group; kAdd to
        // kRemainder, whose constant is the longint fModulus given by its
        // magnitude and multiplier, lc_RemainderByMagic) and its sign.
        uint8_t fGroupOperation = kNone;
        bool fGroupNegate = false;
        uint8_t fTargetScope = 0;   // 1 the process, 0 the method
        uint8_t fWhere = kLocal;    // the operand's place
        bool fNegate = false;       // the operand's sign
        int16_t fParameter = 0;
        // The last step's operation (kNone, kAdd, kSubtract, kMultiply)
        // with fThenConstant: on the combined value, or with fThenInside on
        // the operand before it is combined, as the end of a group that
        // holds both ("$s:=$s+(($i%7)*3)"), whose sign is fInsideNegate.
        uint8_t fThen = kNone;
        bool fThenInside = false;
        bool fInsideNegate = false;
        uint32_t fTargetNameID = 0;
        uint32_t fNameID = 0;
        double fConstant = 0;   // its sign applied
        double fThenConstant = 0;
        uint32_t fModulusMagnitude = 0;
        uint64_t fModulusMagic = 0;
    };
    const Accumulation& GetAccumulation() const { return fAccumulation; }
    // A variable declaration command whose arguments are all parameters
    // given by their number ("Declare longint($0;$1)"): the command's
    // number and the numbers named (at most inMax of them, into
    // outParameters, their count in outCount); false for any other line.
    bool GetParameterDeclaration(int16_t& outCommand, int16_t* outParameters, uint8_t inMax, uint8_t& outCount) const;
    // The sign of l - r for the comparisons of reals: 0 within the
    // tolerance eps.
    static int RealSign(double l, double r, double eps)
    {
        if (std::fabs(l - r) <= eps)
            return 0;
        return l < r ? -1 : 1;
    }

private:
    // DecodeCondition and DecodeFormula: the line's expression, after its
    // keyword when inKeyword.
    static std::unique_ptr<VLineCode> DecodeExpressionLine(calcrec** inLine, std::atomic<VCommandSite*>* ioSites,
                                                           bool inKeyword);
    // kPluginCall: a plug-in command, called as a command is (CallCommand).
    enum class OperandKind : uint8_t {
        kVariable,
        kParameter,
        kConstant,
        kText,
        kGroup,
        kMethodCall,
        kCommandCall,
        kPluginCall
    };
    struct Step {
        uint8_t fOperator = 0;
        bool fNegate = false;
        OperandKind fKind = OperandKind::kConstant;
        uint8_t fScope = 0;
        int16_t fParameter = 0;
        // Variables and methods: the offset of the name in fNames;
        // variables: its number in the variable tables.
        uint32_t fName = 0;
        uint32_t fNameID = 0;
        // Calls: the name of the callee's frame in fFrameNames, and the
        // hash that finds the callee among the methods called last.
        uint32_t fFrameName = 0;
        uint32_t fNameHash = 0;
        // Groups: their expression; calls: the first of their arguments in
        // fArguments, fCount arguments; texts: their text in fTexts.
        uint32_t fIndex = 0;
        uint32_t fCount = 0;
        // Commands (their number in fParameter) and plug-in commands: the
        // offset of their token in the line's tokens and the position after
        // it.
        int32_t fToken = 0;
        short fAt = 0;
        // Array elements: the expressions of their indexes ("{i}{j}").
        uint8_t fIndexCount = 0;
        // Method calls: few arguments, none of which can run code (no call,
        // no member read, in indexes and groups too), computed straight
        // into the cells of the callee's frame.
        bool fQuickArguments = false;
        // A variable or parameter without indexes whose first member is by
        // brackets with a key that runs no code ("vNames[vI%500]"): the key
        // is computed first, then the member read from the operand's cell
        // where it lies, without a copy of the container.
        bool fSubscriptInPlace = false;
        uint32_t fIndexes[2] = {};
        // Members read after the operand (".name", or "[expression]" in an
        // operand that is read): fMemberCount from fMembers in fMemberKeys,
        // the first fLeadingNames of them by name.
        uint8_t fMemberCount = 0;
        uint8_t fLeadingNames = 0;
        uint32_t fMembers = 0;
        // Constants: the first bytes of their value cell (kinds that own
        // nothing and fit there).
        uint8_t fConstant[16] = {};
    };
    // Left without initializers: the run's stack of them is not cleared.
    struct Number {
        uint8_t fKind;   // CV_Real, CV_Long or CV_Bool
        int32_t fLong;   // longints and booleans
        double fReal;
    };
    // One step of a number expression laid flat for EvaluateNumbers: an
    // operand pushed on the run's stack (a group's steps come first, then
    // its end takes its value), then, when fApply, combined by fOperator
    // with the value below it, left to right as the evaluator does.
    struct NumberOp {
        // kElement: an element of a Longint or Real array variable by one
        // index of numbers (fIndex its expression).
        enum Code : uint8_t { kVariable, kParameter, kConstant, kGroupEnd, kElement };
        // The operator's family, chosen once: the run switches on it.
        enum Family : uint8_t { kAddSubtractMultiply, kDivide, kModulo, kCompare, kOther };
        // What the step does with its operand when every operand is a real
        // (EvaluateReals).
        enum RealOp : uint8_t {
            kRealPush,
            kRealAdd,
            kRealSubtract,
            kRealMultiply,
            kRealDivide,
            kRealModulo,
            kRealCompare,
            // The modulo by a constant whose longint is fModulus.
            kRealModuloLong
        };
        Code fCode = kConstant;
        Family fFamily = kOther;
        // The operand's code times 8 plus its RealOp: EvaluateReals switches
        // once a step.
        uint8_t fRealStep = 0;
        uint8_t fOperator = 0;
        bool fApply = false;
        bool fNegate = false;
        uint8_t fScope = 0;
        // The sign of the group that a step of a reals program computes
        // with its operand and constant (kRealGroupOfOperand).
        bool fGroupNegate = false;
        int16_t fParameter = 0;
        uint32_t fName = 0;
        uint32_t fNameID = 0;
        uint32_t fIndex = 0;
        // kElement in a reals program: its index, a variable (of scope
        // fIndexScope) or a parameter alone, without a sign.
        enum IndexWhere : uint8_t { kIndexVariable, kIndexParameter };
        IndexWhere fIndexWhere = kIndexVariable;
        uint8_t fIndexScope = 0;
        int16_t fIndexParameter = 0;
        uint32_t fIndexName = 0;
        uint32_t fIndexNameID = 0;
        Number fConstant{};
        // A real constant with its sign applied.
        double fRealConstant = 0;
        // kRealModuloLong: the constant rounded to a longint once, and the
        // multiplier that gives remainders by its magnitude without a
        // division (lc_RemainderByMagic).
        int32_t fModulus = 0;
        uint32_t fModulusMagnitude = 0;
        uint64_t fModulusMagic = 0;
        // EvaluateReals' operand codes: those of Code but kElement, whose
        // place takes a variable of the process (fRealStep's operand code
        // only; fCode stays kVariable); an element has a code of its own
        // (kRealElement, after the groups).
        static constexpr uint8_t kRealProcessVariable = 4;
        // In the reals program only: a group of a variable, a parameter or
        // a process variable (operand 0, 1, 2) and a constant that it is
        // added to, less, times, divided by or taken the remainder of
        // (operation 0 to 4), "(v%7)", computed as one operand: code
        // kRealGroupOfOperand + operand * 5 + operation.
        static constexpr uint8_t kRealGroupOfOperand = 5;
        // An element of a Longint or Real array by an index of one
        // variable or parameter ("a{i}").
        static constexpr uint8_t kRealElement = kRealGroupOfOperand + 15;
        static constexpr uint8_t kRealCodes = kRealElement + 1;
        // The last step of every reals program, and the one step of an
        // empty one (which gives no value).
        static constexpr uint8_t kRealEnd = kRealCodes * 8;
        static constexpr uint8_t kRealFail = kRealEnd + 1;
    };
    // The deepest stack a flat number expression may use; deeper ones run
    // through Evaluate.
    static constexpr uint32_t kMaxNumberDepth = 16;
    struct Expression {
        uint32_t fFirst = 0;
        uint32_t fCount = 0;
        // Only plain variables, parameters, number constants and such
        // groups under arithmetic and comparison operators: tried first on
        // reals and longints alone (EvaluateNumbers), from its flat steps
        // (fProgramCount of them from fProgram in fNumberOps).
        bool fNumbers = false;
        // Its flat steps can run on reals alone (EvaluateReals): real
        // constants, the operators of reals, a comparison only as the last
        // step.
        bool fReals = false;
        uint8_t fDepth = 0;
        // Its flat steps are a variable or parameter compared with a real
        // constant ("$1<2", "vI#0"): TestOnNumbers reads them without the
        // step loop.
        bool fOperandAgainstConstant = false;
        // Its flat steps are a variable or parameter added to, less or
        // times a real constant ("$1-1"): the arguments of calls read them
        // without the step loop (OperandWithConstant).
        bool fOperandWithConstant = false;
        uint32_t fProgram = 0;
        uint32_t fProgramCount = 0;
        // fReals: the first of its steps on reals in fRealOps, the flat
        // steps with a group of an operand and a constant as one step
        // (after the first step), ended by a step kRealEnd.
        uint32_t fRealProgram = 0;
        // One step alone, as it is (no sign, index or member): a variable,
        // parameter or constant (read by TakePlainScalar), or a call (its
        // result handed over by EvaluateRest). Chosen once the line is
        // decoded (ChooseShapes).
        // kCommandAlone: a command call alone; kTextAlone: a text constant,
        // its cell made from its text.
        enum class Single : uint8_t { kNone, kPlainOperand, kCallAlone, kCommandAlone, kTextAlone };
        Single fSingle = Single::kNone;
        // The shapes of nearly every argument of a call computed into the
        // callee's frame, read there without the steps (chosen with
        // fSingle): a parameter, a process variable or a local alone, or a
        // parameter (negated when fArgumentNegate) added to, less or times
        // the real fArgumentConstant ("$1-1").
        // (The shapes of a parameter with a constant come last: one compare
        // tells them.)
        enum class Argument : uint8_t {
            kOther,
            kParameter,
            kProcessVariable,
            kLocalVariable,
            kParameterAdd,
            kParameterSubtract,
            kParameterMultiply
        };
        Argument fArgument = Argument::kOther;
        // Two or more calls of methods and nothing else, each without a sign
        // or members, under "+", "-" and "*" (the first one's operator the
        // steps' start): a statement computes their reals without the steps
        // (EvaluateCalls).
        bool fCallsCombined = false;
        bool fArgumentNegate = false;
        int16_t fArgumentParameter = 0;
        uint32_t fArgumentName = 0;
        uint32_t fArgumentNameID = 0;
        double fArgumentConstant = 0;
    };
    // An argument of one of those shapes computed into outValue as the
    // steps compute it; false, with nothing done, for another shape or when
    // the operand holds another kind (a real for the constant's shapes, a
    // scalar taken as it is for the others).
    inline bool TakeShapedArgument(cctLink& ioLink, const Expression& inExpression,
                                   champvar_template<256>* outValue) const;
    // The same for the shapes of a parameter and a real constant, the real
    // into outValue.
    inline bool TakeShapedReal(cctLink& ioLink, const Expression& inExpression, double& outValue) const;
    class Decoder;
    void ChooseShapes();
    // fAccumulation, once the statement's form and steps are known.
    void ChooseAccumulation();
    // Whether the reals steps inSteps (the first one an operand pushed)
    // combine that first operand before their end (fFirstOperandCombined).
    static bool FirstOperandCombined(const NumberOp* inSteps);

    void Evaluate(cctLink& ioLink, uint32_t inExpression, champvar_template<256>* outValue) const;
    // Evaluate for a caller that keeps many values live across it: an
    // expression of numbers whose steps call nothing is computed in a leaf
    // (its entry saves no registers), any other through Evaluate (a tail
    // call).
    [[gnu::noinline]] void EvaluateInLeaf(cctLink& ioLink, uint32_t inExpression,
                                          champvar_template<256>* outValue) const;
    // Evaluate without its numbers (for an expression whose numbers failed).
    void EvaluateRest(cctLink& ioLink, uint32_t inExpression, champvar_template<256>* outValue) const;
    // Its body, inline in the statement's run as well: a statement whose
    // value calls methods (a call inside an expression) runs its steps
    // without one more call between it and the calls.
    inline void EvaluateSteps(cctLink& ioLink, uint32_t inExpression, champvar_template<256>* outValue) const;
    // The loop of EvaluateSteps from step inFrom to inEnd, ioValue holding
    // the value of the steps before inFrom (undefined before the first).
    inline void EvaluateStepsFrom(cctLink& ioLink, const Step* inFrom, const Step* inEnd,
                                  champvar_template<256>* ioValue) const;
    // One step's operand (inRight: ioOperand, or a variable's cell read in
    // place) combined into the value *ioAcc as the steps combine it, ioAcc
    // and ioNext swapped when the result goes to *ioNext; false when the
    // expression ends there (the operand failed, or the error raised).
    inline bool CombineStep(VDBLanguageContext_interpreted* ioContext, const Step& inStep,
                            champvar_template<256>*& ioAcc, champvar_template<256>*& ioNext,
                            champvar_template<256>* inRight, champvar_template<256>* ioOperand) const;
    // An expression marked fCallsCombined computed into outValue (undefined
    // before) as its steps compute it: while the calls give reals, they are
    // combined as doubles; a result of another kind or a failed call hands
    // the rest to the steps (EvaluateStepsAfterCall: that result combined
    // as the operand of its step, then the steps after it).
    inline void EvaluateCalls(cctLink& ioLink, const Expression& inExpression, champvar_template<256>* outValue) const;
    [[gnu::noinline]] void EvaluateStepsAfterCall(cctLink& ioLink, const Step* inStep, const Step* inEnd,
                                                  champvar_template<256>* ioResult,
                                                  champvar_template<256>* ioValue) const;
    // EvaluateRest's path for a call alone (the expression's single shape).
    inline void EvaluateCallAlone(cctLink& ioLink, const Expression& inExpression,
                                  champvar_template<256>* outValue) const;
    // EvaluateCondition for a condition that is not one command call.
    bool EvaluateOtherCondition(cctLink& ioLink, champvar_template<256>* outValue) const;
    // The same for a command call alone.
    void EvaluateCommandAlone(cctLink& ioLink, const Expression& inExpression, champvar_template<256>* outValue) const;
    // Their common body (kKind: kMethodCall or kCommandCall; kInlineCall:
    // the method's call inline, for the statement of a call alone).
    template <OperandKind kKind, bool kInlineCall = false>
    inline void EvaluateAlone(cctLink& ioLink, const Expression& inExpression, champvar_template<256>* outValue) const;
    // An expression of one plain variable, parameter or constant (most
    // arguments of calls) holding a number, date, time or boolean, or an
    // object or collection: its value copied into outValue (undefined
    // before) as the steps would give it; false, with nothing done, for
    // any other expression or value.
    inline bool TakePlainScalar(cctLink& ioLink, const Expression& inExpression,
                                champvar_template<256>* outValue) const;
    // The real of a variable's or parameter's operand step, its sign
    // applied; false when the operand holds another kind or nothing.
    inline bool RealOperand(cctLink& ioLink, const NumberOp& inOperand, double& outValue) const;
    // An expression marked fOperandWithConstant whose operand holds a real:
    // its value written into outValue as the steps write it; false, with
    // nothing done, when the operand holds another kind.
    inline bool OperandWithConstant(cctLink& ioLink, const Expression& inExpression,
                                    champvar_template<256>* outValue) const;
    // An expression marked fNumbers whose operands all hold reals or
    // longints now, computed on their first 16 bytes; false, with nothing
    // raised or changed, when an operand holds another kind (or a
    // comparison's result is operated on): Evaluate then runs it in full.
    bool EvaluateNumbers(cctLink& ioLink, uint32_t inExpression, double& ioTolerance, Number& outValue) const;
    // The same on reals alone, the form of nearly every number in methods:
    // false, with nothing raised or changed, when an operand holds another
    // kind.
    bool EvaluateReals(cctLink& ioLink, const Expression& inExpression, double& ioTolerance, Number& outValue) const;
    // (Its steps are expanded where statements, conditions and arguments of
    // calls are computed: LC_REALS in the source.)
    // An expression of numbers on reals first, then on reals and longints;
    // false when it is not of numbers or an operand holds another kind.
    bool TryNumbers(cctLink& ioLink, uint32_t inExpression, double& ioTolerance, Number& outValue) const
    {
        const Expression& e = fExpressions[inExpression];
        if (!e.fNumbers)
            return false;
        if (e.fReals && EvaluateReals(ioLink, e, ioTolerance, outValue))
            return true;
        return EvaluateNumbers(ioLink, inExpression, ioTolerance, outValue);
    }
    // TestOnNumbers through the flat steps (kept apart: their stack stays
    // off the path of one operand against a constant).
    [[gnu::noinline]] int TestOnNumberSteps(cctLink& ioLink) const;
    // RunStatement's two paths: reals into a plain target (false, with
    // nothing raised or changed, when an operand or the target holds
    // another kind), and every statement. The first with kFast calls
    // nothing, so that its entry saves few registers: where a call would
    // be due (a variable not found by its first look, the modulo of a
    // number that is not whole) it runs again without kFast.
    // Without kLongs, an operand or target that holds a longint (or any
    // value the reals refuse) makes the steps run again with kLongs, which
    // takes longints too: a longint with a real computed as their reals,
    // two longints on the operators' rules of longints, as EvaluateNumbers
    // computes them. Either stores a number into a declared longint,
    // integer or real as the full path converts it.
    template <bool kFast, bool kLongs>
    bool RunRealsStatementAs(cctLink& ioLink) const;
    bool RunOtherStatement(cctLink& ioLink) const;
    // The form kCalls: its value computed by EvaluateCalls, then assigned
    // as RunOtherStatement assigns it.
    bool RunCallsStatement(cctLink& ioLink) const;
    // The form kCallAlone: the call's result taken as EvaluateCallAlone
    // gives it, then assigned as RunOtherStatement assigns it; first on
    // its short road when it has one (RunCallInPlace).
    bool RunCallAloneStatement(cctLink& ioLink) const;
    // That form's short road (fCallInPlace: one argument of a shape read
    // where it lies): the argument taken into the callee's frame, whose
    // lines all run in place there (RunSiteMethodInPlace), and their result
    // a scalar that the target takes by its bytes or converts as a declared
    // number; true then, nothing raised. False when the call must run
    // through RunCallAloneInFull, which runs it again from the start:
    // nothing was done that it does not do the same (the frame's cells
    // hold scalars, the target's variable is the one it makes).
    inline bool RunCallInPlace(cctLink& ioLink) const;
    // The form kCallAlone's full road, out of line: its cells and saved
    // registers stay off the short road.
    [[gnu::noinline]] bool RunCallAloneInFull(cctLink& ioLink) const;
    // The form kCommandAlone: the command's result taken as
    // EvaluateCommandAlone gives it, then assigned as RunOtherStatement
    // assigns it.
    bool RunCommandAloneStatement(cctLink& ioLink) const;
    // Their one body (kCalls: RunCallsStatement's, and with kAlone
    // RunCallAloneStatement's, or with kAloneKind kCommandCall
    // RunCommandAloneStatement's).
    template <bool kCalls, bool kAlone = false, OperandKind kAloneKind = OperandKind::kMethodCall>
    inline bool RunAssignment(cctLink& ioLink) const;
    // RunOtherStatement for the forms other than an assignment to a
    // variable, element or parameter.
    [[gnu::noinline]] void RunOtherForm(cctLink& ioLink) const;
    // The command form: the line's command called for its effect (the line
    // loop checks the error stack after it).
    void RunCommandLine(cctLink& ioLink) const;
    // The command call inStep, the whole of expression 0 (the line's one
    // call at that place: fPlainSite keeps its site), called from its plain
    // site into outResult, the errors it raised checked: false, with
    // nothing done, when the call goes through CallCommand.
    bool CallFromOwnSite(cctLink& ioLink, const Step& inStep, champvar_template<256>* outResult) const;
    // RunCommandLine's general path (every call its plain site does not
    // take), out of line: its result cell stays off the plain call's frame.
    // A call from a site of values computed is tried there first, unless
    // the caller tried it (inTryValueSite false).
    [[gnu::noinline]] void RunCommandLineInFull(cctLink& ioLink, const Step& inStep, bool inTryValueSite = true) const;
    // RunCommandLine's call from its site of values computed: false, with
    // nothing done, when the call goes through RunCommandLineInFull.
    [[gnu::noinline]] bool CallCommandFromValueSite(cctLink& ioLink, const VCommandSite& inSite) const;
    // Tried before it for a site binding fixed arguments
    // (VCommandSite::fBindsFixed): the call bound from the site and the
    // line's own expressions while the site's record holds; false, with
    // nothing done, when it does not.
    [[gnu::noinline]] bool CallFromFixedValueSite(cctLink& ioLink, const VCommandSite& inSite) const;
    // Its computed values' decoded expressions, kept in the site
    // (VCommandSite::fFixedExpressions): false when an argument has none.
    [[gnu::noinline]] bool FindFixedExpressions(const VCommandSite& inSite) const;
    void CallMethod(cctLink& ioLink, const Step& inStep, champvar_template<256>* outValue) const;
    // Its body, inline in the assignment of a call's result alone.
    // kDecideBaseCase: a callee of the base case's shape called with a
    // parameter and a constant decides its If before its frame is written
    // (CallMethod's calls, those of recursions).
    template <bool kDecideBaseCase = false>
    [[gnu::always_inline]] inline void CallMethodInline(cctLink& ioLink, const Step& inStep,
                                                        champvar_template<256>* outValue) const;
    // CallMethod's two paths: the arguments computed into the cells of the
    // callee's frame (fQuickArguments, the callee a method of the root),
    // and any call, its cells on the stack.
    template <bool kDecideBaseCase>
    [[gnu::always_inline]] inline void
    CallInFrame(cctLink& ioLink, const Step& inStep, VDBLanguageContext_interpreted::CallFrame& ioFrame,
                VDBLanguageContext_interpreted::CalledMethod& ioSlot, champvar_template<256>* outValue) const;
    [[gnu::noinline]] void CallWithCells(cctLink& ioLink, const Step& inStep, champvar_template<256>* outValue) const;
    // A command or plug-in command called through the evaluator's binding
    // of its arguments (its site), with the value arguments computed here.
    void CallCommand(cctLink& ioLink, const Step& inStep, champvar_template<256>* outValue) const;
    // Evaluate for the command binder (inCode: this code).
    static void EvaluateArgument(const void* inCode, cctLink& ioLink, uint32_t inExpression,
                                 champvar_template<256>* outValue);
    void ReadVariable(cctLink& ioLink, const Step& inStep, champvar_template<256>* outValue) const;
    // The indexes in braces, evaluated in order; false with the error raised.
    bool ReadIndexes(cctLink& ioLink, uint8_t inCount, const uint32_t* inExpressions, int32_t* outIndex1,
                     int32_t* outIndex2) const;
    // Reads inCount members by name from inFirst, each from the value before
    // it (a null value gives undefined), as the evaluator does.
    void ReadMembers(cctLink& ioLink, uint8_t inCount, uint32_t inFirst, champvar_template<256>* ioValue) const;
    // A member by brackets read from *ioValue (replaced by the member's
    // value): its key the value of expression inExpression, a number made
    // a position as the evaluator makes it.
    void ReadSubscript(cctLink& ioLink, int32_t inExpression, champvar_template<256>* ioValue) const;
    // ReadSubscript's key: the value of expression inExpression into outKey
    // (undefined before), a number made a longint position; false, with the
    // error raised and nothing left to dispose, when it fails.
    bool ReadSubscriptKey(cctLink& ioLink, int32_t inExpression, champvar_template<256>* outKey) const;
    // The member of key ioKey (disposed) read from inValue, which stays as it
    // is, into outResult (undefined before).
    static void ReadSubscriptOf(VDBLanguageContext_interpreted* ioContext, const champvar_template<256>& inValue,
                                champvar_template<256>* ioKey, champvar_template<256>* outResult);
    // A step marked fSubscriptInPlace: its operand's first member into
    // outValue (undefined before).
    void ReadOperandSubscript(cctLink& ioLink, const Step& inStep, champvar_template<256>* outValue) const;
    // The cell of a variable or parameter step without indexes (no copy),
    // or null.
    const champvar_template<256>* OperandCell(cctLink& ioLink, const Step& inStep) const;
    // The member form "target.a.b:=value".
    void AssignMember(cctLink& ioLink) const;
    // The member call "target.a.f(...)" as a statement.
    void CallMemberStatement(cctLink& ioLink) const;
    // Both forms' walk: the leading operand, then each member up to the
    // last, each an object or a collection; false with the error raised
    // (outCurrent then disposed).
    bool ReadTargetContainer(cctLink& ioLink, champvar_template<256>* outCurrent) const;
    const unsigned char* Name(uint32_t inOffset) const { return fNames.data() + inOffset; }
    // Whether expression inExpression can run no code (steps of variables
    // without members, parameters, constants, texts and such groups).
    bool RunsNoCode(uint32_t inExpression) const;

    // The sites of this code's calls: this value with the offset of the
    // callee's name in its low 32 bits, unique in the process for as long
    // as it runs (the next code made takes the next value).
    const uint64_t fCallSites = NextCallSites();
    static uint64_t NextCallSites();

    // The assignment's target.
    bool fRealsIntoPlainTarget = false;
    // With it: the target is a variable that the expression's first step
    // reads ("v:=v+1"), whose entry serves both.
    bool fTargetIsFirstOperand = false;
    // With that: a step combines the first operand with another value (it
    // is not the value alone, "v:=(v)"), so that a longint there gives a
    // real as its real does.
    bool fFirstOperandCombined = false;
    // The reals program of the statement's expression (fRealOps of
    // expression 0), for RunRealsStatementAs.
    const NumberOp* fStatementOps = nullptr;
    Accumulation fAccumulation;
    bool fTargetIsParameter = false;
    uint8_t fTargetScope = 0;
    int16_t fTargetParameter = 0;
    uint32_t fTargetName = 0;
    uint32_t fTargetNameID = 0;
    uint8_t fTargetIndexCount = 0;
    uint32_t fTargetIndexes[2] = {};
    // The member form: the leading operand as an expression of its own and
    // the members up to the one assigned.
    uint32_t fTargetBase = 0;
    uint8_t fTargetMemberCount = 0;
    uint32_t fTargetMembers = 0;
    // The statement's form: an assignment to a variable, element or
    // parameter (nearly every line), to a member, a call of the last member
    // (fCallCount arguments from fCallArguments in fArguments), or a command
    // called for its effect (the line is expression 0, its call).
    // kCalls: an assignment to a variable or a parameter (no element)
    // whose value is calls alone (its expression fCallsCombined);
    // kCallAlone: one whose value is one method's result (its expression
    // of the shape kCallAlone); kCommandAlone: one whose value is one
    // command's result ("vOK:=_8Z Form Set Object Property(...)").
    enum class Form : uint8_t {
        kAssignment,
        kMemberAssignment,
        kMemberCall,
        kCommand,
        kCalls,
        kCallAlone,
        kCommandAlone
    };
    Form fForm = Form::kAssignment;
    uint32_t fCallArguments = 0;
    uint32_t fCallCount = 0;
    std::atomic<VCommandSite*>* fSites = nullptr;
    // The extent of the line's tokens (tok_detail::TokenLimit), read once.
    int32_t fLineLimit = 0;
    // Expression 0 is the whole right side (or condition).
    std::vector<Expression> fExpressions;
    std::vector<Step> fSteps;
    std::vector<NumberOp> fNumberOps;
    std::vector<NumberOp> fRealOps;
    std::vector<uint32_t> fArguments;
    // The position of each argument's first token (after its "(" or ";").
    std::vector<short> fArgumentStarts;
    std::vector<unsigned char> fNames;
    std::vector<ovak::VString> fFrameNames;
    // The keys of the members as text cells, made when the line is decoded
    // and then only read (the object primitives read their key).
    std::vector<champvar_template<256>> fMemberKeys;
    // For each of them: the expression of a member by brackets, whose value
    // is the key ("[vI%500]"), or -1 for a member by name.
    std::vector<int32_t> fMemberSubscripts;
    // Their texts as the key cells read (the object primitives take them
    // without reading the cells again).
    std::vector<ovak::VString> fMemberNames;
    std::vector<ovak::VString> fTexts;
    // kCommand: the call's step, fSteps[fExpressions[0].fFirst], its token
    // offset and its position after the token (as that step holds them).
    // (Last, leaving the other members where they were.)
    uint32_t fCommandStep = 0;
    int32_t fCommandToken = 0;
    short fCommandAt = 0;
    // The call's plain site among fSites once found (the sites and this
    // code go with the same form); written by whichever process found it.
    mutable std::atomic<const VCommandSite*> fPlainSite{nullptr};
    // A condition of one command call alone ("_8Z FORM UNDO(vRef)"), not of
    // numbers: EvaluateCondition calls it without trying numbers or walking
    // the steps. fCommandStep, fCommandToken and fCommandAt are its call's,
    // as for kCommand.
    bool fCommandCondition = false;
    // Its site of values computed (VCommandSite::fValueArguments) once
    // found, the same way.
    mutable std::atomic<const VCommandSite*> fValueSite{nullptr};
    // IsElementIntoVariable.
    bool fElementIntoVariable = false;
    // The form kCallAlone with RunCallInPlace's shape of call.
    bool fCallInPlace = false;
};

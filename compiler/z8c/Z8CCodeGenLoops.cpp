// The code generator's loops: For loops over longint, real and any-kind
// counters, and the real locals a loop holds in registers.

#include <cmath>

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

void cg_Generator::ForBoundAndStep(const Stmt& inStmt, int32_t inBound, int32_t inStep)
{
    Value(*inStmt.fBound);
    Convert(inStmt.fBound->fType, z8c::Type::kReal);
    movsd(qword[rbp + inBound], xmm0);
    if (inStmt.fStep) {
        Value(*inStmt.fStep);
        Convert(inStmt.fStep->fType, z8c::Type::kReal);
    } else {
        RealConstantTo(xmm0, 1.0);
    }
    movsd(qword[rbp + inStep], xmm0);
    Xbyak::Label upward, store;
    movsd(xmm1, qword[rbp + inBound]);
    RealConstantTo(xmm3, kForTolerance);
    pxor(xmm2, xmm2);
    ucomisd(xmm0, xmm2);
    jae(upward, T_NEAR);
    subsd(xmm1, xmm3);
    jmp(store, T_NEAR);
    L(upward);
    addsd(xmm1, xmm3);
    L(store);
    movsd(qword[rbp + inBound], xmm1);
}

int cg_Generator::ForDirection(const Stmt& inStmt)
{
    double step = 1;
    if (inStmt.fStep && !ConstantNumber(*inStmt.fStep, step))
        return 0;
    return step >= 0 ? 1 : -1;
}

void cg_Generator::ForGoesOn(int32_t inBound, int32_t inStep, Xbyak::Label& inTop, int inDirection)
{
    Xbyak::Label upward, done;
    if (inDirection == 0) {
        pxor(xmm2, xmm2);
        movsd(xmm4, qword[rbp + inStep]);
        ucomisd(xmm4, xmm2);
        jae(upward, T_NEAR);
    }
    if (inDirection <= 0) {
        ucomisd(xmm0, qword[rbp + inBound]);
        jae(inTop, T_NEAR);
        if (inDirection == 0)
            jmp(done, T_NEAR);
    }
    L(upward);
    if (inDirection >= 0) {
        movsd(xmm1, qword[rbp + inBound]);
        ucomisd(xmm1, xmm0);
        jae(inTop, T_NEAR);
    }
    L(done);
}

bool cg_Generator::HeldNumber(const Expr& inExpr, std::set<int32_t>& ioLocals) const
{
    // (How an undefined value reads changes only a parameter's reading,
    // which raises its error through the runtime.)
    if (inExpr.fBoolean || inExpr.fAnyValue || inExpr.fDate || inExpr.fLong8 ||
        (inExpr.fType != z8c::Type::kReal && inExpr.fType != z8c::Type::kLong))
        return false;
    switch (inExpr.fKind) {
        case Expr::Kind::kConst:
        case Expr::Kind::kParam:
        case Expr::Kind::kParamCount:
            return true;
        case Expr::Kind::kLocal: {
            const z8c::Type type = LocalType(inExpr.fValue);
            if (type == z8c::Type::kReal)
                ioLocals.insert(inExpr.fValue);
            return type == z8c::Type::kReal || type == z8c::Type::kLong;
        }
        case Expr::Kind::kElement:
            return inExpr.fLeft && ArrayType(inExpr.fValue) != z8c::Type::kText && !IsBooleanArray(inExpr.fValue) &&
                   HeldNumber(*inExpr.fLeft, ioLocals);
        case Expr::Kind::kCall:
            // A project method's number result, its arguments such
            // numbers: the callee reaches no local of this frame (none a
            // pointer reaches), and every call puts the held locals into
            // the frame before it and takes them back after it.
            for (const std::unique_ptr<Expr>& argument : inExpr.fArgs)
                if (!argument || !HeldNumber(*argument, ioLocals))
                    return false;
            return true;
        case Expr::Kind::kBinary:
            switch (inExpr.fOp) {
                case Expr::Op::kAdd:
                case Expr::Op::kSub:
                case Expr::Op::kMul:
                case Expr::Op::kDiv:
                case Expr::Op::kMod:
                case Expr::Op::kIntDiv:
                    return inExpr.fLeft && inExpr.fRight && HeldNumber(*inExpr.fLeft, ioLocals) &&
                           HeldNumber(*inExpr.fRight, ioLocals);
                default:
                    return false;
            }
        default:
            return false;
    }
}

std::vector<int32_t> cg_Generator::HeldLoopLocals(const Stmt& inStmt) const
{
    if (fMethod.fPointedLocals || inStmt.fThen.empty())
        return {};
    std::set<int32_t> locals;
    if (inStmt.fKind == Stmt::Kind::kFor) {
        locals.insert(inStmt.fLocal);
    } else {
        const Expr* condition = inStmt.fValue.get();
        if (inStmt.fKind != Stmt::Kind::kWhile || condition == nullptr || condition->fKind != Expr::Kind::kBinary ||
            !condition->fLeft || !condition->fRight || condition->fAnyValue)
            return {};
        switch (condition->fOp) {
            case Expr::Op::kLess:
            case Expr::Op::kGreater:
            case Expr::Op::kLessEqual:
            case Expr::Op::kGreaterEqual:
            case Expr::Op::kEqual:
            case Expr::Op::kNotEqual:
                break;
            default:
                return {};
        }
        if (!HeldNumber(*condition->fLeft, locals) || !HeldNumber(*condition->fRight, locals))
            return {};
    }
    for (const Stmt& s : inStmt.fThen) {
        if (!s.fValue || !HeldNumber(*s.fValue, locals))
            return {};
        if (s.fKind == Stmt::Kind::kAssignLocal) {
            const z8c::Type type = LocalType(s.fLocal);
            if (type != z8c::Type::kReal && type != z8c::Type::kLong)
                return {};
            if (type == z8c::Type::kReal)
                locals.insert(s.fLocal);
        } else if (s.fKind == Stmt::Kind::kAssignElement) {
            if (s.fStep || !s.fBound || ArrayType(s.fLocal) == z8c::Type::kText || IsBooleanArray(s.fLocal) ||
                !HeldNumber(*s.fBound, locals))
                return {};
        } else {
            return {};
        }
    }
    if (locals.count(fMethod.fResultLocal) != 0 || locals.size() > 8)
        return {};
    return std::vector<int32_t>(locals.begin(), locals.end());
}

void cg_Generator::BeginHeld(const std::vector<int32_t>& inLocals)
{
    int reg = 8;
    for (const int32_t local : inLocals) {
        movsd(Xbyak::Xmm(reg), qword[rbp + LocalAt(local)]);
        fHeldReals[local] = reg++;
    }
}

void cg_Generator::EndHeld()
{
    for (const auto& [local, reg] : fHeldReals)
        movsd(qword[rbp + LocalAt(local)], Xbyak::Xmm(reg));
    fHeldReals.clear();
}

void cg_Generator::ForLoop(const Stmt& inStmt)
{
    if (LocalType(inStmt.fLocal) == z8c::Type::kAny) {
        ForLoopOfAnyKind(inStmt);
        return;
    }
    const bool longint = LocalType(inStmt.fLocal) == z8c::Type::kLong;
    if ((!longint && LocalType(inStmt.fLocal) != z8c::Type::kReal) ||
        LocalType(inStmt.fBoundSlot) != z8c::Type::kReal || LocalType(inStmt.fStepSlot) != z8c::Type::kReal)
        throw cg_Refusal{fLine, "a For counter that is neither a real nor a longint local"};
    const int32_t counter = LocalAt(inStmt.fLocal), bound = LocalAt(inStmt.fBoundSlot),
                  step = LocalAt(inStmt.fStepSlot);
    double constantStep = 1;
    if (longint && (!inStmt.fStep || ConstantNumber(*inStmt.fStep, constantStep))) {
        LongintForLoop(inStmt, constantStep);
        return;
    }
    Value(*inStmt.fValue);
    if (longint) {
        Convert(inStmt.fValue->fType, z8c::Type::kLong);
        mov(dword[rbp + counter], eax);
    } else {
        Convert(inStmt.fValue->fType, z8c::Type::kReal);
        movsd(qword[rbp + counter], xmm0);
    }
    ForBoundAndStep(inStmt, bound, step);
    Xbyak::Label top, check;
    // A loop of numbers alone holds its real locals in registers while
    // it runs (the frame has them again as it ends; a way out of the
    // method needs them no more).
    const bool held = !longint && fHeldReals.empty();
    if (held)
        BeginHeld(HeldLoopLocals(inStmt));
    // A real counter's value stays in xmm0 from its step to the test.
    if (!longint)
        LoadRealLocal(xmm0, inStmt.fLocal);
    jmp(check, T_NEAR);
    L(top);
    for (const Stmt& s : inStmt.fThen)
        Statement(s);
    fLine = inStmt.fEndLine;
    mov(dword[rbp + kRecordLine], inStmt.fEndLine);
    if (longint) {
        movsd(xmm0, qword[rbp + step]);
        RoundToLongint();
        add(dword[rbp + counter], eax);
    } else {
        LoadRealLocal(xmm0, inStmt.fLocal);
        addsd(xmm0, qword[rbp + step]);
        StoreRealLocal(inStmt.fLocal, xmm0);
    }
    L(check);
    LeaveIfAborted();
    if (longint)
        cvtsi2sd(xmm0, dword[rbp + counter]);
    ForGoesOn(bound, step, top, ForDirection(inStmt));
    if (held)
        EndHeld();
}

bool cg_Generator::ConstantNumber(const Expr& inExpr, double& outValue)
{
    if (inExpr.fBoolean || inExpr.fAnyValue || inExpr.fLong8 || inExpr.fDate)
        return false;
    if (inExpr.fKind == Expr::Kind::kConst) {
        outValue = inExpr.fType == z8c::Type::kReal ? inExpr.fReal : double(inExpr.fValue);
        return inExpr.fType == z8c::Type::kReal || inExpr.fType == z8c::Type::kLong;
    }
    double left = 0, right = 0;
    if (inExpr.fKind != Expr::Kind::kBinary || inExpr.fOp != Expr::Op::kSub || !ConstantNumber(*inExpr.fLeft, left) ||
        left != 0 || !ConstantNumber(*inExpr.fRight, right))
        return false;
    outValue = left - right;
    return true;
}

void cg_Generator::LongintForLoop(const Stmt& inStmt, double inStep)
{
    const int32_t counter = LocalAt(inStmt.fLocal), bound = LocalAt(inStmt.fBoundSlot);
    if (inStmt.fValue->fType == z8c::Type::kReal && IntegerExact(*inStmt.fValue)) {
        IntegerValue(*inStmt.fValue);
    } else {
        Value(*inStmt.fValue);
        Convert(inStmt.fValue->fType, z8c::Type::kLong);
    }
    mov(dword[rbp + counter], eax);
    // As ForGoesOn: a step of 0 or more counts upward, an unordered one
    // downward; the step rounded as RoundToLongint rounds it.
    const bool upward = inStep >= 0;
    const auto stepLongint =
        int32_t(uint32_t(uint64_t(std::fabs(inStep) < 9.2e18 ? int64_t(std::nearbyint(inStep)) : INT64_MIN)));
    Value(*inStmt.fBound);
    Convert(inStmt.fBound->fType, z8c::Type::kReal);
    RealConstantTo(xmm1, kForTolerance);
    if (upward)
        addsd(xmm0, xmm1);
    else
        subsd(xmm0, xmm1);
    // The limit; past 2^62 either way (or not a number) the counter,
    // a longint, is always or never within it.
    Xbyak::Label never, always, store;
    constexpr double kFar = 4611686018427387904.0;   // 2^62
    ucomisd(xmm0, xmm0);
    jp(never, T_NEAR);
    RealConstantTo(xmm1, kFar);
    ucomisd(xmm0, xmm1);
    jae(upward ? always : never, T_NEAR);
    RealConstantTo(xmm1, -kFar);
    ucomisd(xmm1, xmm0);
    jae(upward ? never : always, T_NEAR);
    roundsd(xmm0, xmm0, upward ? 9 : 10);   // floor, or ceiling, without the inexact flag
    cvttsd2si(r8, xmm0);
    jmp(store, T_NEAR);
    L(never);
    mov(r8, upward ? INT64_MIN : INT64_MAX);
    jmp(store, T_NEAR);
    L(always);
    mov(r8, upward ? INT64_MAX : INT64_MIN);
    L(store);
    mov(qword[rbp + bound], r8);
    Xbyak::Label top, check;
    jmp(check, T_NEAR);
    L(top);
    for (const Stmt& s : inStmt.fThen)
        Statement(s);
    fLine = inStmt.fEndLine;
    mov(dword[rbp + kRecordLine], inStmt.fEndLine);
    add(dword[rbp + counter], stepLongint);
    L(check);
    LeaveIfAborted();
    movsxd(rax, dword[rbp + counter]);
    cmp(rax, qword[rbp + bound]);
    if (upward)
        jle(top, T_NEAR);
    else
        jge(top, T_NEAR);
}

void cg_Generator::ForLoopOfAnyKind(const Stmt& inStmt)
{
    if (LocalType(inStmt.fBoundSlot) != z8c::Type::kReal || LocalType(inStmt.fStepSlot) != z8c::Type::kReal)
        throw cg_Refusal{fLine, "a For whose end or step is not kept as a real"};
    const int32_t counter = LocalAt(inStmt.fLocal), bound = LocalAt(inStmt.fBoundSlot),
                  step = LocalAt(inStmt.fStepSlot);
    const int32_t start = CellAt(fNextCell++), value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, start, true);
    PointerCall(kSpecial_ForStart, counter, start);
    ForBoundAndStep(inStmt, bound, step);
    Xbyak::Label top, check;
    // The first pass reads the counter without a step.
    xor_(eax, eax);
    jmp(check, T_NEAR);
    L(top);
    for (const Stmt& s : inStmt.fThen)
        Statement(s);
    fLine = inStmt.fEndLine;
    mov(dword[rbp + kRecordLine], inStmt.fEndLine);
    mov(eax, 1);
    L(check);
    PointerCall(kSpecial_ForStep, counter, value, step);
    movsd(xmm0, qword[rbp + value + kCVPayload]);
    ForGoesOn(bound, step, top, ForDirection(inStmt));
}

}   // namespace z8c::codegen

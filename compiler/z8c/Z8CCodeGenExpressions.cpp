// The code generator's expressions: numbers and Booleans into eax or xmm0,
// the binary operators inline (longint, real, modulo), real comparisons,
// and the operators the runtime applies to values of any kind.

#include <cmath>
#include <cstring>

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

// Leaves a longint or a Boolean in eax and a real in xmm0, as inExpr.fType says; a kind that
// cannot give a number throws a refusal. Registers are not kept for the caller: one that holds a
// value across this call puts it on the stack and counts the slot in fDepth, as Binary does.
void cg_Generator::Value(const Expr& inExpr)
{
    switch (inExpr.fKind) {
        case Expr::Kind::kConst:
            // The bits go through rax because SSE has no move of an immediate into xmm0. Copying
            // them whole keeps values such as -0.0 exact.
            if (inExpr.fType == z8c::Type::kReal) {
                uint64_t bits = 0;
                std::memcpy(&bits, &inExpr.fReal, sizeof bits);
                mov(rax, bits);
                movq(xmm0, rax);
            } else {
                mov(eax, uint32_t(inExpr.fValue));
            }
            break;
        case Expr::Kind::kLocal: {
            const z8c::Type type = LocalType(inExpr.fValue);
            if (type == z8c::Type::kReal)
                LoadRealLocal(xmm0, inExpr.fValue);
            else
                mov(eax, dword[rbp + LocalAt(inExpr.fValue)]);
            // The local is loaded as the type it is declared with, then converted to the type the
            // expression wants, so a longint local read as a real arrives in xmm0.
            Convert(type, inExpr.fType);
            break;
        }
        case Expr::Kind::kParam:
            ParameterValue(inExpr);
            break;
        case Expr::Kind::kBinary:
            Binary(inExpr);
            break;
        case Expr::Kind::kCall:
            Call(inExpr);
            break;
        case Expr::Kind::kCommand:
            Command(inExpr);
            break;
        case Expr::Kind::kNextItem:
            NextItemValue(inExpr);
            break;
        case Expr::Kind::kParamCount:
            // A call that passes values passes every parameter.
            if (fValueBody)
                mov(eax, uint32_t(fMethod.fParameters.size()));
            else
                mov(eax, dword[rbp + kCountAt]);
            Convert(z8c::Type::kLong, inExpr.fType);
            break;
        case Expr::Kind::kTextRoutine:
            // TextValue leaves the text's address in rax, which goes on in r8. The routine's
            // number is in fValue, and its answer is taken from eax as a longint before the
            // conversion.
            TextValue(*inExpr.fLeft);
            CallRoutine(
                uint32_t(inExpr.fValue), [] {}, [&] { mov(r8, rax); });
            Convert(z8c::Type::kLong, inExpr.fType);
            break;
        case Expr::Kind::kElement:
            ElementValue(inExpr);
            break;
        case Expr::Kind::kVariable:
            // The count has to be handled ahead of the shared code below, which takes a longint
            // from kAnyOperation alone and would refuse this one.
            if (inExpr.fMethod == kVariableCount) {
                VariableRead(inExpr);
                mov(eax, dword[rax + kCVPayload]);
                Convert(z8c::Type::kLong, inExpr.fType);
                break;
            }
            [[fallthrough]];
        case Expr::Kind::kField:
        case Expr::Kind::kDereference:
        case Expr::Kind::kAnyLocal:
        case Expr::Kind::kMember:
        case Expr::Kind::kAnyOperation:
            // Whichever branch is taken, rax ends as the address of a cell, so the code after it
            // can take the payload out the same way for these kinds.
            if (inExpr.fKind == Expr::Kind::kAnyOperation)
                TakeOperation(inExpr);
            else if (inExpr.fKind == Expr::Kind::kVariable || inExpr.fKind == Expr::Kind::kField)
                VariableRead(inExpr);
            else if (inExpr.fKind == Expr::Kind::kDereference)
                ReadThrough(inExpr);
            else if (inExpr.fKind == Expr::Kind::kAnyLocal)
                TakeLocal(inExpr);
            else
                MemberRead(inExpr);
            if (inExpr.fBoolean) {
                cmp(byte[rax + kCVPayload], 0);
                // setne writes al alone, and the rest of eax still holds bits of the cell's
                // address, so the widening is needed to get a clean 1 or 0.
                setne(al);
                movzx(eax, al);
            } else if (inExpr.fType == z8c::Type::kReal) {
                movsd(xmm0, qword[rax + kCVPayload]);
            } else if (inExpr.fType == z8c::Type::kLong && inExpr.fKind == Expr::Kind::kAnyOperation) {
                mov(eax, dword[rax + kCVPayload]);   // a bitwise operator's longint
            } else {
                throw cg_Refusal{fLine, "a member read as a value of no known kind"};
            }
            break;
        case Expr::Kind::kArraySize: {
            const int32_t cell = ArrayAt(inExpr.fValue);
            Xbyak::Label done;
            // Zeroed before the comparison, since xor changes the flags. A cell whose kind is not
            // the declared array kind skips the load and so counts 0 elements.
            xor_(eax, eax);
            cmp(byte[rbp + cell], ArrayKind(inExpr.fValue));
            jne(done, T_NEAR);
            mov(eax, dword[rbp + cell + kArrayCountAt]);
            L(done);
            Convert(z8c::Type::kLong, inExpr.fType);
            break;
        }
        case Expr::Kind::kTextConst:
        case Expr::Kind::kCharacter:
        case Expr::Kind::kWithCharacter:
            throw cg_Refusal{fLine, "a text where a number is expected"};
        case Expr::Kind::kReference:
            throw cg_Refusal{fLine, "a table or field reference where a value is expected"};
        case Expr::Kind::kPointerTo:
            throw cg_Refusal{fLine, "a pointer where a number is expected"};
        case Expr::Kind::kDateConst:
            throw cg_Refusal{fLine, "a date or a time where a number is expected"};
    }
}

// Plain numbers are left to ReadParameter. What remains goes through the parameter's cell: the
// caller's count is tested first, then the slot's pointer, and either one failing means the
// parameter was not passed.
void cg_Generator::ParameterValue(const Expr& inExpr)
{
    if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
        throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
    if (!inExpr.fBoolean && (inExpr.fType == z8c::Type::kReal || inExpr.fType == z8c::Type::kLong)) {
        ReadParameter(inExpr.fValue, inExpr.fType, inExpr.fUndefined);
        return;
    }
    NeedsCells();
    // A parameter the caller did not pass reads as 0 (raises
    // the interpreter's error on an operator's side).
    Xbyak::Label absent, done;
    // The count must be tested before the slot is read, because slots past the count were not
    // filled by the caller. Parameter $3, for example, needs a count of at least 3 and lies at
    // kFirstParameterAt + 16. A null slot within the count is treated as not passed too.
    cmp(dword[rbp + kCountAt], inExpr.fValue);
    jl(absent, T_NEAR);
    mov(rcx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
    test(rcx, rcx);
    jz(absent, T_NEAR);
    if (inExpr.fBoolean) {
        // A Boolean cell's byte as 1 or 0; another kind, false.
        BooleanOfCell(absent);
    } else {
        LoadCell(inExpr.fType);
    }
    jmp(done, T_NEAR);
    L(absent);
    // This point is reached from the count test, from the null slot, and from BooleanOfCell when
    // the cell holds another kind. The first two raise the error, so the tests are made again here
    // to tell them from the third, which reads as false.
    if (inExpr.fUndefined == kUndefinedOperand || inExpr.fUndefined == kUndefinedFactor) {
        // Not passed (rather than a cell of another kind).
        Xbyak::Label undefined, other;
        cmp(dword[rbp + kCountAt], inExpr.fValue);
        jl(undefined, T_NEAR);
        cmp(qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)], 0);
        jne(other, T_NEAR);
        L(undefined);
        RaiseUndefinedOperand(fDepth, fFailedError);
        LeaveFailed(fDepth, fFailed, fFailedDepth);
        L(other);
    }
    // Both registers are cleared because the code after done may look in either, depending on the
    // expression's type.
    xor_(eax, eax);
    pxor(xmm0, xmm0);
    L(done);
}

// Emits one step of the iterator local fValue, which puts its item into the local numbered
// fMethod. The expression's own value is whether an item came; with a flag, the local fRight
// receives that answer combined with the flag.
void cg_Generator::NextItemValue(const Expr& inExpr)
{
    if (LocalType(inExpr.fValue) != z8c::Type::kObject || LocalType(int32_t(inExpr.fMethod)) != z8c::Type::kAny)
        throw cg_Refusal{fLine, "a For each step without its iterator or its item"};
    // With a flag (a For each's Until step): the Boolean local
    // fRight says whether the item came and the flag held, the
    // flag computed before the step as the interpreter does.
    if (inExpr.fLeft && (!inExpr.fRight || inExpr.fRight->fKind != Expr::Kind::kLocal ||
                         LocalType(inExpr.fRight->fValue) != z8c::Type::kLong))
        throw cg_Refusal{fLine, "a For each step without the local of its flag"};
    if (inExpr.fLeft) {
        Value(*inExpr.fLeft);
        Convert(inExpr.fLeft->fType, z8c::Type::kLong);
        // The flag waits in its local, not in a register, because the call that makes the step
        // comes between. Booleans are kept in longint locals, hence the kLong test above.
        mov(dword[rbp + LocalAt(inExpr.fRight->fValue)], eax);
    }
    const int32_t came = CellAt(fNextCell++);
    lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
    PointerCall(kSpecial_NextItem, came, LocalAt(int32_t(inExpr.fMethod)));
    // eax is left holding whether the item came, while the and goes into the flag's local. With
    // the flag 1 and no item, the local becomes 0; with the flag 0 and an item, the local is 0 but
    // the expression still gives 1.
    movzx(eax, byte[rbp + came + kCVPayload]);
    if (inExpr.fLeft)
        and_(dword[rbp + LocalAt(inExpr.fRight->fValue)], eax);
    Convert(z8c::Type::kLong, inExpr.fType);
}

// ElementAddress leaves the element's address in rax, or 0 when there is no such element, and the
// value is loaded by the array's type before it is converted to the wanted one.
void cg_Generator::ElementValue(const Expr& inExpr)
{
    // An element the check refused reads as 0.
    const z8c::Type type = ArrayType(inExpr.fValue);
    if (type == z8c::Type::kText)
        throw cg_Refusal{fLine, "a text where a number is expected"};
    Xbyak::Label missing, done;
    ElementAddress(inExpr.fValue, *inExpr.fLeft);
    test(rax, rax);
    jz(missing, T_NEAR);
    if (IsBooleanArray(inExpr.fValue)) {
        // Boolean elements are single bits: rax addresses the byte and cl holds the bit's position
        // in it. With the byte 0x28 and cl at 3, the shift gives 5 and the mask gives 1.
        movzx(eax, byte[rax]);
        shr(eax, cl);
        and_(eax, 1);
    } else if (type == z8c::Type::kReal) {
        movsd(xmm0, qword[rax]);
    } else {
        mov(eax, dword[rax]);
    }
    jmp(done, T_NEAR);
    L(missing);
    xor_(eax, eax);
    // Cleared along with eax, since Convert below starts from the array's type and may read either
    // register.
    pxor(xmm0, xmm0);
    L(done);
    Convert(type, inExpr.fType);
}

// Applies an operator to sides whose kinds are known as the code runs, and leaves the result
// cell's address in rax. It tries two inline ways first, a real local with an array element and
// then two numbers in cells; whatever they do not take falls through to the runtime's operator.
// Three cells are set aside: the result, and a copy for either side that cannot be read in place.
void cg_Generator::AnyOperation(const Expr& inExpr)
{
    if (!inExpr.fLeft || !inExpr.fRight)
        throw cg_Refusal{fLine, "an operator without its sides"};
    const int32_t result = fNextCell;
    fNextCell += 3;
    // A side the operator may read where it lies (the operator only
    // reads its sides) goes by its own cell's address, kept on the
    // stack while the other side is evaluated; any other is copied
    // into a cell of the operation.
    const bool leftInPlace =
        OwnAnyCell(*inExpr.fLeft) ||
        (inExpr.fLeft->fKind == Expr::Kind::kAnyLocal && inExpr.fLeft->fAnyValue && LeavesLocalsAlone(*inExpr.fRight));
    // A local on the right needs no LeavesLocalsAlone test as the left one does: it is read last,
    // so nothing evaluated after it can change it before the operator runs.
    const bool rightInPlace =
        OwnAnyCell(*inExpr.fRight) || (inExpr.fRight->fKind == Expr::Kind::kAnyLocal && inExpr.fRight->fAnyValue);
    // A side whose reading failed on a caught error fails the
    // statement before the operator runs, as the interpreter leaves
    // the line; so does the operator failing.
    mov(byte[r13 + z8c_block::kPG_Faulted], 0);
    Xbyak::Label& general = NewLabel();
    // When the inline way gives up as the code runs, it jumps to general, where both sides are
    // evaluated from the beginning. The label is bound even when no inline code was made.
    Xbyak::Label* fused = leftInPlace ? ElementOperationInline(inExpr, CellAt(result), general) : nullptr;
    L(general);
    if (leftInPlace) {
        AnyCell(*inExpr.fLeft);
    } else {
        ValueIntoCell(*inExpr.fLeft, CellAt(result + 1), true);
        lea(rax, qword[rbp + CellAt(result + 1)]);
    }
    // What is pushed is the cell's address and not its value. fDepth counts the slot so that calls
    // made while the right side is evaluated keep the stack aligned.
    push(rax);
    ++fDepth;
    if (rightInPlace) {
        AnyCell(*inExpr.fRight);
    } else {
        ValueIntoCell(*inExpr.fRight, CellAt(result + 2), true);
        lea(rax, qword[rbp + CellAt(result + 2)]);
    }
    push(rax);
    ++fDepth;
    // Emitted before the two pops, while fDepth still counts the addresses lying on the stack.
    LeaveIfFaulted();
    // The right side was pushed last and so comes off first: rbx is the right cell and rcx the
    // left one, the registers RealOperationInline reads them through.
    pop(rbx);
    pop(rcx);
    fDepth -= 2;
    Xbyak::Label* computed = RealOperationInline(inExpr, CellAt(result));
    // Its result may own what it holds (a text): the cell keeps the
    // value of the last run for the runtime to release before it
    // writes the new one, and is released on the way out.
    fReleasedCells.push_back(CellAt(result));
    mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
    // Pushed in reverse, so that in memory, from the lowest address up, lie the result cell, the
    // left side, the right side and the operator's code.
    SpecialOperation(kSpecial_AnyOperator, [&] {
        push(inExpr.fValue);
        push(rbx);
        push(rcx);
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
    });
    LeaveIfAborted();
    LeaveIfFaulted();
    // Both inline ways rejoin here, past the runtime call and its tests. They leave the value in
    // the same result cell, and rax is loaded after the labels because neither of them sets it.
    if (computed != nullptr)
        L(*computed);
    if (fused != nullptr)
        L(*fused);
    lea(rax, qword[rbp + CellAt(result)]);
}

// Computes a real local with one element of a variable's array, without copying either into a
// cell. It returns null, having emitted nothing, when the expression's shape does not fit.
// Otherwise it returns the label to bind after the general code, and a test that fails as the code
// runs jumps to outGeneral with the stack as it was on entry.
Xbyak::Label* cg_Generator::ElementOperationInline(const Expr& inExpr, int32_t inResult, Xbyak::Label& outGeneral,
                                                   bool inIntoLocal)
{
    // The language's operator codes of + - / and *.
    constexpr int32_t kPlusCode = 0, kMinusCode = 1, kDivideCode = 2, kTimesCode = 3;
    // The operator has to agree in both its forms, fOp, which picks the instruction, and fValue,
    // which is the code handed to the runtime, so that the two ways compute the same operation.
    const bool known = (inExpr.fOp == Expr::Op::kAdd && inExpr.fValue == kPlusCode) ||
                       (inExpr.fOp == Expr::Op::kSub && inExpr.fValue == kMinusCode) ||
                       (inExpr.fOp == Expr::Op::kMul && inExpr.fValue == kTimesCode) ||
                       (inExpr.fOp == Expr::Op::kDiv && inExpr.fValue == kDivideCode);
    const Expr& left = *inExpr.fLeft;
    const Expr& right = *inExpr.fRight;
    // The index must be a SimpleOperand because it may be evaluated twice: once here, and again by
    // the general code if a later test fails. A constant or a local can be read again without
    // effect.
    if (!known || left.fKind != Expr::Kind::kAnyLocal || !left.fAnyValue || LocalType(left.fValue) != z8c::Type::kAny ||
        right.fKind != Expr::Kind::kVariable || right.fMethod != kVariableElement || right.fRight ||
        (right.fValue != 1 && right.fValue != 2) || !right.fLeft || !SimpleOperand(*right.fLeft))
        return nullptr;
    const uint8_t kind = ReadKind(right);
    const auto number = uint8_t(kind & ~(kReadUndefinedAsEmpty | kReadUndefinedOperand));
    if (kind != kAnyResultMark && number != kRealKind && number != kLongintKind)
        return nullptr;
    Xbyak::Label& done = NewLabel();
    Xbyak::Label& longints = NewLabel();
    Xbyak::Label& both = NewLabel();
    // The result cell owns nothing (texts in the cell, reals, undefined,
    // longints), the local holds a real.
    constexpr uint32_t kOwnNothing = (1u << 0) | (1u << kRealKind) | (1u << kUndefinedKind) | (1u << kLongintKind);
    if (!inIntoLocal) {
        movzx(eax, byte[rbp + inResult]);
        // bt on a 32-bit register takes the bit number modulo 32, so a kind of 33 would be tested
        // as bit 1, a real. Kinds above 31 are therefore turned away first.
        cmp(eax, 31);
        ja(outGeneral, T_NEAR);
        mov(edx, kOwnNothing);
        bt(edx, eax);
        jnc(outGeneral, T_NEAR);
    }
    const int32_t local = LocalAt(left.fValue);
    cmp(byte[rbp + local], kRealKind);
    jne(outGeneral, T_NEAR);
    Value(*right.fLeft);
    Convert(right.fLeft->fType, z8c::Type::kLong);
    // The index waits on the stack while SiteEntry finds the variable's entry, which comes back in
    // rax, or as 0 when there is none. It is popped into rdx before the test, so that both
    // outcomes leave the stack balanced.
    push(rax);
    ++fDepth;
    SiteEntry(uint8_t(right.fValue), [this, &right] {
        WriteVariableName(right);
        lea(rax, qword[rbp + fNameRoom]);
    });
    pop(rdx);
    --fDepth;
    test(rax, rax);
    jz(outGeneral, T_NEAR);
    auto within = [&] { ElementWithin(outGeneral); };
    cmp(byte[rax], kLongintArrayKind);
    je(longints, T_NEAR);
    // A real array read as a longint is the runtime's to convert.
    if (number == kLongintKind) {
        jmp(outGeneral, T_NEAR);
    } else {
        cmp(byte[rax], kRealArrayKind);
        jne(outGeneral, T_NEAR);
        within();
        // ElementWithin has by now put the storage in r8 and left the index in rdx, or gone to the
        // general code. Real elements are 8 bytes apart, and the longint ones below are 4.
        movsd(xmm1, qword[r8 + rdx * 8]);
        jmp(both, T_NEAR);
    }
    L(longints);
    within();
    // A longint element is widened to a real, since the local is known to hold one: 2.5 plus an
    // element of 3 is computed as 2.5 + 3.0 and gives 5.5.
    cvtsi2sd(xmm1, dword[r8 + rdx * 4]);
    L(both);
    movsd(xmm0, qword[rbp + local + kCVPayload]);
    ApplyArithmetic(inExpr.fOp, z8c::Type::kReal);
    // With inIntoLocal, the kind of the receiving cell is neither tested nor written. The caller
    // must pass a cell that already holds a real, or the payload stored below would be read as
    // another kind.
    if (!inIntoLocal)
        mov(word[rbp + inResult], uint16_t(kRealKind));
    movsd(qword[rbp + inResult + kCVPayload], xmm0);
    jmp(done, T_NEAR);
    return &done;
}

// Takes the left cell's address in rcx and the right one's in rbx, and keeps both, because the
// runtime call that follows still needs them. Pairs with at least one real and otherwise a longint
// are computed here; others reach general at the end and run on into the caller's runtime code.
// The returned label is for the caller to bind after that code.
Xbyak::Label* cg_Generator::RealOperationInline(const Expr& inExpr, int32_t inResult)
{
    // The language's operator codes of + - / and *.
    constexpr int32_t kPlusCode = 0, kMinusCode = 1, kDivideCode = 2, kTimesCode = 3;
    const bool known = (inExpr.fOp == Expr::Op::kAdd && inExpr.fValue == kPlusCode) ||
                       (inExpr.fOp == Expr::Op::kSub && inExpr.fValue == kMinusCode) ||
                       (inExpr.fOp == Expr::Op::kMul && inExpr.fValue == kTimesCode) ||
                       (inExpr.fOp == Expr::Op::kDiv && inExpr.fValue == kDivideCode);
    if (!known)
        return nullptr;
    Xbyak::Label& computed = NewLabel();
    Xbyak::Label& general = NewLabel();
    Xbyak::Label& leftLongint = NewLabel();
    Xbyak::Label& rightLongint = NewLabel();
    Xbyak::Label& both = NewLabel();
    // The kinds that own nothing: texts in the cell (0), reals (1),
    // undefined (5), longints (9).
    constexpr uint32_t kOwnNothing = (1u << 0) | (1u << kRealKind) | (1u << kUndefinedKind) | (1u << kLongintKind);
    // The result cell still holds the value of the last run. If that value owns something, such as
    // a text, overwriting it here would lose it unreleased, so those kinds are left to the
    // runtime, which releases it first.
    movzx(eax, byte[rbp + inResult]);
    cmp(eax, 31);
    ja(general, T_NEAR);
    mov(edx, kOwnNothing);
    bt(edx, eax);
    jnc(general, T_NEAR);
    cmp(byte[rcx], kRealKind);
    jne(leftLongint, T_NEAR);
    movsd(xmm0, qword[rcx + kCVPayload]);
    cmp(byte[rbx], kRealKind);
    jne(rightLongint, T_NEAR);
    movsd(xmm1, qword[rbx + kCVPayload]);
    jmp(both, T_NEAR);
    L(rightLongint);
    cmp(byte[rbx], kLongintKind);
    jne(general, T_NEAR);
    cvtsi2sd(xmm1, dword[rbx + kCVPayload]);
    jmp(both, T_NEAR);
    L(leftLongint);
    cmp(byte[rcx], kLongintKind);
    jne(general, T_NEAR);
    // Two longints are not computed here: with a longint on the left, the right side must be a
    // real, and otherwise the runtime decides the result.
    cmp(byte[rbx], kRealKind);
    jne(general, T_NEAR);
    cvtsi2sd(xmm0, dword[rcx + kCVPayload]);
    movsd(xmm1, qword[rbx + kCVPayload]);
    L(both);
    ApplyArithmetic(inExpr.fOp, z8c::Type::kReal);
    // One word sets the kind and clears the second byte together, replacing whatever mark the last
    // run left there.
    mov(word[rbp + inResult], uint16_t(kRealKind));
    movsd(qword[rbp + inResult + kCVPayload], xmm0);
    jmp(computed, T_NEAR);
    L(general);
    return &computed;
}

// Tells whether the value rests in a cell belonging to the read or the operation itself, so that
// its address stays good while the other side is evaluated. A local is not among these, since its
// cell is the local's own and could change meanwhile.
bool cg_Generator::OwnAnyCell(const Expr& inExpr)
{
    return inExpr.fAnyValue && (inExpr.fKind == Expr::Kind::kVariable || inExpr.fKind == Expr::Kind::kField ||
                                inExpr.fKind == Expr::Kind::kAnyOperation);
}

// Tells whether evaluating the expression leaves the frame's locals unchanged. The default answer
// is false, which covers calls, commands and kNextItem, which writes its item into a local. A new
// kind of expression therefore costs a copy until it is added here.
bool cg_Generator::LeavesLocalsAlone(const Expr& inExpr)
{
    switch (inExpr.fKind) {
        case Expr::Kind::kConst:
        case Expr::Kind::kLocal:
        case Expr::Kind::kAnyLocal:
        case Expr::Kind::kParam:
            return true;
        case Expr::Kind::kVariable:
        case Expr::Kind::kField:
        case Expr::Kind::kElement:
        case Expr::Kind::kBinary:
        case Expr::Kind::kAnyOperation:
            return (!inExpr.fLeft || LeavesLocalsAlone(*inExpr.fLeft)) &&
                   (!inExpr.fRight || LeavesLocalsAlone(*inExpr.fRight)) && inExpr.fArgs.empty();
        default:
            return false;
    }
}

// Runs the operator, then has its result taken into a second cell marked with the kind the reader
// wants. Value can then read a number straight from the payload, whatever kind the operator
// produced. The cell is listed for release on the way out.
void cg_Generator::TakeOperation(const Expr& inExpr)
{
    AnyOperation(inExpr);
    mov(rbx, rax);
    const int32_t result = CellAt(fNextCell++);
    fReleasedCells.push_back(result);
    mov(byte[rbp + result + 1], ReadKind(inExpr));
    mov(rax, rbx);
    PointerCall(kSpecial_TakeValue, result, 0);
    lea(rax, qword[rbp + result]);
}

// A Boolean parameter is declared with a number's type and told apart by fBooleanParameters. That
// list may be shorter than fParameters, so a parameter past its end counts as not Boolean.
bool cg_Generator::NumberParameter(const Expr& inExpr) const
{
    if (inExpr.fKind != Expr::Kind::kParam || inExpr.fBoolean || inExpr.fAnyValue || inExpr.fValue < 1 ||
        inExpr.fValue > int32_t(fMethod.fParameters.size()) ||
        (inExpr.fType != z8c::Type::kReal && inExpr.fType != z8c::Type::kLong))
        return false;
    const z8c::Type type = fMethod.fParameters[size_t(inExpr.fValue - 1)];
    const bool boolean = size_t(inExpr.fValue) <= fMethod.fBooleanParameters.size() &&
                         fMethod.fBooleanParameters[size_t(inExpr.fValue - 1)];
    return (type == z8c::Type::kReal || type == z8c::Type::kLong) && !boolean;
}

// Accepts a number constant, or a local whose declared type is the type it is read as. Such an
// operand can be loaded late, straight into a chosen register, with no call and no change to the
// other operand's register.
bool cg_Generator::SimpleOperand(const Expr& inExpr) const
{
    if (inExpr.fBoolean || inExpr.fAnyValue)
        return false;
    if (inExpr.fKind == Expr::Kind::kConst)
        return inExpr.fType == z8c::Type::kReal || inExpr.fType == z8c::Type::kLong;
    if (inExpr.fKind != Expr::Kind::kLocal || inExpr.fValue < 0 || inExpr.fValue >= int32_t(fMethod.fLocals.size()))
        return false;
    const z8c::Type type = fMethod.fLocals[size_t(inExpr.fValue)];
    return (type == z8c::Type::kReal || type == z8c::Type::kLong) && inExpr.fType == type;
}

// Computes a number or a comparison. Arithmetic wants the left side in eax or xmm0 and the right
// in ecx or xmm1, while CompareReals wants the left in xmm1 and the right in xmm0. The early
// branches avoid the stack when a side is simple, and the general way at the end saves the left
// side there.
void cg_Generator::Binary(const Expr& inExpr)
{
    if (inExpr.fType != z8c::Type::kText && inExpr.fLeft->fType == z8c::Type::kText &&
        inExpr.fRight->fType == z8c::Type::kText && inExpr.fOp >= Expr::Op::kLess) {
        CompareTexts(inExpr);
        return;
    }
    if (inExpr.fType == z8c::Type::kText || inExpr.fLeft->fType == z8c::Type::kText ||
        inExpr.fRight->fType == z8c::Type::kText)
        throw cg_Refusal{fLine, "texts with an operator other than + and the comparisons"};
    // This relies on the order of Expr::Op: the comparisons come from kLess on, after the
    // arithmetic operators.
    const bool comparison = inExpr.fOp >= Expr::Op::kLess;
    if (comparison && SimpleOperand(*inExpr.fRight) &&
        (inExpr.fLeft->fType == z8c::Type::kReal || inExpr.fRight->fType == z8c::Type::kReal)) {
        // Reals compared with a constant or a local: the right side read
        // where it lies, without passing through the stack.
        Value(*inExpr.fLeft);
        Convert(inExpr.fLeft->fType, z8c::Type::kReal);
        movapd(xmm1, xmm0);
        RealOperandTo(xmm0, *inExpr.fRight);
        CompareReals(inExpr.fOp);
        return;
    }
    int32_t divisor = 0;
    // A constant divisor avoids the division instruction. The remainder comes back as a real, so
    // it is cut to eax when the expression is a longint.
    if (inExpr.fOp == Expr::Op::kMod && ConstantDivisor(*inExpr.fRight, divisor)) {
        ModuloByConstant(*inExpr.fLeft, divisor);
        if (inExpr.fType == z8c::Type::kLong)
            cvttsd2si(eax, xmm0);
        return;
    }
    // The type both sides are computed in.
    const z8c::Type work = inExpr.fLeft->fType == z8c::Type::kReal || inExpr.fRight->fType == z8c::Type::kReal ||
                                   inExpr.fOp == Expr::Op::kDiv || inExpr.fOp == Expr::Op::kMod
                               ? z8c::Type::kReal
                               : z8c::Type::kLong;
    if (!comparison && SimpleOperand(*inExpr.fLeft) && !SimpleOperand(*inExpr.fRight) &&
        InlineArithmetic(inExpr.fOp, work)) {
        // A constant or a local on the left: the right side first, the
        // left one then read where it lies (nothing the right side
        // runs changes a local of this frame), without passing through
        // the stack.
        Value(*inExpr.fRight);
        Convert(inExpr.fRight->fType, work);
        if (work == z8c::Type::kReal) {
            // Evaluating the right side first must not swap the sides: for 10 - x*y the product
            // moves to the second register and 10 is loaded into the first, so the subtraction
            // still runs the right way round.
            movsd(xmm1, xmm0);
            RealOperandTo(xmm0, *inExpr.fLeft);
        } else {
            mov(ecx, eax);
            LongOperandTo(eax, *inExpr.fLeft);
        }
        ApplyArithmetic(inExpr.fOp, work);
        return;
    }
    if (!comparison && SimpleOperand(*inExpr.fRight) && InlineArithmetic(inExpr.fOp, work)) {
        // A constant or a local on the right: read where it lies, the
        // left side kept in its register.
        Value(*inExpr.fLeft);
        Convert(inExpr.fLeft->fType, work);
        if (work == z8c::Type::kReal)
            RealOperandTo(xmm1, *inExpr.fRight);
        else
            LongOperandTo(ecx, *inExpr.fRight);
        ApplyArithmetic(inExpr.fOp, work);
        return;
    }
    Value(*inExpr.fLeft);
    Convert(inExpr.fLeft->fType, work);
    // The slot is counted in fDepth because the right side may contain calls, which align the
    // stack by it. The branches below each give the slot back, except kMod, where Modulo does so.
    sub(rsp, 8);
    ++fDepth;
    if (work == z8c::Type::kReal)
        movsd(qword[rsp], xmm0);
    else
        mov(qword[rsp], rax);
    Value(*inExpr.fRight);
    Convert(inExpr.fRight->fType, work);
    if (work == z8c::Type::kLong) {
        mov(ecx, eax);
        pop(rax);
        --fDepth;
        if (comparison) {
            cmp(eax, ecx);
            SetFromFlags(inExpr.fOp);
            return;
        }
        LongOperator(inExpr.fOp);
        return;
    }
    if (comparison) {
        // The left side comes from the stack into xmm1 and the right one is already in xmm0, which
        // is the order CompareReals takes.
        movsd(xmm1, qword[rsp]);
        add(rsp, 8);
        --fDepth;
        CompareReals(inExpr.fOp);
        return;
    }
    if (inExpr.fOp == Expr::Op::kMod) {
        // Modulo takes the left side from the stack itself and lowers fDepth, so neither is done
        // again here.
        Modulo();
        if (inExpr.fType == z8c::Type::kLong)
            cvttsd2si(eax, xmm0);
        return;
    }
    movsd(xmm1, xmm0);
    movsd(xmm0, qword[rsp]);
    add(rsp, 8);
    --fDepth;
    switch (inExpr.fOp) {
        case Expr::Op::kAdd:
        case Expr::Op::kSub:
        case Expr::Op::kMul:
        case Expr::Op::kDiv:
            ApplyArithmetic(inExpr.fOp, z8c::Type::kReal);
            break;
        case Expr::Op::kIntDiv:
            // The floor of the quotient (an infinite or undefined
            // quotient stays so), without raising the inexact flag.
            divsd(xmm0, xmm1);
            // The floor goes towards minus infinity: -7.0 over 2.0 is -3.5 and becomes -4.0.
            roundsd(xmm0, xmm0, 9);
            break;
        default:
            throw cg_Refusal{fLine, "an operator this code generator does not know"};
    }
}

// Takes the left side in eax and the right in ecx, and leaves the result in eax. Comparisons do
// not come here, because Binary turns the flags of its own comparison into their answer.
void cg_Generator::LongOperator(Expr::Op inOp)
{
    switch (inOp) {
        case Expr::Op::kAdd:
        case Expr::Op::kSub:
        case Expr::Op::kMul:
            ApplyArithmetic(inOp, z8c::Type::kLong);
            break;
        case Expr::Op::kAnd:
            and_(eax, ecx);
            break;
        case Expr::Op::kOr:
            or_(eax, ecx);
            break;
        case Expr::Op::kIntDiv: {
            // In 64 bits, so that the smallest longint over -1
            // wraps instead of trapping.
            Xbyak::Label zero, done;
            // A zero divisor would trap in idiv, so it gives 0 instead. Otherwise idiv cuts
            // towards zero: -7 over 2 gives -3. For the smallest longint over -1 the 64-bit
            // quotient is 2147483648, whose low half reads as -2147483648.
            test(ecx, ecx);
            jz(zero, T_NEAR);
            movsxd(rax, eax);
            movsxd(rcx, ecx);
            cqo();
            idiv(rcx);
            jmp(done, T_NEAR);
            L(zero);
            xor_(eax, eax);
            L(done);
            break;
        }
        default:
            throw cg_Refusal{fLine, "an operator this code generator does not know"};
    }
}

// Screens the operators ApplyArithmetic can emit. Division passes when the work is in reals; two
// longints divided are already worked as reals by Binary, so 7 / 2 gives 3.5.
bool cg_Generator::InlineArithmetic(Expr::Op inOp, z8c::Type inWork)
{
    return inOp == Expr::Op::kAdd || inOp == Expr::Op::kSub || inOp == Expr::Op::kMul ||
           (inOp == Expr::Op::kDiv && inWork == z8c::Type::kReal);
}

// The operand must have passed SimpleOperand. A constant goes through rax, so a caller must not be
// keeping a value there; the other xmm registers are left alone.
void cg_Generator::RealOperandTo(const Xbyak::Xmm& inTo, const Expr& inOperand)
{
    if (inOperand.fKind == Expr::Kind::kConst)
        RealConstantTo(inTo, inOperand.fType == z8c::Type::kReal ? inOperand.fReal : double(inOperand.fValue));
    else if (LocalType(inOperand.fValue) == z8c::Type::kReal)
        LoadRealLocal(inTo, inOperand.fValue);
    else
        cvtsi2sd(inTo, dword[rbp + LocalAt(inOperand.fValue)]);
}

void cg_Generator::LongOperandTo(const Xbyak::Reg32& inTo, const Expr& inOperand)
{
    if (inOperand.fKind == Expr::Kind::kConst)
        mov(inTo, uint32_t(inOperand.fValue));
    else
        mov(inTo, dword[rbp + LocalAt(inOperand.fValue)]);
}

// The left side is in eax or xmm0, the right in ecx or xmm1, and the result replaces the left. An
// operator other than the three named becomes a real division, so callers screen it first, as with
// InlineArithmetic. Longints wrap in 32 bits.
void cg_Generator::ApplyArithmetic(Expr::Op inOp, z8c::Type inWork)
{
    const bool real = inWork == z8c::Type::kReal;
    switch (inOp) {
        case Expr::Op::kAdd:
            real ? addsd(xmm0, xmm1) : add(eax, ecx);
            break;
        case Expr::Op::kSub:
            real ? subsd(xmm0, xmm1) : sub(eax, ecx);
            break;
        case Expr::Op::kMul:
            real ? mulsd(xmm0, xmm1) : imul(eax, ecx);
            break;
        default:
            divsd(xmm0, xmm1);
            break;
    }
}

// The leaves: what the code computes as a longint, or a whole real
// constant; *outBound the greatest size of its value.
bool cg_Generator::IntegerLeaf(const Expr& inExpr, double& outBound) const
{
    // (A parameter's read, which IntegerValue leaves to Value, raises or
    // gives what a parameter not passed gives as it does there.)
    if (inExpr.fBoolean || inExpr.fAnyValue || inExpr.fDate || inExpr.fLong8 ||
        (inExpr.fUndefined != 0 && inExpr.fKind != Expr::Kind::kParam))
        return false;
    // The bound for a leaf that is not a constant: 2147483648 is the size of the smallest longint,
    // one more than that of the greatest.
    outBound = 2147483648.0;
    switch (inExpr.fKind) {
        case Expr::Kind::kConst:
            if (inExpr.fType == z8c::Type::kLong) {
                outBound = std::fabs(double(inExpr.fValue));
                return true;
            }
            // Written as a negated comparison so that a NaN, for which every ordered comparison is
            // false, is refused as well. The second test refuses fractions such as 2.5.
            if (inExpr.fType != z8c::Type::kReal || !(std::fabs(inExpr.fReal) <= 2147483648.0) ||
                std::nearbyint(inExpr.fReal) != inExpr.fReal)
                return false;
            outBound = std::fabs(inExpr.fReal);
            return true;
        case Expr::Kind::kLocal:
            return inExpr.fValue >= 0 && inExpr.fValue < int32_t(fMethod.fLocals.size()) &&
                   fMethod.fLocals[size_t(inExpr.fValue)] == z8c::Type::kLong;
        case Expr::Kind::kBinary:
            // A longint expression counts as one leaf because Value computes it in 32 bits, wrap
            // included. Splitting it into 64-bit steps would lose that wrap: 2147483647 + 1 has to
            // stay -2147483648.
            return inExpr.fType == z8c::Type::kLong &&
                   (inExpr.fOp == Expr::Op::kAdd || inExpr.fOp == Expr::Op::kSub || inExpr.fOp == Expr::Op::kMul ||
                    inExpr.fOp == Expr::Op::kMod || inExpr.fOp == Expr::Op::kIntDiv);
        case Expr::Kind::kParam:
        case Expr::Kind::kElement:
        case Expr::Kind::kArraySize:
            return inExpr.fType == z8c::Type::kLong;
        default:
            return false;
    }
}

// Tells whether a real expression can be computed in 64-bit integers with the same answer. It
// carries up the greatest size each part can have: for i*3 + j with longint locals, that is
// 6442450944 for the product and 8589934592 for the sum. Sums, differences and products must stay
// below kExactBound.
bool cg_Generator::IntegerExact(const Expr& inExpr, double& outBound) const
{
    if (IntegerLeaf(inExpr, outBound))
        return true;
    if (inExpr.fKind != Expr::Kind::kBinary || inExpr.fType != z8c::Type::kReal || inExpr.fBoolean ||
        inExpr.fAnyValue || inExpr.fLong8 || inExpr.fDate || !inExpr.fLeft || !inExpr.fRight)
        return false;
    double left = 0, right = 0;
    if (inExpr.fOp == Expr::Op::kMod) {
        int32_t divisor = 0;
        if (!ConstantDivisor(*inExpr.fRight, divisor) || !IntegerExact(*inExpr.fLeft, left))
            return false;
        // A remainder is smaller in size than its divisor, so x % 7 is at most 6 however large x
        // is. That lets a long chain start again from a small bound.
        outBound = std::fabs(double(divisor)) - 1;
        return true;
    }
    if (inExpr.fOp != Expr::Op::kAdd && inExpr.fOp != Expr::Op::kSub && inExpr.fOp != Expr::Op::kMul)
        return false;
    if (!IntegerExact(*inExpr.fLeft, left) || !IntegerExact(*inExpr.fRight, right))
        return false;
    // A difference adds the bounds as a sum does, because the two sides may have opposite signs.
    outBound = inExpr.fOp == Expr::Op::kMul ? left * right : left + right;
    return outBound < kExactBound;
}

bool cg_Generator::IntegerExact(const Expr& inExpr) const
{
    double bound = 0;
    return IntegerExact(inExpr, bound);
}

// Computes into rax, in 64 bits, an expression for which IntegerExact has answered true. It does
// not test this again: an operator that is not kMod, kAdd or kSub is taken for a multiplication.
void cg_Generator::IntegerValue(const Expr& inExpr)
{
    double bound = 0;
    if (IntegerLeaf(inExpr, bound)) {
        if (inExpr.fKind == Expr::Kind::kConst) {
            mov(rax, inExpr.fType == z8c::Type::kLong ? int64_t(inExpr.fValue) : int64_t(inExpr.fReal));
            return;
        }
        if (inExpr.fKind == Expr::Kind::kLocal) {
            movsxd(rax, dword[rbp + LocalAt(inExpr.fValue)]);
            return;
        }
        Value(inExpr);
        // Value leaves 32 bits in eax, and the sign has to be carried into the upper half before
        // the 64-bit arithmetic uses it.
        movsxd(rax, eax);
        return;
    }
    if (inExpr.fOp == Expr::Op::kMod) {
        int32_t divisor = 0;
        (void)ConstantDivisor(*inExpr.fRight, divisor);
        IntegerValue(*inExpr.fLeft);
        IntegerModulo(divisor);
        return;
    }
    const Expr& right = *inExpr.fRight;
    const Expr& left = *inExpr.fLeft;
    double rightBound = 0, leftBound = 0;
    const bool simple =
        IntegerLeaf(right, rightBound) && (right.fKind == Expr::Kind::kConst || right.fKind == Expr::Kind::kLocal);
    const bool simpleLeft =
        IntegerLeaf(left, leftBound) && (left.fKind == Expr::Kind::kConst || left.fKind == Expr::Kind::kLocal);
    if (!simple && simpleLeft) {
        // A constant or a local on the left ("s+((i%7)*3)"): the right
        // side first, the left one then read where it lies (nothing the
        // right side runs changes a local of this frame), without passing
        // through the stack.
        IntegerValue(right);
        // The right side moves to rcx because the switch below subtracts rcx from rax. The load of
        // the left side that follows does not touch rcx.
        mov(rcx, rax);
        if (left.fKind == Expr::Kind::kConst)
            mov(rax, left.fType == z8c::Type::kLong ? int64_t(left.fValue) : int64_t(left.fReal));
        else
            movsxd(rax, dword[rbp + LocalAt(left.fValue)]);
    } else if (simple) {
        // Read where it lies, after the left side (nothing that side
        // runs changes a local of this frame).
        IntegerValue(*inExpr.fLeft);
        if (right.fKind == Expr::Kind::kConst)
            mov(rcx, right.fType == z8c::Type::kLong ? int64_t(right.fValue) : int64_t(right.fReal));
        else
            movsxd(rcx, dword[rbp + LocalAt(right.fValue)]);
    } else {
        IntegerValue(*inExpr.fLeft);
        // Neither side is simple, so the left one waits on the stack, counted in fDepth for the
        // calls the right side may make.
        sub(rsp, 8);
        ++fDepth;
        mov(qword[rsp], rax);
        IntegerValue(right);
        mov(rcx, rax);
        pop(rax);
        --fDepth;
    }
    switch (inExpr.fOp) {
        case Expr::Op::kAdd:
            add(rax, rcx);
            break;
        case Expr::Op::kSub:
            sub(rax, rcx);
            break;
        default:
            imul(rax, rcx);
            break;
    }
}

// Picks the remainder's sign from the flags RemainderOfEax leaves: rax already holds the negative
// remainder, and r9 replaces it when the left side was not negative.
void cg_Generator::IntegerModulo(int32_t inDivisor)
{
    RemainderOfEax(inDivisor);
    cmovns(rax, r9);
}

// Finds the remainder by a multiplication and a shift in place of a division. On return r9 holds
// the remainder of the two sizes, rax its negative, and the sign flag tells whether the left side
// was negative; no instruction that changes the flags may come before the caller's cmov. rax, rdx,
// r8 and r9 are overwritten.
void cg_Generator::RemainderOfEax(int32_t inDivisor)
{
    const uint64_t size = inDivisor < 0 ? uint64_t(-int64_t(inDivisor)) : uint64_t(inDivisor);
    int shift = 0;
    // Finds the least power of two not below the divisor's size. For 5 the shift is 3, p is 35 and
    // magic is 2^35 / 5 rounded up, 6871947674.
    while ((uint64_t(1) << shift) < size)
        ++shift;
    const int p = 32 + shift;
    const auto magic = uint64_t(((unsigned __int128)1 << p) / size + (((unsigned __int128)1 << p) % size != 0));
    movsxd(r8, eax);   // cut to 32 bits
    mov(rax, r8);
    // neg sets the sign flag when the value was positive, and the cmov then takes the value back,
    // which leaves its size without a branch.
    neg(rax);
    cmovs(rax, r8);   // its size
    mov(r9, rax);
    mov(rdx, magic);
    mul(rdx);
    // The product can be wider than 64 bits, so the shift draws on rdx as well. For 17 by 5, 17 *
    // 6871947674 shifted right by 35 is 3, and 17 - 3 * 5 leaves 2. For -17 the sizes are the
    // same, and the caller takes -2.
    shrd(rax, rdx, uint8_t(p));
    imul(rax, rax, int32_t(size));
    sub(r9, rax);
    mov(rax, r9);
    neg(rax);
    test(r8, r8);
}

// Gives a constant divisor as a longint, and false when RemainderOfEax is not to be used for it.
// False is not a refusal: Binary then goes on to the general Modulo.
bool cg_Generator::ConstantDivisor(const Expr& inExpr, int32_t& outDivisor)
{
    if (inExpr.fKind != Expr::Kind::kConst || inExpr.fBoolean)
        return false;
    int64_t value = inExpr.fValue;
    if (inExpr.fType == z8c::Type::kReal) {
        // Keeps the value within what int64_t can hold before it is converted, and turns a NaN
        // away too, since its comparison is false.
        if (!(std::fabs(inExpr.fReal) < 1e18))
            return false;
        value = int64_t(std::nearbyint(inExpr.fReal));
    }
    // Keeps the low 32 bits, as Modulo does with a divisor it rounded in a register: 4294967299
    // becomes 3.
    outDivisor = int32_t(uint32_t(uint64_t(value)));
    // 0 has no reciprocal to multiply by, and 1 and -1 leave no remainder; Modulo deals with these
    // three.
    return outDivisor != 0 && outDivisor != 1 && outDivisor != -1;
}

// Leaves the remainder in xmm0 as a real. The left side is rounded to a whole number first: in the
// processor's default rounding, 7.5 becomes 8, and 8 modulo 5 gives 3.
void cg_Generator::ModuloByConstant(const Expr& inLeft, int32_t inDivisor)
{
    Value(inLeft);
    Convert(inLeft.fType, z8c::Type::kReal);
    Xbyak::Label slow, done;
    cvtsd2si(rax, xmm0);
    // This is what cvtsd2si returns for a NaN or a value outside 64 bits, so it serves as the sign
    // that the rounding failed.
    mov(rdx, uint64_t(0x8000000000000000ull));
    cmp(rax, rdx);
    je(slow, T_NEAR);
    RemainderOfEax(inDivisor);
    cmovs(r9, rax);
    cvtsi2sd(xmm0, r9);
    jmp(done, T_NEAR);
    L(slow);
    // Sets up what Modulo expects, the left side on the stack and the divisor in xmm0. Modulo
    // removes the slot and lowers fDepth again, so both ways meet at done with the same stack.
    sub(rsp, 8);
    ++fDepth;
    movsd(qword[rsp], xmm0);
    RealConstantTo(xmm0, double(inDivisor));
    Modulo();
    L(done);
}

// Takes the left side from the top of the stack and the right one from xmm0, and leaves the
// remainder in xmm0 as a real. The left side's slot is removed, and fDepth is one lower after it.
void cg_Generator::Modulo()
{
    Xbyak::Label slow, rounded, divide, zero, done;
    // Both rounded in registers; the left side leaves the stack.
    cvtsd2si(rax, qword[rsp]);
    cvtsd2si(rcx, xmm0);
    mov(rdx, uint64_t(0x8000000000000000ull));
    cmp(rax, rdx);
    je(slow, T_NEAR);
    cmp(rcx, rdx);
    je(slow, T_NEAR);
    add(rsp, 8);
    jmp(divide, T_NEAR);
    // A value the processor cannot round: both on the stack, rounded
    // by the runtime.
    L(slow);
    sub(rsp, 8);
    ++fDepth;
    movsd(qword[rsp], xmm0);
    {
        // Worked out after the right side was pushed and counted. The padding lies below both
        // values, so they are then found at pad + 8 for the left and pad for the right.
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        for (const int32_t at : {pad + 8, pad}) {
            CallRoutine(kSlot_NumericConversion, [&] {
                mov(edx, kConversion_RealToLongint);
                lea(r8, qword[rsp + at]);
                lea(r9, qword[rsp + at]);
            });
        }
        if (pad != 0)
            add(rsp, pad);
    }
    L(rounded);
    mov(eax, dword[rsp + 8]);
    mov(ecx, dword[rsp]);
    add(rsp, 16);
    // Two slots go here, though this method added just one to the count: the other is the caller's
    // left side. The fast way frees its one slot with its own add, so both reach divide with the
    // same stack.
    fDepth -= 2;
    L(divide);
    // In 32 bits; a divisor of -1 leaves no remainder (and the
    // smallest longint over it would trap).
    test(ecx, ecx);
    jz(zero, T_NEAR);
    cmp(ecx, -1);
    je(zero, T_NEAR);
    // idiv leaves the remainder in edx with the sign of the left side: -7 by 3 gives -1. A zero
    // divisor went to zero above, and gives 0.
    cdq();
    idiv(ecx);
    cvtsi2sd(xmm0, edx);
    jmp(done, T_NEAR);
    L(zero);
    pxor(xmm0, xmm0);
    L(done);
}

// Overwrites rax, so it must not be called while a longint operand waits there.
void cg_Generator::RealConstantTo(const Xbyak::Xmm& inRegister, double inValue)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &inValue, sizeof bits);
    mov(rax, bits);
    movq(inRegister, rax);
}

// Compares the left side in xmm1 with the right in xmm0, within a tolerance. Without inFalse it
// leaves 1 or 0 in eax; with it, the code falls through when the answer is true and jumps to
// inFalse when it is not. A difference past the greatest tolerance is decided inline, and closer
// pairs go to code placed out of the way.
void cg_Generator::CompareReals(Expr::Op inOp, Xbyak::Label* inFalse)
{
    Xbyak::Label& near = NewLabel();
    Xbyak::Label& decided = NewLabel();
    const bool ordered = inOp == Expr::Op::kLess || inOp == Expr::Op::kGreater || inOp == Expr::Op::kLessEqual ||
                         inOp == Expr::Op::kGreaterEqual;
    if (inFalse != nullptr && ordered) {
        // Of the two sides, in the order that puts the lower first when
        // the comparison's answer is that of a strict one (x < y, y < x
        // for >; and for <= and >= the strict opposite's): the first not
        // below the second decides it (false for < and >, true for <= and
        // >=), within any tolerance as without. Otherwise the second
        // minus the first, the size of their difference, is past the
        // greatest tolerance (the strict answer) or the pair goes to the
        // comparison out of the way, as does an unordered pair.
        const bool strict = inOp == Expr::Op::kLess || inOp == Expr::Op::kGreater;
        // For 5 <= 3 the strict opposite is 3 < 5, so the right side comes first. The first is
        // below the second, and if the difference of 2 is past the tolerance the answer is false.
        const bool leftFirst = inOp == Expr::Op::kLess || inOp == Expr::Op::kGreaterEqual;
        const Xbyak::Xmm& first = leftFirst ? xmm1 : xmm0;
        const Xbyak::Xmm& second = leftFirst ? xmm0 : xmm1;
        ucomisd(first, second);
        // An unordered comparison sets the carry flag, so a NaN does not take this jump; it also
        // sets the flags jbe looks for below, which sends it to near.
        jae(strict ? *inFalse : decided, T_NEAR);
        movapd(xmm2, second);
        subsd(xmm2, first);
        fUsesTolerance = true;
        ucomisd(xmm2, ptr[rip + fTolerance]);
        jbe(near, T_NEAR);
        if (!strict)
            jmp(*inFalse, T_NEAR);
    } else {
        movapd(xmm2, xmm1);
        subsd(xmm2, xmm0);
        // The mask clears the sign bit, which gives the size of the difference. A NaN stays one,
        // and the jbe after the comparison takes it to near.
        mov(rax, uint64_t(0x7FFFFFFFFFFFFFFFull));
        movq(xmm3, rax);
        andpd(xmm2, xmm3);
        RealConstantTo(xmm3, kGreatestTolerance);
        ucomisd(xmm2, xmm3);
        jbe(near, T_NEAR);
    }
    if (inFalse != nullptr && !ordered) {
        switch (inOp) {
            case Expr::Op::kLess:
                ucomisd(xmm1, xmm0);
                jae(*inFalse, T_NEAR);
                break;
            case Expr::Op::kGreater:
                ucomisd(xmm1, xmm0);
                jbe(*inFalse, T_NEAR);
                break;
            case Expr::Op::kLessEqual:
                ucomisd(xmm1, xmm0);
                ja(*inFalse, T_NEAR);
                break;
            case Expr::Op::kGreaterEqual:
                ucomisd(xmm1, xmm0);
                jb(*inFalse, T_NEAR);
                break;
            case Expr::Op::kEqual:
                // The sides are known here to lie further apart than the tolerance, so equality
                // fails at once, while inequality holds and falls through.
                jmp(*inFalse, T_NEAR);
                break;
            case Expr::Op::kNotEqual:
                break;
            default:
                throw cg_Refusal{fLine, "an operator this code generator does not know"};
        }
    }
    if (inFalse != nullptr) {
        L(decided);
        // The depth is copied now because the cold code is emitted later, when fDepth may have
        // changed. For the same reason the labels it binds and jumps to come from NewLabel and are
        // not locals of this method.
        const int32_t depth = fDepth;
        Cold([this, inOp, depth, inFalse, &near, &decided] {
            L(near);
            Xbyak::Label compare;
            // Two equal values are equal within any tolerance (the
            // database's is never negative): decided without the runtime.
            ucomisd(xmm1, xmm0);
            // The parity test has to come first: an unordered pair also sets the zero flag, and
            // jne alone would take a NaN for an equal value.
            jp(compare, T_NEAR);
            jne(compare, T_NEAR);
            if (EqualValuesCompareTrue(inOp))
                jmp(decided, T_NEAR);
            else
                jmp(*inFalse, T_NEAR);
            L(compare);
            CallRealComparison(inOp, depth);
            test(eax, eax);
            jz(*inFalse, T_NEAR);
            jmp(decided, T_NEAR);
        });
        return;
    }
    // Cleared before the comparisons, since xor changes the flags and the set instructions write
    // al alone. They are the unsigned ones because ucomisd reports its answer in the carry and
    // zero flags.
    xor_(eax, eax);
    switch (inOp) {
        case Expr::Op::kLess:
            ucomisd(xmm1, xmm0);
            setb(al);
            break;
        case Expr::Op::kGreater:
            ucomisd(xmm1, xmm0);
            seta(al);
            break;
        case Expr::Op::kLessEqual:
            ucomisd(xmm1, xmm0);
            setbe(al);
            break;
        case Expr::Op::kGreaterEqual:
            ucomisd(xmm1, xmm0);
            setae(al);
            break;
        case Expr::Op::kEqual:
            // eax stays 0: values further apart than the tolerance are not equal.
            break;
        case Expr::Op::kNotEqual:
            mov(eax, 1);
            break;
        default:
            throw cg_Refusal{fLine, "an operator this code generator does not know"};
    }
    L(decided);
    const int32_t depth = fDepth;
    Cold([this, inOp, depth, &near, &decided] {
        L(near);
        Xbyak::Label compare;
        // Equal values, as above.
        ucomisd(xmm1, xmm0);
        jp(compare, T_NEAR);
        jne(compare, T_NEAR);
        mov(eax, EqualValuesCompareTrue(inOp) ? 1 : 0);
        jmp(decided, T_NEAR);
        L(compare);
        CallRealComparison(inOp, depth);
        jmp(decided, T_NEAR);
    });
}

// The answers for two identical values: true for <=, >= and =, and false for <, > and the
// inequality.
bool cg_Generator::EqualValuesCompareTrue(Expr::Op inOp)
{
    return inOp == Expr::Op::kLessEqual || inOp == Expr::Op::kGreaterEqual || inOp == Expr::Op::kEqual;
}

// Has the runtime compare xmm1 with xmm0 by address and leaves 1 or 0 in eax. inDepth is the depth
// at the comparison: with 3, the two values make 5 slots, so 8 bytes of padding are added and 24
// are taken.
void cg_Generator::CallRealComparison(Expr::Op inOp, int32_t inDepth)
{
    const int32_t pad = (inDepth + 2) % 2 != 0 ? 8 : 0;
    sub(rsp, 16 + pad);
    movsd(qword[rsp + pad + 8], xmm1);
    movsd(qword[rsp + pad], xmm0);
    CallRoutine(kSlot_RealCompare, [&] {
        lea(rdx, qword[rsp + pad + 8]);
        lea(r8, qword[rsp + pad]);
    });
    add(rsp, 16 + pad);
    // The routine's answer is read against 0 as a signed three-way result. The test has to follow
    // the add, which would otherwise overwrite its flags.
    cmp(eax, 0);
    SetFromFlags(inOp);
}

// Uses the signed conditions, so it fits the flags of an integer cmp and not those of ucomisd,
// which need the unsigned ones in CompareReals. It must directly follow the comparison.
void cg_Generator::SetFromFlags(Expr::Op inOp)
{
    switch (inOp) {
        case Expr::Op::kLess:
            setl(al);
            break;
        case Expr::Op::kGreater:
            setg(al);
            break;
        case Expr::Op::kLessEqual:
            setle(al);
            break;
        case Expr::Op::kGreaterEqual:
            setge(al);
            break;
        case Expr::Op::kEqual:
            sete(al);
            break;
        case Expr::Op::kNotEqual:
            setne(al);
            break;
        default:
            throw cg_Refusal{fLine, "an operator this code generator does not know"};
    }
    // The set instructions write al alone, so the rest of eax is cleared here to give exactly 1 or
    // 0.
    movzx(eax, al);
}

}   // namespace z8c::codegen

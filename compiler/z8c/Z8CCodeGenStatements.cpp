// The code generator's statements: StatementCode's dispatch to a member for
// each kind of statement, the conditions of If and the loops, and the
// assignments to the result, variables and members.

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

void cg_Generator::Statement(const Stmt& inStmt)
{
    Xbyak::Label& failed = NewLabel();
    Xbyak::Label* const outer = fFailed;
    const int32_t outerDepth = fFailedDepth;
    fFailed = &failed;
    fFailedDepth = fDepth;
    fInTail = fTailNext;
    fTailNext = false;
    StatementCode(inStmt);
    fInTail = false;
    L(failed);
    fFailed = outer;
    fFailedDepth = outerDepth;
}

void cg_Generator::StatementCode(const Stmt& inStmt)
{
    fLine = inStmt.fLine;
    mov(dword[rbp + kRecordLine], inStmt.fLine);
    switch (inStmt.fKind) {
        case Stmt::Kind::kAssignLocal:
            AssignLocal(inStmt);
            break;
        case Stmt::Kind::kAssignResult:
            AssignResult(inStmt);
            break;
        case Stmt::Kind::kEvaluate:
            Value(*inStmt.fValue);
            break;
        case Stmt::Kind::kIf:
            IfStatement(inStmt);
            break;
        case Stmt::Kind::kFor:
            ForLoop(inStmt);
            break;
        case Stmt::Kind::kAssignParameter:
            AssignParameter(inStmt);
            break;
        case Stmt::Kind::kRedefineLocal:
            RedefineLocal(inStmt);
            break;
        case Stmt::Kind::kAssignCharacter:
            AssignCharacter(inStmt);
            break;
        case Stmt::Kind::kAssignElement:
            AssignElement(inStmt);
            break;
        case Stmt::Kind::kRaiseAfter:
            RaiseAfter(inStmt);
            break;
        case Stmt::Kind::kInterpretLine:
            InterpretLine(inStmt);
            break;
        case Stmt::Kind::kAssignCellCharacter:
            CellCharacter(inStmt);
            break;
        case Stmt::Kind::kDeclareArray:
            DeclareArray(inStmt);
            break;
        case Stmt::Kind::kAssignMember:
            AssignMember(inStmt);
            break;
        case Stmt::Kind::kAssignVariable:
            AssignVariable(inStmt);
            break;
        case Stmt::Kind::kAssignThrough:
            AssignThrough(inStmt);
            break;
        case Stmt::Kind::kIterate:
            Iterate(inStmt);
            break;
        case Stmt::Kind::kAssignField:
            AssignField(inStmt);
            break;
        case Stmt::Kind::kRepeat:
            RepeatLoop(inStmt);
            break;
        case Stmt::Kind::kWhile:
            WhileLoop(inStmt);
            break;
    }
}

void cg_Generator::AssignLocal(const Stmt& inStmt)
{
    const z8c::Type type = LocalType(inStmt.fLocal);
    if (type == z8c::Type::kAny) {
        // The local takes the value as it is (a declared date
        // keeps the date it holds).
        Xbyak::Label kept;
        if (inStmt.fCommand == kUnlessDate || inStmt.fCommand == kUnlessTime) {
            cmp(byte[rbp + LocalAt(inStmt.fLocal)], inStmt.fCommand == kUnlessDate ? kDateKind : kTimeKind);
            je(kept, T_NEAR);
        }
        // A reading that failed on a caught error ends the
        // statement, the local keeping what it held.
        const int32_t value = CellAt(fNextCell++);
        mov(byte[r13 + z8c_block::kPG_Faulted], 0);
        // $s:=$s+v{i} of a real and an element of a number array: into
        // the local where it lies.
        Xbyak::Label* fused = nullptr;
        const Expr& given = *inStmt.fValue;
        if (inStmt.fCommand == 0 && given.fKind == Expr::Kind::kAnyOperation && given.fAnyValue && given.fLeft &&
            given.fRight && given.fLeft->fKind == Expr::Kind::kAnyLocal && given.fLeft->fValue == inStmt.fLocal) {
            Xbyak::Label& general = NewLabel();
            fused = ElementOperationInline(given, LocalAt(inStmt.fLocal), general, true);
            L(general);
        }
        if (OwnAnyCell(*inStmt.fValue)) {
            // Copied into the local from the cell it was read
            // or computed into.
            AnyCell(*inStmt.fValue);
            push(rax);
            ++fDepth;
            LeaveIfFaulted();
            pop(rax);
            --fDepth;
        } else {
            ValueIntoCell(*inStmt.fValue, value, true);
            LeaveIfFaulted();
            lea(rax, qword[rbp + value]);
        }
        // A real into a local that holds a real: its number
        // alone, as the copy does; anything else copied.
        Xbyak::Label& copy = NewLabel();
        Xbyak::Label& copied = NewLabel();
        const int32_t local = LocalAt(inStmt.fLocal);
        cmp(byte[rax], kRealKind);
        jne(copy, T_NEAR);
        cmp(byte[rbp + local], kRealKind);
        jne(copy, T_NEAR);
        movsd(xmm0, qword[rax + kCVPayload]);
        movsd(qword[rbp + local + kCVPayload], xmm0);
        jmp(copied, T_NEAR);
        L(copy);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + local]); });
        L(copied);
        if (fused != nullptr)
            L(*fused);
        L(kept);
        return;
    }
    if (type == z8c::Type::kPointer) {
        // The local shares the value's pointer.
        PointerCell(*inStmt.fValue);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(inStmt.fLocal)]); });
        return;
    }
    if (type == z8c::Type::kObject) {
        // The local references the value's object.
        ObjectCell(*inStmt.fValue);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(inStmt.fLocal)]); });
        return;
    }
    if (type == z8c::Type::kText) {
        const Expr& value = *inStmt.fValue;
        const int32_t target = LocalAt(inStmt.fLocal);
        if (value.fKind == Expr::Kind::kBinary && value.fType == z8c::Type::kText) {
            // Joined straight into the local: appending to it
            // reuses its buffer.
            (void)NextTemp();
            JoinTexts(*value.fLeft, *value.fRight, target);
            return;
        }
        TextValue(value);
        CallRoutine(
            kSlot_AssignText, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + target]); });
        return;
    }
    if (type == z8c::Type::kLong && inStmt.fValue->fType == z8c::Type::kReal && IntegerExact(*inStmt.fValue)) {
        // Whole numbers into a longint: in integer registers.
        IntegerValue(*inStmt.fValue);
        mov(dword[rbp + LocalAt(inStmt.fLocal)], eax);
        return;
    }
    if (type == z8c::Type::kReal && HeldLocalWithConstant(inStmt.fLocal, *inStmt.fValue)) {
        // "$i:=$i+1" on a local held in a register: the constant applied
        // there, as Binary computes it.
        const Expr& value = *inStmt.fValue;
        const Xbyak::Xmm held(fHeldReals.at(inStmt.fLocal));
        RealOperandTo(xmm1, *value.fRight);
        if (value.fOp == Expr::Op::kAdd)
            addsd(held, xmm1);
        else if (value.fOp == Expr::Op::kSub)
            subsd(held, xmm1);
        else
            mulsd(held, xmm1);
        return;
    }
    Value(*inStmt.fValue);
    Convert(inStmt.fValue->fType, type);
    if (type == z8c::Type::kReal)
        StoreRealLocal(inStmt.fLocal, xmm0);
    else
        mov(dword[rbp + LocalAt(inStmt.fLocal)], eax);
}

bool cg_Generator::HeldLocalWithConstant(int32_t inLocal, const Expr& inValue) const
{
    const auto plain = [](const Expr& inExpr) {
        return !inExpr.fBoolean && !inExpr.fAnyValue && !inExpr.fDate && !inExpr.fTime && !inExpr.fLong8;
    };
    return fHeldReals.count(inLocal) != 0 && inValue.fKind == Expr::Kind::kBinary && plain(inValue) &&
           inValue.fType == z8c::Type::kReal &&
           (inValue.fOp == Expr::Op::kAdd || inValue.fOp == Expr::Op::kSub || inValue.fOp == Expr::Op::kMul) &&
           inValue.fLeft && inValue.fRight && inValue.fLeft->fKind == Expr::Kind::kLocal &&
           inValue.fLeft->fValue == inLocal && inValue.fLeft->fType == z8c::Type::kReal && plain(*inValue.fLeft) &&
           inValue.fRight->fKind == Expr::Kind::kConst &&
           (inValue.fRight->fType == z8c::Type::kReal || inValue.fRight->fType == z8c::Type::kLong) &&
           plain(*inValue.fRight);
}

void cg_Generator::AssignResult(const Stmt& inStmt)
{
    if (!fMethod.fHasResult)
        throw cg_Refusal{fLine, "a result in a method declared without one"};
    const int32_t kept = fMethod.fResultLocal;
    if (kept >= 0 && LocalType(kept) != fMethod.fResult)
        throw cg_Refusal{fLine, "a result kept in a local of another type"};
    if (fMethod.fDeclaredResult != z8c::Type::kAny) {
        // A result declared a number takes that kind as a
        // declared local does: a real rounded into a longint.
        if (fMethod.fResult != z8c::Type::kReal || fMethod.fBooleanResult)
            throw cg_Refusal{fLine, "a value of another kind assigned to a result declared a number"};
        const z8c::Type declared = fMethod.fDeclaredResult;
        if (declared == z8c::Type::kLong && inStmt.fValue->fType == z8c::Type::kReal && IntegerExact(*inStmt.fValue)) {
            // Whole numbers into a longint: in integer registers.
            IntegerValue(*inStmt.fValue);
        } else {
            Value(*inStmt.fValue);
            Convert(inStmt.fValue->fType, declared);
        }
        if (kept >= 0 && fResultRead) {
            if (declared == z8c::Type::kLong)
                cvtsi2sd(xmm0, eax);
            movsd(qword[rbp + LocalAt(kept)], xmm0);
        }
        Xbyak::Label none;
        JumpIfNoResultCell(none);
        StoreCell(declared);
        L(none);
        return;
    }
    if (fMethod.fResult == z8c::Type::kAny) {
        // A value of any kind (a date): in a cell of its own,
        // copied into the kept local and the caller's cell.
        const int32_t value = CellAt(fNextCell++);
        ValueIntoCell(*inStmt.fValue, value, true);
        if (kept >= 0)
            CallRoutine(
                kSlot_CopyObject, [&] { lea(rdx, qword[rbp + value]); }, [&] { lea(r8, qword[rbp + LocalAt(kept)]); });
        Xbyak::Label none;
        JumpIfNoResultCell(none);
        CallRoutine(
            kSlot_CopyObject, [&] { lea(rdx, qword[rbp + value]); }, [&] { mov(r8, qword[rbp + kResultAt]); });
        L(none);
        return;
    }
    if (fMethod.fResult == z8c::Type::kObject) {
        // The caller's cell references the value's object (its
        // previous value released).
        ObjectCell(*inStmt.fValue);
        if (kept >= 0) {
            CallRoutine(
                kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(kept)]); });
            lea(rax, qword[rbp + LocalAt(kept)]);
        }
        Xbyak::Label none;
        JumpIfNoResultCell(none);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { mov(r8, qword[rbp + kResultAt]); });
        L(none);
        return;
    }
    if (fMethod.fResult == z8c::Type::kText) {
        TextResult(*inStmt.fValue, kept);
        return;
    }
    const Expr& assigned = *inStmt.fValue;
    // A number assigned last on the way through the method goes back in
    // xmm0 too (edx 1), where a compiled caller takes it without reading
    // the cell again.
    const bool inRegister = fInTail && fMethod.fResult == z8c::Type::kReal && !fMethod.fBooleanResult &&
                            !assigned.fBoolean && !assigned.fAnyValue &&
                            (assigned.fType == z8c::Type::kReal || assigned.fType == z8c::Type::kLong);
    if (fMethod.fResult == z8c::Type::kReal && !fMethod.fBooleanResult && HeldParameter(assigned) &&
        !(kept >= 0 && fResultRead) && (assigned.fUndefined == 0 || assigned.fUndefined == kUndefinedAsEmpty)) {
        HeldParameterResult(assigned, inRegister);
        return;
    }
    fLastCallCell = 0;
    Value(*inStmt.fValue);
    const int32_t callCell = inStmt.fValue->fKind == Expr::Kind::kCall ? fLastCallCell : 0;
    Convert(inStmt.fValue->fType, fMethod.fResult);
    if (kept >= 0 && fResultRead) {
        if (fMethod.fResult == z8c::Type::kReal)
            movsd(qword[rbp + LocalAt(kept)], xmm0);
        else
            mov(dword[rbp + LocalAt(kept)], eax);
    }
    Xbyak::Label none;
    JumpIfNoResultCell(none);
    if (fMethod.fBooleanResult) {
        StoreBooleanCell();
    } else if (fMethod.fResult == z8c::Type::kReal && inStmt.fValue->fType == z8c::Type::kLong &&
               !inStmt.fValue->fBoolean) {
        // A longint assigned to a result of no declared kind
        // reaches the caller a longint, as interpreted.
        cvttsd2si(eax, xmm0);
        StoreCell(z8c::Type::kLong);
    } else if (fMethod.fResult == z8c::Type::kReal) {
        StoreNumberCell(*inStmt.fValue);
        if (callCell != 0 && !inStmt.fValue->fBoolean && !inStmt.fValue->fAnyValue) {
            // A callee's longint result goes on a longint.
            Xbyak::Label real;
            cmp(byte[rbp + callCell], kLongintKind);
            jne(real, T_NEAR);
            mov(eax, dword[rbp + callCell + 2]);
            StoreCell(z8c::Type::kLong);
            L(real);
        }
    } else {
        StoreCell(fMethod.fResult);
    }
    L(none);
    if (inRegister) {
        mov(edx, 1);
        jmp(fLeaveWithResult, T_NEAR);
    }
}

void cg_Generator::TextResult(const Expr& inValue, int32_t inKept)
{
    // The caller's cell becomes a text cell sharing the
    // text; a cell of another kind holds no text to release.
    TextValue(inValue);
    if (inKept >= 0) {
        CallRoutine(
            kSlot_AssignText, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(inKept)]); });
        lea(rax, qword[rbp + LocalAt(inKept)]);
    }
    Xbyak::Label none, holdsText;
    JumpIfNoResultCell(none);
    cmp(byte[rcx], kUnicodeTextKind);
    je(holdsText, T_NEAR);
    xor_(edx, edx);
    mov(qword[rcx + kCVPayload], rdx);
    mov(qword[rcx + kCVPayload + 8], rdx);
    mov(dword[rcx + kCVPayload + 16], edx);
    mov(byte[rcx], kUnicodeTextKind);
    mov(byte[rcx + 1], kCellWithoutHeader);
    L(holdsText);
    CallRoutine(
        kSlot_AssignText, [&] { mov(rdx, rax); },
        [&] {
            mov(r8, qword[rbp + kResultAt]);
            add(r8, kCVPayload);
        });
    L(none);
    return;
}

void cg_Generator::HeldParameterResult(const Expr& inAssigned, bool inRegister)
{
    // copied straight across; anything else read and
    // handed on as it is.
    Xbyak::Label& none = NewLabel();
    Xbyak::Label& absent = NewLabel();
    Xbyak::Label& other = NewLabel();
    JumpIfNoResultCell(none);
    if (fValueBody) {
        // A real, or a longint the caller passed, as it came.
        Xbyak::Label& longint = NewLabel();
        movsd(xmm0, qword[rbp + ValueAt(inAssigned.fValue)]);
        bt(dword[rbp + kCountAt + 4], uint8_t(inAssigned.fValue - 1));
        jnc(longint, T_NEAR);
        StoreCell(z8c::Type::kReal);
        if (inRegister) {
            mov(edx, 1);
            jmp(fLeaveWithResult, T_NEAR);
        }
        L(none);
        Cold([this, &none, &longint] {
            L(longint);
            cvttsd2si(eax, xmm0);
            StoreCell(z8c::Type::kLong);
            jmp(none, T_NEAR);
        });
        return;
    }
    cmp(dword[rbp + kCountAt], inAssigned.fValue);
    jl(absent, T_NEAR);
    mov(rdx, qword[rbp + kFirstParameterAt + 8 * (inAssigned.fValue - 1)]);
    test(rdx, rdx);
    jz(absent, T_NEAR);
    cmp(byte[rdx], kRealKind);
    jne(other, T_NEAR);
    movsd(xmm0, qword[rdx + 2]);
    StoreCell(z8c::Type::kReal);
    if (inRegister) {
        // The real in xmm0 is the result; on the other ways the caller
        // reads the cell.
        mov(edx, 1);
        jmp(fLeaveWithResult, T_NEAR);
    }
    L(none);
    Cold([this, &none, &absent, &other] {
        // A longint or a time as it is; another kind
        // converted as a number cell is read; not passed, 0.
        Xbyak::Label converted;
        L(other);
        StoreLongintOrTime(converted, none);
        L(converted);
        mov(r9, rcx);
        mov(rcx, rdx);
        ConvertCell(z8c::Type::kReal);
        mov(rcx, r9);
        StoreCell(z8c::Type::kReal);
        jmp(none, T_NEAR);
        L(absent);
        pxor(xmm0, xmm0);
        StoreCell(z8c::Type::kReal);
        jmp(none, T_NEAR);
    });
    return;
}

void cg_Generator::IfStatement(const Stmt& inStmt)
{
    Xbyak::Label& otherwise = NewLabel();
    Xbyak::Label done;
    // The last statement of each branch of an If that is last is last.
    const bool tail = fInTail;
    fInTail = false;
    JumpUnless(*inStmt.fValue, otherwise);
    for (size_t i = 0; i < inStmt.fThen.size(); ++i) {
        fTailNext = tail && i + 1 == inStmt.fThen.size();
        Statement(inStmt.fThen[i]);
    }
    jmp(done, T_NEAR);
    L(otherwise);
    for (size_t i = 0; i < inStmt.fElse.size(); ++i) {
        fTailNext = tail && i + 1 == inStmt.fElse.size();
        Statement(inStmt.fElse[i]);
    }
    L(done);
}

void cg_Generator::AssignParameter(const Stmt& inStmt)
{
    // The value in a cell of its own, then copied into the
    // caller's cell, which keeps its mark byte. A parameter
    // declared longint takes a real rounded, as the typed cell
    // converts it.
    const int32_t n = inStmt.fLocal;
    if (n < 1 || n > int32_t(fMethod.fParameters.size()))
        throw cg_Refusal{fLine, "parameter $" + std::to_string(n) + " is not declared"};
    NeedsCells();
    const int32_t value = CellAt(fNextCell++);
    const Expr& assigned = *inStmt.fValue;
    if (fMethod.fParameters[size_t(n - 1)] == z8c::Type::kLong && assigned.fType == z8c::Type::kReal &&
        !assigned.fBoolean && !assigned.fAnyValue) {
        Value(assigned);
        RoundToLongint();
        lea(rcx, qword[rbp + value]);
        StoreCell(z8c::Type::kLong);
    } else {
        ValueIntoCell(assigned, value, true);
    }
    Xbyak::Label absent, done;
    cmp(dword[rbp + kCountAt], n);
    jl(absent, T_NEAR);
    mov(rcx, qword[rbp + kFirstParameterAt + 8 * (n - 1)]);
    test(rcx, rcx);
    jz(absent, T_NEAR);
    movzx(ebx, byte[rcx + 1]);
    CallRoutine(
        kSlot_CopyObject, [&] { lea(rdx, qword[rbp + value]); }, [&] { mov(r8, rcx); });
    mov(rcx, qword[rbp + kFirstParameterAt + 8 * (n - 1)]);
    mov(byte[rcx + 1], bl);
    jmp(done, T_NEAR);
    L(absent);
    RaiseLanguageError(kParameterOutsideError);
    L(done);
}

void cg_Generator::RedefineLocal(const Stmt& inStmt)
{
    if (LocalType(inStmt.fLocal) != z8c::Type::kAny)
        throw cg_Refusal{fLine, "a redefinition of a local that holds a value of a type of its own"};
    SpecialOperation(kSpecial_Redefine, [&] {
        push(0);
        push(int32_t(uint8_t(inStmt.fCommand)));
        lea(rax, qword[rbp + LocalAt(inStmt.fLocal)]);
        push(rax);
        push(0);
    });
}

void cg_Generator::AssignCharacter(const Stmt& inStmt)
{
    // $t[[i]]:=value: the position, then the value; a position
    // outside the text or an empty value is the language's
    // index error, the text left as it was.
    if (inStmt.fStep) {
        ParameterCharacter(inStmt);
        return;
    }
    if (LocalType(inStmt.fLocal) != z8c::Type::kText)
        throw cg_Refusal{fLine, "a character of a local that holds no text"};
    const int32_t target = LocalAt(inStmt.fLocal);
    SetCharacterOfSlot(target, *inStmt.fBound, *inStmt.fValue);
}

void cg_Generator::RaiseAfter(const Stmt& inStmt)
{
    Value(*inStmt.fBound);
    const int32_t value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, value, true);
    RaiseLanguageError(int16_t(inStmt.fCommand));
}

void cg_Generator::AssignThrough(const Stmt& inStmt)
{
    const int32_t value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, value, true);
    // p->{i}:=value: the index in a cell of its own (p->{i}{j}
    // the second one too).
    const int32_t index = inStmt.fStep ? CellAt(fNextCell++) : 0;
    const int32_t second = inStmt.fIndex2 ? CellAt(fNextCell++) : 0;
    if (inStmt.fStep) {
        LongIntoCell(*inStmt.fStep, index);
    }
    if (inStmt.fIndex2) {
        LongIntoCell(*inStmt.fIndex2, second);
    }
    PointerCell(*inStmt.fBound);
    PointerCall(kSpecial_AssignThrough, 0, value, index, second);
}

void cg_Generator::Iterate(const Stmt& inStmt)
{
    // The bounds first into cells of their own (a bound not
    // given is an undefined cell), then the container.
    const int32_t start = CellAt(fNextCell), end = CellAt(fNextCell + 1);
    fNextCell += 2;
    for (const auto& [bound, cell] : {std::pair{inStmt.fBound.get(), start}, std::pair{inStmt.fStep.get(), end}}) {
        if (bound == nullptr) {
            mov(byte[rbp + cell], kUndefinedKind);
            continue;
        }
        // A bound of any kind (one the interpreter computed) goes as it
        // is: the runtime reads it as the interpreter reads a bound.
        if (bound->fAnyValue)
            ValueIntoCell(*bound, cell, true);
        else
            LongIntoCell(*bound, cell);
    }
    if (!inStmt.fValue || LocalType(inStmt.fLocal) != z8c::Type::kObject)
        throw cg_Refusal{fLine, "a For each without its collection or its iterator"};
    if (inStmt.fValue->fAnyValue)
        AnyCell(*inStmt.fValue);
    else
        ObjectCell(*inStmt.fValue);
    PointerCall(kSpecial_MakeIterator, LocalAt(inStmt.fLocal), end, start);
}

void cg_Generator::AssignField(const Stmt& inStmt)
{
    const int32_t value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, value, true);
    VariableCall(kSpecial_StoreField, *inStmt.fBound, 0, value);
}

void cg_Generator::RepeatLoop(const Stmt& inStmt)
{
    Xbyak::Label top;
    L(top);
    LeaveIfAborted();
    for (const Stmt& s : inStmt.fThen)
        Statement(s);
    fLine = inStmt.fEndLine;
    mov(dword[rbp + kRecordLine], inStmt.fEndLine);
    // A condition that fails on a caught error ends the loop,
    // as the interpreter's Until does (an undefined operand
    // raising the error of a condition without a Boolean).
    Xbyak::Label& done = NewLabel();
    Xbyak::Label* const outer = fFailed;
    const int32_t outerDepth = fFailedDepth;
    const int16_t outerError = fFailedError;
    fFailed = &done;
    fFailedDepth = fDepth;
    fFailedError = kNoBooleanConditionError;
    mov(byte[r13 + z8c_block::kPG_Faulted], 0);
    if (inStmt.fValue->fType != z8c::Type::kLong)
        throw cg_Refusal{fLine, "a condition that is not a Boolean or a longint"};
    const int32_t saved = EnterLoopCondition(*inStmt.fValue);
    Value(*inStmt.fValue);
    LeaveLoopCondition(saved);
    fFailed = outer;
    fFailedDepth = outerDepth;
    fFailedError = outerError;
    cmp(byte[r13 + z8c_block::kPG_Faulted], 0);
    jne(done, T_NEAR);
    test(eax, eax);
    jz(top, T_NEAR);
    L(done);
}

void cg_Generator::WhileLoop(const Stmt& inStmt)
{
    Xbyak::Label top;
    Xbyak::Label& done = NewLabel();
    // A loop of numbers alone holds its real locals in
    // registers while it runs, as a For does.
    const bool held = fHeldReals.empty();
    if (held)
        BeginHeld(HeldLoopLocals(inStmt));
    L(top);
    // An aborted process leaves its loops.
    LeaveIfAborted();
    fLine = inStmt.fLine;
    mov(dword[rbp + kRecordLine], inStmt.fLine);
    const int32_t saved = EnterLoopCondition(*inStmt.fValue);
    JumpUnless(*inStmt.fValue, done, true);
    LeaveLoopCondition(saved);
    for (const Stmt& s : inStmt.fThen)
        Statement(s);
    jmp(top, T_NEAR);
    L(done);
    LeaveLoopCondition(saved);
    if (held)
        EndHeld();
}

bool cg_Generator::ConditionMayFail(const Expr& inExpr)
{
    switch (inExpr.fKind) {
        case Expr::Kind::kConst:
        case Expr::Kind::kLocal:
        case Expr::Kind::kParam:
        case Expr::Kind::kParamCount:
            return false;
        case Expr::Kind::kBinary:
            return inExpr.fOp == Expr::Op::kDiv || inExpr.fOp == Expr::Op::kMod || inExpr.fOp == Expr::Op::kIntDiv ||
                   !inExpr.fLeft || !inExpr.fRight || ConditionMayFail(*inExpr.fLeft) ||
                   ConditionMayFail(*inExpr.fRight);
        default:
            return true;
    }
}

int32_t cg_Generator::EnterLoopCondition(const Expr& inCondition)
{
    if (!ConditionMayFail(inCondition))
        return -1;
    const int32_t saved = CellAt(fNextCell++);
    mov(rcx, qword[r13 + z8c_block::kPG_ConditionChain]);
    mov(qword[rbp + saved], rcx);
    lea(rcx, qword[rbp + kRecord]);
    mov(qword[r13 + z8c_block::kPG_ConditionChain], rcx);
    return saved;
}

void cg_Generator::LeaveLoopCondition(int32_t inSaved)
{
    if (inSaved == -1)
        return;
    mov(rcx, qword[rbp + inSaved]);
    mov(qword[r13 + z8c_block::kPG_ConditionChain], rcx);
}

void cg_Generator::JumpUnless(const Expr& inExpr, Xbyak::Label& inFalse, bool inLoop)
{
    Xbyak::Label* const outer = fFailed;
    const int32_t outerDepth = fFailedDepth;
    const int16_t outerError = fFailedError;
    fFailed = &inFalse;
    fFailedDepth = fDepth;
    fFailedError = inLoop ? kNoBooleanConditionError : kUndefinedOperandError;
    JumpUnlessCode(inExpr, inFalse);
    fFailed = outer;
    fFailedDepth = outerDepth;
    fFailedError = outerError;
}

void cg_Generator::JumpUnlessCode(const Expr& inExpr, Xbyak::Label& inFalse)
{
    if (inExpr.fKind == Expr::Kind::kBinary && inExpr.fOp >= Expr::Op::kLess && inExpr.fType == z8c::Type::kLong &&
        inExpr.fLeft && inExpr.fRight && inExpr.fLeft->fType != z8c::Type::kText &&
        inExpr.fRight->fType != z8c::Type::kText &&
        (SimpleOperand(*inExpr.fRight) || NumberParameter(*inExpr.fRight))) {
        const Expr& right = *inExpr.fRight;
        const bool parameter = right.fKind == Expr::Kind::kParam;
        if (inExpr.fLeft->fType == z8c::Type::kReal || right.fType == z8c::Type::kReal) {
            Value(*inExpr.fLeft);
            Convert(inExpr.fLeft->fType, z8c::Type::kReal);
            movapd(xmm1, xmm0);
            if (parameter) {
                // Its reading leaves xmm1 alone.
                Value(right);
                Convert(right.fType, z8c::Type::kReal);
            } else if (right.fKind == Expr::Kind::kConst)
                RealConstantTo(xmm0, right.fType == z8c::Type::kReal ? right.fReal : double(right.fValue));
            else if (LocalType(right.fValue) == z8c::Type::kReal)
                LoadRealLocal(xmm0, right.fValue);
            else
                cvtsi2sd(xmm0, dword[rbp + LocalAt(right.fValue)]);
            CompareReals(inExpr.fOp, &inFalse);
            return;
        }
        if (inExpr.fLeft->fType == z8c::Type::kLong && !inExpr.fLeft->fBoolean && !right.fBoolean) {
            Value(*inExpr.fLeft);
            if (parameter) {
                // Its reading leaves edx alone.
                mov(edx, eax);
                Value(right);
                cmp(edx, eax);
            } else if (right.fKind == Expr::Kind::kConst)
                cmp(eax, uint32_t(right.fValue));
            else
                cmp(eax, dword[rbp + LocalAt(right.fValue)]);
            switch (inExpr.fOp) {
                case Expr::Op::kLess:
                    jge(inFalse, T_NEAR);
                    break;
                case Expr::Op::kGreater:
                    jle(inFalse, T_NEAR);
                    break;
                case Expr::Op::kLessEqual:
                    jg(inFalse, T_NEAR);
                    break;
                case Expr::Op::kGreaterEqual:
                    jl(inFalse, T_NEAR);
                    break;
                case Expr::Op::kEqual:
                    jne(inFalse, T_NEAR);
                    break;
                case Expr::Op::kNotEqual:
                    je(inFalse, T_NEAR);
                    break;
                default:
                    throw cg_Refusal{fLine, "an operator this code generator does not know"};
            }
            return;
        }
    }
    Condition(inExpr);
    jz(inFalse, T_NEAR);
}

void cg_Generator::Condition(const Expr& inExpr)
{
    if (inExpr.fType != z8c::Type::kLong)
        throw cg_Refusal{fLine, "a condition that is not a Boolean or a longint"};
    Value(inExpr);
    test(eax, eax);
}

void cg_Generator::AssignVariable(const Stmt& inStmt)
{
    int32_t index = 0, second = 0;
    if (inStmt.fBound->fMethod == kVariableElement) {
        index = CellAt(fNextCell++);
        if (inStmt.fBound->fRight)
            second = CellAt(fNextCell++);
        ElementIndexes(*inStmt.fBound, index, second);
    }
    if (inStmt.fStep) {
        // v{i}[[j]]:=value: the indexes, the position, then the text.
        if (inStmt.fBound->fMethod != kVariableElement || inStmt.fValue->fType != z8c::Type::kText)
            throw cg_Refusal{fLine, "a character assigned to something other than an element"};
        const int32_t position = CellAt(fNextCell++);
        LongIntoCell(*inStmt.fStep, position);
        const int32_t text = CellAt(fNextCell++);
        TextIntoCell(*inStmt.fValue, text);
        VariableCall(kSpecial_AssignElementCharacter, *inStmt.fBound, index, text, second, position);
        return;
    }
    const int32_t value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, value, true);
    VariableCall(kSpecial_AssignVariable, *inStmt.fBound, index, value, second);
}

void cg_Generator::AssignMember(const Stmt& inStmt)
{
    const int32_t key = CellAt(fNextCell), value = CellAt(fNextCell + 1);
    fNextCell += 2;
    ValueIntoCell(*inStmt.fValue, value, true);
    ObjectCell(*inStmt.fBound);
    push(rax);
    ++fDepth;
    KeyIntoCell(*inStmt.fStep, key);
    pop(rbx);
    --fDepth;
    CallRoutine(
        kSlot_SetMember, [&] { mov(rdx, rbx); },
        [&] {
            lea(r8, qword[rbp + key]);
            lea(r9, qword[rbp + value]);
        });
    LeaveIfAborted();
}

void cg_Generator::InterpretLine(const Stmt& inStmt)
{
    NeedsCells();
    // The interpreter sees the call's parameters (the count passed and
    // the caller's cells) and, when the line names $0, the result as the
    // local that keeps it, a value of any kind, copied into the caller's
    // cell after the line.
    const bool result = inStmt.fLocal != 0;
    const int32_t kept = fMethod.fResultLocal;
    if (result && (!fMethod.fHasResult || kept < 0 || fMethod.fResult != z8c::Type::kAny || fMethod.fBooleanResult))
        throw cg_Refusal{fLine, "a line the interpreter runs that names $0 in a method whose result has a type of its "
                                "own"};
    SpecialOperation(
        kSpecial_InterpretLine,
        [&] {
            // A condition the line computes (or the argument fCommand of its
            // keyword, a For's bound) goes into the local of any kind fStep
            // reads.
            if (inStmt.fStep) {
                lea(rax, qword[rbp + LocalAt(inStmt.fStep->fValue)]);
                push(rax);
            } else {
                push(0);
            }
            if (result) {
                lea(rax, qword[rbp + LocalAt(kept)]);
                push(rax);
            } else {
                push(0);
            }
            mov(eax, dword[rbp + kCountAt]);
            push(rax);
            lea(rax, qword[rbp + kFirstParameterAt]);
            push(rax);
        },
        [&] { mov(r9d, int32_t(inStmt.fStep ? inStmt.fCommand : 0)); });
    LeaveIfAborted();
    if (!result)
        return;
    Xbyak::Label none;
    JumpIfNoResultCell(none);
    CallRoutine(
        kSlot_CopyObject, [&] { lea(rdx, qword[rbp + LocalAt(kept)]); }, [&] { mov(r8, qword[rbp + kResultAt]); });
    L(none);
}

void cg_Generator::JumpIfNoResultCell(Xbyak::Label& inNone)
{
    mov(rcx, qword[rbp + kResultAt]);
    test(rcx, rcx);
    jz(inNone, T_NEAR);
}

}   // namespace z8c::codegen

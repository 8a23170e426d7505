// The code generator's calls: language commands run by the runtime, calls
// between compiled methods with their arguments in cells, and what a
// command hands back into the locals it was given.

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

void cg_Generator::HandedBack(const Expr& inArg, int32_t inCell)
{
    if (inArg.fKind != Expr::Kind::kReference)
        return;
    if (inArg.fValue == kHandedArray) {
        mov(byte[rbp + ArrayAt(int32_t(inArg.fMethod)) + 1], kCellWithoutHeader);
        return;
    }
    if (inArg.fValue != kHandedLocal || !inArg.fLeft)
        return;
    const int32_t local = inArg.fLeft->fValue;
    const z8c::Type type = LocalType(local);
    if (inArg.fLeft->fBoolean) {
        // True when the command left a Boolean cell holding true.
        Xbyak::Label other;
        xor_(eax, eax);
        cmp(byte[rbp + inCell], kBooleanKind);
        jne(other, T_NEAR);
        cmp(byte[rbp + inCell + kCVPayload], 0);
        setne(al);
        L(other);
        mov(dword[rbp + LocalAt(local)], eax);
        return;
    }
    switch (type) {
        case z8c::Type::kText: {
            Xbyak::Label other, done;
            cmp(byte[rbp + inCell], kUnicodeTextKind);
            jne(other, T_NEAR);
            CallRoutine(
                kSlot_AssignText, [&] { lea(rdx, qword[rbp + inCell + kCVPayload]); },
                [&] { lea(r8, qword[rbp + LocalAt(local)]); });
            jmp(done, T_NEAR);
            L(other);
            CallRoutine(
                kSlot_ClearText, [] {}, [&] { lea(r8, qword[rbp + LocalAt(local)]); });
            L(done);
            return;
        }
        case z8c::Type::kObject:
        case z8c::Type::kPointer:
        case z8c::Type::kAny:
            CallRoutine(
                kSlot_CopyObject, [&] { lea(rdx, qword[rbp + inCell]); },
                [&] { lea(r8, qword[rbp + LocalAt(local)]); });
            return;
        default:
            lea(rcx, qword[rbp + inCell]);
            LoadCell(type);
            if (type == z8c::Type::kReal)
                movsd(qword[rbp + LocalAt(local)], xmm0);
            else
                mov(dword[rbp + LocalAt(local)], eax);
            return;
    }
}

void cg_Generator::JumpIfPassed(int32_t inNumber, Xbyak::Label& inPassed)
{
    if (fValueBody) {
        jmp(inPassed, T_NEAR);
        return;
    }
    Xbyak::Label absent;
    cmp(dword[rbp + kCountAt], inNumber);
    jl(absent, T_NEAR);
    cmp(qword[rbp + kFirstParameterAt + 8 * (inNumber - 1)], 0);
    jne(inPassed, T_NEAR);
    L(absent);
}

Xbyak::Label& cg_Generator::AppendInline(const Expr& inExpr, int32_t inResult)
{
    // The element written into the spare room of the array's
    // storage, as the runtime's append does when it has room (the
    // storage holds the count's elements past element 0); without
    // room the runtime grows it and appends.
    const int32_t cell = ArrayAt(int32_t(inExpr.fArgs[0]->fMethod));
    const uint8_t kind = ArrayKind(int32_t(inExpr.fArgs[0]->fMethod));
    const bool real = kind == kRealArrayKind;
    Value(*inExpr.fArgs[1]);
    Convert(inExpr.fArgs[1]->fType, real ? z8c::Type::kReal : z8c::Type::kLong);
    Xbyak::Label& appended = NewLabel();
    Xbyak::Label& full = NewLabel();
    cmp(byte[rbp + cell], kind);
    jne(full, T_NEAR);
    mov(rcx, qword[rbp + cell + kArrayHandleAt]);
    test(rcx, rcx);
    jz(full, T_NEAR);
    movsxd(rdx, dword[rbp + cell + kArrayCountAt]);
    test(rdx, rdx);
    js(full, T_NEAR);
    lea(r8, qword[rdx + 2]);
    shl(r8, real ? 3 : 2);
    movsxd(r9, dword[rcx + kHandleSizeAt]);
    cmp(r9, r8);
    jl(full, T_NEAR);
    mov(r9, qword[rcx]);
    if (real)
        movsd(qword[r9 + rdx * 8 + 8], xmm0);
    else
        mov(dword[r9 + rdx * 4 + 4], eax);
    inc(dword[rbp + cell + kArrayCountAt]);
    mov(word[rbp + CellAt(inResult)], KindWord(kUndefinedKind));
    jmp(appended, T_NEAR);
    L(full);
    // The value as the command's parameter, for the runtime.
    mov(word[rbp + CellAt(inResult + 2)], KindWord(real ? kRealKind : kLongintKind));
    if (real)
        movsd(qword[rbp + CellAt(inResult + 2) + 2], xmm0);
    else
        mov(dword[rbp + CellAt(inResult + 2) + 2], eax);
    return appended;
}

Xbyak::Label& cg_Generator::AppendToVariableInline(const Expr& inExpr, int32_t inResult)
{
    // The number written into the spare room of the variable's array
    // where its entry lies (a longint array takes a longint or a whole
    // real within its range, a real array either), the entry marked
    // changed as the runtime marks it; anything else is the runtime's.
    const Expr& array = *inExpr.fArgs[0];
    const bool real = inExpr.fArgs[1]->fType == z8c::Type::kReal;
    const int32_t reference = CellAt(inResult + 1), value = CellAt(inResult + 2);
    Value(*inExpr.fArgs[1]);
    mov(word[rbp + value], KindWord(real ? kRealKind : kLongintKind));
    if (real)
        movsd(qword[rbp + value + kCVPayload], xmm0);
    else
        mov(dword[rbp + value + kCVPayload], eax);
    Xbyak::Label& appended = NewLabel();
    Xbyak::Label& full = NewLabel();
    SiteEntry(uint8_t(array.fValue), [this, &array, reference] {
        ValueIntoCell(array, reference, true);
        lea(rax, qword[rbp + reference + 2]);
    });
    test(rax, rax);
    jz(full, T_NEAR);
    Xbyak::Label& reals = NewLabel();
    Xbyak::Label& stored = NewLabel();
    // Room for one more element in the storage (which holds element
    // 0 and the count's): r9 the storage, rdx the count.
    auto room = [&](int inShift) {
        mov(rcx, qword[rax + kArrayHandleAt]);
        test(rcx, rcx);
        jz(full, T_NEAR);
        movsxd(rdx, dword[rax + kArrayCountAt]);
        test(rdx, rdx);
        js(full, T_NEAR);
        lea(r8, qword[rdx + 2]);
        shl(r8, inShift);
        movsxd(r9, dword[rcx + kHandleSizeAt]);
        cmp(r9, r8);
        jl(full, T_NEAR);
        mov(r9, qword[rcx]);
    };
    cmp(byte[rax], kRealArrayKind);
    je(reals, T_NEAR);
    cmp(byte[rax], kLongintArrayKind);
    jne(full, T_NEAR);
    if (real) {
        // A real that is not whole (or not a number) is rounded by
        // the runtime.
        movsd(xmm0, qword[rbp + value + kCVPayload]);
        cvttsd2si(ecx, xmm0);
        cvtsi2sd(xmm1, ecx);
        ucomisd(xmm0, xmm1);
        jp(full, T_NEAR);
        jne(full, T_NEAR);
    }
    room(2);
    if (real) {
        cvttsd2si(ecx, xmm0);
    } else {
        mov(ecx, dword[rbp + value + kCVPayload]);
    }
    mov(dword[r9 + rdx * 4 + 4], ecx);
    jmp(stored, T_NEAR);
    L(reals);
    room(3);
    if (real)
        movsd(xmm0, qword[rbp + value + kCVPayload]);
    else
        cvtsi2sd(xmm0, dword[rbp + value + kCVPayload]);
    movsd(qword[r9 + rdx * 8 + 8], xmm0);
    L(stored);
    inc(dword[rax + kArrayCountAt]);
    mov(byte[rax + 1], 0);
    inc(dword[rax + kVariableEntryStampAt]);
    mov(word[rbp + CellAt(inResult)], KindWord(kUndefinedKind));
    jmp(appended, T_NEAR);
    L(full);
    ValueIntoCell(array, reference, true);
    return appended;
}

void cg_Generator::Command(const Expr& inExpr)
{
    const int32_t result = fNextCell;
    const auto count = int32_t(inExpr.fArgs.size());
    fNextCell += count + 1;
    Xbyak::Label* appended = nullptr;
    if (InlineAppend(inExpr)) {
        appended = &AppendInline(inExpr, result);
    } else if (InlineVariableAppend(inExpr)) {
        appended = &AppendToVariableInline(inExpr, result);
    } else {
        for (int32_t a = 0; a < count; ++a)
            ValueIntoCell(*inExpr.fArgs[size_t(a)], CellAt(result + 1 + a), true);
    }
    // A text result: the cell holds the text of the last run (the
    // runtime releases it before the command runs).
    const bool textResult = inExpr.fType == z8c::Type::kText;
    // A result of any kind (a member function's, dropped) is kept in a
    // cell released on the way out, like an object.
    const bool anyResult = inExpr.fAnyValue;
    const bool objectResult = inExpr.fType == z8c::Type::kObject || anyResult;
    if (textResult)
        fTextCells.push_back(CellAt(result) + kCVPayload);
    if (objectResult) {
        // The cell holds the object of the last run (the runtime
        // releases it before the command runs), and is released on the
        // way out.
        fReleasedCells.push_back(CellAt(result));
    }
    if (objectResult) {
        // Marked in its second byte, its value (that of the last run)
        // left as it is for the runtime to release.
        mov(byte[rbp + CellAt(result) + 1], anyResult ? kAnyResultMark : kObjectResultMark);
    } else {
        mov(byte[rbp + CellAt(result)], textResult ? kUnicodeTextKind : kUndefinedKind);
        mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
    }
    const int32_t words = count + 1;
    const int32_t pad = (fDepth + words) % 2 != 0 ? 8 : 0;
    if (pad != 0)
        sub(rsp, pad);
    for (int32_t a = count; a > 0; --a) {
        const Expr& arg = *inExpr.fArgs[size_t(a - 1)];
        if (arg.fKind == Expr::Kind::kReference && arg.fValue == kHandedArray) {
            // The array's own cell, which the command may write.
            const int32_t cell = ArrayAt(int32_t(arg.fMethod));
            mov(byte[rbp + cell + 1], kOverwritableCell);
            lea(rax, qword[rbp + cell]);
        } else {
            lea(rax, qword[rbp + CellAt(result + a)]);
        }
        push(rax);
    }
    lea(rax, qword[rbp + CellAt(result)]);
    push(rax);
    // A command whose error the method catches ends the statement under
    // way, as the interpreter leaves the line.
    BeginRead();
    if (ArrayCommandInPlace(inExpr)) {
        // On the array where it lies, by the runtime's array routine.
        CallRoutine(kSlot_SpecialOperation, [&] {
            mov(edx, kSpecial_ArrayCommand);
            mov(r8, rsp);
            mov(r9, (uint64_t(uint32_t(count)) << 32) | uint32_t(inExpr.fMethod));
        });
    } else {
        CallRoutine(kSlot_Command, [&] {
            mov(edx, inExpr.fMethod);
            mov(r8d, count);
            mov(r9, rsp);
        });
    }
    add(rsp, 8 * words + pad);
    for (int32_t a = 0; a < count; ++a)
        HandedBack(*inExpr.fArgs[size_t(a)], CellAt(result + 1 + a));
    // A command that failed with nothing to take its error stops the
    // process.
    LeaveIfAborted();
    EndRead();
    if (appended != nullptr)
        L(*appended);
    if (textResult) {
        lea(rax, qword[rbp + CellAt(result) + kCVPayload]);
        return;
    }
    if (objectResult) {
        lea(rax, qword[rbp + CellAt(result)]);
        return;
    }
    lea(rcx, qword[rbp + CellAt(result)]);
    LoadCell(inExpr.fType);
}

void cg_Generator::ParameterCell(const Expr& inExpr)
{
    if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
        throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
    NeedsCells();
    const int32_t empty = CellAt(fNextCell++);
    fReleasedCells.push_back(empty);
    Xbyak::Label absent, done;
    cmp(dword[rbp + kCountAt], inExpr.fValue);
    jl(absent, T_NEAR);
    mov(rax, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
    test(rax, rax);
    jnz(done, T_NEAR);
    L(absent);
    lea(rax, qword[rbp + empty]);
    L(done);
}

void cg_Generator::ArgumentIntoCell(const Expr& inArg, z8c::Type inType, int32_t inCell)
{
    if (inType == z8c::Type::kObject || inArg.fType == z8c::Type::kObject) {
        if (inType != inArg.fType)
            throw cg_Refusal{fLine, "an object passed where another type is declared, or another where an object is"};
        ObjectIntoCell(inArg, inCell);
        return;
    }
    if (inType == z8c::Type::kAny ||
        ((inType == z8c::Type::kReal || inType == z8c::Type::kLong) && inArg.fDate && inArg.fTime && !inArg.fBoolean)) {
        // A value of any kind passed on as it is (a time to a
        // number parameter too, which reads it as its seconds).
        ValueIntoCell(inArg, inCell, true);
        return;
    }
    if (inType == z8c::Type::kPointer || inArg.fType == z8c::Type::kPointer) {
        if (inType != inArg.fType)
            throw cg_Refusal{fLine, "a pointer passed where another type is declared, or another where a "
                                    "pointer is"};
        ValueIntoCell(inArg, inCell, true);
        return;
    }
    if (inType == z8c::Type::kText || inArg.fType == z8c::Type::kText) {
        if (inType != inArg.fType)
            throw cg_Refusal{fLine, "a text passed where a number is declared, or a number where a text is"};
        TextIntoCell(inArg, inCell);
        return;
    }
    fLastCallCell = 0;
    Value(inArg);
    if (inArg.fBoolean) {
        lea(rcx, qword[rbp + inCell]);
        StoreBooleanCell();
        return;
    }
    const int32_t cell = inCell;
    if (inType == z8c::Type::kReal && inArg.fType == z8c::Type::kLong) {
        // A longint goes as a longint, as the interpreter passes
        // it: the callee reads it as the type it takes.
        mov(word[rbp + cell], KindWord(kLongintKind));
        mov(dword[rbp + cell + 2], eax);
        return;
    }
    if (inType == z8c::Type::kReal && inArg.fKind == Expr::Kind::kAnyLocal && inArg.fType == z8c::Type::kReal &&
        !inArg.fDate && LocalType(inArg.fValue) == z8c::Type::kAny) {
        // A local of any kind that holds a longint passes it as
        // that longint, as the interpreter does; else its number.
        Xbyak::Label real;
        lea(rcx, qword[rbp + cell]);
        StoreCell(z8c::Type::kReal);
        const int32_t held = LocalAt(inArg.fValue);
        cmp(byte[rbp + held], kLongintKind);
        jne(real, T_NEAR);
        mov(eax, dword[rbp + held + 2]);
        StoreCell(z8c::Type::kLong);
        L(real);
        return;
    }
    Convert(inArg.fType, inType);
    if (inType == z8c::Type::kReal && HeldParameter(inArg)) {
        lea(rcx, qword[rbp + cell]);
        StoreNumberCell(inArg);
        return;
    }
    if (inType == z8c::Type::kReal && inArg.fKind == Expr::Kind::kCall && fLastCallCell != 0) {
        // A number result passed on as the callee wrote it.
        lea(rcx, qword[rbp + cell]);
        StoreCell(z8c::Type::kReal);
        UndefinedResultIntoCell(inArg, cell);
        return;
    }
    mov(word[rbp + cell], KindWord(inType == z8c::Type::kReal ? kRealKind : kLongintKind));
    if (inType == z8c::Type::kReal)
        movsd(qword[rbp + cell + 2], xmm0);
    else
        mov(dword[rbp + cell + 2], eax);
}

bool cg_Generator::ArgumentByValue(const Expr& inArg) const
{
    // Not a call's result (which may be undefined or a longint), a local
    // of any kind or a parameter that holds what its caller passed: their
    // cells' kinds are known only as the code runs.
    return !inArg.fBoolean && !inArg.fAnyValue && !inArg.fDate && !inArg.fTime && !inArg.fLong8 &&
           (inArg.fType == z8c::Type::kReal || inArg.fType == z8c::Type::kLong) && inArg.fKind != Expr::Kind::kCall &&
           inArg.fKind != Expr::Kind::kAnyLocal && !HeldParameter(inArg);
}

void cg_Generator::Call(const Expr& inExpr)
{
    if (inExpr.fMethod == 0)
        throw cg_Refusal{fLine, "a call of an unknown method"};
    const int32_t result = fNextCell;
    fNextCell += int32_t(inExpr.fArgs.size()) + 1;
    // Where the caller's fault flag waits while the callee runs.
    const int32_t faultSave = CellAt(fNextCell++) + kCVPayload;
    // Numbers the callee takes as numbers, every parameter given: their
    // values are passed (kValueCall).
    const size_t count = inExpr.fArgs.size();
    bool byValue = count >= 1 && count <= kMostValueParameters && inExpr.fParamTypes.size() == count &&
                   inExpr.fDeclaredParameters == int32_t(count);
    for (size_t a = 0; byValue && a < count; ++a)
        byValue = inExpr.fParamTypes[a] == z8c::Type::kReal && ArgumentByValue(*inExpr.fArgs[a]);
    // A number result's cell is only marked undefined below: the last
    // value can wait in xmm0 till it is pushed.
    const bool numberResult =
        !inExpr.fAnyValue && !inExpr.fBoolean && inExpr.fType != z8c::Type::kObject && inExpr.fType != z8c::Type::kText;
    uint32_t longints = 0;
    for (size_t a = 0; a < count; ++a) {
        const Expr& arg = *inExpr.fArgs[a];
        if (!byValue) {
            const z8c::Type type = a < inExpr.fParamTypes.size() ? inExpr.fParamTypes[a] : arg.fType;
            ArgumentIntoCell(arg, type, CellAt(result + 1 + int32_t(a)));
            continue;
        }
        // Each value as a real (a longint's exactly), in its argument's
        // cell till the call.
        fLastCallCell = 0;
        Value(arg);
        if (arg.fType == z8c::Type::kLong) {
            cvtsi2sd(xmm0, eax);
            longints |= 1u << a;
        }
        if (a + 1 < count || !numberResult)
            movsd(qword[rbp + CellAt(result + 1 + int32_t(a)) + kCVPayload], xmm0);
    }
    // The result cell starts undefined; the callee fills it. A text
    // result's cell holds the text of the last call, released first:
    // a callee that assigns none leaves the empty text. An object
    // result's cell holds the object of the last call, released first
    // (released on the way out): a callee that assigns none leaves no
    // object.
    if (inExpr.fAnyValue || inExpr.fBoolean) {
        // A result of any kind (a date), or a Boolean one whose callee
        // may have left a value of another kind (a text taken through
        // a pointer): the value of the last call released, the cell
        // left undefined for the callee to fill.
        fReleasedCells.push_back(CellAt(result));
        CallRoutine(
            kSlot_DisposeValue, [] {}, [&] { lea(r8, qword[rbp + CellAt(result)]); });
    } else if (inExpr.fType == z8c::Type::kObject) {
        fReleasedCells.push_back(CellAt(result));
        CallRoutine(
            kSlot_DisposeValue, [] {}, [&] { lea(r8, qword[rbp + CellAt(result)]); });
        Xbyak::Label holds;
        cmp(byte[rbp + CellAt(result)], kUndefinedKind);
        jne(holds, T_NEAR);
        mov(byte[rbp + CellAt(result)], kObjectKind);
        L(holds);
        mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
    } else if (inExpr.fType == z8c::Type::kText) {
        fTextCells.push_back(CellAt(result) + kCVPayload);
        CallRoutine(
            kSlot_DisposeText, [] {}, [&] { lea(r8, qword[rbp + CellAt(result) + kCVPayload]); });
    }
    if (inExpr.fType != z8c::Type::kObject)
        mov(word[rbp + CellAt(result)], KindWord(kUndefinedKind));
    // An error the callee raised and its error method caught ends the
    // callee's statement, not the caller's: the caller's statement goes
    // on with what the callee gave (its result undefined when it assigned
    // none), as the interpreter's does. The fault flag comes back as the
    // caller had it.
    mov(r11b, byte[r13 + z8c_block::kPG_Faulted]);
    mov(byte[rbp + faultSave], r11b);
    const int32_t words = int32_t(inExpr.fArgs.size()) + 2;
    const int32_t pad = (fDepth + words) % 2 != 0 ? 8 : 0;
    if (byValue) {
        if (numberResult) {
            sub(rsp, pad + 8);
            movsd(qword[rsp], xmm0);
        } else {
            if (pad != 0)
                sub(rsp, pad);
            push(qword[rbp + CellAt(result + int32_t(count)) + kCVPayload]);
        }
        for (size_t a = count - 1; a > 0; --a)
            push(qword[rbp + CellAt(result + int32_t(a)) + kCVPayload]);
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
        // The count word: its high half all ones but the bits of the
        // longints, which a push of the low half alone gives without any.
        const uint32_t low = kValueCall | uint32_t(count);
        if (longints == 0) {
            push(low);
        } else {
            mov(rax, uint64_t(~longints) << 32 | low);
            push(rax);
        }
    } else {
        if (pad != 0)
            sub(rsp, pad);
        for (size_t a = inExpr.fArgs.size(); a > 0; --a) {
            lea(rax, qword[rbp + CellAt(result + int32_t(a))]);
            push(rax);
        }
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
        push(int32_t(inExpr.fArgs.size()));
    }
    const uint32_t entry = fSlots + inExpr.fMethod - 1;
    if (byValue && inExpr.fMethod == fMethod.fNumber && TakesValues(fMethod)) {
        // The method calling itself with values: its own entry for them,
        // which its routine entry would reach once loaded (this code is
        // loaded).
        call(fValueEntry);
    } else {
        // A compiled method's entry takes its own entry number in ecx
        // (which CallRoutine would set to the process globals first),
        // which the loader of its code reads.
        mov(rdi, r12);
        mov(rsi, r13);
        mov(ecx, entry);
        call(qword[r12 + Routine(entry)]);
    }
    add(rsp, 8 * words + pad);
    // The callee may have stopped the process.
    LeaveIfAborted();
    mov(r11b, byte[rbp + faultSave]);
    mov(byte[r13 + z8c_block::kPG_Faulted], r11b);
    fLastCallCell = CellAt(result);
    if (inExpr.fAnyValue || inExpr.fType == z8c::Type::kObject) {
        lea(rax, qword[rbp + CellAt(result)]);
        return;
    }
    if (inExpr.fType == z8c::Type::kText) {
        // The callee wrote a text cell, or left the empty text (an
        // undefined cell).
        if (inExpr.fUndefined == kUndefinedOperand)
            RaiseIfUndefinedResult(CellAt(result));
        lea(rax, qword[rbp + CellAt(result) + kCVPayload]);
        return;
    }
    if (inExpr.fBoolean) {
        if (inExpr.fUndefined == kUndefinedOperand)
            RaiseIfUndefinedResult(CellAt(result));
        lea(rcx, qword[rbp + CellAt(result)]);
        // A Boolean result: its byte as 1 or 0; another kind, false.
        // As a condition, a result that holds no Boolean raises the
        // interpreter's error of such a condition (an undefined one
        // too in a loop) and fails it.
        Xbyak::Label other, read;
        BooleanOfCell(other);
        jmp(read, T_NEAR);
        L(other);
        if (inExpr.fUndefined == kUndefinedCondition || inExpr.fUndefined == kUndefinedLoopCondition) {
            Xbyak::Label quiet;
            if (inExpr.fUndefined == kUndefinedCondition) {
                cmp(byte[rcx], kUndefinedKind);
                je(quiet, T_NEAR);
            }
            RaiseLanguageError(kNoBooleanConditionError);
            LeaveFailed(fDepth, fFailed, fFailedDepth);
            L(quiet);
        }
        xor_(eax, eax);
        L(read);
        return;
    }
    if (inExpr.fType == z8c::Type::kReal) {
        // A callee that left its number result in xmm0 says so in edx.
        Xbyak::Label& inRegister = NewLabel();
        test(edx, edx);
        jnz(inRegister, T_NEAR);
        LoadCellAt(CellAt(result), inExpr.fType, inExpr.fUndefined);
        L(inRegister);
        return;
    }
    LoadCellAt(CellAt(result), inExpr.fType, inExpr.fUndefined);
}

}   // namespace z8c::codegen

// The code generator's arrays: the value cells of the local arrays, element
// addresses behind the index check, elements assigned, arrays declared and
// appended to inline (local arrays, and process and interprocess arrays
// through their variable sites).

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

z8c::Type cg_Generator::ArrayType(int32_t inArray) const
{
    if (inArray < 0 || inArray >= int32_t(fMethod.fArrays.size()))
        throw cg_Refusal{fLine, "an unknown local array"};
    return fMethod.fArrays[size_t(inArray)];
}

int32_t cg_Generator::ArrayAt(int32_t inArray) const
{
    (void)ArrayType(inArray);
    return fArrayOffsets[size_t(inArray)];
}

bool cg_Generator::IsBooleanArray(int32_t inArray) const
{
    return size_t(inArray) < fMethod.fBooleanArrays.size() && fMethod.fBooleanArrays[size_t(inArray)];
}

uint8_t cg_Generator::ArrayKind(int32_t inArray) const
{
    if (IsBooleanArray(inArray))
        return kBooleanArrayKind;
    switch (ArrayType(inArray)) {
        case z8c::Type::kReal:
            return kRealArrayKind;
        case z8c::Type::kText:
            return kTextArrayKind;
        default:
            return kLongintArrayKind;
    }
}

void cg_Generator::ElementAddress(int32_t inArray, const Expr& inIndex)
{
    Value(inIndex);
    Convert(inIndex.fType, z8c::Type::kLong);
    ElementAddressOfIndex(inArray);
}

void cg_Generator::ElementAddressOfIndex(int32_t inArray)
{
    const int32_t cell = ArrayAt(inArray);
    const uint8_t kind = ArrayKind(inArray);
    Xbyak::Label notArray, refused, done;
    cmp(byte[rbp + cell], kind);
    jne(notArray, T_NEAR);
    test(eax, eax);
    jl(refused, T_NEAR);
    cmp(eax, dword[rbp + cell + kArrayCountAt]);
    jg(refused, T_NEAR);
    mov(rcx, qword[rbp + cell + kArrayHandleAt]);
    test(rcx, rcx);
    jz(refused, T_NEAR);
    mov(rcx, qword[rcx]);
    movsxd(rax, eax);
    switch (kind) {
        case kBooleanArrayKind:
            // The byte of the element's bit, its bit number in ecx.
            mov(edx, eax);
            shr(rax, 3);
            add(rax, rcx);
            mov(ecx, edx);
            and_(ecx, 7);
            break;
        case kRealArrayKind:
            lea(rax, qword[rcx + rax * 8]);
            break;
        case kTextArrayKind:
            imul(rax, rax, kTextElementSize);
            add(rax, rcx);
            break;
        default:
            lea(rax, qword[rcx + rax * 4]);
            break;
    }
    jmp(done, T_NEAR);
    // The interpreter's errors: an index outside the array, or a local
    // that holds no array (its declaration never ran). Caught, they
    // fail the statement, as the interpreter leaves the line.
    L(refused);
    RaiseLanguageError(kIndexOutOfRangeError);
    LeaveFailed(fDepth, fFailed, fFailedDepth);
    jmp(done, T_NEAR);
    L(notArray);
    RaiseLanguageError(kNotAnArrayError);
    LeaveFailed(fDepth, fFailed, fFailedDepth);
    L(done);
}

void cg_Generator::AssignElement(const Stmt& inStmt)
{
    if (inStmt.fStep) {
        AssignElementCharacter(inStmt);
        return;
    }
    const z8c::Type type = ArrayType(inStmt.fLocal);
    Xbyak::Label skip;
    if (type == z8c::Type::kText) {
        TextValue(*inStmt.fValue);
        push(rax);
        ++fDepth;
        ElementAddress(inStmt.fLocal, *inStmt.fBound);
        pop(rbx);
        --fDepth;
        test(rax, rax);
        jz(skip, T_NEAR);
        CallRoutine(
            kSlot_AssignText, [&] { mov(rdx, rbx); }, [&] { mov(r8, rax); });
        L(skip);
        return;
    }
    Value(*inStmt.fValue);
    Convert(inStmt.fValue->fType, type);
    sub(rsp, 16);
    fDepth += 2;
    if (type == z8c::Type::kReal)
        movsd(qword[rsp], xmm0);
    else
        mov(dword[rsp], eax);
    ElementAddress(inStmt.fLocal, *inStmt.fBound);
    if (IsBooleanArray(inStmt.fLocal)) {
        // The bit set or cleared.
        mov(r8d, dword[rsp]);
        add(rsp, 16);
        fDepth -= 2;
        test(rax, rax);
        jz(skip, T_NEAR);
        mov(edx, 1);
        shl(edx, cl);
        Xbyak::Label clear;
        test(r8d, r8d);
        jz(clear, T_NEAR);
        or_(byte[rax], dl);
        jmp(skip, T_NEAR);
        L(clear);
        not_(edx);
        and_(byte[rax], dl);
        L(skip);
        return;
    }
    if (type == z8c::Type::kReal)
        movsd(xmm0, qword[rsp]);
    else
        mov(ecx, dword[rsp]);
    add(rsp, 16);
    fDepth -= 2;
    test(rax, rax);
    jz(skip, T_NEAR);
    if (type == z8c::Type::kReal)
        movsd(qword[rax], xmm0);
    else
        mov(dword[rax], ecx);
    L(skip);
}

void cg_Generator::DeclareArray(const Stmt& inStmt)
{
    const int32_t cell = ArrayAt(inStmt.fLocal);
    const int32_t result = fNextCell;
    fNextCell += 2;
    Value(*inStmt.fValue);
    Convert(inStmt.fValue->fType, z8c::Type::kReal);
    lea(rcx, qword[rbp + CellAt(result + 1)]);
    StoreCell(z8c::Type::kReal);
    mov(byte[rbp + CellAt(result)], kUndefinedKind);
    mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
    mov(byte[rbp + cell + 1], kOverwritableCell);
    const int32_t words = 3;
    const int32_t pad = (fDepth + words) % 2 != 0 ? 8 : 0;
    if (pad != 0)
        sub(rsp, pad);
    lea(rax, qword[rbp + CellAt(result + 1)]);
    push(rax);
    lea(rax, qword[rbp + cell]);
    push(rax);
    lea(rax, qword[rbp + CellAt(result)]);
    push(rax);
    CallRoutine(kSlot_Command, [&] {
        mov(edx, uint32_t(uint16_t(inStmt.fCommand)));
        mov(r8d, 2);
        mov(r9, rsp);
    });
    add(rsp, 8 * words + pad);
    mov(byte[rbp + cell + 1], kCellWithoutHeader);
    LeaveIfAborted();
}

bool cg_Generator::ArrayCommandInPlace(const Expr& inExpr)
{
    if (inExpr.fMethod != kAppendToArrayCommand && inExpr.fMethod != kInsertInArrayCommand &&
        inExpr.fMethod != kDeleteFromArrayCommand)
        return false;
    if (inExpr.fArgs.empty() || inExpr.fArgs[0]->fKind != Expr::Kind::kReference)
        return false;
    const int32_t handed = inExpr.fArgs[0]->fValue;
    return handed == kHandedArray || handed == 1 || handed == 2 || handed == kHandedBoxed;
}

bool cg_Generator::InlineAppend(const Expr& inExpr) const
{
    if (inExpr.fMethod != kAppendToArrayCommand || inExpr.fArgs.size() != 2)
        return false;
    const Expr& array = *inExpr.fArgs[0];
    const Expr& value = *inExpr.fArgs[1];
    if (array.fKind != Expr::Kind::kReference || array.fValue != kHandedArray)
        return false;
    if (value.fBoolean || value.fAnyValue || value.fDate || value.fUndefined != 0)
        return false;
    const uint8_t kind = ArrayKind(int32_t(array.fMethod));
    return (kind == kLongintArrayKind || kind == kRealArrayKind) &&
           (value.fType == z8c::Type::kLong || value.fType == z8c::Type::kReal);
}

bool cg_Generator::InlineVariableAppend(const Expr& inExpr)
{
    if (inExpr.fMethod != kAppendToArrayCommand || inExpr.fArgs.size() != 2)
        return false;
    const Expr& array = *inExpr.fArgs[0];
    const Expr& value = *inExpr.fArgs[1];
    if (array.fKind != Expr::Kind::kReference || (array.fValue != 1 && array.fValue != 2) || array.fName.empty() ||
        array.fName.size() > 255)
        return false;
    if (value.fBoolean || value.fAnyValue || value.fDate || value.fLong8 || value.fUndefined != 0)
        return false;
    return value.fType == z8c::Type::kLong || value.fType == z8c::Type::kReal;
}

}   // namespace z8c::codegen

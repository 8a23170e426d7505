// The code generator's objects and values in cells: object references,
// members, the interpreted code's variables, pointers and fields, and any
// value into a cell.

#include <cstring>

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

void cg_Generator::ObjectCell(const Expr& inExpr)
{
    if (inExpr.fType != z8c::Type::kObject)
        throw cg_Refusal{fLine, "a value that is not an object where an object is expected"};
    if (GivenCell(inExpr))
        return;
    switch (inExpr.fKind) {
        case Expr::Kind::kLocal:
            LocalCell(inExpr, z8c::Type::kObject, "a local that holds no object");
            return;
        case Expr::Kind::kAnyLocal:
            TakeLocal(inExpr);
            return;
        default:
            throw cg_Refusal{fLine, "an object this code generator does not make yet"};
    }
}

void cg_Generator::LocalCell(const Expr& inExpr, z8c::Type inType, const char* inRefusal)
{
    if (LocalType(inExpr.fValue) != inType)
        throw cg_Refusal{fLine, inRefusal};
    lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
}

bool cg_Generator::GivenCell(const Expr& inExpr)
{
    if (RuntimeRead(inExpr))
        return true;
    switch (inExpr.fKind) {
        case Expr::Kind::kCommand:
            Command(inExpr);
            return true;
        case Expr::Kind::kCall:
            Call(inExpr);
            return true;
        case Expr::Kind::kParam:
            // The caller's cell; a parameter not passed reads as a cell
            // of this frame that holds no value.
            ParameterCell(inExpr);
            return true;
        default:
            return false;
    }
}

void cg_Generator::ObjectIntoCell(const Expr& inExpr, int32_t inCell)
{
    fReleasedCells.push_back(inCell);
    ObjectCell(inExpr);
    CallRoutine(
        kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
}

void cg_Generator::KeyIntoCell(const Expr& inKey, int32_t inCell)
{
    if (inKey.fType == z8c::Type::kText) {
        TextIntoCell(inKey, inCell);
        return;
    }
    LongIntoCell(inKey, inCell);
}

void cg_Generator::MemberRead(const Expr& inExpr)
{
    const int32_t key = CellAt(fNextCell), result = CellAt(fNextCell + 1);
    fNextCell += 2;
    fReleasedCells.push_back(result);
    ObjectCell(*inExpr.fLeft);
    push(rax);
    ++fDepth;
    KeyIntoCell(*inExpr.fRight, key);
    pop(rbx);
    --fDepth;
    const uint8_t kind = ReadKind(inExpr);
    // The kind read goes in the cell's second byte: the cell keeps the
    // value of the last read (of that kind, or a collection read as an
    // object) for the runtime to release.
    mov(byte[rbp + result + 1], kind);
    BeginRead();
    CallRoutine(
        kSlot_GetMember, [&] { mov(rdx, rbx); },
        [&] {
            lea(r8, qword[rbp + key]);
            lea(r9, qword[rbp + result]);
        });
    LeaveIfAborted();
    EndRead();
    lea(rax, qword[rbp + result]);
}

uint8_t cg_Generator::ReadKind(const Expr& inExpr) const
{
    const uint8_t kind = inExpr.fAnyValue                      ? kAnyResultMark
                         : inExpr.fBoolean                     ? kBooleanKind
                         : inExpr.fType == z8c::Type::kText    ? kUnicodeTextKind
                         : inExpr.fType == z8c::Type::kObject  ? kObjectKind
                         : inExpr.fType == z8c::Type::kPointer ? kPointerKind
                         : inExpr.fType == z8c::Type::kReal    ? kRealKind
                         : inExpr.fType == z8c::Type::kLong    ? kLongintKind
                                                               : kUndefinedKind;
    if (kind == kUndefinedKind)
        throw cg_Refusal{fLine, "a member or a variable read as a value of no known kind"};
    if (kind == kAnyResultMark)
        return kind;
    if (inExpr.fUndefined == kUndefinedDeclared) {
        if (kind != kRealKind && kind != kLongintKind && kind != kUnicodeTextKind)
            throw cg_Refusal{fLine, "a value assigned to a declared local of a kind that takes no conversion"};
        return uint8_t((kind == kUnicodeTextKind ? kDeclaredTextMark : kind) | kReadDeclared);
    }
    return uint8_t(kind | (inExpr.fUndefined == kUndefinedAsEmpty     ? kReadUndefinedAsEmpty
                           : inExpr.fUndefined == kUndefinedOperand   ? kReadUndefinedOperand
                           : inExpr.fUndefined == kUndefinedCondition ? kReadUndefinedAsEmpty | kReadUndefinedOperand
                           : inExpr.fUndefined == kUndefinedLoopCondition
                               ? kReadUndefinedAsEmpty | kReadUndefinedOperand | kReadLoopCondition
                               : 0));
}

void cg_Generator::VariableRead(const Expr& inExpr)
{
    const int32_t index = CellAt(fNextCell), result = CellAt(fNextCell + 1);
    fNextCell += 2;
    fReleasedCells.push_back(result);
    const int32_t second = inExpr.fMethod == kVariableElement && inExpr.fRight ? CellAt(fNextCell++) : 0;
    if (inExpr.fMethod == kVariableElement)
        ElementIndexes(inExpr, index, second);
    const uint8_t kind = inExpr.fMethod == kVariableCount ? kLongintKind : ReadKind(inExpr);
    mov(byte[rbp + result + 1], kind);
    Xbyak::Label* read = nullptr;
    // The kind read, less what an undefined value would give (an element
    // of a number array never is one).
    const auto number = uint8_t(kind & ~(kReadUndefinedAsEmpty | kReadUndefinedOperand));
    if (inExpr.fKind == Expr::Kind::kVariable && inExpr.fMethod == kVariableElement && !inExpr.fRight &&
        (inExpr.fValue == 1 || inExpr.fValue == 2) &&
        (number == kRealKind || number == kLongintKind || kind == kAnyResultMark)) {
        // An element of a number array of a process or interprocess
        // variable read where it lies, through the variable's site; the
        // runtime reads the others (and raises the errors).
        read = &NewLabel();
        Xbyak::Label& other = NewLabel();
        SiteEntry(uint8_t(inExpr.fValue), [this, &inExpr] {
            WriteVariableName(inExpr);
            lea(rax, qword[rbp + fNameRoom]);
        });
        EntryNumberElement(kind == kAnyResultMark ? kind : number, index, result, other);
        jmp(*read, T_NEAR);
        L(other);
    }
    BeginRead();
    VariableCall(inExpr.fKind == Expr::Kind::kField ? kSpecial_ReadField : kSpecial_ReadVariable, inExpr, result,
                 inExpr.fMethod == kVariableElement ? index : 0, second);
    EndRead();
    if (read != nullptr)
        L(*read);
    lea(rax, qword[rbp + result]);
}

void cg_Generator::LongIntoCell(const Expr& inValue, int32_t inCell)
{
    Value(inValue);
    Convert(inValue.fType, z8c::Type::kLong);
    lea(rcx, qword[rbp + inCell]);
    StoreCell(z8c::Type::kLong);
}

void cg_Generator::StoreBytes(const uint8_t* inBytes, size_t inSize, int32_t inAt)
{
    for (size_t at = 0; at < inSize; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, inBytes + at, 8);
        mov(rax, word);
        mov(qword[rbp + inAt + int32_t(at)], rax);
    }
}

void cg_Generator::WriteVariableName(const Expr& inVariable)
{
    if (inVariable.fName.empty() || inVariable.fName.size() > 255 || int32_t(inVariable.fName.size()) > fLongestName)
        throw cg_Refusal{fLine, "a variable without a name the frame has room for"};
    const size_t length = inVariable.fName.size();
    std::vector<uint8_t> name((length + 1 + 7) / 8 * 8, 0);
    name[0] = uint8_t(length);
    std::memcpy(name.data() + 1, inVariable.fName.data(), length);
    StoreBytes(name.data(), name.size(), fNameRoom);
}

void cg_Generator::SiteEntry(uint8_t inScope, std::function<void()> inName)
{
    const uint32_t site = fMethod.fFirstVariableSite + fVariableSites++;
    if (site >= (1u << 20))
        throw cg_Refusal{fLine, "more variable sites than the process globals hold"};
    const int32_t at = -int32_t(kVariableSiteSize * (site + 1));
    // The key tells this place from another method's sharing the site.
    const uint32_t key = (fMethod.fNumber << 12) + fVariableSites;
    Xbyak::Label& bind = NewLabel();
    Xbyak::Label& bound = NewLabel();
    mov(rax, qword[r13 + at + kVariableSiteEntry]);
    test(rax, rax);
    jz(bind, T_NEAR);
    cmp(dword[r13 + at + kVariableSiteKey], key);
    jne(bind, T_NEAR);
    mov(rcx, qword[r13 + at + kVariableSiteRemovals]);
    mov(ecx, dword[rcx]);
    cmp(ecx, dword[r13 + at + kVariableSiteSeen]);
    jne(bind, T_NEAR);
    L(bound);
    const int32_t depth = fDepth;
    Cold([this, &bind, &bound, inScope, name = std::move(inName), at, key, depth] {
        L(bind);
        const int32_t outer = fDepth;
        fDepth = depth;
        SpecialOperation(kSpecial_BindVariable, [&] {
            push(int32_t(key));
            push(int32_t(inScope));
            name();
            push(rax);
            lea(rax, qword[r13 + at]);
            push(rax);
        });
        fDepth = outer;
        mov(rax, qword[r13 + at + kVariableSiteEntry]);
        jmp(bound, T_NEAR);
    });
}

void cg_Generator::ElementWithin(Xbyak::Label& inOther)
{
    test(edx, edx);
    jl(inOther, T_NEAR);
    cmp(edx, dword[rax + kArrayCountAt]);
    jg(inOther, T_NEAR);
    mov(r8, qword[rax + kArrayHandleAt]);
    test(r8, r8);
    jz(inOther, T_NEAR);
    mov(r8, qword[r8]);
    movsxd(rdx, edx);
}

void cg_Generator::EntryNumberElement(uint8_t inKind, int32_t inIndex, int32_t inResult, Xbyak::Label& inOther)
{
    Xbyak::Label& reals = NewLabel();
    Xbyak::Label& done = NewLabel();
    test(rax, rax);
    jz(inOther, T_NEAR);
    const bool any = inKind == kAnyResultMark;
    if (any) {
        // Read as it is, into a cell whose last value owns nothing (a
        // number, or none yet); the runtime releases any other first.
        Xbyak::Label& free = NewLabel();
        movzx(ecx, byte[rbp + inResult]);
        for (const uint8_t owned : {kRealKind, kLongintKind, kUndefinedKind, uint8_t(0)}) {
            cmp(ecx, owned);
            je(free, T_NEAR);
        }
        jmp(inOther, T_NEAR);
        L(free);
    }
    auto within = [&] {
        mov(edx, dword[rbp + inIndex + kCVPayload]);
        ElementWithin(inOther);
    };
    cmp(byte[rax], kLongintArrayKind);
    jne(reals, T_NEAR);
    within();
    mov(eax, dword[r8 + rdx * 4]);
    if (inKind == kRealKind) {
        cvtsi2sd(xmm0, eax);
        movsd(qword[rbp + inResult + kCVPayload], xmm0);
    } else {
        mov(dword[rbp + inResult + kCVPayload], eax);
    }
    mov(word[rbp + inResult], KindWord(any ? kLongintKind : inKind));
    jmp(done, T_NEAR);
    L(reals);
    // A real array read as a longint is the runtime's to convert.
    if (inKind == kLongintKind) {
        jmp(inOther, T_NEAR);
    } else {
        cmp(byte[rax], kRealArrayKind);
        jne(inOther, T_NEAR);
        within();
        movsd(xmm0, qword[r8 + rdx * 8]);
        movsd(qword[rbp + inResult + kCVPayload], xmm0);
        mov(word[rbp + inResult], KindWord(kRealKind));
    }
    L(done);
}

void cg_Generator::ElementIndexes(const Expr& inExpr, int32_t inCell, int32_t inSecond)
{
    if (!inExpr.fLeft || (inExpr.fRight && inSecond == 0))
        throw cg_Refusal{fLine, "an element without its index"};
    LongIntoCell(*inExpr.fLeft, inCell);
    if (inExpr.fRight) {
        LongIntoCell(*inExpr.fRight, inSecond);
    }
}

void cg_Generator::VariableCall(uint32_t inSelector, const Expr& inVariable, int32_t inResult, int32_t inCell,
                                int32_t inSecond, int32_t inSixth)
{
    const bool field = inVariable.fKind == Expr::Kind::kField;
    if ((inVariable.fKind != Expr::Kind::kVariable && inVariable.fKind != Expr::Kind::kPointerTo && !field) ||
        inVariable.fName.empty() || inVariable.fName.size() > 255 || int32_t(inVariable.fName.size()) > fLongestName)
        throw cg_Refusal{fLine, "a variable without a name the frame has room for"};
    // A variable's name with its length; a field's token as it is.
    const size_t length = inVariable.fName.size();
    std::vector<uint8_t> name((length + 1 + 7) / 8 * 8, 0);
    name[0] = uint8_t(length);
    std::memcpy(name.data() + (field ? 0 : 1), inVariable.fName.data(), length);
    StoreBytes(name.data(), name.size(), fNameRoom);
    SpecialOperation(
        inSelector,
        [&] {
            AddressOrNull(rax, inCell);
            push(rax);
            if (inSecond != 0) {
                // The second index in the high half of the scope word.
                mov(eax, dword[rbp + inSecond + kCVPayload]);
                shl(rax, 32);
                or_(rax, int32_t(uint32_t(inVariable.fValue) | (inVariable.fMethod << 8) | kSecondIndexBit));
                push(rax);
            } else {
                push(int32_t(uint32_t(inVariable.fValue) | (inVariable.fMethod << 8)));
            }
            lea(rax, qword[rbp + fNameRoom]);
            push(rax);
            AddressOrNull(rax, inResult);
            push(rax);
        },
        [&] { AddressOrNull(r9, inSixth); });
    LeaveIfAborted();
}

void cg_Generator::PointerCell(const Expr& inExpr)
{
    if (inExpr.fType != z8c::Type::kPointer)
        throw cg_Refusal{fLine, "a value that is not a pointer where a pointer is expected"};
    // What a variable holds, read by the runtime as a pointer.
    if (inExpr.fKind == Expr::Kind::kVariable) {
        VariableRead(inExpr);
        return;
    }
    if (inExpr.fKind == Expr::Kind::kLocal) {
        LocalCell(inExpr, z8c::Type::kPointer, "a local that holds no pointer");
        return;
    }
    if (inExpr.fKind == Expr::Kind::kParam) {
        // The caller's cell; a parameter not passed reads as a cell of
        // this frame that holds no pointer.
        ParameterCell(inExpr);
        return;
    }
    if (inExpr.fKind != Expr::Kind::kPointerTo)
        throw cg_Refusal{fLine, "a pointer this code generator does not make yet"};
    const int32_t result = CellAt(fNextCell + 1);
    fNextCell += 2;
    fReleasedCells.push_back(result);
    if (inExpr.fLeft && inExpr.fLeft->fKind == Expr::Kind::kField) {
        VariableCall(kSpecial_MakeFieldPointer, *inExpr.fLeft, result, 0);   // the field's token
    } else if (inExpr.fRight) {
        // A pointer to an element: its index in the cell before the
        // result (of two dimensions, the second in a cell of its own).
        const int32_t index = CellAt(fNextCell - 2);
        LongIntoCell(*inExpr.fRight, index);
        int32_t second = 0;
        if (!inExpr.fArgs.empty()) {
            second = CellAt(fNextCell++);
            LongIntoCell(*inExpr.fArgs[0], second);
        }
        VariableCall(kSpecial_MakePointer, inExpr, result, index, second);
    } else {
        VariableCall(kSpecial_MakePointer, inExpr, result, 0);
    }
    lea(rax, qword[rbp + result]);
}

void cg_Generator::PointerCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird, int32_t inSixth)
{
    SpecialCall(inSelector, inResult, inValue, inThird, inSixth);
    LeaveIfAborted();
}

void cg_Generator::FrameCall(uint32_t inSelector)
{
    NeedsCells();
    SpecialOperation(inSelector, [&] {
        lea(rax, qword[rbp + kCountAt]);
        push(rax);
        lea(rax, qword[rbp + kRecord]);
        push(rax);
        push(qword[rbp + kRecordPrevious]);
        push(fMethod.fPointedLocals ? 1 : 0);
    });
    if (inSelector == kSpecial_OpenLocals) {
        LeaveIfAborted();
    }
}

void cg_Generator::SpecialCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird, int32_t inSixth)
{
    mov(rbx, rax);
    SpecialOperation(
        inSelector,
        [&] {
            AddressOrNull(rax, inValue);
            push(rax);
            if (inThird != 0) {
                lea(rax, qword[rbp + inThird]);
                push(rax);
            } else {
                push(0);
            }
            push(rbx);
            AddressOrNull(rax, inResult);
            push(rax);
        },
        [&] { AddressOrNull(r9, inSixth); });
}

void cg_Generator::ReadThrough(const Expr& inExpr)
{
    const int32_t index = CellAt(fNextCell), result = CellAt(fNextCell + 1);
    fNextCell += 2;
    fReleasedCells.push_back(result);
    if (!inExpr.fLeft)
        throw cg_Refusal{fLine, "-> without its pointer"};
    int32_t second = 0;
    if (inExpr.fRight) {
        // p->{i}: the index in a cell of its own (p->{i}{j}: the second
        // one too).
        LongIntoCell(*inExpr.fRight, index);
        if (!inExpr.fArgs.empty()) {
            second = CellAt(fNextCell++);
            LongIntoCell(*inExpr.fArgs[0], second);
        }
    }
    PointerCell(*inExpr.fLeft);
    mov(byte[rbp + result + 1], ReadKind(inExpr));
    BeginRead();
    PointerCall(kSpecial_ReadThrough, result, inExpr.fRight ? index : 0, 0, second);
    EndRead();
    lea(rax, qword[rbp + result]);
}

void cg_Generator::TakeLocal(const Expr& inExpr)
{
    if (LocalType(inExpr.fValue) != z8c::Type::kAny)
        throw cg_Refusal{fLine, "a local of any kind that holds a value of a type"};
    const int32_t result = CellAt(fNextCell + 1);
    fNextCell += 2;
    fReleasedCells.push_back(result);
    mov(byte[rbp + result + 1], ReadKind(inExpr));
    lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
    BeginRead();
    PointerCall(kSpecial_TakeValue, result, 0);
    EndRead();
    lea(rax, qword[rbp + result]);
}

void cg_Generator::AnyCell(const Expr& inExpr)
{
    if (GivenCell(inExpr))
        return;
    switch (inExpr.fKind) {
        case Expr::Kind::kAnyLocal:
            LocalCell(inExpr, z8c::Type::kAny, "a local of any kind that holds a value of a type");
            return;
        case Expr::Kind::kAnyOperation:
            AnyOperation(inExpr);
            return;
        case Expr::Kind::kDateConst: {
            // A date (a time, a 64-bit integer) cell of this frame.
            if (inExpr.fName.size() != (inExpr.fLong8 ? 8u : inExpr.fTime ? 4u : 6u))
                throw cg_Refusal{fLine, "a date or time constant of another form"};
            const int32_t cell = CellAt(fNextCell++);
            uint8_t bytes[16] = {inExpr.fLong8 ? kLong8Kind : inExpr.fTime ? kTimeKind : kDateKind, kCellWithoutHeader};
            std::memcpy(bytes + 2, inExpr.fName.data(), inExpr.fName.size());
            StoreBytes(bytes, sizeof bytes, cell);
            lea(rax, qword[rbp + cell]);
            return;
        }
        default:
            throw cg_Refusal{fLine, "a value of any kind this code generator does not make yet"};
    }
}

void cg_Generator::ValueIntoCell(const Expr& inExpr, int32_t inCell, bool inLongints)
{
    if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedArray)
        return;   // the array's own cell goes
    if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal) {
        // The local's value in the cell, which the command may write.
        ValueIntoCell(*inExpr.fLeft, inCell, true);
        mov(byte[rbp + inCell + 1], kOverwritableCell);
        return;
    }
    if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedPointer) {
        // The pointer in a cell of its own, then the runtime writes what it
        // points to into the parameter's cell as a reference (or raises
        // the interpreter's error).
        if (!inExpr.fLeft)
            throw cg_Refusal{fLine, "-> without its pointer"};
        const int32_t pointer = CellAt(fNextCell++);
        ValueIntoCell(*inExpr.fLeft, pointer, false);
        mov(qword[rbp + inCell], 0);
        mov(byte[rbp + inCell + 2], uint8_t(inExpr.fMethod));
        lea(rax, qword[rbp + pointer]);
        PointerCall(kSpecial_PointerReference, inCell, 0, 0, 0);
        return;
    }
    if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == 3) {
        // An operator handed as a parameter: a cell of the operation
        // kind holding its code, handed by reference.
        mov(qword[rbp + inCell], 0);
        mov(byte[rbp + inCell], kOperatorReferenceKind);
        mov(byte[rbp + inCell + 1], kReferenceMode);
        mov(byte[rbp + inCell + 2], uint8_t(inExpr.fMethod));
        return;
    }
    if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue != 0) {
        // A process (1) or interprocess (2) variable: a cell of its
        // token's kind holding its length-prefixed name, handed by
        // reference.
        if (inExpr.fName.empty() || inExpr.fName.size() > 255)
            throw cg_Refusal{fLine, "a variable reference without a name"};
        std::vector<uint8_t> bytes((2 + 1 + inExpr.fName.size() + 7) / 8 * 8, 0);
        bytes[0] = inExpr.fValue == 2              ? kInterprocessReferenceKind
                   : inExpr.fValue == kHandedBoxed ? kLocalReferenceKind
                                                   : kProcessReferenceKind;
        bytes[1] = kReferenceMode;
        bytes[2] = uint8_t(inExpr.fName.size());
        std::memcpy(bytes.data() + 3, inExpr.fName.data(), inExpr.fName.size());
        StoreBytes(bytes.data(), bytes.size(), inCell);
        return;
    }
    if (inExpr.fKind == Expr::Kind::kReference) {
        // The token's bytes after its kind byte, in a cell of the
        // reference kind handed by reference.
        if (inExpr.fName.size() < 8 || inExpr.fName.size() > 18)
            throw cg_Refusal{fLine, "a table or field reference of another form"};
        std::vector<uint8_t> bytes(24, 0);
        std::memcpy(bytes.data() + 2, inExpr.fName.data() + 2, inExpr.fName.size() - 2);
        bytes[0] = kReferenceKind;
        bytes[1] = kReferenceMode;
        StoreBytes(bytes.data(), bytes.size(), inCell);
        return;
    }
    if (inExpr.fAnyValue) {
        fReleasedCells.push_back(inCell);
        AnyCell(inExpr);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
        return;
    }
    if (inExpr.fType == z8c::Type::kObject) {
        ObjectIntoCell(inExpr, inCell);
        return;
    }
    if (inExpr.fType == z8c::Type::kPointer) {
        fReleasedCells.push_back(inCell);
        PointerCell(inExpr);
        CallRoutine(
            kSlot_CopyObject, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
        return;
    }
    if (inExpr.fType == z8c::Type::kText) {
        TextIntoCell(inExpr, inCell);
        return;
    }
    // A number or Boolean parameter the caller did not pass goes on
    // undefined, as the interpreter passes it.
    Xbyak::Label absent, done;
    // (Every parameter of a call that passes values is passed.)
    const bool parameter = inExpr.fKind == Expr::Kind::kParam && inExpr.fValue >= 1 &&
                           inExpr.fValue <= int32_t(fMethod.fParameters.size()) && !fValueBody;
    if (parameter) {
        cmp(dword[rbp + kCountAt], inExpr.fValue);
        jl(absent, T_NEAR);
        cmp(qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)], 0);
        je(absent, T_NEAR);
    }
    fLastCallCell = 0;
    Value(inExpr);
    lea(rcx, qword[rbp + inCell]);
    if (inExpr.fBoolean) {
        StoreBooleanCell();
    } else if (inLongints && inExpr.fType == z8c::Type::kLong) {
        StoreCell(z8c::Type::kLong);
    } else if (inLongints) {
        Convert(inExpr.fType, z8c::Type::kReal);
        StoreNumberCell(inExpr);
    } else {
        Convert(inExpr.fType, z8c::Type::kReal);
        StoreCell(z8c::Type::kReal);
    }
    // A result never assigned goes on undefined.
    UndefinedResultIntoCell(inExpr, inCell);
    if (parameter) {
        jmp(done, T_NEAR);
        L(absent);
        mov(qword[rbp + inCell], 0);
        mov(qword[rbp + inCell + 8], 0);
        mov(byte[rbp + inCell], kUndefinedKind);
        L(done);
    }
}

bool cg_Generator::RuntimeRead(const Expr& inExpr)
{
    switch (inExpr.fKind) {
        case Expr::Kind::kMember:
            MemberRead(inExpr);
            return true;
        case Expr::Kind::kVariable:
        case Expr::Kind::kField:
            VariableRead(inExpr);
            return true;
        case Expr::Kind::kDereference:
            ReadThrough(inExpr);
            return true;
        default:
            return false;
    }
}

}   // namespace z8c::codegen

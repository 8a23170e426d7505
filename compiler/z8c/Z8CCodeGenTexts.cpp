// The code generator's texts: text values into text slots, their
// characters, joins, constants and comparisons, and the characters assigned
// in texts and cells.

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c::codegen {

// Generates code that leaves in rax the address of the text slot holding the value, not its
// characters. The slot may be a local, a temp of this frame or the payload of a cell. A caller
// that evaluates something else next therefore pushes the address first, and one that must not
// change the source copies the text, as WithCharacter does. A kind without a case refuses the
// method while code is generated, not when it runs.
void cg_Generator::TextValue(const Expr& inExpr)
{
    if (inExpr.fType != z8c::Type::kText)
        throw cg_Refusal{fLine, "a number where a text is expected"};
    switch (inExpr.fKind) {
        case Expr::Kind::kLocal:
            LocalCell(inExpr, z8c::Type::kText, "a local that holds no text");
            return;
        case Expr::Kind::kTextConst:
            TextConstant(inExpr.fText);
            return;
        case Expr::Kind::kCommand:
            Command(inExpr);
            return;
        case Expr::Kind::kCall:
            Call(inExpr);
            return;
        case Expr::Kind::kMember:
            // The cell reads leave the address of a whole cell, whose text slot starts kCVPayload
            // bytes in. The local, command and call cases above hand over a slot address already
            // and add nothing.
            MemberRead(inExpr);
            add(rax, kCVPayload);
            return;
        case Expr::Kind::kVariable:
        case Expr::Kind::kField:
            VariableRead(inExpr);
            add(rax, kCVPayload);
            return;
        case Expr::Kind::kDereference:
            ReadThrough(inExpr);
            add(rax, kCVPayload);
            return;
        case Expr::Kind::kAnyLocal:
            TakeLocal(inExpr);
            add(rax, kCVPayload);
            return;
        case Expr::Kind::kAnyOperation:
            // An operator the runtime applied, its result taken as a
            // text.
            TakeOperation(inExpr);
            add(rax, kCVPayload);
            return;
        case Expr::Kind::kElement: {
            // An element the check refused reads as an empty text.
            const int32_t empty = NextTemp();
            Xbyak::Label found;
            ElementAddress(inExpr.fValue, *inExpr.fLeft);
            // A zero address means the index was refused. The unwritten temp then stands in, so
            // the code that follows can read a length through rax without testing for null.
            test(rax, rax);
            jnz(found, T_NEAR);
            lea(rax, qword[rbp + empty]);
            L(found);
            return;
        }
        case Expr::Kind::kParam: {
            NeedsCells();
            // The text of the caller's cell; a parameter not passed, or
            // of another kind, reads as an empty text (a slot of this
            // frame that stays empty).
            if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
                throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
            const int32_t empty = NextTemp();
            Xbyak::Label absent, done;
            // The count is tested before the pointer is read, because a pointer past the count was
            // not passed. For $3 in a call with two parameters, 2 is less than 3 and the code goes
            // to absent; with three it loads the pointer at kFirstParameterAt + 16.
            cmp(dword[rbp + kCountAt], inExpr.fValue);
            jl(absent, T_NEAR);
            mov(rcx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
            test(rcx, rcx);
            jz(absent, T_NEAR);
            cmp(byte[rcx], kUnicodeTextKind);
            jne(absent, T_NEAR);
            lea(rax, qword[rcx + kCVPayload]);
            jmp(done, T_NEAR);
            L(absent);
            if (inExpr.fUndefined == kUndefinedOperand) {
                // Not passed (rather than a cell of another kind): the
                // interpreter's error of an operator on an undefined
                // value.
                Xbyak::Label other;
                JumpIfPassed(inExpr.fValue, other);
                RaiseUndefinedOperand(fDepth, fFailedError);
                LeaveFailed(fDepth, fFailed, fFailedDepth);
                L(other);
            }
            // Loaded after the error code and not before it, since a call may leave anything in
            // rax.
            lea(rax, qword[rbp + empty]);
            L(done);
            return;
        }
        case Expr::Kind::kBinary: {
            // The temp is taken before the operands are generated, so a join nested in either of
            // them writes to a temp of its own and not to this one.
            const int32_t temp = NextTemp();
            JoinTexts(*inExpr.fLeft, *inExpr.fRight, temp);
            lea(rax, qword[rbp + temp]);
            return;
        }
        case Expr::Kind::kCharacter:
            CharacterOf(inExpr);
            return;
        case Expr::Kind::kWithCharacter:
            WithCharacter(inExpr);
            return;
        default:
            throw cg_Refusal{fLine, "a text this code generator does not make yet"};
    }
}

// Leaves in rax a temp with the one character at a position counted from 1, or an empty temp after
// an error. Both ways into the checks must bring the position in eax and the text's address in r8.
void cg_Generator::CharacterOf(const Expr& inExpr)
{
    if (!inExpr.fLeft || !inExpr.fRight)
        throw cg_Refusal{fLine, "a character reference without its text or position"};
    const int32_t temp = NextTemp(), empty = NextTemp();
    Xbyak::Label refused, done;
    if (inExpr.fLeft->fKind == Expr::Kind::kAnyLocal) {
        // Of a local of any kind: the position, then the local's text,
        // as the interpreter reads them; a value that is no text is its
        // error 8, which fails the statement.
        if (LocalType(inExpr.fLeft->fValue) != z8c::Type::kAny)
            throw cg_Refusal{fLine, "a local of any kind that holds a value of a type"};
        Value(*inExpr.fRight);
        Convert(inExpr.fRight->fType, z8c::Type::kLong);
        const int32_t local = LocalAt(inExpr.fLeft->fValue);
        Xbyak::Label text;
        cmp(byte[rbp + local], kUnicodeTextKind);
        je(text, T_NEAR);
        RaiseLanguageError(kNotATextError);
        LeaveFailed(fDepth, fFailed, fFailedDepth);
        lea(rax, qword[rbp + empty]);
        jmp(done, T_NEAR);
        L(text);
        lea(r8, qword[rbp + local + kCVPayload]);
    } else {
        TextValue(*inExpr.fLeft);
        // The text's address waits on the stack while the position is computed, as that code may
        // use r8 itself. fDepth counts the pushed values and has to match the pushes and pops,
        // since the leaving code is given it.
        push(rax);
        ++fDepth;
        Value(*inExpr.fRight);
        Convert(inExpr.fRight->fType, z8c::Type::kLong);
        pop(r8);
        --fDepth;
    }
    // Positions 1 to the length pass, compared as signed numbers. With a text of 3 units, 0 and -1
    // stop at this test and 4 at the next one. An empty text refuses every position.
    test(eax, eax);
    jle(refused, T_NEAR);
    cmp(eax, dword[r8 + kTextLengthAt]);
    jg(refused, T_NEAR);
    CallRoutine(
        kSlot_CharacterOfText, [&] { mov(edx, eax); }, [&] { lea(r9, qword[rbp + temp]); });
    lea(rax, qword[rbp + temp]);
    jmp(done, T_NEAR);
    L(refused);
    RaiseLanguageError(kIndexOutOfRangeError);
    lea(rax, qword[rbp + empty]);
    L(done);
}

// Gives the text with one character replaced. The source is copied into a temp first and the
// change is made there, so the variable or cell it came from keeps its text.
void cg_Generator::WithCharacter(const Expr& inExpr)
{
    if (!inExpr.fLeft || !inExpr.fRight || inExpr.fArgs.size() != 1)
        throw cg_Refusal{fLine, "a character assignment without its text, position or value"};
    const int32_t copy = NextTemp();
    TextValue(*inExpr.fLeft);
    CallRoutine(
        kSlot_AssignText, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + copy]); });
    SetCharacterOfSlot(copy, *inExpr.fRight, *inExpr.fArgs[0]);
    lea(rax, qword[rbp + copy]);
}

// Replaces one character of the text slot at inSlot in this frame. The position is computed before
// the value and kept on the stack meanwhile. Afterwards ecx holds the position and rax the address
// of the value's text, which the checks below leave untouched for the routine.
void cg_Generator::SetCharacterOfSlot(int32_t inSlot, const Expr& inPosition, const Expr& inValue)
{
    Value(inPosition);
    Convert(inPosition.fType, z8c::Type::kLong);
    push(rax);
    ++fDepth;
    TextValue(inValue);
    pop(rcx);
    --fDepth;
    Xbyak::Label refused, done;
    test(ecx, ecx);
    jle(refused, T_NEAR);
    cmp(ecx, dword[rbp + inSlot + kTextLengthAt]);
    jg(refused, T_NEAR);
    // The value must have at least one character to put in place. An empty one raises the same
    // index error as a position outside the text, and the slot stays as it was.
    cmp(dword[rax + kTextLengthAt], 0);
    jle(refused, T_NEAR);
    CallRoutine(
        kSlot_SetCharacter, [&] { mov(edx, ecx); },
        [&] {
            mov(r8, rax);
            lea(r9, qword[rbp + inSlot]);
        });
    jmp(done, T_NEAR);
    L(refused);
    RaiseLanguageError(kIndexOutOfRangeError);
    L(done);
}

// Joins two texts into the slot at inTarget, evaluating the left one first. The routine takes the
// right text in rdx, the left one in r8 and the target in r9. TextConstant relies on the target
// being allowed to be the left text too.
void cg_Generator::JoinTexts(const Expr& inLeft, const Expr& inRight, int32_t inTarget)
{
    TextValue(inLeft);
    push(rax);
    ++fDepth;
    TextValue(inRight);
    pop(r8);
    --fDepth;
    CallRoutine(
        kSlot_JoinTexts, [&] { mov(rdx, rax); }, [&] { lea(r9, qword[rbp + inTarget]); });
}

// Makes a constant in a temp from its UTF-16 units, written by instructions into the frame's
// constant room. For "abc" the header describes "abc" and rest describes "bc". The routine takes
// character 1 of the header, "a", into the temp, and a join then adds "bc". An empty constant
// generates just the address of its temp.
void cg_Generator::TextConstant(const std::u16string& inText)
{
    const int32_t temp = NextTemp();
    const auto length = int32_t(inText.size());
    Xbyak::Label made;
    if (length > 0) {
        // A buffer already in the temp means this code ran before in the same call, as in a loop,
        // and the text is kept instead of being built again.
        cmp(qword[rbp + temp + kTextBufferAt], 0);
        jne(made, T_NEAR);
        // The room holds two text headers and then the units with a closing zero, so it needs 2 *
        // kTextSize + 2 * (length + 1) bytes. fConstantRoom is not advanced here, so another
        // constant may overwrite these bytes once the temp is made.
        const int32_t header = fConstantRoom, rest = fConstantRoom + kTextSize, units = fConstantRoom + 2 * kTextSize;
        for (int32_t u = 0; u <= length; ++u)
            mov(word[rbp + units + 2 * u], u < length ? uint16_t(inText[size_t(u)]) : uint16_t(0));
        for (const auto& [at, skip] : {std::pair{header, 0}, std::pair{rest, 1}}) {
            mov(dword[rbp + at + kTextLengthAt], length - skip);
            lea(rax, qword[rbp + units + 2 * skip]);
            mov(qword[rbp + at + kTextBufferAt], rax);
            mov(dword[rbp + at + kTextCapacityAt], length - skip);
            mov(dword[rbp + at + kTextTagAt], 0);
        }
        CallRoutine(
            kSlot_CharacterOfText, [&] { mov(edx, 1); },
            [&] {
                lea(r8, qword[rbp + header]);
                lea(r9, qword[rbp + temp]);
            });
        if (length > 1)
            CallRoutine(
                kSlot_JoinTexts, [&] { lea(rdx, qword[rbp + rest]); },
                [&] {
                    lea(r8, qword[rbp + temp]);
                    lea(r9, qword[rbp + temp]);
                });
    }
    L(made);
    lea(rax, qword[rbp + temp]);
}

// Changes a character of the caller's own text, in the parameter's cell. fStep is the parameter,
// fBound the position and fValue the new character. Position and value are computed before any
// check, so their effects happen even when the parameter turns out to be absent.
void cg_Generator::ParameterCharacter(const Stmt& inStmt)
{
    NeedsCells();
    const Expr& parameter = *inStmt.fStep;
    if (parameter.fKind != Expr::Kind::kParam || parameter.fType != z8c::Type::kText || parameter.fValue < 1 ||
        parameter.fValue > int32_t(fMethod.fParameters.size()))
        throw cg_Refusal{fLine, "a character of a parameter that holds no text"};
    Value(*inStmt.fBound);
    Convert(inStmt.fBound->fType, z8c::Type::kLong);
    push(rax);
    ++fDepth;
    TextValue(*inStmt.fValue);
    pop(rcx);
    --fDepth;
    Xbyak::Label absent, notText, refused, done;
    cmp(dword[rbp + kCountAt], parameter.fValue);
    jl(absent, T_NEAR);
    mov(rdx, qword[rbp + kFirstParameterAt + 8 * (parameter.fValue - 1)]);
    test(rdx, rdx);
    jz(absent, T_NEAR);
    cmp(byte[rdx], kUnicodeTextKind);
    jne(notText, T_NEAR);
    add(rdx, kCVPayload);
    test(ecx, ecx);
    jle(refused, T_NEAR);
    cmp(ecx, dword[rdx + kTextLengthAt]);
    jg(refused, T_NEAR);
    cmp(dword[rax + kTextLengthAt], 0);
    jle(refused, T_NEAR);
    // The target moves to r9 before the call is set up, because the position is loaded into edx
    // and would destroy the address in rdx.
    mov(r9, rdx);
    CallRoutine(
        kSlot_SetCharacter, [&] { mov(edx, ecx); }, [&] { mov(r8, rax); });
    jmp(done, T_NEAR);
    L(absent);
    RaiseLanguageError(kParameterOutsideError);
    jmp(done, T_NEAR);
    L(notText);
    RaiseLanguageError(kNotATextError);
    jmp(done, T_NEAR);
    L(refused);
    RaiseLanguageError(kIndexOutOfRangeError);
    L(done);
}

// Leaves the kind check to the runtime, which gets the target's address in rax and the position
// and value as cells. The target is a parameter's cell, or a local of any kind. With such a local,
// fLocal is 0 when it is the method's own and otherwise the number of the parameter that must have
// been passed.
void cg_Generator::CellCharacter(const Stmt& inStmt)
{
    NeedsCells();
    const Expr& parameter = *inStmt.fStep;
    const bool copy = parameter.fKind == Expr::Kind::kAnyLocal;
    if (copy ? LocalType(parameter.fValue) != z8c::Type::kAny
             : parameter.fKind != Expr::Kind::kParam || parameter.fValue != inStmt.fLocal)
        throw cg_Refusal{fLine, "a character of something other than a parameter or a local of any kind"};
    const int32_t position = CellAt(fNextCell++);
    const int32_t value = CellAt(fNextCell++);
    LongIntoCell(*inStmt.fBound, position);
    ValueIntoCell(*inStmt.fValue, value, true);
    const int32_t number = inStmt.fLocal;
    if (copy && number == 0) {
        // A local of any kind of the method's own.
        lea(rax, qword[rbp + LocalAt(parameter.fValue)]);
        PointerCall(kSpecial_AssignCellCharacter, 0, value, position);
        return;
    }
    if (number < 1 || number > int32_t(fMethod.fParameters.size()))
        throw cg_Refusal{fLine, "parameter $" + std::to_string(number) + " is not declared"};
    Xbyak::Label absent, done;
    // This holds for a local tied to a parameter as well. The local's address exists in any case,
    // but a parameter the caller left out must still raise the error.
    cmp(dword[rbp + kCountAt], number);
    jl(absent, T_NEAR);
    if (copy) {
        lea(rax, qword[rbp + LocalAt(parameter.fValue)]);
    } else {
        mov(rax, qword[rbp + kFirstParameterAt + 8 * (number - 1)]);
        test(rax, rax);
        jz(absent, T_NEAR);
    }
    PointerCall(kSpecial_AssignCellCharacter, 0, value, position);
    jmp(done, T_NEAR);
    L(absent);
    RaiseLanguageError(kParameterOutsideError);
    L(done);
}

// Here fBound is the element's index and fStep the position of the character, unlike
// ParameterCharacter, where fBound is the position. All three values are computed before the
// element's address, so that nothing evaluated later can make that address stale.
void cg_Generator::AssignElementCharacter(const Stmt& inStmt)
{
    if (ArrayType(inStmt.fLocal) != z8c::Type::kText || IsBooleanArray(inStmt.fLocal)) {
        CharacterOfElementOfNoText(inStmt);
        return;
    }
    Value(*inStmt.fBound);
    Convert(inStmt.fBound->fType, z8c::Type::kLong);
    push(rax);
    ++fDepth;
    Value(*inStmt.fStep);
    Convert(inStmt.fStep->fType, z8c::Type::kLong);
    push(rax);
    ++fDepth;
    TextValue(*inStmt.fValue);
    push(rax);
    ++fDepth;
    // After three pushes the value's address is at rsp, the position at rsp + 8 and the index at
    // rsp + 16. The index is read in place, then the first two are popped and the third is dropped
    // by the add.
    mov(eax, dword[rsp + 16]);
    ElementAddressOfIndex(inStmt.fLocal);
    pop(r8);
    pop(rcx);
    add(rsp, 8);
    fDepth -= 3;
    Xbyak::Label refused, done;
    // With no element address the statement ends here, and no character error is raised on top.
    test(rax, rax);
    jz(done, T_NEAR);
    test(ecx, ecx);
    jle(refused, T_NEAR);
    cmp(ecx, dword[rax + kTextLengthAt]);
    jg(refused, T_NEAR);
    cmp(dword[r8 + kTextLengthAt], 0);
    jle(refused, T_NEAR);
    CallRoutine(
        kSlot_SetCharacter, [&] { mov(edx, ecx); }, [&] { mov(r9, rax); });
    jmp(done, T_NEAR);
    L(refused);
    RaiseLanguageError(kIndexOutOfRangeError);
    L(done);
}

// The array holds no texts, so the assignment can end in no change. Index, position and value are
// still computed in the usual order for their effects, the last two being dropped. The error for a
// value that is no text is raised just when the element exists.
void cg_Generator::CharacterOfElementOfNoText(const Stmt& inStmt)
{
    Value(*inStmt.fBound);
    Convert(inStmt.fBound->fType, z8c::Type::kLong);
    push(rax);
    ++fDepth;
    Value(*inStmt.fStep);
    const int32_t value = CellAt(fNextCell++);
    ValueIntoCell(*inStmt.fValue, value, true);
    pop(rax);
    --fDepth;
    ElementAddressOfIndex(inStmt.fLocal);
    Xbyak::Label done;
    test(rax, rax);
    jz(done, T_NEAR);
    RaiseLanguageError(kNotATextError);
    L(done);
}

// Fills a cell of this frame with a text, kind bytes included, so that the runtime can take it as
// an operand. The payload's place goes into fTextCells. fLastCallCell is cleared first, so
// whatever it holds after TextValue was set while this expression was generated.
void cg_Generator::TextIntoCell(const Expr& inExpr, int32_t inCell)
{
    fTextCells.push_back(inCell + kCVPayload);
    fLastCallCell = 0;
    TextValue(inExpr);
    mov(byte[rbp + inCell], kUnicodeTextKind);
    mov(byte[rbp + inCell + 1], kCellWithoutHeader);
    CallRoutine(
        kSlot_AssignText, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell + kCVPayload]); });
    // A result never assigned, or a parameter not passed, goes on
    // undefined (its text is empty).
    UndefinedResultIntoCell(inExpr, inCell);
    if (inExpr.fKind == Expr::Kind::kParam && inExpr.fValue >= 1 &&
        inExpr.fValue <= int32_t(fMethod.fParameters.size())) {
        Xbyak::Label passed;
        JumpIfPassed(inExpr.fValue, passed);
        // Just the kind byte changes. The payload keeps the empty text that TextValue gave for the
        // absent parameter.
        mov(byte[rbp + inCell], kUndefinedKind);
        L(passed);
    }
}

// Leaves 1 or 0 in eax by having the runtime's operator compare two cells. Three cells in a row
// are reserved before the operands are generated, so a comparison or call nested in an operand
// takes later ones.
void cg_Generator::CompareTexts(const Expr& inExpr)
{
    const int32_t result = fNextCell;
    fNextCell += 3;
    TextIntoCell(*inExpr.fLeft, CellAt(result + 1));
    TextIntoCell(*inExpr.fRight, CellAt(result + 2));
    mov(byte[rbp + CellAt(result)], kUndefinedKind);
    mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
    // The operand block: result, left, right, operator.
    uint8_t op = 0;
    switch (inExpr.fOp) {
        case Expr::Op::kLess:
            op = 4;
            break;
        case Expr::Op::kGreater:
            op = 5;
            break;
        case Expr::Op::kEqual:
            op = 6;
            break;
        case Expr::Op::kNotEqual:
            op = 7;
            break;
        case Expr::Op::kLessEqual:
            op = 11;
            break;
        case Expr::Op::kGreaterEqual:
            op = 12;
            break;
        default:
            throw cg_Refusal{fLine, "texts with an operator other than + and the comparisons"};
    }
    // The block is pushed from its end, because the stack grows downwards: the operator goes first
    // and the result's address last, which puts the result at the lowest address.
    SpecialOperation(kSpecial_AnyOperator, [&] {
        push(op);
        lea(rax, qword[rbp + CellAt(result + 2)]);
        push(rax);
        lea(rax, qword[rbp + CellAt(result + 1)]);
        push(rax);
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
    });
    LeaveIfAborted();
    Xbyak::Label other, read;
    lea(rcx, qword[rbp + CellAt(result)]);
    // A result that is no Boolean, such as one left undefined, jumps to other and counts as false.
    BooleanOfCell(other);
    jmp(read, T_NEAR);
    L(other);
    xor_(eax, eax);
    L(read);
}

}   // namespace z8c::codegen

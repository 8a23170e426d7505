// The code generator's entry: the expression constructors, the method's
// frame laid out, its entry and exits, the values read and stored through
// value cells, and GenerateMethod, which runs the generator twice (once to
// learn what the entry clears) and writes the block's parameter words.
#include "compiler/z8c/Z8CCodeGen.h"

#include <algorithm>
#include <cstring>

#include "compiler/z8c/detail/Z8CCodeGenPrivate.h"

namespace z8c {

std::unique_ptr<Expr> Expr::Const(int32_t inValue)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kConst;
    e->fValue = inValue;
    return e;
}

std::unique_ptr<Expr> Expr::RealConst(double inValue)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kConst;
    e->fType = Type::kReal;
    e->fReal = inValue;
    return e;
}

std::unique_ptr<Expr> Expr::TextConst(std::u16string inText)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kTextConst;
    e->fType = Type::kText;
    e->fText = std::move(inText);
    return e;
}

std::unique_ptr<Expr> Expr::TextRoutine(uint32_t inSlot, std::unique_ptr<Expr> inText)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kTextRoutine;
    e->fType = Type::kLong;
    e->fValue = int32_t(inSlot);
    e->fLeft = std::move(inText);
    return e;
}

std::unique_ptr<Expr> Expr::Local(int32_t inIndex, Type inType)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kLocal;
    e->fType = inType;
    e->fValue = inIndex;
    return e;
}

std::unique_ptr<Expr> Expr::Param(int32_t inNumber, Type inType)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kParam;
    e->fType = inType;
    e->fValue = inNumber;
    return e;
}

std::unique_ptr<Expr> Expr::Binary(Op inOp, std::unique_ptr<Expr> inLeft, std::unique_ptr<Expr> inRight)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kBinary;
    e->fOp = inOp;
    const bool comparison = inOp >= Op::kLess;
    if ((inOp == Op::kAdd || comparison) && inLeft->fType == Type::kText && inRight->fType == Type::kText) {
        // Joined, or compared (a Boolean).
        e->fType = comparison ? Type::kLong : Type::kText;
        e->fBoolean = comparison;
        e->fLeft = std::move(inLeft);
        e->fRight = std::move(inRight);
        return e;
    }
    // The modulo of two longints is a longint, as the interpreter gives it
    // (worked out in reals all the same).
    const bool real = inOp == Op::kDiv || inLeft->fType == Type::kReal || inRight->fType == Type::kReal;
    e->fType = comparison || !real ? Type::kLong : Type::kReal;
    e->fBoolean = comparison || inOp == Op::kAnd || inOp == Op::kOr;
    e->fLeft = std::move(inLeft);
    e->fRight = std::move(inRight);
    return e;
}

std::unique_ptr<Expr> Expr::Command(int16_t inCommand, std::vector<std::unique_ptr<Expr>> inArgs, bool inBooleanResult)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kCommand;
    e->fType = inBooleanResult ? Type::kLong : Type::kReal;
    e->fBoolean = inBooleanResult;
    e->fMethod = uint32_t(uint16_t(inCommand));
    e->fArgs = std::move(inArgs);
    return e;
}

std::unique_ptr<Expr> Expr::Call(uint32_t inMethod, std::vector<std::unique_ptr<Expr>> inArgs, Type inType,
                                 std::vector<Type> inParamTypes)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kCall;
    e->fType = inType;
    e->fMethod = inMethod;
    e->fArgs = std::move(inArgs);
    e->fParamTypes = std::move(inParamTypes);
    return e;
}

namespace codegen {

bool cg_Generator::NothingToClear() const
{
    return fTextSlots.empty() && fReleasedCells.empty() &&
           std::none_of(fMethod.fLocals.begin(), fMethod.fLocals.end(),
                        [](z8c::Type inType) { return inType == z8c::Type::kObject; });
}

void cg_Generator::LayOutFrame()
{
    for (const Stmt& s : fMethod.fBody)
        CountCalls(s);
    // A number result that nothing reads back is not kept.
    if (fMethod.fResultLocal >= 0)
        for (const Stmt& s : fMethod.fBody)
            fResultRead = fResultRead || ReadsLocal(s, fMethod.fResultLocal);
    // Locals take 8 bytes, texts a text slot; then the texts the
    // expressions make, the room where a text constant is built, and
    // the value cells.
    int32_t at = kRecord;
    int32_t released = 0;
    for (const z8c::Type type : fMethod.fLocals) {
        // An object local is a value cell.
        const bool cell = type == z8c::Type::kObject || type == z8c::Type::kPointer || type == z8c::Type::kAny;
        at -= type == z8c::Type::kText ? kTextSize : cell ? kCellSize : 8;
        fLocalOffsets.push_back(at);
        if (type == z8c::Type::kText)
            fTextSlots.push_back(at);
        if (cell) {
            fReleasedCells.push_back(at);
            ++released;
        }
    }
    for (size_t a = 0; a < fMethod.fArrays.size(); ++a) {
        at -= kCellSize;
        fArrayOffsets.push_back(at);
        fReleasedCells.push_back(at);
        ++released;
    }
    released += fObjectCells;
    fReleasedRoom = released;
    if (released > 0) {
        at -= (4 + 4 * released + 7) / 8 * 8;
        fDisposalList = at;
    }
    for (int32_t t = 0; t < fTextTemps; ++t) {
        at -= kTextSize;
        fTempOffsets.push_back(at);
        fTextSlots.push_back(at);
    }
    if (fLongestConstant > 0) {
        at -= (2 * (fLongestConstant + 1) + 7) / 8 * 8 + 2 * kTextSize;
        fConstantRoom = at;
    }
    if (fLongestName > 0) {
        at -= (fLongestName + 1 + 7) / 8 * 8;
        fNameRoom = at;
    }
    if (fHasFaultSave) {
        at -= 8;
        fFaultSaveAt = at;
    }
    fCellsBase = at - kCellSize * fCallSites;
    int32_t frame = -fCellsBase - kSavedBytes;
    // After the frame pointer rsp is on the 16-byte boundary: the saved
    // registers and the frame keep it there.
    frame = (kSavedBytes + frame + 15) / 16 * 16 - kSavedBytes;
    fFrameSize = frame;
}

void cg_Generator::EnterMethod(Xbyak::Label& inLogged, Xbyak::Label* inFramed)
{
    push(rbp);
    mov(rbp, rsp);
    push(rbx);
    // r12 and r13 hold the runtime's and the process's globals already:
    // the caller's, or those the glue that calls from the runtime sets.
    sub(rsp, kSavedBytes - 8 + fFrameSize);
    if (inFramed != nullptr)
        L(*inFramed);
    // The stack check: the stack used (the frame, and the stack from
    // its start down to here) against the limit, inline; past it, the
    // runtime's check raises the overflow and gives 1. While the
    // process writes the debug log, every method goes to the runtime's
    // check, which then gives 2 when the stack fits: the method opens
    // its frame for the log, out of the way of the usual path.
    // Inline, the usual case: a start above here and a use within a
    // limit that is set; the others out of the way.
    Xbyak::Label& stackFits = NewLabel();
    Xbyak::Label& stackOther = NewLabel();
    mov(rax, qword[r13 + z8c_block::kPG_StackStart]);
    sub(rax, rsp);
    jb(stackOther, T_NEAR);
    add(rax, fFrameSize);
    cmp(rax, qword[r13 + z8c_block::kPG_StackLimit]);
    ja(stackOther, T_NEAR);
    Cold([this, &stackOther, &stackFits, &inLogged] {
        L(stackOther);
        mov(rdx, qword[r13 + z8c_block::kPG_StackLimit]);
        test(rdx, rdx);
        jz(stackFits, T_NEAR);   // no limit
        mov(rax, qword[r13 + z8c_block::kPG_StackStart]);
        xor_(ecx, ecx);
        sub(rax, rsp);
        cmovb(rax, rcx);   // a start below here counts nothing
        add(rax, fFrameSize);
        cmp(rax, rdx);
        jbe(stackFits, T_NEAR);
        CallRoutine(kSlot_StackCheck, [this] { mov(edx, fFrameSize); });
        cmp(eax, 1);
        je(fLeaveWithoutChain, T_NEAR);
        if (fMethod.fOpensFrame) {
            test(eax, eax);
            jnz(inLogged, T_NEAR);
        }
        jmp(stackFits, T_NEAR);
    });
    L(stackFits);
}

void cg_Generator::EnterCallChain()
{
    mov(r14, qword[r13 + z8c_block::kPG_CallChain]);
    mov(rax, qword[r14]);
    mov(qword[rbp + kRecordPrevious], rax);
    lea(rax, qword[rbp + kRecordMethodNumber]);
    mov(qword[rbp + kRecordDescriptor], rax);
    mov(dword[rbp + kRecordMethodNumber], fMethod.fNumber);
    mov(dword[rbp + kRecordLine], 0);
    lea(rax, qword[rbp + kRecord]);
    mov(qword[r14], rax);
    for (int32_t l = 0; l < int32_t(fMethod.fLocals.size()); ++l)
        if (fMethod.fLocals[size_t(l)] != z8c::Type::kObject && fMethod.fLocals[size_t(l)] != z8c::Type::kPointer &&
            fMethod.fLocals[size_t(l)] != z8c::Type::kAny && (l != fMethod.fResultLocal || fResultRead))
            mov(qword[rbp + LocalAt(l)], 0);
}

void cg_Generator::LeaveMethod()
{
    L(fLeave);
    // The way out of a loop or an expression stopped: the frame as it
    // was at entry, then the method's texts released (with nothing to
    // release, the registers are restored from the frame pointer).
    if (!fTextSlots.empty() || !fReleasedCells.empty() || (fMethod.fOpensFrame && fMethod.fPointedLocals)) {
        mov(rsp, rbp);
        sub(rsp, kSavedBytes + fFrameSize);
    }
    fDepth = 0;
    for (const int32_t slot : fTextSlots)
        CallRoutine(
            kSlot_DisposeText, [] {}, [&] { lea(r8, qword[rbp + slot]); });
    if (int32_t(fReleasedCells.size()) > fReleasedRoom)
        throw cg_Refusal{fLine, "more value cells to release than the frame has room for"};
    if (!fReleasedCells.empty()) {
        // The disposal list: no handles, then the value cells that
        // may hold arrays and objects.
        mov(word[rbp + fDisposalList], 0);
        mov(word[rbp + fDisposalList + 2], uint16_t(fReleasedCells.size()));
        for (size_t a = 0; a < fReleasedCells.size(); ++a)
            mov(dword[rbp + fDisposalList + 4 + 4 * int32_t(a)], uint32_t(fReleasedCells[a]));
        CallRoutine(
            kSlot_Disposal, [&] { mov(rdx, rbp); }, [&] { lea(r8, qword[rbp + fDisposalList]); });
    }
    // A frame the debug log alone opened closes as the method returns
    // (the runtime has it return through the closing).
    if (fMethod.fOpensFrame && fMethod.fPointedLocals)
        FrameCall(kSpecial_CloseLocals);
    // A number result left in xmm0 goes out as it is when nothing is
    // released on the way (else the caller reads the cell).
    const bool releases =
        !fTextSlots.empty() || !fReleasedCells.empty() || (fMethod.fOpensFrame && fMethod.fPointedLocals);
    xor_(edx, edx);
    if (!releases)
        L(fLeaveWithResult);
    mov(rax, qword[rbp + kRecordPrevious]);
    mov(qword[r14], rax);
    xor_(eax, eax);
    mov(rbx, qword[rbp - 8]);
    leave();
    ret();
    L(fLeaveWithoutChain);
    xor_(edx, edx);
    xor_(eax, eax);
    mov(rbx, qword[rbp - 8]);
    leave();
    ret();
    if (releases) {
        L(fLeaveWithResult);
        xor_(edx, edx);
        jmp(fLeave, T_NEAR);
    }
}

void cg_Generator::ClearCells()
{
    if (!fTextSlots.empty() || !fReleasedCells.empty())
        xor_(eax, eax);
    for (const int32_t cell : fReleasedCells) {
        mov(qword[rbp + cell], rax);
        mov(qword[rbp + cell + 8], rax);
        mov(byte[rbp + cell], kUndefinedKind);
    }
    for (int32_t l = 0; l < int32_t(fMethod.fLocals.size()); ++l)
        if (fMethod.fLocals[size_t(l)] == z8c::Type::kObject)
            mov(byte[rbp + LocalAt(l)], kObjectKind);
    for (const int32_t slot : fTextSlots) {
        mov(qword[rbp + slot], rax);
        mov(qword[rbp + slot + 8], rax);
        mov(dword[rbp + slot + 16], eax);
    }
}

void cg_Generator::CellsOfValues()
{
    // Below the frame, which the code's pushes then go below: the room of
    // the cells keeps the stack on its 16-byte boundary.
    const auto count = int32_t(fMethod.fParameters.size());
    sub(rsp, (kCellSize * count + 15) / 16 * 16);
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t cell = kCellSize * (n - 1);
        Xbyak::Label real, made;
        movsd(xmm0, qword[rbp + ValueAt(n)]);
        bt(dword[rbp + kCountAt + 4], uint8_t(n - 1));
        jc(real, T_NEAR);
        cvttsd2si(eax, xmm0);
        mov(word[rsp + cell], KindWord(kLongintKind));
        mov(dword[rsp + cell + 2], eax);
        jmp(made, T_NEAR);
        L(real);
        mov(word[rsp + cell], KindWord(kRealKind));
        movsd(qword[rsp + cell + 2], xmm0);
        L(made);
        lea(rax, qword[rsp + cell]);
        mov(qword[rbp + ValueAt(n)], rax);
    }
    mov(qword[rbp + kCountAt], count);
}

void cg_Generator::Body()
{
    for (size_t i = 0; i < fMethod.fBody.size(); ++i) {
        fTailNext = i + 1 == fMethod.fBody.size();
        Statement(fMethod.fBody[i]);
    }
}

void cg_Generator::Generate()
{
    LayOutFrame();
    // A call that passes values, with as many as the method has parameters,
    // goes to the code for values.
    Xbyak::Label& valueEntry = fValueEntry;
    const bool values = TakesValues(fMethod);
    if (values) {
        cmp(dword[rsp + 8], int32_t(kValueCall | uint32_t(fMethod.fParameters.size())));
        je(valueEntry, T_NEAR);
    }
    Xbyak::Label& logged = NewLabel();
    Xbyak::Label framed;
    EnterMethod(logged, &framed);
    EnterCallChain();
    // The texts are cleared by code placed after the body, once every
    // text cell of the call sites is known.
    Xbyak::Label clearTexts, cleared;
    if (!fNothingToClear)
        jmp(clearTexts, T_NEAR);
    L(cleared);
    // The frame of the locals pointers point to, or the one the debug
    // log names: the interpreter's frame of this run when this is its
    // first method, else one of its own.
    Xbyak::Label frameOpened;
    if (fMethod.fOpensFrame && fMethod.fPointedLocals)
        FrameCall(kSpecial_OpenLocals);
    L(frameOpened);

    const int32_t cells = fNextCell, temps = fNextTemp;
    const uint32_t sites = fVariableSites;
    const size_t released = fReleasedCells.size(), textCells = fTextCells.size();
    Body();
    // The way out follows the code for values, which comes next.
    if (values)
        jmp(fLeave, T_NEAR);
    Xbyak::Label valueClear, valueCleared;
    Xbyak::Label& loggedValues = NewLabel();
    if (values && fWithValueBody) {
        // The code for values: the same statements in the same frame, with
        // the same cells, texts and variable sites at each place; only the
        // parameters are read otherwise.
        L(valueEntry);
        const int32_t cellsAfter = fNextCell, tempsAfter = fNextTemp;
        const uint32_t sitesAfter = fVariableSites;
        fNextCell = cells;
        fNextTemp = temps;
        fVariableSites = sites;
        fLastCallCell = 0;
        fDepth = 0;
        fValueBody = true;
        // Locals that pointers point to live in the interpreter's frame,
        // which names the caller's cells.
        if (fMethod.fOpensFrame && fMethod.fPointedLocals)
            NeedsCells();
        EnterMethod(loggedValues);
        EnterCallChain();
        if (!fNothingToClear)
            jmp(valueClear, T_NEAR);
        L(valueCleared);
        Body();
        fValueBody = false;
        if (fNextCell != cellsAfter || fNextTemp != tempsAfter || fVariableSites != sitesAfter)
            throw cg_Refusal{fLine, "the code for values took other cells than the code for cells"};
        // Both ways named the same cells: each is released once.
        auto once = [](std::vector<int32_t>& ioList, size_t inFirst) {
            std::vector<int32_t> kept(ioList.begin(), ioList.begin() + std::ptrdiff_t(inFirst));
            for (size_t i = inFirst; i < ioList.size(); ++i)
                if (std::find(kept.begin(), kept.end(), ioList[i]) == kept.end())
                    kept.push_back(ioList[i]);
            ioList = std::move(kept);
        };
        once(fReleasedCells, released);
        once(fTextCells, textCells);
    } else if (values) {
        // No code for values: cells made of them, then the code for cells.
        L(valueEntry);
        push(rbp);
        mov(rbp, rsp);
        push(rbx);
        sub(rsp, kSavedBytes - 8 + fFrameSize);
        CellsOfValues();
        jmp(framed, T_NEAR);
    }
    fTextSlots.insert(fTextSlots.end(), fTextCells.begin(), fTextCells.end());

    if (fNothingToClear && !NothingToClear())
        throw cg_Refusal{fLine, "a method whose cells to clear changed between its generations"};
    LeaveMethod();

    L(clearTexts);
    // Not made yet: undefined cells that hold nothing; an object local
    // holds no object until assigned one, as a declared one does.
    ClearCells();
    jmp(cleared, T_NEAR);
    if (values && fWithValueBody) {
        L(valueClear);
        ClearCells();
        jmp(valueCleared, T_NEAR);
        // While the process writes the debug log, the log's frame copies
        // the parameters' cells: the values made cells, then the start of
        // the code for cells under the log.
        if (fMethod.fOpensFrame) {
            L(loggedValues);
            CellsOfValues();
            jmp(logged, T_NEAR);
        }
    }

    // The method's start while the process writes the debug log: into
    // the call chain, its cells and texts cleared, then its frame
    // opened (a method whose locals pointers point to opens it anyway).
    if (fMethod.fOpensFrame) {
        fDepth = 0;
        L(logged);
        EnterCallChain();
        ClearCells();
        if (fMethod.fPointedLocals) {
            jmp(cleared, T_NEAR);
        } else {
            FrameCall(kSpecial_OpenLocals);
            jmp(frameOpened, T_NEAR);
        }
    }
    // The code out of the usual path (which may place more of its own).
    for (size_t c = 0; c < fCold.size(); ++c) {
        const std::function<void()> code = fCold[c];
        code();
    }
    if (fUsesTolerance) {
        // As the operand of an instruction never run (a move of it into
        // rax), so that the code reads as instructions to its end, on an
        // 8-byte boundary.
        align(8);
        nop(6);
        db(0x48);
        db(0xB8);
        L(fTolerance);
        uint64_t bits = 0;
        std::memcpy(&bits, &kGreatestTolerance, sizeof bits);
        dq(bits);
    }
}

int32_t cg_Generator::NextTemp()
{
    if (fNextTemp >= int32_t(fTempOffsets.size()))
        throw cg_Refusal{fLine, "a text in a place the frame has no room for"};
    return fTempOffsets[size_t(fNextTemp++)];
}

void cg_Generator::CountCalls(const Stmt& inStmt)
{
    // An array's declaration: its result and size cells. A member set:
    // its name and value cells.
    if (inStmt.fKind == Stmt::Kind::kDeclareArray || inStmt.fKind == Stmt::Kind::kAssignMember)
        fCallSites += 2;
    // An assignment to a local of any kind: the cell of its value.
    if (inStmt.fKind == Stmt::Kind::kAssignLocal && inStmt.fLocal >= 0 &&
        inStmt.fLocal < int32_t(fMethod.fLocals.size()) && fMethod.fLocals[size_t(inStmt.fLocal)] == z8c::Type::kAny) {
        ++fCallSites;
        ++fObjectCells;
    }
    // A result of any kind: the cell of its value.
    if (inStmt.fKind == Stmt::Kind::kAssignResult && fMethod.fResult == z8c::Type::kAny) {
        ++fCallSites;
        ++fObjectCells;
    }
    // A character assigned to an element of an array that holds no
    // texts: the cell of its value, as for a variable.
    const bool characterOfNoText = (inStmt.fKind == Stmt::Kind::kAssignElement && inStmt.fStep &&
                                    (ArrayType(inStmt.fLocal) != z8c::Type::kText || IsBooleanArray(inStmt.fLocal))) ||
                                   inStmt.fKind == Stmt::Kind::kRaiseAfter ||
                                   inStmt.fKind == Stmt::Kind::kAssignCellCharacter;
    // A For counting over a local of any kind: the cells of its start
    // and of its value.
    if (inStmt.fKind == Stmt::Kind::kFor && inStmt.fLocal >= 0 && inStmt.fLocal < int32_t(fMethod.fLocals.size()) &&
        fMethod.fLocals[size_t(inStmt.fLocal)] == z8c::Type::kAny)
        fCallSites += 2;
    // A character assigned to what a parameter holds: the cell of its
    // position too.
    if (inStmt.fKind == Stmt::Kind::kAssignCellCharacter)
        ++fCallSites;
    // An assignment to a variable or a field: its value cell (and an
    // element's index cell, counted with the variable). An iterator
    // made: the cells of its bounds.
    if (inStmt.fKind == Stmt::Kind::kAssignVariable || inStmt.fKind == Stmt::Kind::kAssignField ||
        inStmt.fKind == Stmt::Kind::kAssignThrough || inStmt.fKind == Stmt::Kind::kAssignParameter || characterOfNoText)
        ++fCallSites;
    if (inStmt.fKind == Stmt::Kind::kIterate)
        fCallSites += 2;
    if ((inStmt.fKind == Stmt::Kind::kAssignThrough || inStmt.fKind == Stmt::Kind::kAssignVariable) && inStmt.fStep)
        ++fCallSites;
    if (inStmt.fKind == Stmt::Kind::kAssignThrough && inStmt.fIndex2)
        ++fCallSites;
    CountCalls(inStmt.fIndex2.get());
    // A loop condition the runtime may fail: the cell that keeps the
    // condition around it (EnterLoopCondition).
    if ((inStmt.fKind == Stmt::Kind::kWhile || inStmt.fKind == Stmt::Kind::kRepeat) && inStmt.fValue &&
        ConditionMayFail(*inStmt.fValue))
        ++fCallSites;
    // A value of any kind or an object put in a cell of its own.
    if ((inStmt.fKind == Stmt::Kind::kAssignVariable || inStmt.fKind == Stmt::Kind::kAssignMember ||
         inStmt.fKind == Stmt::Kind::kAssignField || inStmt.fKind == Stmt::Kind::kAssignThrough ||
         inStmt.fKind == Stmt::Kind::kAssignParameter || characterOfNoText) &&
        inStmt.fValue &&
        (inStmt.fValue->fAnyValue || inStmt.fValue->fType == z8c::Type::kObject ||
         inStmt.fValue->fType == z8c::Type::kPointer))
        ++fObjectCells;
    CountCalls(inStmt.fValue.get());
    CountCalls(inStmt.fBound.get());
    CountCalls(inStmt.fStep.get());
    for (const Stmt& s : inStmt.fThen)
        CountCalls(s);
    for (const Stmt& s : inStmt.fElse)
        CountCalls(s);
}

void cg_Generator::CountCalls(const Expr* inExpr)
{
    if (inExpr == nullptr)
        return;
    if (inExpr->fKind == Expr::Kind::kTextConst) {
        ++fTextTemps;
        fLongestConstant = std::max(fLongestConstant, int32_t(inExpr->fText.size()));
    }
    if (inExpr->fKind == Expr::Kind::kBinary && inExpr->fType == z8c::Type::kText)
        ++fTextTemps;
    // A character reference: its character and the empty text it reads
    // as after an index error.
    if (inExpr->fKind == Expr::Kind::kCharacter)
        fTextTemps += 2;
    // A character assigned: the copy of the text, and its value.
    if (inExpr->fKind == Expr::Kind::kWithCharacter) {
        ++fTextTemps;
        for (const auto& a : inExpr->fArgs)
            CountCalls(a.get());
    }
    if ((inExpr->fKind == Expr::Kind::kParam || inExpr->fKind == Expr::Kind::kElement) &&
        inExpr->fType == z8c::Type::kText)
        ++fTextTemps;
    // A member read: the cell of its name, and its result (released
    // on the way out). A command giving an object: its result cell.
    if (inExpr->fKind == Expr::Kind::kMember) {
        fCallSites += 2;
        ++fObjectCells;
    }
    // A variable read: the cell of its index, its result and its name.
    if (inExpr->fKind == Expr::Kind::kDateConst || inExpr->fKind == Expr::Kind::kNextItem)
        ++fCallSites;
    // An operator the runtime applies: its result, its sides and the
    // result taken as a type (the result and the sides of any kind
    // released on the way out, and the result taken).
    if (inExpr->fKind == Expr::Kind::kAnyOperation) {
        fCallSites += 4;
        fObjectCells += 4;
    }
    if (inExpr->fKind == Expr::Kind::kVariable || inExpr->fKind == Expr::Kind::kField ||
        inExpr->fKind == Expr::Kind::kPointerTo || inExpr->fKind == Expr::Kind::kDereference ||
        inExpr->fKind == Expr::Kind::kAnyLocal) {
        // An element of two dimensions: the cell of its second index.
        const bool second = (inExpr->fKind == Expr::Kind::kVariable && inExpr->fRight) ||
                            ((inExpr->fKind == Expr::Kind::kPointerTo || inExpr->fKind == Expr::Kind::kDereference) &&
                             !inExpr->fArgs.empty());
        fCallSites += second ? 3 : 2;
        if (inExpr->fKind == Expr::Kind::kPointerTo || inExpr->fKind == Expr::Kind::kDereference)
            for (const auto& a : inExpr->fArgs)
                CountCalls(a.get());
        ++fObjectCells;
        fLongestName = std::max(fLongestName, int32_t(inExpr->fName.size()));
    }
    // A method's Boolean result too: its callee may leave a value of
    // another kind in the cell.
    if ((inExpr->fKind == Expr::Kind::kCommand || inExpr->fKind == Expr::Kind::kCall) &&
        (inExpr->fType == z8c::Type::kObject || inExpr->fAnyValue ||
         (inExpr->fKind == Expr::Kind::kCall && inExpr->fBoolean)))
        ++fObjectCells;
    if (inExpr->fKind == Expr::Kind::kCommand || inExpr->fKind == Expr::Kind::kCall)
        for (const auto& a : inExpr->fArgs)
            if (a->fType == z8c::Type::kObject || a->fType == z8c::Type::kPointer || a->fAnyValue)
                ++fObjectCells;
    // An object or pointer parameter not passed: a cell that holds none.
    if (inExpr->fKind == Expr::Kind::kParam &&
        (inExpr->fType == z8c::Type::kObject || inExpr->fType == z8c::Type::kPointer ||
         inExpr->fType == z8c::Type::kAny)) {
        ++fCallSites;
        ++fObjectCells;
    }
    // A comparison of texts: the cells of its two sides and its result.
    if (inExpr->fKind == Expr::Kind::kBinary && inExpr->fLeft && inExpr->fLeft->fType == z8c::Type::kText &&
        inExpr->fType != z8c::Type::kText)
        fCallSites += 3;
    // A dereferenced pointer handed to a command: the cell of its pointer.
    if (inExpr->fKind == Expr::Kind::kReference && inExpr->fValue == kHandedPointer) {
        ++fCallSites;
        ++fObjectCells;
    }
    // A method's call: its result and parameters, and where the caller's
    // fault flag waits while the callee runs.
    if (inExpr->fKind == Expr::Kind::kCall)
        ++fCallSites;
    if (inExpr->fKind == Expr::Kind::kCall || inExpr->fKind == Expr::Kind::kCommand) {
        fCallSites += int32_t(inExpr->fArgs.size()) + 1;
        for (const auto& a : inExpr->fArgs)
            CountCalls(a.get());
    }
    CountCalls(inExpr->fLeft.get());
    CountCalls(inExpr->fRight.get());
}

void cg_Generator::Convert(z8c::Type inFrom, z8c::Type inTo)
{
    if (inFrom == inTo)
        return;
    if (inFrom == z8c::Type::kText || inTo == z8c::Type::kText)
        throw cg_Refusal{fLine, "a text where a number is expected, or a number where a text is"};
    if (inTo == z8c::Type::kReal)
        cvtsi2sd(xmm0, eax);
    else
        RoundToLongint();
}

void cg_Generator::RoundToLongint()
{
    cvtsd2si(rax, xmm0);
    mov(eax, eax);
}

void cg_Generator::StoreCell(z8c::Type inType)
{
    mov(word[rcx], KindWord(inType == z8c::Type::kReal ? kRealKind : kLongintKind));
    if (inType == z8c::Type::kReal)
        movsd(qword[rcx + 2], xmm0);
    else
        mov(dword[rcx + 2], eax);
}

bool cg_Generator::HeldParameter(const Expr& inExpr) const
{
    return inExpr.fKind == Expr::Kind::kParam && !inExpr.fBoolean && !inExpr.fAnyValue &&
           inExpr.fType == z8c::Type::kReal && inExpr.fValue >= 1 &&
           size_t(inExpr.fValue) <= fMethod.fHeldParameters.size() &&
           fMethod.fHeldParameters[size_t(inExpr.fValue - 1)];
}

void cg_Generator::StoreNumberCell(const Expr& inExpr)
{
    if (!HeldParameter(inExpr)) {
        StoreCell(z8c::Type::kReal);
        return;
    }
    if (fValueBody) {
        // A longint the caller passed goes on a longint (the real in
        // xmm0 is its value).
        Xbyak::Label real, stored;
        bt(dword[rbp + kCountAt + 4], uint8_t(inExpr.fValue - 1));
        jc(real, T_NEAR);
        cvttsd2si(eax, xmm0);
        StoreCell(z8c::Type::kLong);
        jmp(stored, T_NEAR);
        L(real);
        StoreCell(z8c::Type::kReal);
        L(stored);
        return;
    }
    Xbyak::Label real, stored;
    cmp(dword[rbp + kCountAt], inExpr.fValue);
    jl(real, T_NEAR);
    mov(rdx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
    test(rdx, rdx);
    jz(real, T_NEAR);
    StoreLongintOrTime(real, stored);
    L(real);
    StoreCell(z8c::Type::kReal);
    L(stored);
}

void cg_Generator::StoreLongintOrTime(Xbyak::Label& inOther, Xbyak::Label& inStored)
{
    Xbyak::Label whole;
    cmp(byte[rdx], kLongintKind);
    je(whole, T_NEAR);
    cmp(byte[rdx], kTimeKind);
    jne(inOther, T_NEAR);
    L(whole);
    mov(eax, dword[rdx + 2]);
    StoreCell(z8c::Type::kLong);
    mov(dl, byte[rdx]);
    mov(byte[rcx], dl);
    jmp(inStored, T_NEAR);
}

void cg_Generator::BeginRead()
{
    if (!fHasFaultSave)
        throw cg_Refusal{fLine, "a read without room for the fault flag"};
    fUsesFaultSave = true;
    mov(r11b, byte[r13 + z8c_block::kPG_Faulted]);
    mov(byte[rbp + fFaultSaveAt], r11b);
    mov(byte[r13 + z8c_block::kPG_Faulted], 0);
}

void cg_Generator::EndRead()
{
    LeaveIfFaulted();
    mov(r11b, byte[rbp + fFaultSaveAt]);
    or_(byte[r13 + z8c_block::kPG_Faulted], r11b);
}

void cg_Generator::StoreBooleanCell()
{
    mov(byte[rcx], kBooleanKind);
    mov(byte[rcx + 1], kCellWithoutHeader);
    mov(byte[rcx + 2], al);
}

void cg_Generator::ReadParameter(int32_t inNumber, z8c::Type inType, uint8_t inUndefined)
{
    if (fValueBody) {
        // Passed, a number: its real, converted as a cell of a longint or
        // a real is.
        movsd(xmm0, qword[rbp + ValueAt(inNumber)]);
        if (inType == z8c::Type::kLong)
            RoundToLongint();
        return;
    }
    Xbyak::Label& absent = NewLabel();
    Xbyak::Label& read = NewLabel();
    cmp(dword[rbp + kCountAt], inNumber);
    jl(absent, T_NEAR);
    mov(rcx, qword[rbp + kFirstParameterAt + 8 * (inNumber - 1)]);
    test(rcx, rcx);
    jz(absent, T_NEAR);
    LoadCell(inType);
    L(read);
    const int32_t depth = fDepth;
    Xbyak::Label* const failed = fFailed;
    const int32_t failedDepth = fFailedDepth;
    const int16_t error = fFailedError;
    Cold([this, &absent, &read, inUndefined, depth, failed, failedDepth, error] {
        L(absent);
        if (inUndefined == kUndefinedOperand) {
            RaiseUndefinedOperand(depth, error);
            LeaveFailed(depth, failed, failedDepth);
            xor_(eax, eax);
            pxor(xmm0, xmm0);
        } else if (inUndefined == kUndefinedFactor) {
            mov(eax, 1);
            cvtsi2sd(xmm0, eax);
        } else {
            xor_(eax, eax);
            pxor(xmm0, xmm0);
        }
        jmp(read, T_NEAR);
    });
}

void cg_Generator::LeaveFailed(int32_t inDepth, Xbyak::Label* inFailed, int32_t inFailedDepth)
{
    if (inFailed == nullptr)
        return;
    if (inDepth > inFailedDepth)
        add(rsp, 8 * (inDepth - inFailedDepth));
    jmp(*inFailed, T_NEAR);
}

void cg_Generator::RaiseUndefinedOperand(int32_t inDepth, int16_t inError)
{
    const int32_t depth = fDepth;
    fDepth = inDepth;
    sub(rsp, 16);
    mov(qword[rsp], rdx);
    movsd(qword[rsp + 8], xmm1);
    RaiseLanguageError(inError);
    mov(rdx, qword[rsp]);
    movsd(xmm1, qword[rsp + 8]);
    add(rsp, 16);
    fDepth = depth;
}

bool cg_Generator::ReadsLocal(const Stmt& inStmt, int32_t inLocal)
{
    const bool namesLocal = inStmt.fKind == Stmt::Kind::kAssignLocal || inStmt.fKind == Stmt::Kind::kFor ||
                            (inStmt.fKind == Stmt::Kind::kAssignCharacter && !inStmt.fStep) ||
                            inStmt.fKind == Stmt::Kind::kRedefineLocal || inStmt.fKind == Stmt::Kind::kIterate;
    if (namesLocal && inStmt.fLocal == inLocal)
        return true;
    for (const Expr* e : {inStmt.fValue.get(), inStmt.fBound.get(), inStmt.fStep.get(), inStmt.fIndex2.get()})
        if (ReadsLocal(e, inLocal))
            return true;
    return std::any_of(inStmt.fThen.begin(), inStmt.fThen.end(),
                       [inLocal](const Stmt& s) { return ReadsLocal(s, inLocal); }) ||
           std::any_of(inStmt.fElse.begin(), inStmt.fElse.end(),
                       [inLocal](const Stmt& s) { return ReadsLocal(s, inLocal); });
}

bool cg_Generator::ReadsLocal(const Expr* inExpr, int32_t inLocal)
{
    if (inExpr == nullptr)
        return false;
    if ((inExpr->fKind == Expr::Kind::kLocal || inExpr->fKind == Expr::Kind::kAnyLocal) && inExpr->fValue == inLocal)
        return true;
    // A For each step names its iterator and its item.
    if (inExpr->fKind == Expr::Kind::kNextItem && (inExpr->fValue == inLocal || int32_t(inExpr->fMethod) == inLocal))
        return true;
    return ReadsLocal(inExpr->fLeft.get(), inLocal) || ReadsLocal(inExpr->fRight.get(), inLocal) ||
           std::any_of(inExpr->fArgs.begin(), inExpr->fArgs.end(),
                       [inLocal](const auto& a) { return ReadsLocal(a.get(), inLocal); });
}

void cg_Generator::Cold(std::function<void()> inCode)
{
    fCold.push_back([this, held = fHeldReals, code = std::move(inCode)] {
        const std::map<int32_t, int> outer = fHeldReals;
        fHeldReals = held;
        code();
        fHeldReals = outer;
    });
}

void cg_Generator::LoadRealLocal(const Xbyak::Xmm& inTo, int32_t inLocal)
{
    const auto held = fHeldReals.find(inLocal);
    if (held == fHeldReals.end())
        movsd(inTo, qword[rbp + LocalAt(inLocal)]);
    else if (held->second != inTo.getIdx())
        movapd(inTo, Xbyak::Xmm(held->second));
}

void cg_Generator::StoreRealLocal(int32_t inLocal, const Xbyak::Xmm& inFrom)
{
    const auto held = fHeldReals.find(inLocal);
    if (held == fHeldReals.end())
        movsd(qword[rbp + LocalAt(inLocal)], inFrom);
    else if (held->second != inFrom.getIdx())
        movapd(Xbyak::Xmm(held->second), inFrom);
}

void cg_Generator::LoadCell(z8c::Type inType)
{
    Xbyak::Label& other = NewLabel();
    Xbyak::Label& read = NewLabel();
    cmp(byte[rcx], inType == z8c::Type::kReal ? kRealKind : kLongintKind);
    jne(other, T_NEAR);
    if (inType == z8c::Type::kReal)
        movsd(xmm0, qword[rcx + 2]);
    else
        mov(eax, dword[rcx + 2]);
    L(read);
    Cold([this, inType, &other, &read] {
        L(other);
        ConvertCell(inType);
        jmp(read, T_NEAR);
    });
}

void cg_Generator::LoadCellAt(int32_t inCell, z8c::Type inType, uint8_t inUndefined)
{
    Xbyak::Label& other = NewLabel();
    Xbyak::Label& read = NewLabel();
    cmp(byte[rbp + inCell], inType == z8c::Type::kReal ? kRealKind : kLongintKind);
    jne(other, T_NEAR);
    if (inType == z8c::Type::kReal)
        movsd(xmm0, qword[rbp + inCell + 2]);
    else
        mov(eax, dword[rbp + inCell + 2]);
    L(read);
    const int32_t depth = fDepth;
    Xbyak::Label* const failed = fFailed;
    const int32_t failedDepth = fFailedDepth;
    const int16_t error = fFailedError;
    Cold([this, inType, inCell, &other, &read, inUndefined, depth, failed, failedDepth, error] {
        L(other);
        if (inUndefined == kUndefinedOperand || inUndefined == kUndefinedFactor) {
            Xbyak::Label defined;
            cmp(byte[rbp + inCell], kUndefinedKind);
            jne(defined, T_NEAR);
            if (inUndefined == kUndefinedOperand) {
                RaiseUndefinedOperand(depth, error);
                LeaveFailed(depth, failed, failedDepth);
                xor_(eax, eax);
                pxor(xmm0, xmm0);
            } else {
                mov(eax, 1);
                cvtsi2sd(xmm0, eax);
            }
            jmp(read, T_NEAR);
            L(defined);
        }
        lea(rcx, qword[rbp + inCell]);
        ConvertCell(inType);
        jmp(read, T_NEAR);
    });
}

void cg_Generator::RaiseIfUndefinedResult(int32_t inCell)
{
    Xbyak::Label& undefined = NewLabel();
    Xbyak::Label& back = NewLabel();
    cmp(byte[rbp + inCell], kUndefinedKind);
    je(undefined, T_NEAR);
    L(back);
    const int32_t depth = fDepth;
    Xbyak::Label* const failed = fFailed;
    const int32_t failedDepth = fFailedDepth;
    const int16_t error = fFailedError;
    Cold([this, &undefined, &back, depth, failed, failedDepth, error] {
        L(undefined);
        RaiseUndefinedOperand(depth, error);
        LeaveFailed(depth, failed, failedDepth);
        jmp(back, T_NEAR);
    });
}

void cg_Generator::UndefinedResultIntoCell(const Expr& inExpr, int32_t inCell)
{
    if (inExpr.fKind != Expr::Kind::kCall || fLastCallCell == 0)
        return;
    const int32_t result = fLastCallCell;
    Xbyak::Label& undefined = NewLabel();
    Xbyak::Label& back = NewLabel();
    cmp(byte[rbp + result], kUndefinedKind);
    je(undefined, T_NEAR);
    // A number result that the callee wrote a longint goes on a
    // longint, as the interpreter hands it on.
    const bool number = inExpr.fType == z8c::Type::kReal && !inExpr.fBoolean && !inExpr.fAnyValue;
    Xbyak::Label& longint = NewLabel();
    if (number) {
        cmp(byte[rbp + result], kLongintKind);
        je(longint, T_NEAR);
    }
    L(back);
    Cold([this, &undefined, &back, &longint, number, inCell, result] {
        L(undefined);
        mov(byte[rbp + inCell], kUndefinedKind);
        jmp(back, T_NEAR);
        if (number) {
            L(longint);
            mov(eax, dword[rbp + result + 2]);
            mov(word[rbp + inCell], KindWord(kLongintKind));
            mov(dword[rbp + inCell + 2], eax);
            jmp(back, T_NEAR);
        }
    });
}

void cg_Generator::ConvertCell(z8c::Type inType)
{
    Xbyak::Label real, done;
    cmp(byte[rcx], kRealKind);
    je(real, T_NEAR);
    Xbyak::Label whole;
    xor_(eax, eax);
    cmp(byte[rcx], kLongintKind);
    je(whole, T_NEAR);
    // A time (a held parameter's) is its seconds.
    cmp(byte[rcx], kTimeKind);
    jne(done, T_NEAR);
    L(whole);
    mov(eax, dword[rcx + 2]);
    Convert(z8c::Type::kLong, inType);
    jmp(done, T_NEAR);
    L(real);
    movsd(xmm0, qword[rcx + 2]);
    Convert(z8c::Type::kReal, inType);
    L(done);
    if (inType == z8c::Type::kReal) {
        // A cell of another kind: 0.0.
        Xbyak::Label number;
        cmp(byte[rcx], kRealKind);
        je(number, T_NEAR);
        cmp(byte[rcx], kLongintKind);
        je(number, T_NEAR);
        cmp(byte[rcx], kTimeKind);
        je(number, T_NEAR);
        pxor(xmm0, xmm0);
        L(number);
    }
}

z8c::Type cg_Generator::LocalType(int32_t inIndex) const
{
    if (inIndex < 0 || inIndex >= int32_t(fMethod.fLocals.size()))
        throw cg_Refusal{fLine, "an unknown local variable"};
    return fMethod.fLocals[size_t(inIndex)];
}

void cg_Generator::LeaveIfFaulted()
{
    if (fFailed == nullptr)
        return;
    Xbyak::Label& faulted = NewLabel();
    Xbyak::Label& back = NewLabel();
    cmp(byte[r13 + z8c_block::kPG_Faulted], 0);
    jne(faulted, T_NEAR);
    L(back);
    const int32_t depth = fDepth;
    Xbyak::Label* const failed = fFailed;
    const int32_t failedDepth = fFailedDepth;
    Cold([this, &faulted, &back, depth, failed, failedDepth] {
        L(faulted);
        LeaveFailed(depth, failed, failedDepth);
        jmp(back, T_NEAR);
    });
}

void cg_Generator::RaiseLanguageError(int16_t inError)
{
    SpecialOperation(kSpecial_RaiseError, [&] {
        push(0);
        push(0);
        push(int32_t(inError));
        push(0);
    });
    LeaveIfAborted();
    xor_(eax, eax);
}

}   // namespace codegen

using namespace codegen;

bool GenerateMethod(const Method& inMethod, uint32_t inRoutineSlots, MethodCode& outCode, std::string& outError)
{
    outCode = MethodCode();
    try {
        // Generated once to learn what the entry clears, then for good.
        bool nothingToClear = false, faultSave = true, valueBody = true;
        try {
            cg_Generator trial(inMethod, inRoutineSlots);
            trial.Generate();
            nothingToClear = trial.NothingToClear();
            faultSave = trial.UsesFaultSave();
        } catch (const cg_ValueRefusal&) {
            // The method reads its parameters as cells: calls that pass
            // values have them made cells.
            valueBody = false;
            cg_Generator trial(inMethod, inRoutineSlots, false, true, false);
            trial.Generate();
            nothingToClear = trial.NothingToClear();
            faultSave = trial.UsesFaultSave();
        }
        cg_Generator generator(inMethod, inRoutineSlots, nothingToClear, faultSave, valueBody);
        generator.Generate();
        generator.ready();
        const uint8_t* code = generator.getCode();
        outCode.fCode.assign(code, code + generator.getSize());
        outCode.fFirstVariableSite = inMethod.fFirstVariableSite;
        outCode.fVariableSites = generator.VariableSites();
    } catch (const cg_Refusal& refusal) {
        outError = "line " + std::to_string(refusal.fLine) + ": " + refusal.fText;
        return false;
    } catch (const Xbyak::Error& error) {
        outError = std::string("the code cannot be generated: ") + error.what();
        return false;
    }
    auto kindOf = [](Type inType) {
        return inType == Type::kReal      ? kRealKind
               : inType == Type::kText    ? kUnicodeTextKind
               : inType == Type::kObject  ? kObjectKind
               : inType == Type::kPointer ? kPointerKind
               : inType == Type::kAny     ? kAnyDeclaredKind
                                          : kLongintKind;
    };
    outCode.fInfo.push_back(uint16_t(inMethod.fParameters.size()));
    const uint8_t resultKind = inMethod.fBooleanResult ? kBooleanKind : kindOf(inMethod.fResult);
    outCode.fInfo.push_back(uint16_t((inMethod.fHasResult ? resultKind : kNoneKind) << 8));
    outCode.fInfo.push_back(uint16_t((inMethod.fAnyCount ? kAnyDeclaredKind : kNoneKind) << 8));
    for (size_t p = 0; p < inMethod.fParameters.size(); ++p) {
        const bool boolean = p < inMethod.fBooleanParameters.size() && inMethod.fBooleanParameters[p];
        // A held number parameter takes a longint as it is (the extent
        // byte of a real, unused otherwise).
        const bool held = !boolean && p < inMethod.fHeldParameters.size() && inMethod.fHeldParameters[p];
        outCode.fInfo.push_back(uint16_t((boolean ? kBooleanKind : kindOf(inMethod.fParameters[p])) << 8 |
                                         (held ? z8c_block::kHeldNumberExtent : 0)));
    }
    return true;
}

}   // namespace z8c

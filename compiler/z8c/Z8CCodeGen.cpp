#include "compiler/z8c/Z8CCodeGen.h"

#include <xbyak/xbyak.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "compiler/sdk/Z8CCodeBlock.h"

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

namespace {

using namespace Xbyak::util;

constexpr uint8_t kLongintKind = 9;
constexpr uint8_t kDateKind = 4;
constexpr uint8_t kTimeKind = 11;
constexpr uint8_t kRealKind = 1;
constexpr uint8_t kBooleanKind = 6;
constexpr uint8_t kNoneKind = 5;
constexpr uint8_t kUndefinedKind = 5;
constexpr uint8_t kUnicodeTextKind = 33;
constexpr uint8_t kLong8Kind = 25;
constexpr int32_t kCVPayload = 2;
constexpr uint32_t kCommandSlot = 0;
constexpr uint32_t kRealCompareSlot = 1;
constexpr uint32_t kNumericConversionSlot = 53;
constexpr uint32_t kRealToLongint = 2;
constexpr double kForTolerance = 0.000001;
// The greatest real-comparison tolerance the language sets.
constexpr double kGreatestTolerance = 0.001;
constexpr uint8_t kCellWithoutHeader = 3;
constexpr int32_t kCellSize = 264;   // a value cell (260 bytes) kept 8-aligned
constexpr uint32_t kStackCheckSlot = 40;
constexpr uint32_t kAssignTextSlot = 4;
// A text emptied (its buffer released).
constexpr uint32_t kClearTextSlot = 48;
constexpr uint32_t kJoinTextsSlot = 7;
constexpr uint32_t kCharacterOfTextSlot = 16;
// A character of a text replaced by the first of another.
constexpr uint32_t kSetCharacterSlot = 33;
constexpr uint32_t kDisposeTextSlot = 47;
// The special operations: selector 2060 applies the language's operator
// (the byte of operand word 3) to the cells of words 1 and 2 into the cell
// of word 0.
constexpr uint32_t kSpecialOperationSlot = 54;
// The array commands run on an array's cell by the runtime's array routine
// (the special operation of kArrayCommandSelector): the command's cells as
// its operands, its number and parameter count in the sixth argument.
constexpr uint32_t kAppendToArrayCommand = 911, kInsertInArrayCommand = 227, kDeleteFromArrayCommand = 228;
constexpr uint32_t kArrayCommandSelector = 2083;
// The method's exit: the value cells of a disposal list released.
constexpr uint32_t kDisposalSlot = 23;
// Arrays: the kind of the cell, the element count and the address of the
// elements' handle in it.
constexpr uint8_t kLongintArrayKind = 16;
constexpr uint8_t kRealArrayKind = 14;
constexpr uint8_t kTextArrayKind = 34;
constexpr uint8_t kBooleanArrayKind = 22;
constexpr int32_t kArrayCountAt = 2;
constexpr int32_t kArrayHandleAt = 6;
// The size of a handle's storage, in its master block (after the address
// of the storage).
constexpr int32_t kHandleSizeAt = 8;
constexpr int32_t kTextElementSize = 20;
// The parameter mode of a cell the runtime's command may write into.
constexpr uint8_t kOverwritableCell = 4;
// Objects: a reference copied into a cell (the cell's previous value
// released), and an object's member read into a cell (whose kind before
// the call names the kind the code reads it as) and set from one.
constexpr uint32_t kCopyObjectSlot = 55;
// A value cell cleared: the value it owns released, its kind kept.
constexpr uint32_t kDisposeValueSlot = 31;
constexpr uint32_t kGetMemberSlot = 69;
constexpr uint32_t kSetMemberSlot = 70;
constexpr uint8_t kObjectKind = 38;
constexpr uint8_t kPointerKind = 40;
// The declared kind of a parameter that takes any value that is no array.
constexpr uint8_t kAnyDeclaredKind = 12;
// A command's result cell whose second byte holds one of these marks
// before the call expects an object (or a collection), or takes a result
// of any kind, which the code drops; the cell's value is that of the last
// run, which the runtime releases first.
constexpr uint8_t kObjectResultMark = 0xFE;
constexpr uint8_t kAnyResultMark = 0xFF;
constexpr uint32_t kAnyOperatorSelector = 2060;
// Bits beside the kind a read takes a value as: an undefined value taken
// as the kind's empty value, or raising the error of an operator on one.
constexpr uint8_t kReadUndefinedAsEmpty = 0x40, kReadUndefinedOperand = 0x80;
// With both: a Boolean read as the condition of a loop (an undefined value
// fails it too).
constexpr uint8_t kReadLoopCondition = 0x20;
// With both and no loop mark, a kind other than a Boolean: the value is
// assigned to a declared local of that kind (a number's, or the older text
// kind standing for a text).
constexpr uint8_t kReadDeclared = kReadUndefinedAsEmpty | kReadUndefinedOperand;
constexpr uint8_t kDeclaredTextMark = 2;
// The language's error of the number in the second word raised at the
// code's line; those of array elements.
constexpr uint32_t kRaiseErrorSelector = 2061;
// A value cell redefined as a kind (word 2), as a declaration redefines a
// parameter.
constexpr uint32_t kRedefineSelector = 2078;
constexpr int16_t kNotAnArrayError = 52, kIndexOutOfRangeError = 53;
// A character assigned to a parameter outside the call, or to a value that
// holds no text.
constexpr int16_t kParameterOutsideError = 45, kNotATextError = 8;
// The interpreter's error of an operator on an undefined value.
constexpr int16_t kUndefinedOperandError = 15;
// The interpreter's error of a While whose condition gives no Boolean.
constexpr int16_t kNoBooleanConditionError = 55;
// The interpreted code's own variables, by name: read (their value, an
// element of their array, their array's count) into a result cell marked
// with the kind the code reads, and assigned from a value cell.
constexpr uint32_t kReadVariableSelector = 2067;
// The scope word's bit saying that its high half holds an element's second
// index.
constexpr uint32_t kSecondIndexBit = 0x10000;
constexpr uint32_t kAssignVariableSelector = 2068;
// The character of an element of a variable's array assigned: as 2068 for
// an element, with the cell of the position in the routine's sixth
// argument.
constexpr uint32_t kAssignElementCharacterSelector = 2079;
// The character of the value cell of word 1 at the position in the longint
// cell of word 2 replaced by the first character of word 3's value, as the
// interpreter assigns v[[i]]:=value to a cell of any kind.
constexpr uint32_t kAssignCellCharacterSelector = 2080;
// A For's counter of any kind: its start assigned from the number cell of
// word 3 into the cell of word 0, and at each end its step (the real at
// word 2) added when word 1 says so, its value read as a real into the cell
// of word 3, as the interpreter does for the kind it holds.
constexpr uint32_t kForStartSelector = 2081, kForStepSelector = 2082;
// A field of the current record read into a result cell (as a variable is)
// and stored from a value cell, by its token.
constexpr uint32_t kReadFieldSelector = 2049;
// Pointers to the interpreted code's variables: made, read through and
// assigned through.
constexpr uint32_t kReadThroughSelector = 2069;
constexpr uint32_t kAssignThroughSelector = 2070;
constexpr uint32_t kMakePointerSelector = 2071;
constexpr uint32_t kMakeFieldPointerSelector = 2077;
// A value cell of the code taken as the kind in the result cell's second
// byte.
constexpr uint32_t kTakeValueSelector = 2072;
// For each: an iterator made into an object cell, and its next item given
// into a cell of any kind (a Boolean cell saying whether it came).
constexpr uint32_t kMakeIteratorSelector = 2073;
constexpr uint32_t kNextItemSelector = 2074;
// The interpreter's frame of a method whose locals pointers point to,
// opened at entry and closed on the way out.
constexpr uint32_t kOpenLocalsSelector = 2075;
constexpr uint32_t kCloseLocalsSelector = 2076;
constexpr uint32_t kStoreFieldSelector = 2050;
// A reference cell: a table or field token's bytes after its kind byte.
constexpr uint8_t kReferenceKind = 3;
// A process or interprocess variable handed by reference: a cell of its
// token's kind with its length-prefixed name.
constexpr uint8_t kProcessReferenceKind = 9;
constexpr uint8_t kLocalReferenceKind = 26;
constexpr uint8_t kInterprocessReferenceKind = 35;
// An operator handed by reference: a cell of the operation kind with its
// code.
constexpr uint8_t kOperatorReferenceKind = 0;
constexpr uint8_t kReferenceMode = 1;
// A text: the runtime's inline string (length, buffer address, capacity,
// tag; packed), in a slot of 24 bytes.
constexpr int32_t kTextSize = 24;
constexpr int32_t kTextLengthAt = 0;
constexpr int32_t kTextBufferAt = 4;
constexpr int32_t kTextCapacityAt = 12;
constexpr int32_t kTextTagAt = 16;

// Where things lie from the frame pointer: the four saved registers the
// code uses (rbx, r12 to r14; it leaves r15 alone), then the frame record
// of the call chain (previous frame, descriptor address, the compiled
// method number the descriptor holds, the line), then the locals and the
// value cells of the call sites.
constexpr int32_t kSavedBytes = 32;
constexpr int32_t kRecord = -(kSavedBytes + 32);
constexpr int32_t kRecordPrevious = kRecord;
constexpr int32_t kRecordDescriptor = kRecord + 8;
constexpr int32_t kRecordMethodNumber = kRecord + 16;
constexpr int32_t kRecordLine = kRecord + 24;
static_assert(kRecordDescriptor - kRecord == 8 && kRecordLine - kRecord == 24);
// The stack parameters, from the frame pointer.
constexpr int32_t kCountAt = 16;
constexpr int32_t kResultAt = 24;
constexpr int32_t kFirstParameterAt = 32;

// Refusals carry their line.
struct cg_Refusal {
    int32_t fLine;
    std::string fText;
};

class cg_Generator : public Xbyak::CodeGenerator {
public:
    // inNothingToClear: an earlier generation of the same method found no
    // text slot, value cell or object local to clear at entry.
    // inFaultSave: the frame keeps room to set the fault flag aside
    // (BeginRead), which an earlier generation found the code uses.
    cg_Generator(const Method& inMethod, uint32_t inRoutineSlots, bool inNothingToClear = false,
                 bool inFaultSave = true)
        : Xbyak::CodeGenerator(1 << 20, Xbyak::DontSetProtectRWE), fMethod(inMethod), fSlots(inRoutineSlots),
          fNothingToClear(inNothingToClear), fHasFaultSave(inFaultSave)
    {}

    // Whether the code sets the fault flag aside anywhere (known once
    // generated).
    bool UsesFaultSave() const { return fUsesFaultSave; }

    // Whether the method has no text slot, value cell or object local to
    // clear at entry (known once generated).
    bool NothingToClear() const
    {
        return fTextSlots.empty() && fReleasedCells.empty() &&
               std::none_of(fMethod.fLocals.begin(), fMethod.fLocals.end(),
                            [](z8c::Type inType) { return inType == z8c::Type::kObject; });
    }

    void Generate()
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

        push(rbp);
        mov(rbp, rsp);
        push(rbx);
        push(r12);
        push(r13);
        push(r14);
        mov(r12, rdi);
        mov(r13, rsi);
        sub(rsp, fFrameSize);
        // The stack check: the stack used (the frame, and the stack from
        // its start down to here) against the limit, inline; past it, the
        // runtime's check raises the overflow and gives 1. While the
        // process writes the debug log, every method goes to the runtime's
        // check, which then gives 2 when the stack fits: the method opens
        // its frame for the log, out of the way of the usual path.
        // Inline, the usual case: a start above here and a use within a
        // limit that is set; the others out of the way.
        Xbyak::Label stackFits, logged;
        Xbyak::Label& stackOther = NewLabel();
        mov(rax, qword[r13 + z8c_block::kPG_StackStart]);
        sub(rax, rsp);
        jb(stackOther, T_NEAR);
        add(rax, fFrameSize);
        cmp(rax, qword[r13 + z8c_block::kPG_StackLimit]);
        ja(stackOther, T_NEAR);
        Cold([this, &stackOther, &stackFits, &logged] {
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
            mov(rdi, r12);
            mov(rsi, r13);
            mov(edx, fFrameSize);
            mov(rcx, r13);
            call(qword[r12 + Routine(kStackCheckSlot)]);
            cmp(eax, 1);
            je(fLeaveWithoutChain, T_NEAR);
            if (fMethod.fOpensFrame) {
                test(eax, eax);
                jnz(logged, T_NEAR);
            }
            jmp(stackFits, T_NEAR);
        });
        L(stackFits);
        // Into the call chain.
        auto intoChain = [this] {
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
                if (fMethod.fLocals[size_t(l)] != z8c::Type::kObject &&
                    fMethod.fLocals[size_t(l)] != z8c::Type::kPointer &&
                    fMethod.fLocals[size_t(l)] != z8c::Type::kAny && (l != fMethod.fResultLocal || fResultRead))
                    mov(qword[rbp + LocalAt(l)], 0);
        };
        intoChain();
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
            FrameCall(kOpenLocalsSelector);
        L(frameOpened);

        for (const Stmt& s : fMethod.fBody)
            Statement(s);
        fTextSlots.insert(fTextSlots.end(), fTextCells.begin(), fTextCells.end());

        if (fNothingToClear && !NothingToClear())
            throw cg_Refusal{fLine, "a method whose cells to clear changed between its generations"};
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
                kDisposeTextSlot, [] {}, [&] { lea(r8, qword[rbp + slot]); });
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
                kDisposalSlot, [&] { mov(rdx, rbp); }, [&] { lea(r8, qword[rbp + fDisposalList]); });
        }
        // A frame the debug log alone opened closes as the method returns
        // (the runtime has it return through the closing).
        if (fMethod.fOpensFrame && fMethod.fPointedLocals)
            FrameCall(kCloseLocalsSelector);
        mov(rax, qword[rbp + kRecordPrevious]);
        mov(qword[r14], rax);
        L(fLeaveWithoutChain);
        xor_(eax, eax);
        lea(rsp, qword[rbp - kSavedBytes]);
        pop(r14);
        pop(r13);
        pop(r12);
        pop(rbx);
        pop(rbp);
        ret();

        auto clearCells = [this] {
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
        };
        L(clearTexts);
        // Not made yet: undefined cells that hold nothing; an object local
        // holds no object until assigned one, as a declared one does.
        clearCells();
        jmp(cleared, T_NEAR);

        // The method's start while the process writes the debug log: into
        // the call chain, its cells and texts cleared, then its frame
        // opened (a method whose locals pointers point to opens it anyway).
        if (fMethod.fOpensFrame) {
            fDepth = 0;
            L(logged);
            intoChain();
            clearCells();
            if (fMethod.fPointedLocals) {
                jmp(cleared, T_NEAR);
            } else {
                FrameCall(kOpenLocalsSelector);
                jmp(frameOpened, T_NEAR);
            }
        }
        // The code out of the usual path (which may place more of its own).
        for (size_t c = 0; c < fCold.size(); ++c) {
            const std::function<void()> code = fCold[c];
            code();
        }
    }

private:
    int32_t Routine(uint32_t inEntry) const { return int32_t(z8c_block::kRG_RoutineTable + 8 * inEntry); }
    int32_t LocalAt(int32_t inIndex) const { return fLocalOffsets[size_t(inIndex)]; }

    // The text slot of the next expression that makes a text.
    int32_t NextTemp()
    {
        if (fNextTemp >= int32_t(fTempOffsets.size()))
            throw cg_Refusal{fLine, "a text in a place the frame has no room for"};
        return fTempOffsets[size_t(fNextTemp++)];
    }

    // Calls the routine of a slot: inThird sets rdx, inFifth r8 (and r9);
    // the globals go in rdi, rsi and rcx, the stack kept aligned.
    template <class Third, class Fifth>
    void CallRoutine(uint32_t inSlot, Third inThird, Fifth inFifth)
    {
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        xor_(edx, edx);
        inThird();
        inFifth();
        mov(rdi, r12);
        mov(rsi, r13);
        mov(rcx, r13);
        call(qword[r12 + Routine(inSlot)]);
        if (pad != 0)
            add(rsp, pad);
    }

    // The address of a text into rax: a text local's slot, or the text
    // slot of the expression that makes it.
    void TextValue(const Expr& inExpr)
    {
        if (inExpr.fType != z8c::Type::kText)
            throw cg_Refusal{fLine, "a number where a text is expected"};
        switch (inExpr.fKind) {
            case Expr::Kind::kLocal:
                if (LocalType(inExpr.fValue) != z8c::Type::kText)
                    throw cg_Refusal{fLine, "a local that holds no text"};
                lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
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
                test(rax, rax);
                jnz(found, T_NEAR);
                lea(rax, qword[rbp + empty]);
                L(found);
                return;
            }
            case Expr::Kind::kParam: {
                // The text of the caller's cell; a parameter not passed, or
                // of another kind, reads as an empty text (a slot of this
                // frame that stays empty).
                if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
                    throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
                const int32_t empty = NextTemp();
                Xbyak::Label absent, done;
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
                lea(rax, qword[rbp + empty]);
                L(done);
                return;
            }
            case Expr::Kind::kBinary: {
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

    // text[[position]]: the text, then its position, checked against the
    // text's length (the language's index error outside it, after which
    // the reference reads as an empty text); the character made a text of
    // its own in a text slot by the runtime's routine.
    void CharacterOf(const Expr& inExpr)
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
            push(rax);
            ++fDepth;
            Value(*inExpr.fRight);
            Convert(inExpr.fRight->fType, z8c::Type::kLong);
            pop(r8);
            --fDepth;
        }
        test(eax, eax);
        jle(refused, T_NEAR);
        cmp(eax, dword[r8 + kTextLengthAt]);
        jg(refused, T_NEAR);
        CallRoutine(
            kCharacterOfTextSlot, [&] { mov(edx, eax); }, [&] { lea(r9, qword[rbp + temp]); });
        lea(rax, qword[rbp + temp]);
        jmp(done, T_NEAR);
        L(refused);
        RaiseLanguageError(kIndexOutOfRangeError);
        lea(rax, qword[rbp + empty]);
        L(done);
    }

    // The text, copied into a text slot of its own, then the position and
    // the value; the runtime's routine replaces the character in the copy
    // (which it unshares first), so the text read stays as it was.
    void WithCharacter(const Expr& inExpr)
    {
        if (!inExpr.fLeft || !inExpr.fRight || inExpr.fArgs.size() != 1)
            throw cg_Refusal{fLine, "a character assignment without its text, position or value"};
        const int32_t copy = NextTemp();
        TextValue(*inExpr.fLeft);
        CallRoutine(
            kAssignTextSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + copy]); });
        SetCharacterOfSlot(copy, *inExpr.fRight, *inExpr.fArgs[0]);
        lea(rax, qword[rbp + copy]);
    }

    // The character at a position of the text slot at inSlot replaced by
    // the value's first character: the position first, then the value, as
    // the interpreter reads them; a position outside the text or an empty
    // value is the language's index error, the slot left as it was.
    void SetCharacterOfSlot(int32_t inSlot, const Expr& inPosition, const Expr& inValue)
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
        cmp(dword[rax + kTextLengthAt], 0);
        jle(refused, T_NEAR);
        CallRoutine(
            kSetCharacterSlot, [&] { mov(edx, ecx); },
            [&] {
                mov(r8, rax);
                lea(r9, qword[rbp + inSlot]);
            });
        jmp(done, T_NEAR);
        L(refused);
        RaiseLanguageError(kIndexOutOfRangeError);
        L(done);
    }

    // left + right into the text slot at inTarget (which either may be).
    void JoinTexts(const Expr& inLeft, const Expr& inRight, int32_t inTarget)
    {
        TextValue(inLeft);
        push(rax);
        ++fDepth;
        TextValue(inRight);
        pop(r8);
        --fDepth;
        CallRoutine(
            kJoinTextsSlot, [&] { mov(rdx, rax); }, [&] { lea(r9, qword[rbp + inTarget]); });
    }

    // A text constant, made once per call in its own text slot (nothing
    // changes a text in place while another holds it, so the slot keeps
    // the constant): its units written into the frame, its first unit made
    // a text, the others joined to it. The units never lie in the code,
    // which the runtime maps read-only.
    void TextConstant(const std::u16string& inText)
    {
        const int32_t temp = NextTemp();
        const auto length = int32_t(inText.size());
        Xbyak::Label made;
        if (length > 0) {
            cmp(qword[rbp + temp + kTextBufferAt], 0);
            jne(made, T_NEAR);
            const int32_t header = fConstantRoom, rest = fConstantRoom + kTextSize,
                          units = fConstantRoom + 2 * kTextSize;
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
                kCharacterOfTextSlot, [&] { mov(edx, 1); },
                [&] {
                    lea(r8, qword[rbp + header]);
                    lea(r9, qword[rbp + temp]);
                });
            if (length > 1)
                CallRoutine(
                    kJoinTextsSlot, [&] { lea(rdx, qword[rbp + rest]); },
                    [&] {
                        lea(r8, qword[rbp + temp]);
                        lea(r9, qword[rbp + temp]);
                    });
        }
        L(made);
        lea(rax, qword[rbp + temp]);
    }
    int32_t CellAt(int32_t inCell) const { return fCellsBase + kCellSize * inCell; }

    void CountCalls(const Stmt& inStmt)
    {
        // An array's declaration: its result and size cells. A member set:
        // its name and value cells.
        if (inStmt.fKind == Stmt::Kind::kDeclareArray || inStmt.fKind == Stmt::Kind::kAssignMember)
            fCallSites += 2;
        // An assignment to a local of any kind: the cell of its value.
        if (inStmt.fKind == Stmt::Kind::kAssignLocal && inStmt.fLocal >= 0 &&
            inStmt.fLocal < int32_t(fMethod.fLocals.size()) &&
            fMethod.fLocals[size_t(inStmt.fLocal)] == z8c::Type::kAny) {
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
        const bool characterOfNoText =
            (inStmt.fKind == Stmt::Kind::kAssignElement && inStmt.fStep &&
             (ArrayType(inStmt.fLocal) != z8c::Type::kText || IsBooleanArray(inStmt.fLocal))) ||
            inStmt.fKind == Stmt::Kind::kRaiseAfter || inStmt.fKind == Stmt::Kind::kAssignCellCharacter;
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
            inStmt.fKind == Stmt::Kind::kAssignThrough || inStmt.fKind == Stmt::Kind::kAssignParameter ||
            characterOfNoText)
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
    void CountCalls(const Expr* inExpr)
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
            const bool second =
                (inExpr->fKind == Expr::Kind::kVariable && inExpr->fRight) ||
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
        if (inExpr->fKind == Expr::Kind::kCall || inExpr->fKind == Expr::Kind::kCommand) {
            fCallSites += int32_t(inExpr->fArgs.size()) + 1;
            for (const auto& a : inExpr->fArgs)
                CountCalls(a.get());
        }
        CountCalls(inExpr->fLeft.get());
        CountCalls(inExpr->fRight.get());
    }

    // The value in eax (longint) or xmm0 (real) converted to inTo; reals
    // become longints rounded half to even (the processor's default mode).
    void Convert(z8c::Type inFrom, z8c::Type inTo)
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

    // The real in xmm0 as a longint in eax (the upper half of rax
    // cleared), as the language converts one: rounded to nearest, half to
    // even, then cut to 32 bits (0 for a value past 64 bits or not a
    // number).
    void RoundToLongint()
    {
        cvtsd2si(rax, xmm0);
        mov(eax, eax);
    }

    // A cell's kind and its second byte (no header), as one 16-bit word.
    static uint16_t KindWord(uint8_t inKind) { return uint16_t(inKind | (kCellWithoutHeader << 8)); }

    // Writes the value (of type inType) into the value cell at rcx.
    void StoreCell(z8c::Type inType)
    {
        mov(word[rcx], KindWord(inType == z8c::Type::kReal ? kRealKind : kLongintKind));
        if (inType == z8c::Type::kReal)
            movsd(qword[rcx + 2], xmm0);
        else
            mov(dword[rcx + 2], eax);
    }

    // A number parameter that holds what its caller passed as it is
    // (Method::fHeldParameters), read as a real.
    bool HeldParameter(const Expr& inExpr) const
    {
        return inExpr.fKind == Expr::Kind::kParam && !inExpr.fBoolean && !inExpr.fAnyValue &&
               inExpr.fType == z8c::Type::kReal && inExpr.fValue >= 1 &&
               size_t(inExpr.fValue) <= fMethod.fHeldParameters.size() &&
               fMethod.fHeldParameters[size_t(inExpr.fValue - 1)];
    }

    // Writes the number of inExpr, read into xmm0 as a real, into the value
    // cell at rcx: a held parameter whose caller passed a longint goes on
    // as that longint, as the interpreter hands the parameter on; anything
    // else as a real. rdx changes.
    void StoreNumberCell(const Expr& inExpr)
    {
        if (!HeldParameter(inExpr)) {
            StoreCell(z8c::Type::kReal);
            return;
        }
        Xbyak::Label real, stored, whole;
        cmp(dword[rbp + kCountAt], inExpr.fValue);
        jl(real, T_NEAR);
        mov(rdx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
        test(rdx, rdx);
        jz(real, T_NEAR);
        cmp(byte[rdx], kLongintKind);
        je(whole, T_NEAR);
        cmp(byte[rdx], kTimeKind);
        jne(real, T_NEAR);
        L(whole);
        // A longint or a time, of its own kind.
        mov(eax, dword[rdx + 2]);
        StoreCell(z8c::Type::kLong);
        mov(dl, byte[rdx]);
        mov(byte[rcx], dl);
        jmp(stored, T_NEAR);
        L(real);
        StoreCell(z8c::Type::kReal);
        L(stored);
    }

    // Around the runtime's read of a value (a variable, a field, a member,
    // what a pointer points to, a local of any kind taken as a type) and a
    // command it runs: one that fails on an error the method catches ends
    // the statement (the condition) under way, as the interpreter leaves
    // its line; the flag of faults before it is kept aside meanwhile and
    // comes back.
    void BeginRead()
    {
        if (!fHasFaultSave)
            throw cg_Refusal{fLine, "a read without room for the fault flag"};
        fUsesFaultSave = true;
        mov(r11b, byte[r13 + z8c_block::kPG_Faulted]);
        mov(byte[rbp + fFaultSaveAt], r11b);
        mov(byte[r13 + z8c_block::kPG_Faulted], 0);
    }
    void EndRead()
    {
        LeaveIfFaulted();
        mov(r11b, byte[rbp + fFaultSaveAt]);
        or_(byte[r13 + z8c_block::kPG_Faulted], r11b);
    }

    // Writes the Boolean in eax (1 or 0) into the value cell at rcx.
    void StoreBooleanCell()
    {
        mov(byte[rcx], kBooleanKind);
        mov(byte[rcx + 1], kCellWithoutHeader);
        mov(byte[rcx + 2], al);
    }

    // Number parameter inNumber read from the caller's cell as inType;
    // one the caller did not pass reads as 0, out of the way.
    // A parameter the caller did not pass is undefined: an operator's side
    // raises the interpreter's error of an operator on an undefined value
    // (inUndefined kUndefinedOperand), the left side of a multiplication
    // reads 1 (the product is the right side, as the interpreter gives it),
    // elsewhere it reads 0. Only eax and xmm0 change (and rcx).
    void ReadParameter(int32_t inNumber, z8c::Type inType, uint8_t inUndefined)
    {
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

    // After a caught error, to where the failing statement goes on (the
    // words its expression pushed dropped); nowhere outside a statement.
    void LeaveFailed(int32_t inDepth, Xbyak::Label* inFailed, int32_t inFailedDepth)
    {
        if (inFailed == nullptr)
            return;
        if (inDepth > inFailedDepth)
            add(rsp, 8 * (inDepth - inFailedDepth));
        jmp(*inFailed, T_NEAR);
    }

    // Raises the interpreter's error of an operator on an undefined value,
    // keeping the registers a comparison holds its other side in (rdx,
    // xmm1), inDepth the stack depth where it is raised.
    void RaiseUndefinedOperand(int32_t inDepth, int16_t inError)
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

    // Whether a statement (or one within it) reads local inLocal, or names
    // it other than as the result it keeps.
    static bool ReadsLocal(const Stmt& inStmt, int32_t inLocal)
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
    static bool ReadsLocal(const Expr* inExpr, int32_t inLocal)
    {
        if (inExpr == nullptr)
            return false;
        if ((inExpr->fKind == Expr::Kind::kLocal || inExpr->fKind == Expr::Kind::kAnyLocal) &&
            inExpr->fValue == inLocal)
            return true;
        // A For each step names its iterator and its item.
        if (inExpr->fKind == Expr::Kind::kNextItem &&
            (inExpr->fValue == inLocal || int32_t(inExpr->fMethod) == inLocal))
            return true;
        return ReadsLocal(inExpr->fLeft.get(), inLocal) || ReadsLocal(inExpr->fRight.get(), inLocal) ||
               std::any_of(inExpr->fArgs.begin(), inExpr->fArgs.end(),
                           [inLocal](const auto& a) { return ReadsLocal(a.get(), inLocal); });
    }

    // A label that lives as long as the generator (for the code placed
    // after the method's end).
    Xbyak::Label& NewLabel() { return fColdLabels.emplace_back(); }

    // Code the usual path does not run, placed after the method's end,
    // which jumps back where it is done.
    // Out-of-the-way code sees the locals held in registers where it was
    // asked for.
    void Cold(std::function<void()> inCode)
    {
        fCold.push_back([this, held = fHeldReals, code = std::move(inCode)] {
            const std::map<int32_t, int> outer = fHeldReals;
            fHeldReals = held;
            code();
            fHeldReals = outer;
        });
    }

    // Every call made while real locals are held in registers (xmm8 and
    // up, which a call does not keep): their values into the frame before
    // it, where the routine may read them, and back after it.
    template <class T>
    void call(const T& inTarget)
    {
        for (const auto& [local, reg] : fHeldReals)
            movsd(qword[rbp + LocalAt(local)], Xbyak::Xmm(reg));
        Xbyak::CodeGenerator::call(inTarget);
        for (const auto& [local, reg] : fHeldReals)
            movsd(Xbyak::Xmm(reg), qword[rbp + LocalAt(local)]);
    }

    // A real local's value into inTo, from its register while it is held
    // in one; and the same the other way.
    void LoadRealLocal(const Xbyak::Xmm& inTo, int32_t inLocal)
    {
        const auto held = fHeldReals.find(inLocal);
        if (held == fHeldReals.end())
            movsd(inTo, qword[rbp + LocalAt(inLocal)]);
        else if (held->second != inTo.getIdx())
            movapd(inTo, Xbyak::Xmm(held->second));
    }
    void StoreRealLocal(int32_t inLocal, const Xbyak::Xmm& inFrom)
    {
        const auto held = fHeldReals.find(inLocal);
        if (held == fHeldReals.end())
            movsd(qword[rbp + LocalAt(inLocal)], inFrom);
        else if (held->second != inFrom.getIdx())
            movapd(Xbyak::Xmm(held->second), inFrom);
    }

    // Reads the number of the value cell at rcx as inType: a longint or a
    // real cell is converted, anything else reads as 0. A cell of the type
    // itself is read inline; the others out of the way.
    void LoadCell(z8c::Type inType)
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

    // The same for the value cell of the frame at inCell (rcx is kept only
    // out of the way).
    // inUndefined: what an undefined cell gives (a call's result its callee
    // never assigned), as for a parameter not passed (ReadParameter).
    void LoadCellAt(int32_t inCell, z8c::Type inType, uint8_t inUndefined = 0)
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

    // A call's result cell its callee left undefined raises the
    // interpreter's error of an operator on an undefined value, out of the
    // way (the statement under way fails).
    void RaiseIfUndefinedResult(int32_t inCell)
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

    // After a call's value went into the cell inCell: the cell is made
    // undefined when the callee left its result so, as the interpreter
    // passes such a result on (out of the way).
    void UndefinedResultIntoCell(const Expr& inExpr, int32_t inCell)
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

    // The same, for any cell.
    void ConvertCell(z8c::Type inType)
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

    z8c::Type LocalType(int32_t inIndex) const
    {
        if (inIndex < 0 || inIndex >= int32_t(fMethod.fLocals.size()))
            throw cg_Refusal{fLine, "an unknown local variable"};
        return fMethod.fLocals[size_t(inIndex)];
    }

    // A statement whose expression fails on a caught error goes no further,
    // as the interpreter leaves the line.
    void Statement(const Stmt& inStmt)
    {
        Xbyak::Label& failed = NewLabel();
        Xbyak::Label* const outer = fFailed;
        const int32_t outerDepth = fFailedDepth;
        fFailed = &failed;
        fFailedDepth = fDepth;
        StatementCode(inStmt);
        L(failed);
        fFailed = outer;
        fFailedDepth = outerDepth;
    }

    void StatementCode(const Stmt& inStmt)
    {
        fLine = inStmt.fLine;
        mov(dword[rbp + kRecordLine], inStmt.fLine);
        switch (inStmt.fKind) {
            case Stmt::Kind::kAssignLocal: {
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
                        kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + local]); });
                    L(copied);
                    L(kept);
                    break;
                }
                if (type == z8c::Type::kPointer) {
                    // The local shares the value's pointer.
                    PointerCell(*inStmt.fValue);
                    CallRoutine(
                        kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(inStmt.fLocal)]); });
                    break;
                }
                if (type == z8c::Type::kObject) {
                    // The local references the value's object.
                    ObjectCell(*inStmt.fValue);
                    CallRoutine(
                        kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(inStmt.fLocal)]); });
                    break;
                }
                if (type == z8c::Type::kText) {
                    const Expr& value = *inStmt.fValue;
                    const int32_t target = LocalAt(inStmt.fLocal);
                    if (value.fKind == Expr::Kind::kBinary && value.fType == z8c::Type::kText) {
                        // Joined straight into the local: appending to it
                        // reuses its buffer.
                        (void)NextTemp();
                        JoinTexts(*value.fLeft, *value.fRight, target);
                        break;
                    }
                    TextValue(value);
                    CallRoutine(
                        kAssignTextSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + target]); });
                    break;
                }
                if (type == z8c::Type::kLong && inStmt.fValue->fType == z8c::Type::kReal &&
                    IntegerExact(*inStmt.fValue)) {
                    // Whole numbers into a longint: in integer registers.
                    IntegerValue(*inStmt.fValue);
                    mov(dword[rbp + LocalAt(inStmt.fLocal)], eax);
                    break;
                }
                Value(*inStmt.fValue);
                Convert(inStmt.fValue->fType, type);
                if (type == z8c::Type::kReal)
                    StoreRealLocal(inStmt.fLocal, xmm0);
                else
                    mov(dword[rbp + LocalAt(inStmt.fLocal)], eax);
                break;
            }
            case Stmt::Kind::kAssignResult: {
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
                    Value(*inStmt.fValue);
                    Convert(inStmt.fValue->fType, declared);
                    if (kept >= 0 && fResultRead) {
                        if (declared == z8c::Type::kLong)
                            cvtsi2sd(xmm0, eax);
                        movsd(qword[rbp + LocalAt(kept)], xmm0);
                    }
                    Xbyak::Label none;
                    mov(rcx, qword[rbp + kResultAt]);
                    test(rcx, rcx);
                    jz(none, T_NEAR);
                    StoreCell(declared);
                    L(none);
                    break;
                }
                if (fMethod.fResult == z8c::Type::kAny) {
                    // A value of any kind (a date): in a cell of its own,
                    // copied into the kept local and the caller's cell.
                    const int32_t value = CellAt(fNextCell++);
                    ValueIntoCell(*inStmt.fValue, value, true);
                    if (kept >= 0)
                        CallRoutine(
                            kCopyObjectSlot, [&] { lea(rdx, qword[rbp + value]); },
                            [&] { lea(r8, qword[rbp + LocalAt(kept)]); });
                    Xbyak::Label none;
                    mov(rcx, qword[rbp + kResultAt]);
                    test(rcx, rcx);
                    jz(none, T_NEAR);
                    CallRoutine(
                        kCopyObjectSlot, [&] { lea(rdx, qword[rbp + value]); },
                        [&] { mov(r8, qword[rbp + kResultAt]); });
                    L(none);
                    break;
                }
                if (fMethod.fResult == z8c::Type::kObject) {
                    // The caller's cell references the value's object (its
                    // previous value released).
                    ObjectCell(*inStmt.fValue);
                    if (kept >= 0) {
                        CallRoutine(
                            kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(kept)]); });
                        lea(rax, qword[rbp + LocalAt(kept)]);
                    }
                    Xbyak::Label none;
                    mov(rcx, qword[rbp + kResultAt]);
                    test(rcx, rcx);
                    jz(none, T_NEAR);
                    CallRoutine(
                        kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { mov(r8, qword[rbp + kResultAt]); });
                    L(none);
                    break;
                }
                if (fMethod.fResult == z8c::Type::kText) {
                    // The caller's cell becomes a text cell sharing the
                    // text; a cell of another kind holds no text to release.
                    TextValue(*inStmt.fValue);
                    if (kept >= 0) {
                        CallRoutine(
                            kAssignTextSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + LocalAt(kept)]); });
                        lea(rax, qword[rbp + LocalAt(kept)]);
                    }
                    Xbyak::Label none, holdsText;
                    mov(rcx, qword[rbp + kResultAt]);
                    test(rcx, rcx);
                    jz(none, T_NEAR);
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
                        kAssignTextSlot, [&] { mov(rdx, rax); },
                        [&] {
                            mov(r8, qword[rbp + kResultAt]);
                            add(r8, kCVPayload);
                        });
                    L(none);
                    break;
                }
                const Expr& assigned = *inStmt.fValue;
                if (fMethod.fResult == z8c::Type::kReal && !fMethod.fBooleanResult && HeldParameter(assigned) &&
                    !(kept >= 0 && fResultRead) &&
                    (assigned.fUndefined == 0 || assigned.fUndefined == kUndefinedAsEmpty)) {
                    // $0:=$n of a held parameter: a real the caller passed
                    // copied straight across; anything else read and
                    // handed on as it is.
                    Xbyak::Label& none = NewLabel();
                    Xbyak::Label& absent = NewLabel();
                    Xbyak::Label& other = NewLabel();
                    mov(rcx, qword[rbp + kResultAt]);
                    test(rcx, rcx);
                    jz(none, T_NEAR);
                    cmp(dword[rbp + kCountAt], assigned.fValue);
                    jl(absent, T_NEAR);
                    mov(rdx, qword[rbp + kFirstParameterAt + 8 * (assigned.fValue - 1)]);
                    test(rdx, rdx);
                    jz(absent, T_NEAR);
                    cmp(byte[rdx], kRealKind);
                    jne(other, T_NEAR);
                    movsd(xmm0, qword[rdx + 2]);
                    StoreCell(z8c::Type::kReal);
                    L(none);
                    Cold([this, &none, &absent, &other] {
                        // A longint or a time as it is; another kind
                        // converted as a number cell is read; not passed, 0.
                        Xbyak::Label converted, whole;
                        L(other);
                        cmp(byte[rdx], kLongintKind);
                        je(whole, T_NEAR);
                        cmp(byte[rdx], kTimeKind);
                        jne(converted, T_NEAR);
                        L(whole);
                        mov(eax, dword[rdx + 2]);
                        StoreCell(z8c::Type::kLong);
                        mov(dl, byte[rdx]);
                        mov(byte[rcx], dl);
                        jmp(none, T_NEAR);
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
                    break;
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
                mov(rcx, qword[rbp + kResultAt]);
                test(rcx, rcx);
                jz(none, T_NEAR);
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
                break;
            }
            case Stmt::Kind::kEvaluate:
                Value(*inStmt.fValue);
                break;
            case Stmt::Kind::kIf: {
                Xbyak::Label& otherwise = NewLabel();
                Xbyak::Label done;
                JumpUnless(*inStmt.fValue, otherwise);
                for (const Stmt& s : inStmt.fThen)
                    Statement(s);
                jmp(done, T_NEAR);
                L(otherwise);
                for (const Stmt& s : inStmt.fElse)
                    Statement(s);
                L(done);
                break;
            }
            case Stmt::Kind::kFor:
                ForLoop(inStmt);
                break;
            case Stmt::Kind::kAssignParameter: {
                // The value in a cell of its own, then copied into the
                // caller's cell, which keeps its mark byte. A parameter
                // declared longint takes a real rounded, as the typed cell
                // converts it.
                const int32_t n = inStmt.fLocal;
                if (n < 1 || n > int32_t(fMethod.fParameters.size()))
                    throw cg_Refusal{fLine, "parameter $" + std::to_string(n) + " is not declared"};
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
                    kCopyObjectSlot, [&] { lea(rdx, qword[rbp + value]); }, [&] { mov(r8, rcx); });
                mov(rcx, qword[rbp + kFirstParameterAt + 8 * (n - 1)]);
                mov(byte[rcx + 1], bl);
                jmp(done, T_NEAR);
                L(absent);
                RaiseLanguageError(kParameterOutsideError);
                L(done);
                break;
            }
            case Stmt::Kind::kRedefineLocal: {
                if (LocalType(inStmt.fLocal) != z8c::Type::kAny)
                    throw cg_Refusal{fLine, "a redefinition of a local that holds a value of a type of its own"};
                const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
                if (pad != 0)
                    sub(rsp, pad);
                push(0);
                push(int32_t(uint8_t(inStmt.fCommand)));
                lea(rax, qword[rbp + LocalAt(inStmt.fLocal)]);
                push(rax);
                push(0);
                mov(rdi, r12);
                mov(rsi, r13);
                mov(edx, kRedefineSelector);
                mov(rcx, r13);
                mov(r8, rsp);
                xor_(r9d, r9d);
                call(qword[r12 + Routine(kSpecialOperationSlot)]);
                add(rsp, 32 + pad);
                break;
            }
            case Stmt::Kind::kAssignCharacter: {
                // $t[[i]]:=value: the position, then the value; a position
                // outside the text or an empty value is the language's
                // index error, the text left as it was.
                if (inStmt.fStep) {
                    ParameterCharacter(inStmt);
                    break;
                }
                if (LocalType(inStmt.fLocal) != z8c::Type::kText)
                    throw cg_Refusal{fLine, "a character of a local that holds no text"};
                const int32_t target = LocalAt(inStmt.fLocal);
                SetCharacterOfSlot(target, *inStmt.fBound, *inStmt.fValue);
                break;
            }
            case Stmt::Kind::kAssignElement:
                AssignElement(inStmt);
                break;
            case Stmt::Kind::kRaiseAfter: {
                Value(*inStmt.fBound);
                const int32_t value = CellAt(fNextCell++);
                ValueIntoCell(*inStmt.fValue, value, true);
                RaiseLanguageError(int16_t(inStmt.fCommand));
                break;
            }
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
            case Stmt::Kind::kAssignThrough: {
                const int32_t value = CellAt(fNextCell++);
                ValueIntoCell(*inStmt.fValue, value, true);
                // p->{i}:=value: the index in a cell of its own (p->{i}{j}
                // the second one too).
                const int32_t index = inStmt.fStep ? CellAt(fNextCell++) : 0;
                const int32_t second = inStmt.fIndex2 ? CellAt(fNextCell++) : 0;
                if (inStmt.fStep) {
                    Value(*inStmt.fStep);
                    Convert(inStmt.fStep->fType, z8c::Type::kLong);
                    lea(rcx, qword[rbp + index]);
                    StoreCell(z8c::Type::kLong);
                }
                if (inStmt.fIndex2) {
                    Value(*inStmt.fIndex2);
                    Convert(inStmt.fIndex2->fType, z8c::Type::kLong);
                    lea(rcx, qword[rbp + second]);
                    StoreCell(z8c::Type::kLong);
                }
                PointerCell(*inStmt.fBound);
                PointerCall(kAssignThroughSelector, 0, value, index, second);
                break;
            }
            case Stmt::Kind::kIterate: {
                // The bounds first into cells of their own (a bound not
                // given is an undefined cell), then the container.
                const int32_t start = CellAt(fNextCell), end = CellAt(fNextCell + 1);
                fNextCell += 2;
                for (const auto& [bound, cell] :
                     {std::pair{inStmt.fBound.get(), start}, std::pair{inStmt.fStep.get(), end}}) {
                    if (bound == nullptr) {
                        mov(byte[rbp + cell], kUndefinedKind);
                        continue;
                    }
                    Value(*bound);
                    Convert(bound->fType, z8c::Type::kLong);
                    lea(rcx, qword[rbp + cell]);
                    StoreCell(z8c::Type::kLong);
                }
                if (!inStmt.fValue || LocalType(inStmt.fLocal) != z8c::Type::kObject)
                    throw cg_Refusal{fLine, "a For each without its collection or its iterator"};
                if (inStmt.fValue->fAnyValue)
                    AnyCell(*inStmt.fValue);
                else
                    ObjectCell(*inStmt.fValue);
                PointerCall(kMakeIteratorSelector, LocalAt(inStmt.fLocal), end, start);
                break;
            }
            case Stmt::Kind::kAssignField: {
                const int32_t value = CellAt(fNextCell++);
                ValueIntoCell(*inStmt.fValue, value, true);
                VariableCall(kStoreFieldSelector, *inStmt.fBound, 0, value);
                break;
            }
            case Stmt::Kind::kRepeat: {
                Xbyak::Label top;
                L(top);
                cmp(byte[r13 + z8c_block::kPG_Abort], 0);
                jne(fLeave, T_NEAR);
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
                break;
            }
            case Stmt::Kind::kWhile: {
                Xbyak::Label top;
                Xbyak::Label& done = NewLabel();
                // A loop of numbers alone holds its real locals in
                // registers while it runs, as a For does.
                const bool held = fHeldReals.empty();
                if (held)
                    BeginHeld(HeldLoopLocals(inStmt));
                L(top);
                // An aborted process leaves its loops.
                cmp(byte[r13 + z8c_block::kPG_Abort], 0);
                jne(fLeave, T_NEAR);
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
                break;
            }
        }
    }

    // Around a While's or an Until's condition: the runtime raises an
    // error of this frame (its record in the call chain) there as the error of a condition that gives no
    // Boolean, as the interpreter's loops report it (the anchor of an
    // enclosing condition is kept in a cell of the frame, and back after).
    // Only rcx changes.
    // Whether a condition holds more than numbers of constants, locals and
    // parameters under operators that raise nothing (those raise through
    // the condition's own error already).
    static bool ConditionMayFail(const Expr& inExpr)
    {
        switch (inExpr.fKind) {
            case Expr::Kind::kConst:
            case Expr::Kind::kLocal:
            case Expr::Kind::kParam:
            case Expr::Kind::kParamCount:
                return false;
            case Expr::Kind::kBinary:
                return inExpr.fOp == Expr::Op::kDiv || inExpr.fOp == Expr::Op::kMod ||
                       inExpr.fOp == Expr::Op::kIntDiv || !inExpr.fLeft || !inExpr.fRight ||
                       ConditionMayFail(*inExpr.fLeft) || ConditionMayFail(*inExpr.fRight);
            default:
                return true;
        }
    }
    // inCondition: the loop's condition; -1 when it needs nothing.
    int32_t EnterLoopCondition(const Expr& inCondition)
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
    void LeaveLoopCondition(int32_t inSaved)
    {
        if (inSaved == -1)
            return;
        mov(rcx, qword[rbp + inSaved]);
        mov(qword[r13 + z8c_block::kPG_ConditionChain], rcx);
    }

    // A condition that jumps to inFalse when it is false (a label that
    // lives as long as the generator). A comparison of numbers with a
    // constant or a local branches on the comparison itself.
    // A condition that fails on a caught error is false; a While's raises
    // the error of a condition that gives no Boolean instead (inLoop), as
    // the interpreter's does.
    void JumpUnless(const Expr& inExpr, Xbyak::Label& inFalse, bool inLoop = false)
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

    void JumpUnlessCode(const Expr& inExpr, Xbyak::Label& inFalse)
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

    // A condition: the zero flag set when it is false.
    void Condition(const Expr& inExpr)
    {
        if (inExpr.fType != z8c::Type::kLong)
            throw cg_Refusal{fLine, "a condition that is not a Boolean or a longint"};
        Value(inExpr);
        test(eax, eax);
    }

    // The value of an expression into eax (longint) or xmm0 (real).
    void Value(const Expr& inExpr)
    {
        switch (inExpr.fKind) {
            case Expr::Kind::kConst:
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
                Convert(type, inExpr.fType);
                break;
            }
            case Expr::Kind::kParam: {
                if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
                    throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
                if (!inExpr.fBoolean && (inExpr.fType == z8c::Type::kReal || inExpr.fType == z8c::Type::kLong)) {
                    ReadParameter(inExpr.fValue, inExpr.fType, inExpr.fUndefined);
                    break;
                }
                // A parameter the caller did not pass reads as 0 (raises
                // the interpreter's error on an operator's side).
                Xbyak::Label absent, done;
                cmp(dword[rbp + kCountAt], inExpr.fValue);
                jl(absent, T_NEAR);
                mov(rcx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
                test(rcx, rcx);
                jz(absent, T_NEAR);
                if (inExpr.fBoolean) {
                    // A Boolean cell's byte as 1 or 0; another kind, false.
                    cmp(byte[rcx], kBooleanKind);
                    jne(absent, T_NEAR);
                    cmp(byte[rcx + 2], 0);
                    setne(al);
                    movzx(eax, al);
                } else {
                    LoadCell(inExpr.fType);
                }
                jmp(done, T_NEAR);
                L(absent);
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
                xor_(eax, eax);
                pxor(xmm0, xmm0);
                L(done);
                break;
            }
            case Expr::Kind::kBinary:
                Binary(inExpr);
                break;
            case Expr::Kind::kCall:
                Call(inExpr);
                break;
            case Expr::Kind::kCommand:
                Command(inExpr);
                break;
            case Expr::Kind::kNextItem: {
                if (LocalType(inExpr.fValue) != z8c::Type::kObject ||
                    LocalType(int32_t(inExpr.fMethod)) != z8c::Type::kAny)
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
                    mov(dword[rbp + LocalAt(inExpr.fRight->fValue)], eax);
                }
                const int32_t came = CellAt(fNextCell++);
                lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
                PointerCall(kNextItemSelector, came, LocalAt(int32_t(inExpr.fMethod)));
                movzx(eax, byte[rbp + came + kCVPayload]);
                if (inExpr.fLeft)
                    and_(dword[rbp + LocalAt(inExpr.fRight->fValue)], eax);
                Convert(z8c::Type::kLong, inExpr.fType);
                break;
            }
            case Expr::Kind::kParamCount:
                mov(eax, dword[rbp + kCountAt]);
                Convert(z8c::Type::kLong, inExpr.fType);
                break;
            case Expr::Kind::kTextRoutine:
                TextValue(*inExpr.fLeft);
                CallRoutine(
                    uint32_t(inExpr.fValue), [] {}, [&] { mov(r8, rax); });
                Convert(z8c::Type::kLong, inExpr.fType);
                break;
            case Expr::Kind::kElement: {
                // An element the check refused reads as 0.
                const z8c::Type type = ArrayType(inExpr.fValue);
                if (type == z8c::Type::kText)
                    throw cg_Refusal{fLine, "a text where a number is expected"};
                Xbyak::Label missing, done;
                ElementAddress(inExpr.fValue, *inExpr.fLeft);
                test(rax, rax);
                jz(missing, T_NEAR);
                if (IsBooleanArray(inExpr.fValue)) {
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
                pxor(xmm0, xmm0);
                L(done);
                Convert(type, inExpr.fType);
                break;
            }
            case Expr::Kind::kVariable:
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

    // The address of the value cell of an object expression into rax.
    void ObjectCell(const Expr& inExpr)
    {
        if (inExpr.fType != z8c::Type::kObject)
            throw cg_Refusal{fLine, "a value that is not an object where an object is expected"};
        switch (inExpr.fKind) {
            case Expr::Kind::kLocal:
                if (LocalType(inExpr.fValue) != z8c::Type::kObject)
                    throw cg_Refusal{fLine, "a local that holds no object"};
                lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
                return;
            case Expr::Kind::kCommand:
                Command(inExpr);
                return;
            case Expr::Kind::kMember:
                MemberRead(inExpr);
                return;
            case Expr::Kind::kVariable:
            case Expr::Kind::kField:
                VariableRead(inExpr);
                return;
            case Expr::Kind::kDereference:
                ReadThrough(inExpr);
                return;
            case Expr::Kind::kAnyLocal:
                TakeLocal(inExpr);
                return;
            case Expr::Kind::kCall:
                Call(inExpr);
                return;
            case Expr::Kind::kParam: {
                // The caller's cell; a parameter not passed reads as a
                // cell of this frame that holds no object.
                ParameterCell(inExpr);
                return;
            }
            default:
                throw cg_Refusal{fLine, "an object this code generator does not make yet"};
        }
    }

    // A reference to the object of inExpr in the value cell at inCell
    // (released on the way out).
    void ObjectIntoCell(const Expr& inExpr, int32_t inCell)
    {
        fReleasedCells.push_back(inCell);
        ObjectCell(inExpr);
        CallRoutine(
            kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
    }

    // A member's key in the value cell at inCell: a text, or a number as a
    // longint (an element of a collection).
    void KeyIntoCell(const Expr& inKey, int32_t inCell)
    {
        if (inKey.fType == z8c::Type::kText) {
            TextIntoCell(inKey, inCell);
            return;
        }
        Value(inKey);
        Convert(inKey.fType, z8c::Type::kLong);
        lea(rcx, qword[rbp + inCell]);
        StoreCell(z8c::Type::kLong);
    }

    // Reads a member of an object into a result cell of this frame, whose
    // address goes into rax: the runtime reads it as the language does and
    // leaves it of the kind the code reads (the kind set in the cell's
    // second byte before the call: a real, a text, a Boolean, an object),
    // or raises runtime error 8.
    void MemberRead(const Expr& inExpr)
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
            kGetMemberSlot, [&] { mov(rdx, rbx); },
            [&] {
                lea(r8, qword[rbp + key]);
                lea(r9, qword[rbp + result]);
            });
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        EndRead();
        lea(rax, qword[rbp + result]);
    }

    // The kind a member or variable is read as, which the runtime's read
    // is handed in the result cell's second byte: the kind of the type it
    // is taken as, or, for a value passed on as it is, the mark of any kind.
    uint8_t ReadKind(const Expr& inExpr) const
    {
        const uint8_t kind = inExpr.fAnyValue                     ? kAnyResultMark
                             : inExpr.fBoolean                    ? kBooleanKind
                             : inExpr.fType == z8c::Type::kText   ? kUnicodeTextKind
                             : inExpr.fType == z8c::Type::kObject ? kObjectKind
                             : inExpr.fType == z8c::Type::kReal   ? kRealKind
                             : inExpr.fType == z8c::Type::kLong   ? kLongintKind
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
        return uint8_t(kind |
                       (inExpr.fUndefined == kUndefinedAsEmpty     ? kReadUndefinedAsEmpty
                        : inExpr.fUndefined == kUndefinedOperand   ? kReadUndefinedOperand
                        : inExpr.fUndefined == kUndefinedCondition ? kReadUndefinedAsEmpty | kReadUndefinedOperand
                        : inExpr.fUndefined == kUndefinedLoopCondition
                            ? kReadUndefinedAsEmpty | kReadUndefinedOperand | kReadLoopCondition
                            : 0));
    }

    // Reads a process or interprocess variable into a result cell of this
    // frame, whose address goes into rax: the runtime finds the variable of
    // the process by the name written into the frame, reads it (its value,
    // an element of its array, its array's count) as the interpreter does
    // and leaves it of the kind the code reads, or raises the error the
    // interpreter raises (runtime error 8 for a value of another kind).
    void VariableRead(const Expr& inExpr)
    {
        const int32_t index = CellAt(fNextCell), result = CellAt(fNextCell + 1);
        fNextCell += 2;
        fReleasedCells.push_back(result);
        const int32_t second = inExpr.fMethod == kVariableElement && inExpr.fRight ? CellAt(fNextCell++) : 0;
        if (inExpr.fMethod == kVariableElement)
            ElementIndexes(inExpr, index, second);
        const uint8_t kind = inExpr.fMethod == kVariableCount ? kLongintKind : ReadKind(inExpr);
        mov(byte[rbp + result + 1], kind);
        BeginRead();
        VariableCall(inExpr.fKind == Expr::Kind::kField ? kReadFieldSelector : kReadVariableSelector, inExpr, result,
                     inExpr.fMethod == kVariableElement ? index : 0, second);
        EndRead();
        lea(rax, qword[rbp + result]);
    }

    // The index of a variable's element into the longint cell at inCell,
    // and of an element of an array of two dimensions, its second index
    // (fRight) into the one at inSecond, in the order they are written.
    void ElementIndexes(const Expr& inExpr, int32_t inCell, int32_t inSecond)
    {
        if (!inExpr.fLeft || (inExpr.fRight && inSecond == 0))
            throw cg_Refusal{fLine, "an element without its index"};
        Value(*inExpr.fLeft);
        Convert(inExpr.fLeft->fType, z8c::Type::kLong);
        lea(rcx, qword[rbp + inCell]);
        StoreCell(z8c::Type::kLong);
        if (inExpr.fRight) {
            Value(*inExpr.fRight);
            Convert(inExpr.fRight->fType, z8c::Type::kLong);
            lea(rcx, qword[rbp + inSecond]);
            StoreCell(z8c::Type::kLong);
        }
    }

    // The runtime's variable operation inSelector on the variable of
    // inVariable: its name written into the frame (a length byte and the
    // bytes of its token), then the operand block (the result cell, the
    // name, the scope and what is read, the cell of the index or of the
    // value; 0 for none) on the stack.
    void VariableCall(uint32_t inSelector, const Expr& inVariable, int32_t inResult, int32_t inCell,
                      int32_t inSecond = 0, int32_t inSixth = 0)
    {
        const bool field = inVariable.fKind == Expr::Kind::kField;
        if ((inVariable.fKind != Expr::Kind::kVariable && inVariable.fKind != Expr::Kind::kPointerTo && !field) ||
            inVariable.fName.empty() || inVariable.fName.size() > 255 ||
            int32_t(inVariable.fName.size()) > fLongestName)
            throw cg_Refusal{fLine, "a variable without a name the frame has room for"};
        // A variable's name with its length; a field's token as it is.
        const size_t length = inVariable.fName.size();
        std::vector<uint8_t> name((length + 1 + 7) / 8 * 8, 0);
        name[0] = uint8_t(length);
        std::memcpy(name.data() + (field ? 0 : 1), inVariable.fName.data(), length);
        for (size_t at = 0; at < name.size(); at += 8) {
            uint64_t bits = 0;
            std::memcpy(&bits, name.data() + at, 8);
            mov(rax, bits);
            mov(qword[rbp + fNameRoom + int32_t(at)], rax);
        }
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        if (inCell != 0)
            lea(rax, qword[rbp + inCell]);
        else
            xor_(eax, eax);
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
        if (inResult != 0)
            lea(rax, qword[rbp + inResult]);
        else
            xor_(eax, eax);
        push(rax);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, inSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        if (inSixth != 0)
            lea(r9, qword[rbp + inSixth]);
        else
            xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
    }

    // After a command: a local handed to it takes the value of its cell
    // (a number of another kind reads as 0, a text of another kind as the
    // empty text), an array handed keeps its cell.
    void HandedBack(const Expr& inArg, int32_t inCell)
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
                    kAssignTextSlot, [&] { lea(rdx, qword[rbp + inCell + kCVPayload]); },
                    [&] { lea(r8, qword[rbp + LocalAt(local)]); });
                jmp(done, T_NEAR);
                L(other);
                CallRoutine(
                    kClearTextSlot, [] {}, [&] { lea(r8, qword[rbp + LocalAt(local)]); });
                L(done);
                return;
            }
            case z8c::Type::kObject:
            case z8c::Type::kPointer:
            case z8c::Type::kAny:
                CallRoutine(
                    kCopyObjectSlot, [&] { lea(rdx, qword[rbp + inCell]); },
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

    // The address of the value cell of a pointer expression into rax: a
    // pointer local's cell, or a result cell of this frame holding a new
    // pointer to a variable (released on the way out).
    void PointerCell(const Expr& inExpr)
    {
        if (inExpr.fType != z8c::Type::kPointer)
            throw cg_Refusal{fLine, "a value that is not a pointer where a pointer is expected"};
        if (inExpr.fKind == Expr::Kind::kLocal) {
            if (LocalType(inExpr.fValue) != z8c::Type::kPointer)
                throw cg_Refusal{fLine, "a local that holds no pointer"};
            lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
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
            VariableCall(kMakeFieldPointerSelector, *inExpr.fLeft, result, 0);   // the field's token
        } else if (inExpr.fRight) {
            // A pointer to an element: its index in the cell before the
            // result (of two dimensions, the second in a cell of its own).
            const int32_t index = CellAt(fNextCell - 2);
            Value(*inExpr.fRight);
            Convert(inExpr.fRight->fType, z8c::Type::kLong);
            lea(rcx, qword[rbp + index]);
            StoreCell(z8c::Type::kLong);
            int32_t second = 0;
            if (!inExpr.fArgs.empty()) {
                second = CellAt(fNextCell++);
                Value(*inExpr.fArgs[0]);
                Convert(inExpr.fArgs[0]->fType, z8c::Type::kLong);
                lea(rcx, qword[rbp + second]);
                StoreCell(z8c::Type::kLong);
            }
            VariableCall(kMakePointerSelector, inExpr, result, index, second);
        } else {
            VariableCall(kMakePointerSelector, inExpr, result, 0);
        }
        lea(rax, qword[rbp + result]);
    }

    // The runtime's pointer operation inSelector on the pointer cell in rax:
    // the operand block (the result cell, the pointer cell, none, the value
    // cell; 0 for none) on the stack.
    void PointerCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird = 0, int32_t inSixth = 0)
    {
        SpecialCall(inSelector, inResult, inValue, inThird, inSixth);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
    }
    // The runtime's opening (or closing) of the method's frame among the
    // interpreter's: the operand block holds whether the method's locals
    // are pointed to, its caller's frame record, its own (the frame's key)
    // and the address of its count word and arguments. Closing goes on in a
    // process that was stopped.
    void FrameCall(uint32_t inSelector)
    {
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        lea(rax, qword[rbp + kCountAt]);
        push(rax);
        lea(rax, qword[rbp + kRecord]);
        push(rax);
        push(qword[rbp + kRecordPrevious]);
        push(fMethod.fPointedLocals ? 1 : 0);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, inSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
        if (inSelector == kOpenLocalsSelector) {
            cmp(byte[r13 + z8c_block::kPG_Abort], 0);
            jne(fLeave, T_NEAR);
        }
    }
    void SpecialCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird, int32_t inSixth = 0)
    {
        mov(rbx, rax);
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        if (inValue != 0)
            lea(rax, qword[rbp + inValue]);
        else
            xor_(eax, eax);
        push(rax);
        if (inThird != 0) {
            lea(rax, qword[rbp + inThird]);
            push(rax);
        } else {
            push(0);
        }
        push(rbx);
        if (inResult != 0)
            lea(rax, qword[rbp + inResult]);
        else
            xor_(eax, eax);
        push(rax);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, inSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        if (inSixth != 0)
            lea(r9, qword[rbp + inSixth]);
        else
            xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
    }

    // What a pointer points to, read by the runtime into a result cell of
    // this frame (the kind read in its second byte) whose address goes
    // into rax; a nil pointer is the interpreter's error.
    void ReadThrough(const Expr& inExpr)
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
            Value(*inExpr.fRight);
            Convert(inExpr.fRight->fType, z8c::Type::kLong);
            lea(rcx, qword[rbp + index]);
            StoreCell(z8c::Type::kLong);
            if (!inExpr.fArgs.empty()) {
                second = CellAt(fNextCell++);
                Value(*inExpr.fArgs[0]);
                Convert(inExpr.fArgs[0]->fType, z8c::Type::kLong);
                lea(rcx, qword[rbp + second]);
                StoreCell(z8c::Type::kLong);
            }
        }
        PointerCell(*inExpr.fLeft);
        mov(byte[rbp + result + 1], ReadKind(inExpr));
        BeginRead();
        PointerCall(kReadThroughSelector, result, inExpr.fRight ? index : 0, 0, second);
        EndRead();
        lea(rax, qword[rbp + result]);
    }

    // The local of any kind of inExpr taken as the type of its use: the
    // runtime copies its cell into a result cell of this frame (the kind
    // read in its second byte), whose address goes into rax, or raises
    // runtime error 8 for a value of another kind.
    void TakeLocal(const Expr& inExpr)
    {
        if (LocalType(inExpr.fValue) != z8c::Type::kAny)
            throw cg_Refusal{fLine, "a local of any kind that holds a value of a type"};
        const int32_t result = CellAt(fNextCell + 1);
        fNextCell += 2;
        fReleasedCells.push_back(result);
        mov(byte[rbp + result + 1], ReadKind(inExpr));
        lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
        BeginRead();
        PointerCall(kTakeValueSelector, result, 0);
        EndRead();
        lea(rax, qword[rbp + result]);
    }

    // The operator of inExpr applied by the runtime to its sides, each in a
    // cell of its own as it is passed on, into a result cell of this frame
    // whose address goes into rax.
    void AnyOperation(const Expr& inExpr)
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
            OwnAnyCell(*inExpr.fLeft) || (inExpr.fLeft->fKind == Expr::Kind::kAnyLocal && inExpr.fLeft->fAnyValue &&
                                          LeavesLocalsAlone(*inExpr.fRight));
        const bool rightInPlace =
            OwnAnyCell(*inExpr.fRight) || (inExpr.fRight->fKind == Expr::Kind::kAnyLocal && inExpr.fRight->fAnyValue);
        // A side whose reading failed on a caught error fails the
        // statement before the operator runs, as the interpreter leaves
        // the line; so does the operator failing.
        mov(byte[r13 + z8c_block::kPG_Faulted], 0);
        if (leftInPlace) {
            AnyCell(*inExpr.fLeft);
        } else {
            ValueIntoCell(*inExpr.fLeft, CellAt(result + 1), true);
            lea(rax, qword[rbp + CellAt(result + 1)]);
        }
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
        LeaveIfFaulted();
        pop(rbx);
        pop(rcx);
        fDepth -= 2;
        Xbyak::Label* computed = RealOperationInline(inExpr, CellAt(result));
        // Its result may own what it holds (a text): the cell keeps the
        // value of the last run for the runtime to release before it
        // writes the new one, and is released on the way out.
        fReleasedCells.push_back(CellAt(result));
        mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        push(inExpr.fValue);
        push(rbx);
        push(rcx);
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, kAnyOperatorSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        LeaveIfFaulted();
        if (computed != nullptr)
            L(*computed);
        lea(rax, qword[rbp + CellAt(result)]);
    }

    // The operator's own reading of its sides (of cells at rcx and rbx) for
    // + - * and /, the common case inline: a real and a real or a longint
    // (either way round) give the real the operator gives (both read as
    // reals), written into the result cell at inResult when what it holds
    // owns nothing (its kind byte then the real's, its second byte 0, as
    // the operator leaves it). Anything else (two longints among them)
    // goes on to the runtime's operator. The label the inline result jumps
    // to, after the operator's call; null for other operators.
    Xbyak::Label* RealOperationInline(const Expr& inExpr, int32_t inResult)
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
        cmp(byte[rbx], kRealKind);
        jne(general, T_NEAR);
        cvtsi2sd(xmm0, dword[rcx + kCVPayload]);
        movsd(xmm1, qword[rbx + kCVPayload]);
        L(both);
        switch (inExpr.fOp) {
            case Expr::Op::kAdd:
                addsd(xmm0, xmm1);
                break;
            case Expr::Op::kSub:
                subsd(xmm0, xmm1);
                break;
            case Expr::Op::kMul:
                mulsd(xmm0, xmm1);
                break;
            default:
                divsd(xmm0, xmm1);
                break;
        }
        mov(word[rbp + inResult], uint16_t(kRealKind));
        movsd(qword[rbp + inResult + kCVPayload], xmm0);
        jmp(computed, T_NEAR);
        L(general);
        return &computed;
    }

    // A value of any kind whose cell (as AnyCell gives it) is one of its
    // own site's, which its read or operation writes and nothing else
    // writes before the value is used: a variable's or field's read, an
    // operator's result.
    static bool OwnAnyCell(const Expr& inExpr)
    {
        return inExpr.fAnyValue && (inExpr.fKind == Expr::Kind::kVariable || inExpr.fKind == Expr::Kind::kField ||
                                    inExpr.fKind == Expr::Kind::kAnyOperation);
    }

    // An expression whose evaluation writes no local of this method: made
    // of constants, locals, parameters, elements and variable reads, and
    // operators on them.
    static bool LeavesLocalsAlone(const Expr& inExpr)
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

    // Within a statement: when the runtime raised an error since the
    // process globals' fault byte was cleared, the statement fails (out of
    // the way).
    void LeaveIfFaulted()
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

    // The result of an operator applied by the runtime taken as the type
    // of its use: copied by the runtime into a result cell of this frame
    // (the kind read in its second byte), whose address goes into rax, or
    // runtime error 8 for a value of another kind.
    void TakeOperation(const Expr& inExpr)
    {
        AnyOperation(inExpr);
        mov(rbx, rax);
        const int32_t result = CellAt(fNextCell++);
        fReleasedCells.push_back(result);
        mov(byte[rbp + result + 1], ReadKind(inExpr));
        mov(rax, rbx);
        PointerCall(kTakeValueSelector, result, 0);
        lea(rax, qword[rbp + result]);
    }

    // v:=value: the value in a cell of its own, which the runtime assigns
    // to the variable as the interpreter assigns one. v{i}:=value: the
    // index first, in a cell of its own too.
    void AssignVariable(const Stmt& inStmt)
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
            Value(*inStmt.fStep);
            Convert(inStmt.fStep->fType, z8c::Type::kLong);
            lea(rcx, qword[rbp + position]);
            StoreCell(z8c::Type::kLong);
            const int32_t text = CellAt(fNextCell++);
            TextIntoCell(*inStmt.fValue, text);
            VariableCall(kAssignElementCharacterSelector, *inStmt.fBound, index, text, second, position);
            return;
        }
        const int32_t value = CellAt(fNextCell++);
        ValueIntoCell(*inStmt.fValue, value, true);
        VariableCall(kAssignVariableSelector, *inStmt.fBound, index, value, second);
    }

    // The address of the cell of a value whose kind is known only when the
    // code runs (a member, a variable, a command's or member function's
    // result) into rax.
    void AnyCell(const Expr& inExpr)
    {
        switch (inExpr.fKind) {
            case Expr::Kind::kMember:
                MemberRead(inExpr);
                return;
            case Expr::Kind::kVariable:
            case Expr::Kind::kField:
                VariableRead(inExpr);
                return;
            case Expr::Kind::kDereference:
                ReadThrough(inExpr);
                return;
            case Expr::Kind::kAnyLocal:
                if (LocalType(inExpr.fValue) != z8c::Type::kAny)
                    throw cg_Refusal{fLine, "a local of any kind that holds a value of a type"};
                lea(rax, qword[rbp + LocalAt(inExpr.fValue)]);
                return;
            case Expr::Kind::kCommand:
                Command(inExpr);
                return;
            case Expr::Kind::kAnyOperation:
                AnyOperation(inExpr);
                return;
            case Expr::Kind::kCall:
                Call(inExpr);
                return;
            case Expr::Kind::kParam: {
                // A parameter of any kind: the caller's cell; one not
                // passed reads as an undefined cell of this frame.
                ParameterCell(inExpr);
                return;
            }
            case Expr::Kind::kDateConst: {
                // A date (a time, a 64-bit integer) cell of this frame.
                if (inExpr.fName.size() != (inExpr.fLong8 ? 8u : inExpr.fTime ? 4u : 6u))
                    throw cg_Refusal{fLine, "a date or time constant of another form"};
                const int32_t cell = CellAt(fNextCell++);
                uint8_t bytes[16] = {inExpr.fLong8  ? kLong8Kind
                                     : inExpr.fTime ? kTimeKind
                                                    : kDateKind,
                                     kCellWithoutHeader};
                std::memcpy(bytes + 2, inExpr.fName.data(), inExpr.fName.size());
                for (int32_t at = 0; at < 16; at += 8) {
                    uint64_t word = 0;
                    std::memcpy(&word, bytes + at, 8);
                    mov(rax, word);
                    mov(qword[rbp + cell + at], rax);
                }
                lea(rax, qword[rbp + cell]);
                return;
            }
            default:
                throw cg_Refusal{fLine, "a value of any kind this code generator does not make yet"};
        }
    }

    // The value of inExpr into the value cell at inCell, to be passed on: a
    // value of any kind or an object copied (the cell released on the way
    // out), a share of a text, a Boolean, a number as a real (a longint
    // kept so when inLongints).
    void ValueIntoCell(const Expr& inExpr, int32_t inCell, bool inLongints)
    {
        if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedArray)
            return;   // the array's own cell goes
        if (inExpr.fKind == Expr::Kind::kReference && inExpr.fValue == kHandedLocal) {
            // The local's value in the cell, which the command may write.
            ValueIntoCell(*inExpr.fLeft, inCell, true);
            mov(byte[rbp + inCell + 1], kOverwritableCell);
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
            for (size_t at = 0; at < bytes.size(); at += 8) {
                uint64_t word = 0;
                std::memcpy(&word, bytes.data() + at, 8);
                mov(rax, word);
                mov(qword[rbp + inCell + int32_t(at)], rax);
            }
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
            for (size_t at = 0; at < bytes.size(); at += 8) {
                uint64_t word = 0;
                std::memcpy(&word, bytes.data() + at, 8);
                mov(rax, word);
                mov(qword[rbp + inCell + int32_t(at)], rax);
            }
            return;
        }
        if (inExpr.fAnyValue) {
            fReleasedCells.push_back(inCell);
            AnyCell(inExpr);
            CallRoutine(
                kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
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
                kCopyObjectSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell]); });
            return;
        }
        if (inExpr.fType == z8c::Type::kText) {
            TextIntoCell(inExpr, inCell);
            return;
        }
        // A number or Boolean parameter the caller did not pass goes on
        // undefined, as the interpreter passes it.
        Xbyak::Label absent, done;
        const bool parameter = inExpr.fKind == Expr::Kind::kParam && inExpr.fValue >= 1 &&
                               inExpr.fValue <= int32_t(fMethod.fParameters.size());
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

    // $o.a:=value: the value in a cell (an object's own cell), the object,
    // then the member's name.
    void AssignMember(const Stmt& inStmt)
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
            kSetMemberSlot, [&] { mov(rdx, rbx); },
            [&] {
                lea(r8, qword[rbp + key]);
                lea(r9, qword[rbp + value]);
            });
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
    }

    z8c::Type ArrayType(int32_t inArray) const
    {
        if (inArray < 0 || inArray >= int32_t(fMethod.fArrays.size()))
            throw cg_Refusal{fLine, "an unknown local array"};
        return fMethod.fArrays[size_t(inArray)];
    }
    int32_t ArrayAt(int32_t inArray) const
    {
        (void)ArrayType(inArray);
        return fArrayOffsets[size_t(inArray)];
    }
    bool IsBooleanArray(int32_t inArray) const
    {
        return size_t(inArray) < fMethod.fBooleanArrays.size() && fMethod.fBooleanArrays[size_t(inArray)];
    }
    uint8_t ArrayKind(int32_t inArray) const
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

    // The address of element inIndex of a local array into rax (of an
    // array of Booleans, the byte of its bit, the bit number in ecx). An
    // index outside the array, or an array not made yet, goes to the
    // runtime's check, which raises its error: the code leaves unless the
    // error-catching method took it, and rax is then 0.
    void ElementAddress(int32_t inArray, const Expr& inIndex)
    {
        Value(inIndex);
        Convert(inIndex.fType, z8c::Type::kLong);
        ElementAddressOfIndex(inArray);
    }
    // The same, the index in eax.
    void ElementAddressOfIndex(int32_t inArray)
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

    // Raises the language's error inError at the statement's line, as the
    // interpreter raises it: the code leaves unless the error-catching
    // method took it, and rax is then 0.
    void RaiseLanguageError(int16_t inError)
    {
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        push(0);
        push(0);
        push(int32_t(inError));
        push(0);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, kRaiseErrorSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        xor_(eax, eax);
    }

    // $n[[i]]:=value: the position and the value, then the caller's cell
    // of the parameter, whose text the character changes (the caller's
    // cells are the call's own). A parameter the caller did not pass is the
    // interpreter's error of a parameter outside the call, a cell that holds
    // no text its error 8; a position outside the text or an empty value is
    // the language's index error, the cell left as it was.
    void ParameterCharacter(const Stmt& inStmt)
    {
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
        mov(r9, rdx);
        CallRoutine(
            kSetCharacterSlot, [&] { mov(edx, ecx); }, [&] { mov(r8, rax); });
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

    // $n[[i]]:=value of a parameter whose kind only the running code knows:
    // the position and the value into cells of their own, then the cell
    // the parameter holds (the caller's; a parameter not passed is the
    // interpreter's error of a parameter outside the call, raised after
    // both are read, as the interpreter does), whose character the
    // runtime's routine replaces or whose error it raises.
    void CellCharacter(const Stmt& inStmt)
    {
        const Expr& parameter = *inStmt.fStep;
        const bool copy = parameter.fKind == Expr::Kind::kAnyLocal;
        if (copy ? LocalType(parameter.fValue) != z8c::Type::kAny
                 : parameter.fKind != Expr::Kind::kParam || parameter.fValue != inStmt.fLocal)
            throw cg_Refusal{fLine, "a character of something other than a parameter or a local of any kind"};
        const int32_t position = CellAt(fNextCell++);
        const int32_t value = CellAt(fNextCell++);
        Value(*inStmt.fBound);
        Convert(inStmt.fBound->fType, z8c::Type::kLong);
        lea(rcx, qword[rbp + position]);
        StoreCell(z8c::Type::kLong);
        ValueIntoCell(*inStmt.fValue, value, true);
        const int32_t number = inStmt.fLocal;
        if (copy && number == 0) {
            // A local of any kind of the method's own.
            lea(rax, qword[rbp + LocalAt(parameter.fValue)]);
            PointerCall(kAssignCellCharacterSelector, 0, value, position);
            return;
        }
        if (number < 1 || number > int32_t(fMethod.fParameters.size()))
            throw cg_Refusal{fLine, "parameter $" + std::to_string(number) + " is not declared"};
        Xbyak::Label absent, done;
        cmp(dword[rbp + kCountAt], number);
        jl(absent, T_NEAR);
        if (copy) {
            lea(rax, qword[rbp + LocalAt(parameter.fValue)]);
        } else {
            mov(rax, qword[rbp + kFirstParameterAt + 8 * (number - 1)]);
            test(rax, rax);
            jz(absent, T_NEAR);
        }
        PointerCall(kAssignCellCharacterSelector, 0, value, position);
        jmp(done, T_NEAR);
        L(absent);
        RaiseLanguageError(kParameterOutsideError);
        L(done);
    }

    // $a{i}[[j]]:=value, of an array of texts: the index, the position and
    // the value, as the interpreter reads them, then the element (an index
    // outside the array its error); a position outside the element's text
    // or an empty value is the language's index error, the element left as
    // it was.
    void AssignElementCharacter(const Stmt& inStmt)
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
        mov(eax, dword[rsp + 16]);
        ElementAddressOfIndex(inStmt.fLocal);
        pop(r8);
        pop(rcx);
        add(rsp, 8);
        fDepth -= 3;
        Xbyak::Label refused, done;
        test(rax, rax);
        jz(done, T_NEAR);
        test(ecx, ecx);
        jle(refused, T_NEAR);
        cmp(ecx, dword[rax + kTextLengthAt]);
        jg(refused, T_NEAR);
        cmp(dword[r8 + kTextLengthAt], 0);
        jle(refused, T_NEAR);
        CallRoutine(
            kSetCharacterSlot, [&] { mov(edx, ecx); }, [&] { mov(r9, rax); });
        jmp(done, T_NEAR);
        L(refused);
        RaiseLanguageError(kIndexOutOfRangeError);
        L(done);
    }

    // $a{i}[[j]]:=value, of an array that holds no texts: the index, the
    // position and the value (of any kind), as the interpreter reads them,
    // then the interpreter's error: the index's for an element outside the
    // array, else the one of a character of something that is not a text.
    // The array stays as it was.
    void CharacterOfElementOfNoText(const Stmt& inStmt)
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

    // $a{i}:=value: the value first, then the element it goes to.
    void AssignElement(const Stmt& inStmt)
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
                kAssignTextSlot, [&] { mov(rdx, rbx); }, [&] { mov(r8, rax); });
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

    // Declare ... array($a;n): the runtime runs the declaration command on
    // the array's own cell, which it may write, and a real cell with n.
    void DeclareArray(const Stmt& inStmt)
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
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, uint32_t(uint16_t(inStmt.fCommand)));
        mov(rcx, r13);
        mov(r8d, 2);
        mov(r9, rsp);
        call(qword[r12 + Routine(kCommandSlot)]);
        add(rsp, 8 * words + pad);
        mov(byte[rbp + cell + 1], kCellWithoutHeader);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
    }

    // Puts a share of the text of inExpr in the value cell at inCell (a
    // text cell of this frame, released on the way out).
    void TextIntoCell(const Expr& inExpr, int32_t inCell)
    {
        fTextCells.push_back(inCell + kCVPayload);
        fLastCallCell = 0;
        TextValue(inExpr);
        mov(byte[rbp + inCell], kUnicodeTextKind);
        mov(byte[rbp + inCell + 1], kCellWithoutHeader);
        CallRoutine(
            kAssignTextSlot, [&] { mov(rdx, rax); }, [&] { lea(r8, qword[rbp + inCell + kCVPayload]); });
        // A result never assigned, or a parameter not passed, goes on
        // undefined (its text is empty).
        UndefinedResultIntoCell(inExpr, inCell);
        if (inExpr.fKind == Expr::Kind::kParam && inExpr.fValue >= 1 &&
            inExpr.fValue <= int32_t(fMethod.fParameters.size())) {
            Xbyak::Label passed;
            JumpIfPassed(inExpr.fValue, passed);
            mov(byte[rbp + inCell], kUndefinedKind);
            L(passed);
        }
    }

    // To inPassed when the caller passed parameter inNumber.
    void JumpIfPassed(int32_t inNumber, Xbyak::Label& inPassed)
    {
        Xbyak::Label absent;
        cmp(dword[rbp + kCountAt], inNumber);
        jl(absent, T_NEAR);
        cmp(qword[rbp + kFirstParameterAt + 8 * (inNumber - 1)], 0);
        jne(inPassed, T_NEAR);
        L(absent);
    }

    // A comparison of two texts, as the language compares them (its
    // collation, the wildcard of equality): the runtime's operator on the
    // two text cells gives a Boolean cell, read as 1 or 0.
    void CompareTexts(const Expr& inExpr)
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
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        push(op);
        lea(rax, qword[rbp + CellAt(result + 2)]);
        push(rax);
        lea(rax, qword[rbp + CellAt(result + 1)]);
        push(rax);
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, kAnyOperatorSelector);
        mov(rcx, r13);
        mov(r8, rsp);
        xor_(r9d, r9d);
        call(qword[r12 + Routine(kSpecialOperationSlot)]);
        add(rsp, 32 + pad);
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        Xbyak::Label other, read;
        lea(rcx, qword[rbp + CellAt(result)]);
        cmp(byte[rcx], kBooleanKind);
        jne(other, T_NEAR);
        cmp(byte[rcx + 2], 0);
        setne(al);
        movzx(eax, al);
        jmp(read, T_NEAR);
        L(other);
        xor_(eax, eax);
        L(read);
    }

    // A number read without computing anything: a constant, or a local
    // that holds a longint or a real (not a Boolean).
    // A number parameter (not a Boolean), read without a call.
    bool NumberParameter(const Expr& inExpr) const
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

    bool SimpleOperand(const Expr& inExpr) const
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

    void Binary(const Expr& inExpr)
    {
        if (inExpr.fType != z8c::Type::kText && inExpr.fLeft->fType == z8c::Type::kText &&
            inExpr.fRight->fType == z8c::Type::kText && inExpr.fOp >= Expr::Op::kLess) {
            CompareTexts(inExpr);
            return;
        }
        if (inExpr.fType == z8c::Type::kText || inExpr.fLeft->fType == z8c::Type::kText ||
            inExpr.fRight->fType == z8c::Type::kText)
            throw cg_Refusal{fLine, "texts with an operator other than + and the comparisons"};
        const bool comparison = inExpr.fOp >= Expr::Op::kLess;
        if (comparison && SimpleOperand(*inExpr.fRight) &&
            (inExpr.fLeft->fType == z8c::Type::kReal || inExpr.fRight->fType == z8c::Type::kReal)) {
            // Reals compared with a constant or a local: the right side read
            // where it lies, without passing through the stack.
            Value(*inExpr.fLeft);
            Convert(inExpr.fLeft->fType, z8c::Type::kReal);
            movapd(xmm1, xmm0);
            const Expr& right = *inExpr.fRight;
            if (right.fKind == Expr::Kind::kConst)
                RealConstantTo(xmm0, right.fType == z8c::Type::kReal ? right.fReal : double(right.fValue));
            else if (LocalType(right.fValue) == z8c::Type::kReal)
                LoadRealLocal(xmm0, right.fValue);
            else
                cvtsi2sd(xmm0, dword[rbp + LocalAt(right.fValue)]);
            CompareReals(inExpr.fOp);
            return;
        }
        int32_t divisor = 0;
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
            (inExpr.fOp == Expr::Op::kAdd || inExpr.fOp == Expr::Op::kSub || inExpr.fOp == Expr::Op::kMul ||
             (inExpr.fOp == Expr::Op::kDiv && work == z8c::Type::kReal))) {
            // A constant or a local on the left: the right side first, the
            // left one then read where it lies (nothing the right side
            // runs changes a local of this frame), without passing through
            // the stack.
            Value(*inExpr.fRight);
            Convert(inExpr.fRight->fType, work);
            const Expr& left = *inExpr.fLeft;
            if (work == z8c::Type::kReal) {
                movsd(xmm1, xmm0);
                if (left.fKind == Expr::Kind::kConst)
                    RealConstantTo(xmm0, left.fType == z8c::Type::kReal ? left.fReal : double(left.fValue));
                else if (LocalType(left.fValue) == z8c::Type::kReal)
                    LoadRealLocal(xmm0, left.fValue);
                else
                    cvtsi2sd(xmm0, dword[rbp + LocalAt(left.fValue)]);
                switch (inExpr.fOp) {
                    case Expr::Op::kAdd:
                        addsd(xmm0, xmm1);
                        break;
                    case Expr::Op::kSub:
                        subsd(xmm0, xmm1);
                        break;
                    case Expr::Op::kMul:
                        mulsd(xmm0, xmm1);
                        break;
                    default:
                        divsd(xmm0, xmm1);
                        break;
                }
                return;
            }
            mov(ecx, eax);
            if (left.fKind == Expr::Kind::kConst)
                mov(eax, uint32_t(left.fValue));
            else
                mov(eax, dword[rbp + LocalAt(left.fValue)]);
            switch (inExpr.fOp) {
                case Expr::Op::kAdd:
                    add(eax, ecx);
                    break;
                case Expr::Op::kSub:
                    sub(eax, ecx);
                    break;
                default:
                    imul(eax, ecx);
                    break;
            }
            return;
        }
        if (!comparison && SimpleOperand(*inExpr.fRight) &&
            (inExpr.fOp == Expr::Op::kAdd || inExpr.fOp == Expr::Op::kSub || inExpr.fOp == Expr::Op::kMul ||
             (inExpr.fOp == Expr::Op::kDiv && work == z8c::Type::kReal))) {
            // A constant or a local on the right: read where it lies, the
            // left side kept in its register.
            Value(*inExpr.fLeft);
            Convert(inExpr.fLeft->fType, work);
            const Expr& right = *inExpr.fRight;
            if (work == z8c::Type::kReal) {
                if (right.fKind == Expr::Kind::kConst)
                    RealConstantTo(xmm1, right.fType == z8c::Type::kReal ? right.fReal : double(right.fValue));
                else if (LocalType(right.fValue) == z8c::Type::kReal)
                    LoadRealLocal(xmm1, right.fValue);
                else
                    cvtsi2sd(xmm1, dword[rbp + LocalAt(right.fValue)]);
                switch (inExpr.fOp) {
                    case Expr::Op::kAdd:
                        addsd(xmm0, xmm1);
                        break;
                    case Expr::Op::kSub:
                        subsd(xmm0, xmm1);
                        break;
                    case Expr::Op::kMul:
                        mulsd(xmm0, xmm1);
                        break;
                    default:
                        divsd(xmm0, xmm1);
                        break;
                }
                return;
            }
            if (right.fKind == Expr::Kind::kConst)
                mov(ecx, uint32_t(right.fValue));
            else
                mov(ecx, dword[rbp + LocalAt(right.fValue)]);
            switch (inExpr.fOp) {
                case Expr::Op::kAdd:
                    add(eax, ecx);
                    break;
                case Expr::Op::kSub:
                    sub(eax, ecx);
                    break;
                default:
                    imul(eax, ecx);
                    break;
            }
            return;
        }
        Value(*inExpr.fLeft);
        Convert(inExpr.fLeft->fType, work);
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
            switch (inExpr.fOp) {
                case Expr::Op::kAdd:
                    add(eax, ecx);
                    break;
                case Expr::Op::kSub:
                    sub(eax, ecx);
                    break;
                case Expr::Op::kMul:
                    imul(eax, ecx);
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
            return;
        }
        if (comparison) {
            movsd(xmm1, qword[rsp]);
            add(rsp, 8);
            --fDepth;
            CompareReals(inExpr.fOp);
            return;
        }
        if (inExpr.fOp == Expr::Op::kMod) {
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
                addsd(xmm0, xmm1);
                break;
            case Expr::Op::kSub:
                subsd(xmm0, xmm1);
                break;
            case Expr::Op::kMul:
                mulsd(xmm0, xmm1);
                break;
            case Expr::Op::kDiv:
                divsd(xmm0, xmm1);
                break;
            case Expr::Op::kIntDiv:
                // The floor of the quotient (an infinite or undefined
                // quotient stays so), without raising the inexact flag.
                divsd(xmm0, xmm1);
                roundsd(xmm0, xmm0, 9);
                break;
            default:
                throw cg_Refusal{fLine, "an operator this code generator does not know"};
        }
    }

    // Integer arithmetic of numbers that are whole: an expression whose
    // leaves are longints (locals, constants, what the code computes as a
    // longint) and whole real constants, joined by + - * and the modulo by
    // a constant, gives in 64-bit integers exactly the value its reals
    // give, as long as no value on the way can pass 2^52 (every real on
    // the way is then whole and exact). Such an expression is computed in
    // integer registers where its value goes into a longint or is
    // compared: a real -0 it may give in reals is then 0, the same number.
    static constexpr double kExactBound = 4503599627370496.0;   // 2^52

    // The leaves: what the code computes as a longint, or a whole real
    // constant; *outBound the greatest size of its value.
    bool IntegerLeaf(const Expr& inExpr, double& outBound) const
    {
        if (inExpr.fBoolean || inExpr.fAnyValue || inExpr.fDate || inExpr.fLong8 || inExpr.fUndefined != 0)
            return false;
        outBound = 2147483648.0;
        switch (inExpr.fKind) {
            case Expr::Kind::kConst:
                if (inExpr.fType == z8c::Type::kLong) {
                    outBound = std::fabs(double(inExpr.fValue));
                    return true;
                }
                if (inExpr.fType != z8c::Type::kReal || !(std::fabs(inExpr.fReal) <= 2147483648.0) ||
                    std::nearbyint(inExpr.fReal) != inExpr.fReal)
                    return false;
                outBound = std::fabs(inExpr.fReal);
                return true;
            case Expr::Kind::kLocal:
                return inExpr.fValue >= 0 && inExpr.fValue < int32_t(fMethod.fLocals.size()) &&
                       fMethod.fLocals[size_t(inExpr.fValue)] == z8c::Type::kLong;
            case Expr::Kind::kBinary:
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

    // Whether inExpr is such an expression, with the greatest size of its
    // value.
    bool IntegerExact(const Expr& inExpr, double& outBound) const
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
            outBound = std::fabs(double(divisor)) - 1;
            return true;
        }
        if (inExpr.fOp != Expr::Op::kAdd && inExpr.fOp != Expr::Op::kSub && inExpr.fOp != Expr::Op::kMul)
            return false;
        if (!IntegerExact(*inExpr.fLeft, left) || !IntegerExact(*inExpr.fRight, right))
            return false;
        outBound = inExpr.fOp == Expr::Op::kMul ? left * right : left + right;
        return outBound < kExactBound;
    }
    bool IntegerExact(const Expr& inExpr) const
    {
        double bound = 0;
        return IntegerExact(inExpr, bound);
    }

    // The value of an expression IntegerExact takes, as a 64-bit integer
    // in rax (its low half the longint it converts to).
    void IntegerValue(const Expr& inExpr)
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
        double rightBound = 0;
        const bool simple =
            IntegerLeaf(right, rightBound) && (right.fKind == Expr::Kind::kConst || right.fKind == Expr::Kind::kLocal);
        if (simple) {
            // Read where it lies, after the left side (nothing that side
            // runs changes a local of this frame).
            IntegerValue(*inExpr.fLeft);
            if (right.fKind == Expr::Kind::kConst)
                mov(rcx, right.fType == z8c::Type::kLong ? int64_t(right.fValue) : int64_t(right.fReal));
            else
                movsxd(rcx, dword[rbp + LocalAt(right.fValue)]);
        } else {
            IntegerValue(*inExpr.fLeft);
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

    // The integer in rax % inDivisor (neither 0 nor 1 in size), as the
    // language's modulo gives it of a whole number: the number cut to 32
    // bits, its remainder of the sign of the number; the same
    // multiplication by the reciprocal as ModuloByConstant.
    void IntegerModulo(int32_t inDivisor)
    {
        RemainderOfEax(inDivisor);
        cmovns(rax, r9);
    }

    // The remainder of eax's value (cut to 32 bits) by the size d of a
    // divisor, by a multiplication with the rounded-up reciprocal of d
    // (see ModuloByConstant): r8 holds the value, r9 the remainder's size
    // and rax its negation, the flags those of the value's sign.
    void RemainderOfEax(int32_t inDivisor)
    {
        const uint64_t size = inDivisor < 0 ? uint64_t(-int64_t(inDivisor)) : uint64_t(inDivisor);
        int shift = 0;
        while ((uint64_t(1) << shift) < size)
            ++shift;
        const int p = 32 + shift;
        const auto magic = uint64_t(((unsigned __int128)1 << p) / size + (((unsigned __int128)1 << p) % size != 0));
        movsxd(r8, eax);   // cut to 32 bits
        mov(rax, r8);
        neg(rax);
        cmovs(rax, r8);   // its size
        mov(r9, rax);
        mov(rdx, magic);
        mul(rdx);
        shrd(rax, rdx, uint8_t(p));
        imul(rax, rax, int32_t(size));
        sub(r9, rax);
        mov(rax, r9);
        neg(rax);
        test(r8, r8);
    }

    // A constant divisor of a modulo, as the language rounds it (to
    // nearest, half to even, cut to 32 bits), when it is neither 0 nor 1
    // in size: the remainder is then found without dividing.
    static bool ConstantDivisor(const Expr& inExpr, int32_t& outDivisor)
    {
        if (inExpr.fKind != Expr::Kind::kConst || inExpr.fBoolean)
            return false;
        int64_t value = inExpr.fValue;
        if (inExpr.fType == z8c::Type::kReal) {
            if (!(std::fabs(inExpr.fReal) < 1e18))
                return false;
            value = int64_t(std::nearbyint(inExpr.fReal));
        }
        outDivisor = int32_t(uint32_t(uint64_t(value)));
        return outDivisor != 0 && outDivisor != 1 && outDivisor != -1;
    }

    // left % divisor: the left side rounded as the language rounds it and
    // cut to 32 bits, its remainder (of the sign of the left side, as a
    // division cut toward zero leaves it) by a multiplication with the
    // rounded-up reciprocal of the divisor's size d: for a size a below
    // 2^32 of the left side, p = 32 + ceil(log2 d) and m = ceil(2^p / d),
    // floor(a * m / 2^p) is floor(a / d), since a * (m * d - 2^p) < 2^p.
    // A left side the processor cannot round goes to the runtime, as the
    // general modulo sends it.
    void ModuloByConstant(const Expr& inLeft, int32_t inDivisor)
    {
        Value(inLeft);
        Convert(inLeft.fType, z8c::Type::kReal);
        Xbyak::Label slow, done;
        cvtsd2si(rax, xmm0);
        mov(rdx, uint64_t(0x8000000000000000ull));
        cmp(rax, rdx);
        je(slow, T_NEAR);
        RemainderOfEax(inDivisor);
        cmovs(r9, rax);
        cvtsi2sd(xmm0, r9);
        jmp(done, T_NEAR);
        L(slow);
        sub(rsp, 8);
        ++fDepth;
        movsd(qword[rsp], xmm0);
        RealConstantTo(xmm0, double(inDivisor));
        Modulo();
        L(done);
    }

    // The left side at [rsp], the right one in xmm0: both rounded to
    // longints as the language rounds (to nearest, half to even, then cut
    // to 32 bits; the runtime's conversion for a value the processor cannot
    // round), then the remainder as a real, 0 for a divisor of 0.
    void Modulo()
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
            const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
            if (pad != 0)
                sub(rsp, pad);
            for (const int32_t at : {pad + 8, pad}) {
                mov(rdi, r12);
                mov(rsi, r13);
                mov(edx, kRealToLongint);
                mov(rcx, r13);
                lea(r8, qword[rsp + at]);
                lea(r9, qword[rsp + at]);
                call(qword[r12 + Routine(kNumericConversionSlot)]);
            }
            if (pad != 0)
                add(rsp, pad);
        }
        L(rounded);
        mov(eax, dword[rsp + 8]);
        mov(ecx, dword[rsp]);
        add(rsp, 16);
        fDepth -= 2;
        L(divide);
        // In 32 bits; a divisor of -1 leaves no remainder (and the
        // smallest longint over it would trap).
        test(ecx, ecx);
        jz(zero, T_NEAR);
        cmp(ecx, -1);
        je(zero, T_NEAR);
        cdq();
        idiv(ecx);
        cvtsi2sd(xmm0, edx);
        jmp(done, T_NEAR);
        L(zero);
        pxor(xmm0, xmm0);
        L(done);
    }

    void RealConstantTo(const Xbyak::Xmm& inRegister, double inValue)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &inValue, sizeof bits);
        mov(rax, bits);
        movq(inRegister, rax);
    }

    // The end and the step of a For, as reals in their slots (a step of 1
    // without one), and the end's slot then holding the limit the counter
    // is compared with at each pass: the end plus the tolerance for a step
    // of 0 or more (counting upward), the end minus it for any other (an
    // unordered step counts downward). The end and the step are read once,
    // so the limit is the same at every pass.
    void ForBoundAndStep(const Stmt& inStmt, int32_t inBound, int32_t inStep)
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

    // The direction a For counts in when its step is a constant: 1 upward,
    // -1 downward; 0 when the step is known only as the loop runs.
    static int ForDirection(const Stmt& inStmt)
    {
        double step = 1;
        if (inStmt.fStep && !ConstantNumber(*inStmt.fStep, step))
            return 0;
        return step >= 0 ? 1 : -1;
    }

    // Back to inTop while the counter's value (xmm0, a real) has not passed
    // the limit ForBoundAndStep left in inBound: upward while counter <=
    // limit, downward while counter >= limit (inDirection, or the step's
    // sign when it is 0).
    void ForGoesOn(int32_t inBound, int32_t inStep, Xbyak::Label& inTop, int inDirection)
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

    // A number of a loop that may hold its real locals in registers: a
    // constant, a number parameter, a number local, a number element of a
    // local array or an arithmetic operator on such, each read as a value (nothing handed to
    // the runtime, nothing read as a cell); the real locals it reads into
    // ioLocals. False for anything else.
    bool HeldNumber(const Expr& inExpr, std::set<int32_t>& ioLocals) const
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

    // The real locals a For over the real counter fLocal holds in
    // registers while it runs: the counter and the real locals its body
    // reads or assigns, when the body only assigns such numbers to number
    // locals and to number elements of local arrays (none of the method's
    // result, none a pointer may reach). Empty otherwise, or past eight.
    // A While's the same, when its condition compares two such numbers.
    std::vector<int32_t> HeldLoopLocals(const Stmt& inStmt) const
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

    // From here on the locals of inLocals are held in xmm8 and up, loaded
    // from the frame; EndHeld puts them back there and ends it.
    void BeginHeld(const std::vector<int32_t>& inLocals)
    {
        int reg = 8;
        for (const int32_t local : inLocals) {
            movsd(Xbyak::Xmm(reg), qword[rbp + LocalAt(local)]);
            fHeldReals[local] = reg++;
        }
    }
    void EndHeld()
    {
        for (const auto& [local, reg] : fHeldReals)
            movsd(qword[rbp + LocalAt(local)], Xbyak::Xmm(reg));
        fHeldReals.clear();
    }

    // A For over a real counter, or a longint one: the longint counter
    // takes its start rounded as an assignment rounds it, is stepped by
    // the step rounded so at each pass (wrapping as longints do) and is
    // compared as a real with the bound, as the interpreter steps a
    // counter of its kind.
    void ForLoop(const Stmt& inStmt)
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
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        if (longint)
            cvtsi2sd(xmm0, dword[rbp + counter]);
        ForGoesOn(bound, step, top, ForDirection(inStmt));
        if (held)
            EndHeld();
    }

    // A number constant, or 0 minus one (as a negative constant is read).
    static bool ConstantNumber(const Expr& inExpr, double& outValue)
    {
        if (inExpr.fBoolean || inExpr.fAnyValue || inExpr.fLong8 || inExpr.fDate)
            return false;
        if (inExpr.fKind == Expr::Kind::kConst) {
            outValue = inExpr.fType == z8c::Type::kReal ? inExpr.fReal : double(inExpr.fValue);
            return inExpr.fType == z8c::Type::kReal || inExpr.fType == z8c::Type::kLong;
        }
        double left = 0, right = 0;
        if (inExpr.fKind != Expr::Kind::kBinary || inExpr.fOp != Expr::Op::kSub ||
            !ConstantNumber(*inExpr.fLeft, left) || left != 0 || !ConstantNumber(*inExpr.fRight, right))
            return false;
        outValue = left - right;
        return true;
    }

    // A For over a longint counter with a constant step (1 without one),
    // in integer registers, as ForLoop steps and tests it: the counter
    // stepped by the step rounded (wrapping as longints do), and going on
    // while, as a real, it has not passed the end with the tolerance. For
    // a whole counter c and the end with its tolerance T (a real), c <= T
    // is c <= floor(T) and c >= T is c >= ceil(T): that integer limit is
    // found once, into the end's slot, and each pass compares integers.
    void LongintForLoop(const Stmt& inStmt, double inStep)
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
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
        movsxd(rax, dword[rbp + counter]);
        cmp(rax, qword[rbp + bound]);
        if (upward)
            jle(top, T_NEAR);
        else
            jge(top, T_NEAR);
    }

    // A For whose counter is a local of any kind: the start assigned, the
    // step added and the value read by the runtime as the interpreter does
    // for the kind the counter holds (a text or a Boolean given in the loop
    // stays, reading 0); the value compared with the end inline as a real.
    void ForLoopOfAnyKind(const Stmt& inStmt)
    {
        if (LocalType(inStmt.fBoundSlot) != z8c::Type::kReal || LocalType(inStmt.fStepSlot) != z8c::Type::kReal)
            throw cg_Refusal{fLine, "a For whose end or step is not kept as a real"};
        const int32_t counter = LocalAt(inStmt.fLocal), bound = LocalAt(inStmt.fBoundSlot),
                      step = LocalAt(inStmt.fStepSlot);
        const int32_t start = CellAt(fNextCell++), value = CellAt(fNextCell++);
        ValueIntoCell(*inStmt.fValue, start, true);
        PointerCall(kForStartSelector, counter, start);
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
        PointerCall(kForStepSelector, counter, value, step);
        movsd(xmm0, qword[rbp + value + kCVPayload]);
        ForGoesOn(bound, step, top, ForDirection(inStmt));
    }

    // eax = 1 or 0 from the flags of a signed comparison.
    // The comparison of the reals xmm1 (left) and xmm0 (right) as a Boolean
    // in eax. Reals compare with the database's tolerance. Two values
    // further apart than the greatest tolerance the language sets (0.001)
    // compare by their order, inline (they are never equal); closer ones
    // (and unordered ones) go, out of the way, to the runtime's
    // comparison, which gives -1, 0 or 1 for the two values on the stack.
    // With inFalse, it jumps there when the comparison is false instead.
    void CompareReals(Expr::Op inOp, Xbyak::Label* inFalse = nullptr)
    {
        Xbyak::Label& near = NewLabel();
        Xbyak::Label& decided = NewLabel();
        movapd(xmm2, xmm1);
        subsd(xmm2, xmm0);
        mov(rax, uint64_t(0x7FFFFFFFFFFFFFFFull));
        movq(xmm3, rax);
        andpd(xmm2, xmm3);
        RealConstantTo(xmm3, kGreatestTolerance);
        ucomisd(xmm2, xmm3);
        jbe(near, T_NEAR);
        if (inFalse != nullptr) {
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
                    jmp(*inFalse, T_NEAR);
                    break;
                case Expr::Op::kNotEqual:
                    break;
                default:
                    throw cg_Refusal{fLine, "an operator this code generator does not know"};
            }
            L(decided);
            const int32_t depth = fDepth;
            Cold([this, inOp, depth, inFalse, &near, &decided] {
                L(near);
                CallRealComparison(inOp, depth);
                test(eax, eax);
                jz(*inFalse, T_NEAR);
                jmp(decided, T_NEAR);
            });
            return;
        }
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
            CallRealComparison(inOp, depth);
            jmp(decided, T_NEAR);
        });
    }

    // The runtime's comparison of xmm1 and xmm0 (the stack inDepth words
    // deep) as a Boolean in eax.
    void CallRealComparison(Expr::Op inOp, int32_t inDepth)
    {
        const int32_t pad = (inDepth + 2) % 2 != 0 ? 8 : 0;
        sub(rsp, 16 + pad);
        movsd(qword[rsp + pad + 8], xmm1);
        movsd(qword[rsp + pad], xmm0);
        mov(rdi, r12);
        mov(rsi, r13);
        lea(rdx, qword[rsp + pad + 8]);
        mov(rcx, r13);
        lea(r8, qword[rsp + pad]);
        call(qword[r12 + Routine(kRealCompareSlot)]);
        add(rsp, 16 + pad);
        cmp(eax, 0);
        SetFromFlags(inOp);
    }

    void SetFromFlags(Expr::Op inOp)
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
        movzx(eax, al);
    }

    // A call of another compiled method through its entry: value cells for
    // the result and each argument in this frame, the count and their
    // addresses on the stack.
    // A language command through the runtime's command routine: the
    // arguments as cells of their kind (a longint kept so, as the
    // interpreter hands it), the routine given the command number, their
    // count and the addresses of the result cell and of the arguments (in
    // that order on the stack); the result read as a number (a Boolean as
    // a longint 1 or 0).
    // An array command on a local array or a process or interprocess
    // array, which the runtime's array routine runs on the array's cell.
    static bool ArrayCommandInPlace(const Expr& inExpr)
    {
        if (inExpr.fMethod != kAppendToArrayCommand && inExpr.fMethod != kInsertInArrayCommand &&
            inExpr.fMethod != kDeleteFromArrayCommand)
            return false;
        if (inExpr.fArgs.empty() || inExpr.fArgs[0]->fKind != Expr::Kind::kReference)
            return false;
        const int32_t handed = inExpr.fArgs[0]->fValue;
        return handed == kHandedArray || handed == 1 || handed == 2;
    }

    // "Append to array" of a number to a local array of longints or of
    // reals, which the code writes itself (a real appended to longints
    // rounded as the language converts one, as the runtime's append does).
    bool InlineAppend(const Expr& inExpr) const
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

    void Command(const Expr& inExpr)
    {
        const int32_t result = fNextCell;
        const auto count = int32_t(inExpr.fArgs.size());
        fNextCell += count + 1;
        Xbyak::Label* appended = nullptr;
        if (InlineAppend(inExpr)) {
            // The element written into the spare room of the array's
            // storage, as the runtime's append does when it has room (the
            // storage holds the count's elements past element 0); without
            // room the runtime grows it and appends.
            const int32_t cell = ArrayAt(int32_t(inExpr.fArgs[0]->fMethod));
            const uint8_t kind = ArrayKind(int32_t(inExpr.fArgs[0]->fMethod));
            const bool real = kind == kRealArrayKind;
            Value(*inExpr.fArgs[1]);
            Convert(inExpr.fArgs[1]->fType, real ? z8c::Type::kReal : z8c::Type::kLong);
            appended = &NewLabel();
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
            mov(word[rbp + CellAt(result)], KindWord(kUndefinedKind));
            jmp(*appended, T_NEAR);
            L(full);
            // The value as the command's parameter, for the runtime.
            mov(word[rbp + CellAt(result + 2)], KindWord(real ? kRealKind : kLongintKind));
            if (real)
                movsd(qword[rbp + CellAt(result + 2) + 2], xmm0);
            else
                mov(dword[rbp + CellAt(result + 2) + 2], eax);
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
        mov(rdi, r12);
        mov(rsi, r13);
        mov(rcx, r13);
        if (ArrayCommandInPlace(inExpr)) {
            // On the array where it lies, by the runtime's array routine.
            mov(edx, kArrayCommandSelector);
            mov(r8, rsp);
            mov(r9, (uint64_t(uint32_t(count)) << 32) | uint32_t(inExpr.fMethod));
            call(qword[r12 + Routine(kSpecialOperationSlot)]);
        } else {
            mov(edx, inExpr.fMethod);
            mov(r8d, count);
            mov(r9, rsp);
            call(qword[r12 + Routine(kCommandSlot)]);
        }
        add(rsp, 8 * words + pad);
        for (int32_t a = 0; a < count; ++a)
            HandedBack(*inExpr.fArgs[size_t(a)], CellAt(result + 1 + a));
        // A command that failed with nothing to take its error stops the
        // process.
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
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

    // rax: the caller's cell of parameter inExpr.fValue, or, for one the
    // caller did not pass, a cell of this frame that holds nothing (no
    // object, no pointer, undefined).
    void ParameterCell(const Expr& inExpr)
    {
        if (inExpr.fValue < 1 || inExpr.fValue > int32_t(fMethod.fParameters.size()))
            throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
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

    void Call(const Expr& inExpr)
    {
        if (inExpr.fMethod == 0)
            throw cg_Refusal{fLine, "a call of an unknown method"};
        const int32_t result = fNextCell;
        fNextCell += int32_t(inExpr.fArgs.size()) + 1;
        for (size_t a = 0; a < inExpr.fArgs.size(); ++a) {
            const z8c::Type type = a < inExpr.fParamTypes.size() ? inExpr.fParamTypes[a] : inExpr.fArgs[a]->fType;
            if (type == z8c::Type::kObject || inExpr.fArgs[a]->fType == z8c::Type::kObject) {
                if (type != inExpr.fArgs[a]->fType)
                    throw cg_Refusal{fLine,
                                     "an object passed where another type is declared, or another where an object is"};
                ObjectIntoCell(*inExpr.fArgs[a], CellAt(result + 1 + int32_t(a)));
                continue;
            }
            if (type == z8c::Type::kAny ||
                ((type == z8c::Type::kReal || type == z8c::Type::kLong) && inExpr.fArgs[a]->fDate &&
                 inExpr.fArgs[a]->fTime && !inExpr.fArgs[a]->fBoolean)) {
                // A value of any kind passed on as it is (a time to a
                // number parameter too, which reads it as its seconds).
                ValueIntoCell(*inExpr.fArgs[a], CellAt(result + 1 + int32_t(a)), true);
                continue;
            }
            if (type == z8c::Type::kPointer || inExpr.fArgs[a]->fType == z8c::Type::kPointer) {
                if (type != inExpr.fArgs[a]->fType)
                    throw cg_Refusal{fLine, "a pointer passed where another type is declared, or another where a "
                                            "pointer is"};
                ValueIntoCell(*inExpr.fArgs[a], CellAt(result + 1 + int32_t(a)), true);
                continue;
            }
            if (type == z8c::Type::kText || inExpr.fArgs[a]->fType == z8c::Type::kText) {
                if (type != inExpr.fArgs[a]->fType)
                    throw cg_Refusal{fLine, "a text passed where a number is declared, or a number where a text is"};
                TextIntoCell(*inExpr.fArgs[a], CellAt(result + 1 + int32_t(a)));
                continue;
            }
            fLastCallCell = 0;
            Value(*inExpr.fArgs[a]);
            if (inExpr.fArgs[a]->fBoolean) {
                lea(rcx, qword[rbp + CellAt(result + 1 + int32_t(a))]);
                StoreBooleanCell();
                continue;
            }
            const int32_t cell = CellAt(result + 1 + int32_t(a));
            if (type == z8c::Type::kReal && inExpr.fArgs[a]->fType == z8c::Type::kLong) {
                // A longint goes as a longint, as the interpreter passes
                // it: the callee reads it as the type it takes.
                mov(word[rbp + cell], KindWord(kLongintKind));
                mov(dword[rbp + cell + 2], eax);
                continue;
            }
            if (type == z8c::Type::kReal && inExpr.fArgs[a]->fKind == Expr::Kind::kAnyLocal &&
                inExpr.fArgs[a]->fType == z8c::Type::kReal && !inExpr.fArgs[a]->fDate &&
                LocalType(inExpr.fArgs[a]->fValue) == z8c::Type::kAny) {
                // A local of any kind that holds a longint passes it as
                // that longint, as the interpreter does; else its number.
                Xbyak::Label real;
                lea(rcx, qword[rbp + cell]);
                StoreCell(z8c::Type::kReal);
                const int32_t held = LocalAt(inExpr.fArgs[a]->fValue);
                cmp(byte[rbp + held], kLongintKind);
                jne(real, T_NEAR);
                mov(eax, dword[rbp + held + 2]);
                StoreCell(z8c::Type::kLong);
                L(real);
                continue;
            }
            Convert(inExpr.fArgs[a]->fType, type);
            if (type == z8c::Type::kReal && HeldParameter(*inExpr.fArgs[a])) {
                lea(rcx, qword[rbp + cell]);
                StoreNumberCell(*inExpr.fArgs[a]);
                continue;
            }
            if (type == z8c::Type::kReal && inExpr.fArgs[a]->fKind == Expr::Kind::kCall && fLastCallCell != 0) {
                // A number result passed on as the callee wrote it.
                lea(rcx, qword[rbp + cell]);
                StoreCell(z8c::Type::kReal);
                UndefinedResultIntoCell(*inExpr.fArgs[a], cell);
                continue;
            }
            mov(word[rbp + cell], KindWord(type == z8c::Type::kReal ? kRealKind : kLongintKind));
            if (type == z8c::Type::kReal)
                movsd(qword[rbp + cell + 2], xmm0);
            else
                mov(dword[rbp + cell + 2], eax);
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
                kDisposeValueSlot, [] {}, [&] { lea(r8, qword[rbp + CellAt(result)]); });
        } else if (inExpr.fType == z8c::Type::kObject) {
            fReleasedCells.push_back(CellAt(result));
            CallRoutine(
                kDisposeValueSlot, [] {}, [&] { lea(r8, qword[rbp + CellAt(result)]); });
            Xbyak::Label holds;
            cmp(byte[rbp + CellAt(result)], kUndefinedKind);
            jne(holds, T_NEAR);
            mov(byte[rbp + CellAt(result)], kObjectKind);
            L(holds);
            mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
        } else if (inExpr.fType == z8c::Type::kText) {
            fTextCells.push_back(CellAt(result) + kCVPayload);
            CallRoutine(
                kDisposeTextSlot, [] {}, [&] { lea(r8, qword[rbp + CellAt(result) + kCVPayload]); });
        }
        if (inExpr.fType != z8c::Type::kObject)
            mov(word[rbp + CellAt(result)], KindWord(kUndefinedKind));
        const int32_t words = int32_t(inExpr.fArgs.size()) + 2;
        const int32_t pad = (fDepth + words) % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        for (size_t a = inExpr.fArgs.size(); a > 0; --a) {
            lea(rax, qword[rbp + CellAt(result + int32_t(a))]);
            push(rax);
        }
        lea(rax, qword[rbp + CellAt(result)]);
        push(rax);
        push(int32_t(inExpr.fArgs.size()));
        const uint32_t entry = fSlots + inExpr.fMethod - 1;
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, entry);
        mov(ecx, entry);
        call(qword[r12 + Routine(entry)]);
        add(rsp, 8 * words + pad);
        // The callee may have stopped the process.
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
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
            cmp(byte[rcx], kBooleanKind);
            jne(other, T_NEAR);
            cmp(byte[rcx + 2], 0);
            setne(al);
            movzx(eax, al);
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
        LoadCellAt(CellAt(result), inExpr.fType, inExpr.fUndefined);
    }

    const Method& fMethod;
    uint32_t fSlots;
    int32_t fCallSites = 0;
    int32_t fNextCell = 0;
    std::vector<int32_t> fLocalOffsets;   // by local
    std::vector<int32_t> fTempOffsets;    // the text slots of the expressions, in order
    std::vector<int32_t> fTextSlots;      // every text slot: cleared at entry, released at the end
    std::vector<int32_t> fTextCells;      // the texts in the value cells of the call sites
    int32_t fTextTemps = 0;
    int32_t fNextTemp = 0;
    int32_t fLongestConstant = 0;
    int32_t fConstantRoom = 0;
    int32_t fLongestName = 0;             // of the variables read or assigned
    int32_t fNameRoom = 0;                // where a variable's name is written for the runtime
    int32_t fReleasedRoom = 0;            // the entries of the disposal list
    std::vector<int32_t> fArrayOffsets;   // by local array: its value cell
    // The value cells cleared at entry and released on the way out: the
    // arrays, the object locals, the cells of the call sites that take
    // objects and members.
    std::vector<int32_t> fReleasedCells;
    int32_t fObjectCells = 0;   // of the call sites
    int32_t fDisposalList = 0;
    int32_t fCellsBase = 0;
    int32_t fFrameSize = 0;
    int32_t fDepth = 0;   // words pushed by expressions under way
    // Where the statement (the condition) under way goes after a caught
    // error that fails it, and fDepth there.
    Xbyak::Label* fFailed = nullptr;
    int32_t fFailedDepth = 0;
    int16_t fFailedError = kUndefinedOperandError;
    int32_t fLine = 0;
    bool fNothingToClear = false;
    bool fResultRead = false;   // the local that keeps $0 is read back
    // Where the fault flag of the statement under way is kept while the
    // runtime reads a value (BeginRead).
    int32_t fFaultSaveAt = 0;
    bool fHasFaultSave = true;
    bool fUsesFaultSave = false;
    // The result cell of the call last generated (-1: none since the value
    // under way began).
    int32_t fLastCallCell = 0;
    Xbyak::Label fLeave, fLeaveWithoutChain;
    std::deque<Xbyak::Label> fColdLabels;
    std::vector<std::function<void()>> fCold;
    // The real locals a loop holds in registers, by local (HeldLoop).
    std::map<int32_t, int> fHeldReals;
};

}   // namespace

bool GenerateMethod(const Method& inMethod, uint32_t inRoutineSlots, MethodCode& outCode, std::string& outError)
{
    outCode = MethodCode();
    try {
        // Generated once to learn what the entry clears, then for good.
        bool nothingToClear = false, faultSave = true;
        {
            cg_Generator trial(inMethod, inRoutineSlots);
            trial.Generate();
            nothingToClear = trial.NothingToClear();
            faultSave = trial.UsesFaultSave();
        }
        cg_Generator generator(inMethod, inRoutineSlots, nothingToClear, faultSave);
        generator.Generate();
        generator.ready();
        const uint8_t* code = generator.getCode();
        outCode.fCode.assign(code, code + generator.getSize());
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
    outCode.fInfo.push_back(uint16_t(kNoneKind << 8));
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

// The code generator's own declarations, shared by its themed sources
// (Z8CCodeGen*.cpp): the runtime's cell kinds and the error numbers the
// generated code uses, the layout of a method's frame, and the generator
// class itself. The routine slots and special selectors it calls are
// those of compiler/sdk/Z8CCodeBlock.h, which the runtime uses too.
#pragma once

#include <xbyak/xbyak.h>

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "compiler/sdk/Z8CCodeBlock.h"
#include "compiler/z8c/Z8CCodeGen.h"

namespace z8c::codegen {

using enum z8c_block::ERoutineSlot;
using enum z8c_block::ESpecialSelector;
using enum z8c_block::ENumericConversion;

using namespace Xbyak::util;
using z8c_block::kVariableEntryStampAt;
using z8c_block::kVariableSiteEntry;
using z8c_block::kVariableSiteKey;
using z8c_block::kVariableSiteRemovals;
using z8c_block::kVariableSiteSeen;
using z8c_block::kVariableSiteSize;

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
constexpr double kForTolerance = 0.000001;
// The greatest real-comparison tolerance the language sets.
constexpr double kGreatestTolerance = 0.001;
constexpr uint8_t kCellWithoutHeader = 3;
constexpr int32_t kCellSize = 264;   // a value cell (260 bytes) kept 8-aligned
// The array commands run on an array's cell by the runtime's array routine
// (the special operation of kSpecial_ArrayCommand): the command's cells as
// its operands, its number and parameter count in the sixth argument.
constexpr uint32_t kAppendToArrayCommand = 911, kInsertInArrayCommand = 227, kDeleteFromArrayCommand = 228;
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
constexpr int16_t kNotAnArrayError = 52, kIndexOutOfRangeError = 53;
// A character assigned to a parameter outside the call, or to a value that
// holds no text.
constexpr int16_t kParameterOutsideError = 45, kNotATextError = 8;
// The interpreter's error of an operator on an undefined value.
constexpr int16_t kUndefinedOperandError = 15;
// The interpreter's error of a While whose condition gives no Boolean.
constexpr int16_t kNoBooleanConditionError = 55;
// The scope word's bit saying that its high half holds an element's second
// index.
constexpr uint32_t kSecondIndexBit = 0x10000;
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

// Where things lie from the frame pointer: the room of the registers the
// code uses (rbx, saved there, and r12 to r14, which hold the same values
// in every compiled method of a process: the runtime's and the process's
// globals and the process's call chain, so that a compiled caller finds
// them as it left them without their being saved; the glue that calls
// compiled code from the runtime saves them; r15 is left alone), then the frame record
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

// A call between compiled methods whose arguments are all numbers passes
// their values rather than cells: each parameter's word holds the number
// as a real, and the count word says so. Its low half is kValueCall with
// the count, which no count of cells can be (the runtime's glue and the
// calls with cells push counts of 0 and up); its high half has the bit of
// each parameter clear that the caller passed a longint (exact as a real),
// which a parameter no declaration types hands on as a longint. The callee
// compares the low half with its own count at entry: its code for values
// reads each parameter from its word without a check (every parameter is
// passed, and holds a number); a callee that has no such code makes value
// cells of the words below its frame, of the kinds a caller passing cells
// gives, and runs its code for cells.
constexpr uint32_t kValueCall = 0x80000000u;
constexpr size_t kMostValueParameters = 26;

// Refusals carry their line.
struct cg_Refusal {
    int32_t fLine;
    std::string fText;
};

// The code for values cannot be generated (the method reads its parameters
// as cells somewhere): the method takes values through its cells.
struct cg_ValueRefusal {};

class cg_Generator : public Xbyak::CodeGenerator {
public:
    // inNothingToClear: an earlier generation of the same method found no
    // text slot, value cell or object local to clear at entry.
    // inFaultSave: the frame keeps room to set the fault flag aside
    // (BeginRead), which an earlier generation found the code uses.
    // inValueBody: the method gets code of its own for calls that pass
    // values (at fValueEntry), else it makes cells of them there.
    cg_Generator(const Method& inMethod, uint32_t inRoutineSlots, bool inNothingToClear = false,
                 bool inFaultSave = true, bool inValueBody = true)
        : Xbyak::CodeGenerator(1 << 20, Xbyak::DontSetProtectRWE), fMethod(inMethod), fSlots(inRoutineSlots),
          fWithValueBody(inValueBody), fNothingToClear(inNothingToClear), fHasFaultSave(inFaultSave)
    {}

    // Whether calls may pass the method values: it has from 1 to
    // kMostValueParameters parameters.
    static bool TakesValues(const Method& inMethod)
    {
        return !inMethod.fParameters.empty() && inMethod.fParameters.size() <= kMostValueParameters;
    }

    // Whether the code sets the fault flag aside anywhere (known once
    // generated).
    bool UsesFaultSave() const { return fUsesFaultSave; }
    // The variable sites the code took.
    uint32_t VariableSites() const { return fVariableSites; }

    // Whether the method has no text slot, value cell or object local to
    // clear at entry (known once generated).
    bool NothingToClear() const;

    void Generate();

private:
    // The frame laid out: the offsets of the locals, the text slots, the
    // value cells and the rooms, and the frame's size.
    void LayOutFrame();
    // The method's entry: the registers saved, the frame made and the
    // stack checked (inLogged: where the method starts while the process
    // writes the debug log).
    // inFramed: placed once the frame is made, before the stack check.
    void EnterMethod(Xbyak::Label& inLogged, Xbyak::Label* inFramed = nullptr);
    // The body of the method: its statements, from the frame opened.
    void Body();
    // The parameters' words of a call that passed values made value cells
    // below the frame (a longint where the caller passed one, else a real),
    // the words then holding their addresses and the count word the count,
    // as a call passing cells leaves them.
    void CellsOfValues();
    // Where the code for values cannot go on: the parameters are read as
    // cells.
    void NeedsCells() const
    {
        if (fValueBody)
            throw cg_ValueRefusal{};
    }
    // The word of parameter inNumber in a call that passed values.
    static int32_t ValueAt(int32_t inNumber) { return kFirstParameterAt + 8 * (inNumber - 1); }
    // Whether the argument goes as a value in a call that passes values:
    // a number the code computes, whose cell would be a real or a longint
    // by its type alone.
    bool ArgumentByValue(const Expr& inArg) const;
    // The frame record into the process's call chain, the number locals
    // cleared.
    void EnterCallChain();
    // The way out: the texts and value cells released, the frame record
    // out of the call chain, the registers restored.
    void LeaveMethod();
    // The value cells, object locals and text slots cleared at entry.
    void ClearCells();

    int32_t Routine(uint32_t inEntry) const { return int32_t(z8c_block::kRG_RoutineTable + 8 * inEntry); }
    int32_t LocalAt(int32_t inIndex) const { return fLocalOffsets[size_t(inIndex)]; }

    // The text slot of the next expression that makes a text.
    int32_t NextTemp();

    // Calls the routine of a slot with the stack as it stands (its caller
    // keeps it aligned): the globals go in rdi, rsi and rcx, then
    // inArguments sets the others (rdx, r8, r9; rcx for a call between
    // compiled methods).
    template <class Arguments>
    void CallRoutine(uint32_t inSlot, Arguments inArguments)
    {
        mov(rdi, r12);
        mov(rsi, r13);
        mov(rcx, r13);
        inArguments();
        call(qword[r12 + Routine(inSlot)]);
    }

    // Calls the routine of a slot: inThird sets rdx, inFifth r8 (and r9);
    // the stack kept aligned.
    template <class Third, class Fifth>
    void CallRoutine(uint32_t inSlot, Third inThird, Fifth inFifth)
    {
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        xor_(edx, edx);
        inThird();
        inFifth();
        CallRoutine(inSlot, [] {});
        if (pad != 0)
            add(rsp, pad);
    }

    // The address of the frame's inAt into inTo, or 0 for an inAt of 0.
    void AddressOrNull(const Xbyak::Reg64& inTo, int32_t inAt)
    {
        if (inAt != 0)
            lea(inTo, qword[rbp + inAt]);
        else
            xor_(inTo.cvt32(), inTo.cvt32());
    }

    // The special operation of inSelector on the four operand words that
    // inOperands pushes (word 0 last), inSixth setting the routine's sixth
    // argument (r9); the stack kept aligned.
    template <class Operands, class Sixth>
    void SpecialOperation(uint32_t inSelector, Operands inOperands, Sixth inSixth)
    {
        const int32_t pad = fDepth % 2 != 0 ? 8 : 0;
        if (pad != 0)
            sub(rsp, pad);
        inOperands();
        CallRoutine(kSlot_SpecialOperation, [&] {
            mov(edx, inSelector);
            mov(r8, rsp);
            inSixth();
        });
        add(rsp, 32 + pad);
    }

    // The same without a sixth argument (r9 0).
    template <class Operands>
    void SpecialOperation(uint32_t inSelector, Operands inOperands)
    {
        SpecialOperation(inSelector, inOperands, [this] { xor_(r9d, r9d); });
    }

    // Out of the method when the process was stopped (the abort flag set).
    void LeaveIfAborted()
    {
        cmp(byte[r13 + z8c_block::kPG_Abort], 0);
        jne(fLeave, T_NEAR);
    }

    // The Boolean cell at rcx as 1 or 0 in eax; a cell of another kind goes
    // to inOther.
    void BooleanOfCell(Xbyak::Label& inOther)
    {
        cmp(byte[rcx], kBooleanKind);
        jne(inOther, T_NEAR);
        cmp(byte[rcx + 2], 0);
        setne(al);
        movzx(eax, al);
    }

    // The address of a text into rax: a text local's slot, or the text
    // slot of the expression that makes it.
    void TextValue(const Expr& inExpr);

    // text[[position]]: the text, then its position, checked against the
    // text's length (the language's index error outside it, after which
    // the reference reads as an empty text); the character made a text of
    // its own in a text slot by the runtime's routine.
    void CharacterOf(const Expr& inExpr);

    // The text, copied into a text slot of its own, then the position and
    // the value; the runtime's routine replaces the character in the copy
    // (which it unshares first), so the text read stays as it was.
    void WithCharacter(const Expr& inExpr);

    // The character at a position of the text slot at inSlot replaced by
    // the value's first character: the position first, then the value, as
    // the interpreter reads them; a position outside the text or an empty
    // value is the language's index error, the slot left as it was.
    void SetCharacterOfSlot(int32_t inSlot, const Expr& inPosition, const Expr& inValue);

    // left + right into the text slot at inTarget (which either may be).
    void JoinTexts(const Expr& inLeft, const Expr& inRight, int32_t inTarget);

    // A text constant, made once per call in its own text slot (nothing
    // changes a text in place while another holds it, so the slot keeps
    // the constant): its units written into the frame, its first unit made
    // a text, the others joined to it. The units never lie in the code,
    // which the runtime maps read-only.
    void TextConstant(const std::u16string& inText);
    int32_t CellAt(int32_t inCell) const { return fCellsBase + kCellSize * inCell; }

    void CountCalls(const Stmt& inStmt);
    void CountCalls(const Expr* inExpr);

    // The value in eax (longint) or xmm0 (real) converted to inTo; reals
    // become longints rounded half to even (the processor's default mode).
    void Convert(z8c::Type inFrom, z8c::Type inTo);

    // The real in xmm0 as a longint in eax (the upper half of rax
    // cleared), as the language converts one: rounded to nearest, half to
    // even, then cut to 32 bits (0 for a value past 64 bits or not a
    // number).
    void RoundToLongint();

    // A cell's kind and its second byte (no header), as one 16-bit word.
    static uint16_t KindWord(uint8_t inKind) { return uint16_t(inKind | (kCellWithoutHeader << 8)); }

    // Writes the value (of type inType) into the value cell at rcx.
    void StoreCell(z8c::Type inType);

    // A number parameter that holds what its caller passed as it is
    // (Method::fHeldParameters), read as a real.
    bool HeldParameter(const Expr& inExpr) const;

    // Writes the number of inExpr, read into xmm0 as a real, into the value
    // cell at rcx: a held parameter whose caller passed a longint goes on
    // as that longint, as the interpreter hands the parameter on; anything
    // else as a real. rdx changes.
    void StoreNumberCell(const Expr& inExpr);

    // The cell at rdx holding a longint or a time: its value stored, of its
    // own kind, into the cell at rcx, then on to inStored; another kind
    // goes to inOther.
    void StoreLongintOrTime(Xbyak::Label& inOther, Xbyak::Label& inStored);

    // Around the runtime's read of a value (a variable, a field, a member,
    // what a pointer points to, a local of any kind taken as a type) and a
    // command it runs: one that fails on an error the method catches ends
    // the statement (the condition) under way, as the interpreter leaves
    // its line; the flag of faults before it is kept aside meanwhile and
    // comes back.
    void BeginRead();
    void EndRead();

    // Writes the Boolean in eax (1 or 0) into the value cell at rcx.
    void StoreBooleanCell();

    // Number parameter inNumber read from the caller's cell as inType;
    // one the caller did not pass reads as 0, out of the way.
    // A parameter the caller did not pass is undefined: an operator's side
    // raises the interpreter's error of an operator on an undefined value
    // (inUndefined kUndefinedOperand), the left side of a multiplication
    // reads 1 (the product is the right side, as the interpreter gives it),
    // elsewhere it reads 0. Only eax and xmm0 change (and rcx).
    void ReadParameter(int32_t inNumber, z8c::Type inType, uint8_t inUndefined);

    // After a caught error, to where the failing statement goes on (the
    // words its expression pushed dropped); nowhere outside a statement.
    void LeaveFailed(int32_t inDepth, Xbyak::Label* inFailed, int32_t inFailedDepth);

    // Raises the interpreter's error of an operator on an undefined value,
    // keeping the registers a comparison holds its other side in (rdx,
    // xmm1), inDepth the stack depth where it is raised.
    void RaiseUndefinedOperand(int32_t inDepth, int16_t inError);

    // Whether a statement (or one within it) reads local inLocal, or names
    // it other than as the result it keeps.
    static bool ReadsLocal(const Stmt& inStmt, int32_t inLocal);
    static bool ReadsLocal(const Expr* inExpr, int32_t inLocal);

    // A label that lives as long as the generator (for the code placed
    // after the method's end).
    Xbyak::Label& NewLabel() { return fColdLabels.emplace_back(); }

    // Code the usual path does not run, placed after the method's end,
    // which jumps back where it is done.
    // Out-of-the-way code sees the locals held in registers where it was
    // asked for.
    void Cold(std::function<void()> inCode);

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
    void LoadRealLocal(const Xbyak::Xmm& inTo, int32_t inLocal);
    // Whether inValue is the real local inLocal, held in a register, added
    // to, less or times a number constant ("$i+1").
    bool HeldLocalWithConstant(int32_t inLocal, const Expr& inValue) const;
    void StoreRealLocal(int32_t inLocal, const Xbyak::Xmm& inFrom);

    // Reads the number of the value cell at rcx as inType: a longint or a
    // real cell is converted, anything else reads as 0. A cell of the type
    // itself is read inline; the others out of the way.
    void LoadCell(z8c::Type inType);

    // The same for the value cell of the frame at inCell (rcx is kept only
    // out of the way).
    // inUndefined: what an undefined cell gives (a call's result its callee
    // never assigned), as for a parameter not passed (ReadParameter).
    void LoadCellAt(int32_t inCell, z8c::Type inType, uint8_t inUndefined = 0);

    // A call's result cell its callee left undefined raises the
    // interpreter's error of an operator on an undefined value, out of the
    // way (the statement under way fails).
    void RaiseIfUndefinedResult(int32_t inCell);

    // After a call's value went into the cell inCell: the cell is made
    // undefined when the callee left its result so, as the interpreter
    // passes such a result on (out of the way).
    void UndefinedResultIntoCell(const Expr& inExpr, int32_t inCell);

    // The same, for any cell.
    void ConvertCell(z8c::Type inType);

    z8c::Type LocalType(int32_t inIndex) const;

    // A statement whose expression fails on a caught error goes no further,
    // as the interpreter leaves the line.
    void Statement(const Stmt& inStmt);

    void StatementCode(const Stmt& inStmt);

    // The statements StatementCode dispatches to, one for each kind that
    // takes more than a call.
    void AssignLocal(const Stmt& inStmt);
    void AssignResult(const Stmt& inStmt);
    // $0 takes a text (inKept: the local that keeps it, -1 for none), or
    // a held parameter as the caller passed it.
    void TextResult(const Expr& inValue, int32_t inKept);
    void HeldParameterResult(const Expr& inAssigned, bool inRegister);
    // rcx the caller's result cell; to inNone when there is none.
    void JumpIfNoResultCell(Xbyak::Label& inNone);
    // A line the interpreter runs (Stmt::Kind::kInterpretLine).
    void InterpretLine(const Stmt& inStmt);
    void IfStatement(const Stmt& inStmt);
    void AssignParameter(const Stmt& inStmt);
    void RedefineLocal(const Stmt& inStmt);
    void AssignCharacter(const Stmt& inStmt);
    void RaiseAfter(const Stmt& inStmt);
    void AssignThrough(const Stmt& inStmt);
    void Iterate(const Stmt& inStmt);
    void AssignField(const Stmt& inStmt);
    void RepeatLoop(const Stmt& inStmt);
    void WhileLoop(const Stmt& inStmt);

    // Around a While's or an Until's condition: the runtime raises an
    // error of this frame (its record in the call chain) there as the error of a condition that gives no
    // Boolean, as the interpreter's loops report it (the anchor of an
    // enclosing condition is kept in a cell of the frame, and back after).
    // Only rcx changes.
    // Whether a condition holds more than numbers of constants, locals and
    // parameters under operators that raise nothing (those raise through
    // the condition's own error already).
    static bool ConditionMayFail(const Expr& inExpr);
    // inCondition: the loop's condition; -1 when it needs nothing.
    int32_t EnterLoopCondition(const Expr& inCondition);
    void LeaveLoopCondition(int32_t inSaved);

    // A condition that jumps to inFalse when it is false (a label that
    // lives as long as the generator). A comparison of numbers with a
    // constant or a local branches on the comparison itself.
    // A condition that fails on a caught error is false; a While's raises
    // the error of a condition that gives no Boolean instead (inLoop), as
    // the interpreter's does.
    void JumpUnless(const Expr& inExpr, Xbyak::Label& inFalse, bool inLoop = false);

    void JumpUnlessCode(const Expr& inExpr, Xbyak::Label& inFalse);

    // A condition: the zero flag set when it is false.
    void Condition(const Expr& inExpr);

    // The value of an expression into eax (longint) or xmm0 (real).
    void Value(const Expr& inExpr);
    // What Value reads of a parameter, of a For each's next item (whether
    // it came) and of an element of a local array.
    void ParameterValue(const Expr& inExpr);
    void NextItemValue(const Expr& inExpr);
    void ElementValue(const Expr& inExpr);

    // The address of the value cell of an object expression into rax.
    void ObjectCell(const Expr& inExpr);
    // A value the runtime reads into a cell (a member, a variable, a field,
    // what a pointer points to), the cell's address into rax; false for
    // an expression of another kind.
    bool RuntimeRead(const Expr& inExpr);
    // A cell the runtime, a command, a call or the caller gives (a
    // value read, a result, a parameter's cell), its address into rax;
    // false for an expression of another kind.
    bool GivenCell(const Expr& inExpr);
    // The address of the cell of the local of inExpr into rax; a local
    // of a type other than inType is refused with inRefusal.
    void LocalCell(const Expr& inExpr, z8c::Type inType, const char* inRefusal);

    // A reference to the object of inExpr in the value cell at inCell
    // (released on the way out).
    void ObjectIntoCell(const Expr& inExpr, int32_t inCell);

    // A member's key in the value cell at inCell: a text, or a number as a
    // longint (an element of a collection).
    void KeyIntoCell(const Expr& inKey, int32_t inCell);

    // Reads a member of an object into a result cell of this frame, whose
    // address goes into rax: the runtime reads it as the language does and
    // leaves it of the kind the code reads (the kind set in the cell's
    // second byte before the call: a real, a text, a Boolean, an object),
    // or raises runtime error 8.
    void MemberRead(const Expr& inExpr);

    // The kind a member or variable is read as, which the runtime's read
    // is handed in the result cell's second byte: the kind of the type it
    // is taken as, or, for a value passed on as it is, the mark of any kind.
    uint8_t ReadKind(const Expr& inExpr) const;

    // Reads a process or interprocess variable into a result cell of this
    // frame, whose address goes into rax: the runtime finds the variable of
    // the process by the name written into the frame, reads it (its value,
    // an element of its array, its array's count) as the interpreter does
    // and leaves it of the kind the code reads, or raises the error the
    // interpreter raises (runtime error 8 for a value of another kind).
    void VariableRead(const Expr& inExpr);

    // The index of a variable's element into the longint cell at inCell,
    // and of an element of an array of two dimensions, its second index
    // (fRight) into the one at inSecond, in the order they are written.
    void ElementIndexes(const Expr& inExpr, int32_t inCell, int32_t inSecond);

    // The runtime's variable operation inSelector on the variable of
    // inVariable: its name written into the frame (a length byte and the
    // bytes of its token), then the operand block (the result cell, the
    // name, the scope and what is read, the cell of the index or of the
    // value; 0 for none) on the stack.
    void VariableCall(uint32_t inSelector, const Expr& inVariable, int32_t inResult, int32_t inCell,
                      int32_t inSecond = 0, int32_t inSixth = 0);

    // After a command: a local handed to it takes the value of its cell
    // (a number of another kind reads as 0, a text of another kind as the
    // empty text), an array handed keeps its cell.
    void HandedBack(const Expr& inArg, int32_t inCell);

    // The address of the value cell of a pointer expression into rax: a
    // pointer local's cell, or a result cell of this frame holding a new
    // pointer to a variable (released on the way out).
    void PointerCell(const Expr& inExpr);

    // The runtime's pointer operation inSelector on the pointer cell in rax:
    // the operand block (the result cell, the pointer cell, none, the value
    // cell; 0 for none) on the stack.
    void PointerCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird = 0, int32_t inSixth = 0);
    // The runtime's opening (or closing) of the method's frame among the
    // interpreter's: the operand block holds whether the method's locals
    // are pointed to, its caller's frame record, its own (the frame's key)
    // and the address of its count word and arguments. Closing goes on in a
    // process that was stopped.
    void FrameCall(uint32_t inSelector);
    void SpecialCall(uint32_t inSelector, int32_t inResult, int32_t inValue, int32_t inThird, int32_t inSixth = 0);

    // What a pointer points to, read by the runtime into a result cell of
    // this frame (the kind read in its second byte) whose address goes
    // into rax; a nil pointer is the interpreter's error.
    void ReadThrough(const Expr& inExpr);

    // The local of any kind of inExpr taken as the type of its use: the
    // runtime copies its cell into a result cell of this frame (the kind
    // read in its second byte), whose address goes into rax, or raises
    // runtime error 8 for a value of another kind.
    void TakeLocal(const Expr& inExpr);

    // The operator of inExpr applied by the runtime to its sides, each in a
    // cell of its own as it is passed on, into a result cell of this frame
    // whose address goes into rax.
    void AnyOperation(const Expr& inExpr);

    // The operator's own reading of its sides (of cells at rcx and rbx) for
    // + - * and /, the common case inline: a real and a real or a longint
    // (either way round) give the real the operator gives (both read as
    // reals), written into the result cell at inResult when what it holds
    // owns nothing (its kind byte then the real's, its second byte 0, as
    // the operator leaves it). Anything else (two longints among them)
    // goes on to the runtime's operator. The label the inline result jumps
    // to, after the operator's call; null for other operators.
    Xbyak::Label* RealOperationInline(const Expr& inExpr, int32_t inResult);
    // + - * / of a local of any kind holding a real and an element of a
    // process or interprocess number array (its index a number local or a
    // constant): the element read where it lies through the variable's
    // site and the real computed into the cell inResult, without the cells
    // of the general way. Null when the operation is of another form; else
    // the label the code goes to when done, having jumped to outGeneral
    // (placed by the caller) for any case it does not take. inIntoLocal:
    // inResult is the local itself (the real it holds replaced), as
    // $s:=$s+v{i} assigns it.
    Xbyak::Label* ElementOperationInline(const Expr& inExpr, int32_t inResult, Xbyak::Label& outGeneral,
                                         bool inIntoLocal = false);

    // A value of any kind whose cell (as AnyCell gives it) is one of its
    // own site's, which its read or operation writes and nothing else
    // writes before the value is used: a variable's or field's read, an
    // operator's result.
    static bool OwnAnyCell(const Expr& inExpr);

    // An expression whose evaluation writes no local of this method: made
    // of constants, locals, parameters, elements and variable reads, and
    // operators on them.
    static bool LeavesLocalsAlone(const Expr& inExpr);

    // Within a statement: when the runtime raised an error since the
    // process globals' fault byte was cleared, the statement fails (out of
    // the way).
    void LeaveIfFaulted();

    // The result of an operator applied by the runtime taken as the type
    // of its use: copied by the runtime into a result cell of this frame
    // (the kind read in its second byte), whose address goes into rax, or
    // runtime error 8 for a value of another kind.
    void TakeOperation(const Expr& inExpr);

    // v:=value: the value in a cell of its own, which the runtime assigns
    // to the variable as the interpreter assigns one. v{i}:=value: the
    // index first, in a cell of its own too.
    void AssignVariable(const Stmt& inStmt);

    // The address of the cell of a value whose kind is known only when the
    // code runs (a member, a variable, a command's or member function's
    // result) into rax.
    void AnyCell(const Expr& inExpr);

    // The value of inExpr into the value cell at inCell, to be passed on: a
    // value of any kind or an object copied (the cell released on the way
    // out), a share of a text, a Boolean, a number as a real (a longint
    // kept so when inLongints).
    void ValueIntoCell(const Expr& inExpr, int32_t inCell, bool inLongints);

    // $o.a:=value: the value in a cell (an object's own cell), the object,
    // then the member's name.
    void AssignMember(const Stmt& inStmt);

    z8c::Type ArrayType(int32_t inArray) const;
    int32_t ArrayAt(int32_t inArray) const;
    bool IsBooleanArray(int32_t inArray) const;
    uint8_t ArrayKind(int32_t inArray) const;

    // The address of element inIndex of a local array into rax (of an
    // array of Booleans, the byte of its bit, the bit number in ecx). An
    // index outside the array, or an array not made yet, goes to the
    // runtime's check, which raises its error: the code leaves unless the
    // error-catching method took it, and rax is then 0.
    void ElementAddress(int32_t inArray, const Expr& inIndex);
    // The same, the index in eax.
    void ElementAddressOfIndex(int32_t inArray);

    // Raises the language's error inError at the statement's line, as the
    // interpreter raises it: the code leaves unless the error-catching
    // method took it, and rax is then 0.
    void RaiseLanguageError(int16_t inError);

    // $n[[i]]:=value: the position and the value, then the caller's cell
    // of the parameter, whose text the character changes (the caller's
    // cells are the call's own). A parameter the caller did not pass is the
    // interpreter's error of a parameter outside the call, a cell that holds
    // no text its error 8; a position outside the text or an empty value is
    // the language's index error, the cell left as it was.
    void ParameterCharacter(const Stmt& inStmt);

    // $n[[i]]:=value of a parameter whose kind only the running code knows:
    // the position and the value into cells of their own, then the cell
    // the parameter holds (the caller's; a parameter not passed is the
    // interpreter's error of a parameter outside the call, raised after
    // both are read, as the interpreter does), whose character the
    // runtime's routine replaces or whose error it raises.
    void CellCharacter(const Stmt& inStmt);

    // $a{i}[[j]]:=value, of an array of texts: the index, the position and
    // the value, as the interpreter reads them, then the element (an index
    // outside the array its error); a position outside the element's text
    // or an empty value is the language's index error, the element left as
    // it was.
    void AssignElementCharacter(const Stmt& inStmt);

    // $a{i}[[j]]:=value, of an array that holds no texts: the index, the
    // position and the value (of any kind), as the interpreter reads them,
    // then the interpreter's error: the index's for an element outside the
    // array, else the one of a character of something that is not a text.
    // The array stays as it was.
    void CharacterOfElementOfNoText(const Stmt& inStmt);

    // $a{i}:=value: the value first, then the element it goes to.
    void AssignElement(const Stmt& inStmt);

    // Declare ... array($a;n): the runtime runs the declaration command on
    // the array's own cell, which it may write, and a real cell with n.
    void DeclareArray(const Stmt& inStmt);

    // Puts a share of the text of inExpr in the value cell at inCell (a
    // text cell of this frame, released on the way out).
    void TextIntoCell(const Expr& inExpr, int32_t inCell);

    // To inPassed when the caller passed parameter inNumber.
    void JumpIfPassed(int32_t inNumber, Xbyak::Label& inPassed);

    // A comparison of two texts, as the language compares them (its
    // collation, the wildcard of equality): the runtime's operator on the
    // two text cells gives a Boolean cell, read as 1 or 0.
    void CompareTexts(const Expr& inExpr);

    // A number read without computing anything: a constant, or a local
    // that holds a longint or a real (not a Boolean).
    // A number parameter (not a Boolean), read without a call.
    bool NumberParameter(const Expr& inExpr) const;

    bool SimpleOperand(const Expr& inExpr) const;

    void Binary(const Expr& inExpr);
    // Whether Binary computes the operator inline with one side where it
    // lies (+, -, *, and / of reals).
    static bool InlineArithmetic(Expr::Op inOp, z8c::Type inWork);
    // A constant or a local (SimpleOperand) into inTo, as a real or as a
    // longint.
    void RealOperandTo(const Xbyak::Xmm& inTo, const Expr& inOperand);
    void LongOperandTo(const Xbyak::Reg32& inTo, const Expr& inOperand);
    // Of reals, xmm0 = xmm0 op xmm1 for +, -, * and /; of longints,
    // eax = eax op ecx for +, - and *.
    void ApplyArithmetic(Expr::Op inOp, z8c::Type inWork);
    // eax = eax op ecx for every operator of two longints but the
    // comparisons.
    void LongOperator(Expr::Op inOp);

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
    bool IntegerLeaf(const Expr& inExpr, double& outBound) const;

    // Whether inExpr is such an expression, with the greatest size of its
    // value.
    bool IntegerExact(const Expr& inExpr, double& outBound) const;
    bool IntegerExact(const Expr& inExpr) const;

    // The value of an expression IntegerExact takes, as a 64-bit integer
    // in rax (its low half the longint it converts to).
    void IntegerValue(const Expr& inExpr);

    // The integer in rax % inDivisor (neither 0 nor 1 in size), as the
    // language's modulo gives it of a whole number: the number cut to 32
    // bits, its remainder of the sign of the number; the same
    // multiplication by the reciprocal as ModuloByConstant.
    void IntegerModulo(int32_t inDivisor);

    // The remainder of eax's value (cut to 32 bits) by the size d of a
    // divisor, by a multiplication with the rounded-up reciprocal of d
    // (see ModuloByConstant): r8 holds the value, r9 the remainder's size
    // and rax its negation, the flags those of the value's sign.
    void RemainderOfEax(int32_t inDivisor);

    // A constant divisor of a modulo, as the language rounds it (to
    // nearest, half to even, cut to 32 bits), when it is neither 0 nor 1
    // in size: the remainder is then found without dividing.
    static bool ConstantDivisor(const Expr& inExpr, int32_t& outDivisor);

    // left % divisor: the left side rounded as the language rounds it and
    // cut to 32 bits, its remainder (of the sign of the left side, as a
    // division cut toward zero leaves it) by a multiplication with the
    // rounded-up reciprocal of the divisor's size d: for a size a below
    // 2^32 of the left side, p = 32 + ceil(log2 d) and m = ceil(2^p / d),
    // floor(a * m / 2^p) is floor(a / d), since a * (m * d - 2^p) < 2^p.
    // A left side the processor cannot round goes to the runtime, as the
    // general modulo sends it.
    void ModuloByConstant(const Expr& inLeft, int32_t inDivisor);

    // The left side at [rsp], the right one in xmm0: both rounded to
    // longints as the language rounds (to nearest, half to even, then cut
    // to 32 bits; the runtime's conversion for a value the processor cannot
    // round), then the remainder as a real, 0 for a divisor of 0.
    void Modulo();

    void RealConstantTo(const Xbyak::Xmm& inRegister, double inValue);

    // The end and the step of a For, as reals in their slots (a step of 1
    // without one), and the end's slot then holding the limit the counter
    // is compared with at each pass: the end plus the tolerance for a step
    // of 0 or more (counting upward), the end minus it for any other (an
    // unordered step counts downward). The end and the step are read once,
    // so the limit is the same at every pass.
    void ForBoundAndStep(const Stmt& inStmt, int32_t inBound, int32_t inStep);

    // The direction a For counts in when its step is a constant: 1 upward,
    // -1 downward; 0 when the step is known only as the loop runs.
    static int ForDirection(const Stmt& inStmt);

    // Back to inTop while the counter's value (xmm0, a real) has not passed
    // the limit ForBoundAndStep left in inBound: upward while counter <=
    // limit, downward while counter >= limit (inDirection, or the step's
    // sign when it is 0).
    void ForGoesOn(int32_t inBound, int32_t inStep, Xbyak::Label& inTop, int inDirection);

    // A number of a loop that may hold its real locals in registers: a
    // constant, a number parameter, a number local, a number element of a
    // local array, an arithmetic operator on such or a call of a project
    // method with such arguments, each read as a value (nothing handed to
    // the runtime, nothing read as a cell); the real locals it reads into
    // ioLocals. False for anything else.
    bool HeldNumber(const Expr& inExpr, std::set<int32_t>& ioLocals) const;

    // The real locals a For over the real counter fLocal holds in
    // registers while it runs: the counter and the real locals its body
    // reads or assigns, when the body only assigns such numbers to number
    // locals and to number elements of local arrays (none of the method's
    // result, none a pointer may reach). Empty otherwise, or past eight.
    // A While's the same, when its condition compares two such numbers.
    std::vector<int32_t> HeldLoopLocals(const Stmt& inStmt) const;

    // From here on the locals of inLocals are held in xmm8 and up, loaded
    // from the frame; EndHeld puts them back there and ends it.
    void BeginHeld(const std::vector<int32_t>& inLocals);
    void EndHeld();

    // A For over a real counter, or a longint one: the longint counter
    // takes its start rounded as an assignment rounds it, is stepped by
    // the step rounded so at each pass (wrapping as longints do) and is
    // compared as a real with the bound, as the interpreter steps a
    // counter of its kind.
    void ForLoop(const Stmt& inStmt);

    // A number constant, or 0 minus one (as a negative constant is read).
    static bool ConstantNumber(const Expr& inExpr, double& outValue);

    // A For over a longint counter with a constant step (1 without one),
    // in integer registers, as ForLoop steps and tests it: the counter
    // stepped by the step rounded (wrapping as longints do), and going on
    // while, as a real, it has not passed the end with the tolerance. For
    // a whole counter c and the end with its tolerance T (a real), c <= T
    // is c <= floor(T) and c >= T is c >= ceil(T): that integer limit is
    // found once, into the end's slot, and each pass compares integers.
    void LongintForLoop(const Stmt& inStmt, double inStep);

    // A For whose counter is a local of any kind: the start assigned, the
    // step added and the value read by the runtime as the interpreter does
    // for the kind the counter holds (a text or a Boolean given in the loop
    // stays, reading 0); the value compared with the end inline as a real.
    void ForLoopOfAnyKind(const Stmt& inStmt);

    // eax = 1 or 0 from the flags of a signed comparison.
    // The comparison of the reals xmm1 (left) and xmm0 (right) as a Boolean
    // in eax. Reals compare with the database's tolerance. Two values
    // further apart than the greatest tolerance the language sets (0.001)
    // compare by their order, inline (they are never equal); closer ones
    // (and unordered ones) go, out of the way, to the runtime's
    // comparison, which gives -1, 0 or 1 for the two values on the stack.
    // With inFalse, it jumps there when the comparison is false instead.
    void CompareReals(Expr::Op inOp, Xbyak::Label* inFalse = nullptr);
    // Whether the comparison inOp of two equal values is true.
    static bool EqualValuesCompareTrue(Expr::Op inOp);

    // The runtime's comparison of xmm1 and xmm0 (the stack inDepth words
    // deep) as a Boolean in eax.
    void CallRealComparison(Expr::Op inOp, int32_t inDepth);

    void SetFromFlags(Expr::Op inOp);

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
    static bool ArrayCommandInPlace(const Expr& inExpr);

    // "Append to array" of a number to a local array of longints or of
    // reals, which the code writes itself (a real appended to longints
    // rounded as the language converts one, as the runtime's append does).
    bool InlineAppend(const Expr& inExpr) const;
    // "Append to array" of a plain number to a process or interprocess
    // variable: done inline on the variable's entry (SiteEntry) when its
    // array has room for it and takes the number as it is.
    static bool InlineVariableAppend(const Expr& inExpr);
    // rax: the entry of the process (inScope 1) or interprocess (2) variable
    // the code names here, kept in the method's next variable site; when the
    // site does not hold it, the runtime binds it (inName leaving the
    // address of the variable's length-prefixed name in rax); 0 when there
    // is no such variable yet.
    void SiteEntry(uint8_t inScope, std::function<void()> inName);
    // The variable's length-prefixed name into the frame's name room.
    void WriteVariableName(const Expr& inVariable);
    // The value of inValue as a longint into the cell at inCell.
    void LongIntoCell(const Expr& inValue, int32_t inCell);
    // inSize bytes (a multiple of 8) written into the frame at inAt, eight
    // at a time.
    void StoreBytes(const uint8_t* inBytes, size_t inSize, int32_t inAt);
    // The element inIndex names of a longint or real array of the entry
    // in rax, read as inKind (a real or a longint) into the result cell
    // inResult; to inOther when the entry holds no such array or the index
    // is outside it.
    void EntryNumberElement(uint8_t inKind, int32_t inIndex, int32_t inResult, Xbyak::Label& inOther);
    // The index in edx within the number array at rax (element 0 to its
    // count), else a jump to inOther: the elements' storage into r8, the
    // index widened into rdx.
    void ElementWithin(Xbyak::Label& inOther);

    void Command(const Expr& inExpr);
    // The two inline appends of Command: the number written into the spare
    // room of the array, or the command's parameter cells filled for the
    // runtime when there is none; the label the code reaches once appended.
    // inResult is the command's first cell.
    Xbyak::Label& AppendInline(const Expr& inExpr, int32_t inResult);
    Xbyak::Label& AppendToVariableInline(const Expr& inExpr, int32_t inResult);

    // rax: the caller's cell of parameter inExpr.fValue, or, for one the
    // caller did not pass, a cell of this frame that holds nothing (no
    // object, no pointer, undefined).
    void ParameterCell(const Expr& inExpr);

    // An argument of a call between compiled methods into its cell, as the
    // parameter of type inType the callee declares takes it.
    void ArgumentIntoCell(const Expr& inArg, z8c::Type inType, int32_t inCell);
    void Call(const Expr& inExpr);

    const Method& fMethod;
    uint32_t fSlots;
    // The method's code for values is wanted, and being generated now.
    bool fWithValueBody = true;
    bool fValueBody = false;
    // Where a call that passes values enters (TakesValues): a call of the
    // method itself goes there directly.
    Xbyak::Label fValueEntry;
    // The greatest tolerance as a real, placed after the code, which a
    // comparison of reals reads where it lies.
    Xbyak::Label fTolerance;
    bool fUsesTolerance = false;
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
    // The way out of a number result assigned last on its way through the
    // method: the value left in xmm0 and edx 1, for a compiled caller that
    // reads it from there (every other way out leaves edx 0).
    Xbyak::Label fLeaveWithResult;
    // Whether the statement under way is the last on its way through the
    // method (fTailNext: the one Statement is about to generate).
    bool fInTail = false;
    bool fTailNext = false;
    std::deque<Xbyak::Label> fColdLabels;
    std::vector<std::function<void()>> fCold;
    uint32_t fVariableSites = 0;   // taken so far, from fMethod.fFirstVariableSite
    // The real locals a loop holds in registers, by local (HeldLoop).
    std::map<int32_t, int> fHeldReals;
};

}   // namespace z8c::codegen

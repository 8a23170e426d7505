#include "compiler/z8c/Z8CCodeGen.h"

#include <xbyak/xbyak.h>

#include <cstring>

#include "compiler/sdk/Z8CCodeBlock.h"

namespace z8c {

std::unique_ptr<Expr> Expr::Const(int32_t inValue)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kConst;
    e->fValue = inValue;
    return e;
}

std::unique_ptr<Expr> Expr::Local(int32_t inIndex)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kLocal;
    e->fValue = inIndex;
    return e;
}

std::unique_ptr<Expr> Expr::Param(int32_t inNumber)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kParam;
    e->fValue = inNumber;
    return e;
}

std::unique_ptr<Expr> Expr::Binary(Op inOp, std::unique_ptr<Expr> inLeft, std::unique_ptr<Expr> inRight)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kBinary;
    e->fOp = inOp;
    e->fLeft = std::move(inLeft);
    e->fRight = std::move(inRight);
    return e;
}

std::unique_ptr<Expr> Expr::Call(uint32_t inMethod, std::vector<std::unique_ptr<Expr>> inArgs)
{
    auto e = std::make_unique<Expr>();
    e->fKind = Kind::kCall;
    e->fMethod = inMethod;
    e->fArgs = std::move(inArgs);
    return e;
}

namespace {

using namespace Xbyak::util;

constexpr uint8_t kLongintKind = 9;
constexpr uint8_t kNoneKind = 5;
constexpr uint8_t kCellWithoutHeader = 3;
constexpr int32_t kCellSize = 264;   // a value cell (260 bytes) kept 8-aligned
constexpr uint32_t kStackCheckSlot = 40;

// Where things lie from the frame pointer: five saved registers, then the
// frame record of the call chain (previous frame, descriptor address, the
// compiled method number the descriptor holds, the line), then the locals
// and the value cells of the call sites.
constexpr int32_t kSavedBytes = 40;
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
    cg_Generator(const Method& inMethod, uint32_t inRoutineSlots)
        : Xbyak::CodeGenerator(1 << 20, Xbyak::DontSetProtectRWE), fMethod(inMethod), fSlots(inRoutineSlots)
    {}

    void Generate()
    {
        for (const Stmt& s : fMethod.fBody)
            CountCalls(s);
        const int32_t localsAt = kRecord;
        fLocalsBase = localsAt;
        fCellsBase = localsAt - 8 * fMethod.fLocals - kCellSize * fCallSites;
        int32_t frame = -fCellsBase - kSavedBytes;
        // After the saved registers rsp is 8 off the boundary: the frame
        // makes it even.
        if (frame % 16 != 8)
            frame += (8 - frame % 16 + 16) % 16;
        fFrameSize = frame;

        push(rbp);
        mov(rbp, rsp);
        push(rbx);
        push(r12);
        push(r13);
        push(r14);
        push(r15);
        mov(r12, rdi);
        mov(r13, rsi);
        sub(rsp, fFrameSize);
        // The stack check of the runtime: 1 when the stack would overflow.
        mov(rdi, r12);
        mov(rsi, r13);
        mov(edx, fFrameSize);
        mov(rcx, r13);
        call(qword[r12 + Routine(kStackCheckSlot)]);
        test(eax, eax);
        jnz(fLeaveWithoutChain, T_NEAR);
        // Into the call chain.
        mov(r14, qword[r13 + z8c_block::kPG_CallChain]);
        mov(rax, qword[r14]);
        mov(qword[rbp + kRecordPrevious], rax);
        lea(rax, qword[rbp + kRecordMethodNumber]);
        mov(qword[rbp + kRecordDescriptor], rax);
        mov(dword[rbp + kRecordMethodNumber], fMethod.fNumber);
        mov(dword[rbp + kRecordLine], 0);
        lea(rax, qword[rbp + kRecord]);
        mov(qword[r14], rax);
        for (int32_t l = 0; l < fMethod.fLocals; ++l)
            mov(dword[rbp + LocalAt(l)], 0);

        for (const Stmt& s : fMethod.fBody)
            Statement(s);

        L(fLeave);
        mov(rax, qword[rbp + kRecordPrevious]);
        mov(qword[r14], rax);
        L(fLeaveWithoutChain);
        xor_(eax, eax);
        lea(rsp, qword[rbp - kSavedBytes]);
        pop(r15);
        pop(r14);
        pop(r13);
        pop(r12);
        pop(rbx);
        pop(rbp);
        ret();
    }

private:
    int32_t Routine(uint32_t inEntry) const { return int32_t(z8c_block::kRG_RoutineTable + 8 * inEntry); }
    int32_t LocalAt(int32_t inIndex) const { return fLocalsBase - 8 * (inIndex + 1); }
    int32_t CellAt(int32_t inCell) const { return fCellsBase + kCellSize * inCell; }

    void CountCalls(const Stmt& inStmt)
    {
        CountCalls(inStmt.fValue.get());
        for (const Stmt& s : inStmt.fThen)
            CountCalls(s);
        for (const Stmt& s : inStmt.fElse)
            CountCalls(s);
    }
    void CountCalls(const Expr* inExpr)
    {
        if (inExpr == nullptr)
            return;
        if (inExpr->fKind == Expr::Kind::kCall) {
            fCallSites += int32_t(inExpr->fArgs.size()) + 1;
            for (const auto& a : inExpr->fArgs)
                CountCalls(a.get());
        }
        CountCalls(inExpr->fLeft.get());
        CountCalls(inExpr->fRight.get());
    }

    void Statement(const Stmt& inStmt)
    {
        fLine = inStmt.fLine;
        mov(dword[rbp + kRecordLine], inStmt.fLine);
        switch (inStmt.fKind) {
            case Stmt::Kind::kAssignLocal:
                if (inStmt.fLocal < 0 || inStmt.fLocal >= fMethod.fLocals)
                    throw cg_Refusal{fLine, "an unknown local variable"};
                Value(*inStmt.fValue);
                mov(dword[rbp + LocalAt(inStmt.fLocal)], eax);
                break;
            case Stmt::Kind::kAssignResult: {
                if (!fMethod.fHasResult)
                    throw cg_Refusal{fLine, "a result in a method declared without one"};
                Value(*inStmt.fValue);
                Xbyak::Label none;
                mov(rcx, qword[rbp + kResultAt]);
                test(rcx, rcx);
                jz(none, T_NEAR);
                mov(byte[rcx], kLongintKind);
                mov(byte[rcx + 1], kCellWithoutHeader);
                mov(dword[rcx + 2], eax);
                L(none);
                break;
            }
            case Stmt::Kind::kIf: {
                Xbyak::Label otherwise, done;
                Value(*inStmt.fValue);
                test(eax, eax);
                jz(otherwise, T_NEAR);
                for (const Stmt& s : inStmt.fThen)
                    Statement(s);
                jmp(done, T_NEAR);
                L(otherwise);
                for (const Stmt& s : inStmt.fElse)
                    Statement(s);
                L(done);
                break;
            }
            case Stmt::Kind::kWhile: {
                Xbyak::Label top, done;
                L(top);
                // An aborted process leaves its loops.
                cmp(byte[r13 + z8c_block::kPG_Abort], 0);
                jne(fLeave, T_NEAR);
                fLine = inStmt.fLine;
                mov(dword[rbp + kRecordLine], inStmt.fLine);
                Value(*inStmt.fValue);
                test(eax, eax);
                jz(done, T_NEAR);
                for (const Stmt& s : inStmt.fThen)
                    Statement(s);
                jmp(top, T_NEAR);
                L(done);
                break;
            }
        }
    }

    // The value of an expression into eax.
    void Value(const Expr& inExpr)
    {
        switch (inExpr.fKind) {
            case Expr::Kind::kConst:
                mov(eax, uint32_t(inExpr.fValue));
                break;
            case Expr::Kind::kLocal:
                if (inExpr.fValue < 0 || inExpr.fValue >= fMethod.fLocals)
                    throw cg_Refusal{fLine, "an unknown local variable"};
                mov(eax, dword[rbp + LocalAt(inExpr.fValue)]);
                break;
            case Expr::Kind::kParam: {
                if (inExpr.fValue < 1 || inExpr.fValue > fMethod.fParameters)
                    throw cg_Refusal{fLine, "parameter $" + std::to_string(inExpr.fValue) + " is not declared"};
                // A parameter the caller did not pass reads as 0.
                Xbyak::Label absent;
                xor_(eax, eax);
                cmp(dword[rbp + kCountAt], inExpr.fValue);
                jl(absent, T_NEAR);
                mov(rcx, qword[rbp + kFirstParameterAt + 8 * (inExpr.fValue - 1)]);
                test(rcx, rcx);
                jz(absent, T_NEAR);
                mov(eax, dword[rcx + 2]);
                L(absent);
                break;
            }
            case Expr::Kind::kBinary:
                Binary(inExpr);
                break;
            case Expr::Kind::kCall:
                Call(inExpr);
                break;
        }
    }

    void Binary(const Expr& inExpr)
    {
        Value(*inExpr.fLeft);
        push(rax);
        ++fDepth;
        Value(*inExpr.fRight);
        mov(ecx, eax);
        pop(rax);
        --fDepth;
        auto compare = [this](void (Xbyak::CodeGenerator::*inSet)(const Xbyak::Operand&)) {
            cmp(eax, ecx);
            (this->*inSet)(al);
            movzx(eax, al);
        };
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
            case Expr::Op::kLess:
                compare(&Xbyak::CodeGenerator::setl);
                break;
            case Expr::Op::kGreater:
                compare(&Xbyak::CodeGenerator::setg);
                break;
            case Expr::Op::kLessEqual:
                compare(&Xbyak::CodeGenerator::setle);
                break;
            case Expr::Op::kGreaterEqual:
                compare(&Xbyak::CodeGenerator::setge);
                break;
            case Expr::Op::kEqual:
                compare(&Xbyak::CodeGenerator::sete);
                break;
            case Expr::Op::kNotEqual:
                compare(&Xbyak::CodeGenerator::setne);
                break;
        }
    }

    // A call of another compiled method through its entry: longint cells
    // for the result and each argument in this frame, the count and their
    // addresses on the stack.
    void Call(const Expr& inExpr)
    {
        if (inExpr.fMethod == 0)
            throw cg_Refusal{fLine, "a call of an unknown method"};
        const int32_t result = fNextCell;
        fNextCell += int32_t(inExpr.fArgs.size()) + 1;
        for (size_t a = 0; a < inExpr.fArgs.size(); ++a) {
            Value(*inExpr.fArgs[a]);
            const int32_t cell = CellAt(result + 1 + int32_t(a));
            mov(byte[rbp + cell], kLongintKind);
            mov(byte[rbp + cell + 1], kCellWithoutHeader);
            mov(dword[rbp + cell + 2], eax);
        }
        mov(byte[rbp + CellAt(result)], kLongintKind);
        mov(byte[rbp + CellAt(result) + 1], kCellWithoutHeader);
        mov(dword[rbp + CellAt(result) + 2], 0);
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
        mov(eax, dword[rbp + CellAt(result) + 2]);
    }

    const Method& fMethod;
    uint32_t fSlots;
    int32_t fCallSites = 0;
    int32_t fNextCell = 0;
    int32_t fLocalsBase = 0;
    int32_t fCellsBase = 0;
    int32_t fFrameSize = 0;
    int32_t fDepth = 0;   // words pushed by expressions under way
    int32_t fLine = 0;
    Xbyak::Label fLeave, fLeaveWithoutChain;
};

}   // namespace

bool GenerateMethod(const Method& inMethod, uint32_t inRoutineSlots, MethodCode& outCode, std::string& outError)
{
    outCode = MethodCode();
    try {
        cg_Generator generator(inMethod, inRoutineSlots);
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
    outCode.fInfo.push_back(inMethod.fParameters);
    outCode.fInfo.push_back(uint16_t((inMethod.fHasResult ? kLongintKind : kNoneKind) << 8));
    outCode.fInfo.push_back(uint16_t(kNoneKind << 8));
    for (uint16_t p = 0; p < inMethod.fParameters; ++p)
        outCode.fInfo.push_back(uint16_t(kLongintKind << 8));
    return true;
}

}   // namespace z8c

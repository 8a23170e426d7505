// Code that our own code generator writes, run through the real loader,
// routine table and trampolines: loops, conditions and recursive calls
// between compiled methods give the language's results, a stack that runs
// out stops the process with the stack error at the method's line, the
// call chain is left as it was found, and every code block disassembles
// without an unknown instruction.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/z8c/Z8CBlocks.h"
#include "compiler/z8c/Z8CCodeGen.h"

namespace {

namespace fs = std::filesystem;
using z8c::Expr;
using z8c::Stmt;
using Op = z8c::Expr::Op;

// The same slot count goes to GenerateMethod and to DatabaseBlocksOf, so the generated code and
// the tables loaded with it agree.
constexpr uint32_t kSlots = 72;

// Locals count from 0 in the order of fLocals, while Expr::Param counts from 1: in Sum, Local(0)
// is $i and Param(1) is $1.
Stmt Assign(int32_t inLine, int32_t inLocal, std::unique_ptr<Expr> inValue)
{
    Stmt s;
    s.fKind = Stmt::Kind::kAssignLocal;
    s.fLine = inLine;
    s.fLocal = inLocal;
    s.fValue = std::move(inValue);
    return s;
}

// Needs a method with fHasResult set; the generator refuses the statement otherwise, as the last
// test shows.
Stmt Result(int32_t inLine, std::unique_ptr<Expr> inValue)
{
    Stmt s;
    s.fKind = Stmt::Kind::kAssignResult;
    s.fLine = inLine;
    s.fValue = std::move(inValue);
    return s;
}

// The fold appends the statements from left to right, which is their order of execution. It moves
// from named arguments too, so a statement passed here is spent afterwards.
template <typename... T>
std::vector<Stmt> Body(T&&... inStatements)
{
    std::vector<Stmt> body;
    (body.push_back(std::move(inStatements)), ...);
    return body;
}

// A unique_ptr cannot be copied out of an initializer list, so the vector is filled by push_back.
std::vector<std::unique_ptr<Expr>> Args(std::unique_ptr<Expr> inArg)
{
    std::vector<std::unique_ptr<Expr>> args;
    args.push_back(std::move(inArg));
    return args;
}

// Method 1, fib: If ($1<2) $0:=$1 Else $0:=fib($1-1)+fib($1-2) End if
z8c::Method Fib()
{
    z8c::Method m;
    // Expr::Call names its target by this number, so the two calls with 1 below come back to this
    // method.
    m.fNumber = 1;
    m.fParameters = {z8c::Type::kLong};
    m.fHasResult = true;
    Stmt test;
    test.fKind = Stmt::Kind::kIf;
    test.fLine = 1;
    test.fValue = Expr::Binary(Op::kLess, Expr::Param(1), Expr::Const(2));
    test.fThen = Body(Result(2, Expr::Param(1)));
    // For $1=2 this branch adds fib(1)=1 and fib(0)=0, both taken from the other branch, and gives
    // 1.
    test.fElse = Body(
        Result(4, Expr::Binary(Op::kAdd, Expr::Call(1, Args(Expr::Binary(Op::kSub, Expr::Param(1), Expr::Const(1)))),
                               Expr::Call(1, Args(Expr::Binary(Op::kSub, Expr::Param(1), Expr::Const(2)))))));
    m.fBody = Body(std::move(test));
    return m;
}

// Method 2, a sum with wrapping arithmetic:
//   $i:=0  $s:=0  While ($i<$1)  $s:=$s*3+$i  $i:=$i+1  End while  $0:=$s
z8c::Method Sum()
{
    z8c::Method m;
    m.fNumber = 2;
    m.fParameters = {z8c::Type::kLong};
    m.fLocals = {z8c::Type::kLong, z8c::Type::kLong};
    m.fHasResult = true;
    Stmt loop;
    loop.fKind = Stmt::Kind::kWhile;
    loop.fLine = 3;
    loop.fValue = Expr::Binary(Op::kLess, Expr::Local(0), Expr::Param(1));
    // $s must be updated before $i, since it adds the counter's old value. With $1=3, $s goes 0,
    // 1, 5; with the two swapped it would go 1, 5, 18.
    loop.fThen = Body(
        Assign(4, 1, Expr::Binary(Op::kAdd, Expr::Binary(Op::kMul, Expr::Local(1), Expr::Const(3)), Expr::Local(0))),
        Assign(5, 0, Expr::Binary(Op::kAdd, Expr::Local(0), Expr::Const(1))));
    m.fBody =
        Body(Assign(1, 0, Expr::Const(0)), Assign(2, 1, Expr::Const(0)), std::move(loop), Result(7, Expr::Local(1)));
    return m;
}

// Method 3 calls itself without end: the stack check stops it.
z8c::Method Endless()
{
    z8c::Method m;
    m.fNumber = 3;
    m.fHasResult = true;
    m.fBody = Body(Result(1, Expr::Const(1)), Result(2, Expr::Call(3, {})));
    return m;
}

int32_t FibOf(int32_t n) { return n < 2 ? n : FibOf(n - 1) + FibOf(n - 2); }

int32_t SumOf(int32_t n)
{
    // Unsigned arithmetic wraps modulo 2^32, where overflow of a signed sum would be undefined in
    // C++ and useless as a reference.
    uint32_t s = 0;
    for (int32_t i = 0; i < n; ++i)
        s = s * 3 + uint32_t(i);
    return int32_t(s);
}

// SetUp takes the three methods from statement trees to generated code, blocks, a loaded image and
// a runtime. A fatal failure there keeps the test's body from running, so the tests use fRuntime
// without checking it.
class GeneratedCode : public ::testing::Test {
public:
    void SetUp() override
    {
        std::vector<z8c::CompiledMethod> methods;
        // Identifiers run from 500 to 502, apart from the method numbers 1 to 3. Run and
        // Expr::Call take numbers, GetMethodByID takes identifiers.
        int32_t id = 500;
        for (const z8c::Method& m : {Fib(), Sum(), Endless()}) {
            z8c::CompiledMethod compiled;
            compiled.fID = id++;
            std::string error;
            ASSERT_TRUE(z8c::GenerateMethod(m, kSlots, compiled.fCode, error)) << error;
            methods.push_back(std::move(compiled));
        }
        fBlocks = z8c::DatabaseBlocksOf(methods, kSlots, true);
        ovak::VCompiledBlockSource_memory source;
        for (auto& [number, bytes] : fBlocks.fTables)
            source.SetBlock(z8c_block::kTablesKind, number, bytes);
        for (auto& [number, bytes] : fBlocks.fMethods)
            source.SetBlock(z8c_block::kMethodKind, number, bytes);
        ovak::VCompiledCodeRefusal refusal;
        auto image = ovak::VCompiledCodeImage::Load(source, refusal);
        ASSERT_TRUE(image) << refusal.BlockName() << ": " << refusal.fReason;
        std::string reason;
        fRuntime = ovak::VCompiledRuntime::Create(std::move(image), {}, reason);
        ASSERT_TRUE(fRuntime) << reason;
    }

    // Runs method n with one longint parameter; its longint result.
    int32_t Run(ovak::VCompiledProcess& ioProcess, uint32_t inMethod, int32_t inParameter)
    {
        // Both cells carry a kind in byte 0 and the longint from byte 2 on. The result starts with
        // another kind than the 9 expected afterwards, so a cell left untouched fails the check.
        std::array<uint8_t, 260> result{}, parameter{};
        result[0] = 5;
        parameter[0] = 9;
        parameter[1] = 3;
        std::memcpy(parameter.data() + 2, &inParameter, 4);
        (void)ioProcess.ExecMethodWithCells(
            inMethod, {reinterpret_cast<uint64_t>(result.data()), reinterpret_cast<uint64_t>(parameter.data())});
        EXPECT_EQ(result[0], 9);
        int32_t value = 0;
        // The value lies at offset 2, not aligned for an int32_t, so it is copied out rather than
        // read through a cast pointer.
        std::memcpy(&value, result.data() + 2, 4);
        return value;
    }

    // Kept after loading because the disassembly test writes these bytes to files.
    z8c::DatabaseBlocks fBlocks;
    std::unique_ptr<ovak::VCompiledRuntime> fRuntime;
};

TEST_F(GeneratedCode, LoopsConditionsAndCallsGiveTheLanguagesResults)
{
    auto process = fRuntime->NewProcess();
    // 0 and 1 return at once, 2 is the first value that recurses, and 20 gives 6765.
    for (int32_t n : {0, 1, 2, 10, 20})
        EXPECT_EQ(Run(*process, 1, n), FibOf(n)) << "fib " << n;
    // 0 never enters the loop, 5 gives 58, and 100 is already far past 32 bits.
    for (int32_t n : {0, 1, 5, 100, 100000})   // the sum wraps at 32 bits
        EXPECT_EQ(Run(*process, 2, n), SumOf(n)) << "sum " << n;
    EXPECT_TRUE(process->GetFaults().empty());
    // Each method took its frame off the call chain.
    uint64_t current = 1;
    // fCallChain holds an address, and the 8 bytes there are the chain's head. As current starts
    // at 1, a 0 can only have come from that memory.
    std::memcpy(&current, reinterpret_cast<const void*>(process->GetGlobals()->fCallChain), 8);
    EXPECT_EQ(current, 0u);
}

TEST_F(GeneratedCode, ARecursionWithoutEndStopsWithTheStackErrorAtItsLine)
{
    // On a thread of its own: the check measures that thread's stack.
    std::vector<ovak::VCompiledFault> faults;
    std::thread runner([this, &faults] {
        auto process = fRuntime->NewProcess();
        (void)Run(*process, 3, 0);
        // Copied out because the process ends with the lambda; the join below makes the copy
        // complete before it is read.
        faults = process->GetFaults();
    });
    runner.join();
    // However deep the recursion went, one fault is expected, not one for each frame.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].fError, -9996);
    EXPECT_EQ(faults[0].fMethodNumber, 3u);
    EXPECT_EQ(faults[0].fLine, 2);
}

// The code of every method block, as objdump reads it.
TEST_F(GeneratedCode, EveryMethodBlockDisassemblesWithoutAnUnknownInstruction)
{
    if (::access("/usr/bin/objdump", X_OK) != 0)
        GTEST_SKIP() << "objdump (binutils) is not installed";
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("generated_code_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& [id, block] : fBlocks.fMethods) {
        SCOPED_TRACE(id);
        const ovak::VCompiledMethodCode* code = fRuntime->GetImage().GetMethodByID(id);
        ASSERT_NE(code, nullptr);
        const fs::path file = folder / ("MX64 " + std::to_string(id));
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before objdump opens it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), long(block.size()));
        // Disassembly stops at the code's size, since the information words and trailer behind it
        // are data and could decode as unknown instructions. The quotes are needed for the space
        // in the file name.
        const std::string command =
            "objdump -D -b binary -m i386:x86-64 --stop-address=" + std::to_string(code->fCodeSize) + " '" +
            file.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        ASSERT_TRUE(pipe);
        std::string listing;
        std::array<char, 4096> chunk{};
        size_t got = 0;
        while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
            listing.append(chunk.data(), got);
        // Without this check an objdump that failed and printed nothing would pass the next one.
        EXPECT_NE(listing.find("ret"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("(bad)"), std::string::npos) << listing;
    }
    fs::remove_all(folder);
}

TEST(CodeGeneration, WhatCannotBeGeneratedIsRefusedWithItsLine)
{
    z8c::Method m;
    m.fNumber = 1;
    m.fLocals = {z8c::Type::kLong};
    m.fBody = Body(Assign(1, 0, Expr::Const(1)), Assign(3, 0, Expr::Param(2)));
    z8c::MethodCode code;
    std::string error;
    EXPECT_FALSE(z8c::GenerateMethod(m, kSlots, code, error));
    EXPECT_EQ(error, "line 3: parameter $2 is not declared");
    m.fBody = Body(Result(4, Expr::Const(1)));
    EXPECT_FALSE(z8c::GenerateMethod(m, kSlots, code, error));
    EXPECT_EQ(error, "line 4: a result in a method declared without one");
}

}   // namespace

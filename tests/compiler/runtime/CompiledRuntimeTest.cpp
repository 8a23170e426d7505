// The runtime of compiled code: the routine table as the slot count and
// the Unicode flag fill it, method entries loaded on their first call
// only, the calling convention of the trampolines (registers, alignment,
// stack parameters) checked by small hand-written methods, the routines
// compiled code calls for checks and numbers, and the faults they raise
// with the method and line of the call chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "compiler/runtime/detail/VCodeSegment.h"
#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "tests/compiler/support/CompiledBlocks.h"
#include "platform/mac/MacHandles.h"
#include "toolbox/VInlineString.h"
#include "values/ChampVar.h"
#include "tests/support/PackedField.h"

namespace {

using namespace compiler_test;
using namespace z8c_block;
using ovak::VCompiledProcess;
using ovak::VCompiledRuntime;

using Routine = int64_t (*)(tRtGlobals*, tProcessGlobals*, uint64_t, tProcessGlobals*, uint64_t, uint64_t);

std::unique_ptr<VCompiledRuntime> MakeRuntime(const CompiledBlocks& inBlocks,
                                              const std::vector<std::pair<int32_t, Bytes>>& inCode = {},
                                              const std::vector<int32_t>& inRemote = {})
{
    ovak::VCompiledBlockSource_memory source;
    inBlocks.Fill(source);
    for (const auto& [id, code] : inCode)
        source.SetBlock(kMethodKind, id, MethodBlock(code, {0, 0x0500, 0x0500}));
    ovak::VCompiledCodeRefusal refusal;
    auto image = ovak::VCompiledCodeImage::Load(source, refusal);
    EXPECT_TRUE(image) << refusal.BlockName() << ": " << refusal.fReason;
    std::string reason;
    auto runtime = VCompiledRuntime::Create(std::move(image), inRemote, reason);
    EXPECT_TRUE(runtime) << reason;
    return runtime;
}

// The routine slot count from which a slot past 54 is filled.
uint32_t SlotThreshold(uint32_t inSlot)
{
    if (inSlot <= 59)
        return 56;
    if (inSlot == 60)
        return 61;
    if (inSlot <= 66)
        return 62;
    if (inSlot <= 68)
        return 68;
    if (inSlot <= 70)
        return 70;
    return 72;
}

TEST(CompiledRuntime, TheRoutineTableFollowsTheSlotCountAndTheTextMode)
{
    struct Case {
        uint32_t fSlots;
        bool fUnicode;
    };
    const std::vector<uint32_t> noneSlots = {17, 19, 22, 27, 41};
    // More slots than the runtime has routines for are refused at load
    // (the loader's tests).
    for (const Case c : {Case{56, true}, Case{72, true}, Case{72, false}}) {
        SCOPED_TRACE(std::to_string(c.fSlots) + (c.fUnicode ? " unicode" : " plain"));
        CompiledBlocks blocks;
        blocks.fRoutineSlots = c.fSlots;
        blocks.fFlags = kFlag_Required | (c.fUnicode ? kFlag_UnicodeText : 0);
        auto runtime = MakeRuntime(blocks, {}, {102});
        ASSERT_TRUE(runtime);
        const tRtGlobals* rt = runtime->GetGlobals();
        EXPECT_EQ(rt->fHeader.fRoutineTable, reinterpret_cast<uint64_t>(&rt->fRoutines[0]));
        // Whole 64-bit entries, which a load replaces while others read.
        EXPECT_EQ(rt->fHeader.fRoutineTable % 8, 0u);
        for (uint32_t slot = 0; slot < c.fSlots; ++slot) {
            const bool none = std::find(noneSlots.begin(), noneSlots.end(), slot) != noneSlots.end();
            // Fixed-string routines have no Unicode form.
            const bool plainOnly = slot == 3 || slot == 5 || slot == 6 || (slot >= 8 && slot <= 15) || slot == 20 ||
                                   slot == 21 || slot == 45;
            const bool filled =
                slot <= 54 ? !none && !(plainOnly && c.fUnicode) : slot < 72 && c.fSlots >= SlotThreshold(slot);
            EXPECT_EQ(rt->fRoutines[slot] != 0, filled) << "slot " << slot;
            EXPECT_EQ(runtime->GetEntryStates()[slot], 1) << "slot " << slot;
        }
        // The methods: the first loads lazily, the second runs on the server.
        EXPECT_EQ(rt->fRoutines[c.fSlots], reinterpret_cast<uint64_t>(&MyLoadSeg));
        EXPECT_EQ(runtime->GetEntryStates()[c.fSlots], 0);
        EXPECT_NE(rt->fRoutines[c.fSlots + 1], reinterpret_cast<uint64_t>(&MyLoadSeg));
        EXPECT_EQ(runtime->GetEntryStates()[c.fSlots + 1], 1);
    }
}

TEST(CompiledRuntime, AMethodIsLoadedOnItsFirstCallOnly)
{
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    EXPECT_EQ(runtime->CountLoadedSegments(), 0u);
    EXPECT_EQ(process->ExecMethod(1), 42);
    const uint64_t loaded = runtime->GetRoutine(runtime->GetMethodEntry(1));
    EXPECT_NE(loaded, reinterpret_cast<uint64_t>(&MyLoadSeg));
    EXPECT_EQ(process->ExecMethod(1), 42);
    EXPECT_EQ(runtime->GetRoutine(runtime->GetMethodEntry(1)), loaded);
    EXPECT_EQ(runtime->CountLoadedSegments(), 1u);
    // The relocated constant of the second method names where it now lies.
    const auto relocated = uint64_t(process->ExecMethod(2));
    EXPECT_EQ(relocated, runtime->GetRoutine(runtime->GetMethodEntry(2)) + 10);
    EXPECT_EQ(runtime->CountLoadedSegments(), 2u);
}

// Hand-written method bodies (System V registers).
const Bytes kStackAlignment = {0x48, 0x89, 0xE0, 0x83, 0xE0, 0x0F, 0xC3};   // rsp & 15
const Bytes kCount = {0x48, 0x8B, 0x44, 0x24, 0x08, 0xC3};                  // [rsp+8]
const Bytes kResultAddress = {0x48, 0x8B, 0x44, 0x24, 0x10, 0xC3};          // [rsp+16]
const Bytes kLastParameter = {0x48, 0x8B, 0x44, 0x24, 0x20, 0xC3};          // [rsp+32]
const Bytes kEntryInRcx = {0x48, 0x89, 0xC8, 0xC3};
const Bytes kEntryInRdx = {0x48, 0x89, 0xD0, 0xC3};
const Bytes kClobberSaved = {0x48, 0xC7, 0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0x48, 0xC7, 0xC5, 0xFF, 0xFF, 0xFF, 0xFF, 0x49,
                             0xC7, 0xC4, 0xFF, 0xFF, 0xFF, 0xFF, 0x49, 0xC7, 0xC5, 0xFF, 0xFF, 0xFF, 0xFF, 0x49, 0xC7,
                             0xC6, 0xFF, 0xFF, 0xFF, 0xFF, 0x49, 0xC7, 0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0x31, 0xC0, 0xC3};

}   // namespace

// Calls CallAsmPart with marked values in every callee-saved register and
// writes what those registers hold after it into out[0..5] (rbx, rbp, r12
// to r15).
extern "C" void crt_test_CallMarked(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inEntry, uint64_t* out);
__asm__(R"(
    .pushsection .text
    .globl crt_test_CallMarked
    .type crt_test_CallMarked, @function
crt_test_CallMarked:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    pushq %rcx
    movabsq $0x1111111111111111, %rbx
    movabsq $0x2222222222222222, %rbp
    movabsq $0x3333333333333333, %r12
    movabsq $0x4444444444444444, %r13
    movabsq $0x5555555555555555, %r14
    movabsq $0x6666666666666666, %r15
    call CallAsmPart@PLT
    popq %rcx
    movq %rbx, 0(%rcx)
    movq %rbp, 8(%rcx)
    movq %r12, 16(%rcx)
    movq %r13, 24(%rcx)
    movq %r14, 32(%rcx)
    movq %r15, 40(%rcx)
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size crt_test_CallMarked, .-crt_test_CallMarked
    .popsection
)");

namespace {

TEST(CompiledRuntime, TrampolinesKeepTheConventionOfCompiledCode)
{
    CompiledBlocks blocks;
    blocks.fMethods = {1, 2, 3, 4, 5, 6, 7};
    auto runtime = MakeRuntime(blocks, {{1, kStackAlignment},
                                        {2, kCount},
                                        {3, kResultAddress},
                                        {4, kLastParameter},
                                        {5, kEntryInRcx},
                                        {6, kEntryInRdx},
                                        {7, kClobberSaved}});
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();

    // 16-byte aligned at the call: the entry sees its return address on top.
    EXPECT_EQ(process->ExecMethod(1), 8);
    std::vector<uint64_t> cells = {0x1000};
    for (int count = 0; count <= 4; ++count, cells.push_back(0x2000 + uint64_t(count))) {
        SCOPED_TRACE(count);
        EXPECT_EQ(process->ExecMethodWithCells(1, cells), 8);
        EXPECT_EQ(process->ExecMethodWithCells(2, cells), count);
        EXPECT_EQ(process->ExecMethodWithCells(3, cells), 0x1000);
    }
    EXPECT_EQ(process->ExecMethodWithCells(4, {0x1000, 0x2001, 0x2002}), 0x2002);
    EXPECT_EQ(process->ExecMethod(2), 0);
    EXPECT_EQ(process->ExecMethod(3), 0);
    EXPECT_EQ(uint64_t(process->ExecMethod(5)), runtime->GetMethodEntry(5));
    EXPECT_EQ(uint64_t(process->ExecMethod(6)), runtime->GetMethodEntry(6));

    // Code that overwrites every callee-saved register leaves the host's.
    uint64_t after[6] = {};
    crt_test_CallMarked(runtime->GetGlobals(), process->GetGlobals(), runtime->GetMethodEntry(7), after);
    EXPECT_EQ(after[0], 0x1111111111111111u);
    EXPECT_EQ(after[1], 0x2222222222222222u);
    EXPECT_EQ(after[2], 0x3333333333333333u);
    EXPECT_EQ(after[3], 0x4444444444444444u);
    EXPECT_EQ(after[4], 0x5555555555555555u);
    EXPECT_EQ(after[5], 0x6666666666666666u);

    // A formula runs with its data in the frame pointer.
    ovak::VCompiledMethodCode code;
    std::string reason;
    ASSERT_TRUE(ovak::CheckCompiledMethodBlock(MethodBlock({0x48, 0x89, 0xE8, 0xC3}, {0, 5, 5}), 9, code, reason));
    auto formula = ovak::VCodeSegment::Map(code, reason);
    ASSERT_TRUE(formula) << reason;
    int data = 0;
    EXPECT_EQ(CallAsmPart3(runtime->GetGlobals(), process->GetGlobals(), &data, formula->GetCode()),
              int64_t(reinterpret_cast<uintptr_t>(&data)));
}

// A routine of the table, called as compiled code calls it.
int64_t Call(VCompiledRuntime& inRuntime, VCompiledProcess& inProcess, uint32_t inSlot, uint64_t inA, uint64_t inB = 0,
             uint64_t inC = 0)
{
    auto routine = reinterpret_cast<Routine>(inRuntime.GetRoutine(inSlot));
    return routine(inRuntime.GetGlobals(), inProcess.GetGlobals(), inA, inProcess.GetGlobals(), inB, inC);
}

uint64_t Address(const double& inValue) { return reinterpret_cast<uint64_t>(&inValue); }

TEST(CompiledRuntime, CheckRoutinesRaiseTheirRuntimeErrors)
{
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    struct Case {
        const char* fWhat;
        uint32_t fSlot;
        int64_t fA, fB, fC;
        int64_t fResult;
        int32_t fError;   // 0: none raised
    };
    const std::vector<Case> cases = {
        {"index 0", 38, 0, 5, 9, 0, 0},
        {"index at the size", 38, 5, 5, 9, 0, 0},
        {"index -1", 38, -1, 5, 9, 1, -20001},
        {"index past the size", 38, 6, 5, 9, 1, -20001},
        {"array not created", 38, 0, 5, 5, 1, -20001},
        {"parameter 0 of 0", 39, 0, 0, 0, 1, -20002},
        {"parameter 1 of 1", 39, 1, 1, 0, 0, 0},
        {"parameter 2 of 1", 39, 2, 1, 0, 1, -20002},
        {"parameter -1", 39, -1, 3, 0, 1, -20002},
        {"a frame within the stack", 40, 1024, 0, 0, 0, 0},
        {"a frame past the stack", 40, int64_t(1) << 40, 0, 0, 1, -9996},
        {"long integer division", 18, 0, 0, 0, 0, -20011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        const size_t before = process->GetFaults().size();
        EXPECT_EQ(Call(*runtime, *process, c.fSlot, uint64_t(c.fA), uint64_t(c.fB), uint64_t(c.fC)), c.fResult);
        if (c.fError == 0) {
            EXPECT_EQ(process->GetFaults().size(), before);
        } else {
            ASSERT_EQ(process->GetFaults().size(), before + 1);
            EXPECT_EQ(process->GetFaults().back().fError, c.fError);
        }
    }
}

TEST(CompiledRuntime, NumericRoutinesFollowTheLanguagesRules)
{
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    const double one = 1.0, nearOne = 1.0000005, more = 1.1, nan = std::nan("");
    EXPECT_EQ(Call(*runtime, *process, 1, Address(one), Address(nearOne)), 0);
    EXPECT_EQ(Call(*runtime, *process, 1, Address(more), Address(one)), 1);
    EXPECT_EQ(Call(*runtime, *process, 1, Address(one), Address(more)), -1);
    EXPECT_EQ(Call(*runtime, *process, 42, Address(nan), Address(one)), 0);
    EXPECT_EQ(Call(*runtime, *process, 1, Address(nan), Address(one)), -1);
    runtime->SetEpsilon(0.5);
    EXPECT_EQ(Call(*runtime, *process, 1, Address(more), Address(one)), 0);

    double out = 1;
    const double zero = 0.0, half = 2.5, base = 2.0, exponent = 10.0;
    EXPECT_EQ(Call(*runtime, *process, 53, 5, Address(zero), Address(out)), 0);
    EXPECT_TRUE(std::signbit(out));
    int32_t rounded = 0;
    (void)Call(*runtime, *process, 53, 2, Address(half), reinterpret_cast<uint64_t>(&rounded));
    EXPECT_EQ(rounded, 2);   // half to even
    const int16_t small = -7;
    (void)Call(*runtime, *process, 53, 3, reinterpret_cast<uint64_t>(&small), Address(out));
    EXPECT_EQ(out, -7.0);
    (void)Call(*runtime, *process, 52, Address(exponent), Address(base), Address(out));
    EXPECT_EQ(out, 1024.0);
}

TEST(CompiledRuntime, FaultsCarryTheMethodAndLineOfTheCallChain)
{
    // Version 41 code keeps its current frame in the slot the anchor names.
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    const uint32_t descriptor = 2;
    uint8_t frame[32] = {};
    const uint64_t descriptorAddress = reinterpret_cast<uint64_t>(&descriptor);
    std::memcpy(frame + kFrame_Descriptor, &descriptorAddress, 8);
    const int32_t line = -7;   // negative while a formula runs
    std::memcpy(frame + kFrame_Line, &line, 4);
    const uint64_t frameAddress = reinterpret_cast<uint64_t>(frame);
    std::memcpy(reinterpret_cast<void*>(process->GetGlobals()->fCallChain), &frameAddress, 8);
    std::vector<ovak::VCompiledFault> handled;
    process->SetFaultHandler([&handled](VCompiledProcess&, const ovak::VCompiledFault& f) { handled.push_back(f); });
    (void)Call(*runtime, *process, 18, 0);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].fError, -20011);
    EXPECT_EQ(handled[0].fMethodNumber, 2u);
    EXPECT_EQ(handled[0].fLine, 7);

    // Older code uses the process globals as its frame.
    CompiledBlocks older;
    older.fVersion = 40;
    auto oldRuntime = MakeRuntime(older);
    ASSERT_TRUE(oldRuntime);
    auto oldProcess = oldRuntime->NewProcess();
    oldProcess->GetGlobals()->fCallChain = descriptorAddress;
    oldProcess->GetGlobals()->fCurrentLine = 12;
    (void)Call(*oldRuntime, *oldProcess, 38, uint64_t(-1), 3, 9);
    ASSERT_EQ(oldProcess->GetFaults().size(), 1u);
    EXPECT_EQ(oldProcess->GetFaults()[0].fMethodNumber, 2u);
    EXPECT_EQ(oldProcess->GetFaults()[0].fLine, 12);
}

TEST(CompiledRuntime, ParsePositiveIntegerReadsDecimalDigitsAsASigned16BitNumber)
{
    const std::vector<std::pair<std::u16string, int16_t>> cases = {{u"123", 123},      {u"12a", 0},      {u"70000", 0},
                                                                   {u"40000", -25536}, {u"", 0},         {u"65536", 0},
                                                                   {u"65537", 0},      {u"32767", 32767}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ovak::ParsePositiveInteger(text.data(), text.data() + text.size()), value)
            << std::string(text.begin(), text.end());
}

// A Unicode text as compiled code holds it, released at the end.
struct crt_Text {
    ovak::VInlineString fText{};
    crt_Text() = default;
    explicit crt_Text(const std::u16string& inUnits)
    {
        EXPECT_TRUE(fText.InitWithUniChars(reinterpret_cast<const ovak::UniChar*>(inUnits.data()),
                                           ovak::VIndex(inUnits.size())));
    }
    ~crt_Text() { fText.ReleaseBuffer(); }
    crt_Text(const crt_Text&) = delete;
    crt_Text& operator=(const crt_Text&) = delete;
    uint64_t At() { return reinterpret_cast<uint64_t>(&fText); }
    std::u16string Units() const
    {
        return fText.fString == nullptr
                   ? std::u16string()
                   : std::u16string(reinterpret_cast<const char16_t*>(fText.fString), size_t(fText.fLength));
    }
    int32_t Count() const
    {
        return fText.fString == nullptr ? 0 : ovak::VStringBuffer::GetCount(fText.fString, fText.fMaxLength);
    }
};

TEST(CompiledRuntime, TextRoutinesAssignConcatenateAndMeasure)
{
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    EXPECT_STREQ(ovak::GetRoutineNameForSlot(7, true), "rt_AddTTT_unicode");

    // Concatenation: left (argument 5) then right (argument 3).
    crt_Text left(u"abc"), right(u"de"), result;
    EXPECT_EQ(Call(*runtime, *process, 7, right.At(), left.At(), result.At()), 0);
    EXPECT_EQ(result.Units(), u"abcde");
    EXPECT_EQ(result.Count(), 1);
    EXPECT_EQ(Call(*runtime, *process, 46, 0, result.At()), 5);
    EXPECT_EQ(Call(*runtime, *process, 44, 0, result.At()), 'a');

    // An empty side gives a share of the other; assignment shares too.
    crt_Text empty, shared;
    (void)Call(*runtime, *process, 7, empty.At(), left.At(), shared.At());
    EXPECT_EQ(shared.Units(), u"abc");
    // Read out first: the packed cell's pointer is not aligned.
    const auto sharedString = shared.fText.fString, leftString = left.fText.fString;
    EXPECT_EQ(sharedString, leftString);
    crt_Text copy;
    (void)Call(*runtime, *process, 4, right.At(), copy.At());
    EXPECT_EQ(testsupport::Unpacked(copy.fText.fString), testsupport::Unpacked(right.fText.fString));
    EXPECT_EQ(right.Count(), 2);

    // Appending to a shared text never changes the text it shares with.
    (void)Call(*runtime, *process, 7, right.At(), shared.At(), shared.At());
    EXPECT_EQ(shared.Units(), u"abcde");
    EXPECT_EQ(left.Units(), u"abc");

    // Appending to itself, and a text added to itself.
    crt_Text grow(u"x");
    // Appending keeps spare room: far fewer buffers than appends.
    int buffers = 0;
    for (int i = 0; i < 200; ++i) {
        const ovak::UniChar* before = grow.fText.fString;
        (void)Call(*runtime, *process, 7, right.At(), grow.At(), grow.At());
        buffers += grow.fText.fString != before ? 1 : 0;
    }
    EXPECT_LT(buffers, 20);
    EXPECT_EQ(Call(*runtime, *process, 46, 0, grow.At()), 401);
    EXPECT_EQ(grow.Units().substr(395), u"dedede");
    crt_Text twice(u"ab");
    (void)Call(*runtime, *process, 7, twice.At(), twice.At(), twice.At());
    EXPECT_EQ(twice.Units(), u"abab");
    // The right side as the result, in a buffer of its own with room.
    crt_Text tail(u"yz");
    (void)Call(*runtime, *process, 7, tail.At(), left.At(), tail.At());
    EXPECT_EQ(tail.Units(), u"abcyz");

    // Clearing and disposal drop the share.
    (void)Call(*runtime, *process, 48, 0, copy.At());
    EXPECT_EQ(testsupport::Unpacked(copy.fText.fString), nullptr);
    EXPECT_EQ(right.Count(), 1);
    EXPECT_EQ(Call(*runtime, *process, 46, 0, copy.At()), 0);
    EXPECT_EQ(Call(*runtime, *process, 44, 0, copy.At()), 0);
    (void)Call(*runtime, *process, 47, 0, shared.At());
    EXPECT_EQ(testsupport::Unpacked(shared.fText.fString), nullptr);
    EXPECT_TRUE(process->GetFaults().empty());
}

TEST(CompiledRuntime, CharacterOfATextChecksItsPosition)
{
    struct Case {
        const char* fWhat;
        bool fRangeChecking;
        int64_t fPosition;
        std::u16string fResult;
        int32_t fError;
    };
    const std::vector<Case> cases = {
        {"the first", true, 1, u"h", 0},
        {"the last", true, 5, u"o", 0},
        {"position 0", true, 0, u"", -20005},
        {"past the end", true, 6, u"", -20005},
        {"past the end, unchecked", false, 6, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        auto runtime = MakeRuntime(CompiledBlocks());
        ASSERT_TRUE(runtime);
        auto process = runtime->NewProcess();
        process->GetGlobals()->fRangeChecking = c.fRangeChecking ? 1 : 0;
        crt_Text text(u"hello"), result(u"old");
        (void)Call(*runtime, *process, 16, uint64_t(c.fPosition), text.At(), result.At());
        EXPECT_EQ(result.Units(), c.fResult);
        if (c.fError == 0) {
            EXPECT_TRUE(process->GetFaults().empty());
        } else {
            ASSERT_EQ(process->GetFaults().size(), 1u);
            EXPECT_EQ(process->GetFaults()[0].fError, c.fError);
        }
    }
    // The result may be the text itself.
    auto runtime = MakeRuntime(CompiledBlocks());
    auto process = runtime->NewProcess();
    crt_Text self(u"hello");
    (void)Call(*runtime, *process, 16, 2, self.At(), self.At());
    EXPECT_EQ(self.Units(), u"e");
}

TEST(CompiledRuntime, SettingACharacterChecksItsSourceAndPositionAndNeverChangesASharedBuffer)
{
    struct Case {
        const char* fWhat;
        bool fRangeChecking;
        int64_t fPosition;
        std::u16string fSource, fResult;
        int32_t fError;
    };
    const std::vector<Case> cases = {
        {"the first", true, 1, u"Jx", u"Jello", 0},          {"the last", true, 5, u"!", u"hell!", 0},
        {"position 0", true, 0, u"x", u"hello", -20005},     {"past the end", true, 6, u"x", u"hello", -20005},
        {"an empty source", true, 2, u"", u"hello", -20006}, {"past the end, unchecked", false, 6, u"x", u"hello", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        auto runtime = MakeRuntime(CompiledBlocks());
        ASSERT_TRUE(runtime);
        auto process = runtime->NewProcess();
        process->GetGlobals()->fRangeChecking = c.fRangeChecking ? 1 : 0;
        crt_Text target(u"hello"), source(c.fSource);
        (void)Call(*runtime, *process, 33, uint64_t(c.fPosition), source.At(), target.At());
        EXPECT_EQ(target.Units(), c.fResult);
        if (c.fError == 0) {
            EXPECT_TRUE(process->GetFaults().empty());
        } else {
            ASSERT_EQ(process->GetFaults().size(), 1u);
            EXPECT_EQ(process->GetFaults()[0].fError, c.fError);
        }
    }
    auto runtime = MakeRuntime(CompiledBlocks());
    auto process = runtime->NewProcess();
    EXPECT_STREQ(ovak::GetRoutineNameForSlot(33, true), "rt_SetChar_unicode");
    // A target sharing its buffer gets a copy of its own; one alone is
    // changed in place; the source may be the target itself.
    crt_Text original(u"abc"), shared, with(u"Z");
    (void)Call(*runtime, *process, 4, original.At(), shared.At());
    (void)Call(*runtime, *process, 33, 2, with.At(), shared.At());
    EXPECT_EQ(shared.Units(), u"aZc");
    EXPECT_EQ(original.Units(), u"abc");
    EXPECT_NE(testsupport::Unpacked(shared.fText.fString), testsupport::Unpacked(original.fText.fString));
    const ovak::UniChar* own = shared.fText.fString;
    (void)Call(*runtime, *process, 33, 3, shared.At(), shared.At());
    EXPECT_EQ(shared.Units(), u"aZa");
    EXPECT_EQ(testsupport::Unpacked(shared.fText.fString), own);
    EXPECT_TRUE(process->GetFaults().empty());
}

}   // namespace

namespace {

// A value cell in a frame of the test, at a negative offset from its base.
struct crt_Frame {
    alignas(16) std::array<uint8_t, 2048> fBytes{};
    uint8_t* Base() { return fBytes.data() + 1024; }
    champvar_template<256>* CellAt(int32_t inOffset)
    {
        return reinterpret_cast<champvar_template<256>*>(Base() + inOffset);
    }
};

}   // namespace

// The method exit's disposal list (its memory handles, then its value
// cells, by offset from the frame base) and the clearing of one cell.
TEST(CompiledRuntime, TheExitReleasesTheHandlesAndCellsOfItsList)
{
    auto runtime = MakeRuntime(CompiledBlocks());
    ASSERT_TRUE(runtime);
    auto process = runtime->NewProcess();
    EXPECT_STREQ(ovak::GetRoutineNameForSlot(23, true), "rt_DISPHDL");
    crt_Text text(u"kept");
    auto share = [&](champvar_template<256>& outCell) {
        std::memset(&outCell, 0, sizeof outCell);
        outCell.fKind = CV_StrUnicode;
        reinterpret_cast<ovak::VInlineString*>(outCell.fPayload)->FromString(text.fText);
    };
    crt_Frame frame;
    char** handle = nouvhandle(16);
    ASSERT_NE(handle, nullptr);
    std::memcpy(frame.Base() - 8, &handle, sizeof handle);
    share(*frame.CellAt(-400));
    share(*frame.CellAt(-700));
    EXPECT_EQ(text.Count(), 3);
    // One handle at -8 (and a null one at -16), then two cells.
    std::array<uint8_t, 2 + 8 + 2 + 8> list{};
    const int16_t two = 2;
    const int32_t offsets[4] = {-8, -16, -400, -700};
    std::memcpy(list.data(), &two, 2);
    std::memcpy(list.data() + 2, offsets, 8);
    std::memcpy(list.data() + 10, &two, 2);
    std::memcpy(list.data() + 12, offsets + 2, 8);

    // Just after a stack overflow of code without a call chain, nothing.
    process->GetGlobals()->fCurrentLine = -1;
    const uint64_t chain = process->GetGlobals()->fCallChain;
    process->GetGlobals()->fCallChain = 0;
    (void)Call(*runtime, *process, 23, reinterpret_cast<uint64_t>(frame.Base()),
               reinterpret_cast<uint64_t>(list.data()));
    EXPECT_EQ(text.Count(), 3);
    process->GetGlobals()->fCurrentLine = 0;
    process->GetGlobals()->fCallChain = chain;

    EXPECT_EQ(
        Call(*runtime, *process, 23, reinterpret_cast<uint64_t>(frame.Base()), reinterpret_cast<uint64_t>(list.data())),
        0);
    EXPECT_EQ(text.Count(), 1);
    char** left = nullptr;
    std::memcpy(&left, frame.Base() - 8, sizeof left);
    EXPECT_EQ(left, nullptr);

    // A cell cleared keeps its kind; a number owns nothing to clear.
    champvar_template<256> cell;
    share(cell);
    EXPECT_EQ(text.Count(), 2);
    EXPECT_EQ(Call(*runtime, *process, 31, 0, reinterpret_cast<uint64_t>(&cell)), 0);
    EXPECT_EQ(text.Count(), 1);
    EXPECT_EQ(cell.fKind, CV_StrUnicode);
    champvar_template<256> number{};
    number.fKind = CV_Long;
    number.fPayload[0] = 7;
    EXPECT_EQ(Call(*runtime, *process, 31, 0, reinterpret_cast<uint64_t>(&number)), 0);
    EXPECT_EQ(number.fKind, CV_Long);
    EXPECT_EQ(number.fPayload[0], 7);
    DisposeCV(&cell);
}

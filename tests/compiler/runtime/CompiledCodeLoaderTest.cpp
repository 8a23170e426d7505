// The loader of compiled code: a well-formed set of blocks loads with its
// fields read where the format puts them; each kind of damage refuses the
// whole code and names the block at fault; method code is mapped
// executable and never writable at the same time, relocated where it lies;
// and opening a database says in the log why it stays interpreted.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "compiler/runtime/detail/VCodeSegment.h"
#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "compiler/runtime/detail/VCompiledCodeOpening.h"
#include "platform/core/VLog.h"
#include "tests/compiler/support/CompiledBlocks.h"

namespace {

using namespace compiler_test;
using namespace z8c_block;
using ovak::VCompiledBlockSource_memory;
using ovak::VCompiledCodeImage;
using ovak::VCompiledCodeRefusal;

// Returned by value, so a caller can damage its copy without affecting the set another test or
// loop pass builds. The default argument gives the version 41 set most tests start from.
VCompiledBlockSource_memory WellFormed(const CompiledBlocks& inBlocks = CompiledBlocks())
{
    VCompiledBlockSource_memory source;
    inBlocks.Fill(source);
    return source;
}

// A gtest ASSERT can stand only in a function returning void, so this uses EXPECT. When the block
// is missing, the test is marked failed but goes on with whatever the read left in the buffer.
Bytes ReadFrom(const VCompiledBlockSource_memory& inSource, uint32_t inKind, int32_t inNumber)
{
    Bytes bytes;
    bool tooBig = false;
    EXPECT_TRUE(inSource.ReadBlock(inKind, inNumber, bytes, tooBig));
    return bytes;
}

TEST(CompiledCodeLoader, AWellFormedSetLoadsWithItsTables)
{
    VCompiledBlockSource_memory source = WellFormed();
    VCompiledCodeRefusal refusal;
    auto image = VCompiledCodeImage::Load(source, refusal);
    ASSERT_TRUE(image) << refusal.BlockName() << ": " << refusal.fReason;

    const ovak::VCompiledHeader& h = image->GetHeader();
    EXPECT_EQ(h.fRoutineSlots, 72u);
    EXPECT_EQ(h.fMethodCount, 2u);
    EXPECT_EQ(h.fVersion, 41u);
    EXPECT_TRUE(h.WithUnicodeText());
    EXPECT_TRUE(h.WithCallChain());
    // The two size fields default from their offsets.
    EXPECT_EQ(h.fProcessSize, 520u + kProcessGlobalsSize);
    EXPECT_EQ(h.fInterprocessSize, 520u + kHeaderSize);
    // The 72 routine slots and the 2 methods make 74 entries of 10 bytes each, 740 bytes in all,
    // which are added to the runtime offset of 520 and the header's size.
    EXPECT_EQ(h.RuntimeBlockSize(), 520u + 74u * 10 + kHeaderSize);

    EXPECT_EQ(image->GetMethodNumbers(), (std::vector<int32_t>{101, 102}));
    // Places count from 1 in the order of the method number table, so place 1 is method 101 and
    // place 2 is method 102. Places 0 and 3 lie outside the two methods and give a null pointer,
    // not a neighbour.
    const ovak::VCompiledMethodCode* first = image->GetMethod(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fID, 101);
    EXPECT_EQ(first->fCodeSize, 6u);
    // The first word goes with the length of the list: 1 comes with four words here, and the lists
    // further down that start with 0 have three. The damages that start with 9 or 40 supply three
    // words and so promise more than they hold.
    EXPECT_EQ(first->fInfo, (std::vector<uint16_t>{1, 0x0900, 0x0500, 0x0900}));
    EXPECT_EQ(image->GetMethodByID(102)->fRelocations, (std::vector<uint32_t>{1}));
    EXPECT_EQ(image->GetMethod(0), nullptr);
    EXPECT_EQ(image->GetMethod(3), nullptr);

    ASSERT_EQ(image->GetProcessVariables().size(), 1u);
    EXPECT_EQ(image->GetProcessVariables()[0].fName, "VCOUNT");
    // Storage is a signed offset from the process globals. The variables lie below them, so a
    // valid offset is negative.
    EXPECT_EQ(image->GetProcessVariables()[0].fStorage, -260);   // stored big-endian
    ASSERT_EQ(image->GetExports().size(), 1u);
    EXPECT_EQ(image->GetExports()[0].fName, "ALPHA");
    EXPECT_EQ(image->GetExports()[0].fSignature, (std::vector<uint16_t>{1, 0x0900, 0x0500, 0x0900}));
}

// One damage to a well-formed set, and the block and error it is refused with.
struct Damage {
    const char* fWhat;
    std::function<void(VCompiledBlockSource_memory&)> fDamage;
    const char* fBlock;
    // The error is 9 where the header's version or flags are not accepted, 6 for the other
    // damages, and 0 for the formula stream of 9 bytes, which is still refused with a reason.
    int32_t fError;
};

void Replace(VCompiledBlockSource_memory& ioSource, uint32_t inKind, int32_t inNumber,
             const std::function<void(Bytes&)>& inChange)
{
    // Works on a copy and puts the whole block back, so inChange may grow or shrink it. The block
    // has to exist already, because ReadFrom fails the test for a missing one.
    Bytes bytes = ReadFrom(ioSource, inKind, inNumber);
    inChange(bytes);
    ioSource.SetBlock(inKind, inNumber, bytes);
}

void SetHeaderWord(VCompiledBlockSource_memory& ioSource, uint32_t inOffset, uint32_t inValue)
{
    Replace(ioSource, kTablesKind, kTable_Header, [&](Bytes& b) { Put32(b, inOffset, inValue); });
}

TEST(CompiledCodeLoader, EachDamageRefusesTheCodeAndNamesItsBlock)
{
    // Several header cases sit right at a limit. The block is 92 bytes, so 91 and 93 are both
    // refused. A process size one byte short of its globals fails, and so does offset 516, which
    // leaves 4 when divided by 8 where 520 leaves nothing. The runtime offset 0xFFFFFFF0 tests for
    // wrapping: adding the 740 bytes of routine entries in 32 bits would give 724, a small size
    // that looks valid.
    const std::vector<Damage> damages = {
        {"no header", [](auto& s) { s.RemoveBlock(kTablesKind, 0); }, "IX64 0", 6},
        {"a header of 91 bytes", [](auto& s) { Replace(s, kTablesKind, 0, [](Bytes& b) { b.pop_back(); }); }, "IX64 0",
         6},
        {"a header of 93 bytes", [](auto& s) { Replace(s, kTablesKind, 0, [](Bytes& b) { b.push_back(0); }); },
         "IX64 0", 6},
        {"version 36", [](auto& s) { SetHeaderWord(s, kHeaderVersionOffset, 36); }, "IX64 0", 9},
        {"version 42", [](auto& s) { SetHeaderWord(s, kHeaderVersionOffset, 42 | kHeaderRangeCheckingBit); }, "IX64 0",
         9},
        {"the required flag clear", [](auto& s) { SetHeaderWord(s, kHeaderFlagsOffset, kFlag_UnicodeText); }, "IX64 0",
         9},
        {"54 routine slots", [](auto& s) { SetHeaderWord(s, kHeaderRoutineSlotsOffset, 54); }, "IX64 0", 6},
        // Code compiled against routines this runtime does not have would
        // call through an empty entry of the routine table.
        {"routines past the runtime's table", [](auto& s) { SetHeaderWord(s, kHeaderRoutineSlotsOffset, 80); },
         "IX64 0", 6},
        {"a process block smaller than its globals",
         [](auto& s) { SetHeaderWord(s, kHeaderProcessSizeOffset, 520 + kProcessGlobalsSize - 1); }, "IX64 0", 6},
        {"process globals off an 8-byte boundary", [](auto& s) { SetHeaderWord(s, kHeaderProcessOffsetOffset, 516); },
         "IX64 0", 6},
        {"a runtime offset near 4 GB", [](auto& s) { SetHeaderWord(s, kHeaderRuntimeOffsetOffset, 0xFFFFFFF0u); },
         "IX64 0", 6},
        {"no method number table", [](auto& s) { s.RemoveBlock(kTablesKind, kTable_MethodNumbers); }, "IX64 -11", 6},
        {"a method count above its table", [](auto& s) { SetHeaderWord(s, kHeaderMethodCountOffset, 3); }, "IX64 -11",
         6},
        {"a method number naming no block", [](auto& s) { s.RemoveBlock(kMethodKind, 102); }, "MX64 102", 6},
        {"a truncated method block", [](auto& s) { Replace(s, kMethodKind, 101, [](Bytes& b) { b.resize(5); }); },
         "MX64 101", 6},
        {"a relocation past the code",
         [](auto& s) {
             // Method 102 loads with relocation 1, so it is the place and not the presence of a
             // relocation that is refused. Mapping would otherwise write an address beyond the 11
             // bytes of code.
             s.SetBlock(kMethodKind, 102, MethodBlock({0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xC3}, {0, 5, 5}, {3}));
         },
         "MX64 102", 6},
        {"a relocation count past the block",
         [](auto& s) {
             // The block's last four bytes carry the relocation count in the upper half and the
             // relocation state in the lower. A count of 0x7FFF is 32767 relocations, far more
             // than this small block can hold, so the count has to be checked against the block's
             // size before entries are read.
             Replace(s, kMethodKind, 101, [](Bytes& b) { Put32(b, b.size() - 4, 0x7FFF0000u | kTrailer_Unrelocated); });
         },
         "MX64 101", 6},
        {"information words past their place",
         [](auto& s) {
             s.SetBlock(kMethodKind, 101, MethodBlock({0xC3}, {40, 0x0900, 0x0500}));
         },
         "MX64 101", 6},
        {"an information link pointing forward",
         [](auto& s) {
             Replace(s, kMethodKind, 101, [](Bytes& b) {
                 // The two bytes just ahead of the four-byte trailer are the link to the
                 // information words, low byte first. A value of 2 makes it point towards the
                 // block's end instead of back to words already passed.
                 b[b.size() - 6] = 2;
                 b[b.size() - 5] = 0;
             });
         },
         "MX64 101", 6},
        {"code already relocated by another run",
         [](auto& s) {
             // What is refused here is the trailer's state. Relocated code holds addresses of the
             // run that wrote it, and relocating it again would add a second address to them.
             s.SetBlock(kMethodKind, 101, MethodBlock({0xC3}, {0, 5, 5}, {}, kTrailer_Relocated));
         },
         "MX64 101", 6},
        {"a missing export table", [](auto& s) { s.RemoveBlock(kTablesKind, kTable_Exports); }, "IX64 -6", 6},
        {"an export naming a routine past the table",
         [](auto& s) {
             // Routine numbers start at 0 and cover the 72 runtime slots and the 2 methods, so 73
             // is the last valid one and 74 the first refused.
             s.SetBlock(kTablesKind, kTable_Exports, LinkTable({{0, 74, "ALPHA", {0, 5, 5}}}));
         },
         "IX64 -6", 6},
        {"a link table whose counts pass its size",
         [](auto& s) { Replace(s, kTablesKind, kTable_Exports, [](Bytes& b) { Put32(b, 0, 1000); }); }, "IX64 -6", 6},
        {"a signature past the signature words",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_Exports, LinkTable({{0, 72, "ALPHA", {9, 5, 5}}}));
         },
         "IX64 -6", 6},
        {"an import filling a place past the link map",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_Imports, LinkTable({{0, 4, "BETA", {0, 5, 5}}}));
         },
         "IX64 -5", 6},
        {"an import of a component that is not listed",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_Imports, LinkTable({{3, 0, "BETA", {0, 5, 5}}}));
         },
         "IX64 -5", 6},
        {"a component name past its pool",
         [](auto& s) {
             Replace(s, kTablesKind, kTable_Components, [](Bytes& b) {
                 // The pool is one length byte and three letters, 4 bytes, so a length of 200 runs
                 // far beyond the block's end.
                 b = ComponentTable({{1, "LIB"}});
                 b.back() = 'X';
                 b[16] = 200;   // the name's length byte
             });
         },
         "IX64 -7", 6},
        {"a variable stored after the globals",
         [](auto& s) {
             // This case and the next two try the edges of the room below the globals, 520 bytes
             // in the well-formed set. Offset 8 is above it, -780 starts 260 bytes too low, and
             // -100 starts inside it but too close to 0 for a whole cell. Both ends of a cell
             // therefore need checking.
             s.SetBlock(kTablesKind, kTable_ProcessVariables, VariableTable({{"VCOUNT", 8, 9}}));
         },
         "IX64 -2", 6},
        {"a variable stored before its block",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_ProcessVariables, VariableTable({{"VCOUNT", -780, 9}}));
         },
         "IX64 -2", 6},
        {"a variable cell overlapping the globals",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_ProcessVariables, VariableTable({{"VCOUNT", -100, 9}}));
         },
         "IX64 -2", 6},
        {"a variable name past its pool",
         [](auto& s) { Replace(s, kTablesKind, kTable_InterprocessVariables, [](Bytes& b) { Put32(b, 0, 50); }); },
         "IX64 -1", 6},
        {"a declared variable without its table",
         [](auto& s) { s.RemoveBlock(kTablesKind, kTable_InterprocessVariables); }, "IX64 -1", 6},
        {"a constant slot past the interprocess variables",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_InterprocessImage, Bytes(520, 0));
             Bytes slots;
             Append32(slots, 300);
             s.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
         },
         "IX64 -4", 6},
        {"a text constant past the string pool",
         [](auto& s) {
             // The constant asks for units 2 to 5 of the pool. Eight bytes make four units of two
             // bytes, 0 to 3, so the text starts inside the pool and ends outside it. Checking the
             // start alone would let it through.
             Bytes image(520, 0);
             image[0] = 33;
             Put32(image, 2, 4);    // length
             Put32(image, 18, 2);   // first unit
             s.SetBlock(kTablesKind, kTable_InterprocessImage, image);
             Bytes slots;
             Append32(slots, 0);
             s.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
             s.SetBlock(kTablesKind, kTable_StringPool, Bytes(8, 'a'));
         },
         "IX64 -4", 6},
        // The interprocess variable <>TOTAL's cell is the image's first one.
        {"an interprocess array whose cell holds an array of another kind",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_InterprocessVariables, VariableTable({{"<>TOTAL", -520, 16}}));
             Bytes image(520, 0);
             image[0] = 34;
             s.SetBlock(kTablesKind, kTable_InterprocessImage, image);
             Bytes slots;
             Append32(slots, 100);
             s.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
         },
         "IX64 -3", 6},
        {"a real variable whose cell holds an array",
         [](auto& s) {
             Bytes image(520, 0);
             image[0] = 14;
             s.SetBlock(kTablesKind, kTable_InterprocessImage, image);
             Bytes slots;
             Append32(slots, 100);
             s.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
         },
         "IX64 -3", 6},
        {"an interprocess array holding elements from the file",
         [](auto& s) {
             s.SetBlock(kTablesKind, kTable_InterprocessVariables, VariableTable({{"<>TOTAL", -520, 16}}));
             // The cell's kind matches the declaration, so the count and the handle are what is
             // refused. A handle read from a file belongs to the run that wrote it and means
             // nothing in this process.
             Bytes image(520, 0);
             image[0] = 16;
             Put32(image, 2, 3);         // count
             Put32(image, 6, 0x1000u);   // the elements' handle
             s.SetBlock(kTablesKind, kTable_InterprocessImage, image);
             Bytes slots;
             Append32(slots, 100);
             s.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
         },
         "IX64 -3", 6},
        {"a formula stream of 9 bytes", [](auto& s) { s.SetBlock(kTablesKind, kTable_Formulas, Bytes(9, 1)); },
         "IX64 -10", 0},
        {"a plug-in name past the list",
         [](auto& s) {
             Bytes list;
             Append32(list, 1);
             Append32(list, 15000);
             list.push_back(0);
             Append16(list, 40);
             s.SetBlock(kTablesKind, kTable_Plugins, list);
         },
         "IX64 -9", 6},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.fWhat);
        // Built anew for each case, so damages do not add up and the block named is the one this
        // case damaged.
        VCompiledBlockSource_memory source = WellFormed();
        d.fDamage(source);
        VCompiledCodeRefusal refusal;
        EXPECT_FALSE(VCompiledCodeImage::Load(source, refusal));
        EXPECT_EQ(refusal.BlockName(), d.fBlock) << refusal.fReason;
        EXPECT_EQ(refusal.fLinkError, d.fError) << refusal.fReason;
        EXPECT_FALSE(refusal.fReason.empty());
    }
}

// An interprocess array's cell that the image leaves empty, or of its own
// kind and empty, is the code's to fill: the code loads.
TEST(CompiledCodeLoader, AnEmptyArrayCellOfItsOwnKindLoads)
{
    // Kinds 0 and 5 count as a cell left empty, and 16 is the kind the variable is declared with.
    // Count and handle stay zero in all three, which sets them apart from the refused cell with 3
    // elements.
    for (uint8_t kind : {uint8_t(0), uint8_t(5), uint8_t(16)}) {
        SCOPED_TRACE(int(kind));
        VCompiledBlockSource_memory source = WellFormed();
        source.SetBlock(kTablesKind, kTable_InterprocessVariables, VariableTable({{"<>TOTAL", -520, 16}}));
        Bytes image(520, 0);
        image[0] = kind;
        image[1] = 1;   // its header flag: not one of the array's words
        source.SetBlock(kTablesKind, kTable_InterprocessImage, image);
        Bytes slots;
        Append32(slots, 100);
        source.SetBlock(kTablesKind, kTable_ConstantSlots, slots);
        VCompiledCodeRefusal refusal;
        EXPECT_TRUE(VCompiledCodeImage::Load(source, refusal)) << refusal.fReason;
    }
}

// An empty string pool is a pool of no texts (its copy of no bytes was
// undefined behaviour).
TEST(CompiledCodeLoader, AnEmptyStringPoolLoads)
{
    VCompiledBlockSource_memory source = WellFormed();
    source.SetBlock(kTablesKind, kTable_StringPool, Bytes());
    VCompiledCodeRefusal refusal;
    EXPECT_TRUE(VCompiledCodeImage::Load(source, refusal)) << refusal.fReason;
}

// Every shortened form of every block is refused or read within its bytes
// (the sanitizer build catches a read past the end).
TEST(CompiledCodeLoader, EveryTruncationOfEveryBlockIsHandled)
{
    const VCompiledBlockSource_memory reference = WellFormed();
    const std::vector<std::pair<uint32_t, int32_t>> blocks = {
        {kTablesKind, 0},  {kTablesKind, -1},  {kTablesKind, -2},  {kTablesKind, -5}, {kTablesKind, -6},
        {kTablesKind, -7}, {kTablesKind, -11}, {kMethodKind, 101}, {kMethodKind, 102}};
    for (const auto& [kind, number] : blocks) {
        const Bytes whole = ReadFrom(reference, kind, number);
        // Starts at length 0, a block that is present but empty, and stops one byte short of the
        // whole. The 92-byte header thus gives 92 shortened forms, from 0 to 91 bytes.
        for (size_t length = 0; length < whole.size(); ++length) {
            VCompiledBlockSource_memory source = WellFormed();
            source.SetBlock(kind, number, Bytes(whole.begin(), whole.begin() + long(length)));
            VCompiledCodeRefusal refusal;
            // A shortened block may still make a usable set, so loading is not itself a failure.
            // What is asked is that a refusal gives its reason.
            if (!VCompiledCodeImage::Load(source, refusal)) {
                EXPECT_FALSE(refusal.fReason.empty());
            }
        }
    }
}

TEST(CompiledCodeLoader, OlderVersionsReadTheirOwnForms)
{
    CompiledBlocks blocks;
    blocks.fVersion = 38;
    VCompiledBlockSource_memory source = WellFormed(blocks);
    // Before 39 a variable is a 40-byte record with its name inside.
    auto record = [](const std::string& inName, int32_t inStorage, uint8_t inKind) {
        Bytes r(40, 0);
        r[0] = uint8_t(inName.size());
        std::memcpy(r.data() + 1, inName.data(), inName.size());
        // Writes the high byte first: -260 is 0xFFFFFEFC, so bytes 32 to 35 become FF, FF, FE and
        // FC.
        for (int i = 0; i < 4; ++i)
            r[32 + i] = uint8_t(uint32_t(inStorage) >> (24 - 8 * i));
        r[36] = inKind;
        return r;
    };
    source.SetBlock(kTablesKind, kTable_ProcessVariables, record("VCOUNT", -260, 9));
    source.SetBlock(kTablesKind, kTable_InterprocessVariables, record("<>TOTAL", -520, 1));
    // Version 38 follows each component's name with its routine slot count.
    Bytes components = ComponentTable({{1, "LIB"}});
    components.push_back(72);
    // The pool's size grows with the added byte: one length byte, three letters and one slot count
    // make 5. Left at 4, the slot count would fall outside the pool.
    Put32(components, 4, 5);
    source.SetBlock(kTablesKind, kTable_Components, components);

    VCompiledCodeRefusal refusal;
    auto image = VCompiledCodeImage::Load(source, refusal);
    ASSERT_TRUE(image) << refusal.BlockName() << ": " << refusal.fReason;
    EXPECT_FALSE(image->GetHeader().WithLongNames());
    EXPECT_EQ(image->GetProcessVariables().at(0).fName, "VCOUNT");
    EXPECT_EQ(image->GetProcessVariables().at(0).fStorage, -260);
    EXPECT_EQ(image->GetComponents().at(0).fRoutineSlots, 72);
}

// The protection of the page holding an address, from the process's map.
std::string ProtectionOf(const void* inAddress)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto at = reinterpret_cast<uintptr_t>(inAddress);
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &from, &to, perms) == 3 && at >= from && at < to)
            return perms;
    }
    return "";
}

TEST(CompiledCodeLoader, MethodCodeRunsFromMemoryThatIsNeverWritableAndExecutable)
{
    VCompiledBlockSource_memory source = WellFormed();
    VCompiledCodeRefusal refusal;
    auto image = VCompiledCodeImage::Load(source, refusal);
    ASSERT_TRUE(image);

    std::string reason;
    auto plain = ovak::VCodeSegment::Map(*image->GetMethodByID(101), reason);
    ASSERT_TRUE(plain) << reason;
    EXPECT_EQ(ProtectionOf(plain->GetCode()).substr(0, 3), "r-x");
    // Calls the mapped bytes as a function without arguments. The segment stays in a variable
    // during the call, as the code must remain mapped while it runs.
    EXPECT_EQ(reinterpret_cast<int (*)()>(const_cast<uint8_t*>(plain->GetCode()))(), 42);

    // The relocated constant becomes its offset from the instruction plus
    // the address the code now lies at.
    auto relocated = ovak::VCodeSegment::Map(*image->GetMethodByID(102), reason);
    ASSERT_TRUE(relocated) << reason;
    const auto value = reinterpret_cast<uintptr_t (*)()>(const_cast<uint8_t*>(relocated->GetCode()))();
    EXPECT_EQ(value, reinterpret_cast<uintptr_t>(relocated->GetCode()) + 10);
    // The checked block is left as it was.
    EXPECT_EQ(image->GetMethodByID(102)->fBlock[2], 10);
}

// The application log while a test runs.
class LogCapture {
public:
    // The getter is a lambda without captures, so it finds the logger through the static member.
    // Two captures alive at once would share that member, and the first to be destroyed would take
    // the logger from the other.
    LogCapture()
    {
        sLogger = ovak::AdoptRef(new ovak::VLogger());
        fOutput = ovak::AdoptRef(new ovak::VCaptureLogOutput());
        sLogger->AddOutput(fOutput.Get());
        ovak::SetApplicationLoggerGetter([]() -> ovak::ILogger* { return sLogger.Get(); });
    }
    ~LogCapture()
    {
        // The getter goes first, so that no log call can ask for a logger that has already been
        // released.
        ovak::SetApplicationLoggerGetter(nullptr);
        sLogger = nullptr;
    }
    std::vector<std::string> Lines() const { return fOutput->GetLines(); }

private:
    static inline ovak::VRefPtr<ovak::VLogger> sLogger;
    ovak::VRefPtr<ovak::VCaptureLogOutput> fOutput;
};

TEST(CompiledCodeOpening, CodeThatCannotBeUsedLeavesTheDatabaseInterpretedAndSaysWhy)
{
    struct Case {
        const char* fWhat;
        std::function<void(VCompiledBlockSource_memory&)> fChange;
        // Passed to the check as the answer to whether the code still matches its methods. When it
        // is false, even intact blocks give kStale and no image.
        bool fUpToDate;
        ovak::ECompiledCodeVerdict fVerdict;
        const char* fLogged;
    };
    // A missing header means there is no compiled code at all and gives kAbsent, while a missing
    // method block under a present header means damaged code and gives kRefused.
    const std::vector<Case> cases = {
        {"absent", [](auto& s) { s.RemoveBlock(kTablesKind, 0); }, true, ovak::ECompiledCodeVerdict::kAbsent,
         "\"IX64 0\" is missing"},
        {"stale", [](auto&) {}, false, ovak::ECompiledCodeVerdict::kStale, "is stale"},
        {"refused", [](auto& s) { s.RemoveBlock(kMethodKind, 101); }, true, ovak::ECompiledCodeVerdict::kRefused,
         "block \"MX64 101\": the block is missing (error 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // Made inside the loop so that every case begins with no lines, which the check for
        // exactly one line depends on.
        LogCapture log;
        VCompiledBlockSource_memory source = WellFormed();
        c.fChange(source);
        ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(source, c.fUpToDate, "Sample");
        EXPECT_FALSE(opening.fImage);
        EXPECT_EQ(opening.fVerdict, c.fVerdict);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.fLogged), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("Sample"), std::string::npos);
        EXPECT_NE(log.Lines()[0].find("opens interpreted"), std::string::npos);
    }

    LogCapture log;
    VCompiledBlockSource_memory source = WellFormed();
    ovak::VCompiledCodeOpening opening = ovak::CheckCompiledCodeForOpening(source, true, "Sample");
    EXPECT_TRUE(opening.fImage);
    // Success is silent: the verdict stays kNone and nothing is logged, so a log line is a sign
    // that the code was not used.
    EXPECT_EQ(opening.fVerdict, ovak::ECompiledCodeVerdict::kNone);
    EXPECT_TRUE(log.Lines().empty());
}

}   // namespace

// The two blocks that compiled code addresses directly: the runtime globals
// of a database's compiled code (a copy of the executable header, then the
// routine table and the entry states) and the process globals of one
// process. Their offsets are a binary interface with the code the compiler
// library writes, like the offsets of a file header: each is pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/sdk/Z8CCodeBlock.h"

#pragma pack(push, 1)
// The executable header as the runtime globals hold it.
struct tExecutableHeader {
    uint32_t fRoutineSlots;
    uint32_t fMethodCount;
    uint32_t fUnused8;
    uint32_t fProcessVariableCount;
    uint32_t fProcessSize;
    uint32_t fProcessOffset;
    uint64_t fProcessVarInfo;
    uint32_t fInterprocessVariableCount;
    uint32_t fInterprocessSize;
    uint32_t fRuntimeOffset;
    uint64_t fInterprocessVarInfo;
    uint64_t fRoutineTable;
    uint64_t fEntryStates;
    uint64_t fLinkedGlobals;
    uint32_t fVersion;
    uint32_t fFlags;
    uint64_t fMethodLinkMap;
};

// The runtime globals: the header, then (at +92) the routine table.
struct tRtGlobals {
    tExecutableHeader fHeader;
    uint64_t fRoutines[1];   // routine slots, then one entry per method
};

// The process globals of one process.
struct tProcessGlobals {
    uint64_t fContext;
    uint64_t fCallChain;
    int32_t fCurrentLine;
    uint8_t fReserved20[4];
    uint64_t fConditionChain;
    uint8_t fAbort;
    uint8_t fRangeChecking;
    uint8_t fAssertions;
    uint8_t fDebugLog;
    uint8_t fFaulted;
    uint8_t fReserved37[7];
    uint64_t fLinkedProcessGlobals;
    uint64_t fStackStart;
    uint64_t fStackLimit;
};
#pragma pack(pop)

static_assert(sizeof(tExecutableHeader) == z8c_block::kHeaderSize);
static_assert(offsetof(tExecutableHeader, fRoutineSlots) == z8c_block::kHeaderRoutineSlotsOffset);
static_assert(offsetof(tExecutableHeader, fMethodCount) == z8c_block::kHeaderMethodCountOffset);
static_assert(offsetof(tExecutableHeader, fProcessVariableCount) == z8c_block::kHeaderProcessVariableCountOffset);
static_assert(offsetof(tExecutableHeader, fProcessSize) == z8c_block::kHeaderProcessSizeOffset);
static_assert(offsetof(tExecutableHeader, fProcessOffset) == z8c_block::kHeaderProcessOffsetOffset);
static_assert(offsetof(tExecutableHeader, fProcessVarInfo) == z8c_block::kHeaderProcessVarInfoOffset);
static_assert(offsetof(tExecutableHeader, fInterprocessVariableCount) ==
              z8c_block::kHeaderInterprocessVariableCountOffset);
static_assert(offsetof(tExecutableHeader, fInterprocessSize) == z8c_block::kHeaderInterprocessSizeOffset);
static_assert(offsetof(tExecutableHeader, fRuntimeOffset) == z8c_block::kHeaderRuntimeOffsetOffset);
static_assert(offsetof(tExecutableHeader, fInterprocessVarInfo) == z8c_block::kHeaderInterprocessVarInfoOffset);
static_assert(offsetof(tExecutableHeader, fRoutineTable) == z8c_block::kHeaderRoutineTableOffset);
static_assert(offsetof(tExecutableHeader, fEntryStates) == z8c_block::kHeaderEntryStatesOffset);
static_assert(offsetof(tExecutableHeader, fLinkedGlobals) == z8c_block::kHeaderLinkedGlobalsOffset);
static_assert(offsetof(tExecutableHeader, fVersion) == z8c_block::kHeaderVersionOffset);
static_assert(offsetof(tExecutableHeader, fFlags) == z8c_block::kHeaderFlagsOffset);
static_assert(offsetof(tExecutableHeader, fMethodLinkMap) == z8c_block::kHeaderMethodLinkMapOffset);
static_assert(offsetof(tRtGlobals, fRoutines) == z8c_block::kRG_RoutineTable);

static_assert(sizeof(tProcessGlobals) == z8c_block::kProcessGlobalsSize);
static_assert(offsetof(tProcessGlobals, fContext) == z8c_block::kPG_Context);
static_assert(offsetof(tProcessGlobals, fCallChain) == z8c_block::kPG_CallChain);
static_assert(offsetof(tProcessGlobals, fCurrentLine) == z8c_block::kPG_CurrentLine);
static_assert(offsetof(tProcessGlobals, fConditionChain) == z8c_block::kPG_ConditionChain);
static_assert(offsetof(tProcessGlobals, fAbort) == z8c_block::kPG_Abort);
static_assert(offsetof(tProcessGlobals, fFaulted) == z8c_block::kPG_Faulted);
static_assert(offsetof(tProcessGlobals, fRangeChecking) == z8c_block::kPG_RangeChecking);
static_assert(offsetof(tProcessGlobals, fAssertions) == z8c_block::kPG_Assertions);
static_assert(offsetof(tProcessGlobals, fDebugLog) == z8c_block::kPG_DebugLog);
static_assert(offsetof(tProcessGlobals, fLinkedProcessGlobals) == z8c_block::kPG_LinkedProcessGlobals);
static_assert(offsetof(tProcessGlobals, fStackStart) == z8c_block::kPG_StackStart);
static_assert(offsetof(tProcessGlobals, fStackLimit) == z8c_block::kPG_StackLimit);

// The frame record that code of version 41 and later keeps in its call
// chain: the compiled descriptor of the running method and its line (the
// absolute value is the line number).
constexpr uint32_t kFrame_Descriptor = 8;
constexpr uint32_t kFrame_Line = 24;

// Calls into compiled code. Each keeps the host's callee-saved registers
// (rbx, rbp, r12 to r15) across the call and calls with the stack aligned
// to 16 bytes. The method entry receives the runtime globals, the process
// globals and its entry number (as arguments 3 and 4); its stack
// parameters, after the return address, are the parameter count and then
// the addresses of the result cell and of parameters 1 to count. The
// caller removes them. The code may change every register, callee-saved
// ones included; it returns with the stack pointer as it was at the call
// and leaves its count word as it found it (the trampoline reads it back to
// take the parameters off).
extern "C" {
// Calls entry inEntry with a count of 0 and a null result address.
int64_t CallAsmPart(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inEntry);
// Calls entry inEntry with inCount and the inCount + 1 words that end at
// inLast (in memory order: the result address, then the parameters).
int64_t CallAsmPart2(tRtGlobals* inRt, tProcessGlobals* inPg, uint64_t inEntry, uint64_t inCount,
                     const uint64_t* inLast);
// Calls a compiled formula at inRoutine with inData in the frame-pointer
// register; gives what the routine returns (its value cell).
int64_t CallAsmPart3(tRtGlobals* inRt, tProcessGlobals* inPg, void* inData, const void* inRoutine);
// The entry of a method that is not loaded yet: loads it, puts it in the
// table and continues into it with the arguments it was called with.
void MyLoadSeg();
// Where a method whose frame the debug log opened returns: closes the
// frame and goes on where the method was to return.
void CompiledLoggedReturn();
}

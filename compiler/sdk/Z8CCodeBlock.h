// The compiled-code blocks that a compiler library writes (SetResource) and
// the runtime of compiled code reads: their kinds, their numbers, the
// executable header of block "IX64" 0 and the trailer of a method's code
// block "MX64". One description for both sides: readers and writers use
// these names, never bare offsets. Every integer is in the machine's byte
// order unless a name says big-endian. Standalone like Z8CInterface.h.
#pragma once

#include <cstdint>

namespace z8c_block {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

// Tables of the compiled code, numbered 0 (the header) down to -11.
constexpr uint32_t kTablesKind = FourCC('I', 'X', '6', '4');
// The machine code of one method, numbered by the method's identifier.
constexpr uint32_t kMethodKind = FourCC('M', 'X', '6', '4');

// The numbers of the "IX64" tables.
enum ETable : int32_t {
    kTable_Header = 0,
    kTable_InterprocessVariables = -1,
    kTable_ProcessVariables = -2,
    kTable_InterprocessImage = -3,
    kTable_ConstantSlots = -4,
    kTable_Imports = -5,
    kTable_Exports = -6,
    kTable_Components = -7,
    kTable_StringPool = -8,
    kTable_Plugins = -9,
    kTable_Formulas = -10,
    kTable_MethodNumbers = -11,
};

// Block "IX64" 0.
constexpr uint32_t kHeaderSize = 92;
constexpr uint32_t kHeaderFirstWordOffset = 0;   // routine slot count
constexpr uint32_t kHeaderRoutineSlotsOffset = 0;
constexpr uint32_t kHeaderMethodCountOffset = 4;
constexpr uint32_t kHeaderProcessVariableCountOffset = 12;
constexpr uint32_t kHeaderProcessSizeOffset = 16;   // 0: process offset + kProcessGlobalsSize
constexpr uint32_t kHeaderProcessOffsetOffset = 20;
constexpr uint32_t kHeaderProcessVarInfoOffset = 24;   // 64 bits, filled at load
constexpr uint32_t kHeaderInterprocessVariableCountOffset = 32;
constexpr uint32_t kHeaderInterprocessSizeOffset = 36;   // 0: runtime offset + kHeaderSize
constexpr uint32_t kHeaderRuntimeOffsetOffset = 40;
constexpr uint32_t kHeaderInterprocessVarInfoOffset = 44;   // 64 bits, filled at load
constexpr uint32_t kHeaderRoutineTableOffset = 52;          // 64 bits, filled at load
constexpr uint32_t kHeaderEntryStatesOffset = 60;           // 64 bits, filled at load
constexpr uint32_t kHeaderLinkedGlobalsOffset = 68;         // 64 bits, filled at link
constexpr uint32_t kHeaderVersionOffset = 76;               // bits 0-30 the version, bit 31 range checking
constexpr uint32_t kHeaderFlagsOffset = 80;
constexpr uint32_t kHeaderMethodLinkMapOffset = 84;   // 64 bits, filled at link
constexpr uint32_t kHeaderRangeCheckingBit = 0x80000000u;

constexpr uint32_t kFlag_UnicodeText = 1u << 0;
constexpr uint32_t kFlag_MethodDescriptors = 1u << 1;
constexpr uint32_t kFlag_Required = 1u << 2;   // a header without it is refused
// The methods open their frame for the debug log when the runtime's stack
// check gives 2 (kPG_DebugLog); code without it is never asked to.
constexpr uint32_t kFlag_LogFrames = 1u << 3;

// The format versions a runtime accepts.
constexpr uint32_t kOldestVersion = 37;
constexpr uint32_t kNewestVersion = 41;
// The routine slots the runtime always fills (0 to 54).
constexpr uint32_t kLeastRoutineSlots = 55;
// The slots of the routine table, as the runtime fills them.
constexpr uint32_t kRoutineSlotCount = 72;

// The routine slots generated code calls: the routine of slot s is the
// 64-bit address at kRG_RoutineTable + 8 * s of the runtime globals. Every
// routine takes the runtime globals, the process globals, a third
// argument, the process globals again, a fifth and a sixth.
enum ERoutineSlot : uint32_t {
    // A language command: its number third, its parameter count fifth, the
    // addresses of its result cell and parameter cells sixth.
    kSlot_Command = 0,
    // Two reals compared with the database's tolerance.
    kSlot_RealCompare = 1,
    kSlot_AssignText = 4,
    kSlot_JoinTexts = 7,
    kSlot_CharacterOfText = 16,
    // The method's exit: the value cells of a disposal list released.
    kSlot_Disposal = 23,
    // A value cell cleared: the value it owns released, its kind kept.
    kSlot_DisposeValue = 31,
    // A character of a text replaced by the first of another.
    kSlot_SetCharacter = 33,
    kSlot_StackCheck = 40,
    // The code of a text's first character, and a text's length.
    kSlot_FirstCode = 44,
    kSlot_TextLength = 46,
    kSlot_DisposeText = 47,
    // A text emptied (its buffer released).
    kSlot_ClearText = 48,
    // A number converted, of the kind of ENumericConversion.
    kSlot_NumericConversion = 53,
    // The special operations, of ESpecialSelector: the selector third,
    // the address of four operand words fifth (word 0 most often the
    // result cell), a sixth argument some of them read.
    kSlot_SpecialOperation = 54,
    // An object's reference copied into a cell (the cell's previous value
    // released).
    kSlot_CopyObject = 55,
    // An object's member read into a cell (whose kind before the call
    // names the kind the code reads it as), and set from one.
    kSlot_GetMember = 69,
    kSlot_SetMember = 70,
};

// The conversions of kSlot_NumericConversion (an integer is 16 bits, a
// longint 32).
enum ENumericConversion : uint32_t {
    kConversion_LongintToReal = 1,
    kConversion_RealToLongint = 2,
    kConversion_IntegerToReal = 3,
    kConversion_RealToInteger = 4,
    kConversion_Negate = 5,
};

// The selectors of kSlot_SpecialOperation. "A result cell" is one whose
// second byte holds, before the call, the kind the code reads its value as.
enum ESpecialSelector : uint32_t {
    // A field of the current record, by its token, read into a result
    // cell, and stored from a value cell.
    kSpecial_ReadField = 2049,
    kSpecial_StoreField = 2050,
    // The language's operator (the byte of word 3) applied to the cells of
    // words 1 and 2 into the cell of word 0.
    kSpecial_AnyOperator = 2060,
    // The language's error of the number in word 1 raised at the code's
    // line.
    kSpecial_RaiseError = 2061,
    // The interpreted code's own variables, by name: read (their value, an
    // element of their array, their array's count) into a result cell, and
    // assigned from a value cell.
    kSpecial_ReadVariable = 2067,
    kSpecial_AssignVariable = 2068,
    // Pointers to the interpreted code's variables: read through, assigned
    // through, made (to a variable, to a field).
    kSpecial_ReadThrough = 2069,
    kSpecial_AssignThrough = 2070,
    kSpecial_MakePointer = 2071,
    // A value cell of the code taken as the kind in the result cell's
    // second byte.
    kSpecial_TakeValue = 2072,
    // For each: an iterator made into an object cell, and its next item
    // given into a cell of any kind (a Boolean cell saying whether it came).
    kSpecial_MakeIterator = 2073,
    kSpecial_NextItem = 2074,
    // The interpreter's frame of a method whose locals pointers point to,
    // opened at entry and closed on the way out.
    kSpecial_OpenLocals = 2075,
    kSpecial_CloseLocals = 2076,
    kSpecial_MakeFieldPointer = 2077,
    // A value cell redefined as a kind (word 2), as a declaration
    // redefines a parameter.
    kSpecial_Redefine = 2078,
    // The character of an element of a variable's array assigned: as
    // kSpecial_AssignVariable for an element, with the cell of the position
    // in the sixth argument.
    kSpecial_AssignElementCharacter = 2079,
    // The character of the value cell of word 1 at the position in the
    // longint cell of word 2 replaced by the first character of word 3's
    // value, as the interpreter assigns v[[i]]:=value to a cell of any kind.
    kSpecial_AssignCellCharacter = 2080,
    // A For's counter of any kind: its start assigned from the number cell
    // of word 3 into the cell of word 0, and at each end its step (the real
    // at word 2) added when word 1 says so, its value read as a real into
    // the cell of word 3, as the interpreter does for the kind it holds.
    kSpecial_ForStart = 2081,
    kSpecial_ForStep = 2082,
    // An array command run on the array's own cell: the command's cells as
    // the operands, its number and parameter count in the sixth argument.
    kSpecial_ArrayCommand = 2083,
    // The variable site at word 0 (kVariableSite*) bound to the process
    // (word 2: 1) or interprocess (2) variable of the length-prefixed name
    // at word 1, for the code of site key word 3; an entry of 0 when there
    // is none yet.
    kSpecial_BindVariable = 2084,
    // The pointer cell of word 1 turned into the reference the command
    // parameter cell of word 0 takes, as the interpreter hands "p->": the
    // kinds the parameter takes in the cell's third byte before the call
    // (1 a table, 2 a field, 4 a variable).
    kSpecial_PointerReference = 2085,
    // The statement of the code's current line run by the interpreter in
    // the process's context (a query or sort by formula, whose formula the
    // interpreter evaluates record by record); its error is the code's.
    kSpecial_InterpretLine = 2086,
};

// The argument number kSpecial_InterpretLine takes for the condition of the
// While or Until clause after the parenthesis of the line's keyword (a For
// each's header), where a positive number is an argument in the
// parenthesis and 0 the condition of a line that opens a block.
constexpr int32_t kInterpretClauseCondition = -1;

// Variable sites: where the code keeps a process or interprocess variable
// it names at one place, so that a loop reaches its entry without looking
// its name up. They lie before the process globals, the last one first
// (site n at -kVariableSiteSize * (n + 1)), and make up the whole area the
// header's process offset gives (a code block declares no process
// variables of its own). A site holds the variable's entry, the address of
// its table's removal count and that count when it was bound (an entry
// stays where it is until a removal), and the key of the code that bound
// it; the code takes the entry only when all of them hold, else binds it
// again (kSpecial_BindVariable). The runtime clears the sites whenever the
// process takes another interpreted context.
constexpr uint32_t kVariableSiteSize = 32;
constexpr uint32_t kVariableSiteEntry = 0;      // 64 bits
constexpr uint32_t kVariableSiteRemovals = 8;   // 64 bits: the count's address
constexpr uint32_t kVariableSiteSeen = 16;      // 32 bits
constexpr uint32_t kVariableSiteKey = 24;       // 32 bits
// A variable's entry: its value cell first (the kind byte, the spare
// byte, then the value), then its 32-bit change stamp. A change made in
// place clears the spare byte and advances the stamp.
constexpr uint32_t kVariableEntryStampAt = 260;

// The fixed part of the process globals (after the process variables).
constexpr uint32_t kProcessGlobalsSize = 68;

// The process globals, at offsets from the process globals pointer (the
// process variables lie before it).
constexpr uint32_t kPG_Context = 0;        // 64 bits: the owning compiled context
constexpr uint32_t kPG_CallChain = 8;      // 64 bits: the call-chain anchor
constexpr uint32_t kPG_CurrentLine = 16;   // 32 bits (version 40 and below)
// The call-chain record of the frame whose While or Until condition runs,
// else 0 (8 of the reserved bytes): an error the runtime raises for that
// frame then is the error of a condition that gives no Boolean.
constexpr uint32_t kPG_ConditionChain = 24;   // 64 bits
constexpr uint32_t kPG_Abort = 32;            // 8 bits
constexpr uint32_t kPG_RangeChecking = 33;    // 8 bits
constexpr uint32_t kPG_Assertions = 34;       // 8 bits
// Set while the process writes the debug log: methods called from compiled
// code then open their frame to be logged (a byte of the reserved ones).
constexpr uint32_t kPG_DebugLog = 35;   // 8 bits
// Set by the runtime when it raises an error of the code (a byte of the
// reserved ones): code that must know whether a routine failed clears it
// before the call and tests it after.
constexpr uint32_t kPG_Faulted = 36;                // 8 bits
constexpr uint32_t kPG_LinkedProcessGlobals = 44;   // 64 bits
constexpr uint32_t kPG_StackStart = 52;             // 64 bits
constexpr uint32_t kPG_StackLimit = 60;             // 64 bits
// The routine table lies right after the header copy in the runtime
// globals, one 64-bit code address per entry; the 16-bit entry states
// follow it.
constexpr uint32_t kRG_RoutineTable = kHeaderSize;

// The format version of a header word (its top bit cleared).
constexpr uint32_t HeaderVersion(uint32_t inWord) { return inWord & ~kHeaderRangeCheckingBit; }

// Variable information (blocks -1 and -2), version 39 and later: entries
// sorted by name, then the pool of their length-prefixed names.
constexpr uint32_t kVarInfoEntrySize = 12;
constexpr uint32_t kVarInfoNameOffset = 0;
constexpr uint32_t kVarInfoStorageOffset = 4;   // 32 bits, big-endian, negative
constexpr uint32_t kVarInfoKindOffset = 8;
constexpr uint32_t kVarInfoHeaderFlagOffset = 9;
constexpr uint32_t kVarInfoExtentOffset = 10;   // 16 bits, big-endian
// Before version 39: one record per variable, the name in its first 32
// bytes, then the same fields.
constexpr uint32_t kOldVarInfoRecordSize = 40;
constexpr uint32_t kOldVarInfoStorageOffset = 32;
constexpr uint32_t kOldVarInfoKindOffset = 36;
constexpr uint32_t kOldVarInfoHeaderFlagOffset = 37;
constexpr uint32_t kOldVarInfoExtentOffset = 38;

// Link entry blocks (-5, -6): entry count, signature word count and name
// pool size, then the entries, the 16-bit signature words and the names.
constexpr uint32_t kLinkBlockHeaderSize = 12;
constexpr uint32_t kLinkEntrySize = 16;
constexpr uint32_t kLinkEntrySlotOffset = 0;
constexpr uint32_t kLinkEntryValueOffset = 4;   // import: map index; export: routine table entry
constexpr uint32_t kLinkEntryNameOffset = 8;
constexpr uint32_t kLinkEntrySignatureOffset = 12;
// A signature at index i: word i+1 the declared parameter count, i+2 the
// result word, i+3 the kind of further parameters, then one per parameter.
constexpr uint32_t kSignatureFixedWords = 3;

// Component entries (-7): count and pool size, then 8-byte entries (link
// slot, name offset), then the names.
constexpr uint32_t kComponentBlockHeaderSize = 8;
constexpr uint32_t kComponentEntrySize = 8;

// A method's code block "MX64", read from its end: a 32-bit trailer (low
// half a mark, high half the relocation count), the relocation offsets
// (32 bits each) before it, and before those a 16-bit negative offset, from
// just after itself, of the method information words. The code starts at
// the start of the block and ends where the information words begin.
constexpr uint16_t kTrailer_Unrelocated = 0xFDFE;
constexpr uint16_t kTrailer_Relocated = 0xFEFD;
constexpr uint32_t kTrailerSize = 4;
constexpr uint32_t kInfoLinkSize = 2;
// Method information words: declared parameter count, result word, kind
// of further parameters, then one kind word per declared parameter.
constexpr uint32_t kMethodInfoFixedWords = 3;
// A kind word holds the kind in its high byte and an extent in its low one
// (a text's length). A real parameter whose extent byte is this one takes
// a longint as it is, without converting it: the code reads either.
constexpr uint8_t kHeldNumberExtent = 1;
// A relocation at offset e adds the address of code + e - 1 to the 64-bit
// value at code + e + 1.
constexpr uint32_t kRelocationValueOffset = 1;
constexpr uint32_t kRelocationBaseBack = 1;

}   // namespace z8c_block

// The runtime of one database's compiled code: the runtime globals block
// built from the checked image (interprocess variables, header copy,
// routine table, entry states), the lazy loading of method code into
// executable segments, the per-process globals, and the faults compiled
// code raises, with the method and line they happened at.
// Thread rule: loading a method is serialised by one lock for the whole
// application; the table entry is written only while it still holds the
// loader, so two processes loading one method both get working code.
// Everything else runs on the calling process's thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "compiler/runtime/detail/VCompiledGlobals.h"
#include "platform/core/VString.h"

class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class VDBLanguageRoot_compiled;

namespace ovak {

class VCodeSegment;

// The routine of each slot, as InitJumpTable fills it: null for a slot
// left 0. Slots 0 to 54 always; later ones by the routine slot count.
const void* GetRoutineForSlot(uint32_t inSlot, bool inUnicode, uint32_t inRoutineSlots);
// The routine names of the slots, for messages ("" for a slot left 0).
const char* GetRoutineNameForSlot(uint32_t inSlot, bool inUnicode);

// Fills the routine table and the entry states: the routine slots, then
// one entry per compiled method, the lazy loader or (for a method whose
// identifier is in inRemote) the remote-call stub.
void InitJumpTable(tRtGlobals* ioRt, const std::vector<int32_t>& inMethodNumbers, std::vector<int32_t> inRemote);

// A fault raised by compiled code or its routines: a runtime error
// (-20000 - n), or a language error with its own number; the compiled
// method number and line come from the call chain (0 when unknown).
struct VCompiledFault {
    int32_t fError = 0;
    uint32_t fMethodNumber = 0;
    int32_t fLine = 0;
};

class VCompiledRuntime;

// The globals of one process running compiled code: the process block
// (process variables before the pointer), the call-chain slot of code that
// keeps one, and the faults raised while it ran.
class VCompiledProcess {
public:
    ~VCompiledProcess();
    VCompiledProcess(const VCompiledProcess&) = delete;
    VCompiledProcess& operator=(const VCompiledProcess&) = delete;

    tProcessGlobals* GetGlobals() const { return fGlobals; }
    VCompiledRuntime& GetRuntime() const { return fRuntime; }
    // The owner of process globals made by the runtime of inRt.
    static VCompiledProcess* FromGlobals(const tRtGlobals* inRt, const tProcessGlobals* inGlobals);

    // Where the code of the running method is: its compiled method number
    // and line, from the call chain (version 41 and later) or the globals.
    void GetCurrentPosition(uint32_t& outMethodNumber, int32_t& outLine) const;
    // The compiled calls that led to the running method, innermost first:
    // the method number and line of each outer record of the call chain
    // (none for code that keeps no chain).
    std::vector<std::pair<uint32_t, int32_t>> GetCallerPositions() const;
    // Records a fault at the current position and hands it to the handler
    // (the language context, which raises it on the process's error stack).
    void RaiseFault(int32_t inError);
    const std::vector<VCompiledFault>& GetFaults() const { return fFaults; }
    using FaultHandler = std::function<void(VCompiledProcess&, const VCompiledFault&)>;
    void SetFaultHandler(FaultHandler inHandler) { fFaultHandler = std::move(inHandler); }
    // Runs language command inCommand for the code: inCells holds the
    // addresses of the result cell and of the inCount parameter cells. True
    // when the code goes on; false when it is to stop (the command failed
    // and nothing took its error, or no runner is installed: a process
    // without a language context runs no command).
    using CommandRunner = std::function<bool(VCompiledProcess&, int32_t, int32_t, void* const*)>;
    void SetCommandRunner(CommandRunner inRunner) { fCommandRunner = std::move(inRunner); }
    bool RunCommand(int32_t inCommand, int32_t inCount, void* const* inCells)
    {
        return fCommandRunner && fCommandRunner(*this, inCommand, inCount, inCells);
    }

    // After a primitive of the language raised its error in the process
    // (an object's member read or set): 0 when none was raised, 1 when it
    // was handled (the error-catching method took it, the code goes on), 2
    // when the code is to stop. Without a checker, nothing was raised.
    using ErrorChecker = std::function<int(VCompiledProcess&)>;
    void SetErrorChecker(ErrorChecker inChecker) { fErrorChecker = std::move(inChecker); }
    int CheckRaisedError() { return fErrorChecker ? fErrorChecker(*this) : 0; }

    // Opens the interpreter's frame of the running method (called from
    // compiled code), known by the method's frame record inRecord, which
    // holds its locals that pointers point to (inPointed) and which the
    // debug log names; or (inOpen false) closes the one it opened for that
    // record, if any. inArguments: the address of the method's count word,
    // which the addresses of its result and parameters follow (0: none
    // given); the word below it holds its return address. A frame the log
    // alone needs has the method return through CompiledLoggedReturn, which
    // closes it (inRecord 0: the innermost), and the close gives where the
    // method was to return. Without an opener nothing is done.
    using FrameOpener = std::function<uint64_t(VCompiledProcess&, bool, uint64_t, bool, uint64_t)>;
    void SetFrameOpener(FrameOpener inOpener) { fFrameOpener = std::move(inOpener); }
    uint64_t OpenFrame(bool inOpen, uint64_t inRecord, bool inPointed, uint64_t inArguments = 0)
    {
        return fFrameOpener ? fFrameOpener(*this, inOpen, inRecord, inPointed, inArguments) : 0;
    }

    // While the process writes the debug log, every method of the code
    // goes to the runtime's stack check (the limit the code reads is 1),
    // which checks the stack against the process's own limit and then has
    // the method open its frame for the log.
    void SetDebugLog(bool inOn);
    uint64_t GetStackLimit() const { return fStackLimit; }

    // The language context whose rules the code's operators follow (its
    // collation and tolerance); none: the default ones.
    void SetLanguageContext(VDBLanguageContext* inContext) { fLanguageContext = inContext; }
    VDBLanguageContext* GetLanguageContext() const { return fLanguageContext; }
    // The interpreted context of the process, whose process and
    // interprocess variables the code shares; none: the code reaches no
    // variable.
    // The code's variable sites are cleared with it.
    void SetInterpretedContext(VDBLanguageContext_interpreted* inContext);
    VDBLanguageContext_interpreted* GetInterpretedContext() const { return fInterpreted; }

    // Where the code finds a process or interprocess variable it names at
    // one place (the return address of its call of the runtime), so that a
    // loop does not look its variables up by name at every pass: the
    // variable's table, the table's removal count when it was found (an
    // entry stays where it is until a removal), its scope and name (the
    // length first), and its entry. A slot is taken only when all of them
    // match; the routines fill and read it.
    struct VariableSite {
        const void* fSite = nullptr;
        const void* fTable = nullptr;
        void* fEntry = nullptr;
        uint32_t fRemovals = 0;
        uint8_t fScope = 0;
        unsigned char fName[35] = {};
    };
    VariableSite& VariableSiteOf(const void* inSite)
    {
        return fVariableSites[(reinterpret_cast<uintptr_t>(inSite) >> 2) % kVariableSites];
    }

    // Runs compiled method n (1-based) without parameters or result.
    int64_t ExecMethod(uint32_t inNumber);
    // Runs compiled method n with the result cell address and parameter
    // cell addresses given (inCells[0] the result).
    int64_t ExecMethodWithCells(uint32_t inNumber, const std::vector<uint64_t>& inCells);

private:
    friend class VCompiledRuntime;
    VCompiledProcess(VCompiledRuntime& inRuntime, std::unique_ptr<uint8_t[]> inBlock, tProcessGlobals* inGlobals);
    VCompiledRuntime& fRuntime;
    std::unique_ptr<uint8_t[]> fBlock;
    tProcessGlobals* fGlobals;
    uint64_t fCallChainSlot = 0;   // the current frame record of the code
    uint64_t fStackLimit = 0;      // the process's stack limit
    std::vector<VCompiledFault> fFaults;
    FaultHandler fFaultHandler;
    CommandRunner fCommandRunner;
    ErrorChecker fErrorChecker;
    FrameOpener fFrameOpener;
    VDBLanguageContext* fLanguageContext = nullptr;
    VDBLanguageContext_interpreted* fInterpreted = nullptr;
    static constexpr size_t kVariableSites = 32;
    std::array<VariableSite, kVariableSites> fVariableSites{};
};

class VCompiledRuntime {
public:
    ~VCompiledRuntime();
    VCompiledRuntime(const VCompiledRuntime&) = delete;
    VCompiledRuntime& operator=(const VCompiledRuntime&) = delete;

    // The runtime of checked code; null with a reason when its memory
    // cannot be had (link error 5).
    static std::unique_ptr<VCompiledRuntime> Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                    const std::vector<int32_t>& inRemoteMethods,
                                                    std::string& outReason);
    static VCompiledRuntime* FromGlobals(const tRtGlobals* inGlobals);

    tRtGlobals* GetGlobals() const { return fGlobals; }
    const VCompiledCodeImage& GetImage() const { return *fImage; }
    const uint16_t* GetEntryStates() const;
    uint64_t GetRoutine(uint64_t inEntry) const { return fGlobals->fRoutines[inEntry]; }
    // The routine table entry of compiled method n (1-based).
    uint64_t GetMethodEntry(uint32_t inNumber) const
    {
        return uint64_t(fImage->GetHeader().fRoutineSlots) + inNumber - 1;
    }
    // The real-comparison tolerance of the code's routines.
    double GetEpsilon() const { return fEpsilon; }
    void SetEpsilon(double inEpsilon) { fEpsilon = inEpsilon; }

    // A new process's globals: range checking from the header, the
    // assertion switch given, the stack bounds of the calling thread.
    std::unique_ptr<VCompiledProcess> NewProcess(bool inAssertions = true);

    // Loads the code of a method entry and gives its address: the loaded
    // segment (the table then holds it) or, when it cannot be placed, the
    // unloaded-method stub (the table is left as it was).
    uint64_t LoadSegment(uint64_t inEntry);
    size_t CountLoadedSegments() const;

private:
    VCompiledRuntime() = default;
    std::unique_ptr<VCompiledCodeImage> fImage;
    std::unique_ptr<uint8_t[]> fBlock;   // the interprocess block and the globals
    tRtGlobals* fGlobals = nullptr;
    double fEpsilon = 0.000001;
    std::vector<std::unique_ptr<VCodeSegment>> fSegments;
};

// Parses a UTF-16 range of decimal digits as a signed 16-bit number: an
// empty range, a character other than a digit, or a value from 65,537 up
// gives 0; values from 32,768 to 65,536 come out negative.
int16_t ParsePositiveInteger(const char16_t* inFirst, const char16_t* inEnd);

// The compiled calls that led to the process's running method, as a call
// chain names them ("called by the method "Mid" at line 1, ..."), the
// methods named by inRoot; empty when there are none.
ovak::VString CompiledCallersText(const VCompiledProcess& inProcess, const VDBLanguageRoot_compiled& inRoot);

}   // namespace ovak

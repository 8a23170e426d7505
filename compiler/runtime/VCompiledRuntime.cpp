#include "compiler/runtime/detail/VCompiledRuntime.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "compiler/runtime/detail/VCodeSegment.h"
#include "interpreter/context/VDBLanguageRoot_compiled.h"
#include "interpreter/run/VInterpreterLoop.h"

namespace ovak {

namespace {

using namespace z8c_block;

// The owner of a globals block sits in the word just before the block, so
// that a routine finds it from the pointer compiled code hands it.
constexpr size_t kOwnerWord = 16;

// The language's error of a condition that gives no Boolean.
constexpr int32_t kNoBooleanConditionError = 55;

std::mutex& crt_LoadLock()
{
    static std::mutex lock;
    return lock;
}

template <typename T>
T* crt_OwnerBefore(const void* inBlockStart)
{
    T* owner = nullptr;
    std::memcpy(&owner, static_cast<const uint8_t*>(inBlockStart) - kOwnerWord, sizeof owner);
    return owner;
}

// The lowest address of the calling thread's stack and its size.
bool crt_ThreadStack(uint64_t& outTop, uint64_t& outSize)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return false;
    void* low = nullptr;
    size_t size = 0;
    const bool ok = pthread_attr_getstack(&attributes, &low, &size) == 0;
    (void)pthread_attr_destroy(&attributes);
    if (!ok)
        return false;
    outTop = reinterpret_cast<uint64_t>(low) + size;
    outSize = size;
    return true;
}

}   // namespace

// The stubs of method entries (VCompiledRoutines.cpp).
extern "C" int64_t DoCallRemoteStub(tRtGlobals*, tProcessGlobals*, uint64_t, uint64_t);
extern "C" int64_t DoCallUnloadedSegmentStub(tRtGlobals*, tProcessGlobals*, uint64_t, uint64_t);

void InitJumpTable(tRtGlobals* ioRt, const std::vector<int32_t>& inMethodNumbers, std::vector<int32_t> inRemote)
{
    const tExecutableHeader& h = ioRt->fHeader;
    const bool unicode = (h.fFlags & kFlag_UnicodeText) != 0;
    auto* states = reinterpret_cast<uint16_t*>(&ioRt->fRoutines[uint64_t(h.fRoutineSlots) + h.fMethodCount]);
    for (uint32_t slot = 0; slot < h.fRoutineSlots; ++slot) {
        ioRt->fRoutines[slot] = reinterpret_cast<uint64_t>(GetRoutineForSlot(slot, unicode, h.fRoutineSlots));
        states[slot] = 1;
    }
    std::sort(inRemote.begin(), inRemote.end());
    for (uint32_t n = 0; n < h.fMethodCount; ++n) {
        const uint64_t entry = uint64_t(h.fRoutineSlots) + n;
        const bool remote =
            n < inMethodNumbers.size() && std::binary_search(inRemote.begin(), inRemote.end(), inMethodNumbers[n]);
        ioRt->fRoutines[entry] =
            remote ? reinterpret_cast<uint64_t>(&DoCallRemoteStub) : reinterpret_cast<uint64_t>(&MyLoadSeg);
        states[entry] = remote ? 1 : 0;
    }
}

// The process ------------------------------------------------------------

VCompiledProcess::VCompiledProcess(VCompiledRuntime& inRuntime, std::unique_ptr<uint8_t[]> inBlock,
                                   tProcessGlobals* inGlobals)
    : fRuntime(inRuntime), fBlock(std::move(inBlock)), fGlobals(inGlobals)
{}

VCompiledProcess::~VCompiledProcess() = default;

VCompiledProcess* VCompiledProcess::FromGlobals(const tRtGlobals* inRt, const tProcessGlobals* inGlobals)
{
    if (inRt == nullptr || inGlobals == nullptr)
        return nullptr;
    return crt_OwnerBefore<VCompiledProcess>(reinterpret_cast<const uint8_t*>(inGlobals) -
                                             inRt->fHeader.fProcessOffset);
}

void VCompiledProcess::GetCurrentPosition(uint32_t& outMethodNumber, int32_t& outLine) const
{
    outMethodNumber = 0;
    outLine = 0;
    uint64_t descriptor = 0;
    int32_t line = 0;
    if (fRuntime.GetImage().GetHeader().WithCallChain()) {
        uint64_t frame = 0;
        if (fGlobals->fCallChain != 0)
            std::memcpy(&frame, reinterpret_cast<const void*>(fGlobals->fCallChain), sizeof frame);
        if (frame == 0)
            return;
        std::memcpy(&descriptor, reinterpret_cast<const void*>(frame + kFrame_Descriptor), sizeof descriptor);
        std::memcpy(&line, reinterpret_cast<const void*>(frame + kFrame_Line), sizeof line);
    } else {
        descriptor = fGlobals->fCallChain;
        line = fGlobals->fCurrentLine;
    }
    if (descriptor != 0)
        std::memcpy(&outMethodNumber, reinterpret_cast<const void*>(descriptor), sizeof outMethodNumber);
    outLine = line < 0 ? -line : line;
}

std::vector<std::pair<uint32_t, int32_t>> VCompiledProcess::GetCallerPositions() const
{
    std::vector<std::pair<uint32_t, int32_t>> callers;
    if (!fRuntime.GetImage().GetHeader().WithCallChain() || fGlobals->fCallChain == 0)
        return callers;
    uint64_t frame = 0;
    std::memcpy(&frame, reinterpret_cast<const void*>(fGlobals->fCallChain), sizeof frame);
    // Each record starts with the address of the record of its caller (0
    // at the outermost); a chain deeper than the stack could hold is cut.
    constexpr size_t kDeepest = 100000;
    while (frame != 0 && callers.size() < kDeepest) {
        std::memcpy(&frame, reinterpret_cast<const void*>(frame), sizeof frame);
        if (frame == 0)
            break;
        uint64_t descriptor = 0;
        int32_t line = 0;
        uint32_t method = 0;
        std::memcpy(&descriptor, reinterpret_cast<const void*>(frame + kFrame_Descriptor), sizeof descriptor);
        std::memcpy(&line, reinterpret_cast<const void*>(frame + kFrame_Line), sizeof line);
        if (descriptor != 0)
            std::memcpy(&method, reinterpret_cast<const void*>(descriptor), sizeof method);
        callers.emplace_back(method, line < 0 ? -line : line);
    }
    return callers;
}

void VCompiledProcess::SetInterpretedContext(VDBLanguageContext_interpreted* inContext)
{
    fInterpreted = inContext;
    fVariableSites = {};
    // The code's variable sites name entries of the context it had: the
    // area before the globals holds nothing else when the code declares no
    // process variables.
    const VCompiledHeader& h = fRuntime.GetImage().GetHeader();
    if (h.fProcessVariableCount == 0 && h.fProcessOffset > 0)
        std::memset(reinterpret_cast<uint8_t*>(fGlobals) - h.fProcessOffset, 0, h.fProcessOffset);
}

void VCompiledProcess::SetDebugLog(bool inOn)
{
    // Code that does not open its frames for the log is never asked to.
    if (inOn && !fRuntime.GetImage().GetHeader().WithLogFrames())
        return;
    __atomic_store_n(&fGlobals->fDebugLog, uint8_t(inOn ? 1 : 0), __ATOMIC_RELAXED);
    // The globals start on an 8-byte boundary (the image's process offset
    // is refused otherwise), so the limit is stored whole while the code
    // reads it.
    auto* limit = static_cast<uint64_t*>(
        __builtin_assume_aligned(reinterpret_cast<uint8_t*>(fGlobals) + offsetof(tProcessGlobals, fStackLimit), 8));
    __atomic_store_n(limit, inOn ? uint64_t(1) : fStackLimit, __ATOMIC_RELAXED);
}

void VCompiledProcess::RaiseFault(int32_t inError)
{
    if (fGlobals != nullptr) {
        fGlobals->fFaulted = 1;
        // A While's or an Until's condition that fails gives no Boolean:
        // the loop reports that error, as the interpreter's does.
        uint64_t frame = 0;
        if (fGlobals->fConditionChain != 0 && fGlobals->fCallChain != 0)
            std::memcpy(&frame, reinterpret_cast<const void*>(fGlobals->fCallChain), sizeof frame);
        if (frame != 0 && frame == fGlobals->fConditionChain)
            inError = kNoBooleanConditionError;
    }
    VCompiledFault fault;
    fault.fError = inError;
    GetCurrentPosition(fault.fMethodNumber, fault.fLine);
    fFaults.push_back(fault);
    if (fFaultHandler)
        fFaultHandler(*this, fault);
}

// A run of compiled code starts a call chain of its own, so that its first
// method knows it has no compiled caller (a run inside another, through
// interpreted code, included), and runs in no loop's condition; the chain
// and the condition of the run around it come back after (an aborted run
// leaves neither behind).
int64_t VCompiledProcess::ExecMethod(uint32_t inNumber)
{
    if (inNumber == 0 || inNumber > fRuntime.GetImage().GetHeader().fMethodCount)
        return 0;
    const uint64_t around = fCallChainSlot;
    fCallChainSlot = 0;
    const uint64_t condition = fGlobals->fConditionChain;
    fGlobals->fConditionChain = 0;
    const int64_t result = CallAsmPart(fRuntime.GetGlobals(), fGlobals, fRuntime.GetMethodEntry(inNumber));
    fGlobals->fConditionChain = condition;
    fCallChainSlot = around;
    return result;
}

int64_t VCompiledProcess::ExecMethodWithCells(uint32_t inNumber, const std::vector<uint64_t>& inCells)
{
    if (inNumber == 0 || inNumber > fRuntime.GetImage().GetHeader().fMethodCount || inCells.empty())
        return 0;
    const uint64_t around = fCallChainSlot;
    fCallChainSlot = 0;
    const uint64_t condition = fGlobals->fConditionChain;
    fGlobals->fConditionChain = 0;
    const int64_t result = CallAsmPart2(fRuntime.GetGlobals(), fGlobals, fRuntime.GetMethodEntry(inNumber),
                                        inCells.size() - 1, &inCells.back());
    fGlobals->fConditionChain = condition;
    fCallChainSlot = around;
    return result;
}

// The runtime -------------------------------------------------------------

VCompiledRuntime::~VCompiledRuntime() = default;

std::unique_ptr<VCompiledRuntime> VCompiledRuntime::Create(std::unique_ptr<VCompiledCodeImage> inImage,
                                                           const std::vector<int32_t>& inRemoteMethods,
                                                           std::string& outReason)
{
    if (!inImage) {
        outReason = "no compiled code";
        return nullptr;
    }
    const VCompiledHeader& h = inImage->GetHeader();
    // The loader bounded these sizes; the block holds the interprocess
    // variables, the header copy, the routine table and the entry states.
    const uint64_t size = std::max<uint64_t>(h.RuntimeBlockSize(), h.fInterprocessSize);
    std::unique_ptr<VCompiledRuntime> runtime(new VCompiledRuntime());
    // The routine table's 64-bit entries are kept 8-aligned, so that an
    // entry replaced while another process reads it is read whole.
    const size_t align = (8 - (h.fRuntimeOffset + kHeaderSize) % 8) % 8;
    runtime->fBlock.reset(new (std::nothrow) uint8_t[kOwnerWord + align + size]());
    if (!runtime->fBlock) {
        outReason = "no memory for the runtime globals (error 5)";
        return nullptr;
    }
    uint8_t* start = runtime->fBlock.get() + kOwnerWord + align;
    VCompiledRuntime* self = runtime.get();
    std::memcpy(start - kOwnerWord, &self, sizeof self);
    const std::vector<uint8_t>& image = inImage->GetInterprocessImage();
    if (!image.empty())
        std::memcpy(start, image.data(), image.size());
    auto* globals = reinterpret_cast<tRtGlobals*>(start + h.fRuntimeOffset);
    std::memcpy(&globals->fHeader, h.fBytes.data(), kHeaderSize);
    globals->fHeader.fProcessSize = h.fProcessSize;
    globals->fHeader.fInterprocessSize = h.fInterprocessSize;
    globals->fHeader.fProcessVarInfo = 0;
    globals->fHeader.fInterprocessVarInfo = 0;
    globals->fHeader.fLinkedGlobals = 0;
    globals->fHeader.fMethodLinkMap = 0;
    globals->fHeader.fRoutineTable = reinterpret_cast<uint64_t>(&globals->fRoutines[0]);
    globals->fHeader.fEntryStates = reinterpret_cast<uint64_t>(&globals->fRoutines[h.EntryCount()]);
    runtime->fGlobals = globals;
    runtime->fImage = std::move(inImage);
    InitJumpTable(globals, runtime->fImage->GetMethodNumbers(), inRemoteMethods);
    return runtime;
}

VCompiledRuntime* VCompiledRuntime::FromGlobals(const tRtGlobals* inGlobals)
{
    if (inGlobals == nullptr)
        return nullptr;
    return crt_OwnerBefore<VCompiledRuntime>(reinterpret_cast<const uint8_t*>(inGlobals) -
                                             inGlobals->fHeader.fRuntimeOffset);
}

const uint16_t* VCompiledRuntime::GetEntryStates() const
{
    return reinterpret_cast<const uint16_t*>(fGlobals->fHeader.fEntryStates);
}

std::unique_ptr<VCompiledProcess> VCompiledRuntime::NewProcess(bool inAssertions)
{
    const VCompiledHeader& h = fImage->GetHeader();
    // The owner word, then the block of process size bytes.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kOwnerWord + h.fProcessSize]());
    if (!block)
        return nullptr;
    uint8_t* start = block.get() + kOwnerWord;
    auto* globals = reinterpret_cast<tProcessGlobals*>(start + h.fProcessOffset);
    std::unique_ptr<VCompiledProcess> process(new VCompiledProcess(*this, std::move(block), globals));
    VCompiledProcess* self = process.get();
    std::memcpy(start - kOwnerWord, &self, sizeof self);
    globals->fRangeChecking = h.fRangeChecking ? 1 : 0;
    globals->fAssertions = inAssertions ? 1 : 0;
    if (h.WithCallChain())
        globals->fCallChain = reinterpret_cast<uint64_t>(&process->fCallChainSlot);
    uint64_t top = 0, stackSize = 0;
    if (crt_ThreadStack(top, stackSize)) {
        globals->fStackStart = top;
        globals->fStackLimit = stackSize > 40960 ? stackSize - 40960 : 0;
        process->fStackLimit = globals->fStackLimit;
    }
    return process;
}

uint64_t VCompiledRuntime::LoadSegment(uint64_t inEntry)
{
    const VCompiledHeader& h = fImage->GetHeader();
    const auto unloaded = reinterpret_cast<uint64_t>(&DoCallUnloadedSegmentStub);
    if (inEntry < h.fRoutineSlots || inEntry >= h.EntryCount())
        return unloaded;
    std::lock_guard<std::mutex> hold(crt_LoadLock());
    auto* states = reinterpret_cast<uint16_t*>(fGlobals->fHeader.fEntryStates);
    const uint64_t current = fGlobals->fRoutines[inEntry];
    if (current != reinterpret_cast<uint64_t>(&MyLoadSeg))
        return current;   // another process loaded it first
    ++states[inEntry];
    const VCompiledMethodCode* code = fImage->GetMethod(uint32_t(inEntry - h.fRoutineSlots + 1));
    std::string reason;
    std::unique_ptr<VCodeSegment> segment = code != nullptr ? VCodeSegment::Map(*code, reason) : nullptr;
    uint64_t address = unloaded;
    if (segment) {
        address = reinterpret_cast<uint64_t>(segment->GetCode());
        // The table sits at +92 of the globals, which are placed so that its
        // slots are 8-byte aligned: the store is one plain aligned store
        // (the address goes through an integer, since the packed header
        // hides that alignment from the compiler).
        auto* slot = reinterpret_cast<uint64_t*>(reinterpret_cast<uintptr_t>(&fGlobals->fRoutines[inEntry]));
        __atomic_store_n(slot, address, __ATOMIC_RELEASE);
        fSegments.push_back(std::move(segment));
    }
    --states[inEntry];
    return address;
}

size_t VCompiledRuntime::CountLoadedSegments() const
{
    std::lock_guard<std::mutex> hold(crt_LoadLock());
    return fSegments.size();
}

int16_t ParsePositiveInteger(const char16_t* inFirst, const char16_t* inEnd)
{
    if (inFirst == nullptr || inFirst >= inEnd)
        return 0;
    uint32_t value = 0;
    for (const char16_t* c = inFirst; c < inEnd; ++c) {
        if (*c < u'0' || *c > u'9')
            return 0;
        value = value * 10 + uint32_t(*c - u'0');
        if (value >= 65537)
            return 0;
    }
    return int16_t(uint16_t(value));
}

VString CompiledCallersText(const VCompiledProcess& inProcess, const VDBLanguageRoot_compiled& inRoot)
{
    VString callers;
    for (const auto& [method, line] : inProcess.GetCallerPositions()) {
        if (method == 0 || line < 1)
            continue;
        if (!callers.IsEmpty())
            callers += ", ";
        callers += lp_CalledBy(inRoot.GetCompiledMethodName(method), line);
    }
    return callers;
}

}   // namespace ovak

// Called by the lazy loader with the runtime globals and the entry number.
// The closing of a frame the debug log opened, where its method returns
// (CompiledLoggedReturn): where the method was to return. A process that
// cannot be found, or has no such frame, cannot go on.
extern "C" uint64_t VCompiledRuntime_LoggedReturn(tRtGlobals* inRt, tProcessGlobals* inPg)
{
    ovak::VCompiledProcess* process = ovak::VCompiledProcess::FromGlobals(inRt, inPg);
    const uint64_t back = process != nullptr ? process->OpenFrame(false, 0, false) : 0;
    if (back == 0)
        std::abort();
    return back;
}

extern "C" uint64_t VCompiledRuntime_LoadSegment(tRtGlobals* inRt, uint64_t inEntry)
{
    ovak::VCompiledRuntime* runtime = ovak::VCompiledRuntime::FromGlobals(inRt);
    if (runtime == nullptr)
        return reinterpret_cast<uint64_t>(&ovak::DoCallUnloadedSegmentStub);
    return runtime->LoadSegment(inEntry);
}

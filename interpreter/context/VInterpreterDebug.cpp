// The desktop interaction switch that debug contexts depend on, and the
// check word that a process's request word mirrors.
#include "interpreter/context/VInterpreterDebug.h"

#include "interpreter/processes/V8ZTask.h"

namespace {
std::atomic<bool> sDesktopInteractionAllowed{false};
}

void SetDesktopInteractionAllowed(bool inAllowed) { sDesktopInteractionAllowed.store(inAllowed); }

bool IsDesktopInteractionAllowed() { return sDesktopInteractionAllowed.load(); }

void IInterpDebugContext::SetProcess(ovak::V8ZTaskConcrete* inProcess)
{
    fProcess = inProcess;
    SetCheckWord(fCheckWord.load(std::memory_order_relaxed) != 0);
}

void IInterpDebugContext::SetCheckWord(bool inOn)
{
    fCheckWord.store(inOn ? 1 : 0, std::memory_order_relaxed);
    if (fProcess != nullptr)
        fProcess->SetDebugRequest(inOn);
}
